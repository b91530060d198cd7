// What a sales line asks the warehouse module, against the same reads as
// prepared statements through SQLite's C API on the same company file with
// the same exact arithmetic, the sides taking turns in one run:
//  - "lineas/directo": 10,000 sales lines (price and discounts from the rate,
//    the customer-article terms and their bands, VAT, line amount) over
//    10,000 articles, 1,000 customers, 50,000 terms and 100,000 bands
//    (target at most 3); both sides' totals of amount and VAT must agree;
//  - "codigos_100000/codigos_1000": 10,000 typed codes (own, alternative,
//    EAN, drawing number) resolved among 100,000 articles, against the same
//    among 1,000 (target at most 2: the lookups are indexed, nothing scans).
// QVN_BENCH_ESCALA divides the sizes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace qvn;

namespace {

using bench::Preparar;
using bench::Sql;

constexpr int kRondas = 3;

// Unset, non-numeric, zero or negative values all give 1. A value of 10 leaves 1,000 lines over
// 1,000 articles and 100 customers.
int Escala()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return escala > 0 ? escala : 1;
}

// Zero-padded to six digits, 42 giving A000042, just as printf('A%06d', i) writes the codes in
// Lado's SQL; change both together or the lookups stop matching.
std::string Articulo(int Numero)
{
    char texto[16];
    std::snprintf(texto, sizeof texto, "A%06d", Numero);
    return texto;
}

// An SQL expression's value as its DECIMAL column holds it: two decimals at
// most, no trailing zeros.
std::string Cifra(const char *Expresion)
{
    // Trims the zeros first and the dot after: 12.50 becomes 12.5, while 10.00 becomes "10." and
    // then 10. The dot stops the first pass, so the zero of the 10 survives.
    return std::string("rtrim(rtrim(printf('%.2f', ") + Expresion + "), '0'), '.')";
}

// A column as the exact value its text gives; 0 for Null.
Decimal Columna(sqlite3_stmt *Sentencia, int Posicion)
{
    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Posicion));
    return texto ? Decimal::FromString(QString::fromUtf8(texto)) : Decimal();
}

