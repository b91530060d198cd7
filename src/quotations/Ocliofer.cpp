#include "Ocliofer.h"

#include "Oclimodu.h"
#include "PedidoDesdeOferta.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/AccesoEmpresa.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

const char *const Cifra = "#,###.##";
const QString NOferta = QStringLiteral("N.Oferta");
const QString NRegistro = QStringLiteral("N.Registro");
const QString ModificacionCabecera = QStringLiteral("ModificacionCabecera");

bool Editando(const TDataSet *Tabla)
{
    const TDataSetState estado = Tabla->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

QString Importe(const Decimal &Valor)
{
    return Valor.Rescaled(2).ToString();
}

} // namespace

TDeclaracionMaestro DeclaracionOfertas()
{
    return TMaestro("fOCLIOFER", "OFERTA", "Introducción de Ofertas a Clientes")
        .Tamano(960, 660)
        .Clave("NumeroOferta")
        .RangoClave(1, 999999999)
        .Columna("NumeroOferta", "N.Oferta")
        .Pagina("PagDescuentos", "Descuentos")
        .Columna("DtoComercial", "Dto. Comercial", {.Formato = Cifra})
        .Columna("DtoEspecial", "Dto. Especial", {.Formato = Cifra})
        .Columna("DtoPPago", "Dto. P.Pago", {.Formato = Cifra})
        .Columna("RgoFinanciacion", "Rgo. Financiación", {.Formato = Cifra})
        .Columna("CodigoFPago", "F.Pago")
        .Pagina("PagMoneda", "Moneda")
        .Columna("CodigoMoneda", "Moneda")
        .Columna("Cambio", "Cambio", {.Formato = Cifra})
        .Pagina("PagTransporte", "Portes")
        .Columna("CodigoTransporte", "Transportista")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = {QStringLiteral("Debidos"), QStringLiteral("Pagados"), QStringLiteral("En Factura"),
                              QStringLiteral("Reposición")},
                  .SoloValores = true})
        .Columna("ImportePortes", "Importe Portes", {.Formato = Cifra})
        .Columna("Reexpedidor", "Reexpedidor")
        .Columna("CodigoReexpedidor", "Cód. Reexpedidor")
        .Columna("Incoterms", "Incoterms")
        .Columna("Seguros", "Seguros", {.Formato = Cifra})
        .Columna("Fletes", "Fletes", {.Formato = Cifra})
        .Columna("PlazoEntrega", "Plazo Entrega")
        .Pagina("PagEmbalaje", "Embalaje")
        .Columna("TipoEmbalaje", "Tipo Embalaje")
        .Columna("ImporteEmbalaje", "Importe Embalaje", {.Formato = Cifra})
        .Columna("PorcentajeIVAPortes", "%IVA Portes", {.Formato = Cifra})
        .Columna("PorcentajeRgoPortes", "%Rgo Portes", {.Formato = Cifra})
        .Columna("PesoNeto", "Peso Neto", {.Formato = Cifra})
        .Columna("PesoBruto", "Peso Bruto", {.Formato = Cifra})
        .Columna("NumeroBultos", "Nº Bultos", {.Formato = Cifra})
        .Columna("MarcasEmbalaje", "Marcas")
        .Columna("Volumen", "Volumen", {.Formato = Cifra})
        .Pagina("PagAgente", "Agente")
        .Columna("CodigoAgente", "Agente")
        .Columna("CodigoResponsableCuenta", "Responsable Cuenta")
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60});
}

const TMetaClass &TfOCLIOFER::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfOCLIOFER"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("AgregarClick"), &TfOCLIOFER::AgregarOfertaClick)
            .Method(QStringLiteral("pbConformeClick"), &TfOCLIOFER::pbConformeOfertaClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfOCLIOFER::pbCancelarOfertaClick)
            .Method(QStringLiteral("Eliminar1Click"), &TfOCLIOFER::EliminarOfertaClick)
            .Method(QStringLiteral("CampoClaveExit"), &TfOCLIOFER::CampoClaveOfertaExit)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TfOCLIOFER::EditCodigoClienteExit)
            .Method(QStringLiteral("EditFechaOfertaEnter"), &TfOCLIOFER::EditFechaOfertaEnter)
            .Method(QStringLiteral("pbRechazar_DenegarLineasClick"), &TfOCLIOFER::pbRechazar_DenegarLineasClick)
            .Method(QStringLiteral("DBGrid1Enter"), &TfOCLIOFER::DBGrid1Enter)
            .Method(QStringLiteral("DBGrid1Exit"), &TfOCLIOFER::DBGrid1Exit);
    return meta;
}

