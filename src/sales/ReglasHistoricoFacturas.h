// The rules of the invoice history that need no window: which of its controls
// an issued or provisional invoice lets the user change under each tax regime
// (the tag digits, one table), when "Zuzendu" is offered, which invoices may
// be deleted, where an invoice's receipts live and how a new payable is
// numbered, the rectified-invoice list as stored, and the checks of the
// invoice header and of a receipt before they are posted.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qvn {

// The context a control's tag digits are read in.
struct TContextoHistorico
{
    bool Provisional = false;
    bool TieneTicketBAI = false;
    QString OrganismoTributario;
};

// The digits whose context holds: 1 normal, 2 provisional (both without
// TicketBAI), 3 normal, 4 provisional (both with TicketBAI), 5 normal and 6
// provisional in Gipuzkoa.
QString DigitosContexto(const TContextoHistorico &Contexto);
// The controls of the form and their tags; a control not listed is never editable.
const QList<QPair<int, QStringList>> &TagsControlesHistorico();
// Whether a control of this tag is editable in the context.
bool ControlEditable(int Tag, const TContextoHistorico &Contexto);

// "Zuzendu" is offered (and the tax identifier editable) in Gipuzkoa and
// Araba once the invoice has been sent and not cancelled correctly.
bool OfreceZuzendu(const TContextoHistorico &Contexto, const QString &SituacionTBAI);

// The running program is the suite's works-management program (its
// executable's name holds NombreProgramaObras): the works steps read its
// invoices (FACTROB, LFACTROB). This program never is, unless
// ProgramaObrasForzado says otherwise (tests run the works steps so).
inline const QString NombreProgramaObras = QStringLiteral("ZembroObras");
inline std::optional<bool> ProgramaObrasForzado;
bool EsProgramaObras();

// Under TicketBAI or the invoice-record service only an invoice outside the
// chain may be deleted: on-behalf, proforma or unchained series, and no previous invoice.
bool EliminacionPermitida(bool TieneServicioTributario, const QString &EsFacturaTerceros, const QString &FuncionSerie,
                          qint64 NumeroFacturaAnterior);

// The receipts table of an invoice: "PAGO" for a negative one when negative
// receipts are managed as payables ("SI"), else "COBRO".
QString TablaEfectosFactura(const Decimal &TotalFactura, const QString &GestionEfectosNegativos);
// The order number of a new payable from the table's counter: from 100 on.
int NumeroOrdenPago(int Contador);
// The situations a receipt of that table may take.
QStringList SituacionesEfecto(const QString &Tabla);

// The rectified-invoice list without blanks, doubled commas or a trailing comma.
QString ListaFacturasRectificadas(const QString &Lista);

// The warnings that refuse an invoice header, in the order they are shown;
// TieneTicketBAI adds the on-behalf series and the E5 exemption checks.
QStringList AvisosCabeceraFactura(const QVariantMap &Factura, bool TieneTicketBAI, const QString &FuncionSerie);
// The warnings that refuse a receipt, none when it may be posted; with Campo
// (a grid column left) only that column's.
QStringList AvisosEfecto(const QVariantMap &Efecto, const QString &Tabla, const QString &Campo = {});

} // namespace qvn
