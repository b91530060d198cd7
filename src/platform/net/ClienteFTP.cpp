/*
 * Talks FTP through one libcurl handle owned by TDatos. Conectar checks the account, creates the
 * handle and logs in; later operations build a URL from the current folder and run on the same
 * handle. Transfers, listings and deletions go through Transferir, which repeats transient
 * failures, while Conectar and CambiarCarpeta call Ejecutar directly and try once. A failed
 * request surfaces as EFTPError with the server's reply code. The parsers of listing lines and the
 * check of file names need no connection.
 */
#include "ClienteFTP.h"

#include "CurlComun.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <functional>

namespace qvn {

namespace {

// The server as it goes into the URL: a host name, an IPv4 address or a
// bracketed IPv6 address; anything else could change what the URL names.
QByteArray HostFTP(const QString &Servidor)
{
    // The anchors make the pattern cover the whole text, so "host/x" and "user@host" are refused.
    static const QRegularExpression host(QStringLiteral("^([A-Za-z0-9_.-]+|\\[[0-9A-Fa-f:.]+\\])$"));
    if (!host.match(Servidor).hasMatch())
        throw EFTPError(QStringLiteral("Servidor FTP no válido: ") + Servidor);
    // Nothing is lost in Latin-1, since the pattern lets through ASCII characters only.
    return Servidor.toLatin1();
}

size_t RecibirEnBuffer(char *Datos, size_t Tamano, size_t N, void *Destino)
{
    static_cast<QByteArray *>(Destino)->append(Datos, qsizetype(Tamano * N));
    return Tamano * N;
}

// A failed write gives -1, which as size_t differs from the number of bytes offered, and libcurl
// takes any such difference as a write error and ends the transfer.
size_t RecibirEnArchivo(char *Datos, size_t Tamano, size_t N, void *Destino)
{
    return size_t(static_cast<QSaveFile *>(Destino)->write(Datos, qint64(Tamano * N)));
}

size_t LeerDeArchivo(char *Datos, size_t Tamano, size_t N, void *Origen)
{
    const qint64 leidos = static_cast<QFile *>(Origen)->read(Datos, qint64(Tamano * N));
    // Zero means the end of the file to libcurl, so a read error needs the abort code to be told
    // apart from it.
    return leidos < 0 ? CURL_READFUNC_ABORT : size_t(leidos);
}

// A failure worth trying again: the server's 4xx (it may succeed later) or a
// connection that broke or timed out (the next try connects again).
bool Transitorio(CURLcode Resultado, long Respuesta)
{
    switch (Resultado) {
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return true;
    default:
        // For other results the server's last reply decides: 450 is tried again, 550 is not.
        return Respuesta >= 400 && Respuesta < 500;
    }
}

// Splits on line feeds and drops the carriage return before them, so "a\r\nb\r\n" gives "a" and
// "b"; the empty piece after the last break is left out.
QStringList LineasTexto(const QByteArray &Texto)
{
    QStringList lineas;
    for (const QByteArray &l : Texto.split('\n')) {
        QString linea = QString::fromUtf8(l);
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        if (!linea.isEmpty())
            lineas << linea;
    }
    return lineas;
}

} // namespace

// The state behind the client. Conectado records that the login succeeded, not that the connection
// is still alive, as libcurl connects again by itself when a request finds it broken. Carpeta
// holds one folder name per item, and a first item of "/" marks a path from the server's root
// instead of the login folder.
struct TClienteFTP::TDatos
{
    CURL *Curl = nullptr;
    TCuentaFTP Cuenta;
    QByteArray Base; // ftp://host:port/
    QStringList Carpeta;
    bool Conectado = false;
    bool ASCII = false;
    int Intentos = 0;
    char Error[CURL_ERROR_SIZE] = {};

    ~TDatos() { Cerrar(); }

    // May be called at any time and more than once. Base, Carpeta and ASCII are left alone;
    // Conectar sets the first two anew, while the ASCII choice carries over to the next
    // connection.
    void Cerrar()
    {
        if (Curl)
            curl_easy_cleanup(Curl); // sends QUIT on a live connection
        Curl = nullptr;
        Cuenta.Clave.fill(u'\0');
        Cuenta.Clave.clear();
        Conectado = false;
    }

