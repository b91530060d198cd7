/*
 * Copies an auxiliary route into a work-order template or a production route, and later carries
 * edited times and components into launched orders. Both copies delete the target's rows and
 * insert the new ones within one EnUnidadDeTrabajo call, after any question to the user has been
 * answered. Component edits go in steps: OrdenSiPropagar gives an order number or 0, and the
 * caller passes it to ComponenteGrabado or ComponenteEliminado, where 0 means nothing to do. Those
 * two write COMPONEN first and CORDEN next, then may have the operation's work reports posted
 * again.
 */
#include "TransferenciaRuta.h"

#include "ValidacionRutaAuxiliar.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <production/MDProduccion.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// This text is the program name under which the user's access is looked up, so changing it changes
// the right that is tested.
const QString MaestroArticulos = QStringLiteral("Maestro de Artículos");

// Pads to at least two digits: 5 gives "05", 12 stays "12" and 120 stays "120". A null or
// non-numeric value counts as 0 and gives "00".
QString Unidad(const QVariant &Numero)
{
    return QStringLiteral("%1").arg(Numero.toInt(), 2, 10, QLatin1Char('0'));
}

// Asks the database at each call and keeps no list, so a component that occurs twice in a route is
// found the second time, after its first row has created it.
bool EsArticulo(const QString &Codigo)
{
    return !bd::Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {Codigo}).isEmpty();
}

// Without a data module there is no access to ask about, and the answer is no.
bool PuedeCrearArticulos()
{
    return ModuloDatos &&
           ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, MaestroArticulos) == AccesoTotal;
}

// Fills in just the code and the description, which is why the messages after it ask the user to
// complete the article. Neither access nor an existing code is checked here.
void CrearArticulo(const QString &Codigo, const QString &Descripcion)
{
    ventas::InsertarFila(QStringLiteral("ARTICULO"),
                         {{QStringLiteral("Codigo"), Codigo}, {QStringLiteral("Descripcion"), Descripcion}});
}

// Tabla and Orden go into the statement as text, so they must be fixed names from the code; the
// three key values are bound.
QList<QVariantMap> FilasRuta(const QString &Tabla, const TClaveRuta &Ruta, const QString &Orden)
{
    return bd::Filas(QStringLiteral("SELECT * FROM ") + Tabla +
                         QStringLiteral(" WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND CodigoRuta = ? "
                                        "ORDER BY ") +
                         Orden,
                     {Ruta.NumeroDocumento, Ruta.CodigoArticulo, Ruta.CodigoRuta});
}

// The row's values for the columns the table has, with the changes.
QVariantMap Coincidentes(const QVariantMap &Fila, const QStringList &Columnas, const QVariantMap &Cambios = {})
{
    QVariantMap destino;
    // Column names are compared regardless of case, but the row's own spelling is kept as the key.
    // Columns that the target table lacks drop out here.
    for (auto it = Fila.cbegin(); it != Fila.cend(); ++it)
        if (Columnas.contains(it.key(), Qt::CaseInsensitive))
            destino.insert(it.key(), it.value());
    // The changes go in last and win over the row's values. They are not checked against Columnas,
    // and the map tells upper from lower case, so a change must be spelled like the row's column
    // or both would end up in the statement.
    for (auto it = Cambios.cbegin(); it != Cambios.cend(); ++it)
        destino.insert(it.key(), it.value());
    return destino;
}

// "UPDATE Tabla SET a = ?, b = ? WHERE " + Condicion, the values bound.
void Actualizar(const QString &Tabla, const QVariantMap &Valores, const QString &Condicion,
                const QVariantList &ValoresCondicion)
{
    // Both lists grow in the same loop, so the nth placeholder belongs to the nth value. Valores
    // must not be empty: the statement would have nothing between SET and WHERE.
    QStringList asignaciones;
    QVariantList valores;
    for (auto it = Valores.cbegin(); it != Valores.cend(); ++it) {
        asignaciones << it.key() + QStringLiteral(" = ?");
        valores << it.value();
    }
    // The values of SET come before those of the condition because that is the order of the
    // question marks. With a = 1, b = 2 and the condition "c = ?" for 3, the text is "SET a = ?, b
    // = ? WHERE c = ?" and the list is 1, 2, 3.
    bd::Ejecutar(QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones.join(u", ") +
                     QStringLiteral(" WHERE ") + Condicion,
                 valores + ValoresCondicion);
}

} // namespace

