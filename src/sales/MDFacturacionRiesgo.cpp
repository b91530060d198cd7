// Customer credit risk: the switch, the risk in course (pending order lines,
// delivery-note lines not invoiced and receivables not collected, in the base
// currency with taxes) with its list of documents, the limit and unpaid
// tests, and the detail viewer. The totals of all the documents of a kind are
// read in one statement, and each shared among its lines in proportion to
// their amounts.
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
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace ventas;

namespace {

const Decimal Cien(100);

// The date as the database component shows it; a blank when there is none.
QString TextoFecha(const QVariant &Valor)
{
    const QDateTime fecha = Valor.toDateTime();
    return fecha.isValid() ? DateTimeToStr(TDateTime::FromQDateTime(fecha)) : QStringLiteral(" ");
}

QString LineaDocumento(const QString &Tipo, const QString &Numero, const Decimal &Importe, const QVariant &Fecha,
                       const QString &Vencimiento = QStringLiteral(" "), const QString &Situacion = QStringLiteral(" "))
{
    return QStringList{Tipo, Numero, FloatToStr(Importe.ToDouble()), TextoFecha(Fecha), Vencimiento, Situacion}.join(
               QLatin1Char(';')) +
           CRLF;
}

// The multiplier of an amount by its VAT and surcharge.
Decimal ConImpuestos(const QVariant &IVA, const QVariant &Recargo)
{
    return Decimal(1) + (Importe(IVA) + Importe(Recargo)).Divided(Cien, 10);
}

// The document whose lines are being walked: its total with taxes in the
// base currency, taken from the totals of all the documents read at once,
// and its lines' amounts with taxes converted at its rate.
struct TDocumentoEnCurso
{
    explicit TDocumentoEnCurso(QMap<qint64, Decimal> TotalesEnMonedaBase) : Totales(std::move(TotalesEnMonedaBase)) {}
    QMap<qint64, Decimal> Totales; // by document; one missing counts 0
    int Numero = -1;
    Decimal TotalDocumento, TotalLineas;
    int Decimales = 2; // of the document's currency

