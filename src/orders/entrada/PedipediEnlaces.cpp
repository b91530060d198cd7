// The order form's lines shown (the "Stocks" page, the versions' list) and
// its links to other programs and files: the grid's zoom, the
// attached Word document, the exchange file, the programmable listing, the
// EDI order response and FTP mailbox, component availability and the launch
// of a manufacturing order from a line.
#include "AccionesPedido.h"
#include "Pedipedi.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ParametrosEDI.h>
#include <genew/servicios/RevisionDocumentoWord.h>
#include <orders/MDPedidos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoWordAdjunto.h>
#include <sales/LineaAlbaran.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace ap = accionespedido;

// Shows the stocks and versions of the current line and links the order to other programs and
// files. CrearEnlaces() builds the controls and hooks the events: moving through the lines leads
// to MostrarStocksLinea(), and a change of record or article leads to CargarVersionesArticulo().
// The links hand over their data in different ways: shared variables set before the program opens
// for EDI, the controls of the opened form for component availability, and a structure given to a
// hook for manufacturing orders. Handlers that work on a line need Table2 not to be empty as well
// as their other checks.
void TfPEDIPEDI::CrearEnlaces()
{
    pbGrid_Zoom =
        BotonAccion("pbGrid_Zoom", "Zoom", "Activar/Desactivar el zoom de rejilla", 52, &TfPEDIPEDI::pbGrid_ZoomClick);
    // Being checkable, the button itself holds the zoom state; MostrarStocksLinea() reads it from
    // there, so the button must exist before any line is shown.
    pbGrid_Zoom->setCheckable(true);
    pbImportar = BotonAccion("pbImportar", "Importar", "Importar registros de pedido desde un fichero de texto (ASCII)",
                             68, &TfPEDIPEDI::pbImportarClick);
    pbExportar =
        BotonAccion("pbExportar", "Exportar", "Exportar los registros de pedido activos a un fichero de texto (ASCII)",
                    68, &TfPEDIPEDI::pbExportarClick);
    pbWord = BotonAccion("pbWord", "Word", "Crear/Revisar documento Word adjunto", 52, &TfPEDIPEDI::pbWordClick);
    pbBorrar_DocumentoWord = BotonAccion("pbBorrar_DocumentoWord", "Borrar Word", "Eliminar el documento Word adjunto",
                                         84, &TfPEDIPEDI::pbBorrar_DocumentoWordClick);
    pbExportar_EDI =
        BotonAccion("pbExportar_EDI", "EDI", "Generar Mensaje EDI de Respuesta de Pedido en formato ORDRSP", 44,
                    &TfPEDIPEDI::pbExportar_EDIClick);
    pb_FTP = BotonAccion("pb_FTP", "FTP", "Consulta del Buzón FTP", 44, &TfPEDIPEDI::pb_FTPClick);
    // The menu item's click is redirected to the order's own handler, which can still fall back on
    // the inherited listing.
    if (TMenuItem *listado = Item(QStringLiteral("ListadoProgramable1")))
        listado->SetOnClick([this](TComponent *Sender) { ListadoProgramablePedidoClick(Sender); });

    // Without this page hojaStocks_ stays null, and MostrarStocksLinea() returns on that before
    // touching the controls created here.
    if (TTabSheet *stocks = Pagina(QStringLiteral("PagStocks"))) {
        hojaStocks_ = std::make_unique<THojaStocks>(*this, stocks);
        // The shipped quantity goes where the stock sheet's own controls end. With x at 400 the
        // box covers 400 to 550 and the button starts at 558, leaving a gap of 8.
        const int x = hojaStocks_->Siguiente();
        Add<TLabel>(stocks, QStringLiteral("LabelCantidadEnviada"), TBounds{x, 8, 150, 16},
                    [](TLabel &l) { l.SetCaption(QStringLiteral("C.Enviada")); });
        EditCantidadEnviada =
            Add<TEdit>(stocks, QStringLiteral("EditCantidadEnviada"), TBounds{x, 26, 150, 23}, [](TEdit &e) {
                e.SetReadOnly(true);
                e.setAlignment(Qt::AlignRight);
            });
        pbAccederA_DisponibilidadComponentes = Add<TSpeedButton>(
            stocks, QStringLiteral("pbAccederA_DisponibilidadComponentes"), TBounds{x + 158, 25, 110, 25},
            [&](TSpeedButton &b) {
                b.SetCaption(QStringLiteral("Componentes..."));
                b.SetHint(QStringLiteral("Acceso a la Disponibilidad de Componentes"));
                b.SetOnClick([this](TComponent *Sender) { pbAccederA_DisponibilidadComponentesClick(Sender); });
            });
    }
    // Not for every line a re-post passes: the grid goes back to its line after it.
    Table2->SetAfterScroll([this](TDataSet *) {
        if (!regrabando_)
            MostrarStocksLinea();
    });
    DataSource2->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource2DataChange(Field); });

    ItemLineas("VerDetalledeCantidadPedidaaProveedor1", "Ver Detalle de Cantidad Pedida a Proveedor",
               &TfPEDIPEDI::VerDetalledeCantidadPedidaaProveedor1Click);
    // The same handler as the button on the "Stocks" page, so both entries pass the same checks.
    ItemLineas("AccesoaDisponibilidaddeComponentes1", "Acceso a Disponibilidad de Componentes",
               &TfPEDIPEDI::pbAccederA_DisponibilidadComponentesClick);
    ItemLineas("LanzarunaOrdendeFabricacinconDilogo1", "Lanzar una Orden de Fabricación de la línea",
               &TfPEDIPEDI::LanzarunaOrdendeFabricacinconDilogo1Click);
}

