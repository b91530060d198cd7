// The Batuz LROE sender: schema check, compression, the post with the Batuz
// headers and the reply file.
#include "MDEnvioBatuz.h"

#include "MDTicketBAI.h"
#include "ValoresTributarios.h"

#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/rtl/JSONOrdenado.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/suite/SuiteTributaria.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace qvn {

// Shared handle to the live data module. The constructor sets it and the destructor clears it, so
// it is null before the first instance is built.
TMDEnvioBatuz *MDEnvioBatuz = nullptr;

namespace {

// The published address of the returns' schemas, which every return's namespace begins with.

QString ArchivoTemporal(const QString &Sufijo)
{
    // A new GUID in each name keeps two sends from writing over each other's files. The braces are
    // stripped and Sufijo brings the extension.
    return ParametrosAplicacion.DirectorioTemporal + NuevoGUID().remove(u'{').remove(u'}') + Sufijo;
}

// The compressor's and the sender's failures as the caller shows them.
QString ComoErrorBarra(QString Texto)
{
    return Texto.replace(QStringLiteral("Error:"), QStringLiteral("Error|"));
}

} // namespace

// Builds the text that EnviarArchivoLROE puts in the eus-bizkaia-n3-data header. The nested
// objects inte and drs are filled first, then added to the outer one.
QByteArray TBatuzData::ToJSON() const
{
    TJSONOrdenado interesado = TJSONOrdenado::Objeto();
    interesado.Miembro(QStringLiteral("nif"), inte.nif);
    interesado.Miembro(QStringLiteral("nrs"), inte.nrs);
    interesado.Miembro(QStringLiteral("ap1"), inte.ap1);
    interesado.Miembro(QStringLiteral("ap2"), inte.ap2);
    TJSONOrdenado relevantes = TJSONOrdenado::Objeto();
    relevantes.Miembro(QStringLiteral("mode"), drs.mode);
    relevantes.Miembro(QStringLiteral("ejer"), drs.ejer);
    TJSONOrdenado datos = TJSONOrdenado::Objeto();
    datos.Miembro(QStringLiteral("con"), con);
    datos.Miembro(QStringLiteral("apa"), apa);
    datos.Miembro(QStringLiteral("inte"), interesado);
    datos.Miembro(QStringLiteral("drs"), relevantes);
    return datos.ToJSON();
}

const TMetaClass &TMDEnvioBatuz::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDEnvioBatuz"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDEnvioBatuz::TMDEnvioBatuz(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDEnvioBatuz"));
    MDEnvioBatuz = this;
}

TMDEnvioBatuz::~TMDEnvioBatuz()
{
    // A later instance may have taken over the pointer; destroying an older one must not clear it.
    if (MDEnvioBatuz == this)
        MDEnvioBatuz = nullptr;
}

// Moves the LROE namespace from the default to the prefix L and puts the root element under it.
// With N as the namespace, <LROE xmlns="N"> becomes <L:LROE xmlns:L="N">. Child elements keep
// their plain names and so end up in no namespace.
QString TMDEnvioBatuz::FormatearXML(const QString &XML)
{
    QString t = XML;
    static const QRegularExpression predeterminado(
        QStringLiteral("xmlns=\"(") + QRegularExpression::escape(tributario::EspacioLROE) + QStringLiteral(")"));
    t.replace(predeterminado, QStringLiteral("xmlns:L=\"\\1"));
    t.replace(QStringLiteral("<LROE"), QStringLiteral("<L:LROE"));
    t.replace(QStringLiteral("</LROE"), QStringLiteral("</L:LROE"));
    // Any declaration already there is dropped, along with the blanks around it, because the
    // return adds its own and XML allows just one, at the very start.
    static const QRegularExpression declaracion(QStringLiteral("^\\s*<\\?xml[^>]*\\?>\\s*"));
    t.remove(declaracion);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + t;
}

// Fills the taxpayer from the general parameters, so ModuloDatos must already exist. The members
// con, ap1 and ap2 are not set here and keep their initial values.
TBatuzData TMDEnvioBatuz::CrearDatosBatuz(const QString &Capitulo, const QString &Ejercicio, const QString &Formato)
{
    TBatuzData d;
    d.apa = Capitulo;
    d.inte.nif = ModuloDatos->CampoParamGenerales(QStringLiteral("CIF"));
    d.inte.nrs = ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial"));
    d.drs.mode = Formato;
    d.drs.ejer = Ejercicio;
    return d;
}

