#include "Temas.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

#include <cmath>

namespace qvn {

QString ThemeFeatures;

namespace {

const QString kConfiguracion = QStringLiteral("ThemesConfig.ini");

// Qt's styles read a standard icon's image files each time one is asked for:
// every MDI window's title bar and every menu bar's extension button. The
// icons do not change while the style lives, so each is read once.
class TEstiloConCache : public QProxyStyle
{
public:
    explicit TEstiloConCache(QStyle *Base) : QProxyStyle(Base) {}

    QIcon standardIcon(StandardPixmap Icono, const QStyleOption *Opcion, const QWidget *Widget) const override
    {
        if (Opcion)
            return QProxyStyle::standardIcon(Icono, Opcion, Widget);
        return Guardado(iconos_, Icono, Widget, [&] { return QProxyStyle::standardIcon(Icono, nullptr, Widget); });
    }

    QPixmap standardPixmap(StandardPixmap Icono, const QStyleOption *Opcion, const QWidget *Widget) const override
    {
        if (Opcion)
            return QProxyStyle::standardPixmap(Icono, Opcion, Widget);
        return Guardado(pixmaps_, Icono, Widget, [&] { return QProxyStyle::standardPixmap(Icono, nullptr, Widget); });
    }

private:
    using TClave = QPair<int, int>;

    // Arrows mirror right to left and pixmaps follow the screen's pixel ratio.
    template <typename T, typename Leer>
    static T Guardado(QHash<TClave, T> &Guardados, StandardPixmap Icono, const QWidget *Widget, Leer Leido)
    {
        const bool derechaAIzquierda =
            (Widget ? Widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        const int ratio = qRound(100 * (Widget ? Widget->devicePixelRatio() : qApp->devicePixelRatio()));
        const TClave clave{int(Icono) * 2 + int(derechaAIzquierda), ratio};
        auto it = Guardados.constFind(clave);
        if (it == Guardados.cend())
            it = Guardados.insert(clave, Leido());
        return *it;
    }

    mutable QHash<TClave, QIcon> iconos_;
    mutable QHash<TClave, QPixmap> pixmaps_;
};

bool ConCoat()
{
    return ParametrosAplicacion.ModalidadesInterfaz.contains(QLatin1String("Coat"));
}

bool EsColorSistema(TColor Color)
{
    return (static_cast<unsigned>(Color) & 0xFF000000u) == 0xFF000000u;
}

QColor DeTColor(TColor Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor ATColor(const QColor &Color)
{
    return RGBToColor(Color.red(), Color.green(), Color.blue());
}

// What the platform's palette gives a system colour the style does not list.
QColor ColorPaleta(TColor Color)
{
    static const QHash<TColor, QPalette::ColorRole> roles = {
        {clScrollBar, QPalette::Window},
        {clMenu, QPalette::Window},
        {clWindow, QPalette::Base},
        {clMenuText, QPalette::WindowText},
        {clWindowText, QPalette::Text},
        {clHighlight, QPalette::Highlight},
        {clHighlightText, QPalette::HighlightedText},
        {clBtnFace, QPalette::Button},
        {clBtnText, QPalette::ButtonText},
        {clInfoText, QPalette::ToolTipText},
        {clInfoBk, QPalette::ToolTipBase},
    };
    return QApplication::palette().color(roles.value(Color, QPalette::Window));
}

QString LeerTexto(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("No ha sido posible leer el archivo ") + QDir::toNativeSeparators(Ruta));
    return QString::fromUtf8(archivo.readAll());
}

// The value of Clave among name=value lines; empty when absent.
QString Valor(const QStringList &Lineas, const QString &Clave)
{
    return ValorLista(Clave, Lineas).trimmed();
}

enum class Dibujo
{
    Flecha,
    Documento,
    Circulo,
    Led,
    Lineas,
    Informacion
};

QPixmap DibujarEstandar(Dibujo Tipo, const QColor &Color)
{
    QPixmap bitmap(TamanoIconoTema, TamanoIconoTema);
    bitmap.fill(Qt::transparent);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Color.darker(150), 1));
    p.setBrush(Color);
    switch (Tipo) {
    case Dibujo::Flecha: {
        QPainterPath flecha;
        flecha.moveTo(3, 3);
        flecha.lineTo(13, 8);
        flecha.lineTo(3, 13);
        flecha.closeSubpath();
        p.drawPath(flecha);
        break;
    }
    case Dibujo::Documento:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setBrush(Color);
        p.drawEllipse(QRectF(7.5, 8.5, 6, 6));
        break;
    case Dibujo::Circulo:
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    case Dibujo::Led:
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QRectF(5.5, 5, 3, 3));
        break;
    case Dibujo::Lineas:
        for (int y : {4, 8, 12})
            p.drawRect(QRectF(2.5, y - 0.5, 11, 1));
        break;
    case Dibujo::Informacion:
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.5));
        break;
    }
    return bitmap;
}

