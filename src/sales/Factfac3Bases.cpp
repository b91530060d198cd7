// The prepared invoice's bases: its line copies, its notes' freight and its
// header percentages handed to the one tax-base calculation of the sales
// documents, and the answer written back on the invoice row with its
// exemption causes.
#include "Factfac3.h"

#include "CausasExencion.h"
#include "Factfac3Interno.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <documentos/BasesImponibles.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>

namespace qvn {

using namespace ventas;
using namespace facturacion;

namespace {

// The delivery notes of the invoice in the selection.
QList<int> AlbaranesFactura(const QString &Seleccion, int NumeroFactura)
{
    // The selection also holds rows that are not note headings. Linea = 0 keeps one row per note
    // instead of one per line, and NumeroAlbaran <> 0 drops the rows that belong to no note. The
    // ORDER BY starts with the same columns as the line query in CalcularBases, so notes and lines
    // reach the calculation in one order.
    QList<int> albaranes;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT NumeroAlbaran FROM ") + Seleccion +
                       QStringLiteral(" WHERE ControlDeshacer = '*' AND NumeroFactura = ? AND NumeroAlbaran <> 0 "
                                      "AND Linea = 0 ORDER BY CodigoCliente, SuPedido, NumeroAlbaran"),
                   {NumeroFactura}, ConexionDatabaseGeneral))
        albaranes << fila.value(QStringLiteral("NumeroAlbaran")).toInt();
    return albaranes;
}

// Text for the error message only: 21 with a surcharge of 5.2 reads 21/5.2.
QString Combinacion(const TSlotBase &Slot)
{
    return Slot.PorcentajeIVA.Normalized().ToString() + u'/' + Slot.PorcentajeRgo.Normalized().ToString();
}

} // namespace

// For amounts without VAT. This entry also stores the IRPF withholding, which the VAT-included one
// leaves alone.
QString TfFACTFAC3::CalcularBasesImponibles(const QString &Opciones)
{
    return CalcularBases(Opciones, false);
}

// For amounts that already include VAT; the flag reaches the calculation as IVAIncluido.
QString TfFACTFAC3::CalcularBasesImponiblesIVAIncluido(const QString &Opciones)
{
    return CalcularBases(Opciones, true);
}

