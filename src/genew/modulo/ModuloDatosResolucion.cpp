// The screen's resolution as the data module answers it for report layouts.
#include "ModuloDatos.h"

#include <QGuiApplication>
#include <QScreen>

namespace qvn {

int TModuloDatos::GetResolucionH()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? qRound(pantalla->logicalDotsPerInchX()) : 96;
}

int TModuloDatos::GetResolucionV()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? qRound(pantalla->logicalDotsPerInchY()) : 96;
}

} // namespace qvn
