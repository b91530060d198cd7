#include "NombreTabla.h"

#include "ParametrosAplicacion.h"

#include <QStringList>

namespace qvn {

namespace {

bool EsTablaDeLaBaseGeneral(const QString &Tabla)
{
    static const QStringList generales{"EMPRESA", "USUARIO",  "CONFAPLI", "CAMPOUSR", "INCAPLIC", "NOMBTTEM",
                                       "IDIOMA",  "TXIDIOMA", "MENSAJE",  "UDADCALC", "VPART",    "MSESSION"};
    return generales.contains(Tabla);
}

} // namespace

TNombreTabla ResolverNombreTabla(const QString &Nombre)
{
    TNombreTabla n;
    n.Escrito = Nombre;
    const QStringList partes = Nombre.split(u'.');
    n.Tabla = partes.last();
    if (partes.size() == 2)
        n.Propietario = partes[0];
    if (partes.size() >= 3) {
        n.BaseDatos = partes[partes.size() - 3];
        n.Propietario = partes[partes.size() - 2];
    }
    n.Temporal = n.Tabla.left(4).compare(QLatin1String("TEMP"), Qt::CaseInsensitive) == 0 && n.Tabla.size() > 8;
    // An empty alias names no database.
    const QString &alias = ParametrosAplicacion.AliasBaseDatosGeneral;
    n.General = n.BaseDatos.isEmpty() ? EsTablaDeLaBaseGeneral(n.Tabla)
                                      : !alias.isEmpty() && n.BaseDatos.compare(alias, Qt::CaseInsensitive) == 0;
    return n;
}

QString TNombreTabla::SinPropietario() const
{
    return BaseDatos.isEmpty() ? Tabla : Escrito;
}

QString TNombreTabla::Real() const
{
    if (!Propietario.isEmpty() || !BaseDatos.isEmpty())
        return Escrito;
    const QString &general = ParametrosAplicacion.NombreBaseDatosGeneral;
    if (Temporal && (general.contains(u'\\') || general.contains(u':')))
        return Escrito;
    return QStringLiteral("dbo.") + Escrito;
}

} // namespace qvn
