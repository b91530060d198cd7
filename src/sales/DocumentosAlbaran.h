// What the programs a delivery note is handed to read, besides the note
// listing's own parameters (DocumentoAlbaran.h): the shipping labels' and the
// packing list's note, the quality certificates' lines, documents and
// batches; the hooks of the modules that build on the sales documents (the
// carrier shipment form, the exchange platform's sending, the DeCA
// document), filled when they register; and the quality certificate
// references of a note's batches. No widgets.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qvn {

class TForm;

// The note the shipping labels and the packing list open on.
extern int NumeroAlbaranEtiquetasEnvio;
extern int NumeroAlbaranListaEmpaque;

// The quality certificate listing's selection: note lines ("7/2," each),
// document references one a line or "Todos", batches one a line or "Todos".
extern QString LineasAlbaranCertificados, DocumentosCertificados, LotesCertificados;

struct TGanchosAlbaran
{
    // The carrier shipment of the note, shown modally until closed.
    std::function<void(int NumeroAlbaran)> ExpedicionTransporte;
    // The document sent to the GAIA NET platform: the platform's reply, empty when none.
    std::function<QString(const QString &TipoDocumento, int NumeroDocumento, int IdDocumentoPlataforma,
                          const QString &Formato)>
        EnviarDocumentoGaiaNet;
    // A new DeCA document made for the note in the DeCA form just opened.
    std::function<void(TForm *DeCA, int NumeroDocumentoAux, const QString &Modo)> AgregarDocumentoAux;
};
TGanchosAlbaran &GanchosAlbaran();

// The quality certificate references of an article's batch for the customer,
// one a line, sorted, without repetitions: a purchase receipt's number with
// and without its line, a production order's inspections and the receipts of
// the batches its parts consumed. Empty when the article or batch is, or when
// the customer's terms for the article say no certificate.
QString DocumentosCertificadoCalidad(int CodigoCliente, const QString &CodigoArticulo, const QString &NumeroLote);

struct TLineaCertificado
{
    int NumeroAlbaran = 0;
    int Linea = 0;
    QString CodigoArticulo, NumeroLote;
};
// Sets the certificate listing's selection for the note's lines (all of
// them, or only Actual when it is given): by the documents behind their
// batches, or, when none has any, by the batches themselves.
void SeleccionCertificadosAlbaran(int CodigoCliente, const QList<TLineaCertificado> &Lineas,
                                  const TLineaCertificado *Actual);

} // namespace qvn
