/*
 * Takes a document from its record tables to a printer, a PDF file or a preview window with page,
 * zoom, print and export controls. The constructor builds the window, hooks the composition to the
 * data module and copies the global settings, so those must be set before it runs.
 * ImprimirDocumento then takes the open tables into the composition and picks the destination. For
 * a preview it renders page bitmaps, draws a ruler to lay under them and shows the window modally;
 * the spin boxes drive what is displayed, and the buttons run the same job again towards the
 * printer or a file.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/impresos/Genelimp.h>

#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/impresos/TablasImpreso.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/printing/ControlImpresion.h>
#include <genew/printing/TablaImpresos.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <platform/os/Paths.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>

#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace qvn {

// This one is read when ImprimirDocumento runs; the four below are copied by the constructor,
// though Imprimir also reads ImpresionDirectaImpreso again. The destructor resets direct printing,
// simulation and watermark, while this flag and FormatoImpreso keep their values for the next
// window.
bool VisualizacionPreviaImpreso = false;
QString FormatoImpreso;
bool ImpresionDirectaImpreso = false;
QString FormularioSimulacionImpreso;
QString MarcaAguaImpreso;

// A replaceable hook. Without a data module it gives an empty text, which the constructor and
// FormShow turn into defaults: ruler drawn, PDF resolution 150, zoom 100.
std::function<QString(const QString &Columna)> ParametroGeneralImpreso = [](const QString &Columna) {
    return ModuloDatos ? ModuloDatos->CampoParamGenerales(Columna) : QString();
};

TSpinEditImpreso::TSpinEditImpreso(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{}

namespace {

TSpeedButton *Boton(TfGENELIMP &F, const QString &Nombre, int X, const QString &Pista, const QString &Texto)
{
    return F.Add<TSpeedButton>(F.Panel1, Nombre, {X, 8, 32, 25}, [&](TSpeedButton &B) {
        B.setToolTip(Pista);
        B.setText(Texto);
    });
}

enum class TZoomVista
{
    PaginaCompleta,
    Real,
    AnchoPagina
};

// The zoom buttons' pictures, drawn in the text's colour: a page whole in its
// frame, a page at its size (1:1), a page stretched to the width.
QPixmap GlifoZoom(TZoomVista Zoom, const QColor &Color)
{
    QPixmap glifo(16, 16);
    glifo.fill(Qt::transparent);
    QPainter pintor(&glifo);
    pintor.setPen(QPen(Color, 1));
    switch (Zoom) {
    case TZoomVista::PaginaCompleta:
        // A one-pixel pen outlines one pixel more than the size given, so this frame covers x 4 to
        // 11 and y 2 to 13 of the 16 × 16 picture.
        pintor.drawRect(4, 2, 7, 11);
        for (const QLine &esquina :
             {QLine(0, 0, 3, 0), QLine(0, 0, 0, 3), QLine(15, 15, 12, 15), QLine(15, 15, 15, 12)})
            pintor.drawLine(esquina);
        break;
    case TZoomVista::Real: {
        QFont letra = pintor.font();
        // The size is set in pixels, not points, so the text fits the picture at any screen
        // resolution.
        letra.setPixelSize(9);
        letra.setBold(true);
        pintor.setFont(letra);
        pintor.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case TZoomVista::AnchoPagina:
        pintor.drawRect(2, 3, 11, 9);
        pintor.drawLine(0, 7, 15, 7);
        for (const QLine &punta : {QLine(0, 7, 2, 5), QLine(0, 7, 2, 9), QLine(15, 7, 13, 5), QLine(15, 7, 13, 9)})
            pintor.drawLine(punta);
        break;
    }
    return glifo;
}

TSpeedButton *BotonZoom(TfGENELIMP &F, const QString &Nombre, int X, const QString &Pista, TZoomVista Zoom)
{
    TSpeedButton *boton = Boton(F, Nombre, X, Pista, {});
    // The picture is painted once, in the palette's text colour at this moment; a later palette
    // change does not repaint it.
    boton->SetGlyph(GlifoZoom(Zoom, boton->palette().color(QPalette::ButtonText)));
    return boton;
}

// The window's labels: bold navy.
void Etiqueta(TfGENELIMP &F, const QString &Nombre, int X, const QString &Texto)
{
    F.Add<TLabel>(F.Panel1, Nombre, {X, 12, -1, -1}, [&](TLabel &L) {
        L.setText(Texto);
        QFont Letra = L.font();
        Letra.setBold(true);
        L.setFont(Letra);
        L.setStyleSheet(QStringLiteral("color: navy"));
    });
}

// The files stored in the company's BLOBTAB for a record, each written into the job's folder.
QList<TTrabajoImpreso::TArchivoAdjunto> ArchivosDocumentoEnBLOBTAB(const QString &Tabla, const QString &Clave,
                                                                   const QString &Carpeta)
{
    QList<TTrabajoImpreso::TArchivoAdjunto> Archivos;
    TQVNDatabase *Base = ModuloDatos ? ModuloDatos->Conexion(ConexionDatabase) : nullptr;
    if (!Base || !Base->Conexion())
        return Archivos;
    try {
        auto Consulta = Base->Conexion()->Prepare(
            QStringLiteral("SELECT IdObjeto FROM BLOBTAB WHERE NombreTabla = ? AND ClaveTabla = ? ORDER BY IdObjeto"));
        Consulta->Bind(0, Tabla);
        Consulta->Bind(1, Clave);
        Consulta->Execute();
        // The identifiers are read to the end first, so the loop below does not call the data
        // module in the middle of stepping this query.
        QStringList Objetos;
        while (Consulta->Next())
            Objetos.append(Consulta->Value(0).toString());
        for (const QString &Objeto : Objetos) {
            const QString Tipo = ModuloDatos->GetTipoObjetoEnBLOBTAB(Tabla, Clave, Objeto);
            // Keeps just letters and digits of the type for the file extension. The number in the
            // name is the count of files so far, which keeps names apart when types repeat: two
            // "PDF" objects become adjunto0.pdf and adjunto1.pdf.
            const QString Extension = Tipo.toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
            const QString Archivo = ModuloDatos->GetArchivoEnBLOBTAB(
                Tabla, Clave, Objeto,
                JoinPath(Carpeta, QStringLiteral("adjunto%1.%2").arg(Archivos.size()).arg(Extension)));
            Archivos.append({Tipo, Archivo});
        }
    } catch (const sql::SqlError &E) {
        MensajeAviso(E.text());
    } catch (const Exception &E) {
        MensajeAviso(E.Message());
    }
    // After an error, which has been shown by then, the list still holds the files fetched before
    // it.
    return Archivos;
}

// Closes and drops a temporary table the caller created; errors are ignored.
void SoltarTemporal(TQVNTable &Tabla)
{
    if (Tabla.TableName().isEmpty())
        return;
    // The destructor calls this, and an exception leaving a destructor would end the program, so
    // standard exceptions stop here. The table is closed before it is deleted.
    try {
        Tabla.Close();
        Tabla.DeleteTable();
    } catch (const std::exception &) {
    }
}

} // namespace

// Conexiones holds a reference to the job's composition, not a copy, so it sees the key fields and
// data that ImprimirDocumento sets later.
TfGENELIMP::TfGENELIMP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENELIMP")), Conexiones(Trabajo.Composicion)
{
    SetCaption(QStringLiteral("-"));
    SetClientSize(787, 551);
    SetKeyPreview(true);
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &P) { P.SetHeight(41); });
    Etiqueta(*this, QStringLiteral("Label1"), 6, QStringLiteral("Página"));
    // The range stays 0 to 0 until ImprimirDocumento knows how many pages there are.
    SpinEditPagina = Add<TSpinEditImpreso>(Panel1, QStringLiteral("SpinEditPagina"), {58, 8, 55, 24},
                                           [](TSpinEditImpreso &S) { S.setRange(0, 0); });
    pbPrimero_Pagina = Boton(*this, QStringLiteral("pbPrimero_Pagina"), 116, "Ir a la primera página", "|<");
    pbUltimo_Pagina = Boton(*this, QStringLiteral("pbUltimo_Pagina"), 150, "Ir a la última página", ">|");
    Etiqueta(*this, QStringLiteral("Label3"), 196, QStringLiteral("Zoom"));
    // This range bounds the zoom whichever way it is set, since QSpinBox clamps what setValue
    // receives: the fit buttons, the wheel and the configured zoom rely on it. A setting of 500
    // shows at 300.
    SpinEditZoom =
        Add<TSpinEditImpreso>(Panel1, QStringLiteral("SpinEditZoom"), {240, 8, 60, 24}, [](TSpinEditImpreso &S) {
            S.setRange(10, 300);
            S.setSingleStep(10);
            S.setValue(100);
        });
    pbAjustar_ZoomToFit = BotonZoom(*this, QStringLiteral("pbAjustar_ZoomToFit"), 304,
                                    "Ajustar el área visual a la página completa", TZoomVista::PaginaCompleta);
    pb_ZoomTo100 = BotonZoom(*this, QStringLiteral("pb_ZoomTo100"), 338, "Visualizar con Zoom=100%", TZoomVista::Real);
    pbAjustar2_ZoomToWidth = BotonZoom(*this, QStringLiteral("pbAjustar2_ZoomToWidth"), 372,
                                       "Ajustar el área visual al ancho de página completo", TZoomVista::AnchoPagina);
    Etiqueta(*this, QStringLiteral("Label2"), 420, QStringLiteral("Imprimir"));
    pbImprimir = Boton(*this, QStringLiteral("pbImprimir"), 486, "Imprimir todo", "Todo");
    pbImprimir2_Pagina = Boton(*this, QStringLiteral("pbImprimir2_Pagina"), 520,
                               "Imprimir solo el Documento Asociado a la página actual", "Pág");
    Etiqueta(*this, QStringLiteral("Label4"), 560, QStringLiteral("Exportar"));
    pbExcel_Exportar = Boton(*this, QStringLiteral("pbExcel_Exportar"), 626,
                             "Exportar los registros base de este impreso a Excel", "XLS");
    pbPDF_Exportar =
        Boton(*this, QStringLiteral("pbPDF_Exportar"), 660, "Exportar los datos del informe a formato PDF", "PDF");
    pbSalir = Add<TButton>(Panel1, QStringLiteral("pbSalir"), {700, 8, 75, 25}, [](TButton &B) {
        B.SetCaption(QStringLiteral("&Salir"));
        B.setDefault(true);
    });

    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    LTemporal = Add<TQVNTable>(QStringLiteral("LTemporal"));
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Temporal);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 41, 787, 510);
    // The scroll box is placed by hand under the 41-pixel Panel1; qMax keeps its height from going
    // negative in a very low window.
    SetOnResize([this](TComponent *) { ScrollBox1->setGeometry(0, 41, width(), qMax(0, height() - 41)); });
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // Wheel events over the page arrive at the viewport, not at the form, so eventFilter has to
    // watch it.
    ScrollBox1->viewport()->installEventFilter(this);
    Image1 = new TImage(this, nullptr);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetStretch(true);
    ScrollBox1->setWidget(Image1);

    SetOnShow([this](TComponent *) { FormShow(); });
    // Connected after the spin boxes have their first range and value, so the setup above triggers
    // no handler.
    QObject::connect(SpinEditPagina, &QSpinBox::valueChanged, this, [this] { SpinEditPaginaChange(); });
    QObject::connect(SpinEditZoom, &QSpinBox::valueChanged, this, [this] { SpinEditZoomChange(); });
    QObject::connect(pbPrimero_Pagina, &QToolButton::clicked, this, [this] { SpinEditPagina->setValue(1); });
    QObject::connect(pbUltimo_Pagina, &QToolButton::clicked, this,
                     [this] { SpinEditPagina->setValue(ContadorPaginas()); });
    QObject::connect(pb_ZoomTo100, &QToolButton::clicked, this, [this] { SpinEditZoom->setValue(100); });
    QObject::connect(pbAjustar_ZoomToFit, &QToolButton::clicked, this, [this] { pbAjustar_ZoomToFitClick(); });
    QObject::connect(pbAjustar2_ZoomToWidth, &QToolButton::clicked, this, [this] { pbAjustar2_ZoomToWidthClick(); });
    QObject::connect(pbImprimir, &QToolButton::clicked, this, [this] { pbImprimirClick(); });
    QObject::connect(pbImprimir2_Pagina, &QToolButton::clicked, this, [this] { pbImprimir2_PaginaClick(); });
    QObject::connect(pbPDF_Exportar, &QToolButton::clicked, this, [this] { pbPDF_ExportarClick(); });
    QObject::connect(pbExcel_Exportar, &QToolButton::clicked, this, [this] { pbExcel_ExportarClick(); });
    QObject::connect(pbSalir, &QPushButton::clicked, this, [this] { Close(); });

    // The data module's shared dialogs; without a data module the default printer is used and nothing is saved.
    PedirImpresora = [](QString &Impresora) {
        if (!ModuloDatos)
            return true;
        TPrintDialog &Dialogo = ModuloDatos->PrintDialog1;
        // Impresora works both ways: an empty name opens the dialog on the default printer, the
        // chosen name comes back in it, and a cancelled dialog leaves it as it was.
        Dialogo.PrinterName = Impresora.isEmpty() ? PrintSystem().DefaultPrinter() : Impresora;
        if (!Dialogo.Execute())
            return false;
        Impresora = Dialogo.PrinterName;
        return true;
    };
    PedirArchivoPDF = [](const QString &Propuesto) {
        if (!ModuloDatos)
            return QString();
        QString Archivo =
            ElegirArchivo(ModuloDatos->SaveDialog1, QStringLiteral("Introducir el Nombre del Fichero PDF"),
                          QStringLiteral("Archivos PDF (*.PDF)|*.PDF"), Propuesto);
        if (Archivo.isEmpty())
            return QString();
        // The extension is appended to the chosen name: one typed in is not doubled.
        if (Archivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            Archivo.chop(4);
        return Archivo;
    };
    FmtVisualizacionPrevia = ParametroGeneralImpreso(QStringLiteral("FmtVisualizacionPrevia"));
    PrevisualizacionSinRegla = ParametroGeneralImpreso(QStringLiteral("PrevisualizacionSinRegla")) == u"SI";
    const int Resolucion = ParametroGeneralImpreso(QStringLiteral("ResolucionImpresosPDF")).toInt();
    // toInt gives 0 for an empty or non-numeric setting, so those fall back to 150 along with zero
    // and negative values.
    Trabajo.ResolucionPDF = Resolucion > 0 ? Resolucion : 150;
    // The formats and the print history of the active company; callers without a data module set their own.
    if (ModuloDatos) {
        Trabajo.Composicion.Servicios.BuscarImpreso = [](const QString &Codigo, TDefinicionImpreso &Definicion) {
            // The data module is looked up again at each call instead of being captured, so the
            // lambda does not depend on the one that existed when the window was built. An SQL
            // error is shown and then counts as a format not found.
            TQVNDatabase *Base = ModuloDatos ? ModuloDatos->Conexion(ConexionDatabase) : nullptr;
            try {
                return Base && Base->Conexion() && LeerImpreso(*Base->Conexion(), Codigo, Definicion);
            } catch (const sql::SqlError &E) {
                MensajeAviso(E.text());
                return false;
            }
        };
        Trabajo.Composicion.Servicios.ControlImpresionOK = [this](const TDefinicionImpreso &Formato,
                                                                  const TTablaImpreso &Cabecera, int Fila) {
            TQVNDatabase *Base = ModuloDatos ? ModuloDatos->Conexion(ConexionDatabase) : nullptr;
            // With no database to consult, the answer is true and the document is not held back.
            if (!Base || !Base->Conexion())
                return true;
            TControlImpresion Control(Base->Conexion(), SesionAplicacion.CodigoUsuario);
            return Control.ControlImpresionOK(GetControlImpresionEfectivo(Formato.TablaControlImpresion), Formato,
                                              Cabecera, Fila, Trabajo.Composicion.CamposClave);
        };
        Trabajo.Composicion.Servicios.RegistroConexion = [this](const QString &Referencia, const TTablaImpreso &Tabla,
                                                                int Fila, TTablaImpreso &Conectado) {
            // Runs on the pool of open tables that ImprimirDocumento releases when it ends, so
            // repeated references in a run reuse them.
            return Conexiones.RegistroConexion(Referencia, Tabla, Fila, Conectado);
        };
        Trabajo.Composicion.Servicios.GrupoAnalisisDelDato = [](const QString &NombreTabla, const QString &Categoria,
                                                                const QString &Clave) {
            return ModuloDatos ? ModuloDatos->GrupoAnalisisDelDato(NombreTabla, Categoria, Clave) : QString();
        };
        // The company's tax regimes decide what its invoices carry when printed or mailed.
        const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
        Trabajo.Composicion.Servicios.TieneTicketBAI = regimenes.TieneTicketBAI == u"SI";
        Trabajo.Composicion.Servicios.TieneSDH = regimenes.TieneSDH == u"SI";
    }
    if (ModuloDatos) {
        Trabajo.ArchivosEnBLOBTAB = ArchivosDocumentoEnBLOBTAB;
        Trabajo.ImprimirDocumentoExt = ImprimirDocumentoExt;
    }
    Trabajo.Composicion.FormatoImpreso = FormatoImpreso;
    Trabajo.Composicion.MarcaAguaImpreso = MarcaAguaImpreso;
    Trabajo.Composicion.ImpresionDirecta = ImpresionDirectaImpreso;
    Trabajo.Composicion.Simulacion = FormularioSimulacionImpreso == QLatin1String("fGENEIMPR");
}

TfGENELIMP::~TfGENELIMP()
{
    // The head table is dropped whenever it has a name, the lines table just while it is open.
    SoltarTemporal(*Temporal);
    if (LTemporal->Active())
        SoltarTemporal(*LTemporal);
    // These globals apply to one window; left set, they would carry over to the next print.
    ImpresionDirectaImpreso = false;
    FormularioSimulacionImpreso.clear();
    MarcaAguaImpreso.clear();
}

int TfGENELIMP::AnchoVisible() const
{
    // The viewport excludes the scroll bars, so a zoom fitted to it measures the area where the
    // page is really seen.
    return ScrollBox1->viewport()->width();
}

int TfGENELIMP::AltoVisible() const
{
    return ScrollBox1->viewport()->height();
}

// Copies the open tables into the composition, then takes the first destination that applies: a
// PDF file, direct printing, or the preview. It returns after the preview is closed, and the
// connected tables are released on whichever way out.
void TfGENELIMP::ImprimirDocumento()
{
    TComposicionImpreso &C = Trabajo.Composicion;
    // The connected tables stay open for the run and the prints asked from the preview.
    const auto CerrarConexiones = OnScopeExit([this] { Conexiones.Liberar(); });
    if (Temporal->Active()) {
        C.Cabecera = TablaImpresoDeDataSet(*Temporal);
        // Key fields already set on the composition win; the table's index fields are a fallback.
        if (C.CamposClave.isEmpty())
            C.CamposClave = Temporal->CamposIndice();
    }
    if (LTemporal->Active()) {
        C.Lineas = TablaImpresoDeDataSet(*LTemporal);
        if (!LTemporal->MasterFields().isEmpty()) {
            C.CamposMaestros = LTemporal->MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // A master field the lines name otherwise is held by the lines' index field in its place.
            const QStringList indice = LTemporal->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            C.CamposDetalle.clear();
            // Detail fields pair with master fields by position. With masters "Serie;Numero" and
            // index "Serie;NumDoc;Linea", lines that have no Numero field give "Serie" and
            // "NumDoc". When the index has no field at that position, the master's name stays.
            for (qsizetype I = 0; I < C.CamposMaestros.size(); ++I)
                C.CamposDetalle << (LTemporal->FindField(C.CamposMaestros[I]) || I >= indice.size()
                                        ? C.CamposMaestros[I]
                                        : indice[I]);
        }
    }
    if (TTrabajoImpreso::EsDestinoPDF(ImpresoraIncondicional)) {
        // The file name is what follows the first four characters of the destination. This path
        // shows neither preview nor printer dialog.
        Trabajo.ImprimirPDF(ImpresoraIncondicional.mid(4));
        return;
    }
    // Plain-text streams and Word models have no preview.
    TDefinicionImpreso Formato;
    const bool SinVista = C.Servicios.BuscarImpreso(C.FormatoImpreso, Formato) &&
                          (Formato.Modo == QLatin1String("ASCII") || Formato.Modo == QLatin1String("MSWord"));
    if (!VisualizacionPreviaImpreso || SinVista) {
        Imprimir(false);
        return;
    }
    // The page bitmaps' 100 % size fills the window's width with an A4 page.
    const int Resolucion = qMax(30, RedondeoBancario(ScrollBox1->width() / 210.0 * 25.4));
    BitMap = Trabajo.Previsualizar(Resolucion);
    // The window keeps its own copy, so the key of page n stays at index n - 1 even when an export
    // composes the run again.
    ListaClavesTemporal = C.ListaClavesTemporal;
    SpinEditPagina->setRange(BitMap.empty() ? 0 : 1, ContadorPaginas());
    SpinEditPagina->setEnabled(!BitMap.empty());
    if (BitMap.empty())
        return;
    DibujarRegla();
    ShowModal();
    // The bitmaps go once the modal window closes; from then on the page and fit handlers find
    // BitMap empty and do nothing.
    BitMap.clear();
    ListaClavesTemporal.clear();
    Fondo = QImage();
}

// Prints the whole run, or just the document that the current preview page belongs to. Returns
// false when the printer dialog is cancelled, before anything in the composition has changed;
// otherwise it returns the job's result.
bool TfGENELIMP::Imprimir(bool ImprimirDocumentoDePaginaActual)
{
    TComposicionImpreso &C = Trabajo.Composicion;
    QString Impresora = ImpresoraIncondicional;
    TDefinicionImpreso Formato;
    if (Impresora.isEmpty() && C.Servicios.BuscarImpreso(C.FormatoImpreso, Formato))
        Impresora = Formato.ImpresoraPorDefecto;
    // The dialog is skipped only for a format with pages printed directly or on a named printer.
    TFormatoImpreso Instrucciones;
    Instrucciones.Cargar(Formato.Instrucciones);
    // "Ninguna" and "Predeterminada" are settings, not printers. For a format with instructions, a
    // real printer name skips the dialog, "Predeterminada" skips it when printing directly, and
    // "Ninguna" or an empty name asks even then.
    const bool Nombrada =
        !Impresora.isEmpty() && Impresora != QLatin1String("Ninguna") && Impresora != QLatin1String("Predeterminada");
    const bool Preguntar = Impresora.isEmpty() || Impresora == QLatin1String("Ninguna") ||
                           !(Instrucciones.TieneInstrucciones() && (ImpresionDirectaImpreso || Nombrada));
    // Cleared so that neither word is passed on as a printer name; the dialog then starts on the
    // default printer.
    if (!Nombrada)
        Impresora.clear();
    if (Preguntar && !PedirImpresora(Impresora))
        return false;
    C.ImprimirDocumentoDePaginaActual = ImprimirDocumentoDePaginaActual;
    // Page 3 takes the key at index 2; value() gives an empty key when the index is out of range
    // instead of failing.
    if (ImprimirDocumentoDePaginaActual)
        C.ClaveSoloDocumento = ListaClavesTemporal.value(SpinEditPagina->value() - 1);
    // While this is set, SpinEditPaginaChange ignores page changes, so the preview is not redrawn
    // during printing.
    FImprimiendo = true;
    const bool Hecho = Trabajo.ImprimirImpresora(Impresora);
    FImprimiendo = false;
    // Switched off again so that a later full print or PDF export is not limited to one document.
    C.ImprimirDocumentoDePaginaActual = false;
    return Hecho;
}

void TfGENELIMP::FormShow()
{
    const QString Descripcion = Trabajo.Composicion.FormatoActual.Descripcion;
    SetCaption(Descripcion.isEmpty() ? QStringLiteral("Previsualización de Impresos")
                                     : QStringLiteral("Previsualización de ") + Descripcion);
    if (!BitMap.empty()) {
        SpinEditPagina->setValue(1);
        // On the first showing, setting the range has already moved the spin box from 0 to 1, so
        // setValue(1) raises no change. The page is drawn explicitly, now with the ruler that
        // DibujarRegla made in between.
        MostrarPagina(1);
    }
    // The zoom is chosen once the window is showing because the fit handlers measure the viewport.
    // If the value equals the current one no change is raised, and the page drawn above stands.
    if (FmtVisualizacionPrevia == QLatin1String("Normal"))
        SpinEditZoom->setValue(100);
    else if (FmtVisualizacionPrevia == QLatin1String("Pagina Completa"))
        pbAjustar_ZoomToFitClick();
    else if (FmtVisualizacionPrevia == QLatin1String("Ancho Ajustado"))
        pbAjustar2_ZoomToWidthClick();
    else {
        bool Ok = false;
        // Other settings are read as a percentage: "75" gives 75, while empty or unknown text
        // gives 100.
        const int Zoom = FmtVisualizacionPrevia.toInt(&Ok);
        SpinEditZoom->setValue(Ok ? Zoom : 100);
    }
}

// Draws a page, counted from 1, over a copy of its bitmap so the ruler never marks the original.
// Numbers out of range are ignored, which lets SpinEditZoomChange call it with no pages loaded.
void TfGENELIMP::MostrarPagina(int Pagina)
{
    if (Pagina < 1 || Pagina > ContadorPaginas())
        return;
    const QImage &Original = BitMap[size_t(Pagina - 1)];
    QImage Copia = Original.convertToFormat(QImage::Format_RGB32);
    if (!Fondo.isNull()) {
        QPainter P(&Copia);
        // A bitwise AND lays the ruler under the print: white FFFFFF with a grey C0C0C0 line gives
        // C0C0C0, black text stays black, and the ruler's white areas change nothing.
        P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        P.drawImage(0, 0, Fondo);
    }
    const double Zoom = SpinEditZoom->value() / 100.0;
    const QSize Tamano(RedondeoBancario(Zoom * Original.width()), RedondeoBancario(Zoom * Original.height()));
    Image1->SetPicture(QPixmap::fromImage(Copia));
    // The picture keeps its full resolution and Image1 stretches it to this size; a fixed size
    // larger than the viewport makes the scroll bars appear.
    Image1->setFixedSize(Tamano);
}

void TfGENELIMP::SpinEditPaginaChange()
{
    // The empty check also protects the clamp below, whose upper bound must not be less than 1.
    if (FImprimiendo || BitMap.empty())
        return;
    MostrarPagina(std::clamp(SpinEditPagina->value(), 1, ContadorPaginas()));
}

void TfGENELIMP::SpinEditZoomChange()
{
    MostrarPagina(SpinEditPagina->value());
}

void TfGENELIMP::pbAjustar_ZoomToFitClick()
{
    if (BitMap.empty())
        return;
    // The smaller ratio wins so both sides fit, and integer division rounds down. A 785 × 1110
    // page in a 770 × 510 viewport gives 98 and 45, so the zoom is 45.
    SpinEditZoom->setValue(
        qMin(AnchoVisible() * 100 / BitMap.front().width(), AltoVisible() * 100 / BitMap.front().height()));
}

void TfGENELIMP::pbAjustar2_ZoomToWidthClick()
{
    if (BitMap.empty())
        return;
    // One percent is given up so the page stays narrower than the viewport even when the division
    // is exact: 770 × 100 / 785 = 98, less 1 is 97, about 761 pixels.
    SpinEditZoom->setValue(AnchoVisible() * 100 / BitMap.front().width() - 1);
}

void TfGENELIMP::pbImprimirClick()
{
    Imprimir(false);
}

void TfGENELIMP::pbImprimir2_PaginaClick()
{
    Imprimir(true);
}

QString TfGENELIMP::NombreArchivoPropuesto() const
{
    QString Nombre = Trabajo.Composicion.FormatoActual.Descripcion;
    if (Nombre.isEmpty())
        return QStringLiteral("Impreso");
    // Replaces characters that would break up a path or look like an extension: "Lista 1/2.v3" is
    // proposed as "Lista 1-2 v3". Nombre is a local copy, so the format's description is
    // untouched.
    return Nombre.replace(QLatin1Char('/'), QLatin1Char('-'))
        .replace(QLatin1Char(':'), QLatin1Char(' '))
        .replace(QLatin1Char('.'), QLatin1Char(' '));
}

void TfGENELIMP::pbPDF_ExportarClick()
{
    const QString Archivo = PedirArchivoPDF(NombreArchivoPropuesto());
    if (Archivo.isEmpty())
        return;
    // The export composes the run again, straight into the PDF writer, which tells its own failures.
    Trabajo.ImprimirPDF(Archivo + QStringLiteral(".pdf"));
}

void TfGENELIMP::pbExcel_ExportarClick()
{
    // Exports the record tables themselves, not the composed pages; without a data module the
    // button does nothing.
    if (ModuloDatos)
        ModuloDatos->ExportarRegistrosAExcel(Temporal, LTemporal, {}, {});
}

void TfGENELIMP::RuedaRaton(bool Arriba, Qt::KeyboardModifiers Teclas)
{
    // Needs Ctrl alone: Ctrl with Shift turns pages. Zoom steps of 10 stop at the spin box's
    // limits.
    if (Teclas == Qt::ControlModifier) {
        SpinEditZoom->setValue(SpinEditZoom->value() + (Arriba ? 10 : -10));
        return;
    }
    // Turning up moves to the next page, down to the previous one. qMax keeps the clamp's bounds
    // in order when there are no pages.
    SpinEditPagina->setValue(std::clamp(SpinEditPagina->value() + (Arriba ? 1 : -1), 1, qMax(1, ContadorPaginas())));
}

bool TfGENELIMP::eventFilter(QObject *Objeto, QEvent *Evento)
{
    if (Objeto == ScrollBox1->viewport() && Evento->type() == QEvent::Wheel) {
        const auto *Rueda = static_cast<QWheelEvent *>(Evento);
        RuedaRaton(Rueda->angleDelta().y() > 0, Rueda->modifiers());
        // Reporting the event as handled keeps the scroll area from also scrolling the page.
        return true;
    }
    return TForm::eventFilter(Objeto, Evento);
}

// Builds the grid that MostrarPagina combines with the pages; a null Fondo means no ruler. It
// needs the rendered pages, since its size and scale come from the first one.
void TfGENELIMP::DibujarRegla()
{
    Fondo = QImage();
    if (PrevisualizacionSinRegla || BitMap.empty())
        return;
    const QImage &Pagina = BitMap.front();
    Fondo = QImage(Pagina.size(), QImage::Format_RGB32);
    Fondo.fill(Qt::white);
    const TComposicionImpreso &C = Trabajo.Composicion;
    const double PorMMX = Pagina.width() / C.Pagina.width();
    const double PorMMY = Pagina.height() / C.Pagina.height();
    // Every 10 units across; down, every 10 units, or every 6 text lines.
    const double UnidadX = C.EsModoTexto ? 2.54 : 1;
    const double UnidadY = C.EsModoTexto ? 25.4 / 6 : 1;
    // In text mode a unit is a tenth of an inch across and a sixth down, so the labels count
    // columns and lines. Ten columns and six lines are both 25.4 mm, which makes the grid cells
    // one-inch squares.
    const int PasoY = C.EsModoTexto ? 6 : 10;
    QPainter P(&Fondo);
    QFont Letra(FamiliaInstalada(QStringLiteral("Arial")));
    Letra.setPixelSize(qMax(6, RedondeoBancario(Pagina.width() / 130.0)));
    P.setFont(Letra);
    for (int D = 0; D * UnidadX <= C.Pagina.width(); D += 10) {
        // Units become millimetres, then pixels. On a 210 mm page 785 pixels wide, mark 10 falls
        // at 37; in text mode it stands at 25.4 mm, pixel 95.
        const int X = RedondeoBancario(D * UnidadX * PorMMX);
        P.setPen(QColor(192, 192, 192));
        P.drawLine(X, 0, X, Fondo.height());
        P.setPen(Qt::gray);
        // drawText places the baseline at the given y, so adding the ascent puts the label inside
        // the page instead of cut off above its top edge.
        P.drawText(X + 1, 1 + P.fontMetrics().ascent(), QString::number(D));
    }
    for (int D = 0; D * UnidadY <= C.Pagina.height(); D += PasoY) {
        const int Y = RedondeoBancario(D * UnidadY * PorMMY);
        P.setPen(QColor(192, 192, 192));
        P.drawLine(0, Y, Fondo.width(), Y);
        P.setPen(Qt::gray);
        P.drawText(1, Y + 1 + P.fontMetrics().ascent(), QString::number(D));
    }
}

} // namespace qvn