bool ComponentesNoCreables(const TClaveRuta &Ruta)
{
    // The first component that is no article settles the answer, since the access right is the
    // same for the rest. A route whose components are all articles gives false even for a user
    // without that right.
    for (const QVariantMap &fila : FilasRuta(QStringLiteral("COMPOAUX"), Ruta, QStringLiteral("NumeroSecuencia")))
        if (!EsArticulo(fila.value(QStringLiteral("CodigoComponente")).toString()))
            return !PuedeCrearArticulos();
    return false;
}

Decimal TiempoPlantilla(const QString &UnidadTiempo, const Decimal &Preparacion, const Decimal &Ejecucion)
{
    // Any unit other than "P/Hora" is added up without conversion: set-up 0.5 and run 0.25 give
    // 0.75.
    if (UnidadTiempo.trimmed() != u"P/Hora")
        return Preparacion + Ejecucion;
    // The run value is a rate here, and the set-up is left out: 40 pieces an hour give 1 ÷ 40 =
    // 0.025. The test on the sign keeps a zero rate from being divided by.
    return Ejecucion.Sign() > 0 ? Decimal(1).Divided(Ejecucion, 10).Normalized() : Decimal();
}

bool GenerarPlantillaOT(const TClaveRuta &Ruta, const QString &Descripcion, int CodigoCliente, QString &Codigo)
{
    // Besides clearing the caller's value, the empty code serves below as the sign that no
    // existing template was chosen. After a failed write Codigo still holds the chosen code, so
    // the caller must go by the returned value.
    Codigo.clear();
    const QString articulo = Ruta.CodigoArticulo;
    QString existente = bd::Fila(QStringLiteral("SELECT CodigoPlantilla FROM ORDENFP WHERE CodigoArticulo = ? "
                                                "AND CodigoCliente = ?"),
                                 {articulo, CodigoCliente})
                            .value(QStringLiteral("CodigoPlantilla"))
                            .toString();
    QString pregunta = QStringLiteral("Existe una plantilla de OT para este artículo y cliente. ¿Desea actualizarla?");
    // A template of the same customer comes first; only without one is any template of the article
    // taken. If the user accepts that one, it is rewritten with this CodigoCliente and so passes
    // to the new customer.
    if (existente.isEmpty()) {
        existente = bd::Fila(QStringLiteral("SELECT CodigoPlantilla FROM ORDENFP WHERE CodigoArticulo = ?"), {articulo})
                        .value(QStringLiteral("CodigoPlantilla"))
                        .toString();
        pregunta =
            QStringLiteral("Existe una plantilla de OT para este artículo (cliente diferente). ¿Desea actualizarla?");
    }
    QString respuesta;
    // Declining the update does not end the method: Codigo stays empty and the next question
    // offers a new template.
    if (!existente.isEmpty()) {
        MensajeConfirmacion(pregunta, QStringLiteral("NO"), respuesta);
        if (respuesta == u"SI")
            Codigo = existente;
    }
    if (Codigo.isEmpty()) {
        // The variable may still hold the "NO" of the previous question.
        respuesta.clear();
        MensajeConfirmacion(QStringLiteral("¿Desea crear una nueva plantilla de OT?"), QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return false;
        QString propuesta = articulo;
        // Repeats until the code is free or the user gives up. The article's code is the first
        // proposal, and after a clash the text just entered is offered again for correction. A
        // blank code ends without a template.
        for (;;) {
            MensajePedirTexto(QStringLiteral("Indique el código de la nueva plantilla de OT."), propuesta);
            propuesta = propuesta.trimmed();
            if (propuesta.isEmpty())
                return false;
            // The code must be unused, because the write below begins by deleting whatever is
            // stored under it; without this check another template would be replaced with no
            // question asked.
            if (bd::Fila(QStringLiteral("SELECT CodigoPlantilla FROM ORDENFP WHERE CodigoPlantilla = ?"), {propuesta})
                    .isEmpty())
                break;
            respuesta.clear();
            MensajeConfirmacion(QStringLiteral("El código indicado ya existe. ¿Desea intentarlo de nuevo?"),
                                QStringLiteral("NO"), respuesta);
            if (respuesta != u"SI")
                return false;
        }
        Codigo = propuesta;
    }
    QStringList creados;
    // The function returns an empty text for success. The questions are all answered by now, so no
    // dialog of this method holds the unit of work open.
    const QString error = ventas::EnUnidadDeTrabajo([&]() -> QString {
        // A replaced template and a new one take the same path: all rows under the code go first,
        // so units that the route no longer has do not linger.
        for (const char *tabla : {"ORDENFP", "UDADCOMP", "UDADEXTP", "UDADINTP"})
            bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla) +
                             QStringLiteral(" WHERE CodigoPlantilla = ?"),
                         {Codigo});
        ventas::InsertarFila(QStringLiteral("ORDENFP"), {{QStringLiteral("CodigoPlantilla"), Codigo},
                                                         {QStringLiteral("Descripcion"), Descripcion},
                                                         {QStringLiteral("CodigoArticulo"), articulo},
                                                         {QStringLiteral("CodigoCliente"), CodigoCliente},
                                                         {QStringLiteral("Cantidad"), 1}});
        // Each operation becomes one unit. The columns common to both kinds are filled first, then
        // those of the internal or the external table are added.
        for (const QVariantMap &op : FilasRuta(QStringLiteral("OPERAUX"), Ruta, QStringLiteral("NumeroOperacion"))) {
            QVariantMap unidad = {
                {QStringLiteral("CodigoPlantilla"), Codigo},
                {QStringLiteral("Unidad"), Unidad(op.value(QStringLiteral("NumeroOperacion")))},
                {QStringLiteral("CodigoOperacion"), op.value(QStringLiteral("CodigoOperacion"))},
                {QStringLiteral("Descripcion"), op.value(QStringLiteral("Descripcion"))},
                {QStringLiteral("DescripcionAmpliada"), op.value(QStringLiteral("DescripcionAmpliada"))},
                {QStringLiteral("Cantidad"), 1},
                {QStringLiteral("CodigoGama"), op.value(QStringLiteral("CodigoGama"))}};
            // Only "Interna" counts as internal; any other text, an empty one included, makes the
            // row an external unit.
            if (op.value(QStringLiteral("TipoOperacion")).toString().trimmed() == u"Interna") {
                unidad.insert({{QStringLiteral("CodigoProceso"), op.value(QStringLiteral("CodigoProceso"))},
                               {QStringLiteral("Tiempo"),
                                TiempoPlantilla(op.value(QStringLiteral("UnidadTiempo")).toString(),
                                                ventas::Importe(op.value(QStringLiteral("TiempoPreparacionPrev"))),
                                                ventas::Importe(op.value(QStringLiteral("TiempoEjecucionPrev"))))
                                    .ToVariant()},
                               {QStringLiteral("Tarifa"), op.value(QStringLiteral("Precio"))},
                               {QStringLiteral("CodigoOperario"), op.value(QStringLiteral("CodigoOperario"))},
                               {QStringLiteral("TipoOperacion"), QStringLiteral("Interna")}});
                ventas::InsertarFila(QStringLiteral("UDADINTP"), unidad);
            } else {
                // For an external operation CodigoProceso carries the supplier's number as text: "
                // 45 " becomes 45, and text that is no number becomes 0.
                unidad.insert({{QStringLiteral("CodigoProveedor"),
                                op.value(QStringLiteral("CodigoProceso")).toString().trimmed().toInt()},
                               {QStringLiteral("PrecioTrabajos"), op.value(QStringLiteral("Precio"))}});
                ventas::InsertarFila(QStringLiteral("UDADEXTP"), unidad);
            }
        }
        for (const QVariantMap &c : FilasRuta(QStringLiteral("COMPOAUX"), Ruta, QStringLiteral("NumeroSecuencia"))) {
            const QString componente = c.value(QStringLiteral("CodigoComponente")).toString();
            const QString descripcion = c.value(QStringLiteral("Descripcion")).toString();
            // The article is created before its unit is written, in the same unit of work, so a
            // failure later on takes it back too. Access is not tested here; ComponentesNoCreables
            // answers that question.
            if (!EsArticulo(componente)) {
                CrearArticulo(componente, descripcion);
                creados << componente + QStringLiteral(" - ") + descripcion;
            }
            // The margin is a percentage turned into a factor: 25 gives 1.25, so a price of 8 is
            // written as 10. Importe is copied as it stands and not worked out again from the
            // raised price.
            const Decimal margen =
                Decimal(1) + ventas::Importe(c.value(QStringLiteral("PorcentajeMargen"))).Divided(Decimal(100), 10);
            ventas::InsertarFila(
                QStringLiteral("UDADCOMP"),
                {{QStringLiteral("CodigoPlantilla"), Codigo},
                 {QStringLiteral("Unidad"), Unidad(c.value(QStringLiteral("NumeroSecuencia")))},
                 {QStringLiteral("CodigoArticulo"), componente},
                 {QStringLiteral("Descripcion"), descripcion},
                 {QStringLiteral("CodigoProveedor"),
                  bd::Fila(QStringLiteral("SELECT CodigoProveedor FROM ARTICULO WHERE Codigo = ?"), {componente})
                      .value(QStringLiteral("CodigoProveedor"))
                      .toInt()},
                 {QStringLiteral("Cantidad"), c.value(QStringLiteral("Cantidad"))},
                 {QStringLiteral("Precio"),
                  (ventas::Importe(c.value(QStringLiteral("Precio"))) * margen).Rescaled(10).Normalized().ToVariant()},
                 {QStringLiteral("Importe"), c.value(QStringLiteral("Importe"))}});
        }
        return {};
    });
    if (!error.isEmpty()) {
        MensajeAviso(QStringLiteral("No ha sido posible crear la plantilla de OT"));
        return false;
    }
    // Told only once the write has succeeded, so the list names no article that was undone with
    // the template.
    if (!creados.isEmpty())
        MensajeAviso(QStringLiteral("Los siguientes componentes han sido creados en el Maestro de Artículos. No "
                                    "olvide completar sus datos.") +
                     QStringLiteral("\r\n") + creados.join(QStringLiteral("\r\n")));
    return true;
}