    // The URL of the current folder ("/" at the end), or of a name in it.
    QByteArray URL(const QStringList &Partes, const QString &Nombre = {}) const
    {
        QByteArray url = Base;
        // Parts "/", "a b" and "c" add %2F/a%20b/c/ to Base. The root has to be written as %2F
        // because libcurl reads a bare slash as a separator, and encoding a name keeps a slash
        // inside it from splitting it in two.
        for (const QString &parte : Partes)
            url += (parte == u"/" ? QByteArray("%2F") : QUrl::toPercentEncoding(parte)) + '/';
        if (!Nombre.isEmpty())
            url += QUrl::toPercentEncoding(Nombre);
        return url;
    }

    // One request on the handle: the options every request shares, the
    // request's own, and the result with the server's last reply code.
    CURLcode Ejecutar(const QByteArray &Url, const std::function<void(CURL *)> &Opciones, long &Respuesta)
    {
        // Dropping the old options keeps an upload or NOBODY setting from reaching the next
        // request, which is why the shared ones are set again each time.
        curl_easy_reset(Curl); // keeps the live connection
        Error[0] = 0;
        curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, Error);
        curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
        curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "ftp");
        // Timeouts must not depend on signals, which do not suit a program with several threads.
        curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, long(Cuenta.SegundosEspera));
        // A stalled transfer is dropped; a slow but moving one goes on.
        curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, long(Cuenta.SegundosEspera));
        curl_easy_setopt(Curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(Cuenta.SegundosEspera));
        const QByteArray usuario = Cuenta.Usuario.toUtf8();
        QByteArray clave = Cuenta.Clave.toUtf8();
        curl_easy_setopt(Curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, clave.constData());
        curl_easy_setopt(Curl, CURLOPT_TRANSFERTEXT, ASCII ? 1L : 0L);
        // Declared outside the block because libcurl keeps only the pointer given as SSL_CTX_DATA
        // and passes it on while the request runs.
        const QByteArray archivoCA = QFile::encodeName(Cuenta.ArchivoCA);
        if (Cuenta.FTPS) {
            // The connection starts plain, hence the ftp scheme even here, and is upgraded before
            // the login. CURLUSESSL_ALL makes the request fail when the server will not encrypt
            // both the commands and the data.
            curl_easy_setopt(Curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(Curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
            // The value 2 requires the certificate to name the host that was asked for.
            curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!archivoCA.isEmpty()) {
                curl_easy_setopt(Curl, CURLOPT_SSL_CTX_FUNCTION, &net::AnadirAutoridades);
                curl_easy_setopt(Curl, CURLOPT_SSL_CTX_DATA, &archivoCA);
            }
        }
        // Runs after the shared options, so a request can override them.
        Opciones(Curl);
        const CURLcode resultado = curl_easy_perform(Curl);
        clave.fill('\0');
        Respuesta = 0;
        curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Respuesta);
        return resultado;
    }

    [[noreturn]] void Fallo(const QString &Accion, CURLcode Resultado, long Respuesta) const
    {
        // The handle's own message is more exact than the general text of the result code, but it
        // can be empty.
        QString detalle = Error[0] ? QString::fromUtf8(Error) : QString::fromUtf8(curl_easy_strerror(Resultado));
        // libcurl's message may quote the server, so the password is masked in it. An empty
        // password is skipped because replacing an empty text would put the mask between all the
        // characters.
        if (!Cuenta.Clave.isEmpty())
            detalle.replace(Cuenta.Clave, QStringLiteral("****"));
        QString texto = Accion + QStringLiteral(": ") + detalle;
        if (Respuesta > 0)
            texto += QStringLiteral(" (%1)").arg(Respuesta);
        throw EFTPError(texto, int(Respuesta));
    }

    // A transfer, tried again on transient failures; Preparar runs before each try.
    void Transferir(const QString &Accion, const QByteArray &Url, const std::function<void()> &Preparar,
                    const std::function<void(CURL *)> &Opciones)
    {
        if (!Conectado)
            throw EFTPError(QStringLiteral("No hay conexión con el servidor FTP"));
        CURLcode resultado = CURLE_OK;
        long respuesta = 0;
        // The count is a member so that IntentosUltimaOperacion can report it after success and
        // failure alike.
        for (Intentos = 1;; ++Intentos) {
            // A new try starts the transfer from the beginning, so Preparar has to undo what the
            // last one left behind. An exception from it ends the operation without another try.
            if (Preparar)
                Preparar();
            resultado = Ejecutar(Url, Opciones, respuesta);
            if (resultado == CURLE_OK)
                return;
            if (!Transitorio(resultado, respuesta) || Intentos >= MaximoIntentos)
                break;
        }
        Fallo(Intentos > 1 ? Accion + QStringLiteral(" (%1 intentos)").arg(Intentos) : Accion, resultado, respuesta);
    }

    // With SoloNombres libcurl asks for bare names by itself and Orden is not used, so it may be
    // null; otherwise Orden replaces the command libcurl would send for a listing. The text is
    // emptied before each try, or the lines of a broken listing would stand before those of the
    // next.
    QByteArray Lista(const QString &Accion, const char *Orden, bool SoloNombres)
    {
        QByteArray texto;
        Transferir(
            Accion, URL(Carpeta), [&] { texto.clear(); },
            [&](CURL *c) {
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &RecibirEnBuffer);
                curl_easy_setopt(c, CURLOPT_WRITEDATA, &texto);
                if (SoloNombres)
                    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
                else
                    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Orden);
            });
        return texto;
    }
};

