/*
 * Enters and edits customer order lines in a grid for one article and one customer, with stock and
 * delivery figures alongside. The code boxes, spin buttons, searches and state check boxes lead to
 * AplicarRango, which validates both codes, takes a filter from reglas_, reopens Table1 and then
 * fills the figures and the version list. When a line is posted, ComprobarRegistro checks it and
 * has reglas_ assign an order header; Table1AfterPostPedido then keeps that header, while a failed
 * post undoes it. The rows on which Articulo and Cliente stand are shared state: validation
 * positions them and the figures and new-line defaults read them. Handlers that would change the
 * selection therefore mostly do nothing while a line is being entered.
 */
#include "Pedipeda.h"

#include "DefectosCliente.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>
#include <QTimer>

namespace qvn {

// Column names must match fields of Table1. SuPedido, CantidadEnviada and CantidadPendiente are
// not read from LPEDIDO: the constructor creates them as calculated fields and Table1CalcFields
// fills them. The Estado texts are compared literally there and in DBGrid1DrawColumnCell, so a
// change of spelling has to be made in all these places. FormCreatePedido hides Version and the
// Dto columns according to the parameters.
TDeclaracionMaestro DeclaracionPedidosArticulo()
{
    const TOpcionesColumna cifra{.Formato = FormatoCifra};
    return TMaestro("fPEDIPEDA", "LPEDIDO", "Introducción de Pedidos de Cliente por Artículo")
        .Rejilla()
        .DimensionEstandar()
        .Tamano(1000, 560)
        .Clave("NumeroRegistro")
        .SinContador()
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("SuPedido", "Su Pedido", {.Ancho = 14})
        .Columna("SuLineaPedido", "Su Línea", {.Ancho = 7})
        .Columna("Fecha", "Fecha", {.Ancho = 10})
        .Columna("FechaEntregaJIT", "F.Ent.JIT", {.Ancho = 10})
        .Columna("FechaEntrega", "F.Entrega", {.Ancho = 10})
        .Columna("Version", "Versión")
        .Columna("Cantidad", "Cantidad", cifra)
        .Columna("CantidadEnviada", "C.Enviada", cifra)
        .Columna("CantidadPendiente", "C.Pendiente", cifra)
        .Columna("Precio", "Precio", cifra)
        .Columna("Estado", "Estado", {.Valores = ListaValores({"Previsto", "Pendiente", "Terminado", "Anulado"})})
        .Columna("Observaciones", "Observaciones", {.Ancho = 16})
        .Columna("Dto1", "Dto1", cifra)
        .Columna("Dto2", "Dto2", cifra)
        .Columna("Dto3", "Dto3", cifra)
        .Columna("Importe", "Importe", cifra)
        .Columna("NumeroOrden", "OF");
}

// Insert counts as well as edit. The handlers use this as their guard, because moving the
// selection would reopen Table1 under a line that is still being typed.
bool TfPEDIPEDA::Editando(const TDataSet *Tabla)
{
    return Tabla->State() == TDataSetState::dsEdit || Tabla->State() == TDataSetState::dsInsert;
}

const TMetaClass &TfPEDIPEDA::StaticMetaClass()
{
    // Several framework names are bound to this form's own variants: looking up Eliminar1Click,
    // for instance, gives Eliminar1PedidoClick. The table is built once, on the first call, and
    // chains to that of TFormMaestro.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIPEDA"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("AgregarClick"), &TfPEDIPEDA::AgregarClick)
            .Method(QStringLiteral("Eliminar1Click"), &TfPEDIPEDA::Eliminar1PedidoClick)
            .Method(QStringLiteral("Buscar1Click"), &TfPEDIPEDA::Buscar1PedidoClick)
            .Method(QStringLiteral("pbConformeClick"), &TfPEDIPEDA::pbConformePedidoClick)
            .Method(QStringLiteral("pbRefrescarClick"), &TfPEDIPEDA::pbRefrescarPedidoClick)
            .Method(QStringLiteral("DocumentacionElectronica1Click"), &TfPEDIPEDA::DocumentacionElectronica1PedidoClick)
            .Method(QStringLiteral("pbAplicarClick"), &TfPEDIPEDA::pbAplicarClick)
            .Method(QStringLiteral("pbBuscarClick"), &TfPEDIPEDA::pbBuscarClick)
            .Method(QStringLiteral("EditCodigoArticuloExit"), &TfPEDIPEDA::EditCodigoArticuloExit)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TfPEDIPEDA::EditCodigoClienteExit)
            .Method(QStringLiteral("SpinFechaDownClick"), &TfPEDIPEDA::SpinFechaDownClick)
            .Method(QStringLiteral("SpinFechaUpClick"), &TfPEDIPEDA::SpinFechaUpClick)
            .Method(QStringLiteral("SpinButton1DownClick"), &TfPEDIPEDA::SpinButton1DownClick)
            .Method(QStringLiteral("SpinButton1UpClick"), &TfPEDIPEDA::SpinButton1UpClick)
            .Method(QStringLiteral("MarcarUltimoEnvioAceptado1Click"), &TfPEDIPEDA::MarcarUltimoEnvioAceptado1Click)
            .Method(QStringLiteral("CambiarFechaPedido1Click"), &TfPEDIPEDA::CambiarFechaPedido1Click)
            .Method(QStringLiteral("LanzarunaOrdendeFabricacindelalneadepedido1Click"),
                    &TfPEDIPEDA::LanzarunaOrdendeFabricacindelalneadepedido1Click);
    return meta;
}

