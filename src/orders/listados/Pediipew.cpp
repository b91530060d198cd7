/*
 * Builds the form in code and drives it from two linked tables, PEDIWEB for the order header and
 * LPEDIWEB for its lines. The constructor creates fields, controls and handlers with the tables
 * still closed; FormCreate opens them, and FormShow then moves to the order in ClaveTabla, so
 * ClaveTabla must be set before showing. Moving in Table1 pulls the matching lines into Table2,
 * the calculated-field handlers fill in totals, names, state and theoretical prices, and the
 * data-change and scroll handlers refresh titles, buttons, colours and stock. The decision buttons
 * ask MDPedidos for the state again at the click, since the one on screen may be old.
 */
#include "Pediipew.h"

#include "ConfirmacionPedidoWeb.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/GanchosBusqueda.h>
#include <genew/search/Genefilt.h>
#include <orders/ConsultaPedidosWeb.h>
#include <orders/DecisionesPedidoWeb.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

const QString Titulo = QStringLiteral("Detalle de Pedidos Web (Cestas)");
// Shared by accepting and rejecting, which both show it when the order's state no longer admits a
// decision.
const QString Procesado = QStringLiteral("El pedido actual ya había sido procesado previamente");

// One calculated column to add to a table. Longitud counts characters for the text fields and is 0
// for the floats. Nombre must match the name that the OnCalcFields handler looks up, because the
// two are linked by text alone.
struct TCalculado
{
    const char *Nombre;
    TFieldType Tipo;
    int Longitud;
};

// Null becomes the empty text, so callers can compare or show the result without testing for null
// first.
QString Texto(const QVariant &Valor)
{
    return Valor.isNull() ? QString() : Valor.toString();
}

// A name by its code; an empty code has no name (and no statement).
QString Nombre(const char *Tabla, const QVariant &Codigo)
{
    if (Codigo.isNull() || Codigo.toString().trimmed().isEmpty())
        return {};
    // A table name cannot be bound as a parameter, so it is written into the statement; callers
    // pass fixed literals such as AGENTE. The code is data and goes in as a bound value.
    return Texto(bd::Valor(QStringLiteral("SELECT Nombre FROM %1 WHERE Codigo = ?").arg(QLatin1String(Tabla)), {Codigo},
                           bd::SiHayTabla()));
}

// Contacts of different owners share the table CONTACTO, so three values pick one out: its own
// code, the owner's table name and the owner's code as text. Agent contacts are looked up with
// AGENTE, those of the account manager with RESPCTA. Without an owner code no query is run; a null
// contact code is still queried, as empty text.
QString NombreContacto(const char *Tabla, const QVariant &Codigo, const QVariant &Contacto)
{
    if (Codigo.isNull() || Codigo.toString().trimmed().isEmpty())
        return {};
    return Texto(
        bd::Valor(QStringLiteral("SELECT Nombre FROM CONTACTO WHERE CodigoContacto = ? AND NombreTabla = ? AND "
                                 "CodigoTabla = ?"),
                  {Texto(Contacto), QLatin1String(Tabla), Codigo.toString()}, bd::SiHayTabla()));
}

} // namespace

// Ties handler names, as text, to the methods that run them. The object is a local static, built
// on the first call and shared by later ones. Text and method pointer are written separately, so
// renaming a method leaves its text here unchanged unless both are edited.
const TMetaClass &TfPEDIIPEW::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIIPEW"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbAceptar_PedidoClick"), &TfPEDIIPEW::pbAceptar_PedidoClick)
            .Method(QStringLiteral("pbRechazar_PedidoClick"), &TfPEDIIPEW::pbRechazar_PedidoClick)
            .Method(QStringLiteral("pbEliminarClick"), &TfPEDIIPEW::pbEliminarClick)
            .Method(QStringLiteral("Buscar1Click"), &TfPEDIIPEW::Buscar1Click)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TfPEDIIPEW::FiltrarRegistros1Click)
            .Method(QStringLiteral("Cerrar1Click"), &TfPEDIIPEW::Cerrar1Click);
    return meta;
}

