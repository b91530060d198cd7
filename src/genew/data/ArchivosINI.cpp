#include "ArchivosINI.h"

#include "ParametrosAplicacion.h"
#include <platform/os/IniFile.h>
#include <platform/os/Paths.h>
#include <platform/rtl/Exceptions.h>

namespace qvn {

namespace {

QString RutaINI(const QString &nombreArchivoINI)
{
    return ResolveFileName(nombreArchivoINI.isEmpty() ? ParametrosAplicacion.ArchivoINI : nombreArchivoINI);
}

void Grabar(const IniFile &ini)
{
    QString error;
    if (!ini.Save(&error))
        throw EInOutError(QStringLiteral("No se puede grabar el archivo ") + ini.Path() + QStringLiteral(". ") + error);
}

const QString kSaltoEscrito = QStringLiteral("\u00b7");

// A value's line breaks would start new keys of the file: they are written as
// "·", the helper module's mark for a line break, and read back as CR LF.
QString EnUnaLinea(const QString &valor)
{
    QString linea = valor;
    return linea.replace(QStringLiteral("\r\n"), kSaltoEscrito)
        .replace(u'\r', kSaltoEscrito)
        .replace(u'\n', kSaltoEscrito);
}

QString ConSaltos(const QString &valor)
{
    return QString(valor).replace(kSaltoEscrito, QStringLiteral("\r\n"));
}

} // namespace

QString LeerValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreCampo, const QString &valorPorDefecto)
{
    const IniFile ini(RutaINI(nombreArchivoINI));
    for (const QString &linea : ini.Lines()) {
        const int igual = linea.indexOf(QLatin1Char('='));
        if (igual >= 0 && QString::compare(linea.left(igual), nombreCampo, Qt::CaseInsensitive) == 0) {
            const QString valor = linea.mid(igual + 1);
            return valor.isEmpty() ? valorPorDefecto : ConSaltos(valor);
        }
    }
    return valorPorDefecto;
}

QString LeerValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreSeccion, const QString &nombreCampo,
                            const QString &valorPorDefecto)
{
    const QString valor = IniFile(RutaINI(nombreArchivoINI)).ReadString(nombreSeccion, nombreCampo, QString());
    return valor.isEmpty() ? valorPorDefecto : ConSaltos(valor);
}

void GrabarValorArchivoINI(const QString &nombreArchivoINI, const QString &nombreSeccion, const QString &nombreCampo,
                           const QString &valor)
{
    const QString ruta = RutaINI(nombreArchivoINI);
    if (!IniFile(ruta).SectionExists(nombreSeccion)) {
        // A new section always starts after a blank line.
        IniFile lineas(ruta);
        lineas.AppendLine(QString());
        Grabar(lineas);
    }
    IniFile ini(ruta);
    ini.WriteString(nombreSeccion, nombreCampo, EnUnaLinea(valor));
    Grabar(ini);
}

QString NormalizarArchivoINI(const QString &datos)
{
    const QString saltoLinea = QStringLiteral("\r\n");
    QString texto = datos;
    texto.replace(QLatin1Char('['), saltoLinea + QLatin1Char('['));
    texto.replace(saltoLinea + saltoLinea + saltoLinea, saltoLinea + saltoLinea);
    if (texto.startsWith(saltoLinea))
        texto.remove(0, 2);
    return texto;
}

} // namespace qvn
