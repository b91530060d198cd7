/*
 * Builds and drives a side panel that mirrors the main menu as groups of clickable rows, next to a
 * second bar holding the user's favourites. CreacionMenuLateral creates the controls once, and
 * RebuildMainMenu then fills both bars from the menu and decides which one shows. Rows keep a
 * pointer to their menu item, so a click ends in that item's own handler, and the bars must be
 * rebuilt when the menu items are replaced. Favourites are stored as option texts in the user's
 * configuration, under a section for the program and company, and are matched again by text on
 * each build. The controls are found by name on the main form, so most operations do nothing when
 * the panel is absent.
 */
#include "MenuLateral.h"

#include "Pedimenu.h"
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/servicios/AspectoFormularios.h>

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Collation.h>
#include <platform/ui/Application.h>
#include <platform/ui/GroupBar.h>
#include <platform/ui/TForm.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>

namespace qvn {

namespace {

// These names tie creation to lookup: CreacionMenuLateral gives them to the controls and
// EnPrincipal searches for them. kFavoritos and kMenu are texts on view, used as captions.
const QString kPanel = QStringLiteral("PanelGroupBarMenu");
const QString kToolBar = QStringLiteral("ToolBarGroupBarMenu");
const QString kBarraMenu = QStringLiteral("GroupBarMenu");
const QString kBarraFavoritos = QStringLiteral("GroupBarFavoritos");
const QString kConmutar = QStringLiteral("pbConmutarMenu");
const QString kFavoritos = QStringLiteral("Favoritos");
const QString kMenu = QStringLiteral("Menú");

bool Lateral()
{
    return ParametrosAplicacion.ModalidadInterfazOperativa == u"Lateral";
}

// Gives null both when the component is missing and when it has another type, so callers test the
// result before using it.
template <class T> T *EnPrincipal(const QString &Nombre)
{
    return dynamic_cast<T *>(BuscarComponente(Application().MainForm(), Nombre, true));
}

TMainMenu *MenuPrincipal()
{
    TForm *principal = Application().MainForm();
    return principal ? dynamic_cast<TMainMenu *>(principal->FindComponent(QStringLiteral("MainMenu1"))) : nullptr;
}

// The bars, groups and buttons take the application font at the scaled size.
QFont FuentePanel()
{
    QFont fuente = QApplication::font();
    // Qt reports a point size of -1 for a font set in pixels, and such a font is left unscaled.
    if (fuente.pointSize() > 0)
        fuente.setPointSize(ScaleValue(fuente.pointSize()));
    return fuente;
}

// The caption is compared with its "&", so "Ventana" without the mark would not be skipped.
bool EsTopeOmitido(const TMenuItem *Item)
{
    return Item->Caption() == u"-" || Item->Caption() == u"&Ventana";
}

// The programs that are not offered as menu options, compared without "&":
// the item reads "&Cambio Empresa", so both forms of its name are left out.
bool EsOpcionExcluida(const TMenuItem *Item)
{
    static const QStringList excluidas{QStringLiteral("Salir"), QStringLiteral("Cambio de Empresa"),
                                       QStringLiteral("Cambio Empresa"), QStringLiteral("Configuración Personal")};
    return excluidas.contains(QString(Item->Caption()).remove(QLatin1Char('&')));
}

// Collects the final options in menu order. An item with children contributes its children and not
// itself, and a hidden or excluded one takes its whole branch out of the list.
void AgregarOpciones(TMenuItem *Item, QStringList &Lista)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem *sub = Item->Items(i);
        if (!sub->Visible() || sub->Caption() == u"-" || EsOpcionExcluida(sub))
            continue;
        if (sub->Count() > 0)
            AgregarOpciones(sub, Lista);
        else
            Lista << TextoOpcionMenu(sub);
    }
}

// Depth-first search that tests the item before its children, so the first match in menu order
// wins. Texto must be the full text given by TextoOpcionMenu, though accents and letter case may
// differ.
TMenuItem *BuscarOpcion(TMenuItem *Item, const QString &Texto)
{
    if (TextoIgualSinAcentos(TextoOpcionMenu(Item), Texto))
        return Item;
    for (int i = 0; i < Item->Count(); ++i)
        if (TMenuItem *encontrado = BuscarOpcion(Item->Items(i), Texto))
            return encontrado;
    return nullptr;
}

