#include "Pedimenu.h"

#include "ArranqueMenu.h"
#include "FondoTema.h"
#include "Geneacer.h"
#include "LogoEmpresa.h"
#include "MenuUsuario.h"
#include "ServiciosPrograma.h"
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/servicios/ServiciosSoporte.h>

#include <genew/core/CambioEmpresa.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/shell/Geneinic.h>
#include <genew/shell/Temas.h>
#include <platform/ui/Application.h>
#include <platform/ui/Clic.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qvn {

TfPEDIMENU *fPEDIMENU = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Dozazaz az Edovari");
const QString kPrefijoCaption = QStringLiteral("Zembro ERP - ");
const QString kVentanaAyuda = QStringLiteral("Ayuda de Zembro ERP");

void Gancho(const QString &Nombre, TForm *Form)
{
    if (const TGanchoFormulario gancho = GanchosFormularios().value(Nombre))
        gancho(Form, nullptr);
}

// The menu holding a top-level item, among the menus of the item's owner.
bool EnMenuDelPropietario(TMenuItem *Raiz)
{
    TComponent *propietario = Raiz->Owner();
    for (int i = 0; propietario && i < propietario->ComponentCount(); ++i) {
        if (auto *menu = dynamic_cast<TMainMenu *>(propietario->Components(i))) {
            for (int j = 0; j < menu->Count(); ++j)
                if (menu->Items(j) == Raiz)
                    return true;
        } else if (auto *popup = dynamic_cast<TPopupMenu *>(propietario->Components(i))) {
            for (int j = 0; j < popup->Count(); ++j)
                if (popup->Items(j) == Raiz)
                    return true;
        }
    }
    return false;
}

} // namespace

QString ExtraerCaptiondeArbol(TComponent *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    if (!item)
        return {};
    QList<TEslabonMenu> cadena;
    TMenuItem *raiz = item;
    for (TMenuItem *actual = item; actual; actual = actual->Parent()) {
        cadena.append({actual->Caption(), actual->Tag()});
        raiz = actual;
    }
    return EnMenuDelPropietario(raiz) ? CaptionDeArbol(cadena) : QString();
}

void AsignarDrawItem(TMenuItem *Item)
{
    for (int i = 0; Item && i < Item->Count(); ++i) {
        TMenuItem *sub = Item->Items(i);
        if (sub->Caption() == u"--") {
            sub->SetEnabled(false);
            sub->SetSeparator(true);
        } else if (const QPixmap icono = IconoMenu(sub->Name()); !icono.isNull()) {
            if (auto *accion = qobject_cast<QAction *>(sub->AssociatedObject()))
                accion->setIcon(icono);
        }
        AsignarDrawItem(sub);
    }
}

void CerrarVentanaPorTitulo(const QString &Titulo)
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        if (ventana->windowTitle() == Titulo) {
            QMetaObject::invokeMethod(ventana, &QWidget::close, Qt::QueuedConnection);
            return;
        }
}

const TMetaClass &TfPEDIMENU::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIMENU"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPEDIMENU::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfPEDIMENU::FormShow)
            .Method(QStringLiteral("FormActivate"), &TfPEDIMENU::FormActivate)
            .Method(QStringLiteral("FormResize"), &TfPEDIMENU::FormResize)
            .Method(QStringLiteral("CambioEmpresa1Click"), &TfPEDIMENU::CambioEmpresa1Click)
            .Method(QStringLiteral("SalirAplicacion"), &TfPEDIMENU::SalirAplicacion)
            .Method(QStringLiteral("Ayuda1Click"), &TfPEDIMENU::Ayuda1Click)
            .Method(QStringLiteral("AyudadeMenuClick"), &TfPEDIMENU::AyudadeMenuClick)
            .Method(QStringLiteral("AyudadeClick"), &TfPEDIMENU::AyudadeClick)
            .Method(QStringLiteral("IndicedeAyudaClick"), &TfPEDIMENU::IndicedeAyudaClick)
            .Method(QStringLiteral("AcercadeMenuClick"), &TfPEDIMENU::AcercadeMenuClick)
            .Method(QStringLiteral("AplicacionesEspeciales1Click"), &TfPEDIMENU::AplicacionesEspeciales1Click)
            .Method(QStringLiteral("OrganizarIconos1Click"), &TfPEDIMENU::OrganizarIconos1Click)
            .Method(QStringLiteral("SetOpcionesMenu"), &TfPEDIMENU::SetOpcionesMenu);
    return meta;
}

