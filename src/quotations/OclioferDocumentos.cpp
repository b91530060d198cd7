// The quotation form's document commands: a new quotation copied or revised
// from the current one, the document listing opened on it, the quotation
// mailed as its PDF or exported to a spreadsheet, the quotations query on the chain of its revisions, its
// attached Word document created, revised or deleted, the documents of its lines' routes listed,
// and headings for the observations of the documents made from it.
#include "DocumentoOferta.h"
#include "ExcelOferta.h"
#include "Oclimodu.h"
#include "Ocliofer.h"
#include "RevisionOferta.h"
#include "RutasAuxiliares.h"

#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/db/SuiteCOM.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/RevisionDocumentoWord.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoWordAdjunto.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QFileInfo>

namespace qvn {

// Builds the document buttons of the quotation form and carries out their commands on the
// quotation current in Table1. Most commands check that there is a record and then hand its number
// to the data module, a registered listing or a document builder. Duplicating is the longest: it
// gathers the user's answers first, then copies and sets up the new quotation inside one
// transaction, and finally moves the form to it. The route listing is opened through
// ListadoRutasDocumentos, which takes plain ranges and so does not depend on the current line.
void TfOCLIOFER::CrearBarraDocumento()
{
    pbDuplicar = BotonAccion("pbDuplicar", "Duplicar", "Duplicar la oferta actual en otra nueva", 72,
                             &TfOCLIOFER::pbDuplicarClick);
    pbImprimir =
        BotonAccion("pbImprimir", "Imprimir", "Imprimir el documento de la Oferta", 72, &TfOCLIOFER::pbImprimirClick);
    BotonCorreo(&TfOCLIOFER::pbMailing_EnviarEMailClick);
    pbVer_HistorialRevisionesOferta =
        BotonAccion("pbVer_HistorialRevisionesOferta", "Revisiones", "Ver el historial de revisiones de la oferta", 80,
                    &TfOCLIOFER::pbVer_HistorialRevisionesOfertaClick);
    pbWord_RevisarDocumento = BotonAccion("pbWord_RevisarDocumento", "Word", "Crear/Revisar documento Word adjunto", 52,
                                          &TfOCLIOFER::pbWord_RevisarDocumentoClick);
    pbBorrar_DocumentoWord =
        BotonAccion("pbBorrar_DocumentoWord", "Eliminar Word", "Eliminar el documento Word adjunto", 96,
                    &TfOCLIOFER::pbBorrar_DocumentoWordClick);
    pbImprimir2_DocumentosRutasAuxiliares =
        BotonAccion("pbImprimir2_DocumentosRutasAuxiliares", "Rutas Auxiliares",
                    "Emitir los documentos de las Rutas Auxiliares de Documento de la Oferta (o Línea)", 110,
                    &TfOCLIOFER::pbImprimir2_DocumentosRutasAuxiliaresClick);
    pbExcel_Exportar =
        BotonAccion("pbExcel_Exportar", "Excel", "Exportar a Excel", 56, &TfOCLIOFER::pbExcel_ExportarClick);
    pbMaximizar =
        BotonAccion("pbMaximizar", "Maximizar", "Maximizar/Restaurar la ventana", 80, &TfOCLIOFER::pbMaximizarClick);
    pbMaximizar->setCheckable(true);
    // The quotation's actions never take the focus from the header or the lines.
    for (TSpeedButton *b :
         {pbDuplicar, pbImprimir, pbMailing_EnviarEMail, pbVer_HistorialRevisionesOferta, pbWord_RevisarDocumento,
          pbBorrar_DocumentoWord, pbImprimir2_DocumentosRutasAuxiliares, pbExcel_Exportar, pbMaximizar})
        b->setFocusPolicy(Qt::NoFocus);

    PopupMenuObservaciones = MenuEncabezadosObservaciones(
        {QStringLiteral("InsertarObservacionesDeOferta"), QStringLiteral("InsertarObservacionesDePedido"),
         QStringLiteral("InsertarObservacionesDeAlbaran"), QStringLiteral("InsertarObservacionesDeFactura"),
         QStringLiteral("InsertarObservacionesDeListaEmpaque"),
         QStringLiteral("InsertarObservacionesDeTalonTransporte")});
}

// Works in two stages: questions, then writing. Giving up at the date or the series, or entering
// an invalid number, returns before the transaction is opened, so there is nothing to undo.
void TfOCLIOFER::pbDuplicarClick(TComponent *)
{
    // Both tables must be in browse, since they are handed to the copy as they stand and a header
    // or line still being edited would not yet be stored.
    if (Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse || Table2->State() != TDataSetState::dsBrowse ||
        !ModuloDatos || !MDOfertas)
        return;
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QLatin1String(Nombre)); };
    TNuevaOferta nueva;
    // The source number is taken now because a successful copy leaves the key field showing the
    // new quotation's number, which is read from the same field further down.
    nueva.NumeroFuente = CampoClave()->AsInteger();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿La nueva oferta es una revisión de la oferta actual?"), QStringLiteral("NO"),
                        respuesta);
    nueva.Revision = respuesta == u"SI";
    nueva.Origen = OrigenNuevaOferta(nueva.Revision, nueva.NumeroFuente, campo("NumeroOfertaOrigen")->AsInteger());

    QString fecha = DateToStr(TDateTime::FromQDate(Clock::Today()));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha de la nueva oferta: "), fecha);
    // Only the text before the first space is kept, which drops a time typed after the date. An
    // empty or invalid date gives up the copy.
    fecha = fecha.trimmed().section(u' ', 0, 0);
    if (fecha.isEmpty() || !EsFechaValida(fecha, QStringLiteral("Fecha")))
        return;
    nueva.Fecha = TextoAFechaHora(fecha).ToQDateTime().date();
    // Payment method and carriage percentages start as the source's; a series chosen below may
    // replace them.
    nueva.CodigoFPago = campo("CodigoFPago")->Value();
    nueva.PorcentajeIVAPortes = campo("PorcentajeIVAPortes")->AsCurrency();
    nueva.PorcentajeRgoPortes = campo("PorcentajeRgoPortes")->AsCurrency();

    // Stays at -1 when the Series parameter is not "SI", and is passed like that when the next
    // number is asked for.
    int serie = -1;
    if (MDOfertas->Parametro(QStringLiteral("Series")) == u"SI") {
        // Asked until a series that exists is given; an empty answer gives up.
        for (;;) {
            QString codigo = bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE")).toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), codigo);
            if (codigo.trimmed().isEmpty())
                return;
            // The series is looked up by number. Text that is not a number converts to 0, so it is
            // accepted only if a series 0 exists.
            const QVariantMap datos = bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE "
                                                              "WHERE Codigo = ?"),
                                               {codigo.trimmed().toInt()});
            if (datos.isEmpty()) {
                MensajeAviso(QStringLiteral("No existe la Serie. Repita por favor."));
                continue;
            }
            serie = datos.value(QStringLiteral("Codigo")).toInt();
            // A series without a payment method, null or 0, keeps the source's.
            if (datos.value(QStringLiteral("FormaPago")).toInt() != 0)
                nueva.CodigoFPago = datos.value(QStringLiteral("FormaPago"));
            const QString modalidad = datos.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
            // A blank mode or "S/Cuenta" leaves the percentages copied from the source. Any other
            // mode has both worked out for this customer, so they change together.
            if (!modalidad.isEmpty() && modalidad != u"S/Cuenta" && MDAlmacen) {
                const int cliente = campo("CodigoCliente")->AsInteger();
                nueva.PorcentajeIVAPortes = MDAlmacen->PorcentajeIVAPortes(cliente, modalidad);
                nueva.PorcentajeRgoPortes = MDAlmacen->PorcentajeRgoPortes(cliente, modalidad);
            }
            break;
        }
    }
    // The number is only a suggestion: the user may type another, and what counts from here on is
    // the text in numero.
    QString numero = QString::number(MDOfertas->NuevoNumeroOferta(serie));
    MensajePedirTexto(QStringLiteral("Introduzca el Nuevo Número de Oferta por defecto:"), numero);
    if (!EsEnteroValido(numero, QStringLiteral("Nuevo Número de Oferta")))
        return;

    // The copy, the new quotation's set-up, the source replaced and the routes copied: all or nothing.
    TTransaccion transaccion;
    // An empty result means success. A text containing "Error" is shown as the reason; any other
    // text also undoes the work but ends without a message.
    const QString duplicado = ModuloDatos->DuplicarCabecerasLineas(Table1, Table2, numero.trimmed());
    if (!duplicado.isEmpty()) {
        transaccion.Deshacer();
        if (duplicado.contains(QLatin1String("Error")))
            MensajeAviso(QStringLiteral("¡No se ha podido duplicar el registro! Motivo: ") + duplicado);
        return;
    }
    // The copy leaves Table1 on the new header, so its key is the number actually stored.
    // PrepararNuevaOferta needs both this and NumeroFuente, to know where to read and where to
    // write.
    nueva.Numero = CampoClave()->AsInteger();
    QStringList noCopiadas;
    try {
        // The routes that could not be copied come back as a list and do not count as a failure. A
        // database error does, and undoes the copied header and lines too.
        noCopiadas = PrepararNuevaOferta(nueva);
    } catch (const sql::SqlError &E) {
        transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡No se ha podido duplicar el registro! Motivo: ") + E.text());
        return;
    }
    // If the transaction cannot be completed, the form is not moved, as there may be no new
    // quotation to show.
    if (!transaccion.Finalizar())
        return;
    // By now the quotation is stored, so this message only tells the user which routes are absent
    // from it.
    if (!noCopiadas.isEmpty())
        MensajeAviso(QStringLiteral("No se han podido copiar las rutas auxiliares: ") +
                     noCopiadas.join(QStringLiteral(", ")));
    // The set-up received only the values in nueva and not the tables, so both are read again to
    // show its changes. The header is located by its key after the refresh, and the lines are
    // refreshed last, once the right header is current.
    Table1->Refresh();
    Table1->FindKey({nueva.Numero});
    ModuloDatos->RefrescarTabla(Table2);
}

