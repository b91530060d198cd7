/*
 * Serves documents in three ways: it extracts text or images from files, hands jobs to an external
 * program, and signs or prints PDF. An external job is an object that owns its files: the public
 * function builds the parameter lines, Ejecutar writes them and runs the program, and the files
 * are removed when the object goes out of scope, so a result has to be read before that. The
 * runner and the print dialog are reached through functions that return a reference to a static,
 * which lets a caller replace them. Failures surface as an exception, a message or a false result,
 * depending on the function.
 */
#include "ServiciosDocumentos.h"

#include "RutinasServicio.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/SuiteCOM.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/TempFolders.h>
#include <platform/os/TextEncoding.h>
#include <platform/report/ImpresionPDF.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/Textos.h>
#include <platform/suite/DocumentoWord.h>
#include <platform/suite/LectorRTF.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextEdit>
#include <cmath>

namespace qvn {

namespace {

QByteArray LeerBytes(const QString &Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede leer el archivo ") + Archivo + QStringLiteral(": ") +
                        f.errorString());
    return f.readAll();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// existing target as it was. Error is assigned only on failure; Ejecutar ignores the result and
// depends on that.
bool GrabarTexto(const QString &Archivo, const QString &Texto, QString &Error)
{
    QSaveFile f(Archivo);
    if (f.open(QIODevice::WriteOnly) && f.write(Texto.toUtf8()) >= 0 && f.commit())
        return true;
    Error = f.errorString();
    return false;
}

// One job of the external document program (see the header).
class TTrabajoExterno
{
public:
    // One GUID names both files of the job, so the .INI and the .VAL are recognisable as a pair.
    TTrabajoExterno() : carpeta_(QStringLiteral("DocumentoExterno")), guid_(NuevoGUID()) {}
    // The body runs before the members are destroyed, so carpeta_ and guid_ can still supply the
    // two paths. Removing a .VAL that was never written does no harm.
    ~TTrabajoExterno()
    {
        QFile::remove(Ini());
        QFile::remove(Val());
    }
    // A copy would share the GUID, and the first of the two to be destroyed would delete the files
    // the other still needs.
    TTrabajoExterno(const TTrabajoExterno &) = delete;
    TTrabajoExterno &operator=(const TTrabajoExterno &) = delete;

    QString Ini() const { return carpeta_.File(guid_ + QStringLiteral(".INI")); }
    QString Val() const { return carpeta_.File(guid_ + QStringLiteral(".VAL")); }

    // Writes the job files and runs the program; false (after the message) when it did not run.
    bool Ejecutar(const QString &Verbo, const QStringList &LineasINI, const QString *Valores)
    {
        // The error text steers the sequence: each step runs only while it is empty, so a folder
        // that could not be made stops both writes. The values go first, so the job file that
        // names them is written only once they exist.
        QString error = carpeta_.IsValid() ? QString() : carpeta_.ErrorString();
        if (error.isEmpty() && Valores)
            GrabarTexto(Val(), TextoDeLineas(LineasDeTexto(*Valores)), error);
        if (error.isEmpty())
            GrabarTexto(Ini(), TextoDeLineas(LineasINI), error);
        if (!error.isEmpty()) {
            ShowMessageServicio(QStringLiteral("Error de Creación del Archivo (.ini). Motivo: ") + error);
            return false;
        }
        // The answer is the runner's own, and it tells whether the program could be started, not
        // whether the job went well.
        return EjecutorDocumentosExternos()(ParametrosAplicacion.DirectorioAplicacion + ProgramaDocumentosExternos,
                                            {Verbo, Ini()});
    }

private:
    TTempJobFolder carpeta_;
    QString guid_;
};

// The path of the .VAL is fixed from construction, so it can go into the job lines before Ejecutar
// has written that file.
void TrabajoValoresWord(const QString &Verbo, const QString &PathDocumento, const QString &Valores)
{
    TTrabajoExterno trabajo;
    trabajo.Ejecutar(
        Verbo,
        {QStringLiteral("PathDocumento=") + PathDocumento, QStringLiteral("PathArchivoValores=") + trabajo.Val()},
        &Valores);
}

// The root and key path of a registry key text, from the INI key when empty.
QPair<QString, QString> ClaveRegistroPDF(const QString &ClaveRegistro)
{
    const QString clave =
        !ClaveRegistro.isEmpty()
            ? ClaveRegistro
            : LeerValorArchivoINI(ParametrosAplicacion.ParametroArchivoINI, QStringLiteral("ClaveRegistroPDFCreator"),
                                  QStringLiteral("HKEY_CURRENT_USER\\Software\\PDFCreator\\Program"));
    // Splits at the first backslash, which stays with the second half: the default gives
    // "HKEY_CURRENT_USER" and "\Software\PDFCreator\Program". A text without a backslash is all
    // root, with an empty key.
    const qsizetype barra = clave.indexOf(u'\\');
    return barra < 0 ? qMakePair(clave, QString()) : qMakePair(clave.left(barra), clave.mid(barra));
}

} // namespace

void TratamientoDocumentacionElectronica(const QString &NombreTabla, const QString &ClaveTabla)
{
    const QString titulo = QStringLiteral("Documentación Electrónica");
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        return;
    // The form is looked up by its registered name, so this unit needs no header of it, and a
    // build that does not register it ends in a message.
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fGENEDOCE"));
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + titulo +
                           QStringLiteral(" no está disponible en esta versión!"));
        return;
    }
    // QPointer turns null by itself when the form is destroyed, so a later call hands
    // LlamarPrograma either a live form or null, never a dangling pointer.
    static QPointer<TForm> instancia;
    TForm *form = instancia;
    LlamarPrograma(clase, form, QStringLiteral("fGENEDOCE"));
    instancia = form;
    if (!form)
        return;
    // Both properties have to be set before MostrarListaDocumentos is invoked, since the call
    // passes no arguments and the form learns the record from them.
    form->WriteProperty(QStringLiteral("NombreTabla"), NombreTablaOriginal(NombreTabla));
    form->WriteProperty(QStringLiteral("ClaveTabla"), ClaveTabla);
    form->InvokeMethod(QStringLiteral("MostrarListaDocumentos"));
}