TfPEDIMENU::TfPEDIMENU(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDIMENU"))
{
    fPEDIMENU = this;
    SetCaption(kTitulo);
    SetFormStyle(TFormStyle::fsMDIForm);
    SetClientSize(1024, 700);
    // The decorations live on the windows' background: the open windows stay above them.
    QWidget *fondo = MdiArea()->viewport();
    Image1 = Add<TImage>(fondo, QStringLiteral("Image1"), TBounds{0, 0, 0, 0}, [](TImage &i) {
        i.SetStretch(true);
        i.hide();
    });
    // The theme's information icon, placed and shown by the theme.
    Add<TImage>(fondo, QStringLiteral("ImagenQVN"), TBounds{0, 0, 32, 32}, [](TImage &i) { i.hide(); });
    ImagenLogotipo = Add<TImage>(fondo, QStringLiteral("ImagenLogotipo"), TBounds{8, 8, 100, 75}, [](TImage &i) {
        i.SetStretch(true);
        i.hide();
    });
    // The address itself comes from the settings at the first activation.
    IrAPaginaWeb = Add<TLabel>(fondo, QStringLiteral("IrAPaginaWeb"), TBounds{0, 8, 500, 20}, [](TLabel &l) {
        l.SetCaption(ParametrosAplicacion.URLWebSuite);
        l.SetAlignment(Qt::AlignCenter);
        QFont fuente = l.font();
        fuente.setBold(true);
        l.setFont(fuente);
        l.setCursor(Qt::PointingHandCursor);
        l.hide();
    });
    AsignarClic(IrAPaginaWeb, [this] { IrAPaginaWebClick(IrAPaginaWeb); });
    MainMenu1 = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
    CrearMenu();
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

TfPEDIMENU::~TfPEDIMENU()
{
    // Forms activated after the main window is gone must not reach its handler.
    Application().SetOnActiveFormChange({});
    if (fPEDIMENU == this)
        fPEDIMENU = nullptr;
}

TMenuItem *TfPEDIMENU::Item(TMenuItem *Padre, const QString &Nombre, const QString &Caption,
                            std::function<void()> Click)
{
    TMenuItem *item = Add<TMenuItem>(Nombre);
    item->SetCaption(Caption);
    if (Click)
        item->SetOnClick([Click = std::move(Click)](TComponent *) { Click(); });
    if (Padre)
        Padre->Add(item);
    else
        MainMenu1->Add(item);
    return item;
}

TMenuItem *TfPEDIMENU::Programa(TMenuItem *Padre, const QString &Nombre, const QString &Caption,
                                const QString &NombreForm)
{
    TMenuItem *item = Item(Padre, Nombre, Caption);
    item->SetOnClick([this, NombreForm](TComponent *Sender) { AbrirPrograma(Sender, NombreForm); });
    return item;
}

TMenuItem *TfPEDIMENU::Separador(TMenuItem *Padre)
{
    return Item(Padre, QStringLiteral("N") + QString::number(++separadores_), QStringLiteral("-"));
}

void TfPEDIMENU::CrearMenu()
{
    TMenuItem *aplicacion = Item(nullptr, QStringLiteral("Aplicacion"), QStringLiteral("&Aplicación"));
    Item(aplicacion, QStringLiteral("CambioEmpresa1"), QStringLiteral("&Cambio Empresa"), [this] {
        CambioEmpresa1Click(nullptr);
    })->SetEnabled(false);
    Separador(aplicacion);
    Item(aplicacion, QStringLiteral("ConfiguracionPersonal"), QStringLiteral("Configuración &Personal"), [this] {
        AbrirPrograma(FindComponent(QStringLiteral("ConfiguracionPersonal")), QStringLiteral("fGENECUSR"));
    });
    Separador(aplicacion);
    Programa(aplicacion, QStringLiteral("ConsultasSQL1"), QStringLiteral("Consultas S&QL"), QStringLiteral("fGENECSQL"))
        ->SetEnabled(false);
    Separador(aplicacion);
    Item(aplicacion, QStringLiteral("Salir1"), QStringLiteral("&Salir"), [this] { SalirAplicacion(nullptr); });

    TMenuItem *tablas = Item(nullptr, QStringLiteral("Tablas1"), QStringLiteral("&Tablas"));
    TMenuItem *parametros = Item(tablas, QStringLiteral("Parametros1"), QStringLiteral("&Parámetros"));
    Programa(parametros, QStringLiteral("Globales1"), QStringLiteral("&Globales"), QStringLiteral("fGENEPARA"));
    Programa(parametros, QStringLiteral("Aplicacion1"), QStringLiteral("de &Dozazaz az Edovari"),
             QStringLiteral("fPEDIPARA"));
    Separador(parametros);
    Programa(parametros, QStringLiteral("Almacn1"), QStringLiteral("de &Almacén"), QStringLiteral("fALMAPARA"));
    Programa(tablas, QStringLiteral("MaestrodeTextos1"), QStringLiteral("Maestro de Textos"),
             QStringLiteral("fGENEMTEX"));
    Separador(tablas);
    const struct
    {
        const char *nombre;
        const char *caption;
        const char *form;
    } maestros[] = {
        {"MaestrodeSeries1", "Maestro de &Series", "fFACTSERI"},
        {"Clientes1", "Maestro de &Clientes", "fFACTCLIE"},
        {"Artculos1", "Maestro de &Artículos", "fALMAARTI"},
        {"MaestrodeGruposdeAnlisis1", "Maestro de &Grupos de Análisis", "fGENEGANA"},
        {"MaestrodePromociones1", "Maestro de Pr&omociones", "fPEDIPROM"},
        {nullptr, nullptr, nullptr},
        {"Monedas1", "Maestro de &Monedas", "fFACTMONE"},
        {"FormasPago1", "Maestro de &Formas de Pago", "fFACTPAGO"},
        {"Agentes1", "Maestro de Age&ntes", "fFACTAGEN"},
        {"MaestrodeResponsablesdeCuenta1", "Maestro de Responsables de Cuenta", "fFACTRESP"},
        {"TiposAgrupacin1", "Maestro de &Tipos de Agrupación", "fFACTAGRU"},
        {"Transportistas1", "Maestro de T&ransportistas", "fFACTTRAN"},
        {"CentralesCompra1", "Maestro de C&entrales de Compra", "fFACTCENT"},
        {"MaestrodeEntidadesBancariasySucursales1", "Maestro de Entidades &Bancarias y Sucursales", "fEFECENTI"},
        {"MaestrodeEspecificacionesdeGAClienteArtculo1",
         "Maestro de Especificaciones de Gr&upos de Análisis Cliente-Artículo", "fFACTEFCA"},
        {"MaestroDeEspecificacionesClienteArticulo", "Maestro de Espec&ificaciones Cliente-Artículo", "fFACTECLA"},
        {nullptr, nullptr, nullptr},
        {"EspecificacionesporGAClienteArtculo1", "Especificaciones de Grupos de Análisis C&liente-Artículo",
         "fFACTCEFA"},
        {"EspecificacionesClienteArtculo1", "Especificaciones &de Cliente-Artículo", "fFACTCECA"},
    };
    for (const auto &m : maestros) {
        if (!m.nombre)
            Separador(tablas);
        else
            Programa(tablas, QString::fromUtf8(m.nombre), QString::fromUtf8(m.caption), QString::fromUtf8(m.form));
    }

    TMenuItem *procesos = Item(nullptr, QStringLiteral("Procesos1"), QStringLiteral("&Procesos"));
    Programa(procesos, QStringLiteral("IntroduccinPedidos1"), QStringLiteral("&Introducción de Pedidos de Cliente"),
             QStringLiteral("fPEDIPEDI"));
    Programa(procesos, QStringLiteral("IntroduccindePedidosdeClienteporArtculo1"),
             QStringLiteral("Introducción de Pedidos de Cliente p&or Artículo"), QStringLiteral("fPEDIPEDA"));
    Programa(procesos, QStringLiteral("IntroducciondeAlbaranes1"), QStringLiteral("Introducción de &Albaranes"),
             QStringLiteral("fFACTALBA"));
    Programa(procesos, QStringLiteral("EnvodePedidosporCorreoElectrnico1"),
             QStringLiteral("Envío de Pedidos por Correo Electrónico"), QStringLiteral("fPEDILPEE"));
    Separador(procesos);
    Programa(procesos, QStringLiteral("ListadoConfirmacinPedidos1"),
             QStringLiteral("&Listado de Confirmación de Pedidos"), QStringLiteral("fPEDILCNF"));
    Programa(procesos, QStringLiteral("ConsultaPedidos1"), QStringLiteral("&Consulta de Pedidos de Cliente"),
             QStringLiteral("fPEDICPED"));
    Programa(procesos, QStringLiteral("ConsultadeDetalledePedidosdeCliente1"),
             QStringLiteral("Consulta de &Detalle de Pedidos de Cliente"), QStringLiteral("fPEDIDPED"));
    Separador(procesos);
    Programa(procesos, QStringLiteral("SeguimientodePedidosdeCliente1"),
             QStringLiteral("Seguimiento de Pedidos de Cliente"), QStringLiteral("fPEDISPED"));
    Separador(procesos);
    Programa(procesos, QStringLiteral("ImportacindepedidosWeb1"), QStringLiteral("Gestión de Pedidos &Web (Cestas)"),
             QStringLiteral("fPEDICWEB"));
    Separador(procesos);
    Programa(procesos, QStringLiteral("ConsultadeRelacionesconGaiaNetExchange1"),
             QStringLiteral("Consulta de Relaciones con Gaia Net Exchange"), QStringLiteral("fODETCGNE"));

    TMenuItem *informes = Item(nullptr, QStringLiteral("Informes1"), QStringLiteral("&Informes"));
    Programa(informes, QStringLiteral("ListadodePedidos"), QStringLiteral("&Listado de Pedidos de Cliente"),
             QStringLiteral("fPEDILPED"));
    Programa(informes, QStringLiteral("SeguimientodePedidosdeClienteporArtculo1"),
             QStringLiteral("Listado de Pedidos de Cliente por Artículo"), QStringLiteral("fPEDISPAR"));

    TMenuItem *utilidades = Item(nullptr, QStringLiteral("Utilidades1"), QStringLiteral("&Utilidades"));
    TMenuItem *irregularidades = Item(utilidades, QStringLiteral("BsquedadeIrregularidadesComercial1"),
                                      QStringLiteral("Búsqueda de Irregularidades"));
    Programa(irregularidades, QStringLiteral("Globales2"), QStringLiteral("Globales"), QStringLiteral("fGENEBIRR"));
    Programa(irregularidades, QStringLiteral("deComercial1"), QStringLiteral("de Comercial"),
             QStringLiteral("fFACTBIRR"));

    TMenuItem *adicional = Item(nullptr, QStringLiteral("Adicional1"), QStringLiteral("A&dicional"));
    Programa(adicional, QStringLiteral("IntroducciondeOfertas"), QStringLiteral("Introducción de Ofertas a Clientes"),
             QStringLiteral("fOCLIOFER"))
        ->SetEnabled(false);
    Separador(adicional);
    Programa(adicional, QStringLiteral("ConsultadelBuzonFTP"), QStringLiteral("&Consulta del Buzón FTP"),
             QStringLiteral("fODETCFTP"));
    Programa(adicional, QStringLiteral("ConsultadePagosdelTPVVirtual1"),
             QStringLiteral("Consulta de Pagos del TPV Virtual"), QStringLiteral("fPEDICPAG"));
    Separador(adicional);
    Item(adicional, QStringLiteral("AplicacionesEspeciales1"), QStringLiteral("&Aplicaciones Especiales"),
         [this] { AplicacionesEspeciales1Click(nullptr); });

    TMenuItem *ventana = Item(nullptr, QStringLiteral("Ventana1"), QStringLiteral("&Ventana"));
    Item(ventana, QStringLiteral("OrganizarIconos1"), QStringLiteral("&Organizar Iconos"),
         [this] { OrganizarIconos1Click(nullptr); });
    QObject::connect(ventana->Action()->menu(), &QMenu::aboutToShow, [this] { ActualizarListaVentanas(); });

    TMenuItem *ayuda = Item(nullptr, QStringLiteral("Ayuda1"), QStringLiteral("A&yuda"));
    // The menu of the active window merges between the program menus (group 1) and the help (group 9).
    for (TMenuItem *programas : {tablas, procesos, informes, utilidades, adicional, ventana})
        programas->SetGroupIndex(1);
    ayuda->SetGroupIndex(9);
    Item(ayuda, QStringLiteral("IndicedeAyuda"), QStringLiteral("&Indice de Ayuda"),
         [this] { IndicedeAyudaClick(nullptr); });
    Item(ayuda, QStringLiteral("AyudadeMenu"), QStringLiteral("&Ayuda de Menu"), [this] {
        AyudadeMenuClick(nullptr);
    })->SetShortCut(QKeySequence(Qt::Key_F1));
    Item(ayuda, QStringLiteral("Ayudade"), QStringLiteral("Ayuda de ..."), [this] { AyudadeClick(nullptr); });
    Separador(ayuda);
    const QString noDisponible = QStringLiteral("¡El servicio %1 no está disponible en esta versión!");
    Item(ayuda, QStringLiteral("AccesoaSoporteRemoto1"), QStringLiteral("Acceso a Soporte Remoto"),
         [] { AccesoSoporteRemotoClick(nullptr); });
    Item(ayuda, QStringLiteral("EnvioEMailASoporte"), QStringLiteral("Envío de e-Mail a Soporte"),
         [] { EnviarEMailASoporte(nullptr); });
    Separador(ayuda);
    Item(ayuda, QStringLiteral("LoNuevoDeMenu"), QStringLiteral("Lo Nuevo de ..."),
         [noDisponible] { MensajeInformacion(noDisponible.arg(QStringLiteral("Lo Nuevo"))); });
    Separador(ayuda);
    Item(ayuda, QStringLiteral("AcercadeMenu"), QStringLiteral("A&cerca de ..."),
         [this] { AcercadeMenuClick(nullptr); });
    QObject::connect(ayuda->Action()->menu(), &QMenu::aboutToShow, [this] { Ayuda1Click(nullptr); });
}

void TfPEDIMENU::FormCreate(TComponent *)
{
    tituloForm_ = Caption();
    // Without the program's form services there is no side menu: "Lateral"
    // then runs as "Tabulada", so that the whole menu stays reachable.
    if (ParametrosAplicacion.ModalidadInterfazOperativa == u"Lateral" &&
        !GanchosFormularios().contains(QStringLiteral("CreacionMenuLateral")))
        ParametrosAplicacion.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    Application().SetOnActiveFormChange([this](TComponent *) {
        if (TForm *hijo = ActiveMDIChild())
            hijo->update();
        MoverAtajoAyuda();
    });
    activarProgramasIniciales_ = true;
}

void TfPEDIMENU::Terminar(const QString &Aviso)
{
    MensajeAviso(Aviso);
    codigoSalida_ = 1;
    Application().Terminate();
}

void TfPEDIMENU::FormShow(TComponent *Sender)
{
    ConfigurarForm(this);
    if (Sender) {
        TModuloDatos *modulo = CrearModulosDatos();
        if (!modulo->CreacionCorrecta()) {
            codigoSalida_ = 1;
            Application().Terminate();
            return;
        }
        QString codigo;
        if (!modulo->AccesoAutorizado(codigo))
            return Terminar(QStringLiteral(
                "No ha sido posible iniciar la aplicación (2). Póngase en contacto con su distribuidor."));
        if (!modulo->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, tituloForm_))
            return Terminar(QStringLiteral(
                "No ha sido posible iniciar la aplicación (4). Póngase en contacto con su distribuidor."));
        if (!TablasArranqueOK())
            return Terminar(QStringLiteral("No ha sido posible crear la empresa."));
        SesionAplicacion.CodigoEmpresa = 0;
        const QVariant empresas = modulo->MirarRegistroSinTabla(
            QStringLiteral("USUARIO"), modulo->GetCodigoUsuarioPerfil(SesionAplicacion.CodigoUsuario),
            QStringLiteral("Empresas"));
        if (empresas.isValid()) {
            const QString primera = empresas.toList().value(0).toString().section(QLatin1Char('\n'), 0, 0).trimmed();
            SesionAplicacion.CodigoEmpresa = primera.toInt();
            if (SesionAplicacion.CodigoEmpresa != 0 && !ActivarEmpresa())
                SesionAplicacion.CodigoEmpresa = 0;
        }
        if (SesionAplicacion.CodigoEmpresa == 0)
            return Terminar(QStringLiteral("¡Ud. no tiene acceso a ninguna empresa!"));
        DiagnosticoArranque(*ModuloDatos);
        AccesoMensajeriaInterna(QStringLiteral("Modo=Inicio"));
        ModuloDatos->RegistrarAccesoAPrograma(Name(), Caption(), QStringLiteral("Start,Show"));
        ModuloDatos->LimpiarHistorialRegistroAccesos();
    }
    SetFormDimensionStd(this, QStringLiteral("Fit"));
    for (const QString &nombre : {QStringLiteral("CambioEmpresa1"), QStringLiteral("ConsultasSQL1"),
                                  QStringLiteral("IntroducciondeOfertas"), QStringLiteral("ConsultadelBuzonFTP")})
        ItemMenu(nombre)->SetEnabled(true);
}

bool TfPEDIMENU::ActivarEmpresa()
{
    if (!ModuloDatos ||
        !ModuloDatos->AccesoEmpresaAutorizado(SesionAplicacion.CodigoUsuario, SesionAplicacion.CodigoEmpresa)) {
        SesionAplicacion.CodigoEmpresa = 0;
        return true;
    }
    const QVariant fila =
        ModuloDatos->MirarRegistroSinTabla(QStringLiteral("EMPRESA"), QString::number(SesionAplicacion.CodigoEmpresa),
                                           QStringLiteral("Nombre;Logotipo;Abreviatura"));
    // The new company's database is tried before anything of the active one
    // is closed: a company that cannot be opened leaves the active one whole.
    if (fila.isValid() && !EmpresaDisponibleOK(SesionAplicacion.CodigoEmpresa))
        return false;
    if (!CierraFormsAplicacion())
        return false;
    if (fila.isValid()) {
        if (!ActivarEmpresaOK(SesionAplicacion.CodigoEmpresa,
                              GetFullAPPLICATIONNAME({}, QCoreApplication::applicationFilePath()),
                              SesionAplicacion.CodigoUsuario))
            return false;
        const QVariantList valores = fila.toList();
        SesionAplicacion.NombreEmpresa = valores.value(0).toString();
        SesionAplicacion.LogotipoEmpresa = valores.value(1).toString();
    }
    TModuloDatos *modulo = CrearModulosDatos();
    SetCaption(fila.isValid() ? kPrefijoCaption + fila.toList().value(2).toString() + QStringLiteral(": ") +
                                    modulo->GetMsgIdioma(tituloForm_)
                              : kPrefijoCaption + modulo->GetMsgIdioma(Caption()));
    PersonalizarMenuUsuario(SesionAplicacion.CodigoUsuario, tituloForm_, MainMenu1);
    return true;
}

void TfPEDIMENU::SeleccionarEmpresa()
{
    if (!ModuloDatos)
        return;
    // Only whole numbers go into the condition, whatever the stored list holds.
    QStringList codigos;
    for (const QString &linea :
         ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("Empresas"), {})
             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = linea.trimmed().toInt(&ok);
        if (ok)
            codigos.append(QString::number(codigo));
    }
    if (codigos.isEmpty())
        return;
    const QVariantList valores =
        BuscarDatoFiltrado(QStringLiteral("EMPRESA"), 0,
                           QStringLiteral("Codigo IN (") + codigos.join(QStringLiteral(", ")) + QLatin1Char(')'), {})
            .toList();
    if (!valores.isEmpty())
        SesionAplicacion.CodigoEmpresa = valores.first().toInt();
}

