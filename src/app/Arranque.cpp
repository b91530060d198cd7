/*
 * Starts the program and shuts it down again: reads the settings, applies the look, registers
 * forms and data modules, connects the databases and shows the main menu. Modules that need each
 * other are joined by hooks, small functions set here that look up the target module when they are
 * called. Arrancar drives the sequence and fills a ResumenArranque, whose text lines are handed to
 * the caller's writer as each stage ends. The order matters: settings come before anything that
 * reads them, registrations before the service form and the main form are created. Terminar undoes
 * the start in the order the ownership of the objects demands.
 */
#include "Arranque.h"

#include <edi/MDOdette.h>
#include <genew/assistant/RegistroAsistente.h>
#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/configuracion/RegistroConfiguracion.h>
#include <genew/consultas/RegistroConsultas.h>
#include <genew/copia/RegistroCopia.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/InicializacionParametros.h>
#include <genew/core/ParametrosArranque.h>
#include <genew/dashboard/RegistroDashboard.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/documentacion/Genedoce.h>
#include <genew/formatos/Geneimpr.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/forms/RegistroReferenciado.h>
#include <genew/informes/RegistroInformes.h>
#include <genew/irregularidades/RegistroIrregularidades.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/lists/Genedeta.h>
#include <genew/lists/RegistroDialogos.h>
#include <genew/menu/ArranqueMenu.h>
#include <genew/menu/Pedimenu.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/responsabilidad/RegistroResponsabilidad.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <genew/shell/Geneinic.h>
#include <genew/shell/Temas.h>
#include <masters/RegistroMaestros.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <orders/Pedicpag.h>
#include <orders/entrada/AccionesPedido.h>
#include <orders/entrada/RegistroEntradaPedidos.h>
#include <orders/listados/RegistroListadosPedidos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/os/Identity.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <production/MDProduccion.h>
#include <production/RegistroProduccion.h>
#include <production/lanzamiento/Prodorda.h>
#include <production/lanzamiento/RegistroLanzamiento.h>
#include <production/rutas/RegistroRutas.h>
#include <purchasing/MDCompras.h>
#include <purchasing/entradas/RegistroEntradas.h>
#include <purchasing/especificaciones/Ccomepra.h>
#include <purchasing/facturas/RegistroFacturasCompra.h>
#include <purchasing/listados/Ccomlfac.h>
#include <purchasing/pedidos/RegistroPedidosCompra.h>
#include <quality/MDCalidad.h>
#include <quality/formularios/RegistroCalidad.h>
#include <quotations/Oclimodu.h>
#include <quotations/RegistroOfertas.h>
#include <sales/IrregularidadesComercial.h>
#include <sales/RegistroVentas.h>
#include <shipping/MDServiciosWeb.h>
#include <shipping/RegistroEnvios.h>
#include <supplierquotes/MDOfProveedor.h>
#include <supplierquotes/RegistroOfProveedor.h>
#include <tax/RegistroTributario.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <memory>

