/*
 * Builds the order line query window and runs its whole cycle. AplicarRango is the centre: it
 * checks the ranges, runs LPedido, copies the rows into ClientDataSet1 and closes the query, so
 * that sorting, filtering, painting and totals work on the copy. Changes of situation or order act
 * on an open copy and load one only when it is closed; changes of range, totals button or
 * valuation, and finishing lines, load again. Each load ends in OrdenacionClick and
 * CalcularTotales. The grid reaches the copy through DataSource1, which is detached during a load
 * and attached again on every way out.
 */
#include "Pedidped.h"

#include "DetallePedidos.h"
#include "EnlacesPedidos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace qvn {

namespace {

// One grid column per text line, as title, field and width. The field names tie several places
// together: the total boxes find their column through Cantidad, CantidadEnviada, CantidadPendiente
// and ImportePendiente, and the painter looks for CodigoArticulo, so a field renamed here must be
// renamed there too.
const QString ColumnasDetalle = QStringLiteral(
    "F.Entrega,FechaEntrega,70\nArtículo,CodigoArticulo,110\nCliente,CodigoCliente,50\nN.Registro,NumeroRegistro,60\n"
    "Estado,Estado,70\nC.Pedida,Cantidad,60\nC.Enviada,CantidadEnviada,60\nC.Pendiente,CantidadPendiente,65\n"
    "Importe Pte.,ImportePendiente,75\nSu Pedido,SuPedido,80\nSu L.Pedido,SuLineaPedido,60\nN.Orden,NumeroOrden,55\n"
    "Versión,Version,50\nDescripción Línea,Descripcion,200\nN.Oferta,NumeroOferta,55\nL.Oferta,LineaOferta,45\n"
    "Nombre Cliente,NombreCliente,180\nF.Entrega JIT,FechaEntregaJIT,75\nObservaciones,Observaciones,150\n"
    "Precio,Precio,60\nDto1,Dto1,40\nDto2,Dto2,40\nDto3,Dto3,40\nImporte,Importe,70\nFecha Pedido,Fecha,70\n"
    "Tipo Comisión,TipoComision,70\nComisión,Comision,55\nNombre,Nombre,150");

} // namespace

// Pairs handler names with methods, on top of the parent's own table. The names are plain strings,
// so renaming a method in C++ does not change the name it is registered under. Handlers not listed
// here are connected in the constructor through lambdas.
const TMetaClass &TfPEDIDPED::StaticMetaClass()
{
    // A local static, so the table is built on the first call and the same object is returned
    // afterwards.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDIDPED"), &TFormLineasPedido::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDIDPED::FormCreate)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfPEDIDPED::pbAplicarClick)
                                       .Method(QStringLiteral("pbTotalesClick"), &TfPEDIDPED::pbTotalesClick)
                                       .Method(QStringLiteral("OrdenacionClick"), &TfPEDIDPED::OrdenacionClick)
                                       .Method(QStringLiteral("SituacionClick"), &TfPEDIDPED::SituacionClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfPEDIDPED::pbSalirClick)
                                       .Method(QStringLiteral("FormActivate"), &TfPEDIDPED::FormActivate);
    return meta;
}

