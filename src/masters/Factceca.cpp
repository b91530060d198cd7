/*
 * Shows and edits the terms agreed for customer-article pairs: the master's code is typed in the
 * edit and each grid row is a record of the other side. Loading fills a temporary table of the
 * window through one SQL statement, with the pair's own term where there is one and the article's
 * value elsewhere. Posting a row of that table writes the differences back to the head row, while
 * the bands in the lower grid report their changes to it. The base class keeps the window,
 * navigation and transaction; TfFACTCECA supplies tables, SQL and the rule of what is kept.
 */
#include "Factceca.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Redondeo.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/DeclaracionMaestro.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/EspecificacionesCliente.h>

#include <QApplication>

namespace qvn {

// Layout of the temporary table. The plain columns hold the value in force for the pair, and the
// ART ones hold the article's own value for comparison. DibujarCelda finds the second by putting
// ART before the first's name, and EscribirFila matches the plain ones by name with the head
// table. SentenciaCarga inserts into these same names, so a column added or renamed has to change
// in both places.
const QString EstructuraEspecificacionesCliente = QStringLiteral("Tabla Temporal\r\n"
                                                                 "/C/1/Codigo/ftString/30/*\r\n"
                                                                 "/C/2/Descripcion/ftString/40/\r\n"
                                                                 "/C/3/CodigoAlternativo/ftString/30/\r\n"
                                                                 "/C/4/DescripcionAmpliada/ftMemo/10/\r\n"
                                                                 "/C/5/CuentaVentas/ftString/10/\r\n"
                                                                 "/C/6/NumeroPlano/ftString/30/\r\n"
                                                                 "/C/7/Version/ftString/20/\r\n"
                                                                 "/C/8/PrecioVenta/ftFloat/0/\r\n"
                                                                 "/C/9/DtoLinea1/ftFloat/0/\r\n"
                                                                 "/C/10/DtoLinea2/ftFloat/0/\r\n"
                                                                 "/C/11/DtoLinea3/ftFloat/0/\r\n"
                                                                 "/C/12/HayEspecificacion/ftString/2/\r\n"
                                                                 "/C/13/HayEspecificacionRango/ftString/2/\r\n"
                                                                 "/C/14/EmitirCertificadoCalidad/ftString/2/\r\n"
                                                                 "/C/15/Comision/ftFloat/0/\r\n"
                                                                 "/C/16/RangosPorLoteOptimo/ftString/2/\r\n"
                                                                 "/C/17/EsPrecioNeto/ftString/2/\r\n"
                                                                 "/C/18/NombreCliente/ftString/100/\r\n"
                                                                 "/C/19/ARTDescripcion/ftString/40/\r\n"
                                                                 "/C/20/ARTCodigoAlternativo/ftString/30/\r\n"
                                                                 "/C/21/ARTDescripcionAmpliada/ftMemo/10/\r\n"
                                                                 "/C/22/ARTCuentaVentas/ftString/10/\r\n"
                                                                 "/C/23/ARTNumeroPlano/ftString/30/\r\n"
                                                                 "/C/24/ARTVersion/ftString/20/\r\n"
                                                                 "/C/25/ARTPrecioVenta/ftFloat/0/\r\n"
                                                                 "/C/26/ARTDtoLinea1/ftFloat/0/\r\n"
                                                                 "/C/27/ARTDtoLinea2/ftFloat/0/\r\n"
                                                                 "/C/28/ARTDtoLinea3/ftFloat/0/\r\n"
                                                                 "/C/29/ARTEmitirCertificadoCalidad/ftString/2/\r\n"
                                                                 "/C/30/ARTComision/ftFloat/0/\r\n"
                                                                 "/C/31/ARTRangosPorLoteOptimo/ftString/2/\r\n"
                                                                 "/C/32/ARTEsPrecioNeto/ftString/2/\r\n"
                                                                 "/I/1/<Primary>/Codigo");

namespace {

// Display mask given to the float fields of the temporary table and of the bands; it changes what
// is shown, not what is stored.
const QString Formato = QStringLiteral("#,###.##");

// Decides how a value is treated throughout: these types are compared as decimals and drawn to the
// right, and any other type is compared as text.
bool EsNumerico(const TField *Campo)
{
    switch (Campo->DataType()) {
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftCurrency:
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
        return true;
    default:
        return false;
    }
}

bool EsMemo(const TField *Campo)
{
    return Campo->DataType() == TFieldType::ftMemo || Campo->DataType() == TFieldType::ftWideMemo;
}

// A cell holds a value unless it is Null or an empty text (a 0 is a value).
bool CeldaVacia(const TField *Campo)
{
    return Campo->IsNull() || (!EsNumerico(Campo) && Campo->AsString().isEmpty());
}

// The one test of whether two numbers differ, shared by writing and drawing. It looks at the
// difference, so 12.5 against 12.50 gives 0 and counts as equal.
bool Difiere(const Decimal &A, const Decimal &B)
{
    return !EsCero(A - B);
}

// The chosen row's key value of a search, empty when cancelled.
QString ClaveBuscada(const QString &Tabla, const QString &Filtro)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return {};
    const QVariant elegido =
        Filtro.isEmpty() ? busqueda->BuscarDato(Tabla, 0, {}) : busqueda->BuscarDatoFiltrado(Tabla, 0, Filtro, {});
    // The search may return a compound key as a list; the last part is taken as the code.
    const QStringList clave = elegido.toStringList();
    return elegido.isNull() || clave.isEmpty() ? QString() : clave.back().trimmed();
}

} // namespace

// ---- what both grids share --------------------------------------------------------

TFormEspecificacionRejilla::TFormEspecificacionRejilla(TComponent *AOwner, const QString &Nombre)
    : TForm(AOwner, Nombre)
{
    // Only the window's own properties are set here. The components wait for the derived
    // constructor, because a base constructor cannot reach the overrides that name the tables.
    SetFormStyle(TFormStyle::fsMDIChild);
    SetPosition(TPosition::poMainFormCenter);
    // The form sees each key before the focused control does, which the shortcuts in the OnKeyDown
    // handler depend on.
    SetKeyPreview(true);
    SetClientSize(760, 460);
}

// Window numbers in use, shared by every grid window of the process. FormCreate takes one and the
// destructor gives it back, so a number is free again once its window is gone.
QSet<int> &TFormEspecificacionRejilla::VentanasAbiertas()
{
    static QSet<int> numeros;
    return numeros;
}

TFormEspecificacionRejilla::~TFormEspecificacionRejilla()
{
    // FormCreate takes a number only after its tables have opened, so a window that got no further
    // has none to give back.
    if (numeroVentana_ >= 0)
        VentanasAbiertas().remove(numeroVentana_);
    // No handler may run on what the destruction has taken away.
    if (DSDetalle) {
        // Closing the tables or losing the focus during destruction would otherwise fire these
        // handlers, which use the edit, the grids and the derived class's overrides.
        DSDetalle->SetOnDataChange(nullptr);
        EditCodigoMaestro->SetOnExit(nullptr);
        DBGrid2->SetOnExit(nullptr);
        EspecificacionRango->SetAfterPost(nullptr);
        EspecificacionRango->SetAfterDelete(nullptr);
    }
    // The temporary table lives as long as the window.
    try {
        // The filter and BeforePost go first, so that closing the table neither filters nor writes
        // a row back. An error here is swallowed, because an exception must not leave a
        // destructor.
        if (Temporal) {
            Temporal->SetOnFilterRecord(nullptr);
            Temporal->SetBeforePost(nullptr);
            Temporal->Close();
            if (!Temporal->TableName().isEmpty())
                Temporal->DeleteTable();
        }
    } catch (...) {
    }
}

