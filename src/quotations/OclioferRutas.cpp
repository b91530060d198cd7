// The quotation form's auxiliary-route panel: its tables on the current line,
// its header, pages and grids, and the route's creation (empty, imported from
// production or copied from another quotation), copy and paste, code changes
// and deletion.
#include "Ocliofer.h"

#include "CosteRutaAuxiliar.h"
#include "Oclimodu.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

// The parameter table is refreshed on each call, so a change to the setting is seen without
// reopening the form. Without the quotations module the routes count as switched off.
bool TfOCLIOFER::RutasActivadas() const
{
    if (!MDOfertas)
        return false;
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    return MDOfertas->Parametro(QStringLiteral("RutasAuxiliaresActivadas")) == u"SI";
}

// Document number under which the current line's route is filed, built from the quotation and line
// numbers. It is empty when there is no current line.
QString TfOCLIOFER::DocumentoLinea() const
{
    if (!Table2->Active() || Table2->IsEmpty())
        return {};
    return DocumentoLineaOferta(Table2->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(),
                                Table2->FieldByName(QStringLiteral("Linea"))->AsInteger());
}

// Callers test NumeroDocumento for emptiness to learn whether there is a route at all, so the
// closed and the empty table both return an empty key.
TClaveRuta TfOCLIOFER::ClaveRutaActual() const
{
    if (!Table11->Active() || Table11->IsEmpty())
        return {};
    return {Table11->FieldByName(QStringLiteral("NumeroDocumento"))->AsString(),
            Table11->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
            Table11->FieldByName(QStringLiteral("CodigoRuta"))->AsString()};
}

// Creates a route table and, when given a master source, ties it to that source's current record
// through Campos. With a null Maestro the field list is not read, and the caller must position the
// table itself.
TQVNTable *TfOCLIOFER::TablaRuta(const char *Nombre, const char *Tabla, TQVNDataSource *Maestro, const char *Campos)
{
    return Add<TQVNTable>(QString::fromLatin1(Nombre), [&](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QString::fromLatin1(Tabla));
        if (Maestro) {
            t.SetMasterSource(Maestro);
            t.SetMasterFields(QString::fromLatin1(Campos));
        }
    });
}

// Builds a grid from pairs of field name and title. The route grids share these handlers, so a
// handler has to work out from Sender which grid it serves.
TQVNDBGrid *TfOCLIOFER::RejillaRuta(TTabSheet *Pagina, const char *Nombre, TQVNDataSource *Fuente,
                                    const QList<QPair<const char *, const char *>> &Columnas)
{
    return Add<TQVNDBGrid>(Pagina, QString::fromLatin1(Nombre), TAlign::alClient, [&](TQVNDBGrid &g) {
        g.SetDataSource(Fuente);
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgCancelOnExit);
        for (const auto &[campo, titulo] : Columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QString::fromLatin1(campo));
            // Titles are read as UTF-8 because they carry accents, while the field names are plain
            // ASCII.
            columna->Title().SetCaption(QString::fromUtf8(titulo));
        }
        g.SetOnColExit([this](TComponent *Sender) { DBGridColExitRuta(Sender); });
        g.SetOnEnter([this](TComponent *Sender) { DBGridEnterRuta(Sender); });
        g.SetOnKeyDown(
            [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGridKeyDownRuta(Sender, Key, Shift); });
        g.SetOnDblClick([this](TComponent *Sender) { DBGridDblClickRuta(Sender); });
        g.SetOnEditButtonClick([this](TComponent *Sender) { DBGridEditButtonClickRuta(Sender); });
        // With this policy Qt emits the signal below instead of handling the menu itself.
        g.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&g, &QWidget::customContextMenuRequested, &g, [this, &g](const QPoint &punto) {
            const QPoint global = g.mapToGlobal(punto);
            // One menu serves the route grids; the popup component records which of them it was
            // opened on.
            PopupMenuAux1->SetPopupComponent(&g);
            PopupMenuAux1->Popup(global.x(), global.y());
        });
    });
}

