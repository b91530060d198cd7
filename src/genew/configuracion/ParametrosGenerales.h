// What the global parameters form writes and checks, apart from its window:
// the defaults of a new PARAGENE row, the numeric templates, the INI records
// of mail and assistant with their choices, the checks of the mail settings,
// and the mask under which a stored secret (an SMTP password, the
// assistant's key) reaches the editor without ever being shown, and which,
// left untouched, keeps the value.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvn {

// Column and value of every default of a new row; the standard template is
// the program's current mask (Ninguna when the program shows none).
QList<QPair<QString, QVariant>> ValoresDefectoParamGenerales(const QString &PlantillaNumerica);
// The five lines "PlantillaNumerica1=#,###.## words" .. 5, CR LF joined.
QString PlantillasNumericasDefecto();
// Line n of the templates, mask and words without blanks, one blank between.
QString LineaPlantillaNumerica(const QString &Mascara, const QString &Campos);
// The mask the program shows numbers with after PlantillaNumericaStd is saved.
QString PlantillaNumericaEstandar(const QString &PlantillaNumericaStd);
// Below 72 and above 0: the warning to give; empty when the value passes.
QString ErrorResolucionImpresosPDF(const QVariant &Resolucion);

struct TRegistroINIParametros
{
    QString Campo;         // the memo column
    QString LineasDefecto; // Name=Value lines, CR LF
    QString Opciones;      // Name=a,b lines of the editor's pick lists
    QStringList Secretos;  // keys stored encrypted
};
const TRegistroINIParametros &RegistroCorreoParametros();
const TRegistroINIParametros &RegistroIAGParametros();
// The record as the window shows it: every key the record takes, with its
// stored value or else its default, then any other stored line.
QString RegistroINIConClaves(const TRegistroINIParametros &Registro, const QString &Guardado);
// What in the mail record could not send, one line each; empty when it can
// be saved. A bulk group left at its defaults is not in use and not checked.
QStringList ErroresCorreoParametros(const QString &Registro);

inline constexpr char MascaraSecreto[] = "********";
// Each non-empty secret of the record shows as the mask.
QString EnmascararSecretos(const QString &Memo, const QStringList &Claves);
// A secret left as the mask takes the value stored before the edit.
QString RestaurarSecretos(const QString &Editado, const QString &Guardado, const QStringList &Claves);

} // namespace qvn
