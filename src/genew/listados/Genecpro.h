// The programmable listing designer ("Listado Programable", instance
// fGENECPRO, created once and shown modally for each listing): the user picks
// the fields of a table and their order by dragging them between two lists,
// from-to ranges per field, filter conditions, card or column layout, paper
// and options, and stores the title, selection and filters as named formats
// per table (FORMLIST). In query mode it lists the physical table through a
// read-only query it builds; in table mode it filters the caller's own table
// in place (its filter given back on closing) and, for a sorted listing,
// copies it into a temporary table keyed by the selected fields.
#pragma once

#include <genew/listados/ConsultaListado.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/Spin.h>
#include <platform/ui/TForm.h>

#include <QHash>

#include <functional>

namespace qvn {

class TDataSet;
class TDataSource;
class TDBNavigator;
class TQVNDBGrid;
class TQVNQuery;
class TQVNTable;
class TfGENELPRO;

class TfGENECPRO : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECPRO(TComponent *AOwner);
    ~TfGENECPRO() override;

    // The run's designer, created on first use.
    static TfGENECPRO &Instancia();

    // Opens the designer for Tabla and returns when the user closes it.
    // NombreTablaAlt stores the formats under another name; TituloListado is
    // the default title; Opciones may hold "CamposOrdenadosOFF" (available
    // fields in the table's order, not alphabetical). The data-source mode is
    // the state of pbDatabase_TablaLogica.
    void ListadoProgramable(TQVNTable *Tabla, const QString &NombreTablaAlt, const QString &TituloListado,
                            const QString &Opciones);
    bool ModoTabla() const;

    // State.
    TQVNTable *LaTabla = nullptr;
    TQVNTable *TablaOrigen = nullptr;
    QString NombreTablaAlternativo;
    QString TituloListadoPorDefecto;
    QStringList ListaCampos;
    QStringList ListaTiposCampo;
    QStringList ListaClasesCampo;
    QStringList ListaCamposGA;
    QString NombreTablaGA;
    QString FiltrosAnteriores;
    QString FiltrosAnterioresCalculados;
    bool FilteredAnterior = false;

    // The hand-off of a prepared report: previewed or printed. Replaceable
    // where nobody looks at the preview.
    std::function<void(TfGENELPRO &Informe, bool Previsualizar)> MostrarInforme;
    // The export of the listed rows when pbExcel_Exportar is down.
    std::function<void(TDataSet *DataSet, const QString &NombreFichero)> ExportarRegistrosAExcel;

    // Components.
    TQVNTable *Formato = nullptr;
    TDataSource *DataSource1 = nullptr;
    TQVNQuery *Query1 = nullptr;
    TDataSource *DSAjustar = nullptr;
    TQVNTable *Temporal = nullptr;
    TPanel *PanelFormato = nullptr;
    TComboBox *NombreFormato = nullptr;
    TDBNavigator *DBNavigator1 = nullptr;
    TSpeedButton *pbGuardar = nullptr;
    TSpeedButton *pbGuardar2_Como = nullptr;
    TSpeedButton *pbEliminar = nullptr;
    TSpeedButton *pbRestablecer_Standard = nullptr;
    TSpeedButton *pbFont = nullptr;
    TSpeedButton *pbDatabase_TablaLogica = nullptr;
    TSpeedButton *pbExcel_Exportar = nullptr;
    TEdit *Titulo = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *PagSeleccionCampos = nullptr;
    TTabSheet *PagDesdeHasta = nullptr;
    TTabSheet *PagFiltros = nullptr;
    TTabSheet *PagAjustar = nullptr;
    TListBox *LBDisponible = nullptr;
    TListBox *LBSeleccionado = nullptr;
    TCheckBox *FormatoFicha = nullptr;
    TSpinEdit *NumeroColumnasFicha = nullptr;
    TSpinEdit *NumeroLineasMemoFicha = nullptr;
    TCheckBox *SepararPorPaginas = nullptr;
    TComboBox *cbTamanio = nullptr;
    TCheckBox *cbApaisado = nullptr;
    TCheckBox *VisualizacionPrevia = nullptr;
    TCheckBox *cbClasificado = nullptr;
    TCheckBox *LimitarPalabras = nullptr;
    TStringGrid *StringGrid = nullptr;
    TComboBox *ListaCamposFiltros = nullptr;
    TComboBox *Operador = nullptr;
    TEdit *Valor = nullptr;
    TButton *pbAgregar = nullptr;
    TMemo *MemoFiltros = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPanel *PanelControl = nullptr;
    TButton *pbConforme = nullptr;
    TButton *pbSalir = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *Borrarfiltros1 = nullptr;
    TMenuItem *DeseleccionarTodoslosCamposSeleccionados1 = nullptr;
    TMenuItem *SeleccionarTodoslosCamposDisponibles1 = nullptr;

