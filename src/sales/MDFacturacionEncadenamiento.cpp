// Invoices reported to TicketBAI or to the invoice-record service: written
// into FACTURA under the series' next number and at the server's time when
// their series is chained, then linked to the invoice issued just before them
// in their chain, so the signature and the record name the right predecessor.
#include "MDFacturacion.h"

#include "GanchosTributarios.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>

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
    for (const QVariantMap &serie : Filas(QStringLiteral("SELECT Codigo, Funcion FROM SERIE WHERE Funcion LIKE "
                                                         "'Facturas%'"))) {
        const QString funcion = serie.value(QStringLiteral("Funcion")).toString();
        if (!FueraDeCadena(funcion) && funcion != Autoencadenadas)
            agregar(serie.value(QStringLiteral("Codigo")).toLongLong());
    }
    return bloques;
}

QDateTime Momento(const QVariantMap &Factura)
{
    return QDateTime(Factura.value(QStringLiteral("Fecha")).toDateTime().date(),
                     Factura.value(QStringLiteral("Hora")).toDateTime().time());
}

// The invoice's predecessor in its chain written to NumeroFacturaAnterior
// (NULL when none): the latest issued, not later than it, that no other
// invoice follows yet; of two issued at once the higher number. SqlError on failure.
void Enlazar(int NumeroFactura, bool SoloFirmadas)
{
    const int serie = int(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")));
    const QString funcion = ModuloDatos->GetFuncionSerie(serie);
    if (FueraDeCadena(funcion))
        return;
    const QVariantMap nueva =
        Fila(QStringLiteral("SELECT Fecha, Hora FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
    if (nueva.isEmpty())
        return;
    const QDateTime momento = Momento(nueva);
    QStringList rangos;
    QVariantList valores{NumeroFactura, NumeroFactura, QDateTime(momento.date().addDays(1), QTime(0, 0))};
    for (const auto &[desde, hasta] : BloquesCadena(serie, funcion)) {
        rangos << QStringLiteral("F.NumeroFactura BETWEEN ? AND ?");
        valores << desde << hasta;
    }
    if (rangos.isEmpty())
        rangos << QStringLiteral("1 = 0");
    int anterior = 0;
    QDateTime momentoAnterior;
    for (const QVariantMap &candidata :
         Filas(QStringLiteral("SELECT F.NumeroFactura, F.Fecha, F.Hora FROM FACTURA F WHERE F.NumeroFactura <> ? AND "
                              "NOT EXISTS (SELECT 1 FROM FACTURA P WHERE P.NumeroFacturaAnterior = F.NumeroFactura "
                              "AND P.NumeroFactura <> ?) AND F.Fecha < ? AND (") +
                   rangos.join(QStringLiteral(" OR ")) + u')' +
                   (SoloFirmadas ? QStringLiteral(" AND F.FirmaFactura <> ''") : QString()),
               valores)) {
        const QDateTime cuando = Momento(candidata);
        const int numero = candidata.value(QStringLiteral("NumeroFactura")).toInt();
        if (cuando > momento)
            continue;
        if (anterior == 0 || cuando > momentoAnterior || (cuando == momentoAnterior && numero > anterior)) {
            anterior = numero;
            momentoAnterior = cuando;
        }
    }
    Ejecutar(QStringLiteral("UPDATE FACTURA SET NumeroFacturaAnterior = ? WHERE NumeroFactura = ?"),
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
            Fila(QStringLiteral("SELECT GETDATE() AS Ahora")).value(QStringLiteral("Ahora")).toDateTime();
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
        try {
            Enlazar(numero, Canal == TCanalTributario::TicketBAI &&
                                !ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")));
        } catch (const sql::SqlError &error) {
            return QStringLiteral("Error: No se ha podido encadenar la factura ") + QString::number(numero) +
                   QStringLiteral(": ") + error.text();
        }
    }
    return QString::number(numero);
}

} // namespace qvn
