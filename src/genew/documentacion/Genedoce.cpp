#include <genew/documentacion/Genedoce.h>

#include <genew/core/TablasTemporales.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/documentacion/CorreoDocumentacion.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/lists/Genetext.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/os/DesktopOpen.h>
#include <platform/os/TempFolders.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Menus.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/WebView.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTreeWidgetItem>

namespace qvn {

namespace {

const QString TextoRegistroFallido = QStringLiteral("¡No ha sido posible registrar el Documento!");
const QString PreguntaNombre = QStringLiteral("Introduzca el Nombre del Documento:");
const QString OpcionesReproducir = QStringLiteral("Opciones=PlayOnly,FileName:");
// Resolution at which a PDF page is drawn for the printer.
constexpr int PuntosPorPulgadaImpresion = 200;

bool EsImagen(const QString &Extension)
{
    static const QStringList Imagenes = {QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".JPEG"),
                                         QStringLiteral(".WMF"), QStringLiteral(".PNG")};
    return Imagenes.contains(Extension);
}

// Files the web view renders itself; others show an empty page.
bool EsTextoNavegable(const QString &Extension)
{
    static const QStringList Textos = {QStringLiteral(".HTM"), QStringLiteral(".HTML"), QStringLiteral(".TXT"),
                                       QStringLiteral(".XML"), QStringLiteral(".CSV"),  QStringLiteral(".LOG")};
    return Textos.contains(Extension);
}

QString Extension(const QString &Ubicacion)
{
    const QString sufijo = QFileInfo(Ubicacion).suffix();
    return sufijo.isEmpty() ? QString() : u'.' + sufijo.toUpper();
}

// The date and time of an attachment as the list shows them: the empty date shows nothing.
QString TextoFecha(const QDateTime &Fecha)
{
    return !Fecha.isValid() || Fecha.date().year() == 1899 ? QString() : DateToStr(TDateTime::FromQDateTime(Fecha));
}
QString TextoHora(const QDateTime &Hora)
{
    return Hora.isValid() ? TimeToStr(TDateTime::FromQTime(Hora.time())) : QString();
}

// Sorted, without duplicates.
void AgregarEntrada(QStringList &Lista, const QString &Entrada)
{
    if (Entrada.isEmpty() || Lista.contains(Entrada))
        return;
    Lista.append(Entrada);
    Lista.sort();
}

TSpeedButton *Boton(TForm *Form, TPanel *Panel, const QString &Nombre, const QString &Pista, int &Izquierda)
{
    auto *boton = Form->Add<TSpeedButton>(Panel, Nombre, TBounds{Izquierda, 2, 26, 26});
    boton->SetHint(Pista);
    boton->setToolTip(Pista);
    Izquierda += 28;
    return boton;
}

} // namespace

TGanchosDocumentacion &GanchosDocumentacion()
{
    static TGanchosDocumentacion ganchos{
        [](const QString &) { return QString(); },
        [](const QString &Path) { OpenLocalFile(Path); },
    };
    return ganchos;
}

const TMetaClass &TfGENEDOCE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEDOCE"), &TForm::StaticMetaClass())
            .Property(QStringLiteral("NombreTabla"), &TfGENEDOCE::NombreTabla, &TfGENEDOCE::SetNombreTabla)
            .Property(QStringLiteral("ClaveTabla"), &TfGENEDOCE::ClaveTabla, &TfGENEDOCE::SetClaveTabla)
            .Method(QStringLiteral("MostrarListaDocumentos"), &TfGENEDOCE::MostrarListaDocumentos)
            .Method(QStringLiteral("ActualizarBotonesPagina"), &TfGENEDOCE::ActualizarBotonesPagina)
            .Method(QStringLiteral("VisualizarDocumento"), &TfGENEDOCE::VisualizarDocumento)
            .Method(QStringLiteral("EnviarDocumentosPorCorreo"), &TfGENEDOCE::EnviarDocumentosPorCorreo)
            .Method(QStringLiteral("FormActivate"), &TfGENEDOCE::FormActivate)
            .Method(QStringLiteral("PageControl1Change"), &TfGENEDOCE::PageControl1Change)
            .Method(QStringLiteral("pbAgregarClick"), &TfGENEDOCE::pbAgregarClick)
            .Method(QStringLiteral("pbWebClick"), &TfGENEDOCE::pbWebClick)
            .Method(QStringLiteral("pbAgregar2_CarpetaClick"), &TfGENEDOCE::pbAgregar2_CarpetaClick)
            .Method(QStringLiteral("pbRecord_AudioClick"), &TfGENEDOCE::pbRecord_AudioClick)
            .Method(QStringLiteral("pbEliminarClick"), &TfGENEDOCE::pbEliminarClick)
            .Method(QStringLiteral("pbEditar_DescripcionClick"), &TfGENEDOCE::pbEditar_DescripcionClick)
            .Method(QStringLiteral("pbEditar_Descripcion2Click"), &TfGENEDOCE::pbEditar_Descripcion2Click)
            .Method(QStringLiteral("ListView1SelectItem"), &TfGENEDOCE::ListView1SelectItem)
            .Method(QStringLiteral("ListView2SelectItem"), &TfGENEDOCE::ListView2SelectItem)
            .Method(QStringLiteral("pbDownloadClick"), &TfGENEDOCE::pbDownloadClick)
            .Method(QStringLiteral("raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click"),
                    &TfGENEDOCE::raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click)
            .Method(QStringLiteral("pbPrimeroClick"), &TfGENEDOCE::pbPrimeroClick)
            .Method(QStringLiteral("pbAnteriorClick"), &TfGENEDOCE::pbAnteriorClick)
            .Method(QStringLiteral("pbSiguienteClick"), &TfGENEDOCE::pbSiguienteClick)
            .Method(QStringLiteral("pbUltimoClick"), &TfGENEDOCE::pbUltimoClick)
            .Method(QStringLiteral("pbMaximizar_StretchClick"), &TfGENEDOCE::pbMaximizar_StretchClick)
            .Method(QStringLiteral("pbEjecutarClick"), &TfGENEDOCE::pbEjecutarClick)
            .Method(QStringLiteral("pbAnterior_PaginaClick"), &TfGENEDOCE::pbAnterior_PaginaClick)
            .Method(QStringLiteral("pbSiguiente_PaginaClick"), &TfGENEDOCE::pbSiguiente_PaginaClick)
            .Method(QStringLiteral("pbAjustar2_ZoomToWidthClick"), &TfGENEDOCE::pbAjustar2_ZoomToWidthClick)
            .Method(QStringLiteral("pbAjustar_ZoomToFitClick"), &TfGENEDOCE::pbAjustar_ZoomToFitClick)
            .Method(QStringLiteral("SpinEditPaginaChange"), &TfGENEDOCE::SpinEditPaginaChange)
            .Method(QStringLiteral("SpinEditZoomChange"), &TfGENEDOCE::SpinEditZoomChange)
            .Method(QStringLiteral("pbImprimir_DocumentoClick"), &TfGENEDOCE::pbImprimir_DocumentoClick)
            .Method(QStringLiteral("pbImprimir2_PaginaClick"), &TfGENEDOCE::pbImprimir2_PaginaClick)
            .Method(QStringLiteral("Vaciarlalistadedocumentosseleccionados1Click"),
                    &TfGENEDOCE::Vaciarlalistadedocumentosseleccionados1Click)
            .Method(QStringLiteral("Agregaralalistadedocumentosseleccionados1Click"),
                    &TfGENEDOCE::Agregaralalistadedocumentosseleccionados1Click)
            .Method(QStringLiteral("Verlalistadedocumentosseleccionados1Click"),
                    &TfGENEDOCE::Verlalistadedocumentosseleccionados1Click)
            .Method(QStringLiteral("EnviarListaDocumentosPorCorreoElectronicoClick"),
                    &TfGENEDOCE::EnviarListaDocumentosPorCorreoElectronicoClick)
            .Method(QStringLiteral("EnviarDocumentoSeleccionadoPorCorreoElectronicoClick"),
                    &TfGENEDOCE::EnviarDocumentoSeleccionadoPorCorreoElectronicoClick)
            .Method(QStringLiteral("pbMailing_EnviarEMailClick"), &TfGENEDOCE::pbMailing_EnviarEMailClick);
    return meta;
}

