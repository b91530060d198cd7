// The article master's detail tables: each grid on its page, kept on the
// current article, the rows a cancelled new article leaves behind, the
// deletion of the article's rows and the duplication of an article.
#include "Almaarti.h"

#include "MDAlmacen.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <utility>

namespace qvn {

namespace {

// Besides naming the table for lookups, this text is stored as data: SPECTECD and GRANTAB rows
// carry it in NombreTabla. Changing it would cut existing rows off from the ranges, deletions and
// copies that match on it.
const QString NombreTablaArticulo = QStringLiteral("ARTICULO");

// One column of a detail grid. The texts are plain pointers that rejilla converts to QString, so
// the literals used in CrearDetalles are enough.
struct TColumnaDetalle
{
    const char *Campo, *Titulo;
    QStringList Valores = {};
    int Ancho = 0; // pixels; the field's own when 0
};

// A field that tabla adds after the stored columns; the table's OnCalcFields handler gives it its
// value. The numeric ones declare a Longitud of 0.
struct TCampoCalculado
{
    const char *Nombre;
    TFieldType Tipo;
    int Longitud;
};

// The tables whose rows are the article's and the column that names it.
const struct
{
    // Both EliminarDetallesArticulo and pbDuplicarClick walk this list, so a table added here is
    // deleted with its article and also copied on duplication. Tables keyed by NombreTabla plus
    // ClaveTabla do not fit the single column and are handled apart in both places.
    const char *Tabla, *Columna;
} TablasArticulo[] = {
    {"DESARTIC", "CodigoArticulo"}, {"ALMACEN", "CodigoArticulo"},  {"TARIFA", "CodigoArticulo"},
    {"EQVARTIC", "CodigoArticulo"}, {"ECOARTIC", "CodigoArticulo"},
};

} // namespace

// ---- the tables and their grids ----------------------------------------------

void TfALMAARTI::CrearDetalles()
{
    // A table with calculated fields keeps its columns as persistent fields,
    // with the types and sizes of the structure file.
    const auto tabla = [this](const char *Nombre, const char *Tabla,
                              std::initializer_list<TCampoCalculado> Calculados) {
        auto *t = Add<TQVNTable>(QString::fromUtf8(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromUtf8(Tabla));
        });
        // With an empty list no field objects are created here. With calculated fields the stored
        // columns have to be created too, or the table would show the calculated ones alone.
        if (Calculados.size() > 0) {
            for (const QString &linea : LineasEstructura(GetCamposTablaFromArchivoCfg(
                     QString::fromUtf8(Tabla), QStringLiteral("IncluirTipo,IncluirLongitud")))) {
                // Each line reads name/type/length: "A/B/10" makes field A, of the type named B,
                // with size 10. A missing length converts to 0.
                const QStringList campo = linea.split(QLatin1Char('/'));
                new TField(this, t, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
            }
            for (const TCampoCalculado &c : Calculados)
                (new TField(this, t, QString::fromUtf8(c.Nombre), c.Tipo, c.Longitud, TFieldKind::fkCalculated))
                    ->SetReadOnly(true);
        }
        // The rows entered under a new article are this window's own.
        t->SetAfterPost([this](TDataSet *DataSet) {
            // The standard handling runs first, then the row's table and position are noted, but
            // only while the article itself is still being inserted. Rows posted under a saved
            // article are not noted, so cancelling an edit of that article does not delete them.
            DataSetAfterPostStandard(DataSet);
            if (Table1->State() == TDataSetState::dsInsert && ModuloDatos)
                detallesInsertados_.append(
                    {TModuloDatos::NombreTablaDataSet(DataSet), ModuloDatos->PosicionActual(DataSet)});
        });
        return t;
    };
    const auto fuente = [this](const char *Nombre, TQVNTable *Tabla) {
        return Add<TQVNDataSource>(QString::fromUtf8(Nombre), [Tabla](TQVNDataSource &d) { d.SetDataSet(Tabla); });
    };
    const int ancho = Declaracion().Ancho - 40;
    // A grid under the page's fields, with its title above it, down to the page's foot.
    const auto rejilla = [&, this](const char *Pagina, const char *Nombre, const char *Titulo, TQVNDataSource *Fuente,
                                   std::initializer_list<TColumnaDetalle> Columnas, int Alto = 0) {
        TTabSheet *pagina = this->Pagina(QString::fromUtf8(Pagina));
        int y = FinPagina(QString::fromUtf8(Pagina));
        if (*Titulo) {
            // The label takes the grid's name without its first six characters, so
            // DBGridEqArticulo gives EqArticulo. Grids with an empty title get no label and start
            // 20 pixels higher.
            Etiqueta(pagina, QString::fromUtf8(Nombre).mid(6), TBounds{8, y, 400, 17}, QString::fromUtf8(Titulo));
            y += 20;
        }
        // An explicit Alto wins; otherwise the grid fills the form's height less 140 and its own
        // top, with a floor of 80. For a height of 600, a top of 100 gives 360, while a top of 420
        // would leave 40 and so gives 80.
        const int alto = Alto ? Alto : std::max(80, Declaracion().Alto - 140 - y);
        return Add<TQVNDBGrid>(pagina, QString::fromUtf8(Nombre), TBounds{8, y, ancho, alto}, [&](TQVNDBGrid &g) {
            g.SetDataSource(Fuente);
            g.SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
            for (const TColumnaDetalle &c : Columnas) {
                TColumn *columna = g.Columns().Add();
                columna->SetFieldName(QString::fromUtf8(c.Campo));
                columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
                columna->SetPickList(c.Valores);
                if (c.Ancho)
                    columna->SetWidth(c.Ancho);
            }
        });
    };

    Almacen = tabla("Almacen", "ALMACEN", {{"StockExistencias", TFieldType::ftFloat, 0}});
    // The position is taken before the insert begins, while the cursor is still on the existing
    // row.
    Almacen->SetBeforeInsert([this](TDataSet *) {
        PosicionRegistroDuplicacion = ModuloDatos ? ModuloDatos->PosicionActual(Almacen) : QString();
    });
    Almacen->SetOnNewRecord(
        [this](TDataSet *) { Almacen->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoActual()); });
    Almacen->SetOnCalcFields([this](TDataSet *DataSet) { AlmacenCalcFields(DataSet); });
    DSAlmacen = fuente("DSAlmacen", Almacen);
    DBGridAlmacenes = rejilla("PaginaAlmacenes", "DBGridAlmacenes", "", DSAlmacen,
                              {{"CodigoAlmacen", "AL"},
                               {"Ubicacion", "Ubicación"},
                               {"StockExistencias", "Stock"},
                               {"StockMinimo", "Stock Mínimo"},
                               {"PuntoPedido", "P.Pedido"},
                               {"StockMaximo", "Stock Máximo"},
                               {"LoteMinimo", "Lote Mínimo"},
                               {"LoteOptimo", "Lote Óptimo"}});

