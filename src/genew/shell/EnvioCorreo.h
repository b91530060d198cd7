// Sending mail: the dispatcher every form uses, its two clients and the
// mailing of business documents. "ClienteSMTP=Indy" sends through the SMTP
// account (platform/net/ClienteSMTP.h); every other client hands the mail to
// the desktop's mail program through the program named by the INI key
// ProgramaCorreoEscritorio of [Configuración] ("xdg-email" by default), with
// an argument list. A desktop program shows the mail to the user: it cannot
// take HTML insertion, send in bulk without showing it, skip its dialog or
// set the sender's name. The service form TfGENEINIC delegates here.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The recipients of a desktop hand-over by the rule of the desktop clients:
// the addresses of the list, the copy address as one more line (or the whole
// list when there is none); with a copy address the last (or only) line is a
// blind copy, the first a "To", the others copies.
struct TDestinatariosEscritorio
{
    QStringList Para, Copia, CopiaOculta;
};
TDestinatariosEscritorio RepartirDestinatarios(const QString &DireccionEMail, const QString &EMailDestinatarioCC);
// The files of an attachment list ("|"-separated, ending at the first empty
// entry) that exist.
QStringList ArchivosAdjuntosExistentes(const QString &ArchivosAdjuntos);
QString ProgramaCorreoEscritorio();
// A name built from stored data that stays a name in its folder: separators
// and the like become "_", "." and ".." become "_"; plain names are unchanged.
QString NombreArchivoSeguro(const QString &Nombre);

// The dispatcher: ErrorEnvio is set only by a failed desktop hand-over
// ("Error en el envío (MAPI): " + code). Errors of the SMTP client and of
// the "Outlook" hand-over reach the caller as exceptions.
bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario, const QString &Asunto,
                 const QString &Texto, const QString &ArchivoAdjunto, QString &ErrorEnvio, const QString &OtrosDatos,
                 const QString &Opciones);
// SMTP: false when the configuration or the address is empty; true once sent.
bool EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                     const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC);
// The desktop hand-over of the "Outlook" client: true, or an exception.
bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                        const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        bool EsMasivo);
// Separate lists: each address of the first "To", of the second a copy, of the third a blind copy.
bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail, const QString &Asunto,
                        const QString &Texto, const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        const QString &EMailDestinatarioBCC, bool EsMasivo);
// The desktop hand-over of every other client: the program's exit code (0
// handed over), -1 when it could not start.
int EnviarEMailMAPI(const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                    const QString &NombreRemitente, const QString &EMailRemitente, const QString &NombreDestinatario,
                    const QString &EMailDestinatario, const QString &NombreDestinatarioCC,
                    const QString &EMailDestinatarioCC, const QString &Opciones);

// A business document (Datos: Modo, Destinatario, CodigoDestinatario,
// Documento, TipoDocumento, NumeroDocumento, FechaDocumento, ArchivoTemporal)
// to its customer, supplier or employee with its EMAILFMT template. The
// first file is renamed, in its folder, after the document; it is deleted
// right after an SMTP send, and at the end of the run after a desktop
// hand-over (the mail program reads it later). An empty ArchivoTemporal
// sends the mail without attachment.
bool EnviarEMailDocumento(const QString &Datos, QString &ErrorEnvio, const QString &OtrosDatos,
                          const QString &Opciones);
// An attachment sent: deleted now after an SMTP send, at the end of the run
// after a desktop hand-over (the mail program reads it later).
void BorrarAdjuntoEnviado(const QString &Archivo, bool EsSMTP);
// Deletes the files kept for desktop hand-overs (the end of the run does it).
void BorrarArchivosCorreoPendientes();

} // namespace qvn
