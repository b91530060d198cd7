// The checks of the routes master and the values they derive while the user
// types: the header's article, route, replaced route and version; an
// operation's (or alternative's) catalogue code, work centre or supplier,
// control plans, tools, operator, price, number and typed times; a
// component's article, route or version and operation; the pick lists.
#include "Prodruta.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <production/MDProduccion.h>
#include <quotations/ValidacionRutaAuxiliar.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// Set-key state counts as editing along with edit and insert; a table that is merely being browsed
// does not, so a check of the whole form leaves its row alone.
bool TablaEditada(const TDataSet *Tabla)
{
    const TDataSetState estado = Tabla->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

// The table name is joined into the statement because a name cannot be bound as a parameter, so
// callers pass fixed names; the code itself is bound.
bool ExisteCodigo(const QString &Tabla, const QVariant &Codigo)
{
    return !bd::Fila(QStringLiteral("SELECT Codigo FROM ") + Tabla + QStringLiteral(" WHERE Codigo = ?"), {Codigo})
                .isEmpty();
}

// Each non-empty line of a memo of codes that the master does not hold warns once.
bool CodigosDeMemoExisten(const QString &Memo, const QString &Tabla, const QString &Aviso)
{
    // The loop goes on after a missing code, so one pass reports them all. With "A1\r\n\r\nB2" the
    // run of line breaks counts as one separator and A1 and B2 are looked up; an empty memo
    // passes.
    bool correcto = true;
    for (const QString &linea : Memo.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString codigo = linea.trimmed();
        if (!codigo.isEmpty() && !ExisteCodigo(Tabla, codigo)) {
            MensajeAviso(Aviso + codigo + QStringLiteral("!"));
            correcto = false;
        }
    }
    return correcto;
}

// Without the production module the answer is an empty string, so a comparison with "SI" simply
// fails.
QString ParametroProduccion(const char *Nombre)
{
    return MDProduccion ? MDProduccion->Parametro(QString::fromLatin1(Nombre)).trimmed() : QString();
}

// A true result also proves that MDAlmacen is not null. Callers rely on this when they use the
// pointer right after testing this function, so keep that test first in their conditions.
bool ControlVersiones()
{
    return MDAlmacen && MDAlmacen->ControlVersion();
}

} // namespace

// Decides whether the check of one field is due. From the grid, only the selected column's check
// runs; from the table, the checks of the whole row run; with no sender they run if the table is
// being edited. Any other sender gives false. Leaving "Precio" in the grid, for instance, makes
// the rule true for "Precio" and false for "CodigoGama".
bool TfPRODRUTA::Regla(TComponent *Sender, TQVNDBGrid *Rejilla, TQVNTable *Tabla, const char *Campo) const
{
    if (Sender == Rejilla) {
        const TField *campo = Rejilla->SelectedField();
        return campo && campo->FieldName() == QLatin1String(Campo);
    }
    return Sender == Tabla || (!Sender && TablaEditada(Tabla));
}

// True means there is nothing to object to: no field, an index outside the columns, a column
// showing another field or one without a pick list. Only a column that matches the field and has a
// list goes on to ValorDeLista.
bool TfPRODRUTA::ValorListaColumnaOK(TQVNDBGrid *Grid, TField *Field)
{
    const int indice = Grid->SelectedIndex();
    if (!Field || indice < 0 || indice >= Grid->Columns().Count())
        return true;
    TColumn *columna = Grid->Columns().Items(indice);
    if (columna->FieldName() != Field->FieldName() || columna->PickList().isEmpty())
        return true;
    return ValorDeLista(Field->AsString(), columna->PickList(), columna->Title().Caption());
}

bool TfPRODRUTA::ValidacionDatosOK(TComponent *Sender)
{
    // While a route is being duplicated or the form is closing by cancel, the answer is true
    // without looking at any table.
    if (EstaDuplicando || SaliendoPorCancelar())
        return true;
    if (!TablaEditada(Table1) && !TablaEditada(Table2) && !TablaEditada(Table3) && !TablaEditada(Table4))
        return true;
    // The four checks all run even after one fails, so the user gets every warning in one go; a
    // failure is only remembered in the result.
    bool correcto = ValidarCabecera(Sender);
    rellenada_ = false;
    if (!ValidarOperacion(Sender, Table2, DBGridOperaciones, false))
        correcto = false;
    if (!ValidarComponente(Sender))
        correcto = false;
    // The flag is shared by both calls of ValidarOperacion. Left set by a catalogue copy into an
    // operation, it would force the work centre and control plan checks on the alternative too.
    rellenada_ = false;
    if (!ValidarOperacion(Sender, Table4, DBGridAlternativas, true))
        correcto = false;
    return correcto;
}

