// The header preview of a received file: message numbers and dates, format,
// supplier code and customer, read with the configuration's mapping by the
// reader of its syntax, storing nothing.
#include "EDIFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Keeps one configuration for each syntax, under the code the tests hand to MostrarMensaje
// together with a file. The result is compared as one text, and the warnings raised on the way are
// compared apart from it.
class VistaMensajes : public EDIFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base's SetUp only leaves that function; this check stops here
        // too, before configurations are stored on a company that did not open.
        ASSERT_NO_FATAL_FAILURE(EDIFixture::SetUp());
        ConfiguracionDeFichero(QStringLiteral("EDI"), QStringLiteral("DELFOR"), QStringLiteral("EDIFACT"),
                               QStringLiteral("delfor.map"));
        ConfiguracionDeFichero(QStringLiteral("X12"), QStringLiteral("X12 850 PEDIDOS"), QStringLiteral("X12"),
                               QStringLiteral("x12.map"));
        ConfiguracionDeFichero(QStringLiteral("VDA"), QStringLiteral("VDA 4905"), QStringLiteral("VDA"),
                               QStringLiteral("vda.map"));
        ConfiguracionDeFichero(QStringLiteral("XML"), QStringLiteral("DELFOR"), QStringLiteral("XML"),
                               QStringLiteral("xml.map"));
        ConfiguracionDeFichero(QStringLiteral("NEX"), QStringLiteral("ORDERS"), QStringLiteral("NexMart"),
                               QStringLiteral("nexmart.map"));
    }
    // Joins the six header fields with bars, so a header with nothing read is "|||||". Several
    // messages in one file share a field, parted by a line break, as in the two numbers M300 and
    // M301.
    static QString Texto(const TCabeceraMensajeEDI &c)
    {
        return QStringList{c.NumerosMensaje,     c.FechasMensaje, c.FormatoMensaje,
                           c.SuProveedorMensaje, c.CodigoCliente, c.NombreCliente}
            .join(u'|');
    }
    // A failed open is reported but does not stop the test, which goes on with an empty text.
    QString Contenido(const QString &Nombre)
    {
        QFile archivo(Fichero(Nombre));
        EXPECT_TRUE(archivo.open(QIODevice::ReadOnly));
        return QString::fromUtf8(archivo.readAll());
    }
};

TEST_F(VistaMensajes, EachSyntaxShowsItsHeaderAndCustomer)
{
    // The line breaks are taken out of this text further down: with none left, the VDA reader has
    // to tell the records apart by their length.
    const QString contenidoVDA = Contenido(QStringLiteral("vda4905.vda"));
    // EDIFACT segments end at an apostrophe, so the file on a single line must give the same
    // header as the original.
    const QString unaLineaEDIFACT = Contenido(QStringLiteral("delfor.edi")).remove(u'\n');
    // Each expected text has numbers, dates, format, supplier code, customer code and customer
    // name, in that order. The format is filled for X12 alone, and the NexMart file finds its
    // customer although it shows no supplier code.
    const struct
    {
        const char *cfg;
        QString archivo;
        const char *esperado;
    } casos[] = {
        {"EDI", Fichero(QStringLiteral("delfor.edi")), "M300\r\nM301|05/03/2025\r\n06/03/2025||PROV1|1|Cliente Uno"},
        {"EDI", Archivo(QStringLiteral("una-linea.edi"), unaLineaEDIFACT.toUtf8()),
         "M300\r\nM301|05/03/2025\r\n06/03/2025||PROV1|1|Cliente Uno"},
        {"X12", Fichero(QStringLiteral("x12-850.x12")), "PO777|05/03/2025|X12 850 PEDIDOS|PROV1|1|Cliente Uno"},
        {"VDA", Fichero(QStringLiteral("vda4905.vda")), "00012|05/03/2025||PROV1|1|Cliente Uno"},
        {"VDA", Archivo(QStringLiteral("una-linea.vda"), QString(contenidoVDA).remove(u'\r').remove(u'\n').toUtf8()),
         "00012|05/03/2025||PROV1|1|Cliente Uno"},
        {"XML", Fichero(QStringLiteral("delfor.xml")), "X500|05/03/2025||PROV1|1|Cliente Uno"},
        {"NEX", Fichero(QStringLiteral("nexmart.txt")), "ORD900|05/03/2025|||1|Cliente Uno"},
    };
    for (const auto &c : casos) {
        // The shown messages pile up over the loop, so the list is emptied for each file;
        // otherwise one warning would fail all the later cases as well.
        mensajes.Mostrados.clear();
        EXPECT_EQ(Texto(odette->MostrarMensaje(QString::fromUtf8(c.cfg), c.archivo)), QString::fromUtf8(c.esperado))
            << c.archivo;
        EXPECT_EQ(mensajes.Textos(), QStringList()) << c.archivo;
    }
    Empresa("UPDATE CFGEDI SET Instrucciones = ? WHERE Codigo = 'XML'",
            {QStringLiteral("[SISTEMA]\r\nTipoAtributo=value\r\n[CABECERA]\r\nNumeroMensaje=Programa.Numero\r\n"
                            "FechaMensaje=Programa.Fecha\r\nSuProveedor=\r\n[LINEAS_CABECERA]\r\n"
                            "PuntoDescarga=Programa.Punto\r\n")});
    // The mapping above leaves SuProveedor empty, so the supplier field stays blank and the
    // customer is found through the PuntoDescarga alone.
    EXPECT_EQ(Texto(odette->MostrarMensaje(QStringLiteral("XML"), Fichero(QStringLiteral("delfor-atributos.xml")))),
              QStringLiteral("X501|06/03/2025|||1|Cliente Uno"));
    // After all those previews no delivery instruction has been stored.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DELINS")), QStringList{QStringLiteral("0")});
}