// The order matters: the tables come first because reglas_ is built on Pedido and Table1, the
// fields come before anything opens Table1, and the controls come before the handlers attached to
// them. Table1 is expected to be open only after FormCreatePedido has run the framework's
// FormCreate, by which time the events set here are in place.
TfPEDIPEDA::TfPEDIPEDA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    const auto tabla = [this](const char *Nombre, const char *Tabla) {
        return Add<TQVNTable>(QString::fromLatin1(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromLatin1(Tabla));
        });
    };
    Pedido = tabla("Pedido", "PEDIDO");
    Articulo = tabla("Articulo", "ARTICULO");
    Cliente = tabla("Cliente", "CLIENTE");
    reglas_ = std::make_unique<TReglasPedidoArticulo>(Pedido, Table1);
    // Calculated fields make the fields persistent: the table's columns, as
    // the structure file defines them, come first.
    for (const QString &linea : LineasEstructura(
             GetCamposTablaFromArchivoCfg(QStringLiteral("LPEDIDO"), QStringLiteral("IncluirTipo,IncluirLongitud")))) {
        // A structure line holds name, type name and length separated by slashes.
        // QStringList::value gives an empty string for a part that is not there, so a line without
        // a length yields size 0 instead of an access out of range.
        const QStringList campo = linea.split(QLatin1Char('/'));
        new TField(this, Table1, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
    }
    // Table1CalcFields gives these three fields their values; as they are calculated, they are not
    // written to LPEDIDO.
    new TField(this, Table1, QStringLiteral("SuPedido"), TFieldType::ftString, 30, TFieldKind::fkCalculated);
    new TField(this, Table1, QStringLiteral("CantidadEnviada"), TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    new TField(this, Table1, QStringLiteral("CantidadPendiente"), TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    CrearBarra();
    CrearCabecera();
    CrearPanelLateral();
    CrearMenuLineas();

    // Turns a pointer to member into a handler bound to this form. Click is copied into the inner
    // lambda, which outlives the statement that creates it.
    const auto accion = [this](void (TfPEDIPEDA::*Click)(TComponent *)) {
        return [this, Click](TComponent *Sender) { (this->*Click)(Sender); };
    };
    // The button and the menu entry for deleting share one handler, so the confirmation and the
    // check for a line in progress hold for both.
    pbConforme->SetOnClick(accion(&TfPEDIPEDA::pbConformePedidoClick));
    pbEliminar->SetOnClick(accion(&TfPEDIPEDA::Eliminar1PedidoClick));
    Item(QStringLiteral("Eliminar1"))->SetOnClick(accion(&TfPEDIPEDA::Eliminar1PedidoClick));
    pbRefrescar->SetOnClick(accion(&TfPEDIPEDA::pbRefrescarPedidoClick));
    Item(QStringLiteral("Buscar"))->SetOnClick(accion(&TfPEDIPEDA::Buscar1PedidoClick));
    Item(QStringLiteral("DocumentacionElectronica1"))
        ->SetOnClick(accion(&TfPEDIPEDA::DocumentacionElectronica1PedidoClick));

    DBGrid1->SetOnColExit(accion(&TfPEDIPEDA::DBGrid1ColExitPedido));
    DBGrid1->SetOnExit(accion(&TfPEDIPEDA::DBGrid1ExitPedido));
    // Passing nullptr leaves the grid without key press and double click handlers on this form.
    DBGrid1->SetOnKeyPress(nullptr);
    DBGrid1->SetOnDblClick(nullptr);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid1->SetPopupMenu(PopupMenu1);
    // The insert, edit and post events go to this form's versions. Of these, Table1NewRecordPedido
    // and Table1AfterPostPedido still call the framework's step themselves, so that call must stay
    // in them.
    Table1->SetBeforeInsert([this](TDataSet *DataSet) { Table1BeforeInsertPedido(DataSet); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordPedido(DataSet); });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditPedido(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostPedido(DataSet); });
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    // The header and the line are kept together or not at all.
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { reglas_->FinalizarGrabacion(false); });
    SetOnCreate([this](TComponent *Sender) { FormCreatePedido(Sender); });
}

TfPEDIPEDA::~TfPEDIPEDA()
{
    // A header still awaiting its line is undone before anything is taken apart, while reglas_ and
    // its tables still exist.
    reglas_->FinalizarGrabacion(false);
    // The handlers below use reglas_ and the code boxes. Cutting them here keeps a focus change or
    // a table event during destruction from running them on members already gone.
    Table1->SetOnCalcFields(nullptr);
    Table1->SetOnPostError(nullptr);
    // The boxes may still be null if construction did not get as far as CrearCabecera, hence the
    // tests.
    if (EditCodigoArticulo)
        EditCodigoArticulo->SetOnExit(nullptr);
    if (EditCodigoCliente)
        EditCodigoCliente->SetOnExit(nullptr);
    DBGrid1->SetOnExit(nullptr);
}

