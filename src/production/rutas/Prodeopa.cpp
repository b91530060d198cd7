/*
 * Maintains the terms agreed with a supplier for an operation of an article's route, stored in
 * PROVOPE under a four-part key, with their bands by date and quantity in PROVOPER. The
 * constructor ties events to the tables, menus and key edits; leaving a key edit validates it
 * against the supplier, article, route and operation tables. Posting the terms carries their price
 * over to the operation when the operation's process is that supplier. Searches fill the key from
 * a chosen row, and deletion clears the bands that share the key.
 */
#include "Prodeopa.h"

#include "Prodruta.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <warehouse/EspecificacionesCliente.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// The order is relied on by position: Clave answers the values this way, index 3 is the operation
// number, and the operation search takes the list from the article onwards. Changing it breaks the
// bound queries as well as the link to the bands.
const QStringList CamposClaveEspecificacion = {QStringLiteral("CodigoProveedor"), QStringLiteral("CodigoArticulo"),
                                               QStringLiteral("CodigoRuta"), QStringLiteral("NumeroOperacion")};

} // namespace

// Turns the operation's price into the price of the terms, the reverse of the product in
// ActualizarPrecioOperacion: 10 with factor 4 gives 2.5, and saving 2.5 gives 10 back. A zero
// factor means no conversion and also avoids the division. Rounding makes the way back inexact: 10
// with factor 3 gives 3.33, which returns as 9.99.
Decimal PrecioEspecificacionDeOperacion(const Decimal &PrecioOperacion, const Decimal &Factor)
{
    if (Factor.IsZero())
        return PrecioOperacion;
    return RedondearDecimales(2, PrecioOperacion.Divided(Factor, 10));
}

// Declares supplier and operation as the form's key edits, while article and route are plain
// columns checked by their own exit handlers. NombreProveedor and the three descriptions of
// article, route and operation must be named as the calculated fields made in the constructor. The
// limits 1 to 9999 are repeated in CampoClaveOperacionExit and have to change together.
TDeclaracionMaestro DeclaracionEspecificacionesOperacion()
{
    const TOpcionesColumna cifra{.Formato = "#,###.##"};
    return TMaestro("fPRODEOPA", "PROVOPE", "Maestro de Especificaciones Proveedor-Operación")
        .Tamano(652, 420)
        .MantenerNombreTabla()
        .Clave("CodigoProveedor", "NumeroOperacion")
        .RangoClave(1, 9999)
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .AvisoAlta("¡ El registro no ha sido grabado !")
        .Columna("CodigoProveedor", "Proveedor")
        .Columna("NombreProveedor", "")
        .Columna("CodigoArticulo", "Artículo")
        .Columna("DescripcionArticulo", "")
        .Columna("CodigoRuta", "Ruta")
        .Columna("DescripcionRuta", "")
        .Columna("NumeroOperacion", "Operación")
        .Columna("DescripcionOperacion", "")
        .Pagina("PaginaGeneral", "General")
        .Columna("Descripcion", "Descripción")
        .Columna("DescripcionAmpliada", "D.Ampliada", {.Alto = 40})
        .Columna("Precio", "Precio", cifra)
        .Columna("UnidadMedida", "Ud.Medida")
        .Columna("TiempoPreparacionPrev", "T.Preparación", cifra)
        .Columna("TiempoEjecucionPrev", "T.Ejecución", cifra)
        .Pagina("PaginaRango", "Rango");
}

// Binds the event name CampoClaveExit to this class's own handler, on top of what the base form's
// class publishes.
const TMetaClass &TfPRODEOPA::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODEOPA"), &TFormMaestro::StaticMetaClass())
                                       .Method(QStringLiteral("CampoClaveExit"), &TfPRODEOPA::CampoClaveOperacionExit);
    return meta;
}

