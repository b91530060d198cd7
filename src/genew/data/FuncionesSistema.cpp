/*
 * Copies and deletes files, starts programs, expands file masks into a sorted listing and reads
 * the host's name and address. Paths from callers go through PortablePath before Qt sees them.
 * Command lines are split into a program and its arguments; both EjecutarPrograma forms then meet
 * in IniciarPrograma, which starts the program and words the failure, while EjecutarMSDOS goes
 * through EjecutarYEsperar. Nothing is kept between calls, and failures come back as return
 * values.
 */
#include "FuncionesSistema.h"

#include "Mensajes.h"
#include "ParametrosAplicacion.h"
#include <platform/os/Identity.h>
#include <platform/os/Paths.h>
#include <platform/os/Process.h>

#include <platform/os/TempFolders.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvn {

bool CopiarArchivo(const QString &origen, const QString &destino)
{
    const QString desde = PortablePath(origen), hasta = PortablePath(destino);
    if (!QFileInfo(desde).isFile())
        return false;
    // QFile::copy refuses to overwrite, so an existing target has to go first; when it cannot be
    // removed, nothing is copied.
    if (QFileInfo::exists(hasta) && !QFile::remove(hasta))
        return false;
    return QFile::copy(desde, hasta);
}

bool BorrarArchivos(const QString &mascara)
{
    const QFileInfo info(PortablePath(mascara));
    QDir carpeta = info.dir();
    bool correcto = true;
    // The deletion stands before && so that one failure does not skip the remaining files. A mask
    // that matches nothing leaves the result true.
    for (const QString &nombre : carpeta.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System))
        correcto = carpeta.remove(nombre) && correcto;
    return correcto;
}

int EjecutarYEsperar(const QString &lineaComando, int, const QString &)
{
    QStringList argumentos = SplitCommandLine(lineaComando);
    if (argumentos.isEmpty())
        return -1;
    const QString programa = PortablePath(argumentos.takeFirst());
    // RunAndWait's answer is reduced to 0 or -1, so the result is no exit code of the program.
    return RunAndWait(programa, argumentos) ? 0 : -1;
}

int EjecutarMSDOS(const QString &lineaComando, int estadoVentana)
{
    return EjecutarYEsperar(lineaComando, estadoVentana, QStringLiteral("MSDOS"));
}

namespace {

// Starts the program; on failure, unless the options hold "SinMensaje", says
// why, naming the program by the command line the caller knows.
bool IniciarPrograma(const QString &programa, const QStringList &argumentos, const QString &opciones,
                     const QString &lineaComando)
{
    const QString ruta = PortablePath(programa);
    // An empty path, as an empty command line gives, counts as a missing file without any attempt
    // to start it.
    const StartResult resultado = ruta.isEmpty() ? StartResult::FileNotFound : StartDetached(ruta, argumentos);
    if (resultado == StartResult::Started)
        return true;
    if (opciones.contains(QLatin1String("SinMensaje")))
        return false;
    switch (resultado) {
    case StartResult::NotExecutable:
        MensajeAviso(QStringLiteral("El archivo ") + lineaComando +
                     QStringLiteral(" no es válido o no es una aplicación Win32."));
        break;
    case StartResult::FileNotFound:
        MensajeAviso(QStringLiteral("El archivo ") + lineaComando + QStringLiteral(" no ha sido encontrado."));
        break;
    case StartResult::PathNotFound:
        MensajeAviso(QStringLiteral("El camino(path) del archivo ") + lineaComando +
                     QStringLiteral(" no ha sido encontrado."));
        break;
    default:
        MensajeAviso(QStringLiteral("Error desconocido de tipo ") + QString::number(static_cast<int>(resultado)) +
                     QStringLiteral("."));
        break;
    }
    return false;
}

} // namespace

bool EjecutarPrograma(const QString &lineaComando, const QString &opciones)
{
    QStringList argumentos = SplitCommandLine(lineaComando);
    const QString programa = argumentos.isEmpty() ? QString() : argumentos.takeFirst();
    return IniciarPrograma(programa, argumentos, opciones, lineaComando);
}

