/*
 * Builds and drives the dialog that launches a manufacturing order. The controls and the fields in
 * Lanzamiento.Campos hold the same data twice: LeerCampos copies the controls into the fields, a
 * Lanzamiento method checks, completes or launches them, and MostrarCampos writes the result back.
 * Code that changes the fields directly must show them before the next check, because a check
 * starts by reading the controls again. Leaving a checked control runs its check, and the accept
 * button runs the final check, launches, offers the printouts and returns the form to its
 * defaults. Listando marks a launch in progress and blocks both a second launch and closing.
 */
#include "Prodorda.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/MetaClass.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <production/MDProduccion.h>
#include <quality/MDCalidad.h>
#include <quality/ParametrosListadosCalidad.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Returns the first column of each row as trimmed text. A QVariantMap is ordered by key and not by
// the order of the SELECT, so the queries passed here select a single column; with two, the
// alphabetically first name would win.
QStringList ListaDe(const QString &Sentencia, const QVariantList &Valores = {})
{
    QStringList lista;
    for (const QVariantMap &f : bd::Filas(Sentencia, Valores))
        lista << f.first().toString().trimmed();
    return lista;
}

} // namespace

// The table is a function-local static, so it is built once, on the first call, and chained to the
// one of TForm. A handler that has to be found by name needs its own entry here; those wired by
// lambda in the constructor, such as ControlExit, work without one.
const TMetaClass &TfPRODORDA::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRODORDA"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPRODORDA::FormCreate)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfPRODORDA::BuscarDatosDBEdit)
            .Method(QStringLiteral("pbImportar_PedidoClick"), &TfPRODORDA::pbImportar_PedidoClick)
            .Method(QStringLiteral("pbNumerosLoteReservadosClick"), &TfPRODORDA::pbNumerosLoteReservadosClick)
            .Method(QStringLiteral("pbConformeClick"), &TfPRODORDA::pbConformeClick)
            .Method(QStringLiteral("pbSalirClick"), &TfPRODORDA::pbSalirClick);
    return meta;
}