bool TfPRODRUTA::ValidarCabecera(TComponent *Sender)
{
    bool correcto = true;
    // With no sender, the header's checks run together, but only if Table1 itself is being edited;
    // an edited operation or component alone does not trigger them.
    const bool todas = !Sender && TablaEditada(Table1);
    TField *articulo = Table1->FieldByName(QStringLiteral("CodigoArticulo"));
    TField *version = Table1->FieldByName(QStringLiteral("Version"));
    if (Sender == EditCodigoP1 || Sender == Table1 || todas) {
        // When the article's edit box is the sender, its own text is checked instead of the
        // field's value; the other cases read the field.
        const QString tecleado = (Sender == EditCodigoP1 ? EditCodigoP1->text() : articulo->AsString()).trimmed();
        QString propio;
        if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(tecleado, propio)) {
            // The code that the lookup gives back in propio replaces what was typed, and the field
            // is written only if the two differ.
            if (articulo->AsString() != propio)
                articulo->SetAsString(propio);
            // The current version is proposed only for a route being inserted; an existing route
            // keeps the version it has.
            if (Table1->State() == TDataSetState::dsInsert && ControlVersiones())
                version->SetAsString(MDAlmacen->VersionActual(propio));
        } else {
            MensajeAviso(QStringLiteral("¡El artículo no existe!"));
            correcto = false;
        }
    }
    if (Sender == EditCodigo) {
        TField *ruta = Table1->FieldByName(QStringLiteral("CodigoRuta"));
        // The route is emptied before the version is copied from it. If only the standard route is
        // used and "B" was typed, both the route and, under version control, the version end up
        // empty.
        if (ProgramaAlmacen() || ParametroProduccion("UtilizarSoloRutaStd") == u"SI")
            ruta->SetAsString(QString());
        if (ControlVersiones())
            version->SetAsString(ruta->AsString());
    }
    const QString sustituye = Table1->FieldByName(QStringLiteral("SustituyeACodigoRuta"))->AsString().trimmed();
    // An empty value means that no route is replaced and passes. Otherwise the replaced route must
    // belong to the same article, not just exist under another one.
    if ((Sender == ControlCampo(QStringLiteral("SustituyeACodigoRuta")) || todas) && !sustituye.isEmpty() &&
        bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                 {articulo->AsString(), sustituye})
            .isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe la ruta a la que sustituye!"));
        correcto = false;
    }
    if ((Sender == ControlCampo(QStringLiteral("Version")) || todas) && ControlVersiones() &&
        !MDAlmacen->ExisteVersion(articulo->AsString(), version->AsString())) {
        MensajeAviso(QStringLiteral("¡La versión del artículo no existe!"));
        correcto = false;
    }
    return correcto;
}

// Takes the price of an external operation from the specification that applies to its process,
// article, route and number at the present moment. If the warehouse module is absent or the lookup
// returns null, the row's price stays as it is.
void TfPRODRUTA::PrecioEspecificacion(TQVNTable *Tabla)
{
    if (!MDAlmacen)
        return;
    // A zero factor counts as 1; multiplying by it below would otherwise wipe out the price.
    Decimal factor = Tabla->FieldByName(QStringLiteral("FactorConversionCompra"))->AsBCD();
    if (factor.IsZero())
        factor = Decimal(1);
    const QVariant especificacion = MDAlmacen->MirarEspecificacionRangoOperacion(
        Tabla->FieldByName(QStringLiteral("CodigoProceso"))->AsString().trimmed().toInt(),
        Tabla->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
        Tabla->FieldByName(QStringLiteral("CodigoRuta"))->AsString(),
        Tabla->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), 0, 0, Clock::Now(), Decimal(1), Decimal(1),
        0);
    if (especificacion.isNull())
        return;
    // The first value is the price and the second says whether to apply the conversion factor. The
    // price is stored first because the product reads it back from the field: with 2.5, "SI" and a
    // factor of 10, the field takes 2.5 and then 25.
    const QVariantList valores = especificacion.toList();
    TField *precio = Tabla->FieldByName(QStringLiteral("Precio"));
    const Decimal especificado = Decimal::FromVariant(valores.value(0)).value_or(Decimal());
    if (!especificado.IsZero())
        precio->SetAsBCD(especificado);
    if (valores.value(1).toString() == u"SI")
        precio->SetAsBCD(precio->AsBCD() * factor);
}