void TfPEDIMENU::CambioEmpresa1Click(TComponent *)
{
    const int anterior = SesionAplicacion.CodigoEmpresa;
    SeleccionarEmpresa();
    if (SesionAplicacion.CodigoEmpresa == anterior)
        return;
    if (!ActivarEmpresa()) {
        SesionAplicacion.CodigoEmpresa = anterior;
        return;
    }
    if (SesionAplicacion.CodigoEmpresa != 0) {
        activarProgramasIniciales_ = true;
        mainFormActivated_ = false;
        if (fGENEINIC)
            fGENEINIC->SetFormularioPrincipalActivado(false);
        FormActivate(nullptr);
    } else {
        MensajeAviso(QStringLiteral("¡Ud. no tiene acceso a esta empresa!"));
        SesionAplicacion.CodigoEmpresa = anterior;
    }
}

void TfPEDIMENU::FormActivate(TComponent *)
{
    if (Application().Terminated() || !ModuloDatos)
        return;
    update();
    if (Image1->Picture().isNull()) {
        Gancho(QStringLiteral("AbrirMiDashboard"), this);
        AsignarBackgroundTema(this);
    }
    if (activarProgramasIniciales_) {
        activarProgramasIniciales_ = false;
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto *item = dynamic_cast<TMenuItem *>(Components(i));
                item && item->OnClick() &&
                ModuloDatos->EsProgramaDeActivacionInicial(SesionAplicacion.CodigoUsuario, ExtraerCaptiondeArbol(item)))
                item->OnClick()(item);
    }
    IrAPaginaWeb->SetCaption(ParametrosAplicacion.URLAccesoMenuWebDistribuidor);
    IrAPaginaWeb->setVisible(!IrAPaginaWeb->Caption().isEmpty());
    FormResize(nullptr);
    // An unreadable logo must not keep the menu from being set up.
    try {
        AsignarLogoEmpresa(ImagenLogotipo, SesionAplicacion.LogotipoEmpresa);
    } catch (const std::exception &error) {
        MensajeError(QString::fromUtf8(error.what()));
    }
    MainFormActivateStandard();
}

