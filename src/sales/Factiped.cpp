/*
 * Lets the user pick which of a customer's pending order lines to bring in, and leaves the pick in
 * a temporary table for the caller. Two linked temporary tables hold the orders and their lines;
 * marks, quantities, states and lots are edited there and not in the orders themselves.
 * ImportacionPedidos runs the dialog: in customer mode CargarPedidos offers the pending lines for
 * marking, in article mode a typed quantity is shared out among lines that arrive marked. On
 * acceptance a filter leaves just the marked lines. Loading code has to raise
 * CargandoLineasPedido, since the line table refuses inserts without it.
 */
#include "Factiped.h"

#include "MDFacturacion.h"
#include "SeleccionPedidos.h"
#include "SentenciasVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DialogoSeleccion.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/shell/Temas.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <optional>

namespace qvn {

using namespace ventas;
namespace sp = seleccionpedidos;

// These outlive the dialog. FormShow starts from the customer and mode held here, and the handlers
// write the latest choice back, so the next opening proposes it again; the warehouse is just read,
// to propose lots.
int ClienteSeleccionPedidos = 0;
QString ModalidadSeleccionPedidos;
QString AlmacenSeleccionPedidos;
// Second names for the same three variables, not copies: a write through either name is seen
// through the other. They stand after the variables in this file, so they are bound to objects
// already defined.
int &CodigoClienteImportacionPedidos = ClienteSeleccionPedidos;
QString &ModalidadImportacionPedidos = ModalidadSeleccionPedidos;
QString &CodigoAlmacenImportacionPedidos = AlmacenSeleccionPedidos;

namespace {

const QString ModoCliente = QStringLiteral("Cliente");
// A mode other than this text is handled as customer mode, an empty one included, because the
// tests below compare with this constant alone.
const QString ModoArticulo = QStringLiteral("Articulo-Cantidad");
const QString Automatico = QStringLiteral("AUTOMATICO");
const QString Titulo = QStringLiteral("Selección de Pedidos");
// Same fields as the primary key of the line table. NumeroRegistro has to come first, since
// enlazarLineas links the lines to their order through it.
const QString IndiceLineas = QStringLiteral("NumeroRegistro;FechaEntrega;Linea");

// The list editor works with "|" where the stored lots use ";": "A;B" goes in as "A|B", and
// DeListaEditor turns the edited text back.
QString AListaEditor(const QString &Lotes)
{
    return QString(Lotes).replace(u';', u'|');
}

QString DeListaEditor(const QString &Lotes)
{
    return QString(Lotes).replace(u'|', u';');
}

QString EditarLista(const QString &Parametros, const QString &Lotes)
{
    const auto &editor = TModuloDatos::Ganchos().MantenimientoLista;
    return editor ? DeListaEditor(editor(Parametros, AListaEditor(Lotes))) : Lotes;
}

void Progreso(const QString &Funcion, const QString &Mensaje = {})
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(Funcion, Titulo, Mensaje);
}

} // namespace

// The orders shown, one row each; VSeleccionado marks the orders wholly chosen.
const QString TfFACTIPED::EstructuraPedidos = QStringLiteral(
    "Tabla Temporal 1\r\n/C/1/NumeroRegistro/ftInteger/0/*/\r\n/C/2/Fecha/ftDateTime/0/\r\n"
    "/C/3/SuPedido/ftString/30/\r\n/C/4/Estado/ftString/10/\r\n/C/5/CodigoCliente/ftInteger/0/\r\n"
    "/C/6/CodigoDireccionEnvio/ftString/10/\r\n/C/7/VSeleccionado/ftString/2/\r\n/C/8/EstadoGlobal/ftString/40/\r\n"
    "/I/1/<Primary>/NumeroRegistro");

// One row per order line. The delivery date sits in the key before the line number, so an order's
// lines are listed by date first. VSeleccionado holds "SI" or "NO" and is what the filter in the
// constructor reads.
const QString TfFACTIPED::EstructuraLineas = QStringLiteral(
    "Tabla Temporal 2\r\n/C/1/NumeroRegistro/ftInteger/0/*/\r\n/C/2/FechaEntrega/ftDateTime/0/*/\r\n"
    "/C/3/Linea/ftSmallint/0/*/\r\n/C/4/VSeleccionado/ftString/2/\r\n/C/5/CodigoArticulo/ftString/30/\r\n"
    "/C/6/Descripcion/ftString/40/\r\n/C/7/Cantidad/ftFloat/0/\r\n/C/8/Estado/ftString/10/\r\n"
    "/C/9/CantidadEnviada/ftFloat/0/\r\n/C/10/SuLineaPedido/ftString/20/\r\n/C/11/NumeroOrden/ftInteger/0/\r\n"
    "/C/12/NumeroBultos/ftFloat/0/\r\n/C/13/DatosLotes/ftMemo/10/\r\n/C/14/Origen/ftString/20/\r\n"
    "/C/15/Version/ftString/20/\r\n/I/1/<Primary>/NumeroRegistro;FechaEntrega;Linea");

const TMetaClass &TfFACTIPED::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTIPED"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfFACTIPED::FormShow)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfFACTIPED::BuscarDatosDBEdit)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TfFACTIPED::EditCodigoClienteExit)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfFACTIPED::DBGrid1DblClick)
            .Method(QStringLiteral("DBGrid2DblClick"), &TfFACTIPED::DBGrid2DblClick)
            .Method(QStringLiteral("DBGrid2EditButtonClick"), &TfFACTIPED::DBGrid2EditButtonClick)
            .Method(QStringLiteral("pbConmutarClick"), &TfFACTIPED::pbConmutarClick)
            .Method(QStringLiteral("pbImportar_PorArticuloCantidadClick"),
                    &TfFACTIPED::pbImportar_PorArticuloCantidadClick)
            .Method(QStringLiteral("pbVer_LotesClick"), &TfFACTIPED::pbVer_LotesClick)
            .Method(QStringLiteral("pbSeleccionar_PedidosOTClick"), &TfFACTIPED::pbSeleccionar_PedidosOTClick)
            .Method(QStringLiteral("pbSeleccionar2_UnPedidoClick"), &TfFACTIPED::pbSeleccionar2_UnPedidoClick);
    return meta;
}

