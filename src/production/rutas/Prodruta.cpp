/*
 * Maintains a production route as one header row in Table1 with lines in three linked tables:
 * operations (Table2), components (Table3) and alternatives to the current operation (Table4). The
 * constructor creates the fields, then the pages with their tables and grids, then the pop-up
 * menu, which needs those grids. A save passes through ValidacionDatosOK, and a refusal is raised
 * with Abort, which the saving code catches quietly. The line handlers share estadoLinea_, the
 * state of the last line posted, and rejillaActiva_, the grid last entered. Deletions run inside a
 * TTransaccion, so that a route or an operation does not go without its dependent rows.
 */
#include "Prodruta.h"

#include "Prodldhr.h"
#include "RutasAuxiliares.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/FormDocumento.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Temas.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QPainter>
#include <QRegularExpression>
#include <production/MDProduccion.h>
#include <quotations/ValidacionRutaAuxiliar.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// A table in dsSetKey counts as being edited too, so the edit buttons and the guards before
// deleting treat a search key being typed like a row being changed. The table must exist: the
// pointer is used without a test.
bool EnEdicionRuta(const TDataSet *Tabla)
{
    const TDataSetState estado = Tabla->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

// The grid columns of an operation from the operation code on (the
// alternatives' grid shows them alone, the set-up time titled "T.Preparc").
QList<TDeclaracionLineas::TColumna> ColumnasOperacion(bool Alternativa)
{
    // CrearPaginas adds one grid column for each entry, in this order, and the value list, where
    // there is one, becomes the column's pick list. The field names must exist in both OPERCION
    // and OPERALT, since the two grids share this list.
    return {
        {"CodigoOperacion", "C.Op"},
        {"TipoOperacion", "Tipo", 0, {QStringLiteral("Interna"), QStringLiteral("Externa")}},
        {"CodigoProceso", "Proceso"},
        {"Descripcion", "Descripción Operación"},
        {"DescripcionAmpliada", "..."},
        {"TiempoPreparacionPrev", Alternativa ? "T.Preparc" : "T.Prep"},
        {"TiempoEjecucionPrev", "T.Ejecución"},
        {"FactorConversionCompra", "Factor"},
        {"CantidadLote", "C.Lote"},
        {"Precio", "Precio"},
        {"UnidadTiempo", "Unidad", 0, {QStringLiteral("P/Hora"), QStringLiteral("Horas")}},
        {"PorcentajeDefectuosas", "%Def"},
        {"OperacionCronometrada", "Crono", 0, ValoresSiNo()},
        {"CodigoOperario", "Operario"},
        {"CodigoUtillaje", "Utillaje"},
        {"CodigoGama", "Gama Control"},
        {"NivelSolapamiento", "N.Solapamiento", 0, ListaValores({"", "Auto", "25", "50", "75", "100"})},
        {"OperacionPERT", "Operación PERT"},
        {"TextoAviso", "Texto Aviso..."},
    };
}

// A name other than OPERCION or OPERALT gets the components' columns. Their order matters: the
// form's constructor reaches CodigoRutaComponente by its position, Items(2), to hide it or change
// its title, so a column put before it would receive those changes instead.
QList<TDeclaracionLineas::TColumna> ColumnasRejilla(const QString &Tabla)
{
    // The operation's number and the "Alt" mark go in front here alone: an alternative takes its
    // number from its operation and has no TieneOpAlt field.
    if (Tabla == u"OPERCION")
        return QList<TDeclaracionLineas::TColumna>{{"NumeroOperacion", "Número"}, {"TieneOpAlt", "Alt"}} +
               ColumnasOperacion(false);
    if (Tabla == u"OPERALT")
        return ColumnasOperacion(true);
    return {{"NumeroSecuencia", "Secuencia"},
            {"CodigoComponente", "Componente"},
            {"CodigoRutaComponente", "Ruta/Versión"},
            {"Descripcion", "Descripción"},
            {"Cantidad", "Cantidad"},
            {"Tipo", "Tipo", 0, ListaValores({"Pieza", "Conjunto", "Desperdicio"})},
            {"ComponenteVariable", "Variable", 0, ValoresSiNo()},
            {"NumeroOperacion", "Op."},
            {"DescuentoManual", "Dto.Manual", 0, {QStringLiteral("NO"), QStringLiteral("SI")}}};
}

// The memo columns edited with their button.
bool ColumnaConBoton(const QString &Campo)
{
    // The same test decides which columns get the ellipsis button in CrearPaginas and which fields
    // DBGridEditButtonClick accepts, so a column added here gets both.
    return Campo == u"DescripcionAmpliada" || Campo == u"CodigoUtillaje" || Campo == u"CodigoGama" ||
           Campo == u"TextoAviso";
}

} // namespace

// While this is empty, ProgramaAlmacen asks which application is running; a value set here, true
// or false, replaces that answer.
std::optional<bool> ProgramaAlmacenForzado;

void CamposPersistentes(TComponent *Owner, TDataSet *Tabla, const QString &NombreTabla)
{
    // Each structure line holds name, type and length separated by "/". A missing part reads as an
    // empty string, so a line without a length gives a field of length 0.
    for (const QString &linea :
         LineasEstructura(GetCamposTablaFromArchivoCfg(NombreTabla, QStringLiteral("IncluirTipo,IncluirLongitud")))) {
        const QStringList campo = linea.split(QLatin1Char('/'));
        new TField(Owner, Tabla, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
    }
}

bool ProgramaAlmacen()
{
    return ProgramaAlmacenForzado ? *ProgramaAlmacenForzado : EsAplicacion(NombreProgramaAlmacen);
}

// Adds a token to a comma-separated list: "Ant:1" with "Sig:3" gives "Ant:1,Sig:3", and an empty
// list gives the token alone.
QString AnadirCondicionPERT(const QString &Condiciones, const QString &Token)
{
    QString texto = Condiciones.trimmed();
    texto = texto.isEmpty() ? Token : texto + u',' + Token;
    // Marks are removed after joining, which can leave neighbouring commas for the loop below to
    // close up.
    texto.remove(u'@');
    // One pass is not enough for longer runs: "Ant:1,,,Sig:3" becomes "Ant:1,,Sig:3" and only the
    // second pass leaves a single comma.
    while (texto.contains(QStringLiteral(",,")))
        texto.replace(QStringLiteral(",,"), QStringLiteral(","));
    return texto;
}

// The form finds its parts by the names given here: the constructor and PageControl1Change ask for
// the pages by name, and Eliminar1RutaClick shows this deletion question. Renaming a page means
// changing those calls as well.
TDeclaracionMaestro DeclaracionRutas()
{
    return TMaestro("fPRODRUTA", "RUTA", "Maestro de Rutas")
        .DimensionEstandar()
        .Tamano(900, 560)
        .MantenerNombreTabla()
        .Clave("CodigoArticulo", "CodigoRuta")
        .SinContador()
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .BarraAcciones("PanelHerramientas")
        .Columna("CodigoArticulo", "Artículo")
        .Columna("DescripcionArticulo", "")
        .Columna("CodigoRuta", "Ruta")
        .Columna("Descripcion", "Descripción")
        .Columna("FechaAprobacion", "F.Aprobación")
        .Columna("Version", "Versión")
        .Columna("Situacion", "Situación",
                 {.Valores = ListaValores({"En Vigor", "Discontinuada"}), .Defecto = "En Vigor"})
        .Columna("SustituyeACodigoRuta", "Sustituye A")
        .Pagina("PagOperaciones", "Operaciones")
        .Pagina("PagComponentes", "Componentes")
        .Pagina("PagOpAlternativas", "Op.Alternativas")
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 300});
}

