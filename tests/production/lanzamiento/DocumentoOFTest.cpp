// The route-sheet lines of order 500 (operation 10 internal on P1, 20
// bought from supplier 77; materials M1 and W1): times as decimals and as
// "hh:nn", rates of production, the walk with its materials and the
// purchase lines that belong to the order.
#include <production/ProduccionFixture.h>

#include <production/lanzamiento/ProdldofLineas.h>

namespace qvn::test {
namespace {

// Checks the lines LineasDocumentoOF produces for an order's route sheet, along with the hour
// formatting they use. Each test changes the order, its alternatives, its purchases or the
// settings in the database, asks for the lines with a set of options, and compares chosen columns
// as text. Columnas turns the list of maps into that text, so one expected string stands for one
// printed line.
class DocumentoOF : public ProduccionFixture
{
protected:
    void SetUp() override
    {
        ProduccionFixture::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LPEDIDOC"), QStringLiteral("GCNTROL"),
                                        QStringLiteral("OORDALT"), QStringLiteral("PROVEEDR")}));
    }

public:
    // Each line's chosen columns, "|" between them.
    static QStringList Columnas(const QList<QVariantMap> &Lineas, const QStringList &Nombres)
    {
        QStringList filas;
        for (const QVariantMap &linea : Lineas) {
            QStringList campos;
            for (const QString &nombre : Nombres) {
                const QVariant v = linea.value(nombre);
                // Text is kept exactly as it is. Other values go through Decimal and are
                // normalised, so trailing zeros do not matter: 20.00 and 20 both compare as 20.
                // What is not a decimal falls back to its plain text, which is empty for a column
                // the line does not have.
                const auto d = v.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(v);
                campos << (d ? d->Normalized().ToString() : v.toString());
            }
            filas << campos.join(u'|');
        }
        return filas;
    }
};

TEST_F(DocumentoOF, HoursAsHoursAndMinutes)
{
    // Minutes are cut, not rounded: 1.999 hours are 119.94 minutes and read 01:59. Values past a
    // day do not wrap round, so 30 hours give 00:00 and not 06:00.
    const QList<QPair<QString, QString>> casos{{QStringLiteral("2"), QStringLiteral("02:00")},
                                               {QStringLiteral("0.5"), QStringLiteral("00:30")},
                                               {QStringLiteral("0.0166666667"), QStringLiteral("00:00")},
                                               {QStringLiteral("1.999"), QStringLiteral("01:59")},
                                               {QStringLiteral("23.99"), QStringLiteral("23:59")},
                                               {QStringLiteral("30"), QStringLiteral("00:00")},
                                               {QStringLiteral("150"), QStringLiteral("00:00")}};
    for (const auto &[horas, texto] : casos)
        EXPECT_EQ(HorasSexagesimales(Decimal::FromString(horas)), texto) << horas;
}

