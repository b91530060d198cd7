// The FTP mailbox form against the loopback server: a customer's mailbox
// loaded (and cleared for an unknown code), every waiting file downloaded
// into the received folder and listed, a failed one left for the next
// connection, names that are no plain file name left on the server, the
// import of a received message through the import dialog, and the uploads
// with their archive copies; then the import dialog's configurations and its
// import and orders of a file of two messages; then the message master: a
// new message, the line's article checks, a message deleted whole or not at
// all, and its orders.
#include <support/ImprimirQString.h>
#include <support/ServidorFTPPrueba.h>
#include <support/TempFolder.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <edi/ImportacionPedidosEDI.h>
#include <edi/MDOdette.h>
#include <edi/Odetcftp.h>
#include <edi/Odetdeli.h>
#include <edi/Odetimpe.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// An ORDERS of customer 1234 (supplier code PROV1) for 5 x C-A at 10.00.
QByteArray Pedido(const char *Numero, const char *Cantidad = "5")
{
    return QByteArray("UNB+UNOA:3+8400001:14+8499999:14+250305:1200+R1'\r\nUNH+1+ORDERS:D:96A:UN'\r\nBGM+220+") +
           Numero + "+9'\r\nDTM+137:20250305:102'\r\nDTM+2:20250312:102'\r\nRFF+ON:" + Numero +
           "'\r\nNAD+SU+PROV1::92'\r\nLIN+++C-A:IN'\r\nQTY+21:" + Cantidad + "'\r\nPRI+AAA:10'\r\nUNT+10+1'\r\n";
}

const char *const MapeoPedidos = "[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\nFechaMensaje=DTM+137.2.2\r\n"
                                 "FormatoMensaje=UNH.3.1\r\nSuProveedor=NAD+SU.3.1\r\nFinLineaArticulo=PRI.2.2\r\n"
                                 "FechaEntrega=DTM+2.2.2\r\n[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\n"
                                 "SuPedido=RFF+ON.2.2\r\n[LINEAS_LINEAS]\r\nCantidad=QTY+21.2.2\r\n"
                                 "PrecioNeto=PRI.2.2\r\n";

class BuzonFTP : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarModulosEDI();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({"PARAODET", "CFGEDI",   "DELINS",   "LDELINS",  "CLIENTE",  "DIRCCION",
                                        "ARTICULO", "CLIEARTI", "PARAGENE", "PARAFACT", "MONEDA",   "SERIE",
                                        "PEDIDO",   "LPEDIDO",  "PARAPEDI", "ALBARAN",  "LALBARAN", "PARAALMA",
                                        "TARIFA",   "CLIEARTR", "GACLIART", "GRANTAB",  "GRANALIS"}));
        for (const char *c : {"recibidos", "procesados", "invoic", "enviados", "raiz/IN/EDI", "raiz/OUT"})
            ASSERT_TRUE(QDir().mkpath(locales.File(QString::fromLatin1(c))));
        Empresa("DELETE FROM PARAODET");
        Empresa("INSERT INTO PARAODET (UbicacionDELINS, UbicacionDELINSProcesado, UbicacionINVOIC, "
                "UbicacionINVOICEnviados) VALUES (?, ?, ?, ?)",
                {Local("recibidos"), Local("procesados"), Local("invoic"), Local("enviados") + QStringLiteral("/x")});
        Empresa("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) VALUES "
                "('ORD', 'Pedidos', 'ORDERS', 'EDIFACT', ?)",
                {QString::fromLatin1(MapeoPedidos)});
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor, CadenaConexionEDI) VALUES "
                "(1234, 'Cliente del Buzón', 'PROV1', ?)",
                {QStringLiteral("DireccionFTP=127.0.0.1\r\nCodigoUsuarioFTP=buzon\r\nClaveAccesoFTP=se;creta\r\n"
                                "CarpetaBajadaFTP=/IN/EDI\r\nCarpetaSubidaFTPFacturas=/OUT\r\n"
                                "CodigoConfigEDIPedidosCerrados=ORD")});
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Articulo A')");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1234, 'A', 'C-A')");
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        ClienteFTP = 0;
        NegocioFixture::TearDown();
    }

    QString Local(const char *Nombre) const { return locales.File(QString::fromLatin1(Nombre)); }
    void Servidor(ServidorFTPPrueba::Opciones Opciones = {})
    {
        Opciones.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("se;creta"), Local("raiz")}};
        ASSERT_TRUE(servidor.Iniciar(Opciones, Local("registro.txt")));
    }
    TfODETCFTP *Abrir(int Cliente = 1234)
    {
        ClienteFTP = Cliente;
        auto *form = dynamic_cast<TfODETCFTP *>(
            AbrirProgramaAutorizado(QStringLiteral("Consulta del Buzón FTP"), QStringLiteral("fODETCFTP")));
        EXPECT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
        if (form)
            form->EditPuerto->SetText(QString::number(servidor.Puerto()));
        return form;
    }
    // The list's rows: Procesado|NumerosMensaje|CodigoCliente|file name.
    static QStringList Filas(TfODETCFTP *Form)
    {
        QStringList filas;
        TQVNTable *t = Form->Temporal;
        for (t->First(); !t->Eof(); t->Next())
            filas << t->FieldByName(QStringLiteral("Procesado"))->AsString() + u'|' +
                         t->FieldByName(QStringLiteral("NumerosMensaje"))->AsString() + u'|' +
                         t->FieldByName(QStringLiteral("CodigoCliente"))->AsString() + u'|' +
                         QFileInfo(t->FieldByName(QStringLiteral("NombreArchivo"))->AsString()).fileName();
        return filas;
    }
    // The rows of a table of the company (that meet a condition), read by the program.
    static int Cuenta(const char *Tabla, const char *Condicion = "1 = 1")
    {
        return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                             .arg(QString::fromLatin1(Tabla), QString::fromLatin1(Condicion)))
            .toInt();
    }
    static QStringList Archivos(const QString &Carpeta) { return QDir(Carpeta).entryList(QDir::Files, QDir::Name); }

    TempFolder locales;
    ServidorFTPPrueba servidor;
};

