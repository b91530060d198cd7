/*
 * Lets a user type, change and delete stock movements one at a time, using the table for browsing
 * and editing but the stock ledger for saving. Saving validates the row, copies it into a
 * TDatosMovimiento, hands that to MDAlmacen in a transaction and cancels the table's own edit
 * before reading the rows again. A post that reaches the table by another way is aborted and
 * turned into the same save. After an insertion, the type, date and time are kept in the Dup
 * fields and proposed for the next new row, which is opened at once.
 */
#include "Almamovi.h"

#include "Almaldmo.h"

#include "TiposMovimiento.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QApplication>

namespace qvn {

namespace {

const char *const Cifra = "#,###.##";
const QString Generado =
    QStringLiteral("¡Este movimiento ha sido generado automáticamente desde otra sesión o programa!. ");

// The codes in the order of TiposMovimiento(); they fill the type's closed list of values and tell
// EditCantidadExit which types can have a price proposed.
QStringList CodigosTipos()
{
    QStringList codigos;
    for (const TTipoMovimiento &t : TiposMovimiento())
        codigos << t.Codigo;
    return codigos;
}

} // namespace

// The form later looks up its controls by names made of "Edit" and the field, such as EditCantidad
// for Cantidad. Those lookups skip a control that isn't found, so renaming a column here would
// drop its handler or its disabling without any error.
TDeclaracionMaestro DeclaracionMovimientos()
{
    return TMaestro("fALMAMOVI", "MOVIMTO", "Introducción de Movimientos")
        .Tamano(960, 600)
        .Clave("Numero")
        .Columna("Numero", "Movimiento")
        .Columna("TipoMovimiento", "Tipo", {.Valores = CodigosTipos(), .SoloValores = true})
        .Pagina("PaginaMovimiento", "Movimiento")
        .Columna("Fecha", "Fecha")
        .Columna("Hora", "Hora")
        .Columna("CodigoArticulo", "Artículo")
        .Columna("CodigoCuenta", "Cuenta")
        .Columna("CodigoAlmacen", "Almacén")
        .Columna("Cantidad", "Cantidad", {.Formato = Cifra})
        .Columna("Precio", "Precio", {.Formato = Cifra})
        .Columna("Importe", "Importe", {.Formato = Cifra})
        .Columna("NumeroDocumento", "Documento")
        .Columna("LineaDocumento", "L.Documento")
        .Columna("NumeroLote", "N.Lote/Serie")
        .Columna("FechaCaducidad", "Fecha Caducidad")
        .Columna("Version", "Versión")
        .Columna("Ubicacion", "Ubicación")
        .Columna("Observaciones", "Observaciones", {.Alto = 40});
}

TfALMAMOVI::TfALMAMOVI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    auto *panel =
        Add<TPanel>(this, QStringLiteral("PanelRejilla"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(260); });
    DBGrid1 = Add<TQVNDBGrid>(panel, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        // The grid shares the data source of the edit controls, so it follows the row being
        // edited. It is read-only and takes no focus, which leaves the keyboard to the controls
        // above.
        g.SetDataSource(DataSource1);
        g.SetReadOnly(true);
        g.setFocusPolicy(Qt::NoFocus);
        const std::pair<const char *, const char *> columnas[] = {
            {"Numero", "Número"},
            {"TipoMovimiento", "Tipo"},
            {"Fecha", "Fecha"},
            {"Hora", "Hora"},
            {"CodigoArticulo", "Artículo"},
            {"CodigoAlmacen", "AL"},
            {"CodigoCuenta", "Cuenta"},
            {"NumeroDocumento", "Documento"},
            {"Cantidad", "Cantidad"},
            {"Precio", "Precio"},
            {"Importe", "Importe"},
            {"NumeroLote", "N.Lote"},
            {"FechaCaducidad", "Caducidad"},
            {"Ubicacion", "Ubicación"},
            {"Version", "Versión"},
            {"LineaDocumento", "Línea Doc"},
            {"PrecioMedio", "Precio Medio"},
            {"StockArticulo", "Stock Artículo"},
            {"StockAlmacen", "Stock Almacén"},
            {"StockLote", "Stock Lote"},
            {"StockVersion", "Stock Versión"},
            {"StockUbicacion", "Stock Ubicación"},
        };
        for (const auto &[campo, titulo] : columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QString::fromUtf8(campo));
            columna->Title().SetCaption(QString::fromUtf8(titulo));
        }
    });
    // The form saves through the ledger, never by posting its table.
    pbConforme->SetOnClick([this](TComponent *Sender) { pbConformeMovimientoClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { EliminarMovimientoClick(Sender); });
    Item(QStringLiteral("Eliminar1"))->SetOnClick([this](TComponent *Sender) { EliminarMovimientoClick(Sender); });
    pbImprimir = Add<TSpeedButton>(PanelNavegador, QStringLiteral("pbImprimir"),
                                   TBounds{pbSalir->Left() + 27, 0, 25, 25}, [this](TSpeedButton &s) {
                                       s.SetHint(QStringLiteral("Imprimir el documento del movimiento actual"));
                                       s.SetGlyph(Glifo(QStyle::SP_FileDialogDetailedView));
                                       s.setFocusPolicy(Qt::StrongFocus);
                                       s.SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
                                   });
    // These handlers take the place of any set before on the same events. That is why
    // Table1NewRecordMovimiento and FormCreateMovimientos call the base form's handler themselves.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordMovimiento(DataSet); });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditMovimiento(DataSet); });
    SetOnCreate([this](TComponent *Sender) { FormCreateMovimientos(Sender); });
}

