// What the program learns before any form exists: the parameters of its
// command line and the INI file they choose.
//
// Command line: named mode when any argument has "=" as its second character
// ("U=" user, "P=" scrambled password, "I=" INI file, "T=" language; keys in
// any case, a later argument replaces an earlier one, others are ignored);
// otherwise positional mode, where the second argument is the user and the
// third the scrambled password. The password stays scrambled here; it is
// unscrambled only where the run-time settings take it.
//
// A command line is visible to every user of the machine, so "P=" (or the
// positional password) may instead be "@" and a descriptor number: the key,
// in clear, is then the first line read from that descriptor ("P=@0":
// standard input), which the starting program or script passes.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

struct ParametrosLineaComandos
{
    QString ParametroUsuario;
    QString ParametroClaveAccesoEncriptada;
    int ParametroDescriptorClave = -1; // "@n": the key is read from descriptor n
    QString ParametroArchivoINI;
    QString ParametroIdioma;
};

// Arguments without the program itself.
ParametrosLineaComandos LeerLineaComandos(const QStringList &Argumentos);

// The first line of what the descriptor holds (read up to its line break or
// its end, at most 4096 bytes), as UTF-8; the descriptor is closed afterwards.
QString LeerClaveDescriptor(int Descriptor);

// The INI file: the "I=" name as given when it holds a folder, else that name
// in DirectorioTrabajo; without "I=", QVNWIN.INI in DirectorioTrabajo.
QString RutaArchivoINI(const QString &ParametroArchivoINI, const QString &DirectorioTrabajo);

} // namespace qvn
