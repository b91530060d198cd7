// The keys of a query window: F9 applies (with or without shift keys, as the
// form asks), the grid's pop-up shortcuts only while the grid has the focus,
// and every other key reaches the standard handler untouched.
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/listados/TeclasConsulta.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

// Records which keys get as far as the standard handler. It leaves Key unchanged, so a key that is
// zero afterwards was spent by TeclaConsulta itself.
class TServiciosTeclas : public IServiciosFormularios
{
public:
    void FormKeyDownStandard(TForm &, Word &Key, TShiftState) override { Estandar << Key; }
    QList<Word> Estandar;
};

TEST(TeclaConsulta, F9AppliesThePopUpShortcutsNeedTheGridAndTheRestIsStandard)
{
    TServiciosTeclas servicios;
    IServiciosFormularios::Registrar(&servicios);
    // Declared after servicios, so it runs before servicios is destroyed, and the global
    // registration never points to a dead object, even if the test ends early.
    const auto fin = OnScopeExit([] { IServiciosFormularios::Registrar(nullptr); });
    TForm form(nullptr);
    // A plain edit box plays the part of the grid: the cases only depend on which control is
    // active.
    auto *rejilla = form.Add<TEdit>(&form, QStringLiteral("DBGrid1"), TBounds{0, 0, 100, 21});
    auto *rango = form.Add<TEdit>(&form, QStringLiteral("EditDesde"), TBounds{0, 30, 100, 21});
    auto *menu = form.Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    auto *item = new TMenuItem(menu);
    item->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_I));
    menu->Add(item);
    int pulsados = 0;
    item->SetOnClick([&pulsados](TComponent *) { ++pulsados; });
    int aplicados = 0;
    const TTeclasConsulta conRejilla{.Aplicar = [&aplicados] { ++aplicados; }, .Rejilla = rejilla, .Menu = menu};
    TTeclasConsulta sinMayusculas = conRejilla;
    sinMayusculas.F9SinMayusculas = true;

    // Each case gives the key settings, the active control, the key and its shift state, then the
    // expected applies, menu clicks and keys passed on. Teclas is a reference, so both settings
    // objects must outlive the table.
    const struct
    {
        const char *Caso;
        const TTeclasConsulta &Teclas;
        TControl *Activo;
        Word Tecla;
        TShiftState Mayusculas;
        int Aplicados, Pulsados;
        QList<Word> Estandar;
    } casos[] = {
        {"F9 from a range box", conRejilla, rango, vk::VK_F9, {}, 1, 0, {}},
        {"Shift+F9 applies too", conRejilla, rango, vk::VK_F9, ssShift, 1, 0, {}},
        {"unless the form wants F9 alone", sinMayusculas, rango, vk::VK_F9, ssShift, 0, 0, {vk::VK_F9}},
        {"F9 alone then", sinMayusculas, rejilla, vk::VK_F9, {}, 1, 0, {}},
        {"the grid's shortcut", conRejilla, rejilla, Word('I'), ssCtrl, 0, 1, {}},
        {"not from another control", conRejilla, rango, Word('I'), ssCtrl, 0, 0, {Word('I')}},
        {"another key", conRejilla, rejilla, vk::VK_F5, {}, 0, 0, {vk::VK_F5}},
    };
    for (const auto &c : casos) {
        // The counters and the record are shared by all the cases, so each one starts from zero.
        aplicados = pulsados = 0;
        servicios.Estandar.clear();
        form.SetActiveControl(c.Activo);
        // A copy, because TeclaConsulta takes the key by reference and sets it to 0 when it uses
        // it.
        Word tecla = c.Tecla;
        TeclaConsulta(form, tecla, c.Mayusculas, c.Teclas);
        EXPECT_EQ(aplicados, c.Aplicados) << c.Caso;
        EXPECT_EQ(pulsados, c.Pulsados) << c.Caso;
        EXPECT_EQ(servicios.Estandar, c.Estandar) << c.Caso;
        // The sum decides: F9 that applies gives 1 + 0, so 0 is expected; F5 gives 0 + 0, so the
        // key must come back unchanged.
        EXPECT_EQ(tecla, c.Aplicados + c.Pulsados ? Word(0) : c.Tecla) << c.Caso << ": a key used is spent";
    }
}

} // namespace
} // namespace qvn
