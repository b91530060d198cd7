#include "Genedeta.h"

#include "UtilidadesDialogos.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/Application.h>
#include <platform/ui/WebView.h>

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

namespace qvn {

TfGENEDETA *fGENEDETA = nullptr;

std::function<bool(QString &)> &DialogoGuardarDetalle()
{
    static std::function<bool(QString &)> dialogo = [](QString &Nombre) {
        const QString elegido = QFileDialog::getSaveFileName(nullptr, {}, Nombre);
        if (elegido.isEmpty())
            return false;
        Nombre = elegido;
        return true;
    };
    return dialogo;
}

const TMetaClass &TfGENEDETA::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEDETA"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEDETA::FormShow)
                                       .Method(QStringLiteral("FormResize"), &TfGENEDETA::FormResize)
                                       .Method(QStringLiteral("pbImprimirClick"), &TfGENEDETA::pbImprimirClick);
    return meta;
}

TfGENEDETA::~TfGENEDETA()
{
    if (fGENEDETA == this)
        fGENEDETA = nullptr;
}

TfGENEDETA::TfGENEDETA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEDETA"))
{
    SetClientSize(480, 480);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbImprimir = Add<TSpeedButton>(Panel1, QStringLiteral("pbImprimir"), TAlign::alRight, [](TSpeedButton &b) {
        b.SetWidth(33);
        b.SetHint(QStringLiteral("Imprimir el texto"));
        b.setIcon(b.style()->standardIcon(QStyle::SP_FileIcon));
        b.setAutoRaise(true);
    });
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(41);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbConforme = Add<TButton>(PanelControl, QStringLiteral("pbConforme"), {200, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetModalResult(mrOk);
    });
    Panel3 = Add<TPanel>(this, QStringLiteral("Panel3"), TAlign::alClient,
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    MemoDetalle = Add<TMemo>(Panel3, QStringLiteral("MemoDetalle"), TAlign::alClient, [](TMemo &m) {
        m.SetReadOnly(true);
        m.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    });
    WebBrowserDetalle = Add<TWebBrowser>(Panel3, QStringLiteral("WebBrowserDetalle"), TAlign::alClient,
                                         [](TWebBrowser &w) { w.SetVisible(false); });
    pbImprimir->SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caHide; });
}

void TfGENEDETA::FormShow(TComponent *)
{
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarForm(*this, {});
    servicios.SetInternacionalizacion(*this);
    const TForm *principal = Application().MainForm();
    if (principal && principal->height() <= 50)
        if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
            const QRect zona = pantalla->availableGeometry();
            move(zona.left() + (zona.width() - width()) / 2, zona.top() + (zona.height() - height()) / 2);
        }
}

void TfGENEDETA::FormResize(TComponent *)
{
    pbConforme->move((PanelControl->width() - pbConforme->width()) / 2, pbConforme->y());
}

void TfGENEDETA::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_ESCAPE) {
        Key = 0;
        Close();
        return;
    }
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

bool TfGENEDETA::ImprimirTexto(QPrinter &Impresora)
{
    if (WebBrowserDetalle->isVisibleTo(this)) {
        WebBrowserDetalle->Print(&Impresora);
        return true;
    }
    QPainter pintor;
    if (!pintor.begin(&Impresora)) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
        return false;
    }
    pintor.setFont(MemoDetalle->font());
    const QFontMetrics medidas(pintor.font(), &Impresora);
    const QRect pagina = Impresora.pageLayout().paintRectPixels(Impresora.resolution());
    const int alto = medidas.lineSpacing();
    int y = medidas.ascent();
    QStringList lineas{Caption().toUpper(), QString()};
    lineas += MemoDetalle->Text().split(QLatin1Char('\n'));
    for (QString linea : lineas) {
        linea.remove(QLatin1Char('\r'));
        if (y > pagina.height()) {
            Impresora.newPage();
            y = medidas.ascent();
        }
        pintor.drawText(0, y, linea);
        y += alto;
    }
    return pintor.end();
}

