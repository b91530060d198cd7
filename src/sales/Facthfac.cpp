/*
 * Shows the stored invoices in a master form, with tabs for their amounts, note lines, receipts
 * and tax services. ModoHistoricoFacturas picks FACTURA or FACTURA2 when the declaration is made,
 * and the constructor fixes provisional_ from that table for the handlers that depend on it. The
 * constructor builds the controls before it connects the events, and creado_ keeps the scroll and
 * data-change work back until FormCreateHistorico has finished. From then on a change of record
 * reloads the receipts, the lines and the code lists, and recalculates the buttons.
 */
#include "Facthfac.h"

#include "DocumentoFactura.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/CambioEmpresa.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvn {

// Has to be set before the declaration is made, which is where it is read. It is cleared when the
// form closes, so the mode does not carry over to the next opening.
QString ModoHistoricoFacturas;

namespace {

// Amounts and percentages always show their two decimals (108,90).
const char *const FormatoImporte = "#,##0.00";

// The code lists of the three plain combo boxes: the stored value is the text before " - ".
const QStringList &CausasExencion()
{
    // The empty entry must stay first, because MostrarCodigos falls back on index 0 for an empty
    // or unknown code. The others are matched by code, so their order is free.
    static const QStringList items =
        ListaValores({"", "E1 - Art.20 Operaciones Interiores", "E2 - Art.21 Exportaciones de Bienes",
                      "E3 - Art.22 Operaciones Asimiladas a las Exportaciones",
                      "E4 - Art.23 y 24 Zonas Francas. Regímenes Aduaneros y Fiscales",
                      "E5 - Art.25 Entregas de Bienes Destinados a Otro Estado Miembro", "E6 - Otros Artículos"});
    return items;
}

const QStringList &CausasBaseNoSujeta()
{
    // The empty first entry has the same use as in the exemption list: it shows that there is no
    // code, and choosing it clears the field.
    static const QStringList items = ListaValores({"", "IE - No sujeto en el TAI por reglas de localización",
                                                   "OT - No sujeto por el art. 7 u otros supuestos de no sujeción",
                                                   "RL - No sujeto por reglas de localización",
                                                   "VT - No sujeto, ventas realizadas por cuenta de terceros"});
    return items;
}

// The two lists differ in one entry, which reads "17-" without the blank for SDH. That is why the
// code is also looked for before a bare hyphen and not only before " - ".
QStringList ClavesRegimenIVA(bool SDH)
{
    return ListaValores(
        {"", "08 - Operaciones sujetas al IPSI/IGIC", "11 - Arrendamiento sujeto a retención",
         "12 - Arrendamiento no sujeto a retención", "13 - Arrendamientos sujetas y no sujetas a retención",
         SDH ? "17- Operación acogida a alguno de los regímenes previstos en el Capítulo XI del Título IX "
               "(OSS e IOSS)"
             : "17 - Operación acogida a alguno de los regímenes previstos en el Capítulo XI del Título IX "
               "(OSS e IOSS)",
         "19 - (REAGYP) Operaciones de actividades incluidas en el Régimen Especial de Agricultura, "
         "Ganadería y Pesca",
         "54 - Operaciones realizadas desde Establecimientos Permanentes situados en Canarias, Ceuta y "
         "Melilla"});
}

// A page taller than the window scrolls instead of losing its last rows.
void PaginaDesplazable(TTabSheet *Pagina)
{
    // The layout added at the end marks a page as done, so a second call leaves it alone.
    if (Pagina->layout())
        return;
    auto *contenido = new QWidget;
    QRect limites;
    // Direct children are enough, since whatever lies inside them moves along. The list is a copy,
    // so changing parents while going through it does no harm.
    for (QWidget *control : Pagina->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Qt hides a widget when its parent changes, so the state is noted first and restored
        // afterwards. isHidden is asked rather than isVisible, because before the form is shown
        // isVisible is false for the whole page.
        const bool visible = !control->isHidden();
        limites |= control->geometry();
        control->setParent(contenido);
        control->setVisible(visible);
    }
    // The content has no layout to size it, so the scroll area goes by this fixed size. Controls
    // reaching 829 to the right and 499 down give 833 by 507.
    contenido->resize(limites.right() + 4, limites.bottom() + 8);
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(contenido);
    auto *disposicion = new QVBoxLayout(Pagina);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->addWidget(area);
}

// Names the tag table uses where the field's own edit name differs.
const std::pair<const char *, const char *> NombresControles[] = {
    {"Contabilizada", "EditFacturaContabilizada"},
    {"ContabilizadaComisiones", "EditFacturaContabilizadaComisiones"},
    {"Situacion", "EditFacturaAnulada"},
    {"EsFacturaTerceros", "cbEsFacturaTerceros"},
};

// The amounts page, each field with its caption.
const std::pair<const char *, const char *> CamposImportes[] = {
    {"ImporteBruto", "Importe Bruto"},
    {"DtoPPago", "% Dto. P.Pago"},
    {"ImporteDtoPPago", "Imp. Dto. P.Pago"},
    {"RgoFinanciacion", "% Rgo. Financiación"},
    {"ImporteRgoFinanciacion", "Imp. Rgo. Financiación"},
    {"DtoComercial", "% Dto. Comercial"},
    {"ImporteDtoComercial", "Imp. Dto. Comercial"},
    {"DtoEspecial", "% Dto. Especial"},
    {"ImporteDtoEspecial", "Imp. Dto. Especial"},
    {"ImporteEmbalaje", "Importe Embalaje"},
    {"ImportePortes", "Importe Portes"},
    {"ImporteAnticipo", "Importe Anticipo"},
    {"BaseImponible1", "Base Imponible 1"},
    {"BaseImponible2", "Base Imponible 2"},
    {"BaseImponible3", "Base Imponible 3"},
    {"PorcentajeIVA1", "% IVA 1"},
    {"PorcentajeIVA2", "% IVA 2"},
    {"PorcentajeIVA3", "% IVA 3"},
    {"ImporteIVA1", "Importe IVA 1"},
    {"ImporteIVA2", "Importe IVA 2"},
    {"ImporteIVA3", "Importe IVA 3"},
    {"PorcentajeRgo1", "% Rgo. 1"},
    {"PorcentajeRgo2", "% Rgo. 2"},
    {"PorcentajeRgo3", "% Rgo. 3"},
    {"ImporteRgo1", "Importe Rgo. 1"},
    {"ImporteRgo2", "Importe Rgo. 2"},
    {"ImporteRgo3", "Importe Rgo. 3"},
    {"Seguros", "Seguros"},
    {"Fletes", "Fletes"},
    {"PorcentajeRetencionIRPF", "% Retención IRPF"},
    {"ImporteRetencionIRPF", "Importe Retención IRPF"},
    {"TotalFactura", "Total Factura"},
};

} // namespace

