#include <genew/printing/TrabajoImpreso.h>

#include <genew/data/Mensajes.h>

#include <platform/os/TempFolders.h>
#include <platform/os/TextEncoding.h>
#include <platform/report/ArchivosPDF.h>

#include <QGuiApplication>

namespace qvn {

namespace {

const QString kErrorPDF = QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: ");

} // namespace

bool TTrabajoImpreso::EsDestinoPDF(const QString &ImpresoraIncondicional)
{
    return ImpresoraIncondicional.startsWith(QLatin1String("PDF:"));
}

bool TTrabajoImpreso::UnirArchivosPDF(const QStringList &Piezas, const QString &Destino)
{
    QString Error;
    if (UnirPDF(Piezas, Destino, Error))
        return true;
    MensajeAviso(kErrorPDF + Error);
    return false;
}

bool TTrabajoImpreso::ModoSinComposicion(bool Pdf, const QString &Impresora, bool &Hecho)
{
    TDefinicionImpreso Formato;
    if (!Composicion.Servicios.BuscarImpreso(Composicion.FormatoImpreso, Formato))
        return false;
    if (Formato.Modo == QLatin1String("MSWord")) {
        // Word models are filled by an office suite that this installation does not drive.
        MensajeAviso(QStringLiteral("¡Imposible conectar con Word!. (Motivo: los modelos de Word no están "
                                    "disponibles en esta instalación)"));
        Hecho = false;
        return true;
    }
    if (Formato.Modo == QLatin1String("ASCII")) {
        Hecho = !Pdf && EnviarStreamASCII(Impresora);
        return true;
    }
    return false;
}

bool TTrabajoImpreso::ImprimirPDF(const QString &Destino)
{
    bool Hecho = false;
    if (ModoSinComposicion(true, QString(), Hecho))
        return Hecho;
    Composicion.Impresora = false;
    Composicion.AvisarPaginas = false; // no page is kept in memory
    TPdfVectorialWriter Escritor;
    TLienzoPdf Lienzo(Escritor, ResolucionPDF > 0 ? ResolucionPDF : 150);
    FResultado = Composicion.Componer(Lienzo);
    if (FResultado != TComposicionImpreso::TResultado::Compuesto)
        return false;
    TTempJobFolder Carpeta(QStringLiteral("Impresion"));
    if (!Carpeta.IsValid()) {
        MensajeAviso(kErrorPDF + Carpeta.ErrorString());
        return false;
    }
    const QString Pieza = Carpeta.File(QStringLiteral("documento.pdf"));
    try {
        Escritor.SaveToFile(Pieza);
    } catch (const EPdfFileError &E) {
        MensajeAviso(kErrorPDF + QString::fromLocal8Bit(E.what()));
        return false;
    }
    return UnirArchivosPDF(QStringList{Pieza} + PiezasAdicionales, Destino);
}

TPageSetup TTrabajoImpreso::Papel() const
{
    const QString &Formato = Composicion.FormatoActual.Formato;
    const TPrinterOrientation Orientacion = Formato.section(QLatin1Char('-'), 1, 1) == QLatin1String("Apaisado")
                                                ? TPrinterOrientation::poLandscape
                                                : TPrinterOrientation::poPortrait;
    if (Formato.contains(QLatin1String("A4")))
        return TPageSetup::A4(Orientacion);
    if (Formato.contains(QLatin1String("A5")))
        return TPageSetup::A5(Orientacion);
    if (Formato.contains(QLatin1Char('x'))) {
        const QSizeF Tamano = TamanoDeFormato(Formato.section(QLatin1Char('-'), 0, 0));
        return TPageSetup::Custom(Tamano.width(), Tamano.height(), Orientacion);
    }
    return TPageSetup::A4(Orientacion);
}

bool TTrabajoImpreso::EnviarStreamASCII(const QString &Impresora)
{
    const TTablaImpreso &Cabecera = Composicion.Cabecera;
    const int Columna = Cabecera.Columna(QStringLiteral("StreamASCII"));
    QString Texto;
    for (const QVariantList &Fila : Cabecera.Filas) {
        if (Columna < 0)
            break;
        Texto += Fila[Columna].toString();
    }
    QByteArray Bytes;
    QString Ausente;
    if (!TryEncodeWindows1252(Texto, Bytes, Ausente)) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: el carácter \"%1\" no existe en la página "
                                    "de códigos Windows-1252")
                         .arg(Ausente));
        return false;
    }
    const TPrintResult R = PrintSystem().PrintRaw(Impresora, Composicion.FormatoImpreso, Bytes);
    if (!R)
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + R.Error);
    return bool(R);
}

bool TTrabajoImpreso::ImprimirImpresora(const QString &Impresora)
{
    bool Hecho = false;
    if (ModoSinComposicion(false, Impresora, Hecho))
        return Hecho;
    Composicion.Impresora = true;
    Composicion.AvisarPaginas = false;
    auto Titulo = [this] {
        return Composicion.FormatoActual.Descripcion.isEmpty()
                   ? QStringLiteral("Listado de Impreso ") + Composicion.FormatoImpreso
                   : Composicion.FormatoActual.Descripcion;
    };
    // The job begins at the first page, once the format (and so the paper) is loaded.
    TLienzoImpresora Lienzo([&] { return std::make_unique<TPrinterDocument>(Impresora, Papel(), Titulo()); });
    FResultado = Composicion.Componer(Lienzo);
    if (FResultado != TComposicionImpreso::TResultado::Compuesto)
        return false;
    TPrintResult R;
    if (Composicion.EsModoTexto) {
        // A text-mode printer gets the raw lines only; the page job is dropped.
        if (Lienzo.Documento())
            Lienzo.Documento()->Abort();
        R = PrintSystem().PrintRaw(Impresora, Titulo(), Lienzo.BytesCrudos());
    } else if (!Lienzo.Documento()) {
        R.Error = Lienzo.Error();
    } else {
        // Raw codes cannot join a drawn page: they are dropped.
        R = Lienzo.Documento()->EndDoc();
    }
    if (!R && !R.Error.isEmpty())
        MensajeAviso(R.Error);
    return bool(R);
}

std::vector<QImage> TTrabajoImpreso::Previsualizar(int Resolucion)
{
    Composicion.Impresora = false;
    Composicion.AvisarPaginas = true;
    TLienzoBitmap Lienzo(Resolucion);
    FResultado = Composicion.Componer(Lienzo);
    return Lienzo.TomarBitmaps();
}

} // namespace qvn