// The order of construction matters: tables and their fields come first, then the data sources,
// then the boxes and the grid that refer to them. No query on the orders runs here, as both tables
// stay closed until FormCreate.
TfPEDIIPEW::TfPEDIIPEW(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDIIPEW"))
{
    SetCaption(Titulo);
    SetClientSize(960, 560);
    SetKeyPreview(true);

    // Both tables read-only, with the columns of the structure file and their calculated fields.
    const auto tabla = [this](const char *Nombre, const char *Tabla, std::initializer_list<TCalculado> Calculados) {
        auto *t = Add<TQVNTable>(QString::fromUtf8(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromUtf8(Tabla));
            t.SetReadOnly(true);
        });
        for (const QString &linea : LineasEstructura(GetCamposTablaFromArchivoCfg(
                 QString::fromUtf8(Tabla), QStringLiteral("IncluirTipo,IncluirLongitud")))) {
            // Each structure line is split at the slashes into name, type and length. A missing
            // part reads as empty text, so a line without a length gives length 0 rather than an
            // error.
            const QStringList campo = linea.split(QLatin1Char('/'));
            new TField(this, t, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
        }
        for (const TCalculado &c : Calculados) {
            // Calculated fields are added after the stored ones and have no column in the
            // database: their values exist only once the table's OnCalcFields handler sets them.
            auto *f = new TField(this, t, QString::fromUtf8(c.Nombre), c.Tipo, c.Longitud, TFieldKind::fkCalculated);
            f->SetReadOnly(true);
            // Affects only how the number is shown: the field keeps its full value, and the text
            // fields get no format.
            if (c.Tipo == TFieldType::ftFloat)
                f->SetDisplayFormat(QStringLiteral("#,###.##"));
        }
        return t;
    };
    Table1 = tabla("Table1", "PEDIWEB",
                   {{"Subtotal", TFieldType::ftFloat, 0},
                    {"BaseImponible", TFieldType::ftFloat, 0},
                    {"Impuestos", TFieldType::ftFloat, 0},
                    {"TotalRegistro", TFieldType::ftFloat, 0},
                    {"ImporteDtoComercial", TFieldType::ftFloat, 0},
                    {"ImporteDtoEspecial", TFieldType::ftFloat, 0},
                    {"ImporteDtoPPago", TFieldType::ftFloat, 0},
                    {"ImporteRgoFinanciacion", TFieldType::ftFloat, 0},
                    {"NombreAgente", TFieldType::ftString, 40},
                    {"NombreResponsableCuenta", TFieldType::ftString, 40},
                    {"NombreContactoAgente", TFieldType::ftString, 40},
                    {"NombreContactoResponsableCuenta", TFieldType::ftString, 40},
                    {"DescripcionMoneda", TFieldType::ftString, 40},
                    {"AbreviaturaMoneda", TFieldType::ftString, 5},
                    {"EstadoGlobal", TFieldType::ftString, 20}});
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table1);
        d.SetOnDataChange([this](TDataSource *, TField *Field) { DataSource1DataChange(this, Field); });
    });
    Table2 = tabla("Table2", "LPEDIWEB",
                   {{"PrecioTeorico", TFieldType::ftFloat, 0},
                    {"Dto1Teorico", TFieldType::ftFloat, 0},
                    {"Dto2Teorico", TFieldType::ftFloat, 0},
                    {"Dto3Teorico", TFieldType::ftFloat, 0},
                    {"ImporteTeorico", TFieldType::ftFloat, 0},
                    {"DiferenciaImportes", TFieldType::ftFloat, 0}});
    // Makes Table2 the detail of Table1: it holds just the lines whose NumeroRegistro equals that
    // of the current header. Table2CalcFields relies on this link when it reads the customer, date
    // and currency from Table1.
    Table2->SetMasterSource(DataSource1);
    Table2->SetMasterFields(QStringLiteral("NumeroRegistro"));
    Table2->SetOnCalcFields([this](TDataSet *DataSet) { Table2CalcFields(DataSet); });
    Table2->SetAfterScroll([this](TDataSet *DataSet) { Table2AfterScroll(DataSet); });
    // Besides the read-only setting, inserting and deleting lines are stopped by handlers that
    // abort the operation.
    Table2->SetBeforeInsert([this](TDataSet *DataSet) { Table2BeforeInsert(DataSet); });
    Table2->SetBeforeDelete([this](TDataSet *DataSet) { Table2BeforeDelete(DataSet); });
    DataSource2 =
        Add<TQVNDataSource>(QStringLiteral("DataSource2"), [this](TQVNDataSource &d) { d.SetDataSet(Table2); });

    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(250); });
    const auto edit = [this](QWidget *Padre, const char *Campo, const char *Rotulo, int x, int y, int Ancho) {
        // Label and box take their names from the field, as in LabelFecha and EditFecha, so a
        // field should be given only one box. The label is 16 high and the box 21, which makes 37
        // per row: the header rows at 4, 46 and 88 leave 5 between them, and the last ends at 125,
        // above the pages that start at 132.
        Add<TLabel>(Padre, QStringLiteral("Label") + QLatin1String(Campo), TBounds{x, y, Ancho, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Rotulo)); });
        return Add<TDBEdit>(Padre, QStringLiteral("Edit") + QLatin1String(Campo), TBounds{x, y + 16, Ancho, 21},
                            [&](TDBEdit &e) {
                                e.SetDataSource(DataSource1);
                                e.SetDataField(QLatin1String(Campo));
                                e.SetReadOnly(true);
                            });
    };
    EditNumeroRegistro = edit(cabecera, "NumeroRegistro", "N.Pedido (Cesta)", 8, 4, 100);
    EditNumeroRegistro->setEnabled(false);
    edit(cabecera, "Fecha", "Fecha", 116, 4, 90);
    edit(cabecera, "Hora", "Hora", 214, 4, 70);
    // The field can be reached with the table closed because it was created from the structure
    // file above. In this format nn stands for minutes.
    Table1->FieldByName(QStringLiteral("Hora"))->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    edit(cabecera, "CodigoCliente", "Cliente", 292, 4, 70);
    edit(cabecera, "Nombre", "Nombre", 370, 4, 240);
    EditOrigen = edit(cabecera, "Origen", "Origen", 618, 4, 100);
    EditEstadoGlobal = edit(cabecera, "EstadoGlobal", "Estado", 726, 4, 160);
    edit(cabecera, "RazonSocial", "Razón Social", 8, 46, 300);
    edit(cabecera, "CIF", "C.I.F.", 316, 46, 110);
    edit(cabecera, "SuPedido", "Su Pedido", 434, 46, 180);
    edit(cabecera, "CodigoDireccionEnvio", "Dirección Envío", 622, 46, 100);
    edit(cabecera, "CodigoFPago", "F.Pago", 730, 46, 60);
    edit(cabecera, "Direccion", "Dirección", 8, 88, 380);
    edit(cabecera, "CodigoPostal", "C.Postal", 396, 88, 80);
    edit(cabecera, "Poblacion", "Población", 484, 88, 160);
    edit(cabecera, "Provincia", "Provincia", 652, 88, 120);
    edit(cabecera, "Pais", "País", 780, 88, 106);
    // textChanged also fires when the text is set by the program, so moving to another order
    // recolours the state without any typing. A change in either box runs the same handler, which
    // paints only the state box.
    for (TDBEdit *estado : {EditOrigen, EditEstadoGlobal})
        QObject::connect(estado, &QLineEdit::textChanged, this, [this] { EditEstadoGlobalChange(this); });

    PageControl1 = Add<TPageControl>(cabecera, QStringLiteral("PageControl1"), TBounds{8, 132, 680, 112});
    const auto pagina = [this](const char *Nombre, const char *Rotulo) {
        return Add<TTabSheet>(PageControl1, QString::fromLatin1(Nombre), TAlign::alClient,
                              [&](TTabSheet &t) { t.SetCaption(QString::fromUtf8(Rotulo)); });
    };
    PaginaDescuentos = pagina("PaginaDescuentos", "Descuentos");
    edit(PaginaDescuentos, "DtoComercial", "%Dto.Comercial", 8, 4, 110);
    edit(PaginaDescuentos, "ImporteDtoComercial", "Importe", 8, 44, 110);
    edit(PaginaDescuentos, "DtoEspecial", "%Dto.Especial", 126, 4, 110);
    edit(PaginaDescuentos, "ImporteDtoEspecial", "Importe", 126, 44, 110);
    edit(PaginaDescuentos, "DtoPPago", "%Dto.P.Pago", 244, 4, 110);
    edit(PaginaDescuentos, "ImporteDtoPPago", "Importe", 244, 44, 110);
    edit(PaginaDescuentos, "RgoFinanciacion", "%Rgo.Financiación", 362, 4, 130);
    edit(PaginaDescuentos, "ImporteRgoFinanciacion", "Importe", 362, 44, 130);
    auto *moneda = pagina("PaginaMoneda", "Moneda");
    edit(moneda, "CodigoMoneda", "Moneda", 8, 4, 60);
    edit(moneda, "DescripcionMoneda", "Descripción", 76, 4, 200);
    edit(moneda, "Cambio", "Cambio", 284, 4, 90);
    auto *portes = pagina("PaginaPortes", "Portes y Embalaje");
    edit(portes, "TipoPortes", "Portes", 8, 4, 100);
    edit(portes, "ImportePortes", "Importe Portes", 116, 4, 100);
    edit(portes, "CodigoTransporte", "Transporte", 224, 4, 80);
    edit(portes, "PesoNeto", "P.Neto", 312, 4, 80);
    edit(portes, "ServirCompleto", "Servir Completo", 400, 4, 100);
    auto *agente = pagina("PaginaAgente", "Agente");
    edit(agente, "CodigoAgente", "Agente", 8, 4, 60);
    edit(agente, "NombreAgente", "Nombre", 76, 4, 200);
    edit(agente, "NombreContactoAgente", "Contacto", 284, 4, 200);
    edit(agente, "CodigoResponsableCuenta", "Responsable", 8, 44, 60);
    edit(agente, "NombreResponsableCuenta", "Nombre", 76, 44, 200);
    edit(agente, "NombreContactoResponsableCuenta", "Contacto", 284, 44, 200);
    const auto memo = [this](TTabSheet *Pagina, const char *Campo) {
        Add<TDBMemo>(Pagina, QStringLiteral("Memo") + QLatin1String(Campo), TAlign::alClient, [&](TDBMemo &m) {
            m.SetDataSource(DataSource1);
            m.SetDataField(QLatin1String(Campo));
            m.SetReadOnly(true);
        });
    };
    memo(pagina("PaginaObservaciones", "Observaciones"), "Observaciones");
    auto *stocks = pagina("PaginaStocks", "Stocks");
    // The stock boxes are plain edits, not bound to a field: Table2AfterScroll writes them for the
    // current line's article.
    const auto stock = [this, stocks](const char *Nombre, const char *Rotulo, int x) {
        Add<TLabel>(stocks, QStringLiteral("Label") + QLatin1String(Nombre), TBounds{x, 4, 140, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Rotulo)); });
        return Add<TEdit>(stocks, QString::fromLatin1(Nombre), TBounds{x, 20, 140, 21}, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setAlignment(Qt::AlignRight);
        });
    };
    EditDisponible = stock("EditDisponible", "Disponible", 8);
    EditDisponible->SetOnChange([this](TComponent *Sender) { EditDisponibleChange(Sender); });
    EditPteRecibir = stock("EditPteRecibir", "Pendiente de Recibir", 156);
    memo(pagina("PaginaRespuestaTPV", "Respuesta TPV"), "RespuestaTPVVirtual");

    // Sits to the right of the pages, which end at 8 + 680 = 688; this panel runs from 696 to 952,
    // inside the form's width of 960.
    auto *totales = Add<TPanel>(cabecera, QStringLiteral("P5"), TBounds{696, 132, 256, 112});
    edit(totales, "Subtotal", "Subtotal", 8, 4, 115);
    edit(totales, "BaseImponible", "B.Imponible", 131, 4, 115);
    edit(totales, "Impuestos", "Impuestos", 8, 48, 115);
    edit(totales, "TotalRegistro", "Total Pedido", 131, 48, 115);

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    const auto boton = [this, control](const char *Nombre, const char *Rotulo, int x,
                                       void (TfPEDIIPEW::*Manejador)(TComponent *)) {
        // The buttons are 140 wide and placed 144 apart, at 4, 148, 292 and 436. The handler
        // arrives as a pointer to a member and is called on this form, so the buttons' clicks all
        // share one small lambda.
        return Add<TButton>(control, QString::fromLatin1(Nombre), TBounds{x, 4, 140, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Rotulo));
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAceptar_Pedido = boton("pbAceptar_Pedido", "Aceptar el Pedido", 4, &TfPEDIIPEW::pbAceptar_PedidoClick);
    pbRechazar_Pedido = boton("pbRechazar_Pedido", "Rechazar el Pedido", 148, &TfPEDIIPEW::pbRechazar_PedidoClick);
    pbEliminar = boton("pbEliminar", "Eliminar el Pedido", 292, &TfPEDIIPEW::pbEliminarClick);
    pbSalir = boton("pbSalir", "Salir", 436, &TfPEDIIPEW::Cerrar1Click);

    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetDataSource(DataSource2);
        g.SetReadOnly(true);
        // The order here is the order on screen. The field names matter beyond the data: columns
        // are hidden by them, DataSource1DataChange picks the titles to rewrite by them, and
        // DBGrid1DrawColumnCell finds the theoretical ones by the ending Teorico. The basket's
        // figures and the theoretical ones carry the same titles, so the background colour is what
        // tells them apart.
        const struct
        {
            const char *Campo, *Titulo;
            int Ancho;
        } columnas[] = {
            {"CodigoArticulo", "Código", 90},
            {"Descripcion", "Descripción", 180},
            {"DescripcionAmpliada", "...", 22},
            {"Cantidad", "Cantidad", 60},
            {"Cantidad2", "Cantidad (2)", 70},
            {"FechaEntrega", "F. Entrega", 75},
            {"Precio", "Precio", 95},
            {"Dto1", "%Dto1", 45},
            {"Dto2", "%Dto2", 45},
            {"Dto3", "%Dto3", 45},
            {"Importe", "Importe", 100},
            {"PrecioTeorico", "Precio", 95},
            {"Dto1Teorico", "%Dto1", 45},
            {"Dto2Teorico", "%Dto2", 45},
            {"Dto3Teorico", "%Dto3", 45},
            {"ImporteTeorico", "Importe", 100},
            {"DiferenciaImportes", "Diferencia", 75},
            {"CodigoPromocion", "C.Promoción", 90},
            {"Observaciones", "Observaciones", 150},
        };
        for (const auto &c : columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QLatin1String(c.Campo));
            columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
            columna->SetWidth(c.Ancho);
        }
    });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    // Index 2 is DescripcionAmpliada, counting from 0 in the list above. Putting a column ahead of
    // it, or reordering the list, means changing this number too.
    DBGrid1->Columns().Items(2)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    // The extended description's column opens it, as its ellipsis does.
    DBGrid1->SetOnDblClick([this](TComponent *Sender) {
        // The grid may have no selected field, hence the test for null before its name is read.
        const TField *actual = DBGrid1->SelectedField();
        if (actual && actual->FieldName() == u"DescripcionAmpliada")
            DBGrid1EditButtonClick(Sender);
    });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *) { update(); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

void TfPEDIIPEW::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The master is opened before the detail, so that Table2 has a current order to take its lines
    // from.
    Table1->Open();
    Table2->Open();
    // Line discounts in use, at most three columns. A setting of 1 runs the loop for 3 and 2 and
    // hides Dto3, Dto3Teorico, Dto2 and Dto2Teorico, leaving the first pair. A setting of 3 hides
    // none, an empty one counts as 0 and hides all three pairs, and without ModuloDatos the three
    // stay visible.
    const int dtos = ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).toInt() : 3;
    for (int n = 3; n > dtos; --n) {
        OcultarColumnaGrid(QStringLiteral("Dto%1").arg(n), DBGrid1);
        OcultarColumnaGrid(QStringLiteral("Dto%1Teorico").arg(n), DBGrid1);
    }
    // The second quantity is shown only when the setting reads exactly SI; a null value becomes
    // empty text and hides the column.
    if (Texto(bd::Valor(QStringLiteral("SELECT TOP 1 CantidadUdAltVenta FROM PARABOFF"), {}, bd::SiHayTabla())) !=
        u"SI")
        OcultarColumnaGrid(QStringLiteral("Cantidad2"), DBGrid1);
    PageControl1->SetActivePage(PaginaDescuentos);
    // Focus starts on the button that leaves the order as it is.
    SetActiveControl(pbSalir);
}

