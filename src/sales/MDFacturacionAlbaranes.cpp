// Numbering, state and totals of delivery notes; the next invoice number of a
// series; the last accepted shipment, purchasing central and advances.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <documentos/TotalesDocumento.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/NumeracionSeries.h>

#include <QHash>

namespace qvn {

using namespace ventas;

// The order is a contract: LeerTotalesAlbaran stores the value of name i in slot i of
// TTotalesAlbaran, so swapping two names here silently swaps two amounts for every reader of the
// array. The list must also stay as long as that array, because the reading loop runs to the
// array's size and indexes this one.
const std::array<QString, 24> &NombresTotalesAlbaran()
{
    // Built once, on the first call, and then shared, which is why a reference can be returned.
    static const std::array<QString, 24> nombres{
        QStringLiteral("ImporteDtoComercial"),
        QStringLiteral("ImporteDtoEspecial"),
        QStringLiteral("ImporteDtoPPago"),
        QStringLiteral("ImporteRgoFinanciacion"),
        QStringLiteral("Subtotal"),
        QStringLiteral("BaseImponible"),
        QStringLiteral("Impuestos"),
        QStringLiteral("TotalAlbaran"),
        QStringLiteral("TotalPesoNeto"),
        QStringLiteral("BaseImponible1"),
        QStringLiteral("BaseImponible2"),
        QStringLiteral("BaseImponible3"),
        QStringLiteral("PorcentajeIVA1"),
        QStringLiteral("PorcentajeIVA2"),
        QStringLiteral("PorcentajeIVA3"),
        QStringLiteral("ImporteIVA1"),
        QStringLiteral("ImporteIVA2"),
        QStringLiteral("ImporteIVA3"),
        QStringLiteral("PorcentajeRGO1"),
        QStringLiteral("PorcentajeRGO2"),
        QStringLiteral("PorcentajeRGO3"),
        QStringLiteral("ImporteRGO1"),
        QStringLiteral("ImporteRGO2"),
        QStringLiteral("ImporteRGO3"),
    };
    return nombres;
}

// Turns the text answered by the database function into the fixed array, by name rather than by
// position in the text. A name absent from the text leaves a default Decimal in its slot, with no
// error raised.
TTotalesAlbaran LeerTotalesAlbaran(const QString &Respuesta)
{
    const QHash<QString, Decimal> valores = LeerTextoTotales(Respuesta);
    TTotalesAlbaran totales{};
    // The lookup uses lower-case names, so "TotalAlbaran" is sought as "totalalbaran" and the keys
    // of the hash have to be in lower case.
    for (size_t i = 0; i < totales.size(); ++i)
        totales[i] = valores.value(NombresTotalesAlbaran()[i].toLower());
    return totales;
}

// Without series the result is the highest number in ALBARAN plus one, whatever CodigoSerie says:
// after 1041 comes 1042. With series the search is confined to the number range of CodigoSerie,
// and -1 tells the caller that no number could be worked out.
int TMDFacturacion::NuevoNumeroAlbaran(int CodigoSerie)
{
    TModuloDatos::RefrescarTabla(Parametros, QStringLiteral("Apertura/Cierre"));
    if (ParametrosSeries() != u"SI")
        return int(
            Entero(Sql(QStringLiteral("SELECT TOP 1 NumeroAlbaran FROM ALBARAN   ORDER BY NumeroAlbaran DESC"))) + 1);
    // The fallback of -1 keeps an unreadable digit count apart from a stored 0, which goes on to
    // the range calculation.
    const qint64 digitos = Entero(
        Sql(QStringLiteral("SELECT NumeroDigitos FROM SERIE   WHERE Codigo = ") + QString::number(CodigoSerie)), -1);
    if (digitos == -1)
        return -1;
    return int(SiguienteNumeroSerie(*ConexionServicio(ConexionDatabase)->Conexion(), QStringLiteral("ALBARAN"),
                                    QStringLiteral("NumeroAlbaran"), RangoSerieCodigoCortado(CodigoSerie, digitos)));
}

// Lines that cannot be read raise SqlError: a note is never taken for one
// free to invoice (or to change) because its lines could not be read.
bool TMDFacturacion::EsAlbaranFacturado(int NumeroAlbaran, int LineaAlbaran)
{
    if (LineaAlbaran != 0) {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT NumeroFactura, NumeroFacturaProvisional FROM LALBARAN "
                                                         "WHERE NumeroAlbaran = ? AND Linea = ?"),
                                          {NumeroAlbaran, LineaAlbaran});
        // A final or a provisional invoice number is enough. NULL converts to 0, and so does a
        // line that does not exist, so both count as not invoiced.
        return fila.value(QStringLiteral("NumeroFactura")).toLongLong() > 0 ||
               fila.value(QStringLiteral("NumeroFacturaProvisional")).toLongLong() > 0;
    }
    // Invoiced once it has lines and none of them is free of both numbers.
    const QVariantMap cuenta =
        bd::Fila(QStringLiteral("SELECT COUNT(*) AS Lineas, SUM(CASE WHEN (NumeroFactura = 0 OR NumeroFactura IS NULL) "
                                "AND (NumeroFacturaProvisional = 0 OR NumeroFacturaProvisional IS NULL) THEN 1 ELSE 0 "
                                "END) AS Libres FROM LALBARAN WHERE NumeroAlbaran = ?"),
                 {NumeroAlbaran});
    // With three lines of which one is free, Libres is 1 and the note is not invoiced. The test on
    // Lineas is needed because a note without lines gives a NULL sum, which reads as 0 and would
    // otherwise pass for invoiced.
    return cuenta.value(QStringLiteral("Lineas")).toLongLong() > 0 &&
           cuenta.value(QStringLiteral("Libres")).toLongLong() == 0;
}