TEST_F(BuzonFTP, TheCustomersMailboxIsLoadedAndAnUnknownCodeClearsIt)
{
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_EQ(ClienteFTP, 0);
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->EditNombreCliente->Text(), QStringLiteral("Cliente del Buzón"));
    EXPECT_EQ(form->EditHost->Text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form->EditUsuario->Text(), QStringLiteral("buzon"));
    EXPECT_EQ(form->EditClave->PasswordChar(), u'*');
    EXPECT_EQ(form->PageControl1->ActivePage(), form->PagORDRSP);

    // Another customer's mailbox is never reached by a code that names none.
    form->EditCodigoCliente->SetText(QStringLiteral("9999"));
    for (TEdit *e : {form->EditNombreCliente, form->EditHost, form->EditUsuario, form->EditClave})
        EXPECT_EQ(e->Text(), QString()) << e->Name();
}

TEST_F(BuzonFTP, TheDocumentFormsOpenItOnTheirCustomerAndPage)
{
    auto *form = dynamic_cast<TfODETCFTP *>(AbrirBuzonFTPCliente(1234, QStringLiteral("PagAVIEXP")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->EditCodigoCliente->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->PageControl1->ActivePage(), form->PagAVIEXP);
    EXPECT_EQ(ClienteFTP, 0);
}

TEST_F(BuzonFTP, ConnectingDownloadsEveryPlainFileAndListsTheMessages)
{
    EscribirArchivo(Local("raiz/IN/EDI/PO1.EDI"), Pedido("PO-1"));
    EscribirArchivo(Local("raiz/IN/EDI/mal..EDI"), Pedido("PO-9"));
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbConectarClick(nullptr);

    EXPECT_EQ(Archivos(Local("recibidos")), QStringList{QStringLiteral("PO1.EDI")});
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList{QStringLiteral("mal..EDI")}) << "the refused name stays";
    EXPECT_EQ(mensajes.Textos().filter(QStringLiteral("mal..EDI")).size(), 1);
    EXPECT_EQ(Filas(form), QStringList{QStringLiteral("NO|PO-1|1234|PO1.EDI")});
    EXPECT_TRUE(form->Memo1->Text().contains(QStringLiteral("PO1.EDI")));
    EXPECT_EQ(form->StatusBar1->SimpleText(), QStringLiteral("Desconectado"));
    EXPECT_FALSE(form->EditClave->Text().isEmpty());
    EXPECT_FALSE(mensajes.Textos().join(u'|').contains(QStringLiteral("se;creta")));

    // The first part of the download folder is skipped, each later one entered.
    const QStringList ordenes = servidor.Ordenes(QStringLiteral("buzon"));
    const qsizetype in = ordenes.indexOf(QStringLiteral("CWD IN"));
    ASSERT_GE(in, 0) << ordenes.join(u'|').toStdString();
    EXPECT_TRUE(ordenes.mid(in).contains(QStringLiteral("CWD EDI")));
}

