// An FTP client over one libcurl handle, whose connection lasts from
// Conectar to Desconectar: login, ASCII or binary transfers, changes of
// folder one part at a time, LIST, NLST and MLSD listings, RETR, STOR and
// DELE. Each transfer is tried again on a transient failure (a 4xx reply, a
// dropped connection), at most MaximoIntentos times in all, and then
// reported. Downloads land whole or not at all. With FTPS the session is
// encrypted from the login on (explicit TLS, 1.2 or later, the server
// verified); the password never reaches an error text.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QList>
#include <QStringList>

#include <memory>

namespace qvn {

struct TCuentaFTP
{
    QString Servidor;
    int Puerto = 21;
    QString Usuario;
    QString Clave; // in the clear only while the client is connected
    bool FTPS = false;
    QString ArchivoCA; // extra trusted authorities (PEM), besides the system's
    int SegundosEspera = 60;
};

// A failed connection, login, change of folder or transfer; Codigo is the
// server's last reply code (0 when it gave none).
class EFTPError : public Exception
{
public:
    EFTPError(const QString &Mensaje, int Codigo = 0) : Exception(Mensaje), Codigo(Codigo) {}
    int Codigo;
};

enum class TTipoEntradaFTP
{
    Archivo,
    Carpeta,
    Otro
};

struct TEntradaFTP
{
    TTipoEntradaFTP Tipo = TTipoEntradaFTP::Otro;
    QString Nombre;
    qint64 Tamano = -1;
    QString Modificado; // MLSD's modify fact (yyyyMMddhhmmss[.fff]), as given
};

class TClienteFTP
{
public:
    static constexpr int MaximoIntentos = 11;

    TClienteFTP();
    ~TClienteFTP();
    TClienteFTP(const TClienteFTP &) = delete;
    TClienteFTP &operator=(const TClienteFTP &) = delete;

    // Connects and logs in, in the login folder; raises EFTPError.
    void Conectar(const TCuentaFTP &Cuenta);
    bool Conectado() const;
    // QUIT when connected; the password is forgotten.
    void Desconectar();
    // Text (ASCII) or binary transfers; binary by default.
    void SetASCII(bool ASCII);

    // Enters a folder of the current one ("/" first: from the root); raises
    // EFTPError when the server refuses, leaving the current folder as it was.
    void CambiarCarpeta(const QString &Carpeta);
    QString CarpetaActual() const;

    // The listings of the current folder, one line per entry.
    QStringList Listar();
    QStringList ListarNombres();
    QList<TEntradaFTP> ListarMLSD();

    // Fetches a file of the current folder to a local path (overwritten only
    // when the whole file arrived).
    void Descargar(const QString &NombreRemoto, const QString &PathLocal);
    // Stores a local file in the current folder under a name.
    void Subir(const QString &PathLocal, const QString &NombreRemoto);
    void Borrar(const QString &NombreRemoto);

    // How many times the last transfer was tried.
    int IntentosUltimaOperacion() const;

    // The entries of a LIST in Unix (ls -l) or DOS form; the lines neither
    // form reads are left out.
    static QList<TEntradaFTP> EntradasLista(const QStringList &Lineas);
    // The entries of an MLSD listing: its facts, one blank, the name; the
    // current and parent folder lines are left out.
    static QList<TEntradaFTP> EntradasMLSD(const QStringList &Lineas);
    // A name a server gave that is safe as one local file name: not empty,
    // no "/" or "\", no ".." or ".", no drive, no control character.
    static bool NombreArchivoSeguro(const QString &Nombre);

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace qvn
