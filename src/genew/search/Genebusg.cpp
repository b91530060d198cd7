/*
 * Runs the general search dialog: EjecutarBusquedaGeneral prepares the form for one table, shows
 * it modally and returns the chosen row as text. The start of the search box's text carries the
 * mode, and ConmutarATipoBusqueda and TextoABuscarChange keep the text, button and label in step,
 * with conmutando_ stopping them from calling each other. A search goes through ValidarBusqueda
 * and then pbBuscarClick, which has the SELECT built, copies the rows into ClientDataSet1 and
 * sorts them there. The form is reused, so state from the last call has to be reset before
 * showing. The layout and mode are read per user and object before showing and saved on closing.
 */
#include "Genebusg.h"

#include "ConsultaBusqueda.h"
#include "GanchosBusqueda.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/ADOQuery.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Provider.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qvn {

using namespace vk;

TfGENEBUSG *fGENEBUSG = nullptr;

// Besides the defaults, this is the list of parameters that LeerConfiguracionBusqueda and
// EntradaConfiguracion walk through, so a parameter missing here is neither read nor saved. Names
// are stored by their acronym, and two names with the same acronym would read the same value.
const QString TfGENEBUSG::ConfiguracionInicial =
    QStringLiteral("Número Máximo de Registros a Mostrar=100\r\nTiempo de Espera Máximo=5\r\nModalidad de Búsqueda "
                   "por Defecto=Auto\r\nMostrar Resultados Siempre=NO\r\nFormato de Rejilla=Auto");

namespace {

// These names must match the ones in ConfiguracionInicial and in the pick lists of
// pbConfigurarClick letter by letter, accents included, since parameters are looked up by name.
const QString kNumeroMaximo = QStringLiteral("Número Máximo de Registros a Mostrar");
const QString kTiempoEspera = QStringLiteral("Tiempo de Espera Máximo");
const QString kModalidad = QStringLiteral("Modalidad de Búsqueda por Defecto");
const QString kMostrarSiempre = QStringLiteral("Mostrar Resultados Siempre");
const QString kFormatoRejilla = QStringLiteral("Formato de Rejilla");
// One text per user holds the entries of all objects, in the form
// "Table:(acronym:value)(acronym:value),Other:(acronym:value)".
const QString kDatosBusquedaG = QStringLiteral("DatosBusquedaG");
const QColor kFucsia(Qt::magenta);
const QColor kRojo(Qt::red);

// Accepts both CRLF and plain LF and drops empty lines, so a trailing line break adds no empty
// item.
QStringList Lineas(const QString &Texto)
{
    QString t = Texto;
    t.replace(CRLF, QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The texts between "(" + key + "=" and the next ")" of an entry.
QString ValorGrupo(const QString &Entrada, const QString &Clave)
{
    // The bracket and the "=" belong to the searched text, so an acronym that is part of a longer
    // one does not match it.
    const QString inicio = QLatin1Char('(') + Clave + QLatin1Char('=');
    const int i = Entrada.indexOf(inicio);
    if (i < 0)
        return {};
    const int desde = i + int(inicio.size());
    const int fin = Entrada.indexOf(QLatin1Char(')'), desde);
    // With "(X=100)(Y=5)" the key X gives "100"; if the closing bracket is missing, the rest of
    // the entry is taken.
    return Entrada.mid(desde, fin < 0 ? -1 : fin - desde);
}

// The cell drawing: the fuchsia columns of the per-column values and the
// limited column, and the red text of the cells that hold the words.
class TDibujoCeldas : public QStyledItemDelegate
{
public:
    // The view is the parent and therefore deletes the delegate; setting an item delegate does not
    // pass ownership in Qt.
    TDibujoCeldas(TfGENEBUSG &Form, TDBGrid &Grid) : QStyledItemDelegate(Grid.View()), form_(Form), grid_(Grid) {}

protected:
    // Runs for each painted cell and reads the search box as it is at that moment, not as it was
    // at the last search. The column highlight wins, and the words are compared only in columns
    // without it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString campo = CampoDeColumna(index.column());
        if (campo.isEmpty())
            return;
        if (form_.ColumnaResaltada(campo))
            option->backgroundBrush = QBrush(kFucsia);
        else if (form_.TextoCoincidente(campo, index.data(Qt::DisplayRole).toString()))
            option->palette.setColor(QPalette::Text, kRojo);
    }

private:
    QString CampoDeColumna(int Mostrada) const
    {
        // The view numbers just the visible columns while Columns() also holds hidden ones. With
        // A, B hidden and C, shown column 1 is C, so a direct index would give the wrong field.
        for (int i = 0, visibles = 0; i < grid_.Columns().Count(); ++i) {
            TColumn *columna = grid_.Columns().Items(i);
            if (!columna->Visible())
                continue;
            if (visibles++ == Mostrada)
                return columna->FieldName();
        }
        return {};
    }
    TfGENEBUSG &form_;
    TDBGrid &grid_;
};

} // namespace

const TMetaClass &TfGENEBUSG::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEBUSG"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENEBUSG::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENEBUSG::FormShow)
            .Method(QStringLiteral("pbBuscarClick"), &TfGENEBUSG::pbBuscarClick)
            .Method(QStringLiteral("TextoABuscarChange"), &TfGENEBUSG::TextoABuscarChange)
            .Method(QStringLiteral("TextoABuscarDblClick"), &TfGENEBUSG::TextoABuscarDblClick)
            .Method(QStringLiteral("pbFiltrarClick"), &TfGENEBUSG::pbFiltrarClick)
            .Method(QStringLiteral("pbConfigurarClick"), &TfGENEBUSG::pbConfigurarClick)
            .Method(QStringLiteral("pb_ConmutarBusquedaClick"), &TfGENEBUSG::pb_ConmutarBusquedaClick)
            .Method(QStringLiteral("pbLimpiarClick"), &TfGENEBUSG::pbLimpiarClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfGENEBUSG::pbImprimirClick)
            .Method(QStringLiteral("pbAyuda_BusquedaGeneralClick"), &TfGENEBUSG::pbAyuda_BusquedaGeneralClick)
            .Method(QStringLiteral("pbAceptarClick"), &TfGENEBUSG::pbAceptarClick)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfGENEBUSG::DBGrid1DblClick)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfGENEBUSG::DBGrid1EditButtonClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENEBUSG::BuscarDatosDBEdit);
    return meta;
}