const TMetaClass &TfPRODRUTA::StaticMetaClass()
{
    // The route's handlers are registered under the standard handlers' names, so a lookup by name
    // such as "pbConformeClick" in this class yields the route's version.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODRUTA"), &TFormMaestro::StaticMetaClass())
                                       .Method(QStringLiteral("pbConformeClick"), &TfPRODRUTA::pbConformeRutaClick)
                                       .Method(QStringLiteral("pbCancelarClick"), &TfPRODRUTA::pbCancelarRutaClick)
                                       .Method(QStringLiteral("Eliminar1Click"), &TfPRODRUTA::Eliminar1RutaClick)
                                       .Method(QStringLiteral("CampoClaveExit"), &TfPRODRUTA::CampoClaveRutaExit)
                                       .Method(QStringLiteral("CampoClaveP1Exit"), &TfPRODRUTA::CampoClaveP1RutaExit);
    return meta;
}

TfPRODRUTA::TfPRODRUTA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    CamposPersistentes(this, Table1, QStringLiteral("RUTA"));
    // The article's description is not stored in RUTA: it is a calculated field, read from
    // ARTICULO by the header's article code whenever the row is calculated.
    new TField(this, Table1, QStringLiteral("DescripcionArticulo"), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    Table1->SetOnCalcFields([](TDataSet *DataSet) {
        DataSet->FieldByName(QStringLiteral("DescripcionArticulo"))
            ->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                                 {DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString()}));
    });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        // The article is read before the standard new-record step runs, so the version below
        // belongs to the article the table showed at that moment.
        const QString articulo = ArticuloActual();
        Table1NewRecord(DataSet);
        // The version is proposed only under version control and with an article known; otherwise
        // the field keeps what the standard step left in it.
        if (MDAlmacen && MDAlmacen->ControlVersion() && !articulo.isEmpty())
            Table1->FieldByName(QStringLiteral("Version"))->SetAsString(MDAlmacen->VersionActual(articulo));
        // The date is stored with no time of day: a null QTime next to a valid date makes Qt use
        // midnight.
        Table1->FieldByName(QStringLiteral("FechaAprobacion"))->SetAsDateTime(QDateTime(Clock::Today(), QTime()));
        // The operations page is hidden in the warehouse program, so it is brought to the front
        // only while its tab can be seen.
        if (TTabSheet *operaciones = Pagina(QStringLiteral("PagOperaciones")); operaciones->TabVisible())
            PageControl1->SetActivePage(operaciones);
    });
    CrearPaginas();
    CrearMenuEmergente();
    // The standard step knows the header's state alone, so the route's own step runs after it and
    // has the last word on the buttons, counting the lines as well.
    DataSource1->SetOnStateChange([this](TComponent *Sender) {
        DataSource1StateChange(Sender);
        DataSourceStateChange();
    });
    pbConforme->SetOnClick([this](TComponent *Sender) { pbConformeRutaClick(Sender); });
    // The button and the menu item share one handler, so cancelling does the same from both
    // places; deletion below is wired in the same way.
    const auto cancelar = [this](TComponent *Sender) { pbCancelarRutaClick(Sender); };
    pbCancelar->SetOnClick(cancelar);
    Item(QStringLiteral("CancelarEdicion1"))->SetOnClick(cancelar);
    const auto eliminar = [this](TComponent *Sender) { Eliminar1RutaClick(Sender); };
    pbEliminar->SetOnClick(eliminar);
    Item(QStringLiteral("Eliminar1"))->SetOnClick(eliminar);
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
    // The buttons are 80 wide and placed 82 apart: Imprimir at 4, Duplicar at 86. The loop leaves
    // x at 168, where the documentation button goes.
    int x = 4;
    for (auto [boton, nombre, titulo, ayuda, click] :
         {std::tuple{&pbImprimir, "pbImprimir", "Imprimir", "Imprimir el documento actual",
                     &TfPRODRUTA::pbImprimirClick},
          std::tuple{&pbDuplicar, "pbDuplicar", "Duplicar", "Duplicar la Ruta actual en otra nueva",
                     &TfPRODRUTA::pbDuplicarClick}}) {
        *boton = Add<TSpeedButton>(Panel3, QString::fromUtf8(nombre), TBounds{x, 4, 80, 25}, [&](TSpeedButton &s) {
            s.SetCaption(QString::fromUtf8(titulo));
            s.SetHint(QString::fromUtf8(ayuda));
        });
        (*boton)->SetOnClick([this, click](TComponent *Sender) { (this->*click)(Sender); });
        x += 82;
    }
    pbDocumentacionElectronica =
        Add<TSpeedButton>(Panel3, QStringLiteral("pbDocumentacionElectronica"), TBounds{x, 4, 25, 25},
                          [](TSpeedButton &s) { s.SetHint(QStringLiteral("Documentación Electrónica")); });
    pbDocumentacionElectronica->SetOnClick([this](TComponent *Sender) { DocumentacionElectronica1Click(Sender); });
    // After the standard steps of each move, the button tells whether the route has documents.
    Table1->SetAfterScroll([this](TDataSet *DataSet) {
        Table1AfterScroll(DataSet);
        // Documents are looked up by the route's whole key joined with "|": article "A1" and route
        // "02" give "A1|02".
        const bool documentos =
            TieneDocumentacionElectronica(QStringLiteral("RUTA"), ArticuloActual() + u'|' + RutaActual());
        pbDocumentacionElectronica->SetGlyph(documentos ? TemaAplicacion().BMPDocElectronicaON
                                                        : TemaAplicacion().BMPDocElectronicaOFF);
    });
    SetOnCreate([this](TComponent *Sender) {
        // The standard creation runs first, so the exits assigned below replace whatever it put on
        // the two key editors.
        FormCreate(Sender);
        // The route's own key exits: the standard route's code is empty.
        EditCodigo->SetOnExit([this](TComponent *S) { CampoClaveRutaExit(S); });
        EditCodigoP1->SetOnExit([this](TComponent *S) { CampoClaveP1RutaExit(S); });
        // The warehouse program works with components alone. The active page is moved as well, so
        // that the form does not open on a page whose tab has just been hidden.
        if (ProgramaAlmacen()) {
            Pagina(QStringLiteral("PagOperaciones"))->SetTabVisible(false);
            Pagina(QStringLiteral("PagOpAlternativas"))->SetTabVisible(false);
            PageControl1->SetActivePage(Pagina(QStringLiteral("PagComponentes")));
        }
        // With this parameter at "SI" the component's route column is hidden; without MDProduccion
        // it stays visible.
        if (MDProduccion && MDProduccion->Parametro(QStringLiteral("UtilizarRutaStdSubniveles")).trimmed() == u"SI")
            DBGridComponentes->Columns().Items(2)->SetVisible(false);
        // Without version control, or without MDAlmacen, the Version field is disabled and the
        // components' column is titled "Ruta" instead of "Ruta/Versión".
        const bool versiones = MDAlmacen && MDAlmacen->ControlVersion();
        if (TControl *version = ControlCampo(QStringLiteral("Version")))
            version->SetEnabled(versiones);
        DBGridComponentes->Columns().Items(2)->Title().SetCaption(versiones ? QStringLiteral("Ruta/Versión")
                                                                            : QStringLiteral("Ruta"));
    });
}