// Lays the form out row by row from top to bottom. The order of the statements is the layout: a
// control lands on the row that y holds when it is created, so moving a block across a "y +=" line
// moves it on screen.
TfPRODORDA::TfPRODORDA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRODORDA"))
{
    SetCaption(QStringLiteral("Lanzamiento de Ordenes de Fabricación"));
    SetFormStyle(TFormStyle::fsMDIChild);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);

    // The top of the current row. The helpers below capture it by reference and so follow each
    // increment without taking it as an argument.
    int y = 8;
    const auto etiqueta = [&](const char *Nombre, const char *Texto, int x) {
        Add<TLabel>(this, QString::fromLatin1(Nombre), TBounds{x, y + 3, 110, 17},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // Comprobar decides whether leaving the edit runs ControlExit. It is false for the dates, the
    // description and the read-only names, whose contents are then read only when another control
    // or the accept button triggers a check. The order lines also pass false, since they get an
    // exit handler of their own.
    const auto edit = [&](const char *Nombre, int x, int Ancho, int Largo, bool Comprobar = true) {
        return Add<TEdit>(this, QString::fromLatin1(Nombre), TBounds{x, y, Ancho, 23}, [&](TEdit &e) {
            e.SetMaxLength(Largo);
            if (Comprobar)
                e.SetOnExit([this](TComponent *Sender) { ControlExit(Sender); });
        });
    };
    // Editable picks a combo that accepts typed text, used for order type, version and route,
    // where a value outside the list must be possible. The others only offer their items.
    const auto lista = [&](const char *Nombre, int x, int Ancho, bool Editable) {
        return Add<TComboBox>(this, QString::fromLatin1(Nombre), TBounds{x, y, Ancho, 23}, [&](TComboBox &c) {
            c.SetStyle(Editable ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList);
        });
    };
    // Handlers that outlive the constructor capture only "this". Capturing y or a helper by
    // reference, as the layout lambdas do, would leave them pointing at dead locals.
    const auto buscar = [this](TEdit *Edit) {
        Edit->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    };
    etiqueta("LabelSerie", "Serie", 8);
    EditSerie = lista("EditSerie", 120, 160, false);
    pbImportar_Pedido =
        Add<TSpeedButton>(this, QStringLiteral("pbImportar_Pedido"), TBounds{520, y, 25, 23}, [this](TSpeedButton &b) {
            b.SetHint(QStringLiteral("Importar pedido desde la Dozazaz az Edovari"));
            b.SetOnClick([this](TComponent *Sender) { pbImportar_PedidoClick(Sender); });
        });
    y += 28;
    etiqueta("LabelNumeroOrden", "Número Orden", 8);
    EditNumeroOrden = edit("EditNumeroOrden", 120, 80, 8);
    etiqueta("LabelTipoLanzamiento", "Tipo Lanzamiento", 290);
    EditTipoLanzamiento = lista("EditTipoLanzamiento", 400, 145, false);
    EditTipoLanzamiento->SetItems({QStringLiteral("Nivel Inmediato"), QStringLiteral("Todos los Niveles"),
                                   QStringLiteral("Ordenes Independientes")});
    y += 28;
    etiqueta("LabelFecha", "Fecha", 8);
    EditFecha = edit("EditFecha", 120, 80, 10, false);
    etiqueta("LabelTipoOrden", "Tipo de Orden", 290);
    EditTipoOrden = lista("EditTipoOrden", 400, 145, true);
    y += 28;
    etiqueta("LabelDescripcion", "Descripción", 8);
    EditDescripcion = edit("EditDescripcion", 120, 280, 40, false);
    etiqueta("LabelCantidad", "Cantidad", 410);
    EditCantidad = edit("EditCantidad", 470, 75, 8);
    y += 28;
    etiqueta("LabelCodigoArticulo", "Artículo", 8);
    EditCodigoArticulo = edit("EditCodigoArticulo", 120, 160, 30);
    buscar(EditCodigoArticulo);
    DescripcionArticulo = edit("DescripcionArticulo", 284, 261, 40, false);
    DescripcionArticulo->SetReadOnly(true);
    y += 28;
    etiqueta("LabelVersion", "Versión", 8);
    EditVersion = lista("EditVersion", 120, 120, true);
    etiqueta("LabelCodRuta", "Ruta", 290);
    EditCodRuta = lista("EditCodRuta", 400, 145, true);
    // Combos come from the helper without an exit check, so the two whose values Campo knows are
    // wired here.
    for (TComboBox *c : {EditVersion, EditCodRuta})
        c->SetOnExit([this](TComponent *Sender) { ControlExit(Sender); });
    y += 28;
    etiqueta("LabelNumeroLote", "N.Lote/Serie", 8);
    EditNumeroLote = edit("EditNumeroLote", 120, 160, 20);
    pbNumerosLoteReservados =
        Add<TButton>(this, QStringLiteral("pbNumerosLoteReservados"), TBounds{290, y, 255, 23}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Reservar Números de Lote/Serie"));
            b.SetOnClick([this](TComponent *S) { pbNumerosLoteReservadosClick(S); });
        });
    y += 28;
    etiqueta("LabelCodigoCliente", "Cliente", 8);
    EditCodigoCliente = edit("EditCodigoCliente", 120, 80, 8);
    buscar(EditCodigoCliente);
    NombreCliente = edit("NombreCliente", 204, 341, 40, false);
    NombreCliente->SetReadOnly(true);
    y += 28;
    etiqueta("LabelNumeroPedido", "N.Reg.Pedido", 8);
    EditNumeroPedido = edit("EditNumeroPedido", 120, 425, 100, false);
    EditNumeroPedido->SetOnExit([this](TComponent *Sender) { EditNumeroPedidoExit(Sender); });
    buscar(EditNumeroPedido);
    y += 28;
    etiqueta("LabelFechaInicioPrevista", "F.Inicio Prevista", 8);
    EditFechaInicioPrevista = edit("EditFechaInicioPrevista", 120, 80, 10, false);
    etiqueta("LabelSituacion", "Situación", 290);
    EditSituacion = lista("EditSituacion", 400, 145, false);
    EditSituacion->SetItems({QStringLiteral("Abierta"), QStringLiteral("Reservada")});
    y += 28;
    etiqueta("LabelFechaEntrega", "F.Entrega", 8);
    EditFechaEntrega = edit("EditFechaEntrega", 120, 80, 10, false);
    etiqueta("LabelCodigoAlmacen", "Almacén", 290);
    EditCodigoAlmacen = lista("EditCodigoAlmacen", 400, 145, false);
    y += 28;
    etiqueta("LabelObservaciones", "Observaciones", 8);
    EditObservaciones = Add<TMemo>(this, QStringLiteral("EditObservaciones"), TBounds{120, y, 425, 60});
    y += 68;
    auto *opciones = Add<TGroupBox>(this, QStringLiteral("PanelOpciones"), TBounds{8, y, 537, 72},
                                    [](TGroupBox &g) { g.SetCaption(QStringLiteral("Opciones")); });
    // The check boxes are children of the group box, so x and yy count from its corner and not
    // from the form's.
    const auto casilla = [&](const char *Nombre, const char *Texto, int x, int yy) {
        return Add<TCheckBox>(opciones, QString::fromLatin1(Nombre), TBounds{x, yy, 250, 22},
                              [&](TCheckBox &c) { c.SetCaption(QString::fromUtf8(Texto)); });
    };
    IncluirEstructurasVar = casilla("IncluirEstructurasVar", "Incluir Estructuras Variables", 10, 18);
    ComprobacionDisponibilidadComponentes =
        casilla("ComprobacionDisponibilidadComponentes", "Comprobar Disponibilidad", 270, 18);
    OptimizarComponentes = casilla("OptimizarComponentes", "Optimizar Componentes", 10, 44);
    CopiarDocEletronica = casilla("CopiarDocEletronica", "Copiar Doc. Electrónica de la Ruta", 270, 44);
    y += 80;
    pbConforme = Add<TButton>(this, QStringLiteral("pbConforme"), TBounds{375, y, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetOnClick([this](TComponent *Sender) { pbConformeClick(Sender); });
    });
    pbSalir = Add<TButton>(this, QStringLiteral("pbSalir"), TBounds{465, y, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *Sender) { pbSalirClick(Sender); });
    });
    // The height follows from the last row: eleven rows of 28 from 8 give 316, the remarks add 68
    // and the options 80, so the buttons sit at 464 and the client area is 499 high. Adding a row
    // therefore needs no change here.
    SetClientSize(553, y + 27 + 8);
    SetOnCloseQuery([this](TComponent *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

// Enables the controls according to the warehouse and production parameters, loads the lists that
// do not depend on an article, and only then applies the defaults, so that they are shown in
// combos that already have their items.
void TfPRODORDA::FormCreate(TComponent *)
{
    Lanzamiento.EsImportacionPedido = false;
    EditVersion->SetEnabled(TLanzamientoOrdenes::SiAlmacen("ControlVersion"));
    EditNumeroLote->SetEnabled(TLanzamientoOrdenes::SiAlmacen("ControlNumeroLote"));
    // The parameter is negated: when only the standard route may be used, the route cannot be
    // chosen.
    EditCodRuta->SetEnabled(!TLanzamientoOrdenes::SiProduccion("UtilizarSoloRutaStd"));
    EditCodigoAlmacen->SetEnabled(TLanzamientoOrdenes::SiAlmacen("ControlAlmacenes"));
    EditSerie->SetEnabled(TLanzamientoOrdenes::SiProduccion("Series"));
    EditSerie->SetItems(ListaDe(QStringLiteral("SELECT Codigo FROM SERIE ORDER BY Codigo")));
    // Choosing a series proposes a new order number for it and overwrites the number shown.
    // Without a selected item (index -1) or without the production module the number stays as it
    // is. The code is converted with toInt, so a non-numeric one counts as series 0.
    EditSerie->SetOnChange([this](TComponent *) {
        if (MDProduccion && EditSerie->ItemIndex() >= 0)
            EditNumeroOrden->SetText(QString::number(MDProduccion->NuevoNumeroOF(EditSerie->Text().toInt())));
    });
    EditCodigoAlmacen->SetItems(ListaDe(QStringLiteral("SELECT Codigo FROM NALMACEN ORDER BY Codigo")));
    // The order types offered are those already used in existing orders. As the combo is editable,
    // a new type can be typed and is offered once an order carries it.
    EditTipoOrden->SetItems(ListaDe(QStringLiteral("SELECT DISTINCT TipoOrden FROM ORDEN WHERE TipoOrden <> '' "
                                                   "ORDER BY TipoOrden")));
    if (MDAlmacen)
        Lanzamiento.Campos.CodigoAlmacen = MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion")).trimmed();
    AplicarDefectos();
    Listando = false;
    Lanzamiento.LanzamientoSilencioso = false;
}

// Returns the form to its starting values, both on creation and after each launch attempt, and
// leaves the focus on the order number for the next order.
void TfPRODORDA::AplicarDefectos()
{
    // The warehouse on screen is taken before Defectos runs and put back after it, so a user
    // launching several orders in a row does not have to choose it again. An empty one is not put
    // back.
    const QString almacen = EditCodigoAlmacen->Text();
    Lanzamiento.Defectos();
    if (!almacen.isEmpty())
        Lanzamiento.Campos.CodigoAlmacen = almacen;
    MostrarCampos();
    // A missing module, an empty parameter or a non-numeric one all give 0, which means that no
    // series is preselected.
    const int serie = MDProduccion ? MDProduccion->Parametro(QStringLiteral("SerieOFPorDefecto")).toInt() : 0;
    if (EditSerie->isEnabled() && serie != 0)
        EditSerie->SetText(QString::number(serie));
    EditNumeroOrden->SetFocus();
}

// The article description and customer name are not read back: they are read-only and flow only
// from the fields to the screen. The series is not read either, as it acts only through the order
// number it proposes.
void TfPRODORDA::LeerCampos()
{
    TCamposLanzamiento &c = Lanzamiento.Campos;
    c.NumeroOrden = EditNumeroOrden->Text();
    c.TipoLanzamiento = EditTipoLanzamiento->Text();
    c.Fecha = EditFecha->Text();
    c.TipoOrden = EditTipoOrden->Text();
    c.Descripcion = EditDescripcion->Text();
    c.Cantidad = EditCantidad->Text();
    c.CodigoArticulo = EditCodigoArticulo->Text();
    c.Version = EditVersion->Text();
    c.CodRuta = EditCodRuta->Text();
    c.NumeroLote = EditNumeroLote->Text();
    c.CodigoCliente = EditCodigoCliente->Text();
    c.NumeroPedido = EditNumeroPedido->Text();
    c.FechaInicioPrevista = EditFechaInicioPrevista->Text();
    c.Situacion = EditSituacion->Text();
    c.FechaEntrega = EditFechaEntrega->Text();
    c.CodigoAlmacen = EditCodigoAlmacen->Text();
    c.Observaciones = EditObservaciones->Text();
    c.IncluirEstructurasVar = IncluirEstructurasVar->Checked();
    c.ComprobacionDisponibilidadComponentes = ComprobacionDisponibilidadComponentes->Checked();
    c.OptimizarComponentes = OptimizarComponentes->Checked();
    c.CopiarDocEletronica = CopiarDocEletronica->Checked();
}

void TfPRODORDA::MostrarCampos()
{
    const TCamposLanzamiento &c = Lanzamiento.Campos;
    EditNumeroOrden->SetText(c.NumeroOrden);
    EditTipoLanzamiento->SetText(c.TipoLanzamiento);
    EditFecha->SetText(c.Fecha);
    EditTipoOrden->SetText(c.TipoOrden);
    EditDescripcion->SetText(c.Descripcion);
    EditCantidad->SetText(c.Cantidad);
    EditCodigoArticulo->SetText(c.CodigoArticulo);
    DescripcionArticulo->SetText(c.DescripcionArticulo);
    EditVersion->SetText(c.Version);
    EditCodRuta->SetText(c.CodRuta);
    EditNumeroLote->SetText(c.NumeroLote);
    EditCodigoCliente->SetText(c.CodigoCliente);
    NombreCliente->SetText(c.NombreCliente);
    EditNumeroPedido->SetText(c.NumeroPedido);
    EditFechaInicioPrevista->SetText(c.FechaInicioPrevista);
    EditSituacion->SetText(c.Situacion);
    EditFechaEntrega->SetText(c.FechaEntrega);
    EditCodigoAlmacen->SetText(c.CodigoAlmacen);
    // The memo is rewritten only when its text differs, so a check that leaves the remarks alone
    // does not touch the control.
    if (EditObservaciones->Text() != c.Observaciones)
        EditObservaciones->SetText(c.Observaciones);
    IncluirEstructurasVar->SetChecked(c.IncluirEstructurasVar);
    ComprobacionDisponibilidadComponentes->SetChecked(c.ComprobacionDisponibilidadComponentes);
    OptimizarComponentes->SetChecked(c.OptimizarComponentes);
    CopiarDocEletronica->SetChecked(c.CopiarDocEletronica);
}

// Reloads the versions and routes that exist for the article on screen. It reads the control and
// not the fields, so after a change to the fields MostrarCampos has to run first.
void TfPRODORDA::ListasArticulo()
{
    const QString articulo = EditCodigoArticulo->Text().trimmed();
    // Both texts are kept across the change of items and written back even if the new lists lack
    // them. Judging whether they suit the article is left to the checks.
    const QString version = EditVersion->Text(), ruta = EditCodRuta->Text();
    EditVersion->SetItems(ListaDe(QStringLiteral("SELECT DISTINCT Version FROM RUTA WHERE CodigoArticulo = ? ORDER "
                                                 "BY Version"),
                                  {articulo}));
    EditCodRuta->SetItems(ListaDe(QStringLiteral("SELECT DISTINCT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? "
                                                 "ORDER BY CodigoRuta"),
                                  {articulo}));
    EditVersion->SetText(version);
    EditCodRuta->SetText(ruta);
}

// Translates the control that triggered a check into the field the launch class knows, so that
// class needs no knowledge of the form. A new control with its own check needs a row in the table
// below.
TCampoLanzamiento TfPRODORDA::Campo(TComponent *Sender) const
{
    using C = TCampoLanzamiento;
    if (!Sender)
        return C::Ninguno;
    if (Sender == pbImportar_Pedido)
        return C::ImportarPedido;
    const std::pair<const TComponent *, C> campos[] = {{EditNumeroOrden, C::NumeroOrden},
                                                       {EditCantidad, C::Cantidad},
                                                       {EditCodigoArticulo, C::CodigoArticulo},
                                                       {EditVersion, C::Version},
                                                       {EditCodRuta, C::CodRuta},
                                                       {EditNumeroLote, C::NumeroLote},
                                                       {EditCodigoCliente, C::CodigoCliente}};
    for (const auto &[control, campo] : campos)
        if (control == Sender)
            return campo;
    return C::CodigoCliente; // any other control runs the checks every control runs
}

bool TfPRODORDA::ValidacionDatosOK(TComponent *Sender)
{
    // A user on the way to the exit button must not be held back by a wrong field, so nothing is
    // read or checked and the answer is true.
    if (ActiveControl() == pbSalir)
        return true;
    LeerCampos();
    const bool ok = Lanzamiento.ValidacionDatosOK(Campo(Sender));
    // The fields are shown again even when the check fails, since a check may have completed or
    // changed some of them.
    MostrarCampos();
    // Only these two senders can bring in another article, so only they reload its versions and
    // routes.
    if (Sender == EditCodigoArticulo || Sender == pbImportar_Pedido)
        ListasArticulo();
    return ok;
}

// Runs the check of the control just left and returns the focus to it when the check fails, so the
// user stays on the field until it is valid or leaves by the exit button.
void TfPRODORDA::ControlExit(TComponent *Sender)
{
    // An article left by hand no longer counts as coming from an order line. The flag is cleared
    // before the check so that the check already sees it; importing code calls ValidacionDatosOK
    // directly and keeps the flag set.
    if (Sender == EditCodigoArticulo)
        Lanzamiento.EsImportacionPedido = false;
    if (!ValidacionDatosOK(Sender))
        if (auto *control = dynamic_cast<TControl *>(Sender))
            control->SetFocus();
}

// The order lines go through CantidadLineasPedido instead of the common check, with the same cycle
// of reading, processing and showing, and the same exemption for the exit button.
void TfPRODORDA::EditNumeroPedidoExit(TComponent *)
{
    if (ActiveControl() == pbSalir)
        return;
    LeerCampos();
    const bool ok = Lanzamiento.CantidadLineasPedido();
    MostrarCampos();
    if (!ok)
        EditNumeroPedido->SetFocus();
}

void TfPRODORDA::BuscarDatosDBEdit(TComponent *Sender)
{
    if (Sender == EditNumeroPedido) {
        QString filtro = QStringLiteral("Estado = 'Pendiente'");
        // With an article already entered, only its own pending lines are offered; without one,
        // those of every article.
        if (!EditCodigoArticulo->Text().trimmed().isEmpty())
            filtro += QStringLiteral(" AND CodigoArticulo = ") + ValorSQL(EditCodigoArticulo->Text().trimmed());
        QVariantList clave;
        if (!BuscarDatoFiltrado(QStringLiteral("LPEDIDO"), 0, filtro, clave) || clave.size() < 2)
            return;
        // The two key values form one item, and further picks are appended with a comma. Picking
        // 1520 and 3 gives "1520/3"; picking 1520 and 4 next gives "1520/3,1520/4".
        const QString item = clave.value(0).toString().trimmed() + u'/' + clave.value(1).toString().trimmed();
        const QString actual = EditNumeroPedido->Text().trimmed();
        EditNumeroPedido->SetText(actual.isEmpty() ? item : actual + u',' + item);
        return;
    }
    const bool articulo = Sender == EditCodigoArticulo;
    const QVariant elegido =
        BuscarDato(articulo ? QStringLiteral("ARTICULO") : QStringLiteral("CLIENTE"), articulo ? 0 : 1, {});
    if (elegido.isNull())
        return;
    // A result holding a single string converts to a list of one, so value(0) serves a plain value
    // as well as a list. Setting the text checks nothing by itself; that happens when the control
    // is left.
    const QString clave = elegido.toStringList().value(0);
    (articulo ? EditCodigoArticulo : EditCodigoCliente)->SetText(clave);
}

void TfPRODORDA::pbImportar_PedidoClick(TComponent *)
{
    QVariantList clave;
    if (!BuscarDatoFiltrado(QStringLiteral("LPEDIDO"), 0, QStringLiteral("Estado = 'Pendiente'"), clave) ||
        clave.size() < 2)
        return;
    // The controls are read first because MostrarCampos rewrites all of them afterwards: anything
    // typed but not yet in the fields would be lost.
    LeerCampos();
    const bool ok = Lanzamiento.ImportarLineaPedido(clave.value(0).toInt(), clave.value(1).toInt());
    MostrarCampos();
    ListasArticulo();
    if (!ok)
        EditCodigoArticulo->SetFocus();
}

// Proposes batches for the components of the article's route, lets the user edit them and keeps
// the result in Lanzamiento.ListaNumerosLoteReservados. Each line reads component, semicolon,
// batch data.
void TfPRODORDA::pbNumerosLoteReservadosClick(TComponent *)
{
    const QString articulo = EditCodigoArticulo->Text().trimmed();
    if (articulo.isEmpty())
        return;
    QStringList &lista = Lanzamiento.ListaNumerosLoteReservados;
    // A proposal is made only for an empty list, so a second click shows the user's earlier edits
    // instead of replacing them.
    if (lista.isEmpty() && MDAlmacen) {
        const QString almacen = TLanzamientoOrdenes::SiAlmacen("ControlAlmacenes")
                                    ? MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion"))
                                    : QString();
        // An amount that cannot be read counts as zero. Every requirement then becomes zero as
        // well and the components are skipped below.
        const Decimal cantidad = TextoADecimal(EditCantidad->Text()).value_or(Decimal());
        for (const QVariantMap &c :
             bd::Filas(QStringLiteral("SELECT CodigoComponente, Cantidad FROM COMPONEN WHERE CodigoArticulo = ? AND "
                                      "CodigoRuta = ? ORDER BY NumeroSecuencia"),
                       {articulo, EditCodRuta->Text()})) {
            const QString componente = c.value(QStringLiteral("CodigoComponente")).toString().trimmed();
            // The requirement is the component's quantity times the order's: 2.5 per article and
            // an order of 40 ask for 100.
            const Decimal necesaria =
                Decimal::FromVariant(c.value(QStringLiteral("Cantidad"))).value_or(Decimal()) * cantidad;
            if (necesaria.IsZero())
                continue;
            const QString lotes =
                MDAlmacen->ListaNumerosLote(almacen, componente, {}, necesaria, QStringLiteral("Venta"));
            for (const QString &linea : lotes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                // A returned line with an empty first field reports a shortage and carries no
                // batch, so it becomes a warning and is not added. A line starting with L01 for
                // component C100 is stored as "C100;L01".
                if (linea.section(u';', 0, 0).trimmed().isEmpty())
                    MensajeAviso(QStringLiteral("¡El componente ") + componente +
                                 QStringLiteral(" no tiene lotes suficientes!"));
                else
                    lista << componente + u';' + linea;
            }
        }
    }
    // Drops lines with a blank component, which an earlier edit may have left in the list.
    lista.removeIf([](const QString &Linea) { return Linea.section(u';', 0, 0).trimmed().isEmpty(); });
    // The list editor is a hook that may not be set. In that case the proposal stays in the list
    // unedited.
    const auto &mantenimiento = TModuloDatos::Ganchos().MantenimientoLista;
    if (lista.isEmpty() || !mantenimiento)
        return;
    // The editor receives its columns separated by a bar while the list uses semicolons, so the
    // separators are swapped on the way in and back again on the way out.
    const QString editadas =
        mantenimiento(QStringLiteral("Titulo=Números de Lote/Serie a Reservar\r\nNumeroCampos=2\r\nDefinicionCampos="
                                     "CodigoArticulo,ftString,30;NumeroLote,ftString,20;\r\n"),
                      lista.join(QStringLiteral("\r\n")).replace(u';', u'|'));
    // The returned text replaces the whole list. If it is empty the list becomes empty too, and
    // the next click makes a new proposal.
    lista = QString(editadas).replace(u'|', u';').split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void TfPRODORDA::pbConformeClick(TComponent *)
{
    // The tests run from left to right and stop at the first that fails, so the final check, which
    // rereads and rewrites the form, does not run while a launch is in progress.
    if (!CheckHayTransaccionActivaNOK() || Listando || !ValidacionDatosOK(nullptr))
        return;
    Listando = true;
    {
        TCursorGuard espera;
        // Resets the flag however the block is left, including by an exception; otherwise the form
        // could neither launch again nor be closed. The printing questions are inside the block,
        // so the form also stays open while they are shown.
        const auto fin = OnScopeExit([this] { Listando = false; });
        if (Lanzamiento.Lanzar() && !Lanzamiento.LanzamientoSilencioso)
            DespuesDelLanzamiento(Lanzamiento.NuevoNumeroOrdenLanzado);
    }
    AplicarDefectos();
}

void TfPRODORDA::DespuesDelLanzamiento(int Numero)
{
    // The question writes its answer here, with NO as the default; only an exact SI goes on to
    // print.
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea emitir el documento de la Orden de Fabricación ahora?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"SI") {
        // The listing is opened by name and takes its range from these variables, so they must be
        // set first. Equal limits restrict it to the order just launched.
        NumeroOrdenFabricacionDesde = NumeroOrdenFabricacionHasta = Numero;
        AbrirProgramaAutorizado(QStringLiteral("Listado de Documentos de Orden de Fabricación"),
                                QStringLiteral("fPRODLDOF"), QStringLiteral("Create"));
    }
    if (!MDCalidad || MDCalidad->GenerarInfInspOF().trimmed() != u"SI")
        return;
    // Cleared so that a SI given to the first question cannot be taken as the answer to this one.
    respuesta.clear();
    MensajeConfirmacion(QStringLiteral("¿Desea emitir los Informes de Inspección de la orden ahora?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // The report numbers are left wide open and the document range does the selecting: order 1520
    // gives "OF:1520/0000" to "OF:1520/9999".
    InformeInspeccionDesde = QStringLiteral("0");
    InformeInspeccionHasta = QStringLiteral("999999999");
    DocumentoInspeccionDesde = QStringLiteral("OF:%1/0000").arg(Numero);
    DocumentoInspeccionHasta = QStringLiteral("OF:%1/9999").arg(Numero);
    TipoInspeccion = QStringLiteral("OF");
    AbrirProgramaAutorizado(QStringLiteral("Listado de Informes de Inspección"), QStringLiteral("fCALILINS"),
                            QStringLiteral("Create"));
}

void LanzamientoDesdeLineaPedido(const TCamposLanzamiento &Campos)
{
    // The result is null when the program does not open or is not this form, and the call then
    // ends without doing anything.
    auto *dialogo = dynamic_cast<TfPRODORDA *>(
        AbrirProgramaAutorizado(QStringLiteral("Lanzamiento de Ordenes de Fabricación"), QStringLiteral("fPRODORDA")));
    if (!dialogo)
        return;
    dialogo->Lanzamiento.EsImportacionPedido = true;
    TCamposLanzamiento &c = dialogo->Lanzamiento.Campos;
    // The current controls are read first so that the fields not copied below, such as dates,
    // route and options, keep what the dialog already shows.
    dialogo->LeerCampos();
    for (auto [destino, origen] :
         {std::pair{&c.Descripcion, &Campos.Descripcion}, std::pair{&c.NumeroPedido, &Campos.NumeroPedido},
          std::pair{&c.CodigoArticulo, &Campos.CodigoArticulo}, std::pair{&c.CodigoCliente, &Campos.CodigoCliente},
          std::pair{&c.Cantidad, &Campos.Cantidad}, std::pair{&c.FechaEntrega, &Campos.FechaEntrega},
          std::pair{&c.Version, &Campos.Version}, std::pair{&c.Observaciones, &Campos.Observaciones}})
        *destino = *origen;
    // Has to come before the check, which begins by reading the controls and would otherwise
    // overwrite the copied data with the old screen contents.
    dialogo->MostrarCampos();
    if (!dialogo->ValidacionDatosOK(dialogo->pbImportar_Pedido))
        dialogo->EditCodigoArticulo->SetFocus();
}

void TfPRODORDA::pbSalirClick(TComponent *)
{
    Close();
}

// Refuses to close while a launch is running. The exit button goes through Close and is bound by
// the same rule.
void TfPRODORDA::FormCloseQuery(TComponent *, bool &CanClose)
{
    CanClose = !Listando;
}

} // namespace qvn
