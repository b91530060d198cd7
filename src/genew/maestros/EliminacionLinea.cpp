/*
 * Checks the key, asks the user, deletes the current row and turns what Delete throws into a
 * single report.
 */
#include "EliminacionLinea.h"

#include <genew/data/Mensajes.h>
#include <platform/base/Exception.h>
#include <platform/data/DataSet.h>

namespace qvn {

void EliminarLineaConTeclado(TDataSet *Tabla, Word &Key, TShiftState Shift,
                             const std::function<void(const QString &Motivo, bool Abortado)> &Fallo)
{
    // An exact match: Ctrl+Shift+Delete is not taken.
    if (Key != vk::VK_DELETE || Shift != TShiftState(ssCtrl))
        return;
    Key = 0;
    if (Tabla->State() != TDataSetState::dsBrowse || Tabla->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar la linea ?"), QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // An exception of unknown type leaves both as they are here: no text and no abort.
    QString motivo;
    bool abortado = false;
    try {
        Tabla->Delete();
        return;
    } catch (const EAbort &) {
        abortado = true;
    } catch (const std::exception &error) {
        motivo = QString::fromUtf8(error.what());
    } catch (...) {
    }
    if (Fallo)
        Fallo(motivo, abortado);
    else
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
}

} // namespace qvn
