// The promotions opened from the main menu on a real company: a new one's
// values, the customer and article filters edited over the profiles'
// categories, a promotion of the back office only looked at, and the gift
// article and number checks.
#include "FixtureMaestros.h"

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <masters/Pediprom.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QDate>

using namespace qvn;
using namespace qvn::test;

namespace {

// Gives the promotions a company with known parameters: base currency 3, categories Zona and
// Sector for customers and Familia for articles, and one article, A1. The tests then drive the
// window through its click handlers and compare the fields it holds with the rows stored in
// PROMCION. Saving leaves the window on a new promotion, so a test that goes on with a saved one
// has to find it again by its number.
class Promociones : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PROMCION"), QStringLiteral("ARTICULO")}));
        // Any row already there is removed first, so the one inserted next is the only source of
        // parameters.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, PerfilesCategoriasGA) VALUES "
                               "(1, 3, 'Cliente=Zona,Sector·Articulo=Familia')"));
        // The row was changed by SQL behind the data module's table, which has to read it again
        // before a window takes the currency or the categories from it.
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', 'Regalo')"));
    }
    TfPEDIPROM *Abrir() { return AbrirMenu<TfPEDIPROM>("MaestrodePromociones1", "fPEDIPROM"); }
    QString Campo(TfPEDIPROM *form, const char *campo)
    {
        return form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
    }
    // Changes the record in the window and stores nothing; the tests call it after AgregarClick,
    // while a record is being inserted.
    void Poner(TfPEDIPROM *form, const char *campo, const QString &valor)
    {
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
    }
};

} // namespace

TEST_F(Promociones, ANewPromotionTakesTheNextNumberAndItsValues)
{
    auto *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Promociones"));
    EXPECT_EQ(form->Table1->TableName(), QStringLiteral("dbo.PROMCION"));
    // Inserted with the window already open, so the refresh below is what brings it in. Its number
    // 4 makes the next one 5, although it comes from the back office.
    Empresa(QStringLiteral("INSERT INTO PROMCION (Codigo, Descripcion, Tipo, Origen) VALUES (4, 'Vieja', 'Global', "
                           "'BackOffice')"));
    form->pbRefrescarClick(nullptr);
    form->AgregarClick(nullptr);
    const struct
    {
        const char *campo;
        QString valor;
    } valores[] = {{"Codigo", "5"},
                   {"Tipo", "Lineal"},
                   {"Situacion", "Activa"},
                   {"Comportamiento", "NoAcumulable"},
                   {"CodigoMoneda", "3"},
                   {"Origen", "ERP"},
                   {"FechaInicio", form->Table1->FieldByName(QStringLiteral("FechaInicio"))->AsString()}};
    for (const auto &v : valores)
        EXPECT_EQ(Campo(form, v.campo), v.valor) << v.campo;
    // Compared as a date, so the check does not rest on how the field writes its text.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FechaInicio"))->AsDateTime().date(), QDate::currentDate());
    // The description also serves to find the new row in the query below, apart from the one
    // called Vieja.
    Poner(form, "Descripcion", QStringLiteral("Verano"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Codigo, Tipo, Situacion, Comportamiento, CodigoMoneda, Origen FROM "
                                          "PROMCION WHERE Descripcion = 'Verano'")),
              QStringList{QStringLiteral("5|Lineal|Activa|NoAcumulable|3|ERP")});
}