// Builds all tables, sources and controls. It calls overrides such as TablaMaestro and
// TablaCabecera, so it has to run from the derived constructor, before anything touches DBGrid1 or
// the buttons.
void TFormEspecificacionRejilla::CrearComponentes()
{
    const auto tabla = [this](const char *Nombre, const QString &Tabla) {
        return Add<TQVNTable>(QString::fromUtf8(Nombre), [&Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(Tabla);
        });
    };
    // Its table follows the mode, once the mode's button exists.
    Maestro = tabla("Maestro", QString());
    // The master is only stepped through and looked up here, never written.
    Maestro->SetReadOnly(true);
    Especificacion = tabla("Especificacion", TablaCabecera());
    EspecificacionRango = tabla("EspecificacionRango", TablaBandas());
    EspecificacionRango->SetOnNewRecord([this](TDataSet *DataSet) { EspecificacionRangoNewRecord(DataSet); });
    // Adding, changing or deleting a band alters the row's band flag, so both events end in
    // BandaCambiada.
    EspecificacionRango->SetAfterPost([this](TDataSet *) { BandaCambiada(); });
    EspecificacionRango->SetAfterDelete([this](TDataSet *) { BandaCambiada(); });
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    // The rows of the grid are the records of the other table, so the user can neither add nor
    // remove one. Abort cancels silently, without an error message. The load is not affected,
    // since it inserts by SQL and not through this dataset.
    Temporal->SetBeforeInsert([](TDataSet *) { Abort(); });
    Temporal->SetBeforeDelete([](TDataSet *) { Abort(); });
    Temporal->SetBeforePost([this](TDataSet *DataSet) { TemporalBeforePost(DataSet); });
    // Runs on every opening, so the format is there again after the filter button closes and
    // reopens the table.
    Temporal->SetAfterOpen([](TDataSet *DataSet) {
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            if (DataSet->Fields(i)->DataType() == TFieldType::ftFloat)
                DataSet->Fields(i)->SetDisplayFormat(Formato);
    });
    EspecificacionRango->SetAfterOpen([](TDataSet *DataSet) {
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            if (DataSet->Fields(i)->DataType() == TFieldType::ftFloat)
                DataSet->Fields(i)->SetDisplayFormat(Formato);
    });
    // Moving to another row of the temporary table is what brings the head row and the bands of
    // the new pair into view.
    DSDetalle = Add<TQVNDataSource>(QStringLiteral("DSDetalle"), [this](TQVNDataSource &d) {
        d.SetDataSet(Temporal);
        d.SetOnDataChange([this](TDataSource *, TField *Field) {
            // A change of row, not of a cell.
            if (!Field)
                SincronizarDetalle();
        });
    });
    DSEspecificacionRango = Add<TQVNDataSource>(QStringLiteral("DSEspecificacionRango"),
                                                [this](TQVNDataSource &d) { d.SetDataSet(EspecificacionRango); });

    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    // One entry for each toggle button. The member pointer lets the loop below create the button
    // and store it in its own field.
    const struct
    {
        const char *nombre, *hint;
        TSpeedButton *TFormEspecificacionRejilla::*miembro;
        QStyle::StandardPixmap glifo;
    } botones[] = {
        {"pbGrid_Zoom", "Activar/Desactivar el zoom de rejilla", &TFormEspecificacionRejilla::pbGrid_Zoom,
         QStyle::SP_TitleBarMaxButton},
        {"pbConmutar_ModoArticuloCliente", "Activar/Desactivar el Modo Artículo/Cliente",
         &TFormEspecificacionRejilla::pbConmutar_ModoArticuloCliente, QStyle::SP_BrowserReload},
        {"pbFiltrar_SoloEspecificaciones", "Ver/No Ver Solo Especificaciones",
         &TFormEspecificacionRejilla::pbFiltrar_SoloEspecificaciones, QStyle::SP_FileDialogContentsView},
    };
    int x = 4;
    for (const auto &b : botones) {
        this->*b.miembro =
            Add<TSpeedButton>(PanelControl, QString::fromUtf8(b.nombre), TBounds{x, 2, 26, 26}, [&b](TSpeedButton &s) {
                s.SetHint(QString::fromUtf8(b.hint));
                s.setCheckable(true);
                s.setAutoRaise(true);
                s.SetGlyph(s.style()->standardIcon(b.glifo).pixmap(16, 16));
            });
        x += 28;
    }
    // The zoom starts down, so the click that FormCreate simulates hides the band panel.
    pbGrid_Zoom->SetDown(true);
    Maestro->SetTableName(TablaMaestro());
    pbSalir = Add<TSpeedButton>(PanelControl, QStringLiteral("pbSalir"), TBounds{0, 2, 80, 26}, [](TSpeedButton &s) {
        s.SetCaption(QStringLiteral("&Salir"));
        s.setFocusPolicy(Qt::StrongFocus);
    });
    pbSalir->SetOnClick([this](TComponent *) { Close(); });
    // The exit button stays at the right edge and the description takes the width left over, with
    // a margin of 4 pixels each.
    SetOnResize([this](TComponent *) {
        pbSalir->SetLeft(PanelControl->Width() - pbSalir->Width() - 4);
        EditDescripcionMaestro->SetWidth(PanelMaestro->Width() - EditDescripcionMaestro->Left() - 4);
    });
    pbGrid_Zoom->SetOnClick([this](TComponent *Sender) { pbGrid_ZoomClick(Sender); });
    pbConmutar_ModoArticuloCliente->SetOnClick([this](TComponent *Sender) { CargarEspecificaciones(Sender); });
    pbFiltrar_SoloEspecificaciones->SetOnClick(
        [this](TComponent *Sender) { pbFiltrar_SoloEspecificacionesClick(Sender); });

    PanelMaestro = Add<TPanel>(this, QStringLiteral("PanelMaestro"), TAlign::alTop, [](TPanel &p) { p.SetHeight(34); });
    LBMaestro = Add<TLabel>(PanelMaestro, QStringLiteral("LBMaestro"), TBounds{8, 9, 110, 17}, [](TLabel &l) {
        QFont fuente = l.Font();
        fuente.setBold(true);
        l.SetFont(fuente);
    });
    EditCodigoMaestro = Add<TEdit>(PanelMaestro, QStringLiteral("EditCodigoMaestro"), TBounds{120, 5, 130, 23});
    // Leaving the edit is what loads a typed code; there is no separate load button.
    EditCodigoMaestro->SetOnExit([this](TComponent *Sender) { EditCodigoMaestroExit(Sender); });
    EditCodigoMaestro->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    SpinButton1 = Add<TSpinButton>(PanelMaestro, QStringLiteral("SpinButton1"), TBounds{252, 5, 16, 23});
    SpinButton1->SetOnUpClick([this](TComponent *Sender) { SpinButton1UpClick(Sender); });
    SpinButton1->SetOnDownClick([this](TComponent *Sender) { SpinButton1DownClick(Sender); });
    EditDescripcionMaestro =
        Add<TEdit>(PanelMaestro, QStringLiteral("EditDescripcionMaestro"), TBounds{272, 5, 400, 23}, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setFocusPolicy(Qt::NoFocus);
            e.SetColor(e.palette().color(QPalette::Button));
        });

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    P3 = Add<TPanel>(this, QStringLiteral("P3"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(83); });
    P2 = Add<TPanel>(this, QStringLiteral("P2"), TAlign::alClient);
    DBGrid1 = Add<TQVNDBGrid>(P2, QStringLiteral("DBGrid1"), TAlign::alClient,
                              [this](TQVNDBGrid &g) { g.SetDataSource(DSDetalle); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGrid2 = Add<TQVNDBGrid>(P3, QStringLiteral("DBGrid2"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetDataSource(DSEspecificacionRango);
        for (const auto &[campo, titulo] :
             std::initializer_list<std::pair<const char *, const char *>>{{"DesdeFecha", "Desde Fecha"},
                                                                          {"HastaFecha", "Hasta Fecha"},
                                                                          {"DesdeCantidad", "Desde Cantidad"},
                                                                          {"HastaCantidad", "Hasta Cantidad"},
                                                                          {"PrecioVenta", "Precio Venta"},
                                                                          {"DtoLinea1", "%-Dto 1"},
                                                                          {"DtoLinea2", "%-Dto 2"},
                                                                          {"DtoLinea3", "%-Dto 3"},
                                                                          {"Comision", "Comisión"}}) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QString::fromUtf8(campo));
            columna->Title().SetCaption(QString::fromUtf8(titulo));
        }
    });
    DBGrid2->SetOnExit([this](TComponent *Sender) { DBGrid2Exit(Sender); });
    CrearPopup();

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnActivate([this](TComponent *) { update(); });
    // Closing frees the form, and with it runs the destructor that drops the temporary table and
    // releases the window number.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    // The popup menu's shortcuts have the first say; the standard key handling gets the key only
    // when no menu item took it.
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        if (!AtajoMenuEmergente(*PopupMenu1, Key, Shift))
            FormKeyDownStandard(this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { FormKeyPressStandard(this, Key); });
}

