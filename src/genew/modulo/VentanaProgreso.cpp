#include "VentanaProgreso.h"

#include "ModuloDatos.h"

namespace qvn {

TVentanaProgreso::TVentanaProgreso(const QString &Titulo, const QString &Mensaje) : titulo_(Titulo)
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Titulo, Mensaje);
}

TVentanaProgreso::~TVentanaProgreso()
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), titulo_, {});
}

} // namespace qvn
