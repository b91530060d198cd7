#include "Pedipedi.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/MDFacturacion.h>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <exception>
#include <utility>

namespace qvn {

namespace {

const char *const Cifra = "#,###.##";
const QString NRegistro = QStringLiteral("N.Registro");

// The order's lines: the pending quantity is calculated.
TDeclaracionLineas DeclaracionLineasPedido()
{
    return {
        QStringLiteral("LPEDIDO"),
        QStringLiteral("NumeroRegistro"),
        {
            {"CodigoArticulo", "Artículo", 125, {}},
            {"Version", "Versión", 0, {}},
            {"Descripcion", "Descripción", 255, {}},
            {"DescripcionAmpliada", "...", 16, {}},
            {"Cantidad", "Cantidad", 0, {}},
            {"PendienteEnviarLinea", "Pdte.Enviar", 0, {}},
            {"FechaEntregaJIT", "F.Entrega JIT", 85, {}},
            {"FechaEntrega", "F. Entrega", 70, {}},
            {"Precio", "Precio", 0, {}},
            {"Dto1", "%Dto1", 0, {}},
            {"Dto2", "%Dto2", 0, {}},
            {"Dto3", "%Dto3", 0, {}},
            {"Importe", "Importe", 0, {}},
            {"Estado",
             "Estado",
             0,
             {QStringLiteral("Previsto"), QStringLiteral("Pendiente"), QStringLiteral("Terminado"),
              QStringLiteral("Anulado")}},
            {"PorcentajeIVA", "%IVA", 32, {}},
            {"PorcentajeRgo", "%Rgo", 0, {}},
            {"TipoComision",
             "Tipo Comisión",
             100,
             {QStringLiteral("Porcentaje"), QStringLiteral("Importe por Cantidad"), QStringLiteral("Importe Fijo")}},
            {"Comision", "Comisión", 56, {}},
            {"SuLineaPedido", "S/L.Pedido", 61, {}},
            {"NumeroOrden", "OF", 0, {}},
            {"NumeroOferta", "Nº Oferta", 0, {}},
            {"LineaOferta", "Lin. Of.", 37, {}},
            {"Observaciones", "Observaciones", 0, {}},
            {"CodigoPromocion", "C.Promoción", 80, {}},
        },
        {{QStringLiteral("PendienteEnviarLinea"), TFieldType::ftFloat}},
    };
}

} // namespace

TDeclaracionMaestro DeclaracionPedidos()
{
    const QStringList incoterms = {
        QStringLiteral("EXW (Ex works)"),
        QStringLiteral("FCA (Free carrier)"),
        QStringLiteral("FAS (Free alongside ship) Puerto"),
        QStringLiteral("FOB (Free on board) Puerto"),
        QStringLiteral("CFR (Cost and freight) Puerto"),
        QStringLiteral("CIF (Cost, insurance and freight) Puerto"),
        QStringLiteral("CPT (Carriage paid to)"),
        QStringLiteral("CIP (Carriage and Insurance paid to)"),
        QStringLiteral("DDP (Delivered duty paid) Puerto"),
        QStringLiteral("DAP (Delivery at Place)"),
        QStringLiteral("DAT (Delivered At Terminal)"),
    };
    return TMaestro("fPEDIPEDI", "PEDIDO", "Introducción de Pedidos de Cliente")
        .Tamano(940, 640)
        .BarraAcciones("Panel3")
        .Clave("NumeroRegistro")
        .RangoClave(1, 999999999)
        .Columna("NumeroRegistro", "N.Registro")
        .PaginasComerciales({.Descuentos = {{"ImporteAnticipo", "Anticipo", {.Formato = Cifra}}},
                             .Incoterms = incoterms,
                             .CodigoReexpedidorAntesDe = "Fletes"})
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60})
        .Columna("CodigoPromocion", "Promoción")
        .Pagina("PagStocks", "Stocks")
        .Pagina("PagTPVVirtual", "TPV Virtual")
        .Columna("FechaSolicitudTPVVirtual", "Fecha Solicitud")
        .Columna("FechaPagoTPVVirtual", "Fecha Pago");
}