TfOCLIOFER::TfOCLIOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    CrearCabecera();
    CrearLineas();
    CrearTotales();
    reglas_ = std::make_unique<TReglasOferta>(Table1, Table2);

    const auto agregar = [this](TComponent *Sender) { AgregarOfertaClick(Sender); };
    pbAgregar->SetOnClick(agregar);
    Item(QStringLiteral("Agregar"))->SetOnClick(agregar);
    pbConforme->SetOnClick([this](TComponent *Sender) { pbConformeOfertaClick(Sender); });
    const auto cancelar = [this](TComponent *Sender) { pbCancelarOfertaClick(Sender); };
    pbCancelar->SetOnClick(cancelar);
    Item(QStringLiteral("CancelarEdicion1"))->SetOnClick(cancelar);
    const auto eliminar = [this](TComponent *Sender) { EliminarOfertaClick(Sender); };
    pbEliminar->SetOnClick(eliminar);
    Item(QStringLiteral("Eliminar1"))->SetOnClick(eliminar);
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostOferta(DataSet); });
    Table1->SetAfterScroll([this](TDataSet *DataSet) { Table1AfterScrollOferta(DataSet); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        Table1->FieldByName(QStringLiteral("FechaOferta"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
        Table1->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(EstadoOferta::Ofertada);
        Table1->FieldByName(QStringLiteral("NumeroOfertaOrigen"))->SetAsInteger(0);
        // Plain numbering skips the web block; a series is typed into the key first.
        TField *numero = Table1->FieldByName(QStringLiteral("NumeroOferta"));
        if (Series())
            numero->Clear();
        else if (MDOfertas)
            numero->SetAsInteger(MDOfertas->NuevoNumeroOferta(-1));
    });
    DataSource1->SetOnStateChange([this](TComponent *Sender) {
        DataSource1StateChange(Sender);
        ConfigurarBotonesEdicion(Editando(Table1) || Editando(Table2));
    });
    DataSource2->SetOnStateChange(
        [this](TComponent *) { ConfigurarBotonesEdicion(Editando(Table1) || Editando(Table2)); });
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource1DataChangeOferta(Field); });
    SetOnCreate([this](TComponent *Sender) { FormCreateOferta(Sender); });
}

TfOCLIOFER::~TfOCLIOFER()
{
    DataSource1->SetOnStateChange(nullptr);
    DataSource1->SetOnDataChange(nullptr);
    DataSource2->SetOnStateChange(nullptr);
    for (TControl *c : std::initializer_list<TControl *>{EditCodigoCliente, EditCodigo, DBGridLineas})
        if (c)
            c->SetOnExit(nullptr);
    if (DBGridLineas)
        DBGridLineas->SetOnColExit(nullptr);
}

