// The loopback FTP server of the mailbox tests (tests/stubs/servidor_ftp.py
// on pyftpdlib): its logins with their root folders, the faults it is told
// to show, and the commands it received.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qvn::test {

class ServidorFTPPrueba
{
public:
    struct Usuario
    {
        QString Nombre, Clave, Carpeta;
    };
    struct Opciones
    {
        QList<Usuario> Usuarios;
        QString Lista = QStringLiteral("unix"); // "unix" or "rara" (a form nobody parses)
        int FallosRETR = 0, FallosSTOR = 0;     // the first ones answered 451
        int CortesRETR = 0;                     // the first ones drop the connection
        bool NegarSTOR = false;                 // every STOR answered 553
        QString Acuse;                          // "dsn:TEXT" or "mdn" when X.EDI lands in UPLOAD
    };
    // Starts the server; its record goes to Registro. False when it did not start.
    bool Iniciar(const Opciones &Opciones, const QString &Registro);
    ~ServidorFTPPrueba();
    int Puerto() const { return puerto_; }
    // The commands received so far of one login ("CWD IN", "RETR a.EDI").
    QStringList Ordenes(const QString &Usuario) const;

private:
    QProcess proceso_;
    QString registro_;
    int puerto_ = 0;
};

} // namespace qvn::test
