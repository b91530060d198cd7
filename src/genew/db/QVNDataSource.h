// The data source every form puts between a TQVNTable and its controls. It
// keeps the detail tables of its owner (MasterSource = this) ranged on the
// current master row, tells its table which data source presents it, and
// keeps the grid's scroll thumb in line with the table's ends.
#pragma once

#include <platform/data/DataSource.h>

namespace qvn {

class TQVNTable;

// What the table and its data source need of the grid that shows them; the
// data grid implements it and registers itself as the data source's MyGrid.
class IQVNGridTabla
{
public:
    virtual ~IQVNGridTabla() = default;
    virtual bool Showing() const = 0;
    // Rows fully visible in the grid.
    virtual int VisibleRowCount() const = 0;
    virtual bool MultiSelect() const = 0;
    // Places the vertical thumb by the table's BOF and EOF.
    virtual void SetScrollPosicion() = 0;
};

class TQVNDataSource : public TDataSource
{
    QVN_PUBLISHED
public:
    explicit TQVNDataSource(TComponent *AOwner = nullptr);

    IQVNGridTabla *MyGrid() const { return fMyGrid; }
    void SetMyGrid(IQVNGridTabla *Value) { fMyGrid = Value; }

    // The form's own handlers, called after the component's.
    void SetOnDataChange(TDataChangeEvent Value) { FOldDataChangeEvent = std::move(Value); }
    void SetOnStateChange(TNotifyEvent Value) { FOldStateChangeEvent = std::move(Value); }

    // Applies the detail range to that one table now.
    void actualizarTableDetail(TQVNTable *TableDetail);

    bool AplicandoSetRange = false;
    // While set, a detail browsing the range of the master's row keeps what it read.
    bool DetallesAlDia = false;
    bool AsignandoDisplayWidth = false;

private:
    // Follows the data source's own events: a record change without a field
    // is its dataset starting to edit the current row.
    class TAvisoEdicion : public TDataLink
    {
    public:
        bool Iniciada = false;

    protected:
        void RecordChanged(TField *Field) override { Iniciada = !Field; }
        void DataSetChanged() override { Iniciada = false; }
    };

    void DataChange(TField *Field);
    void StateChange();
    // InicioEdicion: the change is the master starting to edit its row.
    void ActualizarDetalles(TQVNTable *unico, TField *campo, bool InicioEdicion = false);

    TAvisoEdicion avisoEdicion_;
    IQVNGridTabla *fMyGrid = nullptr;
    TDataChangeEvent FOldDataChangeEvent;
    TNotifyEvent FOldStateChangeEvent;
};

} // namespace qvn