void TFormEspecificacionRejilla::CrearPopup()
{
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // Counts the separators so that each gets a name of its own: N1, N2 and so on.
    int separadores = 0;
    const auto item = [this](const char *Nombre, const char *Texto, std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(QString::fromUtf8(Nombre));
        m->SetCaption(QString::fromUtf8(Texto));
        m->SetOnClick(std::move(Click));
        PopupMenu1->Add(m);
        return m;
    };
    const auto separador = [&] {
        auto *s = Add<TMenuItem>(QStringLiteral("N") + QString::number(++separadores));
        s->SetCaption(QStringLiteral("-"));
        PopupMenu1->Add(s);
    };
    item("FiltrarRegistros1", "&Filtrar Registros...", [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); },
                            {.Atajos = true});
    separador();
    TMenuItem *ir = item("IrAUnRegistro", "Ir a un Registro (&Buscar)...",
                         [this](TComponent *Sender) { IrAUnRegistroClick(Sender); });
    ir->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_B));
    separador();
    item("InicializarelValordeTodalaColumna1", "I&nicializar el Valor de Toda la Columna",
         [this](TComponent *Sender) { InicializarelValordeTodalaColumna1Click(Sender); });
    item("AsignarValoraTodalaColumna1", "Asignar &Valor a Toda la Columna...",
         [this](TComponent *Sender) { AsignarValoraTodalaColumna1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);
}

// Opens the form's tables, creates the window's temporary table and leaves an empty grid with the
// focus on the code. If the tables cannot be opened it stops before creating anything, and the
// window number stays untaken.
void TFormEspecificacionRejilla::FormCreate(TComponent *)
{
    SetFormDimensionStd(this, QString());
    if (!AbrirTablasForm(this))
        return;
    // Each open grid of the process has its own table: the lowest number no other one holds.
    numeroVentana_ = 0;
    // With windows 0 and 2 open the next one takes 1, the first gap.
    while (VentanasAbiertas().contains(numeroVentana_))
        ++numeroVentana_;
    VentanasAbiertas().insert(numeroVentana_);
    // The user's code and the window number together name the table: a user 7 with two windows
    // gets the suffixes 7_0 and 7_1, so neither window overwrites the other's rows.
    CreacionTablaOK(*Temporal, EstructuraTemporal(),
                    SesionAplicacion.CodigoUsuario + QStringLiteral("_") + QString::number(numeroVentana_));
    pbGrid_ZoomClick(pbGrid_Zoom);
    // Matches the empty edit, so leaving it without typing loads nothing.
    CodigoMaestroAnt.clear();
    Titulos(false);
    EditCodigoMaestro->SetFocus();
}

// The button's state is the mode itself: down, an article is the master and the rows are
// customers; up, a customer is the master and the rows are articles.
bool TFormEspecificacionRejilla::ModoArticulo() const
{
    return pbConmutar_ModoArticuloCliente->Down();
}

// The pair of the current row, always as customer and then article, whatever the mode. Customer 12
// in the edit with row A1, or article A1 in the edit with row 12, both give (12, A1). The row's
// half is empty while the temporary table is closed.
QPair<QString, QString> TFormEspecificacionRejilla::Pareja() const
{
    const QString codigo = Temporal->Active() ? Temporal->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
    const QString maestro = EditCodigoMaestro->Text().trimmed();
    return ModoArticulo() ? qMakePair(codigo, maestro) : qMakePair(maestro, codigo);
}

QString TFormEspecificacionRejilla::Literal(const QString &Texto)
{
    return Entrecomillar(Texto);
}

// The name as database.dbo.table, with dbo. added only when it is not already there. Qualified
// like this, the load statement finds the table whatever the current database of the connection
// that runs it.
QString TFormEspecificacionRejilla::TablaTemporalGeneral() const
{
    const QString nombre = Temporal->TableName();
    const QString base = Temporal->Database() ? Temporal->Database()->DatabaseName() : QString();
    return base + u'.' +
           (nombre.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive) ? nombre : QStringLiteral("dbo.") + nombre);
}

// Drives the progress message: callers pass ON to begin, an empty function to change the text and
// OFF to end. Both users of ON send OFF from a scope guard, so an exception does not leave the
// message on screen.
void TFormEspecificacionRejilla::Progreso(const QString &Funcion, const QString &Texto)
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(Funcion, QStringLiteral("Progreso"), Texto);
}

// Asks before a whole column is left blank. The answer starts as NO, and nothing but SI is taken
// as consent.
bool TFormEspecificacionRejilla::AceptarValorVacio()
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Esta seguro que desea dejar el valor del campo en blanco?"),
                        QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// ---- loading -------------------------------------------------------------------------