TfFACTIPED::TfFACTIPED(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTIPED"))
{
    PanelBotones = Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    int x = 4;
    // Places a button and moves x on by its width plus 4: the first, 118 wide at 4, puts the
    // second at 126. The click handler copies Manejador, because it runs long after this lambda's
    // arguments are gone.
    const auto boton = [&](const QString &Nombre, const QString &Texto, const QString &Ayuda, int Ancho,
                           void (TfFACTIPED::*Manejador)(TComponent *)) {
        auto *b = Add<TSpeedButton>(PanelBotones, Nombre, TBounds{x, 3, Ancho, 24}, [&](TSpeedButton &b) {
            b.SetCaption(Texto);
            b.SetHint(Ayuda);
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
        x += Ancho + 4;
        return b;
    };
    pbConmutar = boton(QStringLiteral("pbConmutar"), QStringLiteral("Artículo/Cantidad"),
                       QStringLiteral("Conmutar entre Seleccion por Cliente o Por Artículo/Cantidad"), 118,
                       &TfFACTIPED::pbConmutarClick);
    // The pressed state is the mode switch itself: CargarPedidos and the article picker ask Down()
    // and keep no flag of their own.
    pbConmutar->setCheckable(true);
    pbImportar_PorArticuloCantidad =
        boton(QStringLiteral("pbImportar_PorArticuloCantidad"), QStringLiteral("Artículo..."),
              QStringLiteral("Seleccionar un Artículo/Cantidad"), 80, &TfFACTIPED::pbImportar_PorArticuloCantidadClick);
    pbVer_Lotes = boton(QStringLiteral("pbVer_Lotes"), QStringLiteral("Lotes..."),
                        QStringLiteral("Ver y seleccionar los lotes asociados"), 70, &TfFACTIPED::pbVer_LotesClick);
    pbSeleccionar_PedidosOT = boton(QStringLiteral("pbSeleccionar_PedidosOT"), QStringLiteral("Orden de Trabajo..."),
                                    QStringLiteral("Seleccionar los Pedidos de una Orden de Trabajo"), 124,
                                    &TfFACTIPED::pbSeleccionar_PedidosOTClick);
    pbSeleccionar2_UnPedido =
        boton(QStringLiteral("pbSeleccionar2_UnPedido"), QStringLiteral("Un Pedido..."),
              QStringLiteral("Seleccionar un Pedido concreto"), 90, &TfFACTIPED::pbSeleccionar2_UnPedidoClick);
    pbImportar_PorArticuloCantidad->SetEnabled(false);
    pbVer_Lotes->SetEnabled(false);

    const TDialogoSeleccion d = CrearDialogoSeleccion(
        *this, QStringLiteral("Seleccionar los Pedidos a Incorporar"), 830, 460, 140,
        QStringLiteral("Haga doble clic para marcar/desmarcar los registros de pedido"),
        QStringLiteral("Haga doble clic para marcar/desmarcar las lineas del registro de pedido"));
    PanelCliente = d.PanelCliente;
    PanelAceptar = d.PanelAceptar;
    EditCodigoCliente = d.EditCodigoCliente;
    EditNombreCliente = d.EditNombreCliente;
    pbConforme = d.pbConforme;
    pbCancelar = d.pbCancelar;
    DBGrid1 = d.DBGrid1;
    DBGrid2 = d.DBGrid2;
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });

    Pedido = Add<TQVNTable>(QStringLiteral("Pedido"));
    DSPedido = Add<TQVNDataSource>(QStringLiteral("DSPedido"), [this](TQVNDataSource &d) { d.SetDataSet(Pedido); });
    LTemporal = Add<TQVNTable>(QStringLiteral("LTemporal"));
    DSLTemporal = Add<TQVNDataSource>(QStringLiteral("DSLTemporal"), [this](TQVNDataSource &d) {
        d.SetDataSet(LTemporal);
        d.SetAutoEdit(true);
    });
    // The filter bites just while ProcesandoDatos is on, that is, after the dialog was accepted;
    // before that, marked and unmarked lines are all shown.
    LTemporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) {
        if (ProcesandoDatos && DataSet->FieldByName(QStringLiteral("VSeleccionado"))->AsString() != u"SI")
            Accept = false;
    });
    // Lines come from orders: an insert started from the grid is aborted, while the loading code
    // raises the flag first.
    LTemporal->SetBeforeInsert([this](TDataSet *) {
        if (!CargandoLineasPedido)
            Abort();
    });
    // Posts made by code skip the validation through the same flag; a user's post has to pass
    // ValidarLineaPedido.
    LTemporal->SetBeforePost([this](TDataSet *) {
        if (!CargandoLineasPedido && !ValidarLineaPedido())
            Abort();
    });

    // Every line column fits the dialog's width; the mark columns have a blank title, not the field's name.
    ColumnasSeleccion(DBGrid1, {{"VSeleccionado", " ", 22},
                                {"NumeroRegistro", "N.Registro", 80},
                                {"Fecha", "Fecha", 80},
                                {"SuPedido", "S/Pedido Nº", 180},
                                {"CodigoDireccionEnvio", "D.Envío", 70},
                                {"EstadoGlobal", "Estado Global", 200}});
    ColumnasSeleccion(DBGrid2, {{"VSeleccionado", " ", 22},
                                {"Linea", "Línea", 40},
                                {"CodigoArticulo", "Artículo", 90},
                                {"Descripcion", "Descripción", 170},
                                {"Cantidad", "Cantidad", 70},
                                {"DatosLotes", "NL", 26},
                                {"Estado", "Estado", 72},
                                {"NumeroBultos", "N.Bultos", 56},
                                {"FechaEntrega", "F.Entrega", 76},
                                {"CantidadEnviada", "C.Enviada", 70},
                                {"SuLineaPedido", "S/Línea", 60},
                                {"NumeroOrden", "OF", 44}});
    // Columns are reached by position: 5 is DatosLotes and 6 is Estado, counted from 0 in the list
    // above. Inserting a column before them means changing these numbers, and the one that sets
    // the lots column's visibility further down.
    DBGrid2->Columns().Items(5)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    DBGrid2->Columns().Items(6)->SetPickList({QStringLiteral("Pendiente"), QStringLiteral("Terminado")});
    DBGrid1->SetDataSource(DSPedido);
    DBGrid2->SetDataSource(DSLTemporal);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    DBGrid2->SetOnDblClick([this](TComponent *Sender) { DBGrid2DblClick(Sender); });
    DBGrid2->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid2EditButtonClick(Sender); });
    DBGrid2->SetOnColExit([this](TComponent *) {
        if (!ValidarLineaPedido())
            Abort();
    });
    DBGrid1->SetOnDrawColumnCell([this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                        TGridDrawState State) { dibujarPedido(Sender, Rect, DataCol, Column, State); });
    DBGrid2->SetOnDrawColumnCell([this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                        TGridDrawState State) { dibujarLinea(Sender, Rect, DataCol, Column, State); });

    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *) { update(); });
    SetOnCloseQuery([this](TComponent *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); });
    // Closing hides the form and does not destroy it: ImportacionPedidos still works on its tables
    // after ShowModal returns.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caHide; });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });

    AbrirTablasForm(this);
    ServiciosFormularios().ConfigurarForm(*this, {});
    // Each opening makes the fields anew (emptying the table reopens it): they take their settings every time.
    // The order's own columns ignore what is typed into them; read-only fields would refuse the dialog's own rows.
    LTemporal->SetAfterOpen([this](TDataSet *) {
        for (const char *campo : {"CodigoArticulo", "Descripcion", "FechaEntrega", "CantidadEnviada", "Linea"})
            if (TField *f = LTemporal->FindField(QString::fromLatin1(campo)))
                f->SetOnSetText([](TField *, const QString &) {});
        for (const char *campo : {"Cantidad", "CantidadEnviada"})
            if (TField *f = LTemporal->FindField(QString::fromLatin1(campo)))
                f->SetDisplayFormat(QStringLiteral("#,##0.##"));
    });
    // Opened after the handler above is set, so the first opening already gives the fields their
    // settings.
    AperturaTablaTemporalProcesoOK(*Pedido, EstructuraPedidos, SesionAplicacion.CodigoUsuario);
    AperturaTablaTemporalProcesoOK(*LTemporal, EstructuraLineas, SesionAplicacion.CodigoUsuario);
    LTemporal->SetIndexFieldNames(IndiceLineas);
    DBGrid2->Columns().Items(5)->SetVisible(MDAlmacen && MDAlmacen->ControlNumeroLote());
    DatosLotes = Automatico;
}

