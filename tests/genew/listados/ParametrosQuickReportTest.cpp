// The listing look applied to a report: margin, colour schemes, compression and font.
#include <genew/listados/ParametrosQuickReport.h>
#include <platform/report/QRBuilder.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

const QColor kBlanco(255, 255, 255);
const QColor kNegro(0, 0, 0);
// The band colour that the schemes other than Standard turn white.
const QColor kPlata(0xC0, 0xC0, 0xC0);
const QColor kAzul(0, 0, 255);

// A listing form's components: a silver band with a white-font title, a plain
// label, a field, a memo, a shape and the company logo.
struct Listado
{
    Listado()
    {
        // Components are created through a builder given Form, the same object the tests pass to
        // AplicarParametrosQuickReport along with the report.
        TQRBuilder B(Informe, &Form);
        Banda = B.Band(TQRBandType::rbColumnHeader, "Cabecera", 20);
        Banda->SetColor(kPlata);
        Titulo = B.Label(Banda, "Titulo", {100, 0, 50, 15}, "Título");
        Titulo->Font().Color = kBlanco;
        Etiqueta = B.Label(Banda, "Etiqueta", {10, 0, 30, 15}, "Etiqueta");
        Etiqueta->Font().Color = kAzul;
        Campo = B.Field(Banda, "Campo", {20, 0, 40, 15}, "Codigo");
        Campo->Font().Color = kAzul;
        Memo = B.Memo(Banda, "Memo", {30, 0, 60, 15});
        Memo->Font().Color = kAzul;
        Linea = B.Shape(Banda, "Linea", {0, 18, 200, 1});
        Linea->Pen().Color = kAzul;
        Logo = B.Image(Banda, "TituloLogotipoEmpresa", {0, 0, 100, 75});
        // Switched on so that a test can see the logo's stretching being turned off.
        Logo->SetStretch(true);
    }
    // Form comes before Informe because the report is constructed with its address; destruction
    // runs the other way and removes the report first.
    TComponent Form{nullptr};
    TQuickRep Informe{&Form};
    TQRBand *Banda;
    TQRLabel *Titulo, *Etiqueta;
    TQRDBText *Campo;
    TQRMemo *Memo;
    TQRShape *Linea;
    TQRImage *Logo;
};

// The defaults, both factors 1 and the font "Por Defecto", leave sizes and fonts alone, so a test
// that names just a scheme sees the effect of colours only.
TParametrosQuickReport Parametros(const QString &Tramas, double F = 1, double L = 1,
                                  const QString &Letra = QStringLiteral("Por Defecto"))
{
    TParametrosQuickReport P;
    P.TipoCombinacionTramas = Tramas;
    P.FCompresionListados = F;
    P.FCompresionTLetraListados = L;
    P.TipoLetraListados = Letra;
    return P;
}

} // namespace

TEST(ParametrosQuickReport, StandardWithoutCompressionOnlyBlackensWhiteFontLabels)
{
    Listado l;
    const double margen = l.Informe.Page().LeftMargin;
    AplicarParametrosQuickReport(&l.Form, &l.Informe, Parametros("Standard"));
    // White text would not show on a transparent label, so it gets a black background, while the
    // blue label keeps its invalid colour, meaning transparent.
    EXPECT_EQ(l.Titulo->Color(), kNegro);
    EXPECT_FALSE(l.Etiqueta->Color().isValid());
    EXPECT_EQ(l.Banda->Color(), kPlata);
    EXPECT_EQ(l.Etiqueta->Left(), 10);
    EXPECT_EQ(l.Etiqueta->Font().Size, 10);
    // MargenIzquierdoImpresora was not set, so the page keeps the margin it had.
    EXPECT_EQ(l.Informe.Page().LeftMargin, margen);
    EXPECT_FALSE(l.Logo->Stretch());
}

TEST(ParametrosQuickReport, OtherSchemesWhitenSilverBandsAndColourLabelsByTheirBand)
{
    struct Caso
    {
        const char *tramas;
        QColor fondoTitulo; // invalid: transparent
        bool marcoTitulo;
        QColor fuenteOtros;
    };
    // Basica and "Blanco y Negro" turn the white title into black text in a frame, while Otra
    // keeps it white on black. The blue of the other components survives except in "Blanco y
    // Negro", which blackens the shape's pen too.
    const Caso casos[] = {
        {"Basica", QColor(), true, kAzul},
        {"Blanco y Negro", QColor(), true, kNegro},
        {"Otra", kNegro, false, kAzul},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tramas);
        Listado l;
        AplicarParametrosQuickReport(&l.Form, &l.Informe, Parametros(QString::fromUtf8(c.tramas)));
        EXPECT_EQ(l.Banda->Color(), kBlanco);
        EXPECT_EQ(l.Titulo->Color(), c.fondoTitulo);
        EXPECT_EQ(l.Titulo->Frame(), c.marcoTitulo);
        EXPECT_EQ(l.Titulo->Font().Color, c.marcoTitulo ? kNegro : kBlanco);
        // The label takes the colour the band has after whitening, not its former silver.
        EXPECT_EQ(l.Etiqueta->Color(), kBlanco);
        EXPECT_EQ(l.Campo->Color(), kBlanco);
        for (const QColor &fuente :
             {l.Etiqueta->Font().Color, l.Campo->Font().Color, l.Memo->Font().Color, l.Linea->Pen().Color})
            EXPECT_EQ(fuente, c.fuenteOtros);
    }
}

TEST(ParametrosQuickReport, CompressionMovesAndNarrowsAndTheListingFontReplacesEach)
{
    Listado l;
    l.Titulo->Font().Size = 12;
    l.Banda->Font().Size = 9;
    TParametrosQuickReport P = Parametros("Standard", 0.9, 0.75, "DejaVu Sans");
    P.MargenIzquierdoImpresora = 15;
    AplicarParametrosQuickReport(&l.Form, &l.Informe, P);
    // Positions and widths are multiplied by 0.9 and positions then move right by 4: 100 becomes
    // 94, the field's 20 becomes 22, and the shape's 0 becomes 4. The title's width goes from 50
    // to 45.
    EXPECT_EQ(l.Titulo->Left(), 94);
    EXPECT_EQ(l.Titulo->Width(), 45);
    EXPECT_EQ(l.Titulo->Font().Size, 9);
    EXPECT_EQ(l.Titulo->Font().Name, "DejaVu Sans");
    // Font sizes use the second factor and drop the fraction: 9 * 0.75 = 6.75 gives 6, and the
    // title's 12 gives 9.
    EXPECT_EQ(l.Banda->Font().Size, 6);
    EXPECT_EQ(l.Campo->Left(), 22);
    EXPECT_EQ(l.Linea->Left(), 4);
    EXPECT_EQ(l.Linea->Width(), 180);
    EXPECT_EQ(l.Logo->Width(), 90);
    // The line is shortened but its pen is not thinned.
    EXPECT_EQ(l.Linea->Pen().Width, 1);
    EXPECT_EQ(l.Informe.Page().LeftMargin, 15);

    // A zero factor, or both 1 with each component's own font, compress nothing.
    for (const TParametrosQuickReport &sin :
         {Parametros("Standard", 0, 0.75), Parametros("Standard", 0.9, 0), Parametros("Standard", 1, 1)}) {
        Listado otro;
        AplicarParametrosQuickReport(&otro.Form, &otro.Informe, sin);
        EXPECT_EQ(otro.Titulo->Left(), 100);
        EXPECT_EQ(otro.Titulo->Font().Size, 10);
    }
}
