#include "ServidorSDHPrueba.h"

#include "ServidorSMTPPrueba.h"

namespace qvn::test {

bool ServidorSDHPrueba::Iniciar(const QString &Certificado, const QString &ClavePrivada, const QString &Carpeta,
                                const QString &CompanyId, const QString &InstallationId)
{
    carpeta_ = Carpeta;
    puerto_ = IniciarStub(proceso_, QStringLiteral("servidor_sdh.py"),
                          {QStringLiteral("--carpeta"), Carpeta, QStringLiteral("--certificado"), Certificado,
                           QStringLiteral("--clave-privada"), ClavePrivada, QStringLiteral("--company-id"), CompanyId,
                           QStringLiteral("--installation-id"), InstallationId});
    return puerto_ > 0;
}

} // namespace qvn::test