bool GenerarRutaProduccion(const TClaveRuta &Ruta, QString &CodigoRuta)
{
    CodigoRuta.clear();
    // Refused before anything is deleted, with CodigoRuta left empty and no message.
    if (Ruta.CodigoArticulo.trimmed().isEmpty())
        return false;
    // Set before the write, so it holds the code even when the copy fails; the returned value
    // tells whether the route exists.
    CodigoRuta = Ruta.CodigoRuta;
    // Laid over each copied row, so that the new rows stand under exactly the key whose old rows
    // were deleted.
    const QVariantMap clave = {{QStringLiteral("CodigoArticulo"), Ruta.CodigoArticulo},
                               {QStringLiteral("CodigoRuta"), Ruta.CodigoRuta}};
    const QString error = ventas::EnUnidadDeTrabajo([&]() -> QString {
        // All four tables are cleared before the first insert; otherwise operations or components
        // dropped from the auxiliary route would remain in the production route.
        for (const char *tabla : {"RUTA", "OPERCION", "OPERALT", "COMPONEN"})
            bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla) +
                             QStringLiteral(" WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                         {Ruta.CodigoArticulo, Ruta.CodigoRuta});
        // The target's columns are read once per table and filter each source row. Ajustar runs
        // after that filter and just before the insert, so it sees only columns the target has; an
        // empty function leaves the row as it is.
        const auto copiar = [&](const QString &Origen, const QString &Destino, const QString &Orden,
                                const std::function<void(QVariantMap &)> &Ajustar) {
            const QStringList columnas = ColumnasTabla(Destino);
            for (const QVariantMap &fila : FilasRuta(Origen, Ruta, Orden)) {
                QVariantMap destino = Coincidentes(fila, columnas, clave);
                if (Ajustar)
                    Ajustar(destino);
                ventas::InsertarFila(Destino, destino);
            }
        };
        // Applies to operations and to their alternatives alike. The type is read from the
        // filtered row, so a target table without TipoOperacion would keep its prices.
        const auto interna = [](QVariantMap &Fila) {
            if (Fila.value(QStringLiteral("TipoOperacion")).toString().trimmed() == u"Interna")
                Fila[QStringLiteral("Precio")] = 0;
        };
        copiar(QStringLiteral("RUTAAUX"), QStringLiteral("RUTA"), QStringLiteral("CodigoRuta"), {});
        copiar(QStringLiteral("OPERAUX"), QStringLiteral("OPERCION"), QStringLiteral("NumeroOperacion"), interna);
        copiar(QStringLiteral("OPALTAUX"), QStringLiteral("OPERALT"), QStringLiteral("NumeroOperacion, Linea"),
               interna);
        copiar(QStringLiteral("COMPOAUX"), QStringLiteral("COMPONEN"), QStringLiteral("NumeroSecuencia"),
               [](QVariantMap &Fila) {
                   const QString componente = Fila.value(QStringLiteral("CodigoComponente")).toString();
                   // A blank component code creates no article, but its row is still copied.
                   // Articles created here are not listed to the user, unlike those of a template.
                   if (!componente.trimmed().isEmpty() && !EsArticulo(componente))
                       CrearArticulo(componente, Fila.value(QStringLiteral("Descripcion")).toString());
               });
        return {};
    });
    if (error.isEmpty())
        return true;
    MensajeAviso(QStringLiteral("¡No ha sido posible copiar la Ruta Auxiliar!"));
    return false;
}