// Replaces the time in the selected column with its value converted according to the
// "UnidadMedidaTiempo" parameter. An empty field is left null instead of being turned into a
// number.
void TfPRODRUTA::ConvertirTiempoTecleado(TQVNDBGrid *Rejilla)
{
    TField *campo = Rejilla->SelectedField();
    if (!campo || campo->IsNull())
        return;
    campo->SetAsBCD(ConvertirTiempo(ParametroProduccion("UnidadMedidaTiempo"), campo->AsBCD()));
}

// Serves both operations (Table2) and alternatives (Table4). Steps that derive values come before
// the checks that use them, so their order matters: the catalogue copy first, then the type and
// process it may have changed, then the checks that depend on these.
bool TfPRODRUTA::ValidarOperacion(TComponent *Sender, TQVNTable *Tabla, TQVNDBGrid *Rejilla, bool Alternativa)
{
    bool correcto = true;
    const auto campo = [Tabla](const char *Nombre) { return Tabla->FieldByName(QString::fromLatin1(Nombre)); };
    // Empty unless the grid is the sender, so the comparisons with a column name further down fail
    // by themselves when the row is posted or the whole form is checked.
    const QString seleccionada =
        Sender == Rejilla && Rejilla->SelectedField() ? Rejilla->SelectedField()->FieldName() : QString();
    // Leaving the last column checks nothing: the line's checks run when it is posted.
    if (!Alternativa && Sender == Rejilla && seleccionada == u"TextoAviso")
        return true;
    if (Regla(Sender, Rejilla, Tabla, "CodigoOperacion")) {
        const QString codigo = campo("CodigoOperacion")->AsString().trimmed();
        // An empty operation code is accepted. The catalogue is copied only on leaving the column
        // in the grid, so posting the row does not overwrite values the user has changed since. An
        // alternative with the same code as its operation copies nothing.
        if (!codigo.isEmpty() && !ExisteCodigo(QStringLiteral("CODIGOOP"), codigo)) {
            MensajeAviso(QStringLiteral("¡No existe el código de operación!"));
            correcto = false;
        } else if (!codigo.isEmpty() && Sender == Rejilla &&
                   (!Alternativa || codigo != Table2->FieldByName(QStringLiteral("CodigoOperacion"))->AsString())) {
            const QVariantMap catalogo = bd::Fila(QStringLiteral("SELECT * FROM CODIGOOP WHERE Codigo = ?"), {codigo});
            // The names are the same in the catalogue and the row except "Tipo", which goes to
            // "TipoOperacion". The try is inside the loop so that one rejected value does not stop
            // the ones after it.
            for (const char *nombre :
                 {"Tipo", "Descripcion", "DescripcionAmpliada", "CodigoProceso", "TiempoPreparacionPrev",
                  "TiempoEjecucionPrev", "UnidadTiempo", "Precio", "CodigoGama", "TextoAviso"}) {
                const QString origen = QString::fromLatin1(nombre);
                try {
                    campo(origen == u"Tipo" ? "TipoOperacion" : nombre)->SetValue(catalogo.value(origen));
                } catch (const std::exception &) {
                    // A value the row cannot take is skipped.
                }
            }
            // The process and control plans have just changed without the user visiting their
            // columns; the flag makes their checks run in this same pass.
            rellenada_ = true;
        }
    }
    // These are read only now because the catalogue copy may have replaced them; read earlier,
    // they would describe the previous operation.
    const bool interna = campo("TipoOperacion")->AsString() == u"Interna";
    const bool externa = campo("TipoOperacion")->AsString() == u"Externa";
    const QString proceso = campo("CodigoProceso")->AsString().trimmed();
    if (Regla(Sender, Rejilla, Tabla, "CodigoProceso") || rellenada_) {
        if (interna) {
            const QVariant descripcion =
                bd::Valor(QStringLiteral("SELECT Descripcion FROM PROCESO WHERE Codigo = ?"), {proceso});
            // A null description can mean either a missing work centre or one without a
            // description. The second query tells them apart, and only the missing one is refused.
            if (descripcion.isNull() && !ExisteCodigo(QStringLiteral("PROCESO"), proceso)) {
                MensajeAviso(QStringLiteral("¡ No existe el Centro de Proceso !"));
                correcto = false;
            } else
                campo("DescripcionProceso")->SetValue(descripcion);
        }
    }
    // The price depends on the conversion factor, so it is worked out again when the user leaves
    // that column, for external operations only.
    if (externa && Sender == Rejilla && seleccionada == u"FactorConversionCompra")
        PrecioEspecificacion(Tabla);
    if ((Regla(Sender, Rejilla, Tabla, "CodigoGama") || rellenada_) &&
        !CodigosDeMemoExisten(campo("CodigoGama")->AsString(), QStringLiteral("GCNTROL"),
                              QStringLiteral("¡No existe la Gama de Control ")))
        correcto = false;
    if (Regla(Sender, Rejilla, Tabla, "CodigoUtillaje") &&
        !CodigosDeMemoExisten(campo("CodigoUtillaje")->AsString(), QStringLiteral("UTILLAJE"),
                              Alternativa ? QStringLiteral("¡No existe el Utilleje ")
                                          : QStringLiteral("¡No existe el Utillaje ")))
        correcto = false;
    // CodigoProceso holds a work centre in an internal operation and a supplier in an external
    // one; DescripcionProceso receives the matching description or name. A text such as "12A" is
    // refused without a query, while a supplier with a null name is accepted.
    if ((Regla(Sender, Rejilla, Tabla, "CodigoProceso") || rellenada_) && externa) {
        // A supplier's code is an integer: any other text names none.
        bool entero = false;
        const int proveedor = proceso.toInt(&entero);
        const QVariant nombre =
            entero ? bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {proveedor})
                   : QVariant();
        if (!entero || (nombre.isNull() && !ExisteCodigo(QStringLiteral("PROVEEDR"), proveedor))) {
            MensajeAviso(QStringLiteral("¡ No existe el Proveedor !"));
            correcto = false;
        } else
            campo("DescripcionProceso")->SetValue(nombre);
    }
    if (Regla(Sender, Rejilla, Tabla, "CodigoOperario")) {
        const int operario = campo("CodigoOperario")->AsInteger();
        // Zero stands for no operator and is not looked up. The row is fetched whole so that an
        // operator with a null name is not taken for a missing one.
        if (operario != 0) {
            const QVariantMap fila =
                bd::Fila(QStringLiteral("SELECT Nombre FROM OPERARIO WHERE Codigo = ?"), {operario});
            if (fila.isEmpty()) {
                MensajeAviso(QStringLiteral("¡ No existe el Operario !"));
                correcto = false;
            } else
                campo("NombreOperario")->SetValue(fila.value(QStringLiteral("Nombre")));
        }
    }
    // A zero price is accepted in an operation that is not external; only a real amount is
    // refused.
    if (Regla(Sender, Rejilla, Tabla, "Precio") && !externa && !campo("Precio")->AsBCD().IsZero()) {
        MensajeAviso(QStringLiteral("¡ Solo llevan precio las operacion externas !"));
        correcto = false;
    }
    // Only an existing operation can have alternatives to leave behind, hence the edit state. They
    // are searched under the earlier article, route and number: changing 10 to 20 is refused if
    // OPERALT has a line for 10, while 10 left as 10 passes without a query.
    if (!Alternativa && Tabla->State() == TDataSetState::dsEdit &&
        ((Sender == Rejilla && seleccionada == u"NumeroOperacion") || Sender == Tabla || !Sender) &&
        DatosAnteriores.contains(QStringLiteral("NumeroOperacion"))) {
        const QVariant anterior = DatosAnteriores.value(QStringLiteral("NumeroOperacion"));
        if (anterior.toInt() != campo("NumeroOperacion")->AsInteger() &&
            !bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM OPERALT WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                     "NumeroOperacion = ?"),
                      {DatosAnteriores.value(QStringLiteral("CodigoArticulo")),
                       DatosAnteriores.value(QStringLiteral("CodigoRuta")), anterior.toInt()})
                 .isEmpty()) {
            MensajeAviso(QStringLiteral("Hay Operaciones Alternativas asociadas. Debe eliminarlas antes de cambiar el "
                                        "Número de Operación."));
            correcto = false;
        }
    }
    // Conversion happens only on leaving the column in the grid. Doing it again when the row is
    // posted would convert an already converted time.
    if (Sender == Rejilla && (seleccionada == u"TiempoPreparacionPrev" || seleccionada == u"TiempoEjecucionPrev"))
        ConvertirTiempoTecleado(Rejilla);
    // Only the grid's selected column is compared with its pick list, even when the whole row is
    // being checked.
    if ((Sender == Rejilla || Sender == Tabla || (!Sender && TablaEditada(Tabla))) &&
        !ValorListaColumnaOK(Rejilla, Rejilla->SelectedField()))
        correcto = false;
    return correcto;
}