// Makes the declaration the constructor receives. The mode is read here once, and the table name
// is all that carries it into the form.
TDeclaracionMaestro DeclaracionHistoricoFacturas()
{
    const bool provisional = ModoHistoricoFacturas.contains(u"Provisional");
    TMaestro m("fFACTHFAC", provisional ? "FACTURA2" : "FACTURA",
               provisional ? "Facturas Provisionales" : "Histórico de Facturas");
    // The order of the calls matters: a column goes on the page opened by the last Pagina before
    // it, so moving a line can move its field to another tab.
    m.Tamano(920, 620)
        .BarraAcciones("P1")
        .Clave("NumeroFactura")
        .SinContador()
        .AvisoModificacion(QStringLiteral(
            "¡Imposible modificar el registro!. Es posible que esté siendo modificado por otro usuario."))
        .Columna("NumeroFactura", "Nº Factura")
        .Columna("Fecha", "Fecha")
        .Columna("Hora", "Hora")
        .Columna("CodigoCliente", "Cliente")
        .Pagina("PaginaGeneral", "General")
        .Columna("Nombre", "Nombre")
        .Columna("RazonSocial", "Razón Social")
        .Columna("Direccion", "Dirección")
        .Columna("CodigoPostal", "Código Postal")
        .Columna("Poblacion", "Población")
        .Columna("Provincia", "Provincia")
        .Columna("CodigoPais", "País")
        .Columna("Pais", "Nombre País")
        .Columna("CIF", "CIF")
        .Columna("Origen", "Origen",
                 {.Valores = ListaValores({"Nacional", "Intracomunitario", "Intracomunitario SP", "Extracomunitario",
                                           "Extracomunitario SP", "Inversion SP", "Plaza-Exenta", "REGE",
                                           "Intracomunitario O"}),
                  .SoloValores = true})
        .Columna("CodigoAgrupacion", "Agrupación")
        .Columna("CodigoAgente", "Agente")
        .Columna("CodigoResponsableCuenta", "Responsable de Cuenta")
        .Columna("EmpresaContable", "Empresa Contable")
        .Columna("CodigoMoneda", "Moneda")
        .Columna("Cambio", "Cambio")
        .Columna("NumeroFacturaRectificada", "Facturas Rectificadas")
        .Columna("TipoFacturaRectificativa", "Tipo Rectificativa",
                 {.Valores = ListaValores({"Sustitucion", "Diferencias", ""}), .SoloValores = true})
        .Columna("ClaveTipoFactura", "Clave Tipo Factura",
                 {.Valores = ListaValores({"", "R1", "R2", "R3", "R4", "R5"}), .SoloValores = true})
        .Columna("FechaInicioPeriodo", "Inicio Periodo")
        .Columna("FechaFinalPeriodo", "Final Periodo")
        .Columna("Contabilizada", "Contabilizada", SoloSiNo(""))
        .Columna("ContabilizadaComisiones", "Comisiones Contab.", SoloSiNo(""))
        .Columna("EnviadaEMail", "Enviada E-Mail", SoloSiNo(""))
        .Columna("Anticipo", "Anticipo", SoloSiNo(""))
        .Columna("EsFacturaTerceros", "Factura de Terceros", SoloSiNo(""))
        .Columna("NumeroFacturaAuxiliar", "Nº Factura Auxiliar")
        .Columna("VentanillaUnicaIVA", "Ventanilla Única IVA", SoloSiNo(""))
        .Columna("Situacion", "Situación")
        .Pagina("PaginaImportes", "Importes");
    // The same table later makes these edits read-only and decides their enabling, so an amount
    // added to CamposImportes gets all three treatments.
    for (const auto &[campo, titulo] : CamposImportes)
        m.Columna(campo, titulo, {.Formato = FormatoImporte});
    // Two pages get no columns: PaginaAlbaranes receives its grid in CrearControles, and
    // PaginaObra is hidden in FormCreateHistorico.
    m.Pagina("PaginaAlbaranes", "Albaranes")
        .Pagina("PaginaObra", "Obras")
        .Pagina("PaginaVencimientos", "Vencimientos")
        .Columna("CodigoFPago", "Forma de Pago")
        .Columna("CodigoEntidad", "Entidad")
        .Columna("CodigoSucursal", "Sucursal")
        .Columna("DigitosControl", "D.C.")
        .Columna("NumeroCuenta", "Número Cuenta")
        .Columna("CodigoIBAN", "Cód.IBAN")
        .Columna("CodigoSWIFT", "Cód.BIC (SWIFT)")
        .Pagina("PagTBAI", "Ticket BAI")
        .Columna("SituacionTBAI", "Situación",
                 {.Valores = ListaValores({"Pendiente", "Enviado-Correcto", "Enviado-Incorrecto", "Enviado-Parcial",
                                           "Anulado-Correcto", "Anulado-Incorrecto", "Anulado-Parcial",
                                           "Modificado-Correcto", "Modificado-Incorrecto", "Modificado-Parcial"})})
        .Columna("NumeroFacturaAnterior", "Factura Anterior")
        .Columna("FirmaFactura", "Firma")
        .Pagina("PagSDH", "SDH")
        .Columna("SituacionSDH", "Situación SDH",
                 {.Valores = ListaValores({"Enviado-Pendiente", "Enviado-Correcto", "Enviado-Incorrecto",
                                           "Enviado-Parcial", "Anulado-Pendiente", "Anulado-Correcto",
                                           "Anulado-Incorrecto", "Anulado-Parcial", "Modificado-Pendiente",
                                           "Modificado-Correcto", "Modificado-Incorrecto", "Modificado-Parcial"})});
    return m;
}

