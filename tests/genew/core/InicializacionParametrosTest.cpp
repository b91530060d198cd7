#include <genew/core/InicializacionParametros.h>

#include "ParametrosPrueba.h"
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <support/ImprimirQString.h>
#include <support/TempFolder.h>

#include <QDir>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// An installed tree (bin/ and share/qvnpedidos/DATABASE.TXT) and a working folder.
struct Instalacion
{
    qvn::test::TempFolder raiz;
    Instalacion()
    {
        raiz.Write("share/qvnpedidos/DATABASE.TXT", "A/C/1/Id/ftInteger/0/*/|d");
        raiz.Write("share/qvnpedidos/FORGKEYS.TXT", "*.Codigo|A|");
        raiz.Write("bin/qvnpedidos", "");
        QDir().mkpath(raiz.File("trabajo"));
    }
    EntornoArranque Entorno(const QStringList &argumentos = {}) const
    {
        return {argumentos, raiz.File("bin/qvnpedidos"), raiz.File("trabajo"), "ana", 96};
    }
    QString Ini(const QString &nombre = "QVNWIN.INI") const { return raiz.File("trabajo/" + nombre); }
};

} // namespace

TEST(InicializacionParametros, FirstRunWritesTheInstallationAndInterfaceValuesAndTheSecondReadsThem)
{
    ParametrosPrueba p;
    Instalacion inst;
    const ResultadoInicializacion primera = InicializarParametrosAplicacion("AnularModalidadCoat=NO", inst.Entorno());
    EXPECT_TRUE(primera.Avisos.isEmpty()) << primera.Avisos.join(' ').toStdString();
    EXPECT_TRUE(primera.PrimeraEjecucion);
    EXPECT_EQ(primera.ValoresInstalacion.size(), 4);
    EXPECT_EQ(primera.ArchivosCopiados, QStringList{"FORGKEYS.TXT"});
    EXPECT_EQ(inst.raiz.Read("trabajo/FORGKEYS.TXT"), "*.Codigo|A|");
    EXPECT_EQ(p->ArchivoINI, inst.Ini());
    EXPECT_EQ(p->NombreServidorSQL, QDir(inst.raiz.File("trabajo")).absolutePath());
    EXPECT_EQ(p->AliasBaseDatosGeneral, "QVNGENERAL");
    EXPECT_EQ(p->NombreBaseDatosGeneral, "QVNGENERAL");
    EXPECT_EQ(p->AliasBaseDatosModelo, "QVNMODELO");
    EXPECT_EQ(p->PathBaseDatosGeneral, QDir::cleanPath(inst.raiz.File("share/qvnpedidos")));
    EXPECT_EQ(p->ModalidadInterfazOperativa, "Tabulada");
    EXPECT_EQ(p->AspectoAplicacion, "Donostia");
    EXPECT_EQ(p->AnularModalidadCoat, "NO");
    EXPECT_EQ(LeerValorArchivoINI(inst.Ini(), "Configuración", "ModalidadInterfazOperativa", ""), "Lateral");

    const ResultadoInicializacion segunda = InicializarParametrosAplicacion("AnularModalidadCoat=NO", inst.Entorno());
    EXPECT_FALSE(segunda.PrimeraEjecucion);
    EXPECT_TRUE(segunda.ValoresInstalacion.isEmpty());
    EXPECT_TRUE(segunda.ArchivosCopiados.isEmpty());
    EXPECT_EQ(p->ModalidadInterfazOperativa, "Lateral");
    EXPECT_EQ(p->AliasBaseDatosModelo, "QVNMODELO");
}