    Tarifa = tabla("Tarifa", "TARIFA", {});
    Tarifa->SetBeforeInsert([this](TDataSet *DataSet) { TarifaBeforeInsert(DataSet); });
    Tarifa->SetOnNewRecord([this](TDataSet *DataSet) { TarifaNewRecord(DataSet); });
    DSTarifa = fuente("DSTarifa", Tarifa);
    {
        const int y = FinPagina(QStringLiteral("PaginaPrecios"));
        // The left edge at ancho - 232 and the width of 240 put the right edge at ancho + 8, which
        // is where the grid ends, since it starts at 8 and is ancho wide.
        DBNavigator1 = Add<TDBNavigator>(Pagina(QStringLiteral("PaginaPrecios")), QStringLiteral("DBNavigator1"),
                                         TBounds{ancho - 232, y - 4, 240, 25},
                                         [this](TDBNavigator &n) { n.SetDataSource(DSTarifa); });
    }
    DBGridTarifa = rejilla("PaginaPrecios", "DBGridTarifa", "Tarifas de Precios", DSTarifa,
                           {{"NumeroTarifa", "Nº Tarifa"},
                            {"Precio", "Precio Venta"},
                            {"PorcentajeMargen", "% Margen"},
                            {"RedondeoA", "Redondeo A", {"0", "1", "2", "3", "4", "5", "6"}},
                            {"AplicarIVA", "Aplicar IVA", ValoresSiNo()},
                            {"RecalculoTarifaAuto", "Auto", {"SI", "NO", "I"}},
                            {"DesdeFecha", "Desde Fecha"},
                            {"HastaFecha", "Hasta Fecha"}});

