// Texts by language: the Spanish text is the key of its translation in
// TXIDIOMA; pattern keys with numbered placeholders translate texts that
// carry numbers, dates or names.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

TCacheTextosIdioma CacheTextosIdioma;

namespace {

const QString kMarca = QStringLiteral("\\X");

QString Recortado(const QString &Texto)
{
    int inicio = 0, fin = Texto.size();
    while (inicio < fin && Texto[inicio].unicode() <= ' ')
        ++inicio;
    while (fin > inicio && Texto[fin - 1].unicode() <= ' ')
        --fin;
    return Texto.mid(inicio, fin - inicio);
}

// The words of a text, each "." a token of its own.
QStringList Tokens(const QString &Texto)
{
    QStringList tokens;
    for (const QString &palabra : Texto.split(QLatin1Char(' '))) {
        const QStringList partes = palabra.split(QLatin1Char('.'));
        for (int i = 0; i < partes.size(); ++i) {
            if (i > 0)
                tokens.append(QStringLiteral("."));
            if (!partes[i].isEmpty())
                tokens.append(partes[i]);
        }
    }
    return tokens;
}

bool EsEntero(const QString &Texto)
{
    bool ok = false;
    Texto.toLongLong(&ok);
    return ok;
}

QString UnirTokens(const QStringList &Tokens)
{
    QString texto;
    for (const QString &token : Tokens) {
        if (token == u"." && !texto.isEmpty() && texto.endsWith(QLatin1Char(' ')))
            texto.chop(1);
        texto += token;
        if (token != u".")
            texto += QLatin1Char(' ');
    }
    if (texto.endsWith(QLatin1Char(' ')))
        texto.chop(1);
    return texto;
}

} // namespace

bool TCacheTextosIdioma::Contiene(const QString &Texto) const
{
    return valores_.contains(Texto.toLower());
}

QString TCacheTextosIdioma::Valor(const QString &Texto) const
{
    return valores_.value(Texto.toLower());
}

bool TCacheTextosIdioma::EsTraduccion(const QString &Texto) const
{
    return traducciones_.value(Texto) > 0;
}

void TCacheTextosIdioma::Agregar(const QString &Texto, const QString &Traduccion)
{
    // The newest entry of a text wins: a lookup that asked the database
    // (BuscarEnBD) refreshes what the cache answers afterwards.
    orden_.append({Texto, Traduccion});
    valores_.insert(Texto.toLower(), Traduccion);
    ++traducciones_[Traduccion];
}

void TCacheTextosIdioma::Recortar()
{
    if (orden_.size() <= 10000)
        return;
    for (int i = 0; i < 1001; ++i) {
        const auto &[texto, traduccion] = orden_[i];
        if (--traducciones_[traduccion] <= 0)
            traducciones_.remove(traduccion);
    }
    orden_.erase(orden_.begin(), orden_.begin() + 1001);
    valores_.clear();
    for (const auto &[texto, traduccion] : orden_)
        valores_.insert(texto.toLower(), traduccion);
}

void TCacheTextosIdioma::Clear()
{
    orden_.clear();
    valores_.clear();
    traducciones_.clear();
}

QString TModuloDatos::ClausulaIntercalacion() const
{
    QString intercalacion = SesionAplicacion.IntercalacionTXIDIOMA;
    if (intercalacion.isEmpty())
        return {};
    const int as = intercalacion.indexOf(QLatin1String("_AS"));
    if (as >= 0)
        intercalacion.replace(as, 3, QStringLiteral("_AI"));
    return QStringLiteral(" COLLATE ") + intercalacion;
}

QString TModuloDatos::Traduccion(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return bd::Valor(Sentencia, Valores, *Enlace(ConexionDatabaseGeneral)).toString();
    } catch (const sql::SqlError &) {
        return {};
    }
}

QString TModuloDatos::BuscarTraduccion(const QString &Texto, const QString &Idioma, const QString &Opciones)
{
    if (Texto.isEmpty())
        return {};
    if (!CacheTextosIdioma.Contiene(Texto)) {
        if (CacheTextosIdioma.EsTraduccion(Texto))
            return Texto;
    } else if (!Texto.contains(QLatin1Char('=')) && !Opciones.contains(QLatin1String("BuscarEnBD"))) {
        return CacheTextosIdioma.Valor(Texto);
    }
    const QString traduccion =
        Traduccion(QStringLiteral("SELECT TOP 1 Texto FROM TXIDIOMA WHERE Idioma = ? AND ClaveTexto = ?") +
                       ClausulaIntercalacion(),
                   {Idioma, Texto});
    if (!traduccion.isEmpty())
        CacheTextosIdioma.Agregar(Texto, traduccion);
    CacheTextosIdioma.Recortar();
    return traduccion;
}

