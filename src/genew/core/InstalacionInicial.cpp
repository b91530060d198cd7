/*
 * Supplies what a first run needs: the installed structure folder, the starting INI values and the
 * side files of the working folder. The folder found first feeds both the connection values and
 * the copying, and an empty one disables just those parts. Existing INI values and files are left
 * as they are, so it can run at every start.
 */
#include "InstalacionInicial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvn {

QString CarpetaEstructurasInstalada(const QString &DirectorioAplicacion)
{
    const QDir Programa(DirectorioAplicacion);
    for (const QString &Relativa : {QStringLiteral("../share/qvnpedidos"), QStringLiteral("../../share/qvnpedidos")}) {
        const QString Carpeta = QDir::cleanPath(Programa.filePath(Relativa));
        // A folder counts only if it holds DATABASE.TXT. From "/opt/x/bin/" the first try is
        // "/opt/x/share/qvnpedidos".
        if (QFileInfo::exists(QDir(Carpeta).filePath(QStringLiteral("DATABASE.TXT"))))
            return Carpeta;
    }
    return {};
}

QList<ValorINI> ValoresInstalacionInicial(const QString &ArchivoINI, const QString &CarpetaEstructuras)
{
    return {
        {SeccionSQLServer, QStringLiteral("NombreServidorSQL"), QFileInfo(ArchivoINI).absolutePath()},
        {SeccionSQLServer, QStringLiteral("AliasBaseDatosGeneral"), AliasBaseDatosGeneralInicial},
        {SeccionSQLServer, QStringLiteral("AliasBaseDatosModelo"), AliasBaseDatosModeloInicial},
        {SeccionSQLServer, QStringLiteral("PathBaseDatosGeneral"), CarpetaEstructuras},
    };
}

QList<ValorINI> ValoresInterfazPrimeraEjecucion()
{
    return {
        {SeccionConfiguracion, QStringLiteral("AnularModalidadCoat"), QStringLiteral("NO")},
        {SeccionConfiguracion, QStringLiteral("AspectoAplicacion"), QStringLiteral("Donostia")},
        {SeccionConfiguracion, QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto")},
        {SeccionConfiguracion, QStringLiteral("DimensionesVentanaPrincipal"), QStringLiteral("FullScreen")},
        {SeccionConfiguracion, QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Lateral")},
    };
}

QStringList CopiarArchivosLaterales(const QString &CarpetaEstructuras, const QString &DirectorioTrabajo)
{
    QStringList Copiados;
    if (CarpetaEstructuras.isEmpty())
        return Copiados;
    for (const QString &Nombre :
         {QStringLiteral("FORGKEYS.TXT"), QStringLiteral("QVNWIN.MAP"), QStringLiteral("IA/AskAIPrompt.md"),
          QStringLiteral("IA/IAHTMLTemplate.html"), QStringLiteral("IA/Database.txt"),
          QStringLiteral("IA/Forgkeys.txt"), QStringLiteral("IA/DBFuncs.txt")}) {
        const QString Origen = QDir(CarpetaEstructuras).filePath(Nombre);
        // Subfolders are flattened: "IA/Database.txt" lands directly in the working folder as
        // "Database.txt".
        const QString Destino = QDir(DirectorioTrabajo).filePath(QFileInfo(Nombre).fileName());
        // A failed copy is left out of the result and does not stop the others; as the file is
        // still missing, the next start tries again.
        if (QFileInfo::exists(Origen) && !QFileInfo::exists(Destino) && QFile::copy(Origen, Destino))
            Copiados << QFileInfo(Nombre).fileName();
    }
    return Copiados;
}

int CompletarValoresINI(const QList<ValorINI> &Valores,
                        const std::function<QString(const QString &Seccion, const QString &Clave)> &Leer,
                        const std::function<void(const ValorINI &Valor)> &Grabar)
{
    int Grabados = 0;
    for (const ValorINI &Valor : Valores) {
        // An empty value is skipped before Leer is called, as writing it would leave the key just
        // as empty.
        if (Valor.Valor.isEmpty() || !Leer(Valor.Seccion, Valor.Clave).isEmpty())
            continue;
        Grabar(Valor);
        ++Grabados;
    }
    return Grabados;
}

} // namespace qvn