void TfPEDIMENU::MainFormActivateStandard()
{
    AvisoTema();
    if (mainFormActivated_)
        return;
    if (ParametrosAplicacion.ModalidadInterfazOperativa != u"Lateral") {
        MainMenu1->show();
        SetOpcionesMenu();
    } else {
        MainMenu1->hide();
        // The logo steps aside once, when the panel appears, not at every company change.
        const bool panelNuevo = !FindComponent(QStringLiteral("PanelGroupBarMenu"));
        Gancho(QStringLiteral("CreacionMenuLateral"), this);
        SetOpcionesMenu();
        if (panelNuevo)
            ImagenLogotipo->move(ImagenLogotipo->x() + 2 * ServiciosFormularios().DesplazamientoMenuLateral(),
                                 ImagenLogotipo->y());
    }
    if (ModuloDatos)
        IniciarCalentamientoAsistente(ModuloDatos->CampoParamGenerales(QStringLiteral("CfgIAG")));
    mainFormActivated_ = true;
    if (fGENEINIC)
        fGENEINIC->SetFormularioPrincipalActivado(true);
}

void TfPEDIMENU::FormResize(TComponent *)
{
    if (!IrAPaginaWeb || !MdiArea())
        return;
    const int ancho = ServiciosFormularios().ScaleValue(500);
    IrAPaginaWeb->setGeometry((MdiArea()->viewport()->width() - ancho) / 2, IrAPaginaWeb->y(), ancho,
                              IrAPaginaWeb->height());
}

