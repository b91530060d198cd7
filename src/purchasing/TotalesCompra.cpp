/*
 * Computes the totals of purchase orders and goods receipts and hands them out as name=value text.
 * A document is read into the structures of the shared tax base calculation, computed in its own
 * currency, and turned into text figure by figure, rounded or converted. The same text is read
 * back into records by the functions that look its names up in lower case, so a name changed on
 * one side has to change on the other. An order's state is derived from its lines here too, and
 * the registration exposes these calculations to the SQL engine.
 */
#include "TotalesCompra.h"

#include <documentos/BasesImponibles.h>
#include <documentos/TotalesDocumento.h>
#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ValorAlCambio.h>
#include <orders/MDCommonComercial.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// A null or unreadable value counts as 0, so a discount that was not filled in changes nothing.
Decimal ExactoCompra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Where a kind of purchase document lives; the names are the program's.
struct TDocumentoCompra
{
    const char *Cabecera;
    const char *Lineas;
    // The number's column, which has the same name in the header and in the lines.
    const char *Clave;
    bool ConPortes;     // a receipt's freight and packing
    const char *Estado; // the lines' state (receipt lines have none)
};

// The last entry is spliced into the SELECT as an expression. Receipts give a literal in place of
// a column, so both line queries answer five columns in the same order.
const TDocumentoCompra PedidoCompra{"PEDIDOC", "LPEDIDOC", "NumeroPedido", false, "Estado"};
const TDocumentoCompra RegistroEntrada{"ENTRADA", "LENTRADA", "NumeroRegistro", true, "''"};

// A document read with the company's switches and its currency.
struct TCompraLeida
{
    // False means that no header was found, and the other members then hold their defaults.
    bool Existe = false;
    TDocumentoBases Documento;
    TParametrosBases Parametros;
    Decimal Cambio;
    bool Invertido = false;
    int DecimalesBase = 2;
};

// Null is told apart from 0: a document without a known currency gets 2 decimals, a currency
// defined with 0 decimals keeps them.
int DecimalesMonedaCompra(const QVariant &Valor)
{
    return Valor.isNull() || !Valor.isValid() ? 2 : Valor.toInt();
}

// Reads the header, the general parameters and the currencies in one row, then the lines in order.
// The calculation itself is left to TextoCompra.
TCompraLeida LeerCompra(sql::Connection &Conexion, const TDocumentoCompra &Tipo, qint64 Numero, bool ExcluirAnulados)
{
    TCompraLeida c;
    const QString cabecera = QString::fromLatin1(Tipo.Cabecera), lineas = QString::fromLatin1(Tipo.Lineas),
                  clave = QString::fromLatin1(Tipo.Clave);
    // The LEFT JOIN keeps a document whose currency is not in MONEDA, which would otherwise look
    // as if it did not exist. Table and column names come from the constants above; the number is
    // bound as a parameter.
    const QVariantMap h = bd::Fila(
        QStringLiteral("SELECT P.DtoComercial, P.DtoEspecial, P.DtoPPago, P.RgoFinanciacion, P.Cambio, M.Decimales") +
            (Tipo.ConPortes ? QStringLiteral(", P.TipoPortes, P.ImportePortes, P.ImporteEmbalaje, "
                                             "P.PorcentajeIVAPortes, P.PorcentajeRgoPortes")
                            : QString()) +
            QStringLiteral(", (SELECT TOP 1 G.DtosCascadaCompra FROM PARAGENE G) AS DtosCascadaCompra, "
                           "(SELECT TOP 1 G.IVARgoFinanciacionCompra FROM PARAGENE G) AS IVARgoFinanciacionCompra, "
                           "(SELECT TOP 1 G.TipoCambioInvertido FROM PARAGENE G) AS TipoCambioInvertido, "
                           "(SELECT B.Decimales FROM MONEDA B WHERE B.Codigo = (SELECT TOP 1 G.CodigoMonedaBase "
                           "FROM PARAGENE G)) AS DecimalesBase FROM ") +
            cabecera + QStringLiteral(" P LEFT JOIN MONEDA M ON M.Codigo = P.CodigoMoneda WHERE P.") + clave +
            QStringLiteral(" = ?"),
        {Numero}, Conexion);
    if (h.isEmpty())
        return c;
    c.Existe = true;
    TDocumentoBases &d = c.Documento;
    d.DtoComercial = ExactoCompra(h.value(QStringLiteral("DtoComercial")));
    d.DtoEspecial = ExactoCompra(h.value(QStringLiteral("DtoEspecial")));
    d.DtoPPago = ExactoCompra(h.value(QStringLiteral("DtoPPago")));
    d.RgoFinanciacion = ExactoCompra(h.value(QStringLiteral("RgoFinanciacion")));
    if (Tipo.ConPortes)
        d.Portes = {{h.value(QStringLiteral("TipoPortes")).toString(),
                     ExactoCompra(h.value(QStringLiteral("ImportePortes"))),
                     ExactoCompra(h.value(QStringLiteral("ImporteEmbalaje"))),
                     {},
                     {},
                     ExactoCompra(h.value(QStringLiteral("PorcentajeIVAPortes"))),
                     ExactoCompra(h.value(QStringLiteral("PorcentajeRgoPortes")))}};
    c.Cambio = ExactoCompra(h.value(QStringLiteral("Cambio")));
    c.Invertido = h.value(QStringLiteral("TipoCambioInvertido")).toString() == u"SI";
    c.DecimalesBase = DecimalesMonedaCompra(h.value(QStringLiteral("DecimalesBase")));
    // The calculation's parameters carry sales names, and the purchase settings are put into them
    // because the same calculation serves here.
    TParametrosBases &p = c.Parametros;
    p.Decimales = DecimalesMonedaCompra(h.value(QStringLiteral("Decimales")));
    p.DtosCascadaVenta = h.value(QStringLiteral("DtosCascadaCompra")).toString();
    p.IVARgoFinanciacionVenta = h.value(QStringLiteral("IVARgoFinanciacionCompra")).toString();
    // Freight after the discounts; purchase lines carry no ecological tax of their own here.
    p.IncluirPortesEnDtosVenta = QStringLiteral("NO");
    // The callback reads the columns by position, so the state must stay the fifth, at index 4.
    bd::Recorrer(
        QStringLiteral("SELECT Linea, Importe, PorcentajeIVA, PorcentajeRgo, ") + QString::fromLatin1(Tipo.Estado) +
            QStringLiteral(" FROM ") + lineas + QStringLiteral(" WHERE ") + clave +
            QStringLiteral(" = ? ORDER BY Linea"),
        {Numero},
        [&](const sql::Statement &Fila) {
            if (ExcluirAnulados && Fila.Value(4).toString().trimmed() == EstadoAnulado)
                return;
            d.Lineas.append({Fila.Value(0).toInt(), ExactoCompra(Fila.Value(1)), ExactoCompra(Fila.Value(2)),
                             ExactoCompra(Fila.Value(3))});
        },
        Conexion);
    return c;
}

