/*
 * Turns the invoices of one customer into INVOIC messages, one engine call per invoice. A change
 * of customer sets the ODETTE or EDIFACT button, selects the customer's configuration and proposes
 * a file name. Generating checks the typed range, reads the matching invoice numbers and passes
 * them to the inherited GenerarDocumentos with a callback that writes each one. An invoice left in
 * the shared variables by another form fills the range once, on creation.
 */
#include "Odeteinv.h"

#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfODETEINV::StaticMetaClass()
{
    // Created once, on the first call. The strings are the names under which the handlers are
    // registered and must follow any renaming by hand.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfODETEINV"), &TFormExportacionEDI::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfODETEINV::FormCreate)
            .Method(QStringLiteral("EditCodigoClienteChange"), &TfODETEINV::EditCodigoClienteChange)
            .Method(QStringLiteral("DesdeFacturaExit"), &TfODETEINV::DesdeFacturaExit)
            .Method(QStringLiteral("rbEDIFACTClick"), &TfODETEINV::rbEDIFACTClick)
            .Method(QStringLiteral("pbGenerarClick"), &TfODETEINV::pbGenerarClick);
    return meta;
}

TfODETEINV::TfODETEINV(TComponent *AOwner)
    : TFormExportacionEDI(AOwner, QStringLiteral("fODETEINV"),
                          QStringLiteral("Exportación de Mensajes EDI de Facturas"), QStringLiteral("UbicacionINVOIC"))
{
    // Fixed for the whole life of the form: the customer's own norm is kept in a local variable
    // and never replaces it.
    NormaMensaje = QStringLiteral("INVOIC");
    const auto etiqueta = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(this, QString::fromLatin1(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    ControlesRango({"DesdeFactura", "HastaFactura", "DesdeFechaFactura", "HastaFechaFactura"}, "Desde Factura",
                   "Desde F.Factura");
    // Aliases of the parent form's boxes, valid only after ControlesRango.
    DesdeFactura = Desde;
    HastaFactura = Hasta;
    DesdeFechaFactura = DesdeFecha;
    HastaFechaFactura = HastaFecha;
    etiqueta("LabelTipoMensaje", "Tipo de Mensaje", {8, 102, 100, 16});
    const auto radio = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TRadioButton>(this, QString::fromLatin1(Nombre), Limites, [&](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *Sender) { rbEDIFACTClick(Sender); });
        });
    };
    rbODETTE = radio("rbODETTE", "INVOIC (ODETTE)", {110, 100, 130, 19});
    rbEDIFACT = radio("rbEDIFACT", "INVOIC (EDIFACT)", {244, 100, 140, 19});
    ControlesFinales(128, QStringLiteral("Generar el fichero del mensaje EDI de Facturas"),
                     [this] { pbGenerarClick(this); });

    EditCodigoCliente->SetOnChange([this](TComponent *Sender) { EditCodigoClienteChange(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETEINV::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    rbEDIFACT->SetChecked(true);
    // Fills the configuration list from the start, without relying on a click event from the line
    // above.
    rbEDIFACTClick(this);
    // The invoice history's invoice, taken once.
    ValoresRango(ClienteEDIFactura, NumeroFacturaEDIDesde, NumeroFacturaEDIHasta, FechaFacturaEDIDesde,
                 FechaFacturaEDIHasta);
    // Reset after its values are used, so that opening the form again does not bring back the same
    // customer.
    ClienteEDIFactura = 0;
}

void TfODETEINV::rbEDIFACTClick(TComponent *)
{
    // Both kinds list the invoice configurations.
    ListarConfiguraciones({QStringLiteral("INVOIC")});
}

void TfODETEINV::EditCodigoClienteChange(TComponent *)
{
    const int codigo = MostrarCliente();
    if (codigo == 0 || !MDOdette)
        return;
    // An answer other than ODETTE or EDIFACT leaves the checked button alone, but is still passed
    // on to the configuration lookup.
    const QString norma = MDOdette->GetNormaEDIConfigClienteFacturas(codigo);
    if (norma == QLatin1String("ODETTE"))
        rbODETTE->SetChecked(true);
    else if (norma == QLatin1String("EDIFACT"))
        rbEDIFACT->SetChecked(true);
    SeleccionarConfiguracion(MDOdette->GetCodigoConfiguracionEDI(QString(), QStringLiteral("Facturas"), norma,
                                                                 QString::number(codigo), QString()));
    // The proposal uses the customer's tax number and the present time, as the form has no hour
    // box to take it from.
    ProponerNombreFichero(DesdeFactura->Text(), EditCIFCliente->Text(), TimeToStr(Now()));
}

void TfODETEINV::DesdeFacturaExit(TComponent *)
{
    DesdeExit();
}

void TfODETEINV::pbGenerarClick(TComponent *)
{
    // Filled by RangoTecleado, which returns false when the typed range cannot be used; nothing
    // has been read or written by then.
    int cliente = 0, desde = 0, hasta = 0;
    if (!RangoTecleado(QStringLiteral("Desde Fecha Factura"), QStringLiteral("Hasta Fecha Factura"),
                       QStringLiteral("Desde Factura"), QStringLiteral("Hasta Factura"), cliente, desde, hasta))
        return;
    MostrarEstado(QStringLiteral("Inicio de Proceso de Generación"));
    QList<int> facturas;
    // The question marks are bound by position, here the numbers before the dates. Changing the
    // order of the conditions means changing the list of values with it.
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE CodigoCliente = ? AND NumeroFactura >= ? "
                                  "AND NumeroFactura <= ? AND Fecha >= ? AND Fecha <= ? ORDER BY Fecha, NumeroFactura"),
                   {cliente, desde, hasta, StrToDate(DesdeFechaFactura->Text()).ToQDateTime(),
                    StrToDate(HastaFechaFactura->Text()).ToQDateTime()}))
        facturas << fila.value(QStringLiteral("NumeroFactura")).toInt();
    // Ends the run before GenerarDocumentos is reached, so an empty range gives a message and no
    // file.
    if (facturas.isEmpty()) {
        MensajeInformacion(QStringLiteral("No existen facturas para exportar"));
        return;
    }
    GenerarDocumentos(
        facturas, QStringLiteral("Factura"), DesdeFactura->Text(), [this](int Numero, const QString &Archivo) {
            // The kind is INVOIC whichever button is checked. The last callback sends the engine's
            // progress texts to this form's status display while an invoice is being written.
            return MDOdette->GenerarFacturaEDI(Numero, Archivo, CodigoConfiguracion(), QStringLiteral("INVOIC"), true,
                                               TMotorEDI::FormularioFacturas,
                                               [this](const QString &Texto) { MostrarEstado(Texto); });
        });
}

} // namespace qvn
