// Regenerating running balances: from the last row one second before the
// point, every later row of the article is recomputed in ledger order (date,
// time, number) with its type's rule and rewritten by one prepared UPDATE.
#include "CifraAlmacenada.h"
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"

#include <genew/data/FuncionesValores.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <limits>

namespace qvn {

namespace {

constexpr int EscalaBalances = 6;

// The four dimensions whose balances a row carries beside the article's, in
// the order of the anchor's sub-selects.
enum TDimension
{
    Lote,
    Ubicacion,
    Version,
    Almacen,
    NumeroDimensiones
};
const std::array<QString, NumeroDimensiones> ColumnaDimension{QStringLiteral("NumeroLote"), QStringLiteral("Ubicacion"),
                                                              QStringLiteral("Version"),
                                                              QStringLiteral("CodigoAlmacen")};
const std::array<QString, NumeroDimensiones> ColumnaBalance{
    QStringLiteral("StockLote"), QStringLiteral("StockUbicacion"), QStringLiteral("StockVersion"),
    QStringLiteral("StockAlmacen")};

Decimal Redondeado(const Decimal &Valor, int Decimales = EscalaBalances)
{
    return Valor.Rescaled(Decimales);
}

// Codes compare as the engine's collation does: without regard to case or trailing blanks.
bool MismoCodigo(const QString &A, const QString &B)
{
    auto sinBlancos = [](const QString &T) {
        qsizetype n = T.size();
        while (n > 0 && T.at(n - 1) == u' ')
            --n;
        return QStringView(T).left(n);
    };
    return sinBlancos(A).compare(sinBlancos(B), Qt::CaseInsensitive) == 0;
}

// The key of the row appended last: its article and dimensions.
QString ClaveAnexada(const QString &CodigoArticulo, const std::array<QString, NumeroDimensiones> &Dimension)
{
    return (QStringList{CodigoArticulo} + QStringList(Dimension.begin(), Dimension.end())).join(u'\x1f');
}

QDateTime FechaCero()
{
    return QDateTime(BaseDate(), QTime(0, 0));
}

// The date part of a value, on its own (the zero date for an invalid one).
QDateTime SoloFecha(const QDateTime &Fecha)
{
    return Fecha.isValid() ? QDateTime(Fecha.date(), QTime(0, 0)) : FechaCero();
}

// The time of day on the zero date, as the ledger stores it.
QDateTime SoloHora(const QDateTime &Hora)
{
    return QDateTime(BaseDate(), Hora.isValid() ? Hora.time() : QTime(0, 0));
}

// One row as the walk reads it.
struct TFilaLedger
{
    qint64 Numero = 0;
    QDateTime Fecha;
    QDateTime Hora;
    QString Tipo;
    std::array<QString, NumeroDimensiones> Dimension;
    Decimal Cantidad, Precio, Importe, StockArticulo, PrecioMedio;
    std::array<Decimal, NumeroDimensiones> Balance;
};

const QString ColumnasFila = QStringLiteral(
    "Numero, Fecha, Hora, TipoMovimiento, NumeroLote, Ubicacion, Version, CodigoAlmacen, Cantidad, Precio, Importe, "
    "StockArticulo, PrecioMedio, StockLote, StockUbicacion, StockVersion, StockAlmacen");

void LeerFila(const sql::Statement &Consulta, TFilaLedger &Fila);

// The statements of the owed walks that run one after another on this thread
// (TRegeneracionAgrupada::Terminar), by text: each prepared once for them all
// on their connection.
struct TConsultasCompartidas
{
    std::shared_ptr<sql::Connection> Enlace;
    QHash<QString, std::shared_ptr<sql::Statement>> Consultas;
};
thread_local TConsultasCompartidas *consultasCompartidas = nullptr;

// Where the anchor is looked for: before a time, or after every row of the article.
enum TPuntoAncla
{
    AntesDeLaHora,
    AlFinal
};

// The stretches of a point, each a condition on the article's rows, nearest first.
const QStringList &TramosAncla(TPuntoAncla Punto)
{
    static const std::array<QStringList, 2> tramos{
        QStringList{QStringLiteral(" AND Fecha = :Fecha AND Hora < :Hora"), QStringLiteral(" AND Fecha < :Fecha")},
        QStringList{QString()}};
    return tramos[Punto];
}

// The moment one second before a time of day: the rows of that second and of
// the second before it are recomputed by a walk from the time.
QDateTime SegundoAntes(const QDateTime &Hora)
{
    return Hora.addMSecs(-1000);
}

// The anchor's statement for one stretch of a point and the set dimensions,
// and which of the point's parameters it names.
struct TTextoAncla
{
    QString Sentencia;
    bool ConFecha = false, ConHora = false;
};

// Built once per shape (point, stretch, set dimensions: a few dozen at most)
// on this thread: every walk looks for its anchor, a re-post walks every article.
const TTextoAncla &TextoAncla(TPuntoAncla Punto, qsizetype Tramo, const std::array<QString, NumeroDimensiones> &Valores)
{
    int forma = int(Punto) * 4 + int(Tramo);
    for (int d = 0; d < NumeroDimensiones; ++d)
        forma = forma * 2 + (Valores[d].isEmpty() ? 0 : 1);
    thread_local QHash<int, TTextoAncla> textos;
    TTextoAncla &texto = textos[forma];
    if (!texto.Sentencia.isEmpty())
        return texto;
    const QStringList &tramos = TramosAncla(Punto);
    const QString articulo = QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = :Articulo AND Numero <> :Actual");
    const QString orden = QStringLiteral(" ORDER BY Fecha DESC, Hora DESC, Numero DESC");
    QString sentencia = QStringLiteral("SELECT TOP 1 StockArticulo, PrecioMedio, Fecha, Numero, Hora");
    for (int d = 0; d < NumeroDimensiones; ++d) {
        if (Valores[d].isEmpty())
            continue;
        QStringList ultimos;
        for (qsizetype u = Tramo; u < tramos.size(); ++u)
            ultimos << QStringLiteral("(SELECT TOP 1 IFNULL(") + ColumnaBalance[d] + QStringLiteral(", 0)") + articulo +
                           tramos[u] + QStringLiteral(" AND ") + ColumnaDimension[d] + QStringLiteral(" = :") +
                           ColumnaDimension[d] + orden + QStringLiteral(")");
        sentencia += (ultimos.size() == 1
                          ? QStringLiteral(", ") + ultimos.first()
                          : QStringLiteral(", COALESCE(") + ultimos.join(QStringLiteral(", ")) + QStringLiteral(")")) +
                     QStringLiteral(" AS ") + ColumnaBalance[d];
    }
    sentencia += articulo + tramos[Tramo] + orden;
    texto.ConFecha = sentencia.contains(QLatin1String(":Fecha"));
    texto.ConHora = sentencia.contains(QLatin1String(":Hora"));
    texto.Sentencia = sentencia;
    return texto;
}

} // namespace

// The walk over the rows after the point, with its running figures.
class TMDAlmacen::TRecorrido
{
public:
    TRecorrido(TMDAlmacen &Modulo, sql::Connection &Enlace, const QString &CodigoArticulo,
               const std::array<QString, NumeroDimensiones> &Valores, int NumeroActual)
        : modulo_(Modulo), enlace_(Enlace), articulo_(CodigoArticulo), valores_(Valores), actual_(NumeroActual)
    {
        control_[Lote] = Modulo.ControlNumeroLote();
        control_[Ubicacion] = Modulo.ControlUbicaciones();
        control_[Version] = Modulo.ControlVersion();
        control_[Almacen] = Modulo.ControlAlmacenes();
        decimalesImporte_ = SesionAplicacion.DecimalesMonedaBase;
    }

