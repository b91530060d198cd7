// The quotation data module: the global state from the line states, the
// number of a new quotation (plain with the web block, by series), the next
// visit, the totals through the database function and the revision history.
#include "OfertasFixture.h"

#include <quotations/RegistroOfertas.h>
#include <sales/IrregularidadesComercial.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class EstadoOfertas : public OfertasFixture
{
};

TEST_F(EstadoOfertas, GlobalStateFromLines)
{
    // The rows pin which line state wins when a quotation has several. Solicitada beats Ofertada,
    // Ofertada beats Denegada, and Sustituida beats Aceptada. With accepted and denied lines
    // alone, or with no lines at all, the state is Resuelta.
    struct Caso
    {
        QStringList Lineas;
        const char *Esperado;
    } Casos[] = {
        {{}, "Resuelta"},
        {{QStringLiteral("Aceptada"), QStringLiteral("Sustituida")}, "Sustituida"},
        {{QStringLiteral("Denegada"), QStringLiteral("Ofertada")}, "Ofertada"},
        {{QStringLiteral("Ofertada"), QStringLiteral("Solicitada")}, "Solicitada"},
        {{QStringLiteral("Aceptada"), QStringLiteral("Denegada")}, "Resuelta"},
        {{QStringLiteral("Aceptada"), QStringLiteral("Aceptada")}, "Resuelta"},
    };
    int Numero = 0;
    // Each case gets a quotation of its own, numbered from 1, and its lines are numbered from 1 in
    // list order. The state is read back from the OFERTA row, so what was stored is checked as
    // well as the returned success.
    for (const Caso &C : Casos) {
        Oferta(++Numero);
        int L = 0;
        for (const QString &Estado : C.Lineas)
            Linea(Numero, ++L, Estado);
        EXPECT_TRUE(ofertas->AsignaEstadoOferta(Numero)) << Numero;
        EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = ?", {Numero}), C.Esperado) << Numero;
    }
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST_F(EstadoOfertas, ZeroMissingAndFailedCount)
{
    // Number 0 counts as success with nothing to do, while 77, which was never inserted, returns
    // false. Neither case shows a message, unlike the failed read below.
    EXPECT_TRUE(ofertas->AsignaEstadoOferta(0));
    EXPECT_FALSE(ofertas->AsignaEstadoOferta(77));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());

    // A count that cannot be read leaves the state as it was, and says so.
    Oferta(5);
    Linea(5, 1, QStringLiteral("Aceptada"));
    // With the lines table gone the count cannot run. One accepted line would otherwise give
    // Resuelta, so finding Ofertada afterwards shows that the state was not rewritten.
    Empresa("DROP TABLE LOFERTA");
    EXPECT_FALSE(ofertas->AsignaEstadoOferta(5));
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 5"), "Ofertada");
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ El estado de la Oferta no ha sido asignado !")));
}

TEST_F(EstadoOfertas, LineBackToOffered)
{
    Oferta(3);
    Linea(3, 1, QStringLiteral("Aceptada"));
    EXPECT_TRUE(ofertas->AsignaEstadoOfertadaLOferta(0, 1));
    EXPECT_TRUE(ofertas->AsignaEstadoOfertadaLOferta(3, 1));
    EXPECT_EQ(Texto("SELECT Estado FROM LOFERTA WHERE NumeroOferta = 3"), "Ofertada");
}

class NumeracionOfertas : public OfertasFixture
{
};

TEST_F(NumeracionOfertas, PlainWithWebBlock)
{
    EXPECT_EQ(ofertas->NuevoNumeroOferta(-1), 1);
    // The block is 5000 to 5999. PARAGENE is changed by SQL behind an open table, so
    // RefrescarTabla has to reread it before the numbering sees the limits.
    Empresa("UPDATE PARAGENE SET RangoOfertasWebDesde = 5000, RangoOfertasWebHasta = 5999");
    Modulo().RefrescarTabla(Modulo().ParamGenerales);
    struct Caso
    {
        int Existente, Esperado;
    } Casos[] = {{120, 121}, {4999, 6000}, {5500, 6000}, {7000, 7001}};
    // The quotations accumulate, so the cases must stay in ascending order. After 4999 the next
    // number would be 5000, inside the block, and the answer jumps to 6000; after 5500 it would be
    // 5501 and jumps to 6000 too. From 7000 on the count is plain again.
    for (const Caso &C : Casos) {
        Oferta(C.Existente);
        EXPECT_EQ(ofertas->NuevoNumeroOferta(-1), C.Esperado) << C.Existente;
    }
}

