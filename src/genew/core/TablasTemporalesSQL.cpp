/*
 * Joins the naming loop of TablasTemporales to the SQL service. NombreTablaTemporal composes the
 * identity from the workstation, the form, the instance, the stored server session and the user,
 * and RegistroSQL runs the lookups and inserts on the general database. Its statements are silent,
 * so a failure shows up only in the text they return.
 */
#include "TablasTemporalesSQL.h"

#include "ServicioSQL.h"
#include "TablasTemporales.h"
#include <genew/data/Encriptacion.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>

namespace qvn {

namespace {

// Part of every identity: it stays 0 until SetIdProcesoServidor runs, and names asked for before
// and after that call belong to different identities.
int idProcesoServidor = 0;

const QString General = ConexionDatabaseGeneral;

// The workstation part of every identity, read once per process: a module
// names several tables each time it is made, and each name listed the
// machine's network interfaces again.
const QString &DireccionMACEstacion()
{
    static const QString direccion = GetMACAddress(QStringLiteral("SinSeparadores"));
    return direccion;
}

bool EsError(const QString &resultado)
{
    return resultado.startsWith(QLatin1String("Error."));
}

class RegistroSQL : public RegistroNombresTemporales
{
public:
    std::optional<QString> Buscar(const QString &Identidad) override
    {
        const QString nombre =
            EjecutarSentenciaSQL(SentenciaBuscarNombreTemporal(Identidad), General, QStringLiteral("Silenciosa"));
        // A failed read counts as not found, so the error text is never taken for a table name.
        if (nombre.isEmpty() || EsError(nombre))
            return std::nullopt;
        return nombre;
    }
    int MaximoContador() override
    {
        // Empty text (no rows yet) and error text both convert to 0, which makes 1 the next
        // counter tried.
        return EjecutarSentenciaSQL(SentenciaMaximoContadorTemporal(), General, QStringLiteral("Silenciosa")).toInt();
    }
    bool Insertar(int Contador, const QString &Identidad, const QString &NombreTablaTemporal) override
    {
        // An INSERT gives no rows, so any text coming back is an error.
        return EjecutarSentenciaSQL(SentenciaRegistrarNombreTemporal(Contador, Identidad, NombreTablaTemporal), General,
                                    QStringLiteral("Silenciosa"))
            .isEmpty();
    }
};

} // namespace

QString NombreTablaTemporal(const QString &NombreFormulario, int NInstancia, const QString &CodigoUsuario)
{
    RegistroSQL registro;
    QString error;
    const QString nombre = RegistrarNombreTemporal(
        registro,
        IdentidadTablaTemporal(DireccionMACEstacion(), NombreFormulario, NInstancia, idProcesoServidor, CodigoUsuario),
        NombreFormulario, error);
    if (!error.isEmpty())
        MensajeAviso(error);
    return nombre;
}

int IdProcesoServidor()
{
    return idProcesoServidor;
}

void SetIdProcesoServidor(int Id)
{
    idProcesoServidor = Id;
}

} // namespace qvn
