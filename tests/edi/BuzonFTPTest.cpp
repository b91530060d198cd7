// The FTP mailbox form against the loopback server: a customer's mailbox
// loaded (and cleared for an unknown code), every waiting file downloaded
// into the received folder and listed, a failed one left for the next
// connection, names that are no plain file name left on the server, the
// import of a received message through the import dialog, and the uploads
// with their archive copies; then the import dialog's configurations and its
// import and orders of a file of two messages.
#include "MensajesEDIFixture.h"

#include <support/datos/BusquedaGrabada.h>

using namespace qvn;
using namespace qvn::test;

namespace {

using BuzonFTP = MensajesEDIFixture;

// Opening with the server running fills every box of customer 1234; typing 9999, a code with no
// mailbox, must then empty all of them. Without that, a connection under the new code would still
// use the former customer's host and user.
TEST_F(BuzonFTP, TheCustomersMailboxIsLoadedAndAnUnknownCodeClearsIt)
{
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    // ClienteFTP has to read 0 once the form is open, so a customer code left in it cannot decide
    // a later opening.
    EXPECT_EQ(ClienteFTP, 0);
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->EditNombreCliente->Text(), QStringLiteral("Cliente del Buzón"));
    EXPECT_EQ(form->EditHost->Text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form->EditUsuario->Text(), QStringLiteral("buzon"));
    EXPECT_EQ(form->EditClave->PasswordChar(), u'*');
    // The page shown when no other is asked for; the opening from the document forms below names
    // PagAVIEXP instead.
    EXPECT_EQ(form->PageControl1->ActivePage(), form->PagORDRSP);

    // Another customer's mailbox is never reached by a code that names none.
    form->EditCodigoCliente->SetText(QStringLiteral("9999"));
    // The loop streams the box's name, so a failure tells which of the four kept its text.
    for (TEdit *e : {form->EditNombreCliente, form->EditHost, form->EditUsuario, form->EditClave})
        EXPECT_EQ(e->Text(), QString()) << e->Name();
}

// A double click on the customer's code asks the registered search; the
// chosen row's code (the first of its key values) loads that mailbox.
TEST_F(BuzonFTP, TheCustomerChosenInTheSearchIsTheOneLoaded)
{
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    // The unknown code empties the boxes first, so the code and host checked below can only come
    // from the search and not from the opening.
    form->EditCodigoCliente->SetText(QStringLiteral("9999"));
    // The recorder answers the search with Clave and notes each request in Llamadas, so it must
    // exist before BuscarDatosDBEdit is called. The key holds code and name, and only its first
    // value belongs in the code box.
    BusquedaGrabada busqueda;
    busqueda.Clave = {QStringLiteral("1234"), QStringLiteral("Cliente del Buzón")};
    form->BuscarDatosDBEdit(form->EditCodigoCliente);
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("CLIENTE=")});
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->EditHost->Text(), QStringLiteral("127.0.0.1"));
    // A cancelled search leaves the code; another control searches nothing.
    busqueda.Clave.clear();
    // An empty key stands for a cancelled search. The recorder counts it as a call, while the one
    // on EditHost adds none: 1 call from before plus 1 cancelled makes the 2 expected.
    form->BuscarDatosDBEdit(form->EditCodigoCliente);
    form->BuscarDatosDBEdit(form->EditHost);
    EXPECT_EQ(busqueda.Llamadas.size(), 2);
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
}

