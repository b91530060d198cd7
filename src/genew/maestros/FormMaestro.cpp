/*
 * Builds and runs a maintenance window for one database table from a declaration of its columns,
 * pages and options. The constructor creates menu, navigator and either a grid or a sheet of bound
 * controls, and ties the table's events to the form; FormCreate then opens the tables. Each state
 * change of Table1 passes through the data source and switches the buttons, menu items and key
 * edits. Saving goes through Table1's Post, whose before-post handler runs the checks. A check
 * refuses by throwing EAbort, which callers catch to leave the record pending without a second
 * message.
 */
#include "FormMaestro.h"

#include "EliminacionLinea.h"
#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/db/RegistroModificado.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <map>

namespace qvn {

namespace {

// A grid master opens wide enough to show every column, as far as the space
// it opens in (the main window's client area) allows: a declared width is
// the least, never a cut column behind a scroll bar.
void AnchoParaTodasLasColumnas(TFormMaestro &Form)
{
    QTableView *vista = Form.DBGrid1->View();
    // The view can show every column only if it holds the columns' total length, the row header
    // when visible, and its frame on both sides.
    const int necesario = vista->horizontalHeader()->length() +
                          (vista->verticalHeader()->isVisible() ? vista->verticalHeader()->width() : 0) +
                          2 * vista->frameWidth();
    const int falta = necesario - vista->width();
    if (falta <= 0)
        return;
    QMdiSubWindow *marco = Form.MdiSubWindow();
    // Inside the main window the room runs from the frame's left edge to the right edge of the
    // area; a frame that starts left of the area counts as starting at 0.
    const int disponible = marco ? marco->mdiArea()->viewport()->width() - std::max(marco->x(), 0)
                                 : Form.screen()->availableSize().width();
    const int actual = marco ? marco->width() : Form.frameGeometry().width();
    // The growth is the smaller of what is missing and what is free. With 120 missing, 900
    // available and a window of 850, it grows by 50. A window already wider than the room gives a
    // negative figure, and the test below leaves it as it is.
    const int ancho = Form.width() + std::min(falta, disponible - actual);
    const int mas = ancho - Form.width();
    if (mas <= 0)
        return;
    // The frame made sizeable keeps the designed size fixed: the new width is fixed in its place.
    if (Form.minimumWidth() == Form.maximumWidth())
        Form.setFixedWidth(ancho);
    // The frame gets the same increase, not the same width, since its own borders add to the
    // form's width.
    if (marco)
        marco->resize(marco->width() + mas, marco->height());
    else
        Form.resize(ancho, Form.height());
}

// Shown when the key typed is found to exist on leaving it; the text below is for a new record
// that GrabarDatos could not post because of its key.
const QString TextoYaExiste = QStringLiteral("¡ Ya existe el registro !");
const QString TextoRegistroYaExiste = QStringLiteral("¡ Este registro ya existe !");

// A post refused because the record's key is taken; a clash on another
// unique index keeps what the user typed and goes to the global handler.
bool EsErrorClave(std::exception_ptr Error)
{
    return ClaveViolada(Error) == TClaveViolada::Primaria;
}

// Keys of these types get the range check of ClaveEnRango and can take an automatic counter in
// Table1NewRecord; a key of another type goes through both untouched.
bool EsEntero(TFieldType Tipo)
{
    return Tipo == TFieldType::ftSmallint || Tipo == TFieldType::ftInteger || Tipo == TFieldType::ftWord ||
           Tipo == TFieldType::ftAutoInc;
}

// A glyph drawn as a plain dark shape (the navigator's arrows) takes the
// buttons' text colour when that is light, so a dark theme shows it; a
// coloured glyph stays as the style draws it.
QPixmap EnColorDelTexto(const QPixmap &Glifo, const QColor &Texto)
{
    // Lightness runs from 0 to 255, so below 128 the text is dark and a dark glyph already suits
    // it.
    if (Texto.lightness() < 128)
        return Glifo;
    // A format with a full colour and alpha in each pixel, which the recolouring below writes one
    // by one.
    QImage imagen = Glifo.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor punto = imagen.pixelColor(x, y);
            // One visible pixel that is saturated or not dark is enough to treat the whole glyph
            // as coloured and return it untouched. A mid grey of lightness 128 passes the limit of
            // 110, for example; fully transparent pixels are not considered.
            if (punto.alpha() > 0 && (punto.hslSaturation() > 60 || punto.lightness() > 110))
                return Glifo;
        }
    // Reached only when the visible pixels are all dark. Each takes the text's colour but keeps
    // its own alpha, so smoothed edges stay smooth.
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            QColor punto = Texto;
            punto.setAlpha(imagen.pixelColor(x, y).alpha());
            imagen.setPixelColor(x, y, punto);
        }
    return QPixmap::fromImage(imagen);
}

} // namespace

// The program's style keeps its standard icons once read (UsarEstiloConCache);
// each is drawn at the buttons' size once, again under another style or
// another colour of the buttons' text (a theme).
QPixmap TFormMaestro::Glifo(QStyle::StandardPixmap Icono)
{
    // A QPointer turns null when the style is destroyed, so a new style that happens to get the
    // same address is not mistaken for the old one.
    static QPointer<QStyle> estilo;
    static QRgb texto = 0;
    static QHash<int, QPixmap> glifos;
    const QColor colorTexto = QApplication::palette().color(QPalette::ButtonText);
    // The cache holds glyphs for one pair of style and text colour; a change in either empties it
    // whole.
    if (estilo != QApplication::style() || texto != colorTexto.rgba()) {
        glifos.clear();
        estilo = QApplication::style();
        texto = colorTexto.rgba();
    }
    // The icon's enumeration value is the key. A missing one is drawn at 16 by 16, recoloured if
    // need be, and stored, and the iterator then points at the stored entry.
    auto glifo = glifos.constFind(Icono);
    if (glifo == glifos.constEnd())
        glifo = glifos.insert(Icono, EnColorDelTexto(estilo->standardIcon(Icono).pixmap(16, 16), colorTexto));
    return *glifo;
}

// One shared set of service functions, built on the first call and returned by reference, so a
// replacement made through it holds for every master. Copying to other companies and electronic
// documentation get no function here; their click handlers test for one and otherwise tell the
// user that the service is not available.
TServiciosMaestro &ServiciosMaestro()
{
    static TServiciosMaestro servicios = [] {
        TServiciosMaestro s;
        // The search gives back a value; the service reduces it to whether that value is not null.
        s.BuscarDatoEnTabla = [](TQVNTable *Tabla, int Indice, const QString &Opciones) {
            return !BuscarDatoEnTabla(Tabla, Indice, Opciones).isNull();
        };
        // The filter dialog is created at start-up with the search dialogs.
        s.FiltrarRegistros = [](TDataSet *Tabla) {
            if (fGENEFILT)
                fGENEFILT->FiltrarRegistros(Tabla);
        };
        s.ListadoProgramableTabla = [](TQVNTable *Tabla) { ListadoProgramableTabla(Tabla); };
        s.AgregarConDuplicacion = [](TQVNTable *Tabla, const QString &Posicion) {
            // With no data module or no remembered position there is no record to copy from, and
            // the new record keeps just its defaults.
            if (ModuloDatos && !Posicion.isEmpty())
                ModuloDatos->AgregarConDuplicacion(Tabla, Posicion);
        };
        return s;
    }();
    return servicios;
}

