/*
 * Turns a stored statement's parameters into prompts, and the typed texts back into a query ready
 * to run. ParametrosConsulta builds the entries first; the other functions take that vector, most
 * of them together with a list of texts matched by index, so neither may be reordered between
 * calls. The raw box texts go through ValoresParametros, whose result is what the validation and
 * PrepararConsultaParametros take.
 */
#include <genew/informes/ParametrosConsulta.h>

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/informes/SentenciaInforme.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/ADOQuery.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

namespace {

QString SinMarcas(QString Entrada)
{
    for (const QChar Marca : {u'$', u'#', u'&', u'*'})
        Entrada.remove(Marca);
    return Entrada.remove(u'\r').remove(u'\n');
}

QStringList Entradas(const QString &Sentencia, const QString &Opciones)
{
    return TModuloDatos::GetParametrosSentenciaSQL(Sentencia, Opciones)
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString ValorInicial(const QString &Entrada, const QString &ConDefecto)
{
    // A default in brackets wins over the marker: "&Desde(DiaActual)" starts with today's date and
    // "#Cant(5)" with 5, while a plain "#Cant" starts with 0.
    if (ConDefecto.contains(u'(')) {
        const QString Defecto = TextoEntre(ConDefecto, QStringLiteral("("), QStringLiteral(")"));
        return Defecto == QLatin1String("DiaActual") ? DateToStr(Date()) : Defecto;
    }
    if (Entrada.startsWith(u'#'))
        return QStringLiteral("0");
    if (Entrada.startsWith(u'&'))
        return QStringLiteral("1/1/1900");
    return {};
}

} // namespace

std::vector<TParametroConsulta> ParametrosConsulta(const QString &Sentencia)
{
    const QStringList Simples = Entradas(Sentencia, {});
    // Both listings are paired by position; where the second is shorter, the plain entry stands in
    // for the one with its default.
    const QStringList ConDefectos = Entradas(Sentencia, QStringLiteral("ConValoresPorDefecto"));
    std::vector<TParametroConsulta> Parametros;
    for (int i = 0; i < Simples.size(); ++i) {
        TParametroConsulta P;
        P.Entrada = Simples[i];
        P.ConDefecto = ConDefectos.value(i, P.Entrada);
        P.Nombre = SinMarcas(P.Entrada);
        P.Inicial = ValorInicial(P.Entrada, P.ConDefecto);
        P.Oculto = P.Entrada.contains(u'_');
        Parametros.push_back(P);
    }
    return Parametros;
}

int ParametrosVisibles(const std::vector<TParametroConsulta> &Parametros)
{
    return int(std::count_if(Parametros.begin(), Parametros.end(), [](const auto &P) { return !P.Oculto; }));
}

QStringList ValoresParametros(const std::vector<TParametroConsulta> &Parametros, const QStringList &Textos)
{
    QStringList Valores;
    for (size_t i = 0; i < Parametros.size(); ++i) {
        QString Valor = Textos.value(int(i));
        if (Parametros[i].Oculto) {
            // "#Cant_1" has the name "Cant_1", so it looks for a visible "Cant", ignoring case;
            // with no match the entry keeps its own text.
            const QString Origen = Parametros[i].Nombre.section(u'_', 0, 0);
            for (size_t j = 0; j < Parametros.size(); ++j)
                if (!Parametros[j].Oculto && Parametros[j].Nombre.compare(Origen, Qt::CaseInsensitive) == 0) {
                    Valor = Textos.value(int(j));
                    break;
                }
        }
        Valores << Valor;
    }
    return Valores;
}

bool ValidarValoresParametros(const std::vector<TParametroConsulta> &Parametros, const QStringList &Valores,
                              bool ConDefectoEnTitulo)
{
    bool Correctos = true;
    for (size_t i = 0; i < Parametros.size(); ++i) {
        const TParametroConsulta &P = Parametros[i];
        if (P.Oculto)
            continue;
        const QString Titulo = SepararPalabras(ConDefectoEnTitulo ? SinMarcas(P.ConDefecto) : P.Nombre);
        const QString Valor = Valores.value(int(i));
        if (P.Tipo() == u'#') {
            double Numero = 0;
            const bool Entero = TryStrToFloat(Valor, Numero) && std::trunc(Numero) == Numero;
            // The check stands before the && so that it runs, and warns, even after an earlier
            // entry has failed. A value such as 12 goes to the whole-number check; a fraction, or
            // text that is no number, goes to the other.
            Correctos = (Entero ? EsEnteroValido(Valor, Titulo) : EsNumeroValido(Valor, Titulo)) && Correctos;
        } else if (P.Tipo() == u'&') {
            Correctos = EsFechaValida(Valor, Titulo) && Correctos;
        }
    }
    return Correctos;
}

void PrepararConsultaParametros(TADOQuery &Query, const QString &Sentencia,
                                const std::vector<TParametroConsulta> &Parametros, const QStringList &Valores)
{
    // Parameter checking must be on when the text is set, as that is what builds the parameter
    // list the binding fills.
    Query.SetParamCheck(true);
    Query.SetSQL(Sentencia);
    TModuloDatos::AsignaParametrosQuery(&Query, Valores);
    // The lists go into the text after the binding: a typed value can then
    // never be read as a parameter of the statement.
    QString Texto = Query.SQL();
    for (size_t i = 0; i < Parametros.size(); ++i)
        if (Parametros[i].Tipo() == u'*' && !Parametros[i].Oculto)
            Texto =
                ReemplazarParametro(Texto, u':' + Parametros[i].Entrada, ListaEntrecomillada(Valores.value(int(i))));
    // Off again, so that the text with the lists in it is not scanned for parameters and a ":"
    // inside a typed value stays plain text.
    Query.SetParamCheck(false);
    Query.SetSQL(Texto);
}

} // namespace qvn
