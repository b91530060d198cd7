/*
 * Fills Word documents with the values of header rows and sends them to a printer or into a list
 * of PDF pieces. For a row, TSalidaWord makes a fresh .docx copy, fills its placeholders and hands
 * it to Salida, which prints or converts it; the copy is then deleted while the PDF piece stays.
 * Piezas collects paths, not contents, so the folder given to the constructor must live until the
 * caller has joined them. Convertir and Rellenar turn EDocumentoWordError into a false result.
 */
#include <genew/printing/SalidasWord.h>

#include <genew/data/Mensajes.h>

#include <platform/os/Paths.h>
#include <platform/os/TempFolders.h>
#include <platform/report/ArchivosPDF.h>
#include <platform/report/PrintSystem.h>
#include <platform/suite/DocumentoWord.h>

#include <QFile>
#include <QFileInfo>

namespace qvn {

namespace {

// The document converted to Formato and placed at Destino, written whole or not at all.
bool Convertir(const QString &Origen, const QString &Formato, const QString &Destino, QString &Error)
{
    TTempJobFolder Carpeta(QStringLiteral("Conversion"));
    if (!Carpeta.IsValid()) {
        Error = Carpeta.ErrorString();
        return false;
    }
    try {
        const QString Convertido = ConvertirDocumento(Origen, Formato, Carpeta.Path());
        // QFile::rename and QFile::copy refuse to overwrite, so the old target has to go first,
        // and it goes only once the new file exists. A copy that breaks off is removed again on
        // the way to the error.
        QFile::remove(Destino);
        if (QFile::rename(Convertido, Destino) || QFile::copy(Convertido, Destino))
            return true;
        QFile::remove(Destino);
        Error = QStringLiteral("No se puede escribir el archivo ") + Destino;
    } catch (const EDocumentoWordError &E) {
        Error = E.Message();
    }
    return false;
}

bool EsImpresoraPredeterminada(const QString &Impresora)
{
    return Impresora.isEmpty() || Impresora == QLatin1String("Ninguna") || Impresora == QLatin1String("Predeterminada");
}

} // namespace

bool MSWordAPDF(const QString &PathArchivoOrigenWord, const QString &PathArchivoDestinoPDF, QString &msgError)
{
    msgError.clear();
    return Convertir(PathArchivoOrigenWord, QStringLiteral("pdf"), PathArchivoDestinoPDF, msgError);
}

bool MergeListaArchivosPDF(const QString &PathsArchivosPDF, const QString &pathArchivoDestino, QString &msgError)
{
    msgError.clear();
    // A comma ends a path, so no path may contain one. Empty entries drop out: "a.pdf,,b.pdf"
    // joins two files.
    const QStringList Piezas = PathsArchivosPDF.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (Piezas.isEmpty()) {
        msgError = QStringLiteral("No hay archivos PDF que unir.");
        return false;
    }
    return UnirPDF(Piezas, pathArchivoDestino, msgError);
}

QList<QPair<QString, QString>> ValoresPlaceholders(const TTablaImpreso &Cabecera, int Fila, int Limite)
{
    QList<QPair<QString, QString>> Valores;
    for (int C = 0; C < Cabecera.Columnas.size(); ++C) {
        // The line breaks shrink before the cut, so a break counts as one character: with Limite
        // 5, "abc" + CR LF + "de" becomes "abc" + CR + "d".
        QString Valor = TextoValorImpreso(Cabecera, Fila, C).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        if (Limite > 0)
            Valor.truncate(Limite);
        Valores.append({Cabecera.Columnas[C].Nombre, Valor});
    }
    return Valores;
}

// With "A7" in column Codigo, "docs\Camp=Codigo.docx" gives "docs\" passed through PortablePath,
// then "A7", then ".docx". The column's name ends at the first dot after the mark; without a dot
// the whole rest is the name and no extension is added.
QString ArchivoDocumentoAdjunto(const QString &Item, const TTablaImpreso &Cabecera, int Fila)
{
    const QString Marca = QStringLiteral("Camp=");
    const qsizetype Posicion = Item.indexOf(Marca);
    if (Posicion < 0)
        return PortablePath(Item.trimmed());
    const QString Resto = Item.mid(Posicion + Marca.size()).trimmed();
    const qsizetype Punto = Resto.indexOf(QLatin1Char('.'));
    const int Columna = Cabecera.Columna(Punto < 0 ? Resto : Resto.left(Punto));
    if (Columna < 0)
        return {};
    const QString Valor = TextoValorImpreso(Cabecera, Fila, Columna);
    // A value of the document names a file of the prefix's folder, never another folder.
    if (Valor.isEmpty() || Valor.contains(QLatin1Char('/')) || Valor.contains(QLatin1Char('\\')))
        return {};
    return PortablePath(Item.left(Posicion).trimmed()) + Valor + (Punto < 0 ? QString() : Resto.mid(Punto));
}

void ImprimirArchivoEnImpresora(const QString &Archivo, const QString &Impresora, const QString &Tipo)
{
    const QString TipoMayusculas = Tipo.toUpper();
    if (TipoMayusculas != QLatin1String("PDF") && TipoMayusculas != QLatin1String("DOC"))
        return;
    // Declared out here so that the converted PDF still exists when PrintFile runs at the end.
    TTempJobFolder Carpeta(QStringLiteral("Impresion"));
    QString Pdf = Archivo;
    QString Error;
    if (TipoMayusculas == QLatin1String("DOC")) {
        Pdf = Carpeta.File(QStringLiteral("documento.pdf"));
        if (!Carpeta.IsValid() || !MSWordAPDF(Archivo, Pdf, Error)) {
            MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") +
                         (Error.isEmpty() ? Carpeta.ErrorString() : Error));
            return;
        }
    }
    const TPrintResult R =
        PrintSystem().PrintFile(EsImpresoraPredeterminada(Impresora) ? QString() : Impresora,
                                QFileInfo(Archivo).fileName(), Pdf, TPageSetup::A4(TPrinterOrientation::poPortrait));
    if (!R)
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + R.Error);
}

