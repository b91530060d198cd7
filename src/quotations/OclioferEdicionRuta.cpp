// The quotation form's route grids: new rows with their defaults (a header
// made first when the line has none), the row checks as columns are left and
// rows posted, times in the chosen entry mode, the look-ups, memo editors and
// drawing of the code columns, Ctrl+Del, the pages while a row is edited, and
// what posting or deleting a row changes (after a new row, the next one is
// offered at once).
#include "Ocliofer.h"

#include "Oclimodu.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/lists/Geneexpr.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/EliminacionLinea.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// Finds a table's position by comparing pointers. That position also indexes anteriores_, so every
// handler lists the tables in the same order: Table12 is slot 1 and Table13 slot 2, which
// TableAfterPostRuta uses as plain numbers. Other tables give -1; the post handlers index without
// testing for it, so attach them only to these five tables.
int Indice(TDataSet *DataSet, TQVNTable *const (&Tablas)[5])
{
    for (int i = 0; i < 5; ++i)
        if (Tablas[i] == DataSet)
            return i;
    return -1;
}

} // namespace

// Copies the current row into a map keyed by field name, so the values outlive later changes,
// posting or deletion of the row. An empty map is the mark of a new row wherever anteriores_ is
// read.
QVariantMap TfOCLIOFER::Instantanea(TDataSet *DataSet) const
{
    QVariantMap valores;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        valores.insert(DataSet->Fields(i)->FieldName(), DataSet->Fields(i)->Value());
    return valores;
}

// Fills in a new row in steps that build on each other: forget the old snapshot, make sure a route
// header exists, take its key, then set the defaults of the table concerned. The key must come
// first because the numbering queries below filter by it.
void TfOCLIOFER::TableNewRecordRuta(TDataSet *DataSet)
{
    // A row without snapshot is a new one when it is posted.
    TQVNTable *const tablas[5] = {Table11, Table12, Table13, Table14, Table15};
    if (const int i = Indice(DataSet, tablas); i >= 0)
        anteriores_[i].clear();
    const QString documento = DocumentoLinea();
    const QString articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    // A row added while the line has no route first makes its header, with an empty code.
    if (DataSet != Table15 && Table11->IsEmpty() && !TieneRutaAuxiliar(documento))
        CrearCabeceraRuta(documento, articulo);
    // With Table11 still empty, the key is put together from the line's document and article with
    // an empty route code, so the row matches a header made just above.
    const TClaveRuta clave = Table11->IsEmpty() ? TClaveRuta{documento, articulo, QString()} : ClaveRutaActual();
    const auto asignar = [DataSet](const char *Campo, const QVariant &Valor) {
        DataSet->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    };
    asignar("NumeroDocumento", clave.NumeroDocumento);
    if (DataSet == Table15) {
        asignar("Linea",
                bd::Valor(QStringLiteral("SELECT MAX(Linea) AS Ultimo FROM MARGNAUX WHERE NumeroDocumento = ?"),
                          {clave.NumeroDocumento})
                        .toInt() +
                    1);
        return;
    }
    asignar("CodigoArticulo", clave.CodigoArticulo);
    asignar("CodigoRuta", clave.CodigoRuta);
    // These values fill the three question marks of the condition by position, so both lists must
    // keep the same order.
    const QVariantList valoresClave = {clave.NumeroDocumento, clave.CodigoArticulo, clave.CodigoRuta};
    const QString condicion = QStringLiteral(" WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND CodigoRuta = ?");
    const TParametrosProduccion produccion = ParametrosProduccion();
    if (DataSet == Table12) {
        // The new number is the highest in this route plus the configured interval. With an
        // interval of 10, a route ending in operation 30 gets 40 and an empty route starts at 10.
        asignar(
            "NumeroOperacion",
            bd::Valor(QStringLiteral("SELECT MAX(NumeroOperacion) AS Ultimo FROM OPERAUX") + condicion, valoresClave)
                    .toInt() +
                produccion.IntervaloSecuencia);
        asignar("TipoOperacion", QStringLiteral("Interna"));
        asignar("UnidadTiempo", produccion.UnidadTiempo);
        asignar("OperacionCronometrada", produccion.OperacionCronometrada);
        asignar("OperacionPERT", produccion.OperacionPERT);
    } else if (DataSet == Table13) {
        asignar(
            "NumeroSecuencia",
            bd::Valor(QStringLiteral("SELECT MAX(NumeroSecuencia) AS Ultimo FROM COMPOAUX") + condicion, valoresClave)
                    .toInt() +
                produccion.IntervaloSecuencia);
        asignar("Tipo", QStringLiteral("Pieza"));
        asignar("ComponenteVariable", QStringLiteral("NO"));
        asignar("DescuentoManual", produccion.DescuentoManual);
        asignar("Cantidad", 1);
        // A component is tied at first to the route's lowest operation number, or to 0 while the
        // route has no operations.
        asignar("NumeroOperacion",
                bd::Fila(QStringLiteral("SELECT MIN(NumeroOperacion) AS Ultimo FROM OPERAUX") + condicion, valoresClave)
                    .value(QStringLiteral("Ultimo"))
                    .toInt());
    } else if (DataSet == Table14 && !Table12->IsEmpty()) {
        // An alternative starts as a copy of the current operation. Fields are matched by name and
        // those Table14 lacks are skipped. Without operations, this branch is not entered and the
        // row keeps just its key.
        for (int i = 0; i < Table12->FieldCount(); ++i)
            if (TField *campo = Table14->FindField(Table12->Fields(i)->FieldName()))
                campo->SetValue(Table12->Fields(i)->Value());
        const int operacion = Table12->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger();
        asignar("Linea", bd::Valor(QStringLiteral("SELECT MAX(Linea) AS Ultimo FROM OPALTAUX") + condicion +
                                       QStringLiteral(" AND NumeroOperacion = ?"),
                                   valoresClave + QVariantList{operacion})
                                 .toInt() +
                             1);
    }
}