struct BitmapEstandar
{
    QPixmap TTemaAplicacion::*Campo;
    Dibujo Tipo;
    QColor Color;
    const char *Icono; // the theme's button name
};

const BitmapEstandar *BitmapsEstandar(int &Cuantos)
{
    static const QColor verde(0, 150, 60), rojo(210, 40, 40), ambar(240, 170, 0), azul(30, 100, 200),
        gris(150, 150, 150);
    static const BitmapEstandar tabla[] = {
        {&TTemaAplicacion::BMPSeleccionado, Dibujo::Flecha, azul, "pbSeleccionado"},
        {&TTemaAplicacion::BMPDocElectronicaON, Dibujo::Documento, verde, "pbDocumentacionElectronicaON"},
        {&TTemaAplicacion::BMPDocElectronicaOFF, Dibujo::Documento, gris, "pbDocumentacionElectronica"},
        {&TTemaAplicacion::BMPSemaforo, Dibujo::Circulo, verde, "pbSemaforo"},
        {&TTemaAplicacion::BMPSemaforoGNEVERDE, Dibujo::Circulo, verde, "pbSemaforoVERDE"},
        {&TTemaAplicacion::BMPSemaforoGNEROJO, Dibujo::Circulo, rojo, "pbSemaforoROJO"},
        {&TTemaAplicacion::BMPSemaforoGNEAMBAR, Dibujo::Circulo, ambar, "pbSemaforoAMBAR"},
        {&TTemaAplicacion::BMPLedVerdeON, Dibujo::Led, verde, "pbLedVerde"},
        {&TTemaAplicacion::BMPLedAmbarON, Dibujo::Led, ambar, "pbLedAmbar"},
        {&TTemaAplicacion::BMPLedRojoON, Dibujo::Led, rojo, "pbLedRojo"},
        {&TTemaAplicacion::BMPContextMenuPanelControl, Dibujo::Lineas, QColor(70, 70, 70), "pbContextMenuPanelControl"},
        {&TTemaAplicacion::BMPInformacion, Dibujo::Informacion, azul, "pbInformacion"},
    };
    Cuantos = static_cast<int>(std::size(tabla));
    return tabla;
}

} // namespace

TTemaAplicacion &TemaAplicacion()
{
    static TTemaAplicacion tema;
    return tema;
}

QString CarpetaEstilos()
{
    const QString directorio = ParametrosAplicacion.DirectorioAplicacion;
    const QString propia = QDir(directorio).filePath(QStringLiteral("Styles"));
    if (!directorio.isEmpty() && QFileInfo(propia).isDir())
        return propia;
    const QString instalada =
        CarpetaEstructurasInstalada(directorio.isEmpty() ? QCoreApplication::applicationDirPath() : directorio);
    return instalada.isEmpty() ? propia : QDir(instalada).filePath(QStringLiteral("Styles"));
}

QStringList GetListaEstilos()
{
    QStringList estilos;
    const QDir carpeta(CarpetaEstilos());
    for (const QString &archivo : carpeta.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Unsorted))
        estilos << archivo.section(u'.', 0, 0);
    return estilos;
}

