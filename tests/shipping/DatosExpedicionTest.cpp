// The shipment record of a delivery note and its detail lines.
#include "ServiciosWebFixture.h"

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Checks how the shipment data of delivery note 1 is gathered from the note, its customer, its
// shipping address, its packing list, its lines and the company. The tests change rows through
// Empresa and read again, so a change stays in force for the later reads of the same test. Leer
// fills a new record on each call, so no value from an earlier read can hide one that was not set.
class DatosExpedicionTest : public ServiciosWebFixture
{
protected:
    TMDServiciosWeb_DatosExpedicion Leer(const QString &Opciones = {})
    {
        TMDServiciosWeb_DatosExpedicion e;
        servicios->ObtenerDatosExpedicionAlbaran(1, e, Opciones);
        return e;
    }
};

TEST_F(DatosExpedicionTest, ElRegistroTomaElAlbaranSuClienteYLaEmpresa)
{
    const TMDServiciosWeb_DatosExpedicion e = Leer();
    EXPECT_EQ(e.NumeroAlbaran, 1);
    EXPECT_EQ(e.Destinatario_CodigoPais, QStringLiteral("FR"));
    // The two spaces before the C are part of the expected text, so the name must not have its
    // gaps collapsed.
    EXPECT_EQ(e.Destinatario_Nombre, QStringLiteral("A B  C"));
    EXPECT_EQ(e.Destinatario_Email, QStringLiteral("a@x.es"));
    EXPECT_EQ(e.Destinatario_Poblacion, QStringLiteral("Paris"));
    EXPECT_EQ(e.Destinatario_CIF, QStringLiteral("FR123"));
    EXPECT_EQ(e.Destinatario_CodigoCliente, 1);
    EXPECT_EQ(e.Emisor_Nombre, QStringLiteral("Empresa Uno  Cia"));
    EXPECT_EQ(e.Emisor_Email, QStringLiteral("envios@empresa.es"));
    EXPECT_EQ(e.Emisor_CIF, QStringLiteral("B12345678"));
    EXPECT_EQ(e.Incoterms, QStringLiteral("FCA"));
    EXPECT_EQ(e.AbreviaturaMoneda, QStringLiteral("EUR"));
    EXPECT_EQ(e.FechaTransporte.date(), QDate(2026, 7, 2));
    EXPECT_EQ(e.HoraTransporte.time(), QTime(10, 30));
    EXPECT_EQ(e.Peso, 12.5);
    EXPECT_EQ(e.Bultos, 2);
    // The option swaps the name read by default, "A B  C", for the customer's other name.
    EXPECT_EQ(Leer(QStringLiteral("NombreORazonSocial=Nombre")).Destinatario_Nombre, QStringLiteral("Cliente Uno"));
}

TEST_F(DatosExpedicionTest, CasosDelDestinatario)
{
    // A note country without ISO code gives "ES", though the customer's is FR.
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoPais = 'XX'"));
    EXPECT_EQ(Leer().Destinatario_CodigoPais, QStringLiteral("ES"));
    Empresa(QStringLiteral("UPDATE CLIENTE SET DirecCorreoElectronico = 'a@x.es,b@y.es'"));
    // Of a comma-separated list only the first address is used.
    EXPECT_EQ(Leer().Destinatario_Email, QStringLiteral("a@x.es"));
    // The shipping address comes before the customer's.
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Poblacion, Telefono) VALUES "
                           "(1, 'Envio', 'D1', 'Lyon', '0033 2')"));
    // The note picks its shipping address by this code, which has to match the D1 row just
    // inserted for customer 1.
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoDireccionEnvio = 'D1'"));
    EXPECT_EQ(Leer().Destinatario_Poblacion, QStringLiteral("Lyon"));
    EXPECT_EQ(Leer().Destinatario_Telefono, QStringLiteral("0033 2"));
}