// Keeps the row as it was before the first change. The validation compares against it, the
// propagation of times and components needs it, and TableAfterPostRuta knows by it that the row is
// not new.
void TfOCLIOFER::TableBeforeEditRuta(TDataSet *DataSet)
{
    TQVNTable *const tablas[5] = {Table11, Table12, Table13, Table14, Table15};
    if (const int i = Indice(DataSet, tablas); i >= 0)
        anteriores_[i] = Instantanea(DataSet);
}

// Checks the whole row before it is written, passing an empty field name where DBGridColExitRuta
// passes the column being left. Abort raises a silent exception, so a rejected row is not posted
// and stays in edit.
void TfOCLIOFER::TableBeforePostRuta(TDataSet *DataSet)
{
    TQVNTable *const tablas[5] = {Table11, Table12, Table13, Table14, Table15};
    const int i = Indice(DataSet, tablas);
    // The old values are handed over only for an edited row; an inserted one gets an empty map, so
    // nothing left from an earlier row can be taken for its past.
    ValidacionRuta.Anterior = DataSet->State() == TDataSetState::dsEdit ? anteriores_[i] : QVariantMap();
    ValidacionRuta.TipoPrecioComponentes = MDOfertas->Parametro(QStringLiteral("TipoPrecioRutasAuxiliares"));
    const bool correcto = DataSet == Table13 ? ValidacionRuta.ValidarComponente(DataSet, QString())
                                             : ValidacionRuta.ValidarOperacion(DataSet, QString(), DataSet == Table14);
    if (!correcto)
        Abort();
}