// The names "pbConformeClick" and "GrabarDatos" both lead to GrabarDatosHistorico, so a lookup by
// either name reaches the same saving as the button. The handlers of Zuzendu, Subsanar and the SDH
// refresh are not listed; CrearControles connects them directly.
const TMetaClass &TfFACTHFAC::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTHFAC"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("pbImprimirClick"), &TfFACTHFAC::pbImprimirClick)
            .Method(QStringLiteral("pbAnular_FacturaClick"), &TfFACTHFAC::pbAnular_FacturaClick)
            .Method(QStringLiteral("pbGenerar_FacturaRectificativaClick"),
                    &TfFACTHFAC::pbGenerar_FacturaRectificativaClick)
            .Method(QStringLiteral("pbIrA_FacturaRectificadaClick"), &TfFACTHFAC::pbIrA_FacturaRectificadaClick)
            .Method(QStringLiteral("pbEnviar_AltaClick"), &TfFACTHFAC::pbEnviar_AltaClick)
            .Method(QStringLiteral("pbEnviar_AltaSDHClick"), &TfFACTHFAC::pbEnviar_AltaSDHClick)
            .Method(QStringLiteral("pbDocumentacionElectronica2_AdjuntarXMLClick"),
                    &TfFACTHFAC::pbDocumentacionElectronica2_AdjuntarXMLClick)
            .Method(QStringLiteral("pbMailing_EnviarEMailClick"), &TfFACTHFAC::pbMailing_EnviarEMailClick)
            .Method(QStringLiteral("pbEnviar_GAIANETClick"), &TfFACTHFAC::pbEnviar_GAIANETClick)
            .Method(QStringLiteral("pb_VerPDFClick"), &TfFACTHFAC::pb_VerPDFClick)
            .Method(QStringLiteral("pb_VerFirmaClick"), &TfFACTHFAC::pb_VerFirmaClick)
            .Method(QStringLiteral("pbBorrar_DocumentoWordClick"), &TfFACTHFAC::pbBorrar_DocumentoWordClick)
            .Method(QStringLiteral("pbConformeClick"), &TfFACTHFAC::GrabarDatosHistorico)
            .Method(QStringLiteral("GrabarDatos"), &TfFACTHFAC::GrabarDatosHistorico);
    return meta;
}

// The table is read through this->Declaracion() because the parameter of the same name has already
// been moved into the base and no longer holds the declaration.
TfFACTHFAC::TfFACTHFAC(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion)), provisional_(this->Declaracion().Tabla == u"FACTURA2")
{
    CrearControles();
    CrearEfectos();
    // Has to wait until the page's controls are in place: it moves the children it finds at that
    // moment, and one added to the page later would lie outside the scrolled area.
    for (const char *pagina : {"PaginaGeneral", "PaginaImportes"})
        PaginaDesplazable(Pagina(QString::fromLatin1(pagina)));
    // From here on the form's own handlers are set on the events. Where the base's work is still
    // wanted, the handler calls the base method itself, as those for creation, state change, data
    // change and scrolling do.
    pbConforme->SetOnClick([this](TComponent *Sender) { GrabarDatosHistorico(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreateHistorico(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormCloseHistorico(Sender, Action); });
    DataSource1->SetOnStateChange([this](TComponent *Sender) { DataSource1StateChangeHistorico(Sender); });
    DataSource1->SetOnDataChange(
        [this](TDataSource *Sender, TField *Field) { DataSource1DataChangeHistorico(Sender, Field); });
    Table1->SetAfterScroll([this](TDataSet *DataSet) { Table1AfterScrollHistorico(DataSet); });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditHistorico(DataSet); });
    Table1->SetBeforePost([this](TDataSet *DataSet) { Table1BeforePostHistorico(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostHistorico(DataSet); });
    // A failed post and a cancelled edit both end in FinalizarPost(false), as does the destructor,
    // so an edit that saves nothing is closed in one way.
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { FinalizarPost(false); });
    Table1->SetAfterCancel([this](TDataSet *) { FinalizarPost(false); });
}

TfFACTHFAC::~TfFACTHFAC()
{
    // The two data events are cut first, because their handlers use controls and members of this
    // class that would be gone when the base closes its tables.
    DataSource1->SetOnDataChange(nullptr);
    DataSource1->SetOnStateChange(nullptr);
    FinalizarPost(false);
}

// Read again at each call, so a changed parameter is seen the next time it is asked. Without the
// module only the provisional mark is set and the rest keeps its defaults.
TContextoHistorico TfFACTHFAC::Contexto() const
{
    TContextoHistorico c;
    c.Provisional = provisional_;
    if (ModuloDatos) {
        c.TieneTicketBAI = ModuloDatos->CampoParamGenerales(QStringLiteral("TieneTicketBAI")) == u"SI";
        c.OrganismoTributario = ModuloDatos->CampoParamGenerales(QStringLiteral("OrganismoTributario"));
    }
    return c;
}

// A closed table or an unknown field gives an empty text, so callers can compare without checking
// first. Turned into a number, that text is 0, which is what an invoice without a previous number
// passes on.
QString TfFACTHFAC::Valor(const char *Campo) const
{
    const TField *campo = Table1->Active() ? Table1->FindField(QString::fromUtf8(Campo)) : nullptr;
    return campo ? campo->AsString() : QString();
}

