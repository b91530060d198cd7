// The EDI service mailboxes: the documents waiting at EDIVERSA (read from
// its MLSD listing, acknowledgements left out, the customer found by the
// mailbox in the name) and NexMart; the acknowledgement of an EDIVERSA
// upload logged before it leaves the server; EDICOM through a fake of the
// suite's class.
#include "EDIFixture.h"

#include <support/ServidorFTPPrueba.h>
#include <support/TempFolder.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/EDICOM.h>

#include <QDir>

#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class FalsoEDICOM : public TbcEDICOM
{
public:
    QString EnviarDocumento(const TCuentaEDICOM &Cuenta, const QString &, const QString &Destino, const QString &,
                            const QString &NombreFichero) override
    {
        // A call is recorded as user|key|recipient|file name; the other arguments are not kept.
        Llamadas << Cuenta.Usuario + u'|' + Cuenta.ClaveAcceso + u'|' + Destino + u'|' + NombreFichero;
        return Respuesta;
    }
    QList<TDocumentoEDICOM> ObtenerListaDocumentos(const TCuentaEDICOM &, QString &) override
    {
        TDocumentoEDICOM d;
        d.Id = QStringLiteral("E1");
        // The part before the @ is the mailbox: 123 leads to the customer whose settings hold
        // NumeroBuzonPVA=123.
        d.Remitente = QStringLiteral("123@edicom.es");
        d.Referencia = QStringLiteral("REF-1");
        d.Fecha = QDate(2025, 3, 15);
        // 30 December 1899 is day zero of Delphi-style dates, so this value carries a time of day
        // and no date.
        d.Hora = QDateTime(QDate(1899, 12, 30), QTime(10, 30));
        return {d};
    }
    static inline QStringList Llamadas;
    static inline QString Respuesta;
};

class BuzonesEDI : public EDIFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside the base SetUp only leaves that function; the wrapper makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(EDIFixture::SetUp());
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("LOGEDI")}));
        // The folders must exist before a server is started on them: EDIVERSA uploads go to
        // UPLOAD, and NexMart documents are read from SALIDA.
        for (const char *c : {"ediversa/UPLOAD", "nexmart/SALIDA"})
            ASSERT_TRUE(QDir().mkpath(raiz.File(QString::fromLatin1(c))));
        FalsoEDICOM::Llamadas.clear();
        TbcEDICOM::Fabrica = [] { return std::make_unique<FalsoEDICOM>(); };
    }
    void TearDown() override
    {
        // The factory is shared by the whole program, so it is put back before the base cleans up;
        // otherwise later tests would get the fake.
        TbcEDICOM::Fabrica = nullptr;
        EDIFixture::TearDown();
    }
    // The server of both FTP services, and the company's sections for it.
    void Servicios(const QString &Acuse = {})
    {
        ServidorFTPPrueba::Opciones opciones;
        // One server plays both services: each user has its own root folder, so neither sees the
        // other's files.
        opciones.Usuarios = {{QStringLiteral("ediversa"), QStringLiteral("e1"), raiz.File(QStringLiteral("ediversa"))},
                             {QStringLiteral("nexmart"), QStringLiteral("n1"), raiz.File(QStringLiteral("nexmart"))}};
        // Tells the server how to acknowledge an upload; an empty text leaves the upload without
        // acknowledgement.
        opciones.Acuse = Acuse;
        // A second call in the same test replaces the former server. The files in raiz survive it,
        // but the port may change, which is why the settings are written again below.
        servidor = std::make_unique<ServidorFTPPrueba>();
        ASSERT_TRUE(servidor->Iniciar(opciones, raiz.File(QStringLiteral("registro.txt"))));
        const QString puerto = QString::number(servidor->Puerto());
        // The old row goes first, so just one row of settings remains, with the port of the server
        // now running.
        Empresa("DELETE FROM PARAODET");
        Empresa(
            "INSERT INTO PARAODET (CfgEDI) VALUES (?)",
            {QStringLiteral("[EDICOM]\r\nUrl=https://edicom.invalid/\r\nUsuario=emp\r\nClaveAcceso=k\r\n"
                            "Dominio=dominio.es\r\nEsquema=E\r\n[EDIVERSA]\r\nServidor=127.0.0.1\r\nPuerto=") +
             puerto +
             QStringLiteral("\r\nUsuario=ediversa\r\nClaveAcceso=e1\r\n[NEXMART]\r\nServidor=127.0.0.1\r\nPuerto=") +
             puerto + QStringLiteral("\r\nUsuario=nexmart\r\nClaveAcceso=n1\r\nCarpetaBajada=SALIDA\r\n")});
    }
    QString Remoto(const char *Nombre) const { return raiz.File(QStringLiteral("ediversa/") + QLatin1String(Nombre)); }

    // Declared before the server, so it is destroyed after it: the folder still exists while the
    // server shuts down.
    TempFolder raiz;
    std::unique_ptr<ServidorFTPPrueba> servidor;
};

