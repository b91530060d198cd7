// The custom report designer: a report built from lists instead of SQL
// (tables, columns, restrictions, order, links, groups, sums) on the page
// "Configuración", laid out on the page "Formato", validated by a test run,
// stored as a FILTRO row of the group "GeneradorInformes", exported and
// imported, and published to chosen users and application menus. The lists
// and the width grid live in a TDisenoInforme; the form shows and edits them.
#pragma once

#include <genew/informes/DisenoInforme.h>
#include <platform/ui/TForm.h>

#include <functional>
#include <optional>

namespace qvn {

class TRadioButton;
class TSpinEdit;
class TStringGrid;
class TWebBrowser;

// The dialogs and services the designer asks through. Tests replace them;
// the defaults are the program's own (the option chooser, the detail viewer,
// the record search, the data module's file dialogs, the structure files).
struct TGanchosDisenador
{
    // The chosen options (lines), or nothing when the chooser was cancelled.
    std::function<std::optional<QStringList>(const QString &Parametros, const QStringList &Opciones)> Seleccionar;
    std::function<void(const QString &Texto, const QString &Titulo, const QString &Opciones)> VisualizarDetalle;
    // The record search over FILTRO: the chosen report's name, empty when cancelled.
    std::function<QString()> BuscarInforme;
    // The data module's save and open dialogs: the chosen file, empty when cancelled.
    std::function<QString(const QString &Titulo, const QString &Archivo)> ArchivoGuardar;
    std::function<QString(const QString &Titulo)> ArchivoAbrir;
    // The tables of the company database and the "Campo/ftTipo" lines of a table.
    std::function<QStringList()> Tablas;
    std::function<QString(const QString &Tabla)> CamposConTipo;
    // The copy of the report's row to other companies (filled at start-up by the copy dialog; nothing before).
    std::function<void(const QString &NombreTabla, const QString &Descripcion)> CopiarRegistrosAOtrasEmpresas;
};
TGanchosDisenador &GanchosDisenador();

class TfGENECINF : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECINF(TComponent *AOwner);

    void FormCreate(TComponent *Sender);

    // Load, save and the statement.
    void CargarInforme(const QString &Nombre);
    bool GuardarInforme(const QString &Nombre, const QString &Opcion);
    QString ConstruirInstrucciones();
    bool InformeModificado();
    void ActualizarSentenciaSQL(const QString &Opcion);
    QString ValidarInforme(const QString &Opciones);
    QString Sentencia() const { return sentencia_; }

    // List actions; Lista is the list's name without "LB" ("Tablas", ...).
    void Agregar(const QString &Lista);
    void Eliminar(const QString &Lista);
    void Mover(const QString &Lista, int Desplazamiento);
    void LBColumnasDblClick(TComponent *Sender);
    void LBOrdenacionDblClick(TComponent *Sender);
    // The list that has the focus, tried in the page's order ("" when none):
    // the one the shared pop-up menu acts on.
    QString ListaEnfocada() const;
    void ListaDrawItem(TComponent *Control, int Index, const QRect &Rect, TOwnerDrawState State);
    // The millimetre ruler over the width grid, at PixelesPorMilimetro, the
    // page (210 or 297 mm) on the window colour and the rest on the button face.
    void DibujarRegla();

    // Toolbar.
    void pbBuscarClick(TComponent *Sender);
    void pbNuevoClick(TComponent *Sender);
    void pbGuardarClick(TComponent *Sender);
    void pbGuardar2_ComoClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void pbValidar_InformeClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbCopiar2_AOtrasEmpresasClick(TComponent *Sender);
    void pbUsuarios_RestringirAUsuariosClick(TComponent *Sender);
    void pbConfigurar_PersonalizarMenuClick(TComponent *Sender);
    void pbCopiar_ConfiguracionClick(TComponent *Sender);
    void pbAutoajusteClick(TComponent *Sender);

    TDisenoInforme Diseno;

    TPanel *PanelNombre;
    TLabel *LBNombreInforme;
    TSpeedButton *pbBuscar;
    TEdit *edNombreInforme;
    TPanel *PanelBotones;
    TSpeedButton *pbUsuarios_RestringirAUsuarios;
    TSpeedButton *pbConfigurar_PersonalizarMenu;
    TSpeedButton *pbCopiar_Configuracion;
    TSpeedButton *pbImprimir;
    TSpeedButton *pbNuevo;
    TSpeedButton *pbGuardar;
    TSpeedButton *pbGuardar2_Como;
    TSpeedButton *pbEliminar;
    TSpeedButton *pbValidar_Informe;
    TSpeedButton *pbMaximizar;
    TSpeedButton *pbCopiar2_AOtrasEmpresas;
    TSpeedButton *pbImportar;
    TSpeedButton *pbExportar;
    TSpeedButton *pbSalir;
    TPageControl *PageControl1;
    TTabSheet *TabConfiguracion;
    TTabSheet *TabFormato;
    TListBox *LBTablas;
    TListBox *LBColumnas;
    TListBox *LBRestricciones;
    TListBox *LBOrdenacion;
    TListBox *LBVinculos;
    TListBox *LBGrupos;
    TListBox *LBSumatorios;
    TPopupMenu *PopupListas;
    TMenuItem *SubirElemento1;
    TMenuItem *BajarElemento1;
    TMenuItem *AgregarElemento1;
    TMenuItem *EliminarElemento1;
    TMemo *MemoSentenciaSQL;
    TWebBrowser *WebBrowserSentencia;
    TRadioButton *FormatoColumnar;
    TRadioButton *FormatoFicha;
    TSpinEdit *NumeroColumnasFicha;
    TSpinEdit *NumeroLineasMemoFicha;
    TCheckBox *SepararPorPaginas;
    TCheckBox *OrientacionApaisada;
    TPanel *PanelColumnas;
    TButton *pbAutoajuste;
    TImage *ImgRegla;
    TStringGrid *SGFormatoColumnas;

private:
    TListBox *ListaDe(const QString &Lista) const;
    QStringList &ElementosDe(const QString &Lista);
    void RefrescarListas();
    void RellenarFormato();
    void LeerControlesFormato();
    void MostrarControlesFormato();
    bool OfrecerGuardar(const QString &Pregunta);
    std::optional<QStringList> Seleccionar(const QString &Titulo, const QStringList &Opciones, bool Multiple,
                                           bool Ordenada = true);
    QStringList TodosLosCampos() const;
    QString TipoCampo(const QString &CampoCompleto) const;
    QString PedirTexto(const QString &Texto, const QString &Inicial);
    void AgregarColumnas();
    void AgregarRestriccion();
    void AgregarVinculo();
    void Recordatorio();
    QString sentencia_;
    bool actualizando_ = false;
    mutable QHash<QString, QString> tiposCampos_;
};

} // namespace qvn
