/*
 * Lets the user design a listing over a caller's table and then prints, previews or exports it.
 * ListadoProgramable opens the tables and shows the form; CargarFormato fills the pages from the
 * current stored format, and pbConformeClick turns what they hold into a dataset for the report or
 * the Excel export. The state of pbDatabase_TablaLogica picks between two routes: filtering the
 * caller's own table, whose filters are saved first and put back later, or running a SELECT in
 * Query1 built from LaTabla's fields. DSAjustar points at the dataset of the route in use, and
 * LBSeleccionado and the grid's columns hold the same selection, copied one way or the other when
 * pages change. FCambiandoPagina must be raised whenever code moves the formats' cursor or the
 * page by itself, or the change handlers reload the form over the user's work.
 */
#include <genew/listados/Genecpro.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/listados/Genelpro.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PoliticaUsuario.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QHeaderView>

namespace qvn {

// The shared instance: Instancia creates it on demand and the destructor clears it, so a later
// call builds a new one instead of using a dead pointer.
TfGENECPRO *fGENECPRO = nullptr;

namespace {

// The two directions SincronizarSeleccion understands. It compares only with this first one;
// another text is taken as grid to list.
const QString DeListaARejilla = QStringLiteral("De Lista a Rejilla");
const QString DeRejillaALista = QStringLiteral("De Rejilla a Lista");
const QString NoAbiertas = QStringLiteral("¡No ha sido posible abrir las tablas!");

// Without a data module no field counts as hidden. Besides filling the lists, it is handed to
// CondicionUsuarioValida as the test for names in a typed filter.
bool OcultoAlUsuario(const QString &Nombre)
{
    return ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(Nombre);
}

// Lookup, memo, graphic and blob fields never take part in a sort.
bool EsOrdenable(const TField *F)
{
    return !F->Lookup() && !F->IsBlob();
}

// Describes a field for the SELECT and for the temporary copy. The range ends stay empty here,
// since those come from the from-to grid through CamposListado. Whatever is not fkData counts as
// calculated, lookups included.
TCampoListado CampoDe(const TField *F)
{
    TCampoListado C;
    C.Nombre = F->FieldName();
    C.Tipo = NombreTipoCampo(F->DataType());
    C.Calculado = F->FieldKind() != TFieldKind::fkData;
    C.Ordenable = EsOrdenable(F);
    C.Tamano = F->Size();
    return C;
}

// The analysis-group profile of a table: ARTICULO, CLIENTE, PROVEEDR and CUENTA have one.
QString PerfilGA(const QString &Tabla)
{
    // The keys are upper case and the lookup raises the name to match, so "articulo" finds
    // "Articulo". Another table gives an empty string, which CargarFormato takes as having no
    // analysis groups.
    static const QHash<QString, QString> Perfiles{{QStringLiteral("ARTICULO"), QStringLiteral("Articulo")},
                                                  {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
                                                  {QStringLiteral("PROVEEDR"), QStringLiteral("Proveedor")},
                                                  {QStringLiteral("CUENTA"), QStringLiteral("Cuenta")}};
    return Perfiles.value(Tabla.toUpper());
}

// Raises a flag for a scope: while the designer moves the formats' cursor or
// switches pages itself, the handlers of those changes do nothing.
[[nodiscard]] auto Bloquear(bool &Bandera)
{
    // The end of the scope sets the flag to false, not to its former value, so one lock must not
    // be taken inside another: the inner one would end both. The result has to be kept in a named
    // variable, or the lock is over at the end of the statement.
    Bandera = true;
    return OnScopeExit([&Bandera] { Bandera = false; });
}

} // namespace

// Ties handler names to methods, built once on the first call. The names are plain strings that
// the compiler does not check against the methods, so renaming a handler means changing its entry
// too.
const TMetaClass &TfGENECPRO::StaticMetaClass()
{
    static const TMetaClass Meta =
        TMetaClass(QStringLiteral("TfGENECPRO"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGENECPRO::FormShow)
            .Method(QStringLiteral("pbConformeClick"), &TfGENECPRO::pbConformeClick)
            .Method(QStringLiteral("pbGuardarClick"), &TfGENECPRO::pbGuardarClick)
            .Method(QStringLiteral("pbGuardar2_ComoClick"), &TfGENECPRO::pbGuardar2_ComoClick)
            .Method(QStringLiteral("pbEliminarClick"), &TfGENECPRO::pbEliminarClick)
            .Method(QStringLiteral("pbRestablecer_StandardClick"), &TfGENECPRO::pbRestablecer_StandardClick)
            .Method(QStringLiteral("pbAgregarClick"), &TfGENECPRO::pbAgregarClick)
            .Method(QStringLiteral("pbFontClick"), &TfGENECPRO::pbFontClick)
            .Method(QStringLiteral("pbAyudaClick"), &TfGENECPRO::pbAyudaClick)
            .Method(QStringLiteral("pbDatabase_TablaLogicaClick"), &TfGENECPRO::pbDatabase_TablaLogicaClick)
            .Method(QStringLiteral("NombreFormatoChange"), &TfGENECPRO::NombreFormatoChange)
            .Method(QStringLiteral("DBNavigator1Click"), &TfGENECPRO::DBNavigator1Click)
            .Method(QStringLiteral("PageControl1Change"), &TfGENECPRO::PageControl1Change)
            .Method(QStringLiteral("FormatoFichaClick"), &TfGENECPRO::FormatoFichaClick)
            .Method(QStringLiteral("Borrarfiltros1Click"), &TfGENECPRO::Borrarfiltros1Click)
            .Method(QStringLiteral("DeseleccionarTodoslosCamposSeleccionados1Click"),
                    &TfGENECPRO::DeseleccionarTodoslosCamposSeleccionados1Click)
            .Method(QStringLiteral("SeleccionarTodoslosCamposDisponibles1Click"),
                    &TfGENECPRO::SeleccionarTodoslosCamposDisponibles1Click);
    return Meta;
}

// Builds the components, then the pages, and wires the events towards the end. The handlers use
// controls from several pages, so a new control has to exist before the code that wires it. The
// default hooks for the report and for Excel are set here as well.
TfGENECPRO::TfGENECPRO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENECPRO"))
{
    SetCaption(QStringLiteral("Listado Programable"));
    SetClientSize(640, 560);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);

    LaTabla = Add<TQVNTable>(QStringLiteral("LaTabla"));
    // One table, FORMLIST, holds the formats of different listings. ListadoProgramable narrows it
    // to those of the current one with a range on the prefix.
    Formato = Add<TQVNTable>(QStringLiteral("Formato"), [](TQVNTable &T) {
        T.SetDatabaseName(AliasDatabase);
        T.SetTableName(QStringLiteral("FORMLIST"));
    });
    DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"), [this](TDataSource &D) { D.SetDataSet(Formato); });
    Query1 = Add<TQVNQuery>(QStringLiteral("Query1"));
    DSAjustar = Add<TDataSource>(QStringLiteral("DSAjustar"));
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"), [](TQVNTable &T) { T.Mostrar100Percent = true; });

    PanelFormato = Add<TPanel>(this, QStringLiteral("PanelFormato"), TAlign::alTop, [](TPanel &P) {
        P.SetHeight(68);
        P.SetBevelOuter(TBevelCut::bvNone);
    });
    Add<TLabel>(PanelFormato, QStringLiteral("LBFormato"), {8, 10, 50, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Formato")); });
    NombreFormato = Add<TComboBox>(PanelFormato, QStringLiteral("NombreFormato"), {60, 6, 200, 24}, [](TComboBox &C) {
        C.SetStyle(TComboBoxStyle::csDropDownList);
        C.SetHint(QStringLiteral("Seleccione el formato a utilizar"));
    });
    // The activated signal comes only from a choice made by the user. RellenarNombresFormato sets
    // items and index from code, and with a signal for index changes that would load the format
    // again in the middle of loading it.
    QObject::connect(NombreFormato, &QComboBox::activated, NombreFormato,
                     [this](int) { NombreFormatoChange(NombreFormato); });
    DBNavigator1 = Add<
        TDBNavigator>(PanelFormato, QStringLiteral("DBNavigator1"), {264, 6, 120, 24}, [this](TDBNavigator &N) {
        N.SetDataSource(DataSource1);
        N.SetVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast});
        N.SetHint(QStringLiteral("Navegador de Formatos"));
    });
    // The buttons share one row and are 28 wide at steps of 30, from 388 to 568. The last ends at
    // 596 of the form's 640, so one more at 598 would end at 626.
    auto Boton = [this](const QString &Nombre, int X, const QString &Texto, const QString &Pista) {
        return Add<TSpeedButton>(PanelFormato, Nombre, {X, 6, 28, 24}, [&](TSpeedButton &B) {
            B.SetCaption(Texto);
            B.SetHint(Pista);
        });
    };
    pbGuardar =
        Boton(QStringLiteral("pbGuardar"), 388, QStringLiteral("G"), QStringLiteral("Guardar el formato actual"));
    pbGuardar2_Como = Boton(QStringLiteral("pbGuardar2_Como"), 418, QStringLiteral("G+"),
                            QStringLiteral("Guardar el formato actual como..."));
    pbEliminar = Boton(QStringLiteral("pbEliminar"), 448, QStringLiteral("X"), QStringLiteral("Eliminar el formato"));
    pbRestablecer_Standard = Boton(QStringLiteral("pbRestablecer_Standard"), 478, QStringLiteral("E"),
                                   QStringLiteral("Recuperar el formato estándar por defecto"));
    pbFont = Boton(QStringLiteral("pbFont"), 508, QStringLiteral("A"),
                   QStringLiteral("Cambio de Tipo de Letra (Pantalla e Impresora)"));
    pbDatabase_TablaLogica =
        Boton(QStringLiteral("pbDatabase_TablaLogica"), 538, QStringLiteral("BD"),
              QStringLiteral("Activar el origen de datos desde la Tabla Física/Lógica de la Base de Datos"));
    // Up means the query route, down the table route; ModoTabla reads nothing else. The form is
    // reused, so the user's last choice holds for the next listing.
    pbDatabase_TablaLogica->SetDown(false);
    pbExcel_Exportar = Boton(QStringLiteral("pbExcel_Exportar"), 568, QStringLiteral("XLS"),
                             QStringLiteral("Exportar los datos a una Hoja Excel"));
    // While this button is down, pbConformeClick exports the rows and never builds the report.
    pbExcel_Exportar->SetDown(false);
    Add<TLabel>(PanelFormato, QStringLiteral("LBTitulo"), {8, 40, 50, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Título")); });
    Titulo = Add<TEdit>(PanelFormato, QStringLiteral("Titulo"), {60, 36, 568, 24});

    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &P) {
        P.SetHeight(40);
        P.SetBevelOuter(TBevelCut::bvNone);
    });
    pbConforme = Add<TButton>(PanelControl, QStringLiteral("pbConforme"), {236, 8, 80, 25}, [](TButton &B) {
        B.SetCaption(QStringLiteral("Conforme"));
        B.SetDefault(true);
    });
    // The modal result is what ends ShowModal, after which ListadoProgramable restores the
    // caller's table.
    pbSalir = Add<TButton>(PanelControl, QStringLiteral("pbSalir"), {324, 8, 80, 25}, [](TButton &B) {
        B.SetCaption(QStringLiteral("&Salir "));
        B.SetCancel(true);
        B.SetModalResult(mrCancel);
    });

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    auto Pagina = [this](const QString &Nombre, const QString &Texto) {
        return Add<TTabSheet>(PageControl1, Nombre, TAlign::alClient, [&](TTabSheet &T) { T.SetCaption(Texto); });
    };
    PagSeleccionCampos = Pagina(QStringLiteral("PagSeleccionCampos"), QStringLiteral("Selección"));
    PagDesdeHasta = Pagina(QStringLiteral("PagDesdeHasta"), QStringLiteral("Desde-Hasta"));
    PagFiltros = Pagina(QStringLiteral("PagFiltros"), QStringLiteral("Filtros"));
    PagAjustar = Pagina(QStringLiteral("PagAjustar"), QStringLiteral("Ajustar"));

    // Selection page: the two lists, then layout, paper and options.
    Add<TLabel>(PagSeleccionCampos, QStringLiteral("LBCamposDisponibles"), {8, 6, 200, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Campos disponibles")); });
    Add<TLabel>(PagSeleccionCampos, QStringLiteral("LBCamposSeleccionados"), {318, 6, 200, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Campos seleccionados")); });
    // Dragging starts by itself, but the list moves nothing on a drop: the EndDrag handlers change
    // LBSeleccionado, and LBDisponible keeps its fields throughout.
    auto Lista = [this](const QString &Nombre, int X) {
        return Add<TListBox>(PagSeleccionCampos, Nombre, {X, 24, 300, 260}, [](TListBox &L) {
            L.SetMultiSelect(true);
            L.SetDragMode(TDragMode::dmAutomatic);
        });
    };
    LBDisponible = Lista(QStringLiteral("LBDisponible"), 8);
    LBSeleccionado = Lista(QStringLiteral("LBSeleccionado"), 318);
    FormatoFicha = Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("FormatoFicha"), {8, 292, 120, 20},
                                  [](TCheckBox &C) { C.SetCaption(QStringLiteral("Formato Ficha")); });
    Add<TLabel>(PagSeleccionCampos, QStringLiteral("LBColumnasFicha"), {132, 294, 60, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Columnas")); });
    // Enabled only while FormatoFicha is ticked. The starting 1 here and the 3 of the memo lines
    // are repeated in FormatoFichaClick, which returns to them, so a changed default has to be
    // changed in both places.
    NumeroColumnasFicha =
        Add<TSpinEdit>(PagSeleccionCampos, QStringLiteral("NumeroColumnasFicha"), {194, 290, 50, 22}, [](TSpinEdit &S) {
            S.SetMinValue(1);
            S.SetMaxValue(10);
            S.SetValue(1);
            S.SetEnabled(false);
        });
    Add<TLabel>(PagSeleccionCampos, QStringLiteral("LBLineasMemo"), {252, 294, 80, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Líneas Memo")); });
    NumeroLineasMemoFicha = Add<TSpinEdit>(PagSeleccionCampos, QStringLiteral("NumeroLineasMemoFicha"),
                                           {334, 290, 50, 22}, [](TSpinEdit &S) {
                                               S.SetMinValue(1);
                                               S.SetMaxValue(50);
                                               S.SetValue(3);
                                               S.SetEnabled(false);
                                           });
    SepararPorPaginas =
        Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("SepararPorPaginas"), {392, 292, 160, 20}, [](TCheckBox &C) {
            C.SetCaption(QStringLiteral("Separar por Página"));
            C.SetEnabled(false);
        });
    Add<TLabel>(PagSeleccionCampos, QStringLiteral("LBTamanio"), {8, 324, 50, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Papel")); });
    // The item's text itself goes to the report as TamanioPagina, so these strings are values and
    // not just labels. Index 1 makes A4 the default.
    cbTamanio = Add<TComboBox>(PagSeleccionCampos, QStringLiteral("cbTamanio"), {60, 320, 60, 22}, [](TComboBox &C) {
        C.SetStyle(TComboBoxStyle::csDropDownList);
        C.SetItems({QStringLiteral("A3"), QStringLiteral("A4")});
        C.SetItemIndex(1);
    });
    cbApaisado = Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("cbApaisado"), {132, 322, 100, 20},
                                [](TCheckBox &C) { C.SetCaption(QStringLiteral("Apaisado")); });
    VisualizacionPrevia =
        Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("VisualizacionPrevia"), {8, 350, 160, 20}, [](TCheckBox &C) {
            C.SetCaption(QStringLiteral("Visualización Previa"));
            C.SetChecked(true);
        });
    // Works differently by route: with the query it travels in TConsultaListado, and in table mode
    // it makes pbConformeClick copy the rows into an ordered temporary table.
    cbClasificado =
        Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("cbClasificado"), {176, 350, 100, 20}, [](TCheckBox &C) {
            C.SetCaption(QStringLiteral("Clasificado"));
            C.SetHint(QStringLiteral("Clasificar el listado por los campos seleccionados"));
            C.SetChecked(true);
        });
    LimitarPalabras =
        Add<TCheckBox>(PagSeleccionCampos, QStringLiteral("LimitarPalabras"), {284, 350, 160, 20}, [](TCheckBox &C) {
            C.SetCaption(QStringLiteral("Limitar Palabras"));
            C.SetHint(QStringLiteral("Limitar las palabras al tamaño del campo"));
        });

    // From-to page.
    StringGrid = Add<TStringGrid>(PagDesdeHasta, QStringLiteral("StringGrid"), TAlign::alClient, [](TStringGrid &G) {
        G.SetColCount(3);
        G.SetRowCount(2);
        G.SetFixedRows(1);
        G.SetFixedCols(1);
        G.SetEditing(true);
    });

    // Filter page.
    Add<TLabel>(PagFiltros, QStringLiteral("LBCampo"), {8, 6, 100, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Campo")); });
    Add<TLabel>(PagFiltros, QStringLiteral("LBOperador"), {216, 6, 60, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Operador")); });
    Add<TLabel>(PagFiltros, QStringLiteral("LBValor"), {290, 6, 60, 16},
                [](TLabel &L) { L.SetCaption(QStringLiteral("Valor")); });
    ListaCamposFiltros = Add<TComboBox>(PagFiltros, QStringLiteral("ListaCamposFiltros"), {8, 24, 200, 22},
                                        [](TComboBox &C) { C.SetStyle(TComboBoxStyle::csDropDownList); });
    // The chosen text goes as it stands to CondicionFiltroListado, so an item is an operator of
    // the condition and not a label to translate.
    Operador = Add<TComboBox>(PagFiltros, QStringLiteral("Operador"), {216, 24, 66, 22}, [](TComboBox &C) {
        C.SetStyle(TComboBoxStyle::csDropDownList);
        C.SetItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">="),
                    QStringLiteral("<="), QStringLiteral("<>")});
    });
    Valor = Add<TEdit>(PagFiltros, QStringLiteral("Valor"), {290, 24, 220, 22});
    pbAgregar = Add<TButton>(PagFiltros, QStringLiteral("pbAgregar"), {518, 22, 90, 25}, [](TButton &B) {
        B.SetCaption(QStringLiteral("&Agregar"));
        B.SetHint(QStringLiteral("Agregar el filtro a la lista"));
    });
    MemoFiltros = Add<TMemo>(PagFiltros, QStringLiteral("MemoFiltros"), {8, 56, 600, 300});

    // Adjust page.
    DBGrid1 = Add<TQVNDBGrid>(PagAjustar, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &G) {
        G.SetReadOnly(true);
        G.SetHint(QStringLiteral("Utilice el ratón para ajustar la posición y el tamaño proporcional de las columnas"));
    });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // Takes a pointer to a method so that the three options share one wiring. The form owns the
    // items, so they live as long as the handlers that point back to it.
    auto Opcion = [this](const QString &Nombre, const QString &Texto, void (TfGENECPRO::*Metodo)(TComponent *)) {
        auto *M = new TMenuItem(this);
        M->SetName(Nombre);
        M->SetCaption(Texto);
        M->SetOnClick([this, Metodo](TComponent *S) { (this->*Metodo)(S); });
        PopupMenu1->Add(M);
        return M;
    };
    Borrarfiltros1 =
        Opcion(QStringLiteral("Borrarfiltros1"), QStringLiteral("&Borrar filtros"), &TfGENECPRO::Borrarfiltros1Click);
    DeseleccionarTodoslosCamposSeleccionados1 = Opcion(QStringLiteral("DeseleccionarTodoslosCamposSeleccionados1"),
                                                       QStringLiteral("&Deseleccionar Todos los Campos Seleccionados"),
                                                       &TfGENECPRO::DeseleccionarTodoslosCamposSeleccionados1Click);
    SeleccionarTodoslosCamposDisponibles1 = Opcion(QStringLiteral("SeleccionarTodoslosCamposDisponibles1"),
                                                   QStringLiteral("&Seleccionar Todos los Campos Disponibles"),
                                                   &TfGENECPRO::SeleccionarTodoslosCamposDisponibles1Click);
    // The two lists and the memo share one menu, with the same three options wherever it is
    // opened. The custom policy replaces the memo's own edit menu, and the point is turned into
    // screen coordinates because the popup expects those.
    for (QWidget *W : {static_cast<QWidget *>(LBDisponible), static_cast<QWidget *>(LBSeleccionado),
                       static_cast<QWidget *>(MemoFiltros)}) {
        W->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(W, &QWidget::customContextMenuRequested, W,
                         [this, W](const QPoint &P) { PopupMenu1->Menu()->popup(W->mapToGlobal(P)); });
    }

    // Default ways out for a finished report and, below, for the rows. They are members that
    // pbConformeClick tests before calling, so a replacement set after construction takes over and
    // an empty one skips the step.
    MostrarInforme = [](TfGENELPRO &Informe, bool Previsualizar) {
        if (Previsualizar)
            Informe.QuickReport->Preview();
        else
            ImprimirQR(*Informe.QuickReport);
    };
    ExportarRegistrosAExcel = [](TDataSet *DataSet, const QString &NombreFichero) {
        if (ModuloDatos)
            ModuloDatos->ExportarRegistrosAExcel(DataSet, nullptr, NombreFichero, {});
    };

    ServiciosFormularios().ConfigurarForm(*this, {});
    SetOnShow([this](TComponent *S) { FormShow(S); });
    // Plain F1 is answered here and the key zeroed, so the standard handler never sees it. With
    // Shift, Ctrl or Alt held it goes on to that handler like other keys.
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState Shift) {
        if (Key == vk::VK_F1 && Shift == TShiftState()) {
            Key = 0;
            pbAyudaClick(S);
            return;
        }
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    // The grid starts in the report's own face, which the listing takes from it.
    QFont FuenteRejilla = DBGrid1->Font();
    FuenteRejilla.setFamily(TQRFont().Name);
    DBGrid1->SetFont(FuenteRejilla);
    // A header view is a scroll area, so its mouse events arrive at the viewport and not at the
    // header. A filter on the header itself would miss the column drags that eventFilter watches
    // for.
    DBGrid1->View()->horizontalHeader()->viewport()->installEventFilter(this);
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    SetOnClose([this](TComponent *S, TCloseAction &A) { FormClose(S, A); });
    pbConforme->SetOnClick([this](TComponent *S) { pbConformeClick(S); });
    pbGuardar->SetOnClick([this](TComponent *S) { pbGuardarClick(S); });
    pbGuardar2_Como->SetOnClick([this](TComponent *S) { pbGuardar2_ComoClick(S); });
    pbEliminar->SetOnClick([this](TComponent *S) { pbEliminarClick(S); });
    pbRestablecer_Standard->SetOnClick([this](TComponent *S) { pbRestablecer_StandardClick(S); });
    pbAgregar->SetOnClick([this](TComponent *S) { pbAgregarClick(S); });
    pbFont->SetOnClick([this](TComponent *S) { pbFontClick(S); });
    pbDatabase_TablaLogica->SetOnClick([this](TComponent *S) { pbDatabase_TablaLogicaClick(S); });
    PageControl1->SetOnChange([this](TComponent *S) { PageControl1Change(S); });
    LBDisponible->SetOnDragOver(
        [this](TComponent *S, TComponent *O, int X, int Y, bool &A) { LBDisponibleDragOver(S, O, X, Y, A); });
    LBSeleccionado->SetOnDragOver(
        [this](TComponent *S, TComponent *O, int X, int Y, bool &A) { LBSeleccionadoDragOver(S, O, X, Y, A); });
    LBDisponible->SetOnEndDrag([this](TComponent *S, TComponent *T, int X, int Y) { LBDisponibleEndDrag(S, T, X, Y); });
    LBSeleccionado->SetOnEndDrag(
        [this](TComponent *S, TComponent *T, int X, int Y) { LBSeleccionadoEndDrag(S, T, X, Y); });
    StringGrid->SetOnDrawCell([this](TComponent *S, int C, int R, TEstiloCelda &E) { StringGridDrawCell(S, C, R, E); });
    FormatoFicha->SetOnClick([this](TComponent *S) { FormatoFichaClick(S); });
    // A null field means the record changed rather than one value in it, which is how a navigator
    // move arrives. The flag keeps out cursor moves made by the code, and the visibility test
    // those made while ListadoProgramable opens and ranges the table, before FormShow loads the
    // format.
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Campo) {
        if (!Campo && !FCambiandoPagina && isVisible())
            DBNavigator1Click(DBNavigator1);
    });
    // PageControl1Change needs to know which page is being left, and before the first change
    // nothing else has told it.
    FPaginaAnterior = PagSeleccionCampos;
}

TfGENECPRO::~TfGENECPRO()
{
    // Pages go one by one as the form is destroyed: nothing to synchronise by then.
    PageControl1->SetOnChange(nullptr);
    // Only the shared instance clears the pointer, so destroying a second form created directly
    // leaves it alone.
    if (fGENECPRO == this)
        fGENECPRO = nullptr;
}

// The application registry owns the form, and FormClose merely hides it, so it is built once and
// its state passes from one listing to the next: the mode and Excel buttons, the paper and the
// options stay as they were left.
TfGENECPRO &TfGENECPRO::Instancia()
{
    if (!fGENECPRO)
        fGENECPRO = TForm::Create<TfGENECPRO>(&TApplicationRegistry::Instance());
    return *fGENECPRO;
}

// Read from the button at each call and never stored. In the click handler the answer is already
// that of the new mode, which is why the restoring of filters goes by FFiltrosGuardados and not by
// this.
bool TfGENECPRO::ModoTabla() const
{
    return pbDatabase_TablaLogica->Down();
}

// The dataset the field lists are drawn from. In query mode that is LaTabla and not Query1,
// because the query holds just the fields selected last time. In table mode it is null until
// ListadoProgramable has received a table.
TDataSet *TfGENECPRO::DataSetListado() const
{
    return ModoTabla() ? static_cast<TDataSet *>(TablaOrigen) : static_cast<TDataSet *>(LaTabla);
}

QString TfGENECPRO::NombreTablaSinPropietario() const
{
    const TQVNTable *T = ModoTabla() ? TablaOrigen : LaTabla;
    return T ? NombreTablaOriginal(T->TableName()) : QString();
}

// The alternative name wins over the table's own. Two names that agree in their first 20
// characters share their formats: one of 25 characters is stored and searched without its last 5.
QString TfGENECPRO::PrefijoFormatos() const
{
    // Formats are found by the first 20 characters of the name: stored the same way.
    return (NombreTablaAlternativo.isEmpty() ? NombreTablaSinPropietario() : NombreTablaAlternativo).left(20);
}

// The entry point, which returns when the user closes the form. A null table does nothing, and a
// table that cannot be opened gives a warning and no form. The toggle button calls it again with
// the form visible; it then only reopens the sources, and the caller has to run CargarFormato.
void TfGENECPRO::ListadoProgramable(TQVNTable *Tabla, const QString &NombreTablaAlt, const QString &TituloListado,
                                    const QString &Opciones)
{
    if (!Tabla)
        return;
    TituloListadoPorDefecto = TituloListado;
    FOpciones = Opciones;
    // A plain search in the options text. With the word present the fields keep the table's order,
    // otherwise the list sorts them; it has to be set before CargarFormato fills the list.
    LBDisponible->SetSorted(!Opciones.contains(QStringLiteral("CamposOrdenadosOFF")));
    TablaOrigen = Tabla;
    Formato->Close();
    NombreTablaAlternativo = NombreTablaAlt;
    // The designer is about to put its own filters on the caller's table, so the two filter texts
    // and the on/off state are kept first. The flag marks them as waiting to be given back.
    if (ModoTabla()) {
        FiltrosAnteriores = Tabla->Filter();
        FiltrosAnterioresCalculados = Tabla->FiltroCalculado();
        FilteredAnterior = Tabla->Filtered();
        FFiltrosGuardados = true;
        DBGrid1->Columns().Clear();
        DSAjustar->SetDataSet(Tabla);
    } else {
        // Here the caller's table is left as it is: LaTabla opens the same real table for its
        // field list, and the rows come from Query1. It is closed first because the database and
        // table names are changed next.
        DSAjustar->SetDataSet(Query1);
        LaTabla->Close();
        LaTabla->SetDatabaseName(Tabla->DatabaseName());
        LaTabla->SetTableName(TModuloDatos::NombreTablaReal(Tabla->TableName()));
        if (!AperturaTablaOK(*LaTabla)) {
            MensajeAviso(NoAbiertas);
            return;
        }
    }
    DBGrid1->SetDataSource(nullptr);
    if (!AperturaTablaOK(*Formato)) {
        MensajeAviso(NoAbiertas);
        return;
    }
    // Equal ends keep just the formats of this listing, so the navigator, the name list and the
    // deletion stay within them. An error here is swallowed and the form still opens.
    try {
        const QString Prefijo = PrefijoFormatos();
        Formato->SetRange({Prefijo}, {Prefijo});
        Formato->First();
    } catch (const std::exception &) {
    }
    if (isVisible()) // opened again from its own toggle button
        return;
    ShowModal();
    // Reached after the modal run alone. The toggle's call returns above, since the filters just
    // saved are still in use.
    RestaurarTablaOrigen();
}

// Runs at each opening, so a listing starts on the selection page with the lists rebuilt for its
// table. Changing mode on a visible form does not pass through here.
void TfGENECPRO::FormShow(TComponent *)
{
    ActivarPagina(PagSeleccionCampos);
    CargarFormato();
    ServiciosFormularios().SetInternacionalizacion(*this);
}

// Hiding keeps the shared instance alive for the next call, and ListadoProgramable still needs its
// members after ShowModal returns.
void TfGENECPRO::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caHide;
}

// Grid and data source let go of the data first, so that closing the query, changing the filters
// and deleting the copy happen with nothing displaying them.
void TfGENECPRO::RestaurarTablaOrigen()
{
    DBGrid1->SetDataSource(nullptr);
    DSAjustar->SetDataSet(nullptr);
    Query1->Close();
    RestaurarFiltrosOrigen();
    SoltarTemporal();
}

// Gives the caller's table its filters back once. The flag drops before the attempt, so the later
// call at closing does not repeat it or overwrite filters the caller has set since. Filtering is
// off while the two texts change, and its former state is set last, so the table never works with
// one old and one new.
void TfGENECPRO::RestaurarFiltrosOrigen()
{
    if (!FFiltrosGuardados || !TablaOrigen)
        return;
    FFiltrosGuardados = false;
    try {
        TablaOrigen->SetFiltered(false);
        TablaOrigen->SetFiltroCalculado(FiltrosAnterioresCalculados);
        TablaOrigen->SetFilter(FiltrosAnteriores);
        TablaOrigen->SetFiltered(FilteredAnterior);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible restaurar los filtros de la tabla!"));
    }
}

// An open Temporal is the sign that a copy exists. It is closed before it is deleted, and a
// failure is swallowed because the listing itself does not depend on it. Called before a new copy,
// on a change of mode and at the end.
void TfGENECPRO::SoltarTemporal()
{
    if (!Temporal->Active())
        return;
    try {
        Temporal->Close();
        Temporal->DeleteTable();
    } catch (const std::exception &) {
    }
}

// The way for code to change pages: PageControl1Change stays silent, so no selection is copied and
// no query run. As that handler also records the page, it is recorded here instead.
void TfGENECPRO::ActivarPagina(TTabSheet *Pagina)
{
    auto Fin = Bloquear(FCambiandoPagina);
    PageControl1->SetActivePage(Pagina);
    FPaginaAnterior = Pagina;
}

// Lists the names by walking the formats' cursor and then returns to the record it was on, found
// by prefix and name. The lock is essential: each step of the walk is a record change, and without
// it every step would call CargarFormato, which calls this again.
void TfGENECPRO::RellenarNombresFormato()
{
    QStringList Nombres;
    const QString Actual = Formato->Active() && !(Formato->Eof() && Formato->Bof())
                               ? Formato->FieldByName(QStringLiteral("Nombre"))->AsString()
                               : QString();
    auto Fin = Bloquear(FCambiandoPagina);
    try {
        for (Formato->First(); !Formato->Eof(); Formato->Next())
            Nombres.append(Formato->FieldByName(QStringLiteral("Nombre"))->AsString());
        if (!Actual.isEmpty())
            Formato->FindKey({PrefijoFormatos(), Actual});
        else
            Formato->First();
    } catch (const std::exception &) {
    }
    NombreFormato->SetItems(Nombres);
    // With no current format the search gives -1 and the box shows no name, even if the list is
    // not empty.
    NombreFormato->SetItemIndex(int(Nombres.indexOf(Actual)));
}

// Rebuilds the pages from the dataset's fields and the current format, or from the defaults when
// Estandar is true. Column widths set with the mouse are dropped. ListaCampos, ListaTiposCampo and
// ListaClasesCampo run in parallel and one position stands for one field in the three, so a change
// to one must be made to the others.
void TfGENECPRO::CargarFormato(bool Estandar)
{
    FAnchosCampos.clear();
    RellenarNombresFormato();
    ListaCampos.clear();
    ListaCamposGA.clear();
    ListaTiposCampo.clear();
    ListaClasesCampo.clear();
    LBDisponible->clear();
    TDataSet *Datos = DataSetListado();
    if (!Datos)
        return;
    QStringList Disponibles;
    for (int i = 0; i < Datos->FieldCount(); ++i) {
        const QString Nombre = Datos->Fields(i)->FieldName();
        if (!OcultoAlUsuario(Nombre) && Nombre != QStringLiteral("GENEMLISLinea"))
            Disponibles.append(Nombre);
    }
    LBDisponible->SetItems(Disponibles);
    // Reads the names back from the list box, not from Disponibles, because the box may have
    // sorted them. Fields B, A in a sorted box give A, B, and the parallel lists and the grid rows
    // then follow that order.
    for (const QString &Nombre : LBDisponible->Items()) {
        const TField *F = Datos->FindField(Nombre);
        ListaCampos.append(Nombre);
        ListaTiposCampo.append(Nombre + QLatin1Char('=') + NombreTipoCampo(F->DataType()));
        ListaClasesCampo.append(F->FieldKind() != TFieldKind::fkData ? QStringLiteral("Calculado")
                                                                     : QStringLiteral("Data"));
    }
    // In query mode the analysis categories of a table with a profile are offered as further text
    // fields. They are not fields of LaTabla, so their type and class are written by hand, and
    // NombreTablaGA tells the query where they belong.
    NombreTablaGA.clear();
    if (!ModoTabla()) {
        const QString Tabla = NombreTablaSinPropietario();
        if (const QString Perfil = PerfilGA(Tabla); !Perfil.isEmpty() && ModuloDatos) {
            NombreTablaGA = Tabla;
            ListaCamposGA = LineasDeTexto(ModuloDatos->ListaCategoriasGAPerfil(Perfil));
            for (const QString &Categoria : ListaCamposGA) {
                const QString Nombre = NombreCampoGA(Categoria);
                LBDisponible->addItem(Nombre);
                ListaCampos.append(Nombre);
                ListaTiposCampo.append(Nombre + QStringLiteral("=ftString"));
                ListaClasesCampo.append(QStringLiteral("Data"));
            }
        }
    }
    // A name is left out only when the dataset being adjusted has that field and it is not a data
    // field. Names it does not have stay in, as can happen with the categories or with a query not
    // opened yet.
    QStringList Filtrables;
    for (const QString &Nombre : LBDisponible->Items()) {
        const TField *F = DSAjustar->DataSet() ? DSAjustar->DataSet()->FindField(Nombre) : nullptr;
        if (!F || F->FieldKind() == TFieldKind::fkData)
            Filtrables.append(Nombre);
    }
    ListaCamposFiltros->SetItems(Filtrables);
    Operador->SetItemIndex(-1);
    Valor->SetText({});

    // The default is every available field and no filter. It also serves a listing for which no
    // format has been stored, so the form is usable from the start.
    if (Estandar || !Formato->Active() || TModuloDatos::EsTablaVacia(Formato)) {
        // A listing of a temporary copy goes by the logical name it was given, never the copy's own.
        Titulo->SetText(!TituloListadoPorDefecto.isEmpty()
                            ? TituloListadoPorDefecto
                            : QStringLiteral("Listado programable de la tabla ") + (NombreTablaAlternativo.isEmpty()
                                                                                        ? NombreTablaSinPropietario()
                                                                                        : NombreTablaAlternativo));
        LBSeleccionado->SetItems(LBDisponible->Items());
        MemoFiltros->SetText({});
    } else {
        Titulo->SetText(Formato->FieldByName(QStringLiteral("Titulo"))->AsString());
        // A field gone from the table, or hidden from this user, drops out of the stored format.
        const QStringList Validos = LBDisponible->Items();
        // Goes through the stored list and not the available one, so the saved column order is
        // kept: A, B, C with B gone gives A, C.
        QStringList Seleccion;
        for (const QString &Nombre :
             LineasDeTexto(Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->AsString()))
            if (Validos.contains(Nombre) && !OcultoAlUsuario(Nombre))
                Seleccion.append(Nombre);
        LBSeleccionado->SetItems(Seleccion);
        MemoFiltros->SetText(Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))->AsString());
    }

    // One heading row and one for each field. The cells are emptied because a resized grid could
    // still hold ranges typed for other fields. Ranges are not part of a stored format, so loading
    // one clears them.
    StringGrid->SetRowCount(int(ListaCampos.size()) + 1);
    StringGrid->SetColCount(3);
    for (int R = 0; R < StringGrid->RowCount(); ++R)
        for (int C = 0; C < 3; ++C)
            StringGrid->SetCells(C, R, {});
    StringGrid->SetCells(0, 0, QStringLiteral("Campo"));
    StringGrid->SetCells(1, 0, QStringLiteral("Desde Valor"));
    StringGrid->SetCells(2, 0, QStringLiteral("Hasta Valor"));
    AjustarColumnasRango();
    for (int i = 0; i < ListaCampos.size(); ++i)
        StringGrid->SetCells(0, i + 1, ListaCampos[i]);
}

// Shares the space between the two value columns after 120 for the name and 7 to spare, taking 8
// more from each when there are over 10 rows. With pages 800 wide and the grid hidden: 800 - 8 =
// 792, (792 - 127) / 2 = 332, or 324 with 12 rows. Neither goes below 40.
void TfGENECPRO::AjustarColumnasRango()
{
    // A grid on a page never shown yet has no width of its own: the pages' width stands for it.
    const int Ancho = StringGrid->isVisible() ? StringGrid->width() : PageControl1->width() - 8;
    const int Valores = (Ancho - 127) / 2 - (StringGrid->RowCount() > 10 ? 8 : 0);
    StringGrid->SetColWidths(0, 120);
    StringGrid->SetColWidths(1, std::max(40, Valores));
    StringGrid->SetColWidths(2, std::max(40, Valores));
}

// Changes the drawn text alone: headings are translated, and field names shortened and translated,
// while the cell keeps the real name. The columns of typed values are drawn as they are.
void TfGENECPRO::StringGridDrawCell(TComponent *, int ACol, int ARow, TEstiloCelda &Estilo)
{
    const QString Texto = StringGrid->Cells(ACol, ARow);
    const auto Traducido = [](const QString &T) { return ModuloDatos ? ModuloDatos->GetMsgIdioma(T) : T; };
    if (ARow == 0)
        Estilo.Texto = Traducido(Texto);
    else if (ACol == 0)
        Estilo.Texto = Traducido(AbreviarTexto(Texto, 1));
}

// Joins the parallel lists with the typed ranges, field i being grid row i + 1. The type is what
// follows the equals sign, so "NOMBRE=ftString" gives "ftString". Ends holding only spaces become
// empty. Ordenable and Tamano are not filled in here, so these entries serve for conditions and
// not for building a table.
std::vector<TCampoListado> TfGENECPRO::CamposListado() const
{
    std::vector<TCampoListado> Campos;
    for (int i = 0; i < ListaCampos.size(); ++i) {
        TCampoListado C;
        C.Nombre = ListaCampos[i];
        C.Tipo = ListaTiposCampo.value(i).section(QLatin1Char('='), 1);
        C.Calculado = ListaClasesCampo.value(i) == QStringLiteral("Calculado");
        C.Desde = StringGrid->Cells(1, i + 1).trimmed();
        C.Hasta = StringGrid->Cells(2, i + 1).trimmed();
        Campos.push_back(C);
    }
    return Campos;
}

// The qualified name is needed: inside the class the method hides the free function of the same
// name, and the call with two arguments would not compile.
QString TfGENECPRO::CondicionRangos() const
{
    return qvn::CondicionRangos(CamposListado(), ModoTabla());
}

// Kept apart from the other ranges because a table takes them by another door: AplicarFiltrosA
// gives these to SetFiltroCalculado and the rest to SetFilter.
QString TfGENECPRO::CondicionRangosCalculados() const
{
    return qvn::CondicionRangosCalculados(CamposListado(), ModoTabla());
}

// Leaves the trimmed text in Filtro whatever the result, and shows the warning itself, so callers
// just stop on false. An empty memo is valid. In query mode the condition is checked against the
// source of the very SELECT it would join, which is why ConsultaListado is built here too.
bool TfGENECPRO::FiltroValido(QString &Filtro) const
{
    Filtro = QuitarSaltoFinal(MemoFiltros->Text().trimmed());
    // The memo joins a WHERE the program runs: it must stay one condition, and
    // reach nothing the user's own reads may not, as the filter dialog's.
    if (Filtro.isEmpty())
        return true;
    if (CondicionUsuarioValida(Filtro, OcultoAlUsuario) &&
        (ModoTabla() ? !TablaOrigen || CondicionPermitida(*TablaOrigen, Filtro)
                     : CondicionPermitida(NombreConexionSQL({}), OrigenListado(ConsultaListado(Filtro)), Filtro)))
        return true;
    MensajeAviso(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ") +
                 QStringLiteral("la condición del filtro no es válida"));
    return false;
}

// The type comes from the "name=type" line of the chosen field and stays empty if there is none.
// Texto is put back in the box after the call, so the box shows the value as the condition left
// it. An empty result means there is nothing to add.
void TfGENECPRO::pbAgregarClick(TComponent *)
{
    const QString Campo = ListaCamposFiltros->Text();
    QString Texto = Valor->Text();
    QString Tipo;
    for (const QString &Linea : ListaTiposCampo)
        if (Linea.section(QLatin1Char('='), 0, 0) == Campo)
            Tipo = Linea.section(QLatin1Char('='), 1);
    const QString Linea = CondicionFiltroListado(Campo, Tipo, Operador->Text(), Texto, ModoTabla());
    Valor->SetText(Texto);
    if (Linea.isEmpty())
        return;
    // An empty memo is taken as no lines at all, so that the first condition does not end up under
    // a blank one.
    QStringList Lineas = MemoFiltros->Text().isEmpty() ? QStringList() : MemoFiltros->Lines();
    AgregarCondicionFiltro(Lineas, Linea);
    MemoFiltros->SetText(Lineas.join(QLatin1Char('\n')));
}

// Gathers what SentenciaListado needs without running anything, so FiltroValido can use it for its
// check. The table's fields come from LaTabla, which is open in query mode even before Query1 has
// run.
TConsultaListado TfGENECPRO::ConsultaListado(const QString &Filtro) const
{
    TConsultaListado C;
    // The company's own owner prefix says nothing: the statement names the table as users know it.
    C.Tabla = LaTabla->TableName();
    // "dbo.ARTICULO" becomes "ARTICULO", whatever the case of the prefix, 4 being its length.
    // Another owner's prefix stays in the name.
    if (C.Tabla.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
        C.Tabla = C.Tabla.mid(4);
    C.Seleccionados = LBSeleccionado->Items();
    for (int i = 0; i < LaTabla->FieldCount(); ++i)
        C.CamposTabla.push_back(CampoDe(LaTabla->Fields(i)));
    C.CategoriasGA = ListaCamposGA;
    C.NombreTablaGA = NombreTablaGA;
    C.Filtro = Filtro;
    C.Rangos = CondicionRangos();
    C.Clasificado = cbClasificado->Checked();
    return C;
}

// Runs the listing's SELECT and prepares its fields for display. False means the user has already
// been told why. The filter is checked before Query1 closes, so a wrong one leaves the previous
// result as it was.
bool TfGENECPRO::EjecutarConsultaListado()
{
    QString Filtro;
    if (!FiltroValido(Filtro))
        return false;
    TCursorGuard Cursor(crHourGlass);
    // The grid follows the query only when the adjust page is in front; from another page the rows
    // are needed by the report alone.
    DBGrid1->SetDataSource(PageControl1->ActivePage() == PagAjustar ? DSAjustar : nullptr);
    Query1->Close();
    Query1->SetDatabaseName(NombreConexionSQL({}));
    Query1->SetSQL(SentenciaListado(ConsultaListado(Filtro)));
    // Users' conditions are part of it: the statement may only read.
    Query1->SetReadOnlyRun(true);
    Query1->SetReadOnly(true);
    try {
        TSentenciaCancelable Cancelable;
        Query1->Open();
    } catch (const std::exception &Error) {
        Query1->Close();
        MensajeAviso(QStringLiteral("Imposible ejecutar la sentencia SQL. Motivo: ") + TextoExcepcion(Error));
        return false;
    }
    // Ten characters fit a date such as 31/12/2024. Date fields with HORA in their name show the
    // time instead, where "nn" stands for the minutes because "mm" would be the month.
    for (int i = 0; i < Query1->FieldCount(); ++i) {
        TField *F = Query1->Fields(i);
        if (F->DataType() != TFieldType::ftDateTime && F->DataType() != TFieldType::ftDate)
            continue;
        if (F->FieldName().contains(QStringLiteral("HORA"), Qt::CaseInsensitive)) {
            F->SetEditMask({});
            F->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
        }
        F->SetDisplayWidth(10);
    }
    // Comes after the fixed date widths so that a width set by the user wins. Opening the query
    // again may bring new field objects, so the widths have to be applied on each run.
    AplicarAnchosCampos(*Query1);
    if (PageControl1->ActivePage() == PagAjustar)
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
            TColumn *C = DBGrid1->Columns().Items(i);
            C->Title().SetCaption(AbreviarTexto(C->FieldName(), 1));
        }
    return true;
}

// Joins the memo and the ranges into one filter. The parentheses keep an OR of the user's from
// escaping the ranges: "A=1 OR B=2" with C>3 gives "(A=1 OR B=2) AND C>3", where without them AND
// would bind only to B=2. It serves the caller's table and the temporary copy alike.
void TfGENECPRO::AplicarFiltrosA(TQVNTable &Tabla, const QString &Filtro)
{
    QString Condicion = Filtro.isEmpty() ? QString() : QLatin1Char('(') + Filtro + QLatin1Char(')');
    if (const QString Rangos = CondicionRangos(); !Rangos.isEmpty())
        Condicion += (Condicion.isEmpty() ? QString() : QStringLiteral(" AND ")) + Rangos;
    // The pair goes first so that it turns into one space. Replacing the lone line feed first
    // would leave the carriage returns behind in the condition.
    Condicion.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    Condicion.replace(QLatin1Char('\n'), QLatin1Char(' '));
    try {
        // Filtering is off while the two conditions change and goes on once both are in place, so
        // the table is not searched with half of them.
        Tabla.SetFiltered(false);
        Tabla.SetFiltroCalculado(CondicionRangosCalculados());
        Tabla.SetFilter(Condicion);
        Tabla.SetFiltered(true);
    } catch (const std::exception &) {
        // A condition the table cannot use leaves it unfiltered.
        try {
            Tabla.SetFilter({});
            Tabla.SetFiltered(false);
        } catch (const std::exception &) {
        }
    }
}

// The table route's counterpart of EjecutarConsultaListado. False comes only from a filter that
// FiltroValido rejects. The trimmed text goes back to the memo, and the grid then hides the
// columns that are not selected.
bool TfGENECPRO::AplicarFiltrosTabla()
{
    QString Filtro;
    if (!FiltroValido(Filtro))
        return false;
    MemoFiltros->SetText(Filtro);
    if (TablaOrigen)
        AplicarFiltrosA(*TablaOrigen, Filtro);
    SincronizarSeleccion(DeListaARejilla);
    return true;
}

// List to grid changes only which columns are seen, not their order. Grid to list takes the order
// from the columns, which is how dragging a column reorders the listing: B shown, A hidden, C
// shown gives B, C in table mode. In query mode the visible test is dropped, as the query brings
// just what was selected. A grid without columns leaves the list alone.
void TfGENECPRO::SincronizarSeleccion(const QString &Modo)
{
    TDBGridColumns &Columnas = DBGrid1->Columns();
    const QStringList Seleccion = LBSeleccionado->Items();
    if (Modo == DeListaARejilla) {
        for (int i = 0; i < Columnas.Count(); ++i) {
            TColumn *C = Columnas.Items(i);
            C->SetVisible(Seleccion.contains(C->FieldName()));
        }
        return;
    }
    QStringList Nombres;
    for (int i = 0; i < Columnas.Count(); ++i) {
        const TColumn *C = Columnas.Items(i);
        if ((!ModoTabla() || C->Visible()) && !C->FieldName().isEmpty())
            Nombres.append(C->FieldName());
    }
    if (!Nombres.isEmpty())
        LBSeleccionado->SetItems(Nombres);
}

// Saves the selection of the page being left before preparing the new one. Coming from the grid,
// the list must have the user's order before the query is built from it, or the columns would go
// back to their old places.
void TfGENECPRO::PageControl1Change(TComponent *)
{
    if (FCambiandoPagina)
        return;
    TTabSheet *Nueva = PageControl1->ActivePage();
    if (FPaginaAnterior == PagSeleccionCampos && ModoTabla())
        SincronizarSeleccion(DeListaARejilla);
    else if (FPaginaAnterior == PagAjustar)
        SincronizarSeleccion(DeRejillaALista);
    FPaginaAnterior = Nueva;
    // The grid may be visible for the first time, so its real width can now replace the estimate.
    if (Nueva == PagDesdeHasta)
        AjustarColumnasRango();
    if (Nueva != PagAjustar)
        return;
    DBGrid1->SetDataSource(DSAjustar);
    // If the data cannot be prepared the user goes back to the selection page. ActivarPagina does
    // it silently, so this handler does not run again for that change.
    if (!(ModoTabla() ? AplicarFiltrosTabla() : EjecutarConsultaListado()))
        ActivarPagina(PagSeleccionCampos);
}

// Copies the rows of the filtered source into a temporary table keyed by the selected fields,
// which is how table mode sorts. If the table cannot be created Temporal stays closed, and
// pbConformeClick then lists the source in its own order.
void TfGENECPRO::ClasificarEnTablaTemporal()
{
    SoltarTemporal();
    TDataSet *Origen = DSAjustar->DataSet();
    if (!Origen)
        return;
    // The selected fields come first, in the order chosen: the copy's key follows them.
    std::vector<TCampoListado> Campos;
    for (const QString &Nombre : LBSeleccionado->Items())
        if (const TField *F = Origen->FindField(Nombre))
            Campos.push_back(CampoDe(F));
    for (int i = 0; i < Origen->FieldCount(); ++i) {
        const TField *F = Origen->Fields(i);
        if (!LBSeleccionado->Items().contains(F->FieldName()))
            Campos.push_back(CampoDe(F));
    }
    if (!CreacionTablaOK(*Temporal, EstructuraTablaTemporalListado(Campos), SesionAplicacion.CodigoUsuario))
        return;
    // The generic lambda is compiled for each static type, so a TQVNTable is walked with the
    // methods of its own class and another dataset with those of TDataSet.
    auto *Tabla = dynamic_cast<TQVNTable *>(Origen);
    int Contador = 0;
    {
        // One transaction covers the whole copy, and Finalizar is reached only after the walk has
        // ended.
        TTransaccion Transaccion(Temporal->Database());
        auto Recorrer = [&](auto &Datos) {
            for (Datos.First(); !Datos.Eof(); Datos.Next()) {
                try {
                    Temporal->Append();
                    TModuloDatos::CopiaCamposCoincidentes(Origen, Temporal, {});
                    // The counter grows only after a successful Post. If the second of three rows
                    // fails, the first gets 1 and the third gets 2.
                    Temporal->FieldByName(QStringLiteral("ContadorAutoLP"))->SetAsInteger(Contador + 1);
                    Temporal->Post();
                    ++Contador;
                } catch (const std::exception &) {
                    Temporal->Cancel(); // the row is left out alone, without a gap in the counter
                }
            }
        };
        if (Tabla)
            Recorrer(*Tabla);
        else
            Recorrer(*Origen);
        Transaccion.Finalizar();
    }
    // The copy's fields start with widths of their own, so the source's are carried over for the
    // report to keep the proportions adjusted in the grid.
    for (int i = 0; i < Origen->FieldCount(); ++i)
        if (TField *Copia = Temporal->FindField(Origen->Fields(i)->FieldName()))
            Copia->SetDisplayWidth(Origen->Fields(i)->DisplayWidth());
    Temporal->First();
}

// Makes the listing: it settles the selection, gets the rows by the route in use, numbers the
// fields and hands the dataset to Excel or to the report. The selection must be settled first,
// because the query, the key of the copy and the field numbers are all taken from LBSeleccionado.
void TfGENECPRO::pbConformeClick(TComponent *)
{
    TDataSet *Anterior = DSAjustar->DataSet();
    if (!ModoTabla()) {
        if (PageControl1->ActivePage() == PagAjustar)
            SincronizarSeleccion(DeRejillaALista);
        if (!EjecutarConsultaListado())
            return;
    } else {
        // The page in front holds the latest selection: from the adjust page the grid rules, from
        // another the list does. The silent change to the adjust page comes after, or the question
        // would have only one answer.
        SincronizarSeleccion(PageControl1->ActivePage() == PagAjustar ? DeRejillaALista : DeListaARejilla);
        ActivarPagina(PagAjustar);
        DBGrid1->SetDataSource(DSAjustar);
        if (!AplicarFiltrosTabla()) {
            ActivarPagina(PagSeleccionCampos);
            return;
        }
        if (cbClasificado->Checked()) {
            DBGrid1->setEnabled(false);
            ClasificarEnTablaTemporal();
            // A copy that could not be created leaves DSAjustar on the caller's table, so the
            // listing goes ahead without the sorting.
            if (Temporal->Active())
                DSAjustar->SetDataSet(Temporal);
        }
    }
    // From here on, every way out of table mode, exceptions included, gives DSAjustar its former
    // dataset and enables the grid. Informe is declared later and so destroyed earlier: the report
    // is gone before the dataset it read is swapped.
    auto Devolver = OnScopeExit([this, Anterior] {
        if (!ModoTabla())
            return;
        try {
            DSAjustar->SetDataSet(Anterior);
        } catch (const std::exception &) {
        }
        DBGrid1->setEnabled(true);
        SincronizarSeleccion(DeListaARejilla);
    });
    TDataSet *Datos = DSAjustar->DataSet();
    if (!Datos)
        return;
    const QStringList Seleccion = LBSeleccionado->Items();
    // Tags tell the report which fields to print and in what order. With NOMBRE, CODIGO selected,
    // NOMBRE gets 1 and CODIGO 2, while a field outside the selection gets TagOculto.
    for (int i = 0; i < Datos->FieldCount(); ++i) {
        TField *F = Datos->Fields(i);
        const int Posicion = int(Seleccion.indexOf(F->FieldName()));
        F->SetTag(Posicion < 0 ? TfGENELPRO::TagOculto : Posicion + 1);
    }
    // The copy is another table and has none of the source's filters, so they are set on it too.
    // The filter text passed its check earlier in this same run; the call here is for the trimmed
    // text.
    if (ModoTabla() && Datos == Temporal) {
        QString Filtro;
        FiltroValido(Filtro);
        AplicarFiltrosA(*Temporal, Filtro);
    }
    // The export takes the same dataset, tags included, and ends here: title, paper and card
    // options belong to the report alone.
    if (pbExcel_Exportar->Down()) {
        if (ExportarRegistrosAExcel)
            ExportarRegistrosAExcel(Datos, QStringLiteral("LISTPRG.XLS"));
        return;
    }
    // Created without an owner, so the smart pointer is the only one to free it, also when the
    // report throws.
    std::unique_ptr<TfGENELPRO> Informe(TForm::Create<TfGENELPRO>(nullptr));
    Informe->NumeroColumnasFicha = NumeroColumnasFicha->Value();
    Informe->NumeroLineasMemoFicha = NumeroLineasMemoFicha->Value();
    Informe->EsFormatoFicha = FormatoFicha->Checked();
    Informe->SepararPorPaginas = SepararPorPaginas->Checked();
    Informe->QuickReport->SetDataSet(Datos);
    Informe->QuickReport->SetReportTitle(Titulo->Text());
    // The box limits words and the report's member allows wrapping, so the value is inverted.
    Informe->TieneWordWrap = !LimitarPalabras->Checked();
    Informe->ColumnasConTotales = QStringLiteral("Todas");
    Informe->QuickReport->Page().Orientation =
        cbApaisado->Checked() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    Informe->TamanioPagina = cbTamanio->Text();
    // Only the face chosen for the grid reaches the report. Its size and style remain those of a
    // new TQRFont, so enlarging the grid's letters does not enlarge the printed ones.
    TQRFont Fuente;
    Fuente.Name = DBGrid1->Font().family();
    Informe->LBFont = Fuente;
    if (MostrarInforme)
        MostrarInforme(*Informe, VisualizacionPrevia->Checked());
}

// An empty name overwrites the format shown and any other adds a record. Title, selection and
// filter are stored; ranges, paper, widths and card options are not. The lock matters because a
// record change during the saving would reload the form, replacing the very values about to be
// written. False covers every failure, and the callers give the message.
bool TfGENECPRO::GrabarFormato(const QString &NombreNuevo)
{
    auto Fin = Bloquear(FCambiandoPagina);
    try {
        if (NombreNuevo.isEmpty()) {
            // The format shown is the one saved, wherever the table's cursor was left.
            if (!Formato->FindKey({PrefijoFormatos(), NombreFormato->Text()}))
                return false;
            Formato->Edit();
        } else {
            Formato->Append();
            Formato->FieldByName(QStringLiteral("Prefijo"))->SetAsString(PrefijoFormatos());
            Formato->FieldByName(QStringLiteral("Nombre"))->SetAsString(NombreNuevo);
        }
        Formato->FieldByName(QStringLiteral("Titulo"))->SetAsString(Titulo->Text());
        Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->SetAsString(TextoDeLineas(LBSeleccionado->Items()));
        Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))->SetAsString(MemoFiltros->Text());
        Formato->Post();
        return true;
    } catch (const std::exception &) {
        // Takes the table out of edit or insert state, so that the next move of the cursor does
        // not try to post the rejected record.
        try {
            Formato->Cancel();
        } catch (const std::exception &) {
        }
        return false;
    }
}

