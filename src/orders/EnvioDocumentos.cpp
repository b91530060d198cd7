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

namespace {

// An empty file only its owner may read, for the document to be written into.
QString ArchivoTemporalPrivado(int NumeroDocumento)
{
    const QString carpeta =
        ParametrosAplicacion.DirectorioTemporal.isEmpty() ? QDir::tempPath() : ParametrosAplicacion.DirectorioTemporal;
    const QString ruta =
        QDir(carpeta).filePath(NuevoGUID() + u'_' + QString::number(NumeroDocumento) + QStringLiteral(".pdf"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("¡No es posible crear el archivo temporal ") + ruta + u'!');
    return ruta;
}

} // namespace

QString EscribirDocumentoPDF(const TEnvioDocumento &Envio)
{
    const TFormClass clase = ClaseFormRegistrada(Envio.NombreForm);
    if (!clase || !ModuloDatos)
        return {};
    // The file exists, private, before the document is written into it.
    const QString archivo = ArchivoTemporalPrivado(Envio.NumeroDocumento);
    auto borrado = OnScopeExit([archivo] { QFile::remove(archivo); });
    TForm *listado = nullptr;
    LlamarPrograma(clase, listado, Envio.NombreForm, QStringLiteral("Create"));
    if (!listado)
        return {};
    {
        const auto cierre = OnScopeExit([listado] { listado->Close(); });
        listado->SetWindowState(TWindowState::wsMinimized);
        if (Envio.Salida)
            Envio.Salida(listado, archivo);
        if (auto *previa = dynamic_cast<TCheckBox *>(listado->FindComponent(QStringLiteral("VisualizacionPrevia"))))
            previa->SetChecked(false);
        listado->InvokeMethod(QStringLiteral("pbListarClick"));
    }
    // The document is complete once the run returns; nothing to wait for.
    if (QFileInfo(archivo).size() == 0)
        return {};
    QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    borrado.Dismiss();
    return archivo;
}

bool EnviarCorreoDocumento(const TEnvioDocumento &Envio, const QString &Adjuntos)
{
    ModuloDatos->MensajeProgreso({}, Envio.TituloProgreso, QStringLiteral("Enviando correo electrónico..."));
    const QString datos =
        QStringList{
            QStringLiteral("Modo=") + (Envio.Masivo ? QStringLiteral("Masivo") : QStringLiteral("Normal")),
            QStringLiteral("Destinatario=Cliente"),
            QStringLiteral("CodigoDestinatario=") + QString::number(Envio.CodigoCliente),
            QStringLiteral("Documento=") + Envio.TipoDocumento,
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
    return EnviarCorreoDocumento(Envio, archivo);
}

} // namespace qvn