const TMetaClass &TfPEDIPEDI::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIPEDI"), &TFormDocumento::StaticMetaClass())
            .Method(QStringLiteral("EditFechaEnter"), &TfPEDIPEDI::EditFechaEnter)
            .Method(QStringLiteral("pbDuplicarClick"), &TfPEDIPEDI::pbDuplicarClick)
            .Method(QStringLiteral("pbAplicar_PromocionesClick"), &TfPEDIPEDI::pbAplicar_PromocionesClick)
            .Method(QStringLiteral("pbDinero_SolicitarPagoTPVVirtualClick"),
                    &TfPEDIPEDI::pbDinero_SolicitarPagoTPVVirtualClick)
            .Method(QStringLiteral("pbMailing_EnviarEMailClick"), &TfPEDIPEDI::pbMailing_EnviarEMailClick)
            .Method(QStringLiteral("pbImprimir_ConDialogoClick"), &TfPEDIPEDI::pbImprimir_ConDialogoClick)
            .Method(QStringLiteral("pbImprimir2Click"), &TfPEDIPEDI::pbImprimir2Click)
            .Method(QStringLiteral("pbGrid_ZoomClick"), &TfPEDIPEDI::pbGrid_ZoomClick)
            .Method(QStringLiteral("pbWordClick"), &TfPEDIPEDI::pbWordClick)
            .Method(QStringLiteral("pbBorrar_DocumentoWordClick"), &TfPEDIPEDI::pbBorrar_DocumentoWordClick)
            .Method(QStringLiteral("pbImportarClick"), &TfPEDIPEDI::pbImportarClick)
            .Method(QStringLiteral("pbExportarClick"), &TfPEDIPEDI::pbExportarClick)
            .Method(QStringLiteral("pbExportar_EDIClick"), &TfPEDIPEDI::pbExportar_EDIClick)
            .Method(QStringLiteral("pb_FTPClick"), &TfPEDIPEDI::pb_FTPClick)
            .Method(QStringLiteral("IntroduccindeEstructurasVariables1Click"),
                    &TfPEDIPEDI::IntroduccindeEstructurasVariables1Click)
            .Method(QStringLiteral("pbAccederA_DisponibilidadComponentesClick"),
                    &TfPEDIPEDI::pbAccederA_DisponibilidadComponentesClick)
            .Method(QStringLiteral("LanzarunaOrdendeFabricacinconDilogo1Click"),
                    &TfPEDIPEDI::LanzarunaOrdendeFabricacinconDilogo1Click);
    return meta;
}

TfPEDIPEDI::TfPEDIPEDI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasPedido())
{
    CrearCabecera();
    CrearTotales();
    CrearAcciones();
    CrearEnlaces();
    BotonDescripcionAmpliada(*DBGridLineas);
    reglas_ = CrearReglas<TReglasPedido>();

    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditPedido(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostPedido(DataSet); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
        Table1->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Pendiente"));
        Table1->FieldByName(QStringLiteral("ImporteAnticipo"))->SetAsInteger(0);
        if (Series())
            Table1->FieldByName(QStringLiteral("NumeroRegistro"))->Clear();
    });
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource1DataChangePedido(Field); });
    SetOnCreate([this](TComponent *Sender) { FormCreatePedido(Sender); });
}

TfPEDIPEDI::~TfPEDIPEDI()
{
    DataSource1->SetOnDataChange(nullptr);
}