void TfPEDIIPEW::FormShow(TComponent *)
{
    // Table1 opens on PEDIWEB as a whole, so the order has to be located. A key that was never set
    // (0), a negative one or one that is not found closes the form instead of showing some other
    // order.
    if (ClaveTabla <= 0 || !Table1->Locate(QStringLiteral("NumeroRegistro"), ClaveTabla)) {
        Close();
        return;
    }
    // Called directly so that titles, buttons and colour are right even if the order found was
    // already the current row and nothing moved.
    DataSource1DataChange(this, nullptr);
}

void TfPEDIIPEW::FormClose(TComponent *, TCloseAction &Action)
{
    // The form is freed when it closes, so the code that created it must not delete it as well or
    // keep using the pointer.
    Action = TCloseAction::caFree;
}

void TfPEDIIPEW::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfPEDIIPEW::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

// Returns 0 when the table is closed or has no rows. Accepting and rejecting take 0 to mean that
// there is no order to work on.
int TfPEDIIPEW::NumeroActual() const
{
    return Table1->Active() && !Table1->IsEmpty() ? Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger()
                                                  : 0;
}

// Runs for each header row the table calculates, and queries totals, names, currency and state
// every time, so anything slow added here is paid per row. The results go only into calculated
// fields.
void TfPEDIIPEW::Table1CalcFields(TDataSet *DataSet)
{
    const auto campo = [DataSet](const char *Nombre) { return DataSet->FieldByName(QLatin1String(Nombre)); };
    const int numero = campo("NumeroRegistro")->AsInteger();
    // Reset first, so that the figures of the row calculated before do not stay on when MDPedidos
    // is missing. The member holds the totals of the row calculated last, which need not be the
    // current one.
    TotalesPedido = TTotalesPedido();
    if (MDPedidos)
        MDPedidos->CalculaTotalesPedidoWeb(numero, false, TotalesPedido);
    // Pairs each field with a reference into TotalesPedido, so the values are read without copying
    // them into the list. TotalRegistro is the one field whose source has another name,
    // TotalPedido.
    const std::pair<const char *, const Decimal &> totales[] = {
        {"ImporteDtoComercial", TotalesPedido.ImporteDtoComercial},
        {"ImporteDtoEspecial", TotalesPedido.ImporteDtoEspecial},
        {"ImporteDtoPPago", TotalesPedido.ImporteDtoPPago},
        {"ImporteRgoFinanciacion", TotalesPedido.ImporteRgoFinanciacion},
        {"Subtotal", TotalesPedido.Subtotal},
        {"BaseImponible", TotalesPedido.BaseImponible},
        {"Impuestos", TotalesPedido.Impuestos},
        {"TotalRegistro", TotalesPedido.TotalPedido},
    };
    for (const auto &[nombre, valor] : totales)
        campo(nombre)->SetValue(valor.ToVariant());
    const QVariant agente = campo("CodigoAgente")->Value();
    const QVariant responsable = campo("CodigoResponsableCuenta")->Value();
    campo("NombreAgente")->SetValue(Nombre("AGENTE", agente));
    campo("NombreResponsableCuenta")->SetValue(Nombre("RESPCTA", responsable));
    campo("NombreContactoAgente")->SetValue(NombreContacto("AGENTE", agente, campo("CodigoContactoAgente")->Value()));
    campo("NombreContactoResponsableCuenta")
        ->SetValue(NombreContacto("RESPCTA", responsable, campo("CodigoContactoRespCta")->Value()));
    // If no currency row comes back, the map is empty and both values are null; the grid titles
    // then go without an abbreviation.
    const QVariantMap moneda = bd::Fila(QStringLiteral("SELECT Descripcion, Abreviatura FROM MONEDA WHERE Codigo = ?"),
                                        {campo("CodigoMoneda")->Value()}, bd::SiHayTabla());
    campo("DescripcionMoneda")->SetValue(moneda.value(QStringLiteral("Descripcion")));
    campo("AbreviaturaMoneda")->SetValue(moneda.value(QStringLiteral("Abreviatura")));
    // The state is worked out by MDPedidos from the order number, not read from a column of
    // PEDIWEB, and is empty without that module.
    campo("EstadoGlobal")->SetValue(MDPedidos ? MDPedidos->EstadoGlobalPedidoWeb(numero) : QString());
}

