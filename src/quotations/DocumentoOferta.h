// The data a quotation document prints, written into the print engine's two
// tables: one header row per selected quotation (names behind its codes, the
// customer's printing instructions, the document responsibility and, printed
// valued, its discounts, charges and totals) and its printed lines (the
// composed description, the customer's article codes, the route's costs and,
// on request, its operations and components as rows of their own). No
// widgets: the quotation listing form hands it its options and tables; tests
// drive it alone.
#pragma once

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <functional>

namespace qvn {

class TQVNTable;

// The listing's parameters ("Listado de Documento de Oferta"): callers set
// them before the form is created. When either quotation number is nonzero
// the form takes the ten range values and puts the number pair back to 0;
// the two texts last until the form closes.
extern qint64 NumeroOfertaDesde, NumeroOfertaHasta;
extern QDate FechaOfertaDesde, FechaOfertaHasta;
extern qint64 ClienteOfertaDesde, ClienteOfertaHasta;
extern qint64 AgenteOfertaDesde, AgenteOfertaHasta;
extern qint64 ResponsableOfertaDesde, ResponsableOfertaHasta;
extern QString CodigoImpresoListadoOferta; // a print format to preselect
extern QString TipoDocumentoListadoOferta; // the format type offered instead of "Oferta Cliente" and "Oferta E-Mail"
void InicializaParametrosListadoOfertas();

// The structure texts of the header table ("Tabla Temporal", 88 columns)
// and of the lines table ("Tabla Temporal 1", 27 columns).
const QString &EstructuraCabeceraOferta();
const QString &EstructuraLineasOferta();

// A date in words: "5 de Marzo de 2025".
QString FechaEnLetras(const QDate &Fecha);

// The ranges of a run, already checked as integers and dates by the form.
struct TSeleccionOfertas
{
    QString DesdeOferta = QStringLiteral("0"), HastaOferta = QStringLiteral("999999999");
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeAgente = QStringLiteral("0"), HastaAgente = QStringLiteral("9999");
    QString DesdeResponsable = QStringLiteral("0"), HastaResponsable = QStringLiteral("9999");
    QString DesdeFecha, HastaFecha;
};

// What the listing form's boxes say for one run.
struct TOpcionesDocumentoOferta
{
    bool Valoradas = true;
    bool ValoradasDependiendoCliente = true;
    bool DetallarComponentes = false;
    bool DetallarOperaciones = false;
    bool SalidaPDF = false; // the output is "PDF:" + a file
};

class TDocumentoOferta
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TDocumentoOferta(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesDocumentoOferta Opciones);

    // Polled before each quotation; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    // The quotations the ranges name.
    QList<QVariantMap> SeleccionarOfertas(const TSeleccionOfertas &Seleccion) const;
    // Writes each quotation's header row, then its lines. The quotations written.
    int RellenarCabecerasOferta(const QList<QVariantMap> &Ofertas);

    // The quotation being filled: printed with prices ("SI"/"NO") and with
    // its lines' route costs.
    QString OfertaValoradaCliente;
    bool DetallarRutaEnOferta = false;

private:
    bool Valorada() const;
    void RellenarCabecera(const QVariantMap &Oferta);
    void RellenarCliente(qint64 CodigoCliente);
    void RellenarImportes(const QVariantMap &Oferta);
    void RellenarLineasOferta();
    void DetallarRutaLineaOferta(const QVariantMap &Linea);
    void AgregarLineaEnBlanco();
    void AgregarLinea(const QVariantMap &Valores);

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    TOpcionesDocumentoOferta Opc;
    qint64 NumeroOferta = 0;
    int ContadorLineas = 1;
};

} // namespace qvn
