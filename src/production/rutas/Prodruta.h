// "Maestro de Rutas" (fPRODRUTA): an article's route (RUTA, keyed by article
// and route code, the empty code being the standard route) on the record
// master, with its operations (OPERCION), components (COMPONEN) and the
// alternatives of the current operation (OPERALT) in grids on the pages
// "Operaciones", "Componentes" and "Op.Alternativas", and its remarks. Every
// check and derived value of a typed value lives in ValidacionDatosOK
// (ProdrutaValidacion.cpp); duplication, copying and pasting of lines and the
// supplier-operation terms it generates in ProdrutaCopias.cpp. A
// route goes with its lines, and an operation with its alternatives, as one
// unit of work.
#pragma once

#include <genew/maestros/FormMaestro.h>
#include <platform/ui/DBGrids.h>

#include <QVariantMap>
#include <optional>

namespace qvn {

class TMenuItem;
class TPopupMenu;
class TQVNDBGrid;
class TQVNDataSource;
class TQVNTable;

// The PERT condition with Token appended: after a comma when there is text,
// at-signs dropped and doubled commas made one ("" + "Ant:1" is "Ant:1").
QString AnadirCondicionPERT(const QString &Condiciones, const QString &Token);

// The suite's warehouse program runs the routes master on components alone.
inline const QString NombreProgramaAlmacen = QStringLiteral("ZembroAlmacen");
// Set by tests in place of the executable's name.
extern std::optional<bool> ProgramaAlmacenForzado;
bool ProgramaAlmacen();

// The persistent fields of Tabla, owned by Owner: the columns of the table
// NombreTabla as the structure file defines them, so that edits and grids
// keep theirs when the table is read again.
void CamposPersistentes(TComponent *Owner, TDataSet *Tabla, const QString &NombreTabla);

// False, with its warning, when the user's right to Form is "Solo Lectura".
bool ModificacionAutorizada(TForm *Form);

class TfPRODRUTA : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfPRODRUTA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfPRODRUTA() override;

    TQVNTable *Table2 = nullptr; // OPERCION
    TQVNTable *Table3 = nullptr; // COMPONEN
    TQVNTable *Table4 = nullptr; // OPERALT of the current operation
    TQVNDataSource *DataSource2 = nullptr, *DataSource3 = nullptr, *DataSource4 = nullptr;
    // "DBGrid1", "DBGrid2" and "DBGrid3" of the form.
    TQVNDBGrid *DBGridOperaciones = nullptr, *DBGridComponentes = nullptr, *DBGridAlternativas = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TSpeedButton *pbImprimir = nullptr, *pbDuplicar = nullptr, *pbDocumentacionElectronica = nullptr;

    // While a route is duplicated nothing is checked.
    bool EstaDuplicando = false;
    // The route chosen with "&Copiar", the source of the pastes.
    QString CodigoArticuloCopia, CodigoRutaCopia;
    // The operation as it was when its editing began.
    QVariantMap DatosAnteriores;
    QString RutaComponenteAnterior;

    // The checks that concern Sender (a key edit, "EditVersion",
    // "EditSustituyeACodigoRuta", a grid on its selected column, a table) or,
    // with none, every table being edited; each failure warns, and values
    // derived on the way stay in the row.
    bool ValidacionDatosOK(TComponent *Sender);
    // False, with its warning, when Field is the grid's selected column and
    // holds none of its pick list.
    bool ValorListaColumnaOK(TQVNDBGrid *Grid, TField *Field);

