#include "MenuUsuario.h"

#include "Pedimenu.h"
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>

#include <QAction>
#include <QPointer>

namespace qvn {

namespace {

const QString ConfiguracionInformes = QStringLiteral("Configuración de Informes Personalizados");

QString SinAtajo(const QString &Caption)
{
    return QString(Caption).remove(u'&');
}

TMenuItem *ItemPorCaption(const TMainMenu *Menu, const QString &Caption)
{
    for (int i = 0; i < Menu->Count(); ++i)
        if (SinAtajo(Menu->Items(i)->Caption()).compare(Caption, Qt::CaseInsensitive) == 0)
            return Menu->Items(i);
    return nullptr;
}

TMenuItem *ItemPorNombre(const TMainMenu *Menu, const QString &Nombre)
{
    for (int i = 0; i < Menu->Count(); ++i)
        if (Menu->Items(i)->Name().compare(Nombre, Qt::CaseInsensitive) == 0)
            return Menu->Items(i);
    return nullptr;
}

void EliminarItemsUsuario(TMenuItem *Raiz)
{
    for (int i = Raiz ? Raiz->Count() - 1 : -1; i >= 0; --i)
        if (Raiz->Items(i)->Tag() == TagMenuUsuario)
            delete Raiz->Items(i);
}

TMenuItem *AgregarItem(TMenuItem *Raiz, const QString &Caption, TNotifyEvent Click = {}, const QString &Icono = {})
{
    auto *item = new TMenuItem(Raiz->Owner());
    item->SetCaption(Caption);
    item->SetTag(TagMenuUsuario);
    item->SetOnClick(std::move(Click));
    Raiz->Add(item);
    if (!Icono.isEmpty() && Coat())
        AsignarIcono()(item, Icono);
    return item;
}

// A separator and one item per stored query or report, when there is any.
void AgregarFormatos(TMenuItem *Raiz, const QString &Aplicacion, const QString &Tipo, const QString &Icono)
{
    const QStringList nombres =
        LineasDeTexto(ModuloDatos->GetFormatosPersonalizados(SesionAplicacion.CodigoUsuario, Aplicacion, Tipo));
    if (nombres.isEmpty())
        return;
    AgregarItem(Raiz, QStringLiteral("-"));
    for (const QString &nombre : nombres)
        AgregarItem(Raiz, nombre, ItemMenuUsuarioOnClick, Icono);
}

// A new form of a registered class, shown, its creation written down; the
// launcher's answer when the class is not registered.
TForm *CrearForm(const QString &NombreForm, const QString &Caption)
{
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + Caption +
                           QStringLiteral(" no está disponible en esta versión!"));
        return nullptr;
    }
    TForm *form = clase(&TApplicationRegistry::Instance());
    form->Show();
    if (ModuloDatos)
        ModuloDatos->RegistrarAccesoAPrograma(form->Name(), form->Caption(), QStringLiteral("Create"));
    return form;
}

} // namespace

std::function<void(TMenuItem *Item, const QString &Icono)> &AsignarIcono()
{
    static std::function<void(TMenuItem *, const QString &)> asignar = [](TMenuItem *Item, const QString &Icono) {
        QPixmap glifo;
        if (auto *accion = qobject_cast<QAction *>(Item->AssociatedObject()); accion && AsignarIcono(Icono, glifo))
            accion->setIcon(glifo);
    };
    return asignar;
}

void PersonalizarMenuUsuario(const QString & /*CodUsuario*/, const QString &Aplicacion, TMainMenu *MenuPrincipal)
{
    if (!MenuPrincipal || !ModuloDatos)
        return;
    EliminarItemsUsuario(ItemPorCaption(MenuPrincipal, QStringLiteral("Adicional")));
    EliminarItemsUsuario(ItemPorCaption(MenuPrincipal, QStringLiteral("Informes")));
    if (TMenuItem *adicional = ItemPorNombre(MenuPrincipal, QStringLiteral("Adicional1")))
        AgregarFormatos(adicional, Aplicacion, QStringLiteral("ConsultasSQL"), QStringLiteral("mbSQL2"));
    if (TMenuItem *informes = ItemPorNombre(MenuPrincipal, QStringLiteral("Informes1"))) {
        AgregarItem(informes, QStringLiteral("-"));
        AgregarItem(informes, ConfiguracionInformes, ItemConfiguracionInformesPersonalizadosOnClick,
                    QStringLiteral("mbConfigurar"));
        AgregarFormatos(informes, Aplicacion, QStringLiteral("GeneradorInformes"), QStringLiteral("mbImprimir2"));
    }
    if (Coat())
        for (int i = 0; i < MenuPrincipal->Count(); ++i)
            AsignarDrawItem(MenuPrincipal->Items(i));
    DividirMenusEnColumnas(MenuPrincipal);
}

void DividirMenusEnColumnas(TMainMenu *MenuPrincipal)
{
    const TMedidasMenu medidas = MedidasMenu()();
    const int filas = medidas.AltoPantalla / std::max(1, ScaleValue(medidas.AltoLinea));
    if (filas <= 0)
        return;
    for (int i = 0; i < MenuPrincipal->Count(); ++i) {
        TMenuItem *raiz = MenuPrincipal->Items(i);
        if (raiz->Count() <= filas)
            continue;
        for (int j = 1; j < raiz->Count(); ++j)
            if (j % filas == 0)
                raiz->Items(j)->SetBreak(TMenuBreak::mbBarBreak);
    }
}

void ItemMenuUsuarioOnClick(TComponent *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    if (!item)
        return;
    QString caption = item->Caption();
    if (const qsizetype atajo = caption.indexOf(u'&'); atajo >= 0)
        caption.remove(atajo, 1);
    if (TForm *principal = Application().MainForm())
        for (int i = principal->MDIChildCount() - 1; i >= 0; --i)
            if (principal->MDIChildren(i)->Caption() == caption) {
                principal->MDIChildren(i)->Close();
                break;
            }
    const QString padre = item->Parent() ? item->Parent()->Name() : QString();
    if (padre == u"Adicional1") {
        if (TForm *consulta = CrearForm(QStringLiteral("fGENEUSQL"), caption))
            consulta->InvokeMethod(QStringLiteral("EjecutarConsultaSQL"), item);
    } else if (padre == u"Informes1") {
        TituloInformePersonalizado = caption;
        CrearForm(QStringLiteral("fGENEUINF"), caption);
    }
}

void ItemConfiguracionInformesPersonalizadosOnClick(TComponent *Sender)
{
    if (ModuloDatos && fPEDIMENU && ModuloDatos->EsUsuarioConfigurador(SesionAplicacion.CodigoUsuario))
        fPEDIMENU->AbrirPrograma(Sender, QStringLiteral("fGENECINF"));
}

} // namespace qvn
