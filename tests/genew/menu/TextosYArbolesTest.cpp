// HTML texts, the error list's page, and printing and searching tree views.
#include <support/datos/MensajesGuionados.h>

#include <genew/menu/ArranqueMenu.h>
#include <genew/menu/TextosYArboles.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/WebView.h>

#include <QPrinter>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace qvn;

TEST(FmtTextoHTML, EachAttributeWrapsTheTextInTurn)
{
    const std::pair<const char *, const char *> casos[] = {
        {"Color=Azul,Negrita", "<b><font color=\"blue\">x</font></b>"},
        {"Negrita,Color=Azul", "<font color=\"blue\"><b>x</b></font>"},
        {"Color=Rojo", "<font color=\"red\">x</font>"},
        {"Color=Morado, Color=Cyan", "<font color=\"cyan\"><font color=\"purple\">x</font></font>"},
        {"Cursiva,Color=Naranja", "x"},
        {"", "x"},
    };
    for (const auto &[atributos, html] : casos)
        EXPECT_EQ(FmtTextoHTML(QString::fromUtf8(atributos), "x"), QString::fromUtf8(html)) << atributos;
}

TEST(VerDetalleListaErrores, ErrorsThenWarningsUnderTheTitleAndNothingWithoutEither)
{
    EXPECT_EQ(TextoDetalleListaErrores("línea suelta\r\notra", "T"), QString());
    const QString html = TextoDetalleListaErrores(
        "$Error$ Falta el cliente\r\n$Warning$ Sin portes\r\n$Error$ Falta el cliente\r\nnada", "Pedido 7");
    EXPECT_TRUE(html.startsWith("<div style=\"font-family: ")) << html.toStdString();
    EXPECT_TRUE(html.contains("<font color=\"blue\">Pedido 7</font>"));
    EXPECT_EQ(html.count("Falta el cliente"), 1); // repeated lines once
    EXPECT_FALSE(html.contains("$Error$") || html.contains("$Warning$") || html.contains("\r\n"));
    const qsizetype errores = html.indexOf("Los siguientes errores deben subsanarse");
    const qsizetype avisos = html.indexOf("Los siguientes avisos puede que deban tenerse en cuenta");
    EXPECT_GE(errores, 0);
    EXPECT_GT(avisos, errores);
    EXPECT_TRUE(html.contains("<font color=\"orange\">Sin portes</font>"));

    QStringList mostrados;
    const TGanchosArranque original = GanchosArranque();
    GanchosArranque().VisualizarDetalleOpciones = [&](const QString &, const QString &Titulo, const QString &Opciones) {
        mostrados << Titulo + "|" + Opciones;
    };
    VerDetalleListaErrores("nada", "T");
    VerDetalleListaErrores("$Warning$ w", "T");
    GanchosArranque() = original;
    EXPECT_EQ(mostrados, QStringList{"T|Interprete=HTML\r\nFormato=640,480"});
}

namespace {

class ArbolImpresion : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *pedidos = new QTreeWidgetItem(&arbol, QStringList{"Pedidos"});
        new QTreeWidgetItem(pedidos, QStringList{"Líneas|Cantidad"});
        new QTreeWidgetItem(&arbol, QStringList{"Albaranes de pedido"});
        new QTreeWidgetItem(&arbol, QStringList{"PED"});
        arbol.expandAll();
        RegistrarServicioMensajes(&mensajes);
        original = GanchosArranque();
        originalDialogo = DialogoImpresionServicios();
        DialogoImpresionServicios() = [this](QPrinter &) { return imprimir; };
    }
    void TearDown() override
    {
        GanchosArranque() = original;
        DialogoImpresionServicios() = originalDialogo;
        RegistrarServicioMensajes(nullptr);
    }
    TTreeView arbol{nullptr, nullptr};
    test::MensajesGuionados mensajes;
    TGanchosArranque original;
    std::function<bool(QPrinter &)> originalDialogo;
    bool imprimir = true;
};

} // namespace