TEST_F(DatosExpedicionTest, LaListaDeEmpaqueSoloCuandoNoHayPesoNiBultos)
{
    // A packing-list row that a recomputation would change: only both 0 use it.
    Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, NumeroEnvaseContenedor, NumeroEnvase) VALUES "
                           "(1, 1, 0, 3)"));
    // Peso and Bultos are written to the note; the two Leido fields are what must be read back.
    struct Caso
    {
        double Peso;
        int Bultos;
        double PesoLeido;
        int BultosLeidos;
    };
    // A single zero is kept as it is: 0 and 2 stay 0 and 2, 12.5 and 0 stay 12.5 and 0. With both
    // at zero the packing list answers, and its NumeroEnvase of 3 becomes the package count while
    // the weight remains 0.
    const Caso casos[] = {{0, 2, 0, 2}, {12.5, 0, 12.5, 0}, {0, 0, 0, 3}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Bultos);
        Empresa(QStringLiteral("UPDATE ALBARAN SET PesoBruto = ?, NumeroBultos = ?"), {c.Peso, c.Bultos});
        const TMDServiciosWeb_DatosExpedicion e = Leer();
        EXPECT_EQ(e.Peso, c.PesoLeido);
        EXPECT_EQ(e.Bultos, c.BultosLeidos);
    }
}

TEST_F(DatosExpedicionTest, LaMercanciaYLasPropiedadesPorNombre)
{
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES ('A-001', 'Uno', 0.25)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                           "Precio, Importe) VALUES (1, 1, 'A-001', 'Tornillo <M6>', 10, 2.5, 25), (1, 2, 'A-001', "
                           "'Gratis', 1, 0, 0), (1, 9000, 'A-001', 'Ecotasa', 1, 1, 1)"));
    const TMDServiciosWeb_DatosExpedicion e = Leer();
    EXPECT_EQ(e.DescripcionMercancia, QStringLiteral("Tornillo M6"));
    // Properties are found by name whatever the case, and the variant keeps the field's own type,
    // here an int rather than text.
    EXPECT_EQ(TMDServiciosWeb::ValorPropiedadExpedicion(e, QStringLiteral("bultos")).typeId(), QMetaType::Int);
    EXPECT_EQ(TMDServiciosWeb::ValorPropiedadExpedicion(e, QStringLiteral("BULTOS")).toInt(), 2);
    EXPECT_EQ(TMDServiciosWeb::ValorPropiedadExpedicion(e, QStringLiteral("fechatransporte")).toDateTime().date(),
              QDate(2026, 7, 2));
    // An unknown name gives a variant holding an empty string, which is not equal to an invalid
    // QVariant.
    EXPECT_EQ(TMDServiciosWeb::ValorPropiedadExpedicion(e, QStringLiteral("NoExiste")), QVariant(QString()));

    TTMDServiciosWeb_ListaLineasDetalleExpedicion lineas;
    servicios->ObtenerLineasDetalleExpedicionAlbaran(1, lineas);
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0].Numero, 1);
    EXPECT_EQ(lineas[0].Cantidad, 10);
    // The inserted rows name neither a unit nor a country of manufacture; PCS and ES must come
    // back all the same.
    EXPECT_EQ(lineas[0].Medida, QStringLiteral("PCS"));
    EXPECT_EQ(lineas[0].Precio, *Decimal::Parse(u"2.5"));
    // This is the article's MasaNeta for one unit: it is not multiplied by the quantity of 10,
    // which would give 2.5.
    EXPECT_EQ(lineas[0].PesoNeto, 0.25);
    EXPECT_EQ(lineas[0].ISOCodigoPaisFabricacion, QStringLiteral("ES"));
}

TEST_F(DatosExpedicionTest, UnAlbaranSinClienteEsUnErrorQueLoNombra)
{
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoCliente = 99"));
    TMDServiciosWeb_DatosExpedicion e;
    try {
        servicios->ObtenerDatosExpedicionAlbaran(1, e, QString());
        FAIL();
    } catch (const Exception &error) {
        // The space after the 1 matters: without it a message about note 10 or 12 would also
        // match.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("albarán 1 "))) << error.Message().toStdString();
    }
}

} // namespace
} // namespace qvn::test