void TfOCLIOFER::CrearCabecera()
{
    PanelCabecera->SetHeight(126);
    LabelNumeroOferta = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroOferta")));
    LabelNumeroOferta->SetBounds(10, 9, 80, 17);
    EditCodigo->SetBounds(92, 6, 90, 23);
    const auto edit = [this](const char *Campo, const char *Titulo, int x, int y, int AnchoEtiqueta, int Ancho) {
        Etiqueta(PanelCabecera, QString::fromUtf8(Campo), TBounds{x, y + 3, AnchoEtiqueta, 17},
                 QString::fromUtf8(Titulo));
        return Add<TDBEdit>(PanelCabecera, QStringLiteral("Edit") + QString::fromUtf8(Campo),
                            TBounds{x + AnchoEtiqueta + 2, y, Ancho, 23}, [this, Campo](TDBEdit &e) {
                                e.SetDataSource(DataSource1);
                                e.SetDataField(QString::fromUtf8(Campo));
                            });
    };
    TDBEdit *fecha = edit("FechaOferta", "Fecha", 196, 6, 44, 90);
    edit("FechaSolicitud", "F.Solicitud", 340, 6, 74, 90);
    edit("FechaValidez", "Validez", 514, 6, 52, 90);
    EditCodigoCliente = edit("CodigoCliente", "Cliente", 680, 6, 54, 70);
    edit("CodigoDireccionEnvio", "Dir. Envío", 10, 36, 70, 50);
    EditSuReferencia = edit("SuReferencia", "Su Referencia", 146, 36, 90, 150);
    edit("PersonaContacto", "Contacto", 400, 36, 62, 170);
    Etiqueta(PanelCabecera, QStringLiteral("EstadoGlobal"), TBounds{650, 39, 50, 17}, QStringLiteral("Estado"));
    EditEstadoGlobal =
        Add<TLabel>(PanelCabecera, QStringLiteral("EditEstadoGlobal"), TBounds{702, 36, 110, 23}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.setMinimumSize(110, 23);
        });
    edit("Nombre", "Nombre", 10, 66, 56, 180);
    edit("RazonSocial", "Razón Social", 256, 66, 86, 240);
    edit("Poblacion", "Población", 592, 66, 66, 150);
    edit("Direccion", "Dirección", 10, 96, 60, 260);
    edit("CodigoPostal", "C.P.", 340, 96, 34, 60);
    edit("Provincia", "Provincia", 444, 96, 64, 130);
    edit("Pais", "País", 648, 96, 34, 130);
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    fecha->SetOnEnter([this](TComponent *Sender) { EditFechaOfertaEnter(Sender); });
    fecha->SetOnExit([this](TComponent *Sender) { EditFechaOfertaEnter(Sender); });
}

