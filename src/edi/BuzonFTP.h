// A customer's FTP mailbox without its window: the customer's mailbox
// settings, the download of every waiting file into the received folder, the
// rows of received and processed order messages, and the upload of an
// outgoing message with its archive copy. The mailbox form drives these.
#pragma once

#include <platform/rtl/DateTime.h>

#include <QList>
#include <QStringList>

namespace qvn {

class TClienteFTP;
struct TCuentaFTP;

// The mailbox keys of a customer's EDI settings, the password in the clear.
struct TBuzonFTPCliente
{
    bool Encontrado = false;
    QString Nombre;
    QString Host, Usuario, Clave;
    QString CarpetaBajada, CarpetaSubida, CarpetaSubidaRespuestaPedidos, CarpetaSubidaAlbaranes, CarpetaSubidaFacturas;
};
TBuzonFTPCliente LeerBuzonFTPCliente(const QString &CodigoCliente);

// The account of a host field: "ftpes://host" asks for an encrypted session.
TCuentaFTP CuentaBuzonFTP(const QString &Host, const QString &Usuario, const QString &Clave, int Puerto);

// The download folder entered as the mailbox layout wants it: the part
// before the first "/" is skipped, each later one entered (listing it) up to
// the first empty one; a folder without "/" is not entered. Errors are ignored.
void EntrarCarpetaBajadaFTP(TClienteFTP &Cliente, const QString &Carpeta);

// The file names of a LIST: those the client reads, else by position (a
// listing of under three lines: characters 40 to 69 of each line; a longer
// one: characters 69 to 90 from the fourth line on), blanks removed.
QStringList NombresArchivosListaFTP(const QStringList &Lineas);

struct TBajadaBuzonFTP
{
    QStringList Listado;               // the LIST lines shown to the user
    QStringList Descargados, Fallidos; // left on the server when they failed
    QStringList Rechazados;            // names that are no plain file name
};
// Fetches every file of the current remote folder into CarpetaLocal and
// deletes each one fetched on the server.
TBajadaBuzonFTP DescargarBuzonFTP(TClienteFTP &Cliente, const QString &CarpetaLocal);

// One row of the message list (Procesado "NO" received, "SI" processed).
struct TFilaMensajeFTP
{
    QString Procesado, NumerosMensaje, FechasMensaje, FormatoMensaje, SuProveedorMensaje, NombreCliente, NombreArchivo;
    int CodigoCliente = 0;
    TDateTime FechaMensaje1;
};
// The order messages of the received, then the processed folder, each
// previewed with the configuration of its syntax for the customer (files
// that are no order message are told and left out).
QList<TFilaMensajeFTP> FilasMensajesFTP(const QString &CodigoCliente);

// The message reference of the first UNH segment of a file ("" without one).
QString ReferenciaUNHArchivo(const QString &Archivo);
// The archive name of a sent file: the folder part of the archive setting
// (up to its last "\" or "/") + the UNH reference, else the file's own name;
// "" when the reference is no plain file name.
QString ArchivoEnviadoEDI(const QString &Archivo, const QString &UbicacionEnviados);

} // namespace qvn
