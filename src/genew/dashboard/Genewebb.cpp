#include "Genewebb.h"

#include "VistasWeb.h"

#include <genew/data/Mensajes.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/WebView.h>

#include <QVBoxLayout>

namespace qvn {

const TMetaClass &TfGENEWEBB::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEWEBB"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEWEBB::FormCreate)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfGENEWEBB::pbAplicarClick)
                                       .Method(QStringLiteral("pbAnteriorClick"), &TfGENEWEBB::pbAnteriorClick)
                                       .Method(QStringLiteral("pbSiguienteClick"), &TfGENEWEBB::pbSiguienteClick)
                                       .Method(QStringLiteral("Ir"), &TfGENEWEBB::Ir);
    return meta;
}

TfGENEWEBB::TfGENEWEBB(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEWEBB"))
{
    SetCaption(QStringLiteral("Explorador Web"));
    SetClientSize(900, 640);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    Add<TLabel>(PanelControl, QStringLiteral("Label1"), {8, 9, 30, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("URL")); });
    URL = Add<TEdit>(PanelControl, QStringLiteral("URL"), {40, 6, 560, 21});
    const auto boton = [this](const QString &Nombre, const QString &Texto, int Izquierda,
                              void (TfGENEWEBB::*Manejador)(TComponent *)) {
        return Add<TButton>(PanelControl, Nombre, {Izquierda, 4, 80, 25}, [&](TButton &b) {
            b.SetCaption(Texto);
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAplicar = boton(QStringLiteral("pbAplicar"), QStringLiteral("Ir"), 606, &TfGENEWEBB::pbAplicarClick);
    pbAnterior = boton(QStringLiteral("pbAnterior"), QStringLiteral("Anterior"), 690, &TfGENEWEBB::pbAnteriorClick);
    pbSiguiente = boton(QStringLiteral("pbSiguiente"), QStringLiteral("Siguiente"), 774, &TfGENEWEBB::pbSiguienteClick);
    Panel2 = Add<TPanel>(this, QStringLiteral("Panel2"), TAlign::alClient);
    auto *disposicion = new QVBoxLayout(Panel2);
    disposicion->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = CrearVistaWeb(this, Panel2, QStringLiteral("WebBrowser1"));
    disposicion->addWidget(WebBrowser1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

void TfGENEWEBB::FormCreate(TComponent *)
{
    SetFormDimensionStd(this, {});
}

void TfGENEWEBB::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
}

void TfGENEWEBB::Ir()
{
    const QString direccion = DireccionNavegable(URL->Text());
    if (direccion.isEmpty()) {
        MensajeAviso(QStringLiteral("¡ La Url no es correcta !"));
        return;
    }
    CargarDireccion(WebBrowser1, direccion);
}

void TfGENEWEBB::pbAplicarClick(TComponent *)
{
    Ir();
}

void TfGENEWEBB::pbAnteriorClick(TComponent *)
{
    if (auto *vista = dynamic_cast<IWebView *>(WebBrowser1))
        vista->GoBack();
}

void TfGENEWEBB::pbSiguienteClick(TComponent *)
{
    if (auto *vista = dynamic_cast<IWebView *>(WebBrowser1))
        vista->GoForward();
}

} // namespace qvn