TEST_F(Promociones, TheFiltersAreEditedOverTheProfilesCategories)
{
    // The text is passed as a parameter because it holds a line break. Ramo is not one of the
    // customer categories set up in the parameters, so it stands for a category that the profile
    // no longer has.
    Empresa(QStringLiteral("INSERT INTO PROMCION (Codigo, Descripcion, Origen, FiltroObjetivos) VALUES (1, 'Uno', "
                           "'ERP', ?)"),
            {QStringLiteral("Codigo=1..9\r\n(GA)CLIENTE.Ramo=R1")});
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({1}));
    // Reads the stored text, not the window's. There is a single promotion in the table, so the
    // joined result is its filter alone.
    const auto filtro = [&] { return FilasEmpresa(QStringLiteral("SELECT FiltroObjetivos FROM PROMCION")).join(u'|'); };
    // Saving starts a new promotion at once: it is left, and the first found again.
    const auto grabar = [&] {
        form->pbConformeClick(nullptr);
        form->pbCancelarClick(nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
    };
    // Cancelled: nothing changes.
    Editor({{"(GA)CLIENTE.Zona", "N1"}}, false);
    form->pbEditar_FiltroObjetivosClick(nullptr);
    // The categories come in alphabetical order, Sector before Zona, although the parameters name
    // Zona first. Ramo is left out of what the user sees.
    EXPECT_EQ(vistos, (QStringList{"Codigo=1..9", "(GA)CLIENTE.Sector=", "(GA)CLIENTE.Zona="}));
    grabar();
    EXPECT_EQ(filtro(), QStringLiteral("Codigo=1..9\r\n(GA)CLIENTE.Ramo=R1"));

    // Filling Zona: one more line; the category gone from the profile keeps its line.
    Editor({{"(GA)CLIENTE.Zona", "N1"}});
    form->pbEditar_FiltroObjetivosClick(nullptr);
    grabar();
    // The lines with a value come first in the template's order and the unknown one goes last.
    // Sector was left empty, so it gets no line.
    EXPECT_EQ(filtro(), QStringLiteral("Codigo=1..9\r\n(GA)CLIENTE.Zona=N1\r\n(GA)CLIENTE.Ramo=R1"));

    // Clearing every value of the template leaves only what it no longer offers.
    Editor({{"Codigo", ""}, {"(GA)CLIENTE.Zona", ""}});
    form->pbEditar_FiltroObjetivosClick(nullptr);
    grabar();
    EXPECT_EQ(filtro(), QStringLiteral("(GA)CLIENTE.Ramo=R1"));

    // The articles' filter offers the articles' categories.
    Editor({{"(GA)ARTICULO.Familia", "F1"}});
    // This promotion has no article filter yet, so the template arrives with both values empty and
    // the result is just the line filled in.
    form->pbEditar_FiltroObjetosClick(nullptr);
    EXPECT_EQ(vistos, (QStringList{"Codigo=", "(GA)ARTICULO.Familia="}));
    grabar();
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT FiltroObjetos FROM PROMCION")),
              QStringList{QStringLiteral("(GA)ARTICULO.Familia=F1")});
}