    bool Ejecutar(const QDateTime &Fecha, const QDateTime &Hora);
    // The article's last row as the walk left it, when the walk went that far
    // (a stop after a defectives entry does not).
    const TFilaAnexada *Final() const { return final_ ? &*final_ : nullptr; }
    // The figures of a row to be written after every row of the article;
    // false when a row comes after it, or its figures need it written first
    // (a count, an unknown code).
    bool FiguraAlFinal(TFilaLedger &Fila);
    // The same, the article's last row being Anterior, of the walk's
    // article and dimensions, as it was written.
    bool FiguraTras(const TFilaAnexada &Anterior, TFilaLedger &Fila);
    // Whether Anterior still ends the ledger as it was left: the row last
    // numbered, holding the same figures. Siguiente: the next free number.
    bool SigueAlFinal(const TFilaAnexada &Anterior, int &Siguiente);

private:
    struct TAncla
    {
        bool Existe = false;
        qint64 Numero = 0;
        QDateTime Fecha, Hora;
    };
    TAncla LeerAncla(const QDateTime &Fecha, const QDateTime &Hora);
    TAncla Anclar(TPuntoAncla Punto, const QDateTime &Fecha, const QDateTime &Hora);
    // True to go on; false when the walk stops early (a current defectives entry).
    bool Recalcular(TFilaLedger &Fila);
    // The row's figures by its type's rule after the running ones; false for
    // an unknown code, whose stored figures stand.
    bool Cifras(TFilaLedger &Fila, std::array<bool, NumeroDimensiones> &Marcada);
    void Inventario(TFilaLedger &Fila, const std::array<bool, NumeroDimensiones> &Marcada);
    Decimal SumaInventario(const TFilaLedger &Fila, int Dimension);
    Decimal StockAlmacenAntesDe(const TFilaLedger &Fila);
    void Escribir(const TFilaLedger &Fila);

    TMDAlmacen &modulo_;
    sql::Connection &enlace_;
    QString articulo_;
    std::array<QString, NumeroDimensiones> valores_;
    int actual_;
    std::array<bool, NumeroDimensiones> control_{};
    int decimalesImporte_ = 2;