void TfOCLIOFER::CrearLineas()
{
    PageControl1->SetAlign(TAlign::alBottom);
    PageControl1->SetHeight(170);
    Table2 = Add<TQVNTable>(QStringLiteral("Table2"), [this](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("LOFERTA"));
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(QStringLiteral("NumeroOferta"));
    });
    DataSource2 = Add<TQVNDataSource>(QStringLiteral("DataSource2"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table2);
        d.SetAutoEdit(true);
    });
    Table2->SetBeforeInsert([this](TDataSet *DataSet) { Table2BeforeInsert(DataSet); });
    Table2->SetOnNewRecord([this](TDataSet *DataSet) { Table2NewRecord(DataSet); });
    Table2->SetBeforeEdit([this](TDataSet *) {
        reglas_->CamposModificados.clear();
        claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                           Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    });
    Table2->SetAfterCancel([this](TDataSet *DataSet) { Table2AfterCancel(DataSet); });
    Table2->SetBeforePost([this](TDataSet *DataSet) { Table2BeforePost(DataSet); });
    Table2->SetAfterPost([this](TDataSet *DataSet) { Table2AfterPost(DataSet); });
    Table2->SetBeforeDelete([this](TDataSet *DataSet) { Table2BeforeDelete(DataSet); });
    Table2->SetAfterDelete([this](TDataSet *DataSet) { Table2AfterDelete(DataSet); });

    PanelLineas = Add<TPanel>(this, QStringLiteral("PanelLineas"), TAlign::alClient);
    DBGridLineas = Add<TQVNDBGrid>(PanelLineas, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetDataSource(DataSource2);
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgCancelOnExit);
        const QStringList tipos = {QStringLiteral("Tarifa"), QStringLiteral("Proveedor"), QStringLiteral("Ult.Compra"),
                                   QStringLiteral("Medio"),  QStringLiteral("Costo"),     QStringLiteral("Standard")};
        const QStringList estados = {EstadoOferta::Solicitada, EstadoOferta::Ofertada, EstadoOferta::Aceptada,
                                     EstadoOferta::Denegada, EstadoOferta::Sustituida};
        const struct
        {
            const char *campo, *titulo;
            int ancho;
            QStringList valores;
        } columnas[] = {
            {"CodigoArticulo", "Artículo", 110, {}},
            {"Version", "Versión", 0, {}},
            {"Descripcion", "Descripción", 220, {}},
            {"DescripcionAmpliada", "...", 16, {}},
            {"Cantidad", "Cantidad", 0, {}},
            {"FechaEntrega", "F. Entrega", 70, {}},
            {"TipoPrecio", "Tipo Precio", 72, tipos},
            {"CodigoMargen", "Margen", 0, {}},
            {"CodigoProveedor", "Proveedor", 0, {}},
            {"PrecioCosto", "Precio Costo", 0, {}},
            {"PorcentajeBeneficio", "% Beneficio", 0, {}},
            {"Precio", "Precio", 0, {}},
            {"Dto1", "%Dto1", 0, {}},
            {"Dto2", "%Dto2", 0, {}},
            {"Dto3", "%Dto3", 0, {}},
            {"Importe", "Importe", 0, {}},
            {"Estado", "Estado", 72, estados},
            {"CodigoMotivoDenegacion", "Motivo Denegación", 0, {}},
            {"PorcentajeIVA", "%IVA", 32, {}},
            {"PorcentajeRgo", "%Rgo", 0, {}},
        };
        for (const auto &c : columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QString::fromUtf8(c.campo));
            columna->Title().SetCaption(QString::fromUtf8(c.titulo));
            columna->SetPickList(c.valores);
            if (c.ancho > 0)
                columna->SetWidth(c.ancho);
        }
        g.SetDefaultDrawing(false);
        g.SetOnDrawColumnCell(
            [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
                DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
            });
        g.SetOnEnter([this](TComponent *Sender) { DBGrid1Enter(Sender); });
        g.SetOnExit([this](TComponent *Sender) { DBGrid1Exit(Sender); });
        g.SetOnColExit([this](TComponent *Sender) { DBGrid1ColExitLinea(Sender); });
        g.SetOnKeyDown(
            [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid1KeyDownLinea(Sender, Key, Shift); });
    });
    PopupMenuLineas = Add<TPopupMenu>(QStringLiteral("PopupMenuLineas"));
    PopupMenuLineas->Add(Add<TMenuItem>(QStringLiteral("LanzarPedidoYOdenes"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("Lanzar Pedido y Órdenes de Fabricación de las Líneas Seleccionadas"));
        m.SetOnClick([this](TComponent *Sender) { LanzarPedidoYOdenesClick(Sender); });
    }));
    DBGridLineas->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(DBGridLineas, &QWidget::customContextMenuRequested, DBGridLineas, [this](const QPoint &punto) {
        const QPoint global = DBGridLineas->mapToGlobal(punto);
        PopupMenuLineas->SetPopupComponent(DBGridLineas);
        PopupMenuLineas->Popup(global.x(), global.y());
    });
}

void TfOCLIOFER::CrearTotales()
{
    P5 = Add<TPanel>(this, QStringLiteral("P5"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(30); });
    pbRechazar_DenegarLineas = Add<TSpeedButton>(
        P5, QStringLiteral("pbRechazar_DenegarLineas"), TBounds{8, 4, 80, 23}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Denegar"));
            b.SetOnClick([this](TComponent *Sender) { pbRechazar_DenegarLineasClick(Sender); });
        });
    const auto total = [this](const char *Nombre, const char *Titulo, int x) {
        Add<TLabel>(P5, QStringLiteral("Label") + QString::fromUtf8(Nombre), TBounds{x, 7, 80, 17},
                    [Titulo](TLabel &l) {
                        l.SetCaption(QString::fromUtf8(Titulo));
                        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    });
        return Add<TLabel>(P5, QStringLiteral("Edit") + QString::fromUtf8(Nombre), TBounds{x + 84, 4, 110, 23},
                           [](TLabel &l) {
                               l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                               l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                               l.setMinimumSize(110, 23);
                           });
    };
    EditSubtotal = total("Subtotal", "Subtotal", 100);
    EditBaseImponible = total("BaseImponible", "B.Imponible", 300);
    EditImpuestos = total("Impuestos", "Impuestos", 500);
    EditTotalOferta = total("TotalOferta", "Total Oferta", 700);
}

