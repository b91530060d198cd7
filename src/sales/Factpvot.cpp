/*
 * Shows a work order's valuation as editable rows of a temporary table and keeps margin, price and
 * amount in step on the row being typed. CalcularPropuesta takes the lines from the calculation
 * unit and writes them as rows, while a margin or price typed in the grid goes through its field's
 * change event to Recalcular. Filling and recalculating write the same fields that raise those
 * events, so both raise CalculandoMargen to tell their own writes from the user's. The subtotal is
 * read back from the table, after a posted edit or once at the end of a fill.
 */
#include "Factpvot.h"

#include "SentenciasVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

namespace pv = propuestavaloracion;

namespace {

// The columns the proposal writes and the user only reads.
const char *const SoloLectura[] = {"CodigoArticulo", "Descripcion", "Cantidad", "PrecioCoste", "Importe"};

// A missing or null field counts as a default Decimal, so a cell the user empties enters the
// calculation as a value.
Decimal Numero(const TField *Campo)
{
    return Campo && !Campo->IsNull() ? Campo->AsBCD() : Decimal();
}

} // namespace

// One "/C/" entry per column with its position, name, type and size, then "/I/" for the primary
// index on Linea: "/C/2/CodigoArticulo/ftString/30/" is the second column, a text of 30. The names
// are repeated as plain strings in SoloLectura, the grid columns, the AfterOpen handler,
// CalcularPropuesta and Recalcular, so a renamed column has to change in all of them.
const QString TfFactpvot::Estructura = QStringLiteral(
    "Tabla Temporal\r\n/C/1/Linea/ftSmallint/0/*/\r\n/C/2/CodigoArticulo/ftString/30/\r\n"
    "/C/3/Descripcion/ftString/40/\r\n/C/4/DescripcionAmpliada/ftMemo/10/\r\n/C/5/Cantidad/ftFloat/0/\r\n"
    "/C/6/PrecioCoste/ftFloat/0/\r\n/C/7/PorcentajeMargen/ftFloat/0/\r\n/C/8/PrecioVenta/ftFloat/0/\r\n"
    "/C/9/Dto1/ftFloat/0/\r\n/C/10/Dto2/ftFloat/0/\r\n/C/11/Dto3/ftFloat/0/\r\n/C/12/Importe/ftFloat/0/\r\n"
    "/I/1/<Primary>/Linea");

const TMetaClass &TfFactpvot::StaticMetaClass()
{
    // Built on the first call and shared by all instances; the two handlers registered here can be
    // reached by name.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFactpvot"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("IncluirClick"), &TfFactpvot::IncluirClick)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfFactpvot::DBGrid1EditButtonClick);
    return meta;
}

