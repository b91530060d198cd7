// The tax-reporting regimes of the general parameters and the purge of the
// record-access history.
#include "ModuloFixture.h"

#include <ClientDataSet.h>
#include <Clock.h>
#include <ConexionInicial.h>
#include <Encriptacion.h>
#include <Field.h>

using namespace genew;
using namespace genew::test;
using namespace qvn;

namespace {

struct CasoRegimen
{
    const char *organismo;
    const char *ticketBAI, *ticketBAITransitorio, *batuz, *batuzTransitorio, *sdh;
};

class Parametros : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // Tables are company tables only when the general database has a name.
        ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    }
    QVariant Escalar(const QString &sentencia)
    {
        auto consulta = modulo->Conexion(QStringLiteral("Database"))->Conexion()->Prepare(sentencia);
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
    void Empresa(const QString &configuracion)
    {
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Configuracion) VALUES (7, 'E7', ?)"),
                {configuracion});
        SesionAplicacion.CodigoEmpresa = 7;
    }
    void Empresa7()
    {
        Modulo();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAFACT")}));
    }
    void Ejecutar(const QString &sentencia, const QVariantList &valores = {})
    {
        modulo->Conexion(QStringLiteral("Database"))->Conexion()->Execute(sentencia, valores);
    }
};

} // namespace

TEST(RegimenesTributarios, TheAuthorityTextDecidesEachRegime)
{
    const CasoRegimen casos[] = {
        {"Hacienda Foral de Bizkaia (T)", "SI", "SI", "SI", "SI", "NO"},
        {"Hacienda Foral de Bizkaia", "SI", "NO", "SI", "NO", "NO"},
        {"Diputación Foral de Araba (T)", "SI", "SI", "NO", "NO", "NO"},
        {"Gipuzkoa", "SI", "NO", "NO", "NO", "NO"},
        {"bizkaia (T)", "NO", "NO", "NO", "NO", "NO"}, // the names are compared exactly
        {"AEAT - SDH", "NO", "NO", "NO", "NO", "SI"},
        {"(T)", "NO", "NO", "NO", "NO", "NO"},
        {"", "NO", "NO", "NO", "NO", "NO"},
    };
    for (const CasoRegimen &c : casos) {
        const TRegimenesTributarios r = CalcularRegimenesTributarios(QString::fromUtf8(c.organismo), {}, {});
        SCOPED_TRACE(c.organismo);
        EXPECT_EQ(r.OrganismoTributario, QString::fromUtf8(c.organismo));
        EXPECT_EQ(r.TieneTicketBAI, c.ticketBAI);
        EXPECT_EQ(r.TieneTicketBAITransitorio, c.ticketBAITransitorio);
        EXPECT_EQ(r.TieneBATUZ, c.batuz);
        EXPECT_EQ(r.TieneBATUZTransitorio, c.batuzTransitorio);
        EXPECT_EQ(r.TieneSDH, c.sdh);
        EXPECT_EQ(r.TieneBATUZEnFacturacion, "SI");
        EXPECT_EQ(r.TieneDeCA, "SI");
    }
}

TEST(RegimenesTributarios, LogSwitchesComeFromTheirSections)
{
    const QString sdh = QStringLiteral("[General]\r\nLOGSDH=NO\r\n[SDH]\r\nLOGSDH=SI\r\n");
    const QString transporte = QStringLiteral("[DeCA]\r\nLOGDeCA=SI\r\n");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), sdh, transporte).TieneLOGSDH, "SI");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), sdh, transporte).TieneLOGDeCA, "SI");
    // SDH applies but the parameters have no such section: empty, not "NO".
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), QStringLiteral("[General]\r\nLOGSDH=SI\r\n"), {})
                  .TieneLOGSDH,
              QString());
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("Bizkaia"), sdh, {}).TieneLOGSDH, "NO");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("Bizkaia"), sdh, {}).TieneLOGDeCA, QString());
}