// One company folder seen from two ends: the application's environment with its warehouse module,
// and a plain SQLite handle on the same data, which also fills the tables. The order of use is
// construct, fill if the folder is new, Arrancar, then Almacen().
class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.DecimalesMonedaBase = 2;
        SesionAplicacion.CodigoEmpresa = 1;
        ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("PARAALMA"), QStringLiteral("MONEDA"),
                            QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"), QStringLiteral("MOVIMTO"),
                            QStringLiteral("CLIENTE"), QStringLiteral("CLIEARTI"), QStringLiteral("CLIEARTR"),
                            QStringLiteral("DESARTIC"), QStringLiteral("GACLIART"), QStringLiteral("GACLIARR"),
                            QStringLiteral("GRANALIS"), QStringLiteral("GRANTAB")});
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "PRAGMA cache_size=-32000; PRAGMA journal_mode=WAL");
    }
    ~Lado()
    {
        // The handle is closed while anfitrion_, which was given to AbrirPlano, still exists. The
        // module goes before entorno_, which is destroyed last because it is the first member
        // declared.
        sqlite3_close_v2(base_);
        almacen_.reset();
    }
    // The parameters read, the module made afresh over the data.
    void Arrancar()
    {
        // The old module must be gone before the environment restarts, and the new one is made
        // after it. Call this once the rows are in place.
        almacen_.reset();
        entorno_.ReiniciarModulo();
        almacen_ = std::make_unique<TMDAlmacen>();
    }
    // Valid only after Arrancar; until then almacen_ is null.
    TMDAlmacen &Almacen() { return *almacen_; }
    sqlite3 *Base() { return base_; }

    // Articles 1..Articulos with rate 1 (and rate 2), alternative code
    // "ALT" + n, EAN 8400000000000 + n and drawing "PL-" + n.
    void Articulos(int Articulos)
    {
        Sql(base_, "BEGIN");
        const std::string n = std::to_string(Articulos);
        // The recursive query counts from 1 to n. Article 4 becomes A000004 with tax type 1 + 4 %
        // 3 = 2, first discount 5, ALT4, EAN 8400000000004 and PL-4. Tax types stay within 1 to 3,
        // matching IVA1 to IVA3.
        Sql(base_, ("WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " + n +
                    ") INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, DtoLinea1, DtoLinea2, DtoLinea3, "
                    "CodigoAlternativo, CodigoEAN, NumeroPlano) SELECT printf('A%06d', i), 'Artículo', 1 + i % 3, "
                    "CASE WHEN i % 4 = 0 THEN 5 ELSE 0 END, 0, 0, 'ALT' || i, CAST(8400000000000 + i AS TEXT), "
                    "'PL-' || i FROM a")
                       .c_str());
        // Two rows per article, one per rate: article 1 costs 10 + 0.25 + 1 = 11.25 at rate 1 and
        // 12.25 at rate 2.
        Sql(base_, ("WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " + n +
                    ") INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) SELECT printf('A%06d', i), t, "
                    "" +
                    Cifra("10 + (i % 97) * 0.25 + t") + " FROM a, (SELECT 1 AS t UNION ALL SELECT 2)")
                       .c_str());
        Sql(base_, "COMMIT");
    }
    // 1,000 customers (rate 1 or 2, every third with discount 3), 50 terms
    // each with two bands: any day and quantity a discount 2 of 1, from 5
    // units in 2024 a price.
    void Clientes(int Clientes, int Articulos)
    {
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, IVA1, IVA2, IVA3, NumeroDtosLineaVenta) "
                   "VALUES (1, 1, 21, 10, 4, 3)");
        Sql(base_, "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        const std::string c = std::to_string(Clientes), a = std::to_string(Articulos);
        // Customer 30 gets rate 1, first discount 3 and 'Sin IVA', since 30 divides by 2, 3 and
        // 10; one customer in ten is charged no VAT.
        Sql(base_, ("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + c +
                    ") INSERT INTO CLIENTE (Codigo, Nombre, Tarifa, DtoLinea1, DtoLinea2, DtoLinea3, CodigoMoneda, "
                    "Idioma, ModalidadIVA) SELECT i, 'Cliente', 1 + i % 2, CASE WHEN i % 3 = 0 THEN 3 ELSE 0 END, 0, "
                    "0, 1, '', CASE WHEN i % 10 = 0 THEN 'Sin IVA' ELSE 'Normal' END FROM c")
                       .c_str());
        const std::string terminos = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + c +
                                     "), k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 49) ";
        // Each customer takes the next 50 articles, wrapping at the end: customer 1 has 1 to 50,
        // customer 2 has 51 to 100, and with 10,000 articles customer 201 starts again at 1. Even
        // j sets a price (j = 4 gives 8.4), every fifth j a discount of 7, and j = 3 and 28 are
        // marked net.
        Sql(base_, (terminos +
                    "INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, DtoLinea1, DtoLinea2, "
                    "DtoLinea3, EsPrecioNeto) SELECT i, printf('A%06d', ((i - 1) * 50 + j) % " +
                    a + " + 1), CASE WHEN j % 2 = 0 THEN " + Cifra("8 + j * 0.1") +
                    " ELSE 0 END, CASE WHEN j % 5 = 0 THEN 7 ELSE 0 END, "
                    "0, 0, CASE WHEN j % 25 = 3 THEN 'SI' ELSE '' END FROM c, k")
                       .c_str());
        // Uses the same customer and article expressions as the terms, so each band belongs to an
        // existing term. Band 2 has price 7.5 + j * 0.05, so 8 for j = 10. The two overlap from 5
        // units in 2024, where the higher Linea decides.
        Sql(base_, (terminos +
                    "INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
                    "DesdeCantidad, HastaCantidad, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3) SELECT i, "
                    "printf('A%06d', ((i - 1) * 50 + j) % " +
                    a +
                    " + 1), l, CASE l WHEN 1 THEN '1900-01-01 00:00:00.000' ELSE '2024-01-01 00:00:00.000' END, "
                    "CASE l WHEN 1 THEN '9940-12-31 00:00:00.000' ELSE '2024-12-31 00:00:00.000' END, "
                    "CASE l WHEN 1 THEN 0 ELSE 5 END, 999999999, CASE l WHEN 1 THEN 0 ELSE " +
                    Cifra("7.5 + j * 0.05") +
                    " END, 0, "
                    "CASE l WHEN 1 THEN 1 ELSE 0 END, 0 FROM c, k, (SELECT 1 AS l UNION ALL SELECT 2)")
                       .c_str());
        Sql(base_, "COMMIT");
        // Moves the log's contents into the database file and empties the log, so reads start from
        // the main file. It has to follow the COMMIT, as a checkpoint cannot run inside a write
        // transaction.
        Sql(base_, "PRAGMA wal_checkpoint(TRUNCATE)");
    }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

