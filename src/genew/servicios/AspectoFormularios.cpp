#include "AspectoFormularios.h"

#include <genew/core/InicializacionParametros.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/DibujoEstandar.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TControl.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

namespace qvn {

bool Coat()
{
    return ParametrosAplicacion.ModalidadesInterfaz.contains(QLatin1String("Coat"));
}

namespace {

int Escalar(qint64 Valor, qint64 Numerador, qint64 Denominador)
{
    if (Denominador == 0 || Numerador == Denominador)
        return static_cast<int>(Valor);
    const qint64 p = Valor * Numerador * 2;
    return static_cast<int>((p >= 0 ? p + Denominador : p - Denominador) / (2 * Denominador));
}

void EscalarFuente(QWidget *Widget, double Factor)
{
    QFont fuente = Widget->font();
    if (fuente.pointSizeF() > 0)
        fuente.setPointSizeF(fuente.pointSizeF() * Factor);
    else if (fuente.pixelSize() > 0)
        fuente.setPixelSize(qRound(fuente.pixelSize() * Factor));
    Widget->setFont(fuente);
}

// The rows and the widths given to columns grow with the form (the widths
// the font measures follow it by themselves), and the titles take the size of
// the cells' font, which the header would not inherit.
void EscalarRejilla(TDBGrid *Grid)
{
    Grid->SetDefaultRowHeight(ScaleValue(Grid->DefaultRowHeight()));
    QHeaderView *titulos = Grid->View()->horizontalHeader();
    QFont fuente = titulos->font();
    const QFont celdas = Grid->View()->font();
    if (celdas.pointSizeF() > 0)
        fuente.setPointSizeF(celdas.pointSizeF());
    else if (celdas.pixelSize() > 0)
        fuente.setPixelSize(celdas.pixelSize());
    titulos->setFont(fuente);
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (TColumn *columna = Grid->Columns().Items(i); columna->StoredWidth() > 0)
            columna->SetWidth(ScaleValue(columna->StoredWidth()));
}

} // namespace

int ScaleValue(int Valor, const QString &Modo)
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    if (Modo.contains(QLatin1String("AppliedDPI")) && P.DPIAplicado != DPIReferencia)
        return Escalar(Valor, DPIReferencia, P.DPIAplicado);
    if (!Coat())
        return Valor;
    return Escalar(Valor, P.DPIAplicacion, P.DPIBase);
}

int UnscaleValue(int Valor)
{
    if (!Coat())
        return Valor;
    return Escalar(Valor, ParametrosAplicacion.DPIBase, ParametrosAplicacion.DPIAplicacion);
}

void EscalaFormulario(TForm *Form)
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    if (!Form || !Coat() || Form->FindComponent(QStringLiteral("QuickReport")) || P.DPIBase <= 0 ||
        P.DPIAplicacion == P.DPIBase)
        return;
    const double factor = double(P.DPIAplicacion) / P.DPIBase;
    const auto escala = [](int v) { return ScaleValue(v); };
    // New bounds from the designed ones. The form first, then its controls in
    // creation order (a container before what it holds): what a container's
    // resize does to its anchored or aligned children is then overwritten.
    // Only the form's own controls: the parts inside a composite control
    // follow their control.
    QList<QWidget *> widgets;
    QList<QRect> bounds;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *control = dynamic_cast<TControl *>(Form->Components(i))) {
            QWidget *w = control->Widget();
            widgets << w;
            bounds << QRect(escala(w->x()), escala(w->y()), escala(w->width()), escala(w->height()));
        }
    Form->resize(escala(Form->width()), escala(Form->height()));
    EscalarFuente(Form, factor);
    for (int i = 0; i < widgets.size(); ++i) {
        widgets[i]->setGeometry(bounds[i]);
        if (widgets[i]->testAttribute(Qt::WA_SetFont))
            EscalarFuente(widgets[i], factor);
    }
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent *componente = Form->Components(i);
        if (auto *grid = dynamic_cast<TDBGrid *>(componente))
            EscalarRejilla(grid);
        else if (auto *combo = dynamic_cast<QComboBox *>(componente->AssociatedObject()))
            SetComboItemHeight(combo, escala(ComboItemHeight(combo)));
    }
}

void AsignarGlifosBotones(TForm *Form)
{
    if (!Form)
        return;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *boton = dynamic_cast<TSpeedButton *>(Form->Components(i))) {
            if (boton->Name().startsWith(QLatin1String("pb_"))) {
                boton->SetGlyph(QPixmap());
            } else if (!boton->Name().startsWith(QLatin1String("pbx_"))) {
                QPixmap icono;
                if (AsignarIcono(boton->Name(), icono))
                    boton->SetGlyph(icono);
            }
        }
}

void ConfigurarAspecto(TForm *Form)
{
    if (!Form)
        return;
    const TParametrosAplicacion &P = ParametrosAplicacion;
    if (Form == Application().MainForm()) {
        if (P.AspectoAplicacion == u"Basic")
            if (auto *imagen = dynamic_cast<TControl *>(Form->FindComponent(QStringLiteral("Image1"))))
                imagen->SetVisible(false);
        if (auto *enlace = dynamic_cast<TControl *>(Form->FindComponent(QStringLiteral("IrAPaginaWeb")))) {
            enlace->SetVisible(false);
            if (auto *etiqueta = dynamic_cast<TLabel *>(enlace))
                etiqueta->SetCaption(P.URLAccesoMenuWebDistribuidor);
            enlace->SetEnabled(!P.URLAccesoMenuWebDistribuidor.isEmpty());
        }
    }
    // The old designer fonts take the application font.
    const QFont aplicacion = QApplication::font();
    for (QWidget *w : Form->findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_SetFont) && w->font().family() == u"MS Sans Serif") {
            QFont fuente = w->font();
            fuente.setFamily(aplicacion.family());
            w->setFont(fuente);
        }
    // Status panels are drawn by the program (nothing under "Coat", the form kind's colour otherwise).
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *barra = dynamic_cast<TStatusBar *>(Form->Components(i)))
            InstalarDibujoBarraEstado(barra);
    if (!Coat())
        return;
    AsignarGlifosBotones(Form);
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *lookup = dynamic_cast<TDBLookupComboBox *>(Form->Components(i));
            lookup && lookup->Name() != u"EditFormatoImpreso")
            lookup->SetWidth(lookup->Width() - ScaleValue(4));
}

} // namespace qvn
