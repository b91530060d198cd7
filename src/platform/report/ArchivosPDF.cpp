/*
 * Joins PDF files with qpdf and counts their pages, turning the library's exceptions into return
 * values. UnirPDF builds the complete result in memory and closes its sources before it opens the
 * target, so a piece that fails leaves the target alone, and the target may itself be one of the
 * pieces.
 */
#include <platform/report/ArchivosPDF.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <list>

namespace qvn {

namespace {

QByteArray Ruta(const QString &Archivo)
{
    return QFile::encodeName(Archivo);
}

} // namespace

bool UnirPDF(const QStringList &Piezas, const QString &Destino, QString &Error)
{
    if (Piezas.isEmpty()) {
        Error = QStringLiteral("No hay ningún documento que unir");
        return false;
    }
    try {
        QByteArray Resultado;
        if (Piezas.size() == 1) {
            QFile Pieza(Piezas.first());
            if (!Pieza.open(QIODevice::ReadOnly)) {
                Error = Piezas.first() + QStringLiteral(": ") + Pieza.errorString();
                return false;
            }
            // A single piece is copied byte for byte without going through qpdf, so its content is
            // not checked here.
            Resultado = Pieza.readAll();
        } else {
            // Every source stays open until the merged file is written.
            std::list<QPDF> Fuentes;
            QPDF Union;
            Union.emptyPDF();
            QPDFPageDocumentHelper Paginas(Union);
            for (const QString &Pieza : Piezas) {
                // A std::list does not move its elements as it grows, so the sources of pages
                // already added stay where they are.
                Fuentes.emplace_back();
                Fuentes.back().processFile(Ruta(Pieza).constData());
                // false appends the page after the last one, which keeps the order of Piezas and
                // of the pages within each.
                for (QPDFPageObjectHelper &Pagina : QPDFPageDocumentHelper(Fuentes.back()).getAllPages())
                    Paginas.addPage(Pagina, false);
            }
            QPDFWriter Escritor(Union);
            Escritor.setOutputMemory();
            Escritor.write();
            std::shared_ptr<Buffer> Memoria = Escritor.getBufferSharedPointer();
            // The bytes are copied, because the buffer is released at the end of this block.
            Resultado = QByteArray(reinterpret_cast<const char *>(Memoria->getBuffer()), qsizetype(Memoria->getSize()));
        }
        QSaveFile Salida(Destino);
        // The target is replaced only by commit; on any earlier failure the temporary file is
        // discarded.
        if (!Salida.open(QIODevice::WriteOnly) || Salida.write(Resultado) != Resultado.size() || !Salida.commit()) {
            Error = Destino + QStringLiteral(": ") + Salida.errorString();
            return false;
        }
        return true;
    } catch (const std::exception &E) {
        Error = QString::fromLocal8Bit(E.what());
        return false;
    }
}

int PaginasPDF(const QString &Archivo)
{
    try {
        QPDF Documento;
        Documento.processFile(Ruta(Archivo).constData());
        return int(QPDFPageDocumentHelper(Documento).getAllPages().size());
    } catch (const std::exception &) {
        return -1;
    }
}

} // namespace qvn
