/*
 * Keeps EDI order messages and their lines under one master form and guards what is written to
 * them. The declaration ties the header table DELINS to its lines in LDELINS, and the constructor
 * hangs the line check on two events, leaving a grid column and posting a line. Both go through
 * ValidarLinea, which leaves the article lookup to ArticuloLineaMensajeEDI. Deleting a message and
 * generating orders from it refuse to start while either table is being edited. The print buttons
 * store the current message number in range variables first and open the listing afterwards.
 */
#include "Odetdeli.h"

#include "MDOdette.h"
#include "ParametrosListadosMensajes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Works in two steps: the customer's code is translated first, then the resulting article is
// checked if the caller asks for it. With customer 12 and Alternativo " A-7 " registered as
// "P100", Articulo becomes "P100" whatever it held before, and the check then runs on "P100".
bool ArticuloLineaMensajeEDI(int CodigoCliente, const QString &Alternativo, QString &Articulo, bool ComprobarArticulo)
{
    // Without the warehouse module there is nothing to look codes up in, so the line is accepted
    // as it stands.
    if (!MDAlmacen)
        return true;
    QString propio;
    // The result goes through propio and is copied only on success, so a failed lookup cannot
    // disturb Articulo.
    if (!Alternativo.trimmed().isEmpty() && CodigoCliente != 0 &&
        MDAlmacen->ExisteCodigoClienteArticulo(CodigoCliente, Alternativo.trimmed(), propio))
        Articulo = propio;
    // An empty article passes, which lets a line be stored before its article is known.
    if (!ComprobarArticulo || Articulo.trimmed().isEmpty())
        return true;
    if (!MDAlmacen->ExisteCodigoArticulo(Articulo.trimmed(), propio)) {
        MensajeAviso(QStringLiteral("¡No existe el Artículo!"));
        return false;
    }
    // The code handed back by the lookup replaces the typed one, so the line keeps the form held
    // by the warehouse.
    Articulo = propio;
    return true;
}

// NumeroMensaje is both the key of the header and the link to its lines. The constructor finds
// TipoEntrega and SituacionPrograma by these field names, so renaming one here alone would
// silently lose its pick list. The deletion question is read back by EliminarMensajeClick.
TDeclaracionMaestro DeclaracionMensajesEDI()
{
    return TMaestro("fODETDELI", "DELINS", "Maestro de Mensajes EDI de Pedidos de Cliente")
        .Tamano(900, 560)
        .Clave("NumeroMensaje")
        .SinContador()
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .Detalle("LDELINS", "NumeroMensaje")
        .Lineas("Linea", "DBGrid1",
                {{"CodigoDireccionEnvio", "P.Descarga"},
                 {"SuPedido", "Su Pedido"},
                 {"CodigoAlternativo", "C.Alternativo"},
                 {"CodigoArticulo", "C.Artículo"},
                 {"Cantidad", "C.Pedida"},
                 {"Precio", "Precio"},
                 {"Dto1", "Dto1"},
                 {"Dto2", "Dto2"},
                 {"Dto3", "Dto3"},
                 {"FechaEntrega", "F.Entrega"},
                 {"UltimoAlbaran", "U.Albarán"},
                 {"NumeroRegistro", "Nº Registro"},
                 {"TipoEntrega", "Tipo Entrega"},
                 {"SituacionPrograma", "Situación Programa"},
                 {"FechaUltimoAlbaran", "F.U.Albarán"},
                 {"CantidadUltimoAlbaran", "C.U.Albarán"},
                 {"LineaRegistro", "Lin.Registro"},
                 {"Observaciones", "Observaciones"}})
        .CabeceraYLineas()
        .Columna("NumeroMensaje", "Nº Mensaje")
        .Columna("CodigoCliente", "Cliente",
                 {.Lookup = {.Tabla = "CLIENTE", .Resultado = "Nombre", .Campo = "CodigoCliente"}})
        .Columna("FechaMensaje", "Fecha Mensaje")
        .Columna("Tipo", "Tipo",
                 {.Valores = ListaValores({"Pedido Abierto", "Pedido Cerrado"}),
                  .SoloValores = true,
                  .Defecto = "Pedido Abierto"})
        .Columna("OtrosDatos", "Otros Datos:", {.Alto = 60});
}