// Creates the controls, then the query, the copy and the data source, then the grid and its menu,
// and connects the form's own events last. No data is read here; the first load comes with
// AplicarRango.
TfPEDIDPED::TfPEDIDPED(TComponent *AOwner) : TFormLineasPedido(AOwner, QStringLiteral("fPEDIDPED"))
{
    SetCaption(QStringLiteral("Consulta de Detalle de Pedidos de Cliente"));
    SetClientSize(930, 520);
    CrearPanelRango(false);

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    auto *panelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // Takes the handler as a member pointer, so the buttons differ only in their arguments.
    // pbTotales is made apart because it is a checkable speed button that stays down.
    const auto boton = [&](const QString &Nombre, const QString &Texto, const QString &Ayuda, TBounds Limites,
                           void (TfPEDIDPED::*Manejador)(TComponent *)) {
        return Add<TButton>(panelControl, Nombre, Limites, [&](TButton &b) {
            b.SetCaption(Texto);
            b.SetHint(Ayuda);
            // Manejador is captured by value because the click comes long after this helper has
            // returned; a reference to the parameter would dangle by then.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbTotales = Add<TSpeedButton>(panelControl, QStringLiteral("pbTotales"), {4, 4, 60, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.SetHint(QStringLiteral("Activar/Desactivar Totales"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    pbAplicar = boton(QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"),
                      QStringLiteral("Aplicar el rango seleccionado"), {68, 4, 70, 25}, &TfPEDIDPED::pbAplicarClick);
    pbAccederA_PedidosClientes = boton(QStringLiteral("pbAccederA_PedidosClientes"), QStringLiteral("&Pedido"),
                                       QStringLiteral("Acceso a la Introducción de Registros de Pedidos de Clientes"),
                                       {142, 4, 70, 25}, &TfPEDIDPED::pbAccederA_PedidosClientesClick);
    pbCancelar_DarPorTerminadas = boton(QStringLiteral("pbCancelar_DarPorTerminadas"), QStringLiteral("&Terminar"),
                                        QStringLiteral("Dar por terminadas las líneas de pedido seleccionadas"),
                                        {216, 4, 70, 25}, &TfPEDIDPED::TerminarLineasPedidoClick);
    // Stays disabled until SeleccionMultipleClick turns multiple selection on, in step with the
    // menu item that runs the same handler.
    pbCancelar_DarPorTerminadas->SetEnabled(false);
    pbImprimir = boton(QStringLiteral("pbImprimir"), QStringLiteral("&Imprimir"),
                       QStringLiteral("Listado Programable de la consulta actual"), {290, 4, 70, 25},
                       &TfPEDIDPED::pbImprimirClick);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QStringLiteral("&Salir"), {364, 4, 70, 25},
                    &TfPEDIDPED::pbSalirClick);

    // The current line's description and customer, above the buttons.
    auto *panelLinea =
        Add<TPanel>(this, QStringLiteral("PanelLinea"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(26); });
    // Makes a title and a sunken box beside it. The title is 70 wide and the box starts 72 to the
    // right, so the box of the pair at 412 starts at 484.
    const auto linea = [&](const QString &Nombre, const QString &Titulo, int Izquierda, int Ancho) {
        // mid(4) drops the leading "Edit", so EditNombreCliente gets a title named
        // LabelNombreCliente. Names passed here must begin with those four letters.
        Add<TLabel>(panelLinea, QStringLiteral("Label") + Nombre.mid(4), TBounds{Izquierda, 5, 70, 16},
                    [&](TLabel &l) { l.SetCaption(Titulo); });
        return Add<TLabel>(panelLinea, Nombre, TBounds{Izquierda + 72, 2, Ancho, 21}, [](TLabel &l) {
            l.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });
    };
    EditDescripcionLinea = linea(QStringLiteral("EditDescripcionLinea"), QStringLiteral("Descripción"), 4, 330);
    EditNombreCliente = linea(QStringLiteral("EditNombreCliente"), QStringLiteral("Cliente"), 412, 330);

    // The totals, each under its column wherever the user sizes, moves or scrolls it.
    PanelTotales =
        Add<TPanel>(this, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(44); });
    // Registers a total box with the field whose column it follows. The horizontal positions given
    // here are provisional, since ColocarTotales sets the real ones from the grid.
    const auto total = [&](const QString &Nombre, const QString &Titulo, const QString &Campo) {
        TotalesColumnas.push_back({Campo,
                                   Add<TLabel>(PanelTotales, QStringLiteral("Label") + Nombre.mid(4),
                                               TBounds{0, 2, 60, 16}, [&](TLabel &l) { l.SetCaption(Titulo); }),
                                   Add<TLabel>(PanelTotales, Nombre, TBounds{0, 19, 60, 21}, [](TLabel &l) {
                                       l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                                       l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                                   })});
        // Returns the label pointer, not a reference into the vector, so it stays good when later
        // additions make the vector move its elements.
        return TotalesColumnas.back().Total;
    };
    EditTotalCantidadPedida =
        total(QStringLiteral("EditTotalCantidadPedida"), QStringLiteral("C.Pedida"), QStringLiteral("Cantidad"));
    EditTotalCantidadEnviada = total(QStringLiteral("EditTotalCantidadEnviada"), QStringLiteral("C.Enviada"),
                                     QStringLiteral("CantidadEnviada"));
    EditTotalCantidadPendiente = total(QStringLiteral("EditTotalCantidadPendiente"), QStringLiteral("C.Pendiente"),
                                       QStringLiteral("CantidadPendiente"));
    EditTotalImportePendiente = total(QStringLiteral("EditTotalImportePendiente"), QStringLiteral("Importe Pte."),
                                      QStringLiteral("ImportePendiente"));

    LPedido = Add<TQVNQuery>(QStringLiteral("LPedido"));
    LPedido->SetDatabaseName(AliasDatabase);
    // The pending quantity and amount are worked out as the copy loads, from the columns each line reads anyway.
    auto *copia = Add<TCopiaConsulta>(QStringLiteral("ClientDataSet1"));
    // Set through the derived pointer before it is stored in ClientDataSet1, whose declared type
    // is the more general TClientDataSet.
    copia->SetCompletar(CompletarCifrasPendientes);
    ClientDataSet1 = copia;
    // The check boxes are read again for each row tested, so the filter holds no state of its own.
    // Ticking a box therefore changes nothing until the filter is run again, which is what
    // SituacionClick does.
    ClientDataSet1->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) {
        Accept = Situaciones().Muestra(DataSet->FieldByName(QStringLiteral("Estado"))->AsString());
    });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    // A change can arrive while the copy is closed or empty, so MostrarLineaActual checks both
    // before it reads a field.
    DataSource1->SetOnDataChange([this](TDataSource *, TField *) { MostrarLineaActual(); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        // Whole rows are selected, one at a time: dgMultiSelect is left out and is added by
        // SeleccionMultipleClick when the user asks for it.
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    AgregarColumnasDBGrid(ColumnasDetalle, DBGrid1);
    AnchoMinimoTitulos(DBGrid1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid1->SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });
    QTableView *vista = DBGrid1->View();
    QHeaderView *titulos = vista->horizontalHeader();
    // Both signals have the same signature, which is what lets one loop connect them. Resizing or
    // moving a column shifts the place of the totals below it.
    for (const auto senal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        QObject::connect(titulos, senal, this, [this] { ColocarTotales(); });
    QObject::connect(titulos, &QHeaderView::geometriesChanged, this, [this] { ColocarTotales(); });
    // Scrolling sideways moves the columns without resizing them, and a change of range can move
    // them too, so both signals place the totals again.
    QObject::connect(vista->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ColocarTotales(); });
    QObject::connect(vista->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ColocarTotales(); });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString &Nombre, const QString &Texto, const TNotifyEvent &Click) {
        return AgregarItemMenu(*this, *PopupMenu1, Nombre, Texto, Click);
    };
    FiltrarRegistros1 = item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
                             [this](TComponent *S) { FiltrarRegistros1Click(S); });
    const TItemsFiltroValor porValor = AgregarItemsFiltroValor(
        *this, *PopupMenu1, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); }, {.Atajos = true});
    FiltrarRegistrosporValorIgualA1 = porValor.IgualA;
    FiltrarRegistrosporValorDesde1 = porValor.Desde;
    FiltrarRegistrosporValorHasta1 = porValor.Hasta;
    VerDetalledeCantidadEnviada1 =
        item(QStringLiteral("VerDetalledeCantidadEnviada1"), QStringLiteral("&Ver Detalle de Cantidad Enviada"),
             [this](TComponent *S) { VerDetalledeCantidadEnviada1Click(S); });
    RestaurarConfiguracinOriginalRejilla1 =
        item(QStringLiteral("RestaurarConfiguracinOriginalRejilla1"),
             QStringLiteral("&Restaurar Configuración Original Rejilla"),
             [this](TComponent *S) { RestaurarConfiguracinOriginalRejilla1Click(S); });
    // The item's check mark is the record of whether multiple selection is on;
    // SeleccionMultipleClick reads it and flips it.
    SeleccionMultiple = item(QStringLiteral("SeleccionMultiple"), QStringLiteral("&Selección Múltiple"),
                             [this](TComponent *S) { SeleccionMultipleClick(S); });
    TerminarLineasPedido =
        item(QStringLiteral("TerminarLineasPedido"), QStringLiteral("Dar por &Terminadas las líneas seleccionadaas"),
             [this](TComponent *S) { TerminarLineasPedidoClick(S); });
    TerminarLineasPedido->SetEnabled(false);
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// Puts the production order range back to its full width, so a caller that wants a narrower one
// must set DesdeOrden and HastaOrden after this has run and before pbAplicarClick.
void TfPEDIDPED::FormCreate(TComponent *)
{
    DesdeOrden = 0;
    HastaOrden = 999999999;
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The user's own arrangement of the grid's columns, when there is one.
    AplicarConfiguracionGrid(Name(), DBGrid1);
    GruposAnalisisSeleccionados.clear();
    EditDesdeCliente->setFocus();
}