// When the page is not visible it is emptied rather than left alone: an empty article goes to the
// sheet and the shipped quantity is blanked, so no figures of an earlier line remain.
void TfPEDIPEDI::MostrarStocksLinea()
{
    if (!hojaStocks_)
        return;
    // An empty Table2 still counts as visible while it is being edited: that is the first line of
    // an order, typed but not yet posted.
    const bool visible = !pbGrid_Zoom->isChecked() &&
                         PageControl1->ActivePage() == Pagina(QStringLiteral("PagStocks")) && Table2->Active() &&
                         !(Table2->IsEmpty() && !Editando(Table2));
    const QString articulo = visible ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString();
    hojaStocks_->Mostrar(articulo);
    // Shipped quantities are looked up only for a line with an article, so a hidden page costs no
    // such reading. The trailing space keeps the right-aligned figure off the edge of the box.
    EditCantidadEnviada->SetText(
        articulo.isEmpty() || !MDAlmacen
            ? QString()
            : DisplayFloat(SesionAplicacion.PlantillasNumericas[1],
                           MDAlmacen->CantidadEnviadaPedido(
                               CampoClave()->AsInteger(), Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())) +
                  u' ');
}

// Nothing is loaded unless version control is on. With the lines closed the list is asked for an
// empty article code instead of reading a field.
void TfPEDIPEDI::CargarVersionesArticulo()
{
    if (MDAlmacen && MDAlmacen->ControlVersion())
        ListaColumnaLineas(
            QStringLiteral("Version"),
            TReglasAlbaran::VersionesArticulo(
                Table2->Active() ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString()));
}

void TfPEDIPEDI::DataSource2DataChange(TField *Field)
{
    // A null Field means the record as a whole changed, as when moving to another line. Changes to
    // single columns other than the article leave the list as it is, so typing a quantity does not
    // load it again.
    if (!Field || Field->FieldName() == u"CodigoArticulo")
        CargarVersionesArticulo();
}