QString GetTextFromWordDocument(const QString &FullPathDocumento)
{
    TTempJobFolder carpeta(QStringLiteral("TextoWord"));
    if (!carpeta.IsValid())
        throw Exception(carpeta.ErrorString());
    // Asked for before any work is done, so the folder and the .txt in it outlive this local
    // object.
    carpeta.KeepUntilEndOfRun();
    // The suffix is compared without regard to case, so "CARTA.DOC" is converted too. Any other
    // extension goes to the reader as it stands.
    const bool esDoc = QFileInfo(FullPathDocumento).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0;
    const QString documento =
        esDoc ? ConvertirDocumento(FullPathDocumento, QStringLiteral("docx"), carpeta.Path()) : FullPathDocumento;
    const QString texto = TextoDocumentoWord(documento);
    QString error;
    // completeBaseName drops only the last extension: "carta.v2.doc" leaves "carta.v2.txt".
    if (!GrabarTexto(carpeta.File(QFileInfo(FullPathDocumento).completeBaseName() + QStringLiteral(".txt")), texto,
                     error))
        throw Exception(error);
    return texto;
}

QString GetTextFromRTFDocument(const QString &FullPathDocumento)
{
    return TextoRTF(LeerBytes(FullPathDocumento));
}

TMetricasImpresora MetricasImpresoraActual()
{
    // Width and height cover the full sheet, unprintable borders included; the physical margins
    // travel separately so that the rectangle can be shifted by them.
    QPrinter impresora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    const QRect pagina = impresora.pageLayout().fullRectPixels(impresora.resolution());
    return {PixelesPorPulgadaImpresoraX(), PixelesPorPulgadaImpresoraY(), pagina.width(), pagina.height(),
            MargenFisicoImpresoraX(),      MargenFisicoImpresoraY()};
}

std::optional<QRect> RectanguloPaginaRichEdit(const TMetricasImpresora &M, double RTLeftMargin, double RTRightMargin,
                                              double RTTopMargin, double RTBottomMargin, const QString &MeasurementType)
{
    if (MeasurementType.isEmpty())
        return std::nullopt;
    // Dividing by the unit turns a margin into inches before multiplying by the dots per inch:
    // 2.54 cm at 600 dots per inch is 600 dots. Any other non-empty text, even "centimeters",
    // counts as inches.
    const double unidad = MeasurementType == u"Centimeters" ? 2.54 : 1.0;
    // Halves to the even one, as the platform rounds.
    auto puntos = [&](double margen, int ppp) { return int(std::nearbyint(margen / unidad * ppp)); };
    const int izquierda = puntos(RTLeftMargin, M.PuntosPorPulgadaX);
    const int derecha = puntos(RTRightMargin, M.PuntosPorPulgadaX);
    const int arriba = puntos(RTTopMargin, M.PuntosPorPulgadaY);
    const int abajo = puntos(RTBottomMargin, M.PuntosPorPulgadaY);
    QRect rect;
    // Subtracting the physical margin moves the origin from the sheet's corner to the printable
    // area. With 600 dots per inch, a 5100-dot sheet, one-inch side margins and a physical margin
    // of 100, left is 600 - 100 = 500 and right is 5100 - 600 - 100 = 4400. setCoords stores the
    // edges themselves, so right() gives back 4400; building from a width would bring in QRect's
    // off-by-one.
    rect.setCoords(izquierda - M.MargenFisicoX, arriba - M.MargenFisicoY, M.AnchoPagina - derecha - M.MargenFisicoX,
                   M.AltoPagina - abajo - M.MargenFisicoY);
    return rect;
}

