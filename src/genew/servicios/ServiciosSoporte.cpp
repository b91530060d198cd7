#include "ServiciosSoporte.h"

#include "ProgramasYPestanas.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/forms/GanchosPrograma.h>

#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace qvn {

TMarcaDictado &MarcaDictado()
{
    static TMarcaDictado marca;
    return marca;
}

void MarcarControlDictado(TControl *Control, const QString &Modo)
{
    TMarcaDictado &m = MarcaDictado();
    if (Modo == u"ON") {
        if (!Control) {
            m.DictadoControlColorGuardado = false;
            m.DictadoControlStyleElementsGuardado = false;
            return;
        }
        QWidget *w = Control->Widget();
        m.DictadoControlStyleElementsOriginal = w->styleSheet();
        m.DictadoControlStyleElementsGuardado = true;
        m.DictadoControlColorOriginal = Control->Color();
        m.DictadoControlColorGuardado = true;
        Control->SetColor(ColorMarcaDictado);
        // A style sheet paints over the palette: the mark has to be one too.
        if (!w->styleSheet().isEmpty() || !qApp->styleSheet().isEmpty())
            w->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorMarcaDictado.name()));
        return;
    }
    if (QWidget *w = m.DictadoControlObjetivo.data()) {
        if (TControl *control = ControlOf(w); control && m.DictadoControlColorGuardado)
            control->SetColor(m.DictadoControlColorOriginal);
        if (m.DictadoControlStyleElementsGuardado)
            w->setStyleSheet(m.DictadoControlStyleElementsOriginal);
    }
    m.DictadoControlColorGuardado = false;
    m.DictadoControlStyleElementsGuardado = false;
    m.DictadoControlObjetivo = nullptr;
}

QStringList ArgumentosEntrada()
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    // The settings file in use, whether the command line named it or the working folder held it.
    const QString ini = P.ArchivoINI.isEmpty() ? P.ParametroArchivoINI : P.ArchivoINI;
    return {QStringLiteral("U=") + SesionAplicacion.CodigoUsuario, QStringLiteral("I=") + ini,
            QStringLiteral("T=") + P.ParametroIdioma};
}

bool ReiniciarAplicacion(const QString &Programa, const QStringList &Argumentos)
{
    QStringList argumentos;
    for (const QString &a : Argumentos)
        if (!a.startsWith(QLatin1String("P="), Qt::CaseInsensitive))
            argumentos.append(a);
    // The new run works in this run's data folder, where its files are.
    if (!ParametrosAplicacion.DirectorioTrabajo.isEmpty())
        QDir::setCurrent(ParametrosAplicacion.DirectorioTrabajo);
    if (GanchosArranque().IniciarPrograma(Programa, argumentos, QByteArray()) != StartResult::Started) {
        MensajeAviso(QStringLiteral("¡No ha sido posible reiniciar la aplicación!"));
        return false;
    }
    if (GanchosArranque().TerminarAplicacion)
        GanchosArranque().TerminarAplicacion();
    return true;
}

void ParametrosFormClose(TForm *AForm)
{
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("Para hacer efectivos los cambios realizados puede ser necesario reiniciar "
                                       "la aplicación. ¿Desea hacerlo ahora?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"SI" && ReiniciarAplicacion(QCoreApplication::applicationFilePath(), ArgumentosEntrada()))
        return;
    if (AForm)
        AForm->Close();
}

void GrabarTablasPendientesForm(TForm *Formulario)
{
    for (int i = 0; Formulario && i < Formulario->ComponentCount(); ++i)
        if (auto *tabla = dynamic_cast<TQVNTable *>(Formulario->Components(i))) {
            const TDataSetState estado = tabla->State();
            if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert ||
                estado == TDataSetState::dsSetKey)
                tabla->Post();
        }
}

QString ImagenAStringBase64(const QString &NombreArchivo)
{
    QFile archivo(NombreArchivo);
    if (!QFileInfo(NombreArchivo).isFile())
        throw EInOutError(QStringLiteral("No se encuentra el archivo: %1").arg(NombreArchivo));
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer el archivo: %1").arg(NombreArchivo));
    const QString texto = QString::fromLatin1(archivo.readAll().toBase64());
    QStringList lineas;
    for (qsizetype i = 0; i < texto.size(); i += 76)
        lineas.append(texto.mid(i, 76));
    return lineas.join(QStringLiteral("\r\n"));
}

int DuracionHint(const QString &Hint)
{
    return int(Hint.size()) * 60;
}

void THintAppEvent::Instalar()
{
    static THintAppEvent *filtro = nullptr;
    if (!filtro && qApp) {
        filtro = new THintAppEvent(qApp);
        qApp->installEventFilter(filtro);
    }
}

bool THintAppEvent::eventFilter(QObject *Objeto, QEvent *Evento)
{
    if (Evento->type() == QEvent::ToolTip)
        if (auto *w = qobject_cast<QWidget *>(Objeto))
            w->setToolTipDuration(DuracionHint(w->toolTip()));
    return false;
}

TDatosFabricante DatosFabricante()
{
    const QString carpeta = CarpetaEstructurasInstalada(QCoreApplication::applicationDirPath());
    const QString archivo = QDir(carpeta).filePath(QStringLiteral("FABRICANTE.INI"));
    const auto leer = [&](const char *Clave) {
        return carpeta.isEmpty()
                   ? QString()
                   : LeerValorArchivoINI(archivo, QStringLiteral("Fabricante"), QString::fromUtf8(Clave), QString());
    };
    return {leer("Nombre"),
            leer("NIF"),
            leer("EMailSoporte"),
            leer("URLFabricante"),
            leer("URLSuite"),
            leer("URLSoporteRemoto"),
            leer("ProgramaSoporteRemoto")};
}

bool AccesoSoporteRemoto(const TDatosFabricante &Datos)
{
    const QString programa = ParametrosAplicacion.DirectorioAplicacion + Datos.ProgramaSoporteRemoto;
    if (!Datos.ProgramaSoporteRemoto.isEmpty() && QFileInfo(programa).isFile())
        return ExecuteWindowsProgram(programa, QStringList(), QStringLiteral("Normal"));
    return TModuloDatos::AbrirPaginaWeb(Datos.URLSoporteRemoto);
}

bool EnviarEMailASoporte(const TDatosFabricante &Datos)
{
    return TModuloDatos::AbrirCorreoElectronico(Datos.EMailSoporte);
}

void AccesoSoporteRemotoClick(TComponent *)
{
    AccesoSoporteRemoto(DatosFabricante());
}

void EnviarEMailASoporte(TComponent *)
{
    EnviarEMailASoporte(DatosFabricante());
}

} // namespace qvn
