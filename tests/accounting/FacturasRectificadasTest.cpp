// Rectified-invoice references: picking invoices into a document's list
// (with the amount of each for an intra-community document), checking the
// list before the document is stored, and the repair of received invoices'
// references to their supplier's numbers.
#include "ContabilidadFixture.h"

#include <support/ImprimirQString.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/BusquedaDatos.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The record search answering the rows a test chose ("key|key" each), or a cancellation.
class BusquedaGuionada : public IBusquedaDatos
{
public:
    QVariant BuscarDato(const QString &, int, const QString &) override { return {}; }
    QVariant BuscarDatoConOpciones(const QString &, const QString &) override { return {}; }
    QVariant BuscarDatoFiltrado(const QString &NombreTabla, int, const QString &Filtro,
                                const QString &Opciones) override
    {
        // Keeps the table, filter and options of each request so that a test can check what was
        // asked for.
        Pedidas << NombreTabla + u'|' + Filtro + u'|' + Opciones;
        // An invalid QVariant stands for the user cancelling, so an empty Elegidas simulates a
        // cancelled search.
        return Elegidas.isEmpty() ? QVariant() : QVariant(Elegidas);
    }
    QVariant BuscarDatoFiltradoPorDefecto(const QString &, int, const QString &, const QString &,
                                          const QString &) override
    {
        return {};
    }
    QStringList Elegidas, Pedidas;
};

class FacturasRectificadas : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTURA")}));
        // The module gets a pointer to a member of this fixture, so TearDown has to withdraw it
        // before the fixture is destroyed.
        RegistrarBusquedaDatos(&busqueda);
        // Invoices 1 and 2 belong to customer 1 and invoice 3 to customer 2. Received documents 4
        // and 6 refer to document 5, and 8 refers to a document 99 that does not exist.
        for (const char *sentencia :
             {"INSERT INTO EMITIDA (Ejercicio, NumeroDocumento) VALUES (2024, 5), (2024, 7), (2023, 9)",
              "INSERT INTO FACTURA (NumeroFactura, CodigoCliente) VALUES (1, 1), (2, 1), (3, 2)",
              "INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, NumeroFactura, CodigoCuenta, Fecha, "
              "NumeroFacturaRectificada) VALUES (2024, 5, 'F-100', '40000001', '2024-02-01 00:00:00.000', ''), "
              "(2024, 6, 'F-7', '40000001', '2024-03-01 00:00:00.000', '5'), (2024, 8, 'F-8', '40000001', "
              "'2024-03-01 00:00:00.000', '99'), (2024, 4, 'F-4', '40000001', '2024-01-01 00:00:00.000', '5')"})
            Empresa(QString::fromLatin1(sentencia));
    }
    void TearDown() override
    {
        RegistrarBusquedaDatos(nullptr);
        // This setting is global and one test turns it on; restoring it keeps later tests
        // unaffected.
        ParametrosAplicacion.BusquedaClasicaActivada = false;
        ContabilidadFixture::TearDown();
    }
    // Loads the scripted answer and then runs the selection on top of the current list, Actual.
    QString Elegir(const QString &Tabla, const QStringList &Filas, const QString &Actual,
                   const QString &Origen = QStringLiteral("Nacional"))
    {
        busqueda.Elegidas = Filas;
        return contabilidad->SeleccionarNumeroFacturaRectificada(Tabla, QStringLiteral("(CodigoCliente = 1)"), Actual,
                                                                 Origen);
    }
    BusquedaGuionada busqueda;
};

