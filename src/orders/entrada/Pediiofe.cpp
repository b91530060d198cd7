/*
 * Lets the user pick quotation lines of a customer to bring into an order. Quotations and their
 * lines sit in two temporary tables linked as master and detail; double clicks mark a whole
 * quotation or a single line, and marking proposes the state the line will take.
 * ImportacionOfertas shows the form, then drops the link and gathers the marked lines of all
 * quotations into elegidas_. The flag cargando_ lets the code itself insert and post lines, which
 * the table's events otherwise refuse or check.
 */
#include "Pediiofe.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DialogoSeleccion.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/shell/Temas.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>

namespace qvn {

// The customer whose quotations are shown first. Zero means none was given, and FormShow then
// takes the lowest customer code.
int CodigoClienteOfertas = 0;

namespace {

namespace io = importacionofertas;

// Used as the pick list of the "Estado" column and as the accepted values in ValidacionDatosOK, so
// both stay in step.
const QStringList EstadosOferta = {QStringLiteral("Solicitada"), QStringLiteral("Ofertada"), QStringLiteral("Aceptada"),
                                   QStringLiteral("Denegada")};

} // namespace

// CargarOfertas fills the columns by name from the query rows, so a column added here is filled as
// soon as the query returns one of the same name. VSeleccionado holds the mark, "SI" or "NO".
const QString TfPEDIIOFE::EstructuraOfertas = QStringLiteral(
    "Tabla Temporal 1\r\n/C/1/NumeroOferta/ftInteger/0/*/\r\n/C/2/FechaOferta/ftDateTime/0/\r\n"
    "/C/3/SuReferencia/ftString/40/\r\n/C/4/EstadoGlobal/ftString/10/\r\n/C/5/CodigoCliente/ftInteger/0/\r\n"
    "/C/6/VSeleccionado/ftString/2/\r\n/I/1/<Primary>/NumeroOferta");

// The key is quotation plus line, because the lines of all the customer's quotations share this
// one table.
const QString TfPEDIIOFE::EstructuraLineas = QStringLiteral(
    "Tabla Temporal 2\r\n/C/1/NumeroOferta/ftInteger/0/*/\r\n/C/2/Linea/ftSmallint/0/*/\r\n"
    "/C/3/VSeleccionado/ftString/2/\r\n/C/4/CodigoArticulo/ftString/30/\r\n/C/5/Descripcion/ftString/40/\r\n"
    "/C/6/Cantidad/ftFloat/0/\r\n/C/7/FechaEntrega/ftDateTime/0/\r\n/C/8/Estado/ftString/10/\r\n"
    "/C/9/CantidadAceptada/ftFloat/0/\r\n/I/1/<Primary>/NumeroOferta;Linea");

const TMetaClass &TfPEDIIOFE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDIIOFE"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfPEDIIOFE::FormShow)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TfPEDIIOFE::EditCodigoClienteExit)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfPEDIIOFE::DBGrid1DblClick)
            .Method(QStringLiteral("DBGrid2DblClick"), &TfPEDIIOFE::DBGrid2DblClick);
    return meta;
}

