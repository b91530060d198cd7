/*
 * Covers a customer's EDI mailbox on an FTP server and the message files held locally. The
 * settings stored with the customer become a mailbox record, and host, user and password become an
 * account for the FTP client. Downloading works on the folder the client currently stands in, so
 * the download folder has to be entered first. Separately, the local folders are read into rows
 * that describe each recognised order message, which needs the global MDOdette, and a sent file is
 * given its path in the sent folder.
 */
#include "BuzonFTP.h"

#include "MDOdette.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/Mensajes.h>
#include <platform/net/ClienteFTP.h>
#include <platform/os/Paths.h>
#include <platform/rtl/Conversions.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qvn {

namespace {

// Names the entry of the settings text whose value is stored encrypted. The same name is used to
// read it back after decryption, so the two must stay equal.
const QString ClaveAccesoFTP = QStringLiteral("ClaveAccesoFTP");

// Removes inner spaces as well as the padding at the ends; tabs and other white space stay.
QString SinBlancos(QString Texto)
{
    Texto.remove(u' ');
    return Texto;
}

// The files of one local folder as the list takes them: the lines of the
// shared file lister after the one equal to the setting.
QStringList ArchivosCarpetaMensajes(const QString &Ubicacion)
{
    if (Ubicacion.isEmpty())
        return {};
    const QString carpeta = PortablePath(Ubicacion);
    QStringList lineas = ListaArchivos(carpeta + QStringLiteral("/*.*"));
    // A network path's ancestors lose their leading "\\": the setting leads.
    if (Ubicacion.startsWith(QLatin1String("\\\\")))
        lineas.prepend(carpeta);
    // The list search needs the whole line to match, not a part of it. Escaping makes dots and
    // backslashes of the path count literally, and upper and lower case are treated alike.
    const qsizetype inicio = lineas.indexOf(
        QRegularExpression(QRegularExpression::escape(carpeta), QRegularExpression::CaseInsensitiveOption));
    if (inicio < 0)
        return {};
    // Only what follows the folder's own line is considered, and the file check drops folders and
    // any other line that is no existing file.
    QStringList archivos;
    for (qsizetype i = inicio + 1; i < lineas.size(); ++i)
        if (QFileInfo(lineas[i]).isFile())
            archivos << lineas[i];
    return archivos;
}

} // namespace