// One line of the answer, ended by CR LF.
void LineaTotal(QString &Texto, const QString &Nombre, const Decimal &Valor)
{
    Texto += Nombre + QLatin1Char('=') + Valor.ToString() + QLatin1String("\r\n");
}

// The answer of a document read: its figures in its currency's decimals or converted at its rate.
QString TextoCompra(const TCompraLeida &c, const QString &Opciones, const QString &NombreTotal, bool ConGrupos)
{
    // The calculation runs in the document's currency whatever the options say; conversion comes
    // afterwards, on each resulting figure.
    const TBasesImponibles b = CalcularBasesImponibles(c.Documento, c.Parametros);
    const bool base = Opciones.contains(QLatin1String("EnMonedaBase"));
    const auto importe = [&](const Decimal &v) {
        return base ? ValorAlCambio(v, c.Cambio, c.Invertido, c.DecimalesBase) : v.Rescaled(c.Parametros.Decimales);
    };
    QString t;
    LineaTotal(t, QStringLiteral("ImporteDtoComercial"), importe(b.ImporteDtoComercial));
    LineaTotal(t, QStringLiteral("ImporteDtoEspecial"), importe(b.ImporteDtoEspecial));
    LineaTotal(t, QStringLiteral("ImporteDtoPPago"), importe(b.ImporteDtoPPago));
    LineaTotal(t, QStringLiteral("ImporteRgoFinanciacion"), importe(b.ImporteRgoFinanciacion));
    LineaTotal(t, QStringLiteral("Subtotal"), importe(b.ImporteBruto));
    LineaTotal(t, QStringLiteral("BaseImponible"), importe(b.SumaBases));
    LineaTotal(t, QStringLiteral("Impuestos"), importe(b.SumaImpuestos));
    // The total is put together from figures already rounded, so that it agrees with the
    // BaseImponible and Impuestos lines. With two decimals, bases that convert to 90.004 and taxes
    // to 18.904 give 90.00 + 18.90 = 108.90, where rounding their sum 108.908 would give 108.91.
    // The third term carries whatever the total holds beyond bases and taxes.
    LineaTotal(t, NombreTotal,
               importe(b.SumaBases) + importe(b.SumaImpuestos) +
                   importe(b.TotalFactura - b.SumaBases - b.SumaImpuestos));
    // Receipts stop here: their answer has no surcharge base and no rate groups.
    if (!ConGrupos)
        return t;
    // The base the surcharge was taken on: the groups' bases before it.
    Decimal baseFinanciacion;
    // When the surcharge bears VAT it is already inside the groups' bases and has to come off: a
    // base of 1020 with 20 of surcharge was charged on 1000. Otherwise the bases are added as they
    // are. Without a surcharge the figure stays 0.
    const bool conIVA = c.Parametros.IVARgoFinanciacionVenta == u"SI";
    if (!c.Documento.RgoFinanciacion.IsZero())
        for (const TSlotBase &s : b.Slots)
            baseFinanciacion += conIVA ? s.Base - s.RgoFinanciacion : s.Base;
    LineaTotal(t, QStringLiteral("BaseImponibleRgoFinanciacion"), importe(baseFinanciacion));
    // The full number of groups, which may be larger than the number of groups written below.
    LineaTotal(t, QStringLiteral("GruposIVA"), Decimal(qint64(b.Slots.size())));
    for (int j = 0; j < MaximoGruposIVACompra && j < b.Slots.size(); ++j) {
        const TSlotBase &s = b.Slots[j];
        const QString n = QString::number(j + 1);
        // The first three bases hold an untaxed surcharge where the calculation placed it.
        LineaTotal(t, QStringLiteral("BaseImponible") + n, importe(j < 3 ? b.BaseImponible[j] : s.Base));
        // Rates are not money, so they are neither converted nor cut to the currency's decimals.
        LineaTotal(t, QStringLiteral("PorcentajeIVA") + n, s.PorcentajeIVA.Normalized());
        LineaTotal(t, QStringLiteral("ImporteIVA") + n, importe(s.ImporteIVA));
        LineaTotal(t, QStringLiteral("PorcentajeRgo") + n, s.PorcentajeRgo.Normalized());
        LineaTotal(t, QStringLiteral("ImporteRgo") + n, importe(s.ImporteRgo));
    }
    return t;
}