TSalidaWord::TSalidaWord(const QString &Carpeta, bool Pdf, const QString &Impresora)
    : FCarpeta(Carpeta), FPdf(Pdf), FImpresora(Impresora)
{}

// One counter serves both prefixes: two rows in PDF mode give copia0.docx, word1.pdf, copia2.docx,
// word3.pdf. A repeated name would make QFile::copy fail or replace a piece still waiting to be
// joined.
QString TSalidaWord::NuevoNombre(const QString &Prefijo, const QString &Extension)
{
    return JoinPath(FCarpeta, Prefijo + QString::number(FNumero++) + u'.' + Extension);
}

bool TSalidaWord::Conectar() const
{
    if (!ConversorDocumentos().isEmpty())
        return true;
    MensajeAviso(QStringLiteral("¡Imposible conectar con Word!. (Motivo: el conversor de documentos no está "
                                "instalado)"));
    return false;
}

// A .doc is converted first, since the filling rewrites .docx; other files are copied as they are
// under a .docx name. An empty result tells the caller of a failure, without the reason.
QString TSalidaWord::CopiaDeTrabajo(const QString &Documento)
{
    const QString Origen = PortablePath(Documento);
    const QString Copia = NuevoNombre(QStringLiteral("copia"), QStringLiteral("docx"));
    if (QFileInfo(Origen).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0) {
        QString Error;
        return Convertir(Origen, QStringLiteral("docx"), Copia, Error) ? Copia : QString();
    }
    return QFile::copy(Origen, Copia) ? Copia : QString();
}

bool TSalidaWord::Rellenar(const QString &Copia, const TTablaImpreso &Cabecera, int Fila, int Limite)
{
    try {
        RellenarDocumentoWord(Copia, ValoresPlaceholders(Cabecera, Fila, Limite));
        return true;
    } catch (const EDocumentoWordError &) {
        return false;
    }
}

// When printing, the file goes out at once. Otherwise a "PDF" is listed by its own path and must
// stay there until the joining, while a "DOC" becomes a new piece, so its source may be deleted
// after the call. Other types add nothing.
void TSalidaWord::Salida(const QString &Archivo, const QString &Tipo)
{
    if (!FPdf) {
        ImprimirArchivoEnImpresora(Archivo, FImpresora, Tipo);
        return;
    }
    if (Tipo.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
        Piezas.append(Archivo);
    } else if (Tipo.compare(QLatin1String("DOC"), Qt::CaseInsensitive) == 0) {
        const QString Pieza = NuevoNombre(QStringLiteral("word"), QStringLiteral("pdf"));
        QString Error;
        if (MSWordAPDF(Archivo, Pieza, Error))
            Piezas.append(Pieza);
        else
            MensajeAviso(kErrorPDF + Error);
    }
}

bool TSalidaWord::ImprimirDocumentoModelo(const QString &Modelo, const TTablaImpreso &Cabecera)
{
    if (Modelo.isEmpty())
        return true;
    if (!Conectar())
        return false;
    for (int Fila = 0; Fila < Cabecera.Filas.size(); ++Fila) {
        const QString Copia = CopiaDeTrabajo(Modelo);
        if (Copia.isEmpty() || !Rellenar(Copia, Cabecera, Fila, 0)) {
            // The run stops here; saying so keeps a short run from passing for a whole one.
            QFile::remove(Copia);
            MensajeAviso(QStringLiteral("No se puede abrir el documento modelo ") + Modelo);
            // A failure at row 0 means nothing was handed on, so false; at row 2, two documents
            // have already gone to Salida and the result is true.
            return Fila > 0;
        }
        Salida(Copia, QStringLiteral("DOC"));
        QFile::remove(Copia);
    }
    return true;
}

bool TSalidaWord::ImprimirDocumentosWord(const QString &Lista, const TTablaImpreso &Cabecera)
{
    if (Lista.isEmpty() || Lista == QLatin1String("Auto"))
        return true;
    if (!Conectar())
        return false;
    const QStringList Items = Lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Two rows with "a.docx,b.docx" come out as a, b for the first row, then a, b for the second.
    // Each time the copy starts from the original, because filling replaces the placeholders.
    for (int Fila = 0; Fila < Cabecera.Filas.size(); ++Fila)
        for (const QString &Item : Items) {
            const QString Archivo = ArchivoDocumentoAdjunto(Item, Cabecera, Fila);
            if (Archivo.isEmpty())
                continue;
            const QString Copia = CopiaDeTrabajo(Archivo);
            if (!Copia.isEmpty() && Rellenar(Copia, Cabecera, Fila, 255))
                Salida(Copia, QStringLiteral("DOC"));
            QFile::remove(Copia);
        }
    return true;
}

} // namespace qvn
