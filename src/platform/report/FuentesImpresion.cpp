/*
 * Replaces the font family a layout names with an installed free one, using a constant table
 * looked up without regard to case.
 */
#include <platform/report/FuentesImpresion.h>

#include <QHash>

namespace qvn {

QString FamiliaInstalada(const QString &Nombre)
{
    // The PDF writer's standard fonts have the same widths as these.
    static const QHash<QString, QString> Alias{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ariel"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    // Table keys must be lower case: " ARIAL " is trimmed and lowered before it matches. A miss
    // returns Nombre itself, blanks and case untouched.
    return Alias.value(Nombre.trimmed().toLower(), Nombre);
}

} // namespace qvn