void TfPEDIMENU::FormKeyDown(TComponent *, Word &Key, TShiftState)
{
    if (Key == vk::VK_F1)
        MoverAtajoAyuda();
}

void TfPEDIMENU::FormClose(TComponent *, TCloseAction &)
{
    CheckHayTransaccionActivaNOK();
    FormCloseMenu(this);
    if (ModuloDatos)
        AsignarControlesNoVisibles(*ModuloDatos);
}

void TfPEDIMENU::IrAPaginaWebClick(TComponent *)
{
    const QString direccion = IrAPaginaWeb->Caption();
    if (!direccion.isEmpty())
        TModuloDatos::AbrirPaginaWeb(direccion);
}

void TfPEDIMENU::AplicacionesEspeciales1Click(TComponent *)
{
    EjecutarProgramaSuite(ProgramaAplicacionesEspeciales, QStringLiteral("Aplicaciones Especiales"));
}

void TfPEDIMENU::SetOpcionesMenu()
{
    Gancho(QStringLiteral("RebuildMainMenu"), this);
    for (int i = 0; i < MainMenu1->Count(); ++i)
        AsignarDrawItem(MainMenu1->Items(i));
}

void TfPEDIMENU::SalirAplicacion(TComponent *)
{
    Close();
}

void TfPEDIMENU::OrganizarIconos1Click(TComponent *)
{
    // The minimised children line up along the bottom, row upon row.
    int x = 0;
    int base = MdiArea()->height();
    int altoFila = 0;
    for (QMdiSubWindow *sub : MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize icono = sub->size();
        if (x > 0 && x + icono.width() > MdiArea()->width()) {
            x = 0;
            base -= altoFila;
            altoFila = 0;
        }
        sub->move(x, base - icono.height());
        x += icono.width();
        altoFila = std::max(altoFila, icono.height());
    }
}

