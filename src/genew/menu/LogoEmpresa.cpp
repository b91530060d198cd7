/*
 * Loads a logo file and prepares it for the component that will show it. The file ending picks the
 * treatment: some kinds are flattened on white with pure red made transparent, and for the menu an
 * unrecognised kind gets a frame. A report picture is then padded or cropped to the proportions of
 * its component, so the stretching switched on afterwards does not distort it.
 */
#include "LogoEmpresa.h"

#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Paths.h>
#include <platform/report/QuickRep.h>
#include <platform/rtl/Exceptions.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <cmath>

namespace qvn {

namespace {

enum class TipoLogo
{
    Png,
    Jpeg,
    Bmp,
    Otro
};

// Only the ending is looked at, in any letter case, so "logo.Jpeg" is Jpeg whatever the file
// holds.
TipoLogo TipoDeLogo(const QString &Path)
{
    const QString ruta = Path.toUpper();
    if (ruta.endsWith(u".PNG"))
        return TipoLogo::Png;
    if (ruta.endsWith(u".JPG") || ruta.endsWith(u".JPEG"))
        return TipoLogo::Jpeg;
    if (ruta.endsWith(u".BMP"))
        return TipoLogo::Bmp;
    return TipoLogo::Otro;
}

QImage LeerLogo(const QString &Ruta, const char *Formato)
{
    // A null Formato lets Qt detect the format; a named one is tried first.
    QImage logo;
    if (!logo.load(Ruta, Formato))
        throw EInOutError(QStringLiteral("No se puede leer la imagen ") + Ruta);
    return logo;
}

// The logo drawn on a white picture of its size, with red as the transparent colour.
QImage SobreBlanco(const QImage &Logo)
{
    QImage fondo(Logo.size(), QImage::Format_ARGB32);
    fondo.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // pixels are read directly.
    QPainter(&fondo).drawImage(0, 0, Logo);
    const QRgb rojo = qRgb(255, 0, 0);
    // The match is exact and needs full opacity: (255,0,0) turns transparent, while a blended edge
    // pixel such as (254,0,0) keeps its colour.
    for (int y = 0; y < fondo.height(); ++y) {
        auto *fila = reinterpret_cast<QRgb *>(fondo.scanLine(y));
        for (int x = 0; x < fondo.width(); ++x)
            if (fila[x] == rojo)
                fila[x] = qRgba(0, 0, 0, 0);
    }
    return fondo;
}

QImage LogoMenu(const QString &Ruta)
{
    switch (TipoDeLogo(Ruta)) {
    case TipoLogo::Png:
        return SobreBlanco(LeerLogo(Ruta, "PNG"));
    case TipoLogo::Jpeg:
    case TipoLogo::Bmp:
        return LeerLogo(Ruta, nullptr);
    case TipoLogo::Otro:
        break;
    }
    // The conversion gives the painter a format it can draw on, which an indexed picture is not.
    QImage logo = LeerLogo(Ruta, nullptr).convertToFormat(QImage::Format_ARGB32);
    QPainter pintor(&logo);
    QPen marco(QApplication::palette().color(QPalette::WindowText), 2);
    marco.setJoinStyle(Qt::MiterJoin);
    pintor.setPen(marco);
    // A pen 2 wide reaches 1 to either side of its line, so insetting the rectangle by 1 keeps the
    // whole frame inside the picture.
    pintor.drawRect(QRectF(logo.rect()).adjusted(1, 1, -1, -1));
    return logo;
}

// Unlike in the menu, a JPEG also goes through the white background and loses its pure red, and an
// unrecognised kind gets no frame.
QImage LogoInforme(const QString &Ruta)
{
    switch (TipoDeLogo(Ruta)) {
    case TipoLogo::Png:
        return SobreBlanco(LeerLogo(Ruta, "PNG"));
    case TipoLogo::Jpeg:
        return SobreBlanco(LeerLogo(Ruta, "JPEG"));
    case TipoLogo::Bmp:
    case TipoLogo::Otro:
        break;
    }
    return LeerLogo(Ruta, nullptr);
}

} // namespace

QImage AjustarLogoInforme(const QImage &Logo, double Ancho, double Alto)
{
    const int w = Logo.width();
    const int h = Logo.height();
    // A side of zero would make the divisions below meaningless, so the logo is returned
    // unchanged.
    if (w <= 0 || h <= 0 || Ancho <= 0 || Alto <= 0)
        return Logo;
    QSize tamano;
    QPoint origen;
    // A 100 × 200 logo for a 300 × 200 image gets width 200 * 300 / 200 = 300 and starts at x =
    // (300 - 100) / 2 = 100. A 200 × 100 logo for a square image gets height 200 and starts at y =
    // 50. The minimum of 1 keeps the picture from having an empty side.
    if (w < h) {
        tamano = {std::max(1, static_cast<int>(std::trunc(h * Ancho / Alto))), h};
        origen = {(tamano.width() - w) / 2, 0};
    } else {
        tamano = {w, std::max(1, static_cast<int>(std::trunc(w * Alto / Ancho)))};
        origen = {0, (tamano.height() - h) / 2};
    }
    QImage ajustado(tamano, QImage::Format_ARGB32);
    ajustado.fill(Qt::white);
    // Drawing over white turns the transparent areas of the logo white in the report.
    QPainter(&ajustado).drawImage(origen, Logo);
    return ajustado;
}

void AsignarLogoEmpresa(TComponent *Imagen, const QString &Path)
{
    const QString ruta = PortablePath(Path);
    const bool existe = !ruta.isEmpty() && QFileInfo(ruta).isFile();
    if (auto *imagen = dynamic_cast<TImage *>(Imagen)) {
        // Hiding comes first, so a missing file, a disabled menu logo or a read error leaves no
        // old logo on view.
        imagen->hide();
        if (!existe || !ParametrosAplicacion.VisualizarLogoEmpresaEnMenu)
            return;
        imagen->SetPicture(QPixmap::fromImage(LogoMenu(ruta)));
        imagen->show();
    } else if (auto *informe = dynamic_cast<TQRImage *>(Imagen); informe && existe) {
        informe->SetPicture(AjustarLogoInforme(LogoInforme(ruta), informe->Width(), informe->Height()));
        informe->SetStretch(true);
    }
}

} // namespace qvn
