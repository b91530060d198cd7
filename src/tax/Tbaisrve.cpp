/*
 * Shows invoices in a grid, lets the user filter, order and mark them, and sends the marked ones
 * to TicketBAI. Three stored texts drive the list: the field restrictions, the situation words and
 * the sort order; each handler changes one of them and AplicarFiltros rebuilds the query from all
 * three. Marks live outside the query, in SeleccionF, a list of key and "SI"/"NO" that the cell
 * painter looks up for the row it draws. Filtering does not touch that list, so marks on rows no
 * longer shown still count when sending. After a send the query is reopened first and the marks
 * are then rebuilt from the rows it returns.
 */
#include "Tbaisrve.h"

#include "EnvioFacturasTBAI.h"
#include "MDTicketBAI.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QTableView>

namespace qvn {

namespace {

const QString Titulo = QStringLiteral("Envío de Facturas a TicketBAI/BATUZ");

// The situation word of a filter item: its name without "Filtrar_", "_" made "-".
QString PalabraFiltro(const TComponent *Item)
{
    // 8 is the length of "Filtrar_". "Filtrar_Anulado_Correcto" gives "Anulado-Correcto", the
    // spelling used in FiltroSituacionF, so renaming a filter item changes the filter itself.
    return Item->Name().mid(8).replace(u'_', u'-');
}

} // namespace

const TMetaClass &TfTBAISRVE::StaticMetaClass()
{
    // Built on the first call and shared by later ones. Each handler is registered under a text
    // name, which has to be changed by hand when the method is renamed.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfTBAISRVE"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfTBAISRVE::FormCreate)
            .Method(QStringLiteral("DBGridDblClick"), &TfTBAISRVE::DBGridDblClick)
            .Method(QStringLiteral("SeleccionarTodoClick"), &TfTBAISRVE::SeleccionarTodoClick)
            .Method(QStringLiteral("DeseleccionarTodoClick"), &TfTBAISRVE::DeseleccionarTodoClick)
            .Method(QStringLiteral("IntercambiarSeleccionClick"), &TfTBAISRVE::IntercambiarSeleccionClick)
            .Method(QStringLiteral("SeleccionarSituacion"), &TfTBAISRVE::SeleccionarSituacion)
            .Method(QStringLiteral("pbSeleccionar2_SituacionClick"), &TfTBAISRVE::pbSeleccionar2_SituacionClick)
            .Method(QStringLiteral("pbFiltrar_CamposClick"), &TfTBAISRVE::pbFiltrar_CamposClick)
            .Method(QStringLiteral("pbFiltrar2_SituacionesClick"), &TfTBAISRVE::pbFiltrar2_SituacionesClick)
            .Method(QStringLiteral("FiltrarSituacion"), &TfTBAISRVE::FiltrarSituacion)
            .Method(QStringLiteral("VerSoloClick"), &TfTBAISRVE::VerSoloClick)
            .Method(QStringLiteral("ActivarRestriccionesFechaLimiteClick"),
                    &TfTBAISRVE::ActivarRestriccionesFechaLimiteClick)
            .Method(QStringLiteral("Ordenar"), &TfTBAISRVE::Ordenar)
            .Method(QStringLiteral("CancelarOrdenacin1Click"), &TfTBAISRVE::CancelarOrdenacin1Click)
            .Method(QStringLiteral("pbEnviar_DatosClick"), &TfTBAISRVE::pbEnviar_DatosClick)
            .Method(QStringLiteral("IrADocumentoSeleccionadoClick"), &TfTBAISRVE::IrADocumentoSeleccionadoClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfTBAISRVE::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfTBAISRVE::pbSalirClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfTBAISRVE::BuscarDatosDBEdit);
    return meta;
}

// Builds the form in code. Order matters: the status bar exists before the label placed in it, the
// query before the data source, and the grid before its columns and popup menu are attached.
TfTBAISRVE::TfTBAISRVE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fTBAISRVE"))
{
    SetCaption(Titulo);
    SetClientSize(900, 480);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    PanelPruebas = Add<TLabel>(this, QStringLiteral("PanelPruebas"), {0, 0, 120, 16});
    StatusBar1->addPermanentWidget(PanelPruebas);
    PanelBotones =
        Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    struct TBoton
    {
        // Pointer to the form's own button field, so that the loop below can both create the
        // button and store it where the other methods expect it.
        TButton *TfTBAISRVE::*Miembro;
        const char *Nombre, *Texto, *Ayuda;
        int Ancho;
        void (TfTBAISRVE::*Click)(TComponent *);
    };
    static const TBoton botones[] = {
        {&TfTBAISRVE::pbFiltrar_Campos, "pbFiltrar_Campos", "Campos",
         "Filtrar los registros de la consulta actual por campos", 70, &TfTBAISRVE::pbFiltrar_CamposClick},
        {&TfTBAISRVE::pbFiltrar2_Situaciones, "pbFiltrar2_Situaciones", "Situaciones",
         "Seleccionar registros atendiendo a la Situación y otras restricciones", 80,
         &TfTBAISRVE::pbFiltrar2_SituacionesClick},
        {&TfTBAISRVE::pbSeleccionar_Todo, "pbSeleccionar_Todo", "Todo",
         "Seleccionar todos los registros de la consulta actual", 60, &TfTBAISRVE::SeleccionarTodoClick},
        {&TfTBAISRVE::pbDeseleccionar_Todo, "pbDeseleccionar_Todo", "Nada",
         "Deseleccionar todos los registros de la consulta actual", 60, &TfTBAISRVE::DeseleccionarTodoClick},
        {&TfTBAISRVE::pbIntercambiar_Seleccion, "pbIntercambiar_Seleccion", "Invertir",
         "Invertir la selección de registros de la consulta actual", 64, &TfTBAISRVE::IntercambiarSeleccionClick},
        {&TfTBAISRVE::pbSeleccionar2_Situacion, "pbSeleccionar2_Situacion", "Seleccionar",
         "Seleccionar registros con determinada Situación", 80, &TfTBAISRVE::pbSeleccionar2_SituacionClick},
        {&TfTBAISRVE::pbEnviar_Alta, "pbEnviar_Alta", "Enviar", "Enviar la selección actual como Alta de Registros", 70,
         &TfTBAISRVE::pbEnviar_DatosClick},
        {&TfTBAISRVE::pbAccederA_Documento, "pbAccederA_Documento", "Documento", "Acceso al documento seleccionado", 80,
         &TfTBAISRVE::IrADocumentoSeleccionadoClick},
        {&TfTBAISRVE::pbImprimir, "pbImprimir", "Imprimir", "Listado Programable de la consulta actual", 70,
         &TfTBAISRVE::pbImprimirClick},
        {&TfTBAISRVE::pbSalir, "pbSalir", "Salir", "Salir", 60, &TfTBAISRVE::pbSalirClick},
    };
    // Buttons are laid out left to right with a gap of 4: the first is at 4 with width 70, so the
    // second starts at 4 + 70 + 4 = 78 and the third at 78 + 80 + 4 = 162.
    int x = 4;
    for (const TBoton &b : botones) {
        this->*b.Miembro =
            Add<TButton>(PanelBotones, QString::fromUtf8(b.Nombre), {x, 4, b.Ancho, 25}, [&](TButton &c) {
                c.SetCaption(QString::fromUtf8(b.Texto));
                c.SetHint(QString::fromUtf8(b.Ayuda));
                // Click is copied into the handler because the handler outlives this pass of the
                // loop; it must not hold references to the loop's locals.
                c.SetOnClick([this, Click = b.Click](TComponent *Sender) { (this->*Click)(Sender); });
            });
        x += b.Ancho + 4;
    }

    QryF = Add<TQVNQuery>(QStringLiteral("QryF"), [](TQVNQuery &q) {
        q.SetDatabaseName(AliasDatabase);
        q.SetReadOnly(true);
    });
    DataSourceF = Add<TQVNDataSource>(QStringLiteral("DataSourceF"));
    DataSourceF->SetDataSet(QryF);
    DBGridF = Add<TQVNDBGrid>(this, QStringLiteral("DBGridF"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    DBGridF->SetDataSource(DataSourceF);
    // One column per line, as caption, field and width. Status comes first with a blank caption;
    // it is no invoice data but an empty column that ConsultarFacturas adds to the SELECT, kept
    // free for the mark arrow.
    AgregarColumnasDBGrid(QStringLiteral(" ,Status,22\nN.Factura,NumeroFactura,70\nFecha,Fecha,75\nCliente,"
                                         "CodigoCliente,55\nNombre,Nombre,180\nNIF,CIF,85\nOrigen,Origen,70\nTotal,"
                                         "TotalFactura,80\nSituación,Situacion,80\nSituación TBAI,SituacionTBAI,120\n"
                                         "F.Operación,FechaOperacion,80\nDescripción Operación,DescripcionOperacion,"
                                         "150"),
                          DBGridF);
    DBGridF->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGridsDrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGridF->SetOnDblClick([this](TComponent *Sender) { DBGridDblClick(Sender); });

    // Adds an item to the submenu Padre when one is given, otherwise to Menu itself. An empty
    // Click leaves the item without a handler, as the separators and the "Ordenar Por" parent
    // need.
    const auto item = [this](TPopupMenu *Menu, TMenuItem *Padre, const QString &Nombre, const QString &Texto,
                             std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(Nombre);
        m->SetCaption(Texto);
        if (Click)
            m->SetOnClick(std::move(Click));
        if (Padre)
            Padre->Add(m);
        else
            Menu->Add(m);
        return m;
    };
    PopupMenuGrid = Add<TPopupMenu>(QStringLiteral("PopupMenuGrid"));
    item(PopupMenuGrid, nullptr, QStringLiteral("SeleccionarTodo"), QStringLiteral("Seleccionar todos los registros"),
         [this](TComponent *S) { SeleccionarTodoClick(S); });
    item(PopupMenuGrid, nullptr, QStringLiteral("DeseleccionarTodo"),
         QStringLiteral("Deseleccionar todos los registros"), [this](TComponent *S) { DeseleccionarTodoClick(S); });
    item(PopupMenuGrid, nullptr, QStringLiteral("IntercambiarSeleccion"), QStringLiteral("Invertir la selección"),
         [this](TComponent *S) { IntercambiarSeleccionClick(S); });
    item(PopupMenuGrid, nullptr, QStringLiteral("N1"), QStringLiteral("-"), {});
    item(PopupMenuGrid, nullptr, QStringLiteral("IrADocumentoSeleccionado"),
         QStringLiteral("Acceso al Documento Indicado"), [this](TComponent *S) { IrADocumentoSeleccionadoClick(S); });
    item(PopupMenuGrid, nullptr, QStringLiteral("N2"), QStringLiteral("-"), {});
    // Kept in a field because its entries are not fixed: CrearMenuOrdenacion fills it from the
    // grid columns and empties it again on each rebuild.
    OrdenarPorCampos =
        item(PopupMenuGrid, nullptr, QStringLiteral("OrdenarPorCampos"), QStringLiteral("Ordenar Por"), {});
    item(PopupMenuGrid, nullptr, QStringLiteral("CancelarOrdenacin1"), QStringLiteral("Cancelar Ordenación"),
         [this](TComponent *S) { CancelarOrdenacin1Click(S); });
    DBGridF->SetPopupMenu(PopupMenuGrid);

    PopupMenuSeleccionarSituacion = Add<TPopupMenu>(QStringLiteral("PopupMenuSeleccionarSituacion"));
    // The item names are keys, not just labels: SeleccionarSituacion looks up the situation by the
    // sender's name, so a name changed here must be changed there too.
    for (const auto &[nombre, texto] : QList<QPair<QString, QString>>{
             {QStringLiteral("SeleccionarPendientes"), QStringLiteral("Seleccionar Pendientes")},
             {QStringLiteral("SeleccionarEnviadaCorrectas"), QStringLiteral("Seleccionar Enviada Correctas")},
             {QStringLiteral("SeleccionarEnviadaIncorrectas"), QStringLiteral("Seleccionar Enviada Incorrectas")},
             {QStringLiteral("SeleccionarAnuladaCorrectas"), QStringLiteral("Seleccionar Anulada Correctas")},
             {QStringLiteral("SeleccionarAnuladaIncorrectas"), QStringLiteral("Seleccionar Anulada Incorrectas")}})
        item(PopupMenuSeleccionarSituacion, nullptr, nombre, texto, [this](TComponent *S) { SeleccionarSituacion(S); });

    PopupMenuFiltrarSituacion = Add<TPopupMenu>(QStringLiteral("PopupMenuFiltrarSituacion"));
    item(PopupMenuFiltrarSituacion, nullptr, QStringLiteral("ActivarRestriccionesFechaLimite"),
         QStringLiteral("Activar Restricciones de Fecha Límite"),
         [this](TComponent *S) { ActivarRestriccionesFechaLimiteClick(S); });
    item(PopupMenuFiltrarSituacion, nullptr, QStringLiteral("N3"), QStringLiteral("-"), {});
    // VerSoloClick compares these names literally to decide which filter items to check. They
    // start with "VerSolo", which keeps them out of ItemsFiltro.
    for (const auto &[nombre, texto] : QList<QPair<QString, QString>>{
             {QStringLiteral("VerSoloPendientes"), QStringLiteral("Ver Solo Pendientes")},
             {QStringLiteral("VerSoloNoCorrectas"), QStringLiteral("Ver Solo No Correctas")},
             {QStringLiteral("VerSoloParciales"), QStringLiteral("Ver Solo Parciales")},
             {QStringLiteral("VerSoloPendientesyNoCorrectas"), QStringLiteral("Ver Solo Pendientes y No Correctas")}})
        item(PopupMenuFiltrarSituacion, nullptr, nombre, texto, [this](TComponent *S) { VerSoloClick(S); });
    item(PopupMenuFiltrarSituacion, nullptr, QStringLiteral("N4"), QStringLiteral("-"), {});
    // The part of each name after "Filtrar_" is the situation word itself, read by PalabraFiltro.
    // A new situation needs just a new entry here, as long as its word has "-" where the name has
    // "_".
    for (const auto &[nombre, texto] : QList<QPair<QString, QString>>{
             {QStringLiteral("Filtrar_Pendiente"), QStringLiteral("Ver Pendientes")},
             {QStringLiteral("Filtrar_Anulada_Pendiente"), QStringLiteral("Ver Anuladas Pendientes")},
             {QStringLiteral("Filtrar_Enviado_Correcto"), QStringLiteral("Ver Enviadas Correctas")},
             {QStringLiteral("Filtrar_Enviado_Incorrecto"), QStringLiteral("Ver Enviadas Incorrectas")},
             {QStringLiteral("Filtrar_Enviado_Parcial"), QStringLiteral("Ver Enviadas Parciales")},
             {QStringLiteral("Filtrar_Modificado_Correcto"), QStringLiteral("Ver Modificadas Correctas")},
             {QStringLiteral("Filtrar_Modificado_Incorrecto"), QStringLiteral("Ver Modificadas Incorrectas")},
             {QStringLiteral("Filtrar_Modificado_Parcial"), QStringLiteral("Ver Modificadas Parciales")},
             {QStringLiteral("Filtrar_Anulado_Correcto"), QStringLiteral("Ver Anuladas Correctas")},
             {QStringLiteral("Filtrar_Anulado_Incorrecto"), QStringLiteral("Ver Anuladas Incorrectas")},
             {QStringLiteral("Filtrar_Anulado_Parcial"), QStringLiteral("Ver Anuladas Parciales")}})
        item(PopupMenuFiltrarSituacion, nullptr, nombre, texto, [this](TComponent *S) {
            FiltrarSituacion(S);
        })->SetChecked(false);

    // Hooked once the controls exist, since FormCreate goes on to use the query, the filter menu,
    // the order submenu and the test-mode label.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// Opens the first query and then shows the service mode and version in the status bar. The
// settings come from the TBAI section of the invoicing module's configuration; without that module
// the section is looked up in an empty text.
void TfTBAISRVE::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    InicializarConsulta();
    // Passed with today's date to FechaLimiteTBAI when the user turns on the date limit.
    Plazo = 4;
    const QString tbai = SeccionTexto(QStringLiteral("TBAI"),
                                      MDFacturacion ? MDFacturacion->ParametrosCfgOrganismoTributario() : QString());
    Version = ValorParametro(QStringLiteral("Version"), tbai);
    // Test mode needs exactly "Pruebas" here; another value, or none, is shown as normal mode in
    // dark green and without the "Modo Pruebas" text.
    const bool pruebas = ValorParametro(QStringLiteral("Modo"), tbai) == u"Pruebas";
    PanelPruebas->SetCaption((pruebas ? QStringLiteral("Modo Pruebas ") : QString()) + Version +
                             QStringLiteral("    "));
    PanelPruebas->setStyleSheet(QStringLiteral("color: ") +
                                ColorMejorado(pruebas ? QColor(Qt::red) : QColor(Qt::darkGreen)).name());
}

void TfTBAISRVE::FormClose(TComponent *, TCloseAction &Action)
{
    // Closing frees the form instead of hiding it, so the filters, the order and the marks are
    // lost and a new form starts from the defaults.
    Action = TCloseAction::caFree;
}

void TfTBAISRVE::FormActivate(TComponent *)
{
    update();
}

void TfTBAISRVE::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfTBAISRVE::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

// Returns "SI", "NO" or, for a key that was not marked yet, an empty text. Callers compare with
// "SI", so "NO" and empty both mean not selected.
QString TfTBAISRVE::Marca(const QString &Clave) const
{
    for (const auto &[clave, valor] : SeleccionF)
        if (clave == Clave)
            return valor;
    return {};
}

// Updates the entry in place or appends a new one, so a key appears at most once. Entries keep the
// order in which they were first added, and pbEnviar_DatosClick sends in that order.
void TfTBAISRVE::AsignarMarca(const QString &Clave, const QString &Valor)
{
    for (auto &[clave, valor] : SeleccionF)
        if (clave == Clave) {
            valor = Valor;
            return;
        }
    SeleccionF.append({Clave, Valor});
}

// Key of the row the query stands on, made from the invoice number and both situations; empty when
// the query is closed or has no rows. Marks are stored and looked up by this key, so both sides
// must take it from here.
QString TfTBAISRVE::ClaveActual() const
{
    if (!QryF->Active() || QryF->IsEmpty())
        return {};
    return ClaveFacturaTBAI(QryF->FieldByName(QStringLiteral("NumeroFactura"))->AsString(),
                            QryF->FieldByName(QStringLiteral("Situacion"))->AsString(),
                            QryF->FieldByName(QStringLiteral("SituacionTBAI"))->AsString());
}

// Walks the whole query and calls Fila with the query standing on each row, then goes back to the
// invoice that was current. Fila must not move, close or reopen the query, since the loop depends
// on its position. A closed query is left alone and Fila is not called.
void TfTBAISRVE::RecorrerFilas(const std::function<void(const QString &Clave, const QString &SituacionTBAI)> &Fila)
{
    if (!QryF->Active())
        return;
    const QString actual = QryF->IsEmpty() ? QString() : QryF->FieldByName(QStringLiteral("NumeroFactura"))->AsString();
    // Keeps the grid from following the cursor row by row during the walk. It must be matched by
    // EnableControls, which comes after Locate so that the grid shows just the final position.
    QryF->DisableControls();
    for (QryF->First(); !QryF->Eof(); QryF->Next())
        Fila(ClaveActual(), QryF->FieldByName(QStringLiteral("SituacionTBAI"))->AsString());
    if (!actual.isEmpty())
        QryF->Locate(QStringLiteral("NumeroFactura"), actual);
    QryF->EnableControls();
    // Clears the progress text that the callbacks leave in the status bar.
    MensajeEstado({});
}

// Paints over the cells of marked rows and leaves the others as they are. It relies on the query
// standing on the row being painted, because the mark is looked up through ClaveActual.
void TfTBAISRVE::DBGridsDrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    if (Marca(ClaveActual()) != u"SI")
        return;
    DBGridF->Canvas().Font().SetColor(ColorMejorado(Qt::red));
    // Column may be null or have no field; such a cell is drawn as an ordinary one.
    const TField *campo = Column ? Column->Field() : nullptr;
    if (campo && campo->FieldName() == u"Status") {
        // The Status cell is wiped before the arrow is drawn, so nothing painted there earlier
        // shows behind it.
        DBGridF->Canvas().FillRect(Rect);
        DBGridF->Canvas().TextRect(Rect, Rect.left() + 4, Rect.top() + 2, QStringLiteral("►"));
        return;
    }
    // Draws the cell again with the red font set above; setting the colour alone would not change
    // text that is already painted.
    DBGridF->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TfTBAISRVE::DBGridDblClick(TComponent *)
{
    const QString clave = ClaveActual();
    // An empty key means there is no row. Stopping here keeps an entry without an invoice out of
    // SeleccionF.
    if (clave.isEmpty())
        return;
    // A row without an entry counts as not selected, so the first double click stores "SI" and the
    // second "NO"; the entry stays in the list.
    AsignarMarca(clave, Marca(clave) == u"SI" ? QStringLiteral("NO") : QStringLiteral("SI"));
    RefrescarRejilla();
}

void TfTBAISRVE::SeleccionarTodoClick(TComponent *)
{
    // Emptied first, so the result is exactly the rows listed now; marks left over from an earlier
    // filter are dropped.
    SeleccionF.clear();
    RecorrerFilas([this](const QString &Clave, const QString &) {
        MensajeEstado(QStringLiteral("Seleccionando..") + Clave);
        AsignarMarca(Clave, QStringLiteral("SI"));
    });
    RefrescarRejilla();
}

void TfTBAISRVE::DeseleccionarTodoClick(TComponent *)
{
    SeleccionF.clear();
    RefrescarRejilla();
}

void TfTBAISRVE::IntercambiarSeleccionClick(TComponent *)
{
    // The same walk that rebuilds marks after a send, here with each mark reversed.
    RemarcarFilas(true);
}

// Adds the rows of one situation to the current selection. SeleccionF is not cleared, so choosing
// two situations one after the other selects both.
void TfTBAISRVE::SeleccionarSituacion(TComponent *Sender)
{
    static const QList<QPair<QString, QString>> palabras{
        {QStringLiteral("SeleccionarPendientes"), QStringLiteral("Pendiente")},
        {QStringLiteral("SeleccionarEnviadaCorrectas"), QStringLiteral("Enviado-Correcto")},
        {QStringLiteral("SeleccionarEnviadaIncorrectas"), QStringLiteral("Enviado-Incorrecto")},
        {QStringLiteral("SeleccionarAnuladaCorrectas"), QStringLiteral("Anulado-Correcto")},
        {QStringLiteral("SeleccionarAnuladaIncorrectas"), QStringLiteral("Anulado-Incorrecto")}};
    // Stays empty for a sender that is not in the table. No row is then marked, because a row's
    // empty situation is compared as "Pendiente" and not as empty text.
    QString palabra;
    for (const auto &[nombre, situacion] : palabras)
        if (Sender && Sender->Name() == nombre)
            palabra = situacion;
    RecorrerFilas([&](const QString &Clave, const QString &SituacionTBAI) {
        // An invoice without a SituacionTBAI counts as "Pendiente", so "Seleccionar Pendientes"
        // picks up both the empty value and the written word.
        if ((SituacionTBAI.isEmpty() ? QStringLiteral("Pendiente") : SituacionTBAI) != palabra)
            return;
        MensajeEstado(QStringLiteral("Seleccionando..") + Clave);
        AsignarMarca(Clave, QStringLiteral("SI"));
    });
    RefrescarRejilla();
}

void TfTBAISRVE::pbSeleccionar2_SituacionClick(TComponent *)
{
    // The button's lower left corner in screen coordinates, so the menu opens right below it.
    const QPoint punto = pbSeleccionar2_Situacion->mapToGlobal(QPoint(0, pbSeleccionar2_Situacion->height()));
    PopupMenuSeleccionarSituacion->Popup(punto.x(), punto.y());
}

void TfTBAISRVE::pbFiltrar2_SituacionesClick(TComponent *)
{
    const QPoint punto = pbFiltrar2_Situaciones->mapToGlobal(QPoint(0, pbFiltrar2_Situaciones->height()));
    PopupMenuFiltrarSituacion->Popup(punto.x(), punto.y());
}

// The items that stand for a situation, told by their name prefix. The date limit, the separators
// and the "VerSolo" shortcuts share the menu but are left out, so checking and reading filters
// cannot touch them.
QList<TMenuItem *> TfTBAISRVE::ItemsFiltro() const
{
    QList<TMenuItem *> items;
    for (int i = 0; i < PopupMenuFiltrarSituacion->Count(); ++i)
        if (PopupMenuFiltrarSituacion->Items(i)->Name().startsWith(QLatin1String("Filtrar_")))
            items << PopupMenuFiltrarSituacion->Items(i);
    return items;
}

// Sets each filter item from a comma-separated list of words, clearing those not in it. Whole
// words are compared: "Pendiente" alone does not check the item for "Anulada-Pendiente".
void TfTBAISRVE::MarcarFiltrosSituacion(const QString &Situaciones)
{
    const QStringList lista = Situaciones.split(u',', Qt::SkipEmptyParts);
    for (TMenuItem *item : ItemsFiltro())
        item->SetChecked(lista.contains(PalabraFiltro(item)));
}

// Rebuilds the situation filter from the checked items and runs the query again. A menu item as
// Sender is toggled first; VerSoloClick passes null because it has already set the checks.
void TfTBAISRVE::FiltrarSituacion(TComponent *Sender)
{
    if (auto *item = dynamic_cast<TMenuItem *>(Sender))
        item->SetChecked(!item->Checked());
    QStringList palabras;
    for (const TMenuItem *item : ItemsFiltro())
        if (item->Checked())
            palabras << PalabraFiltro(item);
    // Words follow the menu order, not the order of the clicks. Checking Enviado-Correcto and then
    // Pendiente gives "Pendiente,Enviado-Correcto".
    FiltroSituacionF = palabras.join(u',');
    AplicarFiltros();
}

// Replaces the whole set of checks with the one the shortcut stands for, judging each filter item
// by its name, and then applies it as if the user had checked them.
void TfTBAISRVE::VerSoloClick(TComponent *Sender)
{
    const QString nombre = Sender ? Sender->Name() : QString();
    for (TMenuItem *item : ItemsFiltro()) {
        const QString n = item->Name();
        const bool pendiente = n == u"Filtrar_Pendiente";
        bool marcar = false;
        if (nombre == u"VerSoloPendientes")
            marcar = pendiente || n == u"Filtrar_Anulada_Pendiente";
        else if (nombre == u"VerSoloNoCorrectas")
            marcar = n.endsWith(QLatin1String("Incorrecto"));
        else if (nombre == u"VerSoloPendientesyNoCorrectas")
            marcar = pendiente || n.endsWith(QLatin1String("Incorrecto"));
        else if (nombre == u"VerSoloParciales")
            marcar = pendiente || n.endsWith(QLatin1String("Parcial"));
        item->SetChecked(marcar);
    }
    // Null, so that no item is toggled and the checks just set are taken as they are.
    FiltrarSituacion(nullptr);
}

// Returns the WHERE clause for the stored restrictions, "Cancelar" to stop, or an empty text once
// the user has agreed to see all the data. Callers must test for "Cancelar" before using the
// result as SQL.
QString TfTBAISRVE::ObtenerClausulaWHERE(const QString &NombreTabla, QString &Valores, const QString &Opciones)
{
    const QString clausula = ModuloDatos->GetClausulaWHERETabla(NombreTabla, Valores, {}, Opciones);
    if (!clausula.isEmpty())
        return clausula;
    QString respuesta;
    // "NO" is the preset answer; the unrestricted query goes ahead just when the reply is
    // something else.
    MensajeConfirmacion(QStringLiteral("No ha realizado ninguna restricción de valores. ¿Desea continuar y presentar "
                                       "todos los datos disponibles?"),
                        QStringLiteral("NO"), respuesta);
    return respuesta == u"NO" ? QStringLiteral("Cancelar") : QString();
}

// Sets the default restrictions, situations and order and opens the query with them. If the query
// is already open it only brings the menus back in line with the stored filter and order.
void TfTBAISRVE::InicializarConsulta()
{
    if (QryF->Active()) {
        MarcarFiltrosSituacion(FiltroSituacionF);
        CrearMenuOrdenacion(OrdenacionF);
        return;
    }
    // Uses the Name=from|to form that ActivarRestriccionesFechaLimiteClick also writes for the
    // date, with both ends filled in.
    ValoresPreseleccionF = QStringLiteral("FirmaFactura=!|") + QString(100, u'z');
    FiltroSituacionF = SituacionesIniciales;
    MarcarFiltrosSituacion(FiltroSituacionF);
    // Asked of the module directly and not through ObtenerClausulaWHERE, so opening the form does
    // not raise the question about having no restrictions.
    const QString condicion = ModuloDatos->GetClausulaWHERETabla(QStringLiteral("FACTURA"), ValoresPreseleccionF, {},
                                                                 QStringLiteral("SinInterfaz,FormatoINI"));
    if (condicion == u"Cancelar")
        return;
    OrdenacionF = QStringLiteral("Fecha ASC");
    CrearMenuOrdenacion(OrdenacionF);
    ConsultarFacturas(condicion, FiltroSituacionF, OrdenacionF);
}

// Reopens the query for a condition, a list of situations and an order, and tries to stay on the
// same invoice. "Cancelar" returns before anything is closed, so the rows on screen remain.
void TfTBAISRVE::ConsultarFacturas(const QString &Condicion, const QString &Situaciones, const QString &Orden)
{
    if (Condicion == u"Cancelar")
        return;
    QString orden = Orden;
    // An empty order falls back to "Fecha ASC". The default is also stored and the submenu
    // rebuilt, so that its check marks agree with the order really used.
    if (orden.isEmpty()) {
        orden = QStringLiteral("Fecha ASC");
        OrdenacionF = orden;
        CrearMenuOrdenacion(orden);
    }
    // Read before Close, while the row is still available; used after reopening to return to the
    // invoice.
    const QString actual =
        QryF->Active() && !QryF->IsEmpty() ? QryF->FieldByName(QStringLiteral("NumeroFactura"))->AsString() : QString();
    QryF->Close();
    QString sentencia = SentenciaFacturasTBAI(CondicionFacturasTBAI(Condicion, Situaciones), orden);
    // Adds the empty Status column that the grid expects. The search text must match the start of
    // the statement from SentenciaFacturasTBAI exactly, blank included; otherwise nothing is
    // replaced and the arrow column has no field.
    sentencia.replace(QStringLiteral("SELECT D.*, "), QStringLiteral("SELECT D.*, '' AS Status, "));
    QryF->SetSQL(sentencia);
    if (EjecutarQuery(*QryF, QStringLiteral("Open")) && !actual.isEmpty())
        QryF->Locate(QStringLiteral("NumeroFactura"), actual);
}

// Common end of the filter and order handlers: they store their change first and then call this,
// which reads the stored restrictions, situations and order. The restrictions are taken as they
// stand, with the SinInterfaz option.
void TfTBAISRVE::AplicarFiltros()
{
    ConsultarFacturas(
        ObtenerClausulaWHERE(QStringLiteral("FACTURA"), ValoresPreseleccionF, QStringLiteral("SinInterfaz,FormatoINI")),
        FiltroSituacionF, OrdenacionF);
}

void TfTBAISRVE::pbFiltrar_CamposClick(TComponent *)
{
    // Without SinInterfaz, unlike the other calls. The clause is used here just to detect a
    // cancel; the restrictions are kept in ValoresPreseleccionF, from which AplicarFiltros builds
    // the clause again.
    if (ObtenerClausulaWHERE(QStringLiteral("FACTURA"), ValoresPreseleccionF, QStringLiteral("FormatoINI")) !=
        u"Cancelar")
        AplicarFiltros();
}

void TfTBAISRVE::ActivarRestriccionesFechaLimiteClick(TComponent *)
{
    // Keeps the lower date and replaces the upper one: a restriction "A|B" becomes "A|limit". With
    // no lower date the part before the "|" stays empty.
    const QString desde = ValorParametro(QStringLiteral("Fecha"), ValoresPreseleccionF).section(u'|', 0, 0);
    AsignarValorParametro(QStringLiteral("Fecha"),
                          desde + u'|' + FechaLimiteTBAI(Clock::Today(), Plazo).toString(QStringLiteral("dd/MM/yyyy")),
                          ValoresPreseleccionF);
    AplicarFiltros();
}

// Rebuilds the "Ordenar Por" submenu with an ascending and a descending item per grid column,
// checking those present in Orden, a list such as "Fecha ASC,TotalFactura DESC".
void TfTBAISRVE::CrearMenuOrdenacion(const QString &Orden)
{
    // Deleting an item takes it out of the submenu, so the count drops and index 0 is the next
    // one; the loop relies on this to end.
    while (OrdenarPorCampos->Count() > 0)
        delete OrdenarPorCampos->Items(0);
    // Commas at both ends allow a search for whole terms: ",Fecha ASC," is not found in
    // ",FechaOperacion ASC,", and the first and last terms match like the rest.
    const QString orden = u',' + Orden + u',';
    bool primera = true;
    // Starts at 1 to pass over the Status column, which comes first; the test by name below also
    // skips it at another position.
    for (int i = 1; i < DBGridF->Columns().Count(); ++i) {
        const TColumn *columna = DBGridF->Columns().Items(i);
        if (columna->FieldName() == u"Status")
            continue;
        if (!primera) {
            // Separators get no name, which is how Ordenar tells them from the sort items.
            auto *separador = new TMenuItem(this);
            separador->SetCaption(QStringLiteral("-"));
            OrdenarPorCampos->Add(separador);
        }
        primera = false;
        for (const QString &sentido : {QStringLiteral("ASC"), QStringLiteral("DESC")}) {
            auto *item = new TMenuItem(this);
            // Ordenar reads the field and direction back from this name, as in
            // "TotalFactura_DESC". It cuts at the first "_", so a field shown in the grid must not
            // have "_" in its own name.
            item->SetName(columna->FieldName() + u'_' + sentido);
            item->SetCaption(columna->Title().Caption() +
                             (sentido == u"ASC" ? QStringLiteral(" Ascendente") : QStringLiteral(" Descendente")));
            item->SetChecked(orden.contains(u',' + columna->FieldName() + u' ' + sentido + u','));
            item->SetOnClick([this](TComponent *S) { Ordenar(S); });
            OrdenarPorCampos->Add(item);
        }
    }
}

// Toggles one sort item and builds the order from all the checked ones. The terms follow the grid
// columns, not the clicks: with Fecha_ASC checked, choosing TotalFactura_DESC gives "Fecha
// ASC,TotalFactura DESC".
void TfTBAISRVE::Ordenar(TComponent *Sender)
{
    auto *elegido = dynamic_cast<TMenuItem *>(Sender);
    if (!elegido)
        return;
    const QString campo = elegido->Name().section(u'_', 0, 0);
    for (int i = 0; i < OrdenarPorCampos->Count(); ++i) {
        TMenuItem *item = OrdenarPorCampos->Items(i);
        // Clears the opposite direction of the same field, so a field cannot enter the order
        // twice. With Fecha_ASC checked, choosing Fecha_DESC leaves "Fecha DESC".
        if (item != elegido && !item->Name().isEmpty() && item->Name().section(u'_', 0, 0) == campo)
            item->SetChecked(false);
    }
    elegido->SetChecked(!elegido->Checked());
    QStringList orden;
    for (int i = 0; i < OrdenarPorCampos->Count(); ++i)
        if (TMenuItem *item = OrdenarPorCampos->Items(i); !item->Name().isEmpty() && item->Checked())
            orden << QString(item->Name()).replace(u'_', u' ');
    // Empty when the last checked item was just cleared; ConsultarFacturas then puts the default
    // order back.
    OrdenacionF = orden.join(u',');
    AplicarFiltros();
}

void TfTBAISRVE::CancelarOrdenacin1Click(TComponent *)
{
    // Clearing is enough: ConsultarFacturas reads an empty order as "Fecha ASC" and checks that
    // item in the submenu.
    OrdenacionF.clear();
    AplicarFiltros();
}

// Sends the marked invoices one by one after the transaction check and a confirmation, shows the
// replies together, then reloads the grid and the marks.
void TfTBAISRVE::pbEnviar_DatosClick(TComponent *)
{
    if (!CheckHayTransaccionActivaNOK())
        return;
    QString respuesta;
    MensajeConfirmacion(
        QStringLiteral("El envío de datos de facturas al servicio comenzará ahora. ¿Está seguro de continuar?"),
        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    QStringList claves;
    for (const auto &[clave, valor] : SeleccionF)
        if (valor == u"SI")
            claves << clave;
    if (claves.isEmpty()) {
        MensajeInformacion(QStringLiteral("No hay facturas seleccionados para enviar"));
        return;
    }
    MensajeEstado(QStringLiteral("Enviando datos al servicio..."));
    QStringList respuestas;
    for (const QString &clave : claves) {
        // The invoice number is the part of the key before the first "|". The situations in the
        // key are not used, as they date from when the row was marked.
        const QString numero = clave.section(u'|', 0, 0);
        // Read again from the table, so the action is chosen by the invoice's present state and
        // not by what the grid showed. An invoice that is no longer there is skipped.
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT Situacion, SituacionTBAI FROM FACTURA WHERE NumeroFactura = ?"), {numero});
        if (fila.isEmpty())
            continue;
        const QString accion = AccionEnvioTBAI(fila.value(QStringLiteral("Situacion")).toString().trimmed(),
                                               fila.value(QStringLiteral("SituacionTBAI")).toString().trimmed());
        // An empty action means there is nothing to send for this pair of situations; the invoice
        // is passed over without a line in the replies.
        if (accion.isEmpty() || !MDTicketBAI)
            continue;
        // One "number|reply" line per invoice, so that the joined message still tells which
        // invoice each reply belongs to.
        respuestas << numero + u'|' + MDTicketBAI->EnviarTicketBAI(numero.toInt(), accion);
    }
    respuestas.removeAll(QString());
    MensajeEstado({});
    if (!respuestas.isEmpty())
        TMDTicketBAI::MostrarMsgEnviarTicketBAI(respuestas.join(QStringLiteral("\r\n")));
    // Must come before the marks are rebuilt: RemarcarFilas walks the query and has to see the
    // situations as they are after the send.
    AplicarFiltros();
    RemarcarFilas(false);
}

// Rebuilds SeleccionF from the rows listed now, keeping or reversing each mark. Every listed row
// ends with "SI" or "NO", and entries for rows not listed are dropped; with the query closed the
// list ends up empty.
void TfTBAISRVE::RemarcarFilas(bool Invertir)
{
    // A copy, since the list is cleared next and refilled during the walk while the old marks are
    // still being looked up.
    const QList<QPair<QString, QString>> anterior = SeleccionF;
    SeleccionF.clear();
    RecorrerFilas([&](const QString &Clave, const QString &) {
        MensajeEstado(QStringLiteral("Procesando..") + Clave);
        bool marcada = false;
        for (const auto &[clave, valor] : anterior)
            marcada = marcada || (clave == Clave && valor == u"SI");
        // Different from Invertir means selected: a marked row gives "SI" when keeping and "NO"
        // when inverting, and an unmarked row the reverse.
        AsignarMarca(Clave, marcada != Invertir ? QStringLiteral("SI") : QStringLiteral("NO"));
    });
    RefrescarRejilla();
}

// Opens the invoice history form on the current row's invoice. It does nothing without a row,
// without the user's access to that program, or when the form class is not registered.
void TfTBAISRVE::IrADocumentoSeleccionadoClick(TComponent *)
{
    if (!QryF->Active() || QryF->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Histórico de Facturas")))
        return;
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fFACTHFAC"));
    if (!clase)
        return;
    TForm *form = nullptr;
    LlamarPrograma(clase, form, QStringLiteral("fFACTHFAC"), QStringLiteral("Create"));
    auto *tabla = form ? dynamic_cast<TDataSet *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    // A form without a Table1 dataset, or one that cannot find the invoice, is closed again rather
    // than left open on some other record.
    if (!tabla ||
        !tabla->Locate(QStringLiteral("NumeroFactura"), QryF->FieldByName(QStringLiteral("NumeroFactura"))->Value()))
        CerrarForm(form);
}

void TfTBAISRVE::pbImprimirClick(TComponent *)
{
    // Hands over the grid's own query, so the listing follows the current filter and order; the
    // marks are not part of it.
    ListadoProgramableDataSet(QryF, QStringLiteral("TBAI.Facturas"), QStringLiteral("TBAI Facturas"));
}

void TfTBAISRVE::pbSalirClick(TComponent *)
{
    Close();
}

void TfTBAISRVE::MensajeEstado(const QString &Texto)
{
    StatusBar1->SetSimpleText(Texto);
    // Painted at once: the loops that report progress do not return to the event loop, so a normal
    // update would show nothing until they had finished.
    StatusBar1->repaint();
}

void TfTBAISRVE::RefrescarRejilla()
{
    // Marks are not part of the query, so changing them causes no data event; the grid has to be
    // told to paint again.
    DBGridF->View()->viewport()->update();
}

} // namespace qvn
