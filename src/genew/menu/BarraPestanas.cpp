#include <genew/menu/BarraPestanas.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/ui/TForm.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace qvn {

TBarraPestanas::TBarraPestanas(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setTabsClosable(true);
    setElideMode(Qt::ElideRight);
    setExpanding(false);
    setUsesScrollButtons(true);
    setDocumentMode(true);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &Punto) { MenuVentana(Punto); });
    connect(this, &QTabBar::tabBarClicked, this, [this](int Indice) { Elegir(Indice); });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int Indice) {
        if (QMdiSubWindow *ventana = ventanas_.value(Indice))
            ventana->close();
    });
}

void TBarraPestanas::Conectar(TForm *Principal, bool Auto)
{
    area_ = Principal ? Principal->MdiArea() : nullptr;
    auto_ = Auto;
    if (!area_)
        return;
    connect(area_, &QMdiArea::subWindowActivated, this, [this] { ActualizarLuego(); });
    Actualizar();
}

void TBarraPestanas::ActualizarLuego()
{
    if (pendiente_)
        return;
    pendiente_ = true;
    QTimer::singleShot(0, this, [this] { Actualizar(); });
}

void TBarraPestanas::Actualizar()
{
    pendiente_ = false;
    if (!area_)
        return;
    const QList<QPointer<QMdiSubWindow>> antes = ventanas_;
    QList<QPointer<QMdiSubWindow>> ahora;
    bool nueva = false;
    for (QMdiSubWindow *ventana : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (!ventana->property("qvnPestana").toBool()) {
            ventana->setProperty("qvnPestana", true);
            ventana->installEventFilter(this);
            connect(ventana, &QObject::destroyed, this, [this] { ActualizarLuego(); });
        }
        if (ventana->isHidden() || (auto_ && ventana->isMinimized()))
            continue;
        nueva = nueva || !antes.contains(ventana);
        ahora << ventana;
    }
    // A window opened in "Auto" leaves the others minimised, and so without a tab.
    if (auto_ && nueva && !antes.isEmpty()) {
        MinimizarOtrosFormularios();
        ActualizarLuego();
    }
    const QSignalBlocker bloqueo(this);
    while (count() > 0)
        removeTab(count() - 1);
    ventanas_ = ahora;
    for (QMdiSubWindow *ventana : std::as_const(ventanas_)) {
        const int i = addTab(ventana->windowTitle());
        setTabToolTip(i, ventana->windowTitle());
        if (ventana == area_->activeSubWindow())
            setCurrentIndex(i);
    }
}

TForm *TBarraPestanas::FormularioPestana(int Indice) const
{
    const QMdiSubWindow *ventana = ventanas_.value(Indice);
    return ventana ? dynamic_cast<TForm *>(ventana->widget()) : nullptr;
}

void TBarraPestanas::Elegir(int Indice)
{
    QMdiSubWindow *ventana = ventanas_.value(Indice);
    if (!ventana || !area_)
        return;
    if (ventana->isMinimized())
        ventana->showNormal();
    area_->setActiveSubWindow(ventana);
    if (auto_)
        for (QMdiSubWindow *otra : area_->subWindowList())
            if (otra != ventana && otra->widget() && otra->widget()->objectName() != u"fGENECIAG")
                otra->showMinimized();
    ActualizarLuego();
}

void TBarraPestanas::LlenarMenuPestanas(QMenu *Menu)
{
    Menu->clear();
    for (int i = 0; i < count(); ++i) {
        QAction *accion = Menu->addAction(tabText(i), this, [this, i] { Elegir(i); });
        accion->setCheckable(true);
        accion->setChecked(i == currentIndex());
    }
}

void TBarraPestanas::MenuVentana(const QPoint &Punto)
{
    QMdiSubWindow *ventana = ventanas_.value(tabAt(Punto));
    if (ventana && ventana->systemMenu())
        ventana->systemMenu()->popup(mapToGlobal(Punto));
}

bool TBarraPestanas::eventFilter(QObject *Objeto, QEvent *Evento)
{
    switch (Evento->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
        ActualizarLuego();
        break;
    default:
        break;
    }
    return QTabBar::eventFilter(Objeto, Evento);
}

void CrearBarraPestanas(TForm *Form)
{
    if (!Form || Form->FindComponent(QStringLiteral("FTabsBarMainForm")))
        return;
    const bool Auto = ParametrosAplicacion.ModalidadInterfazOperativa == u"Auto";
    const int alto = ScaleValue(AltoBarraPestanas);
    // The strip holds the menu button at its right end and the bar in the rest.
    auto *franja = new QWidget(Form);
    franja->setObjectName(QStringLiteral("FranjaPestanas"));
    franja->setFixedHeight(alto);
    SetWidgetAlign(franja, TAlign::alTop);
    auto *barra = Form->Add<TBarraPestanas>(franja, QStringLiteral("FTabsBarMainForm"), TAlign::alClient);
    barra->botonMenu_ = new QToolButton(franja);
    QToolButton *boton = barra->botonMenu_;
    boton->setObjectName(QStringLiteral("BotonMenuPestanas"));
    boton->setArrowType(Qt::DownArrow);
    boton->setAutoRaise(true);
    boton->setFocusPolicy(Qt::NoFocus);
    boton->setPopupMode(QToolButton::InstantPopup);
    boton->setFixedWidth(alto);
    boton->setMenu(new QMenu(boton));
    QObject::connect(boton->menu(), &QMenu::aboutToShow, barra,
                     [barra, boton] { barra->LlenarMenuPestanas(boton->menu()); });
    SetWidgetAlign(boton, TAlign::alRight);
    boton->setVisible(!Auto);
    // Made on a form already on screen: shown, so the form lays it out above its windows.
    franja->show();
    barra->show();
    barra->Conectar(Form, Auto);
    if (auto *logotipo = dynamic_cast<TControl *>(Form->FindComponent(QStringLiteral("ImagenLogotipo"))))
        logotipo->SetTop(logotipo->Top() + barra->height());
}

} // namespace qvn
