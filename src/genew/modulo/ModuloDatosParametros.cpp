// The calculated fields of the general parameters and the purge of the
// record-access history.
#include "ModuloDatos.h"

#include <Clock.h>
#include <DataSet.h>
#include <Encriptacion.h>
#include <Field.h>
#include <Funciones.h>
#include <ParametrosAplicacion.h>
#include <SqlEngine.h>

#include <QRegularExpression>

namespace genew {

using namespace qvn;

namespace {

QString SiNo(bool Valor)
{
    return Valor ? QStringLiteral("SI") : QStringLiteral("NO");
}

} // namespace

TRegimenesTributarios CalcularRegimenesTributarios(const QString &Organismo, const QString &CfgOrganismoTributario,
                                                   const QString &CfgTransporte)
{
    TRegimenesTributarios r;
    const bool transitorio = Organismo.contains(QLatin1String("(T)"));
    r.OrganismoTributario = Organismo;
    const bool ticketBAI = Organismo.contains(QLatin1String("Araba")) ||
                           Organismo.contains(QLatin1String("Gipuzkoa")) ||
                           Organismo.contains(QLatin1String("Bizkaia"));
    r.TieneTicketBAI = SiNo(ticketBAI);
    r.TieneTicketBAITransitorio = SiNo(ticketBAI && transitorio);
    r.TieneBATUZEnFacturacion = SiNo(true);
    const bool batuz = Organismo.contains(QLatin1String("Bizkaia"));
    r.TieneBATUZ = SiNo(batuz);
    r.TieneBATUZTransitorio = SiNo(batuz && transitorio);
    const bool sdh = Organismo.contains(QLatin1String("SDH"));
    r.TieneSDH = SiNo(sdh);
    r.TieneLOGSDH =
        sdh ? ValorParametro(QStringLiteral("LOGSDH"), SeccionTexto(QStringLiteral("SDH"), CfgOrganismoTributario))
            : SiNo(false);
    r.TieneDeCA = SiNo(true);
    r.TieneLOGDeCA = ValorParametro(QStringLiteral("LOGDeCA"), SeccionTexto(QStringLiteral("DeCA"), CfgTransporte));
    return r;
}

TRegimenesTributarios TModuloDatos::RegimenesTributarios()
{
    auto primerTexto = [this](const QString &Conexion, const QString &Sentencia, const QVariantList &Valores) {
        try {
            return Consultar(Conexion, Sentencia, Valores).value(0).value(0).toString();
        } catch (const sql::SqlError &) {
            return QString();
        }
    };
    QString organismo;
    if (ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")) && !OrganismoTributarioDemo.isEmpty()) {
        organismo = OrganismoTributarioDemo;
    } else {
        const QString configuracion = primerTexto(QStringLiteral("DatabaseGeneral"),
                                                  QStringLiteral("SELECT Configuracion FROM EMPRESA WHERE Codigo = ?"),
                                                  {SesionAplicacion.CodigoEmpresa});
        organismo =
            DesencriptarTexto(ValorParametro(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")), configuracion));
    }
    const bool sdh = organismo.contains(QLatin1String("SDH"));
    return CalcularRegimenesTributarios(
        organismo,
        sdh ? primerTexto(QStringLiteral("Database"),
                          QStringLiteral("SELECT CfgOrganismoTributario FROM PARAFACT ORDER BY IdRegistro DESC"), {})
            : QString(),
        primerTexto(QStringLiteral("Database"),
                    QStringLiteral("SELECT CfgTransporte FROM PARAFACT ORDER BY IdRegistro DESC"), {}));
}

void TModuloDatos::ParamGeneralesCalcFields(TDataSet *DataSet)
{
    if (!DataSet)
        return;
    const TRegimenesTributarios r = RegimenesTributarios();
    const std::pair<const char *, const QString *> campos[] = {
        {"OrganismoTributario", &r.OrganismoTributario},
        {"TieneTicketBAI", &r.TieneTicketBAI},
        {"TieneTicketBAITransitorio", &r.TieneTicketBAITransitorio},
        {"TieneBATUZ", &r.TieneBATUZ},
        {"TieneBATUZTransitorio", &r.TieneBATUZTransitorio},
        {"TieneBATUZEnFacturacion", &r.TieneBATUZEnFacturacion},
        {"TieneSDH", &r.TieneSDH},
        {"TieneLOGSDH", &r.TieneLOGSDH},
        {"TieneDeCA", &r.TieneDeCA},
        {"TieneLOGDeCA", &r.TieneLOGDeCA},
    };
    for (const auto &[nombre, valor] : campos)
        if (TField *campo = DataSet->FindField(QString::fromUtf8(nombre)); campo && campo->Calculated())
            campo->SetAsString(*valor);
}

QString TModuloDatos::CampoParamGenerales(const QString &Campo)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!identificador.match(Campo).hasMatch())
        return {};
    try {
        return Consultar(QStringLiteral("Database"),
                         QStringLiteral("SELECT TOP 1 ") + Campo + QStringLiteral(" FROM PARAGENE ORDER BY IdRegistro"))
            .value(0)
            .value(0)
            .toString();
    } catch (const sql::SqlError &) {
        return {};
    }
}

void TModuloDatos::LimpiarHistorialRegistroAccesos()
{
    const int horizonte = ParametrosAplicacion.RegistroAccesoHorizonte;
    if (horizonte <= 0)
        return;
    try {
        Ejecutar(QStringLiteral("Database"), QStringLiteral("DELETE FROM REGACCES WHERE Fecha < ?"),
                 {QDateTime(Clock::Today().addDays(-7LL * horizonte), QTime(0, 0))});
    } catch (const sql::SqlError &error) {
        GeneracionIncidenciaAplicacion(QStringLiteral("LimpiarHistorialRegistroAccesos: ") + error.text(), {}, this);
    }
}

} // namespace genew