void TfFACTHFAC::CrearControles()
{
    // The controls take the names the rest of the program knows them by.
    EditCodigo->SetName(QStringLiteral("EditNumeroFactura"));
    // HabilitarPorTags finds the controls by name, so the renaming must be done before it runs. A
    // field with a list comes as "Combo" plus its name: ComboOrigen becomes EditOrigen.
    for (const TColumnaMaestro &c : Declaracion().Columnas)
        if (TComponent *combo = FindComponent(QStringLiteral("Combo") + c.Campo))
            combo->SetName(QStringLiteral("Edit") + c.Campo);
    // Comes after the general renaming so that these names win: EsFacturaTerceros ends as
    // cbEsFacturaTerceros.
    for (const auto &[campo, nombre] : NombresControles)
        if (TControl *control = ControlCampo(QString::fromUtf8(campo)))
            control->SetName(QString::fromUtf8(nombre));
    for (const auto &[campo, titulo] : CamposImportes)
        if (auto *edit = dynamic_cast<TDBEdit *>(ControlCampo(QString::fromUtf8(campo)))) {
            // A second bar beside the enabling by tags: an amount whose tag enables it can be
            // entered and copied, but not typed over.
            edit->SetReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
        }
    pbImprimir =
        Add<TSpeedButton>(Panel3, QStringLiteral("pbImprimir"), TBounds{4, 4, 80, 25}, [this](TSpeedButton &s) {
            s.SetCaption(QStringLiteral("Imprimir"));
            s.SetHint(QStringLiteral("Imprimir el documento de factura actual"));
            s.SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
        });
    // The cancel buttons of the toolbar, the TicketBAI tab and the SDH tab share one click
    // handler, so they differ in place and caption, not in what the click calls.
    const auto anular = [this](QWidget *Padre, const char *Nombre, const QString &Texto, TBounds Limites) {
        return Add<TButton>(Padre, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(Texto);
            b.SetOnClick([this](TComponent *Sender) { pbAnular_FacturaClick(Sender); });
        });
    };
    pbAnular_Factura =
        anular(Panel3, "pbAnular_Factura", QStringLiteral("Anular la Factura Actual"), TBounds{88, 4, 170, 25});
    // One handler serves the button and both menu entries. Nothing but the Sender tells it which
    // was used, so the names of the entries should not be changed lightly.
    const auto rectificativa = [this](TComponent *Sender) { pbGenerar_FacturaRectificativaClick(Sender); };
    pbGenerar_FacturaRectificativa = Add<TButton>(
        Panel3, QStringLiteral("pbGenerar_FacturaRectificativa"), TBounds{262, 4, 200, 25}, [&](TButton &b) {
            b.SetCaption(QStringLiteral("Generar Factura Rectificativa"));
            b.SetHint(QStringLiteral("Generar una factura rectificativa negativa (abono) a partir de la actual"));
            b.SetOnClick(rectificativa);
        });
    if (TMenuItem *ficha = Item(QStringLiteral("Ficha1")))
        for (const auto &[nombre, titulo] :
             {std::pair{"GenerarFacturaRectificativaNegativa", "Generar Factura Rectificativa Negativa (Abono)"},
              std::pair{"GenerarFacturaRectificativaPositiva", "Generar Factura Rectificativa Positiva"}})
            ficha->Add(Add<TMenuItem>(QString::fromLatin1(nombre), [&, titulo = titulo](TMenuItem &i) {
                i.SetCaption(QString::fromUtf8(titulo));
                i.SetOnClick(rectificativa);
            }));
    if (TControl *rectificadas = ControlCampo(QStringLiteral("NumeroFacturaRectificada"))) {
        // Lets eventFilter see the double click on this field, which opens the search.
        rectificadas->Widget()->installEventFilter(this);
        // The field must shrink before the button is placed, because the button is measured from
        // its new width. A field at 230 with width 200 goes down to 175, and the button runs from
        // 407 to 430, where the field used to end.
        rectificadas->SetWidth(rectificadas->Width() - 25);
        pbIrA_FacturaRectificada = Add<TSpeedButton>(
            rectificadas->Widget()->parentWidget(), QStringLiteral("pbIrA_FacturaRectificada"),
            TBounds{rectificadas->Left() + rectificadas->Width() + 2, rectificadas->Top(), 23, rectificadas->Height()},
            [this](TSpeedButton &s) {
                s.SetCaption(QStringLiteral("->"));
                s.SetHint(QStringLiteral("Ir a la Factura Rectificada"));
                s.SetOnClick([this](TComponent *Sender) { pbIrA_FacturaRectificadaClick(Sender); });
            });
    }
    // Measured once, before the first button of the row is added, so the four buttons share the
    // same height. They are 140 wide and set 144 apart, at 8, 152, 296 and 440.
    const int yTBAI = FinPagina(QStringLiteral("PagTBAI")) + 8;
    pbAnular_FacturaTBAI = anular(Pagina(QStringLiteral("PagTBAI")), "pbAnular_FacturaTBAI",
                                  QStringLiteral("Anular y Enviar"), TBounds{8, yTBAI, 140, 25});
    const int ySDH = FinPagina(QStringLiteral("PagSDH")) + 8;
    pbAnular_FacturaSDH = anular(Pagina(QStringLiteral("PagSDH")), "pbAnular_FacturaSDH",
                                 QStringLiteral("Anular y Enviar"), TBounds{8, ySDH, 140, 25});
    const auto enviar = [this](const char *Pagina, const char *Nombre, const char *Texto, const char *Ayuda,
                               TBounds Limites, void (TfFACTHFAC::*Manejador)(TComponent *)) {
        return Add<TButton>(this->Pagina(QString::fromLatin1(Pagina)), QString::fromLatin1(Nombre), Limites,
                            [&](TButton &b) {
                                b.SetCaption(QString::fromUtf8(Texto));
                                b.SetHint(QString::fromUtf8(Ayuda));
                                // The handler is captured by value because the click comes long
                                // after this helper has returned.
                                b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
                            });
    };
    pbEnviar_Alta = enviar("PagTBAI", "pbEnviar_Alta", "Enviar", "Enviar la factura actual", {152, yTBAI, 140, 25},
                           &TfFACTHFAC::pbEnviar_AltaClick);
    pbEnviar2_Zuzendu = enviar("PagTBAI", "pbEnviar2_Zuzendu", "Zuzendu", "Enviar la factura al servicio de ZUZENDU",
                               {296, yTBAI, 140, 25}, &TfFACTHFAC::pbEnviar2_ZuzenduClick);
    pbDocumentacionElectronica2_AdjuntarXML =
        enviar("PagTBAI", "pbDocumentacionElectronica2_AdjuntarXML", "Adjuntar XML",
               "Adjuntar el archivo XML de la factura TicketBAI como documentación electrónica", {440, yTBAI, 140, 25},
               &TfFACTHFAC::pbDocumentacionElectronica2_AdjuntarXMLClick);
    pbEnviar_AltaSDH = enviar("PagSDH", "pbEnviar_AltaSDH", "Enviar a SDH", "Enviar la factura actual a SDH",
                              {152, ySDH, 140, 25}, &TfFACTHFAC::pbEnviar_AltaSDHClick);
    pbEnviar2_Subsanar =
        enviar("PagSDH", "pbEnviar2_Subsanar", "Subsanar", "Enviar la factura al servicio de Subsanación",
               {296, ySDH, 140, 25}, &TfFACTHFAC::pbEnviar2_SubsanarClick);
    pbRefrescar2_EstadoSDH =
        enviar("PagSDH", "pbRefrescar2_EstadoSDH", "Actualizar el Estado en SDH", "Actualizar el Estado en SDH",
               {440, ySDH, 200, 25}, &TfFACTHFAC::pbRefrescar2_EstadoSDHClick);

    CrearBotonesDocumentos();

    // The code combos: not bound to the table, their codes written on selection.
    const auto combo = [this](const char *Pagina, const char *Nombre, const char *Titulo, const QStringList &Items,
                              const char *Campo, int Desplazamiento) {
        TTabSheet *pagina = this->Pagina(QString::fromUtf8(Pagina));
        const int y = FinPagina(QString::fromUtf8(Pagina)) + Desplazamiento;
        // The label takes the combo's name without its first four letters, so EditCausaExencion
        // gets the label name CausaExencion. A combo name that does not begin with "Edit" would
        // lose letters of its own.
        Etiqueta(pagina, QString::fromUtf8(Nombre).mid(4), TBounds{8, y + 3, 220, 17}, QString::fromUtf8(Titulo));
        auto *c = Add<TComboBox>(pagina, QString::fromUtf8(Nombre), TBounds{230, y, 600, 23}, [&](TComboBox &c) {
            c.SetItems(Items);
            c.SetStyle(TComboBoxStyle::csDropDownList);
        });
        // Qt sends this signal for a choice made by the user, not for an index set in code.
        // MostrarCodigos can therefore show the codes of each invoice without putting the table in
        // edit.
        QObject::connect(c, &QComboBox::activated, c, [this, c, Campo] { SeleccionarCodigo(c, Campo); });
        return c;
    };
    EditCausaExencion =
        combo("PaginaGeneral", "EditCausaExencion", "Causa Exención", CausasExencion(), "CausaExencion", 0);
    EditCausaBaseNoSujeta = combo("PaginaGeneral", "EditCausaBaseNoSujeta", "Causa Base No Sujeta",
                                  CausasBaseNoSujeta(), "CausaBaseNoSujeta", 28);
    EditClaveRegimenIVA =
        combo("PagTBAI", "EditClaveRegimenIVA", "Clave Régimen IVA", ClavesRegimenIVA(false), "ClaveRegimenIVA", 0);
    // Writes the same field as the combo on the TicketBAI tab; only the tab and the wording of one
    // entry differ.
    EditClaveRegimenIVA2 =
        combo("PagSDH", "EditClaveRegimenIVA2", "Clave Régimen IVA", ClavesRegimenIVA(true), "ClaveRegimenIVA", 0);
    TTabSheet *importes = Pagina(QStringLiteral("PaginaImportes"));
    const int yEco = FinPagina(QStringLiteral("PaginaImportes")) + 4;
    Etiqueta(importes, QStringLiteral("ImporteImpuestoEco"), TBounds{8, yEco + 3, 220, 17},
             QStringLiteral("Importe Impuesto Ecológico"));
    // A label and not an edit, since the figure is no field of the invoice:
    // MostrarImpuestoEcologico works it out for the record shown.
    EditImporteImpuestoEco =
        Add<TLabel>(importes, QStringLiteral("EditImporteImpuestoEco"), TBounds{230, yEco, 160, 21}, [](TLabel &l) {
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });

    // The invoice's note lines, read-only.
    LAlbaran = Add<TQVNQuery>(QStringLiteral("LAlbaran"), [](TQVNQuery &q) { q.SetDatabaseName(AliasDatabase); });
    // Stays tied to LAlbaran for the life of the form; the query's text and parameter are what
    // change with the invoice.
    DSLAlbaran =
        Add<TQVNDataSource>(QStringLiteral("DSLAlbaran"), [this](TQVNDataSource &d) { d.SetDataSet(LAlbaran); });
    DBGrid2 = Add<TQVNDBGrid>(Pagina(QStringLiteral("PaginaAlbaranes")), QStringLiteral("DBGrid2"), TAlign::alClient,
                              [](TQVNDBGrid &g) { g.SetReadOnly(true); });
    DBGrid2->SetDataSource(DSLAlbaran);
    // Each line of the text is one column, with title, field and width between commas, so a title
    // cannot hold a comma itself.
    AgregarColumnasDBGrid(
        QStringLiteral(
            "Nº Albarán,NumeroAlbaran,70\nLin,Linea,35\nAS,CodigoAlmacenSalida,35\nArtículo,CodigoArticulo,"
            "100\nDescripción,Descripcion,200\nCantidad,Cantidad,70\nPrecio,Precio,70\nDto1,Dto1,45\n"
            "Dto2,Dto2,45\nDto3,Dto3,45\nImporte,Importe,80\n% IVA,PorcentajeIVA,45\n% Rgo,PorcentajeRgo,45\n"
            "Nº Lote,NumeroLote,80\nNº Movto,NumeroMovimiento,70\nNº Registro,NumeroRegistro,70\n"
            "Línea Registro,LineaRegistro,50\n% Comisión,Comision,60"),
        DBGrid2);
}