    DescArticulo = tabla("DescArticulo", "DESARTIC", {});
    DescArticulo->SetOnNewRecord([this](TDataSet *) {
        DescArticulo->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoActual());
    });
    DSDescArticulo = fuente("DSDescArticulo", DescArticulo);
    DBGridDescArticulo = rejilla("PagIdiomas", "DBGridDescArticulo", "", DSDescArticulo,
                                 {{"Idioma", "Idioma", {}, 150}, {"Descripcion", "Descripción", {}, 400}});

    EqArticulo = tabla("EqArticulo", "EQVARTIC", {{"DescripcionArticuloEq", TFieldType::ftString, 40}});
    EqArticulo->SetOnNewRecord([this](TDataSet *DataSet) { EqArticuloNewRecord(DataSet); });
    EqArticulo->SetBeforePost([this](TDataSet *DataSet) { EqArticuloBeforePost(DataSet); });
    EqArticulo->SetOnCalcFields([this](TDataSet *DataSet) { EqArticuloCalcFields(DataSet); });
    DSEqArticulo = fuente("DSEqArticulo", EqArticulo);
    DBGridEqArticulo = rejilla(
        "PaginaPlanificacion", "DBGridEqArticulo", "Artículos Equivalentes (para Planificación de Materiales)",
        DSEqArticulo,
        {{"CodigoArticuloEq", "Artículo Equivalente", {}, 220}, {"DescripcionArticuloEq", "Descripción", {}, 400}});
    DBGridEqArticulo->SetOnDblClick([this](TComponent *Sender) { DBGridEqArticuloDblClick(Sender); });

    EcoArticulo =
        tabla("EcoArticulo", "ECOARTIC",
              {{"DescripcionArticuloEco", TFieldType::ftString, 40}, {"PrecioArticuloEco", TFieldType::ftFloat, 0}});
    // The field can be reached before the table is opened here because tabla created it as a
    // persistent field.
    EcoArticulo->FieldByName(QStringLiteral("PrecioArticuloEco"))->SetDisplayFormat(QStringLiteral("#,##0.00##"));
    // This table follows the article through the master link on Codigo, which is why
    // RangosDetalles sets no range on it.
    EcoArticulo->SetMasterSource(DataSource1);
    EcoArticulo->SetMasterFields(QStringLiteral("Codigo"));
    EcoArticulo->SetOnNewRecord([this](TDataSet *) {
        EcoArticulo->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoActual());
    });
    EcoArticulo->SetBeforePost([this](TDataSet *DataSet) { EcoArticuloBeforePost(DataSet); });
    EcoArticulo->SetOnCalcFields([this](TDataSet *DataSet) { EcoArticuloCalcFields(DataSet); });
    DSEcoArticulo = fuente("DSEcoArticulo", EcoArticulo);
    DBArticuloEco = rejilla("PagComercial", "DBArticuloEco", "Artículos Impuesto Ecológico", DSEcoArticulo,
                            {{"CodigoArticuloEco", "Artículo", {}, 180},
                             {"DescripcionArticuloEco", "Descripción", {}, 330},
                             {"Factor", "Factor ó Peso"},
                             {"PrecioArticuloEco", "Precio"}});
    DBArticuloEco->SetOnDblClick([this](TComponent *Sender) { DBArticuloEcoDblClick(Sender); });

    Especificaciones = tabla("Especificaciones", "SPECTECD", {});
    Especificaciones->SetOnNewRecord([this](TDataSet *DataSet) { EspecificacionesNewRecord(DataSet); });
    // The validation has already shown its warning when it returns false, so the silent exception
    // from Abort is enough to stop the post and leave the row being edited.
    Especificaciones->SetBeforePost([this](TDataSet *) {
        if (!ValidacionEspecificacion())
            Abort();
    });
    DSEspecificaciones = fuente("DSEspecificaciones", Especificaciones);
    DBGridEspecificaciones = rejilla("PaginaEspecificaciones", "DBGridEspecificaciones", "", DSEspecificaciones,
                                     {{"Linea", "Línea", {}, 50},
                                      {"CodigoEspecificacion", "Especificación", {}, 150},
                                      {"Descripcion", "Descripción", {}, 340},
                                      {"Valor", "Valor", {}, 330}});
    // This runs on leaving any column, so the descriptions are filled in as soon as a code has
    // been typed, and the check at post repeats it.
    DBGridEspecificaciones->SetOnColExit([this](TComponent *) {
        if (!ValidacionEspecificacion())
            Abort();
    });
    DBGridEspecificaciones->SetOnDblClick([this](TComponent *Sender) { DBGridEspecificacionesDblClick(Sender); });

    // Once the article is saved, its detail rows are no longer provisional. If the list were kept,
    // cancelling a later new article would delete rows of this one.
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        detallesInsertados_.clear();
        Table1AfterPost(DataSet);
    });
    // The cleanup has to run before the cancel, while Table1 still reports dsInsert and a new
    // article can be told from an edited one.
    Table1->SetBeforeCancel([this](TDataSet *) { Table1BeforeCancelArticulo(); });
}