void TFormEspecificacionRejilla::CargarEspecificaciones(TComponent *Sender)
{
    // Leaving the code edit for "Salir" loads nothing.
    if (pbSalir->hasFocus())
        return;
    Titulos(true);
    // The ranges still belong to the pair of the previous master; they are lifted here and set
    // again when the grid stands on a row.
    Especificacion->CancelRange();
    EspecificacionRango->CancelRange();
    // The mode may have changed since the last load, so the master is reopened on the table that
    // TablaMaestro names now. This loses its position, which MaestroValido recovers with FindKey.
    Maestro->Close();
    Maestro->SetTableName(TModuloDatos::NombreTablaReal(TablaMaestro()));
    Maestro->Open();
    // After a change of mode the code in the edit belongs to the other table, so it is cleared.
    // The empty code then passes validation and the grid ends up empty, waiting for a new master.
    if (Sender == pbConmutar_ModoArticuloCliente) {
        Maestro->First();
        CodigoMaestroAnt.clear();
        EditCodigoMaestro->SetText(QString());
    }
    // From here on this code counts as dealt with: leaving the edit with the same text does not
    // load again.
    CodigoMaestroAnt = EditCodigoMaestro->Text();
    if (!ValidarCodigoMaestro()) {
        EditCodigoMaestro->SetFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Progreso(QStringLiteral("ON"), QStringLiteral("Asignando datos..."));
    // The controls are off while the rows are replaced, so the grid does not follow each change.
    // The guard below turns them on again on every way out.
    Temporal->DisableControls();
    const auto fin = OnScopeExit([this] {
        // The rows were inserted by SQL, behind the dataset's back, so Refresh is needed before
        // they can be seen. First then puts the cursor on a definite row.
        Temporal->EnableControls();
        Temporal->Refresh();
        Temporal->First();
        Progreso(QStringLiteral("OFF"), QString());
        QApplication::restoreOverrideCursor();
    });
    // Emptied before the code is checked, so an empty code leaves an empty grid and not the
    // previous master's rows.
    Temporal->EmptyTable();
    const QString codigo = EditCodigoMaestro->Text().trimmed();
    if (!codigo.isEmpty() && ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(TablaMaestro(), codigo))
        CargarFilas(codigo);
}

// The description is cleared first, so a refused code does not keep the previous master's name
// beside it. An empty code is accepted: it means no master, and the load then brings no rows.
bool TFormEspecificacionRejilla::ValidarCodigoMaestro()
{
    EditDescripcionMaestro->SetText(QString());
    const QString codigo = EditCodigoMaestro->Text().trimmed();
    if (codigo.isEmpty())
        return true;
    return MaestroValido(codigo);
}

// Compares with the code last dealt with, so passing through the edit without changing it does not
// repeat the load.
void TFormEspecificacionRejilla::EditCodigoMaestroExit(TComponent *)
{
    if (EditCodigoMaestro->Text() != CodigoMaestroAnt)
        CargarEspecificaciones(EditCodigoMaestro);
}

// ---- following the row, zoom, filter ----------------------------------------------------

void TFormEspecificacionRejilla::SincronizarDetalle()
{
    // The data source can report a change while the tables are still closed, as happens while the
    // window is being opened.
    if (!Temporal->Active() || !Especificacion->Active())
        return;
    const auto [cliente, articulo] = Pareja();
    const QVariantList clave{cliente, articulo};
    // The same pair as lower and upper limit leaves just that pair's rows. EscribirFila depends on
    // it: it takes an empty Especificacion as a pair without a head row, so the range must belong
    // to the current row.
    Especificacion->SetRange(clave, clave);
    EspecificacionRango->SetRange(clave, clave);
}

// Button down gives the whole height to the main grid by hiding the bands; button up shows them,
// placed again on the current pair.
void TFormEspecificacionRejilla::pbGrid_ZoomClick(TComponent *)
{
    P3->SetVisible(!pbGrid_Zoom->Down());
    SincronizarDetalle();
}

void TFormEspecificacionRejilla::pbFiltrar_SoloEspecificacionesClick(TComponent *)
{
    // A table with a filter routine reads all its rows at once; without one it
    // reads the rows shown, block by block: the routine is there only while
    // the button is down. Reopened, the table reads in the new way.
    if (pbFiltrar_SoloEspecificaciones->Down())
        Temporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { TemporalFilterRecord(DataSet, Accept); });
    else
        Temporal->SetOnFilterRecord(nullptr);
    // Filtered stays on in both states; what turns the filter on or off is whether the routine
    // above is present.
    try {
        Temporal->SetFiltered(true);
    } catch (...) {
    }
    if (!Temporal->Active())
        return;
    // Reopening loses the position, so the code is kept and looked up again. If the filter now
    // hides that row, the lookup finds nothing and the cursor stays where the opening left it.
    const QString codigo = Temporal->FieldByName(QStringLiteral("Codigo"))->AsString();
    Temporal->Close();
    Temporal->Open();
    if (!codigo.isEmpty())
        Temporal->FindKey({codigo});
}

// Hides a row only when both flags say NO. A pair with bands but no terms of its own, flags NO and
// SI, is still shown.
void TFormEspecificacionRejilla::TemporalFilterRecord(TDataSet *DataSet, bool &Accept)
{
    Accept = !pbFiltrar_SoloEspecificaciones->Down() ||
             DataSet->FieldByName(QStringLiteral("HayEspecificacion"))->AsString() != u"NO" ||
             DataSet->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString() != u"NO";
}

// ---- stepping and looking up ---------------------------------------------------------------

void TFormEspecificacionRejilla::SpinButton1DownClick(TComponent *Sender)
{
    // Steps from the record where MaestroValido left the master table, so the next code is the one
    // after the code shown.
    Maestro->Next();
    CodigoMaestroAnt = EditCodigoMaestro->Text();
    EditCodigoMaestro->SetText(Maestro->FieldByName(QStringLiteral("Codigo"))->AsString());
    // At the last record Next does not move, the text stays the same and nothing is loaded again.
    if (EditCodigoMaestro->Text() != CodigoMaestroAnt)
        CargarEspecificaciones(Sender);
}

// The same step backwards: at the first record the code does not change, so the rows are kept.
void TFormEspecificacionRejilla::SpinButton1UpClick(TComponent *Sender)
{
    Maestro->Prior();
    CodigoMaestroAnt = EditCodigoMaestro->Text();
    EditCodigoMaestro->SetText(Maestro->FieldByName(QStringLiteral("Codigo"))->AsString());
    if (EditCodigoMaestro->Text() != CodigoMaestroAnt)
        CargarEspecificaciones(Sender);
}

void TFormEspecificacionRejilla::BuscarDatosDBEdit(TComponent *Sender)
{
    if (Sender != EditCodigoMaestro)
        return;
    // The search uses the master's table, with the filter the derived grid gives for it; the rows'
    // own search below passes true.
    const QString clave = ClaveBuscada(TablaMaestro(), FiltroBusqueda(false));
    // A cancelled search gives an empty key and leaves the code as it was. Otherwise the old code
    // is kept for comparison, so choosing the same code again does not reload the rows.
    if (!clave.isEmpty()) {
        CodigoMaestroAnt = EditCodigoMaestro->Text();
        EditCodigoMaestro->SetText(clave);
    }
    // Leaving the edit loads the master chosen.
    DBGrid1->SetFocus();
}

void TFormEspecificacionRejilla::IrAUnRegistroClick(TComponent *)
{
    // The search runs over the whole table of the rows, but the chosen code is looked for in the
    // temporary table. With the filter button down, a record that exists but is hidden is
    // therefore also reported as not found.
    const QString clave = ClaveBuscada(TablaFilas(), FiltroBusqueda(true));
    if (!clave.isEmpty() && !Temporal->FindKey({clave}))
        MensajeInformacion(QStringLiteral("No existe el registro"));
    DBGrid1->SetFocus();
}

void TFormEspecificacionRejilla::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(Temporal);
}

void TFormEspecificacionRejilla::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1);
}

// ---- bands ----------------------------------------------------------------------------------

void TFormEspecificacionRejilla::EspecificacionRangoNewRecord(TDataSet *)
{
    // A new band begins at its first column, wherever the cursor was.
    DBGrid2->SetSelectedIndex(0);
    // Pareja and CamposClave both give customer first, so values and field names match by
    // position. The head row is looked up by the compound key, the two parts joined with a
    // semicolon, as in 12;A1.
    const auto [cliente, articulo] = Pareja();
    const auto [campoCliente, campoArticulo] = CamposClave();
    // A band needs its head row: a bare one, the values quoted as they stand.
    if (ModuloDatos && !ModuloDatos->ExisteRegistroSinTabla(TablaCabecera(), cliente + u';' + articulo))
        InsertSQL(TablaCabecera() + QStringLiteral("\r\n") + campoCliente + u'=' + cliente + QStringLiteral("\r\n") +
                      campoArticulo + u'=' + articulo,
                  QString(), QStringLiteral("NoSustituirComillaSimple,NoSustituirComillaDoble"));
    // The band is tied to its pair here, since neither the customer nor the article is a column of
    // the band grid.
    EspecificacionRango->FieldByName(campoCliente)->SetAsString(cliente);
    EspecificacionRango->FieldByName(campoArticulo)->SetAsString(articulo);
    EspecificacionRango->FieldByName(QStringLiteral("Linea"))->SetAsInteger(NumeroBanda(EspecificacionRango));
}