TfODETDELI::TfODETDELI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    Table2 = TablaDetalle;
    // A column that is not in the grid is simply passed over. The empty first entry of each list
    // lets the user clear the value again.
    for (int i = 0; i < DBGridDetalle->Columns().Count(); ++i) {
        TColumn *columna = DBGridDetalle->Columns().Items(i);
        if (columna->FieldName() == u"TipoEntrega")
            columna->SetPickList({QString(), QStringLiteral("3 - Atrasado"), QStringLiteral("4 - Entrega Urgente"),
                                  QStringLiteral("5 - Cancelar Pedido Previo")});
        else if (columna->FieldName() == u"SituacionPrograma")
            columna->SetPickList({QString(), QStringLiteral("1 - En Firme"), QStringLiteral("2 - Convenido en Stock"),
                                  QStringLiteral("3 - Convenido en Material"), QStringLiteral("4 - Prevision")});
    }
    // A new message is today's schedule.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        // This handler takes the place of the inherited one, so that one is called first and the
        // date is written over whatever it left.
        Table1NewRecord(DataSet);
        DataSet->FieldByName(QStringLiteral("FechaMensaje"))->SetValue(QDateTime(Clock::Today(), QTime(0, 0)));
    });
    // Only the column being left is checked. Abort raises a silent exception that stops the move,
    // and ValidarLinea has already told the user why.
    DBGridDetalle->SetOnColExit([this](TComponent *) {
        const TColumn *columna = DBGridDetalle->SelectedColumn();
        if (columna && !ValidarLinea(columna->FieldName()))
            Abort();
    });
    // The whole line is checked again, because it can be posted without the cursor ever leaving
    // the article column.
    Table2->SetBeforePost([this](TDataSet *) {
        if (!ValidarLinea({}))
            Abort();
    });
    // Menu entry and button share one handler, so both ways of deleting run through the same
    // transaction.
    Item(QStringLiteral("Eliminar1"))->SetOnClick([this](TComponent *Sender) { EliminarMensajeClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { EliminarMensajeClick(Sender); });

    // Each button is 110 wide and the step is 114, leaving a gap of 4. With the navigator at 8 and
    // 200 wide, the buttons start at 248, 362 and 476.
    int x = PanelNavegador->Left() + PanelNavegador->Width() + 40;
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda,
                           void (TfODETDELI::*Click)(TComponent *)) {
        auto *b =
            Add<TSpeedButton>(PanelControl, QString::fromLatin1(Nombre), TBounds{x, 4, 110, 25}, [&](TSpeedButton &s) {
                s.SetCaption(QString::fromUtf8(Texto));
                s.SetHint(QString::fromUtf8(Ayuda));
                // Click is captured by value because the handler runs long after the constructor's
                // locals are gone.
                s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
            });
        x += 114;
        return b;
    };
    pbGenerar_Pedidos = boton("pbGenerar_Pedidos", "&Generar Pedidos", "Generar Registros de Pedido de Cliente",
                              &TfODETDELI::pbGenerar_PedidosClick);
    pbImprimir = boton("pbImprimir", "Imprimir", "Imprimir documento de mensaje EDI", &TfODETDELI::pbImprimirClick);
    pbImprimir2_Comparativo =
        boton("pbImprimir2_Comparativo", "Comparativo", "Imprimir mensaje EDI comparativo con pedidos",
              &TfODETDELI::pbImprimir2_ComparativoClick);
}

// Both tables are asked, since a line can be in edit while the header is only being browsed.
bool TfODETDELI::Editando() const
{
    for (const TDataSet *tabla : {static_cast<const TDataSet *>(Table1), static_cast<const TDataSet *>(Table2)})
        if (tabla->State() == TDataSetState::dsEdit || tabla->State() == TDataSetState::dsInsert)
            return true;
    return false;
}

