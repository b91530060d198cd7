// The rules of the DeCA documents (road-transport control documents: a DECA
// header and its LDECA lines, one per shipped delivery note, consignment note
// or purchase order), free of widgets: a new header's defaults, the line an
// auxiliary document fills, the carrier's columns, the prior validation, the
// deletion of a header with its lines in one transaction, the deletion of a
// registered document at the service (a refusal keeps it) and the PDF the service keeps,
// fetched only over https from the host of the DeCA URL setting. The service
// is the invoice-record data module's DeCA client unless tests replace it.
#pragma once

#include <platform/net/ClienteHTTP.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace qvn {

// A kind of auxiliary document: its table and key column; only delivery
// notes carry a weight and a package count.
struct TTipoDocumentoAux
{
    QString Tipo, Tabla, Clave;
    bool ConPeso = false;
};
// The kind named exactly ("Albaran", "Consignacion", "Compras").
std::optional<TTipoDocumentoAux> TipoDocumentoAux(const QString &Tipo);
// The first kind whose name the mode contains, tested in that order.
std::optional<TTipoDocumentoAux> TipoDocumentoAuxDeModo(const QString &Modo);

// The line an auxiliary document fills (Peso, NumeroBultos, LugarOrigenEnvio,
// LugarDestinoEnvio, NaturalezaMercancia) and its carrier (CodigoTransporte);
// empty when the document does not exist.
QVariantMap LineaDocumentoAux(const TTipoDocumentoAux &Tipo, qint64 Numero);

// The notification channel as the form shows it: "0" Email, "1" SMS, "2"
// WhatsApp; another stored value shows blank, another text stores blank.
const QStringList &CanalesNotificacionDeCA();
QString TextoCanalDeCA(const QString &Canal);
QString CanalDeCA(const QString &Texto);

// A new header: the highest number + 1, the company as loader, today, channel "0", logo "NO".
QVariantMap DefectosNuevoDeCA();
// The carrier's columns of a header (channel "0" when it has none); empty when it does not exist.
QVariantMap TransportistaDeCA(const QVariant &CodigoTransporte);

// The findings ("$Error$ - ..." or "$Warning$ - ...") of a header and its
// lines as the form holds them; Logotipo is the company's logo file.
QStringList ValidacionDeCA(const QVariantMap &Cabecera, const QList<QVariantMap> &Lineas, const QString &Logotipo);

// Deletes a header and its lines, all or nothing: "" or the error.
QString EliminarDocumentoDeCA(int NumeroDocumento);

// The DeCA service call (number, "Enviar", "Actualizar", "Eliminar" or
// "Reenviar"): "" when accepted, else its errors; may raise. By default the
// invoice-record data module's.
using TServicioDeCA = std::function<QString(int NumeroDocumento, const QString &Accion)>;
TServicioDeCA &ServicioDeCA();
// Shows a service result (the data module's report).
std::function<void(const QString &Resultado)> &MostrarResultadoDeCA();

// Deletes a document after its question: a registered one (Id not empty)
// is deleted at the service first, and a refusal ("Error...") or a raising
// call keeps it, the latter warned "No se ha podido eliminar el registro.".
// Validar is the prior validation of the document on screen. True when deleted.
bool EliminarDeCA(int NumeroDocumento, const QString &Id, const std::function<bool()> &Validar);

// The link to the document's PDF (DOCUTRON "pdfURL"): only an https address
// on the host of the DeCA URL setting; empty otherwise.
QString EnlacePDFDeCA(int NumeroDocumento);
// Fetches and prints the PDF of a registered document, every refusal
// warned; the file, owner-only in the temporary folder, is deleted in every
// case. Transporte is the HTTP client (tests replace it).
void ImprimirPDFDeCA(int NumeroDocumento, const QString &Id,
                     const std::function<TRespuestaHTTP(const TPeticionHTTP &)> &Transporte = EnviarPeticionHTTP);

} // namespace qvn
