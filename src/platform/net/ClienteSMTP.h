// Sending mail through an SMTP server with libcurl. TLS is 1.2 or later and
// always verifies the server and its host name against the system's
// authorities, plus an extra CA file when one is named; STARTTLS, when asked
// for, is required (a server that does not offer it is refused), and implicit
// TLS connects encrypted from the first byte. A login travels only over an
// encrypted session. Nothing of the password reaches an error text.
#pragma once

#include "MensajeCorreo.h"

#include <platform/rtl/Exceptions.h>

namespace qvn {

enum class TSeguridadSMTP
{
    Ninguna,
    STARTTLS,
    TLSImplicito
};

struct TCuentaSMTP
{
    QString Servidor;
    int Puerto = 25;
    TSeguridadSMTP Seguridad = TSeguridadSMTP::Ninguna;
    QString Usuario;
    QString Clave;     // in the clear only for the length of the call
    QString ArchivoCA; // extra trusted authorities (PEM), besides the system's
    int SegundosEspera = 60;
};

// A failed connection, refusal, authentication or transfer.
class ESMTPError : public Exception
{
public:
    using Exception::Exception;
};

// Sends the message to every recipient of its envelope; raises ESMTPError.
void EnviarCorreoSMTP(const TCuentaSMTP &Cuenta, const TMensajeCorreo &Mensaje);

} // namespace qvn