void TfGENECPRO::pbGuardarClick(TComponent *)
{
    if (!GrabarFormato({}))
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
}

// Offers the current name as a starting point, and a blank answer saves nothing.
void TfGENECPRO::pbGuardar2_ComoClick(TComponent *)
{
    QString Nombre = NombreFormato->Text();
    MensajePedirTexto(QStringLiteral("Introduzca el Nombre del Formato:"), Nombre);
    Nombre = Nombre.trimmed();
    if (Nombre.isEmpty())
        return;
    if (!GrabarFormato(Nombre)) {
        MensajeAviso(QStringLiteral("¡Ya existe el formato!"));
        return;
    }
    {
        // Puts the cursor on the new record so that RellenarNombresFormato takes it as current and
        // selects its name. The pages are not loaded again, since they already show what was
        // saved.
        auto Fin = Bloquear(FCambiandoPagina);
        try {
            Formato->FindKey({PrefijoFormatos(), Nombre});
        } catch (const std::exception &) {
        }
    }
    RellenarNombresFormato();
}

// Deletes the record under the cursor, and only on the exact answer "SI", with "NO" proposed. If
// the deletion fails the form stays as it is; otherwise it loads the format the cursor is left on,
// or the defaults when none remains.
void TfGENECPRO::pbEliminarClick(TComponent *)
{
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Esta seguro de querer eliminar el formato actual ?"), QStringLiteral("NO"),
                        Respuesta);
    if (Respuesta != QStringLiteral("SI"))
        return;
    {
        auto Fin = Bloquear(FCambiandoPagina);
        try {
            Formato->Delete();
        } catch (const std::exception &) {
            return;
        }
    }
    CargarFormato();
}