bool EjecutarPrograma(const QString &programa, const QStringList &argumentos, const QString &opciones)
{
    // The joined text serves the messages alone; the start uses the list, so an argument with
    // blanks stays one argument.
    return IniciarPrograma(programa, argumentos, opciones, (QStringList{programa} + argumentos).join(QLatin1Char(' ')));
}

bool EsAplicacion(const QString &nombreEjecutable)
{
    // Compares with the file name without its folder, and a part is enough: "ventas" matches
    // "Ventas2.exe". An empty name is refused first because every text contains the empty one.
    const QString propio = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return !nombreEjecutable.isEmpty() && propio.contains(nombreEjecutable, Qt::CaseInsensitive);
}

QStringList ListaArchivos(const QString &mascaras)
{
    QStringList pendientes;
    // Trimming also takes off the CR that splitting at LF leaves behind.
    for (const QString &linea : mascaras.split(QLatin1Char('\n')))
        if (const QString mascara = PortablePath(linea.trimmed()); !mascara.isEmpty())
            pendientes.append(mascara);
    // Each round searches the folders found by the previous one; linked
    // folders are not followed, so a link cycle cannot keep it going.
    QStringList archivos;
    while (!pendientes.isEmpty()) {
        QStringList siguientes;
        for (const QString &mascara : pendientes) {
            const QFileInfo info(mascara);
            // "*.*" means every name, with or without a dot.
            const QString patron = info.fileName() == QLatin1String("*.*") ? QStringLiteral("*") : info.fileName();
            const QDir carpeta = info.dir();
            for (const QString &nombre : carpeta.entryList({patron}, QDir::Files | QDir::Hidden | QDir::System))
                archivos.append(carpeta.filePath(nombre));
            // Folder names must fit the same pattern: "C*" enters just the folders beginning with
            // that letter, and inside them the search goes on with "*.*".
            for (const QString &nombre :
                 carpeta.entryList({patron}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden))
                siguientes.append(carpeta.filePath(nombre) + QStringLiteral("/*.*"));
        }
        pendientes = siguientes;
    }
    QStringList resultado;
    auto agregar = [&resultado](const QString &ruta) {
        if (!ruta.isEmpty() && !resultado.contains(ruta, Qt::CaseInsensitive))
            resultado.append(ruta);
    };
    for (const QString &archivo : archivos) {
        // Starts at 1 to pass over the leading "/" of an absolute path: "/a/b/c.txt" adds "/a",
        // "/a/b" and then the file itself.
        for (int barra = archivo.indexOf(QLatin1Char('/'), 1); barra > 0;
             barra = archivo.indexOf(QLatin1Char('/'), barra + 1))
            agregar(archivo.left(barra));
        agregar(archivo);
    }
    // A folder's path is the beginning of its contents' paths, so it sorts before them.
    std::sort(resultado.begin(), resultado.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return resultado;
}

QString ArchivoDatabaseTxt()
{
    return ResolveFileName(JoinPath(ParametrosAplicacion.PathBaseDatosGeneral, QStringLiteral("DATABASE.TXT")));
}

QString CarpetaTemporalWindows()
{
    const QString carpeta = RunTempFolder();
    return (carpeta.isEmpty() ? QDir::tempPath() : carpeta) + QLatin1Char('/');
}

// Each output has a defined text after a failure: without a name both read "Unknown", without an
// address the name found is kept. textoError is emptied on success, so an old message does not
// remain.
bool NombreEIPEquipo(QString &nombreEquipo, QString &direccionIP, QString &textoError)
{
    nombreEquipo = HostName();
    if (nombreEquipo.isEmpty()) {
        nombreEquipo = direccionIP = QStringLiteral("Unknown");
        textoError = QStringLiteral("gethostname failed");
        return false;
    }
    direccionIP = HostAddress();
    if (direccionIP.isEmpty()) {
        direccionIP = QStringLiteral("Unknown");
        textoError = QStringLiteral("gethostbyname failed");
        return false;
    }
    textoError.clear();
    return true;
}

} // namespace qvn