QList<int> OrdenesLineaOferta(int NumeroOferta, int Linea)
{
    QList<int> ordenes;
    // A failed read ends the search, and the orders gathered up to then are returned.
    try {
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT NumeroRegistro, Linea FROM LPEDIDO WHERE NumeroOferta = ? AND "
                                      "LineaOferta = ?"),
                       {NumeroOferta, Linea}))
            for (const QVariantMap &orden :
                 bd::Filas(QStringLiteral("SELECT Numero FROM ORDEN WHERE NumeroPedido = ? ORDER BY Numero"),
                           {linea.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                            linea.value(QStringLiteral("Linea")).toString()},
                           bd::SiHayTabla()))
                ordenes << orden.value(QStringLiteral("Numero")).toInt();
    } catch (const std::exception &) {
        // A line without orders to read has none.
    }
    return ordenes;
}

void PropagarTiemposOperacion(const TClaveRuta &Ruta, int NumeroOperacion, const QVariantMap &Tiempos, int NumeroOferta,
                              int Linea)
{
    // Without this return Actualizar would build an UPDATE with no assignments.
    if (Tiempos.isEmpty())
        return;
    // The keys of Tiempos serve as column names in OPERCION and in OORDEN, so both tables must
    // have them. One try covers both steps: if the route's update fails, the orders are not
    // touched. No unit of work is opened here, so updates made before a failure are not undone by
    // this function.
    try {
        Actualizar(QStringLiteral("OPERCION"), Tiempos,
                   QStringLiteral("CodigoArticulo = ? AND CodigoRuta = ? AND NumeroOperacion = ?"),
                   {Ruta.CodigoArticulo, Ruta.CodigoRuta, NumeroOperacion});
        for (const int orden : OrdenesLineaOferta(NumeroOferta, Linea))
            Actualizar(QStringLiteral("OORDEN"), Tiempos, QStringLiteral("NumeroOperacion = ? AND NumeroOrden = ?"),
                       {NumeroOperacion, orden});
    } catch (const std::exception &) {
        // Production tables the company lacks take nothing.
    }
}

