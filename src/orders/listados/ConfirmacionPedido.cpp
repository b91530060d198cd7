/*
 * Fills two temporary tables, one with a row per order and one with a row per order line, from
 * which the order confirmation is printed. Rellenar empties both, turns the ranges into one
 * condition and reads orders, lines and, for a valued run, totals with it; then it writes order by
 * order through RellenarCabecera and RellenarLineas. Customer data, master names and article codes
 * are cached during the run and dropped when the next one starts. Rows are read and written by
 * position, so the enums, the name arrays and the order of the loops must agree. Last, the figures
 * the run has no value for are set to NULL.
 */
#include "ConfirmacionPedido.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/AccesoEmpresa.h>
#include <orders/MDPedidos.h>
#include <orders/TotalesPedido.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <sales/DocumentoFactura.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>
#include <string_view>

namespace qvn {

using namespace ventas;

namespace {

// An entry such as /C/6/Nombre/ftString/40/ gives the column's number, name, type and length; the
// columns marked * are those of the primary index. RellenarCabecera looks its columns up by name
// and raises an error for one that is absent, so renaming a column here means renaming it there
// too.
const char *const TextoCabecera = R"(
Tabla Temporal 1
/C/1/NumeroRegistro/ftInteger/0/*/
/C/2/NumeroCopias/ftSmallInt/0/
/C/3/CodigoImpreso/ftString/20/
/C/4/FechaPedido/ftDateTime/0/
/C/5/CodigoCliente/ftInteger/0/
/C/6/Nombre/ftString/40/
/C/7/RazonSocial/ftString/100/
/C/8/Direccion/ftString/100/
/C/9/CodigoPostal/ftString/20/
/C/10/Poblacion/ftString/40/
/C/11/Provincia/ftString/40/
/C/12/Pais/ftString/40/
/C/13/Membrete/ftMemo/10/
/C/14/CIF/ftString/30/
/C/15/CodigoAgente/ftSmallInt/0/
/C/16/NombreAgente/ftString/40/
/C/17/CodigoFPago/ftSmallInt/0/
/C/18/DescripcionFPago/ftString/40/
/C/19/CodigoMoneda/ftSmallInt/0/
/C/20/DescripcionMoneda/ftString/40/
/C/21/AbreviaturaMoneda/ftString/5/
/C/22/Cambio/ftFloat/0/
/C/23/CodigoTransporte/ftFloat/0/
/C/24/NombreTransporte/ftString/40/
/C/25/CodigoReexpedidor/ftSmallInt/0/
/C/26/NombreReexpedidor/ftString/40/
/C/27/Reexpedidor/ftString/40/
/C/28/PlazoEntrega/ftString/30/
/C/29/SuPedido/ftString/30/
/C/30/TipoPortes/ftString/10/
/C/31/TipoEmbalaje/ftString/30/
/C/32/MarcasEmbalaje/ftString/20/
/C/33/NumeroBultos/ftFloat/0/
/C/34/PesoNeto/ftFloat/0/
/C/35/PesoBruto/ftFloat/0/
/C/36/Volumen/ftFloat/0/
/C/37/EstadoGlobal/ftString/10/
/C/38/DtoPPago/ftFloat/0/
/C/39/ImporteDtoPPago/ftFloat/0/
/C/40/RgoFinanciacion/ftFloat/0/
/C/41/ImporteRgoFinanciacion/ftFloat/0/
/C/42/DtoComercial/ftFloat/0/
/C/43/ImporteDtoComercial/ftFloat/0/
/C/44/DtoEspecial/ftFloat/0/
/C/45/ImporteDtoEspecial/ftFloat/0/
/C/46/ImporteEmbalaje/ftFloat/0/
/C/47/ImportePortes/ftFloat/0/
/C/48/ImporteAnticipo/ftFloat/0/
/C/49/Subtotal/ftFloat/0/
/C/50/BaseImponible/ftFloat/0/
/C/51/Impuestos/ftFloat/0/
/C/52/TotalPedido/ftFloat/0/
/C/53/BaseImponible1/ftFloat/0/
/C/54/PorcentajeIVA1/ftFloat/0/
/C/55/ImporteIVA1/ftFloat/0/
/C/56/PorcentajeRgo1/ftFloat/0/
/C/57/ImporteRgo1/ftFloat/0/
/C/58/BaseImponible2/ftFloat/0/
/C/59/PorcentajeIVA2/ftFloat/0/
/C/60/ImporteIVA2/ftFloat/0/
/C/61/PorcentajeRgo2/ftFloat/0/
/C/62/ImporteRgo2/ftFloat/0/
/C/63/BaseImponible3/ftFloat/0/
/C/64/PorcentajeIVA3/ftFloat/0/
/C/65/ImporteIVA3/ftFloat/0/
/C/66/PorcentajeRgo3/ftFloat/0/
/C/67/ImporteRgo3/ftFloat/0/
/C/68/Observaciones/ftMemo/10/
/C/69/ObservacionesPedido/ftMemo/10/
/C/70/Incoterms/ftString/40/
/C/71/Seguros/ftFloat/0/
/C/72/Fletes/ftFloat/0/
/C/73/RealizadoPor/ftInteger/0/
/C/74/NombreRealizadoPor/ftString/40/
/C/75/FechaRealizacion/ftDateTime/0/
/C/76/AprobadoPor/ftInteger/0/
/C/77/NombreAprobadoPor/ftString/40/
/C/78/FechaAprobacion/ftDateTime/0/
/C/79/CodigoBanco/ftSmallInt/0/
/C/80/CodigoResponsableCuenta/ftInteger/0/
/C/81/NombreResponsableCuenta/ftString/40/
/I/1/<Primary>/NumeroRegistro
)";

// The key is the order, Linea and LineaMemo. Linea is a number counted afresh while writing, and
// the line's number in the order itself goes to LineaRegistro.
const char *const TextoLineas = R"(
Tabla Temporal 2
/C/1/NumeroRegistro/ftInteger/0/*/
/C/2/Linea/ftSmallint/0/*/
/C/3/LineaMemo/ftSmallint/0/*/
/C/4/CodigoArticulo/ftString/30/
/C/5/Descripcion/ftMemo/10/
/C/6/DescripcionAmpliada/ftMemo/10/
/C/7/Cantidad/ftFloat/0/
/C/8/Precio/ftFloat/0/
/C/9/Dto1/ftFloat/0/
/C/10/Dto2/ftFloat/0/
/C/11/Dto3/ftFloat/0/
/C/12/Importe/ftFloat/0/
/C/13/SuLineaPedido/ftString/20/
/C/14/FechaEntrega/ftDateTime/0/
/C/15/PorcentajeIVA/ftFloat/0/
/C/16/PorcentajeRgo/ftFloat/0/
/C/17/Estado/ftString/10/
/C/18/NumeroOrden/ftInteger/0/
/C/19/Version/ftString/20/
/C/20/LineaRegistro/ftSmallint/0/
/C/21/PrecioNeto/ftFloat/0/
/C/22/CodigoAlternativo/ftString/30/
/C/23/CodigoAlternativo2/ftString/30/
/C/24/VersionAlternativa/ftString/6/
/C/25/CodigoEnvaseInterno/ftString/30/
/C/26/CantidadPendienteEnviar/ftFloat/0/
/I/1/<Primary>/NumeroRegistro;Linea;LineaMemo
)";

using documento::Texto;

// The columns of an order line the confirmation reads, in its statement's
// order, and last what is still to ship of it.
enum TColumnaLeida
{
    // These values index the rows LineasPedidos collects. A new column has to be added at the same
    // place in ColumnasLeidas, and inside the copied stretch also in the names of RellenarLineas.
    // lPendiente has no name in the array because an expression appended to the SELECT supplies
    // it.
    lNumeroRegistro,
    lLinea,
    lCodigoArticulo,
    lDescripcion,
    lCantidad,
    lDescripcionAmpliada, // from here to lPorcentajeRgo, the line's columns the line table copies, in its order
    lSuLineaPedido,
    lFechaEntrega,
    lEstado,
    lNumeroOrden,
    lVersion,
    lPrecio,
    lDto1,
    lDto2,
    lDto3,
    lImporte,
    lPorcentajeIVA,
    lPorcentajeRgo,
    lPendiente
};
const char *const ColumnasLeidas[] = {
    "NumeroRegistro", "Linea",        "CodigoArticulo", "Descripcion", "Cantidad",      "DescripcionAmpliada",
    "SuLineaPedido",  "FechaEntrega", "Estado",         "NumeroOrden", "Version",       "Precio",
    "Dto1",           "Dto2",         "Dto3",           "Importe",     "PorcentajeIVA", "PorcentajeRgo"};
// Compares counts, 18 names against lPendiente = 18; two names swapped in the array would still
// compile.
static_assert(std::size(ColumnasLeidas) == lPendiente);

// The columns of an order the header reads, in its statement's order: first
// those the header table copies under the same name, then the rest.
enum TColumnaPedido
{
    pCodigoCliente,
    pNombre, // from here to pCodigoReexpedidor, and pCodigoResponsableCuenta: the letterhead and the names
    pCodigoReexpedidor = 13,
    pObservaciones = 24,
    pCodigoResponsableCuenta = 26,
    // Follows 26 and so is 27, which makes it the end of the loops over the copied columns 0 to
    // 26.
    pNumeroRegistro, // the copied columns end here
    pFecha,
    pCIF,
    pEstado,
    pDtoPPago, // from here to the last, the figures of a valued order
    // One past the last column and so the count of them: pDtoPPago is 31, its 9 figures run from
    // DtoPPago to Fletes, and 31 + 9 = 40.
    pUltima = pDtoPPago + 9
};
// Serves both as the SELECT list over PEDIDO and as the names looked up in the header table. The
// copied columns and the valued figures must therefore exist under the same name in both;
// NumeroRegistro, Fecha, CIF and Estado are put one by one. It is constexpr so that the checks
// below can read it while compiling.
constexpr const char *ColumnasPedido[] = {"CodigoCliente",
                                          "Nombre",
                                          "RazonSocial",
                                          "Direccion",
                                          "CodigoPostal",
                                          "Poblacion",
                                          "Provincia",
                                          "Pais",
                                          "CodigoAgente",
                                          "CodigoFPago",
                                          "CodigoMoneda",
                                          "Cambio",
                                          "CodigoTransporte",
                                          "CodigoReexpedidor",
                                          "Reexpedidor",
                                          "PlazoEntrega",
                                          "SuPedido",
                                          "TipoPortes",
                                          "TipoEmbalaje",
                                          "MarcasEmbalaje",
                                          "NumeroBultos",
                                          "PesoNeto",
                                          "PesoBruto",
                                          "Volumen",
                                          "Observaciones",
                                          "Incoterms",
                                          "CodigoResponsableCuenta",
                                          "NumeroRegistro",
                                          "Fecha",
                                          "CIF",
                                          "Estado",
                                          "DtoPPago",
                                          "RgoFinanciacion",
                                          "DtoComercial",
                                          "DtoEspecial",
                                          "ImporteEmbalaje",
                                          "ImportePortes",
                                          "ImporteAnticipo",
                                          "Seguros",
                                          "Fletes"};
static_assert(std::size(ColumnasPedido) == pUltima);
// The columns numbered by hand above name what they say.
constexpr bool ColumnaPedido(TColumnaPedido Columna, std::string_view Nombre)
{
    // Comparing with a string_view compares the characters; two const char pointers would compare
    // addresses.
    return ColumnasPedido[Columna] == Nombre;
}
static_assert(ColumnaPedido(pNombre, "Nombre") && ColumnaPedido(pCodigoReexpedidor, "CodigoReexpedidor") &&
              ColumnaPedido(pObservaciones, "Observaciones") &&
              ColumnaPedido(pCodigoResponsableCuenta, "CodigoResponsableCuenta") &&
              ColumnaPedido(pNumeroRegistro, "NumeroRegistro") && ColumnaPedido(pEstado, "Estado") &&
              ColumnaPedido(pDtoPPago, "DtoPPago"));

// The order's columns the letterhead and the masters' names are made of, by name.
QVariantMap DocumentoPedido(const QVariantList &Pedido)
{
    // Holds 14 entries, columns 1 to 13 and 26, among them the six codes PonerNombresConfirmacion
    // looks up. A code added there must be added here too, or its name is asked for with a null
    // code.
    QVariantMap documento;
    for (int c = pNombre; c <= pCodigoReexpedidor; ++c)
        documento.insert(QLatin1String(ColumnasPedido[c]), Pedido[c]);
    documento.insert(QLatin1String(ColumnasPedido[pCodigoResponsableCuenta]), Pedido[pCodigoResponsableCuenta]);
    return documento;
}

} // namespace

