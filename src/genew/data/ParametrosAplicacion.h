// The run-time settings every layer reads: the INI keys of the installation
// and of the user with their defaults, and the values the start-up derives
// from the environment and the command line. Yes/no settings are true exactly
// when the INI text is "SI". The start-up fills the object once; later code
// only reads it (tests assign a fresh object to start over).
#pragma once

#include <QString>

namespace qvn {

struct TParametrosAplicacion
{
    // Section "Microsoft SQL Server".
    QString MotorBaseDatos = QStringLiteral("Microsoft SQL Server");
    QString NombreServidorSQL;
    QString AliasBaseDatosGeneral;
    QString NombreBaseDatosGeneral;
    QString AliasBaseDatosModelo;
    QString CodigoUsuarioSQL = QStringLiteral("sa");
    QString ClaveUsuarioSQL;
    QString ProviderMSSQL = QStringLiteral("SQLOLEDB.1");
    QString PathBaseDatosGeneral;
    QString PathBaseDatos;
    QString NombreIntercalacionMSSQL = QStringLiteral("SQL_Latin1_General_Cp1_CI_AI");
    QString NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ UNCOMMITTED");

    // Section "Configuración".
    bool AutenticacionWindows = false;
    QString DirectorioTemporal; // the system's temporary folder, with a trailing "/"
    QString FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
    QString FechaVaciaSQL = QStringLiteral("12/30/1899 00:00:00");
    bool VisualizarLogoEmpresaEnMenu = false;
    bool DesactivarFechaHoraEnListados = false;
    QString NivelCapturaIncidencias = QStringLiteral("Minimo");
    QString TiempoForzarTerminacionAplicacion;
    bool ModoAdministradorActivado = false;
    bool ModoControlesNoVisiblesActivado = false;
    bool RegistroAccesosActivado = false;
    int RegistroAccesoHorizonte = 0;
    bool ResponsabilidadDocumentalActivada = false;
    bool DesactivarIndicesPorUsuarioEnBusquedas = false;
    bool MensajeriaInternaActivada = false;
    bool VisualizacionPreviaActivada = true;
    bool BusquedaClasicaActivada = false;
    QString EnviarIncidenciasAQVN = QStringLiteral("NO");
    bool DesactivarDiagnostico = false;
    bool MonitorizarActividadUsuario = false;
    // The main window's web link: empty or "Por Defecto" for the suite's own
    // address (URLWebSuite), "Ninguna" for none, else the address itself;
    // resolved once the databases are connected.
    QString URLAccesoMenuWebDistribuidor;
    QString URLWebSuite = QStringLiteral("www.zembroerp.example");
    int RetardoGrabacionPDF = 5000; // milliseconds
    QString VinculacionModular = QStringLiteral("VC-VF");
    QString ModoDemo;
    QString PolicyRules;
    QString NivelAccesoIA = QStringLiteral("Ninguno");
    // The word that scrambles passwords and protected keys; its default keeps
    // the texts already stored in INI files and command lines readable.
    QString ClaveEncriptacion = QStringLiteral("qvnpdw");

    // Per user, then general.
    QString AspectoAplicacion;
    QString NotificacionesVersion;
    QString MagnificacionAplicacion = QStringLiteral("Auto");
    QString DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
    QString ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    QString AnularModalidadCoat;
    QString ConfiguracionDiagnostico = QStringLiteral("DiagnosticoConfiguracionRegistro=SI\r\n"
                                                      "DiagnosticoComprobacionDLLs=SI\r\n"
                                                      "DiagnosticoRealizacionBackupBD=SI\r\n"
                                                      "DiagnosticoAgenteMSSQL=SI\r\n"
                                                      "DiagnosticoPswMSSQL=SI");

    // Derived at start-up from the environment and the command line.
    QString DirectorioAplicacion; // with a trailing "/"
    QString DirectorioTrabajo;    // with a trailing "/"
    QString ArchivoINI;
    QString NombreEquipo;
    QString Plataforma;
    int DPIBase = 96;
    int DPIAplicado = 96;
    int DPIAplicacion = 96; // the magnified DPI the forms are scaled to
    QString ModalidadesInterfaz = QStringLiteral("ADO,evo,Coat");
    QString OpcionesMagnificacion = QStringLiteral("Auto,100%,112%,125%,137%,150%,162%,175%,187%,200%");
    QString ParametroUsuario;
    QString ParametroClaveAcceso;
    QString ParametroArchivoINI;
    QString ParametroIdioma;
};

extern TParametrosAplicacion ParametrosAplicacion;

// The empty date of SQL literals for a date format: "30/12/1899 00:00:00"
// exactly for "dd/mm/yyyy", else "12/30/1899 00:00:00".
QString CalcularFechaVaciaSQL(const QString &formatoFechaSQL);
// Sets FormatoFechaSQL (the default when empty) and the FechaVaciaSQL that goes with it.
void AsignarFormatoFechaSQL(const QString &formatoFechaSQL);

} // namespace qvn