    Decimal stock_, coste_;
    std::array<Decimal, NumeroDimensiones> balance_{};
    std::optional<TFilaAnexada> final_;
    sql::Statement *actualizar_ = nullptr;
    QHash<QString, std::shared_ptr<sql::Statement>> consultas_;
    // A statement prepared once for the walk, or once for the owed walks that share them.
    sql::Statement &Consulta(const QString &Sentencia);
};

namespace {

void LeerFila(const sql::Statement &Consulta, TFilaLedger &Fila)
{
    Fila.Numero = Consulta.Value(0).toLongLong();
    Fila.Fecha = Consulta.Value(1).toDateTime();
    Fila.Hora = Consulta.Value(2).toDateTime();
    Fila.Tipo = Consulta.Value(3).toString().trimmed();
    for (int d = 0; d < NumeroDimensiones; ++d)
        Fila.Dimension[d] = Consulta.Value(4 + d).toString();
    Fila.Cantidad = Cifra(Consulta.Value(8));
    Fila.Precio = Cifra(Consulta.Value(9));
    Fila.Importe = Cifra(Consulta.Value(10));
    Fila.StockArticulo = Cifra(Consulta.Value(11));
    Fila.PrecioMedio = Cifra(Consulta.Value(12));
    for (int d = 0; d < NumeroDimensiones; ++d)
        Fila.Balance[d] = Cifra(Consulta.Value(13 + d));
}

} // namespace

sql::Statement &TMDAlmacen::TRecorrido::Consulta(const QString &Sentencia)
{
    const bool compartidas = consultasCompartidas && consultasCompartidas->Enlace.get() == &enlace_;
    std::shared_ptr<sql::Statement> &consulta = (compartidas ? consultasCompartidas->Consultas : consultas_)[Sentencia];
    if (!consulta)
        consulta = enlace_.Prepare(Sentencia, {.oneStatement = true});
    return *consulta;
}

// The last row before the point (and each set dimension's last row), the
// current movement aside: the point is one second before the given time, so
// that a row of that second or of the one before it is recomputed whoever
// wrote it and however. The row is looked for earlier that day, then on an
// earlier day: each a seek along the article's date-time key.
TMDAlmacen::TRecorrido::TAncla TMDAlmacen::TRecorrido::LeerAncla(const QDateTime &Fecha, const QDateTime &Hora)
{
    return Anclar(AntesDeLaHora, Fecha, SegundoAntes(Hora));
}

// The first of the point's stretches that has a row gives the anchor: its last row in ledger order, with the set
// dimensions' last balances within that stretch or the ones after it.
TMDAlmacen::TRecorrido::TAncla TMDAlmacen::TRecorrido::Anclar(TPuntoAncla Punto, const QDateTime &Fecha,
                                                              const QDateTime &Hora)
{
    TAncla ancla;
    stock_ = coste_ = Decimal();
    balance_.fill(Decimal());
    for (qsizetype t = 0; t < TramosAncla(Punto).size(); ++t) {
        const TTextoAncla &texto = TextoAncla(Punto, t, valores_);
        sql::Statement &consulta = Consulta(texto.Sentencia);
        consulta.Bind(QStringLiteral("Articulo"), articulo_);
        consulta.Bind(QStringLiteral("Actual"), actual_);
        if (texto.ConFecha)
            consulta.Bind(QStringLiteral("Fecha"), Fecha);
        if (texto.ConHora)
            consulta.Bind(QStringLiteral("Hora"), Hora);
        for (int d = 0; d < NumeroDimensiones; ++d)
            if (!valores_[d].isEmpty())
                consulta.Bind(ColumnaDimension[d], valores_[d]);
        consulta.Execute();
        if (!consulta.Next())
            continue;
        ancla.Existe = true;
        stock_ = Cifra(consulta.Value(0));
        coste_ = Redondeado(Cifra(consulta.Value(1)));
        ancla.Fecha = consulta.Value(2).toDateTime();
        ancla.Numero = consulta.Value(3).toLongLong();
        ancla.Hora = consulta.Value(4).toDateTime();
        int columna = 5;
        for (int d = 0; d < NumeroDimensiones; ++d)
            if (!valores_[d].isEmpty())
                balance_[d] = Cifra(consulta.Value(columna++));
        break;
    }
    return ancla;
}

bool TMDAlmacen::TRecorrido::Ejecutar(const QDateTime &Fecha, const QDateTime &Hora)
{
    const TAncla ancla = LeerAncla(Fecha, Hora);
    actualizar_ = &Consulta(
        QStringLiteral("UPDATE MOVIMTO SET Cantidad = ?, Precio = ?, Importe = ?, PrecioMedio = ?, StockArticulo = ?, "
                       "StockAlmacen = ?, StockVersion = ?, StockUbicacion = ?, StockLote = ? WHERE Numero = ?"));

    // Where the walk starts: after the anchor when it lies on the start date
    // (the rows before it were passed over), else at the start date's first
    // row. A current movement that comes before an anchor of its date is
    // recomputed from its own place on.
    TFilaLedger fila;
    auto recorrer = [&](sql::Statement &Consulta) {
        Consulta.Execute();
        while (Consulta.Next()) {
            LeerFila(Consulta, fila);
            if (!Recalcular(fila))
                return false;
        }
        return true;
    };
    // The last row read is the article's last when no step stopped the walk.
    const auto terminar = [&] {
        if (fila.Numero != 0)
            final_ = TFilaAnexada{ClaveAnexada(articulo_, fila.Dimension),
                                  int(fila.Numero),
                                  SoloFecha(fila.Fecha),
                                  SoloHora(fila.Hora),
                                  fila.StockArticulo,
                                  fila.PrecioMedio,
                                  fila.Balance};
        return true;
    };
    if (!ancla.Existe || ancla.Fecha.date() != Fecha.date()) {
        sql::Statement &desde = Consulta(QStringLiteral("SELECT ") + ColumnasFila +
                                         QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha >= ? "
                                                        "ORDER BY Fecha, Hora, Numero"));
        desde.Bind(0, articulo_);
        desde.Bind(1, Fecha);
        return !recorrer(desde) || terminar();
    }
    QDateTime horaInicio = ancla.Hora;
    qint64 numeroInicio = ancla.Numero;
    bool incluirInicio = false;
    if (actual_ != 0) {
        sql::Statement &actual =
            Consulta(QStringLiteral("SELECT Fecha, Hora FROM MOVIMTO WHERE Numero = ? AND CodigoArticulo = ?"));
        actual.Bind(0, actual_);
        actual.Bind(1, articulo_);
        actual.Execute();
        if (actual.Next() && actual.Value(0).toDateTime().date() == Fecha.date()) {
            const QDateTime hora = actual.Value(1).toDateTime();
            if (hora < ancla.Hora || (hora == ancla.Hora && actual_ < ancla.Numero)) {
                horaInicio = hora;
                numeroInicio = actual_;
                incluirInicio = true;
            }
        }
    }
    // The rows at the start time from the start on, then the day's later
    // rows: seeks, so the rows before the start at that same time are not read.
    sql::Statement &mismaHora = Consulta(QStringLiteral("SELECT ") + ColumnasFila +
                                         QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha = ? "
                                                        "AND Hora = ? AND Numero >= ? ORDER BY Numero"));
    mismaHora.Bind(0, articulo_);
    mismaHora.Bind(1, ancla.Fecha);
    mismaHora.Bind(2, horaInicio);
    mismaHora.Bind(3, incluirInicio ? numeroInicio : numeroInicio + 1);
    if (!recorrer(mismaHora))
        return true;
    sql::Statement &dia = Consulta(QStringLiteral("SELECT ") + ColumnasFila +
                                   QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha = ? AND Hora > ? "
                                                  "ORDER BY Hora, Numero"));
    dia.Bind(0, articulo_);
    dia.Bind(1, ancla.Fecha);
    dia.Bind(2, horaInicio);
    if (!recorrer(dia))
        return true;
    sql::Statement &despues = Consulta(QStringLiteral("SELECT ") + ColumnasFila +
                                       QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha > ? "
                                                      "ORDER BY Fecha, Hora, Numero"));
    despues.Bind(0, articulo_);
    despues.Bind(1, ancla.Fecha);
    return !recorrer(despues) || terminar();
}

