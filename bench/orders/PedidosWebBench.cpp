// The web orders against plain passes of the same work through SQLite's C
// API, in one run on one company file:
//  - "lista/directo": 1,000 baskets of 10 lines with 2,000 decision events
//    listed by the management form ("Gestión de Pedidos Web (Cestas)") as
//    its "Aplicar" does, every situation checked, each row with its totals
//    and global state, against the baskets with their latest event and all
//    their lines read by two plain statements and the same arithmetic
//    (target at most 3);
//  - "traspaso/directo": 1,000 baskets of 5 lines accepted, each its
//    customer order and "Aceptado" event in a transaction of its own,
//    against the same rows read and written by prepared statements, one
//    transaction a basket (target at most 3).
// Both sides take turns; the medians and their ratios are reported, and a
// run whose two sides disagree on the figures or the rows fails.
#include <bench/support/EntornoPedidos.h>
#include <bench/support/LadosBench.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/Transacciones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/DecisionesPedidoWeb.h>
#include <orders/MDPedidos.h>
#include <orders/TotalesPedidoWeb.h>
#include <orders/listados/Pedicweb.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <QHash>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kCestasLista = 1000;
// At most 10: the constructor creates articles A-001 to A-010 only, and ListarDirecto joins lines
// to ARTICULO with an inner join, so an eleventh line would drop out of its totals.
constexpr int kLineasLista = 10;
constexpr int kCestasTraspaso = 1000;
// Bound by the same ten articles. With 1,000 baskets it gives 5,000 order lines, the middle figure
// Traspaso expects from Escritos.
constexpr int kLineasTraspaso = 5;

// What each side of the listing adds up over its rows. The defaulted comparison covers all four
// members, so one basket with a different state or one differing decimal makes the two sides
// unequal.
struct TFiguras
{
    Decimal Base, Total;
    int Filas = 0, Aceptadas = 0;
    bool operator==(const TFiguras &O) const = default;
};

// The year goes both into the dates CrearCestas writes and into the range ListarDirecto filters
// by, so the baskets fall inside the range whatever year the benchmark runs in.
QString Anio()
{
    return QString::number(Clock::Today().year());
}

std::string Texto8(const QString &Texto)
{
    return Texto.toStdString();
}

