/*
 * Loads customers and suppliers with their GNE state and their counts of orders, delivery notes
 * and invoices between two dates into an in-memory dataset, and shows them in a coloured, sortable
 * grid with an optional block of totals. pbAplicarClick is the centre: it checks the range, runs
 * the query, refills ClientDataSet1, sorts it and recomputes the totals. The query takes just the
 * dates; the state and relation boxes act later, through the dataset's filter, so changing a box
 * refilters the loaded rows without a new query. The ColorGNE number of each row drives the
 * filter, the default order, the text colour and the totals row it adds to. The name of the index
 * in use is kept in nombreIndice_, which has to be empty whenever no index exists.
 */
#include "Odetcgne.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Both writes the default dates and parses the edits, so the two directions have to keep the same
// format.
const QString FormatoFechaGNE = QStringLiteral("dd/MM/yyyy");
// The order matters: the column titles in the constructor and the values in CalcularTotales follow
// these positions, and the labels are found again by names built from these texts.
const char *const ColumnasTotalesGNE[] = {"Relaciones", "Pedidos", "Albaranes", "Facturas", "Documentos"};
// Suffixes of the totals rows from top to bottom. The empty one is the general row, so its labels
// have no suffix: EditTotalPedidosVerde for one state, EditTotalPedidos for the sum.
const char *const FilasTotalesGNE[] = {"Verde", "Ambar", "Rojo", ""};

// Text that doesn't match the format gives an invalid QDate rather than an error, so callers check
// the edits with RangoValido first.
QDate FechaGNE(const QString &Texto)
{
    return QDate::fromString(Texto.trimmed(), FormatoFechaGNE);
}

} // namespace

// Built once, on the first call, and chained to the metaclass of TForm. The methods are listed
// under string names, so renaming one of them means changing its text here as well.
const TMetaClass &TfODETCGNE::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETCGNE"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETCGNE::FormCreate)
                                       .Method(QStringLiteral("pbAplicarClick"), &TfODETCGNE::pbAplicarClick)
                                       .Method(QStringLiteral("FiltradoClick"), &TfODETCGNE::FiltradoClick);
    return meta;
}

