// Keys as a desktop delivers them, for the suites named EnPantalla..., which
// CTest runs on a virtual display with a window manager (scripts/on-display):
// each key goes to the window the window system gave the keyboard and there
// to its focus widget, as a person's key would; the test never picks the
// widget. Modal windows are real ones, answered from within their own loop.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

// The first line of each such test: run elsewhere (the executable started by
// hand, offscreen) it says where it runs and skips.
#define QVN_SOLO_EN_PANTALLA()                                                                                         \
    if (QGuiApplication::platformName() != u"xcb")                                                                     \
    GTEST_SKIP() << "runs on a display with a window manager: scripts/on-display"

namespace qvn::test {

// Waits until Condicion holds, handling events meanwhile; false after Milisegundos.
inline bool Esperar(const std::function<bool()> &Condicion, int Milisegundos = 5000)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!Condicion()) {
        if (reloj.elapsed() > Milisegundos)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The window that has the keyboard, once the window system has given it one.
inline QWindow *VentanaConTeclado()
{
    Esperar([] { return QGuiApplication::focusWindow() != nullptr; });
    return QGuiApplication::focusWindow();
}

inline void Pulsar(Qt::Key Tecla, Qt::KeyboardModifiers Modificadores = Qt::NoModifier)
{
    if (QWindow *ventana = VentanaConTeclado())
        QTest::keyClick(ventana, Tecla, Modificadores);
    QTest::qWait(20);
}

// Plain characters, one key each; "\r" is Enter and "\t" Tab.
inline void Teclear(const QString &Texto)
{
    for (const QChar c : Texto) {
        if (c == u'\r' || c == u'\t') {
            Pulsar(c == u'\r' ? Qt::Key_Return : Qt::Key_Tab);
            continue;
        }
        if (QWindow *ventana = VentanaConTeclado())
            QTest::keyClick(ventana, c.toLatin1());
        QTest::qWait(5);
    }
}

// Runs Accion once a modal window other than Anterior is up and has the
// keyboard; for a box a call opens, set before that call.
inline void AlAparecerModal(std::function<void(QWidget &Modal)> Accion, QWidget *Anterior = nullptr)
{
    auto *reloj = new QTimer(qApp);
    QObject::connect(reloj, &QTimer::timeout, reloj, [reloj, Anterior, Accion = std::move(Accion)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == Anterior || !modal->isActiveWindow())
            return;
        reloj->stop();
        reloj->deleteLater();
        Accion(*modal);
    });
    reloj->start(20);
}

// Fails the test on a modal window left up unanswered (a box the test did
// not expect, or one it meant to answer and did not) and closes it: without
// this the test waits in the window's loop until CTest's time-out, naming
// nothing. A box answered by the test goes within a second; a loaded machine
// may take many to activate one, hence the long wait. The test programs'
// main() sets one up for each EnPantalla... test.
class VigilanteModales
{
public:
    explicit VigilanteModales(int Milisegundos = 30000)
    {
        QObject::connect(&reloj_, &QTimer::timeout, &reloj_, [this, Milisegundos] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != vista_) {
                vista_ = modal;
                desde_.start();
                return;
            }
            if (!modal || desde_.elapsed() < Milisegundos)
                return;
            ADD_FAILURE() << "a modal window left unanswered: \"" << modal->windowTitle().toStdString() << '"';
            vista_ = nullptr;
            modal->close();
        });
        reloj_.start(200);
    }

private:
    QTimer reloj_;
    QPointer<QWidget> vista_;
    QElapsedTimer desde_;
};

} // namespace qvn::test
