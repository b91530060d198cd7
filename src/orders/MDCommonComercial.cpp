/*
 * Works out how much of an order line has been shipped and keeps the states of order lines and
 * headers in step with it. The shipped quantity and the header state are registered with the SQL
 * engine as functions and a procedure, so statements and the data module's methods share one
 * calculation. The methods reach the database through Operacion, which clears the shared message,
 * checks the connection and turns exceptions into a message and a default result. SetConnection
 * must have been called with "ON" before them, and callers read the message to tell a failure from
 * a plain zero or empty answer.
 */
#include "MDCommonComercial.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/base/MetaClass.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>
#include <algorithm>
#include <optional>

namespace qvn {

// Set by the constructor and cleared by the destructor; null while no module exists.
TMDCommonComercial *MDCommonComercial = nullptr;

namespace {

// fnZembro_CantidadEnviadaLinea(order, line): one row, CantidadEnviada, the
// quantity the delivery-note lines ship of the order line. Delivered
// quantities count in the alternative unit (Cantidad2) for articles that have
// one when the company sells in it without ordering in it. A statement that
// reads it per row ("(SELECT CantidadEnviada FROM dbo.fnZembro_CantidadEnviadaLinea(
// L.NumeroRegistro, L.Linea))") gets it inside its own run, without a
// statement of its own per row; the parameters are read once per statement
// and the articles only when the alternative unit counts. Its own aliases
// are unusual so that an argument naming the caller's L is not taken for them.
const QString CantidadEnviadaLinea = QStringLiteral(
    "SELECT CASE WHEN (SELECT TOP 1 EnvParametros.CantidadUdAltVenta FROM PARAGENE EnvParametros) = 'SI' AND "
    "(SELECT TOP 1 EnvParametros.UdAltVentaEnPedido FROM PARAGENE EnvParametros) = 'NO' THEN (SELECT "
    "SUM(CASE WHEN ISNULL(EnvArticulo.UnidadAlternativaVenta, '') <> '' THEN EnvLinea.Cantidad2 ELSE "
    "EnvLinea.Cantidad END) FROM LALBARAN EnvLinea LEFT JOIN ARTICULO EnvArticulo ON EnvArticulo.Codigo = "
    "EnvLinea.CodigoArticulo WHERE EnvLinea.NumeroRegistro = @NumeroRegistro AND EnvLinea.LineaRegistro = @Linea) "
    "ELSE (SELECT SUM(EnvLinea.Cantidad) FROM LALBARAN EnvLinea WHERE EnvLinea.NumeroRegistro = @NumeroRegistro "
    "AND EnvLinea.LineaRegistro = @Linea) END AS CantidadEnviada");

// fnZembro_CantidadEnviadaPedido(order, line): the same quantity as a scalar.
QVariant CantidadEnviada(sql::Connection &Conexion, const QVariantList &Argumentos)
{
    // SUM over no delivery lines gives NULL, and value_or makes that a zero quantity, so an
    // unshipped line compares as 0 rather than as unknown.
    return Decimal::FromVariant(
               bd::Valor(QStringLiteral("SELECT CantidadEnviada FROM dbo.fnZembro_CantidadEnviadaLinea(?, ?)"),
                         {Argumentos.value(0).toInt(), Argumentos.value(1).toInt()}, Conexion))
        .value_or(Decimal())
        .ToVariant();
}

// The header's state set to Estado, written only when it changes, compared exactly: a state differing in
// case or blanks is still written. Empty leaves it.
void EscribirEstadoPedido(sql::Connection &Conexion, int Numero, const QString &Estado)
{
    if (!Estado.isEmpty() &&
        bd::Valor(QStringLiteral("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = ?"), {Numero}, Conexion)
                .toString() != Estado)
        Conexion.Execute(QStringLiteral("UPDATE PEDIDO SET Estado = ? WHERE NumeroRegistro = ?"), {Estado, Numero});
}

// spZembro_SetEstadoPedido(order): the order's state from its user lines, as EstadoSegunLineas gives it.
void EstablecerEstadoPedido(sql::Connection &Conexion, const QVariantList &Argumentos)
{
    const int Numero = Argumentos.value(0).toInt();
    auto Consulta = Conexion.Prepare(QStringLiteral(
        "SELECT Estado FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea < 9000 AND ISNULL(Estado, '') <> ''"));
    Consulta->Bind(0, Numero);
    Consulta->Execute();
    QStringList Estados;
    while (Consulta->Next())
        Estados.append(Consulta->Value(0).toString());
    // The reading statement is released before the same connection reads and writes the header.
    Consulta.reset();
    // With no line that has a state the result is empty, and the header keeps the state it had.
    EscribirEstadoPedido(Conexion, Numero, EstadoSegunLineas(Estados));
}

} // namespace

// Cancelled lines are left out of the comparison and the rest must agree. Two EstadoTerminado
// lines and one EstadoAnulado give Lineas 3, Vivas 2, Terminadas 2, so EstadoTerminado. One
// EstadoTerminado and one EstadoPrevisto give Vivas 2 with one of each, so EstadoPendiente.
QString EstadoSegunLineas(const QStringList &Estados)
{
    int Lineas = 0, Anuladas = 0, Terminadas = 0, Previstas = 0;
    for (const QString &Leido : Estados) {
        // Blank, as the collation sees it: trailing blanks do not count.
        if (std::all_of(Leido.cbegin(), Leido.cend(), [](QChar c) { return c == u' '; }))
            continue;
        // A state padded with blanks still matches its constant. One that matches none is counted
        // in Lineas only, which keeps the result from being finished or planned.
        const QStringView Estado = QStringView(Leido).trimmed();
        ++Lineas;
        Anuladas += Estado == EstadoAnulado;
        Terminadas += Estado == EstadoTerminado;
        Previstas += Estado == EstadoPrevisto;
    }
    if (Lineas == 0)
        return {};
    const int Vivas = Lineas - Anuladas;
    // The test for zero must stay first: with every line cancelled, Terminadas and Vivas are both
    // 0 and the next test would answer EstadoTerminado.
    return Vivas == 0            ? EstadoAnulado
           : Terminadas == Vivas ? EstadoTerminado
           : Previstas == Vivas  ? EstadoPrevisto
                                 : EstadoPendiente;
}

void RegistrarFuncionesEstadoPedido()
{
    // A static local runs its initialiser once per process, so each further module created skips
    // the registration; if it throws, the next call tries again.
    static const bool Registradas = [] {
        sql::Registry::RegisterTableFunction(QStringLiteral("fnZembro_CantidadEnviadaLinea"),
                                             {QStringLiteral("@NumeroRegistro"), QStringLiteral("@Linea")},
                                             CantidadEnviadaLinea);
        sql::Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_CantidadEnviadaPedido"), 2,
                                                     CantidadEnviada);
        sql::Registry::RegisterProcedure(QStringLiteral("spZembro_SetEstadoPedido"), EstablecerEstadoPedido);
        sql::Registry::DeclareParameters(QStringLiteral("spZembro_SetEstadoPedido"),
                                         {QStringLiteral("@NumeroRegistro")});
        return true;
    }();
    Q_UNUSED(Registradas);
}