// Builds all the controls in code, then the dataset, its source, the grid and the menu, and
// attaches the form's own events last. No data is loaded here; the dataset has field definitions
// but stays closed until the first valid pbAplicarClick.
TfODETCGNE::TfODETCGNE(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fODETCGNE"))
{
    SetCaption(QStringLiteral("Consulta de Posibles Relaciones con Clientes y Proveedores en Gaia Net Exchange "));
    SetClientSize(800, 480);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    auto *rango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop, [](TPanel &p) { p.SetHeight(58); });
    const auto etiqueta = [&](QWidget *Padre, const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TLabel>(Padre, QString::fromLatin1(Nombre), Limites,
                           [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // Makes one filter box. All five share FiltradoClick, because the filter reads every box again
    // for each row and doesn't need to know which one changed.
    const auto casilla = [&](const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites) {
        return Add<TCheckBox>(rango, QString::fromLatin1(Nombre), Limites, [&](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetHint(QString::fromUtf8(Ayuda));
            // Ticked before the click handler is attached, so this initial change can't reach
            // FiltradoClick while ClientDataSet1 has yet to be created further down.
            c.SetChecked(true);
            c.SetOnClick([this](TComponent *Sender) { FiltradoClick(Sender); });
        });
    };
    etiqueta(rango, "LabelDesdeFecha", "Desde Fecha", {8, 8, 80, 16});
    EditDesdeFecha = Add<TEdit>(rango, QStringLiteral("EditDesdeFecha"), TBounds{8, 26, 80, 21});
    etiqueta(rango, "LabelHastaFecha", "Hasta", {96, 8, 80, 16});
    EditHastaFecha = Add<TEdit>(rango, QStringLiteral("EditHastaFecha"), TBounds{96, 26, 80, 21});
    ActivoGNE = casilla("ActivoGNE", "Activo en GNE",
                        "Envía y recibe documentos a traves de la plataforma Gaia Net Exchange", {190, 6, 130, 17});
    PasivoGNE =
        casilla("PasivoGNE", "Pasivo en GNE",
                "Tiene un ERP perteneciente a Gaia pero no esta dado de alta en Gaia Net Exchange", {190, 24, 130, 17});
    NoTieneGNE = casilla("NoTieneGNE", "No tiene GNE", "No pertenece a Gaia Net Exchange", {330, 6, 130, 17});
    etiqueta(rango, "LabelRelacion", "Relación", {470, 6, 70, 16});
    Clientes = casilla("Clientes", "Clientes", "", {540, 6, 110, 17});
    Proveedores = casilla("Proveedores", "Proveedores", "", {540, 24, 110, 17});

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // Takes the handler as a member pointer and captures it by value, since the lambda runs long
    // after this parameter is gone.
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda, int x,
                           void (TfODETCGNE::*Click)(TComponent *)) {
        return Add<TButton>(control, QString::fromLatin1(Nombre), TBounds{x, 4, 75, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        });
    };
    pbTotales = Add<TSpeedButton>(control, QStringLiteral("pbTotales"), TBounds{4, 4, 60, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.SetHint(QStringLiteral("Activar/Desactivar Totales"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    pbAplicar = boton("pbAplicar", "&Aplicar", "Aplicar el rango seleccionado", 68, &TfODETCGNE::pbAplicarClick);
    pbImprimir = boton("pbImprimir", "&Imprimir", "Listado Programable de la consulta actual", 147,
                       &TfODETCGNE::pbImprimirClick);
    pbSalir = boton("pbSalir", "&Salir", "Salir", 226, &TfODETCGNE::pbSalirClick);

    auto *totales =
        Add<TPanel>(this, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(96); });
    const char *titulosFilas[] = {"Total Activos en GNE", "Total Pasivos en GNE", "Total No tienen GNE",
                                  "Total General"};
    const char *titulosColumnas[] = {"Relaciones", "Pedidos", "Albaranes", "Facturas", "Total Documentos"};
    for (int c = 0; c < 5; ++c)
        etiqueta(totales, (QByteArray("LabelTotal") + ColumnasTotalesGNE[c]).constData(), titulosColumnas[c],
                 {160 + 116 * c, 2, 112, 16});
    for (int f = 0; f < 4; ++f) {
        etiqueta(totales, (QByteArray("LabelFila") + QByteArray::number(f)).constData(), titulosFilas[f],
                 {4, 20 + 18 * f, 150, 16});
        for (int c = 0; c < 5; ++c) {
            // The name is both the component name and the key in Totales. CalcularTotales rebuilds
            // it from the same two arrays; a different spelling there would look up a label that
            // doesn't exist.
            const QString nombre =
                QStringLiteral("EditTotal") + QLatin1String(ColumnasTotalesGNE[c]) + QLatin1String(FilasTotalesGNE[f]);
            // Columns are 116 apart and rows 18 apart, matching the titles above and to the left:
            // column 2, row 1 lands at x = 160 + 232 = 392, y = 20 + 18 = 38.
            Totales[nombre] = Add<TLabel>(totales, nombre, TBounds{160 + 116 * c, 20 + 18 * f, 112, 17}, [](TLabel &l) {
                l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            });
        }
    }

    ClientDataSet1 = Add<TClientDataSet>(QStringLiteral("ClientDataSet1"));
    // EstadoGNE and ColorGNE have no grid column. ColorGNE is still needed in the dataset, because
    // the filter, the default index, the drawing and the totals all read it.
    const std::pair<const char *, TFieldType> campos[] = {
        {"Relacion", TFieldType::ftString},  {"Codigo", TFieldType::ftInteger},
        {"Nombre", TFieldType::ftString},    {"CIF", TFieldType::ftString},
        {"EstadoGNE", TFieldType::ftString}, {"FechaEstadoGNE", TFieldType::ftDateTime},
        {"Pedidos", TFieldType::ftInteger},  {"Albaranes", TFieldType::ftInteger},
        {"Facturas", TFieldType::ftInteger}, {"Documentos", TFieldType::ftInteger},
        {"ColorGNE", TFieldType::ftSmallint}};
    // Text fields are defined with a size of 40; the other types take 0 because they have no
    // length to give.
    for (const auto &[campo, tipo] : campos)
        ClientDataSet1->AddFieldDef(QString::fromLatin1(campo), tipo, tipo == TFieldType::ftString ? 40 : 0);
    ClientDataSet1->SetOnFilterRecord(
        [this](TDataSet *DataSet, bool &Accept) { ClientDataSet1FilterRecord(DataSet, Accept); });
    DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"));
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection | dgTitleClick);
        g.SetReadOnly(true);
    });
    DBGrid1->SetDataSource(DataSource1);
    AgregarColumnasDBGrid(QStringLiteral("Relación,Relacion,70\nCódigo,Codigo,60\nNombre,Nombre,220\nCIF,CIF,90\n"
                                         "Pedidos,Pedidos,60\nAlbaranes,Albaranes,60\nFacturas,Facturas,60\n"
                                         "Total Documentos,Documentos,90\nFecha Actualización,FechaEstadoGNE,110"),
                          DBGrid1);
    DBGrid1->SetOnTitleClick([this](TColumn *Column) { DBGrid1TitleClick(Column); });
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            // The grid can paint while the dataset is closed or has no rows, when there is no
            // current record to read a colour from.
            if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
                return;
            const int color = ClientDataSet1->FieldByName(QStringLiteral("ColorGNE"))->AsInteger();
            // Sets the font colour before the default drawing uses it: 3 gives green, 2 dark red
            // and anything else bright red.
            DBGrid1->Canvas().Font().SetColor(ColorMejorado(color == 3   ? QColor(0x00, 0x80, 0x00)
                                                            : color == 2 ? QColor(0x80, 0x00, 0x00)
                                                                         : QColor(0xFF, 0x00, 0x00)));
            DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
                    [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    AgregarItemsFiltroValor(*this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorClick(Sender); },
                            {.Atajos = true});
    AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"),
                    [this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
}

// Proposes a range ending on the last day of the current month and starting 1825 days (5 × 365)
// earlier. Opened on 10/05/2024 it gives 02/06/2019 to 31/05/2024; the leap days in between move
// the start off the month end.
void TfODETCGNE::FormCreate(TComponent *)
{
    const QDate hoy = Clock::Today();
    const QDate ultimo(hoy.year(), hoy.month(), hoy.daysInMonth());
    EditDesdeFecha->SetText(ultimo.addDays(-1825).toString(FormatoFechaGNE));
    EditHastaFecha->SetText(ultimo.toString(FormatoFechaGNE));
    EditDesdeFecha->SetFocus();
}

// caFree destroys the form once it closes, so nothing may keep using it or its dataset afterwards.
void TfODETCGNE::FormClose(TComponent *, TCloseAction &Action)
{
    ClientDataSet1->Close();
    Action = TCloseAction::caFree;
}

// Hands the key to the shared query handler, giving it this form's apply action, grid and menu.
// Key goes by reference, so the handler can change it.
void TfODETCGNE::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift,
                  {.Aplicar = [this] { pbAplicarClick(this); }, .Rejilla = DBGrid1, .Menu = PopupMenu1});
}

// True when both dates are valid and at least one relation and one state are ticked. Checks stop
// at the first failure. Avisar governs just the two notices about the boxes; it isn't passed to
// the date checks.
bool TfODETCGNE::RangoValido(bool Avisar)
{
    if (!EsFechaValida(EditDesdeFecha->Text(), QStringLiteral("Desde Fecha")) ||
        !EsFechaValida(EditHastaFecha->Text(), QStringLiteral("Hasta Fecha")))
        return false;
    if (!Clientes->Checked() && !Proveedores->Checked()) {
        if (Avisar)
            MensajeAviso(QStringLiteral("¡Debe seleccionar al menos una Relación!"));
        return false;
    }
    if (!ActivoGNE->Checked() && !PasivoGNE->Checked() && !NoTieneGNE->Checked()) {
        if (Avisar)
            MensajeAviso(QStringLiteral("¡Debe seleccionar al menos un Estado GNE!"));
        return false;
    }
    return true;
}

// Reloads everything from the query. An invalid range returns before anything is touched, so the
// previous rows, order and totals stay on screen.
void TfODETCGNE::pbAplicarClick(TComponent *)
{
    if (!RangoValido(true))
        return;
    TCursorGuard reloj;
    // The grid is detached during the reload so that it doesn't follow each Append and Post; it is
    // attached again below, after success or failure alike.
    DataSource1->SetDataSet(nullptr);
    ClientDataSet1->Close();
    // The index is released before it is deleted, as an index in use can't be dropped. Clearing
    // nombreIndice_ then tells OrdenacionClick that there is nothing to delete, and makes title
    // clicks do nothing if the load fails.
    ClientDataSet1->SetIndexName({});
    if (!nombreIndice_.isEmpty())
        ClientDataSet1->DeleteIndex(nombreIndice_);
    nombreIndice_.clear();
    try {
        // Runs before CreateDataSet, so an exception from the query leaves the dataset closed.
        const QList<TRelacionGNE> relaciones =
            RelacionesGaiaNet(FechaGNE(EditDesdeFecha->Text()), FechaGNE(EditHastaFecha->Text()));
        ClientDataSet1->CreateDataSet();
        for (const TRelacionGNE &r : relaciones) {
            ClientDataSet1->Append();
            const auto asignar = [&](const char *Campo, const QVariant &Valor) {
                ClientDataSet1->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
            };
            asignar("Relacion", r.Relacion);
            asignar("Codigo", r.Codigo);
            asignar("Nombre", r.Nombre);
            asignar("CIF", r.CIF);
            asignar("EstadoGNE", r.EstadoGNE);
            // An invalid date is stored as null, which leaves the cell empty.
            asignar("FechaEstadoGNE", r.FechaEstadoGNE.isValid() ? QVariant(r.FechaEstadoGNE) : QVariant());
            asignar("Pedidos", r.Pedidos);
            asignar("Albaranes", r.Albaranes);
            asignar("Facturas", r.Facturas);
            // The sum is stored as a field of its own so that the grid can show it and the indexes
            // can sort by it.
            asignar("Documentos", r.Pedidos + r.Albaranes + r.Facturas);
            asignar("ColorGNE", ColorEstadoGNE(r.EstadoGNE));
            ClientDataSet1->Post();
        }
        ClientDataSet1->SetFiltered(true);
    } catch (const std::exception &e) {
        // Drops rows already added when a later one fails, so a partial list isn't shown. The code
        // after the catch still runs: sorting is skipped because the dataset is inactive, and the
        // totals are recomputed without counting rows.
        ClientDataSet1->Close();
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(e.what()));
    }
    DataSource1->SetDataSet(ClientDataSet1);
    if (ClientDataSet1->Active())
        OrdenacionClick(this);
    CalcularTotales();
}