// A band number another workstation took meanwhile is taken again with the next, bounded.
void TFormEspecificacionRejilla::DBGrid2Exit(TComponent *)
{
    // Leaving the band grid saves the row being typed. In any other state there is nothing
    // pending, and posting would be an error.
    const TDataSetState estado = EspecificacionRango->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        // Only a new row can collide on its number, so only an insertion goes through the retrying
        // save; an edited band keeps its number and is posted directly.
        if (estado == TDataSetState::dsInsert && ModuloDatos)
            ModuloDatos->GrabarRegistroSeguro(EspecificacionRango,
                                              EspecificacionRango->FieldByName(QStringLiteral("Linea")));
        else
            EspecificacionRango->Post();
    } catch (...) {
        // The rejected band is dropped, so the grid does not stay in edit mode on a row that
        // cannot be saved.
        EspecificacionRango->Cancel();
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar los datos de rango de la especificación!"));
    }
}

// ---- writing a row back ----------------------------------------------------------------------

void TFormEspecificacionRejilla::TemporalBeforePost(TDataSet *)
{
    // Only changes to loaded rows are written back.
    if (Temporal->State() == TDataSetState::dsInsert)
        return;
    // When the article or the customer no longer exists there is no pair to store terms for. The
    // post still goes ahead, but only in the temporary table.
    const auto [cliente, articulo] = Pareja();
    if (!ParejaExiste(cliente, articulo))
        return;
    // The head row and its removal are one change: both or neither.
    try {
        TTransaccion transaccion(ConexionServicio(ConexionDatabase));
        EscribirFila(cliente, articulo);
        if (!transaccion.Finalizar())
            throw Exception(QStringLiteral("No se ha podido confirmar la especificación"));
    } catch (const EAbort &) {
        // A deliberate abort passes on as it is, without the warning meant for real failures.
        throw;
    } catch (...) {
        // Drops the pending change of the head row and reads it again, so the dataset matches what
        // the database holds after the failure.
        Especificacion->Cancel();
        try {
            Especificacion->Refresh();
        } catch (...) {
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar los datos de la especificación!"));
        // Stops the post of the temporary row too, so the grid does not take as saved a value that
        // was not stored.
        Abort();
    }
}

// Removes a head row that says nothing: no bands hang from it and no column beyond the two keys
// has a value. Without this, returning every cell to the article's values would leave an empty row
// behind. It has to be called with the dataset standing on the posted row.
void TFormEspecificacionRejilla::EliminarCabeceraVacia(bool ConBandas)
{
    if (ConBandas || Especificacion->IsEmpty())
        return;
    const auto [campoCliente, campoArticulo] = CamposClave();
    // All the columns of the head table are examined, including those the grid does not show,
    // since a value entered elsewhere is also a reason to keep the row.
    for (int i = 0; i < Especificacion->FieldCount(); ++i) {
        const TField *campo = Especificacion->Fields(i);
        if (campo->FieldName() == campoCliente || campo->FieldName() == campoArticulo)
            continue;
        // Memos count too: extended descriptions, packing and EDI texts keep the row.
        if (ValorEspecificacionPresente(campo->Value()))
            return;
    }
    try {
        Especificacion->Delete();
    } catch (...) {
        MensajeAviso(QStringLiteral("¡Imposible eliminar la especificación actual!"));
    }
}

// ---- column commands ------------------------------------------------------------------------

void TFormEspecificacionRejilla::RecorrerFilas(const QString &Prefijo, const std::function<void(TField *)> &Cambio)
{
    // Applies Cambio to the selected column in each row and posts it, so every row goes through
    // TemporalBeforePost and is stored by the same rules as a cell typed by hand. Prefijo is the
    // progress text put before the row's code.
    TField *campo = DBGrid1->SelectedField();
    if (!campo)
        return;
    // The name is kept because the selected column is looked up again in each row.
    const QString nombre = campo->FieldName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Progreso(QStringLiteral("ON"), QStringLiteral("Procesando..."));
    // The loop moves the cursor, so the user's row is remembered and the guard returns to it at
    // the end.
    const QByteArray marca = Temporal->GetBookmark();
    // Keeps the user from typing into either grid while the loop is moving the rows under them.
    DBGrid1->SetEnabled(false);
    DBGrid2->SetEnabled(false);
    const auto fin = OnScopeExit([&] {
        DBGrid1->SetEnabled(true);
        DBGrid2->SetEnabled(true);
        try {
            Temporal->GotoBookmark(marca);
        } catch (...) {
        }
        Progreso(QStringLiteral("OFF"), QString());
        QApplication::restoreOverrideCursor();
    });
    // Follows the dataset, so rows hidden by a filter are not changed.
    for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
        Progreso(QString(), Prefijo + Temporal->FieldByName(QStringLiteral("Codigo"))->AsString());
        // The head row must be that of this pair before the post writes through it, so the ranges
        // are set here and not left to the data source's event.
        SincronizarDetalle();
        try {
            Temporal->Edit();
            Cambio(Temporal->FieldByName(nombre));
            Temporal->Post();
        } catch (...) {
            // A row that fails is given up and the loop goes on with the next; one rejected row
            // does not stop the whole column.
            Temporal->Cancel();
        }
    }
}

void TFormEspecificacionRejilla::AsignarValoraTodalaColumna1Click(TComponent *)
{
    // The code identifies the row, so it can never be filled in for the whole column.
    TField *campo = DBGrid1->SelectedField();
    if (!campo || campo->FieldName() == u"Codigo")
        return;
    // The dialog starts from the value of the current cell, which makes copying one cell down the
    // column a matter of accepting it.
    QString valor = campo->AsString();
    MensajePedirTexto(QStringLiteral("Introduzca el valor del campo ") + AbreviarTexto(campo->FieldName(), 1), valor);
    // An empty value is meaningful: EscribirFila then puts the article's own value back in each
    // cell and drops the term.
    if (valor.isEmpty() && !AceptarValorVacio())
        return;
    RecorrerFilas(QStringLiteral("Asignando..."), [&valor](TField *Campo) { Campo->SetAsString(valor); });
}

// A numeric column is set to 0, which nothing specifies; a text column is emptied.
void TFormEspecificacionRejilla::InicializarelValordeTodalaColumna1Click(TComponent *)
{
    TField *campo = DBGrid1->SelectedField();
    if (!campo || campo->FieldName() == u"Codigo")
        return;
    // The two ways differ in the cell: an emptied text gets the article's value back at once,
    // while a 0 is not an empty cell for CeldaVacia and is written without storing a term.
    RecorrerFilas(QStringLiteral("Inicializando..."), [](TField *Campo) {
        if (EsNumerico(Campo))
            Campo->SetAsBCD(Decimal());
        else
            Campo->Clear();
    });
}

// ---- drawing ---------------------------------------------------------------------------------

void TFormEspecificacionRejilla::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int, TColumn *Column,
                                                       TGridDrawState)
{
    if (!Column || !Column->Field())
        return;
    DibujarCelda(Rect, Column);
}