// Carries a posted row's effects onward: times or components first, then the header, then the
// line's cost, and last the next empty row. The order matters because a refused component or an
// import ends the chain early.
void TfOCLIOFER::TableAfterPostRuta(TDataSet *DataSet)
{
    TQVNTable *const tablas[5] = {Table11, Table12, Table13, Table14, Table15};
    // After a post the table's state no longer tells an insert from an edit, so the snapshot
    // decides: TableNewRecordRuta leaves it empty and TableBeforeEditRuta fills it.
    const bool nueva = anteriores_[Indice(DataSet, tablas)].isEmpty();
    DataSetAfterPostStandard(DataSet);
    const int numero = CampoClave()->AsInteger();
    const int linea = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (DataSet == Table12 && !anteriores_[1].isEmpty()) {
        // Changed times reach the production route and the line's orders.
        QVariantMap tiempos;
        // Only the times that differ from the snapshot are collected. If preparation stays at 0.5
        // and execution goes from 1.2 to 1.5, the map holds just TiempoEjecucionPrev with 1.5.
        for (const char *campo : {"TiempoPreparacionPrev", "TiempoEjecucionPrev"}) {
            const QString nombre = QString::fromLatin1(campo);
            const Decimal ahora = DataSet->FieldByName(nombre)->AsBCD();
            if (ventas::Importe(anteriores_[1].value(nombre)) != ahora)
                tiempos.insert(nombre, ahora.ToVariant());
        }
        PropagarTiemposOperacion(ClaveRutaActual(),
                                 DataSet->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), tiempos, numero,
                                 linea);
    }
    if (DataSet == Table13) {
        // The new values go together with the old ones, which are empty for an added component.
        // When the call returns false, the header is not refreshed, the cost is not recalculated
        // and no further row is offered.
        const int orden = PropagacionComponentes.OrdenSiPropagar(numero, linea);
        if (!PropagacionComponentes.ComponenteGrabado(Instantanea(DataSet), anteriores_[2], orden))
            return;
    }
    if (DataSet == Table15 || DataSet == Table12 || DataSet == Table13 || DataSet == Table14)
        TModuloDatos::RefrescarTabla(Table11);
    // Rows posted by an import stop here, so the line is not repriced for each of them and no
    // empty row opens in between.
    if (ImportandoRutaAux)
        return;
    ActualizarPrecioCostoLinea(true);
    if (!nueva)
        return;
    // Continuous entry: the next row of the same table, typed from the first column.
    for (TQVNDBGrid *rejilla : {DBGrid2, DBGrid3, DBGrid4, DBGrid5})
        rejilla->SetSelectedIndex(0);
    // This runs inside Post, so for a new row Post returns with the table already in insert on the
    // next one. GrabarTablaRuta depends on knowing that.
    DataSet->Append();
}

// Removes the alternatives before their operation. Each way of failing ends in Abort, which stops
// the deletion of the operation itself.
void TfOCLIOFER::Table12BeforeDelete(TDataSet *DataSet)
{
    if (TransaccionConError)
        Abort();
    // The operation's alternatives go with it, in the unit of work of its deletion.
    try {
        // The operation number narrows the deletion to this operation's alternatives; without it
        // the whole route would lose them.
        bd::Ejecutar(QStringLiteral("DELETE FROM OPALTAUX WHERE NumeroDocumento = ? AND CodigoArticulo = ? AND "
                                    "CodigoRuta = ? AND NumeroOperacion = ?"),
                     {DataSet->FieldByName(QStringLiteral("NumeroDocumento"))->AsString(),
                      DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                      DataSet->FieldByName(QStringLiteral("CodigoRuta"))->AsString(),
                      DataSet->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger()});
    } catch (const std::exception &e) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error eliminando la oferta Nº: ") + CampoClave()->AsString() +
                     QStringLiteral("!") + QStringLiteral(" Motivo: ") + QString::fromUtf8(e.what()));
        Abort();
    }
    // The standard step comes last, so it is reached only once the alternatives have been deleted
    // without error.
    DataSetBeforeDeleteStandard(DataSet);
}

// Passes on the removal of a component. It works before the deletion because the row's values can
// still be read then. During a multiple deletion nothing is passed on row by row.
void TfOCLIOFER::Table13BeforeDelete(TDataSet *DataSet)
{
    if (ModuloDatos && ModuloDatos->EsEliminacionMultiple)
        return;
    const int orden = PropagacionComponentes.OrdenSiPropagar(CampoClave()->AsInteger(),
                                                             Table2->FieldByName(QStringLiteral("Linea"))->AsInteger());
    PropagacionComponentes.ComponenteEliminado(Instantanea(DataSet), orden);
}

// Brings the header and the line's cost up to date after a deletion. Deleting an alternative skips
// both, unlike posting one, and so does a multiple deletion.
void TfOCLIOFER::TableAfterDeleteRuta(TDataSet *DataSet)
{
    if (ModuloDatos && ModuloDatos->EsEliminacionMultiple)
        return;
    if (DataSet != Table14) {
        TModuloDatos::RefrescarTabla(Table11);
        ActualizarPrecioCostoLinea(true);
    }
}