// Builds the panel from the data outwards: a master table and its source must exist before the
// tables that hang from it, and the sources before the edits and grids that show them.
void TfOCLIOFER::CrearPanelRuta()
{
    // A null Field means the record as a whole changed, such as a move to another line, rather
    // than a single field. Only then does the route have to follow.
    DataSource2->SetOnDataChange([this](TDataSource *, TField *Field) {
        if (!Field)
            RangoRutaLinea();
    });
    // The header table has no master source; RangoRutaLinea confines it to the current line by
    // range.
    Table11 = TablaRuta("Table11", "RUTAAUX", nullptr, nullptr);
    DataSource11 = Add<TQVNDataSource>(QStringLiteral("DataSource11"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table11);
        d.SetAutoEdit(true);
    });
    // Operations follow the route header by its full three-part key, as the components below do.
    Table12 = TablaRuta("Table12", "OPERAUX", DataSource11, "NumeroDocumento;CodigoArticulo;CodigoRuta");
    DataSource12 = Add<TQVNDataSource>(QStringLiteral("DataSource12"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table12);
        d.SetAutoEdit(true);
    });
    Table13 = TablaRuta("Table13", "COMPOAUX", DataSource11, "NumeroDocumento;CodigoArticulo;CodigoRuta");
    DataSource13 = Add<TQVNDataSource>(QStringLiteral("DataSource13"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table13);
        d.SetAutoEdit(true);
    });
    // Alternatives hang from the operation and not from the header, so moving in Table12 changes
    // what Table14 shows.
    Table14 =
        TablaRuta("Table14", "OPALTAUX", DataSource12, "NumeroDocumento;CodigoArticulo;CodigoRuta;NumeroOperacion");
    DataSource14 = Add<TQVNDataSource>(QStringLiteral("DataSource14"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table14);
        d.SetAutoEdit(true);
    });
    // Margins are tied to the document number alone, without article or route code.
    Table15 = TablaRuta("Table15", "MARGNAUX", DataSource11, "NumeroDocumento");
    DataSource15 = Add<TQVNDataSource>(QStringLiteral("DataSource15"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table15);
        d.SetAutoEdit(true);
    });
    // Slot 0 keeps the header as it was before the edit. Table11BeforePost takes the old route
    // code from it and Table11AfterPost the old lot size.
    Table11->SetBeforeEdit([this](TDataSet *DataSet) { anteriores_[0] = Instantanea(DataSet); });
    Table11->SetBeforePost([this](TDataSet *DataSet) { Table11BeforePost(DataSet); });
    Table11->SetAfterPost([this](TDataSet *DataSet) { Table11AfterPost(DataSet); });
    // A failed header post discards the unit of work opened in Table11BeforePost without reaching
    // Finalizar, so the move of the detail rows is not concluded without its header.
    Table11->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { cambioCodigo_.reset(); });
    DataSource11->SetOnDataChange([this](TDataSource *, TField *Field) {
        if (!Field)
            MostrarCostesRuta();
    });
    // These three tables share their handlers, which tell them apart by the DataSet they receive.
    for (TQVNTable *tabla : {Table12, Table13, Table14}) {
        tabla->SetOnNewRecord([this](TDataSet *DataSet) { TableNewRecordRuta(DataSet); });
        tabla->SetBeforeEdit([this](TDataSet *DataSet) { TableBeforeEditRuta(DataSet); });
        tabla->SetBeforePost([this](TDataSet *DataSet) { TableBeforePostRuta(DataSet); });
        tabla->SetAfterPost([this](TDataSet *DataSet) { TableAfterPostRuta(DataSet); });
        tabla->SetAfterDelete([this](TDataSet *DataSet) { TableAfterDeleteRuta(DataSet); });
    }
    // The margins table shares three of those handlers but has its own check before posting, and
    // no handler is set here for after a deletion.
    Table15->SetOnNewRecord([this](TDataSet *DataSet) { TableNewRecordRuta(DataSet); });
    Table15->SetBeforeEdit([this](TDataSet *DataSet) { TableBeforeEditRuta(DataSet); });
    Table15->SetBeforePost([this](TDataSet *DataSet) { Table15BeforePost(DataSet); });
    Table15->SetAfterPost([this](TDataSet *DataSet) { TableAfterPostRuta(DataSet); });
    Table12->SetBeforeDelete([this](TDataSet *DataSet) { Table12BeforeDelete(DataSet); });
    Table13->SetBeforeDelete([this](TDataSet *DataSet) { Table13BeforeDelete(DataSet); });
    DataSource12->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource12DataChange(Field); });

    PanelRutaAuxiliar = Add<TPanel>(PanelLineas, QStringLiteral("PanelRutaAuxiliar"), TAlign::alBottom,
                                    [](TPanel &p) { p.SetHeight(260); });
    auto *cabecera =
        Add<TPanel>(PanelRutaAuxiliar, QStringLiteral("Panel3"), TAlign::alTop, [](TPanel &p) { p.SetHeight(54); });
    // Places a label and, two pixels after it, its bound edit. For the route code, x is 176 and
    // the label is 84 wide, so the edit starts at 262 and ends at 326, just short of the next
    // label at 334.
    const auto edit = [&](const char *Campo, const char *Titulo, int x, int y, int AnchoEtiqueta, int Ancho) {
        Etiqueta(cabecera, QStringLiteral("Ruta") + QString::fromLatin1(Campo), TBounds{x, y + 3, AnchoEtiqueta, 17},
                 QString::fromUtf8(Titulo));
        return Add<TDBEdit>(cabecera, QStringLiteral("EditRuta") + QString::fromLatin1(Campo),
                            TBounds{x + AnchoEtiqueta + 2, y, Ancho, 22}, [this, Campo](TDBEdit &e) {
                                e.SetDataSource(DataSource11);
                                e.SetDataField(QString::fromLatin1(Campo));
                            });
    };
    // The document number ties the route to its quotation line, so it is shown but cannot be typed
    // over.
    edit("NumeroDocumento", "Documento", 6, 3, 80, 80)->setReadOnly(true);
    edit("CodigoRuta", "Código Ruta", 176, 3, 84, 64);
    edit("Version", "Versión", 334, 3, 52, 70);
    edit("CantidadLote", "Lote", 466, 3, 34, 60);
    edit("Descripcion", "Descripción", 6, 29, 80, 300);
    edit("FechaAprobacion", "F.Aprobación", 396, 29, 90, 84);
    Etiqueta(cabecera, QStringLiteral("RutaPrecioCosto"), TBounds{580, 32, 84, 17}, QStringLiteral("Precio Costo"));
    // This label has no data source: its text has to be set from code whenever the cost changes.
    EditPrecioCosto =
        Add<TLabel>(cabecera, QStringLiteral("EditPrecioCostoRuta"), TBounds{666, 29, 84, 22}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
    const auto boton = [&](const char *Nombre, const char *Titulo, int x, int y, int Ancho, auto Manejador) {
        return Add<TSpeedButton>(
            cabecera, QString::fromLatin1(Nombre), TBounds{x, y, Ancho, 22}, [&, Titulo, Manejador](TSpeedButton &b) {
                b.SetCaption(QString::fromUtf8(Titulo));
                // The member pointer is captured by value because the click comes long after this
                // lambda has returned.
                b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
            });
    };
    boton("pbNuevo_CrearRutaAuxiliar", "Crear Ruta Auxiliar", 570, 3, 130, &TfOCLIOFER::pbNuevo_CrearRutaAuxiliarClick);
    boton("pbEliminar2_RutaAuxiliar", "Eliminar Ruta Auxiliar", 704, 3, 140,
          &TfOCLIOFER::pbEliminar2_RutaAuxiliarClick);
    boton("pbExportar2_RutaAuxiliar", "Plantilla OT", 848, 3, 90, &TfOCLIOFER::pbExportar2_RutaAuxiliarClick)
        ->SetHint(QStringLiteral("Crear una Plantilla de Orden de Trabajo a partir de la Ruta Auxiliar actual"));
    boton("pbImprimir3", "Imprimir", 848, 29, 90, &TfOCLIOFER::pbImprimir3Click)
        ->SetHint(QStringLiteral("Imprimir el documento actual"));

    PopupMenuAux1 = Add<TPopupMenu>(QStringLiteral("PopupMenuAux1"));
    const auto item = [&](const char *Nombre, const char *Titulo, auto Manejador) {
        PopupMenuAux1->Add(Add<TMenuItem>(QString::fromLatin1(Nombre), [&, Titulo, Manejador](TMenuItem &m) {
            m.SetCaption(QString::fromUtf8(Titulo));
            m.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        }));
    };
    item("CopiarOperacionesyComponentes1", "&Copiar", &TfOCLIOFER::CopiarOperacionesyComponentes1Click);
    // Shares its handler with the operations entry below; PegarOperaciones1Click looks at Sender
    // to decide whether components are pasted too.
    item("PegarOperacionesyComponentes1", "&Pegar Operaciones y Componentes", &TfOCLIOFER::PegarOperaciones1Click);
    item("PegarOperaciones1", "Pegar O&peraciones", &TfOCLIOFER::PegarOperaciones1Click);
    item("PegarComponentes1", "Pegar C&omponentes", &TfOCLIOFER::PegarComponentes1Click);
    // Nothing has been copied yet. CopiarOperacionesyComponentes1Click enables these entries,
    // finding them by the same names, so a renamed entry must be changed in both places.
    for (const char *pegar : {"PegarOperacionesyComponentes1", "PegarOperaciones1", "PegarComponentes1"})
        Item(QString::fromLatin1(pegar))->SetEnabled(false);
    // Comes last because the grids take the data sources created above and sit inside
    // PanelRutaAuxiliar.
    CrearPaginasRuta();
}