QPixmap ImagenItem(const TMenuItem *Item)
{
    const QIcon icono = Item->Action()->icon();
    return icono.isNull() ? QPixmap() : icono.pixmap(16, 16);
}

// One stored text per user holds the favourites for several programs and companies, and the
// section picks the lines for the current pair. With no data module the list is empty.
QStringList LeerFavoritos()
{
    if (!ModuloDatos)
        return {};
    const QString todos =
        ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("Favoritos"), {});
    // The line break before the next section leaves an empty line behind.
    QStringList lineas = LineasDeTexto(SeccionTexto(SeccionFavoritos(), todos));
    lineas.removeAll(QString());
    return lineas;
}

// Handles a click on a row of either bar, whose Data was set to the menu item by
// AgregarOpcionesGrupo. The row turns blue before anything else, even if its item is disabled and
// nothing runs.
void OpcionMenuLateralClick(TGroupItem *Fila)
{
    auto *item = dynamic_cast<TMenuItem *>(Fila->Data());
    Fila->SetFontColor(Qt::blue);
    if (!item)
        return;
    // Help options leave the other forms as they are, so the user can read the help beside them.
    if (!item->Caption().startsWith(QLatin1String("Ayuda de")))
        MinimizarOtrosFormularios();
    if (item->Enabled())
        item->Click();
}

// Walks a menu branch and adds rows to Group in one of two ways. With Favoritos null it makes the
// full menu bar: visible items and submenus, indented by Nivel. With a list it adds just the final
// options whose text is in it, all at indent 0 and under their full text.
void AgregarOpcionesGrupo(TMenuItem *MenuItem, TGroupBar *GroupBar, const QStringList *Favoritos,
                          const QString &TextoSeparador, int Nivel, TGroupBarGroup *Group)
{
    const bool barraMenu = Favoritos == nullptr;
    for (int i = 0; i < MenuItem->Count(); ++i) {
        TMenuItem *sub = MenuItem->Items(i);
        if (!sub->Visible())
            continue;
        if (sub->Caption() == u"-") {
            // A separator is dropped at either end of its menu, and also when the item before it
            // is hidden and the last row is already a separator. For A, separator, hidden B,
            // separator, C the rows are A, one separator, C.
            const bool extremo = i == 0 || i == MenuItem->Count() - 1;
            const bool anteriorOculto = i > 0 && !MenuItem->Items(i - 1)->Visible();
            const bool ultimaSeparador =
                Group->ItemCount() > 0 && Group->Items(Group->ItemCount() - 1)->Caption() == TextoSeparador;
            if (barraMenu && !extremo && !(anteriorOculto && ultimaSeparador))
                Group->AddItem(TextoSeparador)->SetEnabled(false);
            continue;
        }
        // Favoritos is dereferenced only when barraMenu is false, which is exactly when it is not
        // null.
        const bool conFila = barraMenu || (sub->Count() == 0 && Favoritos->contains(TextoOpcionMenu(sub)));
        if (conFila) {
            TGroupItem *fila = Group->AddItem(barraMenu ? sub->Caption() : TextoOpcionMenu(sub));
            fila->SetEnabled(sub->Enabled());
            fila->SetVisible(sub->Visible());
            // Menu items carry no hint of their own: the whole name shows where the bar cuts it.
            fila->SetHint(TextoOpcionMenu(sub));
            fila->SetIndentLevel(barraMenu ? Nivel : 0);
            QPixmap imagen = ImagenItem(sub);
            // In the favourites bar the row stands away from its submenu, so an option without a
            // picture borrows its parent's.
            if (imagen.isNull() && !barraMenu)
                imagen = ImagenItem(MenuItem);
            fila->SetImage(imagen);
            fila->SetData(sub);
            // Rows of submenus get no click handler and serve as headings in the menu bar.
            if (sub->Count() == 0)
                fila->SetOnClick(&OpcionMenuLateralClick);
        }
        // The descent does not depend on a row having been added: in the favourites bar submenus
        // get no row, yet their options may be favourites.
        if (sub->Count() > 0)
            AgregarOpcionesGrupo(sub, GroupBar, Favoritos, TextoSeparador, Nivel + 1, Group);
    }
}

