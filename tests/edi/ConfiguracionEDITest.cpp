// Which translator configuration serves a customer's file, which customer
// sent a message, and the mailbox providers of the company, with values from
// files bound and the providers' access keys stored encrypted.
#include "EDIFixture.h"

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Secretos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ConfiguracionEDI : public EDIFixture
{
protected:
    // Replaces the whole settings row, so a test sees only the sections it passes and none from a
    // former call.
    void CfgEDI(const QString &Texto)
    {
        Empresa("DELETE FROM PARAODET");
        Empresa("INSERT INTO PARAODET (IdRegistro, CfgEDI) VALUES (1, ?)", {Texto});
    }
};

TEST_F(ConfiguracionEDI, TheConfigurationFollowsTheKindOfMessageAndTheCustomer)
{
    // Sections for EDICOM and NEXMART but none for EDIVERSA, which the connection checks below
    // rely on.
    CfgEDI(QStringLiteral("[EDICOM]\r\nUsuario=u\r\n[NEXMART]\r\nCodigoConfigNexMartPedidos=NEX\r\n"
                          "CodigoConfigNexMartFacturas=NEXF"));
    // This message runs on one line and the next has a line break after each segment: the kind of
    // message must be found in both.
    const QString orders = Archivo(QStringLiteral("orders.edi"), "UNB+UNOA:3+S+R'UNH+1+ORDERS:D:96A:UN'BGM+220+1'");
    const QString delfor = Archivo(QStringLiteral("delfor.edi"), "UNB+UNOA:3+S+R'\nUNH+7+DELFOR:D:96A:UN'\n");
    const QString x12_862 = Archivo(QStringLiteral("862.x12"), "ISA*00*~GS*SS~ST*862*0001~");
    const QString x12_850 = Archivo(QStringLiteral("850.x12"), "ISA*00*~GS*PO~ST*850*0001~BEG*00~");
    // The third part of the name is the tax number that leads to the customer; the next file lacks
    // it and so finds none.
    const QString porCIF = Archivo(QStringLiteral("ORDERS_0042_B00000000.xml"), "<?xml version=\"1.0\"?><a/>");
    const QString dosPartes = Archivo(QStringLiteral("ORDERS_0042.xml"), "<?xml version=\"1.0\"?><a/>");
    // The kind of message chooses between two keys of the customer: ORDERS and X12 850 give CER,
    // DELFOR and 862 give ABI. NexMart takes its code from the company's settings whatever the
    // customer. A customer can be given by code, by tax number or by the file's name, and an
    // unknown kind such as Otros gives an empty code.
    struct Caso
    {
        QString archivo;
        const char *tipo, *norma, *cliente, *cif, *esperado;
    } casos[] = {
        {orders, "Pedidos", "EDIFACT", "2", "", ""}, // no closed-order key: not the open one
        {orders, "Pedidos", "EDIFACT", "1", "", "CER"},
        {delfor, "Pedidos", "EDIFACT", "1", "", "ABI"},
        {x12_862, "Pedidos", "X12", "1", "", "ABI"},
        {x12_850, "Pedidos", "X12", "1", "", "CER"},
        {orders, "Pedidos", "NexMart", "", "", "NEX"},
        {orders, "Facturas", "NexMart", "2", "", "NEXF"},
        {porCIF, "Pedidos", "XML", "", "", "ABI2"},
        {dosPartes, "Pedidos", "XML", "", "", ""},
        {orders, "Pedidos", "EDIFACT", "", "B11111111", "CER"},
        {orders, "Otros", "EDIFACT", "1", "", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(odette->GetCodigoConfiguracionEDI(c.archivo, QString::fromUtf8(c.tipo), QString::fromUtf8(c.norma),
                                                    QString::fromUtf8(c.cliente), QString::fromUtf8(c.cif)),
                  QString::fromUtf8(c.esperado))
            << c.archivo << " " << c.tipo << " " << c.norma << " " << c.cliente;
    EXPECT_EQ(TMDOdette::GetFormatoMensajePedidosX12(x12_850), QStringLiteral("850"));
    EXPECT_EQ(TMDOdette::GetFormatoMensajePedidosEDIFACT(delfor), QStringLiteral("DELFOR"));
    EXPECT_TRUE(odette->TieneConexionEDICOM());
    EXPECT_TRUE(odette->TieneConexionNEXMART());
    EXPECT_FALSE(odette->TieneConexionEDIVERSA());
    // Same name in another case: section names are matched exactly, so [NexMart] counts as no
    // section, and its order key is not found either.
    CfgEDI(QStringLiteral("[NexMart]\r\nCodigoConfigNexMartPedidos=NEX"));
    EXPECT_FALSE(odette->TieneConexionNEXMART());
    EXPECT_EQ(odette->GetCodigoConfiguracionEDI(orders, QStringLiteral("Pedidos"), QStringLiteral("NexMart"), {}, {}),
              QString());
}

// The codes come from the message file: a quote in them is a value, and a
// mailbox number names a whole settings line, never the start of a longer one.
TEST_F(ConfiguracionEDI, TheSenderIsFoundByValuesNeverByPiecesOfStatements)
{
    // The doubled quote is SQL for O'B. Customer 5 has its mailbox on the second line of the
    // settings, so the search must look at each line and not only at the start of the text.
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor, CadenaConexionEDI) VALUES "
            "(3, 'Tres', 'O''B', ''), (4, 'Cuatro', '', 'NumeroBuzonPVA=123'), "
            "(5, 'Cinco', '', 'Otra=1\r\nNumeroBuzonPVA=12')");
    // Mailbox 12 must give customer 5 although customer 4's line, with 123, starts the same way; 1
    // matches no whole line and gives none. The injected condition is an ordinary unknown code,
    // and two empty values find nobody, not the first customer with an empty code.
    struct Caso
    {
        const char *proveedor, *punto, *esperado;
    } casos[] = {
        {"", "", ""},     {"PROV1", "P1", "1"},    {"DESCONOCIDO", "OP1", "1"}, // by the delivery address alone
        {"O'B", "", "3"}, {"' OR 1=1 --", "", ""}, {"", "12", "5"},
        {"", "123", "4"}, {"", "1", ""},           {"", "8400001", "1"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(odette->GetCodigoClienteEDI(QString::fromUtf8(c.proveedor), QString::fromUtf8(c.punto)),
                  QString::fromUtf8(c.esperado))
            << c.proveedor << " / " << c.punto;

    // A configuration code with a quote checks that the lookup from the customer to the
    // configuration binds its value too.
    Configuracion(QStringLiteral("F'1"), QStringLiteral("INVOIC"), QStringLiteral("EDIFACT"), {});
    Configuracion(QStringLiteral("E1"), QStringLiteral("DESADV"), QStringLiteral("EDIFACT"), {});
    Empresa("UPDATE CLIENTE SET CadenaConexionEDI = ? WHERE Codigo = 3",
            {QStringLiteral("CodigoConfigEDIFacturas=F'1\r\nCodigoConfigEDIExpediciones=E1")});
    // The two functions return different columns: for invoices the format, EDIFACT, and for
    // despatches the message type, DESADV, although both configurations are EDIFACT.
    EXPECT_EQ(odette->GetNormaEDIConfigClienteFacturas(3), QStringLiteral("EDIFACT"));
    EXPECT_EQ(odette->GetNormaEDIConfigClienteExpediciones(3), QStringLiteral("DESADV"));
    // A customer without that key and a customer that does not exist both give an empty string.
    EXPECT_EQ(odette->GetNormaEDIConfigClienteRespuestaPedidos(3), QString());
    EXPECT_EQ(odette->GetNormaEDIConfigClienteFacturas(99), QString());
}

// Every provider's access key is encrypted by the post that stores it, in
// its own section, and each section reads it in the clear.
TEST_F(ConfiguracionEDI, TheProvidersAccessKeysAreStoredEncrypted)
{
    ArchivoINIPropio();
    CfgEDI({});
    // The change has to go through this dataset, because the encryption happens in its post; the
    // SQL used by CfgEDI writes the text as it is.
    odette->Parametros->SetDatabaseName(QStringLiteral("QVNPDX"));
    odette->Parametros->Open();
    odette->Parametros->Edit();
    odette->Parametros->FieldByName(QStringLiteral("CfgEDI"))
        ->SetAsString(QStringLiteral("[EDICOM]\r\nUsuario=e\r\nClaveAcceso=clave-edicom\r\n[EDIVERSA]\r\n"
                                     "Servidor=ftp.x\r\nClaveAcceso=clave-ediversa\r\n[NEXMART]\r\n"
                                     "ClaveAcceso=clave-nexmart\r\nCodigoConfigNexMartPedidos=NEX"));
    odette->Parametros->Post();
    // Read by plain SQL, past the dataset, to see what is really in the table.
    const QString guardado = EscalarEmpresa(QStringLiteral("SELECT CfgEDI FROM PARAODET")).toString();
    for (const char *clave : {"clave-edicom", "clave-ediversa", "clave-nexmart"})
        EXPECT_FALSE(guardado.contains(QString::fromUtf8(clave))) << guardado;
    // One mark per provider, so no section was left out and none was encrypted twice.
    EXPECT_EQ(guardado.count(QLatin1String(MarcaSecretoCifrado)), 3);
    // The section comes back without its heading, and the exact text shows that the other keys are
    // untouched.
    EXPECT_EQ(odette->SeccionCfgEDI(QStringLiteral("EDICOM")),
              QStringLiteral("Usuario=e\r\nClaveAcceso=clave-edicom\r\n"));
    EXPECT_TRUE(
        odette->SeccionCfgEDI(QStringLiteral("EDIVERSA")).contains(QLatin1String("ClaveAcceso=clave-ediversa")));
    EXPECT_TRUE(odette->SeccionCfgEDI(QStringLiteral("NEXMART")).contains(QLatin1String("ClaveAcceso=clave-nexmart")));
    // A post that leaves them so stores them as they were.
    odette->Parametros->Edit();
    // Changing another field posts the whole row again. The text must stay identical: encrypting
    // keys that already carry the mark would make them unreadable.
    odette->Parametros->FieldByName(QStringLiteral("ContadorEtiquetas"))->SetAsInteger(3);
    odette->Parametros->Post();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CfgEDI FROM PARAODET")).toString(), guardado);
}

} // namespace