void TfPEDIMENU::ActualizarListaVentanas()
{
    QMenu *menu = ItemMenu(QStringLiteral("Ventana1"))->Action()->menu();
    for (QAction *accion : std::as_const(listaVentanas_)) {
        menu->removeAction(accion);
        delete accion;
    }
    listaVentanas_.clear();
    if (MDIChildCount() == 0)
        return;
    listaVentanas_.append(menu->addSeparator());
    TForm *activo = ActiveMDIChild();
    for (int i = 0; i < MDIChildCount(); ++i) {
        TForm *hijo = MDIChildren(i);
        const QString numero = i < 9 ? QStringLiteral("&") + QString::number(i + 1) : QString::number(i + 1);
        QAction *accion = menu->addAction(numero + QLatin1Char(' ') + hijo->Caption());
        accion->setCheckable(true);
        accion->setChecked(hijo == activo);
        QObject::connect(accion, &QAction::triggered, hijo, [hijo] { hijo->BringToFront(); });
        listaVentanas_.append(accion);
    }
}

void TfPEDIMENU::AbrirPrograma(TComponent *Sender, const QString &NombreForm)
{
    const QString titulo = ExtraerCaptiondeArbol(Sender);
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        return;
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + QString(titulo).remove(QLatin1Char('&')) +
                           QStringLiteral(" no está disponible en esta versión!"));
        return;
    }
    TForm *form = instancias_.value(NombreForm);
    TForm *const anterior = form;
    LlamarPrograma(clase, form, NombreForm);
    instancias_.insert(NombreForm, form);
    // A window whose caption differs from its menu item's still takes the
    // "Solo Lectura" given under the item's title.
    if (form && form != anterior &&
        ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, titulo, QStringLiteral("Silenciosa")) ==
            AccesoSoloLectura)
        ReasignaSoloLectura(form);
}