bool TMDAlmacen::TRecorrido::Recalcular(TFilaLedger &Fila)
{
    const TFilaLedger antes = Fila;
    std::array<bool, NumeroDimensiones> marcada{};
    if (Cifras(Fila, marcada)) {
        const bool igual = Fila.Cantidad == antes.Cantidad && Fila.Precio == antes.Precio &&
                           Fila.Importe == antes.Importe && Fila.PrecioMedio == antes.PrecioMedio &&
                           Fila.StockArticulo == antes.StockArticulo && Fila.Balance == antes.Balance;
        if (!igual)
            Escribir(Fila);
    }
    // An unknown code keeps its stored figures, which become the running ones.
    stock_ = Fila.StockArticulo;
    coste_ = Fila.PrecioMedio;
    for (int d = 0; d < NumeroDimensiones; ++d)
        if (marcada[d])
            balance_[d] = Fila.Balance[d];
    // A defectives entry changes no balance: nothing after the current one changes.
    return !(Fila.Numero == actual_ && Fila.Tipo == u"EDF");
}

bool TMDAlmacen::TRecorrido::Cifras(TFilaLedger &Fila, std::array<bool, NumeroDimensiones> &Marcada)
{
    std::array<bool, NumeroDimensiones> &marcada = Marcada;
    for (int d = 0; d < NumeroDimensiones; ++d)
        marcada[d] = control_[d] && !valores_[d].isEmpty() && MismoCodigo(valores_[d], Fila.Dimension[d]);
    const Decimal &S = stock_;
    const Decimal &C = coste_;
    const Decimal &Q = Fila.Cantidad;
    auto mover = [&](const Decimal &Cambio) {
        Fila.StockArticulo = S + Cambio;
        for (int d = 0; d < NumeroDimensiones; ++d)
            if (marcada[d])
                Fila.Balance[d] = balance_[d] + Cambio;
    };
    auto aCoste = [&] {
        Fila.Precio = C;
        Fila.Importe = Q * C;
    };
    const QString &tipo = Fila.Tipo;
    bool conocido = true;
    if (tipo == u"EC" || tipo == u"EI" || tipo == u"EOF" || tipo == u"R") {
        if ((S + Q).Sign() <= 0)
            Fila.PrecioMedio = C;
        else if (S.Sign() < 0)
            Fila.PrecioMedio = Fila.Precio;
        else
            Fila.PrecioMedio = (S * C + Fila.Importe).Divided(S + Q, EscalaBalances);
        mover(Q);
    } else if (tipo == u"EDE" || tipo == u"EDV" || tipo == u"ET") {
        Fila.PrecioMedio = C;
        aCoste();
        mover(Q);
    } else if (tipo == u"EDF") {
        Fila.PrecioMedio = C;
        mover(Decimal());
    } else if (tipo == u"EEX" || tipo == u"SEX") {
        Fila.PrecioMedio = C;
        aCoste();
        mover(Decimal());
    } else if (tipo == u"SDC") {
        if ((S - Q).Sign() <= 0 || (S * C - Fila.Importe).Sign() <= 0)
            Fila.PrecioMedio = C;
        else if (S.Sign() < 0)
            Fila.PrecioMedio = Fila.Precio;
        else
            Fila.PrecioMedio = (S * C - Fila.Importe).Divided(S - Q, EscalaBalances);
        mover(-Q);
    } else if (tipo == u"SDF" || tipo == u"SI" || tipo == u"SOF" || tipo == u"ST" || tipo == u"SV") {
        Fila.PrecioMedio = C;
        aCoste();
        mover(-Q);
    } else if (tipo == u"I") {
        Inventario(Fila, marcada);
    } else {
        conocido = false;
    }
    if (!conocido)
        return false;
    Fila.Cantidad = Redondeado(Fila.Cantidad);
    Fila.Precio = Redondeado(Fila.Precio);
    Fila.Importe = Redondeado(Fila.Importe, decimalesImporte_);
    Fila.PrecioMedio = Redondeado(Fila.PrecioMedio);
    Fila.StockArticulo = Redondeado(Fila.StockArticulo);
    for (int d = 0; d < NumeroDimensiones; ++d)
        if (marcada[d])
            Fila.Balance[d] = Redondeado(Fila.Balance[d]);
    return true;
}