TfFACTIPED::~TfFACTIPED()
{
    CerrarTablasSeleccion({LTemporal, Pedido});
}

// Gives -1 for an empty or non-numeric box: " 430 " reads as 430, "43x" as -1. SeleccionarCliente
// and the article picker take a negative code as no customer.
int TfFACTIPED::cliente() const
{
    bool numero = false;
    const int codigo = EditCodigoCliente->Text().trimmed().toInt(&numero);
    return numero ? codigo : -1;
}

bool TfFACTIPED::editando() const
{
    return LTemporal->State() == TDataSetState::dsEdit || LTemporal->State() == TDataSetState::dsInsert;
}

// The result is the state of LTemporal on return: after an acceptance it is unlinked, filtered to
// the marked lines and at the first row; after a cancel it is empty. The flags of an earlier run
// are reset first, NumeroOT included, so no line gets the origin of an old work order.
void TfFACTIPED::ImportacionPedidos()
{
    NumeroOT = 0;
    ProcesandoDatos = false;
    EsPedidoParcial = false;
    vaciarSeleccion(false);
    if (ModalidadSeleccionPedidos != ModoArticulo)
        EditCodigoCliente->setFocus();
    else
        DBGrid1->setFocus();
    const TModalResult resultado = ShowModal();
    // With the link still on, the table would hold the current order's lines alone and the choices
    // made in other orders would be missed by the steps below.
    enlazarLineas(false);
    if (resultado == mrOk) {
        // In customer mode what was offered is still all there: none of it at all is said apart.
        const bool nadaOfrecido = ModalidadSeleccionPedidos != ModoArticulo && LTemporal->IsEmpty();
        // Raised before the filter is switched off and on, which makes it run again over the rows
        // with the flag in its new value. The test for nothing offered had to come before this,
        // while unmarked lines were still visible.
        ProcesandoDatos = true;
        LTemporal->SetFiltered(false);
        LTemporal->SetFiltered(true);
        LTemporal->First();
        // Accepting brings nothing into the note: the user is told why.
        if (LTemporal->IsEmpty() && ModalidadSeleccionPedidos != ModoArticulo)
            MensajeInformacion(nadaOfrecido ? QStringLiteral("¡ No hay pedidos pendientes !")
                                            : QStringLiteral("¡Debe seleccionar algún documento!"));
        QList<sp::TLineaElegida> elegidas;
        for (; !LTemporal->Eof(); LTemporal->Next())
            elegidas.append({LTemporal->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(),
                             LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                             LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD()});
        LTemporal->First();
        EsPedidoParcial = sp::EsPedidoParcial(elegidas);
    } else {
        if (editando())
            LTemporal->Cancel();
        VaciarTabla(*LTemporal);
    }
    ListaPedidoSeleccionado.clear();
}