QString TModuloDatos::TraducirPorPatron(const QString &K, const QString &Idioma)
{
    const QStringList tokens = Tokens(K);
    const QString base = QStringLiteral("SELECT TOP 1 %1 FROM TXIDIOMA WHERE Idioma = ?");
    QString condicion;
    QVariantList valores{Idioma};
    QString clave;
    for (int i = 0; i < tokens.size(); ++i) {
        QString patron = tokens[i];
        if (i == 0)
            patron += QLatin1Char('%');
        else if (i == tokens.size() - 1)
            patron = QLatin1Char('%') + patron;
        else
            patron = QLatin1Char('%') + patron + QLatin1Char('%');
        const QString ampliada = condicion + QStringLiteral(" AND ClaveTexto LIKE ?");
        QVariantList ampliados = valores;
        ampliados.append(patron);
        const QString hallada =
            Traduccion(base.arg(QStringLiteral("ClaveTexto")) + ampliada + ClausulaIntercalacion(), ampliados);
        if (!hallada.isEmpty()) {
            condicion = ampliada;
            valores = ampliados;
            clave = hallada;
        }
    }
    const QStringList tokensClave = Tokens(clave);
    bool conMarcas = false;
    for (const QString &token : tokensClave)
        conMarcas = conMarcas || token.contains(kMarca);
    if (!conMarcas)
        return {};

    // Fixed words are those K shares with the key; the runs between them are the variable parts.
    QList<bool> usadoClave(tokensClave.size(), false);
    QList<bool> fijo(tokens.size(), false);
    for (int i = 0; i < tokens.size(); ++i)
        for (int j = 0; j < tokensClave.size(); ++j)
            if (!usadoClave[j] && tokensClave[j] == tokens[i]) {
                usadoClave[j] = fijo[i] = true;
                break;
            }
    QStringList partes;
    QStringList tramo;
    auto cerrarTramo = [&] {
        const QString parte = UnirTokens(tramo).trimmed();
        if (!parte.isEmpty())
            partes.append(parte);
        tramo.clear();
    };
    for (int i = 0; i < tokens.size(); ++i) {
        if (fijo[i])
            cerrarTramo();
        else
            tramo.append(tokens[i]);
    }
    cerrarTramo();
    for (QString &parte : partes)
        if (!EsEntero(parte) && FechaISODeTexto(parte).isEmpty() && parte != K)
            parte = GetMsgIdiomaRecursivo(parte, {}, Idioma, {});

    QString traduccion = Traduccion(base.arg(QStringLiteral("Texto")) + condicion + ClausulaIntercalacion(), valores);
    traduccion.replace(QStringLiteral("\\ X"), kMarca);
    QStringList resultado = Tokens(traduccion);
    for (int n = 0; n < partes.size(); ++n) {
        const QString marca = kMarca + QString::number(n + 1);
        for (QString &token : resultado)
            if (token.contains(marca)) {
                token = partes[n];
                break;
            }
    }
    return UnirTokens(resultado);
}

QString TModuloDatos::GetMsgIdiomaRecursivo(const QString &ClaveTexto, const QString &Valores, const QString &Idioma,
                                            const QString &Opciones)
{
    QString resultado = ClaveTexto;
    if (ClaveTexto.isEmpty() || ClaveTexto.startsWith(QLatin1String("QR")) ||
        ClaveTexto.startsWith(QLatin1String("LB")))
        return resultado;
    TQVNDatabase *general = Conexion(ConexionDatabaseGeneral);
    if (!general || !general->Connected())
        return resultado;
    const QString idioma = Idioma.isEmpty() ? SesionAplicacion.IdiomaAplicacion : Idioma;
    if (!idioma.isEmpty()) {
        const QString K = Recortado(QString(ClaveTexto).remove(QLatin1Char('&')));
        if (K.size() < 2)
            return ClaveTexto;
        resultado = BuscarTraduccion(K, idioma, Opciones);
        if (resultado.isEmpty())
            resultado = TraducirPorPatron(K, idioma);
        if (resultado.isEmpty()) {
            const QStringList palabras = K.split(QLatin1Char(' '));
            for (int i = 0; i < palabras.size(); ++i) {
                QString traducida = BuscarTraduccion(palabras[i], idioma, Opciones);
                if (traducida.isEmpty())
                    traducida = palabras[i];
                resultado += traducida.left(palabras[i].size());
                if (i + 1 < palabras.size())
                    resultado += QLatin1Char(' ');
            }
        }
        if (resultado.isEmpty())
            resultado = K;
    }
    if (!Valores.isEmpty()) {
        for (const QString &linea :
             QString(Valores).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n')) {
            const int igual = linea.indexOf(QLatin1Char('='));
            if (igual <= 0)
                continue;
            const QString valor = linea.mid(igual + 1);
            QString traducido = idioma.isEmpty() ? QString() : BuscarTraduccion(valor, idioma, Opciones);
            if (traducido.isEmpty())
                traducido = valor;
            resultado.replace(QLatin1Char('$') + linea.left(igual), traducido);
        }
    }
    return resultado;
}

QString TModuloDatos::GetMsgIdioma(const QString &ClaveTexto, const QString &Valores, const QString &Idioma)
{
    const QString resultado = GetMsgIdiomaRecursivo(ClaveTexto, Valores, Idioma, {});
    if (!resultado.isEmpty() && resultado == ClaveTexto && !CacheTextosIdioma.Contiene(ClaveTexto))
        CacheTextosIdioma.Agregar(ClaveTexto, ClaveTexto);
    // A caption with accelerator marks and no translation comes back as its
    // key: cached as untranslatable too, so it is not looked up every time.
    const QString clave = Recortado(QString(ClaveTexto).remove(QLatin1Char('&')));
    if (!resultado.isEmpty() && resultado == clave && clave != ClaveTexto && !CacheTextosIdioma.Contiene(clave))
        CacheTextosIdioma.Agregar(clave, clave);
    return resultado;
}

QString TModuloDatos::GetCamposIdioma(const QString &Campos, const QString &Idioma)
{
    QStringList traducidos;
    for (const QString &titulo : Campos.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        traducidos.append(GetMsgIdioma(titulo, {}, Idioma));
    const QString resultado = traducidos.join(QLatin1Char(';'));
    return resultado.isEmpty() ? Campos : resultado;
}

} // namespace qvn