void TfALMAARTI::CargarListasDetalles()
{
    // CrearDetalles must have run first. The lists go to column 0 of each grid, Idioma and
    // CodigoAlmacen, so reordering those columns would put the lists on the wrong field.
    if (!ModuloDatos)
        return;
    // Empty entries are dropped, so a closing line break adds no blank choice: "A\r\nB\r\n" gives
    // two items.
    const auto lineas = [](const QString &Texto) { return Texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
    DBGridDescArticulo->Columns().Items(0)->SetPickList(
        lineas(ModuloDatos->CampoParamGenerales(QStringLiteral("Idiomas"))));
    DBGridAlmacenes->Columns().Items(0)->SetPickList(
        lineas(ModuloDatos->ListaParaComboBox(QStringLiteral("NALMACEN"), QStringLiteral("Codigo"), {}, {}, {})));
}

void TfALMAARTI::RangosDetalles(const QString &Codigo)
{
    // Almacen is ranged only while its page is in front; otherwise its entry is null and the loop
    // skips it. Its rows each ask for a stock figure when calculated. After a change to that page
    // this method has to run again for the grid to follow the article.
    const bool almacenes = PageControl1->ActivePage() == Pagina(QStringLiteral("PaginaAlmacenes"));
    // The same key serves as start and end, so a range holds just the rows of one article.
    // Especificaciones needs two values because its rows are keyed by table name first and article
    // code second.
    const std::pair<TQVNTable *, QVariantList> rangos[] = {
        {almacenes ? Almacen : nullptr, {Codigo}},
        {Tarifa, {Codigo}},
        {DescArticulo, {Codigo}},
        {EqArticulo, {Codigo}},
        {Especificaciones, {NombreTablaArticulo, Codigo}},
    };
    for (const auto &[tabla, clave] : rangos) {
        // Closed tables have nothing to range, and one in edit or insert is left alone so that a
        // half-typed row is not disturbed.
        if (!tabla || !tabla->Active() || tabla->State() != TDataSetState::dsBrowse)
            continue;
        try {
            tabla->SetRange(clave, clave);
        } catch (const std::exception &) {
            // A failing range leaves the grid as it was.
        }
    }
}

// ---- warehouses and tariffs ----------------------------------------------------

void TfALMAARTI::AlmacenCalcFields(TDataSet *DataSet)
{
    // Leaving early keeps the calculated stock empty, which is not the same as a stock of 0.
    if (!MDAlmacen)
        return;
    const QString articulo = DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    const QString almacen = DataSet->FieldByName(QStringLiteral("CodigoAlmacen"))->AsString();
    // A row just being added has no warehouse code yet, so there is nothing to ask the stock for.
    if (articulo.isEmpty() || almacen.isEmpty())
        return;
    // The stock is asked for as of today's date at midnight, with the time of day left out.
    DataSet->FieldByName(QStringLiteral("StockExistencias"))
        ->SetAsFloat(
            MDAlmacen->StockAlmacenFecha(articulo, almacen, QDateTime(Clock::Today(), QTime(0, 0))).ToDouble());
}

// The next tariff follows the article's last, also for an article being
// added, whose tariffs the grid's range does not show yet.
void TfALMAARTI::TarifaBeforeInsert(TDataSet *)
{
    // The number is worked out before the insert and kept in ContadorTarifas for TarifaNewRecord,
    // which writes it. Tariffs 1, 2 and 5 give 6, as gaps are not reused; an article without
    // tariffs gives 1, because ISNULL turns the missing maximum into 0.
    ContadorTarifas =
        bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroTarifa), 0) FROM TARIFA WHERE CodigoArticulo = ?"),
                  {CodigoActual()})
            .toInt() +
        1;
}