// Takes the ready-made controls from the selection dialog, then adds the tables, events and
// columns. No quotation is read here; that waits for FormShow.
TfPEDIIOFE::TfPEDIIOFE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDIIOFE"))
{
    const TDialogoSeleccion d = CrearDialogoSeleccion(
        *this, QStringLiteral("Seleccionar las Ofertas a Incorporar"), 760, 351, 120,
        QStringLiteral("Haga doble clic para activar/desactivar los registros de pedido"),
        QStringLiteral("Haga doble clic para activar/desactivar las lineas del registro de pedido"));
    EditCodigoCliente = d.EditCodigoCliente;
    EditNombreCliente = d.EditNombreCliente;
    pbConforme = d.pbConforme;
    pbCancelar = d.pbCancelar;
    DBGrid1 = d.DBGrid1;
    DBGrid2 = d.DBGrid2;
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });

    Oferta = Add<TQVNTable>(QStringLiteral("Oferta"));
    DSOferta = Add<TQVNDataSource>(QStringLiteral("DSOferta"), [this](TQVNDataSource &d) { d.SetDataSet(Oferta); });
    LTemporal = Add<TQVNTable>(QStringLiteral("LTemporal"));
    DSLTemporal = Add<TQVNDataSource>(QStringLiteral("DSLTemporal"), [this](TQVNDataSource &d) {
        d.SetDataSet(LTemporal);
        d.SetAutoEdit(true);
    });
    // The user cannot add lines.
    LTemporal->SetBeforeInsert([this](TDataSet *) {
        // Inserts come through only while CargarOfertas is filling the table.
        if (!cargando_)
            Abort();
    });
    // A row posted by the user is checked first. Loading and marcarLinea set cargando_, because
    // their values must go in just as they were given.
    LTemporal->SetBeforePost([this](TDataSet *) {
        if (!cargando_ && !ValidacionDatosOK())
            Abort();
    });

    ColumnasSeleccion(DBGrid1, {{"VSeleccionado", " ", 22},
                                {"NumeroOferta", "N.Oferta", 80},
                                {"FechaOferta", "Fecha Oferta", 90},
                                {"SuReferencia", "S/Referencia", 260},
                                {"EstadoGlobal", "Estado", 100}});
    ColumnasSeleccion(DBGrid2, {{"VSeleccionado", " ", 22},
                                {"CodigoArticulo", "Artículo", 100},
                                {"Descripcion", "Descripción", 220},
                                {"Cantidad", "Cantidad", 80},
                                {"Estado", "Estado", 80},
                                {"FechaEntrega", "F.Entrega", 80},
                                {"CantidadAceptada", "C. Aceptada", 80}});
    // Position 4, counting from zero, is the "Estado" column of the list above; moving the columns
    // means changing this number.
    DBGrid2->Columns().Items(4)->SetPickList(EstadosOferta);
    DBGrid1->SetDataSource(DSOferta);
    DBGrid2->SetDataSource(DSLTemporal);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    DBGrid2->SetOnDblClick([this](TComponent *Sender) { DBGrid2DblClick(Sender); });
    DBGrid2->SetOnColExit([this](TComponent *) {
        if (!ValidacionDatosOK())
            Abort();
    });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            dibujarMarca(DBGrid1, Rect, DataCol, Column, State, Oferta);
        });
    DBGrid2->SetOnDrawColumnCell(
        [this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            dibujarMarca(DBGrid2, Rect, DataCol, Column, State, LTemporal);
        });

    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnCloseQuery([this](TComponent *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); });
    // Hiding keeps the form and its tables alive after closing, which ImportacionOfertas needs: it
    // reads the marked lines once ShowModal has returned.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caHide; });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });

    AbrirTablasForm(this);
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The quotation's own columns ignore what is typed into them.
    LTemporal->SetAfterOpen([this](TDataSet *) {
        // Runs when the table opens, because its fields are looked up then; the event must
        // therefore be set before the opening below. Only typed text is dropped: CargarOfertas
        // assigns values directly and still fills these columns.
        for (const char *campo : {"CodigoArticulo", "Descripcion", "FechaEntrega", "CantidadAceptada"})
            if (TField *f = LTemporal->FindField(QString::fromLatin1(campo)))
                f->SetOnSetText([](TField *, const QString &) {});
    });
    AperturaTablaTemporalProcesoOK(*Oferta, EstructuraOfertas, SesionAplicacion.CodigoUsuario);
    AperturaTablaTemporalProcesoOK(*LTemporal, EstructuraLineas, SesionAplicacion.CodigoUsuario);
    // The index begins with NumeroOferta, the field that links the lines to the current quotation,
    // and keeps them in line order within it.
    LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOferta;Linea"));
}

TfPEDIIOFE::~TfPEDIIOFE()
{
    CerrarTablasSeleccion({LTemporal, Oferta});
}

bool TfPEDIIOFE::editando() const
{
    return LTemporal->State() == TDataSetState::dsEdit || LTemporal->State() == TDataSetState::dsInsert;
}

// While linked, LTemporal shows only the lines of the current quotation. Unlinked, it shows those
// of all quotations, which loading and gathering need.
void TfPEDIIOFE::enlazarLineas(bool Enlazar)
{
    if (Enlazar) {
        LTemporal->SetMasterFields(QStringLiteral("NumeroOferta"));
        LTemporal->SetMasterSource(DSOferta);
    } else
        LTemporal->SetMasterSource(nullptr);
}

