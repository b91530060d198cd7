/*
 * Adds the inspection rules to the generic master form: which documents may be named, what they
 * fill in and when a record may be posted. DocumentoInspeccion turns a document reference into the
 * queries that ValidacionDatosOK uses to check it and EditNumeroDocumentoExit uses to propose
 * quantity, supplier and article. ComprobarRegistro repeats the validation for the whole header
 * and keeps the document fixed once stored. Lines are checked against the control range in
 * Table2BeforePost, and the snapshots taken before an edit are what later steps compare with.
 */
#include "Caliinsp.h"

#include <quality/ConsultasCalidad.h>
#include <quality/EstadoInspeccion.h>
#include <quality/GanchosInspeccion.h>
#include <quality/ReglasInspeccion.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/DateTime.h>
#include <platform/ui/DBGrids.h>

#include <utility>

namespace qvn {

namespace {

// What a document reference names: the rows that must exist, each with its
// warning, and the quantity the last one proposes.
struct TDocumentoInspeccion
{
    // One query with its bound values, in the order of the question marks, and the UTF-8 warning
    // shown when it returns no row.
    struct TFilaExigida
    {
        QString Sentencia;
        QVariantList Valores;
        const char *Aviso;
    };
    // Checked in order, so the more general row comes first. Every branch of DocumentoInspeccion
    // puts at least one in, which EditNumeroDocumentoExit relies on when it takes the last.
    QList<TFilaExigida> Filas;
    const char *CampoCantidad = nullptr; // none: no quantity is proposed
    // Set for goods entries, whose row also supplies the supplier and article codes.
    bool EsEntrada = false;
};

// Chooses the queries by the first three characters of the reference; without a known prefix it is
// taken as an entry, with a line if it contains a slash. It runs no query itself, so it can be
// called for checking and again for filling in.
TDocumentoInspeccion DocumentoInspeccion(const QString &Documento)
{
    // Text that is not a number becomes 0 here, so a malformed part is looked up as number 0 and
    // not reported as a format error.
    const auto parte = [&Documento](const char *Parte) {
        return ParteReferenciaDocumento(QString::fromLatin1(Parte), Documento).toLongLong();
    };
    const QString prefijo = Documento.left(3);
    const QString ordenF = QStringLiteral("SELECT Cantidad FROM ORDENF WHERE NumeroOrden = ?");
    const char *sinOrdenF = "¡No existe la Orden de Trabajo!";
    TDocumentoInspeccion d;
    // Asks for the order before its sequence, so that a wrong order number gets its own warning
    // and not the one about the sequence. The quantity comes from the sequence row, the last.
    if (prefijo == u"OF:") {
        d.Filas = {{QStringLiteral("SELECT Numero FROM ORDEN WHERE Numero = ?"),
                    {parte("OF")},
                    "¡No existe la Orden de Fabricación!"},
                   {QStringLiteral("SELECT Cantidad FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                    {parte("OF"), parte("SEC")},
                    "¡No existe la Secuencia de la Orden de Fabricación!"}};
        d.CampoCantidad = "Cantidad";
    } else if (prefijo == u"OT:") {
        d.Filas = {{ordenF, {parte("OT")}, sinOrdenF}};
        d.CampoCantidad = "Cantidad";
    } else if (prefijo == u"UI:" || prefijo == u"UE:" || prefijo == u"UC:") {
        // The prefix picks the table name from three fixed texts; what the user typed reaches the
        // statement as bound values.
        const QString tabla = prefijo == u"UI:"   ? QStringLiteral("UDADINT")
                              : prefijo == u"UE:" ? QStringLiteral("UDADEXT")
                                                  : QStringLiteral("UDADCOM");
        const char *aviso = prefijo == u"UI:"   ? "¡No existe la UI de la Orden de Trabajo!"
                            : prefijo == u"UE:" ? "¡No existe la UE de la Orden de Trabajo!"
                                                : "¡No existe la UC de la Orden de Trabajo!";
        // The unit is everything after the first slash and stays text: "UI:x/y/z" gives "y/z", so
        // a unit may itself contain slashes. The work order is required first, then the unit,
        // whose row carries the quantity.
        d.Filas = {
            {ordenF, {parte("OT")}, sinOrdenF},
            {QStringLiteral("SELECT Cantidad FROM ") + tabla + QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
             {parte("OT"), Documento.mid(3).section(u'/', 1)},
             aviso}};
        d.CampoCantidad = "Cantidad";
    } else if (prefijo == u"PP:") {
        d.Filas = {{QStringLiteral("SELECT Cantidad FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                    {parte("PP"), parte("Lin")},
                    "¡No existe la Linea del Pedido de Compras!"}};
        d.CampoCantidad = "Cantidad";
    } else if (Documento.contains(u'/')) {
        // The left join keeps an entry line whose header is absent: the line still counts as
        // existing, with an empty supplier code.
        d.Filas = {{QStringLiteral("SELECT L.Cantidad, L.CodigoArticulo, E.CodigoProveedor FROM LENTRADA L LEFT JOIN "
                                   "ENTRADA E ON E.NumeroRegistro = L.NumeroRegistro WHERE L.NumeroRegistro = ? AND "
                                   "L.Linea = ?"),
                    {parte("Doc"), parte("Lin")},
                    "¡No existe la Linea del Registro de Entrada!"}};
        d.CampoCantidad = "Cantidad";
        d.EsEntrada = true;
    } else {
        // The whole reference is the entry number. No single line is named, so CampoCantidad stays
        // null and no quantity is proposed.
        d.Filas = {{QStringLiteral("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"),
                    {Documento.toLongLong()},
                    "¡No existe la Linea del Registro de Entrada!"}};
        d.EsEntrada = true;
    }
    return d;
}

} // namespace

// Describes the header, the lines and the pages that the base form is built from. The handlers
// also write CodigoCuenta and CodigoArticulo, which are not columns here but have to exist in the
// header table.
TDeclaracionMaestro DeclaracionInspecciones()
{
    return TMaestro("fCALIINSP", "INSPECC", "Introducción de Inspecciones")
        .Tamano(900, 640)
        .Clave("NumeroInforme")
        .RangoClave(1, 999999999)
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .Detalle("LINSPECC", "NumeroInforme")
        .Lineas("Linea", "DBGrid1",
                {{"Linea", "Línea"},
                 {"LineaGamaControl", "Línea GC"},
                 {"Descripcion", "Descripción"},
                 {"DescripcionAmpliada", "..."},
                 {"ValorMinimo", "Valor Mínimo"},
                 {"ValorMaximo", "Valor Máximo"},
                 {"ValorMedio", "Valor Medio"},
                 {"NumeroLote", "N.Lote/Serie"},
                 {"Estado", "Estado"}})
        .CabeceraYLineas()
        .Columna("NumeroInforme", "Número Informe")
        .Columna("Fecha", "Fecha")
        .Columna("NumeroDocumento", "Documento")
        .Pagina("TabGeneral", "General")
        .Columna("CodigoGama", "Código Gama")
        .Columna("NivelModificacion", "N.Modificación")
        .Columna("Cantidad", "Cantidad Buenas")
        .Columna("CodigoOperario", "Operario")
        .Columna("CantidadDefectuosas", "Cantidad Defectuosas")
        .Columna("CodigoDemerito", "Demérito")
        .Columna("PuntosDemerito", "Puntos")
        .Columna("CantidadRecuperable", "Cantidad Recuperable")
        .Columna("PiezasContables", "Piezas Contables", SoloSiNo("SI"))
        .Columna("CantidadRetenida", "Cantidad Retenida")
        .Columna("Estado", "Estado", {.Defecto = "Pendiente"})
        .Columna("Importe", "Importe", {.Formato = FormatoCifra})
        .Columna("Tiempo", "Tiempo", {.Formato = FormatoCifra})
        .Columna("GradoAvance", "Grado Avance", {.Valores = ListaValores({"1", "2", "3"}), .Defecto = "3"})
        .Pagina("TabObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 120});
}

// Attaches the rules to the events of the tables and controls that the base constructor has just
// built, so its work must be complete before this body runs.
TfCALIINSP::TfCALIINSP(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    Table2 = TablaDetalle;
    // Starting with today's date lets a new report meet the rule that the date is required.
    Table1->SetAfterInsert([](TDataSet *DataSet) {
        DataSet->FieldByName(QStringLiteral("Fecha"))->SetValue(QVariant::fromValue(Date()));
    });
    // Keeps the values from before the change, since once editing starts the fields hold the new
    // ones. ComprobarRegistro compares the document with this copy. The operator and date are kept
    // as name=value lines, such as CodigoOperario=12 followed by the date on a line of its own.
    Table1->SetBeforeEdit([this](TDataSet *DataSet) {
        documentoAnterior_ = DataSet->FieldByName(QStringLiteral("NumeroDocumento"))->AsString();
        datosAnteriores_ = QStringLiteral("CodigoOperario=") +
                           DataSet->FieldByName(QStringLiteral("CodigoOperario"))->AsString() +
                           QStringLiteral("\r\nFecha=") + DataSet->FieldByName(QStringLiteral("Fecha"))->AsString();
    });
    Table2->SetBeforePost([this](TDataSet *DataSet) { Table2BeforePost(DataSet); });
    // The handler in force is captured while the lambda is built, before SetAfterPost replaces it;
    // reading it inside the body would find this same lambda and call it without end. The standard
    // work runs first, then that of inspections.
    Table1->SetAfterPost([this, estandar = Table1->AfterPost()](TDataSet *DataSet) {
        if (estandar)
            estandar(DataSet);
        Table1AfterPost(DataSet);
    });
    Table2->SetAfterPost([this, estandar = Table2->AfterPost()](TDataSet *DataSet) {
        if (estandar)
            estandar(DataSet);
        Table2AfterPost(DataSet);
    });
    CrearAcciones();
    // The list of line states used here is the same one that Table2BeforePost checks against, so
    // the pick list and the check cannot drift apart.
    for (int i = 0; i < DBGridDetalle->Columns().Count(); ++i) {
        TColumn *columna = DBGridDetalle->Columns().Items(i);
        if (columna->FieldName() == u"Estado")
            columna->SetPickList(EstadosLineaInspeccion());
        else if (columna->FieldName() == u"DescripcionAmpliada")
            columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    }
    // There is no test for the column, because DescripcionAmpliada is the one given a button
    // above. A line in browse state is put into edit first, since a dataset field takes a value
    // just in edit or insert.
    DBGridDetalle->SetOnEditButtonClick([this](TComponent *) {
        if (Table2->State() == TDataSetState::dsBrowse && !Table2->IsEmpty())
            Table2->Edit();
        Table2->FieldByName(QStringLiteral("DescripcionAmpliada"))
            ->SetAsString(VisualizarAsignarCampoTexto(Table2,
                                                      QStringLiteral("Linea ") +
                                                          Table2->FieldByName(QStringLiteral("Linea"))->AsString() +
                                                          QStringLiteral(" - Descripción Ampliada"),
                                                      QStringLiteral("DescripcionAmpliada")));
    });
    DBGridDetalle->SetOnDrawColumnCell([this](TComponent *, const QRect &Rect, int, TColumn *Column, TGridDrawState) {
        if (!Column || Column->FieldName() != u"DescripcionAmpliada")
            return;
        DBGridDetalle->Canvas().FillRect(Rect);
        DBGridDetalle->Canvas().TextOut(Rect.left(), Rect.top() + 2, QStringLiteral(" ..."));
    });
    // The lookup can give null, and then no exit handler is attached.
    if (TControl *documento = ControlCampo(QStringLiteral("NumeroDocumento")))
        documento->SetOnExit([this](TComponent *Sender) { EditNumeroDocumentoExit(Sender); });
}

// Checks one field, or the whole header when Campo is empty, and goes on after a failure, so
// several warnings may appear in one call. It is more than a check: it also fills in the demerit
// points and the data of the control range. Outside edit and insert, or while cancelling, it
// returns true without looking at anything.
bool TfCALIINSP::ValidacionDatosOK(const QString &Campo)
{
    const TDataSetState estado = Table1->State();
    if ((estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || SaliendoPorCancelar())
        return true;
    const bool todo = Campo.isEmpty();
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QString::fromLatin1(Nombre)); };
    bool ok = true;
    const auto aviso = [&ok](const char *Texto) {
        MensajeAviso(QString::fromUtf8(Texto));
        ok = false;
    };
    if ((todo || Campo == u"Fecha") && campo("Fecha")->IsNull())
        aviso("¡Debe introducir una fecha!");
    // An empty document is accepted. For others the first missing row ends the loop, so an order
    // that does not exist is not followed by a second warning about its sequence.
    const QString documento = campo("NumeroDocumento")->AsString().trimmed();
    if ((todo || Campo == u"NumeroDocumento") && !documento.isEmpty())
        for (const TDocumentoInspeccion::TFilaExigida &fila : DocumentoInspeccion(documento).Filas)
            if (FilaCalidad(fila.Sentencia, fila.Valores).isEmpty()) {
                aviso(fila.Aviso);
                break;
            }
    // A null operator reads as 0 and is refused too.
    if ((todo || Campo == u"CodigoOperario") && campo("CodigoOperario")->AsInteger() == 0)
        aviso("¡ Debe introducir un operario !");
    // A code of 0 means no demerit and leaves the points as they are. A code not found in the
    // table sets them to 0 without a warning.
    if (todo || Campo == u"CodigoDemerito") {
        const int demerito = campo("CodigoDemerito")->AsInteger();
        if (demerito != 0)
            campo("PuntosDemerito")
                ->SetValue(FilaCalidad(QStringLiteral("SELECT Puntos FROM DEMERITO WHERE Codigo = ?"), {demerito})
                               .value(QStringLiteral("Puntos"), 0));
    }
    // The range is required: a blank code finds no row and is refused like an unknown one.
    if (todo || Campo == u"CodigoGama") {
        const QVariantMap gama =
            FilaCalidad(QStringLiteral("SELECT PiezasContables, NivelModificacion FROM GCNTROL WHERE Codigo = ?"),
                        {campo("CodigoGama")->AsString()});
        if (gama.isEmpty()) {
            aviso("¡No existe la Gama de Control!");
        } else if (!todo || campo("PiezasContables")->AsString().isEmpty()) {
            // Both values are copied when the range field is checked on its own, but on a full
            // check just when PiezasContables is still empty. So if the report says NO and the
            // range says SI, saving keeps NO, while checking CodigoGama alone brings in SI.
            campo("PiezasContables")->SetValue(gama.value(QStringLiteral("PiezasContables")));
            campo("NivelModificacion")->SetValue(gama.value(QStringLiteral("NivelModificacion")));
        }
    }
    return ok;
}

// Validates the document on leaving its field and then fills in what its row supplies. A failed
// check stops the exit through Abort, once the warning has been shown.
void TfCALIINSP::EditNumeroDocumentoExit(TComponent *)
{
    if (SaliendoPorCancelar())
        return;
    if (!ValidacionDatosOK(QStringLiteral("NumeroDocumento")))
        Abort();
    const QString documento = Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString().trimmed();
    // The state needs its own test, because ValidacionDatosOK also returns true when the record is
    // not being edited.
    const TDataSetState estado = Table1->State();
    if (documento.isEmpty() || (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert))
        return;
    const TDocumentoInspeccion d = DocumentoInspeccion(documento);
    // The last row is the most specific one and holds the quantity. The validation did not keep
    // its result, so it is queried again.
    const TDocumentoInspeccion::TFilaExigida &ultima = d.Filas.last();
    const QVariantMap fila = FilaCalidad(ultima.Sentencia, ultima.Valores);
    TField *cantidad = Table1->FieldByName(QStringLiteral("Cantidad"));
    // A reference without a line has no article in its row, so CodigoArticulo then receives an
    // empty value.
    if (d.EsEntrada) {
        Table1->FieldByName(QStringLiteral("CodigoCuenta"))->SetValue(fila.value(QStringLiteral("CodigoProveedor")));
        Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetValue(fila.value(QStringLiteral("CodigoArticulo")));
    }
    if (!d.CampoCantidad)
        return;
    double propuesta = fila.value(QString::fromLatin1(d.CampoCantidad)).toDouble();
    // With 100 pieces in the sequence and 60 finished, 40 are proposed. With 100 finished the
    // result is 0 and the method returns, which leaves Cantidad as it was.
    if (documento.startsWith(u"OF:")) {
        // Only the pieces still to finish, when there are any.
        propuesta -=
            CantidadTerminadaOperacion(ParteReferenciaDocumento(QStringLiteral("OF"), documento).toLongLong(),
                                       ParteReferenciaDocumento(QStringLiteral("SEC"), documento).toLongLong());
        if (propuesta <= 0)
            return;
    }
    // Replaces whatever quantity was there, even one typed by hand, whenever the field is left
    // during an edit or insert.
    cantidad->SetAsFloat(propuesta);
}

// Checks the whole header before it is stored and stops the post with Abort. Whether the record is
// new is noted first, because the insert state is gone once the post is done.
void TfCALIINSP::ComprobarRegistro()
{
    insertado_ = Table1->State() == TDataSetState::dsInsert;
    if (!ValidacionDatosOK(QString()))
        Abort();
    // An edit may not change the document stored before it. The rule is lifted while duplicando_
    // is set, and new records are exempt because they are in insert state.
    if (Table1->State() == TDataSetState::dsEdit && !duplicando_ &&
        Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString() != documentoAnterior_) {
        MensajeAviso(QStringLiteral("¡El Número de Documento no se puede cambiar!. Debe eliminar el registro y crear "
                                    "uno nuevo."));
        Abort();
    }
}

// Of the checks on a line, just an invalid state prevents the post; a missing range line and a
// mean value out of tolerance give a warning and the line is stored. The report is touched last,
// after the step that can abort, so a refused line leaves it as it was.
void TfCALIINSP::Table2BeforePost(TDataSet *DataSet)
{
    const auto campo = [DataSet](const char *Nombre) { return DataSet->FieldByName(QString::fromLatin1(Nombre)); };
    // The state is one of the list at every post, whichever column is selected.
    const QString estado = campo("Estado")->AsString();
    if (!EstadosLineaInspeccion().contains(estado)) {
        MensajeAviso(QStringLiteral("¡ El valor \"") + estado +
                     QStringLiteral("\" de la columna \"Estado\" no es correcto !"));
        Abort();
    }
    // The characteristic is found by the range code of the header together with the line number
    // typed in the inspection line.
    const QVariantMap lineaGama = FilaCalidad(
        QStringLiteral("SELECT Descripcion, Especificacion FROM LGCNTROL WHERE Codigo = ? AND Linea = ?"),
        {Table1->FieldByName(QStringLiteral("CodigoGama"))->AsString(), campo("LineaGamaControl")->AsInteger()});
    if (lineaGama.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe la línea en la Gama de Control!"));
    } else {
        // The description is taken from the range at each post, so a text typed over it does not
        // last while the line number is found.
        campo("Descripcion")->SetValue(lineaGama.value(QStringLiteral("Descripcion")));
        if (!ValorCumpleEspecificacion(campo("ValorMedio")->AsString(),
                                       lineaGama.value(QStringLiteral("Especificacion")).toString()))
            MensajeAviso(QStringLiteral("¡El Valor Medio no cumple con el rango de valores de las especificaciones!"));
    }
    // A complete report is unposted while one of its lines changes; the store posts it again when it still is.
    if (CompletitudInspeccion(Numero()) != TCompletitudInspeccion::Incompleto)
        GanchosInspeccion().DesactualizaInspeccion(Numero(), QString());
}

} // namespace qvn