void TfPEDIPEDI::CrearCabecera()
{
    PanelCabecera->SetHeight(126);
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroRegistro")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = TituloClaveNuevo = NRegistro;
    EditCodigo->SetBounds(92, 6, 90, 23);
    EditCabecera("Fecha", "Fecha", 196, 6, 44, 90);
    EditCliente(340, 6);
    EditCabecera("CodigoDireccionEnvio", "Dirección Envío", 474, 6, 112, 50);
    EditCabecera("CIF", "CIF", 648, 6, 30, 100);
    EditCabecera("CodigoFPago", "F.Pago", 790, 6, 50, 40);
    EditCabecera("NumeroRegistroWeb", "N. Registro Web", 10, 36, 116, 66)->SetReadOnly(true);
    EditSuPedido = EditCabecera("SuPedido", "Su Pedido", 200, 36, 70, 160);
    Etiqueta(PanelCabecera, QStringLiteral("Estado"), TBounds{440, 39, 50, 17}, QStringLiteral("Estado"));
    EditEstado = Add<TLabel>(PanelCabecera, QStringLiteral("EditEstado"), TBounds{492, 36, 120, 23}, [](TLabel &l) {
        l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l.setMinimumSize(120, 23);
    });
    EditCabecera("PlazoEntrega", "Plazo", 626, 36, 44, 120);
    EditsNombreDireccion();
    EditCabecera("Pais", "País", 648, 96, 34, 130);
    auto *fecha = dynamic_cast<TDBEdit *>(FindComponent(QStringLiteral("EditFecha")));
    fecha->SetOnEnter([this](TComponent *Sender) { EditFechaEnter(Sender); });
    fecha->SetOnExit([this](TComponent *Sender) { EditFechaEnter(Sender); });
}

void TfPEDIPEDI::CrearTotales()
{
    TTabSheet *tpv = Pagina(QStringLiteral("PagTPVVirtual"));
    SemaforoTpvVirtual = Add<TPanel>(tpv, QStringLiteral("SemaforoTpvVirtual"), TBounds{165, 42, 40, 40},
                                     [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvLowered); });
    MemoTPVVirtual = Add<TMemo>(tpv, QStringLiteral("MemoTPVVirtual"), TBounds{221, 42, 400, 60},
                                [](TMemo &m) { m.SetReadOnly(true); });
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
    EditSubtotal = Total("Subtotal", "Subtotal", 10);
    EditBaseImponible = Total("BaseImponible", "B.Imponible ", 226);
    EditImpuestos = Total("Impuestos", "Impuestos", 442);
    EditTotalRegistro = Total("TotalRegistro", "Total Registro", 658);
}

bool TfPEDIPEDI::Series() const
{
    if (!MDPedidos)
        return false;
    TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
    return ParametroPedidos(QStringLiteral("Series")) == u"SI";
}

void TfPEDIPEDI::FormCreatePedido(TComponent *Sender)
{
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    // Versions only where they are kept.
    PrepararDocumento(
        [](const QString &Campo) { return Campo == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion()); });
}

// ---- the header ----

void TfPEDIPEDI::EditFechaEnter(TComponent *)
{
    TField *fecha = Table1->FieldByName(QStringLiteral("Fecha"));
    if ((Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert) && fecha->IsNull())
        fecha->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
}

void TfPEDIPEDI::ComprobarRegistro()
{
    estadoCabecera_ = Table1->State();
    regrabar_ = estadoCabecera_ == TDataSetState::dsEdit && reglas_->CabeceraAfectaLineas();
    if (!reglas_->ValidacionCabecera(true)) {
        if (EditCodigoCliente->isVisible())
            EditCodigoCliente->SetFocus();
        Abort();
    }
    // The header and the lines it prices again are one unit of work; a post
    // that fails in any way undoes it by the end of the event that posted.
    if (regrabar_ && !unidadRegrabacion_) {
        unidadRegrabacion_ = std::make_unique<TTransaccion>();
        // The lines are read once, after the re-post: posting the header does not read them first.
        Table1->DisableControls();
        lineasAplazadas_ = true;
        QTimer::singleShot(0, this, [this] {
            unidadRegrabacion_.reset();
            MostrarLineasAplazadas();
        });
    }
}