// Article and quantity come from the line, while customer, date, exchange rate and currency come
// from the current row of Table1. The result is therefore only right while Table1 stands on the
// order that owns the line.
void TfPEDIIPEW::Table2CalcFields(TDataSet *DataSet)
{
    const auto campo = [DataSet](const char *Nombre) { return DataSet->FieldByName(QLatin1String(Nombre)); };
    const Decimal importe = campo("Importe")->AsBCD();
    const std::optional<TPrecioTeorico> teorico = PrecioTeoricoLineaWeb(
        Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), campo("CodigoArticulo")->AsString(),
        Table1->FieldByName(QStringLiteral("Fecha"))->Value().toDateTime(), campo("Cantidad")->AsBCD(),
        Table1->FieldByName(QStringLiteral("Cambio"))->AsBCD(),
        Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger());
    // Without a theoretical price these five fields are not written, so the columns show no
    // figures instead of passing off zeros as an agreed price.
    if (teorico) {
        campo("PrecioTeorico")->SetValue(teorico->Precio.ToVariant());
        campo("Dto1Teorico")->SetValue(teorico->Dto1.ToVariant());
        campo("Dto2Teorico")->SetValue(teorico->Dto2.ToVariant());
        campo("Dto3Teorico")->SetValue(teorico->Dto3.ToVariant());
        campo("ImporteTeorico")->SetValue(teorico->Importe.ToVariant());
    }
    // Positive when the basket charges more than the theoretical amount: 100 against 90 gives 10,
    // and 80 against 90 gives -10, which the grid paints red. With no theoretical price only a
    // default Decimal is subtracted.
    campo("DiferenciaImportes")->SetValue((importe - (teorico ? teorico->Importe : Decimal())).ToVariant());
}

