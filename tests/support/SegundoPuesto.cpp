/*
 * Runs this same executable again as a child process, limited by a gtest filter to one case, and
 * passes it the mode and data folder through environment variables. The static methods read those
 * variables back inside the child. In the parent, Esperar, EsperarTexto and Salida move whatever
 * the child has printed into salida_, which only grows, so text read by one of them remains
 * visible to the others.
 */
#include "SegundoPuesto.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace qvn::test {

namespace {

const char *const VariableModo = "QVN_SEGUNDO_PUESTO";
// The name CarpetaDatos reads too: a fixture of the second workstation opens the first one's folder.
const char *const VariableCarpeta = "QVN_MODULO_CARPETA";

// This one's environment without gtest's sharding settings, under which the
// second process would run only its share of its one case, or none of it.
QProcessEnvironment EntornoSegundoPuesto(const QString &Carpeta, const QString &Modo)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
        entorno.remove(QString::fromLatin1(variable));
    entorno.insert(QString::fromLatin1(VariableModo), Modo);
    entorno.insert(QString::fromLatin1(VariableCarpeta), Carpeta);
    return entorno;
}

} // namespace

SegundoPuesto::SegundoPuesto(const QString &Caso, const QString &Carpeta, const QString &Modo)
{
    proceso_.setProcessEnvironment(EntornoSegundoPuesto(Carpeta, Modo));
    proceso_.setProcessChannelMode(QProcess::MergedChannels);
    // Uncoloured, whatever GTEST_COLOR says: Esperar reads gtest's summary line.
    proceso_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + Caso, QStringLiteral("--gtest_color=no")});
    if (!proceso_.waitForStarted(10000))
        ADD_FAILURE() << "the second workstation did not start: " << proceso_.errorString().toStdString();
}

SegundoPuesto::~SegundoPuesto()
{
    if (EnMarcha())
        Matar();
}

bool SegundoPuesto::EnSegundoPuesto()
{
    // An empty mode counts as none: a case started with one would skip itself under
    // SOLO_SEGUNDO_PUESTO, and Esperar would answer -1.
    return !Modo().isEmpty();
}

QString SegundoPuesto::Modo()
{
    return qEnvironmentVariable(VariableModo);
}

QString SegundoPuesto::Carpeta()
{
    return qEnvironmentVariable(VariableCarpeta);
}

int SegundoPuesto::Esperar(int Segundos)
{
    if (EnMarcha())
        proceso_.waitForFinished(Segundos * 1000);
    salida_ += proceso_.readAllStandardOutput();
    if (EnMarcha() || proceso_.exitStatus() != QProcess::NormalExit)
        return -1;
    // gtest also exits with 0 when the filter matches nothing or the case is skipped, so a zero
    // counts only with the summary of one passed test. Other exit codes are returned as they are.
    if (proceso_.exitCode() == 0 && !salida_.contains("[  PASSED  ] 1 test."))
        return -1;
    return proceso_.exitCode();
}

bool SegundoPuesto::EsperarTexto(const QByteArray &Texto, int Segundos)
{
    salida_ += proceso_.readAllStandardOutput();
    // The time limit starts anew with each arrival of output, so the whole wait can exceed
    // Segundos. Searching all of salida_ finds a text that came split over two reads.
    while (!salida_.contains(Texto) && proceso_.waitForReadyRead(Segundos * 1000))
        salida_ += proceso_.readAllStandardOutput();
    return salida_.contains(Texto);
}

QByteArray SegundoPuesto::Salida()
{
    salida_ += proceso_.readAllStandardOutput();
    return salida_;
}

void SegundoPuesto::Escribir(const QByteArray &Linea)
{
    proceso_.write(Linea + '\n');
    proceso_.waitForBytesWritten(10000);
}

void SegundoPuesto::CerrarEntrada()
{
    proceso_.closeWriteChannel();
}

void SegundoPuesto::Matar()
{
    proceso_.kill();
    proceso_.waitForFinished(10000);
}

bool SegundoPuesto::EnMarcha() const
{
    return proceso_.state() != QProcess::NotRunning;
}

} // namespace qvn::test