void TfPEDIPEDI::MostrarLineasAplazadas()
{
    if (std::exchange(lineasAplazadas_, false))
        Table1->EnableControls();
}

void TfPEDIPEDI::EliminarDocumentoClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !EliminacionConfirmada())
        return;
    const QString numero = CampoClave()->AsString();
    if (!EjecutarSentenciaSQL(QStringLiteral("SELECT NumeroAlbaran FROM LALBARAN   WHERE NumeroRegistro = ") + numero,
                              ConexionDatabase)
             .trimmed()
             .isEmpty()) {
        MensajeAviso(QStringLiteral("No es posible eliminar el pedido Nº: ") + numero +
                     QStringLiteral(" por estar parcial o totalmente servido."));
        return;
    }
    // Inside another unit of work the header would go and its lines stay.
    if (TransaccionIniciada || TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
        return;
    }
    bool eliminado = false;
    {
        reglas_->MotivoGrabacion = QStringLiteral("ModificacionCabecera");
        const auto fin = OnScopeExit([this] { reglas_->MotivoGrabacion.clear(); });
        eliminado =
            EliminarDocumentoYLineas(QStringLiteral("Se ha producido un error eliminando el registro ") + numero + u'.',
                                     [this] { ModuloDatos->EliminarRegistrosAsociados(Table1); });
    }
    if (!eliminado) {
        // What the tables still show is read back from the file.
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        TModuloDatos::RefrescarTabla(Table2);
    }
    MostrarTotales();
}

