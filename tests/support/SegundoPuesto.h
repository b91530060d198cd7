// A second workstation for tests of several workstations on one data folder:
// this test program started again to run one named test case there, in a
// mode that case reads. The first process reads what it prints, talks to it
// through its input, and waits for its exit code.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The first line of a test case that only a second workstation runs: run
// without that mode, as CTest runs it among its suite, the case is skipped.
#define SOLO_SEGUNDO_PUESTO()                                                                                          \
    if (!::qvn::test::SegundoPuesto::EnSegundoPuesto())                                                                \
    GTEST_SKIP() << "runs only as the second workstation of a test"

namespace qvn::test {

class SegundoPuesto
{
public:
    // Starts the test case Caso ("Suite.Caso") of this program on the data
    // folder Carpeta; Modo says what the case does there.
    SegundoPuesto(const QString &Caso, const QString &Carpeta, const QString &Modo = QStringLiteral("1"));
    // One still running is killed: it holds no lock past its test.
    ~SegundoPuesto();
    SegundoPuesto(const SegundoPuesto &) = delete;
    SegundoPuesto &operator=(const SegundoPuesto &) = delete;

    // In the process started: whether it is the second workstation of a
    // test, its mode, and the first one's data folder (empty when not).
    static bool EnSegundoPuesto();
    static QString Modo();
    static QString Carpeta();

    // Waits at most Segundos for its end: its exit code, or -1 when it did
    // not end in time, was killed, or did not run its case through (a case
    // skipped or not found ends with 0 as well).
    int Esperar(int Segundos = 120);
    // Reads what it prints until Texto is there, or until it ends or prints
    // nothing for Segundos: whether Texto is there.
    bool EsperarTexto(const QByteArray &Texto, int Segundos = 30);
    // Everything it has printed so far, its errors among its output.
    QByteArray Salida();
    // A line to its input, written through before returning.
    void Escribir(const QByteArray &Linea);
    void CerrarEntrada();
    // Killed at once (SIGKILL, as a workstation switched off), and waited for.
    void Matar();
    bool EnMarcha() const;

private:
    QProcess proceso_;
    QByteArray salida_;
};

} // namespace qvn::test