void TfPEDIMENU::Traducir(TMenuItem *Item, const QString &Texto)
{
    if (Item)
        Item->SetCaption(Texto);
}

TMenuItem *TfPEDIMENU::ItemMenu(const QString &Nombre) const
{
    return dynamic_cast<TMenuItem *>(FindComponent(Nombre));
}

void TfPEDIMENU::MoverAtajoAyuda()
{
    TMenuItem *deMenu = ItemMenu(QStringLiteral("AyudadeMenu"));
    TMenuItem *de = ItemMenu(QStringLiteral("Ayudade"));
    const bool conHijos = MDIChildCount() > 0;
    (conHijos ? deMenu : de)->SetShortCut({});
    (conHijos ? de : deMenu)->SetShortCut(QKeySequence(Qt::Key_F1));
}

void TfPEDIMENU::Ayuda1Click(TComponent *)
{
    if (!ModuloDatos)
        return;
    const QString titulo = ModuloDatos->GetMsgIdioma(tituloForm_);
    Traducir(ItemMenu(QStringLiteral("AyudadeMenu")), ModuloDatos->GetMsgIdioma(QStringLiteral("&Ayuda de ")) + titulo);
    Traducir(ItemMenu(QStringLiteral("AcercadeMenu")),
             ModuloDatos->GetMsgIdioma(QStringLiteral("A&cerca de Zembro ERP - ")) + titulo);
    Traducir(ItemMenu(QStringLiteral("LoNuevoDeMenu")),
             ModuloDatos->GetMsgIdioma(QStringLiteral("Lo &Nuevo de ")) + titulo);
    MoverAtajoAyuda();
    TMenuItem *de = ItemMenu(QStringLiteral("Ayudade"));
    if (MDIChildCount() > 0)
        de->SetCaption(ModuloDatos->GetMsgIdioma(QStringLiteral("A&yuda de")) + QLatin1Char(' ') +
                       (ActiveMDIChild() ? ActiveMDIChild()->Caption() : QString()));
    de->SetVisible(MDIChildCount() > 0);
}