// Collections and payments are two tables with the same handlers behind a single grid. Which of
// them the grid shows is decided for each invoice in DataSource1DataChangeHistorico.
void TfFACTHFAC::CrearEfectos()
{
    const auto tabla = [this](const char *Nombre, const char *Tabla) {
        auto *t = Add<TQVNTable>(QString::fromUtf8(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromUtf8(Tabla));
        });
        t->SetBeforeInsert([this](TDataSet *DataSet) { EfectoBeforeInsert(DataSet); });
        t->SetOnNewRecord([this](TDataSet *DataSet) { EfectoNewRecord(DataSet); });
        t->SetBeforePost([this](TDataSet *DataSet) { EfectoBeforePost(DataSet); });
        // Done at each opening because the fields have to exist first, and the tables are opened
        // later, when an invoice first needs them. A table without an Importe field is left as it
        // is.
        t->SetAfterOpen([](TDataSet *DataSet) {
            TextosFechas(DataSet);
            if (TField *importe = DataSet->FindField(QStringLiteral("Importe")))
                importe->SetDisplayFormat(QString::fromLatin1(FormatoImporte));
        });
        return t;
    };
    Cobro = tabla("Cobro", "COBRO");
    Pago = tabla("Pago", "PAGO");
    // Collections alone have this handler, and deleting one passes through it just as editing
    // does.
    Cobro->SetBeforeEdit([this](TDataSet *DataSet) { CobroBeforeEdit(DataSet); });
    Cobro->SetBeforeDelete([this](TDataSet *DataSet) { CobroBeforeEdit(DataSet); });
    // Left without a dataset here, so the grid is empty until an invoice is shown.
    DSEfecto = Add<TQVNDataSource>(QStringLiteral("DSEfecto"));
    TTabSheet *vencimientos = Pagina(QStringLiteral("PaginaVencimientos"));
    const int y = FinPagina(QStringLiteral("PaginaVencimientos")) + 4;
    DBGridEfectos =
        Add<TQVNDBGrid>(vencimientos, QStringLiteral("DBGrid1"), TBounds{8, y, Declaracion().Ancho - 30, 220});
    DBGridEfectos->SetDataSource(DSEfecto);
    AgregarColumnasDBGrid(QStringLiteral("Nº Orden,NumeroOrden,70\nVencimiento,FechaVencimiento,90\nImporte,Importe,"
                                         "90\nSituación,Situacion,140\nF.Liq.Com.,FechaLiquidacionComision,90"),
                          DBGridEfectos);
    AnchoMinimoTitulos(DBGridEfectos);
    // Abort raises a silent exception that stops the move, so the user cannot leave a column whose
    // value does not pass the check.
    DBGridEfectos->SetOnColExit([this](TComponent *) {
        if (!ValidacionDatosOK(DBGridEfectos))
            Abort();
    });
}