// Draws the text over a freshly filled cell, so nothing drawn earlier shows through. Numbers and
// dates end 2 pixels from the right edge: with the edge at 100 and a text 30 wide, it starts at
// 68.
void TFormEspecificacionRejilla::DibujarTexto(const QRect &Rect, TColumn *Column, const QString &Texto)
{
    TCanvas &lienzo = DBGrid1->Canvas();
    lienzo.FillRect(Rect);
    const TField *campo = Column->Field();
    if (campo && (EsNumerico(campo) || campo->DataType() == TFieldType::ftDateTime))
        lienzo.TextRect(Rect, Rect.right() - lienzo.TextWidth(Texto) - 2, Rect.top() + 2, Texto);
    else
        lienzo.TextRect(Rect, Rect.left() + 2, Rect.top() + 2, Texto);
}

// ---- the customer-article grid --------------------------------------------------------------

TfFACTCECA::TfFACTCECA(TComponent *AOwner) : TFormEspecificacionRejilla(AOwner, QStringLiteral("fFACTCECA"))
{
    SetCaption(QStringLiteral("Especificaciones de Cliente-Artículo"));
    // Components are built here, where the grid's own tables are known.
    CrearComponentes();
    // Codigo has to stay first: Titulos changes the heading of column 0 with the mode. The other
    // headings do not change.
    const struct
    {
        const char *campo, *titulo;
        QStringList valores;
    } columnas[] = {
        {"Codigo", "Artículo", {}},
        {"Descripcion", "Descripción Artículo", {}},
        {"DescripcionAmpliada", "...", {}},
        {"PrecioVenta", "P.Venta", {}},
        {"EsPrecioNeto", "Neto", ValoresSiNo()},
        {"DtoLinea1", "%Dto.1", {}},
        {"DtoLinea2", "%Dto.2", {}},
        {"DtoLinea3", "%Dto.3", {}},
        {"CuentaVentas", "Cta.Ventas", {}},
        {"CodigoAlternativo", "C.Alternativo", {}},
        {"NumeroPlano", "N.Plano", {}},
        {"Version", "Versión", {}},
        {"EmitirCertificadoCalidad", "C.Calidad", ValoresSiNo()},
        {"Comision", "Comisión", {}},
        {"RangosPorLoteOptimo", "RLO", ValoresSiNo()},
    };
    for (const auto &c : columnas) {
        TColumn *columna = DBGrid1->Columns().Add();
        columna->SetFieldName(QString::fromUtf8(c.campo));
        columna->Title().SetCaption(QString::fromUtf8(c.titulo));
        columna->SetPickList(c.valores);
        // A memo does not fit in a cell, so its column is just wide enough for a mark and a button
        // that opens the text editor.
        if (columna->FieldName() == u"DescripcionAmpliada") {
            columna->SetAlignment(TAlignment::taCenter);
            columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
            columna->SetWidth(28);
        }
    }
    DBGrid1->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
}

QString TfFACTCECA::EstructuraTemporal() const
{
    return EstructuraEspecificacionesCliente;
}

// Customer first, the same order as Pareja and as the key values given to SetRange.
QPair<QString, QString> TfFACTCECA::CamposClave() const
{
    return {QStringLiteral("CodigoCliente"), QStringLiteral("CodigoArticulo")};
}

// The table of the typed code. It is asked for on each use, so a change of the mode button counts
// from the next load or search on.
QString TfFACTCECA::TablaMaestro() const
{
    return ModoArticulo() ? QStringLiteral("ARTICULO") : QStringLiteral("CLIENTE");
}

// The column that names the master beside its code: articles have a description, customers a name.
QString TfFACTCECA::CampoDescripcionMaestro() const
{
    return ModoArticulo() ? QStringLiteral("Descripcion") : QStringLiteral("Nombre");
}

// The other side of the pair, always the opposite of TablaMaestro.
QString TfFACTCECA::TablaFilas() const
{
    return ModoArticulo() ? QStringLiteral("CLIENTE") : QStringLiteral("ARTICULO");
}

// Sets the texts that depend on the mode. With Ventana false the window keeps the caption given by
// the constructor, as FormCreate wants. The label names the master and the first column names the
// other side.
void TfFACTCECA::Titulos(bool Ventana)
{
    const bool articulo = ModoArticulo();
    if (Ventana)
        SetCaption(articulo ? QStringLiteral("Especificaciones Artículo-Cliente")
                            : QStringLiteral("Especificaciones Cliente-Artículo"));
    LBMaestro->SetCaption(articulo ? QStringLiteral("Artículo") : QStringLiteral("Cliente"));
    DBGrid1->Columns().Items(0)->Title().SetCaption(articulo ? QStringLiteral("Cliente") : QStringLiteral("Artículo"));
}

bool TfFACTCECA::MaestroValido(const QString &Codigo)
{
    QString codigo = Codigo;
    // Customer codes are whole numbers, article codes are free text, so only a customer is
    // checked. An invalid number becomes 0 in the edit, and that 0 is then looked up like any
    // other code.
    if (!ModoArticulo() && !EsEnteroValido(codigo, QStringLiteral("Cliente"))) {
        codigo = QStringLiteral("0");
        EditCodigoMaestro->SetText(codigo);
    }
    // Finding the code also places Maestro on it, which is where the spin buttons step from and
    // where the description is read.
    if (!Maestro->FindKey({codigo})) {
        MensajeAviso(QStringLiteral("¡No existe el ") + LBMaestro->Caption() + u'!');
        return false;
    }
    EditDescripcionMaestro->SetText(Maestro->FieldByName(CampoDescripcionMaestro())->AsString());
    return true;
}

