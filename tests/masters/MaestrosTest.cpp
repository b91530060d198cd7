// The four first masters opened from the main menu on a real company, driven
// as a user would: the standard keys through the form's key handler, typing
// into the controls, and the scripted answers of the message service.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/FormMaestro.h>
#include <masters/Factseri.h>
#include <masters/RegistroMaestros.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the master forms through their menu items, keys, buttons and grid, and checks each result
// in the dataset, in the messages shown and in the database. The fixture opens a form from the
// main window and gives short access to its fields, menu items and warnings. Answers to questions
// and modal windows are scripted before the key that raises them, and the message list is cleared
// before a step whose exact messages matter. The table of services is shared by all masters, so
// the fixture saves it at the start and puts it back at the end.
class Maestros : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // Copied before the registration and before any test replaces a service, so that TearDown
        // can return to this state.
        servicios = ServiciosMaestro();
        RegistrarFormsMaestros();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // Several tests require that no message at all was shown, so those of the start-up must
        // not be counted.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // A test may have installed a function that refers to its own locals. It has to be gone
        // before anything else can call it.
        ServiciosMaestro() = servicios;
        NegocioFixture::TearDown();
    }
    template <class T> T *Abrir(const char *item, const char *nombreForm)
    {
        // The menu item must exist, as the cast is used unchecked. The form may not: a refused
        // program or another type gives null, which one test relies on.
        dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromUtf8(item)))->Click();
        return dynamic_cast<T *>(principal->Instancia(QString::fromUtf8(nombreForm)));
    }
    // A key through the form's key handler, as the keyboard delivers it.
    static void Tecla(TForm *form, Word tecla, TShiftState shift = {}) { form->OnKeyDown()(form, tecla, shift); }
    static QString Campo(TFormMaestro *form, const char *campo)
    {
        // Reads the current row of the dataset, which during an insertion is the record not yet
        // stored.
        return form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
    }
    static void Poner(TFormMaestro *form, const char *campo, const QString &valor)
    {
        // Writes to the field directly and not through its control, so the checks made on leaving
        // a control do not run.
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
    }
    bool Habilitado(TFormMaestro *form, const char *item) { return form->Item(QString::fromUtf8(item))->Enabled(); }
    // Several warnings are joined with a bar in the order shown, so one comparison checks their
    // text, number and order.
    QString Avisos() { return mensajes.Textos(QStringLiteral("A")).join(QLatin1Char('|')); }

    TServiciosMaestro servicios;
};

} // namespace

TEST_F(Maestros, EachMenuItemOpensItsFormWithItsCaption)
{
    const struct
    {
        const char *item, *form, *caption, *tabla;
    } casos[] = {
        {"FormasPago1", "fFACTPAGO", "Maestro de Formas de Pago", "dbo.FPAGO"},
        {"Monedas1", "fFACTMONE", "Maestro de Monedas", "dbo.MONEDA"},
        {"TiposAgrupacin1", "fFACTAGRU", "Maestro de Tipos de Agrupación", "dbo.AGRPCION"},
        {"MaestrodeSeries1", "fFACTSERI", "Maestro de Series", "dbo.SERIE"},
    };
    for (const auto &c : casos) {
        auto *form = Abrir<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->Table1->TableName(), QString::fromUtf8(c.tabla));
        EXPECT_TRUE(form->Table1->Active());
        // A widget has focus only in the active window, so the focus is required only where the
        // window system made this one active.
        EXPECT_TRUE(form->pbSalir->hasFocus() || !form->isActiveWindow());
        EXPECT_FALSE(form->pbConforme->isEnabled());
        EXPECT_TRUE(form->pbAgregar->isEnabled());
    }
    // The forms were not closed in the loop, so all four must still be open side by side in the
    // main window.
    EXPECT_EQ(principal->MDIChildCount(), 4);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join('|').toStdString();
}