// Builds the top bar: the buttons for applying and searching, the switch for creating orders per
// line and the four state boxes that restrict the lines shown.
void TfPEDIPEDA::CrearBarra()
{
    auto *barra = Add<TPanel>(this, QStringLiteral("P0"), TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    const auto boton = [&](const char *Nombre, const char *Caption, const char *Hint, int x, int Ancho,
                           void (TfPEDIPEDA::*Click)(TComponent *)) {
        return Add<TSpeedButton>(barra, QString::fromLatin1(Nombre), TBounds{x, 4, Ancho, 25}, [&](TSpeedButton &s) {
            s.SetCaption(QString::fromUtf8(Caption));
            s.SetHint(QString::fromUtf8(Hint));
            // Click is captured by value because the handler is stored in the button and runs long
            // after this function has returned.
            s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        });
    };
    pbAplicar = boton("pbAplicar", "Aplicar", "Aplicar el rango seleccionado", 4, 64, &TfPEDIPEDA::pbAplicarClick);
    pbBuscar = boton("pbBuscar", "Buscar", "Buscar el artículo por cualquier código (Ctrl+B)", 72, 64,
                     &TfPEDIPEDA::pbBuscarClick);
    pbActivar_CreacionPedidosIncondicional =
        Add<TSpeedButton>(barra, QStringLiteral("pbActivar_CreacionPedidosIncondicional"), TBounds{140, 4, 150, 25},
                          [this](TSpeedButton &s) {
                              s.SetCaption(QStringLiteral("Pedido por línea"));
                              s.SetHint(QStringLiteral("Activar/Desactivar creación de pedidos incondicional"));
                              s.setCheckable(true);
                              // The button starts pressed, but reglas_->CreacionIncondicional is
                              // written here only when it is clicked. The initial position
                              // therefore has to agree with the value the rules object starts
                              // with.
                              s.SetDown(true);
                              s.SetOnClick([this, &s](TComponent *) { reglas_->CreacionIncondicional = s.Down(); });
                          });
    // Each row pairs a box with the member that receives it, so the loop can create and assign in
    // one step. The colours are the ones DBGrid1DrawColumnCell gives to the same states, and the
    // order is the one VerClick uses. Only Pendiente starts checked, which has to agree with the
    // initial value of reglas_->Ver, since this form sets that value on a click.
    const struct
    {
        const char *nombre, *caption;
        QColor color;
        bool marcado;
        TCheckBox *TfPEDIPEDA::*miembro;
    } casillas[] = {
        {"VerPrevisto", "Ver Previsto", QColor(0x00, 0x80, 0x00), false, &TfPEDIPEDA::VerPrevisto},
        {"VerPendiente", "Ver Pendiente", QColor(0xFF, 0x00, 0x00), true, &TfPEDIPEDA::VerPendiente},
        {"VerTerminado", "Ver Terminado", QColor(0x00, 0x00, 0xFF), false, &TfPEDIPEDA::VerTerminado},
        {"VerAnulado", "Ver Anulado", QColor(0x80, 0x80, 0x80), false, &TfPEDIPEDA::VerAnulado},
    };
    int x = 310;
    for (const auto &c : casillas) {
        this->*c.miembro =
            Add<TCheckBox>(barra, QString::fromLatin1(c.nombre), TBounds{x, 7, 118, 19}, [&](TCheckBox &b) {
                b.SetCaption(QString::fromUtf8(c.caption));
                QPalette paleta = b.palette();
                paleta.setColor(QPalette::WindowText, ColorMejorado(c.color));
                b.setPalette(paleta);
                b.SetChecked(c.marcado);
                // The handler is attached after SetChecked so that the initial tick cannot run
                // VerClick, which reads all four boxes while some of them are still null.
                b.SetOnClick([this](TComponent *Sender) { VerClick(Sender); });
            });
        // The boxes are 118 wide with a gap of 4, so they start at 310, 432, 554 and 676.
        x += 122;
    }
}

// Builds the two code boxes, each with its spin button, and the read-only boxes that show what the
// codes stand for. The code boxes react when they are left, the others are written by validation
// and MostrarCifras.
void TfPEDIPEDA::CrearCabecera()
{
    auto *cabecera = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(62); });
    const auto edit = [&](const char *Nombre, int x, int y, int Ancho, bool SoloLectura) {
        return Add<TEdit>(cabecera, QString::fromLatin1(Nombre), TBounds{x, y, Ancho, 23}, [SoloLectura](TEdit &e) {
            e.SetReadOnly(SoloLectura);
            // A read-only box takes the focus by a click, so its text can be selected and copied,
            // but the Tab key passes over it.
            if (SoloLectura)
                e.setFocusPolicy(Qt::ClickFocus);
        });
    };
    Etiqueta(cabecera, QStringLiteral("CodigoArticulo"), TBounds{8, 9, 60, 17}, QStringLiteral("Artículo"));
    EditCodigoArticulo = edit("EditCodigoArticulo", 70, 6, 170, false);
    EditCodigoArticulo->setMaxLength(30);
    SpinFecha = Add<TSpinButton>(cabecera, QStringLiteral("SpinFecha"), TBounds{242, 6, 18, 23});
    EditCodigoAlternativo = edit("EditCodigoAlternativo", 266, 6, 170, true);
    EditDescripcionArticulo = edit("EditDescripcionArticulo", 442, 6, 320, true);
    Etiqueta(cabecera, QStringLiteral("CodigoCliente"), TBounds{8, 37, 60, 17}, QStringLiteral("Cliente"));
    EditCodigoCliente = edit("EditCodigoCliente", 70, 34, 80, false);
    SpinButton1 = Add<TSpinButton>(cabecera, QStringLiteral("SpinButton1"), TBounds{152, 34, 18, 23});
    EditNombreCliente = edit("EditNombreCliente", 176, 34, 586, true);

    EditCodigoArticulo->SetOnExit([this](TComponent *Sender) { EditCodigoArticuloExit(Sender); });
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    // Both boxes share the search handler, which tells them apart by Sender.
    for (TEdit *e : {EditCodigoArticulo, EditCodigoCliente})
        e->SetOnDblClick([this](TComponent *Sender) { BuscarDatosEditPedido(Sender); });
    SpinFecha->SetOnDownClick([this](TComponent *Sender) { SpinFechaDownClick(Sender); });
    SpinFecha->SetOnUpClick([this](TComponent *Sender) { SpinFechaUpClick(Sender); });
    SpinButton1->SetOnDownClick([this](TComponent *Sender) { SpinButton1DownClick(Sender); });
    SpinButton1->SetOnUpClick([this](TComponent *Sender) { SpinButton1UpClick(Sender); });
}

