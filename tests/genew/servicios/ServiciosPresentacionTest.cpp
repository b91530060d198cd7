// The web view, the tree helpers and the listing header rule.
#include <genew/data/ParametrosAplicacion.h>
#include <genew/servicios/ServiciosPresentacion.h>
#include <platform/ui/TForm.h>
#include <platform/ui/WebView.h>

#include <support/TempFolder.h>

#include <QFile>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn;

namespace {

// Each test gets its own form with a web view on it, and addresses bound for the desktop's browser
// end up in externas, so a test can check both what the view shows and what it passed on.
struct Navegador : ::testing::Test
{
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fNAVEGA"));
    TWebBrowser *web = form->Add<TWebBrowser>(form, QStringLiteral("WebBrowser1"), TBounds{0, 0, 300, 200});
    QList<QUrl> externas;
    decltype(ExternalBrowser()) original = ExternalBrowser();
    Navegador()
    {
        // The recorder returns true as if a browser had taken the address, so no real window opens
        // during the run.
        ExternalBrowser() = [this](const QUrl &u) {
            externas << u;
            return true;
        };
    }
    ~Navegador() override
    {
        ExternalBrowser() = original;
        form->Free();
    }
};

TEST_F(Navegador, ShowsHtmlFromMemoryAndSendsAddressesToTheDesktop)
{
    MostrarTextoEnWebBrowser(QStringLiteral("<p>Hola <b>mundo</b></p><script>alert(1)</script>"), web);
    // Compares the start of the text, so the check doesn't depend on what the view makes of the
    // script element.
    EXPECT_TRUE(web->toPlainText().startsWith(QStringLiteral("Hola mundo")));
    // An empty source means the page came from memory and no address was loaded.
    EXPECT_TRUE(web->source().isEmpty());
    // A null view has to be accepted; this line passes by not crashing.
    MostrarTextoEnWebBrowser(QStringLiteral("x"), nullptr);

    web->Navigate(QStringLiteral("https://example.org/a"));
    web->Navigate(QStringLiteral("http://example.org/b"));
    EXPECT_EQ(externas, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                     QUrl(QStringLiteral("http://example.org/b"))}));
    // Both web addresses left the view, so the earlier page is still in place.
    EXPECT_TRUE(web->toPlainText().startsWith(QStringLiteral("Hola mundo")));
}

TEST_F(Navegador, LocalFilesLoadButRemoteResourcesDoNot)
{
    test::TempFolder carpeta;
    const QString primera = carpeta.Write(
        QStringLiteral("a.html"), "<p>Primera <a href=\"b.html\">b</a></p><img src=\"http://example.org/x.png\">");
    const QString segunda = carpeta.Write(QStringLiteral("b.html"), "<p>Segunda</p>");
    web->Navigate(primera);
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("Primera")));
    // Asks for the image directly, because a refused image would not show in the plain text. An
    // invalid QVariant is the refusal.
    EXPECT_FALSE(
        web->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.org/x.png"))).isValid());
    // Stands in for a click. The link is relative, so it has to be resolved against the folder of
    // a.html for b.html to load.
    emit web->anchorClicked(QUrl(QStringLiteral("b.html")));
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("Segunda")));
    web->GoBack();
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("Primera")));
    web->GoForward();
    EXPECT_TRUE(web->toPlainText().contains(QStringLiteral("Segunda")));
    // Neither the local pages nor the remote image reached the desktop's browser.
    EXPECT_TRUE(externas.isEmpty());
}

