// Physical and plain table names, and the names of temporary tables: a long
// identity (workstation, form, instance, server session, user) is registered
// once in NOMBTTEM of the general database under a counter, and the table is
// named after the counter, e.g. TEMP000042_fPEDILCNF. The statements on
// NOMBTTEM run through a RegistroNombresTemporales that the caller gives.
#pragma once

#include <QString>
#include <optional>

namespace qvn {

// The physical and the plain name of a resolved name (TNombreTabla::Real, Tabla).
QString NombreTablaReal(const QString &NombreTabla);
QString NombreTablaOriginal(const QString &NombreTabla);

// "TEMP_" + MAC + "_" + form + "_" + instance + "_" + server process + "_" + user.
QString IdentidadTablaTemporal(const QString &DireccionMAC, const QString &NombreFormulario, int NInstancia,
                               int IdProcesoServidor, const QString &CodigoUsuario);

// "TEMP" + the counter with at least six digits + "_" + form: the name stored
// in NOMBTTEM; the table itself uses its first 20 characters.
QString NombreLargoTablaTemporal(int Contador, const QString &NombreFormulario);

// The rows of NOMBTTEM (Contador, NombreTablaTemporalOrg, NombreTablaTemporal).
class RegistroNombresTemporales
{
public:
    virtual ~RegistroNombresTemporales() = default;
    // The short name registered for the identity, if any.
    virtual std::optional<QString> Buscar(const QString &Identidad) = 0;
    // The highest counter (0 when the table is empty).
    virtual int MaximoContador() = 0;
    // Inserts a row; false when it failed (another user took the counter, ...).
    virtual bool Insertar(int Contador, const QString &Identidad, const QString &NombreTablaTemporal) = 0;
};

// The statements on NOMBTTEM of the general database, values quoted.
QString SentenciaBuscarNombreTemporal(const QString &Identidad);
QString SentenciaMaximoContadorTemporal();
QString SentenciaRegistrarNombreTemporal(int Contador, const QString &Identidad, const QString &NombreTablaTemporal);

// How many registrations are tried before giving up.
constexpr int IntentosRegistroNombreTemporal = 20;

// The table name of an identity: found in NOMBTTEM, or registered under the
// next counter. A race for a counter is lost by one insert, which then tries
// the next one. Empty with Error set when no name could be registered.
QString RegistrarNombreTemporal(RegistroNombresTemporales &Registro, const QString &Identidad,
                                const QString &NombreFormulario, QString &Error);

} // namespace qvn