TEST_F(Parametros, TheCompanyKeepsItsAuthorityScrambledAndTheDemoModeReplacesIt)
{
    Empresa7();
    Empresa(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + QLatin1Char('=') +
            EncriptarTextoQVN(QStringLiteral("Bizkaia (T)")) + QStringLiteral("\r\nOtro=1"));
    Ejecutar(
        QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario, CfgTransporte) VALUES (1, '', ?)"),
        {QStringLiteral("[DeCA]\r\nLOGDeCA=NO")});
    Ejecutar(
        QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario, CfgTransporte) VALUES (2, '', ?)"),
        {QStringLiteral("[DeCA]\r\nLOGDeCA=SI")});
    TRegimenesTributarios r = modulo->RegimenesTributarios();
    EXPECT_EQ(r.OrganismoTributario, QStringLiteral("Bizkaia (T)"));
    EXPECT_EQ(r.TieneBATUZTransitorio, "SI");
    EXPECT_EQ(r.TieneLOGDeCA, "SI"); // the latest parameters row

    modulo->OrganismoTributarioDemo = QStringLiteral("Araba");
    EXPECT_EQ(modulo->RegimenesTributarios().OrganismoTributario, QStringLiteral("Bizkaia (T)"));
    ParametrosAplicacion.ModoDemo = QStringLiteral("Pruebas,TicketBAIDemo");
    r = modulo->RegimenesTributarios();
    EXPECT_EQ(r.OrganismoTributario, QStringLiteral("Araba"));
    EXPECT_EQ(r.TieneBATUZ, "NO");
}

TEST_F(Parametros, CalcFieldsFillTheCalculatedFieldsOfTheRow)
{
    Empresa7();
    Empresa(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + QLatin1Char('=') +
            EncriptarTextoQVN(QStringLiteral("Gipuzkoa (T)")));
    TComponent propietario;
    auto *parametros = new TClientDataSet(&propietario);
    new TField(&propietario, parametros, QStringLiteral("IdRegistro"), TFieldType::ftInteger);
    auto *organismo = new TField(&propietario, parametros, QStringLiteral("OrganismoTributario"), TFieldType::ftString,
                                 100, TFieldKind::fkCalculated);
    auto *transitorio = new TField(&propietario, parametros, QStringLiteral("TieneTicketBAITransitorio"),
                                   TFieldType::ftString, 2, TFieldKind::fkCalculated);
    parametros->SetOnCalcFields([this](TDataSet *DataSet) { modulo->ParamGeneralesCalcFields(DataSet); });
    parametros->CreateDataSet();
    parametros->Append();
    parametros->FieldByName(QStringLiteral("IdRegistro"))->SetAsInteger(1);
    parametros->Post();
    EXPECT_EQ(organismo->AsString(), QStringLiteral("Gipuzkoa (T)"));
    EXPECT_EQ(transitorio->AsString(), QStringLiteral("SI"));
}

TEST_F(Parametros, AccessHistoryKeepsTheHorizonInWeeks)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("REGACCES")}));
    Clock::Set(QDateTime(QDate(2026, 3, 20), QTime(10, 30)));
    const struct
    {
        const char *clave;
        QDateTime fecha;
    } filas[] = {
        {"viejo", QDateTime(QDate(2026, 3, 5), QTime(23, 59))},
        {"limite", QDateTime(QDate(2026, 3, 6), QTime(0, 0))},
        {"reciente", QDateTime(QDate(2026, 3, 19), QTime(8, 0))},
    };
    for (const auto &f : filas)
        Ejecutar(QStringLiteral("INSERT INTO REGACCES (NombreTabla, ClaveTabla, Fecha, CodigoUsuario) "
                                "VALUES ('PEDIDO', ?, ?, 'ADMIN')"),
                 {QString::fromUtf8(f.clave), f.fecha});
    ParametrosAplicacion.RegistroAccesoHorizonte = 0;
    modulo->LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM REGACCES")).toInt(), 3);
    ParametrosAplicacion.RegistroAccesoHorizonte = 2;
    modulo->LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM REGACCES")).toInt(), 2);
    EXPECT_EQ(Escalar(QStringLiteral("SELECT MIN(ClaveTabla) FROM REGACCES")).toString(), QStringLiteral("limite"));
    Clock::Reset();
}
