/*
 * Runs a modal dialog that lets the user mark request lines and adjust their quantities before
 * they are taken over. Seleccion holds the real state, and the grids are a view of it that
 * MostrarLineas rewrites in full. Quantities typed in the lower grid therefore live in its cells
 * until LeerCantidades moves them into Seleccion, which has to happen before a redraw and before
 * the dialog is accepted. ImportacionSolicitudes is the entry point and returns the chosen lines.
 */
#include "Oproisol.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <platform/base/MetaClass.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Grids.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

namespace {

// The lines' grid: marked, article, description, quantity, state, delivery.
enum TColumnaSolicitud
{
    ColSeleccionado,
    ColArticulo,
    ColDescripcion,
    ColCantidad,
    ColEstado,
    ColFechaEntrega,
    // Being last, this value equals the number of columns, 6. A new column goes before it and
    // needs its title at the same position in the constructor.
    ColumnasSolicitud
};

} // namespace

// The handlers are published under their names as well as being connected directly in the
// constructor.
const TMetaClass &TfOPROISOL::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOPROISOL"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("DBGrid1DblClick"), &TfOPROISOL::DBGrid1DblClick)
                                       .Method(QStringLiteral("DBGrid2DblClick"), &TfOPROISOL::DBGrid2DblClick)
                                       .Method(QStringLiteral("pbConformeClick"), &TfOPROISOL::pbConformeClick);
    return meta;
}