TEST_F(BuzonFTP, AFailedDownloadStaysOnTheServerForTheNextConnection)
{
    EscribirArchivo(Local("raiz/IN/EDI/PO1.EDI"), Pedido("PO-1"));
    ServidorFTPPrueba::Opciones opciones;
    opciones.FallosRETR = TClienteFTP::MaximoIntentos;
    Servidor(opciones);
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbConectarClick(nullptr);
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList());
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList{QStringLiteral("PO1.EDI")});
    form->pbConectarClick(nullptr);
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList{QStringLiteral("PO1.EDI")});
    EXPECT_EQ(Archivos(Local("raiz/IN/EDI")), QStringList());
}

TEST_F(BuzonFTP, AReceivedMessageIsImportedAndMovedAndAProcessedOneIsNotImportedAgain)
{
    EscribirArchivo(Local("recibidos/PO1.EDI"), Pedido("PO-1"));
    EscribirArchivo(Local("procesados/PO0.EDI"), Pedido("PO-0"));
    Servidor();
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    form->pbVisualizarClick(nullptr);
    ASSERT_EQ(Filas(form),
              (QStringList{QStringLiteral("NO|PO-1|1234|PO1.EDI"), QStringLiteral("SI|PO-0|1234|PO0.EDI")}));

    form->Temporal->Last();
    form->pbImportarClick(nullptr);
    EXPECT_FALSE(FormActivado(QStringLiteral("fODETIMPE")));

    form->Temporal->First();
    form->pbImportarClick(nullptr);
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT NumeroMensaje, CodigoCliente FROM DELINS")),
              QStringList{QStringLiteral("PO-1|1234")});
    EXPECT_EQ(Archivos(Local("recibidos")), QStringList());
    EXPECT_EQ(Archivos(Local("procesados")), (QStringList{QStringLiteral("PO0.EDI"), QStringLiteral("PO1.EDI")}));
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
    const Caso casos[] = {
        {"FACTURA.EDI", "UNB+UNOA:3+S+R'\r\nUNH+000123+INVOIC:D:96A:UN'\r\nBGM+380+1001'\r\n", "000123"},
        {"FACTURA.VDA", "51101234567890\r\n", "FACTURA.VDA"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Archivo);
        const QString local = locales.File(QStringLiteral("invoic/") + QString::fromLatin1(caso.Archivo));
        EscribirArchivo(local, caso.Texto);
        form->EditFicheroINVOIC->SetText(local);
        form->pbSubirINVOICClick(nullptr);
        EXPECT_EQ(locales.Read(QStringLiteral("raiz/OUT/") + QString::fromLatin1(caso.Archivo)), caso.Texto);
        EXPECT_EQ(locales.Read(QStringLiteral("enviados/") + QString::fromLatin1(caso.Archivado)), caso.Texto);
        EXPECT_FALSE(QFile::exists(local));
    }
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(BuzonFTP, ARefusedUploadLeavesTheFileWhereItWas)
{
    ServidorFTPPrueba::Opciones opciones;
    opciones.NegarSTOR = true;
    Servidor(opciones);
    TfODETCFTP *form = Abrir();
    ASSERT_TRUE(form);
    const QString local = locales.File(QStringLiteral("invoic/FACTURA.EDI"));
    EscribirArchivo(local, "UNH+000123+INVOIC:D:96A:UN'");
    form->EditFicheroINVOIC->SetText(local);
    form->pbSubirINVOICClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ La carga del mensaje no se ha podido realizar!")});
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
    EXPECT_EQ(PrimeraConfiguracionPedidos(QStringLiteral("EDIFACT")), QStringLiteral("B"));
    EXPECT_EQ(PrimeraConfiguracionPedidos(QStringLiteral("X12")), QString());
}

