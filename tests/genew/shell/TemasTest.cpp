// The theme: its configuration file, colours, icons and the installed styles.
#include <support/TempFolder.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/shell/Temas.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBGrids.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qvn;
using qvn::test::TempFolder;

namespace {

// The settings and the theme of a test, given back afterwards.
struct TemaPrueba
{
    // These member initialisers run before the constructor's body, so they copy the global
    // settings as they were before the test changes them.
    TParametrosAplicacion parametros = ParametrosAplicacion;
    TTemaAplicacion tema = TemaAplicacion();
    QString caracteristicas = ThemeFeatures;
    // Starts with "Coat" among the modes and not overridden, so the theme is in force unless a
    // test switches it off.
    explicit TemaPrueba(const QString &Estilo = QStringLiteral("Donostia"))
    {
        ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo,Coat");
        ParametrosAplicacion.AnularModalidadCoat = QStringLiteral("NO");
        ParametrosAplicacion.AspectoAplicacion = Estilo;
    }
    // Runs even when an ASSERT leaves the test early, so a failure does not carry its theme into
    // later tests.
    ~TemaPrueba()
    {
        ParametrosAplicacion = parametros;
        TemaAplicacion() = tema;
        ThemeFeatures = caracteristicas;
    }
};

// An icon set whose 16 x 16 cells of the first row are red, green, blue, ...
QString EscribirIconos(const TempFolder &Carpeta, const QString &Nombre)
{
    // Cell i starts at x = 16 * i, so a configured position of "16,0" gives green and "32,0" gives
    // blue. The theme tests recognise an icon by the colour in its middle.
    QImage imagen(64, 16, QImage::Format_ARGB32);
    const QColor colores[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                imagen.setPixelColor(16 * i + x, y, colores[i]);
    const QString ruta = Carpeta.File(Nombre + QStringLiteral(".png"));
    imagen.save(ruta);
    return ruta;
}

constexpr TColor kRojo = 0x0000FF; // clRed, blue in the third byte

} // namespace

TEST(Temas, DesignColoursThroughTheColourSet)
{
    TemaPrueba prueba;
    // Each entry maps a colour identifier to a "$" hexadecimal value or to another colour name, so
    // clGreen ends up as 0x00FF00, the value of clLime.
    TemaAplicacion().ThemeColorSet = {QStringLiteral("clBlue=$00C06020"), QStringLiteral("clGreen=clLime")};
    TemaAplicacion().ColoresSistema = {{clWindow, 0x101010}, {clWindowText, 0xEEEEEE}};
    // A design colour is first turned into its identifier, then looked up in the set. White and
    // black go to the system colours instead, and a value without an identifier passes through
    // unchanged.
    const struct
    {
        TColor diseno;
        TColor esperado;
    } casos[] = {
        {kRojo, 0},                   // no "clRed" entry: black
        {0xFF0000, 0xC06020},         // clBlue from the set
        {0x008000, 0x00FF00},         // a colour name in the set
        {0xFFFFFF, 0x101010},         // white is the style's window colour
        {0x000000, 0xEEEEEE},         // black its window text
        {0x123456, 0x123456},         // no identifier: unchanged
        {clWindowText, clWindowText}, // a system colour has no identifier either
    };
    for (const auto &caso : casos)
        EXPECT_EQ(GetBetterColor(caso.diseno), caso.esperado) << std::hex << caso.diseno;
}

TEST(Temas, ThePlainLooksWriteBlackAndWithoutCoatTheDesignColourStays)
{
    // "Windows", "Basic" and an AnularModalidadCoat of "SI" turn window text into 0 in both
    // functions. Without "Coat" both return the colour they were given. With it, GetBetterColor
    // leaves a system colour alone, while GetStyleSystemColor looks it up, giving 0x302820 for
    // window text. The last row shows that a plain look blackens only the text: clWindow still
    // becomes 0x405060.
    const struct
    {
        const char *aspecto;
        const char *anular;
        const char *modalidades;
        TColor color;
        TColor mejor;   // GetBetterColor
        TColor sistema; // GetStyleSystemColor
    } casos[] = {
        {"Windows", "NO", "Coat", clWindowText, 0, 0},
        {"Basic", "NO", "Coat", clWindowText, 0, 0},
        {"Donostia", "SI", "", clWindowText, 0, 0},
        {"Donostia", "NO", "", kRojo, kRojo, kRojo},
        {"Donostia", "NO", "", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {"Donostia", "NO", "", clWindow, clWindow, clWindow},
        {"Donostia", "NO", "Coat", clWindowText, clWindowText, 0x302820},
        {"Windows", "NO", "Coat", clWindow, clWindow, 0x405060},
    };
    for (const auto &caso : casos) {
        // Built anew for each row, so the settings of one row are undone before the next begins.
        TemaPrueba prueba(QString::fromUtf8(caso.aspecto));
        ParametrosAplicacion.AnularModalidadCoat = QString::fromUtf8(caso.anular);
        ParametrosAplicacion.ModalidadesInterfaz = QString::fromUtf8(caso.modalidades);
        TemaAplicacion().ColoresSistema = {{clWindowText, 0x302820}, {clWindow, 0x405060}};
        EXPECT_EQ(GetBetterColor(caso.color), caso.mejor) << caso.aspecto << '/' << caso.anular << '/' << caso.color;
        EXPECT_EQ(GetStyleSystemColor(caso.color), caso.sistema)
            << caso.aspecto << '/' << caso.anular << '/' << caso.color;
    }
}

TEST(Temas, SectionsIconsAndMenuIconsOfTheConfiguration)
{
    // pbA is defined twice and pbB is emptied later on, to show how repeated names are resolved.
    // The menu section has a trailing comma and a button without items, neither of which may
    // produce an entry.
    const QString texto = QStringLiteral("[THEME_X]\r\nIconSet=Uno\r\n\r\n[BUTTON_ICONS]\r\npbA=16,0\r\npbB=0,0\r\n"
                                         "pbA=32,0\r\npbB=\r\n[MENUBUTTONS]\r\nB=M1,M2,\r\n\r\nC=\r\n");
    // The blank line after the entry is not part of the section's lines.
    EXPECT_EQ(LineasSeccion(texto, QStringLiteral("THEME_X")), QStringList{QStringLiteral("IconSet=Uno")});
    EXPECT_TRUE(LineasSeccion(texto, QStringLiteral("THEME_Y")).isEmpty());
    // The last definition wins; an empty one takes the name away.
    EXPECT_EQ(ListaIconosBotones(LineasSeccion(texto, QStringLiteral("BUTTON_ICONS"))),
              QStringList{QStringLiteral("pbA=32,0")});
    // The configuration lists the items under each button, and the result is turned round to give
    // the button for each item: "B=M1,M2," becomes "M1=B" and "M2=B".
    EXPECT_EQ(ListaIconosMenu(LineasSeccion(texto, QStringLiteral("MENUBUTTONS"))),
              (QStringList{QStringLiteral("M1=B"), QStringLiteral("M2=B")}));
}

TEST(Temas, AStyleSectionWithoutColourSetFallsBackToTheDefaultSection)
{
    TemaPrueba prueba(QStringLiteral("Propio"));
    TempFolder carpeta;
    // Both icon sets are written with the same cells, so the pixel checks below are about
    // positions and not about which picture was loaded.
    EscribirIconos(carpeta, QStringLiteral("Mios"));
    EscribirIconos(carpeta, QStringLiteral("DefaultIconSet"));
    // The style's own section gives icons, features and a hint but no SectionColorSet, and that
    // alone makes the default section count for the features and the hint as well: "Dark" is
    // expected, not "Propias".
    carpeta.Write(QStringLiteral("ThemesConfig.ini"),
                  QStringLiteral("[THEME_Default]\nSectionColorSet=COLORES\nThemeFeatures=Dark\n"
                                 "ThemeHintText=Por defecto·URL=https://x.example\n"
                                 "[THEME_Propio]\nIconSet=Mios\nThemeFeatures=Propias\nThemeHintText=Mia\n"
                                 "[COLORES]\nclRed=$00000080\n"
                                 "[BUTTON_ICONS]\npbA=16,0\npbInformacion=0,0\npbA=32,0\n"
                                 "[MENUBUTTONS]\npbA=Item1,\n")
                      .toUtf8());
    // The standard bitmaps are made first, so that loading the theme can then replace the
    // information bitmap with the red cell at 0,0.
    CrearBitmapsEstandar();
    CargarConfiguracionTema(carpeta.Path());
    EXPECT_EQ(ThemeFeatures, QStringLiteral("Dark"));
    EXPECT_EQ(TemaAplicacion().ThemeHintText, QStringLiteral("Por defecto·URL=https://x.example"));
    EXPECT_EQ(GetBetterColor(kRojo), 0x000080) << "$00000080 is dark red";
    QPixmap icono;
    ASSERT_TRUE(AsignarIcono(QStringLiteral("pbA"), icono));
    EXPECT_EQ(icono.size(), QSize(16, 16));
    EXPECT_EQ(icono.toImage().pixelColor(8, 8), QColor(Qt::blue)) << "the later 32,0";
    // Two steps lead to this icon: the menu section links Item1 to pbA, and pbA's last position,
    // 32,0, is the blue cell.
    EXPECT_EQ(IconoMenu(QStringLiteral("Item1")).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(TemaAplicacion().BMPInformacion.toImage().pixelColor(8, 8), QColor(Qt::red))
        << "a standard bitmap takes its theme icon";
    // An unusual size, so that any change to the bitmap would show.
    QPixmap sinIcono(3, 3);
    EXPECT_FALSE(AsignarIcono(QStringLiteral("pbNinguno"), sinIcono));
    EXPECT_EQ(sinIcono.size(), QSize(3, 3)) << "a name without icon leaves the bitmap as it was";
}

TEST(Temas, AMissingConfigurationOrIconSetFailsTheLoad)
{
    TemaPrueba prueba;
    TempFolder carpeta;
    // The folder is still empty, so the configuration file itself is what is missing.
    EXPECT_THROW(CargarConfiguracionTema(carpeta.Path()), Exception);
    // Now the file and the section exist, but the picture named by IconSet does not, and the load
    // must fail for that as well.
    carpeta.Write(QStringLiteral("ThemesConfig.ini"), "[THEME_Donostia]\nIconSet=NoEsta\n");
    EXPECT_THROW(CargarConfiguracionTema(carpeta.Path()), Exception);
    // The same folder that has just failed is accepted once "Coat" is gone from the modes.
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO");
    EXPECT_NO_THROW(CargarConfiguracionTema(carpeta.Path())) << "without Coat there is no theme";
}

TEST(Temas, DarkenAndLightenAColour)
{
    // Each channel is scaled by (100 - grade) / 100 and limited to 255. In 0x00FF8040 red is 64,
    // green 128 and blue 255. Grade 50 halves them to 32, 64 and 128; grade -100 doubles them to
    // 128, 255 and 255, the last two being capped.
    const struct
    {
        TColor color;
        int grado;
        TColor esperado;
    } casos[] = {
        {0x00FF8040, 50, 32 + 64 * 256 + 128 * 65536}, // 127.5 rounds to even
        {0x00FF8040, 0, 0x00FF8040},
        {0x00FF8040, -100, 128 + 255 * 256 + 255 * 65536},
        {0x00000000, -100, 0},
        {clBtnFace, 0, 15}, // a system colour is its index
    };
    for (const auto &caso : casos)
        EXPECT_EQ(OscurecerColor(caso.color, caso.grado), caso.esperado) << std::hex << caso.color << ' ' << caso.grado;
}

TEST(Temas, ABitmapIsDrawnCentredInItsCellOverTheCellsBackground)
{
    // An 8 x 8 red icon whose lower-left pixel (its transparent colour) is green.
    QImage icono(8, 8, QImage::Format_RGB32);
    icono.fill(Qt::red);
    icono.setPixelColor(0, 7, Qt::green);
    // With offset -1 the icon is centred in the first 20 pixels of the rectangle, at 10 + 6 = 16.
    // With offset 14 it is centred in 16 pixels that begin at x = 14, so it lands at 14 + 4 = 18.
    const struct
    {
        int offset;
        int x; // where the icon lands
    } casos[] = {{-1, 10 + (20 - 8) / 2}, {14, 14 + (16 - 8) / 2}};
    for (const auto &caso : casos) {
        QImage lienzo(60, 20, QImage::Format_RGB32);
        lienzo.fill(Qt::white);
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 20; ++y)
                if (x >= 10)
                    lienzo.setPixelColor(x, y, Qt::cyan); // the cell's background
        {
            // The inner block ends the painter before the picture's pixels are read.
            QPainter p(&lienzo);
            DrawBitmapInCanvas(p, QPixmap::fromImage(icono), QRect(10, 0, 40, 20), caso.offset);
        }
        // Vertically the icon takes rows 6 to 13, since (20 - 8) / 2 = 6. The checks look at three
        // of its corners and at the pixel just left of it, which must keep the background.
        EXPECT_EQ(lienzo.pixelColor(caso.x, 6), QColor(Qt::red)) << caso.offset;
        EXPECT_EQ(lienzo.pixelColor(caso.x + 7, 13), QColor(Qt::red)) << caso.offset;
        EXPECT_EQ(lienzo.pixelColor(caso.x, 13), QColor(Qt::cyan)) << "transparent lower-left, " << caso.offset;
        EXPECT_EQ(lienzo.pixelColor(caso.x - 1, 6), QColor(Qt::cyan)) << caso.offset;
    }
}

TEST(Temas, TheStyleSheetListsItsSystemColours)
{
    // The colours stand inside a comment of the sheet, with or without a leading asterisk. A name
    // that is no known system colour is passed over, so two of the three entries remain.
    const auto colores = ColoresSistemaDeHoja(QStringLiteral("/*\n * clWindow=$00102030\n clBtnFace=$00FFFFFF\n"
                                                             " * clNinguno=$00000001\n */\nQMenu { color: red; }\n"));
    EXPECT_EQ(colores.size(), 2);
    EXPECT_EQ(colores.value(clWindow), 0x102030);
    EXPECT_EQ(colores.value(clBtnFace), 0xFFFFFF);
}

TEST(Temas, EveryInstalledStyleHasItsSectionIconSetAndBackground)
{
    TemaPrueba prueba;
    // Points the program at the data folder of the source tree, so this test checks the styles
    // that are really delivered.
    ParametrosAplicacion.DirectorioAplicacion = qvn::test::SourceDir() + QStringLiteral("/data/");
    const QDir carpeta(CarpetaEstilos());
    ASSERT_TRUE(carpeta.exists(QStringLiteral("ThemesConfig.ini"))) << carpeta.path().toStdString();
    const QStringList estilos = GetListaEstilos();
    EXPECT_TRUE(estilos.contains(QStringLiteral("Donostia")));
    QFile archivo(carpeta.filePath(QStringLiteral("ThemesConfig.ini")));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(archivo.readAll());
    EXPECT_FALSE(LineasSeccion(texto, QStringLiteral("THEME_Default")).isEmpty());
    EXPECT_FALSE(QImage(carpeta.filePath(QStringLiteral("DefaultBackground.jpg"))).isNull());
    // Gathered over the whole loop: a single dark style is enough, so it can be judged only at the
    // end.
    bool oscuro = false;
    for (const QString &estilo : estilos) {
        SCOPED_TRACE(estilo.toStdString());
        ParametrosAplicacion.AspectoAplicacion = estilo;
        EXPECT_FALSE(LineasSeccion(texto, QStringLiteral("THEME_") + estilo).isEmpty());
        EXPECT_FALSE(QImage(carpeta.filePath(estilo + QStringLiteral("Background.jpg"))).isNull());
        // Called without a folder, it loads from the installed styles, using the style name set
        // just above.
        ASSERT_NO_THROW(CargarConfiguracionTema());
        EXPECT_FALSE(TemaAplicacion().ThemeIcons.isNull());
        EXPECT_GE(ColoresSistemaDeHoja(HojaEstilo(estilo)).size(), 8);
        oscuro = oscuro || ThemeFeatures.contains(QLatin1String("Dark"));
        // Every icon the configuration places lies inside its picture.
        for (const QString &linea : TemaAplicacion().ThemeIconsList) {
            // An entry such as "pbA=32,0" is cut after the equals sign and at the comma to get the
            // icon's upper left corner.
            const QStringList xy = linea.section(u'=', 1).split(u',');
            EXPECT_TRUE(TemaAplicacion().ThemeIcons.rect().contains(
                QRect(xy.value(0).toInt(), xy.value(1).toInt(), TamanoIconoTema, TamanoIconoTema)))
                << linea.toStdString();
        }
        // These buttons need an icon in every style, so a new style whose configuration leaves one
        // out fails here.
        for (const char *boton : {"pbConfigurar", "pbExpandir", "pbCompactar", "pbBuscar", "pbInformacion"}) {
            QPixmap icono;
            EXPECT_TRUE(AsignarIcono(QString::fromLatin1(boton), icono)) << boton;
        }
    }
    EXPECT_TRUE(oscuro) << "a dark theme is installed";
}

// Qt's style reads a standard icon's files on every request (every MDI
// window, every menu bar); the program's style keeps each one once read.
TEST(Temas, TheProgramsStyleReadsEachStandardIconOnce)
{
    TemaPrueba prueba;
    const QString anterior = QApplication::style()->name();
    // Sheet, palette and style belong to the whole application, so they are given back even when
    // an ASSERT ends the test early. The saved name is captured by reference and is declared
    // first, so it is still alive when this runs.
    const auto restaurar = OnScopeExit([&anterior] {
        qApp->setStyleSheet({});
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setStyle(anterior);
    });
    // One style comes without a style sheet and one with it, because a sheet puts a further layer
    // between the widgets and the style that keeps the icons.
    for (const QString &estilo : {QStringLiteral("Fusion"), QStringLiteral("Donostia")}) {
        SCOPED_TRACE(estilo.toStdString());
        ParametrosAplicacion.DirectorioAplicacion = qvn::test::SourceDir() + QStringLiteral("/data/");
        ASSERT_TRUE(AplicarEstilo(estilo));
        EXPECT_EQ(estilo == u"Donostia", !qApp->styleSheet().isEmpty());
        QWidget ventana;
        // Copies of one icon share their cache key, while an icon built again gets a new one.
        // Equal keys on two requests therefore show that the second did not build it anew.
        const QIcon cierre = ventana.style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, &ventana);
        EXPECT_FALSE(cierre.isNull());
        EXPECT_EQ(ventana.style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, &ventana).cacheKey(),
                  cierre.cacheKey());
        // A different standard icon must have a different key, otherwise a cache that returned one
        // icon for every request would pass.
        EXPECT_NE(ventana.style()->standardIcon(QStyle::SP_TitleBarMaxButton, nullptr, &ventana).cacheKey(),
                  cierre.cacheKey());
        const QPixmap glifo = QApplication::style()->standardPixmap(QStyle::SP_TrashIcon);
        EXPECT_EQ(QApplication::style()->standardPixmap(QStyle::SP_TrashIcon).cacheKey(), glifo.cacheKey());
        // Wrapping again keeps the wrapped style; a style Qt lacks changes nothing.
        UsarEstiloConCache();
        EXPECT_FALSE(UsarEstiloConCache(QStringLiteral("NoExiste")));
        EXPECT_EQ(QApplication::style()->standardPixmap(QStyle::SP_TrashIcon).cacheKey(), glifo.cacheKey());
    }
}

