// The data an invoice document prints, written into the print engine's two
// tables: one header row per selected invoice (names, first note's transport,
// totals in the chosen currency and percentage, bank data, sixteen due dates,
// tax identifiers) and its printable lines (note lines with merging of eco-tax
// lines and of batches, note and order headings with separator rows, or one
// summary row per note). No widgets: the invoice listing form hands it its
// options and tables; tests drive it alone.
//
// Amounts are exact: in the base currency they go through ValorAlCambio
// (prices unrounded), then the percentage p multiplies by p / 100; summary
// rows convert like the header.
#pragma once

#include "DocumentoVentas.h"

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>

namespace qvn {

class TInsercionTabla;
class TQVNTable;

// The invoice listing's parameters ("Listado de Facturas"): callers set them
// before the listing form is created; the form copies them and resets them
// with InicializaParametrosListadoFacturas when it closes. When either number
// is nonzero at creation the six range values are copied.
extern qint64 NumeroFacturaDesde, NumeroFacturaHasta;
extern qint64 ClienteFacturaDesde, ClienteFacturaHasta;
extern QDate FechaFacturaDesde, FechaFacturaHasta;
extern QString FormatoImpresoFactura; // a print format preselected
extern QString TipoListadoFactura;    // the format type offered instead of "Factura" and "Factura E-Mail"
extern QString
    OpcionesListadoFactura;           // "Previsualizar", "Provisional", "TablaFactura=", "TablaLAlbaran=", "MarcaAgua="
extern QString DatosTicketFactura;    // "Efectivo=" and "Vueltas=" of a cash sale
extern QString ListaImpresionFactura; // invoice numbers, one a line
void InicializaParametrosListadoFacturas();

// The structure texts of the header table ("Tabla Temporal", 139 columns) and
// of the lines table ("Tabla Temporal 1", 41 columns).
const QString &EstructuraCabeceraFactura();
const QString &EstructuraLineasFactura();

// Whether the customer's "TipoEmisionFactura" is accepted by any checked emission box.
struct TTiposEmision
{
    bool Normal = true;
    bool EMail = false;
    bool EMailGNE = false;
    bool XMLGNE = false;
    bool Alguno() const { return Normal || EMail || EMailGNE || XMLGNE; }
};
bool AceptaTipoEmision(const QString &TipoEmisionFactura, const TTiposEmision &Tipos);

// The invoices a run selects: the print list when not empty, else the ranges
// (already checked as integers and dates by the form).
struct TSeleccionFacturas
{
    QString ListaImpresion;
    QString DesdeFactura = QStringLiteral("0"), HastaFactura = QStringLiteral("999999999");
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeAgente = QStringLiteral("0"), HastaAgente = QStringLiteral("9999");
    QString DesdeResponsableCuenta = QStringLiteral("0"), HastaResponsableCuenta = QStringLiteral("9999");
    QString DesdeFPago = QStringLiteral("0"), HastaFPago = QStringLiteral("9999");
    QString DesdeFecha, HastaFecha;
    TTiposEmision Emision;
};

// What the listing form's boxes and parameters say for one run.
struct TOpcionesDocumentoFactura
{
    QString Opciones;    // OpcionesListadoFactura
    QString TipoListado; // TipoListadoFactura ("Ticket" prints no headings)
    QString DatosTicket; // "Efectivo=" and "Vueltas=" lines
    QString NumeroCopias = QStringLiteral("Por Cliente");
    int Porcentaje = 100;
    bool EnMonedaOriginal = true;
    bool AgruparArticulosConDistintoLote = false;
    bool AgruparAlbaranEnLinea = false;
    bool OrdenarAlbaranesPorFecha = true;
    bool SalidaPDF = false; // the output is "PDF:" + a file
};

class TDocumentoFactura
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TDocumentoFactura(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoFactura Opciones);

    // Polled before each invoice; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    // The invoices the selection names, accepted by the emission filter, in
    // the order the database gives them.
    QList<QVariantMap> SeleccionarFacturas(const TSeleccionFacturas &Seleccion) const;
    // Writes each invoice's header row, then its lines. The invoices written;
    // the fill stops at an invoice whose receipts cannot be read.
    int RellenarCabeceraFacturas(const QList<QVariantMap> &Facturas);

    // The heading-line configuration and the route switch of the invoice being filled.
    QString CfgLineasAlternativasFactura;
    bool DetallarRutaEnFactura = false;

