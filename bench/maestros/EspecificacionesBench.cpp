// The customer-article grid ("Especificaciones de Cliente-Artículo") loaded
// for a customer over 20,000 articles with 3,000 specifications, as leaving
// its code edit does, against the same INSERT ... SELECT written for SQLite
// and run through its C API into the grid's table of the attached general
// database ("carga/directo", target at most 2). Both sides take turns; the
// medians and their ratio are reported, and a run whose two sides fill the
// table differently fails. Then "Asignar &Valor a Toda la Columna..." on the
// price of the 3,000 specified rows (the filter "Ver Solo Especificaciones"
// down), against the same reads and writes per row as prepared statements
// through the C API, a commit per row as each posted row has
// ("columna/directo", target at most 3); the prices are put back and the
// grid read again before each side.
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/SesionAplicacion.h>
#include <masters/Factceca.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <QTemporaryDir>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

// The terms go to every sixth article, so kEspecificaciones * 6 must not exceed kArticulos: 3,000
// terms reach A18000 of A20000. Beyond that, terms would name articles that do not exist.
constexpr int kArticulos = 20000;
constexpr int kEspecificaciones = 3000;

// Holds both sides of the comparison over one set of data: the form, working through the module,
// and a plain SQLite handle. Both write the same grid table, so its contents must be read after
// one side and before the other runs.
class Entorno
{
public:
    // The order matters: the tables must exist before the plain handle fills them, and the form
    // comes last because its table's name is needed for the direct side.
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta, QStringLiteral("SI"))
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"),
                            QStringLiteral("CLIEARTI"), QStringLiteral("CLIEARTR"), QStringLiteral("PARAALMA")});
        entorno_.ReiniciarModulo();
        almacen_ = std::make_unique<TMDAlmacen>();
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        // A prefix for the INSERTs below that yields i from 1 to kArticulos, so a single statement
        // makes all the rows of a table.
        const std::string serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                  std::to_string(kArticulos) + ") ";
        // One transaction around the whole fill; without it each INSERT would commit on its own.
        // It must be committed before the form is used, since other connections do not see
        // uncommitted rows.
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO CLIENTE (Codigo, Nombre, Tarifa) VALUES (1, 'Cliente Uno', 1)");
        // Prices and discounts that are never whole (a whole REAL is refused by the plain handle's checks).
        Sql(base_, serie + "INSERT INTO ARTICULO (Codigo, Descripcion, CodigoAlternativo, DtoLinea1, Comision) SELECT "
                           "printf('A%05d', i), 'Artículo ' || i, 'ALT' || i, (i % 4) + 0.5, 1.5 FROM n");
        // Five digits with leading zeros make text order the same as number order, and let Reponer
        // get i back from the code. A00012 is priced 10 + 12 + 0.25 = 22.25 here.
        Sql(base_, serie + "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) SELECT printf('A%05d', i), 1, "
                           "10 + (i % 50) + 0.25 FROM n");
        // Term i belongs to article 6i. Even i have their own price, multiples of 3 their own
        // description, multiples of 5 a net price. Term 2 is A00012 at 20.5; term 1, A00006, has
        // nothing of its own but the band added below.
        Sql(base_, serie +
                       "INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, Descripcion, PrecioVenta, DtoLinea1, "
                       "EsPrecioNeto) SELECT 1, printf('A%05d', i * 6), CASE WHEN i % 3 = 0 THEN 'Propia ' || i "
                       "ELSE '' END, CASE WHEN i % 2 = 0 THEN 20.5 ELSE 0 END, 0, CASE WHEN i % 5 = 0 THEN "
                       "'SI' ELSE '' END FROM n WHERE i <= " +
                       std::to_string(kEspecificaciones));
        // The 1,500 terms without a price get a band instead, so each of the 3,000 counts as
        // specified by one flag or the other.
        Sql(base_, "INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, PrecioVenta) SELECT CodigoCliente, "
                   "CodigoArticulo, 1, 7.5 FROM CLIEARTI WHERE PrecioVenta = 0");
        Sql(base_, "COMMIT");
        const QByteArray general = sql::Engine::Instance().PathOf(QStringLiteral("QVNGENERAL")).toUtf8();
        // The grid's table lives in the general database; attaching it as G lets one statement on
        // this handle read the company's tables and write the grid's.
        Sql(base_, "ATTACH DATABASE '" + general.toStdString() + "' AS G");
        rejilla_.reset(TForm::Create<TfFACTCECA>(nullptr));
        // Keeps what follows the last dot, or the whole name if there is none, because the direct
        // statements put their own G. in front.
        tabla_ = rejilla_->Temporal->TableName().section(u'.', -1).toStdString();
    }
    ~Entorno()
    {
        // The form goes first, while the warehouse module and the environment still exist; the
        // handle is closed before anfitrion_, which was passed when opening it, is destroyed.
        rejilla_.reset();
        sqlite3_close_v2(base_);
    }

    // The grid loaded for customer 1, as leaving its code edit does.
    bool Cargar()
    {
        rejilla_->EditCodigoMaestro->SetText(QStringLiteral("1"));
        // The handler is called directly with the edit as its sender, so no focus change is
        // needed. An active grid table afterwards is what counts as success.
        rejilla_->CargarEspecificaciones(rejilla_->EditCodigoMaestro);
        return rejilla_->Temporal->Active();
    }

    // The same rows by one INSERT ... SELECT as SQLite would have it: the
    // customer's terms joined once instead of read per column.
    void CargarDirecto()
    {
        // An article without terms has NULL in every CA column after the LEFT JOIN; NULL <> '' is
        // not true, so the CASE falls to the article's value. The same holds for the numeric test
        // with <> 0.
        const std::string distinto = "CASE WHEN CA.%1 <> '' THEN CA.%1 ELSE A.%1 END";
        const auto caso = [](const std::string &Plantilla, const char *Columna) {
            // Arg replaces every %1 at once: with Version the result is CASE WHEN CA.Version <> ''
            // THEN CA.Version ELSE A.Version END.
            return QString::fromStdString(Plantilla).arg(QLatin1String(Columna)).toStdString();
        };
        // The values are matched to the INSERT's column list by position alone, so a change in the
        // order here needs the same change there.
        std::string valores;
        for (const char *x : {"Descripcion", "CodigoAlternativo", "NumeroPlano", "Version", "CuentaVentas"})
            valores += caso(distinto, x) + ", ";
        // The cast matters if the value is stored as a BLOB: SQLite never finds a BLOB equal to a
        // text, so an empty one would pass as filled in.
        valores += "CASE WHEN CAST(CA.DescripcionAmpliada AS TEXT) <> '' THEN CA.DescripcionAmpliada ELSE "
                   "A.DescripcionAmpliada END, CASE WHEN CA.PrecioVenta <> 0 THEN CA.PrecioVenta ELSE T.Precio END, ";
        // Zero means the customer has no value of their own. A00006 has a term with discount 0, so
        // it shows the article's 6 % 4 + 0.5 = 2.5.
        for (const char *x : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision"})
            valores += caso("CASE WHEN CA.%1 <> 0 THEN CA.%1 ELSE A.%1 END", x) + ", ";
        valores += caso(distinto, "EmitirCertificadoCalidad") + ", ";
        // The joined customer code is NULL only where no term exists. A term whose fields are all
        // empty or zero, such as that of A00006, also gives NO; its band is reported by the
        // separate flag that follows.
        valores += "CASE WHEN CA.CodigoCliente IS NULL THEN 'NO' WHEN CA.Descripcion <> '' OR "
                   "CAST(CA.DescripcionAmpliada AS TEXT) <> '' OR CA.CodigoAlternativo <> '' OR CA.NumeroPlano <> '' "
                   "OR CA.Version <> '' OR CA.CuentaVentas <> '' OR CA.RangosPorLoteOptimo <> '' OR CA.EsPrecioNeto "
                   "<> '' OR ABS(CA.PrecioVenta) > 0.00001 OR ABS(CA.DtoLinea1) > 0.00001 OR ABS(CA.DtoLinea2) > "
                   "0.00001 OR ABS(CA.DtoLinea3) > 0.00001 OR ABS(CA.Comision) > 0.00001 THEN 'SI' ELSE 'NO' END, "
                   "CASE WHEN EXISTS (SELECT 1 FROM CLIEARTR CR WHERE CR.CodigoCliente = 1 AND CR.CodigoArticulo = "
                   "A.Codigo) THEN 'SI' ELSE 'NO' END, CASE WHEN CA.RangosPorLoteOptimo <> '' THEN "
                   "CA.RangosPorLoteOptimo ELSE 'NO' END, CASE WHEN CA.EsPrecioNeto <> '' THEN CA.EsPrecioNeto ELSE "
                   "'NO' END, A.Descripcion, A.DescripcionAmpliada, A.CodigoAlternativo, A.NumeroPlano, A.Version, "
                   "A.CuentaVentas, T.Precio, A.DtoLinea1, A.DtoLinea2, A.DtoLinea3, A.Comision, "
                   "A.EmitirCertificadoCalidad, 'NO', 'NO'";
        Sql(base_, "BEGIN");
        // Both sides fill this same table, so the rows left by the previous fill must go first.
        Sql(base_, "DELETE FROM G." + tabla_);
        // The LEFT JOINs keep articles without terms, so all 20,000 come out; the rate is looked
        // up in a subquery that does not depend on the article.
        Sql(base_, "INSERT INTO G." + tabla_ +
                       " (Codigo, Descripcion, CodigoAlternativo, NumeroPlano, Version, CuentaVentas, "
                       "DescripcionAmpliada, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision, "
                       "EmitirCertificadoCalidad, HayEspecificacion, HayEspecificacionRango, RangosPorLoteOptimo, "
                       "EsPrecioNeto, ARTDescripcion, ARTDescripcionAmpliada, ARTCodigoAlternativo, ARTNumeroPlano, "
                       "ARTVersion, ARTCuentaVentas, ARTPrecioVenta, ARTDtoLinea1, ARTDtoLinea2, ARTDtoLinea3, "
                       "ARTComision, ARTEmitirCertificadoCalidad, ARTRangosPorLoteOptimo, ARTEsPrecioNeto) SELECT "
                       "A.Codigo, " +
                       valores +
                       " FROM ARTICULO A LEFT JOIN TARIFA T ON A.Codigo = T.CodigoArticulo AND T.NumeroTarifa = "
                       "(SELECT Tarifa FROM CLIENTE WHERE Codigo = 1) LEFT JOIN CLIEARTI CA ON CA.CodigoCliente = 1 "
                       "AND CA.CodigoArticulo = A.Codigo ORDER BY A.Codigo");
        Sql(base_, "COMMIT");
    }

    // The prices as they were made, and the grid read again for customer 1 showing only its 3,000 terms.
    void Reponer()
    {
        // Term i sits on article 6i, so an even i means a number divisible by 12: A00012 returns
        // to 20.5 and A00018 to 0, as in the constructor's fill.
        Sql(base_, "UPDATE CLIEARTI SET PrecioVenta = CASE WHEN CAST(substr(CodigoArticulo, 2) AS INTEGER) % 12 = 0 "
                   "THEN 20.5 ELSE 0 END");
        // The handler is called without a mouse click, so the button's state has to be set by hand
        // beforehand.
        rejilla_->pbFiltrar_SoloEspecificaciones->SetDown(true);
        rejilla_->pbFiltrar_SoloEspecificacionesClick(nullptr);
        rejilla_->EditCodigoMaestro->SetText(QStringLiteral("1"));
        // Loaded after the UPDATE so that the grid's table takes up the restored prices.
        rejilla_->CargarEspecificaciones(rejilla_->EditCodigoMaestro);
    }

    // "Asignar &Valor a Toda la Columna..." on the price, from a row priced 20.5 (the value the prompt offers).
    bool AsignarColumna()
    {
        // A00012 is term 2, one of those with a price of its own, 20.5. That is the price
        // AsignarColumnaDirecto writes, so both sides end with the same data.
        if (!rejilla_->Temporal->FindKey({QStringLiteral("A00012")}))
            return false;
        // Looked up by field name, so the position of the price column in the grid does not
        // matter.
        for (int i = 0; i < rejilla_->DBGrid1->Columns().Count(); ++i)
            if (rejilla_->DBGrid1->Columns().Items(i)->FieldName() == u"PrecioVenta")
                rejilla_->DBGrid1->SetSelectedIndex(i);
        rejilla_->AsignarValoraTodalaColumna1Click(nullptr);
        return true;
    }

    // The same per row: the customer's rate, the rate's price, the article's
    // own values and the pair's terms read; the terms written with the price,
    // their flag read back and the grid's row written, each row committed.
    void AsignarColumnaDirecto()
    {
        const std::string temporal = "G." + tabla_;
        // Both flags are tested because terms such as A00006 have only a band; with
        // HayEspecificacion alone they would be left out.
        sqlite3_stmt *filas = Preparar(base_, ("SELECT Codigo FROM " + temporal +
                                               " WHERE HayEspecificacion <> 'NO' OR HayEspecificacionRango <> 'NO' "
                                               "ORDER BY Codigo")
                                                  .c_str());
        sqlite3_stmt *tarifa = Preparar(base_, "SELECT Tarifa FROM CLIENTE WHERE Codigo = 1");
        sqlite3_stmt *precio =
            Preparar(base_, "SELECT Precio FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ?");
        sqlite3_stmt *articulo = Preparar(base_, "SELECT Descripcion, CodigoAlternativo, NumeroPlano, Version, "
                                                 "CuentaVentas, DtoLinea1, DtoLinea2, DtoLinea3, Comision, "
                                                 "EmitirCertificadoCalidad FROM ARTICULO WHERE Codigo = ?");
        sqlite3_stmt *terminos =
            Preparar(base_, "SELECT * FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = ?");
        // The description, discount and net mark go back with the values just read, so only the
        // price changes while the statement still writes several columns.
        sqlite3_stmt *escribir = Preparar(base_, "UPDATE CLIEARTI SET PrecioVenta = 20.5, Descripcion = ?, "
                                                 "DtoLinea1 = ?, EsPrecioNeto = ? WHERE CodigoCliente = 1 AND "
                                                 "CodigoArticulo = ?");
        sqlite3_stmt *hay = Preparar(base_, "SELECT CASE WHEN PrecioVenta <> 0 THEN 'SI' ELSE 'NO' END FROM CLIEARTI "
                                            "WHERE CodigoCliente = 1 AND CodigoArticulo = ?");
        sqlite3_stmt *fila = Preparar(
            base_, ("UPDATE " + temporal + " SET PrecioVenta = 20.5, HayEspecificacion = ? WHERE Codigo = ?").c_str());
        // The codes are copied out and the query finalised before the loop, because the loop
        // updates HayEspecificacion, a column this query filters on.
        std::vector<std::string> codigos;
        while (sqlite3_step(filas) == SQLITE_ROW)
            codigos.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(filas, 0)));
        sqlite3_finalize(filas);
        // Asks for every column of every row, so the values are really fetched and not just
        // stepped over. The reset makes the statement ready for the next article.
        const auto leer = [](sqlite3_stmt *S) {
            while (sqlite3_step(S) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(S); ++i)
                    (void)sqlite3_column_text(S, i);
            sqlite3_reset(S);
        };
        for (const std::string &codigo : codigos) {
            Sql(base_, "BEGIN");
            leer(tarifa);
            sqlite3_bind_text(precio, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            // Rate 1 is the one the constructor gave customer 1. Parameters count from 1 in
            // SQLite, while result columns count from 0.
            sqlite3_bind_int(precio, 2, 1);
            leer(precio);
            sqlite3_bind_text(articulo, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            leer(articulo);
            sqlite3_bind_text(terminos, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            std::string descripcion, neto, dto;
            // The columns of SELECT * are recognised by name, so their order in the table is
            // irrelevant. A NULL comes as a null pointer and leaves the string empty.
            if (sqlite3_step(terminos) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(terminos); ++i) {
                    const std::string nombre = sqlite3_column_name(terminos, i);
                    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(terminos, i));
                    descripcion = nombre == "Descripcion" && texto ? texto : descripcion;
                    neto = nombre == "EsPrecioNeto" && texto ? texto : neto;
                    dto = nombre == "DtoLinea1" && texto ? texto : dto;
                }
            sqlite3_reset(terminos);
            sqlite3_bind_text(escribir, 1, descripcion.c_str(), -1, SQLITE_TRANSIENT);
            // An empty string here means that no discount was read. It is bound as NULL, since
            // binding '' would store a text in a numeric column.
            if (dto.empty())
                sqlite3_bind_null(escribir, 2);
            else
                sqlite3_bind_text(escribir, 2, dto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(escribir, 3, neto.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(escribir, 4, codigo.c_str(), -1, SQLITE_TRANSIENT);
            Paso(base_, escribir);
            sqlite3_bind_text(hay, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            leer(hay);
            // Closes the article's reads and the write of its terms. The grid's row is updated
            // after it, outside any BEGIN, so SQLite commits that update on its own.
            Sql(base_, "COMMIT");
            // The flag can be fixed to SI because the price just written is not zero. A literal
            // outlives the statement, so SQLite need not copy it, unlike the codes.
            sqlite3_bind_text(fila, 1, "SI", -1, SQLITE_STATIC);
            sqlite3_bind_text(fila, 2, codigo.c_str(), -1, SQLITE_TRANSIENT);
            Paso(base_, fila);
        }
        // The query filas is not in the list because it was finalised before the loop.
        for (sqlite3_stmt *s : {tarifa, precio, articulo, terminos, escribir, hay, fila})
            sqlite3_finalize(s);
    }

    // The terms priced 20.5, and the specified rows of the grid's table.
    QString Asignados()
    {
        // Before an assignment only 1,500 terms are priced 20.5, and a term with nothing but a
        // band is not flagged SI. A complete assignment therefore gives 3000/3000.
        return Texto(base_, ("SELECT (SELECT COUNT(*) FROM CLIEARTI WHERE PrecioVenta = 20.5) || '/' || (SELECT "
                             "COUNT(*) FROM G." +
                             tabla_ + " WHERE HayEspecificacion = 'SI')")
                                .c_str());
    }

    // What the table holds: rows, specified rows, rows with bands, prices, net prices.
    QString Contenido()
    {
        // A comparison is 1 or 0 in SQLite, so its SUM counts rows. CargarDirecto gives 20000
        // rows, 2200 specified, 1500 with bands and 600 net. The sum of the discounts comes last.
        // Two decimals keep tiny differences in floating-point addition from showing. On an empty
        // table the SUMs are NULL, which makes the whole text NULL.
        return Texto(base_, ("SELECT COUNT(*) || '/' || SUM(HayEspecificacion = 'SI') || '/' || "
                             "SUM(HayEspecificacionRango = 'SI') || '/' || printf('%.2f', SUM(PrecioVenta)) || '/' || "
                             "SUM(EsPrecioNeto = 'SI') || '/' || printf('%.2f', SUM(DtoLinea1)) FROM G." +
                             tabla_)
                                .c_str());
    }

private:
    // Members are destroyed in reverse order, so the environment, declared first, outlasts
    // everything built on it.
    EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
    std::unique_ptr<TfFACTCECA> rejilla_;
    std::string tabla_;
};

void Carga(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    QString motor, directo;
    CompararLados(
        state, "carga/directo", 3, [] {},
        [&] {
            const bool hecho = entorno.Cargar();
            // Read straight after the fill, since the other side replaces the rows of the same
            // table.
            motor = entorno.Contenido();
            return hecho;
        },
        [&] {
            entorno.CargarDirecto();
            directo = entorno.Contenido();
        },
        [&] {
            // An empty text means that side has no result yet, so there is nothing to compare;
            // otherwise the two must agree exactly.
            if (motor.isEmpty() || directo.isEmpty() || motor == directo)
                return true;
            std::fprintf(stderr, "%s / %s\n", qPrintable(motor), qPrintable(directo));
            return false;
        });
}

void Columna(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    // The text Asignados gives when every term was assigned: 3000/3000.
    const QString todos = QString::number(kEspecificaciones) + u'/' + QString::number(kEspecificaciones);
    QString motor, directo;
    CompararLados(
        state, "columna/directo", 3, [&] { entorno.Reponer(); },
        [&] {
            const bool hecho = entorno.AsignarColumna();
            motor = entorno.Asignados();
            return hecho;
        },
        [&] {
            entorno.AsignarColumnaDirecto();
            directo = entorno.Asignados();
        },
        [&] {
            // Each side is held against the fixed expected text and not against the other, so two
            // sides failing in the same way are still caught.
            if ((motor.isEmpty() || motor == todos) && (directo.isEmpty() || directo == todos))
                return true;
            std::fprintf(stderr, "%s / %s\n", qPrintable(motor), qPrintable(directo));
            return false;
        });
}

} // namespace

// Each benchmark builds its own Entorno in a temporary folder, so the prices changed by Columna do
// not reach Carga.
BENCHMARK(Carga)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Columna)->Iterations(1)->Unit(benchmark::kSecond);