TfGENEBUSG::TfGENEBUSG(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEBUSG"))
{
    SetCaption(QStringLiteral("Búsqueda General"));
    SetClientSize(640, 420);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The click handler copies the method pointer, because it runs long after this call and its
    // parameters are gone. The outer function may capture by reference, as it serves only to set
    // up the button.
    auto boton = [this](QWidget *Padre, const QString &Nombre, TBounds Limites, const QString &Texto,
                        const QString &Pista, void (TfGENEBUSG::*Manejador)(TComponent *)) {
        return Add<TSpeedButton>(Padre, Nombre, Limites, [&](TSpeedButton &b) {
            b.SetCaption(Texto);
            b.SetHint(Pista);
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    PanelToolBar = Add<TPanel>(this, QStringLiteral("PanelToolBar"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    pbConfigurar = boton(PanelToolBar, QStringLiteral("pbConfigurar"), {4, 3, 25, 24}, QStringLiteral("..."),
                         QStringLiteral("Configurar la búsqueda"), &TfGENEBUSG::pbConfigurarClick);
    pbImprimir =
        boton(PanelToolBar, QStringLiteral("pbImprimir"), {30, 3, 25, 24}, QStringLiteral("P"),
              QStringLiteral("Listado Programable del resultado de la búsqueda"), &TfGENEBUSG::pbImprimirClick);
    pbLimpiar =
        boton(PanelToolBar, QStringLiteral("pbLimpiar"), {56, 3, 25, 24}, QStringLiteral("X"),
              QStringLiteral("Limpiar el Texto a Buscar y los Filtros por Campos"), &TfGENEBUSG::pbLimpiarClick);
    pb_ConmutarBusqueda =
        boton(PanelToolBar, QStringLiteral("pb_ConmutarBusqueda"), {92, 3, 25, 24}, QStringLiteral("C"),
              QStringLiteral("Conmutar entre búsqueda Directa/Comprehensiva/Restrictiva/Limitada"),
              &TfGENEBUSG::pb_ConmutarBusquedaClick);
    QFont negrita(QStringLiteral("Arial"), 12);
    negrita.setBold(true);
    pb_ConmutarBusqueda->SetFont(negrita);
    lbTipoBusqueda = Add<TLabel>(PanelToolBar, QStringLiteral("lbTipoBusqueda"), {122, 7, 250, 16},
                                 [](TLabel &l) { l.SetCaption(QStringLiteral("Búsqueda Comprehensiva")); });
    pbAyuda_BusquedaGeneral =
        boton(PanelToolBar, QStringLiteral("pbAyuda_BusquedaGeneral"), {610, 3, 25, 24}, QStringLiteral("?"),
              QStringLiteral("Ver el vídeo de ayuda (Búsqueda General)"), &TfGENEBUSG::pbAyuda_BusquedaGeneralClick);
    pbAyuda_BusquedaGeneral->SetAnchors(TAnchors(akTop) | akRight);

    PanelBuscar = Add<TPanel>(this, QStringLiteral("PanelBuscar"), TAlign::alTop, [](TPanel &p) { p.SetHeight(34); });
    Label1 = Add<TLabel>(PanelBuscar, QStringLiteral("Label1"), {8, 10, 90, 16},
                         [](TLabel &l) { l.SetCaption(QStringLiteral("Texto a buscar")); });
    TextoABuscar = Add<TEdit>(PanelBuscar, QStringLiteral("TextoABuscar"), {100, 6, 420, 22}, [this](TEdit &e) {
        e.SetHint(QStringLiteral("Introduzca las palabras que desee separadas por coma"));
        e.SetOnChange([this](TComponent *Sender) { TextoABuscarChange(Sender); });
        e.SetOnDblClick([this](TComponent *Sender) { TextoABuscarDblClick(Sender); });
    });
    pbFiltrar = boton(PanelBuscar, QStringLiteral("pbFiltrar"), {524, 5, 25, 24}, QStringLiteral("F"),
                      QStringLiteral("Filtrado por campos"), &TfGENEBUSG::pbFiltrarClick);
    pbBuscar = Add<TButton>(PanelBuscar, QStringLiteral("pbBuscar"), {554, 5, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("Buscar"));
        b.SetHint(QStringLiteral("Hacer efectiva la búsqueda"));
        b.SetOnClick([this](TComponent *Sender) { pbBuscarClick(Sender); });
    });

    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alClient);
    PanelBotones =
        Add<TPanel>(PanelControl, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(40); });
    DBGrid1 = Add<TQVNDBGrid>(PanelControl, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetReadOnly(true);
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTitleClick |
                     dgAlwaysShowSelection);
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
        g.SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
        g.SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });
        g.SetOnColumnMoved(
            [this](TComponent *Sender, int Desde, int Hasta) { DBGrid1ColumnMoved(Sender, Desde, Hasta); });
    });
    // Created after the grid, whose view it takes as parent, and with references to form and grid
    // that must stay valid as long as it paints.
    DBGrid1->View()->setItemDelegate(new TDibujoCeldas(*this, *DBGrid1));
    DBNavigator1 = Add<TDBNavigator>(PanelBotones, QStringLiteral("DBNavigator1"), {8, 8, 120, 25});
    pbAceptar = Add<TButton>(PanelBotones, QStringLiteral("pbAceptar"), {470, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Seleccionar"));
        b.SetHint(QStringLiteral("Aceptar el registro seleccionado"));
        b.SetAnchors(TAnchors(akTop) | akRight);
        b.SetOnClick([this](TComponent *Sender) { pbAceptarClick(Sender); });
    });
    pbCancelar = Add<TButton>(PanelBotones, QStringLiteral("pbCancelar"), {554, 8, 80, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("C&ancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
        b.SetAnchors(TAnchors(akTop) | akRight);
    });

    // The data runs from Query1 through the provider into ClientDataSet1, and from there through
    // DataSource1 to the grid and navigator. They are created in that order because each one is
    // given the one before it.
    Query1 = Add<TADOQuery>(QStringLiteral("Query1"));
    DataSetProvider1 = Add<TDataSetProvider>(QStringLiteral("DataSetProvider1"),
                                             [this](TDataSetProvider &p) { p.SetDataSet(Query1); });
    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"), [this](TClientDataSet &c) {
        c.SetProvider(DataSetProvider1);
        c.SetReadOnly(true);
    });
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(ClientDataSet1); });
    DBGrid1->SetDataSource(DataSource1);
    DBNavigator1->SetDataSource(DataSource1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

TfGENEBUSG::~TfGENEBUSG()
{
    // Another instance may have become the global one meanwhile; its pointer must not be cleared
    // by this one going away.
    if (fGENEBUSG == this)
        fGENEBUSG = nullptr;
}

void TfGENEBUSG::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The label is placed by the button's position and width, so this follows ConfigurarForm and
    // uses the measures that call leaves.
    AlinearEtiqueta();
    ProximaOrdenacion = QStringLiteral("Ascendente");
}

QString TfGENEBUSG::Parametro(const QString &Nombre) const
{
    return ValorLista(Nombre, Configuracion);
}

// Changes the working copy in Configuracion; nothing is stored until GuardarConfiguracionBusqueda
// runs.
void TfGENEBUSG::SetParametro(const QString &Nombre, const QString &Valor)
{
    AsignarValorLista(Nombre, Valor, Configuracion);
}

