// Closing the company's forms before a company change: which forms go and
// which survive, and the data modules.
#include <genew/forms/MarcoFormularios.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/TDataModule.h>
#include <platform/ui/Application.h>

#include <QPointer>
#include <gtest/gtest.h>

using namespace qvn;

TEST(CierraFormsAplicacion, CompanyBoundFormsAndDataModulesGoTheSharedFormsStay)
{
    TApplicationRegistry &aplicacion = TApplicationRegistry::Instance();
    TForm *principal = TForm::Create<TForm>(&aplicacion, QStringLiteral("fPEDIMENU"));
    Application().SetMainForm(principal);
    auto crear = [&](const char *nombre) { return QPointer<TForm>(TForm::Create<TForm>(&aplicacion, nombre)); };
    const QPointer<TForm> parametros = crear("fGENEPARA");
    const QPointer<TForm> parametros2 = crear("fGENEPARA");
    const QPointer<TForm> busqueda = crear("fGENEBUSQ");
    const QPointer<TForm> mensajes = crear("fGENEMENS");
    const QPointer<TForm> consultas = crear("fGENECSQL");
    const QPointer<TForm> clientes = crear("fFACTCLIE");
    ASSERT_EQ(parametros2->Name(), QStringLiteral("fGENEPARA_1"));
    auto *modulo = new TDataModule(&aplicacion);
    modulo->SetName(QStringLiteral("MDPedidos"));

    EXPECT_TRUE(CierraFormsAplicacion());
    EXPECT_FALSE(parametros);
    EXPECT_FALSE(parametros2);
    EXPECT_FALSE(consultas);
    EXPECT_FALSE(clientes);
    EXPECT_TRUE(busqueda);
    EXPECT_TRUE(mensajes);
    EXPECT_EQ(aplicacion.FindComponent(QStringLiteral("MDPedidos")), nullptr);
    EXPECT_EQ(aplicacion.FindComponent(QStringLiteral("fPEDIMENU")), principal);

    // A form that refuses to close keeps everything as it was.
    const QPointer<TForm> pedidos = crear("fPEDIPEDI");
    pedidos->SetOnCloseQuery([](TComponent *, bool &CanClose) { CanClose = false; });
    auto *otro = new TDataModule(&aplicacion);
    otro->SetName(QStringLiteral("MDAlmacen"));
    EXPECT_FALSE(CierraFormsAplicacion());
    EXPECT_TRUE(pedidos);
    EXPECT_EQ(aplicacion.FindComponent(QStringLiteral("MDAlmacen")), otro);

    Application().SetMainForm(nullptr);
    aplicacion.DestroyComponents();
}

// A company form frees its own data module as it is destroyed (a module the
// form created under the application): the module, still in the list taken
// before, is not freed a second time.
TEST(CierraFormsAplicacion, AModuleFreedByAFormBeingClosedIsNotFreedAgain)
{
    TApplicationRegistry &aplicacion = TApplicationRegistry::Instance();
    auto *modulo = new TDataModule(&aplicacion);
    modulo->SetName(QStringLiteral("MDClientes"));
    const QPointer<TForm> clientes = TForm::Create<TForm>(&aplicacion, QStringLiteral("fFACTCLIE"));
    clientes->SetOnDestroy(
        [&aplicacion](TComponent *) { delete aplicacion.FindComponent(QStringLiteral("MDClientes")); });

    EXPECT_TRUE(CierraFormsAplicacion());
    EXPECT_FALSE(clientes);
    EXPECT_EQ(aplicacion.FindComponent(QStringLiteral("MDClientes")), nullptr);
    aplicacion.DestroyComponents();
}
