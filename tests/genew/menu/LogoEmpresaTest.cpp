// The company logo in the main window's image and in report images.
#include <support/TempFolder.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/menu/LogoEmpresa.h>
#include <platform/report/QuickRep.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/StdCtrls.h>

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A picture of one solid colour, blue unless told otherwise, so it stands out from the white
// around it.
QImage Logo(int Ancho, int Alto, QColor Color = Qt::blue)
{
    QImage logo(Ancho, Alto, QImage::Format_ARGB32);
    logo.fill(Color);
    return logo;
}

// The bounding box of the pixels that are not white.
QRect AreaLogo(const QImage &Imagen)
{
    // Starts as a null rectangle, which a union ignores, so the first coloured pixel sets the
    // area. An entirely white image gives a null rectangle.
    QRect area;
    for (int y = 0; y < Imagen.height(); ++y)
        for (int x = 0; x < Imagen.width(); ++x)
            if (Imagen.pixel(x, y) != qRgb(255, 255, 255))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Sets the option for one scope and puts the earlier value back at its end, also after a failed
// assertion.
struct LogoVisible
{
    explicit LogoVisible(bool Valor) : anterior(ParametrosAplicacion.VisualizarLogoEmpresaEnMenu)
    {
        ParametrosAplicacion.VisualizarLogoEmpresaEnMenu = Valor;
    }
    ~LogoVisible() { ParametrosAplicacion.VisualizarLogoEmpresaEnMenu = anterior; }
    bool anterior;
};

} // namespace

TEST(LogoEmpresa, AReportLogoIsFittedWithoutDistortion)
{
    // The logo's size, the report image's size, the canvas expected and where the logo's top left
    // corner falls on it.
    struct Caso
    {
        QSize logo;
        QSizeF imagen;
        QSize ajustado;
        QPoint origen;
    };
    // The logo keeps its pixels and the canvas takes the image's proportions. A 100x200 logo for a
    // 300x100 image keeps the height: width 200*300/100 = 600, left edge (600-100)/2 = 250. A
    // 400x100 logo for 200x100 keeps the width: height 400*100/200 = 200, top (200-100)/2 = 50.
    // For 101x200 the margin of 49.5 becomes 49.
    const Caso casos[] = {
        {{100, 200}, {300, 100}, {600, 200}, {250, 0}}, // portrait, widened
        {{400, 100}, {200, 100}, {400, 200}, {0, 50}},  // landscape, heightened
        {{100, 200}, {40, 100}, {80, 200}, {-10, 0}},   // portrait in a narrower image: cut at both sides
        {{400, 100}, {800, 100}, {400, 50}, {0, -25}},  // landscape in a wider image: cut at top and bottom
        {{100, 100}, {100, 100}, {100, 100}, {0, 0}},
        {{101, 200}, {100, 100}, {200, 200}, {49, 0}}, // halves toward zero
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.logo.width() << "x" << c.logo.height());
        const QImage ajustado =
            AjustarLogoInforme(Logo(c.logo.width(), c.logo.height()), c.imagen.width(), c.imagen.height());
        EXPECT_EQ(ajustado.size(), c.ajustado);
        // A negative origin puts part of the logo off the canvas, so the expected area is cut to
        // what remains.
        EXPECT_EQ(AreaLogo(ajustado), QRect(c.origen, c.logo).intersected(ajustado.rect()));
    }
}

TEST(LogoEmpresa, AReportImageTakesTheFittedLogoByTheUpperCasedEnding)
{
    test::TempFolder carpeta;
    QImage logo = Logo(100, 200);
    // The red corner at (0, 0) lands at (250, 0) once the logo is centred on the 600-pixel canvas.
    logo.setPixel(0, 0, qRgb(255, 0, 0));
    for (const char *nombre : {"logo.png", "LOGO.JPEG", "logo.bmp"}) {
        SCOPED_TRACE(nombre);
        const QString ruta = carpeta.File(QString::fromLatin1(nombre));
        // The sixth character tells the three names apart: 'p', 'J' or 'b'.
        ASSERT_TRUE(logo.save(ruta, nombre[5] == 'p' ? "PNG" : nombre[5] == 'J' ? "JPEG" : "BMP"));
        TQRImage imagen(nullptr);
        // The same measures as the first fitting case, hence the 600x200 picture below.
        imagen.SetBounds(0, 0, 300, 100);
        AsignarLogoEmpresa(&imagen, ruta);
        EXPECT_EQ(imagen.Picture().size(), QSize(600, 200));
        EXPECT_TRUE(imagen.Stretch());
        // A PNG is drawn on white with red transparent; a bitmap keeps its red.
        const QRgb esquina = imagen.Picture().pixel(250, 0);
        // The JPEG's corner is not compared, since its lossy compression may change the colour of
        // a single pixel.
        if (nombre[5] == 'b') {
            EXPECT_EQ(esquina, qRgb(255, 0, 0));
        } else if (nombre[5] == 'p') {
            EXPECT_EQ(esquina, qRgb(255, 255, 255));
        }
    }
}