TEST_F(DocumentoOF, TimesAndRatesOfAnOperation)
{
    struct Caso
    {
        const char *Nombre;
        QString Unidad, R, Q, Actividades;
        QString Linea; // total, unit, per hour, minimum, maximum, the three "hh:nn"
    };
    // With Horas, R is hours per piece: 10 pieces at 2 hours take 20, and the limits are times, 2
    // × 100 / 75 = 2.6666666667 and 2 × 100 / 125 = 1.6. With P/Hora, R is a rate: 30 / 60 = 0.5
    // hours, and the limits are rates, 60 × 75 / 100 = 45 and 60 × 125 / 100 = 75. A standard
    // activity of 0 leaves both limits blank, and a rate of 0 leaves both times blank, though
    // their hh:nn columns still read 00:00.
    const QList<Caso> casos{
        {"2 hours a piece", QStringLiteral("Horas"), QStringLiteral("2"), QStringLiteral("10"),
         QStringLiteral("75, 125, 100"), QStringLiteral("20|2|0.5|2.6666666667|1.6|00:30|20:00|02:00")},
        {"60 pieces an hour", QStringLiteral("P/Hora"), QStringLiteral("60"), QStringLiteral("30"),
         QStringLiteral("75, 125, 100"), QStringLiteral("0.5|0.0166666667|60|45|75|00:30|00:30|00:00")},
        {"no standard activity", QStringLiteral("P/Hora"), QStringLiteral("60"), QStringLiteral("30"),
         QStringLiteral("75, 125, 0"), QStringLiteral("0.5|0.0166666667|60|||00:30|00:30|00:00")},
        {"no rate", QStringLiteral("P/Hora"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("75, 125, 100"),
         QStringLiteral("||0|0|0|00:30|00:00|00:00")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        const QStringList a = caso.Actividades.split(QStringLiteral(", "));
        // The activities belong to the production settings, not to the order, so they are set anew
        // for each case.
        Produccion(
            QStringLiteral("ActividadMinima = %1, ActividadMaxima = %2, ActividadStandard = %3").arg(a[0], a[1], a[2]));
        Empresa(QStringLiteral("UPDATE OORDEN SET UnidadTiempo = ?, TiempoEjecucionPrev = ?, Cantidad = ? WHERE "
                               "NumeroSecuencia = 10"),
                {caso.Unidad, Decimal::FromString(caso.R).ToVariant(), Decimal::FromString(caso.Q).ToVariant()});
        TOpcionesDocumentoOF opciones;
        // Stops the walk after operation 10. Without materials that leaves three lines: the
        // article heading, the operation and a blank line. The operation is therefore lines[1].
        opciones.HastaSecuencia = 10;
        opciones.ListarMateriales = false;
        const QList<QVariantMap> lineas = LineasDocumentoOF(500, opciones);
        // Ends the test if the walk gave another number of lines, before lines[1] is read.
        ASSERT_EQ(lineas.size(), 3);
        EXPECT_EQ(Columnas({lineas[1]},
                           {QStringLiteral("TiempoEjecucionPrev"), QStringLiteral("TiempoEjecucionUnitario"),
                            QStringLiteral("ProduccionHora"), QStringLiteral("ProduccionMinima"),
                            QStringLiteral("ProduccionMaxima"), QStringLiteral("TiempoPreparacionPrevSexa"),
                            QStringLiteral("TiempoEjecucionPrevSexa"), QStringLiteral("TiempoEjecucionUnitarioSexa")}),
                  QStringList{caso.Linea});
    }
}

TEST_F(DocumentoOF, TheWalkWritesHeadingsOperationsAlternativesAndMaterials)
{
    Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (77, 'Taller')"));
    Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, Modalidad) VALUES ('P1', 'Documento'), ('P2', 'Visual')"));
    // One operation can carry several control codes, one to a line. Each gives its own line in
    // ModalidadGama: the one for P1, of kind Documento, comes out empty, and the one for P2 reads
    // Visual.
    Empresa(QStringLiteral("UPDATE OORDEN SET CodigoGama = ? WHERE NumeroSecuencia = 10"),
            {QStringLiteral("P1\r\nP2")});
    // One alternative for each operation, so the sheet must place each directly below its own
    // operation, marked Alt in place of the operation number.
    Empresa(
        QStringLiteral("INSERT INTO OORDALT (NumeroOrden, NumeroSecuencia, Linea, CodigoProceso, TipoOperacion, "
                       "UnidadTiempo, TiempoEjecucionPrev, Tarifa) VALUES (500, 10, 1, 'P1', 'Interna', 'Horas', 0.1, "
                       "30), (500, 20, 1, '78', 'Externa', 'Horas', 0, 5)"));
    // Purchase lines of the external operation, and of M1 for this order and for order 5001.
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, Destino) VALUES (120, 1, "
                           "'OF:500/20', 'OF:500/20'), (131, 3, 'OF:500/20', 'OF:500/20'), (140, 1, 'M1', 'OF:5001'), "
                           "(141, 2, 'M1', 'OF:500/10')"));
    const QStringList columnas{QStringLiteral("Linea"),           QStringLiteral("NumeroSecuencia"),
                               QStringLiteral("NumeroOperacion"), QStringLiteral("Descripcion"),
                               QStringLiteral("Cantidad"),        QStringLiteral("ModalidadGama"),
                               QStringLiteral("PedidosCompra"),   QStringLiteral("NumeroPedidoProveedor"),
                               QStringLiteral("Observaciones")};
    TOpcionesDocumentoOF opciones;
    // Operation 20 collects both of its purchase lines as 120/1,131/3. M1 takes order 141 but not
    // 140, because OF:5001 merely begins with the same digits as OF:500. W1 has no purchase and
    // shows 0. Material quantities are for the whole order: 10 pieces with 2 of M1 each make 20,
    // and 10 with 0.1 of W1 make 1. Observaciones gives the operation number and the quantity per
    // piece.
    EXPECT_EQ(Columnas(LineasDocumentoOF(500, opciones), columnas),
              (QStringList{QStringLiteral("1|||Artículo: A  Art A|||||"),
                           QStringLiteral("2|10|1|\r\n|10|\r\nVisual\r\n|||"), QStringLiteral("3|10|Alt|\r\n|||||"),
                           QStringLiteral("4||||||||"), QStringLiteral("5|20|2|\r\n|10||120/1,131/3||"),
                           QStringLiteral("6|20|Alt|\r\n|||||"), QStringLiteral("7||||||||"),
                           QStringLiteral("8||||||||"), QStringLiteral("9|||M A T E R I A L E S|||||N.Op. - Cantidad"),
                           QStringLiteral("10|||M1  Art M1\r\n|20|||141|   1           2"),
                           QStringLiteral("11|||W1  Art W1\r\n|1|||0|   1         0.1")}));
    // Without external operations nor materials: neither the bought operation nor its alternatives.
    opciones.ImprimirOperacionesExternas = false;
    opciones.ListarMateriales = false;
    // What remains is the heading, operation 10, its alternative and the closing blank line.
    EXPECT_EQ(
        Columnas(LineasDocumentoOF(500, opciones),
                 {QStringLiteral("NumeroSecuencia"), QStringLiteral("NumeroOperacion")}),
        (QStringList{QStringLiteral("|"), QStringLiteral("10|1"), QStringLiteral("10|Alt"), QStringLiteral("|")}));
}

} // namespace
} // namespace qvn::test
