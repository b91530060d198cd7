// Invoices reported to TicketBAI or to the invoice-record service: written
// into FACTURA under the series' next number and at the server's time when
// their series is chained, then linked to the invoice issued just before them
// in their chain, so the signature and the record name the right predecessor.
#include "MDFacturacion.h"

#include "EmpresasCadena.h"
#include "GanchosTributarios.h"
#include "SentenciasVentas.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DatabaseError.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>
#include <QSet>

#include <optional>

namespace qvn {

using namespace ventas;

namespace {

// A number taken meanwhile is retried with the series' next one at most this many times.
constexpr int MaxReintentosNumero = 100;

const QString Terceros = QStringLiteral("Facturas de Terceros");
const QString Proforma = QStringLiteral("Facturas Proforma");
const QString SinEncadenamiento = QStringLiteral("Facturas sin Encadenamiento");
const QString Autoencadenadas = QStringLiteral("Facturas Autoencadenadas");

bool FueraDeCadena(const QString &Funcion)
{
    return Funcion == Terceros || Funcion == Proforma || Funcion == SinEncadenamiento;
}

// The invoice columns of Name=Value lines, typed as FACTURA declares them;
// "·" stands for a line break in a memo, an empty value is NULL.
QVariantMap ColumnasDeDatos(const QString &Datos)
{
    QHash<QString, QString> tipos;
    for (const QString &linea :
         LineasDeTexto(GetCamposTablaFromArchivoCfg(QStringLiteral("FACTURA"), QStringLiteral("IncluirTipo"))))
        tipos.insert(linea.section(u'/', 0, 0).toLower(), linea.section(u'/', 1, 1));
    QVariantMap columnas;
    for (const QString &linea : LineasDeTexto(Datos)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual).trimmed();
        const auto tipo = tipos.constFind(nombre.toLower());
        if (tipo == tipos.cend() || nombre.compare(u"rowguid", Qt::CaseInsensitive) == 0)
            continue;
        QString valor = linea.mid(igual + 1);
        QVariant dato;
        if (valor.trimmed().isEmpty())
            dato = QVariant();
        else if (*tipo == u"ftDateTime")
            dato = TMDFacturacion::FechaDeTexto(valor);
        else if (*tipo == u"ftFloat" || *tipo == u"ftCurrency" || *tipo == u"ftBCD")
            dato = TMDFacturacion::NumeroDeTexto(valor).ToVariant();
        else if (*tipo == u"ftMemo")
            dato = valor.replace(QChar(0x00B7), CRLF);
        else
            dato = valor;
        columnas.insert(nombre, dato);
    }
    return columnas;
}

// The blocks of the invoice series whose invoices may precede one of Funcion
// in Serie's chain: its own series when it chains alone, else every chained
// series that does not.
QList<QPair<qint64, qint64>> BloquesCadena(int CodigoSerie, const QString &Funcion)
{
    QList<QPair<qint64, qint64>> bloques;
    const auto agregar = [&bloques](qint64 Codigo) {
        qint64 desde = 0, hasta = 0;
        ModuloDatos->GetRangoSerie(Codigo, desde, hasta);
        bloques << qMakePair(desde, hasta);
    };
    if (Funcion == Autoencadenadas) {
        agregar(CodigoSerie);
        return bloques;
    }
    for (const QVariantMap &serie : bd::Filas(QStringLiteral("SELECT Codigo, Funcion FROM SERIE WHERE Funcion LIKE "
                                                             "'Facturas%'"))) {
        const QString funcion = serie.value(QStringLiteral("Funcion")).toString();
        if (!FueraDeCadena(funcion) && funcion != Autoencadenadas)
            agregar(serie.value(QStringLiteral("Codigo")).toLongLong());
    }
    return bloques;
}

QDateTime Momento(const QVariant &Fecha, const QVariant &Hora)
{
    return QDateTime(Fecha.toDateTime().date(), Hora.toDateTime().time());
}

// An invoice that may precede another: its number and moment of issue.
struct TCandidata
{
    int Numero;
    QDateTime Momento;
};

// A candidate from the columns NumeroFactura, Fecha and Hora of a row.
TCandidata Candidata(const sql::Statement &Fila)
{
    return {Fila.Value(0).toInt(), Momento(Fila.Value(1), Fila.Value(2))};
}

// How the chain is looked for: which invoices count, and from when the
// chain shared by several companies is read.
struct TCadena
{
    bool SoloFirmadas; // TicketBAI outside its simulation
    QDate DesdeEntreEmpresas;
};

// Whether A was issued after B; of two issued at once the higher number counts as later.
bool Posterior(const TCandidata &A, const TCandidata &B)
{
    return A.Momento > B.Momento || (A.Momento == B.Momento && A.Numero > B.Numero);
}

// The latest of Candidatas not later than Limite; 0 when none.
int Ultima(const QList<TCandidata> &Candidatas, const QDateTime &Limite)
{
    const TCandidata *ultima = nullptr;
    for (const TCandidata &candidata : Candidatas)
        if (candidata.Momento <= Limite && (!ultima || Posterior(candidata, *ultima)))
            ultima = &candidata;
    return ultima ? ultima->Numero : 0;
}

// The predecessor among the invoices of every company in Empresas: each
// company's invoices from Cadena.DesdeEntreEmpresas up to now, latest first,
// the first one of a chained series by its own company's series and not yet
// followed by an invoice of any of them. A company without a database or
// invoices yet has nothing to offer; any other failure to read one raises
// SqlError, as a link to the wrong predecessor would be worse.
int UltimaEntreEmpresas(int NumeroFactura, const QList<int> &Empresas, const TCadena &Cadena)
{
    const QDateTime ahora =
        bd::Fila(QStringLiteral("SELECT GETDATE() AS Ahora")).value(QStringLiteral("Ahora")).toDateTime();
    const QDateTime desde(Cadena.DesdeEntreEmpresas, QTime(0, 0));
    struct TBase
    {
        std::shared_ptr<sql::Connection> Conexion;
        QVariantList Propia; // the new invoice is the active company's own, not yet anyone's predecessor
    };
    QList<TBase> bases;
    QSet<int> seguidas;
    for (const int empresa : Empresas) {
        const QString base = DatabaseNameEmpresa(empresa);
        std::shared_ptr<sql::Connection> conexion;
        try {
            // The active company's is a twin of its connection, inside the invoice's unit of work.
            conexion = sql::Engine::Instance().Open(base);
        } catch (const sql::SqlError &error) {
            if (error.kind() != sql::SqlError::Kind::MissingObject)
                throw;
        }
        if (!conexion || !ExisteTabla(QStringLiteral("FACTURA"), u'?' + base))
            continue;
        bases.append({conexion, {NumeroFactura, empresa == SesionAplicacion.CodigoEmpresa ? 1 : 0}});
        auto enlaces = conexion->Prepare(QStringLiteral(
            "SELECT NumeroFacturaAnterior FROM FACTURA WHERE NumeroFacturaAnterior IS NOT NULL AND Fecha >= ? AND "
            "NOT (NumeroFactura = ? AND ? = 1)"));
        const QVariantList valores = QVariantList{desde} + bases.last().Propia;
        for (int i = 0; i < valores.size(); ++i)
            enlaces->Bind(i, valores[i]);
        enlaces->Execute();
        while (enlaces->Next())
            seguidas.insert(enlaces->Value(0).toInt());
    }
    std::optional<TCandidata> ultima;
    for (const TBase &base : bases) {
        QHash<qint64, QString> funciones;
        auto series = base.Conexion->Prepare(QStringLiteral("SELECT Codigo, Funcion FROM SERIE"));
        series->Execute();
        while (series->Next())
            funciones.insert(series->Value(0).toLongLong(), series->Value(1).toString());
        auto consulta = base.Conexion->Prepare(
            QStringLiteral("SELECT NumeroFactura, Fecha, Hora FROM FACTURA WHERE Fecha >= ? AND Fecha < ? AND NOT "
                           "(NumeroFactura = ? AND ? = 1)") +
            (Cadena.SoloFirmadas ? QStringLiteral(" AND FirmaFactura <> ''") : QString()) +
            QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, NumeroFactura DESC"));
        const QVariantList valores = QVariantList{desde, QDateTime(ahora.date().addDays(1), QTime(0, 0))} + base.Propia;
        for (int i = 0; i < valores.size(); ++i)
            consulta->Bind(i, valores[i]);
        consulta->Execute();
        auto serie = base.Conexion->Prepare(QStringLiteral("SELECT dbo.fnZembro_GetSerie(?, 'Facturas')"));
        // Latest first: this company's first invoice that may precede is its best.
        while (consulta->Next()) {
            const TCandidata candidata = Candidata(*consulta);
            if (candidata.Momento > ahora || seguidas.contains(candidata.Numero))
                continue;
            serie->Bind(0, candidata.Numero);
            serie->Execute();
            const auto funcion = serie->Next() ? funciones.constFind(serie->Value(0).toLongLong()) : funciones.cend();
            if (funcion == funciones.cend() || !funcion->startsWith(u"Facturas") || FueraDeCadena(*funcion) ||
                *funcion == Autoencadenadas)
                continue;
            if (!ultima || Posterior(candidata, *ultima))
                ultima = candidata;
            break;
        }
    }
    return ultima ? ultima->Numero : 0;
}

// The invoice's predecessor in its chain written to NumeroFacturaAnterior
// (NULL when none): the latest issued, not later than it, that no other
// invoice follows yet; of two issued at once the higher number. A company
// that shares its chain with others (EMPRESA.Comportamiento) looks at theirs
// too, except for a series chained alone. SqlError on failure.
void Enlazar(int NumeroFactura, const TCadena &Cadena)
{
    const int serie = int(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")));
    const QString funcion = ModuloDatos->GetFuncionSerie(serie);
    if (FueraDeCadena(funcion))
        return;
    QList<TCandidata> propia;
    bd::Recorrer(QStringLiteral("SELECT NumeroFactura, Fecha, Hora FROM FACTURA WHERE NumeroFactura = ?"),
                 {NumeroFactura}, [&propia](const sql::Statement &F) { propia << Candidata(F); });
    if (propia.isEmpty())
        return;
    const TCandidata &nueva = propia.first();
    const QList<int> empresas = funcion == Autoencadenadas ? QList<int>() : EmpresasMismoComportamiento();
    int anterior = 0;
    if (!empresas.isEmpty()) {
        anterior = UltimaEntreEmpresas(NumeroFactura, empresas, Cadena);
    } else {
        QStringList rangos;
        QVariantList valores{NumeroFactura, NumeroFactura, QDateTime(nueva.Momento.date().addDays(1), QTime(0, 0))};
        for (const auto &[desde, hasta] : BloquesCadena(serie, funcion)) {
            rangos << QStringLiteral("F.NumeroFactura BETWEEN ? AND ?");
            valores << desde << hasta;
        }
        if (rangos.isEmpty())
            rangos << QStringLiteral("1 = 0");
        QList<TCandidata> candidatas;
        bd::Recorrer(QStringLiteral("SELECT F.NumeroFactura, F.Fecha, F.Hora FROM FACTURA F WHERE F.NumeroFactura <> ? "
                                    "AND NOT EXISTS (SELECT 1 FROM FACTURA P WHERE P.NumeroFacturaAnterior = "
                                    "F.NumeroFactura AND P.NumeroFactura <> ?) AND F.Fecha < ? AND (") +
                         rangos.join(QStringLiteral(" OR ")) + u')' +
                         (Cadena.SoloFirmadas ? QStringLiteral(" AND F.FirmaFactura <> ''") : QString()),
                     valores, [&candidatas](const sql::Statement &F) { candidatas << Candidata(F); });
        anterior = Ultima(candidatas, nueva.Momento);
    }
    bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET NumeroFacturaAnterior = ? WHERE NumeroFactura = ?"),
                 {anterior == 0 ? QVariant() : QVariant(anterior), NumeroFactura});
}

} // namespace

QString TMDFacturacion::GenerarFacturaTicketBAI(int CodigoSerie, const QString &Datos)
{
    QString resultado;
    const QString error = EnUnidadDeTrabajo([&]() -> QString {
        resultado = InsertarFacturaTributaria(TCanalTributario::TicketBAI, CodigoSerie, ColumnasDeDatos(Datos));
        return resultado.startsWith(QLatin1String("Error:")) ? resultado : QString();
    });
    return error.isEmpty() ? resultado : error;
}

QString TMDFacturacion::GenerarFacturaSDH(int CodigoSerie, const QString &Datos, const QString &Modalidad)
{
    QString resultado;
    const QString error = EnUnidadDeTrabajo([&]() -> QString {
        resultado = InsertarFacturaTributaria(TCanalTributario::SDH, CodigoSerie, ColumnasDeDatos(Datos));
        if (resultado.startsWith(QLatin1String("Error:")))
            return resultado;
        // The service's refusal leaves nothing of the invoice.
        const QString validacion = ValidarFacturaSDH(resultado.toInt(), Modalidad);
        return validacion.contains(QLatin1String("Error:")) ? validacion : QString();
    });
    return error.isEmpty() ? resultado : error;
}

QString TMDFacturacion::InsertarFacturaTributaria(TCanalTributario Canal, int CodigoSerie, QVariantMap Columnas)
{
    const QString funcion = ModuloDatos->GetFuncionSerie(CodigoSerie);
    const bool encadenada = !FueraDeCadena(funcion);
    const QString serie = QString::number(CodigoSerie);
    Columnas.remove(QStringLiteral("rowguid"));
    const QVariant propuesto = Columnas.take(QStringLiteral("NumeroFactura"));
    // An invoice of the chain is issued now, except one on others' behalf and
    // (under TicketBAI) one of article 17.
    if (encadenada && Columnas.value(QStringLiteral("EsFacturaTerceros")).toString() != u"SI" &&
        (Canal == TCanalTributario::SDH || funcion != u"Facturas Art.17 TBAI")) {
        const QDateTime ahora =
            bd::Fila(QStringLiteral("SELECT GETDATE() AS Ahora")).value(QStringLiteral("Ahora")).toDateTime();
        Columnas.insert(QStringLiteral("Fecha"), QDateTime(ahora.date(), QTime(0, 0)));
        Columnas.insert(QStringLiteral("Hora"), QDateTime(BaseDate(), ahora.time()));
    }
    int numero = 0;
    for (int intento = 0; numero == 0; ++intento) {
        bool esNumero = false;
        const int candidato =
            encadenada ? SiguienteFacturaDisponible(CodigoSerie) : propuesto.toString().toInt(&esNumero);
        if (candidato <= 0 || (!encadenada && !esNumero))
            return QStringLiteral("Error: No se ha podido determinar un número de factura para la serie ") + serie +
                   QStringLiteral(".");
        QVariantMap fila = Columnas;
        fila.insert(QStringLiteral("NumeroFactura"), candidato);
        try {
            InsertarFila(QStringLiteral("FACTURA"), fila);
            numero = candidato;
        } catch (const sql::SqlError &error) {
            // Only a number of the series taken meanwhile is worth another try;
            // a given number would clash again.
            if (ClaveViolada(error) != TClaveViolada::Primaria || !encadenada || intento + 1 >= MaxReintentosNumero)
                return QStringLiteral("Error: ") + error.text();
        }
    }
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    if ((Canal == TCanalTributario::TicketBAI ? regimenes.TieneTicketBAI : regimenes.TieneSDH) == u"SI") {
        // Without its link the invoice would be signed or recorded out of its
        // chain. TicketBAI chains signed invoices only (any in its simulation).
        TCadena cadena{Canal == TCanalTributario::TicketBAI &&
                           !ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")),
                       QDate(2025, 7, 29)};
        if (Canal == TCanalTributario::TicketBAI)
            cadena.DesdeEntreEmpresas = QDate(Clock::Now().date().year() == 2020 ? 2020 : 2021, 1, 1);
        try {
            Enlazar(numero, cadena);
        } catch (const sql::SqlError &error) {
            return QStringLiteral("Error: No se ha podido encadenar la factura ") + QString::number(numero) +
                   QStringLiteral(": ") + error.text();
        }
    }
    return QString::number(numero);
}

} // namespace qvn
