/*
 * Text is hidden in two separate ways: an XOR with a repeating key word, which undoes itself when
 * applied again, and encryption under a key file, left to the platform's functions. The memo
 * functions build on the second, reading and writing Name=Value lines through ValorParametro and
 * AsignarValorParametro for a given list of keys. Key word and key file location are taken from
 * ParametrosAplicacion at the time of the call, so a value can be restored only under the settings
 * it was made with.
 */
#include "Encriptacion.h"

#include "Funciones.h"
#include "Mensajes.h"
#include "ParametrosAplicacion.h"
#include <platform/os/Identity.h>
#include <platform/os/Secretos.h>

#include <QFileInfo>

namespace qvn {

namespace {

QString PalabraClave()
{
    const QString &clave = ParametrosAplicacion.ClaveEncriptacion;
    return clave.isEmpty() ? TParametrosAplicacion().ClaveEncriptacion : clave;
}

// The key character for the character at 1-based position `posicion`.
char16_t CaracterClave(const QString &clave, int posicion)
{
    // The key starts at its second character: with a key of 4, positions 1 to 5 take indexes 1, 2,
    // 3, 0, 1. The key must not be empty, as its length is the divisor.
    return clave[posicion % clave.size()].unicode();
}

} // namespace

QString EncriptarTextoQVN(const QString &texto, const QString &opciones)
{
    const QString clave = PalabraClave();
    const bool hexadecimal = opciones.contains(QLatin1String("HEX"));
    QString resultado;
    for (int i = 0; i < texto.size(); ++i) {
        const int codigo = texto[i].unicode() ^ CaracterClave(clave, i + 1);
        if (hexadecimal) {
            resultado += QString::number(codigo, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else if (codigo > 999) {
            MensajeAviso(QStringLiteral("El carácter ") + texto[i] +
                         QStringLiteral(" no se puede encriptar. Utilice otro texto."));
            return {};
        } else {
            // The fixed width lets DesencriptarTexto cut the text without separators: code 7 is
            // written 007.
            resultado += QString::number(codigo).rightJustified(3, QLatin1Char('0'));
        }
    }
    return resultado;
}

QString DesencriptarTexto(const QString &texto)
{
    const QString clave = PalabraClave();
    QString resultado;
    // One or two characters left over at the end are ignored. An unreadable group counts as code 0
    // but keeps its place, so the later groups stay aligned with the key.
    for (int grupo = 1; grupo * 3 <= texto.size(); ++grupo) {
        bool ok = false;
        int codigo = texto.mid((grupo - 1) * 3, 3).toInt(&ok);
        if (!ok || codigo < 0)
            codigo = 0;
        resultado += QChar(static_cast<char16_t>(codigo ^ CaracterClave(clave, grupo)));
    }
    return resultado;
}

QString GetMACAddress(const QString &opciones)
{
    return ElegirDireccionMAC(HardwareAddresses(), opciones);
}

QString ElegirDireccionMAC(const QStringList &direcciones, const QString &opciones)
{
    const QString cero = QStringLiteral("00-00-00-00-00-00");
    QString direccion;
    // When there are only zero addresses the last one stays in direccion; an empty list leaves it
    // empty.
    for (const QString &hardware : direcciones) {
        direccion = QString(hardware).replace(QLatin1Char(':'), QLatin1Char('-'));
        if (direccion != cero)
            break;
    }
    if (opciones.contains(QLatin1String("SinSeparadores")))
        return direccion.isEmpty() ? QStringLiteral("000000000000") : direccion.remove(QLatin1Char('-'));
    return direccion;
}

QString GetUNCName(const QString &localPath)
{
    return localPath;
}

QString ArchivoClaveSecretos()
{
    const QString &ini = ParametrosAplicacion.ArchivoINI;
    // DirectorioTrabajo gets no slash added, so it has to end in one itself.
    const QString carpeta =
        ini.isEmpty() ? ParametrosAplicacion.DirectorioTrabajo : QFileInfo(ini).absolutePath() + QLatin1Char('/');
    return carpeta + QStringLiteral("QVNWIN.KEY");
}

QString CifrarSecretoInstalacion(const QString &Texto)
{
    return CifrarSecreto(Texto, ArchivoClaveSecretos());
}

QString DescifrarSecretoInstalacion(const QString &Valor)
{
    return DescifrarSecreto(Valor, ArchivoClaveSecretos());
}

bool CifrarSecretosMemo(QString &Memo, const QStringList &Claves)
{
    bool cambiado = false;
    for (const QString &clave : Claves) {
        const QString valor = ValorParametro(clave, Memo);
        // Without the second test, another call would encrypt the encrypted value again.
        if (valor.isEmpty() || EsSecretoCifrado(valor))
            continue;
        AsignarValorParametro(clave, CifrarSecretoInstalacion(valor), Memo);
        cambiado = true;
    }
    return cambiado;
}

QString DescifrarSecretosMemo(const QString &Memo, const QStringList &Claves)
{
    QString texto = Memo;
    for (const QString &clave : Claves) {
        const QString valor = ValorParametro(clave, texto);
        // A value that cannot be decrypted becomes "", and assigning "" removes the line, so the
        // returned copy lacks that key; Memo itself is untouched.
        if (EsSecretoCifrado(valor))
            AsignarValorParametro(clave, DescifrarSecretoInstalacion(valor), texto);
    }
    return texto;
}

const QStringList &ClavesSecretasTPV()
{
    static const QStringList claves{QStringLiteral("ClaveSecreta"), QStringLiteral("ClaveSHA256")};
    return claves;
}

const QStringList &ClavesSecretasTransportista()
{
    static const QStringList claves{QStringLiteral("ClaveAcceso"), QStringLiteral("ClientSecret"),
                                    QStringLiteral("ClaveAnulacionRecogida")};
    return claves;
}

const QStringList &ClavesSecretasIAG()
{
    static const QStringList claves{QStringLiteral("ChatGPTAPIKey")};
    return claves;
}

} // namespace qvn