void TfFACTIPED::FormShow(TComponent *)
{
    ServiciosFormularios().ConfigurarAspecto(*this);
    // Zero stands for no customer proposed: the lowest code in CLIENTE is taken, and an empty
    // table leaves it at 0.
    if (ClienteSeleccionPedidos == 0)
        ClienteSeleccionPedidos = bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM CLIENTE ORDER BY Codigo"))
                                      .value(QStringLiteral("Codigo"))
                                      .toInt();
    EditCodigoCliente->SetText(QString::number(ClienteSeleccionPedidos));
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {ClienteSeleccionPedidos});
    EditNombreCliente->SetText(cliente.value(QStringLiteral("Nombre")).toString());
    if (ModalidadSeleccionPedidos == ModoArticulo) {
        // The button is pressed first because pbConmutarClick reads its state; called with it up,
        // it would write customer mode over the article mode proposed.
        pbConmutar->SetDown(true);
        pbConmutarClick(pbConmutar);
    } else if (!cliente.isEmpty()) {
        // The customer proposed shows its pending orders at once, without a key in its box.
        CargarPedidos();
    }
}

void TfFACTIPED::FormCloseQuery(TComponent *, bool &CanClose)
{
    // Keeps the dialog open while a line is being edited, on accepting and on cancelling alike:
    // the result is not looked at.
    if (!editando())
        return;
    MensajeAviso(QStringLiteral("¡Debe finalizar la edición de la linea!"));
    DBGrid2->setFocus();
    CanClose = false;
}

void TfFACTIPED::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfFACTIPED::FormKeyPress(TComponent *, QChar &Key)
{
    if (Key != QLatin1Char('\r') || !EstadoTeclado.IntroComoTabulador)
        return;
    // With the focus on a widget inside the line grid, such as a cell editor, Enter becomes a tab
    // and is left to it. Elsewhere the key is swallowed and SelectNext moves the focus on.
    if (QApplication::focusWidget() && DBGrid2->isAncestorOf(QApplication::focusWidget())) {
        Key = QChar(u'\t');
        return;
    }
    Key = QChar();
    SelectNext();
}

QString ClienteBuscado()
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDato(QStringLiteral("CLIENTE"), 0, {}) : QVariant();
    return elegido.isNull() ? QString() : elegido.toStringList().value(0);
}

void TfFACTIPED::BuscarDatosDBEdit(TComponent *)
{
    const QString elegido = ClienteBuscado();
    if (elegido.isEmpty())
        return;
    EditCodigoCliente->SetText(elegido);
    SeleccionarCliente(false);
}

void TfFACTIPED::EditCodigoClienteExit(TComponent *)
{
    // Cancelling does not look the customer up.
    if (QApplication::focusWidget() == pbCancelar)
        return;
    SeleccionarCliente(false);
}

// Programatico tells who chose the customer. A choice made by the user drops the order and line
// filters left by a work order or single-order pick; with true they are kept, since pedidoElegido
// is called right after they were filled.
void TfFACTIPED::SeleccionarCliente(bool Programatico)
{
    if (!Programatico) {
        ListaPedidoAFiltrar.clear();
        ListaLPedidoAFiltrar.clear();
    }
    const int codigo = cliente();
    const QVariantMap fila =
        codigo < 0
            ? QVariantMap()
            : bd::Fila(QStringLiteral("SELECT Codigo, Nombre, TextoAviso FROM CLIENTE WHERE Codigo = ?"), {codigo});
    if (fila.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe el cliente!"));
        EditCodigoCliente->setFocus();
        return;
    }
    ClienteSeleccionPedidos = codigo;
    EditNombreCliente->SetText(fila.value(QStringLiteral("Nombre")).toString());
    MostrarAviso(QStringLiteral("Aviso de Pedido:"), fila.value(QStringLiteral("TextoAviso")).toString());
    CargarPedidos();
}

QString TfFACTIPED::estadoGlobal(int NumeroRegistro)
{
    return MDPedidos ? MDPedidos->EstadoGlobalPedido(NumeroRegistro) : QString();
}

// Can be called repeatedly for the same order: one already in the table is left as it is. Article
// mode depends on this, as it calls once per line taken and two lines may share an order.
bool TfFACTIPED::anadirPedido(const QVariantMap &Cabecera)
{
    const int numero = Cabecera.value(QStringLiteral("NumeroRegistro")).toInt();
    if (Pedido->FindKey({numero}))
        return true;
    Pedido->Append();
    for (const char *campo : {"NumeroRegistro", "Fecha", "SuPedido", "Estado", "CodigoCliente", "CodigoDireccionEnvio"})
        Pedido->FieldByName(QString::fromLatin1(campo))->SetValue(Cabecera.value(QString::fromLatin1(campo)));
    Pedido->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("NO"));
    Pedido->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(estadoGlobal(numero));
    Pedido->Post();
    return true;
}

// CargandoLineasPedido has to be on when this is called, or the BeforeInsert handler aborts the
// new row. The caller decides the mark, quantity and state, so both modes share it: customer mode
// adds "NO" with the pending quantity, article mode "SI" with the share taken.
void TfFACTIPED::anadirLinea(const QVariantMap &Linea, const QString &Seleccionado, const Decimal &Cantidad,
                             const QString &Estado, const QVariant &Bultos, const QVariant &Enviada)
{
    try {
        LTemporal->Append();
        for (const char *campo : {"NumeroRegistro", "Linea", "CodigoArticulo", "Descripcion", "FechaEntrega",
                                  "SuLineaPedido", "NumeroOrden", "Version"})
            if (Linea.contains(QString::fromLatin1(campo)))
                LTemporal->FieldByName(QString::fromLatin1(campo))->SetValue(Linea.value(QString::fromLatin1(campo)));
        LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(Seleccionado);
        LTemporal->FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(Cantidad);
        LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(Estado);
        LTemporal->FieldByName(QStringLiteral("NumeroBultos"))->SetValue(Bultos);
        LTemporal->FieldByName(QStringLiteral("CantidadEnviada"))->SetValue(Enviada);
        if (NumeroOT != 0)
            LTemporal->FieldByName(QStringLiteral("Origen"))
                ->SetAsString(QStringLiteral("OT:") + QString::number(NumeroOT));
        LTemporal->Post();
    } catch (const std::exception &) {
        // A row that cannot be stored is left out; the others go on.
        LTemporal->Cancel();
    }
}

