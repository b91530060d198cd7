// Customer credit risk: the switch, the risk in course (pending order lines,
// delivery-note lines not invoiced and receivables not collected, in the base
// currency with taxes) with its list of documents, the limit and unpaid
// tests, and the detail viewer. The totals of all the documents of a kind,
// and what their lines add up to, are read in one statement, and each shared
// among its lines in proportion to their amounts; the lines walked, with what
// an order line has still to ship, in one more.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"
#include "TotalesAlbaran.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/TotalesPedido.h>
#include <platform/data/Field.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/FuncionesAlmacen.h>

#include <QHash>

namespace qvn {

using namespace ventas;

namespace {

const Decimal Cien(100);

// The list of documents: "type;number;amount;date;due date;situation" lines,
// dates as the database component shows them (a blank when there is none),
// each date written once however many lines carry it.
class TListaRiesgo
{
public:
    void Agregar(const QString &Tipo, const QString &Numero, const Decimal &Importe, const QVariant &Fecha,
                 const QString &Vencimiento = QStringLiteral(" "), const QString &Situacion = QStringLiteral(" "))
    {
        for (const QString &campo : {Tipo, Numero, FloatToStr(Importe), TextoFecha(Fecha), Vencimiento}) {
            texto_ += campo;
            texto_ += u';';
        }
        texto_ += Situacion;
        texto_ += CRLF;
    }
    QString TextoFecha(const QVariant &Valor)
    {
        const QDateTime fecha = Valor.toDateTime();
        if (!fecha.isValid())
            return QStringLiteral(" ");
        const QPair<qint64, int> clave(fecha.date().toJulianDay(), fecha.time().msecsSinceStartOfDay());
        auto texto = fechas_.find(clave);
        if (texto == fechas_.end())
            texto = fechas_.insert(clave, DateTimeToStr(TDateTime::FromQDateTime(fecha)));
        return *texto;
    }
    const QString &Texto() const { return texto_; }

private:
    QString texto_;
    QHash<QPair<qint64, int>, QString> fechas_; // by day and time
};

// The multiplier of an amount by its VAT and surcharge.
Decimal ConImpuestos(const Decimal &IVA, const Decimal &Recargo)
{
    return Decimal(1) + (IVA + Recargo).Divided(Cien, 10);
}

// A line that counts, before its document's total is shared among them.
struct TLineaEnCurso
{
    qint64 Documento = 0;
    int Linea = 0;
    Decimal Cambio;  // the document's rate
    Decimal Importe; // with taxes, converted at the rate
    QVariant Fecha;
};

// Each document's total with taxes in the base currency shared among its
// lines that count, in proportion to their amounts with taxes against the sum
// of all its lines with taxes converted at its rate; each part added to the
// risk and the list.
void Repartir(const QMap<qint64, TTotalEnMonedaBase> &Totales, const QList<TLineaEnCurso> &Lineas, const QString &Tipo,
              int DecimalesBase, Decimal &Riesgo, TListaRiesgo &Lista)
{
    qint64 documento = -1;
    Decimal total, totalLineas;
    for (const TLineaEnCurso &linea : Lineas) {
        if (linea.Documento != documento) {
            documento = linea.Documento;
            const TTotalEnMonedaBase totales = Totales.value(documento);
            total = totales.Total;
            totalLineas = ModuloDatos->ValorAlCambio(totales.ImporteLineas, linea.Cambio)
                              .Rescaled(DecimalesBase, Rounding::HalfAwayFromZero);
        }
        const Decimal r =
            totalLineas.IsZero()
                ? Decimal()
                : (total * linea.Importe).Divided(totalLineas, 10).Rescaled(DecimalesBase, Rounding::HalfAwayFromZero);
        Lista.Agregar(Tipo, QString::number(linea.Documento) + u'/' + QString::number(linea.Linea), r, linea.Fecha);
        Riesgo += r;
    }
}

} // namespace

bool TMDFacturacion::ControlDeRiesgosActivado()
{
    const QString control = Parametro(QStringLiteral("ControlRiesgosCliente"));
    return control == u"SI" || control == u"P1";
}

Decimal TMDFacturacion::RiesgoEnCurso(int CodigoCliente)
{
    QString lista;
    return RiesgoEnCurso(CodigoCliente, lista);
}

Decimal TMDFacturacion::RiesgoEnCurso(int CodigoCliente, QString &ListaDocumentos)
{
    return RiesgoEnCursoSQL(CodigoCliente, ListaDocumentos);
}

Decimal TMDFacturacion::RiesgoEnCursoSQL(int CodigoCliente, QString &ListaDocumentos)
{
    if (MetodoExtImplementado(QStringLiteral("RiesgoEnCursoSQL")))
        return MDFacturacionExt->RiesgoEnCursoSQL(CodigoCliente, ListaDocumentos);
    ListaDocumentos.clear();
    if (!ControlDeRiesgosActivado())
        return {};
    const QString control = Parametro(QStringLiteral("ControlRiesgosCliente"));
    const QDateTime desde = Parametros->FieldByName(QStringLiteral("RiesgosDesdeFecha"))->AsVariant().toDateTime();
    const bool conFecha = desde.isValid() && desde.date() > BaseDate();
    const auto condicion = [&](const QString &Columna) {
        return conFecha ? QStringLiteral(" AND ") + Columna + QStringLiteral(" >= ?") : QString();
    };
    const auto valores = [&](QVariantList Valores) {
        if (conFecha)
            Valores << desde;
        return Valores;
    };
    const int decimalesBase = SesionAplicacion.DecimalesMonedaBase;
    Decimal riesgo;
    TListaRiesgo lista;
    try {
        sql::Connection &conexion = *ConexionServicio(ConexionDatabase)->Conexion();
        // Each kind's lines are read with their documents' totals; a column
        // tells the lines that count.
        if (control != u"P1") {
            QList<TLineaEnCurso> lineas;
            // The order's own figures, read at its first line.
            qint64 pedido = -1;
            int decimales = 2; // of the order's currency
            Decimal cambio;
            QVariant fecha;
            const TColumnasLinea propias{
                QStringLiteral("CASE WHEN L.Estado = 'Pendiente' THEN 1 ELSE 0 END, P.Cambio, P.Fecha, "
                               "P.CodigoMoneda, ") +
                    ColumnasImportePteEnviarLinea(),
                [&](qint64 Numero, const TLineaBase &Linea, const sql::Statement &Fila, int Primera) {
                    if (Fila.Value(Primera).toInt() == 0)
                        return;
                    if (Numero != pedido) {
                        pedido = Numero;
                        cambio = Importe(Fila.Value(Primera + 1));
                        fecha = Fila.Value(Primera + 2);
                        decimales = ModuloDatos->DecimalesMoneda(Fila.Value(Primera + 3).toInt());
                    }
                    // What the line has still to ship, as the warehouse computes it.
                    const Decimal pendiente = ImportePteEnviarLinea(Fila, Primera + 4) *
                                              ConImpuestos(Linea.PorcentajeIVA, Linea.PorcentajeRgo);
                    lineas.append({Numero, Linea.Linea, cambio,
                                   pendiente.Rescaled(decimales, Rounding::HalfAwayFromZero), fecha});
                }};
            const QMap<qint64, TTotalEnMonedaBase> totales = TotalesPedidosEnMonedaBase(
                conexion,
                QStringLiteral("P.Estado = 'Pendiente' AND P.CodigoCliente = ?") + condicion(QStringLiteral("P.Fecha")),
                valores({CodigoCliente}), propias);
            Repartir(totales, lineas, QStringLiteral("Pedido"), decimalesBase, riesgo, lista);
        }
        {
            QList<TLineaEnCurso> lineas;
            // The note's own figures, read at its first line that counts.
            qint64 albaran = -1;
            Decimal cambio;
            QVariant fecha;
            const TColumnasLinea propias{
                QStringLiteral("CASE WHEN ISNULL(L.NumeroFactura, 0) = 0 THEN 1 ELSE 0 END, P.Cambio, P.Fecha"),
                [&](qint64 Numero, const TLineaBase &Linea, const sql::Statement &Fila, int Primera) {
                    if (Fila.Value(Primera).toInt() == 0)
                        return;
                    if (Numero != albaran) {
                        albaran = Numero;
                        cambio = Importe(Fila.Value(Primera + 1));
                        fecha = Fila.Value(Primera + 2);
                    }
                    lineas.append({Numero, Linea.Linea, cambio,
                                   ModuloDatos->ValorAlCambio(ConImpuestos(Linea.PorcentajeIVA, Linea.PorcentajeRgo) *
                                                                  Linea.Importe,
                                                              cambio, QStringLiteral("SinRedondeo")),
                                   fecha});
                }};
            const QMap<qint64, TTotalEnMonedaBase> totales = TotalesAlbaranesEnMonedaBase(
                conexion,
                QStringLiteral("P.CodigoCliente = ? AND ISNULL(P.CodigoAlmacenEntrada, '') = ''") +
                    condicion(QStringLiteral("P.Fecha")) +
                    QStringLiteral(" AND EXISTS (SELECT 1 FROM LALBARAN L2 WHERE L2.NumeroAlbaran = P.NumeroAlbaran "
                                   "AND ISNULL(L2.NumeroFactura, 0) = 0)"),
                valores({CodigoCliente}), propias);
            Repartir(totales, lineas, QStringLiteral("Albaran"), decimalesBase, riesgo, lista);
        }
        bd::Recorrer(
            QStringLiteral("SELECT co.Ejercicio, co.NumeroEfecto, co.NumeroOrden, co.Importe, co.Cambio, "
                           "co.FechaFactura, co.FechaVencimiento, co.Situacion FROM COBRO co JOIN CLIENTE cli ON "
                           "co.CodigoCuenta = cli.CuentaContable WHERE cli.Codigo = ? AND cli.CuentaContable <> "
                           "'' AND co.Situacion <> 'Fuera Riesgo' AND co.Situacion <> 'Impagado Inactivo' AND "
                           "ISNULL(co.Referencia, '') = ''") +
                condicion(QStringLiteral("co.FechaVencimiento")),
            valores({CodigoCliente}), [&](const sql::Statement &Fila) {
                const Decimal r = ModuloDatos->ValorAlCambio(Importe(Fila.Value(3)), Importe(Fila.Value(4)));
                lista.Agregar(
                    QStringLiteral("Cobro"),
                    QStringList{Fila.Value(0).toString(), Fila.Value(1).toString(), Fila.Value(2).toString()}.join(
                        u'/'),
                    r, Fila.Value(5), lista.TextoFecha(Fila.Value(6)), Fila.Value(7).toString());
                riesgo += r;
            });
    } catch (const sql::SqlError &error) {
        MensajeError(error.text());
    }
    ListaDocumentos = lista.Texto();
    return riesgo;
}

bool TMDFacturacion::EstaEnRiesgo(int CodigoCliente)
{
    if (!ControlDeRiesgosActivado())
        return false;
    Decimal limite =
        Importe(bd::Fila(QStringLiteral("SELECT LimiteRiesgo FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente})
                    .value(QStringLiteral("LimiteRiesgo")));
    if (limite.IsZero())
        limite = Importe(Parametros->FieldByName(QStringLiteral("LimiteRiesgoPorDefecto"))->AsVariant());
    return limite.Sign() >= 0 && limite < RiesgoEnCurso(CodigoCliente);
}

bool TMDFacturacion::TieneEfectosImpagados(int CodigoCliente)
{
    if (!ControlDeRiesgosActivado())
        return false;
    return Importe(bd::Fila(QStringLiteral("SELECT COUNT(*) AS Impagados FROM COBRO co JOIN CLIENTE cli ON "
                                           "cli.CuentaContable = co.CodigoCuenta WHERE co.Situacion = 'Impagado' AND "
                                           "cli.CuentaContable <> '' AND cli.Codigo = ?"),
                            {CodigoCliente})
                       .value(QStringLiteral("Impagados")))
               .Sign() > 0;
}

void TMDFacturacion::VerDetalleRiesgoEnCurso(int CodigoCliente)
{
    if (CodigoCliente == 0)
        return;
    if (MetodoExtImplementado(QStringLiteral("VerDetalleRiesgoEnCurso"))) {
        MDFacturacionExt->VerDetalleRiesgoEnCurso(CodigoCliente);
        return;
    }
    QString lista;
    RiesgoEnCurso(CodigoCliente, lista);
    lista.replace(QLatin1Char(';'), QLatin1Char('|'));
    const QStringList parametros{
        QStringLiteral("Titulo=Detalle de Riesgo en Curso del Cliente: ") + QString::number(CodigoCliente),
        QStringLiteral("Formato=0,0,620,0;"), QStringLiteral("NumeroCampos=6"),
        QStringLiteral("DefinicionCampos=TipoDocumento,ftString,14;NumeroDocumento,ftString,20;Importe,ftFloat,0;"
                       "FechaDocumento,ftString,14;FechaVencimiento,ftString,14;Situacion,ftString,14;"),
        QStringLiteral("Modo=Consulta")};
    if (const auto &mantenimiento = TModuloDatos::Ganchos().MantenimientoLista)
        mantenimiento(parametros.join(CRLF), lista);
}

} // namespace qvn