bool SetRichEditPageRect(QTextEdit *TheRichEdit, double RTLeftMargin, double RTRightMargin, double RTTopMargin,
                         double RTBottomMargin, const QString &MeasurementType)
{
    // With an empty MeasurementType there is no rectangle, and the control keeps the PageRect it
    // had.
    if (const auto rect = RectanguloPaginaRichEdit(MetricasImpresoraActual(), RTLeftMargin, RTRightMargin, RTTopMargin,
                                                   RTBottomMargin, MeasurementType);
        rect && TheRichEdit)
        TheRichEdit->setProperty("PageRect", *rect);
    return true;
}

void SetStandardMargins(QMargins &Margins)
{
    const int margen = ServiciosFormularios().ScaleValue(3);
    Margins = QMargins(margen, margen, margen, margen);
}

bool LoadFromFile(QStringList *Objeto, const QString &Archivo)
{
    if (!Objeto || Archivo.isEmpty() || !QFileInfo(Archivo).isFile())
        return false;
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        Objeto->clear();
        return false;
    }
    *Objeto = LineasDeTexto(DecodeUtf8OrWindows1252(f.readAll()));
    return true;
}

bool LoadFromFile(QImage *Objeto, const QString &Archivo)
{
    if (!Objeto || Archivo.isEmpty() || !QFileInfo(Archivo).isFile())
        return false;
    // Loaded into a local image first, so the caller's picture is replaced only after a complete
    // load.
    QImage imagen;
    if (!imagen.load(Archivo))
        return false;
    *Objeto = imagen;
    return true;
}

std::function<bool(const QString &Programa, const QStringList &Argumentos)> &EjecutorDocumentosExternos()
{
    // Created on the first call and shared from then on, so a replacement stays in force until
    // another is assigned. The QStringList parameter selects the overload that takes separate
    // arguments, which keeps a path with blanks in one piece.
    static std::function<bool(const QString &, const QStringList &)> ejecutor = [](const QString &Programa,
                                                                                   const QStringList &Argumentos) {
        return EjecutarProcesoOculto(Programa, Argumentos);
    };
    return ejecutor;
}

void ReemplazarValoresDocumentoWord(const QString &PathDocumento, const QString &Valores)
{
    TrabajoValoresWord(QStringLiteral("ReemplazarValoresDocumentoWord"), PathDocumento, Valores);
}

void AbrirDocumentoWord(const QString &PathDocumento, const QString &Valores)
{
    TrabajoValoresWord(QStringLiteral("AbrirDocumentoWord"), PathDocumento, Valores);
}

void ImprimirDocumentoExt(const QString &PathDocumento, const QString &NombreImpresora, const QString &TipoDocumento)
{
    const QString verbo = TipoDocumento == u"DOC"   ? QStringLiteral("ImprimirDocumentoWord")
                          : TipoDocumento == u"PDF" ? QStringLiteral("ImprimirDocumentoPDF")
                                                    : QString();
    TTrabajoExterno trabajo;
    trabajo.Ejecutar(
        verbo, {QStringLiteral("PathDocumento=") + PathDocumento, QStringLiteral("NombreImpresora=") + NombreImpresora},
        nullptr);
}

// The result path given to the program is the job file itself, so the answer takes the place of
// the parameters and disappears with the job. DatosFirma is assigned only on the way to true;
// otherwise it keeps its earlier content.
bool VerificarFirmaElectronica(const QString &PathDocumento, QString &DatosFirma)
{
    TTrabajoExterno trabajo;
    if (!trabajo.Ejecutar(
            QStringLiteral("VerificarFirmaElectronica"),
            {QStringLiteral("PathDocumento=") + PathDocumento, QStringLiteral("PathResultado=") + trabajo.Ini()},
            nullptr))
        return false;
    const QString resultado = DecodeUtf8OrWindows1252(LeerBytes(trabajo.Ini()));
    const QStringList lineas = LineasDeTexto(resultado);
    // The verdict is read from the second line, so the size has to be checked before indexing.
    if (lineas.size() < 2)
        throw Exception(QStringLiteral("El resultado de la verificación de la firma está incompleto."));
    if (lineas[1] == u"Error")
        return false;
    DatosFirma = resultado;
    return true;
}