TEST_F(BuzonFTP, TwoMessagesAreImportedAndTurnedIntoOrdersAndAnEmptyImportMakesNone)
{
    const QString archivo = Local("recibidos/DOS.EDI");
    EscribirArchivo(archivo, Pedido("PO-1") + Pedido("PO-2", "3"));
    FicheroMensajeImportar = archivo;
    auto *dialogo = dynamic_cast<TfODETIMPE *>(
        AbrirProgramaAutorizado(QStringLiteral("Importación de Mensajes EDI de Pedidos de Cliente"),
                                QStringLiteral("fODETIMPE"), QStringLiteral("Create")));
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(FicheroMensajeImportar, QString());
    // The file's name and no customer name no configuration: the mailbox sets the customer's.
    EXPECT_EQ(dialogo->Configuracion(), QString());
    dialogo->SetConfiguracion(QStringLiteral("ORD"));
    dialogo->pbAplicar3_TraducirClick(nullptr);
    ASSERT_TRUE(dialogo->pbImportar->isEnabled()) << mensajes.Textos().join(u'|').toStdString();
    dialogo->pbImportarClick(nullptr);
    EXPECT_EQ(dialogo->MensajesImportados(), (QStringList{QStringLiteral("PO-1"), QStringLiteral("PO-2")}));
    EXPECT_EQ(dialogo->ClientDataSet1->RecordCount(), 2);

    mensajes.Respuestas = {QStringLiteral("SI")};
    dialogo->pbGenerar_PedidosClick(nullptr);
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT SuPedido FROM PEDIDO ORDER BY SuPedido COLLATE BINARY")),
              (QStringList{QStringLiteral("PO-1"), QStringLiteral("PO-2")}))
        << mensajes.Textos().join(u'|').toStdString();
    QStringList cantidades = Sqlite3(QStringLiteral("SELECT printf('%g', Cantidad + 0) FROM LPEDIDO"));
    cantidades.sort();
    EXPECT_EQ(cantidades, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    // Both lines now carry their order line, which the grid draws in red.
    TClientDataSet *lineas = dialogo->ClientDataSet1;
    for (lineas->First(); !lineas->Eof(); lineas->Next())
        EXPECT_NE(lineas->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(), 0);
    EXPECT_FALSE(dialogo->pbGenerar_Pedidos->isEnabled());

    // A message without lines stores nothing: no order either.
    const QString vacio = Local("recibidos/VACIO.EDI");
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
    ASSERT_TRUE(otro->pbGenerar_Pedidos->isEnabled());
    mensajes.Respuestas = {QStringLiteral("SI")};
    otro->pbGenerar_PedidosClick(nullptr);
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO")), QStringList{QStringLiteral("2")});
}

TEST_F(BuzonFTP, AProcessedMessageOpensInTheMasterWhereANewOneIsTodaysSchedule)
{
    EscribirArchivo(Local("procesados/PO0.EDI"), Pedido("PO-0"));
    ASSERT_EQ(MDOdette->ImportarMensaje(QStringLiteral("ORD"), Local("procesados/PO0.EDI"), QStringLiteral("1234")),
              QStringLiteral("PO-0"));
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo) VALUES ('PO-Z', 1234, 'Pedido Abierto')");
    Servidor();
    TfODETCFTP *buzon = Abrir();
    ASSERT_TRUE(buzon);
    buzon->pbVisualizarClick(nullptr);
    buzon->pbAccederClick(nullptr);
    TfODETDELI *maestro = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *m = dynamic_cast<TfODETDELI *>(w))
            maestro = m;
    ASSERT_TRUE(maestro) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(maestro->Caption(), QStringLiteral("Maestro de Mensajes EDI de Pedidos de Cliente"));
    EXPECT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("PO-0"));
    EXPECT_EQ(maestro->Table2->RecordCount(), 1);

    maestro->AgregarClick(nullptr);
    ASSERT_EQ(maestro->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("FechaMensaje"))->AsDateTime().date(), Clock::Today());
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("Tipo"))->AsString(), QStringLiteral("Pedido Abierto"));
    maestro->Table1->Cancel();
}