void TfPEDIPEDI::pbGrid_ZoomClick(TComponent *)
{
    // The button has already toggled when its click arrives: checked means zoomed, so the footer
    // is shown only when it is not checked.
    const bool pie = !pbGrid_Zoom->isChecked();
    PageControl1->SetVisible(pie);
    P5->SetVisible(pie);
    // Totals and stocks are not worked out while the footer is hidden.
    if (pie && Table1->Active()) {
        // Header first, then lines, and the figures last, so that totals and stocks are worked out
        // from rows just read.
        TModuloDatos::RefrescarTabla(Table1);
        TModuloDatos::RefrescarTabla(Table2);
        MostrarTotales();
        MostrarStocksLinea();
    }
}

void TfPEDIPEDI::pbWordClick(TComponent *)
{
    if (EnReposo())
        CreacionRevisionDocumentoWord(*ModuloDatos, Table1, Table2);
}

void TfPEDIPEDI::pbBorrar_DocumentoWordClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty())
        EliminarDocumentoWordAdjunto(Table1->TableName(), CampoClave()->Value());
}

void TfPEDIPEDI::pbImportarClick(TComponent *)
{
    if (!EnReposo())
        return;
    // The rows come through the form's tables: checked and posted, never priced.
    reglas_->EsImportacionDatos = true;
    const QString resultado = ModuloDatos->ImportarRegistros(Table1, Table2, QStringLiteral("PEDIDOS.TXT"), {});
    reglas_->EsImportacionDatos = false;
    // Only a result containing "Error" is shown; the totals are worked out in either case, as rows
    // may have been added.
    if (resultado.contains(u"Error"))
        MensajeAviso(resultado);
    MostrarTotales();
}

void TfPEDIPEDI::pbExportarClick(TComponent *)
{
    if (EnReposo())
        ModuloDatos->ExportarRegistros(Table1, Table2, QStringLiteral("PEDIDOS.TXT"), {});
}

void TfPEDIPEDI::ListadoProgramablePedidoClick(TComponent *Sender)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea realizar el Listado Programable de las Líneas?"), QStringLiteral("NO"),
                        respuesta);
    // Anything but "SI" runs the inherited listing of the headers, and "NO" is the answer offered.
    // The listing of the lines depends on a service that may not be set, in which case nothing
    // happens.
    if (respuesta != u"SI") {
        ListadoProgramable1Click(Sender);
        return;
    }
    if (ServiciosMaestro().ListadoProgramableTabla)
        ServiciosMaestro().ListadoProgramableTabla(Table2);
}

void TfPEDIPEDI::pbExportar_EDIClick(TComponent *)
{
    if (!EnReposo())
        return;
    if (Table1->Active() && !Table1->IsEmpty()) {
        RespuestaCodigoCliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
        // Equal ends narrow the export to this order: for order 120 both are 120, and both dates
        // are the order's own. They have to be set before the program opens.
        RespuestaDesdeRegistro = RespuestaHastaRegistro =
            Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
        RespuestaDesdeFecha = RespuestaHastaFecha = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    }
    AbrirProgramaAutorizado(QStringLiteral("Exportación de Mensajes EDI de Respuesta de Pedidos de Cliente"),
                            QStringLiteral("fODETEORS"), QStringLiteral("Create"));
}

void TfPEDIPEDI::pb_FTPClick(TComponent *)
{
    if (EnReposo())
        AbrirBuzonFTPCliente(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(),
                             QStringLiteral("PagORDRSP"));
}

void TfPEDIPEDI::VerDetalledeCantidadPedidaaProveedor1Click(TComponent *)
{
    if (EnReposo() && !Table2->IsEmpty())
        MDPedidos->VerDetalleCantidadPedidoProveedor(CampoClave()->AsInteger(),
                                                     Table2->FieldByName(QStringLiteral("Linea"))->AsInteger());
}

