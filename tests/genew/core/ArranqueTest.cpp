#include <genew/core/InstalacionInicial.h>
#include <genew/core/MapasServicio.h>
#include <genew/core/ParametrosArranque.h>

#include <support/TempFolder.h>

#include "ImprimirQString.h"
#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qvn;

TEST(LineaComandos, NamedModeKeysInAnyCaseLaterArgumentsWin)
{
    const ParametrosLineaComandos p = LeerLineaComandos({"u=ANA", "P=065066", "I=OTRO.INI", "T=EN", "X=1", "U=LUIS"});
    EXPECT_EQ(p.ParametroUsuario, "LUIS");
    EXPECT_EQ(p.ParametroClaveAccesoEncriptada, "065066");
    EXPECT_EQ(p.ParametroArchivoINI, "OTRO.INI");
    EXPECT_EQ(p.ParametroIdioma, "EN");
}

TEST(LineaComandos, PositionalModeReadsTheSecondAndThirdArguments)
{
    const struct
    {
        QStringList argumentos;
        const char *usuario;
        const char *clave;
    } casos[] = {
        {{}, "", ""},
        {{"ANA"}, "", ""},
        {{"X", "ANA", "065066"}, "ANA", "065066"},
        {{"X", "ANA"}, "ANA", ""},
    };
    for (const auto &c : casos) {
        const ParametrosLineaComandos p = LeerLineaComandos(c.argumentos);
        EXPECT_EQ(p.ParametroUsuario, c.usuario) << c.argumentos.join(' ').toStdString();
        EXPECT_EQ(p.ParametroClaveAccesoEncriptada, c.clave);
        EXPECT_TRUE(p.ParametroArchivoINI.isEmpty());
    }
}

TEST(LineaComandos, KeyFromADescriptorNeverOnTheCommandLine)
{
    const struct
    {
        QStringList argumentos;
        int descriptor;
        const char *clave;
    } casos[] = {
        {{"U=ANA", "P=@0"}, 0, ""},    {{"U=ANA", "P=@7"}, 7, ""},
        {{"X", "ANA", "@3"}, 3, ""},   {{"U=ANA", "P=@3", "P=065066"}, -1, "065066"},
        {{"U=ANA", "P=@x"}, -1, "@x"},
    };
    for (const auto &c : casos) {
        const ParametrosLineaComandos p = LeerLineaComandos(c.argumentos);
        EXPECT_EQ(p.ParametroDescriptorClave, c.descriptor) << c.argumentos.join(' ').toStdString();
        EXPECT_EQ(p.ParametroClaveAccesoEncriptada, c.clave);
    }

    // The first line of what the descriptor holds, and the descriptor is closed.
    for (const auto &[escrito, clave] : {std::pair<QByteArray, QString>{"s3creta\nresto", "s3creta"},
                                         {"con espacio\r\n", "con espacio"},
                                         {"sin salto", "sin salto"},
                                         {"", ""},
                                         {"año", "año"}}) {
        int extremos[2];
        ASSERT_EQ(::pipe(extremos), 0);
        ASSERT_EQ(::write(extremos[1], escrito.constData(), escrito.size()), escrito.size());
        ::close(extremos[1]);
        EXPECT_EQ(LeerClaveDescriptor(extremos[0]), clave);
        EXPECT_EQ(::fcntl(extremos[0], F_GETFD), -1) << "left open";
    }
}

TEST(LineaComandos, IniPathRules)
{
    EXPECT_EQ(RutaArchivoINI("", "/trabajo"), "/trabajo/QVNWIN.INI");
    EXPECT_EQ(RutaArchivoINI("OTRO.INI", "/trabajo"), "/trabajo/OTRO.INI");
    EXPECT_EQ(RutaArchivoINI("/cfg/OTRO.INI", "/trabajo"), "/cfg/OTRO.INI");
    EXPECT_EQ(RutaArchivoINI("C:\\CFG\\OTRO.INI", "/trabajo"), "C:\\CFG\\OTRO.INI");
}

