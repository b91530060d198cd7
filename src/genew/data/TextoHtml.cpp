#include "TextoHtml.h"

#include <QHash>
#include <QRegularExpression>

namespace qvn {

namespace {

const QRegularExpression::PatternOptions SinMayusculas =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

const QHash<QString, char16_t> &EntidadesNombradas()
{
    static const QHash<QString, char16_t> entidades{
        {QStringLiteral("amp"), u'&'},      {QStringLiteral("lt"), u'<'},       {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},     {QStringLiteral("apos"), u'\''},    {QStringLiteral("nbsp"), 0x00A0},
        {QStringLiteral("euro"), 0x20AC},   {QStringLiteral("copy"), 0x00A9},   {QStringLiteral("reg"), 0x00AE},
        {QStringLiteral("trade"), 0x2122},  {QStringLiteral("deg"), 0x00B0},    {QStringLiteral("middot"), 0x00B7},
        {QStringLiteral("laquo"), 0x00AB},  {QStringLiteral("raquo"), 0x00BB},  {QStringLiteral("iexcl"), 0x00A1},
        {QStringLiteral("iquest"), 0x00BF}, {QStringLiteral("ordf"), 0x00AA},   {QStringLiteral("ordm"), 0x00BA},
        {QStringLiteral("ndash"), 0x2013},  {QStringLiteral("mdash"), 0x2014},  {QStringLiteral("hellip"), 0x2026},
        {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},  {QStringLiteral("ldquo"), 0x201C},
        {QStringLiteral("rdquo"), 0x201D},  {QStringLiteral("bull"), 0x2022},   {QStringLiteral("aacute"), 0x00E1},
        {QStringLiteral("eacute"), 0x00E9}, {QStringLiteral("iacute"), 0x00ED}, {QStringLiteral("oacute"), 0x00F3},
        {QStringLiteral("uacute"), 0x00FA}, {QStringLiteral("Aacute"), 0x00C1}, {QStringLiteral("Eacute"), 0x00C9},
        {QStringLiteral("Iacute"), 0x00CD}, {QStringLiteral("Oacute"), 0x00D3}, {QStringLiteral("Uacute"), 0x00DA},
        {QStringLiteral("ntilde"), 0x00F1}, {QStringLiteral("Ntilde"), 0x00D1}, {QStringLiteral("uuml"), 0x00FC},
        {QStringLiteral("Uuml"), 0x00DC},   {QStringLiteral("ccedil"), 0x00E7}, {QStringLiteral("Ccedil"), 0x00C7},
        {QStringLiteral("agrave"), 0x00E0}, {QStringLiteral("egrave"), 0x00E8}, {QStringLiteral("ograve"), 0x00F2},
    };
    return entidades;
}

bool EsBlancoOControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

QString DecodificarReferenciaHtml(const QString &Referencia)
{
    if (Referencia.startsWith(u'#')) {
        bool ok = false;
        const bool hexadecimal = Referencia.size() > 1 && (Referencia[1] == u'x' || Referencia[1] == u'X');
        const uint codigo = hexadecimal ? Referencia.mid(2).toUInt(&ok, 16) : Referencia.mid(1).toUInt(&ok, 10);
        if (!ok || codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
            return {};
        const char32_t punto = codigo;
        return QString::fromUcs4(&punto, 1);
    }
    const auto entidad = EntidadesNombradas().constFind(Referencia);
    return entidad == EntidadesNombradas().constEnd() ? QString() : QString(QChar(*entidad));
}

QString HtmlToText(const QString &Html)
{
    static const QRegularExpression saltos(QStringLiteral("<\\s*(br|hr)\\b[^>]*>"), SinMayusculas);
    static const QRegularExpression guiones(QStringLiteral("<\\s*(script|style)\\b[^>]*>.*?<\\s*/\\s*\\1\\s*>"),
                                            SinMayusculas);
    static const QRegularExpression etiquetas(QStringLiteral("<[^>]*>"), SinMayusculas);
    static const QRegularExpression referencias(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    static const QRegularExpression blancos(QStringLiteral("[ \\t]+"));
    static const QRegularExpression lineaEnBlanco(QStringLiteral("(\\n)[ \\t]+(?=\\r?\\n)"));
    static const QRegularExpression muchosSaltos(QStringLiteral("(\\r?\\n){3,}"));

    QString texto = Html;
    texto.replace(saltos, QStringLiteral("\r\n"));
    texto.remove(guiones);
    texto.remove(etiquetas);

    QString decodificado;
    decodificado.reserve(texto.size());
    qsizetype desde = 0;
    for (auto it = referencias.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString caracter = DecodificarReferenciaHtml(m.captured(1));
        decodificado += QStringView(texto).mid(desde, m.capturedStart() - desde);
        decodificado += caracter.isEmpty() ? m.captured(0) : caracter;
        desde = m.capturedEnd();
    }
    decodificado += QStringView(texto).mid(desde);
    texto = decodificado.replace(QChar(0x00A0), u' ');

    texto.replace(blancos, QStringLiteral(" "));
    texto.replace(lineaEnBlanco, QStringLiteral("\\1"));
    texto.replace(muchosSaltos, QStringLiteral("\r\n\r\n"));

    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && EsBlancoOControl(texto[inicio]))
        ++inicio;
    while (fin > inicio && EsBlancoOControl(texto[fin - 1]))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

} // namespace qvn
