#include "Geneprog.h"

#include "ServiciosFormularios.h"

#include <platform/ui/Application.h>

#include <QKeyEvent>

namespace qvn {

bool ListadoCancelado = false;
TfGENEPROG *fGENEPROG = nullptr;

namespace {

// The events taken while a statement runs: Esc cancels, other input and timers are held back.
class FiltroSentencia : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        switch (Evento->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(Evento)->key() == Qt::Key_Escape)
                ListadoCancelado = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
        case QEvent::Timer:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

bool SentenciaCancelada()
{
    if (!ListadoCancelado && QCoreApplication::instance()) {
        FiltroSentencia Filtro;
        QCoreApplication::instance()->installEventFilter(&Filtro);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        QCoreApplication::instance()->removeEventFilter(&Filtro);
    }
    return ListadoCancelado;
}

// Height of the title bar and borders: designed height 78, client height 46.
constexpr int AltoMarcoProgreso = 78 - 46;

} // namespace

TSentenciaCancelable::TSentenciaCancelable() : anterior_(sql::WatchStatements(SentenciaCancelada))
{
    if (!anterior_)
        ListadoCancelado = false;
}

TSentenciaCancelable::~TSentenciaCancelable()
{
    sql::WatchStatements(std::move(anterior_));
}

const TMetaClass &TfGENEPROG::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEPROG"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEPROG::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENEPROG::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENEPROG::FormActivate)
                                       .Method(QStringLiteral("TimerTimer"), &TfGENEPROG::TimerTimer)
                                       .Method(QStringLiteral("EditProgresoChange"), &TfGENEPROG::EditProgresoChange);
    return meta;
}

TfGENEPROG::TfGENEPROG(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEPROG"))
{
    SetClientSize(383, 46);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetCursor(Qt::WaitCursor);
    SetKeyPreview(true);

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom, [](TStatusBar &s) {
        s.SetHeight(19);
        s.SetPanels({50});
    });
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alClient,
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    PanelProgreso = Add<TPanel>(Panel1, QStringLiteral("PanelProgreso"), {5, 3, 373, 21}, [](TPanel &p) {
        p.SetBevelOuter(TBevelCut::bvLowered);
        p.SetColor(qApp->palette().color(QPalette::Base));
    });
    EditProgreso = Add<TLabel>(PanelProgreso, QStringLiteral("EditProgreso"), {4, 2, -1, -1}, [](TLabel &l) {
        l.SetColor(qApp->palette().color(QPalette::Base));
        l.setMinimumHeight(17);
    });
    Timer = Add<TTimer>(QStringLiteral("Timer"));

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    Timer->SetOnTimer([this](TComponent *Sender) { TimerTimer(Sender); });
}

void TfGENEPROG::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
}

void TfGENEPROG::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEPROG::FormActivate(TComponent *)
{
    repaint();
}

void TfGENEPROG::FormKeyDown(TComponent *, Word &Key, TShiftState)
{
    if (Key != vk::VK_ESCAPE)
        return;
    const QString respuesta = ServiciosFormularios().MensajeConfirmacion(
        QStringLiteral("El listado será cancelado a continuación. ¿Desea continuar con el listado?"),
        QStringLiteral("NO"));
    ListadoCancelado = respuesta != u"SI";
}

void TfGENEPROG::TimerTimer(TComponent *)
{
    EditProgreso->repaint();
}

void TfGENEPROG::EditProgresoChange()
{
    if (!EditProgreso)
        return;
    IServiciosFormularios &servicios = ServiciosFormularios();
    EditProgreso->adjustSize();
    int ancho = servicios.ScaleValue(330);
    if (ancho < servicios.ScaleValue(40) + EditProgreso->Width())
        ancho = servicios.ScaleValue(40) + EditProgreso->Width();
    const int alto = servicios.ScaleValue(78);
    resize(ancho, alto - AltoMarcoProgreso);
    PanelProgreso->SetWidth(ancho - servicios.ScaleValue(20));
    if (TForm *principal = Application().MainForm()) {
        const QRect marco = principal->frameGeometry();
        move(marco.left() + (marco.width() - ancho) / 2,
             marco.top() + marco.height() - alto - servicios.ScaleValue(150));
    }
}

} // namespace qvn
