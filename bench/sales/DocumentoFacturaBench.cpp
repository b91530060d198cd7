// The invoice document's tables filled for 1,000 invoices of two delivery
// notes of 5 lines each, against the same reads and writes as prepared
// statements through SQLite's C API, the sides taking turns in one run:
// "rellenar/directo" (target at most 3). The engine side makes both print
// tables and fills them as "Listado de Facturas" does; the plain side empties
// the same tables and, for each invoice, reads its customer, payment form,
// currency, note lines, notes, receipts and last operation, and for each line
// its article and order, writing the header row and the line rows in one
// transaction. Amounts are exact on both sides. In the same run
// "tablas/directo" times only the engine's writing of the same rows through
// its table components, with no reads: the floor the fill stands on.
// QVN_BENCH_ESCALA divides the number of invoices, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <sales/DocumentoFactura.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;
using bench::Enlazar;
using bench::Exacto;
using bench::Paso;
using bench::Preparar;
using bench::Sql;

namespace {

// Shared by the comparison and by the separate loop for the table components, so the medians being
// divided rest on equally many samples; being odd, it leaves one middle timing.
constexpr int kRondas = 3;
// Used by the component writer and by the expected counts only. The fixture spells its five lines
// out in SQL (j < 5, articles A-001 to A-005), so another value here also needs those statements
// and the 300 per invoice in the expected text changed.
constexpr int kLineasNota = 5;

// Invoice i (1..Facturas) of 121.00 × 5 on notes 2i - 1 and 2i, each of five
// lines of article A-00l, with one receivable.
void Facturas(sqlite3 *Base, int Facturas)
{
    // Prefix shared by the inserts that write rows per invoice; it yields i = 1..Facturas. The
    // first row comes before the limit is tested, so the count has to be at least 1 for rows and
    // invoices to agree.
    const std::string n =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Facturas) + ") ";
    Sql(Base, "BEGIN");
    // One row in each lookup table serves every invoice. 'SI' in VencimientosFactura is what makes
    // the plain side read receipts, and the articles get no alternative code, so their own code is
    // printed instead.
    Sql(Base, "INSERT INTO PARAFACT (IdRegistro, Series, CfgDescripcionFactura) VALUES (1, 'NO', 'Descripcion');"
              "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', 'EUR', 2);"
              "INSERT INTO CLIENTE (Codigo, Nombre, CopiasFactura, Instrucciones) VALUES (1, 'Cliente Uno', 1, '');"
              "INSERT INTO FPAGO (Codigo, Descripcion, VencimientosFactura, DomiciliacionFactura) VALUES (1, "
              "'Recibo', 'SI', 'NO');"
              "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Uno'), ('A-002', 'Dos'), ('A-003', "
              "'Tres'), ('A-004', 'Cuatro'), ('A-005', 'Cinco')");
    // The header amounts agree with one another (500 at 21 % gives 105, total 605) but are not
    // derived from the lines, which add up to 300 per invoice.
    Sql(Base, n + "INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, Direccion, CodigoPostal, "
                  "Poblacion, Provincia, CIF, CodigoFPago, CodigoMoneda, Cambio, EmpresaContable, ImporteBruto, "
                  "BaseImponible1, PorcentajeIVA1, ImporteIVA1, TotalFactura) SELECT i, '2024-03-20', 1, 'Cliente "
                  "Uno', 'Calle Mayor 1', '20001', 'Donostia', 'Gipuzkoa', 'B12345678', 1, 1, 1, 0, 500, 500, 21, "
                  "105, 605 FROM n");
    // k is 0 or 1, giving two consecutive notes per invoice: invoice 3 gets notes 5 and 6, dated
    // 2024-03-10 and 2024-03-11. Date order and number order therefore coincide, and the second
    // note's date is the last operation.
    Sql(Base, n + "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, SuPedido, NumeroBultos, "
                  "PesoNeto, PesoBruto) SELECT 2 * i - 1 + k, '2024-03-1' || k, 1, 1, 'P-' || i, 1, 10.5, 11 FROM n, "
                  "(SELECT 0 AS k UNION ALL SELECT 1)");
    // Needs the notes already inserted, since it crosses them with l. The integer division undoes
    // the numbering above: notes 5 and 6 give 6 / 2 and 7 / 2, both 3. Amounts are 10 * j, so a
    // note adds up to 10 + 20 + 30 + 40 + 50 = 150.
    Sql(Base, "WITH RECURSIVE l(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM l WHERE j < 5) INSERT INTO LALBARAN "
              "(NumeroAlbaran, Linea, NumeroFactura, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
              "PorcentajeIVA) SELECT A.NumeroAlbaran, l.j, (A.NumeroAlbaran + 1) / 2, 'A-00' || l.j, 'Artículo ' "
              "|| l.j, l.j, 10, 10 * l.j, 21 FROM ALBARAN A, l");
    // The year 2024 and order number 1 are what the plain side's receipt query filters on; a
    // receipt outside them would leave the due date and its amount empty.
    Sql(Base, n + "INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, Situacion) "
                  "SELECT 2024, i, 1, '2024-04-20', 605, 'Remesable' FROM n");
    Sql(Base, "COMMIT");
}