TClienteFTP::TClienteFTP() : d(std::make_unique<TDatos>())
{}

// Defined here because unique_ptr needs the complete TDatos to destroy it; its destructor closes
// the connection.
TClienteFTP::~TClienteFTP() = default;

void TClienteFTP::Conectar(const TCuentaFTP &Cuenta)
{
    // Closing first means that a failure in one of the checks below leaves the client
    // disconnected, not still on the former server.
    d->Cerrar();
    if (!net::IniciarCurl())
        throw EFTPError(QStringLiteral("No se pudo iniciar la biblioteca de red"));
    if (Cuenta.Servidor.trimmed().isEmpty())
        throw EFTPError(QStringLiteral("No se ha indicado el servidor FTP"));
    if (Cuenta.Puerto <= 0 || Cuenta.Puerto > 65535)
        throw EFTPError(QStringLiteral("Puerto FTP no válido: %1").arg(Cuenta.Puerto));
    d->Base = "ftp://" + HostFTP(Cuenta.Servidor.trimmed()) + ':' + QByteArray::number(Cuenta.Puerto) + '/';
    d->Curl = curl_easy_init();
    if (!d->Curl)
        throw EFTPError(QStringLiteral("No se pudo iniciar la conexión FTP"));
    d->Cuenta = Cuenta;
    d->Carpeta.clear();
    long respuesta = 0;
    // NOBODY on the base folder makes libcurl connect and log in without transferring anything,
    // which is enough to prove the account.
    const CURLcode resultado = d->Ejecutar(
        d->Base, [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); }, respuesta);
    if (resultado != CURLE_OK) {
        const QString accion = resultado == CURLE_LOGIN_DENIED
                                   ? QStringLiteral("El servidor FTP ha rechazado el usuario o la clave")
                                   : QStringLiteral("No se pudo conectar con el servidor FTP");
        // Fallo still needs the password, to mask it in the message, so Cerrar can wipe it only
        // after the exception has been built.
        try {
            d->Fallo(accion, resultado, respuesta);
        } catch (...) {
            d->Cerrar();
            throw;
        }
    }
    d->Conectado = true;
}

bool TClienteFTP::Conectado() const
{
    return d->Conectado;
}

void TClienteFTP::Desconectar()
{
    d->Cerrar();
}

void TClienteFTP::SetASCII(bool ASCII)
{
    d->ASCII = ASCII;
}

void TClienteFTP::CambiarCarpeta(const QString &Carpeta)
{
    if (!d->Conectado)
        throw EFTPError(QStringLiteral("No hay conexión con el servidor FTP"));
    // A leading slash starts again from the root, other paths extend the current folder. From "a",
    // the path "b/c" leads to a, b, c, while "/x" leads to "/", x.
    QStringList nueva = Carpeta.startsWith(u'/') ? QStringList{QStringLiteral("/")} : d->Carpeta;
    for (const QString &parte : Carpeta.split(u'/', Qt::SkipEmptyParts))
        nueva << parte;
    long respuesta = 0;
    const CURLcode resultado = d->Ejecutar(
        d->URL(nueva), [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); }, respuesta);
    if (resultado != CURLE_OK)
        d->Fallo(QStringLiteral("No se pudo entrar en la carpeta FTP ") + Carpeta, resultado, respuesta);
    // Set only once the server has accepted the folder, so a failed change leaves the current one
    // in force.
    d->Carpeta = nueva;
}