TEST_F(BuzonFTP, TheDocumentFormsOpenItOnTheirCustomerAndPage)
{
    // A form of another class makes the cast return null, so the assertion covers both a failed
    // opening and the wrong form.
    auto *form = dynamic_cast<TfODETCFTP *>(AbrirBuzonFTPCliente(1234, QStringLiteral("PagAVIEXP")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->PageControl1->ActivePage(), form->PagAVIEXP);
    EXPECT_EQ(ClienteFTP, 0);
}

TEST_F(BuzonFTP, ConnectingDownloadsEveryPlainFileAndListsTheMessages)
{
    // Both files must wait on the server before the connection, as the listing is taken then.
    // PO1.EDI is a plain name; mal..EDI carries two dots in a row and is refused, although its
    // content is a valid order like the other's.
    EscribirArchivo(Local("raiz/IN/EDI/PO1.EDI"), Pedido("PO-1"));
    EscribirArchivo(Local("raiz/IN/EDI/mal..EDI"), Pedido("PO-9"));
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbConectarClick(nullptr);

    // A download ends with the file gone from the server: PO1.EDI is now only in the received
    // folder, and the refused name only on the server.
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList{QStringLiteral("PO1.EDI")});
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList{QStringLiteral("mal..EDI")}) << "the refused name stays";
    // The user is told of the refused file once, not once per attempt or per step.
    EXPECT_EQ(mensajes.Textos().filter(QStringLiteral("mal..EDI")).size(), 1);
    // A row reads processed, message number, customer, file. NO marks a message of the received
    // folder that is still to be imported.
    EXPECT_EQ(Filas(form), QStringList{QStringLiteral("NO|PO-1|1234|PO1.EDI")});
    EXPECT_TRUE(form->Memo1->Text().contains(QStringLiteral("PO1.EDI")));
    // One click does the whole round: it connects, downloads, lists and disconnects again.
    EXPECT_EQ(form->StatusBar1->SimpleText(), QStringLiteral("Desconectado"));
    // The password stays in its box so the user can connect again, but no message shown may
    // contain it.
    EXPECT_FALSE(form->EditClave->Text().isEmpty());
    EXPECT_FALSE(mensajes.Textos().join(u'|').contains(QStringLiteral("se;creta")));

    // The first part of the download folder is skipped, each later one entered.
    const QStringList ordenes = servidor.Ordenes(QStringLiteral("buzon"));
    // Searching from the position of CWD IN onwards checks the order too: a CWD EDI sent before it
    // would not count. The assertion on the index stops the test when CWD IN was not sent at all,
    // where indexOf gives -1.
    const qsizetype in = ordenes.indexOf(QStringLiteral("CWD IN"));
    ASSERT_GE(in, 0) << ordenes.join(u'|').toStdString();
    EXPECT_TRUE(ordenes.mid(in).contains(QStringLiteral("CWD EDI")));
}

TEST_F(BuzonFTP, AFailedDownloadStaysOnTheServerForTheNextConnection)
{
    EscribirArchivo(Local("raiz/IN/EDI/PO1.EDI"), Pedido("PO-1"));
    ServidorFTPPrueba::Opciones opciones;
    // The server fails exactly as many RETR commands as the client tries for one file. The first
    // connection uses up all the failures, and the second finds a server that delivers.
    opciones.FallosRETR = TClienteFTP::MaximoIntentos;
    Servidor(opciones);
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbConectarClick(nullptr);
    // No partial file may stay in the received folder, where it would be listed as a message.
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList());
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList{QStringLiteral("PO1.EDI")});
    // The same form and the same server are used again, so the form must recover from the failure
    // without being reopened.
    form->pbConectarClick(nullptr);
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList{QStringLiteral("PO1.EDI")});
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList());
}

TEST_F(BuzonFTP, AReceivedMessageIsImportedAndMovedAndAProcessedOneIsNotImportedAgain)
{
    // The files are put straight into the local folders, so this test needs no download; the
    // button that lists reads both folders.
    EscribirArchivo(Local("recibidos/PO1.EDI"), Pedido("PO-1"));
    EscribirArchivo(Local("procesados/PO0.EDI"), Pedido("PO-0"));
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbVisualizarClick(nullptr);
    // The folder decides the mark: recibidos gives NO and procesados gives SI, with the received
    // messages listed first.
    ASSERT_EQ(Filas(form),
              (QStringList{QStringLiteral("NO|PO-1|1234|PO1.EDI"), QStringLiteral("SI|PO-0|1234|PO0.EDI")}));

    // The import acts on the current row. The last one is PO-0, marked SI, so the click must not
    // even open the import dialog.
    form->Temporal->Last();
    form->pbImportarClick(nullptr);
    EXPECT_FALSE(FormActivado(QStringLiteral("fODETIMPE")));

    form->Temporal->First();
    form->pbImportarClick(nullptr);
    // The exact list shows that PO-1 was stored once, and that the earlier click on PO-0 stored
    // nothing.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT NumeroMensaje, CodigoCliente FROM DELINS")),
              QStringList{QStringLiteral("PO-1|1234")});
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList());
    // The file moves only together with its import, so a message left in recibidos is one still to
    // be imported.
    EXPECT_EQ(Archivos(Local("procesados")), (QStringList{QStringLiteral("PO0.EDI"), QStringLiteral("PO1.EDI")}));
    // The list is refreshed after the move: no row may still offer PO-1 as waiting.
    EXPECT_EQ(Filas(form).filter(QStringLiteral("NO|")), QStringList());
}

