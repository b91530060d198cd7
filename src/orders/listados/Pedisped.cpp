/*
 * Follows customer order lines through the documents tied to them: offers, production and work
 * orders, purchase orders and delivery notes. AplicarRango opens the main list from the filter,
 * and each change of its current line makes DSLPedidoDataChange reopen the dependent lists, whose
 * own change handlers reopen a further level of detail. Two flags and a remembered key hold this
 * cascade in check: AjustandoFiltro while the filter is rewritten, CargandoOrdenes while the order
 * lists are walked, and FLineaCargada against loading the same line twice. The progress bars are
 * painted from steps collected during loading. The Acceder buttons open the entry form of the row
 * on screen.
 */
#include "Pedisped.h"

#include "EnlacesPedidos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/AspectoFormularios.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <genew/shell/Temas.h>
#include <orders/MDCommonComercial.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/EstructurasAlmacen.h>

#include <QApplication>
#include <QPainter>
#include <QTableView>

namespace qvn {

namespace {

// Each entry reads title, field, width and ends in a line break. The entry ",,17" has neither
// title nor field: it is the slot for the go-to-order button, and both the drawing code and
// AplicarRango find it by its empty field name, so no second column here may lack a field.
const QString ColumnasPedidos = QStringLiteral(
    "F.Entrega,FechaEntrega,70\nArtículo,CodigoArticulo,110\nN.Registro,NumeroRegistro,70\nLínea,Linea,40\n,,17\n"
    "Estado,Estado,110\nC.Pedida,Cantidad,65\nC.Enviada,CantidadEnviada,70\nC.Pendiente,CantidadPendiente,75\n"
    "Importe Pte.,ImportePendiente,80\nSu Pedido,SuPedido,80\nSu L.Pedido,SuLineaPedido,75\nN.Orden,NumeroOrden,60\n"
    "Versión,Version,55\nDescripción Línea,Descripcion,200\nN.Oferta,NumeroOferta,60\nL.Oferta,LineaOferta,60\n"
    "Nombre Cliente,NombreCliente,180\nF.Entrega JIT,FechaEntregaJIT,85\nObservaciones,Observaciones,150\n"
    "Precio,Precio,60\nDto1,Dto1,40\nDto2,Dto2,40\nDto3,Dto3,40\nImporte,Importe,70\nFecha Pedido,Fecha,85");
const QString ColumnasOfertas = QStringLiteral(
    "F.Oferta,FechaOferta,70\nN.Oferta,NumeroOferta,60\nLínea,Linea,40\nNombre Cliente,NombreCliente,160\n"
    "Artículo,CodigoArticulo,100\nDescripción,Descripcion,160\nCantidad,Cantidad,65\n"
    "Importe,Importe,70\nEstado,Estado,80");
// Shared by the operations grid, which puts an operation number column in front, and by the
// alternative operations grid, which uses it as it is.
const QString ColumnasOperacionesRuta = QStringLiteral(
    "C.Op,CodigoOperacion,50\nTipo,TipoOperacion,55\nC.Proceso,CodigoProceso,70\n"
    "Descripción Operación,Descripcion,160\n...,DescripcionAmpliada,40\nT.Prep,TiempoPreparacionPrev,50\n"
    "T.Ejecución,TiempoEjecucionPrev,75\nUnidad,UnidadTiempo,55\nPrecio,Precio,60\n"
    "%Def,PorcentajeDefectuosas,45\nCrono,OperacionCronometrada,45\nOperario,CodigoOperario,60\n"
    "Utillaje,CodigoUtillaje,80\nGama Control,CodigoGama,85\nOperación PERT,OperacionPERT,100");
// Adjacent literals join, so the split entry reads "Ruta,CodigoRuta,50". The grid of open orders
// removes the GradoAvance entry by its exact text; changing its title or width here means changing
// it there as well.
const QString ColumnasOrden = QStringLiteral(
    "Orden,Numero,50\nGrado Avance Operaciones,GradoAvance,300\nCodigoArticulo,CodigoArticulo,100\nVersion,Version,55\n"
    "C.Lanzada,Cantidad,70\nFechaEntrega,FechaEntrega,85\nSituacion,Situacion,70\nTipo,TipoOrden,50\nRuta,CodigoRuta,"
    "50\n"
    "Orden Ppal,OrdenPrincipal,70\nN.Pedido,NumeroPedido,80\nCodigoCliente,CodigoCliente,85\n"
    "NombreCliente,NombreCliente,150\nDescripción Artículo,DescripcionArticulo,160");
// Common tail of the two detail grids. Each puts its own Secuencia column first, taken from
// NumeroSecuencia for production orders and from Unidad for work orders.
const QString ColumnasAvance = QStringLiteral(
    "Operación,DescripcionOperacion,150\nProceso,DescripcionProceso,120\nCantidad Prevista,Cantidad,105\n"
    "Cantidad Real,CantidadRealizada,90\nTiempo Previsto,TiempoEjecucionPrev,100\n"
    "Tiempo Real,TiempoEjecucionReal,80\nGA,GradoAvance,30");
// The grid of open work orders drops the GradoAvance and Situacion entries by exact text, so those
// two must match the strings given to remove in the constructor.
const QString ColumnasOrdenTrabajo = QStringLiteral(
    "Orden,NumeroOrden,50\nGrado Avance,GradoAvance,300\nCodigoArticulo,CodigoArticulo,100\nC.Lanzada,Cantidad,70\n"
    "F.Entrega,PlazoEntrega,70\nSituacion,Situacion,70\nTipoOrden,TipoOrden,70\nOrdenPrincipal,OrdenPrincipal,95\n"
    "NumeroPedido,NumeroPedido,90\nCodigoCliente,CodigoCliente,85\nNombreCliente,NombreCliente,150\n"
    "DescripcionArticulo,DescripcionArticulo,160");
const QString ColumnasCompras = QStringLiteral(
    "F.Entrega,FechaEntrega,70\nArtículo,CodigoArticulo2,100\nDestino,Destino,90\nProveedor,CodigoProveedor,65\n"
    "N.Pedido,NumeroPedido,60\nC.Pedida,Cantidad,65\nC.Recibida,CantidadRecibida,75\nC.Pendte,CantidadPendiente,65\n"
    "Estado,Estado,75\nImporte Pte.,ImportePendiente,80\nNombre Proveedor,NombreProveedor,150\n"
    "Descripcion,Descripcion,150\nFecha Pedido,Fecha,85");
const QString ColumnasAlbaranes = QStringLiteral(
    "Nº Albarán,NumeroAlbaran,70\nFecha,Fecha,70\nCodigoArticulo,CodigoArticulo,100\nVersion,Version,55\n"
    "N.Lote/Serie,NumeroLote,85\nDescripcion,Descripcion,150\nDescripcionAmpliada,DescripcionAmpliada,130\n"
    "Cantidad,Cantidad,65\nCantidad (2),Cantidad2,80\nPrecio,Precio,60\n%Dto1,Dto1,45\n%Dto2,Dto2,45\n%Dto3,Dto3,45\n"
    "Importe,Importe,70\n%IVA,PorcentajeIVA,45\n%Rgo,PorcentajeRgo,45\nN.Bultos,NumeroBultos,65\n"
    "TipoComision,TipoComision,85\nComision,Comision,65\nNº Registro,NumeroRegistro,75\nLin.Reg,LineaRegistro,55\n"
    "N.Mov.Salida,NumeroMovimiento,85\nN.Mov.Entrada,NumeroMovimientoEntrada,95\nNº Factura,NumeroFactura,70\n"
    "Linea,Linea,40\nCliente,CodigoCliente,55\nNombre,Nombre,150");

// Current row's value as an integer, or -1 when the query is closed, has no rows or lacks the
// field. Callers pass the result straight into a statement, so a missing master row becomes a
// search for number -1 and needs no branch of its own.
int Entero(TQVNQuery &Query, const QString &Campo)
{
    if (!Query.Active() || Query.IsEmpty())
        return -1;
    const TField *campo = Query.FindField(Campo);
    return campo ? campo->AsInteger() : -1;
}

} // namespace

// Publishes these methods under text names, on top of those of TFormLineasPedido. The strings are
// separate from the C++ names, so renaming a method calls for a decision on its string too.
const TMetaClass &TfPEDISPED::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDISPED"), &TFormLineasPedido::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDISPED::FormCreate)
                                       .Method(QStringLiteral("FormResize"), &TfPEDISPED::FormResize)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfPEDISPED::pbAplicarClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfPEDISPED::pbSalirClick)
                                       .Method(QStringLiteral("pbIrA_PedidoClick"), &TfPEDISPED::pbIrA_PedidoClick)
                                       .Method(QStringLiteral("VerTodaslasLneasdelaOfertaSeleccionada1Click"),
                                               &TfPEDISPED::VerTodaslasLneasdelaOfertaSeleccionada1Click);
    return meta;
}

