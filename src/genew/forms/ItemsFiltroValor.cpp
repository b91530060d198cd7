#include "ItemsFiltroValor.h"

#include "MarcoFormularios.h"

#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

namespace qvn {

TMenuItem *AgregarItemMenu(TForm &Form, TPopupMenu &Menu, const QString &Nombre, const QString &Caption,
                           const TNotifyEvent &Click)
{
    auto *m = Form.Add<TMenuItem>(Nombre);
    m->SetCaption(Caption);
    if (Click)
        m->SetOnClick(Click);
    Menu.Add(m);
    return m;
}

TItemsFiltroValor AgregarItemsFiltroValor(TForm &Form, TPopupMenu &Menu, const TNotifyEvent &Click,
                                          const TOpcionesFiltroValor &Opciones)
{
    const auto item = [&](const QString &Tipo, const QString &Caption, Qt::Key Tecla) {
        auto *m = AgregarItemMenu(Form, Menu, QStringLiteral("FiltrarRegistrosporValor") + Tipo + Opciones.Sufijo,
                                  Caption, Click);
        if (Opciones.Atajos)
            m->SetShortCut(QKeySequence(Qt::CTRL | Tecla));
        return m;
    };
    TItemsFiltroValor items;
    items.IgualA = item(Opciones.Igual, QStringLiteral("Filtrar Registros por Valor &Igual a..."), Qt::Key_I);
    items.Desde = item(QStringLiteral("Desde"), QStringLiteral("Filtrar Registros por Valor &Desde..."), Qt::Key_D);
    items.Hasta = item(QStringLiteral("Hasta"), QStringLiteral("Filtrar Registros por Valor &Hasta..."), Qt::Key_H);
    return items;
}

bool AtajoMenuEmergente(TPopupMenu &Menu, Word &Key, TShiftState Shift)
{
    int combinacion = Key;
    if (Shift & ssCtrl)
        combinacion |= Qt::CTRL;
    if (Shift & ssShift)
        combinacion |= Qt::SHIFT;
    if (Shift & ssAlt)
        combinacion |= Qt::ALT;
    const QKeySequence atajo(combinacion);
    for (int i = 0; i < Menu.Count(); ++i)
        if (EjecutarShortCutMenu(Menu.Items(i), atajo)) {
            Key = 0;
            return true;
        }
    return false;
}

} // namespace qvn