TEST(LogoEmpresa, TheMenuLogoShowsOnlyWhenTheSettingSaysSoAndTheFileExists)
{
    test::TempFolder carpeta;
    const QString png = carpeta.File("logo.png");
    QImage logo = Logo(20, 10);
    logo.setPixel(3, 3, qRgb(255, 0, 0));
    ASSERT_TRUE(logo.save(png, "PNG"));
    TImage imagen(nullptr, nullptr);
    {
        // A scope of its own, so the setting is back to its earlier value before the next object
        // reads it.
        LogoVisible no(false);
        // Shown first, so that being hidden afterwards is the work of the call.
        imagen.show();
        AsignarLogoEmpresa(&imagen, png);
        EXPECT_FALSE(imagen.isVisible());
        EXPECT_TRUE(imagen.Picture().isNull());
    }
    LogoVisible si(true);
    imagen.show();
    // With the setting on, a missing file hides the image, and so does an empty path.
    AsignarLogoEmpresa(&imagen, carpeta.File("falta.png"));
    EXPECT_TRUE(imagen.isHidden());
    AsignarLogoEmpresa(&imagen, QString());
    EXPECT_TRUE(imagen.isHidden());

    AsignarLogoEmpresa(&imagen, png);
    EXPECT_FALSE(imagen.isHidden());
    const QImage mostrada = imagen.Picture().toImage();
    EXPECT_EQ(mostrada.size(), QSize(20, 10));
    EXPECT_EQ(qAlpha(mostrada.pixel(3, 3)), 0); // red is transparent
    EXPECT_EQ(mostrada.pixel(4, 4), qRgb(0, 0, 255));

    // A kind of picture known only by its content gets a 2-pixel frame.
    const QString otro = carpeta.File("logo.img");
    // White inside, so that the pixels of the frame can be told from the logo. The content is PNG
    // but the ending says nothing about it.
    ASSERT_TRUE(Logo(20, 10, Qt::white).save(otro, "PNG"));
    AsignarLogoEmpresa(&imagen, otro);
    const QImage enmarcada = imagen.Picture().toImage();
    // In 20x10 pixels the frame covers columns 0, 1, 18 and 19 and rows 0, 1, 8 and 9; each point
    // lies in one of these, while (10, 5) is inside.
    for (const QPoint punto : {QPoint(0, 0), QPoint(1, 5), QPoint(19, 9), QPoint(10, 8)})
        EXPECT_NE(enmarcada.pixel(punto), qRgb(255, 255, 255)) << punto.x() << "," << punto.y();
    EXPECT_EQ(enmarcada.pixel(10, 5), qRgb(255, 255, 255));
}

TEST(LogoEmpresa, AMissingFileLeavesAReportImageAsItIsAndAnUnreadableOneRaises)
{
    test::TempFolder carpeta;
    TQRImage imagen(nullptr);
    imagen.SetBounds(0, 0, 300, 100);
    // A small picture already in place shows whether the call replaces it.
    imagen.SetPicture(Logo(5, 5));
    AsignarLogoEmpresa(&imagen, carpeta.File("falta.png"));
    EXPECT_EQ(imagen.Picture().size(), QSize(5, 5));
    EXPECT_FALSE(imagen.Stretch());

    const QString roto = carpeta.File("roto.png");
    QFile archivo(roto);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("no es una imagen");
    // Closed before it is used, so the text is really on disk when the logo is read.
    archivo.close();
    // The file exists, so this is not the quiet case of a missing one: content that is not an
    // image raises, in the report as in the menu.
    EXPECT_THROW(AsignarLogoEmpresa(&imagen, roto), EInOutError);
    LogoVisible si(true);
    TImage menu(nullptr, nullptr);
    EXPECT_THROW(AsignarLogoEmpresa(&menu, roto), EInOutError);
    EXPECT_TRUE(menu.isHidden());
}
