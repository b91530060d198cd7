#include "RutinasServicio.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Identity.h>
#include <platform/os/Process.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Registry.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>

#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <cmath>

namespace qvn {

std::function<QString(const QString &, const QString &, bool)> AbrirAsistenteIA = [](const QString &, const QString &,
                                                                                     bool) {
    MensajeAviso(QStringLiteral("El asistente de IA no está disponible en esta instalación."));
    return QString();
};

namespace {

QString ValorEspecificacion(const QString &Nombre, const QString &Especificacion)
{
    return ValorParametro(Nombre, Especificacion);
}

QString Especificacion(const QString &RootKey, const QString &Clave, const QString &NombreValor, const QString &Tipo)
{
    return QStringLiteral("RootKey=") + RootKey + QStringLiteral("\r\nClave=") + Clave +
           QStringLiteral("\r\nNombreValor=") + NombreValor + QStringLiteral("\r\nTipo=") + Tipo;
}

// The field a data-aware control shows; nullopt for any other component.
std::optional<QString> CampoDeControl(TComponent *Componente)
{
    if (auto *c = dynamic_cast<TDBEdit *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBMemo *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBCheckBox *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBComboBox *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBLookupComboBox *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBText *>(Componente))
        return c->DataField();
    if (auto *c = dynamic_cast<TDBImage *>(Componente))
        return c->DataField();
    return std::nullopt;
}

bool CampoOculto(const QString &Campo)
{
    return EsCampoNoVisible(SesionAplicacion.CamposNoVisiblesUsuario, Campo);
}

// A report label is not printed when it shows a hidden field: by its data
// field, its expression or its own name.
void OcultarEtiquetaInforme(TComponent *Etiqueta)
{
    const bool oculta = (ExistePropiedad(Etiqueta, QStringLiteral("DataField")) &&
                         CampoOculto(LeerPropiedad(Etiqueta, QStringLiteral("DataField")).toString())) ||
                        (ExistePropiedad(Etiqueta, QStringLiteral("Expression")) &&
                         CampoOculto(LeerPropiedad(Etiqueta, QStringLiteral("Expression")).toString())) ||
                        CampoOculto(Etiqueta->Name());
    if (oculta)
        AsignarPropiedad(Etiqueta, QStringLiteral("Enabled"), false);
}

} // namespace

QString LeerValorRegistroWindows(const QString &Especificacion)
{
    const std::optional<QString> raiz =
        TRegistry::RootKeyByName(ValorEspecificacion(QStringLiteral("RootKey"), Especificacion));
    if (!raiz)
        throw EConvertError(QStringLiteral("'%1' is not a valid root key")
                                .arg(ValorEspecificacion(QStringLiteral("RootKey"), Especificacion)));
    const QString clave = ValorEspecificacion(QStringLiteral("Clave"), Especificacion);
    const QString nombre = ValorEspecificacion(QStringLiteral("NombreValor"), Especificacion);
    const QString tipo = ValorEspecificacion(QStringLiteral("Tipo"), Especificacion);
    QString resultado;
    try {
        TRegistry registro(*raiz);
        // As the platform's: a key that cannot be opened leaves the root current.
        registro.OpenKey(clave, false);
        if (tipo == u"dword")
            resultado = QString::number(registro.ReadInteger(nombre));
        else if (tipo == u"string")
            resultado = registro.ReadString(nombre);
        else if (tipo == u"binary") {
            const QByteArray datos = registro.ReadBinaryData(nombre);
            resultado = QString::number(datos.isEmpty() ? 0 : static_cast<quint8>(datos.at(0)));
        }
    } catch (const std::exception &error) {
        resultado.clear();
        if (!ValorEspecificacion(QStringLiteral("Opciones"), Especificacion).contains(QLatin1String("Silenciosa")))
            ShowMessageServicio(nombre + QStringLiteral(" en ") + clave + QStringLiteral(",") +
                                QStringLiteral(" presenta el siguiente error: ") + QString::fromUtf8(error.what()));
    }
    return resultado;
}

QString LeerValorRegistro(const QString &RootKey, const QString &Clave, const QString &NombreValor, const QString &Tipo)
{
    return LeerValorRegistroWindows(Especificacion(RootKey, Clave, NombreValor, Tipo));
}

void EscribirValorRegistroWindows(const QString &RootKey, const QString &Clave, const QString &NombreValor,
                                  const QString &Valor, const QString &Tipo)
{
    const std::optional<QString> raiz = TRegistry::RootKeyByName(RootKey);
    if (!raiz)
        return;
    TRegistry registro(*raiz);
    if (!registro.OpenKey(Clave, true)) {
        ShowMessageServicio(QStringLiteral("Error creando la clave ") + Clave +
                            QStringLiteral(" en el registro de Windows."));
        return;
    }
    try {
        if (Tipo == u"dword")
            registro.WriteInteger(NombreValor, Valor.toInt());
        else if (Tipo == u"string")
            registro.WriteString(NombreValor, Valor);
        else if (Tipo == u"binary")
            registro.WriteBinaryData(NombreValor, QByteArray(1, static_cast<char>(Valor.toInt() & 0xFF)));
    } catch (const std::exception &error) {
        ShowMessageServicio(NombreValor + QStringLiteral(" en ") + Clave + QStringLiteral(",") +
                            QStringLiteral(" presenta el siguiente error: ") + QString::fromUtf8(error.what()));
    }
}

void OcultarCamposNoVisiblesUsuario(TComponent *Componente)
{
    if (!Componente || SesionAplicacion.CamposNoVisiblesUsuario.isEmpty())
        return;
    for (int i = 0; i < Componente->ComponentCount(); ++i) {
        TComponent *hijo = Componente->Components(i);
        if (const std::optional<QString> campo = CampoDeControl(hijo)) {
            if (CampoOculto(*campo))
                AsignarPropiedad(hijo, QStringLiteral("Visible"), false);
        } else if (auto *grid = dynamic_cast<TQVNDBGrid *>(hijo)) {
            for (int c = 0; c < grid->Columns().Count(); ++c)
                if (CampoOculto(grid->Columns().Items(c)->FieldName()))
                    grid->Columns().Items(c)->SetVisible(false);
        } else if (hijo->InheritsFrom(QStringLiteral("TQRCustomLabel"))) {
            OcultarEtiquetaInforme(hijo);
        }
    }
}

QString GetNombreEquipo()
{
    return HostName();
}

QString ArchivoAyudaCHM()
{
    const QString original = ParametrosAplicacion.DirectorioAplicacion + QStringLiteral("QVNWIN.CHM");
    const QString carpeta = RunTempFolder();
    if (carpeta.isEmpty())
        return original;
    // A folder of the run's own: no other user can have put a link under this name.
    const QString copia = carpeta + QStringLiteral("/QVNWIN.CHM");
    if (QFileInfo::exists(copia))
        return copia;
    return QFile::copy(original, copia) ? copia : original;
}

void EjecutarProcesoOculto(const QString &Programa, const QString &Parametros)
{
    EjecutarProcesoOculto(Programa, SplitCommandLine(Parametros));
}

bool EjecutarProcesoOculto(const QString &Programa, const QStringList &Argumentos)
{
    QProcess proceso;
    proceso.setProgram(Programa);
    proceso.setArguments(Argumentos);
    proceso.start();
    if (!proceso.waitForStarted()) {
        // The system's numbers: 2 a program that is not there, 5 one that may not run.
        const bool existe = QFileInfo::exists(Programa) || !QStandardPaths::findExecutable(Programa).isEmpty();
        ShowMessageServicio(QStringLiteral("Error de Creación del Proceso: ") + QString::number(existe ? 5 : 2));
        return false;
    }
    // The event loop may see the end first, and a finished program makes waitForFinished answer false.
    while (proceso.state() != QProcess::NotRunning && !proceso.waitForFinished(20))
        Application().ProcessMessages();
    return true;
}

bool CrearArchivoBat(const QString &Archivo, const QString &Texto)
{
    QSaveFile archivo(Archivo);
    QString error;
    if (archivo.open(QIODevice::WriteOnly)) {
        QString lineas = Texto;
        if (!lineas.isEmpty() && !lineas.endsWith(QLatin1Char('\n')))
            lineas += QStringLiteral("\r\n");
        archivo.write(lineas.toLocal8Bit());
        if (!archivo.commit())
            error = archivo.errorString();
    } else {
        error = archivo.errorString();
    }
    Esperar(1000);
    if (error.isEmpty())
        return true;
    ShowMessageServicio(QStringLiteral("Error de Creación del Archivo (.bat). Motivo: ") + error);
    return false;
}

Decimal RedondearImporte(const Decimal &Importe)
{
    return RedondearDecimales(SesionAplicacion.DecimalesMonedaBase, Importe);
}

double RedondearImporte(double Importe)
{
    return std::isfinite(Importe) ? RedondearImporte(DecimalDeDouble(Importe)).ToDouble() : Importe;
}

bool PedirFecha(const QString &Titulo, TDateTime &Fecha)
{
    QString texto;
    try {
        texto = DateToStr(Fecha);
    } catch (const std::exception &) {
        texto.clear();
    }
    const bool silencioso = ServicioMensajes() && ServicioMensajes()->GradoSilencioProceso() == u"Silenciosa";
    for (;;) {
        MensajePedirTexto(Titulo, texto);
        if (EsFechaValida(texto, texto))
            break;
        if (silencioso)
            return false;
    }
    Fecha = StrToDate(texto);
    return true;
}

bool AccesoIAPermitido(const QString &NivelAccesoIA, const QString &Opciones)
{
    if (NivelAccesoIA == u"Ninguno")
        return false;
    return Opciones.contains(QLatin1String("Origen:TQVNDBGrid")) ||
           Opciones.contains(QLatin1String("Origen:TfGENEPREV")) || NivelAccesoIA == u"Total";
}

QString OrigenConsultaIA(const QString &Opciones)
{
    for (const char *origen :
         {"Origen:TQVNDBGrid", "Origen:TfGENEPREV", "Origen:GetTransactSQL(FullAccess)", "Origen:GetTransactSQL"})
        if (Opciones.contains(QLatin1String(origen)))
            return QLatin1String(origen);
    return QStringLiteral("Origen:General");
}

QString ConsultarIA(const QString &ArchivoAdjunto, const QString &Opciones)
{
    if (!AccesoIAPermitido(ParametrosAplicacion.NivelAccesoIA, Opciones)) {
        MensajeInformacion(
            QStringLiteral("Su nivel de acceso a la IA es insuficiente. Póngase en contacto con su Administrador."));
        return {};
    }
    const QString origen = OrigenConsultaIA(Opciones);
    const bool modal = origen != u"Origen:General";
    const QString respuesta = AbrirAsistenteIA(ArchivoAdjunto, origen, modal);
    return modal ? respuesta : QString();
}

} // namespace qvn