// Refreshes what depends on the current order but is not bound to a field: currency in the titles,
// the two decision buttons and the state's colour. Both arguments are ignored, so it can also be
// called directly, as FormShow and the decision handlers do. With no current row it returns and
// leaves everything as it was.
void TfPEDIIPEW::DataSource1DataChange(TComponent *, TField *)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    const QString abreviatura = Table1->FieldByName(QStringLiteral("AbreviaturaMoneda"))->AsString();
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *columna = DBGrid1->Columns().Items(i);
        const QString campo = columna->FieldName();
        // Precio and PrecioTeorico both give Precio; Importe and ImporteTeorico both give Importe.
        // Other columns, DiferenciaImportes among them, give an empty base and keep their title.
        const QString base = campo.startsWith(u"Precio")                         ? QStringLiteral("Precio")
                             : campo == u"Importe" || campo == u"ImporteTeorico" ? QStringLiteral("Importe")
                                                                                 : QString();
        if (base.isEmpty())
            continue;
        // The title is rebuilt from the base name each time, never from the previous title, so
        // moving between orders does not pile up suffixes. With abbreviation EUR, Precio becomes
        // Precio (EUR).
        columna->Title().SetCaption(abreviatura.isEmpty() ? base : base + QStringLiteral(" (") + abreviatura + u')');
    }
    // Accept and reject follow the global state: the basket's own column
    // never holds this program's decisions.
    const bool decidible = PedidoWebDecidible(Table1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
    pbAceptar_Pedido->SetEnabled(decidible);
    pbRechazar_Pedido->SetEnabled(decidible);
    EditEstadoGlobalChange(this);
}