namespace {

bool SinValorConfirmacion(const QVariant &Valor)
{
    // Zero counts as a value and is put as 0; null and the empty text are what is taken as none.
    return Valor.isNull() || (Valor.typeId() == QMetaType::QString && Valor.toString().isEmpty());
}

// An amount column's value as it is put: the exact amount read, or what it reads as (0 for none).
QVariant ImporteLeido(const QVariant &Valor)
{
    return Valor.metaType() == QMetaType::fromType<Decimal>() ? Valor : Importe(Valor).ToVariant();
}

// The position of a column a writer must have, raising as putting it by name would.
int PosicionConfirmacion(const TInsercionTabla &Tabla, const QString &Campo)
{
    const int posicion = Tabla.Posicion(Campo);
    // Positions are kept and reused, so an absent column has to stop the run here, before a
    // negative position is stored.
    if (posicion < 0)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(Campo));
    return posicion;
}

} // namespace

// Without a value the column is not touched and keeps what the writer already holds for it. Where
// one writer serves several rows, PonerOVaciarConfirmacion is the one that clears the value of the
// row before.
void PonerColumnaConfirmacion(TInsercionTabla &Fila, int Posicion, const QVariant &Valor)
{
    if (!SinValorConfirmacion(Valor))
        Fila.Poner(Posicion, Valor);
}