const TMetaClass &TFormMaestro::StaticMetaClass()
{
    // Publishes the handlers under their names, which lets code that knows only a name call them.
    // A handler renamed in the class needs its text here kept in step with whoever calls it by
    // name.
    static const TMetaClass meta = [] {
        TMetaClass m(QStringLiteral("TFormMaestro"), &TForm::StaticMetaClass());
        m.Method(QStringLiteral("FormCreate"), &TFormMaestro::FormCreate)
            .Method(QStringLiteral("FormActivate"), &TFormMaestro::FormActivate)
            .Method(QStringLiteral("pbPrimeroClick"), &TFormMaestro::pbPrimeroClick)
            .Method(QStringLiteral("pbUltimoClick"), &TFormMaestro::pbUltimoClick)
            .Method(QStringLiteral("pbAnteriorClick"), &TFormMaestro::pbAnteriorClick)
            .Method(QStringLiteral("pbSiguienteClick"), &TFormMaestro::pbSiguienteClick)
            .Method(QStringLiteral("AgregarClick"), &TFormMaestro::AgregarClick)
            .Method(QStringLiteral("pbConformeClick"), &TFormMaestro::pbConformeClick)
            .Method(QStringLiteral("GrabarDatos"), &TFormMaestro::GrabarDatos)
            .Method(QStringLiteral("pbCancelarClick"), &TFormMaestro::pbCancelarClick)
            .Method(QStringLiteral("CampoClaveExit"), &TFormMaestro::CampoClaveExit)
            .Method(QStringLiteral("CampoClaveChange"), &TFormMaestro::CampoClaveChange)
            .Method(QStringLiteral("Eliminar1Click"), &TFormMaestro::Eliminar1Click)
            .Method(QStringLiteral("EliminacionMultiple1Click"), &TFormMaestro::EliminacionMultiple1Click)
            .Method(QStringLiteral("Buscar1Click"), &TFormMaestro::Buscar1Click)
            .Method(QStringLiteral("ListadoProgramable1Click"), &TFormMaestro::ListadoProgramable1Click)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TFormMaestro::FiltrarRegistros1Click)
            .Method(QStringLiteral("CopiarRegistrosaOtrasEmpresas1Click"),
                    &TFormMaestro::CopiarRegistrosaOtrasEmpresas1Click)
            .Method(QStringLiteral("DocumentacionElectronica1Click"), &TFormMaestro::DocumentacionElectronica1Click)
            .Method(QStringLiteral("IralPaneldeControl1Click"), &TFormMaestro::IralPaneldeControl1Click)
            .Method(QStringLiteral("pbRefrescarClick"), &TFormMaestro::pbRefrescarClick)
            .Method(QStringLiteral("Salir1Click"), &TFormMaestro::Salir1Click)
            .Method(QStringLiteral("Cerrar1Click"), &TFormMaestro::Cerrar1Click)
            .Method(QStringLiteral("DataSource1StateChange"), &TFormMaestro::DataSource1StateChange)
            .Method(QStringLiteral("DBGrid1DblClick"), &TFormMaestro::DBGrid1DblClick)
            .Method(QStringLiteral("DBGrid1ColExit"), &TFormMaestro::DBGrid1ColExit)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TFormMaestro::BuscarDatosDBEdit)
            .Method(QStringLiteral("Table1AfterScroll"), &TFormMaestro::Table1AfterScroll)
            .Method(QStringLiteral("Table1BeforeDelete"), &TFormMaestro::Table1BeforeDelete)
            .Method(QStringLiteral("Examinar1Click"), &TFormMaestro::Examinar1Click)
            .Method(QStringLiteral("BorrarlaImgen1Click"), &TFormMaestro::BorrarlaImgen1Click)
            .Method(QStringLiteral("EditCIFExit"), &TFormMaestro::EditCIFExit)
            .Method(QStringLiteral("pbUsuario_OtrasPersonasContactoClick"),
                    &TFormMaestro::pbUsuario_OtrasPersonasContactoClick)
            .Method(QStringLiteral("pbUsuarios_DatosWebClick"), &TFormMaestro::pbUsuarios_DatosWebClick)
            .Method(QStringLiteral("pbIrA_AbrirCorreoElectronicoClick"),
                    &TFormMaestro::pbIrA_AbrirCorreoElectronicoClick)
            .Method(QStringLiteral("DBGridGADblClick"), &TFormMaestro::DBGridGADblClick);
        return m;
    }();
    return meta;
}

namespace {

// One class per declared form name, for the life of the program.
const TMetaClass *ClaseDeclarada(const QString &Nombre)
{
    // The forms keep a plain pointer to their class. Holding each one behind a unique_ptr keeps
    // that address valid while the map grows.
    static std::map<QString, std::unique_ptr<TMetaClass>> clases;
    std::unique_ptr<TMetaClass> &clase = clases[Nombre];
    // The lookup above adds an empty entry for a name not seen before, and it is filled here once.
    // The class is named "T" plus the form's name and descends from TFormMaestro's class, so it
    // inherits the published handlers.
    if (!clase)
        clase = std::make_unique<TMetaClass>(QStringLiteral("T") + Nombre, &TFormMaestro::StaticMetaClass());
    return clase.get();
}

// True when at least one column shows a value from another table, which makes the constructor
// create the table's fields explicitly.
bool TieneLookups(const TDeclaracionMaestro &Declaracion)
{
    return std::any_of(Declaracion.Columnas.cbegin(), Declaracion.Columnas.cend(),
                       [](const TColumnaMaestro &c) { return !c.TablaLookup.isEmpty(); });
}

} // namespace

// Gives the class made for the declared name, so that two masters built by this same C++ class can
// still be told apart.
const TMetaClass &TFormMaestro::MetaClass() const
{
    return *clase_;
}

// The base class reads the name before the declaration is moved into declaracion_, and clase_ then
// reads it from there, so this order of initialisation matters. The body creates components in
// order of dependence: lookup tables, the main table and its fields, the data source, the
// navigator, and then the grid or the sheet bound to them.
TFormMaestro::TFormMaestro(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TForm(AOwner, Declaracion.Nombre), declaracion_(std::move(Declaracion)),
      clase_(ClaseDeclarada(declaracion_.Nombre))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    SetCaption(declaracion_.Caption);
    SetClientSize(declaracion_.Ancho, declaracion_.Alto);

    MainMenu1 = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
    CrearMenu();
    // The lookup lists open before the table whose rows look into them.
    for (const TColumnaMaestro &c : declaracion_.Columnas)
        if (!c.TablaLookup.isEmpty())
            Add<TQVNTable>(QStringLiteral("Tabla") + c.Campo, [&c](TQVNTable &t) {
                // The component is called "Tabla" plus the column's field name, and that is how
                // CrearLookups and CrearControlColumna find it again.
                t.SetDatabaseName(AliasDatabase);
                t.SetTableName(c.TablaLookup);
            });
    Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [this](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(declaracion_.Tabla);
    });
    // Lookup fields make the table's fields persistent: its columns, with
    // their types and sizes as the structure file defines them, come first.
    if (TieneLookups(declaracion_))
        for (const QString &linea : LineasEstructura(
                 GetCamposTablaFromArchivoCfg(declaracion_.Tabla, QStringLiteral("IncluirTipo,IncluirLongitud")))) {
            // Each line holds name, type and length separated by slashes. A missing part reads as
            // empty, and a missing or unreadable length becomes 0.
            const QStringList campo = linea.split(QLatin1Char('/'));
            new TField(this, Table1, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
        }
    // Must follow the creation of the table's fields: it looks up the local field that holds each
    // code in order to type the list's key like it.
    CrearLookups();
    // The state handler reaches the menu items and the navigator's buttons, so the table may not
    // open before CrearNavegador has run; FormCreate opens it later.
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table1);
        d.SetOnStateChange([this](TComponent *Sender) { DataSource1StateChange(Sender); });
    });
    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    CrearNavegador();
    if (Rejilla()) {
        CrearRejilla();
    } else {
        // CrearFicha returns the height at which its controls end, which is then handed to
        // CrearPiezas and used for a fitted window.
        int alto = CrearFicha();
        CrearPiezas(alto);
        // A fitted window ends where its controls and the navigator panel end.
        if (declaracion_.Dimension == TDeclaracionMaestro::TDimension::AlturaAjustada)
            SetClientSize(declaracion_.Ancho, MainMenu1->sizeHint().height() + alto + PanelControl->Height());
    }

    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecord(DataSet); });
    // FinalizarCuentaCreada is told how each post ended: true after a success, false from the post
    // error handler, and false from Table1BeforePost when a check throws.
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        FinalizarCuentaCreada(true);
        Table1AfterPost(DataSet);
    });
    Table1->SetBeforePost([this](TDataSet *DataSet) { Table1BeforePost(DataSet); });
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { FinalizarCuentaCreada(false); });
    Table1->SetBeforeDelete([this](TDataSet *DataSet) { Table1BeforeDelete(DataSet); });
    // In a sheet the key edits are disabled outside an insertion. In a grid the cursor can stand
    // on the key of a stored row, so the start of an edit has to be checked.
    if (Rejilla())
        Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEdit(DataSet); });
    Table1->SetAfterScroll([this](TDataSet *DataSet) { Table1AfterScroll(DataSet); });
    Table1->SetBeforeCancel([this](TDataSet *DataSet) { Table1BeforeCancel(DataSet); });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    // Closing destroys the form instead of hiding it, so nothing may keep a pointer to it
    // afterwards.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    // Either the standard closing question is used, or, with CierreSoloSinEdicion, the window
    // refuses to close while Table1 is being edited.
    SetOnCloseQuery([this](TComponent *, bool &CanClose) {
        if (!declaracion_.CierreSoloSinEdicion) {
            FormCloseQueryStandard(this, CanClose);
        } else if (EnEdicion()) {
            MensajeAviso(QStringLiteral("¡ Debe grabar o cancelar la edición antes de cerrar la ventana !"));
            CanClose = false;
        }
    });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(this, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { FormKeyPressStandard(this, Key); });
    // The fitted height counts the window's frame, which exists once the window is shown.
    SetOnShow([this](TComponent *) {
        // Once the window is placed: the placing sets the designed size last.
        if (Rejilla())
            QTimer::singleShot(0, this, [this] { AnchoParaTodasLasColumnas(*this); });
        if (declaracion_.Dimension != TDeclaracionMaestro::TDimension::AlturaAjustada)
            return;
        // The panel's lower edge gives the content height, and the session's frame height is added
        // to it. A panel at 400 that is 33 high, with a frame height of 30, gives 463.
        if (QMdiSubWindow *marco = MdiSubWindow())
            marco->resize(marco->width(),
                          PanelControl->Top() + PanelControl->Height() + SesionAplicacion.AlturaMarcoVentana);
    });
}

// The components go in reverse order: no handler of the form may run on what is gone.
TFormMaestro::~TFormMaestro()
{
    // Closing the table changes the state of the data source, and DataSource1StateChange would
    // then work on buttons and menu items already destroyed.
    DataSource1->SetOnStateChange(nullptr);
    if (EditCodigo)
        EditCodigo->SetOnExit(nullptr);
    if (DBGrid1)
        DBGrid1->SetOnColExit(nullptr);
}