void TfPEDIIPEW::Colorear(QWidget *Control, const QColor &Color)
{
    QPalette paleta = Control->palette();
    // An invalid colour means the normal one. It is taken from the form's palette, because the
    // control's own may still hold the colour of an earlier call.
    paleta.setColor(QPalette::Text, Color.isValid() ? ColorMejorado(Color) : palette().color(QPalette::WindowText));
    Control->setPalette(paleta);
}

void TfPEDIIPEW::EditEstadoGlobalChange(TComponent *)
{
    Colorear(EditEstadoGlobal, ColorEstadoPedidoWeb(EditEstadoGlobal->text(), false));
}

void TfPEDIIPEW::EditDisponibleChange(TComponent *)
{
    // The available stock arrives as formatted text, so a leading minus sign is what marks it
    // negative and turns it red. Empty text or a positive figure goes back to the normal colour.
    Colorear(EditDisponible, EditDisponible->Text().startsWith(u'-') ? QColor(255, 0, 0) : QColor());
}

void TfPEDIIPEW::Table2AfterScroll(TDataSet *)
{
    const QString articulo = Table2->Active() && !Table2->IsEmpty()
                                 ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString()
                                 : QString();
    // Both boxes are emptied when there is no line, no article code or no MDAlmacen, so the stock
    // of the previous article does not remain on screen. A changed text also runs
    // EditDisponibleChange, which sets the colour.
    EditDisponible->SetText(
        MDAlmacen && !articulo.isEmpty() ? MDAlmacen->TextoDisponible(articulo, QStringLiteral("Venta")) : QString());
    EditPteRecibir->SetText(MDAlmacen && !articulo.isEmpty() ? MDAlmacen->TextoPteRecibir(articulo) : QString());
}