// Holds what both sides work on: the engine's environment with its two print tables, and plain
// SQLite handles on the same databases. The engine methods make the tables and fill them; the
// plain side borrows the handles and the table names, so it can only run after one of the engine
// methods has made the tables.
class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        // The names are one literal split at spaces, so each piece but the last must end in a
        // space or two names would fuse. Without the tables there is nothing to measure, hence the
        // abort.
        if (!ExistenciaTablasOK(QStringLiteral("PARAFACT PARAGENE PARAALMA MONEDA CLIENTE ARTICULO FACTURA FACTURA2 "
                                               "ALBARAN LALBARAN PEDIDO FPAGO ENTIDAD COBRO PAGO AGENTE RESPCTA "
                                               "TRANSPRT DOCUTRON")
                                    .split(u' ')))
            std::abort();
        // Both handles are given the same function host, which therefore has to outlive them.
        empresa_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        general_ = bench::AbrirPlano(QStringLiteral("QVNGENERAL"), anfitrion_);
        entorno_.ReiniciarModulo();
        almacen_ = std::make_unique<TMDAlmacen>();
        facturacion_ = std::make_unique<TMDFacturacion>();
        dueno_.SetName(QStringLiteral("fFACTLFAC"));
        // Both tables are created with dueno_ as their owner; this class keeps plain pointers and
        // does not delete them.
        temporal_ = new TQVNTable(&dueno_);
        lTemporal_ = new TQVNTable(&dueno_);
        lTemporal_->SetIndexFieldNames(QStringLiteral("NumeroFactura;Linea;LineaMemo"));
    }
    // The modules go first, in the reverse of their creation, and then the plain handles. The
    // members follow in reverse order of declaration, so the tables' owner and the function host
    // go before the environment, which is declared first.
    ~Lado()
    {
        facturacion_.reset();
        almacen_.reset();
        sqlite3_close_v2(general_);
        sqlite3_close_v2(empresa_);
    }
    // Company database, where the invoices are written and read. The handle stays owned by this
    // object, so callers must not close it.
    sqlite3 *Empresa() { return empresa_; }
    // General database, where the plain side finds the print tables and where the results are
    // counted.
    sqlite3 *General() { return general_; }

    // Both tables made afresh and filled as the invoice listing does: the invoices written.
    int Rellenar()
    {
        // A failure on either table returns 0, which the callers see as a wrong invoice count.
        // Making the tables again also drops the rows left by the previous round, whichever side
        // wrote them.
        if (!CreacionTablaOK(*temporal_, EstructuraCabeceraFactura(), SesionAplicacion.CodigoUsuario) ||
            !CreacionTablaOK(*lTemporal_, EstructuraLineasFactura(), SesionAplicacion.CodigoUsuario))
            return 0;
        // The year covers the fixture's single invoice date, 2024-03-20, so every invoice is
        // selected; the plain side filters on the same year in ISO form.
        TSeleccionFacturas seleccion;
        seleccion.DesdeFecha = QStringLiteral("01/01/2024");
        seleccion.HastaFecha = QStringLiteral("31/12/2024");
        // The document only borrows the tables: it ends with this call, while the filled rows stay
        // for the check that follows.
        TDocumentoFactura documento(*temporal_, *lTemporal_, {});
        return documento.RellenarCabeceraFacturas(documento.SeleccionarFacturas(seleccion));
    }
    // The floor of the engine side: the same header and line rows appended
    // and posted through the same table components, in one commit, with no
    // reads: the rows written.
    int SoloEscritura(int Facturas)
    {
        // Making the tables is part of the time measured for this method, as it is in the full
        // fill.
        if (!CreacionTablaOK(*temporal_, EstructuraCabeceraFactura(), SesionAplicacion.CodigoUsuario) ||
            !CreacionTablaOK(*lTemporal_, EstructuraLineasFactura(), SesionAplicacion.CodigoUsuario))
            return 0;
        // Works through its lifetime, so it needs a name and must stay in scope past the last
        // Post; an unnamed temporary would end on this same line.
        const TEscrituraEnBloque bloque;
        int filas = 0;
        for (int numero = 1; numero <= Facturas; ++numero) {
            temporal_->Append();
            temporal_->FieldByName(QStringLiteral("NumeroFactura"))->SetValue(numero);
            // The contents are constant because only the cost of setting and posting fields
            // matters here; the caller checks the number of rows, not their values.
            for (const char *campo : {"Nombre", "Direccion", "Poblacion", "Provincia", "CIF", "DescripcionFPago",
                                      "DescripcionMoneda", "SuPedido"})
                temporal_->FieldByName(QLatin1String(campo))->SetValue(QStringLiteral("Texto"));
            for (const char *campo : {"TotalCantidad", "ImporteBruto", "BaseImponible1", "ImporteIVA1", "TotalFactura",
                                      "TotalFacturaMonedaBase", "ImporteVto1"})
                temporal_->FieldByName(QLatin1String(campo))->SetAsCurrency(Decimal(605));
            temporal_->Post();
            ++filas;
            // Lines run from 1 to 10 across both notes, as on the plain side. With the header that
            // makes 11 rows per invoice, or 11,000 for 1,000 invoices.
            for (int linea = 1; linea <= 2 * kLineasNota; ++linea) {
                lTemporal_->Append();
                lTemporal_->FieldByName(QStringLiteral("NumeroFactura"))->SetValue(numero);
                lTemporal_->FieldByName(QStringLiteral("Linea"))->SetValue(linea);
                lTemporal_->FieldByName(QStringLiteral("LineaMemo"))->SetValue(0);
                for (const char *campo : {"CodigoArticulo", "Descripcion", "DescripcionOriginal", "SuPedido"})
                    lTemporal_->FieldByName(QLatin1String(campo))->SetValue(QStringLiteral("Texto"));
                for (const char *campo :
                     {"Cantidad", "Precio", "Importe", "PrecioNeto", "PrecioConIVA", "ImporteConIVA"})
                    lTemporal_->FieldByName(QLatin1String(campo))->SetAsCurrency(Decimal(30));
                lTemporal_->Post();
                ++filas;
            }
        }
        return filas;
    }

    // The tables' names in the file, without their owner.
    QByteArray Cabeceras() const { return temporal_->TableName().section(u'.', -1).toUtf8(); }
    // Section -1 is the piece after the last dot, and a name without a dot comes back whole. The
    // name is read from the component on each call, so it is only useful once the table has been
    // made.
    QByteArray Lineas() const { return lTemporal_->TableName().section(u'.', -1).toUtf8(); }

