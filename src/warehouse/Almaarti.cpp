/*
 * Runs the article form over the records of ARTICULO. The declaration names the pages and fields;
 * the constructor adds the action bar, detail grids, figures and links to the controls the base
 * form provides, and the creation event then fits the pages to the warehouse parameters. A change
 * of record or page goes through CargarDatosRegistro, which moves the detail ranges to the article
 * and loads the figures of the page on view. ValidacionDatos guards both leaving a control and
 * posting the record, while ComprobarEliminacion keeps an article with movements. Movements are
 * asked in the record editor and recorded through MDAlmacen.
 */
#include "Almaarti.h"

#include "MDAlmacen.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QAction>
#include <QStyle>
#include <utility>

namespace qvn {

namespace {

const QStringList Comportamientos{QStringLiteral("Normal"), QStringLiteral("Sin Stock"),
                                  QStringLiteral("Sin Movimientos")};
const QStringList TiposIVA{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")};
// Despite its name it also formats prices, discounts, percentages and weights.
const char *const Cantidad = "#,###.##";

} // namespace

// The order of the chain is the layout: a column belongs to the page named last before it, and the
// two ahead of the first page sit above the pages. The names are used elsewhere as well: pages are
// fetched with Pagina(), and controls are found as "Edit" or "Memo" plus the field name, as in
// EditCodigoEAN, or MemoCodigoGama for a field with a height. Renaming a field or page here means
// changing those texts too, since a control that is not found is passed over without an error.
TDeclaracionMaestro DeclaracionArticulos()
{
    return TMaestro("fALMAARTI", "ARTICULO", "Maestro de Artículos")
        .Tamano(953, 550)
        .BarraAcciones("Panel3")
        .Foto()
        .GruposAnalisis("Articulo")
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Pagina("PaginaGeneral", "General")
        .Columna("DescripcionAmpliada", "Descripción Ampliada", {.Alto = 48})
        .Columna("CodigoAlternativo", "Código Alternativo")
        .Columna("CodigoEAN", "Código EAN")
        .Columna("Ubicacion", "Ubicación")
        .Columna("NumeroPlano", "Número Plano")
        .Columna("CodigoGama", "Gamas de Control", {.Alto = 40})
        .Columna("Version", "Versión Actual")
        .Columna("EmitirCertificadoCalidad", "Emitir Certificado de Calidad", SoloSiNo("SI"))
        .Columna("TraspasoConsignacion", "Traspaso a Consignación", SoloSiNo("NO"))
        .Columna("MontajeAutomatico", "Montaje Automático", SoloSiNo("NO"))
        .Columna("Homologable", "Homologable", SoloSiNo("NO"))
        .Columna("Comportamiento", "Comportamiento", {.Valores = Comportamientos, .SoloValores = true})
        .Columna("TipoFuncionContable", "Función Contable",
                 {.Valores = {QStringLiteral("Bienes"), QStringLiteral("Servicios")}, .SoloValores = true})
        .Columna("PaisOrigen", "País Origen")
        .Columna("CodigoEpigrafe", "Código Epígrafe")
        .Pagina("PagComercial", "Comercial")
        .Columna("TipoIVA", "Tipo IVA", {.Valores = TiposIVA, .SoloValores = true, .Defecto = "1"})
        .Columna("TipoIVAAlternativo", "Tipo IVA Alternativo",
                 {.Valores = TiposIVA, .SoloValores = true, .Defecto = "1"})
        .Columna("CuentaVentas", "Cuenta Contable Ventas")
        .Columna("CuentaCompras", "Cuenta Contable Compras")
        .Columna("CodigoCliente", "Cliente Habitual")
        .Columna("CodigoProveedor", "Proveedor Habitual")
        .Pagina("PaginaPrecios", "Precios")
        .Columna("PrecioStandard", "Precio Estándar", {.Formato = Cantidad})
        .Columna("DtoLinea1", "Descuento Línea 1", {.Formato = Cantidad})
        .Columna("DtoLinea2", "Descuento Línea 2", {.Formato = Cantidad})
        .Columna("DtoLinea3", "Descuento Línea 3", {.Formato = Cantidad})
        .Columna("PrecioCompra", "Precio Compra", {.Formato = Cantidad})
        .Columna("TipoComision", "Tipo Comisión",
                 {.Valores = {QStringLiteral("Porcentaje"), QStringLiteral("Importe por Cantidad"),
                              QStringLiteral("Importe Fijo")}})
        .Columna("Comision", "Comisión", {.Formato = Cantidad})
        .Columna("TarifasUdAltVenta", "Tarifas en Unidad Alternativa de Venta", SoloSiNo("NO"))
        .Pagina("PaginaStocks", "Stocks")
        .Columna("StockMinimo", "Stock Mínimo", {.Formato = Cantidad})
        .Columna("PuntoPedido", "Punto Pedido", {.Formato = Cantidad})
        .Columna("StockMaximo", "Stock Máximo", {.Formato = Cantidad})
        .Columna("LoteOptimo", "Lote Óptimo", {.Formato = Cantidad})
        .Columna("LoteMinimo", "Lote Mínimo", {.Formato = Cantidad})
        .Columna("PorcentajeDefectuosas", "% Defectuosas", {.Formato = Cantidad})
        .Columna("PeriodoSuministro", "Periodo Suministro")
        .Columna("CantidadMinimaEnvio", "Cantidad Mínima de Envío", {.Formato = Cantidad})
        .Columna("UnidadMedida", "U.Medida")
        .Columna("UnidadAlternativaCompra", "U.Alt.Compra")
        .Columna("FactorConversionCompra", "Factor Conversión", {.Formato = Cantidad})
        .Columna("UnidadAlternativaVenta", "U.Alt.Venta")
        .Columna("FactorConversionVenta", "Factor Conversión Venta", {.Formato = Cantidad})
        .Pagina("PaginaEmpaque", "Empaque")
        .Columna("CodigoEnvase", "Envase Habitual")
        .Columna("CodigoEnvaseContenedor", "Envase Contenedor")
        .Columna("CodigoEnvaseInterno", "Envase Interno")
        .Columna("CodigoMercancia", "Código Mercancía")
        .Columna("MasaNeta", "Masa Neta", {.Formato = Cantidad})
        .Columna("CantidadPorEnvase", "Cantidad por Envase", {.Formato = Cantidad})
        .Columna("CantidadEnvasesContenedor", "Envases por Contenedor", {.Formato = Cantidad})
        .Columna("CantidadPorEnvaseInterno", "Cantidad por Envase Interno", {.Formato = Cantidad})
        .Columna("CalidadConcertada", "Calidad Concertada",
                 {.Valores = {QString(), QStringLiteral("VSP"), QStringLiteral("VSP+AQP"), QStringLiteral("AQP")}})
        .Columna("ConEtiquetaArticulo", "Etiqueta Artículo", {.Valores = ValoresSiNo()})
        .Pagina("PaginaAlmacenes", "Almacenes")
        .Columna("CodigoAlmacen", "Almacén por Defecto (Producción)")
        .Pagina("PaginaLotes", "Lotes/N.Serie")
        .Columna("DiasCaducidad", "Días de Caducidad")
        .Columna("ControlNumerosSerie", "Control de Números de Serie", SoloSiNo("NO"))
        .Pagina("PaginaVersiones", "Versiones")
        .Columna("OtrasVersiones", "Otras Versiones Disponibles", {.Alto = 120})
        .Pagina("PaginaAlmacenLote", "Alm./Lote")
        .Pagina("PagIdiomas", "Idiomas")
        .Pagina("PagAvisos", "Avisos")
        .Columna("TextoAviso", "Avisos", {.Alto = 300})
        .Pagina("PaginaPlanificacion", "Planificación")
        .Pagina("PaginaUbicaciones", "Ubicaciones")
        .Pagina("PaginaEspecificaciones", "Especificaciones Técnicas");
}

// CrearDetalles must come before CrearCifras, which measures and narrows the tariff grid. The
// handlers set here replace those of the base form, so FormCreateArticulo and the data change
// handler call the base versions themselves.
TfALMAARTI::TfALMAARTI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    CrearBarraAcciones();
    CrearDetalles();
    CrearCifras();
    CrearVistasStock();
    CrearEnlaces();
    SetOnCreate([this](TComponent *Sender) { FormCreateArticulo(Sender); });
    // A null Field means the record as a whole changed, so everything is loaded again. For a
    // change in a single field only the serial number switch matters here, as the title of the
    // batch page depends on it.
    DataSource1->SetOnDataChange([this](TDataSource *Sender, TField *Field) {
        TFormMaestro::DataSource1DataChange(Sender, Field);
        if (!Field)
            CargarDatosRegistro();
        else if (Field->FieldName() == u"ControlNumerosSerie")
            ActualizarTituloLotes();
    });
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
}

// Both handlers capture this form. They are detached first so that a data or page event raised
// during the rest of the destruction cannot call into a form already half destroyed.
TfALMAARTI::~TfALMAARTI()
{
    DataSource1->SetOnDataChange(nullptr);
    PageControl1->SetOnChange(nullptr);
}

// Lays the bar out from left to right with x as the running position, which the lambda advances by
// the width of each button plus 2. The first button starts at 4 and is 60 wide, so the second
// starts at 66; that one is 70 wide and leaves x at 138, and the extra 8 opens a gap before the
// next group at 146. A wider or added button therefore shifts everything after it.
void TfALMAARTI::CrearBarraAcciones()
{
    int x = 4;
    const auto boton = [&](const char *Nombre, const char *Caption, const char *Hint, int Ancho = 60) {
        auto *b = Add<TSpeedButton>(Panel3, QString::fromUtf8(Nombre), TBounds{x, 4, Ancho, 25}, [&](TSpeedButton &s) {
            s.SetCaption(QString::fromUtf8(Caption));
            s.SetHint(QString::fromUtf8(Hint));
            s.setFocusPolicy(Qt::StrongFocus);
        });
        x += Ancho + 2;
        return b;
    };
    pbGenerar_MovimientoEC =
        boton("pbGenerar_MovimientoEC", "Entrada", "Generar un Movimiento de Entrada de Compras del artículo actual");
    pbGenerar2_MovimientoI =
        boton("pbGenerar2_MovimientoI", "Inventario", "Generar un Movimiento de Inventario del artículo actual", 70);
    // Both buttons share one handler, which tells them apart by Sender.
    for (TSpeedButton *b : {pbGenerar_MovimientoEC, pbGenerar2_MovimientoI})
        b->SetOnClick([this](TComponent *Sender) { pbGenerarMovimientoClick(Sender); });
    x += 8;
    pbConsultar_Seguimiento = boton("pbConsultar_Seguimiento", "Seguimiento", "Seguimiento del Artículo", 80);
    pbConsultar_Seguimiento->SetOnClick([this](TComponent *Sender) { pbConsultar_SeguimientoClick(Sender); });
    pbConsultar2_Existencias = boton("pbConsultar2_Existencias", "Existencias", "Consulta de Existencias", 80);
    pbConsultar2_Existencias->SetOnClick([this](TComponent *Sender) { pbConsultar2_ExistenciasClick(Sender); });
    Etiqueta(Panel3, QStringLiteral("Consultas"), TBounds{x + 6, 8, 70, 17}, QStringLiteral("Consultas"));
    x += 78;
    cbAccesoConsultas =
        Add<TComboBox>(Panel3, QStringLiteral("cbAccesoConsultas"), TBounds{x, 5, 280, 23}, [this](TComboBox &c) {
            c.SetItems(EntradasConsultas());
            c.SetItemIndex(0);
            c.SetOnChange([this](TComponent *Sender) { cbAccesoConsultasChange(Sender); });
        });
    x += 282;
    pbIrAConsulta = boton("pbIrAConsulta", "Ir", "Ir a la consulta seleccionada", 30);
    pbIrAConsulta->SetOnClick([this](TComponent *Sender) { pbIrAConsultaClick(Sender); });
    x += 8;
    pbDuplicar = boton("pbDuplicar", "Duplicar", "Duplicar el Artículo actual en otro nuevo", 70);
    pbDuplicar->SetOnClick([this](TComponent *Sender) { pbDuplicarClick(Sender); });
    pbImprimir = boton("pbImprimir", "Imprimir", "Imprimir la ficha del artículo", 70);
    pbImprimir->SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
    // The search button takes the right end of the key's edit.
    EditCodigo->SetWidth(EditCodigo->Width() - 25);
    pbBuscar_BusquedaEspecial = Add<TSpeedButton>(
        PanelCabecera, QStringLiteral("pbBuscar_BusquedaEspecial"),
        TBounds{EditCodigo->Left() + EditCodigo->Width() + 2, EditCodigo->Top(), 23, 23}, [this](TSpeedButton &s) {
            s.SetHint(QStringLiteral("Buscar el artículo por cualquier código (Ctrl+B)"));
            s.SetGlyph(Glifo(QStyle::SP_FileDialogContentsView));
            s.SetOnClick([this](TComponent *Sender) { pbBuscar_BusquedaEspecialClick(Sender); });
        });
    // The shortcut context limits Ctrl+B to when the focus is inside this form, so other open
    // forms can use the same keys. The action works only once addAction has attached it to the
    // widget. The handler ignores its sender, so it can be given nullptr.
    auto *buscar = new QAction(this);
    buscar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    buscar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(buscar, &QAction::triggered, this, [this] { pbBuscar_BusquedaEspecialClick(nullptr); });
    addAction(buscar);
}

// ExisteCodigoArticulo turns the typed text into the article's own code, and FindKey then moves
// the table to it; failing either step gives the same message. It runs only in browse state,
// because moving to another record would interfere with one being entered or edited.
void TfALMAARTI::pbBuscar_BusquedaEspecialClick(TComponent *)
{
    if (!MDAlmacen || Table1->State() != TDataSetState::dsBrowse)
        return;
    QString texto;
    MensajePedirTexto(QStringLiteral("Introduzca el Código a buscar: "), texto);
    if (texto.isEmpty())
        return;
    QString codigo;
    if (!MDAlmacen->ExisteCodigoArticulo(texto, codigo) || !Table1->FindKey({codigo}))
        MensajeInformacion(QStringLiteral("¡No existe el artículo!"));
}

// The figures of the pages that show them, read when the page is shown.
void TfALMAARTI::CrearCifras()
{
    CrearPanelesStock();
    // Beside the tariffs' title, under the page's fields.
    TTabSheet *precios = Pagina(QStringLiteral("PaginaPrecios"));
    const int y = FinPagina(QStringLiteral("PaginaPrecios")) - 3;
    // Makes a title with a read-only edit 4 to its right. The edit is named "Edit" plus the given
    // name, and AnchoTitulo decides where it starts.
    const auto cifra = [&](const QString &Nombre, const QString &Titulo, int x, int Fila, int AnchoTitulo = 126) {
        Etiqueta(precios, Nombre, TBounds{x, Fila + 3, AnchoTitulo, 17}, Titulo);
        return Add<TEdit>(precios, QStringLiteral("Edit") + Nombre, TBounds{x + AnchoTitulo + 4, Fila, 90, 23},
                          [](TEdit &e) {
                              e.SetReadOnly(true);
                              e.setAlignment(Qt::AlignRight);
                          });
    };
    EditPrecioMedio = cifra(QStringLiteral("PrecioMedio"), QStringLiteral("Precio Medio"), 200, y);
    // A column of their own at the right of the tariffs, which give it its width.
    const int x = DBGridTarifa->Left() + DBGridTarifa->Width() - 250;
    // Done after x is worked out, since x depends on the original width. The new column needs 156
    // for the title, 4 of space and 90 for the edit, 250 in all; taking 258 from the grid leaves 8
    // between the two.
    DBGridTarifa->SetWidth(DBGridTarifa->Width() - 258);
    EditUltimoPrecioCompra = cifra(QStringLiteral("UltimoPrecioCompra"), QStringLiteral("Último Precio Compra"), x,
                                   DBGridTarifa->Top(), 156);
    for (int i = 0; i < 3; ++i)
        EditTarifas[size_t(i)] = cifra(QStringLiteral("Tarifa%1").arg(i + 1), QStringLiteral("Tarifa %1").arg(i + 1), x,
                                       DBGridTarifa->Top() + 26 * (i + 1), 156);
}

// Empties the edits before anything else, so that no figure of the previous article remains when
// the code is empty, the tariffs are closed or a tariff does not exist. CargarDatosRegistro relies
// on this and passes an empty code while the page is hidden.
void TfALMAARTI::CargarCifrasPrecios(const QString &Codigo)
{
    QList<TEdit *> cifras{EditPrecioMedio, EditUltimoPrecioCompra};
    cifras << QList<TEdit *>(EditTarifas.cbegin(), EditTarifas.cend());
    for (TEdit *cifra : cifras)
        cifra->SetText(QString());
    if (!MDAlmacen || Codigo.isEmpty())
        return;
    const auto texto = [](const Decimal &Valor) { return FormatFloat(QStringLiteral("#,##0.00##"), Valor); };
    EditPrecioMedio->SetText(texto(MDAlmacen->PrecioMedio(Codigo)));
    EditUltimoPrecioCompra->SetText(texto(MDAlmacen->UltimoPrecioCompra(Codigo)));
    // Looked up in the article's tariffs, which are left on their first row.
    if (!Tarifa->Active())
        return;
    // The key is the article and the tariff number, which is i + 1: index 0 looks up tariff 1. A
    // tariff without a row leaves its edit blank instead of showing a zero price.
    for (int i = 0; i < 3; ++i)
        if (Tarifa->FindKey({Codigo, i + 1}))
            EditTarifas[size_t(i)]->SetText(texto(Tarifa->FieldByName(QStringLiteral("Precio"))->AsBCD()));
    Tarifa->First();
}

// Read from the edit and not from the table, so it can be a code that has been typed but not
// posted yet.
QString TfALMAARTI::CodigoActual() const
{
    return EditCodigo->text().trimmed();
}

void TfALMAARTI::FormCreateArticulo(TComponent *Sender)
{
    FormCreate(Sender);
    // Without the warehouse module the pages keep the visibility they were created with.
    if (MDAlmacen) {
        const bool almacenes = MDAlmacen->ControlAlmacenes();
        const bool lotes = MDAlmacen->ControlNumeroLote();
        Pagina(QStringLiteral("PaginaAlmacenes"))->SetTabVisible(almacenes);
        Pagina(QStringLiteral("PaginaLotes"))->SetTabVisible(lotes);
        Pagina(QStringLiteral("PaginaVersiones"))->SetTabVisible(MDAlmacen->ControlVersion());
        Pagina(QStringLiteral("PaginaUbicaciones"))->SetTabVisible(MDAlmacen->ControlUbicaciones());
        // This page crosses warehouses with batches, so it needs both controls switched on.
        Pagina(QStringLiteral("PaginaAlmacenLote"))->SetTabVisible(almacenes && lotes);
        const QString montaje = MDAlmacen->Parametro(QStringLiteral("MontajeAutomatico"));
        // With other values of the parameter the field is still shown but cannot be changed.
        if (TControl *edit = ControlCampo(QStringLiteral("MontajeAutomatico")))
            edit->SetEnabled(montaje == u"SI" || montaje == u"AUTO");
    }
    CargarListasDetalles();
    // Leaving a checked control checks it; a failed check keeps the focus there.
    for (const char *nombre : {"EditCodigoEAN", "MemoCodigoGama", "EditVersion", "EditCuentaVentas",
                               "EditCuentaCompras", "EditCodigoCliente", "EditCodigoProveedor", "MemoOtrasVersiones"})
        if (auto *control = dynamic_cast<TControl *>(FindComponent(QString::fromUtf8(nombre))))
            control->SetOnExit([this, control](TComponent *Sender) {
                // Sender limits ValidacionDatos to the checks of the control left. They are
                // matched by component name, so the names listed above and those used there have
                // to agree.
                if (!ValidacionDatos(Sender))
                    control->SetFocus();
            });
    // Chosen before loading, because CargarDatosRegistro looks at the active page to decide which
    // figures to work out.
    PageControl1->SetActivePage(Pagina(QStringLiteral("PaginaGeneral")));
    CargarDatosRegistro();
}

// The one place where the form catches up with the current article. It is called on creation, on a
// change of record or page, and after a movement is recorded, so it must be able to run repeatedly
// for the same article.
void TfALMAARTI::CargarDatosRegistro()
{
    if (!Table1->Active())
        return;
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    ActualizarTituloLotes();
    RangosDetalles(codigo);
    CargarVistasStock(codigo);
    TTabSheet *activa = PageControl1->ActivePage();
    const bool stocks = activa == Pagina(QStringLiteral("PaginaStocks"));
    const bool precios = activa == Pagina(QStringLiteral("PaginaPrecios"));
    // Only the page on view gets the code; the other is given an empty one. This saves working out
    // prices and stock for each record passed while browsing, and PageControl1Change loads them
    // when the page is opened.
    CargarCifrasPrecios(precios ? codigo : QString());
    CalcularPaginaStocks(stocks ? codigo : QString());
}

// A new article is posted before another page is used, so that rows entered in the detail tables
// belong to an article that exists. If the post fails, for instance because ValidacionDatos
// refused the record, nothing is reloaded. Pending rows are dealt with before the reload, which
// sets the detail ranges again.
void TfALMAARTI::PageControl1Change(TComponent *)
{
    if (Table1->State() == TDataSetState::dsInsert) {
        try {
            Table1->Post();
        } catch (...) {
            return;
        }
    }
    GrabarTablasPendientesForm(this);
    CargarDatosRegistro();
}

// One movement is enough to keep the article, hence TOP 1. Abort leaves the method by an
// exception, so the detail rows are reached only when there are no movements and the deletion goes
// on.
void TfALMAARTI::ComprobarEliminacion()
{
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    auto consulta = ModuloDatos->Conexion(ConexionDatabase)
                        ->Conexion()
                        ->Prepare(QStringLiteral("SELECT TOP 1 Numero FROM MOVIMTO WHERE CodigoArticulo = ?"),
                                  {.oneStatement = true});
    consulta->Bind(0, codigo);
    consulta->Execute();
    if (consulta->Next()) {
        MensajeAviso(QStringLiteral("El artículo ") + codigo + QStringLiteral(" tiene movimientos de almacén."));
        Abort();
    }
    // Releases the statement, so that no read on MOVIMTO is still open while the detail rows are
    // deleted.
    consulta.reset();
    EliminarDetallesArticulo(codigo);
}

// The null control asks for the checks of the whole record. ValidacionDatos has already shown its
// warnings, so Abort only has to stop the post.
void TfALMAARTI::ComprobarRegistro()
{
    if (!ValidacionDatos(nullptr))
        Abort();
}

// The checks do not stop at the first failure: each one warns and clears valido, so the user sees
// all the problems at once. Outside edit and insert, and while duplicating or cancelling, there is
// nothing to check and the answer is true. It is more than a test, since it may write
// OtrasVersiones and CodigoEAN.
bool TfALMAARTI::ValidacionDatos(TComponent *Control)
{
    const TDataSetState estado = Table1->State();
    if (EstaDuplicando || SaliendoPorCancelar() ||
        (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || !ModuloDatos)
        return true;
    // Without a control every check applies; with one, only the check that names it.
    const auto aplica = [&](const char *Nombre) {
        return !Control || Control == FindComponent(QString::fromUtf8(Nombre));
    };
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QString::fromUtf8(Nombre)); };
    bool valido = true;
    const auto aviso = [&valido](const QString &Texto) {
        MensajeAviso(Texto);
        valido = false;
    };
    // Makes sure the current version is in the list of versions. It is done for the whole record
    // only, because it can ask a question and change the field, which should not happen on leaving
    // a control.
    if (!Control && MDAlmacen && MDAlmacen->ControlVersion()) {
        const QString version = campo("Version")->AsString();
        QStringList otras = campo("OtrasVersiones")->AsString().split(QStringLiteral("\r\n"));
        // Splitting an empty text gives one empty item. Left there, it would pass for a blank
        // version already in the list, and the question below would not be asked.
        if (otras.size() == 1 && otras.first().isEmpty())
            otras.clear();
        if (!otras.contains(version)) {
            // The question is put in the negative: SI leaves the blank version out, while NO, the
            // default, adds it. A version that is not blank is added without asking, so version B
            // with the list A gives the lines A and B. A blank one added to A leaves an empty last
            // line, which the next check finds, so it does not ask again.
            QString respuesta = QStringLiteral("NO");
            if (version.isEmpty())
                MensajeConfirmacion(QStringLiteral("¿Desea que la versión por defecto (en blanco) para el artículo no "
                                                   "sea incluida en la lista de Otras Versiones?"),
                                    QStringLiteral("NO"), respuesta);
            if (!version.isEmpty() || respuesta != u"SI") {
                otras << version;
                campo("OtrasVersiones")->SetAsString(otras.join(QStringLiteral("\r\n")));
            }
        }
    }
    // Code 0 stands for no customer or supplier and is accepted without a lookup.
    const auto codigoExiste = [&](const char *Edit, const char *Campo, const char *Tabla, const char *Texto) {
        if (!aplica(Edit))
            return;
        const int codigo = campo(Campo)->AsInteger();
        if (codigo != 0 && !ModuloDatos->ExisteRegistroSinTabla(QString::fromUtf8(Tabla), QString::number(codigo)))
            aviso(QString::fromUtf8(Texto) + QString::number(codigo) + u'!');
    };
    codigoExiste("EditCodigoCliente", "CodigoCliente", "CLIENTE", "¡No existe el Cliente ");
    codigoExiste("EditCodigoProveedor", "CodigoProveedor", "PROVEEDR", "¡No existe el Proveedor ");
    // A blank account is accepted. Existence is tested first, so an account gets at most one
    // warning, and a group of accounts is refused even though it exists.
    const auto cuenta = [&](const char *Edit, const char *Campo, const QString &Nombre) {
        if (!aplica(Edit))
            return;
        const QString codigo = campo(Campo)->AsString();
        if (codigo.isEmpty())
            return;
        if (!ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CUENTA"), codigo))
            aviso(QStringLiteral("¡No existe la Cuenta de ") + Nombre + u' ' + codigo + u'!');
        else if (ModuloDatos->EsGrupo(codigo))
            aviso(QStringLiteral("¡No puede asignarse un Grupo como Cuenta de ") + Nombre + u'!');
    };
    cuenta("EditCuentaVentas", "CuentaVentas", QStringLiteral("Ventas"));
    cuenta("EditCuentaCompras", "CuentaCompras", QStringLiteral("Compras"));
    // The field holds one code per line. Trimming only decides whether a line is blank; the lookup
    // uses the line as it was typed.
    if (aplica("MemoCodigoGama"))
        for (const QString &linea : campo("CodigoGama")->AsString().split(QStringLiteral("\r\n")))
            if (!linea.trimmed().isEmpty() && !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("GCNTROL"), linea))
                aviso(QStringLiteral("¡No existe la Gama de Control ") + linea + u'!');
    // Applies only when the parameter asks for it. CodigoEAN returns the full form of the code,
    // which replaces the typed one only if it differs, so a code already complete leaves the field
    // untouched.
    if (aplica("EditCodigoEAN") && MDAlmacen && MDAlmacen->Parametro(QStringLiteral("CalcularCodigoEAN")) == u"SI") {
        const QString ean = campo("CodigoEAN")->AsString();
        QString completo;
        if (!ean.isEmpty() && !TMDAlmacen::CodigoEAN(ean, completo))
            aviso(QStringLiteral("El código EAN introducido no es válido"));
        else if (!ean.isEmpty() && completo != ean)
            campo("CodigoEAN")->SetAsString(completo);
    }
    // The limit matches the 20 characters of the Version field in the movement editor: a line of
    // 20 passes, one of 21 is refused.
    if (aplica("MemoOtrasVersiones"))
        for (const QString &linea : campo("OtrasVersiones")->AsString().split(QStringLiteral("\r\n")))
            if (linea.size() > 20)
                aviso(QStringLiteral("¡La versión supera el número de dígitos máximo (20)!"));
    return valido;
}