TfPRODRUTA::~TfPRODRUTA()
{
    // The events are disconnected before the controls are destroyed: losing the focus or changing
    // page during the teardown would otherwise call handlers that use tables and editors already
    // on their way out.
    PageControl1->SetOnChange(nullptr);
    for (TQVNDBGrid *rejilla : {DBGridOperaciones, DBGridComponentes, DBGridAlternativas}) {
        rejilla->SetOnExit(nullptr);
        rejilla->SetOnEnter(nullptr);
    }
    if (EditCodigo)
        EditCodigo->SetOnExit(nullptr);
    if (EditCodigoP1)
        EditCodigoP1->SetOnExit(nullptr);
}

void TfPRODRUTA::CrearPaginas()
{
    // Each row describes one page: the table, its page, the names of the grid, table and data
    // source, the master link, and the members that receive the created objects. OPERALT has no
    // master here because DataSource2 does not exist yet when this array is filled.
    const struct
    {
        const char *tabla, *pagina, *rejilla, *tablaForm, *fuente;
        TQVNDataSource *maestro;
        const char *enlace;
        TQVNTable **destino;
        TQVNDataSource **destinoFuente;
        TQVNDBGrid **destinoRejilla;
    } lineas[] = {
        {"OPERCION", "PagOperaciones", "DBGrid1", "Table2", "DataSource2", DataSource1, "CodigoArticulo;CodigoRuta",
         &Table2, &DataSource2, &DBGridOperaciones},
        {"COMPONEN", "PagComponentes", "DBGrid2", "Table3", "DataSource3", DataSource1, "CodigoArticulo;CodigoRuta",
         &Table3, &DataSource3, &DBGridComponentes},
        {"OPERALT", "PagOpAlternativas", "DBGrid3", "Table4", "DataSource4", nullptr,
         "CodigoArticulo;CodigoRuta;NumeroOperacion", &Table4, &DataSource4, &DBGridAlternativas},
    };
    for (const auto &l : lineas) {
        const QString tabla = QString::fromLatin1(l.tabla);
        // The alternatives hang from the operations' data source, which the first pass creates.
        // OPERCION must therefore stay ahead of OPERALT in the array, or the alternatives would be
        // linked to nothing.
        TQVNDataSource *maestro = l.maestro ? l.maestro : DataSource2;
        TQVNTable *t = Add<TQVNTable>(QString::fromLatin1(l.tablaForm), [&](TQVNTable &q) {
            q.SetDatabaseName(AliasDatabase);
            q.SetTableName(tabla);
            q.SetMasterSource(maestro);
            q.SetMasterFields(QString::fromLatin1(l.enlace));
        });
        CamposPersistentes(this, t, tabla);
        *l.destino = t;
        *l.destinoFuente =
            Add<TQVNDataSource>(QString::fromLatin1(l.fuente), [t](TQVNDataSource &d) { d.SetDataSet(t); });
        *l.destinoRejilla = Add<TQVNDBGrid>(Pagina(QString::fromLatin1(l.pagina)), QString::fromLatin1(l.rejilla),
                                            TAlign::alClient, [&](TQVNDBGrid &g) {
                                                g.SetDataSource(*l.destinoFuente);
                                                // The grid's columns are built from the declared
                                                // list, so the captions, pick lists and buttons
                                                // follow ColumnasRejilla without further code here.
                                                for (const auto &c : ColumnasRejilla(tabla)) {
                                                    TColumn *columna = g.Columns().Add();
                                                    columna->SetFieldName(QString::fromUtf8(c.Campo));
                                                    columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
                                                    columna->SetPickList(c.Valores);
                                                    if (ColumnaConBoton(columna->FieldName()))
                                                        columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
                                                }
                                            });
        (*l.destinoFuente)->SetOnStateChange([this](TComponent *) { DataSourceStateChange(); });
        // The position is noted before the insertion moves the table off the current line;
        // TableNewRecord needs it to copy that line when adding with duplication.
        t->SetBeforeInsert([this, t](TDataSet *) {
            if (ModuloDatos)
                posicionDuplicacionLinea_ = ModuloDatos->PosicionActual(t);
        });
        t->SetOnNewRecord([this](TDataSet *DataSet) { TableNewRecord(DataSet); });
        t->SetBeforePost([this](TDataSet *DataSet) { TableBeforePost(DataSet); });
        t->SetAfterPost([this](TDataSet *DataSet) { TableAfterPost(DataSet); });
        TQVNDBGrid *g = *l.destinoRejilla;
        // The components grid keeps its default drawing: it has neither the alternatives mark nor
        // one of the memo columns that DBGridDrawColumnCell paints in its own way.
        if (g != DBGridComponentes)
            g->SetOnDrawColumnCell(
                [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
                    DBGridDrawColumnCell(Sender, Rect, DataCol, Column, State);
                });
        g->SetOnColExit([this](TComponent *Sender) { DBGridColExit(Sender); });
        g->SetOnEnter([this](TComponent *Sender) { DBGridEnter(Sender); });
        g->SetOnKeyDown(
            [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGridKeyDown(Sender, Key, Shift); });
    }
    const auto calculado = [this](TQVNTable *Tabla, const char *Nombre, int Tamano) {
        new TField(this, Tabla, QString::fromLatin1(Nombre), TFieldType::ftString, Tamano, TFieldKind::fkCalculated);
    };
    // Both tables need these two fields because they share calcularOperacion, which fills them by
    // name.
    for (TQVNTable *operaciones : {Table2, Table4}) {
        calculado(operaciones, "DescripcionProceso", 40);
        calculado(operaciones, "NombreOperario", 40);
    }
    calculado(Table2, "TieneOpAlt", 2);
    // The process code has two meanings: in an "Externa" operation it is a supplier number looked
    // up in PROVEEDR, in the others a code of PROCESO.
    const auto calcularOperacion = [](TDataSet *DataSet) {
        const QString proceso = DataSet->FieldByName(QStringLiteral("CodigoProceso"))->AsString().trimmed();
        // Supplier codes are numeric: "12" is looked up as 12, while "AB" or a blank code leaves
        // the description null without a query.
        bool entero = false;
        const int proveedor = proceso.toInt(&entero);
        DataSet->FieldByName(QStringLiteral("DescripcionProceso"))
            ->SetValue(
                DataSet->FieldByName(QStringLiteral("TipoOperacion"))->AsString() == u"Externa"
                    ? (entero ? bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {proveedor})
                              : QVariant())
                    : bd::Valor(QStringLiteral("SELECT Descripcion FROM PROCESO WHERE Codigo = ?"), {proceso}));
        DataSet->FieldByName(QStringLiteral("NombreOperario"))
            ->SetValue(bd::Valor(QStringLiteral("SELECT Nombre FROM OPERARIO WHERE Codigo = ?"),
                                 {DataSet->FieldByName(QStringLiteral("CodigoOperario"))->AsInteger()}));
    };
    Table2->SetOnCalcFields([calcularOperacion](TDataSet *DataSet) {
        calcularOperacion(DataSet);
        // Counts the alternatives by the operation's three key fields. The result is "SI" or an
        // empty string, and the drawing code tests for "SI" to show its mark. The query runs each
        // time a row is calculated.
        const bool alternativas =
            bd::Valor(QStringLiteral("SELECT COUNT(*) FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                     "NumeroOperacion = ?"),
                      {DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                       DataSet->FieldByName(QStringLiteral("CodigoRuta"))->AsString(),
                       DataSet->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger()})
                .toInt() != 0;
        DataSet->FieldByName(QStringLiteral("TieneOpAlt"))
            ->SetAsString(alternativas ? QStringLiteral("SI") : QString());
    });
    Table4->SetOnCalcFields(calcularOperacion);
    // Keeps the operation's values as they were before editing, indexed by field name. The list is
    // emptied first, so it describes the row now being edited and no earlier one.
    Table2->SetBeforeEdit([this](TDataSet *DataSet) {
        DatosAnteriores.clear();
        for (TField *campo : DataSet->FieldList())
            DatosAnteriores.insert(campo->FieldName(), campo->Value());
    });
    // TableAfterPost compares this value with the saved one to learn whether the component's route
    // was changed.
    Table3->SetBeforeEdit([this](TDataSet *DataSet) {
        RutaComponenteAnterior = DataSet->FieldByName(QStringLiteral("CodigoRutaComponente"))->AsString();
    });
    Table2->SetBeforeDelete([this](TDataSet *DataSet) { Table2BeforeDelete(DataSet); });
    // Until the user enters a grid the operations count as active, so the menu handlers have a
    // grid to work on from the start.
    rejillaActiva_ = DBGridOperaciones;
}

