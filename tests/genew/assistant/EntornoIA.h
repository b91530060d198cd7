// What the assistant's tests share: the loopback service (and geocoder)
// with its key, the client's addresses and cache folder pointed at this
// test's own folders, and the indexing poll's waits recorded instead of slept.
// Base is the fixture it adds them to (a data folder with its module, for
// the tests that read the general parameters).
#pragma once

#include <support/ServidorIAPrueba.h>
#include <support/TempFolder.h>

#include <genew/assistant/OpenAIClient.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <gtest/gtest.h>

namespace qvn::test {

template <class Base = ::testing::Test> class EntornoIA : public Base
{
protected:
    static inline const QString Clave = QStringLiteral("sk-prueba-0123456789");

    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path(), Clave));
        qputenv("QVN_URL_SERVICIO_IA", servidor.Url().toUtf8());
        qputenv("QVN_URL_GEOCODIFICACION_IA", servidor.Url().toUtf8());
        qputenv("XDG_CONFIG_HOME", configuracion.Path().toUtf8());
        TOpenAIClient::Sleep() = [this](int Milisegundos) { esperas.append(Milisegundos); };
    }
    void TearDown() override
    {
        qunsetenv("QVN_URL_SERVICIO_IA");
        qunsetenv("QVN_URL_GEOCODIFICACION_IA");
        qunsetenv("XDG_CONFIG_HOME");
        Base::TearDown();
    }

    // The JSON body of a recorded request.
    static QJsonObject Cuerpo(const QJsonObject &Peticion)
    {
        return Peticion.value(QStringLiteral("cuerpo")).toObject();
    }
    static QJsonObject Respuesta(int Estado, const QJsonValue &Cuerpo)
    {
        return {{QStringLiteral("estado"), Estado}, {QStringLiteral("cuerpo"), Cuerpo}};
    }
    QStringList Rutas(const QString &Prefijo = {}) const
    {
        QStringList rutas;
        for (const QJsonObject &p : servidor.PeticionesA(Prefijo))
            rutas << p.value(QStringLiteral("metodo")).toString() + u' ' + p.value(QStringLiteral("ruta")).toString();
        return rutas;
    }

    TempFolder registros;
    TempFolder configuracion;
    TempFolder archivos;
    ServidorIAPrueba servidor;
    QList<int> esperas;
};

} // namespace qvn::test