TEST_F(BuzonFTP, AnUploadedInvoiceIsArchivedUnderItsReferenceAndAnotherUnderItsName)
{
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    struct Caso
    {
        const char *Archivo;
        QByteArray Texto;
        const char *Archivado;
    };
    // The first text has two candidate numbers, and the UNH reference 000123 names the archive
    // copy, not the invoice number 1001 of its BGM. The second has no UNH segment, so its copy
    // keeps the file's own name.
    const Caso casos[] = {
        {"FACTURA.EDI", "UNB+UNOA:3+S+R'\r\nUNH+000123+INVOIC:D:96A:UN'\r\nBGM+380+1001'\r\n", "000123"},
        {"FACTURA.VDA", "51101234567890\r\n", "FACTURA.VDA"},
    };
    // Both uploads run on the same form, so the first must leave it ready for the second.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Archivo);
        const QString local = locales.File(QStringLiteral("invoic/") + QString::fromLatin1(caso.Archivo));
        EscribirArchivo(local, caso.Texto);
        form->EditFicheroINVOIC->SetText(local);
        form->pbSubirINVOICClick(nullptr);
        // The server receives the file under its own name in both cases; the reference matters
        // only for the copy in enviados. Comparing the bytes also shows that line ends arrive
        // unchanged.
        EXPECT_EQ(locales.Read(QStringLiteral("raiz/OUT/") + QString::fromLatin1(caso.Archivo)), caso.Texto);
        EXPECT_EQ(locales.Read(QStringLiteral("enviados/") + QString::fromLatin1(caso.Archivado)), caso.Texto);
        // The source leaves its folder once it is archived, so the same invoice is not waiting
        // there to be sent twice.
        EXPECT_FALSE(QFile::exists(local));
    }
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(BuzonFTP, ARefusedUploadLeavesTheFileWhereItWas)
{
    ServidorFTPPrueba::Opciones opciones;
    // The login still works and only the STOR command is refused, so the failure comes from the
    // transfer itself.
    opciones.NegarSTOR = true;
    Servidor(opciones);
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    const QString local = locales.File(QStringLiteral("invoic/FACTURA.EDI"));
    EscribirArchivo(local, "UNH+000123+INVOIC:D:96A:UN'");
    form->EditFicheroINVOIC->SetText(local);
    form->pbSubirINVOICClick(nullptr);
    // One message and no more: the refusal is not followed by an archive error.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ La carga del mensaje no se ha podido realizar!")});
    // The source stays so the upload can be repeated, and enviados stays empty because it holds
    // only what the server accepted.
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_EQ(Archivos(Local("enviados")), QStringList());
}