private:
    // Declared first so that it is destroyed last, after everything that was set up on top of it.
    bench::EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    sqlite3 *empresa_ = nullptr;
    sqlite3 *general_ = nullptr;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDFacturacion> facturacion_;
    TComponent dueno_;
    TQVNTable *temporal_ = nullptr;
    TQVNTable *lTemporal_ = nullptr;
};

// A NULL column gives a null pointer and becomes an empty string, so callers can't tell NULL from
// ''. The text is copied, which lets it outlive the step or reset that invalidates SQLite's own
// buffer.
QString TextoColumna(sqlite3_stmt *Sentencia, int Columna)
{
    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Columna));
    return texto ? QString::fromUtf8(texto) : QString();
}

// The plain side: the same reads, the header and line rows written in one transaction.
void RellenarDirecto(Lado &L, int Facturas)
{
    // Reads go through e and writes through g; only g is in an explicit transaction.
    sqlite3 *e = L.Empresa();
    sqlite3 *g = L.General();
    // IMMEDIATE takes the write lock at once, so a lock conflict shows up here and not at a later
    // write. Emptying and refilling belong to the same commit.
    Sql(g, "BEGIN IMMEDIATE");
    Sql(g, "DELETE FROM " + L.Cabeceras().toStdString() + "; DELETE FROM " + L.Lineas().toStdString());
    // This statement stays in mid-step for the whole loop, so its columns can still be read when
    // the header is bound. Dates are compared as text, and the upper bound carries a time so that
    // the last day counts in full.
    sqlite3_stmt *facturas = Preparar(
        e, "SELECT NumeroFactura, Fecha, CodigoCliente, Nombre, Direccion, CodigoPostal, Poblacion, Provincia, CIF, "
           "CodigoFPago, CodigoMoneda, Cambio, ImporteBruto, BaseImponible1, PorcentajeIVA1, ImporteIVA1, "
           "TotalFactura FROM FACTURA WHERE NumeroFactura BETWEEN 0 AND 999999999 AND CodigoCliente BETWEEN 0 AND "
           "999999999 AND Fecha BETWEEN '2024-01-01' AND '2024-12-31 23:59:59.999'");
    sqlite3_stmt *cliente = Preparar(e, "SELECT CopiasFactura, CodigoProveedor, Instrucciones, Idioma FROM CLIENTE "
                                        "WHERE Codigo = ?");
    sqlite3_stmt *fpago = Preparar(e, "SELECT Descripcion, DomiciliacionFactura, VencimientosFactura FROM FPAGO "
                                      "WHERE Codigo = ?");
    sqlite3_stmt *moneda = Preparar(e, "SELECT Descripcion, Abreviatura FROM MONEDA WHERE Codigo = ?");
    // The order decides more than the line numbers: the first row read also supplies the note
    // number, date and customer order shown in the header.
    sqlite3_stmt *lineas =
        Preparar(e, "SELECT L.NumeroAlbaran, L.Linea, L.CodigoArticulo, L.Descripcion, L.Cantidad, L.Precio, "
                    "L.Importe, L.PorcentajeIVA, L.NumeroRegistro, A.Fecha FROM LALBARAN L JOIN ALBARAN A ON "
                    "L.NumeroAlbaran = A.NumeroAlbaran WHERE L.NumeroFactura = ? ORDER BY L.NumeroFactura, A.Fecha, "
                    "L.NumeroAlbaran, L.Linea");
    sqlite3_stmt *nota =
        Preparar(e, "SELECT SuPedido, NumeroBultos, PesoNeto, PesoBruto FROM ALBARAN WHERE NumeroAlbaran = ?");
    // MAX without grouping returns one row even when nothing matches; its NULL then becomes an
    // empty date.
    sqlite3_stmt *operacion = Preparar(e, "SELECT MAX(a.Fecha) FROM ALBARAN a JOIN LALBARAN l ON l.NumeroAlbaran = "
                                          "a.NumeroAlbaran WHERE l.NumeroFactura = ?");
    sqlite3_stmt *cobros = Preparar(e, "SELECT FechaVencimiento, Importe FROM COBRO WHERE Ejercicio = 2024 AND "
                                       "NumeroEfecto = ? AND NumeroOrden <= 100 ORDER BY NumeroOrden");
    sqlite3_stmt *articulo = Preparar(e, "SELECT CodigoMercancia, CodigoAlternativo FROM ARTICULO WHERE Codigo = ?");
    sqlite3_stmt *pedido = Preparar(e, "SELECT SuPedido, NumeroRegistroWeb FROM PEDIDO WHERE NumeroRegistro = ?");
    // The table name is joined into the text because SQL parameters can't stand for identifiers.
    // The 33 columns match parameters 1 to 33 bound below, so adding or moving a column shifts
    // every number after it.
    const std::string cabecera =
        "INSERT INTO " + L.Cabeceras().toStdString() +
        " (NumeroFactura, NumeroCopias, FechaFactura, FechaOperacion, CodigoCliente, Nombre, Direccion, "
        "CodigoPostal, Poblacion, Provincia, CIF, Membrete, CodigoFPago, DescripcionFPago, CodigoMoneda, "
        "DescripcionMoneda, AbreviaturaMoneda, Cambio, PorcentajeIVA1, SuPedido, NumeroAlbaran, FechaAlbaran, "
        "TotalCantidad, NumeroBultos, PesoNeto, PesoBruto, ImporteBruto, BaseImponible1, ImporteIVA1, TotalFactura, "
        "TotalFacturaMonedaBase, FechaVto1, ImporteVto1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt *escribirCabecera = Preparar(g, cabecera.c_str());
    // LineaMemo is a literal 0 and takes no parameter, so from there on parameter numbers lag one
    // behind the column positions: CodigoArticulo is the fourth column but parameter 3.
    const std::string linea = "INSERT INTO " + L.Lineas().toStdString() +
                              " (NumeroFactura, Linea, LineaMemo, CodigoArticulo, Descripcion, DescripcionOriginal, "
                              "CodigoAlternativo2, Cantidad, Precio, Importe, PrecioNeto, NumeroAlbaran, "
                              "LineaAlbaran, FechaAlbaran, SuPedido, CodigoCliente, PrecioConIVA, ImporteConIVA) "
                              "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt *escribirLinea = Preparar(g, linea.c_str());
    // One unit at two decimals, 0.01, which turns a percentage into an exact factor.
    const Decimal centesima = Decimal::FromUnits(1, 2);
    int escritas = 0;
    while (sqlite3_step(facturas) == SQLITE_ROW) {
        const int numero = sqlite3_column_int(facturas, 0);
        const int codigoCliente = sqlite3_column_int(facturas, 2);
        sqlite3_bind_int(cliente, 1, codigoCliente);
        // One copy is the answer when the customer has no row; a row with a NULL count reads as 0.
        int copias = 1;
        if (sqlite3_step(cliente) == SQLITE_ROW)
            copias = sqlite3_column_int(cliente, 0);
        // Each lookup is reset once its values are copied, because SQLite refuses to bind a
        // statement that is still in mid-step.
        sqlite3_reset(cliente);
        sqlite3_bind_int(fpago, 1, sqlite3_column_int(facturas, 9));
        QString descripcionFPago;
        bool vencimientos = false;
        if (sqlite3_step(fpago) == SQLITE_ROW) {
            descripcionFPago = TextoColumna(fpago, 0);
            vencimientos = TextoColumna(fpago, 2) == u"SI";
        }
        sqlite3_reset(fpago);
        sqlite3_bind_int(moneda, 1, sqlite3_column_int(facturas, 10));
        QString descripcionMoneda, abreviatura;
        if (sqlite3_step(moneda) == SQLITE_ROW) {
            descripcionMoneda = TextoColumna(moneda, 0);
            abreviatura = TextoColumna(moneda, 1);
        }
        sqlite3_reset(moneda);
        sqlite3_bind_int(operacion, 1, numero);
        QString fechaOperacion;
        if (sqlite3_step(operacion) == SQLITE_ROW)
            fechaOperacion = TextoColumna(operacion, 0);
        sqlite3_reset(operacion);

        // The lines with their notes' totals; each note read once.
        struct TLinea
        {
            int Nota, Linea;
            QString Articulo, Descripcion, Fecha, SuPedido;
            Decimal Cantidad, Precio, Importe, IVA;
        };
        QList<TLinea> leidas;
        Decimal cantidad, bultos, pesoNeto, pesoBruto;
        // Holds each note's customer order and also marks the note as already added to the totals.
        QHash<int, QString> pedidosNota;
        sqlite3_bind_int(lineas, 1, numero);
        while (sqlite3_step(lineas) == SQLITE_ROW) {
            TLinea l{sqlite3_column_int(lineas, 0),
                     sqlite3_column_int(lineas, 1),
                     TextoColumna(lineas, 2),
                     TextoColumna(lineas, 3),
                     TextoColumna(lineas, 9),
                     {},
                     Exacto(lineas, 4),
                     Exacto(lineas, 5),
                     Exacto(lineas, 6),
                     Exacto(lineas, 7)};
            // Without this test a note would be added once per line: two notes of 10.5 net must
            // give 21, not 105.
            if (!pedidosNota.contains(l.Nota)) {
                sqlite3_bind_int(nota, 1, l.Nota);
                if (sqlite3_step(nota) == SQLITE_ROW) {
                    pedidosNota.insert(l.Nota, TextoColumna(nota, 0));
                    bultos += Exacto(nota, 1);
                    pesoNeto += Exacto(nota, 2);
                    pesoBruto += Exacto(nota, 3);
                }
                sqlite3_reset(nota);
            }
            l.SuPedido = pedidosNota.value(l.Nota);
            // Bindings survive a reset, so a line without an order number would otherwise look up
            // the previous line's order. Comparing with NULL matches no row, and the note's text
            // then stands.
            sqlite3_bind_null(pedido, 1);
            if (sqlite3_column_type(lineas, 8) != SQLITE_NULL)
                sqlite3_bind_int(pedido, 1, sqlite3_column_int(lineas, 8));
            // An order that is found replaces the note's text, even when its own SuPedido is
            // empty.
            if (sqlite3_step(pedido) == SQLITE_ROW)
                l.SuPedido = TextoColumna(pedido, 0);
            sqlite3_reset(pedido);
            cantidad += l.Cantidad;
            leidas.append(l);
        }
        sqlite3_reset(lineas);
        sqlite3_bind_int(cobros, 1, numero);
        QString fechaVto;
        Decimal importeVto;
        // Receipts are read only when the payment form prints due dates, and only the first by
        // order number is used. left(10) keeps the date and drops any time after it.
        if (vencimientos && sqlite3_step(cobros) == SQLITE_ROW) {
            fechaVto = TextoColumna(cobros, 0).left(10);
            importeVto = Exacto(cobros, 1);
        }
        sqlite3_reset(cobros);

        sqlite3_stmt *c = escribirCabecera;
        sqlite3_bind_int(c, 1, numero);
        sqlite3_bind_int(c, 2, copias);
        Enlazar(c, 3, TextoColumna(facturas, 1));
        Enlazar(c, 4, fechaOperacion);
        sqlite3_bind_int(c, 5, codigoCliente);
        QStringList membrete;
        // Invoice columns 3 to 8 go to parameters 6 to 11, name to tax number, and the same six
        // texts joined by line breaks make up parameter 12.
        for (int columna = 3; columna <= 8; ++columna) {
            Enlazar(c, columna + 3, TextoColumna(facturas, columna));
            membrete << TextoColumna(facturas, columna);
        }
        Enlazar(c, 12, membrete.join(QStringLiteral("\r\n")));
        sqlite3_bind_int(c, 13, sqlite3_column_int(facturas, 9));
        Enlazar(c, 14, descripcionFPago);
        sqlite3_bind_int(c, 15, sqlite3_column_int(facturas, 10));
        Enlazar(c, 16, descripcionMoneda);
        Enlazar(c, 17, abreviatura);
        Enlazar(c, 18, Exacto(facturas, 11));
        Enlazar(c, 19, Exacto(facturas, 14).Normalized().ToString() + QLatin1Char('%'));
        // An invoice without lines is written with no order, note 0 and no date; first() must not
        // be called on an empty list.
        Enlazar(c, 20, leidas.isEmpty() ? QString() : pedidosNota.value(leidas.first().Nota));
        sqlite3_bind_int(c, 21, leidas.isEmpty() ? 0 : leidas.first().Nota);
        Enlazar(c, 22, leidas.isEmpty() ? QString() : leidas.first().Fecha);
        Enlazar(c, 23, cantidad);
        Enlazar(c, 24, bultos);
        Enlazar(c, 25, pesoNeto);
        Enlazar(c, 26, pesoBruto);
        Enlazar(c, 27, Exacto(facturas, 12));
        Enlazar(c, 28, Exacto(facturas, 13));
        Enlazar(c, 29, Exacto(facturas, 15));
        Enlazar(c, 30, Exacto(facturas, 16));
        // The total in base currency is the invoice total times its exchange rate; here 605 * 1 =
        // 605.
        Enlazar(c, 31, Exacto(facturas, 16) * Exacto(facturas, 11));
        Enlazar(c, 32, fechaVto);
        Enlazar(c, 33, importeVto);
        // The write statements are not reset in this function, so binding them again for the next
        // row relies on Paso leaving them ready.
        Paso(g, c);

        // Numbers the lines through both notes, 1 to 10, while LineaAlbaran keeps each line's own
        // number, 1 to 5, within its note.
        int contador = 1;
        for (const TLinea &l : leidas) {
            sqlite3_stmt *s = escribirLinea;
            QByteArray codigo = l.Articulo.toUtf8();
            // TRANSIENT makes SQLite copy the text, since the binding lasts beyond codigo, which
            // ends with each pass of the loop.
            sqlite3_bind_text(articulo, 1, codigo.constData(), int(codigo.size()), SQLITE_TRANSIENT);
            QString alternativo;
            if (sqlite3_step(articulo) == SQLITE_ROW)
                alternativo = TextoColumna(articulo, 1);
            sqlite3_reset(articulo);
            // At 21 % the factor is 1 + 21 * 0.01 = 1.21, so a price of 10 becomes 12.10 and an
            // amount of 30 becomes 36.30.
            const Decimal factorIVA = Decimal(1) + l.IVA * centesima;
            sqlite3_bind_int(s, 1, numero);
            sqlite3_bind_int(s, 2, contador++);
            Enlazar(s, 3, l.Articulo);
            Enlazar(s, 4, l.Descripcion);
            Enlazar(s, 5, l.Descripcion);
            // An empty alternative code, or an article that isn't found, falls back to the
            // article's own code.
            Enlazar(s, 6, alternativo.isEmpty() ? l.Articulo : alternativo);
            Enlazar(s, 7, l.Cantidad);
            Enlazar(s, 8, l.Precio);
            Enlazar(s, 9, l.Importe);
            // The net price is the amount over the quantity to 10 decimals, 30 / 3 = 10 for the
            // third line; a zero quantity gives 0 and avoids the division.
            Enlazar(s, 10, l.Cantidad.IsZero() ? Decimal() : l.Importe.Divided(l.Cantidad, 10));
            sqlite3_bind_int(s, 11, l.Nota);
            sqlite3_bind_int(s, 12, l.Linea);
            Enlazar(s, 13, l.Fecha);
            Enlazar(s, 14, l.SuPedido);
            sqlite3_bind_int(s, 15, codigoCliente);
            Enlazar(s, 16, l.Precio * factorIVA);
            Enlazar(s, 17, l.Importe * factorIVA);
            Paso(g, s);
        }
        ++escritas;
    }
    // Handles closed with sqlite3_close_v2 stay alive while a statement on them is unfinalized, so
    // all twelve are released here.
    for (sqlite3_stmt *s : {facturas, cliente, fpago, moneda, lineas, nota, operacion, cobros, articulo, pedido,
                            escribirCabecera, escribirLinea})
        sqlite3_finalize(s);
    Sql(g, "COMMIT");
    // A plain side that wrote fewer invoices would look faster than it is and spoil the ratio, so
    // the run stops.
    if (escritas != Facturas)
        std::abort();
}