void TfGENEDETA::pbImprimirClick(TComponent *)
{
    QPrinter impresora;
    if (WebBrowserDetalle->isVisibleTo(this) || DialogoImpresion()(impresora))
        ImprimirTexto(impresora);
}

QString TextoDeHtml(const QString &Html)
{
    QString texto = Html;
    texto = ReemplazarRepetido(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"), texto);
    static const QRegularExpression doble(QStringLiteral("<br\\s*/?>\\s*<br\\s*/?>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression raya(QStringLiteral("<hr\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    texto.replace(doble, QStringLiteral("<br>"));
    texto.replace(raya, QStringLiteral("<p>") + QString(125, QLatin1Char('-')) + QStringLiteral("</p>"));
    QTextDocument documento;
    documento.setHtml(texto);
    return documento.toPlainText();
}

void VisualizarDetalle(const QString &Texto, const QString &Titulo, const QString &Opciones)
{
    bool vacio = true;
    for (QChar c : Texto)
        if (!c.isSpace() && c.category() != QChar::Other_Control) {
            vacio = false;
            break;
        }
    if (vacio)
        return;
    try {
        if (!fGENEDETA)
            fGENEDETA = TForm::Create<TfGENEDETA>(&TApplicationRegistry::Instance());
        TfGENEDETA &form = *fGENEDETA;
        form.SetCaption(Titulo);
        QFont fuente = QApplication::font();
        if (const QString f = ValorParametro(QStringLiteral("Fuente"), Opciones); !f.isEmpty()) {
            fuente.setFamily(ObtenerToken(0, f, QStringLiteral(",")).trimmed());
            int tamano = 0;
            if (TryStrToInt(ObtenerToken(1, f, QStringLiteral(",")).trimmed(), tamano) && tamano > 0)
                fuente.setPointSize(tamano);
        }
        form.MemoDetalle->setFont(fuente);
        form.pbConforme->SetFocus();
        IServiciosFormularios &servicios = ServiciosFormularios();
        int ancho = servicios.ScaleValue(480);
        int alto = servicios.ScaleValue(480);
        if (const QString formato = ValorParametro(QStringLiteral("Formato"), Opciones); !formato.isEmpty()) {
            int valor = 0;
            if (TryStrToInt(ObtenerToken(0, formato, QStringLiteral(",")).trimmed(), valor))
                ancho = valor;
            if (TryStrToInt(ObtenerToken(1, formato, QStringLiteral(",")).trimmed(), valor))
                alto = valor;
        }
        form.resize(ancho, alto);
        const bool html = ValorParametro(QStringLiteral("Interprete"), Opciones)
                              .compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0;
        const bool sinNavegador = ParametrosAplicacion.PolicyRules.contains(QLatin1String("IgnoreTEdgeBrowser"));
        if (html && !sinNavegador) {
            form.WebBrowserDetalle->ShowHtml(Texto);
            // The page's 16-pixel text is zoomed as the desktop's menu font is to 12 pixels.
            const int pixeles = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pixelSize();
            QFont base = form.WebBrowserDetalle->font();
            if (pixeles > 0)
                base.setPixelSize(16 * pixeles / 12);
            form.WebBrowserDetalle->setFont(base);
            form.MemoDetalle->SetVisible(false);
            form.WebBrowserDetalle->SetVisible(true);
        } else {
            form.MemoDetalle->SetText(html ? TextoDeHtml(Texto) : Texto);
            form.WebBrowserDetalle->SetVisible(false);
            form.MemoDetalle->SetVisible(true);
        }
        form.ShowModal();
    } catch (const std::exception &) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Esta información excede la capacidad de visualización. ¿Desea guardar esta "
                                           "información en un archivo? "),
                            QStringLiteral("NO"), respuesta);
        QString nombre = Titulo + QStringLiteral(".TXT");
        if (respuesta == u"SI" && DialogoGuardarDetalle()(nombre)) {
            QFile archivo(nombre);
            if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                archivo.write(Texto.toUtf8());
        }
    }
}

} // namespace qvn
