#include "ArranqueMenu.h"

#include <Funciones.h>
#include <FuncionesSistema.h>
#include <Mensajes.h>
#include <ModuloDatos.h>
#include <ParametrosAplicacion.h>

#include <QDir>
#include <thread>

namespace qvn {

TGanchosArranque &GanchosArranque()
{
    static TGanchosArranque ganchos = [] {
        TGanchosArranque g;
        g.VisualizarDetalle = [](const QString &, const QString &Texto) { MensajeInformacion(Texto); };
        return g;
    }();
    return ganchos;
}

bool DiagnosticoArranque(TModuloDatos &Modulo)
{
    if (ParametrosAplicacion.DesactivarDiagnostico ||
        Modulo.LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("DiagnosticoBaseDatosActivado"),
                                        QStringLiteral("NO")) != u"SI")
        return false;
    if (GanchosArranque().DiagnosticoInstalacionOK)
        GanchosArranque().DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos"));
    return true;
}

QStringList ArgumentosMensajeriaInterna(const QString &Parametros)
{
    QStringList argumentos{SesionAplicacion.CodigoUsuario, SesionAplicacion.ClaveAccesoUsuario.isEmpty()
                                                               ? QStringLiteral("Indefinida")
                                                               : QStringLiteral("@0")};
    argumentos.append(SplitCommandLine(Parametros));
    return argumentos;
}

QByteArray EntradaClave(const QString &Clave)
{
    return Clave.toUtf8() + '\n';
}

bool AccesoMensajeriaInterna(const QString &Parametros)
{
    if (!ParametrosAplicacion.MensajeriaInternaActivada)
        return false;
    const QString &clave = SesionAplicacion.ClaveAccesoUsuario;
    return GanchosArranque().IniciarPrograma(ParametrosAplicacion.DirectorioAplicacion + ProgramaMensajeriaInterna,
                                             ArgumentosMensajeriaInterna(Parametros),
                                             clave.isEmpty() ? QByteArray() : EntradaClave(clave)) ==
           StartResult::Started;
}

QString GetParametrosEntrada()
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    return QStringLiteral(" U=") + SesionAplicacion.CodigoUsuario + QStringLiteral(" I=") + P.ParametroArchivoINI +
           QStringLiteral(" T=") + P.ParametroIdioma + QStringLiteral(" P=@0");
}

bool EjecutarProgramaSuite(const QString &Programa)
{
    QDir::setCurrent(ParametrosAplicacion.DirectorioAplicacion);
    const StartResult resultado = GanchosArranque().IniciarPrograma(
        ParametrosAplicacion.DirectorioAplicacion + Programa, SplitCommandLine(GetParametrosEntrada()),
        EntradaClave(ParametrosAplicacion.ParametroClaveAcceso));
    if (resultado != StartResult::Started)
        MensajeAviso(QStringLiteral("¡No ha sido posible ejecutar el programa ") + Programa + QStringLiteral("!"));
    return resultado == StartResult::Started;
}

std::optional<TCalentamientoAsistente> PrepararCalentamientoAsistente(const QString &CfgIAG,
                                                                      const QString &NivelAccesoIA)
{
    if (NivelAccesoIA == u"Ninguno")
        return std::nullopt;
    TCalentamientoAsistente c;
    c.ClaveAPI = ValorParametro(QStringLiteral("ChatGPTAPIKey"), CfgIAG);
    c.Modelo = ValorParametro(QStringLiteral("LangModel"), CfgIAG);
    if (c.ClaveAPI.trimmed().isEmpty())
        return std::nullopt;
    for (const QString &archivo : QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt").split(QLatin1Char(';')))
        c.Archivos.append(archivo.trimmed());
    return c;
}

bool IniciarCalentamientoAsistente(const QString &CfgIAG)
{
    try {
        const std::optional<TCalentamientoAsistente> c =
            PrepararCalentamientoAsistente(CfgIAG, ParametrosAplicacion.NivelAccesoIA);
        const auto calentar = GanchosArranque().WarmUpCoreVectorStore;
        if (!c || !calentar)
            return false;
        std::thread([calentar, c = *c] {
            try {
                calentar(c.ClaveAPI, c.Modelo, c.Archivos);
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (...) {
        return false;
    }
}

void AsignarControlesNoVisibles(TModuloDatos &Modulo)
{
    const QStringList &lista = SesionAplicacion.ListaControlesNoVisibles;
    if (!ParametrosAplicacion.ModoAdministradorActivado || lista.isEmpty())
        return;
    QString ver;
    MensajeConfirmacion(QStringLiteral("¿Desea ver la Lista de Controles No Visibles?"), QStringLiteral("NO"), ver);
    if (ver == u"SI" && GanchosArranque().VisualizarDetalle)
        GanchosArranque().VisualizarDetalle(QStringLiteral("Controles No Visibles"),
                                            lista.join(QStringLiteral("\r\n")));
    QString codigos;
    MensajePedirTexto(QStringLiteral("Introduzca los Códigos de Usuario (separados por coma) a los que desea asignar "
                                     "la lista de Controles No Visibles: "),
                      codigos);
    QString texto;
    for (const QString &entrada : lista)
        texto += entrada + QLatin1Char(',');
    for (const QString &codigo : codigos.split(QLatin1Char(','))) {
        if (codigo.isEmpty())
            break;
        const QString guardada =
            Modulo.LeerConfiguracionUsuario(codigo, QStringLiteral("ControlesNoVisibles"), QString());
        Modulo.GrabarConfiguracionUsuario(codigo, QStringLiteral("ControlesNoVisibles"), guardada + texto);
    }
}

} // namespace qvn