void PonerColumnaConfirmacion(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor)
{
    if (!SinValorConfirmacion(Valor))
        Fila.Poner(Campo, Valor);
}

void PonerOVaciarConfirmacion(TInsercionTabla &Fila, int Posicion, const QVariant &Valor)
{
    // A null value takes the column's empty value, as emptying the writer gives it.
    Fila.Poner(Posicion, SinValorConfirmacion(Valor) ? QVariant() : Valor);
}

void PonerOVaciarConfirmacion(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor)
{
    Fila.Poner(Campo, SinValorConfirmacion(Valor) ? QVariant() : Valor);
}

// Asks Nombre for table, column and code and puts the answer, or empties the column when there is
// none. One code can serve two columns: CodigoMoneda gives both DescripcionMoneda and
// AbreviaturaMoneda. A code that Documento lacks reaches Nombre as a null value. With
// ConReexpedidor false, NombreReexpedidor is left untouched, not emptied.
void PonerNombresConfirmacion(TInsercionTabla &Temporal, const QVariantMap &Documento, bool ConReexpedidor,
                              const TNombreConfirmacion &Nombre)
{
    // Made once: every header row names the same masters.
    struct TNombreMaestro
    {
        QString Columna, Tabla, Nombre, Codigo;
    };
    static const TNombreMaestro nombres[] = {
        {QStringLiteral("NombreAgente"), QStringLiteral("AGENTE"), QStringLiteral("Nombre"),
         QStringLiteral("CodigoAgente")},
        {QStringLiteral("NombreResponsableCuenta"), QStringLiteral("RESPCTA"), QStringLiteral("Nombre"),
         QStringLiteral("CodigoResponsableCuenta")},
        {QStringLiteral("DescripcionFPago"), QStringLiteral("FPAGO"), QStringLiteral("Descripcion"),
         QStringLiteral("CodigoFPago")},
        {QStringLiteral("DescripcionMoneda"), QStringLiteral("MONEDA"), QStringLiteral("Descripcion"),
         QStringLiteral("CodigoMoneda")},
        {QStringLiteral("AbreviaturaMoneda"), QStringLiteral("MONEDA"), QStringLiteral("Abreviatura"),
         QStringLiteral("CodigoMoneda")},
        {QStringLiteral("NombreTransporte"), QStringLiteral("TRANSPRT"), QStringLiteral("Nombre"),
         QStringLiteral("CodigoTransporte")},
        {QStringLiteral("NombreReexpedidor"), QStringLiteral("TRANSPRT"), QStringLiteral("Nombre"),
         QStringLiteral("CodigoReexpedidor")},
    };
    for (const TNombreMaestro &n : nombres)
        if (ConReexpedidor || n.Columna != u"NombreReexpedidor")
            PonerOVaciarConfirmacion(Temporal, n.Columna, Nombre(n.Tabla, n.Nombre, Documento.value(n.Codigo)));
}