TEST_F(Maestros, ReadOnlyAcceptsNoChangeAndNoneRefuses)
{
    // Rights are stored with the user as program captions, one list for read-only and one for no
    // access. They are changed before the forms open, because opening is where they take effect.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = 'Maestro de Monedas', "
                           "ProgramasNoAccesibles = 'Maestro de Formas de Pago' WHERE Codigo = 'ADMIN'"));
    auto *monedas = Abrir<TFormMaestro>("Monedas1", "fFACTMONE");
    ASSERT_TRUE(monedas);
    EXPECT_TRUE(monedas->Table1->ReadOnly());
    EXPECT_ANY_THROW(monedas->Table1->Append());
    // A program without access leaves no form behind, only the message below.
    EXPECT_EQ(Abrir<TFormMaestro>("FormasPago1", "fFACTPAGO"), nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Vd. no tiene acceso al programa Maestro de Formas de Pago")});
}

TEST_F(Maestros, PaymentMethodsWithTheStandardKeys)
{
    auto *form = Abrir<TFormMaestro>("FormasPago1", "fFACTPAGO");
    ASSERT_TRUE(form);
    // Nothing to delete in an empty table: no question.
    Tecla(form, vk::VK_F6);
    EXPECT_TRUE(mensajes.Mostrados.empty());

    Tecla(form, vk::VK_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    // The key is proposed by the form: 1 on an empty table, and 2 once record 1 is stored.
    EXPECT_EQ(Campo(form, "Codigo"), "1");
    const struct
    {
        const char *campo, *valor;
    } defectos[] = {{"DiasNaturales", "NO"},
                    {"AFavorLibrado", "SI"},
                    {"EmitirRecibos", "SI"},
                    {"VencimientosFactura", "SI"},
                    {"DomiciliacionFactura", "SI"},
                    {"SituacionEfecto", "Remesable"},
                    {"SituacionEfectoPago", "Iniciativa Propia"}};
    for (const auto &d : defectos)
        EXPECT_EQ(Campo(form, d.campo), QString::fromUtf8(d.valor)) << d.campo;
    // The key can be typed only while a record is being added; the edit further down finds the
    // same control disabled.
    EXPECT_TRUE(form->EditCodigo->isEnabled());
    // The form cannot be closed from its menu while a record is pending. It can again after Esc.
    EXPECT_FALSE(Habilitado(form, "Cerrar1"));
    EXPECT_TRUE(form->pbConforme->isEnabled());

    Poner(form, "Descripcion", QStringLiteral("Contado"));
    Poner(form, "DescripcionAmpliada", QStringLiteral("Pago al contado\r\nsin recargo"));
    form->pbConforme->Click();
    // Asked of the database and not of the dataset, which has already moved on to the next new
    // record.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM FPAGO WHERE Codigo = 1")), "Contado");
    // The next record is started at once; Esc discards it.
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Campo(form, "Codigo"), "2");
    Tecla(form, vk::VK_ESCAPE);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    // Still one row: the second record was only proposed and Esc left no trace of it.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FPAGO")).toInt(), 1);
    EXPECT_TRUE(Habilitado(form, "Cerrar1"));
    EXPECT_FALSE(form->pbConforme->isEnabled());

    // Typing into a control edits the record and switches the layout.
    auto *descripcion = dynamic_cast<TDBEdit *>(form->ControlCampo(QStringLiteral("Descripcion")));
    ASSERT_TRUE(descripcion);
    // Real key presses are needed here, since it is the control that has to put the table into
    // edit mode. Setting the field would not test that.
    QTest::keyClicks(descripcion, QStringLiteral(" ya"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(form->EditCodigo->isEnabled());
    EXPECT_FALSE(Habilitado(form, "Buscar"));
    EXPECT_FALSE(form->pbAgregar->isEnabled());
    // Stepping stays possible during an edit, while searching and adding do not.
    EXPECT_TRUE(form->pbAnterior->isEnabled());
    form->GrabarDatos();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM FPAGO WHERE Codigo = 1")), "Contado ya");
    form->pbCancelarClick(nullptr);

    // The key's range, an existing key and an empty key.
    Tecla(form, vk::VK_F5);
    const struct
    {
        const char *texto;
        bool valido;
    } rangos[] = {{"0", false}, {"10000", false}, {"-3", false}, {"9999", true}};
    // The limits are inclusive, 1 to 9999: 0 and 10000 fall just outside, and 9999 is accepted.
    for (const auto &r : rangos) {
        mensajes.Mostrados.clear();
        form->EditCodigo->setText(QString::fromUtf8(r.texto));
        if (r.valido) {
            // setText moves no focus, so the check made on leaving the key is called by hand.
            EXPECT_NO_THROW(form->CampoClaveExit(form->EditCodigo)) << r.texto;
            EXPECT_TRUE(mensajes.Mostrados.empty()) << r.texto;
        } else {
            // The warning has already been shown when EAbort is thrown; the exception only stops
            // the step in progress.
            EXPECT_THROW(form->CampoClaveExit(form->EditCodigo), EAbort) << r.texto;
            EXPECT_EQ(Avisos(), QStringLiteral("¡ El valor debe estar entre 1 y 9999 !")) << r.texto;
        }
    }
    mensajes.Mostrados.clear();
    form->EditCodigo->setText(QStringLiteral("1"));
    // Unlike a key out of range, an existing key is reported without an exception.
    form->CampoClaveExit(form->EditCodigo);
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Ya existe el registro !"));
    // The new record starts again with the typed key and the defaults.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->EditCodigo->text(), "1");
    EXPECT_EQ(Campo(form, "SituacionEfecto"), "Remesable");
    form->pbConforme->Click();
    // The list was not cleared in between, so it holds two warnings: the first from leaving the
    // key, the second from the attempt to store the record.
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Ya existe el registro !|¡ Este registro ya existe !"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert); // the typed record is kept
    mensajes.Mostrados.clear();
    // An emptied key counts as giving up: the insertion is dropped without a message and the table
    // returns to browsing.
    form->EditCodigo->setText(QString());
    EXPECT_THROW(form->CampoClaveExit(form->EditCodigo), EAbort);
    EXPECT_TRUE(mensajes.Mostrados.empty());
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);

    // Adding with duplication copies every value but the key.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    // Ctrl+F5 adds nothing by itself. It switches duplication on or off, which the menu caption
    // shows, and the plain F5 that follows does the adding.
    Tecla(form, vk::VK_F5, ssCtrl);
    EXPECT_EQ(form->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar con Duplicación"));
    Tecla(form, vk::VK_F5);
    // The key is the exception to the copy: it gets the next free number, since a copied 1 would
    // already exist.
    EXPECT_EQ(Campo(form, "Codigo"), "2");
    EXPECT_EQ(Campo(form, "Descripcion"), "Contado ya");
    EXPECT_EQ(Campo(form, "DescripcionAmpliada"), QStringLiteral("Pago al contado\r\nsin recargo"));
    form->pbConforme->Click();
    // Storing started yet another new record, so Esc is needed before the mode is switched off
    // again.
    Tecla(form, vk::VK_ESCAPE);
    Tecla(form, vk::VK_F5, ssCtrl);
    EXPECT_EQ(form->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FPAGO WHERE Descripcion = 'Contado ya'")).toInt(), 2);

    // F11 positions on the chosen row; F12 hands the table to the filter.
    TModalScript guion;
    TBusquedaVista vista;
    // The answer is prepared before F11, because the search is modal and the key press does not
    // return until it is answered. It picks the row with Codigo 2 and leaves what the search was
    // given in vista.
    guion.Answer(ElegirEnBusqueda(QStringLiteral("Contado"), QStringLiteral("Codigo"), 2, &vista));
    // Starting from the first row makes sure that arriving at 2 is the work of the search.
    form->Table1->First();
    Tecla(form, vk::VK_F11);
    EXPECT_EQ(vista.NombreTabla, QStringLiteral("FPAGO"));
    EXPECT_EQ(Campo(form, "Codigo"), "2");
    TDataSet *filtrada = nullptr;
    // Stands in for the filter window: it notes which table it was handed and applies a filter as
    // a user's choice would.
    ServiciosMaestro().FiltrarRegistros = [&](TDataSet *Tabla) {
        filtrada = Tabla;
        form->Table1->SetFiltroUsuario(QStringLiteral("Codigo = 1"));
    };
    Tecla(form, vk::VK_F12);
    EXPECT_EQ(filtrada, form->Table1);
    form->Table1->First();
    EXPECT_EQ(Campo(form, "Codigo"), "1");
    // With the filter left on, the steps below would see only record 1.
    form->Table1->SetFiltroUsuario(QString());

    // Stepping past the first record, then deleting with "SI".
    form->Table1->First();
    mensajes.Mostrados.clear();
    form->pbAnterior->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), QStringList{QStringLiteral("Está Vd. en el primer registro")});
    // The answer must be waiting before F6, which asks its question at once.
    mensajes.Respuestas = {QStringLiteral("SI")};
    Tecla(form, vk::VK_F6);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿ Está seguro de querer eliminar el registro ?")});
    // Two records were stored by now, the original and its duplicate, so one is left.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FPAGO")).toInt(), 1);
}

// A payment method or currency the documents name is not deleted: F6 and
// "SI" say which documents name it and leave it; once they are gone it goes.
TEST_F(Maestros, ARecordTheDocumentsNameStays)
{
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("FPAGO"), QStringLiteral("MONEDA"), QStringLiteral("PEDIDO"), QStringLiteral("FACTURA")}));
    // Both masters follow the same rule and differ only in the document column that holds their
    // code, so one loop covers them.
    const struct
    {
        const char *item, *form, *tabla, *columna;
    } casos[] = {
        {"FormasPago1", "fFACTPAGO", "FPAGO", "CodigoFPago"},
        {"Monedas1", "fFACTMONE", "MONEDA", "CodigoMoneda"},
    };
    for (const auto &c : casos) {
        const QString tabla = QString::fromLatin1(c.tabla), columna = QString::fromLatin1(c.columna);
        Empresa(QStringLiteral("INSERT INTO %1 (Codigo, Descripcion) VALUES (4, 'Cuatro')").arg(tabla));
        // Two orders and one invoice name record 4, so the warning has to list several documents
        // and both kinds.
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, %1) VALUES (7, 1, 4), (8, 1, 4)")
                    .arg(columna));
        Empresa(
            QStringLiteral("INSERT INTO FACTURA (NumeroFactura, CodigoCliente, %1) VALUES (1001, 1, 4)").arg(columna));
        auto *form = Abrir<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        ASSERT_TRUE(form->Table1->FindKey({4})) << c.form;
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        Tecla(form, vk::VK_F6);
        // Two warnings are expected: first the documents, orders before invoices, and then the
        // general refusal. Answering "SI" does not override them.
        EXPECT_EQ(Avisos(), QStringLiteral("¡No es posible eliminar el registro porque lo utilizan estos documentos: "
                                           "Pedido 7, Pedido 8, Factura 1001!|¡ Este registro no puede eliminarse !"))
            << c.form << ": " << Avisos().toStdString();
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt(), 1) << c.form;

        // This removes every reference to the record and also leaves both tables empty for the
        // next case, which inserts the same document numbers.
        Empresa(QStringLiteral("DELETE FROM PEDIDO"));
        Empresa(QStringLiteral("DELETE FROM FACTURA"));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        Tecla(form, vk::VK_F6);
        // The same key and the same answer now pass without a warning, which shows that the
        // documents were what blocked the deletion.
        EXPECT_EQ(Avisos(), QString()) << c.form;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt(), 0) << c.form;
        form->Close();
    }
}