// The link, an open edit and the filter are removed before the tables are emptied, so no line is
// hidden at that point. The two filter lists are not touched, since CargarPedidos calls this and
// reads them afterwards.
void TfFACTIPED::vaciarSeleccion(bool Enlazar)
{
    enlazarLineas(false);
    if (editando())
        LTemporal->Cancel();
    LTemporal->SetFiltered(false);
    VaciarTabla(*LTemporal);
    VaciarTabla(*Pedido);
    ListaPedidoSeleccionado.clear();
    if (Enlazar)
        enlazarLineas(true);
}

// While linked, LTemporal shows just the lines of the order the cursor is on. Code that needs the
// lines of all orders unlinks first; MarcarPedido, on the contrary, depends on the link being
// there. Unlinking also cancels the range, so that no rows stay hidden by it.
void TfFACTIPED::enlazarLineas(bool Enlazar)
{
    if (Enlazar) {
        LTemporal->SetMasterFields(QStringLiteral("NumeroRegistro"));
        LTemporal->SetMasterSource(DSPedido);
    } else {
        LTemporal->SetMasterSource(nullptr);
        LTemporal->CancelRange();
    }
}

void TfFACTIPED::CargarPedidos()
{
    if (pbConmutar->Down())
        return;
    Progreso(QStringLiteral("ON"), QStringLiteral("Leyendo..."));
    Pedido->DisableControls();
    LTemporal->DisableControls();
    vaciarSeleccion(false);
    CargandoLineasPedido = true;
    // A std::exception is shown and goes no further, so the steps after the block still run: the
    // flag goes down, the link returns, and the progress notice and the disabled controls are
    // released.
    try {
        // Every line with its pending quantity by one statement, shared out among the orders.
        QHash<int, QList<QVariantMap>> lineasPedido;
        for (const QVariantMap &linea : sp::LineasPendientesCliente(cliente()))
            lineasPedido[linea.value(QStringLiteral("NumeroRegistro")).toInt()].append(linea);
        TEscrituraEnBloque bloque;
        for (const QVariantMap &cabecera : bd::Filas(
                 QStringLiteral("SELECT NumeroRegistro, Fecha, SuPedido, Estado, CodigoCliente, CodigoDireccionEnvio "
                                "FROM PEDIDO WHERE Estado = 'Pendiente' AND CodigoCliente = ? ORDER BY "
                                "NumeroRegistro"),
                 {cliente()})) {
            const QString numero = cabecera.value(QStringLiteral("NumeroRegistro")).toString();
            // An empty filter list lets all through; that is the plain case of a customer typed by
            // the user.
            if (!ListaPedidoAFiltrar.isEmpty() && !ListaPedidoAFiltrar.contains(numero))
                continue;
            anadirPedido(cabecera);
            for (const QVariantMap &linea : lineasPedido.value(numero.toInt())) {
                const QString item = numero + u'/' + linea.value(QStringLiteral("Linea")).toString();
                if (!ListaLPedidoAFiltrar.isEmpty() && !ListaLPedidoAFiltrar.contains(item))
                    continue;
                Progreso(QStringLiteral("MENSAJE"), QStringLiteral("Leyendo Pedido ") + numero +
                                                        QStringLiteral(" Linea ") +
                                                        linea.value(QStringLiteral("Linea")).toString());
                // The offered quantity is what is still pending, not what was ordered, and a value
                // that cannot be read as a number becomes 0. Boxes and sent quantity stay empty in
                // this mode.
                anadirLinea(linea, QStringLiteral("NO"),
                            Decimal::FromVariant(linea.value(QStringLiteral("CantidadPendiente"))).value_or(Decimal()),
                            linea.value(QStringLiteral("Estado")).toString(), QVariant(), QVariant());
            }
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    CargandoLineasPedido = false;
    enlazarLineas(true);
    Progreso(QStringLiteral("OFF"));
    Pedido->First();
    Pedido->EnableControls();
    LTemporal->EnableControls();
}

// Works out the state from the line's pending quantity, asked again on each call, against the
// quantity now in the row. It writes to the row, so the table must already be in edit state:
// cambiarLinea and a user's open edit provide that.
void TfFACTIPED::asignarEstado()
{
    const Decimal pendiente =
        sp::Ganchos().CantidadPteEnviarPedido(LTemporal->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(),
                                              LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger());
    LTemporal->FieldByName(QStringLiteral("Estado"))
        ->SetAsString(sp::EstadoLinea(pendiente, LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD()));
}

void TfFACTIPED::cambiarLinea(const std::function<void()> &Cambio)
{
    // The raised flag keeps BeforePost from validating a change made by code. The earlier value is
    // put back at the end and not plain false, so a change made during a load does not end the
    // loading state.
    const bool cargando = std::exchange(CargandoLineasPedido, true);
    try {
        LTemporal->Edit();
        Cambio();
        LTemporal->Post();
    } catch (const std::exception &) {
        LTemporal->Cancel();
    }
    CargandoLineasPedido = cargando;
}

// Toggles the current order and all its lines. It walks LTemporal without naming the order, so it
// depends on the link that limits the table to that order; unlinked, it would mark the lines of
// all orders.
void TfFACTIPED::MarcarPedido()
{
    if (Pedido->IsEmpty())
        return;
    const QString numero = Pedido->FieldByName(QStringLiteral("NumeroRegistro"))->AsString();
    // Decided by the list and not by the order's own field, so the two have to be kept in step;
    // the article picker fills both.
    const bool marcar = !ListaPedidoSeleccionado.contains(numero);
    if (marcar)
        ListaPedidoSeleccionado.append(numero);
    else
        ListaPedidoSeleccionado.removeAll(numero);
    Pedido->Edit();
    Pedido->FieldByName(QStringLiteral("VSeleccionado"))
        ->SetAsString(marcar ? QStringLiteral("SI") : QStringLiteral("NO"));
    Pedido->Post();
    LTemporal->DisableControls();
    TEscrituraEnBloque bloque;
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next()) {
        const bool si = LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI";
        if (marcar && !si)
            cambiarLinea([this] {
                LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("SI"));
                asignarEstado();
            });
        else if (!marcar && si)
            cambiarLinea([this] {
                LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("NO"));
                LTemporal->FieldByName(QStringLiteral("DatosLotes"))->SetAsString({});
                LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(EstadoPendiente);
            });
    }
    LTemporal->First();
    LTemporal->EnableControls();
    DBGrid1->update();
    DBGrid2->update();
}