    // Handlers.
    void FormShow(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void pbConformeClick(TComponent *Sender);
    void pbGuardarClick(TComponent *Sender);
    void pbGuardar2_ComoClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void pbRestablecer_StandardClick(TComponent *Sender);
    void pbAgregarClick(TComponent *Sender);
    void pbFontClick(TComponent *Sender);
    // F1: the help topic mapped to the form's caption (0 when none).
    void pbAyudaClick(TComponent *Sender);
    void pbDatabase_TablaLogicaClick(TComponent *Sender);
    void NombreFormatoChange(TComponent *Sender);
    void DBNavigator1Click(TComponent *Sender);
    void PageControl1Change(TComponent *Sender);
    void LBDisponibleDragOver(TComponent *Sender, TComponent *Source, int X, int Y, bool &Accept);
    void LBSeleccionadoDragOver(TComponent *Sender, TComponent *Source, int X, int Y, bool &Accept);
    void LBDisponibleEndDrag(TComponent *Sender, TComponent *Target, int X, int Y);
    void LBSeleccionadoEndDrag(TComponent *Sender, TComponent *Target, int X, int Y);
    void StringGridDrawCell(TComponent *Sender, int ACol, int ARow, TEstiloCelda &Estilo);
    void FormatoFichaClick(TComponent *Sender);
    void Borrarfiltros1Click(TComponent *Sender);
    void DeseleccionarTodoslosCamposSeleccionados1Click(TComponent *Sender);
    void SeleccionarTodoslosCamposDisponibles1Click(TComponent *Sender);

    // The field lists and the current format (or the standard one).
    void CargarFormato(bool Estandar = false);
    // "De Lista a Rejilla" or "De Rejilla a Lista".
    void SincronizarSeleccion(const QString &Modo);
    QString CondicionRangos() const;
    QString CondicionRangosCalculados() const;
    // The listing query of query mode, opened read-only; false when refused or failed.
    bool EjecutarConsultaListado();
    // The filter memo and the ranges on the listed table; false when the memo is refused.
    bool AplicarFiltrosTabla();
    // The sorted copy of the listed table in Temporal.
    void ClasificarEnTablaTemporal();

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;

private:
    TDataSet *DataSetListado() const;
    // The widths the user dragged in the adjust grid become the display
    // widths of their fields, which the report's columns are proportioned by.
    void CopiarAnchosRejilla();
    void AplicarAnchosCampos(TDataSet &Datos) const;
    QString NombreTablaSinPropietario() const;
    QString PrefijoFormatos() const;
    std::vector<TCampoListado> CamposListado() const;
    // The filter memo's text, or false with the message when it is not one condition.
    bool FiltroValido(QString &Filtro) const;
    // The listing query of the form's table, selection, filter and ranges.
    TConsultaListado ConsultaListado(const QString &Filtro) const;
    void ActivarPagina(TTabSheet *Pagina);
    void AplicarFiltrosA(TQVNTable &Tabla, const QString &Filtro);
    void SoltarTemporal();
    void RestaurarTablaOrigen();
    void RestaurarFiltrosOrigen();
    void RellenarNombresFormato();
    void AjustarColumnasRango();
    // Saves the title, selection and filters in the current format, or in a
    // new one of that name; false when the row could not be written.
    bool GrabarFormato(const QString &NombreNuevo);

    TTabSheet *FPaginaAnterior = nullptr;
    bool FCambiandoPagina = false;
    // Display widths by field name, set in the adjust grid: they outlive the
    // listing query's reopening; a format's load forgets them.
    QHash<QString, int> FAnchosCampos;
    QHash<QString, int> FAnchosPulsacion;
    // The caller's filters are saved (table mode) and not yet given back.
    bool FFiltrosGuardados = false;
    QString FOpciones;
};

extern TfGENECPRO *fGENECPRO;

} // namespace qvn