TEST_F(NumeracionOfertas, BySeries)
{
    Empresa("UPDATE PARAOCLI SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6), (3, 2), (7, 4)");
    Oferta(7999);
    struct Caso
    {
        // Existente 0 inserts nothing before asking. Series 12 with 6 digits leaves four for the
        // counter, so it starts at 120001 and follows 120005 with 120006. Series 7 has 4 digits
        // and 7999 is already taken, so the result is -1 and not 8000.
        int Serie, Existente, Esperado;
    } Casos[] = {
        {12, 0, 120001}, {12, 120005, 120006}, {3, 0, 300000001}, // 2 digits count as 9
        {7, 0, -1},                                               // 7000 to 7999: full, never the next series' number
        {99, 0, -1},                                              // unknown
    };
    for (const Caso &C : Casos) {
        if (C.Existente)
            Oferta(C.Existente);
        EXPECT_EQ(ofertas->NuevoNumeroOferta(C.Serie), C.Esperado) << C.Serie;
    }
}

class VisitasOfertas : public OfertasFixture
{
protected:
    // Makes each case independent: old visits go, at most one new one is added, and the customer's
    // stored next visit is cleared, because a stored date of today or later would be returned in
    // place of a computed one.
    QString Proxima(const QString &Dias, int Frecuencia, const QString &UltimaVisita)
    {
        Empresa("DELETE FROM VISITA");
        if (!UltimaVisita.isEmpty())
            Empresa("INSERT INTO VISITA (NumeroVisita, CodigoCliente, Fecha) VALUES (1, 1, ?)", {UltimaVisita});
        Empresa("UPDATE CLIENTE SET DiasVisita = ?, FrecuenciaVisita = ?, FechaProximaVisita = NULL",
                {Dias, QString::number(Frecuencia)});
        return ofertas->FechaProximaVisita(1).ToQDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
};

TEST_F(VisitasOfertas, NextVisit)
{
    // The clock is fixed because the last case counts from today: Monday 13 May, whose next
    // Tuesday is the 14th. The others count from the last visit, such as 6 May plus 14 days, which
    // is Monday 20 and moves on to Wednesday 22.
    Clock::Set(QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    struct Caso
    {
        const char *Dias;
        int Frecuencia;
        const char *Ultima, *Esperada;
    } Casos[] = {
        {"X,V", 14, "2024-05-06", "22/05/2024"}, // candidate Monday 20: Wednesday
        {"L", 2, "2024-05-13", "20/05/2024"},    // candidate Wednesday 15: next Monday
        {"V,L", 1, "2024-05-13", "17/05/2024"},  // W 2: Friday of the same week
        {"", 2, "2024-05-13", "19/05/2024"},     // no days: Sunday of its week
        {"M", 0, "", "14/05/2024"},              // no visits: from today
    };
    for (const Caso &C : Casos)
        EXPECT_EQ(Proxima(QString::fromLatin1(C.Dias), C.Frecuencia, QString::fromLatin1(C.Ultima)), C.Esperada)
            << C.Dias;
    EXPECT_TRUE(ofertas->FechaUltimaVisita(1).IsEmpty()); // the last case left no visits

    // A stored next visit of today or later stands.
    Empresa("UPDATE CLIENTE SET FechaProximaVisita = '2024-05-13'");
    EXPECT_EQ(ofertas->FechaProximaVisita(1).ToQDate(), QDate(2024, 5, 13));
    EXPECT_TRUE(ofertas->FechaProximaVisita(0).IsEmpty());
    EXPECT_TRUE(ofertas->FechaProximaVisita(55).IsEmpty());
}

class TotalesOfertas : public OfertasFixture
{
protected:
    TTotalesOferta Totales(int Numero)
    {
        TTotalesOferta T;
        ofertas->CalculaTotalesOferta(Numero, T);
        return T;
    }
    static QString Dos(const Decimal &Valor) { return Valor.Rescaled(2).ToString(); }
};

TEST_F(TotalesOfertas, MainRoadQuotationAndFunctionText)
{
    Empresa("INSERT INTO ARTICULO (Codigo, MasaNeta) VALUES ('A-001', 1.5)");
    // An amount of 100.00 less 10% is a base of 90.00; 21% of it is 18.90 and the total 108.90.
    // Ten units of 1.5 net mass give 15.00.
    Oferta(1, QStringLiteral("DtoComercial = 10"));
    Linea(1, 1, QStringLiteral("Ofertada"), "10", "100.00", "21", QStringLiteral("A-001"));
    const TTotalesOferta T = Totales(1);
    EXPECT_EQ(Dos(T.Subtotal), "100.00");
    EXPECT_EQ(Dos(T.ImporteDtoComercial), "10.00");
    EXPECT_EQ(Dos(T.BaseImponible), "90.00");
    EXPECT_EQ(Dos(T.Impuestos), "18.90");
    EXPECT_EQ(Dos(T.TotalOferta), "108.90");
    EXPECT_EQ(Dos(T.BaseImponible1), "90.00");
    EXPECT_EQ(Dos(T.PorcentajeIVA1), "21.00");
    EXPECT_EQ(Dos(T.ImporteIVA1), "18.90");
    EXPECT_EQ(Dos(T.TotalPesoNeto), "15.00");
    // The function returns one Name=Value pair per CRLF-ended line. The this-> is needed because
    // the local variable Texto hides the fixture's method inside its own initialiser.
    const QString Texto = this->Texto("SELECT dbo.fnZembro_CalculaTotalesOferta('1', '')");
    EXPECT_TRUE(Texto.contains(QStringLiteral("TotalOferta=108.90\r\n"))) << qPrintable(Texto);
    EXPECT_TRUE(Texto.contains(QStringLiteral("PorcentajeRGO1=0\r\n"))) << qPrintable(Texto);

    // Quotation 0 leaves the record as it was.
    TTotalesOferta Previo;
    Previo.TotalOferta = Decimal(7);
    ofertas->CalculaTotalesOferta(0, Previo);
    EXPECT_EQ(Previo.TotalOferta.ToString(), "7");
}

TEST_F(TotalesOfertas, FourRatesEcoLinesAndBaseCurrency)
{
    // Four VAT combinations: three detailed, all four in the base, taxes and total.
    Oferta(2);
    Linea(2, 1, QStringLiteral("Ofertada"), "1", "100", "21");
    Linea(2, 2, QStringLiteral("Ofertada"), "1", "100", "10");
    Linea(2, 3, QStringLiteral("Ofertada"), "1", "100", "4");
    Linea(2, 4, QStringLiteral("Ofertada"), "1", "100", "0");
    // Tax is 21 + 10 + 4 + 0 = 35.00 on a base of 400.00. The third detail holds the 4% rate, and
    // the 0% line still adds its 100 to the base.
    TTotalesOferta T = Totales(2);
    EXPECT_EQ(Dos(T.BaseImponible), "400.00");
    EXPECT_EQ(Dos(T.Impuestos), "35.00");
    EXPECT_EQ(Dos(T.TotalOferta), "435.00");
    EXPECT_EQ(Dos(T.PorcentajeIVA3), "4.00");

    // Eco-tax lines from 9000 count only with the tax.
    Oferta(3);
    Linea(3, 1, QStringLiteral("Ofertada"), "1", "100");
    Linea(3, 9000, QStringLiteral("Ofertada"), "1", "2");
    EXPECT_EQ(Dos(Totales(3).BaseImponible), "100.00");
    Empresa("INSERT INTO PARAFACT (IdRegistro, TieneImpuestoEcologico) VALUES (1, 'SI')");
    EXPECT_EQ(Dos(Totales(3).BaseImponible), "102.00");

    // In the base currency at the quotation's rate.
    Oferta(4, QStringLiteral("CodigoMoneda = 2, Cambio = 1.1"));
    Linea(4, 1, QStringLiteral("Ofertada"), "1", "110.00", "0");
    // The amount of 110.00 times the rate 1.1 is 121.00. LeerTotalesOferta turns the function's
    // text back into the record.
    EXPECT_EQ(LeerTotalesOferta(Texto("SELECT dbo.fnZembro_CalculaTotalesOferta('4', 'EnMonedaBase')"))
                  .TotalOferta.Rescaled(2)
                  .ToString(),
              "121.00");
}

class HistorialOfertas : public OfertasFixture
{
};

TEST_F(HistorialOfertas, OriginWithoutRevisionsAndRevision)
{
    QList<THistorialRevisiones> Abiertos;
    // The hook takes the place of opening the history form and records what it is given. Quotation
    // 100 opens nothing until 120 names it as origin; then either number leads to origin 100. The
    // hook refers to a local list, so it is cleared at the end.
    TMDOfertas::Ganchos().AbrirHistorialRevisiones = [&](const THistorialRevisiones &H) { Abiertos << H; };
    Oferta(100);
    ofertas->VerHistorialRevisionesOferta(100, QStringLiteral("Tag1"));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("La oferta N.100 no tiene revisiones")});
    EXPECT_TRUE(Abiertos.isEmpty());

