#include "DialogosDocumentos.h"

#include <genew/db/SuiteCOM.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/DesktopOpen.h>

#include <QApplication>
#include <QFileDialog>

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

} // namespace

void RegistrarDialogosDocumentos()
{
    TModuloDatos::TDialogosArchivo &dialogos = TModuloDatos::DialogosArchivo();
    // The export asks itself before replacing a file.
    dialogos.Guardar = [](const QString &Titulo, const QString &Filtro, const QString &Propuesto) {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), Titulo, Propuesto,
                                            FiltrosDialogoArchivo(Filtro).join(QStringLiteral(";;")), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    dialogos.Abrir = [](const QString &Titulo, const QString &Filtro, const QString &Propuesto) {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), Titulo, Propuesto,
                                            FiltrosDialogoArchivo(Filtro).join(QStringLiteral(";;")));
    };
    dialogos.AbrirConAplicacion = [](const QString &Fichero) { return OpenLocalFile(Fichero) == OpenResult::Opened; };
    bcQVNPDFCreator::BuscadorCertificados() = [](const QString &Huella) -> std::optional<TCertificadoDigital> {
        if (!ModuloDatos)
            return std::nullopt;
        return ModuloDatos->AlmacenCertificados().Buscar(Huella);
    };
}

} // namespace qvn