TfPRODEOPA::TfPRODEOPA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormEspecificacion(AOwner, std::move(Declaracion), QStringLiteral("PROVOPER"),
                          {{QStringLiteral("DesdeFecha"), QStringLiteral("Desde Fecha")},
                           {QStringLiteral("HastaFecha"), QStringLiteral("Hasta Fecha")},
                           {QStringLiteral("DesdeCantidad"), QStringLiteral("Desde Cantidad")},
                           {QStringLiteral("HastaCantidad"), QStringLiteral("Hasta Cantidad")},
                           {QStringLiteral("Precio"), QStringLiteral("Precio")},
                           {QStringLiteral("TiempoPreparacionPrev"), QStringLiteral("T.Preparación")},
                           {QStringLiteral("TiempoEjecucionPrev"), QStringLiteral("T.Ejecución")}},
                          {QStringLiteral("Precio"), QString(), QStringLiteral("Compra")})
{
    CamposPersistentes(this, Table1, QStringLiteral("PROVOPE"));
    // These fields are not stored in PROVOPE; Table1CalcFields gives them their values from the
    // related tables.
    for (const char *nombre : {"NombreProveedor", "DescripcionArticulo", "DescripcionRuta", "DescripcionOperacion"})
        new TField(this, Table1, QString::fromUtf8(nombre), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    // The operation's price is updated from the record just posted, while Table1 still stands on
    // it, and then the base form does its own work.
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        ActualizarPrecioOperacion();
        Table1AfterPost(DataSet);
    });
    // A range belongs to the whole four-part key.
    EspecificacionRango->SetMasterFields(CamposClaveEspecificacion.join(u';'));
    // A new band must carry the four key values of the terms it belongs to, or the master link
    // would not show it. Its number and default limits are set after the key is in place.
    EspecificacionRango->SetOnNewRecord([this](TDataSet *DataSet) {
        DBGridRango->SetSelectedIndex(0);
        for (const QString &campo : CamposClaveEspecificacion)
            DataSet->FieldByName(campo)->SetValue(Table1->FieldByName(campo)->Value());
        DataSet->FieldByName(QStringLiteral("Linea"))->SetAsInteger(NumeroBanda(EspecificacionRango));
        AsignarBandaPorDefecto(DataSet);
    });
    // Has to come before the lookups by name below; an item that is not found is passed over.
    CrearComandos();
    // Only the price is agreed in these terms.
    for (const char *nombre : {"PopupInicializarelvalordelosDescuentos1", "PopupAsignarValoralosDescuentos1", "NP2"})
        if (TMenuItem *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromLatin1(nombre))))
            item->SetVisible(false);
    // The price commands of the base form, paired with the menu items that start them, so that one
    // loop can put the same authorisation before each.
    const struct
    {
        const char *nombre;
        void (TFormEspecificacion::*click)(TComponent *);
    } cambios[] = {
        {"PopupInicializarelValordelPrecio1", &TFormEspecificacion::InicializarelValordelPrecio1Click},
        {"PopupAsignarValoralPrecio1", &TFormEspecificacion::AsignarValoralPrecio1Click},
        {"PopupIncrementoPorcentualdelPrecio1", &TFormEspecificacion::IncrementoPorcentualdelPrecio1Click},
    };
    // Authorisation is asked on each click and a refusal leaves the prices alone. The method
    // pointer is copied into the handler because the array ends with the constructor.
    for (const auto &c : cambios)
        if (TMenuItem *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromLatin1(c.nombre))))
            item->SetOnClick([this, click = c.click](TComponent *Sender) {
                if (ModificacionAutorizada(this))
                    (this->*click)(Sender);
            });
    // Article and route are not the form's declared key edits, so their checks on leaving are
    // attached by hand; a column without such an edit is left as it is.
    if (auto *articulo = dynamic_cast<TDBEdit *>(ControlCampo(QStringLiteral("CodigoArticulo"))))
        articulo->SetOnExit([this](TComponent *Sender) { EditCodigoArticuloExit(Sender); });
    if (auto *ruta = dynamic_cast<TDBEdit *>(ControlCampo(QStringLiteral("CodigoRuta"))))
        ruta->SetOnExit([this](TComponent *Sender) { EditCodigoRutaExit(Sender); });
    // The base creation runs first, so that the exit handler set here is the one that remains.
    SetOnCreate([this](TComponent *Sender) {
        FormCreate(Sender);
        EditCodigo->SetOnExit([this](TComponent *S) { CampoClaveOperacionExit(S); });
        // textEdited is emitted for the user's typing and not when the program sets the text, so
        // moving between records does not mark a change. Just an existing record being edited sets
        // the mark; a new one is recognised by its state.
        QObject::connect(EditCodigo, &QLineEdit::textEdited, EditCodigo,
                         [this] { cambioOperacion_ = Table1->State() == TDataSetState::dsEdit; });
    });
}

