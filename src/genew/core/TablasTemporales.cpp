/*
 * Builds table names and the NOMBTTEM statements as plain text, and holds the loop that gives an
 * identity its temporary name. It opens no connection itself: reading and inserting go through the
 * RegistroNombresTemporales passed in, so the loop depends only on what that object answers. A
 * name is looked up first and registered only when it is not found.
 */
#include "TablasTemporales.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/NombreTabla.h>

namespace qvn {

namespace {

// The counter falls within these first 20 characters, so cutting a long form name does not make
// two counters share a table name.
constexpr int LongitudNombreTablaTemporal = 20;

} // namespace

QString NombreTablaReal(const QString &NombreTabla)
{
    return ResolverNombreTabla(NombreTabla).Real();
}

QString NombreTablaOriginal(const QString &NombreTabla)
{
    return ResolverNombreTabla(NombreTabla).Tabla;
}

QString IdentidadTablaTemporal(const QString &DireccionMAC, const QString &NombreFormulario, int NInstancia,
                               int IdProcesoServidor, const QString &CodigoUsuario)
{
    return QStringLiteral("TEMP_") + DireccionMAC + u'_' + NombreFormulario + u'_' + QString::number(NInstancia) +
           u'_' + QString::number(IdProcesoServidor) + u'_' + CodigoUsuario;
}

QString NombreLargoTablaTemporal(int Contador, const QString &NombreFormulario)
{
    // Six is a minimum width: 42 gives "000042", while 1234567 keeps its seven digits.
    return QStringLiteral("TEMP") + QStringLiteral("%1").arg(Contador, 6, 10, QChar(u'0')) + u'_' + NombreFormulario;
}

QString SentenciaBuscarNombreTemporal(const QString &Identidad)
{
    return QStringLiteral("SELECT NombreTablaTemporal FROM NOMBTTEM   WHERE NombreTablaTemporalOrg = ") +
           Entrecomillar(Identidad);
}

QString SentenciaMaximoContadorTemporal()
{
    return QStringLiteral("SELECT MAX(Contador) FROM NOMBTTEM");
}

QString SentenciaRegistrarNombreTemporal(int Contador, const QString &Identidad, const QString &NombreTablaTemporal)
{
    return QStringLiteral("INSERT INTO NOMBTTEM VALUES (") + QString::number(Contador) + QStringLiteral(", ") +
           Entrecomillar(Identidad) + QStringLiteral(", ") + Entrecomillar(NombreTablaTemporal) + u')';
}

QString RegistrarNombreTemporal(RegistroNombresTemporales &Registro, const QString &Identidad,
                                const QString &NombreFormulario, QString &Error)
{
    Error.clear();
    // Each insert is followed by another Buscar, so the name returned is the one read back, and
    // the result of Insertar is not needed. With a limit of 20 there are at most 20 inserts and 21
    // lookups, the last insert being looked up too.
    for (int Intento = 0;; ++Intento) {
        if (const std::optional<QString> Nombre = Registro.Buscar(Identidad))
            return Nombre->left(LongitudNombreTablaTemporal);
        if (Intento == IntentosRegistroNombreTemporal)
            break;
        const int Contador = Registro.MaximoContador() + 1;
        Registro.Insertar(Contador, Identidad, NombreLargoTablaTemporal(Contador, NombreFormulario));
    }
    Error = QStringLiteral("¡No ha sido posible registrar el nombre de la tabla temporal de ") + NombreFormulario +
            QStringLiteral(" en NOMBTTEM!");
    return {};
}

} // namespace qvn