// Puts the four codes that depend on the article and the customer. The customer's specification
// comes first and the article's record fills what it leaves empty. The result is kept per customer
// and article, so an article repeated over many lines is read once.
void TCodigosArticuloConfirmacion::Poner(TInsercionTabla &LTemporal, int Cliente, const QString &Articulo)
{
    // The positions belong to one writer and are looked up again when another is passed. The codes
    // already read do not depend on the writer and are kept.
    if (escritor_ != &LTemporal) {
        escritor_ = &LTemporal;
        posiciones_.clear();
        for (const char *columna :
             {"CodigoAlternativo", "CodigoAlternativo2", "VersionAlternativa", "CodigoEnvaseInterno"})
            posiciones_.push_back(PosicionConfirmacion(LTemporal, QLatin1String(columna)));
    }
    // An article that does not exist is remembered as well, so it is not queried again for its
    // next line.
    auto leido = leidos_.constFind({Cliente, Articulo});
    if (leido == leidos_.cend()) {
        TCodigos codigos;
        // An empty article code counts as not existing and costs no query.
        codigos.Existe =
            !Articulo.isEmpty() &&
            !bd::Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {Articulo}).isEmpty();
        if (codigos.Existe) {
            // Stays empty without MDAlmacen, or when the answer is not a list. value() then gives
            // null for both positions and the article's own codes are used.
            QVariantList especificacion;
            if (MDAlmacen)
                especificacion = MDAlmacen
                                     ->MirarEspecificacionCliente(
                                         Cliente, Articulo, QStringLiteral("CodigoAlternativo;VersionAlternativa"))
                                     .toList();
            // Positions 0 and 1 follow the order of the field names asked for above.
            codigos.Alternativo = Texto(especificacion.value(0));
            codigos.Version = Texto(especificacion.value(1));
            const QVariantMap ficha =
                bd::Fila(QStringLiteral("SELECT CodigoAlternativo, Version, CodigoEnvaseInterno FROM ARTICULO "
                                        "WHERE Codigo = ?"),
                         {Articulo});
            if (codigos.Alternativo.isEmpty())
                codigos.Alternativo = Texto(ficha.value(QStringLiteral("CodigoAlternativo")));
            if (codigos.Version.isEmpty())
                codigos.Version = Texto(ficha.value(QStringLiteral("Version")));
            // Taken from the article's record alone; the customer's specification is not asked for
            // it.
            codigos.Envase = ficha.value(QStringLiteral("CodigoEnvaseInterno"));
        }
        leido = leidos_.insert({Cliente, Articulo}, codigos);
    }
    const bool existe = leido->Existe;
    PonerOVaciarConfirmacion(LTemporal, posiciones_[0], leido->Alternativo);
    // The second code falls back to the article's own. Article A1 with alternative X9 puts X9 in
    // both columns; without an alternative the first is empty and the second is A1; if A1 does not
    // exist both are empty.
    PonerOVaciarConfirmacion(LTemporal, posiciones_[1],
                             !existe || !leido->Alternativo.isEmpty() ? leido->Alternativo : Articulo);
    // VersionAlternativa holds 6 characters in the line table, so VERSION10 is put as VERSIO.
    PonerOVaciarConfirmacion(LTemporal, posiciones_[2], leido->Version.left(6));
    PonerOVaciarConfirmacion(LTemporal, posiciones_[3], leido->Envase);
}

// Owns the two writers. The tables belong to the caller and must outlive this object, whose
// destructor uses them again.
TEscrituraConfirmacion::TEscrituraConfirmacion(TQVNTable &Temporal, TQVNTable &LTemporal)
    : temporal_(Temporal), lTemporal_(LTemporal), cabecera_(std::make_unique<TInsercionTabla>(Temporal)),
      lineas_(std::make_unique<TInsercionTabla>(LTemporal))
{}

// Reopens both tables so that they show the rows the writers stored. Each has its own try, so a
// failure with the first does not keep the second closed. Nothing may be thrown out of here, since
// an exception leaving a destructor ends the program.
TEscrituraConfirmacion::~TEscrituraConfirmacion()
{
    for (TQVNTable *tabla : {&temporal_, &lTemporal_}) {
        try {
            tabla->Close();
            tabla->Open();
        } catch (const std::exception &) {
            // Read again by whoever shows it next; the rows are written.
        }
    }
}

// Pairs each header column with a member of TTotalesPedido through a member pointer, so a new
// total needs one more row in the list. The figures per tax type are not among them;
// RellenarCabecera puts those by position.
void PonerTotalesConfirmacion(TInsercionTabla &Temporal, const TTotalesPedido &Totales)
{
    // Made once: every valued header row puts them.
    struct TColumnaTotal
    {
        QString Columna;
        const Decimal TTotalesPedido::*Figura;
    };
    static const TColumnaTotal columnas[] = {
        {QStringLiteral("ImporteDtoPPago"), &TTotalesPedido::ImporteDtoPPago},
        {QStringLiteral("ImporteRgoFinanciacion"), &TTotalesPedido::ImporteRgoFinanciacion},
        {QStringLiteral("ImporteDtoComercial"), &TTotalesPedido::ImporteDtoComercial},
        {QStringLiteral("ImporteDtoEspecial"), &TTotalesPedido::ImporteDtoEspecial},
        {QStringLiteral("Subtotal"), &TTotalesPedido::Subtotal},
        {QStringLiteral("BaseImponible"), &TTotalesPedido::BaseImponible},
        {QStringLiteral("Impuestos"), &TTotalesPedido::Impuestos},
        {QStringLiteral("TotalPedido"), &TTotalesPedido::TotalPedido},
    };
    for (const TColumnaTotal &c : columnas)
        Temporal.Poner(c.Columna, (Totales.*c.Figura).ToVariant());
}

// The join closes each name but the last: Dto1 and Dto2 give SET Dto1 = NULL, Dto2 = NULL.
// Columnas must hold at least one name. Condicion is appended as it stands, so it needs its
// leading space and its WHERE; when it is empty the whole table is updated.
void VaciarColumnasConfirmacion(TQVNTable &Tabla, const QStringList &Columnas, const QString &Condicion)
{
    // Columns left unset take the temporary tables' default 0; a figure not
    // listed must print empty, not as 0.
    bd::Ejecutar(QStringLiteral("UPDATE ") + Tabla.TableName() + QStringLiteral(" SET ") +
                     Columnas.join(QStringLiteral(" = NULL, ")) + QStringLiteral(" = NULL") + Condicion,
                 {}, ConexionDatabaseGeneral);
}

// Checks in a fixed order and stops at the first failure; without a format the ranges are not
// looked at. Empty boxes go to the checks too, unlike in FechasEntregaValidas. Rellenar does not
// call this, so the caller has to validate before it.
bool ValidarRangosConfirmacion(const QString &Formato, const TRangosConfirmacion &Rangos)
{
    bool ok = true;
    if (Formato.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        ok = false;
    }
    return ok && EsEnteroValido(Rangos.DesdeRegistro, QStringLiteral("Desde Pedido")) &&
           EsEnteroValido(Rangos.HastaRegistro, QStringLiteral("Hasta Pedido")) &&
           EsEnteroValido(Rangos.DesdeCliente, QStringLiteral("Desde Cliente")) &&
           EsEnteroValido(Rangos.HastaCliente, QStringLiteral("Hasta Cliente")) &&
           EsFechaValida(Rangos.DesdeFecha, QStringLiteral("Desde Fecha")) &&
           EsFechaValida(Rangos.HastaFecha, QStringLiteral("Hasta Fecha"));
}