// A function's arguments are cut off, so "Ventas(1,2)" and "Ventas(3,4)" share the entry "Ventas".
// The commas between arguments would also break the stored text, which separates its entries with
// commas.
QString TfGENEBUSG::ClaveObjeto() const
{
    return TipoObjeto == u"Function" ? NombreTabla.section(QLatin1Char('('), 0, 0) : NombreTabla;
}

// Resets the form for the given table, shows it and returns Resultado, or a null text when the
// user does not accept. The steps follow a dependency order: the object type and table name come
// before the columns, and the columns and defaults before the stored configuration.
QString TfGENEBUSG::EjecutarBusquedaGeneral(const QString &ANombreTabla, const QString &AFiltroRestrictivo,
                                            const QString &AOpciones)
{
    // The type decides the shape of the result: for "Table" Resultado gives the key values, for
    // anything else the Name=Value lines of the fields.
    TipoObjeto =
        ModuloDatos ? ModuloDatos->TipoObjetoSQLServer(ANombreTabla, ConexionDatabase) : QStringLiteral("Other");
    const bool simplificada = AOpciones.contains(QLatin1String("Simplificada"));
    PanelToolBar->SetVisible(!simplificada);
    PanelBuscar->SetVisible(!simplificada);
    const bool multiple = AOpciones.contains(QLatin1String("Multiseleccion"));
    // Both flags are cleared first, since the grid still has the options of the previous call.
    TDBGridOptions opciones = DBGrid1->Options() & ~(dgRowSelect | dgMultiSelect);
    if (multiple)
        opciones |= dgRowSelect | dgMultiSelect;
    DBGrid1->SetOptions(opciones);
    Opciones = AOpciones;

    // The old rows must go: pbAceptarClick and Resultado take an active ClientDataSet1 as the
    // result of this search.
    ClientDataSet1->Close();
    Query1->Close();
    NombreTabla = NombreTablaOriginal(ANombreTabla);
    // The name is tested both as passed and as resolved by NombreTablaOriginal; if either belongs
    // to the general tables, the general connection is used. Without a data module the query has
    // no connection.
    TQVNDatabase *base = ModuloDatos ? ModuloDatos->Conexion(EsTablaGeneral(ANombreTabla) || EsTablaGeneral(NombreTabla)
                                                                 ? ConexionDatabaseGeneral
                                                                 : ConexionDatabase)
                                     : nullptr;
    Query1->SetConnection(base ? base->Conexion() : nullptr);

    const QString titulo = ValorOpcionHastaComa(QStringLiteral("Titulo="));
    // An absent title gives the default caption, while "Titulo=" with nothing after it is not null
    // and gives an empty one.
    SetCaption(titulo.isNull() ? QStringLiteral("Búsqueda General en la tabla ") + NombreTabla : titulo);

    ListaCampos.clear();
    FiltroCamposInicial.clear();
    if (ModuloDatos) {
        // Columns the current user may not see are left out here, and with them out of ListaCampos
        // neither the word search nor the per-column values can probe them.
        for (const QString &linea : Lineas(ModuloDatos->ListaCamposTabla(NombreTabla, QStringLiteral("CfgExtendida"))))
            if (!ModuloDatos->EsCampoNoVisibleUsuarioActual(linea.section(QLatin1Char(','), 0, 0)))
                ListaCampos.append(linea);
    }
    // The per-column values reach only the columns the user may see.
    for (const QString &linea : ListaCampos)
        FiltroCamposInicial.append(linea.section(QLatin1Char(','), 0, 0) + QLatin1Char('='));

    // Setting the text calls TextoABuscarChange, which would switch modes while Configuracion
    // still belongs to the previous table. The flag holds it back; FormShow sets the mode later.
    conmutando_ = true;
    TextoABuscar->SetText(ValorOpcionHastaComa(QStringLiteral("DatoABuscar=")));
    conmutando_ = false;
    FiltroRestrictivo = AFiltroRestrictivo;
    // Defaults first, then the stored entry over them: a parameter that the entry lacks keeps its
    // default rather than the value of the last table.
    Configuracion = Lineas(ConfiguracionInicial);
    CfgModalidadBusqueda = QStringLiteral("Comprehensiva");
    CfgBusquedaLimitada.clear();
    CfgDBGridColumns.clear();
    DBGrid1Modificado = false;
    LeerConfiguracionBusqueda();
    FiltroCampos = FiltroCamposInicial;

    // A result left from the last showing must not count for this one.
    SetModalResult(mrNone);
    if (ShowModal() != mrOk)
        return {};
    // Read after the dialog has closed, so FormClose must leave ClientDataSet1 open and on the
    // chosen row.
    return Resultado();
}

// The text after Clave in the options, up to the next ","; a null text when absent.
QString TfGENEBUSG::ValorOpcionHastaComa(const QString &Clave) const
{
    // The added commas let the last option end like the others: "Multiseleccion,Titulo=Clientes"
    // gives "Clientes". Because the key includes its "=", "DatoABuscar=" does not match
    // "DatoABuscarPorDefecto=".
    const QString texto = QLatin1Char(',') + Opciones + QLatin1Char(',');
    const int i = texto.indexOf(Clave);
    if (i < 0)
        return QString();
    const int desde = i + int(Clave.size());
    QString valor = texto.mid(desde, texto.indexOf(QLatin1Char(','), desde) - desde);
    valor.replace(CRLF, QString());
    // Keeps an option that is present but empty apart from an absent one, which the caption
    // depends on.
    return valor.isNull() ? QStringLiteral("") : valor;
}

void TfGENEBUSG::LeerConfiguracionBusqueda()
{
    if (!ModuloDatos)
        return;
    QString datos = ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusquedaG, {});
    // Rewrites the stored form as Name=Value lines so that the object can be looked up by name:
    // "Clientes:(X:100),Pedidos:(X:10)" becomes "Clientes=(X=100)" and "Pedidos=(X=10)".
    // ValorGrupo therefore searches with "=" although EntradaConfiguracion writes ":".
    datos.replace(QLatin1Char(':'), QLatin1Char('=')).replace(QLatin1Char(','), CRLF);
    const QString entrada = ValorParametro(ClaveObjeto(), datos);
    if (entrada.isEmpty())
        return;
    for (const QString &linea : Lineas(ConfiguracionInicial)) {
        const QString nombre = linea.section(QLatin1Char('='), 0, 0);
        QString valor = ValorGrupo(entrada, GetAcronimoParametroCfg(nombre));
        if (valor.isEmpty())
            continue;
        // A stored layout such as "Codigo 80;Nombre 200" goes to CfgDBGridColumns, and the
        // parameter itself just says "Personalizado", the word the configuration editor offers.
        if (nombre == kFormatoRejilla) {
            if (valor != u"Auto") {
                CfgDBGridColumns = valor.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                valor = QStringLiteral("Personalizado");
            } else {
                CfgDBGridColumns.clear();
            }
        } else if (nombre == kModalidad) {
            // "Auto" carries the last mode used: "Auto>>Limitada>>Nombre" sets
            // CfgModalidadBusqueda to "Limitada", CfgBusquedaLimitada to "Nombre" and the
            // parameter to "Auto". A fixed "Limitada>>Nombre" carries just the column.
            if (valor.startsWith(QLatin1String("Auto"))) {
                CfgModalidadBusqueda = valor.section(QStringLiteral(">>"), 1, 1);
                if (CfgModalidadBusqueda == u"Limitada")
                    CfgBusquedaLimitada = valor.section(QStringLiteral(">>"), 2, 2);
                valor = QStringLiteral("Auto");
            } else if (valor.startsWith(QLatin1String("Limitada"))) {
                CfgBusquedaLimitada = valor.section(QStringLiteral(">>"), 1, 1);
                valor = QStringLiteral("Limitada");
            } else {
                CfgBusquedaLimitada.clear();
            }
        }
        SetParametro(nombre, valor);
    }
}