void TfPEDIIPEW::Table2BeforeInsert(TDataSet *)
{
    // Abort raises the silent exception, so the insertion ends without a message.
    Abort();
}

void TfPEDIIPEW::Table2BeforeDelete(TDataSet *)
{
    // The warning has to come before Abort, which does not return.
    MensajeAviso(QStringLiteral("¡No puede eliminar una línea de un pedido web!"));
    Abort();
}

void TfPEDIIPEW::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    const QString campo = Column ? Column->FieldName() : QString();
    // The customer's agreed figures in green beside what the basket says.
    if (campo.endsWith(u"Teorico") || campo == u"DiferenciaImportes") {
        // Canvas colours must be set before the default drawing below, which uses them. A selected
        // cell keeps the selection background, yet a negative difference still gets its red
        // figures there.
        if (!(State & gdSelected))
            DBGrid1->Canvas().Brush().SetColor(ColorMejorado(QColor(0xC0, 0xDC, 0xC0)));
        if (campo == u"DiferenciaImportes" && Column->Field() && Column->Field()->AsFloat() < 0)
            DBGrid1->Canvas().Font().SetColor(ColorMejorado(QColor(255, 0, 0)));
    }
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

void TfPEDIIPEW::DBGrid1EditButtonClick(TComponent *)
{
    // The viewer is a hook that may not be set, in which case nothing happens. It receives the
    // table and the field name, so it works on the current line.
    if (const auto &visor = GanchosBusqueda().VisorCampoTexto)
        visor(Table2, QStringLiteral("DescripcionAmpliada"),
              QStringLiteral("Artículo ") + Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                  QStringLiteral(" - Descripción Ampliada"));
}