// The caption and row heights are scaled together with the font, which is taken from the bar, so
// the bar's font must be set before its groups are made.
TGroupBarGroup *NuevoGrupo(TGroupBar *Barra, const QString &Caption, bool Abierto)
{
    TGroupBarGroup *grupo = Barra->AddGroup(Caption);
    grupo->SetOpened(Abierto);
    grupo->SetOpenedHeight(67);
    grupo->SetGroupFont(Barra->font());
    grupo->SetCaptionHeight(ScaleValue(15));
    grupo->SetItemHeight(ScaleValue(15));
    return grupo;
}

void CrearGruposMenuLateral(TMainMenu *MainMenu, TGroupBar *GroupBar)
{
    if (!GroupBar)
        GroupBar = EnPrincipal<TGroupBar>(kBarraMenu);
    if (!MainMenu || !GroupBar)
        return;
    TCursorGuard reloj;
    // Clearing first lets the function run again after a menu change without doubling the groups.
    GroupBar->ClearGroups();
    const QString punto = QStringLiteral("·");
    // The separator is a row of dots about as long as the bar is wide: a scaled width of 200 with
    // a dot 4 wide gives 50 dots. The minimum of 1 avoids a division by zero.
    const int anchoPunto = std::max(1, QFontMetrics(GroupBar->font()).horizontalAdvance(punto));
    const QString separador = punto.repeated(ScaleValue(GroupBar->width()) / anchoPunto);
    for (int i = 0; i < MainMenu->Count(); ++i) {
        TMenuItem *item = MainMenu->Items(i);
        if (EsTopeOmitido(item))
            continue;
        const QString caption = QString(item->Caption()).remove(QLatin1Char('&'));
        // "Procesos" is the one group that starts open.
        TGroupBarGroup *grupo = NuevoGrupo(GroupBar, caption, caption == u"Procesos");
        grupo->setEnabled(item->Enabled());
        grupo->setVisible(item->Visible());
        AgregarOpcionesGrupo(item, GroupBar, nullptr, separador, 0, grupo);
    }
}

// The favourites appear in menu order, not in the order they were stored, because the menu is
// walked and compared with the list. A stored text that no longer matches an option gets no row.
void CrearGrupoFavoritos(TMainMenu *MainMenu, TGroupBar *GroupBar)
{
    if (!GroupBar)
        GroupBar = EnPrincipal<TGroupBar>(kBarraFavoritos);
    if (!MainMenu || !GroupBar)
        return;
    TCursorGuard reloj;
    const QStringList favoritos = LeerFavoritos();
    GroupBar->ClearGroups();
    TGroupBarGroup *grupo = NuevoGrupo(GroupBar, kFavoritos, true);
    for (int i = 0; i < MainMenu->Count(); ++i)
        if (TMenuItem *item = MainMenu->Items(i); !EsTopeOmitido(item))
            AgregarOpcionesGrupo(item, GroupBar, &favoritos, QString(), 0, grupo);
}

// The switch's down state tells which bar shows: down, the favourites, and
// its caption names the bar it goes back to.
void MarcarConmutador(TSpeedButton *Conmutar, bool Favoritos)
{
    Conmutar->SetDown(Favoritos);
    Conmutar->SetCaption(Favoritos ? kMenu : kFavoritos);
}

