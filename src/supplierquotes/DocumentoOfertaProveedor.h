// The data a supplier offer or request document prints, written into the
// print engine's two tables: one header row per selected document (its
// supplier's data and the print format the supplier's instructions choose,
// the names behind its codes, an offer's totals, the document
// responsibility) and its printed lines (the description composed by
// PARAOPRO.CfgDescripcionOferta or CfgDescripcionSolicitud, with the
// control range when asked, and the supplier's code of the article). No
// widgets: the listing forms hand it their ranges and tables; tests drive
// it alone.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qvn {

class TQVNTable;

// The structure texts of the header table ("Tabla Temporal") and of the
// lines table ("Tabla Temporal 1").
const QString &EstructuraCabeceraOfertaProveedor();
const QString &EstructuraLineasOfertaProveedor();
const QString &EstructuraCabeceraSolicitudProveedor();
const QString &EstructuraLineasSolicitudProveedor();

// The ranges of a run, already checked as integers and dates by the form.
struct TSeleccionOfertasProveedor
{
    QString DesdeOferta = QStringLiteral("0"), HastaOferta = QStringLiteral("999999999");
    QString DesdeProveedor = QStringLiteral("0"), HastaProveedor = QStringLiteral("999999999");
    QString DesdeFecha, HastaFecha;
};

class TDocumentoOfertaProveedor
{
public:
    // Temporal and LTemporal are open on their structure texts. ParaCorreo:
    // the document goes to a PDF to be mailed (the supplier's mail format).
    // Solicitud: requests for quotation instead of offers.
    TDocumentoOfertaProveedor(TQVNTable &Temporal, TQVNTable &LTemporal, bool ParaCorreo, bool Solicitud = false);

    // Polled before each offer; true stops the fill (the user's cancel).
    std::function<bool()> Cancelado;

    // The offers the ranges name, by number.
    QList<QVariantMap> SeleccionarOfertas(const TSeleccionOfertasProveedor &Seleccion) const;
    // Writes each offer's header row, then its lines. The offers written.
    int RellenarOfertas(const QList<QVariantMap> &Ofertas);

    // The print format the supplier's instructions give under Clave
    // ("ImpresoOfertaProveedor", "ImpresoSolicitudProveedor"): the
    // document's, replaced by the resolution's, then (for mail) by the mail's
    // and the mail resolution's, each even when empty.
    static QString CodigoImpresoProveedor(const QString &Instrucciones, const QString &Clave, const QString &Resolucion,
                                          bool ParaCorreo);

private:
    void RellenarCabecera(const QVariantMap &Oferta);
    void RellenarLineas(int NumeroOferta, int CodigoProveedor);

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    bool paraCorreo_;
    bool solicitud_;
    // The document's table and key, and the lines' table.
    QString cabecera_, clave_, lineas_;
};

} // namespace qvn
