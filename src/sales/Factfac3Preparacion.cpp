// The grouping of the selection into invoices: one header per invoice row
// from its notes and invoiced customer, one copy per selected line, then
// each invoice's bases.
#include "Factfac3.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

// This TipoPortes text counts twice in PrepararCabecera: the header keeps it once one note has
// brought it, and a note's ImportePortes is added only when that note carries it. The comparison
// is exact, so other letter case or a trailing blank makes a different value.
const QString EnFactura = QStringLiteral("En Factura");

// The note's columns an invoice takes as they are; with several notes the last one read wins.
const QStringList &ColumnasCopiadas()
{
    // Each name is both a column read from the ALBARAN row and a field written in TMPFactura, so a
    // column belongs here only if both spell it alike. A name absent from the note's row would
    // pass an invalid QVariant to the field.
    static const QStringList columnas{
        QStringLiteral("Nombre"),
        QStringLiteral("RazonSocial"),
        QStringLiteral("Direccion"),
        QStringLiteral("CodigoPostal"),
        QStringLiteral("Poblacion"),
        QStringLiteral("Provincia"),
        QStringLiteral("Pais"),
        QStringLiteral("CodigoPais"),
        QStringLiteral("CIF"),
        QStringLiteral("CodigoAgente"),
        QStringLiteral("CodigoResponsableCuenta"),
        QStringLiteral("CodigoFPago"),
        QStringLiteral("CodigoAgrupacion"),
        QStringLiteral("CodigoMoneda"),
        QStringLiteral("Cambio"),
        QStringLiteral("DtoPPago"),
        QStringLiteral("RgoFinanciacion"),
        QStringLiteral("DtoComercial"),
        QStringLiteral("DtoEspecial"),
        QStringLiteral("PorcentajeIVAPortes"),
        QStringLiteral("PorcentajeRgoPortes"),
        QStringLiteral("CodigoEntidad"),
        QStringLiteral("CodigoSucursal"),
        QStringLiteral("DigitosControl"),
        QStringLiteral("NumeroCuenta"),
        QStringLiteral("CodigoIBAN"),
        QStringLiteral("CodigoSWIFT"),
        QStringLiteral("PorcentajeRetencionIRPF"),
        QStringLiteral("TipoFacturaRectificativa"),
        QStringLiteral("ClaveTipoFactura"),
        QStringLiteral("EsFacturaTerceros"),
        QStringLiteral("NumeroFacturaAuxiliar"),
    };
    return columnas;
}

// The name and address columns a customer or its invoice address replaces.
const QStringList &ColumnasDireccion()
{
    // CIF stays out because its two sources are treated differently: the customer's goes along
    // with these columns, the invoice address's is taken only when it has one.
    static const QStringList columnas{QStringLiteral("Nombre"),    QStringLiteral("RazonSocial"),
                                      QStringLiteral("Direccion"), QStringLiteral("CodigoPostal"),
                                      QStringLiteral("Poblacion"), QStringLiteral("Provincia"),
                                      QStringLiteral("Pais"),      QStringLiteral("CodigoPais")};
    return columnas;
}

// The customer's invoice address; none while the addresses table is not there.
QVariantMap DireccionFactura(int CodigoCliente)
{
    try {
        // One fixed row counts, the type 'Factura' with code '1'. A customer with other addresses
        // but not that one gives an empty map, which PrepararCabecera reads as no invoice address.
        return bd::Fila(QStringLiteral("SELECT * FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = 'Factura' AND "
                                       "CodigoDireccion = '1'"),
                        {CodigoCliente});
    } catch (const sql::SqlError &error) {
        // A missing table falls through to the empty map below. Any other database error goes on
        // up to PrepararFacturas, which gives up the preparation with its text.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
    }
    return {};
}

// Whole items compared: "A1" is not in "A12,B".
QString AnadirRectificada(const QString &Lista, const QString &Rectificada)
{
    // The commas put round both texts make the search work at the ends of the list too. Adding "B"
    // to "A12,B" finds ",B," in ",A12,B," and returns the list as it was; adding "C" gives
    // "A12,B,C".
    QString resultado = Lista.isEmpty()                                             ? Rectificada
                        : (u',' + Lista + u',').contains(u',' + Rectificada + u',') ? Lista
                                                                                    : Lista + u',' + Rectificada;
    // A note without a rectified number turns "A" into "A,", and the next number then makes
    // "A,,B", which this brings back to "A,B". It repeats because one pass over four commas in a
    // row still leaves two.
    while (resultado.contains(QLatin1String(",,")))
        resultado.replace(QLatin1String(",,"), QLatin1String(","));
    return resultado;
}