TfOPROISOL::TfOPROISOL(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fOPROISOL"));
    SetCaption(QStringLiteral("Seleccionar las Solicitudes a Incorporar"));
    SetClientSize(640, 385);
    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    Add<TLabel>(cabecera, QStringLiteral("LabelCodigoProveedor"), TBounds{8, 10, 60, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Proveedor")); });
    EditCodigoProveedor = Add<TEdit>(cabecera, QStringLiteral("EditCodigoProveedor"), TBounds{72, 6, 70, 23});
    Add<TLabel>(cabecera, QStringLiteral("LabelNuestraReferencia"), TBounds{160, 10, 120, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Nuestra Referencia")); });
    // Leaving this box is what loads the requests. The supplier box has no handler, so a changed
    // supplier takes effect on the next exit from the reference.
    EditNuestraReferencia =
        Add<TEdit>(cabecera, QStringLiteral("EditNuestraReferencia"), TBounds{284, 6, 180, 23},
                   [this](TEdit &e) { e.SetOnExit([this](TComponent *) { CargarSolicitudes(); }); });
    DBGrid1 = Add<TStringGrid>(this, QStringLiteral("DBGrid1"), TBounds{0, 40, 640, 120}, [this](TStringGrid &g) {
        g.SetColCount(2);
        g.SetRowCount(1);
        // Row 0 holds the titles in both grids, so data index i is shown in row i + 1.
        g.SetFixedRows(1);
        g.SetCells(0, 0, QStringLiteral("VS"));
        g.SetCells(1, 0, QStringLiteral("Núm.Solicitud"));
        g.SetHint(QStringLiteral("Haga doble clic para activar/desactivar los registros de pedido"));
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    });
    DBGrid2 = Add<TStringGrid>(this, QStringLiteral("DBGrid2"), TBounds{0, 164, 640, 180}, [this](TStringGrid &g) {
        g.SetColCount(ColumnasSolicitud);
        g.SetRowCount(1);
        g.SetFixedRows(1);
        // Editing is switched on for the grid, but LeerCantidades reads back the quantity column
        // alone; text typed in other cells is lost at the next redraw.
        g.SetEditing(true);
        const char *titulos[] = {"VS", "Artículo", "Descripción", "Cantidad", "Estado", "F. Entrega"};
        for (int c = 0; c < ColumnasSolicitud; ++c)
            g.SetCells(c, 0, QString::fromUtf8(titulos[c]));
        g.SetHint(QStringLiteral("Haga doble clic para activar/desactivar las lineas del pedido"));
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid2DblClick(Sender); });
    });
    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    pbConforme = Add<TButton>(control, QStringLiteral("pbConforme"), TBounds{450, 4, 90, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetHint(QStringLiteral("Incorpora los pedidos señalados al albarán"));
        // No modal result is set on this button, because pbConformeClick may refuse to close the
        // dialog.
        b.SetOnClick([this](TComponent *Sender) { pbConformeClick(Sender); });
    });
    pbCancelar = Add<TButton>(control, QStringLiteral("pbCancelar"), TBounds{544, 4, 90, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Cancela el proceso"));
        b.SetModalResult(mrCancel);
    });
}

QList<TLineaSolicitudElegible> TfOPROISOL::ImportacionSolicitudes()
{
    // 0 means that no supplier is proposed. Setting the text does not load anything by itself.
    if (ProveedorPropuesto != 0)
        EditCodigoProveedor->SetText(QString::number(ProveedorPropuesto));
    if (ShowModal() != mrOk)
        return {};
    return Seleccion.Elegidas();
}

void TfOPROISOL::CargarSolicitudes()
{
    // Empty or non-numeric supplier text is passed on as 0.
    Seleccion.Cargar(EditCodigoProveedor->Text().trimmed().toInt(), EditNuestraReferencia->Text().trimmed());
    solicitudes_.clear();
    // Collects each request number once, in order of first appearance: lines of requests 7, 7 and
    // 9 give 7 and 9.
    for (const TLineaSolicitudElegible &l : Seleccion.Lineas)
        if (!solicitudes_.contains(l.NumeroSolicitud))
            solicitudes_ << l.NumeroSolicitud;
    DBGrid1->SetRowCount(solicitudes_.size() + 1);
    for (int i = 0; i < solicitudes_.size(); ++i) {
        DBGrid1->SetCells(0, i + 1, QString());
        DBGrid1->SetCells(1, i + 1, QString::number(solicitudes_[i]));
    }
    MostrarLineas();
}

void TfOPROISOL::MostrarLineas()
{
    DBGrid2->SetRowCount(Seleccion.Lineas.size() + 1);
    for (int i = 0; i < Seleccion.Lineas.size(); ++i) {
        const TLineaSolicitudElegible &l = Seleccion.Lineas[i];
        DBGrid2->SetCells(ColSeleccionado, i + 1, l.Seleccionada ? QStringLiteral("SI") : QStringLiteral("NO"));
        DBGrid2->SetCells(ColArticulo, i + 1, l.CodigoArticulo);
        DBGrid2->SetCells(ColDescripcion, i + 1, l.Descripcion);
        DBGrid2->SetCells(ColCantidad, i + 1, TextoImporte(l.Cantidad, 2));
        DBGrid2->SetCells(ColEstado, i + 1, l.Estado);
        DBGrid2->SetCells(ColFechaEntrega, i + 1, l.FechaEntrega.IsEmpty() ? QString() : DateToStr(l.FechaEntrega));
    }
}

// Relies on grid rows and Seleccion.Lineas being in the same order. A cell that holds no valid
// number is skipped, so the line keeps its earlier quantity, which the next redraw shows again.
void TfOPROISOL::LeerCantidades()
{
    for (int i = 0; i < Seleccion.Lineas.size(); ++i) {
        const std::optional<Decimal> cantidad =
            NumeroValido(DBGrid2->Cells(ColCantidad, i + 1), QStringLiteral("Cantidad"));
        if (cantidad && *cantidad != Seleccion.Lineas[i].Cantidad)
            Seleccion.CambiarCantidad(i, *cantidad);
    }
}

void TfOPROISOL::DBGrid1DblClick(TComponent *)
{
    const int fila = DBGrid1->Row() - 1;
    // A double click on the title row gives -1, and an empty grid has no request to mark.
    if (fila < 0 || fila >= solicitudes_.size())
        return;
    // Typed quantities are taken in first, because MostrarLineas below overwrites the cells.
    LeerCantidades();
    Seleccion.MarcarSolicitud(solicitudes_[fila]);
    const bool marcada = DBGrid1->Cells(0, fila + 1).isEmpty();
    DBGrid1->SetCells(0, fila + 1, marcada ? QStringLiteral("SI") : QString());
    MostrarLineas();
}

void TfOPROISOL::DBGrid2DblClick(TComponent *)
{
    // Same order as for a whole request: read the cells, change the mark, redraw.
    LeerCantidades();
    Seleccion.MarcarLinea(DBGrid2->Row() - 1);
    MostrarLineas();
}

void TfOPROISOL::pbConformeClick(TComponent *)
{
    // A quantity still being typed has an editor of the grid holding the focus.
    const QWidget *foco = QApplication::focusWidget();
    // Focus on the grid itself is fine; focus on a child widget of it means a cell editor is open
    // and its text may not have reached the cell yet.
    if (foco && foco != DBGrid2 && DBGrid2->isAncestorOf(foco)) {
        MensajeAviso(QStringLiteral("¡Debe finalizar la edición de la linea!"));
        DBGrid2->SetFocus();
        return;
    }
    // Must come before the dialog is accepted, since ImportacionSolicitudes collects the chosen
    // lines from Seleccion as soon as ShowModal returns.
    LeerCantidades();
    SetModalResult(mrOk);
}

} // namespace qvn
