/*
 * Turns chosen quotation lines into a customer order by copying rows inside the database, with
 * just the number, dates, states, amounts and series data supplied from here. Everything that can
 * be refused early (module, quotation, series) is checked before the transaction opens. Inside it
 * the header goes first, because its insert settles the final order number that the lines and
 * documents then use. A failure at any step undoes the whole order and comes back as a reason
 * text. Callers can ask LineaConPedido beforehand whether a line was already ordered.
 */
#include "PedidoDesdeOferta.h"

#include "Oclimodu.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/AccesoEmpresa.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/DefectosCliente.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// How many numbers a header tries before it gives up, as the record service's inserts do.
constexpr int IntentosNumero = 100;

// A null or unreadable value counts as zero, so the amount can still be calculated.
Decimal NumeroLeido(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The same text serves as insert list and as select list, which keeps the two in step. A name
// added here must therefore exist in both PEDIDO and OFERTA; columns that differ in name or origin
// are appended in the insert itself.
const QString ColumnasCabecera = QStringLiteral(
    "CodigoCliente, CodigoAgente, CodigoResponsableCuenta, CodigoMoneda, Cambio, CodigoTransporte, "
    "CodigoReexpedidor, CodigoDireccionEnvio, Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, "
    "Pais, DtoPPago, RgoFinanciacion, DtoComercial, DtoEspecial, PlazoEntrega, TipoPortes, TipoEmbalaje, "
    "MarcasEmbalaje, Incoterms, Reexpedidor, ImportePortes, ImporteEmbalaje, Seguros, Fletes, PesoNeto, PesoBruto, "
    "Volumen, NumeroBultos, Observaciones");

} // namespace

int LineaConPedido(int NumeroOferta, const QList<int> &Lineas)
{
    for (int Linea : Lineas)
        if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroOferta = ? AND LineaOferta = ?"),
                      {NumeroOferta, Linea})
                .toLongLong() != 0)
            return Linea;
    return 0;
}

