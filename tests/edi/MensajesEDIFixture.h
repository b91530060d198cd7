// The mailbox and message forms' company: customer 1234 (supplier code
// PROV1) buys article A under its code C-A, its EDI settings name a mailbox
// on the loopback FTP server (folder /IN/EDI, invoices to /OUT) and the
// firm-order configuration ORD; the EDI parameters point at folders of the
// test. The program runs as ADMIN on company 1 with the commercial and EDI
// modules.
#pragma once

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
#include <genew/core/AperturaTablas.h>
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

namespace qvn::test {

// An ORDERS of customer 1234 (supplier code PROV1) for 5 x C-A at 10.00.
inline QByteArray Pedido(const char *Numero, const char *Cantidad = "5")
{
    // Numero goes into both BGM and RFF+ON, so the message number and the customer's order
    // reference are the same text. The dates are fixed: message of 5 March 2025, delivery on 12
    // March. Each call gives a whole message starting with its own UNB, so two results can be
    // joined into one file with two messages.
    return QByteArray("UNB+UNOA:3+8400001:14+8499999:14+250305:1200+R1'\r\nUNH+1+ORDERS:D:96A:UN'\r\nBGM+220+") +
           Numero + "+9'\r\nDTM+137:20250305:102'\r\nDTM+2:20250312:102'\r\nRFF+ON:" + Numero +
           "'\r\nNAD+SU+PROV1::92'\r\nLIN+++C-A:IN'\r\nQTY+21:" + Cantidad + "'\r\nPRI+AAA:10'\r\nUNT+10+1'\r\n";
}

// Each entry maps a field to segment.element.component, where the segment may carry its qualifier
// and the tag counts as element 1. In BGM+220+PO-1+9, BGM.3.1 is PO-1; in DTM+137:20250305:102,
// DTM+137.2.2 is 20250305; in LIN+++C-A:IN, the two empty elements count too, so LIN.4.1 is C-A.
// FinLineaArticulo points at PRI, the last segment Pedido writes for an article, so PRI has to
// stay after QTY.
inline const char *const MapeoPedidos =
    "[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\nFechaMensaje=DTM+137.2.2\r\n"
    "FormatoMensaje=UNH.3.1\r\nSuProveedor=NAD+SU.3.1\r\nFinLineaArticulo=PRI.2.2\r\n"
    "FechaEntrega=DTM+2.2.2\r\n[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\n"
    "SuPedido=RFF+ON.2.2\r\n[LINEAS_LINEAS]\r\nCantidad=QTY+21.2.2\r\n"
    "PrecioNeto=PRI.2.2\r\n";

// A test that needs the mailbox calls Servidor() and then Abrir(), because Abrir() types the
// running server's port into the form. Tests of stored messages alone need neither and work on the
// rows SetUp() inserts.
class MensajesEDIFixture : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarModulosEDI();
    }
    void SetUp() override
    {
        // A fatal failure inside the base's SetUp would return from that method alone; the macro
        // makes this one stop too, before it writes to a company that was not set up.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // The tests fill their tables with plain SQL, which needs them to exist beforehand. A
        // table newly filled by a test belongs in this list.
        ASSERT_TRUE(
            ExistenciaTablasOK({"PARAODET", "CFGEDI",   "DELINS",   "LDELINS",  "CLIENTE",  "DIRCCION", "ARTICULO",
                                "CLIEARTI", "PARAGENE", "PARAFACT", "MONEDA",   "SERIE",    "PEDIDO",   "LPEDIDO",
                                "PARAPEDI", "ALBARAN",  "LALBARAN", "PARAALMA", "TARIFA",   "CLIEARTR", "GACLIART",
                                "GRANTAB",  "GRANALIS", "PROVEEDR", "PEDIDOC",  "LPACKING", "TRANSPRT", "ENVASE"}));
        // mkpath also creates the parents. raiz is the FTP user's root in Servidor(), so the
        // mailbox folder /IN/EDI of the customer's settings is raiz/IN/EDI on disk.
        for (const char *c : {"recibidos", "procesados", "invoic", "enviados", "raiz/IN/EDI", "raiz/OUT"})
            ASSERT_TRUE(QDir().mkpath(locales.File(QString::fromLatin1(c))));
        // Emptied first, so that the row inserted next is the table's single set of parameters.
        Empresa("DELETE FROM PARAODET");
        Empresa("INSERT INTO PARAODET (UbicacionDELINS, UbicacionDELINSProcesado, UbicacionINVOIC, "
                "UbicacionINVOICEnviados) VALUES (?, ?, ?, ?)",
                {Local("recibidos"), Local("procesados"), Local("invoic"), Local("enviados") + QStringLiteral("/x")});
        // The mapping is stored under ORD, the code that the customer's settings below name and
        // that the tests pass to ImportarMensaje.
        Empresa("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) VALUES "
                "('ORD', 'Pedidos', 'ORDERS', 'EDIFACT', ?)",
                {QString::fromLatin1(MapeoPedidos)});
        // The connection settings are one text of Name=value lines. The user and password must
        // match those given in Servidor(). The password holds a semicolon, so the text can be
        // split at line ends but not at semicolons. No port is set here; Abrir() supplies it.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor, CadenaConexionEDI) VALUES "
                "(1234, 'Cliente del Buzón', 'PROV1', ?)",
                {QStringLiteral("DireccionFTP=127.0.0.1\r\nCodigoUsuarioFTP=buzon\r\nClaveAccesoFTP=se;creta\r\n"
                                "CarpetaBajadaFTP=/IN/EDI\r\nCarpetaSubidaFTPFacturas=/OUT\r\n"
                                "CodigoConfigEDIPedidosCerrados=ORD")});
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Articulo A')");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1234, 'A', 'C-A')");
        // Whatever the start-up showed is dropped, so that a test can compare the whole list of
        // messages with its own.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // ClienteFTP lives outside the fixture and Abrir() sets it; without the reset the next
        // test in the same process would start with this customer.
        ClienteFTP = 0;
        NegocioFixture::TearDown();
    }

    QString Local(const char *Nombre) const { return locales.File(QString::fromLatin1(Nombre)); }
    void Servidor(ServidorFTPPrueba::Opciones Opciones = {})
    {
        // The caller's options are kept except Usuarios, which is replaced here by the one user of
        // the customer's settings, rooted at raiz.
        Opciones.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("se;creta"), Local("raiz")}};
        ASSERT_TRUE(servidor.Iniciar(Opciones, Local("registro.txt")));
    }
    TfODETCFTP *Abrir(int Cliente = 1234)
    {
        // The customer reaches the form through this variable and not as an argument, so it is set
        // before the program is opened.
        ClienteFTP = Cliente;
        auto *form = dynamic_cast<TfODETCFTP *>(
            AbrirProgramaAutorizado(QStringLiteral("Consulta del Buzón FTP"), QStringLiteral("fODETCFTP")));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a method that returns a value. On
        // failure the result is null, so callers assert the pointer before using it. The texts
        // shown by the program are printed as the likely reason.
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
        // Walks the form's own table, so its cursor is left at the end. The folder is cut from the
        // file name because it changes with the temporary folder of the test.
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
        // Both texts go in through one arg() call, so a %1 inside the condition is not replaced.
        // They enter the SQL as they are, without quoting, and so have to be valid SQL pieces.
        return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                             .arg(QString::fromLatin1(Tabla), QString::fromLatin1(Condicion)))
            .toInt();
    }
    // A new temporary table of a listing's structure text, open.
    std::unique_ptr<TQVNTable> TablaTemporal(const QString &Estructura)
    {
        auto t = std::make_unique<TQVNTable>();
        t->SetDatabaseName(QStringLiteral("QVNPDX"));
        // The counter gives TMP1, TMP2 and so on, so a header table, a lines table and a repeated
        // listing in one test do not share a name. It starts at 0 in each test, as each gets a new
        // fixture object.
        t->SetTableName(QStringLiteral("TMP%1").arg(++temporales));
        EXPECT_TRUE(CreacionTablaOK(*t, Estructura, QStringLiteral("ADMIN")));
        t->Open();
        return t;
    }
    // Bare names in name order, without subfolders, so that the list can be compared with a fixed
    // one.
    static QStringList Archivos(const QString &Carpeta) { return QDir(Carpeta).entryList(QDir::Files, QDir::Name); }

    // Declared before servidor and therefore destroyed after it: the served folder and the log's
    // folder outlive the server.
    TempFolder locales;
    int temporales = 0;
    ServidorFTPPrueba servidor;
};

} // namespace qvn::test