// Builds the column of read-only figures at the right; MostrarCifras fills them after each change
// of range.
void TfPEDIPEDA::CrearPanelLateral()
{
    auto *lateral =
        Add<TPanel>(this, QStringLiteral("PanelLateral"), TAlign::alRight, [](TPanel &p) { p.SetWidth(150); });
    const struct
    {
        const char *nombre, *titulo;
        TEdit *TfPEDIPEDA::*miembro;
    } cifras[] = {
        {"EditDisponible", "Disponible", &TfPEDIPEDA::EditDisponible},
        {"EditCantidadPteEnviar", "Pte.Enviar", &TfPEDIPEDA::EditCantidadPteEnviar},
        {"EditUltimoAlbaran", "Ult.Albarán Mar.", &TfPEDIPEDA::EditUltimoAlbaran},
        {"EditPendienteFabricacion", "Pte.Fabricar", &TfPEDIPEDA::EditPendienteFabricacion},
        {"EditUltimoAlbaranEnviado", "Ult.Albarán", &TfPEDIPEDA::EditUltimoAlbaranEnviado},
        {"EditCantidadMinimaEnvio", "C.Mín.Envío", &TfPEDIPEDA::EditCantidadMinimaEnvio},
    };
    int y = 8;
    for (const auto &c : cifras) {
        const QString nombre = QString::fromLatin1(c.nombre);
        // Dropping the first four letters takes "Edit" off the name: EditDisponible gives the
        // label name Disponible. A new row in the table therefore needs a name with that prefix.
        Etiqueta(lateral, nombre.mid(4), TBounds{8, y, 134, 17}, QString::fromUtf8(c.titulo));
        this->*c.miembro = Add<TEdit>(lateral, nombre, TBounds{8, y + 18, 134, 23}, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setAlignment(Qt::AlignRight);
            e.setFocusPolicy(Qt::ClickFocus);
        });
        // Each block is a label of 17, then a box of 23 starting 18 below the label's top, 41 in
        // all; the step of 48 leaves 7 between blocks. The six labels start at 8, 56, 104, 152,
        // 200 and 248.
        y += 48;
    }
}

// ---- opening, the article and the customer ----------------------------------------------

void TfPEDIPEDA::FormCreatePedido(TComponent *Sender)
{
    // The warehouse parameters are refreshed before the form is prepared, ahead of the
    // ControlVersion calls that decide on the version column and list.
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    // The framework's creation has to come first. Everything after it looks up fields of Table1,
    // so if the table did not open the rest is skipped.
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    // The declared key is NumeroRegistro alone, so a change of Linea is passed on to
    // CampoClaveChange explicitly.
    Table1->FieldByName(QStringLiteral("Linea"))->SetOnChange([this](TField *) { CampoClaveChange(nullptr); });
    const auto ocultar = [this](const char *Campo, bool Oculta) {
        if (TColumn *columna = ColumnaRejilla(QString::fromLatin1(Campo)))
            columna->SetVisible(!Oculta);
    };
    // Without the warehouse module, or when it does not control versions, the column is hidden;
    // CargarVersionesArticulo stops on the same conditions.
    ocultar("Version", !MDAlmacen || !MDAlmacen->ControlVersion());
    // The parameter arrives as text, and an empty or non-numeric one becomes 0, which hides all
    // three discounts. Without ModuloDatos the count is 3 and all are shown. A value of 2 hides
    // Dto3 and leaves Dto1 and Dto2.
    const int descuentos =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).trimmed().toInt() : 3;
    ocultar("Dto3", descuentos < 3);
    ocultar("Dto2", descuentos < 2);
    ocultar("Dto1", descuentos <= 0);
    Table1->FieldByName(QStringLiteral("NumeroOrden"))->SetReadOnly(true);
    for (const char *campo : {"Cantidad", "Precio", "Dto1", "Dto2", "Dto3", "Importe"})
        Table1->FieldByName(QString::fromLatin1(campo))->SetDisplayFormat(QString::fromLatin1(FormatoCifra));
    // The entry pairs a column title with the values of its list. CargarVersionesArticulo adds a
    // second entry, for Version, each time the article changes.
    reglas_->ListasColumnas.insert(QStringLiteral("Estado"),
                                   {QStringLiteral("Estado"), TReglasPedidoArticulo::Estados()});
    // A first snapshot of the current line; Table1BeforeEditPedido takes a new one before each
    // edit.
    reglas_->DatosAnteriores = ModuloDatos ? ModuloDatos->GuardaValoresAnterioresRegistro(Table1) : QVariant();
    LanzarunaOrdendeFabricacindelalneadepedido1->SetEnabled(true);
    ConfigurarBotonesEdicion(false);
    // The form opens on the first article and the first customer of their tables, and the boxes
    // below are filled from those rows. A closed table leaves its box empty, in which case
    // AplicarRango applies nothing.
    for (TQVNTable *t : {Articulo, Cliente})
        if (t->Active())
            t->First();
    EditCodigoArticulo->SetText(Articulo->Active() ? Articulo->FieldByName(QStringLiteral("Codigo"))->AsString()
                                                   : QString());
    EditCodigoCliente->SetText(Cliente->Active() ? Cliente->FieldByName(QStringLiteral("Codigo"))->AsString()
                                                 : QString());
    AplicarRango();
    // AplicarRango ends by focusing the grid, so the article box can get the focus only after it.
    EditCodigoArticulo->SetFocus();
}

// A null Sender asks for the complete check, article and customer, which AplicarRango needs. One
// of the code boxes as Sender checks that box alone, and any other control passes. While a line is
// being entered the call is about that line instead: all its columns for a null Sender, otherwise
// the current one.
bool TfPEDIPEDA::ValidacionDatosOK(TComponent *Sender)
{
    if (Editando(Table1))
        return ValidacionLineaOK(Sender == nullptr);
    if (Sender && Sender != EditCodigoArticulo && Sender != EditCodigoCliente)
        return true;
    // An empty box names nothing to look for: it may be left, and there is no selection to apply.
    const auto vacia = [](const TEdit *Edit) { return Edit->text().trimmed().isEmpty(); };
    if (Sender ? vacia(Sender == EditCodigoArticulo ? EditCodigoArticulo : EditCodigoCliente)
               : vacia(EditCodigoArticulo) || vacia(EditCodigoCliente))
        return Sender != nullptr;
    if (!Sender || Sender == EditCodigoArticulo) {
        QString codigo;
        // The box is rewritten with the code handed back in codigo, which may differ from what was
        // typed. FindKey then places Articulo on that row, where MostrarClienteArticulo,
        // MostrarCifras and CargarVersionesArticulo read it.
        if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(EditCodigoArticulo->text(), codigo)) {
            EditCodigoArticulo->SetText(codigo);
            Articulo->FindKey({codigo});
        } else {
            // A customer's own code for an article gives both.
            const QVariantMap fila = bd::Fila(
                QStringLiteral("SELECT CodigoCliente, CodigoArticulo FROM CLIEARTI  WHERE CodigoAlternativo = ?"),
                {EditCodigoArticulo->text()});
            if (fila.isEmpty()) {
                MensajeAviso(QStringLiteral("¡El artículo no existe!"));
                return false;
            }
            const QString articulo = fila.value(QStringLiteral("CodigoArticulo")).toString().trimmed();
            EditCodigoArticulo->SetText(articulo);
            // This replaces the customer in the box. In a complete check the test further down
            // then runs on this customer, not on the one that was there before.
            EditCodigoCliente->SetText(fila.value(QStringLiteral("CodigoCliente")).toString().trimmed());
            Articulo->FindKey({articulo});
        }
        // Leaving the article box settles the article only. The customer is checked when
        // AplicarRango repeats the validation with a null Sender.
        if (Sender)
            return true;
    }
    // The flag distinguishes a real number from text: "12a" converts to 0, and without the flag it
    // would be looked up as customer 0.
    bool entero = false;
    const int cliente = EditCodigoCliente->text().trimmed().toInt(&entero);
    if (!entero || !Cliente->FindKey({cliente})) {
        MensajeAviso(QStringLiteral("¡El cliente no existe!"));
        return false;
    }
    // FindKey has left Cliente on the row of the customer, so the name shown belongs to the code
    // just accepted.
    EditNombreCliente->SetText(Cliente->FieldByName(QStringLiteral("Nombre"))->AsString());
    return true;
}

