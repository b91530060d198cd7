// Print format and printer choice, the temporary table's script, XML
// namespace prefixes and the repaint lock.
#include <support/ventanas/MenuFixture.h>

#include <genew/menu/ImpresosYControles.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <genew/menu/TextosYArboles.h>
#include <platform/ui/StdCtrls.h>

#include <QPrinter>

using namespace qvn;

namespace {

// Replaces the two questions a user would answer, the format and the print dialog, with values
// that each test sets beforehand.
class Impresos : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Both hooks are global; they are kept here and put back in TearDown, because the
        // replacements capture this object.
        originalSeleccion = SeleccionOpciones;
        originalDialogo = DialogoImpresionServicios();
        // Records what was offered and answers with eleccion; an empty eleccion acts as a
        // cancelled choice.
        SeleccionOpciones = [this](const QString &Parametros, const QStringList &Opciones) {
            parametros = Parametros;
            ofrecidas = Opciones;
            return eleccion;
        };
        DialogoImpresionServicios() = [this](QPrinter &) {
            ++dialogos;
            return aceptarDialogo;
        };
        // Matches the workstation of F1's printer row below. F2's row belongs to "OTRO".
        ParametrosAplicacion.NombreEquipo = QStringLiteral("PUESTO1");
        Empresa(QStringLiteral("CREATE TABLE IMPRESO (Codigo VARCHAR(10), Descripcion VARCHAR(50), "
                               "TipoDocumento VARCHAR(20))"));
        Empresa(QStringLiteral("CREATE TABLE QMIMPRES (CodigoImpreso VARCHAR(10), IdFromDevice VARCHAR(50), "
                               "IdImpresora VARCHAR(50))"));
        // Two formats of type Factura and one of another type, which has to be left out of the
        // offer.
        Empresa(QStringLiteral("INSERT INTO IMPRESO VALUES ('F1', 'Factura', 'Factura'), ('F2', 'Factura B', "
                               "'Factura'), ('A1', 'Albarán', 'Albaran')"));
        Empresa(QStringLiteral("INSERT INTO QMIMPRES VALUES ('F1', 'PUESTO1', 'Laser 3'), ('F2', 'OTRO', 'Tinta')"));
    }
    void TearDown() override
    {
        SeleccionOpciones = originalSeleccion;
        DialogoImpresionServicios() = originalDialogo;
        MenuFixture::TearDown();
    }
    std::function<QString(const QString &, const QStringList &)> originalSeleccion;
    std::function<bool(QPrinter &)> originalDialogo;
    QString parametros, eleccion;
    QStringList ofrecidas;
    int dialogos = 0;
    bool aceptarDialogo = false;
};

} // namespace

TEST_F(Impresos, AFormatWithAPrinterOnThisWorkstationNeedsNoDialog)
{
    eleccion = QStringLiteral("F1 - Factura");
    // The code is the part of the choice before " - ", and the result joins it to the printer
    // found for this workstation: "F1|Laser 3".
    EXPECT_EQ(SeleccionarImpreso(QStringLiteral("Factura")), QStringLiteral("F1|Laser 3"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(ofrecidas, (QStringList{"F1 - Factura", "F2 - Factura B"}));
    EXPECT_EQ(parametros, QStringLiteral("Titulo=Seleccione el impreso\r\nFormato=0,0,300,0"));

    // Another workstation's printer does not count: the dialog asks.
    eleccion = QStringLiteral("F2 - Factura B");
    // aceptarDialogo is still false, so the dialog is cancelled and the whole choice with it.
    EXPECT_EQ(SeleccionarImpreso(QStringLiteral("Factura")), QStringLiteral("Cancelar"));
    EXPECT_EQ(dialogos, 1);

    eleccion.clear();
    // No format has this type. The apostrophe must reach the query as data: the outcome is an
    // empty list, not a broken statement.
    EXPECT_EQ(SeleccionarImpreso(QStringLiteral("O'Brien")), QStringLiteral("Cancelar"));
    EXPECT_TRUE(ofrecidas.isEmpty());
}

TEST(GetXMLNameSpace, ThePrefixBoundToTheNamespace)
{
    const QString ds = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
    // A namespace bound as the default one has no prefix, so it gives the same empty text as a
    // namespace that is not declared; the result does not tell them apart. An empty document is
    // accepted too.
    const std::pair<const char *, const char *> casos[] = {
        {"<a xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/>", "ds"},
        {"<a xmlns=\"urn:x\" xmlns:ns2=\"http://www.w3.org/2000/09/xmldsig#\"/>", "ns2"},
        {"<a xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>", ""},
        {"<a xmlns:ds=\"urn:otro\"/>", ""},
        {"", ""},
    };
    for (const auto &[texto, prefijo] : casos)
        EXPECT_EQ(GetXMLNameSpace(QString::fromUtf8(texto), ds, {}), QString::fromUtf8(prefijo)) << texto;
}

TEST(GetScriptTablaTemporal, EveryTableIsNamedTemp)
{
    // Each line describes one element with '/' between its fields: here the column Numero and the
    // primary key over it.
    const QString script = GetScriptTablaTemporal(
        QStringLiteral("PEDIDO/C/1/Numero/ftInteger/0/\r\nPEDIDO/I/1/<Primary>/Numero"), QStringLiteral("Tabla"));
    EXPECT_TRUE(script.contains(QStringLiteral("TEMP_PEDIDO"))) << script.toStdString();
    // The leading space matters: "TEMP_PEDIDO" also contains PEDIDO, but after an underscore.
    EXPECT_FALSE(script.contains(QStringLiteral(" PEDIDO")));
}

TEST(LockControl, StopsAndResumesRepainting)
{
    TPanel panel(nullptr, nullptr);
    LockControl(&panel, true);
    // Checks the widget's own flag, so the panel need not be on screen.
    EXPECT_FALSE(panel.updatesEnabled());
    LockControl(&panel, false);
    EXPECT_TRUE(panel.updatesEnabled());
    // A null control is ignored; the test passes by getting past this call.
    LockControl(nullptr, true);
}
