#include "ParametrosArranque.h"

#include <QDir>
#include <algorithm>

namespace qvn {

ParametrosLineaComandos LeerLineaComandos(const QStringList &Argumentos)
{
    ParametrosLineaComandos Parametros;
    const bool Nominal = std::any_of(Argumentos.begin(), Argumentos.end(),
                                     [](const QString &a) { return a.size() > 1 && a[1] == u'='; });
    if (!Nominal) {
        Parametros.ParametroUsuario = Argumentos.value(1);
        Parametros.ParametroClaveAccesoEncriptada = Argumentos.value(2);
        return Parametros;
    }
    for (const QString &Argumento : Argumentos) {
        const QString Clave = Argumento.left(2).toUpper();
        const QString Valor = Argumento.mid(2);
        if (Clave == QStringLiteral("U="))
            Parametros.ParametroUsuario = Valor;
        else if (Clave == QStringLiteral("P="))
            Parametros.ParametroClaveAccesoEncriptada = Valor;
        else if (Clave == QStringLiteral("I="))
            Parametros.ParametroArchivoINI = Valor;
        else if (Clave == QStringLiteral("T="))
            Parametros.ParametroIdioma = Valor;
    }
    return Parametros;
}

QString RutaArchivoINI(const QString &ParametroArchivoINI, const QString &DirectorioTrabajo)
{
    if (ParametroArchivoINI.isEmpty())
        return QDir(DirectorioTrabajo).filePath(QStringLiteral("QVNWIN.INI"));
    if (ParametroArchivoINI.contains(u'/') || ParametroArchivoINI.contains(u'\\'))
        return ParametroArchivoINI;
    return QDir(DirectorioTrabajo).filePath(ParametroArchivoINI);
}

} // namespace qvn
