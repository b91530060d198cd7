// The VDA 4905, X12 850, XML and NexMart readers over the mapping language:
// what each stores of the message files of tests/edi/datos/mensajes.
#include "EDIFixture.h"

#include <edi/MapeoEDI.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class LectoresMensajes : public EDIFixture
{
protected:
    QString Importar(const QString &Cfg, const QString &Archivo)
    {
        return odette->ImportarMensaje(Cfg, Archivo, QStringLiteral("1"));
    }
    QStringList Lineas()
    {
        return Filas(QStringLiteral(
            "SELECT L.NumeroMensaje, D.Tipo, L.CodigoArticulo, L.CodigoAlternativo, L.CodigoDireccionEnvio, "
            "L.Cantidad, L.FechaEntrega, L.TipoEntrega, L.Precio, L.Dto1 FROM LDELINS L JOIN DELINS D ON "
            "D.NumeroMensaje = L.NumeroMensaje ORDER BY L.NumeroMensaje, L.Linea"));
    }
    void Vaciar()
    {
        Empresa("DELETE FROM LDELINS");
        Empresa("DELETE FROM DELINS");
        mensajes.Mostrados.clear();
    }
    QString Contenido(const QString &Nombre)
    {
        QFile archivo(Fichero(Nombre));
        EXPECT_TRUE(archivo.open(QIODevice::ReadOnly));
        return QString::fromUtf8(archivo.readAll());
    }
};

// Eight slots a record: a month's bucket is its last day, a week's the
// Friday of that ISO week, backlog and immediate needs the message date with
// their delivery type; a slot of quantity 0 stores nothing. A file without
// line breaks is cut into records of 128 characters.
TEST_F(LectoresMensajes, VDASlotsBecomeLinesByTheirDateCodes)
{
    const QList<TUnidadEDI> registros = RegistrosVDA(QString(300, u'x'));
    ASSERT_EQ(registros.size(), 3);
    EXPECT_EQ(registros[0].Texto.size(), 128);
    EXPECT_EQ(registros[1].Texto.size(), 128);
    EXPECT_EQ(registros[2].Texto.size(), 44);

    ConfiguracionDeFichero(QStringLiteral("VDA"), QStringLiteral("VDA 4905"), QStringLiteral("VDA"),
                           QStringLiteral("vda.map"));
    const QStringList esperadas = {
        QStringLiteral("00012|Pedido Abierto|A|C-A|P1|10|2025-03-31||0|0"),
        QStringLiteral("00012|Pedido Abierto|A|C-A|P1|20|2025-03-21||0|0"),
        QStringLiteral("00012|Pedido Abierto|A|C-A|P1|5|2025-03-05|3 - Atrasado|0|0"),
        QStringLiteral("00012|Pedido Abierto|A|C-A|P1|7|2025-03-05|4 - Entrega Urgente|0|0"),
    };
    EXPECT_EQ(Importar(QStringLiteral("VDA"), Fichero(QStringLiteral("vda4905.vda"))), QStringLiteral("00012"));
    EXPECT_EQ(Lineas(), esperadas);
    Vaciar();
    const QString unaLinea = Archivo(QStringLiteral("una.vda"),
                                     Contenido(QStringLiteral("vda4905.vda")).remove(u'\r').remove(u'\n').toUtf8());
    EXPECT_EQ(Importar(QStringLiteral("VDA"), unaLinea), QStringLiteral("00012"));
    EXPECT_EQ(Lineas(), esperadas);

    // Dates are only taken for slots whose quantity is known.
    Vaciar();
    Empresa("UPDATE CFGEDI SET Instrucciones = ?",
            {QStringLiteral("[CABECERA]\r\nNumeroMensaje=511.29.5\r\nFechaMensaje=511.34.6\r\n[LINEAS_CABECERA]\r\n"
                            "CodigoAlternativo=512.8.3\r\n[LINEAS_LINEAS]\r\n"
                            "FechaEntrega=513.6.6.21.6.36.6.51.6.66.6\r\nCantidad=513.12.9.27.9.42.9.57.9.72.9\r\n")});
    EXPECT_EQ(Importar(QStringLiteral("VDA"), Fichero(QStringLiteral("vda4905.vda"))), QString());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No se ha generado ningún mensaje (Cantidades = 0)!")});
    EXPECT_EQ(Lineas(), QStringList());
}