QString HojaEstilo(const QString &Estilo)
{
    if (Estilo.isEmpty())
        return {};
    QFile hoja(QDir(CarpetaEstilos()).filePath(Estilo + QStringLiteral(".qss")));
    return hoja.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(hoja.readAll()) : QString();
}

QHash<TColor, TColor> ColoresSistemaDeHoja(const QString &Hoja)
{
    static const QRegularExpression linea(QStringLiteral(R"(^[\s*]*(cl[A-Za-z]+)\s*=\s*(\$[0-9A-Fa-f]{8})\s*$)"),
                                          QRegularExpression::MultilineOption);
    static const QHash<QString, TColor> sistema = {
        {QStringLiteral("clScrollBar"), clScrollBar},
        {QStringLiteral("clMenu"), clMenu},
        {QStringLiteral("clWindow"), clWindow},
        {QStringLiteral("clMenuText"), clMenuText},
        {QStringLiteral("clWindowText"), clWindowText},
        {QStringLiteral("clHighlight"), clHighlight},
        {QStringLiteral("clHighlightText"), clHighlightText},
        {QStringLiteral("clBtnFace"), clBtnFace},
        {QStringLiteral("clBtnText"), clBtnText},
        {QStringLiteral("clInfoText"), clInfoText},
        {QStringLiteral("clInfoBk"), clInfoBk},
    };
    QHash<TColor, TColor> colores;
    for (auto coincidencia = linea.globalMatch(Hoja); coincidencia.hasNext();) {
        const auto m = coincidencia.next();
        if (sistema.contains(m.captured(1)))
            colores.insert(sistema.value(m.captured(1)), ColorDeTextoHex(m.captured(2)));
    }
    return colores;
}

QStringList LineasSeccion(const QString &Texto, const QString &Seccion)
{
    if (!Texto.contains(u'[' + Seccion + u']'))
        return {};
    QStringList lineas;
    for (const QString &linea : SeccionTexto(Seccion, Texto).split(u'\n'))
        if (!linea.trimmed().isEmpty())
            lineas << linea.trimmed();
    return lineas;
}

QStringList ListaIconosBotones(const QStringList &Lineas)
{
    QStringList resultado;
    QStringList vistos;
    for (qsizetype i = Lineas.size() - 1; i >= 0; --i) {
        const QString nombre = Lineas[i].section(u'=', 0, 0).trimmed();
        if (vistos.contains(nombre, Qt::CaseInsensitive))
            continue;
        vistos << nombre;
        const QString valor = Lineas[i].section(u'=', 1).trimmed();
        if (!valor.isEmpty())
            resultado.prepend(nombre + u'=' + valor);
    }
    return resultado;
}

QStringList ListaIconosMenu(const QStringList &Lineas)
{
    QStringList resultado;
    for (const QString &linea : Lineas) {
        const QString boton = linea.section(u'=', 0, 0).trimmed();
        QString items = linea.section(u'=', 1).trimmed();
        if (boton.isEmpty() || items.isEmpty())
            continue;
        if (items.endsWith(u','))
            items.chop(1);
        for (const QString &item : items.split(u','))
            resultado << item.trimmed() + u'=' + boton;
    }
    return resultado;
}