void TfPEDIPEDI::Table1BeforeEditPedido(TDataSet *)
{
    reglas_->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

void TfPEDIPEDI::Table1AfterPostPedido(TDataSet *DataSet)
{
    bool deshecha = false;
    std::optional<TTotalesPedido> totales;
    // Without a re-post the lines were read as the header was posted, and nothing writes them after.
    LineasLeidasAlFinal(regrabar_, [this, &deshecha, &totales] {
        // Left to the end of this.
        MostrarLineasAplazadas();
        // Every user line is posted again: its checks and pricing run under the
        // answer given to the header's question. A line its checks refuse is
        // left as it was; one that cannot be written undoes the header and the
        // lines. What follows from the whole order is worked out once, after the last.
        if (regrabar_) {
            {
                regrabando_ = true;
                enviadas_ = EnviadasPedido();
                reglas_->RegrabacionLineas(true);
                const auto fin = OnScopeExit([this] {
                    regrabando_ = false;
                    enviadas_.reset();
                    reglas_->RegrabacionLineas(false);
                });
                // What the lines' prices share is read once for this re-post, and read again at the next.
                std::optional<TMDAlmacen::TPreciosDocumento> precios;
                if (MDAlmacen)
                    precios.emplace(*MDAlmacen);
                RegrabarLineas(TReglasPedido::PrimeraLineaGenerada, [] {
                    try {
                        throw;
                    } catch (const EAbort &) {
                    } catch (...) {
                        MarcarErrorTransaccion();
                    }
                });
            }
            totales = DespuesDeCambiarLineas();
        }
        regrabar_ = false;
        if (auto unidad = std::exchange(unidadRegrabacion_, nullptr); unidad && !unidad->Finalizar())
            deshecha = true;
        else
            // Read again in place: closing and opening the header would read its lines again at each step,
            // and they are read once at the end.
            Table1->RefrescarSinDetalles();
    });
    if (deshecha) {
        // Undone, header and lines: the window shows what is stored. The tables are opened again, which
        // their controls must follow: not while they are disabled.
        const QString numero = CampoClave()->AsString();
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        TModuloDatos::RefrescarTabla(Table2);
        Table1->Refresh();
        totales.reset();
    }
    reglas_->ForzadoRecalculoLineasPedido.clear();
    Table1AfterPost(DataSet);
    MostrarPie(totales);
}

void TfPEDIPEDI::LineasLeidasAlFinal(bool Releer, const std::function<void()> &Trabajo)
{
    Table1->DisableControls();
    const bool aplazados = std::exchange(totalesAlFinal_, true);
    const int excepciones = std::uncaught_exceptions();
    const auto fin = OnScopeExit([this, aplazados, excepciones, Releer] {
        totalesAlFinal_ = aplazados;
        // Left by an error: the caller will not show them.
        if (!aplazados && std::uncaught_exceptions() > excepciones)
            try {
                MostrarTotales();
            } catch (const std::exception &) {
            }
        if (!Releer) {
            const QScopedValueRollback<bool> alDia(DataSource1->DetallesAlDia, true);
            Table1->EnableControls();
            return;
        }
        const QByteArray linea = Table2->Active() ? Table2->GetBookmark() : QByteArray();
        Table1->EnableControls();
        if (linea.isEmpty())
            return;
        try {
            Table2->GotoBookmark(linea);
        } catch (const std::exception &) {
        }
        // Left by an error, nothing is worked out ahead: the grid works the figures out as it paints them.
        if (std::uncaught_exceptions() == excepciones)
            PendientesLineasVisibles();
    });
    Trabajo();
}

void TfPEDIPEDI::PendientesLineasVisibles()
{
    // A reading of what was shipped already held belongs to the work that took it.
    if (!MDAlmacen || enviadas_ || !Table2->Active() || Table2->State() != TDataSetState::dsBrowse ||
        !DBGridLineas->isVisible())
        return;
    // The rows the view shows, those at either edge perhaps in part; in browse each is the loaded row of its number.
    const QTableView *vista = DBGridLineas->View();
    const int primera = vista->rowAt(0);
    const int ultima = vista->rowAt(vista->viewport()->height() - 1);
    if (primera < 0)
        return;
    try {
        enviadas_ = EnviadasPedido();
        const auto fin = OnScopeExit([this] { enviadas_.reset(); });
        if (!enviadas_)
            return;
        // Reaching a row works out its calculated fields, which it then keeps.
        for (int i = primera; ultima < 0 || i <= ultima; ++i)
            if (!Table2->ViewRecord(i))
                break;
    } catch (const std::exception &) {
        // The grid works them out as it paints them.
    }
}

void TfPEDIPEDI::MostrarTotales()
{
    MostrarPie(std::nullopt);
}

void TfPEDIPEDI::MostrarPie(const std::optional<TTotalesPedido> &Leidos)
{
    // Each move of the header would read every line's amounts again: the caller shows them once, after.
    if (totalesAlFinal_)
        return;
    if (!MDPedidos || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditEstado, EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalRegistro})
            l->SetCaption(QString());
        return;
    }
    const int numero = CampoClave()->AsInteger();
    EditEstado->SetCaption(MDPedidos->EstadoGlobalPedido(numero));
    TTotalesPedido totales;
    if (Leidos)
        totales = *Leidos;
    else
        MDPedidos->CalculaTotalesPedido(numero, QStringLiteral("ExcluirAnulados"), totales);
    EditSubtotal->SetCaption(TextoImporte(totales.Subtotal));
    EditBaseImponible->SetCaption(TextoImporte(totales.BaseImponible));
    EditImpuestos->SetCaption(TextoImporte(totales.Impuestos));
    EditTotalRegistro->SetCaption(TextoImporte(totales.TotalPedido));
}

// ---- the lines ----

void TfPEDIPEDI::Table2BeforeInsert(TDataSet *)
{
    PosicionRegistroDuplicacion = ModuloDatos->PosicionActual(Table2);
    DBGridLineas->SetSelectedIndex(0);
}

void TfPEDIPEDI::Table2NewRecord(TDataSet *)
{
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    reglas_->NuevaLinea();
    reglas_->CamposModificados.clear();
}

