// The list maintenance dialog ("Mantenimiento de Lista"): a grid over the
// temporary table Temporal in which the user edits, picks or deletes the rows
// of a list a caller passed as text, and the from-to selection of criteria.
// The list services create the form (GeometriaLista set before), create and
// fill Temporal, fill the state members below, show the form modally and
// read the rows back with LineaDeFila. While shown the form checks and
// computes each row (ValidarFilaLista: calculation rules, linked tables, the
// from-to checks), totals the named fields (CalcularTotalesLista), restores
// the rows it was shown with ("Restablecer"), opens lookups on a double
// click, filters by value and styles rows by their "EstiloLinea" field.
#pragma once

#include "UtilidadesDialogos.h"

#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TDataSet;
class TField;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;

// Left, top, width, height of the next list dialog; left and top 0 centre it on the main form.
extern TGeometriaDialogo GeometriaLista;

// The value of the row ModoLista names for the from-to selection.
inline const QString ModoSeleccionDesdeHasta = QStringLiteral("SeleccionDesdeHasta");

class TfGENEMLIS : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEMLIS(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormResize(qvn::TComponent *Sender);
    void DBGrid1DblClick(qvn::TComponent *Sender);
    // A row with an "EstiloLinea" text is drawn in its colours and style.
    void DBGrid1DrawColumnCell(qvn::TComponent *Sender, const QRect &Rect, int DataCol, qvn::TColumn *Column,
                               qvn::TGridDrawState State);
    // Leaving a column or the grid: false keeps the user where he is.
    bool DBGrid1ColExit();
    bool DBGrid1Exit();
    void TemporalBeforePost(qvn::TDataSet *DataSet);
    void TemporalBeforeInsert(qvn::TDataSet *DataSet);
    void TemporalNewRecord(qvn::TDataSet *DataSet);
    void TemporalAfterDelete(qvn::TDataSet *DataSet);
    void pbRestablecerClick(qvn::TComponent *Sender);
    void FiltrarRegistrosporValorClick(qvn::TComponent *Sender);
    void FiltrarDesdeHastaClick(qvn::TComponent *Sender);
    void CancelarFiltrosClick(qvn::TComponent *Sender);
    void VerDetalleClick(qvn::TComponent *Sender);
    void ListadoProgramableClick(qvn::TComponent *Sender);

    // The check and calculation of the current row for the grid's selected
    // column; true unless a check failed (does nothing outside edit/insert).
    bool ValidarFilaLista();
    void CalcularTotalesLista();
    // Empties Temporal and appends Lineas, each a row of every field in table
    // order separated by "|" (as LineasIniciales holds them).
    void CargarLineas(const QStringList &Lineas);
    // Font colour, style and background of the current row from its
    // "EstiloLinea" text (empty members when it has none).
    struct TEstiloFila
    {
        QColor ColorFuente;
        QColor ColorFondo;
        bool Negrita = false;
        bool Cursiva = false;
        bool Subrayado = false;
        bool Tachado = false;
    };
    static TEstiloFila EstiloDeLinea(const QString &EstiloLinea);

    qvn::TPanel *P1;
    qvn::TQVNDBGrid *DBGrid1;
    qvn::TPanel *PanelTotales;
    qvn::TLabel *LBTextoTotales;
    qvn::TLabel *LBTotales;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbRestablecer;
    qvn::TButton *pbCancelar;
    qvn::TPopupMenu *PopupMenu1;
    qvn::TMenuItem *FiltrarIgual1;
    qvn::TMenuItem *FiltrarDesde1;
    qvn::TMenuItem *FiltrarHasta1;
    qvn::TMenuItem *FiltrarDesdeHasta1;
    qvn::TMenuItem *CancelarFiltros1;
    qvn::TMenuItem *VerDetalle1;
    qvn::TMenuItem *ListadoProgramable1;
    qvn::TQVNTable *Temporal;
    qvn::TQVNDataSource *DataSource1;

    // One line per row at show: the text of every field in table order, each followed by "|".
    QStringList LineasIniciales;
    // Field name, ":", rule ("Target->formula", "Target->Copiar").
    QStringList ReglasDeCalculo;
    // Table, ">", field name, optionally followed by ">?" (the record search).
    QStringList TablasDeConexion;
    // From-to selection: the from limit, "|", the to limit, one line per row.
    QStringList ValoresDeLimite;
    // From-to selection: the caller's field definitions, one per row.
    QStringList DefinicionesDeCampos;
    // ";"-separated names of the fields totalled under the grid.
    QString CamposATotalizar;
    bool SinRedimensionarRejilla = false;
    bool InsercionPermitida = true;
    // ModoSeleccionDesdeHasta, or empty for list maintenance.
    QString ModoLista;

private:
    bool EsDesdeHasta() const { return ModoLista == ModoSeleccionDesdeHasta; }
    bool AplicarReglas(qvn::TField *Campo);
    bool ComprobarDesdeHasta(qvn::TField *Campo);
};

// A row of a dataset as one line: the texts of fields Desde..Hasta (0-based,
// inclusive) joined by "|", each line break written as "·"; with
// SeparadorFinal every value is followed by "|" instead.
QString LineaDeFila(const qvn::TDataSet &DataSet, int Desde, int Hasta, bool SeparadorFinal);

} // namespace qvn