// Adds the pages in tab order. Grids are built first and then adjusted by field name, so a pick
// list or button depends on the column's field and not on its position.
void TfOCLIOFER::CrearPaginasRuta()
{
    PageControl3 = Add<TPageControl>(PanelRutaAuxiliar, QStringLiteral("PageControl3"), TAlign::alClient);
    const auto pagina = [this](const char *Nombre, const char *Titulo) {
        return Add<TTabSheet>(PageControl3, QString::fromLatin1(Nombre), TAlign::alClient,
                              [Titulo](TTabSheet &t) { t.SetCaption(QString::fromUtf8(Titulo)); });
    };
    // The page's figure beside its grid, so that the grid keeps the page's height.
    const auto pie = [this](TTabSheet *Pagina, const char *Nombre, const char *Titulo) {
        // Returns the sunken label that shows the figure, not the panel; a caller that wants to
        // add to the panel reaches it through the label's parent.
        auto *panel = Add<TPanel>(Pagina, QStringLiteral("Pie") + QString::fromLatin1(Nombre), TAlign::alRight,
                                  [](TPanel &p) { p.SetWidth(166); });
        Etiqueta(panel, QString::fromLatin1(Nombre), TBounds{6, 2, 156, 17}, QString::fromUtf8(Titulo));
        return Add<TLabel>(panel, QStringLiteral("Edit") + QString::fromLatin1(Nombre), TBounds{6, 20, 110, 21},
                           [](TLabel &l) {
                               l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                               l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                           });
    };
    PagOperaciones = pagina("PagOperaciones", "Operaciones");
    EditPrecioOperaciones = pie(PagOperaciones, "PrecioOperaciones", "Precio Operaciones:");
    DBGrid2 = RejillaRuta(PagOperaciones, "DBGrid2", DataSource12,
                          {{"NumeroOperacion", "Númro"},
                           {"CodigoOperacion", "C.Op"},
                           {"TipoOperacion", "Tipo"},
                           {"CodigoProceso", "Proceso"},
                           {"Descripcion", "Descripción Operación"},
                           {"DescripcionAmpliada", "..."},
                           {"TiempoPreparacionPrev", "T.Prep"},
                           {"TiempoEjecucionPrev", "T.Ejecución"},
                           {"UnidadTiempo", "Unidad"},
                           {"Precio", "Precio"},
                           {"PorcentajeMargen", "%Margen"},
                           {"PorcentajeDefectuosas", "%Def"},
                           {"OperacionCronometrada", "Crono"},
                           {"CodigoOperario", "Operario"},
                           {"CodigoUtillaje", "Utillaje"},
                           {"CodigoGama", "Gama Control"},
                           {"OperacionPERT", "Operación PERT"}});
    PagComponentes = pagina("PagComponentes", "Componentes");
    EditPrecioComponentes = pie(PagComponentes, "PrecioComponentes", "Precio Componentes:");
    DBGrid3 = RejillaRuta(PagComponentes, "DBGrid3", DataSource13,
                          {{"NumeroSecuencia", "Secuencia"},
                           {"CodigoComponente", "Componente"},
                           {"CodigoRutaComponente", "Ruta"},
                           {"Descripcion", "Descripción"},
                           {"Cantidad", "Cantidad"},
                           {"Precio", "Precio"},
                           {"PorcentajeMargen", "%Margen"},
                           {"Importe", "Importe"},
                           {"Tipo", "Tipo"},
                           {"ComponenteVariable", "Variable"},
                           {"NumeroOperacion", "Op."},
                           {"DescuentoManual", "Dto.Manual"}});
    // This page has no figure beside its grid, unlike the operations, components and margins
    // pages.
    PagAlternativas = pagina("PagAlternativas", "Op.Alternativas");
    DBGrid4 = RejillaRuta(PagAlternativas, "DBGrid4", DataSource14,
                          {{"CodigoOperacion", "C.Op"},
                           {"TipoOperacion", "Tipo"},
                           {"CodigoProceso", "Proceso"},
                           {"Descripcion", "Descripción Operación"},
                           {"DescripcionAmpliada", "..."},
                           {"TiempoPreparacionPrev", "T.Preparc"},
                           {"TiempoEjecucionPrev", "T.Ejecución"},
                           {"Precio", "Precio"},
                           {"PorcentajeMargen", "%Margen"},
                           {"UnidadTiempo", "Unidad"},
                           {"PorcentajeDefectuosas", "%Def"},
                           {"OperacionCronometrada", "Crono"},
                           {"CodigoOperario", "Operario"},
                           {"CodigoUtillaje", "Utillaje"},
                           {"CodigoGama", "Gama Control"},
                           {"OperacionPERT", "Operación PERT"}});
    PagMargenesRuta = pagina("PagMargenesRuta", "Márgenes");
    EditTotalMargenes = pie(PagMargenesRuta, "TotalMargenes", "Total Márgenes:");
    // The button goes into the same side panel as the total. The total's label ends at 20 + 21 =
    // 41, so a top of 44 sits right below it.
    Add<TSpeedButton>(EditTotalMargenes->parentWidget(), QStringLiteral("pbRefrescar_Margenes"),
                      TBounds{6, 44, 140, 21}, [this](TSpeedButton &b) {
                          b.SetCaption(QStringLiteral("Actualizar márgenes"));
                          b.SetOnClick([this](TComponent *Sender) { pbRefrescar_MargenesClick(Sender); });
                      });
    DBGrid5 = RejillaRuta(PagMargenesRuta, "DBGrid5", DataSource15,
                          {{"Linea", "Línea"},
                           {"Descripcion", "Descripción"},
                           {"Variable", "Variable"},
                           {"Expresion", "Expresión"},
                           {"Resultado", "Resultado"}});
    // Choices are keyed by field name and applied wherever the field appears: TipoOperacion
    // matches in both operation grids, Tipo just in the components grid.
    const QList<QPair<QString, QStringList>> listas = {
        {QStringLiteral("TipoOperacion"), {QStringLiteral("Interna"), QStringLiteral("Externa")}},
        {QStringLiteral("UnidadTiempo"), {QStringLiteral("P/Hora"), QStringLiteral("Horas")}},
        {QStringLiteral("OperacionCronometrada"), {QStringLiteral("SI"), QStringLiteral("NO")}},
        {QStringLiteral("Tipo"), {QStringLiteral("Pieza"), QStringLiteral("Conjunto"), QStringLiteral("Desperdicio")}},
        {QStringLiteral("ComponenteVariable"), {QStringLiteral("SI"), QStringLiteral("NO")}},
        {QStringLiteral("DescuentoManual"), {QStringLiteral("NO"), QStringLiteral("SI")}}};
    for (TQVNDBGrid *rejilla : {DBGrid2, DBGrid3, DBGrid4})
        for (int i = 0; i < rejilla->Columns().Count(); ++i) {
            TColumn *columna = rejilla->Columns().Items(i);
            for (const auto &[campo, items] : listas)
                if (columna->FieldName() == campo)
                    columna->SetPickList(items);
            // The ellipsis button calls DBGridEditButtonClickRuta, attached in RejillaRuta. These
            // fields belong to the two operation grids, so the components grid is left out.
            for (const char *memo : {"DescripcionAmpliada", "CodigoUtillaje", "CodigoGama"})
                if (rejilla != DBGrid3 && columna->FieldName() == QLatin1String(memo))
                    columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
        }
    // The margins grid takes no pick list; its expression column alone gets the button.
    for (int i = 0; i < DBGrid5->Columns().Count(); ++i)
        if (DBGrid5->Columns().Items(i)->FieldName() == u"Expresion")
            DBGrid5->Columns().Items(i)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    // Custom cell drawing is attached to the operation and alternative grids, the two built from
    // operation rows.
    for (TQVNDBGrid *rejilla : {DBGrid2, DBGrid4})
        rejilla->SetOnDrawColumnCell(
            [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
                DBGridDrawColumnCellRuta(Sender, Rect, DataCol, Column, State);
            });
    PagSimulador = pagina("PagSimulador", "Simulador");
    Etiqueta(PagSimulador, QStringLiteral("CantidadSimulador"), TBounds{8, 4, 60, 17}, QStringLiteral("Cantidad"));
    // An unbound edit: the quantity is read from code when the simulation runs and belongs to no
    // table.
    editCantidadSimulador = Add<TEdit>(PagSimulador, QStringLiteral("editCantidadSimulador"), TBounds{70, 2, 70, 21});
    Add<TSpeedButton>(PagSimulador, QStringLiteral("pbAplicar_Simular"), TBounds{8, 26, 132, 21},
                      [this](TSpeedButton &b) {
                          b.SetCaption(QStringLiteral("Ejecutar simulación"));
                          b.SetOnClick([this](TComponent *Sender) { pbAplicar_SimularClick(Sender); });
                      });
    // A column per figure, a row a unit and a row for the quantity: it fits the panel at half the lines' height.
    const char *filas[] = {"OperacionesInt", "OperacionesExt", "Componentes", "Subtotal", "Margen", "Total"};
    const char *titulos[] = {
        "Operaciones Internas", "Operaciones Externas", "Componentes", "Subtotal", "Margen", "Total"};
    Etiqueta(PagSimulador, QStringLiteral("SimuladorFilaUnidad"), TBounds{150, 30, 56, 17}, QStringLiteral("Unidad"));
    Etiqueta(PagSimulador, QStringLiteral("SimuladorFilaTotal"), TBounds{150, 50, 56, 17}, QStringLiteral("Total"));
    for (int i = 0; i < 6; ++i) {
        // Columns are 104 apart and 100 wide, which leaves a gap of 4: the first starts at 210 and
        // the sixth at 210 + 5 * 104 = 730.
        const int x = 210 + i * 104;
        Etiqueta(PagSimulador, QStringLiteral("Simulador") + QString::fromLatin1(filas[i]), TBounds{x, 0, 100, 28},
                 QString::fromUtf8(titulos[i]))
            ->setWordWrap(true);
        // One flat array holds both rows: the unit figures take 0 to 5 and the totals 6 to 11.
        // Margen, with i = 4, is at 4 for the unit and at 6 + 4 = 10 for the total. Code that
        // fills the labels has to keep this order.
        for (int j = 0; j < 2; ++j)
            ResultadosSimulador[j * 6 + i] = Add<TLabel>(PagSimulador,
                                                         QStringLiteral("edit") + QString::fromLatin1(filas[i]) +
                                                             (j == 0 ? QStringLiteral("Uni") : QStringLiteral("Tot")),
                                                         TBounds{x, 28 + j * 20, 100, 19}, [](TLabel &l) {
                                                             l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                                                             l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                                                         });
    }
    // Attached once the pages exist, so adding them does not run the handler.
    PageControl3->SetOnChange([this](TComponent *Sender) { PageControl3Change(Sender); });
}

