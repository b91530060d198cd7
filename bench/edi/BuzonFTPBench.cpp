// The FTP mailbox's download of 1,000 waiting files (the mailbox's folder
// entered part by part, the listing read, each file fetched whole into the
// received folder and deleted on the server: what "&Conectar" does before it
// lists the messages) from the tests' loopback server
// (tests/stubs/servidor_ftp.py), against a plain libcurl loop fetching and
// deleting the same files over one connection. The sides take turns, one
// round each; "ratio" is mailbox / plain (target at most 3).
// QVN_BENCH_ESCALA divides the number of files, for a quick try.
#include <bench/support/LadosBench.h>
#include <support/ServidorFTPPrueba.h>
#include <support/TempFolder.h>

#include <edi/BuzonFTP.h>
#include <platform/net/ClienteFTP.h>

#include <QDir>
#include <QFile>
#include <curl/curl.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kRondas = 1;

int Archivos()
{
    return 1000 / Escala();
}

size_t EscribirArchivoPlano(char *Datos, size_t Tamano, size_t N, void *Destino)
{
    return std::fwrite(Datos, Tamano, N, static_cast<FILE *>(Destino)) * Tamano;
}

// The plain side: one handle, each file fetched to the folder, then DELE.
void DescargarPlano(const QByteArray &Base, const QString &Carpeta, const QStringList &Nombres)
{
    CURL *c = curl_easy_init();
    for (const QString &nombre : Nombres) {
        const QByteArray url = Base + nombre.toUtf8();
        const QByteArray local = QFile::encodeName(QDir(Carpeta).filePath(nombre));
        FILE *f = std::fopen(local.constData(), "wb");
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_USERPWD, "buzon:clave");
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &EscribirArchivoPlano);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
        const QByteArray dele = "DELE " + nombre.toUtf8();
        curl_slist *orden = curl_slist_append(nullptr, dele.constData());
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, orden);
        const CURLcode r = curl_easy_perform(c);
        curl_slist_free_all(orden);
        std::fclose(f);
        if (r != CURLE_OK) {
            std::fprintf(stderr, "%s: %s\n", url.constData(), curl_easy_strerror(r));
            std::abort();
        }
    }
    curl_easy_cleanup(c);
}

void Buzon(benchmark::State &state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const test::TempFolder carpeta;
    const QString remota = carpeta.File(QStringLiteral("raiz/IN/EDI"));
    const QString recibidos = carpeta.File(QStringLiteral("recibidos"));
    QDir().mkpath(remota);
    QDir().mkpath(recibidos);
    test::ServidorFTPPrueba servidor;
    test::ServidorFTPPrueba::Opciones opciones;
    opciones.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("clave"), carpeta.File(QStringLiteral("raiz"))}};
    if (!servidor.Iniciar(opciones, carpeta.File(QStringLiteral("registro.txt")))) {
        state.SkipWithError("the loopback FTP server did not start");
        return;
    }
    QStringList nombres;
    for (int i = 0; i < Archivos(); ++i)
        nombres << QStringLiteral("ORDERS_%1.EDI").arg(i, 5, 10, QChar(u'0'));
    const QByteArray mensaje =
        QByteArray("UNB+UNOA:3+S+R'UNH+1+ORDERS:D:96A:UN'BGM+220+PO+9'") + QByteArray(2000, 'X') + "'UNZ+1+1'";
    const QByteArray base = "ftp://127.0.0.1:" + QByteArray::number(servidor.Puerto()) + "/IN/EDI/";
    CompararLados(
        state, "ratio", kRondas,
        [&] {
            for (const QString &f : QDir(recibidos).entryList(QDir::Files))
                QFile::remove(QDir(recibidos).filePath(f));
            for (const QString &nombre : std::as_const(nombres)) {
                QFile f(QDir(remota).filePath(nombre));
                if (f.open(QIODevice::WriteOnly))
                    f.write(mensaje);
            }
        },
        [&] {
            TClienteFTP ftp;
            ftp.SetASCII(true);
            ftp.Conectar(CuentaBuzonFTP(QStringLiteral("127.0.0.1"), QStringLiteral("buzon"), QStringLiteral("clave"),
                                        servidor.Puerto()));
            EntrarCarpetaBajadaFTP(ftp, QStringLiteral("/IN/EDI"));
            const TBajadaBuzonFTP bajada = DescargarBuzonFTP(ftp, recibidos);
            ftp.Desconectar();
            return bajada.Descargados.size() == nombres.size();
        },
        [&] { DescargarPlano(base, recibidos, nombres); },
        [&] { return QDir(recibidos).entryList(QDir::Files).size() == nombres.size() && QDir(remota).isEmpty(); });
    state.counters["archivos"] = Archivos();
    curl_global_cleanup();
}

} // namespace

BENCHMARK(Buzon)->Iterations(1)->Unit(benchmark::kMillisecond);
