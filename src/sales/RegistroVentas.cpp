/*
 * Makes the sales forms and data modules known by name, so that other code can open them without
 * including their headers. RegistrarFormsVentas ties each form name to its class, and
 * RegistrarModulosVentas ties each module name to a function that creates it under the owner
 * given. The latter also installs the hook through which the irregularity search reaches the
 * billing module, which is looked up at each call and not at registration.
 */
#include <sales/RegistroVentas.h>

#include <genew/data/Funciones.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <sales/Factalba.h>
#include <sales/Factbirr.h>
#include <sales/Factcalb.h>
#include <sales/Factcfac.h>
#include <sales/Factdalb.h>
#include <sales/Facthfac.h>
#include <sales/Factlalb.h>
#include <sales/Factlfac.h>
#include <sales/IrregularidadesComercial.h>
#include <sales/MDFacturacionExt.h>
#include <sales/MDObra.h>
#include <sales/Pedicped.h>

namespace qvn {

void RegistrarFormsVentas()
{
    RegistrarClaseForm(QStringLiteral("fFACTBIRR"), ClaseForm<TfFACTBIRR>());
    // The master must be registered before its alias, which looks up the class already held under
    // "fFACTALBA"; the invoice history below follows the same order.
    RegistrarMaestro<TfFACTALBA>(DeclaracionAlbaranes);
    // The drill-down on a note's number finds the note form by its class name too.
    RegistrarClaseForm(QStringLiteral("TfFACTALBA"), ClaseFormRegistrada(QStringLiteral("fFACTALBA")));
    RegistrarClaseForm(QStringLiteral("fFACTLFAC"), ClaseForm<TfFACTLFAC>());
    RegistrarClaseForm(QStringLiteral("fFACTLALB"), ClaseForm<TfFACTLALB>());
    RegistrarMaestro<TfFACTHFAC>(DeclaracionHistoricoFacturas);
    // The drill-down on an invoice number finds the history by its class name.
    RegistrarClaseForm(QStringLiteral("TfFACTHFAC"), ClaseFormRegistrada(QStringLiteral("fFACTHFAC")));
    RegistrarClaseForm(QStringLiteral("fFACTCALB"), ClaseForm<TfFACTCALB>());
    RegistrarClaseForm(QStringLiteral("fFACTCFAC"), ClaseForm<TfFACTCFAC>());
    RegistrarClaseForm(QStringLiteral("fFACTDALB"), ClaseForm<TfFACTDALB>());
    RegistrarClaseForm(QStringLiteral("fPEDICPED"), ClaseForm<TfPEDICPED>());
}

void RegistrarModulosVentas()
{
    RegistrarModuloDatos(QStringLiteral("TMDFacturacion"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDFacturacion(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDFacturacionExt"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDFacturacionExt(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDObra"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDObra(AOwner); });
    // The commercial irregularity search posts the movement of a line found without one.
    GanchosComercial().InsertarMovimientoAlbaran = [](const QVariantMap &DatosLinea, const QString &Opciones) {
        // The hook reports failure through its text, so a missing billing module gives an error
        // message and not an exception.
        if (!MDFacturacion)
            return QStringLiteral("Error: Movimiento no registrado. Motivo: ");
        QStringList lineas;
        for (auto it = DatosLinea.cbegin(); it != DatosLinea.cend(); ++it) {
            const QVariant &valor = it.value();
            QString texto = valor.toString();
            // Each value becomes a "name=value" line. Dates go in ISO form, free of regional
            // settings, and numbers in Decimal's own text. Strings stay untouched even when they
            // look like numbers, so a code "0012" keeps its zeros; a null leaves nothing after the
            // equals sign.
            if (valor.typeId() == QMetaType::QDateTime)
                texto = valor.toDateTime().toString(Qt::ISODate);
            else if (const std::optional<Decimal> numero = Decimal::FromVariant(valor);
                     numero && !valor.isNull() && valor.typeId() != QMetaType::QString)
                texto = numero->ToString();
            lineas << it.key() + QLatin1Char('=') + texto;
        }
        return MDFacturacion->InsertarMovimientoAlbaran(TextoDeLineas(lineas), Opciones);
    };
}

} // namespace qvn