// Looks at NumeroFactura alone, unlike EsAlbaranFacturado: a note whose lines carry only
// provisional numbers is "Pendiente" here and invoiced there.
QString TMDFacturacion::SituacionAlbaran(int NumeroAlbaran)
{
    const QString contar =
        QStringLiteral("SELECT COUNT(*) FROM LALBARAN WHERE NumeroAlbaran = ") + QString::number(NumeroAlbaran);
    const QString lineas = Sql(contar);
    // In SQL a NULL number does not satisfy <> 0, so such lines end up among the pending ones.
    const QString facturadasTexto = Sql(contar + QStringLiteral(" AND NumeroFactura <> 0"));
    // An empty text means that a count failed, which keeps a failure distinct from the three real
    // states.
    if (EsError(lineas) || EsError(facturadasTexto))
        return {};
    const qint64 facturadas = Entero(facturadasTexto);
    // Five lines with two invoiced leave three pending, hence "ParcialmenteFacturado". A note with
    // no lines has 0 and 0 and falls through to "Pendiente".
    const qint64 pendientes = Entero(lineas) - facturadas;
    if (facturadas > 0 && pendientes > 0)
        return QStringLiteral("ParcialmenteFacturado");
    return facturadas > 0 ? QStringLiteral("Facturado") : QStringLiteral("Pendiente");
}