bool TfOCLIOFER::Series() const
{
    if (!MDOfertas)
        return false;
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    return MDOfertas->Parametro(QStringLiteral("Series")) == u"SI";
}

QString TfOCLIOFER::CampoSeleccionado() const
{
    const TField *campo = DBGridLineas->SelectedField();
    return campo ? campo->FieldName() : QString();
}

void TfOCLIOFER::FormCreateOferta(TComponent *Sender)
{
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    EditCodigo->SetOnExit([this](TComponent *S) { CampoClaveOfertaExit(S); });
    for (const char *campo : {"CodigoArticulo", "Cantidad", "TipoPrecio", "PrecioCosto", "PorcentajeBeneficio",
                              "Precio", "Dto1", "Dto2", "Dto3"})
        if (TField *f = Table2->FindField(QString::fromUtf8(campo)))
            f->SetOnChange([this](TField *F) {
                if (!reglas_->CamposModificados.contains(F->FieldName()))
                    reglas_->CamposModificados << F->FieldName();
            });
    for (TField *f : Table2->FieldList())
        if (f->DataType() == TFieldType::ftFloat)
            f->SetDisplayFormat(QString::fromUtf8(Cifra));
    const int dtos = ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).toInt() : 3;
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i) {
        TColumn *c = DBGridLineas->Columns().Items(i);
        if (!c->PickList().isEmpty())
            reglas_->ListasColumnas.insert(c->FieldName(), {c->Title().Caption(), c->PickList()});
        if (c->FieldName() == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion()))
            c->SetVisible(false);
        if (c->FieldName().startsWith(u"Dto") && c->FieldName().mid(3).toInt() > dtos)
            c->SetVisible(false);
        // Margins of auxiliary routes only in the per-table margin mode.
        if (c->FieldName() == u"CodigoMargen" && ModuloDatos &&
            ModuloDatos->CampoParamGenerales(QStringLiteral("ModoMargenBeneficio")) == u"Simple")
            c->SetVisible(false);
    }
    PageControl1->SetActivePage(Pagina(QStringLiteral("PagDescuentos")));
    Table1->Last();
    MostrarTotales();
}

// ---- the header ----

void TfOCLIOFER::AgregarOfertaClick(TComponent *Sender)
{
    if (!Item(QStringLiteral("Agregar"))->Enabled() || Table1->State() == TDataSetState::dsInsert)
        return;
    LabelNumeroOferta->SetCaption(Series() ? QStringLiteral("Serie") : NOferta);
    AgregarClick(Sender);
}

void TfOCLIOFER::CampoClaveOfertaExit(TComponent *)
{
    const bool serie = LabelNumeroOferta->Caption() == u"Serie";
    if (SaliendoPorCancelar()) {
        LabelNumeroOferta->SetCaption(NOferta);
        Table1->Cancel();
        Abort();
    }
    if (Table1->State() != TDataSetState::dsInsert && Table1->State() != TDataSetState::dsEdit)
        return;
    if (!serie && !Series()) {
        reglas_->FormaPagoSerie = 0;
        reglas_->ModalidadIVASerie.clear();
    }
    const auto fallo = [this] {
        EditCodigo->SetFocus();
        Abort();
    };
    const QString texto = EditCodigo->text().trimmed();
    if (texto.isEmpty()) {
        LabelNumeroOferta->SetCaption(NOferta);
        Table1->Cancel();
        Abort();
    }
    if (serie) {
        int numero = -1;
        if (!reglas_->NumeroDeSerie(texto, numero))
            fallo();
        LabelNumeroOferta->SetCaption(NRegistro);
        CampoClave()->SetAsInteger(numero);
        EditCodigo->setText(CampoClave()->DisplayText());
        // The proposed number stays in the box for the user to accept or change.
        fallo();
    }
    if (!TReglasOferta::NumeroEnRango(texto))
        fallo();
    if (CampoClave()->AsString() != texto)
        CampoClave()->SetAsString(texto);
    if (!reglas_->ValidacionCabecera(false))
        fallo();
    if (Table1->State() == TDataSetState::dsInsert && ModuloDatos &&
        ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("OFERTA"), CampoClave()->AsString())) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        fallo();
    }
}