// Clears the earlier result before showing the form, so after a cancel elegidas_ is empty and
// EsOfertaParcial is false.
void TfPEDIIOFE::ImportacionOfertas()
{
    EsOfertaParcial = false;
    elegidas_.clear();
    const TModalResult resultado = ShowModal();
    if (editando())
        LTemporal->Cancel();
    // Without this the loop would see only the lines of the quotation last selected, and marks
    // made in the others would be missed.
    enlazarLineas(false);
    if (resultado == mrOk) {
        // Only the mark decides. A marked line with state "Denegada" is gathered too, so that its
        // state can be passed on.
        for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
            if (LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI")
                elegidas_.append({LTemporal->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(),
                                  LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                                  LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD(),
                                  LTemporal->FieldByName(QStringLiteral("Estado"))->AsString().trimmed()});
        EsOfertaParcial = io::EsOfertaParcial(elegidas_);
    }
    ListaOfertaSeleccionada.clear();
}

// Each showing reloads the list, so marks from an earlier use are gone.
void TfPEDIIOFE::FormShow(TComponent *)
{
    ServiciosFormularios().ConfigurarAspecto(*this);
    if (CodigoClienteOfertas == 0)
        CodigoClienteOfertas = bd::Fila(QStringLiteral("SELECT Codigo FROM CLIENTE ORDER BY Codigo"))
                                   .value(QStringLiteral("Codigo"))
                                   .toInt();
    EditCodigoCliente->SetText(QString::number(CodigoClienteOfertas));
    CargarOfertas();
}

// Keeps the form open while a line is still being edited and puts the focus on the lines grid,
// where the user can finish or cancel it.
void TfPEDIIOFE::FormCloseQuery(TComponent *, bool &CanClose)
{
    if (!editando())
        return;
    MensajeAviso(QStringLiteral("¡Debe finalizar la edición de la linea!"));
    DBGrid2->setFocus();
    CanClose = false;
}

// Leaving the box reloads the quotations even if the code is the same, which clears all marks.
// Moving to pbCancelar skips this, so a wrong code does not get in the way of cancelling.
void TfPEDIIOFE::EditCodigoClienteExit(TComponent *)
{
    if (QApplication::focusWidget() != pbCancelar)
        CargarOfertas();
}

// Checks the customer before emptying anything: with an unknown code the lists stay as they were
// and the focus returns to the box. Text that is not a number, such as "12a", is treated as an
// unknown customer without a query.
void TfPEDIIOFE::CargarOfertas()
{
    bool numero = false;
    const int cliente = EditCodigoCliente->Text().trimmed().toInt(&numero);
    const QVariantMap fila =
        numero ? bd::Fila(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {cliente}) : QVariantMap();
    if (fila.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe el cliente!"));
        EditCodigoCliente->setFocus();
        return;
    }
    EditNombreCliente->SetText(fila.value(QStringLiteral("Nombre")).toString());
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Selección de Ofertas"),
                                     QStringLiteral("Leyendo..."));
    cargando_ = true;
    // Resets the flag and takes down the progress message on every way out, also when a query or a
    // post throws.
    const auto fin = OnScopeExit([this] {
        cargando_ = false;
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });
    // Unlinked first, so that emptying and filling act on the lines of all quotations and not just
    // on those of the current one.
    enlazarLineas(false);
    if (editando())
        LTemporal->Cancel();
    VaciarTabla(*LTemporal);
    VaciarTabla(*Oferta);
    ListaOfertaSeleccionada.clear();
    // Copies values by column name and passes over those the table does not have, so the queries
    // may return more columns than are shown.
    const auto poner = [](TQVNTable *Tabla, const QVariantMap &Fila) {
        for (const QString &campo : Fila.keys())
            if (TField *f = Tabla->FindField(campo))
                f->SetValue(Fila.value(campo));
    };
    for (const QVariantMap &oferta : io::OfertasCliente(cliente)) {
        Oferta->Append();
        poner(Oferta, oferta);
        Oferta->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("NO"));
        Oferta->Post();
        const int numeroOferta = oferta.value(QStringLiteral("NumeroOferta")).toInt();
        for (const QVariantMap &linea : io::LineasOfertadas(numeroOferta)) {
            // Each line has its own try, so one that fails is cancelled and the rest still load.
            // The accepted quantity stays empty when there is no MDAlmacen.
            try {
                LTemporal->Append();
                poner(LTemporal, linea);
                LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("NO"));
                if (MDAlmacen)
                    LTemporal->FieldByName(QStringLiteral("CantidadAceptada"))
                        ->SetAsBCD(MDAlmacen->CantidadAceptadaOferta(numeroOferta,
                                                                     linea.value(QStringLiteral("Linea")).toInt()));
                LTemporal->Post();
            } catch (const std::exception &) {
                // A line that cannot be stored is left out.
                LTemporal->Cancel();
            }
        }
    }
    // Linked again only after both tables are full; going to the first quotation then shows its
    // lines.
    enlazarLineas(true);
    Oferta->First();
}