// Posts a route table's row, telling the user why when it can't be; false leaves it in edit.
// A row of operations, components or alternatives added but not typed in (the one offered
// after each new row) is let go, before and after the post.
bool TfOCLIOFER::GrabarTablaRuta(TQVNTable *Tabla)
{
    // A row counts as untouched while Modified is false, so the defaults alone must not set it.
    // The header is exempt: a new one is posted even if nobody typed in it.
    const auto soltarVacia = [this, Tabla] {
        if (Tabla != Table11 && Tabla->State() == TDataSetState::dsInsert && !Tabla->Modified())
            Tabla->Cancel();
    };
    soltarVacia();
    // A table with nothing being edited counts as saved, including one whose untouched row has
    // just been cancelled.
    if (!Editando(Tabla))
        return true;
    return Application().Intentar(this, [&] {
        Tabla->Post();
        // Posting a new row has already appended another through TableAfterPostRuta. Cancelling it
        // here keeps the table from being left in insert after a save.
        soltarVacia();
    });
}

// OK saves the route's rows being edited after the quotation and its line, header first.
void TfOCLIOFER::pbConformeDocumentoClick(TComponent *Sender)
{
    // The base form acts first; then the tables are posted one by one, and the first that fails
    // stops the rest, so no operation or component is saved under a header that was refused.
    TFormDocumento::pbConformeDocumentoClick(Sender);
    for (TQVNTable *tabla : {Table11, Table12, Table13, Table14})
        if (!GrabarTablaRuta(tabla))
            return;
}

// Esc cancels every table being edited, the route's rows before the line and the quotation.
void TfOCLIOFER::pbCancelarDocumentoClick(TComponent *Sender)
{
    for (TQVNTable *tabla : {Table15, Table14, Table13, Table12, Table11})
        tabla->Cancel();
    TFormDocumento::pbCancelarDocumentoClick(Sender);
}

// A route grid is entered with its header saved, on its first column.
void TfOCLIOFER::DBGridEnterRuta(TComponent *Sender)
{
    if (GrabarTablaRuta(Table11))
        if (auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender))
            rejilla->SetSelectedIndex(0);
}

// Checks a single column on leaving it, in two stages: the value must be in the column's list, if
// it has one, and then the field passes the same validator as on posting. Abort at either stage
// stops the exit.
void TfOCLIOFER::DBGridColExitRuta(TComponent *Sender)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    // Going to the cancel button skips the checks; otherwise a wrong value would keep the user
    // from discarding it. The margin grid is not checked by column at all.
    if (!rejilla || rejilla == DBGrid5 || !Editando(rejilla->DataSet()) || ActiveControl() == pbCancelar)
        return;
    const TField *campo = rejilla->SelectedField();
    if (!campo)
        return;
    TDataSet *tabla = rejilla->DataSet();
    // The precedence text, the operations grid's last column, checks nothing.
    if (rejilla == DBGrid2 && rejilla->SelectedIndex() == rejilla->Columns().Count() - 1)
        return;
    const TColumn *columna = rejilla->SelectedColumn();
    if (columna && !columna->PickList().isEmpty() &&
        !ValorDeLista(campo->AsString(), columna->PickList(), columna->Title().Caption()))
        Abort();
    TQVNTable *const tablas[5] = {Table11, Table12, Table13, Table14, Table15};
    // Prepared just as in TableBeforePostRuta, so that a column and the whole row are judged
    // against the same old values and the same price type.
    ValidacionRuta.Anterior =
        tabla->State() == TDataSetState::dsEdit ? anteriores_[Indice(tabla, tablas)] : QVariantMap();
    ValidacionRuta.TipoPrecioComponentes = MDOfertas->Parametro(QStringLiteral("TipoPrecioRutasAuxiliares"));
    bool correcto = true;
    if (tabla == Table13)
        correcto = ValidacionRuta.ValidarComponente(tabla, campo->FieldName());
    else {
        // Times filled from the standard operation are taken as they are.
        const QString modo = std::exchange(SexagesimalOCentesimal, QStringLiteral("Centesimal"));
        // The check may write times into Table12, which fires DataSource12DataChange. With the
        // mode set to Centesimal that handler neither asks for a mode nor applies the user's. The
        // guard puts back the previous mode, even an empty one, also when the check throws.
        const auto restaurar = OnScopeExit([this, modo] { SexagesimalOCentesimal = modo; });
        correcto = ValidacionRuta.ValidarOperacion(tabla, campo->FieldName(), tabla == Table14);
    }
    if (!correcto)
        Abort();
}

void TfOCLIOFER::DBGridKeyDownRuta(TComponent *Sender, Word &Key, TShiftState Shift)
{
    if (auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender); rejilla && rejilla->DataSet())
        EliminarLineaConTeclado(rejilla->DataSet(), Key, Shift);
}