    Oferta(120, QStringLiteral("NumeroOfertaOrigen = 100"));
    ofertas->VerHistorialRevisionesOferta(120, QStringLiteral("Tag1"));
    ASSERT_EQ(Abiertos.size(), 1);
    EXPECT_EQ(Abiertos[0].NumeroOfertaOrigen, 100);
    EXPECT_EQ(Abiertos[0].Opciones, "Show,Tag1");
    EXPECT_EQ(Abiertos[0].FechaOferta.ToQDate(), QDate(2024, 5, 6));
    ofertas->VerHistorialRevisionesOferta(100, QString());
    ASSERT_EQ(Abiertos.size(), 2);
    EXPECT_EQ(Abiertos[1].NumeroOfertaOrigen, 100);
    TMDOfertas::Ganchos().AbrirHistorialRevisiones = nullptr;
}

} // namespace

namespace {

// The irregularity search recomputes a quotation's state through the hook the module installs.
TEST_F(EstadoOfertas, IrregularitySearchHook)
{
    RegistrarModulosOfertas();
    Oferta(9);
    Linea(9, 1, QStringLiteral("Aceptada"));
    ASSERT_TRUE(GanchosComercial().AsignaEstadoOferta);
    // The hook answers with an empty text on success, where AsignaEstadoOferta itself returns
    // true.
    EXPECT_EQ(GanchosComercial().AsignaEstadoOferta(9), QString());
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 9"), "Resuelta");
}

} // namespace