// Closes both data sets and stores the column arrangement under the form's name, the same key
// FormCreate reads it with. caFree destroys the form once closed, so a caller must not use its
// pointer afterwards.
void TfPEDIDPED::FormClose(TComponent *, TCloseAction &Action)
{
    LPedido->Close();
    ClientDataSet1->Close();
    Action = TCloseAction::caFree;
    GuardarConfiguracionGrid(Name(), DBGrid1);
}

void TfPEDIDPED::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift,
                  {.Aplicar = [this] { pbAplicarClick(this); }, .Rejilla = DBGrid1, .Menu = PopupMenu1});
}

void TfPEDIDPED::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

// Only asks for a repaint; coming back to the window does not read the orders again.
void TfPEDIDPED::FormActivate(TComponent *)
{
    update();
}

// Adds the production order range to what the parent collects from the edits. PorOrden is set even
// when the range is the default 0 to 999999999.
TRangosDetallePedidos TfPEDIDPED::RangosTecleados() const
{
    TRangosDetallePedidos r = TFormLineasPedido::RangosTecleados();
    r.PorOrden = true;
    r.DesdeOrden = DesdeOrden;
    r.HastaOrden = HastaOrden;
    return r;
}

// Loads the list from the database. The steps depend on their order: detach the grid, close the
// old copy, set the index and filter, run the query, copy the rows, attach again.
void TfPEDIDPED::AplicarRango()
{
    // Returns before anything has been touched, so after a rejected range the previous list is
    // still on screen.
    if (!ValidacionDatosOK())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Detached so that the grid does not follow the copy while it is closed and filled row by row.
    DataSource1->SetDataSet(nullptr);
    ClientDataSet1->Close();
    // The chosen order is given before loading, so the copy sorts its rows once as it opens.
    const TOpcionOrdenacion orden = OpcionOrdenacion();
    if (!orden.Nombre.isEmpty())
        ClientDataSet1->AddIndex(orden.Nombre, orden.Campos);
    // With no order option checked the name is empty, which also drops the index left by an
    // earlier load.
    ClientDataSet1->SetIndexName(orden.Nombre);
    LPedido->Close();
    // Whatever happens on the way, the grid comes back and the cursor with it.
    const auto fin = OnScopeExit([this] {
        LPedido->Close();
        DataSource1->SetDataSet(ClientDataSet1);
        DBGrid1->SetDataSource(DataSource1);
        QApplication::restoreOverrideCursor();
    });
    ControlVersion = ventas::Sql(QStringLiteral("SELECT ControlVersion FROM PARAALMA")).trimmed() == u"SI";
    // AlCargar leaves the pending figures to CompletarCifrasPendientes, set on the copy in the
    // constructor; the two must be changed together or the pending columns lose their source.
    LPedido->SetSQL(SentenciaDetallePedidos(Rangos(), {}, TCifrasPendientes::AlCargar));
    if (!EjecutarQuery(*LPedido, QStringLiteral("Open")))
        return;
    try {
        // The filter is on before the rows arrive, so lines of unticked situations do not show
        // even for a moment.
        ClientDataSet1->SetFiltered(true);
        if (!CargarCopiaConsulta(*LPedido, *ClientDataSet1))
            return;
    } catch (const std::exception &E) {
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(E.what()));
        return;
    }
    // The formats are set again on each load, after the copy has its fields. FindField gives null
    // for a column the query did not return, and that column is skipped. The # places add no
    // padding zeros, so 1234.5 shows one decimal, not two.
    for (const char *campo : {"Cantidad", "CantidadEnviada", "CantidadPendiente", "ImportePendiente", "Precio", "Dto1",
                              "Dto2", "Dto3", "Importe", "Comision"})
        if (TField *f = ClientDataSet1->FindField(QLatin1String(campo)))
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
    DataSource1->SetDataSet(ClientDataSet1);
    // Relies on the copy being open by now: with a closed one OrdenacionClick would call
    // AplicarRango again. It is also the step that leads to CalcularTotales.
    OrdenacionClick(this);
}