// Accepts a row when its state box and its relation box are both ticked. A "Proveedor" row with
// colour 2 shows only while PasivoGNE and Proveedores are ticked. A colour outside 1 to 3, or
// another relation text, is rejected whatever the boxes say.
void TfODETCGNE::ClientDataSet1FilterRecord(TDataSet *DataSet, bool &Accept)
{
    const int color = DataSet->FieldByName(QStringLiteral("ColorGNE"))->AsInteger();
    const QString relacion = DataSet->FieldByName(QStringLiteral("Relacion"))->AsString();
    Accept = ((color == 3 && ActivoGNE->Checked()) || (color == 2 && PasivoGNE->Checked()) ||
              (color == 1 && NoTieneGNE->Checked())) &&
             ((relacion == u"Cliente" && Clientes->Checked()) || (relacion == u"Proveedor" && Proveedores->Checked()));
}

// Runs on every box click. The result of RangoValido isn't used to stop: with both relations
// unticked the notice appears, and the filter then leaves the grid empty. Before the first load
// there is nothing to filter, so it loads instead.
void TfODETCGNE::FiltradoClick(TComponent *)
{
    RangoValido(true);
    if (!ClientDataSet1->Active()) {
        pbAplicarClick(this);
        return;
    }
    // The dataset doesn't know that a box changed; switching the filter off and on makes it
    // evaluate the rows again.
    ClientDataSet1->SetFiltered(false);
    ClientDataSet1->SetFiltered(true);
    CalcularTotales();
}