void TfFACTHFAC::FormCreateHistorico(TComponent *Sender)
{
    FormCreate(Sender);
    // If the base could not open the table, the rest is left out. creado_ then stays false, and
    // the data handlers keep returning early.
    if (!Table1->Active())
        return;
    TextosFechas(Table1);
    const TContextoHistorico contexto = Contexto();
    Pagina(QStringLiteral("PagTBAI"))->SetTabVisible(contexto.TieneTicketBAI);
    Pagina(QStringLiteral("PagSDH"))
        ->SetTabVisible(ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TieneSDH")) == u"SI");
    // The plain cancellation only where no tab reports it, never on provisional invoices.
    pbAnular_Factura->SetVisible(!contexto.TieneTicketBAI && !provisional_);
    // Disabled rather than hidden, unlike the plain button above: on provisional invoices the tab
    // still shows the place of the action.
    pbAnular_FacturaTBAI->SetEnabled(!provisional_);
    if (ModuloDatos && ModuloDatos->RegimenesTributarios().TieneBATUZ == u"SI") {
        pbAnular_FacturaTBAI->SetCaption(QStringLiteral("Anular"));
        pbEnviar_Alta->SetEnabled(false);
    }
    // Provisional invoices are sent by nobody from here.
    if (provisional_)
        for (TButton *boton :
             {pbEnviar_Alta, pbEnviar2_Zuzendu, pbEnviar_AltaSDH, pbEnviar2_Subsanar, pbRefrescar2_EstadoSDH})
            boton->SetEnabled(false);
    // The works lines are kept by the works program only.
    Pagina(QStringLiteral("PaginaObra"))->SetTabVisible(false);
    // Needs the final names given in CrearControles and the read context of the company, and sets
    // the starting state that later record changes adjust.
    HabilitarPorTags();
    ActivarBotonesEdicion(false);
    PageControl1->SetActivePage(Pagina(QStringLiteral("PaginaGeneral")));
    // Raised just before the move to the last invoice, so that the move is the first one whose
    // handlers do their full work.
    creado_ = true;
    Table1->Last();
    // Taken after the move, so that the saved values belong to the invoice on screen.
    DatosAnteriores = ModuloDatos ? ModuloDatos->GuardaValoresAnterioresRegistro(Table1) : QVariant();
    // Called by hand because the move may not fire the event, as when the table was already on its
    // last record. The null field asks for the full reload.
    DataSource1DataChangeHistorico(DataSource1, nullptr);
}

void TfFACTHFAC::FormCloseHistorico(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
    // Without this, the next history opened with no mode of its own would show FACTURA2 again
    // after a provisional one.
    ModoHistoricoFacturas.clear();
}

void TfFACTHFAC::HabilitarPorTags()
{
    const TContextoHistorico contexto = Contexto();
    // Everything starts disabled and the tags then open what is allowed, so a control the tag
    // table does not name cannot be edited.
    for (const TColumnaMaestro &c : Declaracion().Columnas)
        if (TControl *control = ControlCampo(c.Campo))
            control->SetEnabled(false);
    for (TComboBox *c : {EditCausaExencion, EditCausaBaseNoSujeta, EditClaveRegimenIVA, EditClaveRegimenIVA2})
        c->SetEnabled(false);
    DBGridEfectos->SetReadOnly(true);
    for (const auto &[tag, nombres] : TagsControlesHistorico())
        for (const QString &nombre : nombres) {
            TComponent *componente = FindComponent(nombre);
            // The tag table may name controls this form does not have; they are passed over.
            if (!componente)
                continue;
            // The tag stays on the control because it is read again later:
            // DataSource1DataChangeHistorico looks for a digit in the one of the CIF.
            componente->SetTag(tag);
            const bool editable = ControlEditable(tag, contexto);
            // The grid is made read-only instead of disabled, so its receipts can still be
            // scrolled and selected.
            if (componente == DBGridEfectos)
                DBGridEfectos->SetReadOnly(!editable);
            else if (auto *control = dynamic_cast<TControl *>(componente))
                control->SetEnabled(editable);
        }
    // The amounts are shown, never typed.
    for (const auto &[campo, titulo] : CamposImportes)
        if (TControl *control = ControlCampo(QString::fromUtf8(campo)))
            control->SetEnabled(ControlEditable(124, contexto));
}

void TfFACTHFAC::ActivarBotonesEdicion(bool EnEdicion)
{
    // Has to go first: the base sets the usual buttons, and the lines below then narrow them for
    // invoices. Called last, it could enable adding again.
    ConfigurarBotonesEdicion(EnEdicion);
    // No invoice is added here. One outside the tax chain may be deleted; under
    // a tax service never several at once.
    const bool servicioTributario = !provisional_ && ModuloDatos &&
                                    (ModuloDatos->CampoParamGenerales(QStringLiteral("TieneTicketBAI")) == u"SI" ||
                                     ModuloDatos->CampoParamGenerales(QStringLiteral("TieneSDH")) == u"SI");
    // Depends on the record shown, so it is worked out again after each scroll. FuncionSerie must
    // by then belong to the same invoice, which Table1AfterScrollHistorico sees to.
    const bool eliminable = !EnEdicion && Table1->Active() && !Table1->IsEmpty() &&
                            EliminacionPermitida(servicioTributario, Valor("EsFacturaTerceros"), FuncionSerie,
                                                 Valor("NumeroFacturaAnterior").toLongLong());
    Item(QStringLiteral("Agregar"))->SetEnabled(false);
    pbAgregar->SetEnabled(false);
    Item(QStringLiteral("Eliminar1"))->SetEnabled(eliminable);
    pbEliminar->SetEnabled(eliminable);
    // Unlike the single deletion, this looks at the tax service alone and not at the current
    // invoice, since it concerns several.
    Item(QStringLiteral("EliminacionMultiple1"))->SetEnabled(!EnEdicion && !servicioTributario);
    // A rectifying invoice is not rectified again from its button.
    pbGenerar_FacturaRectificativa->SetEnabled(!EnEdicion && !provisional_ && Table1->Active() && !Table1->IsEmpty() &&
                                               Valor("NumeroFacturaRectificada").trimmed().isEmpty());
    ActivarBotonesDocumentos(EnEdicion);
}

void TfFACTHFAC::DataSource1StateChangeHistorico(TComponent *Sender)
{
    DataSource1StateChange(Sender);
    const TDataSetState estado = Table1->State();
    // Inserting counts as editing, so the buttons close in both states and open again when the
    // table returns to browsing.
    ActivarBotonesEdicion(estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert);
}

// Returns null for provisional invoices and for a closed or empty table, and the caller then shows
// an empty receipts grid.
TQVNTable *TfFACTHFAC::Efecto() const
{
    if (provisional_ || !Table1->Active() || Table1->IsEmpty())
        return nullptr;
    const QString gestion = GanchosContabilidad().GestionEfectosNegativos();
    // The sign and size of the total and the accounting setting go into the choice. Any answer
    // other than "PAGO" means the collections table.
    return TablaEfectosFactura(ventas::Importe(Table1->FieldByName(QStringLiteral("TotalFactura"))->Value()),
                               gestion) == u"PAGO"
               ? Pago
               : Cobro;
}

void TfFACTHFAC::DataSource1DataChangeHistorico(TDataSource *Sender, TField *Field)
{
    DataSource1DataChange(Sender, Field);
    // The event also fires while the form is being built, before the tabs and the context are
    // ready for it.
    if (!creado_ || !Table1->Active())
        return;
    const TContextoHistorico contexto = Contexto();
    // For these two tax offices the CIF follows the invoice's state, so it is decided again for
    // each record. The digit sought in its tag is 4 for provisional invoices and 3 for the others:
    // a tag of 123 opens the field on issued invoices even where Zuzendu is not offered, and on
    // provisional ones it does not.
    if (contexto.OrganismoTributario.contains(u"Gipuzkoa") || contexto.OrganismoTributario.contains(u"Araba"))
        if (TControl *cif = ControlCampo(QStringLiteral("CIF")))
            cif->SetEnabled(OfreceZuzendu(contexto, Valor("SituacionTBAI")) ||
                            QString::number(cif->Tag()).contains(provisional_ ? u'4' : u'3'));
    pbEnviar2_Zuzendu->SetVisible(OfreceZuzendu(contexto, Valor("SituacionTBAI")));
    // Only an invoice issued on others' behalf brings a TicketBAI file made elsewhere.
    pbDocumentacionElectronica2_AdjuntarXML->SetEnabled(!provisional_ && Valor("EsFacturaTerceros") == u"SI");
    // A single changed field can affect the controls above, but not which receipts and lines
    // belong to the invoice. The queries below are therefore kept for a change of record.
    if (Field)
        return;

    // The receipts of the invoice, on its accounting company.
    TQVNTable *efecto = Efecto();
    // A null table is assigned too, so that the previous invoice's receipts do not stay on screen.
    DSEfecto->SetDataSet(efecto);
    if (efecto) {
        const bool pagos = efecto == Pago;
        DBGridEfectos->setStyleSheet(pagos ? QStringLiteral("color: red") : QString());
        // The allowed situations differ between the two tables, so the list is set again each time
        // the grid may have changed from one to the other.
        for (int i = 0; i < DBGridEfectos->Columns().Count(); ++i)
            if (DBGridEfectos->Columns().Items(i)->FieldName() == u"Situacion")
                DBGridEfectos->Columns().Items(i)->SetPickList(
                    SituacionesEfecto(pagos ? QStringLiteral("PAGO") : QStringLiteral("COBRO")));
        try {
            const int empresa = Valor("EmpresaContable").toInt();
            // The session's own company is passed as 0, any other by its number. In company 1, an
            // invoice with EmpresaContable 1 gives 0 and one with 2 gives 2.
            AsignarDatabaseNameAlternativo(efecto, empresa == SesionAplicacion.CodigoEmpresa ? 0 : empresa,
                                           {SesionAplicacion.CodigoEmpresa, {}, SesionAplicacion.CodigoUsuario});
            if (!efecto->Active() && !(ModuloDatos && ModuloDatos->AbrirEIniciarTablaOK(efecto)))
                return;
            const int ejercicio =
                GanchosContabilidad().GetEjercicio(Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date());
            const qint64 numero = Valor("NumeroFactura").toLongLong();
            // The two kinds are told apart by the order number, after the fiscal year and the
            // invoice number. For invoice 500 of year 3, payments run from order 100 to 32767,
            // while collections start at the first order and stop at 99.
            if (pagos)
                efecto->SetRange({ejercicio, numero, 100}, {ejercicio, numero, 32767});
            else
                efecto->SetRange({ejercicio, numero}, {ejercicio, numero, 99});
        } catch (const std::exception &E) {
            MensajeAviso(QString::fromUtf8(E.what()));
            return;
        }
    }
    MostrarImpuestoEcologico();
    // Provisional and final lines are both in LALBARAN and differ in the column that holds the
    // invoice number.
    const QString columna = provisional_ ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura");
    LAlbaran->Close();
    // An empty table gives invoice number 0. The second condition keeps that from listing the
    // lines whose column holds 0. The column name is one of two fixed texts, and the number goes
    // in as a parameter.
    LAlbaran->SetSQL(QStringLiteral("SELECT * FROM LALBARAN   WHERE ") + columna +
                     QStringLiteral(" = :Numero    AND ") + columna +
                     QStringLiteral(" <> 0   ORDER BY NumeroAlbaran, Linea"));
    LAlbaran->Parameters().ParamByName(QStringLiteral("Numero"))->SetValue(Valor("NumeroFactura").toLongLong());
    try {
        LAlbaran->Open();
    } catch (const std::exception &E) {
        MensajeAviso(QString::fromUtf8(E.what()));
    }
    MostrarCodigos();
}

void TfFACTHFAC::MostrarImpuestoEcologico()
{
    // The ecological tax is kept as note lines numbered from 9000 up, so two such lines of 1.50
    // and 2.25 show 3.75.
    const QVariant suma =
        bd::Fila(QStringLiteral("SELECT SUM(Importe) as ImporteEco FROM LALBARAN   WHERE NumeroFactura = ?  AND "
                                "Linea >= 9000"),
                 {Valor("NumeroFactura").toLongLong()})
            .value(QStringLiteral("ImporteEco"));
    // The blank at the end keeps the right-aligned figure off the sunken frame.
    EditImporteImpuestoEco->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), ventas::Importe(suma)) + u' ');
}

