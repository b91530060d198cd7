// A signed invoice's TicketBAI record posted to the territory's service (or
// queued for the queue manager), the reply read, the invoice's state moved
// and the exchange logged, state, log and link in one unit of work after the
// call.
#include "MDTicketBAI.h"
#include "ValoresTributarios.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QXmlStreamReader>

namespace qvn {

using namespace ventas;

namespace {

struct TRespuestaTBAI
{
    QString Estado;
    QString Descripcion;
    QStringList Validaciones; // "Codigo: Descripcion"
    QStringList Codigos;
    QString Error; // not readable as a reply
};

TRespuestaTBAI LeerRespuestaTBAI(const QString &Texto)
{
    TRespuestaTBAI r;
    QXmlStreamReader xml(Texto);
    QStringList ruta;
    QString codigo;
    bool salida = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ruta << xml.name().toString();
            if (ruta.size() == 1 && ruta.first() != u"TicketBaiResponse") {
                r.Error = QStringLiteral("La respuesta no es TicketBaiResponse");
                return r;
            }
            salida = salida || (ruta.size() == 2 && ruta[1] == u"Salida");
            if (!salida || ruta.size() < 3)
                continue;
            const QString nombre = ruta.last();
            if (ruta.size() == 3 && nombre == u"Estado") {
                r.Estado = xml.readElementText();
                ruta.removeLast();
            } else if (ruta.size() == 3 && nombre == u"Descripcion") {
                r.Descripcion = xml.readElementText();
                ruta.removeLast();
            } else if (ruta.size() == 4 && ruta[2] == u"ResultadosValidacion" && nombre == u"Codigo") {
                codigo = xml.readElementText();
                ruta.removeLast();
            } else if (ruta.size() == 4 && ruta[2] == u"ResultadosValidacion" && nombre == u"Descripcion") {
                r.Codigos << codigo;
                r.Validaciones << codigo + QStringLiteral(": ") + xml.readElementText();
                ruta.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            ruta.removeLast();
        }
    }
    if (xml.hasError())
        r.Error = xml.errorString();
    else if (ruta.isEmpty() && r.Estado.isEmpty() && r.Descripcion.isEmpty() && r.Validaciones.isEmpty())
        r.Error = QStringLiteral("La respuesta no contiene Salida");
    return r;
}

// The reply without its namespace prefix, as it is logged.
QString SinPrefijo(const QString &Respuesta)
{
    const qsizetype xmlns = Respuesta.indexOf(QLatin1String("xmlns:"));
    if (xmlns < 0)
        return Respuesta;
    const qsizetype igual = Respuesta.indexOf(u'=', xmlns);
    if (igual < 0 || !Respuesta.mid(igual + 1, 5).contains(QLatin1String("urn:")))
        return Respuesta;
    const QString prefijo = Respuesta.mid(xmlns + 6, igual - xmlns - 6);
    if (prefijo.isEmpty())
        return Respuesta;
    QString t = Respuesta;
    t.remove(u':' + prefijo);
    t.remove(prefijo + u':');
    return t;
}

// The copy kept for inspection of a document not sent or rejected.
void GuardarRechazado(int NumeroFactura, const QString &Documento)
{
    tributario::EscribirArchivoPrivado(ParametrosAplicacion.DirectorioTemporal + QStringLiteral("TBAI_") +
                                           QString::number(NumeroFactura) + QStringLiteral(".xml"),
                                       Documento.toUtf8());
}

} // namespace