void TMDFacturacion::CalculaTotalesAlbaran(int NumeroAlbaran, const QString &Tipo, bool EnMonedaBase,
                                           TTotalesAlbaran &TotalesAlbaran)
{
    // An extension that implements this method replaces the whole calculation, including the
    // treatment of note 0 below.
    if (MetodoExtImplementado(QStringLiteral("CalculaTotalesAlbaran")))
        return MDFacturacionExt->CalculaTotalesAlbaran(NumeroAlbaran, Tipo, EnMonedaBase, TotalesAlbaran);
    // Note 0 leaves the caller's array as it was, whereas a failed query further down overwrites
    // it.
    if (NumeroAlbaran == 0)
        return;
    // Spaces are removed so that the options travel as a compact comma-separated list: "A, B" in
    // base currency becomes "A,B,EnMonedaBase".
    QString opciones = Tipo;
    opciones.remove(QLatin1Char(' '));
    if (EnMonedaBase)
        opciones += QStringLiteral(",EnMonedaBase");
    const QString respuesta = Sql(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesAlbaran(") +
                                  Entrecomillar(QString::number(NumeroAlbaran)) + QStringLiteral(", ") +
                                  Entrecomillar(opciones) + QLatin1Char(')'));
    // On failure an empty text is parsed in place of the error text, so an error message is never
    // read as totals.
    TotalesAlbaran = LeerTotalesAlbaran(EsError(respuesta) ? QString() : respuesta);
}

// The series is derived from the document number first, and its VAT mode is then read from SERIE.
// A failed query gives an empty text.
QString TMDFacturacion::CalculaModalidadIVASerie(int NumeroDocumento)
{
    const qint64 serie = ModuloDatos->GetSerie(NumeroDocumento, {});
    const QString respuesta =
        Sql(QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = ") + QString::number(serie));
    return EsError(respuesta) ? QString() : respuesta;
}

int TMDFacturacion::SerieAlbaran(int NumeroAlbaran)
{
    return int(ModuloDatos->GetSerie(NumeroAlbaran, {}));
}

// Finds a document in LDECA through the auxiliary document it refers to; both type and number must
// match. The result is -1 when no row does.
int TMDFacturacion::GetDeCA(const QString &TipoDocumentoAux, int NumeroDocumentoAux)
{
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT TOP 1 NumeroDocumento FROM LDECA WHERE TipoDocumentoAux = ? AND NumeroDocumentoAux = ?"),
        {TipoDocumentoAux, NumeroDocumentoAux}, bd::SiHayTabla());
    return fila.isEmpty() ? -1 : fila.value(QStringLiteral("NumeroDocumento")).toInt();
}

// Returns 0 when a query fails, unlike NuevoNumeroAlbaran, which signals with -1.
int TMDFacturacion::SiguienteFacturaDisponible(int CodigoSerie, const QString &TipoFactura)
{
    // Provisional invoices are numbered in a table of their own, so the two sequences advance
    // independently. The match is case-sensitive and accepts the word anywhere in TipoFactura.
    const QString tabla =
        TipoFactura.contains(QLatin1String("Provisional")) ? QStringLiteral("FACTURA2") : QStringLiteral("FACTURA");
    // ISNULL turns a series without a digit count into 0, so an empty answer is left to mean that
    // the series has no row.
    const QString digitos = Sql(QStringLiteral("SELECT ISNULL(NumeroDigitos, 0) FROM SERIE WHERE Codigo = ") +
                                QString::number(CodigoSerie));
    const QString ultimaDeTabla = Sql(QStringLiteral("SELECT MAX(NumeroFactura) FROM ") + tabla);
    if (EsError(digitos) || EsError(ultimaDeTabla))
        return 0;
    // With series off, or for a series not found, numbering runs over the whole table: a maximum
    // of 2050 gives 2051.
    if (ParametrosSeries() == u"NO" || digitos.isEmpty())
        return int(Entero(ultimaDeTabla) + 1);
    // Invoices take their range from RangoSerieCodigoRelleno, while delivery notes use
    // RangoSerieCodigoCortado; the two are not interchangeable.
    return int(SiguienteNumeroSerie(*ConexionServicio(ConexionDatabase)->Conexion(), tabla,
                                    QStringLiteral("NumeroFactura"),
                                    RangoSerieCodigoRelleno(CodigoSerie, DigitosSerieValidos(Entero(digitos)))));
}

void TMDFacturacion::MarcarUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente,
                                                      int NumeroAlbaran)
{
    const QString articulo = Entrecomillar(CodigoArticulo);
    const QString albaran = QString::number(NumeroAlbaran);
    // Clearing the old mark and setting the new one belong together, so both updates run inside
    // one transaction.
    TTransaccion transaccion;
    // Earlier marks of the customer's article go first, so only one line keeps it.
    Sql(QStringLiteral("UPDATE LALBARAN SET UltimoEnvioAceptado = '' WHERE CodigoArticulo = ") + articulo +
            QStringLiteral(" AND UltimoEnvioAceptado = 'SI' AND NumeroAlbaran IN (SELECT NumeroAlbaran FROM ALBARAN "
                           "WHERE CodigoCliente = ") +
            QString::number(CodigoCliente) + QLatin1Char(')'),
        QStringLiteral("Silenciosa"));
    const QString marca =
        Sql(QStringLiteral("UPDATE LALBARAN SET UltimoEnvioAceptado = 'SI' WHERE NumeroAlbaran = ") + albaran +
                QStringLiteral(" AND Linea = (SELECT MIN(Linea) FROM LALBARAN WHERE "
                               "NumeroAlbaran = ") +
                albaran + QStringLiteral(" AND CodigoArticulo = ") + articulo + QLatin1Char(')'),
            QStringLiteral("Silenciosa"));
    // Finalizar is called only if the marking update succeeded; a failure of either ends in the
    // same warning to the user.
    if (EsError(marca) || !transaccion.Finalizar())
        MensajeAviso(QStringLiteral("¡Imposible asignar como Ultimo Envío Aceptado el albarán número: ") + albaran +
                     QStringLiteral("!"));
}