void TfPEDIDPED::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

// Loads again rather than only adding up; the boxes are filled at the end of that load, according
// to whether the button is now down.
void TfPEDIDPED::pbTotalesClick(TComponent *)
{
    AplicarRango();
}

void TfPEDIDPED::ValoracionClick(TComponent *)
{
    AplicarRango();
}

// Sorts the open copy without a query. On a closed copy it loads instead and returns at once,
// because AplicarRango calls back here when the rows are in.
void TfPEDIDPED::OrdenacionClick(TComponent *)
{
    if (!ClientDataSet1->Active()) {
        AplicarRango();
        return;
    }
    if (const TOpcionOrdenacion orden = OpcionOrdenacion(); !orden.Nombre.isEmpty())
        Ordenacion.OrdenarPorOpcion(*ClientDataSet1, orden.Nombre, orden.Campos);
    CalcularTotales();
}

// Returns the first checked option. Every field list ends in NumeroRegistro;Linea, so equal keys
// keep a fixed order: two lines of one article in order 120 come out as 120/1, then 120/2.
TfPEDIDPED::TOpcionOrdenacion TfPEDIDPED::OpcionOrdenacion() const
{
    const struct
    {
        TRadioButton *Boton;
        const char *Nombre;
        const char *Campos;
    } opciones[] = {
        {PorCliente, "PorCliente", "CodigoCliente;Fecha;NumeroRegistro;Linea"},
        {PorFechaEntrega, "PorFechaEntrega", "FechaEntrega;NumeroRegistro;Linea"},
        {PorOF, "PorOF", "NumeroOrden;NumeroRegistro;Linea"},
        {PorArticulo, "PorArticulo", "CodigoArticulo;NumeroRegistro;Linea"},
    };
    for (const auto &o : opciones)
        if (o.Boton->Checked())
            return {QString::fromLatin1(o.Nombre), QString::fromLatin1(o.Campos)};
    return {};
}

