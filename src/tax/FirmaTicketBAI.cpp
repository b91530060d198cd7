// TicketBAI documents signed, checked against their schema and stored with
// the invoice, in one unit of work that joins the invoicing's.
#include "MDTicketBAI.h"
#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/SentenciasVentas.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace qvn {

using namespace ventas;

namespace {

// Shared by the signing step and FirmarTicketBAIAnulada, which recognises this failure by
// comparing the whole text.
const QString LibreriaNoRegistrada = QStringLiteral("¡Usted no tiene registrada la libreria ZembroERPnet26 DeCA.DLL!");

// Gives an empty array for a file that cannot be opened as well as for an empty one; the caller
// treats both as a missing signature.
QByteArray Leer(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Returns an empty text when there is nothing to report, otherwise a message starting with "Error:
// ".
QString TMDTicketBAI::FirmarTicketBAI(int NumeroFactura)
{
    return FirmarDocumento(NumeroFactura, false);
}

// Signs the cancellation document and shows a failure to the user itself, since it returns
// nothing.
void TMDTicketBAI::FirmarTicketBAIAnulada(int NumeroFactura)
{
    QString resultado = FirmarDocumento(NumeroFactura, true);
    if (resultado.isEmpty())
        return;
    if (resultado == QStringLiteral("Error: ") + LibreriaNoRegistrada)
        resultado = QStringLiteral("¡ Usted no tiene registrada la libreria ZembroERPnet26 DeCA.DLL !");
    MensajeAviso(resultado);
}

// Checks that the invoice may be signed, writes the XML to a temporary file, signs and validates
// it, and stores the result. Each refusal before the storing step leaves the database as it was.
QString TMDTicketBAI::FirmarDocumento(int NumeroFactura, bool Anulada)
{
    // An invoice outside TicketBAI or outside a chained series also returns the empty text, so an
    // empty result does not prove that something was signed.
    if (ModuloDatos->RegimenesTributarios().TieneTicketBAI != u"SI" ||
        !EsSerieFacturaEncadenada(
            ModuloDatos->GetFuncionSerie(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")))))
        return {};
    const bool demo = EsModoDemo();
    // Demo mode stores a fixed text in place of a signature, so it is refused together with the
    // Real mode.
    if (demo && ValorParametro(QStringLiteral("Modo"), SeccionTexto(QStringLiteral("TBAI"), cfg())) == u"Real")
        return QStringLiteral("Error: La simulación de TicketBAI (ModoDemo) no se admite con el modo Real.");
    // A signed invoice prints its QR code, whose address starts with that base: without it the address is relative.
    if (const QString urlQR = ClaveURLQR(); !Anulada && ValorConfiguracionTBAI(urlQR, true).trimmed().isEmpty())
        return QStringLiteral("Error: Falta la dirección base del código QR de TicketBAI (") + urlQR +
               QStringLiteral(") en la configuración del organismo tributario.");
    const QString clave = QString::number(NumeroFactura);
    const QString idObjeto = Anulada ? QStringLiteral("TBAIAnulada") : QStringLiteral("TBAI");
    if (!Anulada) {
        // What the service received, or what a later invoice chains to, keeps its signature.
        const QVariantMap factura = bd::Fila(
            QStringLiteral("SELECT SituacionTBAI, FirmaFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura});
        const QString situacion = factura.value(QStringLiteral("SituacionTBAI")).toString();
        if (situacion.endsWith(QLatin1String("-Correcto")) || situacion.endsWith(QLatin1String("-Parcial")))
            return QStringLiteral("Error: La factura ") + clave +
                   QStringLiteral(" ya ha sido recibida por TicketBAI y no puede firmarse de nuevo.");
        // If invoice 101 is signed and names 100 as its previous one, 100 can no longer be signed
        // again. While 101 is unsigned, or 100 has no signature yet, this test lets 100 through.
        if (!factura.value(QStringLiteral("FirmaFactura")).toString().isEmpty() &&
            !bd::Fila(QStringLiteral("SELECT TOP 1 NumeroFactura FROM FACTURA WHERE NumeroFacturaAnterior = ? AND "
                                     "FirmaFactura <> ''"),
                      {NumeroFactura})
                 .isEmpty())
            return QStringLiteral("Error: La factura ") + clave +
                   QStringLiteral(" está encadenada a una factura posterior y no puede firmarse de nuevo.");
    }
    const QString url = ValorConfiguracionTBAI(QStringLiteral("URLPoliticaFirma"), true);
    const QString hash = ValorConfiguracionTBAI(QStringLiteral("HashPoliticaFirma"), true);
    const QString version = ValorConfiguracionTBAI(QStringLiteral("Version"), true);

    // The GUID keeps two signings of the same invoice from sharing a file. The names end like
    // "_100.xml", or "_100_Anulada.xml" for a cancellation.
    const QString base = ParametrosAplicacion.DirectorioTemporal + NuevoGUID().remove(u'{').remove(u'}') + u'_' +
                         clave + (Anulada ? QStringLiteral("_Anulada") : QString());
    const QString sinFirmar = base + QStringLiteral(".xml");
    const QString firmado = PathArchivoFirmado(sinFirmar);
    // Set up before either file exists, so every later exit removes both. The storing step runs
    // inside the final return expression, before this cleanup, and can still read the file.
    const auto limpiar = qScopeGuard([&] {
        QFile::remove(sinFirmar);
        QFile::remove(firmado);
    });
    const QByteArray documento =
        (Anulada ? GetXMLAnulaTicketBAI(NumeroFactura) : GetXMLTicketBAI(NumeroFactura)).toUtf8();
    if (!tributario::EscribirArchivoPrivado(sinFirmar, documento))
        return QStringLiteral("Error: No se puede escribir el archivo ") + sinFirmar;

    // These are the demo values: the unsigned file is stored, with no description. The signing
    // branch replaces all three.
    QString archivo = sinFirmar, descripcion, firma;
    if (demo) {
        firma = QStringLiteral("TicketBAIDemo");
    } else {
        // Without a signing certificate the document would go out unsigned.
        const QString huella = ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica();
        if (huella.isEmpty())
            return QStringLiteral("Error: No hay certificado de firma configurado (CertificadoFirmaElectronica).");
        QString msg;
        // A false result carries its own explanation in msg, while an exception is reported as the
        // library not being registered.
        try {
            if (!Firmador(sinFirmar, huella, ModuloDatos->GetTipoUbicacionCertificadoFirmaElectronica(), url, hash,
                          msg))
                return QStringLiteral("Error: ") + msg;
        } catch (const std::exception &) {
            return QStringLiteral("Error: ") + LibreriaNoRegistrada;
        }
        const QByteArray texto = Leer(firmado);
        if (texto.isEmpty())
            return QStringLiteral("Error: ¡No existe el archivo de firma!");
        // Works on a copy because replace changes the string in place. Version 1.2 gives
        // "ticketBaiV1-2.xsd", or "Anula_ticketBaiV1-2.xsd" for a cancellation.
        QString v = version;
        const QString esquema =
            QDir(CarpetaXSD(QStringLiteral("ticketbai")))
                .filePath((Anulada ? QStringLiteral("Anula_ticketBaiV") : QStringLiteral("ticketBaiV")) +
                          v.replace(u'.', u'-') + QStringLiteral(".xsd"));
        // Validation follows signing, so the schema is applied to the very file that will be
        // stored.
        const QString errores =
            TbcUtilidades::ValidarXMLConEsquema(firmado, esquema, CarpetaXSD(QStringLiteral("ticketbai")));
        if (!errores.isEmpty()) {
            // A rejected invoice is kept under a name of its own, such as TBAI_100.xml, which the
            // cleanup above does not remove, so it can be examined. A rejected cancellation is not
            // kept.
            if (!Anulada)
                tributario::EscribirArchivoPrivado(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_") +
                                                       clave + QStringLiteral(".xml"),
                                                   texto);
            return QStringLiteral("Error: ") + errores;
        }
        archivo = firmado;
        descripcion = QString::fromUtf8(texto);
        // The signature element may carry the ds prefix or none, so both spellings are tried.
        firma = TextoEntre(descripcion, QStringLiteral("<ds:SignatureValue>"), QStringLiteral("</ds:SignatureValue>"));
        if (firma.isEmpty())
            firma = TextoEntre(descripcion, QStringLiteral("<SignatureValue>"), QStringLiteral("</SignatureValue>"));
        // Line breaks go first, so that they do not use up part of the 100 characters saved with
        // the invoice.
        firma.remove(u'\n').remove(u'\r');
    }

    // The document and the invoice's new state are written in the same unit of work.
    return EnUnidadDeTrabajo([&]() -> QString {
        try {
            // Deleting first replaces the document of an earlier signing. The IdObjeto condition
            // keeps the invoice and its cancellation apart, so storing one does not remove the
            // other.
            bd::Ejecutar(
                QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND ClaveTabla = ? AND IdObjeto = ?"),
                {clave, idObjeto});
            ModuloDatos->SetArchivoEnBLOBTAB(QStringLiteral("FACTURA"), clave, idObjeto, QStringLiteral("XML"), archivo,
                                             idObjeto + u'_' + clave, descripcion);
            // A cancellation leaves the invoice's own signature and state alone. Otherwise the
            // state returns to Pendiente, which the checks above still accept for a new signing.
            if (!Anulada)
                bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET FirmaFactura = ?, SituacionTBAI = 'Pendiente' WHERE "
                                            "NumeroFactura = ?"),
                             {firma.left(100), NumeroFactura});
        } catch (const Exception &error) {
            return QStringLiteral("Error: ") + error.Message();
        }
        return {};
    });
}

} // namespace qvn