void TFormMaestro::CrearMenu()
{
    // Merged into the main menu between the program menus and the help.
    TMenuItem *ficha = Add<TMenuItem>(QStringLiteral("Ficha1"), [](TMenuItem &i) {
        i.SetCaption("&Ficha");
        i.SetGroupIndex(2);
    });
    MainMenu1->Add(ficha);
    // Separators are numbered N1, N2 and so on, so that each one has a component name of its own.
    int separadores = 0;
    // One row per menu entry, in display order; a row without a name is a separator. The names are
    // also keys: ConfigurarBotonesEdicion and the click handlers find the items by them through
    // Item, so a name changed here must change there too.
    const struct
    {
        const char *nombre, *caption;
        int tecla;
        const char *hint;
        void (TFormMaestro::*click)(TComponent *);
    } items[] = {
        {"IralPaneldeControl1", "&Ir al Panel de Control", Qt::Key_F3, "", &TFormMaestro::IralPaneldeControl1Click},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"Agregar", "&Agregar", Qt::Key_F5, "Agregar mas registros", &TFormMaestro::AgregarClick},
        {"Eliminar1", "&Eliminar", Qt::Key_F6, "Eliminar el registro actual", &TFormMaestro::Eliminar1Click},
        {"EliminacionMultiple1", "Eliminación &Múltiple...", 0, "Eliminacion de registros seleccionable",
         &TFormMaestro::EliminacionMultiple1Click},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"Buscar", "&Buscar Registro...", Qt::Key_F11, "", &TFormMaestro::Buscar1Click},
        {"FiltrarRegistros1", "&Filtrar Registros...", Qt::Key_F12, "", &TFormMaestro::FiltrarRegistros1Click},
        {"CopiarRegistrosaOtrasEmpresas1", "Copiar &Registros a Otras Empresas...", 0, "",
         &TFormMaestro::CopiarRegistrosaOtrasEmpresas1Click},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"CancelarEdicion1", "&Cancelar Edición", Qt::Key_Escape, "", &TFormMaestro::pbCancelarClick},
        {"ListadoProgramable1", "Listado &Programable...", 0, "", &TFormMaestro::ListadoProgramable1Click},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"DocumentacionElectronica1", "&Documentación Electrónica...", 0, "",
         &TFormMaestro::DocumentacionElectronica1Click},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"Cerrar1", "C&errar", 0, "Abandonar esta pantalla", &TFormMaestro::Cerrar1Click},
    };
    for (const auto &i : items) {
        if (!i.nombre) {
            ficha->Add(Add<TMenuItem>(QStringLiteral("N") + QString::number(++separadores),
                                      [](TMenuItem &s) { s.SetCaption(QStringLiteral("-")); }));
            continue;
        }
        // The click handler copies the member pointer from the row, because this table is local
        // and no longer exists when the user clicks.
        TMenuItem *item = Add<TMenuItem>(QString::fromUtf8(i.nombre), [&i, this](TMenuItem &m) {
            m.SetCaption(QString::fromUtf8(i.caption));
            m.SetOnClick([this, click = i.click](TComponent *Sender) { (this->*click)(Sender); });
        });
        item->Action()->setStatusTip(QString::fromUtf8(i.hint));
        if (i.tecla) {
            // The shortcut belongs to this window only, so that several masters can be open.
            item->SetShortCut(QKeySequence(i.tecla));
            // With this context a shortcut works only while the focus is in a widget that owns the
            // action or in one of its children, hence the addAction on the form.
            item->Action()->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(item->Action());
        }
        ficha->Add(item);
    }
}

void TFormMaestro::CrearNavegador()
{
    // The width of 254 holds ten buttons of 25 from a margin of 2, with 2 left over at the right.
    // One more button needs 25 more.
    PanelNavegador = Add<TPanel>(PanelControl, QStringLiteral("PanelNavegador"), TBounds{4, 4, 254, 25},
                                 [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvLowered); });
    // Besides text, glyph and handler, each row names the form's member that receives the button.
    const struct
    {
        const char *nombre, *hint;
        QStyle::StandardPixmap glifo;
        TSpeedButton *TFormMaestro::*miembro;
        void (TFormMaestro::*click)(TComponent *);
    } botones[] = {
        {"pbConforme", "Aceptar y grabar los datos actuales", QStyle::SP_DialogApplyButton, &TFormMaestro::pbConforme,
         &TFormMaestro::pbConformeClick},
        {"pbCancelar", "Cancelar la edicion sin grabar", QStyle::SP_DialogCancelButton, &TFormMaestro::pbCancelar,
         &TFormMaestro::pbCancelarClick},
        {"pbPrimero", "Ir al primer registro", QStyle::SP_MediaSkipBackward, &TFormMaestro::pbPrimero,
         &TFormMaestro::pbPrimeroClick},
        {"pbAnterior", "Ir al registro anterior", QStyle::SP_MediaSeekBackward, &TFormMaestro::pbAnterior,
         &TFormMaestro::pbAnteriorClick},
        {"pbSiguiente", "Ir al registro siguiente", QStyle::SP_MediaSeekForward, &TFormMaestro::pbSiguiente,
         &TFormMaestro::pbSiguienteClick},
        {"pbUltimo", "Ir al ultimo registro", QStyle::SP_MediaSkipForward, &TFormMaestro::pbUltimo,
         &TFormMaestro::pbUltimoClick},
        {"pbRefrescar", "Refrescar todas las tablas", QStyle::SP_BrowserReload, &TFormMaestro::pbRefrescar,
         &TFormMaestro::pbRefrescarClick},
        {"pbEliminar", "Eliminar el registro actual", QStyle::SP_TrashIcon, &TFormMaestro::pbEliminar,
         &TFormMaestro::Eliminar1Click},
        {"pbAgregar", "Agregar registros", QStyle::SP_FileIcon, &TFormMaestro::pbAgregar, &TFormMaestro::AgregarClick},
        {"pbSalir", "Salir", QStyle::SP_DialogCloseButton, &TFormMaestro::pbSalir, &TFormMaestro::Salir1Click},
    };
    int x = 2;
    for (const auto &b : botones) {
        // Fills the member named by the row. From here on pbConforme, pbCancelar and the rest can
        // be used by the enabling, focus and exit code.
        this->*b.miembro = Add<TSpeedButton>(
            PanelNavegador, QString::fromUtf8(b.nombre), TBounds{x, 0, 25, 25}, [&b, this](TSpeedButton &s) {
                s.SetHint(QString::fromUtf8(b.hint));
                s.SetGlyph(Glifo(b.glifo));
                // A click takes the focus, so that leaving an edit knows where to.
                s.setFocusPolicy(Qt::StrongFocus);
                s.SetOnClick([this, click = b.click](TComponent *Sender) { (this->*click)(Sender); });
            });
        x += 25;
    }
}