    void Leer(int Documento, const QVariant &ImporteLineas, const QVariant &Cambio, int DecimalesBase,
              int CodigoMoneda = 0)
    {
        if (Documento == Numero)
            return;
        Numero = Documento;
        TotalLineas = ModuloDatos->ValorAlCambio(Importe(ImporteLineas), Importe(Cambio))
                          .Rescaled(DecimalesBase, Rounding::HalfAwayFromZero);
        TotalDocumento = Totales.value(Documento);
        if (CodigoMoneda != 0)
            Decimales = ModuloDatos->DecimalesMoneda(CodigoMoneda);
    }
    // The line's share of the total, in proportion to its amount with taxes.
    Decimal Parte(const Decimal &Linea, int DecimalesBase) const
    {
        return TotalLineas.IsZero() ? Decimal()
                                    : (TotalDocumento * Linea)
                                          .Divided(TotalLineas, 10)
                                          .Rescaled(DecimalesBase, Rounding::HalfAwayFromZero);
    }
};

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
    QString lista;
    try {
        if (control != u"P1") {
            TDocumentoEnCurso pedido(TotalesPedidosEnMonedaBase(
                *ConexionServicio(ConexionDatabase)->Conexion(),
                QStringLiteral("P.Estado = 'Pendiente' AND P.CodigoCliente = ?") + condicion(QStringLiteral("P.Fecha")),
                valores({CodigoCliente})));
            Recorrer(QStringLiteral("SELECT L.NumeroRegistro, L.Linea, L.PorcentajeIVA, L.PorcentajeRgo, "
                                    "P.CodigoMoneda, P.Cambio, P.Fecha, (SELECT SUM(L1.Importe * (1 + "
                                    "((L1.PorcentajeIVA + L1.PorcentajeRgo) / 100))) FROM LPEDIDO L1 WHERE "
                                    "L1.NumeroRegistro = L.NumeroRegistro) AS ImporteTotalLineas FROM LPEDIDO L JOIN "
                                    "PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro WHERE P.Estado = 'Pendiente' AND "
                                    "P.CodigoCliente = ? AND L.Estado = 'Pendiente'") +
                         condicion(QStringLiteral("P.Fecha")) + QStringLiteral(" ORDER BY L.NumeroRegistro, L.Linea"),
                     valores({CodigoCliente}), [&](const sql::Statement &Fila) {
                         const int numero = Fila.Value(0).toInt();
                         const int linea = Fila.Value(1).toInt();
                         pedido.Leer(numero, Fila.Value(7), Fila.Value(5), decimalesBase, Fila.Value(4).toInt());
                         const Decimal pendiente =
                             (MDAlmacen ? MDAlmacen->ImportePteEnviarPedido(numero, linea) : Decimal()) *
                             ConImpuestos(Fila.Value(2), Fila.Value(3));
                         const Decimal r = pedido.Parte(
                             pendiente.Rescaled(pedido.Decimales, Rounding::HalfAwayFromZero), decimalesBase);
                         lista +=
                             LineaDocumento(QStringLiteral("Pedido"),
                                            QString::number(numero) + u'/' + QString::number(linea), r, Fila.Value(6));
                         riesgo += r;
                     });
        }
        {
            TDocumentoEnCurso albaran(TotalesAlbaranesEnMonedaBase(
                *ConexionServicio(ConexionDatabase)->Conexion(),
                QStringLiteral("P.CodigoCliente = ? AND ISNULL(P.CodigoAlmacenEntrada, '') = ''") +
                    condicion(QStringLiteral("P.Fecha")) +
                    QStringLiteral(" AND EXISTS (SELECT 1 FROM LALBARAN L2 WHERE L2.NumeroAlbaran = P.NumeroAlbaran "
                                   "AND ISNULL(L2.NumeroFactura, 0) = 0)"),
                valores({CodigoCliente})));
            Recorrer(QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.PorcentajeIVA, L.PorcentajeRgo, L.Importe, "
                                    "A.Cambio, A.Fecha, (SELECT SUM(L1.Importe * (1 + ((L1.PorcentajeIVA + "
                                    "L1.PorcentajeRgo) / 100))) FROM LALBARAN L1 WHERE L1.NumeroAlbaran = "
                                    "L.NumeroAlbaran) AS ImporteTotalLineas FROM LALBARAN L JOIN ALBARAN A ON "
                                    "A.NumeroAlbaran = L.NumeroAlbaran WHERE ISNULL(L.NumeroFactura, 0) = 0 AND "
                                    "ISNULL(A.CodigoAlmacenEntrada, '') = '' AND A.CodigoCliente = ?") +
                         condicion(QStringLiteral("A.Fecha")) + QStringLiteral(" ORDER BY L.NumeroAlbaran, L.Linea"),
                     valores({CodigoCliente}), [&](const sql::Statement &Fila) {
                         const int numero = Fila.Value(0).toInt();
                         albaran.Leer(numero, Fila.Value(7), Fila.Value(5), decimalesBase);
                         const Decimal c = ModuloDatos->ValorAlCambio(
                             ConImpuestos(Fila.Value(2), Fila.Value(3)) * Importe(Fila.Value(4)),
                             Importe(Fila.Value(5)), QStringLiteral("SinRedondeo"));
                         const Decimal r = albaran.Parte(c, decimalesBase);
                         lista += LineaDocumento(QStringLiteral("Albaran"),
                                                 QString::number(numero) + u'/' + Fila.Value(1).toString(), r,
                                                 Fila.Value(6));
                         riesgo += r;
                     });
        }
        Recorrer(QStringLiteral("SELECT co.Ejercicio, co.NumeroEfecto, co.NumeroOrden, co.Importe, co.Cambio, "
                                "co.FechaFactura, co.FechaVencimiento, co.Situacion FROM COBRO co JOIN CLIENTE cli ON "
                                "co.CodigoCuenta = cli.CuentaContable WHERE cli.Codigo = ? AND cli.CuentaContable <> "
                                "'' AND co.Situacion <> 'Fuera Riesgo' AND co.Situacion <> 'Impagado Inactivo' AND "
                                "ISNULL(co.Referencia, '') = ''") +
                     condicion(QStringLiteral("co.FechaVencimiento")),
                 valores({CodigoCliente}), [&](const sql::Statement &Fila) {
                     const Decimal r = ModuloDatos->ValorAlCambio(Importe(Fila.Value(3)), Importe(Fila.Value(4)));
                     lista += LineaDocumento(
                         QStringLiteral("Cobro"),
                         QStringList{Fila.Value(0).toString(), Fila.Value(1).toString(), Fila.Value(2).toString()}.join(
                             u'/'),
                         r, Fila.Value(5), TextoFecha(Fila.Value(6)), Fila.Value(7).toString());
                     riesgo += r;
                 });
    } catch (const sql::SqlError &error) {
        MensajeError(error.text());
    }
    ListaDocumentos = lista;
    return riesgo;
}

bool TMDFacturacion::EstaEnRiesgo(int CodigoCliente)
{
    if (!ControlDeRiesgosActivado())
        return false;
    Decimal limite = Importe(Fila(QStringLiteral("SELECT LimiteRiesgo FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente})
                                 .value(QStringLiteral("LimiteRiesgo")));
    if (limite.IsZero())
        limite = Importe(Parametros->FieldByName(QStringLiteral("LimiteRiesgoPorDefecto"))->AsVariant());
    return limite.Sign() >= 0 && limite < RiesgoEnCurso(CodigoCliente);
}

bool TMDFacturacion::TieneEfectosImpagados(int CodigoCliente)
{
    if (!ControlDeRiesgosActivado())
        return false;
    return Importe(Fila(QStringLiteral("SELECT COUNT(*) AS Impagados FROM COBRO co JOIN CLIENTE cli ON "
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
