/*
 * Runs one print job: it composes the pages through Composicion on a PDF, printer or bitmap
 * surface and carries the result to its destination. ImprimirPDF and ImprimirImpresora first ask
 * SalidaPropia whether the format has an output of its own; if not, ComponerPDF or
 * ComponerEnImpresora composes the pages and a TSalidaWord adds the attached documents. The
 * composing methods set the flags of Composicion before they run it and leave the outcome in
 * FResultado. The per-document run also swaps Composicion.Cabecera for a while, so one object
 * serves one job at a time.
 */
#include <genew/printing/TrabajoImpreso.h>

#include <genew/data/Mensajes.h>
#include <genew/printing/SalidasWord.h>

#include <platform/os/TempFolders.h>
#include <platform/os/TextEncoding.h>
#include <platform/report/ArchivosPDF.h>
#include <platform/rtl/ScopeGuard.h>

#include <QGuiApplication>

#include <algorithm>

namespace qvn {

namespace {

// The print job's title: the format's description, or its code.
QString TituloTrabajo(const TComposicionImpreso &Composicion)
{
    return Composicion.FormatoActual.Descripcion.isEmpty()
               ? QStringLiteral("Listado de Impreso ") + Composicion.FormatoImpreso
               : Composicion.FormatoActual.Descripcion;
}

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

// False means the caller composes the pages itself, with the list of attached documents already in
// Adjuntos when the format was found. True with Hecho false is a request that was handled and
// failed, so the caller must not compose after it. The mode is tested before "Auto", so a "MSWord"
// format with that list still prints its model.
bool TTrabajoImpreso::SalidaPropia(bool Pdf, const QString &Destino, bool &Hecho, QString &Adjuntos)
{
    TDefinicionImpreso Formato;
    if (!Composicion.Servicios.BuscarImpreso ||
        !Composicion.Servicios.BuscarImpreso(Composicion.FormatoImpreso, Formato))
        return false;
    Adjuntos = TFormatoImpreso::ValorTexto(Formato.Instrucciones, QStringLiteral("DocumentosAdjuntos"));
    if (Formato.Modo == QLatin1String("MSWord")) {
        TTempJobFolder Carpeta(QStringLiteral("Impresion"));
        if (!Carpeta.IsValid()) {
            MensajeAviso(kErrorPDF + Carpeta.ErrorString());
            Hecho = false;
            return true;
        }
        TSalidaWord Salida(Carpeta.Path(), Pdf, Destino);
        Hecho = Salida.ImprimirDocumentoModelo(
            TFormatoImpreso::ValorTexto(Formato.Instrucciones, QStringLiteral("DocumentoModelo")),
            Composicion.Cabecera);
        // A model run that stopped at its third row still returned true, so its first two pieces
        // are joined; an empty DocumentoModelo also returned true but left no piece, and ends here
        // as false. The joining has to happen while Carpeta exists.
        if (Pdf)
            Hecho = Hecho && !Salida.Piezas.isEmpty() && UnirArchivosPDF(Salida.Piezas, Destino);
        return true;
    }
    if (Formato.Modo == QLatin1String("ASCII")) {
        Hecho = !Pdf && EnviarStreamASCII(Destino);
        return true;
    }
    if (Adjuntos == QLatin1String("Auto")) {
        Hecho = ImprimirConAdjuntos(Formato, Pdf, Destino);
        return true;
    }
    return false;
}

// Callers tell the two failures apart by FResultado: a composition that did not finish leaves
// another value there and is not warned about here, while a file that could not be written warns
// and leaves it at Compuesto.
bool TTrabajoImpreso::ComponerPDF(const QString &Pieza)
{
    Composicion.Impresora = false;
    Composicion.AvisarPaginas = false; // no page is kept in memory
    TPdfVectorialWriter Escritor;
    TLienzoPdf Lienzo(Escritor, ResolucionPDF > 0 ? ResolucionPDF : 150);
    FResultado = Composicion.ProcesarImpreso(Lienzo);
    if (FResultado != TComposicionImpreso::TResultado::Compuesto)
        return false;
    try {
        Escritor.SaveToFile(Pieza);
    } catch (const EPdfFileError &E) {
        MensajeAviso(kErrorPDF + QString::fromLocal8Bit(E.what()));
        return false;
    }
    return true;
}

bool TTrabajoImpreso::ImprimirPDF(const QString &Destino)
{
    bool Hecho = false;
    QString Adjuntos;
    if (SalidaPropia(true, Destino, Hecho, Adjuntos))
        return Hecho;
    // The composed pages alone are written straight to the target (whole or not at all).
    if (PiezasAdicionales.isEmpty() && Adjuntos.isEmpty())
        return ComponerPDF(Destino);
    TTempJobFolder Carpeta(QStringLiteral("Impresion"));
    if (!Carpeta.IsValid()) {
        MensajeAviso(kErrorPDF + Carpeta.ErrorString());
        return false;
    }
    const QString Pieza = Carpeta.File(QStringLiteral("documento.pdf"));
    if (!ComponerPDF(Pieza))
        return false;
    // The attached Word documents follow the composed pages.
    TSalidaWord Word(Carpeta.Path(), true, QString());
    // The composed piece goes in first, so the target reads composed pages, attached documents,
    // PiezasAdicionales. A missing converter is warned about in the next call, and the other
    // pieces are still joined.
    Word.Piezas.append(Pieza);
    Word.ImprimirDocumentosWord(Adjuntos, Composicion.Cabecera);
    return UnirArchivosPDF(Word.Piezas + PiezasAdicionales, Destino);
}

namespace {

// The header rows of the document of a row: those with its key values (the row alone without a key).
QList<QVariantList> FilasDelDocumento(const TTablaImpreso &Cabecera, int Fila, const QStringList &CamposClave)
{
    // Key fields the header lacks are ignored, and if none is left the row stands alone. With key
    // Numero and rows 7, 8, 7, row 0 gets the first and the third, in table order; the values are
    // compared as text.
    QList<int> Columnas;
    for (const QString &Campo : CamposClave)
        if (const int C = Cabecera.Columna(Campo); C >= 0)
            Columnas.append(C);
    if (Columnas.isEmpty())
        return {Cabecera.Filas[Fila]};
    QList<QVariantList> Filas;
    for (const QVariantList &Otra : Cabecera.Filas)
        if (std::all_of(Columnas.begin(), Columnas.end(),
                        [&](int C) { return Otra[C].toString() == Cabecera.Filas[Fila][C].toString(); }))
            Filas.append(Otra);
    return Filas;
}

bool EsNumerica(TFieldType Tipo)
{
    return Tipo == TFieldType::ftSmallint || Tipo == TFieldType::ftInteger || Tipo == TFieldType::ftWord ||
           Tipo == TFieldType::ftLargeint || Tipo == TFieldType::ftAutoInc || Tipo == TFieldType::ftFloat ||
           Tipo == TFieldType::ftCurrency || Tipo == TFieldType::ftBCD || Tipo == TFieldType::ftFMTBcd;
}

// Whether row A comes before row B ordered by those columns (numbers by value, texts without case).
bool Antes(const TTablaImpreso &Cabecera, const QList<int> &Columnas, int A, int B)
{
    for (const int C : Columnas) {
        const QVariant &X = Cabecera.Filas[A][C];
        const QVariant &Y = Cabecera.Filas[B][C];
        int Orden = 0;
        // By value 9 comes before 10; as text "10" would come before "9".
        if (EsNumerica(Cabecera.Columnas[C].Tipo)) {
            const double DX = X.toDouble(), DY = Y.toDouble();
            Orden = DX < DY ? -1 : (DX > DY ? 1 : 0);
        } else {
            Orden = QString::compare(X.toString(), Y.toString(), Qt::CaseInsensitive);
        }
        if (Orden != 0)
            return Orden < 0;
    }
    // Equal rows must give false both ways: std::stable_sort requires it, and then keeps their
    // table order.
    return false;
}

} // namespace

bool TTrabajoImpreso::ImprimirConAdjuntos(const TDefinicionImpreso &Formato, bool Pdf, const QString &Destino)
{
    // With "FACTURA>Serie;Numero", Tabla is "FACTURA" and Columnas holds the positions of Serie
    // and Numero, which give both the sort order and the record key. An unknown column stops the
    // run before a page goes out.
    const QString Conexion =
        TFormatoImpreso::ValorTexto(Formato.Instrucciones, QStringLiteral("ConexionDocumentosAdjuntos"));
    const QString Tabla = Conexion.section(QLatin1Char('>'), 0, 0).trimmed();
    QList<int> Columnas;
    for (const QString &Campo : Conexion.section(QLatin1Char('>'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int C = Composicion.Cabecera.Columna(Campo.trimmed());
        if (C < 0) {
            MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: la columna \"%1\" de "
                                        "ConexionDocumentosAdjuntos no existe")
                             .arg(Campo.trimmed()));
            return false;
        }
        Columnas.append(C);
    }
    TTempJobFolder Carpeta(QStringLiteral("Impresion"));
    if (!Carpeta.IsValid()) {
        MensajeAviso(kErrorPDF + Carpeta.ErrorString());
        return false;
    }
    // The composition reads its rows from Composicion.Cabecera, which the loop narrows to one
    // document at a time. Todas keeps the full set, and the guard puts it back on the early
    // returns too.
    const TTablaImpreso Todas = Composicion.Cabecera;
    auto Restaurar = OnScopeExit([&] { Composicion.Cabecera = Todas; });
    QList<int> Orden;
    for (int Fila = 0; Fila < Todas.Filas.size(); ++Fila)
        Orden.append(Fila);
    std::stable_sort(Orden.begin(), Orden.end(), [&](int A, int B) { return Antes(Todas, Columnas, A, B); });
    TSalidaWord Salida(Carpeta.Path(), Pdf, Destino);
    for (int Documento = 0; Documento < Orden.size(); ++Documento) {
        const int Fila = Orden[Documento];
        Composicion.Cabecera.Filas = FilasDelDocumento(Todas, Fila, Composicion.CamposClave);
        if (Pdf) {
            const QString Pieza = Carpeta.File(QStringLiteral("documento%1.pdf").arg(Documento));
            // A piece composed but not written has already been warned about: it is left out and
            // the document's stored files still follow. A composition that did not finish ends the
            // whole run.
            if (ComponerPDF(Pieza))
                Salida.Piezas.append(Pieza);
            else if (FResultado != TComposicionImpreso::TResultado::Compuesto)
                return false;
        } else if (!ComponerEnImpresora(Destino)) {
            return false;
        }
        QStringList Clave;
        // The key comes from Todas, because Fila does not index the narrowed Composicion.Cabecera.
        // Values "A" and "15" give the key "A|15".
        for (const int C : Columnas)
            Clave.append(TextoValorImpreso(Todas, Fila, C));
        if (!ArchivosEnBLOBTAB)
            continue;
        for (const TArchivoAdjunto &Adjunto : ArchivosEnBLOBTAB(Tabla, Clave.join(QLatin1Char('|')), Carpeta.Path())) {
            if (Adjunto.Archivo.isEmpty())
                continue;
            if (Pdf)
                Salida.Salida(Adjunto.Archivo, Adjunto.Tipo);
            else
                (ImprimirDocumentoExt ? ImprimirDocumentoExt : ImprimirArchivoEnImpresora)(Adjunto.Archivo, Destino,
                                                                                           Adjunto.Tipo);
        }
    }
    // On a printer, reaching this point is success, even with no rows; for a PDF there must be a
    // piece to join.
    return !Pdf || (!Salida.Piezas.isEmpty() && UnirArchivosPDF(Salida.Piezas, Destino));
}

std::unique_ptr<TPrinterDocument> TTrabajoImpreso::ConfigurarImpresora(const QString &Impresora) const
{
    // "A5-Apaisado" gives landscape A5, and "100x150-Apaisado" a custom landscape page sized from
    // "100x150". A4 wins when both names appear and is the fallback for the rest; without
    // "Apaisado" as the second part the page is portrait.
    const QString &Formato = Composicion.FormatoActual.Formato;
    const TPrinterOrientation Orientacion = Formato.section(QLatin1Char('-'), 1, 1) == QLatin1String("Apaisado")
                                                ? TPrinterOrientation::poLandscape
                                                : TPrinterOrientation::poPortrait;
    TPageSetup Papel = TPageSetup::A4(Orientacion);
    if (Formato.contains(QLatin1String("A5")) && !Formato.contains(QLatin1String("A4"))) {
        Papel = TPageSetup::A5(Orientacion);
    } else if (!Formato.contains(QLatin1String("A4")) && Formato.contains(QLatin1Char('x'))) {
        const QSizeF Tamano = TamanoDeFormato(Formato.section(QLatin1Char('-'), 0, 0));
        Papel = TPageSetup::Custom(Tamano.width(), Tamano.height(), Orientacion);
    }
    return std::make_unique<TPrinterDocument>(Impresora, Papel, TituloTrabajo(Composicion));
}

bool TTrabajoImpreso::EnviarStreamASCII(const QString &Impresora)
{
    const TTablaImpreso &Cabecera = Composicion.Cabecera;
    const int Columna = Cabecera.Columna(QStringLiteral("StreamASCII"));
    QString Texto;
    // The rows' texts are joined with nothing between them: "AB" and "CD" go out as "ABCD", so
    // line ends must be in the data. The whole text is encoded before PrintRaw, so a refused
    // character leaves nothing half printed.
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
    QString Lista;
    if (SalidaPropia(false, Impresora, Hecho, Lista))
        return Hecho;
    if (!ComponerEnImpresora(Impresora))
        return false;
    // The attached Word documents follow on the same printer.
    if (Lista.isEmpty())
        return true;
    TTempJobFolder Carpeta(QStringLiteral("Impresion"));
    if (!Carpeta.IsValid()) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + Carpeta.ErrorString());
        return false;
    }
    // A skipped document does not change the result; false here means the converter is missing,
    // with the composed pages already sent.
    return TSalidaWord(Carpeta.Path(), false, Impresora).ImprimirDocumentosWord(Lista, Composicion.Cabecera);
}

bool TTrabajoImpreso::ComponerEnImpresora(const QString &Impresora)
{
    Composicion.Impresora = true;
    Composicion.AvisarPaginas = false;
    // The job begins at the first page, once the format (and so the paper) is loaded.
    TLienzoImpresora Lienzo([&] { return ConfigurarImpresora(Impresora); });
    FResultado = Composicion.ProcesarImpreso(Lienzo);
    if (FResultado != TComposicionImpreso::TResultado::Compuesto)
        return false;
    TPrintResult R;
    if (Composicion.EsModoTexto) {
        // A text-mode printer gets the raw lines only; the page job is dropped.
        if (Lienzo.Documento())
            Lienzo.Documento()->Abort();
        R = PrintSystem().PrintRaw(Impresora, TituloTrabajo(Composicion), Lienzo.BytesCrudos());
    } else if (!Lienzo.Documento()) {
        // Without a document there is no job to end, so the surface's error becomes the reason
        // shown below.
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
    FResultado = Composicion.ProcesarImpreso(Lienzo);
    // The bitmaps are returned whatever the outcome, so the caller has to look at Resultado() to
    // learn whether the composition finished.
    return Lienzo.TomarBitmaps();
}

} // namespace qvn