// Parses the dates and the time typed for the run. Blanks round the text are ignored, and a text
// that does not fit the format raises an error quoting it, which PrepararFacturas turns into its
// returned message.
QDateTime FechaDe(const QString &Texto, const QString &Formato)
{
    const QDateTime fecha = QDateTime::fromString(Texto.trimmed(), Formato);
    if (!fecha.isValid())
        throw std::runtime_error(QStringLiteral("'%1' no es una fecha válida").arg(Texto).toStdString());
    return fecha;
}

} // namespace

QString TfFACTFAC3::PrepararFacturas(const QString &Opciones)
{
    // Lives until the function returns, so it spans the copying loop, the calculation of the bases
    // and the early returns.
    TEscrituraEnBloque bloque;
    const bool provisional =
        MDFacturacion->Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Provisional"));
    // Holds the invoices whose header was posted here; the last loop calculates bases for these
    // and no others.
    QList<int> facturas;
    Temporal->First();
    while (!Temporal->Eof()) {
        const int factura = Temporal->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger();
        const int albaran = Temporal->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
        const int linea = Temporal->FieldByName(QStringLiteral("Linea"))->AsInteger();
        if (albaran == 0) {
            // These three carry over from one note to the next of the same invoice. Without the
            // reset, "Fecha Primer Albaran" would keep the previous invoice's date, and its "En
            // Factura" would pass to this one.
            fechaTrabajo_ = {};
            horaTrabajo_ = {};
            portesTrabajo_.clear();
            try {
                TMPFactura->Append();
                TMPFactura->FieldByName(QStringLiteral("NumeroFactura"))->SetAsInteger(factura);
                TMPFactura->FieldByName(QStringLiteral("CodigoCliente"))
                    ->SetAsInteger(Temporal->FieldByName(QStringLiteral("CodigoClienteFactura"))->AsInteger());
                TMPFactura->FieldByName(QStringLiteral("ImporteBruto"))->SetAsBCD(Decimal());
                for (const QString &campo : {QStringLiteral("Contabilizada"), QStringLiteral("ContabilizadaComisiones"),
                                             QStringLiteral("EnviadaEMail"), QStringLiteral("Anticipo")})
                    TMPFactura->FieldByName(campo)->SetAsString(QStringLiteral("NO"));
                TMPFactura->FieldByName(QStringLiteral("EmpresaContable"))->SetAsInteger(EmpresaContable);
                TMPFactura->Post();
                facturas << factura;
            } catch (const std::exception &error) {
                MensajeAviso(QStringLiteral("¡La factura ") + QString::number(factura) +
                             QStringLiteral(" no ha podido ser grabada!. ") +
                             QStringLiteral("Asegúrese de que no hay otro proceso de facturación activo. ") +
                             QStringLiteral("Motivo: ") + TextoExcepcion(error));
                TMPFactura->Cancel();
                // This leaves the whole loop, not just the row: no further rows are read, but the
                // invoices already posted still go on to have their bases calculated.
                break;
            }
        } else if (linea != 0) {
            const QVariantMap fila = bd::Fila(
                QStringLiteral("SELECT * FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"), {albaran, linea});
            // A selected line that is no longer in LALBARAN is passed over without a message.
            if (!fila.isEmpty()) {
                try {
                    TMPLAlbaran->Append();
                    // Copies by field name, so a field of TMPLAlbaran that LALBARAN lacks keeps
                    // what Append gave it.
                    for (TField *campo : TMPLAlbaran->FieldList())
                        if (fila.contains(campo->FieldName()))
                            campo->SetValue(fila.value(campo->FieldName()));
                    // Has to follow the copy, which would otherwise put the line's stored number
                    // back over the new one. The mode decides the column, and the other one keeps
                    // the value copied from the line.
                    TMPLAlbaran
                        ->FieldByName(provisional ? QStringLiteral("NumeroFacturaProvisional")
                                                  : QStringLiteral("NumeroFactura"))
                        ->SetAsInteger(factura);
                    TMPLAlbaran->Post();
                } catch (const std::exception &error) {
                    MensajeAviso(QStringLiteral("¡El albarán ") + QString::number(albaran) +
                                 QStringLiteral(" no ha podido ser marcado con la factura ") +
                                 QString::number(factura) + QStringLiteral("! ") + QStringLiteral("Motivo: ") +
                                 TextoExcepcion(error));
                    // Unlike a failed header, a failed line is dropped alone and the loop goes on
                    // with the next row.
                    TMPLAlbaran->Cancel();
                }
            }
        } else {
            // A header that cannot be completed would go out without name, date or freight.
            try {
                PrepararCabecera(albaran);
            } catch (const std::exception &error) {
                // The error may come before the header is put in edit, as when reading the note
                // fails, or in the middle of it; there is something to cancel only in the second
                // case.
                if (TMPFactura->State() != TDataSetState::dsBrowse)
                    TMPFactura->Cancel();
                return QStringLiteral("Error: No se ha podido preparar la factura ") + QString::number(factura) +
                       QStringLiteral(" con el albarán ") + QString::number(albaran) + QStringLiteral(". Motivo: ") +
                       TextoExcepcion(error);
            }
        }
        Temporal->Next();
    }

    const bool incluido = ModalidadIVASerieFacturacion == u"IVA Incluido";
    for (int factura : std::as_const(facturas)) {
        // The calculation is given the options but no invoice number, so TMPFactura has to stand
        // on the invoice before the call.
        if (!TMPFactura->FindKey({factura}))
            continue;
        const QString error =
            incluido ? CalcularBasesImponiblesIVAIncluido(Opciones) : CalcularBasesImponibles(Opciones);
        // The first invoice with an error ends the run, and those after it are left without bases.
        if (!error.isEmpty())
            return error;
    }
    return {};
}