TfGENEDOCE::TfGENEDOCE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEDOCE"))
{
    SetFormStyle(TFormStyle::fsMDIChild);
    SetCaption(QStringLiteral("Documentación Electrónica"));
    SetClientSize(953, 570);
    SetKeyPreview(true);
    CrearComponentes();
    PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    ActualizarTitulosPaginas();
    ActualizarBotonesPagina();
    ToolbarPDF->SetVisible(false);
    SetOnShow([this](TComponent *) { ServiciosFormularios().SetInternacionalizacion(*this); });
    SetOnActivate([this](TComponent *S) { FormActivate(S); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
}

// The components go while the form is being destroyed: removing the pages
// changes the current page, whose handler must not run on what is gone.
TfGENEDOCE::~TfGENEDOCE()
{
    PageControl1->SetOnChange(nullptr);
    ListView1->SetOnChange(nullptr);
    ListView2->SetOnChange(nullptr);
    SpinEditPagina->SetOnChange(nullptr);
    SpinEditZoom->SetOnChange(nullptr);
}

void TfGENEDOCE::CrearComponentes()
{
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    int izquierda = 2;
    pbAgregar =
        Boton(this, Panel1, QStringLiteral("pbAgregar"), QStringLiteral("Agregar un documento a la lista"), izquierda);
    pbEliminar = Boton(this, Panel1, QStringLiteral("pbEliminar"), QStringLiteral("Eliminar un documento de la lista"),
                       izquierda);
    pbEjecutar = Boton(this, Panel1, QStringLiteral("pbEjecutar"),
                       QStringLiteral("Abrir el documento con la aplicación por defecto"), izquierda);
    pbWeb =
        Boton(this, Panel1, QStringLiteral("pbWeb"), QStringLiteral("Agregar una página web a la lista"), izquierda);
    pbAgregar2_Carpeta = Boton(this, Panel1, QStringLiteral("pbAgregar2_Carpeta"),
                               QStringLiteral("Agregar una carpeta o directorio a la lista"), izquierda);
    pbMailing_EnviarEMail =
        Boton(this, Panel1, QStringLiteral("pbMailing_EnviarEMail"),
              QStringLiteral("Enviar los documentos seleccionados por correo electrónico"), izquierda);
    pbDownload = Boton(this, Panel1, QStringLiteral("pbDownload"),
                       QStringLiteral("Guardar la documentación adjunta en disco"), izquierda);
    pbRecord_Audio = Boton(this, Panel1, QStringLiteral("pbRecord_Audio"),
                           QStringLiteral("Realizar una grabación de audio y agregarla como Documentación "
                                          "Electrónica o Adjunta"),
                           izquierda);
    izquierda += 8;
    pbPrimero = Boton(this, Panel1, QStringLiteral("pbPrimero"), QString(), izquierda);
    pbAnterior = Boton(this, Panel1, QStringLiteral("pbAnterior"), QString(), izquierda);
    pbSiguiente = Boton(this, Panel1, QStringLiteral("pbSiguiente"), QString(), izquierda);
    pbUltimo = Boton(this, Panel1, QStringLiteral("pbUltimo"), QString(), izquierda);
    pnClave = Add<TPanel>(Panel1, QStringLiteral("pnClave"), TBounds{izquierda + 8, 2, 500, 26});

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    PaginaDocumentacionElectronica =
        Add<TTabSheet>(PageControl1, QStringLiteral("PaginaDocumentacionElectronica"), TAlign::alNone);
    PaginaDocumentacionAdjunta =
        Add<TTabSheet>(PageControl1, QStringLiteral("PaginaDocumentacionAdjunta"), TAlign::alNone);

    ListView1 = Add<TListView>(PaginaDocumentacionElectronica, QStringLiteral("ListView1"), TAlign::alTop,
                               [](TListView &l) { l.SetHeight(150); });
    ListView1->SetColumns({QStringLiteral("Título"), QStringLiteral("Ubicación")});
    ListView1->setColumnWidth(0, 300);
    ListView1->setColumnWidth(1, 605);
    auto *panelDescripcion = Add<TPanel>(PaginaDocumentacionElectronica, QStringLiteral("PanelDescripcion"),
                                         TAlign::alTop, [](TPanel &p) { p.SetHeight(60); });
    pbEditar_Descripcion = Add<TSpeedButton>(panelDescripcion, QStringLiteral("pbEditar_Descripcion"), TAlign::alLeft,
                                             [](TSpeedButton &b) {
                                                 b.SetWidth(26);
                                                 b.SetHint(QStringLiteral("Editar la Descripción"));
                                             });
    MemoDescripcion = Add<TMemo>(panelDescripcion, QStringLiteral("MemoDescripcion"), TAlign::alClient,
                                 [](TMemo &m) { m.SetReadOnly(true); });
    PanelBrowser = Add<TPanel>(PaginaDocumentacionElectronica, QStringLiteral("PanelBrowser"), TAlign::alClient);
    PanelControlBrowser = Add<TPanel>(PanelBrowser, QStringLiteral("PanelControlBrowser"), TAlign::alTop,
                                      [](TPanel &p) { p.SetHeight(30); });
    pbMaximizar_Stretch = Add<TSpeedButton>(PanelControlBrowser, QStringLiteral("pbMaximizar_Stretch"),
                                            TBounds{600, 2, 26, 26}, [](TSpeedButton &b) {
                                                b.setCheckable(true);
                                                b.SetHint(QStringLiteral("Ajustar la imagen al tamaño de la ventana"));
                                                b.SetVisible(false);
                                            });
    ToolbarPDF = Add<TPanel>(PanelControlBrowser, QStringLiteral("ToolbarPDF"), TBounds{3, 0, 420, 30});
    int posicion = 0;
    pbAnterior_Pagina = Boton(this, ToolbarPDF, QStringLiteral("pbAnterior_Pagina"),
                              QStringLiteral("Ir a la página anterior"), posicion);
    pbSiguiente_Pagina = Boton(this, ToolbarPDF, QStringLiteral("pbSiguiente_Pagina"),
                               QStringLiteral("Ir a la siguiente página"), posicion);
    SpinEditPagina =
        Add<TSpinEdit>(ToolbarPDF, QStringLiteral("SpinEditPagina"), TBounds{posicion, 3, 60, 24}, [](TSpinEdit &s) {
            // Any number may be typed: the page shown is kept within the document.
            s.SetMinValue(-999999);
            s.SetMaxValue(999999);
        });
    LabelContadorPagina =
        Add<TLabel>(ToolbarPDF, QStringLiteral("LabelContadorPagina"), TBounds{posicion + 62, 6, 50, 20});
    posicion += 114;
    pbAjustar2_ZoomToWidth = Boton(this, ToolbarPDF, QStringLiteral("pbAjustar2_ZoomToWidth"),
                                   QStringLiteral("Ajustar el área visual al ancho de página completo"), posicion);
    pbAjustar_ZoomToFit = Boton(this, ToolbarPDF, QStringLiteral("pbAjustar_ZoomToFit"),
                                QStringLiteral("Ajustar el área visual a la página completa"), posicion);
    SpinEditZoom =
        Add<TSpinEdit>(ToolbarPDF, QStringLiteral("SpinEditZoom"), TBounds{posicion, 3, 60, 24}, [](TSpinEdit &s) {
            s.SetMinValue(10);
            s.SetMaxValue(300);
            s.SetIncrement(10);
            s.SetValue(100);
        });
    posicion += 62;
    pbImprimir_Documento = Boton(this, ToolbarPDF, QStringLiteral("pbImprimir_Documento"),
                                 QStringLiteral("Imprimir el documento completo"), posicion);
    pbImprimir2_Pagina = Boton(this, ToolbarPDF, QStringLiteral("pbImprimir2_Pagina"),
                               QStringLiteral("Imprimir solo el Documento Asociado a la página actual"), posicion);
    Panel5 = Add<TPanel>(PanelBrowser, QStringLiteral("Panel5"), TAlign::alClient);
    ScrollBoxImagen = new QScrollArea(Panel5);
    ScrollBoxImagen->setObjectName(QStringLiteral("ScrollBoxImagen"));
    ScrollBoxImagen->setAlignment(Qt::AlignCenter);
    SetWidgetAlign(ScrollBoxImagen, TAlign::alClient);
    Imagen = Add<TImage>(nullptr, QStringLiteral("Imagen"), TAlign::alNone);
    ScrollBoxImagen->setWidget(Imagen);
    ScrollBoxImagen->setVisible(false);
    WebBrowser = Add<TWebBrowser>(Panel5, QStringLiteral("WebBrowser"), TAlign::alClient,
                                  [](TWebBrowser &w) { w.setFocusPolicy(Qt::ClickFocus); });

    ListView2 = Add<TListView>(PaginaDocumentacionAdjunta, QStringLiteral("ListView2"), TAlign::alClient);
    ListView2->SetColumns({QStringLiteral("Id Objeto"), QStringLiteral("Nombre"), QStringLiteral("F. Creación"),
                           QStringLiteral("H. Creación"), QStringLiteral("Tipo Objeto")});
    for (const auto &[columna, ancho] : {std::pair{0, 80}, {1, 580}, {2, 80}, {3, 80}, {4, 90}})
        ListView2->setColumnWidth(columna, ancho);
    auto *panelDescripcion2 = Add<TPanel>(PaginaDocumentacionAdjunta, QStringLiteral("PanelDescripcion2"),
                                          TAlign::alBottom, [](TPanel &p) { p.SetHeight(80); });
    pbEditar_Descripcion2 = Add<TSpeedButton>(panelDescripcion2, QStringLiteral("pbEditar_Descripcion2"),
                                              TAlign::alLeft, [](TSpeedButton &b) {
                                                  b.SetWidth(26);
                                                  b.SetHint(QStringLiteral("Editar la Descripción"));
                                              });
    MemoDescripcion2 = Add<TMemo>(panelDescripcion2, QStringLiteral("MemoDescripcion2"), TAlign::alClient,
                                  [](TMemo &m) { m.SetReadOnly(true); });
    for (TListView *lista : {ListView1, ListView2}) {
        lista->setSelectionBehavior(QAbstractItemView::SelectRows);
        lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lista->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    PopupMenu2 = Add<TPopupMenu>(QStringLiteral("PopupMenu2"));
    const auto Item = [this](TPopupMenu *Menu, const QString &Nombre, const QString &Titulo,
                             std::function<void()> Accion) {
        auto *item = Add<TMenuItem>(Nombre);
        item->SetCaption(Titulo);
        item->SetOnClick([Accion](TComponent *) { Accion(); });
        Menu->Add(item);
    };
    Item(PopupMenu1, QStringLiteral("Vaciarlalistadedocumentosseleccionados1"),
         QStringLiteral("Inicializar la lista de documentos seleccionados"),
         [this] { Vaciarlalistadedocumentosseleccionados1Click(this); });
    Item(PopupMenu1, QStringLiteral("Agregaralalistadedocumentosseleccionados1"),
         QStringLiteral("Agregar a la lista de documentos seleccionados"),
         [this] { Agregaralalistadedocumentosseleccionados1Click(this); });
    Item(PopupMenu1, QStringLiteral("Verlalistadedocumentosseleccionados1"),
         QStringLiteral("Ver la lista de documentos seleccionados"),
         [this] { Verlalistadedocumentosseleccionados1Click(this); });
    Item(PopupMenu1, QStringLiteral("EnviarListaDocumentosPorCorreoElectronico"),
         QStringLiteral("Enviar la lista de documentos seleccionados por correo electrónico"),
         [this] { EnviarListaDocumentosPorCorreoElectronicoClick(this); });
    Item(PopupMenu1, QStringLiteral("EnviarDocumentoSeleccionadoPorCorreoElectronico"),
         QStringLiteral("Enviar el documento seleccionado por correo electrónico"),
         [this] { EnviarDocumentoSeleccionadoPorCorreoElectronicoClick(this); });
    Item(PopupMenu1, QStringLiteral("raspasarDocumentacinElectrnicaaDocumentacinAdjunta1"),
         QStringLiteral("Traspasar el documento seleccionado a Documentación Adjunta"),
         [this] { raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click(this); });
    // The attached list's items act on the attached page.
    const auto EnAdjuntos = [this](void (TfGENEDOCE::*Accion)(TComponent *)) {
        return [this, Accion] {
            PageControl1->SetActivePage(PaginaDocumentacionAdjunta);
            (this->*Accion)(this);
        };
    };
    Item(PopupMenu2, QStringLiteral("Vaciarlalistadedocumentacionadjuntaseleccionados1"),
         QStringLiteral("Inicializar la lista de documentos seleccionados"),
         EnAdjuntos(&TfGENEDOCE::Vaciarlalistadedocumentosseleccionados1Click));
    Item(PopupMenu2, QStringLiteral("Agregaralalistadedocumentacionadjuntaseleccionados1"),
         QStringLiteral("Agregar a la lista de documentos seleccionados"),
         EnAdjuntos(&TfGENEDOCE::Agregaralalistadedocumentosseleccionados1Click));
    Item(PopupMenu2, QStringLiteral("Verlalistadedocumentacionadjuntaseleccionados1"),
         QStringLiteral("Ver la lista de documentos seleccionados"),
         EnAdjuntos(&TfGENEDOCE::Verlalistadedocumentosseleccionados1Click));
    Item(PopupMenu2, QStringLiteral("EnviarListaDocumentosAdjuntosPorCorreoElectronico"),
         QStringLiteral("Enviar la lista de documentos seleccionados por correo electrónico"),
         EnAdjuntos(&TfGENEDOCE::EnviarListaDocumentosPorCorreoElectronicoClick));
    Item(PopupMenu2, QStringLiteral("EnviarDocumentoAdjuntoSeleccionadoPorCorreoElectronico"),
         QStringLiteral("Enviar el documento seleccionado por correo electrónico"),
         EnAdjuntos(&TfGENEDOCE::EnviarDocumentoSeleccionadoPorCorreoElectronicoClick));
    QObject::connect(ListView1, &QWidget::customContextMenuRequested, ListView1, [this](const QPoint &Punto) {
        PopupMenu1->Menu()->popup(ListView1->viewport()->mapToGlobal(Punto));
    });
    QObject::connect(ListView2, &QWidget::customContextMenuRequested, ListView2, [this](const QPoint &Punto) {
        PopupMenu2->Menu()->popup(ListView2->viewport()->mapToGlobal(Punto));
    });

    const std::pair<TSpeedButton *, void (TfGENEDOCE::*)(TComponent *)> clics[] = {
        {pbAgregar, &TfGENEDOCE::pbAgregarClick},
        {pbEliminar, &TfGENEDOCE::pbEliminarClick},
        {pbEjecutar, &TfGENEDOCE::pbEjecutarClick},
        {pbWeb, &TfGENEDOCE::pbWebClick},
        {pbAgregar2_Carpeta, &TfGENEDOCE::pbAgregar2_CarpetaClick},
        {pbMailing_EnviarEMail, &TfGENEDOCE::pbMailing_EnviarEMailClick},
        {pbDownload, &TfGENEDOCE::pbDownloadClick},
        {pbRecord_Audio, &TfGENEDOCE::pbRecord_AudioClick},
        {pbPrimero, &TfGENEDOCE::pbPrimeroClick},
        {pbAnterior, &TfGENEDOCE::pbAnteriorClick},
        {pbSiguiente, &TfGENEDOCE::pbSiguienteClick},
        {pbUltimo, &TfGENEDOCE::pbUltimoClick},
        {pbEditar_Descripcion, &TfGENEDOCE::pbEditar_DescripcionClick},
        {pbEditar_Descripcion2, &TfGENEDOCE::pbEditar_Descripcion2Click},
        {pbMaximizar_Stretch, &TfGENEDOCE::pbMaximizar_StretchClick},
        {pbAnterior_Pagina, &TfGENEDOCE::pbAnterior_PaginaClick},
        {pbSiguiente_Pagina, &TfGENEDOCE::pbSiguiente_PaginaClick},
        {pbAjustar2_ZoomToWidth, &TfGENEDOCE::pbAjustar2_ZoomToWidthClick},
        {pbAjustar_ZoomToFit, &TfGENEDOCE::pbAjustar_ZoomToFitClick},
        {pbImprimir_Documento, &TfGENEDOCE::pbImprimir_DocumentoClick},
        {pbImprimir2_Pagina, &TfGENEDOCE::pbImprimir2_PaginaClick},
    };
    for (const auto &clic : clics)
        clic.first->SetOnClick([this, manejador = clic.second](TComponent *S) { (this->*manejador)(S); });
    static const std::pair<const char *, QStyle::StandardPixmap> glifos[] = {
        {"pbAgregar", QStyle::SP_FileIcon},
        {"pbEliminar", QStyle::SP_TrashIcon},
        {"pbEjecutar", QStyle::SP_DialogOpenButton},
        {"pbWeb", QStyle::SP_DriveNetIcon},
        {"pbAgregar2_Carpeta", QStyle::SP_DirIcon},
        {"pbMailing_EnviarEMail", QStyle::SP_CommandLink},
        {"pbDownload", QStyle::SP_DialogSaveButton},
        {"pbRecord_Audio", QStyle::SP_MediaVolume},
        {"pbPrimero", QStyle::SP_MediaSkipBackward},
        {"pbAnterior", QStyle::SP_MediaSeekBackward},
        {"pbSiguiente", QStyle::SP_MediaSeekForward},
        {"pbUltimo", QStyle::SP_MediaSkipForward},
        {"pbEditar_Descripcion", QStyle::SP_FileDialogDetailedView},
        {"pbEditar_Descripcion2", QStyle::SP_FileDialogDetailedView},
        {"pbMaximizar_Stretch", QStyle::SP_TitleBarMaxButton},
        {"pbAnterior_Pagina", QStyle::SP_ArrowLeft},
        {"pbSiguiente_Pagina", QStyle::SP_ArrowRight},
        {"pbAjustar2_ZoomToWidth", QStyle::SP_ToolBarHorizontalExtensionButton},
        {"pbAjustar_ZoomToFit", QStyle::SP_TitleBarNormalButton},
        {"pbImprimir_Documento", QStyle::SP_FileDialogContentsView},
        {"pbImprimir2_Pagina", QStyle::SP_FileDialogListView},
    };
    for (const auto &[nombre, glifo] : glifos)
        if (auto *boton = dynamic_cast<TSpeedButton *>(FindComponent(QString::fromLatin1(nombre))))
            boton->SetGlyph(QApplication::style()->standardIcon(glifo).pixmap(16, 16));
    ListView1->SetOnChange([this](TComponent *S) { ListView1SelectItem(S); });
    ListView2->SetOnChange([this](TComponent *S) { ListView2SelectItem(S); });
    PageControl1->SetOnChange([this](TComponent *S) { PageControl1Change(S); });
    SpinEditPagina->SetOnChange([this](TComponent *S) { SpinEditPaginaChange(S); });
    SpinEditZoom->SetOnChange([this](TComponent *S) { SpinEditZoomChange(S); });
}

TDocumentacionRegistro TfGENEDOCE::Documentacion() const
{
    return TDocumentacionRegistro(nombreTabla_, claveTabla_);
}

bool TfGENEDOCE::EnPaginaVinculados() const
{
    return PageControl1->ActivePage() == PaginaDocumentacionElectronica;
}

QTreeWidgetItem *TfGENEDOCE::DocumentoSeleccionado() const
{
    QTreeWidgetItem *item = ListView1->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QTreeWidgetItem *TfGENEDOCE::AdjuntoSeleccionado() const
{
    QTreeWidgetItem *item = ListView2->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void TfGENEDOCE::ActualizarTitulosPaginas()
{
    PaginaDocumentacionElectronica->SetCaption(TituloPaginaDocumentacionElectronica + QStringLiteral(" (") +
                                               QString::number(ListView1->topLevelItemCount()) + u')');
    PaginaDocumentacionAdjunta->SetCaption(TituloPaginaDocumentacionAdjunta + QStringLiteral(" (") +
                                           QString::number(ListView2->topLevelItemCount()) + u')');
}

void TfGENEDOCE::ActualizarBotonesPagina()
{
    const bool vinculados = EnPaginaVinculados();
    pbWeb->SetEnabled(vinculados);
    pbAgregar2_Carpeta->SetEnabled(vinculados);
    pbDownload->SetEnabled(!vinculados);
}

void TfGENEDOCE::PageControl1Change(TComponent *)
{
    ActualizarBotonesPagina();
}

void TfGENEDOCE::FormActivate(TComponent *)
{
    // Another window may have changed the rows, or the company: the lists are
    // read again; the selections survive unless the company changed.
    if (!nombreTabla_.isEmpty())
        RellenarListas(empresaCargada_ != SesionAplicacion.CodigoEmpresa);
}

void TfGENEDOCE::MostrarListaDocumentos()
{
    RellenarListas(true);
}

void TfGENEDOCE::RellenarListas(bool VaciarSeleccion)
{
    pnClave->SetCaption(nombreTabla_ + QStringLiteral(" - ") +
                        QString(claveTabla_).replace(u'|', QStringLiteral(" / ")));
    // A refresh (same record and company) keeps the page, the selected rows and the preview.
    const bool refresco = !VaciarSeleccion;
    const QTreeWidgetItem *vinculado = DocumentoSeleccionado();
    const QString vinculadoActual = vinculado ? vinculado->text(0) : QString();
    const QString ubicacionActual = vinculado ? vinculado->text(1) : QString();
    const QString adjuntoActual = AdjuntoSeleccionado() ? AdjuntoSeleccionado()->text(0) : QString();
    TTabSheet *paginaActual = PageControl1->ActivePage();
    if (VaciarSeleccion) {
        ListaDocumentosSeleccionados.clear();
        ListaDocumentosAdjuntosSeleccionados.clear();
    }
    const bool seleccionActiva = SelectItemON;
    SelectItemON = false;
    ListView1->clear();
    ListView2->clear();
    MemoDescripcion->SetText({});
    MemoDescripcion2->SetText({});
    empresaCargada_ = SesionAplicacion.CodigoEmpresa;
    QList<TDocumentoVinculado> vinculados;
    QList<TDocumentoAdjunto> adjuntos;
    try {
        if (TDocumentacionRegistro::TablasDisponibles()) {
            const TDocumentacionRegistro documentacion = Documentacion();
            vinculados = documentacion.Vinculados();
            adjuntos = documentacion.Adjuntos();
        }
    } catch (const std::exception &e) {
        MensajeError(QString::fromUtf8(e.what()));
    }
    QTreeWidgetItem *mismoVinculado = nullptr;
    for (const TDocumentoVinculado &documento : vinculados) {
        QTreeWidgetItem *item = ListView1->AddItem({documento.Nombre, documento.Ubicacion});
        if (refresco && !vinculadoActual.isEmpty() && documento.Nombre == vinculadoActual &&
            documento.Ubicacion == ubicacionActual)
            mismoVinculado = item;
    }
    QTreeWidgetItem *mismoAdjunto = nullptr;
    for (const TDocumentoAdjunto &adjunto : adjuntos) {
        QTreeWidgetItem *item = AgregarFilaAdjunto(adjunto);
        if (refresco && adjunto.IdObjeto == adjuntoActual)
            mismoAdjunto = item;
    }
    ActualizarTitulosPaginas();
    if (!mismoVinculado)
        LimpiarVistaPrevia();

    if (ListView2->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = mismoAdjunto ? mismoAdjunto : ListView2->topLevelItem(0);
        ListView2->setCurrentItem(item);
        item->setSelected(true);
    }
    if (refresco)
        PageControl1->SetActivePage(paginaActual);
    else if (ListView1->topLevelItemCount() > 0 || ListView2->topLevelItemCount() == 0)
        PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    else
        PageControl1->SetActivePage(PaginaDocumentacionAdjunta);
    if (mismoVinculado) {
        SeleccionarDocumento(mismoVinculado);
        try {
            MemoDescripcion->SetText(Documentacion().DescripcionVinculado(vinculadoActual));
        } catch (const std::exception &) {
            // The memo stays empty; the list has been read.
        }
    }
    SelectItemON = seleccionActiva;
    // A PDF is not previewed unasked: opening it may take a while.
    if (!refresco && ListView1->topLevelItemCount() > 0 &&
        !ListView1->topLevelItem(0)->text(1).endsWith(QLatin1String(".PDF"), Qt::CaseInsensitive))
        SeleccionarDocumento(ListView1->topLevelItem(0));
    ActualizarBotonesPagina();
}

void TfGENEDOCE::SeleccionarDocumento(QTreeWidgetItem *Item)
{
    ListView1->setCurrentItem(Item);
    Item->setSelected(true);
    ListView1->scrollToItem(Item);
}

QTreeWidgetItem *TfGENEDOCE::AgregarFilaAdjunto(const TDocumentoAdjunto &Adjunto)
{
    return ListView2->AddItem({Adjunto.IdObjeto, Adjunto.Nombre, TextoFecha(Adjunto.FechaCreacion),
                               TextoHora(Adjunto.HoraCreacion), Adjunto.TipoObjeto});
}

void TfGENEDOCE::AgregarVinculado(const TDocumentoVinculado &Documento, const QString &Descripcion)
{
    if (!Documentacion().RegistrarVinculado(Documento, Descripcion)) {
        MensajeError(TextoRegistroFallido);
        return;
    }
    QTreeWidgetItem *item = ListView1->AddItem({Documento.Nombre, Documento.Ubicacion});
    ActualizarTitulosPaginas();
    SeleccionarDocumento(item);
    MemoDescripcion->SetText(Descripcion);
}

bool TfGENEDOCE::RegistrarDocumento(const QString &PathArchivo)
{
    const QString ubicacion = GetUNCName(PathArchivo);
    const QFileInfo info(ubicacion);
    const QString tipo = info.suffix().toUpper();
    QString titulo = info.fileName();
    if (!info.suffix().isEmpty())
        titulo = titulo.left(titulo.size() - info.suffix().size() - 1);
    MensajePedirTexto(PreguntaNombre, titulo);
    if (titulo.isEmpty())
        return false;
    if (!EnPaginaVinculados())
        return AgregarDocumentoAdjunto(tipo, titulo, ubicacion);
    if (ubicacion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación del documento supera los 255 caracteres!"));
        return false;
    }
    const int antes = ListView1->topLevelItemCount();
    AgregarVinculado({titulo.left(LongitudTituloVinculado), ubicacion});
    return ListView1->topLevelItemCount() > antes;
}

bool TfGENEDOCE::AgregarDocumentoAdjunto(const QString &TipoObjeto, const QString &Titulo, const QString &PathArchivo)
{
    QString error;
    const std::optional<TDocumentoAdjunto> adjunto =
        Documentacion().AgregarAdjunto(TipoObjeto, Titulo, PathArchivo, error);
    if (!adjunto) {
        MensajeError(TextoRegistroFallido + QStringLiteral(". Motivo: ") + error);
        return false;
    }
    QTreeWidgetItem *item = AgregarFilaAdjunto(*adjunto);
    ActualizarTitulosPaginas();
    ListView2->setCurrentItem(item);
    item->setSelected(true);
    return true;
}

void TfGENEDOCE::pbAgregarClick(TComponent *)
{
    QString archivo;
    if (DlgAbrirArchivo(QStringLiteral("Abrir"), archivo, QStringLiteral("Archivos")))
        RegistrarDocumento(archivo);
}

void TfGENEDOCE::pbWebClick(TComponent *)
{
    QString direccion;
    MensajePedirTexto(QStringLiteral("Introduzca la dirección de la página Web:"), direccion);
    if (direccion.isEmpty())
        return;
    if (direccion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La url de la página web supera los 255 caracteres!"));
        return;
    }
    QString titulo = direccion;
    MensajePedirTexto(PreguntaNombre, titulo);
    titulo = titulo.left(LongitudTituloVinculado);
    if (!titulo.isEmpty())
        AgregarVinculado({titulo, direccion});
}

void TfGENEDOCE::pbAgregar2_CarpetaClick(TComponent *)
{
    QString carpeta;
    if (!DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta que desea incorporar"), carpeta,
                         QStringLiteral("Carpetas")))
        return;
    const QString ubicacion = GetUNCName(carpeta);
    if (ubicacion.size() > LongitudUbicacion) {
        MensajeAviso(QStringLiteral("¡La ubicación de la carpeta supera los 255 caracteres!"));
        return;
    }
    QString titulo = QDir(ubicacion).dirName();
    MensajePedirTexto(PreguntaNombre, titulo);
    titulo = titulo.left(LongitudTituloVinculado);
    if (!titulo.isEmpty())
        AgregarVinculado({titulo, ubicacion});
}

void TfGENEDOCE::pbRecord_AudioClick(TComponent *)
{
    const QString pagina = PageControl1->ActivePage()->Caption().section(QStringLiteral(" ("), 0, 0);
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("La grabación se adjuntará como ") + pagina +
                            QStringLiteral(". ¿Está conforme con esta opción?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    const QString grabacion = GanchosDocumentacion().AbrirGrabadoraAudio(QString());
    if (grabacion.isEmpty() || grabacion.startsWith(QLatin1String("Error:")))
        return;
    QString archivo = grabacion;
    if (EnPaginaVinculados()) {
        // The recording lives in a temporary folder: the link needs a copy of its own.
        const auto &guardar = TModuloDatos::DialogosArchivo().Guardar;
        archivo = guardar ? guardar(QStringLiteral("Guardar"), QStringLiteral("Archivos de Audio (*.WAV)|*.WAV"),
                                    ParametrosAplicacion.DirectorioAplicacion + QStringLiteral("MyAudio.wav"))
                          : QString();
        if (archivo.isEmpty())
            return;
        QFile::remove(archivo);
        QFile origen(grabacion);
        if (!origen.copy(archivo)) {
            MensajeError(QStringLiteral("¡No ha sido posible copiar el archivo!. Motivo: ") + origen.errorString());
            return;
        }
    }
    SelectItemON = false;
    RegistrarDocumento(archivo);
    SelectItemON = true;
}

void TfGENEDOCE::pbEliminarClick(TComponent *)
{
    if (EnPaginaVinculados()) {
        QTreeWidgetItem *item = DocumentoSeleccionado();
        if (!item)
            return;
        if (!Documentacion().EliminarVinculado(item->text(0))) {
            MensajeError(QStringLiteral("¡No ha sido posible eliminar el registro del Documento!"));
            return;
        }
        LimpiarVistaPrevia();
        MemoDescripcion->SetText({});
        delete item;
    } else {
        QTreeWidgetItem *item = AdjuntoSeleccionado();
        if (!item)
            return;
        // The stored file is the only copy: it goes only when the user says so.
        QString respuesta = QStringLiteral("NO");
        MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el documento adjunto ") + item->text(0) +
                                QStringLiteral(" (") + item->text(1) + QStringLiteral(")?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return;
        if (!Documentacion().EliminarAdjunto(item->text(0))) {
            MensajeError(QStringLiteral("¡No ha sido posible eliminar el registro de la Documentación Adjunta!"));
            return;
        }
        MemoDescripcion2->SetText({});
        delete item;
    }
    ActualizarTitulosPaginas();
}

void TfGENEDOCE::pbEditar_DescripcionClick(TComponent *)
{
    if (QTreeWidgetItem *item = DocumentoSeleccionado()) {
        const QString texto = EditarTexto(QStringLiteral("Titulo=Descripción del Documento"), MemoDescripcion->Text());
        if (Documentacion().ActualizarDescripcionVinculado(item->text(0), texto))
            MemoDescripcion->SetText(texto);
        else
            MensajeError(TextoRegistroFallido);
        return;
    }
    // Without a document selected, a note is made.
    QString titulo;
    MensajePedirTexto(QStringLiteral("Introduzca el Título:"), titulo);
    titulo = titulo.left(LongitudTituloVinculado);
    if (titulo.isEmpty())
        return;
    AgregarVinculado({titulo, QString()}, EditarTexto(QStringLiteral("Titulo=Descripción"), QString()));
}

void TfGENEDOCE::pbEditar_Descripcion2Click(TComponent *)
{
    QTreeWidgetItem *item = AdjuntoSeleccionado();
    if (!item) {
        MemoDescripcion2->SetText({});
        return;
    }
    const QString texto =
        EditarTexto(QStringLiteral("Titulo=Descripción del Documento adjunto"), MemoDescripcion2->Text());
    if (Documentacion().ActualizarDescripcionAdjunto(item->text(0), texto))
        MemoDescripcion2->SetText(texto);
    else
        MensajeError(TextoRegistroFallido);
}

void TfGENEDOCE::ListView1SelectItem(TComponent *)
{
    if (!SelectItemON || !DocumentoSeleccionado())
        return;
    PageControl1->SetActivePage(PaginaDocumentacionElectronica);
    ActualizarBotonesPagina();
    try {
        VisualizarDocumento();
    } catch (const std::exception &) {
        // The preview stays as far as it got.
    }
}

void TfGENEDOCE::ListView2SelectItem(TComponent *)
{
    QTreeWidgetItem *item = AdjuntoSeleccionado();
    if (!item)
        item = ListView2->currentItem();
    if (!item)
        return;
    try {
        MemoDescripcion2->SetText(Documentacion().DescripcionAdjunto(item->text(0)));
    } catch (const std::exception &) {
        MemoDescripcion2->SetText({});
    }
}

void TfGENEDOCE::pbDownloadClick(TComponent *)
{
    QTreeWidgetItem *item = AdjuntoSeleccionado();
    if (!item || !ModuloDatos)
        return;
    QString carpeta;
    if (!DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta donde guardar el documento adjunto"), carpeta,
                         QStringLiteral("Carpetas")))
        return;
    try {
        const QString archivo =
            QDir(GetUNCName(carpeta)).filePath(NombreArchivoAdjunto(item->text(1), item->text(4).toLower()));
        if (ModuloDatos->GetArchivoEnBLOBTAB(nombreTabla_, claveTabla_, item->text(0), archivo).isEmpty())
            throw Exception(QStringLiteral("No existe el documento adjunto"));
        MensajeInformacion(QStringLiteral("Documento adjunto guardado correctamente"));
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("No se ha podido guardar el documento adjunto"));
    }
}

void TfGENEDOCE::raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click(TComponent *)
{
    QTreeWidgetItem *item = DocumentoSeleccionado();
    if (!item) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar algún documento electrónico para traspasar!"));
        return;
    }
    const QFileInfo info(item->text(1));
    if (item->text(1).isEmpty() || !info.isFile()) {
        MensajeAviso(QStringLiteral("¡No se puede traspasar este tipo de documento electrónico!"));
        return;
    }
    QString titulo = info.fileName();
    if (!info.suffix().isEmpty())
        titulo = titulo.left(titulo.size() - info.suffix().size() - 1);
    const QString nombre = item->text(0);
    if (!AgregarDocumentoAdjunto(info.suffix().toUpper(), titulo, info.filePath()))
        return;
    if (!Documentacion().EliminarVinculado(nombre)) {
        MensajeError(QStringLiteral("¡No ha sido posible eliminar el registro del Documento!"));
        return;
    }
    LimpiarVistaPrevia();
    delete item;
    ActualizarTitulosPaginas();
}

void TfGENEDOCE::Navegar(TMovimientoClave Movimiento)
{
    std::optional<QString> clave;
    try {
        clave = Documentacion().ClaveDocumentada(Movimiento);
    } catch (const std::exception &e) {
        MensajeError(QString::fromUtf8(e.what()));
        return;
    }
    if (!clave) {
        if (Movimiento == TMovimientoClave::Siguiente)
            MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
        else if (Movimiento == TMovimientoClave::Anterior)
            MensajeInformacion(QStringLiteral("Esta Vd. en el primer registro"));
        return;
    }
    claveTabla_ = *clave;
    MostrarListaDocumentos();
}

void TfGENEDOCE::pbPrimeroClick(TComponent *)
{
    Navegar(TMovimientoClave::Primero);
}

void TfGENEDOCE::pbAnteriorClick(TComponent *)
{
    Navegar(TMovimientoClave::Anterior);
}

void TfGENEDOCE::pbSiguienteClick(TComponent *)
{
    Navegar(TMovimientoClave::Siguiente);
}

void TfGENEDOCE::pbUltimoClick(TComponent *)
{
    Navegar(TMovimientoClave::Ultimo);
}

// Preview.

void TfGENEDOCE::LimpiarVistaPrevia()
{
    ToolbarPDF->SetVisible(false);
    ScrollBoxImagen->setVisible(false);
    pbMaximizar_Stretch->SetVisible(false);
    Imagen->SetPicture({});
    if (FCtrl) {
        delete FCtrl;
        FCtrl = nullptr;
    }
    delete documentoPDF_;
    documentoPDF_ = nullptr;
    ContadorPaginas = 0;
    WebBrowser->ShowHtml({});
    WebBrowser->SetVisible(false);
}

void TfGENEDOCE::VisualizarDocumento()
{
    QTreeWidgetItem *item = DocumentoSeleccionado();
    if (!item)
        return;
    const QString ubicacion = item->text(1);
    const QString extension = Extension(ubicacion);
    MemoDescripcion->SetText(Documentacion().DescripcionVinculado(item->text(0)));
    LimpiarVistaPrevia();
    if (EsImagen(extension)) {
        pbMaximizar_Stretch->SetVisible(true);
        ScrollBoxImagen->setVisible(true);
        ScrollBoxImagen->raise();
        Imagen->SetPicture(QPixmap(ubicacion));
        pbMaximizar_StretchClick(pbMaximizar_Stretch);
    } else if (extension == u".PDF") {
        MostrarPDF(ubicacion);
    } else if (extension == u".WAV") {
        GanchosDocumentacion().AbrirGrabadoraAudio(OpcionesReproducir + ubicacion);
    } else if (!ubicacion.isEmpty() && QFileInfo(ubicacion).isDir()) {
        AbrirUbicacion(ubicacion);
    } else if (!ubicacion.isEmpty()) {
        WebBrowser->SetVisible(true);
        if (QFileInfo(ubicacion).isFile()) {
            if (EsTextoNavegable(extension))
                WebBrowser->Navigate(ubicacion);
        } else if (const QString url = WebAddressUrl(ubicacion); !url.isEmpty()) {
            // The web view loads nothing remote: the address is a link the desktop's browser opens.
            WebBrowser->ShowHtml(QStringLiteral("<p><a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") +
                                 ubicacion.toHtmlEscaped() + QStringLiteral("</a></p>"));
        }
    }
    ListView1->setFocus();
    ListView1->viewport()->update();
}

void TfGENEDOCE::MostrarPDF(const QString &Path)
{
    documentoPDF_ = new QPdfDocument(this);
    FCtrl = new QPdfView(Panel5);
    FCtrl->setObjectName(QStringLiteral("FCtrl"));
    FCtrl->setStyleSheet(QStringLiteral("background: gray"));
    SetWidgetAlign(FCtrl, TAlign::alClient);
    FCtrl->setPageMode(QPdfView::PageMode::SinglePage);
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    FCtrl->setDocument(documentoPDF_);
    FCtrl->show();
    FCtrl->raise();
    ToolbarPDF->SetLeft(3);
    ToolbarPDF->SetVisible(true);
    documentoPDF_->load(Path);
    ContadorPaginas = documentoPDF_->pageCount();
    LabelContadorPagina->SetCaption(u'/' + QString::number(ContadorPaginas));
    SpinEditPagina->SetEnabled(ContadorPaginas > 0);
    if (ContadorPaginas > 0) {
        const QSignalBlocker bloqueo(SpinEditPagina);
        SpinEditPagina->SetValue(1);
    }
}

int TfGENEDOCE::PaginaActual() const
{
    return FCtrl ? FCtrl->pageNavigator()->currentPage() : 0;
}

void TfGENEDOCE::IrAPagina(int Indice)
{
    if (!FCtrl || ContadorPaginas <= 0)
        return;
    Indice = std::clamp(Indice, 0, ContadorPaginas - 1);
    FCtrl->pageNavigator()->jump(Indice, {}, FCtrl->pageNavigator()->currentZoom());
    const QSignalBlocker bloqueo(SpinEditPagina);
    SpinEditPagina->SetValue(Indice + 1);
}

void TfGENEDOCE::pbAnterior_PaginaClick(TComponent *)
{
    IrAPagina(PaginaActual() - 1);
}

void TfGENEDOCE::pbSiguiente_PaginaClick(TComponent *)
{
    IrAPagina(PaginaActual() + 1);
}

void TfGENEDOCE::SpinEditPaginaChange(TComponent *)
{
    if (SpinEditPagina->Value() != PaginaActual() + 1)
        IrAPagina(SpinEditPagina->Value() - 1);
}

void TfGENEDOCE::pbAjustar2_ZoomToWidthClick(TComponent *)
{
    if (!FCtrl || !documentoPDF_)
        return;
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    const QSizeF pagina = documentoPDF_->pagePointSize(PaginaActual());
    if (pagina.width() > 0) {
        const QSignalBlocker bloqueo(SpinEditZoom);
        SpinEditZoom->SetValue(
            qRound(100.0 * FCtrl->viewport()->width() / (pagina.width() * FCtrl->logicalDpiX() / 72.0)));
    }
}

void TfGENEDOCE::pbAjustar_ZoomToFitClick(TComponent *)
{
    if (!FCtrl || !documentoPDF_)
        return;
    FCtrl->setZoomMode(QPdfView::ZoomMode::FitInView);
    const QSizeF pagina = documentoPDF_->pagePointSize(PaginaActual());
    if (pagina.width() > 0 && pagina.height() > 0) {
        const double escala = FCtrl->logicalDpiX() / 72.0;
        const double factor = std::min(FCtrl->viewport()->width() / (pagina.width() * escala),
                                       FCtrl->viewport()->height() / (pagina.height() * escala));
        const QSignalBlocker bloqueo(SpinEditZoom);
        SpinEditZoom->SetValue(qRound(100.0 * factor));
    }
}

void TfGENEDOCE::SpinEditZoomChange(TComponent *)
{
    if (!FCtrl)
        return;
    const double factor = SpinEditZoom->Value() / 100.0;
    if (FCtrl->zoomMode() == QPdfView::ZoomMode::Custom && qFuzzyCompare(FCtrl->zoomFactor(), factor))
        return;
    FCtrl->setZoomMode(QPdfView::ZoomMode::Custom);
    FCtrl->setZoomFactor(factor);
}

void TfGENEDOCE::pbMaximizar_StretchClick(TComponent *)
{
    const bool ajustar = pbMaximizar_Stretch->Down();
    ScrollBoxImagen->setWidgetResizable(ajustar);
    Imagen->SetStretch(ajustar);
    if (!ajustar)
        Imagen->adjustSize();
}

void TfGENEDOCE::pbImprimir_DocumentoClick(TComponent *)
{
    ImprimirPDF(false);
}

void TfGENEDOCE::pbImprimir2_PaginaClick(TComponent *)
{
    ImprimirPDF(true);
}

void TfGENEDOCE::ImprimirPDF(bool SoloPaginaActual)
{
    if (!documentoPDF_ || ContadorPaginas <= 0)
        return;
    TQRPrinterSettings ajustes;
    if (!DialogoImpresoraQR || !DialogoImpresoraQR(ajustes, nullptr))
        return;
    const int primera = SoloPaginaActual ? PaginaActual() : 0;
    const int ultima = SoloPaginaActual ? PaginaActual() : ContadorPaginas - 1;
    const QTreeWidgetItem *item = DocumentoSeleccionado();
    const QSizeF tamano = documentoPDF_->pagePointSize(primera);
    TPrinterDocument trabajo(ajustes.PrinterName,
                             TPageSetup::A4(tamano.width() > tamano.height() ? TPrinterOrientation::poLandscape
                                                                             : TPrinterOrientation::poPortrait),
                             item ? item->text(0) : QString());
    if (!trabajo.BeginDoc()) {
        MensajeError(trabajo.ErrorText());
        return;
    }
    const QRect hoja(0, 0, trabajo.PageWidth(), trabajo.PageHeight());
    const double escala = double(PuntosPorPulgadaImpresion) / TPrinterDocument::Resolution;
    QPdfDocumentRenderOptions opciones;
    opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    for (int pagina = primera; pagina <= ultima; ++pagina) {
        if (pagina > primera)
            trabajo.NewPage();
        const QImage imagen = documentoPDF_->render(
            pagina, QSize(qRound(hoja.width() * escala), qRound(hoja.height() * escala)), opciones);
        trabajo.Canvas().drawImage(hoja, imagen);
    }
    const TPrintResult resultado = trabajo.EndDoc(std::max(1, ajustes.Copies));
    if (!resultado)
        MensajeError(resultado.Error);
}

// Opening with the desktop's program.

void TfGENEDOCE::AbrirUbicacion(const QString &Ubicacion)
{
    const OpenResult abierto = QFileInfo::exists(Ubicacion) ? OpenLocalFile(Ubicacion) : OpenWebAddress(Ubicacion);
    if (abierto != OpenResult::Opened)
        MensajeError(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

void TfGENEDOCE::pbEjecutarClick(TComponent *)
{
    if (EnPaginaVinculados()) {
        QTreeWidgetItem *item = DocumentoSeleccionado();
        if (!item)
            return;
        Imagen->SetPicture({});
        WebBrowser->ShowHtml({});
        AbrirUbicacion(item->text(1));
        return;
    }
    QTreeWidgetItem *item = AdjuntoSeleccionado();
    if (!item || !ModuloDatos)
        return;
    try {
        // The copy stays until the end of the run: the program that opens it reads it later.
        const QString archivo = ModuloDatos->GetArchivoEnBLOBTAB(nombreTabla_, claveTabla_, item->text(0));
        if (archivo.isEmpty())
            return;
        const QString tipo = item->text(4);
        if (EsTipoArchivo(tipo, QStringLiteral("Img")))
            GanchosDocumentacion().ShowWebBrowser(archivo);
        else if (EsTipoArchivo(tipo, QStringLiteral("Audio")))
            GanchosDocumentacion().AbrirGrabadoraAudio(OpcionesReproducir + archivo);
        else if (OpenLocalFile(archivo) != OpenResult::Opened)
            MensajeError(QStringLiteral("¡Imposible ejecutar la aplicación!"));
    } catch (const std::exception &e) {
        MensajeError(QString::fromUtf8(e.what()));
    }
}

// Selection lists and mail.

QStringList &TfGENEDOCE::ListaSeleccion(bool Vinculados)
{
    return Vinculados ? ListaDocumentosSeleccionados : ListaDocumentosAdjuntosSeleccionados;
}

QString TfGENEDOCE::EntradaSeleccionada(bool Vinculados) const
{
    if (Vinculados) {
        const QTreeWidgetItem *item = DocumentoSeleccionado();
        return item ? item->text(0) + u'|' + item->text(1) : QString();
    }
    const QTreeWidgetItem *item = AdjuntoSeleccionado();
    return item ? item->text(0) + u'|' + item->text(1) + u'.' + item->text(4) : QString();
}

void TfGENEDOCE::Vaciarlalistadedocumentosseleccionados1Click(TComponent *)
{
    ListaSeleccion(EnPaginaVinculados()).clear();
}

void TfGENEDOCE::Agregaralalistadedocumentosseleccionados1Click(TComponent *)
{
    const bool vinculados = EnPaginaVinculados();
    AgregarEntrada(ListaSeleccion(vinculados), EntradaSeleccionada(vinculados));
}

void TfGENEDOCE::Verlalistadedocumentosseleccionados1Click(TComponent *)
{
    VerListaSeleccionados(EnPaginaVinculados());
}

void TfGENEDOCE::VerListaSeleccionados(bool Vinculados)
{
    const auto &mantenimiento = TModuloDatos::Ganchos().MantenimientoLista;
    if (!mantenimiento)
        return;
    const QString parametros =
        Vinculados ? QStringLiteral("Titulo=Lista de Documentos Seleccionados\r\nFormato=0,0,530,0;\r\n"
                                    "NumeroCampos=2\r\nDefinicionCampos=Titulo,ftString,125;Ubicacion,ftString,255;"
                                    "\r\nModo=Consulta,Eliminar\r\n")
                   : QStringLiteral("Titulo=Lista de Documentación Adjunta Seleccionadas\r\nFormato=0,0,530,0;\r\n"
                                    "NumeroCampos=2\r\nDefinicionCampos=IdObjeto,ftString,40;Nombre,ftString,255;"
                                    "\r\nModo=Consulta,Eliminar\r\n");
    QStringList &lista = ListaSeleccion(Vinculados);
    const QString filas = mantenimiento(parametros, lista.join(QStringLiteral("\r\n")));
    lista.clear();
    for (const QString &fila : filas.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts))
        AgregarEntrada(lista, fila);
}

void TfGENEDOCE::EnviarListaDocumentosPorCorreoElectronicoClick(TComponent *)
{
    EnviarDocumentosPorCorreo();
}

void TfGENEDOCE::EnviarDocumentoSeleccionadoPorCorreoElectronicoClick(TComponent *)
{
    EnviarDocumentoSeleccionado(EnPaginaVinculados());
}

void TfGENEDOCE::EnviarDocumentoSeleccionado(bool Vinculados)
{
    const QString entrada = EntradaSeleccionada(Vinculados);
    if (entrada.isEmpty())
        return;
    ListaSeleccion(Vinculados) = QStringList{entrada};
    EnviarDocumentosPorCorreo();
}

void TfGENEDOCE::pbMailing_EnviarEMailClick(TComponent *)
{
    const bool vinculados = EnPaginaVinculados();
    if (!ListaSeleccion(vinculados).isEmpty()) {
        EnviarDocumentosPorCorreo();
    } else if (!EntradaSeleccionada(vinculados).isEmpty()) {
        EnviarDocumentoSeleccionado(vinculados);
    } else {
        MensajeAviso(vinculados ? QStringLiteral("¡Debe seleccionar algún documento!")
                                : QStringLiteral("¡Debe seleccionar algún documento adjunto!"));
    }
}

void TfGENEDOCE::EnviarDocumentosPorCorreo()
{
    const bool vinculados = EnPaginaVinculados();
    QStringList &lista = ListaSeleccion(vinculados);
    if (lista.isEmpty()) {
        MensajeAviso(vinculados ? QStringLiteral("¡Debe seleccionar algún documento!")
                                : QStringLiteral("¡Debe seleccionar algún documento adjunto!"));
        return;
    }
    if (!ModuloDatos)
        return;
    // Each mailing writes its attachments into a folder of its own.
    TTempJobFolder carpeta(QStringLiteral("Correo"));
    TCorreoDocumentos correo;
    if (vinculados) {
        correo = ComponerCorreoVinculados(lista);
    } else {
        if (!carpeta.IsValid()) {
            MensajeError(carpeta.ErrorString());
            return;
        }
        QStringList archivos;
        try {
            for (const QString &entrada : lista) {
                QString archivo = carpeta.File(NombreArchivoSeguro(TextoEntrada(entrada)));
                if (archivos.contains(archivo)) // two attachments of one title
                    archivo = carpeta.File(NombreArchivoSeguro(ClaveEntrada(entrada) + u'_' + TextoEntrada(entrada)));
                archivos.append(
                    ModuloDatos->GetArchivoEnBLOBTAB(nombreTabla_, claveTabla_, ClaveEntrada(entrada), archivo));
            }
        } catch (const std::exception &e) {
            MensajeError(QString::fromUtf8(e.what()));
            return;
        }
        archivos.removeAll(QString());
        correo = ComponerCorreoAdjuntos(lista, archivos);
    }
    if (!correo.Rechazo.isEmpty()) {
        MensajeAviso(correo.Rechazo);
        return;
    }
    QString direccion = Documentacion().DireccionCorreoRegistro();
    if (direccion.isEmpty())
        direccion = QStringLiteral("Introduzca aquí la dirección de correo del destinatario...");
    const QString configuracion = ModuloDatos->GetCfgCorreoElectronico(SesionAplicacion.CodigoUsuario);
    const bool clienteSMTP = configuracion.contains(QLatin1String("ClienteSMTP=Indy"));
    if (clienteSMTP) {
        MensajePedirTexto(QStringLiteral("Introduzca la dirección de correo electrónica del destinatario:"), direccion);
        if (direccion.trimmed().isEmpty())
            return;
    } else {
        // The desktop's mail program reads the files after this call.
        carpeta.KeepUntilEndOfRun();
    }
    QString error;
    try {
        if (!EnviarEMail(configuracion, direccion, correo.Asunto, correo.Texto, correo.Adjuntos.join(u'|') + u'|',
                         error, {}, {}) &&
            !error.isEmpty())
            MensajeError(error);
    } catch (const Exception &e) {
        MensajeError(e.Message());
    } catch (const std::exception &e) {
        MensajeError(QString::fromUtf8(e.what()));
    }
    lista.clear();
}

void RegistrarDocumentacionElectronica()
{
    RegistrarClaseForm(QStringLiteral("fGENEDOCE"), ClaseForm<TfGENEDOCE>());
    ServiciosMaestro().DocumentacionElectronica = &TratamientoDocumentacionElectronica;
}

} // namespace qvn