void CargarConfiguracionTema(const QString &Carpeta)
{
    TTemaAplicacion &tema = TemaAplicacion();
    if (!ConCoat())
        return;
    const QDir carpeta(Carpeta);
    const QString texto = LeerTexto(carpeta.filePath(kConfiguracion));
    const QString estilo = ParametrosAplicacion.AspectoAplicacion;
    tema.ColoresSistema = ColoresSistemaDeHoja(HojaEstilo(estilo));

    const QString porDefecto = QStringLiteral("THEME_Default");
    QString seccion = QStringLiteral("THEME_") + estilo;
    // A key the style's section lacks is read from the default section, and
    // what follows it is then read from there too.
    const auto leer = [&](const QString &Clave, const QString &Defecto) {
        QString valor = Valor(LineasSeccion(texto, seccion), Clave);
        if (valor.isEmpty()) {
            seccion = porDefecto;
            valor = Valor(LineasSeccion(texto, seccion), Clave);
        }
        return valor.isEmpty() ? Defecto : valor;
    };
    const QString iconSet = leer(QStringLiteral("IconSet"), QStringLiteral("DefaultIconSet"));
    const QString colorSet = leer(QStringLiteral("SectionColorSet"), QStringLiteral("THEME_DEFAULTCOLORSET"));
    ThemeFeatures = Valor(LineasSeccion(texto, seccion), QStringLiteral("ThemeFeatures"));
    tema.ThemeHintText = Valor(LineasSeccion(texto, seccion), QStringLiteral("ThemeHintText"));

    const QString rutaIconos = carpeta.filePath(iconSet + QStringLiteral(".png"));
    QImage imagen;
    if (!imagen.load(rutaIconos))
        throw EInOutError(QStringLiteral("No ha sido posible leer el archivo ") + QDir::toNativeSeparators(rutaIconos));
    tema.ThemeColorSet = LineasSeccion(texto, colorSet);
    tema.ThemeIconsList = ListaIconosBotones(LineasSeccion(texto, QStringLiteral("BUTTON_ICONS")));
    tema.ThemeMenuIconsList = ListaIconosMenu(LineasSeccion(texto, QStringLiteral("MENUBUTTONS")));

    QPixmap iconos(imagen.size());
    iconos.fill(ColorQt(clBtnFace));
    QPainter(&iconos).drawImage(0, 0, imagen);
    tema.ThemeIcons = iconos;

    int cuantos = 0;
    const BitmapEstandar *tabla = BitmapsEstandar(cuantos);
    for (int i = 0; i < cuantos; ++i)
        AsignarIcono(QString::fromLatin1(tabla[i].Icono), tema.*(tabla[i].Campo));
}

void CrearBitmapsEstandar()
{
    int cuantos = 0;
    const BitmapEstandar *tabla = BitmapsEstandar(cuantos);
    for (int i = 0; i < cuantos; ++i)
        TemaAplicacion().*(tabla[i].Campo) = DibujarEstandar(tabla[i].Tipo, tabla[i].Color);
}

void CalcularColoresEstandar()
{
    TTemaAplicacion &tema = TemaAplicacion();
    tema.ColorGradoAvance0 = GetBetterColor(0x008000);
    tema.ColorGradoAvance1 = GetBetterColor(0xFF0000);
    tema.ColorGradoAvance2 = GetBetterColor(0xFF00FF);
    tema.ColorGradoAvance3 = GetBetterColor(0x0000FF);
    tema.ColorResaltadoEntrega = 0xD5D5FF;
    tema.ColorRejillaDetalle = clInfoBk;
    tema.ColorFijoRejillaDetalle = clScrollBar;
    if (ConCoat()) {
        tema.ColorRejillaDetalle = GetStyleSystemColor(clInfoBk);
        tema.ColorFijoRejillaDetalle = GetStyleSystemColor(clScrollBar);
    }
}

QString ValorCaracteristica(const QString &Caracteristicas, const QString &Nombre)
{
    const QString clave = Nombre + u'=';
    const qsizetype inicio = Caracteristicas.indexOf(clave);
    return inicio < 0 ? QString() : Caracteristicas.mid(inicio + clave.size()).section(u',', 0, 0);
}

QFont FuenteAplicacion(const QFont &Base)
{
    QFont fuente = Base;
    const QString familia = ValorCaracteristica(ThemeFeatures, QStringLiteral("FontName")).trimmed();
    if (!familia.isEmpty())
        fuente.setFamilies({familia});
    return fuente;
}

void InicializarTema()
{
    // The platform's own font stays the base: a theme changes only the family.
    static const QFont fuentePlataforma = QApplication::font();
    TemaAplicacion() = TTemaAplicacion();
    ThemeFeatures.clear();
    CrearBitmapsEstandar();
    CargarConfiguracionTema();
    CalcularColoresEstandar();
    QApplication::setFont(FuenteAplicacion(fuentePlataforma));
}