// Writes what LeerConfiguracionBusqueda reads back, so a change of format must be made in both. It
// takes the layout from the grid and a fixed limited column from the search box, not from the
// parameters.
QString TfGENEBUSG::EntradaConfiguracion() const
{
    QString entrada = ClaveObjeto() + QLatin1Char(':');
    for (const QString &linea : Lineas(ConfiguracionInicial)) {
        const QString nombre = linea.section(QLatin1Char('='), 0, 0);
        QString valor = Parametro(nombre);
        if (nombre == kFormatoRejilla && valor == u"Personalizado") {
            QStringList columnas;
            for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
                const TColumn *columna = DBGrid1->Columns().Items(i);
                if (columna->Visible())
                    columnas << columna->FieldName() + QLatin1Char(' ') + QString::number(columna->Width());
            }
            // Before the first search the grid may have no columns; the layout read earlier is
            // then written back instead of being lost. With neither, the parameter is left out and
            // reads as its default next time.
            if (columnas.isEmpty())
                columnas = CfgDBGridColumns;
            if (columnas.isEmpty())
                continue;
            valor = columnas.join(QLatin1Char(';'));
        } else if (nombre == kModalidad && valor == u"Auto") {
            valor = QStringLiteral("Auto>>") + CfgModalidadBusqueda;
            if (CfgModalidadBusqueda == u"Limitada")
                valor += QStringLiteral(">>") + CfgBusquedaLimitada;
        } else if (nombre == kModalidad && valor == u"Limitada") {
            valor += QStringLiteral(">>") + ColumnaLimitada(TextoABuscar->Text());
        }
        entrada += QLatin1Char('(') + GetAcronimoParametroCfg(nombre) + QLatin1Char(':') + valor + QLatin1Char(')');
    }
    return entrada;
}

// Replaces this object's entry within the user's text and leaves the others as they are. Nothing
// is stored for general tables, without a table name, or when the application turns per-user
// settings off.
void TfGENEBUSG::GuardarConfiguracionBusqueda()
{
    if (!ModuloDatos || ParametrosAplicacion.DesactivarIndicesPorUsuarioEnBusquedas || EsTablaGeneral(NombreTabla) ||
        NombreTabla.isEmpty())
        return;
    const QString nueva = EntradaConfiguracion();
    const QString valorNuevo = nueva.section(QLatin1Char(':'), 1);
    QString datos = ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusquedaG, {});
    QStringList entradas = datos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The colon closes the name, so "Clientes" does not match the entry of "Clientes2".
    const QString prefijo = ClaveObjeto() + QLatin1Char(':');
    bool hallada = false;
    for (QString &e : entradas) {
        if (e.startsWith(prefijo, Qt::CaseInsensitive)) {
            // An unchanged entry ends the method without a write; this runs at each close and
            // filter, mostly with nothing new.
            if (e.mid(prefijo.size()) == valorNuevo)
                return;
            e = nueva;
            hallada = true;
        }
    }
    if (!hallada)
        entradas.append(nueva);
    ModuloDatos->GrabarConfiguracionUsuario(SesionAplicacion.CodigoUsuario, kDatosBusquedaG,
                                            entradas.join(QLatin1Char(',')));
}

// Sets the starting mode and decides whether to search at once. A restriction from the caller or
// "Mostrar Resultados Siempre=SI" searches immediately; otherwise the dialog waits for a text,
// after offering the column filter in "Filtrado" mode.
void TfGENEBUSG::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
    const QString modo = ModoPorDefecto();
    ConmutarAModo(modo);
    if (FiltroRestrictivo.isEmpty() && Parametro(kMostrarSiempre) != u"SI") {
        if (modo == u"Filtrado")
            pbFiltrarClick(nullptr);
        TextoABuscar->SetFocus();
        TextoABuscar->setCursorPosition(int(TextoABuscar->Text().size()));
        return;
    }
    pbBuscarClick(nullptr);
    // pbBuscarClick leaves the focus in the grid. Up to ten rows it stays there for picking; with
    // more, or with no result, it returns to the box so that the user can narrow the search.
    if (ClientDataSet1->Active() && ClientDataSet1->RecordCount() <= 10)
        DBGrid1->SetFocus();
    else
        TextoABuscar->SetFocus();
}

// Under "Auto" the mode is the last one used, which ConmutarATipoBusqueda records; any other
// setting is fixed.
QString TfGENEBUSG::ModoPorDefecto() const
{
    const QString modo = Parametro(kModalidad);
    return modo == u"Auto" ? CfgModalidadBusqueda : modo;
}

// Translates a mode name into the letter of the button. "Filtrado" has no letter and falls to "C";
// its filter editor is opened by FormShow.
void TfGENEBUSG::ConmutarAModo(const QString &Modo)
{
    if (Modo == u"Directa")
        ConmutarATipoBusqueda(QStringLiteral("D"));
    else if (Modo == u"Restrictiva")
        ConmutarATipoBusqueda(QStringLiteral("R"));
    else if (Modo == u"Limitada")
        ConmutarATipoBusqueda(QStringLiteral("L>>") + CfgBusquedaLimitada);
    else
        ConmutarATipoBusqueda(QStringLiteral("C"));
}

void TfGENEBUSG::AlinearEtiqueta()
{
    lbTipoBusqueda->SetLeft(pb_ConmutarBusqueda->Left() + pb_ConmutarBusqueda->Width() + 6);
}