// A row after every row of its article takes the figures that a regeneration
// from it would give: when the article's last row comes before the row's
// second and the one before it, that row is the regeneration's anchor and
// nothing lies between, so its figures and the type's rule give them in one
// look; a last row within those two seconds would be recomputed first, so the
// row is written and regenerated. A count reads the rows of its moment, itself
// included, so it is written first and regenerated too.
bool TMDAlmacen::TRecorrido::FiguraAlFinal(TFilaLedger &Fila)
{
    if (Fila.Tipo == u"I")
        return false;
    const TAncla ultima = Anclar(AlFinal, {}, {});
    const QDateTime desde = SegundoAntes(Fila.Hora);
    if (ultima.Existe && (ultima.Fecha > Fila.Fecha || (ultima.Fecha == Fila.Fecha && ultima.Hora >= desde)))
        return false;
    std::array<bool, NumeroDimensiones> marcada{};
    return Cifras(Fila, marcada);
}

bool TMDAlmacen::TRecorrido::FiguraTras(const TFilaAnexada &Anterior, TFilaLedger &Fila)
{
    if (Fila.Tipo == u"I" || Anterior.Fecha > Fila.Fecha || (Anterior.Fecha == Fila.Fecha && Anterior.Hora > Fila.Hora))
        return false;
    // What Anclar reads from that row: the balances of the set dimensions only.
    stock_ = Anterior.StockArticulo;
    coste_ = Redondeado(Anterior.PrecioMedio);
    for (int d = 0; d < NumeroDimensiones; ++d)
        balance_[d] = valores_[d].isEmpty() ? Decimal() : Anterior.Balance[d];
    std::array<bool, NumeroDimensiones> marcada{};
    return Cifras(Fila, marcada);
}

bool TMDAlmacen::TRecorrido::SigueAlFinal(const TFilaAnexada &Anterior, int &Siguiente)
{
    sql::Statement &ultima = Consulta(QStringLiteral(
        "SELECT TOP 1 Numero, CodigoArticulo, Fecha, Hora, StockArticulo, PrecioMedio, StockLote, StockUbicacion, "
        "StockVersion, StockAlmacen FROM MOVIMTO ORDER BY Numero DESC"));
    ultima.Execute();
    if (!ultima.Next())
        return false;
    Siguiente = ultima.Value(0).toInt() + 1;
    if (ultima.Value(0).toInt() != Anterior.Numero || !MismoCodigo(ultima.Value(1).toString(), articulo_) ||
        SoloFecha(ultima.Value(2).toDateTime()) != Anterior.Fecha ||
        SoloHora(ultima.Value(3).toDateTime()) != Anterior.Hora || Numero(ultima.Value(4)) != Anterior.StockArticulo ||
        Numero(ultima.Value(5)) != Anterior.PrecioMedio)
        return false;
    for (int d = 0; d < NumeroDimensiones; ++d)
        if (Numero(ultima.Value(6 + d)) != Anterior.Balance[d])
            return false;
    return true;
}