void TfFACTHFAC::MostrarCodigos()
{
    const auto mostrar = [this](TComboBox *Combo, const QString &Codigo) {
        // Index 0, the empty entry, stands for both no code and a code that is not in the list.
        // The search starts at 1 for that reason.
        int indice = 0;
        // Two ways of cutting are tried: "08 - Operaciones..." matches by either, while "17-
        // Operación..." has no " - " after its code and matches only by the bare hyphen.
        for (int i = 1; !Codigo.isEmpty() && i < Combo->Items().size(); ++i)
            if (Combo->Items()[i].section(QStringLiteral(" - "), 0, 0).trimmed() == Codigo ||
                Combo->Items()[i].section(u'-', 0, 0).trimmed() == Codigo)
                indice = i;
        Combo->SetItemIndex(indice);
    };
    mostrar(EditCausaExencion, Valor("CausaExencion").trimmed());
    mostrar(EditCausaBaseNoSujeta, Valor("CausaBaseNoSujeta").trimmed());
    mostrar(EditClaveRegimenIVA, Valor("ClaveRegimenIVA").trimmed());
    mostrar(EditClaveRegimenIVA2, Valor("ClaveRegimenIVA").trimmed());
}

void TfFACTHFAC::SeleccionarCodigo(TComboBox *Combo, const char *Campo)
{
    try {
        // Choosing a code starts the edit by itself when the table is browsing; an edit already
        // under way just goes on.
        if (Table1->State() == TDataSetState::dsBrowse)
            Table1->Edit();
        const QString item = Combo->Text();
        // Cuts at the first hyphen, which serves both spellings: "17 - ..." and "17- ..." are
        // stored as "17". The empty entry clears the field.
        Table1->FieldByName(QString::fromUtf8(Campo))
            ->SetAsString(item.isEmpty() ? QString() : item.section(u'-', 0, 0).trimmed());
    } catch (const std::exception &) {
        // If the edit cannot start or the field refuses the value, the combos go back to the
        // stored codes, so the screen does not show a choice that was not written.
        MostrarCodigos();
    }
}