TPedidoDesdeOferta GenerarPedidoDesdeOferta(int NumeroOferta, const QList<int> &Lineas, int CodigoSerie,
                                            const TCopiasPedidoOferta &Copias)
{
    TPedidoDesdeOferta R;
    const auto Conexion = ConexionEmpresa();
    // An empty list of lines is refused with the same reason as an inactive module.
    if (!Conexion || !MDPedidos || Lineas.isEmpty()) {
        R.Motivo = QStringLiteral("El módulo de pedidos no está activo.");
        return R;
    }
    const QVariantMap Oferta = bd::Fila(
        QStringLiteral("SELECT CodigoCliente, CodigoFPago, CodigoMoneda, PorcentajeIVAPortes, PorcentajeRgoPortes FROM "
                       "OFERTA WHERE NumeroOferta = ?"),
        {NumeroOferta});
    if (Oferta.isEmpty()) {
        R.Motivo = QStringLiteral("¡ No existe la Oferta !");
        return R;
    }
    const int Cliente = Oferta.value(QStringLiteral("CodigoCliente")).toInt();
    int FormaPago = Oferta.value(QStringLiteral("CodigoFPago")).toInt();
    QVariant IVAPortes = Oferta.value(QStringLiteral("PorcentajeIVAPortes"));
    QVariant RgoPortes = Oferta.value(QStringLiteral("PorcentajeRgoPortes"));
    // The number is a proposal, not a reservation: another user can still store it first, which
    // the insert loop below deals with. With -1 as series the module numbers without one.
    int Numero = MDPedidos->NuevoNumeroRegistro(CodigoSerie);
    if (Numero == -1) {
        R.Motivo = QStringLiteral("¡ No existe la Serie !");
        return R;
    }
    // A series may override the quotation's payment method and freight percentages. A payment
    // method of 0 keeps the quotation's, and so does a modality that is blank or "S/Cuenta" for
    // the percentages; any other modality has them worked out for this customer.
    if (CodigoSerie != -1) {
        const QVariantMap Serie =
            bd::Fila(QStringLiteral("SELECT FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {CodigoSerie});
        if (const int f = Serie.value(QStringLiteral("FormaPago")).toInt(); f != 0)
            FormaPago = f;
        const QString Modalidad = Serie.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
        if (!Modalidad.isEmpty() && Modalidad != u"S/Cuenta" && MDAlmacen) {
            IVAPortes = MDAlmacen->PorcentajeIVAPortes(Cliente, Modalidad).ToVariant();
            RgoPortes = MDAlmacen->PorcentajeRgoPortes(Cliente, Modalidad).ToVariant();
        }
    }
    const QString EstadoLinea = MDPedidos->SituacionNuevaLinea();
    const QDateTime Hoy(Clock::Today(), QTime(0, 0));

    TTransaccion Transaccion;
    if (!Transaccion.Iniciada()) {
        R.Motivo = QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
        return R;
    }
    try {
        // Only a clash on the primary key is retried; other errors leave at once. If 500 and 501
        // are taken, the third try stores 502. The hundredth clash is rethrown and undoes the
        // order.
        for (int Intento = 0;; ++Intento) {
            try {
                // The values follow the question marks as they appear in the text: number and date
                // open the SELECT, the payment method, state and percentages close it, and the
                // quotation number belongs to the WHERE.
                bd::Ejecutar(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Fecha, ") + ColumnasCabecera +
                                 QStringLiteral(", SuPedido, CIF, CodigoFPago, Estado, PorcentajeIVAPortes, "
                                                "PorcentajeRgoPortes) SELECT ?, ?, ") +
                                 ColumnasCabecera +
                                 QStringLiteral(", SuReferencia, (SELECT C.CIF FROM CLIENTE C WHERE C.Codigo = "
                                                "OFERTA.CodigoCliente), ?, ?, ?, ? FROM OFERTA WHERE NumeroOferta = ?"),
                             {Numero, Hoy, FormaPago, QStringLiteral("Pendiente"), IVAPortes, RgoPortes, NumeroOferta},
                             *Conexion);
                break;
            } catch (const std::exception &E) {
                // Another user stored this number meanwhile: the next one, a bounded number of times.
                if (ClaveViolada(E) != TClaveViolada::Primaria || Intento + 1 >= IntentosNumero)
                    throw;
                ++Numero;
            }
        }
        // MAX over an order without lines is null, which reads as 0, so the first line is 1.
        int Linea =
            bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDO WHERE NumeroRegistro = ?"), {Numero}).toInt() + 1;
        for (int LineaOferta : Lineas) {
            const QVariantMap L = bd::Fila(
                QStringLiteral("SELECT Cantidad, Precio, Dto1, Dto2, Dto3 FROM LOFERTA WHERE NumeroOferta = ? AND "
                               "Linea = ?"),
                {NumeroOferta, LineaOferta});
            // The amount is recalculated from the quotation line's figures instead of being
            // copied; without the warehouse module it is zero.
            const Decimal Importe =
                MDAlmacen
                    ? MDAlmacen->CalculaImporteLinea(
                          NumeroLeido(L[QStringLiteral("Cantidad")]), NumeroLeido(L[QStringLiteral("Precio")]),
                          NumeroLeido(L[QStringLiteral("Dto1")]), NumeroLeido(L[QStringLiteral("Dto2")]),
                          NumeroLeido(L[QStringLiteral("Dto3")]), Oferta.value(QStringLiteral("CodigoMoneda")).toInt())
                    : Decimal();
            // NumeroOferta and LineaOferta are the link back to the quotation. LineaConPedido
            // searches by them, and so do the quotation rules when they propagate a price or
            // refuse to renumber lines.
            bd::Ejecutar(
                QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, Fecha, CodigoArticulo, "
                               "Descripcion, DescripcionAmpliada, Cantidad, Version, FechaEntrega, Precio, Dto1, "
                               "Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, NumeroOferta, LineaOferta, "
                               "Estado) SELECT ?, ?, CodigoCliente, ?, CodigoArticulo, Descripcion, "
                               "DescripcionAmpliada, Cantidad, Version, FechaEntrega, Precio, Dto1, Dto2, Dto3, ?, "
                               "PorcentajeIVA, PorcentajeRgo, NumeroOferta, Linea, ? FROM LOFERTA WHERE "
                               "NumeroOferta = ? AND Linea = ?"),
                {Numero, Linea++, Hoy, Importe.ToVariant(), EstadoLinea, NumeroOferta, LineaOferta}, *Conexion);
            bd::Ejecutar(QStringLiteral("UPDATE LOFERTA SET Estado = ? WHERE NumeroOferta = ? AND Linea = ?"),
                         {EstadoOferta::Aceptada, NumeroOferta, LineaOferta}, *Conexion);
            // When the line has no article or no extended description, the inner SELECT yields
            // null, no article matches, and the article keeps its text. The quotation and line
            // numbers are passed twice, once for each subquery.
            if (Copias.DescripcionAmpliadaArticulo)
                bd::Ejecutar(
                    QStringLiteral("UPDATE ARTICULO SET DescripcionAmpliada = (SELECT L.DescripcionAmpliada FROM "
                                   "LOFERTA L WHERE L.NumeroOferta = ? AND L.Linea = ?) WHERE Codigo = (SELECT "
                                   "L.CodigoArticulo FROM LOFERTA L WHERE L.NumeroOferta = ? AND L.Linea = ? AND "
                                   "L.CodigoArticulo <> '' AND L.DescripcionAmpliada IS NOT NULL AND "
                                   "L.DescripcionAmpliada NOT LIKE '')"),
                    {NumeroOferta, LineaOferta, NumeroOferta, LineaOferta}, *Conexion);
        }
        // Only the rows are copied: Ubicacion is carried over unchanged, so both documents refer
        // to the same place. ClaveTabla holds the number as text, hence the conversions.
        if (Copias.DocumentacionElectronica) {
            try {
                bd::Ejecutar(
                    QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, "
                                   "Descripcion) SELECT 'PEDIDO', ?, Nombre, Ubicacion, Descripcion FROM DOCUTRON "
                                   "WHERE NombreTabla = 'OFERTA' AND ClaveTabla = ?"),
                    {QString::number(Numero), QString::number(NumeroOferta)}, *Conexion);
            } catch (const sql::SqlError &E) {
                // A company without attached documents has no table of them: nothing to copy.
                if (E.kind() != sql::SqlError::Kind::MissingObject)
                    throw;
            }
        }
    } catch (const std::exception &E) {
        // Takes back header, lines, accepted states and copies together, so the quotation does not
        // keep lines marked for an order that does not exist.
        Transaccion.Deshacer();
        R.Motivo =
            QStringLiteral("¡ El pedido no ha sido generado !") + QStringLiteral("\r\n") + QString::fromUtf8(E.what());
        return R;
    }
    if (!Transaccion.Finalizar()) {
        R.Motivo = QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
        return R;
    }
    // Set only after the commit, so a number other than 0 means that the order is stored.
    R.NumeroRegistro = Numero;
    return R;
}

} // namespace qvn