// Switches the mode by rewriting the search box, the label and the button together. Tipo is "C",
// "D", "R", "L" or "L>>column". The old prefix goes first, so "&ana" becomes "*ana" when switched
// to "D"; a limited text keeps nothing, as its column name would be taken for a value.
void TfGENEBUSG::ConmutarATipoBusqueda(const QString &Tipo)
{
    QString texto = TextoABuscar->Text();
    if (texto.startsWith(QLatin1Char('*')) || texto.startsWith(QLatin1Char('&')))
        texto.remove(0, 1);
    pb_ConmutarBusqueda->SetCaption(Tipo.left(1));
    QString etiqueta = QStringLiteral("Búsqueda Comprehensiva");
    if (Tipo == u"D" || Tipo == u"R") {
        const QString prefijo = Tipo == u"D" ? QStringLiteral("*") : QStringLiteral("&");
        texto = texto.startsWith(kBuscarEn) ? prefijo : prefijo + texto;
        etiqueta = Tipo == u"D" ? QStringLiteral("Búsqueda Directa") : QStringLiteral("Búsqueda Restrictiva");
    } else if (Tipo.startsWith(QLatin1Char('L'))) {
        CfgBusquedaLimitada = Tipo.section(QStringLiteral(">>"), 1);
        // Without a named column the columns of the "Clave2" index serve. If there are none, the
        // button goes back to "C" and the label stays on "Búsqueda Comprehensiva". Several come as
        // "a;b", which ValidarBusqueda refuses.
        if (CfgBusquedaLimitada.isEmpty() && ModuloDatos)
            CfgBusquedaLimitada = ModuloDatos->NombreCamposIndice(NombreTabla, QStringLiteral("Clave2"));
        if (!CfgBusquedaLimitada.isEmpty()) {
            texto = kBuscarEn + CfgBusquedaLimitada + QStringLiteral(">> ");
            etiqueta = QStringLiteral("Búsqueda Limitada");
        } else {
            pb_ConmutarBusqueda->SetCaption(QStringLiteral("C"));
        }
    }
    lbTipoBusqueda->SetCaption(etiqueta);
    // The mode is taken from the second word of the label, "Búsqueda Directa" giving "Directa".
    // The labels must therefore keep the names that ConmutarAModo compares with.
    if (Parametro(kModalidad) == u"Auto")
        CfgModalidadBusqueda = etiqueta.section(QLatin1Char(' '), 1, 1);
    if (Active())
        TextoABuscar->SetFocus();
    // Without the flag this text change would enter TextoABuscarChange and from there come back
    // here.
    conmutando_ = true;
    TextoABuscar->SetText(texto);
    conmutando_ = false;
    TextoABuscar->setCursorPosition(int(texto.size()));
    AlinearEtiqueta();
}

// Follows a prefix that the user types or deletes: with "*ab" in the box, deleting the "*"
// switches from direct to comprehensive.
void TfGENEBUSG::TextoABuscarChange(TComponent *)
{
    if (conmutando_)
        return;
    const QString texto = TextoABuscar->Text();
    QString tipo = QStringLiteral("C");
    switch (ModoDeTexto(texto)) {
    case TModoBusqueda::Directa:
        tipo = QStringLiteral("D");
        break;
    case TModoBusqueda::Restrictiva:
        tipo = QStringLiteral("R");
        break;
    case TModoBusqueda::Limitada:
        tipo = QStringLiteral("L");
        break;
    default:
        break;
    }
    // The button's caption is the record of the current mode. Ordinary typing leaves the mode
    // alone and ends here, without the text being rewritten or the cursor moved to the end.
    if (pb_ConmutarBusqueda->Caption() == tipo)
        return;
    if (tipo == u"L") {
        // The typed column stays: only the button and the label follow.
        pb_ConmutarBusqueda->SetCaption(tipo);
        lbTipoBusqueda->SetCaption(QStringLiteral("Búsqueda Limitada"));
        CfgBusquedaLimitada = ColumnaLimitada(texto);
        if (Parametro(kModalidad) == u"Auto")
            CfgModalidadBusqueda = QStringLiteral("Limitada");
        return;
    }
    ConmutarATipoBusqueda(tipo);
}

void TfGENEBUSG::TextoABuscarDblClick(TComponent *Sender)
{
    pbBuscarClick(Sender);
}

// Goes round in the order D, C, R, L and back to D, starting from the caption of the button.
void TfGENEBUSG::pb_ConmutarBusquedaClick(TComponent *)
{
    const QString actual = pb_ConmutarBusqueda->Caption();
    if (actual == u"D")
        ConmutarATipoBusqueda(QStringLiteral("C"));
    else if (actual == u"C")
        ConmutarATipoBusqueda(QStringLiteral("R"));
    else if (actual == u"R")
        ConmutarATipoBusqueda(QStringLiteral("L"));
    else
        ConmutarATipoBusqueda(QStringLiteral("D"));
}

void TfGENEBUSG::pbLimpiarClick(TComponent *)
{
    FiltroCampos = FiltroCamposInicial;
    // The box is emptied before the switch because ConmutarATipoBusqueda("C") keeps a "Buscar en"
    // text as it stands. Rows already found stay in the grid.
    conmutando_ = true;
    TextoABuscar->SetText({});
    conmutando_ = false;
    ConmutarATipoBusqueda(QStringLiteral("C"));
}

// Does more than check: in a direct search it replaces FiltroCampos with the values typed after
// "*". pbBuscarClick relies on this, so the call must come before the SELECT is built.
bool TfGENEBUSG::ValidarBusqueda()
{
    const QString texto = TextoABuscar->Text();
    // A ";" means that the limited column came from an index with several columns, and the word
    // search takes a single column name.
    if (ModoDeTexto(texto) == TModoBusqueda::Limitada && ColumnaLimitada(texto).contains(QLatin1Char(';'))) {
        MensajeAviso(
            QStringLiteral("No es posible utilizar la Búsqueda Limitada en esta tabla. Cambie a otra modalidad."));
        return false;
    }
    if (ModoDeTexto(texto) == TModoBusqueda::Directa)
        FiltroCampos = AsignarValoresDirectos(texto, FiltroCamposInicial);
    return ValidarValoresCampos(FiltroCampos, ListaCampos);
}