TEST_F(FacturasRectificadas, ElegirAnadeLaReferenciaUnaVez)
{
    EXPECT_EQ(Elegir(QStringLiteral("EMITIDA"), {QStringLiteral("2024|7")}, QStringLiteral("2024/5")),
              u"2024/5,2024/7");
    // The customer filter reaches the search unchanged, together with the option for picking
    // several rows.
    EXPECT_EQ(busqueda.Pedidas, QStringList{QStringLiteral("EMITIDA|(CodigoCliente = 1)|Multiseleccion")});
    // A reference already in the list is not added again.
    EXPECT_EQ(Elegir(QStringLiteral("EMITIDA"), {QStringLiteral("2024|7")}, QStringLiteral("2024/5,2024/7")),
              u"2024/5,2024/7");
    // Cancelling the search returns the current list as it was.
    EXPECT_EQ(Elegir(QStringLiteral("EMITIDA"), {}, QStringLiteral("2024/5")), u"2024/5");
    // Of the two picked rows only 2 is new, and it goes after the existing 1. References to this
    // table are the bare number, without a year.
    EXPECT_EQ(Elegir(QStringLiteral("FACTURA"), {QStringLiteral("2"), QStringLiteral("1")}, QStringLiteral("1")),
              u"1,2");
    // A received invoice is named by its supplier's number.
    EXPECT_EQ(Elegir(QStringLiteral("RECIBIDA"), {QStringLiteral("2024|5")}, QString()), u"F-100");
    ParametrosAplicacion.BusquedaClasicaActivada = true;
    EXPECT_EQ(Elegir(QStringLiteral("FACTURA"), {QStringLiteral("2")}, QString()), u"2");
}

TEST_F(FacturasRectificadas, ElegirEnIntracomunitarioPideElImporte)
{
    const QString intra = QStringLiteral("Intracomunitario");
    mensajes.Respuestas = {QStringLiteral("12,5")};
    // The amount typed by the user is stored in parentheses after the new reference; the existing
    // 2024/5(10) keeps its own.
    EXPECT_EQ(Elegir(QStringLiteral("EMITIDA"), {QStringLiteral("2024|7")}, QStringLiteral("2024/5(10)"), intra),
              u"2024/5(10),2024/7(12,5)");
    // The amount is asked for once, and only for the invoice being added.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              QStringList{QStringLiteral("Introduzca el importe a rectificar correspondiente a la factura 2024/7")});
    // Text that is not a number drops the picked invoice altogether instead of adding it without
    // an amount.
    mensajes.Respuestas = {QStringLiteral("doce")};
    EXPECT_EQ(Elegir(QStringLiteral("EMITIDA"), {QStringLiteral("2024|7")}, QStringLiteral("2024/5(10)"), intra),
              u"2024/5(10)");
}