int TFormMaestro::CrearFicha()
{
    if (!declaracion_.BarraAcciones.isEmpty())
        Panel3 = Add<TPanel>(this, declaracion_.BarraAcciones, TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    // Declared pages take over the whole layout; without them all columns go one below another on
    // a single panel.
    if (!declaracion_.Paginas.isEmpty())
        return CrearPaginas();
    Panel2 = Add<TPanel>(this, QStringLiteral("Panel2"), TAlign::alClient);
    PanelPiezas = Panel2;
    // Each control returns the height for the next. Three plain edits go from 10 to 39, 68 and 97,
    // and the sheet then ends at 105.
    int y = 10;
    for (const TColumnaMaestro &c : declaracion_.Columnas)
        y = CrearControlColumna(Panel2, c, 10, y, 170, 360);
    return y + 8;
}

int TFormMaestro::CrearControlColumna(QWidget *Padre, const TColumnaMaestro &c, int x, int y, int AnchoEtiqueta,
                                      int AnchoControl)
{
    // The kind of control follows a fixed order: memo if a height is declared, lookup list, value
    // list, and plain edit for the rest. The result is the y where the next control starts. The
    // names formed here ("Memo", "Combo" or "Edit" plus the field) are the ones ControlCampo
    // searches for.
    const QString &sufijo = c.Campo;
    Etiqueta(Padre, sufijo, TBounds{x, y + 3, AnchoEtiqueta, 17}, c.Titulo);
    const int xControl = x + AnchoEtiqueta + 5;
    if (c.Alto > 0) {
        Add<TDBMemo>(Padre, QStringLiteral("Memo") + sufijo, TBounds{xControl, y, AnchoControl, c.Alto},
                     [&c, this](TDBMemo &m) {
                         m.SetDataSource(DataSource1);
                         m.SetDataField(c.Campo);
                     });
        // A memo 80 high placed at 10 puts the next control at 96; the gap of 6 is the same as
        // below an edit, 23 high in a step of 29.
        return y + c.Alto + 6;
    }
    // A lookup: the list of the other table's rows, their key written into the code field.
    if (!c.TablaLookup.isEmpty()) {
        // The constructor made a table of this name for every column with a lookup table, which is
        // what allows the cast without a test.
        auto *lista = static_cast<TQVNTable *>(FindComponent(QStringLiteral("Tabla") + c.Campo));
        auto *fuente =
            Add<TQVNDataSource>(QStringLiteral("DS") + c.Campo, [lista](TQVNDataSource &d) { d.SetDataSet(lista); });
        // Named after and bound to CampoLookup, the field that stores the code, and not to the
        // column's own field, which only shows the looked-up text. ControlCampo therefore finds
        // this control by CampoLookup.
        Add<TDBLookupComboBox>(Padre, QStringLiteral("Edit") + c.CampoLookup,
                               TBounds{xControl, y, std::min(AnchoControl, 260), 23},
                               [&c, fuente, this](TDBLookupComboBox &b) {
                                   b.SetDataSource(DataSource1);
                                   b.SetDataField(c.CampoLookup);
                                   b.SetListSource(fuente);
                                   b.SetKeyField(c.ClaveLookup);
                                   b.SetListField(c.ResultadoLookup);
                               });
        return y + 29;
    }
    if (!c.Valores.isEmpty()) {
        Add<TDBComboBox>(Padre, QStringLiteral("Combo") + sufijo, TBounds{xControl, y, std::min(AnchoControl, 220), 23},
                         [&c, this](TDBComboBox &b) {
                             b.SetDataSource(DataSource1);
                             b.SetDataField(c.Campo);
                             b.SetItems(c.Valores);
                             // A checked column lets the user pick from the list and nothing else;
                             // an unchecked one also takes free text. This replaces, in sheets,
                             // the list check that ListasComprobadas makes for grids.
                             b.SetStyle(c.Comprobada ? TComboBoxStyle::csDropDownList : TComboBoxStyle::csDropDown);
                         });
        return y + 29;
    }
    // Field names are compared without regard to case. Only a column that gets this far, with no
    // memo height, lookup or value list, can become the key's edit.
    const bool clave = c.Campo.compare(declaracion_.CampoClave, Qt::CaseInsensitive) == 0;
    const bool claveP1 = ClaveDoble() && c.Campo.compare(declaracion_.CampoClaveP1, Qt::CaseInsensitive) == 0;
    const int ancho = clave && declaracion_.Paginas.isEmpty() ? 80 : AnchoControl;
    // The parts of a two-part key keep their fields' names (EditCodigoCliente).
    auto *edit =
        Add<TDBEdit>(Padre, clave && !ClaveDoble() ? QStringLiteral("EditCodigo") : QStringLiteral("Edit") + sufijo,
                     TBounds{xControl, y, ancho, 23}, [&c, this](TDBEdit &e) {
                         e.SetDataSource(DataSource1);
                         e.SetDataField(c.Campo);
                     });
    // With a two-part key EditCodigo is the second part and EditCodigoP1 the first; with a single
    // key EditCodigoP1 is not assigned here, and the rest of the class tests it to tell the two
    // cases apart.
    if (clave)
        EditCodigo = edit;
    if (claveP1)
        EditCodigoP1 = edit;
    return y + 29;
}

// The header's columns side by side, a new row where the window ends; each
// page's in two columns, split where half of the page's height is reached,
// left of the photo on the pieces' page.
int TFormMaestro::CrearPaginas()
{
    PanelCabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    // Each part of a two-part key starts a row, its labels as wide as the widest.
    int etiquetaParte = 0;
    // A negative page number marks a column of the header. This pass only measures the titles of
    // the key parts, so that the next one can align their edits.
    for (const TColumnaMaestro &c : declaracion_.Columnas)
        if (c.Pagina < 0 && ClaveDoble() &&
            (c.Campo == declaracion_.CampoClaveP1 || c.Campo == declaracion_.CampoClave))
            etiquetaParte = std::max(etiquetaParte, PanelCabecera->fontMetrics().horizontalAdvance(c.Titulo) + 24);
    int x = 10, y = 6;
    for (const TColumnaMaestro &c : declaracion_.Columnas) {
        if (c.Pagina >= 0)
            continue;
        const bool clave = c.Campo.compare(declaracion_.CampoClave, Qt::CaseInsensitive) == 0;
        const bool parte = ClaveDoble() && (clave || c.Campo == declaracion_.CampoClaveP1);
        // An x beyond 10 means that the current row already holds a control.
        if (parte && x > 10) {
            x = 10;
            y += 29;
        }
        // Key parts share one width, an untitled column has no label space, and any other gets its
        // title's width plus 16.
        const int etiqueta = parte                ? etiquetaParte
                             : c.Titulo.isEmpty() ? 0
                                                  : PanelCabecera->fontMetrics().horizontalAdvance(c.Titulo) + 16;
        const int ancho = parte ? 120 : clave ? 200 : 360;
        // A column that would pass the window's edge starts the next row.
        if (x > 10 && x + etiqueta + ancho > declaracion_.Ancho - 10) {
            x = 10;
            y += 29;
        }
        CrearControlColumna(PanelCabecera, c, x, y, etiqueta, ancho);
        // In a window 800 wide, a first column with a label of 60 moves x from 10 to 450. A second
        // one like it would end at 870, past 790, and goes to the next row. Key parts add no gap
        // after them.
        x += etiqueta + ancho + (parte ? 0 : 20);
    }
    // The height follows the last row's position: 36 for one row, 65 for two.
    PanelCabecera->SetHeight(y + 30);
    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    const int anchoPagina = declaracion_.Ancho - 12;
    for (int i = 0; i < declaracion_.Paginas.size(); ++i) {
        const auto &[nombre, titulo] = declaracion_.Paginas[i];
        // The title is captured under a new name because it is part of a structured binding, which
        // a lambda cannot portably capture directly.
        auto *pagina = Add<TTabSheet>(PageControl1, nombre, TAlign::alClient,
                                      [&titulo = titulo](TTabSheet &t) { t.SetCaption(titulo); });
        // The first page gives up 185 to the photo when one is declared. In a window 800 wide it
        // keeps 603 of 788, so each column gets 301.
        const int util = anchoPagina - (i == 0 && declaracion_.Piezas.Foto ? 185 : 0);
        const int anchoColumna = util / 2;
        int total = 0;
        // The labels as wide as the page's widest title in the labels' bold type.
        QFont negrita = pagina->font();
        negrita.setBold(true);
        int etiqueta = 150;
        for (const TColumnaMaestro &c : declaracion_.Columnas)
            if (c.Pagina == i) {
                // These heights must match the steps of CrearControlColumna, or the split below
                // would not fall at the middle of the page.
                total += c.Alto > 0 ? c.Alto + 6 : 29;
                etiqueta = std::max(etiqueta, QFontMetrics(negrita).horizontalAdvance(c.Titulo) + 8);
            }
        int y = 8, yIzquierda = 8, xColumna = 8;
        for (const TColumnaMaestro &c : declaracion_.Columnas) {
            if (c.Pagina != i)
                continue;
            // Moves to the right-hand column once, when the left one has reached half the total.
            // Five edits make 145, half is 73; after three of them 87 is used, so the fourth and
            // fifth go to the right. At least one control stays on the left.
            if (xColumna == 8 && y > 8 && y - 8 >= (total + 1) / 2) {
                yIzquierda = y;
                xColumna = 8 + anchoColumna;
                y = 8;
            }
            // With the gap of 5 after the label, 15 remain free between one column and the next.
            y = CrearControlColumna(pagina, c, xColumna, y, etiqueta, anchoColumna - etiqueta - 20);
        }
        // The page ends below the longer of its two columns. The entries follow the order of the
        // declared pages, and FinPagina reads them by that index.
        finPaginas_ << std::max(y, yIzquierda) + 4;
        if (i == 0)
            PanelPiezas = pagina;
    }
    return finPaginas_.value(0, 8);
}

// Null when no component has that name or when the one that has it is not a page.
TTabSheet *TFormMaestro::Pagina(const QString &Nombre) const
{
    return dynamic_cast<TTabSheet *>(FindComponent(Nombre));
}

// Gives the first free height below a page's own controls; a name that is not among the declared
// pages gets 8, the top margin.
int TFormMaestro::FinPagina(const QString &Nombre) const
{
    for (int i = 0; i < declaracion_.Paginas.size(); ++i)
        if (declaracion_.Paginas[i].first == Nombre)
            return finPaginas_.value(i, 8);
    return 8;
}

TLabel *TFormMaestro::Etiqueta(QWidget *Padre, const QString &Sufijo, const TBounds &Posicion, const QString &Titulo)
{
    // The label is drawn in bold, which is why CrearPaginas measures the page titles with a bold
    // font before fixing the label width.
    return Add<TLabel>(Padre, QStringLiteral("Label") + Sufijo, Posicion, [&Titulo](TLabel &l) {
        l.SetCaption(Titulo);
        QFont fuente = l.Font();
        fuente.setBold(true);
        l.SetFont(fuente);
        QPalette paleta = l.palette();
        paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l.setPalette(paleta);
    });
}

void TFormMaestro::CrearRejilla()
{
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetDataSource(DataSource1);
        // The columns are added as one update. The scope guard ends it even if a column throws, so
        // the grid is not left waiting.
        g.Columns().BeginUpdate();
        const auto fin = OnScopeExit([&g] { g.Columns().EndUpdate(); });
        // The declared order is the grid's order, and the handlers count on it: the key must be
        // the first column, or the first two when it has two parts.
        for (const TColumnaMaestro &c : declaracion_.Columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(c.Campo);
            columna->Title().SetCaption(c.Titulo);
            // The same list offers the values and is what ValorEnLista later checks the typed text
            // against.
            columna->SetPickList(c.Valores);
            // A width in characters, counted in digits as dates and figures
            // need, never cuts the column's title ("Internacion").
            if (c.Ancho > 0)
                columna->SetWidth(
                    std::max(c.Ancho * g.fontMetrics().horizontalAdvance(u'0') + 8,
                             g.View()->horizontalHeader()->fontMetrics().horizontalAdvance(c.Titulo) + 12));
        }
        g.SetOnColExit([this](TComponent *Sender) { DBGrid1ColExit(Sender); });
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
        g.SetOnKeyPress([this](TComponent *Sender, QChar &Key) { DBGrid1KeyPress(Sender, Key); });
        g.SetOnKeyDown(
            [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid1KeyDown(Sender, Key, Shift); });
    });
}