// The exit handlers capture this form and read Table1. They are unhooked before the base class
// destroys the controls, as a control losing the focus during that teardown could otherwise call
// into a form already partly gone.
TfALMAMOVI::~TfALMAMOVI()
{
    for (const char *nombre : {"EditCantidad", "EditPrecio"})
        if (auto *edit = dynamic_cast<TControl *>(FindComponent(QString::fromUtf8(nombre))))
            edit->SetOnExit(nullptr);
}

TField *TfALMAMOVI::Campo(const char *Nombre) const
{
    return Table1->FieldByName(QString::fromUtf8(Nombre));
}

// The base's FormCreate has to run first: the rest works on the open table and on controls looked
// up by name, and stops if the table did not open.
void TfALMAMOVI::FormCreateMovimientos(TComponent *Sender)
{
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    // A dimension the company does not control (warehouses, lots, locations, versions) keeps its
    // control visible but disabled. Without MDAlmacen nothing is disabled.
    if (MDAlmacen) {
        const std::pair<bool, const char *> apagados[] = {{MDAlmacen->ControlAlmacenes(), "EditCodigoAlmacen"},
                                                          {MDAlmacen->ControlNumeroLote(), "EditNumeroLote"},
                                                          {MDAlmacen->ControlUbicaciones(), "EditUbicacion"},
                                                          {MDAlmacen->ControlVersion(), "EditVersion"}};
        for (const auto &[control, nombre] : apagados)
            if (auto *edit = dynamic_cast<TControl *>(FindComponent(QString::fromUtf8(nombre))); edit && !control)
                edit->SetEnabled(false);
    }
    if (auto *cantidad = dynamic_cast<TControl *>(FindComponent(QStringLiteral("EditCantidad"))))
        cantidad->SetOnExit([this](TComponent *Sender) { EditCantidadExit(Sender); });
    if (auto *precio = dynamic_cast<TControl *>(FindComponent(QStringLiteral("EditPrecio"))))
        precio->SetOnExit([this](TComponent *Sender) { CalculaImporte(Sender); });
    // Going to the last row serves the type proposal below: the first new row repeats the type of
    // that movement, or takes "EC" when the table is empty.
    Table1->Last();
    DupFecha = QDateTime(Clock::Today(), QTime(0, 0));
    // 30 December 1899 is day zero of the platform's date values, so a Hora on that day carries a
    // time of day and no date.
    DupHora = QDateTime(QDate(1899, 12, 30), Clock::Now().time().addMSecs(-Clock::Now().time().msec()));
    DupTipoMovimiento = Table1->IsEmpty() ? QStringLiteral("EC") : Campo("TipoMovimiento")->AsString().trimmed();
}

