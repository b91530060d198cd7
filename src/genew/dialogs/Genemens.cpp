#include "Genemens.h"

#include "ServiciosFormularios.h"

#include <platform/ui/Application.h>

#include <QStyle>

namespace qvn {

QString MensajeTipo;
QString MensajeTexto;
QString MensajeRespuesta;
QString MensajeValorDefecto;
TfGENEMENS *fGENEMENS = nullptr;

namespace {

// Height of the title bar and borders of a single-border window: the
// designed form height (204) less its client height (175).
constexpr int AltoMarcoMensaje = 204 - 175;

QPixmap Icono(QStyle::StandardPixmap Cual)
{
    return qApp->style()->standardIcon(Cual).pixmap(48, 48);
}

} // namespace

const TMetaClass &TfGENEMENS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEMENS"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEMENS::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENEMENS::FormActivate)
                                       .Method(QStringLiteral("FormHide"), &TfGENEMENS::FormHide);
    return meta;
}

TfGENEMENS::TfGENEMENS(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEMENS"))
{
    SetClientSize(394, 175);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);

    QFont negrita = font();
    negrita.setBold(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(41);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    PanelRespuesta = Add<TPanel>(this, QStringLiteral("PanelRespuesta"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(41);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    // The text panel takes no clicks; it is not disabled in Qt's sense, which
    // would grey the text and the pictures.
    PanelMensaje = Add<TPanel>(this, QStringLiteral("PanelMensaje"), TAlign::alClient, [](TPanel &p) {
        p.setAttribute(Qt::WA_TransparentForMouseEvents);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    TextoMensaje = Add<TLabel>(PanelMensaje, QStringLiteral("TextoMensaje"), {66, 8, 276, 78}, [&](TLabel &l) {
        l.SetAlignment(Qt::AlignCenter);
        l.SetWordWrap(true);
        l.SetFont(negrita);
    });
    auto imagen = [this](const QString &Nombre, QStyle::StandardPixmap Cual) {
        return Add<TImage>(PanelMensaje, Nombre, {12, 23, 48, 48}, [Cual](TImage &i) {
            i.SetPicture(Icono(Cual));
            i.SetVisible(false);
        });
    };
    ImagenInformacion = imagen(QStringLiteral("ImagenInformacion"), QStyle::SP_MessageBoxInformation);
    ImagenExclamacion = imagen(QStringLiteral("ImagenExclamacion"), QStyle::SP_MessageBoxWarning);
    ImagenInterrogacion = imagen(QStringLiteral("ImagenInterrogacion"), QStyle::SP_MessageBoxQuestion);
    ImagenError = imagen(QStringLiteral("ImagenError"), QStyle::SP_MessageBoxCritical);
    EditRespuesta = Add<TEdit>(PanelRespuesta, QStringLiteral("EditRespuesta"), {66, 10, 276, 21},
                               [&](TEdit &e) { e.SetFont(negrita); });
    pbSI = Add<TButton>(PanelControl, QStringLiteral("pbSI"), {115, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&SI"));
        b.SetModalResult(mrYes);
    });
    pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {160, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetModalResult(mrOk);
        b.SetDefault(true);
    });
    pbNO = Add<TButton>(PanelControl, QStringLiteral("pbNO"), {205, 8, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&No"));
        b.SetModalResult(mrNo);
        b.SetCancel(true);
    });

    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnHide([this](TComponent *Sender) { FormHide(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

TfGENEMENS::~TfGENEMENS()
{
    if (fGENEMENS == this)
        fGENEMENS = nullptr;
}

void TfGENEMENS::SetAltura(int Altura)
{
    resize(width(), Altura - AltoMarcoMensaje);
}

void TfGENEMENS::FormShow(TComponent *)
{
    IServiciosFormularios &servicios = ServiciosFormularios();
    cursorAnterior_ = Screen().Cursor();
    Screen().SetCursor(crDefault);
    int altura = servicios.ScaleValue(204);
    SetAltura(altura);
    if (TForm *principal = Application().MainForm(); principal && servicios.FormularioPrincipalActivado()) {
        const QRect marco = principal->frameGeometry();
        move(marco.left() + (marco.width() - width()) / 2, marco.top() + (marco.height() - altura) / 2);
    }
    servicios.ConfigurarAspecto(*this);
    TextoMensaje->SetCaption(MensajeTexto);
    tamanoFuente_ = TextoMensaje->Font().pointSizeF();

    for (TControl *oculto : std::initializer_list<TControl *>{ImagenInformacion, ImagenExclamacion, ImagenInterrogacion,
                                                              ImagenError, pbSI, pbAceptar, pbNO})
        oculto->SetVisible(false);
    pbSI->SetTop(pbAceptar->Top());
    pbNO->SetTop(pbAceptar->Top());
    altura -= PanelRespuesta->Height();
    PanelRespuesta->SetVisible(false);

    // Every picture is shown at the place of ImagenInformacion.
    auto mostrarImagen = [this](TImage *imagen) {
        imagen->SetBounds(ImagenInformacion->Left(), ImagenInformacion->Top(), ImagenInformacion->Width(),
                          ImagenInformacion->Height());
        imagen->SetVisible(true);
    };
    if (MensajeTipo == u"I" || MensajeTipo == u"A" || MensajeTipo == u"E") {
        SetCaption(MensajeTipo == u"I"   ? QStringLiteral("Información")
                   : MensajeTipo == u"A" ? QStringLiteral("Advertencia")
                                         : QStringLiteral("Error"));
        mostrarImagen(MensajeTipo == u"I" ? ImagenInformacion : MensajeTipo == u"A" ? ImagenExclamacion : ImagenError);
        pbAceptar->SetVisible(true);
        SetActiveControl(pbAceptar);
    } else if (MensajeTipo == u"C") {
        SetCaption(QStringLiteral("Confirmar"));
        mostrarImagen(ImagenInterrogacion);
        pbSI->SetVisible(true);
        pbNO->SetVisible(true);
        // Enter answers the default, wherever the focus is.
        pbSI->SetDefault(MensajeValorDefecto == u"SI");
        pbNO->SetDefault(MensajeValorDefecto != u"SI");
        SetActiveControl(MensajeValorDefecto == u"SI" ? pbSI : pbNO);
    } else if (MensajeTipo == u"P") {
        SetCaption(QStringLiteral("Pregunta"));
        mostrarImagen(ImagenInterrogacion);
        PanelRespuesta->SetVisible(true);
        altura += PanelRespuesta->Height();
        pbAceptar->SetVisible(true);
        SetActiveControl(EditRespuesta);
    } else {
        SetActiveControl(nullptr);
    }
    SetAltura(altura);

    if (MensajeTipo == u"P") {
        const bool clave = MensajeRespuesta == u"Password";
        EditRespuesta->SetPasswordChar(clave ? QChar(u'*') : QChar());
        EditRespuesta->SetText(clave ? QString() : MensajeRespuesta);
        // The proposed answer is selected: what is typed replaces it.
        EditRespuesta->selectAll();
    }
    TextoMensaje->SetCaption(MensajeTexto);
}

void TfGENEMENS::FormActivate(TComponent *)
{
    IServiciosFormularios &servicios = ServiciosFormularios();
    SetCaption(servicios.GetMsgIdioma(Caption()));
    TextoMensaje->SetCaption(servicios.GetMsgIdioma(TextoMensaje->Caption()));
    servicios.SetInternacionalizacion(*this);
    update();
    AplicarMarcasSeleccion(*EditRespuesta);
    if (Application().MainForm() && servicios.FormularioPrincipalActivado())
        move(x() + servicios.DesplazamientoMenuLateral(), y());
}

void TfGENEMENS::FormHide(TComponent *)
{
    if (MensajeTipo == u"P")
        MensajeRespuesta = EditRespuesta->Text();
    QFont fuente = TextoMensaje->Font();
    if (tamanoFuente_ > 0)
        fuente.setPointSizeF(tamanoFuente_);
    TextoMensaje->SetFont(fuente);
    Screen().SetCursor(cursorAnterior_);
}

void TfGENEMENS::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENEMENS::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void AplicarMarcasSeleccion(TEdit &Edit)
{
    static const QString Inicio = QStringLiteral(":SelStart:");
    static const QString Fin = QStringLiteral(":SelEnd:");
    QString texto = Edit.Text();
    const qsizetype inicio = texto.indexOf(Inicio);
    if (inicio < 0)
        return;
    texto.remove(inicio, Inicio.size());
    qsizetype fin = texto.indexOf(Fin, inicio);
    if (fin >= 0)
        texto.remove(fin, Fin.size());
    else
        fin = texto.size();
    Edit.SetText(texto);
    Edit.SetSel(static_cast<int>(inicio), static_cast<int>(fin - inicio));
}

} // namespace qvn