void TfPEDIDPED::SituacionClick(TComponent *)
{
    ValidacionDatosOK();
    if (!ClientDataSet1->Active()) {
        AplicarRango();
        return;
    }
    // Switching the filter off and on makes the copy test its rows again with the boxes as they
    // are now. Setting it to true alone would be no change of state.
    ClientDataSet1->SetFiltered(false);
    ClientDataSet1->SetFiltered(true);
    CalcularTotales();
}

// Adds up the copy when the totals button is down. Otherwise t keeps its initial values and these
// are still written, so figures of an earlier list do not stay in the boxes.
void TfPEDIDPED::CalcularTotales()
{
    if (!ClientDataSet1->Active())
        return;
    TTotalesDetallePedidos t;
    if (pbTotales->Down() && !ClientDataSet1->IsEmpty()) {
        // Adding up walks through the records; with the controls disabled the grid and the line
        // boxes do not follow each step. The call must be paired with EnableControls.
        ClientDataSet1->DisableControls();
        t = TotalizarDetallePedidos(*ClientDataSet1, Previstos->Checked());
        ClientDataSet1->EnableControls();
    }
    const QString &cantidad = SesionAplicacion.PlantillasNumericas[1];
    // The trailing space keeps the right-aligned figure off the sunken frame.
    EditTotalCantidadPedida->SetCaption(DisplayFloat(cantidad, t.Cantidad) + u' ');
    EditTotalCantidadEnviada->SetCaption(DisplayFloat(cantidad, t.CantidadEnviada) + u' ');
    EditTotalCantidadPendiente->SetCaption(DisplayFloat(cantidad, t.CantidadPendiente) + u' ');
    EditTotalImportePendiente->SetCaption(DisplayFloat(SesionAplicacion.PlantillasNumericas[3], t.ImportePendiente) +
                                          u' ');
}

