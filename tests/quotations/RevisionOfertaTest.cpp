// A quotation copied or revised: the validity and origin of the new one, its
// set-up, the revised source and its open lines replaced (a resolved one kept),
// the lines' auxiliary routes following without their margins, and a route
// row that cannot be copied reported while the others go.
#include "OfertasFixture.h"

#include <quotations/RevisionOferta.h>
#include <sales/SentenciasVentas.h>

using namespace qvn;
using namespace qvn::test;

// Checks the two rules that need no database: the validity date of a new quotation and the origin
// number it records. The fixture below uses the same origin rule when it builds its request.
TEST(RevisionOferta, ValidityAndOrigin)
{
    // A month after 31 January would be 31 February. The days past the end run over into March:
    // February 2025 has 28, so the result is 3 March and not the 28th.
    EXPECT_EQ(ValidezNuevaOferta(QDate(2025, 1, 31)), QDate(2025, 3, 3));
    EXPECT_EQ(ValidezNuevaOferta(QDate(2024, 2, 10)), QDate(2024, 3, 10));
    EXPECT_EQ(ValidezNuevaOferta(QDate(2025, 4, 15)), QDate(2025, 5, 15));
    struct Caso
    {
        bool Revision;
        int Fuente, OrigenFuente, Origen;
    };
    // A revision keeps the first quotation of the chain: 120, itself from 100, gives 100; 100 with
    // no origin gives its own number. A plain copy records 0.
    for (const Caso &c : {Caso{true, 120, 100, 100}, Caso{true, 100, 0, 100}, Caso{false, 120, 100, 0}})
        EXPECT_EQ(OrigenNuevaOferta(c.Revision, c.Fuente, c.OrigenFuente), c.Origen) << c.Fuente;
}

namespace {

// Holds quotation 120, with one line in each of four states, and 121, the raw copy that
// PrepararNuevaOferta has to finish. Revision builds the request, and Estados and Lista condense
// the stored result into one string to compare.
class RevisionOfertaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                      QStringLiteral("COMPOAUX"), QStringLiteral("MARGNAUX")}));
        Oferta(120, QStringLiteral("NumeroOfertaOrigen = 100, EstadoGlobal = 'Ofertada'"));
        int linea = 1;
        for (const char *estado : {"Ofertada", "Solicitada", "Aceptada", "Denegada"})
            Linea(120, linea++, QString::fromLatin1(estado));
        // The copy the duplication service made under 121, states and dates as the source's.
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, EstadoGlobal, NumeroOfertaOrigen, FechaOferta) "
                "SELECT 121, CodigoCliente, EstadoGlobal, NumeroOfertaOrigen, FechaOferta FROM OFERTA WHERE "
                "NumeroOferta = 120");
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Estado) SELECT 121, Linea, Estado FROM LOFERTA WHERE "
                "NumeroOferta = 120");
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('120/1', 'A', 'R')");
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Descripcion) "
                "VALUES ('120/1', 'A', 'R', 10, 'Cortar'), ('120/2', 'A', 'R', 10, 'Soldar')");
        // Only here so that its absence under 121 can be checked.
        Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion) VALUES ('120/1', 1, 'Margen')");
    }
    // The date is 31 January so that the month overflow is also seen in the stored validity.
    // Passing false asks for a plain copy, whose origin becomes 0.
    TNuevaOferta Revision(bool Revision = true)
    {
        TNuevaOferta n;
        n.NumeroFuente = 120;
        n.Numero = 121;
        n.Revision = Revision;
        n.Origen = OrigenNuevaOferta(Revision, 120, 100);
        n.Fecha = QDate(2025, 1, 31);
        n.CodigoFPago = 3;
        n.PorcentajeIVAPortes = Decimal::FromString(u"21");
        return n;
    }
    // The one column of each row, joined by ",".
    static QString Lista(const QString &Sentencia, const QVariantList &Valores = {})
    {
        QStringList valores;
        // first() takes the value with the lowest column name, so the statement must select a
        // single column.
        for (const QVariantMap &fila : bd::Filas(Sentencia, Valores))
            valores << fila.first().toString();
        return valores.join(u',');
    }
    // Gives "global:line1,line2,..." in line order, header and lines in one comparison.
    QString Estados(int Numero)
    {
        return Texto(QStringLiteral("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = ?"), {Numero}) + u':' +
               Lista(QStringLiteral("SELECT Estado FROM LOFERTA WHERE NumeroOferta = ? ORDER BY Linea"), {Numero});
    }
};

} // namespace