// Builds in order of dependence: the filter panel and buttons, then queries with their data
// sources, then the grids that attach to those sources, and last the handlers, which use grids and
// queries alike.
TfPEDISPED::TfPEDISPED(TComponent *AOwner) : TFormLineasPedido(AOwner, QStringLiteral("fPEDISPED"))
{
    SetCaption(QStringLiteral("Seguimiento de Pedidos de Cliente"));
    SetClientSize(1440, 800);
    CrearPanelRango(true);

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    auto *panelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    pbAplicar = Add<TButton>(panelControl, QStringLiteral("pbAplicar"), {4, 4, 75, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Aplicar"));
        b.SetHint(QStringLiteral("Aplicar el rango seleccionado"));
        b.SetOnClick([this](TComponent *S) { pbAplicarClick(S); });
    });
    pbSalir = Add<TButton>(panelControl, QStringLiteral("pbSalir"), {84, 4, 75, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetHint(QStringLiteral("Salir de la consulta"));
        b.SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    });

    // The pointers come in by reference, so one call fills both members, for example LPedido and
    // DSLPedido. The source's component name is the query's name with DS in front.
    const auto consulta = [&](const QString &Nombre, TQVNQuery *&Query, TQVNDataSource *&Fuente) {
        Query = Add<TQVNQuery>(Nombre);
        Query->SetDatabaseName(AliasDatabase);
        Fuente = Add<TQVNDataSource>(QStringLiteral("DS") + Nombre);
        Fuente->SetDataSet(Query);
    };
    consulta(QStringLiteral("LPedido"), LPedido, DSLPedido);
    consulta(QStringLiteral("LOferta"), LOferta, DSLOferta);
    consulta(QStringLiteral("OperAux"), OperAux, DSOperAux);
    consulta(QStringLiteral("CompoAux"), CompoAux, DSCompoAux);
    consulta(QStringLiteral("OpAltAux"), OpAltAux, DSOpAltAux);
    consulta(QStringLiteral("Orden"), Orden, DSOrden);
    consulta(QStringLiteral("OOrden"), OOrden, DSOOrden);
    consulta(QStringLiteral("OrdenA"), OrdenA, DSOrdenA);
    consulta(QStringLiteral("OrdenF"), OrdenF, DSOrdenF);
    consulta(QStringLiteral("Udadint"), Udadint, DSUdadint);
    consulta(QStringLiteral("OrdenFA"), OrdenFA, DSOrdenFA);
    consulta(QStringLiteral("LPedidoC"), LPedidoC, DSLPedidoC);
    consulta(QStringLiteral("LAlbaran"), LAlbaran, DSLAlbaran);

    // Makes a read-only grid that selects whole rows. The columns come from the text list, and the
    // headings are then given their minimum width.
    const auto rejilla = [&](QWidget *Padre, const QString &Nombre, TAlign Alineacion, TQVNDataSource *Fuente,
                             const QString &Columnas) {
        auto *grid = Add<TQVNDBGrid>(Padre, Nombre, Alineacion, [&](TQVNDBGrid &g) {
            g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                         dgAlwaysShowSelection);
            g.SetReadOnly(true);
            g.SetDataSource(Fuente);
        });
        AgregarColumnasDBGrid(Columnas, grid);
        AnchoMinimoTitulos(grid);
        return grid;
    };
    // A list under its caption, with the button that opens its entry form.
    const auto bloque = [&](QWidget *Padre, const QString &Nombre, const QString &Titulo, TAlign Alineacion,
                            const QString &Boton, const QString &Ayuda, void (TfPEDISPED::*Acceder)(TComponent *)) {
        // The names are built from Nombre: Panel, Cabecera and Titulo in front of it. FormResize
        // and the Label20 and Label21 lookups find components by these names, so a change to a
        // prefix or to a block's name must be carried there.
        auto *panel = Add<TPanel>(Padre, QStringLiteral("Panel") + Nombre, Alineacion);
        auto *cabecera =
            Add<TPanel>(panel, QStringLiteral("Cabecera") + Nombre, TAlign::alTop, [](TPanel &p) { p.SetHeight(24); });
        Add<TLabel>(cabecera, QStringLiteral("Titulo") + Nombre, TBounds{6, 4, 420, 17},
                    [&](TLabel &l) { l.SetCaption(Titulo); });
        auto *boton = Add<TButton>(cabecera, Boton, TBounds{430, 1, 80, 22}, [&](TButton &b) {
            b.SetCaption(QStringLiteral("Acceder"));
            b.SetHint(Ayuda);
            // Acceder is captured by value because the click comes long after this lambda has
            // returned and its parameters are gone.
            b.SetOnClick([this, Acceder](TComponent *S) { (this->*Acceder)(S); });
        });
        return std::pair{panel, boton};
    };

    panelIzquierdo = Add<TPanel>(this, QStringLiteral("panelIzquierdo"), TAlign::alLeft);
    GridPedidos = rejilla(panelIzquierdo, QStringLiteral("GridPedidos"), TAlign::alClient, DSLPedido, ColumnasPedidos);
    // A child of the grid, so it can lie over a cell. It starts hidden and without a real
    // position; the drawing handler of GridPedidos places and shows it when it paints the slot of
    // the selected row.
    pbIrA_Pedido = Add<TButton>(GridPedidos, QStringLiteral("pbIrA_Pedido"), TBounds{0, 0, 17, 17}, [this](TButton &b) {
        b.SetCaption(QStringLiteral(">"));
        b.SetHint(QStringLiteral("Ver/Editar el Pedido actual"));
        b.SetOnClick([this](TComponent *S) { pbIrA_PedidoClick(S); });
        b.hide();
    });
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    VerTodaslasLneasdelaOfertaSeleccionada1 =
        Add<TMenuItem>(QStringLiteral("VerTodaslasLneasdelaOfertaSeleccionada1"), [this](TMenuItem &m) {
            m.SetCaption(QStringLiteral("Ver Todas las Líneas del Pedido Seleccionado"));
            m.SetOnClick([this](TComponent *S) { VerTodaslasLneasdelaOfertaSeleccionada1Click(S); });
        });
    PopupMenu1->Add(VerTodaslasLneasdelaOfertaSeleccionada1);
    GridPedidos->SetPopupMenu(PopupMenu1);

    auto *derecha = Add<TPanel>(this, QStringLiteral("panelDerecho"), TAlign::alClient);
    // The block hands back its panel, which receives the grids below, and its button, which is
    // kept in the member on the next statement. The same pattern repeats for the other blocks.
    auto [ofertas, accesoOfertas] =
        bloque(derecha, QStringLiteral("Ofertas"), QStringLiteral("Oferta"), TAlign::alTop,
               QStringLiteral("pbAccederA_OfertasClientes"), QStringLiteral("Acceso a las Ofertas a Clientes"),
               &TfPEDISPED::pbAccederA_OfertasClientesClick);
    pbAccederA_OfertasClientes = accesoOfertas;
    pageControlRutaAuxiliar = Add<TPageControl>(ofertas, QStringLiteral("pageControlRutaAuxiliar"), TAlign::alBottom);
    const auto pagina = [&](TPageControl *Paginas, const QString &Nombre, const QString &Titulo) {
        return Add<TTabSheet>(Paginas, Nombre, TAlign::alClient, [&](TTabSheet &t) { t.SetCaption(Titulo); });
    };
    gridOperaciones =
        rejilla(pagina(pageControlRutaAuxiliar, QStringLiteral("TabOperaciones"), QStringLiteral("Operaciones")),
                QStringLiteral("gridOperaciones"), TAlign::alClient, DSOperAux,
                QStringLiteral("Númro,NumeroOperacion,45\n") + ColumnasOperacionesRuta);
    gridCom = rejilla(pagina(pageControlRutaAuxiliar, QStringLiteral("TabComponentes"), QStringLiteral("Componentes")),
                      QStringLiteral("gridCom"), TAlign::alClient, DSCompoAux,
                      QStringLiteral("Secuencia,NumeroSecuencia,70\nComponente,CodigoComponente,100\n"
                                     "Ruta,CodigoRutaComponente,45\nDescripción,Descripcion,160\nCantidad,Cantidad,65\n"
                                     "Precio,Precio,60\nImporte,Importe,70\nTipo,Tipo,80\n"
                                     "Variable,ComponenteVariable,65\nOp.,NumeroOperacion,40\n"
                                     "Dto.Manual,DescuentoManual,75"));
    DBGrid4 =
        rejilla(pagina(pageControlRutaAuxiliar, QStringLiteral("TabOpAlternativas"), QStringLiteral("Op.Alternativas")),
                QStringLiteral("DBGrid4"), TAlign::alClient, DSOpAltAux, ColumnasOperacionesRuta);
    gridOfertas = rejilla(ofertas, QStringLiteral("gridOfertas"), TAlign::alClient, DSLOferta, ColumnasOfertas);

    PageControlOrdenes = Add<TPageControl>(derecha, QStringLiteral("PageControlOrdenes"), TAlign::alTop);
    TabOrdenesFabricacion = pagina(PageControlOrdenes, QStringLiteral("TabOrdenesFabricacion"),
                                   QStringLiteral("Órdenes Fabricación (Producción)"));
    auto [ordenes, accesoOrdenes] =
        bloque(TabOrdenesFabricacion, QStringLiteral("Orden"), QStringLiteral("Órdenes de Fabricación"), TAlign::alTop,
               QStringLiteral("pbAccederA_OrdenesFabricacion"), QStringLiteral("Acceso a las Órdenes de Fabricación"),
               &TfPEDISPED::pbAccederA_OrdenesFabricacionClick);
    pbAccederA_OrdenesFabricacion = accesoOrdenes;
    gridOrden = rejilla(ordenes, QStringLiteral("gridOrden"), TAlign::alClient, DSOrden, ColumnasOrden);
    auto [partes, accesoPartes] =
        bloque(TabOrdenesFabricacion, QStringLiteral("OOrden"),
               QStringLiteral("Operaciones de la Órden de Fabricación seleccionada"), TAlign::alClient,
               QStringLiteral("pbAccederA_PartesOrden"), QStringLiteral("Acceso a los Partes de Trabajo"),
               &TfPEDISPED::pbAccederA_PartesOrdenClick);
    pbAccederA_PartesOrden = accesoPartes;
    GridOOrden = rejilla(partes, QStringLiteral("GridOOrden"), TAlign::alClient, DSOOrden,
                         QStringLiteral("Secuencia,NumeroSecuencia,70\n") + ColumnasAvance);
    TabOFAbiertas =
        pagina(PageControlOrdenes, QStringLiteral("TabOFAbiertas"), QStringLiteral("OF Abiertas del Artículo"));
    auto [abiertas, accesoAbiertas] = bloque(
        TabOFAbiertas, QStringLiteral("OrdenA"), QStringLiteral("Órdenes de Fabricación Abiertas"), TAlign::alClient,
        QStringLiteral("pbAccederA_OrdenesFabricacionAbi"), QStringLiteral("Acceso a las Órdenes de Fabricación"),
        &TfPEDISPED::pbAccederA_OrdenesFabricacionAbiClick);
    pbAccederA_OrdenesFabricacionAbi = accesoAbiertas;
    // The block returns only its panel and button, so the caption label is fetched by name.
    // DSLPedidoDataChange later writes the article code into it.
    Label20 = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("TituloOrdenA")));
    // The constant is copied first because remove edits the string in place. If the text did not
    // match, remove would change nothing and the column would stay, without the bar that only
    // gridOrden and gridOrdenTrab paint.
    gridOrdenFabAbi =
        rejilla(abiertas, QStringLiteral("gridOrdenFabAbi"), TAlign::alClient, DSOrdenA,
                QString(ColumnasOrden).remove(QStringLiteral("Grado Avance Operaciones,GradoAvance,300\n")));
    TabOrdenesTrabajo = pagina(PageControlOrdenes, QStringLiteral("TabOrdenesTrabajo"),
                               QStringLiteral("Órdenes Trabajo (Fabricación)"));
    auto [trabajos, accesoTrabajos] =
        bloque(TabOrdenesTrabajo, QStringLiteral("OrdenF"), QStringLiteral("Órdenes de Trabajo"), TAlign::alTop,
               QStringLiteral("pbAccederA_OrdenesTrabajo"), QStringLiteral("Acceso a las Órdenes de Trabajo"),
               &TfPEDISPED::pbAccederA_OrdenesTrabajoClick);
    pbAccederA_OrdenesTrabajo = accesoTrabajos;
    gridOrdenTrab =
        rejilla(trabajos, QStringLiteral("gridOrdenTrab"), TAlign::alClient, DSOrdenF, ColumnasOrdenTrabajo);
    auto [internas, accesoInternas] =
        bloque(TabOrdenesTrabajo, QStringLiteral("Udadint"),
               QStringLiteral("Trabajos Internos de la Órden de Trabajo seleccionada"), TAlign::alClient,
               QStringLiteral("pbAccederA_TInternas"), QStringLiteral("Acceso a los Partes de Trabajo"),
               &TfPEDISPED::pbAccederA_TInternasClick);
    pbAccederA_TInternas = accesoInternas;
    GridParteF = rejilla(internas, QStringLiteral("GridParteF"), TAlign::alClient, DSUdadint,
                         QStringLiteral("Secuencia,Unidad,70\n") + ColumnasAvance);
    TabOTAbiertas =
        pagina(PageControlOrdenes, QStringLiteral("TabOTAbiertas"), QStringLiteral("OT Abiertas del Artículo"));
    auto [trabajosAbiertos, accesoTrabajosAbiertos] =
        bloque(TabOTAbiertas, QStringLiteral("OrdenFA"), QStringLiteral("Órdenes de Trabajo Abiertas"),
               TAlign::alClient, QStringLiteral("pbAccederA_OrdenesTrabajoAbi"),
               QStringLiteral("Acceso a las Órdenes de Trabajo"), &TfPEDISPED::pbAccederA_OrdenesTrabajoAbiClick);
    pbAccederA_OrdenesTrabajoAbi = accesoTrabajosAbiertos;
    Label21 = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("TituloOrdenFA")));
    // Two separate removals, as the entries do not stand next to each other in the list.
    gridOrdenTraAbi = rejilla(trabajosAbiertos, QStringLiteral("gridOrdenTraAbi"), TAlign::alClient, DSOrdenFA,
                              QString(ColumnasOrdenTrabajo)
                                  .remove(QStringLiteral("Grado Avance,GradoAvance,300\n"))
                                  .remove(QStringLiteral("Situacion,Situacion,70\n")));

    auto [compras, accesoCompras] =
        bloque(derecha, QStringLiteral("Compras"), QStringLiteral("Pedidos de Compra"), TAlign::alTop,
               QStringLiteral("pbAccederA_PedidosCompra"), QStringLiteral("Acceso a los Pedidos a Proveedor"),
               &TfPEDISPED::pbAccederA_PedidosCompraClick);
    pbAccederA_PedidosCompra = accesoCompras;
    GridPedidosCompra =
        rejilla(compras, QStringLiteral("GridPedidosCompra"), TAlign::alClient, DSLPedidoC, ColumnasCompras);
    auto [albaranes, accesoAlbaranes] =
        bloque(derecha, QStringLiteral("Albaranes"), QStringLiteral("Albaranes"), TAlign::alClient,
               QStringLiteral("pbAccederA_Albaranes"), QStringLiteral("Acceso a los Albaranes"),
               &TfPEDISPED::pbAccederA_AlbaranesClick);
    pbAccederA_Albaranes = accesoAlbaranes;
    DBGrid1 = rejilla(albaranes, QStringLiteral("DBGrid1"), TAlign::alClient, DSLAlbaran, ColumnasAlbaranes);

    // These four sources drive the cascade: an order line reloads its documents, an offer its
    // route, a production order its operations and a work order its internal units. The
    // open-order, purchase and delivery lists have no handler, since no other list hangs from
    // them.
    DSLPedido->SetOnDataChange([this](TDataSource *, TField *) { DSLPedidoDataChange(); });
    DSLOferta->SetOnDataChange([this](TDataSource *, TField *) { DSLOfertaDataChange(); });
    DSOrden->SetOnDataChange([this](TDataSource *, TField *) { DSOrdenDataChange(); });
    DSOrdenF->SetOnDataChange([this](TDataSource *, TField *) { DSOrdenFDataChange(); });

    // Each row's font colour, then the grid's own drawing.
    const auto colorear = [this](TQVNDBGrid *Grid, TQVNQuery *Query, std::function<QColor(TQVNQuery &)> Color) {
        // Grid, Query and Color are copied into the handler, which outlives this constructor.
        Grid->SetOnDrawColumnCell(
            [=, this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
                // An invalid colour means no special state, so the font keeps the colour the grid
                // had chosen. The check for rows comes first because the colour functions read
                // fields of the current record.
                if (Query->Active() && !Query->IsEmpty())
                    if (const QColor color = Color(*Query); color.isValid())
                        Grid->Canvas().Font().SetColor(ColorMejorado(color));
                Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
                // The go-to-order button stands in the current line's empty slot.
                if (Grid == GridPedidos && Column && Column->FieldName().isEmpty() && (State & gdSelected)) {
                    // The cell's rectangle is in viewport coordinates while the button is a child
                    // of the grid, so the corner is mapped from one to the other; the headings and
                    // indicator would otherwise shift the button off its cell.
                    const QWidget *vista = GridPedidos->View()->viewport();
                    const QRect celda(vista->mapTo(GridPedidos, Rect.topLeft()), Rect.size());
                    // This runs during painting, so the button is moved only when its cell has
                    // really changed, which avoids needless repaints.
                    if (pbIrA_Pedido->geometry() != celda)
                        pbIrA_Pedido->setGeometry(celda);
                    pbIrA_Pedido->show();
                    pbIrA_Pedido->raise();
                }
            });
    };
    const auto texto = [](TQVNQuery &Q, const char *Campo) { return Q.FieldByName(QLatin1String(Campo))->AsString(); };
    colorear(GridPedidos, LPedido,
             [=](TQVNQuery &Q) { return texto(Q, "Estado") == u"Terminado" ? ColorMejorado(Qt::red) : QColor(); });
    // A state outside these four returns an invalid colour, and the row is drawn in the normal
    // font.
    colorear(gridOfertas, LOferta, [=](TQVNQuery &Q) {
        const QString estado = texto(Q, "Estado");
        return estado == u"Solicitada"   ? ColorMejorado(Qt::darkGreen)
               : estado == u"Aceptada"   ? ColorMejorado(Qt::red)
               : estado == u"Sustituida" ? ColorMejorado(Qt::darkMagenta)
               : estado == u"Denegada"   ? ColorMejorado(Qt::gray)
                                         : QColor();
    });
    // Both detail lists carry a GradoAvance text, trimmed before the lookup so that padding does
    // not affect the colour.
    for (auto [grid, query] : {std::pair{GridOOrden, OOrden}, std::pair{GridParteF, Udadint}})
        colorear(grid, query,
                 [=](TQVNQuery &Q) { return QColorDeTColor(ColorGradoAvance(texto(Q, "GradoAvance").trimmed())); });
    colorear(GridPedidosCompra, LPedidoC,
             [=](TQVNQuery &Q) { return texto(Q, "Estado") == u"Terminado" ? ColorMejorado(Qt::red) : QColor(); });
    // A delivery note line with an invoice number above 0 is shown in red; 0 leaves the normal
    // colour.
    colorear(DBGrid1, LAlbaran, [](TQVNQuery &Q) {
        return Q.FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() > 0 ? ColorMejorado(Qt::red) : QColor();
    });
    // The two order grids do not go through colorear, because one of their columns is painted as a
    // bar and not as text. Each passes its own key field and its own table of collected steps.
    gridOrden->SetOnDrawColumnCell([this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                          TGridDrawState State) {
        DibujarAvance(*gridOrden, *Orden, QStringLiteral("Numero"), FPasosFabricacion, Rect, DataCol, Column, State);
    });
    gridOrdenTrab->SetOnDrawColumnCell(
        [this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DibujarAvance(*gridOrdenTrab, *OrdenF, QStringLiteral("NumeroOrden"), FPasosTrabajo, Rect, DataCol, Column,
                          State);
        });

    // Last of all, so that the form events find the controls and queries already built.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
}