// Translates a field name into a column of the view by counting visible columns. With the first of
// three columns hidden, the third has i = 2 but mostrada = 1, and the view must be asked for 1.
QRect TfPEDIDPED::ColumnaEnPantalla(const QString &Campo) const
{
    QTableView *vista = DBGrid1->View();
    // The view shows the grid's visible columns, in their order.
    for (int i = 0, mostrada = 0; i < DBGrid1->Columns().Count(); ++i) {
        const TColumn *columna = DBGrid1->Columns().Items(i);
        if (!columna->Visible())
            continue;
        if (columna->FieldName() == Campo) {
            const int x = vista->columnViewportPosition(mostrada);
            const int ancho = vista->columnWidth(mostrada);
            // A column partly scrolled out still counts as showing: at x = -30 and width 70 its
            // right edge is 40, above 0. At x = -70 the edge is 0 and it is taken as hidden.
            if (vista->isColumnHidden(mostrada) || x + ancho <= 0 || x >= vista->viewport()->width())
                return {};
            // The height of 1 has no use as a measure, but keeps the rectangle from being null,
            // which is how ColocarTotales recognises a column that does not show.
            return {vista->viewport()->mapTo(this, QPoint(x, 0)), QSize(ancho, 1)};
        }
        ++mostrada;
    }
    return {};
}

void TfPEDIDPED::ColocarTotales()
{
    for (const TTotalColumna &t : TotalesColumnas) {
        const QRect columna = ColumnaEnPantalla(t.Campo);
        t.Titulo->setVisible(!columna.isNull());
        t.Total->setVisible(!columna.isNull());
        if (columna.isNull())
            continue;
        // The rectangle comes in the form's coordinates and the labels live in PanelTotales, so
        // the left edge is converted before use.
        const int x = PanelTotales->mapFrom(this, columna.topLeft()).x();
        t.Titulo->setGeometry(x, 2, columna.width(), 16);
        t.Total->setGeometry(x, 19, columna.width(), 21);
    }
}

void TfPEDIDPED::MostrarLineaActual()
{
    const bool hay = ClientDataSet1->Active() && !ClientDataSet1->IsEmpty();
    EditDescripcionLinea->SetCaption(hay ? ClientDataSet1->FieldByName(QStringLiteral("Descripcion"))->AsString()
                                         : QString());
    EditNombreCliente->SetCaption(hay ? ClientDataSet1->FieldByName(QStringLiteral("NombreCliente"))->AsString()
                                      : QString());
}

// Reads the state from the copy's current record, so it relies on the grid having placed the copy
// on the row being painted. The colour comes from EstadoExtendido, whereas the situation filter
// uses Estado; other states keep the default colour.
void TfPEDIDPED::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return;
    const QString estado = ClientDataSet1->FieldByName(QStringLiteral("EstadoExtendido"))->AsString();
    TCanvas &lienzo = DBGrid1->Canvas();
    if (estado == EstadoPrevisto)
        lienzo.Font().SetColor(ColorMejorado(Qt::darkGreen));
    else if (estado == u"Cursado a Proveedor")
        lienzo.Font().SetColor(ColorMejorado(Qt::blue));
    else if (estado == EstadoTerminado)
        lienzo.Font().SetColor(ColorMejorado(Qt::red));
    // Draws with the font colour chosen above, so the colour must be set before this call.
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    const TField *campo = Column ? Column->Field() : nullptr;
    const QString version = ClientDataSet1->FieldByName(QStringLiteral("Version"))->AsString();
    if (ControlVersion && campo && campo->FieldName() == u"CodigoArticulo" && !version.isEmpty()) {
        // Clears the text just drawn and writes article and version together: article A100 with
        // version B reads "A100 - B". The field itself is unchanged, so sorting and filtering
        // still see A100.
        lienzo.FillRect(Rect);
        lienzo.TextRect(Rect, Rect.left(), Rect.top() + 2, campo->AsString() + QStringLiteral(" - ") + version);
    }
}

void TfPEDIDPED::DBGrid1TitleClick(TColumn *Column)
{
    if (!Column || !Column->Field() || !ClientDataSet1->Active())
        return;
    // The suffix settles ties: a click on the CodigoCliente title orders by customer, then by
    // order number and line. Totals are worked out again only when the sort reports success.
    if (Ordenacion.OrdenarPorTitulo(*ClientDataSet1, Column->Field()->FieldName(),
                                    QStringLiteral(";NumeroRegistro;Linea")))
        CalcularTotales();
}

