#include "ReferenciasDocumento.h"

#include <QStringList>

namespace qvn {

namespace {

using namespace Qt::StringLiterals;

const QLatin1StringView Prefijos[] = {"OF:"_L1, "II:"_L1, "OT:"_L1, "UC:"_L1, "UE:"_L1, "UI:"_L1,
                                      "PP:"_L1, "RE:"_L1, "PC:"_L1, "AL:"_L1, "OE:"_L1, "RU:"_L1};

bool ContieneReferencia(const QString &Texto, QLatin1StringView Prefijo)
{
    return Texto.contains(Prefijo, Qt::CaseSensitive);
}

// The piece between the separator's first occurrence and its next one.
QString TrasSeparador(const QString &Texto, QChar Separador)
{
    const qsizetype desde = Texto.indexOf(Separador);
    return desde < 0 ? QString() : Texto.mid(desde + 1).section(Separador, 0, 0);
}

// The number that follows the first of the prefixes the text holds, up to the next "/".
QString NumeroTrasPrefijo(const QString &Texto, std::initializer_list<QLatin1StringView> Lista)
{
    qsizetype posicion = -1;
    for (QLatin1StringView prefijo : Lista) {
        const qsizetype p = Texto.indexOf(prefijo);
        if (p >= 0 && (posicion < 0 || p < posicion))
            posicion = p;
    }
    if (posicion < 0)
        return {};
    return Texto.mid(posicion + 3).section(u'/', 0, 0);
}

} // namespace

bool EsReferenciaOF(const QString &Texto)
{
    return ContieneReferencia(Texto, "OF:"_L1);
}

bool EsReferenciaPP(const QString &Texto)
{
    return ContieneReferencia(Texto, "PP:"_L1);
}

bool EsReferenciaII(const QString &Texto)
{
    return ContieneReferencia(Texto, "II:"_L1);
}

bool EsReferenciaOT(const QString &Texto)
{
    return ContieneReferencia(Texto, "OT:"_L1);
}

bool EsReferenciaUC(const QString &Texto)
{
    return ContieneReferencia(Texto, "UC:"_L1);
}

bool EsReferenciaUE(const QString &Texto)
{
    return ContieneReferencia(Texto, "UE:"_L1);
}

bool EsReferenciaRU(const QString &Texto)
{
    return ContieneReferencia(Texto, "RU:"_L1);
}

bool EsCodigoSinPrefijo(const QString &Texto)
{
    if (Texto.isEmpty())
        return false;
    for (QLatin1StringView prefijo : Prefijos)
        if (ContieneReferencia(Texto, prefijo))
            return false;
    return true;
}

QString ParteReferenciaDocumento(const QString &Parte, const QString &Referencia)
{
    QString referencia = Referencia;
    if (referencia.contains(u',')) {
        const int cual = Parte == u"PP" || Parte == u"LPP" ? 0 : 1;
        referencia = referencia.section(u',', cual, cual);
    }
    if (Parte.compare(u"Doc", Qt::CaseInsensitive) == 0) {
        const QString documento = referencia.section(u'/', 0, 0);
        return documento.contains(u':') ? documento.section(u':', 1, 1) : documento;
    }
    if (Parte.compare(u"Lin", Qt::CaseInsensitive) == 0 || Parte == u"LPP")
        return TrasSeparador(referencia, u'/');
    for (QLatin1StringView propio : {"OF:"_L1, "OE:"_L1, "PP:"_L1, "RE:"_L1, "II:"_L1, "PC:"_L1, "AL:"_L1})
        if (Parte == propio.chopped(1))
            return NumeroTrasPrefijo(referencia, {propio});
    if (Parte == u"SEC" || Parte == u"LEX") {
        const qsizetype p = referencia.indexOf(Parte == u"SEC" ? "OF:"_L1 : "OE:"_L1);
        return p < 0 ? QString() : TrasSeparador(referencia.mid(p), u'/');
    }
    if (Parte == u"OT")
        return NumeroTrasPrefijo(referencia, {"OT:"_L1, "UC:"_L1, "UE:"_L1, "UI:"_L1});
    for (QLatin1StringView unidad : {"UC"_L1, "UE"_L1, "UI"_L1})
        if (Parte == unidad) {
            if (!referencia.contains(Parte + u':'))
                return {};
            const qsizetype barra = referencia.indexOf(u'/');
            return barra < 0 ? QString() : referencia.mid(barra + 1);
        }
    return {};
}

} // namespace qvn
