/*
 * Fills a document header from the customer's CLIENTE row, field by field, looking up the shipping
 * address, freight taxes and exchange rate on the way. The order of the writes counts: the
 * customer's own name and address go in first, and shipping address 1 then replaces them. A
 * customer that does not exist ends the work before a field is touched.
 */
#include "DefectosCliente.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <functional>

namespace qvn {

namespace {

// A column the row lacks gives an invalid value, not an error, so a misspelt name would simply
// read as empty.
QVariant Valor(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromUtf8(Columna));
}

} // namespace

bool AsignarDefectosCliente(TDataSet *Cabecera, int CodigoCliente, int FormaPagoSerie, const QString &ModalidadIVASerie,
                            const QString &TituloAviso, bool Silencioso)
{
    const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    if (cliente.isEmpty()) {
        if (!Silencioso)
            MensajeAviso(QStringLiteral("¡ No existe el cliente !"));
        return false;
    }
    // Silencioso does not reach this notice; it only holds back the message about a missing
    // customer.
    MostrarAviso(TituloAviso, Valor(cliente, "TextoAviso").toString());
    // Only the columns this kind of header has.
    const auto asignar = [&](const char *Campo, const QVariant &Dato) {
        if (TField *F = Cabecera->FindField(QString::fromUtf8(Campo)))
            F->SetValue(Dato);
    };
    const auto copiar = [&](const char *Campo) { asignar(Campo, Valor(cliente, Campo)); };
    for (const char *campo : {"DtoComercial", "DtoPPago", "RgoFinanciacion", "CodigoTransporte", "CodigoReexpedidor"})
        copiar(campo);
    // A series value of 0 means it sets no payment method, and the customer's applies.
    if (FormaPagoSerie != 0)
        asignar("CodigoFPago", FormaPagoSerie);
    else
        copiar("CodigoFPago");
    for (const char *campo : {"CodigoAgente", "CodigoResponsableCuenta", "Nombre", "RazonSocial", "Direccion",
                              "CodigoPostal", "Poblacion", "Provincia", "Pais"})
        copiar(campo);

    // The lowest shipping address is copied only when it is address 1.
    const QVariantMap envio = bd::Fila(
        QStringLiteral("SELECT MIN(CodigoDireccion) AS Codigo FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = ?"),
        {CodigoCliente, QStringLiteral("Envio")});
    // MIN without matching rows gives null, read here as empty text, and the header's address code
    // is cleared. If the lowest code is 2, neither branch runs: the header keeps its address code
    // and the customer's own name and address.
    const QString direccion = Valor(envio, "Codigo").toString().trimmed();
    if (direccion.isEmpty())
        asignar("CodigoDireccionEnvio", QVariant());
    else if (direccion.toInt() == 1) {
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT * FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = ? AND "
                                    "CodigoDireccion = ?"),
                     {CodigoCliente, QStringLiteral("Envio"), direccion});
        asignar("CodigoDireccionEnvio", direccion);
        // Has to come after the customer's own data was copied, or that copy would overwrite the
        // shipping address.
        for (const char *campo :
             {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais"})
            asignar(campo, Valor(fila, campo));
    }

    copiar("CIF");
    copiar("PersonaContacto");
    // Customers without freight terms take those of the general parameters. The default freight
    // amount further down depends on the customer's own terms, not on this fallback.
    QString portes = Valor(cliente, "TipoPortes").toString().trimmed();
    if (portes.isEmpty() && ModuloDatos)
        portes = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
    asignar("TipoPortes", portes);
    if (Valor(cliente, "TipoPortes").toString().trimmed() == u"En Factura")
        asignar("ImportePortes", Valor(cliente, "ImportePortesPorDefecto"));
    copiar("Incoterms");
    copiar("Reexpedidor");
    if (MDAlmacen) {
        // The rates depend on both the customer and the series' VAT mode. Without MDAlmacen the
        // header's rates stay as they were.
        asignar("PorcentajeIVAPortes", MDAlmacen->PorcentajeIVAPortes(CodigoCliente, ModalidadIVASerie).ToVariant());
        asignar("PorcentajeRgoPortes", MDAlmacen->PorcentajeRgoPortes(CodigoCliente, ModalidadIVASerie).ToVariant());
    }
    copiar("CodigoMoneda");
    const QVariant cambio = Valor(bd::Fila(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                           {Valor(cliente, "CodigoMoneda").toInt()}),
                                  "Cambio");
    // An unknown currency or a null rate gives 1, which leaves amounts unchanged when converted.
    asignar("Cambio", cambio.isValid() && !cambio.isNull() ? cambio : QVariant(1));
    return true;
}

} // namespace qvn