// The handlers call this class's methods through the captured pointer. They are detached first
// because the edits may outlive this part of the object, and losing the focus during the base's
// destruction would call into a part already gone.
TfPRODEOPA::~TfPRODEOPA()
{
    for (const char *campo : {"CodigoArticulo", "CodigoRuta"})
        if (TControl *control = ControlCampo(QString::fromLatin1(campo)))
            control->SetOnExit(nullptr);
    if (EditCodigo)
        EditCodigo->SetOnExit(nullptr);
}

// Values in the order supplier, article, route, operation, read from the record's fields and not
// from text still being typed.
QVariantList TfPRODEOPA::Clave() const
{
    QVariantList clave;
    for (const QString &campo : CamposClaveEspecificacion)
        clave << Table1->FieldByName(campo)->Value();
    return clave;
}

// Looks up the four descriptions for the record being calculated. Routes are searched within their
// article and operations within article and route, as their codes alone do not identify them. This
// runs for each recalculated record and costs four queries.
void TfPRODEOPA::Table1CalcFields(TDataSet *DataSet)
{
    const auto texto = [DataSet](const char *Campo) {
        return DataSet->FieldByName(QString::fromLatin1(Campo))->AsString();
    };
    DataSet->FieldByName(QStringLiteral("NombreProveedor"))
        ->SetValue(bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"),
                             {DataSet->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger()}));
    DataSet->FieldByName(QStringLiteral("DescripcionArticulo"))
        ->SetValue(
            bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {texto("CodigoArticulo")}));
    DataSet->FieldByName(QStringLiteral("DescripcionRuta"))
        ->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                             {texto("CodigoArticulo"), texto("CodigoRuta")}));
    DataSet->FieldByName(QStringLiteral("DescripcionOperacion"))
        ->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM OPERCION WHERE CodigoArticulo = ? AND "
                                            "CodigoRuta = ? AND NumeroOperacion = ?"),
                             {texto("CodigoArticulo"), texto("CodigoRuta"),
                              DataSet->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger()}));
}

// While an edit is being left, its text may not have reached the field yet, so that edit's text is
// preferred and other parts come from the record. With "R2" typed over a stored "R1", leaving the
// route edit gives "R2".
QString TfPRODEOPA::Valor(TControl *Control, const QString &Campo) const
{
    auto *edit = dynamic_cast<TDBEdit *>(ControlCampo(Campo));
    return (Control && Control == edit ? edit->text() : Table1->FieldByName(Campo)->AsString()).trimmed();
}