void TfFACTIPED::MarcarLineaPedido()
{
    if (LTemporal->IsEmpty())
        return;
    const bool si = LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI";
    cambiarLinea([&] {
        LTemporal->FieldByName(QStringLiteral("VSeleccionado"))
            ->SetAsString(si ? QStringLiteral("NO") : QStringLiteral("SI"));
        if (si)
            LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(EstadoPendiente);
        else
            asignarEstado();
        LTemporal->FieldByName(QStringLiteral("DatosLotes"))->SetAsString({});
    });
    DBGrid2->update();
}

// Called on leaving a cell and before a post. With no edit open, or with the focus on the cancel
// button, it accepts at once, so a wrong value does not hold back a cancel.
bool TfFACTIPED::ValidarLineaPedido()
{
    if (!editando() || QApplication::focusWidget() == pbCancelar)
        return true;
    const TField *actual = DBGrid2->SelectedField();
    // The state depends on the quantity, so it is worked out again here and replaces one picked by
    // hand earlier.
    if (actual && actual->FieldName() == u"Cantidad")
        asignarEstado();
    // Checks the selected column alone, and only if it has a pick list, which the constructor
    // gives to Estado. The match is exact: "pendiente" in lower case or an empty text is refused.
    for (int i = 0; i < DBGrid2->Columns().Count(); ++i) {
        TColumn *columna = DBGrid2->Columns().Items(i);
        if (columna->PickList().isEmpty() || columna->Field() != actual || !actual)
            continue;
        const QString texto = actual->AsString();
        if (!columna->PickList().contains(texto)) {
            MensajeAviso(QStringLiteral("¡ El valor \"") + texto + QStringLiteral("\" de la columna \"") +
                         columna->Title().Caption() + QStringLiteral("\" no es correcto !"));
            return false;
        }
    }
    return true;
}

void TfFACTIPED::DBGrid1DblClick(TComponent *)
{
    MarcarPedido();
}

void TfFACTIPED::DBGrid2DblClick(TComponent *)
{
    // The lots column opens its lots, as its ellipsis does.
    const TField *actual = DBGrid2->SelectedField();
    if (actual && actual->FieldName() == u"DatosLotes")
        DBGrid2EditButtonClick(DBGrid2);
    else
        MarcarLineaPedido();
}

void TfFACTIPED::DBGrid2EditButtonClick(TComponent *)
{
    if (LTemporal->IsEmpty())
        return;
    try {
        // The line stays in edit state after the lots are chosen: FormCloseQuery holds the dialog
        // open until that edit is posted or cancelled.
        LTemporal->Edit();
    } catch (const std::exception &) {
        return;
    }
    lotesLinea();
}

