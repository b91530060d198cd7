// The run's theme in the "Coat" interface: a style (a Qt style sheet
// Styles/<name>.qss whose comment block lists the style's system colours as
// "clWindow=$00BBGGRR" lines) and, from Styles/ThemesConfig.ini, its icon set
// (a PNG of 16 x 16 cells), the colour set that replaces the colours forms
// were designed with, its features ("Dark", "FontName=...") and its
// information text. The service form loads it once, at its creation; every
// form then asks here which colour, icon or background to use. Without
// "Coat", or under the plain looks "Windows" and "Basic", most answers are
// the design colours themselves.
#pragma once

#include <platform/rtl/Graphics.h>

#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class QWidget;

namespace qvn {

class TDBGrid;

// The platform's system colours: the high byte set, the index in the low one.
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clMenu = static_cast<TColor>(0xFF000004u);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
inline constexpr TColor clMenuText = static_cast<TColor>(0xFF000007u);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000Eu);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);
inline constexpr TColor clInfoText = static_cast<TColor>(0xFF000017u);
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018u);

inline constexpr int TamanoIconoTema = 16;
// Height of the "Tabulada" mode's tab bar before scaling.
inline constexpr int AltoBarraPestanas = 22;

// The features of the active theme ("Dark", "BackgroundFontColor=n", ...,
// comma-separated); empty while no theme sets them.
extern QString ThemeFeatures;
// The value of a feature "Nombre=valor" (up to the next ","); empty when the
// features do not name it.
QString ValorCaracteristica(const QString &Caracteristicas, const QString &Nombre);
// The application's font: Base in the family the theme's "FontName=" names,
// Base itself when the theme names none.
QFont FuenteAplicacion(const QFont &Base);

struct TTemaAplicacion
{
    QPixmap ThemeIcons;
    QStringList ThemeIconsList;     // button name=x,y
    QStringList ThemeMenuIconsList; // menu item name=button name
    QStringList ThemeColorSet;      // clXxx=colour text
    QString ThemeHintText;          // lines separated by "·"
    // The active style's system colours (its .qss file).
    QHash<TColor, TColor> ColoresSistema;

    // The twelve standard bitmaps other forms draw in grids and panels.
    QPixmap BMPSeleccionado, BMPDocElectronicaON, BMPDocElectronicaOFF, BMPSemaforo, BMPSemaforoGNEVERDE,
        BMPSemaforoGNEROJO, BMPSemaforoGNEAMBAR, BMPLedVerdeON, BMPLedAmbarON, BMPLedRojoON, BMPContextMenuPanelControl,
        BMPInformacion;

    // Standard colours of the run (fonts of progress degrees 0 to 3, the
    // highlighted delivery columns, read-only grids and their fixed cells).
    TColor ColorGradoAvance0 = 0, ColorGradoAvance1 = 0, ColorGradoAvance2 = 0, ColorGradoAvance3 = 0;
    TColor ColorResaltadoEntrega = 0xD5D5FF;
    TColor ColorRejillaDetalle = clInfoBk, ColorFijoRejillaDetalle = clScrollBar;
};

// The run's theme (one per process).
TTemaAplicacion &TemaAplicacion();

// The folder of the styles and the theme configuration: DirectorioAplicacion +
// "Styles" when it exists, else the Styles folder of the installed data (the
// build tree's share folder too).
QString CarpetaEstilos();
// The names of the style files (*.qss of CarpetaEstilos), each up to its first ".".
QStringList GetListaEstilos();
// The text of a style's sheet; empty when the style has none.
QString HojaEstilo(const QString &Estilo);
// The system colours a style sheet lists.
QHash<TColor, TColor> ColoresSistemaDeHoja(const QString &Hoja);

// The lines of an INI-like text's section: the text after "[Seccion]" up to
// the next "[", without blank lines.
QStringList LineasSeccion(const QString &Texto, const QString &Seccion);
// The "[BUTTON_ICONS]" lines: for a name given twice the last one wins, a
// name with an empty value disappears.
QStringList ListaIconosBotones(const QStringList &Lineas);
// The "[MENUBUTTONS]" lines "B=m1,m2," as one "m=B" line per menu item.
QStringList ListaIconosMenu(const QStringList &Lineas);

// Loads the theme of the active style (AspectoAplicacion) from Carpeta, only
// with "Coat": a missing configuration file or icon-set picture throws.
void CargarConfiguracionTema(const QString &Carpeta = CarpetaEstilos());
// The standard bitmaps, drawn by the program; the theme replaces them with its icons.
void CrearBitmapsEstandar();
// The standard colours of the run, after the theme is loaded.
void CalcularColoresEstandar();
// Creation of the service form: bitmaps, theme, colours.
void InicializarTema();

// The plain look: Coat cancelled, or the style "Windows" or "Basic".
bool AspectoPlano();
TColor GetStyleSystemColor(TColor Color);
// The colour to use instead of a design colour.
TColor GetBetterColor(TColor Color);
// The style's font colour of "sfGridItemNormal" or "sfTextLabelNormal".
TColor GetStyleFontColor(const QString &StyleFont, TColor DefaultColor);
// The background colour of a control under the style.
TColor GetStyleColor(const QWidget *Control);
// Copies the 16 x 16 icon of a button name into Bitmap; a name without an
// icon leaves it unchanged. False when there was none.
bool AsignarIcono(const QString &NombreBoton, QPixmap &Bitmap, const QString &Opciones = {});
// The icon a menu item shows (ThemeMenuIconsList); null when none.
QPixmap IconoMenu(const QString &NombreItem);
// Draws a small bitmap centred in a 20-pixel-wide cell starting at DestRect's
// left edge (or at OffSet when not -1), over the cell's current background;
// the bitmap's lower-left pixel colour is transparent.
void DrawBitmapInCanvas(QPainter &Canvas, const QPixmap &Bitmap, const QRect &DestRect, int OffSet);
// Colours a grid as editable, or as read-only with "ReadOnly" in Opciones:
// its cells and, under Coat, its fixed cells (titles and indicator).
void SetDBGridStyleColor(TDBGrid &DBGrid, const QString &Opciones);
// Darkens a colour by Grado percent (negative lightens); a system colour is
// treated as its index number.
TColor OscurecerColor(TColor Color, int Grado);

// The platform's colour of a TColor (system colours through the style).
QColor ColorQt(TColor Color);
// Applies a style: Qt's own style of that name, or the Fusion style with the
// sheet's system colours as the palette and the sheet itself. False when
// there is no such style.
bool AplicarEstilo(const QString &Estilo);
// Makes Qt's style of that name (empty: the application's current one,
// unless it is wrapped already) the application's style, wrapped so that its
// standard icons and pixmaps are read once, not on every window and menu
// bar; AplicarEstilo goes through it. False when Qt has no such style.
bool UsarEstiloConCache(const QString &Estilo = {});

} // namespace qvn
