// JSON bodies of the outside services, written in the order their members
// were given (QJsonDocument sorts them, and several services read the
// members in their documented order). Every character below 32 or above 127
// is written as "\u" and four hexadecimal digits of its UTF-16 unit, so the
// body is plain ASCII whatever the peer's decoding. Numbers keep the text
// they were given, so no amount passes through a double.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

class TJSONOrdenado
{
public:
    enum class TTipo
    {
        Nulo,
        Logico,
        Numero,
        Texto,
        Lista,
        Objeto
    };

    TJSONOrdenado() = default;
    TJSONOrdenado(const QString &Texto);
    TJSONOrdenado(const char *Texto);
    TJSONOrdenado(bool Valor);
    static TJSONOrdenado Objeto();
    static TJSONOrdenado Lista();
    // A number written as it stands ("12.50"); an empty or non-numeric text is written 0.
    static TJSONOrdenado Numero(const QString &Texto);
    static TJSONOrdenado Numero(qint64 Valor);

    TTipo Tipo() const { return tipo_; }
    // The member of that name, added last when the object does not hold it
    // (a null value becomes an object first).
    TJSONOrdenado &operator[](const QString &Nombre);
    // Adds a member at the end (a member of that name already there is replaced in place).
    TJSONOrdenado &Miembro(const QString &Nombre, const TJSONOrdenado &Valor);
    bool Contiene(const QString &Nombre) const;
    // Appends an element to a list (a null value becomes a list first); returns it.
    TJSONOrdenado &Agregar(const TJSONOrdenado &Valor);
    qsizetype Cantidad() const;
    const QList<QPair<QString, TJSONOrdenado>> &Miembros() const { return miembros_; }
    const QList<TJSONOrdenado> &Elementos() const { return elementos_; }

    // The compact JSON text.
    QByteArray ToJSON() const;

private:
    void Escribir(QByteArray &Salida) const;

    TTipo tipo_ = TTipo::Nulo;
    bool logico_ = false;
    QString texto_; // a text, or a number's digits
    QList<QPair<QString, TJSONOrdenado>> miembros_;
    QList<TJSONOrdenado> elementos_;
};

// A text as a JSON string literal, quotes included, escaped as above.
QByteArray TextoJSON(const QString &Texto);

} // namespace qvn