void TfPEDIPEDA::EditCodigoArticuloExit(TComponent *Sender)
{
    // The selection stays as it is while a line is being entered; the line has its own checks on
    // leaving a column or the grid.
    if (Editando(Table1))
        return;
    // A null Sender, as pbBuscarClick passes, makes this the complete check of both codes. On
    // refusal the focus goes back and Abort raises EAbort, which stops whatever was in progress; a
    // caller that runs this directly has to catch it.
    if (!ValidacionDatosOK(Sender)) {
        EditCodigoArticulo->SetFocus();
        Abort();
    }
    // The customer belonging to the article goes into the box first, because AplicarRango builds
    // the filter from the text of both boxes.
    MostrarClienteArticulo();
    AplicarRango();
}

void TfPEDIPEDA::MostrarClienteArticulo()
{
    if (Editando(Table1) || !Articulo->Active())
        return;
    const int cliente = Articulo->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    // An article with customer 0, or with one that is not found, leaves the customer box as it
    // was.
    if (cliente != 0 && Cliente->FindKey({cliente})) {
        EditCodigoCliente->SetText(QString::number(cliente));
        EditNombreCliente->SetText(Cliente->FieldByName(QStringLiteral("Nombre"))->AsString());
    }
    MostrarAviso(QStringLiteral("Aviso de Pedido de Cliente:"),
                 Articulo->FieldByName(QStringLiteral("TextoAviso"))->AsString());
}

void TfPEDIPEDA::EditCodigoClienteExit(TComponent *Sender)
{
    if (Editando(Table1))
        return;
    // Unlike the article box, a refusal here moves the focus back without raising Abort. An empty
    // box passes this check, but the complete check inside AplicarRango then stops quietly and the
    // grid keeps its lines.
    if (ValidacionDatosOK(Sender))
        AplicarRango();
    else
        EditCodigoCliente->SetFocus();
}

void TfPEDIPEDA::BuscarDatosEditPedido(TComponent *Sender)
{
    const bool articulo = Sender == EditCodigoArticulo;
    TQVNTable *tabla = articulo ? Articulo : Cliente;
    // A null result means nothing was chosen and the boxes stay as they are. Otherwise the code is
    // read from the table's current row, so this relies on the search leaving the table on the
    // record found.
    if (BuscarDatoEnTabla(tabla, articulo ? 2 : 0, QString()).isNull())
        return;
    (articulo ? EditCodigoArticulo : EditCodigoCliente)
        ->SetText(tabla->FieldByName(QStringLiteral("Codigo"))->AsString());
    AplicarRango();
}

namespace {

// Steps a table one row; at either end the user is told.
bool Paso(TQVNTable *Tabla, bool Adelante)
{
    // The result tells whether the table is open, not whether it moved. At either end the dataset
    // stays on its last or first row, the message appears, and the caller simply shows that same
    // row again.
    if (!Tabla->Active())
        return false;
    if (Adelante)
        Tabla->Next();
    else
        Tabla->Prior();
    if (Adelante ? Tabla->Eof() : Tabla->Bof())
        MensajeInformacion(Adelante ? QStringLiteral("Está Vd. en el último registro")
                                    : QStringLiteral("Está Vd. en el primer registro"));
    return true;
}

} // namespace

// Moves to the neighbouring article and takes its customer along. MostrarClienteArticulo has to
// run before AplicarRango, or the range would combine the new article with the previous customer.
void TfPEDIPEDA::PasoArticulo(bool Adelante)
{
    if (!Paso(Articulo, Adelante))
        return;
    EditCodigoArticulo->SetText(Articulo->FieldByName(QStringLiteral("Codigo"))->AsString());
    MostrarClienteArticulo();
    AplicarRango();
}

// Changes the customer and keeps the article, so the user can go through the customers of one
// article.
void TfPEDIPEDA::PasoCliente(bool Adelante)
{
    if (!Paso(Cliente, Adelante))
        return;
    EditCodigoCliente->SetText(Cliente->FieldByName(QStringLiteral("Codigo"))->AsString());
    EditNombreCliente->SetText(Cliente->FieldByName(QStringLiteral("Nombre"))->AsString());
    AplicarRango();
}

void TfPEDIPEDA::SpinFechaDownClick(TComponent *)
{
    // For both spin buttons down goes to the previous record and up to the next.
    PasoArticulo(false);
}

void TfPEDIPEDA::SpinFechaUpClick(TComponent *)
{
    PasoArticulo(true);
}

void TfPEDIPEDA::SpinButton1DownClick(TComponent *)
{
    PasoCliente(false);
}

void TfPEDIPEDA::SpinButton1UpClick(TComponent *)
{
    PasoCliente(true);
}