TEST_F(ArbolImpresion, TheSearchPrefersEqualThenBeginningThenContainedText)
{
    const std::pair<const char *, const char *> casos[] = {
        {"ped", "PED"},      // equal, before any node that begins with it
        {"pedi", "Pedidos"}, // begins, before "Albaranes de pedido" contains it
        {"albaranes de pedido", "Albaranes de pedido"},
        {"cantidad", "Líneas|Cantidad"},
        {"de ped", "Albaranes de pedido"},
    };
    for (const auto &[texto, nodo] : casos) {
        ASSERT_TRUE(BuscarNodoTreeView(&arbol, QString::fromUtf8(texto))) << texto;
        EXPECT_EQ(arbol.currentItem()->text(0), QString::fromUtf8(nodo)) << texto;
    }
    EXPECT_FALSE(BuscarNodoTreeView(&arbol, "factura"));
    EXPECT_FALSE(BuscarNodoTreeView(nullptr, "x"));
}

TEST_F(ArbolImpresion, TheWholeTreePrintsAsIndentedTextUnderItsTitle)
{
    EXPECT_EQ(TextoTreeView(&arbol), "\r\n - Pedidos\r\n      - Líneas, Cantidad\r\n\r\n - Albaranes de pedido\r\n"
                                     "\r\n - PED\r\n");
    QStringList impresos;
    GanchosArranque().ImprimirTexto = [&](const QString &Texto, const QString &Titulo, const QString &Opciones) {
        impresos << Titulo + "|" + Opciones + "|" + QString::number(Texto.count("\r\n"));
    };
    mensajes.Respuestas = {"NO"};
    ImprimirTreeView(&arbol, "Titulo=Estructura");
    EXPECT_EQ(mensajes.Textos("C"), QStringList{"¿Desea imprimir solo el área visible?"});
    EXPECT_EQ(impresos, QStringList{"Estructura|Margen=5|7"});

    imprimir = false; // the print dialog cancelled
    mensajes.Respuestas = {"NO"};
    ImprimirTreeView(&arbol, "Titulo=Estructura");
    EXPECT_EQ(impresos.size(), 1);
}

TEST_F(ArbolImpresion, AMissingWebViewIsSaid)
{
    ImprimirWebBrowser(nullptr, {});
    EXPECT_EQ(mensajes.Textos("I"), QStringList{"El control TEdgeBrowser no está inicializado."});
    imprimir = false;
    TWebBrowser navegador(nullptr, nullptr);
    ImprimirWebBrowser(&navegador, {});
    EXPECT_EQ(mensajes.Mostrados.size(), 1);
}

TEST(Outline, TheDeepestLevelAndOnePassOverTheLeaves)
{
    TTreeView arbol(nullptr, nullptr);
    EXPECT_EQ(MaxNivelOutline(&arbol), 0);
    const auto nodo = [](QTreeWidgetItem *padre, const char *texto) {
        return new QTreeWidgetItem(padre, QStringList{QString::fromUtf8(texto)});
    };
    auto *a = new QTreeWidgetItem(&arbol, QStringList{QStringLiteral("Almacenes")});
    nodo(a, "Central");
    nodo(nodo(a, "Norte"), "Muelle 1");
    new QTreeWidgetItem(&arbol, QStringList{QStringLiteral("Clientes")});
    nodo(new QTreeWidgetItem(&arbol, QStringList{QStringLiteral("Series")}), "A");
    EXPECT_EQ(MaxNivelOutline(&arbol), 3);

    EliminaHojasOutline(&arbol);
    EXPECT_EQ(TextoTreeView(&arbol), QStringLiteral("\r\n - Almacenes\r\n      - Norte\r\n\r\n - Series\r\n"))
        << TextoTreeView(&arbol).toStdString();
    EXPECT_EQ(MaxNivelOutline(&arbol), 2);
}