// Changes the screen alone: the stored format keeps its contents until the user saves over it.
void TfGENECPRO::pbRestablecer_StandardClick(TComponent *)
{
    CargarFormato(true);
}

// Moves the cursor under the lock and then loads once. Unlocked, the move itself would already
// trigger a load through DataSource1.
void TfGENECPRO::NombreFormatoChange(TComponent *)
{
    ActivarPagina(PagSeleccionCampos);
    {
        auto Fin = Bloquear(FCambiandoPagina);
        try {
            Formato->FindKey({PrefijoFormatos(), NombreFormato->Text()});
        } catch (const std::exception &) {
        }
    }
    CargarFormato();
}

// Called from DataSource1's change handler when the user moves through the formats; the cursor is
// already on the new one. The walk within CargarFormato is locked, so it does not lead back here.
void TfGENECPRO::DBNavigator1Click(TComponent *)
{
    ActivarPagina(PagSeleccionCampos);
    CargarFormato();
}

// Without a dialog hook, or if the user cancels, nothing changes. The header is set apart from the
// grid because it is a widget with its own font and palette.
void TfGENECPRO::pbFontClick(TComponent *)
{
    QFont Fuente = DBGrid1->Font();
    if (!DialogoFuente || !DialogoFuente(Fuente))
        return;
    DBGrid1->SetFont(Fuente);
    DBGrid1->View()->horizontalHeader()->setFont(Fuente);
    QPalette Titulos = DBGrid1->View()->horizontalHeader()->palette();
    Titulos.setColor(QPalette::ButtonText, ColorMejorado(QColor(0, 0, 128)));
    DBGrid1->View()->horizontalHeader()->setPalette(Titulos);
}

