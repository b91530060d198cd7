#include "FondoTema.h"

#include "AyudaWeb.h"
#include <genew/core/InicializacionParametros.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/Genemens.h>
#include <genew/servicios/AspectoFormularios.h>
#include <genew/shell/Temas.h>
#include <platform/os/Identity.h>
#include <platform/ui/Clic.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImageReader>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>

namespace qvn {

namespace {

const QString kInfoTheme = QStringLiteral("InfoTheme");
const QString kAjusteFondo = QStringLiteral("AjusteFondoTema");

bool Legible(const QString &Ruta)
{
    return QImageReader(Ruta).canRead();
}

QPixmap ImagenInformacionMensajes()
{
    if (fGENEMENS && fGENEMENS->ImagenInformacion && !fGENEMENS->ImagenInformacion->Picture().isNull())
        return fGENEMENS->ImagenInformacion->Picture();
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
}

TImage *Componente(TForm *Form, const QString &Nombre)
{
    return dynamic_cast<TImage *>(Form->FindComponent(Nombre));
}

// Fits the background again whenever the MDI area changes size (the side
// panel or the tab bar take their room after the picture is assigned).
class AjusteFondo : public QObject
{
public:
    AjusteFondo(TForm *Form, QObject *Padre) : QObject(Padre), form_(Form) {}
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        if (Evento->type() == QEvent::Resize && form_)
            AjustarFondoTema(form_);
        return false;
    }

private:
    QPointer<TForm> form_;
};

} // namespace

QString ArchivoFondoTema(const QString &Carpeta)
{
    const QDir carpeta(Carpeta);
    const QString porDefecto = carpeta.filePath(QStringLiteral("DefaultBackground.jpg"));
    if (Coat()) {
        const QString propio =
            carpeta.filePath(ParametrosAplicacion.AspectoAplicacion + QStringLiteral("Background.jpg"));
        if (Legible(propio))
            return propio;
    }
    return Legible(porDefecto) ? porDefecto : QString();
}

QString TextoHintTema(const QString &ThemeHintText)
{
    QString hint;
    for (const QString &linea : ThemeHintText.split(u'·', Qt::SkipEmptyParts))
        if (linea.section(u'=', 0, 0).trimmed() != u"URL" || !linea.contains(u'='))
            hint += QStringLiteral("  ") + linea + QStringLiteral("  \n");
    return hint.isEmpty() ? QString() : u'\n' + hint;
}

QString DireccionTema(const QString &ThemeHintText)
{
    const qsizetype inicio = ThemeHintText.indexOf(QLatin1String("URL="));
    return inicio < 0 ? QString() : ThemeHintText.mid(inicio + 4).section(u'·', 0, 0).trimmed();
}

void AsignarBackgroundTema(TForm *AForm)
{
    if (!AForm || ParametrosAplicacion.AspectoAplicacion == u"Basic")
        return;
    if (TImage *fondo = Componente(AForm, QStringLiteral("Image1"))) {
        const QString archivo = ArchivoFondoTema(CarpetaEstilos());
        QPixmap imagen;
        if (archivo.isEmpty() || !imagen.load(archivo)) {
            // An empty picture that still counts as assigned.
            imagen = QPixmap(1, 1);
            imagen.fill(Qt::transparent);
        }
        fondo->SetPicture(imagen);
    }
    if (TImage *icono = Componente(AForm, QStringLiteral("ImagenQVN"))) {
        icono->SetName(kInfoTheme);
        icono->SetPicture(ImagenInformacionMensajes());
        icono->resize(icono->Picture().size());
        const QString hint = TextoHintTema(TemaAplicacion().ThemeHintText);
        icono->setToolTip(hint);
        icono->setCursor(Qt::PointingHandCursor);
        icono->setVisible(!hint.isEmpty());
        AsignarClic(icono, [icono] { OnImagenQVNClick(icono); });
    }
    if (QMdiArea *area = AForm->MdiArea(); area && !area->findChild<QObject *>(kAjusteFondo)) {
        auto *ajuste = new AjusteFondo(AForm, area);
        ajuste->setObjectName(kAjusteFondo);
        area->viewport()->installEventFilter(ajuste);
    }
    AjustarFondoTema(AForm);
}

void AjustarFondoTema(TForm *AForm)
{
    QMdiArea *area = AForm ? AForm->MdiArea() : nullptr;
    if (!area)
        return;
    if (TImage *fondo = Componente(AForm, QStringLiteral("Image1")); fondo && fondo->Picture().height() > 1) {
        // The picture covers the area without being distorted: its middle part shows.
        const QSize tamano = area->viewport()->size();
        const QPixmap cubierta =
            fondo->Picture().scaled(tamano, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        area->setBackground(cubierta.copy((cubierta.width() - tamano.width()) / 2,
                                          (cubierta.height() - tamano.height()) / 2, tamano.width(), tamano.height()));
    }
    if (TImage *icono = Componente(AForm, kInfoTheme)) {
        const QString modo = ParametrosAplicacion.ModalidadInterfazOperativa;
        const int arriba = 24 + (modo == u"Tabulada" || modo == u"Auto" ? ScaleValue(AltoBarraPestanas) : 0);
        icono->move(area->viewport()->width() - icono->width() - 24, arriba);
    }
}

void OnImagenQVNClick(TComponent *)
{
    ShowWebBrowser(DireccionTema(TemaAplicacion().ThemeHintText), {});
}

QString NombreVisibleTema()
{
    return ParametrosAplicacion.AspectoAplicacion;
}

void AvisoTema()
{
    TParametrosAplicacion &P = ParametrosAplicacion;
    // Only a run that wears a theme has a new look to tell of.
    if (!Coat() || AspectoPlano() || P.AspectoAplicacion.isEmpty() ||
        (u',' + P.NotificacionesVersion + u',').contains(QLatin1String(",Tema,")))
        return;
    MensajeInformacion(QStringLiteral("Zembro ") + QStringLiteral("ERP") +
                       QStringLiteral(" tiene ahora un nuevo aspecto (tema ") + NombreVisibleTema() +
                       QStringLiteral("). ") +
                       QStringLiteral("Si desea volver al formato anterior, o escoger uno nuevo, puede cambiarlo ") +
                       QStringLiteral("en su Configuración Personal (dentro del menú Aplicación)."));
    const QString notificaciones = P.NotificacionesVersion + QStringLiteral("Tema,");
    const QString usuario = LoginUserName();
    const QString seccion = SeccionConfiguracion + u' ' + (usuario.isEmpty() ? QStringLiteral("Unknown") : usuario);
    try {
        GrabarValorArchivoINI(P.ArchivoINI, seccion, ClaveNotificacionesVersion(), notificaciones);
        GrabarValorArchivoINI(P.ArchivoINI, seccion, QStringLiteral("AspectoAplicacion"), P.AspectoAplicacion);
    } catch (const std::exception &error) {
        // The notice comes back at the next start; nothing else depends on it.
        MensajeAviso(QString::fromUtf8(error.what()));
        return;
    }
    P.NotificacionesVersion = notificaciones;
}

} // namespace qvn
