/*
 * Fills two temporary tables with the packing lists of a set of delivery notes: one header row per
 * note, and line rows that combine each packing row of LPACKING with its note line in LALBARAN.
 * AlbaranesListaEmpaque selects the notes and Rellenar takes them one at a time, setting the
 * current note, its number and its currency decimals, which the other methods share. Cabecera must
 * post the header before Lineas runs, because Lineas goes back to it to write the totals. With
 * grouping on, Lineas either adds a line through NuevaLinea or merges the packing row into an
 * earlier one through Agregar, and both get their amounts from Importes.
 */
#include "DocumentoListaEmpaque.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <sales/DocumentoAlbaran.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>
#include <QDate>

namespace qvn {

using namespace documento;
using ventas::Importe;

// These bounds live as long as the program and start as 0 and null dates, so a value set for one
// document stays for the next until it is overwritten.
int AlbaranDesdeListaEmpaque = 0, AlbaranHastaListaEmpaque = 0;
int FacturaDesdeListaEmpaque = 0, FacturaHastaListaEmpaque = 0;
int ClienteDesdeListaEmpaque = 0, ClienteHastaListaEmpaque = 0;
QDate FechaDesdeListaEmpaque, FechaHastaListaEmpaque;

namespace {

// The shared discount and tax columns are spliced in between the literal lists. Cabecera and
// Lineas write these columns by name, so a renamed column must be renamed there too.
const QList<TColumnaTemporal> ColumnasCabecera =
    QList<TColumnaTemporal>{
        {"NumeroAlbaran", "ftInteger", 0},
        {"CodigoImpreso", "ftString", 30},
        {"NumeroCopias", "ftSmallint", 0},
        {"FechaAlbaran", "ftDateTime", 0},
        {"CodigoCliente", "ftInteger", 0},
        {"Nombre", "ftString", 40},
        {"RazonSocial", "ftString", 100},
        {"Direccion", "ftString", 40},
        {"CodigoPostal", "ftString", 20},
        {"Poblacion", "ftString", 40},
        {"Provincia", "ftString", 40},
        {"Pais", "ftString", 40},
        {"Membrete", "ftMemo", 10},
        {"CIF", "ftString", 30},
        {"CodigoAgente", "ftSmallint", 0},
        {"NombreAgente", "ftString", 40},
        {"CodigoFPago", "ftSmallint", 0},
        {"DescripcionFPago", "ftString", 40},
        {"CodigoMoneda", "ftSmallint", 0},
        {"DescripcionMoneda", "ftString", 40},
        {"AbreviaturaMoneda", "ftString", 5},
        {"Cambio", "ftFloat", 0},
        {"CodigoTransporte", "ftSmallint", 0},
        {"NombreTransporte", "ftString", 40},
        {"CodigoReexpedidor", "ftSmallint", 0},
        {"NombreReexpedidor", "ftString", 40},
        {"Reexpedidor", "ftString", 40},
        {"SuPedido", "ftString", 30},
        {"PlazoEntrega", "ftString", 30},
        {"CodigoProveedor", "ftString", 20},
        {"TipoEmbalaje", "ftString", 30},
        {"MarcasEmbalaje", "ftString", 20},
        {"NumeroBultos", "ftFloat", 0},
        {"PesoNeto", "ftFloat", 0},
        {"PesoBruto", "ftFloat", 0},
        {"Volumen", "ftFloat", 0},
    } +
    ColumnasDescuentos() +
    QList<TColumnaTemporal>{
        {"ImporteAnticipo", "ftFloat", 0},
        {"Subtotal", "ftFloat", 0},
        {"BaseImponible", "ftFloat", 0},
        {"Impuestos", "ftFloat", 0},
        {"TotalAlbaran", "ftFloat", 0},
        {"Observaciones", "ftMemo", 10},
        {"ObservacionesEmpaque", "ftMemo", 10},
        {"Incoterms", "ftString", 40},
        {"Seguros", "ftFloat", 0},
        {"Fletes", "ftFloat", 0},
        {"ImporteBruto", "ftFloat", 0},
    } +
    ColumnasImpuestos() +
    QList<TColumnaTemporal>{
        {"NumeroFactura", "ftInteger", 0},
        {"TotalContenedores", "ftInteger", 0},
        {"TotalEnvases", "ftInteger", 0},
        {"TotalCantidad", "ftFloat", 0},
    };

// LineaAlbaran and LineaPacking keep the numbers of the two source rows, while Linea is the
// document's own count. For a merged line they point at the first packing row only.
const QList<TColumnaTemporal> ColumnasLineas = {
    {"NumeroAlbaran", "ftInteger", 0},
    {"Linea", "ftSmallint", 0},
    {"LineaMemo", "ftSmallint", 0},
    {"CodigoArticulo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"NumeroPlano", "ftString", 30},
    {"Version", "ftString", 20},
    {"NumeroLote", "ftString", 20},
    {"Cantidad", "ftFloat", 0},
    {"Precio", "ftFloat", 0},
    {"Dto1", "ftFloat", 0},
    {"Dto2", "ftFloat", 0},
    {"Dto3", "ftFloat", 0},
    {"Importe", "ftFloat", 0},
    {"PrecioNeto", "ftFloat", 0},
    {"LineaAlbaran", "ftSmallint", 0},
    {"SuPedido", "ftString", 30},
    {"CodigoAlternativo", "ftString", 20},
    {"NumeroRegistro", "ftInteger", 0},
    {"LineaRegistro", "ftSmallint", 0},
    {"NumeroMovimiento", "ftInteger", 0},
    {"NumeroFactura", "ftInteger", 0},
    {"CodigoEnvaseContenedor", "ftString", 30},
    {"DescripcionContenedor", "ftString", 40},
    {"ContenedorInicial", "ftSmallint", 0},
    {"ContenedorFinal", "ftSmallint", 0},
    {"CodigoEnvase", "ftString", 30},
    {"DescripcionEnvase", "ftString", 40},
    {"CantidadEnvases", "ftFloat", 0},
    {"CantidadPorEnvase", "ftFloat", 0},
    {"NumeroEnvaseContenedor", "ftSmallint", 0},
    {"NumeroEnvase", "ftSmallint", 0},
    {"PesoNeto", "ftFloat", 0},
    {"PesoBruto", "ftFloat", 0},
    {"PesoBrutoConContenedor", "ftFloat", 0},
    {"PesoBrutoConEnvase", "ftFloat", 0},
    {"PesoNetoContenedor", "ftFloat", 0},
    {"PesoNetoEnvase", "ftFloat", 0},
    {"MedidasEnvaseContenedor", "ftString", 30},
    {"MedidasEnvase", "ftString", 30},
    {"Contenido", "ftString", 40},
    {"CodigoCliente", "ftInteger", 0},
    {"LineaPacking", "ftSmallint", 0},
};

// A code with no row in ENVASE finds an empty map, so the text comes from an empty value and the
// line is still written.
QString Descripcion(const QString &Envase)
{
    return Texto(bd::Fila(QStringLiteral("SELECT Descripcion FROM ENVASE WHERE Codigo = ?"), {Envase}, bd::SiHayTabla())
                     .value(QStringLiteral("Descripcion")));
}

// The summed net weight of the note's packing rows of a container, or of a package in it.
Decimal PesoNetoSumado(int NumeroAlbaran, const QVariant &Contenedor, const QVariant &Envase = {})
{
    // The database does the sum over LPACKING, so it covers the whole container even when Lineas
    // skips or merges some of its rows.
    QString sentencia = QStringLiteral("SELECT SUM(PesoNeto) AS PesoNeto FROM LPACKING WHERE NumeroAlbaran = ? AND "
                                       "NumeroEnvaseContenedor = ?");
    QVariantList valores{NumeroAlbaran, Contenedor};
    // The test is for a missing argument, not for zero: package number 0 still narrows the sum to
    // that package.
    if (Envase.isValid()) {
        sentencia += QStringLiteral(" AND NumeroEnvase = ?");
        valores << Envase;
    }
    return Importe(bd::Fila(sentencia, valores, bd::SiHayTabla()).value(QStringLiteral("PesoNeto")));
}

} // namespace

// The text is built on the first call and kept, so the returned reference stays valid until the
// program ends. The 1 agrees with the single key field, by which Lineas later finds the header.
const QString &EstructuraCabeceraListaEmpaque()
{
    static const QString texto =
        Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabecera, 1, QStringLiteral("NumeroAlbaran"));
    return texto;
}

// The 3 agrees with the three key fields. NuevaLinea writes LineaMemo as 0 in each row, so within
// a note it is Linea alone that keeps the keys distinct.
const QString &EstructuraLineasListaEmpaque()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineas, 3,
                                            QStringLiteral("NumeroAlbaran;Linea;LineaMemo"));
    return texto;
}

