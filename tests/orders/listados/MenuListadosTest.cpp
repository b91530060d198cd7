// The order follow-up and listing forms open from their menu items on the
// main window, by form name, with their captions.
#include "ListadosPedidosFixture.h"

#include <platform/ui/Menus.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Clicks real menu items on the main window and asks it for the form each one should have opened,
// which ties together the item's name, the registered form name and the caption.
class MenuListados : public MenuPedidosFixture
{
};

} // namespace

TEST_F(MenuListados, EachMenuItemOpensItsFormWithItsCaption)
{
    struct Caso
    {
        const char *Item;
        const char *Form;
        const char *Titulo;
    };
    const Caso casos[] = {
        {"ListadoConfirmacinPedidos1", "fPEDILCNF", "Listado de Confirmación de Pedidos"},
        {"EnvodePedidosporCorreoElectrnico1", "fPEDILPEE", "Envío de Pedidos por Correo Electrónico"},
        {"ConsultadeDetalledePedidosdeCliente1", "fPEDIDPED", "Consulta de Detalle de Pedidos de Cliente"},
        {"ListadodePedidos", "fPEDILPED", "Listado de Pedidos de Cliente"},
        {"SeguimientodePedidosdeCliente1", "fPEDISPED", "Seguimiento de Pedidos de Cliente"},
        {"SeguimientodePedidosdeClienteporArtculo1", "fPEDISPAR", "Listado de Pedidos de Cliente por Artículo"},
    };
    for (const Caso &c : casos) {
        // Component names are looked up exactly as written, odd spellings included.
        auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromLatin1(c.Item)));
        ASSERT_TRUE(item) << c.Item;
        item->Click();
        TForm *form = principal->Instancia(QString::fromLatin1(c.Form));
        // The messages are added to the failure, as they may tell why the form did not open.
        ASSERT_TRUE(form) << c.Form << " " << mensajes.Textos().join(u'|').toStdString();
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.Titulo));
        // The forms are left open, so each one opens with the earlier ones still there.
        EXPECT_TRUE(form->FindComponent(QStringLiteral("pbSalir")));
    }
    // Checked once for all the items: opening them must raise no message.
    EXPECT_EQ(mensajes.Textos(), QStringList());
}