void TfPRODRUTA::CrearMenuEmergente()
{
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // The enabled state of the items is worked out each time the menu is about to open, since it
    // depends on the grid and the row current at that moment.
    QObject::connect(PopupMenu1->Menu(), &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(PopupMenu1); });
    // The names carry meaning: the loop below sorts the items by the prefixes "Pegar" and "PERT",
    // and AsignarOperacionPERTClick tells its three items apart by name.
    const struct
    {
        const char *nombre;
        const char *caption;
        void (TfPRODRUTA::*click)(TComponent *);
    } items[] = {
        {"CopiarOperacionesyComponentes1", "&Copiar", &TfPRODRUTA::CopiarOperacionesyComponentes1Click},
        {"PegarOperacionesyComponentes1", "&Pegar Operaciones y Componentes",
         &TfPRODRUTA::PegarOperacionesyComponentes1Click},
        {"PegarOperaciones1", "Pegar O&peraciones", &TfPRODRUTA::PegarOperaciones1Click},
        {"PegarComponentes1", "Pegar C&omponentes", &TfPRODRUTA::PegarComponentes1Click},
        {"PERTOperacionAnteriorIniciada1", "PERT: Operación Anterior Iniciada Requerida",
         &TfPRODRUTA::AsignarOperacionPERTClick},
        {"PERTOperacionAnteriorFinalizada1", "PERT: Operación Anterior Finalizada Requerida",
         &TfPRODRUTA::AsignarOperacionPERTClick},
        {"PERTForzarFinalizacion1", "PERT: Forzar la Finalización de la Operación Siguiente",
         &TfPRODRUTA::AsignarOperacionPERTClick},
        {"GenerarEspecificacionProveedorOperacion", "Generar una Especificación Proveedor-Operación",
         &TfPRODRUTA::GenerarEspecificacionProveedorOperacionClick},
        {"BuscarRutaEnOperaciones1", "Buscar una Ruta en la tabla de Operaciones", &TfPRODRUTA::BuscarRutaEnClick},
        {"BuscarRutaEnComponentes1", "Buscar una Ruta en la tabla de Componentes", &TfPRODRUTA::BuscarRutaEnClick},
    };
    for (const auto &i : items) {
        auto *item = Add<TMenuItem>(QString::fromLatin1(i.nombre));
        item->SetCaption(QString::fromUtf8(i.caption));
        // The method pointer is copied into the closure because this array is gone by the time the
        // user clicks.
        item->SetOnClick([this, click = i.click](TComponent *Sender) { (this->*click)(Sender); });
        PopupMenu1->Add(item);
        // The paste items start disabled. They and the PERT items are kept in lists so that each
        // group can be switched together.
        if (QByteArray(i.nombre).startsWith("Pegar")) {
            item->SetEnabled(false);
            itemsPegar_ << item;
        } else if (QByteArray(i.nombre).startsWith("PERT"))
            itemsPERT_ << item;
    }
    itemEspecificacion_ = Item(QStringLiteral("GenerarEspecificacionProveedorOperacion"));
    for (TQVNDBGrid *rejilla : {DBGridOperaciones, DBGridComponentes, DBGridAlternativas})
        rejilla->SetPopupMenu(PopupMenu1);
}

QString TfPRODRUTA::ArticuloActual() const
{
    return Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
}

QString TfPRODRUTA::RutaActual() const
{
    return Table1->FieldByName(QStringLiteral("CodigoRuta"))->AsString();
}

// The counterpart of TablaDe. A table that is neither Table2 nor Table3 is taken for the
// alternatives, the header included, so it should be called with line tables.
TQVNDBGrid *TfPRODRUTA::RejillaDe(const TDataSet *Tabla) const
{
    return Tabla == Table2 ? DBGridOperaciones : Tabla == Table3 ? DBGridComponentes : DBGridAlternativas;
}

// Maps a grid to its table by identity; any other component yields Table4.
TQVNTable *TfPRODRUTA::TablaDe(const TComponent *Rejilla) const
{
    return Rejilla == DBGridOperaciones ? Table2 : Rejilla == DBGridComponentes ? Table3 : Table4;
}

// A line being edited edits the route as much as its header does.
void TfPRODRUTA::DataSourceStateChange()
{
    // The test is needed because a data source can report a change while CrearPaginas is still at
    // work, and EnEdicionRuta uses its table directly.
    if (Table2 && Table3 && Table4)
        ConfigurarBotonesEdicion(EnEdicionRuta(Table1) || EnEdicionRuta(Table2) || EnEdicionRuta(Table3) ||
                                 EnEdicionRuta(Table4));
}

