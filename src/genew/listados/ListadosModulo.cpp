/*
 * Carries out the listing services: handing datasets to the programmable designer, printing plain
 * lines, outlines and RTF documents, and looking up whether a row has documents. A table goes to
 * the designer directly, while a query is first described as structure text, copied row by row
 * into a temporary table and listed from there. Two replaceable function objects stand between
 * this code and the designer form. Texts and outlines are both turned into a list of lines and
 * meet in one printing routine; RTF takes its own path through an external converter and a paged
 * HTML layout.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/listados/ListadosModulo.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/listados/Genecpro.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/TempFolders.h>
#include <platform/report/FuentesImpresion.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/ScopeGuard.h>

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

namespace qvn {

// The listings below reach the designer through this object, so replacing it redirects them
// together. The designer instance is asked for at each call, not when the program starts.
std::function<void(TQVNTable *, const QString &, const QString &, const QString &)> ListadoProgramable =
    [](TQVNTable *Tabla, const QString &NombreTablaAlt, const QString &TituloListado, const QString &Opciones) {
        TfGENECPRO::Instancia().ListadoProgramable(Tabla, NombreTablaAlt, TituloListado, Opciones);
    };

// Pressed and enabled are separate: a logical table leaves the button pressed but usable, a copied
// query presses it and locks it.
std::function<void(bool, bool)> ModoTablaLogicaListado = [](bool Pulsado, bool Activo) {
    TSpeedButton *Boton = TfGENECPRO::Instancia().pbDatabase_TablaLogica;
    Boton->SetDown(Pulsado);
    Boton->SetEnabled(Activo);
};

void ListadoProgramableTabla(TDataSet *DataSet)
{
    // Null, or a dataset of neither class, falls through without a message.
    if (auto *Tabla = dynamic_cast<TQVNTable *>(DataSet))
        ListadoProgramable(Tabla, {}, {}, {});
    else if (dynamic_cast<TQVNQuery *>(DataSet))
        ListadoProgramableDataSet(DataSet, {}, {});
}

void ListadoProgramableTablaLogica(TQVNTable *Tabla, const QString &NombreTablaAlt)
{
    ModoTablaLogicaListado(true, true);
    ListadoProgramable(Tabla, NombreTablaAlt, {}, {});
}

QString EstructuraTablaTemporalDataSet(const TDataSet &DataSet)
{
    QStringList Lineas{QStringLiteral("Tabla Temporal")};
    // Each field becomes one line numbered from 1: a third field Nombre of size 30 gives
    // /C/3/Nombre/, then its type name, then /30/.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const TField *F = DataSet.Fields(i);
        Lineas.append(QStringLiteral("/C/%1/%2/%3/%4/")
                          .arg(i + 1)
                          .arg(F->FieldName(), NombreTipoCampo(F->DataType()))
                          .arg(F->Size()));
    }
    return Lineas.join(QStringLiteral("\r\n"));
}

void ListadoProgramableDataSet(TDataSet *DataSet, const QString &NombreTablaAlt, const QString &TituloListado)
{
    if (!DataSet || !DataSet->Active()) {
        MensajeInformacion(QStringLiteral("No hay registros para listar"));
        return;
    }
    // Exactly 1000 rows still pass without a question. An answer other than SI ends here, before a
    // table is created.
    if (DataSet->RecordCount() > 1000) {
        QString Respuesta;
        MensajeConfirmacion(QStringLiteral("El informe tiene más de 1000 registros. ¿Desea continuar?"),
                            QStringLiteral("NO"), Respuesta);
        if (Respuesta != QStringLiteral("SI"))
            return;
    }
    // Owner for the temporary table when there is no data module; declared before it so that it is
    // destroyed after it.
    TComponent Modulo;
    Modulo.SetName(QStringLiteral("ModuloDatos"));
    TQVNTable Temporal(ModuloDatos ? static_cast<TComponent *>(ModuloDatos) : &Modulo);
    Temporal.Mostrar100Percent = true;
    if (!CreacionTablaOK(Temporal, EstructuraTablaTemporalDataSet(*DataSet), SesionAplicacion.CodigoUsuario))
        return;
    // The temporary table goes whatever happens from here on.
    auto Soltar = OnScopeExit([&Temporal] {
        // This may run while another exception unwinds the scope, so an error in closing or
        // deleting must not get out: it would end the program.
        try {
            Temporal.Close();
            Temporal.DeleteTable();
        } catch (const std::exception &) {
        }
    });
    {
        // The copy has its own block so that the dataset's controls are enabled again before the
        // designer opens, and also if the copy throws.
        DataSet->DisableControls();
        auto Controles = OnScopeExit([DataSet] { DataSet->EnableControls(); });
        TTransaccion Transaccion(Temporal.Database());
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            try {
                Temporal.Append();
                TModuloDatos::CopiaCamposCoincidentes(DataSet, &Temporal, {});
                Temporal.Post();
            } catch (const std::exception &) {
                Temporal.Cancel(); // the row is left out alone
            }
        }
        Transaccion.Finalizar();
    }
    TModuloDatos::RefrescarTabla(&Temporal, QStringLiteral("Apertura/Cierre"));
    QString Titulo = TituloListado;
    // Only a TADOQuery gets a default title, built from the table in its SQL; for other datasets
    // the empty title is passed on.
    if (Titulo.isEmpty())
        if (auto *Consulta = dynamic_cast<TADOQuery *>(DataSet))
            Titulo = QStringLiteral("Listado programable de la tabla ") + TablaDeSentencia(Consulta->SQL());
    ModoTablaLogicaListado(true, false);
    // Guards run in reverse order: the button is released first, then the table is closed and
    // deleted. The table lives only in this call, so the designer must have finished with it when
    // ListadoProgramable returns.
    auto Boton = OnScopeExit([] { ModoTablaLogicaListado(false, true); });
    ListadoProgramable(&Temporal, NombreTablaAlt, Titulo, QStringLiteral("CamposOrdenadosOFF"));
}

QStringList LineasImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones)
{
    // Margen=3 gives three empty lines on top and three blanks on both sides of the text;
    // Margen=500 is cut to 200. Without the option, or with a number too large for an int, the
    // margin is 0.
    const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("Margen=(\\d+)")).match(Opciones);
    const int Margen = M.hasMatch() ? std::min(M.captured(1).toInt(), 200) : 0;
    const QString Blancos(Margen, QLatin1Char(' '));
    QStringList Lineas;
    for (int i = 0; i < Margen; ++i)
        Lineas.append(QString());
    Lineas.append(Blancos + Titulo.toUpper() + Blancos);
    Lineas.append(QString());
    // Empty text still gives one line, and text ending in a line break gives a final blank one.
    for (const QString &Linea : Texto.split(QRegularExpression(QStringLiteral("\r?\n"))))
        Lineas.append(Blancos + Linea + Blancos);
    return Lineas;
}

bool ImprimirLineasTexto(const QStringList &Lineas, const QString &Titulo, const QString &Impresora, QString &Error)
{
    // Six lines an inch in a ten-pitch font, between margins of half an inch.
    constexpr int Resolucion = TPrinterDocument::Resolution;
    constexpr int AltoLinea = Resolucion / 6;
    constexpr int Margen = Resolucion / 2;
    TPrinterDocument Documento(Impresora, TPageSetup::A4(), Titulo);
    if (!Documento.BeginDoc()) {
        Error = Documento.ErrorText();
        return false;
    }
    QFont Fuente(FamiliaInstalada(QStringLiteral("Courier New")));
    Fuente.setPointSizeF(10);
    Fuente.setHintingPreference(QFont::PreferNoHinting);
    Documento.Canvas().setFont(Fuente);
    // A page height of 11 inches leaves 10 between the margins, so about 60 lines. The minimum of
    // 1 keeps the modulo below from dividing by zero.
    const int PorPagina = std::max(1, (Documento.PageHeight() - 2 * Margen) / AltoLinea);
    for (int i = 0; i < Lineas.size(); ++i) {
        if (i > 0 && i % PorPagina == 0)
            Documento.NewPage();
        // drawText takes the baseline, so the first line sits one line height below the margin.
        // With 60 lines a page, index 60 opens a new page and returns to that height.
        Documento.Canvas().drawText(Margen, Margen + (i % PorPagina + 1) * AltoLinea, Lineas[i]);
    }
    const TPrintResult Resultado = Documento.EndDoc();
    // Assigned on success too, so callers must go by the returned value.
    Error = Resultado.Error;
    return Resultado.Ok;
}

void ImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones)
{
    QString Error;
    if (!ImprimirLineasTexto(LineasImprimirTexto(Texto, Titulo, Opciones), Titulo, {}, Error))
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
}

void ListarOutline(const std::vector<TElementoEsquema> &Esquema, const QString &Titulo)
{
    TQRPrinterSettings Ajustes;
    // Without a dialog installed, or when it is refused, nothing is printed and no message
    // appears.
    if (!DialogoImpresoraQR || !DialogoImpresoraQR(Ajustes, nullptr))
        return;
    QStringList Lineas{QString(10, QLatin1Char(' ')) + QStringLiteral("LISTADO DE ") + Titulo.toUpper(), QString()};
    // Ten blanks a level: level 3 is indented by 30, a negative level by none, and levels above 50
    // stay at 500.
    for (const TElementoEsquema &E : Esquema)
        Lineas.append(QString(10 * std::clamp(E.Nivel, 0, 50), QLatin1Char(' ')) + E.Texto);
    QString Error;
    if (!ImprimirLineasTexto(Lineas, Titulo, Ajustes.PrinterName, Error))
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + Error);
}

bool ImprimirDocumentoRTF(const QString &FullPathDocumento, const QString &)
{
    TQRPrinterSettings Ajustes;
    // True is returned on every path, a refused dialog included, so the result does not tell
    // whether anything was printed.
    if (!DialogoImpresoraQR || !DialogoImpresoraQR(Ajustes, nullptr))
        return true;
    // unrtf turns the document into HTML; it is started with its arguments, never through a shell.
    QProcess Conversion;
    Conversion.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), QStringLiteral("--quiet"), FullPathDocumento});
    // Blocks the caller for up to 60 seconds. The wait also fails when unrtf could not be started,
    // in which case its error output is empty.
    if (!Conversion.waitForFinished(60000) || Conversion.exitCode() != 0) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") +
                     QString::fromLocal8Bit(Conversion.readAllStandardError()).trimmed());
        return true;
    }
    TPrinterDocument Documento(Ajustes.PrinterName, TPageSetup::A4(), QFileInfo(FullPathDocumento).fileName());
    if (!Documento.BeginDoc())
        return true;
    const int Pulgada = TPrinterDocument::Resolution;
    QTextDocument Texto;
    // The layout must measure with the printer's own device, or fonts sized in points would be
    // laid out for another resolution.
    Texto.documentLayout()->setPaintDevice(Documento.Canvas().device());
    Texto.setHtml(QString::fromUtf8(Conversion.readAllStandardOutput()));
    const QSizeF Pagina(Documento.PageWidth() - 2 * Pulgada, Documento.PageHeight() - 2 * Pulgada);
    Texto.setPageSize(Pagina);
    for (int P = 0; P < Texto.pageCount(); ++P) {
        if (P > 0)
            Documento.NewPage();
        QPainter &Pintor = Documento.Canvas();
        Pintor.save();
        // The document is one tall strip, and page P shows the slice starting at P times the page
        // height. With height 1000 and an inch of 100, page 2 shifts by -1900, so its content at
        // 2000 lands at 100. Save and restore keep the shifts from adding up.
        Pintor.translate(Pulgada, Pulgada - P * Pagina.height());
        Texto.drawContents(&Pintor, QRectF(0, P * Pagina.height(), Pagina.width(), Pagina.height()));
        Pintor.restore();
    }
    const TPrintResult Resultado = Documento.EndDoc();
    if (!Resultado)
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") + Resultado.Error);
    return true;
}

bool TieneDocumentacionElectronica(const QString &Tabla, const QString &Clave)
{
    for (const QString &Origen : {QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")}) {
        const QString Resultado = EjecutarSentenciaSQL(
            QStringLiteral("SELECT TOP 1 NombreTabla FROM ") + Origen + QStringLiteral("   WHERE NombreTabla = ") +
                Entrecomillar(Tabla) + QStringLiteral("    AND ClaveTabla = ") + Entrecomillar(Clave),
            ConexionDatabase);
        // A failed query answers with text starting with "Error." and counts as not found, so the
        // second table is still tried after a failure in the first.
        if (!Resultado.isEmpty() && !Resultado.startsWith(QStringLiteral("Error.")))
            return true;
    }
    return false;
}

} // namespace qvn