// Builds the list of fields for the record editor, reads its answer back by name and hands the
// movement to MDAlmacen. Which fields are asked depends on the warehouse controls and on the
// button pressed. Browse state is required, so the movement cannot refer to an article that has
// not been posted yet.
void TfALMAARTI::pbGenerarMovimientoClick(TComponent *Sender)
{
    const auto &editor = TModuloDatos::Ganchos().MantenimientoRegistro;
    if (!MDAlmacen || !editor || Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse)
        return;
    const bool entrada = Sender == pbGenerar_MovimientoEC;
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    QStringList definiciones, valores;
    // Adds to both lists at once, because the editor receives definitions and values as separate
    // texts that correspond by position. A field with nothing to propose still adds an empty
    // value; without it, the values after it would move to the wrong fields.
    const auto campo = [&](const char *Definicion, const QString &Valor = {}) {
        definiciones << QString::fromUtf8(Definicion);
        valores << Valor;
    };
    if (MDAlmacen->ControlAlmacenes())
        campo("CodigoAlmacen,ftString,8,,NALMACEN");
    campo("Cantidad,ftFloat,0");
    // A purchase proposes the article's purchase price, an inventory movement its average price;
    // either can be changed in the editor.
    campo("Precio,ftFloat,0", entrada ? Table1->FieldByName(QStringLiteral("PrecioCompra"))->AsString()
                                      : FloatToStr(MDAlmacen->PrecioMedio(codigo)));
    if (entrada) {
        // Supplier 0 is none: nothing to propose, nor to look up.
        const int proveedor = Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger();
        campo("CodigoProveedor,ftInteger,0,,PROVEEDR", proveedor ? QString::number(proveedor) : QString());
        campo("NumeroDocumento,ftInteger,0");
        campo("LineaDocumento,ftSmallInt,0");
    }
    if (MDAlmacen->ControlUbicaciones())
        campo("Ubicacion,ftString,20");
    if (MDAlmacen->ControlNumeroLote()) {
        campo("NumeroLote,ftString,30");
        campo("FechaCaducidad,ftDateTime,0");
    }
    // The column holds 20 characters.
    if (MDAlmacen->ControlVersion())
        campo("Version,ftString,20");
    campo("Observaciones,ftString,30");
    const QString titulo = entrada ? QStringLiteral("Cumplimentar Entrada de Compras")
                                   : QStringLiteral("Cumplimentar Movimiento de Inventario");
    const QString respuesta = editor(QStringLiteral("Titulo=") + titulo + QStringLiteral("\r\nDefinicionCampos=") +
                                         definiciones.join(u';') + QStringLiteral("\r\n"),
                                     valores.join(QStringLiteral("\r\n")));
    // An empty answer ends here, with nothing recorded.
    if (respuesta.isEmpty())
        return;
    const auto valor = [&respuesta](const char *Nombre) {
        return ValorParametro(QString::fromUtf8(Nombre), respuesta);
    };
    // A blank quantity or price is 0; a text that is not a number is refused with the check's warning.
    const auto cifra = [&valor](const char *Nombre) -> std::optional<Decimal> {
        const QString texto = valor(Nombre);
        return texto.trimmed().isEmpty() ? Decimal() : NumeroValido(texto, QString::fromUtf8(Nombre));
    };
    const std::optional<Decimal> cantidad = cifra("Cantidad");
    // The price is read only if the quantity was valid, so a bad quantity does not bring a second
    // warning. A wrong quantity also leaves precio empty, which is why testing precio alone covers
    // both.
    const std::optional<Decimal> precio = cantidad ? cifra("Precio") : std::nullopt;
    if (!precio)
        return;
    TDatosMovimiento datos;
    datos.CodigoArticulo = codigo;
    // Read once, so that date and time belong to the same moment even around midnight.
    const QDateTime ahora = Clock::Now();
    datos.Fecha = QDateTime(ahora.date(), QTime(0, 0));
    // The time is kept on 30 December 1899, the zero day of Delphi dates, so the value carries
    // only a time. At 14:30, Fecha holds today at 00:00 and Hora holds that zero day at 14:30.
    datos.Hora = QDateTime(QDate(1899, 12, 30), ahora.time());
    datos.TipoMovimiento = entrada ? QStringLiteral("EC") : QStringLiteral("I");
    // toInt() gives 0 for a blank answer, which is also the code for no supplier.
    datos.CodigoCuenta = valor("CodigoProveedor").toInt();
    datos.CodigoAlmacen = valor("CodigoAlmacen");
    datos.Cantidad = *cantidad;
    datos.Precio = *precio;
    // Rounded to the decimals of the base currency: with two decimals, 3 units at 0.333 make
    // 0.999, recorded as 1.00. The price itself is kept unrounded.
    datos.Importe = RedondearDecimales(SesionAplicacion.DecimalesMonedaBase, datos.Precio * datos.Cantidad);
    datos.NumeroDocumento = valor("NumeroDocumento").toInt();
    datos.LineaDocumento = valor("LineaDocumento").toInt();
    datos.NumeroLote = valor("NumeroLote");
    // A blank expiry date is not converted, so FechaCaducidad keeps its initial value.
    if (const QString caducidad = valor("FechaCaducidad"); !caducidad.isEmpty())
        datos.FechaCaducidad = TextoAFechaHora(caducidad).ToQDateTime();
    datos.Version = valor("Version");
    datos.Observaciones = valor("Observaciones");
    datos.Ubicacion = valor("Ubicacion");
    int numero = 0;
    // A refused movement is said, not passed over; a recorded one shows in the figures at once.
    if (!MDAlmacen->InsertarMovimiento(datos, {}, numero)) {
        MensajeAviso(QStringLiteral("¡ Movimiento no registrado !"));
        return;
    }
    CargarDatosRegistro();
}

} // namespace qvn