// Confines Table11 to the routes of the current quotation line and then shows their costs. It runs
// on each record change in DataSource2 and must also be called after a route is created or
// deleted.
void TfOCLIOFER::RangoRutaLinea()
{
    // DataSource2's handler is attached before Table11 is created, hence the null test. A header
    // being edited keeps its range, so the record is not taken from under the user.
    if (!Table11 || !Table11->Active() || Editando(Table11))
        return;
    const QString documento = DocumentoLinea();
    const QString articulo =
        Table2->Active() ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString();
    // Document and article are fixed at both ends and the route code runs from empty to zzzzzz, so
    // the range takes in the line's routes whatever their code. With no current line the document
    // is empty.
    Table11->SetRange({documento, articulo, QString()}, {documento, articulo, QStringLiteral("zzzzzz")});
    MostrarCostesRuta();
}

void TfOCLIOFER::pbNuevo_CrearRutaAuxiliarClick(TComponent *)
{
    // Leaving the lines grid is simulated to finish the pending edit. If the line is still in edit
    // afterwards, it was not accepted and no route is created on it.
    if (Editando(Table2)) {
        DBGrid1Exit(DBGridLineas);
        if (Editando(Table2))
            return;
    }
    if (Table2->IsEmpty())
        return;
    // A line holds one auxiliary route at most through this button; the existing one has to be
    // deleted before another is created.
    if (TieneRutaAuxiliar(DocumentoLinea())) {
        MensajeAviso(QStringLiteral("Ya existe una Ruta Auxiliar para la Línea de la Oferta."));
        return;
    }
    CrearRutaAuxiliarLinea();
    // The line is reread before the range is set, because the range takes its document and article
    // from Table2. These steps also run when the user gave up the import, as the call above
    // reports nothing back.
    Table2->Refresh();
    RangoRutaLinea();
    ActualizarPrecioCostoLinea(true);
}

