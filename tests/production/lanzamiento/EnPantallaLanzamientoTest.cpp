// The launch dialog opened by its name on the program's main window and
// typed into as a person types, on a virtual display with a window manager:
// the main road's manufactured article P-001 (route "", one operation at
// centre C1, two A-001 a piece) launched in a quantity of 5.
#include "LanzamientoFixture.h"

#include <support/ventanas/EnPantalla.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/forms/Lanzador.h>
#include <platform/ui/StdCtrls.h>
#include <production/RegistroProduccion.h>
#include <production/lanzamiento/Prodorda.h>
#include <production/lanzamiento/RegistroLanzamiento.h>
#include <quality/formularios/RegistroCalidad.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class EnPantallaLanzamiento : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosProduccion();
        RegistrarLanzamientoProduccion();
        RegistrarCalidad();
    }
    void SetUp() override
    {
        QVN_SOLO_EN_PANTALLA();
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PROCESO"), QStringLiteral("RUTA"), QStringLiteral("OPERCION"),
                                        QStringLiteral("COMPONEN"), QStringLiteral("ARTICULO"), QStringLiteral("ORDEN"),
                                        QStringLiteral("CORDEN"), QStringLiteral("OORDEN"), QStringLiteral("OORDALT"),
                                        QStringLiteral("PARAPROD"), QStringLiteral("PARAALMA")}));
        for (const QString &sentencia : SentenciasRutaCamino())
            Empresa(sentencia);
    }
};

TEST_F(EnPantallaLanzamiento, TheRoadsArticleIsLaunchedThroughTheKeys)
{
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPRODORDA")), abierto, QStringLiteral("fPRODORDA"));
    auto *dialogo = dynamic_cast<TfPRODORDA *>(abierto);
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(dialogo->Caption(), u"Lanzamiento de Ordenes de Fabricación");
    ASSERT_TRUE(Esperar([dialogo] { return dialogo->EditNumeroOrden->hasFocus(); }, 20000));
    EXPECT_EQ(dialogo->EditNumeroOrden->Text(), u"1");
    // Tab walks kind of launch, date, kind of order and description to the quantity.
    Teclear(QStringLiteral("\t\t\t\t\t"));
    ASSERT_TRUE(dialogo->EditCantidad->hasFocus());
    Teclear(QStringLiteral("5\tP-001\t"));
    EXPECT_EQ(dialogo->DescripcionArticulo->Text(), u"Producto");
    mensajes.Mostrados.clear();
    Pulsar(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(Esperar([this] { return !Sqlite3(QStringLiteral("SELECT Numero FROM ORDEN")).isEmpty(); }))
        << mensajes.Lineas().join(u'\n').toStdString();
    for (const auto &[sentencia, filas] : FilasOrdenCamino())
        EXPECT_EQ(Sqlite3(sentencia), filas) << sentencia.toStdString();
    // The dialog is ready for the next order, with the next number.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea emitir el documento de la Orden de Fabricación ahora?")});
    EXPECT_EQ(dialogo->EditNumeroOrden->Text(), u"2");
    EXPECT_TRUE(dialogo->EditCodigoArticulo->Text().isEmpty());
}

} // namespace