// The help topic is looked up by the form's caption, so changing that text changes the topic it
// finds. A caption not in the map opens topic "0".
void TfGENECPRO::pbAyudaClick(TComponent *)
{
    const QString Tema = ValorLista(Caption(), SesionAplicacion.MapaQVNWIN);
    LanzadorAyuda(Tema.isEmpty() ? QStringLiteral("0") : Tema);
}

// Notes the visible columns' widths when the button goes down on the header and has them compared
// when it comes up. The event always goes on to the base class, as the header still has to do the
// resizing.
bool TfGENECPRO::eventFilter(QObject *Objeto, QEvent *Evento)
{
    if (Objeto == DBGrid1->View()->horizontalHeader()->viewport()) {
        if (Evento->type() == QEvent::MouseButtonPress) {
            FAnchosPulsacion.clear();
            for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
                if (const TColumn *C = DBGrid1->Columns().Items(i); C->Visible())
                    FAnchosPulsacion.insert(C->FieldName(), C->Width());
        } else if (Evento->type() == QEvent::MouseButtonRelease) {
            CopiarAnchosRejilla();
        }
    }
    return TForm::eventFilter(Objeto, Evento);
}

// Adding half a character rounds to the nearest. With characters of 7 pixels, a column of 78 gives
// (78 - 8 + 3) / 7 = 10 and one of 82 gives 11; the least is 1. Columns that did not change are
// skipped so that rounding does not alter them, and one with no width noted gets -1, which counts
// as changed.
void TfGENECPRO::CopiarAnchosRejilla()
{
    // The inverse of the grid's own width for a field: characters of the average width plus 8 pixels.
    const int Caracter = std::max(1, DBGrid1->fontMetrics().averageCharWidth());
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *C = DBGrid1->Columns().Items(i);
        TField *Campo = C->Field();
        if (!Campo || !C->Visible() || FAnchosPulsacion.value(C->FieldName(), -1) == C->Width())
            continue;
        const int Ancho = std::max(1, (C->Width() - 8 + Caracter / 2) / Caracter);
        FAnchosCampos.insert(C->FieldName(), Ancho);
        Campo->SetDisplayWidth(Ancho);
    }
    FAnchosPulsacion.clear();
}