void TfALMAMOVI::Table1NewRecordMovimiento(TDataSet *DataSet)
{
    Table1NewRecord(DataSet);
    // When the menu item has this caption, the row stays as the base's handler left it, and the
    // type, date and time are not overwritten.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación")
        return;
    Campo("TipoMovimiento")->SetAsString(DupTipoMovimiento);
    Campo("Fecha")->SetAsDateTime(DupFecha);
    const QDateTime ahora = Clock::Now();
    // The clock's time suits a row dated today. For another day the last time is repeated: after
    // saving a movement of yesterday at 09:30, the next row proposes yesterday at 09:30.
    // Milliseconds are dropped so that the time holds whole seconds.
    Campo("Hora")->SetAsDateTime(DupFecha.date() == ahora.date()
                                     ? QDateTime(QDate(1899, 12, 30), ahora.time().addMSecs(-ahora.time().msec()))
                                     : DupHora);
}

// Rows marked Auto "SI" need an explicit yes before they can be edited; rows with another mark go
// straight on. Abort raises the exception that stops the table from entering edit mode, and "NO"
// is the answer proposed.
void TfALMAMOVI::Table1BeforeEditMovimiento(TDataSet *)
{
    if (Campo("Auto")->AsString().trimmed() != u"SI")
        return;
    QString respuesta;
    MensajeConfirmacion(Generado + QStringLiteral("¿Desea modificarlo en cualquier caso?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        Abort();
}

bool TfALMAMOVI::EsTipoMovimientoCompra(const QString &Texto)
{
    const QString codigo = CodigoDeTexto(Texto);
    return codigo == u"EC" || codigo == u"SDC";
}

// Runs on the row in memory and may change it, since the article code is written back. The checks
// don't stop at the first failure, so a full check can show several warnings in a row.
bool TfALMAMOVI::ValidacionDatosOK(TComponent *Sender)
{
    // A row that is merely being browsed has nothing typed to check.
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return true;
    // When the focus has already gone to the cancel button or to one of these three controls, the
    // checks are skipped, so a half-typed row can be cancelled without a warning about the field
    // just left.
    if (QWidget *foco = QApplication::focusWidget())
        for (const char *nombre : {"pbCancelar", "ComboTipoMovimiento", "EditFecha", "EditHora"})
            if (foco->objectName() == QString::fromUtf8(nombre))
                return true;
    const auto aplica = [&](const char *Nombre) {
        return !Sender || Sender == FindComponent(QString::fromUtf8(Nombre));
    };
    bool valido = true;
    const auto aviso = [&valido](const QString &Texto) {
        MensajeAviso(Texto);
        valido = false;
    };
    // The code is replaced by the one ExisteCodigoArticulo gives back, so the row holds the code
    // as that lookup returns it. Without MDAlmacen the article counts as missing.
    if (aplica("EditCodigoArticulo")) {
        QString codigo;
        if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(Campo("CodigoArticulo")->AsString(), codigo))
            Campo("CodigoArticulo")->SetAsString(codigo);
        else
            aviso(QStringLiteral("No existe el Artículo"));
    }
    if (aplica("EditFecha") && Campo("Fecha")->IsNull())
        aviso(QStringLiteral("Debe introducir la Fecha"));
    if (aplica("EditHora") && Campo("Hora")->IsNull())
        aviso(QStringLiteral("Debe introducir la Hora"));
    const QString tipo = Campo("TipoMovimiento")->AsString();
    const int cuenta = Campo("CodigoCuenta")->AsInteger();
    // Account 0 means no account and is accepted. Otherwise the type decides where it is looked
    // for: PROVEEDR for supplier types, CLIENTE for sale or manufacturing types, and no lookup for
    // the rest.
    if (aplica("EditCodigoCuenta") && cuenta != 0 && ModuloDatos) {
        if (EsTipoMovimientoProveedor(tipo) &&
            !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("PROVEEDR"), QString::number(cuenta)))
            aviso(QStringLiteral("No existe el Proveedor"));
        else if (EsTipoMovimientoVentaOFabricacion(tipo) &&
                 !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CLIENTE"), QString::number(cuenta)))
            aviso(QStringLiteral("No existe el Cliente"));
    }
    const QString almacen = Campo("CodigoAlmacen")->AsString();
    // The warehouse has to exist just for entry types, and just when the company controls
    // warehouses.
    if (aplica("EditCodigoAlmacen") && MDAlmacen && MDAlmacen->ControlAlmacenes() && EsTipoMovimientoEntrada(tipo) &&
        ModuloDatos && !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("NALMACEN"), almacen))
        aviso(QStringLiteral("No existe el Almacen") + almacen);
    // The focus returns to the control being left; a check of the whole row, with no Sender,
    // leaves it where it is.
    if (!valido && Sender)
        if (auto *control = dynamic_cast<TControl *>(Sender))
            control->SetFocus();
    return valido;
}

