// The Intrastat dispatch entries of an invoice to another member state: one
// per invoiced note line with a goods code, masses and values, never twice;
// and the recycling contribution of a national invoice.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

// A clash of entry numbers is retried with the next number at most this many times.
constexpr int MaxReintentosPartida = 100;

} // namespace

// The comparison is exact, so an origin in other letter case is not taken as intra-Community.
bool TMDFacturacion::EsOrigenIntrastat(const QString &Origen)
{
    return Origen == u"Intracomunitario" || Origen == u"Intracomunitario SP";
}

// Returns an empty text on success and also when the invoice or its customer is not found;
// failures start with "Error: ". The invoice's origin is not tested here. Calling it again for the
// same invoice adds only the lines that have no entry yet.
QString TMDFacturacion::ActualizaDatosIntrastat(int NumeroFactura)
{
    // The extension replaces the whole method, and its outcome is not passed on: the caller gets
    // an empty text.
    if (MetodoExtImplementado(QStringLiteral("ActualizaDatosIntrastat"))) {
        MDFacturacionExt->ActualizaDatosIntrastat(NumeroFactura);
        return {};
    }
    try {
        const QVariantMap factura =
            bd::Fila(QStringLiteral("SELECT CodigoCliente, Cambio, TotalFactura, ImportePortes, "
                                    "ImporteEmbalaje FROM FACTURA WHERE NumeroFactura = ?"),
                     {NumeroFactura});
        if (factura.isEmpty())
            return {};
        const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"),
                                             {factura.value(QStringLiteral("CodigoCliente"))});
        if (cliente.isEmpty())
            return {};
        const Decimal total = Importe(factura.value(QStringLiteral("TotalFactura")));
        // Packaging and freight belong to the whole invoice; each line later takes its share of
        // them in the statistical value.
        const Decimal recargo = Importe(factura.value(QStringLiteral("ImporteEmbalaje"))) +
                                Importe(factura.value(QStringLiteral("ImportePortes")));
        Decimal cambio = Importe(factura.value(QStringLiteral("Cambio")));
        // A rate of zero counts as 1, which leaves the amounts unchanged and avoids a division by
        // zero when the rate is inverted.
        if (cambio.IsZero())
            cambio = Decimal(1);
        const bool invertido = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoCambioInvertido")) == u"SI";
        // The setting decides whether the rate divides or multiplies: 100.00 at 1.25 becomes 80.00
        // when inverted and 125.00 otherwise, in both cases with two decimals.
        const auto alCambio = [&](const Decimal &Valor) {
            return invertido ? Valor.Divided(cambio, 2) : (Valor * cambio).Rescaled(2);
        };
        const QString provincia = ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoProvincia"));

        TTransaccion transaccion;
        // The inner joins drop lines whose article is not in ARTICULO. The order fixes the
        // sequence in which the entries take their numbers.
        const QList<QVariantMap> lineas = bd::Filas(
            QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.Cantidad, L.Importe, A.CodigoMercancia, A.PaisOrigen, "
                           "A.MasaNeta, B.Fecha FROM LALBARAN L JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo JOIN "
                           "ALBARAN B ON B.NumeroAlbaran = L.NumeroAlbaran WHERE L.NumeroFactura = ? ORDER BY "
                           "L.NumeroFactura, L.NumeroAlbaran, L.Linea"),
            {NumeroFactura});
        for (const QVariantMap &linea : lineas) {
            const Decimal importe = Importe(linea.value(QStringLiteral("Importe")));
            const QString mercancia = linea.value(QStringLiteral("CodigoMercancia")).toString().trimmed();
            // Note and line form the key of the entry, such as "120/3". The same text is searched
            // for and stored in DocumentoOrigen, so a change of format would make lines already
            // declared look new.
            const QString documento = linea.value(QStringLiteral("NumeroAlbaran")).toString() + QLatin1Char('/') +
                                      linea.value(QStringLiteral("Linea")).toString();
            // Lines without a value or goods code give no entry, and neither does a line already
            // declared, which is what makes a repeated call harmless.
            if (importe.IsZero() || mercancia.isEmpty() ||
                !bd::Fila(QStringLiteral("SELECT TOP 1 NumeroPartida FROM INTRSTAT WHERE DocumentoOrigen = ?"),
                          {documento})
                     .isEmpty())
                continue;
            const QString descripcion =
                bd::Fila(QStringLiteral("SELECT Descripcion FROM MERCNCIA WHERE CodigoMercancia = ?"), {mercancia},
                         bd::SiHayTabla())
                    .value(QStringLiteral("Descripcion"))
                    .toString();
            // The period follows the delivery note's date, not the invoice's: a note of 31 March
            // invoiced in April is entered under month 3.
            const QDate fecha = linea.value(QStringLiteral("Fecha")).toDateTime().date();
            // Negative lines are marked as corrections. As this mark is part of the numbering key,
            // they are numbered in a series of their own.
            const QString caracter = importe.Sign() < 0 ? QStringLiteral("Rectificativa") : QStringLiteral("Normal");
            const Decimal cantidad = Importe(linea.value(QStringLiteral("Cantidad")));
            // The line bears the surcharge in proportion to the invoice total: with a total of
            // 1000 and 50 of packaging and freight, a line of 200 gives 200 * 1.05 = 210.00. With
            // a total of zero the line's amount is used as it is, since there is nothing to divide
            // by.
            const Decimal estadistico =
                total.IsZero() ? importe : (importe * (Decimal(1) + recargo.Divided(total, 10))).Rescaled(2);
            QString pais = linea.value(QStringLiteral("PaisOrigen")).toString().trimmed();
            // An article without a country of origin is declared as Spanish.
            if (pais.isEmpty())
                pais = QStringLiteral("ES");
            // These five values serve twice, as the filter for the next number and as the first
            // five columns of the INSERT, so their order must fit both statements.
            const QVariantList clave{QStringLiteral("Expedicion"), fecha.year(), fecha.month(), QStringLiteral("1"),
                                     caracter};
            // The loop has no condition of its own: it ends with the break after a successful
            // insert or with the rethrown error.
            for (int intento = 0;; ++intento) {
                // The number is read anew on each attempt, so a retry sees the one just taken.
                // With 7 as the highest in the series the entry gets 8; an empty series starts at
                // 1.
                const int partida =
                    bd::Fila(QStringLiteral("SELECT ISNULL(MAX(NumeroPartida), 0) + 1 AS N FROM INTRSTAT "
                                            "WHERE TipoTransaccion = ? AND Ejercicio = ? AND Mes = ? AND "
                                            "NumeroPeriodo = ? AND Caracter = ?"),
                             clave)
                        .value(QStringLiteral("N"))
                        .toInt();
                try {
                    // The 5 key values and the 17 listed here fill the 22 columns in order. Net
                    // mass is the quantity times the article's mass, so 10 units of 0.25 give 2.5.
                    bd::Ejecutar(
                        QStringLiteral("INSERT INTO INTRSTAT (TipoTransaccion, Ejercicio, Mes, NumeroPeriodo, "
                                       "Caracter, NumeroPartida, DocumentoOrigen, CodigoMercancia, Descripcion, "
                                       "CodigoEstado, CodigoProvincia, CondicionesEntrega, NaturalezaTransaccion, "
                                       "ModalidadTransporte, PuertoAeropuerto, PaisOrigen, RegimenEstadistico, "
                                       "MasaNeta, UnidadSuplementaria, ImporteFacturado, ValorEstadistico, "
                                       "NIFOperador) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?, ?)"),
                        clave + QVariantList{
                                    partida,
                                    documento,
                                    mercancia,
                                    descripcion,
                                    cliente.value(QStringLiteral("CodigoEstadoIS")),
                                    provincia,
                                    cliente.value(QStringLiteral("CondicionesEntregaIS")),
                                    cliente.value(QStringLiteral("NaturalezaTransaccionIS")),
                                    cliente.value(QStringLiteral("ModalidadTransporteIS")),
                                    cliente.value(QStringLiteral("PuertoAeropuertoIS")),
                                    pais,
                                    cliente.value(QStringLiteral("RegimenEstadisticoIS")),
                                    (cantidad * Importe(linea.value(QStringLiteral("MasaNeta")))).ToVariant(),
                                    cantidad.ToVariant(),
                                    alCambio(importe).ToVariant(),
                                    alCambio(estadistico).ToVariant(),
                                    cliente.value(QStringLiteral("CIF")),
                                });
                    // Leaves only the retry loop; the next invoice line follows.
                    break;
                } catch (const sql::SqlError &error) {
                    // Another workstation took the number: the next one, a bounded number of times.
                    if (ClaveViolada(error) != TClaveViolada::Primaria || intento + 1 >= MaxReintentosPartida)
                        throw;
                }
            }
        }
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
        return {};
    } catch (const sql::SqlError &error) {
        // Errors rethrown by the retry loop also end here: those that are not a primary key clash,
        // and the clash that used up the last attempt.
        return QStringLiteral("Error: ") + error.text();
    }
}

