/*
 * Supports sending a delivery note to a carrier's web service: which actions its state allows, why
 * a shipment is refused, the settings read from a template, the recorded state and the reprinting
 * of stored labels. Calls to the web service module go through the table of functions returned by
 * ServiciosExpedicion, which ReimprimirEtiquetas also uses to print. The state functions only
 * compute an answer from their arguments; MarcarSituacionEnvio is the one that writes to ALBARAN.
 */
#include "ExpedicionTransporte.h"

#include "MDServiciosWeb.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <sales/SentenciasVentas.h>

#include <QFile>

namespace qvn {

using namespace ventas;

namespace {

// Day zero of OLE-style dates. It stands for an empty date, and it is the date part of a value
// that holds only a time.
const QDate FechaVacia(1899, 12, 30);

// A template value's first choice: before the first ",", then before the first "(".
QString PrimeraOpcion(const QString &Valor)
{
    // "24(Urgente),48(Normal)" gives "24". Without a comma the value is not a list of choices and
    // is kept whole, parentheses included.
    if (!Valor.contains(u','))
        return Valor;
    return Valor.section(u',', 0, 0).section(u'(', 0, 0);
}

} // namespace

// Built on the first call and returned by reference, so an entry replaced by a caller stays
// replaced. The functions look at MDServiciosWeb when they are called, not when the table is
// built; without the module they do nothing and leave the output arguments as they were.
TServiciosExpedicion &ServiciosExpedicion()
{
    static TServiciosExpedicion servicios = [] {
        TServiciosExpedicion s;
        s.GenerarExpedicion = [](int Albaran, int Transporte, QString &Resultado, const QString &Cfg,
                                 const Decimal &Total) {
            if (MDServiciosWeb)
                MDServiciosWeb->GenerarExpedicion(Albaran, Transporte, Resultado, Cfg, Total);
        };
        s.ConsultarTiposServicio = [](int Albaran, int Transporte, QString &Resultado, const QString &Cfg,
                                      const Decimal &Total) {
            if (MDServiciosWeb)
                MDServiciosWeb->ConsultarTiposServicio(Albaran, Transporte, Resultado, Cfg, Total);
        };
        s.EliminarExpedicion = [](int Albaran, int Transporte, QString &Resultado, const QString &IdEnvio) {
            if (MDServiciosWeb)
                MDServiciosWeb->EliminarExpedicion(Albaran, Transporte, Resultado, IdEnvio);
        };
        s.ObtenerImpresoraEtiquetas = [](const QString &Cfg, int Albaran, QString &Impresora) {
            if (MDServiciosWeb)
                MDServiciosWeb->ObtenerImpresoraEtiquetas(Cfg, Albaran, Impresora);
        };
        s.ImprimirEtiqueta = [](const QString &Archivo, const QString &Tipo, const QString &Impresora) {
            if (!MDServiciosWeb)
                return;
            // The comparison is exact, so Tipo must arrive trimmed and in upper case, as
            // ReimprimirEtiquetas passes it.
            if (Tipo == u"PDF") {
                MDServiciosWeb->ImprimirEtiquetaPDF(Archivo, Impresora);
            } else if (Tipo == u"PNG" || Tipo == u"GIF") {
                MDServiciosWeb->ImprimirEtiquetaImagen(Archivo, Impresora);
            } else {
                // Types other than those above are sent to the printer as the file's raw bytes; a
                // file that cannot be opened prints nothing.
                QFile archivo(Archivo);
                if (archivo.open(QIODevice::ReadOnly))
                    MDServiciosWeb->ImprimirEtiquetaTexto(archivo.readAll(), Impresora);
            }
        };
        return s;
    }();
    return servicios;
}

QString ConfiguracionDePlantilla(const QString &CfgServicioWeb)
{
    QString resultado;
    const QStringList lineas = SeccionTexto(QStringLiteral("Plantilla"), CfgServicioWeb).split(u'\n');
    for (QString linea : lineas) {
        // Lines may end in CRLF; the leftover "\r" would otherwise become part of the value, and
        // the output adds its own.
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        // Only the first "=" separates, so a value may contain others. Lines without one, or with
        // nothing before it, are dropped.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual);
        const QString valor = PrimeraOpcion(linea.mid(igual + 1));
        if (!nombre.contains(u'+')) {
            resultado += nombre + u'=' + valor + QStringLiteral("\r\n");
            continue;
        }
        // A joint name is split into two settings: "A+B=1+2" gives "A=1" and "B=2". The choice was
        // made before the split, so "A+B=1+2,3+4" gives the same. If the value has no "+", the
        // second setting is left empty.
        for (int i = 0; i < 2; ++i)
            resultado += nombre.section(u'+', i, i) + u'=' + valor.section(u'+', i, i) + QStringLiteral("\r\n");
    }
    return resultado;
}

TEstadoExpedicion EstadoExpedicion(const QString &SituacionEnvio, const QString &IdEnvio)
{
    TEstadoExpedicion estado;
    // Not sent yet, or sent and refused: it can be edited and sent, and deletion is offered only
    // if an identifier remains. In other states it can be deleted or its labels printed, whatever
    // IdEnvio holds.
    if (SituacionEnvio.isEmpty() || SituacionEnvio == u"Incorrecta") {
        estado.Enviar = true;
        estado.Eliminar = !IdEnvio.isEmpty();
        estado.Editable = true;
    } else {
        estado.Eliminar = true;
        estado.Imprimir = true;
    }
    return estado;
}

QString MotivoRechazoEnvio(bool ConTransportista, const QVariant &FechaTransporte, const QVariant &HoraTransporte,
                           const QString &CfgEtiqueta, const QString &TipoServicio, const QString &ValidarTipoServicio,
                           const QString &IdEnvio)
{
    // The checks run in order and the first that fails gives the message; an empty result means
    // the shipment may be sent.
    if (!ConTransportista)
        return QStringLiteral("Los datos del Transportista son obligatorios.");
    const QDateTime fecha = FechaTransporte.toDateTime(), hora = HoraTransporte.toDateTime();
    const bool sinFecha = !fecha.isValid() || fecha == QDateTime(FechaVacia, QTime(0, 0));
    // Midnight counts as not filled in, since an empty time is stored as 00:00.
    const bool sinHora = !hora.isValid() || hora.time() == QTime(0, 0);
    if (sinFecha || sinHora)
        return QStringLiteral("Es necesario rellenar la Fecha/Hora de transporte.");
    // The service type is required only when there is a label configuration and the validation
    // setting is exactly "SI".
    if (!CfgEtiqueta.trimmed().isEmpty() && TipoServicio.isEmpty() && ValidarTipoServicio == u"SI")
        return QStringLiteral("Es necesario rellenar el Tipo de Servicio.");
    if (!IdEnvio.isEmpty())
        return QStringLiteral("Ya hay una expedición para este registro. Elimínela para crear una nueva.");
    return {};
}

void MarcarSituacionEnvio(int NumeroAlbaran, const QString &Situacion)
{
    // The clock is read once, so that date and time belong to the same instant even around
    // midnight.
    const QDateTime ahora = Clock::Now();
    // Date and time go to separate columns: a request at 14:30 is stored as today at 00:00 and as
    // 1899-12-30 14:30. An empty Situacion sets both back to the empty date.
    const QDateTime fecha =
        Situacion.isEmpty() ? QDateTime(FechaVacia, QTime(0, 0)) : QDateTime(ahora.date(), QTime(0, 0));
    const QDateTime hora =
        Situacion.isEmpty() ? QDateTime(FechaVacia, QTime(0, 0)) : QDateTime(FechaVacia, ahora.time());
    bd::Ejecutar(
        QStringLiteral("UPDATE ALBARAN SET SituacionEnvio = ?, FechaSolicitudEnvio = ?, HoraSolicitudEnvio = ? "
                       "WHERE NumeroAlbaran = ?"),
        {Situacion, fecha, hora, NumeroAlbaran});
}

int ReimprimirEtiquetas(int NumeroAlbaran, const QString &Impresora)
{
    if (!ModuloDatos)
        return 0;
    int impresas = 0;
    const QList<QVariantMap> etiquetas = bd::Filas(
        QStringLiteral("SELECT NombreTabla, ClaveTabla, IdObjeto, TipoObjeto FROM BLOBTAB WHERE NombreTabla = "
                       "'ALBARAN' AND ClaveTabla = ? AND Nombre LIKE '%Etiqueta-%'"),
        {QString::number(NumeroAlbaran)}, bd::SiHayTabla());
    for (const QVariantMap &etiqueta : etiquetas) {
        const QString archivo =
            ModuloDatos->GetArchivoEnBLOBTAB(etiqueta.value(QStringLiteral("NombreTabla")).toString(),
                                             etiqueta.value(QStringLiteral("ClaveTabla")).toString(),
                                             etiqueta.value(QStringLiteral("IdObjeto")).toString());
        // No file came back for this stored label; it is skipped and not counted.
        if (archivo.isEmpty())
            continue;
        ServiciosExpedicion().ImprimirEtiqueta(
            archivo, etiqueta.value(QStringLiteral("TipoObjeto")).toString().trimmed().toUpper(), Impresora);
        // The file is a working copy for this print and is removed at once, so ImprimirEtiqueta
        // must have finished with it when it returns.
        QFile::remove(archivo);
        // Counts labels handed to the print function, which reports no result of its own.
        ++impresas;
    }
    return impresas;
}

} // namespace qvn