// Restores the default order, descending on all three fields: state first, then number of
// documents, then code. Rows with (colour, documents) of (2, 90), (3, 5) and (3, 40) come out as
// (3, 40), (3, 5), (2, 90). Needs an active dataset.
void TfODETCGNE::OrdenacionClick(TComponent *)
{
    if (!nombreIndice_.isEmpty()) {
        ClientDataSet1->SetIndexName({});
        ClientDataSet1->DeleteIndex(nombreIndice_);
    }
    nombreIndice_ = QStringLiteral("PorColorYDocumentos");
    ClientDataSet1->AddIndex(nombreIndice_, QStringLiteral("ColorGNE;Documentos;Codigo"), ixDescending);
    ClientDataSet1->SetIndexName(nombreIndice_);
    ClientDataSet1->First();
    // Makes the first title click after a load sort upwards.
    proximaOrdenacion_ = QStringLiteral("Ascendente");
}

// Replaces the index with one on the clicked column. The direction alternates on each click, even
// between different columns: after a load, clicking Nombre sorts upwards and then clicking Pedidos
// sorts downwards.
void TfODETCGNE::DBGrid1TitleClick(TColumn *Column)
{
    if (!Column || nombreIndice_.isEmpty() || !ClientDataSet1->Active())
        return;
    ClientDataSet1->SetIndexName({});
    ClientDataSet1->DeleteIndex(nombreIndice_);
    const QString campo = Column->FieldName();
    const bool ascendente = proximaOrdenacion_ == u"Ascendente";
    nombreIndice_ = campo + proximaOrdenacion_;
    // Codigo and Relacion break ties, so rows with equal values keep a definite order, including a
    // customer and a supplier that share a code. A descending index reverses these two as well.
    ClientDataSet1->AddIndex(nombreIndice_, campo + QStringLiteral(";Codigo;Relacion"),
                             ascendente ? TIndexOptions() : TIndexOptions(ixDescending));
    ClientDataSet1->SetIndexName(nombreIndice_);
    proximaOrdenacion_ = ascendente ? QStringLiteral("Descendente") : QStringLiteral("Ascendente");
    ClientDataSet1->First();
}