const TMetaClass &TMDCommonComercial::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDCommonComercial"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDCommonComercial::TMDCommonComercial(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDCommonComercial"));
    // AsignaEstadoPedido and the quantity methods call these by name in SQL, so they must be
    // registered before the module is used.
    RegistrarFuncionesEstadoPedido();
    MDCommonComercial = this;
}

TMDCommonComercial::~TMDCommonComercial()
{
    // A module created later may have taken the global pointer, and destroying this one must not
    // clear it.
    if (MDCommonComercial == this)
        MDCommonComercial = nullptr;
}

// "ON" takes the connection of the named service, or of ConexionDatabase when ConnStr is empty,
// and "OFF" lets it go. Any other word, "on" included, changes nothing.
void TMDCommonComercial::SetConnection(const QString &Status, const QString &ConnStr)
{
    if (Status == u"OFF") {
        conexion_.reset();
        return;
    }
    if (Status != u"ON")
        return;
    try {
        TQVNDatabase *Base = ConexionServicio(ConnStr.isEmpty() ? ConexionDatabase : ConnStr);
        // Without a database the connection is left null and no message is set here; the next
        // operation reports it through Conexion.
        conexion_ = Base ? Base->Conexion() : nullptr;
    } catch (const std::exception &E) {
        conexion_.reset();
        SetMsgCallBack(QString::fromUtf8(E.what()));
    }
}