void TfOCLIOFER::EditCodigoClienteExit(TComponent *)
{
    if (!Editando(Table1))
        return;
    const int cliente = EditCodigoCliente->text().trimmed().toInt();
    if (!reglas_->DefectosCliente(cliente, SaliendoPorCancelar())) {
        if (!SaliendoPorCancelar()) {
            EditCodigoCliente->SetFocus();
            Abort();
        }
        return;
    }
    if (Table1->State() == TDataSetState::dsInsert)
        EditSuReferencia->SetFocus();
    else
        pbConforme->SetFocus();
}

void TfOCLIOFER::EditFechaOfertaEnter(TComponent *)
{
    if (Editando(Table1))
        reglas_->FechasOferta();
}

void TfOCLIOFER::ComprobarRegistro()
{
    if (!reglas_->ValidacionCabecera(true)) {
        if (EditCodigoCliente->isVisible())
            EditCodigoCliente->SetFocus();
        Abort();
    }
}

void TfOCLIOFER::GrabarDatos(TDataSet *Sender)
{
    const TDataSetState estado = Sender->State();
    if (Sender == Table1) {
        LabelNumeroOferta->SetCaption(NOferta);
        if (estado == TDataSetState::dsInsert) {
            // The number was only proposed: a clash takes the next one.
            ModuloDatos->GrabarRegistroSeguro(Table1, CampoClave());
            return;
        }
        TFormMaestro::GrabarDatos();
        return;
    }
    try {
        Table2->Post();
    } catch (const EAbort &) {
        return;
    } catch (...) {
        // Only a key clash is a line that exists; any other failure keeps the line with its reason.
        if (estado == TDataSetState::dsInsert && ClaveViolada(std::current_exception()) == TClaveViolada::Primaria) {
            Table2->Cancel();
            MensajeAviso(QStringLiteral("¡ El registro ya existe !"));
        } else
            Application().HandleException(this, std::current_exception());
        return;
    }
    if (estado == TDataSetState::dsInsert) {
        Table2->Append();
        DBGridLineas->SetFocus();
    }
}

void TfOCLIOFER::pbConformeOfertaClick(TComponent *)
{
    if (Editando(Table1))
        GrabarDatos(Table1);
    if (Editando(Table2))
        GrabarDatos(Table2);
}

void TfOCLIOFER::pbCancelarOfertaClick(TComponent *)
{
    Table2->Cancel();
    LabelNumeroOferta->SetCaption(NOferta);
    Table1->Cancel();
}

void TfOCLIOFER::EliminarOfertaClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    const QString numero = CampoClave()->AsString();
    // An open unit of work is joined (its lines go with the header); a failed one is not added to.
    if (TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return;
    }
    QString motivo;
    bool eliminado = false;
    {
        TTransaccion transaccion;
        reglas_->MotivoGrabacion = ModificacionCabecera;
        const auto fin = OnScopeExit([this] { reglas_->MotivoGrabacion.clear(); });
        try {
            if (!transaccion.Iniciada())
                throw EAbort();
            Table2->DisableControls();
            const auto habilitar = OnScopeExit([this] { Table2->EnableControls(); });
            Table2->First();
            while (!Table2->IsEmpty())
                Table2->Delete();
            ModuloDatos->EliminarRegistrosAsociados(Table1);
            Table1->Delete();
            eliminado = transaccion.Finalizar();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            motivo = QString::fromUtf8(e.what());
        }
    }
    if (!motivo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error eliminando la oferta Nº: ") + numero +
                     QStringLiteral("!") + QStringLiteral(" Motivo: ") + motivo);
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    }
    if (!eliminado) {
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        Table2->Refresh();
    }
    MostrarTotales();
}

void TfOCLIOFER::pbRechazar_DenegarLineasClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer denegar las líneas solicitadas y ofertadas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    reglas_->DenegarLineas();
    TModuloDatos::RefrescarTabla(Table1);
    Table2->Refresh();
    MostrarTotales();
}

