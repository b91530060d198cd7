// Amounts in Spanish words for printed documents (declared in FuncionesValores.h).
#include "FuncionesValores.h"

#include "Mensajes.h"
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

namespace {

int Digito(const QString &digitos, int i)
{
    return digitos.mid(i, 1).toInt();
}

bool EsEscalaMillones(const QString &escala)
{
    return escala == QLatin1String("Millones");
}

// The words of a whole number below one thousand million, upper case and feminine.
QString EnteroEnLetras(qint64 numero)
{
    const QString digitos = QString::number(numero).rightJustified(9, QLatin1Char('0'));
    const QString millones = digitos.mid(0, 3), miles = digitos.mid(3, 3), unidades = digitos.mid(6, 3);
    QString texto;
    if (millones != QLatin1String("000"))
        texto += GrupoEnLetras(QStringLiteral("Millones"), millones) +
                 (millones == QLatin1String("001") ? QStringLiteral("MILLON ") : QStringLiteral("MILLONES "));
    if (miles != QLatin1String("000"))
        texto += GrupoEnLetras(QStringLiteral("Miles"), miles) + QStringLiteral("MIL ");
    if (unidades != QLatin1String("000"))
        texto += GrupoEnLetras(QStringLiteral("Unidades"), unidades);
    return texto.isEmpty() ? QStringLiteral("CERO ") : texto;
}

} // namespace

QString CentenasEnLetras(const QString &escala, const QString &digitos)
{
    static const char *const raices[] = {"", "", "DOS", "TRES", "CUATRO", "QUINI", "SEIS", "SETE", "OCHO", "NOVE"};
    const int a = Digito(digitos, 0);
    if (a == 1)
        return Digito(digitos, 1) == 0 && Digito(digitos, 2) == 0 ? QStringLiteral("CIEN") : QStringLiteral("CIENTO");
    if (a < 2 || a > 9)
        return {};
    const QString raiz = QString::fromLatin1(raices[a]) + (a == 5 ? QStringLiteral("ENT") : QStringLiteral("CIENT"));
    return raiz + (EsEscalaMillones(escala) ? QStringLiteral("OS") : QStringLiteral("AS"));
}

QString DecenasEnLetras(const QString &escala, const QString &digitos)
{
    static const char *const dieces[] = {"DIEZ",   "ONCE",      "DOCE",       "TRECE",     "CATORCE",
                                         "QUINCE", "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};
    static const char *const veintes[] = {"VEINTE",      "",           "VEINTIDOS",   "VEINTITRES", "VEINTICUATRO",
                                          "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
    static const char *const decenas[] = {"TREINTA", "CUARENTA", "CINCUENTA", "SESENTA",
                                          "SETENTA", "OCHENTA",  "NOVENTA"};
    const int b = Digito(digitos, 1), c = Digito(digitos, 2);
    if (b == 1)
        return QString::fromLatin1(dieces[c]);
    if (b == 2) {
        if (c == 1)
            return EsEscalaMillones(escala) ? QStringLiteral("VEINTIUN") : QStringLiteral("VEINTIUNA");
        return QString::fromLatin1(veintes[c]);
    }
    return b >= 3 && b <= 9 ? QString::fromLatin1(decenas[b - 3]) : QString();
}

QString UnidadesEnLetras(const QString &escala, const QString &digitos)
{
    static const char *const unidades[] = {"", "", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
    const int c = Digito(digitos, 2);
    if (c == 1)
        return EsEscalaMillones(escala) ? QStringLiteral("UN") : QStringLiteral("UNA");
    return QString::fromLatin1(unidades[c]);
}

QString GrupoEnLetras(const QString &escala, const QString &digitos)
{
    const int a = Digito(digitos, 0), b = Digito(digitos, 1), c = Digito(digitos, 2);
    QString texto;
    if (a != 0)
        texto += CentenasEnLetras(escala, digitos) + QLatin1Char(' ');
    if (b != 0)
        texto += DecenasEnLetras(escala, digitos) + QLatin1Char(' ');
    const bool milSolo = digitos == QLatin1String("001") && escala == QLatin1String("Miles");
    if (c != 0 && b != 1 && b != 2 && !milSolo) {
        if (b != 0)
            texto += QStringLiteral("Y ");
        texto += UnidadesEnLetras(escala, digitos) + QLatin1Char(' ');
    }
    return texto;
}

QString NumeroEnLetras(const Decimal &valor, const QString &opciones)
{
    // Rounded to cents first, so 0,999 reads "uno" and not "cero con cien".
    const Decimal centimos = RedondearDecimales(2, valor.Abs());
    if (centimos >= Decimal(1000000000)) {
        MensajeAviso(QStringLiteral("El importe ") + FloatToStr(valor.ToDouble()) +
                     QStringLiteral(" es demasiado grande para escribirlo en letras."));
        return {};
    }
    const qint64 entero = centimos.ToInt64();
    const int fraccion = int(centimos.Units() % 100);
    QString texto;
    if (valor.Sign() < 0 && !centimos.IsZero())
        texto = QStringLiteral("MENOS ");
    texto += EnteroEnLetras(entero);
    if (fraccion != 0)
        texto += QStringLiteral("CON ") + EnteroEnLetras(fraccion);
    if (opciones.toUpper().contains(QLatin1String("FEMENINO")))
        return texto;
    texto = texto.toLower();
    texto.replace(QStringLiteral("cientas"), QStringLiteral("cientos"));
    texto.replace(QStringLiteral("quinientas"), QStringLiteral("quinientos"));
    texto.replace(QStringLiteral("una"), QStringLiteral("uno"));
    // Before "mil" the masculine is "un": veintiun mil, doscientos un mil.
    texto.replace(QStringLiteral("uno mil "), QStringLiteral("un mil "));
    return texto;
}

QString NumeroEnLetras(double valor, const QString &opciones)
{
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e9) {
        MensajeAviso(QStringLiteral("El importe ") + FloatToStr(valor) +
                     QStringLiteral(" es demasiado grande para escribirlo en letras."));
        return {};
    }
    return NumeroEnLetras(DecimalDeDouble(valor), opciones);
}

} // namespace qvn