// Messages add up until an empty one clears them: "A" and then "B" leave "A", CRLF, "B".
void TMDCommonComercial::SetMsgCallBack(const QString &M)
{
    if (M.isEmpty())
        msgCallBack_.clear();
    else if (msgCallBack_.isEmpty())
        msgCallBack_ = M;
    else
        msgCallBack_ += CRLF + M;
}

sql::Connection *TMDCommonComercial::Conexion()
{
    if (!conexion_)
        SetMsgCallBack(QStringLiteral("No hay conexión con la base de datos de la empresa."));
    return conexion_.get();
}

// Clearing the message first means that afterwards it speaks of this operation alone, so a caller
// chaining two must read it between them. Cuerpo gets a connection that is not null. No
// transaction is opened here: what Cuerpo executed before an exception is not undone by this
// method.
template <class R, class F> R TMDCommonComercial::Operacion(const R &Defecto, F Cuerpo)
{
    SetMsgCallBack({});
    sql::Connection *C = Conexion();
    if (!C)
        return Defecto;
    try {
        return Cuerpo(*C);
    } catch (const std::exception &E) {
        SetMsgCallBack(QString::fromUtf8(E.what()));
        return Defecto;
    }
}

Decimal TMDCommonComercial::CantidadEnviadaPedidoExacta(int NumeroRegistro, int Linea)
{
    // Number zero stands for no order: the answer is zero, with the message cleared and no query
    // run.
    if (NumeroRegistro == 0) {
        SetMsgCallBack({});
        return {};
    }
    return Operacion(Decimal(), [&](sql::Connection &C) {
        return Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT dbo.fnZembro_CantidadEnviadaPedido(?, ?)"),
                                              {NumeroRegistro, Linea}, C))
            .value_or(Decimal());
    });
}

// Converted only at the end; comparisons with the ordered quantity use the exact version, free of
// binary rounding.
double TMDCommonComercial::CantidadEnviadaPedido(int NumeroRegistro, int Linea)
{
    return CantidadEnviadaPedidoExacta(NumeroRegistro, Linea).ToDouble();
}

// Recalculates the header from its lines, whereas the overload below writes the state it is given
// without looking at them.
bool TMDCommonComercial::AsignaEstadoPedido(int NumeroRegistro)
{
    return Operacion(false, [&](sql::Connection &C) {
        C.Execute(QStringLiteral("EXEC dbo.spZembro_SetEstadoPedido ?"), {NumeroRegistro});
        return true;
    });
}

bool TMDCommonComercial::AsignaEstadoPedido(int NumeroRegistro, const QString &Estado)
{
    return Operacion(false, [&](sql::Connection &C) {
        // An empty Estado writes nothing and still counts as success.
        EscribirEstadoPedido(C, NumeroRegistro, Estado);
        return true;
    });
}