void TfPEDIPEDI::Table2BeforeEdit(TDataSet *)
{
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
    const auto confirmar = [](bool Condicion, const QString &Pregunta) {
        if (!Condicion)
            return;
        QString respuesta;
        MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
        if (respuesta == u"NO")
            Abort();
    };
    // Names as literals: the dataset finds a literal's field again by its text's address.
    confirmar(Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed() == u"Terminado",
              QStringLiteral("La línea de pedido está completamente servida. ¿Desea continuar en cualquier caso?"));
    confirmar(Table2->FieldByName(QStringLiteral("NumeroOrden"))->AsInteger() != 0,
              QStringLiteral("¡La línea tiene una OF asociada!. ¿Desea continuar con la edición?"));
    confirmar(!Table2->FieldByName(QStringLiteral("CodigoPromocion"))->AsString().trimmed().isEmpty(),
              QStringLiteral("La línea de pedido tiene una promoción aplicada. ¿Desea continuar en cualquier caso?"));
    confirmar(Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD() >
                  Table2->FieldByName(QStringLiteral("PendienteEnviarLinea"))->AsBCD(),
              QStringLiteral("La línea se ha servido parcialmente. ¿Desea continuar en cualquier caso?"));
}

void TfPEDIPEDI::Table2AfterCancel(TDataSet *)
{
    reglas_->CamposModificados.clear();
}

void TfPEDIPEDI::Table2BeforePost(TDataSet *DataSet)
{
    if (reglas_->MotivoGrabacion == u"GenerarLineaRangosLoteOptimo")
        return;
    if (!ValidacionLineaOK(true))
        Abort();
    DataSetBeforePostStandard(DataSet);
}

void TfPEDIPEDI::Table2AfterPost(TDataSet *DataSet)
{
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasPedido::PrimeraLineaGenerada) {
        Table1->Refresh();
        return;
    }
    // The order's state and totals follow the line whatever the master
    // answers: an edited master only leaves the pair unshown.
    if (ParametroPedidos(QStringLiteral("AgregarPrecioAEspec")) == u"SI")
        GenerarEspecificacionLinea(
            EspecificacionDeLinea(*Table2, Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger()));
    reglas_->CamposModificados.clear();
    if (regrabando_)
        return;
    std::optional<TTotalesPedido> totales;
    LineasLeidasAlFinal(true, [this, &totales] {
        totales = DespuesDeCambiarLineas();
        Table1->Refresh();
    });
    DataSetAfterPostStandard(DataSet);
    MostrarPie(totales);
}

std::optional<TTotalesPedido> TfPEDIPEDI::DespuesDeCambiarLineas()
{
    if (!reglas_->EsImportacionOfertas && ImpuestoEcologico())
        GenerarLineasEco();
    reglas_->CalculoPortes();
    std::optional<TTotalesPedido> totales = reglas_->CalculoPesoNeto();
    // The totals read every line's state: the order's comes from them, without reading the lines again.
    if (totales && totales->EstadoLineas)
        MDPedidos->AsignaEstadoPedido(CampoClave()->AsInteger(), *totales->EstadoLineas);
    else
        MDPedidos->AsignaEstadoPedido(CampoClave()->AsInteger());
    return totales;
}

QString TfPEDIPEDI::ParametroPedidos(const QString &Campo) const
{
    TField *campo = MDPedidos->Parametros->Active() ? MDPedidos->Parametros->FindField(Campo) : nullptr;
    return campo ? campo->AsString().trimmed() : QString();
}

void TfPEDIPEDI::Table2BeforeDelete(TDataSet *DataSet)
{
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroRegistro"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    if (reglas_->MotivoGrabacion != u"ModificacionCabecera" && !reglas_->CantidadEnviada().IsZero()) {
        MensajeAviso(QStringLiteral("¡No puede eliminar una línea parcial o totalmente servida!"));
        Abort();
    }
    DataSetBeforeDeleteStandard(DataSet);
}