void TfALMAMOVI::EditCantidadExit(TComponent *Sender)
{
    // A price is proposed on new rows alone, so correcting the quantity of a saved movement keeps
    // the price it was recorded with.
    if (Table1->State() == TDataSetState::dsInsert && MDAlmacen) {
        const QString tipo = CodigoDeTexto(Campo("TipoMovimiento")->AsString());
        const QString articulo = Campo("CodigoArticulo")->AsString();
        // Only the types of the system's table have a price to propose.
        const bool conocido = CodigosTipos().contains(tipo);
        if (tipo == u"EC") {
            Campo("Precio")->SetAsBCD(MDAlmacen->UltimoPrecioCompra(articulo));
        } else if (conocido) {
            // Types other than a purchase take the article's average price on the movement's date.
            // For "EOF", an article with automatic assembly takes the assembly's cost instead,
            // provided the hook is installed.
            Decimal precio = MDAlmacen->PrecioMedioFecha(articulo, Campo("Fecha")->AsDateTime());
            const auto &montaje = TMDAlmacen::Ganchos().PrecioCosteMontaje;
            if (tipo == u"EOF" && montaje && MDAlmacen->TieneMontajeAutomatico(articulo))
                precio = montaje(articulo, {});
            Campo("Precio")->SetAsBCD(precio);
        }
    }
    CalculaImporte(Sender);
}

// With quantity 3 and price 2.5 the amount becomes 7.5, and with quantity 0 and price 5 it becomes
// 0. The state is tested first because a field can't be assigned while browsing.
void TfALMAMOVI::CalculaImporte(TComponent *)
{
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    const Decimal cantidad = Campo("Cantidad")->AsBCD();
    const Decimal precio = Campo("Precio")->AsBCD();
    // An amount is typed by hand only on a row with quantity and price both 0.
    if (!cantidad.IsZero() || !precio.IsZero())
        Campo("Importe")->SetAsBCD(cantidad * precio);
}

// Takes the values out of the row so that they outlive Table1->Cancel() in GrabarMovimiento. A
// null expiry date is not assigned, which leaves the structure's own default in place.
TDatosMovimiento TfALMAMOVI::DatosFila() const
{
    TDatosMovimiento d;
    d.CodigoArticulo = Campo("CodigoArticulo")->AsString();
    d.Fecha = Campo("Fecha")->AsDateTime();
    d.Hora = Campo("Hora")->AsDateTime();
    d.TipoMovimiento = CodigoDeTexto(Campo("TipoMovimiento")->AsString());
    d.CodigoCuenta = Campo("CodigoCuenta")->AsInteger();
    d.CodigoAlmacen = Campo("CodigoAlmacen")->AsString();
    d.Cantidad = Campo("Cantidad")->AsBCD();
    d.Precio = Campo("Precio")->AsBCD();
    d.Importe = Campo("Importe")->AsBCD();
    d.NumeroDocumento = Campo("NumeroDocumento")->AsInteger();
    d.LineaDocumento = Campo("LineaDocumento")->AsInteger();
    d.NumeroLote = Campo("NumeroLote")->AsString();
    if (!Campo("FechaCaducidad")->IsNull())
        d.FechaCaducidad = Campo("FechaCaducidad")->AsDateTime();
    d.Version = Campo("Version")->AsString();
    d.Observaciones = Campo("Observaciones")->AsString();
    d.Ubicacion = Campo("Ubicacion")->AsString();
    return d;
}