void TfALMAARTI::TarifaNewRecord(TDataSet *)
{
    // The row's article and number are set here, the number coming from TarifaBeforeInsert, which
    // has to have run for this same insert.
    Tarifa->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoActual());
    Tarifa->FieldByName(QStringLiteral("NumeroTarifa"))->SetAsInteger(ContadorTarifas);
    Tarifa->FieldByName(QStringLiteral("RedondeoA"))->SetAsInteger(0);
    Tarifa->FieldByName(QStringLiteral("AplicarIVA"))->SetAsString(QStringLiteral("NO"));
    Tarifa->FieldByName(QStringLiteral("RecalculoTarifaAuto"))->SetAsString(QStringLiteral("NO"));
    // 30 December 1899 is day zero in Delphi-style date values, used here as the empty date for
    // both ends of the tariff's validity.
    const QDateTime vacia(QDate(1899, 12, 30), QTime(0, 0));
    Tarifa->FieldByName(QStringLiteral("DesdeFecha"))->SetAsDateTime(vacia);
    Tarifa->FieldByName(QStringLiteral("HastaFecha"))->SetAsDateTime(vacia);
}

// ---- equivalent and eco-tax articles ---------------------------------------------

void TfALMAARTI::EqArticuloNewRecord(TDataSet *)
{
    EqArticulo->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoActual());
    // Without ModuloDatos there is no counter to ask, and the order of preference falls back to 1.
    EqArticulo->FieldByName(QStringLiteral("OrdenPreferencia"))
        ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(EqArticulo, 1, -1, -1) : 1);
}

void TfALMAARTI::ExisteArticuloDetalle(TDataSet *DataSet, const char *Campo, const char *Aviso)
{
    // Shared by the BeforePost handlers of both related-article tables. The lookup key is the code
    // followed by a semicolon, so A1 is sought as "A1;". An empty code is looked up as well, not
    // let through.
    const QString codigo = DataSet->FieldByName(QString::fromUtf8(Campo))->AsString();
    if (ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(NombreTablaArticulo, codigo + u';'))
        return;
    // Also reached when ModuloDatos is absent, so a row that cannot be checked is refused. Abort
    // stops the post without a second message and the row stays open for correction.
    MensajeAviso(QString::fromUtf8(Aviso));
    Abort();
}

void TfALMAARTI::EqArticuloBeforePost(TDataSet *DataSet)
{
    ExisteArticuloDetalle(DataSet, "CodigoArticuloEq", "¡No existe el artículo equivalente!");
}

void TfALMAARTI::EcoArticuloBeforePost(TDataSet *DataSet)
{
    ExisteArticuloDetalle(DataSet, "CodigoArticuloEco", "¡No existe el artículo ecológico!");
}

namespace {

// The first value of a row of a table by its key; an empty text when there is none.
QString ValorRegistro(const QString &Tabla, const QString &Posicion, const QString &Campo)
{
    if (!ModuloDatos)
        return {};
    // The row comes back as a list of the requested fields, and an invalid variant means no row.
    // Callers get an empty text in both cases, whether the row is missing or its field is empty.
    const QVariant fila = ModuloDatos->MirarRegistroSinTabla(Tabla, Posicion, Campo);
    return fila.isValid() ? fila.toList().value(0).toString() : QString();
}

} // namespace