TEST(InicializacionParametros, KeysDefaultsAndUserSection)
{
    ParametrosPrueba p;
    Instalacion inst;
    inst.raiz.Write("trabajo/OTRO.INI", QString("[Microsoft SQL Server]\r\n"
                                                "CodigoUsuarioSQL=\r\n"
                                                "PasswordInicioSesion=" +
                                                EncriptarTextoQVN("clave") +
                                                "\r\n"
                                                "NombreIntercalacionMSSQL=\r\n"
                                                "[Configuración]\r\n"
                                                "FormatoFechaSQL=dd/mm/yyyy\r\n"
                                                "RetardoGrabacionPDF=x\r\n"
                                                "RegistroAccesoHorizonte=2\r\n"
                                                "AutenticacionWindows=si\r\n"
                                                "VisualizacionPreviaActivada=NO\r\n"
                                                "ModalidadInterfazOperativa=Clasica\r\n"
                                                "AnularModalidadCoat=NO\r\n"
                                                "AspectoAplicacion=Tema9\r\n"
                                                "[Configuración ana]\r\n"
                                                "ModalidadInterfazOperativa=Lateral\r\n"
                                                "Notificaciones_v26_DeCA=Inicio,Tema\r\n"
                                                "DiagnosticoAgenteMSSQL=NO\r\n")
                                            .toUtf8());
    const ResultadoInicializacion r =
        InicializarParametrosAplicacion("", inst.Entorno({"u=LUIS", "P=" + EncriptarTextoQVN("abc"), "I=OTRO.INI"}));
    EXPECT_TRUE(r.Avisos.isEmpty());
    EXPECT_EQ(p->ArchivoINI, inst.Ini("OTRO.INI"));
    EXPECT_EQ(p->ParametroUsuario, "LUIS");
    EXPECT_EQ(p->ParametroClaveAcceso, "abc");
    EXPECT_EQ(p->CodigoUsuarioSQL, "sa");
    EXPECT_EQ(p->ClaveUsuarioSQL, "clave");
    EXPECT_EQ(p->NombreIntercalacionMSSQL, "SQL_Latin1_General_Cp1_CI_AI");
    EXPECT_EQ(p->FechaVaciaSQL, "30/12/1899 00:00:00");
    EXPECT_EQ(p->RetardoGrabacionPDF, 5000);
    EXPECT_EQ(p->RegistroAccesoHorizonte, 2);
    EXPECT_FALSE(p->AutenticacionWindows) << "only \"SI\" means yes";
    EXPECT_FALSE(p->VisualizacionPreviaActivada);
    EXPECT_EQ(p->ModalidadInterfazOperativa, "Lateral") << "the user's key wins";
    EXPECT_EQ(p->AspectoAplicacion, "Tema9") << "the user has seen the theme notice";
    EXPECT_TRUE(p->ConfiguracionDiagnostico.contains("DiagnosticoAgenteMSSQL=NO\r\nDiagnosticoPswMSSQL=SI"));
    EXPECT_EQ(p->VinculacionModular, "VC-VF");
    EXPECT_EQ(p->NivelAccesoIA, "Ninguno");
}

TEST(InicializacionParametros, TheStyleTheIniNamesIsAppliedOnceTheThemeNoticeWasSeen)
{
    const struct
    {
        const char *general;
        const char *usuario;
        const char *avisos;
        const char *aplicado;
    } casos[] = {
        {"Fusion", "", "", "Donostia"},       // no notices key: the new look
        {"Fusion", "", "Inicio", "Donostia"}, // the theme notice not seen yet
        {"Fusion", "", "Tema", "Fusion"},     // seen: the style stays
        {"Fusion", "", "Inicio,Tema,", "Fusion"},
        {"Tema9", "Tema7", "Tema", "Tema7"}, // the user's key wins
        {"", "", "Tema", "Windows"},
        {"evo", "", "Tema", "Windows"},
        {"Basic", "", "Tema", "Basic"},
        {"Basic", "", "", "Donostia"},
    };
    for (const auto &caso : casos) {
        ParametrosPrueba p;
        Instalacion inst;
        inst.raiz.Write("trabajo/QVNWIN.INI",
                        QByteArray("[Configuración]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=") + caso.general +
                            "\r\n[Configuración ana]\r\nAspectoAplicacion=" + caso.usuario +
                            "\r\nNotificaciones_v26_DeCA=" + caso.avisos + "\r\n");
        const ResultadoInicializacion r = InicializarParametrosAplicacion("", inst.Entorno());
        EXPECT_FALSE(r.PrimeraEjecucion);
        EXPECT_EQ(p->AspectoAplicacion, QString::fromUtf8(caso.aplicado))
            << caso.general << '/' << caso.usuario << '/' << caso.avisos;
    }
}

TEST(InicializacionParametros, TheScramblersKeyWordComesFromTheIniAndReadsTheCommandLineKey)
{
    ParametrosPrueba p;
    Instalacion inst;
    ParametrosAplicacion.ClaveEncriptacion = QStringLiteral("zyxwvu");
    const QString clave = EncriptarTextoQVN("secreto");
    const QString vinculacion = EncriptarTextoQVN("VinculacionModular");
    const QString valor = EncriptarTextoQVN("VC");
    ParametrosAplicacion.ClaveEncriptacion = TParametrosAplicacion().ClaveEncriptacion;
    inst.raiz.Write("trabajo/QVNWIN.INI", ("[Configuración]\r\nAnularModalidadCoat=NO\r\nClaveEncriptacion=zyxwvu\r\n" +
                                           vinculacion + "=" + valor + "\r\n")
                                              .toUtf8());
    InicializarParametrosAplicacion("", inst.Entorno({"U=ANA", "P=" + clave}));
    EXPECT_EQ(p->ClaveEncriptacion, "zyxwvu");
    EXPECT_EQ(p->ParametroClaveAcceso, "secreto");
    EXPECT_EQ(p->VinculacionModular, "VC");

    // Without the key the default word stays.
    ParametrosAplicacion.ClaveEncriptacion = TParametrosAplicacion().ClaveEncriptacion;
    Instalacion otra;
    InicializarParametrosAplicacion("", otra.Entorno({"U=ANA", "P=" + EncriptarTextoQVN("abc")}));
    EXPECT_EQ(p->ClaveEncriptacion, TParametrosAplicacion().ClaveEncriptacion);
    EXPECT_EQ(p->ParametroClaveAcceso, "abc");
}