// The article is kept twice, as a QString for the module and as UTF-8 bytes for binding in SQLite,
// so neither side has to convert it line by line.
struct TLinea
{
    int Cliente;
    QString Articulo;
    std::string ArticuloC;
    Decimal Cantidad;
};

const QDateTime FechaLineas(QDate(2024, 6, 15), QTime(10, 30));

struct TTotales
{
    Decimal Importe, IVA;
    bool operator==(const TTotales &Otro) const { return Importe == Otro.Importe && IVA == Otro.IVA; }
};

// Rounded to 2 decimals per line, not on the total: 50.00 at 21 gives 1050 / 100 = 10.50. Both
// sides call it, so their VAT can differ only through the amount or the rate.
Decimal CuotaIVA(const Decimal &Importe, const Decimal &Porcentaje)
{
    return (Importe * Porcentaje).Divided(Decimal(100), 2);
}

// The same reads and rules as the module's for this data (no analysis
// groups, texts in the company's language, rate 1, three discounts, no
// dated rates), each statement prepared once.
class Directo
{
public:
    // Reads the three VAT rates once, so it must be built after Clientes has inserted the PARAGENE
    // row. The six statements stay tied to Base, which has to remain open while they are in use.
    explicit Directo(sqlite3 *Base) : base_(Base)
    {
        articulo_ = Preparar(Base, "SELECT DtoLinea1, DtoLinea2, DtoLinea3, TipoIVA FROM ARTICULO WHERE Codigo = ?");
        cliente_ = Preparar(Base, "SELECT Tarifa, DtoLinea1, DtoLinea2, DtoLinea3, ModalidadIVA FROM CLIENTE WHERE "
                                  "Codigo = ?");
        tarifa_ = Preparar(Base, "SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ?");
        fechada_ = Preparar(Base, "SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ? AND "
                                  "DesdeFecha < ? AND HastaFecha >= ?");
        terminos_ = Preparar(Base, "SELECT PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, EsPrecioNeto FROM CLIEARTI "
                                   "WHERE CodigoCliente = ? AND CodigoArticulo = ?");
        // The date test works on whole days: a band that starts at any hour of the line's day, or
        // ends at that day's midnight, still counts. When several bands apply, the highest Linea
        // wins.
        banda_ = Preparar(Base, "SELECT PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3 FROM CLIEARTR WHERE CodigoCliente "
                                "= ? AND CodigoArticulo = ? AND DesdeFecha < ? AND HastaFecha >= ? AND "
                                "DesdeCantidad <= ? AND HastaCantidad >= ? ORDER BY Linea DESC LIMIT 1");
        sqlite3_stmt *iva = Preparar(Base, "SELECT IVA1, IVA2, IVA3 FROM PARAGENE");
        if (sqlite3_step(iva) == SQLITE_ROW)
            for (int i = 0; i < 3; ++i)
                iva_[size_t(i) + 1] = Columna(iva, i);
        sqlite3_finalize(iva);
    }
    ~Directo()
    {
        for (sqlite3_stmt *s : {articulo_, cliente_, tarifa_, fechada_, terminos_, banda_})
            sqlite3_finalize(s);
    }