// Validates, builds the SELECT, loads the rows and prepares the grid. A refused value ends it
// before anything is touched, so the previous rows stay.
void TfGENEBUSG::pbBuscarClick(TComponent *)
{
    if (!ValidarBusqueda())
        return;
    const QString texto = TextoABuscar->Text();
    TConsultaBusqueda consulta;
    consulta.NombreTabla = NombreTabla;
    consulta.FiltroRestrictivo = FiltroRestrictivo;
    consulta.CamposVisibles = CamposVisibles;
    consulta.ListaCampos = ListaCampos;
    consulta.FiltroCampos = FiltroCampos;
    consulta.Texto = texto;
    consulta.NumeroMaximo = Parametro(kNumeroMaximo);
    // The key columns come separated by ";" and ORDER BY needs ",". Since the SELECT is ordered by
    // the key, a limit of 100 keeps the first 100 rows in key order.
    CamposIndice = ModuloDatos
                       ? ModuloDatos->NombreCamposIndice(NombreTabla).replace(QLatin1Char(';'), QLatin1Char(','))
                       : QString();
    consulta.CamposIndice = CamposIndice;
    if (CamposVisibles.isEmpty())
        CamposVisibles = QStringLiteral("*");

    Query1->Close();
    Query1->SetSQL(SentenciaBusquedaGeneral(consulta));
    const QString espera = Parametro(kTiempoEspera);
    // "Ilimitado" becomes 0 seconds, and so does a text that is not a number, because toInt gives
    // 0. A value of 5 is passed as "Open,TimeOut=5".
    const int segundos = espera == u"Ilimitado" ? 0 : std::max(0, espera.toInt());
    {
        TCursorGuard reloj;
        // EnableControls below must be reached once for this call, which is why a failing Open is
        // caught and reported here instead of leaving the method. The block also ends the wait
        // cursor before the grid is prepared.
        ClientDataSet1->DisableControls();
        ClientDataSet1->Close();
        // The index named here belongs to the previous rows, whose columns may be missing from the
        // new ones.
        ClientDataSet1->SetIndexName({});
        if (EjecutarQuery(*Query1, QStringLiteral("Open,TimeOut=") + QString::number(segundos))) {
            try {
                ClientDataSet1->Open();
            } catch (const std::exception &error) {
                MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(error.what()));
            }
        } else {
            MensajeAviso(QStringLiteral("No ha sido posible realizar la búsqueda"));
        }
        // The rows now live in ClientDataSet1, so the server query is no longer needed; sorting by
        // title works on that local copy.
        Query1->Close();
        ClientDataSet1->EnableControls();
    }
    PrepararRejilla();
    ServiciosFormularios().SetInternacionalizacion(*this);
    if (ClientDataSet1->Active()) {
        DBGrid1->SetFocus();
        // Shows the rows in ascending order of the first column, whatever the key order of the
        // SELECT. A result with a single column gets no index, and DBGrid1TitleClick then does
        // nothing, as it requires one.
        if (ClientDataSet1->FieldCount() > 1) {
            const QString primera = ClientDataSet1->Fields(0)->FieldName();
            NombreIndice = QStringLiteral("Por") + primera;
            CamposIndice = primera;
            ClientDataSet1->AddIndex(NombreIndice, primera);
            ClientDataSet1->SetIndexName(NombreIndice);
        }
        ClientDataSet1->First();
    }
    // The rows are already in ascending order, so the first click on a title sorts descending.
    ProximaOrdenacion = QStringLiteral("Descendente");
    // The direct values are derived again from the text at each search. Left in FiltroCampos, they
    // would go on filtering after the user changes to another mode.
    if (ModoDeTexto(texto) == TModoBusqueda::Directa)
        FiltroCampos = FiltroCamposInicial;
    // Resultado reads the selected rows in this mode, so one is selected from the start; accepting
    // straight away then returns a row instead of an empty text. A negative view index falls back
    // to the first row.
    if (Opciones.contains(QLatin1String("Multiseleccion")) && ClientDataSet1->Active() && !ClientDataSet1->IsEmpty())
        DBGrid1->View()->selectRow(std::max(ClientDataSet1->ViewIndex(), 0));
}

// Runs after each load, since the columns follow the new result: first it hides fields, then sets
// titles, buttons and memo widths, and last applies the saved layout, whose widths therefore win.
void TfGENEBUSG::PrepararRejilla()
{
    if (!ClientDataSet1->Active())
        return;
    TDBGridColumns &columnas = DBGrid1->Columns();
    // The SELECT may ask for "*", so a column the user may not see can arrive with the rows and
    // has to be hidden here.
    for (TField *campo : ClientDataSet1->FieldList())
        columnas.SetFieldHidden(campo->FieldName(),
                                ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(campo->FieldName()));
    for (int i = 0; i < columnas.Count(); ++i) {
        TColumn *columna = columnas.Items(i);
        columna->Title().SetCaption(AbreviarTexto(columna->FieldName(), 1));
        const TField *campo = columna->Field();
        const bool memo = campo && campo->DataType() == TFieldType::ftMemo;
        columna->SetButtonStyle(memo ? TColumnButtonStyle::cbsEllipsis : TColumnButtonStyle::cbsNone);
        if (memo)
            columna->SetWidth(ServiciosFormularios().ScaleValue(250));
    }
    // Places the saved columns from left to right. With "Nombre 200;Codigo 80" over Codigo, Nombre
    // and Tipo, Nombre moves to 0 and Codigo stays at 1; Tipo, not saved, ends behind them. Names
    // missing from the result are skipped, and the position is held within the column count.
    for (int k = 0; k < CfgDBGridColumns.size(); ++k) {
        const QString nombre = CfgDBGridColumns[k].section(QLatin1Char(' '), 0, 0);
        const int ancho = CfgDBGridColumns[k].section(QLatin1Char(' '), 1, 1).toInt();
        for (int i = 0; i < columnas.Count(); ++i)
            if (columnas.Items(i)->FieldName().compare(nombre, Qt::CaseInsensitive) == 0) {
                columnas.Move(i, std::min(k, columnas.Count() - 1));
                // A width that is missing or does not read gives 0, and the column keeps the width
                // it has.
                if (ancho > 0)
                    columnas.Items(std::min(k, columnas.Count() - 1))->SetWidth(ancho);
                // Moving shifts the other columns, so the indexes of this inner loop no longer
                // hold after it.
                break;
            }
    }
}