// The default covers three cases: PARAPEDI cannot be read, it has no row, or the setting is empty.
// It names the line's two description columns joined by a plus sign.
QString ComposicionDescripcionPedido()
{
    QString composicion;
    try {
        composicion = Texto(bd::Fila(QStringLiteral("SELECT CfgDescripcionPedido FROM PARAPEDI"))
                                .value(QStringLiteral("CfgDescripcionPedido")));
    } catch (const sql::SqlError &) {
    }
    return composicion.isEmpty() ? QStringLiteral("Descripcion+DescripcionAmpliada") : composicion;
}

// The raw literals begin and end with a line break, which the trim removes; the breaks between the
// entries become CR LF.
QString EstructuraConfirmacion(const char *Texto)
{
    return QString::fromUtf8(Texto).trimmed().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Converted on the first call and kept, so the reference stays valid for later callers.
const QString &EstructuraCabeceraConfirmacion()
{
    static const QString texto = EstructuraConfirmacion(TextoCabecera);
    return texto;
}

const QString &EstructuraLineasConfirmacion()
{
    static const QString texto = EstructuraConfirmacion(TextoLineas);
    return texto;
}

// Reads the value as text: 3 gives 3, while 0, -1, a null or a word give 1.
int CopiasConfirmacion(const QVariant &CopiasPedido)
{
    bool ok = false;
    const int copias = CopiasPedido.toString().trimmed().toInt(&ok);
    // No copies at all would print nothing of the order.
    return ok && copias > 0 ? copias : 1;
}

TConfirmacionPedido::TConfirmacionPedido(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesConfirmacion Opciones)
    : Temporal(Temporal), LTemporal(LTemporal), Opc(Opciones)
{
    // Read once per object, so a change of the setting takes effect with a new object and not with
    // another call of Rellenar.
    Composicion = ComposicionDescripcionPedido();
}

// Returns the number of orders written, which after a cancel is the count up to there; the rows
// already written stay.
int TConfirmacionPedido::Rellenar(const TRangosConfirmacion &Rangos)
{
    // Declared first so that it is destroyed last: the tables are reopened after
    // VaciarColumnasSinValor has run and show its NULLs too.
    TEscrituraConfirmacion escritura(Temporal, LTemporal);
    // Codigos knows its writer by address, and a new writer may get the address of the last run's.
    // Resetting it drops the old positions along with the codes.
    Codigos = {};
    posicionesLinea_.clear();
    clientes_.clear();
    nombres_.clear();
    // Emptied before anything is read, so a run that finds no orders leaves none of the previous
    // run's rows to print.
    VaciarTabla(Temporal);
    VaciarTabla(LTemporal);
    // The shared range conditions write every value from what it means.
    QString condicion =
        QStringList{
            CondicionRangoSQL(QStringLiteral("NumeroRegistro"), Rangos.DesdeRegistro, Rangos.HastaRegistro,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoCliente"), Rangos.DesdeCliente, Rangos.HastaCliente,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("Fecha"), Rangos.DesdeFecha, Rangos.HastaFecha,
                              QStringLiteral("ftDateTime")),
        }
            .join(QStringLiteral(" AND "));
    // This text is also nested in the subselects of LineasPedidos and TotalesPedidos, so the three
    // readings pick the same orders. Its column names carry no alias and must belong to PEDIDO.
    if (Opc.SoloPendientes)
        condicion += QStringLiteral(" AND Estado = 'Pendiente'");
    QList<QVariantList> pedidos;
    try {
        // Only the columns the header prints or names the codes of, by position.
        bd::Recorrer(QStringLiteral("SELECT ") +
                         QStringList(std::begin(ColumnasPedido), std::end(ColumnasPedido)).join(u", ") +
                         QStringLiteral(" FROM PEDIDO WHERE ") + condicion + QStringLiteral(" ORDER BY NumeroRegistro"),
                     {}, [&](const sql::Statement &Fila) {
                         // The SELECT list was joined from ColumnasPedido, so position c here is
                         // the column the p constants name. The rows are copied to memory and the
                         // reading of PEDIDO is over before lines and totals are read.
                         QVariantList pedido;
                         pedido.reserve(pUltima);
                         for (int c = 0; c < pUltima; ++c)
                             pedido << Fila.Value(c);
                         pedidos.append(std::move(pedido));
                     });
    } catch (const sql::SqlError &) {
        // What could not be read is left out; the engine still prints the rest.
    }
    const QHash<int, QList<QVariantList>> lineas = LineasPedidos(condicion);
    const QMap<qint64, TTotalesPedido> totales =
        Opc.Valoradas ? TotalesPedidos(condicion) : QMap<qint64, TTotalesPedido>();
    int escritos = 0;
    for (const QVariantList &pedido : std::as_const(pedidos)) {
        // Lets the window handle its events, so that a cancel can arrive during the run. It is
        // asked for before an order is begun, so a cancel does not leave a header without its
        // lines.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        const int numero = pedido[pNumeroRegistro].toInt();
        // An order without an entry in the totals gets a default TTotalesPedido, and one without
        // lines an empty list; its header is still written.
        RellenarCabecera(escritura.Cabecera(), pedido, totales.value(numero));
        RellenarLineas(escritura.Lineas(), numero, pedido[pCodigoCliente].toInt(), lineas.value(numero));
        ++escritos;
    }
    // Also reached after a cancel, since the break leaves just the loop and the rows written so
    // far need their empty figures.
    VaciarColumnasSinValor();
    return escritos;
}

void TConfirmacionPedido::VaciarColumnasSinValor()
{
    // Columns left unset take the temporary tables' default 0; a figure not
    // listed must print empty, not as 0.
    if (!Opc.Valoradas) {
        // Must match what RellenarCabecera puts for a valued order: 9 figures of the order, 8
        // totals and 5 per tax type for 3 types, 32 columns in all. One missing here would print
        // as 0 in an unvalued confirmation.
        QStringList cabecera{"DtoPPago",        "ImporteDtoPPago",     "RgoFinanciacion", "ImporteRgoFinanciacion",
                             "DtoComercial",    "ImporteDtoComercial", "DtoEspecial",     "ImporteDtoEspecial",
                             "ImporteEmbalaje", "ImportePortes",       "ImporteAnticipo", "Subtotal",
                             "BaseImponible",   "Impuestos",           "TotalPedido",     "Seguros",
                             "Fletes"};
        // Adds the numbered names, from BaseImponible1 to ImporteRgo3.
        for (int i = 1; i <= 3; ++i)
            for (const char *campo : {"BaseImponible", "PorcentajeIVA", "ImporteIVA", "PorcentajeRgo", "ImporteRgo"})
                cabecera << QLatin1String(campo) + QString::number(i);
        VaciarColumnasConfirmacion(Temporal, cabecera, {});
        VaciarColumnasConfirmacion(
            LTemporal, {"Precio", "Dto1", "Dto2", "Dto3", "Importe", "PorcentajeIVA", "PorcentajeRgo", "PrecioNeto"},
            {});
    } else {
        // RellenarLineas gives no net price to a line without quantity, so in a valued run just
        // those rows need the NULL.
        VaciarColumnasConfirmacion(LTemporal, {QStringLiteral("PrecioNeto")}, QStringLiteral(" WHERE Cantidad = 0"));
    }
}

// Reads a customer once per run, under its code as text. A customer that is not found is kept as
// well, with an empty row that RellenarCabecera turns into one copy and no form code. The
// reference points into the cache, so use it before asking for another customer.
const TConfirmacionPedido::TClienteConfirmacion &TConfirmacionPedido::DatosCliente(const QVariant &Codigo)
{
    const QString clave = Texto(Codigo);
    auto leido = clientes_.constFind(clave);
    if (leido != clientes_.cend())
        return *leido;
    TClienteConfirmacion datos;
    datos.Fila = bd::Fila(QStringLiteral("SELECT CopiasPedido, CIF, Instrucciones FROM CLIENTE WHERE Codigo = ?"),
                          {Codigo}, bd::SiHayTabla());
    // Read by a statement of its own, so that a failure on this column costs the bank and not the
    // copies, CIF and instructions read above.
    try {
        datos.Banco = Texto(bd::Fila(QStringLiteral("SELECT CodigoBancoCobro FROM CLIENTE WHERE Codigo = ?"), {Codigo},
                                     bd::SiHayTabla())
                                .value(QStringLiteral("CodigoBancoCobro")));
    } catch (const sql::SqlError &) {
    }
    // No bank, an unknown customer and a failed read all end as 0, so CodigoBanco gets a 0 and is
    // not left empty.
    if (datos.Banco.isEmpty())
        datos.Banco = QStringLiteral("0");
    return *clientes_.insert(clave, datos);
}

QString TConfirmacionPedido::Nombre(const QString &Tabla, const QString &Columna, const QVariant &Codigo)
{
    // Kept per table and column, then per code: the description and the abbreviation of one
    // currency are separate entries. An empty answer is kept too and not asked for again.
    QHash<QString, QString> &porCodigo = nombres_[{Tabla, Columna}];
    const QString codigo = Texto(Codigo);
    auto leido = porCodigo.constFind(codigo);
    if (leido == porCodigo.cend())
        leido = porCodigo.insert(codigo, documento::Nombre(Tabla, Columna, Codigo));
    return *leido;
}

// Writes one header row. The order supplies its own columns, the customer's record the copies, the
// form code, the bank and a missing CIF, and the masters the names. Totales is used in a valued
// run alone.
void TConfirmacionPedido::RellenarCabecera(TInsercionTabla &Cabecera, const QVariantList &Pedido,
                                           const TTotalesPedido &Totales)
{
    const int numero = Pedido[pNumeroRegistro].toInt();
    const TClienteConfirmacion &datos = DatosCliente(Pedido[pCodigoCliente]);
    const QVariantMap &datosCliente = datos.Fila;

    // Every row puts each column the run writes, a value or empty, so that none
    // keeps the order before's without emptying the writer; the figures of an
    // unvalued run are never put and stay empty.
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("NumeroRegistro"), numero);
    PonerOVaciarConfirmacion(
        Cabecera, QStringLiteral("NumeroCopias"),
        datosCliente.isEmpty() ? 1 : CopiasConfirmacion(datosCliente.value(QStringLiteral("CopiasPedido"))));
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("FechaPedido"), Pedido[pFecha]);
    // The header table's columns a run puts by the order's own value (the first columns read), then of a valued
    // order per tax type base, rates and amounts; found once a run.
    static const char *const porTipo[] = {"BaseImponible", "PorcentajeIVA", "ImporteIVA", "PorcentajeRgo",
                                          "ImporteRgo"};
    // Holds 51 positions: 27 copied columns, 9 figures and 15 for the tax types. The loops further
    // down take them in this same order, so a column added here has to be added there at the same
    // point.
    if (posicionesCabecera_.empty()) {
        for (int c = 0; c < pNumeroRegistro; ++c)
            posicionesCabecera_.push_back(PosicionConfirmacion(Cabecera, QLatin1String(ColumnasPedido[c])));
        for (int c = pDtoPPago; c < pUltima; ++c)
            posicionesCabecera_.push_back(PosicionConfirmacion(Cabecera, QLatin1String(ColumnasPedido[c])));
        for (int i = 1; i <= 3; ++i)
            for (const char *campo : porTipo)
                posicionesCabecera_.push_back(
                    PosicionConfirmacion(Cabecera, QLatin1String(campo) + QString::number(i)));
    }
    // Moves through the list as the columns are put: entries 0 to 26 here, then in a valued run 27
    // to 35 for the figures and 36 to 50 for the tax types. An unvalued run leaves it at 27.
    const int *posicion = posicionesCabecera_.data();
    for (int c = 0; c < pNumeroRegistro; ++c)
        PonerOVaciarConfirmacion(Cabecera, *posicion++, Pedido[c]);
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("EstadoGlobal"), Pedido[pEstado]);
    // Built from the order's row, so the letterhead shows the name and address stored with the
    // order and not the customer's present ones.
    const QVariantMap documento = DocumentoPedido(Pedido);
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("Membrete"), MembreteDocumento(documento));
    // The order's own CIF goes first; the customer's is used when the order has none.
    QString cif = Texto(Pedido[pCIF]);
    if (cif.isEmpty())
        cif = Texto(datosCliente.value(QStringLiteral("CIF")));
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("CIF"), cif);
    // The names go through this object's Nombre and so through its cache, since many orders share
    // an agent or a currency.
    PonerNombresConfirmacion(Cabecera, documento, true,
                             [this](const QString &Tabla, const QString &Columna, const QVariant &Codigo) {
                                 return Nombre(Tabla, Columna, Codigo);
                             });
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("ObservacionesPedido"),
                             ValorParametro(QStringLiteral("Observaciones de Pedido"), Texto(Pedido[pObservaciones])));

    // The customer's instructions supply the form code, under one parameter name for PDF output
    // and another otherwise. Neither stands in for the other: if the name asked for gives nothing,
    // the column is empty.
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("CodigoImpreso"),
                             datosCliente.isEmpty()
                                 ? QString()
                                 : ValorParametro(Opc.SalidaPDF ? QStringLiteral("ImpresoPedidoClienteEMail")
                                                                : QStringLiteral("ImpresoPedidoCliente"),
                                                  Texto(datosCliente.value(QStringLiteral("Instrucciones")))));

    // A document without a record, or a value a column cannot take, leaves these empty.
    static const QString responsabilidad[] = {
        QStringLiteral("RealizadoPor"),    QStringLiteral("FechaRealizacion"),   QStringLiteral("AprobadoPor"),
        QStringLiteral("FechaAprobacion"), QStringLiteral("NombreRealizadoPor"), QStringLiteral("NombreAprobadoPor")};
    // Emptied before the call below. The writer keeps its values from row to row, so an order
    // without a record would otherwise show the people and dates of the one before.
    for (const QString &campo : responsabilidad)
        Cabecera.Poner(campo, QVariant());
    documento::PonerResponsabilidad([&](const QString &Campo, const QVariant &Valor) { Cabecera.Poner(Campo, Valor); },
                                    QStringLiteral("PEDIDO"), QString::number(numero));
    PonerOVaciarConfirmacion(Cabecera, QStringLiteral("CodigoBanco"), datos.Banco);

    // An unvalued run skips this block, and VaciarColumnasSinValor later sets the same columns to
    // NULL.
    if (Opc.Valoradas) {
        for (int c = pDtoPPago; c < pUltima; ++c)
            Cabecera.Poner(*posicion++, ImporteLeido(Pedido[c]));
        PonerTotalesConfirmacion(Cabecera, Totales);
        // The five figures stand in the order of porTipo, and i = 0 goes to the columns ending in
        // 1. Changing either order alone would put rates under amounts.
        for (int i = 0; i < 3; ++i)
            for (const Decimal *figura : {&Totales.BaseImponibleIVA[i], &Totales.PorcentajeIVA[i],
                                          &Totales.ImporteIVA[i], &Totales.PorcentajeRgo[i], &Totales.ImporteRgo[i]})
                Cabecera.Poner(*posicion++, figura->ToVariant());
    }
    Cabecera.Grabar();
}