TEST_F(BuzonesEDI, TheWaitingDocumentsOfEachServiceAreListed)
{
    // Two ways to find a customer by mailbox: customer 3 by the connection settings, customer 2 by
    // the operational point of a delivery address. The point 1_2 contains the very character that
    // separates the parts of a file name.
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CadenaConexionEDI) VALUES (3, 'Cliente Tres', "
            "'NumeroBuzonPVA=123')");
    Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, PuntoOperacional) VALUES (2, 'Envio', 'X', "
            "'1_2')");
    // Four files but three documents: the .DSN is an acknowledgement. ORDERS.EDI has no mailbox in
    // its name and must still be listed.
    for (const char *nombre : {"A_123_X_456.EDI", "A_123_X_456.DSN", "B_1_2_3_4_5.EDI", "ORDERS.EDI"})
        EscribirArchivo(Remoto(nombre), "UNB+");
    EscribirArchivo(raiz.File(QStringLiteral("nexmart/SALIDA/pedido.xml")), "<a/>");
    Servicios();

    TQVNTable temporal;
    temporal.SetDatabaseName(QStringLiteral("QVNPDX"));
    temporal.SetTableName(QStringLiteral("TMPDOC"));
    // The listing writes into a table supplied by the caller. Its key is an autoincrement number,
    // so the rows are read back in the order they were added.
    ASSERT_TRUE(CreacionTablaOK(
        temporal,
        QStringLiteral("Tabla Temporal\r\n/C/1/Id/ftAutoInc/0/*/\r\n/C/2/IdDocumento/ftString/200/\r\n"
                       "/C/3/Fecha/ftDateTime/0/\r\n/C/4/Hora/ftDateTime/0/\r\n/C/5/CodigoCliente/ftInteger/0/\r\n"
                       "/C/6/NombreCliente/ftString/40/\r\n/C/7/Origen/ftString/10/\r\n/C/8/Tamanio/ftInteger/0/\r\n"
                       "/C/9/Referencia/ftString/100/\r\n/C/10/RutaArchivo/ftString/200/\r\n"
                       "/C/11/Estado/ftString/20/\r\n/I/1/<Primary>/Id"),
        QStringLiteral("ADMIN")));
    temporal.Open();
    odette->GetListaDocumentosEDI(temporal);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    QStringList filas;
    for (temporal.First(); !temporal.Eof(); temporal.Next()) {
        QStringList columnas;
        for (const char *c : {"Origen", "IdDocumento", "CodigoCliente", "NombreCliente", "Referencia", "Estado"})
            columnas << temporal.FieldByName(QLatin1String(c))->AsString();
        filas << columnas.join(u'|');
    }
    // One document from EDICOM, three from EDIVERSA and one from NexMart.
    ASSERT_EQ(filas.size(), 5) << filas.join(u'\n').toStdString();
    // The mailbox counts as one part of the name and the fourth part is the identifier: A, 123, X,
    // 456.EDI gives 456.EDI, and B, 1_2, 3, 4, 5.EDI gives 4. A name without parts gives ORDERS,
    // with customer 0 and no customer name.
    EXPECT_EQ(filas.mid(0, 4),
              (QStringList{"EDICOM|E1|3|Cliente Tres|REF-1|", "EDIVERSA|456.EDI|3|Cliente Tres|A_123_X_456.EDI|",
                           "EDIVERSA|4|2|Cliente Dos|B_1_2_3_4_5.EDI|", "EDIVERSA|ORDERS|0||ORDERS.EDI|"}));
    EXPECT_TRUE(filas[4].startsWith(QStringLiteral("NEXMART|"))) << filas[4].toStdString();
    EXPECT_TRUE(filas[4].contains(QStringLiteral("pedido.xml")));
    // The end of the row reads customer 0, no name, no reference and state Pendiente; the rows of
    // the other two services leave the state empty.
    EXPECT_TRUE(filas[4].endsWith(QStringLiteral("|0|||Pendiente")));
    // The second row is the first EDIVERSA file, written by this test, so the date in the server's
    // listing is today's.
    temporal.First();
    temporal.Next();
    EXPECT_EQ(temporal.FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), QDate::currentDate());
}

