// The EDI export windows opened as the invoice history, the order form and
// the packing list open them: their presets and proposed names, one file and one log row per
// document of a range, typed numbers refused before any statement, and the
// platform recipient of the send.
#include <support/ImprimirQString.h>
#include <support/datos/BusquedaGrabada.h>
#include <support/ventanas/EnPantalla.h>
#include <support/ventanas/NegocioFixture.h>

#include <edi/MDOdette.h>
#include <edi/Odetcfgm.h>
#include <edi/Odetedes.h>
#include <edi/Odeteinv.h>
#include <edi/Odeteors.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <QDir>

#include <memory>

using namespace qvn;
using namespace qvn::test;

namespace {

// Invoices 1234, 1235 and 1236 of customer 55 (5 March 2025), whose invoice
// configuration is INV; customer 56 has a platform mailbox.
class ExportacionEDI : public NegocioFixture
{
protected:
    void AntesDeArrancar() override { RegistrarModulosEDI(); }
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only returns from that function, so this wrapper is
        // what stops the fixture here instead of inserting rows into a half-prepared company.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CFGEDI"), QStringLiteral("PARAODET"), QStringLiteral("FACTURA"),
                                QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("LOGEDI"),
                                QStringLiteral("CLIENTE"), QStringLiteral("DIRCCION"), QStringLiteral("PEDIDO"),
                                QStringLiteral("LPEDIDO"), QStringLiteral("MONEDA"), QStringLiteral("LPACKING"),
                                QStringLiteral("ENVASE"), QStringLiteral("ARTICULO"), QStringLiteral("TRANSPRT"),
                                QStringLiteral("DELINS"), QStringLiteral("LDELINS"), QStringLiteral("PARAGENE")}));
        // The proposed file names carry the clock down to the minute, so 09:41:07 gives the ending
        // 202503050941. With a running clock the expected names would change from one run to the
        // next.
        Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(9, 41, 7)));
        carpeta = Carpeta() + QStringLiteral("/invoic");
        ASSERT_TRUE(QDir().mkpath(carpeta));
        Empresa(QStringLiteral("INSERT INTO PARAODET (IdRegistro, UbicacionINVOIC) VALUES (1, ?)"), {carpeta});
        // AAA has the same message type and format as INV and comes before it by code. A window
        // that merely took the first matching configuration would therefore show AAA, and the
        // check on INV would fail.
        Empresa(QStringLiteral("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) "
                               "VALUES ('AAA', 'Otra', 'INVOIC', 'EDIFACT', ''), ('INV', 'Facturas', 'INVOIC', "
                               "'EDIFACT', ?)"),
                {QStringLiteral("[SISTEMA]\r\nS\r\n[CABECERA]\r\nBGM+380+{NumeroFactura}'\r\n[LINEA]\r\n"
                                "LIN+{NumeroLinea}++{CodigoArticulo}'\r\n[PIE]\r\nUNT+{NumeroSegmentos}'")});
        // Customer 55 names an invoice configuration but no platform mailbox, and customer 56 the
        // reverse. The recipient test uses the pair to see both the fallback to the CIF and the
        // mailbox itself.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CadenaConexionEDI) VALUES "
                               "(55, 'Cliente 55', 'B55555555', 'CodigoConfigEDIFacturas=INV'), "
                               "(56, 'Cliente 56', 'B66666666', 'BuzonGNE=GNE-56')"));
        // The three invoices share customer and date, so the presets taken from invoice 1234
        // (customer 55, 5 March) already cover them all and only the number limits a range.
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente) VALUES "
                               "(1234, '2025-03-05', 55), (1235, '2025-03-05', 55), (1236, '2025-03-05', 55)"));
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES "
                               "(700, '2025-03-01', 55), (701, '2025-03-02', 55)"));
        // Lines belong to invoices one by one: note 700 is split between 1234 and 1235, and note
        // 701 goes to 1236. Each invoice thus has exactly one article, and a message that gathered
        // lines by note would show a foreign one.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES "
                               "(700, 1, 'A', 1234), (700, 2, 'B', 1235), (701, 1, 'C', 1236)"));
    }
    void TearDown() override
    {
        // The clock is set through static calls and not held by the fixture object, so the fixed
        // time would stay in force after this test unless it is put back.
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    // A window opened by its program's title and form name.
    template <class T> T *Ventana(const char *Titulo, const char *Nombre)
    {
        // The cast gives null both when no form comes back and when the form is of another class,
        // so callers check the pointer before using it.
        auto *form = dynamic_cast<T *>(
            AbrirProgramaAutorizado(QString::fromUtf8(Titulo), QString::fromLatin1(Nombre), QStringLiteral("Create")));
        // ASSERT cannot be used in a function that returns a value, so this only records the
        // failure, with the messages shown so far as its explanation.
        EXPECT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
        return form;
    }
    // The window as the invoice history opens it on invoice 1234.
    TfODETEINV *Abrir()
    {
        // The window takes its presets from these globals, which must be set before it is opened.
        // The customer is back at 0 afterwards, so each opening has to set it again.
        ClienteEDIFactura = 55;
        NumeroFacturaEDIDesde = NumeroFacturaEDIHasta = 1234;
        FechaFacturaEDIDesde = FechaFacturaEDIHasta = QDate(2025, 3, 5);
        return Ventana<TfODETEINV>("Exportación de Mensajes EDI de Facturas", "fODETEINV");
    }
    // Hidden files are listed too, so a stray file whose name starts with a dot would also break
    // the comparisons. Sorting by name keeps the order fixed.
    QStringList Ficheros() { return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString carpeta;
};

// Follows the window from its presets to edited values: first what opening fills in, then how
// leaving the lower invoice number changes the upper one and the file name, and last how the
// customer decides the recipient.
TEST_F(ExportacionEDI, OpenedOnAnInvoiceItProposesItsCustomerDatesAndFile)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Exportación de Mensajes EDI de Facturas"));
    EXPECT_EQ(form->DesdeFactura->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->DesdeFechaFactura->Text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(form->HastaFechaFactura->Text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(form->EditCIFCliente->Text(), QStringLiteral("B55555555"));
    EXPECT_EQ(form->CodigoConfiguracion(), QStringLiteral("INV"));
    // The name is built from the folder in PARAODET, the message type, the invoice number, the
    // customer's CIF and the time to the minute.
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(),
              carpeta + QStringLiteral("/INVOIC_1234_B55555555_202503050941.EDI"));
    EXPECT_EQ(ClienteEDIFactura, 0);

    // The exit handler is called by hand after the text is set. It carries 1500 over to the upper
    // number, and the name proposed for this invoice, which is not in FACTURA, has no CIF part.
    form->DesdeFactura->SetText(QStringLiteral("1500"));
    form->DesdeFacturaExit(nullptr);
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1500"));
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(), carpeta + QStringLiteral("/INVOIC_1500_202503050941.EDI"));
    // A lower number of 0 leaves the upper one alone: it stays at 1500 and does not become 0,
    // which lets a range start from the beginning.
    form->DesdeFactura->SetText(QStringLiteral("0"));
    form->DesdeFacturaExit(nullptr);
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1500"));

    // Customer 55 has no BuzonGNE, so the recipient is its CIF. Typing 56 is enough to switch to
    // that customer's mailbox, with no exit handler called.
    EXPECT_EQ(form->DestinatarioGaiaNet(), QStringLiteral("B55555555"));
    form->EditCodigoCliente->SetText(QStringLiteral("56"));
    EXPECT_EQ(form->DestinatarioGaiaNet(), QStringLiteral("GNE-56"));
}