TEST_F(Maestros, ServicesNotBuiltSaySoAndTheFittedHeightEndsAtTheNavigator)
{
    auto *form = Abrir<TFormMaestro>("FormasPago1", "fFACTPAGO");
    ASSERT_TRUE(form);
    // Choosing a service that was not supplied must end in a message naming it, not in a call to
    // an empty function.
    form->Item(QStringLiteral("CopiarRegistrosaOtrasEmpresas1"))->Click();
    form->Item(QStringLiteral("DocumentacionElectronica1"))->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              (QStringList{
                  QStringLiteral("¡El servicio Copiar Registros a Otras Empresas no está disponible en esta versión!"),
                  QStringLiteral("¡El servicio Documentación Electrónica no está disponible en esta versión!")}));
    // Every control of the record is above the navigator panel.
    for (const char *campo : {"CodigoPagoFacturae", "DescripcionAmpliada"}) {
        TControl *control = form->ControlCampo(QString::fromUtf8(campo));
        ASSERT_TRUE(control) << campo;
        // The control may sit inside other containers, so its lower edge is converted to the
        // form's coordinates before it is compared with the top of the panel.
        EXPECT_LE(control->Widget()->mapTo(form, QPoint(0, control->Height())).y(), form->PanelControl->Top()) << campo;
    }
}