// The three conditions are joined without checking for blanks, so CondicionRangoSQL has to return
// a usable condition for an open range too, or the WHERE clause breaks. All the columns are read
// because Cabecera takes the note's fields by name from the returned map. The order by number is
// also the order in which headers are appended.
QList<QVariantMap> AlbaranesListaEmpaque(const QString &DesdeAlbaran, const QString &HastaAlbaran,
                                         const QString &DesdeCliente, const QString &HastaCliente,
                                         const QString &DesdeFecha, const QString &HastaFecha)
{
    const QString donde =
        QStringList{
            CondicionRangoSQL(QStringLiteral("NumeroAlbaran"), DesdeAlbaran, HastaAlbaran, QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoCliente"), DesdeCliente, HastaCliente, QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("Fecha"), DesdeFecha, HastaFecha, QStringLiteral("ftDateTime")),
        }
            .join(QStringLiteral(" AND "));
    return bd::Filas(QStringLiteral("SELECT * FROM ALBARAN WHERE ") + donde + QStringLiteral(" ORDER BY NumeroAlbaran"),
                     {}, bd::SiHayTabla());
}

// Both tables are held by reference, so they must outlive this object. Agrupar merges packing rows
// of the same article and packaging into one line; Lineal repeats the container and package data
// on each line instead of showing it only where it changes.
TDocumentoListaEmpaque::TDocumentoListaEmpaque(TQVNTable &Temporal, TQVNTable &LTemporal, bool Agrupar, bool Lineal)
    : Temporal(Temporal), LTemporal(LTemporal), agrupar_(Agrupar), lineal_(Lineal)
{}

void TDocumentoListaEmpaque::Rellenar(const QList<QVariantMap> &Albaranes)
{
    for (const QVariantMap &albaran : Albaranes) {
        // Lets pending events run, so a cancel request can arrive during a long fill. It is looked
        // at only between notes: the note in progress is finished and those already written stay
        // in the tables.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        albaran_ = albaran;
        numeroAlbaran_ = int(Entero(albaran.value(QStringLiteral("NumeroAlbaran"))));
        const int moneda = int(Entero(albaran.value(QStringLiteral("CodigoMoneda"))));
        // Importes rounds to these decimals, so they must be set before any line is written.
        // Without the data module two decimals are used.
        decimales_ = ModuloDatos ? ModuloDatos->DecimalesMoneda(moneda) : 2;
        Cabecera();
        Lineas();
    }
}

void TDocumentoListaEmpaque::Cabecera()
{
    const auto valor = [this](const char *Campo) { return albaran_.value(QLatin1String(Campo)); };
    Temporal.Append();
    Poner(Temporal, QStringLiteral("NumeroAlbaran"), numeroAlbaran_);
    Poner(Temporal, QStringLiteral("NumeroCopias"), 1);
    Poner(Temporal, QStringLiteral("FechaAlbaran"), valor("Fecha"));
    // These fields have the same name in ALBARAN and in the temporary table. FechaAlbaran is set
    // apart because its source is called Fecha.
    for (const char *campo : {"CodigoCliente", "Nombre",           "RazonSocial",       "Direccion",
                              "CodigoPostal",  "Poblacion",        "Provincia",         "Pais",
                              "CIF",           "CodigoAgente",     "CodigoFPago",       "CodigoMoneda",
                              "PlazoEntrega",  "CodigoTransporte", "CodigoReexpedidor", "Reexpedidor",
                              "SuPedido",      "TipoEmbalaje",     "MarcasEmbalaje",    "TipoPortes",
                              "Incoterms",     "Observaciones"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    for (const char *campo :
         {"Cambio", "NumeroBultos", "PesoNeto", "PesoBruto", "Volumen", "DtoPPago", "RgoFinanciacion", "DtoComercial",
          "DtoEspecial", "ImporteEmbalaje", "ImportePortes", "ImporteAnticipo", "Seguros", "Fletes"})
        PonerImporte(Temporal, QLatin1String(campo), Importe(valor(campo)));
    Poner(Temporal, QStringLiteral("Membrete"), MembreteDocumento(albaran_));

    const qint64 codigoCliente = Entero(valor("CodigoCliente"));
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT CodigoProveedor, CIF, Instrucciones FROM CLIENTE WHERE Codigo = ?"),
                 {codigoCliente}, bd::SiHayTabla());
    // When the customer does not exist, CodigoProveedor and CodigoImpreso are left unset and the
    // CIF stays as the note has it.
    if (!cliente.isEmpty()) {
        Poner(Temporal, QStringLiteral("CodigoProveedor"), cliente.value(QStringLiteral("CodigoProveedor")));
        // The CIF stored in the note wins; the customer's only fills a blank, so a note keeps the
        // one it was made with.
        if (Texto(valor("CIF")).isEmpty())
            Poner(Temporal, QStringLiteral("CIF"), cliente.value(QStringLiteral("CIF")));
        // The form code is a named parameter inside the customer's Instrucciones text, not a
        // column of its own.
        Poner(Temporal, QStringLiteral("CodigoImpreso"),
              ValorParametro(QStringLiteral("ImpresoListaEmpaque"),
                             Texto(cliente.value(QStringLiteral("Instrucciones")))));
    }
    // Each entry gives the column to fill, the table and field to read, and the note's field that
    // holds the code. MONEDA appears twice for two fields of one currency, TRANSPRT twice for two
    // different codes of the note.
    const struct
    {
        const char *Columna, *Tabla, *CampoNombre, *Codigo;
    } nombres[] = {
        {"NombreAgente", "AGENTE", "Nombre", "CodigoAgente"},
        {"DescripcionFPago", "FPAGO", "Descripcion", "CodigoFPago"},
        {"DescripcionMoneda", "MONEDA", "Descripcion", "CodigoMoneda"},
        {"AbreviaturaMoneda", "MONEDA", "Abreviatura", "CodigoMoneda"},
        {"NombreTransporte", "TRANSPRT", "Nombre", "CodigoTransporte"},
        {"NombreReexpedidor", "TRANSPRT", "Nombre", "CodigoReexpedidor"},
    };
    for (const auto &n : nombres)
        Poner(Temporal, QLatin1String(n.Columna),
              Nombre(QLatin1String(n.Tabla), QLatin1String(n.CampoNombre), valor(n.Codigo)));
    // Taken from a named parameter within the note's Observaciones, which are also copied whole to
    // their own column above.
    Poner(Temporal, QStringLiteral("ObservacionesEmpaque"),
          ValorParametro(QStringLiteral("Observaciones de Lista de Empaque"), Texto(valor("Observaciones"))));
    // Has to come before Post, while the header row is still open for writing.
    PonerTotalesAlbaran(Temporal, numeroAlbaran_);
    Temporal.Post();
}

void TDocumentoListaEmpaque::Lineas()
{
    // The packing numbers are numeric, so "@" equals none of them and the first row counts as a
    // new container and package. Resetting it here makes container 1 of the next note show its
    // data again, even if the previous note ended in its own container 1.
    envaseAnterior_ = contenedorAnterior_ = QStringLiteral("@");
    contador_ = 1;
    escritas_.clear();
    totalContenedores_ = totalEnvases_ = 0;
    totalCantidad_ = Decimal();
    // NuevaLinea detects a new container or package by comparing with the row before, and Agregar
    // takes the latest container as the final one; both depend on this order.
    const QList<QVariantMap> filas =
        bd::Filas(QStringLiteral("SELECT * FROM LPACKING WHERE NumeroAlbaran = ? ORDER BY NumeroAlbaran, "
                                 "NumeroEnvaseContenedor, NumeroEnvase, LineaAlbaran"),
                  {numeroAlbaran_}, bd::SiHayTabla());
    for (const QVariantMap &fila : filas) {
        const QVariantMap linea =
            bd::Fila(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroAlbaran = ? AND "
                                    "Linea = ?"),
                     {numeroAlbaran_, fila.value(QStringLiteral("LineaAlbaran"))}, bd::SiHayTabla());
        // A packing row whose note line does not exist gives no line and adds nothing to the
        // totals.
        if (linea.isEmpty())
            continue;
        // Character 1 separates the parts so that different codes cannot run together: "A" with
        // "BC" and "AB" with "C" would otherwise both give "ABC". Price and discounts are not in
        // the key, so a merged line keeps those of its first row.
        const QString grupo = Texto(linea.value(QStringLiteral("CodigoArticulo"))) + QChar(1) +
                              Texto(fila.value(QStringLiteral("CodigoEnvaseContenedor"))) + QChar(1) +
                              Texto(fila.value(QStringLiteral("CodigoEnvase")));
        try {
            // Searched once and used again after NuevaLinea, which does not touch escritas_, so
            // the iterator still tells whether the group was new.
            const auto escrita = escritas_.find(grupo);
            if (agrupar_ && escrita != escritas_.end())
                Agregar(escrita->second, fila);
            else
                NuevaLinea(fila, linea);
            // Reached only if NuevaLinea did not throw, so a group is remembered only once its
            // line exists. A group that failed is tried again as a new line with its next packing
            // row.
            if (agrupar_ && escrita == escritas_.end()) {
                const auto valor = [&](const QVariantMap &Origen, const char *Campo) {
                    return Importe(Origen.value(QLatin1String(Campo)));
                };
                const bool conContenedor = !Texto(fila.value(QStringLiteral("CodigoEnvaseContenedor"))).isEmpty();
                escritas_[grupo] = {contador_ - 1,
                                    valor(fila, "Cantidad"),
                                    valor(linea, "Precio"),
                                    valor(linea, "Dto1"),
                                    valor(linea, "Dto2"),
                                    valor(linea, "Dto3"),
                                    valor(fila, "PesoNeto"),
                                    valor(fila, conContenedor ? "PesoBrutoConContenedor" : "PesoBrutoConEnvase"),
                                    1};
            }
            // Comes after the write inside the try, so a row that throws is not counted.
            Totales(fila);
        } catch (const std::exception &) {
            // A line that cannot be written is left out of the document.
            if (LTemporal.State() != TDataSetState::dsBrowse)
                LTemporal.Cancel();
        }
    }
    // The header was posted by Cabecera, so it has to be found and reopened. A note without
    // packing rows keeps its three totals unset rather than zero.
    if (Temporal.Locate(QStringLiteral("NumeroAlbaran"), numeroAlbaran_) && !filas.isEmpty()) {
        Temporal.Edit();
        Poner(Temporal, QStringLiteral("TotalContenedores"), totalContenedores_);
        Poner(Temporal, QStringLiteral("TotalEnvases"), totalEnvases_);
        PonerImporte(Temporal, QStringLiteral("TotalCantidad"), totalCantidad_);
        Temporal.Post();
    }
}

// Writes one packing row as a new line. The counter moves on only after Post, so when a write
// throws, its number goes to the next line and the numbering has no gap.
void TDocumentoListaEmpaque::NuevaLinea(const QVariantMap &Fila, const QVariantMap &Linea)
{
    const auto fila = [&Fila](const char *Campo) { return Fila.value(QLatin1String(Campo)); };
    const auto linea = [&Linea](const char *Campo) { return Linea.value(QLatin1String(Campo)); };
    const QString articulo = Texto(linea("CodigoArticulo"));
    LTemporal.Append();
    Poner(LTemporal, QStringLiteral("NumeroAlbaran"), numeroAlbaran_);
    Poner(LTemporal, QStringLiteral("Linea"), contador_);
    Poner(LTemporal, QStringLiteral("LineaMemo"), 0);
    for (const char *campo : {"CodigoArticulo", "NumeroLote", "Version", "LineaAlbaran", "NumeroRegistro",
                              "LineaRegistro", "NumeroMovimiento", "NumeroFactura"})
        Poner(LTemporal, QLatin1String(campo), linea(campo));
    // Must follow the loop above, which also writes this column from a field of the same name; the
    // note line's own number is the one that has to remain.
    Poner(LTemporal, QStringLiteral("LineaAlbaran"), linea("Linea"));
    Poner(LTemporal, QStringLiteral("Descripcion"),
          Texto(linea("Descripcion")) + CRLF() + Texto(linea("DescripcionAmpliada")));
    Poner(LTemporal, QStringLiteral("Contenido"), articulo + QStringLiteral(" - ") + Texto(linea("Descripcion")));

    const QVariantMap maestro =
        bd::Fila(QStringLiteral("SELECT Codigo, CodigoAlternativo FROM ARTICULO WHERE Codigo = ?"), {articulo},
                 bd::SiHayTabla());
    // For an article that is not in ARTICULO, the plan number and alternative code are not looked
    // up at all.
    if (!maestro.isEmpty()) {
        const QVariantList especificacion =
            MDAlmacen ? MDAlmacen
                            ->MirarEspecificacionCliente(int(Entero(albaran_.value(QStringLiteral("CodigoCliente")))),
                                                         articulo, QStringLiteral("NumeroPlano;CodigoAlternativo"))
                            .toList()
                      : QVariantList();
        // The result comes as a list in the order of the requested names. A missing module or a
        // value that is not a list gives an empty one, which this size check turns away.
        if (especificacion.size() >= 2) {
            Poner(LTemporal, QStringLiteral("NumeroPlano"), especificacion.at(0));
            Poner(LTemporal, QStringLiteral("CodigoAlternativo"), especificacion.at(1));
        }
        // The customer's own alternative code has priority; the article's general one is used only
        // when that left the column blank.
        if (LTemporal.FieldByName(QStringLiteral("CodigoAlternativo"))->AsString().isEmpty())
            Poner(LTemporal, QStringLiteral("CodigoAlternativo"), maestro.value(QStringLiteral("CodigoAlternativo")));
    }
    for (const char *campo : {"Precio", "Dto1", "Dto2", "Dto3"})
        PonerImporte(LTemporal, QLatin1String(campo), Importe(linea(campo)));
    const Decimal cantidad = Importe(fila("Cantidad"));
    PonerImporte(LTemporal, QStringLiteral("Cantidad"), cantidad);
    // The leading 0 stands in for the line number, which Importes does not read. It writes into
    // the open row, so it has to be called before Post.
    Importes({0, cantidad, Importe(linea("Precio")), Importe(linea("Dto1")), Importe(linea("Dto2")),
              Importe(linea("Dto3"))});

    // A note line with NumeroRegistro 0 has no order, so the query is spared. The column then ends
    // in one of three ways: blank without an order, the note's SuPedido when the order has none,
    // and otherwise the order's own.
    const QVariantMap pedido = Entero(linea("NumeroRegistro")) == 0
                                   ? QVariantMap()
                                   : bd::Fila(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"),
                                              {linea("NumeroRegistro")}, bd::SiHayTabla());
    const QString suPedido = Texto(pedido.value(QStringLiteral("SuPedido")));
    Poner(LTemporal, QStringLiteral("SuPedido"),
          pedido.isEmpty()     ? QString()
          : suPedido.isEmpty() ? Texto(albaran_.value(QStringLiteral("SuPedido")))
                               : suPedido);

    // The gross weight includes the container when there is one, and otherwise only the package.
    // Lineas and Agregar choose the same way, so the weights added up in a merged line are of one
    // kind.
    const bool conContenedor = !Texto(fila("CodigoEnvaseContenedor")).isEmpty();
    for (const char *campo : {"CodigoEnvaseContenedor", "MedidasEnvaseContenedor", "CodigoEnvase", "MedidasEnvase",
                              "NumeroEnvaseContenedor", "NumeroEnvase"})
        Poner(LTemporal, QLatin1String(campo), fila(campo));
    for (const char *campo : {"PesoBrutoConEnvase", "PesoBrutoConContenedor", "PesoNeto"})
        PonerImporte(LTemporal, QLatin1String(campo), Importe(fila(campo)));
    Poner(LTemporal, QStringLiteral("LineaPacking"), fila("Linea"));
    Poner(LTemporal, QStringLiteral("DescripcionContenedor"), Descripcion(Texto(fila("CodigoEnvaseContenedor"))));
    Poner(LTemporal, QStringLiteral("DescripcionEnvase"), Descripcion(Texto(fila("CodigoEnvase"))));
    PonerImporte(LTemporal, QStringLiteral("CantidadPorEnvase"), cantidad);
    PonerImporte(LTemporal, QStringLiteral("PesoBruto"),
                 Importe(fila(conContenedor ? "PesoBrutoConContenedor" : "PesoBrutoConEnvase")));
    // Each packing row counts as one package; Agregar adds one for each row it merges.
    Poner(LTemporal, QStringLiteral("CantidadEnvases"), 1);
    // First and final container start equal and Agregar moves only the final one. Rows merged from
    // containers 2, 3 and 5 read 2 to 5, so the range can include containers without the article.
    Poner(LTemporal, QStringLiteral("ContenedorInicial"), fila("NumeroEnvaseContenedor"));
    Poner(LTemporal, QStringLiteral("ContenedorFinal"), fila("NumeroEnvaseContenedor"));
    Poner(LTemporal, QStringLiteral("CodigoCliente"), albaran_.value(QStringLiteral("CodigoCliente")));

    // Shows container and package data only where they change. For container and package pairs
    // 1/1, 1/1, 1/2, 2/1, the first line shows both, the second neither, the third only the
    // package and the fourth both. Rows merged by Agregar do not pass here, so the comparison is
    // with the last new line.
    if (!lineal_) {
        const QString contenedor = Texto(fila("NumeroEnvaseContenedor")), envase = Texto(fila("NumeroEnvase"));
        // Everything is cleared first and refilled below on a change. The packaging codes are not
        // cleared, because Agregar reads CodigoEnvaseContenedor back from the written line.
        for (const char *campo : {"MedidasEnvaseContenedor", "DescripcionContenedor", "MedidasEnvase",
                                  "DescripcionEnvase", "PesoBrutoConEnvase", "PesoBrutoConContenedor", "PesoNetoEnvase",
                                  "PesoNetoContenedor", "NumeroEnvaseContenedor", "NumeroEnvase"})
            LTemporal.FieldByName(QLatin1String(campo))->Clear();
        if (contenedor != contenedorAnterior_) {
            Poner(LTemporal, QStringLiteral("NumeroEnvaseContenedor"), fila("NumeroEnvaseContenedor"));
            Poner(LTemporal, QStringLiteral("MedidasEnvaseContenedor"), fila("MedidasEnvaseContenedor"));
            Poner(LTemporal, QStringLiteral("DescripcionContenedor"),
                  Descripcion(Texto(fila("CodigoEnvaseContenedor"))));
            PonerImporte(LTemporal, QStringLiteral("PesoBrutoConContenedor"), Importe(fila("PesoBrutoConContenedor")));
            // The weight of the whole container, not of this line. It is worked out only here, so
            // the linear layout does not get it.
            PonerImporte(LTemporal, QStringLiteral("PesoNetoContenedor"),
                         PesoNetoSumado(numeroAlbaran_, fila("NumeroEnvaseContenedor")));
        }
        // Package numbers can start again in each container, so going from container 1, package 1
        // to container 2, package 1 must count as a new package although the number is the same.
        if (contenedor != contenedorAnterior_ || envase != envaseAnterior_) {
            Poner(LTemporal, QStringLiteral("NumeroEnvase"), fila("NumeroEnvase"));
            Poner(LTemporal, QStringLiteral("MedidasEnvase"), fila("MedidasEnvase"));
            Poner(LTemporal, QStringLiteral("DescripcionEnvase"), Descripcion(Texto(fila("CodigoEnvase"))));
            PonerImporte(LTemporal, QStringLiteral("PesoBrutoConEnvase"), Importe(fila("PesoBrutoConEnvase")));
            PonerImporte(LTemporal, QStringLiteral("PesoNetoEnvase"),
                         PesoNetoSumado(numeroAlbaran_, fila("NumeroEnvaseContenedor"), fila("NumeroEnvase")));
        }
        // Updated only after both tests; setting the container earlier would hide its change from
        // the package test.
        contenedorAnterior_ = contenedor;
        envaseAnterior_ = envase;
    }
    LTemporal.Post();
    ++contador_;
}

// Adds a packing row to a line already written. The running sums live in Escrita, which refers to
// the entry in escritas_, and the table row is overwritten from them, so rounding done by the
// table does not build up.
void TDocumentoListaEmpaque::Agregar(TLineaEscrita &Escrita, const QVariantMap &Fila)
{
    const auto fila = [&Fila](const char *Campo) { return Fila.value(QLatin1String(Campo)); };
    // Read again: the stored quotient of PrecioNeto differs from the one posted.
    LTemporal.Refresh();
    // Leaves before any sum changes, so the stored sums still match the line as it was written.
    if (!LTemporal.Locate(QStringLiteral("NumeroAlbaran;Linea"), QVariantList{numeroAlbaran_, Escrita.Linea}))
        return;
    Escrita.Cantidad = Escrita.Cantidad + Importe(fila("Cantidad"));
    Escrita.PesoNeto = Escrita.PesoNeto + Importe(fila("PesoNeto"));
    const bool conContenedor = !LTemporal.FieldByName(QStringLiteral("CodigoEnvaseContenedor"))->AsString().isEmpty();
    Escrita.PesoBruto =
        Escrita.PesoBruto + Importe(fila(conContenedor ? "PesoBrutoConContenedor" : "PesoBrutoConEnvase"));
    Escrita.CantidadEnvases += 1;
    LTemporal.Edit();
    PonerImporte(LTemporal, QStringLiteral("Cantidad"), Escrita.Cantidad);
    // The amount is worked out again from the total quantity instead of adding rounded amounts.
    // With two decimals, three rows of 1 at 0.333 would add up to 0.33 + 0.33 + 0.33 = 0.99, while
    // 3 x 0.333 rounds to 1.00.
    Importes(Escrita);
    PonerImporte(LTemporal, QStringLiteral("PesoNeto"), Escrita.PesoNeto);
    PonerImporte(LTemporal, QStringLiteral("PesoBruto"), Escrita.PesoBruto);
    Poner(LTemporal, QStringLiteral("CantidadEnvases"), Escrita.CantidadEnvases);
    Poner(LTemporal, QStringLiteral("ContenedorFinal"), fila("NumeroEnvaseContenedor"));
    LTemporal.Post();
}

// Applies the three discounts one on top of the other, rounding after each step. With two
// decimals, 3 at 9.99 is 29.97; 10 % off gives 26.973, kept as 26.97; 5 % off gives 25.6215, kept
// as 25.62; a third discount of 0 changes nothing. The net price is then 25.62 / 3 = 8.54. Summing
// the discounts into one 15 % would give 25.47.
void TDocumentoListaEmpaque::Importes(const TLineaEscrita &Escrita)
{
    Decimal importe = RedondearDecimales(decimales_, Escrita.Precio * Escrita.Cantidad);
    for (const Decimal &dto : {Escrita.Dto1, Escrita.Dto2, Escrita.Dto3})
        importe = RedondearDecimales(decimales_, importe * (Decimal(1) - dto.Divided(Decimal(100), 10)));
    PonerImporte(LTemporal, QStringLiteral("Importe"), importe);
    // Avoids dividing by zero; with no quantity PrecioNeto is left as the row had it.
    if (!Escrita.Cantidad.IsZero())
        PonerImporte(LTemporal, QStringLiteral("PrecioNeto"), importe.Divided(Escrita.Cantidad, 10));
}

void TDocumentoListaEmpaque::Totales(const QVariantMap &Fila)
{
    // Takes the highest container number, not a count of different ones: rows in containers 1, 2
    // and 5 give 5. Container numbers therefore need to run on from 1 for this to equal the number
    // of containers.
    totalContenedores_ =
        std::max(totalContenedores_, int(Entero(Fila.value(QStringLiteral("NumeroEnvaseContenedor")))));
    // Counts packing rows, so a package with two articles in two rows adds two.
    totalEnvases_ += 1;
    totalCantidad_ = totalCantidad_ + Importe(Fila.value(QStringLiteral("Cantidad")));
}

} // namespace qvn
