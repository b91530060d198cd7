// The general record search dialog ("Búsqueda General", instance fGENEBUSG,
// created once and reused): the user types words, the dialog reads the
// matching rows of a table, view or table-valued function into memory and
// gives back the chosen row's key values as lines. Four modes (comprehensive,
// restrictive, direct, limited), per-column values, and per-user settings
// for each object searched (user setting "DatosBusquedaG").
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TADOQuery;
class TColumn;
class TClientDataSet;
class TDataSetProvider;
class TDBNavigator;
class TQVNDataSource;
class TQVNDBGrid;

class TfGENEBUSG : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEBUSG(qvn::TComponent *AOwner);
    ~TfGENEBUSG() override;

    // Prepares the dialog for the object, shows it modally and returns the
    // chosen row(s) as CR LF-separated lines; empty when not accepted.
    QString EjecutarBusquedaGeneral(const QString &NombreTabla, const QString &FiltroRestrictivo,
                                    const QString &Opciones);
    // "D", "R", "C", "L" or "L>>" + columns.
    void ConmutarATipoBusqueda(const QString &Tipo);
    // Checks the search text and the per-column values; false stops the search.
    bool ValidarBusqueda();

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void pbBuscarClick(qvn::TComponent *Sender);
    void TextoABuscarChange(qvn::TComponent *Sender);
    void TextoABuscarDblClick(qvn::TComponent *Sender);
    void pbFiltrarClick(qvn::TComponent *Sender);
    void pbConfigurarClick(qvn::TComponent *Sender);
    void pb_ConmutarBusquedaClick(qvn::TComponent *Sender);
    void pbLimpiarClick(qvn::TComponent *Sender);
    void pbImprimirClick(qvn::TComponent *Sender);
    void pbAyuda_BusquedaGeneralClick(qvn::TComponent *Sender);
    void pbAceptarClick(qvn::TComponent *Sender);
    void DBGrid1DblClick(qvn::TComponent *Sender);
    void DBGrid1ColumnMoved(qvn::TComponent *Sender, int FromIndex, int ToIndex);
    void DBGrid1TitleClick(qvn::TColumn *Column);
    void DBGrid1EditButtonClick(qvn::TComponent *Sender);
    void BuscarDatosDBEdit(qvn::TComponent *) {}

    qvn::TPanel *PanelToolBar;
    qvn::TSpeedButton *pbConfigurar;
    qvn::TSpeedButton *pbImprimir;
    qvn::TSpeedButton *pbLimpiar;
    qvn::TSpeedButton *pb_ConmutarBusqueda;
    qvn::TLabel *lbTipoBusqueda;
    qvn::TSpeedButton *pbAyuda_BusquedaGeneral;
    qvn::TPanel *PanelBuscar;
    qvn::TLabel *Label1;
    qvn::TEdit *TextoABuscar;
    qvn::TSpeedButton *pbFiltrar;
    qvn::TButton *pbBuscar;
    qvn::TPanel *PanelControl;
    qvn::TQVNDBGrid *DBGrid1;
    qvn::TPanel *PanelBotones;
    qvn::TDBNavigator *DBNavigator1;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbCancelar;
    qvn::TADOQuery *Query1;
    qvn::TDataSetProvider *DataSetProvider1;
    qvn::TClientDataSet *ClientDataSet1;
    qvn::TQVNDataSource *DataSource1;

    // The object searched, without database or owner prefix.
    QString NombreTabla;
    QString FiltroRestrictivo;
    QString Opciones;
    // Column list of the SELECT, set by the caller; empty: every column.
    QString CamposVisibles;
    // Searchable columns: name, type and length (hidden columns removed).
    QStringList ListaCampos;
    QStringList FiltroCamposInicial;
    QStringList FiltroCampos;
    QStringList Configuracion;
    static const QString ConfiguracionInicial;
    QString CfgModalidadBusqueda;
    QString CfgBusquedaLimitada;
    QStringList CfgDBGridColumns;
    bool DBGrid1Modificado = false;
    QString NombreIndice;
    QString CamposIndice;
    QString ProximaOrdenacion;
    // The kind of the object ("Table", "View", "Function" ...).
    QString TipoObjeto;

    // The entry of the object in "DatosBusquedaG" as the current settings write it.
    QString EntradaConfiguracion() const;
    void GuardarConfiguracionBusqueda();
    // Highlights of a cell: fuchsia background, red text (the drawing uses them).
    bool ColumnaResaltada(const QString &Campo) const;
    bool TextoCoincidente(const QString &Campo, const QString &Texto) const;

private:
    QString Parametro(const QString &Nombre) const;
    void SetParametro(const QString &Nombre, const QString &Valor);
    void LeerConfiguracionBusqueda();
    QString ClaveObjeto() const;
    QString ValorOpcionHastaComa(const QString &Clave) const;
    QString Resultado() const;
    void PrepararRejilla();
    void AlinearEtiqueta();
    // The default mode ("Auto": the last one used), and the switch to a mode by its name.
    QString ModoPorDefecto() const;
    void ConmutarAModo(const QString &Modo);
    bool conmutando_ = false;
};

extern TfGENEBUSG *fGENEBUSG;

} // namespace qvn