// Chooses the bar to start with: the favourites if there is at least one row, otherwise the menu.
// Both bars must already be filled, and nothing changes if either bar or the tool bar is missing.
void MostrarBarraMenuLateral()
{
    auto *menu = EnPrincipal<TGroupBar>(kBarraMenu);
    auto *favoritos = EnPrincipal<TGroupBar>(kBarraFavoritos);
    auto *toolBar = EnPrincipal<TPanel>(kToolBar);
    if (!menu || !favoritos || !toolBar)
        return;
    menu->SetVisible(false);
    favoritos->SetVisible(false);
    // The group count is tested first because a bar that was never filled has no group 0.
    const bool conFavoritos = favoritos->GroupCount() > 0 && favoritos->Groups(0)->ItemCount() > 0;
    (conFavoritos ? favoritos : menu)->SetVisible(true);
    if (auto *conmutar = EnPrincipal<TSpeedButton>(kConmutar))
        MarcarConmutador(conmutar, conFavoritos);
}

// Acts on the bar that the switch says is on view; without a switch it takes the menu bar.
void AbrirCerrarGrupos(bool Abrir)
{
    auto *conmutar = EnPrincipal<TSpeedButton>(kConmutar);
    const bool favoritos = conmutar && conmutar->Down();
    if (auto *barra = EnPrincipal<TGroupBar>(favoritos ? kBarraFavoritos : kBarraMenu))
        Abrir ? barra->OpenAll() : barra->CloseAll();
}

TSpeedButton *CrearBotonMenuLateral(TForm *Form, TPanel *ToolBar, const QString &Nombre, const QString &Hint,
                                    const QString &Caption, void (*Click)())
{
    return Form->Add<TSpeedButton>(ToolBar, Nombre, TAlign::alLeft, [&](TSpeedButton &b) {
        b.SetCaption(QString(Caption).remove(QLatin1Char('*')));
        b.SetHint(Hint);
        b.SetFont(FuentePanel());
        QPixmap glifo;
        AsignarIconoBoton()(Nombre, glifo);
        if (!glifo.isNull()) {
            if (Caption.startsWith(QLatin1Char('*')))
                b.SetCaption(QString());
            b.SetGlyph(glifo);
        }
        const int alto = ToolBar->height() - 6;
        const bool icono = Caption.startsWith(QLatin1Char('*')) || Caption.isEmpty();
        b.setAutoRaise(icono);
        // With a tool bar 28 high, an icon button measures 22 × 22 and a text button 66 × 22.
        b.setFixedSize(icono ? alto : 3 * alto, alto);
        b.setContentsMargins(3, 3, 3, 3);
        // Click is captured by value because the handler is called long after this function has
        // returned.
        b.SetOnClick([Click](TComponent *) { Click(); });
    });
}

} // namespace

// Callers can assign another function through the returned reference; buttons made before that
// keep the icon they already have.
std::function<void(const QString &Nombre, QPixmap &Glifo)> &AsignarIconoBoton()
{
    static std::function<void(const QString &, QPixmap &)> asignar = [](const QString &Nombre, QPixmap &Glifo) {
        AsignarIcono(Nombre, Glifo);
    };
    return asignar;
}

// Zero outside the "Lateral" mode. The panel is made twice this wide, so a panel created in
// another mode gets width 0.
int DesplazamientoMenuLateral()
{
    return Lateral() ? ScaleValue(100) : 0;
}

// Removing "&" lets the texts be stored, listed and compared whatever letter is marked for the
// keyboard.
QString TextoOpcionMenu(TMenuItem *Item)
{
    return ExtraerCaptiondeArbol(Item).remove(QLatin1Char('&'));
}

bool TextoIgualSinAcentos(const QString &A, const QString &B)
{
    const QByteArray a = A.toUtf8();
    const QByteArray b = B.toUtf8();
    // The comparison receives UTF-8 bytes, so the lengths are those of the byte arrays, which
    // exceed the character count when there are accents.
    return sql::CompareCiAi(a.constData(), static_cast<int>(a.size()), b.constData(), static_cast<int>(b.size())) == 0;
}

// A program file "Ventas.exe" and company 3 give "Ventas_3". Renaming the program file therefore
// makes it look for another section.
QString SeccionFavoritos()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QLatin1Char('_') +
           QString::number(SesionAplicacion.CodigoEmpresa);
}