    // Amount rules of the run: a header or line amount, and a unit price.
    Decimal Importe(const Decimal &Valor, const Decimal &Cambio) const;
    Decimal Precio(const Decimal &Valor, const Decimal &Cambio) const;

private:
    // A note line of the invoice as the document prints it, read by position.
    struct TLineaNota : documento::TLineaAgrupable
    {
        qint64 NumeroAlbaran = 0;
        int Linea = 0;
        QString Descripcion, DescripcionAmpliada;
        Decimal Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA;
        QVariant Version, NumeroRegistro, LineaRegistro, NumeroMovimiento;
        qint64 NumeroPedido = 0; // NumeroRegistro as a number: 0 for a line of no order
    };
    struct TLineaEscrita
    {
        int Linea = 0;
        qint64 NumeroAlbaran = 0;
        QString SuPedido, CodigoArticulo, DescripcionOriginal, Version;
        Decimal Precio;
    };

    QString TablaFactura() const;
    QString TablaLAlbaran() const;
    bool Provisional() const;
    bool RellenarCabecera(const QVariantMap &Factura);
    bool RellenarVencimientos(const QVariantMap &Factura, const QString &Domiciliacion, bool Vencimientos);
    void RellenarLineasFactura();
    void RellenarLineasAlbaranesFactura();
    void RellenarLineasObraFactura();
    void RellenarLineasAgrupadasPorAlbaran();
    // Heading and separator rows; each moves the line counter.
    void InsertarLineaSeparadora(int &Contador);
    void InsertarLineaAlternativa(int &Contador, const TLineaNota &Linea);
    void InsertarLineaAlbaran(int &Contador, int Indice);
    QString TextoSuPedidoLinea(const TLineaNota &Linea) const;
    // The order reference of a line as the batch merge compares it.
    QString SuPedidoLinea(const TLineaNota &Linea) const;
    // The line row being written, by the lines' writer or through their component.
    void AgregarLinea(int Linea);
    // The line columns the fill names itself, put by their writer's position
    // found once a run; other columns go by name.
    enum TCampoLinea
    {
        clNumeroFactura,
        clLinea,
        clLineaMemo,
        clDescripcion,
        clImporte,
        clCodigoArticulo,
        clDescripcionAmpliada,
        clDescripcionOriginal,
        clNumeroLote,
        clVersion,
        clCantidad,
        clCantidad2,
        clDto1,
        clDto2,
        clDto3,
        clPrecio,
        clPrecioNeto,
        clNumeroAlbaran,
        clLineaAlbaran,
        clFechaAlbaran,
        clNumeroRegistroWeb,
        clSuPedido,
        clNumeroRegistro,
        clLineaRegistro,
        clNumeroMovimiento,
        clNumeroBultos,
        clCodigoCliente,
        clPrecioConIVA,
        clImporteConIVA,
        clCampos
    };
    void PonerLinea(TCampoLinea Campo, const QVariant &Valor);
    void PonerImporteLinea(TCampoLinea Campo, const Decimal &Valor);
    void PonerLinea(const QString &Campo, const QVariant &Valor);
    void GrabarLinea();
    void CancelarLinea();
    // The rows of a note and of an order, read once a run: the lines of a
    // note ask for them again and again, and the run changes neither.
    QVariantMap Nota(qint64 Numero) const;
    QVariantMap Pedido(qint64 NumeroRegistro) const;
    // A master's row (customer, payment form, currency, agent...) read once a
    // run by its table and code, through Leer: the invoices of a run share few.
    QVariantMap Maestro(const QString &Tabla, const QVariant &Codigo, const std::function<QVariantMap()> &Leer) const;
    QString NombreMaestro(const QString &Tabla, const QVariant &Codigo) const;
    // The invoice's note lines in the order they print.
    QList<TLineaNota> LeerLineasNotas() const;

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    // The header rows go by position through one insert prepared for the run:
    // appending a row of 139 fields through the component cost more than
    // writing it. So do the lines, but in a run that merges lines (batches,
    // eco-tax) they stay with their component, which the merges edit: then
    // Lineas is null.
    TInsercionTabla *Cabecera = nullptr;
    TInsercionTabla *Lineas = nullptr;
    std::array<int, clCampos> PosicionesLinea{};
    TOpcionesDocumentoFactura Opc;
    // The invoice being filled.
    QVariantMap Factura;
    qint64 NumeroFactura = 0;
    Decimal Cambio;
    QList<TLineaNota> LAlbaran;
    QList<QVariantMap> LFactrob;
    QList<TLineaEscrita> Escritas;
    int ContadorLineas = 1;
    QSet<QString> Mercancias;
    documento::TCodigosArticulo CodigosArticulo;
    mutable QHash<qint64, QVariantMap> Notas, Pedidos;
    mutable QHash<QString, QVariantMap> Maestros;
    // False once a fill found no works tables: no invoice of it has works lines.
    bool HayObras = true;
};

} // namespace qvn
