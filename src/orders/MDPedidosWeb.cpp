// Web orders: the global state of a basket, its decision events, its
// transfer into a customer order and its totals. Values of the basket reach
// SQL bound or through the one literal routine, and reach the order as the
// basket holds them.
#include "ConsultaPedidosWeb.h"
#include "MDPedidos.h"
#include "TotalesPedidoWeb.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <optional>

namespace qvn {

namespace {

using TDatosRegistro = TMDPedidos::TDatosRegistro;

// A row as an order is generated from it: its columns' names and values in the statement's order.
TDatosRegistro Registro(const sql::Statement &Fila)
{
    TDatosRegistro registro;
    registro.reserve(Fila.ColumnCount());
    for (int c = 0; c < Fila.ColumnCount(); ++c)
        registro.append({Fila.Column(c).name, Fila.Value(c)});
    return registro;
}

// Columns of a basket and of its lines that the customer order does not take.
const QStringList ColumnasCabeceraExcluidas = {
    QStringLiteral("Hora"),
    QStringLiteral("Origen"),
    QStringLiteral("CodigoContactoAgente"),
    QStringLiteral("CodigoResponsableCuenta"),
    QStringLiteral("CodigoContactoRespCta"),
    QStringLiteral("ServirCompleto"),
    QStringLiteral("RespuestaTPVVirtual"),
    QStringLiteral("CodigoPromocion"),
};
const QStringList ColumnasLineaExcluidas = {
    QStringLiteral("Cantidad2"), QStringLiteral("Observaciones"),   QStringLiteral("PrecioNeto"),
    QStringLiteral("DtoAgente"), QStringLiteral("CodigoPromocion"),
};

// Ignores case and returns the first match, or -1. Positions shift when a pair is removed, so they
// must be looked up again after Asignar or Quitar.
qsizetype Posicion(const TDatosRegistro &Datos, const QString &Nombre)
{
    for (qsizetype i = 0; i < Datos.size(); ++i)
        if (Datos[i].first.compare(Nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Valor(const TDatosRegistro &Datos, const QString &Nombre)
{
    const qsizetype i = Posicion(Datos, Nombre);
    return i < 0 ? QVariant() : Datos[i].second;
}

// A missing field, a null and an empty text count alike. Zero does not, nor does a text of blanks,
// so callers that want those treated as unset must test or trim first.
bool Vacio(const QVariant &Valor)
{
    return !Valor.isValid() || Valor.isNull() || Valor.toString().isEmpty();
}

// Replaces or adds the pair; an empty value removes it, leaving the field unset.
void Asignar(TDatosRegistro &Datos, const QString &Nombre, const QVariant &Nuevo)
{
    const qsizetype i = Posicion(Datos, Nombre);
    if (Vacio(Nuevo)) {
        if (i >= 0)
            Datos.removeAt(i);
    } else if (i >= 0) {
        Datos[i].second = Nuevo;
    } else {
        Datos.append({Nombre, Nuevo});
    }
}

void Quitar(TDatosRegistro &Datos, const QStringList &Nombres)
{
    for (const QString &Nombre : Nombres)
        if (const qsizetype i = Posicion(Datos, Nombre); i >= 0)
            Datos.removeAt(i);
}

// A delivery date as stored: a date-time value or its ISO text; none when
// empty or not a date.
std::optional<QDateTime> Fecha(const QVariant &Valor)
{
    if (Vacio(Valor))
        return std::nullopt;
    QDateTime Resultado;
    // A plain date gives midnight. Text such as "2024-03-05 10:30:00" has its space changed to a T
    // so that it can be read as ISO. Values of other types, numbers included, are not taken as
    // dates.
    if (Valor.typeId() == QMetaType::QDateTime || Valor.typeId() == QMetaType::QDate)
        Resultado = Valor.toDateTime();
    else if (Valor.typeId() == QMetaType::QString)
        Resultado = QDateTime::fromString(Valor.toString().trimmed().replace(u' ', u'T'), Qt::ISODate);
    if (!Resultado.isValid())
        return std::nullopt;
    return Resultado;
}

// Falls back to PorDefecto both for an empty value and for one that does not convert, so "abc"
// reads as 0 when no default is given.
Decimal Numero(const QVariant &Valor, const Decimal &PorDefecto = Decimal())
{
    return Vacio(Valor) ? PorDefecto : Decimal::FromVariant(Valor).value_or(PorDefecto);
}

// Blanks are kept here; a caller that needs them gone trims the result itself.
QString Texto(const QVariant &Valor)
{
    return Vacio(Valor) ? QString() : Valor.toString();
}

} // namespace

// A single set shared by the whole program, created on first use. A hook left unset is skipped by
// TraspasarPedidoWeb, which then leaves the column as the basket had it.
TMDPedidos::TGanchosWeb &TMDPedidos::GanchosWeb()
{
    static TGanchosWeb Ganchos;
    return Ganchos;
}

// Combines the state stored in the basket with the latest event recorded under its number, the
// kind of row ModificarEstadoPedidoWeb adds. Number 0 means no basket and gives empty text.
QString TMDPedidos::EstadoGlobalPedidoWeb(int NumeroRegistro)
{
    if (NumeroRegistro == 0)
        return {};
    const QString Estado =
        Texto(bd::Valor(QStringLiteral("SELECT Estado FROM PEDIWEB WHERE NumeroRegistro = ?"), {NumeroRegistro}));
    // The key is compared as text: the event table holds other records'
    // keys too, which an integer comparison could not convert. The cast pads
    // the action to 20 characters.
    return EstadoGlobalSegunEvento(
        Estado, Texto(bd::Valor(QStringLiteral("SELECT TOP 1 CAST(ParametrosAccion AS CHAR(20)) FROM EVENTO WHERE "
                                               "ClaveParametrosAccion = ? ORDER BY FECHA DESC, HORA DESC"),
                                {QString::number(NumeroRegistro)})));
}

// Does not change PEDIWEB: the decision is added as a new event, and EstadoGlobalPedidoWeb picks
// it up as the latest one.
bool TMDPedidos::ModificarEstadoPedidoWeb(int NumeroRegistro, const QString &Estado)
{
    // Read once, so that date and time belong to the same instant. Two readings around midnight
    // could pair the old date with the new time and upset the order of the events.
    const QDateTime Ahora = Clock::Now();
    // The values follow the column list of the INSERT below and must change together with it. The
    // date goes in at midnight and the time on 30 December 1899, so events of one day share the
    // same Fecha and are ordered by Hora.
    const QStringList Valores = {
        ValorSQL(NuevoGUID()),
        ValorSQL(Ahora.date().startOfDay()),
        ValorSQL(QDateTime(QDate(1899, 12, 30), Ahora.time())),
        ValorSQL(QStringLiteral("CambiarEstadoPedidoWeb")),
        ValorSQL(Estado),
        ValorSQL(QString::number(NumeroRegistro)),
    };
    // The routine returns empty text when the statement went well, so empty means true.
    return EjecutarSentenciaSQL(QStringLiteral("INSERT INTO EVENTO (Codigo, Fecha, Hora, Accion, ParametrosAccion, "
                                               "ClaveParametrosAccion)  VALUES (") +
                                    Valores.join(u',') + u')',
                                ConexionDatabase)
        .isEmpty();
}

bool TMDPedidos::ExistePedidoClienteDelPedidoWeb(int NumeroRegistro)
{
    // A failing read counts as an order: the basket is then not transferred twice.
    return !EjecutarSentenciaSQL(QStringLiteral("SELECT NumeroRegistro FROM PEDIDO WHERE NumeroRegistroWeb = ") +
                                     QString::number(NumeroRegistro),
                                 ConexionDatabase)
                .trimmed()
                .isEmpty();
}

// Reads the basket, its customer and its lines, refuses what cannot be an order, and only then
// takes a number and reshapes the rows for GenerarPedido. It returns false for a basket already
// transferred, missing or refused, and when no number is obtained; otherwise the answer is
// GenerarPedido's.
bool TMDPedidos::TraspasarPedidoWeb(int CodigoSerie, int NumeroRegistro)
{
    if (ExistePedidoClienteDelPedidoWeb(NumeroRegistro))
        return false;
    TDatosRegistro Cabecera;
    // Cabecera stays empty when there is no such basket, which is how the test below detects it.
    bd::Recorrer(QStringLiteral("SELECT * FROM PEDIWEB WHERE NumeroRegistro = ?"), {NumeroRegistro},
                 [&Cabecera](const sql::Statement &Fila) { Cabecera = Registro(Fila); });
    if (Cabecera.isEmpty())
        return false;
    const int Cliente = Valor(Cabecera, QStringLiteral("CodigoCliente")).toInt();
    TDatosRegistro DatosCliente;
    bd::Recorrer(QStringLiteral("SELECT CodigoReexpedidor, Reexpedidor, RgoFinanciacion, Incoterms, CodigoAgente, "
                                "CodigoFPago FROM CLIENTE WHERE Codigo = ?"),
                 {Cliente}, [&DatosCliente](const sql::Statement &Fila) { DatosCliente = Registro(Fila); });
    // Series 0 has no tax mode to look up; the rate hooks then receive an empty text.
    const QString Modalidad =
        CodigoSerie == 0
            ? QString()
            : Texto(bd::Valor(QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = ?"), {CodigoSerie}));

    // Every line needs its delivery date before anything is written; a
    // negative quantity, which would make a line of negative amount, is no
    // order the site takes.
    QList<TDatosRegistro> Lineas;
    bd::Recorrer(QStringLiteral("SELECT * FROM LPEDIWEB WHERE NumeroRegistro = ? ORDER BY Linea"), {NumeroRegistro},
                 [&Lineas](const sql::Statement &Fila) { Lineas.append(Registro(Fila)); });
    for (const TDatosRegistro &Linea : Lineas) {
        if (!Fecha(Valor(Linea, QStringLiteral("FechaEntrega"))))
            return false;
        // A quantity of -2 stops the whole transfer, not just its line, and the user is told which
        // line it is. Zero passes.
        if (const Decimal Cantidad = Numero(Valor(Linea, QStringLiteral("Cantidad"))); Cantidad.Sign() < 0) {
            MensajeAviso(QStringLiteral("La línea ") + Texto(Valor(Linea, QStringLiteral("Linea"))) +
                         QStringLiteral(" del Pedido Web (Cesta) N. ") + QString::number(NumeroRegistro) +
                         QStringLiteral(" tiene una cantidad negativa (") + Cantidad.Normalized().ToString() +
                         QStringLiteral("): no se traspasa al pedido."));
            return false;
        }
    }

    // Asked for after the checks, so a refused basket does not request an order number.
    const int Nuevo = NuevoNumeroRegistro(CodigoSerie);
    if (Nuevo <= 0)
        return false;
    Quitar(Cabecera, ColumnasCabeceraExcluidas);
    // The number read from the basket gives way to the new one and moves to NumeroRegistroWeb:
    // basket 57 turned into order 1200 has 1200 and 57. ExistePedidoClienteDelPedidoWeb searches
    // by that second field, so without it the basket could be transferred again.
    Asignar(Cabecera, QStringLiteral("NumeroRegistro"), Nuevo);
    Asignar(Cabecera, QStringLiteral("TipoPedido"), QStringLiteral("Web"));
    Asignar(Cabecera, QStringLiteral("NumeroRegistroWeb"), NumeroRegistro);
    // The payment method chosen in the basket is respected; a missing or zero one is taken from
    // the customer.
    if (Numero(Valor(Cabecera, QStringLiteral("CodigoFPago"))) == Decimal())
        Asignar(Cabecera, QStringLiteral("CodigoFPago"), Valor(DatosCliente, QStringLiteral("CodigoFPago")));
    // These always come from the customer, whatever the basket says. If the customer has no value,
    // Asignar removes the basket's too and the field is left unset.
    for (const char *Campo : {"CodigoReexpedidor", "Reexpedidor", "RgoFinanciacion", "Incoterms", "CodigoAgente"})
        Asignar(Cabecera, QString::fromLatin1(Campo), Valor(DatosCliente, QString::fromLatin1(Campo)));
    const TGanchos &G = Ganchos();
    // The rates go as numbers: a text in the running locale would not read back.
    if (G.PorcentajeIVAPortes)
        Asignar(Cabecera, QStringLiteral("PorcentajeIVAPortes"), G.PorcentajeIVAPortes(Cliente, Modalidad).ToVariant());
    if (G.PorcentajeRgoPortes)
        Asignar(Cabecera, QStringLiteral("PorcentajeRgoPortes"), G.PorcentajeRgoPortes(Cliente, Modalidad).ToVariant());
    Asignar(Cabecera, QStringLiteral("Estado"), QStringLiteral("Pendiente"));

    // Worked out once for the order, since its lines share the customer and the delivery address
    // of the header.
    const int DiasTransito =
        CalculaDiasTransito(Cliente, Texto(Valor(Cabecera, QStringLiteral("CodigoDireccionEnvio"))));
    const TGanchosWeb &W = GanchosWeb();
    for (TDatosRegistro &Linea : Lineas) {
        const QString Articulo = Texto(Valor(Linea, QStringLiteral("CodigoArticulo")));
        Quitar(Linea, ColumnasLineaExcluidas);
        Asignar(Linea, QStringLiteral("NumeroRegistro"), Nuevo);
        // Replaced with the article's current description without going through Asignar, which
        // would drop the column if the article had none; here it stays, empty.
        const qsizetype Descripcion = Posicion(Linea, QStringLiteral("Descripcion"));
        const QString DescripcionArticulo =
            Texto(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Articulo}));
        if (Descripcion >= 0)
            Linea[Descripcion].second = DescripcionArticulo;
        else
            Linea.append({QStringLiteral("Descripcion"), DescripcionArticulo});
        if (W.PorcentajeIVAVenta)
            Asignar(Linea, QStringLiteral("PorcentajeIVA"),
                    W.PorcentajeIVAVenta(Cliente, Articulo, Modalidad).ToVariant());
        if (W.PorcentajeRgoVenta)
            Asignar(Linea, QStringLiteral("PorcentajeRgo"),
                    W.PorcentajeRgoVenta(Cliente, Articulo, Modalidad).ToVariant());
        Asignar(Linea, QStringLiteral("Estado"), QStringLiteral("Pendiente"));
        // Trimmed first, so a description made up of blanks becomes empty and Asignar removes it.
        Asignar(Linea, QStringLiteral("DescripcionAmpliada"),
                Texto(Valor(Linea, QStringLiteral("DescripcionAmpliada"))).trimmed());
        // There is a value to read because each line's date was checked before the number was
        // taken. It must be copied before FechaEntrega is overwritten: with a date of 20 March and
        // 3 days of transit, FechaEntregaJIT keeps the 20th and FechaEntrega becomes the 17th.
        const QDateTime Entrega = *Fecha(Valor(Linea, QStringLiteral("FechaEntrega")));
        Asignar(Linea, QStringLiteral("FechaEntregaJIT"), Entrega);
        Asignar(Linea, QStringLiteral("FechaEntrega"), Entrega.addDays(-DiasTransito));
    }
    return GenerarPedido(Cabecera, Lineas);
}

// TotalesPedido is left exactly as received when the number is 0, the module is missing or the
// basket does not exist, so the caller should pass it already initialised.
void TMDPedidos::CalculaTotalesPedidoWeb(int NumeroRegistro, bool EnMonedaBase, TTotalesPedido &TotalesPedido)
{
    if (NumeroRegistro == 0 || !ModuloDatos)
        return;
    const QVariantMap Cesta =
        bd::Fila(QStringLiteral("SELECT * FROM PEDIWEB WHERE NumeroRegistro = ?"), {NumeroRegistro});
    if (Cesta.isEmpty())
        return;
    TotalesPedido =
        TLectorTotalesPedidoWeb(QStringLiteral("NumeroRegistro = ?"), {NumeroRegistro}).Totales(Cesta, EnMonedaBase);
}

} // namespace qvn