// Customer 0 passes as a message without a customer; any other number must exist in CLIENTE. Abort
// leaves by exception, so the caller does not carry on with the record.
void TfODETDELI::ComprobarRegistro()
{
    TFormMaestro::ComprobarRegistro();
    const int cliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    if (cliente != 0 &&
        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE Codigo = ?"), {cliente}).toInt() == 0) {
        MensajeAviso(QStringLiteral("¡ El cliente no existe !"));
        Abort();
    }
}

// Campo decides which half of the lookup runs. Leaving CodigoAlternativo translates it without
// checking the article; leaving CodigoArticulo passes an empty customer code, so only the typed
// article is checked. An empty Campo does both, and a known customer code then wins over a typed
// article.
bool TfODETDELI::ValidarLinea(const QString &Campo)
{
    // A row that is only being browsed cannot be written to, so moving through the grid costs no
    // lookup.
    if (Table2->State() != TDataSetState::dsEdit && Table2->State() != TDataSetState::dsInsert)
        return true;
    const bool todas = Campo.isEmpty();
    if (!todas && Campo != u"CodigoAlternativo" && Campo != u"CodigoArticulo")
        return true;
    TField *articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"));
    QString codigo = articulo->AsString();
    const bool bien = ArticuloLineaMensajeEDI(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(),
                                              todas || Campo == u"CodigoAlternativo"
                                                  ? Table2->FieldByName(QStringLiteral("CodigoAlternativo"))->AsString()
                                                  : QString(),
                                              codigo, todas || Campo == u"CodigoArticulo");
    // The field is written only when the code really changes, which avoids needless change events.
    if (codigo != articulo->AsString())
        articulo->SetAsString(codigo);
    return bien;
}

void TfODETDELI::EliminarMensajeClick(TComponent *)
{
    if (Editando() || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(Declaracion().PreguntaEliminacion, QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // The message goes with all its lines, or nothing goes.
    bool borrado = false, confirmado = false;
    // The two flags record how far the deletion got: an exception in Delete leaves both false, a
    // failed commit leaves only borrado true. The transaction object dies at the end of this
    // block, before the tables are read again.
    try {
        TTransaccion transaccion;
        Table2->DisableControls();
        Table1->Delete();
        borrado = true;
        confirmado = transaccion.Finalizar();
    } catch (...) {
    }
    // Reached after success and failure alike because the catch swallows the exception; without it
    // the grid would stay frozen.
    Table2->EnableControls();
    if (confirmado)
        return;
    // After a deletion that was not confirmed, the header has left the form's table but not the
    // database, so it is read again to bring it back.
    if (borrado)
        TModuloDatos::RefrescarTabla(Table1);
    TModuloDatos::RefrescarTabla(Table2);
    MensajeAviso(QStringLiteral("¡ Se ha producido un error eliminando el registro !"));
}

void TfODETDELI::pbGenerar_PedidosClick(TComponent *)
{
    if (Editando() || Table1->IsEmpty() || !MDOdette)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de actualizar los pedidos con este mensaje EDI ?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    {
        TCursorGuard reloj;
        // The inner block ends the wait cursor before the tables are refreshed.
        MDOdette->GenerarPedidosDeCliente(CampoClave()->AsString());
    }
    RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
}

void TfODETDELI::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Both ends get the same number, so on message 250 the range runs from 250 to 250. It is set
    // before the listing form is created, so that the form can find it.
    DesdeNumeroMensajeListado = HastaNumeroMensajeListado = CampoClave()->AsString();
    AbrirProgramaAutorizado(QStringLiteral("Listado de Documento de Mensaje EDI de Pedido de Cliente"),
                            QStringLiteral("fODETLDEL"), QStringLiteral("Create"));
}

void TfODETDELI::pbImprimir2_ComparativoClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    DesdeNumeroMensajeComparativo = HastaNumeroMensajeComparativo = CampoClave()->AsString();
    // The comparison also receives the message's date, which the plain listing does not.
    FechaMensajeComparativo = Table1->FieldByName(QStringLiteral("FechaMensaje"))->Value().toDateTime();
    AbrirProgramaAutorizado(QStringLiteral("Listado Comparativo de Mensajes EDI con Pedidos"),
                            QStringLiteral("fODETLDCP"), QStringLiteral("Create"));
}

} // namespace qvn