int TPropagacionComponentes::OrdenSiPropagar(int NumeroOferta, int Linea)
{
    // An earlier "NO" is settled before any query is made.
    if (Respuesta == u"NO")
        return 0;
    const QList<int> ordenes = OrdenesLineaOferta(NumeroOferta, Linea);
    // Comes before the question, so a line without orders neither asks nor uses up the single
    // answer; Respuesta stays empty and the user can still be asked later.
    if (ordenes.isEmpty())
        return 0;
    if (Respuesta.isEmpty()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Desea actualizar los cambios que realice sobre los componentes de la Ruta "
                                           "Auxiliar, en los componentes de la Ruta y de la Orden de Fabricación "
                                           "asociadas?"),
                            QStringLiteral("NO"), respuesta);
        // Anything but "SI" is stored as "NO", so Respuesta is no longer empty and the question
        // does not return.
        Respuesta = respuesta == u"SI" ? QStringLiteral("SI") : QStringLiteral("NO");
    }
    // Component changes go to the first order only, whereas PropagarTiemposOperacion updates all
    // orders of the line.
    return Respuesta == u"SI" ? ordenes.first() : 0;
}

bool TPropagacionComponentes::ComponenteGrabado(const QVariantMap &Fila, const QVariantMap &Anterior, int Orden)
{
    // With nothing to carry on the answer is still true, so the caller's handling after the post
    // continues.
    if (Orden == 0)
        return true;
    const QString componente = Fila.value(QStringLiteral("CodigoComponente")).toString();
    const QString descripcion = Fila.value(QStringLiteral("Descripcion")).toString();
    const QString nombre = componente + QStringLiteral(" - ") + descripcion;
    // Only an inserted row can create an article; an edited row whose code is no article is
    // written as it is. Lacking access or a failed insert is told, and the component still goes on
    // to the route and the order.
    if (Anterior.isEmpty() && !EsArticulo(componente)) {
        if (!PuedeCrearArticulos())
            MensajeAviso(QStringLiteral("No se ha podido crear el componente ") + nombre +
                         QStringLiteral(" en el Maestro de Artículos porque no tiene permisos para crearlo."));
        else {
            try {
                CrearArticulo(componente, descripcion);
                MensajeAviso(QStringLiteral("El componente ") + nombre +
                             QStringLiteral(" ha sido creado en el Maestro de Artículos. ") +
                             QStringLiteral("No olvide completar sus datos."));
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("No se ha podido crear el componente ") + nombre +
                             QStringLiteral(" en el Maestro de Artículos."));
            }
        }
    }
    // The key comes from the row as it is now. A sequence that the production route does not have
    // yet leads to an insert instead of an update.
    const QVariantList claveRuta = {Fila.value(QStringLiteral("CodigoArticulo")),
                                    Fila.value(QStringLiteral("CodigoRuta")),
                                    Fila.value(QStringLiteral("NumeroSecuencia"))};
    // A failure in the route is told but does not stop the method: the order is still updated
    // below.
    try {
        const QVariantMap valores = Coincidentes(Fila, ColumnasTabla(QStringLiteral("COMPONEN")));
        if (!bd::Fila(QStringLiteral("SELECT CodigoArticulo FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta "
                                     "= ? AND NumeroSecuencia = ?"),
                      claveRuta)
                 .isEmpty())
            Actualizar(QStringLiteral("COMPONEN"), valores,
                       QStringLiteral("CodigoArticulo = ? AND CodigoRuta = ? AND NumeroSecuencia = ?"), claveRuta);
        else
            ventas::InsertarFila(QStringLiteral("COMPONEN"), valores);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido actualizar el componente en la Ruta."));
    }
    bool actualizado = false;
    // Only an edited row can have a counterpart in the order; an inserted one goes straight to the
    // append further down.
    if (!Anterior.isEmpty()) {
        try {
            // The order numbers its components by itself, so the route's sequence cannot identify
            // the row. It is found by the code and quantity from before the edit: when 2 pieces
            // become 3, the search is for 2. Rows of the order that share code and quantity are
            // updated together.
            const QVariantList claveOrden = {Orden, Fila.value(QStringLiteral("CodigoArticulo")),
                                             Anterior.value(QStringLiteral("CodigoComponente")),
                                             ventas::Importe(Anterior.value(QStringLiteral("Cantidad"))).ToVariant()};
            const QString condicion = QStringLiteral("NumeroOrden = ? AND CodigoArticulo = ? AND CodigoComponente = ? "
                                                     "AND Cantidad = ?");
            if (!bd::Fila(QStringLiteral("SELECT NumeroOrden FROM CORDEN WHERE ") + condicion, claveOrden,
                          bd::SiHayTabla())
                     .isEmpty()) {
                QVariantMap valores = Coincidentes(Fila, ColumnasTabla(QStringLiteral("CORDEN")));
                // The order's own sequence must survive the update; the route's number would
                // overwrite it and could clash with another component.
                valores.remove(QStringLiteral("NumeroSecuencia"));
                Actualizar(QStringLiteral("CORDEN"), valores, condicion, claveOrden);
                actualizado = true;
            }
        } catch (const std::exception &) {
            MensajeAviso(QStringLiteral("No se ha podido actualizar el componente en la Orden."));
            return false;
        }
    }
    // Reached for an inserted row and for an edited one that the order does not hold. A false
    // answer, for quantity 0 or a failed insert, ends here before any report is posted.
    if (!actualizado && !ActualizarComponenteOrden(Orden, Fila))
        return false;
    // Components with DescuentoManual "SI" leave the work reports as they are; any other value has
    // the reports of the component's operation posted again.
    if (Fila.value(QStringLiteral("DescuentoManual")).toString().trimmed() != u"SI") {
        // The progress message needs the data module, but the posting runs without it. The "OFF"
        // below closes what "ON" opens.
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), {},
                                         QStringLiteral("Actualizando Componente en Orden ") + QString::number(Orden) +
                                             QStringLiteral("..."));
        ActualizarPartesOperacionOrden(Orden, Fila.value(QStringLiteral("NumeroOperacion")).toInt());
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    }
    return true;
}

