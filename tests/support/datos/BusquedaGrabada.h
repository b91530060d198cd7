// A record search for tests: registered while it lives (the previous one comes
// back after), it records each call as "Tabla=Dato" and answers the chosen
// row's key values Clave, as the dialog does, else the text Elegido (Null when
// both are empty, as a cancelled search).
#pragma once

#include <genew/modulo/BusquedaDatos.h>

#include <QStringList>

namespace qvn::test {

class BusquedaGrabada : public IBusquedaDatos
{
public:
    BusquedaGrabada() : anterior(qvn::BusquedaDatos()) { RegistrarBusquedaDatos(this); }
    ~BusquedaGrabada() override { RegistrarBusquedaDatos(anterior); }
    BusquedaGrabada(const BusquedaGrabada &) = delete;
    BusquedaGrabada &operator=(const BusquedaGrabada &) = delete;

    QStringList Llamadas;
    QString Elegido;
    QStringList Clave;

    QVariant BuscarDato(const QString &NombreTabla, int, const QString &) override
    {
        return Responder(NombreTabla, {});
    }
    QVariant BuscarDatoConOpciones(const QString &NombreTabla, const QString &) override
    {
        return Responder(NombreTabla, {});
    }
    QVariant BuscarDatoFiltrado(const QString &NombreTabla, int, const QString &, const QString &) override
    {
        return Responder(NombreTabla, {});
    }
    QVariant BuscarDatoFiltradoPorDefecto(const QString &NombreTabla, int, const QString &,
                                          const QString &DatoPorDefecto, const QString &) override
    {
        return Responder(NombreTabla, DatoPorDefecto);
    }

private:
    QVariant Responder(const QString &NombreTabla, const QString &Dato)
    {
        Llamadas << NombreTabla + u'=' + Dato;
        if (!Clave.isEmpty())
            return QVariant(QVariantList(Clave.cbegin(), Clave.cend()));
        return Elegido.isEmpty() ? QVariant() : QVariant(Elegido);
    }
    IBusquedaDatos *anterior;
};

} // namespace qvn::test