void TMDAlmacen::TRecorrido::Inventario(TFilaLedger &Fila, const std::array<bool, NumeroDimensiones> &Marcada)
{
    if (!control_[Lote] && !control_[Version] && !control_[Ubicacion]) {
        Fila.PrecioMedio = Fila.Precio;
        if (!control_[Almacen]) {
            Fila.StockArticulo = Fila.Cantidad;
            return;
        }
        // A row without a warehouse has no stock before the count: P is 0.
        const Decimal P = Fila.Dimension[Almacen].isEmpty() ? Decimal() : StockAlmacenAntesDe(Fila);
        sql::Statement &suma = Consulta(QStringLiteral(
            "SELECT SUM(Cantidad) FROM MOVIMTO WHERE CodigoArticulo = ? AND CodigoAlmacen = ? AND Fecha = ? "
            "AND Hora = ? AND Numero <= ? AND TipoMovimiento = 'I'"));
        suma.Bind(0, articulo_);
        suma.Bind(1, Fila.Dimension[Almacen]);
        suma.Bind(2, Fila.Fecha);
        suma.Bind(3, Fila.Hora);
        suma.Bind(4, Fila.Numero);
        suma.Execute();
        // The row's warehouse balance is its count, carried on when the warehouse is.
        Fila.Balance[Almacen] = Redondeado(suma.Next() ? Cifra(suma.Value(0)) : Decimal());
        Fila.StockArticulo = stock_ - P + Fila.Cantidad;
        return;
    }
    Fila.PrecioMedio = Redondeado(Fila.Precio);
    Fila.StockArticulo = SumaInventario(Fila, -1);
    for (int d = 0; d < NumeroDimensiones; ++d)
        if (Marcada[d])
            Fila.Balance[d] = SumaInventario(Fila, d);
}

// The counted quantity of the article's inventory rows of the row's date up
// to the row, of one dimension value (or of all, Dimension -1).
Decimal TMDAlmacen::TRecorrido::SumaInventario(const TFilaLedger &Fila, int Dimension)
{
    QString sentencia = QStringLiteral("SELECT SUM(Cantidad) FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha = ? "
                                       "AND (Hora < ? OR (Hora = ? AND Numero <= ?)) AND TipoMovimiento = 'I'");
    if (Dimension >= 0)
        sentencia += QStringLiteral(" AND ") + ColumnaDimension[Dimension] + QStringLiteral(" = ?");
    sql::Statement &suma = Consulta(sentencia);
    suma.Bind(0, articulo_);
    suma.Bind(1, Fila.Fecha);
    suma.Bind(2, Fila.Hora);
    suma.Bind(3, Fila.Hora);
    suma.Bind(4, Fila.Numero);
    if (Dimension >= 0)
        suma.Bind(5, valores_[Dimension]);
    suma.Execute();
    return suma.Next() ? Cifra(suma.Value(0)) : Decimal();
}

// The warehouse's stock before a count: 0 when an earlier count of the same
// warehouse shares the row's date and time, else the balance of the last row
// of that warehouse one second before the row.
Decimal TMDAlmacen::TRecorrido::StockAlmacenAntesDe(const TFilaLedger &Fila)
{
    sql::Statement &previo = Consulta(QStringLiteral(
        "SELECT COUNT(*) FROM MOVIMTO WHERE CodigoArticulo = ? AND CodigoAlmacen = ? AND Fecha = ? AND Hora = ? "
        "AND Numero < ? AND TipoMovimiento = 'I'"));
    previo.Bind(0, articulo_);
    previo.Bind(1, Fila.Dimension[Almacen]);
    previo.Bind(2, Fila.Fecha);
    previo.Bind(3, Fila.Hora);
    previo.Bind(4, Fila.Numero);
    previo.Execute();
    if (previo.Next() && previo.Value(0).toLongLong() > 0)
        return {};
    sql::Statement &ultimo = Consulta(QStringLiteral(
        "SELECT TOP 1 StockAlmacen FROM MOVIMTO WHERE CodigoArticulo = ? AND CodigoAlmacen = ? AND Numero <> ? "
        "AND (Fecha < ? OR (Fecha = ? AND Hora < ?)) ORDER BY Fecha DESC, Hora DESC, Numero DESC"));
    ultimo.Bind(0, articulo_);
    ultimo.Bind(1, Fila.Dimension[Almacen]);
    ultimo.Bind(2, Fila.Numero);
    ultimo.Bind(3, Fila.Fecha);
    ultimo.Bind(4, Fila.Fecha);
    ultimo.Bind(5, SegundoAntes(Fila.Hora));
    ultimo.Execute();
    return ultimo.Next() ? Cifra(ultimo.Value(0)) : Decimal();
}

void TMDAlmacen::TRecorrido::Escribir(const TFilaLedger &Fila)
{
    sql::Statement &u = *actualizar_;
    u.Bind(0, Fila.Cantidad.ToVariant());
    u.Bind(1, Fila.Precio.ToVariant());
    u.Bind(2, Fila.Importe.ToVariant());
    u.Bind(3, Fila.PrecioMedio.ToVariant());
    u.Bind(4, Fila.StockArticulo.ToVariant());
    u.Bind(5, Fila.Balance[Almacen].ToVariant());
    u.Bind(6, Fila.Balance[Version].ToVariant());
    u.Bind(7, Fila.Balance[Ubicacion].ToVariant());
    u.Bind(8, Fila.Balance[Lote].ToVariant());
    u.Bind(9, Fila.Numero);
    u.Execute();
}