// Finds the schema through XSDKEYS.txt: section Formato, key Formato_TipoLibro. An empty result
// means the index, the entry or the file itself was not found, and EnviarXML then stops before
// sending.
QString TMDEnvioBatuz::EsquemaLROE(const QString &Formato, const QString &TipoLibro)
{
    const QString carpeta = TMDTicketBAI::CarpetaXSD(QStringLiteral("lroe"));
    const QString claves = QDir(QFileInfo(carpeta).path()).filePath(QStringLiteral("XSDKEYS.txt"));
    if (!QFileInfo::exists(claves))
        return {};
    // fileName() drops any folder written in the entry; the bare name is then searched for under
    // carpeta and its subfolders.
    const QString nombre =
        QFileInfo(LeerValorArchivoINI(claves, Formato, Formato + u'_' + TipoLibro, QString()).trimmed()).fileName();
    if (nombre.isEmpty())
        return {};
    // The loop body returns at once, so the first match wins. Schema file names should therefore
    // be unique below carpeta.
    for (QDirIterator it(carpeta, {nombre}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        return it.next();
    return {};
}

// Returns the path of the unpacked reply on success, a file the caller then owns, or an error text
// otherwise. The steps run in order: write, validate, compress, send, unpack. Each one stops the
// send if it fails, so an XML that breaks its schema is not posted.
QString TMDEnvioBatuz::EnviarXML(const QString &XML, const QString &Formato, const QString &TipoLibro,
                                 const QString &Capitulo, const QString &Ejercicio, const QString &URL)
{
    const QString base = ArchivoTemporal(QStringLiteral("_LROE_") + Formato + u'_' + TipoLibro);
    const QString peticion = base + QStringLiteral(".xml");
    const QString comprimida = peticion + QStringLiteral(".gz");
    QString respuesta;
    // Runs on every return. It captures by reference, so it sees the reply name that
    // EnviarArchivoLROE sets later. The unpacked reply is left out because it is the result, which
    // is why the failure paths below delete it by hand.
    const auto limpiar = OnScopeExit([&] {
        QFile::remove(peticion);
        QFile::remove(comprimida);
        if (!respuesta.isEmpty())
            QFile::remove(respuesta);
    });

    if (!tributario::EscribirArchivoPrivado(peticion, XML.toUtf8()))
        return QStringLiteral("Error: No se puede escribir el archivo ") + peticion;
    const QString esquema = EsquemaLROE(Formato, TipoLibro);
    if (esquema.isEmpty())
        return QStringLiteral("Error: No se encuentra el esquema de la declaración ") + Formato + u'_' + TipoLibro +
               QStringLiteral(" (XSDKEYS.txt).");
    const QString errores =
        TbcUtilidades::ValidarXMLConEsquema(peticion, esquema, TMDTicketBAI::CarpetaXSD(QStringLiteral("lroe")));
    if (!errores.isEmpty())
        return QStringLiteral("Error: ") + errores;
    const QString compresion = TbcGZIP::ComprimirArchivo(peticion, comprimida);
    if (!compresion.isEmpty())
        return ComoErrorBarra(compresion);

    QString cabeceras;
    // EnviarArchivoLROE counts its failed attempts here without resetting, so each send has to
    // start from zero.
    IxSemaforoDoPost = 0;
    EnviarArchivoLROE(comprimida, URL, respuesta, cabeceras, CrearDatosBatuz(Capitulo, Ejercicio, Formato));
    if (cabeceras.startsWith(QLatin1String("Error:")))
        return ComoErrorBarra(cabeceras);

    QHash<QString, QString> valores;
    // Header names are lowercased since HTTP treats them without regard to case. The split is at
    // the first equals sign, so "a=b=c" gives key a and value b=c; a line without a name is
    // skipped.
    for (const QString &linea : cabeceras.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual > 0)
            valores.insert(linea.left(igual).trimmed().toLower(), linea.mid(igual + 1).trimmed());
    }
    // Prepared before knowing whether it is needed. With type T, code C and message M it reads
    // "Error: T|C-M"; absent headers leave their places empty.
    QString resultado = QStringLiteral("Error: ") + valores.value(QStringLiteral("eus-bizkaia-n3-tipo-respuesta")) +
                        u'|' + valores.value(QStringLiteral("eus-bizkaia-n3-codigo-respuesta")) + u'-' +
                        valores.value(QStringLiteral("eus-bizkaia-n3-mensaje-respuesta"));
    if (valores.value(QStringLiteral("eus-bizkaia-n3-identificativo")).isEmpty() || respuesta.isEmpty())
        return resultado;
    // The reply's own identifier is not used as a file name: it comes from outside.
    const QString descomprimida = ArchivoTemporal(QStringLiteral("_peticion_Resp.xml"));
    const QString descompresion = TbcGZIP::DescomprimirArchivo(respuesta, descomprimida);
    if (!descompresion.isEmpty()) {
        QFile::remove(descomprimida);
        return resultado + ComoErrorBarra(descompresion);
    }
    QFile archivo(descomprimida);
    if (!archivo.open(QIODevice::ReadOnly) || archivo.size() == 0) {
        QFile::remove(descomprimida);
        return resultado;
    }
    QString texto = QString::fromUtf8(archivo.readAll());
    archivo.close();
    // Takes the first declared prefix and turns it into the default namespace. In <ns2:R
    // xmlns:ns2="u"> xmlns is 7 and igual 16, so mid(13, 3) gives ns2 and the text becomes <R
    // xmlns="u">. The 6 is the length of "xmlns:". Other prefixes stay as they are.
    const qsizetype xmlns = texto.indexOf(QLatin1String("xmlns:"));
    const qsizetype igual = xmlns < 0 ? -1 : texto.indexOf(u'=', xmlns);
    const QString prefijo = igual < 0 ? QString() : texto.mid(xmlns + 6, igual - xmlns - 6);
    if (!prefijo.isEmpty()) {
        texto.replace(QStringLiteral("xmlns:") + prefijo + u'=', QStringLiteral("xmlns="));
        texto.replace(u'<' + prefijo + u':', QStringLiteral("<"));
        texto.replace(QStringLiteral("</") + prefijo + u':', QStringLiteral("</"));
    }
    if (!tributario::EscribirArchivoPrivado(descomprimida, texto.toUtf8())) {
        QFile::remove(descomprimida);
        return QStringLiteral("Error: No se puede escribir el archivo ") + descomprimida;
    }
    return descomprimida;
}

// Reports through its two output arguments instead of throwing for the failures it catches. On
// success ArchivoRespuesta names the stored reply, which the caller must delete, and Cabeceras
// holds name=value lines ending in CRLF. On failure ArchivoRespuesta stays empty and Cabeceras
// carries the message.
void TMDEnvioBatuz::EnviarArchivoLROE(const QString &ArchivoGZ, const QString &URL, QString &ArchivoRespuesta,
                                      QString &Cabeceras, const TBatuzData &Datos)
{
    ArchivoRespuesta.clear();
    Cabeceras.clear();
    QFile comprimido(ArchivoGZ);
    if (!comprimido.open(QIODevice::ReadOnly)) {
        Cabeceras = QStringLiteral("Error: Mensaje: No se puede leer el archivo ") + ArchivoGZ + QStringLiteral(" - ");
        return;
    }
    TPeticionHTTP peticion;
    try {
        peticion = TMDTicketBAI::PrepararPeticionTBAI(URL);
    } catch (const Exception &error) {
        Cabeceras = QStringLiteral("Error: Mensaje: ") + error.Message() + QStringLiteral(" - ");
        return;
    }
    // libcurl states the length of the body it posts.
    peticion.Cabeceras = {{"Content-Type", "application/octet-stream"},
                          {"Cache-Control", "no-cache"},
                          {"Accept", "*/*"},
                          {"Accept-Encoding", "gzip, deflate, br"},
                          {"Content-Encoding", "gzip"},
                          {"eus-bizkaia-n3-version", "1.0"},
                          {"eus-bizkaia-n3-content-type", "application/xml"},
                          {"eus-bizkaia-n3-data", Datos.ToJSON()}};
    peticion.Cuerpo = comprimido.readAll();
    peticion.SegundosConexion = 60;
    peticion.SegundosEspera = 60;

    TRespuestaHTTP respuesta;
    // Only a transient failure goes round again; a reply leaves by break and other exceptions
    // return. The transient handler has to stay ahead of the general one, since handlers are tried
    // in order.
    for (;;) {
        try {
            respuesta = EnviarPeticionHTTP(peticion);
            break;
        } catch (const EHTTPErrorTransitorio &error) {
            // Counted before comparing, so IntentosEnvio is the total number of attempts: were it
            // 3, there would be two pauses and the third failure would give up.
            if (++IxSemaforoDoPost >= IntentosEnvio) {
                Cabeceras = QStringLiteral("Error: El servicio no responde. Mensaje: ") + error.Message() +
                            QStringLiteral(" - ");
                return;
            }
            TMDTicketBAI::Pausa()(MilisegundosEntreIntentos);
        } catch (const Exception &error) {
            Cabeceras = QStringLiteral("Error: Mensaje: ") + error.Message() + QStringLiteral(" - ");
            return;
        }
    }
    QString lineas;
    for (const auto &[nombre, valor] : respuesta.Cabeceras)
        lineas += QString::fromUtf8(nombre) + u'=' + QString::fromUtf8(valor) + QStringLiteral("\r\n");
    if (respuesta.Estado == 403) {
        Cabeceras = QStringLiteral("403: El servidor ha denegado la solicitud. Puede haber sido bloqueado. Pongase en "
                                   "contacto con soporte de Zembro ERP.\r\n") +
                    lineas;
        return;
    }
    const QString archivo = ArchivoTemporal(QStringLiteral("_LROE_Respuesta.gz"));
    if (!tributario::EscribirArchivoPrivado(archivo, respuesta.Cuerpo)) {
        QFile::remove(archivo);
        Cabeceras =
            QStringLiteral("Error: Mensaje: No se puede escribir el archivo ") + archivo + QStringLiteral(" - ");
        return;
    }
    // Set only once the file is written, so a name here means there is a reply to unpack.
    ArchivoRespuesta = archivo;
    Cabeceras = lineas;
}

} // namespace qvn