TEST_F(BuzonesEDI, AnAcknowledgementIsLoggedBeforeItLeavesTheServer)
{
    struct Caso
    {
        const char *Acuse;
        bool Confirmado;
        const char *Error, *Log;
    };
    // Four outcomes: a good DSN and an MDN both confirm and log Enviado; a DSN with an error text
    // confirms nothing, returns that text and logs nothing; no acknowledgement at all is no error,
    // but the invoice is logged as Retenido.
    const Caso casos[] = {
        {"dsn:DSN OK", true, "", "Factura|F1|Enviado"},
        {"dsn:ERROR X", false, "Error: ERROR X\r\n", ""},
        {"mdn", true, "", "Factura|F1|Enviado"},
        {"", false, "", "Factura|F1|Retenido"},
    };
    const QString archivo = raiz.Write(QStringLiteral("X.EDI"), "UNH+1+INVOIC'");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Acuse);
        // Each case starts without log rows and remote files; an X.DSN left by the case before
        // would answer for this one.
        Empresa("DELETE FROM LOGEDI");
        for (const char *acuse : {"X.DSN", "X.MDN", "UPLOAD/X.EDI"})
            QFile::remove(Remoto(acuse));
        Servicios(QString::fromLatin1(c.Acuse));
        QString error;
        // The upload makes the server write the acknowledgement, so it must come before the check.
        // The check finds it by the file's base name: X.EDI is answered by X.DSN or X.MDN.
        ASSERT_TRUE(odette->EnviarDocumentoEDI(QStringLiteral("EDIVERSA"), archivo, {}, {}, {}, {}, error, {}));
        EXPECT_TRUE(QFile::exists(Remoto("UPLOAD/X.EDI")));
        EXPECT_EQ(odette->ComprobarDocumentoEDIVERSA(archivo, QStringLiteral("F1"), QStringLiteral("Factura"), error),
                  c.Confirmado);
        EXPECT_EQ(error, QString::fromLatin1(c.Error));
        EXPECT_EQ(Filas(QStringLiteral("SELECT TipoDocumento, NumeroDocumento, Situacion FROM LOGEDI")).join(u'/'),
                  QString::fromLatin1(c.Log));
        // An acknowledgement that was read is removed, the one reporting an error included; in the
        // last case there was none.
        EXPECT_FALSE(QFile::exists(Remoto("X.DSN")));
        EXPECT_FALSE(QFile::exists(Remoto("X.MDN")));
    }

    // A log that cannot be written leaves the acknowledgement on the server.
    sqlite3 *base = nullptr;
    // A second connection straight to the company's database file adds a trigger that aborts every
    // insert into LOGEDI. The log then fails while the upload and the reading of the
    // acknowledgement still work.
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &base),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(base, "CREATE TRIGGER falla BEFORE INSERT ON LOGEDI BEGIN SELECT RAISE(ABORT, 'no'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(base);
    QFile::remove(Remoto("X.DSN"));
    Servicios(QStringLiteral("dsn:DSN OK"));
    QString error;
    ASSERT_TRUE(odette->EnviarDocumentoEDI(QStringLiteral("EDIVERSA"), archivo, {}, {}, {}, {}, error, {}));
    // The document counts as confirmed, since the service did accept it, and the failed log is
    // reported through the error text. Were the X.DSN deleted before logging, the answer would be
    // lost; left there, a later check can read it again.
    EXPECT_TRUE(odette->ComprobarDocumentoEDIVERSA(archivo, QStringLiteral("F1"), QStringLiteral("Factura"), error));
    EXPECT_EQ(error, QStringLiteral("Error: Se ha producido un error al insertar el log del documento : F1\r\n"));
    EXPECT_TRUE(QFile::exists(Remoto("X.DSN")));
}