void TfFACTIPED::lotesLinea()
{
    const QString articulo = LTemporal->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    const Decimal cantidad = LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD();
    TField *campo = LTemporal->FieldByName(QStringLiteral("DatosLotes"));
    QString lotes = campo->AsString();
    // A proposal is asked for just when the line has no lots yet, starting from those of its
    // NumeroOrden; lots chosen earlier are opened as they were.
    if (lotes.isEmpty())
        lotes = sp::Ganchos().ListaNumerosLote(
            AlmacenSeleccionPedidos, articulo,
            sp::Ganchos().ListaNumerosLoteOF(LTemporal->FieldByName(QStringLiteral("NumeroOrden"))->AsInteger()),
            cantidad, QStringLiteral("Venta"), LTemporal->FieldByName(QStringLiteral("Version"))->AsString());
    const QString parametros = QStringLiteral("Titulo=Selección de N.Lote (") + articulo +
                               QStringLiteral(")\r\nNumeroCampos=3\r\nDefinicionCampos=NumeroLote,ftString,20;"
                                              "Cantidad,ftFloat,0;FechaCaducidad,ftDateTime,0");
    // Repeats until the lots add up to the line's quantity or the user accepts the difference.
    // With a quantity of 10 and lots adding up to 9 the question appears; "NO" opens the editor
    // again on those lots, another answer keeps them. The field is written on each turn, before
    // the check.
    for (;;) {
        lotes = EditarLista(parametros, lotes);
        campo->SetAsString(lotes);
        if (sp::CantidadLotes(lotes) == cantidad)
            break;
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("¡La cantidad seleccionada en los lotes no coincide la del pedido!. "
                                           "¿Desea continuar en cualquier caso?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"NO")
            break;
    }
}

// Both directions start from empty grids and no filters. Article mode opens the picker at once;
// back in customer mode nothing is loaded here, and the orders come when the customer box is left
// or a customer is searched for.
void TfFACTIPED::pbConmutarClick(TComponent *)
{
    vaciarSeleccion(true);
    ListaPedidoAFiltrar.clear();
    ListaLPedidoAFiltrar.clear();
    const bool articulo = pbConmutar->Down();
    pbImportar_PorArticuloCantidad->SetEnabled(articulo);
    pbVer_Lotes->SetEnabled(articulo && MDAlmacen && MDAlmacen->ControlNumeroLote());
    if (articulo) {
        // Cleared before the picker runs, because the picker gives it its value at the end; if the
        // user gives up there, it stays empty.
        DatosLotes.clear();
        ModalidadSeleccionPedidos = ModoArticulo;
        pbImportar_PorArticuloCantidadClick(pbImportar_PorArticuloCantidad);
    } else {
        DatosLotes = Automatico;
        ModalidadSeleccionPedidos = ModoCliente;
    }
}

// Asks for article, quantity and boxes, then fills both tables with lines that are marked from the
// start. A cancelled search, a quantity of 0 or a refused excess ends it with the grids unchanged.
void TfFACTIPED::pbImportar_PorArticuloCantidadClick(TComponent *)
{
    if (!pbConmutar->Down())
        return;
    ListaPedidoAFiltrar.clear();
    const int codigo = cliente();
    if (codigo < 0) {
        MensajeAviso(QStringLiteral("¡No existe el cliente!"));
        return;
    }
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido =
        busqueda
            ? busqueda->BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0,
                                           QStringLiteral("Codigo IN (SELECT DISTINCT(CodigoArticulo) FROM LPEDIDO "
                                                          "WHERE CodigoCliente = ") +
                                               QString::number(codigo) + QStringLiteral(" AND Estado = 'Pendiente')"),
                                           {})
            : QVariant();
    if (elegido.isNull())
        return;
    const QString articulo = elegido.toStringList().value(0);
    const QVariantMap datos =
        bd::Fila(QStringLiteral("SELECT Version, Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo});
    if (datos.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe el Artículo!"));
        return;
    }
    QString version;
    if (MDAlmacen && MDAlmacen->ControlVersion()) {
        version = datos.value(QStringLiteral("Version")).toString();
        MensajePedirTexto(QStringLiteral("Introduzca la Versión del Artículo:"), version);
    }
    QString texto;
    MensajePedirTexto(QStringLiteral("Introduzca la Cantidad a Enviar:"), texto);
    const Decimal cantidad = sp::NumeroTecleado(texto);
    if (cantidad.IsZero())
        return;
    texto.clear();
    MensajePedirTexto(QStringLiteral("Introduzca el Número de Bultos:"), texto);
    const Decimal bultos = sp::NumeroTecleado(texto);

    // With 80 pending and 100 typed the user is asked; on acceptance exceso is 20. In other cases
    // it stays 0 and the correction after the sharing out is skipped.
    const Decimal pendiente = sp::Ganchos().CantidadPteEnviar(articulo, codigo);
    Decimal exceso;
    if (cantidad > pendiente) {
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("La cantidad a enviar al cliente es mayor que la pendiente. ¿Desea "
                                           "continuar en cualquier caso?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == u"NO")
            return;
        exceso = cantidad - pendiente;
    }

    // The earlier choice is emptied here, after the last question, so giving up before leaves the
    // grids as they were. The link stays off, so that the lines of all orders can be walked
    // together below.
    vaciarSeleccion(false);
    CargandoLineasPedido = true;
    Progreso(QStringLiteral("ON"), QStringLiteral("Leyendo..."));
    // With the parameter at "SI", orders whose global state lacks EstadoPrevisto give no
    // candidates, however much they have pending.
    const bool soloPrevistos =
        MDFacturacion && MDFacturacion->Parametro(QStringLiteral("ServirPrevistoPorCantidad")) == u"SI";
    // Filled in step with the list of pending quantities, one entry per line: the index in a share
    // points into both.
    QList<QVariantMap> candidatos;
    QList<Decimal> pendientes;
    for (const QVariantMap &linea : sp::LineasPendientesArticulo(articulo, version, codigo)) {
        const int pedido = linea.value(QStringLiteral("NumeroRegistro")).toInt();
        if (soloPrevistos && !estadoGlobal(pedido).contains(EstadoPrevisto))
            continue;
        candidatos.append(linea);
        pendientes.append(sp::Ganchos().CantidadPteEnviarPedido(pedido, linea.value(QStringLiteral("Linea")).toInt()));
    }
    QString ultimo;
    bool primera = true;
    // Held in an optional so that it can end before the method does: reset closes it ahead of the
    // walks and edits below.
    std::optional<TEscrituraEnBloque> bloque(std::in_place);
    for (const sp::TToma &toma : sp::RepartirCantidad(pendientes, cantidad)) {
        const QVariantMap &linea = candidatos[toma.Indice];
        const int pedido = linea.value(QStringLiteral("NumeroRegistro")).toInt();
        const int numeroLinea = linea.value(QStringLiteral("Linea")).toInt();
        Progreso(QStringLiteral("MENSAJE"), QStringLiteral("Leyendo Pedido ") + QString::number(pedido) +
                                                QStringLiteral(" Linea ") + QString::number(numeroLinea));
        anadirPedido(bd::Fila(QStringLiteral("SELECT NumeroRegistro, Fecha, SuPedido, Estado, CodigoCliente, "
                                             "CodigoDireccionEnvio FROM PEDIDO WHERE NumeroRegistro = ?"),
                              {pedido}));
        anadirLinea(linea, QStringLiteral("SI"), toma.Cantidad, sp::EstadoLinea(pendientes[toma.Indice], toma.Cantidad),
                    primera ? bultos.ToVariant() : Decimal().ToVariant(),
                    sp::Ganchos().CantidadEnviadaPedido(pedido, numeroLinea).ToVariant());
        // The boxes go whole on the first line and the others get 0: 5 boxes over three lines are
        // stored as 5, 0 and 0, so they still add up to 5.
        primera = false;
        if (!ListaPedidoAFiltrar.contains(QString::number(pedido)))
            ListaPedidoAFiltrar.append(QString::number(pedido));
        ultimo = QString::number(pedido) + u'/' + QString::number(numeroLinea);
    }
    bloque.reset();
    CargandoLineasPedido = false;
    Progreso(QStringLiteral("OFF"));
    if (LTemporal->IsEmpty()) {
        MensajeInformacion(QStringLiteral("¡ No hay pedidos pendientes !"));
    } else if (!exceso.IsZero()) {
        // The excess the user accepted goes with the last line taken.
        for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
            if (LTemporal->FieldByName(QStringLiteral("NumeroRegistro"))->AsString() + u'/' +
                    LTemporal->FieldByName(QStringLiteral("Linea"))->AsString() ==
                ultimo)
                break;
        // The walk above stopped at the last line taken. With an exceso of 20 and 50 taken there,
        // its quantity becomes 70.
        cambiarLinea([&] {
            TField *c = LTemporal->FieldByName(QStringLiteral("Cantidad"));
            c->SetAsBCD(c->AsBCD() + exceso);
        });
    }
    // Keeps MarcarPedido in step: it sees these orders as marked, so a double click unmarks them.
    ListaPedidoSeleccionado = ListaPedidoAFiltrar;
    for (Pedido->First(); !Pedido->Eof(); Pedido->Next()) {
        Pedido->Edit();
        Pedido->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("SI"));
        Pedido->Post();
    }
    enlazarLineas(true);
    Pedido->First();
    DatosLotes = Automatico;
    if (pbVer_Lotes->Enabled())
        pbVer_LotesClick(pbVer_Lotes);
}

// Proposes lots for the whole selection at once, where lotesLinea does it for one line. The result
// goes to the form's DatosLotes and not into the rows.
void TfFACTIPED::pbVer_LotesClick(TComponent *)
{
    TCursorGuard reloj;
    Decimal total;
    QString articulo;
    // Unlinked for the sum, so lines of all orders count: 30 in one order and 20 in another ask
    // for lots for 50. The rows share one article in this mode, so the last code read holds for
    // them all.
    enlazarLineas(false);
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next()) {
        total = total + LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD();
        articulo = LTemporal->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    }
    enlazarLineas(true);
    const QString propuesta =
        sp::Ganchos().ListaNumerosLote(AlmacenSeleccionPedidos, articulo, {}, total, QStringLiteral("Venta"), {});
    DatosLotes = EditarLista(QStringLiteral("Titulo=Selección de Numeros de Lote\r\nNumeroCampos=4\r\n"
                                            "DefinicionCampos=NumeroLote,ftString,20;Cantidad,ftFloat,0;"
                                            "FechaCaducidad,ftDateTime,0;CodigoAlmacen,ftString,8;"),
                             propuesta);
}

// The true makes SeleccionarCliente leave the filter lists alone, so they have to be filled before
// this is called.
void TfFACTIPED::pedidoElegido(int CodigoCliente)
{
    EditCodigoCliente->SetText(QString::number(CodigoCliente));
    DBGrid1->setFocus();
    SeleccionarCliente(true);
}

void TfFACTIPED::pbSeleccionar_PedidosOTClick(TComponent *)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDato(QStringLiteral("ORDENF"), 0, {}) : QVariant();
    // Set before the load because anadirLinea writes it as the origin of the lines; a cancelled
    // search sets it to 0.
    NumeroOT = elegido.isNull() ? 0 : elegido.toStringList().value(0).toInt();
    if (NumeroOT == 0)
        return;
    const QVariantMap orden =
        bd::Fila(QStringLiteral("SELECT CodigoCliente, NumeroPedido FROM ORDENF WHERE NumeroOrden = ?"), {NumeroOT},
                 bd::SiHayTabla());
    const int codigo = orden.value(QStringLiteral("CodigoCliente")).toInt();
    if (codigo == 0)
        return;
    ListaPedidoAFiltrar.clear();
    ListaLPedidoAFiltrar.clear();
    // The items name lines, the order list just their orders: "1200/1", "1200/2" and "1300/1" give
    // three lines but two orders. CargarPedidos tests both lists.
    for (const QString &item : sp::LineasOrdenTrabajo(orden.value(QStringLiteral("NumeroPedido")).toString())) {
        if (!ListaPedidoAFiltrar.contains(sp::PedidoDeLinea(item)))
            ListaPedidoAFiltrar.append(sp::PedidoDeLinea(item));
        ListaLPedidoAFiltrar.append(item);
    }
    pedidoElegido(codigo);
}

