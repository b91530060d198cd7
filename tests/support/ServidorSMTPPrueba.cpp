#include "ServidorSMTPPrueba.h"

#include "TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace qvn::test {

namespace {

QString Stub(const char *Nombre)
{
    return SourceDir() + QStringLiteral("/tests/stubs/") + QString::fromLatin1(Nombre);
}

bool Escribir(const QString &Path, const QByteArray &Datos)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Datos) == Datos.size();
}

QByteArray Leer(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString Python3()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

bool CertificadosPrueba::OpenSSL(const QStringList &Argumentos, const QString &Carpeta)
{
    QProcess p;
    p.setWorkingDirectory(Carpeta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), Argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

CertificadosPrueba::CertificadosPrueba(const QString &Carpeta)
{
    // Valid for over a year: the checks before invoicing warn of a certificate a month from expiry.
    const QDir d(Carpeta);
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const auto ca = [&](const QString &Nombre, const QString &CN) {
        return OpenSSL(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                           QStringList{QStringLiteral("-keyout"), Nombre + QStringLiteral(".key"),
                                       QStringLiteral("-out"), Nombre + QStringLiteral(".pem"), QStringLiteral("-days"),
                                       QStringLiteral("400"), QStringLiteral("-subj"), QStringLiteral("/CN=") + CN,
                                       QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                       QStringLiteral("-addext"),
                                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                       Carpeta);
    };
    const auto firmado = [&](const QString &Nombre, const QString &CN, const QString &Extensiones,
                             const QString &Emisor, const QString &Serie) {
        return Escribir(d.filePath(Nombre + QStringLiteral(".ext")), Extensiones.toUtf8()) &&
               OpenSSL(QStringList{QStringLiteral("req")} + ec +
                           QStringList{QStringLiteral("-keyout"), Nombre + QStringLiteral(".key"),
                                       QStringLiteral("-out"), Nombre + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                       QStringLiteral("/CN=") + CN},
                       Carpeta) &&
               OpenSSL({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        Nombre + QStringLiteral(".csr"), QStringLiteral("-CA"), Emisor + QStringLiteral(".pem"),
                        QStringLiteral("-CAkey"), Emisor + QStringLiteral(".key"), QStringLiteral("-set_serial"), Serie,
                        QStringLiteral("-days"), QStringLiteral("400"), QStringLiteral("-extfile"),
                        Nombre + QStringLiteral(".ext"), QStringLiteral("-out"), Nombre + QStringLiteral(".pem")},
                       Carpeta);
    };
    const QString servidor = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    creados_ =
        ca(QStringLiteral("ca"), QStringLiteral("CA de Prueba")) &&
        ca(QStringLiteral("ca-ajena"), QStringLiteral("CA Ajena")) &&
        firmado(QStringLiteral("servidor"), QStringLiteral("localhost"), servidor, QStringLiteral("ca"),
                QStringLiteral("0x1001")) &&
        firmado(QStringLiteral("otro"), QStringLiteral("otro.example"),
                QStringLiteral("subjectAltName=DNS:otro.example\n"), QStringLiteral("ca"), QStringLiteral("0x1002")) &&
        firmado(QStringLiteral("ajeno"), QStringLiteral("localhost"), servidor, QStringLiteral("ca-ajena"),
                QStringLiteral("0x1003")) &&
        firmado(QStringLiteral("cliente"), QStringLiteral("Empresa de Prueba"),
                QStringLiteral("keyUsage=critical,digitalSignature,nonRepudiation\n"), QStringLiteral("ca"),
                QStringLiteral("0x0A0B0C0D0E")) &&
        OpenSSL({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                 QStringLiteral("cliente.pem"), QStringLiteral("-inkey"), QStringLiteral("cliente.key"),
                 QStringLiteral("-certfile"), QStringLiteral("ca.pem"), QStringLiteral("-out"),
                 QStringLiteral("cliente.p12"), QStringLiteral("-passout"), QStringLiteral("pass:prueba")},
                Carpeta) &&
        Escribir(d.filePath(QStringLiteral("cliente-cadena.pem")), Leer(d.filePath(QStringLiteral("cliente.pem"))) +
                                                                       Leer(d.filePath(QStringLiteral("cliente.key"))) +
                                                                       Leer(d.filePath(QStringLiteral("ca.pem"))));
    CA = d.filePath(QStringLiteral("ca.pem"));
    CertificadoServidor = d.filePath(QStringLiteral("servidor.pem"));
    ClaveServidor = d.filePath(QStringLiteral("servidor.key"));
    CertificadoOtroHost = d.filePath(QStringLiteral("otro.pem"));
    ClaveOtroHost = d.filePath(QStringLiteral("otro.key"));
    CertificadoCAAjena = d.filePath(QStringLiteral("ajeno.pem"));
    ClaveCAAjena = d.filePath(QStringLiteral("ajeno.key"));
    PKCS12Cliente = d.filePath(QStringLiteral("cliente.p12"));
    PEMCliente = d.filePath(QStringLiteral("cliente-cadena.pem"));
}

const CertificadosPrueba &CertificadosCompartidos()
{
    static const TempFolder carpeta;
    static const CertificadosPrueba certificados(carpeta.Path());
    return certificados;
}

QString HuellaCertificadoPEM(const QString &PEM)
{
    QFile f(PEM);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray texto = f.readAll();
    const qsizetype inicio = texto.indexOf("-----BEGIN CERTIFICATE-----") + 27;
    const QByteArray der =
        QByteArray::fromBase64(texto.mid(inicio, texto.indexOf("-----END CERTIFICATE-----") - inicio));
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());
}

int IniciarStub(QProcess &Proceso, const QString &Stub, const QStringList &Argumentos)
{
    Proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Proceso.start(Python3(), QStringList{SourceDir() + QStringLiteral("/tests/stubs/") + Stub} + Argumentos);
    if (!Proceso.waitForStarted(10000))
        return 0;
    while (Proceso.state() == QProcess::Running && !Proceso.canReadLine())
        if (!Proceso.waitForReadyRead(20000))
            break;
    const QByteArray linea = Proceso.readLine().trimmed();
    return linea.startsWith("PUERTO ") ? linea.mid(7).toInt() : 0;
}

void DetenerStub(QProcess &Proceso)
{
    if (Proceso.state() == QProcess::NotRunning)
        return;
    Proceso.terminate();
    if (!Proceso.waitForFinished(5000)) {
        Proceso.kill();
        Proceso.waitForFinished(5000);
    }
}

bool ServidorSMTPPrueba::Iniciar(const Opciones &O, const QString &Carpeta)
{
    carpeta_ = Carpeta;
    QStringList argumentos{QStringLiteral("--modo"), O.Modo, QStringLiteral("--carpeta"), Carpeta};
    const auto opcion = [&](const char *Nombre, const QString &Valor) {
        if (!Valor.isEmpty())
            argumentos << QString::fromLatin1(Nombre) << Valor;
    };
    opcion("--certificado", O.Certificado);
    opcion("--clave-privada", O.ClavePrivada);
    opcion("--tls-maxima", O.TLSMaxima);
    opcion("--usuario", O.Usuario);
    opcion("--clave", O.Clave);
    opcion("--mecanismo", O.Mecanismo);
    opcion("--rechazar", O.Rechazar);
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_smtp.py"), argumentos);
    return puerto_ > 0;
}

ServidorSMTPPrueba::~ServidorSMTPPrueba()
{
    DetenerStub(proceso_);
}

int ServidorSMTPPrueba::Mensajes() const
{
    return int(QDir(carpeta_).entryList({QStringLiteral("mensaje-*.eml")}, QDir::Files).size());
}

QByteArray ServidorSMTPPrueba::Mensaje(int N) const
{
    return Leer(QDir(carpeta_).filePath(QStringLiteral("mensaje-%1.eml").arg(N)));
}

QJsonObject ServidorSMTPPrueba::Sobre(int N) const
{
    return QJsonDocument::fromJson(Leer(QDir(carpeta_).filePath(QStringLiteral("sobre-%1.json").arg(N)))).object();
}

QJsonObject ServidorSMTPPrueba::Leido(int N) const
{
    QProcess p;
    p.start(Python3(), {Stub("leer_correo.py"), QDir(carpeta_).filePath(QStringLiteral("mensaje-%1.eml").arg(N))});
    if (!p.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace qvn::test
