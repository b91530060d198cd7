// The order form on the program's main window: deleting an order takes its
// lines with it in one unit of work, and is refused for an order a note
// ships or while another transaction is open; a posted line leaves its
// customer-article terms when the order parameters ask for them.
#include <support/ImprimirQString.h>
#include <support/ventanas/MenuFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <masters/Factecla.h>
#include <masters/RegistroMaestros.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/Pedipedi.h>
#include <orders/entrada/RegistroEntradaPedidos.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PedipediTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        modulo.reset();
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModuloDatos(QStringLiteral("TMDPedidos"), [](TComponent *AOwner) { return new TMDPedidos(AOwner); });
        RegistrarModuloDatos(QStringLiteral("TMDCommonComercial"), [](TComponent *AOwner) {
            auto *comercial = new TMDCommonComercial(AOwner);
            comercial->SetConnection(QStringLiteral("ON"), {});
            return comercial;
        });
        RegistrarFormsPedidos();
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1) << mensajes.Textos().join(u'|').toStdString();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"),
                                        QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        for (int numero : {1, 2}) {
            Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda, Cambio, Estado) VALUES (?, 1, 1, "
                    "1, 'Pendiente')",
                    {numero});
            for (int linea : {1, 2, 3})
                Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (?, ?, "
                        "'A', 1, 'Pendiente')",
                        {numero, linea});
        }
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPEDIPEDI")), abierto, QStringLiteral("fPEDIPEDI"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfPEDIPEDI *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        mensajes.Mostrados.clear();
    }
    QString Filas()
    {
        return EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM PEDIDO").toString() + u'/' +
               EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM LPEDIDO").toString();
    }

    TfPEDIPEDI *form = nullptr;
};

} // namespace

TEST_F(PedipediTest, AnOrderGoesWithItsLinesOrNotAtAll)
{
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro) VALUES (5, 1, 1, 2)");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("No es posible eliminar el pedido Nº: 1 por estar parcial o totalmente servido."));

    // Inside another unit of work the header would have gone alone.
    Empresa("DELETE FROM LALBARAN");
    ASSERT_TRUE(IniciarTransaccion());
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
    ASSERT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("1/3"));
    EXPECT_EQ(EscalarEmpresa("SELECT MIN(NumeroRegistro) FROM LPEDIDO").toInt(), 2);
}

TEST_F(PedipediTest, APostedLineOffersItsTermsAndShowsThemInTheMaster)
{
    RegistrarFormsMaestros();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("CLIEARTI")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("UPDATE LPEDIDO SET CodigoCliente = 1, Descripcion = 'Tornillo', Precio = 12.5, Dto1 = 3 WHERE "
            "NumeroRegistro = 1 AND Linea = 1");
    const auto posterior = [&](const char *Agregar, QStringList Respuestas) {
        Empresa("DELETE FROM PARAPEDI");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, AgregarPrecioAEspec) VALUES (1, 'NO', ?)",
                {QString::fromLatin1(Agregar)});
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        form->Table2->Refresh();
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 1));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = std::move(Respuestas);
        form->Table2AfterPost(form->Table2);
    };
    const QString pregunta = QStringLiteral("¿Desea generar una especificación para esta línea?");
    posterior("NO", {});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    posterior("SI", {QStringLiteral("NO")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM CLIEARTI").toInt(), 0);
    posterior("SI", {QStringLiteral("SI")});
    EXPECT_EQ(
        EscalarEmpresa("SELECT PrecioVenta FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = 'A'").toDouble(),
        12.5);
    EXPECT_EQ(
        EscalarEmpresa("SELECT DtoLinea1 FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = 'A'").toDouble(),
        3.0);
    ASSERT_TRUE(fFACTECLA);
    EXPECT_EQ(fFACTECLA->Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), 1);
    EXPECT_EQ(fFACTECLA->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}
