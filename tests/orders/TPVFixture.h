// An order fixture (the order module alone, or the main window) with the
// card-payment gateway's loopback peer over TLS (its CA trusted through the
// program's setting), the gateway configured on it with the merchant's key
// kept encrypted, and the gateway's reply texts.
#pragma once

#include "PedidosFixture.h"

#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/rtl/Textos.h>

#include <support/ServidorSMTPPrueba.h>
#include <support/ServidorTPVPrueba.h>

#include <QDir>

namespace qvn::test {

inline const QString ClaveComercioPrueba = QStringLiteral("sq7HjrUOBfKmC576ILgskD5srU870gJ7");

template <class Base> class ConTPV : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(certificados.Creados());
        this->ArchivoINIPropio();
        ConfiarEnCA(true);
        QDir().mkpath(registro.File(QStringLiteral("peer")));
        ASSERT_TRUE(tpv.Iniciar(ClaveComercioPrueba, certificados.CertificadoServidor, certificados.ClaveServidor,
                                registro.File(QStringLiteral("peer"))));
        Configurar(tpv.Url(), CifrarSecretoInstalacion(ClaveComercioPrueba));
    }
    // Whether the program's setting names the peer's CA.
    void ConfiarEnCA(bool Confiar)
    {
        GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, QStringLiteral("Configuración"),
                              QStringLiteral("ArchivoCAServiciosWeb"), Confiar ? certificados.CA : QString());
    }
    void Configurar(const QString &Url, const QString &Clave, const QString &Caducidad = QStringLiteral("7"))
    {
        this->Empresa("UPDATE PARAPEDI SET CfgTPVVirtual = ?",
                      {QStringLiteral("URLServicioWeb=") + Url + CRLF + QStringLiteral("URLServicioWebConsultas=") +
                       Url + CRLF +
                       QStringLiteral("CodigoComercio=999008881\r\nTerminal=1\r\nMoneda=978\r\nTipoTransaccion=F\r\n") +
                       QStringLiteral("CaducidadEnlace=") + Caducidad + CRLF + QStringLiteral("ClaveSHA256=") + Clave +
                       CRLF + QStringLiteral("CodigoFPago=3")});
    }
    void TextosRespuesta(const QString &Textos)
    {
        this->Empresa("UPDATE PARAPEDI SET ErroresTPVVirtual = ?", {Textos});
    }

    const CertificadosPrueba &certificados = CertificadosCompartidos();
    TempFolder registro;
    ServidorTPVPrueba tpv;
};

using TPVFixture = ConTPV<PedidosFixture>;

} // namespace qvn::test
