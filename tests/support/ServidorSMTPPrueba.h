// The loopback SMTP peer of the mail tests (tests/stubs/servidor_smtp.py on
// aiosmtpd) and the certificates it and the certificate tests use, made by
// the openssl tool at test time: nothing of them is committed.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace qvn::test {

// A CA, a server certificate for "localhost" and 127.0.0.1 signed by it, one
// for another host name, and a second CA nobody trusts, in a folder.
class CertificadosPrueba
{
public:
    explicit CertificadosPrueba(const QString &Carpeta);
    bool Creados() const { return creados_; }
    QString CA, CertificadoServidor, ClaveServidor;
    QString CertificadoOtroHost, ClaveOtroHost;
    QString CertificadoCAAjena, ClaveCAAjena; // signed by the untrusted CA
    // A client certificate with its chain: PKCS#12 (passphrase "prueba") and PEM.
    QString PKCS12Cliente, PEMCliente;
    // Runs openssl with the arguments; false when it failed.
    static bool OpenSSL(const QStringList &Argumentos, const QString &Carpeta);

private:
    bool creados_ = false;
};

// One set of the certificates above for the whole test program, made on
// first use in a folder that lives until the program ends.
const CertificadosPrueba &CertificadosCompartidos();

// The SHA-1 thumbprint (upper-case hexadecimal) of the first certificate of a PEM file.
QString HuellaCertificadoPEM(const QString &PEM);

// Starts tests/stubs/<Stub> with python3 and the arguments and waits for its
// "PUERTO <n>" line: the port, or 0 when it did not start.
int IniciarStub(QProcess &Proceso, const QString &Stub, const QStringList &Argumentos);
// Terminates a stub started so (killed when it does not end).
void DetenerStub(QProcess &Proceso);

class ServidorSMTPPrueba
{
public:
    struct Opciones
    {
        QString Modo = QStringLiteral("plano"); // "plano", "starttls", "tls"
        QString Certificado, ClavePrivada;
        QString TLSMaxima; // "1.1": a peer that speaks only TLS 1.1
        QString Usuario, Clave;
        QString Mecanismo; // "PLAIN" or "LOGIN": the only one offered
        QString Rechazar;  // a recipient whose message the peer refuses (554)
    };
    // Starts the peer; records go to Carpeta. False when it did not start.
    bool Iniciar(const Opciones &Opciones, const QString &Carpeta);
    ~ServidorSMTPPrueba();
    int Puerto() const { return puerto_; }
    int Mensajes() const;
    QByteArray Mensaje(int N) const;
    // The envelope: "desde", "para" (list), "tls", "mecanismo", "usuario", "clave".
    QJsonObject Sobre(int N) const;
    // The message read back by python3's email parser: "from", "to", "cc",
    // "bcc" (present or absent), "subject", "disposition_notification_to",
    // "body", "attachments" (list of {"filename", "content_base64"}).
    QJsonObject Leido(int N) const;

private:
    QProcess proceso_;
    QString carpeta_;
    int puerto_ = 0;
};

// python3 of the system, where the stubs' modules are installed.
QString Python3();

} // namespace qvn::test