void TfPEDISPED::FormCreate(TComponent *)
{
    AjustandoFiltro = false;
    pageControlRutaAuxiliar->SetActivePage(pageControlRutaAuxiliar->Pages(0));
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The tabs of open orders stay hidden until a line has such orders; DSLPedidoDataChange shows
    // or hides them for each line it loads.
    TabOFAbiertas->SetTabVisible(false);
    TabOTAbiertas->SetTabVisible(false);
    PageControlOrdenes->SetActivePage(TabOrdenesTrabajo);
    GruposAnalisisSeleccionados.clear();
    // Gives the panels their sizes at once, without waiting for the first resize event.
    FormResize(this);
}

void TfPEDISPED::FormClose(TComponent *, TCloseAction &Action)
{
    // Closing destroys the form and does not merely hide it, so no pointer to it may be used
    // afterwards.
    Action = TCloseAction::caFree;
}

void TfPEDISPED::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    // Only the Aplicar action is supplied here; which key triggers it is settled in TeclaConsulta.
    TeclaConsulta(*this, Key, Shift, {.Aplicar = [this] { pbAplicarClick(this); }});
}

void TfPEDISPED::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

// Shares out the client area in whole pixels. It needs the panels built by the constructor, since
// the three it looks up by name are used directly.
void TfPEDISPED::FormResize(TComponent *)
{
    // The left side takes half the width but never less than 720: a client width of 1600 gives
    // 800, while 1440 and 1000 both give 720.
    const int ancho = ClientWidth() > 1440 ? ClientWidth() / 2 : 720;
    panelIzquierdo->SetWidth(ancho);
    const int alto = ClientHeight();
    auto *ofertas = dynamic_cast<TPanel *>(FindComponent(QStringLiteral("PanelOfertas")));
    auto *ordenes = dynamic_cast<TPanel *>(FindComponent(QStringLiteral("PanelOrden")));
    auto *compras = dynamic_cast<TPanel *>(FindComponent(QStringLiteral("PanelCompras")));
    // At a height of 800 this is 404, of which the route tabs set on the next line take 200 at the
    // bottom; the offers and their caption get the rest.
    ofertas->SetHeight(alto / 4 * 2 + 4);
    pageControlRutaAuxiliar->SetHeight(alto / 4);
    ordenes->SetHeight(alto / 6);
    // Room for the order list and the detail list under it, plus 30 pixels: 133 + 200 + 30 = 363
    // at a height of 800.
    PageControlOrdenes->SetHeight(alto / 6 + alto / 4 + 30);
    compras->SetHeight(alto / 4);
}

