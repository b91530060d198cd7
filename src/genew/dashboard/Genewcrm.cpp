#include "Genewcrm.h"

#include "VistasWeb.h"

#include <genew/data/Encriptacion.h>
#include <genew/data/Mensajes.h>
#include <platform/ui/StdCtrls.h>

#include <QVBoxLayout>

namespace qvn {

const TMetaClass &TfGENEWCRM::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEWCRM"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEWCRM::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENEWCRM::FormShow)
                                       .Method(QStringLiteral("pbRefrescarClick"), &TfGENEWCRM::pbRefrescarClick)
                                       .Property(QStringLiteral("UrlWeb"), &TfGENEWCRM::UrlWeb, &TfGENEWCRM::SetUrlWeb)
                                       .Property(QStringLiteral("Filtro"), &TfGENEWCRM::Filtro, &TfGENEWCRM::SetFiltro);
    return meta;
}

TfGENEWCRM::TfGENEWCRM(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEWCRM"))
{
    SetCaption(QStringLiteral("CRM Web"));
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(33); });
    pbRefrescar = Add<TButton>(Panel1, QStringLiteral("pbRefrescar"), {4, 4, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("Refrescar"));
        b.SetHint(QStringLiteral("Refrescar"));
        b.SetOnClick([this](TComponent *Sender) { pbRefrescarClick(Sender); });
    });
    auto *area = Add<TPanel>(this, QStringLiteral("Panel2"), TAlign::alClient);
    auto *disposicion = new QVBoxLayout(area);
    disposicion->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = CrearVistaWeb(this, area, QStringLiteral("WebBrowser1"));
    disposicion->addWidget(WebBrowser1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

void TfGENEWCRM::FormCreate(TComponent *)
{
    EsRefrescarPagina = false;
    SetClientSize(1024, 768);
}

void TfGENEWCRM::FormShow(TComponent *)
{
    QString direccion = urlWeb_.trimmed();
    if (!direccion.isEmpty() && !direccion.contains(QLatin1String("://")) && !DireccionNavegable(direccion).isEmpty())
        direccion = QStringLiteral("http://") + direccion;
    if (!direccion.isEmpty() && !filtro_.isEmpty()) {
        filtro_ = EncriptarTextoQVN(filtro_, QStringLiteral("HEX"));
        direccion += QStringLiteral("&filtro=") + filtro_;
    }
    // Only an http or https address opens: "file:" or "javascript:" is no page.
    if (DireccionNavegable(direccion).isEmpty()) {
        MensajeAviso(QStringLiteral("¡ La Url no es correcta !"));
        SetModalResult(mrAbort); // ends the modal showing
        return;
    }
    urlWeb_ = direccion;
    CargarDireccion(WebBrowser1, urlWeb_);
}

void TfGENEWCRM::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
}

void TfGENEWCRM::pbRefrescarClick(TComponent *)
{
    EsRefrescarPagina = true;
    CargarDireccion(WebBrowser1, QStringLiteral("about:blank"));
    WebBrowser1NavigationCompleted(QStringLiteral("about:blank"));
}

void TfGENEWCRM::WebBrowser1NavigationCompleted(const QString &Direccion)
{
    const QString direccion = Direccion.toLower();
    if (direccion.contains(QLatin1String("signalr")) ||
        (direccion.contains(QLatin1String("about:blank")) && !EsRefrescarPagina))
        return;
    if (EsRefrescarPagina) {
        EsRefrescarPagina = false;
        CargarDireccion(WebBrowser1, urlWeb_);
    }
}

} // namespace qvn
