#include <accounting/MDContabilidad.h>

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>

#include <QStringList>
#include <algorithm>

namespace qvn {

TMDContabilidad *MDContabilidad = nullptr;

const TMetaClass &TMDContabilidad::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDContabilidad"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDContabilidad::TMDContabilidad(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDContabilidad"));
    MDContabilidad = this;
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARACONT"));
}

TMDContabilidad::~TMDContabilidad()
{
    if (MDContabilidad == this)
        MDContabilidad = nullptr;
}

QString TMDContabilidad::parametro(const QString &Campo)
{
    if (!Parametros->Active() && !(ModuloDatos && ModuloDatos->AbrirEIniciarTablaOK(Parametros)))
        return {};
    Parametros->First();
    const TField *campo = Parametros->IsEmpty() ? nullptr : Parametros->FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

QString TMDContabilidad::ParametrosRegimenIva()
{
    return parametro(QStringLiteral("RegimenIva"));
}

QString TMDContabilidad::ParametrosCodigoCuentaHPAcreedIRPF()
{
    return parametro(QStringLiteral("CodigoCuentaHPAcreedIRPF"));
}

QString TMDContabilidad::ParametrosCodigoCuentaHPDeudorIRPF()
{
    return parametro(QStringLiteral("CodigoCuentaHPDeudorIRPF"));
}

QString TMDContabilidad::ParametrosGrupoPrestacionServicios()
{
    return parametro(QStringLiteral("GrupoPrestacionServicios"));
}

QString TMDContabilidad::GetValorCampoFraRectificada(const QString &NombreCampo,
                                                     const QString &NumeroFacturaRectificada, const QString &Ejercicio)
{
    if (NumeroFacturaRectificada.isEmpty())
        return {};
    const auto entero = [](const QString &Texto) {
        bool ok = false;
        const qlonglong n = Texto.trimmed().toLongLong(&ok);
        return QString::number(ok ? n : 0);
    };
    const bool conEjercicio = NumeroFacturaRectificada.contains(u'/');
    const QString ejercicio = entero(conEjercicio ? NumeroFacturaRectificada.section(u'/', 0, 0) : Ejercicio);
    const QString numero =
        entero(conEjercicio ? NumeroFacturaRectificada.section(u'/', 1, 1) : NumeroFacturaRectificada);
    if (NombreCampo == u"Ejercicio")
        return ejercicio;
    if (NombreCampo == u"NumeroFacturaRectificada")
        return numero;
    return ejercicio + u'/' + numero;
}

QString TMDContabilidad::GetDescripcionOperacion(const QString &Ejercicio, const QString &NumeroAsiento,
                                                 const QString &Tipo, int Caracteres)
{
    // A company without accounting has none of its tables: no operation to describe.
    for (const char *tabla : {"APUNTE", "CONCEPTO", "CUENTA"})
        if (!ExisteTabla(QString::fromLatin1(tabla)))
            return {};
    TQVNQuery consulta;
    consulta.SetDatabaseName(AliasDatabase);
    consulta.SetSQL(QStringLiteral("SELECT APUNTE.*, CUENTA.Titulo AS TituloCuenta   FROM APUNTE   INNER JOIN CONCEPTO "
                                   "ON APUNTE.CodigoConcepto = CONCEPTO.Codigo   INNER JOIN CUENTA ON "
                                   "APUNTE.CodigoCuenta = CUENTA.Codigo   WHERE APUNTE.Ejercicio = :Ejercicio    AND "
                                   "NumeroAsiento = :NumeroAsiento    AND CONCEPTO.Funcion = :Tipo"));
    consulta.Parameters().ParamByName(QStringLiteral("Ejercicio"))->SetValue(Ejercicio.toLongLong());
    consulta.Parameters().ParamByName(QStringLiteral("NumeroAsiento"))->SetValue(NumeroAsiento.toLongLong());
    consulta.Parameters().ParamByName(QStringLiteral("Tipo"))->SetValue(Tipo);
    if (!EjecutarQuery(consulta, QStringLiteral("Open")))
        return {};
    QStringList titulos;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const QString titulo = consulta.FieldByName(QStringLiteral("TituloCuenta"))->AsString();
        if (!titulo.isEmpty() && !titulos.contains(titulo, Qt::CaseInsensitive))
            titulos << titulo;
    }
    std::sort(titulos.begin(), titulos.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return titulos.join(QStringLiteral(", ")).left(Caracteres);
}

Decimal TMDContabilidad::CalculaTotalFacturaEmitida(const QString &Ejercicio, const QString &NumeroDocumento)
{
    TQVNQuery consulta;
    consulta.SetDatabaseName(AliasDatabase);
    consulta.SetSQL(QStringLiteral("SELECT * FROM EMITIDA   WHERE Ejercicio = :Ejercicio    AND NumeroDocumento = "
                                   ":NumeroDocumento"));
    consulta.Parameters().ParamByName(QStringLiteral("Ejercicio"))->SetValue(Ejercicio.toLongLong());
    consulta.Parameters().ParamByName(QStringLiteral("NumeroDocumento"))->SetValue(NumeroDocumento.toLongLong());
    if (!EjecutarQuery(consulta, QStringLiteral("Open")) || consulta.IsEmpty())
        return {};
    const auto importe = [&](const QString &Campo) {
        const TField *campo = consulta.FindField(Campo);
        return campo ? campo->AsBCD() : Decimal();
    };
    Decimal total;
    for (const QChar n : {u'1', u'2', u'3'})
        total += importe(QStringLiteral("BaseImponible") + n);
    static const QStringList soloBases{QStringLiteral("Intracomunitario"), QStringLiteral("Inversion SP"),
                                       QStringLiteral("Autofactura"), QStringLiteral("Plaza-Exenta"),
                                       QStringLiteral("Intracomunitario SP")};
    const TField *origen = consulta.FindField(QStringLiteral("Origen"));
    if (origen && soloBases.contains(origen->AsString()))
        return total;
    for (const QChar n : {u'1', u'2', u'3'})
        total += importe(QStringLiteral("ImporteIVA") + n) + importe(QStringLiteral("ImporteRgo") + n);
    return total;
}

TGanchosContabilidad &GanchosContabilidad()
{
    static TGanchosContabilidad ganchos{
        [](const QDate &Fecha) { return Fecha.year(); },
        [](const QString &, const QString &, int) { return true; },
        [](const QString &Situacion) {
            return Situacion != u"Pendiente Aceptar" && Situacion != u"Remesable" && Situacion != u"No Remesable";
        },
        [] { return QString(); },
        [](const QString &, const QString &) { return false; },
        [](int, int, const QDate &) {
            return QStringLiteral("Error: La contabilidad no está instalada; el contraasiento no se ha realizado.");
        },
    };
    return ganchos;
}

} // namespace qvn