// The boxes are tested in turn and the first one checked wins. With none of the three checked the
// order is by article, so that choice needs no test of its own.
TOrdenSeguimiento TfPEDISPED::Ordenacion() const
{
    if (PorCliente->Checked())
        return TOrdenSeguimiento::PorCliente;
    if (PorFechaEntrega->Checked())
        return TOrdenSeguimiento::PorFechaEntrega;
    if (PorOF->Checked())
        return TOrdenSeguimiento::PorOF;
    return TOrdenSeguimiento::PorArticulo;
}

// Reopens a list with a new statement. It closes the query first, so when one of the needed tables
// does not exist the list is left closed and empty, and does not keep the rows of the previous
// line. Code that reads these queries afterwards must therefore check Active, as Entero does.
void TfPEDISPED::Abrir(TQVNQuery &Query, const TSentenciaSeguimiento &Sentencia)
{
    Query.Close();
    for (const QString &tabla : Sentencia.Tablas)
        if (!ExisteTabla(tabla))
            return;
    Query.SetSQL(Sentencia.Sentencia);
    EjecutarQuery(Query, QStringLiteral("Open"));
}

// Reloads the main list from the filter and then everything that hangs from its first line.
// Invalid input leaves the present list untouched, because the checks come before anything is
// closed.
void TfPEDISPED::AplicarRango()
{
    // AjustandoFiltro turns this into a no-op while the filter is being rewritten, so a handler
    // fired by a half-changed filter runs no query.
    if (AjustandoFiltro || !ValidacionDatosOK())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The grid is detached so that it does not follow the close and the open; the scope guard
    // attaches it again.
    GridPedidos->SetDataSource(nullptr);
    LPedido->Close();
    // Runs on every way out from here, an exception included, so the grid gets its source back and
    // the cursor override is undone. Qt stacks these overrides, and each one needs its own
    // restore.
    const auto fin = OnScopeExit([this] {
        GridPedidos->SetDataSource(DSLPedido);
        GridPedidos->SetFocus();
        // The go-to-order button stands on the current line, in the slot column wherever it was moved.
        for (int i = 0; i < GridPedidos->Columns().Count(); ++i)
            if (GridPedidos->Columns().Items(i)->FieldName().isEmpty())
                GridPedidos->SetSelectedIndex(i);
        QApplication::restoreOverrideCursor();
    });
    // Forgets the loaded line so that the dependent lists are read afresh even if the new list
    // starts on the same line. It comes after the close, since a change event raised by closing
    // could store a key again.
    FLineaCargada.reset();
    LPedido->SetSQL(SentenciaSeguimientoPedidos(Rangos(), Situaciones(), Ordenacion()));
    EjecutarQuery(*LPedido, QStringLiteral("Open"));
    // Done after the open, on the fields of the new result. A column that the result lacks is
    // passed over.
    for (const char *campo :
         {"Cantidad", "CantidadEnviada", "CantidadPendiente", "ImportePendiente", "Precio", "Importe"})
        if (TField *f = LPedido->FindField(QLatin1String(campo)))
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
    // Makes sure the details are loaded even if opening raised no change event. If one already
    // loaded this line, the remembered key makes the call return early; the same holds when the
    // guard attaches the grid again.
    DSLPedidoDataChange();
}