// Adds up the rows that pass the filter, while the Totales button is down, and writes all twenty
// labels. With the button up or no rows it still writes them, so old figures don't remain.
void TfODETCGNE::CalcularTotales()
{
    TTotalGNE porColor[4], general;
    const bool contar = pbTotales->Down() && ClientDataSet1->Active() && !ClientDataSet1->IsEmpty();
    if (contar) {
        // Keeps the grid from following the cursor through the scan. The scan ends on the first
        // row, not on the one selected before.
        ClientDataSet1->DisableControls();
        for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
            const auto valor = [&](const char *Campo) {
                return ClientDataSet1->FieldByName(QString::fromLatin1(Campo))->AsInteger();
            };
            general.Sumar(valor("Pedidos"), valor("Albaranes"), valor("Facturas"));
            // The colour is the array index. The active filter lets through only 1, 2 and 3, which
            // keeps it inside the four elements; a new colour number would need a larger array and
            // its own totals row.
            porColor[valor("ColorGNE")].Sumar(valor("Pedidos"), valor("Albaranes"), valor("Facturas"));
        }
        ClientDataSet1->First();
        ClientDataSet1->EnableControls();
    }
    // Rows Verde, Ambar and Rojo are the colours 3, 2 and 1; a state hidden by its box counts nothing.
    const TTotalGNE filas[] = {porColor[3], porColor[2], porColor[1], general};
    for (int f = 0; f < 4; ++f) {
        const int valores[] = {filas[f].Relaciones, filas[f].Pedidos, filas[f].Albaranes, filas[f].Facturas,
                               filas[f].Documentos()};
        // Labels are looked up by the names the constructor gave them. A zero is shown as blank,
        // other values with thousands grouped.
        for (int c = 0; c < 5; ++c)
            Totales[QStringLiteral("EditTotal") + QLatin1String(ColumnasTotalesGNE[c]) +
                    QLatin1String(FilasTotalesGNE[f])]
                ->SetCaption(valores[c] == 0 ? QString() : FormatFloat(QStringLiteral("#,###"), valores[c]));
    }
}

// Goes through the full reload, which ends in CalcularTotales, where the button's new position is
// read. If the range is invalid the reload stops early and the labels keep their contents.
void TfODETCGNE::pbTotalesClick(TComponent *)
{
    pbAplicarClick(this);
}

void TfODETCGNE::pbImprimirClick(TComponent *)
{
    if (ClientDataSet1->Active())
        ListadoProgramableDataSet(ClientDataSet1, QStringLiteral("C.GNE"),
                                  QStringLiteral("Consulta de Relaciones GNE"));
}

void TfODETCGNE::pbSalirClick(TComponent *)
{
    Close();
}

// The filter form is a shared global pointer, so it is checked before use, along with there being
// loaded rows to filter.
void TfODETCGNE::FiltrarRegistros1Click(TComponent *)
{
    if (fGENEFILT && ClientDataSet1->Active())
        fGENEFILT->FiltrarRegistros(ClientDataSet1);
}

void TfODETCGNE::FiltrarRegistrosporValorClick(TComponent *Sender)
{
    // The qvn:: prefix is required: without it the name would resolve to this member, which hides
    // the free function and takes one argument. The list is reloaded only when that function
    // returns true.
    if (qvn::FiltrarRegistrosporValorClick(Sender, DBGrid1))
        pbAplicarClick(this);
}

// Clears the dataset's filter text and reloads. The boxes stay in force, since they work through
// the filter event and not through that text. An error while clearing is ignored so that the
// reload still takes place.
void TfODETCGNE::CancelarFiltros1Click(TComponent *)
{
    try {
        ClientDataSet1->SetFilter({});
    } catch (const std::exception &) {
    }
    pbAplicarClick(this);
}

} // namespace qvn