    TTotales Lineas(const std::vector<TLinea> &Lineas)
    {
        TTotales t;
        for (const TLinea &l : Lineas) {
            std::array<Decimal, 4> r; // price and three discounts
            Decimal iva;
            Precio(l, r, iva);
            const Decimal importe = ImporteDescontado(l.Cantidad, r[0], r[1], r[2], r[3], 2);
            t.Importe += importe;
            t.IVA += CuotaIVA(importe, iva);
        }
        return t;
    }

private:
    // Fills r with price and three discounts in layers, later ones overriding earlier ones: rate
    // with article or customer discounts, the customer's terms, a dated rate, then a quantity
    // band. Customer 1 buying 1 of A000001 starts at 12.25, takes price 8 and discount 7 from the
    // terms, and gets the second discount 1 from band 1: (8, 7, 1, 0). With 5 units, band 2 would
    // give (7.5, 0, 0, 0).
    void Precio(const TLinea &l, std::array<Decimal, 4> &r, Decimal &IVA)
    {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text; l outlives the
        // steps of this call, and each statement is bound again before its next use.
        sqlite3_bind_text(articulo_, 1, l.ArticuloC.c_str(), int(l.ArticuloC.size()), SQLITE_STATIC);
        sqlite3_step(articulo_);
        std::array<Decimal, 3> dtos{Columna(articulo_, 0), Columna(articulo_, 1), Columna(articulo_, 2)};
        const int tipoIVA = sqlite3_column_int(articulo_, 3);
        sqlite3_reset(articulo_);

        sqlite3_bind_int(cliente_, 1, l.Cliente);
        sqlite3_step(cliente_);
        const int tarifa = sqlite3_column_int(cliente_, 0);
        // The customer's discounts apply only when the article has none at all: article 4 keeps
        // its 5 even for customer 3, whose own is 3.
        if (dtos[0].IsZero() && dtos[1].IsZero() && dtos[2].IsZero())
            dtos = {Columna(cliente_, 1), Columna(cliente_, 2), Columna(cliente_, 3)};
        const bool conIVA =
            std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(cliente_, 4))) == "Normal";
        sqlite3_reset(cliente_);
        // A customer not marked 'Normal' is charged 0, and so is a tax type outside 1 to 3; the
        // range test also keeps the index inside iva_.
        IVA = conIVA && tipoIVA >= 1 && tipoIVA <= 3 ? iva_[size_t(tipoIVA)] : Decimal();

        sqlite3_bind_text(tarifa_, 1, l.ArticuloC.c_str(), int(l.ArticuloC.size()), SQLITE_STATIC);
        sqlite3_bind_int(tarifa_, 2, tarifa);
        r[0] = sqlite3_step(tarifa_) == SQLITE_ROW ? Columna(tarifa_, 0) : Decimal();
        sqlite3_reset(tarifa_);
        r[1] = dtos[0], r[2] = dtos[1], r[3] = dtos[2];

        sqlite3_bind_int(terminos_, 1, l.Cliente);
        sqlite3_bind_text(terminos_, 2, l.ArticuloC.c_str(), int(l.ArticuloC.size()), SQLITE_STATIC);
        bool neto = false;
        if (sqlite3_step(terminos_) == SQLITE_ROW) {
            const std::array<Decimal, 4> t{Columna(terminos_, 0), Columna(terminos_, 1), Columna(terminos_, 2),
                                           Columna(terminos_, 3)};
            neto = std::string_view(reinterpret_cast<const char *>(sqlite3_column_text(terminos_, 4))) == "SI";
            // A term with any value replaces all three discounts, zeros included: for customer 1
            // and article 16 the term's 7 takes the place of the article's 5. A zero price in the
            // term leaves the rate's price standing.
            const bool algunValor = !t[0].IsZero() || !t[1].IsZero() || !t[2].IsZero() || !t[3].IsZero();
            if (!t[0].IsZero())
                r[0] = t[0];
            for (int i = 1; i < 4; ++i)
                if (algunValor)
                    r[size_t(i)] = neto ? Decimal() : t[size_t(i)];
                else if (!t[size_t(i)].IsZero())
                    r[size_t(i)] = t[size_t(i)];
        }
        sqlite3_reset(terminos_);
        // A net term ends the search. Customer 1 with article 29 (j = 28) stays at 10.8 without
        // discounts, although band 2 would offer 8.9 from 5 units.
        if (neto)
            return;

        // The bounds use the same layout as the stored dates, so comparing text compares time:
        // 2024-06-15 and 2024-06-16, both at midnight. The arrays must live until the band query
        // has stepped, because they are bound without a copy.
        const QByteArray dia = FechaLineas.date().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")).toUtf8();
        const QByteArray siguiente =
            FechaLineas.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")).toUtf8();
        sqlite3_bind_text(fechada_, 1, l.ArticuloC.c_str(), int(l.ArticuloC.size()), SQLITE_STATIC);
        sqlite3_bind_int(fechada_, 2, tarifa);
        sqlite3_bind_text(fechada_, 3, siguiente.constData(), int(siguiente.size()), SQLITE_STATIC);
        sqlite3_bind_text(fechada_, 4, dia.constData(), int(dia.size()), SQLITE_STATIC);
        if (sqlite3_step(fechada_) == SQLITE_ROW && !Columna(fechada_, 0).IsZero())
            r[0] = Columna(fechada_, 0);
        sqlite3_reset(fechada_);

        sqlite3_bind_int(banda_, 1, l.Cliente);
        sqlite3_bind_text(banda_, 2, l.ArticuloC.c_str(), int(l.ArticuloC.size()), SQLITE_STATIC);
        sqlite3_bind_text(banda_, 3, siguiente.constData(), int(siguiente.size()), SQLITE_STATIC);
        sqlite3_bind_text(banda_, 4, dia.constData(), int(dia.size()), SQLITE_STATIC);
        sqlite3_bind_double(banda_, 5, l.Cantidad.ToDouble());
        sqlite3_bind_double(banda_, 6, l.Cantidad.ToDouble());
        if (sqlite3_step(banda_) == SQLITE_ROW) {
            // A band price starts afresh and drops the discounts gathered so far; a band without
            // one keeps them and overwrites only those where it has a value of its own.
            if (const Decimal precio = Columna(banda_, 0); !precio.IsZero()) {
                r[0] = precio;
                r[1] = r[2] = r[3] = Decimal();
            }
            for (int i = 1; i < 4; ++i)
                if (const Decimal d = Columna(banda_, i); !d.IsZero())
                    r[size_t(i)] = d;
        }
        sqlite3_reset(banda_);
    }

    sqlite3 *base_;
    sqlite3_stmt *articulo_, *cliente_, *tarifa_, *fechada_, *terminos_, *banda_;
    std::array<Decimal, 4> iva_;
};