// Lookup columns: a lookup field over the list's table that shows the row's
// value; the general database's tables are read there. The list reads only
// its key, typed as this table's field that holds it, and the value shown.
void TFormMaestro::CrearLookups()
{
    for (const TColumnaMaestro &c : declaracion_.Columnas) {
        if (c.TablaLookup.isEmpty())
            continue;
        auto *lista = static_cast<TQVNTable *>(FindComponent(QStringLiteral("Tabla") + c.Campo));
        // The list's key copies type and size from the local code field, so both sides of the
        // match hold the same kind of value. If the local field is not found, no fields are
        // created for the list here.
        if (TField *local = Table1->FindField(c.CampoLookup)) {
            new TField(this, lista, c.ClaveLookup, local->DataType(), local->Size());
            new TField(this, lista, c.ResultadoLookup, TFieldType::ftString);
        }
        // The link works from the current row: the value of CampoLookup is sought in the list's
        // ClaveLookup, and the ResultadoLookup of the row found becomes this field's text.
        auto *campo = new TField(this, Table1, c.Campo, TFieldType::ftString, 40, TFieldKind::fkLookup);
        campo->SetLookupDataSet(lista);
        campo->SetKeyFields(c.CampoLookup);
        campo->SetLookupKeyFields(c.ClaveLookup);
        campo->SetLookupResultField(c.ResultadoLookup);
    }
}

void TFormMaestro::FormCreate(TComponent *)
{
    SetCaption(declaracion_.Caption);
    // The real name has to be in place before the tables open below; a declaration can ask to keep
    // its own name.
    if (!declaracion_.MantenerNombreTabla)
        Table1->SetTableName(TModuloDatos::NombreTablaReal(declaracion_.Tabla));
    IndiceBusqueda = 0;
    if (declaracion_.Dimension == TDeclaracionMaestro::TDimension::Estandar)
        SetFormDimensionStd(this, QString());
    if (EditCodigo) {
        EditCodigo->SetOnExit([this](TComponent *Sender) { CampoClaveExit(Sender); });
        // The signal textEdited fires for what the user types and not for text set by the program,
        // so loading another record into the edit does not count as a key change.
        QObject::connect(EditCodigo, &QLineEdit::textEdited, EditCodigo, [this] { CampoClaveChange(EditCodigo); });
    }
    if (EditCodigoP1)
        EditCodigoP1->SetOnExit([this](TComponent *Sender) { CampoClaveP1Exit(Sender); });
    // The declared fields take their formats before the table opens, so that
    // the grid lays its columns out once; the others once they exist.
    AplicarFormatos();
    // If the tables do not open, the steps below have no fields or rows to work with, and the
    // window stays as built.
    if (!AbrirTablasForm(this))
        return;
    ComprobarPiezas();
    // Columns as wide as their fields still show their whole titles ("C.Entidad", "Nº Comisión").
    for (TQVNDBGrid *rejilla : {DBGrid1, DBGridDetalle})
        if (rejilla)
            AnchoMinimoTitulos(rejilla);
    // Runs the scroll work by hand once for the record shown at opening, now that the pieces have
    // been checked.
    Table1AfterScroll(Table1);
    // A grid has no key edit to listen to, so the change is taken from the key field itself.
    if (TField *clave = CampoClave(); clave && Rejilla())
        clave->SetOnChange([this](TField *) { CampoClaveChange(nullptr); });
    AplicarFormatos();
    DataSource1->SetAutoEdit(true);
    AplicarDisposicion();
    // Cleared near the end, so that nothing done while opening passes for a key typed by the user.
    claveCambiada_ = false;
    pbSalir->SetFocus();
    Item(QStringLiteral("DocumentacionElectronica1"))->SetEnabled(declaracion_.DocumentacionElectronica);
    Item(QStringLiteral("CopiarRegistrosaOtrasEmpresas1"))->SetVisible(true);
}

void TFormMaestro::AplicarFormatos()
{
    // The formats are told to the views as one change: each field's own would
    // also read the detail tables' rows again, once per format.
    bool agrupados = false;
    // EnableControls runs on leaving, also after an exception, but only if DisableControls was
    // called; the two must stay paired.
    const auto fin = OnScopeExit([&] {
        if (agrupados)
            Table1->EnableControls();
    });
    // Only formats that differ from the field's current one are written. DataSource1StateChange
    // calls this at every return to browsing, and such a call then has nothing to disable or
    // redraw.
    for (const TColumnaMaestro &c : declaracion_.Columnas)
        if (TField *campo = Table1->FindField(c.Campo);
            campo && !c.Formato.isEmpty() && campo->DisplayFormat() != c.Formato) {
            if (!agrupados)
                Table1->DisableControls();
            agrupados = true;
            campo->SetDisplayFormat(c.Formato);
        }
}

void TFormMaestro::FormActivate(TComponent *)
{
    update();
}

TField *TFormMaestro::CampoClave() const
{
    // Null while the table is closed or when it lacks the field. Handlers that can run before
    // opening must test for it.
    return Table1->Active() ? Table1->FindField(declaracion_.CampoClave) : nullptr;
}

TField *TFormMaestro::CampoClaveP1() const
{
    // Null also when the key has a single part, so one test of the result answers both whether the
    // table is open and whether there is a first part.
    return Table1->Active() && ClaveDoble() ? Table1->FindField(declaracion_.CampoClaveP1) : nullptr;
}

// Null for an unknown name. Many callers use the result at once, relying on the names given in
// CrearMenu.
TMenuItem *TFormMaestro::Item(const QString &Nombre) const
{
    return dynamic_cast<TMenuItem *>(FindComponent(Nombre));
}

TControl *TFormMaestro::ControlCampo(const QString &Campo) const
{
    // The key comes first because with a single key its edit is called "EditCodigo", which the
    // search by prefix and field name would miss.
    if (EditCodigo && Campo.compare(declaracion_.CampoClave, Qt::CaseInsensitive) == 0)
        return EditCodigo;
    for (const char *prefijo : {"Edit", "Combo", "Memo"})
        if (auto *control = dynamic_cast<TControl *>(FindComponent(QString::fromUtf8(prefijo) + Campo)))
            return control;
    return nullptr;
}

TColumn *TFormMaestro::ColumnaRejilla(const QString &Campo) const
{
    // A form without a grid skips the loop and returns null; names are compared without regard to
    // case.
    for (int i = 0; DBGrid1 && i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->FieldName().compare(Campo, Qt::CaseInsensitive) == 0)
            return DBGrid1->Columns().Items(i);
    return nullptr;
}

