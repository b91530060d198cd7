// The despatch advice of one delivery note: its articles and containers
// gathered into the caller's work tables, walked plainly, package by package
// or by the container hierarchy, with the fields the engine answers itself.
#include "MDOdette.h"
#include "PlantillaEDI.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <warehouse/MDAlmacen.h>

#include <algorithm>
#include <optional>

namespace qvn {

namespace {

// Chooses the engine by the start of the message type, case included. Any other text, an empty one
// too, takes the general engine, so a new family needs its test before the last return.
TMotorEDI MotorAlbaranEDI(const QString &TipoMensaje)
{
    if (TipoMensaje.startsWith(QLatin1String("X12")))
        return TMotorEDI::AlbaranX12;
    if (TipoMensaje.startsWith(QLatin1String("VDA")))
        return TMotorEDI::AlbaranVDA;
    return TMotorEDI::Albaran;
}

// The whole part of a quantity.
qint64 ParteEnteraEDI(const QVariant &Valor)
{
    return DecimalEDI(Valor).ToInt64();
}

// A whole number a column must hold: an empty one raises the conversion error.
int EnteroEDI(const QVariant &Valor)
{
    return StrToInt(Valor.isNull() ? QString() : Valor.toString());
}

// A column of a dataset's current row as a variant.
void PonerCampoEDI(TQVNTable &Tabla, const char *Campo, const QVariant &Valor)
{
    Tabla.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
}

// Reads the current row, including values just set on a row still in edit; the gathering methods
// use it to fetch a running sum before adding to it.
QVariant CampoEDI(const TQVNTable &Tabla, const char *Campo)
{
    return Tabla.FieldByName(QString::fromLatin1(Campo))->StoredValue();
}

// The row of Clave in a work table, appended when missing, in edit: true when new.
bool EditarFilaEDI(TQVNTable &Tabla, const char *CampoClave, const QString &Clave)
{
    // The search relies on the primary index declared in the table's structure text. Either way
    // the table is left in edit or insert, so the caller must end with Post before moving to
    // another row.
    if (Tabla.FindKey({Clave})) {
        Tabla.Edit();
        return false;
    }
    Tabla.Append();
    PonerCampoEDI(Tabla, CampoClave, Clave);
    return true;
}

// One package of the packing list with its delivery line's article and batch.
struct TPaqueteEDI
{
    // Fila is the whole LPACKING row. Articulo and Lote are filled only when ConLinea is true, so
    // a package without a delivery line must be recognised by that flag and not by an empty
    // article.
    QVariantMap Fila;
    QString Articulo, Lote;
    bool ConLinea = false;
};

// One generation of a despatch advice: its arguments, its engine and the
// current package label, batch and position the fields read.
class TGeneracionAlbaranEDI
{
public:
    // The template's callback captures this, so an instance must not be copied or moved: the
    // copy's template would still ask the first object. The module and both tables are held by
    // reference and must outlive it, while the texts are copied.
    TGeneracionAlbaranEDI(TMDOdette &Odette, const QString &TipoMensaje, const QString &Matricula,
                          const QString &HoraLlegada, const QString &FechaLlegada, TQVNTable &Temporal,
                          TQVNTable &Contenedores)
        : odette_(Odette), tipo_(TipoMensaje), matricula_(Matricula), hora_(HoraLlegada), fecha_(FechaLlegada),
          temporal_(Temporal), contenedores_(Contenedores),
          plantilla_(MotorAlbaranEDI(TipoMensaje),
                     [this](const QString &Nombre, const QString &Opcion) { return Valor(Nombre, Opcion); })
    {}

    // Meant for one call per instance, because paquetes_ is appended to and never emptied.
    QString Generar(int NumeroAlbaran, const QString &PathArchivo, const QString &CodigoCfgEDI, bool ConListaEmpaque,
                    bool IncluirCRLF);

private:
    QString Valor(const QString &Nombre, const QString &Opcion);
    // An empty optional means the name is not one the engine answers, which differs from an empty
    // string, a valid answer.
    std::optional<QString> ValorMotor(const QString &Nombre, const QString &Opcion) const;
    void Seccion(const char *Nombre, const QString &Etiqueta = {}, const QString &Lote = {});

