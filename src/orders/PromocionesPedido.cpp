// The promotions of an order: line promotions (units split onto a new line
// at a promotional condition, an extra discount, a promotional price, a gift
// line) and global ones (an extra special discount or a gift line once the
// order's amount reaches a threshold), applied in one unit of work.
#include "MDPedidos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>

namespace qvn {

namespace {

const QString Activa = QStringLiteral("Activa");
// A Comportamiento with this value makes a promotion exclusive: among line promotions it shuts out
// the cumulative ones, and among global ones the latest to start is the only one returned.
const QString NoAcumulable = QStringLiteral("NoAcumulable");

// A failure that ends the run: everything is undone and the text is shown.
class EPromocion : public Exception
{
public:
    using Exception::Exception;
};

// A value that gives no decimal counts as zero, so the IsZero and greater-than-zero tests further
// on read a blank column as "not set".
Decimal Exacto(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// Valido is only ever lowered, so one bad code in a list or range spoils the whole condition. The
// text returned is rebuilt from the parsed number, so what the filter holds never reaches the SQL
// as written.
QString CodigoEntero(const QString &Texto, bool &Valido)
{
    bool Ok = false;
    const qint64 N = Texto.trimmed().toLongLong(&Ok);
    Valido = Valido && Ok;
    return QString::number(N);
}

// The condition of a filter's "Codigo=" value on Campo: customers' codes are
// integers (a value that is not one selects nobody), articles' are texts.
QString CondicionCodigo(const QString &Campo, const QString &Valor, bool Enteros)
{
    // Shared by all the codes of the value and read only at the end, once each of them has been
    // through CodigoEntero; article codes leave it true.
    bool Valido = true;
    const auto Literal = [&](const QString &V) {
        return Enteros ? CodigoEntero(V, Valido) : Entrecomillar(V.trimmed());
    };
    QString Condicion;
    // The range is tested before the list, so a value with both is taken as a range: "1..5,9"
    // gives the upper bound "5,9", which is no integer, and for customers the condition ends as 1
    // = 0.
    if (Valor.contains(QLatin1String(".."))) {
        Condicion = QStringLiteral(" ") + Campo + QStringLiteral(" >= ") +
                    Literal(Valor.section(QStringLiteral(".."), 0, 0)) + QStringLiteral(" AND ") + Campo +
                    QStringLiteral(" <= ") + Literal(Valor.section(QStringLiteral(".."), 1));
    } else if (Valor.contains(u',')) {
        // An empty element counts as a code too: with customers "1,,3" fails on the middle one and
        // selects nobody.
        QStringList Lista;
        for (const QString &V : Valor.split(u','))
            Lista << (Enteros ? CodigoEntero(V, Valido) : Entrecomillar(V.trimmed()));
        Condicion = QStringLiteral(" ") + Campo + QStringLiteral(" IN (") + Lista.join(u',') + QStringLiteral(")");
    } else {
        Condicion = QStringLiteral(" ") + Campo + QStringLiteral(" = ") + Literal(Valor);
    }
    // Every form starts with a space because PasaFiltro appends the condition straight after "
    // AND".
    return Valido ? Condicion : QStringLiteral(" 1 = 0");
}

// Whether the customer (or article) passes a promotion's filter: the last
// "Codigo=" line and every analysis-group line must hold.
bool PasaFiltro(const QString &Filtro, bool Clientes, const QVariant &Codigo)
{
    // The test is left to the database: the query is pinned to the one code, the filter's
    // conditions are added to it, and the code passes if a row comes back.
    const QString Alias = Clientes ? QStringLiteral("C.Codigo") : QStringLiteral("A.Codigo");
    QString Codigos;
    QStringList Grupos;
    for (const QString &Linea : LineasDeTexto(Filtro)) {
        const QString Valor = Linea.section(u'=', 1);
        // Codigos is overwritten while Grupos grows, which is why only the last code line counts
        // but all the group lines do.
        if (Linea.contains(QLatin1String("Codigo=")) && !Linea.contains(QLatin1String("(GA)"))) {
            Codigos = CondicionCodigo(Alias, Valor, Clientes);
        } else if (Linea.contains(QLatin1String("(GA)"))) {
            // The category is what follows the first dot on the left of the equals sign:
            // "(GA).F=10..20" becomes "F|10|20". A single value serves as both ends, so
            // "(GA).F=10" becomes "F|10|10".
            const QString Categoria = Linea.section(u'=', 0, 0).section(u'.', 1);
            const QString Desde =
                Valor.contains(QLatin1String("..")) ? Valor.section(QStringLiteral(".."), 0, 0) : Valor;
            const QString Hasta = Valor.contains(QLatin1String("..")) ? Valor.section(QStringLiteral(".."), 1) : Valor;
            Grupos << Categoria + u'|' + Desde + u'|' + Hasta;
        }
    }
    // Join and WhereGrupos go into the sentence separately, the first before WHERE and the second
    // after it. They must use the alias C or A that the SELECT below gives to its table.
    QString Join, WhereGrupos;
    if (!Grupos.isEmpty() && ModuloDatos)
        ModuloDatos->AsignaCondicionesSQLGA(
            Grupos.join(CRLF), Clientes ? QStringLiteral("CLIENTE=C.Codigo") : QStringLiteral("ARTICULO=A.Codigo"),
            Join, WhereGrupos);
    QString Where = QStringLiteral("  WHERE ") + Alias + QStringLiteral(" = ?");
    if (!Codigos.isEmpty())
        Where += QStringLiteral(" AND") + Codigos;
    if (!WhereGrupos.trimmed().isEmpty())
        Where += QStringLiteral(" AND ") + WhereGrupos;
    const QString Sentencia = (Clientes ? QStringLiteral("SELECT C.Codigo FROM CLIENTE C ")
                                        : QStringLiteral("SELECT A.Codigo FROM ARTICULO A ")) +
                              Join + Where;
    TQVNDatabase *Base = ConexionServicio(ConexionDatabase);
    auto Consulta = Base->Conexion()->Prepare(Sentencia, {true, false, nullptr});
    Consulta->Bind(0, Codigo);
    Consulta->Execute();
    return Consulta->Next();
}

TPromocion LeerPromocion(sql::Statement &Fila)
{
    // Columns are found by name, in any case, because the query is a SELECT * whose column order
    // is not fixed here. A name that is not found gives a null value, which ends as 0, an empty
    // text or a zero decimal.
    const auto Columna = [&](const char *Nombre) {
        for (int i = 0; i < Fila.ColumnCount(); ++i)
            if (Fila.Column(i).name.compare(QLatin1String(Nombre), Qt::CaseInsensitive) == 0)
                return Fila.Value(i);
        return QVariant();
    };
    TPromocion P;
    P.Codigo = Columna("Codigo").toInt();
    P.Comportamiento = Columna("Comportamiento").toString();
    P.FechaInicio = Columna("FechaInicio").toDateTime();
    P.CantidadX = Exacto(Columna("CantidadX"));
    P.CantidadY = Exacto(Columna("CantidadY"));
    P.Descuento = Exacto(Columna("Descuento"));
    P.Precio = Exacto(Columna("Precio"));
    P.EsPrecioNeto = Columna("EsPrecioNeto").toString();
    P.CodigoArticuloRegalo = Columna("CodigoArticuloRegalo").toString();
    P.FiltroObjetivos = Columna("FiltroObjetivos").toString();
    P.FiltroObjetos = Columna("FiltroObjetos").toString();
    return P;
}

// Fecha is bound twice, against both ends of the period, and both ends are included. The query
// asks for no order, so a caller that depends on one has to sort the list itself.
QList<TPromocion> PromocionesVigentes(const QString &Tipo, const QDateTime &Fecha)
{
    TQVNDatabase *Base = ConexionServicio(ConexionDatabase);
    auto Consulta = Base->Conexion()->Prepare(
        QStringLiteral("SELECT * FROM PROMCION  WHERE Situacion = ? AND Tipo = ? AND FechaInicio <= ? AND "
                       "FechaFinal >= ? AND Origen = 'ERP'"));
    Consulta->Bind(0, Activa);
    Consulta->Bind(1, Tipo);
    Consulta->Bind(2, Fecha);
    Consulta->Bind(3, Fecha);
    Consulta->Execute();
    QList<TPromocion> Lista;
    while (Consulta->Next())
        Lista << LeerPromocion(*Consulta);
    return Lista;
}

// The kinds text of a global promotion: "|Descuento|...|Global|".
QString TextoTiposPromocion(const TPromocion &P)
{
    // Each kind stands between bars so that PromocionesGlobales can look for "|Descuento|" without
    // matching part of another word. A discount of 5 with a gift article gives
    // "|Descuento|CodigoArticuloRegalo|Global|".
    QString Texto = QStringLiteral("|");
    if (!P.Descuento.IsZero())
        Texto += QStringLiteral("Descuento|");
    if (!P.Precio.IsZero())
        Texto += QStringLiteral("Precio|");
    if (!P.CodigoArticuloRegalo.isEmpty())
        Texto += QStringLiteral("CodigoArticuloRegalo|");
    if (!P.CantidadX.IsZero())
        Texto += QStringLiteral("CantidadX|");
    if (!P.CantidadY.IsZero())
        Texto += QStringLiteral("CantidadY|");
    return Texto + QStringLiteral("Global|");
}

} // namespace

// Takes the promotions in force and drops those whose filters the customer or the article fails;
// an empty filter lets everyone through. Customer 0 gets an empty list, and an empty article code
// leaves the article filters untested. Quantities are not looked at here: PromocionesLinea does
// that with Encaja.
void TMDPedidos::GetPromocionesLineales(int CodigoCliente, const QString &CodigoArticulo, const QDateTime &Fecha,
                                        QList<TPromocion> &Promociones)
{
    Promociones.clear();
    if (CodigoCliente == 0)
        return;
    Promociones = PromocionesVigentes(QStringLiteral("Lineal"), Fecha);
    // Runs backwards so that removing an element does not shift those still to be visited. The
    // article's query is skipped when the customer has already failed.
    for (qsizetype i = Promociones.size() - 1; i >= 0; --i) {
        const TPromocion &P = Promociones[i];
        if ((!P.FiltroObjetivos.trimmed().isEmpty() && !PasaFiltro(P.FiltroObjetivos, true, CodigoCliente)) ||
            (!CodigoArticulo.isEmpty() && !P.FiltroObjetos.trimmed().isEmpty() &&
             !PasaFiltro(P.FiltroObjetos, false, CodigoArticulo)))
            Promociones.removeAt(i);
    }
}

// Returns text, one "code:kinds" line per promotion, which PromocionesGlobales splits again. The
// amount that each promotion requires is not checked here but there, against the order's total.
QString TMDPedidos::GetPromocionesGlobales(int CodigoCliente, const QDateTime &Fecha)
{
    if (CodigoCliente == 0)
        return {};
    QStringList Entradas;
    // Points into Lista, which therefore has to stay unchanged until the function returns. On
    // equal start dates the first one read is kept, since a later one must be strictly newer to
    // replace it.
    const TPromocion *Exclusiva = nullptr;
    const QList<TPromocion> Lista = PromocionesVigentes(QStringLiteral("Global"), Fecha);
    for (const TPromocion &P : Lista) {
        if (!P.FiltroObjetivos.trimmed().isEmpty() && !PasaFiltro(P.FiltroObjetivos, true, CodigoCliente))
            continue;
        // The "1;" or "2;" prefix exists only for the sort, putting promotions with a CantidadY
        // first, and is cut off when the result is built. The comparison is of texts, so code 10
        // comes before code 9.
        Entradas << (P.CantidadY > Decimal() ? QStringLiteral("1;") : QStringLiteral("2;")) +
                        QString::number(P.Codigo) + u':' + TextoTiposPromocion(P);
        if (P.Comportamiento == NoAcumulable && (!Exclusiva || P.FechaInicio > Exclusiva->FechaInicio))
            Exclusiva = &P;
    }
    if (Exclusiva)
        return QString::number(Exclusiva->Codigo) + u':' + TextoTiposPromocion(*Exclusiva);
    std::stable_sort(Entradas.begin(), Entradas.end(),
                     [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    QString Resultado;
    for (const QString &E : Entradas)
        Resultado += E.section(u';', 1) + CRLF;
    return Resultado;
}

namespace {

// A user line as it was read, with Linea holding its old number. The amount is not kept because
// Importe works it out again after each change.
struct TLineaPromocion
{
    int Linea = 0;
    QString CodigoArticulo, Estado, Descripcion, DescripcionAmpliada;
    Decimal Cantidad, Precio, Dto1, Dto2, Dto3, PorcentajeIVA, PorcentajeRgo;
};

// With different quantities CantidadX is a minimum: X = 3 and Y = 1 fits 3 units or more. With
// equal ones the quantity must match exactly: X = Y = 6 fits 6 units and not 7.
bool Encaja(const TPromocion &P, const Decimal &Cantidad)
{
    return P.CantidadX != P.CantidadY ? P.CantidadX <= Cantidad : Cantidad == P.CantidadX;
}

// One run of the promotions on one order, on the company connection.
class TAplicacion
{
public:
    // This is the connection on which AplicarPromocionesPedido opened its transaction, so whatever
    // is written here is undone with it.
    TAplicacion(TMDPedidos &Pedidos, int Numero)
        : pedidos_(Pedidos), numero_(Numero), c_(*ConexionServicio(ConexionDatabase)->Conexion())
    {}

    void Ejecutar()
    {
        auto Cabecera = c_.Prepare(
            QStringLiteral("SELECT CodigoCliente, Fecha, CodigoMoneda FROM PEDIDO WHERE NumeroRegistro = ?"));
        Cabecera->Bind(0, numero_);
        Cabecera->Execute();
        if (!Cabecera->Next())
            throw EPromocion(QStringLiteral("No existe el pedido ") + QString::number(numero_) + u'.');
        // An order without a customer reads as 0, for which both promotion lists come back empty;
        // its lines are still renumbered.
        cliente_ = Cabecera->Value(0).toInt();
        fecha_ = Cabecera->Value(1).toDateTime();
        moneda_ = Cabecera->Value(2).toInt();
        Cabecera.reset();
        // Has to be read before the numbers turn negative, because LeerLineas takes only lines
        // above 0.
        const QList<TLineaPromocion> Lineas = LeerLineas();
        // User lines step aside (negative numbers) and come back numbered 1 to n
        // with their new lines right after them; eco-tax lines keep their numbers.
        c_.Execute(QStringLiteral("UPDATE LPEDIDO SET Linea = -Linea WHERE NumeroRegistro = ? AND Linea > 0 AND "
                                  "Linea < 9000"),
                   {numero_});
        for (const TLineaPromocion &L : Lineas) {
            const int Nueva = Siguiente();
            c_.Execute(QStringLiteral("UPDATE LPEDIDO SET Linea = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                       {Nueva, numero_, -L.Linea});
            PromocionesLinea(L, Nueva);
        }
        // Comes last because it needs the amounts left by the line promotions, and so that its
        // gift lines are numbered after all the user lines.
        PromocionesGlobales();
    }

private:
    QList<TLineaPromocion> LeerLineas()
    {
        auto Consulta = c_.Prepare(QStringLiteral(
            "SELECT Linea, CodigoArticulo, Cantidad, Precio, Dto1, Dto2, Dto3, PorcentajeIVA, PorcentajeRgo, Estado, "
            "Descripcion, DescripcionAmpliada FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea > 0 AND Linea < 9000 "
            "ORDER BY Linea"));
        Consulta->Bind(0, numero_);
        Consulta->Execute();
        QList<TLineaPromocion> Lineas;
        while (Consulta->Next()) {
            TLineaPromocion L;
            L.Linea = Consulta->Value(0).toInt();
            L.CodigoArticulo = Consulta->Value(1).toString();
            L.Cantidad = Exacto(Consulta->Value(2));
            L.Precio = Exacto(Consulta->Value(3));
            L.Dto1 = Exacto(Consulta->Value(4));
            L.Dto2 = Exacto(Consulta->Value(5));
            L.Dto3 = Exacto(Consulta->Value(6));
            L.PorcentajeIVA = Exacto(Consulta->Value(7));
            L.PorcentajeRgo = Exacto(Consulta->Value(8));
            L.Estado = Consulta->Value(9).toString();
            L.Descripcion = Consulta->Value(10).toString();
            L.DescripcionAmpliada = Consulta->Value(11).toString();
            Lineas << L;
        }
        return Lineas;
    }

    // Hands out every new number, for old and added lines alike, from 1 to 8999; those from 9000
    // on belong to the eco-tax lines. Going past the limit throws, which undoes the whole run.
    int Siguiente()
    {
        if (++ultima_ >= 9000)
            throw EPromocion(QStringLiteral("El pedido ") + QString::number(numero_) +
                             QStringLiteral(" tendría más de 8999 líneas: no se aplican las promociones."));
        return ultima_;
    }

    // The calculation is a hook set from outside, and it takes the order's currency along with the
    // line's figures. Without it the run stops, since no line could be written with its right
    // amount.
    Decimal Importe(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                    const Decimal &Dto3)
    {
        const auto &Calcular = TMDPedidos::Ganchos().CalculaImporteLinea;
        if (!Calcular)
            throw EPromocion(QStringLiteral("El cálculo del importe de las líneas no está disponible: no se aplican "
                                            "las promociones."));
        return Calcular(Cantidad, Precio, Dto1, Dto2, Dto3, moneda_);
    }

    // The new line takes the order's date and customer, and its amount is worked out here from the
    // figures received. CodigoPromocion is not written: the code goes on the line or order that
    // earned it. IVA and Rgo are variants so that a caller can leave them null.
    void Insertar(int Linea, const QString &Articulo, const QString &Descripcion, const QString &Ampliada,
                  const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                  const Decimal &Dto3, const QVariant &IVA, const QVariant &Rgo, const QString &Estado)
    {
        c_.Execute(
            QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, "
                           "Descripcion, DescripcionAmpliada, Cantidad, Precio, Dto1, Dto2, Dto3, Importe, "
                           "PorcentajeIVA, PorcentajeRgo, Estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)"),
            {numero_, Linea, fecha_, cliente_, Articulo, Descripcion, Ampliada, Cantidad.ToVariant(),
             Precio.ToVariant(), Dto1.ToVariant(), Dto2.ToVariant(), Dto3.ToVariant(),
             Importe(Cantidad, Precio, Dto1, Dto2, Dto3).ToVariant(), IVA, Rgo, Estado});
    }

    // Descriptions of a gift article.
    QPair<QString, QString> Regalo(const QString &Codigo)
    {
        // An article that is not found gives two empty descriptions, and the gift line is inserted
        // all the same.
        auto Consulta =
            c_.Prepare(QStringLiteral("SELECT Descripcion, DescripcionAmpliada FROM ARTICULO WHERE Codigo = ?"));
        Consulta->Bind(0, Codigo);
        Consulta->Execute();
        return Consulta->Next() ? qMakePair(Consulta->Value(0).toString(), Consulta->Value(1).toString())
                                : QPair<QString, QString>();
    }

    // Valores must follow the order of the question marks in Asignaciones; the order and line
    // numbers are appended after them for the WHERE. Linea is the new number, already given by
    // Ejecutar.
    void Actualizar(const QString &Asignaciones, const QVariantList &Valores, int Linea)
    {
        c_.Execute(QStringLiteral("UPDATE LPEDIDO SET ") + Asignaciones +
                       QStringLiteral(" WHERE NumeroRegistro = ? AND Linea = ?"),
                   QVariantList(Valores) << numero_ << Linea);
    }

    void PromocionesLinea(const TLineaPromocion &Leida, int Linea)
    {
        QList<TPromocion> Lista;
        pedidos_.GetPromocionesLineales(cliente_, Leida.CodigoArticulo, fecha_, Lista);
        QStringList Codigos;
        // Whether a promotion fits is a matter of the quantity ordered; what
        // each one gives is added to what the earlier ones left on the line.
        TLineaPromocion L = Leida;
        // Looks at the whole list before any quantity is compared, so an exclusive promotion that
        // does not fit still keeps the cumulative ones from being applied.
        const bool HayExclusiva = std::any_of(Lista.begin(), Lista.end(),
                                              [](const TPromocion &P) { return P.Comportamiento == NoAcumulable; });
        if (HayExclusiva) {
            // Highest CantidadX first, so the first that fits is the most demanding one reached:
            // with X = 5 and X = 10, 12 units take the second. Equal ones stay in the order read.
            std::stable_sort(Lista.begin(), Lista.end(),
                             [](const TPromocion &A, const TPromocion &B) { return A.CantidadX > B.CantidadX; });
            for (const TPromocion &P : Lista)
                if (P.Comportamiento == NoAcumulable && Encaja(P, Leida.Cantidad)) {
                    Aplicar(P, L, Linea, Codigos);
                    break;
                }
            return;
        }
        for (const TPromocion &P : Lista)
            if (Encaja(P, Leida.Cantidad))
                Aplicar(P, L, Linea, Codigos);
    }

    // AplicarPromocionALinea: the application works from the line as the
    // earlier ones left it, and leaves it as it wrote it.
    void Aplicar(const TPromocion &P, TLineaPromocion &L, int Linea, QStringList &Codigos)
    {
        const QString Nombre = QString::number(P.Codigo);
        Codigos << Nombre;
        // The line's CodigoPromocion is rewritten whole each time, as "12+15" once promotion 15
        // follows 12.
        const QString Lista = Codigos.join(u'+');
        // The cases exclude one another and their order decides: splitting units goes first, then
        // discount, price and gift. A promotion with both a discount and a price outside the split
        // gives only the discount.
        if (P.CantidadY > Decimal() && P.CantidadX != P.CantidadY) {
            if (P.CantidadX <= Decimal())
                throw EPromocion(QStringLiteral("La promoción ") + Nombre +
                                 QStringLiteral(" regala unidades sin Cantidad X: no se aplican las promociones."));
            // Whole multiples only: 7 units with X = 3 and Y = 1 give 2 times, so 2 units move to
            // the new line and 5 stay. The minimum of 1 matters when an earlier promotion has
            // already lowered the quantity: 3 ordered, 2 left and X = 3 would otherwise give 0
            // times.
            const Decimal Veces = qMax(Decimal(1), Decimal(L.Cantidad.Divided(P.CantidadX, 0, Rounding::TowardZero)));
            const Decimal Gratis = P.CantidadY * Veces;
            const Decimal Resto = L.Cantidad - Gratis;
            Actualizar(QStringLiteral("Cantidad = ?, CodigoPromocion = ?, Importe = ?"),
                       {Resto.ToVariant(), Lista, Importe(Resto, L.Precio, L.Dto1, L.Dto2, L.Dto3).ToVariant()}, Linea);
            // With a discount the split units keep the line's price and the discount replaces
            // their Dto3. Without one they take the promotion's price, which is zero when blank,
            // and keep all three discounts.
            const bool ConDescuento = !P.Descuento.IsZero();
            Insertar(Siguiente(), L.CodigoArticulo, L.Descripcion, L.DescripcionAmpliada, Gratis,
                     ConDescuento ? L.Precio : P.Precio, L.Dto1, L.Dto2, ConDescuento ? P.Descuento : L.Dto3,
                     L.PorcentajeIVA.ToVariant(), L.PorcentajeRgo.ToVariant(), L.Estado);
            // Later promotions on this line work on the remaining units, not on those already
            // split off.
            L.Cantidad = Resto;
        } else if (P.Descuento > Decimal()) {
            // Added to the discount already there: a Dto3 of 5 with a promotion of 10 leaves 15. L
            // is changed first because the amount below is worked out from it.
            L.Dto3 = L.Dto3 + P.Descuento;
            Actualizar(QStringLiteral("Dto3 = ?, CodigoPromocion = ?, Importe = ?"),
                       {L.Dto3.ToVariant(), Lista, Importe(L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3).ToVariant()},
                       Linea);
        } else if (P.Precio > Decimal()) {
            L.Precio = P.Precio;
            if (P.EsPrecioNeto == u"SI") {
                // A net price clears the discounts in L as well as in the table, so a later
                // cumulative discount starts from zero. Otherwise the line's discounts stay and
                // apply to the new price.
                L.Dto1 = L.Dto2 = L.Dto3 = Decimal();
                Actualizar(QStringLiteral("Precio = ?, CodigoPromocion = ?, Dto1 = 0, Dto2 = 0, Dto3 = 0, Importe = ?"),
                           {L.Precio.ToVariant(), Lista, Importe(L.Cantidad, L.Precio, {}, {}, {}).ToVariant()}, Linea);
            } else {
                Actualizar(
                    QStringLiteral("Precio = ?, CodigoPromocion = ?, Importe = ?"),
                    {L.Precio.ToVariant(), Lista, Importe(L.Cantidad, L.Precio, L.Dto1, L.Dto2, L.Dto3).ToVariant()},
                    Linea);
            }
        } else if (!P.CodigoArticuloRegalo.isEmpty()) {
            const auto [Descripcion, Ampliada] = Regalo(P.CodigoArticuloRegalo);
            // One unit at price zero with no discounts, taking its tax percentages and state from
            // the line that earned it.
            Insertar(Siguiente(), P.CodigoArticuloRegalo, Descripcion, Ampliada, Decimal(1), {}, {}, {}, {},
                     L.PorcentajeIVA.ToVariant(), L.PorcentajeRgo.ToVariant(), L.Estado);
            // The earning line's own figures do not change, so its amount is left as it was.
            Actualizar(QStringLiteral("CodigoPromocion = ?"), {Lista}, Linea);
        }
    }

    void PromocionesGlobales()
    {
        // Adds up all the order's lines, eco-tax ones included, as the line promotions left them.
        // An order without lines gives no row because of the join, and nothing is applied. The sum
        // is taken once, so every promotion is measured against the same amount.
        auto Suma = c_.Prepare(QStringLiteral("SELECT SUM(L.Importe), P.DtoEspecial FROM PEDIDO P JOIN LPEDIDO L ON "
                                              "P.NumeroRegistro = L.NumeroRegistro WHERE P.NumeroRegistro = ? GROUP "
                                              "BY P.DtoEspecial"));
        Suma->Bind(0, numero_);
        Suma->Execute();
        if (!Suma->Next())
            return;
        const Decimal ImportePedido = Exacto(Suma->Value(0));
        // A cumulative discount adds to what the earlier ones gave; an exclusive one stands alone.
        Decimal Especial = Exacto(Suma->Value(1));
        Suma.reset();
        // Only the promotions applied are recorded: the order may take the others once it reaches them.
        QStringList Codigos;
        for (const QString &Entrada : LineasDeTexto(pedidos_.GetPromocionesGlobales(cliente_, fecha_))) {
            const QString Codigo = Entrada.section(u':', 0, 0);
            const QString Tipos = Entrada.section(u':', 1);
            if (Codigo.isEmpty())
                continue;
            // The entry carries only the code and the kinds, so the figures are read again by
            // code.
            auto Consulta = c_.Prepare(QStringLiteral("SELECT CantidadX, Descuento, CodigoArticuloRegalo, "
                                                      "Comportamiento FROM PROMCION WHERE Codigo = ?"));
            Consulta->Bind(0, Codigo.toInt());
            Consulta->Execute();
            if (!Consulta->Next())
                continue;
            const Decimal CantidadX = Exacto(Consulta->Value(0));
            const Decimal Descuento = Exacto(Consulta->Value(1));
            const QString ArticuloRegalo = Consulta->Value(2).toString();
            const QString Comportamiento = Consulta->Value(3).toString();
            Consulta.reset();
            // Reaching the amount exactly is enough: a CantidadX of 100 applies to an order of
            // 100. A blank one counts as 0.
            if (CantidadX > ImportePedido)
                continue;
            if (Tipos.contains(QLatin1String("|Descuento|"))) {
                Codigos << Codigo;
                // Starting from a DtoEspecial of 2, cumulative discounts of 3 and 1 store 5 and
                // then 6; an exclusive one of 4 stores 4.
                Especial = Comportamiento == NoAcumulable ? Descuento : Especial + Descuento;
                c_.Execute(
                    QStringLiteral("UPDATE PEDIDO SET DtoEspecial = ?, CodigoPromocion = ? WHERE NumeroRegistro = ?"),
                    {Especial.ToVariant(), Codigos.join(u'+'), numero_});
            } else if (Tipos.contains(QLatin1String("|CodigoArticuloRegalo|"))) {
                Codigos << Codigo;
                const auto [Descripcion, Ampliada] = Regalo(ArticuloRegalo);
                // No line earned this gift, so there are no tax percentages to copy and they are
                // left null, while the state is set outright.
                Insertar(Siguiente(), ArticuloRegalo, Descripcion, Ampliada, Decimal(1), {}, {}, {}, {}, QVariant(),
                         QVariant(), QStringLiteral("Pendiente"));
                c_.Execute(QStringLiteral("UPDATE PEDIDO SET CodigoPromocion = ? WHERE NumeroRegistro = ?"),
                           {Codigos.join(u'+'), numero_});
            }
        }
    }

    TMDPedidos &pedidos_;
    int numero_;
    sql::Connection &c_;
    int cliente_ = 0;
    int moneda_ = 0;
    QDateTime fecha_;
    // The last line number handed out. Each run builds a new TAplicacion, so numbering starts
    // again at 1.
    int ultima_ = 0;
};

} // namespace

// Returns true only if the whole run was applied and the transaction finished well. When the
// transaction cannot start it returns false without a message of its own.
bool TMDPedidos::AplicarPromocionesPedido(int NumeroRegistro)
{
    TTransaccion Transaccion(ConexionServicio(ConexionDatabase));
    if (!Transaccion.Iniciada())
        return false;
    try {
        TAplicacion(*this, NumeroRegistro).Ejecutar();
    } catch (const std::exception &E) {
        // Undone before the message is shown, so the order already has its former lines and
        // numbers while the user reads it.
        Transaccion.Deshacer();
        MensajeAviso(QString::fromUtf8(E.what()));
        return false;
    }
    return Transaccion.Finalizar();
}

} // namespace qvn