// Encontrado tells an unknown customer from one without settings: a code that is no number or has
// no record returns the empty mailbox, while a found customer with no settings text has Encontrado
// true.
TBuzonFTPCliente LeerBuzonFTPCliente(const QString &CodigoCliente)
{
    TBuzonFTPCliente buzon;
    bool ok = false;
    const int codigo = CodigoCliente.trimmed().toInt(&ok);
    if (!ok)
        return buzon;
    const QVariantMap cliente = bd::Fila(
        QStringLiteral("SELECT Nombre, CadenaConexionEDI FROM CLIENTE WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
    if (cliente.isEmpty())
        return buzon;
    buzon.Encontrado = true;
    buzon.Nombre = cliente.value(QStringLiteral("Nombre")).toString();
    // Only the password entry is named for decryption. This must come before the values are read,
    // because they are all taken from the resulting text.
    const QString ajustes =
        DescifrarSecretosMemo(cliente.value(QStringLiteral("CadenaConexionEDI")).toString(), {ClaveAccesoFTP});
    const auto valor = [&](const char *Clave) { return ValorParametro(QString::fromLatin1(Clave), ajustes); };
    buzon.Host = valor("DireccionFTP");
    buzon.Usuario = valor("CodigoUsuarioFTP");
    buzon.Clave = valor("ClaveAccesoFTP");
    buzon.CarpetaBajada = valor("CarpetaBajadaFTP");
    buzon.CarpetaSubida = valor("CarpetaSubidaFTP");
    buzon.CarpetaSubidaRespuestaPedidos = valor("CarpetaSubidaFTPRespuestaPedidos");
    buzon.CarpetaSubidaAlbaranes = valor("CarpetaSubidaFTPAlbaranes");
    buzon.CarpetaSubidaFacturas = valor("CarpetaSubidaFTPFacturas");
    return buzon;
}

// The scheme prefix, in upper or lower case, switches FTPS on and its eight characters are cut
// from the server name. Without it the trimmed host is used as it stands. The port is passed on
// unchanged.
TCuentaFTP CuentaBuzonFTP(const QString &Host, const QString &Usuario, const QString &Clave, int Puerto)
{
    static const QString ftpes = QStringLiteral("ftpes://");
    TCuentaFTP cuenta;
    cuenta.FTPS = Host.trimmed().startsWith(ftpes, Qt::CaseInsensitive);
    cuenta.Servidor = cuenta.FTPS ? Host.trimmed().mid(ftpes.size()) : Host.trimmed();
    cuenta.Usuario = Usuario;
    cuenta.Clave = Clave;
    cuenta.Puerto = Puerto;
    return cuenta;
}

// Needs a client that is already connected. A folder without a slash is ignored and the client
// stays where it is.
void EntrarCarpetaBajadaFTP(TClienteFTP &Cliente, const QString &Carpeta)
{
    if (Carpeta.isEmpty() || !Carpeta.contains(u'/'))
        return;
    const QStringList partes = Carpeta.split(u'/');
    // Starts at 1 because splitting "/in/pedidos" gives an empty part, "in" and "pedidos", which
    // are entered one after the other. An empty part, as after a trailing slash, ends the walk.
    for (qsizetype i = 1; i < partes.size() && !partes[i].isEmpty(); ++i) {
        // The listing is inside the try as well, so its failure is passed over like a refused
        // folder. The loop then goes on with the next part.
        try {
            Cliente.CambiarCarpeta(partes[i]);
            Cliente.Listar();
        } catch (const EFTPError &) {
            // A folder that cannot be entered leaves the mailbox where it is.
        }
    }
}

// The parsed entries decide whenever there are any, so a listing with nothing but folders gives no
// names and does not reach the fixed columns below.
QStringList NombresArchivosListaFTP(const QStringList &Lineas)
{
    QStringList nombres;
    const QList<TEntradaFTP> entradas = TClienteFTP::EntradasLista(Lineas);
    if (!entradas.isEmpty()) {
        for (const TEntradaFTP &e : entradas)
            if (e.Tipo == TTipoEntradaFTP::Archivo && !e.Nombre.isEmpty())
                nombres << e.Nombre;
        return nombres;
    }
    // Fallback by fixed columns, counted from 0. Under three lines, each is read with the name at
    // 39, up to 30 characters. Otherwise the first three lines are skipped and the name is at 68,
    // up to 22: of five lines, the last two are read. Lines too short for the column give an empty
    // name and are left out.
    const bool corto = Lineas.size() < 3;
    for (qsizetype i = corto ? 0 : 3; i < Lineas.size(); ++i) {
        const QString nombre = SinBlancos(corto ? Lineas[i].mid(39, 30) : Lineas[i].mid(68, 22));
        if (!nombre.isEmpty())
            nombres << nombre;
    }
    return nombres;
}

// Each name found ends in exactly one of the lists Rechazados, Fallidos or Descargados. An error
// in the listing itself is not caught here and reaches the caller.
TBajadaBuzonFTP DescargarBuzonFTP(TClienteFTP &Cliente, const QString &CarpetaLocal)
{
    TBajadaBuzonFTP bajada;
    bajada.Listado = Cliente.Listar();
    const QDir destino(PortablePath(CarpetaLocal));
    for (const QString &nombre : NombresArchivosListaFTP(bajada.Listado)) {
        // The name comes from the server and is about to become part of a local path, so the check
        // must precede the download. A refused file is left on the server.
        if (!TClienteFTP::NombreArchivoSeguro(nombre)) {
            bajada.Rechazados << nombre;
            continue;
        }
        // A failed download skips the deletion, so the server keeps its copy, and the remaining
        // files are still tried.
        try {
            Cliente.Descargar(nombre, destino.filePath(nombre));
        } catch (const EFTPError &) {
            bajada.Fallidos << nombre;
            continue;
        }
        // Noted before the deletion, so a file that could not be deleted still counts as
        // downloaded.
        bajada.Descargados << nombre;
        try {
            Cliente.Borrar(nombre);
        } catch (const EFTPError &) {
            // Left on the server: the next connection fetches it again.
        }
    }
    return bajada;
}

// Returns no rows when MDOdette is not there. The rows of the pending folder come first, then
// those of the processed one.
QList<TFilaMensajeFTP> FilasMensajesFTP(const QString &CodigoCliente)
{
    QList<TFilaMensajeFTP> filas;
    if (!MDOdette)
        return filas;
    const QVariantMap carpetas = bd::Fila(
        QStringLiteral("SELECT TOP 1 UbicacionDELINS, UbicacionDELINSProcesado FROM PARAODET"), {}, bd::SiHayTabla());
    // Pairs the column holding each folder with the mark its rows get. An empty folder setting
    // simply adds no rows.
    const std::pair<const char *, const char *> pasadas[] = {{"UbicacionDELINS", "NO"},
                                                             {"UbicacionDELINSProcesado", "SI"}};
    for (const auto &[ubicacion, procesado] : pasadas) {
        for (const QString &archivo :
             ArchivosCarpetaMensajes(carpetas.value(QString::fromLatin1(ubicacion)).toString())) {
            // The try surrounds one file, so a file that throws gives a notice and the loop goes
            // on with the next.
            try {
                const QString norma = TMDOdette::GetNormaEDIConfigClientePedidos(archivo);
                if (norma == u"DESCONOCIDO") {
                    MensajeAviso(QStringLiteral("El fichero del mensaje EDI no tiene un formato conocido de pedido"));
                    continue;
                }
                // Searches the configuration for this file, its norm and the given customer. An
                // empty answer drops the file without a notice, unlike the unknown format above.
                const QString configuracion =
                    MDOdette->GetCodigoConfiguracionEDI(archivo, QStringLiteral("Pedidos"), norma, CodigoCliente, {});
                if (configuracion.isEmpty())
                    continue;
                const TCabeceraMensajeEDI cabecera = MDOdette->MostrarMensaje(configuracion, archivo);
                // A row needs both message numbers and dates; a message lacking either is passed
                // over silently.
                if (cabecera.NumerosMensaje.isEmpty() || cabecera.FechasMensaje.isEmpty())
                    continue;
                TFilaMensajeFTP fila;
                fila.Procesado = QString::fromLatin1(procesado);
                fila.NumerosMensaje = cabecera.NumerosMensaje;
                fila.FechasMensaje = cabecera.FechasMensaje;
                // The dates are text with one per line, and only the first is converted. The
                // result is not checked, so text that is no date does not keep the row out.
                TryStrToDate(LineasDeTexto(cabecera.FechasMensaje).value(0), fila.FechaMensaje1);
                fila.FormatoMensaje = cabecera.FormatoMensaje;
                fila.SuProveedorMensaje = cabecera.SuProveedorMensaje;
                // Taken from the message header, not from the function's argument; text that is no
                // number gives 0.
                fila.CodigoCliente = cabecera.CodigoCliente.toInt();
                fila.NombreCliente = cabecera.NombreCliente;
                fila.NombreArchivo = archivo;
                filas << fila;
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("¡ El Fichero ") + archivo + QStringLiteral(" no es DELINS/DELFOR !"));
            }
        }
    }
    return filas;
}

// The first UNH segment, the header of an EDIFACT message, decides. Later messages in the same
// file are not looked at, and a file without one gives an empty text.
QString ReferenciaUNHArchivo(const QString &Archivo)
{
    // By segments, so that a message written on one line is found too.
    for (const TUnidadEDI &segmento : SegmentosEDIFACT(LeerArchivoMensajeEDI(Archivo)))
        if (segmento.Empieza(QStringLiteral("UNH")))
            return segmento.Valor(2, 1);
    return {};
}

QString ArchivoEnviadoEDI(const QString &Archivo, const QString &UbicacionEnviados)
{
    const qsizetype barra = std::max(UbicacionEnviados.lastIndexOf(u'\\'), UbicacionEnviados.lastIndexOf(u'/'));
    const QString carpeta = PortablePath(UbicacionEnviados.left(barra + 1));
    const QString referencia = ReferenciaUNHArchivo(Archivo);
    // The message reference becomes the whole file name, with no extension added. Only when it is
    // empty does the file keep its own name.
    const QString nombre = referencia.isEmpty() ? QFileInfo(Archivo).fileName() : referencia;
    // The reference is read from the file's content, so it is checked before it joins the path. An
    // empty result means there is no destination, and callers have to test for it.
    if (!TClienteFTP::NombreArchivoSeguro(nombre))
        return {};
    return QDir(carpeta).filePath(nombre);
}

} // namespace qvn