// ---- key, saving and cancelling --------------------------------------------------------

void TfPRODRUTA::CampoClaveP1RutaExit(TComponent *)
{
    // When the user leaves the field in order to cancel, the row is dropped without validating, so
    // an incomplete key does not hold them back.
    if (SaliendoPorCancelar()) {
        Table1->Cancel();
        return;
    }
    if (Table1->State() != TDataSetState::dsInsert && Table1->State() != TDataSetState::dsEdit)
        return;
    // Leaving the article blank gives up the edit. Abort then stops whatever was to follow the
    // exit, with no message.
    if (EditCodigoP1->text().trimmed().isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    // The focus goes back to the article before Abort is raised, since nothing after it runs.
    if (!ValidacionDatosOK(EditCodigoP1)) {
        EditCodigoP1->SetFocus();
        Abort();
    }
}

void TfPRODRUTA::CampoClaveRutaExit(TComponent *)
{
    if (SaliendoPorCancelar() || !EnEdicionRuta(Table1))
        return;
    // Both keys blank means that nothing was typed, so the row is dropped. An article with a blank
    // route code goes on to the validation, as that is the key of the standard route.
    if (EditCodigoP1->text().trimmed().isEmpty() && EditCodigo->text().trimmed().isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    if (!ValidacionDatosOK(EditCodigo))
        Abort();
    // A new row goes on to the duplicate check even if nothing else was typed; an existing row
    // left unmodified has nothing to look up.
    if (Table1->State() != TDataSetState::dsInsert && !Table1->Modified())
        return;
    const bool existe = bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND "
                                                "CodigoRuta = ?"),
                                 {ArticuloActual(), RutaActual()})
                            .size() > 0;
    // The duplicate matters for a new row alone, since an existing one finds itself. The user is
    // warned and taken back to the code, and the row stays in insert so that another can be typed.
    if (existe && Table1->State() == TDataSetState::dsInsert) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        EditCodigo->SetFocus();
    }
}

void TfPRODRUTA::ComprobarRegistro()
{
    // Abort turns a failed check into a refusal the caller cannot pass over; the validation is run
    // on the header table.
    if (!ValidacionDatosOK(Table1))
        Abort();
}

void TfPRODRUTA::GrabarDatos(TDataSet *Sender)
{
    // The state is read before posting because Post and Cancel change it, and the choice of
    // message below depends on what it was. A table in dsSetKey has nothing to post and is left
    // alone.
    const TDataSetState estado = Sender->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        Sender->Post();
    } catch (const EAbort &) {
        // A check refused it and said why: the row stays in edit.
    } catch (...) {
        // An error other than Abort discards the typed changes, so the row does not remain locked
        // in edit. This handler must stay after the one for EAbort, which keeps the changes for
        // correction.
        Sender->Cancel();
        MensajeAviso(estado == TDataSetState::dsEdit
                         ? QStringLiteral("¡ Imposible modificar el registro. Es posible que esté siendo modificado "
                                          "por otro usuario. !")
                         : QStringLiteral("¡ El registro no ha sido grabado !"));
    }
}

void TfPRODRUTA::pbConformeRutaClick(TComponent *)
{
    if (!ValidacionDatosOK(nullptr))
        return;
    // The alternatives go first: posting Table2 refreshes Table4 in TableAfterPost, which should
    // not meet an alternative still being edited. GrabarDatos handles a refused post itself, so
    // the tables after it are still tried.
    for (TQVNTable *tabla : {Table4, Table2, Table3, Table1})
        GrabarDatos(tabla);
}

void TfPRODRUTA::pbCancelarRutaClick(TComponent *)
{
    // Lines are cancelled before the rows they hang from, the alternatives before their operation
    // and the header last, so no line is still in edit when its master row goes back.
    for (TQVNTable *tabla : {Table4, Table3, Table2, Table1})
        tabla->Cancel();
}

// ---- lines --------------------------------------------------------------------------------

void TfPRODRUTA::TableNewRecord(TDataSet *DataSet)
{
    // The cast relies on this handler being attached to the three tables that CrearPaginas creates
    // as TQVNTable.
    auto *tabla = static_cast<TQVNTable *>(DataSet);
    // The new line takes the article and route from the header row, which ties it to the route
    // being shown.
    for (const char *campo : {"CodigoArticulo", "CodigoRuta"})
        DataSet->FieldByName(QString::fromLatin1(campo))
            ->SetValue(Table1->FieldByName(QString::fromLatin1(campo))->Value());
    // Without MDProduccion the parameters read as empty strings, so the fields filled from them
    // start blank instead of failing.
    const auto parametro = [](const char *Nombre) {
        return MDProduccion ? MDProduccion->Parametro(QString::fromLatin1(Nombre)).trimmed() : QString();
    };
    if (tabla == Table2) {
        // Operations are numbered in steps of 1, and the first number is 1 when there is no
        // ModuloDatos to count them.
        DataSet->FieldByName(QStringLiteral("NumeroOperacion"))
            ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Table2, 1) : 1);
        DataSet->FieldByName(QStringLiteral("TipoOperacion"))->SetAsString(QStringLiteral("Interna"));
        // These three names serve both as field and as production parameter, so the default for
        // each field is the parameter of the same name.
        for (const char *campo : {"UnidadTiempo", "OperacionCronometrada", "OperacionPERT"})
            DataSet->FieldByName(QString::fromLatin1(campo))->SetAsString(parametro(campo));
    } else if (tabla == Table3) {
        // Component sequences advance by the configured interval, 10 if MDProduccion is missing.
        // Without ModuloDatos the interval itself becomes the number, so that first line would be
        // 10.
        const int intervalo = MDProduccion ? MDProduccion->IntervaloSecuencia() : 10;
        DataSet->FieldByName(QStringLiteral("NumeroSecuencia"))
            ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Table3, intervalo) : intervalo);
        DataSet->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Pieza"));
        DataSet->FieldByName(QStringLiteral("ComponenteVariable"))->SetAsString(QStringLiteral("NO"));
        DataSet->FieldByName(QStringLiteral("DescuentoManual"))->SetAsString(parametro("DescuentoManual"));
        DataSet->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(1);
        // Consumed at the route's first operation, or at none.
        DataSet->FieldByName(QStringLiteral("NumeroOperacion"))
            ->SetValue(bd::Valor(QStringLiteral("SELECT ISNULL(MIN(NumeroOperacion), 0) FROM OPERCION WHERE "
                                                "CodigoArticulo = ? AND CodigoRuta = ?"),
                                 {ArticuloActual(), RutaActual()})
                           .toInt());
    } else {
        // An alternative starts as a copy of its operation.
        TModuloDatos::CopiaCamposCoincidentes(Table2, Table4, QString());
        DataSet->FieldByName(QStringLiteral("NumeroOperacion"))
            ->SetValue(Table2->FieldByName(QStringLiteral("NumeroOperacion"))->Value());
        // The line number is set after the copy, so that it is the alternative's own count within
        // the operation and not a copied value.
        DataSet->FieldByName(QStringLiteral("Linea"))
            ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Table4, 1) : 1);
    }
    // Adding with duplication: the line's other values from the line it was added at (its keys stay).
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(tabla, posicionDuplicacionLinea_);
    // estadoLinea_ still holds the state of the last line posted. When that was an insertion, as
    // in continuous entry, the cursor returns to the first column for the next line.
    if (estadoLinea_ == TDataSetState::dsInsert)
        RejillaDe(DataSet)->SetSelectedIndex(0);
}