bool TFormMaestro::EnEdicion() const
{
    const TDataSetState estado = Table1->State();
    // Setting a search key counts as editing too, so accept and cancel are also enabled in that
    // state.
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

// ---- stepping ------------------------------------------------------------------

void TFormMaestro::pbPrimeroClick(TComponent *)
{
    Table1->First();
}

void TFormMaestro::pbUltimoClick(TComponent *)
{
    Table1->Last();
}

void TFormMaestro::pbAnteriorClick(TComponent *)
{
    Table1->Prior();
    if (Table1->Bof())
        MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
}

void TFormMaestro::pbSiguienteClick(TComponent *)
{
    Table1->Next();
    if (Table1->Eof())
        MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
}

// ---- adding and the new record ---------------------------------------------------

void TFormMaestro::AgregarClick(TComponent *)
{
    // The standard key handler calls this by name even while the item is disabled.
    if (!Item(QStringLiteral("Agregar"))->Enabled())
        return;
    // Taken before the insertion moves the table off its record: Table1NewRecord copies from this
    // position when duplication is on.
    PosicionRegistroDuplicacion = ModuloDatos ? ModuloDatos->PosicionActual(Table1) : QString();
    NuevoRegistroEnPantalla();
}

// Grids start the next row after the post already (Table1AfterPost).
void TFormMaestro::NuevoRegistroEnPantalla()
{
    if (Table1->State() == TDataSetState::dsInsert)
        return;
    if (Rejilla()) {
        // The grid stands on its first column before the row is added, so typing starts at the
        // key.
        DBGrid1->SetFocus();
        DBGrid1->SetSelectedIndex(0);
        Table1->Append();
    } else {
        // The insertion comes before the focus because it is what enables the key edits, through
        // DataSource1StateChange; a disabled edit cannot take the focus. A two-part key starts at
        // its first part.
        Table1->Insert();
        (EditCodigoP1 ? EditCodigoP1 : EditCodigo)->SetFocus();
    }
}

void TFormMaestro::Table1NewRecord(TDataSet *)
{
    // Defaults go in first, copied values may then replace them, and the counter sets the key
    // last.
    for (const auto &[campo, valor] : declaracion_.Defectos)
        Table1->FieldByName(campo)->SetText(valor);
    TMenuItem *agregar = Item(QStringLiteral("Agregar"));
    // The menu item's caption is the switch for duplication. CrearMenu's plain "&Agregar" leaves
    // it off, so changing the wording on either side changes what a new record contains.
    if (agregar->Caption() == u"&Agregar con Duplicación" && ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table1, PosicionRegistroDuplicacion);
    // The counter comes last: the copied values never carry a key.
    TField *clave = CampoClave();
    // Only an integer key in a master declared with a counter is numbered; otherwise the user
    // types it.
    if (declaracion_.Contador && clave && EsEntero(clave->DataType()) && ModuloDatos)
        clave->SetAsInteger(ModuloDatos->ContadorLinea(Table1, 1, -1, -1));
}

// ---- the key -----------------------------------------------------------------------

bool TFormMaestro::ClaveEnRango(const TField *Clave, const QString &Texto, QString &Aviso) const
{
    // A key that is missing or is not an integer has no range and passes.
    if (!Clave || !EsEntero(Clave->DataType()))
        return true;
    // The limits are 1 to 9999 unless changed below. A declared range applies only to the key
    // field itself, not to the first part of a two-part key; other integer types get a wider
    // maximum.
    qint64 minimo = 1, maximo = 9999;
    if (declaracion_.RangoClave && Clave == CampoClave()) {
        minimo = declaracion_.RangoClave->first;
        maximo = declaracion_.RangoClave->second;
    } else if (Clave->DataType() != TFieldType::ftSmallint) {
        maximo = 9999999999LL;
    }
    bool ok = false;
    // Text that is not a whole number, such as "12a", leaves ok false and is refused. So is an
    // empty text.
    const qint64 valor = Texto.trimmed().toLongLong(&ok);
    // An integer key beyond the 32-bit range is no number the field can hold.
    const bool cabe = Clave->DataType() == TFieldType::ftSmallint || (valor >= INT_MIN && valor <= INT_MAX);
    // For a plain integer field without a declared range, 3000000000 is below the maximum of
    // 9999999999 but above 2147483647, so cabe is false and it is refused. A smallint depends on
    // the limits alone.
    if (ok && cabe && valor >= minimo && valor <= maximo)
        return true;
    Aviso = QStringLiteral("¡ El valor debe estar entre %1 y %2 !").arg(minimo).arg(maximo);
    return false;
}

void TFormMaestro::ComprobarRangoParte(const TField *Clave, const QString &Texto)
{
    // Shows the warning and then throws EAbort, so nothing after the call runs in a handler that
    // does not catch it.
    QString aviso;
    if (ClaveEnRango(Clave, Texto, aviso))
        return;
    MensajeAviso(aviso);
    Abort();
}

void TFormMaestro::ComprobarRangoClave(const QString &Texto)
{
    ComprobarRangoParte(CampoClave(), Texto);
}

bool TFormMaestro::SaliendoPorCancelar() const
{
    // The exit event can come before the button has the focus, so a mouse button pressed over
    // Cancel counts as well. Without this a faulty key would be checked and would hold the user in
    // the edit he wants to abandon.
    return pbCancelar->hasFocus() || (pbCancelar->underMouse() && QApplication::mouseButtons() != Qt::NoButton);
}

void TFormMaestro::CampoClaveChange(TComponent *)
{
    // Only a change to a stored record counts; while a new one is being typed the flag is false,
    // and CampoClaveExit goes by the table's state.
    claveCambiada_ = Table1->State() == TDataSetState::dsEdit;
}

void TFormMaestro::PosicionarEnClave(const QString &Texto)
{
    Table1->FindKey({Texto});
}

QString TFormMaestro::TextoClaveEditada() const
{
    const QString texto = EditCodigo->text().trimmed();
    // Two parts are joined with a semicolon, the first one in front: 12 and 7 give "12;7".
    // ExisteRegistro receives the pair in this form.
    return EditCodigoP1 ? EditCodigoP1->text().trimmed() + u';' + texto : texto;
}

QString TFormMaestro::SalirDeParteClave(TDBEdit *Edit, const TField *Clave)
{
    const QString texto = Edit->text().trimmed();
    // An exit towards Cancel or with an empty key drops the pending record. The EAbort that
    // follows also ends the calling handler, which would otherwise look the key up.
    if (SaliendoPorCancelar() || texto.isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    // When a check refuses, the focus returns to the edit that failed and the EAbort goes on to
    // the caller, so the rest of the exit does not run.
    try {
        if (Clave == CampoClave())
            ComprobarRangoClave(texto);
        else
            ComprobarRangoParte(Clave, texto);
        ComprobarSalidaClave(Edit);
    } catch (const EAbort &) {
        Edit->SetFocus();
        throw;
    }
    return texto;
}

// The first part is checked alone; the pair is looked up on leaving the second.
void TFormMaestro::CampoClaveP1Exit(TComponent *)
{
    if (EditCodigoP1)
        SalirDeParteClave(EditCodigoP1, CampoClaveP1());
}

void TFormMaestro::CampoClaveExit(TComponent *)
{
    SalirDeParteClave(EditCodigo, CampoClave());
    const QString texto = TextoClaveEditada();
    // Two behaviours from here on: the plain one warns and leaves the record as it is, the restart
    // one cancels and begins again with the typed key.
    const bool reinicio = declaracion_.SalidaClave == TDeclaracionMaestro::TSalidaClave::Reinicio;
    const TDataSetState estado = Table1->State();
    if (estado == TDataSetState::dsEdit && claveCambiada_) {
        if (!reinicio) {
            if (ModuloDatos && ModuloDatos->ExisteRegistro(Table1, texto))
                MensajeAviso(TextoYaExiste);
            return;
        }
        // After the cancel, FindKey moves to the record that already has the key, if there is one.
        // The edit gets the typed text back because cancelling and moving reload it.
        Table1->Cancel();
        if (Table1->FindKey({texto}))
            MensajeAviso(TextoYaExiste);
        EditCodigo->setText(texto);
        return;
    }
    // Leaving for "Aceptar": its click saves the record.
    if (estado != TDataSetState::dsInsert || pbConforme->hasFocus())
        return;
    // Asked while the new record is still pending; both branches below use the answer.
    const bool existe = ModuloDatos && ModuloDatos->ExisteRegistro(Table1, texto);
    if (!reinicio) {
        if (existe) {
            MensajeAviso(TextoYaExiste);
            (EditCodigoP1 ? EditCodigoP1 : EditCodigo)->SetFocus();
        }
        return;
    }
    // The restart form: the new record starts again, carrying the typed key.
    Table1->Cancel();
    if (existe)
        MensajeAviso(TextoYaExiste);
    // Inserting runs Table1NewRecord, which may put a counter in the key, so the typed key is
    // written after it.
    Table1->Insert();
    CampoClave()->SetText(texto);
    if (existe)
        EditCodigo->SetFocus();
}

// ---- saving, cancelling, deleting ------------------------------------------------------

void TFormMaestro::pbConformeClick(TComponent *)
{
    if (declaracion_.Piezas.CabeceraYLineas) {
        // The lines of a header that could not be saved wait with it.
        GrabarDatos();
        // If the header is still in edit its save was refused, and lines must not be stored under
        // it.
        if (!EnEdicion())
            GrabarLineas();
        return;
    }
    if (Table1->State() == TDataSetState::dsEdit) {
        GrabarDatos();
        return;
    }
    if (Table1->State() != TDataSetState::dsInsert)
        return;
    // A new record is posted here and not through GrabarDatos, because a key clash must leave what
    // was typed on screen, while GrabarDatos cancels the record.
    try {
        Table1->Post();
    } catch (const EAbort &) {
        return; // a check refused it and said why, or silently: the record stays
    } catch (...) {
        // The pending record is kept either way.
        if (EsErrorClave(std::current_exception()))
            MensajeAviso(declaracion_.AvisoAlta);
        else
            Application().HandleException(this, std::current_exception());
        return;
    }
    // In a grid the after-post handler has already added the next row, and this call then returns
    // without doing anything.
    NuevoRegistroEnPantalla();
    // The next record of a two-part key keeps the first part: only the second is typed.
    if (TField *parte = CampoClaveP1(); parte && EditCodigo && Table1->State() == TDataSetState::dsInsert) {
        // The value was stored by Table1AfterPost from the record just saved.
        parte->SetText(CampoClaveP1Ant);
        EditCodigo->SetFocus();
    }
}

// A silent check keeps the record in edit; a key clash is the only "ya existe";
// any other failure keeps what the user typed and says why.
void TFormMaestro::GrabarDatos()
{
    // Read before the post, because the handling of an error depends on whether the record was
    // new. A saved change and a saved new record both go on to a fresh record at the end, except
    // in masters with lines.
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        Table1->Post();
    } catch (const EAbort &) {
        return;
    } catch (const ERegistroModificadoPorOtro &e) {
        // The row on screen is now the other user's: the message is the whole reason.
        MensajeAviso(e.Message());
        return;
    } catch (...) {
        if (estado == TDataSetState::dsInsert && EsErrorClave(std::current_exception())) {
            // This branch does not return: after the warning it goes on to the end, where a master
            // without lines starts a fresh record.
            Table1->Cancel();
            MensajeAviso(declaracion_.Piezas.CabeceraYLineas ? declaracion_.AvisoAlta : TextoRegistroYaExiste);
        } else {
            // A failed change gives two messages, the declared warning first and then the actual
            // error.
            if (estado == TDataSetState::dsEdit)
                MensajeAviso(declaracion_.AvisoModificacion);
            Application().HandleException(this, std::current_exception());
            return;
        }
    }
    // The header of lines stays on screen: its lines are entered next.
    if (!declaracion_.Piezas.CabeceraYLineas && !DocumentoConLineas())
        NuevoRegistroEnPantalla();
}

void TFormMaestro::GrabarLineas()
{
    // A form without a detail table counts as inactive and returns at the next test.
    const TDataSetState estado = TablaDetalle ? TablaDetalle->State() : TDataSetState::dsInactive;
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        TablaDetalle->Post();
    } catch (const EAbort &) {
        return; // a check refused it and said why, or silently: the line stays
    } catch (...) {
        // Unlike the header, a line that fails for a reason other than a check is cancelled, and
        // what was typed in it is lost. The message uses the state read before the post, since
        // after the cancel the table no longer tells a change from a new line.
        TablaDetalle->Cancel();
        MensajeAviso(estado == TDataSetState::dsEdit
                         ? QStringLiteral("¡ No se puede grabar la línea porque está bloqueada por otro usuario o "
                                          "porque el dato introducido no es válido !")
                         : QStringLiteral("¡ La línea no ha sido grabada !"));
    }
    // Lines are entered one after another.
    if (estado != TDataSetState::dsInsert)
        return;
    // Reached after a stored new line and also after a refused one, so either way an empty line
    // waits for input.
    DBGridDetalle->SetFocus();
    TablaDetalle->Append();
}