void TfALMAARTI::EqArticuloCalcFields(TDataSet *DataSet)
{
    // The description is looked up for display from the equivalent article's own record, so it
    // follows later changes there; an unknown code shows an empty text.
    const QString codigo = DataSet->FieldByName(QStringLiteral("CodigoArticuloEq"))->AsString();
    DataSet->FieldByName(QStringLiteral("DescripcionArticuloEq"))
        ->SetAsString(ValorRegistro(NombreTablaArticulo, codigo + u';', QStringLiteral("Descripcion")));
}

void TfALMAARTI::EcoArticuloCalcFields(TDataSet *DataSet)
{
    const QString codigo = DataSet->FieldByName(QStringLiteral("CodigoArticuloEco"))->AsString();
    DataSet->FieldByName(QStringLiteral("DescripcionArticuloEco"))
        ->SetAsString(ValorRegistro(NombreTablaArticulo, codigo + u';', QStringLiteral("Descripcion")));
    // Tariff 1 is the eco-tax article's price; none leaves it empty.
    const QString precio =
        ValorRegistro(QStringLiteral("TARIFA"), codigo + QStringLiteral(";1;"), QStringLiteral("Precio"));
    // The test is on the text, not the number, so a tariff priced at 0 shows 0 while an article
    // with no tariff 1 shows nothing. For article A1 the key sought is "A1;1;".
    if (!precio.isEmpty())
        DataSet->FieldByName(QStringLiteral("PrecioArticuloEco"))->SetAsFloat(precio.toDouble());
}

void TfALMAARTI::BuscarArticuloDetalle(TQVNTable *Tabla, const char *Campo)
{
    // Edit comes before the search, so when the table refuses editing the user is not asked to
    // pick a value that could not be stored. If the search is given up, the field keeps its value
    // and the table stays in edit mode.
    try {
        Tabla->Edit();
    } catch (const std::exception &) {
        return;
    }
    QVariantList valores;
    if (BuscarDatoFiltrado(NombreTablaArticulo, 0, QString(), valores) && !valores.isEmpty())
        Tabla->FieldByName(QString::fromUtf8(Campo))->SetAsString(valores.first().toString());
}

void TfALMAARTI::DBGridEqArticuloDblClick(TComponent *)
{
    // A double click on either column opens the search, unlike the specifications grid, which
    // reacts only on its code column. The code picked is still checked by EqArticuloBeforePost.
    BuscarArticuloDetalle(EqArticulo, "CodigoArticuloEq");
}

void TfALMAARTI::DBArticuloEcoDblClick(TComponent *)
{
    BuscarArticuloDetalle(EcoArticulo, "CodigoArticuloEco");
}

// ---- technical specifications ---------------------------------------------------

void TfALMAARTI::EspecificacionesNewRecord(TDataSet *)
{
    // Entry of a new row starts at the first column. The grid is created after this handler is
    // attached, hence the null test.
    if (DBGridEspecificaciones)
        DBGridEspecificaciones->SetSelectedIndex(0);
    // These two fields form the key used by the range in RangosDetalles and by the deletion; a row
    // lacking either would not appear under its article.
    Especificaciones->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTablaArticulo);
    Especificaciones->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(CodigoActual());
    Especificaciones->FieldByName(QStringLiteral("Linea"))
        ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Especificaciones, 1, 1, 8999) : 1);
}

