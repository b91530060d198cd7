/*
 * Holds a JSON value as a tree and writes it as compact text. A type tag says which of the stored
 * fields counts, and the writer looks at no other. A default value is null, and operator[] or
 * Agregar turns it into an object or a list on first use, so nested bodies can be built without
 * naming their types. ToJSON starts an empty buffer that Escribir fills, calling itself for nested
 * values and TextoJSON for texts and member names.
 */
#include "JSONOrdenado.h"

#include <QRegularExpression>

namespace qvn {

namespace {

// Follows the JSON grammar for numbers: "-0.50" and "1e5" pass, while "01", "+1", ".5" and an
// empty text fail.
bool EsNumeroJSON(const QString &Texto)
{
    static const QRegularExpression numero(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return numero.match(Texto).hasMatch();
}

} // namespace

QByteArray TextoJSON(const QString &Texto)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray salida;
    salida.reserve(Texto.size() + 2);
    salida += '"';
    for (const QChar c : Texto) {
        const char16_t u = c.unicode();
        if (u == u'"')
            salida += "\\\"";
        else if (u == u'\\')
            salida += "\\\\";
        else if (u < 32 || u > 127) {
            salida += "\\u";
            salida += hex[(u >> 12) & 0xF];
            salida += hex[(u >> 8) & 0xF];
            salida += hex[(u >> 4) & 0xF];
            salida += hex[u & 0xF];
        } else
            salida += char(u);
    }
    salida += '"';
    return salida;
}

TJSONOrdenado::TJSONOrdenado(const QString &Texto) : tipo_(TTipo::Texto), texto_(Texto)
{}

// Without this overload a string literal would become a bool, since the language prefers that
// pointer conversion to one through QString.
TJSONOrdenado::TJSONOrdenado(const char *Texto) : tipo_(TTipo::Texto), texto_(QString::fromUtf8(Texto))
{}

TJSONOrdenado::TJSONOrdenado(bool Valor) : tipo_(TTipo::Logico), logico_(Valor)
{}

TJSONOrdenado TJSONOrdenado::Objeto()
{
    TJSONOrdenado v;
    v.tipo_ = TTipo::Objeto;
    return v;
}

TJSONOrdenado TJSONOrdenado::Lista()
{
    TJSONOrdenado v;
    v.tipo_ = TTipo::Lista;
    return v;
}

TJSONOrdenado TJSONOrdenado::Numero(const QString &Texto)
{
    TJSONOrdenado v;
    v.tipo_ = TTipo::Numero;
    v.texto_ = EsNumeroJSON(Texto) ? Texto : QStringLiteral("0");
    return v;
}

TJSONOrdenado TJSONOrdenado::Numero(qint64 Valor)
{
    return Numero(QString::number(Valor));
}

// The search is linear and the reference points into the list, so adding another member may leave
// an earlier reference dangling.
TJSONOrdenado &TJSONOrdenado::operator[](const QString &Nombre)
{
    if (tipo_ == TTipo::Nulo)
        tipo_ = TTipo::Objeto;
    for (auto &[nombre, valor] : miembros_)
        if (nombre == Nombre)
            return valor;
    miembros_.append({Nombre, TJSONOrdenado()});
    return miembros_.last().second;
}

TJSONOrdenado &TJSONOrdenado::Miembro(const QString &Nombre, const TJSONOrdenado &Valor)
{
    TJSONOrdenado &miembro = (*this)[Nombre];
    miembro = Valor;
    return miembro;
}

bool TJSONOrdenado::Contiene(const QString &Nombre) const
{
    for (const auto &miembro : miembros_)
        if (miembro.first == Nombre)
            return true;
    return false;
}

TJSONOrdenado &TJSONOrdenado::Agregar(const TJSONOrdenado &Valor)
{
    if (tipo_ == TTipo::Nulo)
        tipo_ = TTipo::Lista;
    elementos_.append(Valor);
    return elementos_.last();
}

qsizetype TJSONOrdenado::Cantidad() const
{
    return tipo_ == TTipo::Objeto ? miembros_.size() : elementos_.size();
}

QByteArray TJSONOrdenado::ToJSON() const
{
    QByteArray salida;
    Escribir(salida);
    return salida;
}

void TJSONOrdenado::Escribir(QByteArray &Salida) const
{
    switch (tipo_) {
    case TTipo::Nulo:
        Salida += "null";
        break;
    case TTipo::Logico:
        Salida += logico_ ? "true" : "false";
        break;
    case TTipo::Numero:
        // Numero lets only ASCII characters through, so Latin-1 loses nothing.
        Salida += texto_.toLatin1();
        break;
    case TTipo::Texto:
        Salida += TextoJSON(texto_);
        break;
    case TTipo::Lista:
        Salida += '[';
        for (qsizetype i = 0; i < elementos_.size(); ++i) {
            if (i)
                Salida += ',';
            elementos_[i].Escribir(Salida);
        }
        Salida += ']';
        break;
    case TTipo::Objeto:
        Salida += '{';
        for (qsizetype i = 0; i < miembros_.size(); ++i) {
            if (i)
                Salida += ',';
            Salida += TextoJSON(miembros_[i].first);
            Salida += ':';
            miembros_[i].second.Escribir(Salida);
        }
        Salida += '}';
        break;
    }
}

} // namespace qvn