// Works on whichever TMPFactura row is current, so the caller positions it first. It gathers
// lines, freight and parameters, runs the calculation and posts the row. An empty answer means
// success; a failure inside the try block comes back as "Error:" text and leaves the row out of
// edit mode.
QString TfFACTFAC3::CalcularBases(const QString &Opciones, bool IVAIncluido)
{
    const auto campo = [this](const QString &Nombre) { return TMPFactura->FieldByName(Nombre); };
    // Read before the try block because the catch needs the number for its message.
    const int factura = campo(QStringLiteral("NumeroFactura"))->AsInteger();
    try {
        TDocumentoBases documento;
        documento.DtoComercial = campo(QStringLiteral("DtoComercial"))->AsBCD();
        documento.DtoEspecial = campo(QStringLiteral("DtoEspecial"))->AsBCD();
        documento.DtoPPago = campo(QStringLiteral("DtoPPago"))->AsBCD();
        documento.RgoFinanciacion = campo(QStringLiteral("RgoFinanciacion"))->AsBCD();
        documento.PorcentajeRetencionIRPF = campo(QStringLiteral("PorcentajeRetencionIRPF"))->AsBCD();
        // The selection's lines in its order, each through its copy.
        const QString columna =
            MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Provisional"))
                ? QStringLiteral("NumeroFacturaProvisional")
                : QStringLiteral("NumeroFactura");
        // The selection decides which lines belong to the invoice and their order; the copies
        // supply amounts and percentages. The planned number sits in one of two columns of the
        // copies, chosen by the ModalidadFacturacion parameter and not by Opciones, so the join
        // must use the column the grouping filled. Linea <> 0 leaves out the heading rows.
        for (const QVariantMap &linea : bd::Filas(
                 QStringLiteral("SELECT l.Linea, l.Importe, l.PorcentajeIVA, l.PorcentajeRgo FROM ") +
                     Temporal->TableName() + QStringLiteral(" t JOIN ") + TMPLAlbaran->TableName() +
                     QStringLiteral(" l ON l.NumeroAlbaran = t.NumeroAlbaran AND l.Linea = t.Linea AND l.") + columna +
                     QStringLiteral(" = t.NumeroFactura WHERE t.ControlDeshacer = '*' AND t.NumeroFactura = ? AND "
                                    "t.Linea <> 0 ORDER BY t.CodigoCliente, t.SuPedido, t.NumeroAlbaran, t.Linea"),
                 {factura}, ConexionDatabaseGeneral))
            documento.Lineas.append({linea.value(QStringLiteral("Linea")).toInt(),
                                     Importe(linea.value(QStringLiteral("Importe"))),
                                     Importe(linea.value(QStringLiteral("PorcentajeIVA"))),
                                     Importe(linea.value(QStringLiteral("PorcentajeRgo")))});
        // Freight, packing, insurance and carriage belong to the note and not to its lines, so
        // they are read once per note from ALBARAN itself.
        const QList<int> albaranes = AlbaranesFactura(Temporal->TableName(), factura);
        for (int albaran : albaranes) {
            const QVariantMap nota =
                bd::Fila(QStringLiteral("SELECT TipoPortes, ImportePortes, ImporteEmbalaje, Seguros, "
                                        "Fletes, PorcentajeIVAPortes, PorcentajeRgoPortes FROM "
                                        "ALBARAN WHERE NumeroAlbaran = ?"),
                         {albaran});
            // A note that is not found adds no freight entry; its lines, already taken from the
            // copies, still count.
            if (!nota.isEmpty())
                documento.Portes.append({nota.value(QStringLiteral("TipoPortes")).toString(),
                                         Importe(nota.value(QStringLiteral("ImportePortes"))),
                                         Importe(nota.value(QStringLiteral("ImporteEmbalaje"))),
                                         Importe(nota.value(QStringLiteral("Seguros"))),
                                         Importe(nota.value(QStringLiteral("Fletes"))),
                                         Importe(nota.value(QStringLiteral("PorcentajeIVAPortes"))),
                                         Importe(nota.value(QStringLiteral("PorcentajeRgoPortes")))});
        }

        TParametrosBases parametros;
        parametros.IncluirPortesEnDtosVenta =
            ModuloDatos->CampoParamGenerales(QStringLiteral("IncluirPortesEnDtosVenta"));
        parametros.DtosCascadaVenta = ModuloDatos->CampoParamGenerales(QStringLiteral("DtosCascadaVenta"));
        parametros.IVARgoFinanciacionVenta =
            ModuloDatos->CampoParamGenerales(QStringLiteral("IVARgoFinanciacionVenta"));
        parametros.TieneImpuestoEcologico = MDFacturacion->Parametro(QStringLiteral("TieneImpuestoEcologico"));
        parametros.IVAIncluido = IVAIncluido;
        // The number of decimals follows the invoice's own currency, so CodigoMoneda must be set
        // on the row before the bases are calculated.
        parametros.Decimales = ModuloDatos->DecimalesMoneda(campo(QStringLiteral("CodigoMoneda"))->AsInteger());
        // The qualification is needed: inside the class, the plain name finds the member function
        // of the same name and hides the free one.
        const TBasesImponibles bases = ::qvn::CalcularBasesImponibles(documento, parametros);

        // An invoice stores three combinations: a fourth would leave its base out of the invoice.
        if (bases.Slots.size() > 3) {
            // Returning here, ahead of Edit, leaves the row exactly as it was. The message lists
            // each combination, for example 21/0, 10/0, 4/0, 0/0.
            QStringList combinaciones;
            for (const TSlotBase &slot : bases.Slots)
                combinaciones << Combinacion(slot);
            return QStringLiteral("Error: La factura ") + QString::number(factura) +
                   QStringLiteral(" tiene más de tres combinaciones de IVA y recargo (") +
                   combinaciones.join(QStringLiteral(", ")) + QStringLiteral(") y no se puede registrar.");
        }

        // From here to Post the row is in edit mode; an exception in between is undone by the
        // Cancel in the catch.
        TMPFactura->Edit();
        // Adds to what the row already holds, unlike the plain assignments further down. A gross
        // amount of 0 plus 150 gives 150, but a second pass over the same row would give 300, so
        // these five columns count on being calculated once per prepared row.
        const auto sumar = [&](const QString &Columna, const Decimal &Valor) {
            campo(Columna)->SetAsBCD(campo(Columna)->AsBCD() + Valor);
        };
        sumar(QStringLiteral("ImporteBruto"), bases.ImporteBruto);
        sumar(QStringLiteral("ImporteDtoComercial"), bases.ImporteDtoComercial);
        sumar(QStringLiteral("ImporteDtoEspecial"), bases.ImporteDtoEspecial);
        sumar(QStringLiteral("ImporteDtoPPago"), bases.ImporteDtoPPago);
        sumar(QStringLiteral("ImporteRgoFinanciacion"), bases.ImporteRgoFinanciacion);
        // The row has three numbered sets of columns. Percentages are written only for
        // combinations in use, while bases and taxes are written for all three: with two
        // combinations, PorcentajeIVA3 keeps its value and BaseImponible3 is overwritten.
        for (int j = 0; j < 3; ++j) {
            const QString n = QString::number(j + 1);
            if (j < bases.Slots.size()) {
                campo(QStringLiteral("PorcentajeIVA") + n)->SetAsBCD(bases.PorcentajeIVA[j]);
                campo(QStringLiteral("PorcentajeRgo") + n)->SetAsBCD(bases.PorcentajeRgo[j]);
            }
            campo(QStringLiteral("BaseImponible") + n)->SetAsBCD(bases.BaseImponible[j]);
            campo(QStringLiteral("ImporteIVA") + n)->SetAsBCD(bases.ImporteIVA[j]);
            campo(QStringLiteral("ImporteRgo") + n)->SetAsBCD(bases.ImporteRgo[j]);
        }
        if (!IVAIncluido)
            campo(QStringLiteral("ImporteRetencionIRPF"))->SetAsBCD(bases.ImporteRetencionIRPF);
        campo(QStringLiteral("TotalFactura"))->SetAsBCD(bases.TotalFactura);
        // A notice is shown to the user but does not stop the invoice.
        if (!bases.Aviso.isEmpty())
            MensajeAviso(bases.Aviso);
        // Must come after the bases, which it reads back from the row, and before Post, because it
        // sets fields of the same edit.
        AsignarCausasExencion(Opciones);
        TMPFactura->Post();
        return {};
    } catch (const std::exception &error) {
        // A failure while reading the inputs finds the row still in browse mode, with nothing to
        // cancel; a later one drops the half-written amounts.
        if (TMPFactura->State() != TDataSetState::dsBrowse)
            TMPFactura->Cancel();
        return QStringLiteral("Error: No se han podido calcular las bases de la factura ") + QString::number(factura) +
               QStringLiteral(". Motivo: ") + TextoExcepcion(error);
    }
}

