/*
 * Prints supplier offers or, with the same form, requests for offers. The flag given to the
 * constructor is kept in solicitud_ and selects captions, formats, remembered ranges and print
 * structures. FormCreate loads formats and ranges, and pbListarClick checks them, prepares the
 * print engine and has TDocumentoOfertaProveedor fill its tables. When ImpresionDirectaListado is
 * set, FormCreate goes through the same listing without waiting for the user and closes the form.
 */
#include "Oproldof.h"

#include "DocumentoOfertaProveedor.h"
#include "MDOfProveedor.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

const TMetaClass &TfOPROLDOF::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOPROLDOF"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfOPROLDOF::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfOPROLDOF::pbListarClick);
    return meta;
}

// Adds no methods of its own: the request variant has a separate class name and inherits the
// published handlers of TfOPROLDOF.
const TMetaClass &TfOPROLDSO::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOPROLDSO"), &TfOPROLDOF::StaticMetaClass());
    return meta;
}

TfOPROLDOF::TfOPROLDOF(TComponent *AOwner, bool Solicitud)
    : TFormListadoDocumento(AOwner, Solicitud ? QStringLiteral("fOPROLDSO") : QStringLiteral("fOPROLDOF")),
      solicitud_(Solicitud)
{
    SetCaption(Solicitud ? QStringLiteral("Listado de Documento de Solicitud")
                         : QStringLiteral("Listado de Documento de Oferta"));
    SetClientSize(470, 260);
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    // CrearRangos creates the edits through the addresses given and returns the height at which
    // the next control can go, so the defaults below can be set just after it.
    const int y = CrearRangos(
        panel, 300,
        {
            {Solicitud ? "Solicitud" : "Oferta", Solicitud ? "Solicitud" : "Oferta", &DesdeOferta, &HastaOferta, 9},
            {"Proveedor", "Proveedor", &DesdeProveedor, &HastaProveedor, 9},
            {Solicitud ? "FechaSolicitud" : "Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
        });
    // The defaults span every non-negative number of up to nine digits, and the upper end still
    // fits in a 32-bit int.
    for (auto [edit, texto] : {std::pair{DesdeOferta, "0"},
                               {HastaOferta, "999999999"},
                               {DesdeProveedor, "0"},
                               {HastaProveedor, "999999999"}})
        edit->SetText(QLatin1String(texto));
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 4, 420, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });
    // The work that needs the finished controls, such as loading ranges and printing directly, is
    // left to FormCreate.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfOPROLDOF::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos(solicitud_ ? QStringLiteral("Solicitud Oferta") : QStringLiteral("Oferta Proveedor"), {}, {});
    // The ranges come from a structure shared with other code, with separate fields for offers and
    // for requests.
    TParametrosListadoOfProveedor &P = ParametrosListadoOfProveedor;
    if (solicitud_) {
        // When PonerRangos returns true, the number range is set back to 0 so that it does not
        // carry over to a later opening. The supplier and date fields are left alone.
        if (PonerRangos(P.NumeroSolicitudDesde, P.NumeroSolicitudHasta, P.ProveedorSolicitudDesde,
                        P.ProveedorSolicitudHasta, P.FechaSolicitudDesde.ToQDate(), P.FechaSolicitudHasta.ToQDate()))
            P.NumeroSolicitudDesde = P.NumeroSolicitudHasta = 0;
    } else if (PonerRangos(P.NumeroOfertaDesde, P.NumeroOfertaHasta, P.ProveedorOfertaDesde, P.ProveedorOfertaHasta,
                           P.FechaOfertaDesde.ToQDate(), P.FechaOfertaHasta.ToQDate())) {
        P.NumeroOfertaDesde = P.NumeroOfertaHasta = 0;
    }
    // Has to stay after the formats and ranges are loaded, because pbListarClick validates both.
    // The form closes even if that check turns the listing down.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

bool TfOPROLDOF::RangoCorrecto()
{
    bool correcto = true;
    // A missing format does not return at once: the ranges are checked too, so one attempt can
    // report the format and a wrong range. The result still ends up false through correcto.
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        correcto = false;
    }
    const QString documento = solicitud_ ? QStringLiteral(" Solicitud") : QStringLiteral(" Oferta");
    const QString fecha = solicitud_ ? QStringLiteral(" Fecha Solicitud") : QStringLiteral(" Fecha");
    // The number checks stop at the first bad value, and the dates are looked at once all four
    // numbers are valid.
    for (const auto &[edit, titulo] : {std::pair{DesdeOferta, QStringLiteral("Desde") + documento},
                                       {HastaOferta, QStringLiteral("Hasta") + documento},
                                       {DesdeProveedor, QStringLiteral("Desde Proveedor")},
                                       {HastaProveedor, QStringLiteral("Hasta Proveedor")}})
        if (!EsEnteroValido(edit->Text(), titulo))
            return false;
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde") + fecha) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta") + fecha) && correcto;
}

// Hands over the texts as typed, so RangoCorrecto has to have accepted them first. For requests,
// the Oferta fields carry request numbers.
TSeleccionOfertasProveedor TfOPROLDOF::Seleccion() const
{
    TSeleccionOfertasProveedor s;
    s.DesdeOferta = DesdeOferta->Text();
    s.HastaOferta = HastaOferta->Text();
    s.DesdeProveedor = DesdeProveedor->Text();
    s.HastaProveedor = HastaProveedor->Text();
    s.DesdeFecha = DesdeFecha->Text();
    s.HastaFecha = HastaFecha->Text();
    return s;
}

void TfOPROLDOF::pbListarClick(TComponent *)
{
    // A second click while a listing is running is ignored.
    if (Listando() || !RangoCorrecto())
        return;
    // A local object marks the listing as running and ends that state on whichever return leaves
    // the method.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // These shared print settings are set before the engine is created and used.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    // Header structure, line structure and key field must belong to the same document kind, so
    // they are chosen together.
    const std::unique_ptr<TfGENELIMP> motor =
        solicitud_ ? MotorImpresion(EstructuraCabeceraSolicitudProveedor(), EstructuraLineasSolicitudProveedor(),
                                    QStringLiteral("NumeroSolicitud"), FImpresoraIncondicional)
                   : MotorImpresion(EstructuraCabeceraOfertaProveedor(), EstructuraLineasOfertaProveedor(),
                                    QStringLiteral("NumeroOferta"), FImpresoraIncondicional);
    if (!motor)
        return;
    // Works directly on the engine's two temporary tables. The engine is declared earlier and so
    // is destroyed later, which keeps those references valid. An unconditional printer name
    // beginning with "PDF" turns on the third argument.
    TDocumentoOfertaProveedor documento(*motor->Temporal, *motor->LTemporal, FImpresoraIncondicional.startsWith(u"PDF"),
                                        solicitud_);
    // Reads the cancel flag at each call, so a cancellation made during the listing is noticed.
    documento.Cancelado = [] { return ListadoCancelado; };
    Imprimir(*motor, [&] { documento.RellenarOfertas(documento.SeleccionarOfertas(Seleccion())); });
}

void TfOPROLDOF::AlCerrar()
{
    // Direct printing applies to one opening; without this reset the next form would print and
    // close by itself.
    ImpresionDirectaListado = false;
}

} // namespace qvn