bool TfALMAMOVI::RegistrarMovimiento(int Numero, const TDatosMovimiento &Datos, int &NumeroNuevo)
{
    // Cleared before anything can fail, so a caller never reads a stale number after a false.
    NumeroNuevo = 0;
    if (!MDAlmacen)
        return false;
    return EnTransaccion([&] {
        // Number 0 stands for an insertion, so a movement to be changed must have a number other
        // than 0. The number handed back, not the one passed in, is used for the mark and for
        // finding the row afterwards.
        const bool registrado = Numero ? MDAlmacen->ModificarMovimiento(Numero, Datos, NumeroNuevo)
                                       : MDAlmacen->InsertarMovimiento(Datos, {}, NumeroNuevo);
        // Nothing numbered (an article without movements): nothing to mark.
        if (registrado && NumeroNuevo)
            ModuloDatos->Conexion(ConexionDatabase)
                ->Conexion()
                ->Execute(QStringLiteral("UPDATE MOVIMTO SET Auto = ? WHERE Numero = ?"),
                          {QStringLiteral("NO"), NumeroNuevo}, {.oneStatement = true});
        return registrado;
    });
}

void TfALMAMOVI::OfrecerEntradaTraspaso(const TDatosMovimiento &Salida)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea realizar el movimiento de Entrada por Traspaso desde Almacén?"),
                        QStringLiteral("NO"), respuesta);
    // The destination is the first key value of the warehouse chosen.
    const QString destino = respuesta == u"SI"
                                ? BuscarDato(QStringLiteral("NALMACEN"), 0, QString()).toList().value(0).toString()
                                : QString();
    if (destino.isEmpty())
        return;
    // The incoming half repeats the outgoing one in article, quantity, price, date and the rest;
    // its type and warehouse are all that differ.
    TDatosMovimiento entrada = Salida;
    entrada.TipoMovimiento = QStringLiteral("ET");
    entrada.CodigoAlmacen = destino;
    int numeroEntrada = 0;
    // This is a unit of work of its own. The outgoing half is already saved by now and stays saved
    // if the incoming one is refused, hence the separate warning.
    if (!RegistrarMovimiento(0, entrada, numeroEntrada))
        MensajeAviso(QStringLiteral("¡ Movimiento ET no registrado !"));
}

// The order matters: validate, copy the row, save through the ledger, and then cancel the table's
// edit. Cancelling earlier would lose what was typed if the ledger refused it.
bool TfALMAMOVI::GrabarMovimiento()
{
    if (!ValidacionDatosOK(nullptr))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = OnScopeExit([] { QApplication::restoreOverrideCursor(); });
    // Read now because Cancel ends the insert state, and the later steps still need to know which
    // kind of save this was.
    const bool insertando = Table1->State() == TDataSetState::dsInsert;
    const TDatosMovimiento datos = DatosFila();
    int numero = 0;
    // A refused movement keeps the row as typed, to be put right.
    if (!RegistrarMovimiento(insertando ? 0 : Campo("Numero")->AsInteger(), datos, numero)) {
        MensajeAviso(QStringLiteral("¡ Movimiento no registrado !"));
        return false;
    }
    {
        // The controls follow the table once, on the saved row, rather than
        // at each step of getting there; the new row then shows on its own.
        Table1->DisableControls();
        const auto controles = OnScopeExit([this] { Table1->EnableControls(); });
        // Drops the typed row instead of posting it; the saved one comes back from the database
        // with Refresh.
        Table1->Cancel();
        // The assembly movements that go with a sale or an "EOF" entry are made on insertion
        // alone, and need the number the ledger has just given.
        if (insertando && (datos.TipoMovimiento == u"SV" || datos.TipoMovimiento == u"EOF") && numero)
            MDAlmacen->InsertarMovimientosMontaje(numero);
        if (insertando && datos.TipoMovimiento == u"ST")
            OfrecerEntradaTraspaso(datos);
        // Only the rows shown are read again (the ledger rewrote their
        // balances), then the saved one: the ledger itself is not read again.
        Table1->Refresh();
        if (numero)
            Table1->Locate(QStringLiteral("Numero"), numero);
    }
    // No post of the table took place, so its after-post work is called by hand.
    DataSetAfterPostStandard(Table1);
    if (insertando) {
        // These are set before AgregarClick, because the new row it opens takes its type, date and
        // time from them.
        DupTipoMovimiento = datos.TipoMovimiento;
        DupFecha = datos.Fecha;
        DupHora = datos.Hora;
        AgregarClick(nullptr);
    }
    return true;
}

