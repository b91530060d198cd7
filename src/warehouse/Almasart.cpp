/*
 * Shows the movements of one article between two dates, with running balances, sale values and
 * traceability, and sums up the situation at the last of them. Applying the range validates the
 * inputs, builds the statement for the dimensions the company controls, opens it with the data
 * source detached and then attaches it again. The current row feeds the account and warehouse
 * names, while the last row feeds the totals. A double click opens the movement entry form on the
 * selected number. The statement calls a function by name that RegistrarTrazabilidadMovimiento has
 * to have registered beforehand.
 */
#include "Almasart.h"

#include "MDAlmacen.h"
#include "TextosEsquema.h"
#include "TiposMovimiento.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <genew/shell/Temas.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SchemaVersion.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <optional>
#include <utility>

namespace qvn {

namespace {

const QString Titulo = QStringLiteral("Seguimiento de Artículos");
// One column a line, as title, field and width. The field must match a MOVIMTO column or an alias
// in SentenciaMovimientos, such as FechaCaducidadCalc or PrecioVenta.
const char *const Columnas = "Fecha,Fecha,76\nHora,Hora,60\nTM,TipoMovimiento,34\nCuenta,CodigoCuenta,56\n"
                             "AL,CodigoAlmacen,34\nCantidad,Cantidad,70\nPrecio,Precio,70\nImporte,Importe,80\n"
                             "Stock Artículo,StockArticulo,92\nP.Medio,PrecioMedio,70\n"
                             "Stock Almacén,StockAlmacen,92\nN.Lote,NumeroLote,90\nCaducidad,FechaCaducidadCalc,76\n"
                             "Stock Lote,StockLote,76\nVersión,Version,60\nStock Versión,StockVersion,92\n"
                             "Ubicación,Ubicacion,80\nStock Ubicación,StockUbicacion,104\n"
                             "Documento,NumeroDocumento,70\nLínea,LineaDocumento,40\nPrecio Venta,PrecioVenta,80\n"
                             "Importe Venta,ImporteVenta,80\nNúm.Movimiento,Numero,80\n"
                             "Nombre Cuenta,NombreCuenta,200\nNombre Almacén,NombreAlmacen,150\n"
                             "Trazabilidad,Trazabilidad,300";
// These fields share the quantity format and the red or blue colouring by sign.
const QStringList ColumnasStock{QStringLiteral("StockArticulo"), QStringLiteral("StockAlmacen"),
                                QStringLiteral("StockVersion"), QStringLiteral("StockLote"),
                                QStringLiteral("StockUbicacion")};
const char *const MascaraCantidad = "#,##0.##";

// The remainder alone would lose a zero: 2007 gives 7, padded to "07", and 2025 gives "25".
QString AnioDosCifras(const QDate &Fecha)
{
    return QString::number(Fecha.year() % 100).rightJustified(2, u'0');
}

QDate FechaRango(const QString &Texto)
{
    return TextoAFechaHora(Texto).ToQDateTime().date();
}

// The ledger's columns but its memos, each named with its table: read of the catalogue once per schema version
// of the company database.
QString ColumnasMovimientos()
{
    static TTextosEsquema columnas;
    // The version is the key of the stored text, so a change in the company's schema leads to a
    // new reading of the columns. With no connection the key is a default version.
    sql::SchemaVersion esquema;
    if (TQVNDatabase *empresa = ConexionServicio(ConexionDatabase))
        esquema = sql::SchemaVersionOf(*empresa->Conexion());
    if (std::optional<QString> texto = columnas.Texto(esquema, {}))
        return *std::move(texto);
    QStringList lista;
    // The table name is needed because the statement joins other tables that share column names:
    // LALBARAN also has an Importe, and a bare name would be ambiguous.
    for (const QString &c : ModuloDatos->GetClausulaSELECTTabla(QStringLiteral("MOVIMTO"), QStringLiteral("SinMemos"))
                                .split(u',', Qt::SkipEmptyParts))
        lista << QStringLiteral("MOVIMTO.") + c.trimmed();
    const QString texto = lista.join(QStringLiteral(", "));
    columnas.Guardar(esquema, {}, texto);
    return texto;
}

} // namespace

const TMetaClass &TfALMASART::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfALMASART"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfALMASART::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfALMASART::pbAplicarClick)
            .Method(QStringLiteral("pbAccederA_MovimientoClick"), &TfALMASART::pbAccederA_MovimientoClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfALMASART::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfALMASART::pbSalirClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfALMASART::BuscarDatosDBEdit);
    return meta;
}

