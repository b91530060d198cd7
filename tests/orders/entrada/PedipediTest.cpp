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

TEST_F(PedipediTest, ADuplicateStartsAfreshUnderItsNewNumberOrNothingIsCopied)
{
    Empresa("UPDATE LPEDIDO SET Estado = 'Terminado', NumeroOrden = 15, NumeroOferta = 4, LineaOferta = 2 WHERE "
            "NumeroRegistro = 1 AND Linea = 2");
    Empresa("UPDATE PEDIDO SET CodigoFPago = 3, FechaSolicitudTPVVirtual = ?, FechaPagoTPVVirtual = ? WHERE "
            "NumeroRegistro = 1",
            {QDateTime(QDate(2026, 11, 2), QTime(10, 0)), QDateTime(QDate(2026, 11, 3), QTime(9, 0))});
    form->Table1->Refresh();
    form->Table2->Refresh();

    // A number already taken: a warning, and no copy.
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("2")};
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 1);
    // An empty or wrong date asks nothing more.
    for (const char *fecha : {"", "31/02/2027"}) {
        mensajes.Respuestas = {QString::fromLatin1(fecha), QStringLiteral("7")};
        form->pbDuplicarClick(nullptr);
        EXPECT_EQ(Filas(), QStringLiteral("2/6")) << fecha;
    }

    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("7")};
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 7);
    const auto texto = [&](const char *Sentencia) { return EscalarEmpresa(QString::fromLatin1(Sentencia)).toString(); };
    EXPECT_EQ(
        texto("SELECT group_concat(Estado || '/' || NumeroOrden || '/' || NumeroOferta || '/' || LineaOferta, ' ') "
              "FROM LPEDIDO WHERE NumeroRegistro = 7"),
        QStringLiteral("Pendiente/0/0/0 Pendiente/0/0/0 Pendiente/0/0/0"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 7 AND Fecha = ?",
                             {QDateTime(QDate(2027, 1, 15), QTime(0, 0))})
                  .toInt(),
              3);
    const QVariantList pedido = {
        EscalarEmpresa("SELECT Fecha FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT FechaSolicitudTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT CodigoFPago FROM PEDIDO WHERE NumeroRegistro = 7"),
    };
    EXPECT_EQ(pedido[0].toDateTime().date(), QDate(2027, 1, 15));
    EXPECT_EQ(pedido[1].toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(pedido[2].toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(pedido[3].toInt(), 3);
    // The original keeps what it had.
    EXPECT_EQ(texto("SELECT Estado FROM LPEDIDO WHERE NumeroRegistro = 1 AND Linea = 2"), QStringLiteral("Terminado"));
    EXPECT_EQ(EscalarEmpresa("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 1").toDateTime().date(),
              QDate(2026, 11, 3));
}

TEST_F(PedipediTest, ADuplicateBySeriesRefusesASeriesThatDoesNotExist)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("SERIE")}));
    Empresa("INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'SI')");
    Empresa("INSERT INTO SERIE (Codigo, FormaPago, ModalidadIVA, NumeroDigitos) VALUES (7, 9, '', 4)");
    for (const char *serie : {"8", "X"}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("15/01/2027"), QString::fromLatin1(serie)};
        form->pbDuplicarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡No existe la Serie!")}) << serie;
        EXPECT_EQ(Filas(), QStringLiteral("2/6")) << serie;
    }
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("7")};
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(form->CampoClave()->AsInteger(), 7001);
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoFPago FROM PEDIDO WHERE NumeroRegistro = 7001").toInt(), 9);
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));
}