void TfPRODRUTA::DBGridDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                      TGridDrawState State)
{
    // A column without a field, or a sender that is not a grid, leaves nothing to paint.
    TField *campo = Column ? Column->Field() : nullptr;
    auto *rejilla = dynamic_cast<TDBGrid *>(Sender);
    if (!campo || !rejilla)
        return;
    const QString nombre = campo->FieldName();
    TCanvas &canvas = rejilla->Canvas();
    if (nombre == u"TieneOpAlt") {
        // An operation with alternatives shows the information mark alone.
        canvas.FillRect(Rect);
        // The mark is centred vertically: in a row 20 high, a mark 16 high is drawn 2 below the
        // top. It needs both a painter and a loaded image; otherwise the cell stays blank.
        const QPixmap &marca = TemaAplicacion().BMPInformacion;
        if (campo->AsString() == u"SI" && canvas.Painter() && !marca.isNull())
            canvas.Painter()->drawPixmap(Rect.left() + 2, Rect.top() + (Rect.height() - marca.height()) / 2, marca);
        return;
    }
    // Every field but these three gets the standard drawing. DescripcionAmpliada has a button as
    // well, yet its text is painted normally.
    if (nombre != u"CodigoGama" && nombre != u"CodigoUtillaje" && nombre != u"TextoAviso") {
        DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        return;
    }
    // The memo's first line in grey, "..." telling there are more.
    const QStringList lineas = campo->AsString().split(QRegularExpression(QStringLiteral("\r\n|\n")));
    // Splitting yields at least one piece even for an empty memo, so first() has a value.
    // "Uno\r\nDos" is shown as "Uno...", and a single line without the dots.
    const QString texto = lineas.first() + (lineas.size() > 1 ? QStringLiteral("...") : QString());
    // The canvas is shared with the cells painted afterwards, so the font colour is saved here and
    // put back once the text is drawn.
    const QColor antes = canvas.Font().Color();
    canvas.Font().SetColor(Qt::gray);
    canvas.TextRect(Rect, Rect.left() + 2, Rect.top() + 2, texto);
    canvas.Font().SetColor(antes);
}

void TfPRODRUTA::TableBeforePost(TDataSet *DataSet)
{
    // The state is noted now because the table is no longer in edit or insert once the post is
    // over. TableAfterPost and TableNewRecord read it to tell a new line from a changed one.
    estadoLinea_ = DataSet->State();
    if (!ValidacionDatosOK(DataSet))
        Abort();
    DataSetBeforePostStandard(DataSet);
}

void TfPRODRUTA::TableAfterPost(TDataSet *DataSet)
{
    DataSetAfterPostStandard(DataSet);
    // The general update is offered when an existing component line was saved with another route.
    // A new line does not ask, since there is no earlier route to compare.
    if (DataSet == Table3 && estadoLinea_ == TDataSetState::dsEdit &&
        Table3->FieldByName(QStringLiteral("CodigoRutaComponente"))->AsString() != RutaComponenteAnterior)
        ActualizarRutaComponente();
    // The alternatives hang from the operation just saved, so they are read again under its
    // present key.
    if (DataSet == Table2)
        TModuloDatos::RefrescarTabla(Table4);
    // Continuous entry: a new line follows a new line.
    if (estadoLinea_ == TDataSetState::dsInsert) {
        // Sets the three grids back to their first column, so entry of the next line starts at the
        // left.
        for (TQVNDBGrid *rejilla : {DBGridOperaciones, DBGridComponentes, DBGridAlternativas})
            rejilla->SetSelectedIndex(0);
        // Append runs TableNewRecord for the next line while estadoLinea_ still says dsInsert. The
        // chain goes on with each new line saved and ends when the user cancels the empty one.
        DataSet->Append();
    }
}

// Only rows of the component's own kind change: a sub-assembly names a
// route of it, any other kind a version.
void TfPRODRUTA::ActualizarRutaComponente()
{
    // "NO" is passed as the default, and an answer other than "SI" leaves the remaining rows as
    // they are; the line just saved keeps its new route either way.
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Ha cambiado la ruta/versión, desea realizar una actualización general?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    const QString componente = Table3->FieldByName(QStringLiteral("CodigoComponente"))->AsString();
    // ISNULL brings rows with no type into the second group; a plain comparison with NULL would
    // leave them out. The same condition goes into the update and the count, so both speak of the
    // same rows.
    const QString tipo = Table3->FieldByName(QStringLiteral("Tipo"))->AsString() == u"Conjunto"
                             ? QStringLiteral(" AND Tipo = 'Conjunto'")
                             : QStringLiteral(" AND ISNULL(Tipo, '') <> 'Conjunto'");
    QVariant registros;
    {
        // The update reaches the component's rows in the routes of every article, not just this
        // one. The inner block closes the unit of work before the result is shown and the table
        // read again.
        TTransaccion transaccion;
        try {
            bd::Ejecutar(QStringLiteral("UPDATE COMPONEN SET CodigoRutaComponente = ? WHERE CodigoComponente = ?") +
                             tipo,
                         {Table3->FieldByName(QStringLiteral("CodigoRutaComponente"))->AsString(), componente});
            // The count is of the rows that now match, including those that already had this
            // route, so it can exceed the number whose value really changed.
            registros = bd::Valor(QStringLiteral("SELECT COUNT(*) FROM COMPONEN WHERE CodigoComponente = ?") + tipo,
                                  {componente});
            if (!transaccion.Finalizar())
                return;
        } catch (const std::exception &e) {
            MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
            return;
        }
    }
    MensajeAviso(registros.toString() + QStringLiteral(" Registros Actualizados "));
    TModuloDatos::RefrescarTabla(Table3);
}

void TfPRODRUTA::Table2BeforeDelete(TDataSet *DataSet)
{
    // The alternatives are deleted before their operation. If that fails, Abort prevents the
    // operation's own deletion, so it does not disappear while its alternatives remain.
    try {
        bd::Ejecutar(QStringLiteral("DELETE FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                    "NumeroOperacion = ?"),
                     {DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                      DataSet->FieldByName(QStringLiteral("CodigoRuta"))->AsString(),
                      DataSet->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger()});
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error eliminando el registro: ") + ArticuloActual() +
                     QStringLiteral("/") + RutaActual() + QStringLiteral("!"));
        Abort();
    }
    DataSetBeforeDeleteStandard(DataSet);
}