void TfFACTIPED::pbSeleccionar2_UnPedidoClick(TComponent *)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido =
        busqueda ? busqueda->BuscarDatoFiltrado(QStringLiteral("PEDIDO"), 0, QStringLiteral("Estado='Pendiente'"), {})
                 : QVariant();
    if (elegido.isNull())
        return;
    const QVariantMap pedido = bd::Fila(
        QStringLiteral("SELECT NumeroRegistro, CodigoCliente FROM PEDIDO WHERE NumeroRegistro = ? AND Estado = "
                       "'Pendiente'"),
        {elegido.toStringList().value(0).toInt()});
    if (pedido.isEmpty())
        return;
    ListaLPedidoAFiltrar.clear();
    ListaPedidoAFiltrar = QStringList{pedido.value(QStringLiteral("NumeroRegistro")).toString()};
    pedidoElegido(pedido.value(QStringLiteral("CodigoCliente")).toInt());
}

void TfFACTIPED::dibujarPedido(TComponent *, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    TCanvas &lienzo = DBGrid1->Canvas();
    // The font colour is set before the cell is drawn, and the mark is drawn after it, over the
    // cell's own text.
    if (Pedido->FieldByName(QStringLiteral("EstadoGlobal"))->AsString().contains(EstadoPrevisto))
        lienzo.Font().SetColor(ColorMejorado(QColor(0x00, 0x80, 0x00)));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    if (Column && Column->FieldName() == u"VSeleccionado")
        DibujarMarcaSeleccion(DBGrid1, Rect, Pedido->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI");
}

void TfFACTIPED::dibujarLinea(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    TCanvas &lienzo = DBGrid2->Canvas();
    if (Column && Column->FieldName() == u"VSeleccionado") {
        DibujarMarcaSeleccion(DBGrid2, Rect,
                              LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI");
        return;
    }
    if (Column && Column->FieldName() == u"DatosLotes") {
        // " ->" in red once the line has lots, " ..." otherwise, 2 pixels below the top.
        const bool conLotes = !LTemporal->FieldByName(QStringLiteral("DatosLotes"))->AsString().isEmpty();
        if (conLotes)
            lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
        lienzo.TextRect(Rect, Rect.left() + 2, Rect.top() + 2,
                        conLotes ? QStringLiteral(" ->") : QStringLiteral(" ..."));
        return;
    }
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