bool AspectoPlano()
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    return P.AnularModalidadCoat == u"SI" || P.AspectoAplicacion == u"Windows" || P.AspectoAplicacion == u"Basic";
}

TColor GetStyleSystemColor(TColor Color)
{
    if (AspectoPlano() && Color == clWindowText)
        return 0;
    if (!ConCoat() || !EsColorSistema(Color))
        return Color;
    const auto &colores = TemaAplicacion().ColoresSistema;
    return colores.contains(Color) ? colores.value(Color) : ATColor(ColorPaleta(Color));
}

TColor GetBetterColor(TColor Color)
{
    if (AspectoPlano() && Color == clWindowText)
        return 0;
    if (!ConCoat())
        return Color;
    if (Color == 0xFFFFFF)
        return GetStyleSystemColor(clWindow);
    if (Color == 0)
        return GetStyleSystemColor(clWindowText);
    const QString nombre = NombreColorVCL(Color);
    if (nombre.isEmpty())
        return Color;
    return ColorDeTextoHex(Valor(TemaAplicacion().ThemeColorSet, nombre));
}

TColor GetStyleFontColor(const QString &StyleFont, TColor DefaultColor)
{
    if (!ConCoat())
        return DefaultColor;
    if (StyleFont == u"sfGridItemNormal" || StyleFont == u"sfTextLabelNormal")
        return GetStyleSystemColor(clWindowText);
    return DefaultColor;
}

TColor GetStyleColor(const QWidget *Control)
{
    if (!Control)
        return GetStyleSystemColor(clBtnFace);
    if (!ConCoat())
        return ATColor(Control->palette().color(Control->backgroundRole()));
    if (dynamic_cast<const TDBEdit *>(Control) || dynamic_cast<const TListView *>(Control))
        return GetStyleSystemColor(clWindow);
    if (dynamic_cast<const TTreeView *>(Control))
        return ATColor(Control->palette().color(QPalette::Base));
    return GetStyleSystemColor(clBtnFace);
}

bool AsignarIcono(const QString &NombreBoton, QPixmap &Bitmap, const QString & /*Opciones*/)
{
    const QString posicion = Valor(TemaAplicacion().ThemeIconsList, NombreBoton);
    const auto numero = [](const QString &Texto) {
        bool ok = false;
        const int n = Texto.trimmed().toInt(&ok);
        return ok ? n : -1;
    };
    const int x = numero(posicion.section(u',', 0, 0));
    const int y = numero(posicion.section(u',', 1, 1));
    if (x == -1 && y == -1)
        return false;
    Bitmap = TemaAplicacion().ThemeIcons.copy(x, y, TamanoIconoTema, TamanoIconoTema);
    return true;
}

QPixmap IconoMenu(const QString &NombreItem)
{
    const QString boton = Valor(TemaAplicacion().ThemeMenuIconsList, NombreItem);
    QPixmap icono;
    if (!boton.isEmpty())
        AsignarIcono(boton, icono);
    return icono;
}

void DrawBitmapInCanvas(QPainter &Canvas, const QPixmap &Bitmap, const QRect &DestRect, int OffSet)
{
    const int derecha = DestRect.left() + TamanoIconoTema + 4;
    const int izquierda = OffSet != -1 ? OffSet : DestRect.left();
    const QRect celda(izquierda, DestRect.top(), derecha - izquierda, DestRect.height());
    const QPoint posicion(celda.left() + (celda.width() - Bitmap.width()) / 2,
                          celda.top() + (celda.height() - Bitmap.height()) / 2);
    // The cell keeps its current background under the icon.
    QImage fondo;
    if (auto *imagen = dynamic_cast<QImage *>(Canvas.device()))
        fondo = *imagen;
    else if (auto *pixmap = dynamic_cast<QPixmap *>(Canvas.device()))
        fondo = pixmap->toImage();
    if (fondo.valid(posicion))
        Canvas.fillRect(celda, QColor::fromRgba(fondo.pixel(posicion)));
    if (Bitmap.isNull())
        return;
    QPixmap transparente = Bitmap;
    const QImage imagen = Bitmap.toImage();
    transparente.setMask(Bitmap.createMaskFromColor(imagen.pixelColor(0, imagen.height() - 1), Qt::MaskInColor));
    Canvas.drawPixmap(posicion, transparente);
}