void TfPEDIDPED::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(ClientDataSet1);
}

void TfPEDIDPED::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qualifier is needed because this method has the same name as the free function and would
    // hide it, making the call refer to itself.
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        AplicarRango();
}

// Does nothing without a current line or while the MDPedidos module does not exist. The last
// argument tells the module whether the line's state is Previsto.
void TfPEDIDPED::VerDetalledeCantidadEnviada1Click(TComponent *)
{
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty() || !MDPedidos)
        return;
    MDPedidos->VerDetalleCantidadEnviada(ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(),
                                         ClientDataSet1->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                                         ClientDataSet1->FieldByName(QStringLiteral("Estado"))->AsString() ==
                                             u"Previsto");
}

// Deletes the arrangement stored under the form's name. FormClose stores one again, so whatever
// layout the grid has at closing is what the next window finds.
void TfPEDIDPED::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
}

void TfPEDIDPED::SeleccionMultipleClick(TComponent *)
{
    const bool multiple = !SeleccionMultiple->Checked();
    SeleccionMultiple->SetChecked(multiple);
    // Walks a copy of the list, since deselecting a row alters the selection being read. Rows
    // chosen in one mode are not carried into the other.
    for (int fila : QList<int>(DBGrid1->SelectedRows()))
        DBGrid1->SelectRow(fila, false);
    TDBGridOptions opciones = DBGrid1->Options();
    // Multiple selection needs whole rows and excludes cell editing, so each branch adds its own
    // flags and removes the opposite ones while the remaining options stay as they were.
    if (multiple)
        opciones = (opciones | dgRowSelect | dgMultiSelect) & ~TDBGridOptions(dgEditing);
    else
        opciones = (opciones | dgEditing) & ~TDBGridOptions(dgRowSelect | dgMultiSelect);
    DBGrid1->SetOptions(opciones);
    DBGrid1->SetReadOnly(multiple);
    TerminarLineasPedido->SetEnabled(multiple);
    pbCancelar_DarPorTerminadas->SetEnabled(multiple);
}

// Finishes the selected lines after a confirmation. The keys are all gathered before the update
// starts, so the database call does not depend on the grid or its selection.
void TfPEDIDPED::TerminarLineasPedidoClick(TComponent *)
{
    if (!ClientDataSet1->Active() || DBGrid1->SelectedRows().isEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de dar por Terminadas las líneas de pedido seleccionadas?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer other than exactly "SI" cancels, including an answer left empty.
    if (respuesta != u"SI")
        return;
    QList<TLineaATerminar> lineas;
    for (int fila : DBGrid1->SelectedRows()) {
        // Grid rows count from 0 and records from 1, so row 4 is record 5. This moves the current
        // record, and after a failure it stays on the last line read.
        ClientDataSet1->SetRecNo(fila + 1);
        lineas.append({ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(),
                       ClientDataSet1->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                       ventas::Importe(ClientDataSet1->FieldByName(QStringLiteral("CantidadEnviada"))->Value())});
    }
    // All the lines and their orders or none: a failure leaves everything as it was.
    if (const QString error = qvn::TerminarLineasPedido(lineas); !error.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No ha sido posible dar por terminadas las líneas! Motivo: ") + error);
        return;
    }
    // The copy still holds the states from before the update, so the list is read again.
    AplicarRango();
}

void TfPEDIDPED::pbAccederA_PedidosClientesClick(TComponent *)
{
    if (ClientDataSet1->Active() && !ClientDataSet1->IsEmpty())
        AccederAPedidoCliente(ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger());
}

void TfPEDIDPED::pbImprimirClick(TComponent *)
{
    // Hands over the copy and not LPedido, which AplicarRango leaves closed after each load.
    ListadoProgramableDataSet(ClientDataSet1, QStringLiteral("C.D.Pedidos"),
                              QStringLiteral("Consulta de Detalle de Pedidos"));
}

void TfPEDIDPED::pbSalirClick(TComponent *)
{
    Close();
}

} // namespace qvn
