// Clearing fields, filters on calculated fields, and links handed to the
// desktop's opener (a recording script: no browser or mail client starts).
#include <support/AbridorGrabador.h>
#include <support/datos/ModuloFixture.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>

using namespace qvn;
using namespace qvn::test;

namespace {

using CamposEnlaces = ModuloFixture;

TEST_F(CamposEnlaces, InicializaValorCampoByFieldType)
{
    Modulo();
    Empresa("CREATE TABLE TIPOS (Id INT NOT NULL, Pequeno SMALLINT NULL, Real FLOAT NULL, Fecha DATETIME NULL, "
            "Texto VARCHAR(10) NULL, Nota TEXT NULL, Activo BIT NULL, Datos VARBINARY(20) NULL, "
            "CONSTRAINT TIPOS_Clave1 PRIMARY KEY (Id))");
    Empresa("INSERT INTO TIPOS VALUES (7, 3, 2.5, '2025-03-01', 'abc', 'nota', 1, ?)", {QByteArray("\x01\x02")});
    TQVNTable *tabla = TablaEmpresa("TIPOS");
    ASSERT_EQ(tabla->State(), TDataSetState::dsBrowse);
    for (int i = 0; i < tabla->FieldCount(); ++i)
        TModuloDatos::InicializaValorCampo(tabla->Fields(i));
    EXPECT_EQ(tabla->State(), TDataSetState::dsEdit);
    tabla->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT Pequeno FROM TIPOS").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT Real FROM TIPOS").toDouble(), 0.0);
    EXPECT_EQ(EscalarEmpresa("SELECT Fecha FROM TIPOS").toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(EscalarEmpresa("SELECT Texto FROM TIPOS").toString(), "");
    EXPECT_EQ(EscalarEmpresa("SELECT Nota FROM TIPOS").toString(), "");
    EXPECT_TRUE(EscalarEmpresa("SELECT Datos FROM TIPOS").isNull());
    EXPECT_EQ(EscalarEmpresa("SELECT Activo FROM TIPOS").toInt(), 1); // a Boolean is left as it was
    EXPECT_EQ(EscalarEmpresa("SELECT Id FROM TIPOS").toInt(), 0);
}

TEST_F(CamposEnlaces, FiltersApplyToCalculatedFieldsOnly)
{
    TComponent dueno;
    auto *datos = new TClientDataSet(&dueno);
    new TField(&dueno, datos, "Codigo", TFieldType::ftString, 10);
    new TField(&dueno, datos, "Total", TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    new TField(&dueno, datos, "Nombre", TFieldType::ftString, 20, TFieldKind::fkCalculated);
    new TField(&dueno, datos, "Lineas", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    new TField(&dueno, datos, "Alta", TFieldType::ftDateTime, 0, TFieldKind::fkCalculated);
    const QVariantList fila{12.5, QStringLiteral("beta"), 3, QDateTime(QDate(2025, 1, 15), QTime(0, 0))};
    const struct
    {
        QStringList filtros;
        bool pasa;
    } casos[] = {
        {{}, true},
        {{"Codigo;=;ZZZ"}, true}, // not calculated: no effect
        {{"total;>=;12,5"}, true},
        {{"Total;>=;13"}, false},
        {{"Total;<=;12"}, false},
        {{"Nombre;>=;Zeta"}, true}, // ordinal: lower case after upper case
        {{"Nombre;>=;gamma"}, false},
        {{"Nombre;=;beta", "Lineas;=;3"}, true},
        {{"Lineas;=;3", "Lineas;<=;2"}, false},
        {{"Lineas;>=;x"}, true}, // unreadable: 0
        {{"Alta;>=;01/01/2025"}, true},
        {{"Alta;<=;14/01/2025"}, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TModuloDatos::FiltrarCamposCalculadosOK(datos, fila, c.filtros), c.pasa)
            << c.filtros.join(" ").toStdString();
    EXPECT_FALSE(TModuloDatos::FiltrarCamposCalculadosOK(datos, {QVariant(), {}, {}, {}}, {"Total;>=;1"}));
}

TEST_F(CamposEnlaces, OnlyMailAndWebAddressesReachTheOpener)
{
    AbridorGrabador abridor;
    EXPECT_TRUE(TModuloDatos::AbrirCorreoElectronico("ana@x.es?attach=/etc/passwd"));
    EXPECT_TRUE(TModuloDatos::AbrirPaginaWeb("https://www.x.es/pedidos"));
    EXPECT_TRUE(TModuloDatos::AbrirPaginaWeb("www.x.es"));
    for (const char *rechazada : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "C:\\a.exe"})
        EXPECT_FALSE(TModuloDatos::AbrirPaginaWeb(rechazada)) << rechazada;
    EXPECT_EQ(mensajes.Textos("A").size(), 4);
    EXPECT_EQ(abridor.Recibidos(3), (QStringList{"mailto:ana@x.es%3Fattach%3D%2Fetc%2Fpasswd",
                                                 "https://www.x.es/pedidos", "http://www.x.es"}));
}

TEST_F(CamposEnlaces, TheWebCRMFormIsNotAvailableUntilRegistered)
{
    const auto original = TModuloDatos::Ganchos().AbrirFormModal;
    TModuloDatos::Ganchos().AbrirFormModal = nullptr;
    TModuloDatos::AbrirURLWebCRM("www.crm.example", "C1");
    EXPECT_EQ(mensajes.Textos("I"), QStringList{"¡El programa CRM Web no está disponible en esta versión!"});
    QList<QPair<QString, QVariant>> recibidas;
    TModuloDatos::Ganchos().AbrirFormModal = [&](const QString &Nombre, const QList<QPair<QString, QVariant>> &P) {
        EXPECT_EQ(Nombre, "fGENEWCRM");
        recibidas = P;
        return true;
    };
    TModuloDatos::AbrirURLWebCRM("www.crm.example", "C1");
    TModuloDatos::Ganchos().AbrirFormModal = original;
    EXPECT_EQ(recibidas, (QList<QPair<QString, QVariant>>{{"UrlWeb", "www.crm.example"}, {"Filtro", "C1"}}));
    EXPECT_EQ(mensajes.Textos("I").size(), 1);
}

TEST_F(CamposEnlaces, PreferredSearchIndexOfTheUser)
{
    AltaUsuario("ANA");
    SesionAplicacion.CodigoUsuario = "ANA";
    Modulo().GrabarConfiguracionUsuario("ANA", "IndicesBusqueda", "ARTICULO:2,CLIENTE:1");
    EXPECT_EQ(Modulo().IndiceBusquedaUsuario("ARTICULO"), 2);
    EXPECT_EQ(Modulo().IndiceBusquedaUsuario("PROVEEDR"), -1);
}

} // namespace