void TfPEDISPED::pbAplicarClick(TComponent *)
{
    AplicarRango();
    // By now AplicarRango has been through the cascade that opens OperAux, so the field is looked
    // up after it and not before.
    if (TField *precio = OperAux->FindField(QStringLiteral("Precio")))
        precio->SetDisplayFormat(QStringLiteral("#,###.##"));
}

void TfPEDISPED::OrdenacionClick(TComponent *)
{
    // A new sort order goes into the statement itself, so the list is queried again and not
    // rearranged in memory.
    AplicarRango();
}

void TfPEDISPED::SituacionClick(TComponent *)
{
    // The states are part of the statement too, hence the full reload.
    AplicarRango();
}

void TfPEDISPED::pbSalirClick(TComponent *)
{
    Close();
}

// Rewrites the filter so that it lets through the whole order of the current line, then applies
// it. It works on LPedido, the order list, whatever its name suggests. The previous filter is not
// kept, so the user has to enter it again.
void TfPEDISPED::VerTodaslasLneasdelaOfertaSeleccionada1Click(TComponent *)
{
    if (!LPedido->Active() || LPedido->IsEmpty())
        return;
    // Raised before any control changes: box handlers such as SituacionClick would otherwise start
    // a query on a filter that is only partly set.
    AjustandoFiltro = true;
    const QString cliente = LPedido->FieldByName(QStringLiteral("CodigoCliente"))->AsString();
    const QString registro = LPedido->FieldByName(QStringLiteral("NumeroRegistro"))->AsString();
    // The same value goes into both ends of a range, which narrows it to one: registration 4711
    // becomes from 4711 to 4711.
    EditDesdeCliente->SetText(cliente);
    EditHastaCliente->SetText(cliente);
    EditDesdeRegistro->SetText(registro);
    EditHastaRegistro->SetText(registro);
    // The article, dates, groups and states are opened wide, so that a line is not left out
    // because of a narrower earlier filter.
    EditDesdeArticulo->SetText({});
    EditHastaArticulo->SetText(QStringLiteral("zzzzzzzzzzzzzz"));
    for (TEdit *desde : {EditDesdeFEntrega, EditDesdeFecha})
        desde->SetText(QStringLiteral("01/01/1990"));
    for (TEdit *hasta : {EditHastaFEntrega, EditHastaFecha})
        hasta->SetText(QStringLiteral("31/12/9940"));
    GruposAnalisisSeleccionados.clear();
    PorCliente->SetChecked(true);
    for (TCheckBox *situacion : {Previstos, Pendientes, Terminados, Anulados})
        situacion->SetChecked(true);
    // Must be lowered before AplicarRango, which would otherwise return without doing anything.
    AjustandoFiltro = false;
    AplicarRango();
}

