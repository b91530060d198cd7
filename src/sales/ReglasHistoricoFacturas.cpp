/*
 * Decides, from values passed in, what the invoice history allows and which warnings it shows.
 * Control editing crosses two pieces: DigitosContexto turns the invoice's context into digits, and
 * ControlEditable looks for them in a control's tag, taken from TagsControlesHistorico. For
 * receipts, the table name that TablaEfectosFactura gives selects the situations that AvisosEfecto
 * accepts. The warning functions gather every failed check instead of stopping at the first. The
 * only shared state that can change is ProgramaObrasForzado.
 */
#include "ReglasHistoricoFacturas.h"

#include "SentenciasVentas.h"

#include <genew/data/FuncionesSistema.h>

#include <QDateTime>
#include <QRegularExpression>

namespace qvn {

QString DigitosContexto(const TContextoHistorico &Contexto)
{
    const bool gipuzkoa = Contexto.OrganismoTributario == u"Gipuzkoa";
    QString digitos;
    if (!Contexto.TieneTicketBAI)
        digitos += Contexto.Provisional ? u'2' : u'1';
    else {
        // Gipuzkoa adds a second digit and keeps the first: an issued invoice gives "35" there and
        // "3" elsewhere, a provisional one "46" or "4". Without TicketBAI the tax body isn't
        // looked at.
        digitos += Contexto.Provisional ? u'4' : u'3';
        if (gipuzkoa)
            digitos += Contexto.Provisional ? u'6' : u'5';
    }
    return digitos;
}

// Each tag is a set of digits, not a number. 12456 lacks 3, so it closes the address and tax
// identifier on an issued TicketBAI invoice outside Gipuzkoa, where 5 opens them. 1234 is open in
// every context, 124 is closed on every issued TicketBAI invoice, and 13 opens the grid on issued
// invoices only.
const QList<QPair<int, QStringList>> &TagsControlesHistorico()
{
    static const QList<QPair<int, QStringList>> tags{
        {12456,
         {"EditDireccion", "EditCodigoPostal", "EditPoblacion", "EditProvincia", "EditCIF", "EditPais",
          "EditCodigoPais"}},
        {1234,
         {"EditOrigen",
          "EditCodigoAgrupacion",
          "EditCodigoAgente",
          "EditFacturaContabilizada",
          "EditFacturaContabilizadaComisiones",
          "EditEnviadaEMail",
          "EditTipoFacturaRectificativa",
          "EditClaveTipoFactura",
          "EditCodigoResponsableCuenta",
          "EditCausaExencion",
          "EditCausaBaseNoSujeta",
          "EditFechaInicioPeriodo",
          "EditFechaFinalPeriodo",
          "EditCodigoEntidad",
          "EditCodigoSucursal",
          "EditDigitosControl",
          "EditNumeroCuenta",
          "EditCodigoFPago",
          "EditCodigoIBAN",
          "EditCodigoSWIFT",
          "EditSituacionTBAI",
          "EditClaveRegimenIVA",
          "EditSituacionSDH",
          "EditClaveRegimenIVA2"}},
        {124,
         {"EditRazonSocial", "EditNombre", "EditEmpresaContable", "EditAnticipo", "cbEsFacturaTerceros",
          "EditNumeroFacturaAuxiliar", "EditNumeroFacturaRectificada", "EditFacturaAnulada", "EditVentanillaUnicaIVA",
          "EditCambio", "EditCodigoMoneda"}},
        {13, {"DBGrid1"}},
    };
    return tags;
}

bool ControlEditable(int Tag, const TContextoHistorico &Contexto)
{
    // One shared digit is enough: tag 124 with context "46" is editable through the 4, and with
    // "35" it is not.
    const QString tag = QString::number(Tag);
    for (const QChar digito : DigitosContexto(Contexto))
        if (Tag != 0 && tag.contains(digito))
            return true;
    return false;
}

bool OfreceZuzendu(const TContextoHistorico &Contexto, const QString &SituacionTBAI)
{
    if (!Contexto.TieneTicketBAI ||
        !(Contexto.OrganismoTributario.contains(u"Gipuzkoa") || Contexto.OrganismoTributario.contains(u"Araba")))
        return false;
    // Any situation other than these counts as sent, so a new situation value would offer
    // "Zuzendu" unless it is excluded here.
    return !SituacionTBAI.isEmpty() && SituacionTBAI != u"Pendiente" && SituacionTBAI != u"Anulado-Correcto";
}

bool EsProgramaObras()
{
    // A forced value wins both ways, false as well as true; only when it is unset is the running
    // program asked.
    return ProgramaObrasForzado ? *ProgramaObrasForzado : EsAplicacion(NombreProgramaObras);
}

bool EliminacionPermitida(bool TieneServicioTributario, const QString &EsFacturaTerceros, const QString &FuncionSerie,
                          qint64 NumeroFacturaAnterior)
{
    if (!TieneServicioTributario)
        return true;
    const bool fueraCadena = EsFacturaTerceros == u"SI" || FuncionSerie == u"Facturas Proforma" ||
                             FuncionSerie == u"Facturas sin Encadenamiento";
    // Both conditions are needed: a proforma invoice with a previous invoice number of 15 can't be
    // deleted.
    return fueraCadena && NumeroFacturaAnterior == 0;
}

QString TablaEfectosFactura(const Decimal &TotalFactura, const QString &GestionEfectosNegativos)
{
    // A total of zero isn't negative and goes to COBRO.
    return TotalFactura.Sign() < 0 && GestionEfectosNegativos == u"SI" ? QStringLiteral("PAGO")
                                                                       : QStringLiteral("COBRO");
}

int NumeroOrdenPago(int Contador)
{
    // 7 becomes 107, while 100 and 250 stay as they are.
    return Contador < 100 ? Contador + 100 : Contador;
}

QStringList SituacionesEfecto(const QString &Tabla)
{
    // Any table name other than "PAGO" gets the COBRO situations.
    if (Tabla == u"PAGO")
        return {QStringLiteral("Pendiente Aceptar"), QStringLiteral("Iniciativa Propia"),
                QStringLiteral("Iniciativa Proveedor")};
    return {QStringLiteral("Pendiente Aceptar"), QStringLiteral("No Remesable"), QStringLiteral("Remesable")};
}

QString ListaFacturasRectificadas(const QString &Lista)
{
    QString lista = Lista;
    // Blanks go first, since "12, ,13" only shows its doubled comma once they are gone. The
    // replacement repeats because one pass over ",,,," still leaves ",,". "12, ,13,," ends as
    // "12,13", and a lone comma as an empty list.
    lista.remove(QRegularExpression(QStringLiteral("\\s")));
    while (lista.contains(QLatin1String(",,")))
        lista.replace(QLatin1String(",,"), QLatin1String(","));
    if (lista.endsWith(u','))
        lista.chop(1);
    return lista;
}

QStringList AvisosCabeceraFactura(const QVariantMap &Factura, bool TieneTicketBAI, const QString &FuncionSerie)
{
    // A column that isn't in the map reads as empty text, so it counts as not filled in.
    const auto texto = [&Factura](const char *Campo) {
        return Factura.value(QLatin1String(Campo)).toString().trimmed();
    };
    const auto importe = [&Factura](const char *Campo) { return ventas::Importe(Factura.value(QLatin1String(Campo))); };
    QStringList avisos;
    if (texto("EsFacturaTerceros") == u"SI" && texto("NumeroFacturaAuxiliar").isEmpty())
        avisos << QStringLiteral("¡En facturas de terceros debe introducir el Número de Factura Auxiliar!");
    // Says which of the three bases is the non-subject one, 0 being none. With 2, only a non-zero
    // ImporteIVA2 is refused; VAT on bases 1 and 3 is accepted.
    const int noSujeta = texto("NBaseNoSujeta").toInt();
    if ((noSujeta == 1 && !importe("ImporteIVA1").IsZero()) || (noSujeta == 2 && !importe("ImporteIVA2").IsZero()) ||
        (noSujeta == 3 && !importe("ImporteIVA3").IsZero()))
        avisos << QStringLiteral("¡Una Base Imponible No Sujeta no puede llevar IVA!");
    // The list is tidied before the test, so a field holding only blanks and commas doesn't make
    // the invoice a rectifying one.
    if (!ListaFacturasRectificadas(texto("NumeroFacturaRectificada")).isEmpty()) {
        if (texto("TipoFacturaRectificativa").isEmpty())
            avisos << QStringLiteral("¡Debe seleccionar el Tipo de Factura Rectificativa!");
        if (texto("ClaveTipoFactura").isEmpty())
            avisos << QStringLiteral("¡Debe seleccionar la Clave del Tipo de Factura!");
    }
    if (texto("Origen") == u"Intracomunitario SP" && (texto("CausaBaseNoSujeta").isEmpty() || noSujeta == 0))
        avisos << QStringLiteral("¡Con Origen Intracomunitario SP debe asignar una Base No Sujeta y seleccionar "
                                 "alguna Causa de Base No Sujeta!");
    if (TieneTicketBAI) {
        if (texto("EsFacturaTerceros") == u"SI" && FuncionSerie != u"Facturas de Terceros")
            avisos << QStringLiteral("¡No puede declarar una Factura de Terceros en esta serie!");
        if (texto("CausaExencion") == u"E5" && texto("Origen") != u"Intracomunitario")
            avisos << QStringLiteral("¡El valor E5 en la Causa de Exención implica Origen Intracomunitario!");
    }
    return avisos;
}

QStringList AvisosEfecto(const QVariantMap &Efecto, const QString &Tabla, const QString &Campo)
{
    // An empty Campo checks all three columns, as needed before a post; the name of any other
    // column checks nothing and gives no warnings.
    const auto comprobar = [&Campo](const char *Columna) { return Campo.isEmpty() || Campo == QLatin1String(Columna); };
    QStringList avisos;
    // A date left empty reaches the post as the zero date.
    const QDateTime vencimiento = Efecto.value(QStringLiteral("FechaVencimiento")).toDateTime();
    // 30/12/1899 is that zero date, so it and anything earlier are refused along with an invalid
    // date.
    if (comprobar("FechaVencimiento") && (!vencimiento.isValid() || vencimiento.date() <= QDate(1899, 12, 30)))
        avisos << QStringLiteral("¡ Debe introducir la fecha vencimiento !");
    // Only zero is refused; a negative amount passes.
    if (comprobar("Importe") && ventas::Importe(Efecto.value(QStringLiteral("Importe"))).IsZero())
        avisos << QStringLiteral("¡ El importe no puede ser cero !");
    // The text must match exactly and depends on the table: "Remesable" is accepted for COBRO and
    // refused for PAGO.
    if (comprobar("Situacion") &&
        !SituacionesEfecto(Tabla).contains(Efecto.value(QStringLiteral("Situacion")).toString()))
        avisos << QStringLiteral("El dato introducido en el campo Situacion es incorrecto");
    return avisos;
}

} // namespace qvn