// Reads back the 'SI' mark set by MarcarUltimoAlbaranEnvioAceptado. The join is needed because the
// customer is taken from the note's header, while article and mark are on its lines.
int TMDFacturacion::UltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente)
{
    return int(Entero(Sql(
        QStringLiteral("SELECT MAX(LALBARAN.NumeroAlbaran)   FROM LALBARAN JOIN ALBARAN     ON "
                       "LALBARAN.NumeroAlbaran = ALBARAN.NumeroAlbaran   WHERE ALBARAN.CodigoCliente = ") +
        QString::number(CodigoCliente) + QStringLiteral(" AND ") +
        QStringLiteral("        LALBARAN.CodigoArticulo = ") + Entrecomillar(CodigoArticulo) + QStringLiteral(" AND ") +
        QStringLiteral("        LALBARAN.UltimoEnvioAceptado = ") + QStringLiteral("'SI'"))));
}

// A customer listed under several centrals gets the one with the lowest code: with 4 and 9, the
// result is 4.
int TMDFacturacion::CentralCompra(int CodigoCliente)
{
    return int(Entero(Sql(QStringLiteral("SELECT TOP 1 Codigo FROM LCENTRAL WHERE CodigoCliente = ") +
                              QString::number(CodigoCliente) + QStringLiteral(" ") + QStringLiteral("ORDER BY Codigo"),
                          QStringLiteral("Silenciosa"))));
}

// For movements of type 'Anticipo', NumeroEfecto is matched against the delivery note number. The
// join leaves out movements whose note is not in ALBARAN.
Decimal TMDFacturacion::ImporteMovimientosAnticipoTPV(int NumeroAlbaran)
{
    const QString respuesta = Sql(QStringLiteral("SELECT SUM(e.Importe) FROM EFECTIVO e      JOIN ALBARAN a ON "
                                                 "a.NumeroAlbaran = e.NumeroEfecto WHERE e.Tipo = 'Anticipo' AND "
                                                 "      e.NumeroEfecto = ") +
                                      QString::number(NumeroAlbaran),
                                  QStringLiteral("Silenciosa,PuntoDecimal"));
    // Zero covers a failed query as well as text that does not parse, so a caller cannot tell a
    // failure from a note without advances.
    return EsError(respuesta) ? Decimal() : Decimal::Parse(respuesta.trimmed()).value_or(Decimal());
}

} // namespace qvn