void TfGENEBUSG::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == VK_F2) {
        Key = 0;
        QString columnas =
            ModuloDatos ? ModuloDatos->NombreCamposIndice(NombreTabla, QStringLiteral("Clave2")) : QString();
        // The first F2 takes the column of the secondary index. With no such index, or when a
        // limited search is already in the box, the user chooses among the searchable columns.
        if (columnas.isEmpty() || TextoABuscar->Text().startsWith(kBuscarEn)) {
            QStringList nombres;
            for (const QString &linea : FiltroCamposInicial)
                nombres << linea.section(QLatin1Char('='), 0, 0);
            columnas =
                GanchosBusqueda().SeleccionOpciones
                    ? GanchosBusqueda().SeleccionOpciones(
                          QStringLiteral("Titulo=Seleccione el campo para el filtro\r\nFormato=0,0,300,0"), nombres)
                    : QString();
            // Cancelling, or having no chooser installed, leaves the text and filters as they
            // were.
            if (columnas.isEmpty())
                return;
        }
        // Clearing ends by switching to comprehensive mode, so it has to come before the switch to
        // the limited one.
        pbLimpiarClick(nullptr);
        ConmutarATipoBusqueda(QStringLiteral("L>>") + columnas);
        return;
    }
    if (Key == VK_RETURN && DBGrid1->View()->hasFocus()) {
        // Enter in the grid accepts the row only while Enter works as Tab; otherwise it is
        // swallowed, so the standard handling does not act on it either way.
        if (EstadoTeclado.IntroComoTabulador)
            SetModalResult(mrOk);
        Key = 0;
        return;
    }
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENEBUSG::FormKeyPress(TComponent *, QChar &Key)
{
    if (Key == QLatin1Char('\r') && TextoABuscar->hasFocus()) {
        // The key is cleared before searching so that no later handler acts on the same Enter.
        Key = QChar();
        pbBuscarClick(TextoABuscar);
        return;
    }
    // FormKeyDown has already dealt with Enter in the grid, so the standard handling must not see
    // it again here.
    if (Key == QLatin1Char('\r') && DBGrid1->View()->hasFocus())
        return;
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfGENEBUSG::pbFiltrarClick(TComponent *)
{
    const QString texto = TextoABuscar->Text();
    // In a direct search ValidarBusqueda fills FiltroCampos from the text, so values entered in
    // the editor would be overwritten.
    if (texto.startsWith(QLatin1Char('*'))) {
        MensajeInformacion(QStringLiteral("No es posible filtrar registros en una búsqueda directa"));
        return;
    }
    if (texto.startsWith(kBuscarEn)) {
        MensajeInformacion(QStringLiteral("No es posible filtrar registros en una búsqueda limitada por campo"));
        return;
    }
    GuardarConfiguracionBusqueda();
    // Chooses the lines the editor offers: the visible columns of the current result, else those
    // of the saved layout, else the whole initial list. Columns outside FiltroCamposInicial are
    // left out, so a hidden column does not appear by this way.
    QStringList defecto;
    if (ClientDataSet1->Active()) {
        for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
            if (DBGrid1->Columns().Items(i)->Visible() &&
                FiltroCamposInicial.contains(DBGrid1->Columns().Items(i)->FieldName() + QLatin1Char('=')))
                defecto << DBGrid1->Columns().Items(i)->FieldName() + QLatin1Char('=');
    } else if (Parametro(kFormatoRejilla) == u"Personalizado" && !CfgDBGridColumns.isEmpty()) {
        for (const QString &linea : CfgDBGridColumns)
            if (FiltroCamposInicial.contains(linea.section(QLatin1Char(' '), 0, 0) + QLatin1Char('=')))
                defecto << linea.section(QLatin1Char(' '), 0, 0) + QLatin1Char('=');
    }
    if (defecto.isEmpty())
        defecto = FiltroCamposInicial;
    const QStringList anterior = FiltroCampos;
    // Repeats until the values pass or the user cancels. FiltroCampos already holds the refused
    // values, so the editor opens with them for correction, and cancelling has to restore the
    // earlier ones. Without an editor the answer is "Cancelada" and the loop ends at once.
    for (;;) {
        const QString resultado = EditarRegistroINIBusqueda(
            defecto.join(CRLF), FiltroCampos.join(CRLF), QStringLiteral("Filtrado por campos"),
            QStringLiteral("Campo;Valor"), {}, QStringLiteral("Accion=CancelacionEfectiva"));
        if (resultado.startsWith(QLatin1String("Cancelada"))) {
            FiltroCampos = anterior;
            return;
        }
        FiltroCampos = Lineas(resultado);
        if (ValidarBusqueda())
            break;
    }
    pbBuscarClick(nullptr);
}

void TfGENEBUSG::pbConfigurarClick(TComponent *)
{
    const QStringList anterior = Configuracion;
    const QString resultado = EditarRegistroINIBusqueda(
        ConfiguracionInicial, Configuracion.join(CRLF), QStringLiteral("Configuración de la búsqueda"),
        QStringLiteral("Parámetro;Valor"),
        QStringLiteral("Número Máximo de Registros a Mostrar=100,1000,10000,Todos\r\nTiempo de Espera "
                       "Máximo=1,5,15,30,Ilimitado\r\nModalidad de Búsqueda por "
                       "Defecto=Auto,Directa,Comprehensiva,Restrictiva,Limitada,Filtrado\r\nMostrar Resultados "
                       "Siempre=SI,NO\r\nFormato de Rejilla=Auto,Personalizado"),
        QStringLiteral("Accion=CancelacionEfectiva\r\nFormato=0,0,350,0"));
    if (resultado.startsWith(QLatin1String("Cancelada"))) {
        Configuracion = anterior;
        return;
    }
    Configuracion = Lineas(resultado);
    // Going back to "Auto" forgets the saved columns, so the next search keeps the order of the
    // result.
    if (Parametro(kFormatoRejilla) == u"Auto")
        CfgDBGridColumns.clear();
    GuardarConfiguracionBusqueda();
    const QString modo = ModoPorDefecto();
    if (modo == u"Filtrado")
        return;
    // ConmutarAModo rebuilds the text from CfgBusquedaLimitada, so the column in the box is taken
    // over first; the words typed after it are dropped.
    if (modo == u"Limitada" && TextoABuscar->Text().startsWith(kBuscarEn))
        CfgBusquedaLimitada = ColumnaLimitada(TextoABuscar->Text());
    ConmutarAModo(modo);
}

void TfGENEBUSG::pbImprimirClick(TComponent *)
{
    if (!ClientDataSet1->Active()) {
        MensajeInformacion(QStringLiteral("Debe hacer efectiva la búsqueda previamente"));
        return;
    }
    ListadoProgramableBusqueda(ClientDataSet1, NombreTabla);
}

void TfGENEBUSG::pbAyuda_BusquedaGeneralClick(TComponent *)
{
    if (GanchosBusqueda().MostrarVideoAyuda)
        GanchosBusqueda().MostrarVideoAyuda(QStringLiteral("BusquedaGeneral"));
}

void TfGENEBUSG::pbAceptarClick(TComponent *)
{
    // Without a result there is no row to give back, so the button then counts as cancelling.
    SetModalResult(ClientDataSet1->Active() ? mrOk : mrCancel);
}

void TfGENEBUSG::DBGrid1DblClick(TComponent *)
{
    // Accepts without looking at the dataset; if it is closed, Resultado answers with a null text,
    // as for a cancelled search.
    SetModalResult(mrOk);
}

void TfGENEBUSG::DBGrid1ColumnMoved(TComponent *, int, int)
{
    // Remembered until FormClose, which asks whether the new order should be kept.
    DBGrid1Modificado = true;
}

void TfGENEBUSG::DBGrid1TitleClick(TColumn *Column)
{
    // Sorting needs the local index that pbBuscarClick creates, so results with a single column
    // are left as they are.
    if (!Column || !ClientDataSet1->Active() || ClientDataSet1->IndexName().isEmpty())
        return;
    const TField *campo = Column->Field();
    if (!campo || campo->DataType() == TFieldType::ftMemo)
        return;
    TCursorGuard reloj;
    // The index is deselected before it is deleted, as it is the one in use. The direction is part
    // of the name, "NombreDescendente" for example.
    ClientDataSet1->SetIndexName({});
    if (!NombreIndice.isEmpty())
        ClientDataSet1->DeleteIndex(NombreIndice);
    const bool descendente = ProximaOrdenacion == u"Descendente";
    NombreIndice = Column->FieldName() + ProximaOrdenacion;
    CamposIndice = Column->FieldName();
    ClientDataSet1->AddIndex(NombreIndice, CamposIndice, descendente ? TIndexOptions(ixDescending) : TIndexOptions());
    ClientDataSet1->SetIndexName(NombreIndice);
    // The direction alternates from click to click over the whole grid, not per column: a click on
    // Nombre sorts descending, and a following click on Codigo ascending.
    ProximaOrdenacion = descendente ? QStringLiteral("Ascendente") : QStringLiteral("Descendente");
    ClientDataSet1->First();
}

void TfGENEBUSG::DBGrid1EditButtonClick(TComponent *)
{
    const TColumn *columna = DBGrid1->SelectedColumn();
    if (columna && GanchosBusqueda().VisorCampoTexto)
        GanchosBusqueda().VisorCampoTexto(ClientDataSet1, columna->FieldName(),
                                          QStringLiteral("Búsqueda General; Campo ") + columna->FieldName());
}

void TfGENEBUSG::FormClose(TComponent *, TCloseAction &)
{
    // Undoes the hiding of a "Simplificada" call, so the panels are back for the next use of the
    // form.
    PanelToolBar->SetVisible(true);
    PanelBuscar->SetVisible(true);
    // The question is for automatic layouts. With "Personalizado" already set, a new column order
    // is saved below without asking.
    if (Parametro(kFormatoRejilla) != u"Personalizado" && DBGrid1Modificado) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Ha cambiado el orden de las columnas de la rejilla. ¿Desea que las "
                                           "búsquedas en la tabla actual mantengan estos cambios?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == u"SI") {
            // From here on EntradaConfiguracion writes the columns as they stand in the grid, so
            // this must come before the save.
            SetParametro(kFormatoRejilla, QStringLiteral("Personalizado"));
            MensajeInformacion(QStringLiteral("Si desea volver al formato original, cambie el Formato de Rejilla al "
                                              "modo Auto en la configuración de la búsqueda"));
        }
    }
    // The modal result plays no part, so a cancelled search also keeps its mode and layout.
    GuardarConfiguracionBusqueda();
}