void TPropagacionComponentes::ComponenteEliminado(const QVariantMap &Fila, int Orden)
{
    if (Orden == 0)
        return;
    // Route and order have separate try blocks, so a failure in the first is told and the order is
    // still attempted.
    try {
        bd::Ejecutar(QStringLiteral("DELETE FROM COMPONEN WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                    "NumeroSecuencia = ?"),
                     {Fila.value(QStringLiteral("CodigoArticulo")), Fila.value(QStringLiteral("CodigoRuta")),
                      Fila.value(QStringLiteral("NumeroSecuencia"))});
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido eliminar el componente en la Ruta."));
    }
    // As in ComponenteGrabado, the order's row is found by component and quantity, because its
    // sequence differs from the route's. The reports are posted after the deletion and in the same
    // try, so they are left alone when the deletion fails. DescuentoManual plays no part here.
    try {
        bd::Ejecutar(QStringLiteral("DELETE FROM CORDEN WHERE NumeroOrden = ? AND CodigoArticulo = ? AND "
                                    "CodigoComponente = ? AND Cantidad = ?"),
                     {Orden, Fila.value(QStringLiteral("CodigoArticulo")),
                      Fila.value(QStringLiteral("CodigoComponente")),
                      ventas::Importe(Fila.value(QStringLiteral("Cantidad"))).ToVariant()});
        ActualizarPartesOperacionOrden(Orden, Fila.value(QStringLiteral("NumeroOperacion")).toInt());
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido eliminar el componente en la Orden."));
    }
}

bool ActualizarComponenteOrden(int Orden, const QVariantMap &Fila)
{
    const QVariant articulo = Fila.value(QStringLiteral("CodigoArticulo"));
    QVariantMap ultima;
    try {
        // MAX without grouping returns a row even when the order has no components, so the order's
        // situation arrives in either case. If the read fails, ultima stays empty, and the insert
        // below goes on with a sequence counted from 0 and no situation.
        ultima = bd::Fila(QStringLiteral("SELECT MAX(NumeroSecuencia) AS Ultima, (SELECT Situacion FROM ORDEN "
                                         "WHERE Numero = ?) AS Situacion FROM CORDEN WHERE NumeroOrden = ? AND "
                                         "CodigoArticulo = ?"),
                          {Orden, Orden, articulo});
    } catch (const std::exception &) {
    }
    // Tested before the insert, and silent: the caller only learns that nothing was appended.
    if (ventas::Importe(Fila.value(QStringLiteral("Cantidad"))).IsZero())
        return false;
    try {
        // The new sequence is the last one plus the configured interval: with 30 and an interval
        // of 10 it is 40, and an order without components starts at 10. Version receives the code
        // of the component's own route.
        ventas::InsertarFila(QStringLiteral("CORDEN"),
                             {{QStringLiteral("NumeroOrden"), Orden},
                              {QStringLiteral("CodigoArticulo"), articulo},
                              {QStringLiteral("NumeroSecuencia"), ultima.value(QStringLiteral("Ultima")).toInt() +
                                                                      ParametrosProduccion().IntervaloSecuencia},
                              {QStringLiteral("CodigoComponente"), Fila.value(QStringLiteral("CodigoComponente"))},
                              {QStringLiteral("Descripcion"), Fila.value(QStringLiteral("Descripcion"))},
                              {QStringLiteral("Version"), Fila.value(QStringLiteral("CodigoRutaComponente"))},
                              {QStringLiteral("NumeroOperacion"), Fila.value(QStringLiteral("NumeroOperacion"))},
                              {QStringLiteral("DescuentoManual"), Fila.value(QStringLiteral("DescuentoManual"))},
                              {QStringLiteral("Cantidad"), Fila.value(QStringLiteral("Cantidad"))},
                              {QStringLiteral("Tipo"), QStringLiteral("Pieza")},
                              {QStringLiteral("SituacionOrden"), ultima.value(QStringLiteral("Situacion"))}});
        return true;
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido actualizar el componente en la Orden ") + QString::number(Orden) +
                     QStringLiteral("."));
        return false;
    }
}