// Expects the current row to be in edit mode with its bases and VAT amounts already set. It
// collects what the exemption rules need, lets the free function of the same name decide, and
// writes the three cause columns back without posting.
void TfFACTFAC3::AsignarCausasExencion(const QString &Opciones)
{
    const auto campo = [this](const QString &Nombre) { return TMPFactura->FieldByName(Nombre); };
    TFacturaExencion factura;
    factura.Origen = campo(QStringLiteral("Origen"))->AsString();
    factura.ClaveTipoFactura = campo(QStringLiteral("ClaveTipoFactura"))->AsString();
    for (int j = 0; j < 3; ++j) {
        factura.BaseImponible[j] = campo(QStringLiteral("BaseImponible") + QString::number(j + 1))->AsBCD();
        factura.ImporteIVA[j] = campo(QStringLiteral("ImporteIVA") + QString::number(j + 1))->AsBCD();
    }
    factura.FacturacionAutomatica = Opciones.contains(QLatin1String("FacturacionAutomatica"));
    // The date of the latest note is looked up only for a national invoice of the automatic run;
    // in other cases FechaUltimoAlbaran keeps its default.
    if (factura.FacturacionAutomatica && factura.Origen == u"Nacional") {
        QStringList numeros;
        for (int albaran : AlbaranesFactura(Temporal->TableName(), campo(QStringLiteral("NumeroFactura"))->AsInteger()))
            numeros << QString::number(albaran);
        // Without notes the list would be empty and IN () is not valid SQL.
        if (!numeros.isEmpty())
            factura.FechaUltimoAlbaran =
                bd::Fila(QStringLiteral("SELECT MAX(Fecha) AS Fecha FROM ALBARAN WHERE NumeroAlbaran IN (") +
                         numeros.join(u',') + u')')
                    .value(QStringLiteral("Fecha"))
                    .toDateTime()
                    .date();
    }
    // The causes start from the row's present values, so the rules see what was set earlier, and
    // the same object brings the result back.
    TCausasExencion causas{campo(QStringLiteral("CausaBaseNoSujeta"))->AsString(),
                           campo(QStringLiteral("NBaseNoSujeta"))->AsInteger(),
                           campo(QStringLiteral("CausaExencion"))->AsString()};
    ::qvn::AsignarCausasExencion(factura, causas);
    campo(QStringLiteral("CausaBaseNoSujeta"))->SetAsString(causas.CausaBaseNoSujeta);
    campo(QStringLiteral("NBaseNoSujeta"))->SetAsInteger(causas.NBaseNoSujeta);
    campo(QStringLiteral("CausaExencion"))->SetAsString(causas.CausaExencion);
}

} // namespace qvn