QStringList ListaOpcionesMenu(TMainMenu *MainMenu)
{
    QStringList lista;
    for (int i = 0; MainMenu && i < MainMenu->Count(); ++i)
        if (TMenuItem *item = MainMenu->Items(i); !EsTopeOmitido(item))
            AgregarOpciones(item, lista);
    return lista;
}

// The first item with this text is clicked, and the result says whether one was found, not whether
// its action succeeded. A null menu counts as not found and shows the message as well.
bool EjecutarOpcionMenu(TMainMenu *MainMenu, const QString &Texto)
{
    for (int i = 0; MainMenu && i < MainMenu->Count(); ++i)
        if (TMenuItem *item = BuscarOpcion(MainMenu->Items(i), Texto)) {
            item->Click();
            return true;
        }
    MensajeInformacion(QStringLiteral("No se ha encontrado la opción de menú ") + Texto);
    return false;
}

// Creates the panel, its tool bar, the buttons and the bars, but no groups; those come from
// RebuildMainMenu. The search for kPanel makes a second call on the same form do nothing.
void CreacionMenuLateral(TForm *Form)
{
    if (!Form || Form->FindComponent(kPanel))
        return;
    TCursorGuard reloj;
    const QFont fuente = FuentePanel();
    auto *panel = Form->Add<TPanel>(Form, kPanel, TAlign::alLeft, [](TPanel &p) {
        p.SetCaption(QString());
        p.SetBevelOuter(TBevelCut::bvNone);
        p.SetWidth(2 * DesplazamientoMenuLateral());
    });
    auto *toolBar = Form->Add<TPanel>(panel, kToolBar, TAlign::alTop, [](TPanel &p) {
        p.SetCaption(QString());
        p.SetBevelOuter(TBevelCut::bvNone);
        p.SetHeight(ScaleValue(28));
    });
    CrearBotonMenuLateral(Form, toolBar, QStringLiteral("pbConfigurar"), QStringLiteral("Configurar Favoritos"),
                          QStringLiteral("*CF"), &ConfigurarFavoritos);
    CrearBotonMenuLateral(Form, toolBar, QStringLiteral("pbExpandir"), QStringLiteral("Expandir todos los grupos"),
                          QStringLiteral("*EX"), &ExpandirGruposMenuLateral);
    CrearBotonMenuLateral(Form, toolBar, QStringLiteral("pbCompactar"), QStringLiteral("Colapsar todos los grupos"),
                          QStringLiteral("*CO"), &ColapsarGruposMenuLateral);
    // The lambda adapts pbBuscarOpcionMenu, which takes a component, to the plain function without
    // arguments that the button expects. It must capture nothing, or it would not convert to that
    // pointer.
    CrearBotonMenuLateral(Form, toolBar, QStringLiteral("pbBuscar"),
                          QStringLiteral("Buscar Opción de Menú (Alt + F11)"), QStringLiteral("*BU"),
                          [] { pbBuscarOpcionMenu(nullptr); });
    CrearBotonMenuLateral(Form, toolBar, kConmutar, QStringLiteral("Conmutar Menú/Favoritos"), kFavoritos,
                          &ConmutarMenuFavoritos)
        ->SetDown(false);
    // Both bars fill the same area and start hidden, so that one at a time can be shown later.
    const auto barra = [&](const QString &Nombre) {
        return Form->Add<TGroupBar>(panel, Nombre, TAlign::alClient, [&](TGroupBar &b) {
            b.SetGroupBorderSize(8);
            b.SetFont(fuente);
            b.SetVisible(false);
        });
    };
    barra(kBarraMenu);
    // Without MainMenu1 on the form there is no favourites bar, and the functions that need both
    // bars return early.
    if (Form->FindComponent(QStringLiteral("MainMenu1")))
        barra(kBarraFavoritos);
    // Built on a window already on the screen: the panel shows itself.
    panel->SetVisible(true);
}

void RebuildMainMenu(TMainMenu *MainMenu)
{
    if (!Lateral())
        return;
    if (!MainMenu)
        MainMenu = MenuPrincipal();
    // The bars are filled before the choice between them, since MostrarBarraMenuLateral counts the
    // rows of the favourites.
    CrearGruposMenuLateral(MainMenu, nullptr);
    CrearGrupoFavoritos(MainMenu, nullptr);
    MostrarBarraMenuLateral();
}