QString TMDCommonComercial::EstadoGlobalPedido(int NumeroRegistro, bool ServirPrevistoPorCantidad)
{
    if (NumeroRegistro == 0) {
        SetMsgCallBack({});
        return {};
    }
    // On an error the text read so far.
    QString Estado;
    Operacion(false, [&](sql::Connection &C) {
        Estado = bd::Valor(QStringLiteral("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro}, C)
                     .toString();
        // Marks an order that is not itself planned but has planned lines: EstadoPendiente with
        // one such line comes back as that state followed by " (Previsto)".
        if (ServirPrevistoPorCantidad && Estado != EstadoPrevisto &&
            bd::Valor(QStringLiteral("SELECT Count(*) FROM LPEDIDO WHERE NumeroRegistro = ? AND Estado = ?"),
                      {NumeroRegistro, EstadoPrevisto}, C)
                    .toInt() > 0)
            Estado += QStringLiteral(" (Previsto)");
        return true;
    });
    // The result of Operacion is dropped because the text is filled by reference; a failure shows
    // only in the message.
    return Estado;
}

// Moves one line between pending and finished. With 10 ordered and 10 shipped, a pending line
// becomes finished. With 6 shipped, a finished line needs Accion: empty asks the caller to confirm
// through MsgReintentar and false, AccionTerminadoAPendiente reopens it, and any other value
// leaves it alone and answers true.
bool TMDCommonComercial::ActualizarSituacionPedido(int NumeroRegistro, int Linea, const QString &Accion)
{
    if (NumeroRegistro == 0 || Linea == 0) {
        SetMsgCallBack({});
        return false;
    }
    const Decimal Enviada = CantidadEnviadaPedidoExacta(NumeroRegistro, Linea);
    // A failed read also returns zero, which would pass for nothing shipped. It has to be caught
    // here, because the next Operacion clears the message.
    if (!msgCallBack_.isEmpty())
        return false;
    // The new state of the line, empty when it keeps its own; nullopt when the caller must confirm or it failed.
    const std::optional<QString> Nuevo = Operacion(std::optional<QString>(), [&](sql::Connection &C) {
        auto Consulta = C.Prepare(QStringLiteral(
            "SELECT Cantidad, Estado   FROM LPEDIDO   WHERE NumeroRegistro = :NumeroRegistro     AND Linea = :Linea"));
        Consulta->Bind(0, NumeroRegistro);
        Consulta->Bind(1, Linea);
        Consulta->Execute();
        // A line that does not exist is nothing to change, not an error: the empty text leads to
        // true below.
        if (!Consulta->Next())
            return std::optional<QString>(QString());
        const Decimal Cantidad = Decimal::FromVariant(Consulta->Value(0)).value_or(Decimal());
        const QString Estado = Consulta->Value(1).toString();
        Consulta.reset();
        QString Destino;
        if (Enviada >= Cantidad && Estado == EstadoPendiente)
            Destino = EstadoTerminado;
        else if (Cantidad > Enviada && Estado == EstadoTerminado) {
            if (Accion.isEmpty()) {
                // Set inside the body, after Operacion has cleared the message, so it is still
                // there when the caller looks.
                SetMsgCallBack(MsgReintentar);
                return std::optional<QString>();
            }
            if (Accion == AccionTerminadoAPendiente)
                Destino = EstadoPendiente;
        }
        // Only the two transitions above fill Destino, so a line in another state, cancelled or
        // planned, is never rewritten.
        if (!Destino.isEmpty())
            C.Execute(
                QStringLiteral("UPDATE LPEDIDO   SET Estado = :Estado   WHERE NumeroRegistro = :NumeroRegistro     "
                               "AND Linea = :Linea"),
                {Destino, NumeroRegistro, Linea});
        return std::optional<QString>(Destino);
    });
    if (!Nuevo)
        return false;
    if (Nuevo->isEmpty())
        return true;
    // The header depends on the states of the lines, so it is recalculated after the line is
    // written, and only when the line did change.
    return AsignaEstadoPedido(NumeroRegistro);
}

} // namespace qvn