bool TfALMAARTI::ValidacionEspecificacion()
{
    // True means the caller may go on. Nothing is checked during a duplication, when leaving by
    // cancel, when the row is not being edited or without ModuloDatos; otherwise a bad code would
    // hold the user in the cell while trying to cancel.
    const TDataSetState estado = Especificaciones->State();
    if (EstaDuplicando || SaliendoPorCancelar() ||
        (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || !ModuloDatos)
        return true;
    const QString codigo = Especificaciones->FieldByName(QStringLiteral("CodigoEspecificacion"))->AsString();
    // A row without a code is accepted, which allows lines with a free description.
    if (codigo.isEmpty())
        return true;
    const QVariant fila = ModuloDatos->MirarRegistroSinTabla(QStringLiteral("CODSPECT"), codigo + u';',
                                                             QStringLiteral("Descripcion;DescripcionAmpliada"));
    if (!fila.isValid()) {
        MensajeAviso(QStringLiteral("No existe la Especificación Técnica"));
        return false;
    }
    // The values come in the order the fields were requested. Both descriptions are copied from
    // CODSPECT at each successful check, so while a code is present they replace whatever was
    // typed in them.
    const QVariantList valores = fila.toList();
    Especificaciones->FieldByName(QStringLiteral("Descripcion"))->SetAsString(valores.value(0).toString());
    Especificaciones->FieldByName(QStringLiteral("DescripcionAmpliada"))->SetAsString(valores.value(1).toString());
    return true;
}

void TfALMAARTI::DBGridEspecificacionesDblClick(TComponent *)
{
    // Only the code column opens the search; a double click elsewhere, or with no field selected,
    // must not put the row into edit mode.
    if (!DBGridEspecificaciones->SelectedField() ||
        DBGridEspecificaciones->SelectedField()->FieldName() != QLatin1String("CodigoEspecificacion"))
        return;
    try {
        Especificaciones->Edit();
    } catch (const std::exception &) {
        return;
    }
    QVariantList valores;
    // Only the code is written here. The descriptions follow when the column is left or the row is
    // posted, through ValidacionEspecificacion.
    if (BuscarDatoFiltrado(QStringLiteral("CODSPECT"), 0, QString(), valores) && !valores.isEmpty())
        Especificaciones->FieldByName(QStringLiteral("CodigoEspecificacion"))->SetAsString(valores.first().toString());
}

// ---- deletion, cancel and duplication -------------------------------------------

// Every table whose rows belong to the article; a re-created article starts
// without the old one's equivalences, eco-tax articles and specifications
// (order entry would charge the eco-tax rows again). The photo goes with the
// associated rows of the standard deletion.
void TfALMAARTI::EliminarDetallesArticulo(const QString &Codigo)
{
    // Table and column names come from the constant list and are joined into the statement, while
    // the article code is passed as a parameter.
    for (const auto &t : TablasArticulo)
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t.Tabla) + QStringLiteral(" WHERE ") +
                         QString::fromUtf8(t.Columna) + QStringLiteral(" = ?"),
                     {Codigo});
    // Both columns are needed in the condition. These tables also key their rows by table name, so
    // deleting by ClaveTabla = 100 alone could remove rows kept for record 100 of another table.
    for (const char *tabla : {"SPECTECD", "GRANTAB"})
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + QString::fromUtf8(tabla) +
                         QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ?"),
                     {NombreTablaArticulo, Codigo});
}

void TfALMAARTI::Table1BeforeCancelArticulo()
{
    // Pending detail edits are dropped first, so that none is left open on an article about to
    // disappear. This applies to edited articles as well as new ones.
    for (TQVNTable *t : {Almacen, Tarifa, DescArticulo, EqArticulo, EcoArticulo, Especificaciones, GATablas})
        if (t && t->State() != TDataSetState::dsBrowse && t->State() != TDataSetState::dsInactive)
            t->Cancel();
    // The list is taken and emptied in one step, before the early return, so no entry survives
    // into the next article whichever way the method ends.
    const auto insertadas = std::exchange(detallesInsertados_, {});
    if (Table1->State() != TDataSetState::dsInsert || insertadas.isEmpty() || !ModuloDatos)
        return;
    // These rows were already posted to their tables, so cancelling Table1 alone would leave them
    // behind under a code that was never saved.
    for (const auto &[tabla, posicion] : insertadas)
        ModuloDatos->EliminarRegistroSinTabla(tabla, posicion);
    // The deletion does not go through these datasets, so the open ones have to be read again to
    // stop showing the removed rows.
    for (TQVNTable *t : {Almacen, Tarifa, DescArticulo, EqArticulo, EcoArticulo, Especificaciones, GATablas})
        if (t && t->Active())
            TModuloDatos::RefrescarTabla(t);
}

