// The layered terms lookups of the warehouse (a customer's or a supplier's
// terms for an article): the names a caller asks for, a row's column
// whatever the case of its name, and one layer of terms laid over what the
// earlier layers gave.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace qvn::capas {

inline Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// A column of a row whatever the case of its name; invalid when the row has none.
QVariant Columna(const QVariantMap &Fila, const QString &Nombre, bool *Existe = nullptr);

// A row by its columns' names: a map as a row reader gives it, or a statement's values in the order of
// the names every row of that statement shares (a map built per row cost more than the row's read).
struct TFila
{
    TFila() = default;
    TFila(const QVariantMap &Fila) : Mapa(Fila) {}
    TFila(std::shared_ptr<const QStringList> Nombres, QVariantList Valores)
        : Nombres(std::move(Nombres)), Valores(std::move(Valores))
    {}
    bool isEmpty() const { return Nombres ? Valores.isEmpty() : Mapa.isEmpty(); }

    QVariantMap Mapa;
    std::shared_ptr<const QStringList> Nombres;
    QVariantList Valores;
};
QVariant Columna(const TFila &Fila, const QString &Nombre, bool *Existe = nullptr);
// Where Columna finds a name among a row's names: the name as written, else one whatever its case; -1 without one.
qsizetype LugarColumna(const QStringList &Nombres, const QString &Nombre);

// A name asked for, with the key of its Name=Value text after ":" ("ConfiguracionEDI:NumeroLote").
struct TNombre
{
    QString Campo, Clave;
};
// The names of a ";" list up to the first empty one.
QList<TNombre> Nombres(const QString &Campos);
// The value, or the key's value in its Name=Value text when the name has a key.
QVariant ValorConClave(const QVariant &Valor, const QString &Clave);
bool EsTexto(const QVariant &Valor);

// How a layer reads its row.
struct TReglasCapa
{
    // A name this layer never gives.
    QString Omitido;
    // A name the row has no column for ends the layer (else it is skipped).
    bool AusenteTermina = true;
    // A text column beginning with "+" is appended to the element as a new line.
    bool AnexarConMas = false;
    // A discount's value when it is taken even at zero (nothing: the usual rule).
    std::function<std::optional<QVariant>(const QString &Campo)> Descuentos;
};
// Lays the row over the elements: a text not empty, a number present
// (ValorEspecificacionPresente) replaces its element. Nothing for an empty row.
void Superponer(QVariantList &Resultado, const QList<TNombre> &Lista, const TFila &Especificacion,
                const TReglasCapa &Reglas);

} // namespace qvn::capas