// Looks up a code for the column double-clicked: the column's name selects the master table, and
// columns without one do nothing.
void TfOCLIOFER::DBGridDblClickRuta(TComponent *Sender)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    TField *campo = rejilla ? rejilla->SelectedField() : nullptr;
    if (!campo || (rejilla != DBGrid2 && rejilla != DBGrid3 && rejilla != DBGrid4))
        return;
    const QString nombre = campo->FieldName();
    TDataSet *tabla = rejilla->DataSet();
    // The column is tested first, so TipoOperacion is read only for the process code. That code is
    // sought in PROVEEDR for an external operation and in PROCESO otherwise.
    const bool externa =
        nombre == u"CodigoProceso" && tabla->FieldByName(QStringLiteral("TipoOperacion"))->AsString() == u"Externa";
    const QList<QPair<QString, QString>> maestros =
        rejilla == DBGrid3
            ? QList<QPair<QString, QString>>{{QStringLiteral("CodigoComponente"), QStringLiteral("ARTICULO")}}
            : QList<QPair<QString, QString>>{
                  {QStringLiteral("CodigoOperacion"), QStringLiteral("CODIGOOP")},
                  {QStringLiteral("CodigoProceso"), externa ? QStringLiteral("PROVEEDR") : QStringLiteral("PROCESO")},
                  {QStringLiteral("CodigoOperario"), QStringLiteral("OPERARIO")},
                  {QStringLiteral("CodigoGama"), QStringLiteral("GCNTROL")},
                  {QStringLiteral("CodigoUtillaje"), QStringLiteral("UTILLAJE")}};
    QString maestro;
    for (const auto &[columna, tablaMaestra] : maestros)
        if (columna == nombre)
            maestro = tablaMaestra;
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (maestro.isEmpty() || !busqueda)
        return;
    try {
        // The row is put into edit before the search opens, so a locked row is reported before the
        // user has spent time choosing.
        tabla->Edit();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡El registro está bloqueado por otro usuario!"));
        return;
    }
    // An empty list means nothing was chosen and the field keeps its value. Otherwise the first
    // element is the code to store.
    const QVariantList elegido = busqueda->BuscarDato(maestro, 0, {}).toList();
    if (!elegido.isEmpty())
        campo->SetAsString(elegido.first().toString());
}

// Opens the editor that suits the column: the expression builder for a margin's expression, or a
// text editor for the long fields of operations and alternatives.
void TfOCLIOFER::DBGridEditButtonClickRuta(TComponent *Sender)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    TField *campo = rejilla ? rejilla->SelectedField() : nullptr;
    if (campo && rejilla == DBGrid5 && campo->FieldName() == u"Expresion") {
        ConstruirExpresionMargen();
        return;
    }
    if (!campo || (rejilla != DBGrid2 && rejilla != DBGrid4))
        return;
    // Each entry ties a field to its title and look-up. For operation 20, CodigoGama opens with
    // "Operación 20 - Gamas de Control". Titles hold accented letters and must be read as UTF-8,
    // while the other two texts are plain ASCII.
    const struct
    {
        const char *Campo, *Titulo, *Busqueda;
    } memos[] = {{"CodigoGama", " - Gamas de Control", "GCNTROL;0"},
                 {"CodigoUtillaje", " - Utillajes", "UTILLAJE;0"},
                 {"DescripcionAmpliada", " - Descripción Ampliada", ""}};
    TDataSet *tabla = rejilla->DataSet();
    for (const auto &memo : memos) {
        if (campo->FieldName() != QLatin1String(memo.Campo))
            continue;
        try {
            tabla->Edit();
        } catch (const std::exception &) {
            return;
        }
        const QString titulo = QStringLiteral("Operación ") +
                               tabla->FieldByName(QStringLiteral("NumeroOperacion"))->AsString() +
                               QString::fromUtf8(memo.Titulo);
        campo->SetAsString(
            VisualizarAsignarCampoTexto(tabla, titulo, campo->FieldName(), {}, QString::fromLatin1(memo.Busqueda)));
    }
}

