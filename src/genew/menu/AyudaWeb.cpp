#include "AyudaWeb.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/os/DesktopOpen.h>
#include <platform/ui/StdCtrls.h>

#include <QPointer>

namespace qvn {

namespace {

const QString kUrlIncorrecta = QStringLiteral("¡La URL no es correcta!");

void AbrirEnEscritorio(const QString &Url)
{
    if (OpenWebAddress(Url) != OpenResult::Opened)
        MensajeAviso(QStringLiteral("¡No ha sido posible abrir la dirección ") + Url + QStringLiteral("!"));
}

} // namespace

QString NombreVideoAyuda(const QString &Hint)
{
    const qsizetype abre = Hint.indexOf(u'(');
    const qsizetype cierra = abre < 0 ? -1 : Hint.indexOf(u')', abre + 1);
    if (cierra < 0)
        return {};
    return Hint.mid(abre + 1, cierra - abre - 1).replace(u' ', u'_');
}

QString DireccionWeb(const QString &Direccion)
{
    const QString texto = Direccion.trimmed();
    if (texto.isEmpty())
        return {};
    const QString url = WebAddressUrl(texto.contains(QLatin1String("://")) ? texto : QStringLiteral("http://") + texto);
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
               ? url
               : QString();
}

QStringList MapaVideosAyuda()
{
    return fGENEINIC ? fGENEINIC->MapaVideosAyuda() : QStringList();
}

void AbrirVideoAyuda(const QString &Nombre, const QStringList &Mapa)
{
    const QString url = Nombre.isEmpty() ? QString() : DireccionWeb(ValorLista(Nombre, Mapa));
    if (url.isEmpty())
        MensajeAviso(kUrlIncorrecta);
    else
        AbrirEnEscritorio(url);
}

void MostrarVideoAyuda(TComponent *Sender, const QStringList &Mapa)
{
    if (auto *boton = dynamic_cast<TSpeedButton *>(Sender))
        AbrirVideoAyuda(NombreVideoAyuda(boton->Hint()), Mapa);
}

void ShowWebBrowser(const QString &URL, const QString &Opciones)
{
    const QString url = DireccionWeb(URL);
    if (url.isEmpty()) {
        MensajeAviso(kUrlIncorrecta);
        return;
    }
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fGENEWEBB"));
    if (!clase) {
        AbrirEnEscritorio(url);
        return;
    }
    // The form frees itself when it closes.
    QPointer<TForm> navegador = clase(&TApplicationRegistry::Instance());
    if (auto *panel = dynamic_cast<QWidget *>(navegador->FindComponent(QStringLiteral("PanelControl"))))
        panel->setVisible(Opciones.contains(QLatin1String("Interactivo")));
    if (auto *direccion = dynamic_cast<TEdit *>(navegador->FindComponent(QStringLiteral("URL"))))
        direccion->SetText(url);
    navegador->InvokeMethod(QStringLiteral("Ir"));
    navegador->ShowModal();
}

} // namespace qvn