// Holds one company file with its test rows and runs either side of both comparisons on it.
// CrearCestas comes first, once; after that the listing and transfer methods can be repeated, with
// Vaciar between transfers because the orders and events they write accumulate.
class Entorno
{
public:
    explicit Entorno(const QString &Carpeta)
        : empresa_(Carpeta, {QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"),
                             QStringLiteral("LPEDIDO"), QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"),
                             QStringLiteral("EVENTO"), QStringLiteral("SERIE"), QStringLiteral("DIRCCION"),
                             QStringLiteral("AGENTE"), QStringLiteral("RESPCTA")}),
          base_(empresa_.Base())
    {
        // The ten customers match the codes 1 + i % 10 that CrearCestas gives its baskets. Their
        // payment method is 1 where the baskets carry 0, so an order shows which of the two it was
        // filled from. Currency 2 is the one used by odd-numbered baskets.
        for (const char *sentencia :
             {"INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'USD', 'USD', 2, 2)",
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) INSERT INTO CLIENTE "
              "(Codigo, Nombre, RazonSocial, CodigoFPago, CodigoAgente, RgoFinanciacion) SELECT i, 'Cliente ' || i, "
              "'Cliente ' || i || ' S.L.', 1, 3, 0 FROM n"})
            Sql(base_, sentencia);
        // The number is padded to three digits, as printf('%03d') does in CrearCestas; the joins
        // on the article code depend on both giving the same text. Net mass rises by 0.25 per
        // article, so A-003 has 0.75.
        for (int articulo = 1; articulo <= 10; ++articulo)
            empresa_.Modulo().Empresa()->Execute(
                QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES (?, ?, ?)"),
                {QStringLiteral("A-%1").arg(articulo, 3, 10, QLatin1Char('0')),
                 QStringLiteral("Artículo %1").arg(articulo), articulo * 0.25});
    }

    // Baskets 1..Cuantas of Lineas lines each, the site's five states in
    // turn, every other one in dollars at 2, every third with freight; two
    // events each, the latest accepting or rejecting it, those of every third
    // basket's number belonging to another record.
    void CrearCestas(int Cuantas, int Lineas, bool ConEventos)
    {
        // Prefix that puts the numbers 1 to Cuantas in n(i), letting one INSERT ... SELECT create
        // a row for every basket. The series starts from a fixed 1, so a count of 0 would still
        // create one basket.
        const std::string serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(Cuantas) + ") ";
        const std::string anio = Texto8(Anio());
        // One transaction for all the inserts; otherwise SQLite would commit each statement
        // separately.
        Sql(base_, "BEGIN");
        // Everything that varies derives from the basket number. Basket 7, for example, is dated 8
        // March, belongs to customer 8, is in currency 2 at 2, has freight 'Pagados' and state
        // 'Pagado'. The day is 1 + i % 28, so it stays between 1 and 28. ImportePortes is 10 in
        // every basket; only TipoPortes tells whether it goes on the invoice.
        Sql(base_, serie +
                       "INSERT INTO PEDIWEB (NumeroRegistro, Fecha, Hora, Origen, SuPedido, CodigoCliente, "
                       "CodigoAgente, CodigoFPago, CodigoMoneda, Cambio, Nombre, RazonSocial, Poblacion, Provincia, "
                       "TipoPortes, ImportePortes, DtoComercial, DtoEspecial, DtoPPago, RgoFinanciacion, "
                       "Observaciones, PesoNeto, ServirCompleto, Estado) SELECT i, '" +
                       anio +
                       "-03-' || printf('%02d', 1 + i % 28) || ' 00:00:00.000', '1899-12-30 10:00:00.000', 'Cliente', "
                       "'SU-' || i, 1 + i % 10, 3, 0, 1 + i % 2, 1 + i % 2, 'Cliente', 'Cliente S.L.', 'Bilbao', "
                       "'Bizkaia', CASE WHEN i % 3 = 0 THEN 'En Factura' ELSE 'Pagados' END, 10, 5, 2, 1, 0, "
                       "'Nota ' || i, 0, 'NO', CASE i % 5 WHEN 0 THEN 'Validado' WHEN 1 THEN 'Pendiente Pago' WHEN 2 "
                       "THEN 'Pagado' WHEN 3 THEN 'Error Pago' ELSE 'No Validado' END FROM n");
        for (int linea = 1; linea <= Lineas; ++linea) {
            const std::string l = std::to_string(linea);
            Sql(base_, serie +
                           "INSERT INTO LPEDIWEB (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, "
                           "Descripcion, DescripcionAmpliada, Cantidad, Precio, Importe, PorcentajeIVA, "
                           "PorcentajeRgo, FechaEntrega) SELECT i, " +
                           l + ", '" + anio + "-03-01 00:00:00.000', 1 + i % 10, 'A-' || printf('%03d', " + l +
                           "), 'web', 'Texto ampliado', " + l + ", 10.25, " + l + " * 10 + 0.25, CASE WHEN " + l +
                           " % 2 = 0 THEN 10 ELSE 21 END, 0, '" + anio + "-04-20 00:00:00.000' FROM n");
        }
        // With events, numbers divisible by 3 end up accepted and those leaving 1 rejected. Those
        // leaving 2 get a key such as 'CLIENTE|5', which no basket number equals, so they keep
        // their own state. Of 1,000 baskets that makes 333 accepted, 334 rejected and 333
        // undecided. Without events all baskets become 'Pagado', because Traspasar gives up at the
        // first one that PedidoWebDecidible refuses.
        if (ConEventos)
            for (const char *evento : {"'Rechazado'", "CASE i % 3 WHEN 0 THEN 'Aceptado' ELSE 'Rechazado' END"}) {
                // The second expression begins with the C of CASE, the first with a quote. That
                // puts the deciding event at 12:00 and the plain rejection at 11:00 on the same
                // day, so only the hour tells which is the latest. The same number prefixes
                // Codigo, keeping the two events of a basket apart.
                const std::string ultima = evento[0] == 'C' ? "12" : "11";
                Sql(base_, serie +
                               "INSERT INTO EVENTO (Codigo, Fecha, Hora, Accion, ParametrosAccion, "
                               "ClaveParametrosAccion) SELECT '" +
                               ultima + "-' || i, '" + anio + "-03-30 00:00:00.000', '1899-12-30 " + ultima +
                               ":00:00.000', 'CambiarEstadoPedidoWeb', " + evento +
                               ", CASE WHEN i % 3 = 2 THEN 'CLIENTE|' || i ELSE CAST(i AS TEXT) END FROM n");
            }
        else
            Sql(base_, "UPDATE PEDIWEB SET Estado = 'Pagado'");
        Sql(base_, "COMMIT");
    }

    // "Aplicar" on the management form (open from the first time on), every
    // situation checked; the base-currency figures of its rows.
    TFiguras Listar()
    {
        // The form is kept between calls, so the two boxes are set only once and later calls go
        // straight to applying the filter.
        if (!gestion_) {
            gestion_.reset(TForm::Create<TfPEDICWEB>(nullptr));
            gestion_->Rechazados->SetChecked(true);
            gestion_->Aceptados->SetChecked(true);
        }
        gestion_->pbAplicarClick(nullptr);
        TFiguras figuras;
        TClientDataSet &c = *gestion_->ClientDataSet1;
        // Read as the totals panel reads it, the grid not following.
        c.DisableControls();
        // Leaves the cursor at the end of the dataset; the next call starts again with First().
        for (c.First(); !c.Eof(); c.Next()) {
            ++figuras.Filas;
            figuras.Base += c.FieldByName(QStringLiteral("BaseImponible"))->AsBCD();
            figuras.Total += c.FieldByName(QStringLiteral("TotalPedido"))->AsBCD();
            // The comparison adds 1 or 0.
            figuras.Aceptadas += c.FieldByName(QStringLiteral("EstadoGlobal"))->AsString() == u"Aceptado";
        }
        // Has to be reached after every DisableControls, so the loop above must not return early.
        c.EnableControls();
        return figuras;
    }

    // The baskets with their latest event, then every line, by two plain
    // statements; each basket's totals by the same arithmetic in base currency.
    TFiguras ListarDirecto()
    {
        // The subquery picks a basket's newest event by date and then hour, and gives NULL when no
        // key equals the basket number as text. The dates are stored as year-month-day text, so
        // BETWEEN and ORDER BY on them follow the calendar.
        sqlite3_stmt *cestas = Preparar(
            base_, "SELECT P.*, (SELECT RTRIM(CAST(E.ParametrosAccion AS TEXT)) FROM EVENTO E WHERE "
                   "E.ClaveParametrosAccion = CAST(P.NumeroRegistro AS TEXT) ORDER BY E.Fecha DESC, E.Hora DESC "
                   "LIMIT 1) AS Gestionado FROM PEDIWEB P WHERE P.Fecha BETWEEN ? AND ? ORDER BY P.Fecha DESC, "
                   "P.NumeroRegistro DESC");
        const QByteArray desde = (Anio() + QStringLiteral("-01-01 00:00:00.000")).toUtf8();
        const QByteArray hasta = (Anio() + QStringLiteral("-12-31 23:59:59.999")).toUtf8();
        // SQLITE_TRANSIENT makes SQLite keep its own copy of the text, and -1 makes it read up to
        // the terminating zero.
        sqlite3_bind_text(cestas, 1, desde.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cestas, 2, hasta.constData(), -1, SQLITE_TRANSIENT);
        // What is kept of each basket until its lines have been read by the second statement;
        // Numero is the key that joins the two.
        struct TCesta
        {
            int Numero;
            QString Estado;
            TCabeceraTotalesWeb Cabecera;
            Decimal Cambio;
        };
        QList<TCesta> lista;
        const int columnas = sqlite3_column_count(cestas);
        // Column positions by name, worked out once for all rows. The lookup is case-sensitive,
        // and value() gives 0 for an unknown name, which would silently read the first column, so
        // names must be spelled as the statement returns them.
        QHash<QString, int> columna;
        for (int i = 0; i < columnas; ++i)
            columna.insert(QString::fromUtf8(sqlite3_column_name(cestas, i)), i);
        // Reads the statement's current row, so it is valid only between one sqlite3_step and the
        // next. The value is taken as a double and fixed at six decimals; NULL reads as 0.
        const auto numero = [&](const char *Nombre) {
            return Decimal::FromDouble(sqlite3_column_double(cestas, columna.value(QLatin1String(Nombre))), 6);
        };
        // A NULL column comes back as a null pointer, which fromUtf8 turns into an empty string.
        // The choice of state below relies on this for baskets without an event.
        const auto texto = [&](const char *Nombre) {
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(cestas, columna.value(QLatin1String(Nombre)))));
        };
        while (sqlite3_step(cestas) == SQLITE_ROW) {
            // Every column read, as the in-memory copy takes them.
            for (int i = 0; i < columnas; ++i)
                if (sqlite3_column_type(cestas, i) == SQLITE_TEXT)
                    (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cestas, i)));
            TCesta c;
            c.Numero = sqlite3_column_int(cestas, columna.value(QStringLiteral("NumeroRegistro")));
            const QString evento = texto("Gestionado");
            // A decision in the latest event overrides the basket's own state. Basket 6 is
            // 'Aceptado' and basket 4 'Rechazado' by their events; basket 5 has none under its
            // number and stays 'Validado'.
            c.Estado = evento == u"Aceptado" || evento == u"Rechazado" ? evento : texto("Estado");
            c.Cambio = numero("Cambio");
            c.Cabecera.DtoComercial = numero("DtoComercial");
            c.Cabecera.DtoEspecial = numero("DtoEspecial");
            c.Cabecera.DtoPPago = numero("DtoPPago");
            c.Cabecera.RgoFinanciacion = numero("RgoFinanciacion");
            c.Cabecera.PortesEnFactura = texto("TipoPortes") == u"En Factura";
            // Needs c.Cambio, so the exchange rate has to be read before this line. Freight is
            // converted here and the line amounts in the second pass, so that the totals are
            // worked out in one currency.
            c.Cabecera.Portes = ModuloDatos->ValorAlCambio(numero("ImportePortes"), c.Cambio);
            lista.append(c);
        }
        sqlite3_finalize(cestas);

        // Lines grouped by basket number, filled in a single pass instead of one query per basket.
        QHash<int, QList<TLineaTotalesWeb>> lineas;
        sqlite3_stmt *l = Preparar(base_, "SELECT LP.NumeroRegistro, IFNULL(LP.Cantidad * A.MasaNeta, 0), LP.Importe, "
                                          "LP.PorcentajeIVA, LP.PorcentajeRgo, P.Cambio FROM LPEDIWEB LP JOIN PEDIWEB "
                                          "P ON P.NumeroRegistro = LP.NumeroRegistro JOIN ARTICULO A ON "
                                          "LP.CodigoArticulo = A.Codigo ORDER BY LP.NumeroRegistro, LP.Linea");
        while (sqlite3_step(l) == SQLITE_ROW) {
            const auto n = [&](int i) { return Decimal::FromDouble(sqlite3_column_double(l, i), 6); };
            // The braces fill TLineaTotalesWeb in member order, which is not the order of the
            // SELECT: converted amount, VAT, surcharge and, last, the mass from column 1.
            lineas[sqlite3_column_int(l, 0)].append({ModuloDatos->ValorAlCambio(n(2), n(5)), n(3), n(4), n(1)});
        }
        sqlite3_finalize(l);

        TReglasTotalesWeb reglas;
        reglas.Decimales = 2;
        TFiguras figuras;
        for (const TCesta &c : std::as_const(lista)) {
            // value() gives an empty list for a basket without lines, so it is still counted as a
            // row.
            const TTotalesPedido t = CalcularTotalesPedidoWeb(c.Cabecera, lineas.value(c.Numero), reglas);
            ++figuras.Filas;
            figuras.Base += t.BaseImponible;
            figuras.Total += t.TotalPedido;
            figuras.Aceptadas += c.Estado == u"Aceptado";
        }
        return figuras;
    }

    // The orders and events of an earlier run removed.
    void Vaciar() { Sql(base_, "DELETE FROM LPEDIDO; DELETE FROM PEDIDO; DELETE FROM EVENTO"); }

    // Each basket accepted as the forms do, without the reply: its order and
    // event in a transaction of its own, its state and order read again in it.
    bool Traspasar(int Cuantas)
    {
        // Stops at the first basket that fails. Those before it are already committed and stay in
        // the tables until Vaciar.
        for (int cesta = 1; cesta <= Cuantas; ++cesta) {
            if (!IntentarIniciarTransaccionOK())
                return false;
            // The order matters, and && stops at the first failure: the state is read inside the
            // transaction, the order is written only if the basket can still be decided, and the
            // acceptance is recorded only once the order exists.
            const bool hecho = PedidoWebDecidible(MDPedidos->EstadoGlobalPedidoWeb(cesta)) &&
                               MDPedidos->TraspasarPedidoWeb(0, cesta) &&
                               MDPedidos->ModificarEstadoPedidoWeb(cesta, QStringLiteral("Aceptado"));
            // Undoes whatever this basket had written, so no order remains without its acceptance.
            if (!hecho) {
                FinalizarTransaccionSinCambiosSinConfirmar();
                return false;
            }
            if (!IntentarFinalizarTransaccionOK())
                return false;
        }
        return true;
    }

    // The same rows by prepared statements: the basket, its customer and
    // lines read, the next order number, the order, its lines with the
    // article's description and the event written, one transaction a basket.
    void TraspasarDirecto(int Cuantas)
    {
        // P.* already brings the basket's own payment method, agent and surcharge, so the
        // customer's are given aliases to tell them apart; the order takes the customer's.
        sqlite3_stmt *cesta = Preparar(base_, "SELECT P.*, C.CodigoFPago AS FPagoCliente, C.CodigoAgente AS "
                                              "AgenteCliente, C.RgoFinanciacion AS RgoCliente FROM PEDIWEB P JOIN "
                                              "CLIENTE C ON C.Codigo = P.CodigoCliente WHERE P.NumeroRegistro = ?");
        // The left join keeps a line whose article does not exist, with a NULL description. The
        // article's text has an alias because L.* already contains a Descripcion.
        sqlite3_stmt *lineas = Preparar(base_, "SELECT L.*, A.Descripcion AS DescripcionArticulo FROM LPEDIWEB L LEFT "
                                               "JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE L.NumeroRegistro "
                                               "= ? ORDER BY L.Linea");
        // An aggregate without GROUP BY always returns one row, so there is a number to read even
        // when PEDIDO is empty: IFNULL gives 0 and the first order is 1.
        sqlite3_stmt *siguiente = Preparar(base_, "SELECT IFNULL(MAX(NumeroRegistro), 0) + 1 FROM PEDIDO");
        // There are 21 parameters: the order number, the 19 values named in columnasPedido and,
        // after the two literals, the number of the web basket.
        sqlite3_stmt *pedido = Preparar(
            base_, "INSERT INTO PEDIDO (NumeroRegistro, Fecha, SuPedido, CodigoCliente, CodigoAgente, CodigoFPago, "
                   "CodigoMoneda, Cambio, Nombre, RazonSocial, Poblacion, Provincia, TipoPortes, ImportePortes, "
                   "DtoComercial, DtoEspecial, DtoPPago, RgoFinanciacion, Observaciones, PesoNeto, Estado, "
                   "TipoPedido, NumeroRegistroWeb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "'Pendiente', 'Web', ?)");
        // There are 14 parameters: the order number and the 13 values named in columnasLinea, in
        // that order.
        sqlite3_stmt *linea = Preparar(
            base_, "INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, "
                   "DescripcionAmpliada, Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, FechaEntrega, "
                   "FechaEntregaJIT, Estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Pendiente')");
        sqlite3_stmt *evento = Preparar(base_, "INSERT INTO EVENTO (Codigo, Fecha, Hora, Accion, ParametrosAccion, "
                                               "ClaveParametrosAccion) VALUES (?, ?, ?, 'CambiarEstadoPedidoWeb', "
                                               "'Aceptado', ?)");
        // Finds a result column by name, ignoring case, and returns the first match or -1. Where a
        // joined query repeats a name, the column further to the left wins.
        const auto columna = [](sqlite3_stmt *S, const char *Nombre) {
            for (int i = 0; i < sqlite3_column_count(S); ++i)
                if (qstricmp(sqlite3_column_name(S, i), Nombre) == 0)
                    return i;
            return -1;
        };
        for (int n = 1; n <= Cuantas; ++n) {
            // IMMEDIATE takes the write lock before the highest order number is read, so no other
            // connection can insert an order between that read and this insert.
            Sql(base_, "BEGIN IMMEDIATE");
            sqlite3_step(siguiente);
            const int nuevo = sqlite3_column_int(siguiente, 0);
            // Resetting ends the read and makes the next step compute the maximum again, now
            // including the order just written.
            sqlite3_reset(siguiente);
            sqlite3_bind_int(cesta, 1, n);
            sqlite3_step(cesta);
            // The order of the names must follow parameters 2 to 20 of the insert. AgenteCliente,
            // FPagoCliente and RgoCliente stand where the order has its agent, payment method and
            // surcharge, so basket 3, whose own payment method is 0, produces an order with
            // customer 4's, which is 1.
            const char *columnasPedido[] = {"Fecha",         "SuPedido",      "CodigoCliente", "AgenteCliente",
                                            "FPagoCliente",  "CodigoMoneda",  "Cambio",        "Nombre",
                                            "RazonSocial",   "Poblacion",     "Provincia",     "TipoPortes",
                                            "ImportePortes", "DtoComercial",  "DtoEspecial",   "DtoPPago",
                                            "RgoCliente",    "Observaciones", "PesoNeto"};
            sqlite3_bind_int(pedido, 1, nuevo);
            int i = 2;
            for (const char *c : columnasPedido)
                sqlite3_bind_value(pedido, i++, sqlite3_column_value(cesta, columna(cesta, c)));
            // After the 19 values i is 21, the last parameter, which links the order to its
            // basket.
            sqlite3_bind_int(pedido, i, n);
            Paso(base_, pedido);
            // Only now, because the values bound above were taken from this statement's current
            // row. A statement also has to be reset before it can be given new parameters for the
            // next basket.
            sqlite3_reset(cesta);
            sqlite3_bind_int(lineas, 1, n);
            while (sqlite3_step(lineas) == SQLITE_ROW) {
                sqlite3_bind_int(linea, 1, nuevo);
                // FechaEntrega appears twice to fill both FechaEntrega and FechaEntregaJIT.
                // DescripcionArticulo goes into Descripcion, so the order line carries the
                // article's text and not the 'web' stored in the basket line.
                const char *columnasLinea[] = {"Linea",
                                               "Fecha",
                                               "CodigoCliente",
                                               "CodigoArticulo",
                                               "DescripcionArticulo",
                                               "DescripcionAmpliada",
                                               "Cantidad",
                                               "Precio",
                                               "Importe",
                                               "PorcentajeIVA",
                                               "PorcentajeRgo",
                                               "FechaEntrega",
                                               "FechaEntrega"};
                int j = 2;
                for (const char *c : columnasLinea)
                    sqlite3_bind_value(linea, j++, sqlite3_column_value(lineas, columna(lineas, c)));
                Paso(base_, linea);
            }
            // Needed even though the loop has run to the end: SQLite rejects new bindings on a
            // statement that has been stepped and not reset.
            sqlite3_reset(lineas);
            const QByteArray codigo = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
            // The bare number as text, the form in which ListarDirecto looks up a basket's events.
            const QByteArray clave = QByteArray::number(n);
            // Copied by SQLite because the buffer lasts only for this pass of the loop; the
            // literals below outlive the statement and can be bound as SQLITE_STATIC.
            sqlite3_bind_text(evento, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(evento, 2, "2026-03-30 00:00:00.000", -1, SQLITE_STATIC);
            sqlite3_bind_text(evento, 3, "1899-12-30 12:00:00.000", -1, SQLITE_STATIC);
            sqlite3_bind_text(evento, 4, clave.constData(), -1, SQLITE_TRANSIENT);
            Paso(base_, evento);
            Sql(base_, "COMMIT");
        }
        for (sqlite3_stmt *s : {cesta, lineas, siguiente, pedido, linea, evento})
            sqlite3_finalize(s);
    }

    // Orders, their lines and events written.
    QString Escritos()
    {
        // Gives one string such as "1000/5000/1000", which Traspaso compares whole. It checks how
        // many rows there are, not what they contain.
        return Texto(base_, "SELECT (SELECT COUNT(*) FROM PEDIDO) || '/' || (SELECT COUNT(*) FROM LPEDIDO) || '/' || "
                            "(SELECT COUNT(*) FROM EVENTO)");
    }

private:
    // The order of these members matters: base_ is obtained from empresa_ and so must be
    // initialised after it, and gestion_, being last, is destroyed first, while the company it
    // works on still exists.
    EntornoPedidos empresa_;
    // Borrowed from empresa_; it is not closed here.
    sqlite3 *base_;
    std::unique_ptr<TfPEDICWEB> gestion_;
};

