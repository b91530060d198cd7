/*
 * Prints or exports a report that the caller has already built, and reads the general parameters
 * that steer this. The two dialogs are replaceable function objects, so printing can run without a
 * window. Printing chooses the printer first and then sends the pages; exporting prepares the
 * folder and the shared restrictions flag and then generates the report anew.
 */
#include <genew/listados/ServiciosQR.h>

#include <genew/data/Mensajes.h>
#include <genew/listados/DialogoImpresora.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/VentanaProgreso.h>
#include <genew/servicios/ServiciosPresentacion.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qvn {

QString ParametroGeneralListados(const QString &Columna, const QString &Defecto)
{
    // An empty column counts as missing and gives Defecto too.
    const QString Valor = ModuloDatos ? ModuloDatos->CampoParamGenerales(Columna) : QString();
    return Valor.isEmpty() ? Defecto : Valor;
}

std::function<bool(TQRPrinterSettings &Ajustes, TPrinterOrientation *Orientacion)> DialogoImpresoraQR =
    &MostrarDialogoImpresora;

std::function<QString(const QString &Propuesto, const QString &Filtro, int &Entrada)> PedirArchivoGuardar =
    [](const QString &Propuesto, const QString &Filtro, int &Entrada) {
        // "Texto|*.EXT|Texto|*.EXT" in the dialog's own form.
        const QStringList Partes = Filtro.split(QLatin1Char('|'));
        // The even parts are the texts: "A|*.X|B|*.Y" gives A and B. A last part without its pair
        // is dropped.
        QStringList Filtros;
        for (int i = 0; i + 1 < Partes.size(); i += 2)
            Filtros.append(Partes[i]);
        // Entrada counts from 1, so 2 picks B; an entry out of range proposes no filter.
        QString Elegido = Filtros.value(Entrada - 1);
        QString Archivo =
            QFileDialog::getSaveFileName(nullptr, {}, Propuesto, Filtros.join(QStringLiteral(";;")), &Elegido);
        // A filter that is not in the list gives -1 + 1 = 0.
        Entrada = int(Filtros.indexOf(Elegido)) + 1;
        return Archivo;
    };

bool ImprimirQR(TQuickRep &QuickRep, const QString &ImpresoraPorDefecto)
{
    TQRPrinterSettings &Ajustes = QuickRep.PrinterSettings();
    // With no printer named, a missing SolicitarDialogoImpresora reads as empty, which is not
    // "NO", so the dialog is shown.
    if (!ImpresoraPorDefecto.isEmpty()) {
        QString Elegida;
        // The match is case-sensitive and the first printer in the system's order wins. No match
        // returns false without a message.
        for (const TPrinterInfo &Info : PrintSystem().Printers())
            if (Info.Name.contains(ImpresoraPorDefecto)) {
                Elegida = Info.Name;
                break;
            }
        if (Elegida.isEmpty())
            return false;
        Ajustes.PrinterName = Elegida;
    } else if (ParametroGeneralListados(QStringLiteral("SolicitarDialogoImpresora")) != QStringLiteral("NO") &&
               !(DialogoImpresoraQR && DialogoImpresoraQR(Ajustes, &QuickRep.Page().Orientation)))
        return false;
    const TPrintResult Resultado = QuickRep.Print();
    // A failure that brings no error text is reported through the return value alone.
    if (!Resultado && !Resultado.Error.isEmpty())
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + Resultado.Error);
    return Resultado.Ok;
}

bool ExportarQR(TQuickRep &QuickRep, const QString &NombreArchivo)
{
    // mkpath also succeeds when the folder already exists.
    const QString Carpeta = QFileInfo(NombreArchivo).absolutePath();
    if (!QDir().mkpath(Carpeta)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible crear la carpeta ") + Carpeta + QStringLiteral("!"));
        return false;
    }
    TVentanaProgreso progreso(QStringLiteral("Exportación de Informe"), QStringLiteral("Generando PDF..."));
    CabeceraListado.ImprimirRestriccionesListado = true;
    QString Error;
    // Generated again, so the restrictions print on the first page of the
    // file; each page goes to the file as it is made.
    if (!QuickRep.GenerateToPDF(NombreArchivo, Error)) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el informe! Motivo: ") + Error);
        return false;
    }
    return true;
}

} // namespace qvn