    // Posts a table being edited; a failure cancels it with its warning.
    void GrabarDatos(TDataSet *Sender);
    void pbConformeRutaClick(TComponent *Sender);
    void pbCancelarRutaClick(TComponent *Sender);
    void Eliminar1RutaClick(TComponent *Sender);
    void CampoClaveRutaExit(TComponent *Sender);
    void CampoClaveP1RutaExit(TComponent *Sender);
    void PageControl1Change(TComponent *Sender);
    // The navigator and the menu follow the header and every line table.
    void DataSourceStateChange();
    void TableNewRecord(TDataSet *DataSet);
    void TableBeforePost(TDataSet *DataSet);
    void TableAfterPost(TDataSet *DataSet);
    void Table2BeforeDelete(TDataSet *DataSet);
    void DBGridColExit(TComponent *Sender);
    void DBGridEnter(TComponent *Sender);
    void DBGridKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    // Operations and alternatives: the memos of ranges, tools and notices by their first line, the alternatives' mark.
    void DBGridDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                              TGridDrawState State);
    void AsignarOperacionPERTClick(TComponent *Sender);
    void PopupMenu1Popup(TComponent *Sender);
    // The searches of the grids' code columns; the chosen code into the row.
    void DBGridDblClick(TComponent *Sender);
    // The memo of the column ("...") edited in the text viewer, control ranges and tools searched there.
    void DBGridEditButtonClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);

    // ---- duplication, copies and terms (ProdrutaCopias.cpp) ----
    // "0" asks the new route code; any other text is the new code.
    void DuplicarRuta(const QString &NuevoCodigoRuta);
    void DuplicarOperAlt(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &NuevoCodigoArticulo,
                         const QString &NuevoCodigoRuta);
    void pbDuplicarClick(TComponent *Sender);
    void CopiarOperacionesyComponentes1Click(TComponent *Sender);
    void PegarOperacionesyComponentes1Click(TComponent *Sender);
    void PegarOperaciones1Click(TComponent *Sender);
    void PegarComponentes1Click(TComponent *Sender);
    // The pastes append the copied route's rows after the current route's
    // highest number. With Desplazamiento the components' operations follow
    // the operations pasted with them (the offset the operations took).
    bool PegarOperaciones(int *Desplazamiento = nullptr);
    bool PegarComponentes(int DesplazamientoOperaciones = 0);
    void GenerarEspecificacionProveedorOperacionClick(TComponent *Sender);
    void BuscarRutaEnClick(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
    // The route's operations, components and alternatives, inside the deletion's unit of work.
    void ComprobarEliminacion() override;
    // A new route's article and route code searched (the route's by its article's routes).
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    // The checks of each part; Rellenada: the operation catalogue filled the row.
    bool ValidarCabecera(TComponent *Sender);
    bool ValidarOperacion(TComponent *Sender, TQVNTable *Tabla, TQVNDBGrid *Rejilla, bool Alternativa);
    bool ValidarComponente(TComponent *Sender);
    // The column rule: Sender is the grid on Campo, or the table, or none while the table is edited.
    bool Regla(TComponent *Sender, TQVNDBGrid *Rejilla, TQVNTable *Tabla, const char *Campo) const;
    // The price of an external operation from its supplier's terms.
    void PrecioEspecificacion(TQVNTable *Tabla);
    void ConvertirTiempoTecleado(TQVNDBGrid *Rejilla);
    // The grid shown with a table, and the table of a grid.
    TQVNDBGrid *RejillaDe(const TDataSet *Tabla) const;
    TQVNTable *TablaDe(const TComponent *Rejilla) const;
    // A component's new route or version written into every route that uses it, when asked.
    void ActualizarRutaComponente();
    void CrearPaginas();
    void CrearMenuEmergente();
    // The route code as stored: a standard route has none.
    QString ArticuloActual() const;
    QString RutaActual() const;

    // The grid the user is in (the operations' until another is entered).
    TQVNDBGrid *rejillaActiva_ = nullptr;
    TMenuItem *itemEspecificacion_ = nullptr;
    QList<TMenuItem *> itemsPegar_, itemsPERT_;
    TDataSetState estadoLinea_ = TDataSetState::dsInactive;
    // The line a new line is added at, for adding with duplication.
    QString posicionDuplicacionLinea_;
    // The operation catalogue filled the row in this call.
    bool rellenada_ = false;
};

TDeclaracionMaestro DeclaracionRutas();

} // namespace qvn