bool TfPRODRUTA::ValidarComponente(TComponent *Sender)
{
    bool correcto = true;
    const auto campo = [this](const char *Nombre) { return Table3->FieldByName(QString::fromLatin1(Nombre)); };
    // Taken before anything is filled in. Tipo decides what CodigoRutaComponente means: a route
    // for a "Conjunto", a version for other types.
    const QString componente = campo("CodigoComponente")->AsString().trimmed();
    const bool conjunto = campo("Tipo")->AsString() == u"Conjunto";
    if (Regla(Sender, DBGridComponentes, Table3, "CodigoComponente")) {
        // A component equal to the article being routed would contain itself. The lookup below
        // still runs, so its description is filled in even though the row is refused.
        if (componente == ArticuloActual()) {
            MensajeAviso(QStringLiteral("¡No puede introducir como componente el mismo artículo padre!"));
            correcto = false;
        }
        const QVariantMap articulo =
            bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {componente});
        if (articulo.isEmpty()) {
            MensajeAviso(QStringLiteral("¡ No existe el Componente !"));
            correcto = false;
        } else {
            campo("Descripcion")->SetValue(articulo.value(QStringLiteral("Descripcion")));
            // A default is proposed only when the field is empty, so a route or version chosen by
            // the user survives. A "Conjunto" gets the route that corresponds to the current
            // version; other types get the version itself.
            if (campo("CodigoRutaComponente")->AsString().trimmed().isEmpty() && MDAlmacen) {
                const QString version = MDAlmacen->VersionActual(componente);
                campo("CodigoRutaComponente")
                    ->SetAsString(conjunto ? MDAlmacen->VersionARuta(componente, version, QString()) : version);
            }
        }
    }
    // Read after the default has been filled in, so that a proposed value is checked like a typed
    // one. The check waits for the row to be posted or the whole form to be checked.
    const QString ruta = campo("CodigoRutaComponente")->AsString().trimmed();
    if ((Sender == Table3 || (!Sender && TablaEditada(Table3))) && !ruta.isEmpty()) {
        if (!conjunto) {
            if (ControlVersiones() && !MDAlmacen->ExisteVersion(componente, ruta)) {
                MensajeAviso(QStringLiteral("¡ No existe la Versión del Componente !"));
                // A failed version check marks the component as wrong but does not end the method;
                // the operation number and pick list are still examined.
                correcto = false;
            }
        } else if (bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                            {componente, ruta})
                       .isEmpty()) {
            MensajeAviso(QStringLiteral("¡ No existe la Ruta del Componente !"));
            correcto = false;
        } else if (MDProduccion && MDProduccion->ExistenDiscontinuidadesEnRuta(componente, ruta)) {
            MensajeAviso(QStringLiteral("¡La Ruta del Componente (o la de alguno de sus componentes) está en situación "
                                        "\"Discontinuada\"!"));
            correcto = false;
        }
    }
    if (Regla(Sender, DBGridComponentes, Table3, "NumeroOperacion")) {
        // Operation zero is accepted as it is. Another number must be found in Table2 under the
        // current article and route, so a component cannot point to an operation of a different
        // route.
        const int operacion = campo("NumeroOperacion")->AsInteger();
        if (operacion != 0 && !Table2->Locate(QStringLiteral("CodigoArticulo;CodigoRuta;NumeroOperacion"),
                                              QVariantList{ArticuloActual(), RutaActual(), operacion})) {
            MensajeAviso(QStringLiteral("¡ No existe la Operacion !"));
            correcto = false;
        }
    }
    if ((Sender == DBGridComponentes || Sender == Table3 || (!Sender && TablaEditada(Table3))) &&
        !ValorListaColumnaOK(DBGridComponentes, DBGridComponentes->SelectedField()))
        correcto = false;
    return correcto;
}

} // namespace qvn