TEST_F(BuzonFTP, ALinesArticleIsTheOwnCodeOfTheCustomersOrOfAnyCodeTyped)
{
    struct Caso
    {
        int Cliente;
        const char *Alternativo, *Articulo;
        bool Bien;
        const char *Queda;
    };
    const Caso casos[] = {
        {1234, "C-A", "", true, "A"}, {1234, "C-X", "", true, ""},       {0, "C-A", "", true, ""},
        {1234, "", "a", true, "A"},   {1234, "", "NOPE", false, "NOPE"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.Alternativo) + "/" + c.Articulo);
        mensajes.Mostrados.clear();
        QString articulo = QString::fromLatin1(c.Articulo);
        EXPECT_EQ(ArticuloLineaMensajeEDI(c.Cliente, QString::fromLatin1(c.Alternativo), articulo, true), c.Bien);
        EXPECT_EQ(articulo, QString::fromLatin1(c.Queda));
        EXPECT_EQ(mensajes.Textos(), c.Bien ? QStringList() : QStringList{QStringLiteral("¡No existe el Artículo!")});
    }
}

TEST_F(BuzonFTP, AMessageIsDeletedWithAllItsLinesOrNotAtAll)
{
    const auto mensaje = [this] {
        Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo) VALUES ('M1', 1234, 'Pedido Abierto')");
        for (int linea = 1; linea <= 4; ++linea)
            Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoArticulo) VALUES ('M1', ?, 'A')", {linea});
    };
    mensaje();
    auto *maestro = dynamic_cast<TfODETDELI *>(
        AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI")));
    ASSERT_TRUE(maestro);
    // A failure at the third line's deletion, then at the header's once the lines are gone.
    for (const char *disparador :
         {"CREATE TRIGGER falla BEFORE DELETE ON LDELINS WHEN OLD.Linea = 3 BEGIN SELECT RAISE(ABORT, 'no'); END",
          "CREATE TRIGGER falla BEFORE DELETE ON DELINS BEGIN SELECT RAISE(ABORT, 'no'); END"}) {
        SCOPED_TRACE(disparador);
        Sqlite3(QString::fromLatin1(disparador));
        maestro->pbRefrescarClick(nullptr);
        ASSERT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("M1"));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        maestro->EliminarMensajeClick(nullptr);
        EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("¡ Se ha producido un error eliminando el registro !"));
        EXPECT_EQ(Cuenta("LDELINS"), 4);
        EXPECT_EQ(Cuenta("DELINS"), 1);
        Sqlite3(QStringLiteral("DROP TRIGGER falla"));
    }
    maestro->pbRefrescarClick(nullptr);
    mensajes.Respuestas = {QStringLiteral("SI")};
    maestro->EliminarMensajeClick(nullptr);
    EXPECT_EQ(Cuenta("DELINS"), 0);
    EXPECT_EQ(Cuenta("LDELINS"), 0);
}

TEST_F(BuzonFTP, TheMastersOrdersShowOnEachLine)
{
    EscribirArchivo(Local("recibidos/PO1.EDI"), Pedido("PO-1") + Pedido("PO-2", "3"));
    ASSERT_EQ(MDOdette->ImportarMensaje(QStringLiteral("ORD"), Local("recibidos/PO1.EDI"), QStringLiteral("1234")),
              QStringLiteral("PO-1\r\nPO-2"));
    auto *maestro = dynamic_cast<TfODETDELI *>(
        AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI")));
    ASSERT_TRUE(maestro);
    ASSERT_TRUE(maestro->Table1->FindKey({QStringLiteral("PO-1")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    maestro->pbGenerar_PedidosClick(nullptr);
    ASSERT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("PO-1"));
    ASSERT_EQ(maestro->Table2->RecordCount(), 1);
    EXPECT_NE(maestro->Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(), 0);
    EXPECT_EQ(maestro->Table2->FieldByName(QStringLiteral("LineaRegistro"))->AsInteger(), 1);
    EXPECT_EQ(Cuenta("LDELINS", "NumeroRegistro <> 0"), 1) << "only the current message";
}

} // namespace