// Gives the totals by order number. The map is empty without a connection, without MDPedidos or
// after an error, and Rellenar then passes default totals for the orders.
QMap<qint64, TTotalesPedido> TConfirmacionPedido::TotalesPedidos(const QString &CondicionPedidos) const
{
    // Every order's totals in one statement, each as the order module computes one; the weight the header
    // prints is the order's own, so the lines' articles are not read for it.
    try {
        // The qualifier qvn:: is needed because the bare name would find this member, which takes
        // other arguments. The nested SELECT lets the condition keep its plain column names beside
        // the alias P.
        if (const auto conexion = ConexionEmpresa(); conexion && MDPedidos)
            return qvn::TotalesPedidos(*conexion,
                                       QStringLiteral("P.NumeroRegistro IN (SELECT NumeroRegistro FROM PEDIDO WHERE ") +
                                           CondicionPedidos + u')',
                                       {}, Opc.ExcluirLineasAnuladas ? QStringLiteral("ExcluirAnulados") : QString(),
                                       false);
    } catch (const std::exception &) {
        // Totals that cannot be read print as 0, as the order module answers them.
    }
    return {};
}

QHash<int, QList<QVariantList>> TConfirmacionPedido::LineasPedidos(const QString &CondicionPedidos) const
{
    // The lines of every order of the run in one statement, each with what was shipped of it, from which
    // what is still to ship follows without a statement of its own per line; only the columns the lines
    // print or compute from, read by position.
    QStringList columnas;
    // Taken in the array's order, so the l constants index the result; L is the alias of LPEDIDO
    // in the statement.
    for (const char *columna : ColumnasLeidas)
        columnas << QStringLiteral("L.") + QLatin1String(columna);
    // The NULL holds the place when there is no MDAlmacen, so a row has 19 values either way and
    // position lPendiente can be read.
    QString sentencia = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                        (MDAlmacen ? ColumnaCantidadEnviadaLinea() : QStringLiteral("NULL")) +
                        QStringLiteral(" FROM LPEDIDO L WHERE L.NumeroRegistro IN "
                                       "(SELECT NumeroRegistro FROM PEDIDO WHERE ") +
                        CondicionPedidos + u')';
    // Filters the lines on their own state, apart from the order's, so a pending order can print
    // with some of its lines left out.
    if (Opc.SoloPendientes)
        sentencia += QStringLiteral(" AND L.Estado = 'Pendiente'");
    // SQL does not count a NULL state as different from Anulado, so a line without a state is left
    // out as well.
    if (Opc.ExcluirLineasAnuladas)
        sentencia += QStringLiteral(" AND L.Estado <> 'Anulado'");
    QHash<int, QList<QVariantList>> lineas;
    try {
        // The sort decides the printed order: lines are appended as they arrive, and
        // RellenarLineas numbers them in that sequence.
        bd::Recorrer(
            sentencia + QStringLiteral(" ORDER BY L.NumeroRegistro, L.Linea"), {}, [&](const sql::Statement &Fila) {
                QVariantList linea;
                linea.reserve(lPendiente + 1);
                for (int c = 0; c <= lPendiente; ++c)
                    linea << Fila.Value(c);
                // Up to here the position holds the quantity shipped; it is replaced by what is
                // still to ship, worked out from state, ordered and shipped quantity. Without
                // MDAlmacen it stays null and is written as 0.
                if (MDAlmacen)
                    linea[lPendiente] =
                        CantidadPteEnviarLinea(linea[lEstado], linea[lCantidad], linea[lPendiente]).ToVariant();
                // The order number is read before append takes the row over, so moving the row in
                // the same statement does not lose the key.
                lineas[linea[lNumeroRegistro].toInt()].append(std::move(linea));
            });
    } catch (const sql::SqlError &) {
    }
    // After a read error this holds the lines gathered until then, and an order with none is
    // absent from it.
    return lineas;
}