// A post through the table (the standard keys' save) becomes the ledger's
// save, run once the post is refused: the table never writes a movement.
void TfALMAMOVI::ComprobarRegistro()
{
    // The save is queued and so runs from the event loop, after Abort has unwound the refused
    // post. Called directly, it would cancel and refresh the table in the middle of that post.
    // With the form as context, the call is dropped if the form is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { GrabarMovimiento(); }, Qt::QueuedConnection);
    Abort();
}

void TfALMAMOVI::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Listado de Documento de Movimientos de Almacén")))
        return;
    TForm *abierto = nullptr;
    // LlamarPrograma returns the opened form through abierto. It stays null, and the cast below
    // then fails quietly, if no form was given back.
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fALMALDMO")), abierto, QStringLiteral("fALMALDMO"),
                   QStringLiteral("Create"));
    if (auto *listado = dynamic_cast<TfALMALDMO *>(abierto)) {
        const QString numero = Campo("Numero")->AsString();
        listado->DesdeMovimiento->SetText(numero);
        listado->HastaMovimiento->SetText(numero);
    }
}

void TfALMAMOVI::pbConformeMovimientoClick(TComponent *)
{
    // With no row being typed there is nothing to save, and the click does nothing.
    const TDataSetState estado = Table1->State();
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert)
        GrabarMovimiento();
}

void TfALMAMOVI::EliminarMovimientoClick(TComponent *)
{
    const TDataSetState estado = Table1->State();
    // A row still being typed has to be saved or cancelled first, and no deletion is possible
    // without the ledger.
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || !MDAlmacen)
        return;
    if (ModuloDatos &&
        ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, Caption()) == AccesoSoloLectura) {
        MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
        return;
    }
    QString respuesta;
    // An automatically generated movement asks twice: here about its origin, then the usual
    // confirmation below.
    if (Campo("Auto")->AsString().trimmed() == u"SI") {
        MensajeConfirmacion(Generado + QStringLiteral("¿Desea eliminarlo en cualquier caso?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta != u"SI")
            return;
    }
    if (Table1->IsEmpty())
        return;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar el registro ?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return;
    const int numero = Campo("Numero")->AsInteger();
    const QString tipo = Campo("TipoMovimiento")->AsString().trimmed();
    // The assembly movements of a sale or an "EOF" entry go before the movement itself, in one
    // transaction, so a failure of either step leaves both in place.
    const bool eliminado = EnTransaccion([&] {
        if ((tipo == u"SV" || tipo == u"EOF") && !MDAlmacen->EliminarMovimientosMontaje(numero))
            return false;
        return MDAlmacen->EliminarMovimiento(numero);
    });
    if (!eliminado) {
        MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !"));
        return;
    }
    TModuloDatos::RefrescarTabla(Table1);
    // The deleted number is gone, so the nearest search leaves the cursor by its old place instead
    // of at the start of the table.
    Table1->FindNearest({numero});
}

} // namespace qvn