// A range writes each invoice to its own file, named as the window proposes
// with that invoice's number, and logs each; a second run finds them all.
TEST_F(ExportacionEDI, ARangeWritesOneFilePerInvoice)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    form->DesdeFactura->SetText(QStringLiteral("0"));
    form->DesdeFacturaExit(nullptr);
    // The upper number is set after the exit handler has run, so the handler cannot replace it.
    // The range 0 to 999999999 then takes in 1234, 1235 and 1236.
    form->HastaFactura->SetText(QStringLiteral("999999999"));
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(Ficheros(), (QStringList{"INVOIC_1234_202503050941.EDI", "INVOIC_1235_202503050941.EDI",
                                       "INVOIC_1236_202503050941.EDI"}));
    QFile tercera(carpeta + QStringLiteral("/INVOIC_1236_202503050941.EDI"));
    ASSERT_TRUE(tercera.open(QIODevice::ReadOnly));
    // The last file of the range is the one read because anything carried over from earlier
    // invoices would show here: its line number is 1 and its only article is C.
    EXPECT_EQ(tercera.readAll(), QByteArray("BGM+380+1236'\r\nLIN+1++C'\r\nUNT+3'\r\n"));
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 3 generados, 0 no generados"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOGEDI WHERE TipoDocumento = 'Factura'")).toInt(), 3);

    // Messages of the first run are dropped so that the three counted below belong to the second.
    // The clock still stands at 09:41, so the second run arrives at the same three names and meets
    // the existing files.
    mensajes.Mostrados.clear();
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos().size(), 3);
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 0 generados, 3 no generados"));
    EXPECT_EQ(Ficheros().size(), 3);
}