void ActualizarPartesOperacionOrden(int Orden, int NumeroOperacion)
{
    QList<QVariantMap> partes;
    try {
        // A report refers to the order's sequence and not to the operation number, so OORDEN links
        // the two. EXISTS returns each report once, even if several OORDEN rows match it. The
        // reports are then posted in order of date and time.
        partes = bd::Filas(
            QStringLiteral("SELECT P.CodigoOperario, P.Fecha, P.Hora, P.NumeroParte FROM PARTE P WHERE EXISTS (SELECT "
                           "O.NumeroOrden FROM OORDEN O WHERE O.NumeroOrden = ? AND O.NumeroOperacion = ? AND "
                           "O.NumeroOrden = P.NumeroOrden AND O.NumeroSecuencia = P.NumeroSecuencia) ORDER BY "
                           "P.Fecha, P.Hora"),
            {Orden, NumeroOperacion}, bd::SiHayTabla());
    } catch (const std::exception &) {
        // Without readable reports there is nothing to post, and the user is not told.
        return;
    }
    // The reports are independent of one another: one that fails is named by operator, date, time
    // and number, and the loop goes on to the next.
    for (const QVariantMap &parte : partes) {
        const int operario = parte.value(QStringLiteral("CodigoOperario")).toInt();
        const int numero = parte.value(QStringLiteral("NumeroParte")).toInt();
        // Without the production module (a company that does not produce) the report cannot be posted.
        if (MDProduccion && MDProduccion->ActualizarParte(operario, parte.value(QStringLiteral("Fecha")).toDateTime(),
                                                          parte.value(QStringLiteral("Hora")).toDateTime(), numero))
            continue;
        MensajeAviso(QStringLiteral("No ha sido posible actualizar los movimientos del parte "
                                    "Operario/Fecha/Hora/Número: ") +
                     QString::number(operario) + u'/' +
                     parte.value(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("dd/MM/yyyy")) + u'/' +
                     parte.value(QStringLiteral("Hora")).toDateTime().toString(QStringLiteral("hh:mm:ss")) + u'/' +
                     QString::number(numero));
    }
}

} // namespace qvn