void TfPEDIPEDA::pbBuscarClick(TComponent *)
{
    QString texto;
    MensajePedirTexto(QStringLiteral("Introduzca el Código a buscar: "), texto);
    QString codigo;
    if (!MDAlmacen || !MDAlmacen->ExisteCodigoClienteArticulo(0, texto, codigo))
        return;
    // The message does not end the search: the code still goes into the box, and the validation
    // that follows decides on it.
    if (!Articulo->FindKey({codigo}))
        MensajeInformacion(QStringLiteral("¡No existe el artículo!"));
    EditCodigoArticulo->SetText(codigo);
    try {
        // The null Sender has both codes validated. The EAbort of a refusal is caught here, since
        // there is nothing left to stop once the focus is back in the article box.
        EditCodigoArticuloExit(nullptr);
    } catch (const EAbort &) {
    }
}

void TfPEDIPEDA::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

void TfPEDIPEDA::VerClick(TComponent *)
{
    // The values are assigned by position, in the order Previsto, Pendiente, Terminado, Anulado.
    // Changing the order here without changing the type would show the wrong states.
    reglas_->Ver = {VerPrevisto->Checked(), VerPendiente->Checked(), VerTerminado->Checked(), VerAnulado->Checked()};
    AplicarRango();
}

void TfPEDIPEDA::pbRefrescarPedidoClick(TComponent *Sender)
{
    // The framework refreshes first; the range is applied again so that the figures and the
    // version list follow the refreshed data as well.
    TFormMaestro::pbRefrescarClick(Sender);
    AplicarRango();
}

void TfPEDIPEDA::Buscar1PedidoClick(TComponent *)
{
    // The handler is also published under the name Buscar1Click, so it can be reached without the
    // menu entry and has to respect its disabled state itself.
    if (!Item(QStringLiteral("Buscar"))->Enabled())
        return;
    // Converting a null result gives an empty list, so a search without a choice ends at the size
    // test below.
    const QVariantList clave = BuscarDatoEnTabla(Table1, IndiceBusqueda, QString()).toList();
    if (clave.size() < 2 || !ModuloDatos)
        return;
    // The found line may belong to another article or customer. Its two key parts are joined with
    // a semicolon, for example "1204;3", to read the article and customer codes, and the range
    // then moves to them.
    const QVariantList valores =
        ModuloDatos
            ->MirarRegistroSinTabla(QStringLiteral("LPEDIDO"), clave[0].toString() + u';' + clave[1].toString(),
                                    QStringLiteral("CodigoArticulo;CodigoCliente"))
            .toList();
    if (valores.size() < 2)
        return;
    EditCodigoArticulo->SetText(valores[0].toString());
    EditCodigoCliente->SetText(valores[1].toString());
    AplicarRango();
}

void TfPEDIPEDA::DocumentacionElectronica1PedidoClick(TComponent *)
{
    if (!Item(QStringLiteral("DocumentacionElectronica1"))->Enabled() || !ServiciosMaestro().DocumentacionElectronica ||
        Table1->IsEmpty())
        return;
    ServiciosMaestro().DocumentacionElectronica(Table1->TableName(),
                                                Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsString() +
                                                    u'|' + Table1->FieldByName(QStringLiteral("Linea"))->AsString());
}

// ---- the selection ---------------------------------------------------------------------

void TfPEDIPEDA::AplicarRango()
{
    // The complete check comes first because it does more than accept or refuse: it may rewrite
    // the codes in the boxes and it positions Articulo and Cliente, on which the filter and the
    // figures below depend. A refusal leaves the grid with its previous lines.
    if (!ValidacionDatosOK(nullptr))
        return;
    QString filtro;
    if (!reglas_->FiltroLineas(EditCodigoArticulo->text(), EditCodigoCliente->text(), filtro))
        return;
    // The index and the filter are changed while the table is closed, so Open reads just the new
    // selection.
    Table1->Close();
    Table1->SetIndexName(TModuloDatos::IndexNameReal(Table1, QStringLiteral("Clave3")));
    Table1->SetFiltroWHERE(filtro);
    Table1->SetFiltered(true);
    Table1->Open();
    // These run after validation because both read the current row of Articulo.
    MostrarCifras();
    CargarVersionesArticulo();
    DBGrid1->SetFocus();
}