TEST(InicializacionParametros, AnIniThatCannotBeWrittenSaysWhyAndEndsTheStart)
{
    ParametrosPrueba p;
    Instalacion inst;
    inst.raiz.Write("trabajo/NOCARPETA", "un archivo, no una carpeta");
    const ResultadoInicializacion r =
        InicializarParametrosAplicacion("", inst.Entorno({"I=" + inst.raiz.File("trabajo/NOCARPETA/QVNWIN.INI")}));
    ASSERT_EQ(r.Avisos.size(), 1);
    // The warning names the file and the reason; no defaults are promised, the start ends.
    const QString inicio = "No ha sido posible leer los parámetros del archivo " +
                           inst.raiz.File("trabajo/NOCARPETA/QVNWIN.INI") + " (No se puede grabar el archivo ";
    EXPECT_TRUE(r.Avisos[0].startsWith(inicio)) << r.Avisos[0].toStdString();
    EXPECT_TRUE(r.Avisos[0].endsWith("Compruebe que el archivo se puede leer y escribir; sin él no se puede iniciar "
                                     "la aplicación."));
    EXPECT_FALSE(r.Avisos[0].contains("por defecto"));
    EXPECT_TRUE(r.INIIlegible);
    EXPECT_EQ(p->CodigoUsuarioSQL, "sa");
    EXPECT_EQ(p->NombreIntercalacionMSSQL, "SQL_Latin1_General_Cp1_CI_AI");
}

TEST(InicializacionParametros, MagnificationChoicesCarryTheirDpi)
{
    EXPECT_EQ(OpcionesMagnificacionConDPI("Auto,100%,112%,125%", 96, 96),
              "Auto,100% (96dpi),112% (108dpi),125% (120dpi)");
    EXPECT_EQ(OpcionesMagnificacionConDPI("Auto,100%,112%", 192, 96), "Auto,100% (192dpi),112% (216dpi)");
    EXPECT_EQ(ClaveNotificacionesVersion(), "Notificaciones_v26_DeCA");
}

TEST(InicializacionParametros, MagnificationOfTheRunFromTheChoiceTheWindowSizeOrTheScreenWidth)
{
    const struct
    {
        const char *magnificacion;
        const char *ventana;
        int ancho;
        int dpiAplicado;
        int esperado;
    } casos[] = {
        {"125% (120dpi)", "FullScreen", 1024, 96, 120},
        {"125% (xdpi)", "FullScreen", 1024, 96, 96},
        {"Auto", "SVGA 800x600", 2560, 96, 72},
        {"Auto", "HD 1600x900", 2560, 96, 132},
        {"Auto", "HD", 2560, 96, 96},
        {"Auto", "FullScreen", 2560, 96, 132},
        {"Auto", "FullScreen", 1440, 96, 120},
        {"Auto", "FullScreen", 1280, 96, 108},
        {"Auto", "FullScreen", 1279, 96, 96},
        {"Auto", "FullScreen", 1280, 192, 216},
    };
    for (const auto &c : casos) {
        ParametrosPrueba p;
        p->DPIAplicado = c.dpiAplicado;
        CalcularMagnificacion(QString::fromUtf8(c.magnificacion), QString::fromUtf8(c.ventana), c.ancho);
        EXPECT_EQ(p->DPIAplicacion, c.esperado) << c.magnificacion << ' ' << c.ventana << ' ' << c.ancho;
        EXPECT_EQ(p->DPIBase, c.dpiAplicado);
    }
    ParametrosPrueba sinCoat;
    sinCoat->ModalidadesInterfaz = QStringLiteral("ADO,evo");
    sinCoat->DPIAplicado = 120;
    CalcularMagnificacion(QStringLiteral("Auto"), QStringLiteral("FullScreen"), 2560);
    EXPECT_EQ(sinCoat->DPIAplicacion, 96);
    EXPECT_EQ(sinCoat->DPIBase, 96);
}