// Adds quantity times factor times price over the rows found: 3 units with factor 0.5 at 0.20 add
// 0.30. An invoice that is not national, a year without a rate or an unknown modality finds
// nothing and gives zero.
Decimal TMDFacturacion::CalculaImporteAportacionSCRAP(int NumeroFactura, const QString &ModalidadSCRAP)
{
    // The ecological article's price in the rate numbered as the invoice's year.
    const QString precio = QStringLiteral(
        "JOIN FACTURA F ON F.NumeroFactura = ? AND F.Origen = 'Nacional' JOIN TARIFA T ON T.CodigoArticulo = "
        "E.CodigoArticuloEco AND T.NumeroTarifa = YEAR(F.Fecha)");
    // Both statements must call ECOARTIC "E", because the shared join reads its ecological article
    // through that alias.
    QString sentencia;
    // The two modalities share one statement; "Envase" only narrows it to lines whose article is
    // also listed as packaging.
    if (ModalidadSCRAP == u"Articulo" || ModalidadSCRAP == u"Envase")
        sentencia = QStringLiteral("SELECT L.Cantidad, E.Factor, T.Precio FROM LALBARAN L JOIN ECOARTIC E ON "
                                   "E.CodigoArticulo = L.CodigoArticulo ") +
                    precio + QStringLiteral(" WHERE L.NumeroFactura = F.NumeroFactura") +
                    (ModalidadSCRAP == u"Envase"
                         ? QStringLiteral(" AND EXISTS (SELECT 1 FROM ENVASE V WHERE V.Codigo = L.CodigoArticulo)")
                         : QString());
    else if (ModalidadSCRAP == u"ListaEmpaque")
        // Each package of the lines' packing lists once, by its packaging.
        sentencia = QStringLiteral("SELECT P.Cantidad, E.Factor, T.Precio FROM (SELECT CodigoEnvase, COUNT(*) AS "
                                   "Cantidad FROM (SELECT DISTINCT LP.NumeroAlbaran, LP.NumeroEnvase, LP.CodigoEnvase "
                                   "FROM LPACKING LP JOIN LALBARAN L ON L.NumeroAlbaran = LP.NumeroAlbaran AND "
                                   "L.Linea = LP.LineaAlbaran WHERE L.NumeroFactura = ? AND LP.NumeroEnvase > 0 AND "
                                   "LP.CodigoEnvase <> '') AS B GROUP BY CodigoEnvase) AS P JOIN ECOARTIC E ON "
                                   "E.CodigoArticulo = P.CodigoEnvase JOIN ARTICULO A ON A.Codigo = "
                                   "E.CodigoArticuloEco ") +
                    precio;
    else
        return {};
    // The packing list form has a placeholder in its inner query ahead of the one in the shared
    // join, so it needs the invoice number twice.
    const QVariantList valores =
        ModalidadSCRAP == u"ListaEmpaque" ? QVariantList{NumeroFactura, NumeroFactura} : QVariantList{NumeroFactura};
    Decimal importe;
    try {
        for (const QVariantMap &fila : bd::Filas(sentencia, valores, bd::SiHayTabla()))
            importe += Importe(fila.value(QStringLiteral("Cantidad"))) * Importe(fila.value(QStringLiteral("Factor"))) *
                       Importe(fila.value(QStringLiteral("Precio")));
    } catch (const sql::SqlError &) {
        // A database error gives zero as well, so the caller cannot tell it from an invoice
        // without a contribution.
        return {};
    }
    // The sum is returned unrounded; rounding is left to the caller.
    return importe;
}

} // namespace qvn