void SetDBGridStyleColor(TDBGrid &DBGrid, const QString &Opciones)
{
    const bool soloLectura = Opciones.contains(QLatin1String("ReadOnly"));
    const TTemaAplicacion &tema = TemaAplicacion();
    DBGrid.SetColor(ColorQt(soloLectura ? tema.ColorRejillaDetalle : GetStyleSystemColor(clWindow)));
    if (!ConCoat())
        return;
    QPalette colores = DBGrid.Widget()->palette();
    colores.setColor(QPalette::Button,
                     ColorQt(soloLectura ? tema.ColorFijoRejillaDetalle : GetStyleSystemColor(clBtnFace)));
    DBGrid.Widget()->setPalette(colores);
}

TColor OscurecerColor(TColor Color, int Grado)
{
    const unsigned valor = static_cast<unsigned>(Color);
    const double factor = 1.0 - Grado / 100.0;
    const auto componente = [factor](unsigned Byte) {
        return static_cast<int>(std::clamp(std::nearbyint(Byte * factor), 0.0, 255.0));
    };
    const int rojo = componente(valor & 0xFF);
    const int verde = componente((valor >> 8) & 0xFF);
    const int azul = componente((valor >> 16) & 0xFF);
    return rojo + verde * 256 + azul * 65536;
}

QColor ColorQt(TColor Color)
{
    const TColor color = GetStyleSystemColor(Color);
    return EsColorSistema(color) ? ColorPaleta(color) : DeTColor(color);
}

bool UsarEstiloConCache(const QString &Estilo)
{
    if (Estilo.isEmpty() && dynamic_cast<TEstiloConCache *>(QApplication::style()))
        return true;
    // The wrapped style must be a new one: the application deletes the style it replaces.
    QStyle *base = QStyleFactory::create(Estilo.isEmpty() ? QApplication::style()->name() : Estilo);
    if (!base)
        return false;
    QApplication::setStyle(new TEstiloConCache(base));
    return true;
}

bool AplicarEstilo(const QString &Estilo)
{
    if (Estilo.isEmpty())
        return false;
    if (QStyleFactory::keys().contains(Estilo, Qt::CaseInsensitive))
        return UsarEstiloConCache(Estilo);
    const QString hoja = HojaEstilo(Estilo);
    if (hoja.isEmpty())
        return false;
    UsarEstiloConCache(QStringLiteral("Fusion"));
    QPalette paleta = QApplication::style()->standardPalette();
    const auto colores = ColoresSistemaDeHoja(hoja);
    const auto poner = [&](TColor Sistema, std::initializer_list<QPalette::ColorRole> Roles) {
        if (colores.contains(Sistema))
            for (QPalette::ColorRole rol : Roles)
                paleta.setColor(rol, DeTColor(colores.value(Sistema)));
    };
    poner(clBtnFace, {QPalette::Window, QPalette::Button});
    poner(clBtnText, {QPalette::WindowText, QPalette::ButtonText});
    poner(clWindow, {QPalette::Base});
    poner(clWindowText, {QPalette::Text});
    poner(clHighlight, {QPalette::Highlight});
    poner(clHighlightText, {QPalette::HighlightedText});
    poner(clInfoBk, {QPalette::ToolTipBase, QPalette::AlternateBase});
    poner(clInfoText, {QPalette::ToolTipText});
    QApplication::setPalette(paleta);
    qApp->setStyleSheet(hoja);
    return true;
}

} // namespace qvn