namespace qvn::app {

using namespace qvn;

namespace {

// The program's own icon on every window (the platform would show its
// toolkit's logo): the order book, a dark blue page with ruled lines and a
// red bookmark, drawn at each size the desktop asks for.
QIcon IconoPrograma()
{
    // The drawing is laid out on a grid of 16 by 16 units and scaled by u, so one set of
    // coordinates serves each size. At 48 pixels u is 3, and the page starts at 4.5, 1.5 and
    // measures 39 by 45 pixels.
    QIcon icono;
    for (const int lado : {16, 24, 32, 48, 64, 128}) {
        QPixmap imagen(lado, lado);
        imagen.fill(Qt::transparent);
        QPainter pintor(&imagen);
        pintor.setRenderHint(QPainter::Antialiasing);
        const qreal u = lado / 16.0;
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(0x1f, 0x4e, 0x8c));
        pintor.drawRoundedRect(QRectF(1.5 * u, 0.5 * u, 13 * u, 15 * u), 1.5 * u, 1.5 * u);
        pintor.setBrush(Qt::white);
        // The four lines start at 4, 7, 10 and 13 units, so the last ends at 14, inside the page
        // that ends at 15.5. A new line would need a smaller step than 3.
        for (int linea = 0; linea < 4; ++linea)
            pintor.drawRect(QRectF(4 * u, (4 + 3 * linea) * u, 8 * u, qMax<qreal>(1, u)));
        pintor.setBrush(QColor(0xd0, 0x30, 0x30));
        pintor.drawPolygon(QPolygonF{QPointF(10 * u, 0.5 * u), QPointF(13 * u, 0.5 * u), QPointF(13 * u, 5 * u),
                                     QPointF(11.5 * u, 3.8 * u), QPointF(10 * u, 5 * u)});
        // The painter has to let go of the pixmap before the icon takes its copy; a pixmap should
        // not be copied while it is still being painted on.
        pintor.end();
        icono.addPixmap(imagen);
    }
    return icono;
}

// The customer-order module's data modules, created at each company
// activation, its forms, and the order state the commercial irregularity search asks for.
void RegistrarModulosPedidos()
{
    RegistrarClaseForm(QStringLiteral("fPEDICPAG"), ClaseForm<TfPEDICPAG>());
    // Only a factory is stored under the name here; the module itself is made later, with the
    // owner passed in at that moment.
    RegistrarModuloDatos(QStringLiteral("TMDPedidos"), [](TComponent *AOwner) { return new TMDPedidos(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDCommonComercial"), [](TComponent *AOwner) {
        auto *Modulo = new TMDCommonComercial(AOwner);
        // The connection is set inside the factory, so no caller receives this module without it.
        Modulo->SetConnection(QStringLiteral("ON"), {});
        return Modulo;
    });
    // The hook answers with text: empty means the state was assigned, anything else is the reason
    // it was not. Both modules are tested first because the order module does the work and the
    // other one supplies the message when it fails.
    GanchosComercial().AsignaEstadoPedido = [](const QVariant &NumeroRegistro) {
        if (!MDPedidos || !MDCommonComercial)
            return QStringLiteral("El módulo de pedidos no está activo.");
        return MDPedidos->AsignaEstadoPedido(NumeroRegistro.toInt()) ? QString() : MDCommonComercial->MsgCallBack();
    };
}

// Made in Arrancar on the services of the service form and released in Terminar. It lives at file
// level because it must outlast Arrancar, but it must not outlast that form.
std::unique_ptr<TEnlaceServicios> enlace;

// The databases every start connects: the general and the model one.
QStringList BasesArranque()
{
    // The names come from the settings, so this gives the right ones only after
    // InicializarParametrosAplicacion has run.
    const TParametrosAplicacion &P = ParametrosAplicacion;
    return {P.AliasBaseDatosGeneral, P.AliasBaseDatosModelo};
}

// Those of Bases that exist in the data folder of the settings.
QStringList Existentes(const QStringList &Bases)
{
    // Besides answering, this points the engine at the data folder, since DatabaseExists looks
    // there. When the configured server name is not an existing folder, the answer is empty and
    // the engine's folder is left as it was. Empty names are skipped, so an alias without a value
    // does no harm.
    sql::Engine &motor = sql::Engine::Instance();
    QStringList existentes;
    if (!QFileInfo(ParametrosAplicacion.NombreServidorSQL).isDir())
        return existentes;
    motor.SetDataFolder(ParametrosAplicacion.NombreServidorSQL);
    for (const QString &base : Bases)
        if (!base.isEmpty() && motor.DatabaseExists(base))
            existentes << base;
    return existentes;
}

// The visual style and the magnification of the run: a style Qt knows is
// used as it is, any other through its sheet in the styles folder (Temas.h);
// the magnification is computed here and applied by each form's
// configuration. Returns the style applied.
QString AplicarAspecto()
{
    // The result stays empty when the interface modes lack "Coat", when the style is "Windows" or
    // "Basic", or when AplicarEstilo refuses it. The summary then reports the platform default.
    TParametrosAplicacion &P = ParametrosAplicacion;
    QString aplicado;
    if (P.ModalidadesInterfaz.contains(QStringLiteral("Coat"))) {
        const QString estilo = P.AspectoAplicacion;
        if (estilo != QLatin1String("Windows") && estilo != QLatin1String("Basic") && AplicarEstilo(estilo))
            aplicado = estilo;
        // Without a primary screen the width passed is 0, so the pointer is never followed when
        // null.
        const QScreen *pantalla = QGuiApplication::primaryScreen();
        CalcularMagnificacion(P.MagnificacionAplicacion, P.DimensionesVentanaPrincipal,
                              pantalla ? pantalla->geometry().width() : 0);
        // Fonts and geometry are scaled once, form by form, by the form configuration.
    }
    // Every look, the platform's own too, reads its style's standard icons
    // once; a style just applied is wrapped already and is not made again.
    UsarEstiloConCache();
    return aplicado;
}

} // namespace

// The block written once settings and look are known. Lines for first-run values and copied files
// are indented by two more spaces and appear only when there are some, so an ordinary start gives
// three lines.
QStringList ResumenArranque::LineasAjustes() const
{
    const QString p = QStringLiteral("start-up: ");
    QStringList l;
    l << p + QStringLiteral("settings file ") + ArchivoINI + (INICreado ? QStringLiteral(" (created)") : QString());
    for (const QString &valor : ValoresINIEscritos)
        l << p + QStringLiteral("  first-run value ") + valor;
    for (const QString &archivo : ArchivosCopiados)
        l << p + QStringLiteral("  copied ") + archivo + QStringLiteral(" into the working folder");
    l << p + QStringLiteral("style ") + (Aspecto.isEmpty() ? QStringLiteral("(platform default)") : Aspecto) +
             QStringLiteral(", magnification ") + QString::number(DPIAplicacion) + QStringLiteral(" dpi");
    l << p + QStringLiteral("data folder ") + CarpetaDatos;
    return l;
}

// Created or opened is decided by membership of BasesCreadas alone, so a name must be filed there
// before its line is built. A name found in neither list would read as opened.
QStringList ResumenArranque::LineasBases(const QStringList &Bases) const
{
    const QString p = QStringLiteral("start-up: ");
    QStringList l;
    for (const QString &base : Bases)
        l << p + QStringLiteral("database ") + base +
                 (BasesCreadas.contains(base) ? QStringLiteral(" created") : QStringLiteral(" opened"));
    return l;
}

// Company code 0 stands for no active company, and the name and database fields are used only when
// it is not 0.
QStringList ResumenArranque::LineasFinales() const
{
    const QString p = QStringLiteral("start-up: ");
    QStringList l;
    if (CodigoEmpresa != 0)
        l << p + QStringLiteral("company ") + QString::number(CodigoEmpresa) + QStringLiteral(" active (") +
                 NombreEmpresa + QStringLiteral(", database ") + BaseDatosEmpresa + u')';
    else
        l << p + QStringLiteral("no company active");
    l << p + (Completado ? QStringLiteral("main window shown") : QStringLiteral("ended before the main window"));
    return l;
}

// The whole report in one go. Here the created databases come before the opened ones, whereas the
// lines written during the start follow the order in which the databases were found.
QStringList ResumenArranque::Lineas() const
{
    return LineasAjustes() + LineasBases(BasesCreadas) + LineasBases(BasesAbiertas) + LineasFinales();
}

// Returns the main form when the start succeeds. When the databases cannot be connected, or the
// application was terminated while the main form was being shown, it returns null and CodigoSalida
// is not 0. Resumen may be null and Escribir may be empty; the start runs the same without them.
TfPEDIMENU *Arrancar(const QStringList &Argumentos, int &CodigoSalida, ResumenArranque *Resumen,
                     const EscrituraArranque &Escribir)
{
    ResumenArranque resumen;
    const auto escribir = [&](const QStringList &lineas) {
        if (Escribir)
            for (const QString &linea : lineas)
                Escribir(linea);
    };
    // Each return of Arrancar goes through here, so the closing lines are written and the caller's
    // summary is filled on failure as well. Completado needs both a main form and an active
    // company.
    const auto devolver = [&](TfPEDIMENU *principal) {
        resumen.Completado = principal && SesionAplicacion.CodigoEmpresa != 0;
        escribir(resumen.LineasFinales());
        if (Resumen)
            *Resumen = resumen;
        return principal;
    };
    CodigoSalida = 0;
    QApplication::setWindowIcon(IconoPrograma());
    // What the settings need to know of the surroundings is gathered first and passed in as one
    // value. The screen resolution is filled in only if there is a primary screen; otherwise the
    // default of the structure stays.
    EntornoArranque entorno;
    entorno.Argumentos = Argumentos;
    entorno.RutaEjecutable = QCoreApplication::applicationFilePath();
    entorno.DirectorioTrabajo = QDir::currentPath();
    entorno.NombreUsuarioWindows = LoginUserName();
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        entorno.DPIAplicado = qRound(pantalla->logicalDotsPerInch());
    resumen.ArchivoINI = RutaArchivoINI(LeerLineaComandos(Argumentos).ParametroArchivoINI, QDir::currentPath() + u'/');
    // Whether the settings file is missing must be noted before the initialisation, which may
    // write it; afterwards a new file could not be told from an old one.
    resumen.INICreado = !QFileInfo::exists(resumen.ArchivoINI);
    const ResultadoInicializacion inicio =
        InicializarParametrosAplicacion(QStringLiteral("AnularModalidadCoat=NO"), entorno);
    const TParametrosAplicacion &P = ParametrosAplicacion;
    // The path worked out above is replaced by the one the initialisation settled on. The file
    // counts as created only if it was missing before and exists now, so a file that could not be
    // written is not reported as new.
    resumen.ArchivoINI = P.ArchivoINI;
    resumen.INICreado = resumen.INICreado && QFileInfo::exists(P.ArchivoINI);
    resumen.ValoresINIEscritos = inicio.ValoresInstalacion;
    resumen.ArchivosCopiados = inicio.ArchivosCopiados;
    resumen.CarpetaDatos = P.NombreServidorSQL;
    // The look depends on the loaded settings, and the resolution reported on the next line is
    // read after it, once the magnification has been computed.
    resumen.Aspecto = AplicarAspecto();
    resumen.DPIAplicacion = P.DPIAplicacion;
    escribir(resumen.LineasAjustes());
    SesionAplicacion.IdiomaAplicacion = P.ParametroIdioma;

    // From here to the hooks below, the calls fill registries by name. They come before the
    // service form and the main form exist, so that whatever those forms look up is already there.
    // A new module belongs in this block too.
    RegistrarGanchosPrograma();
    RegistrarDialogosListas();
    RegistrarInformesPersonalizados();
    RegistrarDocumentacionElectronica();
    RegistrarConsultasSQL();
    RegistrarFormsMaestros();
    RegistrarConfiguracionImpresos();
    RegistrarResponsabilidadDocumental();
    RegistrarConfiguracion();
    RegistrarIrregularidadesGlobales();
    RegistrarFormsVentas();
    RegistrarModulosVentas();
    RegistrarModulosTributarios();
    RegistrarModulosEnvios();
    RegistrarFormsEnvios();
    RegistrarModulosEDI();
    RegistrarModulosPedidos();
    RegistrarFormsPedidos();
    RegistrarFormsListadosPedidos();
    RegistrarModulosOfertas();
    RegistrarModulosOfProveedor();
    RegistrarModulosAlmacen();
    RegistrarFormsAlmacen();
    RegistrarModulosProduccion();
    RegistrarFormsRutas();
    RegistrarLanzamientoProduccion();
    // A customer order line opens the launch dialog on its data; a quotation's lines launch without it.
    accionespedido::GanchoLanzamientoOrden() = [](const accionespedido::TLanzamientoOrden &Linea) {
        // The launch dialog takes its fields as text, so the customer code, quantity and date are
        // converted here. An invalid delivery date becomes an empty field and is not converted at
        // all.
        TCamposLanzamiento campos;
        campos.Descripcion = Linea.Descripcion;
        campos.NumeroPedido = Linea.NumeroPedido;
        campos.CodigoArticulo = Linea.CodigoArticulo;
        campos.CodigoCliente = QString::number(Linea.CodigoCliente);
        campos.Cantidad = FloatToStr(Linea.Cantidad.Normalized());
        campos.FechaEntrega =
            Linea.FechaEntrega.isValid() ? DateToStr(TDateTime::FromQDateTime(Linea.FechaEntrega)) : QString();
        campos.Version = Linea.Version;
        campos.Observaciones = Linea.Observaciones;
        LanzamientoDesdeLineaPedido(campos);
    };
    TMDOfertas::Ganchos().LanzarOrdenFabricacion = &LanzamientoSilenciosoLineaPedido;
    RegistrarCalidad();
    RegistrarModulosYFormsCompras();
    RegistrarFormsFacturasCompra();
    RegistrarListadosCompras();
    RegistrarEntradas();
    RegistrarEspecificacionesProveedor();
    // Purchasing reaches production, quality and the supplier offers through
    // its hooks; a module not active answers as though it were absent.
    TMDCompras::TGanchos &compras = TMDCompras::Ganchos();
    // These hooks test the module pointer on each call and not when they are set, because the data
    // modules are created later, at company activation. Without the production module the answer
    // is false here, as it is in the two hooks on work reports that follow.
    compras.GenerarPartePorDefecto = [](int CodigoOperario, int NumeroOrden, int NumeroSecuencia,
                                        const QDateTime &FechaInicio, const QDateTime &HoraInicio,
                                        const QDateTime &FechaFinal, const QDateTime &HoraFinal, const QString &Modo) {
        return MDProduccion &&
               MDProduccion->GenerarPartePorDefecto(CodigoOperario, NumeroOrden, NumeroSecuencia, FechaInicio,
                                                    HoraInicio, FechaFinal, HoraFinal, Modo);
    };
    compras.ActualizarParte = [](int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora, int NumeroParte) {
        return MDProduccion && MDProduccion->ActualizarParte(CodigoOperario, Fecha, Hora, NumeroParte);
    };
    compras.DesactualizarParte = [](int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora,
                                    int NumeroParte) {
        return MDProduccion && MDProduccion->DesactualizarParte(CodigoOperario, Fecha, Hora, NumeroParte);
    };
    // Absence has to be expressed in the type each hook returns: an empty text here and for the
    // inspection report of an order, 0 for GenerarInformeInspeccion.
    compras.CodigoAlmacenOF = [](int NumeroOrden) {
        return MDProduccion ? MDProduccion->CodigoAlmacenOF(NumeroOrden) : QString();
    };
    compras.GenerarInfInspPedidoC = [] { return MDCalidad ? MDCalidad->GenerarInfInspPedidoC() : QString(); };
    // Orders reach the shop-floor system through the web-service module.
    TMDProduccion::Ganchos().GuardarFilaTablaMES = [](const QString &Configuracion, const QString &NombreTabla,
                                                      const QStringList &Columnas) {
        // The error text is set beforehand and handed to the module as the place for its answer.
        // If the module is absent the text is returned as it stands, so the caller does not take a
        // row that was never sent for a success.
        QString resultado = QStringLiteral("Error: no hay servicio de comunicación con el sistema de planta");
        if (MDServiciosWeb)
            MDServiciosWeb->GuardarFilaTablaMES(Configuracion, NombreTabla, resultado, Columnas);
        return resultado;
    };
    compras.GenerarInformeInspeccion = [](const QString &NumeroDocumento, const QString &Modo) {
        return MDProduccion ? MDProduccion->GenerarInformeInspeccion(NumeroDocumento, Modo) : 0;
    };
    compras.EliminarInformeInspeccion = [](const QString &NumeroDocumento) {
        return MDProduccion && MDProduccion->EliminarInformeInspeccion(NumeroDocumento);
    };
    compras.AsignaEstadoOfertadaLOferta = [](int NumeroOferta, int Linea) {
        // Here an absent module answers true, the opposite of the production hooks: with no
        // supplier offers active there is no state to assign, and the purchase goes on. The same
        // holds for AsignaEstadoOferta below.
        return !MDOfProveedor || MDOfProveedor->AsignaEstadoOfertadaLOferta(NumeroOferta, Linea);
    };
    compras.AsignaEstadoOferta = [](int NumeroOferta) {
        return !MDOfProveedor || MDOfProveedor->AsignaEstadoOferta(NumeroOferta);
    };
    // The commercial corrections regenerate the articles they touched through the warehouse module.
    GanchosComercial().RegeneraMovimientos = [](const QList<TArticuloFecha> &Articulos, const QString &Opciones) {
        // An empty text is returned when the warehouse module is not active, and nothing is
        // regenerated.
        if (!MDAlmacen)
            return QString();
        // The articles travel as one text, a line for each: the code, a vertical bar and the date
        // as year-month-day, without its time. Two articles give two lines with one line break
        // between them and none at the end.
        QStringList lineas;
        for (const TArticuloFecha &articulo : Articulos)
            lineas << articulo.CodigoArticulo + u'|' + articulo.Fecha.date().toString(Qt::ISODate);
        return MDAlmacen->RegeneraMovimientos(lineas.join(CRLF), Opciones);
    };
    GanchosConfiguracion().ListaEstilos = [] { return GetListaEstilos(); };
    GanchosConfiguracion().ReiniciarAplicacion = [](const QString &Programa, const QStringList &Argumentos) {
        ReiniciarAplicacion(Programa, Argumentos);
    };
    GanchosArranque().VisualizarDetalleOpciones = [](const QString &Texto, const QString &Titulo,
                                                     const QString &Opciones) {
        VisualizarDetalle(Texto, Titulo, Opciones);
    };
    GanchosArranque().ImprimirTexto = [](const QString &Texto, const QString &Titulo, const QString &Opciones) {
        ImprimirTexto(Texto, Titulo, Opciones);
    };
    // Records which databases exist before the service form connects, since connecting may create
    // them. Taken any later, this list would make new databases look like old ones.
    const QStringList antes = Existentes(BasesArranque() << DatabaseNameEmpresa(1));
    // The registry owns both the service form and the main form, which is why they are not deleted
    // here; Terminar destroys them through it.
    TComponent *aplicacion = &TApplicationRegistry::Instance();
    auto *servicio = TForm::Create<TfGENEINIC>(aplicacion);
    enlace = std::make_unique<TEnlaceServicios>(servicio->Servicios());
    CrearFormulariosBusqueda();
    RegistrarCopiaRegistros();
    RegistrarDashboard();
    RegistrarAsistente();
    servicio->Servicios().SetNivelCapturaIncidencias(P.NivelCapturaIncidencias);
    // The notices of the initialisation had to wait until now, because the service form is what
    // shows them.
    for (const QString &aviso : inicio.Avisos)
        servicio->ShowMessage(aviso);
    // An unreadable settings file stops the connection from being tried at all, since the data
    // folder and the database names come from it.
    const bool conectado = !inicio.INIIlegible && servicio->ConectarBasesDatos();
    // Files each existing database under created or opened by comparing it with the earlier list,
    // and writes lines only for those not filed before. If the general database was there and the
    // model one was not, the first call writes one opened and one created, and a second call with
    // the same names writes nothing. It can therefore be called after each stage.
    const auto anotarBases = [&](const QStringList &bases) {
        QStringList nuevas;
        for (const QString &base : Existentes(bases))
            if (!resumen.BasesCreadas.contains(base) && !resumen.BasesAbiertas.contains(base)) {
                (antes.contains(base) ? resumen.BasesAbiertas : resumen.BasesCreadas) << base;
                nuevas << base;
            }
        escribir(resumen.LineasBases(nuevas));
    };
    anotarBases(BasesArranque());
    // The databases are noted before this test, so a failed connection still leaves in the report
    // those that were found.
    if (!conectado) {
        CodigoSalida = 1;
        return devolver(nullptr);
    }
    // The side maps are read once, by the service form's start.
    SesionAplicacion.MapaZembroERP = servicio->MapaZembroERP();
    // The session and the forms get these maps before the main form is created, so it never starts
    // without them.
    SesionAplicacion.MapaQVNWIN = servicio->MapaQVNWIN();
    MapaClavesForaneasFormularios() = servicio->ClavesForaneas();

    auto *principal = TForm::Create<TfPEDIMENU>(aplicacion);
    // The form is made the main one before it is shown. The active company and the termination
    // flag are read only after Show, since both can change while it runs.
    Application().SetMainForm(principal);
    principal->Show();
    anotarBases(BasesArranque());
    if (SesionAplicacion.CodigoEmpresa != 0) {
        resumen.CodigoEmpresa = SesionAplicacion.CodigoEmpresa;
        resumen.NombreEmpresa = SesionAplicacion.NombreEmpresa;
        resumen.BaseDatosEmpresa = DatabaseNameEmpresa(SesionAplicacion.CodigoEmpresa);
        // The company's database is known only now that a company is active, so it gets its own
        // call; the summary fields are filled first because the closing lines use them.
        anotarBases({resumen.BaseDatosEmpresa});
    }
    if (Application().Terminated()) {
        // A start that was cut short never ends with code 0: a form that gives 0 yields 1, while
        // one that gives 3 keeps its 3.
        CodigoSalida = principal->CodigoSalida() != 0 ? principal->CodigoSalida() : 1;
        return devolver(nullptr);
    }
    return devolver(principal);
}

bool InstalarTraduccionesQt()
{
    // The translator belongs to the application object, which must therefore exist already. It has
    // to outlive this function because Qt keeps using it once installed; if the file does not load
    // it is deleted at once and Qt's own texts stay untranslated.
    auto *traductor = new QTranslator(qApp);
    if (!traductor->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return false;
    }
    return QCoreApplication::installTranslator(traductor);
}

TMenuItem *ItemMenuPrincipal(TfPEDIMENU &Principal, const QString &NombreOTitulo)
{
    // An empty name is turned away first, because the comparison below would match it with an item
    // that has an empty caption.
    if (NombreOTitulo.isEmpty())
        return nullptr;
    // The component name wins over the caption, so an item can be found by name whatever its title
    // says.
    if (auto *item = dynamic_cast<TMenuItem *>(Principal.FindComponent(NombreOTitulo)))
        return item;
    // Accelerator marks are removed from both sides and case is ignored, so "pedidos" finds an
    // item titled "&Pedidos". If several items share a title, the first in component order is
    // returned; with no match the answer is null.
    const QString titulo = QString(NombreOTitulo).remove(u'&');
    for (int i = 0; i < Principal.ComponentCount(); ++i)
        if (auto *item = dynamic_cast<TMenuItem *>(Principal.Components(i));
            item && QString(item->Caption()).remove(u'&').compare(titulo, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

void Terminar()
{
    // The application must drop its pointer to the main form before the registry destroys that
    // form a few lines below.
    Application().SetMainForm(nullptr);
    // The link goes first: it points into the service form's services.
    enlace.reset();
    TApplicationRegistry::Instance().DestroyComponents();
    // The databases close last, when the forms and data modules that may still use them while
    // being destroyed are gone.
    sql::Engine::Instance().CloseAll();
}

} // namespace qvn::app
