// The tax clients' JSON bodies built member after member in one expression
// over the program's ordered JSON (TJSONOrdenado, which keeps the members'
// order and escapes the texts): amounts exact with two decimals.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/rtl/JSONOrdenado.h>

namespace qvn {

class TConstructorJSON
{
public:
    static TConstructorJSON Objeto() { return TConstructorJSON(TJSONOrdenado::Objeto()); }
    static TConstructorJSON Lista() { return TConstructorJSON(TJSONOrdenado::Lista()); }

    TConstructorJSON &Texto(const QString &Clave, const QString &Valor) { return miembro(Clave, TJSONOrdenado(Valor)); }
    TConstructorJSON &Importe(const QString &Clave, const Decimal &Valor)
    {
        return miembro(Clave, TJSONOrdenado::Numero(Valor.Rescaled(2).ToString()));
    }
    // A number as it stands.
    TConstructorJSON &Numero(const QString &Clave, const Decimal &Valor)
    {
        return miembro(Clave, TJSONOrdenado::Numero(Valor.ToString()));
    }
    TConstructorJSON &Entero(const QString &Clave, qint64 Valor)
    {
        return miembro(Clave, TJSONOrdenado::Numero(Valor));
    }
    TConstructorJSON &Booleano(const QString &Clave, bool Valor) { return miembro(Clave, TJSONOrdenado(Valor)); }
    TConstructorJSON &Miembro(const QString &Clave, const TConstructorJSON &Valor)
    {
        return miembro(Clave, Valor.json_);
    }
    TConstructorJSON &Elemento(const TConstructorJSON &Valor)
    {
        json_.Agregar(Valor.json_);
        return *this;
    }
    QString ToString() const { return QString::fromUtf8(json_.ToJSON()); }

private:
    explicit TConstructorJSON(TJSONOrdenado Json) : json_(std::move(Json)) {}
    TConstructorJSON &miembro(const QString &Clave, const TJSONOrdenado &Valor)
    {
        json_.Miembro(Clave, Valor);
        return *this;
    }
    TJSONOrdenado json_;
};

} // namespace qvn