// Each part is judged by its position: "10,,abc" gives 10, 0, 0, 100, where the blank second part
// takes its default, the word counts 0 and the absent fourth takes 100. An empty text yields the
// four defaults, and parts past the fourth are ignored.
QRect PosicionFirma(const QString &Posicion)
{
    const QStringList partes = Posicion.split(u',');
    const int defectos[] = {20, 0, 100, 100};
    int valores[4];
    for (int i = 0; i < 4; ++i) {
        if (i >= partes.size() || partes[i].trimmed().isEmpty()) {
            valores[i] = defectos[i];
            continue;
        }
        bool ok = false;
        valores[i] = partes[i].trimmed().toInt(&ok);
        if (!ok)
            valores[i] = 0;
    }
    // The constructor from two points keeps both corners as given, so FirmarPDF reads the same
    // four numbers back through left, top, right and bottom.
    return QRect(QPoint(valores[0], valores[1]), QPoint(valores[2], valores[3]));
}

bool FirmarPDF(const QString &PathPDFOrigen, const QString &PathPDFDestino)
{
    const QRect posicion = PosicionFirma(
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("PosicionCertificadoFirma")) : QString());
    QString motivo;
    // An exception is turned into a reason text, so both kinds of failure end in the same warning
    // below; an empty motivo is what counts as success.
    try {
        const QString huella = ModuloDatos ? ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica() : QString();
        bcQVNPDFCreator::Instancia().FirmarPDF(PathPDFOrigen, PathPDFDestino, huella, true, posicion.left(),
                                               posicion.top(), posicion.right(), posicion.bottom(), motivo);
    } catch (const std::exception &e) {
        motivo = QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    }
    if (motivo.isEmpty())
        return true;
    MensajeAviso(QStringLiteral("Se ha producido un error al firmar el archivo PDF. Motivo: ") + motivo);
    return false;
}

bool SetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro)
{
    const auto [raiz, clave] = ClaveRegistroPDF(ClaveRegistro);
    // Each line supplies only the name; the value is looked up by that name in the whole text. A
    // name without a value is skipped, so "A=1" followed by "B=" writes A and leaves whatever is
    // stored under B.
    for (const QString &linea : LineasDeTexto(Opciones)) {
        const QString nombre = linea.section(u'=', 0, 0);
        const QString valor = ValorParametro(nombre, Opciones);
        if (!nombre.isEmpty() && !valor.isEmpty())
            EscribirValorRegistroWindows(raiz, clave, nombre, valor, QStringLiteral("string"));
    }
    return true;
}

QString GetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro)
{
    const auto [raiz, clave] = ClaveRegistroPDF(ClaveRegistro);
    QString resultado;
    // Commas become line breaks so that the line splitter can separate the names: "A,B" comes back
    // as an "A=" line and a "B=" line, in that order.
    for (const QString &nombre : LineasDeTexto(QString(Opciones).replace(u',', CRLF)))
        // A value not written yet reads as empty, without a message.
        resultado += nombre + u'=' +
                     LeerValorRegistroWindows(QStringLiteral("RootKey=") + raiz + QStringLiteral("\r\nClave=") + clave +
                                              QStringLiteral("\r\nNombreValor=") + nombre +
                                              QStringLiteral("\r\nTipo=string\r\nOpciones=Silenciosa")) +
                     CRLF;
    return resultado;
}

std::function<bool(QString &Impresora)> &DialogoImpresoraPDF()
{
    static std::function<bool(QString &)> dialogo = [](QString &Impresora) {
        QPrinter impresora;
        QPrintDialog dialogo(&impresora);
        // Cancelling returns before the assignment, so the caller's printer name is not touched.
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        Impresora = impresora.printerName();
        return true;
    };
    return dialogo;
}

void ImprimirPDF(const QString &NombreArchivo, const QString &NombreImpresora)
{
    // The default printer is the starting value and survives when the given name is unknown. The
    // dialog is shown only when no name was given, and its choice overwrites the default.
    QString impresora = PrintSystem().DefaultPrinter();
    if (!NombreImpresora.isEmpty()) {
        if (PrintSystem().HasPrinter(NombreImpresora))
            impresora = NombreImpresora;
    } else if (!DialogoImpresoraPDF()(impresora)) {
        return;
    }
    ImprimirPaginasPDF(NombreArchivo, impresora);
}

} // namespace qvn
