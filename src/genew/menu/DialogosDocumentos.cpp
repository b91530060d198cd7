#include "DialogosDocumentos.h"

#include <genew/db/SuiteCOM.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/DesktopOpen.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace qvn {

namespace {

// The platform's filter text ("Description|Pattern|...") as the desktop dialog's list.
QStringList FiltrosDialogoArchivo(const QString &Filtro)
{
    const QStringList partes = Filtro.split(u'|');
    QStringList filtros;
    for (qsizetype i = 0; i < partes.size(); i += 2)
        if (!partes[i].isEmpty())
            filtros.append(partes[i]);
    return filtros;
}

// A name proposed without its folder opens in the user's documents, never in
// the working folder that holds the databases.
QString EnDocumentos(const QString &Propuesto)
{
    if (!Propuesto.isEmpty() && !QFileInfo(Propuesto).isRelative())
        return Propuesto;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(Propuesto);
}

} // namespace

void RegistrarDialogosDocumentos()
{
    TModuloDatos::TDialogosArchivo &dialogos = TModuloDatos::DialogosArchivo();
    // The export asks itself before replacing a file.
    dialogos.Guardar = [](const QString &Titulo, const QString &Filtro, const QString &Propuesto) {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), Titulo, EnDocumentos(Propuesto),
                                            FiltrosDialogoArchivo(Filtro).join(QStringLiteral(";;")), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    dialogos.Abrir = [](const QString &Titulo, const QString &Filtro, const QString &Propuesto) {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), Titulo, EnDocumentos(Propuesto),
                                            FiltrosDialogoArchivo(Filtro).join(QStringLiteral(";;")));
    };
    dialogos.AbrirConAplicacion = [](const QString &Fichero) { return OpenLocalFile(Fichero) == OpenResult::Opened; };
    TPrintDialog::Mostrar = [](TPrintDialog &Dialogo) {
        QPrinter impresora;
        if (!Dialogo.PrinterName.isEmpty())
            impresora.setPrinterName(Dialogo.PrinterName);
        impresora.setCopyCount(Dialogo.Copies);
        QPrintDialog dialogo(&impresora, QApplication::activeWindow());
        dialogo.setOption(QAbstractPrintDialog::PrintToFile, Dialogo.OpcionImprimirAArchivo);
        dialogo.setOption(QAbstractPrintDialog::PrintPageRange, Dialogo.OpcionPaginas);
        dialogo.setMinMax(Dialogo.MinPage, Dialogo.MaxPage);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        Dialogo.PrinterName = impresora.printerName();
        Dialogo.Copies = impresora.copyCount();
        Dialogo.PrintToFile = !impresora.outputFileName().isEmpty();
        const bool rango = impresora.printRange() == QPrinter::PageRange;
        Dialogo.FromPage = rango ? impresora.fromPage() : 0;
        Dialogo.ToPage = rango ? impresora.toPage() : 0;
        return true;
    };
    TPrinterSetupDialog::Mostrar = [](TPrinterSetupDialog &Dialogo) {
        QPrinter impresora;
        if (!Dialogo.PrinterName.isEmpty())
            impresora.setPrinterName(Dialogo.PrinterName);
        impresora.setPageOrientation(Dialogo.Apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintDialog dialogo(&impresora, QApplication::activeWindow());
        dialogo.setWindowTitle(QStringLiteral("Configurar Impresora"));
        dialogo.setOptions({});
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        Dialogo.PrinterName = impresora.printerName();
        Dialogo.Apaisado = impresora.pageLayout().orientation() == QPageLayout::Landscape;
        return true;
    };
    TColorDialog::Mostrar = [](TColorDialog &Dialogo) {
        const QColor color = QColorDialog::getColor(Dialogo.Color, QApplication::activeWindow());
        if (color.isValid())
            Dialogo.Color = color;
        return color.isValid();
    };
    TFontDialog::Mostrar = [](TFontDialog &Dialogo) {
        bool aceptada = false;
        const QFont fuente = QFontDialog::getFont(&aceptada, Dialogo.Font, QApplication::activeWindow());
        if (aceptada)
            Dialogo.Font = fuente;
        return aceptada;
    };
    bcQVNPDFCreator::BuscadorCertificados() = [](const QString &Huella) -> std::optional<TCertificadoDigital> {
        if (!ModuloDatos)
            return std::nullopt;
        return ModuloDatos->AlmacenCertificados().Buscar(Huella);
    };
}

} // namespace qvn