void TfPEDIMENU::AcercadeMenuClick(TComponent *)
{
    auto *acercade = TForm::Create<TfGENEACER>(this);
    const auto traducir = [](const QString &Texto) { return ModuloDatos ? ModuloDatos->GetMsgIdioma(Texto) : Texto; };
    acercade->SetCaption(traducir(QStringLiteral("Acerca de Zembro ERP - ")) + traducir(tituloForm_));
    acercade->NombreProducto->SetCaption(tituloForm_);
    acercade->ShowModal();
    acercade->Free();
}

void TfPEDIMENU::IndicedeAyudaClick(TComponent *)
{
    LanzadorAyuda(QString());
}

void TfPEDIMENU::AyudadeMenuClick(TComponent *)
{
    CerrarVentanaPorTitulo(kVentanaAyuda);
    LanzadorAyuda(ValorLista(tituloForm_, SesionAplicacion.MapaQVNWIN));
}

void TfPEDIMENU::AyudadeClick(TComponent *)
{
    CerrarVentanaPorTitulo(kVentanaAyuda);
    TForm *activo = ActiveMDIChild();
    const QString tema = activo ? ValorLista(activo->Caption(), SesionAplicacion.MapaQVNWIN) : QString();
    LanzadorAyuda(
        !tema.isEmpty() ? tema : ValorLista(QString(tituloForm_).remove(kPrefijoCaption), SesionAplicacion.MapaQVNWIN));
}

} // namespace qvn