TEST_F(FacturasRectificadas, ValidarCadaReferenciaYLaSuma)
{
    const char *const suma = "¡La suma de los Importes a Rectificar no coincide con el Total del documento!";
    // One call to the check and the exact warnings expected from it, in order.
    struct Caso
    {
        const char *Tabla, *Lista;
        bool Intracomunitario;
        const char *Total, *Destinatario;
        QStringList Avisos; // none: the list is valid
    };
    // Amounts are summed only for intra-community lists, and the sign of the total is ignored: 50
    // + 50 matches -100, while 50 + 50.5 does not match 100. A rejected item adds nothing, so a
    // sum warning usually follows. After an empty item the rest is not counted: 1(50),,2(50)
    // reaches only 50, whereas a trailing comma comes after the full 100. An empty recipient skips
    // the customer check, so 1,3 passes. An issued number without a year, such as 7, is looked up
    // in the year passed in, 2024.
    const QList<Caso> casos{
        {"FACTURA", "1(50),2(50)", true, "-100", "1", {}},
        {"FACTURA", "1(50),2(50,5)", true, "100", "1", {suma}},
        {"FACTURA", "1(50),,2(50)", true, "100", "1", {"¡El Número de Factura Rectificada  es incorrecto!", suma}},
        {"FACTURA", "1(50),2(50),", true, "100", "1", {"¡El Número de Factura Rectificada  es incorrecto!"}},
        {"FACTURA",
         "1(50),2(mucho)",
         true,
         "100",
         "1",
         {"¡El valor de Importe es incorrecto! Repita por favor.", suma}},
        {"FACTURA", "x(100)", true, "100", "", {"¡El Número de Factura Rectificada x no existe!", suma}},
        {"FACTURA",
         "3(100)",
         true,
         "100",
         "1",
         {"¡El Número de Factura Rectificada 3=100 no existe para ese cliente!", suma}},
        {"FACTURA", "1,3", false, "0", "1", {"¡El Número de Factura Rectificada 3 no existe para ese cliente!"}},
        {"FACTURA", "1,3", false, "0", "", {}},
        {"FACTURA", "1,x", false, "0", "", {"¡El Número de Factura Rectificada x es incorrecto!"}},
        {"EMITIDA", "2024/5,7,2023/9", false, "0", "", {}},
        {"EMITIDA", "2024/9", false, "0", "", {"¡El Número de Factura Rectificada 2024/9 no existe!"}},
        {"EMITIDA", "20x4/5", false, "0", "", {"¡El Número de Factura Rectificada 20x4/5 no existe!"}},
        {"EMITIDA", "siete", false, "0", "", {"¡El Número de Factura Rectificada siete es incorrecto!"}},
        {"EMITIDA", "2024/5(60),7(40)", true, "100", "", {}},
        {"RECIBIDA", "F-100", false, "0", "40000001", {}},
        {"RECIBIDA", "F-100", false, "0", "40000002", {"¡El Número de Factura Rectificada F-100 no existe!"}},
        {"RECIBIDA", "F-100(10),F-7(5,5)", true, "-15.5", "40000001", {}},
    };
    for (const Caso &c : casos) {
        // Warnings accumulate in the fixture, so they are cleared to compare each case with its
        // own.
        mensajes.Mostrados.clear();
        const bool valido = contabilidad->ValidarNumeroFacturaRectificada(
            QLatin1String(c.Tabla), QString::fromUtf8(c.Lista),
            c.Intracomunitario ? QStringLiteral("Intracomunitario") : QStringLiteral("Nacional"),
            Decimal::FromString(QString::fromLatin1(c.Total)), 2024, QLatin1String(c.Destinatario));
        // The result must be true exactly when the case expects no warning.
        EXPECT_EQ(valido, c.Avisos.isEmpty()) << c.Tabla << c.Lista;
        EXPECT_EQ(mensajes.Textos(), c.Avisos) << c.Tabla << c.Lista;
    }
}

TEST_F(FacturasRectificadas, UnaLecturaQueFallaNoValida)
{
    // A purchase-invoice table the check cannot read: the failure is told, never taken as "not there" or "there".
    Empresa(QStringLiteral("CREATE TABLE FACTURAC (NumeroFactura TEXT)"));
    EXPECT_FALSE(contabilidad->ValidarNumeroFacturaRectificada(QStringLiteral("FACTURAC"), QStringLiteral("F-1"),
                                                               QStringLiteral("Nacional"), Decimal(), 2024,
                                                               QStringLiteral("4")));
    // Checked fatally because the next line reads the first message.
    ASSERT_EQ(mensajes.Textos().size(), 1);
    // A failed read must not be reported with the wording used for a missing invoice.
    EXPECT_FALSE(mensajes.Textos().first().contains(QStringLiteral("no existe")));
}

TEST_F(FacturasRectificadas, AsignarNumeroDelProveedor)
{
    QString error;
    // The date is the start of the repair: received invoices dated before 1 February 2024 are left
    // as they are.
    contabilidad->AsignarNumeroFacturaRectificada(QStringLiteral("01/02/2024"), error);
    EXPECT_EQ(error, QString());
    // Document 6 has its 5 replaced by F-100, the supplier's number of document 5. Document 4
    // keeps its 5 because it is dated in January, 5 has no reference to repair, and 8 keeps 99
    // because no such document exists. The ordered subquery gives the concatenation its sequence.
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(NumeroDocumento || ':' || NumeroFacturaRectificada, ' ') "
                                      "FROM (SELECT * FROM RECIBIDA ORDER BY NumeroDocumento)"))
            .toString(),
        u"4:5 5: 6:F-100 8:99");
    // A text that is not a date comes back as a message in the error argument.
    contabilidad->AsignarNumeroFacturaRectificada(QStringLiteral("no es fecha"), error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error: "))) << error;
}

} // namespace