QString TClienteFTP::CarpetaActual() const
{
    QString carpeta;
    for (const QString &parte : d->Carpeta)
        carpeta += parte == u"/" ? QString() : parte + u'/';
    // Parts "/", "a", "b" give "/a/b/", and "a", "b" give "a/b/", relative to the login folder.
    // The value(0) call also copes with an empty list, which gives an empty text.
    return (d->Carpeta.value(0) == u"/" ? QStringLiteral("/") : QString()) + carpeta;
}

QStringList TClienteFTP::Listar()
{
    return LineasTexto(d->Lista(QStringLiteral("No se pudo listar la carpeta FTP"), "LIST", false));
}

QStringList TClienteFTP::ListarNombres()
{
    return LineasTexto(d->Lista(QStringLiteral("No se pudo listar la carpeta FTP"), nullptr, true));
}

QList<TEntradaFTP> TClienteFTP::ListarMLSD()
{
    return EntradasMLSD(LineasTexto(d->Lista(QStringLiteral("No se pudo listar la carpeta FTP"), "MLSD", false)));
}

void TClienteFTP::Descargar(const QString &NombreRemoto, const QString &PathLocal)
{
    // QSaveFile takes the final name on commit only, so a download that fails leaves an existing
    // file at PathLocal as it was.
    std::unique_ptr<QSaveFile> archivo;
    d->Transferir(
        QStringLiteral("No se pudo descargar ") + NombreRemoto, d->URL(d->Carpeta, NombreRemoto),
        [&] {
            // Replacing the object discards the partial data of a failed try. The options below
            // are set after this step, so archivo.get() gives them the new file.
            archivo = std::make_unique<QSaveFile>(PathLocal);
            if (!archivo->open(QIODevice::WriteOnly))
                throw EFTPError(QStringLiteral("No se pudo crear el archivo ") + PathLocal);
        },
        [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &RecibirEnArchivo);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, archivo.get());
        });
    if (!archivo->commit())
        throw EFTPError(QStringLiteral("No se pudo grabar el archivo ") + PathLocal);
}

void TClienteFTP::Subir(const QString &PathLocal, const QString &NombreRemoto)
{
    QFile archivo(PathLocal);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EFTPError(QStringLiteral("No se pudo leer el archivo ") + PathLocal);
    // Rewinding makes a repeated upload send the file from its first byte.
    d->Transferir(
        QStringLiteral("No se pudo subir ") + NombreRemoto, d->URL(d->Carpeta, NombreRemoto), [&] { archivo.seek(0); },
        [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeerDeArchivo);
            curl_easy_setopt(c, CURLOPT_READDATA, &archivo);
            // The option reads a 64-bit argument from a variable argument list, so the cast to
            // curl_off_t is required.
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(archivo.size()));
        });
}

void TClienteFTP::Borrar(const QString &NombreRemoto)
{
    // The name goes into a command as it is, without the encoding of a URL, and a line break would
    // end that command and start another.
    if (NombreRemoto.contains(u'\r') || NombreRemoto.contains(u'\n'))
        throw EFTPError(QStringLiteral("Nombre de archivo FTP no válido: ") + NombreRemoto);
    // libcurl keeps the pointer to the list without copying it, so orden has to live until
    // Transferir returns.
    net::TListaCurl orden;
    orden.Anadir("DELE " + NombreRemoto.toUtf8());
    // The URL leads into the current folder, NOBODY leaves out the transfer, and POSTQUOTE then
    // sends the DELE, so the name is taken relative to that folder.
    d->Transferir(QStringLiteral("No se pudo borrar ") + NombreRemoto, d->URL(d->Carpeta), {}, [&](CURL *c) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, orden.Lista);
    });
}

// Zero before the first transfer. Conectar and CambiarCarpeta do not change it, as they do not
// pass through Transferir.
int TClienteFTP::IntentosUltimaOperacion() const
{
    return d->Intentos;
}