TEST_F(PedipediTest, EveryLineTakesOneStateButTheFinishedOnesOrOneDeliveryDate)
{
    Empresa("UPDATE LPEDIDO SET Estado = 'Terminado' WHERE NumeroRegistro = 1 AND Linea = 2");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (1, 9000, 'ECO', "
            "1, 'Pendiente')");
    form->Table2->Refresh();
    const auto estados = [&] {
        return EscalarEmpresa("SELECT group_concat(Estado, ' ') FROM (SELECT Estado FROM LPEDIDO WHERE "
                              "NumeroRegistro = 1 ORDER BY Linea)")
            .toString();
    };
    const struct
    {
        QStringList Respuestas;
        const char *Estados;
        const char *Aviso;
    } casos[] = {
        {{QStringLiteral("NO")}, "Pendiente Terminado Pendiente Pendiente", nullptr},
        {{QStringLiteral("SI"), QStringLiteral(" ")}, "Pendiente Terminado Pendiente Pendiente", nullptr},
        {{QStringLiteral("SI"), QStringLiteral("Servido")},
         "Pendiente Terminado Pendiente Pendiente",
         "¡ El Estado seleccionado no es Correcto !"},
        {{QStringLiteral("SI"), QStringLiteral("Anulado")}, "Anulado Terminado Anulado Anulado", nullptr},
    };
    for (const auto &caso : casos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = caso.Respuestas;
        form->CambiarelEstadoaTodaslasLneasnoTerminadas1Click(nullptr);
        EXPECT_EQ(estados(), QString::fromLatin1(caso.Estados)) << caso.Respuestas.join(u'|').toStdString();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  caso.Aviso ? QStringList{QString::fromUtf8(caso.Aviso)} : QStringList());
    }
    // The order's state follows its lines: of the lines not cancelled, all finished.
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = 1").toString().trimmed(),
              QStringLiteral("Terminado"));
    EXPECT_EQ(EscalarEmpresa("SELECT group_concat(Estado, ' ') FROM LPEDIDO WHERE NumeroRegistro = 2").toString(),
              QStringLiteral("Pendiente Pendiente Pendiente"));

    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("20/02/2027")};
    form->CambiarlaFechadeEntregaaTodaslasLneas1Click(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE FechaEntrega = ?",
                             {QDateTime(QDate(2027, 2, 20), QTime(0, 0))})
                  .toInt(),
              4);
}

TEST_F(PedipediTest, PromotionsAndACardPaymentAreRefusedWithTheirReasons)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("PARAFACT")}));
    Empresa("INSERT INTO PARAFACT (IdRegistro, ServirPrevistoPorCantidad) VALUES (1, 'SI')");
    const struct
    {
        const char *Preparacion;
        const char *Aviso;
    } promociones[] = {
        {"UPDATE LPEDIDO SET Estado = 'Previsto' WHERE NumeroRegistro = 1 AND Linea = 3",
         "¡ No se pueden aplicar promociones a este pedido !"},
        {"INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro) VALUES (5, 1, 1, 2)",
         "¡No se pueden aplicar promociones un pedido parcial o totalmente servido!"},
        {"UPDATE LPEDIDO SET CodigoPromocion = 'P1' WHERE NumeroRegistro = 1 AND Linea = 1",
         "¡Este pedido ya tiene promociones aplicadas!"},
        {"UPDATE PEDIDO SET CodigoPromocion = 'G1' WHERE NumeroRegistro = 1",
         "¡Este pedido ya tiene promociones aplicadas!"},
    };
    for (const auto &caso : promociones) {
        Empresa("UPDATE LPEDIDO SET Estado = 'Pendiente', CodigoPromocion = ''");
        Empresa("UPDATE PEDIDO SET Estado = 'Pendiente', CodigoPromocion = ''");
        Empresa("DELETE FROM LALBARAN");
        Empresa(QString::fromLatin1(caso.Preparacion));
        mensajes.Mostrados.clear();
        form->pbAplicar_PromocionesClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(caso.Aviso)}) << caso.Preparacion;
    }

    Empresa("DELETE FROM LALBARAN");
    Empresa("UPDATE PEDIDO SET CodigoFPago = 5, FechaSolicitudTPVVirtual = ? WHERE NumeroRegistro = 1",
            {QDateTime(QDate(2026, 11, 2), QTime(10, 0))});
    const struct
    {
        const char *Configuracion;
        const char *Aviso; // empty: silent
    } pagos[] = {
        {"", "Debe tener rellenados los parámetros de configuración del TPV Virtual para solicitar el pago"},
        {"CodigoFPago=6", ""},
        {"CodigoFPago=5", "No puede volver a generar una solicitud de pago para este documento"},
    };
    for (const auto &caso : pagos) {
        Empresa("DELETE FROM PARAPEDI");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, CfgTPVVirtual) VALUES (1, 'NO', ?)",
                {QString::fromLatin1(caso.Configuracion)});
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        mensajes.Mostrados.clear();
        form->pbDinero_SolicitarPagoTPVVirtualClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  *caso.Aviso ? QStringList{QString::fromUtf8(caso.Aviso)} : QStringList())
            << caso.Configuracion;
    }
}