void pbBuscarOpcionMenu(TComponent *)
{
    TMainMenu *menu = MenuPrincipal();
    if (!menu || !DialogosMenuLateral().BuscarYSeleccionarOpcion)
        return;
    // The dialog offers the texts of ListaOpcionesMenu, the same form EjecutarOpcionMenu searches
    // by, so the chosen line can be passed on unchanged. An empty answer runs nothing.
    const QString elegida = DialogosMenuLateral().BuscarYSeleccionarOpcion(
        QStringLiteral("Titulo=Buscar y Seleccionar una Opción de Menú"), TextoDeLineas(ListaOpcionesMenu(menu)));
    if (!elegida.isEmpty())
        EjecutarOpcionMenu(menu, elegida);
}

void ConmutarMenuFavoritos()
{
    auto *menu = EnPrincipal<TGroupBar>(kBarraMenu);
    auto *favoritos = EnPrincipal<TGroupBar>(kBarraFavoritos);
    if (!menu || !favoritos)
        return;
    // The state is read from the favourites bar and not from the button, so the two bars stay
    // opposite and the button is then set to match.
    const bool verFavoritos = !favoritos->Visible();
    favoritos->SetVisible(verFavoritos);
    menu->SetVisible(!verFavoritos);
    if (auto *conmutar = EnPrincipal<TSpeedButton>(kConmutar))
        MarcarConmutador(conmutar, verFavoritos);
}

void ExpandirGruposMenuLateral()
{
    AbrirCerrarGrupos(true);
}

void ColapsarGruposMenuLateral()
{
    AbrirCerrarGrupos(false);
}

// Lets the user move options between the available programs and the favourites, stores the result
// and shows the new favourites bar. It does nothing without a menu, a data module or the exchange
// dialog.
void ConfigurarFavoritos()
{
    TMainMenu *menu = MenuPrincipal();
    if (!menu || !ModuloDatos || !DialogosMenuLateral().IntercambiarListas)
        return;
    QStringList disponibles = ListaOpcionesMenu(menu);
    const QStringList favoritos = LeerFavoritos();
    // Current favourites are taken off the left list so that an option is not offered on both
    // sides.
    for (const QString &favorito : favoritos)
        disponibles.removeOne(favorito);
    QString listaA = TextoDeLineas(disponibles);
    QString listaB = TextoDeLineas(favoritos);
    // Line breaks at the end are removed so that the dialog is not given an empty last favourite.
    while (listaB.endsWith(u'\n') || listaB.endsWith(u'\r'))
        listaB.chop(1);
    DialogosMenuLateral().IntercambiarListas(QStringLiteral("Titulo=Configuración de Favoritos\r\n"
                                                            "TituloListaA=Programas Disponibles\r\n"
                                                            "TituloListaB=Favoritos\r\n"
                                                            "Comportamiento=Modo1"),
                                             listaA, listaB);
    // The whole stored text is read again and just this program and company's section is replaced,
    // which preserves the favourites kept in other sections.
    const QString todos =
        ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("Favoritos"), {});
    ModuloDatos->GrabarConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("Favoritos"),
                                            ReemplazarSeccionTexto(SeccionFavoritos(), todos, listaB));
    // The rebuild has to follow the save, because CrearGrupoFavoritos reads the stored
    // configuration and not listaB.
    CrearGrupoFavoritos(menu, nullptr);
    auto *barraMenu = EnPrincipal<TGroupBar>(kBarraMenu);
    auto *barraFavoritos = EnPrincipal<TGroupBar>(kBarraFavoritos);
    // The favourites bar is shown here even if it ended up empty, whereas MostrarBarraMenuLateral
    // would fall back to the menu.
    if (barraFavoritos)
        barraFavoritos->SetVisible(true);
    if (barraMenu)
        barraMenu->SetVisible(false);
    if (auto *conmutar = EnPrincipal<TSpeedButton>(kConmutar))
        MarcarConmutador(conmutar, true);
}

} // namespace qvn