// Builds the fixture once, has the engine fill the tables so that their names exist, lets both
// sides take turns, and finally times the component writer alone. That order matters: the last
// ratio divides by the plain side's time from the comparison.
void RellenarFacturas(benchmark::State &state)
{
    // Declared before lado so that it is destroyed after it, once the databases in the folder have
    // been closed.
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    // Integer division: a scale of 10 gives 100 invoices and a scale of 3 gives 333.
    const int facturas = 1000 / bench::Escala();
    Facturas(lado.Empresa(), facturas);
    // The tables made once, so that the plain side knows their names.
    if (lado.Rellenar() != facturas) {
        state.SkipWithError("the invoice document was not filled");
        return;
    }
    // Headers, lines and summed line amounts as one text; 300 is two notes of 150. For 1,000
    // invoices it reads "1000 10000 300000".
    const QString esperado =
        QStringLiteral("%1 %2 %3").arg(facturas).arg(facturas * 2 * kLineasNota).arg(facturas * 300);
    // Yields a single text in the same shape as the expected one. The cast drops the decimals a
    // sum could carry, which would otherwise break the comparison.
    const std::string cuenta = "SELECT (SELECT COUNT(*) FROM " + lado.Cabeceras().toStdString() +
                               ") || ' ' || (SELECT COUNT(*) FROM " + lado.Lineas().toStdString() +
                               ") || ' ' || (SELECT CAST(SUM(Importe) AS INT) FROM " + lado.Lineas().toStdString() +
                               ")";
    // The check counts rows in the tables both sides write, so it judges whichever side filled
    // them last.
    bench::CompararLados(
        state, "rellenar/directo", kRondas, [] {}, [&] { return lado.Rellenar() == facturas; },
        [&] { RellenarDirecto(lado, facturas); },
        [&] { return bench::Texto(lado.General(), cuenta.c_str()) == esperado; });
    // The same run: the rows alone through the table components against the plain side.
    std::vector<double> tiempos;
    // Runs after the comparison, so these writes stay out of its timings.
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        QElapsedTimer reloj;
        reloj.start();
        // A short count marks the run as failed but does not leave the loop; the remaining rounds
        // still run.
        if (lado.SoloEscritura(facturas) != facturas * (1 + 2 * kLineasNota))
            state.SkipWithError("the table components did not write every row");
        // Converted from nanoseconds to seconds, the unit of the figure it is divided by.
        tiempos.push_back(reloj.nsecsElapsed() / 1e9);
    }
    state.counters["tablas_s"] = bench::Mediana(tiempos);
    // Needs the comparison to have run first: directo_s is read here but not set anywhere in this
    // function.
    state.counters["tablas/directo"] = bench::Mediana(tiempos) / state.counters["directo_s"];
}

} // namespace

// One iteration is enough because the rounds are repeated inside the function; more would rebuild
// the whole fixture each time the function was called.
BENCHMARK(RellenarFacturas)->Iterations(1)->Unit(benchmark::kSecond);