// Compares what the line still has to accept with the quantity entered. With 10 pending, a
// quantity of 10 or 12 gives "Aceptada" and 4 gives "Ofertada". Without MDAlmacen the pending
// amount is zero, so a quantity of zero or more gives "Aceptada".
QString TfPEDIIOFE::estadoPropuesto() const
{
    const Decimal pendiente =
        MDAlmacen
            ? MDAlmacen->CantidadPteAceptarOferta(LTemporal->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(),
                                                  LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger())
            : Decimal();
    return io::EstadoPropuesto(pendiente, LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD());
}

// Sets mark and state together. Unmarking goes back to "Ofertada", the state in which the lines
// were read. If a step fails the row is cancelled and keeps its earlier mark and state.
void TfPEDIIOFE::marcarLinea(bool Marcar)
{
    try {
        LTemporal->Edit();
        LTemporal->FieldByName(QStringLiteral("VSeleccionado"))
            ->SetAsString(Marcar ? QStringLiteral("SI") : QStringLiteral("NO"));
        LTemporal->FieldByName(QStringLiteral("Estado"))
            ->SetAsString(Marcar ? estadoPropuesto() : QStringLiteral("Ofertada"));
        // Keeps the check before posting from working out the state again. Otherwise unmarking a
        // line with 10 pending and quantity 10 would turn its "Ofertada" back into "Aceptada".
        cargando_ = true;
        const auto fin = OnScopeExit([this] { cargando_ = false; });
        LTemporal->Post();
    } catch (const std::exception &) {
        LTemporal->Cancel();
    }
}

void TfPEDIIOFE::DBGrid2DblClick(TComponent *)
{
    if (!LTemporal->IsEmpty())
        marcarLinea(LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() != u"SI");
}

// Marks or unmarks a quotation with all its lines. It does nothing while a line is being edited,
// because the walk below would move away from that line.
void TfPEDIIOFE::DBGrid1DblClick(TComponent *)
{
    if (Oferta->IsEmpty() || editando())
        return;
    const QString numero = Oferta->FieldByName(QStringLiteral("NumeroOferta"))->AsString();
    const bool marcar = !ListaOfertaSeleccionada.contains(numero);
    if (marcar)
        ListaOfertaSeleccionada.append(numero);
    else
        ListaOfertaSeleccionada.removeAll(numero);
    Oferta->Edit();
    Oferta->FieldByName(QStringLiteral("VSeleccionado"))
        ->SetAsString(marcar ? QStringLiteral("SI") : QStringLiteral("NO"));
    Oferta->Post();
    // The link limits the walk to this quotation's lines. Those that already have the wanted mark
    // are passed over, so a line marked earlier and set to "Denegada" by hand keeps that state.
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
        if ((LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI") != marcar)
            marcarLinea(marcar);
    LTemporal->First();
    DBGrid1->update();
}

// Called when a column is left and before a user's row is posted. Outside the "Estado" column it
// works out the state again, so with 10 pending a quantity changed from 10 to 4 turns "Aceptada"
// into "Ofertada". In "Estado" the user's choice stays if it is in the list. Focus on pbCancelar
// skips it all.
bool TfPEDIIOFE::ValidacionDatosOK()
{
    if (!editando() || QApplication::focusWidget() == pbCancelar)
        return true;
    TColumn *columna = DBGrid2->SelectedField() ? DBGrid2->Columns().Items(DBGrid2->SelectedIndex()) : nullptr;
    const QString campo = columna ? columna->FieldName() : QString();
    if (campo != u"Estado")
        LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(estadoPropuesto());
    const QString estado = LTemporal->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    if (campo == u"Estado" && !EstadosOferta.contains(estado)) {
        MensajeAviso(QStringLiteral("¡ El valor \"") + estado +
                     QStringLiteral("\" de la columna \"Estado\" no es correcto !"));
        return false;
    }
    return true;
}

// Shared by both grids, each passing its own table. Only the VSeleccionado column is drawn as a
// mark; other cells, and calls without a column, get the default drawing.
void TfPEDIIOFE::dibujarMarca(TQVNDBGrid *Rejilla, const QRect &Rect, int DataCol, TColumn *Column, unsigned State,
                              TQVNTable *Tabla)
{
    if (!Column || Column->FieldName() != u"VSeleccionado")
        Rejilla->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    else
        DibujarMarcaSeleccion(Rejilla, Rect, Tabla->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI");
}

} // namespace qvn