TfFactpvot::TfFactpvot(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFactpvot"))
{
    SetCaption(QStringLiteral("Propuesta de valoración"));
    SetClientSize(900, 480);
    // With key preview the form's OnKeyDown, connected further down, receives the keys before the
    // focused control does, also while a grid cell is being edited.
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelOpciones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(108); });
    Add<TLabel>(cabecera, QStringLiteral("LabelNumeroOrden"), TBounds{8, 10, 136, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Nº Orden de Trabajo")); });
    EditNumeroOrden = Add<TEdit>(cabecera, QStringLiteral("EditNumeroOrden"), TBounds{148, 6, 90, 23}, [](TEdit &e) {
        e.SetReadOnly(true);
        e.setFocusPolicy(Qt::NoFocus);
    });
    auto *opciones = Add<TGroupBox>(cabecera, QStringLiteral("GroupBoxOpciones"), TBounds{8, 34, 884, 70},
                                    [](TGroupBox &g) { g.SetCaption(QStringLiteral("Opciones")); });
    const auto casilla = [&](const char *Nombre, const char *Texto, int x, int y, bool Marcada) {
        return Add<TCheckBox>(opciones, QString::fromLatin1(Nombre), TBounds{x, y, 430, 21}, [&](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetChecked(Marcada);
            // Attached after SetChecked, so that giving a box its initial mark cannot start a
            // calculation: Temporal has not been created at this point.
            c.SetOnClick([this](TComponent *Sender) { IncluirClick(Sender); });
        });
    };
    IncluirMateriales = casilla("IncluirMateriales",
                                "Incluir los partes de materiales de la Orden como líneas del "
                                "albarán",
                                8, 20, true);
    IncluirManoObra =
        casilla("IncluirManoObra", "Incluir la Mano de Obra de la Orden como una línea de albarán", 8, 42, true);
    IncluirTrabajosExternos =
        casilla("IncluirTrabajosExternos", "Incluir los Trabajos Externos como líneas de albarán", 446, 20, true);
    UtilizarPrecioVenta = casilla("UtilizarPrecioVenta", "Utilizar precios de venta en materiales", 446, 42, false);
    // The boxes have a fixed width of 430; the tooltip gives the whole text where the caption does
    // not fit.
    for (TCheckBox *c : {IncluirMateriales, IncluirManoObra, IncluirTrabajosExternos, UtilizarPrecioVenta})
        c->setToolTip(c->Caption());

    auto *pie = Add<TPanel>(this, QStringLiteral("PanelAceptar"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(36); });
    panSubtotal = Add<TPanel>(pie, QStringLiteral("panSubtotal"), TBounds{8, 5, 160, 25}, [](TPanel &p) {
        p.SetBevelOuter(TBevelCut::bvLowered);
        p.setToolTip(QStringLiteral("Subtotal"));
    });
    pbAceptar = Add<TButton>(pie, QStringLiteral("pbAceptar"), TBounds{722, 5, 84, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("  &Aceptar "));
        b.SetAnchors({akTop, akRight});
        // Accepting sets the modal result and copies nothing: the rows stay in Temporal, so the
        // caller has to read them before destroying the dialog, whose destructor closes the table.
        b.SetOnClick([this](TComponent *) { SetModalResult(mrOk); });
    });
    pbRechazar = Add<TButton>(pie, QStringLiteral("pbRechazar"), TBounds{810, 5, 84, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Rechazar"));
        b.SetAnchors({akTop, akRight});
        b.SetOnClick([this](TComponent *) { SetModalResult(mrCancel); });
    });

    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    // AutoEdit lets typing in a grid cell put the row into edit state without a separate command.
    DSTemporal = Add<TQVNDataSource>(QStringLiteral("DSTemporal"), [this](TQVNDataSource &d) {
        d.SetDataSet(Temporal);
        d.SetAutoEdit(true);
    });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgAlwaysShowSelection);
    });
    // Field, title and width of the columns, in display order. The widths add up to 810 of the
    // form's 900, which leaves room for the row indicator and a scroll bar.
    const std::tuple<const char *, const char *, int> columnas[] = {{"CodigoArticulo", "Artículo", 100},
                                                                    {"Descripcion", "Descripción", 230},
                                                                    {"DescripcionAmpliada", "...", 18},
                                                                    {"Cantidad", "Cantidad", 64},
                                                                    {"PrecioCoste", "P.Coste", 64},
                                                                    {"PorcentajeMargen", "%Margen", 66},
                                                                    {"PrecioVenta", "P.Venta", 64},
                                                                    {"Dto1", "Dto1", 44},
                                                                    {"Dto2", "Dto2", 44},
                                                                    {"Dto3", "Dto3", 44},
                                                                    {"Importe", "Importe", 72}};
    for (const auto &[campo, titulo, ancho] : columnas) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(ancho);
        // QByteArrayView compares the characters; comparing the two const char pointers with ==
        // would compare addresses. The 18 pixel column has room for little more than its ellipsis
        // button, which opens the long description.
        if (QByteArrayView(campo) == "DescripcionAmpliada")
            c->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    }
    DBGrid1->SetDataSource(DSTemporal);
    DBGrid1->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });

    // Each opening makes the fields anew: they take their rules every time.
    Temporal->SetAfterOpen([this](TDataSet *) {
        // What is typed into them is ignored (read-only fields would not be written at all).
        for (const char *campo : SoloLectura)
            Temporal->FieldByName(QString::fromLatin1(campo))->SetOnSetText([](TField *, const QString &) {});
        // The format affects what is shown, not what is stored: 12.5 appears as 12.50 in Importe
        // and as 12.5 in the other columns, which show up to four decimals.
        for (const char *campo :
             {"Cantidad", "PrecioCoste", "PorcentajeMargen", "PrecioVenta", "Dto1", "Dto2", "Dto3", "Importe"})
            Temporal->FieldByName(QString::fromLatin1(campo))
                ->SetDisplayFormat(QByteArrayView(campo) == "Importe" ? QStringLiteral("#,##0.00")
                                                                      : QStringLiteral("#,##0.####"));
        Temporal->FieldByName(QStringLiteral("PorcentajeMargen"))->SetOnChange([this](TField *F) {
            TemporalPorcentajeMargenChange(F);
        });
        Temporal->FieldByName(QStringLiteral("PrecioVenta"))->SetOnChange([this](TField *F) {
            TemporalPrecioVentaChange(F);
        });
    });
    Temporal->SetAfterPost([this](TDataSet *DataSet) { TemporalAfterPost(DataSet); });
    // Called once the AfterOpen and AfterPost handlers are in place, so that an opening made here
    // already gives the fields their rules. If the table does not open, the dialog still stands:
    // CalcularPropuesta and the description button test Active and return.
    CreacionTablaOK(*Temporal, Estructura, SesionAplicacion.CodigoUsuario);
    // Keeps the rows in the order in which CalcularPropuesta numbers them, whatever values are
    // edited later.
    Temporal->SetIndexFieldNames(QStringLiteral("Linea"));
}

