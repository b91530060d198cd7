// The data a delivery-note document prints, written into the print engine's
// two tables: one header row per selected note (names behind its codes, the
// customer's printing instructions, the purchasing central's principal
// customer, the document responsibility and, printed valued, its discounts,
// bases, taxes and totals) and its printable lines (merging of lines that
// differ only in batch, order-reference and separator lines, the customer's
// codes, route components). No widgets: the note listing form hands it its
// options and tables; tests drive it alone.
#pragma once

#include "DocumentoVentas.h"

#include <QDate>
#include <QSet>
#include <functional>

namespace qvn {

class TQVNTable;

// The note listing's parameters ("Listado de Albaranes"): callers set them
// before the listing form is created (the output and customs mode also on
// the open form, by name); the form resets them when it closes. When either
// note number is nonzero at creation the six range values are copied.
extern qint64 NumeroAlbaranDesde, NumeroAlbaranHasta;
extern qint64 ClienteAlbaranDesde, ClienteAlbaranHasta;
extern QDate FechaAlbaranDesde, FechaAlbaranHasta;
extern QString ImpresoraListadoAlbaran; // "PDF:" + a file: the forced output
extern QString FormatoImpresoAlbaran;   // a print format preselected
extern QString TipoListadoAlbaran;      // the format type offered instead of "Albaran" and "Albaran E-Mail"
extern bool ListadoAlbaranAduana;       // each note in its customs format
void InicializaParametrosListadoAlbaranes();

// The structure texts of the header table ("Tabla Temporal 1", 99 columns)
// and of the lines table ("Tabla Temporal 2", 35 columns).
const QString &EstructuraCabeceraAlbaran();
const QString &EstructuraLineasAlbaran();

// The notes a run selects: the print list when not empty, else the ranges
// (already checked as integers and dates by the form).
struct TSeleccionAlbaranes
{
    QString ListaImpresion;
    QString DesdeAlbaran = QStringLiteral("0"), HastaAlbaran = QStringLiteral("999999999");
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeFecha, HastaFecha;
};

// What the listing form's boxes and parameters say for one run.
struct TOpcionesDocumentoAlbaran
{
    QString NumeroCopias = QStringLiteral("Por Cliente");
    bool Valorados = true;
    bool ValoradosDependiendoCliente = true;
    bool AgruparArticulosConDistintoLote = false;
    bool Facturados = true;
    bool NoFacturados = true;
    bool Aduana = false;    // ListadoAlbaranAduana
    bool SalidaPDF = false; // the output is "PDF:" + a file
};

// The note's totals (CalculaTotalesAlbaran, "Todo", in its currency) in the
// header row being written: discounts, subtotal (also ImporteBruto), bases,
// taxes and total, and the rates as text ("21%", empty for 0).
void PonerTotalesAlbaran(TQVNTable &Cabecera, qint64 NumeroAlbaran);

class TDocumentoAlbaran
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TDocumentoAlbaran(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoAlbaran Opciones);

    // Polled before each note; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    // The notes the selection names, in the order the database gives them.
    QList<QVariantMap> SeleccionarAlbaranes(const TSeleccionAlbaranes &Seleccion) const;
    // Writes each note's header row, then its lines, skipping the notes the
    // invoiced boxes leave out. The notes written.
    int RellenarCabeceraAlbaranes(const QList<QVariantMap> &Albaranes);

    // The note being filled: printed with amounts ("SI"/"NO"), its reference-line
    // configuration and whether route components follow each line.
    QString AlbaranValoradoCliente;
    QString CfgLineasAlternativas;
    bool DetallarRutaEnAlbaran = false;

    // The order-reference text of a note line of the note being filled.
    QString TextoLineaAlternativa(const QVariantMap &Linea) const;

private:
    struct TLineaEscrita
    {
        int Linea = 0;
        QString SuPedido, CodigoArticulo, DescripcionOriginal, Version;
        Decimal Precio;
    };

    bool Valorado() const;
    void RellenarCabecera(const QVariantMap &Albaran);
    void RellenarCliente(qint64 CodigoCliente, bool &FormatoAduana);
    void RellenarCentralCompra(qint64 CodigoCliente, bool &FormatoAduana);
    void RellenarImportes();
    void RellenarLineasAlbaran();
    void InsertarLineaSeparadora();
    void InsertarLineaAlternativa(const QString &Texto);
    void InsertarComponentes(const QVariantMap &Linea);
    void AgregarLinea();
    QVariantMap Pedido(const QVariant &NumeroRegistro) const;

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    TOpcionesDocumentoAlbaran Opc;
    // The note being filled.
    QVariantMap Albaran;
    qint64 NumeroAlbaran = 0;
    int ContadorLineas = 1;
    QList<TLineaEscrita> Escritas;
    QSet<QString> Mercancias;
    documento::TCodigosArticulo CodigosArticulo;
};

} // namespace qvn