TEST_F(Maestros, CurrencyGridCases)
{
    auto *form = Abrir<TFormMaestro>("Monedas1", "fFACTMONE");
    ASSERT_TRUE(form);
    form->AgregarClick(nullptr);
    EXPECT_EQ(Campo(form, "Codigo"), "1");
    EXPECT_EQ(Campo(form, "Redondeo"), "SI");
    Poner(form, "Descripcion", QStringLiteral("Euro"));
    // 'S' is not an accepted value, only the full 'SI' or 'NO'; the table must refuse it.
    Poner(form, "Redondeo", QStringLiteral("S"));
    Poner(form, "Decimales", QStringLiteral("7"));
    form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsFloat(1234.5);
    form->DBGrid1->SetSelectedIndex(1); // Redondeo is checked whatever column is selected
    form->pbConformeClick(nullptr);
    // The refusal is silent: no message, the record stays in insertion and nothing reaches the
    // database.
    EXPECT_TRUE(mensajes.Mostrados.empty());
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA")).toInt(), 0);
    Poner(form, "Redondeo", QStringLiteral("NO"));
    form->pbConformeClick(nullptr);
    // Seven decimals are stored as typed, so this field has no upper check at that value.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Decimales FROM MONEDA WHERE Codigo = 1")).toInt(), 7);
    // Rows are entered one after another.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Campo(form, "Codigo"), "2");
    // Drops the new row that storing has just begun, so that the table can be positioned on record
    // 1.
    form->pbCancelarClick(nullptr);
    ASSERT_TRUE(form->Table1->FindKey({1}));
    // 1234.5 is displayed with a dot for thousands and a comma for decimals.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Cambio"))->DisplayText(), QStringLiteral("1.234,5"));

    // The key cannot be changed.
    form->DBGrid1->SetSelectedIndex(0);
    // What blocks the edit is the selected column: 0 is the key. It is refused on entering edit
    // mode, before anything can be typed.
    EXPECT_THROW(form->Table1->Edit(), EAbort);
    EXPECT_EQ(Avisos(), QStringLiteral("¡ No se puede modificar la clave del registro !"));

    // Ctrl+Delete asks about the line.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    // The handler changes the key through its parameter, so it is called directly with a variable.
    // The fixture's key helper would keep that change in its own copy.
    Word tecla = vk::VK_DELETE;
    form->DBGrid1KeyDown(form->DBGrid1, tecla, ssCtrl);
    // A key set to 0 counts as handled, so the grid does not go on to act on Ctrl+Delete by
    // itself.
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿ Está seguro de querer eliminar la linea ?")});
    // The answer was "NO", so the row is still there.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA")).toInt(), 1);
}

