// Two ratios measured in one run. "firma": signing a 50 MB PDF (an
// incremental update and a CMS signature over every byte) against reading the
// file and hashing it with SHA-256 (target <= 1.5). "excel": the data
// module's spreadsheet export of a 100,000-row dataset against bcExcel fed the
// same cells from texts already made (target <= 1.5). Each reports the ratio
// of the sums and the smallest and median of the iterations' ratios.
#include <bench/support/EntornoBench.h>
#include <genew/db/SuiteCOM.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/FirmaPDF.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace qvn;

namespace {

// The ratio of the sums, and the smallest and the median of the iterations' ratios.
void Cocientes(benchmark::State &State, const std::vector<double> &Medido, const std::vector<double> &Referencia)
{
    std::vector<double> cocientes;
    for (size_t i = 0; i < Medido.size(); ++i)
        cocientes.push_back(Medido[i] / Referencia[i]);
    std::sort(cocientes.begin(), cocientes.end());
    State.counters["ratio"] =
        std::accumulate(Medido.begin(), Medido.end(), 0.0) / std::accumulate(Referencia.begin(), Referencia.end(), 0.0);
    State.counters["ratio_min"] = cocientes.front();
    State.counters["ratio_mediana"] = cocientes[cocientes.size() / 2];
}

// A one-page PDF carrying a stream of Megas megabytes of random bytes.
void PdfGrande(const QString &Ruta, int Megas)
{
    QByteArray relleno(qsizetype(Megas) * 1024 * 1024, '\0');
    QRandomGenerator generador(27);
    generador.fillRange(reinterpret_cast<quint32 *>(relleno.data()), relleno.size() / 4);
    const QList<QByteArray> objetos{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                                    "<< /Length " + QByteArray::number(relleno.size()) + " >>\nstream\n" + relleno +
                                        "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> desplazamientos;
    for (int i = 0; i < objetos.size(); ++i) {
        desplazamientos.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype d : desplazamientos)
        pdf += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(Ruta);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
}

TCertificadoDigital Certificado(const QString &Carpeta)
{
    QProcess::execute(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       Carpeta + QStringLiteral("/c.pem"), QStringLiteral("-out"), Carpeta + QStringLiteral("/c.pem"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=Banco de Pruebas"), QStringLiteral("-days"),
                       QStringLiteral("1")});
    // The certificate written after the key: put it first.
    QFile f(Carpeta + QStringLiteral("/c.pem"));
    f.open(QIODevice::ReadOnly);
    const QByteArray pem = f.readAll();
    f.close();
    const qsizetype inicio = pem.indexOf("-----BEGIN CERTIFICATE-----");
    QDir(Carpeta).mkdir(QStringLiteral("almacen"));
    QFile c(Carpeta + QStringLiteral("/almacen/c.pem"));
    c.open(QIODevice::WriteOnly);
    c.write(pem.mid(inicio) + pem.left(inicio));
    c.close();
    TAlmacenCertificados store(Carpeta + QStringLiteral("/almacen"), [](const QString &, bool) { return QString(); });
    QProcess huella;
    huella.start(QStringLiteral("openssl"),
                 {QStringLiteral("x509"), QStringLiteral("-in"), Carpeta + QStringLiteral("/almacen/c.pem"),
                  QStringLiteral("-noout"), QStringLiteral("-fingerprint")});
    huella.waitForFinished();
    return *store.Buscar(QString::fromLatin1(huella.readAllStandardOutput()).section(u'=', 1).trimmed());
}

// The baseline hashes with the same SHA-256 the signer uses (OpenSSL's, which
// takes the processor's hash instructions), so the ratio shows the signer's
// own work and not the difference between two hash implementations.
QByteArray Sha256Archivo(const QString &Ruta)
{
    QFile f(Ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the source");
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = f.read(bloque.data(), bloque.size())) > 0;)
        EVP_DigestUpdate(ctx, bloque.constData(), size_t(n));
    QByteArray resumen(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int largo = 0;
    EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char *>(resumen.data()), &largo);
    EVP_MD_CTX_free(ctx);
    resumen.truncate(int(largo));
    return resumen;
}

void Firma(benchmark::State &State)
{
    QTemporaryDir dir;
    const QString origen = dir.filePath(QStringLiteral("grande.pdf"));
    PdfGrande(origen, 50);
    const TCertificadoDigital certificado = Certificado(dir.path());
    std::vector<double> firmar, hash;
    for (auto _ : State) {
        QElapsedTimer reloj;
        reloj.start();
        FirmarArchivoPDF(origen, dir.filePath(QStringLiteral("firmado.pdf")), certificado, {},
                         QDateTime::currentDateTime());
        firmar.push_back(double(reloj.nsecsElapsed()));
        // The signer frees the file it replaced on a pool thread: done before
        // the baseline runs, so that it finds the machine as the signer did.
        QThreadPool::globalInstance()->waitForDone();
        reloj.restart();
        benchmark::DoNotOptimize(Sha256Archivo(origen));
        hash.push_back(double(reloj.nsecsElapsed()));
    }
    Cocientes(State, firmar, hash);
}

void Excel(benchmark::State &State)
{
    QTemporaryDir dir;
    bench::EntornoModulo entorno(dir.path());
    TModuloDatos *modulo = &entorno.Modulo();

    constexpr int kFilas = 100000;
    TClientDataSet datos;
    datos.AddFieldDef(QStringLiteral("Numero"), TFieldType::ftInteger);
    datos.AddFieldDef(QStringLiteral("Cliente"), TFieldType::ftString, 30);
    datos.AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
    datos.AddFieldDef(QStringLiteral("FechaPedido"), TFieldType::ftDateTime);
    datos.CreateDataSet();
    QList<QStringList> celdas;
    for (int i = 0; i < kFilas; ++i) {
        datos.Append();
        datos.Fields(0)->SetAsInteger(i);
        datos.Fields(1)->SetAsString(QStringLiteral("Cliente %1").arg(i));
        datos.Fields(2)->SetValue(i * 1.25);
        datos.Fields(3)->SetAsDateTime(QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime()));
        datos.Post();
        celdas.append({QString::number(i), QStringLiteral("Cliente %1").arg(i), QString::number(i * 1.25, 'g', 15),
                       QDate(2026, 1, 1).addDays(i % 365).toString(QStringLiteral("dd/MM/yyyy"))});
    }
    std::vector<double> exportar, directo;
    for (auto _ : State) {
        QElapsedTimer reloj;
        reloj.start();
        modulo->ExportarRegistrosAExcel(&datos, nullptr, dir.filePath(QStringLiteral("modulo.xlsx")),
                                        QStringLiteral("SinDialogo,Silenciosa"));
        exportar.push_back(double(reloj.nsecsElapsed()));
        reloj.restart();
        bcExcel excel;
        QString error;
        excel.CrearDocumentoMasivo(dir.filePath(QStringLiteral("directo.xlsx")), error);
        excel.IniciarDatosColumnas();
        excel.CerrarDatosColumnas();
        excel.IniciarDatosHoja();
        excel.IniciarFilaMasivo(1);
        for (int c = 0; c < 4; ++c)
            excel.AsignarValorCeldaStringMasivo(1, c + 1, datos.Fields(c)->FieldName());
        excel.CerrarFilaMasivo();
        for (int i = 0; i < kFilas; ++i) {
            const QStringList &fila = celdas[i];
            excel.IniciarFilaMasivo(i + 2);
            excel.AsignarValorCeldaIntegerMasivo(i + 2, 1, fila[0]);
            excel.AsignarValorCeldaStringMasivo(i + 2, 2, fila[1]);
            excel.AsignarValorCeldaDecimalMasivo(i + 2, 3, fila[2]);
            excel.AsignarValorCeldaFechaMasivo(i + 2, 4, fila[3]);
            excel.CerrarFilaMasivo();
        }
        excel.CerrarDatosHoja();
        excel.CerrarDocumentoMasivo(error);
        directo.push_back(double(reloj.nsecsElapsed()));
    }
    Cocientes(State, exportar, directo);
}

BENCHMARK(Firma)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Excel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