void TfALMAARTI::pbDuplicarClick(TComponent *)
{
    if (!ModuloDatos || Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse)
        return;
    // While the flag is set, ValidacionEspecificacion lets everything pass. The scope guard clears
    // it on each way out, including the early returns and exceptions.
    EstaDuplicando = true;
    const auto fin = OnScopeExit([this] { EstaDuplicando = false; });
    const QString anterior = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // The prompt starts with the old code; accepting it unchanged, or changed only by outer
    // spaces, ends without copying.
    QString nuevo = anterior;
    MensajePedirTexto(QStringLiteral("Introduzca el nuevo Código de Artículo"), nuevo);
    nuevo = nuevo.trimmed();
    if (nuevo.isEmpty() || nuevo == anterior)
        return;
    if (ModuloDatos->ExisteRegistroSinTabla(NombreTablaArticulo, nuevo + u';')) {
        MensajeAviso(QStringLiteral("¡El Artículo ") + nuevo + QStringLiteral(" ya existe!"));
        return;
    }
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Duplicación de artículo"),
                                 QStringLiteral("Duplicando..."));
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    // Each table's rows of the old code copied under the new one: the key
    // column takes the new code, every other column its own value.
    const auto copiar = [&](const QString &Tabla, const QString &Columna, const QString &Condicion,
                            QVariantList Valores) {
        // The column list is read from the table's own definition, so new columns are copied
        // without touching this code. An empty list throws, which makes the whole duplication fail
        // instead of skipping a table.
        const QStringList columnas = ModuloDatos->GetClausulaSELECTTabla(Tabla).split(u',', Qt::SkipEmptyParts);
        if (columnas.isEmpty())
            throw Exception(QStringLiteral("No se han podido leer las columnas de ") + Tabla);
        QStringList seleccion;
        // For ARTICULO with columns Codigo and Descripcion this builds INSERT INTO ARTICULO
        // (Codigo,Descripcion) SELECT ?,Descripcion FROM ARTICULO WHERE Codigo = ?. The comparison
        // ignores case and outer spaces.
        for (const QString &c : columnas)
            seleccion << (c.trimmed().compare(Columna, Qt::CaseInsensitive) == 0 ? QStringLiteral("?") : c);
        // Parameters are matched by position, and the one in the SELECT list comes before those of
        // the condition, so the new code must go first.
        Valores.prepend(nuevo);
        bd::Ejecutar(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas.join(u',') +
                         QStringLiteral(") SELECT ") + seleccion.join(u',') + QStringLiteral(" FROM ") + Tabla +
                         QStringLiteral(" WHERE ") + Condicion,
                     Valores);
    };
    QString motivo;
    bool copiado = false;
    {
        // The article and its details are copied in one transaction, so a failure at any table
        // fails the whole copy. The inner block ends the transaction object before the warning
        // below, so it does not stay open while a message waits for the user.
        TTransaccion transaccion(ConexionServicio(ConexionDatabase));
        try {
            copiar(NombreTablaArticulo, QStringLiteral("Codigo"), QStringLiteral("Codigo = ?"), {anterior});
            for (const auto &t : TablasArticulo)
                copiar(QString::fromUtf8(t.Tabla), QString::fromUtf8(t.Columna),
                       QString::fromUtf8(t.Columna) + QStringLiteral(" = ?"), {anterior});
            // Only ClaveTabla is replaced; NombreTabla is copied as it is. The parameters end up
            // as the new code, ARTICULO and the old code.
            copiar(QStringLiteral("GRANTAB"), QStringLiteral("ClaveTabla"),
                   QStringLiteral("NombreTabla = ? AND ClaveTabla = ?"), {NombreTablaArticulo, anterior});
            // Success is what Finalizar reports, not merely reaching this point; an exception from
            // any copy leaves copiado false and its text in motivo.
            copiado = transaccion.Finalizar();
        } catch (const std::exception &error) {
            motivo = TextoExcepcion(error);
        }
    }
    if (!copiado) {
        MensajeAviso(QStringLiteral("¡El Artículo ") + anterior + QStringLiteral(" no ha sido duplicado! Motivo: ") +
                     motivo);
        return;
    }
    // The rows were inserted by direct SQL, behind the form's tables, so these are refreshed
    // before FindKey looks for the new code and makes the copy the current article.
    RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
    Table1->FindKey({nuevo});
}

} // namespace qvn
