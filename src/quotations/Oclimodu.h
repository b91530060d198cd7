// The customer-quotations data module (global instance MDOfertas): the home
// of PARAOCLI and of the rules the quotation forms, the queries, customer
// order entry, the visits and the customer master share: a quotation's
// totals, its global state derived from its lines, a line put back to
// "Ofertada", a customer's last and next visit, the number of a new
// quotation, its mailing as a PDF and the history of a quotation's revisions. The query window
// the history opens is reached through a hook its module installs.
#pragma once

#include "TotalesOferta.h"

#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>

#include <functional>
#include <optional>

namespace qvn {

class TQVNTable;

// The states of a quotation line and of a whole quotation.
namespace EstadoOferta {
inline const QString Solicitada = QStringLiteral("Solicitada");
inline const QString Ofertada = QStringLiteral("Ofertada");
inline const QString Aceptada = QStringLiteral("Aceptada");
inline const QString Denegada = QStringLiteral("Denegada");
inline const QString Sustituida = QStringLiteral("Sustituida");
inline const QString Resuelta = QStringLiteral("Resuelta");
} // namespace EstadoOferta

// The origin quotation of a chain and the dates the query starts from.
struct THistorialRevisiones
{
    int NumeroOfertaOrigen = 0;
    TDateTime FechaOferta;
    TDateTime FechaSolicitud;
    QString Opciones; // "Show,Tag1", "Show,Tag2" or empty
};

class TMDOfertas : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDOfertas(TComponent *AOwner = nullptr);
    ~TMDOfertas() override;

    // Members of other modules these rules call; an empty one does nothing.
    struct TGanchos
    {
        // Opens the quotations query on an origin quotation and its revisions.
        std::function<void(const THistorialRevisiones &Historial)> AbrirHistorialRevisiones;
        // The unit cost of a line's auxiliary route (document "quotation/line")
        // for a quantity; empty while the routes are not built.
        std::function<std::optional<Decimal>(const QString &Documento, const Decimal &Cantidad)> PrecioCostoUnitario;
        // Launches the manufacturing order of an order line: its number, 0 when none was launched.
        std::function<int(int NumeroRegistro, int Linea)> LanzarOrdenFabricacion;
    };
    static TGanchos &Ganchos();

    TQVNTable *Parametros = nullptr;

    void ModuloDatosCreate(TComponent *Sender);

    // A PARAOCLI value as text; empty when the row or the table is missing.
    QString Parametro(const QString &Campo);

    // Quotation 0 leaves the totals as they were.
    void CalculaTotalesOferta(int NumeroOferta, TTotalesOferta &TotalesOferta);
    // The global state from the line states: "Solicitada" when any line is,
    // else "Ofertada", else "Sustituida", else "Resuelta" (no lines too).
    // Quotation 0: true untouched; a missing one: false, silently; a count or
    // update that fails: false with "¡ El estado de la Oferta no ha sido
    // asignado !", the state left as it was.
    bool AsignaEstadoOferta(int NumeroOferta);
    bool AsignaEstadoOfertadaLOferta(int NumeroOferta, int Linea);
    // 0 when none.
    TDateTime FechaUltimaVisita(int CodigoCliente);
    TDateTime FechaProximaVisita(int CodigoCliente);
    // The number of a new quotation (not reserved): without series the
    // highest + 1, skipping the web block; by series the next of the series'
    // block; -1 for an unknown series or a full block.
    int NuevoNumeroOferta(int CodigoSerie);
    // The quotation printed to a PDF by its document listing and mailed to
    // its customer; Opciones may name "CodigoImpreso=", "TipoDocumento=" and
    // "Masivo". True once the mail service sent it; false without the right
    // to the listing, without a PDF or when the send failed.
    bool EnviarOfertaPorEMail(int NumeroOferta, const QString &Opciones);
    void VerHistorialRevisionesOferta(int NumeroOferta, const QString &Opciones);
};

extern TMDOfertas *MDOfertas;

} // namespace qvn
