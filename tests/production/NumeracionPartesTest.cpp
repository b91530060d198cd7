// Order numbers by series, serial-number ranges, default work reports and
// the conversions between times and activity levels.
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

// Checks how the production module numbers orders and serial ranges, writes default work reports
// and converts times by activity level. The tests start from the fixture's order 500, change
// parameters or rows, and compare what the module returns or stores with fixed figures. Parameter
// changes go through Produccion(), which also has the module re-read them. The tests that loop
// over cases first delete the orders other than 500, so one case does not count into the next.
class NumeracionPartes : public ProduccionFixture
{
};

TEST_F(NumeracionPartes, NextOrderNumberWithinItsSeries)
{
    // With series not switched on, the highest order is 500 and the argument 7 changes nothing.
    EXPECT_EQ(produccion->SiguienteNumeroOF(), 501);
    EXPECT_EQ(produccion->NuevoNumeroOF(7), 501);
    Produccion(QStringLiteral("Series = 'SI'"));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("SERIE")}));
    EXPECT_EQ(produccion->NuevoNumeroOF(7), -1); // no such series
    // The digits include the series code: 7 with four digits covers 7000 to 7999. Twelve digits do
    // not fit in an int, and the first number expected of series 8 has nine.
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 4), (8, 12)"));
    struct Caso
    {
        QList<int> Ordenes;
        int Serie, Siguiente;
    };
    // The highest number inside the series plus one is taken and gaps stay open: 7003 gives 7004
    // although 7001 and 7002 are free, and 8000 lies outside series 7.
    for (const Caso &c : QList<Caso>{{{}, 7, 7001},
                                     {{7000, 7003, 8000}, 7, 7004},
                                     {{}, 8, 800000001},
                                     // A full series has no number left: never the next series' first.
                                     {{7999}, 7, -1}}) {
        Empresa(QStringLiteral("DELETE FROM ORDEN WHERE Numero <> 500"));
        for (int numero : c.Ordenes)
            Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo) VALUES (?, 'A')"), {numero});
        EXPECT_EQ(produccion->NuevoNumeroOF(c.Serie), c.Siguiente) << c.Serie << " " << c.Ordenes.size();
    }
}

TEST_F(NumeracionPartes, SerialRangeFollowsTheArticlesLastNumberedOrder)
{
    struct Caso
    {
        QStringList Lotes; // of earlier orders, oldest first
        const char *Cantidad;
        QString Rango;
    };
    // An earlier "Auto" is passed over, so 00000010 leads to 00000011 and five pieces end at
    // 00000015. The width of the last range is kept, as in 0101-0110; without one it is eight
    // digits, starting at 1. A quantity of zero gives an empty range.
    for (const Caso &c : QList<Caso>{
             {{QStringLiteral("00000001-00000010"), QStringLiteral("Auto")}, "5", QStringLiteral("00000011-00000015")},
             {{QStringLiteral("0099-0100")}, "10", QStringLiteral("0101-0110")},
             {{}, "3", QStringLiteral("00000001-00000003")},
             {{}, "0", QString()}}) {
        Empresa(QStringLiteral("DELETE FROM ORDEN WHERE Numero <> 500"));
        // Rising numbers make the later entries of the list the later orders.
        int numero = 600;
        for (const QString &lote : c.Lotes)
            Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, NumeroLote) VALUES (?, 'S', ?)"),
                    {numero++, lote});
        EXPECT_EQ(produccion->SiguienteRangoNumerosSeriePorOF(QStringLiteral("S"), D(c.Cantidad)), c.Rango);
    }
}

TEST_F(NumeracionPartes, FinishingWithStandardDataReportsWhatIsLeft)
{
    // 100 pieces less the 60 reported leave 40, which at 0.05 hours each take 2 hours. The planned
    // set-up of 0.5 is already in the first report, so the new one has 0.
    Empresa(QStringLiteral("UPDATE OORDEN SET Cantidad = 100, TiempoEjecucionPrev = 0.05 WHERE NumeroSecuencia = 10"));
    Parte(R1(), 10, D("60"), D("0"), D("0.5"), D("3"), D("30"), D("0"), QStringLiteral("P1"), QStringLiteral("2"));
    const auto generado = [this] {
        // The first report has number 0, so the filter leaves the generated ones.
        return Filas(QStringLiteral("SELECT CodigoOperario, NumeroParte, CantidadTerminada, TiempoEjecucion, "
                                    "TiempoPreparacion, GradoAvance, Hora FROM PARTE WHERE NumeroParte <> 0"));
    };
    // The 700 ms are dropped from the stored time, and the one hour between start and end does not
    // replace the standard 2 hours.
    ASSERT_TRUE(produccion->GenerarPartePorDefecto(7, 500, 10, DiaMarzo(6), HoraDia(10, 0, 0).addMSecs(700),
                                                   DiaMarzo(6), HoraDia(11),
                                                   QStringLiteral("Finalizar Operacion con Datos Standard")));
    EXPECT_EQ(generado(), QStringList{QStringLiteral("7|1|40|2|0|3|1899-12-30T10:00:00.000")});
    // Posted: its bonus line is there.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BONO WHERE NumeroParte = 1")).toInt(), 1);

    Empresa(QStringLiteral("DELETE FROM PARTE WHERE NumeroParte = 1"));
    // In 'P/Hora' the figure is pieces per hour, so the quantity is divided by it: 40 / 20 = 2
    // hours again.
    Empresa(QStringLiteral("UPDATE OORDEN SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 20 WHERE NumeroSecuencia "
                           "= 10"));
    ASSERT_TRUE(produccion->GenerarPartePorDefecto(7, 500, 10, DiaMarzo(6), HoraDia(10), DiaMarzo(6), HoraDia(11),
                                                   QStringLiteral("Finalizar Operacion con Datos Standard")));
    EXPECT_EQ(generado(), QStringList{QStringLiteral("7|1|40|2|0|3|1899-12-30T10:00:00.000")});
}