void TfPEDIPEDI::Table2AfterDelete(TDataSet *)
{
    if (reglas_->MotivoGrabacion == u"ModificacionCabecera")
        return;
    // Deleting a generated line by hand rebuilds nothing.
    if (ImpuestoEcologico() &&
        ModuloDatos->ValorAnteriorCampo(QStringLiteral("Linea"), reglas_->DatosAnteriores2).toInt() <
            TReglasPedido::PrimeraLineaGenerada)
        GenerarLineasEco();
    reglas_->CalculoPortes();
    reglas_->CalculoPesoNeto();
    MDPedidos->AsignaEstadoPedido(CampoClave()->AsInteger());
    TModuloDatos::RefrescarTabla(Table1);
    if (claveAnterior2_.size() == 2)
        Table2->FindNearest(claveAnterior2_);
    MostrarTotales();
}

// The state's colour (a line partly shipped blue, one with a promotion
// purple), generated lines on money green, the quantity with its unit.
void TfPEDIPEDI::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    TCanvas &lienzo = DBGridLineas->Canvas();
    const QString estado = Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    QColor color;
    if (estado == u"Previsto")
        color = QColor(0x00, 0x80, 0x00);
    else if (estado == u"Terminado")
        color = QColor(0xFF, 0x00, 0x00);
    else if (estado == u"Anulado")
        color = QColor(0x80, 0x80, 0x80);
    else {
        const Decimal pendiente = Table2->FieldByName(QStringLiteral("PendienteEnviarLinea"))->AsBCD();
        if (!pendiente.IsZero() && pendiente != Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD())
            color = QColor(0x00, 0x00, 0xFF);
        else if (!Table2->FieldByName(QStringLiteral("CodigoPromocion"))->AsString().trimmed().isEmpty())
            color = QColor(0x80, 0x00, 0x80);
    }
    if (color.isValid())
        lienzo.Font().SetColor(ColorMejorado(color));
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasPedido::PrimeraLineaGenerada &&
        !(State & gdSelected))
        lienzo.Brush().SetColor(ColorMejorado(QColor(0xC0, 0xDC, 0xC0)));
    // The quantity with its unit: the sale unit's unless orders keep the measuring unit.
    const bool conUnidad = Column && Column->FieldName() == u"Cantidad" && MDAlmacen && ModuloDatos;
    const QString texto =
        conUnidad
            ? MDAlmacen->TextoCantidad(Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                                       Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD(),
                                       ModuloDatos->CampoParamGenerales(QStringLiteral("UdAltVentaEnPedido")) == u"NO"
                                           ? QStringLiteral("Medida")
                                           : QStringLiteral("Venta"))
            : QString();
    // That text and the memo marks are written on the whole cell filled with the brush: an opaque brush hides the
    // default text, which then is not drawn at all.
    if (!(conUnidad && BrochaOpaca(lienzo)) && !MarcasTapanCelda(*DBGridLineas, Column))
        DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
    if (conUnidad)
        lienzo.TextRect(Rect, Rect.right() - lienzo.TextWidth(texto) - 2, Rect.top() + 2, texto);
}

void TfPEDIPEDI::DataSource1DataChangePedido(TField *Field)
{
    if (Field || !Table1->Active() || !MDPedidos)
        return;
    const int caducidad =
        ValorParametro(QStringLiteral("CaducidadEnlace"),
                       MDPedidos->Parametros->Active()
                           ? MDPedidos->Parametros->FieldByName(QStringLiteral("CfgTPVVirtual"))->AsString()
                           : QString())
            .toInt();
    TitulosMoneda(Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger());
    const QString semaforo = TReglasPedido::SemaforoTPVVirtual(
        Table1->FieldByName(QStringLiteral("FechaSolicitudTPVVirtual"))->AsDateTime(),
        Table1->FieldByName(QStringLiteral("FechaPagoTPVVirtual"))->AsDateTime(), caducidad, Clock::Today());
    const QColor color = semaforo == u"Verde"    ? QColor(0x00, 0x80, 0x00)
                         : semaforo == u"Rojo"   ? QColor(0xFF, 0x00, 0x00)
                         : semaforo == u"Morado" ? QColor(0x80, 0x00, 0x80)
                                                 : QColor(Qt::white);
    SemaforoTpvVirtual->SetColor(ColorMejorado(color));
    Pagina(QStringLiteral("PagTPVVirtual"))
        ->SetTabVisible(Table1->State() != TDataSetState::dsInsert &&
                        MDPedidos->EsPedidoTPVVirtual(CampoClave()->AsInteger()));
}