TEST(MapasServicio, DrillDownLines)
{
    const MapaClavesForaneas m = CargarClavesForaneas({"PEDIDO.Cliente|CLIENTE|", "*.Articulo|ARTICULO,ARTICULOS|a,b",
                                                       "", "sin barra", "ALBARAN.Cliente|CLIENTE|fMAEMCLIE"});
    EXPECT_EQ(m.ClavesForaneas, QStringList({"PEDIDO.Cliente=CLIENTE", "*.Articulo=ARTICULO", "*.Articulo=ARTICULOS",
                                             "ALBARAN.Cliente=CLIENTE"}));
    EXPECT_EQ(m.OpcionesClavesForaneas,
              QStringList({"*.Articulo=a", "ARTICULO=a", "ARTICULOS=b", "ALBARAN.Cliente=fMAEMCLIE"}));
    // A table without its own extra takes the whole extras text.
    EXPECT_EQ(CargarClavesForaneas({"T.F|A,B|x"}).OpcionesClavesForaneas, QStringList({"A=x", "B=x"}));
}

TEST(MapasServicio, HelpTopicLines)
{
    EXPECT_EQ(EntradasMapaAyuda({"#define Dozazaz_az_Edovari 10", "", "#define solo"}),
              QStringList{"Dozazaz az Edovari=10"});
}

TEST(MapasServicio, InstalledMapsParseAndTheSpecialFileAddsEntries)
{
    qvn::test::TempFolder carpeta;
    carpeta.Write("FORGKEYS.TXT", "PEDIDO.Cliente|CLIENTE|\r\n");
    carpeta.Write("FORGKEYS.ESP", "PEDIDO.Serie|SERIE|\r\n");
    EXPECT_EQ(CargarClavesForaneasDeCarpeta(carpeta.Path()).ClavesForaneas,
              QStringList({"PEDIDO.Cliente=CLIENTE", "PEDIDO.Serie=SERIE"}));
    EXPECT_TRUE(CargarClavesForaneasDeCarpeta(carpeta.File("nada")).ClavesForaneas.isEmpty());
}

TEST(InstalacionInicial, FirstRunWritesConnectionAndInterfaceValuesOnlyWhereEmpty)
{
    QMap<QString, QString> ini{{"Microsoft SQL Server/AliasBaseDatosModelo", "MIMODELO"}};
    const auto leer = [&](const QString &s, const QString &k) { return ini.value(s + '/' + k); };
    const auto grabar = [&](const ValorINI &v) { ini[v.Seccion + '/' + v.Clave] = v.Valor; };
    EXPECT_EQ(
        CompletarValoresINI(ValoresInstalacionInicial("/datos/QVNWIN.INI", "/opt/qvn/share/qvnpedidos"), leer, grabar),
        3);
    EXPECT_EQ(ini.value("Microsoft SQL Server/NombreServidorSQL"), "/datos");
    EXPECT_EQ(ini.value("Microsoft SQL Server/AliasBaseDatosGeneral"), "QVNGENERAL");
    EXPECT_EQ(ini.value("Microsoft SQL Server/AliasBaseDatosModelo"), "MIMODELO");
    EXPECT_EQ(ini.value("Microsoft SQL Server/PathBaseDatosGeneral"), "/opt/qvn/share/qvnpedidos");
    EXPECT_EQ(CompletarValoresINI(ValoresInterfazPrimeraEjecucion(), leer, grabar), 5);
    EXPECT_EQ(ini.value("Configuración/ModalidadInterfazOperativa"), "Lateral");
    EXPECT_EQ(ini.value("Configuración/AspectoAplicacion"), "Donostia");
    EXPECT_EQ(CompletarValoresINI(ValoresInterfazPrimeraEjecucion(), leer, grabar), 0) << "second run";
}

TEST(InstalacionInicial, StructureFolderIsFoundBesideTheProgram)
{
    qvn::test::TempFolder raiz;
    raiz.Write("share/qvnpedidos/DATABASE.TXT", "A/C/1/Id/ftInteger/0/*/|d");
    QDir().mkpath(raiz.File("bin"));
    QDir().mkpath(raiz.File("src/app"));
    EXPECT_EQ(CarpetaEstructurasInstalada(raiz.File("bin")), QDir::cleanPath(raiz.File("share/qvnpedidos")));
    EXPECT_EQ(CarpetaEstructurasInstalada(raiz.File("src/app")), QDir::cleanPath(raiz.File("share/qvnpedidos")));
    QDir().mkpath(raiz.File("otro/a/b"));
    EXPECT_EQ(CarpetaEstructurasInstalada(raiz.File("otro/a/b")), "");
}
