/*
 * Interprets the program's arguments and resolves what they point to: an access key behind a
 * descriptor and the INI file's path. LeerLineaComandos only records the descriptor number;
 * nothing is read until LeerClaveDescriptor is called with it.
 */
#include "ParametrosArranque.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace qvn {

namespace {

// "@n" names a descriptor; anything else is a scrambled key.
void AsignarClave(ParametrosLineaComandos &Parametros, const QString &Valor)
{
    bool numero = false;
    // "@7" gives descriptor 7, while "@x" and "@-1" are kept as scrambled keys. Each branch resets
    // the other field, so the last key given wins.
    const int descriptor = Valor.startsWith(u'@') ? Valor.mid(1).toInt(&numero) : -1;
    if (numero && descriptor >= 0) {
        Parametros.ParametroDescriptorClave = descriptor;
        Parametros.ParametroClaveAccesoEncriptada.clear();
    } else {
        Parametros.ParametroDescriptorClave = -1;
        Parametros.ParametroClaveAccesoEncriptada = Valor;
    }
}

} // namespace

ParametrosLineaComandos LeerLineaComandos(const QStringList &Argumentos)
{
    ParametrosLineaComandos Parametros;
    // One argument with "=" as its second character switches the whole line to the named form,
    // where arguments without a known prefix are ignored.
    const bool Nominal = std::any_of(Argumentos.begin(), Argumentos.end(),
                                     [](const QString &a) { return a.size() > 1 && a[1] == u'='; });
    if (!Nominal) {
        Parametros.ParametroUsuario = Argumentos.value(1);
        AsignarClave(Parametros, Argumentos.value(2));
        return Parametros;
    }
    for (const QString &Argumento : Argumentos) {
        // Only the prefix is upper-cased, so "u=" works and the value keeps its case.
        const QString Clave = Argumento.left(2).toUpper();
        const QString Valor = Argumento.mid(2);
        if (Clave == QStringLiteral("U="))
            Parametros.ParametroUsuario = Valor;
        else if (Clave == QStringLiteral("P="))
            AsignarClave(Parametros, Valor);
        else if (Clave == QStringLiteral("I="))
            Parametros.ParametroArchivoINI = Valor;
        else if (Clave == QStringLiteral("T="))
            Parametros.ParametroIdioma = Valor;
    }
    return Parametros;
}

QString LeerClaveDescriptor(int Descriptor)
{
    constexpr qsizetype kMaximo = 4096;
    QByteArray leido;
    char bloque[512];
    // Up to the first line break: a terminal on standard input gives the line when Enter is pressed.
    while (leido.size() < kMaximo && !leido.contains('\n')) {
        const ssize_t n = ::read(Descriptor, bloque, sizeof bloque);
        // A read interrupted by a signal is retried; the end of input or another error keeps what
        // has arrived so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        leido.append(bloque, n);
    }
    ::close(Descriptor);
    // The descriptor is closed by now, so a key can be read from it only once. Text after the
    // first line break is dropped, and without a break the key is cut at 4096 bytes.
    const qsizetype fin = leido.indexOf('\n');
    QByteArray linea = fin < 0 ? leido.left(kMaximo) : leido.left(fin);
    if (linea.endsWith('\r'))
        linea.chop(1);
    return QString::fromUtf8(linea);
}

QString RutaArchivoINI(const QString &ParametroArchivoINI, const QString &DirectorioTrabajo)
{
    if (ParametroArchivoINI.isEmpty())
        return QDir(DirectorioTrabajo).filePath(QStringLiteral("QVNWIN.INI"));
    // A name with either kind of slash is taken as it stands; a bare "OTRO.INI" is placed in the
    // working folder.
    if (ParametroArchivoINI.contains(u'/') || ParametroArchivoINI.contains(u'\\'))
        return ParametroArchivoINI;
    return QDir(DirectorioTrabajo).filePath(ParametroArchivoINI);
}

} // namespace qvn