TEST_F(Promociones, ABackOfficePromotionIsOnlyLookedAt)
{
    // The two rows differ in Origen, which decides the lock: 1 is opened locked and 2 editable.
    Empresa(QStringLiteral("INSERT INTO PROMCION (Codigo, Descripcion, Origen, EsPrecioNeto) VALUES "
                           "(1, 'Tienda', 'BackOffice', 'NO'), (2, 'Propia', 'ERP', 'NO')"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({1}));
    auto *descripcion = dynamic_cast<TDBEdit *>(form->ControlCampo(QStringLiteral("Descripcion")));
    auto *filtro = dynamic_cast<TDBMemo *>(form->ControlCampo(QStringLiteral("FiltroObjetivos")));
    ASSERT_TRUE(descripcion && filtro);
    EXPECT_TRUE(descripcion->ReadOnly());
    EXPECT_TRUE(filtro->ReadOnly());
    auto *neto = dynamic_cast<TDBComboBox *>(form->ControlCampo(QStringLiteral("EsPrecioNeto")));
    ASSERT_TRUE(neto);
    // EsPrecioNeto stays editable even in a back office promotion, so the lock must not be widened
    // to the whole window.
    EXPECT_FALSE(neto->ReadOnly());
    // Locked fields in the button-face colour.
    const QColor boton = form->palette().color(QPalette::Button), ventana = form->palette().color(QPalette::Base);
    const QList<TControl *> bloqueados{descripcion, filtro, form->ControlCampo(QStringLiteral("Tipo")),
                                       form->ControlCampo(QStringLiteral("CodigoArticuloRegalo"))};
    for (TControl *control : bloqueados)
        EXPECT_EQ(control->Color(), boton) << control->Name().toStdString();
    // The filter button and the memo's search do nothing.
    bool editado = false;
    // Stands in for the editor and answers as if the user had accepted, so an opening would be
    // noticed through editado.
    TModuloDatos::Ganchos().EditorRegistroINI = [&](TPeticionRegistroINI &) { return editado = true; };
    form->pbEditar_FiltroObjetivosClick(nullptr);
    form->BuscarDatosDBEdit(filtro);
    EXPECT_FALSE(editado);
    // Still browsing means that neither call put the record into edition, which would have been a
    // change begun on a locked promotion.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    // A promotion of this program is editable again.
    ASSERT_TRUE(form->Table1->FindKey({2}));
    EXPECT_FALSE(descripcion->ReadOnly());
    EXPECT_FALSE(filtro->ReadOnly());
    for (TControl *control : bloqueados)
        EXPECT_EQ(control->Color(), ventana) << control->Name().toStdString();
}

TEST_F(Promociones, ADuplicatedPromotionTakesTheNextNumberAndANewOnesValues)
{
    // Tipo, Situacion, Comportamiento, CodigoMoneda, FechaInicio and Origen all differ here from a
    // new promotion's values, so a copied value cannot pass for a reset one.
    Empresa(QStringLiteral("INSERT INTO PROMCION (Codigo, Descripcion, Tipo, Situacion, Comportamiento, CodigoMoneda, "
                           "FechaInicio, Descuento, Origen) VALUES (4, 'Tienda', 'Global', 'Inactiva', 'Acumulable', "
                           "7, '2020-01-01', 15, 'BackOffice')"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({4}));
    // Ctrl+F5 turns the Agregar item into its duplicating form. The caption is checked before the
    // click because the same handler would otherwise add an empty promotion.
    Word tecla = vk::VK_F5;
    form->OnKeyDown()(form, tecla, ssCtrl);
    ASSERT_EQ(form->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar con Duplicación"));
    form->AgregarClick(nullptr);
    const struct
    {
        const char *campo;
        // Descripcion and Descuento come from the source. The number is the next one, 4 + 1 = 5,
        // and the rest are a new promotion's values, with currency 3 from the parameters instead
        // of the 7 copied.
        QString valor;
    } valores[] = {{"Codigo", "5"},       {"Descripcion", "Tienda"}, {"Descuento", "15"},
                   {"Tipo", "Lineal"},    {"Situacion", "Activa"},   {"Comportamiento", "NoAcumulable"},
                   {"CodigoMoneda", "3"}, {"Origen", "ERP"}};
    for (const auto &v : valores)
        EXPECT_EQ(Campo(form, v.campo), v.valor) << v.campo;
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FechaInicio"))->AsDateTime().date(), QDate::currentDate());
    // The copy is the program's own: editable.
    EXPECT_FALSE(dynamic_cast<TDBEdit *>(form->ControlCampo(QStringLiteral("Descripcion")))->ReadOnly());
    form->pbConformeClick(nullptr);
    // The source keeps Global and BackOffice, so the new values went to the copy and not to the
    // promotion it was made from.
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Codigo, Tipo, Origen FROM PROMCION ORDER BY Codigo")),
              (QStringList{"4|Global|BackOffice", "5|Lineal|ERP"}));
}

TEST_F(Promociones, TheGiftArticleAndTheNumberAreChecked)
{
    auto *form = Abrir();
    ASSERT_TRUE(form);
    form->AgregarClick(nullptr);
    Poner(form, "Descripcion", QStringLiteral("Regalo"));
    // X1 is not in ARTICULO, where SetUp put just A1.
    Poner(form, "CodigoArticuloRegalo", QStringLiteral("X1"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡No existe el Artículo X1!")});
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM PROMCION")), QStringList{QStringLiteral("0")});
    // The refused save leaves the insertion open, so correcting the field and saving again is
    // enough; no second AgregarClick is needed.
    Poner(form, "CodigoArticuloRegalo", QStringLiteral("A1"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT CodigoArticuloRegalo FROM PROMCION")),
              QStringList{QStringLiteral("A1")});
    // The table was empty, so the promotion got number 1. It has to be found again because the
    // window has already moved on to a new one.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    // The text comes from article A1 as inserted in SetUp, reached through the code stored in the
    // promotion.
    EXPECT_EQ(Campo(form, "DescripcionArticuloRegalo"), QStringLiteral("Regalo"));

    // The two values lie just outside the range: 0 is one below the minimum and 1000000000 is one
    // above 999999999.
    for (const char *numero : {"0", "1000000000"}) {
        // Cleared in each round, so the list compared below holds the message of this number
        // alone.
        mensajes.Mostrados.clear();
        form->AgregarClick(nullptr);
        form->EditCodigo->setText(QString::fromUtf8(numero));
        // The message is shown first and EAbort then cuts the exit short, so the caller does not
        // go on with a wrong number.
        EXPECT_THROW(form->CampoClaveExit(form->EditCodigo), EAbort) << numero;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  QStringList{QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !")})
            << numero;
        // Drops the insertion with its wrong number, so the next round starts from a new
        // promotion.
        form->pbCancelarClick(nullptr);
    }
}