bool TfPEDIPEDI::ImpuestoEcologico() const
{
    return MDFacturacion && MDFacturacion->Parametro(QStringLiteral("TieneImpuestoEcologico")) == u"SI";
}

void TfPEDIPEDI::GenerarLineasEco()
{
    const QVariantList clave = {Table2->FieldByName(QStringLiteral("NumeroRegistro"))->Value(),
                                Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    reglas_->GenerarLineasImpuestoEcologico();
    Table2->Refresh();
    Table2->FindNearest(clave);
}

void TfPEDIPEDI::Table2CalcFields(TDataSet *)
{
    // What is left to ship of the line, the warehouse's figure (nothing for
    // a finished or cancelled line); a line not yet stored has all of it.
    TField *pendiente = Table2->FieldByName(QStringLiteral("PendienteEnviarLinea"));
    const Decimal cantidad = Table2->FieldByName(QStringLiteral("Cantidad"))->AsBCD();
    const int linea = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (Table2->State() == TDataSetState::dsInsert || linea <= 0 || !MDAlmacen) {
        pendiente->SetAsBCD(cantidad);
        return;
    }
    // While a re-post passes the lines, or the lines just read are worked out for the grid, from what was shipped
    // of each as that began and the line's state and quantity, as the warehouse's figure reads them.
    if (!enviadas_) {
        pendiente->SetAsBCD(MDAlmacen->CantidadPteEnviarPedido(
            Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(), linea));
        return;
    }
    // What was shipped is read where the reading keeps it, and the state as the field holds it, without copies.
    const auto enviada = enviadas_->constFind(linea);
    pendiente->SetAsBCD(CantidadPteEnviarLinea(
        Table2->FieldByName(QStringLiteral("Estado"))->AsString(), cantidad,
        enviada == enviadas_->cend() ? Decimal() : Decimal::FromVariant(*enviada).value_or(Decimal())));
}

std::optional<QHash<int, QVariant>> TfPEDIPEDI::EnviadasPedido() const
{
    QHash<int, QVariant> enviadas;
    // Only the lines that delivery-note lines name are read: what the function sums comes from those, and
    // any other line shipped nothing. An order no delivery note names, as most re-priced ones, is answered
    // by a look at the delivery notes' index, without preparing the function's statement.
    const int numero = CampoClave()->AsInteger();
    bool servido = false;
    try {
        bd::Recorrer(QStringLiteral("SELECT TOP 1 1 FROM LALBARAN WHERE NumeroRegistro = ?"), {numero},
                     [&servido](const sql::Statement &) { servido = true; });
        if (servido)
            bd::Recorrer(QStringLiteral("SELECT L.Linea, ") + ColumnaCantidadEnviadaLinea() +
                             QStringLiteral(" FROM LPEDIDO L WHERE L.NumeroRegistro = ? AND L.Linea IN (SELECT "
                                            "A.LineaRegistro FROM LALBARAN A WHERE A.NumeroRegistro = ?)"),
                         {numero, numero}, [&enviadas](const sql::Statement &Fila) {
                             enviadas.insert(Fila.Value(0).toInt(), Fila.Value(1));
                         });
    } catch (const sql::SqlError &) {
        // Not a shortcut then: each line reads its own figure, whose failure reaches the user there.
        return std::nullopt;
    }
    return enviadas;
}

} // namespace qvn