// The record menu's button stands on the navigator bar, after its last button
// and as tall as they are, not over a column heading.
TEST_F(Maestros, TheRecordMenuButtonStandsOnTheNavigatorBar)
{
    auto *form = Abrir<TFormMaestro>("Monedas1", "fFACTMONE");
    ASSERT_TRUE(form);
    auto *boton = dynamic_cast<TSpeedButton *>(form->FindComponent(QStringLiteral("pbContextMenuPanelControl")));
    ASSERT_TRUE(boton);
    EXPECT_TRUE(form->PanelControl->isAncestorOf(boton));
    // Both buttons are measured in the panel's coordinates, so the comparison holds even if they
    // have different parents.
    const QRect lugar(boton->mapTo(form->PanelControl, QPoint(0, 0)), boton->size());
    const QRect ultimo(form->pbSalir->mapTo(form->PanelControl, QPoint(0, 0)), form->pbSalir->size());
    // QRect::right() is the last pixel inside the rectangle, so being greater means that the two
    // buttons do not overlap.
    EXPECT_GT(lugar.left(), ultimo.right());
    EXPECT_EQ(lugar.height(), ultimo.height());
    EXPECT_TRUE(boton->isVisibleTo(form));
}

// A grid master opens wide enough for all its columns ("Internacional" was cut
// behind a scroll bar), as far as the main window allows.
TEST_F(Maestros, AGridMasterOpensWideEnoughForItsColumns)
{
    auto *form = Abrir<TFormMaestro>("Monedas1", "fFACTMONE");
    ASSERT_TRUE(form);
    QTableView *vista = form->DBGrid1->View();
    // Lets pending layout and resize events run before the widths are measured.
    QTest::qWait(50);
    // The header length is the sum of the column widths. As long as it fits in the viewport, no
    // horizontal scroll bar is needed.
    EXPECT_LE(vista->horizontalHeader()->length(), vista->viewport()->width());
}