// The document number a function's first argument names; false when it names none.
bool NumeroArgumento(const QVariantList &Argumentos, qint64 &Numero)
{
    // A missing argument reads as an empty text, which is not a number and so gives false too.
    bool ok = false;
    Numero = Argumentos.value(0).toString().trimmed().toLongLong(&ok);
    return ok;
}

// Procedure body: reads the states of the order's lines and writes the resulting one to the
// header.
void EstablecerEstadoPedidoC(sql::Connection &Conexion, const QVariantList &Argumentos)
{
    const qint64 numero = Argumentos.value(0).toLongLong();
    QStringList estados;
    bd::Recorrer(
        QStringLiteral("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = ?"), {numero},
        [&](const sql::Statement &Fila) { estados << Fila.Value(0).toString(); }, Conexion);
    const QString estado = EstadoPedidoCSegunLineas(estados);
    // An order without lines keeps its state. The condition skips the write when the header
    // already has the state, and ISNULL lets a header with a null state be updated, since a plain
    // comparison with null would not match.
    if (!estado.isEmpty())
        bd::Ejecutar(QStringLiteral("UPDATE PEDIDOC SET Estado = ? WHERE NumeroPedido = ? AND ISNULL(Estado, '') <> ?"),
                     {estado, numero, estado}, Conexion);
}

} // namespace

// Options are looked up as words inside the text, so several can be given together:
// "ExcluirAnulados" acts while reading the lines, "EnMonedaBase" while writing the figures.
QString TextoTotalesPedidoC(sql::Connection &Conexion, qint64 NumeroPedido, const QString &Opciones)
{
    const TCompraLeida c =
        LeerCompra(Conexion, PedidoCompra, NumeroPedido, Opciones.contains(QLatin1String("ExcluirAnulados")));
    return c.Existe ? TextoCompra(c, Opciones, QStringLiteral("TotalPedido"), true) : QString();
}

// Same path as an order, with freight and packing read from the header and no rate groups in the
// answer.
QString TextoTotalesRegEntrada(sql::Connection &Conexion, qint64 NumeroRegistro, const QString &Opciones)
{
    const TCompraLeida c =
        LeerCompra(Conexion, RegistroEntrada, NumeroRegistro, Opciones.contains(QLatin1String("ExcluirAnulados")));
    return c.Existe ? TextoCompra(c, Opciones, QStringLiteral("TotalRegEntrada"), false) : QString();
}

