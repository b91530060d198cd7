#include "Geneacer.h"

#include <genew/servicios/ServiciosSoporte.h>

#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Internacionalizacion.h>
#include <genew/servicios/AspectoFormularios.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Graphics.h>
#include <platform/ui/Application.h>
#include <platform/ui/Clic.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace qvn {

TfGENEACER *fGENEACER = nullptr;

namespace {

const QString kNombreSuite = QStringLiteral("Zembro ERP");

// The suite's logo: its name drawn for a light or a dark background.
QPixmap LogoSuite(bool Oscuro)
{
    QPixmap logo(180, 40);
    logo.fill(Qt::transparent);
    QPainter pintor(&logo);
    QFont fuente = QApplication::font();
    fuente.setPixelSize(24);
    fuente.setBold(true);
    pintor.setFont(fuente);
    pintor.setPen(Oscuro ? QColor(235, 235, 235) : QColor(20, 60, 120));
    pintor.drawText(logo.rect(), Qt::AlignCenter, kNombreSuite);
    return logo;
}

// The colour of a theme feature "Nombre=n" (n up to the next ","); white when n is not a number.
QColor ColorCaracteristica(const QString &Caracteristicas, const QString &Nombre)
{
    const QString valor = ValorCaracteristica(Caracteristicas, Nombre);
    bool ok = false;
    const TColor color = valor.trimmed().toInt(&ok);
    const TColor blanco = RGBToColor(255, 255, 255);
    const TColor c = ok ? color : blanco;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

QString TextoVersion(const QString &RutaEjecutable)
{
    const QDateTime momento = QFileInfo(RutaEjecutable).lastModified();
    return QStringLiteral("Zembro ") + QStringLiteral("ERP") + u' ' + QStringLiteral("26 DeCA") +
           QStringLiteral(" - (") + DateTimeToStr(TDateTime::FromQDateTime(momento)) + u')';
}

const TMetaClass &TfGENEACER::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEACER"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEACER::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENEACER::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENEACER::FormActivate)
                                       .Method(QStringLiteral("DireccionEMailClick"), &TfGENEACER::DireccionEMailClick)
                                       .Method(QStringLiteral("LogoZembroERPClick"), &TfGENEACER::LogoZembroERPClick)
                                       .Method(QStringLiteral("ImageLogoClick"), &TfGENEACER::ImageLogoClick)
                                       .Method(QStringLiteral("Button1Click"), &TfGENEACER::Button1Click)
                                       .Method(QStringLiteral("FabricanteClick"), &TfGENEACER::FabricanteClick);
    return meta;
}

TfGENEACER::TfGENEACER(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEACER")), datos_(DatosFabricante())
{
    fGENEACER = this;
    SetCaption(QStringLiteral("Acerca de..."));
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    SetClientSize(230, 300);
    Image1 =
        Add<TImage>(this, QStringLiteral("Image1"), TBounds{0, 0, 230, 300}, [](TImage &i) { i.SetStretch(true); });
    const auto etiqueta = [this](const QString &Nombre, TBounds Limites, const QString &Texto) {
        return Add<TLabel>(this, Nombre, Limites, [&](TLabel &l) {
            l.SetCaption(Texto);
            l.SetAlignment(Qt::AlignCenter);
            l.SetWordWrap(true);
        });
    };
    NombreProducto = etiqueta(QStringLiteral("NombreProducto"), {8, 8, 214, 34},
                              QStringLiteral("Gestor de Aplicaciones Comerciales e Industriales"));
    QFont negrita = NombreProducto->Font();
    negrita.setBold(true);
    NombreProducto->SetFont(negrita);
    Version = etiqueta(QStringLiteral("Version"), {8, 44, 214, 32}, QString());
    Panel2 = Add<TPanel>(this, QStringLiteral("Panel2"), TBounds{8, 80, 214, 48},
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    LogoZembroERP = Add<TImage>(Panel2, QStringLiteral("LogoZembroERP"), TBounds{0, 4, 180, 40},
                                [](TImage &i) { i.SetPicture(LogoSuite(false)); });
    LogoZembroERPDark = Add<TImage>(Panel2, QStringLiteral("LogoZembroERPDark"), TBounds{0, 4, 180, 40}, [](TImage &i) {
        i.SetPicture(LogoSuite(true));
        i.SetVisible(false);
    });
    DireccionEMail = etiqueta(QStringLiteral("DireccionEMail"), {8, 134, 214, 17}, datos_.EMailSoporte);
    DireccionEMail->SetHint(QStringLiteral("Envío de e-Mail a Soporte"));
    Fabricante = etiqueta(QStringLiteral("Fabricante"), {8, 156, 214, 17},
                          QString::number(Clock::Today().year()) + u' ' + datos_.Nombre);
    NIFFabricante = etiqueta(QStringLiteral("NIFFabricante"), {8, 174, 214, 17}, datos_.NIF);
    PanelLogo = Add<TPanel>(this, QStringLiteral("PanelLogo"), TBounds{8, 196, 214, 60},
                            [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    ImageLogo = Add<TImage>(PanelLogo, QStringLiteral("ImageLogo"), TBounds{0, 0, 214, 60});
    Button1 = Add<TButton>(this, QStringLiteral("Button1"), TBounds{8, 266, 214, 25},
                           [](TButton &b) { b.SetCaption(QStringLiteral("Acceso a Soporte Remoto")); });
    Button1->SetOnClick([this](TComponent *Sender) { Button1Click(Sender); });
    AsignarClic(DireccionEMail, [this] { DireccionEMailClick(DireccionEMail); });
    AsignarClic(Fabricante, [this] { FabricanteClick(Fabricante); });
    AsignarClic(NIFFabricante, [this] { FabricanteClick(NIFFabricante); });
    AsignarClic(ImageLogo, [this] { ImageLogoClick(ImageLogo); });
    AsignarClic(LogoZembroERP, [this] { LogoZembroERPClick(LogoZembroERP); });
    AsignarClic(LogoZembroERPDark, [this] { LogoZembroERPClick(LogoZembroERPDark); });
    for (TLabel *enlace : {DireccionEMail, Fabricante, NIFFabricante})
        enlace->setCursor(Qt::PointingHandCursor);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
}

TfGENEACER::~TfGENEACER()
{
    if (fGENEACER == this)
        fGENEACER = nullptr;
}

void TfGENEACER::FormCreate(TComponent *)
{
    if (TForm *principal = Application().MainForm()) {
        for (int i = 0; i < principal->ComponentCount(); ++i)
            if (auto *imagen = dynamic_cast<TImage *>(principal->Components(i));
                imagen && imagen->Name().compare(QStringLiteral("Image1"), Qt::CaseInsensitive) == 0)
                Image1->SetPicture(imagen->Picture());
    }
    Image1->lower();
    if (ThemeFeatures.contains(QLatin1String("BackgroundFontColor"))) {
        const QColor color = ColorCaracteristica(ThemeFeatures, QStringLiteral("BackgroundFontColor"));
        for (TLabel *etiqueta : {NombreProducto, Version, DireccionEMail, Fabricante, NIFFabricante}) {
            QPalette colores = etiqueta->palette();
            colores.setColor(QPalette::WindowText, color);
            etiqueta->setPalette(colores);
        }
    }
    if (ThemeFeatures.contains(QLatin1String("Dark"))) {
        LogoZembroERP->SetVisible(false);
        LogoZembroERPDark->SetVisible(true);
    }
    if (Coat()) {
        QFont fuente = DireccionEMail->Font();
        fuente.setPointSize(std::max(1, NombreProducto->Font().pointSize() - 1));
        for (TLabel *etiqueta : {DireccionEMail, Fabricante, NIFFabricante})
            etiqueta->SetFont(fuente);
    }
    ConfigurarForm(this, QStringLiteral("ExcluirTLabelAutosize"));
    ConfigurarAspecto(this);
}

void TfGENEACER::FormShow(TComponent *)
{
    SetWidth(230);
    Version->SetCaption(TextoVersion(QCoreApplication::applicationFilePath()));
    SetInternacionalizacion(this);
    LogoZembroERP->move((Panel2->width() - LogoZembroERP->width()) / 2, LogoZembroERP->y());
    LogoZembroERPDark->move(LogoZembroERP->pos());
    const QPixmap logo = ImageLogo->Picture();
    ImageLogo->SetStretch(!logo.isNull() && (logo.width() > PanelLogo->width() || logo.height() > PanelLogo->height()));
}

void TfGENEACER::FormActivate(TComponent *)
{
    update();
}

void TfGENEACER::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_RETURN && Shift == TShiftState()) {
        Key = 0;
        Close();
    }
}

void TfGENEACER::DireccionEMailClick(TComponent *)
{
    if (!datos_.EMailSoporte.isEmpty())
        EnviarEMailASoporte(datos_);
}

void TfGENEACER::LogoZembroERPClick(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(datos_.URLSuite);
}

void TfGENEACER::ImageLogoClick(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(datos_.URLFabricante);
}

void TfGENEACER::Button1Click(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(datos_.URLSoporteRemoto);
}

void TfGENEACER::FabricanteClick(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(datos_.URLFabricante);
}

} // namespace qvn