void TfPRODRUTA::DBGridColExit(TComponent *Sender)
{
    // An invalid value stops the move to another column, because Abort interrupts the exit.
    if (!ValidacionDatosOK(Sender))
        Abort();
}

void TfPRODRUTA::DBGridEnter(TComponent *Sender)
{
    // The header is saved before work on the lines begins, since they take their key from it.
    // GrabarDatos keeps a refused header in edit for the user to correct.
    if (EnEdicionRuta(Table1))
        GrabarDatos(Table1);
    if (auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender)) {
        rejillaActiva_ = rejilla;
        // The cursor starts at the first column whenever a grid is entered. rejillaActiva_ stays
        // set while the pop-up menu is open, which is how its handlers know the grid.
        rejilla->SetSelectedIndex(0);
    }
}

// Ctrl+Delete deletes the line, an operation with its alternatives, as one unit of work.
void TfPRODRUTA::DBGridKeyDown(TComponent *Sender, Word &Key, TShiftState Shift)
{
    // The shift state must be Ctrl alone; Ctrl+Shift+Delete is left to the grid.
    if (Key != vk::VK_DELETE || Shift != TShiftState(ssCtrl))
        return;
    // The key is consumed here so that the grid does not act on Ctrl+Delete as well and delete the
    // row a second time.
    Key = 0;
    TQVNTable *tabla = TablaDe(Sender);
    // The confirmation comes last, so the user is not asked about a line that is in edit, does not
    // exist or may not be changed.
    if (EnEdicionRuta(tabla) || tabla->IsEmpty() || !ModificacionAutorizada(this) ||
        !Confirmado(QStringLiteral("¿ Está seguro de querer eliminar la linea ?")))
        return;
    bool eliminada = false;
    try {
        // Deleting an operation also runs Table2BeforeDelete, so its alternatives go in this same
        // unit of work. The flag becomes true only if Finalizar reports success; an exception
        // leaves it false.
        TTransaccion transaccion;
        tabla->Delete();
        eliminada = transaccion.Finalizar();
    } catch (const EAbort &) {
        // Abort means the deletion was refused by a handler, such as Table2BeforeDelete, which has
        // already shown its message; a second one is not added.
        TModuloDatos::RefrescarTabla(tabla);
        return;
    } catch (...) {
    }
    if (!eliminada) {
        TModuloDatos::RefrescarTabla(tabla);
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
    }
}

void TfPRODRUTA::PageControl1Change(TComponent *)
{
    const bool operaciones = EnEdicionRuta(Table2);
    // Leaving the page with an operation or a component in edit is not allowed. The change has
    // already happened when this event arrives, so the page is put back afterwards; with both in
    // edit, the operations page is chosen.
    if (!operaciones && !EnEdicionRuta(Table3))
        return;
    MensajeAviso(QStringLiteral("¡Debe terminar la edición antes de cambiar de carpeta!"));
    PageControl1->SetActivePage(
        Pagina(operaciones ? QStringLiteral("PagOperaciones") : QStringLiteral("PagComponentes")));
}

// ---- searches ---------------------------------------------------------------------------

namespace {

// The chosen row's key values; empty when the search was cancelled.
QStringList ClaveElegida(const QString &Tabla, const QString &Opciones = {})
{
    // With no search service the result is the same empty list as for a cancelled search, so the
    // callers need a single test.
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = !busqueda            ? QVariant()
                             : Opciones.isEmpty() ? busqueda->BuscarDato(Tabla, 0, {})
                                                  : busqueda->BuscarDatoConOpciones(Tabla, Opciones);
    return elegido.isNull() ? QStringList() : elegido.toStringList();
}

// The table's row put in edit; false when it cannot be (another user holds it).
bool FilaEnEdicion(TQVNTable *Tabla)
{
    // Edit can fail when the row is locked, and that failure becomes a false result so each caller
    // decides whether to warn. A table already in edit is left as it is, keeping its typed values.
    try {
        if (!EnEdicionRuta(Tabla))
            Tabla->Edit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

void TfPRODRUTA::DBGridDblClick(TComponent *Sender)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    TField *campo = rejilla ? rejilla->SelectedField() : nullptr;
    if (!campo)
        return;
    TQVNTable *tabla = TablaDe(rejilla);
    // The row is put in edit before the search opens, so a locked row is reported before the user
    // spends time choosing a value.
    if (!FilaEnEdicion(tabla)) {
        MensajeAviso(QStringLiteral("¡El registro está bloqueado por otro usuario!"));
        return;
    }
    const QString nombre = campo->FieldName();
    QString busqueda, opciones;
    // Among the components' columns the component code alone has a search, in ARTICULO. In the
    // other columns the row simply remains in edit.
    if (rejilla == DBGridComponentes)
        busqueda = nombre == u"CodigoComponente" ? QStringLiteral("ARTICULO") : QString();
    else if (nombre == u"CodigoOperacion")
        busqueda = QStringLiteral("CODIGOOP");
    else if (nombre == u"CodigoProceso") {
        // An internal operation searches the processes, any other the suppliers, in step with how
        // calcularOperacion reads the same code.
        const bool interna = EsOperacionInterna(tabla->FieldByName(QStringLiteral("TipoOperacion"))->AsString());
        busqueda = interna ? QStringLiteral("PROCESO") : QStringLiteral("PROVEEDR");
        // In the operations grid the process search receives the present code as its starting
        // value and shows code and description. The alternatives use the search without options.
        if (interna && rejilla == DBGridOperaciones)
            opciones = QStringLiteral("DatoABuscarPorDefecto=") + campo->AsString() +
                       QStringLiteral("\r\nCamposVisibles=Codigo,Descripcion");
    } else if (nombre == u"CodigoOperario")
        busqueda = QStringLiteral("OPERARIO");
    else if (nombre == u"CodigoGama")
        busqueda = QStringLiteral("GCNTROL");
    else if (nombre == u"CodigoUtillaje")
        busqueda = QStringLiteral("UTILLAJE");
    if (busqueda.isEmpty())
        return;
    // An empty key means that the search was cancelled, and the field keeps its value; otherwise
    // the first key value is taken without surrounding blanks.
    const QStringList clave = ClaveElegida(busqueda, opciones);
    if (!clave.isEmpty())
        campo->SetAsString(clave.first().trimmed());
}

void TfPRODRUTA::DBGridEditButtonClick(TComponent *Sender)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    TField *campo = rejilla ? rejilla->SelectedField() : nullptr;
    if (!campo || !ColumnaConBoton(campo->FieldName()))
        return;
    TQVNTable *tabla = TablaDe(rejilla);
    if (!FilaEnEdicion(tabla))
        return;
    const QString nombre = campo->FieldName();
    // The title names the operation and the text being edited, for example "Operación 10 -
    // Utillajes". A field not named here is the extended description.
    const QString titulo = QStringLiteral("Operación ") +
                           tabla->FieldByName(QStringLiteral("NumeroOperacion"))->AsString() +
                           (nombre == u"CodigoGama"       ? QStringLiteral(" - Gamas de Control")
                            : nombre == u"CodigoUtillaje" ? QStringLiteral(" - Utillajes")
                            : nombre == u"TextoAviso"     ? QStringLiteral(" - Texto de Aviso")
                                                          : QStringLiteral(" - Descripción Ampliada"));
    // An empty warning starts from a default heading, and the editor is opened with the cursor at
    // the end so that the user types below it.
    if (nombre == u"TextoAviso" && campo->AsString().isEmpty())
        campo->SetAsString(QStringLiteral("Aviso por Defecto:\r\n\r\n"));
    // Control ranges and tooling can be picked from their tables inside the text editor; the other
    // two texts are typed freely and pass no search.
    const QString busqueda = nombre == u"CodigoGama"       ? QStringLiteral("GCNTROL;0")
                             : nombre == u"CodigoUtillaje" ? QStringLiteral("UTILLAJE;0")
                                                           : QString();
    campo->SetAsString(VisualizarAsignarCampoTexto(
        tabla, titulo, nombre, nombre == u"TextoAviso" ? QStringLiteral("CursorAlFinal") : QString(), busqueda));
}

void TfPRODRUTA::BuscarDatosEdit(TComponent *Sender)
{
    // The special searches serve for typing the key of a new route. With an existing row, or from
    // another control, the standard search applies.
    if (Table1->State() != TDataSetState::dsInsert || (Sender != EditCodigoP1 && Sender != EditCodigo)) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    const QStringList clave =
        ClaveElegida(Sender == EditCodigoP1 ? QStringLiteral("ARTICULO") : QStringLiteral("RUTA"));
    if (clave.isEmpty())
        return;
    // A RUTA row has a key of two values, article and route, so the route code is the second one.
    // For "A1" and "02" the field receives "02", and the article already typed is left alone.
    if (Sender == EditCodigoP1)
        Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(clave.first().trimmed());
    else
        Table1->FieldByName(QStringLiteral("CodigoRuta"))->SetAsString(clave.value(1).trimmed());
}

// ---- deleting a route ------------------------------------------------------------------

// The route goes with its operations, components and alternatives in one
// unit of work, or nothing goes. Inside another open unit of work only the
// header would go with the caller's: refused.
void TfPRODRUTA::Eliminar1RutaClick(TComponent *)
{
    // With the header in edit or no route shown there is nothing to delete, so this returns before
    // asking for permission or confirmation.
    if (EnEdicionRuta(Table1) || Table1->IsEmpty())
        return;
    if (!ModificacionAutorizada(this) || !Confirmado(Declaracion().PreguntaEliminacion))
        return;
    if (TransaccionIniciada || TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !"));
        return;
    }
    // The result is kept outside the block so that the unit of work is closed before the tables
    // are read again below.
    bool completada = false;
    {
        TTransaccion transaccion;
        try {
            // Delete and Finalizar must both succeed for the flag to become true. An Abort is not
            // reported here, but it leaves the flag false, so the general message below still
            // appears.
            Table1->Delete();
            completada = transaccion.Finalizar();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MensajeAviso(QStringLiteral("¡Se ha producido un error eliminando el registro: ") + ArticuloActual() +
                         u'/' + RutaActual() + QStringLiteral("!") + QStringLiteral(" Motivo: ") +
                         QString::fromUtf8(e.what()));
        }
    }
    if (!completada) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        TModuloDatos::RefrescarTabla(Table1);
    }
    // The operations and components are read again whatever the outcome, so the grids show what
    // the database holds now.
    TModuloDatos::RefrescarTabla(Table2);
    TModuloDatos::RefrescarTabla(Table3);
}

