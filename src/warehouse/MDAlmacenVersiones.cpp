// Versions and routes of an article, and the documents behind a stock
// movement or a batch, as short texts the tracking views show.
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"
#include "TextosEsquema.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// Gives the separator only when something is already written, so a text built part by part never
// starts with a comma: an empty text yields nothing, "Destino:X" yields ", ".
QString Separado(const QString &Texto)
{
    return Texto.isEmpty() ? QString() : u", "_s;
}

// Begins with AND, so it can only be appended to a statement that already has its WHERE. A route
// whose situation is blank or NULL counts as in force.
const QString FiltroEnVigor = u" AND (Situacion = 'En Vigor' OR Situacion = '' OR Situacion IS NULL)"_s;

} // namespace

namespace {

// The document tables behind a movement, each joined only to the types it
// documents: their key is NULL for any other type, so that the movement
// seeks nothing there. A company without a module lacks its tables and reads
// NULL there.
struct TTablaDocumento
{
    // The table names are split on one space and the columns on ", ", so a new entry must keep
    // exactly those separators. The join must start with a space, as it is appended to the FROM as
    // it stands.
    QString tablas, columnas, enlace;
};
const TTablaDocumento TablasDocumento[] = {
    {u"LENTRADA ENTRADA"_s, u"L.NumeroRegistro, L.Destino, L.NumeroPedido, L.LineaPedido, E.NumeroAlbaran"_s,
     u" LEFT JOIN LENTRADA L ON L.NumeroRegistro = CASE WHEN M.TipoMovimiento IN ('EC','SDC') THEN "
     "M.NumeroDocumento END AND L.Linea = M.LineaDocumento LEFT JOIN ENTRADA E ON E.NumeroRegistro = "
     "L.NumeroRegistro"_s},
    {u"LALBARAN"_s, u"LA.NumeroAlbaran, LA.NumeroFactura, LA.NumeroRegistro, LA.LineaRegistro"_s,
     u" LEFT JOIN LALBARAN LA ON LA.NumeroAlbaran = CASE WHEN M.TipoMovimiento IN ('SV','EDV') THEN "
     "M.NumeroDocumento END AND LA.Linea = M.LineaDocumento"_s},
    {u"ORDEN"_s, u"O.NumeroOrden, O.NumeroPedido"_s,
     u" LEFT JOIN ORDEN O ON O.NumeroOrden = CASE WHEN M.TipoMovimiento IN ('EOF','EDF','SOF','EDE') THEN "
     "M.NumeroDocumento END"_s},
    {u"ORDENF"_s, u"F.NumeroOrden, F.NumeroPedido"_s,
     u" LEFT JOIN ORDENF F ON F.NumeroOrden = CASE WHEN M.TipoMovimiento IN ('EOF','EDF','SOF','EDE') THEN "
     "M.NumeroDocumento END"_s},
};

// The statement reading a movement with its document line, built from the
// document tables the database has. The function runs once per row of a
// listing: asking a missing table row after row would fail each time, so
// what was found is kept per database while its schema version stays.
QString SentenciaTrazabilidad(sql::Connection &Conexion)
{
    // One store for all threads; TTextosEsquema does its own locking.
    static TTextosEsquema sentencias;
    // Read before the catalogue: if the schema changes while the text is being built, the text is
    // kept under the older version and the next call builds it again.
    const sql::SchemaVersion esquema = sql::SchemaVersionOf(Conexion);
    if (std::optional<QString> texto = sentencias.Texto(esquema, {}))
        return *std::move(texto);
    QStringList existentes;
    auto consulta = Conexion.Prepare(u"SELECT name FROM sysobjects WHERE xtype = 'U' AND name IN ('LENTRADA', "
                                     "'ENTRADA', 'LALBARAN', 'ORDEN', 'ORDENF')"_s,
                                     {.oneStatement = true, .readOnly = true});
    consulta->Execute();
    // Raised to upper case because the comparison with the names in TablasDocumento is
    // case-sensitive.
    while (consulta->Next())
        existentes << consulta->Value(0).toString().trimmed().toUpper();
    QString columnas = u"SELECT M.TipoMovimiento"_s, uniones;
    for (const TTablaDocumento &t : TablasDocumento) {
        const QStringList tablas = t.tablas.split(u' ');
        // An entry counts only when all its tables exist. With LENTRADA but no ENTRADA the join,
        // which names both, would make the whole statement fail.
        const bool existe =
            std::all_of(tablas.cbegin(), tablas.cend(), [&](const QString &n) { return existentes.contains(n); });
        // A missing table still contributes one NULL per column, so later positions hold: without
        // LALBARAN, four NULLs fill 6 to 9 and ORDEN still starts at 10.
        for (const QString &columna : t.columnas.split(u", "_s))
            columnas += existe ? u", "_s + columna : u", NULL"_s;
        if (existe)
            uniones += t.enlace;
    }
    const QString texto = columnas + u" FROM MOVIMTO M"_s + uniones + u" WHERE M.Numero = ?"_s;
    sentencias.Guardar(esquema, {}, texto);
    return texto;
}

// The statements kept on this thread while a TTrazabilidadesEnCurso lives, by database name.
struct TSentenciasEnCurso
{
    // How many TTrazabilidadesEnCurso objects are alive on this thread; they may be nested.
    int vivas = 0;
    // Held by pointer so that a reference handed out by SentenciaPreparada stays good when the
    // vector grows.
    std::vector<std::pair<QString, std::unique_ptr<sql::Statement>>> sentencias;
};
// One per thread, so it needs no lock; a TTrazabilidadesEnCurso must therefore be destroyed on the
// thread that created it.
thread_local TSentenciasEnCurso enCurso;

// The traceability statement on the connection's database: the one kept for the run in course, else one of
// its own in Propia.
sql::Statement &SentenciaPreparada(sql::Connection &Conexion, std::unique_ptr<sql::Statement> &Propia)
{
    const auto preparar = [&Conexion] {
        return Conexion.Prepare(SentenciaTrazabilidad(Conexion), {.oneStatement = true});
    };
    // Outside a run nothing is kept: the statement belongs to the caller's pointer and lasts only
    // as long as that does.
    if (!enCurso.vivas)
        return *(Propia = preparar());
    // Looked up by database name, so a run that touches two databases keeps one statement for
    // each.
    const QString base = Conexion.DatabaseName();
    for (const auto &[nombre, sentencia] : enCurso.sentencias)
        if (nombre == base)
            return *sentencia;
    // The statement is prepared before the entry is added, so a failed preparation leaves nothing
    // behind in the list.
    return *enCurso.sentencias.emplace_back(base, preparar()).second;
}

} // namespace