TEST_F(BuzonesEDI, EDICOMGetsTheRecipientWithTheDomainAndTheFileNameOfTheOptions)
{
    Servicios();
    const QString archivo = raiz.Write(QStringLiteral("F.EDI"), "UNH+1+INVOIC'");
    // A known text beforehand shows whether a call touches the error at all.
    QString error = QStringLiteral("antes");
    // The service name is compared with its case: edicom is no service, so the call returns false,
    // sends nothing and leaves the error as it was.
    EXPECT_FALSE(
        odette->EnviarDocumentoEDI(QStringLiteral("edicom"), archivo, QStringLiteral("ACME"), {}, {}, {}, error, {}));
    EXPECT_EQ(FalsoEDICOM::Llamadas, QStringList());
    EXPECT_EQ(error, QStringLiteral("antes"));

    FalsoEDICOM::Respuesta = QStringLiteral("ID-77");
    // The options are separated by semicolons, and NombreFichero sets the name under which the
    // document is sent.
    EXPECT_TRUE(odette->EnviarDocumentoEDI(QStringLiteral("EDICOM"), archivo, QStringLiteral("ACME"),
                                           QStringLiteral("R1"), QStringLiteral("Factura"), QStringLiteral("1001"),
                                           error, QStringLiteral("SinDialogo;NombreFichero=envio.edi")));
    EXPECT_TRUE(odette->EnviarDocumentoEDI(QStringLiteral("EDICOM"), archivo, QStringLiteral("otro@x.es"), {}, {}, {},
                                           error, {}));
    EXPECT_EQ(FalsoEDICOM::Llamadas, (QStringList{"emp|k|ACME@dominio.es|envio.edi", "emp|k|otro@x.es|"}));
    // The identifier returned by the service is stored with the log row. Reading it with value(0)
    // gives an empty string when there is no row, so the test fails instead of crashing.
    EXPECT_EQ(Filas(QStringLiteral("SELECT TipoDocumento, NumeroDocumento, Situacion, IdDocumentoEDI FROM LOGEDI "
                                   "WHERE IdDocumentoEDI = 'ID-77'"))
                  .value(0),
              QStringLiteral("Factura|1001|Enviado|ID-77"));

    // The service reports a failure in the same string that otherwise holds the identifier, so
    // this text must be taken as an error and not stored as one.
    FalsoEDICOM::Respuesta = QStringLiteral("Error: buzón lleno");
    EXPECT_FALSE(odette->EnviarDocumentoEDI(QStringLiteral("EDICOM"), archivo, QStringLiteral("ACME"), {}, {}, {},
                                            error, QStringLiteral("SinDialogo")));
    EXPECT_EQ(error, QStringLiteral("Error: buzón lleno"));
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

} // namespace