void TfPEDIPEDI::pbAccederA_DisponibilidadComponentesClick(TComponent *)
{
    if (!EnReposo() || Table2->IsEmpty() || !MDAlmacen)
        return;
    // MDAlmacen is tested above because EnReposo() does not cover it, and the route is worked out
    // from the article and version through it.
    const QString articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    const QString ruta =
        MDAlmacen->VersionARuta(articulo, Table2->FieldByName(QStringLiteral("Version"))->AsString(), {});
    TForm *consulta = AbrirProgramaAutorizado(QStringLiteral("Consulta de Disponibilidad de Componentes"),
                                              QStringLiteral("fPRODCDIS"));
    if (!consulta)
        return;
    const auto poner = [&](const char *Nombre, const QString &Texto) {
        // A control that is missing or is not a TEdit gives a null cast and is skipped, so the
        // other values are still filled in.
        if (auto *edit = dynamic_cast<TEdit *>(consulta->FindComponent(QString::fromLatin1(Nombre))))
            edit->SetText(Texto);
    };
    poner("EditCodigoArticulo", articulo);
    poner("EditCodigoRuta", ruta);
    poner("EditCantidad", Table2->FieldByName(QStringLiteral("Cantidad"))->AsString());
    // Run by name once the boxes are filled, as though the user had pressed the button: called
    // earlier it would not find the line's values.
    EjecutarMetodo(consulta, QStringLiteral("pbAplicarClick"), consulta);
}

// The checks run from cheapest to most final: a line at rest, an order it may already have, its
// state and article, and then the user's confirmation. Leaving at any of them launches nothing.
void TfPEDIPEDI::LanzarunaOrdendeFabricacinconDilogo1Click(TComponent *)
{
    if (Table2->IsEmpty())
        return;
    if (Editando(Table2)) {
        MensajeAviso(QStringLiteral("¡Debe cancelar o confirmar la edición previamente!"));
        return;
    }
    const auto linea = [this](const char *Campo) { return Table2->FieldByName(QString::fromLatin1(Campo)); };
    const QString articulo = linea("CodigoArticulo")->AsString();
    if (!ap::ContinuarConOrdenExistente(linea("NumeroOrden")->AsInteger()))
        return;
    if (const QString rechazo = ap::RechazoLanzamientoOrden(linea("Estado")->AsString(), articulo);
        !rechazo.isEmpty()) {
        MensajeAviso(rechazo);
        return;
    }
    QString respuesta;
    // "NO" is the answer offered, so accepting the question as it stands launches nothing.
    MensajeConfirmacion(QStringLiteral("¿Realmente desea lanzar la Orden de Fabricación?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == u"NO")
        return;
    // An article and version without a route give an empty row, whose CodigoRuta reads as empty
    // text; the launch goes on without it.
    const QVariantMap ruta =
        bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND Version = ?"),
                 {articulo, linea("Version")->AsString()}, bd::SiHayTabla());
    ap::TLanzamientoOrden datos;
    datos.Descripcion = linea("Descripcion")->AsString();
    datos.NumeroPedido = CampoClave()->AsString() + u'/' + linea("Linea")->AsString();
    datos.CodigoArticulo = articulo;
    datos.CodigoCliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    // Read as BCD so that the quantity keeps its exact decimals instead of passing through a
    // binary floating-point number.
    datos.Cantidad = linea("Cantidad")->AsBCD();
    datos.FechaEntrega = linea("FechaEntrega")->AsDateTime();
    datos.Version = linea("Version")->AsString();
    datos.Observaciones = ap::ObservacionesLanzamiento(
        Table1->FieldByName(QStringLiteral("SuPedido"))->AsString(), linea("SuLineaPedido")->AsString(),
        linea("Observaciones")->AsString(), articulo, ruta.value(QStringLiteral("CodigoRuta")).toString());
    // The hook is tested before it is called because an empty one cannot be invoked; the user is
    // then told that the program is not available.
    if (ap::GanchoLanzamientoOrden())
        ap::GanchoLanzamientoOrden()(datos);
    else
        MensajeInformacion(
            QStringLiteral("¡El programa Lanzamiento de Ordenes de Fabricación no está disponible en esta versión!"));
}

} // namespace qvn