void TfPEDIPEDA::MostrarCifras()
{
    const QString articulo = EditCodigoArticulo->text();
    const QString cliente = EditCodigoCliente->text().trimmed();
    bool entero = false;
    // Text that is not a whole number leaves the figures that depend on the customer blank or
    // zero; those of the article alone are still shown.
    const int codigoCliente = cliente.toInt(&entero);
    QString ultimo;
    if (entero && MDFacturacion) {
        const int albaran = MDFacturacion->UltimoAlbaranEnvioAceptado(articulo, codigoCliente);
        ultimo = QString::number(albaran);
        if (ModuloDatos) {
            const QString fecha =
                ModuloDatos->MirarRegistroSinTabla(QStringLiteral("ALBARAN"), ultimo, QStringLiteral("Fecha"))
                    .toList()
                    .value(0)
                    .toString();
            if (!fecha.isEmpty())
                ultimo += QStringLiteral(" - ") + fecha;
        }
    }
    EditUltimoAlbaran->SetText(ultimo);
    QString alternativo;
    if (entero && MDAlmacen) {
        const QVariantList especificacion =
            MDAlmacen->MirarEspecificacionCliente(codigoCliente, articulo, QStringLiteral("CodigoAlternativo"))
                .toList();
        if (!especificacion.isEmpty() && !especificacion[0].isNull())
            alternativo = especificacion[0].toString();
    }
    EditCodigoAlternativo->SetText(alternativo);
    EditDescripcionArticulo->SetText(
        EjecutarSentenciaSQL(QStringLiteral("SELECT Descripcion FROM Articulo WHERE Codigo = ") + ValorSQL(articulo),
                             ConexionDatabase, QStringLiteral("Silenciosa"))
            .trimmed());
    // Finds the most recent delivery note for this article and customer. When several share the
    // latest date the highest number wins: 815 comes before 812. The condition on NumeroRegistro
    // leaves out delivery lines that carry no order record.
    const QString enviado =
        entero
            ? EjecutarSentenciaSQL(
                  QStringLiteral("SELECT TOP 1 L.NumeroAlbaran FROM  LALBARAN L JOIN ALBARAN A "
                                 "ON L.NumeroAlbaran=A.NumeroAlbaran WHERE  L.CodigoArticulo = ") +
                      ValorSQL(articulo) + QStringLiteral(" AND  L.NumeroRegistro > 0 AND  A.CodigoCliente = ") +
                      QString::number(codigoCliente) + QStringLiteral(" ORDER BY A.Fecha DESC, L.NumeroAlbaran DESC"),
                  ConexionDatabase, QStringLiteral("Silenciosa"))
            : QString();
    EditUltimoAlbaranEnviado->SetText(enviado.trimmed());
    // The mask has sections for positive, negative and zero values. The empty middle one falls
    // back to the first, and zero is shown as 0 with a space after it, in line with the space that
    // ends the first section.
    const QString mascara = SesionAplicacion.PlantillasNumericas[1] + QStringLiteral(" ;;0 ");
    // This figure is kept in a member as well as shown. It is zero when the customer is not a
    // number.
    CantidadPendienteEnviar = MDAlmacen && entero
                                  ? MDAlmacen->CantidadPteEnviar(articulo, QStringLiteral("CodigoCliente=") +
                                                                               ValorSQL(QString::number(codigoCliente)))
                                  : Decimal();
    EditCantidadPteEnviar->SetText(DisplayFloat(mascara, CantidadPendienteEnviar));
    EditDisponible->SetText(MDAlmacen ? DisplayFloat(mascara, MDAlmacen->Disponible(articulo, QString())) : QString());
    EditPendienteFabricacion->SetText(MDAlmacen ? DisplayFloat(mascara, MDAlmacen->PendienteFabricacion(articulo))
                                                : QString());
    // Taken from the row on which validation left Articulo; with a closed or empty table the box
    // stays blank.
    EditCantidadMinimaEnvio->SetText(
        Articulo->Active() && !Articulo->IsEmpty()
            ? DisplayFloat(QString::fromLatin1(FormatoCifra),
                           Articulo->FieldByName(QStringLiteral("CantidadMinimaEnvio"))->AsBCD())
            : QString());
}

void TfPEDIPEDA::CargarVersionesArticulo()
{
    if (!MDAlmacen || !MDAlmacen->ControlVersion() || !Articulo->Active())
        return;
    // The article's own version heads the list, followed by the others, stored one per text line;
    // blank lines and repetitions are dropped. With version B and the others "A", "B" and a final
    // line break, the list is B, A.
    QStringList versiones = {Articulo->FieldByName(QStringLiteral("Version"))->AsString()};
    for (const QString &otra : Articulo->FieldByName(QStringLiteral("OtrasVersiones"))
                                   ->AsString()
                                   .split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!otra.isEmpty() && !versiones.contains(otra))
            versiones << otra;
    // The drop-down list and the list held by reglas_ must be the same, so both are set from one
    // variable; the rules get theirs even when the grid has no such column.
    if (TColumn *columna = ColumnaRejilla(QStringLiteral("Version")))
        columna->SetPickList(versiones);
    reglas_->ListasColumnas.insert(QStringLiteral("Version"), {QStringLiteral("Versión"), versiones});
}

// ---- the lines ---------------------------------------------------------------------------

bool TfPEDIPEDA::LineaEnEdicion() const
{
    return Editando(Table1);
}

// Decides between checking the whole line and just the current column. The rules take an empty
// field name to mean the whole line. A table that is not in edit or insert has nothing to check
// and passes.
bool TfPEDIPEDA::ValidacionLineaOK(bool Todas)
{
    if (!Editando(Table1))
        return true;
    // A new line that still has no customer order number is checked as a whole, whichever column
    // is being left, because it cannot yet belong to an order.
    if (Table1->State() == TDataSetState::dsInsert && reglas_->SuPedidoNumero.trimmed().isEmpty())
        return reglas_->ValidacionLinea(QString());
    if (SaliendoPorCancelar())
        return true;
    TColumn *columna = DBGrid1->SelectedColumn();
    // The whole line is also checked when the grid has no selected column.
    return reglas_->ValidacionLinea(Todas || !columna ? QString() : columna->FieldName());
}

void TfPEDIPEDA::ComprobarRegistro()
{
    // The short circuit matters: a header is assigned only to a line that has passed all its
    // checks. Abort raises EAbort, which prevents the post and which pbConformePedidoClick treats
    // as a refusal already explained.
    if (!ValidacionLineaOK(true) || !reglas_->AsignarCabecera())
        Abort();
    // A post that fails in any way undoes the header by the end of the event
    // that posted; a stored line has kept it already (Table1AfterPost).
    QTimer::singleShot(0, this, [this] { reglas_->FinalizarGrabacion(false); });
}

void TfPEDIPEDA::DBGrid1ColExitPedido(TComponent *)
{
    if (!Editando(Table1) || SaliendoPorCancelar())
        return;
    // Abort stops the move, so the cursor stays in the column whose value was refused.
    if (!ValidacionLineaOK(false))
        Abort();
}

void TfPEDIPEDA::DBGrid1ExitPedido(TComponent *)
{
    // By now the focus has already left the grid, so a refused line gets it back instead of
    // stopping the move with Abort. Leaving in order to cancel is let through, or a wrong value
    // could not be abandoned.
    if (Editando(Table1) && !SaliendoPorCancelar() && !ValidacionLineaOK(false))
        DBGrid1->SetFocus();
}

void TfPEDIPEDA::Table1BeforeInsertPedido(TDataSet *)
{
    // The line being left must be noted before the insert, since afterwards the current record is
    // the new, blank one. An empty grid has no line to note and gives 0.
    reglas_->NumeroRegistroDup =
        Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
    DBGrid1->SetSelectedIndex(0);
}