TEST_F(NumeracionPartes, StartingAnOperationAlreadyReportedWritesNothing)
{
    GrabarR1();
    // True also covers the case with nothing to do; the count below shows that no row was added.
    EXPECT_TRUE(produccion->GenerarPartePorDefecto(7, 500, 10, DiaMarzo(6), HoraDia(10), DiaMarzo(6), HoraDia(11),
                                                   QStringLiteral("Iniciar Operacion")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 1);
    // An external operation's report has no operator.
    EXPECT_TRUE(produccion->GenerarPartePorDefecto(7, 500, 20, DiaMarzo(6), HoraDia(10), DiaMarzo(6), HoraDia(11),
                                                   QStringLiteral("Iniciar Operacion")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoOperario, GradoAvance, CantidadTerminada FROM PARTE WHERE "
                                   "NumeroSecuencia = 20")),
              QStringList{QStringLiteral("0|1|0")});
}

TEST_F(NumeracionPartes, ADefaultReportThatCannotBePostedLeavesNothing)
{
    // The failure comes at the bonus line, a step of the posting, so a report row stored before it
    // must be gone again for the count to be 0.
    SentenciaArchivo("CREATE TRIGGER FalloBono BEFORE INSERT ON BONO BEGIN SELECT RAISE(ABORT, 'sin bonos'); END");
    EXPECT_FALSE(produccion->GenerarPartePorDefecto(7, 500, 10, DiaMarzo(6), HoraDia(10), DiaMarzo(6), HoraDia(11),
                                                    QStringLiteral("Finalizar Operacion con Datos Standard")));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡Generación incorrecta del parte de "
                                             "trabajo!")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 0);
}

TEST_F(NumeracionPartes, TimesAndActivityLevels)
{
    Produccion(QStringLiteral("ActividadStandard = 100"));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CODIGOOP")}));
    Empresa(QStringLiteral("INSERT INTO CODIGOOP (Codigo, UnidadTiempo, TiempoBase, ActividadMaxima, "
                           "TiempoEjecucionPrev) VALUES ('H', 'Horas', 0.5, 125, 0.5), ('P', 'P/Hora', 20, 125, 0), "
                           "('Z', 'Horas', 0.5, 0, 0)"));
    // A higher activity shortens a time, 0.5 x 100 / 125 = 0.4, but raises a rate, 20 x 125 / 100
    // = 25. A maximum of 0 or an unknown code gives 0.
    EXPECT_EQ(produccion->TiempoMaximoOperacion(QStringLiteral("H")), D("0.4"));
    EXPECT_EQ(produccion->TiempoMaximoOperacion(QStringLiteral("P")), D("25"));
    EXPECT_EQ(produccion->TiempoMaximoOperacion(QStringLiteral("Z")), D("0"));
    EXPECT_EQ(produccion->TiempoMaximoOperacion(QStringLiteral("?")), D("0"));
    // 0.4 hours against the planned 0.5 is 80 on a standard of 100.
    EXPECT_EQ(produccion->ActividadMaximaCosto(QStringLiteral("H")), D("80"));
    // 2 x 100 / 80 = 2.5. An activity of 0 leaves the time as it is, with no division by zero.
    EXPECT_EQ(produccion->GetTiempoSegunActividad(D("2"), D("80")), D("2.5"));
    EXPECT_EQ(produccion->GetTiempoSegunActividad(D("2"), D("0")), D("2"));
    // "S/Centro" takes the centre's own activity and falls back on the standard 100 while there is
    // none; a number given as text is used as it stands.
    EXPECT_EQ(produccion->GetActividadCentro(QStringLiteral("P1"), QStringLiteral("S/Centro"), {}), D("100"));
    Empresa(QStringLiteral("UPDATE PROCESO SET Actividad = 90"));
    EXPECT_EQ(produccion->GetActividadCentro(QStringLiteral("P1"), QStringLiteral("S/Centro"), {}), D("90"));
    EXPECT_EQ(produccion->GetActividadCentro(QStringLiteral("P1"), QStringLiteral("115"), {}), D("115"));
    // The calendar choice gives the standard 100 and not the centre's 90, as the test sets up no
    // calendar.
    EXPECT_EQ(produccion->GetActividadCentro(QStringLiteral("P1"), QStringLiteral("S/Calendario"), {}), D("100"));
}

} // namespace
} // namespace qvn::test