// Widths are kept by field name and not by position, so they survive a reordering. A name missing
// from this dataset is skipped but stays noted, in case the field is selected again.
void TfGENECPRO::AplicarAnchosCampos(TDataSet &Datos) const
{
    for (auto It = FAnchosCampos.cbegin(); It != FAnchosCampos.cend(); ++It)
        if (TField *Campo = Datos.FindField(It.key()))
            Campo->SetDisplayWidth(It.value());
}

// The button has already changed state, so ListadoProgramable opens the sources of the new mode.
// The filters go back first because it forgets nothing by itself and the caller's table would
// otherwise keep the designer's. The form is visible and FormShow will not run, hence the explicit
// load.
void TfGENECPRO::pbDatabase_TablaLogicaClick(TComponent *)
{
    if (!TablaOrigen)
        return;
    // Leaving table mode gives the caller's table its filter back at once, not at closing.
    RestaurarFiltrosOrigen();
    SoltarTemporal();
    ListadoProgramable(TablaOrigen, {}, {}, {});
    CargarFormato();
}

// A drop is welcome only from the other list, so dragging within one list neither reorders nor
// removes anything.
void TfGENECPRO::LBDisponibleDragOver(TComponent *, TComponent *Source, int, int, bool &Accept)
{
    Accept = Source == LBSeleccionado;
}

