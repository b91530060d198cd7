#include "TablasTemporales.h"

#include "FuncionesValores.h"
#include "ParametrosAplicacion.h"

namespace qvn {

namespace {

constexpr int LongitudNombreTablaTemporal = 20;

} // namespace

QString NombreTablaReal(const QString &NombreTabla)
{
    const QString &NombreBaseDatosGeneral = ParametrosAplicacion.NombreBaseDatosGeneral;
    if (NombreTabla.contains(QStringLiteral("dbo.")))
        return NombreTabla;
    if (EsTablaTemporal(NombreTabla) &&
        (NombreBaseDatosGeneral.contains(u'\\') || NombreBaseDatosGeneral.contains(u':')))
        return NombreTabla;
    return QStringLiteral("dbo.") + NombreTabla;
}

QString NombreTablaOriginal(const QString &NombreTabla)
{
    return NombreTabla.section(u'.', -1);
}

QString IdentidadTablaTemporal(const QString &DireccionMAC, const QString &NombreFormulario, int NInstancia,
                               int IdProcesoServidor, const QString &CodigoUsuario)
{
    return QStringLiteral("TEMP_") + DireccionMAC + u'_' + NombreFormulario + u'_' + QString::number(NInstancia) +
           u'_' + QString::number(IdProcesoServidor) + u'_' + CodigoUsuario;
}

QString NombreLargoTablaTemporal(int Contador, const QString &NombreFormulario)
{
    return QStringLiteral("TEMP") + QStringLiteral("%1").arg(Contador, 6, 10, QChar(u'0')) + u'_' + NombreFormulario;
}

QString RegistrarNombreTemporal(RegistroNombresTemporales &Registro, const QString &Identidad,
                                const QString &NombreFormulario, QString &Error)
{
    Error.clear();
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
