// Shared helpers for files, programs and the machine: copying and deleting
// files, starting programs (always with an argument list, never a shell),
// listing files, and the host's name and address. Paths may use "\" as the
// system's texts write them; it is read as "/".
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

bool CopiarArchivo(const QString &origen, const QString &destino);
// Deletes the files matching the mask of the path's last part; true when every deletion succeeded.
bool BorrarArchivos(const QString &mascara);

// Splits the command line into program and arguments and waits until the
// program ends: 0 when it ran, -1 when it could not be started. The show state
// and a console ("MSDOS") have no meaning here.
int EjecutarYEsperar(const QString &lineaComando, int estadoVentana = 1, const QString &modo = QString());
int EjecutarMSDOS(const QString &lineaComando, int estadoVentana = 1);
// Starts the command line without waiting; on failure, unless the options hold
// "SinMensaje", says why. True when the program started.
bool EjecutarPrograma(const QString &lineaComando, const QString &opciones);
// The same for a program and its arguments as they are, none of them split.
bool EjecutarPrograma(const QString &programa, const QStringList &argumentos, const QString &opciones);
bool EsAplicacion(const QString &nombreEjecutable);

// The files matching the masks (one per line, searched in sub-folders too)
// and every folder above each of them, sorted and without duplicates, letter
// case ignored.
QStringList ListaArchivos(const QString &mascaras);
// The structure file DATABASE.TXT of the general database's folder.
QString ArchivoDatabaseTxt();
// The run's private temporary folder (RunTempFolder) with a trailing "/".
QString CarpetaTemporalWindows();

bool NombreEIPEquipo(QString &nombreEquipo, QString &direccionIP, QString &textoError);

} // namespace qvn