// Loads everything that belongs to the current order line. With the list closed or empty it
// carries on with a default key, so the dependent lists are reopened for that and do not go on
// showing documents of an earlier line.
void TfPEDISPED::DSLPedidoDataChange()
{
    if (AjustandoFiltro)
        return;
    TLineaSeguida linea;
    if (LPedido->Active() && !LPedido->IsEmpty()) {
        linea.NumeroRegistro = LPedido->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
        linea.Linea = LPedido->FieldByName(QStringLiteral("Linea"))->AsInteger();
        linea.CodigoArticulo = LPedido->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    }
    // The same line again (the list reopened, the grid attached again) reloads nothing.
    if (FLineaCargada && FLineaCargada->NumeroRegistro == linea.NumeroRegistro && FLineaCargada->Linea == linea.Linea &&
        FLineaCargada->CodigoArticulo == linea.CodigoArticulo)
        return;
    // Stored before the lists are opened, so a repeated change event for this line during the
    // loading returns at the check above.
    FLineaCargada = linea;
    const TSentenciasLinea s = SentenciasLineaSeguida(linea);
    Abrir(*LOferta, s.LOferta);
    // Called directly so that the route lists are renewed even if LOferta stayed closed; Entero
    // then supplies -1 for both keys.
    DSLOfertaDataChange();
    // The bars' steps are gathered here, once per list, never while a cell paints.
    CargandoOrdenes = true;
    {
        // Lowers the flag on leaving the block, even through an exception. If it stayed raised,
        // the detail lists would no longer follow the selected order.
        const auto fin = OnScopeExit([this] { CargandoOrdenes = false; });
        // Fills one table of steps, keyed by order number, by walking the whole query. The table
        // is cleared before the Active check, so a list that could not be opened leaves no steps
        // from the previous line. Reunir is the function that collects the steps of one order.
        const auto pasos = [](TQVNQuery &Query, const QString &Campo, QHash<int, QList<TPasoAvance>> &Pasos,
                              QList<TPasoAvance> (*Reunir)(int)) {
            Pasos.clear();
            if (!Query.Active())
                return;
            for (Query.First(); !Query.Eof(); Query.Next()) {
                const int numero = Query.FieldByName(Campo)->AsInteger();
                // An order may come back on several rows, but its steps are gathered once: rows
                // 12, 12 and 15 lead to two calls.
                if (!Pasos.contains(numero))
                    Pasos.insert(numero, Reunir(numero));
            }
            // Back to the first row, because the walk ends past the last one and the detail lists
            // are about to be opened for the current order.
            Query.First();
        };
        Abrir(*Orden, s.Orden);
        pasos(*Orden, QStringLiteral("Numero"), FPasosFabricacion, &PasosAvanceFabricacion);
        Abrir(*OrdenA, s.OrdenA);
        Abrir(*OrdenF, s.OrdenF);
        pasos(*OrdenF, QStringLiteral("NumeroOrden"), FPasosTrabajo, &PasosAvanceTrabajo);
        Abrir(*OrdenFA, s.OrdenFA);
    }
    // The walk above moved through every row with the detail handlers silenced. These two calls
    // open each detail list once, for the row now current; without the flag, ten orders would have
    // meant a reload at each step.
    DSOrdenDataChange();
    DSOrdenFDataChange();
    // The tab appears only if the query opened and has rows, so a missing table and an article
    // without open orders look alike: no tab.
    const bool conAbiertas = OrdenA->Active() && !OrdenA->IsEmpty();
    TabOFAbiertas->SetTabVisible(conAbiertas);
    if (conAbiertas && Label20)
        Label20->SetCaption(QStringLiteral("Órdenes de Fabricación Abiertas del Artículo: ") + linea.CodigoArticulo);
    const bool conTrabajosAbiertos = OrdenFA->Active() && !OrdenFA->IsEmpty();
    TabOTAbiertas->SetTabVisible(conTrabajosAbiertos);
    if (conTrabajosAbiertos && Label21)
        Label21->SetCaption(QStringLiteral("Órdenes de Trabajo Abiertas del Artículo: ") + linea.CodigoArticulo);
    Abrir(*LPedidoC, s.LPedidoC);
    for (const char *campo : {"Cantidad", "CantidadRecibida", "CantidadPendiente", "ImportePendiente"})
        if (TField *f = LPedidoC->FindField(QLatin1String(campo)))
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
    Abrir(*LAlbaran, s.LAlbaran);
}