namespace {

// The figures both records share, by the answer's lower-case names.
template <class TTotales> void LeerFigurasComunes(const QHash<QString, Decimal> &v, TTotales &t)
{
    // A name missing from the answer leaves its figure at 0, as value() then gives a default
    // Decimal.
    t.ImporteDtoComercial = v.value(QStringLiteral("importedtocomercial"));
    t.ImporteDtoEspecial = v.value(QStringLiteral("importedtoespecial"));
    t.ImporteDtoPPago = v.value(QStringLiteral("importedtoppago"));
    t.ImporteRgoFinanciacion = v.value(QStringLiteral("importergofinanciacion"));
    t.Subtotal = v.value(QStringLiteral("subtotal"));
    t.BaseImponible = v.value(QStringLiteral("baseimponible"));
    t.Impuestos = v.value(QStringLiteral("impuestos"));
}

} // namespace

// Rebuilds the record from the text of TextoTotalesPedidoC. Groups the document does not have read
// as 0.
TTotalesPedidoC LeerTotalesPedidoC(const QString &Texto)
{
    const QHash<QString, Decimal> v = LeerTextoTotales(Texto);
    TTotalesPedidoC t;
    LeerFigurasComunes(v, t);
    t.BaseImponibleRgoFinanciacion = v.value(QStringLiteral("baseimponiblergofinanciacion"));
    t.TotalPedido = v.value(QStringLiteral("totalpedido"));
    // May exceed MaximoGruposIVACompra, so a loop over the arrays must be bounded by that constant
    // and not by this count.
    t.GruposIVA = int(v.value(QStringLiteral("gruposiva")).ToDouble());
    for (int j = 0; j < MaximoGruposIVACompra; ++j) {
        const QString n = QString::number(j + 1);
        t.BaseImponibleIVA[j] = v.value(QStringLiteral("baseimponible") + n);
        t.PorcentajeIVA[j] = v.value(QStringLiteral("porcentajeiva") + n);
        t.ImporteIVA[j] = v.value(QStringLiteral("importeiva") + n);
        t.PorcentajeRgo[j] = v.value(QStringLiteral("porcentajergo") + n);
        t.ImporteRgo[j] = v.value(QStringLiteral("importergo") + n);
    }
    return t;
}

// Reads the shared figures and the receipt's own total; the answer for a receipt has nothing more.
TTotalesRegEntrada LeerTotalesRegEntrada(const QString &Texto)
{
    const QHash<QString, Decimal> v = LeerTextoTotales(Texto);
    TTotalesRegEntrada t;
    LeerFigurasComunes(v, t);
    t.TotalRegEntrada = v.value(QStringLiteral("totalregentrada"));
    return t;
}

// Counts cancelled and finished lines: one "Terminado" and one "Anulado" make 2 of 2 and give
// "Terminado"; with a "Pendiente" line added they are 2 of 3 and the order stays "Pendiente".
QString EstadoPedidoCSegunLineas(const QStringList &Estados)
{
    if (Estados.isEmpty())
        return {};
    int anuladas = 0, terminadas = 0;
    for (const QString &e : Estados) {
        anuladas += e.trimmed() == EstadoAnulado;
        terminadas += e.trimmed() == EstadoTerminado;
    }
    // This has to be tested first, because an order with all its lines cancelled would also meet
    // the next condition and come out as finished.
    if (anuladas == Estados.size())
        return EstadoAnulado;
    return anuladas + terminadas == Estados.size() ? EstadoTerminado : EstadoPendiente;
}

void RegistrarObjetosCompras()
{
    // The initialiser of a static local runs once, so later calls register nothing again.
    static const bool registrados = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesPedidoProveedor"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                // A first argument that is not a number gives an empty text without reading the
                // database, the same answer as for a document that does not exist.
                qint64 numero = 0;
                return NumeroArgumento(Argumentos, numero)
                           ? TextoTotalesPedidoC(Conexion, numero, Argumentos.value(1).toString())
                           : QString();
            });
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesRegEntrada"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                qint64 numero = 0;
                return NumeroArgumento(Argumentos, numero)
                           ? TextoTotalesRegEntrada(Conexion, numero, Argumentos.value(1).toString())
                           : QString();
            });
        sql::Registry::RegisterProcedure(QStringLiteral("spZembro_SetEstadoPedidoC"), EstablecerEstadoPedidoC);
        // The order number is the first parameter, the position from which the procedure's body
        // takes it.
        sql::Registry::DeclareParameters(QStringLiteral("spZembro_SetEstadoPedidoC"),
                                         {QStringLiteral("@NumeroPedido")});
        return true;
    }();
    Q_UNUSED(registrados);
}

} // namespace qvn
