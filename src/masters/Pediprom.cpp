/*
 * Maintains promotions, and locks the ones whose Origen is BackOffice against changes made here.
 * The lock is worked out again from the current row on opening, on scrolling and at each data
 * change, through DataSource1DataChangePromocion. The two filters are Key=Value texts edited
 * through a template built from the customer or article categories, then merged so that lines the
 * template does not know survive. The gift article and the person responsible are checked on
 * leaving their fields and again by ComprobarRegistro, and their names are calculated fields.
 */
#include "Pediprom.h"

#include "RegistroMaestros.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>

#include <QDate>

namespace qvn {

namespace {

// Field names, not control names: the lock handler finds each control through ControlCampo and
// passes over a field that has none. A new column that BackOffice promotions must not change here
// has to be added to this list.
const QStringList CamposBloqueados{QStringLiteral("Descripcion"),
                                   QStringLiteral("DescripcionAmpliada"),
                                   QStringLiteral("Tipo"),
                                   QStringLiteral("Situacion"),
                                   QStringLiteral("Comportamiento"),
                                   QStringLiteral("FechaInicio"),
                                   QStringLiteral("FechaFinal"),
                                   QStringLiteral("Descuento"),
                                   QStringLiteral("Precio"),
                                   QStringLiteral("CantidadX"),
                                   QStringLiteral("CantidadY"),
                                   QStringLiteral("CodigoMoneda"),
                                   QStringLiteral("CodigoArticuloRegalo"),
                                   QStringLiteral("ImporteInversion"),
                                   QStringLiteral("CodigoResponsable"),
                                   QStringLiteral("FiltroObjetivos"),
                                   QStringLiteral("FiltroObjetos")};

// A Key=Value line's key.
QString Clave(const QString &Linea)
{
    // Codigo=12 gives Codigo. A line without an equals sign comes back whole, as its own key.
    return Linea.section(u'=', 0, 0);
}

// Splits on LF and drops any CR, so texts with either kind of line ending give the same lines.
// Empty lines disappear, the one after a final line break included.
QStringList Lineas(const QString &Texto)
{
    QStringList lineas;
    for (QString linea : Texto.split(u'\n')) {
        linea.remove(u'\r');
        if (!linea.isEmpty())
            lineas << linea;
    }
    return lineas;
}

} // namespace

// DescripcionArticuloRegalo and NombreResponsable are not stored columns: the constructor creates
// them as calculated fields. The currency is shown by its description but kept in CodigoMoneda,
// which is why the lock list names that field.
TDeclaracionMaestro DeclaracionPromociones()
{
    return TMaestro("fPEDIPROM", "PROMCION", "Maestro de Promociones")
        .MantenerNombreTabla()
        .DimensionEstandar()
        .Tamano(760, 600)
        .RangoClave(1, 999999999)
        .SinRefrescoTrasEliminacionMultiple()
        .Foto()
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Pagina("PaginaGeneral", "General")
        .Columna("DescripcionAmpliada", "Descripción Ampliada", {.Alto = 60})
        .Columna("Tipo", "Tipo", {.Valores = {QStringLiteral("Lineal"), QStringLiteral("Global")}})
        .Columna("Situacion", "Situación", {.Valores = {QStringLiteral("Activa"), QStringLiteral("Inactiva")}})
        .Columna("Comportamiento", "Comportamiento",
                 {.Valores = {QStringLiteral("Acumulable"), QStringLiteral("NoAcumulable")}})
        .Columna("FechaInicio", "Fecha Inicio")
        .Columna("FechaFinal", "Fecha Final")
        .Columna("Descuento", "Porcentaje Dto.")
        .Columna("Precio", "Precio")
        .Columna("EsPrecioNeto", "Es Precio Neto", SoloSiNo("NO"))
        .Columna("CantidadX", "Cantidad X")
        .Columna("CantidadY", "Cantidad Y")
        .Columna("DescripcionMoneda", "Moneda",
                 {.Lookup = {.Tabla = "MONEDA", .Resultado = "Descripcion", .Campo = "CodigoMoneda"}})
        .Columna("CodigoArticuloRegalo", "Art. Regalo")
        .Columna("DescripcionArticuloRegalo", "")
        .Columna("ImporteInversion", "Importe Inversión")
        .Columna("CodigoResponsable", "Responsable", {.Formato = "#"})
        .Columna("NombreResponsable", "")
        .Columna("FiltroObjetivos", "Filtro Objetivos", {.Alto = 60})
        .Columna("FiltroObjetos", "Filtro Objetos", {.Alto = 60})
        .Columna("Origen", "Origen");
}

// With the prefix (GA)CLIENTE. and a category Zona the lines are Codigo= and (GA)CLIENTE.Zona=.
// Codigo comes first and the categories follow in the order given.
QString PlantillaFiltroPromocion(const QString &Prefijo, const QStringList &Categorias)
{
    QStringList lineas{QStringLiteral("Codigo=")};
    for (const QString &categoria : Categorias)
        lineas << Prefijo + categoria + u'=';
    return lineas.join(QStringLiteral("\r\n"));
}

// Joins what the editor returned with the earlier lines it could not offer. If the template has
// Codigo and Zona, the edited text Codigo= and Zona=Norte, and the earlier one Codigo=5 and
// Pais=ES, the result is Zona=Norte and Pais=ES. Codigo was offered and left empty, so its old
// value goes; Pais was never offered, so it stays.
QString ComponerFiltroPromocion(const QString &Editado, const QString &Anterior, const QString &Plantilla)
{
    QStringList claves;
    for (const QString &linea : Lineas(Plantilla))
        claves << Clave(linea);
    QStringList filtro;
    // A key without a value sets no condition and is not stored. Clearing a value in the editor is
    // thus the way to remove its line.
    for (const QString &linea : Lineas(Editado))
        if (!linea.section(u'=', 1, 1).isEmpty())
            filtro << linea;
    // Testing the key against the template is what keeps a line changed or cleared in the editor
    // from coming back with its old value.
    for (const QString &linea : Lineas(Anterior))
        if (!claves.contains(Clave(linea)) && !linea.section(u'=', 1, 1).isEmpty())
            filtro << linea;
    return filtro.join(QStringLiteral("\r\n"));
}

// Extends the form the base class built from the declaration. The base form's handlers for new
// rows, creation and scrolling are replaced by ones that call them first and then add the
// promotion's own steps.
TfPEDIPROM::TfPEDIPROM(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The lookup made the row's fields persistent: the names join them.
    for (const char *nombre : {"DescripcionArticuloRegalo", "NombreResponsable"})
        new TField(this, Table1, QString::fromUtf8(nombre), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    // The two fields just created are calculated, so they hold only what Table1CalcFields gives
    // them for each row.
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    for (const char *nombre : {"EditDescripcionArticuloRegalo", "EditNombreResponsable", "EditOrigen"})
        if (auto *edit = dynamic_cast<TDBEdit *>(FindComponent(QString::fromUtf8(nombre)))) {
            // None of these three fields is in CamposBloqueados, so the lock handler never makes
            // them editable again. Without focus they are also skipped when moving through the
            // form by keyboard.
            edit->SetReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->SetColor(palette().color(QPalette::Button));
        }
    // A button beside each filter memo.
    const auto boton = [this](const char *Nombre, const char *Campo, const char *Hint,
                              void (TfPEDIPROM::*Click)(TComponent *)) {
        // The memo is used unchecked, so Campo must be a declared column shown in a TDBMemo; the
        // Alto given to both filters belongs to that.
        auto *memo = dynamic_cast<TDBMemo *>(ControlCampo(QString::fromUtf8(Campo)));
        auto *b = Add<TSpeedButton>(memo->parentWidget(), QString::fromUtf8(Nombre),
                                    TBounds{memo->x() + memo->width() + 2, memo->y(), 23, 23}, [&](TSpeedButton &s) {
                                        s.SetCaption(QStringLiteral("..."));
                                        s.SetHint(QString::fromUtf8(Hint));
                                        s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
                                    });
        // The button was placed beside the memo at its full width, so it has to be moved after the
        // memo shrinks. A memo at 100 with width 400 goes down to 374, and the button moves from
        // 502 to 476, ending at 499, inside the old width.
        memo->SetWidth(memo->width() - 26);
        b->SetLeft(memo->x() + memo->width() + 2);
        return b;
    };
    pbEditar_FiltroObjetivos = boton("pbEditar_FiltroObjetivos", "FiltroObjetivos", "Editar Filtro Objetivos",
                                     &TfPEDIPROM::pbEditar_FiltroObjetivosClick);
    pbEditar_FiltroObjetos = boton("pbEditar_FiltroObjetos", "FiltroObjetos", "Editar Filtro Objetos",
                                   &TfPEDIPROM::pbEditar_FiltroObjetosClick);
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        // The base handler has to go first: it is the one that copies a duplicated row, and run
        // later it would overwrite the values below.
        Table1NewRecord(DataSet);
        // These replace whatever the duplication copied.
        for (const auto &[campo, valor] : {std::pair{"Tipo", "Lineal"}, std::pair{"Situacion", "Activa"},
                                           std::pair{"Comportamiento", "NoAcumulable"}, std::pair{"Origen", "ERP"}})
            Table1->FieldByName(QString::fromUtf8(campo))->SetAsString(QString::fromUtf8(valor));
        // Without the module there is no base currency to read, and the field keeps what the base
        // handler left in it.
        if (ModuloDatos)
            Table1->FieldByName(QStringLiteral("CodigoMoneda"))
                ->SetAsString(ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoMonedaBase")));
        // Qt turns an invalid time beside a valid date into midnight, so the field holds today at
        // 00:00.
        Table1->FieldByName(QStringLiteral("FechaInicio"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
    });
    // Leaving the gift article or the person responsible checks it; the focus stays on a wrong one.
    for (const auto &[campo, valido] : {std::pair{"CodigoArticuloRegalo", &TfPEDIPROM::ArticuloRegaloValido},
                                        std::pair{"CodigoResponsable", &TfPEDIPROM::ResponsableValido}})
        if (auto *edit = dynamic_cast<TDBEdit *>(ControlCampo(QString::fromUtf8(campo))))
            edit->SetOnExit([this, edit, comprobar = valido](TComponent *) {
                // Only a row being edited or inserted is checked. Leaving the field in order to
                // cancel must not be held back by a wrong code that is about to be discarded.
                const TDataSetState estado = Table1->State();
                if ((estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || SaliendoPorCancelar())
                    return;
                if (!(this->*comprobar)()) {
                    // The focus is moved before Abort, which ends the handler by an exception, so
                    // nothing after it would run.
                    edit->SetFocus();
                    Abort();
                }
            });
    // The handler ignores both arguments and works from the current row, which is why the calls
    // below can pass a null field.
    DataSource1->SetOnDataChange(
        [this](TDataSource *Sender, TField *Field) { DataSource1DataChangePromocion(Sender, Field); });
    // The promotion the window opens on is locked or freed as it shows.
    SetOnCreate([this](TComponent *Sender) {
        // The base FormCreate goes first: on a closed table EsBackOffice answers false, and a
        // locked promotion would be shown as free.
        FormCreate(Sender);
        DataSource1DataChangePromocion(DataSource1, nullptr);
    });
    // Moving to another promotion locks or frees it as well.
    Table1->SetAfterScroll([this](TDataSet *DataSet) {
        Table1AfterScroll(DataSet);
        DataSource1DataChangePromocion(DataSource1, nullptr);
    });
}

bool TfPEDIPROM::EsBackOffice() const
{
    // A closed table counts as not locked. The state is tested first because there is no row to
    // read Origen from.
    return Table1->Active() && Table1->FieldByName(QStringLiteral("Origen"))->AsString() == u"BackOffice";
}

// Sets the lock in both directions on every run, so moving from a BackOffice promotion to another
// one frees the controls again.
void TfPEDIPROM::DataSource1DataChangePromocion(TDataSource *, TField *)
{
    const bool bloqueado = EsBackOffice();
    for (const QString &campo : CamposBloqueados) {
        // The currency's control is its list of currencies (EditCodigoMoneda).
        TControl *control = ControlCampo(campo);
        // SetReadOnly is called on each concrete control class, hence the chain of casts. A
        // control of any other class gets only the colour, and a null one falls through every
        // branch.
        if (auto *edit = dynamic_cast<TDBEdit *>(control))
            edit->SetReadOnly(bloqueado);
        else if (auto *memo = dynamic_cast<TDBMemo *>(control))
            memo->SetReadOnly(bloqueado);
        else if (auto *lista = dynamic_cast<TDBComboBox *>(control))
            lista->SetReadOnly(bloqueado);
        else if (auto *busqueda = dynamic_cast<TDBLookupComboBox *>(control))
            busqueda->SetReadOnly(bloqueado);
        if (control)
            control->SetColor(palette().color(bloqueado ? QPalette::Button : QPalette::Base));
    }
    // The menu entries are found by component name, so the strings must match those names letter
    // for letter. They follow the same lock as the fields, and an entry that does not exist is
    // skipped.
    for (const char *item : {"Examinar1", "BorrarlaImgen1"})
        if (auto *m = dynamic_cast<TMenuItem *>(FindComponent(QString::fromUtf8(item))))
            m->SetEnabled(!bloqueado);
}

void TfPEDIPROM::Table1CalcFields(TDataSet *DataSet)
{
    // A row without a code yet, such as one just begun, is left without names, as is every row
    // while the module is not there to look them up.
    if (DataSet->FieldByName(QStringLiteral("Codigo"))->AsInteger() == 0 || !ModuloDatos)
        return;
    // Reads one field of another table by its code. value(0) gives an empty string when the
    // returned list is empty, so the name is simply left blank.
    const auto nombre = [](const char *Tabla, const QString &Codigo, const char *Campo) {
        return ModuloDatos->MirarRegistroSinTabla(QString::fromUtf8(Tabla), Codigo, QString::fromUtf8(Campo))
            .toStringList()
            .value(0);
    };
    const QString regalo = DataSet->FieldByName(QStringLiteral("CodigoArticuloRegalo"))->AsString();
    if (!regalo.isEmpty())
        DataSet->FieldByName(QStringLiteral("DescripcionArticuloRegalo"))
            ->SetAsString(nombre("ARTICULO", regalo, "Descripcion"));
    const QString responsable = DataSet->FieldByName(QStringLiteral("CodigoResponsable"))->AsString();
    // toInt gives 0 for an empty or non-numeric text, so these are treated like the code 0: nobody
    // responsible and no lookup.
    if (responsable.toInt() != 0)
        DataSet->FieldByName(QStringLiteral("NombreResponsable"))
            ->SetAsString(nombre("OPERARIO", responsable, "Nombre"));
}

// An empty code is valid, as a promotion need not have a gift. Any other code must exist in
// ARTICULO, and while the module is missing it counts as not found. The warning is shown here, so
// callers only decide what to stop.
bool TfPEDIPROM::ArticuloRegaloValido()
{
    const QString codigo = Table1->FieldByName(QStringLiteral("CodigoArticuloRegalo"))->AsString();
    if (codigo.isEmpty() || (ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("ARTICULO"), codigo)))
        return true;
    MensajeAviso(QStringLiteral("¡No existe el Artículo ") + codigo + u'!');
    return false;
}

bool TfPEDIPROM::ResponsableValido()
{
    const QString codigo = Table1->FieldByName(QStringLiteral("CodigoResponsable"))->AsString();
    // The field may hold 0 for nobody, so 0 is accepted like an empty code, in line with
    // Table1CalcFields.
    if (codigo.isEmpty() || codigo == u"0" ||
        (ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("OPERARIO"), codigo)))
        return true;
    MensajeAviso(QStringLiteral("¡No existe el Responsable ") + codigo + u'!');
    return false;
}

void TfPEDIPROM::ComprobarRegistro()
{
    // Both are told.
    const bool regalo = ArticuloRegaloValido();
    // The first result was kept in a variable so that this check runs even when the article is
    // wrong. Joining the two calls directly with || would skip the second warning. Abort then
    // stops the caller.
    if (!ResponsableValido() || !regalo)
        Abort();
}

// Edits one filter field through the INI editor. Perfil chooses the categories to offer and
// Prefijo turns them into the keys stored in the filter.
void TfPEDIPROM::EditarFiltro(const QString &Campo, const QString &Perfil, const QString &Prefijo)
{
    if (EsBackOffice() || !ModuloDatos)
        return;
    try {
        // The row is put in edit before the editor opens, so nobody fills in a filter that could
        // not be written back.
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    TField *campo = Table1->FieldByName(Campo);
    QStringList categorias = Lineas(ModuloDatos->ListaCategoriasGAPerfil(Perfil));
    // Sorting gives the editor's lines a steady order, whatever the order in which the categories
    // arrive.
    categorias.sort();
    const QString plantilla = PlantillaFiltroPromocion(Prefijo, categorias);
    const QString titulo =
        Campo == u"FiltroObjetivos" ? QStringLiteral("Filtro Objetivos") : QStringLiteral("Filtro Objetos");
    // The text returned is either a cancellation mark or the edited lines. The merge that follows
    // must use this same template, since it takes a key missing from the template as one the user
    // was never shown.
    const QString editado =
        ModuloDatos->EditarRegistroINI(plantilla, campo->AsString(), titulo, QStringLiteral("Campo;Valor"), QString(),
                                       QStringLiteral("Accion=CancelacionEfectiva"));
    // Cancelling the editor leaves the filter as it was.
    if (!editado.startsWith(QLatin1String("Cancelada")))
        campo->SetAsString(ComponerFiltroPromocion(editado, campo->AsString(), plantilla));
}

void TfPEDIPROM::pbEditar_FiltroObjetivosClick(TComponent *)
{
    // The prefix is part of the stored keys. With another one, lines already saved would no longer
    // match the template: the editor would not offer them and the merge would carry them along
    // unchanged.
    EditarFiltro(QStringLiteral("FiltroObjetivos"), QStringLiteral("Cliente"), QStringLiteral("(GA)CLIENTE."));
}

void TfPEDIPROM::pbEditar_FiltroObjetosClick(TComponent *)
{
    EditarFiltro(QStringLiteral("FiltroObjetos"), QStringLiteral("Articulo"), QStringLiteral("(GA)ARTICULO."));
}

// Chooses the search by the control it was asked from: the filter memos open their editor, the two
// code fields search their table, and the rest goes to the base form.
void TfPEDIPROM::BuscarDatosEdit(TComponent *Sender)
{
    // A locked promotion gets no search at all, the base form's included, because a chosen value
    // would be written through the table, past the read-only controls.
    if (EsBackOffice())
        return;
    if (Sender == ControlCampo(QStringLiteral("FiltroObjetivos"))) {
        pbEditar_FiltroObjetivosClick(Sender);
        return;
    }
    if (Sender == ControlCampo(QStringLiteral("FiltroObjetos"))) {
        pbEditar_FiltroObjetosClick(Sender);
        return;
    }
    QString tabla, campo;
    if (Sender == ControlCampo(QStringLiteral("CodigoArticuloRegalo")))
        tabla = QStringLiteral("ARTICULO"), campo = QStringLiteral("CodigoArticuloRegalo");
    else if (Sender == ControlCampo(QStringLiteral("CodigoResponsable")))
        tabla = QStringLiteral("OPERARIO"), campo = QStringLiteral("CodigoResponsable");
    else
        return TFormMaestro::BuscarDatosEdit(Sender);
    try {
        // Tried before the search opens, so a row that cannot be edited ends the request without
        // asking for a choice.
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    // A null answer means that nothing was chosen, and the field keeps its value. Otherwise only
    // the part before the first semicolon is stored: 15;Tornillo gives 15.
    const QVariant elegido = BuscarDato(tabla, 0, QString());
    if (!elegido.isNull())
        Table1->FieldByName(campo)->SetAsString(elegido.toString().section(u';', 0, 0));
}

} // namespace qvn