void TFormMaestro::DBGridDetalleEnter(TComponent *)
{
    // The header is saved before its lines are entered, as they need a stored record to belong to.
    if (EnEdicion())
        GrabarDatos();
    DBGridDetalle->SetSelectedIndex(0);
}

void TFormMaestro::pbCancelarClick(TComponent *)
{
    // The line is dropped before the header it belongs to, while that header is still the current
    // record.
    if (LineaEnEdicion())
        TablaDetalle->Cancel();
    Table1->Cancel();
}

void TFormMaestro::Eliminar1Click(TComponent *)
{
    if (EnEdicion() || Table1->IsEmpty())
        return;
    QString respuesta;
    // "NO" is the answer offered, and only an exact "SI" goes on to delete.
    MensajeConfirmacion(declaracion_.PreguntaEliminacion, QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // The record goes with its detail and associated rows, or nothing goes.
    bool borrado = false, confirmado = false;
    // Two flags tell the outcomes apart: borrado when the row has left the table, confirmado when
    // the transaction also reported success. Any exception ends here, including the EAbort of a
    // check in Table1BeforeDelete, and the user sees the one warning below.
    try {
        TTransaccion transaccion(ConexionServicio(ConexionDatabase));
        Table1->Delete();
        borrado = true;
        confirmado = transaccion.Finalizar();
    } catch (...) {
    }
    if (confirmado)
        return;
    // Undone after the row left the table: it is read back.
    if (borrado)
        TModuloDatos::RefrescarTabla(Table1);
    MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !"));
}

void TFormMaestro::EliminacionMultiple1Click(TComponent *)
{
    if (!ModuloDatos || !Item(QStringLiteral("EliminacionMultiple1"))->Enabled())
        return;
    ModuloDatos->EliminacionMultipleRegistros(Table1, QString());
    // Rows deleted by the module are outside this table's own steps, so a declaration can ask for
    // it to be read again.
    if (declaracion_.RefrescarTrasEliminacionMultiple)
        TModuloDatos::RefrescarTabla(Table1);
}

void TFormMaestro::Table1BeforeDelete(TComponent *)
{
    // Raised only while this handler runs; the guard lowers it even when a check throws.
    EstaBorrandoDatos = true;
    const auto fin = OnScopeExit([this] { EstaBorrandoDatos = false; });
    // A record the documents name stays, before any of its details goes.
    EjecutarGancho(QStringLiteral("ComprobarDocumentosReferentes"), this, Table1);
    // Must come before LimpiarDetalle: a refusal thrown here leaves the detail rows untouched.
    ComprobarEliminacion();
    LimpiarDetalle(true);
    DataSetBeforeDeleteStandard(Table1);
}

// ---- services of the menu ----------------------------------------------------------

void TFormMaestro::ServicioNoDisponible(const QString &Servicio)
{
    MensajeInformacion(QStringLiteral("¡El servicio ") + Servicio +
                       QStringLiteral(" no está disponible en esta versión!"));
}

void TFormMaestro::Buscar1Click(TComponent *)
{
    if (!Item(QStringLiteral("Buscar"))->Enabled())
        return;
    // With no search service set nothing happens, without the message that the other services
    // show.
    if (ServiciosMaestro().BuscarDatoEnTabla)
        ServiciosMaestro().BuscarDatoEnTabla(Table1, IndiceBusqueda, QString());
}

void TFormMaestro::FiltrarRegistros1Click(TComponent *)
{
    if (!Item(QStringLiteral("FiltrarRegistros1"))->Enabled())
        return;
    if (ServiciosMaestro().FiltrarRegistros)
        ServiciosMaestro().FiltrarRegistros(Table1);
    else
        ServicioNoDisponible(QStringLiteral("Filtrar Registros"));
}

void TFormMaestro::ListadoProgramable1Click(TComponent *)
{
    if (ServiciosMaestro().ListadoProgramableTabla)
        ServiciosMaestro().ListadoProgramableTabla(Table1);
    else
        ServicioNoDisponible(QStringLiteral("Listado Programable"));
}

void TFormMaestro::CopiarRegistrosaOtrasEmpresas1Click(TComponent *)
{
    if (ServiciosMaestro().CopiarRegistrosAOtrasEmpresas)
        ServiciosMaestro().CopiarRegistrosAOtrasEmpresas(Table1, QString());
    else
        ServicioNoDisponible(QStringLiteral("Copiar Registros a Otras Empresas"));
}

void TFormMaestro::DocumentacionElectronica1Click(TComponent *)
{
    if (!Item(QStringLiteral("DocumentacionElectronica1"))->Enabled())
        return;
    TField *clave = CampoClave();
    QString texto = clave ? clave->AsString() : QString();
    // The two parts are joined here with a bar, the first in front, so 12 and 7 give "12|7"; the
    // existence checks use a semicolon instead.
    if (TField *parte = CampoClaveP1())
        texto = parte->AsString() + u'|' + texto;
    if (ServiciosMaestro().DocumentacionElectronica)
        ServiciosMaestro().DocumentacionElectronica(Table1->TableName(), texto);
    else
        ServicioNoDisponible(QStringLiteral("Documentación Electrónica"));
}

// F3 reaches "Aceptar", where Enter saves the record; with nothing to save, the panel's exit.
void TFormMaestro::IralPaneldeControl1Click(TComponent *)
{
    (pbConforme->isEnabled() ? pbConforme : pbSalir)->SetFocus();
}

void TFormMaestro::pbRefrescarClick(TComponent *)
{
    RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
}

void TFormMaestro::Salir1Click(TComponent *)
{
    Close();
}

void TFormMaestro::Cerrar1Click(TComponent *)
{
    Close();
}

// ---- enabling ----------------------------------------------------------------------

void TFormMaestro::DataSource1StateChange(TComponent *)
{
    // The one place where a change of state reaches the screen: it renews formats, key edits,
    // buttons and menu items together.
    const TDataSetState estado = Table1->State();
    // A table opened again (a refresh) has new fields: they take the declared formats too.
    if (estado == TDataSetState::dsBrowse)
        AplicarFormatos();
    if (EditCodigo) {
        const bool activa = estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
        // A search key leaves the edits as they were. In the other states they are enabled only
        // for an insertion, so the key of a stored record cannot be typed over in a sheet.
        if (estado != TDataSetState::dsSetKey)
            for (TDBEdit *edit : {EditCodigoP1, EditCodigo})
                if (edit) {
                    edit->SetEnabled(activa);
                    // The button colour marks a key that cannot be edited.
                    edit->SetColor(activa ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
                }
    } else if (estado == TDataSetState::dsInsert && DBGrid1) {
        // A new row in a grid starts at its first column, where the key is.
        DBGrid1->SetFocus();
        DBGrid1->SetSelectedIndex(0);
    }
    AplicarDisposicion();
}

void TFormMaestro::AplicarDisposicion()
{
    // A detail line being edited counts as well, so accept and cancel also serve the lines.
    ConfigurarBotonesEdicion(EnEdicion() || LineaEnEdicion());
}

void TFormMaestro::ConfigurarBotonesEdicion(bool Editando)
{
    // Accept and cancel work only during an edit, and the commands that would disturb one work
    // only outside it. The stepping buttons and pbSalir are not touched; leaving in the middle of
    // an edit is handled by the close query.
    pbConforme->SetEnabled(Editando);
    pbCancelar->SetEnabled(Editando);
    Item(QStringLiteral("CancelarEdicion1"))->SetEnabled(Editando);
    for (TSpeedButton *b : {pbRefrescar, pbEliminar, pbAgregar})
        b->SetEnabled(!Editando);
    for (const char *nombre : {"Eliminar1", "Agregar", "EliminacionMultiple1", "Buscar", "FiltrarRegistros1",
                               "CopiarRegistrosaOtrasEmpresas1", "Cerrar1"})
        Item(QString::fromUtf8(nombre))->SetEnabled(!Editando);
    // Needs both conditions, so that the end of an edit does not enable it in a master declared
    // without documentation.
    Item(QStringLiteral("DocumentacionElectronica1"))->SetEnabled(!Editando && declaracion_.DocumentacionElectronica);
}

// ---- after a post, checks ------------------------------------------------------------------

void TFormMaestro::Table1AfterPost(TDataSet *DataSet)
{
    // Kept for the next record, which pbConformeClick starts with the same first part. It is read
    // before the refresh below can change what the edit shows.
    if (EditCodigoP1)
        CampoClaveP1Ant = EditCodigoP1->text().trimmed();
    if (declaracion_.RefrescarTrasGrabar)
        TModuloDatos::RefrescarTabla(Table1);
    DataSetAfterPostStandard(DataSet);
    if (!Rejilla())
        return;
    // Rows are entered one after another.
    DBGrid1->SetFocus();
    // The table is already back in browsing here, so the state saved by Table1BeforePost tells
    // whether the row was new. A changed row does not open another one.
    if (EstadoAnterior == TDataSetState::dsInsert) {
        DBGrid1->SetSelectedIndex(0);
        Table1->Append();
    }
}

void TFormMaestro::Table1BeforePost(TDataSet *DataSet)
{
    // Saved for Table1AfterPost, which can no longer see whether the row was inserted or changed.
    EstadoAnterior = Table1->State();
    try {
        // A post set off by leaving towards Cancel is not checked, since the user is giving the
        // record up; the standard work below still runs. The flag is up only while
        // ComprobarRegistro runs.
        if (!SaliendoPorCancelar()) {
            comprobandoPost_ = true;
            auto fin = OnScopeExit([this] { comprobandoPost_ = false; });
            ComprobarRegistro();
        }
        DataSetBeforePostStandard(DataSet);
    } catch (...) {
        // Whatever refuses the post is reported as a failed one and thrown again, which is what
        // stops the post.
        FinalizarCuentaCreada(false);
        throw;
    }
}

bool TFormMaestro::ValorEnLista(const TColumn *Columna) const
{
    TField *campo = Columna ? Columna->Field() : nullptr;
    // A missing column or field has nothing to check and passes. The text compared is the one
    // displayed, so a display format on the column must agree with the entries of its list.
    return !campo || Columna->PickList().contains(campo->DisplayText());
}

bool TFormMaestro::ListasComprobadas() const
{
    // Sheets pass at once, because their checked columns are lists that take no free text.
    if (!Rejilla())
        return true;
    for (const TColumnaMaestro &c : declaracion_.Columnas) {
        if (!c.Comprobada)
            continue;
        TColumn *columna = ColumnaRejilla(c.Campo);
        // Some declarations check only the column the cursor is on; the others are then skipped.
        if (declaracion_.ComprobarSoloColumnaSeleccionada && columna != DBGrid1->SelectedColumn())
            continue;
        if (!ValorEnLista(columna))
            return false;
    }
    return true;
}

void TFormMaestro::ComprobarRegistro()
{
    // The list check goes first, and ValidacionWinControl runs only if it passes. The abort gives
    // no message of its own.
    if (!ListasComprobadas() || !ValidacionWinControl(nullptr))
        Abort();
}

void TFormMaestro::ComprobarColumna(TColumn *Columna)
{
    if (!Columna)
        return;
    const QString campo = Columna->FieldName();
    for (const TColumnaMaestro &c : declaracion_.Columnas)
        if (c.Comprobada && c.Campo.compare(campo, Qt::CaseInsensitive) == 0 && !ValorEnLista(Columna))
            Abort();
    // The test for an empty name matters: without it a column with no field would match a
    // declaration that names no account field.
    if (campo.compare(declaracion_.Piezas.CuentaContable, Qt::CaseInsensitive) == 0 && !campo.isEmpty() &&
        !ValidacionWinControl(nullptr))
        Abort();
}

int TFormMaestro::ColumnasClaveRejilla() const
{
    // The key takes column 0, or columns 0 and 1; handlers compare the selected index with this
    // number to know whether the cursor is on the key.
    return ClaveDoble() ? 2 : 1;
}

void TFormMaestro::Table1BeforeEdit(TDataSet *)
{
    // With a two-part key an edit cannot start on columns 0 and 1 and can from column 2 on. The
    // abort stops the table from entering the edit state.
    if (DBGrid1 && DBGrid1->SelectedIndex() < ColumnasClaveRejilla()) {
        MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
        Abort();
    }
}

// ---- the grid ------------------------------------------------------------------------

void TFormMaestro::DBGrid1ColExit(TComponent *)
{
    // The cancel and append further down can make the grid leave a column again; the first flag
    // stops that second call.
    if (comprobandoSalida_ || SaliendoPorCancelar())
        return;
    // A pair of text codes is checked as a pair, on leaving its second part.
    if (!ClaveDoble()) {
        // Runs on leaving any column and not just the key, so a row with an empty or out-of-range
        // key is caught wherever the cursor was.
        TField *clave = CampoClave();
        const QString texto = clave ? clave->Text().trimmed() : QString();
        if (texto.isEmpty()) {
            // An empty key leaves nothing to keep: the new row goes.
            Table1->Cancel();
            Abort();
        }
        ComprobarRangoClave(texto);
    }
    const int indice = DBGrid1->SelectedIndex();
    // Past the key only the value of the column being left is checked; the lookup of the key is
    // skipped.
    if (indice >= ColumnasClaveRejilla()) {
        ComprobarColumna(DBGrid1->SelectedColumn());
        return;
    }
    // The key is looked up once it is complete, on leaving column 0 or, with two parts, column 1,
    // and only for a new row. Leaving for Accept skips it, because the post will find a clash.
    if (indice != ColumnasClaveRejilla() - 1 || Table1->State() != TDataSetState::dsInsert || pbConforme->hasFocus())
        return;
    // Read before the row is cancelled below, after which the typed values are gone.
    const QString texto = ClaveDoble() ? CampoClaveP1()->Text().trimmed() + u';' + CampoClave()->Text().trimmed()
                                       : CampoClave()->Text().trimmed();
    // In this form the new row stays as typed: an existing key warns and keeps the cursor from
    // leaving, and a free one goes on.
    if (declaracion_.ClaveConsultadaEnRejilla) {
        if (ModuloDatos && ModuloDatos->ExisteRegistro(Table1, texto)) {
            MensajeAviso(TextoYaExiste);
            Abort();
        }
        return;
    }
    // A typed key that exists already is refused; else the row starts again with it.
    comprobandoSalida_ = true;
    // Lowered on every way out, also when the abort below throws; otherwise later exits from a
    // column would go unchecked.
    const auto fin = OnScopeExit([this] { comprobandoSalida_ = false; });
    Table1->Cancel();
    if (ModuloDatos && ModuloDatos->ExisteRegistro(Table1, texto)) {
        MensajeAviso(TextoYaExiste);
        Abort();
    }
    Table1->Append();
    // Written after the append, because Table1NewRecord has just filled the defaults and perhaps a
    // counter into the key.
    CampoClave()->SetText(texto);
}

void TFormMaestro::DBGrid1KeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    EliminarLineaConTeclado(Table1, Key, Shift);
}

void TFormMaestro::DBGridDetalleKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    EliminarLineaConTeclado(TablaDetalle, Key, Shift);
}

void TFormMaestro::DBGrid1KeyPress(TComponent *, QChar &Key)
{
    // Covers a cursor that moves back to the key while the row is already being edited, which
    // Table1BeforeEdit does not see because the edit has begun. Clearing the key discards the
    // character.
    if (Key.isNull() || DBGrid1->SelectedIndex() >= ColumnasClaveRejilla() || Table1->State() != TDataSetState::dsEdit)
        return;
    Key = QChar();
    MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
}

void TFormMaestro::DBGrid1DblClick(TComponent *)
{
    DobleClickRejilla();
}

void TFormMaestro::BuscarDatosDBEdit(TComponent *Sender)
{
    // The grid looks up data for its selected column through its own double-click path; any other
    // sender is handled as a single control.
    if (Rejilla() && Sender == DBGrid1)
        DobleClickRejilla();
    else
        BuscarDatosEdit(Sender);
}

} // namespace qvn
