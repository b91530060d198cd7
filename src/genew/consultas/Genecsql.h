// The SQL query tool "Consultas SQL" (fGENECSQL): a statement typed in the
// editor, with ":$", ":#" and ":&" variables asked at every run, runs on the
// tool's database and its rows stand in a grid to sort, filter, search,
// export, import, print and chart. Saved queries are rows of FILTRO
// (NombreTabla "SQL") with their settings (font, authorised users, menus).
// Every run hides the columns the user may not see (they read as NULL in the
// engine, whatever the statement does with them). Only a configurator who
// presses pbEditar changes data: every other run is read-only (batches,
// procedures and other databases included), and a run that may write cannot
// reach the access history REGACCES.
#pragma once

#include <platform/ui/TForm.h>

#include <QFont>
#include <QPoint>
#include <functional>
#include <memory>

namespace qvn {

class TColumn;
class TDataSet;
class TDataSource;
class TListBox;
class TMemo;
class TPopupMenu;
class TQVNDBGrid;
class TQVNQuery;

// Services the tool reaches outside its own units; tests replace them.
struct TGanchosConsultasSQL
{
    // The chosen lines (CR LF), a text beginning "Cancelar" when cancelled.
    std::function<QString(const QString &Parametros, const QStringList &Opciones)> SeleccionOpciones;
    // The font dialog: false when cancelled.
    std::function<bool(QFont &Fuente)> ElegirFuente;
    std::function<void(const QString &Parametros, const QString &Datos)> VisualizarGrafico;
    // The assistant's statement for the text typed (empty until the assistant exists).
    std::function<QString(const QString &Pregunta)> ConsultarIA;
    // The memo viewer, and the memo editor answering the text left in it.
    std::function<void(TDataSet *DataSet, const QString &Titulo, const QString &Campo)> VisorCampoTexto;
    std::function<QString(TDataSet *DataSet, const QString &Titulo, const QString &Campo)> VisualizarAsignarCampoTexto;
    // The copy of the saved queries shown to the user to other companies (the copy unit fills it).
    std::function<void(const QStringList &Descripciones)> CopiarConsultasAOtrasEmpresas;
};
TGanchosConsultasSQL &GanchosConsultasSQL();

class TfGENECSQL : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECSQL(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void pbEjecutarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbEditarClick(TComponent *Sender);
    void pbRefrescarClick(TComponent *Sender);
    void pbDatabase_CambiarClick(TComponent *Sender);
    void pbFontClick(TComponent *Sender);
    void pbGridClick(TComponent *Sender);
    void pbIAGClick(TComponent *Sender);
    void LBTablasClick(TComponent *Sender);
    void LBComandosSQLDblClick(TComponent *Sender);
    void LBTablasDblClick(TComponent *Sender);
    void LBCamposDblClick(TComponent *Sender);
    void LBOperacionDblClick(TComponent *Sender);
    void PosicionaPanelInserciones(TListBox *Lista);
    void CargaLBCampos();

    void EjecutarConsulta();
    void ConectarBaseDatos();
    void ActivarModificacionDatos();
    void CargarSentenciaSQL();
    void AsignarInstrucciones(const QString &Instrucciones);

    // Saved queries.
    void EditDescripcionFiltroClick(TComponent *Sender);
    void pbGuardar_FiltroClick(TComponent *Sender);
    void pbGuardar2_FiltroComoClick(TComponent *Sender);
    void pbEliminar_FiltroClick(TComponent *Sender);
    void pbUsuarios_RestringirAccesoClick(TComponent *Sender);
    void pbConfigurar_PersonalizarMenuClick(TComponent *Sender);
    void pbCopiar_ConfiguracionClick(TComponent *Sender);
    void pbCopiar2_AOtrasEmpresasClick(TComponent *Sender);
    // The saved queries the user may run, in Descripcion order.
    QStringList ConsultasVisibles() const;

    // Results.
    void DBGrid1TitleClick(TColumn *Column);
    // A memo cell's text in the viewer, or in the editor where the grid may be edited (a double click).
    void DBGrid1EditButtonClick(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void CancelarOrdenadoPor1Click(TComponent *Sender);
    void BuscarRegistroconValorIguala1Click(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbExcelClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbGraficoClick(TComponent *Sender);

    QString NombreBaseDatos;
    QStringList ListaInstrucciones;
    // The insertion panel follows the mouse while it is dragged.
    bool EstaMoviendoPanelInserciones = false;
    QPoint PosicionInicialMouse;
    QPoint PosicionInicialPanel;

    TPanel *PanelControl;
    TSpeedButton *pbGuardar_Filtro, *pbGuardar2_FiltroComo, *pbEliminar_Filtro, *pbEditar, *pbRefrescar, *pbEjecutar,
        *pbDatabase_Cambiar, *pbFont, *pbUsuarios_RestringirAcceso, *pbConfigurar_PersonalizarMenu,
        *pbCopiar_Configuracion, *pbCopiar2_AOtrasEmpresas, *pbGrid, *pbImportar, *pbExportar, *pbExcel, *pbImprimir,
        *pbImprimir2_Apaisado, *pbGrafico, *pbSalir;
    TPanel *PanelDescripcionFiltro;
    TComboBox *EditDescripcionFiltro;
    TPanel *PanelSentenciaSQL;
    TSpeedButton *pbIAG;
    TMemo *SentenciaSQL;
    TPanel *PanelGrid;
    TQVNDBGrid *DBGrid1;
    TDataSource *DataSource1;
    TQVNQuery *QryConsultasSQL;
    TPanel *PanelInserciones;
    TListBox *LBComandosSQL, *LBTablas, *LBCampos, *LBOperacion;
    TPopupMenu *PopupMenu1;
    TPopupMenu *PopUpGrid;

private:
    bool EsConfigurador() const;
    // EsConfigurador, telling the user when he is not.
    bool ConfiguradorAvisado() const;
    // Data may change in this run: a configurator with pbEditar down.
    bool ModificacionAutorizada() const;
    void AplicarFuente();
    void ConfigurarColumnas();
    bool CampoOculto(const QString &Campo) const;
    void CargarListaConsultas(const QString &Actual);
    bool GrabarConsulta(const QString &Descripcion, bool Nueva);
    // After a change of the settings: the reminder and the offer to save the query.
    void OfrecerGuardar();
    QString ValorInstruccion(const QString &Clave) const;
    // The last line of the editor gets the text (after the trailing comma is removed when asked).
    void AgregarAUltimaLinea(const QString &Texto, bool QuitarComa);
    void Imprimir(bool Apaisado);
    QString Descripcion() const;

    bool registroAccesosRechazado_ = false;
};

} // namespace qvn