// Each range has the same start and end, so the listing opens on this quotation alone: number 120
// of customer 7 gives 120 to 120 and 7 to 7. The ranges are shared variables, so they must be set
// before the listing is created.
void TfOCLIOFER::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty() || !ModuloDatos)
        return;
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QLatin1String(Nombre)); };
    NumeroOfertaDesde = NumeroOfertaHasta = campo("NumeroOferta")->AsInteger();
    ClienteOfertaDesde = ClienteOfertaHasta = campo("CodigoCliente")->AsInteger();
    AgenteOfertaDesde = AgenteOfertaHasta = campo("CodigoAgente")->AsInteger();
    ResponsableOfertaDesde = ResponsableOfertaHasta = campo("CodigoResponsableCuenta")->AsInteger();
    FechaOfertaDesde = FechaOfertaHasta = campo("FechaOferta")->AsDateTime().date();
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Listado de Documento de Oferta")))
        return;
    TForm *listado = nullptr;
    // The listing is found by its registered class name, so this form needs no header of it.
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLILDOF")), listado, QStringLiteral("fOCLILDOF"),
                   QStringLiteral("Create"));
}

// The file name is settled first, then the data is gathered, and the workbook is written only if
// that succeeded.
void TfOCLIOFER::pbExcel_ExportarClick(TComponent *)
{
    if (Table1->IsEmpty() || !ModuloDatos || !MDOfertas)
        return;
    QString fichero =
        ElegirArchivo(ModuloDatos->SaveDialog1, QStringLiteral("Introduzca el nombre del fichero Excel nuevo"),
                      QStringLiteral("Archivos Excel (*.xlsx)|*.XLSX|Todos los Archivos (*.*)|*.*"),
                      QStringLiteral("Oferta") + CampoClave()->DisplayText() + QStringLiteral(".xlsx"));
    if (fichero.isEmpty())
        return;
    // Rejects a name that is nothing but an extension: for ".xlsx" the part before the first dot
    // is empty.
    if (QFileInfo(fichero).fileName().section(u'.', 0, 0).isEmpty())
        return;
    // "Oferta5" becomes "Oferta5.xlsx". This comes before the existence test so that the test
    // looks at the name that will be written.
    if (!fichero.contains(QLatin1String(".xlsx")))
        fichero += QStringLiteral(".xlsx");
    if (QFileInfo::exists(fichero)) {
        QString reemplazar;
        MensajeConfirmacion(QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?"), QStringLiteral("NO"),
                            reemplazar);
        if (reemplazar != u"SI")
            return;
    }
    const int numero = CampoClave()->AsInteger();
    TDocumentoExcel documento;
    QString error;
    // Totals and document are built in memory before the file is touched, so an exception here
    // leaves an existing workbook as it was. Its text goes into error, the same variable the
    // writer reports through, and one message serves both.
    try {
        TTotalesOferta totales;
        MDOfertas->CalculaTotalesOferta(numero, totales);
        documento = DocumentoExcelOferta(numero, totales);
    } catch (const std::exception &E) {
        error = QString::fromUtf8(E.what());
    }
    if (error.isEmpty()) {
        bcExcel excel;
        excel.CrearDocumento_2(fichero, documento.Estilos, documento.Datos, documento.Opciones, error);
    }
    if (!error.isEmpty())
        MensajeAviso(QStringLiteral("Se ha producido un error al crear el documento excel. Motivo: ") + error);
    QString editar;
    MensajeConfirmacion(QStringLiteral("¿Desea editar el documento en Excel en este momento?"), QStringLiteral("NO"),
                        editar);
    if (editar != u"SI")
        return;
    // The hook that opens a file may not be set; that is reported in the same way as an
    // application that fails to start.
    const auto &abrir = TModuloDatos::DialogosArchivo().AbrirConAplicacion;
    if (!abrir || !abrir(fichero))
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

void TfOCLIOFER::pbMailing_EnviarEMailClick(TComponent *)
{
    if (!Table1->IsEmpty() && MDOfertas)
        MDOfertas->EnviarOfertaPorEMail(CampoClave()->AsInteger(), {});
}

void TfOCLIOFER::pbVer_HistorialRevisionesOfertaClick(TComponent *)
{
    if (!Table1->IsEmpty() && MDOfertas)
        MDOfertas->VerHistorialRevisionesOferta(CampoClave()->AsInteger(), QStringLiteral("Tag1"));
}

// Neither header nor lines may be in edit, because both tables are passed on and the document
// should be made from stored values.
void TfOCLIOFER::pbWord_RevisarDocumentoClick(TComponent *)
{
    if (ModuloDatos && Table1->Active() && !Table1->IsEmpty() && !Editando(Table1) && !Editando(Table2))
        CreacionRevisionDocumentoWord(*ModuloDatos, Table1, Table2);
}

// The attachment is identified by the table name together with the quotation's key, not by a file
// name.
void TfOCLIOFER::pbBorrar_DocumentoWordClick(TComponent *)
{
    if (Table1->Active() && !Table1->IsEmpty())
        EliminarDocumentoWordAdjunto(Table1->TableName(), CampoClave()->Value());
}

// Answering "NO" limits the listing to the current line. A quotation without lines is listed whole
// whatever the answer, since there is no line to limit it to.
void TfOCLIOFER::pbImprimir2_DocumentosRutasAuxiliaresClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea emitir las Rutas Auxiliares de Documento de toda la oferta actual?"),
                        QStringLiteral("NO"), respuesta);
    const int numero = CampoClave()->AsInteger();
    const bool toda = respuesta == u"SI" || Table2->IsEmpty();
    const int linea = Table2->IsEmpty() ? 0 : Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    ListadoRutasDocumentos(DocumentoLineaOferta(numero, toda ? 0 : linea),
                           DocumentoLineaOferta(numero, toda ? 9999 : linea), QString(), QString(30, u'z'), QString(),
                           QString(10, u'z'));
}

