/*
 * Runs the dialog that prints invoices. The constructor builds two pages, one with ranges and
 * options and one with a typed print list, and FormCreate loads them from global parameters that
 * callers set beforehand. The options text can turn the dialog into a preview or a provisional
 * listing by locking controls and forcing the watermark. pbListarClick validates, sets the print
 * engine's globals, creates the engine and has a TDocumentoFactura fill its two tables from the
 * selection. Direct printing calls the same method from FormCreate and then closes the form, and
 * AlCerrar resets the invoice parameters.
 */
#include "Factlfac.h"

#include "DocumentoFactura.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <memory>

namespace qvn {

const TMetaClass &TfFACTLFAC::StaticMetaClass()
{
    // Built once, on the first call. Callers by name reach these two methods and whatever the base
    // metaclass registers; no parameter is published as a property here.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTLFAC"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfFACTLFAC::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfFACTLFAC::pbListarClick);
    return meta;
}

TfFACTLFAC::TfFACTLFAC(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fFACTLFAC"))
{
    SetCaption(QStringLiteral("Listado de Facturas"));
    SetClientSize(560, 480);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 380,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    PaginaGeneral = Add<TTabSheet>(PageControl1, QStringLiteral("PaginaGeneral"), TAlign::alClient,
                                   [](TTabSheet &t) { t.SetCaption(QStringLiteral("General")); });
    PaginaListaImpresion = Add<TTabSheet>(PageControl1, QStringLiteral("PaginaListaImpresion"), TAlign::alClient,
                                          [](TTabSheet &t) { t.SetCaption(QStringLiteral("Lista de Impresión")); });
    MemoListaImpresion = Add<TMemo>(PaginaListaImpresion, QStringLiteral("MemoListaImpresion"), TAlign::alClient);

    // Captures this and reads PaginaGeneral when called, so the page must exist before the first
    // label or box is added.
    const auto etiqueta = [this](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(PaginaGeneral, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // Marcada gives each box its starting state. FormCreate later overrides the one for grouping
    // lots.
    const auto casilla = [this](const QString &Nombre, const QString &Texto, TBounds Limites, bool Marcada) {
        return Add<TCheckBox>(PaginaGeneral, Nombre, Limites, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            c.SetChecked(Marcada);
        });
    };
    // Fills the twelve field pointers through their addresses, so the default texts can be set
    // only after this call.
    CrearRangos(PaginaGeneral, 380,
                {
                    {"Factura", "Factura", &DesdeFactura, &HastaFactura, 9},
                    {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
                    {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                    {"Agente", "Agente", &DesdeAgente, &HastaAgente, 9},
                    {"FPago", "Forma de Pago", &DesdeFPago, &HastaFPago, 9},
                    {"ResponsableCuenta", "Responsable de Cuenta", &DesdeResponsableCuenta, &HastaResponsableCuenta, 9},
                });
    DesdeFactura->SetText(QStringLiteral("0"));
    HastaFactura->SetText(QStringLiteral("999999999"));
    DesdeCliente->SetText(QStringLiteral("0"));
    HastaCliente->SetText(QStringLiteral("999999999"));
    // FormCreate passes PonerRangos no values for agent, payment method or account manager, so
    // these three ranges depend on the defaults set here, 0 to 9999.
    for (TEdit *e : {DesdeAgente, DesdeFPago, DesdeResponsableCuenta})
        e->SetText(QStringLiteral("0"));
    for (TEdit *e : {HastaAgente, HastaFPago, HastaResponsableCuenta})
        e->SetText(QStringLiteral("9999"));

    // The only emission type ticked at the start. ValidacionParametrosOK refuses to print with all
    // four unticked, so at least one must stay on.
    EmisionNormal = casilla(QStringLiteral("EmisionNormal"),
                            QStringLiteral("Emitir facturas de clientes de Papel o Normal"), {8, 214, 330, 17}, true);
    EmisionEMail = casilla(QStringLiteral("EmisionEMail"), QStringLiteral("Emitir facturas de clientes de E-Mail"),
                           {8, 232, 330, 17}, false);
    // The box only chooses which invoices print here; where mail is sent from is not obvious.
    EmisionEMail->SetHint(QStringLiteral("Facturas de los clientes con TipoEmisionFactura=E-Mail en sus Instrucciones. "
                                         "Para enviarlas por correo: botón E-Mail de Histórico de Facturas"));
    EmisionEMailGNE = casilla(QStringLiteral("EmisionEMailGNE"),
                              QStringLiteral("Emitir facturas de clientes de E-Mail GNE"), {8, 250, 330, 17}, false);
    EmisionXMLGNE = casilla(QStringLiteral("EmisionXMLGNE"), QStringLiteral("Emitir facturas de clientes de XML GNE"),
                            {8, 268, 330, 17}, false);
    EnMonedaOriginal = casilla(QStringLiteral("EnMonedaOriginal"), QStringLiteral("Valoración en Moneda Original"),
                               {8, 292, 330, 17}, true);
    AgruparArticulosConDistintoLote =
        casilla(QStringLiteral("AgruparArticulosConDistintoLote"),
                QStringLiteral("Agrupar los Números de Lote de las líneas"), {8, 310, 330, 17}, false);
    AgruparAlbaranEnLinea = casilla(QStringLiteral("AgruparAlbaranEnLinea"),
                                    QStringLiteral("Agrupar cada Albarán en una sola línea"), {8, 328, 330, 17}, false);
    OrdenarAlbaranesPorFecha =
        casilla(QStringLiteral("OrdenarAlbaranesPorFecha"),
                QStringLiteral("Ordenar Albaranes por Fecha dentro de la Factura"), {8, 346, 330, 17}, true);

    etiqueta(QStringLiteral("LabelNumeroCopias"), QStringLiteral("Número Copias"), {360, 56, 110, 17});
    // The text can be typed as well as picked: "Por Cliente" or an integer passes validation.
    NumeroCopias = Add<TComboBox>(PaginaGeneral, QStringLiteral("NumeroCopias"), {360, 74, 170, 23}, [](TComboBox &c) {
        c.SetStyle(TComboBoxStyle::csDropDown);
        c.SetItems({QStringLiteral("Por Cliente")});
        c.SetItemIndex(0);
    });
    etiqueta(QStringLiteral("LabelPorcentajeImportes"), QStringLiteral("% Importes"), {360, 104, 110, 17});
    PorcentajeImportes =
        Add<TEdit>(PaginaGeneral, QStringLiteral("PorcentajeImportes"), {360, 122, 90, 21}, [](TEdit &e) {
            e.SetMaxLength(9);
            e.SetText(QStringLiteral("100"));
            e.setAlignment(Qt::AlignRight);
        });
    etiqueta(QStringLiteral("LabelMarcaAgua"), QStringLiteral("Marca de Agua"), {360, 152, 110, 17});
    // The item texts are also the values: FormCreate sets "PROVISIONAL" by its text, and
    // pbListarClick hands the chosen text to the engine, "Ninguna" included. Changing a text here
    // means changing it wherever it is used.
    MarcaAgua = Add<TComboBox>(PaginaGeneral, QStringLiteral("MarcaAgua"), {360, 170, 170, 23}, [](TComboBox &c) {
        c.SetStyle(TComboBoxStyle::csDropDownList);
        c.SetItems({QStringLiteral("Ninguna"), QStringLiteral("ORIGINAL"), QStringLiteral("COPIA"),
                    QStringLiteral("PROVISIONAL"), QStringLiteral("DUPLICADO")});
        c.SetItemIndex(0);
    });
    VisualizacionPrevia = Add<TCheckBox>(PaginaGeneral, QStringLiteral("VisualizacionPrevia"), {360, 204, 170, 17},
                                         [](TCheckBox &c) { c.SetCaption(QStringLiteral("Visualización Previa")); });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLFAC::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // From here on the form works with its own copies, so a later change to these globals does not
    // reach an open dialog. TipoListado has to be copied before CargarFormatos uses it.
    Opciones = OpcionesListadoFactura;
    TipoListado = TipoListadoFactura;
    DatosTicket = DatosTicketFactura;

    CargarFormatos(TipoListado, {QStringLiteral("Factura"), QStringLiteral("Factura E-Mail")}, FormatoImpresoFactura);
    // A true result puts the two invoice numbers back to 0 at once; the customer and date
    // parameters are left alone at this point.
    if (PonerRangos(NumeroFacturaDesde, NumeroFacturaHasta, ClienteFacturaDesde, ClienteFacturaHasta, FechaFacturaDesde,
                    FechaFacturaHasta)) {
        NumeroFacturaDesde = 0;
        NumeroFacturaHasta = 0;
    }
    // A missing warehouse module counts as no lot control, which leaves the box unticked and
    // disabled.
    const bool lotes = MDAlmacen && MDAlmacen->ControlNumeroLote();
    AgruparArticulosConDistintoLote->SetChecked(lotes);
    AgruparArticulosConDistintoLote->SetEnabled(lotes);
    // A list supplied by the caller is shown by opening its page, so the user sees that the job
    // does not rest on the ranges page alone.
    if (!ListaImpresionFactura.isEmpty()) {
        MemoListaImpresion->SetText(ListaImpresionFactura);
        PageControl1->SetActivePage(PaginaListaImpresion);
    } else {
        PageControl1->SetActivePage(PaginaGeneral);
    }
    // A case-sensitive search for the word anywhere in the options. It is tested before
    // "Provisional", so when both words are present the preview rules apply.
    if (Opciones.contains(u"Previsualizar")) {
        NumeroCopias->SetEnabled(false);
        PorcentajeImportes->SetEnabled(false);
        MarcaAgua->SetEnabled(false);
        VisualizacionPrevia->SetChecked(true);
        VisualizacionPrevia->SetEnabled(false);
        // Changes the global itself, which skips the direct print block at the end of this method:
        // a preview request stays on screen even if the caller also asked for direct printing.
        ImpresionDirectaListado = false;
        MarcaAgua->SetText(QStringLiteral("PROVISIONAL"));
        SetCaption(QStringLiteral("Listado de Facturas (Previsualización)"));
    } else if (Opciones.contains(u"Provisional")) {
        MarcaAgua->SetEnabled(false);
        MarcaAgua->SetText(QStringLiteral("PROVISIONAL"));
        SetCaption(QStringLiteral("Listado de Facturas Provisionales"));
    }
    // Has to come after the two branches above, because it unlocks the watermark they disabled.
    // Both parameters must be exactly "NO"; with any other value, or without the data module, the
    // box stays as it was. Only the lock changes: "PROVISIONAL" remains the text until someone
    // picks another.
    if (ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TieneTicketBAI")) == u"NO" &&
        ModuloDatos->CampoParamGenerales(QStringLiteral("TieneSDH")) == u"NO")
        MarcaAgua->SetEnabled(true);
    // Read last, so a watermark named in the options wins over the "PROVISIONAL" set above. An
    // empty result keeps the current text.
    const QString marca = ValorParametro(QStringLiteral("MarcaAgua"), Opciones);
    if (!marca.isEmpty())
        MarcaAgua->SetText(marca);
    // Must remain the final step, since printing reads the widgets prepared above. The preview box
    // is unticked first because pbListarClick copies it to the engine.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

bool TfFACTLFAC::ValidacionParametrosOK()
{
    bool ok = true;
    const std::pair<TEdit *, const char *> enteros[] = {
        {DesdeFactura, "Desde Factura"},
        {HastaFactura, "Hasta Factura"},
        {DesdeCliente, "Desde Cliente"},
        {HastaCliente, "Hasta Cliente"},
        {DesdeAgente, "Desde Agente"},
        {HastaAgente, "Hasta Agente"},
        {DesdeResponsableCuenta, "Desde Responsable de Cuenta"},
        {HastaResponsableCuenta, "Hasta Responsable de Cuenta"},
        {DesdeFPago, "Desde Forma Pago"},
        {HastaFPago, "Hasta Forma Pago"},
    };
    // Once ok is false no further field is tested, so only the first wrong one is reported. With a
    // bad "Desde Cliente", for example, the agent fields, dates, copies and percentage are not
    // looked at.
    for (const auto &[edit, titulo] : enteros)
        if (ok && !EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            ok = false;
    ok = ok && EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
         EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha"));
    if (ok && NumeroCopias->Text() != u"Por Cliente")
        ok = EsEnteroValido(NumeroCopias->Text(), QStringLiteral("Número Copias"));
    ok = ok && EsEnteroValido(PorcentajeImportes->Text(), QStringLiteral("PorcentajeImportes"));
    // Does not depend on ok, so this warning can appear in addition to a failure found above.
    if (!EmisionNormal->Checked() && !EmisionEMail->Checked() && !EmisionEMailGNE->Checked() &&
        !EmisionXMLGNE->Checked()) {
        MensajeAviso(QStringLiteral("¡Debe especificar algún Tipo de Emisión!"));
        ok = false;
    }
    return ok;
}

TSeleccionFacturas TfFACTLFAC::Seleccion() const
{
    TSeleccionFacturas s;
    s.ListaImpresion = MemoListaImpresion->Text();
    s.DesdeFactura = DesdeFactura->Text();
    s.HastaFactura = HastaFactura->Text();
    s.DesdeCliente = DesdeCliente->Text();
    s.HastaCliente = HastaCliente->Text();
    s.DesdeAgente = DesdeAgente->Text();
    s.HastaAgente = HastaAgente->Text();
    s.DesdeResponsableCuenta = DesdeResponsableCuenta->Text();
    s.HastaResponsableCuenta = HastaResponsableCuenta->Text();
    s.DesdeFPago = DesdeFPago->Text();
    s.HastaFPago = HastaFPago->Text();
    s.DesdeFecha = DesdeFecha->Text();
    s.HastaFecha = HastaFecha->Text();
    // Filled by position: normal, e-mail, e-mail GNE, XML GNE. The order must match the one the
    // invoice selection expects, and swapping two compiles without complaint.
    s.Emision = {EmisionNormal->Checked(), EmisionEMail->Checked(), EmisionEMailGNE->Checked(),
                 EmisionXMLGNE->Checked()};
    return s;
}

TOpcionesDocumentoFactura TfFACTLFAC::OpcionesDocumento() const
{
    TOpcionesDocumentoFactura o;
    // These three come from the copies made in FormCreate, not from the globals.
    o.Opciones = Opciones;
    o.TipoListado = TipoListado;
    o.DatosTicket = DatosTicket;
    o.NumeroCopias = NumeroCopias->Text();
    // toInt gives 0 for text that is not a whole number, so the integer check must have passed
    // before this runs; " 50 " gives 50.
    o.Porcentaje = PorcentajeImportes->Text().trimmed().toInt();
    o.EnMonedaOriginal = EnMonedaOriginal->Checked();
    o.AgruparArticulosConDistintoLote = AgruparArticulosConDistintoLote->Checked();
    o.AgruparAlbaranEnLinea = AgruparAlbaranEnLinea->Checked();
    o.OrdenarAlbaranesPorFecha = OrdenarAlbaranesPorFecha->Checked();
    // Looks at the same printer text that pbListarClick passes to MotorImpresion, so the document
    // and the engine agree on whether the output is a PDF.
    o.SalidaPDF = FImpresoraIncondicional.startsWith(u"PDF");
    return o;
}

void TfFACTLFAC::pbListarClick(TComponent *)
{
    // The busy test comes first, so a click during a running job returns without validating or
    // showing warnings.
    if (Listando() || !ValidacionParametrosOK())
        return;
    // Lives until the function ends, so the early return for a missing engine also ends the busy
    // state's scope.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));

    // The engine's settings are globals, so they are written before MotorImpresion creates it. The
    // qvn:: prefix selects the namespace variable explicitly.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    MarcaAguaImpreso = MarcaAgua->Text();
    const std::unique_ptr<TfGENELIMP> motor = MotorImpresion(EstructuraCabeceraFactura(), EstructuraLineasFactura(),
                                                             QStringLiteral("NumeroFactura"), FImpresoraIncondicional);
    if (!motor)
        return;
    // Done before Imprimir, so the preview never opens with printing or exporting enabled. The
    // casts give the pointers one common type, which the braced list needs.
    if (Opciones.contains(u"Previsualizar"))
        for (QWidget *boton :
             {static_cast<QWidget *>(motor->pbImprimir), static_cast<QWidget *>(motor->pbImprimir2_Pagina),
              static_cast<QWidget *>(motor->pbExcel_Exportar), static_cast<QWidget *>(motor->pbPDF_Exportar)})
            boton->setEnabled(false);
    // Works on tables owned by motor, so it is declared after it and destroyed before it.
    TDocumentoFactura documento(*motor->Temporal, *motor->LTemporal, OpcionesDocumento());
    documento.Cancelado = [] { return ListadoCancelado; };
    // The selection is read from the widgets when Imprimir runs this function. It captures local
    // variables by reference and must not be kept beyond the call.
    Imprimir(*motor, [&] { documento.RellenarCabeceraFacturas(documento.SeleccionarFacturas(Seleccion())); });
}

void TfFACTLFAC::AlCerrar()
{
    // The parameters are globals and outlive the form; without this, the next opening would start
    // with the ranges and options of this one.
    InicializaParametrosListadoFacturas();
}

} // namespace qvn
