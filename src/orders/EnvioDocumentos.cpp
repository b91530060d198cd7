/*
 * Writes a business document to a private PDF through its listing form and mails it.
 * EnviarDocumentoPorEMail chains the two halves: EscribirDocumentoPDF creates the empty file and
 * has ListadoEnArchivo fill it, then EnviarCorreoDocumento hands its path to the mail service.
 * Scope guards close the form and remove the file on early returns and exceptions alike. An empty
 * path or false stands for failure along the chain, except that a temporary file that cannot be
 * created raises.
 */
#include "EnvioDocumentos.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvn {

QString ArchivoTemporalPrivado(const QString &Nombre)
{
    const QString carpeta =
        ParametrosAplicacion.DirectorioTemporal.isEmpty() ? QDir::tempPath() : ParametrosAplicacion.DirectorioTemporal;
    const QString ruta = QDir(carpeta).filePath(NombreArchivoSeguro(Nombre));
    // The old file must go first because NewOnly refuses an existing one. A file that appears
    // between the removal and the opening therefore raises instead of being written into.
    QFile::remove(ruta);
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("¡No es posible crear el archivo temporal ") + ruta + u'!');
    return ruta;
}

bool ListadoEnArchivo(const QString &NombreForm, const QString &Archivo, const TSalidaListado &Salida)
{
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase)
        return false;
    TForm *listado = nullptr;
    LlamarPrograma(clase, listado, NombreForm, QStringLiteral("Create"));
    if (!listado)
        return false;
    {
        // The inner block closes the listing before the file is measured below, and also when
        // Salida or the run throws.
        const auto cierre = OnScopeExit([listado] { listado->Close(); });
        listado->SetWindowState(TWindowState::wsMinimized);
        if (Salida)
            Salida(listado, Archivo);
        if (auto *previa = dynamic_cast<TCheckBox *>(listado->FindComponent(QStringLiteral("VisualizacionPrevia"))))
            previa->SetChecked(false);
        // Runs the form's own list button handler by name, after the output file and the preview
        // box have been set.
        listado->InvokeMethod(QStringLiteral("pbListarClick"));
    }
    // The document is complete once the run returns; nothing to wait for.
    if (QFileInfo(Archivo).size() == 0)
        return false;
    // Set again after the run, since a listing may have replaced the private file with a new one.
    QFile::setPermissions(Archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString EscribirDocumentoPDF(const TEnvioDocumento &Envio)
{
    // Tested before the file is created, so an unregistered listing leaves nothing behind.
    if (!ClaseFormRegistrada(Envio.NombreForm) || !ModuloDatos)
        return {};
    // The file exists, private, before the document is written into it.
    const QString archivo =
        ArchivoTemporalPrivado(NuevoGUID() + u'_' + QString::number(Envio.NumeroDocumento) + QStringLiteral(".pdf"));
    // Removes the file if the listing fails or throws. Dismiss below ends that duty, and from then
    // on the caller owns the file.
    auto borrado = OnScopeExit([archivo] { QFile::remove(archivo); });
    if (!ListadoEnArchivo(Envio.NombreForm, archivo, Envio.Salida))
        return {};
    borrado.Dismiss();
    return archivo;
}

bool EnviarCorreoDocumento(const TEnvioDocumento &Envio, const QString &Adjuntos)
{
    ModuloDatos->MensajeProgreso({}, Envio.TituloProgreso, QStringLiteral("Enviando correo electrónico..."));
    // The mail service gets its data as Name=Value lines joined by CRLF. An empty Documento falls
    // back on TipoDocumento, so both lines then carry the same word.
    const QString datos =
        QStringList{
            QStringLiteral("Modo=") + (Envio.Masivo ? QStringLiteral("Masivo") : QStringLiteral("Normal")),
            QStringLiteral("Destinatario=") + Envio.Destinatario,
            QStringLiteral("CodigoDestinatario=") + QString::number(Envio.CodigoCliente),
            QStringLiteral("Documento=") + (Envio.Documento.isEmpty() ? Envio.TipoDocumento : Envio.Documento),
            QStringLiteral("TipoDocumento=") + Envio.TipoDocumento,
            QStringLiteral("NumeroDocumento=") + QString::number(Envio.NumeroDocumento),
            QStringLiteral("ArchivoTemporal=") + Adjuntos,
            QStringLiteral("FechaDocumento=") + Envio.FechaDocumento,
        }
            .join(QStringLiteral("\r\n"));
    // A refused or failed send answers false with its reason shown, so that
    // callers never take it for a sent document.
    QString error;
    try {
        const bool enviado = EnviarEMailDocumento(datos, error, {}, {});
        if (!error.isEmpty())
            MensajeAviso(error);
        // Both signs must agree: a send that answers true but leaves an error text still counts as
        // failed.
        return enviado && error.isEmpty();
    } catch (const std::exception &E) {
        MensajeAviso(TextoExcepcion(E));
        return false;
    }
}

bool EnviarDocumentoPorEMail(const TEnvioDocumento &Envio)
{
    const QString archivo = EscribirDocumentoPDF(Envio);
    if (archivo.isEmpty())
        return false;
    // Removed at the end unless the mail service handed it on.
    const auto borrado = OnScopeExit([archivo] { QFile::remove(archivo); });
    // The send finishes before the guard above runs, so the attachment exists for the whole call.
    return EnviarCorreoDocumento(Envio, archivo);
}

} // namespace qvn
