// The supplier-quotations data module (global instance MDOfProveedor): the
// home of PARAOPRO and of the rules of requests for quotation (SOLICTD,
// LSOLICTD) and supplier offers (OFERTAP, LOFERTAP): their states derived
// from their lines, the quantities still pending on a request line or an
// offer line, an offer's totals, the numbers of new offers and requests,
// their mailing as a PDF to the supplier, and a purchase order line made from
// an offer line. Purchasing reaches these rules through hooks of its own.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QString>
#include <array>
#include <utility>

namespace qvn {

class TQVNTable;

// The states of request lines and requests, and of offer lines and offers.
namespace EstadoOfProveedor {
inline const QString Pendiente = QStringLiteral("Pendiente");
inline const QString Terminada = QStringLiteral("Terminada");
inline const QString Ofertada = QStringLiteral("Ofertada");
inline const QString Aceptada = QStringLiteral("Aceptada");
inline const QString Denegada = QStringLiteral("Denegada");
inline const QString Resuelta = QStringLiteral("Resuelta");
} // namespace EstadoOfProveedor

// The ranges the offer and request document listings print, set by whoever
// opens a listing just before opening it. ResolucionOfertaListado is
// "Aceptada", "Denegada" or empty.
struct TParametrosListadoOfProveedor
{
    qint64 NumeroOfertaDesde = 0, NumeroOfertaHasta = 0;
    qint64 ProveedorOfertaDesde = 0, ProveedorOfertaHasta = 0;
    TDateTime FechaOfertaDesde, FechaOfertaHasta;
    QString ResolucionOfertaListado;
    qint64 NumeroSolicitudDesde = 0, NumeroSolicitudHasta = 0;
    qint64 ProveedorSolicitudDesde = 0, ProveedorSolicitudHasta = 0;
    TDateTime FechaSolicitudDesde, FechaSolicitudHasta;
};
extern TParametrosListadoOfProveedor ParametrosListadoOfProveedor;

class TMDOfProveedor : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDOfProveedor(TComponent *AOwner = nullptr);
    ~TMDOfProveedor() override;

    // The eight figures of an offer, in the order callers read them.
    struct TTotalesOferta
    {
        Decimal ImporteDtoComercial;
        Decimal ImporteDtoEspecial;
        Decimal ImporteDtoPPago;
        Decimal ImporteRgoFinanciacion;
        Decimal Subtotal;
        Decimal BaseImponible;
        Decimal Impuestos;
        Decimal TotalOferta;
    };

    TQVNTable *Parametros = nullptr;

    void ModuloDatosCreate(TComponent *Sender);
    // A PARAOPRO value as text; empty when the row or the table is missing.
    QString Parametro(const QString &Campo);

    // The global states from the line states: a request is "Terminada" when
    // none of its lines is "Pendiente", an offer "Resuelta" when none is
    // "Ofertada" (no lines too). Number 0: true, untouched; a missing header:
    // false. A count or an update that fails leaves the state as it was and
    // answers false, for the caller to report.
    bool AsignaEstadoSolicitud(int NumeroSolicitud);
    bool AsignaEstadoOferta(int NumeroOferta);
    // A line put back: the request line to "Pendiente" (an offer line taken
    // from it was deleted), the offer line to "Ofertada" (a purchase order
    // line taken from it was deleted). False only when the update failed.
    bool AsignaEstadoPendienteLSolicitud(int NumeroSolicitud, int Linea);
    bool AsignaEstadoOfertadaLOferta(int NumeroOferta, int Linea);

    // What a request line asked minus what all offers quote for it, 0 once
    // "Terminada"; what offers quote for it.
    Decimal CantidadPteRecibirSolicitud(int NumeroSolicitud, int Linea);
    Decimal CantidadRecibidaSolicitud(int NumeroSolicitud, int Linea);
    // What an "Ofertada" offer line offered minus what purchase order lines
    // take from it (0 in any other state); what they take.
    Decimal CantidadPteRecibirOferta(int NumeroOferta, int Linea);
    Decimal CantidadRecibidaOferta(int NumeroOferta, int Linea);

    // The offer's figures through fnZembro_CalculaTotalesOfertaProveedor;
    // offer 0 leaves them as they were.
    void CalculaTotalesOferta(int NumeroOferta, TTotalesOferta &TotalesOferta);

    // The number of a new offer or request (not reserved): without series the
    // highest + 1, the series ignored; by series the next of the series'
    // block; -1 for an unknown series or a full block.
    int NuevoNumeroOferta(int CodigoSerie);
    int NuevoNumeroSolicitud(int CodigoSerie);

    // The document printed to a PDF by its listing and mailed to its
    // supplier. True once the mail service sent it; false without the right
    // to the listing, without a PDF or when the send failed.
    bool EnviarOfertaPorEMail(int NumeroOferta);
    bool EnviarSolicitudPorEMail(int NumeroSolicitud);

    // A purchase order line from an offer line. DatosOferta holds the lines
    // "NumeroPedido=" (an existing order; empty or 0 for a new one),
    // "NumeroOferta=", "LineaOferta=" and "Cantidad=" (as the user writes
    // numbers). The header (for a new order), the line and the offer line
    // made "Aceptada" are one unit of work. NumeroPedido and LineaPedido
    // answer what was written, both 0 when nothing was; a quantity that is
    // not a number writes nothing, with a warning.
    void GeneraPedidoComprasOfertaProveedor(const QString &DatosOferta, int &NumeroPedido, int &LineaPedido);

private:
    // The global state of a document from the count of its open lines.
    bool AsignaEstadoGlobal(const QString &Cabecera, const QString &Lineas, const QString &Clave, int Numero,
                            const QString &EstadoAbierto, const QString &Cerrado);
    int NuevoNumero(const QString &Interruptor, const QString &Tabla, const QString &Columna, int CodigoSerie);
};

extern TMDOfProveedor *MDOfProveedor;

// The eight figures of an offer by their names, in their order.
inline constexpr std::array<std::pair<const char *, Decimal TMDOfProveedor::TTotalesOferta::*>, 8> CamposTotalesOferta{{
    {"ImporteDtoComercial", &TMDOfProveedor::TTotalesOferta::ImporteDtoComercial},
    {"ImporteDtoEspecial", &TMDOfProveedor::TTotalesOferta::ImporteDtoEspecial},
    {"ImporteDtoPPago", &TMDOfProveedor::TTotalesOferta::ImporteDtoPPago},
    {"ImporteRgoFinanciacion", &TMDOfProveedor::TTotalesOferta::ImporteRgoFinanciacion},
    {"Subtotal", &TMDOfProveedor::TTotalesOferta::Subtotal},
    {"BaseImponible", &TMDOfProveedor::TTotalesOferta::BaseImponible},
    {"Impuestos", &TMDOfProveedor::TTotalesOferta::Impuestos},
    {"TotalOferta", &TMDOfProveedor::TTotalesOferta::TotalOferta},
}};

// The offer's figures as the totals function answers them ("." decimals):
// read by name, regardless of case; a missing one gives 0.
TMDOfProveedor::TTotalesOferta LeerTotalesOfertaProveedor(const QString &Texto);

} // namespace qvn