TEST_F(Maestros, GroupingTypeWithAnEmptyCodeIsNeverStored)
{
    auto *form = Abrir<TFormMaestro>("TiposAgrupacin1", "fFACTAGRU");
    ASSERT_TRUE(form);
    form->AgregarClick(nullptr);
    // Unlike the numeric masters, no code is proposed here, so the user has to type one.
    EXPECT_TRUE(Campo(form, "Codigo").isEmpty());
    EXPECT_EQ(Campo(form, "AgruparSuPedido"), "SI");
    EXPECT_EQ(Campo(form, "AgruparAgentes"), "NO");
    // Leaving the key column while it is empty gives up the insertion: the exception stops the
    // move, the table goes back to browsing and no message appears.
    EXPECT_THROW(form->DBGrid1ColExit(form->DBGrid1), EAbort);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(mensajes.Mostrados.empty());

    // Only the selected column's list is checked before a post.
    form->AgregarClick(nullptr);
    Poner(form, "Codigo", QStringLiteral("A1"));
    Poner(form, "AgruparAgentes", QStringLiteral("X"));
    // 'X' is not a valid answer for AgruparAgentes, but another column is selected, so the row is
    // stored with it.
    form->DBGrid1->SetSelectedIndex(1);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT AgruparAgentes FROM AGRPCION WHERE Codigo = 'A1'")), "X");
    // No new call to add is needed: storing the first row has already started the next one.
    Poner(form, "Codigo", QStringLiteral("A2"));
    Poner(form, "AgruparAgentes", QStringLiteral("X"));
    // Now the selected column is the one holding the 'X', so the same value is refused. The row
    // stays in insertion and the table keeps its single record.
    form->DBGrid1->SetSelectedIndex(4);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM AGRPCION")).toInt(), 1);
}

