// Sending one order by e-mail: the confirmation document writes the order to
// a private temporary PDF, the mail service sends it, and the file goes away
// whatever the outcome.
#include "MDPedidos.h"
#include "ParametrosConfirmacion.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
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
QString ArchivoTemporalPrivado(int NumeroRegistro)
{
    const QString carpeta =
        ParametrosAplicacion.DirectorioTemporal.isEmpty() ? QDir::tempPath() : ParametrosAplicacion.DirectorioTemporal;
    const QString ruta =
        QDir(carpeta).filePath(NuevoGUID() + u'_' + QString::number(NumeroRegistro) + QStringLiteral(".pdf"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("¡No es posible crear el archivo temporal ") + ruta + u'!');
    return ruta;
}

} // namespace

bool TMDPedidos::EnviarPedidoPorEMail(int NumeroRegistro, const QString &Opciones)
{
    if (!ModuloDatos)
        return false;
    const QString respuesta =
        EjecutarSentenciaSQL(QStringLiteral("SELECT CodigoCliente, Fecha FROM PEDIDO   WHERE NumeroRegistro = ") +
                                 QString::number(NumeroRegistro),
                             QStringLiteral("Database"));
    const int cliente = ObtenerToken(0, respuesta, QStringLiteral("|")).trimmed().toInt();
    const QString fecha = ObtenerToken(1, respuesta, QStringLiteral("|")).trimmed();
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);

    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Listado de Pedidos"),
                                 QStringLiteral("Listando..."));
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    ModuloDatos->MensajeProgreso({}, QStringLiteral("Listado de Pedidos"),
                                 QStringLiteral("Imprimiendo Pedido en formato PDF..."));

    NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = NumeroRegistro;
    ClientePedidoConfirmacionDesde = ClientePedidoConfirmacionHasta = cliente;
    FechaPedidoConfirmacionDesde = TextoAFechaHora(QStringLiteral("1/1/1980")).ToQDateTime().date();
    FechaPedidoConfirmacionHasta = TextoAFechaHora(QStringLiteral("1/1/3000")).ToQDateTime().date();
    FormatoImpresoConfirmacion = opciones.CodigoImpreso;
    TipoDocumentoImpresoConfirmacion = opciones.TipoDocumento;
    ImpresionDirectaListado = false;
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Listado de Confirmación de Pedidos"))) {
        NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = 0;
        return false;
    }
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fPEDILCNF"));
    if (!clase)
        throw Exception(QStringLiteral("¡El programa Listado de Confirmación de Pedidos no está disponible!"));

    // The file exists, private, before the document is written into it, and
    // is removed at the end unless the mail service handed it on.
    const QString archivo = ArchivoTemporalPrivado(NumeroRegistro);
    const auto borrado = OnScopeExit([archivo] { QFile::remove(archivo); });
    TForm *listado = nullptr;
    LlamarPrograma(clase, listado, QStringLiteral("fPEDILCNF"), QStringLiteral("Create"));
    if (!listado)
        return false;
    {
        const auto cierre = OnScopeExit([listado] { listado->Close(); });
        listado->SetWindowState(TWindowState::wsMinimized);
        listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + archivo);
        if (auto *previa = dynamic_cast<TCheckBox *>(listado->FindComponent(QStringLiteral("VisualizacionPrevia"))))
            previa->SetChecked(false);
        listado->InvokeMethod(QStringLiteral("pbListarClick"));
    }
    // The document is complete once the run returns; nothing to wait for.
    if (QFileInfo(archivo).size() == 0)
        return false;
    QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ModuloDatos->MensajeProgreso({}, QStringLiteral("Listado de Pedidos"),
                                 QStringLiteral("Enviando correo electrónico..."));
    const QString datos =
        QStringList{
            QStringLiteral("Modo=") + (opciones.Masivo ? QStringLiteral("Masivo") : QStringLiteral("Normal")),
            QStringLiteral("Destinatario=Cliente"),
            QStringLiteral("CodigoDestinatario=") + QString::number(cliente),
            QStringLiteral("Documento=Pedido"),
            QStringLiteral("TipoDocumento=Pedido"),
            QStringLiteral("NumeroDocumento=") + QString::number(NumeroRegistro),
            QStringLiteral("ArchivoTemporal=") + archivo,
            QStringLiteral("FechaDocumento=") + fecha,
        }
            .join(QStringLiteral("\r\n"));
    // A refused or failed send answers false with its reason shown, so that
    // callers never take it for a sent order.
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

} // namespace qvn