// Opens the operations, components and alternative operations of the current offer line,
// identified by offer number and line together. Runs when the user moves through the offers and
// also from DSLPedidoDataChange.
void TfPEDISPED::DSLOfertaDataChange()
{
    const TSentenciasRuta s = SentenciasRutaAuxiliar(Entero(*LOferta, QStringLiteral("NumeroOferta")),
                                                     Entero(*LOferta, QStringLiteral("Linea")));
    Abrir(*OperAux, s.OperAux);
    Abrir(*CompoAux, s.CompoAux);
    Abrir(*OpAltAux, s.OpAltAux);
}

// Opens the operations of the current production order. While CargandoOrdenes is set the current
// row is only passing by, so nothing is loaded; DSLPedidoDataChange calls again when the walk is
// over.
void TfPEDISPED::DSOrdenDataChange()
{
    if (!CargandoOrdenes)
        Abrir(*OOrden, SentenciaOperacionesOrden(Entero(*Orden, QStringLiteral("Numero"))));
}

// Same rule for the internal units of the current work order.
void TfPEDISPED::DSOrdenFDataChange()
{
    if (!CargandoOrdenes)
        Abrir(*Udadint, SentenciaUnidadesInternas(Entero(*OrdenF, QStringLiteral("NumeroOrden"))));
}