// The refusal must come before any work: one message naming the field, no closing text in the
// status bar and no file in the folder.
TEST_F(ExportacionEDI, NumbersThatAreNotNumbersAreRefused)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    form->DesdeFactura->SetText(QStringLiteral("abc"));
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{"¡El número de Desde Factura es incorrecto! Repita por favor."});
    EXPECT_EQ(form->StatusBar1->SimpleText(), QString());
    EXPECT_EQ(Ficheros(), QStringList());
}

// The order response window from order 884 of customer 43 (CIF B00000000):
// the proposed name carries the order and the CIF; each order of a range
// gets its own file.
TEST_F(ExportacionEDI, TheOrderResponseWindowWritesOneFilePerOrder)
{
    const QString ordrsp = Carpeta() + QStringLiteral("/ordrsp");
    ASSERT_TRUE(QDir().mkpath(ordrsp));
    // The base SetUp has already inserted the PARAODET row, so the folder is added by an update.
    Empresa(QStringLiteral("UPDATE PARAODET SET UbicacionORDRSP = ?"), {ordrsp});
    Empresa(
        QStringLiteral("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) VALUES "
                       "('RSP', 'Respuestas', 'ORDRSP', 'EDIFACT', ?)"),
        {QStringLiteral("[CABECERA]\r\nBGM+231+{NumeroRegistro}'")});
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CadenaConexionEDI) VALUES "
                           "(43, 'Cliente 43', 'B00000000', 'CodigoConfigEDIRespuestaPedidos=RSP')"));
    Empresa(
        QStringLiteral("INSERT INTO MONEDA (Codigo, Abreviatura, AbreviaturaInternacional) VALUES (1, 'EUR', 'EUR')"));
    // Order 886 lies inside the range 884 to 999 and has the same date, so only its customer, 44,
    // keeps it out.
    Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Fecha, CodigoMoneda) VALUES "
                           "(884, 43, '2025-03-05', 1), (885, 43, '2025-03-05', 1), (886, 44, '2025-03-05', 1)"));
    RespuestaCodigoCliente = 43;
    RespuestaDesdeRegistro = RespuestaHastaRegistro = 884;
    RespuestaDesdeFecha = RespuestaHastaFecha = QDate(2025, 3, 5);
    auto *form = Ventana<TfODETEORS>("Exportación de Mensajes EDI de Respuesta de Pedidos de Cliente", "fODETEORS");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(),
              ordrsp + QStringLiteral("/ORDRSP_884_B00000000_202503050941.EDI"));
    EXPECT_EQ(form->CodigoConfiguracion(), QStringLiteral("RSP"));
    // Only the upper number changes and no exit handler runs, so the proposed name keeps its CIF
    // part, and the file of order 885 carries it as well.
    form->HastaNumeroRegistro->SetText(QStringLiteral("999"));
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(QDir(ordrsp).entryList(QDir::Files, QDir::Name),
              (QStringList{"ORDRSP_884_B00000000_202503050941.EDI", "ORDRSP_885_B00000000_202503050941.EDI"}));
    // Order 886 does not count as not generated: it was never selected, which is different from a
    // document that was selected and refused.
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 2 generados, 0 no generados"));
    QFile segunda(ordrsp + QStringLiteral("/ORDRSP_885_B00000000_202503050941.EDI"));
    ASSERT_TRUE(segunda.open(QIODevice::ReadOnly));
    EXPECT_EQ(segunda.readAll(), QByteArray("BGM+231+885'\r\n"));
}