TEST_F(BuzonFTP, TheDialogOffersTheConfigurationsOfTheFilesSyntax)
{
    struct Caso
    {
        const char *Norma, *Formato, *Tipo;
        bool Admitida;
    };
    // Norma is the syntax of the file; Formato and Tipo belong to the configuration. Both must
    // fit: DELFOR fails for an EDIFACT file when its format is VDA, and ORDRSP fails although its
    // format matches, being an answer to an order. ORDERS is accepted for NexMart but not for XML.
    const Caso casos[] = {
        {"EDIFACT", "EDIFACT", "DELJIT", true}, {"EDIFACT", "EDIFACT", "ORDRSP", false},
        {"EDIFACT", "VDA", "DELFOR", false},    {"VDA", "VDA", "VDA 4905", true},
        {"XML", "XML", "ORDERS", false},        {"X12", "X12", "X12 850 PEDIDOS", true},
        {"NexMart", "NexMart", "ORDERS", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ConfiguracionPedidosAdmitida(QString::fromLatin1(c.Norma), QString::fromLatin1(c.Formato),
                                               QString::fromLatin1(c.Tipo)),
                  c.Admitida)
            << c.Norma << " " << c.Formato << " " << c.Tipo;

    // By kind, then code: the DELFOR configuration comes before ORD's ORDERS.
    Empresa("INSERT INTO CFGEDI (Codigo, TipoMensaje, FormatoMensaje) VALUES ('B', 'DELFOR', 'EDIFACT'), "
            "('A', 'ORDRSP', 'EDIFACT'), ('C', 'DELFOR', 'EDIFACT')");
    // A has the lowest code but is an ORDRSP, so it is passed over. B and C are both DELFOR, and
    // the lower code B wins.
    EXPECT_EQ(PrimeraConfiguracionPedidos(QStringLiteral("EDIFACT")), QStringLiteral("B"));
    // With no configuration of that syntax the result is an empty string, not one of another
    // syntax.
    EXPECT_EQ(PrimeraConfiguracionPedidos(QStringLiteral("X12")), QString());
}

TEST_F(BuzonFTP, TwoMessagesAreImportedAndTurnedIntoOrdersAndAnEmptyImportMakesNone)
{
    const QString archivo = Local("recibidos/DOS.EDI");
    // Two whole messages in one file, with quantities 5 (the default of Pedido) and 3, so the two
    // orders can be told apart below.
    EscribirArchivo(archivo, Pedido("PO-1") + Pedido("PO-2", "3"));
    // The file is handed over through this variable, so it must be set before the dialog is
    // opened. The dialog empties it on taking it, and a later opening does not get the same file
    // again.
    FicheroMensajeImportar = archivo;
    auto *dialogo = dynamic_cast<TfODETIMPE *>(
        AbrirProgramaAutorizado(QStringLiteral("Importación de Mensajes EDI de Pedidos de Cliente"),
                                QStringLiteral("fODETIMPE"), QStringLiteral("Create")));
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(FicheroMensajeImportar, QString());
    // The file's name and no customer name no configuration: the mailbox sets the customer's.
    EXPECT_EQ(dialogo->Configuracion(), QString());
    // The import has to follow a translation, and the translation needs a configuration; the
    // import button is enabled only when the translation succeeded.
    dialogo->SetConfiguracion(QStringLiteral("ORD"));
    dialogo->pbAplicar3_TraducirClick(nullptr);
    ASSERT_TRUE(dialogo->pbImportar->isEnabled()) << mensajes.Textos().join(u'|').toStdString();
    dialogo->pbImportarClick(nullptr);
    EXPECT_EQ(dialogo->MensajesImportados(), (QStringList{QStringLiteral("PO-1"), QStringLiteral("PO-2")}));
    // Each message carries one line, so two messages give two records.
    EXPECT_EQ(dialogo->ClientDataSet1->RecordCount(), 2);

    // The answer to the confirmation must be queued before the click that asks for it.
    mensajes.Respuestas = {QStringLiteral("SI")};
    dialogo->pbGenerar_PedidosClick(nullptr);
    // One order per message, each with its own customer reference; the binary collation makes the
    // order of the rows independent of language rules.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT SuPedido FROM PEDIDO ORDER BY SuPedido COLLATE BINARY")),
              (QStringList{QStringLiteral("PO-1"), QStringLiteral("PO-2")}))
        << mensajes.Textos().join(u'|').toStdString();
    // Adding 0 makes SQLite treat the quantity as a number and %g drops its trailing zeros, so 5.0
    // reads 5. The query gives no order, hence the sort before comparing.
    QStringList cantidades = Sqlite3(QStringLiteral("SELECT printf('%g', Cantidad + 0) FROM LPEDIDO"));
    cantidades.sort();
    EXPECT_EQ(cantidades, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    // Both lines now carry their order line, which the grid draws in red.
    TClientDataSet *lineas = dialogo->ClientDataSet1;
    for (lineas->First(); !lineas->Eof(); lineas->Next())
        EXPECT_NE(lineas->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(), 0);
    // The button goes off after the orders are made, so a second click cannot make them again.
    EXPECT_FALSE(dialogo->pbGenerar_Pedidos->isEnabled());

    // A message without lines stores nothing: no order either.
    const QString vacio = Local("recibidos/VACIO.EDI");
    // The replacement must match the line segments written by Pedido to the letter. With any
    // difference nothing would be removed, and the message would still have its line.
    EscribirArchivo(vacio, QByteArray(Pedido("PO-3")).replace("LIN+++C-A:IN'\r\nQTY+21:5'\r\nPRI+AAA:10'\r\n", ""));
    FicheroMensajeImportar = vacio;
    auto *otro = dynamic_cast<TfODETIMPE *>(
        AbrirProgramaAutorizado(QStringLiteral("Importación de Mensajes EDI de Pedidos de Cliente"),
                                QStringLiteral("fODETIMPE"), QStringLiteral("Create")));
    ASSERT_TRUE(otro);
    otro->SetConfiguracion(QStringLiteral("ORD"));
    otro->pbAplicar3_TraducirClick(nullptr);
    otro->pbImportarClick(nullptr);
    EXPECT_EQ(otro->MensajesImportados(), QStringList());
    // The button is enabled even with nothing imported, so it is the generation itself that has to
    // cope with an empty import.
    ASSERT_TRUE(otro->pbGenerar_Pedidos->isEnabled());
    mensajes.Respuestas = {QStringLiteral("SI")};
    otro->pbGenerar_PedidosClick(nullptr);
    // The two lines are those of PO-1 and PO-2 from the first dialog; PO-3 added none.
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO")), QStringList{QStringLiteral("2")});
}

} // namespace