// The margin row's expression written with the expression builder over the route's cost variables.
void TfOCLIOFER::ConstruirExpresionMargen()
{
    // The form is created without an owner because the unique_ptr destroys it; an owner would try
    // to delete it as well.
    std::unique_ptr<TfGENEEXPR> generador(TForm::Create<TfGENEEXPR>(nullptr));
    generador->ListaVariables = {QStringLiteral("VARIABLE"), QStringLiteral("PrecioOperacionesInternas"),
                                 QStringLiteral("PrecioOperacionesExternas"), QStringLiteral("PrecioComponentes")};
    // Cancelling, or accepting an empty expression, leaves the margin row as it was and not even
    // in edit.
    if (generador->ShowModal() != mrOk || generador->Expresion.isEmpty())
        return;
    try {
        Table15->Edit();
        Table15->FieldByName(QStringLiteral("Expresion"))->SetAsString(generador->Expresion);
    } catch (const std::exception &) {
        // A row that cannot be edited keeps its expression.
    }
}

void TfOCLIOFER::DBGridDrawColumnCellRuta(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                          TGridDrawState State)
{
    auto *rejilla = dynamic_cast<TQVNDBGrid *>(Sender);
    if (!rejilla)
        return;
    // Columns without a field go to the standard drawing too, so the code below can rely on having
    // one.
    if (!Column || !Column->Field() ||
        (Column->FieldName() != u"CodigoGama" && Column->FieldName() != u"CodigoUtillaje")) {
        DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        return;
    }
    TCanvas &lienzo = rejilla->Canvas();
    // The background is filled before the text, which would otherwise be covered. The cell shows
    // only what PrimerCodigoLista returns, in grey, and the field's value is not changed.
    lienzo.FillRect(Rect);
    lienzo.Font().SetColor(ColorMejorado(QColor(0x80, 0x80, 0x80)));
    lienzo.TextOut(Rect.left(), Rect.top() + 2, PrimerCodigoLista(Column->Field()->AsString()));
}

// Converts a time as soon as it is entered in the operations grid. A null field means that the
// record as a whole changed, not one value, and is ignored along with changes made by imports or
// by this handler itself.
void TfOCLIOFER::DataSource12DataChange(TField *Field)
{
    if (!Field || importandoOperaciones || convirtiendoTiempos || !Editando(Table12))
        return;
    const QString nombre = Field->FieldName();
    if (nombre != u"TiempoPreparacionPrev" && nombre != u"TiempoEjecucionPrev")
        return;
    // The mode is asked for at the first time entered and then kept for the following ones.
    // Without a selection hook the time stays as typed.
    if (SexagesimalOCentesimal.isEmpty()) {
        const auto &elegir = TModuloDatos::Ganchos().SeleccionOpciones;
        if (!elegir)
            return;
        SexagesimalOCentesimal =
            elegir(QStringLiteral("Titulo=Modo Introducción Tiempos\r\nFormato=0,0,300,0\r\n"
                                  "Opciones=Modo en que introducir los tiempos"),
                   {QStringLiteral("Sexagesimal"), QStringLiteral("Centesimal"), QStringLiteral("Minutos")})
                .trimmed();
        // A cancelled choice is not remembered, so the next time entered asks again.
        if (SexagesimalOCentesimal.startsWith(u"Cancelar"))
            SexagesimalOCentesimal.clear();
    }
    const Decimal convertido = ConvertirTiempo(SexagesimalOCentesimal, Field->AsBCD());
    // An unchanged result is not written back, which spares a needless change event.
    if (convertido == Field->AsBCD())
        return;
    convirtiendoTiempos = true;
    // Writing the field fires this handler again, and without the flag the converted time would be
    // converted a second time. The guard lowers it even if the write throws.
    const auto fin = OnScopeExit([this] { convirtiendoTiempos = false; });
    Field->SetAsBCD(convertido);
}

// Sends the user back to the page whose row is unfinished. The page has already changed when this
// runs, so the change is undone, not prevented. If both tables are in edit, the operations page
// wins.
void TfOCLIOFER::PageControl3Change(TComponent *)
{
    if (!Editando(Table12) && !Editando(Table13))
        return;
    // The way back to the edited page changes the page too: it is no change to warn about.
    TTabSheet *editada = Editando(Table12) ? PagOperaciones : PagComponentes;
    if (PageControl3->ActivePage() == editada)
        return;
    MensajeAviso(QStringLiteral("¡Debe terminar la edición antes de cambiar de carpeta!"));
    PageControl3->SetActivePage(editada);
}

} // namespace qvn