void TfOCLIOFER::LanzarPedidoYOdenesClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table2->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer lanzar el pedido y las órdenes de fabricación de las "
                                       "líneas seleccionadas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    const int numero = CampoClave()->AsInteger();
    const int linea = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (LineaConPedido(numero, {linea}) != 0) {
        MensajeAviso(QStringLiteral("La línea ") + QString::number(linea) +
                     QStringLiteral(" ya tiene pedido asociado."));
        return;
    }
    int serie = -1;
    if (MDPedidos) {
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        const TField *series =
            MDPedidos->Parametros->Active() ? MDPedidos->Parametros->FindField(QStringLiteral("Series")) : nullptr;
        if (series && series->AsString().trimmed() == u"SI") {
            QString codigo = ValorEmpresa(QStringLiteral("SELECT MIN(Codigo) FROM SERIE")).toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), codigo);
            serie = codigo.trimmed().toInt();
        }
    }
    const TPedidoDesdeOferta pedido = GenerarPedidoDesdeOferta(numero, {linea}, serie);
    if (pedido.NumeroRegistro == 0)
        MensajeAviso(pedido.Motivo);
    else if (Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString().trimmed().isEmpty())
        MensajeAviso(QStringLiteral("¡La línea del pedido debe contener un artículo!"));
    else {
        const int primera =
            ValorEmpresa(QStringLiteral("SELECT Linea FROM LPEDIDO WHERE NumeroRegistro = ? AND LineaOferta = ?"),
                         {pedido.NumeroRegistro, linea})
                .toInt();
        const auto &lanzar = TMDOfertas::Ganchos().LanzarOrdenFabricacion;
        if ((lanzar ? lanzar(pedido.NumeroRegistro, primera) : 0) == 0)
            MensajeAviso(QStringLiteral("No ha sido posible lanzar la Orden de Fabricación de la Línea ") +
                         QString::number(linea));
    }
    Table2->Refresh();
}

void TfOCLIOFER::Table1AfterPostOferta(TDataSet *DataSet)
{
    Table1AfterPost(DataSet);
    // The header's customer and dates reach every line, with the line rules quiet.
    reglas_->MotivoGrabacion = ModificacionCabecera;
    reglas_->CopiarCabeceraALineas();
    reglas_->MotivoGrabacion.clear();
    Table2->Refresh();
    MostrarTotales();
}

void TfOCLIOFER::Table1AfterScrollOferta(TDataSet *DataSet)
{
    Table1AfterScroll(DataSet);
    MostrarTotales();
}

void TfOCLIOFER::MostrarTotales()
{
    if (!MDOfertas || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditEstadoGlobal, EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalOferta})
            l->SetCaption(QString());
        return;
    }
    const int numero = CampoClave()->AsInteger();
    EditEstadoGlobal->SetCaption(Table1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
    TotalesOferta = TTotalesOferta();
    MDOfertas->CalculaTotalesOferta(numero, TotalesOferta);
    EditSubtotal->SetCaption(Importe(TotalesOferta.Subtotal));
    EditBaseImponible->SetCaption(Importe(TotalesOferta.BaseImponible));
    EditImpuestos->SetCaption(Importe(TotalesOferta.Impuestos));
    EditTotalOferta->SetCaption(Importe(TotalesOferta.TotalOferta));
}

// ---- the lines ----

void TfOCLIOFER::DBGrid1Enter(TComponent *)
{
    if (Editando(Table1)) {
        GrabarDatos(Table1);
        if (Editando(Table1))
            return;
        DBGridLineas->SetFocus();
        DBGridLineas->SetSelectedIndex(0);
    }
    if (!Editando(Table2) && Table2->IsEmpty() && !Table1->IsEmpty()) {
        try {
            Table2->Append();
        } catch (...) {
        }
    }
}

bool TfOCLIOFER::ValidacionLineaOK(bool Todas)
{
    if (Editando(Table1) || SaliendoPorCancelar())
        return true;
    return reglas_->ValidacionLinea(Todas ? QString() : CampoSeleccionado());
}

void TfOCLIOFER::DBGrid1ColExitLinea(TComponent *)
{
    if (Editando(Table2) && !ValidacionLineaOK(false))
        Abort();
}