bool TMDAlmacen::RegeneraMovimientos(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     const QString &NumeroLote, const QString &Version, const QString &Ubicacion,
                                     const QDateTime &Fecha, const QDateTime &Hora, int NumeroMovimientoActual,
                                     const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("RegeneraMovimientos")) && MDAlmacenExt)
        return MDAlmacenExt->RegeneraMovimientos(CodigoArticulo, CodigoAlmacen, NumeroLote, Version, Ubicacion, Fecha,
                                                 Hora, NumeroMovimientoActual, Opciones);
    if (CodigoArticulo.isEmpty())
        return false;
    return EnTransaccion([&] {
        return Regenerar(CodigoArticulo, CodigoAlmacen, NumeroLote, Version, Ubicacion, Fecha, Hora,
                         NumeroMovimientoActual, Opciones);
    });
}

bool TMDAlmacen::Regenerar(const QString &CodigoArticulo, const QString &CodigoAlmacen, const QString &NumeroLote,
                           const QString &Version, const QString &Ubicacion, const QDateTime &Fecha,
                           const QDateTime &Hora, int NumeroMovimientoActual, const QString &Opciones)
{
    if (CodigoArticulo.isEmpty())
        return false;
    // A walk may rewrite the figures of the row appended last.
    anexada_.reset();
    QDateTime fecha = SoloFecha(Fecha);
    QDateTime hora = SoloHora(Hora);
    if (Opciones.contains(QLatin1String("DesdeUltimoInventario"))) {
        fecha = SoloFecha(FechaUltimoInventario(CodigoArticulo, Clock::Now()));
        hora = SoloHora(HoraInventario(CodigoArticulo, fecha));
    }
    const std::array<QString, NumeroDimensiones> valores{NumeroLote, Ubicacion, Version, CodigoAlmacen};
    TRecorrido recorrido(*this, *Enlace(), CodigoArticulo, valores, NumeroMovimientoActual);
    if (!recorrido.Ejecutar(fecha, hora))
        return false;
    // A walk that ended at the current movement, of its own dimensions, left it
    // the article's last row with the figures of the rule: the next posting
    // after it follows it as it follows a row appended at the end.
    const TFilaAnexada *ultima = recorrido.Final();
    if (ultima && NumeroMovimientoActual != 0 && ultima->Numero == NumeroMovimientoActual &&
        ultima->Clave == ClaveAnexada(CodigoArticulo, valores))
        anexada_ = *ultima;
    return true;
}

TMDAlmacen::TRegeneracionAgrupada::TRegeneracionAgrupada(TMDAlmacen &Modulo) : modulo_(Modulo)
{
    const QString montaje = Modulo.Parametro(QStringLiteral("MontajeAutomatico"));
    propia_ = !Modulo.regeneracionesDebidas_ && montaje != u"SI" && montaje != u"AUTO";
    if (propia_)
        Modulo.regeneracionesDebidas_.emplace();
}

TMDAlmacen::TRegeneracionAgrupada::~TRegeneracionAgrupada()
{
    if (propia_)
        modulo_.regeneracionesDebidas_.reset();
}

bool TMDAlmacen::TRegeneracionAgrupada::Terminar()
{
    if (!propia_)
        return true;
    const QMap<QString, TPuntoRegeneracion> puntos = std::move(*modulo_.regeneracionesDebidas_);
    modulo_.regeneracionesDebidas_.reset();
    propia_ = false;
    return EnTransaccion([&] {
        TConsultasCompartidas consultas{modulo_.Enlace(), {}};
        consultasCompartidas = &consultas;
        const auto fin = OnScopeExit([] { consultasCompartidas = nullptr; });
        for (const TPuntoRegeneracion &p : puntos)
            if (!modulo_.Regenerar(p.CodigoArticulo, p.CodigoAlmacen, p.NumeroLote, p.Version, p.Ubicacion, p.Fecha,
                                   p.Hora, 0, {}))
                return false;
        return true;
    });
}

bool TMDAlmacen::AplazarRegeneracion(const TPuntoRegeneracion &Punto)
{
    if (!regeneracionesDebidas_)
        return false;
    // One walk per article and dimensions (case aside), from the earliest point.
    const QString clave =
        QStringList{Punto.CodigoArticulo, Punto.CodigoAlmacen, Punto.NumeroLote, Punto.Version, Punto.Ubicacion}
            .join(u'\x1f')
            .toUpper();
    const auto momento = [](const TPuntoRegeneracion &P) { return std::pair(SoloFecha(P.Fecha), SoloHora(P.Hora)); };
    auto debido = regeneracionesDebidas_->find(clave);
    if (debido == regeneracionesDebidas_->end())
        regeneracionesDebidas_->insert(clave, Punto);
    else if (momento(Punto) < momento(*debido))
        *debido = Punto;
    return true;
}

