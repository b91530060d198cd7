// The Key=Value editor over a settings memo that keeps secrets: the secrets
// reach the editor as the mask, a mask left untouched keeps the stored value,
// what the user typed is stored encrypted, and cancelling changes nothing.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

struct TEdicionRegistroINI
{
    QString Defectos; // the keys offered, in order, with their defaults
    QString Titulo;
    QString Opciones;   // per key the values of its drop-down
    QString Parametros; // the editor's own ("Formato=...")
    QStringList Secretos;
};

// False when the user cancelled (Memo unchanged).
bool EditarRegistroINISecretos(QString &Memo, const TEdicionRegistroINI &Edicion);

} // namespace qvn