// Builds the range panel on top, the figures and buttons at the bottom and the grid in the space
// left between them, then the query, its data source and the popup menu. Handlers are attached
// here, but nothing is queried until the range is applied.
TfALMASART::TfALMASART(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fALMASART"))
{
    SetCaption(Titulo);
    SetClientSize(953, 500);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    P1 = Add<TPanel>(this, QStringLiteral("P1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(58); });
    const auto etiqueta = [this](TPanel *Panel, const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(Panel, QString::fromUtf8(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    const auto edit = [this](TPanel *Panel, const char *Nombre, TBounds Limites, bool SoloLectura = false) {
        return Add<TEdit>(Panel, QString::fromUtf8(Nombre), Limites, [&](TEdit &e) { e.SetReadOnly(SoloLectura); });
    };
    etiqueta(P1, "LabelDesdeFecha", "Desde Fecha", {8, 6, 80, 16});
    EditDesdeFecha = edit(P1, "EditDesdeFecha", {8, 24, 84, 23});
    etiqueta(P1, "LabelHastaFecha", "Hasta Fecha", {98, 6, 80, 16});
    EditHastaFecha = edit(P1, "EditHastaFecha", {98, 24, 84, 23});
    etiqueta(P1, "LabelCodigoArticulo", "Artículo", {190, 6, 80, 16});
    EditCodigoArticulo = edit(P1, "EditCodigoArticulo", {190, 24, 170, 23});
    EditCodigoArticulo->SetMaxLength(30);
    EditCodigoArticulo->SetHint(QStringLiteral("Doble clic para buscar el artículo"));
    EditCodigoArticulo->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    // An unknown article puts the focus back in the box, after the validation has warned.
    EditCodigoArticulo->SetOnExit([this](TComponent *Sender) {
        if (!ValidacionDatosOK(Sender))
            EditCodigoArticulo->SetFocus();
    });
    EditDescripcionArticulo = edit(P1, "EditDescripcionArticulo", {366, 24, 290, 23}, true);
    pbAplicar = Add<TSpeedButton>(P1, QStringLiteral("pbAplicar"), {664, 22, 80, 27}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("&Aplicar"));
        b.SetHint(QStringLiteral("Aplicar el rango seleccionado"));
        b.SetOnClick([this](TComponent *Sender) { pbAplicarClick(Sender); });
    });
    ValoracionEnMonedaBase =
        Add<TCheckBox>(P1, QStringLiteral("ValoracionEnMonedaBase"), {752, 26, 196, 19}, [this](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Valoración en Moneda Base"));
            c.SetChecked(true);
            // The currency choice is part of the statement's text, so a change of the box needs
            // the query built and opened again.
            c.SetOnClick([this](TComponent *) { AplicarConsulta(); });
        });

    P31 = Add<TPanel>(this, QStringLiteral("P31"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(96); });
    // A read-only figure with its label to the left.
    const auto cifra = [&](const char *Nombre, const char *Texto, int x, int y, int AnchoEtiqueta, int Ancho) {
        // The label's name comes from the edit's by swapping the first four letters:
        // "EditTotalFecha" gives "LabelTotalFecha". The edit starts two pixels after the label, so
        // x 222 with a label of 40 puts it at 264.
        etiqueta(P31, (QByteArrayLiteral("Label") + QByteArray(Nombre).mid(4)).constData(), Texto,
                 {x, y + 4, AnchoEtiqueta, 16});
        return edit(P31, Nombre, {x + AnchoEtiqueta + 2, y, Ancho, 23}, true);
    };
    EditNombreCuenta = cifra("EditNombreCuenta", "Cuenta", 8, 4, 60, 360);
    EditNombreAlmacen = cifra("EditNombreAlmacen", "Almacén", 440, 4, 62, 441);
    EditTotalFecha = cifra("EditTotalFecha", "Situación al día", 8, 34, 110, 90);
    EditTotalStockArticulo = cifra("EditTotalStockArticulo", "Stock", 222, 34, 40, 110);
    EditTotalPrecioMedio = cifra("EditTotalPrecioMedio", "Precio Medio", 386, 34, 84, 110);
    EditTotalImporte = cifra("EditTotalImporte", "Importe", 594, 34, 56, 130);
    for (TEdit *e : {EditTotalStockArticulo, EditTotalPrecioMedio, EditTotalImporte})
        e->setAlignment(Qt::AlignRight);
    const auto boton = [this](const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites,
                              void (TfALMASART::*Manejador)(TComponent *)) {
        return Add<TSpeedButton>(P31, QString::fromUtf8(Nombre), Limites, [&](TSpeedButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            // The click comes long after this helper has returned, so the handler pointer is
            // captured by value; a reference to the parameter would dangle.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbImprimir = boton("pbImprimir", "&Imprimir", "Listado Programable de la consulta actual", {8, 64, 90, 27},
                       &TfALMASART::pbImprimirClick);
    pbAccederA_Movimiento = boton("pbAccederA_Movimiento", "&Movimiento", "Ir al Movimiento del Artículo",
                                  {102, 64, 100, 27}, &TfALMASART::pbAccederA_MovimientoClick);
    pbSalir = boton("pbSalir", "&Salir", "Salir", {865, 64, 80, 27}, &TfALMASART::pbSalirClick);
    // "Salir" keeps to the right edge, and the warehouse's name reaches it.
    pbSalir->SetAnchors({akTop, akRight});
    EditNombreAlmacen->SetAnchors({akLeft, akTop, akRight});

    Movimiento = Add<TQVNQuery>(QStringLiteral("Movimiento"));
    Movimiento->SetDatabaseName(AliasDatabase);
    DSMovimiento = Add<TQVNDataSource>(QStringLiteral("DSMovimiento"));
    // Raised as the cursor moves, which keeps the two names below the grid in step with the
    // selected row.
    DSMovimiento->SetOnDataChange([this](TDataSource *, TField *) { MostrarFilaActual(); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
        g.SetHint(QStringLiteral("Haga doble clic para acceder al movimiento seleccionado"));
    });
    DBGrid1->SetDataSource(DSMovimiento);
    AgregarColumnasDBGrid(QString::fromUtf8(Columnas), DBGrid1);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { pbAccederA_MovimientoClick(Sender); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    // Items appear in the order of these calls, since each is added to the menu as soon as it is
    // made.
    const auto item = [this](const char *Nombre, const char *Texto, std::function<void(TComponent *)> Click) {
        auto *m = Add<TMenuItem>(QString::fromUtf8(Nombre));
        m->SetCaption(QString::fromUtf8(Texto));
        m->SetOnClick(std::move(Click));
        PopupMenu1->Add(m);
        return m;
    };
    item("EditarelMovimientoSeleccionado", "Editar el Movimiento Seleccionado",
         [this](TComponent *Sender) { pbAccederA_MovimientoClick(Sender); });
    item("FiltrarRegistros1", "&Filtrar Registros...", [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); });
    item("CancelarFiltros1", "Cancelar Filtros", [this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    item("RestaurarConfiguracinOriginalRejilla1", "&Restaurar Configuración Original Rejilla",
         [this](TComponent *) { EliminarConfiguracionGrid(Name(), DBGrid1); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

void TfALMASART::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The user's saved layout is applied first, and the columns of uncontrolled dimensions are
    // hidden afterwards, so a saved layout can't bring them back.
    AplicarConfiguracionGrid(Name(), DBGrid1);
    SetDBGridStyleColor(*DBGrid1, QStringLiteral("ReadOnly"));
    // The proposed range is the whole current year: in 2025, from 1/1/25 to 31/12/25.
    const QString anio = AnioDosCifras(Clock::Today());
    EditDesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    EditHastaFecha->SetText(QStringLiteral("31/12/") + anio);
    if (ModuloDatos) {
        // The lowest article code is proposed; with no articles the box stays empty.
        const QString primero = EjecutarSentenciaSQL(
            QStringLiteral("SELECT TOP 1 Codigo FROM ARTICULO ORDER BY Codigo"), {}, QStringLiteral("Silenciosa"));
        EditCodigoArticulo->SetText(primero.trimmed());
    }
    if (MDAlmacen) {
        // Hides the listed columns when the dimension is not controlled. The field names must be
        // those given in Columnas.
        const auto ocultar = [this](bool Control, std::initializer_list<const char *> Campos) {
            if (!Control)
                for (const char *campo : Campos)
                    OcultarColumnaGrid(QString::fromUtf8(campo), DBGrid1);
        };
        ocultar(MDAlmacen->ControlAlmacenes(), {"CodigoAlmacen", "NombreAlmacen", "StockAlmacen"});
        ocultar(MDAlmacen->ControlVersion(), {"Version", "StockVersion"});
        ocultar(MDAlmacen->ControlNumeroLote(), {"NumeroLote", "StockLote", "FechaCaducidadCalc"});
        ocultar(MDAlmacen->ControlUbicaciones(), {"Ubicacion", "StockUbicacion"});
    }
    EditCodigoArticulo->SetFocus();
}

void TfALMASART::FormClose(TComponent *, TCloseAction &Action)
{
    // caFree destroys the window on closing, so the grid's layout has to be saved here, while the
    // grid still exists.
    Action = TCloseAction::caFree;
    GuardarConfiguracionGrid(Name(), DBGrid1);
}

void TfALMASART::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift, {.Aplicar = [this] { pbAplicarClick(this); }});
}

void TfALMASART::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfALMASART::BuscarDatosDBEdit(TComponent *)
{
    QVariantList valores;
    // A cancelled search leaves the article as it was. A chosen one is validated at once, which
    // also fills in its description.
    if (BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, QString(), valores) && !valores.isEmpty()) {
        EditCodigoArticulo->SetText(valores.first().toString());
        ValidacionDatosOK(EditCodigoArticulo);
    }
}

// With the article box as Sender just the article is checked; with no Sender the article comes
// first and then both dates. The order of the two dates is not compared, and a reversed range
// simply finds no rows.
bool TfALMASART::ValidacionDatosOK(TComponent *Sender)
{
    if (!Sender || Sender == EditCodigoArticulo) {
        QString codigo;
        if (!MDAlmacen || !MDAlmacen->ExisteCodigoArticulo(EditCodigoArticulo->Text().trimmed(), codigo)) {
            MensajeAviso(QStringLiteral("¡No existe el artículo!"));
            return false;
        }
        // The box takes the code as the lookup returned it, and that text is later the query's
        // parameter.
        EditCodigoArticulo->SetText(codigo);
        const QVariant fila =
            ModuloDatos->MirarRegistroSinTabla(QStringLiteral("ARTICULO"), codigo, QStringLiteral("Descripcion"));
        // value(0) gives an empty value when the list has no elements, so a missing description
        // clears the box.
        EditDescripcionArticulo->SetText(fila.toList().value(0).toString());
        if (Sender)
            return true;
    }
    return EsFechaValida(EditDesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(EditHastaFecha->Text(), QStringLiteral("Hasta Fecha"));
}

// The controls and currency options change the text of the statement, but not the names of its
// result columns: a part left out is replaced by '' or NULL under the same alias, so the grid and
// MostrarFilaActual find their fields in either case.
QString TfALMASART::SentenciaMovimientos(bool ControlAlmacenes, bool ControlNumeroLote, bool ValoracionEnMonedaBase)
{
    // A sale's value is its delivery-note line's, when the line and its note are still there.
    const QString sinLinea = QStringLiteral("LA.NumeroAlbaran IS NULL OR A.NumeroAlbaran IS NULL");
    // This expression is used for both the sale amount and the sale price, so the two are always
    // in the same currency.
    const QString importeLinea =
        ValoracionEnMonedaBase ? QStringLiteral("LA.Importe") : QStringLiteral("LA.Importe * A.Cambio");
    // For a sale of 4 units whose note line amounts to 100, the sale amount is 100 and the sale
    // price 25. Unticked and with a Cambio of 1.1, they become 110 and 27.5. A quantity of 0 gives
    // price 0 instead of a division by zero, and without the note the movement's own amount and
    // price are used. The expiry date is the latest non-empty one recorded for the same article
    // and lot, so rows that lack it show it too.
    QString sql =
        QStringLiteral("SELECT ") + ColumnasMovimientos() +
        QStringLiteral(", dbo.fnZembro_TrazabilidadMovimiento(MOVIMTO.Numero, 'ProduccionFabricacionSAT') AS "
                       "Trazabilidad") +
        (ControlAlmacenes ? QStringLiteral(", NALMACEN.Nombre AS NombreAlmacen")
                          : QStringLiteral(", '' AS NombreAlmacen")) +
        QStringLiteral(", CASE WHEN MOVIMTO.TipoMovimiento IN ('SV','EDV','EOF','EDF','SOF') THEN (SELECT Nombre "
                       "FROM CLIENTE WHERE CLIENTE.Codigo = MOVIMTO.CodigoCuenta)"
                       " WHEN MOVIMTO.TipoMovimiento IN ('EC','SDC','EEX','SEX') THEN (SELECT Nombre FROM "
                       "PROVEEDR WHERE PROVEEDR.Codigo = MOVIMTO.CodigoCuenta) ELSE '' END AS NombreCuenta") +
        QStringLiteral(", CASE WHEN MOVIMTO.TipoMovimiento NOT IN ('SV','EDV') THEN 0 WHEN ") + sinLinea +
        QStringLiteral(" THEN MOVIMTO.Importe ELSE ") + importeLinea + QStringLiteral(" END AS ImporteVenta") +
        QStringLiteral(", CASE WHEN MOVIMTO.TipoMovimiento NOT IN ('SV','EDV') THEN 0 WHEN ") + sinLinea +
        QStringLiteral(" THEN MOVIMTO.Precio WHEN MOVIMTO.Cantidad = 0 THEN 0 ELSE ") + importeLinea +
        QStringLiteral(" / MOVIMTO.Cantidad END AS PrecioVenta") +
        (ControlNumeroLote
             ? QStringLiteral(", (SELECT TOP 1 M2.FechaCaducidad FROM MOVIMTO M2 WHERE M2.CodigoArticulo = "
                              "MOVIMTO.CodigoArticulo AND M2.NumeroLote = MOVIMTO.NumeroLote AND M2.FechaCaducidad > "
                              ":FechaVacia ORDER BY M2.Fecha DESC, M2.Hora DESC, M2.Numero DESC) AS FechaCaducidadCalc")
             : QStringLiteral(", CAST(NULL AS DATETIME) AS FechaCaducidadCalc")) +
        QStringLiteral(" FROM MOVIMTO");
    // The join goes with the NombreAlmacen column above, which reads NALMACEN under the same
    // condition. A left join keeps movements whose warehouse is not in the table.
    if (ControlAlmacenes)
        sql += QStringLiteral(" LEFT JOIN NALMACEN ON MOVIMTO.CodigoAlmacen = NALMACEN.Codigo");
    // The line's key is NULL for a movement other than a sale's, which then seeks nothing there.
    sql += QStringLiteral(" LEFT JOIN LALBARAN LA ON LA.NumeroAlbaran = CASE WHEN MOVIMTO.TipoMovimiento IN "
                          "('SV','EDV') THEN MOVIMTO.NumeroDocumento END AND LA.Linea = MOVIMTO.LineaDocumento"
                          " LEFT JOIN ALBARAN A ON A.NumeroAlbaran = LA.NumeroAlbaran"
                          " WHERE MOVIMTO.CodigoArticulo = :Articulo AND MOVIMTO.Fecha >= :Desde AND MOVIMTO.Fecha < "
                          ":Hasta ORDER BY MOVIMTO.Fecha, MOVIMTO.Hora, MOVIMTO.Numero");
    return sql;
}

void TfALMASART::AplicarConsulta()
{
    TCursorGuard reloj;
    // Checked before the query is closed, so an input that is refused leaves the rows already on
    // show untouched.
    if (!ModuloDatos || !MDAlmacen || !ValidacionDatosOK(nullptr))
        return;
    Movimiento->Close();
    Movimiento->SetSQL(SentenciaMovimientos(MDAlmacen->ControlAlmacenes(), MDAlmacen->ControlNumeroLote(),
                                            ValoracionEnMonedaBase->Checked()));
    // A parameter the statement lacks is skipped: FechaVacia appears in it only when lots are
    // controlled.
    const auto parametro = [this](const char *Nombre, const QVariant &Valor) {
        if (TParameter *p = Movimiento->Parameters().FindParam(QString::fromUtf8(Nombre)))
            p->SetValue(Valor);
    };
    parametro("Articulo", EditCodigoArticulo->Text());
    // Whole days: a movement at any hour of the last day is in the range.
    parametro("Desde", QDateTime(FechaRango(EditDesdeFecha->Text()), QTime(0, 0)));
    // The upper bound is the day after, compared with "less than". For 31/12/25 it is midnight of
    // 1 January 2026, so a movement at 23:59:59 on the last day is included.
    parametro("Hasta", QDateTime(FechaRango(EditHastaFecha->Text()).addDays(1), QTime(0, 0)));
    // Expiry dates up to 1 January 1900 count as empty; the comparison in the statement is strict.
    parametro("FechaVacia", QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // Detached while the query opens and its fields get their formats, so the grid does not redraw
    // on the way. If the opening fails, the grid is left without rows.
    DSMovimiento->SetDataSet(nullptr);
    {
        const TTrazabilidadesEnCurso trazabilidades;
        if (!EjecutarQuery(*Movimiento, QStringLiteral("Open")))
            return;
    }
    // The fields exist once the query is open, so the formats are set again after each opening. A
    // field that is not found is passed over.
    for (const QString &campo : ColumnasStock + QStringList{QStringLiteral("Cantidad")})
        if (TField *f = Movimiento->FindField(campo))
            f->SetDisplayFormat(QString::fromUtf8(MascaraCantidad));
    for (const char *campo : {"Precio", "Importe", "PrecioMedio", "PrecioVenta", "ImporteVenta"})
        if (TField *f = Movimiento->FindField(QString::fromUtf8(campo)))
            f->SetDisplayFormat(QStringLiteral("#,##0.00##"));
    if (TField *hora = Movimiento->FindField(QStringLiteral("Hora")))
        hora->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    // Attached before the totals are worked out, so the move to the last row is seen in the grid
    // as well.
    DSMovimiento->SetDataSet(Movimiento);
    CalcularSituacion();
}

void TfALMASART::CalcularSituacion()
{
    Decimal stock, precio;
    QString fecha;
    if (Movimiento->Active() && !Movimiento->IsEmpty()) {
        // This also leaves the grid on the most recent movement.
        Movimiento->Last();
        fecha = Movimiento->FieldByName(QStringLiteral("Fecha"))
                    ->Value()
                    .toDateTime()
                    .toString(QStringLiteral("dd/MM/yyyy"));
        // A null balance counts as 0, and so does the whole summary when the range has no
        // movements.
        stock =
            Decimal::FromVariant(Movimiento->FieldByName(QStringLiteral("StockArticulo"))->Value()).value_or(Decimal());
        precio =
            Decimal::FromVariant(Movimiento->FieldByName(QStringLiteral("PrecioMedio"))->Value()).value_or(Decimal());
    }
    EditTotalFecha->SetText(fecha);
    EditTotalStockArticulo->SetText(DisplayFloat(QString::fromUtf8(MascaraCantidad), stock));
    EditTotalPrecioMedio->SetText(FormatFloat(QStringLiteral("#,##0.00##"), precio));
    EditTotalImporte->SetText(FormatFloat(QStringLiteral("#,##0.00"), stock * precio));
    QPalette paleta = EditTotalStockArticulo->palette();
    // Red is for a stock below zero; exactly 0 is blue.
    paleta.setColor(QPalette::Text, ColorMejorado(stock.Sign() < 0 ? QColor(Qt::red) : QColor(Qt::blue)));
    EditTotalStockArticulo->setPalette(paleta);
}

void TfALMASART::MostrarFilaActual()
{
    // The data source also reports changes while the query is closed or detached, and there are no
    // fields to read then, so both boxes are emptied.
    const bool fila = Movimiento->Active() && !Movimiento->IsEmpty();
    EditNombreCuenta->SetText(fila ? Movimiento->FieldByName(QStringLiteral("NombreCuenta"))->AsString() : QString());
    EditNombreAlmacen->SetText(fila ? Movimiento->FieldByName(QStringLiteral("NombreAlmacen"))->AsString() : QString());
}

void TfALMASART::pbAplicarClick(TComponent *)
{
    AplicarConsulta();
}

// Repaints just the cells that get a colour of their own; the early returns leave the grid's
// normal drawing as it is.
void TfALMASART::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    const TField *campo = Column ? Column->Field() : nullptr;
    if (!campo || campo->IsNull())
        return;
    QColor color;
    // "EDF" is tested ahead of the entry and exit types so that it gets its green whichever of
    // those it belongs to. A type in none of the groups yields an invalid colour and is not
    // repainted.
    if (ColumnasStock.contains(campo->FieldName()))
        color = campo->AsFloat() < 0 ? QColor(Qt::red) : QColor(Qt::blue);
    else if (campo->FieldName() == u"TipoMovimiento")
        color = campo->AsString() == u"EDF"                  ? QColor(Qt::darkGreen)
                : EsTipoMovimientoEntrada(campo->AsString()) ? QColor(Qt::blue)
                : EsTipoMovimientoSalida(campo->AsString())  ? QColor(Qt::red)
                                                             : QColor();
    if (!color.isValid())
        return;
    // The font has to be changed before the default drawing, which writes the text with it.
    DBGrid1->Canvas().Font().SetColor(ColorMejorado(color));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TfALMASART::pbAccederA_MovimientoClick(TComponent *)
{
    // Opening the entry form this way asks for the user's right to that program, besides a
    // selected row.
    if (!Movimiento->Active() || Movimiento->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Movimientos")))
        return;
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fALMAMOVI"));
    if (!clase)
        return;
    // Taken before the other form opens, so the target is the row selected at the moment of the
    // click.
    const int numero = Movimiento->FieldByName(QStringLiteral("Numero"))->AsInteger();
    TForm *form = nullptr;
    LlamarPrograma(clase, form, QStringLiteral("fALMAMOVI"));
    // The table is looked up by component name, so this code needs no knowledge of the entry
    // form's class. If the name isn't found, the form opens on whatever row it chose itself.
    if (auto *tabla = form ? dynamic_cast<TDataSet *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr)
        tabla->Locate(QStringLiteral("Numero"), numero);
}

void TfALMASART::pbImprimirClick(TComponent *)
{
    // The open query itself is passed on, so the listing works from the rows of the last applied
    // range. The title, though, takes the article from the boxes as they read now.
    ListadoProgramableDataSet(Movimiento, QStringLiteral("S.Articulos"),
                              QStringLiteral("Seguimiento del Artículo ") + EditCodigoArticulo->Text() +
                                  QStringLiteral(" - ") + EditDescripcionArticulo->Text());
}

void TfALMASART::pbSalirClick(TComponent *)
{
    Close();
}

void TfALMASART::FiltrarRegistros1Click(TComponent *)
{
    // This filter works on the open query, so it needs one; with the query closed the choice does
    // nothing.
    if (fGENEFILT && Movimiento->Active())
        fGENEFILT->FiltrarRegistros(Movimiento);
}

void TfALMASART::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The namespace is needed: this method has the same name and hides the free function, so an
    // unqualified call would look no further than the class. The query is run again when that
    // function returns true.
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        AplicarConsulta();
}

void TfALMASART::CancelarFiltros1Click(TComponent *)
{
    try {
        Movimiento->SetFilter({});
    } catch (const std::exception &) {
    }
}

// Gives the SQL layer the function that SentenciaMovimientos calls for each movement. It takes two
// arguments because the statement passes two, but just the movement's number is used. It reads
// through the connection it is handed, the one running the statement.
void RegistrarTrazabilidadMovimiento()
{
    sql::Registry::RegisterReadingScalarFunction(
        QStringLiteral("fnZembro_TrazabilidadMovimiento"), 2,
        [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
            // Without this catch, a single missing table would make the whole query fail. Errors
            // of other kinds still go through to the caller.
            try {
                return TrazabilidadMovimientoEn(Conexion, Argumentos.value(0).toInt());
            } catch (const sql::SqlError &) {
                // A document table the company lacks leaves the movement untraced.
                return QString();
            }
        });
}

} // namespace qvn