// Only opens the run; a statement is prepared when the first movement is read on its database.
TTrazabilidadesEnCurso::TTrazabilidadesEnCurso()
{
    ++enCurso.vivas;
}

// Only the last object alive releases the statements, so an inner run ending does not take them
// from the outer one.
TTrazabilidadesEnCurso::~TTrazabilidadesEnCurso()
{
    if (--enCurso.vivas == 0)
        enCurso.sentencias.clear();
}

// Returns an empty text when the movement or its document line is not found. Database errors are
// thrown to the caller, unlike in TMDAlmacen::TrazabilidadMovimiento.
QString TrazabilidadMovimientoEn(sql::Connection &Conexion, int NumeroMovimiento)
{
    // The movement's type, then each table's columns in the order above. A
    // listing calls this for every row: only the type's own columns are read.
    std::unique_ptr<sql::Statement> propia;
    // The reference may point into propia, which is why that pointer is declared first and lives
    // to the end of the function.
    sql::Statement &consulta = SentenciaPreparada(Conexion, propia);
    consulta.Bind(0, NumeroMovimiento);
    consulta.Execute();
    if (!consulta.Next())
        return {};
    const auto fila = [&consulta](int Columna) { return consulta.Value(Columna); };
    const QString tipo = fila(0).toString().trimmed();
    QString texto;
    if (tipo == u"EC" || tipo == u"SDC") {
        // Column 1 is the key of LENTRADA: NULL means the join matched no receipt line, or the
        // company has no such table.
        if (fila(1).isNull())
            return {};
        if (const QString destino = fila(2).toString().trimmed(); !destino.isEmpty())
            texto = u"Destino:"_s + destino;
        if (fila(3).toInt() != 0)
            texto += Separado(texto) + u"N.Ped:"_s + fila(3).toString() + u'/' + fila(4).toString();
        texto += Separado(texto) + u"N.Alb:"_s + fila(5).toString().trimmed();
    } else if (tipo == u"SV" || tipo == u"EDV") {
        // Column 6 is the key of LALBARAN, NULL when no delivery note line matched.
        if (fila(6).isNull())
            return {};
        if (fila(7).toInt() != 0)
            texto = u"Fra:"_s + fila(7).toString();
        if (fila(8).toInt() != 0)
            texto += Separado(texto) + u"Reg.Ped:"_s + fila(8).toString() + u'/' + fila(9).toString();
    } else if (tipo == u"EOF" || tipo == u"EDF" || tipo == u"SOF" || tipo == u"EDE") {
        // The manufacturing order, else the finished one.
        for (const int columna : {10, 12}) {
            // Each order table has its key at columna and the customer order just after it, so 10
            // goes with 11 and 12 with 13. An empty order or "0" counts as none and lets the
            // second table be tried.
            const QString pedido = fila(columna + 1).toString().trimmed();
            if (!fila(columna).isNull() && !pedido.isEmpty() && pedido != u"0") {
                texto = u"Reg.Ped:"_s + pedido;
                break;
            }
        }
    }
    // Whatever the parts add up to, the caller gets at most 100 characters.
    return texto.left(100);
}