void TfOCLIOFER::DBGrid1Exit(TComponent *)
{
    if (SaliendoPorCancelar() || !Editando(Table2))
        return;
    if (!ValidacionLineaOK(false))
        Abort();
    try {
        Table2->Post();
    } catch (const EAbort &) {
        Abort();
    }
}

void TfOCLIOFER::DBGrid1KeyDownLinea(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_INSERT && Shift == TShiftState()) {
        Key = 0;
        if (reglas_->InsertarLinea()) {
            Table2->Refresh();
            Table2->Insert();
        }
        return;
    }
    if (Key != vk::VK_DELETE || !Shift.testFlag(TShiftStateFlag::ssCtrl))
        return;
    Key = 0;
    if (Editando(Table2) || Table2->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar la linea ?"), QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    try {
        Table2->Delete();
    } catch (const EAbort &) {
    } catch (...) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
    }
}

void TfOCLIOFER::Table2BeforeInsert(TDataSet *)
{
    PosicionRegistroDuplicacion = ModuloDatos->PosicionActual(Table2);
    DBGridLineas->SetSelectedIndex(0);
}

void TfOCLIOFER::Table2NewRecord(TDataSet *)
{
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    reglas_->NuevaLinea();
    reglas_->CamposModificados.clear();
}

void TfOCLIOFER::Table2AfterCancel(TDataSet *)
{
    reglas_->CamposModificados.clear();
}

void TfOCLIOFER::Table2BeforePost(TDataSet *DataSet)
{
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    if (!ValidacionLineaOK(true))
        Abort();
    DataSetBeforePostStandard(DataSet);
}

void TfOCLIOFER::Table2AfterPost(TDataSet *DataSet)
{
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasOferta::PrimeraLineaGenerada) {
        Table1->Refresh();
        return;
    }
    reglas_->LineaGrabada();
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    DataSetAfterPostStandard(DataSet);
    Table1->Refresh();
    MostrarTotales();
}

void TfOCLIOFER::Table2BeforeDelete(TDataSet *DataSet)
{
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    DataSetBeforeDeleteStandard(DataSet);
}

void TfOCLIOFER::Table2AfterDelete(TDataSet *)
{
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    reglas_->LineaEliminada();
    TModuloDatos::RefrescarTabla(Table1);
    if (claveAnterior2_.size() == 2)
        Table2->FindNearest(claveAnterior2_);
    MostrarTotales();
}

// The state's colour, eco-tax lines on money green.
void TfOCLIOFER::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    TCanvas &lienzo = DBGridLineas->Canvas();
    const QString estado = Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    QColor color;
    if (estado == EstadoOferta::Solicitada)
        color = QColor(0x00, 0x80, 0x00);
    else if (estado == EstadoOferta::Aceptada)
        color = QColor(0xFF, 0x00, 0x00);
    else if (estado == EstadoOferta::Denegada)
        color = QColor(0x80, 0x80, 0x80);
    else if (estado == EstadoOferta::Sustituida)
        color = QColor(0x80, 0x00, 0x80);
    if (color.isValid())
        lienzo.Font().SetColor(ColorMejorado(color));
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasOferta::PrimeraLineaGenerada &&
        !(State & gdSelected))
        lienzo.Brush().SetColor(ColorMejorado(QColor(0xC0, 0xDC, 0xC0)));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

void TfOCLIOFER::DataSource1DataChangeOferta(TField *Field)
{
    if (Field || !Table1->Active() || !ModuloDatos)
        return;
    const QString abreviatura = ValorEmpresa(QStringLiteral("SELECT Abreviatura FROM MONEDA WHERE Codigo = ?"),
                                             {Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger()})
                                    .toString()
                                    .trimmed();
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i) {
        TColumn *c = DBGridLineas->Columns().Items(i);
        if (c->FieldName() != u"Precio" && c->FieldName() != u"Importe")
            continue;
        c->Title().SetCaption(abreviatura.isEmpty()
                                  ? ModuloDatos->GetMsgIdioma(c->FieldName())
                                  : ModuloDatos->GetMsgIdioma(c->FieldName() + QStringLiteral(" ($Moneda)"),
                                                              QStringLiteral("Moneda=") + abreviatura));
    }
}

} // namespace qvn