// "PO" names a purchase order (a closed order); a line is stored at its
// quantity, its customer code found from the company's code when only that
// is sent; a position without any code stores nothing.
TEST_F(LectoresMensajes, X12OrdersTakeTheCustomersCodeForTheCompanys)
{
    ConfiguracionDeFichero(QStringLiteral("X12"), QStringLiteral("X12 850 PEDIDOS"), QStringLiteral("X12"),
                           QStringLiteral("x12.map"));
    EXPECT_EQ(Importar(QStringLiteral("X12"), Fichero(QStringLiteral("x12-850.x12"))), QStringLiteral("PO777"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("PO777|Pedido Cerrado|A|C-A|P1|10|2025-03-12||2.5|0"),
                                     QStringLiteral("PO777|Pedido Cerrado|B|C-B|P1|4|2025-03-12||1.25|0")}));
    Vaciar();
    Empresa("UPDATE CFGEDI SET Instrucciones = REPLACE(Instrucciones, 'FormatoMensaje=GS.2.1', "
            "'FormatoMensaje=ST.2.1')");
    EXPECT_EQ(Importar(QStringLiteral("X12"), Fichero(QStringLiteral("x12-850.x12"))), QStringLiteral("PO777"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Tipo FROM DELINS")), QStringList{QStringLiteral("Pedido Abierto")});
}

// The repeated schedule element is numbered and read occurrence by
// occurrence, as element texts or as the attribute TipoAtributo names; a
// document that declares entities is not read and nothing is fetched.
TEST_F(LectoresMensajes, XMLSchedulesAreReadOccurrenceByOccurrence)
{
    ConfiguracionDeFichero(QStringLiteral("XML"), QStringLiteral("DELFOR"), QStringLiteral("XML"),
                           QStringLiteral("xml.map"));
    EXPECT_EQ(Importar(QStringLiteral("XML"), Fichero(QStringLiteral("delfor.xml"))), QStringLiteral("X500"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("X500|Pedido Abierto|A|C-A|P1|10|2025-03-10||0|0"),
                                     QStringLiteral("X500|Pedido Abierto|A|C-A|P1|20|2025-03-17||0|0"),
                                     QStringLiteral("X500|Pedido Abierto|A|C-A|P1|30|2025-03-24||0|0")}));
    Vaciar();
    Empresa("UPDATE CFGEDI SET Instrucciones = REPLACE(Instrucciones, '[SISTEMA]', '[SISTEMA]' + CHAR(13) + CHAR(10) "
            "+ 'TipoAtributo=value')");
    EXPECT_EQ(Importar(QStringLiteral("XML"), Fichero(QStringLiteral("delfor-atributos.xml"))), QStringLiteral("X501"));
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("X501|Pedido Abierto|A|C-A|P1|4|2025-03-11||0|0")});

    Vaciar();
    const QString entidad =
        Archivo(QStringLiteral("entidad.xml"),
                "<?xml version=\"1.0\"?>\n<!DOCTYPE Programa [<!ENTITY n SYSTEM "
                "\"file:///etc/hostname\">]>\n<Programa><Numero>&n;</Numero>"
                "<Cantidad value=\"1\"/><Entrega value=\"20250311\"/><Fin value=\"1\"/></Programa>");
    EXPECT_EQ(Importar(QStringLiteral("XML"), entidad), QString());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El mensaje ") + entidad +
                                             QStringLiteral(" declara un tipo de documento (DTD) y no se lee!")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DELINS")), QStringList{QStringLiteral("0")});
}

// One line a position, with its price, discounts and text cut to 40; a
// position with the company's code only takes the customer's from its
// terms; the central unloading point stands in for a missing one; always a
// closed order.
TEST_F(LectoresMensajes, NexMartPositionsAreLinesOfAClosedOrder)
{
    ConfiguracionDeFichero(QStringLiteral("NEX"), QStringLiteral("ORDERS"), QStringLiteral("NexMart"),
                           QStringLiteral("nexmart.map"));
    Empresa("UPDATE CFGEDI SET Instrucciones = Instrucciones + CHAR(13) + CHAR(10) + '[CABECERA]' + CHAR(13) + "
            "CHAR(10) + 'FormatoMensaje=HDR.4'");
    EXPECT_EQ(Importar(QStringLiteral("NEX"), Fichero(QStringLiteral("nexmart.txt"))), QStringLiteral("ORD900"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("ORD900|Pedido Cerrado|A|C-A|P1|10|2025-03-12||2.5|5"),
                                     QStringLiteral("ORD900|Pedido Cerrado|B|C-B|P1|4|2025-03-13||1.25|0")}));
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT SuPedido, Observaciones FROM LDELINS ORDER BY Linea")),
        (QStringList{QStringLiteral("P9|Descripcion ampliada de la primera posic"), QStringLiteral("P9|Segunda")}));
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

} // namespace