// Draws one cell of an order grid: the GradoAvance column as a bar, other columns as text coloured
// by the order's Situacion. Campo names the order number in Query and must be the field that
// filled Pasos, or the bars would belong to other orders.
void TfPEDISPED::DibujarAvance(TQVNDBGrid &Grid, TQVNQuery &Query, const QString &Campo,
                               const QHash<int, QList<TPasoAvance>> &Pasos, const QRect &Rect, int DataCol,
                               TColumn *Column, TGridDrawState State)
{
    const bool conFilas = Query.Active() && !Query.IsEmpty();
    if (conFilas && Column && Column->FieldName() == u"GradoAvance") {
        // The steps come from the table in memory, so painting runs no query. An order without an
        // entry yields an empty list, since value returns a default when the key is absent. The
        // return below keeps the text from being drawn over the bar.
        if (QPainter *pintor = Grid.Canvas().Painter())
            PintarBarraAvance(*pintor, Rect, Pasos.value(Query.FieldByName(Campo)->AsInteger()), ScaleValue(20),
                              ColorQt(TemaAplicacion().ColorRejillaDetalle));
        return;
    }
    if (conFilas) {
        // Cerrada is red and Reservada light gray; another state keeps the font as the grid set
        // it.
        const QString situacion = Query.FieldByName(QStringLiteral("Situacion"))->AsString();
        if (situacion == u"Cerrada")
            Grid.Canvas().Font().SetColor(ColorMejorado(Qt::red));
        else if (situacion == u"Reservada")
            Grid.Canvas().Font().SetColor(ColorMejorado(Qt::lightGray));
    }
    Grid.DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TfPEDISPED::pbIrA_PedidoClick(TComponent *)
{
    // The button keeps its place over the grid even when the list has become empty, so the rows
    // are checked before the field is read.
    if (LPedido->Active() && !LPedido->IsEmpty())
        AccederAPedidoCliente(LPedido->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger());
}

// Common path of most Acceder buttons: opens the named form at the document whose Campo equals the
// value in the current row. Does nothing without a current row. An empty Campo passes an empty
// value, which avoids asking the query for a field without a name.
void TfPEDISPED::Acceder(TQVNQuery &Query, const QString &Titulo, const QString &NombreForm, const QString &Campo)
{
    if (Query.Active() && !Query.IsEmpty())
        AccederADocumento(
            {{Titulo}, NombreForm, Campo, Campo.isEmpty() ? QVariant() : Query.FieldByName(Campo)->Value()});
}

// The list holds offer lines, but the form is opened by offer number alone.
void TfPEDISPED::pbAccederA_OfertasClientesClick(TComponent *)
{
    Acceder(*LOferta, QStringLiteral("Introducción de Ofertas a Clientes"), QStringLiteral("fOCLIOFER"),
            QStringLiteral("NumeroOferta"));
}

void TfPEDISPED::pbAccederA_OrdenesFabricacionClick(TComponent *)
{
    Acceder(*Orden, QStringLiteral("Mantenimiento de Ordenes de Fabricación"), QStringLiteral("fPRODORDE"),
            QStringLiteral("Numero"));
}

void TfPEDISPED::pbAccederA_OrdenesFabricacionAbiClick(TComponent *)
{
    // Same form and key as for the line's own orders, but read from OrdenA, the list on the
    // open-orders tab.
    Acceder(*OrdenA, QStringLiteral("Mantenimiento de Ordenes de Fabricación"), QStringLiteral("fPRODORDE"),
            QStringLiteral("Numero"));
}

// The work sheets of the production order on screen: the sheets' form
// limits itself by its own range of orders.
void TfPEDISPED::pbAccederA_PartesOrdenClick(TComponent *)
{
    // The range comes from the order selected in the list above the operations, so that list is
    // the one checked here.
    if (!Orden->Active() || Orden->IsEmpty())
        return;
    // For order 152 the text is "(NumeroOrden = 152)". The value passes through an integer, so the
    // condition holds nothing but a number.
    const QString rango =
        QStringLiteral("(NumeroOrden = ") + QString::number(Entero(*Orden, QStringLiteral("Numero"))) + u')';
    // The two empty braces leave field and value unset: the form is not positioned on a record but
    // narrowed by the function that follows, which keeps its own copy of the text.
    AccederADocumento({{QStringLiteral("Introducción de Partes de Trabajo")},
                       QStringLiteral("fPRODTRAB"),
                       {},
                       {},
                       [rango](TForm &Form) {
                           // A form without this property is left as it opened. The property is
                           // written before AplicarRango is invoked, because that method is meant
                           // to work with the new value.
                           if (!Form.HasProperty(QStringLiteral("RangoOrdenesWHERE")))
                               return;
                           Form.WriteProperty(QStringLiteral("RangoOrdenesWHERE"), rango);
                           Form.InvokeMethod(QStringLiteral("AplicarRango"), nullptr);
                       }});
}

void TfPEDISPED::pbAccederA_OrdenesTrabajoClick(TComponent *)
{
    Acceder(*OrdenF, QStringLiteral("Mantenimiento de Ordenes de Trabajo"), QStringLiteral("fFABRORDE"),
            QStringLiteral("NumeroOrden"));
}

void TfPEDISPED::pbAccederA_OrdenesTrabajoAbiClick(TComponent *)
{
    // Reads OrdenFA, the open work orders of the article, where the button above reads OrdenF.
    Acceder(*OrdenFA, QStringLiteral("Mantenimiento de Ordenes de Trabajo"), QStringLiteral("fFABRORDE"),
            QStringLiteral("NumeroOrden"));
}

// The sheets of the internal unit on screen: its order and unit are the
// range of the sheets' table along its second index.
void TfPEDISPED::pbAccederA_TInternasClick(TComponent *)
{
    if (!Udadint->Active() || Udadint->IsEmpty())
        return;
    // The key values are copied now, in index order: first the order, then the unit. The function
    // below works on this copy, so it does not depend on where Udadint stands when it runs.
    const QVariantList unidad{Udadint->FieldByName(QStringLiteral("NumeroOrden"))->Value(),
                              Udadint->FieldByName(QStringLiteral("Unidad"))->Value()};
    AccederADocumento({{QStringLiteral("Introducción de Partes de Trabajo")},
                       QStringLiteral("fFABRPART"),
                       {},
                       {},
                       [unidad](TForm &Form) {
                           // If the form has no table of this name and type, it simply stays open
                           // without a range.
                           auto *partes = dynamic_cast<TQVNTable *>(Form.FindComponent(QStringLiteral("Table1")));
                           if (!partes)
                               return;
                           // The index goes first, since a range applies to the fields of the
                           // active index. Using the same list for both ends keeps the rows equal
                           // to it: order 30 and unit 2 show the sheets of that unit alone.
                           partes->SetIndexName(TModuloDatos::IndexNameReal(partes, QStringLiteral("Clave2")));
                           partes->SetRange(unidad, unidad);
                       }});
}

void TfPEDISPED::pbAccederA_PedidosCompraClick(TComponent *)
{
    // The form is opened by the purchase order number of the row, not by the customer order being
    // followed.
    Acceder(*LPedidoC, QStringLiteral("Introducción de Pedidos a Proveedor"), QStringLiteral("fCCOMPEDI"),
            QStringLiteral("NumeroPedido"));
}

void TfPEDISPED::pbAccederA_AlbaranesClick(TComponent *)
{
    // Several rows may belong to one delivery note; each of them opens the same document, as the
    // key is its number.
    Acceder(*LAlbaran, QStringLiteral("Introducción de Albaranes"), QStringLiteral("fFACTALBA"),
            QStringLiteral("NumeroAlbaran"));
}

} // namespace qvn