// A theme's "FontName=" names the program's font family; the platform's size stays.
TEST(Temas, AThemesFontNameBecomesTheProgramsFont)
{
    // No section is written for this style, so its settings come from the default section.
    TemaPrueba prueba(QStringLiteral("Propio"));
    const QFont anterior = QApplication::font();
    const auto restaurar = OnScopeExit([&anterior] { QApplication::setFont(anterior); });
    TempFolder carpeta;
    QDir(carpeta.Path()).mkpath(QStringLiteral("Styles"));
    // Rewrites the whole configuration with other features, so the same folder can serve for a
    // theme with a font name and then one without.
    const auto escribirTema = [&carpeta](const QString &Caracteristicas) {
        carpeta.Write(QStringLiteral("Styles/ThemesConfig.ini"),
                      (QStringLiteral("[THEME_Default]\nIconSet=DefaultIconSet\nThemeFeatures=") + Caracteristicas +
                       QStringLiteral("\n"))
                          .toUtf8());
    };
    // The icon set must exist, because a missing one makes the load fail. What it shows does not
    // matter here.
    QImage(16, 16, QImage::Format_ARGB32).save(carpeta.File(QStringLiteral("Styles/DefaultIconSet.png")));
    ParametrosAplicacion.DirectorioAplicacion = carpeta.Path();

    escribirTema(QStringLiteral("Light,FontName=DejaVu Serif,BackgroundFontColor=6963736"));
    InicializarTema();
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(QApplication::font().pointSizeF(), anterior.pointSizeF());
    // ValorCaracteristica takes one value out of the comma-separated features. A name that is not
    // among them gives an empty text, as the last check of this test shows.
    EXPECT_EQ(ValorCaracteristica(ThemeFeatures, QStringLiteral("BackgroundFontColor")), QStringLiteral("6963736"));

    // Loaded after the theme with a font, so the check proves that the platform's family comes
    // back and the earlier font does not linger.
    escribirTema(QStringLiteral("Light"));
    InicializarTema();
    EXPECT_EQ(QApplication::font().family(), anterior.family()) << "a theme without FontName keeps the platform's";
    EXPECT_EQ(ValorCaracteristica(ThemeFeatures, QStringLiteral("FontName")), QString());
}