// Comprueba decides from Control which key parts are checked. The order is supplier, article,
// route and operation, since the later queries depend on the article and route already settled;
// the first failure ends the check through Rechazar.
bool TfPRODEOPA::ValidarEspecificacion(TControl *Control)
{
    if (SinComprobacion())
        return true;
    TControl *articuloEdit = ControlCampo(QStringLiteral("CodigoArticulo"));
    TControl *rutaEdit = ControlCampo(QStringLiteral("CodigoRuta"));
    if (Comprueba(Control, EditCodigoP1) && bd::Fila(QStringLiteral("SELECT Codigo FROM PROVEEDR WHERE Codigo = ?"),
                                                     {Valor(Control, QStringLiteral("CodigoProveedor")).toLongLong()})
                                                .isEmpty())
        return Rechazar(EditCodigoP1, QStringLiteral("No existe el Proveedor"));
    TField *articulo = Table1->FieldByName(QStringLiteral("CodigoArticulo"));
    if (Comprueba(Control, articuloEdit)) {
        QString codigo;
        // The search also gives back the article code to use. Without the warehouse module no
        // article can be confirmed, so it is refused.
        if (!MDAlmacen || !MDAlmacen->ExisteCodigoArticulo(Valor(Control, articulo->FieldName()), codigo))
            return Rechazar(articuloEdit, QStringLiteral("No existe el Artículo"));
        // Stores the code found when it differs from the field, so that the route and operation
        // queries below use it; an equal code does not touch the record.
        if (codigo != articulo->AsString())
            articulo->SetAsString(codigo);
    }
    const QString ruta = Valor(Control, QStringLiteral("CodigoRuta"));
    // An empty route is not looked up here; the operation query still receives it as the route
    // code.
    if (Comprueba(Control, rutaEdit) && !ruta.isEmpty() &&
        bd::Fila(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                 {articulo->AsString(), ruta})
            .isEmpty())
        return Rechazar(rutaEdit, QStringLiteral("No existe la Ruta para este Artículo"));
    if (Comprueba(Control, EditCodigo) &&
        bd::Fila(QStringLiteral("SELECT NumeroOperacion FROM OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                "NumeroOperacion = ?"),
                 {articulo->AsString(), ruta, Valor(Control, QStringLiteral("NumeroOperacion")).toInt()})
            .isEmpty())
        return Rechazar(EditCodigo, QStringLiteral("No existe la Operación"));
    return true;
}

void TfPRODEOPA::EditCodigoArticuloExit(TComponent *Sender)
{
    if (SinComprobacion())
        return;
    // An article left empty gives up the record: the pending changes are cancelled instead of
    // reporting an unknown article.
    if (Valor(dynamic_cast<TControl *>(Sender), QStringLiteral("CodigoArticulo")).isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    if (!ValidarEspecificacion(dynamic_cast<TControl *>(Sender)))
        Abort();
}

void TfPRODEOPA::EditCodigoRutaExit(TComponent *Sender)
{
    if (!SinComprobacion() && !ValidarEspecificacion(dynamic_cast<TControl *>(Sender)))
        Abort();
}

// The operation's key part: its range, the operation in the route, then the
// whole four-part key not taken by other terms.
void TfPRODEOPA::CampoClaveOperacionExit(TComponent *)
{
    // The raw text is read instead of the field so that empty or non-numeric input can be told
    // apart. Leaving by cancel or with no text drops the pending record.
    const QString texto = EditCodigo->text().trimmed();
    if (SaliendoPorCancelar() || texto.isEmpty()) {
        Table1->Cancel();
        Abort();
    }
    bool entero = false;
    const int numero = texto.toInt(&entero);
    // 1 and 9999 pass, while 0, 10000 and "abc" are refused. This comes before the SinComprobacion
    // test, so the range holds even where the database checks are skipped.
    if (!entero || numero < 1 || numero > 9999) {
        MensajeAviso(QStringLiteral("¡ El valor debe estar entre 1 y 9999 !"));
        EditCodigo->SetFocus();
        Abort();
    }
    if (SinComprobacion())
        return;
    if (!ValidarEspecificacion(EditCodigo))
        Abort();
    // An existing record whose number was not typed over would find itself in the query below, so
    // the duplicate search is for new records and changed numbers.
    const bool insertando = Table1->State() == TDataSetState::dsInsert;
    if (!insertando && !cambioOperacion_)
        return;
    QVariantList clave = Clave();
    // The field may still hold the former number, so the one just typed takes its place in the
    // key.
    clave[3] = numero;
    if (!bd::Fila(QStringLiteral("SELECT Precio FROM PROVOPE WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND "
                                 "CodigoRuta = ? AND NumeroOperacion = ?"),
                  clave)
             .isEmpty()) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        if (insertando)
            EditCodigo->SetFocus();
    }
}

// Carries the saved price to the operation, turned back into the operation's unit by the purchase
// factor: 2.5 with factor 4 writes 10, and a zero factor writes the price unchanged. It reads the
// key and price from Table1, so it must run while the saved record is current.
void TfPRODEOPA::ActualizarPrecioOperacion()
{
    // The saved number is now the record's own, so leaving the edit again must not take it for a
    // change.
    cambioOperacion_ = false;
    const QVariantList clave = Clave();
    try {
        const QVariantMap operacion =
            bd::Fila(QStringLiteral("SELECT CodigoProceso, FactorConversionCompra FROM OPERCION WHERE CodigoArticulo = "
                                    "? AND CodigoRuta = ? AND NumeroOperacion = ?"),
                     {clave.at(1), clave.at(2), clave.at(3)});
        // The price goes over just when the operation's process code is this supplier's code. They
        // are compared as text, so supplier 12 matches "12" with spaces around it but not "012".
        if (operacion.isEmpty() ||
            operacion.value(QStringLiteral("CodigoProceso")).toString().trimmed() != clave.at(0).toString())
            return;
        const Decimal precio = Table1->FieldByName(QStringLiteral("Precio"))->AsBCD();
        const Decimal factor =
            Decimal::FromVariant(operacion.value(QStringLiteral("FactorConversionCompra"))).value_or(Decimal());
        bd::Ejecutar(QStringLiteral("UPDATE OPERCION SET Precio = ? WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                    "NumeroOperacion = ?"),
                     {(factor.IsZero() ? precio : precio * factor).ToVariant(), clave.at(1), clave.at(2), clave.at(3)});
    } catch (const std::exception &) {
        // The operation keeps its price; the terms are saved all the same.
    }
}

// Each key edit searches its own table, and the chosen row fills that part and the parts it
// depends on: picking an operation also sets its article and route. Other edits go to the base
// form's search.
void TfPRODEOPA::BuscarDatosEdit(TComponent *Sender)
{
    const struct
    {
        TControl *edit;
        const char *tabla;
        QStringList campos; // the chosen row's key values, in order
    } partes[] = {
        {EditCodigoP1, "PROVEEDR", {QStringLiteral("CodigoProveedor")}},
        {ControlCampo(QStringLiteral("CodigoArticulo")), "ARTICULO", {QStringLiteral("CodigoArticulo")}},
        {ControlCampo(QStringLiteral("CodigoRuta")),
         "RUTA",
         {QStringLiteral("CodigoArticulo"), QStringLiteral("CodigoRuta")}},
        {EditCodigo, "OPERCION", CamposClaveEspecificacion.mid(1)},
    };
    // Edits that the form lacks are null here; the first test keeps a null Sender from matching
    // one of them.
    const auto parte = std::find_if(std::begin(partes), std::end(partes),
                                    [Sender](const auto &p) { return p.edit && p.edit == Sender; });
    if (parte == std::end(partes)) {
        TFormEspecificacion::BuscarDatosEdit(Sender);
        return;
    }
    // The fields can be written just in edit or insert state, so a record being browsed is opened
    // before the search. If it cannot be opened the search is not offered.
    try {
        if (Table1->State() == TDataSetState::dsBrowse)
            Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDato(QString::fromLatin1(parte->tabla), 0, {}) : QVariant();
    // A key of one value arrives as a list of one, so single and compound keys are handled alike.
    // Nothing chosen leaves the fields as they were, though the record may now be in edit state.
    const QStringList clave = elegido.toStringList();
    if (elegido.isNull() || clave.isEmpty())
        return;
    // Fields and key values are matched by position: for a route, "A1" goes to the article and
    // "R2" to the route. A key shorter than the list gives empty strings for the rest.
    for (int i = 0; i < parte->campos.size(); ++i)
        Table1->FieldByName(parte->campos[i])->SetAsString(clave.value(i).trimmed());
}

// Deletes the bands of the current terms by their whole key, so Table1 must still stand on the
// record concerned. The band table is then refreshed, as the deletion went by direct SQL and not
// through it.
void TfPRODEOPA::ComprobarEliminacion()
{
    bd::Ejecutar(QStringLiteral("DELETE FROM PROVOPER WHERE CodigoProveedor = ? AND CodigoArticulo = ? AND "
                                "CodigoRuta = ? AND NumeroOperacion = ?"),
                 Clave());
    TModuloDatos::RefrescarTabla(EspecificacionRango);
}

} // namespace qvn