// Runs once for each note of an invoice, over the same header. Copied columns are overwritten,
// amounts are added to what earlier notes left, and date and freight follow the working members.
// An error leaves TMPFactura in edit, and the caller cancels it.
void TfFACTFAC3::PrepararCabecera(int NumeroAlbaran)
{
    const int factura = Temporal->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger();
    const QVariantMap nota = bd::Fila(QStringLiteral("SELECT * FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran});
    // A note that is gone, or an invoice without a header, changes nothing and raises no error.
    if (nota.isEmpty() || !TMPFactura->FindKey({factura}))
        return;
    const auto campo = [this](const QString &Nombre) { return TMPFactura->FieldByName(Nombre); };
    const auto nota_ = [&nota](const QString &Nombre) { return nota.value(Nombre); };
    TMPFactura->Edit();

    // The invoice's working date and time, by the invoicing date mode.
    const QDateTime fechaNota = nota_(QStringLiteral("Fecha")).toDateTime();
    const QDateTime horaNota = nota_(QStringLiteral("Hora")).toDateTime();
    // First and last do not mean the same kind of thing here. With notes read in the order 3, 10
    // and 7 May, "Fecha Primer Albaran" keeps the 3rd because it was read first, "Fecha Ultimo
    // Albaran" takes the 10th as the latest date, and "Fecha Albaran" ends on the 7th, the last
    // read.
    if (FechaFacturacion == u"Fecha Albaran" ||
        (FechaFacturacion == u"Fecha Primer Albaran" && !fechaTrabajo_.isValid()) ||
        (FechaFacturacion == u"Fecha Ultimo Albaran" && (!fechaTrabajo_.isValid() || fechaNota > fechaTrabajo_))) {
        fechaTrabajo_ = fechaNota;
        // Reached with a typed date. The two modes are excluded by name because their condition
        // above fails from some note on, and their names would then be parsed as a date and raise
        // an error.
        horaTrabajo_ = horaNota;
    } else if (FechaFacturacion != u"Fecha Primer Albaran" && FechaFacturacion != u"Fecha Ultimo Albaran") {
        fechaTrabajo_ = FechaDe(FechaFacturacion, QStringLiteral("dd/MM/yyyy"));
        // 30 December 1899 is day zero of a TDateTime, so the value stands for a time of day
        // alone. An empty time means midnight.
        horaTrabajo_ =
            QDateTime(QDate(1899, 12, 30), HoraFacturacion.trimmed().isEmpty()
                                               ? QTime(0, 0)
                                               : FechaDe(HoraFacturacion, QStringLiteral("HH:mm:ss")).time());
    }
    campo(QStringLiteral("Fecha"))->SetAsDateTime(fechaTrabajo_);
    campo(QStringLiteral("Hora"))->SetAsDateTime(horaTrabajo_);

    for (const QString &columna : ColumnasCopiadas())
        campo(columna)->SetValue(nota_(columna));
    // "En Factura" once any note has it.
    if (portesTrabajo_ != EnFactura)
        portesTrabajo_ = nota_(QStringLiteral("TipoPortes")).toString();
    campo(QStringLiteral("TipoPortes"))->SetAsString(portesTrabajo_);

    // Must come after the column copy, since CodigoMoneda is one of the columns copied: the
    // amounts are rounded to the decimals of this note's currency.
    const int decimales = ModuloDatos->DecimalesMoneda(campo(QStringLiteral("CodigoMoneda"))->AsInteger());
    // Adds to the amount already in the header, so with a first note of 10.00 and a second of 2.50
    // the field ends at 12.50.
    const auto sumar = [&](const QString &Columna, const Decimal &Valor) {
        campo(Columna)->SetAsBCD(RedondearDecimales(decimales, campo(Columna)->AsBCD() + Valor));
    };
    sumar(QStringLiteral("ImporteEmbalaje"), Importe(nota_(QStringLiteral("ImporteEmbalaje"))));
    // The test is on this note's own freight type, not the header's, so one note with "En Factura"
    // does not bring in the freight of the others.
    if (nota_(QStringLiteral("TipoPortes")).toString() == EnFactura)
        sumar(QStringLiteral("ImportePortes"), Importe(nota_(QStringLiteral("ImportePortes"))));
    sumar(QStringLiteral("Seguros"), Importe(nota_(QStringLiteral("Seguros"))));
    sumar(QStringLiteral("Fletes"), Importe(nota_(QStringLiteral("Fletes"))));
    sumar(QStringLiteral("ImporteAnticipo"), Importe(nota_(QStringLiteral("ImporteAnticipo"))) +
                                                 MDFacturacion->ImporteMovimientosAnticipoTPV(NumeroAlbaran));

    // The header's own text is the list that grows: each note adds its number to what the earlier
    // ones left there.
    campo(QStringLiteral("NumeroFacturaRectificada"))
        ->SetAsString(AnadirRectificada(campo(QStringLiteral("NumeroFacturaRectificada"))->AsString(),
                                        nota_(QStringLiteral("NumeroFacturaRectificada")).toString()));

    const int clienteFactura = Temporal->FieldByName(QStringLiteral("CodigoClienteFactura"))->AsInteger();
    const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {clienteFactura});
    // If the invoiced customer is not found, the name, address and CIF copied from the note stay,
    // and the invoice address is not looked for.
    if (!cliente.isEmpty()) {
        // The note's own name and address stay only for its own customer without a delivery address.
        const bool propia = nota_(QStringLiteral("CodigoDireccionEnvio")).toString().trimmed().isEmpty() &&
                            clienteFactura == Temporal->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
        // The customer's columns replace the note's even when they are empty, as nothing is tested
        // here; an empty CIF is tried again just below.
        if (!propia)
            for (const QString &columna : ColumnasDireccion() + QStringList{QStringLiteral("CIF")})
                campo(columna)->SetValue(cliente.value(columna));
        if (campo(QStringLiteral("CIF"))->AsString().isEmpty())
            campo(QStringLiteral("CIF"))->SetValue(cliente.value(QStringLiteral("CIF")));
        campo(QStringLiteral("Origen"))->SetValue(cliente.value(QStringLiteral("Origen")));
        // Comes last, so the invoice address wins over both the note and the customer.
        const QVariantMap direccion = DireccionFactura(clienteFactura);
        if (!direccion.isEmpty()) {
            for (const QString &columna : ColumnasDireccion())
                campo(columna)->SetValue(direccion.value(columna));
            if (!direccion.value(QStringLiteral("CIF")).toString().isEmpty())
                campo(QStringLiteral("CIF"))->SetValue(direccion.value(QStringLiteral("CIF")));
        }
    }

    // A typed start makes the typed end necessary too: an empty FechaFinalPeriodo would fail in
    // FechaDe and stop the preparation.
    if (!FechaInicioPeriodo.isEmpty()) {
        campo(QStringLiteral("FechaInicioPeriodo"))
            ->SetAsDateTime(FechaDe(FechaInicioPeriodo, QStringLiteral("dd/MM/yyyy")));
        campo(QStringLiteral("FechaFinalPeriodo"))
            ->SetAsDateTime(FechaDe(FechaFinalPeriodo, QStringLiteral("dd/MM/yyyy")));
    } else {
        campo(QStringLiteral("FechaInicioPeriodo"))->SetAsDateTime(fechaNota);
        campo(QStringLiteral("FechaFinalPeriodo"))->SetAsDateTime(fechaNota);
    }
    TMPFactura->Post();
}

} // namespace qvn