QString TMDTicketBAI::EnviarTicketBAI(int NumeroFactura, const QString &Accion)
{
    if (EsModoDemo() ||
        Fila(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE NumeroFactura = ?"), {NumeroFactura}).isEmpty())
        return {};
    const bool enviar = Accion == u"Enviar";
    const QString direccion =
        ValorConfiguracionTBAI(enviar ? QStringLiteral("URLAlta") : QStringLiteral("URLAnulacion"), false);
    const QString tipoDocumento = Accion == u"Anular" ? QStringLiteral("TBAIAnulada") : QStringLiteral("TBAI");
    const QString base = enviar ? QStringLiteral("Enviado") : QStringLiteral("Anulado");
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    if (regimenes.OrganismoTributario.contains(QLatin1String("Bizkaia")) && regimenes.TieneBATUZEnFacturacion == u"SI")
        return QStringLiteral("Error: El envío de la declaración LROE a Batuz no está disponible en esta instalación.");

    const QString documento =
        Fila(QStringLiteral(
                 "SELECT Descripcion FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND IdObjeto = ? AND ClaveTabla = ?"),
             {tipoDocumento, QString::number(NumeroFactura)})
            .value(QStringLiteral("Descripcion"))
            .toString();
    if (documento.isEmpty())
        return {};

    // A transfer that broke after the request went out is tried again, a
    // bounded number of times and after a pause; any other failure ends here.
    QByteArray cuerpo;
    QString ultimoError;
    for (int intento = 1;; ++intento) {
        try {
            TPeticionHTTP peticion = PrepararPeticionTBAI(direccion);
            peticion.Cuerpo = documento.toUtf8();
            cuerpo = EnviarPeticionHTTP(peticion).Cuerpo;
            break;
        } catch (const EHTTPErrorTransitorio &error) {
            ultimoError = error.Message();
            if (intento >= IntentosEnvio) {
                GuardarRechazado(NumeroFactura, documento);
                return QStringLiteral("Error: ") + ultimoError;
            }
            Pausa()(1000 * intento);
        } catch (const Exception &error) {
            GuardarRechazado(NumeroFactura, documento);
            return QStringLiteral("Error: ") + error.Message();
        }
    }

    QString resultado, situacion, respuestaLog;
    if (cuerpo.isEmpty()) {
        respuestaLog = ultimoError;
    } else {
        respuestaLog = SinPrefijo(QString::fromUtf8(cuerpo));
        const TRespuestaTBAI respuesta = LeerRespuestaTBAI(respuestaLog);
        if (!respuesta.Error.isEmpty()) {
            resultado = QStringLiteral("Error: La respuesta del servicio no es válida. ") + respuesta.Error;
        } else {
            resultado = respuesta.Descripcion;
            if (!respuesta.Validaciones.isEmpty())
                resultado += u'|' + respuesta.Validaciones.join(QStringLiteral(", "));
            situacion = QStringLiteral("Pendiente");
            static const QStringList reintentar{QStringLiteral("001"), QStringLiteral("005"), QStringLiteral("006"),
                                                QStringLiteral("007")};
            const bool repetir = std::any_of(respuesta.Codigos.cbegin(), respuesta.Codigos.cend(),
                                             [](const QString &c) { return reintentar.contains(c); });
            if (!repetir) {
                if (respuesta.Estado != u"00") {
                    situacion = base + QStringLiteral("-Incorrecto");
                    GuardarRechazado(NumeroFactura, documento);
                } else {
                    situacion = base + (respuesta.Validaciones.isEmpty() ? QStringLiteral("-Correcto")
                                                                         : QStringLiteral("-Parcial"));
                }
            }
        }
    }

    TTransaccion transaccion;
    try {
        if (!situacion.isEmpty())
            Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ? WHERE NumeroFactura = ?"),
                     {situacion, NumeroFactura});
        const int id =
            Fila(QStringLiteral("SELECT ISNULL(MAX(Id), 0) + 1 AS Id FROM LOGSII")).value(QStringLiteral("Id")).toInt();
        Ejecutar(QStringLiteral(
                     "INSERT INTO LOGSII (Id, Fecha, Tipo, XMLEnvio, XMLRespuesta, Procedencia, Documentos, Libro) "
                     "VALUES (?, ?, ?, ?, ?, 'TicketBAI', ?, '')"),
                 {id, QDateTime(Clock::Today(), QTime(0, 0)), base, documento, respuestaLog,
                  QString::number(NumeroFactura)});
        Ejecutar(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) "
                                "VALUES ('FACTURA', ?, 'LOGSII', ?)"),
                 {QString::number(NumeroFactura), QString::number(id)});
    } catch (const sql::SqlError &error) {
        transaccion.Deshacer();
        return QStringLiteral("Error: ") + error.text();
    }
    if (!transaccion.Finalizar())
        return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
    return resultado;
}

void TMDTicketBAI::EnviarTicketBAI_Async(int NumeroFactura, const QString &Accion)
{
    if (EsModoDemo())
        return;
    const QString instancia =
        Fila(QStringLiteral("SELECT TOP 1 IdInstanciaQMAsync FROM PARAFACT ORDER BY IdRegistro DESC"))
            .value(QStringLiteral("IdInstanciaQMAsync"))
            .toString();
    InsertarComando(*ModuloDatos, QStringLiteral("Funcion"), QStringLiteral("MDFacturacion.EnviarTicketBAI"),
                    QStringLiteral("NumeroFactura=") + QString::number(NumeroFactura) + QStringLiteral("\r\nAccion=") +
                        Accion,
                    QStringLiteral("MDFacturacion.EnviarTicketBAI_Async"), QString(), QString(), instancia);
}

} // namespace qvn