TfFactpvot::~TfFactpvot()
{
    // Destructors are noexcept by default, so an exception from Close that left this one would end
    // the program.
    try {
        Temporal->Close();
    } catch (const std::exception &) {
        // The table goes with the dialog's name at the next run.
    }
}

void TfFactpvot::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

// Replaces the whole content of Temporal, so margins, prices and discounts typed before are lost;
// a click on any of the four option boxes leads here too.
void TfFactpvot::CalcularPropuesta()
{
    if (!Temporal->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While the flag is up, assigning a margin or price does not recalculate a row that is still
    // half filled, and posting a row does not run the subtotal query for it.
    CalculandoMargen = true;
    // Runs on every way out, exceptions included. Qt stacks override cursors, so the one set above
    // needs exactly one restore.
    const auto fin = OnScopeExit([this] {
        CalculandoMargen = false;
        QApplication::restoreOverrideCursor();
    });
    VaciarTabla(*Temporal);
    // The options are filled by position: materials, labour, external work, sale prices. A change
    // of the field order in TOpciones has to be followed here.
    const pv::TOpciones opciones{IncluirMateriales->Checked(), IncluirManoObra->Checked(),
                                 IncluirTrabajosExternos->Checked(), UtilizarPrecioVenta->Checked()};
    // An order number that is not an integer becomes 0 through toInt. The customer, date, currency
    // and rate are also passed by position and must have been set by the caller before this runs.
    const QList<pv::TLineaPropuesta> lineas = pv::CalcularPropuesta(EditNumeroOrden->text().trimmed().toInt(), opciones,
                                                                    {CodigoCliente, Fecha, CodigoMoneda, CambioMoneda});
    int numero = 0;
    for (const pv::TLineaPropuesta &l : lineas) {
        // The try is inside the loop, so a line that cannot be written is reported and the
        // remaining ones still go in.
        try {
            Temporal->Append();
            const auto poner = [this](const char *Campo, const QVariant &Valor) {
                Temporal->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
            };
            // Numbers start at 1. A line that fails after this point has used up its number: if
            // the second of three fails, the rows left are 1 and 3.
            poner("Linea", ++numero);
            poner("CodigoArticulo", l.CodigoArticulo);
            poner("Descripcion", l.Descripcion);
            poner("DescripcionAmpliada", l.DescripcionAmpliada);
            poner("Cantidad", l.Cantidad.ToVariant());
            poner("PrecioCoste", l.PrecioCoste.ToVariant());
            poner("PorcentajeMargen", l.PorcentajeMargen.ToVariant());
            poner("PrecioVenta", l.PrecioVenta.ToVariant());
            poner("Dto1", l.Dto1.ToVariant());
            poner("Dto2", l.Dto2.ToVariant());
            poner("Dto3", l.Dto3.ToVariant());
            poner("Importe", l.Importe.ToVariant());
            Temporal->Post();
        } catch (const std::exception &e) {
            // Drops the half-filled row, so that the next Append starts from a table that is not
            // in the middle of an insertion.
            Temporal->Cancel();
            MensajeAviso(QStringLiteral("Imposible grabar el registro. Motivo: ") + QString::fromUtf8(e.what()));
        }
    }
    Temporal->First();
    AjustarColumnasGrid(DBGrid1, QStringLiteral("AjustarScrollBar"));
    // Called directly because TemporalAfterPost stays silent during the fill; one query serves for
    // all the rows.
    MostrarSubtotal();
}

void TfFactpvot::IncluirClick(TComponent *)
{
    CalcularPropuesta();
}

void TfFactpvot::DBGrid1EditButtonClick(TComponent *)
{
    // The viewer works on the current row, so there has to be one.
    if (!Temporal->Active() || Temporal->IsEmpty())
        return;
    VisorCampoTexto(Temporal,
                    QStringLiteral("Artículo ") + Temporal->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                        QStringLiteral(" - Descripción Ampliada"),
                    QStringLiteral("DescripcionAmpliada"));
}

// Works on a copy of the current row: Cambio gets the eight values and may alter any, but margin,
// price and amount are the ones written back. Quantity, cost and discounts are input alone. The
// result stays in the row's edit buffer until the row is posted.
void TfFactpvot::Recalcular(const std::function<void(pv::TLineaPropuesta &)> &Cambio)
{
    if (CalculandoMargen)
        return;
    // Writing the margin and the price below raises their change events again; the flag makes
    // those nested calls return at once, where they would otherwise recurse. The scope guard
    // lowers it even if Cambio throws.
    CalculandoMargen = true;
    const auto fin = OnScopeExit([this] { CalculandoMargen = false; });
    const auto valor = [this](const char *Campo) { return Numero(Temporal->FieldByName(QString::fromLatin1(Campo))); };
    pv::TLineaPropuesta linea;
    linea.Cantidad = valor("Cantidad");
    linea.PrecioCoste = valor("PrecioCoste");
    linea.PorcentajeMargen = valor("PorcentajeMargen");
    linea.PrecioVenta = valor("PrecioVenta");
    linea.Dto1 = valor("Dto1");
    linea.Dto2 = valor("Dto2");
    linea.Dto3 = valor("Dto3");
    linea.Importe = valor("Importe");
    Cambio(linea);
    // The field being typed is written back too, so it ends up with the value the calculation
    // settled on.
    Temporal->FieldByName(QStringLiteral("PorcentajeMargen"))->SetAsBCD(linea.PorcentajeMargen);
    Temporal->FieldByName(QStringLiteral("PrecioVenta"))->SetAsBCD(linea.PrecioVenta);
    Temporal->FieldByName(QStringLiteral("Importe"))->SetAsBCD(linea.Importe);
}

void TfFactpvot::TemporalPorcentajeMargenChange(TField *Sender)
{
    // The event arrives when the field already holds its new value, so Sender is read here as the
    // margin to apply.
    Recalcular([this, Sender](pv::TLineaPropuesta &l) { pv::AsignarMargen(l, Numero(Sender), CodigoMoneda); });
}

void TfFactpvot::TemporalPrecioVentaChange(TField *Sender)
{
    // Same path with the roles exchanged: the typed price is the given value and the margin is
    // derived from it.
    Recalcular([this, Sender](pv::TLineaPropuesta &l) { pv::AsignarPrecioVenta(l, Numero(Sender), CodigoMoneda); });
}

void TfFactpvot::TemporalAfterPost(TDataSet *)
{
    if (!CalculandoMargen)
        MostrarSubtotal();
}

void TfFactpvot::MostrarSubtotal()
{
    Decimal total;
    try {
        // The database does the sum, so the grid's current row does not move and rows out of view
        // are counted. An edit not yet posted is not in the table and shows up after its post.
        total = ventas::Importe(bd::Filas(QStringLiteral("SELECT SUM(Importe) AS Total FROM ") + Temporal->TableName(),
                                          {}, ConexionDatabaseGeneral)
                                    .value(0)
                                    .value(QStringLiteral("Total")));
    } catch (const std::exception &) {
    }
    // Reached after a failed query as well; the caption then shows the default Decimal.
    panSubtotal->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), total));
}

} // namespace qvn