    void ReunirLineas(int NumeroAlbaran);
    void ReunirListaEmpaque(int NumeroAlbaran);
    // The article's order values of a delivery line: customer order, its date and schedule message.
    void DatosPedido(const QVariantMap &Linea);
    void RecorridoSimple();
    void RecorridoEmpaquetado();
    void RecorridoJerarquico();

    TMDOdette &odette_;
    const QString tipo_, matricula_, hora_, fecha_;
    TQVNTable &temporal_;
    TQVNTable &contenedores_;
    TPlantillaEDI plantilla_;
    QList<TPaqueteEDI> paquetes_;
    // Set by Seccion just before a section is processed, and read by Valor while its fields are
    // resolved.
    QString etiqueta_, lote_;
    // Stays 0 while the header section is processed and becomes 1 before the walks; the simple and
    // packaged walks advance it after each article.
    int posicion_ = 0;
};

// The defaults matter: a section called without a label or batch clears both, so a footer or an
// article header does not carry those of the last package. They must be set before the template is
// processed, since its fields are resolved during that call.
void TGeneracionAlbaranEDI::Seccion(const char *Nombre, const QString &Etiqueta, const QString &Lote)
{
    etiqueta_ = Etiqueta;
    lote_ = Lote;
    plantilla_.ProcesarSeccionEDI(QString::fromLatin1(Nombre));
}

// Answers the fields whose value lives in the template engine: segment counts and hierarchy
// levels. They are read at the moment of the request, so the walks must update Niveles before they
// process the section that shows it.
std::optional<QString> TGeneracionAlbaranEDI::ValorMotor(const QString &Nombre, const QString &Opcion) const
{
    const TNivelesEDI &n = plantilla_.Niveles;
    if (Nombre == QLatin1String("Matricula"))
        return Format(Opcion, matricula_);
    if (Nombre == QLatin1String("NumeroSegmentos"))
        return QString::number(plantilla_.NumeroSegmentos);
    if (Nombre == QLatin1String("ClaseEnvase"))
        return n.ClaseEnvase;
    if (Nombre == QLatin1String("CantidadPorContenedor"))
        return FormatFloat(Opcion, n.CantidadContenedor);
    // Built anew on each call, since the levels change between sections. These whole numbers go
    // through Decimal because they share the format function of the quantities.
    const std::pair<const char *, int> enteros[] = {
        {"NivelJerarquico", n.Nivel},
        {"NivelJerarquicoPadre", n.Padre},
        {"NivelJerarquicoContenedor", n.Contenedor},
        {"TipoJerarquia", n.Tipo},
        {"NumeroEnvasesContenedor", n.EnvasesContenedor},
    };
    for (const auto &[campo, valor] : enteros)
        if (Nombre == QLatin1String(campo))
            return FormatFloat(Opcion, Decimal(valor));
    // The fixed part has 17 characters, so position 17 is the single digit that picks the counter:
    // "NumeroSegmentos713" reads RegistrosVDA[2]. A final 0 or a non-digit (digitValue gives -1)
    // is not answered here and goes on to the data module.
    if (Nombre.size() == 18 && Nombre.startsWith(QLatin1String("NumeroSegmentos71"))) {
        const int tipo = Nombre.at(17).digitValue();
        if (tipo >= 1)
            return FormatFloat(Opcion, Decimal(plantilla_.RegistrosVDA[tipo - 1]));
    }
    return std::nullopt;
}

QString TGeneracionAlbaranEDI::Valor(const QString &Nombre, const QString &Opcion)
{
    // The engine's answer comes first, so a data field with one of its names would be hidden.
    // Everything else is resolved by the module, with the current label, batch, position and rows
    // of both work tables.
    if (const auto propio = ValorMotor(Nombre, Opcion))
        return *propio;
    return odette_.ValorCampoAlbaranEDI(Nombre, Opcion, tipo_, fecha_, hora_, etiqueta_, lote_, posicion_, &temporal_,
                                        &contenedores_);
}

// Writes into the current row of temporal_, which must already be in edit or insert, and leaves
// the Post to the caller. When an article appears on several lines, each call overwrites these
// values, so those of the last line remain.
void TGeneracionAlbaranEDI::DatosPedido(const QVariantMap &Linea)
{
    const QVariant registro = Linea.value(QStringLiteral("NumeroRegistro"));
    const QVariant lineaRegistro = Linea.value(QStringLiteral("LineaRegistro"));
    const QVariantMap &albaran = odette_.AlbaranEDI;
    QString suPedido =
        bd::Valor(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"), {registro}, bd::SiHayTabla())
            .toString();
    // An order that is missing or has no customer reference falls back to the reference of the
    // delivery note's header.
    if (suPedido.isEmpty())
        suPedido = albaran.value(QStringLiteral("SuPedido")).toString();
    QVariant fechaPedido =
        bd::Valor(QStringLiteral("SELECT Fecha FROM PEDIDO WHERE NumeroRegistro = ?"), {registro}, bd::SiHayTabla());
    // Only a null date is replaced, by the delivery note's own date.
    if (fechaPedido.isNull())
        fechaPedido = albaran.value(QStringLiteral("Fecha"));
    // The newest customer schedule message the order line came from.
    const QVariantMap mensaje = bd::Fila(QStringLiteral("SELECT TOP 1 D.NumeroMensaje, D.FechaMensaje FROM LDELINS L "
                                                        "JOIN DELINS D ON L.NumeroMensaje = D.NumeroMensaje "
                                                        "WHERE L.NumeroRegistro = ? AND L.LineaRegistro = ? "
                                                        "ORDER BY D.FechaMensaje DESC"),
                                         {registro, lineaRegistro}, bd::SiHayTabla());
    QVariant fechaMensaje = mensaje.value(QStringLiteral("FechaMensaje"));
    // With no schedule message the date becomes today's, without the time, while NumeroMensaje is
    // written as it came, that is, null.
    if (fechaMensaje.isNull())
        fechaMensaje = DateOf(Now()).ToQDateTime();
    PonerCampoEDI(temporal_, "SuPedido", suPedido);
    PonerCampoEDI(temporal_, "NumeroMensaje", mensaje.value(QStringLiteral("NumeroMensaje")));
    PonerCampoEDI(temporal_, "FechaMensajePedido", fechaMensaje);
    PonerCampoEDI(temporal_, "FechaRegistroPedido", fechaPedido);
}

// Gathers one row per article from the delivery lines. Packages and total quantity add up over the
// article's lines, while description, Cantidad and references are overwritten. Two lines of 10 and
// 5 leave Cantidad 5 and CantidadTotal 15.
void TGeneracionAlbaranEDI::ReunirLineas(int NumeroAlbaran)
{
    const int cliente = odette_.AlbaranEDI.value(QStringLiteral("CodigoCliente")).toInt();
    // The order by line decides which line's description and references stay in an article's row:
    // those of the highest line number.
    const QList<QVariantMap> lineas =
        bd::Filas(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"), {NumeroAlbaran});
    for (const QVariantMap &linea : lineas) {
        const QString articulo = linea.value(QStringLiteral("CodigoArticulo")).toString();
        const bool nueva = EditarFilaEDI(temporal_, "CodigoArticulo", articulo);
        const QVariant cantidad = linea.value(QStringLiteral("Cantidad"));
        // A new row has no earlier sums to read, so both start from zero; for an existing one they
        // are fetched before anything is overwritten.
        const qint64 envases = nueva ? 0 : CampoEDI(temporal_, "NumeroEnvases").toLongLong();
        const Decimal total = nueva ? Decimal(0) : DecimalEDI(CampoEDI(temporal_, "CantidadTotal"));
        PonerCampoEDI(temporal_, "DescripcionArticulo", linea.value(QStringLiteral("Descripcion")));
        // The column is an integer, so only the whole part is kept, while CantidadTotal adds the
        // full quantity: two lines of 2.5 leave 2 here and 5 there.
        PonerCampoEDI(temporal_, "Cantidad", ParteEnteraEDI(cantidad));
        PonerCampoEDI(temporal_, "NumeroEnvases",
                      envases + ParteEnteraEDI(linea.value(QStringLiteral("NumeroBultos"))));
        PonerCampoEDI(temporal_, "CantidadTotal", (total + DecimalEDI(cantidad)).ToVariant());
        // The warehouse module is optional; without it, or without a specification for this
        // customer and article, CodigoAlternativo is not written.
        if (MDAlmacen) {
            const QVariantList especificacion =
                MDAlmacen->MirarEspecificacionCliente(cliente, articulo, QStringLiteral("CodigoAlternativo")).toList();
            if (!especificacion.isEmpty())
                PonerCampoEDI(temporal_, "CodigoAlternativo", especificacion.value(0));
        }
        const QVariantMap datos = bd::Fila(
            QStringLiteral("SELECT UnidadMedida, Version, CantidadPorEnvase, CodigoEAN FROM ARTICULO WHERE Codigo = ?"),
            {articulo});
        const QString unidad = datos.value(QStringLiteral("UnidadMedida")).toString();
        // An article that does not exist or has no unit is sent as "PCE", so the unit is never
        // empty.
        PonerCampoEDI(temporal_, "UnidadMedida", unidad.isEmpty() ? QStringLiteral("PCE") : unidad);
        PonerCampoEDI(temporal_, "Version", datos.value(QStringLiteral("Version")));
        PonerCampoEDI(temporal_, "CantidadPorEnvase",
                      DecimalEDI(datos.value(QStringLiteral("CantidadPorEnvase"))).ToVariant());
        PonerCampoEDI(temporal_, "CodigoEAN", datos.value(QStringLiteral("CodigoEAN")));
        DatosPedido(linea);
        PonerCampoEDI(temporal_, "NumeroAlbaran", NumeroAlbaran);
        PonerCampoEDI(temporal_, "LineaAlbaran", linea.value(QStringLiteral("Linea")));
        PonerCampoEDI(temporal_, "RegistroPedido", linea.value(QStringLiteral("NumeroRegistro")));
        PonerCampoEDI(temporal_, "LineaRegistroPedido", linea.value(QStringLiteral("LineaRegistro")));
        temporal_.Post();
    }
}

// Gathers from the packing list instead: article rows for the packages tied to a delivery line,
// container rows, and paquetes_ for the walks. A package adds one to its article's NumeroEnvases,
// whatever it holds.
void TGeneracionAlbaranEDI::ReunirListaEmpaque(int NumeroAlbaran)
{
    const int cliente = odette_.AlbaranEDI.value(QStringLiteral("CodigoCliente")).toInt();
    // Indexed by line number so that each package finds its delivery line without another query.
    QHash<int, QVariantMap> lineas;
    for (const QVariantMap &linea :
         bd::Filas(QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran}))
        lineas.insert(linea.value(QStringLiteral("Linea")).toInt(), linea);
    const auto envase = [](const QVariant &Codigo) {
        return bd::Fila(QStringLiteral("SELECT Descripcion, TipoEnvase FROM ENVASE WHERE Codigo = ?"), {Codigo},
                        bd::SiHayTabla());
    };
    int contenedorAnterior = 0;
    for (const QVariantMap &paquete :
         bd::Filas(QStringLiteral("SELECT * FROM LPACKING WHERE NumeroAlbaran = ? ORDER BY Linea"), {NumeroAlbaran})) {
        // Starts without a line. A package whose LineaAlbaran matches none is still kept and still
        // counts for its container, but the walks give it no line section.
        TPaqueteEDI leido{paquete, {}, {}, false};
        const auto linea = lineas.constFind(paquete.value(QStringLiteral("LineaAlbaran")).toInt());
        if (linea != lineas.cend()) {
            leido.ConLinea = true;
            leido.Articulo = linea->value(QStringLiteral("CodigoArticulo")).toString();
            // The batch comes from the delivery line, not from the package, so all the packages of
            // one line share it.
            leido.Lote = linea->value(QStringLiteral("NumeroLote")).toString();
            // A packed line must come from an order line: its numbers are the message's references.
            const int registro = EnteroEDI(linea->value(QStringLiteral("NumeroRegistro")));
            // Both conversions come before the article's row is opened, so an empty number stops
            // the generation without leaving that row half written.
            const int lineaRegistro = EnteroEDI(linea->value(QStringLiteral("LineaRegistro")));
            const bool nueva = EditarFilaEDI(temporal_, "CodigoArticulo", leido.Articulo);
            const qint64 cantidad = ParteEnteraEDI(paquete.value(QStringLiteral("Cantidad")));
            const qint64 envases = nueva ? 0 : CampoEDI(temporal_, "NumeroEnvases").toLongLong();
            const Decimal total = nueva ? Decimal(0) : DecimalEDI(CampoEDI(temporal_, "CantidadTotal"));
            PonerCampoEDI(temporal_, "DescripcionArticulo", linea->value(QStringLiteral("Descripcion")));
            PonerCampoEDI(temporal_, "Cantidad", cantidad);
            PonerCampoEDI(temporal_, "NumeroEnvases", envases + 1);
            // Adds the whole part of the package's quantity, so 2.7 adds 2; ReunirLineas, in
            // contrast, adds the decimals too.
            PonerCampoEDI(temporal_, "CantidadTotal", (total + Decimal(cantidad)).ToVariant());
            const QVariant codigoEnvase = paquete.value(QStringLiteral("CodigoEnvase"));
            const QVariantMap datosEnvase = envase(codigoEnvase);
            PonerCampoEDI(temporal_, "CodigoEnvase", codigoEnvase);
            PonerCampoEDI(temporal_, "DescripcionEnvase", datosEnvase.value(QStringLiteral("Descripcion")));
            PonerCampoEDI(temporal_, "TipoEnvase", datosEnvase.value(QStringLiteral("TipoEnvase")));
            if (MDAlmacen) {
                const QVariantList especificacion =
                    MDAlmacen
                        ->MirarEspecificacionCliente(cliente, leido.Articulo,
                                                     QStringLiteral("CodigoAlternativo;CantidadPorEnvase"))
                        .toList();
                if (!especificacion.isEmpty()) {
                    PonerCampoEDI(temporal_, "CodigoAlternativo", especificacion.value(0));
                    // In this mode the quantity per package comes from the customer's
                    // specification and not from the article, which is why the query below does
                    // not ask for it. The hierarchical walk multiplies by it.
                    PonerCampoEDI(temporal_, "CantidadPorEnvase", DecimalEDI(especificacion.value(1)).ToVariant());
                }
            }
            const QVariantMap datos =
                bd::Fila(QStringLiteral("SELECT UnidadMedida, Version, CodigoEAN FROM ARTICULO WHERE Codigo = ?"),
                         {leido.Articulo});
            const QString unidad = datos.value(QStringLiteral("UnidadMedida")).toString();
            PonerCampoEDI(temporal_, "UnidadMedida", unidad.isEmpty() ? QStringLiteral("PCE") : unidad);
            PonerCampoEDI(temporal_, "Version", datos.value(QStringLiteral("Version")));
            PonerCampoEDI(temporal_, "CodigoEAN", datos.value(QStringLiteral("CodigoEAN")));
            DatosPedido(*linea);
            PonerCampoEDI(temporal_, "NumeroAlbaran", paquete.value(QStringLiteral("NumeroAlbaran")));
            PonerCampoEDI(temporal_, "LineaAlbaran", paquete.value(QStringLiteral("LineaAlbaran")));
            PonerCampoEDI(temporal_, "RegistroPedido", registro);
            PonerCampoEDI(temporal_, "LineaRegistroPedido", lineaRegistro);
            temporal_.Post();
        }
        const QString contenedor = paquete.value(QStringLiteral("CodigoEnvaseContenedor")).toString();
        // A package without a container code touches neither the container table nor
        // contenedorAnterior.
        if (!contenedor.isEmpty()) {
            if (EditarFilaEDI(contenedores_, "CodigoContenedor", contenedor)) {
                // Containers are described in the same ENVASE table as packages, so one lookup
                // serves both. It runs only for a new row, as the description does not depend on
                // the package.
                const QVariantMap datosContenedor = envase(contenedor);
                PonerCampoEDI(contenedores_, "DescripcionContenedor",
                              datosContenedor.value(QStringLiteral("Descripcion")));
                PonerCampoEDI(contenedores_, "TipoContenedor", datosContenedor.value(QStringLiteral("TipoEnvase")));
                // The count is set to zero on creation so that the increment below starts from a
                // number.
                PonerCampoEDI(contenedores_, "NumeroContenedores", 0);
            }
            // Consecutive packages of one container count it once.
            const int numero = paquete.value(QStringLiteral("NumeroEnvaseContenedor")).toInt();
            // Packages numbered 1, 1, 2, 2 in one container type count two containers. A number of
            // zero or less is not counted.
            if (numero > 0 && numero != contenedorAnterior)
                PonerCampoEDI(contenedores_, "NumeroContenedores",
                              CampoEDI(contenedores_, "NumeroContenedores").toInt() + 1);
            // Posted even when the count did not change, because EditarFilaEDI has already put the
            // row in edit.
            contenedores_.Post();
            contenedorAnterior = numero;
        }
        paquetes_ << leido;
    }
}

// Without packages, each article gets its three sections with no label or batch. The position is
// raised after them, so the first article is sent as 1 and the second as 2.
void TGeneracionAlbaranEDI::RecorridoSimple()
{
    for (temporal_.First(); !temporal_.Eof(); temporal_.Next()) {
        Seccion("LINEAS_CABECERA");
        Seccion("LINEAS_LINEAS");
        Seccion("LINEAS_PIE");
        ++posicion_;
    }
}

// Writes each article with its packages, then the container rows after all the articles. This is
// also the walk of a hierarchical template when the packing list names no containers.
void TGeneracionAlbaranEDI::RecorridoEmpaquetado()
{
    for (temporal_.First(); !temporal_.Eof(); temporal_.Next()) {
        const QString articulo = CampoEDI(temporal_, "CodigoArticulo").toString();
        Seccion("LINEAS_CABECERA");
        // The list is scanned once per article, which keeps the packages in packing list order
        // within it. The ConLinea test keeps out those whose article was never set.
        for (const TPaqueteEDI &paquete : std::as_const(paquetes_))
            if (paquete.ConLinea && paquete.Articulo == articulo)
                Seccion("LINEAS_LINEAS", paquete.Fila.value(QStringLiteral("NumeroEtiquetaEnvase")).toString(),
                        paquete.Lote);
        Seccion("LINEAS_PIE");
        ++posicion_;
    }
    for (contenedores_.First(); !contenedores_.Eof(); contenedores_.Next()) {
        ++posicion_;
        Seccion("LINEAS_CONTENEDOR");
    }
}

// For each article, visits the containers that hold it in ascending number, and under each the
// packages of that article. Container and contents take consecutive levels: if Nivel stood at 1,
// the container is 2 and its contents 3 with parent 2, and the next container is 4. A container
// shared by two articles gets its own levels under each. posicion_ does not advance here.
void TGeneracionAlbaranEDI::RecorridoJerarquico()
{
    TNivelesEDI &n = plantilla_.Niveles;
    const auto numeroContenedor = [](const TPaqueteEDI &P) {
        return P.Fila.value(QStringLiteral("NumeroEnvaseContenedor")).toInt();
    };
    for (temporal_.First(); !temporal_.Eof(); temporal_.Next()) {
        const QString articulo = CampoEDI(temporal_, "CodigoArticulo").toString();
        // Distinct container numbers of this article only, gathered before sorting because the
        // packing list may repeat or mix them.
        QList<int> numeros;
        for (const TPaqueteEDI &paquete : std::as_const(paquetes_))
            if (paquete.ConLinea && paquete.Articulo == articulo && !numeros.contains(numeroContenedor(paquete)))
                numeros << numeroContenedor(paquete);
        std::sort(numeros.begin(), numeros.end());
        for (const int numero : std::as_const(numeros)) {
            // The container's level is remembered apart, since Nivel moves on for the contents and
            // Padre needs it afterwards.
            n.Contenedor = ++n.Nivel;
            n.Tipo = 3;
            n.ClaseEnvase = QStringLiteral("M");
            // The container's label is on its first package, whichever article that holds.
            const auto primero = std::find_if(paquetes_.cbegin(), paquetes_.cend(),
                                              [&](const TPaqueteEDI &P) { return numeroContenedor(P) == numero; });
            // The iterator can be used without testing for the end: numero was taken from this
            // same list, so at least one package matches.
            Seccion("LINEAS_CONTENEDOR", primero->Fila.value(QStringLiteral("NumeroEtiquetaContenedor")).toString());
            // Holds pointers into paquetes_, valid because the list is not changed during the
            // walk.
            QList<const TPaqueteEDI *> contenidos;
            for (const TPaqueteEDI &paquete : std::as_const(paquetes_))
                if (paquete.ConLinea && paquete.Articulo == articulo && numeroContenedor(paquete) == numero)
                    contenidos << &paquete;
            // Orders by package number; the stable sort keeps packing list order between packages
            // that share a number or have none.
            std::stable_sort(contenidos.begin(), contenidos.end(), [](const TPaqueteEDI *A, const TPaqueteEDI *B) {
                return A->Fila.value(QStringLiteral("NumeroEnvase")).toInt() <
                       B->Fila.value(QStringLiteral("NumeroEnvase")).toInt();
            });
            // The contents take the next level, under the container. Level, parent, type and class
            // must all be set before LINEAS_CABECERA, which reads them through ValorMotor.
            ++n.Nivel;
            n.Padre = n.Contenedor;
            n.Tipo = 1;
            n.ClaseEnvase = QStringLiteral("S");
            n.EnvasesContenedor = int(contenidos.size());
            // Computed from the nominal quantity per package and not from what each one holds: 4
            // packages at 25 give 100, even if the last is partly filled.
            n.CantidadContenedor = Decimal(n.EnvasesContenedor) * DecimalEDI(CampoEDI(temporal_, "CantidadPorEnvase"));
            Seccion("LINEAS_CABECERA");
            for (const TPaqueteEDI *paquete : std::as_const(contenidos))
                Seccion("LINEAS_LINEAS", paquete->Fila.value(QStringLiteral("NumeroEtiquetaEnvase")).toString(),
                        paquete->Lote);
            Seccion("LINEAS_PIE");
        }
    }
}

// The order is fixed: load the template, reset the counters, write the header, fill the work
// tables, walk them, then write the footer, so that its segment count comes after the lines.
// Nothing here empties the work tables, so the caller must hand them over empty or old rows would
// be added to and sent.
QString TGeneracionAlbaranEDI::Generar(int NumeroAlbaran, const QString &PathArchivo, const QString &CodigoCfgEDI,
                                       bool ConListaEmpaque, bool IncluirCRLF)
{
    plantilla_.CargarPlantillaEDI(TMDOdette::InstruccionesCFGEDI(CodigoCfgEDI));
    // The method is this template's own: one without "[SISTEMA]" runs without.
    const QStringList sistema = plantilla_.Seccion(QStringLiteral("SISTEMA"));
    // The last line of the section is the method's name. It is assigned even when the section is
    // missing, so that the module does not keep the method of an earlier generation.
    odette_.Metodo = sistema.isEmpty() ? QString() : sistema.last();
    plantilla_.PonerContadoresACero();
    Seccion("CABECERA");
    posicion_ = 1;
    {
        // The work tables' rows in one commit of the general database.
        TEscrituraEnBloque bloque;
        // The header section has already been processed by now, so its fields cannot count on rows
        // in the work tables.
        if (ConListaEmpaque)
            ReunirListaEmpaque(NumeroAlbaran);
        else
            ReunirLineas(NumeroAlbaran);
    }
    if (ConListaEmpaque) {
        contenedores_.First();
        // The hierarchy needs both the template's method and at least one container row; lacking
        // either, the packages are walked by article.
        if (odette_.Metodo == QLatin1String("Jerarquico") && !contenedores_.IsEmpty())
            RecorridoJerarquico();
        else
            RecorridoEmpaquetado();
    } else {
        RecorridoSimple();
    }
    Seccion("PIE");
    return plantilla_.GrabarFicheroEDI(PathArchivo, IncluirCRLF, QStringLiteral("Albaran"), NumeroAlbaran);
}

} // namespace

// The names must match those used with PonerCampoEDI and CampoEDI, and the primary index on
// CodigoArticulo is what keeps one row per article. Cantidad is an integer column and
// CantidadTotal a float, which explains their different handling when gathering.
QString TMDOdette::EstructuraTemporalAlbaranEDI()
{
    return QStringLiteral("Tabla Temporal\r\n/C/1/CodigoArticulo/ftString/30/*/\r\n/C/2/Cantidad/ftInteger/0/\r\n"
                          "/C/3/NumeroEnvases/ftInteger/0/\r\n/C/4/CantidadTotal/ftFloat/0/\r\n"
                          "/C/5/CodigoEnvase/ftString/30/\r\n/C/6/TipoEnvase/ftString/20/\r\n"
                          "/C/7/DescripcionEnvase/ftString/40/\r\n/C/8/CantidadPorEnvase/ftFloat/0/\r\n"
                          "/C/9/UnidadMedida/ftString/5/\r\n/C/10/CodigoAlternativo/ftString/30/\r\n"
                          "/C/11/SuPedido/ftString/30/\r\n/C/12/PesoNetoArticulo/ftFloat/0/\r\n"
                          "/C/13/NumeroMensaje/ftString/35/\r\n/C/14/NumeroAlbaran/ftInteger/0/\r\n"
                          "/C/15/LineaAlbaran/ftSmallint/0/\r\n/C/16/Version/ftString/20/\r\n"
                          "/C/17/CodigoEAN/ftString/20/\r\n/C/18/DescripcionArticulo/ftString/40/\r\n"
                          "/C/19/FechaMensajePedido/ftDateTime/0/\r\n/C/20/RegistroPedido/ftInteger/0/\r\n"
                          "/C/21/LineaRegistroPedido/ftSmallint/0/\r\n/C/22/FechaRegistroPedido/ftDateTime/0/\r\n"
                          "/I/1/<Primary>/CodigoArticulo");
}

// Keyed by container code, so each row stands for a kind of container, with NumeroContenedores
// saying how many of it were counted.
QString TMDOdette::EstructuraTemporalContenedoresEDI()
{
    return QStringLiteral("Tabla Temporal 2\r\n/C/1/CodigoContenedor/ftString/30/*/\r\n"
                          "/C/2/TipoContenedor/ftString/20/\r\n/C/3/DescripcionContenedor/ftString/40/\r\n"
                          "/C/4/NumeroContenedores/ftInteger/0/\r\n/I/1/<Primary>/CodigoContenedor");
}

// Answers with the result of writing the file, or with a text that begins "Error: ". Standard
// exceptions do not leave this method, so callers must look at the text.
QString TMDOdette::GenerarAlbaranEDI(int NumeroAlbaran, const QString &PathArchivo, const QString &CodigoCfgEDI,
                                     const QString &TipoMensaje, const QString &Matricula, const QString &HoraLlegada,
                                     const QString &FechaLlegada, bool ConListaEmpaque, bool IncluirCRLF,
                                     TQVNTable *Temporal, TQVNTable *TemporalContenedores)
{
    try {
        // The header is kept in the module because gathering and field resolution read it from
        // there. The left join keeps a delivery note that has no carrier.
        AlbaranEDI = bd::Fila(QStringLiteral("SELECT A.*, T.Nombre AS NombreTransportista FROM ALBARAN AS A "
                                             "LEFT OUTER JOIN TRANSPRT AS T ON A.CodigoTransporte = T.Codigo "
                                             "WHERE A.NumeroAlbaran = ?"),
                              {NumeroAlbaran});
    } catch (const std::exception &) {
        // Emptied so that a failed query does not leave the previous note's header; the test below
        // then answers as for a note not found.
        AlbaranEDI.clear();
    }
    if (AlbaranEDI.isEmpty() || !Temporal || !TemporalContenedores)
        return QStringLiteral("Error: No se ha encontrado el albarán");
    try {
        TGeneracionAlbaranEDI generacion(*this, TipoMensaje, Matricula, HoraLlegada, FechaLlegada, *Temporal,
                                         *TemporalContenedores);
        return generacion.Generar(NumeroAlbaran, PathArchivo, CodigoCfgEDI, ConListaEmpaque, IncluirCRLF);
    } catch (const std::exception &e) {
        // An exception between EditarFilaEDI and Post leaves a row open. It is cancelled here so
        // that the caller gets its tables back in browse state.
        for (TQVNTable *tabla : {Temporal, TemporalContenedores})
            if (tabla->State() == TDataSetState::dsEdit || tabla->State() == TDataSetState::dsInsert)
                tabla->Cancel();
        return QStringLiteral("Error: ") + TextoExcepcion(e);
    }
}

} // namespace qvn
