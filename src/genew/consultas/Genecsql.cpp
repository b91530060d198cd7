/*
 * Runs the SQL query window: the user picks or writes a statement, runs it into a grid, and sorts,
 * filters, exports, prints or charts the result. Statements and their settings are rows of FILTRO;
 * choosing one fills the editor and ListaInstrucciones, and the setting dialogs change that list
 * in memory until the query is saved. Runs go through pbEjecutarClick, which checks the user, and
 * then EjecutarConsulta, which asks for variables and sets the read-only state. NombreBaseDatos
 * says where the statement runs, while saved queries stay in the company database. Data may change
 * only while pbEditar is down and the user is a configurator.
 */
#include <genew/consultas/Genecsql.h>

#include <genew/consultas/ConsultasSQL.h>
#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/Geneusql.h>
#include <genew/informes/ParametrosConsulta.h>
#include <genew/listados/Genelpro.h>
#include <genew/lists/Genegraf.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PoliticaUsuario.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/FiltroValor.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>

#include <QApplication>
#include <QFontDialog>
#include <QMouseEvent>
#include <QScopeGuard>

namespace qvn {

namespace {

// Value of NombreTabla that marks the rows of this tool in FILTRO. The statements on that table
// bind it, so they do not touch rows of other groups.
const QString GrupoSQL = QStringLiteral("SQL");
const QString AvisoRecordatorio =
    QStringLiteral("Recuerde que los cambios realizados no serán efectivos hasta que las "
                   "aplicaciones de los usuarios afectados sean cerradas y abiertas de nuevo");

std::shared_ptr<sql::Connection> ConexionEmpresa()
{
    // Null when there is no company database; the callers test for that before they prepare
    // anything.
    TQVNDatabase *Conexion = ConexionServicio(ConexionDatabase);
    return Conexion ? Conexion->Conexion() : nullptr;
}

// The editor keeps "\n"; saved statements and settings keep CR LF.
QString ConCRLF(QString Texto)
{
    // CR LF is first reduced to "\n" so that line ends already complete are not doubled:
    // "a\r\nb\nc" gives "a\r\nb\r\nc", where a single replacement would leave "\r\r\n" after the
    // "a".
    return Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
}

QString SinCR(QString Texto)
{
    return Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList LineasDe(const QString &Texto)
{
    // Empty lines are dropped, which suits settings, lists and answers. A statement goes through
    // SinCR instead, because its blank lines have to be kept.
    return SinCR(Texto).split(u'\n', Qt::SkipEmptyParts);
}

// The setting dialogs write a comma after each element, so the last part of the split is empty and
// must not count as an element.
QStringList ElementosLista(const QString &Valor)
{
    QStringList Elementos;
    for (const QString &E : Valor.split(u','))
        if (!E.trimmed().isEmpty())
            Elementos << E.trimmed();
    return Elementos;
}

// The chooser's answer: the chosen lines, none when cancelled.
QStringList Elegidas(const QString &Respuesta)
{
    // Any answer that begins with "Cancelar" counts as cancelled, whatever follows the word.
    return Respuesta.startsWith(QLatin1String("Cancelar")) ? QStringList() : LineasDe(Respuesta);
}

// Drags the insertion panel: pressed on the panel itself, it moves with the mouse until released.
class ArrastrePanel : public QObject
{
public:
    // Made a child of the panel, so Qt deletes it together with the panel and it needs no owner of
    // its own.
    explicit ArrastrePanel(TfGENECSQL &Form) : QObject(Form.PanelInserciones), form_(Form) {}

protected:
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        // Events that are not mouse events go on to the panel untouched.
        const auto *Raton = dynamic_cast<QMouseEvent *>(Evento);
        if (!Raton)
            return false;
        switch (Evento->type()) {
        case QEvent::MouseButtonPress:
            form_.EstaMoviendoPanelInserciones = true;
            // Global coordinates are needed because the panel moves under the mouse: a position
            // relative to the panel would change with every step and make it jump.
            form_.PosicionInicialMouse = Raton->globalPosition().toPoint();
            form_.PosicionInicialPanel = form_.PanelInserciones->pos();
            return true;
        case QEvent::MouseMove:
            // The new place is the panel's starting point plus the distance the mouse has covered.
            // With the panel at (100,50), a press at (300,200) and the mouse now at (310,195), it
            // goes to (110,45).
            if (form_.EstaMoviendoPanelInserciones)
                form_.PanelInserciones->move(form_.PosicionInicialPanel + Raton->globalPosition().toPoint() -
                                             form_.PosicionInicialMouse);
            // Moves without a press before them are not consumed.
            return form_.EstaMoviendoPanelInserciones;
        case QEvent::MouseButtonRelease:
            form_.EstaMoviendoPanelInserciones = false;
            return true;
        default:
            return false;
        }
    }

private:
    TfGENECSQL &form_;
};

} // namespace

TGanchosConsultasSQL &GanchosConsultasSQL()
{
    // Built once on the first call and returned by reference, so an assignment to a member
    // replaces that service for the whole window. The initialisers go by position and must keep
    // the order of the structure's members. The assistant answers an empty text and the copy to
    // other companies does nothing until a real routine is assigned.
    static TGanchosConsultasSQL Ganchos{
        [](const QString &Parametros, const QStringList &Opciones) {
            // Looked up at each call, so a chooser installed later is still found. With none
            // installed the answer is "Cancelar", which Elegidas turns into an empty choice.
            auto &Seleccion = TModuloDatos::Ganchos().SeleccionOpciones;
            return Seleccion ? Seleccion(Parametros, Opciones) : QStringLiteral("Cancelar");
        },
        [](QFont &Fuente) {
            bool Aceptado = false;
            const QFont Elegida = QFontDialog::getFont(&Aceptado, Fuente);
            // The caller's font changes only when the dialog is accepted.
            if (Aceptado)
                Fuente = Elegida;
            return Aceptado;
        },
        [](const QString &Parametros, const QString &Datos) { VisualizarGrafico(Parametros, Datos); },
        [](const QString &) { return QString(); },
        [](TDataSet *DataSet, const QString &Titulo, const QString &Campo) { VisorCampoTexto(DataSet, Titulo, Campo); },
        [](TDataSet *DataSet, const QString &Titulo, const QString &Campo) {
            return VisualizarAsignarCampoTexto(DataSet, Titulo, Campo);
        },
        [](const QStringList &) {},
    };
    return Ganchos;
}

const TMetaClass &TfGENECSQL::StaticMetaClass()
{
    // Publishes the handlers under their text names. The buttons do not depend on this table,
    // since the constructor connects them directly; a handler added to the window has to be listed
    // here as well if it must be reached by name.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENECSQL"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENECSQL::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENECSQL::FormShow)
            .Method(QStringLiteral("pbEjecutarClick"), &TfGENECSQL::pbEjecutarClick)
            .Method(QStringLiteral("pbSalirClick"), &TfGENECSQL::pbSalirClick)
            .Method(QStringLiteral("pbEditarClick"), &TfGENECSQL::pbEditarClick)
            .Method(QStringLiteral("pbRefrescarClick"), &TfGENECSQL::pbRefrescarClick)
            .Method(QStringLiteral("pbDatabase_CambiarClick"), &TfGENECSQL::pbDatabase_CambiarClick)
            .Method(QStringLiteral("pbFontClick"), &TfGENECSQL::pbFontClick)
            .Method(QStringLiteral("pbGridClick"), &TfGENECSQL::pbGridClick)
            .Method(QStringLiteral("pbIAGClick"), &TfGENECSQL::pbIAGClick)
            .Method(QStringLiteral("EditDescripcionFiltroClick"), &TfGENECSQL::EditDescripcionFiltroClick)
            .Method(QStringLiteral("pbGuardar_FiltroClick"), &TfGENECSQL::pbGuardar_FiltroClick)
            .Method(QStringLiteral("pbGuardar2_FiltroComoClick"), &TfGENECSQL::pbGuardar2_FiltroComoClick)
            .Method(QStringLiteral("pbEliminar_FiltroClick"), &TfGENECSQL::pbEliminar_FiltroClick)
            .Method(QStringLiteral("pbUsuarios_RestringirAccesoClick"), &TfGENECSQL::pbUsuarios_RestringirAccesoClick)
            .Method(QStringLiteral("pbConfigurar_PersonalizarMenuClick"),
                    &TfGENECSQL::pbConfigurar_PersonalizarMenuClick)
            .Method(QStringLiteral("pbCopiar_ConfiguracionClick"), &TfGENECSQL::pbCopiar_ConfiguracionClick)
            .Method(QStringLiteral("pbCopiar2_AOtrasEmpresasClick"), &TfGENECSQL::pbCopiar2_AOtrasEmpresasClick)
            .Method(QStringLiteral("CancelarFiltros1Click"), &TfGENECSQL::CancelarFiltros1Click)
            .Method(QStringLiteral("CancelarOrdenadoPor1Click"), &TfGENECSQL::CancelarOrdenadoPor1Click)
            .Method(QStringLiteral("BuscarRegistroconValorIguala1Click"),
                    &TfGENECSQL::BuscarRegistroconValorIguala1Click)
            .Method(QStringLiteral("pbExportarClick"), &TfGENECSQL::pbExportarClick)
            .Method(QStringLiteral("pbImportarClick"), &TfGENECSQL::pbImportarClick)
            .Method(QStringLiteral("pbExcelClick"), &TfGENECSQL::pbExcelClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfGENECSQL::pbImprimirClick)
            .Method(QStringLiteral("pbGraficoClick"), &TfGENECSQL::pbGraficoClick);
    return meta;
}

TfGENECSQL::TfGENECSQL(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENECSQL"))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetCaption(QStringLiteral("Consultas SQL"));
    SetClientSize(760, 520);
    // Lets the form see the keys before the control with the focus, so F9 and the record copy keys
    // work from inside the editor.
    SetKeyPreview(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    // Left edge of the next button. Each one is 26 wide and moves it on by 28, so they start at 2,
    // 30, 58 and so on, in the order of the calls below.
    int Izquierda = 2;
    // Each button shows a picture of the style (a theme may put its own over it).
    const auto Boton = [&](const char *Nombre, QStyle::StandardPixmap Glifo, const char *Pista, bool Activo = true) {
        auto *B =
            Add<TSpeedButton>(PanelControl, QString::fromLatin1(Nombre), {Izquierda, 3, 26, 26}, [&](TSpeedButton &b) {
                b.SetHint(QString::fromUtf8(Pista));
                b.setEnabled(Activo);
                b.SetGlyph(QApplication::style()->standardIcon(Glifo).pixmap(16, 16));
            });
        Izquierda += 28;
        return B;
    };
    using S = QStyle;
    pbGuardar_Filtro = Boton("pbGuardar_Filtro", S::SP_DialogSaveButton, "Guardar la sentencia SQL");
    pbGuardar2_FiltroComo = Boton("pbGuardar2_FiltroComo", S::SP_DriveFDIcon, "Guardar la sentencia SQL como");
    pbEliminar_Filtro = Boton("pbEliminar_Filtro", S::SP_TrashIcon, "Eliminar la sentencia SQL");
    pbEditar = Boton("pbEditar", S::SP_FileDialogDetailedView, "Activar/Desactivar Modificación de Datos");
    // The button stays down when pressed, and that state is the modification mode which
    // ModificacionAutorizada reads.
    pbEditar->setCheckable(true);
    pbRefrescar = Boton("pbRefrescar", S::SP_BrowserReload, "Refrescar el contenido de la rejilla");
    pbEjecutar = Boton("pbEjecutar", S::SP_MediaPlay, "Ejecutar la sentencia SQL (F9)");
    pbDatabase_Cambiar = Boton("pbDatabase_Cambiar", S::SP_DriveHDIcon, "Cambio de Base de Datos");
    pbFont = Boton("pbFont", S::SP_FileDialogInfoView, "Cambio de Tipo de Letra (Pantalla e Impresora)");
    pbUsuarios_RestringirAcceso = Boton("pbUsuarios_RestringirAcceso", S::SP_MessageBoxWarning,
                                        "Restringir el Acceso a la Consulta a determinados Usuarios");
    pbConfigurar_PersonalizarMenu = Boton("pbConfigurar_PersonalizarMenu", S::SP_TitleBarMenuButton,
                                          "Personalizar la Consulta en un Menú de Aplicación");
    pbCopiar_Configuracion = Boton("pbCopiar_Configuracion", S::SP_FileLinkIcon,
                                   "Copiar la configuración de esta consulta a otras consultas");
    pbCopiar2_AOtrasEmpresas =
        Boton("pbCopiar2_AOtrasEmpresas", S::SP_DirLinkIcon, "Copiar todas las consultas a otras empresas");
    pbGrid = Boton("pbGrid", S::SP_TitleBarMaxButton, "Activar/Desactivar el zoom de rejilla");
    pbGrid->setCheckable(true);
    // The buttons that need a result start disabled; EjecutarConsulta enables them once a query is
    // open.
    pbImportar = Boton("pbImportar", S::SP_ArrowDown, "Importar datos desde un fichero de texto (ASCII)", false);
    pbExportar = Boton("pbExportar", S::SP_ArrowUp, "Exportar los datos a un fichero de texto (ASCII)", false);
    pbExcel = Boton("pbExcel", S::SP_FileIcon, "Exportar los datos a una Hoja Excel", false);
    pbImprimir = Boton("pbImprimir", S::SP_FileDialogListView, "Imprimir los datos (en impresora)", false);
    pbImprimir2_Apaisado = Boton("pbImprimir2_Apaisado", S::SP_ToolBarHorizontalExtensionButton,
                                 "Imprimir los datos (en impresora en formato apaisado)", false);
    pbGrafico = Boton("pbGrafico", S::SP_ComputerIcon, "Ver los datos en representación gráfica", false);
    // On the right, as wide as its caption.
    pbSalir = Add<TSpeedButton>(PanelControl, QStringLiteral("pbSalir"), TAlign::alRight, [](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetHint(QStringLiteral("Salir"));
        // Measured on the caption without its "&", which is not drawn, plus a margin of 24.
        b.SetWidth(b.fontMetrics().horizontalAdvance(QStringLiteral("Salir")) + 24);
    });

    PanelDescripcionFiltro =
        Add<TPanel>(this, QStringLiteral("PanelDescripcionFiltro"), TAlign::alTop, [](TPanel &p) { p.SetHeight(28); });
    Add<TLabel>(PanelDescripcionFiltro, QStringLiteral("LBDescripcionFiltro"), {4, 6, 170, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Descripción de la Sentencia SQL")); });
    // A list without free typing, so its text is either the description of a listed query or
    // empty. Descripcion() and the saving methods rely on that.
    EditDescripcionFiltro =
        Add<TComboBox>(PanelDescripcionFiltro, QStringLiteral("EditDescripcionFiltro"), {178, 3, 570, 21},
                       [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });
    PanelSentenciaSQL =
        Add<TPanel>(this, QStringLiteral("PanelSentenciaSQL"), TAlign::alTop, [](TPanel &p) { p.SetHeight(150); });
    Add<TLabel>(PanelSentenciaSQL, QStringLiteral("LBSentenciaSQL"), {4, 4, 100, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Sentencia SQL")); });
    pbIAG = Add<TSpeedButton>(PanelSentenciaSQL, QStringLiteral("pbIAG"), {110, 1, 22, 22}, [](TSpeedButton &b) {
        b.SetHint(QStringLiteral("Generar la sentencia SQL preguntando a la IA"));
    });
    SentenciaSQL = Add<TMemo>(PanelSentenciaSQL, QStringLiteral("SentenciaSQL"), {4, 24, 750, 122}, [](TMemo &m) {
        m.setFont(QFont(QStringLiteral("Courier New")));
        m.setLineWrapMode(QPlainTextEdit::NoWrap);
    });
    PanelGrid = Add<TPanel>(this, QStringLiteral("PanelGrid"), TAlign::alClient);
    // Query, data source and grid are created in this order because each one is given the one
    // before it while it is being set up.
    QryConsultasSQL = Add<TQVNQuery>(QStringLiteral("QryConsultasSQL"));
    DataSource1 =
        Add<TDataSource>(QStringLiteral("DataSource1"), [this](TDataSource &d) { d.SetDataSet(QryConsultasSQL); });
    DBGrid1 = Add<TQVNDBGrid>(PanelGrid, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        // Starts read-only; pbEjecutarClick decides again before each run.
        g.SetReadOnly(true);
        g.SetOptions(g.Options() | dgTitleClick);
        g.SetDataSource(DataSource1);
    });

    // Stays hidden until one of the insert commands of the editor's menu asks for it, and is
    // hidden again when a statement runs.
    PanelInserciones =
        Add<TPanel>(this, QStringLiteral("PanelInserciones"), {0, 0, 520, 200}, [](TPanel &p) { p.setVisible(false); });
    const auto Lista = [&](const char *Nombre, int X, int Ancho, const QStringList &Elementos) {
        return Add<TListBox>(PanelInserciones, QString::fromLatin1(Nombre), {X, 4, Ancho, 192},
                             [&](TListBox &l) { l.SetItems(Elementos); });
    };
    LBComandosSQL = Lista("LBComandosSQL", 4, 130, {"SELECT",
                                                    "DISTINCT",
                                                    "FROM",
                                                    "WHERE",
                                                    "GROUP BY",
                                                    "HAVING",
                                                    "ORDER BY",
                                                    "DESCENDING",
                                                    "JOIN",
                                                    "ON",
                                                    "AND",
                                                    "OR",
                                                    "NOT",
                                                    "LIKE",
                                                    "IS NULL",
                                                    "IS NOT NULL",
                                                    "BETWEEN ... AND",
                                                    "ALL",
                                                    "ANY",
                                                    "SOME",
                                                    "EXISTS",
                                                    "SINGULAR",
                                                    "AVG( )",
                                                    "COUNT( )",
                                                    "MIN( )",
                                                    "MAX( )",
                                                    "SUM( )"});
    LBTablas = Lista("LBTablas", 138, 150, {});
    // The position of a table in this list is also the number of its alias in the statement, so
    // the list's order matters to LBTablasDblClick and LBCamposDblClick.
    LBTablas->SetSorted(true);
    LBCampos = Lista("LBCampos", 292, 170, {});
    LBOperacion = Lista("LBOperacion", 466, 50, {"=", ">", "<", ">=", "<=", "<>", "+", "-", "*", "/"});
    PanelInserciones->installEventFilter(new ArrastrePanel(*this));

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    PopUpGrid = Add<TPopupMenu>(QStringLiteral("PopUpGrid"));
    // Items appear in the order of these calls. A null action leaves the item without a handler,
    // as the "-" separators need. The action is captured by copy because the parameter ends with
    // the call.
    const auto Item = [&](TPopupMenu *Menu, const char *Nombre, const char *Titulo, std::function<void()> Accion) {
        Menu->Add(Add<TMenuItem>(QString::fromLatin1(Nombre), [&](TMenuItem &m) {
            m.SetCaption(QString::fromUtf8(Titulo));
            if (Accion)
                m.SetOnClick([Accion](TComponent *) { Accion(); });
        }));
    };
    Item(PopupMenu1, "InsertarComandoSQL1", "Insertar Comando S&QL",
         [this] { PosicionaPanelInserciones(LBComandosSQL); });
    Item(PopupMenu1, "InsertarTabla1", "Insertar &Tabla", [this] { PosicionaPanelInserciones(LBTablas); });
    Item(PopupMenu1, "InsertarCampo1", "Insertar &Campo", [this] { PosicionaPanelInserciones(LBCampos); });
    // The items that filter by the value of the current cell come from a shared routine and share
    // a single handler, which tells them apart by its Sender.
    AgregarItemsFiltroValor(*this, *PopUpGrid, [this](TComponent *S) { FiltrarRegistrosporValorClick(S); },
                            {.Igual = QStringLiteral("Iguala")});
    Item(PopUpGrid, "N1", "-", nullptr);
    Item(PopUpGrid, "CancelarFiltros1", "&Cancelar Filtros", [this] { CancelarFiltros1Click(this); });
    Item(PopUpGrid, "CancelarOrdenadoPor1", "Cancelar &Ordenado Por", [this] { CancelarOrdenadoPor1Click(this); });
    Item(PopUpGrid, "N2", "-", nullptr);
    Item(PopUpGrid, "BuscarRegistroconValorIguala1", "&Buscar Registro con Valor Igual a...",
         [this] { BuscarRegistroconValorIguala1Click(this); });
    DBGrid1->SetPopupMenu(PopUpGrid);
    // Replaces the editor's built-in context menu with the insertion menu.
    SentenciaSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the editor's own coordinates, while the menu opens at a screen
    // position. Using the editor as context ends the connection when the editor is destroyed.
    QObject::connect(SentenciaSQL, &QWidget::customContextMenuRequested, SentenciaSQL, [this](const QPoint &P) {
        const QPoint Global = SentenciaSQL->mapToGlobal(P);
        PopupMenu1->Popup(Global.x(), Global.y());
    });

    pbGuardar_Filtro->SetOnClick([this](TComponent *S) { pbGuardar_FiltroClick(S); });
    pbGuardar2_FiltroComo->SetOnClick([this](TComponent *S) { pbGuardar2_FiltroComoClick(S); });
    pbEliminar_Filtro->SetOnClick([this](TComponent *S) { pbEliminar_FiltroClick(S); });
    pbEditar->SetOnClick([this](TComponent *S) { pbEditarClick(S); });
    pbRefrescar->SetOnClick([this](TComponent *S) { pbRefrescarClick(S); });
    pbEjecutar->SetOnClick([this](TComponent *S) { pbEjecutarClick(S); });
    pbDatabase_Cambiar->SetOnClick([this](TComponent *S) { pbDatabase_CambiarClick(S); });
    pbFont->SetOnClick([this](TComponent *S) { pbFontClick(S); });
    pbUsuarios_RestringirAcceso->SetOnClick([this](TComponent *S) { pbUsuarios_RestringirAccesoClick(S); });
    pbConfigurar_PersonalizarMenu->SetOnClick([this](TComponent *S) { pbConfigurar_PersonalizarMenuClick(S); });
    pbCopiar_Configuracion->SetOnClick([this](TComponent *S) { pbCopiar_ConfiguracionClick(S); });
    pbCopiar2_AOtrasEmpresas->SetOnClick([this](TComponent *S) { pbCopiar2_AOtrasEmpresasClick(S); });
    pbGrid->SetOnClick([this](TComponent *S) { pbGridClick(S); });
    pbImportar->SetOnClick([this](TComponent *S) { pbImportarClick(S); });
    pbExportar->SetOnClick([this](TComponent *S) { pbExportarClick(S); });
    pbExcel->SetOnClick([this](TComponent *S) { pbExcelClick(S); });
    pbImprimir->SetOnClick([this](TComponent *S) { pbImprimirClick(S); });
    // Shares the handler of pbImprimir. The sender has to be passed on, since it is what selects
    // landscape.
    pbImprimir2_Apaisado->SetOnClick([this](TComponent *S) { pbImprimirClick(S); });
    pbGrafico->SetOnClick([this](TComponent *S) { pbGraficoClick(S); });
    pbSalir->SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    pbIAG->SetOnClick([this](TComponent *S) { pbIAGClick(S); });
    // Runs when the user picks another query. CargarListaConsultas blocks it while it refills the
    // list.
    EditDescripcionFiltro->SetOnChange([this](TComponent *S) { EditDescripcionFiltroClick(S); });
    LBTablas->SetOnClick([this](TComponent *S) { LBTablasClick(S); });
    LBComandosSQL->SetOnDblClick([this](TComponent *S) { LBComandosSQLDblClick(S); });
    LBTablas->SetOnDblClick([this](TComponent *S) { LBTablasDblClick(S); });
    LBCampos->SetOnDblClick([this](TComponent *S) { LBCamposDblClick(S); });
    LBOperacion->SetOnDblClick([this](TComponent *S) { LBOperacionDblClick(S); });
    DBGrid1->SetOnTitleClick([this](TColumn *C) { DBGrid1TitleClick(C); });
    DBGrid1->SetOnDblClick([this](TComponent *S) { DBGrid1EditButtonClick(S); });
    DBGrid1->SetOnEditButtonClick([this](TComponent *S) { DBGrid1EditButtonClick(S); });
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
    SetOnShow([this](TComponent *S) { FormShow(S); });
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    // Closing the window destroys it, so no state is left for the next opening.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

bool TfGENECSQL::EsConfigurador() const
{
    // Asks with the option "Silencio", for checks that only enable or limit something. Without the
    // data module nobody counts as a configurator, so the answer falls on the restrictive side.
    return ModuloDatos &&
           ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QStringLiteral("Silencio"));
}

bool TfGENECSQL::ConfiguradorAvisado() const
{
    // The same question without the silent option, for actions the user has asked for directly and
    // may be refused.
    return ModuloDatos && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario);
}

bool TfGENECSQL::ModificacionAutorizada() const
{
    // Both conditions are read at every use, so a button left down grants nothing to a user who
    // does not have the right.
    return pbEditar->Down() && EsConfigurador();
}

QString TfGENECSQL::ValorInstruccion(const QString &Clave) const
{
    return ValorLista(Clave, ListaInstrucciones);
}

QString TfGENECSQL::Descripcion() const
{
    return EditDescripcionFiltro->Text();
}

void TfGENECSQL::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    ListaInstrucciones.clear();
    // Fills the list and selects its first query. This has to come before the test below, which
    // tells from the selection whether there is a statement to load.
    CargarListaConsultas({});
    // With no saved query visible to this user the editor starts with the beginning of a SELECT.
    if (EditDescripcionFiltro->Text().isEmpty())
        SentenciaSQL->SetText(QStringLiteral("SELECT * FROM "));
    else
        CargarSentenciaSQL();
    // The window starts on the company database; pbDatabase_CambiarClick may change it later.
    NombreBaseDatos = NombreConexionSQL(ConexionDatabase);
    ConectarBaseDatos();
    SentenciaSQL->setFocus();
    const bool Configurador = EsConfigurador();
    pbUsuarios_RestringirAcceso->setEnabled(Configurador);
    pbConfigurar_PersonalizarMenu->setEnabled(Configurador);
    pbCopiar_Configuracion->setEnabled(Configurador);
    pbIAG->setEnabled(true);
}

void TfGENECSQL::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENECSQL::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    // Setting Key to 0 marks the key as used, so no other control acts on it.
    if (Key == vk::VK_F9 && !Shift) {
        Key = 0;
        pbEjecutarClick(this);
        return;
    }
    // Ctrl+Shift+C copies the current record and Ctrl+Shift+V pastes it. The key is cleared before
    // the checks, so the editor does not receive it even when there is no open result.
    if (Shift == (ssCtrl | ssShift) && (Key == u'C' || Key == u'V')) {
        const bool Pegar = Key == u'V';
        Key = 0;
        if (!ModuloDatos || !QryConsultasSQL->Active())
            return;
        if (!Pegar) {
            ModuloDatos->CopiarRegistroAlBuffer(QryConsultasSQL);
            return;
        }
        // Pasting writes the row: only where the grid may be edited.
        if (DBGrid1->ReadOnly() || !ModificacionAutorizada())
            return;
        // A record that cannot be pasted gives a message instead of an exception leaving the key
        // handler.
        try {
            ModuloDatos->PegarRegistroDelBuffer(QryConsultasSQL);
        } catch (const std::exception &Error) {
            MensajeAviso(TextoExcepcion(Error));
        }
        return;
    }
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENECSQL::ConectarBaseDatos()
{
    if (NombreBaseDatos.isEmpty())
        return;
    // The open result belongs to the earlier database, so it is closed before the name changes.
    QryConsultasSQL->Close();
    QryConsultasSQL->SetDatabaseName(NombreBaseDatos);
    // The general database and the company ones take different lists of tables from the
    // installation's configuration: the first includes only its own tables, the others exclude
    // them.
    const bool General = NombreBaseDatos.compare(ParametrosAplicacion.AliasBaseDatosGeneral, Qt::CaseInsensitive) == 0;
    LBTablas->SetItems(
        GetTablasFromArchivoCfg(GetArchivoCfgInstalacion().Texto, General ? QStringLiteral("IncluirSoloTablasBDGeneral")
                                                                          : QStringLiteral("ExcluirTablasBDGeneral")));
    // Selecting the first table gives CargaLBCampos something to read and gives the column
    // insertions a valid alias number.
    if (LBTablas->Count() > 0)
        LBTablas->SetItemIndex(0);
    CargaLBCampos();
}

void TfGENECSQL::CargaLBCampos()
{
    // Emptied first, so the columns of another table do not stay when no table is selected.
    LBCampos->SetItems({});
    if (LBTablas->ItemIndex() < 0)
        return;
    const QString Tabla = LBTablas->Items().value(LBTablas->ItemIndex());
    // The table name goes in as a quoted literal and the query runs on the chosen database, not on
    // the company one. In the silent mode a failure comes back as a text that begins with "Error",
    // which the line below turns into an empty list.
    const QString Campos = EjecutarSentenciaADOSQL(
        QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ") + Entrecomillar(Tabla),
        NombreBaseDatos, QStringLiteral("Silenciosa"));
    LBCampos->SetItems(Campos.startsWith(QLatin1String("Error")) ? QStringList() : LineasDe(Campos));
}

void TfGENECSQL::LBTablasClick(TComponent *)
{
    CargaLBCampos();
}

void TfGENECSQL::PosicionaPanelInserciones(TListBox *Lista)
{
    // Centres the panel: in a window 760 wide and 520 high, the 520 by 200 panel goes to
    // (120,160). The user may drag it from there.
    PanelInserciones->move((width() - PanelInserciones->width()) / 2, (height() - PanelInserciones->height()) / 2);
    PanelInserciones->setVisible(true);
    // Keeps the panel above the grid and the other panels it overlaps.
    PanelInserciones->raise();
    Lista->setFocus();
}

void TfGENECSQL::AgregarAUltimaLinea(const QString &Texto, bool QuitarComa)
{
    // The words go to the end of the text, not to the cursor, because the comma rule looks at the
    // last line.
    QString Editor = SentenciaSQL->Text();
    if (QuitarComa)
        Editor = QuitarComaFinal(Editor);
    SentenciaSQL->SetText(Editor + Texto);
}

void TfGENECSQL::LBTablasDblClick(TComponent *)
{
    // The alias is the table's position in the list: the table CLIENTE at position 3 is inserted
    // as "CLIENTE T3 ".
    const int Posicion = LBTablas->ItemIndex();
    if (Posicion >= 0)
        AgregarAUltimaLinea(LBTablas->Items().value(Posicion) + QStringLiteral(" T") + QString::number(Posicion) + u' ',
                            false);
}

void TfGENECSQL::LBCamposDblClick(TComponent *)
{
    // Prefixes the column with the alias of the table selected now, as in "T3.Codigo, ". It
    // matches the FROM clause because LBTablasDblClick numbers the tables by the same position.
    // The comma prepares for the next column.
    if (LBCampos->ItemIndex() >= 0)
        AgregarAUltimaLinea(QStringLiteral("T") + QString::number(LBTablas->ItemIndex()) + u'.' +
                                LBCampos->Items().value(LBCampos->ItemIndex()) + QStringLiteral(", "),
                            false);
}

void TfGENECSQL::LBOperacionDblClick(TComponent *)
{
    // The comma left by the last column is removed first, so "T3.Codigo, " followed by "=" reads
    // "T3.Codigo = ".
    if (LBOperacion->ItemIndex() >= 0)
        AgregarAUltimaLinea(LBOperacion->Items().value(LBOperacion->ItemIndex()) + u' ', true);
}

void TfGENECSQL::LBComandosSQLDblClick(TComponent *)
{
    if (LBComandosSQL->ItemIndex() < 0)
        return;
    const QString Comando = LBComandosSQL->Items().value(LBComandosSQL->ItemIndex());
    // These open a new indented line, after the comma of the list above has been removed.
    // "DISTINCT" or "AND" continue on the same line through the last branch.
    static const QStringList Clausulas{"FROM", "WHERE", "ON", "ORDER BY", "GROUP BY"};
    static const QStringList Agregados{"AVG( )", "SUM( )", "COUNT( )", "MAX( )", "MIN( )"};
    if (Clausulas.contains(Comando)) {
        SentenciaSQL->SetText(QuitarComaFinal(SentenciaSQL->Text()) + QStringLiteral("\n    ") + Comando + u' ');
    } else if (Agregados.contains(Comando)) {
        // The function is added empty and then filled with the selected table and column: "SUM( )"
        // becomes "SUM(T2.Importe), ". Its comma stays so that another column can follow.
        QString Editor = SentenciaSQL->Text() + Comando + QStringLiteral(", ");
        // The replacement is limited to the last line, so an "( )" on an earlier line is not
        // filled.
        const qsizetype InicioLinea = Editor.lastIndexOf(u'\n') + 1;
        QString Linea = Editor.mid(InicioLinea);
        Linea.replace(QStringLiteral("( )"), QStringLiteral("(T") + QString::number(LBTablas->ItemIndex()) + u'.' +
                                                 LBCampos->Items().value(LBCampos->ItemIndex()) + u')');
        SentenciaSQL->SetText(Editor.left(InicioLinea) + Linea);
    } else {
        AgregarAUltimaLinea(Comando + u' ', true);
    }
}

void TfGENECSQL::pbEjecutarClick(TComponent *)
{
    if (SentenciaSQL->Text().trimmed().isEmpty())
        return;
    // The list comes from the settings of the query loaded last and applies to whatever the editor
    // holds now. An empty list lets every user in.
    if (!UsuarioAutorizadoConsulta(ValorInstruccion(QStringLiteral("UsuariosAutorizados")),
                                   SesionAplicacion.CodigoUsuario)) {
        MensajeAviso(QStringLiteral("¡Vd. no tiene acceso a la consulta!"));
        return;
    }
    // The grid follows the same rule as the query inside EjecutarConsulta. Deciding it here is why
    // a change of pbEditar takes effect only with a new run.
    DBGrid1->SetReadOnly(!ModificacionAutorizada());
    EjecutarConsulta();
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENECSQL::AplicarFuente()
{
    // Four parts separated by commas, as pbFontClick writes them: family, style, colour and size.
    // With fewer than four the grid's font is left as it is.
    const QStringList Partes = ValorInstruccion(QStringLiteral("Font")).split(u',');
    if (Partes.size() < 4)
        return;
    QFont Fuente = DBGrid1->font();
    const QString Nombre = Partes[0].trimmed();
    // Two font names of Windows are replaced by the application's family; any other name is taken
    // literally.
    if (!Nombre.isEmpty())
        Fuente.setFamily(Nombre == QLatin1String("MS Sans Serif") || Nombre == QLatin1String("MS Reference Sans Serif")
                             ? QApplication::font().family()
                             : Nombre);
    const TFontStyles Estilo = EstiloFuenteDeNombre(Partes[1].trimmed());
    Fuente.setBold(Estilo & fsBold);
    Fuente.setItalic(Estilo & fsItalic);
    Fuente.setUnderline(Estilo & fsUnderline);
    Fuente.setStrikeOut(Estilo & fsStrikeOut);
    bool Ok = false;
    // A size that is no number, or is not above zero, keeps the current one. The accepted size is
    // scaled as the other forms are.
    const int Tamano = Partes[3].trimmed().toInt(&Ok);
    if (Ok && Tamano > 0)
        Fuente.setPointSize(ServiciosFormularios().ScaleValue(Tamano));
    DBGrid1->setFont(Fuente);
    const TColor Color = ColorDeNombre(Partes[2].trimmed());
    // TColor holds red in its lowest byte and a style sheet wants it first, so the bytes are
    // written from low to high: 0x0000FF gives "#ff0000". Each byte is padded to two digits, or
    // the colour would be misread.
    DBGrid1->setStyleSheet(QStringLiteral("color: #%1%2%3")
                               .arg(Color & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((Color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((Color >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

bool TfGENECSQL::CampoOculto(const QString &Campo) const
{
    return ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(Campo);
}

void TfGENECSQL::ConfigurarColumnas()
{
    // Runs after each successful execution, because the fields belong to the result just read. The
    // widths below replace those of decimal, date and memo columns; other types keep theirs.
    ConfigurarCamposResultado(*QryConsultasSQL);
    for (int i = 0; i < QryConsultasSQL->FieldCount(); ++i) {
        TField *Campo = QryConsultasSQL->Fields(i);
        switch (Campo->DataType()) {
        case TFieldType::ftFloat:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
            Campo->SetDisplayWidth(13);
            break;
        case TFieldType::ftDateTime:
            Campo->SetDisplayWidth(10);
            break;
        case TFieldType::ftMemo:
            Campo->SetDisplayWidth(30);
            break;
        default:
            break;
        }
    }
}

void TfGENECSQL::EjecutarConsulta()
{
    // Switched off before anything else, so every early exit below leaves them off until a run
    // succeeds.
    pbImportar->setEnabled(false);
    pbExportar->setEnabled(false);
    QryConsultasSQL->Close();
    // The result buttons follow pbExportar whichever way the run ends.
    const auto Botones = qScopeGuard([this] {
        // Runs on each return from this method. pbExportar is set in one place and the four other
        // buttons copy it.
        for (TSpeedButton *B : {pbExcel, pbImprimir, pbImprimir2_Apaisado, pbGrafico})
            B->setEnabled(pbExportar->isEnabled());
    });
    // A font setting that cannot be applied does not stop the query from running.
    try {
        AplicarFuente();
    } catch (const std::exception &) {
    }
    // Variables: asked once per name, each occurrence its own parameter.
    const std::vector<TParametroConsulta> Parametros = ParametrosConsulta(SentenciaSQL->Text());
    // Kept parallel to Parametros: a hidden parameter adds an empty text without asking, so
    // position i means the same variable in both lists.
    QStringList Textos;
    for (const TParametroConsulta &P : Parametros) {
        QString Valor;
        if (!P.Oculto) {
            // The text between parentheses is offered as the proposed value: "Zona(5)" proposes 5.
            // Without parentheses the question starts empty.
            Valor = P.ConDefecto.contains(u'(') ? TextoEntre(P.ConDefecto, QStringLiteral("("), QStringLiteral(")"))
                                                : QString();
            MensajePedirTexto(QStringLiteral("Introduzca el valor para la variable ") + P.Nombre, Valor);
        }
        Textos << Valor;
    }
    // The trailing comma goes from the editor and from the statement run.
    SentenciaSQL->SetText(QuitarComaFinal(SentenciaSQL->Text()));
    const QString Sentencia = SentenciaSQL->Text();
    const bool Consulta = EsSentenciaConsulta(Sentencia);
    const bool Modificacion = ModificacionAutorizada();
    // A statement that is not a query needs the modification mode. The earlier result is closed
    // already, so the grid is empty after this return.
    if (!Consulta && !Modificacion)
        return;
    PanelInserciones->setVisible(false);
    bool Correcta = false;
    {
        // The braces limit the two guards to the run itself, so the wait cursor is gone before the
        // result is configured or the failure message shown.
        TCursorGuard Cursor(crSQLWait);
        TSentenciaCancelable Cancelable;
        // Cleared before each run, because it may still be set from an earlier one and would
        // choose the wrong message below.
        registroAccesosRechazado_ = false;
        QryConsultasSQL->SetDatabaseName(NombreBaseDatos);
        // The run and the data set are both restricted: the statement executes as read-only and
        // the rows it returns cannot be edited, unless modification is authorised.
        QryConsultasSQL->SetReadOnlyRun(!Modificacion);
        QryConsultasSQL->SetReadOnly(!Modificacion);
        // The policy has to be in place before the statement is prepared. Its callback only notes
        // that the access log was touched; the message comes after the run.
        QryConsultasSQL->SetColumnPolicy(
            PoliticaColumnasUsuario(Modificacion, !EsConfigurador(), [this] { registroAccesosRechazado_ = true; }));
        try {
            // The answers travel as parameter values and are not pasted into the text, so quotes
            // inside them do not change the statement.
            PrepararConsultaParametros(*QryConsultasSQL, Sentencia, Parametros, ValoresParametros(Parametros, Textos));
            Correcta = EjecutarQuery(*QryConsultasSQL, {});
        } catch (const std::exception &Error) {
            MensajeAviso(TextoExcepcion(Error));
        }
    }
    if (Correcta) {
        ConfigurarColumnas();
        // A statement that changes data may succeed without leaving rows open. In that case there
        // is nothing to export or import, and the result buttons stay off.
        const bool Abierta = QryConsultasSQL->Active();
        if (Abierta)
            QryConsultasSQL->First();
        pbExportar->setEnabled(Abierta);
        pbImportar->setEnabled(Abierta && Modificacion);
    } else {
        // The policy's refusal has its own message; any other failure gets the general one.
        // Closing the query makes sure no half-opened result stays in the grid.
        MensajeAviso(registroAccesosRechazado_ ? QStringLiteral("¡No es posible manipular el registro de accesos!")
                                               : QStringLiteral("¡No se ha podido ejecutar la sentencia SQL!"));
        QryConsultasSQL->Close();
    }
}

void TfGENECSQL::pbEditarClick(TComponent *)
{
    ActivarModificacionDatos();
}

void TfGENECSQL::ActivarModificacionDatos()
{
    // Releasing the button takes effect at once on the open result. Pressing it does not: the grid
    // and the query stay read-only until the statement is run again.
    if (!pbEditar->Down()) {
        pbImportar->setEnabled(false);
        DBGrid1->SetReadOnly(true);
        QryConsultasSQL->SetReadOnly(true);
        return;
    }
    // Changing data is a configurator's right: anyone else is told so and the button stays up.
    if (!ModuloDatos ||
        !ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QStringLiteral("Silencio"))) {
        MensajeAviso(
            QStringLiteral("¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!"));
        // Puts the button up again, so its look agrees with the right the user has.
        pbEditar->SetDown(false);
        return;
    }
    MensajeInformacion(QStringLiteral("Para hacer efectiva la activación de la Modificación de Datos debe volver a "
                                      "ejecutar la Sentencia SQL."));
}

void TfGENECSQL::pbRefrescarClick(TComponent *)
{
    // A refresh that fails, for instance with no query open, is ignored.
    try {
        QryConsultasSQL->Refresh();
    } catch (const std::exception &) {
    }
}

void TfGENECSQL::pbDatabase_CambiarClick(TComponent *)
{
    QString Nombre = NombreBaseDatos;
    MensajePedirTexto(QStringLiteral("Introduzca el nombre de la nueva Base de Datos: "), Nombre);
    Nombre = Nombre.trimmed();
    // An empty answer or the same name changes nothing, so the open result is kept.
    if (Nombre.isEmpty() || Nombre == NombreBaseDatos)
        return;
    // Outside the configurators, only the general database and those of the user's own companies.
    if (!EsConfigurador() &&
        !BasesDatosAutorizadas(SesionAplicacion.CodigoUsuario).contains(Nombre, Qt::CaseInsensitive)) {
        MensajeAviso(QStringLiteral("¡Ud. no tiene acceso a esta empresa!"));
        return;
    }
    NombreBaseDatos = Nombre;
    // Closes the result and fills the tables and columns of the new database. The statement in the
    // editor is not changed.
    ConectarBaseDatos();
}

void TfGENECSQL::pbFontClick(TComponent *)
{
    // The dialog starts from the grid's current font, which also carries what AplicarFuente took
    // from the settings.
    QFont Fuente = DBGrid1->font();
    if (!GanchosConsultasSQL().ElegirFuente || !GanchosConsultasSQL().ElegirFuente(Fuente))
        return;
    DBGrid1->setFont(Fuente);
    TFontStyles Estilos = 0;
    if (Fuente.bold())
        Estilos |= fsBold;
    if (Fuente.italic())
        Estilos |= fsItalic;
    if (Fuente.underline())
        Estilos |= fsUnderline;
    if (Fuente.strikeOut())
        Estilos |= fsStrikeOut;
    // A combination of styles has no name and is stored as none.
    const bool Uno = Estilos == fsBold || Estilos == fsItalic || Estilos == fsUnderline || Estilos == fsStrikeOut;
    // The font dialog chooses no colour: the query's stays.
    const QString Color = ValorInstruccion(QStringLiteral("Font")).section(u',', 2, 2).trimmed();
    // Stored in the order AplicarFuente reads, with the colour kept from before or the name of
    // colour 0 when there was none. The change lasts for the window and reaches FILTRO when the
    // query is saved.
    AsignarInstrucciones(QStringLiteral("Font=") + Fuente.family() + u',' +
                         (Uno ? NombreEstiloFuente(Estilos) : QString()) + u',' +
                         (Color.isEmpty() ? NombreColor(0) : Color) + u',' + QString::number(Fuente.pointSize()));
}

void TfGENECSQL::pbGridClick(TComponent *)
{
    // With the button down the editor's panel is hidden and the grid, aligned to the client area,
    // takes its space. EditDescripcionFiltroClick also reads this state.
    PanelSentenciaSQL->setVisible(!pbGrid->Down());
}

void TfGENECSQL::pbIAGClick(TComponent *)
{
    const QString Respuesta =
        GanchosConsultasSQL().ConsultarIA ? GanchosConsultasSQL().ConsultarIA(SentenciaSQL->Text()) : QString();
    // The answer replaces the whole statement, and an empty answer leaves the editor empty.
    SentenciaSQL->SetText(Respuesta);
    // Modification mode is switched off before the answer may run. The automatic run below
    // therefore goes as read-only even if the user had been changing data.
    pbEditar->SetDown(false);
    ActivarModificacionDatos();
    // The model's words decide what the statement does: one that reads runs at
    // once, one that would change data waits in the editor for the user's own "Ejecutar".
    if (EsSentenciaConsulta(Respuesta))
        pbEjecutarClick(this);
}

void TfGENECSQL::pbSalirClick(TComponent *)
{
    Close();
}

void TfGENECSQL::CargarSentenciaSQL()
{
    const QString Actual = Descripcion();
    const auto Conexion = ConexionEmpresa();
    // These stay empty when there is no connection, no selected query, no matching row or a
    // database error. The editor and the settings are then cleared, so the restrictions and font
    // of the previous query do not carry over to the next one.
    QString Filtro, Instrucciones;
    if (Conexion && !Actual.isEmpty()) {
        try {
            auto Fila = Conexion->Prepare(QStringLiteral("SELECT Filtro, Instrucciones FROM FILTRO WHERE NombreTabla = "
                                                         "? AND Descripcion = ?"));
            Fila->Bind(0, GrupoSQL);
            Fila->Bind(1, Actual);
            Fila->Execute();
            if (Fila->Next()) {
                Filtro = Fila->Value(0).toString();
                Instrucciones = Fila->Value(1).toString();
            }
        } catch (const sql::SqlError &) {
        }
    }
    // ListaInstrucciones is replaced as a whole, dropping any unsaved setting of the query shown
    // before.
    SentenciaSQL->SetText(SinCR(Filtro));
    ListaInstrucciones = LineasDe(Instrucciones);
    // A filter made on the earlier result may name columns that the next one does not have.
    try {
        QryConsultasSQL->SetFiltered(false);
        QryConsultasSQL->SetFilter({});
    } catch (const std::exception &) {
    }
}

void TfGENECSQL::AsignarInstrucciones(const QString &Instrucciones)
{
    // Several settings may come in one text, one to a line. The first "=" splits each, so a value
    // may contain more; lines without a name are skipped.
    for (const QString &Linea : LineasDe(Instrucciones)) {
        const qsizetype Igual = Linea.indexOf(u'=');
        if (Igual > 0)
            AsignarValorLista(Linea.left(Igual), Linea.mid(Igual + 1), ListaInstrucciones);
    }
}

// ---- saved queries ----

QStringList TfGENECSQL::ConsultasVisibles() const
{
    QStringList Visibles;
    if (!ModuloDatos)
        return Visibles;
    // The authorisation is asked query by query, so the list holds just what this user may run.
    // Without the data module it is empty.
    for (const QString &D : LineasDe(ModuloDatos->GetFormatosPersonalizados({}, {}, QStringLiteral("ConsultasSQL"))))
        if (ModuloDatos->EsConsultaSQLAutorizada(D, SesionAplicacion.CodigoUsuario))
            Visibles << D;
    return Visibles;
}

void TfGENECSQL::CargarListaConsultas(const QString &Actual)
{
    // Refilling the list would otherwise fire the change handler, which loads a statement and may
    // even run it. The callers load the selected statement themselves afterwards.
    const QSignalBlocker Bloqueo(EditDescripcionFiltro);
    const QStringList Consultas = ConsultasVisibles();
    EditDescripcionFiltro->SetItems(Consultas);
    const int Posicion = Consultas.indexOf(Actual);
    // Selects the wanted query, or the first one when it is not in the list, or nothing (-1) when
    // the list is empty.
    EditDescripcionFiltro->SetItemIndex(Posicion >= 0 ? Posicion : Consultas.isEmpty() ? -1 : 0);
}

void TfGENECSQL::EditDescripcionFiltroClick(TComponent *)
{
    CargarSentenciaSQL();
    // With the grid enlarged the editor and its text are hidden, so choosing a query runs it
    // directly.
    if (pbGrid->Down())
        pbEjecutarClick(this);
}

bool TfGENECSQL::GrabarConsulta(const QString &Desc, bool Nueva)
{
    const auto Conexion = ConexionEmpresa();
    if (!Conexion)
        return false;
    // Who saves it is recorded: a query saved by a user who is no configurator runs from no other user's menu.
    QStringList Instrucciones = ListaInstrucciones;
    // Written into the copy, so the saved row names its author while ListaInstrucciones stays as
    // it was read.
    AsignarValorLista(InstruccionGrabadaPor, SesionAplicacion.CodigoUsuario, Instrucciones);
    // One list serves both statements: the order text, settings, group, description matches the
    // columns of the INSERT and the question marks of the UPDATE. A change in either statement
    // must keep it.
    const QVariantList Valores{ConCRLF(SentenciaSQL->Text()), Instrucciones.join(QStringLiteral("\r\n")), GrupoSQL,
                               Desc};
    try {
        if (Nueva) {
            // A description already saved is refused whatever the table's key says.
            auto Existe = Conexion->Prepare(
                QStringLiteral("SELECT COUNT(*) FROM FILTRO WHERE NombreTabla = ? AND Descripcion = ?"));
            Existe->Bind(0, GrupoSQL);
            Existe->Bind(1, Desc);
            Existe->Execute();
            if (Existe->Next() && Existe->Value(0).toInt() > 0)
                return false;
            return Conexion->Execute(QStringLiteral("INSERT INTO FILTRO (Filtro, Instrucciones, NombreTabla, "
                                                    "Descripcion) VALUES (?, ?, ?, ?)"),
                                     Valores) == 1;
        }
        // Success means exactly one row written. When the query has been deleted meanwhile, the
        // UPDATE changes none and the answer is false.
        return Conexion->Execute(QStringLiteral("UPDATE FILTRO SET Filtro = ?, Instrucciones = ? WHERE NombreTabla = "
                                                "? AND Descripcion = ?"),
                                 Valores) == 1;
    } catch (const sql::SqlError &) {
        // A database error is reported as false, and the caller shows its own message.
        return false;
    }
}

void TfGENECSQL::pbGuardar_FiltroClick(TComponent *)
{
    // Nothing is selected, so there is no row to overwrite and a description has to be asked for.
    if (Descripcion().isEmpty()) {
        pbGuardar2_FiltroComoClick(this);
        return;
    }
    // A saved query may run from the menu for every user: only who may change
    // data with the tool may change what it runs.
    if (!ConfiguradorAvisado())
        return;
    if (!GrabarConsulta(Descripcion(), false))
        MensajeAviso(QStringLiteral("¡El registro está siendo utilizado por otro usuario!"));
}

void TfGENECSQL::pbGuardar2_FiltroComoClick(TComponent *)
{
    QString Nueva;
    MensajePedirTexto(QStringLiteral("Introduzca la Descripción de la Sentencia SQL: "), Nueva);
    // An empty answer cancels the saving.
    if (Nueva.isEmpty())
        return;
    // Fails for a description already in use, so an existing query is not overwritten by this
    // route.
    if (!GrabarConsulta(Nueva, true)) {
        MensajeAviso(QStringLiteral("¡Imposible grabar el registro!"));
        return;
    }
    // The list is read again with the new description selected, and then its text and settings are
    // loaded from the row just written.
    CargarListaConsultas(Nueva);
    CargarSentenciaSQL();
}

void TfGENECSQL::pbEliminar_FiltroClick(TComponent *)
{
    // Without a selected query there is no row to delete.
    if (Descripcion().isEmpty())
        return;
    // Deleting a query frees its description, for a menu item among others:
    // the right that saving over it needs.
    if (!ConfiguradorAvisado())
        return;
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar la sentencia SQL?"), QStringLiteral("NO"),
                        Respuesta);
    if (Respuesta == QLatin1String("NO"))
        return;
    try {
        if (const auto Conexion = ConexionEmpresa())
            Conexion->Execute(QStringLiteral("DELETE FROM FILTRO WHERE NombreTabla = ? AND Descripcion = ?"),
                              {GrupoSQL, Descripcion()});
    } catch (const sql::SqlError &) {
        // After a failed deletion the list and the editor keep showing the query.
        return;
    }
    // The empty name selects the first query left, or none. The load that follows shows its
    // statement, or clears the editor and the settings.
    CargarListaConsultas({});
    CargarSentenciaSQL();
}

void TfGENECSQL::OfrecerGuardar()
{
    Esperar(500);
    MensajeInformacion(AvisoRecordatorio);
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("Para que los cambios realizados queden registrados debe guardar la Sentencia "
                                       "SQL actual. ¿Desea hacerlo a continuación?"),
                        QStringLiteral("NO"), Respuesta);
    // The settings changed by the dialogs are still only in ListaInstrucciones. Saving goes
    // through pbGuardar_FiltroClick, with its own check of the user's right.
    if (Respuesta == QLatin1String("SI"))
        pbGuardar_FiltroClick(this);
}

void TfGENECSQL::pbUsuarios_RestringirAccesoClick(TComponent *)
{
    // The button is disabled for other users, but the handler is also published by name, so the
    // right is checked again here.
    if (!EsConfigurador())
        return;
    const QStringList Actuales = ElementosLista(ValorInstruccion(QStringLiteral("UsuariosAutorizados")));
    QStringList Usuarios;
    const QString Filas = EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo, Nombre FROM USUARIO   ORDER BY Codigo"),
                                               ConexionDatabaseGeneral, QStringLiteral("Silenciosa"));
    // When the users cannot be read, the chooser opens with an empty list.
    if (!Filas.startsWith(QLatin1String("Error")))
        for (QString Linea : LineasDe(Filas)) {
            // A row "U1|Nombre" is shown as "U1 - Nombre". A final "*" marks the users who are
            // already authorised.
            Linea.replace(u'|', QStringLiteral(" - "));
            Usuarios << (Actuales.contains(Linea.section(u' ', 0, 0)) ? Linea + u'*' : Linea);
        }
    const QStringList Elegidos = Elegidas(GanchosConsultasSQL().SeleccionOpciones(
        QStringLiteral("Titulo=Seleccion de Usuarios\r\nFormato=0,0,300,0\r\nModo=Multiple"), Usuarios));
    QString Valor;
    // The code is the text before the first blank: "U1 - Nombre" adds "U1,". The comma after the
    // last code does no harm, because the readers of the list skip empty parts.
    for (const QString &Linea : Elegidos)
        Valor += Linea.section(u' ', 0, 0) + u',';
    AsignarInstrucciones(QStringLiteral("UsuariosAutorizados=") + Valor);
    OfrecerGuardar();
}

void TfGENECSQL::pbConfigurar_PersonalizarMenuClick(TComponent *)
{
    if (!EsConfigurador())
        return;
    // Applications already holding the query are marked with "*", as the authorised users are
    // above. Names are compared whole, since they may contain blanks.
    const QStringList Actuales = ElementosLista(ValorInstruccion(QStringLiteral("AplicacionesContenedoras")));
    QStringList Aplicaciones;
    for (const QString &Nombre : AplicacionesMenusPublicables())
        Aplicaciones << (Actuales.contains(Nombre) ? Nombre + u'*' : Nombre);
    const QStringList Elegidos = Elegidas(GanchosConsultasSQL().SeleccionOpciones(
        QStringLiteral("Titulo=Seleccion de Aplicaciones Contenedoras\r\nFormato=0,0,300,0\r\nModo=Multiple\r\n"
                       "Opciones=Ordenada"),
        Aplicaciones));
    QString Valor;
    for (const QString &Nombre : Elegidos)
        Valor += Nombre + u',';
    AsignarInstrucciones(QStringLiteral("AplicacionesContenedoras=") + Valor);
    OfrecerGuardar();
}

void TfGENECSQL::pbCopiar_ConfiguracionClick(TComponent *)
{
    // It rewrites restrictions that only configurators set.
    if (!ModuloDatos || !ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario))
        return;
    // Copies the settings as they are in the window now, including changes that have not been
    // saved.
    const QString Texto = ListaInstrucciones.join(QStringLiteral("\r\n"));
    const QStringList Consultas = Elegidas(GanchosConsultasSQL().SeleccionOpciones(
        QStringLiteral("Titulo=Selección de Consultas SQL\r\nFormato=0,0,300,0\r\nModo=Multiple"),
        LineasDe(ModuloDatos->GetFormatosPersonalizados({}, {}, QStringLiteral("ConsultasSQL")))));
    if (Consultas.isEmpty())
        return;
    Esperar(500);
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer copiar la configuración a las consultas SQL indicadas?"),
                        QStringLiteral("NO"), Respuesta);
    // Anything but an explicit "SI" leaves the queries untouched.
    if (Respuesta != QLatin1String("SI"))
        return;
    if (const auto Conexion = ConexionEmpresa()) {
        TCursorGuard Cursor(crSQLWait);
        // Each query has its own try, so one that fails does not stop the copy to the others.
        for (const QString &D : Consultas)
            try {
                // Each query keeps who saved its statement: the settings copied do not vouch for it.
                const QString Propias = VariantATexto(bd::Valor(
                    QStringLiteral("SELECT Instrucciones FROM FILTRO WHERE NombreTabla = ? AND Descripcion = ?"),
                    {GrupoSQL, D}, *Conexion));
                // The list is made anew for each query, because the line below writes into it the
                // value that belongs to that query alone.
                QStringList Copiadas = LineasDe(Texto);
                AsignarValorLista(InstruccionGrabadaPor, ValorParametro(InstruccionGrabadaPor, Propias), Copiadas);
                Conexion->Execute(
                    QStringLiteral("UPDATE FILTRO SET Instrucciones = ? WHERE NombreTabla = ? AND Descripcion = ?"),
                    {Copiadas.join(QStringLiteral("\r\n")), GrupoSQL, D});
            } catch (const sql::SqlError &) {
            }
    }
    MensajeInformacion(AvisoRecordatorio);
}

void TfGENECSQL::pbCopiar2_AOtrasEmpresasClick(TComponent *)
{
    // Passes on the queries this user may see, not the whole table.
    if (GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas)
        GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas(ConsultasVisibles());
}

// ---- results ----

void TfGENECSQL::DBGrid1TitleClick(TColumn *Column)
{
    // Without an open result the titles do not correspond to columns of the statement.
    if (!QryConsultasSQL->Active() || !Column)
        return;
    // The editor's text is changed, so the order is visible and is saved with the query. A later
    // click on another title replaces the clause, and the statement then runs again in full,
    // asking for its variables once more.
    SentenciaSQL->SetText(SentenciaOrdenadaPor(SentenciaSQL->Text(), Column->FieldName()));
    pbEjecutarClick(this);
}

void TfGENECSQL::DBGrid1EditButtonClick(TComponent *)
{
    EditarMemoRejilla(*DBGrid1, *QryConsultasSQL, GanchosConsultasSQL().VisorCampoTexto,
                      GanchosConsultasSQL().VisualizarAsignarCampoTexto);
}

void TfGENECSQL::CancelarOrdenadoPor1Click(TComponent *)
{
    // The result already read cannot go back to its natural order, so the statement is run again
    // without the clause.
    SentenciaSQL->SetText(SentenciaSinOrdenadoPor(SentenciaSQL->Text()));
    pbEjecutarClick(this);
}

void TfGENECSQL::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qualification is needed: inside this method the plain name finds the method itself,
    // which would hide the shared function.
    qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1);
}

void TfGENECSQL::CancelarFiltros1Click(TComponent *)
{
    // Removing a filter from a closed or failed query is ignored.
    try {
        QryConsultasSQL->SetFilter({});
        QryConsultasSQL->SetFiltered(false);
    } catch (const std::exception &) {
    }
}

void TfGENECSQL::BuscarRegistroconValorIguala1Click(TComponent *)
{
    TField *Campo = DBGrid1->SelectedField();
    if (!Campo || !QryConsultasSQL->Active())
        return;
    // The value of the current cell is proposed, which makes it easy to search for a similar one.
    QString Valor = Campo->AsString();
    MensajePedirTexto(
        QStringLiteral("Introduzca el valor a buscar en el campo ") + AbreviarTexto(Campo->FieldName(), 1), Valor);
    try {
        // Locate moves to the row it finds. A field type that cannot be searched raises an
        // exception, reported as a message of its own.
        if (!QryConsultasSQL->Locate(Campo->FieldName(), Valor))
            MensajeInformacion(QStringLiteral("No se ha encontrado ninguna coincidencia"));
    } catch (const std::exception &) {
        MensajeInformacion(QStringLiteral("No se puede realizar una búsqueda por este campo"));
    }
}

void TfGENECSQL::pbExportarClick(TComponent *)
{
    // Export, import and the spreadsheet use GanchosConsultaSQL, a different set of hooks from the
    // GanchosConsultasSQL defined above.
    if (!GanchosConsultaSQL().ExportarRegistros || !QryConsultasSQL->Active())
        return;
    QList<TField *> Visibles;
    for (int i = 0; i < QryConsultasSQL->FieldCount(); ++i)
        if (!CampoOculto(QryConsultasSQL->Fields(i)->FieldName()))
            Visibles << QryConsultasSQL->Fields(i);
    // When no column is hidden the query itself is exported and no copy is made.
    if (Visibles.size() == QryConsultasSQL->FieldCount()) {
        GanchosConsultaSQL().ExportarRegistros(QryConsultasSQL, QStringLiteral("SQL.TXT"));
        return;
    }
    // The file leaves the hidden columns out by name: the rows go through a copy of the others.
    TClientDataSet Copia(nullptr);
    for (const TField *Campo : Visibles)
        Copia.AddFieldDef(Campo->FieldName(), Campo->DataType(), Campo->Size());
    // The columns must be defined before the data set is created, since its structure is taken
    // from them.
    Copia.CreateDataSet();
    // The loop below moves the query through all its rows. The bookmark brings the user back to
    // the same row, and the grid is detached meanwhile so that it does not follow each step.
    const TBookmark Marca = QryConsultasSQL->GetBookmark();
    QryConsultasSQL->DisableControls();
    for (QryConsultasSQL->First(); !QryConsultasSQL->Eof(); QryConsultasSQL->Next()) {
        Copia.Append();
        // Field i of the copy is Visibles[i], because the definitions were added in that same
        // order.
        for (int i = 0; i < Visibles.size(); ++i)
            Copia.Fields(i)->SetValue(Visibles[i]->Value());
        Copia.Post();
    }
    // The bookmark is checked because an empty result gives no valid position to return to.
    if (QryConsultasSQL->BookmarkValid(Marca))
        QryConsultasSQL->GotoBookmark(Marca);
    QryConsultasSQL->EnableControls();
    Copia.First();
    GanchosConsultaSQL().ExportarRegistros(&Copia, QStringLiteral("SQL.TXT"));
}

void TfGENECSQL::pbImportarClick(TComponent *)
{
    // Importing writes rows: only where this result may be changed.
    if (!ModificacionAutorizada() || DBGrid1->ReadOnly())
        return;
    if (GanchosConsultaSQL().ImportarRegistros)
        GanchosConsultaSQL().ImportarRegistros(QryConsultasSQL, QStringLiteral("SQL.TXT"));
}

void TfGENECSQL::pbExcelClick(TComponent *)
{
    const TDataSetState Estado = QryConsultasSQL->State();
    // The export walks the rows, which would disturb a record that is still being edited or a key
    // being set.
    if (Estado == TDataSetState::dsEdit || Estado == TDataSetState::dsInsert || Estado == TDataSetState::dsSetKey) {
        MensajeInformacion(QStringLiteral("Debe finalizar la edición o grabación del registro antes de exportar"));
        return;
    }
    QryConsultasSQL->DisableControls();
    // Reconnects the grid even when the export throws.
    const auto Activar = qScopeGuard([this] { QryConsultasSQL->EnableControls(); });
    if (GanchosConsultaSQL().ExportarRegistrosAExcel)
        GanchosConsultaSQL().ExportarRegistrosAExcel(QryConsultasSQL, QStringLiteral("SQL"));
}

void TfGENECSQL::pbImprimirClick(TComponent *Sender)
{
    // Any sender other than the landscape button prints upright.
    Imprimir(Sender == pbImprimir2_Apaisado);
}

void TfGENECSQL::Imprimir(bool Apaisado)
{
    // Prints in the grid's font, so the choice made with pbFont applies to paper too.
    if (QryConsultasSQL->Active())
        ImprimirResultadoConsulta(*QryConsultasSQL, Descripcion(), Apaisado, DBGrid1->font());
}

void TfGENECSQL::pbGraficoClick(TComponent *)
{
    if (!QryConsultasSQL->Active() || TModuloDatos::EsTablaVacia(QryConsultasSQL)) {
        MensajeInformacion(QStringLiteral("No es posible realizar una representación gráfica de los datos"));
        return;
    }
    QString Valores = QStringLiteral("10");
    MensajePedirTexto(QStringLiteral("Introduzca el número de Valores a Representar"), Valores);
    // A text that is no whole number ends here, so the toInt() below has a valid number to
    // convert.
    if (!EsEnteroValido(Valores, QStringLiteral("Valores a Representar")))
        return;
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea que la representación sea en forma de tarta?"), QStringLiteral("NO"),
                        Respuesta);
    // TextosGrafico reads the whole result once per series and ends on the first row, so the
    // position is kept here and restored after it.
    const TBookmark Marca = QryConsultasSQL->GetBookmark();
    QryConsultasSQL->DisableControls();
    // Columns the user may not see are left out of the series through CampoOculto, the same test
    // the text export uses.
    const TTextosGrafico Textos =
        TextosGrafico(*QryConsultasSQL, Valores.trimmed().toInt(), Respuesta == QLatin1String("SI"), Descripcion(),
                      [this](const QString &Campo) { return CampoOculto(Campo); });
    if (QryConsultasSQL->BookmarkValid(Marca))
        QryConsultasSQL->GotoBookmark(Marca);
    QryConsultasSQL->EnableControls();
    if (GanchosConsultasSQL().VisualizarGrafico)
        GanchosConsultasSQL().VisualizarGrafico(Textos.Parametros, Textos.Datos);
}

} // namespace qvn