void Lista(benchmark::State &state)
{
    // Declared before the environment so that the folder is deleted only after the company file in
    // it has been released.
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    entorno.CrearCestas(kCestasLista, kLineasLista, true);
    TFiguras motor, directo;
    // The preparation step is empty because the listing is meant to find the same baskets and
    // events on every turn.
    CompararLados(
        state, "lista/directo", 9, [] {},
        [&] {
            motor = entorno.Listar();
            // A listing that leaves out baskets counts as a failure, even before it is compared
            // with the other side.
            return motor.Filas == kCestasLista;
        },
        [&] { directo = entorno.ListarDirecto(); },
        [&] {
            // A side that has not run yet still has 0 rows; there is nothing to compare then, so
            // the check passes.
            if (motor.Filas == 0 || directo.Filas == 0 || motor == directo)
                return true;
            std::fprintf(stderr, "%d %s %s %d / %d %s %s %d\n", motor.Filas, qPrintable(motor.Base.ToString()),
                         qPrintable(motor.Total.ToString()), motor.Aceptadas, directo.Filas,
                         qPrintable(directo.Base.ToString()), qPrintable(directo.Total.ToString()), directo.Aceptadas);
            return false;
        });
    // These come from the last listing made by the form.
    state.counters["filas"] = motor.Filas;
    state.counters["base"] = motor.Base.ToDouble();
}

void Traspaso(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    entorno.CrearCestas(kCestasTraspaso, kLineasTraspaso, false);
    // Orders, lines and events expected after one full transfer: "1000/5000/1000".
    const QString filas = QString::number(kCestasTraspaso) + u'/' + QString::number(kCestasTraspaso * kLineasTraspaso) +
                          u'/' + QString::number(kCestasTraspaso);
    // The expected counts are absolute, so the tables have to be emptied before each transfer;
    // rows left by the other side would double them.
    CompararLados(
        state, "traspaso/directo", 3, [&] { entorno.Vaciar(); }, [&] { return entorno.Traspasar(kCestasTraspaso); },
        [&] { entorno.TraspasarDirecto(kCestasTraspaso); }, [&] { return entorno.Escritos() == filas; });
}

} // namespace

// A single iteration, because CompararLados does the repeating itself; otherwise the library could
// run the whole function, test data included, several times to reach its minimum time.
BENCHMARK(Lista)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Traspaso)->Iterations(1)->Unit(benchmark::kSecond);
