// Building routes from others in the routes master: the duplicate of the
// current route under a new code or article, the operations (with their
// alternatives) and components of a copied route appended to the current
// one, the supplier-operation terms of an external operation, and
// the search of a route through its lines.
#include "Prodeopa.h"
#include "Prodruta.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <quotations/RutasAuxiliares.h>

namespace qvn {

namespace {

// The columns of Tabla copied from the route (Origen) into the route
// (Destino), the number in Contador moved on by Desplazamiento; with
// DesplazamientoOperacion the non-zero NumeroOperacion moves too.
int CopiarLineasRuta(const QString &Tabla, const QString &Contador, int Desplazamiento, const QString &ArticuloOrigen,
                     const QString &RutaOrigen, const QString &ArticuloDestino, const QString &RutaDestino,
                     int DesplazamientoOperacion = 0)
{
    // One SELECT item per column, each naming the column itself or a "?" whose value joins valores
    // at the same moment. The parameters are positional, so an item and its value must be added
    // together and in column order.
    QStringList seleccion;
    QVariantList valores;
    // The column list comes from the table, so a column added to it later is copied too. It also
    // names the INSERT's columns, which keeps both lists in step.
    const QStringList columnas = ColumnasTabla(Tabla);
    for (const QString &columna : columnas) {
        if (columna.compare(QStringLiteral("CodigoArticulo"), Qt::CaseInsensitive) == 0) {
            seleccion << QStringLiteral("?");
            valores << ArticuloDestino;
        } else if (columna.compare(QStringLiteral("CodigoRuta"), Qt::CaseInsensitive) == 0) {
            seleccion << QStringLiteral("?");
            valores << RutaDestino;
        } else if (columna.compare(Contador, Qt::CaseInsensitive) == 0) {
            seleccion << columna + QStringLiteral(" + ?");
            valores << Desplazamiento;
        } else if (DesplazamientoOperacion != 0 &&
                   columna.compare(QStringLiteral("NumeroOperacion"), Qt::CaseInsensitive) == 0) {
            // For a component tied to an operation: with an offset of 30, operation 20 becomes 50.
            // Zero or null means no operation and is written as 0, since adding the offset would
            // tie the component to an operation it never had.
            seleccion << QStringLiteral("CASE WHEN ISNULL(NumeroOperacion, 0) = 0 THEN 0 ELSE NumeroOperacion + ? END");
            valores << DesplazamientoOperacion;
        } else
            seleccion << columna;
    }
    // The source key goes last because its two "?" stand in the WHERE clause, after those of the
    // SELECT list.
    valores << ArticuloOrigen << RutaOrigen;
    // A single INSERT ... SELECT reads the source rows before its own additions count, so a route
    // can be pasted onto itself: 10 and 20 with an offset of 20 add 30 and 40.
    return bd::Ejecutar(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas.join(u", ") +
                            QStringLiteral(") SELECT ") + seleccion.join(u", ") + QStringLiteral(" FROM ") + Tabla +
                            QStringLiteral(" WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                        valores);
}

// The highest number in use on a route, which the pastes take as their offset. A route without
// lines gives a null MAX, hence 0, and the pasted lines keep their original numbers.
int Maximo(const QString &Tabla, const QString &Campo, const QString &Articulo, const QString &Ruta)
{
    return bd::Valor(QStringLiteral("SELECT MAX(") + Campo + QStringLiteral(") FROM ") + Tabla +
                         QStringLiteral(" WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                     {Articulo, Ruta})
        .toInt();
}

} // namespace

bool ModificacionAutorizada(TForm *Form)
{
    // Only the read-only right refuses. The warning is given here, so callers simply stop on
    // false.
    if (TipoAccesoForm(Form) != AccesoSoloLectura)
        return true;
    MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
    return false;
}

// ---- duplication -------------------------------------------------------------------------

void TfPRODRUTA::pbDuplicarClick(TComponent *)
{
    if (ModificacionAutorizada(this))
        DuplicarRuta(QStringLiteral("0"));
}

// Asks for the target key, refuses one that exists, then copies in two steps: the header with its
// operations and components through the data module, and the alternatives through DuplicarOperAlt
// once that has succeeded.
void TfPRODRUTA::DuplicarRuta(const QString &NuevoCodigoRuta)
{
    if (Table1->IsEmpty() || !ModuloDatos)
        return;
    EstaDuplicando = true;
    // Clears the flag on every way out, early returns and exceptions included; left set, it would
    // keep the form's checks switched off.
    const auto fin = OnScopeExit([this] { EstaDuplicando = false; });
    // The source key is taken before copying, so the alternatives' source does not depend on where
    // Table1 stands afterwards.
    const QString articulo = ArticuloActual(), ruta = RutaActual();
    QString nuevoArticulo = articulo, nuevaRuta;
    // The setting is read from the PARAPROD row with the highest IdRegistro; no row, or any value
    // but "SI", allows route codes.
    const bool soloEstandar =
        bd::Valor(QStringLiteral("SELECT TOP 1 UtilizarSoloRutaStd FROM PARAPROD ORDER BY IdRegistro DESC"), {},
                  bd::SiHayTabla())
            .toString()
            .trimmed() == u"SI";
    // With standard routes only, the route code stays empty and NuevoCodigoRuta is not used, so
    // the article is what must change.
    if (soloEstandar) {
        MensajePedirTexto(QStringLiteral("Introduzca el nuevo Código de Artículo"), nuevoArticulo);
        nuevoArticulo = nuevoArticulo.trimmed();
    } else {
        if (Confirmado(QStringLiteral("¿ Desea crear la Ruta con un nuevo Artículo ?"))) {
            IBusquedaDatos *busqueda = BusquedaDatos();
            const QVariant elegido = busqueda ? busqueda->BuscarDato(QStringLiteral("ARTICULO"), 0, {}) : QVariant();
            if (elegido.isNull() || elegido.toStringList().isEmpty())
                return;
            // The article code is the last part of the chosen key.
            nuevoArticulo = elegido.toStringList().back().trimmed();
        }
        if (NuevoCodigoRuta == u"0") {
            // The highest code of the article is offered, for the user to change.
            nuevaRuta =
                bd::Valor(QStringLiteral("SELECT MAX(CodigoRuta) FROM RUTA WHERE CodigoArticulo = ?"), {nuevoArticulo})
                    .toString();
            MensajePedirTexto(QStringLiteral("Introduzca el nuevo Código de Ruta"), nuevaRuta);
            nuevaRuta = nuevaRuta.trimmed();
        } else
            nuevaRuta = NuevoCodigoRuta;
    }
    // Both branches meet here. A prompt accepted with the offered code of an existing route ends
    // at this check, before anything is written.
    if (!bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                  {nuevoArticulo, nuevaRuta})
             .isEmpty()) {
        MensajeAviso(QStringLiteral("Ya existe la ruta"));
        return;
    }
    // Article and route joined by a semicolon: "A1" and "02" give "A1;02". A standard route has no
    // code, so its place is taken by the blank-value marker, as in "A1;$ValorEnBlanco$".
    const QString clave = nuevoArticulo + u';' + (nuevaRuta.isEmpty() ? QStringLiteral("$ValorEnBlanco$") : nuevaRuta);
    // Table4 is not passed because it holds the alternatives of the current operation, not those
    // of the whole route. An empty answer means success, "Cancelada" ends silently, and other text
    // is shown as the reason.
    const QString respuesta = ModuloDatos->DuplicarCabecerasLineasX(Table1, {Table2, Table3}, clave);
    if (respuesta.isEmpty())
        DuplicarOperAlt(articulo, ruta, nuevoArticulo, nuevaRuta);
    else if (respuesta != u"Cancelada")
        MensajeAviso(respuesta);
}

// Each alternative is copied on its own: one that cannot be written is skipped.
void TfPRODRUTA::DuplicarOperAlt(const QString &CodigoArticulo, const QString &CodigoRuta,
                                 const QString &NuevoCodigoArticulo, const QString &NuevoCodigoRuta)
{
    // Selects the alternatives of every operation in the source route and changes just the article
    // and route in each row; NumeroOperacion stays, so each remains under the same operation
    // number.
    CopiarFilasCoincidentes(
        QStringLiteral("OPERALT"), QStringLiteral("OPERALT"), QStringLiteral("CodigoArticulo = ? AND CodigoRuta = ?"),
        {CodigoArticulo, CodigoRuta},
        [&](QVariantMap &Fila) {
            Fila.insert(QStringLiteral("CodigoArticulo"), NuevoCodigoArticulo);
            Fila.insert(QStringLiteral("CodigoRuta"), NuevoCodigoRuta);
        },
        [](const QVariantMap &) {});
    RefrescarTablasForm(this);
}

// ---- copy and paste --------------------------------------------------------------------

void TfPRODRUTA::CopiarOperacionesyComponentes1Click(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Only the key is kept, not the rows: a paste reads the lines stored at that moment. The
    // article code also tells the paste handlers that something was copied; the route code cannot,
    // being empty for a standard route.
    CodigoArticuloCopia = ArticuloActual();
    CodigoRutaCopia = RutaActual();
    for (TMenuItem *item : itemsPegar_)
        item->SetEnabled(true);
}

bool TfPRODRUTA::PegarOperaciones(int *Desplazamiento)
{
    // Pending edits of operations and alternatives are dropped before the rows are added and both
    // tables read again.
    Table2->Cancel();
    Table4->Cancel();
    // The offset is taken once, from the operations, and used for both tables. A separate maximum
    // for OPERALT would part the alternatives from their operations.
    const int desplazamiento =
        Maximo(QStringLiteral("OPERCION"), QStringLiteral("NumeroOperacion"), ArticuloActual(), RutaActual());
    bool pegadas = false;
    try {
        // Operations and alternatives go in together or not at all. An exception leaves pegadas
        // false, so it ends in the same warning as a failed Finalizar.
        TTransaccion transaccion;
        for (const char *tabla : {"OPERCION", "OPERALT"})
            CopiarLineasRuta(QString::fromLatin1(tabla), QStringLiteral("NumeroOperacion"), desplazamiento,
                             CodigoArticuloCopia, CodigoRutaCopia, ArticuloActual(), RutaActual());
        pegadas = transaccion.Finalizar();
    } catch (const std::exception &) {
    }
    if (!pegadas) {
        MensajeAviso(QStringLiteral("Se ha producido un error al grabar las operaciones"));
        return false;
    }
    // Handed over only after success. It may be 0, when the route had no operations; the
    // components' operation numbers then need no change.
    if (Desplazamiento)
        *Desplazamiento = desplazamiento;
    TModuloDatos::RefrescarTabla(Table2);
    TModuloDatos::RefrescarTabla(Table4);
    return true;
}

bool TfPRODRUTA::PegarComponentes(int DesplazamientoOperaciones)
{
    Table3->Cancel();
    bool pegados = false;
    try {
        TTransaccion transaccion;
        // Two independent offsets: the sequence follows this route's highest component, the
        // operation follows the pasted operations. With a highest sequence of 5 and operations
        // moved by 30, component 1 at operation 20 becomes component 6 at operation 50.
        CopiarLineasRuta(
            QStringLiteral("COMPONEN"), QStringLiteral("NumeroSecuencia"),
            Maximo(QStringLiteral("COMPONEN"), QStringLiteral("NumeroSecuencia"), ArticuloActual(), RutaActual()),
            CodigoArticuloCopia, CodigoRutaCopia, ArticuloActual(), RutaActual(), DesplazamientoOperaciones);
        pegados = transaccion.Finalizar();
    } catch (const std::exception &) {
    }
    if (!pegados) {
        MensajeAviso(QStringLiteral("Se ha producido un error al grabar los componentes"));
        return false;
    }
    TModuloDatos::RefrescarTabla(Table3);
    return true;
}

void TfPRODRUTA::PegarOperacionesyComponentes1Click(TComponent *)
{
    // The right is tested last, so its warning appears only when there is something to paste and a
    // route to receive it.
    if (CodigoArticuloCopia.isEmpty() || Table1->IsEmpty() || !ModificacionAutorizada(this))
        return;
    // The pasted components stay consumed at the pasted operations.
    int desplazamiento = 0;
    // Components depend on the operations' offset, so they are skipped if the operations fail.
    // Each paste has its own transaction: operations already written stay if the components fail.
    if (PegarOperaciones(&desplazamiento))
        PegarComponentes(desplazamiento);
}

void TfPRODRUTA::PegarOperaciones1Click(TComponent *)
{
    if (!CodigoArticuloCopia.isEmpty() && !Table1->IsEmpty() && ModificacionAutorizada(this))
        PegarOperaciones();
}

void TfPRODRUTA::PegarComponentes1Click(TComponent *)
{
    // Without an offset the components keep the operation numbers of the copied route.
    if (!CodigoArticuloCopia.isEmpty() && !Table1->IsEmpty() && ModificacionAutorizada(this))
        PegarComponentes();
}

// ---- supplier-operation terms ------------------------------------------------------------

void TfPRODRUTA::GenerarEspecificacionProveedorOperacionClick(TComponent *)
{
    if (Table2->IsEmpty())
        return;
    // CodigoProceso counts as a supplier only when it is a whole number found in PROVEEDR; other
    // text stops before the lookup.
    const QString proveedor = Table2->FieldByName(QStringLiteral("CodigoProceso"))->AsString().trimmed();
    bool entero = false;
    const int codigo = proveedor.toInt(&entero);
    if (proveedor.isEmpty() ||
        !Confirmado(
            QStringLiteral("¿Realmente desea generar una Especificación para el  Proveedor de esta Operación?")) ||
        !entero || bd::Fila(QStringLiteral("SELECT Codigo FROM PROVEEDR WHERE Codigo = ?"), {codigo}).isEmpty())
        return;
    auto *especificaciones = dynamic_cast<TfPRODEOPA *>(AbrirProgramaAutorizado(
        QStringLiteral("Maestro de Especificaciones Proveedor-Operación"), QStringLiteral("fPRODEOPA")));
    if (!especificaciones)
        return;
    TQVNTable *tabla = especificaciones->Table1;
    const int numero = Table2->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger();
    // Supplier, article, route and operation, in the order FindKey expects, used to look for
    // existing terms and to return to them after saving.
    const QVariantList clave{codigo, ArticuloActual(), RutaActual(), numero};
    const Decimal precio = Table2->FieldByName(QStringLiteral("Precio"))->AsBCD();
    const Decimal factor = Table2->FieldByName(QStringLiteral("FactorConversionCompra"))->AsBCD();
    try {
        if (tabla->FindKey(clave)) {
            QString respuesta;
            MensajeConfirmacion(
                QStringLiteral("La especificación para esta operación ya existe. ¿Desea sustituirla por una nueva?"),
                QStringLiteral("NO"), respuesta);
            // Anything but an explicit "SI" keeps the existing terms and closes the form just
            // opened.
            if (respuesta != u"SI") {
                especificaciones->Close();
                return;
            }
            tabla->Edit();
        } else
            tabla->Append();
        tabla->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(codigo);
        tabla->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(ArticuloActual());
        tabla->FieldByName(QStringLiteral("CodigoRuta"))->SetAsString(RutaActual());
        tabla->FieldByName(QStringLiteral("NumeroOperacion"))->SetAsInteger(numero);
        for (const char *campo : {"Descripcion", "DescripcionAmpliada"})
            tabla->FieldByName(QString::fromLatin1(campo))
                ->SetValue(Table2->FieldByName(QString::fromLatin1(campo))->Value());
        // New or replaced, the agreed price is the operation's price per
        // factor: saving it gives the operation back its own price.
        tabla->FieldByName(QStringLiteral("Precio"))->SetAsBCD(PrecioEspecificacionDeOperacion(precio, factor));
        especificaciones->GrabarDatos();
        // A record still in insert state was not saved; it is discarded before the search below
        // moves the table.
        if (tabla->State() == TDataSetState::dsInsert)
            tabla->Cancel();
        tabla->FindKey(clave);
    } catch (const std::exception &e) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + QString::fromUtf8(e.what()));
    }
}

// ---- searching a route through its lines ---------------------------------------------------

void TfPRODRUTA::BuscarRutaEnClick(TComponent *Sender)
{
    // One handler serves both searches, told apart by the sender's name; any other sender searches
    // the components.
    const bool operaciones = Sender && Sender->Name() == u"BuscarRutaEnOperaciones1";
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido =
        busqueda ? busqueda->BuscarDato(operaciones ? QStringLiteral("OPERCION") : QStringLiteral("COMPONEN"), 0, {})
                 : QVariant();
    const QStringList clave = elegido.toStringList();
    // The chosen key must bring article, route and line number, in that order; a cancelled search
    // ends here.
    if (elegido.isNull() || clave.size() < 3)
        return;
    // The route is located first because the line tables follow the current route; the line is
    // sought only if that succeeds.
    if (Table1->Locate(QStringLiteral("CodigoArticulo;CodigoRuta"), QVariantList{clave.at(0), clave.at(1)}))
        (operaciones ? Table2 : Table3)
            ->Locate(operaciones ? QStringLiteral("NumeroOperacion") : QStringLiteral("NumeroSecuencia"),
                     clave.at(2).toInt());
}

} // namespace qvn