// Builds the single INSERT ... SELECT that fills the temporary table for one master. Names and
// values are gathered side by side, then joined with the FROM clause of the mode. Every customer
// or article gives a row, with or without terms, so the user can enter terms on any of them.
QString TfFACTCECA::SentenciaCarga(const QString &Codigo) const
{
    const bool modoArticulo = ModoArticulo();
    const QString M = Literal(Codigo);
    const QString si = Literal(QStringLiteral("SI")), no = Literal(QStringLiteral("NO"));
    const QString par =
        modoArticulo ? QStringLiteral("CA.CodigoArticulo = ") + M + QStringLiteral(" AND CA.CodigoCliente = C.Codigo")
                     : QStringLiteral("CA.CodigoCliente = ") + M + QStringLiteral(" AND CA.CodigoArticulo = A.Codigo");
    // The pair's terms are joined once: a missing row gives NULLs, which every test below takes as not specified.
    const auto especificado = [](const QString &X) { return QStringLiteral("CA.") + X; };
    // The article's own value. With a customer as master each row is an article and its alias is
    // enough; with an article as master the rows are customers, so the value comes from a subquery
    // on that one article.
    const auto propio = [&](const QString &X) {
        return modoArticulo
                   ? QStringLiteral("(SELECT A.") + X + QStringLiteral(" FROM ARTICULO A WHERE A.Codigo = ") + M + u')'
                   : QStringLiteral("A.") + X;
    };
    // One column with its fallback. With an article discount of 5, a stored 10 gives 10, while a
    // stored 0 or no row at all gives 5.
    const auto caso = [](const QString &Valor, const QString &Prueba, const QString &Resto, const QString &X) {
        return QStringLiteral("CASE   WHEN ") + Prueba + QStringLiteral(" THEN ") + Valor + QStringLiteral("   ELSE ") +
               Resto + QStringLiteral(" END as ") + X;
    };
    // Codigo is in the names from the start and has no entry in valores; its value is written
    // straight into the SELECT at the end. Every other column goes through the function below,
    // which adds to both lists at once and so keeps them aligned.
    QStringList columnas{QStringLiteral("Codigo")}, valores;
    const auto columna = [&](const char *Nombre, const QString &Valor) {
        columnas << QString::fromUtf8(Nombre);
        valores << Valor;
    };
    for (const char *x :
         {"Descripcion", "DescripcionAmpliada", "CodigoAlternativo", "NumeroPlano", "Version", "CuentaVentas",
          "PrecioVenta", "DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision", "EmitirCertificadoCalidad"}) {
        const QString X = QString::fromUtf8(x);
        const QString valor = especificado(X);
        // The server cannot compare a text column with a string directly, so the long description
        // is cast first. The price falls back to the customer's rate and not to the article.
        // Numbers count as specified when they are not 0, texts when they are not empty.
        if (X == u"DescripcionAmpliada")
            columna(x, caso(valor, QStringLiteral("CAST(") + valor + QStringLiteral(" AS VARCHAR(MAX)) <> ''"),
                            propio(X), X));
        else if (X == u"PrecioVenta")
            columna(x, caso(valor, valor + QStringLiteral(" <> 0"), QStringLiteral("T.Precio"), X));
        else if (X.startsWith(u"Dto") || X == u"Comision")
            columna(x, caso(valor, valor + QStringLiteral(" <> 0"), propio(X), X));
        else
            columna(x, caso(valor, valor + QStringLiteral(" <> ''"), propio(X), X));
    }
    // Whether the pair holds terms, by the one rule every reader keeps.
    columna("HayEspecificacion", SentenciaHayEspecificacion(QStringLiteral("CA"), false));
    // SI as soon as the pair has one band. It is kept apart from the terms' flag because a pair
    // may have bands alone.
    columna(
        "HayEspecificacionRango",
        QStringLiteral("CASE WHEN (SELECT COUNT(*) FROM CLIEARTR CR WHERE ") +
            (modoArticulo
                 ? QStringLiteral("CR.CodigoArticulo = ") + M + QStringLiteral(" AND CR.CodigoCliente = C.Codigo")
                 : QStringLiteral("CR.CodigoCliente = ") + M + QStringLiteral(" AND CR.CodigoArticulo = A.Codigo")) +
            QStringLiteral(") > 0 THEN ") + si + QStringLiteral(" ELSE ") + no + QStringLiteral(" END"));
    // These two have no value of the article to fall back on, so an unspecified one reads NO.
    for (const char *x : {"RangosPorLoteOptimo", "EsPrecioNeto"}) {
        const QString valor = especificado(QString::fromUtf8(x));
        columna(x, caso(valor, valor + QStringLiteral(" <> ''"), no, QString::fromUtf8(x)));
    }
    // Only rows that are customers have this text, the name followed by the code in brackets;
    // DibujarCelda shows it in place of the bare code.
    if (modoArticulo)
        columna("NombreCliente", QStringLiteral("C.Nombre + ' (' + CAST(C.Codigo AS VARCHAR) + ')'"));
    // The reference values, taken without looking at the pair's terms. DibujarCelda compares each
    // cell with them to mark what differs.
    for (const char *x :
         {"Descripcion", "DescripcionAmpliada", "CodigoAlternativo", "NumeroPlano", "Version", "CuentaVentas"})
        columna((QStringLiteral("ART") + QString::fromUtf8(x)).toUtf8().constData(), propio(QString::fromUtf8(x)));
    columna("ARTPrecioVenta", QStringLiteral("T.Precio"));
    for (const char *x : {"DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision", "EmitirCertificadoCalidad"})
        columna((QStringLiteral("ART") + QString::fromUtf8(x)).toUtf8().constData(), propio(QString::fromUtf8(x)));
    // The reference is the fixed NO, so a SI in either column is marked as a difference.
    columna("ARTRangosPorLoteOptimo", no);
    columna("ARTEsPrecioNeto", no);
    const QString terminos = QStringLiteral(" LEFT OUTER JOIN CLIEARTI CA ON ") + par;
    // The rate belongs to the customer. With an article as master it changes with each row, so it
    // is joined through C.Tarifa; with a customer as master it is the same for all rows and a
    // subquery reads it. The outer join keeps records without a price in that rate, and their
    // price is then NULL.
    const QString desde =
        modoArticulo
            ? QStringLiteral(" FROM CLIENTE C LEFT OUTER JOIN TARIFA T ON T.CodigoArticulo = ") + M +
                  QStringLiteral(" AND T.NumeroTarifa = C.Tarifa") + terminos + QStringLiteral(" ORDER BY C.Codigo ")
            : QStringLiteral(" FROM ARTICULO A LEFT OUTER JOIN TARIFA T ON A.Codigo = T.CodigoArticulo AND "
                             "T.NumeroTarifa = (SELECT Tarifa FROM CLIENTE WHERE Codigo = ") +
                  M + u')' + terminos + QStringLiteral("  ORDER BY A.Codigo ");
    return QStringLiteral("INSERT INTO ") + TablaTemporalGeneral() + QStringLiteral(" (") +
           columnas.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
           (modoArticulo ? QStringLiteral("C.Codigo, ") : QStringLiteral("A.Codigo, ")) +
           valores.join(QStringLiteral(", ")) + desde;
}

void TfFACTCECA::CargarFilas(const QString &Codigo)
{
    // The call reports failure as a text that begins with Error and not by an exception, so the
    // result has to be looked at.
    const QString resultado = EjecutarSentenciaADOSQL(SentenciaCarga(Codigo));
    if (resultado.startsWith(QLatin1String("Error")))
        MensajeAviso(resultado);
}

bool TfFACTCECA::ParejaExiste(const QString &Cliente, const QString &Articulo)
{
    return ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("ARTICULO"), Articulo) &&
           ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CLIENTE"), Cliente);
}

