// The stored SQL query runner: runs one FILTRO row of the group "SQL" by
// name. A query (SELECT or WITH) shows its rows in a grid to filter, edit
// where allowed, export, send to a spreadsheet and print; any other statement
// is a process that reports its end. Parameters are asked first, in two
// columns. A query runs read-only; a process, or a query whose rows are to be
// changed, runs only for a user with total access to the query's title.
#pragma once

#include <genew/informes/ParametrosConsulta.h>
#include <platform/ui/TForm.h>

#include <QFont>
#include <functional>

namespace qvn {

class TClientDataSet;
class TDataSet;
class TDataSetProvider;
class TDataSource;
class TMenuItem;
class TPopupMenu;
class TQVNDBGrid;
class TQVNQuery;
struct TFieldDef;

// The data module's record exports and import (text "SQL.TXT", spreadsheet
// "SQL.XLS") over the rows the grid shows; tests replace them.
struct TGanchosConsultaSQL
{
    std::function<void(TDataSet *DataSet, const QString &NombreFichero)> ExportarRegistros;
    std::function<void(TDataSet *DataSet, const QString &NombreFichero)> ImportarRegistros;
    std::function<void(TDataSet *DataSet, const QString &NombreFichero)> ExportarRegistrosAExcel;
};
TGanchosConsultaSQL &GanchosConsultaSQL();

// True for a statement that returns rows: it begins with SELECT or WITH.
bool EsSentenciaConsulta(const QString &Sentencia);
// Changed rows can be written back only when every column comes from one
// table and that table's key columns (CamposClave, ";"-separated) are among them.
bool ResultadoModificable(const std::vector<TFieldDef> &Campos, const QString &CamposClave);

// The result columns of a user's query, as the SQL tools show them: fields the
// user may not see hidden (and tagged TfGENELPRO::TagOculto), titles abridged,
// amounts with the program's mask, dates and times as the program writes them,
// memos on one line.
void ConfigurarCamposResultado(TDataSet &Datos);

// The text of the grid's memo cell, as its ellipsis button shows it: viewed on
// a read-only grid, else edited and stored back in the field (errors ignored).
void EditarMemoRejilla(TQVNDBGrid &Rejilla, TDataSet &Datos,
                       const std::function<void(TDataSet *, const QString &, const QString &)> &Visor,
                       const std::function<QString(TDataSet *, const QString &, const QString &)> &Editor);

// A query's rows as a listing (TfGENELPRO: wrapped text, totals of every
// column, the grid's font), previewed when the user asks so; fields tagged
// TfGENELPRO::TagOculto stay out.
void ImprimirResultadoConsulta(TDataSet &Datos, const QString &Titulo, bool Apaisado, const QFont &Fuente);

class TfGENEUSQL : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEUSQL(TComponent *AOwner);

    void EjecutarConsultaSQL(const QString &Descripcion);
    // Published as "EjecutarConsultaSQL": the query named by a menu item's caption.
    void EjecutarConsultaSQLItem(TComponent *Sender);
    QString EjecutarConsulta(const QString &Sentencia, const QString &Instrucciones_);
    void EjecutarConsultaInteractiva(const QString &Sentencia, const QString &Instrucciones_);
    bool ValidarParametros();
    void ConfigurarGrid();

    void pbEditarClick(TComponent *Sender);
    void pbEjecutarClick(TComponent *Sender);
    void pbGuardar_CambiosClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);
    void pbExcel_ExportarClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbFontClick(TComponent *Sender);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltrosClick(TComponent *Sender);

    QString SentenciaSQL;
    QString Instrucciones;
    bool EsConsultaInteractiva = false;
    bool EsPrimeraConsulta = true;
    std::vector<TParametroConsulta> Parametros;
    std::vector<TLabel *> lbParametros;
    std::vector<TEdit *> edParametros;

    TPanel *PanelBotones;
    TSpeedButton *pbEditar;
    TSpeedButton *pbEjecutar;
    TSpeedButton *pbGuardar_Cambios;
    TSpeedButton *pbFont;
    TSpeedButton *pbImportar;
    TSpeedButton *pbExportar;
    TSpeedButton *pbExcel_Exportar;
    TSpeedButton *pbImprimir;
    TSpeedButton *pbImprimir2_Apaisado;
    TSpeedButton *pbSalir;
    TPanel *PanelParametros;
    TLabel *LBPanelParametros;
    TPanel *PanelInterior;
    TButton *pbAplicar;
    TQVNDBGrid *DBGrid1;
    TPopupMenu *PopupMenu1;
    TMenuItem *FiltrarRegistrosporValorIgualA;
    TMenuItem *FiltrarRegistrosporValorDesde;
    TMenuItem *FiltrarRegistrosporValorHasta;
    TMenuItem *CancelarFiltros1;
    TDataSource *DataSource1;
    TStatusBar *StatusBar1;
    TQVNQuery *QryConsultasSQL;
    TDataSetProvider *DataSetProvider1;
    TClientDataSet *ClientDataSet1;

private:
    bool TieneAccesoTotal() const;
    QStringList TextosParametros() const;
    void Imprimir(bool Apaisado);
    void AjustarAnchos();
    // The modification state the rows in the grid were fetched with.
    bool modificacionEjecutada_ = false;
};

} // namespace qvn