// Despatch advices of customer 43's notes 1520 to 1522 (one article each)
// and of customer 44's note 1523, whose configuration is a VDA 4913.
class ExportacionExpedicionesEDI : public ExportacionEDI
{
protected:
    void SetUp() override
    {
        // The invoice fixture runs first because it creates the tables, the PARAODET row updated
        // below and the fixed clock.
        ASSERT_NO_FATAL_FAILURE(ExportacionEDI::SetUp());
        aviexp = Carpeta() + QStringLiteral("/aviexp");
        ASSERT_TRUE(QDir().mkpath(aviexp));
        Empresa(QStringLiteral("UPDATE PARAODET SET UbicacionAVIEXP = ?"), {aviexp});
        // The mask 00000000 pads the note number to eight digits, so note 1523 becomes 00001523
        // and the line reads 71200001523.
        Empresa(QStringLiteral("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) "
                               "VALUES ('DES', 'Expediciones', 'DESADV', 'EDIFACT', ?), "
                               "('VDA', 'VDA', 'VDA 4913', 'VDA', '[CABECERA]\r\n712{NumeroAlbaran;00000000}')"),
                {QStringLiteral("[CABECERA]\r\nBGM+351+{NumeroAlbaran}'\r\n[LINEAS_CABECERA]\r\n"
                                "LIN+{NumeroPosicion}++{CodigoArticulo}'\r\n[PIE]\r\nUNT+{NumeroSegmentos}'")});
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CadenaConexionEDI) VALUES "
                               "(43, 'Cliente 43', 'B43434343', 'CodigoConfigEDIExpediciones=DES'), "
                               "(44, 'Cliente 44', 'B44444444', 'CodigoConfigEDIExpediciones=VDA')"));
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES "
                               "(1520, '2025-03-05', 43), (1521, '2025-03-05', 43), (1522, '2025-03-05', 43), "
                               "(1523, '2025-03-05', 44)"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, NumeroRegistro, "
                               "LineaRegistro) VALUES (1520, 1, 'A', 1, 1, 1), (1521, 1, 'B', 2, 1, 2), "
                               "(1522, 1, 'C', 3, 1, 3), (1523, 1, 'D', 4, 1, 4)"));
        ExpedicionCodigoCliente = 43;
        ExpedicionDesdeAlbaran = ExpedicionHastaAlbaran = 1520;
        ExpedicionDesdeFecha = ExpedicionHastaFecha = ExpedicionFechaLlegada = QDate(2025, 3, 5);
        // The window is opened once the rows and presets are in place, since opening it already
        // picks the customer's configuration. Each test of this fixture starts from this open
        // window on note 1520.
        form = Ventana<TfODETEDES>("Exportación de Mensajes EDI de Expediciones", "fODETEDES");
        ASSERT_TRUE(form);
        // Messages from the opening are dropped, so the lists the tests compare hold only what
        // their own actions caused.
        mensajes.Mostrados.clear();
    }
    // A file that cannot be opened reads as empty text, so a message that was not written shows up
    // as a failed comparison.
    QString Leido(const QString &Nombre)
    {
        QFile archivo(aviexp + u'/' + Nombre);
        return archivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(archivo.readAll()) : QString();
    }

    QString aviexp;
    TfODETEDES *form = nullptr;
};

// A range of notes gives one file per note, each with its own lines only.
TEST_F(ExportacionExpedicionesEDI, EachNoteOfARangeGetsItsOwnMessage)
{
    EXPECT_EQ(form->DesdeAlbaran->Text(), QStringLiteral("1520"));
    EXPECT_EQ(form->EditFechaLlegada->Text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(form->CodigoConfiguracion(), QStringLiteral("DES"));
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(), aviexp + QStringLiteral("/DESADV_1520_202503050941.EDI"));
    form->HastaAlbaran->SetText(QStringLiteral("1522"));
    // These notes have no LPACKING rows, so the run is made without the packing list, the mode in
    // which no labels are asked for.
    form->rbSinListaEmpaque->SetChecked(true);
    form->RetornoDeCarro->SetChecked(true);
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 3 generados, 0 no generados"));
    EXPECT_EQ(Leido(QStringLiteral("DESADV_1520_202503050941.EDI")),
              QStringLiteral("BGM+351+1520'\r\nLIN+1++A'\r\nUNT+2'\r\n"));
    EXPECT_EQ(Leido(QStringLiteral("DESADV_1522_202503050941.EDI")),
              QStringLiteral("BGM+351+1522'\r\nLIN+1++C'\r\nUNT+2'\r\n"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOGEDI WHERE TipoDocumento = 'Albaran'")).toInt(), 3);
}

// With the packing list a note whose labels were not generated is left out;
// without a plate nothing is generated but for a VDA 4913, which the
// generator receives as "VDA".
TEST_F(ExportacionExpedicionesEDI, LabelsAndPlateAreAskedForWhereTheMessageNeedsThem)
{
    Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvase, Cantidad) VALUES "
                           "(1520, 1, 1, 1, 1)"));
    // Nothing has been ticked since the window opened, so this run uses the packing list mode it
    // starts in. Note 1520 has a packing row but no label, and it is counted as not generated.
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{"¡ Debe generar previamente las etiquetas del albarán N. 1520 !"});
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 0 generados, 1 no generados"));

    mensajes.Mostrados.clear();
    // The labels of note 1520 are still missing, yet only the plate is complained about: that
    // check comes first and ends the run before the notes are looked at.
    form->EditMatricula->SetText(QString());
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{"¡Debe rellenar el Número de Matrícula!"});

    mensajes.Mostrados.clear();
    // Changing the customer also changes the configuration, and the VDA option is found ticked
    // without a click.
    form->EditCodigoCliente->SetText(QStringLiteral("44"));
    EXPECT_TRUE(form->rbVDA->Checked());
    form->DesdeAlbaran->SetText(QStringLiteral("1523"));
    // The upper number was preset to 1520, so the range would be empty if it did not follow the
    // lower one up to 1523.
    form->DesdeAlbaranExit(nullptr);
    form->rbSinListaEmpaque->SetChecked(true);
    // The plate is still empty from the step before, so the absence of messages shows that this
    // format does without it.
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Leido(QStringLiteral("VDA 4913_1523_202503050941.EDI")), QStringLiteral("71200001523\r\n"));
}

