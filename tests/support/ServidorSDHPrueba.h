// The loopback peer of the invoice-record service (tests/stubs/servidor_sdh.py):
// TLS, the company and installation identifiers it expects, the answers
// scripted as a list before the calls ({"estado", "cuerpo", "retraso"}),
// the requests it recorded ("metodo", "ruta", "cabeceras", "cuerpo") read back.
#pragma once

#include "ServidorTBAIPrueba.h"

namespace qvn::test {

class ServidorSDHPrueba : public ServidorTBAIPrueba
{
public:
    bool Iniciar(const QString &Certificado, const QString &ClavePrivada, const QString &Carpeta,
                 const QString &CompanyId = QStringLiteral("7"),
                 const QString &InstallationId = QStringLiteral("INST-1"));
};

} // namespace qvn::test
