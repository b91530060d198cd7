#include "UtilidadesFormularios.h"

#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

namespace qvn {

namespace {

// Border allowance of a fitted child, the fixed sizes of the rule.
constexpr int kBorde = 4;
constexpr int kAnchoStd = 969;
constexpr int kAltoStd = 609;
constexpr int kAnchoIlegible = 1280;
constexpr int kAltoIlegible = 720;
constexpr int kAltoBarraPestanas = 22;
constexpr int kAltoSinMenu = 12;
constexpr int kAltoMenuDisenado = 20;

bool ConPestanas(const QString &Modalidad)
{
    return Modalidad == u"Tabulada" || Modalidad == u"Auto";
}

// A whole number, or the default when the text is not one.
int Entero(const QString &Texto, int PorDefecto)
{
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? valor : PorDefecto;
}

void DimensionAjustada(const TDatosDimension &D, bool EstiloActivo, bool B4, TDimension &R, bool &Terminado)
{
    const bool principal = D.EsFormPrincipal;
    const bool vistaPrevia = EsFormVistaPrevia(D.NombreForm);
    const bool estiloClasico = D.AspectoAplicacion == u"Windows" || D.AspectoAplicacion == u"Basic";
    if (principal || vistaPrevia) {
        if (EstiloActivo && !D.DimensionesVentanaPrincipal.isEmpty() &&
            D.DimensionesVentanaPrincipal != u"FullScreen") {
            const QString medidas = D.DimensionesVentanaPrincipal.split(QLatin1Char(' ')).value(1);
            R.Ancho = Entero(medidas.section(QLatin1Char('x'), 0, 0), kAnchoIlegible);
            R.Alto = Entero(medidas.section(QLatin1Char('x'), 1, 1), kAltoIlegible);
            if (vistaPrevia && !principal) {
                R.Izquierda = D.Principal.left();
                R.Arriba = D.Principal.top();
            } else {
                R.Izquierda = (D.Pantalla.width() - R.Ancho) / 2;
                R.Arriba = (D.Pantalla.height() - R.Alto) / 2;
            }
            Terminado = true;
            return;
        }
        R.Izquierda = D.AreaTrabajo.left();
        R.Arriba = D.AreaTrabajo.top();
        R.Ancho = D.AreaTrabajo.width();
        R.Alto = D.AreaTrabajo.height();
        R.Maximizada = true;
        if (D.Plataforma != u"Windows XP") {
            if (!EstiloActivo || estiloClasico) {
                R.Izquierda -= 8;
                R.Ancho += EstiloActivo ? 14 : 16;
                R.Alto += 4;
            } else if (D.AreaTrabajo.height() == D.Pantalla.height()) {
                R.Alto -= 1;
            }
        }
    } else {
        R.Ancho = D.AnchoClientePrincipal - (B4 ? kBorde : 0);
        R.Alto = D.AltoClientePrincipal - (B4 ? kBorde : 0);
        if (ConPestanas(D.ModalidadInterfazOperativa)) {
            R.Alto -= D.Escala(kAltoBarraPestanas);
            if (!D.PrincipalConMenu)
                R.Alto -= D.Escala(kAltoSinMenu);
        } else if (D.ModalidadInterfazOperativa == u"Clasica" && !D.PrincipalConMenu) {
            R.Alto -= D.Escala(kAltoSinMenu);
        }
        R.Izquierda = 0;
        R.Arriba = 0;
    }
    if (D.Opciones.contains(QLatin1String("FitHeight")))
        R.Ancho = D.Form.width();
    if (!principal && !vistaPrevia)
        R.Ancho = std::min(R.Ancho, D.AnchoClientePrincipal - 2 * D.DesplazamientoMenuLateral);
}

} // namespace

bool EsFormVistaPrevia(const QString &NombreForm)
{
    const QString nombre = NombreForm.section(QLatin1Char('_'), 0, 0);
    return !nombre.isEmpty() && QStringLiteral("fGENEPREV,fGENELIMP,fGENEVGPH,fGENECIAG").contains(nombre);
}

TDimension DimensionStd(const TDatosDimension &D)
{
    const bool estiloActivo = D.ModalidadesInterfaz.contains(QLatin1String("Coat"));
    const bool b4 = !estiloActivo || D.AspectoAplicacion == u"Windows" || D.AspectoAplicacion == u"Basic";
    TDimension r{D.Form.left(), D.Form.top(), D.Form.width(), D.Form.height()};
    if (D.Opciones.contains(QLatin1String("Design"))) {
        if (D.FormConMenu)
            r.Alto -= kAltoMenuDisenado;
    } else if (D.Opciones.contains(QLatin1String("RightSide"))) {
        r.SinRestricciones = true;
        r.Izquierda = D.AnchoClientePrincipal - D.AnchoClientePrincipal / 4;
        r.Arriba = 0;
        r.Ancho = D.AnchoClientePrincipal / 4;
        r.Alto = D.AltoClientePrincipal;
    } else if (D.Opciones.contains(QLatin1String("Fit"))) {
        bool terminado = false;
        DimensionAjustada(D, estiloActivo, b4, r, terminado);
        if (terminado)
            return r;
    } else {
        const bool escalado = D.Opciones.contains(QLatin1String("AutoScaled"));
        r.Alto = escalado ? D.Escala(kAltoStd) : kAltoStd;
        r.Ancho = escalado ? D.Escala(kAnchoStd) : kAnchoStd;
        if (ConPestanas(D.ModalidadInterfazOperativa))
            r.Alto -= D.Escala(2 * kAltoBarraPestanas);
        r.Izquierda = (D.AnchoClientePrincipal - (r.Ancho + kBorde)) / 2;
        r.Arriba = (D.AltoClientePrincipal - (r.Alto + kBorde)) / 2;
    }
    r.TamanoBloqueado = D.Opciones.contains(QLatin1String("NoSizeable"));
    return r;
}

namespace {

// A window sized before it is shown has no frame yet: the window manager adds
// it around the size asked for, past the screen's edge at full width. Once the
// window sits in its frame (the manager moves it there), it takes its size again
// with the frame counted, and lets go.
class TTamanoConMarco : public QObject
{
public:
    TTamanoConMarco(QWidget *Ventana, QSize Tamano, bool Fijo)
        : QObject(Ventana), ventana_(Ventana), tamano_(Tamano), fijo_(Fijo)
    {
        setObjectName(QStringLiteral("TamanoConMarco"));
        Ventana->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        if (Evento->type() != QEvent::Move && Evento->type() != QEvent::Resize)
            return false;
        const QSize bordes = ventana_->frameGeometry().size() - ventana_->geometry().size();
        if (bordes.isNull())
            return false;
        ventana_->removeEventFilter(this);
        if (fijo_)
            ventana_->setFixedSize(tamano_ - bordes);
        else
            ventana_->resize(tamano_ - bordes);
        deleteLater();
        return false;
    }

private:
    QWidget *ventana_;
    QSize tamano_;
    bool fijo_;
};

bool TieneMenuPrincipal(const TForm *Form)
{
    for (int i = 0; Form && i < Form->ComponentCount(); ++i)
        if (auto *menu = dynamic_cast<TMainMenu *>(Form->Components(i)); menu && menu->isVisible())
            return true;
    return false;
}

bool TieneMenu(const TForm *Form)
{
    for (int i = 0; Form && i < Form->ComponentCount(); ++i)
        if (dynamic_cast<TMainMenu *>(Form->Components(i)))
            return true;
    return false;
}

} // namespace

QWidget *Marco(TForm *Form)
{
    return Form->MdiSubWindow() ? static_cast<QWidget *>(Form->MdiSubWindow()) : Form;
}

void SetFormDimensionStd(TForm *Form, const QString &Opciones)
{
    if (!Form)
        return;
    TForm *principal = Application().MainForm();
    QWidget *marco = Marco(Form);
    TDatosDimension d;
    d.Opciones = Opciones;
    d.NombreForm = Form->Name();
    d.EsFormPrincipal = !principal || principal == Form;
    d.FormConMenu = TieneMenu(Form);
    d.Form = marco->geometry();
    d.DesplazamientoMenuLateral = ServiciosFormularios().DesplazamientoMenuLateral();
    if (principal) {
        d.Principal = principal->frameGeometry();
        const QWidget *cliente = principal->MdiArea() ? static_cast<QWidget *>(principal->MdiArea()) : principal;
        // The main form's client width holds the side menu (twice the offset)
        // beside the MDI area, which here is the area alone.
        d.AnchoClientePrincipal =
            cliente->width() + (principal->MdiArea() ? 2 * d.DesplazamientoMenuLateral : 0);
        d.AltoClientePrincipal = cliente->height();
        d.PrincipalConMenu = TieneMenuPrincipal(principal);
    }
    if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
        d.Pantalla = pantalla->geometry();
        d.AreaTrabajo = pantalla->availableGeometry();
    }
    const TParametrosAplicacion &P = ParametrosAplicacion;
    d.ModalidadesInterfaz = P.ModalidadesInterfaz;
    d.AspectoAplicacion = P.AspectoAplicacion;
    d.DimensionesVentanaPrincipal = P.DimensionesVentanaPrincipal;
    d.Plataforma = P.Plataforma;
    d.ModalidadInterfazOperativa = P.ModalidadInterfazOperativa;
    d.Escala = [](int Valor) { return ServiciosFormularios().ScaleValue(Valor); };