// Turns any standard exception into an empty text, so a view calling this cannot tell a failure
// from a movement without a document.
QString TMDAlmacen::TrazabilidadMovimiento(int NumeroMovimiento)
{
    try {
        return TrazabilidadMovimientoEn(*Enlace(), NumeroMovimiento);
    } catch (const std::exception &) {
        return {};
    }
}

// Joins the article's current version with the others it lists, which are separated by any run of
// blanks: "C  A" with current version "B" gives the lines A, B and C.
QString TMDAlmacen::ListaVersiones(const QString &CodigoArticulo)
{
    // When the company's extension implements the method, it replaces the whole calculation.
    if (MetodoExtImplementado(u"ListaVersiones"_s) && MDAlmacenExt)
        return MDAlmacenExt->ListaVersiones(CodigoArticulo);
    QVariantMap articulo;
    try {
        articulo = bd::Fila(u"SELECT Version, OtrasVersiones FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo},
                            bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
    QStringList versiones =
        articulo.value(u"OtrasVersiones"_s).toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    versiones << articulo.value(u"Version"_s).toString().trimmed();
    // An article that is not found, or has no current version, adds an empty entry above, which is
    // dropped here.
    versiones.removeAll(QString());
    // Sorted as text, so "10" comes before "2".
    versiones.sort();
    versiones.removeDuplicates();
    return TextoDeLineas(versiones);
}

QString TMDAlmacen::VersionActual(const QString &CodigoArticulo)
{
    try {
        return bd::Fila(u"SELECT Version FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo}, bd::SiHayTabla())
            .value(u"Version"_s)
            .toString()
            .trimmed();
    } catch (const std::exception &) {
        return {};
    }
}

// Looks for the lowest route code of the version itself, then for the lowest of any version of the
// article. Options are matched as substrings of Opciones, and an error gives an empty text.
QString TMDAlmacen::VersionARuta(const QString &CodigoArticulo, const QString &Version, const QString &Opciones)
{
    // The option must be spelled exactly so. It lifts the situation filter from both searches
    // below.
    const QString filtro = Opciones.contains(u"IncluirDisconinuadas"_s) ? QString() : FiltroEnVigor;
    try {
        // The count tells a version without routes from one whose lowest route code is empty,
        // since MIN alone would read as an empty text in both cases.
        const QVariantMap propia = bd::Fila(u"SELECT COUNT(*) AS Rutas, MIN(CodigoRuta) AS Ruta FROM RUTA WHERE "
                                            "CodigoArticulo = ? AND Version = ?"_s +
                                                filtro,
                                            {CodigoArticulo, Version}, bd::SiHayTabla());
        if (propia.value(u"Rutas"_s).toInt() > 0)
            return propia.value(u"Ruta"_s).toString();
        // The caller asked to be told that the version has no route of its own: it gets the word
        // "null" instead of another version's route.
        if (Opciones.contains(u"GetRutaNula"_s))
            return u"null"_s;
        return bd::Fila(u"SELECT MIN(CodigoRuta) AS Ruta FROM RUTA WHERE CodigoArticulo = ?"_s + filtro,
                        {CodigoArticulo}, bd::SiHayTabla())
            .value(u"Ruta"_s)
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

// Takes the highest version as text among those using the route. Situation is not filtered here,
// so routes no longer in force count too.
QString TMDAlmacen::RutaAVersion(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    try {
        return bd::Fila(u"SELECT MAX(Version) AS Version FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"_s,
                        {CodigoArticulo, CodigoRuta}, bd::SiHayTabla())
            .value(u"Version"_s)
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

// Lists the documents that moved one batch of a version, one per line: "AL:120/2" for a delivery
// note line, "RE:35/1" for a receipt line, "OF:900" for an order.
QString TMDAlmacen::TrazabilidadArticulo(const QString &CodigoArticulo, const QString &Version,
                                         const QString &NumeroLote)
{
    // Declared outside the try, so lines read before an error are still returned.
    QString texto;
    try {
        // DISTINCT folds several movements of the same type and document line into one. The
        // version goes into the text as a range with equal ends, which leaves only the article and
        // the batch to bind.
        auto consulta = Enlace()->Prepare(
            u"SELECT DISTINCT TipoMovimiento, NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE CodigoArticulo = ? "
            "AND NumeroLote = ? AND "_s +
                CondicionRangoSQL(u"Version"_s, Version, Version, u"ftString"_s) +
                u" ORDER BY TipoMovimiento, NumeroDocumento, LineaDocumento"_s,
            {.oneStatement = true});
        consulta->Bind(0, CodigoArticulo);
        consulta->Bind(1, NumeroLote);
        consulta->Execute();
        while (consulta->Next()) {
            const QString tipo = consulta->Value(0).toString().trimmed();
            const QString documento = consulta->Value(1).toString(), linea = consulta->Value(2).toString();
            if (tipo == u"SV" || tipo == u"EDV")
                texto += u"AL:"_s + documento + u'/' + linea + u"\r\n"_s;
            else if (tipo == u"EC" || tipo == u"SDC")
                texto += u"RE:"_s + documento + u'/' + linea + u"\r\n"_s;
            else if (tipo == u"EOF")
                texto += u"OF:"_s + documento + u"\r\n"_s;
        }
    } catch (const std::exception &) {
    }
    return texto;
}

// The account code alone does not say whether it is a customer's or a supplier's; the movement
// type decides which table the name is read from.
QString TMDAlmacen::NombreCuentaMovimiento(int NumeroMovimiento)
{
    try {
        const QVariantMap movimiento = bd::Fila(u"SELECT TipoMovimiento, CodigoCuenta, NumeroDocumento, LineaDocumento "
                                                "FROM MOVIMTO WHERE Numero = ?"_s,
                                                {NumeroMovimiento}, bd::SiHayTabla());
        const QString tipo = movimiento.value(u"TipoMovimiento"_s).toString().trimmed();
        const QVariant cuenta = movimiento.value(u"CodigoCuenta"_s);
        // The table name is concatenated into the statement, so it must stay one of the fixed
        // names used below.
        const auto nombre = [&](const QString &Tabla) {
            return bd::Fila(u"SELECT Nombre FROM "_s + Tabla + u" WHERE Codigo = ?"_s, {cuenta}, bd::SiHayTabla())
                .value(u"Nombre"_s)
                .toString();
        };
        static const QStringList Clientes{u"EDV"_s, u"EOF"_s, u"EDF"_s, u"SV"_s, u"SOF"_s};
        static const QStringList Proveedores{u"EC"_s, u"EEX"_s, u"SDC"_s, u"SEX"_s};
        if (Clientes.contains(tipo))
            return nombre(u"CLIENTE"_s);
        if (Proveedores.contains(tipo))
            return nombre(u"PROVEEDR"_s);
        // Internal movements, inventories and a movement not found, whose type reads empty, have
        // no name.
        if (tipo != u"ET" && tipo != u"ST")
            return {};
        // A transfer is the supplier's when its consignment line or receipt names him.
        const QVariant documento = movimiento.value(u"NumeroDocumento"_s),
                       linea = movimiento.value(u"LineaDocumento"_s);
        const QVariant consigna =
            bd::Fila(u"SELECT CodigoProveedor FROM LALBACOP WHERE NumeroAlbaran = ? AND Linea = ?"_s,
                     {documento, linea}, bd::SiHayTabla())
                .value(u"CodigoProveedor"_s);
        const QVariant recepcion =
            bd::Fila(u"SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"_s, {documento}, bd::SiHayTabla())
                .value(u"CodigoProveedor"_s);
        // The validity checks matter: a missing row would read as 0 and match an account of 0. A
        // transfer that matches neither document is taken as the customer's.
        const bool proveedor = (consigna.isValid() && consigna.toInt() == cuenta.toInt()) ||
                               (recepcion.isValid() && recepcion.toInt() == cuenta.toInt());
        return nombre(proveedor ? u"PROVEEDR"_s : u"CLIENTE"_s);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace qvn