void TfFACTHFAC::Table1AfterScrollHistorico(TDataSet *DataSet)
{
    Table1AfterScroll(DataSet);
    if (!creado_ || !ModuloDatos || Table1->IsEmpty())
        return;
    // Must be set before the buttons are worked out, since the permission to delete depends on it.
    FuncionSerie = ModuloDatos->GetFuncionSerie(
        ModuloDatos->GetSerie(Valor("NumeroFactura").toLongLong(), QStringLiteral("Facturas")));
    // Passes false because a table that has just moved to another record is browsing.
    ActivarBotonesEdicion(false);
}

bool TfFACTHFAC::eventFilter(QObject *Watched, QEvent *Event)
{
    TControl *rectificadas = ControlCampo(QStringLiteral("NumeroFacturaRectificada"));
    if (Event->type() == QEvent::MouseButtonDblClick && rectificadas && Watched == rectificadas->Widget()) {
        BuscarDatosDBEdit(rectificadas);
        // Keeps the double click from reaching the edit, which would otherwise select the word
        // under the pointer after the search.
        return true;
    }
    return TFormMaestro::eventFilter(Watched, Event);
}

void TfFACTHFAC::pbIrA_FacturaRectificadaClick(TComponent *)
{
    const QString lista = Valor("NumeroFacturaRectificada").trimmed();
    if (lista.isEmpty())
        return;
    bool ok = false;
    // Only the first number of the list is followed, so "1021,1035" goes to 1021. A first entry
    // that is not a number gets the same message as one that is not found.
    const qint64 numero = lista.section(u',', 0, 0).trimmed().toLongLong(&ok);
    // The search moves Table1 itself, so receipts, lines and buttons follow through the usual
    // handlers.
    if (!ok || !Table1->Locate(QStringLiteral("NumeroFactura"), numero))
        MensajeInformacion(QStringLiteral("El registro solicitado no existe"));
}

void TfFACTHFAC::pbImprimirClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return;
    // The listing takes its filters from shared variables, so they are reset before the few that
    // matter here are filled in; a range left by an earlier listing would otherwise still narrow
    // this one.
    InicializaParametrosListadoFacturas();
    if (provisional_)
        OpcionesListadoFactura = QStringLiteral("Provisional,TablaFactura=FACTURA2,TablaLAlbaran=Memo");
    else if (ModuloDatos->CampoParamGenerales(QStringLiteral("TieneTicketBAI")) == u"SI")
        OpcionesListadoFactura = QStringLiteral("MarcaAgua=DUPLICADO");
    // The same value at both ends of the number, customer and date ranges leaves just the current
    // invoice.
    NumeroFacturaDesde = NumeroFacturaHasta = Valor("NumeroFactura").toLongLong();
    ClienteFacturaDesde = ClienteFacturaHasta = Valor("CodigoCliente").toLongLong();
    FechaFacturaDesde = FechaFacturaHasta = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Listado de Facturas")))
        return;
    TForm *listado = nullptr;
    // The listing is found by its registered class name, so this file does not depend on its
    // header, and it is handed no arguments: the variables set above must be complete before this
    // call.
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTLFAC")), listado, QStringLiteral("fFACTLFAC"),
                   QStringLiteral("Create"));
}

} // namespace qvn