// Tries the Unix form first and then the DOS form; a line that fits neither, such as "total 12",
// is skipped. For example, "-rw-r--r-- 1 web users 512 May 3 10:15 a.txt" gives a file a.txt of
// 512 bytes. The group column may be absent.
QList<TEntradaFTP> TClienteFTP::EntradasLista(const QStringList &Lineas)
{
    // ls -l: type and permissions, links, owner, group, size, a date of
    // three parts, the name (a link's " -> target" left off).
    static const QRegularExpression unix(
        QStringLiteral("^([-dlbcps])[-rwxsStTl+@.]{9}[+@.]?\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+"
                       "\\S+\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"));
    // DOS: date, time, <DIR> or size, the name.
    static const QRegularExpression dos(
        QStringLiteral("^\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}(?:[AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.+)$"));
    QList<TEntradaFTP> entradas;
    for (const QString &linea : Lineas) {
        TEntradaFTP entrada;
        if (const auto m = unix.match(linea); m.hasMatch()) {
            const QChar tipo = m.captured(1).at(0);
            entrada.Tipo = tipo == u'-'   ? TTipoEntradaFTP::Archivo
                           : tipo == u'd' ? TTipoEntradaFTP::Carpeta
                                          : TTipoEntradaFTP::Otro;
            entrada.Tamano = m.captured(2).toLongLong();
            // The pattern takes a single blank after the date, so further blanks at the start of a
            // name are kept.
            entrada.Nombre = m.captured(3);
            if (tipo == u'l')
                entrada.Nombre = entrada.Nombre.section(QStringLiteral(" -> "), 0, 0);
        } else if (const auto n = dos.match(linea); n.hasMatch()) {
            const bool carpeta = n.captured(1) == u"<DIR>";
            entrada.Tipo = carpeta ? TTipoEntradaFTP::Carpeta : TTipoEntradaFTP::Archivo;
            // DOS shows <DIR> in place of a size, so a folder gets -1, whereas a Unix folder keeps
            // the number in its line.
            entrada.Tamano = carpeta ? -1 : n.captured(1).toLongLong();
            entrada.Nombre = n.captured(2);
        } else {
            continue;
        }
        if (entrada.Nombre != u"." && entrada.Nombre != u"..")
            entradas << entrada;
    }
    return entradas;
}

// The facts end at the first blank and the rest is the name, so blanks inside a name survive:
// "type=file;size=512; a b.txt" gives a file "a b.txt" of 512 bytes.
QList<TEntradaFTP> TClienteFTP::EntradasMLSD(const QStringList &Lineas)
{
    QList<TEntradaFTP> entradas;
    for (const QString &linea : Lineas) {
        const qsizetype blanco = linea.indexOf(u' ');
        // Without a blank there is no name, and with one at the start there are no facts.
        if (blanco <= 0)
            continue;
        TEntradaFTP entrada;
        entrada.Nombre = linea.mid(blanco + 1);
        QString tipo;
        for (const QString &hecho : linea.left(blanco).split(u';', Qt::SkipEmptyParts)) {
            // Fact names are compared in lower case because servers may write them as "Type" or
            // "type".
            const QString clave = hecho.section(u'=', 0, 0).toLower();
            const QString valor = hecho.section(u'=', 1);
            if (clave == u"type")
                tipo = valor.toLower();
            else if (clave == u"size")
                entrada.Tamano = valor.toLongLong();
            else if (clave == u"modify")
                entrada.Modificado = valor;
        }
        // cdir is the listed folder itself and pdir its parent, the counterparts of "." and ".."
        // in the other listings.
        if (tipo == u"cdir" || tipo == u"pdir" || entrada.Nombre.isEmpty())
            continue;
        // A missing type, or one such as a link, becomes Otro.
        entrada.Tipo = tipo == u"file"  ? TTipoEntradaFTP::Archivo
                       : tipo == u"dir" ? TTipoEntradaFTP::Carpeta
                                        : TTipoEntradaFTP::Otro;
        entradas << entrada;
    }
    return entradas;
}

// Tells whether a name can stand as a plain file name: it must hold no path separators, no drive
// prefix and no control characters. The search for ".." covers the whole name, so "a..b.txt" is
// turned down too.
bool TClienteFTP::NombreArchivoSeguro(const QString &Nombre)
{
    if (Nombre.isEmpty() || Nombre == u"." || Nombre == u".." || Nombre.contains(u'/') || Nombre.contains(u'\\') ||
        Nombre.contains(QLatin1String("..")))
        return false;
    // On Windows "c:x" is a path on drive c, not a file name.
    if (Nombre.size() >= 2 && Nombre.at(1) == u':')
        return false;
    for (const QChar c : Nombre)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace qvn