void TConfirmacionPedido::RellenarLineas(TInsercionTabla &Detalle, int Numero, int Cliente,
                                         const QList<QVariantList> &Lineas)
{
    // The line table's columns, found once a run; every line is put by their positions.
    enum TColumnaLinea
    {
        // These values index both the names below and posicionesLinea_. The first nine are put one
        // by one; from cCopiadas on, loops copy them and rely on the order of TColumnaLeida.
        cNumeroRegistro,
        cLinea,
        cLineaMemo,
        cCodigoArticulo,
        cDescripcion,
        cCantidad,
        cLineaRegistro,
        cCantidadPendienteEnviar,
        cPrecioNeto,
        cCopiadas,                 // the line's own columns of the same name, from here on
        cValoradas = cCopiadas + 6 // the figures of a valued line, from here on
    };
    static const char *const nombres[] = {"NumeroRegistro", "Linea",
                                          "LineaMemo",      "CodigoArticulo",
                                          "Descripcion",    "Cantidad",
                                          "LineaRegistro",  "CantidadPendienteEnviar",
                                          "PrecioNeto",     "DescripcionAmpliada",
                                          "SuLineaPedido",  "FechaEntrega",
                                          "Estado",         "NumeroOrden",
                                          "Version",        "Precio",
                                          "Dto1",           "Dto2",
                                          "Dto3",           "Importe",
                                          "PorcentajeIVA",  "PorcentajeRgo"};
    // Both sides are 12: DescripcionAmpliada to PorcentajeRgo are 13 columns here and in the rows
    // read. It compares lengths, so the order of the names has to be kept by hand.
    static_assert(lPorcentajeRgo - lDescripcionAmpliada == int(std::size(nombres)) - 1 - cCopiadas);
    if (posicionesLinea_.empty())
        for (const char *nombre : nombres)
            posicionesLinea_.push_back(Detalle.Posicion(QLatin1String(nombre)));
    const auto posicion = [&](int Columna) { return posicionesLinea_[size_t(Columna)]; };
    const auto poner = [&](int Columna, const QVariant &Valor) { Detalle.Poner(posicion(Columna), Valor); };

    // Every line puts each column the run writes, a value or empty, so that
    // none keeps the line before's without emptying the writer; the figures
    // of an unvalued run are never put and stay empty.
    int contador = 0;
    for (const QVariantList &linea : Lineas) {
        // Turns a column of the line table into its place in the row read: Precio is 15 here, and
        // 5 + 15 - 9 = 11 is lPrecio. It holds from cCopiadas on and not for the columns before
        // it.
        const auto valor = [&](int Columna) -> const QVariant & {
            return linea[lDescripcionAmpliada + Columna - cCopiadas];
        };
        const auto ponerOVaciar = [&](int Columna, const QVariant &Valor) {
            PonerOVaciarConfirmacion(Detalle, posicion(Columna), Valor);
        };
        const QString articulo = Texto(linea[lCodigoArticulo]);
        poner(cNumeroRegistro, Numero);
        poner(cLinea, ++contador);
        poner(cLineaMemo, 0);
        ponerOVaciar(cCodigoArticulo, articulo);
        // Composicion, read by the constructor, decides how the two descriptions are combined. The
        // long one is also put by itself in the loop that follows.
        ponerOVaciar(cDescripcion,
                     DescripcionCompuesta(Composicion, Texto(linea[lDescripcion]), Texto(linea[lDescripcionAmpliada])));
        // Covers columns 9 to 14, DescripcionAmpliada to Version, which are put in valued and
        // unvalued runs alike.
        for (int c = cCopiadas; c < cValoradas; ++c)
            ponerOVaciar(c, valor(c));
        // Goes through ImporteLeido, so a line without a quantity shows 0 here and not an empty
        // column.
        poner(cCantidad, ImporteLeido(linea[lCantidad]));
        poner(cLineaRegistro, linea[lLinea].toInt());
        poner(cCantidadPendienteEnviar, ImporteLeido(linea[lPendiente]));

        // Puts its four columns into the same row, so it has to come before Grabar. The customer
        // is the order's, since the codes can differ from one customer to another.
        Codigos.Poner(Detalle, Cliente, articulo);

        if (Opc.Valoradas) {
            // Covers columns 15 to 21, Precio to PorcentajeRgo.
            for (int c = cValoradas; c < int(std::size(nombres)); ++c)
                poner(c, ImporteLeido(valor(c)));
            // The net price comes from the line's stored amount and not from the price and its
            // discounts: 90 for 12 units gives 7.5. Zero quantity cannot be divided by, so the
            // column is put empty, and VaciarColumnasSinValor makes it NULL afterwards.
            const Decimal cantidad = Importe(linea[lCantidad]);
            poner(cPrecioNeto,
                  cantidad.IsZero() ? QVariant() : Importe(linea[lImporte]).Divided(cantidad, 6).ToVariant());
        }
        Detalle.Grabar();
    }
}

} // namespace qvn