    const TDimension r = DimensionStd(d);
    if (r.SinRestricciones) {
        marco->setMinimumSize(0, 0);
        marco->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (!marco->isWindow()) {
        marco->setGeometry(r.Izquierda, r.Arriba, r.Ancho, r.Alto);
    } else if (r.Maximizada) {
        marco->setGeometry(d.AreaTrabajo);
        marco->setWindowState(marco->windowState() | Qt::WindowMaximized);
    } else {
        // A window's size counts its frame: the frame goes where the size
        // says, its title bar never above the work area.
        const QSize bordes = marco->frameGeometry().size() - marco->geometry().size();
        marco->move(r.Izquierda, std::max(r.Arriba, d.AreaTrabajo.top()));
        marco->resize(r.Ancho - bordes.width(), r.Alto - bordes.height());
        delete marco->findChild<QObject *>(QStringLiteral("TamanoConMarco"), Qt::FindDirectChildrenOnly);
        if (bordes.isNull() && !marco->isVisible())
            new TTamanoConMarco(marco, QSize(r.Ancho, r.Alto), r.TamanoBloqueado);
    }
    if (r.TamanoBloqueado)
        marco->setFixedSize(marco->size());
}

QStringList PanelesStatusBar(const QString &Mensaje)
{
    const QStringList partes = Mensaje.split(QLatin1Char('|'));
    QStringList paneles{partes.first()};
    for (int i = 1; i < partes.size() && !partes[i].isEmpty(); ++i)
        paneles.append(partes[i]);
    return paneles;
}

void MensajeStatusBar(TStatusBar *StatusBar, const QString &Mensaje, const QString &Valores, const QString &Opciones)
{
    if (!StatusBar)
        return;
    const bool traducir = !Opciones.contains(QLatin1String("SinTraducir"));
    auto texto = [&](const QString &Parte) {
        return traducir && ModuloDatos && !Parte.isEmpty() ? ModuloDatos->GetMsgIdioma(Parte, Valores) : Parte;
    };
    QFont fuente = StatusBar->font();
    fuente.setPointSize(ServiciosFormularios().ScaleValue(8) - 1);
    StatusBar->setFont(fuente);
    StatusBar->SetPanels({});
    if (StatusBar->SimplePanel()) {
        StatusBar->SetSimpleText(texto(Mensaje));
    } else {
        QStringList paneles = PanelesStatusBar(Mensaje);
        std::vector<int> anchos;
        for (QString &panel : paneles) {
            panel = texto(panel);
            anchos.push_back(ServiciosFormularios().ScaleValue(StatusBar->fontMetrics().horizontalAdvance(panel)));
        }
        StatusBar->SetPanels(anchos);
        for (int i = 0; i < paneles.size(); ++i)
            StatusBar->SetPanelText(i, paneles[i]);
    }
    StatusBar->repaint();
    QCoreApplication::processEvents();
}

TForm *GetFormByName(const QString &NombreForm)
{
    TForm *principal = Application().MainForm();
    for (int i = 0; principal && i < principal->MDIChildCount(); ++i)
        if (TForm *hijo = principal->MDIChildren(i); hijo && hijo->Name() == NombreForm)
            return hijo;
    return nullptr;
}

TColumn *GetDBGridColumn(const TDBGrid *DBGrid, const QString &NombreCampo)
{
    for (int i = 0; DBGrid && i < DBGrid->Columns().Count(); ++i)
        if (TColumn *columna = DBGrid->Columns().Items(i); columna->FieldName() == NombreCampo)
            return columna;
    return nullptr;
}

std::function<bool(QFileDialog &Dialogo)> EjecutarDialogoArchivo = [](QFileDialog &Dialogo) {
    return Dialogo.exec() == QDialog::Accepted;
};

bool DlgAbrirArchivo(const QString &Titulo, QString &CarpetaRaiz, const QString &Opciones)
{
    QFileDialog dialogo(Application().MainForm(), Titulo, CarpetaRaiz);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setLabelText(QFileDialog::Accept, QStringLiteral("Seleccionar"));
    if (Opciones.contains(QLatin1String("Carpetas"))) {
        dialogo.setFileMode(QFileDialog::Directory);
        dialogo.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialogo.setFileMode(QFileDialog::ExistingFile);
    }
    if (Opciones.contains(QLatin1String("Ocultos")))
        dialogo.setFilter(dialogo.filter() | QDir::Hidden);
    dialogo.selectFile(CarpetaRaiz);
    if (!EjecutarDialogoArchivo(dialogo) || dialogo.selectedFiles().isEmpty())
        return false;
    CarpetaRaiz = QDir::toNativeSeparators(dialogo.selectedFiles().first());
    return true;
}

QString EntradaMapa(const QStringList &Mapa, int Id)
{
    for (const QString &linea : Mapa) {
        const int igual = linea.indexOf(QLatin1Char('='));
        if (Entero(igual < 0 ? QString() : linea.mid(igual + 1), 0) == Id)
            return igual < 0 ? QString() : linea.left(igual);
    }
    return {};
}

QString GetEntradaQVNWINMAP(int Id)
{
    return EntradaMapa(SesionAplicacion.MapaQVNWIN, Id);
}

QStringList AplicacionesMenusPublicables(const QString &Programa)
{
    // The suite's programs whose menus are built from the rights groups; the
    // name is compared without its extension, as the program runs with or without ".EXE".
    static const QStringList ProgramasContenedores{QStringLiteral("ZEMBROERP")};
    QStringList Aplicaciones;
    for (int Id = 100; Id <= 9900; Id += 100)
        if (const QString Nombre = GetEntradaQVNWINMAP(Id); !Nombre.isEmpty())
            Aplicaciones << Nombre;
    const QString Ejecutable = Programa.isEmpty() ? QCoreApplication::applicationFilePath() : Programa;
    if (!ProgramasContenedores.contains(QFileInfo(Ejecutable).completeBaseName().toUpper()))
        return Aplicaciones;
    for (const QString &Linea : SesionAplicacion.MapaZembroERP)
        if (const qsizetype Igual = Linea.indexOf(u'='); Igual > 0 && Linea.indexOf(u',', Igual) > Igual)
            Aplicaciones << Linea.left(Igual);
    return Aplicaciones;
}

} // namespace qvn