// Read-only grids take the detail-grid colours, editable ones the window's;
// under Coat the titles follow too, under the style's system colours.
TEST(Temas, AGridIsColouredAsEditableOrReadOnly)
{
    TemaPrueba prueba;
    TDBGrid rejilla(nullptr, nullptr);
    // Read afresh at each call, because the palette changes between the checks.
    const auto titulos = [&rejilla] { return rejilla.Widget()->palette().color(QPalette::Button); };

    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo");
    // The standard colours are worked out from the current mode and system colours, so this has to
    // run again after either changes and before the grid is coloured.
    CalcularColoresEstandar();
    const QColor tituloPlataforma = titulos();
    SetDBGridStyleColor(rejilla, QStringLiteral("ReadOnly"));
    EXPECT_EQ(rejilla.Color(), ColorQt(clInfoBk));
    EXPECT_EQ(titulos(), tituloPlataforma) << "without Coat the titles keep the platform's colour";
    // An empty style name stands for an editable grid.
    SetDBGridStyleColor(rejilla, {});
    EXPECT_EQ(rejilla.Color(), ColorQt(clWindow));

    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo,Coat");
    // Four different values, so each check can tell which one was used: clInfoBk and clScrollBar
    // for the cells and titles of a read-only grid, clWindow and clBtnFace for those of an
    // editable one.
    TemaAplicacion().ColoresSistema = {
        {clInfoBk, 0x102030}, {clScrollBar, 0x405060}, {clWindow, 0x708090}, {clBtnFace, 0xA0B0C0}};
    CalcularColoresEstandar();
    SetDBGridStyleColor(rejilla, QStringLiteral("ReadOnly"));
    // A TColor keeps red in its lowest byte, so 0x102030 is red 0x30, green 0x20 and blue 0x10,
    // the reverse of the order QColor takes.
    EXPECT_EQ(rejilla.Color(), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(titulos(), QColor(0x60, 0x50, 0x40));
    SetDBGridStyleColor(rejilla, {});
    EXPECT_EQ(rejilla.Color(), QColor(0x90, 0x80, 0x70));
    EXPECT_EQ(titulos(), QColor(0xC0, 0xB0, 0xA0));
}