TEST(Arbol, PathAndFirstNodeInAbsoluteOrder)
{
    QTreeWidget arbol;
    auto *ventas = new QTreeWidgetItem(&arbol, {QStringLiteral("Ventas")});
    auto *pedidos = new QTreeWidgetItem(ventas, {QStringLiteral("Pedidos")});
    auto *lineas = new QTreeWidgetItem(pedidos, {QStringLiteral("Líneas")});
    auto *compras = new QTreeWidgetItem(&arbol, {QStringLiteral("Compras")});
    // A second Pedidos, under Compras. The search by text below must return the one under Ventas,
    // which comes first in the tree.
    new QTreeWidgetItem(compras, {QStringLiteral("Pedidos")});
    EXPECT_EQ(DesarrolloCompletoNodo(lineas), QStringLiteral("Ventas\\Pedidos\\Líneas"));
    EXPECT_EQ(DesarrolloCompletoNodo(ventas), QStringLiteral("Ventas"));
    EXPECT_EQ(GetNodoTreeView(&arbol, QStringLiteral("Pedidos")), pedidos);
    // The search is case-sensitive: a lower-case name finds nothing and gives a null pointer.
    EXPECT_EQ(GetNodoTreeView(&arbol, QStringLiteral("pedidos")), nullptr);
    EXPECT_EQ(ObtenerRespuestaWebQVN(QStringLiteral("/RegistrarIncidenciaUsuario?x=1")), QString());
}

// A header band held in memory: the setters write to public fields that the test reads back, so no
// report is needed.
class BandaFalsa : public IBandaCabecera
{
public:
    bool Apaisado() const override { return apaisado; }
    QString TextoMemo() const override { return memo; }
    void SetTextoMemo(const QString &Texto) override { memo = Texto; }
    void SetMemoActivo(bool Activo, int Alto) override
    {
        activo = Activo;
        altoMemo = Alto;
    }
    void SetAltoBanda(int Alto) override { alto = Alto; }
    QStringList Etiquetas() const override { return etiquetas.keys(); }
    void SetArribaEtiqueta(const QString &Nombre, int Arriba) override { etiquetas[Nombre] = Arriba; }

    bool apaisado = false;
    QString memo;
    // Starts as true, so a false afterwards shows that the call switched the memo off.
    bool activo = true;
    int altoMemo = 0, alto = 0;
    QMap<QString, int> etiquetas{{QStringLiteral("TituloNombreEmpresa"), 0}, {QStringLiteral("Titulo"), 0}};
};

TEST(PageHeaderBeforePrint, OnlyTheFirstHeaderCarriesTheRestrictions)
{
    ParametrosAplicacion = TParametrosAplicacion();
    // The saved header: a height of 60, the top of each label as name=top, and the flag that asks
    // for the restrictions to be printed.
    CabeceraListado = {60, {QStringLiteral("TituloNombreEmpresa=4"), QStringLiteral("Titulo=20")}, true};
    BandaFalsa primera;
    primera.memo = QString(200, QLatin1Char('x'));
    PageHeaderBeforePrint(primera);
    // 238 characters on a portrait page: two lines of 15.
    EXPECT_TRUE(primera.memo.startsWith(QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ")));
    EXPECT_TRUE(primera.activo);
    EXPECT_EQ(primera.altoMemo, 30);
    // The saved 60 plus the memo's 30. Titulo moves down by the same 30, from 20 to 50, while
    // TituloNombreEmpresa keeps its 4.
    EXPECT_EQ(primera.alto, 90);
    EXPECT_EQ(primera.etiquetas.value(QStringLiteral("Titulo")), 50);
    EXPECT_EQ(primera.etiquetas.value(QStringLiteral("TituloNombreEmpresa")), 4);
    // The first header clears the shared flag, and that is what makes the next one plain.
    EXPECT_FALSE(CabeceraListado.ImprimirRestriccionesListado);
    // The next page: saved height and places.
    PageHeaderBeforePrint(primera);
    EXPECT_FALSE(primera.activo);
    EXPECT_EQ(primera.alto, 60);
    EXPECT_EQ(primera.etiquetas.value(QStringLiteral("Titulo")), 20);
    // An empty memo leaves the header as saved.
    CabeceraListado.ImprimirRestriccionesListado = true;
    BandaFalsa vacia;
    PageHeaderBeforePrint(vacia);
    EXPECT_FALSE(vacia.activo);
    EXPECT_EQ(vacia.alto, 60);
    EXPECT_EQ(AltoMemoRestricciones(400, true), 30);
    // Ten characters still take 30, the height of two lines, while 500 on a portrait page take 60,
    // four lines of 15.
    EXPECT_EQ(AltoMemoRestricciones(10, false), 30);
    EXPECT_EQ(AltoMemoRestricciones(500, false), 60);
}

} // namespace