// Three ways to a new route: an empty header, a copy of another auxiliary route, or an import from
// a production route. Giving up the search leaves the line without a route, not with an empty
// header.
void TfOCLIOFER::CrearRutaAuxiliarLinea()
{
    const QString documento = DocumentoLinea();
    const QString articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea importar los datos desde una Ruta ya existente?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI") {
        CrearCabeceraRuta(documento, articulo);
        return;
    }
    // Marks the import for as long as this method runs. The scope guard clears the flag on each
    // return below and also if an exception passes through.
    ImportandoRutaAux = true;
    const auto fin = OnScopeExit([this] { ImportandoRutaAux = false; });
    // The variable still holds SI from the first question and is emptied before it takes the
    // second answer.
    respuesta.clear();
    MensajeConfirmacion(QStringLiteral("¿Desea importar los datos desde una Ruta Auxiliar (SI) o desde una Ruta de "
                                       "Producción (NO)?"),
                        QStringLiteral("NO"), respuesta);
    // Anything other than SI selects the production route.
    const bool auxiliar = respuesta == u"SI";
    // The record search, preset to the line's article, gives the source route's key.
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda)
        return;
    const QStringList clave =
        busqueda
            ->BuscarDatoFiltradoPorDefecto(auxiliar ? QStringLiteral("RUTAAUX") : QStringLiteral("RUTA"),
                                           auxiliar ? 2 : 0, {}, articulo, {})
            .toStringList();
    // A search without a choice may give a short list or one of blank parts: two empty strings
    // pass the size test but join to an empty text.
    if (clave.size() < 2 || clave.join(QString()).isEmpty())
        return;
    if (!auxiliar) {
        // Raised for the production import alone, on top of ImportandoRutaAux, and cleared by its
        // own guard.
        importandoOperaciones = true;
        const auto finOperaciones = OnScopeExit([this] { importandoOperaciones = false; });
        ImportarRutaProduccion(documento, articulo, clave.value(0), clave.value(1),
                               MDOfertas->Parametro(QStringLiteral("TipoPrecioRutasAuxiliares")));
        return;
    }
    // An auxiliary route is identified by document, article and route code, a production route by
    // the first two values alone. If the copy fails, the margins are not offered.
    if (!ImportarRutaAuxiliar({clave.value(0), clave.value(1), clave.value(2)}, documento, articulo))
        return;
    // The line's own margin code wins. Without one, the mode is Simple if the general parameters
    // say so; otherwise it stays empty and no margins are proposed.
    const QString margen = Table2->FieldByName(QStringLiteral("CodigoMargen"))->AsString().trimmed();
    const QString modo =
        !margen.isEmpty() ? margen
        : ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("ModoMargenBeneficio")) == u"Simple"
            ? QStringLiteral("Simple")
            : QString();
    // Margins are offered just for a document that has none. The rows are checked as well as the
    // total because existing rows may add up to 0, for instance 5 and -5.
    if (modo.isEmpty() || TotalMargenesRutaAuxiliar(documento).Sign() != 0 ||
        !bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM MARGNAUX WHERE NumeroDocumento = ?"), {documento}).isEmpty())
        return;
    respuesta.clear();
    MensajeConfirmacion(QStringLiteral("¿Desea actualizar los márgenes de la ruta auxiliar?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == u"SI")
        GenerarMargenesAuxiliares(modo, documento);
}

void TfOCLIOFER::pbEliminar2_RutaAuxiliarClick(TComponent *)
{
    if (!Table11->Active() || Table11->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar la Ruta Auxiliar?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    // The document number is taken before the deletion, while Table11 still stands on the route.
    const QString documento = ClaveRutaActual().NumeroDocumento;
    // If the rows could not be deleted, the line keeps its cost price and its route.
    if (!EliminarFilasRutaDocumento(documento, true, CampoClave()->AsString()))
        return;
    TModuloDatos::RefrescarTabla(Table11);
    // The cost price came with the route, so it goes back to 0 on the line. The range is set again
    // afterwards to show the line without a route.
    Table2->Edit();
    Table2->FieldByName(QStringLiteral("PrecioCosto"))->SetAsInteger(0);
    Table2->Post();
    Table2->Refresh();
    RangoRutaLinea();
}

// The listing takes from and to values; passing the same key twice limits it to the current route.
void TfOCLIOFER::pbImprimir3Click(TComponent *)
{
    const TClaveRuta ruta = ClaveRutaActual();
    if (!ruta.NumeroDocumento.isEmpty())
        ListadoRutasDocumentos(ruta.NumeroDocumento, ruta.NumeroDocumento, ruta.CodigoArticulo, ruta.CodigoArticulo,
                               ruta.CodigoRuta, ruta.CodigoRuta);
}

// Copies just the route's key. The rows are read when pasting, so changes made to the source route
// in between are pasted too.
void TfOCLIOFER::CopiarOperacionesyComponentes1Click(TComponent *)
{
    Copia = ClaveRutaActual();
    for (const char *pegar : {"PegarOperacionesyComponentes1", "PegarOperaciones1", "PegarComponentes1"})
        Item(QString::fromLatin1(pegar))->SetEnabled(true);
}

// Pastes the copied route's operations into the current one, and its components as well when
// called from the combined menu entry.
void TfOCLIOFER::PegarOperaciones1Click(TComponent *Sender)
{
    const TClaveRuta actual = ClaveRutaActual();
    if (actual.NumeroDocumento.isEmpty())
        return;
    // An unposted operation is discarded, not saved, before the rows under the grid change.
    if (Editando(Table12))
        Table12->Cancel();
    PegarOperaciones(Copia, actual);
    if (Sender == Item(QStringLiteral("PegarOperacionesyComponentes1")))
        PegarComponentes(Copia, actual);
    // Header and both detail tables are reread before the line's cost price is updated, so the
    // panel shows the pasted rows.
    TModuloDatos::RefrescarTabla(Table11);
    Table12->Refresh();
    Table13->Refresh();
    ActualizarPrecioCostoLinea(true);
}

// Pastes components alone, so the operations table is neither cancelled nor refreshed.
void TfOCLIOFER::PegarComponentes1Click(TComponent *)
{
    const TClaveRuta actual = ClaveRutaActual();
    if (actual.NumeroDocumento.isEmpty())
        return;
    if (Editando(Table13))
        Table13->Cancel();
    PegarComponentes(Copia, actual);
    Table13->Refresh();
    ActualizarPrecioCostoLinea(true);
}

// Validates the header and, when its route code changes, moves the detail rows to the new code
// first. Abort stops the post in both failures.
void TfOCLIOFER::Table11BeforePost(TDataSet *DataSet)
{
    if (!ValidacionRuta.ValidarCabecera(DataSet))
        Abort();
    // Old and new code are compared just for an edit: the snapshot is taken before editing, so it
    // says nothing about a newly inserted header. Changing R1 to R2 moves the rows filed under R1;
    // saving R1 again moves nothing.
    const QString anterior = anteriores_[0].value(QStringLiteral("CodigoRuta")).toString();
    const QString nuevo = DataSet->FieldByName(QStringLiteral("CodigoRuta"))->AsString();
    if (DataSet->State() != TDataSetState::dsEdit || anterior == nuevo)
        return;
    // The rows follow the code in the unit of work of the header's post, ended after it (or its failure).
    cambioCodigo_ = std::make_unique<TTransaccion>();
    try {
        // A unit of work that did not start, or one already in error, is sent to the handler below
        // and ends like a failed move.
        if (!cambioCodigo_->Iniciada() || TransaccionConError)
            throw EAbort();
        MoverFilasRuta({anteriores_[0].value(QStringLiteral("NumeroDocumento")).toString(),
                        anteriores_[0].value(QStringLiteral("CodigoArticulo")).toString(), anterior},
                       nuevo);
    } catch (const std::exception &) {
        // The unit of work is dropped before the message appears, so it is not held open while the
        // user reads it.
        cambioCodigo_.reset();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        Abort();
    }
}

// Concludes a code change begun in Table11BeforePost, then updates the cost price if the new lot
// size can affect it.
void TfOCLIOFER::Table11AfterPost(TDataSet *DataSet)
{
    // Set just when the route code changed. Finalizar waits until here because header and detail
    // rows must change code together; the detail tables are then reread under the new code.
    if (cambioCodigo_) {
        cambioCodigo_->Finalizar();
        cambioCodigo_.reset();
        Table12->Refresh();
        Table13->Refresh();
    }
    const auto lote = [](const QVariant &v) { return ventas::Importe(v); };
    // The lot size matters to the price through preparation time. Going from 10 to 20 updates the
    // cost if some operation of the document has a preparation time above 0; if all are 0, the
    // price is left alone. The old value is converted with Importe so that both sides compare as
    // amounts.
    if (lote(anteriores_[0].value(QStringLiteral("CantidadLote"))) !=
            DataSet->FieldByName(QStringLiteral("CantidadLote"))->AsBCD() &&
        !bd::Fila(QStringLiteral("SELECT TOP 1 NumeroOperacion FROM OPERAUX WHERE NumeroDocumento = ? AND "
                                 "TiempoPreparacionPrev > 0"),
                  {DataSet->FieldByName(QStringLiteral("NumeroDocumento"))->AsString()})
             .isEmpty())
        ActualizarPrecioCostoLinea(false);
    // The standard handling runs last, when the unit of work has been closed and the cost price
    // updated.
    DataSetAfterPostStandard(DataSet);
}

} // namespace qvn
