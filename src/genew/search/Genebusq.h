// The classic, key-oriented record search dialog ("Buscar", instance
// fGENEBUSQ), used instead of the general one when BusquedaClasicaActivada:
// the user chooses a key (an index or a column), types one value per key
// column and a mode (approximate from the key on, partial prefixes, or
// "phonetic": contained anywhere); the dialog returns the chosen row's
// primary-key values in Resultado. Key, mode and options are remembered per
// user and table (user setting "DatosBusqueda").
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TDBNavigator;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;

// The classic search's matching modes.
enum class TModoClasico
{
    Aproximada,
    Fonetica,
    Parcial
};

// The conditions of the typed values over the key columns (both ";"-lists;
// "," in the values read as ";"), in the mode; empty without values.
QString CondicionBusquedaClasica(const QString &Claves, const QString &Valores, TModoClasico Modo);
// The SELECT of a classic search; Limite "Ilimitado" adds no TOP.
QString SentenciaBusquedaClasica(const QString &CamposVisibles, const QString &NombreTabla, const QString &Condiciones,
                                 const QString &Filtro, const QString &OrdenadoPor, const QString &Limite);

class TfGENEBUSQ : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEBUSQ(qvn::TComponent *AOwner);
    ~TfGENEBUSQ() override;

    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void pbBuscarClick(qvn::TComponent *Sender);
    void DatoABuscarKeyPress(qvn::TComponent *Sender, QChar &Key);
    void DatoABuscarDblClick(qvn::TComponent *Sender);
    void pbConfigurar_PersonalizarBusquedaClick(qvn::TComponent *Sender);
    void ModoBusquedaClick(qvn::TComponent *Sender);
    void ListaCamposBusquedaChange(qvn::TComponent *Sender);
    void ResultadosOrdenadosClick(qvn::TComponent *Sender);
    void MostrarCamposMemoClick(qvn::TComponent *Sender);
    void pbConformeClick(qvn::TComponent *Sender);
    void DBGrid1DblClick(qvn::TComponent *Sender);
    void LetraPequenaClick(qvn::TComponent *Sender);
    void FiltrarRegistrosporValorClick(qvn::TComponent *Sender);
    void FiltrarRegistrosporValoresDesdeHasta1Click(qvn::TComponent *Sender);
    void CancelarFiltros1Click(qvn::TComponent *Sender);
    void ListadoProgramable1Click(qvn::TComponent *Sender);

    qvn::TPanel *PanelBuscar;
    qvn::TStatusBar *StatusBar1;
    qvn::TLabel *Label1;
    qvn::TEdit *DatoABuscar;
    qvn::TSpeedButton *pbConfigurar_PersonalizarBusqueda;
    qvn::TPanel *PanelPersonalizarBusqueda;
    qvn::TComboBox *ListaCamposBusqueda;
    qvn::TComboBox *NumeroMaximoRegistros;
    qvn::TCheckBox *ResultadosOrdenados;
    qvn::TCheckBox *MostrarCamposMemo;
    qvn::TRadioGroup *Modalidad;
    qvn::TQVNDBGrid *DBGrid1;
    qvn::TPopupMenu *PopupMenu1;
    qvn::TMenuItem *LetraPequena;
    qvn::TMenuItem *FiltrarRegistrosporValorIguala;
    qvn::TMenuItem *FiltrarRegistrosporValorDesde;
    qvn::TMenuItem *FiltrarRegistrosporValorHasta;
    qvn::TMenuItem *FiltrarRegistrosporValoresDesdeHasta1;
    qvn::TMenuItem *CancelarFiltros1;
    qvn::TMenuItem *ListadoProgramable1;
    qvn::TPanel *PanelControl;
    qvn::TDBNavigator *DBNavigator1;
    qvn::TButton *pbConforme;
    qvn::TButton *pbCancelar;
    qvn::TQVNQuery *Query1;
    qvn::TQVNDataSource *DataSource1;

    QString NombreTabla;
    QString Filtro;
    QString CamposVisibles;
    int IndiceBusqueda = 0;
    QString Resultado;
    QString FiltroManual;
    QString FiltroAutomatico;
    bool EsInicializacionControles = false;

    TModoClasico Modo() const;
    void SetModo(TModoClasico Value);
    void RefrescarStatusBar();
    void GuardarPreferenciasBusqueda();

private:
    void LlenarControles();
    void AbrirConsultaBusqueda(const QString &Sentencia);
    void FiltrarPorValor(const QString &Operador);
    bool iniciadaPorUsuario_ = false;
};

extern TfGENEBUSQ *fGENEBUSQ;

} // namespace qvn