int TMDAlmacen::AnexarAlFinal(const TDatosMovimiento &Datos)
{
    // The posting's write transaction keeps other workstations out between
    // the look at the ledger and the insert.
    TRecorrido recorrido(*this, *Enlace(), Datos.CodigoArticulo,
                         {Datos.NumeroLote, Datos.Ubicacion, Datos.Version, Datos.CodigoAlmacen},
                         std::numeric_limits<int>::max());
    TFilaLedger fila;
    fila.Fecha = SoloFecha(Datos.Fecha);
    fila.Hora = SoloHora(Datos.Hora);
    fila.Tipo = Datos.TipoMovimiento.trimmed();
    fila.Dimension = {Datos.NumeroLote, Datos.Ubicacion, Datos.Version, Datos.CodigoAlmacen};
    fila.Cantidad = Datos.Cantidad;
    fila.Precio = Datos.Precio;
    fila.Importe = Datos.Importe;
    // The row appended last, of the same article and dimensions, still ends
    // the ledger when it is the row last numbered and holds the figures it
    // was left with: everything from its regeneration's anchor to it follows
    // the rule, so the new row follows it without a look for the article's
    // last row, under the next free number.
    const QString clave = ClaveAnexada(Datos.CodigoArticulo, fila.Dimension);
    int siguiente = 0;
    const bool tras = anexada_ && anexada_->Clave == clave && recorrido.SigueAlFinal(*anexada_, siguiente);
    if (!(tras ? recorrido.FiguraTras(*anexada_, fila) : recorrido.FiguraAlFinal(fila)))
        return 0;
    TDatosMovimiento datos = Datos;
    datos.Cantidad = fila.Cantidad;
    datos.Precio = fila.Precio;
    datos.Importe = fila.Importe;
    const int numero = EscribirFila(datos,
                                    {fila.StockArticulo.ToVariant(), fila.PrecioMedio.ToVariant(),
                                     fila.Balance[Lote].ToVariant(), fila.Balance[Ubicacion].ToVariant(),
                                     fila.Balance[Version].ToVariant(), fila.Balance[Almacen].ToVariant()},
                                    siguiente);
    anexada_ = TFilaAnexada{clave, numero, fila.Fecha, fila.Hora, fila.StockArticulo, fila.PrecioMedio, fila.Balance};
    return numero;
}

QString TMDAlmacen::RegeneraMovimientos(const QString &Datos, const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("RegeneraMovimientos")) && MDAlmacenExt)
        return MDAlmacenExt->RegeneraMovimientos(Datos, Opciones);
    // Each article once, from the earliest of its dates, in order of first appearance.
    QStringList articulos;
    QHash<QString, QDateTime> desde;
    for (const QString &linea : Datos.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString articulo = linea.section(u'|', 0, 0);
        const QString texto = linea.section(u'|', 1, 1).trimmed();
        QDateTime fecha(QDate::fromString(texto.left(10), Qt::ISODate), QTime(0, 0));
        if (!fecha.isValid())
            fecha = SoloFecha(TextoAFechaHora(texto).ToQDateTime());
        if (!desde.contains(articulo)) {
            articulos << articulo;
            desde.insert(articulo, fecha);
        } else if (fecha < desde[articulo]) {
            desde[articulo] = fecha;
        }
    }
    const std::array<bool, NumeroDimensiones> control{ControlNumeroLote(), ControlUbicaciones(), ControlVersion(),
                                                      ControlAlmacenes()};
    for (const QString &articulo : articulos) {
        const bool correcto = EnTransaccion([&] {
            std::unique_ptr<sql::Statement> combinaciones = Enlace()->Prepare(
                QStringLiteral(
                    "SELECT DISTINCT M.CodigoArticulo, M.CodigoAlmacen, M.Version, M.NumeroLote, M.Ubicacion "
                    "FROM MOVIMTO M INNER JOIN ARTICULO A ON A.Codigo = M.CodigoArticulo "
                    "WHERE M.CodigoArticulo = ? AND M.Fecha >= ? AND (M.TipoMovimiento <> 'I' OR M.Cantidad <> 0) "
                    "AND (A.Comportamiento NOT IN ('Sin Movimientos', 'Sin Stock') OR A.Comportamiento IS NULL) "
                    "ORDER BY M.CodigoArticulo, M.CodigoAlmacen"),
                {.oneStatement = true});
            combinaciones->Bind(0, articulo);
            combinaciones->Bind(1, desde[articulo]);
            combinaciones->Execute();
            // A dimension whose balances are not kept does not change the
            // walk: its combinations are regenerated once.
            QList<std::array<QString, NumeroDimensiones>> lista;
            QSet<QString> vistas;
            while (combinaciones->Next()) {
                std::array<QString, NumeroDimensiones> valores{
                    combinaciones->Value(3).toString(), combinaciones->Value(4).toString(),
                    combinaciones->Value(2).toString(), combinaciones->Value(1).toString()};
                for (int d = 0; d < NumeroDimensiones; ++d)
                    if (!control[d])
                        valores[d].clear();
                const QString clave = QStringList(valores.begin(), valores.end()).join(u'\x1f').toUpper();
                if (!vistas.contains(clave)) {
                    vistas.insert(clave);
                    lista << valores;
                }
            }
            for (const auto &valores : lista)
                if (!Regenerar(articulo, valores[Almacen], valores[Lote], valores[Version], valores[Ubicacion],
                               desde[articulo], FechaCero(), 0, Opciones))
                    return false;
            return true;
        });
        Q_UNUSED(correcto); // a failed article keeps its balances; its failure has been told
    }
    return {};
}

} // namespace qvn
