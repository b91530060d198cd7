/*
 * Drives the window in which a user builds a report: picks tables, columns, conditions and links,
 * sees the resulting SQL, sets the column widths and saves it all under a name. The working copy
 * is Diseno; handlers change its lists, RefrescarListas shows them in the list boxes, and
 * ActualizarSentenciaSQL regenerates the statement into sentencia_ and refills the width grid.
 * Loading replaces Diseno as a whole, while saving, validating and the check for changes work from
 * sentencia_ and the text built by ConstruirInstrucciones. While code rather than the user fills
 * the controls, actualizando_ is set so that their change signals do not write back into Diseno.
 * Dialogs and structure queries that may need replacing go through the function table of
 * GanchosDisenador.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/informes/Genecinf.h>

#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNQuery.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/Geneuinf.h>
#include <genew/lists/Genedeta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Spin.h>
#include <platform/ui/WebView.h>

#include <QFile>
#include <QHeaderView>
#include <QPainter>

namespace qvn {

namespace {

// Line shared by the parameter texts of the selection dialogs: Seleccionar adds it, and so do the
// two places that call the hook directly.
const QString Formato = QStringLiteral("Formato=0,0,300,0");
// Position in this list is the index into the arrays of ListaDe and ElementosDe, and the
// constructor's tables follow the same order, so a new or moved list has to change in all of them
// together. The names also travel as arguments to Mover, Eliminar and Agregar, and form part of
// the component names.
const QStringList NombresListas{QStringLiteral("Tablas"),        QStringLiteral("Columnas"),
                                QStringLiteral("Restricciones"), QStringLiteral("Ordenacion"),
                                QStringLiteral("Vinculos"),      QStringLiteral("Grupos"),
                                QStringLiteral("Sumatorios")};

// The answer comes back through Respuesta as "SI" or "NO" text. Callers choose the test by what an
// unexpected answer should do: a comparison with "NO" lets the action go on, a comparison with
// "SI" stops it.
QString Preguntar(const QString &Texto)
{
    QString Respuesta;
    MensajeConfirmacion(Texto, QStringLiteral("NO"), Respuesta);
    return Respuesta;
}

QString ArchivoEstructura()
{
    return GetArchivoCfgInstalacion().Texto;
}

} // namespace

// Hands out a mutable reference to one table that lives for the whole program, so an assignment to
// an entry changes that hook for every later call in the designer.
TGanchosDisenador &GanchosDisenador()
{
    // The entries are matched to the members of TGanchosDisenador by position, so their order must
    // follow its declaration. The two file choosers return an empty name by default, which export
    // and import take as a cancel, and the copy to other companies does nothing until it is
    // replaced.
    static TGanchosDisenador Ganchos{
        [](const QString &Parametros, const QStringList &Opciones) -> std::optional<QStringList> {
            const QString Eleccion = SeleccionOpciones(Parametros, Opciones);
            // An empty text becomes nullopt, the value on which callers leave their lists as they
            // were; anything else is split into one chosen option per line.
            if (Eleccion.isEmpty())
                return std::nullopt;
            return LineasDeTexto(Eleccion);
        },
        [](const QString &Texto, const QString &Titulo, const QString &Opciones) {
            VisualizarDetalle(Texto, Titulo, Opciones);
        },
        [] {
            // The search is limited to the FILTRO records of the report generator's group. The
            // report name is taken from the second value returned; with fewer values the result is
            // an empty string, which pbBuscarClick treats as no choice.
            QVariantList Valores;
            if (!BuscarDatoFiltrado(QStringLiteral("FILTRO"), 0,
                                    QStringLiteral("(NombreTabla = ") + Entrecomillar(GrupoGeneradorInformes) + u')',
                                    Valores))
                return QString();
            return Valores.value(1).toString();
        },
        [](const QString &, const QString &) { return QString(); },
        [](const QString &) { return QString(); },
        [] { return GetTablasFromArchivoCfg(ArchivoEstructura(), QStringLiteral("ExcluirTablasBDGeneral")); },
        [](const QString &Tabla) { return GetCamposTablaFromArchivoCfg(Tabla, QStringLiteral("IncluirTipo")); },
        [](const QString &, const QString &) {},
    };
    return Ganchos;
}

// Ties handler names to member functions and chains to the metaclass of TForm. The table is built
// at the first call and shared afterwards; the constructor's own connections do not go through it.
const TMetaClass &TfGENECINF::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENECINF"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENECINF::FormCreate)
            .Method(QStringLiteral("pbBuscarClick"), &TfGENECINF::pbBuscarClick)
            .Method(QStringLiteral("pbNuevoClick"), &TfGENECINF::pbNuevoClick)
            .Method(QStringLiteral("pbGuardarClick"), &TfGENECINF::pbGuardarClick)
            .Method(QStringLiteral("pbGuardar2_ComoClick"), &TfGENECINF::pbGuardar2_ComoClick)
            .Method(QStringLiteral("pbEliminarClick"), &TfGENECINF::pbEliminarClick)
            .Method(QStringLiteral("pbValidar_InformeClick"), &TfGENECINF::pbValidar_InformeClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfGENECINF::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfGENECINF::pbSalirClick)
            .Method(QStringLiteral("pbExportarClick"), &TfGENECINF::pbExportarClick)
            .Method(QStringLiteral("pbImportarClick"), &TfGENECINF::pbImportarClick)
            .Method(QStringLiteral("pbAutoajusteClick"), &TfGENECINF::pbAutoajusteClick);
    return meta;
}

// Creates the controls and wires them, but loads no report: that waits for FormCreate. Initial
// values such as the checked Formato Columnar are set before the change signals are connected, so
// they do not run the handlers that write to Diseno.
TfGENECINF::TfGENECINF(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENECINF"))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetCaption(QStringLiteral("Configuración de Informes Personalizados"));
    SetClientSize(760, 560);
    PanelBotones = Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    // Running left edge of the toolbar. The Boton lambda captures it by reference and advances it,
    // so the order of the calls below is the order on screen.
    int Izquierda = 2;
    const auto Boton = [&](const char *Nombre, const char *Titulo, const char *Pista) {
        const QString Caption = QString::fromUtf8(Titulo);
        // A button without caption is 26 pixels wide, one with a caption 90, and 2 pixels separate
        // them. The four narrow buttons at the start land at 2, 30, 58 and 86, pbNuevo at 114 and
        // pbGuardar at 206.
        const int Ancho = Caption.isEmpty() ? 26 : 90;
        auto *B = Add<TSpeedButton>(PanelBotones, QString::fromLatin1(Nombre), {Izquierda, 2, Ancho, 26},
                                    [&](TSpeedButton &b) {
                                        b.SetCaption(Caption);
                                        b.SetHint(QString::fromUtf8(Pista));
                                    });
        Izquierda += Ancho + 2;
        return B;
    };
    pbUsuarios_RestringirAUsuarios =
        Boton("pbUsuarios_RestringirAUsuarios", "", "Restringir el Acceso al Informe a determinados Usuarios");
    pbConfigurar_PersonalizarMenu =
        Boton("pbConfigurar_PersonalizarMenu", "", "Personalizar el Informe en un Menú de Aplicación");
    pbCopiar_Configuracion =
        Boton("pbCopiar_Configuracion", "",
              "Copiar la configuración de Usuarios y Aplicaciones de este informe a otros informes");
    pbImprimir = Boton("pbImprimir", "", "Imprimir el Informe Actual");
    pbNuevo = Boton("pbNuevo", "Nuevo", "Crear un Nuevo Informe en Blanco");
    pbGuardar = Boton("pbGuardar", "Guardar", "Guardar el Informe actual");
    pbGuardar2_Como = Boton("pbGuardar2_Como", "Guardar como...", "Guardar el Informe actual como...");
    pbEliminar = Boton("pbEliminar", "Eliminar", "Eliminar el Informe actual");
    pbValidar_Informe = Boton("pbValidar_Informe", "Validar Informe", "Validar el Informe actual");
    pbMaximizar = Boton("pbMaximizar", "", "Ajustar el área visible a la pantalla");
    pbCopiar2_AOtrasEmpresas = Boton("pbCopiar2_AOtrasEmpresas", "", "Copiar todos los Informes a otras Empresas");
    pbImportar = Boton("pbImportar", "", "Importar los datos desde un fichero de texto (ASCII)");
    pbExportar = Boton("pbExportar", "", "Exportar los datos a un fichero de texto (ASCII)");
    pbSalir = Boton("pbSalir", "&Salir", "");

    PanelNombre = Add<TPanel>(this, QStringLiteral("PanelNombre"), TAlign::alTop, [](TPanel &p) { p.SetHeight(28); });
    LBNombreInforme = Add<TLabel>(PanelNombre, QStringLiteral("LBNombreInforme"), {8, 6, 114, 16}, [](TLabel &l) {
        l.SetCaption(QStringLiteral("Nombre Informe"));
        QFont f = l.font();
        f.setBold(true);
        l.setFont(f);
    });
    pbBuscar = Add<TSpeedButton>(PanelNombre, QStringLiteral("pbBuscar"), {124, 2, 24, 24},
                                 [](TSpeedButton &b) { b.SetHint(QStringLiteral("Buscar un Informe Existente")); });
    // Read-only because its text is the key of the loaded report: saving, deleting, printing and
    // exporting read the name back from here. CargarInforme is what changes it.
    edNombreInforme = Add<TEdit>(PanelNombre, QStringLiteral("edNombreInforme"), {152, 3, 400, 21},
                                 [](TEdit &e) { e.SetReadOnly(true); });

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    TabConfiguracion = Add<TTabSheet>(PageControl1, QStringLiteral("TabConfiguracion"), TAlign::alClient,
                                      [](TTabSheet &t) { t.SetCaption(QStringLiteral("Configuración")); });
    TabFormato = Add<TTabSheet>(PageControl1, QStringLiteral("TabFormato"), TAlign::alClient,
                                [](TTabSheet &t) { t.SetCaption(QStringLiteral("Formato")); });

    // One row per list, in the order of NombresListas. Nombre has to match the entry there
    // exactly, since the buttons pass it on to Mover, Eliminar and Agregar; Titulo is the visible
    // text and may carry accents.
    const struct
    {
        const char *Nombre;
        const char *Titulo;
        const char *Clausula;
        const char *Pista;
    } Listas[] = {
        {"Tablas", "Tablas", "(FROM)", "Haga click con el botón derecho para otras opciones"},
        {"Columnas", "Columnas", "(SELECT)",
         "Haga doble clic para modificar los títulos de las columnas. Haga click con el botón derecho para otras "
         "opciones."},
        {"Restricciones", "Restricciones", "(WHERE)", "Haga click con el botón derecho para otras opciones"},
        {"Ordenacion", "Ordenación", "(ORDER BY)",
         "Haga doble clic para cambiar el orden de ascendencia. Haga click con el botón derecho para otras opciones."},
        {"Vinculos", "Vínculos", "(JOIN..ON)", "Haga click con el botón derecho para otras opciones"},
        {"Grupos", "Grupos", "(Datos Cabecera)", "Haga click con el botón derecho para otras opciones"},
        {"Sumatorios", "Sumatorios", "", "Haga click con el botón derecho para otras opciones"},
    };
    // Addresses of the member pointers, so the loop can store each new list box in its own member.
    // The order must be that of the table above.
    TListBox **Cajas[] = {&LBTablas,   &LBColumnas, &LBRestricciones, &LBOrdenacion,
                          &LBVinculos, &LBGrupos,   &LBSumatorios};
    // Lays the lists out four to a row, 186 pixels apart across and 170 down. Grupos, with i = 5,
    // gets X = 4 + 1 * 186 = 190 and Y = 4 + 1 * 170 = 174.
    for (int i = 0; i < 7; ++i) {
        const QString Nombre = QString::fromLatin1(Listas[i].Nombre);
        const int X = 4 + (i % 4) * 186;
        const int Y = 4 + (i / 4) * 170;
        Add<TLabel>(TabConfiguracion, QStringLiteral("LBTitulo") + Nombre, {X, Y, 180, 16}, [&](TLabel &l) {
            l.SetCaption(QStringLiteral("<b>%1</b> <font color=\"gray\">%2</font>")
                             .arg(QString::fromUtf8(Listas[i].Titulo), QString::fromLatin1(Listas[i].Clausula)));
        });
        *Cajas[i] =
            Add<TListBox>(TabConfiguracion, QStringLiteral("LB") + Nombre, {X, Y + 18, 180, 120}, [&](TListBox &l) {
                l.SetHint(QString::fromUtf8(Listas[i].Pista));
                l.SetOnDrawItem([this](TComponent *C, int Indice, const QRect &R, TOwnerDrawState E) {
                    ListaDrawItem(C, Indice, R, E);
                });
                // Qt emits customContextMenuRequested only under this policy; without it the
                // connection below would not fire.
                l.setContextMenuPolicy(Qt::CustomContextMenu);
            });
        QObject::connect(*Cajas[i], &QWidget::customContextMenuRequested, this,
                         [this, Caja = *Cajas[i]](const QPoint &P) {
                             // The focus has to move before the menu opens, because the menu items
                             // find their list through ListaEnfocada. Without this a right click
                             // could act on the list that had the focus before.
                             Caja->SetFocus();
                             PopupListas->SetPopupComponent(Caja);
                             // For a scrolling widget Qt gives the position in viewport
                             // coordinates, so the viewport does the mapping and not the list box
                             // itself.
                             const QPoint Global = Caja->viewport()->mapToGlobal(P);
                             PopupListas->Popup(Global.x(), Global.y());
                         });
        // The table is rebuilt for each list. Its actions capture Nombre by value because they run
        // long after this pass of the loop has ended.
        const struct
        {
            const char *Prefijo;
            const char *Pista;
            std::function<void()> Accion;
        } Botones[] = {
            {"pbSubir_", "Subir el elemento de la lista seleccionado", [this, Nombre] { Mover(Nombre, -1); }},
            {"pbBajar_", "Bajar el elemento de la lista seleccionado", [this, Nombre] { Mover(Nombre, 1); }},
            {"pbEliminar_", "Eliminar elementos de la lista", [this, Nombre] { Eliminar(Nombre); }},
            {"pbAgregar_", "Agregar elementos a la lista", [this, Nombre] { Agregar(Nombre); }},
        };
        int B = 0;
        for (const auto &Def : Botones) {
            // Buttons are 20 pixels wide and start 22 apart, so the four of a list take 86 pixels
            // under its box.
            auto *Boton_ = Add<TSpeedButton>(TabConfiguracion, QString::fromLatin1(Def.Prefijo) + Nombre,
                                             {X + B * 22, Y + 140, 20, 20},
                                             [&](TSpeedButton &b) { b.SetHint(QString::fromUtf8(Def.Pista)); });
            // Copies the action into the click handler, since Botones is destroyed at the end of
            // this pass.
            Boton_->SetOnClick([Accion = Def.Accion](TComponent *) { Accion(); });
            ++B;
        }
    }
    // One pop-up menu for every list: it acts on the list that has the focus, as that list's buttons do.
    PopupListas = Add<TPopupMenu>(QStringLiteral("PopupListas"));
    // Creates a menu item and appends it, so the calls below give the menu's order. The list is
    // looked up at the moment of the click, and without a focused list nothing happens. A null
    // Accion, as the separator passes, leaves the item without a handler.
    const auto Elemento = [this](const char *Nombre, const char *Texto, std::function<void(const QString &)> Accion) {
        auto *I = Add<TMenuItem>(QString::fromLatin1(Nombre), [&](TMenuItem &m) {
            m.SetCaption(QString::fromUtf8(Texto));
            if (Accion)
                m.SetOnClick([this, Accion](TComponent *) {
                    if (const QString Lista = ListaEnfocada(); !Lista.isEmpty())
                        Accion(Lista);
                });
        });
        PopupListas->Add(I);
        return I;
    };
    SubirElemento1 = Elemento("SubirElemento1", "Subir el elemento seleccionado de la lista",
                              [this](const QString &Lista) { Mover(Lista, -1); });
    BajarElemento1 = Elemento("BajarElemento1", "Bajar el elemento seleccionado de la lista",
                              [this](const QString &Lista) { Mover(Lista, 1); });
    Elemento("N1", "-", nullptr);
    AgregarElemento1 = Elemento("AgregarElemento1", "Agregar un elemento a la lista",
                                [this](const QString &Lista) { Agregar(Lista); });
    EliminarElemento1 = Elemento("EliminarElemento1", "Eliminar el elemento seleccionado de la lista",
                                 [this](const QString &Lista) { Eliminar(Lista); });
    LBColumnas->SetOnDblClick([this](TComponent *S) { LBColumnasDblClick(S); });
    LBOrdenacion->SetOnDblClick([this](TComponent *S) { LBOrdenacionDblClick(S); });
    Add<TLabel>(TabConfiguracion, QStringLiteral("LBSentenciaSQL"), {4, 346, 200, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("<b>Sentencia SQL</b>")); });
    WebBrowserSentencia = Add<TWebBrowser>(TabConfiguracion, QStringLiteral("WebBrowserSentencia"), {4, 364, 740, 120});
    // Plain-text copy of the statement, hidden at the same position as the browser that shows it
    // as HTML; ActualizarSentenciaSQL fills both.
    MemoSentenciaSQL =
        Add<TMemo>(TabConfiguracion, QStringLiteral("MemoSentenciaSQL"), {4, 364, 740, 120}, [](TMemo &m) {
            m.SetReadOnly(true);
            m.setVisible(false);
        });

    FormatoColumnar =
        Add<TRadioButton>(TabFormato, QStringLiteral("FormatoColumnar"), {8, 8, 160, 17}, [](TRadioButton &r) {
            r.SetCaption(QStringLiteral("Formato Columnar"));
            r.SetChecked(true);
        });
    FormatoFicha = Add<TRadioButton>(TabFormato, QStringLiteral("FormatoFicha"), {8, 28, 160, 17},
                                     [](TRadioButton &r) { r.SetCaption(QStringLiteral("Formato Ficha")); });
    Add<TLabel>(TabFormato, QStringLiteral("LBNumeroColumnasFicha"), {180, 8, 226, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Número de Columnas")); });
    NumeroColumnasFicha =
        Add<TSpinEdit>(TabFormato, QStringLiteral("NumeroColumnasFicha"), {410, 6, 50, 21}, [](TSpinEdit &s) {
            s.SetMinValue(1);
            s.SetMaxValue(10);
            s.SetValue(1);
        });
    Add<TLabel>(TabFormato, QStringLiteral("LBNumeroLineasMemoFicha"), {180, 32, 226, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Número de Líneas en Campos Memo")); });
    NumeroLineasMemoFicha =
        Add<TSpinEdit>(TabFormato, QStringLiteral("NumeroLineasMemoFicha"), {410, 30, 50, 21}, [](TSpinEdit &s) {
            s.SetMinValue(1);
            s.SetMaxValue(50);
            s.SetValue(3);
        });
    SepararPorPaginas =
        Add<TCheckBox>(TabFormato, QStringLiteral("SepararPorPaginas"), {480, 8, 160, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Separar por Páginas"));
            c.SetHint(QStringLiteral("Clasificar el listado por los campos seleccionados"));
        });
    OrientacionApaisada =
        Add<TCheckBox>(TabFormato, QStringLiteral("OrientacionApaisada"), {480, 28, 160, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Orientación Apaisada"));
            c.SetHint(QStringLiteral("Utilizar el formato apaisado"));
        });
    PanelColumnas = Add<TPanel>(TabFormato, QStringLiteral("PanelColumnas"), {0, 60, 750, 200});
    pbAutoajuste = Add<TButton>(PanelColumnas, QStringLiteral("pbAutoajuste"), {4, 4, 90, 25},
                                [](TButton &b) { b.SetCaption(QStringLiteral("Autoajuste")); });
    ImgRegla = Add<TImage>(PanelColumnas, QStringLiteral("ImgRegla"), {4, 34, 740, 22});
    SGFormatoColumnas =
        Add<TStringGrid>(PanelColumnas, QStringLiteral("SGFormatoColumnas"), {4, 58, 740, 90}, [](TStringGrid &g) {
            g.SetHint(QStringLiteral("Mueva o cambie el tamaño de las columnas utilizando el ratón"));
            // Row 0 holds the title, row 1 the column item and row 2 the marker that the widths
            // are fixed; RellenarFormato writes the three and sets the number of columns.
            g.SetRowCount(3);
            g.SetColCount(0);
            g.horizontalHeader()->setSectionsMovable(true);
            // The handler keeps a reference to the grid it is attached to, so it must not be moved
            // to an object that outlives the grid.
            g.SetOnDrawCell([&g](TComponent *, int, int, TEstiloCelda &Estilo) {
                Estilo.ColorFondo = g.palette().color(QPalette::Base);
                Estilo.Negrita = true;
            });
        });
    pbAutoajuste->SetOnClick([this](TComponent *S) { pbAutoajusteClick(S); });
    QObject::connect(SGFormatoColumnas->horizontalHeader(), &QHeaderView::sectionResized, this,
                     [this](int Columna, int, int Ancho) {
                         // The flag filters out the widths that RellenarFormato sets itself;
                         // without it, just showing a report would mark its widths as chosen by
                         // the user. The index check drops signals for a column that has no entry
                         // in Diseno.Formato.
                         if (actualizando_ || Columna >= int(Diseno.Formato.size()))
                             return;
                         Diseno.Formato[size_t(Columna)].Ancho = Ancho;
                         // From here on the widths count as the user's choice, which is the
                         // condition for storing them.
                         Diseno.FormatoFijado = true;
                     });
    // Qt passes the logical index first and then the old and the new visual position; the two
    // positions are what MoverColumnaFormato receives. The column list changes with the drag, so
    // the list boxes and the statement are brought up to date too.
    QObject::connect(SGFormatoColumnas->horizontalHeader(), &QHeaderView::sectionMoved, this,
                     [this](int, int Desde, int Hasta) {
                         if (actualizando_)
                             return;
                         Diseno.MoverColumnaFormato(Desde, Hasta);
                         RefrescarListas();
                         ActualizarSentenciaSQL(QStringLiteral("Forzado"));
                     });
    // The cast goes across from TControl to the Qt button base, which is where toggled is
    // declared. Changing between the two radio buttons can run the handler twice, once for each;
    // as it reads all the controls again, the last run leaves the final state.
    for (TControl *C :
         std::initializer_list<TControl *>{FormatoColumnar, FormatoFicha, SepararPorPaginas, OrientacionApaisada})
        QObject::connect(dynamic_cast<QAbstractButton *>(C), &QAbstractButton::toggled, this, [this] {
            if (!actualizando_) {
                LeerControlesFormato();
                MostrarControlesFormato();
                DibujarRegla();
            }
        });
    // These two numbers affect neither the visible panel nor the ruler, so storing them is enough.
    for (TSpinEdit *S : {NumeroColumnasFicha, NumeroLineasMemoFicha})
        QObject::connect(S, &QSpinBox::valueChanged, this, [this] {
            if (!actualizando_)
                LeerControlesFormato();
        });

    pbBuscar->SetOnClick([this](TComponent *S) { pbBuscarClick(S); });
    edNombreInforme->SetOnDblClick([this](TComponent *S) { pbBuscarClick(S); });
    pbNuevo->SetOnClick([this](TComponent *S) { pbNuevoClick(S); });
    pbGuardar->SetOnClick([this](TComponent *S) { pbGuardarClick(S); });
    pbGuardar2_Como->SetOnClick([this](TComponent *S) { pbGuardar2_ComoClick(S); });
    pbEliminar->SetOnClick([this](TComponent *S) { pbEliminarClick(S); });
    pbValidar_Informe->SetOnClick([this](TComponent *S) { pbValidar_InformeClick(S); });
    pbImprimir->SetOnClick([this](TComponent *S) { pbImprimirClick(S); });
    pbSalir->SetOnClick([this](TComponent *S) { pbSalirClick(S); });
    pbExportar->SetOnClick([this](TComponent *S) { pbExportarClick(S); });
    pbImportar->SetOnClick([this](TComponent *S) { pbImportarClick(S); });
    pbCopiar2_AOtrasEmpresas->SetOnClick([this](TComponent *S) { pbCopiar2_AOtrasEmpresasClick(S); });
    pbUsuarios_RestringirAUsuarios->SetOnClick([this](TComponent *S) { pbUsuarios_RestringirAUsuariosClick(S); });
    pbConfigurar_PersonalizarMenu->SetOnClick([this](TComponent *S) { pbConfigurar_PersonalizarMenuClick(S); });
    pbCopiar_Configuracion->SetOnClick([this](TComponent *S) { pbCopiar_ConfiguracionClick(S); });
    pbMaximizar->SetOnClick([this](TComponent *) { SetFormDimensionStd(this, QStringLiteral("Fit")); });
    // The first load needs the finished controls, so it runs from the creation event, by way of
    // FormCreate.
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
    SetOnShow([this](TComponent *) { ServiciosFormularios().SetInternacionalizacion(*this); });
    // Closing destroys the form instead of hiding or minimising it, so the next opening starts
    // from a new design.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

// Prepares the scale, the translation and the permissions, then shows the first stored report.
void TfGENECINF::FormCreate(TComponent *)
{
    // Scale and translation must be in place before CargarInforme, which copies both into the new
    // design and then converts the stored percentages to pixels with that scale.
    Diseno.PixelesPorMilimetro = ServiciosFormularios().ScaleValue(3);
    Diseno.Traducir = [](const QString &Texto) { return ServiciosFormularios().GetMsgIdioma(Texto); };
    // Without a data module the result is false, so the access and menu buttons stay disabled.
    const bool Configurador =
        ModuloDatos && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario, QStringLiteral("Silencio"));
    pbUsuarios_RestringirAUsuarios->setEnabled(Configurador);
    pbConfigurar_PersonalizarMenu->setEnabled(Configurador);
    PageControl1->SetActivePage(TabConfiguracion);
    // If there is no name to load, CargarInforme shows a blank design.
    CargarInforme(PrimerInforme());
}

// --- Lists -----------------------------------------------------------------

TListBox *TfGENECINF::ListaDe(const QString &Lista) const
{
    // Turns a list name into its box by its position in NombresListas. A name that is not there
    // gives a null pointer, which callers use without a check, so they must pass names from that
    // list.
    TListBox *const Cajas[] = {LBTablas, LBColumnas, LBRestricciones, LBOrdenacion, LBVinculos, LBGrupos, LBSumatorios};
    const int i = int(NombresListas.indexOf(Lista));
    return i < 0 ? nullptr : Cajas[i];
}

// Returns a reference into Diseno.Listas, so a change made through it is a change to the report
// itself. indexOf gives -1 for a name it does not find and std::max turns that into 0, which is
// Tablas.
QStringList &TfGENECINF::ElementosDe(const QString &Lista)
{
    TDefinicionInforme &D = Diseno.Listas;
    QStringList *const Elementos[] = {&D.Tablas,   &D.Columnas, &D.Restricciones, &D.Ordenacion,
                                      &D.Vinculos, &D.Grupos,   &D.Sumatorios};
    return *Elementos[std::max(0, int(NombresListas.indexOf(Lista)))];
}

// Copies the lists of Diseno into the boxes; anything that edits them has to call this before it
// uses box indexes again.
void TfGENECINF::RefrescarListas()
{
    for (const QString &Nombre : NombresListas) {
        TListBox *Caja = ListaDe(Nombre);
        const int Indice = Caja->ItemIndex();
        Caja->SetItems(ElementosDe(Nombre));
        // Refilling disturbs the selection, so the old index is put back, limited to the last
        // item: index 4 with three items left becomes 2, and an empty list gives -1, no selection.
        // It keeps the position and not the item, so Mover selects again by itself.
        Caja->SetItemIndex(std::min(Indice, Caja->Count() - 1));
    }
}

// Gives the name of the list with the keyboard focus, or an empty string if none has it; the
// pop-up menu relies on that to do nothing.
QString TfGENECINF::ListaEnfocada() const
{
    for (const QString &Nombre : NombresListas)
        if (ListaDe(Nombre)->Focused())
            return Nombre;
    return {};
}

void TfGENECINF::ListaDrawItem(TComponent *Control, int Index, const QRect &Rect, TOwnerDrawState State)
{
    auto *Caja = static_cast<TListBox *>(Control);
    const QString Texto = Caja->item(Index)->text();
    const QPalette &Paleta = Caja->palette();
    QColor Color = Paleta.color((State & odSelected) ? QPalette::Base : QPalette::Text);
    // Grouping columns are drawn in the disabled colour and descending order items in blue. Both
    // replace the colour chosen above, so these items keep their colour while selected.
    if (Caja == LBColumnas && Diseno.EsColumnaGrupo(Texto))
        Color = Paleta.color(QPalette::Disabled, QPalette::WindowText);
    else if (Caja == LBOrdenacion && Texto.contains(QLatin1String(" DESC")))
        Color = ColorMejorado(Qt::blue);
    TCanvas &Canvas = Caja->Canvas();
    QFont Fuente = Caja->font();
    // Text is drawn one point smaller than the box's font. Qt reports -1 as point size for a font
    // set in pixels, and such a font is left as it is.
    if (Fuente.pointSizeF() > 1)
        Fuente.setPointSizeF(Fuente.pointSizeF() - 1);
    Canvas.Font().SetFont(Fuente);
    Canvas.Font().SetColor(Color);
    Canvas.FillRect(Rect);
    Canvas.TextOut(Rect.left() + 2, Rect.top(), Texto);
}

// Swaps the selected item with its neighbour, -1 for up and 1 for down. The order matters beyond
// the display, because the statement is generated from the lists as they stand.
void TfGENECINF::Mover(const QString &Lista, int Desplazamiento)
{
    TListBox *Caja = ListaDe(Lista);
    QStringList &Elementos = ElementosDe(Lista);
    const int i = Caja->ItemIndex();
    const int j = i + Desplazamiento;
    // Covers a list without selection and both ends: moving item 0 up gives j = -1, and moving the
    // last of three down gives j = 3, which equals the size.
    if (i < 0 || j < 0 || j >= Elementos.size())
        return;
    Elementos.swapItemsAt(i, j);
    RefrescarListas();
    // RefrescarListas restores the old position, so the selection is moved on to j here; that way
    // repeated clicks carry the same item along.
    Caja->SetItemIndex(j);
    ActualizarSentenciaSQL({});
}

// Removes the selected item. For tables and columns it asks first, since the removal also takes
// other items that depend on them; the remaining lists lose just the one item.
void TfGENECINF::Eliminar(const QString &Lista)
{
    TListBox *Caja = ListaDe(Lista);
    const int i = Caja->ItemIndex();
    if (i >= 0) {
        // Taken as a copy: EliminarTabla receives it by reference while it removes entries from
        // the very list the text came from.
        const QString Elemento = ElementosDe(Lista).value(i);
        if (Lista == QLatin1String("Tablas")) {
            if (Preguntar(QStringLiteral("Esta acción eliminará todas las referencias del informe a la tabla ") +
                          Elemento + QStringLiteral(". ¿Está seguro de continuar?")) == QLatin1String("NO"))
                return;
            Diseno.EliminarTabla(Elemento);
        } else if (Lista == QLatin1String("Columnas")) {
            // Shows just the part before the first space, so a column stored as "ARTICULO.Precio
            // AS ..." is named as ARTICULO.Precio in the question.
            if (Preguntar(QStringLiteral("Esta acción eliminará todas las referencias del informe a la columna ") +
                          TextoAntesDe(Elemento, QStringLiteral(" ")) +
                          QStringLiteral(". ¿Está seguro de continuar?")) == QLatin1String("NO"))
                return;
            // Goes by index and not by text, so it needs the position read before the question.
            Diseno.EliminarColumna(i);
        } else {
            ElementosDe(Lista).removeAt(i);
        }
        RefrescarListas();
        // Selects the item above the removed one: after removing 3 it is 2, after removing 0 it
        // stays at 0, and an emptied list has no selection.
        Caja->SetItemIndex(Caja->Count() ? std::max(0, i - 1) : -1);
    }
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Asks for a new title for the selected column. Besides the double click, AgregarColumnas calls it
// for an expression it has just added, so it works from the box's selection and not from the
// sender.
void TfGENECINF::LBColumnasDblClick(TComponent *)
{
    const int i = LBColumnas->ItemIndex();
    if (i < 0)
        return;
    const QString Titulo = PedirTexto(QStringLiteral("Introduzca el Título para la columna ") + Diseno.CampoColumna(i),
                                      Diseno.TituloActualColumna(i));
    // A title with a comma is refused with nothing changed; the lists and the statement then need
    // no refresh.
    if (!Diseno.RetitularColumna(i, Titulo)) {
        MensajeAviso(QStringLiteral("¡El título de una columna no puede contener comas!"));
        return;
    }
    RefrescarListas();
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Toggles the selected item between ascending and descending order. The update is not forced, so
// an unchanged statement leaves the grid alone.
void TfGENECINF::LBOrdenacionDblClick(TComponent *)
{
    Diseno.InvertirOrden(LBOrdenacion->ItemIndex());
    RefrescarListas();
    ActualizarSentenciaSQL({});
}

// --- Adding ----------------------------------------------------------------

std::optional<QStringList> TfGENECINF::Seleccionar(const QString &Titulo, const QStringList &Opciones, bool Multiple,
                                                   bool Ordenada)
{
    // The chooser takes its settings as text, one "Key=value" per line: the title, the shared
    // format line and then the optional modes. Without Modo=Multiple callers use just the first
    // line of the answer.
    QString Parametros = QStringLiteral("Titulo=") + Titulo + CRLF + Formato;
    if (Multiple)
        Parametros += CRLF + QStringLiteral("Modo=Multiple");
    if (Ordenada)
        Parametros += CRLF + QStringLiteral("Opciones=Ordenada");
    return GanchosDisenador().Seleccionar(Parametros, Opciones);
}

// One variable serves both ways: it goes in as the initial text and comes back as the answer.
QString TfGENECINF::PedirTexto(const QString &Texto, const QString &Inicial)
{
    QString Valor = Inicial;
    MensajePedirTexto(Texto, Valor);
    return Valor;
}

// Lists the fields of the tables already in the report, as "TABLA.Campo". The line
// "Precio/ftFloat" of the table ARTICULO gives "ARTICULO.Precio". A report without tables gives an
// empty list, so tables have to be added before fields can be chosen.
QStringList TfGENECINF::TodosLosCampos() const
{
    QStringList Campos;
    for (const QString &Tabla : Diseno.Listas.Tablas)
        for (const QString &Linea : LineasDeTexto(GanchosDisenador().CamposConTipo(Tabla)))
            Campos << Tabla + u'.' + TextoAntesDe(Linea, QStringLiteral("/"));
    return Campos;
}

// Looks up the type name of a "TABLA.Campo", for example "ftFloat" for "ARTICULO.Precio" when the
// structure has the line "Precio/ftFloat". An unknown field gives an empty string.
QString TfGENECINF::TipoCampo(const QString &CampoCompleto) const
{
    const QString Tabla = TextoAntesDe(CampoCompleto, QStringLiteral("."));
    const QString Campo = TextoDespuesDe(CampoCompleto, QStringLiteral("."));
    // The structure is requested once per table name and kept, because the option lists ask for
    // one field after another. An empty answer is kept as well.
    if (!tiposCampos_.contains(Tabla))
        tiposCampos_.insert(Tabla, GanchosDisenador().CamposConTipo(Tabla));
    // Field names are compared without regard to case, whereas the table name is an exact key in
    // the cache.
    for (const QString &Linea : LineasDeTexto(tiposCampos_.value(Tabla)))
        if (TextoAntesDe(Linea, QStringLiteral("/")).compare(Campo, Qt::CaseInsensitive) == 0)
            return TextoDespuesDe(Linea, QStringLiteral("/"));
    return {};
}

// Sends each list to its own way of adding. A cancelled dialog adds nothing, but the lists and the
// statement are refreshed in any case, so the helpers need not do it at each of their exits.
void TfGENECINF::Agregar(const QString &Lista)
{
    if (Lista == QLatin1String("Tablas")) {
        if (const auto Elegidas = Seleccionar(QStringLiteral("Seleccion de Tablas"), GanchosDisenador().Tablas(), true))
            TDisenoInforme::AgregarNuevos(Diseno.Listas.Tablas, *Elegidas);
    } else if (Lista == QLatin1String("Columnas")) {
        AgregarColumnas();
    } else if (Lista == QLatin1String("Restricciones")) {
        AgregarRestriccion();
    } else if (Lista == QLatin1String("Vinculos")) {
        AgregarVinculo();
    } else {
        // Order, groups and sums choose from what the design itself derives from the report's
        // content. Sumatorios has no test of its own: it is what remains after the others.
        const auto Tipo = [this](const QString &Campo) { return TipoCampo(Campo); };
        const QStringList Opciones = Lista == QLatin1String("Ordenacion") ? Diseno.OpcionesOrdenacion()
                                     : Lista == QLatin1String("Grupos")   ? Diseno.OpcionesGrupos(Tipo)
                                                                          : Diseno.OpcionesSumatorios(Tipo);
        const QString Titulo = Lista == QLatin1String("Ordenacion") ? QStringLiteral("Seleccion de Ordenación")
                               : Lista == QLatin1String("Grupos")   ? QStringLiteral("Seleccion de Grupos")
                                                                    : QStringLiteral("Seleccion de Sumatorios");
        if (const auto Elegidas = Seleccionar(Titulo, Opciones, true))
            TDisenoInforme::AgregarNuevos(ElementosDe(Lista), *Elegidas);
    }
    RefrescarListas();
    ActualizarSentenciaSQL(QStringLiteral("Forzado"));
}

// Two artificial entries head the list of fields, one for a typed expression and one for an
// analysis group. Several entries can be chosen at once, so each kind is handled in turn and the
// ordinary fields come last.
void TfGENECINF::AgregarColumnas()
{
    const auto Elegidas = Seleccionar(
        QStringLiteral("Seleccion de Campos"),
        QStringList{QStringLiteral("_Expresion"), QStringLiteral("_Expresion_GrupoAnalisis")} + TodosLosCampos(), true);
    if (!Elegidas)
        return;
    // A reference to the list inside Diseno, so it also sees the change that LBColumnasDblClick
    // makes to the new column's title.
    QStringList &Columnas = Diseno.Listas.Columnas;
    if (Elegidas->contains(QStringLiteral("_Expresion"))) {
        const QString Expresion = PedirTexto(QStringLiteral("Introduzca la expresión: "), {});
        // Expressions are stored in parentheses, and the duplicate test compares that full text:
        // typing A+B looks for "(A+B)".
        if (!Expresion.isEmpty() && !Columnas.contains(u'(' + Expresion + u')')) {
            Columnas << u'(' + Expresion + u')';
            // The box must show the new item before it can be selected, and it must be selected
            // because the title prompt works on the selection. If the title is refused, the
            // expression stays in the list as it was added.
            RefrescarListas();
            LBColumnas->SetItemIndex(int(Columnas.size()) - 1);
            LBColumnasDblClick(LBColumnas);
        }
    }
    if (Elegidas->contains(QStringLiteral("_Expresion_GrupoAnalisis"))) {
        const auto Tabla =
            Seleccionar(QStringLiteral("Seleccion de Tabla con G.Análisis"), Diseno.Listas.Tablas, false);
        // A cancelled choice leaves T empty. Then, as with a missing data module or a table
        // without key fields, Claves is empty, the category is not asked for and no column is
        // added.
        const QString T = Tabla ? Tabla->value(0) : QString();
        const QStringList Claves = T.isEmpty() || !ModuloDatos
                                       ? QStringList()
                                       : ModuloDatos->NombreCamposIndice(T).split(u';', Qt::SkipEmptyParts);
        const QString Categoria =
            Claves.isEmpty() ? QString()
                             : PedirTexto(QStringLiteral("Introduzca la Categoría del Grupo de Análisis: "), {});
        if (!Categoria.isEmpty()) {
            // GRANTAB holds the key of a record as one text, so the key fields are joined with a
            // bar. For the table ARTICULO with the key "Empresa;Codigo" the expression is
            // ARTICULO.Empresa+'|'+ARTICULO.Codigo.
            QStringList Partes;
            for (const QString &K : Claves)
                Partes << T + u'.' + K;
            // The column is a subquery that depends on the row of the outer table. TOP 1 keeps it
            // to a single value, which SQL requires of a subquery used as a column. The category
            // serves both as the filter and as the column's title.
            const QString Columna =
                QStringLiteral(
                    "(SELECT TOP 1 GRANALIS.Descripcion FROM GRANALIS JOIN GRANTAB ON GRANTAB.NombreTabla = ") +
                Entrecomillar(T) + QStringLiteral(" AND GRANTAB.ClaveTabla = ") + Partes.join(QStringLiteral("+'|'+")) +
                QStringLiteral(" AND GRANALIS.Codigo = GRANTAB.GrupoAnalisis WHERE GRANALIS.CategoriaGrupo = ") +
                Entrecomillar(Categoria) + QStringLiteral(") AS ") + Entrecomillar(Categoria);
            TDisenoInforme::AgregarNuevos(Columnas, {Columna});
        }
    }
    QStringList Campos;
    // Both artificial entries contain "_Expresion", so this one test keeps them out of the real
    // columns.
    for (const QString &E : *Elegidas)
        if (!E.contains(QLatin1String("_Expresion")))
            Campos << E;
    TDisenoInforme::AgregarNuevos(Columnas, Campos);
}

// Builds one WHERE condition from three choices: a field, a relation and an operand. Cancelling
// any of the three selection dialogs leaves the list as it was.
void TfGENECINF::AgregarRestriccion()
{
    const auto Izquierda = Seleccionar(QStringLiteral("Seleccion de Campo (Parte A)"), TodosLosCampos(), false);
    if (!Izquierda || Izquierda->value(0).isEmpty())
        return;
    static const QStringList Relaciones{QStringLiteral("Igual a"),           QStringLiteral("Mayor que"),
                                        QStringLiteral("Menor que"),         QStringLiteral("Mayor o igual que"),
                                        QStringLiteral("Menor o igual que"), QStringLiteral("Distinto de"),
                                        QStringLiteral("Incluido en"),       QStringLiteral("No incluido en")};
    // Parallel to Relaciones: the position of the chosen wording picks the operator, so both lists
    // must keep the same length and order. "Mayor o igual que", at position 3, gives ">=".
    static const QStringList Operadores{"=", ">", "<", ">=", "<=", "<>", "IN", "NOT IN"};
    QString Parametros = QStringLiteral("Titulo=Seleccion de Relación") + CRLF + Formato;
    const auto Relacion = GanchosDisenador().Seleccionar(Parametros, Relaciones);
    if (!Relacion || !Relaciones.contains(Relacion->value(0)))
        return;
    const QString Operador = Operadores[Relaciones.indexOf(Relacion->value(0))];
    // True for IN and NOT IN, the two operators that take a set of values; they get different
    // operand options.
    const bool Lista = Operador.endsWith(QLatin1String("IN"));
    QStringList Opciones;
    if (Lista) {
        // The choice is compared below without the leading asterisk that the variable option has
        // here.
        Opciones = {QStringLiteral("_Una constante multiple"), QStringLiteral("*_Una variable multiple")};
    } else {
        // Sorted before the two special options are put in front, so those stay at the top.
        QStringList Campos = TodosLosCampos();
        Campos.sort();
        Opciones = QStringList{QStringLiteral("_Una constante"), QStringLiteral("*_Una variable")} + Campos;
    }
    const auto Derecha = GanchosDisenador().Seleccionar(
        QStringLiteral("Titulo=Seleccion de Campo (Parte B)") + CRLF + Formato, Opciones);
    if (!Derecha || Derecha->value(0).isEmpty())
        return;
    const QString Eleccion = Derecha->value(0);
    QString Operando;
    // A typed constant is quoted whatever the type of the field.
    if (Eleccion == QLatin1String("_Una constante")) {
        Operando = Entrecomillar(PedirTexto(QStringLiteral("Introduzca el valor de la constante: "), {}));
    } else if (Eleccion == QLatin1String("_Una constante multiple")) {
        Operando = u'(' +
                   ListaEntrecomillada(PedirTexto(
                       QStringLiteral("Introduzca el valor de las constantes separadas por una coma: "), {})) +
                   u')';
    } else if (Eleccion.startsWith(QLatin1String("_Una variable"))) {
        // Spaces are removed so that the variable's name forms a single word in the condition.
        const QString Nombre = PedirTexto(QStringLiteral("Introduzca el nombre de la variable: "), {}).remove(u' ');
        if (Eleccion == QLatin1String("_Una variable multiple")) {
            // A multiple variable carries the same mark for all field types, inside the
            // parentheses that IN needs.
            Operando = QStringLiteral("( :*") + Nombre + QStringLiteral(" )");
        } else {
            // The mark in front of a single variable follows the type of the field on the left:
            // ":#" for the four numeric types listed, ":&" for ftDateTime, ":$" for other known
            // types and none if the type is not known. For ARTICULO.Precio of type ftFloat, the
            // relation ">=" and the name Minimo, the condition reads "ARTICULO.Precio >=
            // :#Minimo".
            const QString Tipo = TipoCampo(Izquierda->value(0));
            const QString Marca = QStringList{"ftInteger", "ftSmallint", "ftFloat", "ftBCD"}.contains(Tipo) ? ":#"
                                  : Tipo == QLatin1String("ftDateTime")                                     ? ":&"
                                  : Tipo.isEmpty()                                                          ? ""
                                                                                                            : ":$";
            Operando = Marca + Nombre;
        }
    } else {
        // The remaining choices are fields, so the condition compares two columns and the name
        // goes in without quotes.
        Operando = Eleccion;
    }
    // Appended directly, without the duplicate test that AgregarNuevos makes for the other lists.
    Diseno.Listas.Restricciones << Izquierda->value(0) + u' ' + Operador + u' ' + Operando;
}

// Builds a link between two fields, or between a field and a constant, as text such as
// "PEDIDO.Cliente = CLIENTE.Codigo". A cancel in either field dialog, or a constant with a comma,
// leaves the list unchanged.
void TfGENECINF::AgregarVinculo()
{
    const auto Izquierda = Seleccionar(QStringLiteral("Seleccion de Campo (Parte A)"), TodosLosCampos(), false);
    if (!Izquierda || Izquierda->value(0).isEmpty())
        return;
    QStringList Campos = TodosLosCampos();
    Campos.sort();
    const auto Derecha =
        GanchosDisenador().Seleccionar(QStringLiteral("Titulo=Seleccion de Campo (Parte B)") + CRLF + Formato,
                                       QStringList{QStringLiteral("Una constante")} + Campos);
    if (!Derecha || Derecha->value(0).isEmpty())
        return;
    QString Operando = Derecha->value(0);
    if (Operando == QLatin1String("Una constante")) {
        const QString Constante = PedirTexto(QStringLiteral("Introduzca el valor de la constante: "), {});
        // The stored links are a comma list: a comma would split the link in two.
        if (Constante.contains(u',')) {
            MensajeAviso(QStringLiteral("¡El valor de la constante de un vínculo no puede contener comas!"));
            return;
        }
        Operando = Entrecomillar(Constante);
    }
    // The kind of join is kept as part of the link's own text, so the suffix has to stay at its
    // end with this exact spelling. Any answer other than "SI" leaves an ordinary link.
    QString Sufijo;
    if (Preguntar(QStringLiteral("¿Es un vínculo no restrictivo (LEFT JOIN)?")) == QLatin1String("SI"))
        Sufijo = QStringLiteral(" (No Restrictivo)");
    Diseno.Listas.Vinculos << Izquierda->value(0) + QStringLiteral(" = ") + Operando + Sufijo;
}

// --- Statement, layout ------------------------------------------------------

void TfGENECINF::ActualizarSentenciaSQL(const QString &Opcion)
{
    // Regenerates the statement from the lists. If the text is the same as before, the rest is
    // skipped unless the caller passes "Forzado", which it does when the columns or their titles
    // may have changed and the grid has to be rebuilt anyway.
    const QString Nueva = GenerarSentenciaSQL(EntradaGeneradorSentencia(Diseno.Listas));
    if (Nueva == sentencia_ && !Opcion.contains(QLatin1String("Forzado")))
        return;
    // Saving, validating and the check for changes use this copy, so an edit to the lists that
    // does not pass through here would not reach them.
    sentencia_ = Nueva;
    MemoSentenciaSQL->SetText(Nueva);
    WebBrowserSentencia->ShowHtml(SentenciaAHTML(Nueva, QStringLiteral("#C0C0C0"), QStringLiteral("#000000")));
    // Titles are measured in the grid's own font, so the widths given to new columns suit the text
    // as it will be drawn.
    const QFontMetrics Medidas(SGFormatoColumnas->font());
    Diseno.SincronizarFormato([&](const QString &Titulo) { return Medidas.horizontalAdvance(Titulo); });
    RellenarFormato();
}

// Writes Diseno.Formato into the grid. The flag covers the whole refill, because setting widths
// raises the same signal as the user's resizing.
void TfGENECINF::RellenarFormato()
{
    actualizando_ = true;
    const int N = int(Diseno.Formato.size());
    SGFormatoColumnas->SetColCount(N);
    for (int i = 0; i < N; ++i) {
        const auto &C = Diseno.Formato[size_t(i)];
        SGFormatoColumnas->SetCells(i, 0, C.Titulo);
        SGFormatoColumnas->SetCells(i, 1, C.Elemento);
        SGFormatoColumnas->SetCells(i, 2, Diseno.FormatoFijado ? QStringLiteral("Formato") : QString());
        // A width of -1 means a hidden column. It is not passed on as a width, and a column that
        // was hidden earlier is shown again when its entry has a real one.
        SGFormatoColumnas->setColumnHidden(i, C.Ancho == -1);
        if (C.Ancho != -1)
            SGFormatoColumnas->SetColWidths(i, C.Ancho);
    }
    actualizando_ = false;
}

// Takes the layout from the controls into Diseno; CargarInforme does the reverse. It copies all
// five values at once, so it must not run while just some of the controls have been set.
void TfGENECINF::LeerControlesFormato()
{
    Diseno.Opciones.FormatoFicha = FormatoFicha->Checked();
    Diseno.Opciones.NumeroColumnasFicha = NumeroColumnasFicha->Value();
    Diseno.Opciones.NumeroLineasMemoFicha = NumeroLineasMemoFicha->Value();
    Diseno.Opciones.OrientacionApaisada = OrientacionApaisada->Checked();
    Diseno.Opciones.SepararPorPaginas = SepararPorPaginas->Checked();
}

// Column widths have a meaning in the columnar layout alone, so the panel with the grid and ruler
// is hidden for the card layout.
void TfGENECINF::MostrarControlesFormato()
{
    PanelColumnas->setVisible(!Diseno.Opciones.FormatoFicha);
}

// Paints a millimetre ruler above the grid at the grid's scale, so the user can see which columns
// still fit on the page.
void TfGENECINF::DibujarRegla()
{
    // Keeps a millimetre at one pixel or more, so the ticks do not all fall on the same point.
    const int Ppm = std::max(1, Diseno.PixelesPorMilimetro);
    // Width of an A4 sheet, 297 mm in landscape and 210 mm in portrait: at 3 pixels per
    // millimetre, 891 and 630 pixels.
    const int AnchoPagina = (OrientacionApaisada->Checked() ? 297 : 210) * Ppm;
    const QPalette &Paleta = ImgRegla->palette();
    const QColor Ventana = Paleta.color(QPalette::Base);
    const QColor Boton = Paleta.color(QPalette::Button);
    const QColor Texto = Paleta.color(QPalette::Text);
    QPixmap Regla(ImgRegla->size());
    Regla.fill(Boton);
    QPainter Pintor(&Regla);
    // The part that is paper gets the base colour and the rest keeps the button colour, which
    // marks the page edge. On an image narrower than the page, all of it is paper.
    Pintor.fillRect(QRect(0, 0, std::min(AnchoPagina, Regla.width()), Regla.height()), Ventana);
    QFont Fuente(QStringLiteral("Small Fonts"));
    Fuente.setPointSize(ServiciosFormularios().ScaleValue(7));
    Pintor.setFont(Fuente);
    const int Largo = ServiciosFormularios().ScaleValue(13);
    // Stops at 400 mm or at the image's right edge, whichever comes first. With 3 pixels per
    // millimetre and an image 740 pixels wide the last tick is 246, at pixel 738.
    for (int Mm = 0; Mm <= 400 && Mm * Ppm < Regla.width(); ++Mm) {
        const int X = Mm * Ppm;
        // Long ticks at whole centimetres, medium ones at the half and short ones at the other
        // millimetres: 20 is long, 25 medium and 26 short.
        const int Alto = Mm % 10 == 0 ? Largo : Mm % 5 == 0 ? 5 : 2;
        // Past the page edge the tick takes the colour of the background and disappears; the
        // centimetre numbers are still drawn there.
        Pintor.fillRect(QRect(X, 0, 1, Alto), X > AnchoPagina ? Boton : Texto);
        if (Mm % 10 == 0) {
            Pintor.setPen(Texto);
            Pintor.drawText(X + 2, Largo, Mm == 0 ? QStringLiteral("cm") : QString::number(Mm / 10));
        }
    }
    // The painter has to finish with the pixmap before it is handed to the image.
    Pintor.end();
    ImgRegla->SetPicture(Regla);
}

void TfGENECINF::pbAutoajusteClick(TComponent *)
{
    // The suggested width is the page less 20 mm: 297 - 20 = 277 in landscape and 210 - 20 = 190
    // in portrait.
    const QString Respuesta =
        PedirTexto(QStringLiteral("Introduzca la anchura máxima para el ajuste: "),
                   OrientacionApaisada->Checked() ? QStringLiteral("277") : QStringLiteral("190"));
    // The answer is taken as whole millimetres; text that is not a whole number converts to 0.
    Diseno.AjustarAnchosColumnas(Respuesta.trimmed().toInt());
    RellenarFormato();
}

// --- Load and save ----------------------------------------------------------

void TfGENECINF::CargarInforme(const QString &Nombre)
{
    // Makes the named report the current one. An empty name, or one with no stored record, gives a
    // blank design under that name, which is how pbNuevoClick starts a new report.
    edNombreInforme->SetText(Nombre);
    // Loading into a new object drops everything left from the previous report. The scale and the
    // translation belong to the window and not to the report, so they are carried over, and before
    // Cargar, which may need them.
    TDisenoInforme Nuevo;
    Nuevo.PixelesPorMilimetro = Diseno.PixelesPorMilimetro;
    Nuevo.Traducir = Diseno.Traducir;
    if (!Nombre.isEmpty() && ExisteInforme(Nombre))
        Nuevo.Cargar(DefinicionDeInstrucciones(LeerInforme(QStringLiteral("Instrucciones"), Nombre)));
    Diseno = std::move(Nuevo);
    // Without the flag the first control to change would run LeerControlesFormato, which would
    // overwrite the loaded options with the old values of the controls not yet set.
    actualizando_ = true;
    FormatoColumnar->SetChecked(!Diseno.Opciones.FormatoFicha);
    FormatoFicha->SetChecked(Diseno.Opciones.FormatoFicha);
    NumeroColumnasFicha->SetValue(Diseno.Opciones.NumeroColumnasFicha);
    NumeroLineasMemoFicha->SetValue(Diseno.Opciones.NumeroLineasMemoFicha);
    OrientacionApaisada->SetChecked(Diseno.Opciones.OrientacionApaisada);
    SepararPorPaginas->SetChecked(Diseno.Opciones.SepararPorPaginas);
    actualizando_ = false;
    // Forgetting the old statement makes the update below go through even when the new report has
    // the same non-empty SQL as the previous one.
    sentencia_.clear();
    RefrescarListas();
    // Shows the loaded widths at once, so the grid does not depend on whether the statement update
    // below returns early.
    RellenarFormato();
    ActualizarSentenciaSQL({});
    MostrarControlesFormato();
    DibujarRegla();
}

// Gives the text stored in Instrucciones. It reads the controls first, so calling it also
// refreshes Diseno.Opciones, even when the caller just wants to compare.
QString TfGENECINF::ConstruirInstrucciones()
{
    LeerControlesFormato();
    return TextoInstrucciones(Diseno.Definicion());
}

// Compares the two stored texts with what a save would write now; a difference in either counts as
// a change. There is no separate changed mark to maintain, but each call reads the stored record.
bool TfGENECINF::InformeModificado()
{
    const QString Nombre = edNombreInforme->Text();
    return LeerInforme(QStringLiteral("Filtro"), Nombre) != sentencia_ ||
           LeerInforme(QStringLiteral("Instrucciones"), Nombre) != ConstruirInstrucciones();
}

// False means that the user chose not to save a report with errors. A failed write is announced
// here, in the message with its cause.
bool TfGENECINF::GuardarInforme(const QString &Nombre, const QString &Opcion)
{
    // A new report is still blank, so "Nuevo" skips the test. The test comes before the write for
    // another reason too: it may correct the order items, and then sentencia_ changes before it is
    // stored.
    if (!Opcion.contains(QLatin1String("Nuevo")) &&
        ValidarInforme(QStringLiteral("Silenciosa")).startsWith(QLatin1String("Error")) &&
        Preguntar(QStringLiteral("El informe contiene errores. ¿Desea continuar con la grabación?")) ==
            QLatin1String("NO"))
        return false;
    TCursorGuard Cursor;
    QString Error;
    if (!GuardarRegistroInforme(Nombre, sentencia_, ConstruirInstrucciones(), Error))
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + Error);
    return true;
}

// Runs the statement as a test and returns the result, which starts with "Error" if it failed;
// GuardarInforme depends on that prefix. "Silenciosa" suppresses the messages about the result,
// but not the question about the order.
QString TfGENECINF::ValidarInforme(const QString &Opciones)
{
    TDefinicionInforme &D = Diseno.Listas;
    // With groups, the first order items should be the groups in the same sequence. The correction
    // is made unless the answer is "NO".
    if (!OrdenacionCoherenteConGrupos(D.Ordenacion, D.Grupos) &&
        Preguntar(QStringLiteral("La secuencia de Ordenación deberia ser idéntica a la de los Grupos en sus primeros "
                                 "elementos. ¿Desea corregir esta anomalía?")) != QLatin1String("NO")) {
        D.Ordenacion = OrdenacionCorregidaPorGrupos(D.Ordenacion, D.Grupos);
        RefrescarListas();
        // The statement has to be rebuilt here, or the test below would run the one with the old
        // order.
        ActualizarSentenciaSQL(QStringLiteral("Forzado"));
    }
    const QString Resultado = EjecutarPruebaInforme(sentencia_);
    if (!Opciones.contains(QLatin1String("Silenciosa"))) {
        if (!Resultado.startsWith(QLatin1String("Error")))
            MensajeInformacion(QStringLiteral("El informe es correcto"));
        else
            GanchosDisenador().VisualizarDetalle(HTMLErrorValidacion(Resultado, ServiciosFormularios().ScaleValue(2)),
                                                 QStringLiteral("Informe de Validación de la Sentencia SQL"),
                                                 QStringLiteral("Interprete=HTML") + CRLF +
                                                     QStringLiteral("Formato=550,250"));
    }
    return Resultado;
}

// Tells the caller whether to go on. It is true when there is no report, nothing has changed or
// the user does not want to save, and false when the user asked to save but then declined because
// of the errors. The name is tested first, so nothing is read from the database without a report.
bool TfGENECINF::OfrecerGuardar(const QString &Pregunta)
{
    const QString Nombre = edNombreInforme->Text();
    if (Nombre.isEmpty() || !InformeModificado() || Preguntar(Pregunta) != QLatin1String("SI"))
        return true;
    return GuardarInforme(Nombre, {});
}

// --- Toolbar ------------------------------------------------------------------

void TfGENECINF::pbBuscarClick(TComponent *)
{
    if (!OfrecerGuardar(QStringLiteral("¿Desea guardar los cambios del informe actual?")))
        return;
    // An empty name means that nothing was chosen, and the current report stays loaded.
    const QString Nombre = GanchosDisenador().BuscarInforme();
    if (!Nombre.isEmpty())
        CargarInforme(Nombre);
}

void TfGENECINF::pbNuevoClick(TComponent *)
{
    if (!OfrecerGuardar(QStringLiteral("¿Desea guardar las modificaciones al informe anterior?")))
        return;
    const QString Nombre = PedirTexto(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), {});
    if (Nombre.isEmpty())
        return;
    // Has to come before the load, because CargarInforme would open an existing report of that
    // name instead of starting a blank one.
    if (ExisteInforme(Nombre)) {
        MensajeAviso(QStringLiteral("¡El nombre del informe indicado ya existe!"));
        return;
    }
    // The load comes first on purpose: it clears the design, and the save then stores the blank
    // report. The other way round, the previous report's content would be stored under the new
    // name.
    CargarInforme(Nombre);
    GuardarInforme(Nombre, QStringLiteral("Nuevo"));
    PageControl1->SetActivePage(TabConfiguracion);
}

void TfGENECINF::pbGuardarClick(TComponent *)
{
    if (!edNombreInforme->Text().isEmpty())
        GuardarInforme(edNombreInforme->Text(), {});
}

void TfGENECINF::pbGuardar2_ComoClick(TComponent *)
{
    const QString Nombre =
        PedirTexto(QStringLiteral("Introduzca el Nombre del Nuevo Informe: "), edNombreInforme->Text());
    if (Nombre.isEmpty())
        return;
    GuardarInforme(Nombre, {});
    // Reloading puts the new name in edNombreInforme, so later saves go to the copy and not to the
    // report it came from.
    CargarInforme(Nombre);
}

void TfGENECINF::pbEliminarClick(TComponent *)
{
    const QString Nombre = edNombreInforme->Text();
    if (Nombre.isEmpty() ||
        Preguntar(QStringLiteral("¿Está seguro de que quiere eliminar el Informe actual?")) != QLatin1String("SI"))
        return;
    // If the deletion does not succeed, the current report stays on screen; otherwise a
    // neighbouring one takes its place.
    if (EliminarRegistroInforme(Nombre))
        CargarInforme(InformeAnteriorOPrimero(Nombre));
}

void TfGENECINF::pbValidar_InformeClick(TComponent *)
{
    ValidarInforme({});
}

void TfGENECINF::pbImprimirClick(TComponent *)
{
    const QString Nombre = edNombreInforme->Text();
    if (Nombre.isEmpty())
        return;
    // The print window is given just a name and none of the edits in memory, so pending changes
    // are saved first. Refusing the save, or backing out because of errors, cancels the printing.
    if (InformeModificado() &&
        (Preguntar(QStringLiteral("El informe debe ser guardado antes de imprimir. ¿Desea continuar?")) ==
             QLatin1String("NO") ||
         !GuardarInforme(Nombre, {})))
        return;
    // Closes a report window left open from an earlier print, so the new one does not open beside
    // it.
    if (TForm *Abierto = GetFormByName(QStringLiteral("fGENEUINF")))
        Abierto->Close();
    // The name is passed through this global, so it must be set before the window is created.
    TituloInformePersonalizado = Nombre;
    TForm::Create<TfGENEUINF>(Owner());
}

void TfGENECINF::pbSalirClick(TComponent *)
{
    OfrecerGuardar(QStringLiteral("El informe ha sido modificado. ¿Desea guardarlo antes de salir?"));
    Close();
}

void TfGENECINF::pbExportarClick(TComponent *)
{
    const QString Nombre = edNombreInforme->Text();
    if (Nombre.isEmpty() || Preguntar(QStringLiteral("Se guadarán los datos del registro actual previamente. ¿Desea "
                                                     "continuar en cualquier caso?")) == QLatin1String("NO"))
        return;
    // The query below reads the stored record, so the save is what brings the current edits into
    // the exported file.
    GuardarInforme(Nombre, {});
    const QString Archivo =
        GanchosDisenador().ArchivoGuardar(QStringLiteral("Exportar a un Archivo de Texto"), ArchivoExportacionInforme);
    if (Archivo.isEmpty() || !ModuloDatos)
        return;
    TQVNQuery Consulta;
    Consulta.SetDatabaseName(NombreConexionSQL(ConexionDatabase));
    Consulta.SetSQL(
        QStringLiteral("SELECT NombreTabla, Descripcion, Filtro, Instrucciones FROM FILTRO   WHERE NombreTabla = ") +
        Entrecomillar(GrupoGeneradorInformes) + QStringLiteral("    AND Descripcion = ") + Entrecomillar(Nombre));
    if (!EjecutarQuery(Consulta, QStringLiteral("Open")))
        return;
    // The record is written as INI text with its field names, in Windows-1252; the import handler
    // reads a file of this kind back.
    QString Error;
    if (!EscribirArchivoWindows1252(
            Archivo, ModuloDatos->CopiarRegistroAlBufferConNombres(&Consulta, QStringLiteral("FormatoINI")), Error))
        MensajeAviso(QStringLiteral("¡No ha sido posible exportar el informe!. Motivo: ") + Error);
}

void TfGENECINF::pbImportarClick(TComponent *)
{
    // Importing replaces the report on screen, so the user is offered a save first; the import
    // goes on whatever the answer.
    if (!edNombreInforme->Text().isEmpty() &&
        Preguntar(QStringLiteral("¿Desea guadar los datos del registro actual previamente?")) == QLatin1String("SI"))
        GuardarInforme(edNombreInforme->Text(), {});
    const QString Archivo = GanchosDisenador().ArchivoAbrir(QStringLiteral("Importar desde un Archivo de Texto"));
    if (Archivo.isEmpty())
        return;
    QFile F(Archivo);
    if (!F.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + F.errorString());
        return;
    }
    // Works on the raw bytes of the file and leaves the decoding to the parser.
    const TRegistroInforme Registro = RegistroInformeDeExportacion(F.readAll());
    TituloInformePersonalizado = Registro.Descripcion;
    // The description found in the file is just a suggestion; the typed name is the one used for
    // the new record.
    const QString Nombre =
        PedirTexto(QStringLiteral("Introduzca un nuevo nombre para el Informe:"), TituloInformePersonalizado);
    if (Nombre.isEmpty())
        return;
    TCursorGuard Cursor;
    QString Error;
    // The statement and the instructions are stored as they come from the file, without a test
    // run. If the insertion fails, the report on screen stays loaded.
    if (!InsertarRegistroInforme(Nombre, Registro.Filtro, Registro.Instrucciones, Error)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!. Motivo: ") + Error);
        return;
    }
    CargarInforme(Nombre);
}

void TfGENECINF::pbCopiar2_AOtrasEmpresasClick(TComponent *)
{
    if (edNombreInforme->Text().isEmpty() ||
        Preguntar(QStringLiteral("Esta opción copiará el registro actual en la empresa destino. ¿Desea continuar?")) ==
            QLatin1String("NO"))
        return;
    // Hands over the record's group and name, not the design in memory.
    GanchosDisenador().CopiarRegistrosAOtrasEmpresas(GrupoGeneradorInformes, edNombreInforme->Text());
}

// Pending events are processed first, so the screen can repaint after the chooser closes and
// before the message blocks it.
void TfGENECINF::Recordatorio()
{
    TApplication::Instance().ProcessMessages();
    MensajeInformacion(
        QStringLiteral("Recuerde que los cambios realizados no serán efectivos hasta que las aplicaciones "
                       "de los usuarios afectados sean cerradas y abiertas de nuevo"));
}

// Chooses who may open the report. The current users are marked in the list, and the new choice
// goes into Diseno, so it reaches the database with the next save.
void TfGENECINF::pbUsuarios_RestringirAUsuariosClick(TComponent *)
{
    const QStringList Autorizados = Diseno.Listas.UsuariosAutorizados.split(u',', Qt::SkipEmptyParts);
    QStringList Opciones;
    const QString Usuarios =
        EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo, Nombre FROM USUARIO   ORDER BY Codigo"),
                             ConexionDatabaseGeneral, QStringLiteral("Silenciosa"));
    // If the query fails, its error text is not split into users and the chooser opens with no
    // options.
    if (!Usuarios.startsWith(QLatin1String("Error")))
        for (const QString &Fila : LineasDeTexto(Usuarios)) {
            // Rows arrive as "Codigo|Nombre". The row "U01|Ventas" becomes the option "U01 -
            // Ventas", with an asterisk at the end if U01 is already authorised.
            const QString Codigo = TextoAntesDe(Fila, QStringLiteral("|"));
            Opciones << Codigo + QStringLiteral(" - ") + TextoDespuesDe(Fila, QStringLiteral("|")) +
                            (Autorizados.contains(Codigo) ? QStringLiteral("*") : QString());
        }
    // A cancelled chooser keeps the list; confirming without a choice opens the report to every user.
    const auto Elegidos = Seleccionar(QStringLiteral("Seleccion de Usuarios"), Opciones, true);
    if (!Elegidos)
        return;
    QString Lista;
    // Takes the code back out of the option as the text before the first space, which relies on
    // codes without spaces. Choosing U01 and U02 gives "U01,U02,"; the comma at the end does no
    // harm because the list is split with empty parts skipped.
    for (const QString &E : *Elegidos)
        Lista += TextoAntesDe(E, QStringLiteral(" ")) + u',';
    Diseno.Listas.UsuariosAutorizados = Lista;
    Recordatorio();
}

// Chooses the application menus in which the report appears, with the same marking and comma list
// as the users.
void TfGENECINF::pbConfigurar_PersonalizarMenuClick(TComponent *)
{
    const QStringList Contenedoras = Diseno.Listas.AplicacionesContenedoras.split(u',', Qt::SkipEmptyParts);
    QStringList Opciones;
    for (const QString &Entrada : AplicacionesMenusPublicables())
        Opciones << Entrada + (Contenedoras.contains(Entrada) ? QStringLiteral("*") : QString());
    const auto Elegidas = Seleccionar(QStringLiteral("Seleccion de Aplicaciones Contenedoras"), Opciones, true);
    if (!Elegidas)
        return;
    QString Lista;
    // Here the whole entry is the value to keep, not just its first word, so an entry must not
    // contain a comma.
    for (const QString &E : *Elegidas)
        Lista += E + u',';
    Diseno.Listas.AplicacionesContenedoras = Lista;
    Recordatorio();
}

// Copies the users and applications of the design on screen, saved or not, to the chosen reports.
void TfGENECINF::pbCopiar_ConfiguracionClick(TComponent *)
{
    const auto Elegidos = Seleccionar(QStringLiteral("Seleccion de Informes"), NombresInformes(), true);
    if (!Elegidos ||
        Preguntar(QStringLiteral("¿Está seguro de querer copiar la configuración de usuarios y aplicaciones "
                                 "a los informes indicados?")) != QLatin1String("SI"))
        return;
    {
        TCursorGuard Cursor;
        // Groups the updates of all the chosen reports in one transaction. The enclosing block
        // ends it, and the cursor guard, before the reminder waits for the user.
        TTransaccion Transaccion;
        for (const QString &Nombre : *Elegidos) {
            // Skips a name without a record, as there would be no instructions to start from.
            if (!ExisteInforme(Nombre))
                continue;
            // The stored instructions are parsed, two fields are replaced and the whole is written
            // back, so each report keeps its own lists and layout.
            TDefinicionInforme D = DefinicionDeInstrucciones(LeerInforme(QStringLiteral("Instrucciones"), Nombre));
            D.UsuariosAutorizados = Diseno.Listas.UsuariosAutorizados;
            D.AplicacionesContenedoras = Diseno.Listas.AplicacionesContenedoras;
            EjecutarSentenciaSQL(QStringLiteral("UPDATE FILTRO SET Instrucciones = ") +
                                     Entrecomillar(TextoInstrucciones(D)) + QStringLiteral("   WHERE NombreTabla = ") +
                                     Entrecomillar(GrupoGeneradorInformes) + QStringLiteral("    AND Descripcion = ") +
                                     Entrecomillar(Nombre),
                                 ConexionDatabase);
        }
        Transaccion.Finalizar();
    }
    Recordatorio();
}

} // namespace qvn