void TfPEDIPEDA::Table1NewRecordPedido(TDataSet *DataSet)
{
    // The framework's copy of the marked line first, then this form's defaults.
    Table1NewRecord(DataSet);
    // The article comes from the current row of Articulo when there is one, otherwise from the
    // text of the box; the customer is taken from its box as it stands.
    reglas_->NuevaLinea(Articulo->Active() && !Articulo->IsEmpty()
                            ? Articulo->FieldByName(QStringLiteral("Codigo"))->AsString()
                            : EditCodigoArticulo->text(),
                        EditCodigoCliente->text());
}

void TfPEDIPEDA::Table1BeforeEditPedido(TDataSet *)
{
    // The snapshot has to be taken before the edit starts, while the fields still hold their
    // stored values.
    if (ModuloDatos)
        reglas_->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

void TfPEDIPEDA::Table1AfterPostPedido(TDataSet *DataSet)
{
    // This comes first because ComprobarRegistro has left a delayed call that undoes a header not
    // yet kept. The article is then refreshed and the header updated from the stored line, and the
    // framework's own step closes the sequence.
    reglas_->FinalizarGrabacion(true);
    TModuloDatos::RefrescarTabla(Articulo);
    reglas_->ActualizarCabecera();
    DataSetAfterPostStandard(DataSet);
    DBGrid1->SetFocus();
}

void TfPEDIPEDA::pbConformePedidoClick(TComponent *)
{
    // The state is remembered because Post returns the table to browsing, and both the kind of
    // error handling and the decision to append another line depend on what it was before.
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        Table1->Post();
    } catch (const EAbort &) {
        return; // a check refused it and said why: the line stays being entered
    } catch (...) {
        // A change that fails is cancelled and reported as modified by another user. A new line
        // that fails remains open, so what was typed is not lost.
        if (estado == TDataSetState::dsEdit) {
            Table1->Cancel();
            MensajeAviso(AvisoModificacionOtroUsuario);
        } else
            MensajeAviso(QStringLiteral("¡ El registro no ha sido grabado !"));
        return;
    }
    if (estado != TDataSetState::dsInsert)
        return;
    // Lines are entered one after another.
    DBGrid1->SetFocus();
    // Entry restarts at the first column. Append then runs Table1BeforeInsertPedido and
    // Table1NewRecordPedido, so the next line gets its defaults; an edited line does not lead to a
    // new one.
    DBGrid1->SetSelectedIndex(0);
    Table1->Append();
}

void TfPEDIPEDA::Eliminar1PedidoClick(TComponent *)
{
    if (Editando(Table1) || Table1->IsEmpty())
        return;
    QString respuesta;
    // The default answer is NO, and nothing but the exact text SI goes on to delete.
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar el registro ?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    try {
        // Whatever the reason for a failure, the user gets the same message and the line stays.
        Table1->Delete();
    } catch (...) {
        MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !"));
    }
}

void TfPEDIPEDA::Table1CalcFields(TDataSet *)
{
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QString::fromLatin1(Nombre)); };
    // A line being inserted has no stored order to look up, so it shows the number held by
    // reglas_. For the others FindKey moves Pedido to the order of the line being calculated, so
    // no code may count on Pedido keeping its row while Table1 calculates. An order that is not
    // found leaves the field empty.
    if (Table1->State() == TDataSetState::dsInsert)
        campo("SuPedido")->SetAsString(reglas_->SuPedidoNumero);
    else
        campo("SuPedido")
            ->SetValue(Pedido->Active() && Pedido->FindKey({campo("NumeroRegistro")->AsInteger()})
                           ? Pedido->FieldByName(QStringLiteral("SuPedido"))->Value()
                           : QVariant());
    // A forecast ships nothing; a line shipped beyond its quantity has nothing pending.
    const bool previsto = campo("Estado")->AsString().trimmed() == u"Previsto";
    const Decimal enviada =
        previsto || !MDAlmacen
            ? Decimal()
            : MDAlmacen->CantidadEnviadaPedido(campo("NumeroRegistro")->AsInteger(), campo("Linea")->AsInteger());
    // A forecast shows a blank instead of 0 as shipped. Its shipped quantity still counts as zero
    // below, so its whole quantity appears as pending.
    if (previsto)
        campo("CantidadEnviada")->Clear();
    else
        campo("CantidadEnviada")->SetAsBCD(enviada);
    const Decimal cantidad = campo("Cantidad")->AsBCD();
    // With a quantity of 100, 30 shipped leaves 70 pending and 100 shipped leaves 0, while 120
    // shipped leaves the field blank instead of showing -20.
    if (enviada <= cantidad)
        campo("CantidadPendiente")->SetAsBCD(cantidad - enviada);
    else
        campo("CantidadPendiente")->Clear();
}

// The delivery date and the pending quantity on the highlight colour; the
// state in its own colour.
void TfPEDIPEDA::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State)
{
    TCanvas &lienzo = DBGrid1->Canvas();
    const QString campo = Column ? Column->FieldName() : QString();
    // A selected cell keeps the selection colour, otherwise the highlight would hide which row is
    // current.
    if ((campo == u"FechaEntrega" || campo == u"CantidadPendiente") && !(State & gdSelected))
        lienzo.Brush().SetColor(ColorMejorado(QColor(255, 213, 213)));
    if (campo == u"Estado") {
        // The state is read from the table, which the grid places on the row being drawn.
        // Terminado has no case of its own: it takes the final blue, as does any other text.
        const QString estado = Table1->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
        lienzo.Font().SetColor(ColorMejorado(estado == u"Previsto"    ? QColor(0x00, 0x80, 0x00)
                                             : estado == u"Pendiente" ? QColor(0xFF, 0x00, 0x00)
                                             : estado == u"Anulado"   ? QColor(0x80, 0x80, 0x80)
                                                                      : QColor(0x00, 0x00, 0xFF)));
    }
    // The colours have to be set before this call, which paints the cell with them; the
    // framework's standard drawing is then applied on top.
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