bool TfGENEBUSG::ColumnaResaltada(const QString &Campo) const
{
    const QString texto = TextoABuscar->Text();
    if (ModoDeTexto(texto) == TModoBusqueda::Limitada)
        return ColumnaLimitada(texto).split(QLatin1Char(';')).contains(Campo, Qt::CaseInsensitive);
    // The values of a direct search are worked out from the text, because pbBuscarClick empties
    // FiltroCampos again once such a search is done.
    const QStringList valores = ModoDeTexto(texto) == TModoBusqueda::Directa
                                    ? AsignarValoresDirectos(texto, FiltroCamposInicial)
                                    : FiltroCampos;
    return !ValorLista(Campo, valores).isEmpty();
}

// Repeats the word search on the text of one cell to decide its colour. It applies to the
// comprehensive and restrictive modes, and a single matching word is enough even with "&", since
// the other words may be in other columns.
bool TfGENEBUSG::TextoCoincidente(const QString &Campo, const QString &Texto) const
{
    const QString busqueda = TextoABuscar->Text();
    const TModoBusqueda modo = ModoDeTexto(busqueda);
    if ((modo != TModoBusqueda::Comprehensiva && modo != TModoBusqueda::Restrictiva) || busqueda.isEmpty())
        return false;
    auto mayusculas = [](const QString &t) {
        QString r = t;
        for (QChar &c : r)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return r;
    };
    const QString celda = mayusculas(Texto);
    const TField *campo = ClientDataSet1->Active() ? ClientDataSet1->FindField(Campo) : nullptr;
    const bool numerica = campo && (campo->DataType() == TFieldType::ftFloat || campo->DataType() == TFieldType::ftBCD);
    for (QString palabra : busqueda.split(QLatin1Char(','))) {
        // An excluded word is absent from the rows found, so there is nothing to mark for it.
        if (palabra.startsWith(QChar(0x00AC)))
            continue;
        if (palabra.startsWith(QLatin1Char('&')))
            palabra.remove(0, 1);
        // The pieces around "**" must all be in the cell, but their order is not checked:
        // "ana**lo" looks for "ANA" and "LO". A word made of "**" alone has no pieces and marks
        // nothing.
        const QStringList partes = palabra.split(QStringLiteral("**"), Qt::SkipEmptyParts);
        if (partes.isEmpty())
            continue;
        bool todas = true;
        for (const QString &parte : partes) {
            if (!celda.contains(mayusculas(parte))) {
                todas = false;
                break;
            }
            // In float and BCD columns, containing the digits is not enough: the piece is also
            // compared as a number with the field, so 5 does not match 15.
            if (numerica && TextoAFloat(parte) != campo->AsFloat()) {
                todas = false;
                break;
            }
        }
        if (todas)
            return true;
    }
    return false;
}

// Gives the choice in one of three shapes: one line of key values per selected row for
// "Multiseleccion", one line per key column for a table, and Name=Value lines of the fields for
// other objects. The last line break is removed in all three.
QString TfGENEBUSG::Resultado() const
{
    if (!ClientDataSet1->Active())
        return {};
    const QStringList claves =
        ModuloDatos ? ModuloDatos->NombreCamposIndice(NombreTabla).split(QLatin1Char(';'), Qt::SkipEmptyParts)
                    : QStringList();
    auto valor = [this](const QString &Nombre) {
        const TField *campo = ClientDataSet1->FindField(Nombre);
        return campo ? campo->AsString() : QString();
    };
    QString lineas;
    if (Opciones.contains(QLatin1String("Multiseleccion"))) {
        const QModelIndexList filas = DBGrid1->View()->selectionModel()->selectedRows();
        for (const QModelIndex &fila : filas) {
            QStringList valores;
            // The values are read inside the callback, while the dataset stands on the requested
            // row. Two rows with the keys A,1 and B,2 give the lines "A|1" and "B|2".
            ClientDataSet1->ReadRecordAt(fila.row(), [&] {
                for (const QString &clave : claves)
                    valores << valor(clave);
            });
            lineas += valores.join(QLatin1Char('|')) + CRLF;
        }
        return QuitarSaltoFinal(lineas);
    }
    if (TipoObjeto == u"Table") {
        for (const QString &clave : claves) {
            const QString v = valor(clave);
            // An empty key value still takes a line, so the position of a line keeps telling which
            // key column it belongs to.
            lineas += (v.isEmpty() ? QStringLiteral("NULL") : v) + CRLF;
        }
        // A table without known key columns falls back to the value of its first field.
        if (lineas.isEmpty() && ClientDataSet1->FieldCount() > 0)
            lineas = ClientDataSet1->Fields(0)->AsString();
        return QuitarSaltoFinal(lineas);
    }
    for (const TField *campo : ClientDataSet1->FieldList()) {
        QString v = campo->AsString();
        // A line break inside a value would read as the start of another field, so it becomes "·".
        // CRLF is replaced before the lone line feed, or its carriage return would remain.
        v.replace(CRLF, QStringLiteral("·")).replace(QLatin1Char('\n'), QStringLiteral("·"));
        lineas += campo->FieldName() + QLatin1Char('=') + (v.isEmpty() ? QStringLiteral("NULL") : v) + CRLF;
    }
    return QuitarSaltoFinal(lineas);
}

} // namespace qvn