void LineasDeVenta(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int articulos = 10000 / Escala(), clientes = 1000 / Escala(), lineas = 10000 / Escala();
    lado.Articulos(articulos);
    lado.Clientes(clientes, articulos);
    lado.Arrancar();
    // Half the lines find the customer's terms, the other half only the rate.
    std::vector<TLinea> documento;
    // Even i picks one of the customer's 50 term articles (i = 2: customer 3, j = 1, article 102);
    // odd i jumps by 7919 (i = 1: article 7920). Quantities run from 1 to 10, so they fall on both
    // sides of the band limit of 5.
    for (int i = 0; i < lineas; ++i) {
        const int cliente = i % clientes + 1;
        const int articulo =
            i % 2 == 0 ? ((cliente - 1) * 50 + (i / 2) % 50) % articulos + 1 : (i * 7919) % articulos + 1;
        documento.push_back(
            {cliente, QString::fromStdString(Articulo(articulo)), Articulo(articulo), Decimal(1 + i % 10)});
    }
    TTotales motor, directo;
    // Declared after lado so that it is destroyed first, finalizing its statements before the
    // connection closes.
    Directo plano(lado.Base());
    bench::CompararLados(
        state, "lineas/directo", kRondas, [] {},
        [&] {
            TMDAlmacen &almacen = lado.Almacen();
            // Cleared on entry, as the totals would otherwise pile up when this side runs again.
            motor = {};
            for (const TLinea &l : documento) {
                const QVariantList r =
                    almacen.MirarEspecificacionRangoCliente(l.Cliente, l.Articulo, FechaLineas, l.Cantidad, Decimal(1))
                        .toList();
                // Price and three discounts are expected; a shorter list ends the side with false
                // instead of reading past the end.
                if (r.size() < 4)
                    return false;
                const auto valor = [&](int i) { return Decimal::FromVariant(r[i]).value_or(Decimal()); };
                const Decimal importe =
                    almacen.CalculaImporteLinea(l.Cantidad, valor(0), valor(1), valor(2), valor(3), 1);
                motor.Importe += importe;
                motor.IVA += CuotaIVA(importe, almacen.PorcentajeIVAVenta(l.Cliente, l.Articulo, {}));
            }
            return true;
        },
        [&] { directo = plano.Lineas(documento); },
        // Each side's totals once both have run.
        [&] { return motor.Importe.IsZero() || directo.Importe.IsZero() || motor == directo; });
    state.counters["importe"] = motor.Importe.ToDouble();
    state.counters["iva"] = motor.IVA.ToDouble();
}

