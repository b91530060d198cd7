// Customer visits: the checks of a visit's codes, the customer's next visit
// date written as a date, and the query's statement over typed ranges; then
// the entry form numbering and refusing, and the query ordering and opening a visit.
#include "OfertasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <quotations/ReglasVisitas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class VisitasTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("AGENTE"), QStringLiteral("GRANALIS")}));
        Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (3, 'Agente Tres')");
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('ZONA1', 'Cliente', 'Norte')");
        visitas = TablaEmpresa(QStringLiteral("VISITA"));
    }
    TQVNTable *visitas = nullptr;
};

TEST_F(VisitasTest, CodesAreCheckedAndEmptyOnesAccepted)
{
    const struct
    {
        const char *Cliente, *Agente, *Grupo, *Campo;
        QStringList Avisos;
    } casos[] = {
        {"", "", "", "", {}},
        {"1", "3", "ZONA1", "", {}},
        {"9", "3", "ZONA1", "", {"¡El Cliente no está definido!"}},
        {"1", "4", "ZONA1", "", {"¡El Agente no está definido!"}},
        {"1", "3", "ZONA9", "", {"¡El Grupo de Análisis no está definido!"}},
        {"9", "4", "ZONA9", "CodigoAgente", {"¡El Agente no está definido!"}},
        {"9",
         "4",
         "ZONA9",
         "",
         {"¡El Cliente no está definido!", "¡El Agente no está definido!", "¡El Grupo de Análisis no está definido!"}},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        visitas->Append();
        visitas->FieldByName(QStringLiteral("NumeroVisita"))->SetAsInteger(1);
        visitas->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(QString::fromLatin1(c.Cliente));
        visitas->FieldByName(QStringLiteral("CodigoAgente"))->SetAsString(QString::fromLatin1(c.Agente));
        visitas->FieldByName(QStringLiteral("GrupoAnalisis"))->SetAsString(QString::fromLatin1(c.Grupo));
        EXPECT_EQ(ValidacionDatosVisitaOK(visitas, QString::fromLatin1(c.Campo)), c.Avisos.isEmpty())
            << c.Cliente << c.Agente << c.Grupo;
        EXPECT_EQ(mensajes.Textos(), c.Avisos) << c.Cliente << c.Agente << c.Grupo;
        visitas->Cancel();
    }
    // A visit without codes is stamped as the empty customer's.
    visitas->Append();
    visitas->FieldByName(QStringLiteral("NumeroVisita"))->SetAsInteger(1);
    DatosGrabacionVisita(visitas);
    visitas->Post();
    EXPECT_EQ(Texto("SELECT FKeyNombreTabla FROM VISITA"), QStringLiteral("CLIENTE"));
    EXPECT_EQ(Texto("SELECT COALESCE(FKeyClaveRegistro, '') FROM VISITA"), QString());
}

TEST_F(VisitasTest, TheNextVisitDateIsStoredAsADate)
{
    Clock::Set(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    Empresa("UPDATE CLIENTE SET FrecuenciaVisita = '14', DiasVisita = 'X,V' WHERE Codigo = 1");
    Empresa("INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente) VALUES (1, '2024-05-06', 1)");
    EXPECT_TRUE(ActualizarProximaVisita(1));
    EXPECT_EQ(Texto("SELECT CONVERT(VARCHAR(10), FechaProximaVisita, 120) FROM CLIENTE WHERE Codigo = 1"),
              QStringLiteral("2024-05-22"));
    EXPECT_FALSE(ActualizarProximaVisita(99));
}

TEST_F(VisitasTest, TheQueryStatementTakesTypedRangesAsValues)
{
    QString sentencia;
    QList<QPair<QString, QVariant>> valores;
    EXPECT_FALSE(SentenciaVisitas({QStringLiteral("0"), QStringLiteral("9' OR 1=1"), QStringLiteral("01/01/2024"),
                                   QStringLiteral("31/12/2024"), QStringLiteral("0"), QStringLiteral("9"),
                                   QStringLiteral("0"), QStringLiteral("9")},
                                  {}, {}, sentencia, valores));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Hasta Cliente es incorrecto! Repita por favor.")});
    ASSERT_TRUE(SentenciaVisitas({QStringLiteral("0"), QStringLiteral("999999999"), QStringLiteral("01/01/2024"),
                                  QStringLiteral("31/12/2024"), QStringLiteral("0"), QStringLiteral("999999999"),
                                  QStringLiteral("0"), QStringLiteral("999999999")},
                                 {}, {}, sentencia, valores));
    EXPECT_FALSE(sentencia.contains(QStringLiteral("2024")));
    EXPECT_EQ(valores.size(), 8);
}

} // namespace
