// The SELECT of the general search: its exact text, and what it finds on a
// customer table for each way of searching, typed metacharacters included.
#include "BusquedaFixture.h"

#include <genew/data/Funciones.h>
#include <genew/search/ConsultaBusqueda.h>

using namespace qvn;
using namespace qvn::test;

namespace {

const QStringList kCampos{QStringLiteral("Codigo,ftInteger,4"),     QStringLiteral("Nombre,ftString,60"),
                          QStringLiteral("Poblacion,ftString,40"),  QStringLiteral("Notas,ftMemo,10"),
                          QStringLiteral("FechaAlta,ftDateTime,8"), QStringLiteral("Importe,ftFloat,17"),
                          QStringLiteral("HoraVisita,ftDateTime,8")};

QStringList FiltroVacio()
{
    QStringList filtro;
    for (const QString &campo : kCampos)
        filtro << campo.section(QLatin1Char(','), 0, 0) + QLatin1Char('=');
    return filtro;
}

TConsultaBusqueda Consulta(const QString &texto, const QStringList &valores = {},
                           const QString &maximo = QStringLiteral("100"))
{
    TConsultaBusqueda c;
    c.NombreTabla = QStringLiteral("CLIENTE");
    c.ListaCampos = kCampos;
    c.FiltroCampos = FiltroVacio();
    for (const QString &v : valores)
        AsignarValorLista(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1), c.FiltroCampos);
    if (texto.startsWith(QLatin1Char('*')))
        c.FiltroCampos = AsignarValoresDirectos(texto, FiltroVacio());
    c.Texto = texto;
    c.NumeroMaximo = maximo;
    c.CamposIndice = QStringLiteral("Codigo");
    return c;
}

using Busqueda = BusquedaFixture;

} // namespace

TEST(PatronBusqueda, AccentsAndCaseFoldToOnePatternAndTypedWildcardsMatchThemselves)
{
    EXPECT_EQ(PatronPalabra(QStringLiteral("garcía")), QStringLiteral("g[aá]rc[ií][aá]"));
    EXPECT_EQ(PatronPalabra(QStringLiteral("GARCIA")), QStringLiteral("g[aá]rc[ií][aá]"));
    EXPECT_EQ(PatronPalabra(QStringLiteral("10%_[x")), QStringLiteral("10[%][_][[]x"));
    EXPECT_EQ(PatronPalabra(QStringLiteral("Like:ab**cd")), QStringLiteral("[aá]b%cd"));
}

TEST(SentenciaBusqueda, TheExampleSearchReadsExactly)
{
    TConsultaBusqueda c;
    c.NombreTabla = QStringLiteral("CLIENTE");
    c.ListaCampos = {QStringLiteral("Codigo,ftInteger,4"), QStringLiteral("Nombre,ftString,60")};
    c.FiltroCampos = {QStringLiteral("Codigo="), QStringLiteral("Nombre=")};
    c.Texto = QStringLiteral("garcia");
    c.NumeroMaximo = QStringLiteral("100");
    c.CamposIndice = QStringLiteral("Codigo");
    EXPECT_EQ(
        SentenciaBusquedaGeneral(c),
        QStringLiteral("SELECT  TOP 100 *  FROM CLIENTE WHERE (( ISNULL(CAST(Codigo AS VARCHAR(MAX)), '') + ' ' +  "
                       "ISNULL(CAST(Nombre AS VARCHAR(MAX)), '') LIKE '%g[aá]rc[ií][aá]%'))  ORDER BY Codigo"));
    c.NumeroMaximo = QStringLiteral("Todos");
    EXPECT_FALSE(SentenciaBusquedaGeneral(c).contains(QLatin1String("TOP")));
    c.NumeroMaximo = QStringLiteral("muchos");
    EXPECT_TRUE(SentenciaBusquedaGeneral(c).startsWith(QLatin1String("SELECT  TOP 100 ")));
}