// The 10,000 codes typed: own, alternative, EAN and drawing in turn; the
// same articles' numbers in both tables.
std::vector<QString> Codigos(int Articulos)
{
    // The forms must match what Lado::Articulos writes. With 100,000 articles the first four codes
    // are A000001, ALT7920, 8400000015839 and PL-23758. The sequence is fixed, so each run asks
    // for the same codes.
    std::vector<QString> codigos;
    const int n = 10000 / Escala();
    for (int i = 0; i < n; ++i) {
        const int a = (i * 7919) % Articulos + 1;
        switch (i % 4) {
        case 0:
            codigos.push_back(QString::fromStdString(Articulo(a)));
            break;
        case 1:
            codigos.push_back(QStringLiteral("ALT") + QString::number(a));
            break;
        case 2:
            codigos.push_back(QString::number(8400000000000LL + a));
            break;
        default:
            codigos.push_back(QStringLiteral("PL-") + QString::number(a));
        }
    }
    return codigos;
}

void CodigosArticulo(benchmark::State &state)
{
    QTemporaryDir grande, pequena;
    // Only the large table shrinks with the scale; the small one stays at 1,000 rows.
    const int muchos = 100000 / Escala(), pocos = 1000;
    // One module at a time: each data folder is the company while its side runs.
    const auto resolver = [](Lado &L, const std::vector<QString> &Codigos) {
        int hallados = 0;
        QString articulo;
        for (const QString &codigo : Codigos)
            hallados += L.Almacen().ExisteCodigoArticulo(codigo, articulo);
        return hallados;
    };
    std::unique_ptr<Lado> g = std::make_unique<Lado>(grande.path());
    g->Articulos(muchos);
    g.reset();
    std::unique_ptr<Lado> p = std::make_unique<Lado>(pequena.path());
    p->Articulos(pocos);
    p.reset();
    const std::vector<QString> codigosGrande = Codigos(muchos), codigosPequena = Codigos(pocos);
    int halladosGrande = 0, halladosPequena = 0;
    std::vector<double> tiempos[2];
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                // The starting side alternates: rounds 0 and 2 begin with the large table, round 1
                // with the small one, so that warm-up effects do not always land on the same side.
                const bool enGrande = (lado + ronda) % 2 == 0;
                Lado l(enGrande ? grande.path() : pequena.path());
                l.Arrancar();
                QElapsedTimer reloj;
                // Opening the folder and starting the module stay outside the stopwatch, which
                // covers the lookups alone.
                reloj.start();
                (enGrande ? halladosGrande : halladosPequena) = resolver(l, enGrande ? codigosGrande : codigosPequena);
                tiempos[enGrande ? 0 : 1].push_back(reloj.nsecsElapsed() / 1e9);
            }
    // Requires the last round to have found each code in both tables; a failed search that ends
    // early would otherwise pass for a fast one.
    if (halladosGrande != int(codigosGrande.size()) || halladosPequena != int(codigosPequena.size()))
        state.SkipWithError("a code was not resolved");
    const double g100 = bench::Mediana(tiempos[0]), p1 = bench::Mediana(tiempos[1]);
    state.counters["codigos_100000_s"] = g100;
    state.counters["codigos_1000_s"] = p1;
    // Near 1 means the lookup time hardly depends on table size; a full scan would push it towards
    // 100, the ratio of row counts at full scale.
    state.counters["codigos_100000/codigos_1000"] = g100 / p1;
}

} // namespace

// One iteration is enough, because both benchmarks repeat their own kRondas rounds inside.
BENCHMARK(LineasDeVenta)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CodigosArticulo)->Iterations(1)->Unit(benchmark::kSecond);
