/*
 * Fills the label tables for the delivery notes in a range, in two families: labels per note, line
 * or quantity, and labels taken from the packing rows. Both entry functions hand their work to
 * EnUnLote, which empties the table, opens one transaction, passes a writer to the filling loop
 * and commits what the loop leaves. The loops read the notes first, decide how many labels each
 * set gets, collect the values by column name and then write row by row. The writer needs Comunes
 * before Grabar, because the shared values stay on it while the few own values change. TMaestros
 * lives for one run and keeps the lookup rows that several labels share. The structure functions
 * describe the table the caller must have open before it asks for labels.
 */
#include "EtiquetasEnvio.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/Transaction.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QHash>
#include <cmath>

namespace qvn {

using documento::Entero;
using documento::Texto;

namespace {

// The column names are also the keys under which the values are collected, so a renamed column
// stays empty without an error unless its key changes too. The packing list's table copies its
// types and most lengths from here, so an edit reaches both tables.
const documento::TColumnaTemporal ColumnasEtiqueta[] = {
    {"NumeroEtiqueta", "ftInteger", 0},
    {"CodigoImpreso", "ftString", 20},
    {"EstacionDestino", "ftString", 40},
    {"Consignatario", "ftString", 40},
    {"RazonSocial", "ftString", 100},
    {"Direccion", "ftString", 100},
    {"CodigoPostal", "ftString", 20},
    {"Poblacion", "ftString", 40},
    {"Provincia", "ftString", 40},
    {"Pais", "ftString", 40},
    {"Membrete", "ftMemo", 10},
    {"CodigoArticulo", "ftString", 30},
    {"CodigoAlternativo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"Cantidad", "ftFloat", 0},
    {"NumeroPlano", "ftString", 30},
    {"Version", "ftString", 6},
    {"NumeroLote", "ftString", 20},
    {"ContadorBultos", "ftFloat", 0},
    {"NumeroBultos", "ftFloat", 0},
    {"PesoNeto", "ftFloat", 0},
    {"PesoBruto", "ftFloat", 0},
    {"TipoPortes", "ftString", 10},
    {"NumeroAlbaran", "ftInteger", 0},
    {"LineaAlbaran", "ftSmallint", 0},
    {"FechaAlbaran", "ftDateTime", 0},
    {"CodigoCliente", "ftInteger", 0},
    {"CodigoTransporte", "ftFloat", 0},
    {"NombreTransporte", "ftString", 40},
    {"SuPedido", "ftString", 30},
    {"SuLineaPedido", "ftString", 20},
    {"FechaPedido", "ftDateTime", 0},
    {"NumeroOrden", "ftInteger", 0},
    {"CodigoProveedor", "ftString", 20},
    {"NumeroRegistro", "ftInteger", 0},
    {"LineaRegistro", "ftSmallint", 0},
    {"CodigoEAN", "ftString", 20},
    {"Telefono", "ftString", 40},
};

// The prefix A is the alias given to ALBARAN in AlbaranesEnRangos. A field that ValoresEtiqueta
// reads but this list lacks comes back as an invalid variant, which leaves the label's column
// empty rather than raising.
const char *const ColumnasAlbaran =
    "A.NumeroAlbaran, A.Fecha, A.CodigoCliente, A.CodigoDireccionEnvio, A.CodigoTransporte, A.Nombre, A.RazonSocial, "
    "A.Direccion, A.CodigoPostal, A.Poblacion, A.Provincia, A.Pais, A.NumeroBultos, A.PesoNeto, A.PesoBruto, "
    "A.TipoPortes";
// Serves both the reading of all the lines of a note and the TOP 1 reading in ValoresEtiqueta, so
// a line has the same fields whichever way it was reached.
const char *const ColumnasLinea = "Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, Cantidad, NumeroLote, "
                                  "Version, NumeroBultos, NumeroRegistro, LineaRegistro";

// A count read as the dataset reads a float column as an integer: truncated; 0 when it is no number.
int Cuenta(const QVariant &Valor)
{
    bool ok = false;
    const double numero = Texto(Valor).toDouble(&ok);
    // The bound keeps the conversion to int within range, and isfinite turns away texts such as
    // "nan" or "inf". So 2.9 gives 2, -2.9 gives -2, and 1000000000 gives 0.
    return ok && std::isfinite(numero) && std::fabs(numero) < 1e9 ? int(numero) : 0;
}

// A master's row, empty when the table, the row or the key is missing.
QVariantMap Maestro(const QString &Sentencia, const QVariantList &Clave)
{
    // One blank part of the key is enough to give up without a query, so callers can pass the
    // codes of a note or line as they were read, empty ones included.
    for (const QVariant &valor : Clave)
        if (Texto(valor).trimmed().isEmpty())
            return {};
    // A query that raises counts as a row not found. The label then goes out with those columns
    // empty instead of the whole run being undone.
    try {
        return bd::Fila(Sentencia, Clave, bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
}

// The masters' rows of one run, each read once: the notes of a range share
// their customers, addresses, carriers, orders and articles.
class TMaestros
{
public:
    // The key is the statement's text followed by its values, so the same code looked up in two
    // tables, or with other columns, gets separate entries. An empty result is stored as well: a
    // missing row is asked for once, and a row changed during the run is not seen.
    QVariantMap Fila(const QString &Sentencia, const QVariantList &Clave)
    {
        QString clave = Sentencia;
        // The separator keeps neighbouring values apart: without it the keys 1, 23 and 12, 3 would
        // both read 123 and share one entry.
        for (const QVariant &valor : Clave)
            clave += u'\x1f' + Texto(valor);
        const auto leida = filas_.constFind(clave);
        return leida != filas_.cend() ? *leida : *filas_.insert(clave, Maestro(Sentencia, Clave));
    }
    // The customer's own code of the article.
    QString Alternativo(qint64 Cliente, const QString &Articulo)
    {
        const QString clave = QString::number(Cliente) + u'\x1f' + Articulo;
        const auto leido = alternativos_.constFind(clave);
        if (leido != alternativos_.cend())
            return *leido;
        // Without the warehouse module, or when its answer holds no element, the code is an empty
        // text. That is stored too, so the module is asked once per customer and article.
        const QString codigo =
            MDAlmacen
                ? Texto(
                      MDAlmacen->MirarEspecificacionCliente(int(Cliente), Articulo, QStringLiteral("CodigoAlternativo"))
                          .toList()
                          .value(0))
                : QString();
        return *alternativos_.insert(clave, codigo);
    }

private:
    QHash<QString, QVariantMap> filas_;
    QHash<QString, QString> alternativos_;
};

// No value, or one that reads as an empty text.
bool SinValor(const QVariant &Valor)
{
    if (Valor.isNull())
        return true;
    // The text and date cases look inside the value because a variant can hold an empty text or an
    // invalid date without being null itself.
    switch (Valor.typeId()) {
    case QMetaType::QString:
        return Valor.toString().isEmpty();
    case QMetaType::QDateTime:
        return !Valor.toDateTime().isValid();
    // A number is a value even when it is 0, so a quantity or weight of 0 is written as 0 while a
    // null one leaves its column empty.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return false;
    default:
        return Texto(Valor).isEmpty();
    }
}

// The labels of one set share their values but the few each has of its own:
// those are put on the writer over the set's. A value SinValor finds empty
// leaves its column empty.
class TEscritorEtiquetas
{
public:
    TEscritorEtiquetas(TQVNTable &Tabla, sql::Connection &Conexion) : insercion_(Tabla, Conexion) {}
    // The values the labels of one set share (names the table has not are
    // passed over); the columns without one empty.
    void Comunes(const QVariantMap &Valores)
    {
        // Clearing first matters because the writer is reused for the whole run: a column this set
        // has no value for would otherwise keep the one of the set before.
        insercion_.Vaciar();
        for (auto it = Valores.cbegin(); it != Valores.cend(); ++it)
            if (const int posicion = insercion_.Posicion(it.key()); posicion >= 0)
                insercion_.Poner(posicion, SinValor(it.value()) ? QVariant() : it.value());
    }
    // One label of the set, with its own values; raises when it cannot be written.
    void Grabar(const QVariantMap &Propios)
    {
        // The own values go over what is already on the writer, and nothing is cleared between
        // labels. Calls within one set should therefore pass the same names, since one left out
        // would keep the previous label's value.
        for (auto it = Propios.cbegin(); it != Propios.cend(); ++it)
            insercion_.Poner(it.key(), SinValor(it.value()) ? QVariant() : it.value());
        insercion_.Grabar();
    }

private:
    TInsercionTabla insercion_;
};

// The run's labels, the table emptied first, written in one commit of the
// label table's database: one commit a label waited for the disk once per
// row. A label that fails leaves the others; a failure reading the notes
// undoes the run. The table component then shows what was written behind it.
int EnUnLote(TQVNTable &Temporal, const std::function<int(TEscritorEtiquetas &Escritor)> &Escribir)
{
    // The writer inserts through this connection, not through the table component. It is checked
    // before the table is emptied, so a table without a database raises with nothing touched.
    const std::shared_ptr<sql::Connection> conexion =
        Temporal.Database() ? Temporal.Database()->Conexion() : std::shared_ptr<sql::Connection>();
    if (!conexion)
        throw std::runtime_error("the label table is not open");
    // The emptying comes before the transaction is opened, so the transaction covers the
    // insertions alone.
    Temporal.EmptyTable();
    int escritas = 0;
    {
        // An exception out of Escribir skips the Commit, and the transaction ends with the block.
        // A cancelled run returns normally instead, so the labels written up to then are
        // committed.
        sql::Transaction lote(*conexion);
        TEscritorEtiquetas escritor(Temporal, *conexion);
        escritas = Escribir(escritor);
        lote.Commit();
    }
    // Reopening has to wait until the block above has closed the transaction, so that the
    // component reads the committed rows.
    Temporal.Close();
    Temporal.Open();
    return escritas;
}

// The notes of the ranges, in number order, with the columns asked for.
QList<QVariantMap> AlbaranesEnRangos(const char *Columnas, const TRangosEtiquetasEnvio &Rangos)
{
    // Text that is no whole number becomes 0 here, not an error. An empty upper bound would thus
    // select only notes numbered 0 or less, which is why the bounds must be checked and filled in
    // before this call.
    const auto entero = [](const QString &Texto) { return Texto.trimmed().toLongLong(); };
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    // The values are bound by position, so their order must follow the question marks: note, date,
    // customer, each with its lower bound first. Both ends of each range are included.
    return bd::Filas(
        QStringLiteral("SELECT ") + QLatin1String(Columnas) +
            QStringLiteral(" FROM ALBARAN A WHERE A.NumeroAlbaran >= ? AND A.NumeroAlbaran <= ? AND A.Fecha >= ? AND "
                           "A.Fecha <= ? AND A.CodigoCliente >= ? AND A.CodigoCliente <= ? ORDER BY A.NumeroAlbaran"),
        {entero(Rangos.DesdeAlbaran), entero(Rangos.HastaAlbaran), fecha(Rangos.DesdeFecha), fecha(Rangos.HastaFecha),
         entero(Rangos.DesdeCliente), entero(Rangos.HastaCliente)});
}

// What every label of one note or line carries.
QVariantMap ValoresEtiqueta(TModoEtiquetasEnvio Modo, const QVariantMap &Albaran, QVariantMap Linea,
                            const QString &Formato, TMaestros &Maestros)
{
    const auto a = [&](const char *Campo) { return Albaran.value(QLatin1String(Campo)); };
    QVariantMap e;
    e[QStringLiteral("EstacionDestino")] = Texto(a("Poblacion"));
    e[QStringLiteral("Consignatario")] = Texto(a("Nombre"));
    for (const char *campo :
         {"RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "TipoPortes"})
        e[QLatin1String(campo)] = Texto(a(campo));
    // The weights are passed on as read, without Entero or Texto, so decimals are kept and a null
    // weight leaves its column empty.
    e[QStringLiteral("PesoNeto")] = a("PesoNeto");
    e[QStringLiteral("PesoBruto")] = a("PesoBruto");
    const qint64 cliente = Entero(a("CodigoCliente"));
    e[QStringLiteral("NumeroAlbaran")] = Entero(a("NumeroAlbaran"));
    e[QStringLiteral("CodigoCliente")] = cliente;
    e[QStringLiteral("CodigoTransporte")] = Entero(a("CodigoTransporte"));
    e[QStringLiteral("FechaAlbaran")] = a("Fecha");
    e[QStringLiteral("Membrete")] = MembreteDocumento(Albaran);

    // The delivery address's telephone goes first. A note without an address code finds no row,
    // because Maestro stops at the blank key, and so falls to the customer's own telephone below.
    QString telefono =
        Texto(Maestros
                  .Fila(QStringLiteral("SELECT Telefono FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = "
                                       "'Envio' AND CodigoDireccion = ?"),
                        {cliente, Texto(a("CodigoDireccionEnvio"))})
                  .value(QStringLiteral("Telefono")));
    if (telefono.isEmpty())
        telefono = Texto(Maestros.Fila(QStringLiteral("SELECT Telefono FROM CLIENTE WHERE Codigo = ?"), {cliente})
                             .value(QStringLiteral("Telefono")));
    e[QStringLiteral("Telefono")] = telefono;

    // The key is the code as read, not the Entero value stored above, so a note without a carrier
    // stops at the blank-key test instead of searching for a number.
    const QVariantMap transportista = Maestros.Fila(
        QStringLiteral("SELECT Nombre, Instrucciones FROM TRANSPRT WHERE Codigo = ?"), {a("CodigoTransporte")});
    e[QStringLiteral("NombreTransporte")] = Texto(transportista.value(QStringLiteral("Nombre")));
    // A carrier can name its own print format inside its Instrucciones text, under the key
    // ImpresoEtiquetaEnvio. That one wins over the format the caller chose, so labels of one run
    // can carry different formats.
    const QString propio = ValorParametro(QStringLiteral("ImpresoEtiquetaEnvio"),
                                          Texto(transportista.value(QStringLiteral("Instrucciones"))));
    e[QStringLiteral("CodigoImpreso")] = propio.isEmpty() ? Formato : propio;

    const bool porAlbaran =
        Modo == TModoEtiquetasEnvio::PorBultosAlbaran || Modo == TModoEtiquetasEnvio::PorCantidadFija;
    // In these two modes the caller passes an empty line, so the line is read here. It goes
    // straight to Maestro and not through the cache, since each note comes by once per run.
    if (porAlbaran) {
        // The note's first line; its extended description in one line, as the SQL service gives memos.
        Linea = Maestro(QStringLiteral("SELECT TOP 1 ") + QLatin1String(ColumnasLinea) +
                            QStringLiteral(" FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"),
                        {a("NumeroAlbaran")});
        // The two-character break is replaced before the single one. The other way round, the
        // carriage return of each pair would be left in the text.
        Linea[QStringLiteral("DescripcionAmpliada")] = Texto(Linea.value(QStringLiteral("DescripcionAmpliada")))
                                                           .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                                           .replace(u'\n', u' ');
    }
    const auto l = [&](const char *Campo) { return Linea.value(QLatin1String(Campo)); };
    const QString articulo = Texto(l("CodigoArticulo"));
    // The fixed-quantity mode counts as having a line: it takes quantity, lot and version from the
    // note's first line. Labels by the note's packages leave those columns empty, as one label
    // stands for the whole note.
    const bool conLinea = Modo != TModoEtiquetasEnvio::PorBultosAlbaran;
    e[QStringLiteral("CodigoArticulo")] = articulo;
    e[QStringLiteral("Descripcion")] = Texto(l("Descripcion")) + documento::CRLF() + Texto(l("DescripcionAmpliada"));
    e[QStringLiteral("NumeroRegistro")] = l("NumeroRegistro");
    if (conLinea) {
        for (const char *campo : {"Cantidad", "NumeroLote", "Version", "LineaRegistro"})
            e[QLatin1String(campo)] = l(campo);
        e[QStringLiteral("LineaAlbaran")] = l("Linea");
    }
    // The line's NumeroRegistro leads to the order. A line without one finds no row, and the
    // order's reference and date stay empty.
    const QVariantMap pedido = Maestros.Fila(
        QStringLiteral("SELECT SuPedido, Fecha FROM PEDIDO WHERE NumeroRegistro = ?"), {l("NumeroRegistro")});
    e[QStringLiteral("SuPedido")] = Texto(pedido.value(QStringLiteral("SuPedido")));
    e[QStringLiteral("FechaPedido")] = pedido.value(QStringLiteral("Fecha"));
    // The customer's order line, NumeroOrden and supplier code are looked up only when labels go
    // by the packages of each line; the other modes leave these columns empty.
    if (Modo == TModoEtiquetasEnvio::PorBultosLinea) {
        const QVariantMap lineaPedido = Maestros.Fila(
            QStringLiteral("SELECT SuLineaPedido, NumeroOrden FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"),
            {l("NumeroRegistro"), l("LineaRegistro")});
        e[QStringLiteral("SuLineaPedido")] = Texto(lineaPedido.value(QStringLiteral("SuLineaPedido")));
        e[QStringLiteral("NumeroOrden")] = lineaPedido.value(QStringLiteral("NumeroOrden"));
        e[QStringLiteral("CodigoProveedor")] =
            Texto(Maestros.Fila(QStringLiteral("SELECT CodigoProveedor FROM CLIENTE WHERE Codigo = ?"), {cliente})
                      .value(QStringLiteral("CodigoProveedor")));
    }
    if (!articulo.isEmpty())
        e[QStringLiteral("CodigoAlternativo")] = Maestros.Alternativo(cliente, articulo);
    if (Modo != TModoEtiquetasEnvio::PorBultosAlbaran)
        e[QStringLiteral("CodigoEAN")] =
            Texto(Maestros.Fila(QStringLiteral("SELECT CodigoEAN FROM ARTICULO WHERE Codigo = ?"), {articulo})
                      .value(QStringLiteral("CodigoEAN")));
    return e;
}

} // namespace

const QString &EstructuraEtiquetasEnvio()
{
    static const QString texto = [] {
        QStringList lineas{QStringLiteral("Tabla Temporal")};
        int numero = 0;
        for (const auto &c : ColumnasEtiqueta) {
            // EstacionDestino shares CodigoImpreso's number.
            if (QLatin1String(c.Nombre) != QLatin1String("EstacionDestino"))
                ++numero;
            lineas << QStringLiteral("/C/%1/%2/%3/%4/%5")
                          .arg(numero)
                          .arg(QLatin1String(c.Nombre), QLatin1String(c.Tipo))
                          .arg(c.Longitud)
                          .arg(numero == 1 ? QStringLiteral("*/") : QString());
        }
        lineas << QStringLiteral("/I/1/<Primary>/NumeroEtiqueta");
        return lineas.join(QStringLiteral("\r\n"));
    }();
    return texto;
}

// Gives two figures: how many labels to write, and the package total that each of them shows. They
// are the same in most cases but part in the fixed-quantity mode, where the caller sets the first
// and the note the second.
TCuentaEtiquetas CuentaEtiquetas(TModoEtiquetasEnvio Modo, const QVariantMap &Albaran, const QVariantMap &Linea,
                                 const QString &CantidadFija)
{
    const int bultosAlbaran = Cuenta(Albaran.value(QStringLiteral("NumeroBultos")));
    switch (Modo) {
    case TModoEtiquetasEnvio::PorBultosAlbaran:
        // A note with no packages still gets one label, and its total is raised to 1 as well so
        // that the label reads 1 of 1.
        return {std::max(bultosAlbaran, 1), double(std::max(bultosAlbaran, 1))};
    case TModoEtiquetasEnvio::PorBultosLinea: {
        const int bultos = Cuenta(Linea.value(QStringLiteral("NumeroBultos")));
        // Here 0 is allowed: a line without packages gets no label, and the caller passes on to
        // the next line.
        return {std::max(bultos, 0), double(bultos)};
    }
    case TModoEtiquetasEnvio::PorCantidad: {
        // Quantities are truncated and then raised to at least 1, so 2.9 gives two labels, and
        // both 0.5 and 0 give one.
        const int cantidad = std::max(Cuenta(Linea.value(QStringLiteral("Cantidad"))), 1);
        return {cantidad, double(cantidad)};
    }
    case TModoEtiquetasEnvio::PorCantidadFija: {
        bool ok = false;
        const int fija = CantidadFija.trimmed().toInt(&ok);
        // With "5" typed and 3 packages on the note, five labels are written and each shows 3 as
        // the total. Text that is no whole number, or one below 1, gives one label.
        return {ok ? std::max(fija, 1) : 1, double(bultosAlbaran)};
    }
    }
    return {};
}

namespace {

int EscribirEtiquetasEnvio(TEscritorEtiquetas &Escritor, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEnvio Modo,
                           const QString &CantidadFija, const QString &Formato, const std::function<bool()> &Cancelado)
{
    const QList<QVariantMap> albaranes = AlbaranesEnRangos(ColumnasAlbaran, Rangos);
    const bool porLinea = Modo == TModoEtiquetasEnvio::PorBultosLinea || Modo == TModoEtiquetasEnvio::PorCantidad;
    TMaestros maestros;
    int numero = 1;
    for (const QVariantMap &albaran : albaranes) {
        // In the modes that go by note, the list holds a single empty line, so the loop below runs
        // exactly once per note and both kinds of mode share the same body.
        const QList<QVariantMap> filas =
            porLinea ? bd::Filas(QStringLiteral("SELECT ") + QLatin1String(ColumnasLinea) +
                                     QStringLiteral(" FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"),
                                 {albaran.value(QStringLiteral("NumeroAlbaran"))})
                     : QList<QVariantMap>{QVariantMap()};
        for (const QVariantMap &linea : filas) {
            // The cancel is polled before each line, not before each label, so a set once begun is
            // finished.
            if (Cancelado && Cancelado())
                return numero - 1;
            const TCuentaEtiquetas cuenta = CuentaEtiquetas(Modo, albaran, linea, CantidadFija);
            // Tested before ValoresEtiqueta so that a line without labels costs no lookups.
            if (cuenta.Etiquetas < 1)
                continue;
            QVariantMap valores = ValoresEtiqueta(Modo, albaran, linea, Formato, maestros);
            valores[QStringLiteral("NumeroBultos")] = cuenta.NumeroBultos;
            // A label that cannot be written is left out; the next takes its number.
            try {
                Escritor.Comunes(valores);
            } catch (const std::exception &) {
                continue;
            }
            // The package counter n advances even when a label fails, but the label number does
            // not. With three labels starting at 7 and the second failing, the rows written are
            // label 7 with counter 1 and label 8 with counter 3.
            for (int n = 1; n <= cuenta.Etiquetas; ++n) {
                try {
                    Escritor.Grabar(
                        {{QStringLiteral("NumeroEtiqueta"), numero}, {QStringLiteral("ContadorBultos"), n}});
                    ++numero;
                } catch (const std::exception &) {
                }
            }
        }
    }
    // The number starts at 1 and goes up once for each label written, so one less than it is the
    // count.
    return numero - 1;
}

} // namespace

// Returns the number of labels written, also after a cancel. It raises when the table is not open
// or when the notes cannot be read.
int GenerarEtiquetasEnvio(TQVNTable &Temporal, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEnvio Modo,
                          const QString &CantidadFija, const QString &Formato, const std::function<bool()> &Cancelado)
{
    return EnUnLote(Temporal, [&](TEscritorEtiquetas &Escritor) {
        return EscribirEtiquetasEnvio(Escritor, Rangos, Modo, CantidadFija, Formato, Cancelado);
    });
}

// ---- the packing list's labels ----

namespace {

// The packing list's label table: columns of the note's label table in its
// own order, with its own lengths for the address and the article codes.
QList<documento::TColumnaTemporal> ColumnasEtiquetaEmpaque()
{
    const QHash<QLatin1String, int> longitudes{{QLatin1String("Direccion"), 40},
                                               {QLatin1String("CodigoArticulo"), 40},
                                               {QLatin1String("CodigoAlternativo"), 40}};
    QList<documento::TColumnaTemporal> columnas;
    // The order of these names is the order of the table's columns. A name not found in
    // ColumnasEtiqueta would be dropped without notice, which is why FechaEntregaPrevista, absent
    // there, is added by hand at the end.
    for (const char *nombre :
         {"NumeroEtiqueta",    "EstacionDestino",  "Consignatario", "RazonSocial",   "Direccion",
          "CodigoPostal",      "Poblacion",        "Provincia",     "Pais",          "CodigoArticulo",
          "CodigoAlternativo", "Descripcion",      "Cantidad",      "NumeroPlano",   "Version",
          "NumeroLote",        "ContadorBultos",   "NumeroBultos",  "PesoNeto",      "PesoBruto",
          "TipoPortes",        "NumeroAlbaran",    "LineaAlbaran",  "FechaAlbaran",  "CodigoCliente",
          "CodigoTransporte",  "NombreTransporte", "SuPedido",      "SuLineaPedido", "FechaPedido",
          "NumeroOrden",       "CodigoProveedor"}) {
        // The column is taken by value, so changing its length leaves the shared definition as it
        // was. Direccion goes from 100 to 40 and CodigoArticulo from 30 to 40, while Poblacion
        // keeps its 40.
        for (documento::TColumnaTemporal columna : ColumnasEtiqueta)
            if (QLatin1String(columna.Nombre) == QLatin1String(nombre)) {
                columna.Longitud = longitudes.value(QLatin1String(nombre), columna.Longitud);
                columnas << columna;
            }
    }
    columnas << documento::TColumnaTemporal{"FechaEntregaPrevista", "ftDateTime", 0};
    return columnas;
}

// Weights are left out because the packing rows supply them, and SuPedido is taken from the note
// itself, not from the order as in the other labels.
const char *const ColumnasAlbaranEmpaque =
    "A.NumeroAlbaran, A.Fecha, A.CodigoCliente, A.CodigoTransporte, A.SuPedido, A.TipoPortes, A.NumeroBultos, "
    "A.Nombre, A.RazonSocial, A.Direccion, A.CodigoPostal, A.Poblacion, A.Provincia, A.Pais";

// Keeps the decimals that Cuenta cuts off, so 2.75 stays 2.75, which the weight sums need. A value
// that is no finite number counts as 0 and so cannot spoil a sum.
double Numero(const QVariant &Valor)
{
    bool ok = false;
    const double numero = Texto(Valor).toDouble(&ok);
    return ok && std::isfinite(numero) ? numero : 0;
}

// The running figures every label copies.
struct TCifrasEtiqueta
{
    // One instance serves the whole run and is read at the moment a label is written, so the loop
    // must set these figures before it calls grabar.
    double Cantidad = 0, PesoNeto = 0, PesoBruto = 0, NumeroBultos = 0;
    int ContadorBultos = 0;
};

// One label of the note and delivery-note line; the lookups that find nothing leave their columns empty.
void GrabarEtiquetaEmpaque(TEscritorEtiquetas &Escritor, TMaestros &Maestros, int Numero, const QVariantMap &Albaran,
                           const QVariantMap &Linea, const TCifrasEtiqueta &Cifras)
{
    const auto a = [&](const char *Campo) { return Albaran.value(QLatin1String(Campo)); };
    const auto l = [&](const char *Campo) { return Linea.value(QLatin1String(Campo)); };
    QVariantMap e;
    e[QStringLiteral("EstacionDestino")] = Texto(a("Poblacion"));
    e[QStringLiteral("Consignatario")] = Texto(a("Nombre"));
    for (const char *campo :
         {"RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "TipoPortes", "SuPedido"})
        e[QLatin1String(campo)] = Texto(a(campo));
    const qint64 cliente = Entero(a("CodigoCliente"));
    e[QStringLiteral("NumeroAlbaran")] = Entero(a("NumeroAlbaran"));
    e[QStringLiteral("CodigoCliente")] = cliente;
    e[QStringLiteral("CodigoTransporte")] = Entero(a("CodigoTransporte"));
    e[QStringLiteral("FechaAlbaran")] = a("Fecha");
    const QString articulo = Texto(l("CodigoArticulo"));
    e[QStringLiteral("CodigoArticulo")] = articulo;
    e[QStringLiteral("NumeroLote")] = Texto(l("NumeroLote"));
    e[QStringLiteral("Version")] = Texto(l("Version"));
    e[QStringLiteral("LineaAlbaran")] = l("Linea");
    e[QStringLiteral("Descripcion")] = Texto(l("Descripcion")) + documento::CRLF() + Texto(l("DescripcionAmpliada"));
    // The article must exist before the customer's code for it is asked for; an unknown or blank
    // article leaves CodigoAlternativo empty.
    if (!Maestros.Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {articulo}).isEmpty())
        e[QStringLiteral("CodigoAlternativo")] = Maestros.Alternativo(cliente, articulo);
    e[QStringLiteral("Cantidad")] = Cifras.Cantidad;
    e[QStringLiteral("ContadorBultos")] = Cifras.ContadorBultos;
    e[QStringLiteral("NumeroBultos")] = Cifras.NumeroBultos;
    e[QStringLiteral("PesoNeto")] = Cifras.PesoNeto;
    e[QStringLiteral("PesoBruto")] = Cifras.PesoBruto;
    e[QStringLiteral("NombreTransporte")] =
        Texto(Maestros.Fila(QStringLiteral("SELECT Nombre FROM TRANSPRT WHERE Codigo = ?"), {a("CodigoTransporte")})
                  .value(QStringLiteral("Nombre")));
    e[QStringLiteral("CodigoProveedor")] =
        Texto(Maestros.Fila(QStringLiteral("SELECT CodigoProveedor FROM CLIENTE WHERE Codigo = ?"), {cliente})
                  .value(QStringLiteral("CodigoProveedor")));
    // One joined row supplies the order's date and three fields of its line. If either key is
    // blank or the pair is not found, those four columns stay empty together.
    const QVariantMap pedido = Maestros.Fila(
        QStringLiteral("SELECT LP.SuLineaPedido, P.Fecha, LP.NumeroOrden, LP.FechaEntrega FROM LPEDIDO LP "
                       "INNER JOIN PEDIDO P ON P.NumeroRegistro = LP.NumeroRegistro WHERE LP.NumeroRegistro = "
                       "? AND LP.Linea = ?"),
        {l("NumeroRegistro"), l("LineaRegistro")});
    e[QStringLiteral("SuLineaPedido")] = Texto(pedido.value(QStringLiteral("SuLineaPedido")));
    e[QStringLiteral("FechaPedido")] = pedido.value(QStringLiteral("Fecha"));
    e[QStringLiteral("NumeroOrden")] = pedido.value(QStringLiteral("NumeroOrden"));
    e[QStringLiteral("FechaEntregaPrevista")] = pedido.value(QStringLiteral("FechaEntrega"));

    // The shared values are put on again for each label, even within a group, so a failure here
    // costs that label alone. The number is the sole own value, and copies of one group are
    // otherwise alike.
    Escritor.Comunes(e);
    Escritor.Grabar({{QStringLiteral("NumeroEtiqueta"), Numero}});
}

} // namespace

const QString &EstructuraEtiquetasEmpaque()
{
    static const QString texto = documento::Estructura(QStringLiteral("Tabla Temporal"), ColumnasEtiquetaEmpaque(), 1,
                                                       QStringLiteral("NumeroEtiqueta"));
    return texto;
}

namespace {

int EscribirEtiquetasEmpaque(TEscritorEtiquetas &Escritor, const TRangosEtiquetasEnvio &Rangos,
                             TModoEtiquetasEmpaque Modo, const std::function<bool()> &Cancelado)
{
    const QList<QVariantMap> albaranes = AlbaranesEnRangos(ColumnasAlbaranEmpaque, Rangos);
    // Two counters are needed because a failed label uses up its number here. The result must come
    // from escritas, since the last number can be higher than the count of rows.
    int numero = 1, escritas = 0;
    TCifrasEtiqueta cifras;
    TMaestros maestros;
    // N labels of the line with the running figures; one that cannot be written is dropped, its number too.
    const auto grabar = [&](int Etiquetas, const QVariantMap &Albaran, const QVariantMap &Linea) {
        // With three labels starting at 4 and the second failing, 4 and 6 are written, escritas
        // grows by 2 and the next label gets 7.
        for (int n = 0; n < Etiquetas; ++n, ++numero) {
            try {
                GrabarEtiquetaEmpaque(Escritor, maestros, numero, Albaran, Linea, cifras);
                ++escritas;
            } catch (const std::exception &) {
            }
        }
    };
    for (const QVariantMap &albaran : albaranes) {
        if (Cancelado && Cancelado())
            break;
        const QVariant nota = albaran.value(QStringLiteral("NumeroAlbaran"));
        // The grouping below only compares a row with the next one, so it depends on this order:
        // rows of one container, and within it of one package, must be neighbours.
        const QList<QVariantMap> filas =
            bd::Filas(QStringLiteral("SELECT * FROM LPACKING WHERE NumeroAlbaran = ? ORDER BY "
                                     "NumeroAlbaran, NumeroEnvaseContenedor, NumeroEnvase, LineaAlbaran"),
                      {nota}, bd::SiHayTabla());
        if (Modo == TModoEtiquetasEmpaque::PorContenedor) {
            cifras.PesoNeto = 0;
            cifras.NumeroBultos = 0;
        }
        for (qsizetype i = 0; i < filas.size(); ++i) {
            const QVariantMap &fila = filas[i];
            const auto f = [&](const char *Campo) { return fila.value(QLatin1String(Campo)); };
            const QVariantMap linea = Maestro(
                QStringLiteral("SELECT Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, NumeroLote, Version, "
                               "NumeroRegistro, LineaRegistro FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
                {nota, f("LineaAlbaran")});
            if (linea.isEmpty())
                continue;
            // The rows are those of one note, so its last row has no successor and cambia gives
            // true for it. The last container or package is thus closed without further code after
            // the loop.
            const QVariantMap *siguiente = i + 1 < filas.size() ? &filas[i + 1] : nullptr;
            const auto cambia = [&](const char *Campo) {
                return !siguiente || Entero(siguiente->value(QLatin1String(Campo))) != Entero(f(Campo));
            };
            switch (Modo) {
            case TModoEtiquetasEmpaque::PorContenedor: {
                // Net weight and quantity add up row by row until the container changes. Rows of 2
                // and 3 in one container followed by a row of 4 in the next give labels with net
                // weights of 5 and 4.
                cifras.PesoNeto += Numero(f("PesoNeto"));
                cifras.Cantidad += Numero(f("Cantidad"));
                const int etiquetas = Cuenta(f("CantidadEtiqContenedor"));
                // This leaves the switch, not the loop: the sums are kept and the next row adds to
                // them. The number of labels is read from the container's last row.
                if (!cambia("NumeroEnvaseContenedor") || etiquetas <= 0)
                    break;
                // The gross weight is not added up; it is taken from the row that closes the
                // container.
                cifras.PesoBruto = Numero(f("PesoBrutoConContenedor"));
                ++cifras.ContadorBultos;
                // The total is the number of different containers among all the note's packing
                // rows, whether or not each of them asks for labels. Three rows in containers 1, 1
                // and 2 give 2.
                cifras.NumeroBultos = Cuenta(bd::Fila(QStringLiteral("SELECT COUNT(DISTINCT "
                                                                     "NumeroEnvaseContenedor) AS "
                                                                     "Contenedores FROM LPACKING WHERE "
                                                                     "NumeroAlbaran = ?"),
                                                      {nota}, bd::SiHayTabla())
                                                 .value(QStringLiteral("Contenedores")));
                grabar(etiquetas, albaran, linea);
                cifras.PesoNeto = 0;
                cifras.Cantidad = 0;
                break;
            }
            case TModoEtiquetasEmpaque::PorEnvase: {
                const int etiquetas = Cuenta(f("CantidadEtiqEnvase"));
                // Both numbers are compared because a package number can come again in the next
                // container: package 1 of container 1 followed by package 1 of container 2 are two
                // packages.
                if ((!cambia("NumeroEnvase") && !cambia("NumeroEnvaseContenedor")) || etiquetas <= 0)
                    break;
                // The figures are assigned, not added up, so a package of several rows shows those
                // of its last row. The total comes from the note's own package count.
                cifras.Cantidad = Numero(f("Cantidad"));
                cifras.PesoNeto = Numero(f("PesoNeto"));
                cifras.PesoBruto = Numero(f("PesoBrutoConEnvase"));
                cifras.NumeroBultos = Cuenta(albaran.value(QStringLiteral("NumeroBultos")));
                ++cifras.ContadorBultos;
                grabar(etiquetas, albaran, linea);
                break;
            }
            case TModoEtiquetasEmpaque::PorArticulo: {
                const QVariantMap articulo =
                    maestros.Fila(QStringLiteral("SELECT MasaNeta FROM ARTICULO WHERE Codigo = ?"),
                                  {linea.value(QStringLiteral("CodigoArticulo"))});
                const int etiquetas = Cuenta(f("CantidadEtiqArticulo"));
                // There is no grouping in this mode: each packing row with a known article and a
                // positive label count gets its own labels.
                if (articulo.isEmpty() || etiquetas <= 0)
                    break;
                const double masa = Numero(articulo.value(QStringLiteral("MasaNeta")));
                cifras.Cantidad = 1;
                // Each label stands for a single unit, so the article's net mass serves as both
                // weights, with 1 as quantity and as package total. ContadorBultos is not advanced
                // in this mode and stays 0.
                cifras.PesoNeto = cifras.PesoBruto = masa;
                cifras.NumeroBultos = 1;
                grabar(etiquetas, albaran, linea);
                break;
            }
            }
        }
    }
    return escritas;
}

} // namespace

// Returns the rows really written, which can be fewer than the highest label number. A cancel
// between notes keeps the labels of the notes already done.
int GenerarEtiquetasEmpaque(TQVNTable &Temporal, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEmpaque Modo,
                            const std::function<bool()> &Cancelado)
{
    return EnUnLote(Temporal, [&](TEscritorEtiquetas &Escritor) {
        return EscribirEtiquetasEmpaque(Escritor, Rangos, Modo, Cancelado);
    });
}

} // namespace qvn