void TfOCLIOFER::ListadoRutasDocumentos(const QString &DesdeDocumento, const QString &HastaDocumento,
                                        const QString &DesdeArticulo, const QString &HastaArticulo,
                                        const QString &DesdeRuta, const QString &HastaRuta)
{
    // The listing belongs to production: the launcher answers for it.
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fPRODLDRA"));
    // No class is registered when the production listing is not installed; the user is told and
    // nothing is created.
    if (!clase) {
        MensajeInformacion(
            QStringLiteral("¡El programa Listado de Rutas Auxiliares de Documentos no está disponible en "
                           "esta versión!"));
        return;
    }
    TForm *listado = clase(&TApplicationRegistry::Instance());
    // The guard frees the form on every way out, including an exception while the ranges are set
    // or the window is open.
    const auto liberar = OnScopeExit([listado] { listado->Free(); });
    // The ranges are written by property name, because only the form's general type is known here.
    // A property the listing does not have is skipped, and the others are still set. All this must
    // precede ShowModal, which returns only when the window is closed.
    for (const auto &[propiedad, valor] :
         {std::pair{"DesdeDocumentoRutaAux", DesdeDocumento}, std::pair{"HastaDocumentoRutaAux", HastaDocumento},
          std::pair{"DesdeArticuloRutaAux", DesdeArticulo}, std::pair{"HastaArticuloRutaAux", HastaArticulo},
          std::pair{"DesdeRutaAux", DesdeRuta}, std::pair{"HastaRutaAux", HastaRuta}})
        if (listado->HasProperty(QString::fromLatin1(propiedad)))
            listado->WriteProperty(QString::fromLatin1(propiedad), valor);
    listado->ShowModal();
}

} // namespace qvn
