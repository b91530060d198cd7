#include "Genediag.h"

#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/GanchosPrograma.h>
#include <platform/os/Clock.h>
#include <platform/os/Paths.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace qvn {

namespace {

const QString TituloDiagnostico = QStringLiteral("Diagnóstico de la Instalación");

bool Activado(const char *Interruptor)
{
    return ValorParametroDef(QString::fromLatin1(Interruptor), ParametrosAplicacion.ConfiguracionDiagnostico,
                             QStringLiteral("SI")) != u"NO";
}

QString ValorINI(const QString &Clave)
{
    return LeerValorArchivoINI(QString(), Clave, QString());
}

// The configured databases, once each; the INI file reads their "·" marks as line breaks.
QStringList BasesDatosConfiguradas()
{
    static const QRegularExpression separador(QStringLiteral("·|\r\n|\n"));
    QStringList bases;
    for (const QString &base : ValorINI(QStringLiteral("BasesDatos")).split(separador, Qt::SkipEmptyParts))
        if (!bases.contains(base.trimmed(), Qt::CaseInsensitive) && !base.trimmed().isEmpty())
            bases << base.trimmed();
    return bases;
}

// The program's own backups are named "dbb_" + database + "_" + time stamp;
// copies made by other tools, database + "_*".
QString LineasCopiasSeguridad()
{
    const QString carpeta = ValorINI(QStringLiteral("UbicacionArchivosCopia"));
    if (carpeta.isEmpty())
        return {};
    const QDateTime ahora = Clock::Now();
    QString lineas;
    for (const QString &base : BasesDatosConfiguradas()) {
        QDateTime ultima(QDate(1899, 12, 30), QTime(0, 0));
        for (const QFileInfo &copia : QDir(PortablePath(carpeta))
                                          .entryInfoList({base + QStringLiteral("_*.bak"),
                                                          QStringLiteral("dbb_") + base + QStringLiteral("_*.bak")},
                                                         QDir::Files))
            ultima = qMax(ultima, copia.lastModified());
        const double dias = ultima.msecsTo(ahora) / 86400000.0;
        if (dias > 1)
            lineas += QStringLiteral("- La base de datos ") + base +
                      QStringLiteral(" no tiene copia de seguridad desde hace ") + QLocale().toString(dias, 'g', 15) +
                      QStringLiteral(" días.") + CRLF;
    }
    return lineas;
}

// The configured databases and the general one that exist in the data folder.
QStringList BasesDatosExistentes()
{
    QStringList bases = BasesDatosConfiguradas();
    const QString general = ParametrosAplicacion.NombreBaseDatosGeneral;
    if (!general.isEmpty() && !bases.contains(general, Qt::CaseInsensitive))
        bases.prepend(general);
    const sql::Engine &motor = sql::Engine::Instance();
    QStringList existentes;
    for (const QString &base : bases)
        if (motor.DatabaseExists(base) && QFileInfo::exists(motor.PathOf(base)))
            existentes << base;
    return existentes;
}

QString LineasIntegridad()
{
    QString lineas;
    for (const QString &base : BasesDatosExistentes()) {
        const QStringList problemas = sql::Engine::Instance().CheckIntegrity(base);
        if (!problemas.isEmpty())
            lineas += QStringLiteral("- La base de datos ") + base +
                      QStringLiteral(" está dañada y debe restaurarse desde una copia de seguridad (") +
                      problemas.first() + QStringLiteral(").") + CRLF;
    }
    return lineas;
}

// The database files (with their journals) and the INI file.
QString LineasPermisos()
{
    QFileInfoList archivos;
    const QString carpeta = sql::Engine::Instance().DataFolder();
    if (!carpeta.isEmpty())
        archivos = QDir(carpeta).entryInfoList({QStringLiteral("*.db"), QStringLiteral("*.db-journal"),
                                                QStringLiteral("*.db-wal"), QStringLiteral("*.db-shm")},
                                               QDir::Files, QDir::Name);
    if (!ParametrosAplicacion.ArchivoINI.isEmpty() && QFileInfo::exists(ParametrosAplicacion.ArchivoINI))
        archivos << QFileInfo(ParametrosAplicacion.ArchivoINI);
    QString lineas;
    for (const QFileInfo &archivo : archivos)
        if (archivo.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther))
            lineas += QStringLiteral("- El archivo ") + archivo.absoluteFilePath() +
                      QStringLiteral(" puede ser leído o modificado por otros usuarios de este equipo. ") +
                      QStringLiteral("Retire el acceso de los demás usuarios a los archivos de datos.") + CRLF;
    return lineas;
}

} // namespace

QString AnomaliasInstalacion(const QString &Opciones)
{
    // The registry values and library registrations of "Configuracion" and
    // "RegistroDLL" have no counterpart on this platform: they find nothing.
    if (!Opciones.contains(QStringLiteral("MotorBaseDatos")))
        return {};
    QString lineas;
    if (Activado("DiagnosticoRealizacionBackupBD"))
        lineas += LineasCopiasSeguridad();
    if (Activado("DiagnosticoAgenteMSSQL"))
        lineas += LineasIntegridad();
    if (Activado("DiagnosticoPswMSSQL"))
        lineas += LineasPermisos();
    if (lineas.isEmpty())
        return {};
    return QStringLiteral("Las siguientes anomalías han sido detectadas en Microsoft SQL Server ") +
           QStringLiteral("y deben ser reconfiguradas manualmente: ") + CRLF + CRLF + lineas;
}

const TMetaClass &TfGENEDIAG::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEDIAG"), &TForm::StaticMetaClass());
    return meta;
}

TfGENEDIAG::TfGENEDIAG(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEDIAG"))
{
    SetCaption(TituloDiagnostico);
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

void TfGENEDIAG::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
}

bool TfGENEDIAG::DiagnosticoInstalacionOK(const QString &Opciones)
{
    const QString texto = AnomaliasInstalacion(Opciones);
    if (texto.isEmpty())
        return true;
    if (GanchosArranque().VisualizarDetalle)
        GanchosArranque().VisualizarDetalle(TituloDiagnostico, texto);
    else
        MensajeAviso(texto);
    return false;
}

bool DiagnosticoInstalacionOK(const QString &Opciones)
{
    TfGENEDIAG *form = TForm::Create<TfGENEDIAG>(nullptr);
    const bool correcta = form->DiagnosticoInstalacionOK(Opciones);
    form->Free();
    return correcta;
}

} // namespace qvn