// Pictures of the four windows with rows, and of the currencies while a row
// is edited, written where QVN_CAPTURAS says (nothing without it).
TEST_F(Maestros, PicturesOfTheWindowsWithRows)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // Pictures are made only on request, so an ordinary run reports this test as skipped and not
    // as passed.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS names no folder";
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("FPAGO"), QStringLiteral("MONEDA"), QStringLiteral("AGRPCION"), QStringLiteral("SERIE")}));
    Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, DescripcionAmpliada, NumeroEfectos, DiasPrimero, "
                           "DiasCadencia, DiasNaturales, TipoFechaBase, AFavorLibrado, EmitirRecibos, "
                           "VencimientosFactura, DomiciliacionFactura, SituacionEfecto, SituacionEfectoPago, "
                           "CodigoPagoFacturae) VALUES (1, 'Giro a 30 y 60 días', 'Dos recibos domiciliados', 2, "
                           "30, 30, 'NO', 'Factura', 'SI', 'SI', 'SI', 'SI', 'Remesable', 'Iniciativa Propia', "
                           "'02-Recibo Domiciliado'), (2, 'Contado', '', 1, 0, 0, 'NO', 'Factura', 'SI', 'NO', "
                           "'SI', 'NO', 'No Remesable', 'Iniciativa Propia', '01-Al contado')"));
    Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Redondeo, Decimales, "
                           "AbreviaturaInternacional) VALUES (1, 'Euro', 'EUR', 1, 'SI', 2, 'EUR'), "
                           "(2, 'Dólar estadounidense', 'USD', 1.0825, 'SI', 2, 'USD'), "
                           "(3, 'Yen japonés', 'JPY', 1623.4, 'NO', 0, 'JPY')"));
    // There is no column list here, so the seven values must match the table's columns in number
    // and order. A change to AGRPCION would have to be followed here.
    Empresa(QStringLiteral("INSERT INTO AGRPCION VALUES ('01', 'Un albarán por factura', 'NO', 'NO', 'NO', 'NO', "
                           "'NO'), ('02', 'Por cliente y dirección', 'SI', 'SI', 'NO', 'NO', 'SI')"));
    // The payment methods 1 and 2 used by the series are the ones inserted above.
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, FormaPago, ModalidadIVA, NumeroDigitos, Funcion, "
                           "EmpresaContable, CodigoCuentaContable) VALUES (1, 'Facturas nacionales', 1, 'Normal', 6, "
                           "'Facturas Normales', 1, '7000001'), (2, 'Rectificativas', 2, 'Normal+Rgo', 6, "
                           "'Facturas Rectificativas', 1, '')"));
    // mkpath creates any missing parent folders and also succeeds when the folder is already
    // there.
    QDir().mkpath(carpeta);
    const struct
    {
        const char *item, *form, *archivo;
    } casos[] = {{"FormasPago1", "fFACTPAGO", "formas-pago.png"},
                 {"Monedas1", "fFACTMONE", "monedas.png"},
                 {"TiposAgrupacin1", "fFACTAGRU", "tipos-agrupacion.png"},
                 {"MaestrodeSeries1", "fFACTSERI", "series.png"}};
    // Sized before the forms open, because the room in the main window limits how wide a grid
    // master can open.
    principal->resize(1200, 800);
    for (const auto &c : casos) {
        auto *form = Abrir<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        form->Table1->First();
        // Pending paint and layout events are handled first, otherwise the picture could show the
        // window before its rows are drawn.
        Application().ProcessMessages();
        // save returns false when the file cannot be written, so a folder that is not writable
        // fails the test.
        EXPECT_TRUE(form->grab().save(carpeta + QLatin1Char('/') + QString::fromUtf8(c.archivo)));
        if (QString::fromUtf8(c.form) == u"fFACTMONE") {
            form->Table1->Next();
            // The editor opens on the selected column. Column 0 would not do, since the key of a
            // stored currency cannot be edited.
            form->DBGrid1->SetSelectedIndex(1);
            ASSERT_TRUE(form->DBGrid1->ShowEditor());
            Application().ProcessMessages();
            EXPECT_TRUE(form->grab().save(carpeta + QStringLiteral("/monedas-editando.png")));
            // Ends the edit, so the stored currency is unchanged and the last picture does not
            // show a pending row.
            form->pbCancelarClick(nullptr);
        }
    }
    // The forms were left open, so this picture shows the main window with all four.
    EXPECT_TRUE(principal->grab().save(carpeta + QStringLiteral("/principal.png")));
}