TEST(SentenciaBusqueda, PerColumnConditionsByKindOfValue)
{
    const QStringList campos{QStringLiteral("Codigo,ftInteger,4"), QStringLiteral("Notas,ftMemo,10")};
    EXPECT_EQ(CondicionFiltroCampos({QStringLiteral("Codigo=000123")}, campos),
              QStringLiteral(" (Codigo >= '000123') AND  (Codigo <= '000123') "));
    EXPECT_EQ(CondicionFiltroCampos({QStringLiteral("Notas=**prov**")}, campos),
              QStringLiteral(" ( CAST( Notas AS VARCHAR(MAX))  LIKE '%prov%') "));
    EXPECT_EQ(CondicionFiltroCampos({QStringLiteral("Codigo=¬>5")}, campos),
              QStringLiteral(" NOT ( (Codigo >= '5')) "));
    // A column the user may not see (not among the searchable ones) is never compared.
    EXPECT_EQ(CondicionFiltroCampos({QStringLiteral("Coste=1")}, campos), QString());
}

TEST_F(Busqueda, EachWayOfSearchingFindsItsRows)
{
    struct Caso
    {
        const char *texto;
        QStringList valores;
        QStringList codigos;
    };
    const QList<Caso> casos{
        {"garcía", {}, {"1", "2"}},
        {"GARCIA", {}, {"1", "2"}},
        {"madrid,sl", {}, {"1", "2", "3"}},
        {"&madrid,sl", {}, {"2", "3"}},
        {"&madrid,¬garcia", {}, {"3"}},
        {"*000123", {}, {"123"}},
        {"o'brien", {}, {"4"}},
        {"100%", {}, {"4"}},
        {"alfa_beta", {}, {"5"}},
        {"[nota]", {}, {"5"}},
        {"alfa**beta", {}, {"5", "6"}},
        {"", {"Notas=**proveedor**"}, {"3"}},
        {"", {"Codigo=2..4"}, {"2", "3", "4"}},
        {"", {"Poblacion=¬Madrid"}, {"3", "4", "5", "6", "123"}},
        {"", {"Nombre=O'Brien"}, {"4"}},
        {"", {"Nombre=Alfa_**"}, {"5"}},
        {"", {"FechaAlta=31/12/2024"}, {"1"}},
        {"", {"Importe=>12,5"}, {"1", "2"}},
        {"Buscar en Poblacion>> bilbao", {}, {"5", "6"}},
        {"Buscar en Oculta>> bilbao", {}, {"1", "2", "3", "4", "5", "6", "123"}},
    };
    for (const Caso &caso : casos) {
        const TConsultaBusqueda c = Consulta(QString::fromUtf8(caso.texto), caso.valores);
        ASSERT_TRUE(ValidarValoresCampos(c.FiltroCampos, c.ListaCampos)) << caso.texto;
        const QString sentencia = SentenciaBusquedaGeneral(c);
        EXPECT_EQ(Codigos(sentencia), caso.codigos) << caso.texto << " " << sentencia.toStdString();
    }
}

TEST_F(Busqueda, InvalidPerColumnValuesAreRefusedWithTheirWarning)
{
    struct Caso
    {
        const char *valor;
        const char *aviso;
    };
    for (const Caso &caso : {Caso{"Codigo=1..x", "¡El valor de Codigo es incorrecto! Repita por favor."},
                             Caso{"Codigo=1**2", "¡El valor de Codigo es incorrecto! Repita por favor."},
                             Caso{"FechaAlta=12/31/2024", "¡La fecha de Fecha Alta es incorrecta! Repita por favor."},
                             Caso{"HoraVisita=25:70", "¡La hora de Hora Visita es incorrecta! Repita por favor."}}) {
        mensajes.Mostrados.clear();
        const TConsultaBusqueda c = Consulta({}, {QString::fromUtf8(caso.valor)});
        EXPECT_FALSE(ValidarValoresCampos(c.FiltroCampos, c.ListaCampos)) << caso.valor;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(caso.aviso)}) << caso.valor;
    }
}