// Only what differs from the article's own value (the rate's price) is kept.
void TfFACTCECA::EscribirFila(const QString &Cliente, const QString &Articulo)
{
    // One column of a row as text; an invalid value when it cannot be read.
    const auto mirar = [](const QString &Tabla, const QString &Clave, const QString &Campo) {
        // The row comes back as a list of the columns asked for; with a single one, its value is
        // the first.
        const QVariant fila = ModuloDatos->MirarRegistroSinTabla(Tabla, Clave, Campo);
        return fila.isValid() ? fila.toList().value(0) : QVariant();
    };
    const QString tarifa = mirar(QStringLiteral("CLIENTE"), Cliente, QStringLiteral("Tarifa")).toString();
    const QString claveTarifa = Articulo + u';' + tarifa;
    // Tells a rate without this article from a rate whose price is 0. In the first case there is
    // nothing to compare with and the typed price is kept.
    const bool hayTarifa = ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("TARIFA"), claveTarifa);
    const Decimal precioTarifa =
        hayTarifa ? Decimal::FromVariant(mirar(QStringLiteral("TARIFA"), claveTarifa, QStringLiteral("Precio")))
                        .value_or(Decimal())
                  : Decimal();
    const auto propio = [&](const QString &Campo) { return mirar(QStringLiteral("ARTICULO"), Articulo, Campo); };
    const auto [campoCliente, campoArticulo] = CamposClave();
    // The columns found in both tables, without the keys. Columns of the head row that the grid
    // does not hold are left out, so their values survive the writing below.
    QList<TField *> campos;
    for (int i = 0; i < Especificacion->FieldCount(); ++i) {
        TField *campo = Especificacion->Fields(i);
        if (campo->FieldName() != campoCliente && campo->FieldName() != campoArticulo &&
            Temporal->FindField(campo->FieldName()))
            campos << campo;
    }
    // An emptied cell shows the article's value again: that part of the terms goes.
    for (TField *campo : campos) {
        // The temporary row is still being posted at this point, so a value put into the cell here
        // is saved along with it.
        TField *celda = Temporal->FieldByName(campo->FieldName());
        if (!CeldaVacia(celda))
            continue;
        if (celda->FieldName() == u"PrecioVenta")
            celda->SetAsBCD(precioTarifa);
        else
            celda->SetAsString(propio(celda->FieldName()).toString());
    }
    // Empty means the pair has no head row yet, which holds because SincronizarDetalle has limited
    // the table to this pair.
    if (Especificacion->IsEmpty())
        Especificacion->Append();
    else
        Especificacion->Edit();
    Especificacion->FieldByName(campoCliente)->SetAsString(Cliente);
    Especificacion->FieldByName(campoArticulo)->SetAsString(Articulo);
    for (TField *campo : campos) {
        const TField *celda = Temporal->FieldByName(campo->FieldName());
        // Each term is emptied and set again only when it differs, so Null means the article's
        // value applies. With an article discount of 5, a cell with 10 stores 10 and a cell with 5
        // stores nothing; such a pair also follows later changes to the article.
        campo->Clear();
        if (campo->FieldName() == u"PrecioVenta") {
            // The price is compared with the customer's rate: at a rate price of 12.50, typing
            // 12.50 stores nothing and typing 11 stores 11.
            if (!hayTarifa || Difiere(celda->AsBCD(), precioTarifa))
                campo->SetAsBCD(celda->AsBCD());
        } else if (EsNumerico(campo)) {
            // Numbers are compared as numbers: "5" and "5.00" are the same discount.
            const std::optional<Decimal> articulo = Decimal::FromVariant(propio(campo->FieldName()));
            if (!articulo || Difiere(celda->AsBCD(), *articulo))
                campo->SetAsBCD(celda->AsBCD());
        } else {
            const QString texto = celda->AsString();
            // When the article's value cannot be read there is no ground for dropping the text, so
            // it is kept.
            const QVariant articulo = propio(campo->FieldName());
            if (texto.isEmpty() || !articulo.isValid() || texto != articulo.toString())
                campo->SetAsString(texto);
        }
        // The load reads a stored 0 as not specified, so a 0 is stored as Null. Kept as 0, it
        // could not be told from a term that was never given.
        if (EsNumerico(campo) && !campo->IsNull() && EsCero(campo->AsBCD()))
            campo->Clear();
        // NO is what the load shows when nothing is stored, so storing it would turn every posted
        // row into a pair with terms.
        if ((campo->FieldName() == u"RangosPorLoteOptimo" || campo->FieldName() == u"EsPrecioNeto") &&
            celda->AsString() == u"NO")
            campo->Clear();
    }
    Especificacion->Post();
    // Goes after Post, since the removal judges the row as it was stored. The band flag comes from
    // the temporary row, which BandaCambiada updates before it posts.
    EliminarCabeceraVacia(Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString() == u"SI");
    const QString hay =
        EjecutarSentenciaSQL(QStringLiteral("SELECT ") + SentenciaHayEspecificacion(QStringLiteral("CA"), false) +
                                 QStringLiteral(" FROM CLIEARTI CA WHERE CA.CodigoCliente = ") + Literal(Cliente) +
                                 QStringLiteral(" AND CA.CodigoArticulo = ") + Literal(Articulo),
                             ConexionDatabase)
            .trimmed();
    // Turns the error text into an exception, so that TemporalBeforePost cancels the change and
    // warns the user.
    if (hay.startsWith(QLatin1String("Error")))
        throw Exception(hay);
    Temporal->FieldByName(QStringLiteral("HayEspecificacion"))->SetAsString(hay);
}

// Called after a band is posted or deleted. It updates the row's band flag from the database and
// posts the temporary row, and that post runs the normal writing of the head row.
void TfFACTCECA::BandaCambiada()
{
    const auto [cliente, articulo] = Pareja();
    // A row already being edited is left in that state, so cells typed but not yet posted are
    // saved together with the flag.
    if (Temporal->State() == TDataSetState::dsBrowse)
        Temporal->Edit();
    // The bands are counted again and not assumed: deleting one of two leaves SI, deleting the
    // last one gives NO.
    Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))
        ->SetAsString(EjecutarSentenciaSQL(QStringLiteral("SELECT CASE   WHEN COUNT(*) > 0 THEN     'SI' ELSE 'NO' "
                                                          "END FROM CLIEARTR CR WHERE CR.CodigoCliente = ") +
                                               Literal(cliente) + QStringLiteral(" AND CR.CodigoArticulo = ") +
                                               Literal(articulo),
                                           ConexionDatabase)
                          .trimmed());
    try {
        // With the flag at NO, this post also lets EliminarCabeceraVacia remove a bare head row
        // that was inserted only to hold the bands.
        Temporal->Post();
    } catch (const EAbort &) {
    }
    Temporal->Refresh();
}

void TfFACTCECA::DBGrid1EditButtonClick(TComponent *)
{
    const TField *campo = DBGrid1->SelectedField();
    if (!campo || campo->FieldName() != u"DescripcionAmpliada")
        return;
    // If the row cannot be put into edit mode, the text editor is not opened at all.
    try {
        Temporal->Edit();
    } catch (...) {
        return;
    }
    // The new text is only placed in the cell; it is stored when the row is posted, like any other
    // change.
    const QString texto = VisualizarAsignarCampoTexto(Temporal, QStringLiteral("Descripción Ampliada"),
                                                      QStringLiteral("DescripcionAmpliada"));
    Temporal->FieldByName(QStringLiteral("DescripcionAmpliada"))->SetAsString(texto);
}

void TfFACTCECA::DibujarCelda(const QRect &Rect, TColumn *Column)
{
    TCanvas &lienzo = DBGrid1->Canvas();
    const TField *campo = Column->Field();
    const QString nombre = campo->FieldName();
    const bool especificado = Temporal->FieldByName(QStringLiteral("HayEspecificacion"))->AsString() == u"SI";
    // Columns without an ART partner, such as Codigo, give null here and are never marked as
    // different.
    const TField *referencia = Temporal->FindField(QStringLiteral("ART") + nombre);
    bool distinto = false;
    if (especificado && referencia) {
        // Follows the same split as EscribirFila, decimals for numbers and text for the rest, so 5
        // against 5.00 is not marked.
        if (EsNumerico(campo))
            distinto = Difiere(campo->AsBCD(), referencia->AsBCD());
        else
            distinto = campo->AsString() != referencia->AsString();
    }
    // Red marks a value that differs from the article's. Blue on the code or the description says
    // the pair has bands. Red is tested first, so a description that differs stays red even when
    // there are bands.
    if (distinto)
        lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    else if ((nombre == u"Codigo" || nombre == u"Descripcion") &&
             Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString() == u"SI")
        lienzo.Font().SetColor(ColorMejorado(QColor(0x00, 0x00, 0xFF)));
    QString texto = campo->DisplayText();
    // With an article as master the row shows the customer's name and code together. A memo shows
    // a mark instead of its content: an arrow when there is text, or when it differs from the
    // article's, and dots otherwise.
    if (nombre == u"Codigo" && ModoArticulo())
        texto = Temporal->FieldByName(QStringLiteral("NombreCliente"))->AsString();
    else if (EsMemo(campo))
        texto = distinto || !campo->AsString().isEmpty() ? QStringLiteral("->") : QStringLiteral("...");
    DibujarTexto(Rect, Column, texto);
}

} // namespace qvn