TEST_F(VistaMensajes, WhatCannotBeReadIsToldAndShowsNothing)
{
    // An X12 element has no components: component 2 never gives a value.
    Empresa("UPDATE CFGEDI SET Instrucciones = ? WHERE Codigo = 'X12'",
            {QStringLiteral("[CABECERA]\r\nNumeroMensaje=BEG.4.2\r\nSuProveedor=N1*SU.5.1\r\n")});
    // Component 1 stands for the whole element, so PROV1 is still read and leads to the customer
    // while the number stays empty. The mapping names no date, so that is blank too.
    EXPECT_EQ(Texto(odette->MostrarMensaje(QStringLiteral("X12"), Fichero(QStringLiteral("x12-850.x12")))),
              QStringLiteral("|||PROV1|1|Cliente Uno"));

    // The second customer has the code OTRO, so NADIE matches no customer's supplier code.
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor) VALUES (9, 'Nueve', 'OTRO')");
    // NAD+SU carries the supplier code and NAD+CN the delivery point, the two values the warning
    // repeats. There is no date segment, hence the empty date.
    const QString ajeno = Archivo(QStringLiteral("ajeno.edi"), "UNB+UNOA:3+S+R'UNH+1+DELFOR:D:96A:UN'BGM+241+Z1+9'"
                                                               "NAD+SU+NADIE::92'NAD+CN+PX::92'UNZ+1+1'");
    // A customer that cannot be found does not discard the rest: the number and the supplier code
    // are shown, and only the two customer fields stay empty.
    EXPECT_EQ(Texto(odette->MostrarMensaje(QStringLiteral("EDI"), ajeno)), QStringLiteral("Z1|||NADIE||"));
    // The list was not emptied since the test began, so this also shows that the X12 preview above
    // warned of nothing.
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("Imposible localizar el cliente con el codigo de proveedor NADIE y con el "
                                         "punto de descarga PX")});

    // The number refers to an external entity, which an XML reader that resolves it would have to
    // fetch. The file is refused for declaring a document type at all.
    const QString entidad =
        Archivo(QStringLiteral("entidad.xml"), "<?xml version=\"1.0\"?>\n<!DOCTYPE Programa [<!ENTITY e SYSTEM "
                                               "\"http://192.0.2.1/x\">]>\n<Programa><Numero>&e;</Numero></Programa>");
    Configuracion(QStringLiteral("RARA"), QStringLiteral("DELFOR"), QStringLiteral("VDA"), {});
    const struct
    {
        const char *cfg;
        QString archivo;
        QString aviso;
    } casos[] = {
        {"RARA", ajeno, QStringLiteral("Configuración de mensaje con formato desconocido")},
        {"XML", entidad,
         QStringLiteral("¡El mensaje ") + entidad + QStringLiteral(" declara un tipo de documento (DTD) y no se lee!")},
        {"EDI", Carpeta() + QStringLiteral("/no-existe.edi"),
         QStringLiteral("No se ha podido abrir el fichero ") + Carpeta() + QStringLiteral("/no-existe.edi")},
    };
    for (const auto &c : casos) {
        // Drops the warning about NADIE and that of the previous case, so that the one expected
        // below stands alone.
        mensajes.Mostrados.clear();
        // Unlike the customer not found, these failures give no partial header: all six fields are
        // empty.
        EXPECT_EQ(Texto(odette->MostrarMensaje(QString::fromUtf8(c.cfg), c.archivo)), QStringLiteral("|||||"));
        EXPECT_EQ(mensajes.Textos(), QStringList{c.aviso}) << c.cfg;
    }
}

} // namespace