void TfGENECPRO::LBSeleccionadoDragOver(TComponent *, TComponent *Source, int, int, bool &Accept)
{
    Accept = Source == LBDisponible;
}

// Copies the marked fields to the end of the selection. They remain available, so the check for
// names already present is what prevents a column from appearing twice.
void TfGENECPRO::LBDisponibleEndDrag(TComponent *, TComponent *Target, int, int)
{
    if (Target != LBSeleccionado)
        return;
    for (int i = 0; i < LBDisponible->Count(); ++i) {
        const QString Nombre = LBDisponible->item(i)->text();
        if (LBDisponible->Selected(i) && !LBSeleccionado->Items().contains(Nombre))
            LBSeleccionado->addItem(Nombre);
    }
}

// Goes from the end because taking an item shifts those after it, and an upward loop would skip
// the next one. takeItem hands the item over to the caller, so it has to be deleted here.
void TfGENECPRO::LBSeleccionadoEndDrag(TComponent *, TComponent *Target, int, int)
{
    if (Target != LBDisponible)
        return;
    for (int i = LBSeleccionado->Count() - 1; i >= 0; --i)
        if (LBSeleccionado->Selected(i))
            delete LBSeleccionado->takeItem(i);
}

// The card options apply only to that layout. Ticking it also proposes one card per page, and
// unticking it returns columns and memo lines to their starting 1 and 3.
void TfGENECPRO::FormatoFichaClick(TComponent *)
{
    const bool Ficha = FormatoFicha->Checked();
    NumeroColumnasFicha->SetEnabled(Ficha);
    NumeroLineasMemoFicha->SetEnabled(Ficha);
    SepararPorPaginas->SetEnabled(Ficha);
    if (Ficha)
        SepararPorPaginas->SetChecked(true);
    else {
        NumeroColumnasFicha->SetValue(1);
        NumeroLineasMemoFicha->SetValue(3);
    }
}

// Clears the typed conditions only; the from-to ranges are kept in the grid and still apply to the
// next run.
void TfGENECPRO::Borrarfiltros1Click(TComponent *)
{
    MemoFiltros->SetText({});
}

void TfGENECPRO::DeseleccionarTodoslosCamposSeleccionados1Click(TComponent *)
{
    LBSeleccionado->clear();
}

// Replaces the selection instead of completing it, so an order the user had arranged gives way to
// that of the available list.
void TfGENECPRO::SeleccionarTodoslosCamposDisponibles1Click(TComponent *)
{
    LBSeleccionado->SetItems(LBDisponible->Items());
}

} // namespace qvn