void TfPRODRUTA::ComprobarEliminacion()
{
    // The three line tables are emptied by the route's key with direct statements, so their
    // per-line handlers such as Table2BeforeDelete do not run. An error is not caught here and
    // reaches the caller, so the deletion does not pass as done.
    for (const char *tabla : {"OPERCION", "COMPONEN", "OPERALT"})
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla) +
                         QStringLiteral(" WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                     {ArticuloActual(), RutaActual()});
}

// ---- pop-up menu ---------------------------------------------------------------------------

void TfPRODRUTA::PopupMenu1Popup(TComponent *)
{
    // The warehouse program has no operations page, so the two items that paste operations are
    // turned off each time the menu opens, even if something enabled them meanwhile. Pasting
    // components is left as it was.
    const bool almacen = ProgramaAlmacen();
    if (almacen)
        for (TMenuItem *item :
             {Item(QStringLiteral("PegarOperacionesyComponentes1")), Item(QStringLiteral("PegarOperaciones1"))})
            item->SetEnabled(false);
    // Operations and alternatives both have the OperacionPERT field, which is what the PERT items
    // write to; components have none.
    const bool operaciones = rejillaActiva_ == DBGridOperaciones || rejillaActiva_ == DBGridAlternativas;
    for (TMenuItem *item : itemsPERT_)
        item->SetEnabled(operaciones && !almacen);
    // A supplier specification needs an external operation under the cursor. The empty table is
    // ruled out before the field is read.
    itemEspecificacion_->SetEnabled(rejillaActiva_ == DBGridOperaciones && !Table2->IsEmpty() &&
                                    Table2->FieldByName(QStringLiteral("TipoOperacion"))->AsString() == u"Externa");
}

void TfPRODRUTA::AsignarOperacionPERTClick(TComponent *Sender)
{
    if (rejillaActiva_ != DBGridOperaciones && rejillaActiva_ != DBGridAlternativas)
        return;
    // One handler serves the three PERT items and takes the token from the sender's name; a name
    // other than the first two, or no sender, gives "Sig:3".
    const QString nombre = Sender ? Sender->Name() : QString();
    const QString token = nombre == u"PERTOperacionAnteriorIniciada1"     ? QStringLiteral("Ant:1")
                          : nombre == u"PERTOperacionAnteriorFinalizada1" ? QStringLiteral("Ant:3")
                                                                          : QStringLiteral("Sig:3");
    TQVNTable *tabla = TablaDe(rejillaActiva_);
    // If the row cannot be put in edit the handler ends here with nothing written.
    try {
        tabla->Edit();
    } catch (const std::exception &) {
        return;
    }
    TField *pert = tabla->FieldByName(QStringLiteral("OperacionPERT"));
    // The token is added to the conditions already there: "Ant:1" with "Sig:3" becomes
    // "Ant:1,Sig:3". The row stays in edit, so the change is saved or cancelled with the rest of
    // the line.
    pert->SetAsString(AnadirCondicionPERT(pert->AsString(), token));
}

void TfPRODRUTA::pbImprimirClick(TComponent *)
{
    // Both ends of the range get the same article and route, which narrows the listing to the
    // current route. They must be set before the listing form is opened below.
    ArticuloRutaDesde = ArticuloRutaHasta = ArticuloActual();
    CodigoRutaDesde = CodigoRutaHasta = RutaActual();
    AbrirProgramaAutorizado(QStringLiteral("Listado de Rutas"), QStringLiteral("fPRODLDHR"), QStringLiteral("Create"));
}

} // namespace qvn