// CFGEDI also holds AAA, which comes before DES by code, so finding DES as the current row shows
// that the master was moved to the window's choice and not just opened at its start.
TEST_F(ExportacionExpedicionesEDI, TheConfigurationButtonOpensTheMasterOnTheChosenRow)
{
    form->pbAccederA_ConfMensajeClick(nullptr);
    auto *maestro = dynamic_cast<TfODETCFGM *>(GetFormByName(QStringLiteral("fODETCFGM")));
    ASSERT_TRUE(maestro) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("DES"));
}

// The export windows on a display, with the program's form services: F2 in
// the customer edit opens the customer search and the chosen row's code
// lands in the edit (its CIF shown); Enter walks on to the range, and F2
// there searches nothing.
class EnPantallaExportacionEDI : public ExportacionEDI
{
protected:
    TServiciosFormulariosPrograma servicios;
    // Stands in for the customer search: it records every call in Llamadas and answers with the
    // row placed in Clave, so no search window has to be handled.
    BusquedaGrabada busqueda;

    // A template because the window classes are used through members of the same name,
    // EditCodigoCliente and EditCIFCliente. Siguiente names the component that must have the focus
    // after Enter.
    template <class T> void Recorrer(const char *Siguiente)
    {
        // Created without an owner, so the pointer destroys the window on leaving and the next one
        // opened does not compete with it for the focus.
        std::unique_ptr<T> form(TForm::Create<T>(nullptr));
        const std::string nombre = form->Name().toStdString();
        // No main window here: the window stands alone.
        form->SetFormStyle(TFormStyle::fsNormal);
        form->Show();
        // Activation and focus arrive through the event loop, so both are waited for before a key
        // is pressed. Otherwise F2 could reach another widget or none.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << nombre;
        TEdit *cliente = form->EditCodigoCliente;
        cliente->SetFocus();
        ASSERT_TRUE(Esperar([cliente] { return cliente->hasFocus(); })) << nombre;
        busqueda.Llamadas.clear();
        // The answer has to be in place before F2 is pressed. Its first value, 56, is the code
        // that lands in the edit.
        busqueda.Clave = {QStringLiteral("56"), QStringLiteral("Cliente 56")};
        Pulsar(Qt::Key_F2);
        EXPECT_EQ(busqueda.Llamadas, QStringList{"CLIENTE="}) << nombre;
        EXPECT_EQ(cliente->Text(), QStringLiteral("56")) << nombre;
        // The recorded answer holds only the code and the name, so this CIF must have been looked
        // up from customer 56's own row.
        EXPECT_EQ(form->EditCIFCliente->Text(), QStringLiteral("B66666666")) << nombre;
        Pulsar(Qt::Key_Return);
        QWidget *siguiente = dynamic_cast<QWidget *>(form->FindComponent(QString::fromLatin1(Siguiente)));
        ASSERT_TRUE(siguiente) << nombre;
        EXPECT_TRUE(Esperar([siguiente] { return siguiente->hasFocus(); }))
            << nombre << ": the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        Pulsar(Qt::Key_F2);
        // The count remains at 1, the search made from the customer edit, so F2 in the range field
        // did not start another.
        EXPECT_EQ(busqueda.Llamadas.size(), 1) << nombre;
        EXPECT_EQ(cliente->Text(), QStringLiteral("56")) << nombre;
    }
};

TEST_F(EnPantallaExportacionEDI, F2InTheCustomerEditChoosesTheCustomerAndEnterWalksOn)
{
    QVN_SOLO_EN_PANTALLA();
    // A failed ASSERT inside Recorrer returns only from that call, so the remaining windows are
    // still tried. The window's name in each failure text tells which one it was.
    Recorrer<TfODETEINV>("DesdeFactura");
    Recorrer<TfODETEORS>("DesdeNumeroRegistro");
    Recorrer<TfODETEDES>("DesdeAlbaran");
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

} // namespace