TEST_F(RevisionOfertaTest, ARevisionReplacesItsSourceAndTakesItsRoutes)
{
    // The returned list names the route rows that could not be copied; empty means all went
    // through.
    EXPECT_EQ(PrepararNuevaOferta(Revision()), QStringList());
    // Only the open lines, offered or requested, are replaced; the accepted and the denied one
    // keep their state.
    EXPECT_EQ(Estados(120), QStringLiteral("Sustituida:Sustituida,Sustituida,Aceptada,Denegada"));
    // The copy had taken over the source's states, accepted and denied included; the new quotation
    // starts with every line offered.
    EXPECT_EQ(Estados(121), QStringLiteral("Ofertada:Ofertada,Ofertada,Ofertada,Ofertada"));
    // Style 103 writes day/month/year.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(NumeroOfertaOrigen AS VARCHAR(9)) + '|' + CONVERT(VARCHAR(10), "
                                   "FechaValidez, 103) + '|' + CAST(CodigoFPago AS VARCHAR(9)) FROM OFERTA WHERE "
                                   "NumeroOferta = 121")),
              QStringLiteral("100|03/03/2025|3"));
    EXPECT_EQ(Lista(QStringLiteral("SELECT NumeroDocumento FROM OPERAUX WHERE NumeroDocumento LIKE '121/%' ORDER BY "
                                   "NumeroDocumento")),
              QStringLiteral("121/1,121/2"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM RUTAAUX WHERE NumeroDocumento = '121/1'")),
              QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM MARGNAUX WHERE NumeroDocumento LIKE "
                                   "'121/%'")),
              QStringLiteral("0"))
        << "margins are not copied";
}

TEST_F(RevisionOfertaTest, APlainCopyOrAResolvedSourceKeepsTheSource)
{
    EXPECT_EQ(PrepararNuevaOferta(Revision(false)), QStringList());
    EXPECT_EQ(Estados(120), QStringLiteral("Ofertada:Ofertada,Solicitada,Aceptada,Denegada"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(NumeroOfertaOrigen AS VARCHAR(9)) FROM OFERTA WHERE NumeroOferta = "
                                   "121")),
              QStringLiteral("0"));

    // The first call ran with the same numbers, so routes under 121 are removed to let the second
    // one copy again.
    Empresa("DELETE FROM OPERAUX WHERE NumeroDocumento LIKE '121/%'");
    Empresa("DELETE FROM RUTAAUX WHERE NumeroDocumento LIKE '121/%'");
    Empresa("UPDATE OFERTA SET EstadoGlobal = 'Resuelta' WHERE NumeroOferta = 120");
    // A route row already under the new number cannot be copied again: told, the others copied.
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion) VALUES ('121/2', 'A', "
            "'R', 10)");
    // A row that fails is reported as table and document, and does not stop the rest.
    EXPECT_EQ(PrepararNuevaOferta(Revision()), QStringList{QStringLiteral("OPERAUX 121/2")});
    // A resolved header keeps its state, but its open lines are replaced all the same.
    EXPECT_TRUE(Estados(120).startsWith(u"Resuelta:Sustituida,Sustituida,Aceptada"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM OPERAUX WHERE NumeroDocumento = '121/1'")),
              QStringLiteral("1"));
}
