/*
 * Builds the parameter window of the quotation listing, checks what was typed and runs the print
 * engine over it. The constructor lays out the controls, FormCreate replaces the default ranges
 * with those a caller left in namespace variables, and pbListarClick turns the controls into a
 * selection and an options record for TDocumentoOferta, which fills the engine's two tables. The
 * range presets are read only in FormCreate, so they have to be set before the form is created.
 */
#include "Oclildof.h"

#include "DocumentoOferta.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

// Built on the first call and kept from then on. The two names registered here are what callers
// use to reach these methods by text, without this class's header.
const TMetaClass &TfOCLILDOF::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOCLILDOF"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOCLILDOF::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfOCLILDOF::pbListarClick);
    return meta;
}

// CrearRangos stores each new edit through the address it is given, so the defaults can only be
// written after that call. The create handler is set last, once the controls it fills are in
// place.
TfOCLILDOF::TfOCLILDOF(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fOCLILDOF"))
{
    SetCaption(QStringLiteral("Listado de Documento de Oferta"));
    SetClientSize(470, 400);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    int y = CrearRangos(
        panel, 300,
        {
            {"Oferta", "Oferta", &DesdeOferta, &HastaOferta, 9},
            {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
            {"FechaOferta", "Fecha Oferta", &DesdeFechaOferta, &HastaFechaOferta, 10},
            {"Agente", "Agente", &DesdeAgente, &HastaAgente, 4},
            {"ResponsableCuenta", "Responsable Cuenta", &DesdeResponsableCuenta, &HastaResponsableCuenta, 4},
        });
    // Each upper limit has as many nines as the width given above, nine or four, so an untouched
    // range covers every number that fits. The two dates get no default here.
    for (auto [edit, texto] : {std::pair{DesdeOferta, "0"},
                               {HastaOferta, "999999999"},
                               {DesdeCliente, "0"},
                               {HastaCliente, "999999999"},
                               {DesdeAgente, "0"},
                               {HastaAgente, "9999"},
                               {DesdeResponsableCuenta, "0"},
                               {HastaResponsableCuenta, "9999"}})
        edit->SetText(QLatin1String(texto));

    // y is captured by reference and moves on 22 pixels per box: with y at 150 the boxes land at
    // 154, 176, 198 and so on, in the order of the calls below.
    const auto casilla = [&](const QString &Nombre, const QString &Texto, bool Marcada, int Izquierda) {
        auto *c = Add<TCheckBox>(panel, Nombre, TBounds{Izquierda, y + 4, 420, 17}, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            c.SetChecked(Marcada);
        });
        y += 22;
        return c;
    };
    ListarOfertasValoradas =
        casilla(QStringLiteral("ListarOfertasValoradas"), QStringLiteral("Listar Ofertas Valoradas"), true, 8);
    ListarOfertasValoradasDependiendoCliente =
        casilla(QStringLiteral("ListarOfertasValoradasDependiendoCliente"),
                QStringLiteral("Listar Ofertas Valoradas dependiendo del Cliente"), true, 24);
    OpcionDetallarComponentesEnOferta = casilla(QStringLiteral("OpcionDetallarComponentesEnOferta"),
                                                QStringLiteral("Detallar Componentes En Oferta"), false, 8);
    OpcionDetallarOperacionesEnOferta = casilla(QStringLiteral("OpcionDetallarOperacionesEnOferta"),
                                                QStringLiteral("Detallar Operaciones En Oferta"), false, 8);
    VisualizacionPrevia =
        casilla(QStringLiteral("VisualizacionPrevia"), QStringLiteral("Visualización Previa"), true, 8);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfOCLILDOF::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos(TipoDocumentoListadoOferta, {QStringLiteral("Oferta Cliente"), QStringLiteral("Oferta E-Mail")},
                   CodigoImpresoListadoOferta);
    if (PonerRangos(NumeroOfertaDesde, NumeroOfertaHasta, ClienteOfertaDesde, ClienteOfertaHasta, FechaOfertaDesde,
                    FechaOfertaHasta)) {
        // Agent and account manager presets count only when PonerRangos answers true; otherwise
        // these edits keep 0 to 9999.
        DesdeAgente->SetText(QString::number(AgenteOfertaDesde));
        HastaAgente->SetText(QString::number(AgenteOfertaHasta));
        DesdeResponsableCuenta->SetText(QString::number(ResponsableOfertaDesde));
        HastaResponsableCuenta->SetText(QString::number(ResponsableOfertaHasta));
        // Cleared once used, so that the next window does not open on this quotation unless its
        // caller presets it again.
        NumeroOfertaDesde = NumeroOfertaHasta = 0;
    }
    // Direct printing runs only now, with formats and ranges in place, and without preview. The
    // window closes even when the validation refuses the listing.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

// A missing format is noted but does not stop the checks, so a bad range is reported in the same
// attempt; the first bad number or date ends them. That is why ok comes last in the final test:
// placed first, it would skip the dates.
bool TfOCLILDOF::ValidarRangosListado()
{
    bool ok = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        ok = false;
    }
    const std::pair<TEdit *, const char *> enteros[] = {
        {DesdeOferta, "Desde Oferta"},
        {HastaOferta, "Hasta Oferta"},
        {DesdeCliente, "Desde Cliente"},
        {HastaCliente, "Hasta Cliente"},
        {DesdeAgente, "Desde Agente"},
        {HastaAgente, "Hasta Agente"},
        {DesdeResponsableCuenta, "Desde Responsable de Cuenta"},
        {HastaResponsableCuenta, "Hasta Responsable de Cuenta"},
    };
    for (const auto &[edit, titulo] : enteros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    return EsFechaValida(DesdeFechaOferta->Text(), QStringLiteral("Desde Fecha Oferta")) &&
           EsFechaValida(HastaFechaOferta->Text(), QStringLiteral("Hasta Fecha Oferta")) && ok;
}

TSeleccionOfertas TfOCLILDOF::Seleccion() const
{
    TSeleccionOfertas s;
    s.DesdeOferta = DesdeOferta->Text();
    s.HastaOferta = HastaOferta->Text();
    s.DesdeCliente = DesdeCliente->Text();
    s.HastaCliente = HastaCliente->Text();
    s.DesdeAgente = DesdeAgente->Text();
    s.HastaAgente = HastaAgente->Text();
    s.DesdeResponsable = DesdeResponsableCuenta->Text();
    s.HastaResponsable = HastaResponsableCuenta->Text();
    s.DesdeFecha = DesdeFechaOferta->Text();
    s.HastaFecha = HastaFechaOferta->Text();
    return s;
}

TOpcionesDocumentoOferta TfOCLILDOF::OpcionesDocumento() const
{
    TOpcionesDocumentoOferta o;
    o.Valoradas = ListarOfertasValoradas->Checked();
    o.ValoradasDependiendoCliente = ListarOfertasValoradasDependiendoCliente->Checked();
    o.DetallarComponentes = OpcionDetallarComponentesEnOferta->Checked();
    o.DetallarOperaciones = OpcionDetallarOperacionesEnOferta->Checked();
    // EnviarOfertaPorEMail writes "PDF:" plus a path into this property, which the prefix test
    // recognises.
    o.SalidaPDF = FImpresoraIncondicional.startsWith(u"PDF");
    return o;
}

void TfOCLILDOF::pbListarClick(TComponent *)
{
    if (Listando() || !ValidarRangosListado())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    // The engine holds both temporary tables that the filler writes by reference, so it is
    // declared before documento and outlives it.
    const std::unique_ptr<TfGENELIMP> motor = MotorImpresion(EstructuraCabeceraOferta(), EstructuraLineasOferta(),
                                                             QStringLiteral("NumeroOferta"), FImpresoraIncondicional);
    if (!motor)
        return;
    TDocumentoOferta documento(*motor->Temporal, *motor->LTemporal, OpcionesDocumento());
    // Reads the shared flag afresh at each call, so a cancel made during the filling is noticed.
    documento.Cancelado = [] { return ListadoCancelado; };
    Imprimir(*motor, [&] { documento.RellenarCabecerasOferta(documento.SeleccionarOfertas(Seleccion())); });
}

void TfOCLILDOF::AlCerrar()
{
    InicializaParametrosListado();
}

} // namespace qvn
