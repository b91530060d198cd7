#include "Genetext.h"

#include <genew/data/Funciones.h>
#include <genew/dialogs/ServiciosFormularios.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace qvn {

TGeometriaDialogo GeometriaEditor;

const TMetaClass &TfGENETEXT::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENETEXT"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENETEXT::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENETEXT::FormShow);
    return meta;
}

TfGENETEXT::TfGENETEXT(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENETEXT"))
{
    SetClientSize(433, 300);
    SetKeyPreview(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {138, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetHint(QStringLiteral("Aceptar los datos actuales"));
        b.SetModalResult(mrOk);
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {219, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin asignar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    Memo = Add<TMemo>(this, QStringLiteral("Memo"), TAlign::alClient);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnResize([this](TComponent *) {
        const int izquierda = (PanelControl->width() - pbAceptar->width() - pbCancelar->width() - 2) / 2;
        pbAceptar->move(izquierda, pbAceptar->y());
        pbCancelar->move(izquierda + pbAceptar->width() + 2, pbCancelar->y());
    });
}

void TfGENETEXT::FormCreate(TComponent *)
{
    GeometriaCreacion = GeometriaEditor;
    TGeometriaDialogo g = GeometriaEditor;
    if (g.Left == 0 && g.Top == 0) {
        // Centred on the screen, not on the main form.
        if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
            const QRect zona = pantalla->availableGeometry();
            const int ancho = g.Width > 0 ? g.Width : width();
            const int alto = g.Height > 0 ? g.Height : height();
            g.Left = zona.left() + (zona.width() - ancho) / 2;
            g.Top = zona.top() + (zona.height() - alto) / 2;
        }
    }
    ColocarDialogo(*this, g);
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarForm(*this, {});
    servicios.ConfigurarAspecto(*this);
    servicios.SetInternacionalizacion(*this);
}

void TfGENETEXT::FormShow(TComponent *)
{
    pbAceptar->SetFocus();
}

void TfGENETEXT::FormClose(TComponent *, TCloseAction &)
{
    GeometriaEditor = GeometriaCreacion;
}

QString EditarTexto(const QString &Parametros, const QString &Texto)
{
    if (const QString formato = ValorParametro(QStringLiteral("Formato"), Parametros); !formato.isEmpty())
        LeerFormato(formato, GeometriaEditor, true);
    std::unique_ptr<TfGENETEXT> form(TForm::Create<TfGENETEXT>(nullptr));
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    form->Memo->SetText(Texto);
    return form->ShowModal() == mrOk ? form->Memo->Text() : Texto;
}

} // namespace qvn