// The checks go from cheap to final: an order and permission, then a fresh state, then the user's
// confirmation and the series. Leaving at any of these steps happens before AceptarPedidoWeb is
// called.
void TfPEDIIPEW::pbAceptar_PedidoClick(TComponent *)
{
    const int numero = NumeroActual();
    if (!MDPedidos || numero == 0 || !DecisionPedidoWebAutorizada(ProgramaModificacionPedidosWeb))
        return;
    // The state is asked for again, as it may have changed since the row was calculated. Accepting
    // also requires that no customer order exists for this web order, which would otherwise get a
    // second one; rejecting has no such test.
    if (!PedidoWebDecidible(MDPedidos->EstadoGlobalPedidoWeb(numero)) ||
        MDPedidos->ExistePedidoClienteDelPedidoWeb(numero)) {
        MensajeInformacion(Procesado);
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de Aceptar el Pedido Web (Cesta) actual?"), QStringLiteral("NO"),
                        respuesta);
    int serie = 0;
    // Evaluated left to right, so the series is requested only after SI. Any other answer, or a
    // false result from the request, ends here.
    if (respuesta != u"SI" || !PedirSeriePedidoWeb(serie))
        return;
    AceptarPedidoWeb(serie, numero);
    // Refreshing recalculates the row, so EstadoGlobal shows the decision; the call after it
    // brings the buttons and the colour into line with the new state.
    Table1->Refresh();
    DataSource1DataChange(this, nullptr);
}

void TfPEDIIPEW::pbRechazar_PedidoClick(TComponent *)
{
    const int numero = NumeroActual();
    if (!MDPedidos || numero == 0 || !DecisionPedidoWebAutorizada(ProgramaModificacionPedidosWeb))
        return;
    if (!PedidoWebDecidible(MDPedidos->EstadoGlobalPedidoWeb(numero))) {
        MensajeInformacion(Procesado);
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de Rechazar el Pedido Web (Cesta)?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    // Rejecting needs no series, so the confirmation is the last step before it.
    RechazarPedidoWeb(numero);
    Table1->Refresh();
    DataSource1DataChange(this, nullptr);
}

void TfPEDIIPEW::pbEliminarClick(TComponent *)
{
    const int numero = NumeroActual();
    if (!DecisionPedidoWebAutorizada(ProgramaModificacionPedidosWeb))
        return;
    // Compares with the exact state text, so it must stay identical to what EstadoGlobalPedidoWeb
    // returns. Unlike the other two buttons, this one is not disabled by DataSource1DataChange;
    // the state is tested only here, and a missing MDPedidos gives the same message.
    if (!MDPedidos || MDPedidos->EstadoGlobalPedidoWeb(numero) != u"No Validado") {
        MensajeInformacion(QStringLiteral("Solo puede eliminar pedidos no validados."));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?"),
                        QStringLiteral("NO"), respuesta);
    // The form closes only when the deletion reports success, since its order is then gone;
    // otherwise it stays open on the order.
    if (respuesta == u"SI" && EliminarPedidoWeb(numero))
        Close();
}

void TfPEDIIPEW::Buscar1Click(TComponent *)
{
    // The search answers the chosen row's key values, the basket number first.
    const QVariant numero = BuscarDato(QStringLiteral("PEDIWEB"), 0, {}).toList().value(0);
    // An empty answer leaves the current order in place. Otherwise moving Table1 brings the lines,
    // titles and buttons along; ClaveTabla keeps the number the form was opened with.
    if (!numero.toString().isEmpty())
        Table1->Locate(QStringLiteral("NumeroRegistro"), numero.toInt());
}

void TfPEDIIPEW::FiltrarRegistros1Click(TComponent *)
{
    // The filter form is a shared global that may not exist, and then the command does nothing.
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(Table1);
}

void TfPEDIIPEW::Cerrar1Click(TComponent *)
{
    Close();
}

} // namespace qvn
