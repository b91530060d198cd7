// The custom report runner: reads the stored report named by
// TituloInformePersonalizado, asks for its parameters, runs its statement
// read-only (one statement, no writes) and hands the rows, with the report's
// layout, groups and sums, to the programmable listing for preview or print.
#pragma once

#include <genew/informes/ParametrosConsulta.h>
#include <platform/report/QRPages.h>
#include <platform/ui/TForm.h>

#include <functional>

namespace qvn {

class TClientDataSet;
class TDataSetProvider;
class TfGENELPRO;
class TQVNQuery;

// How the configured listing is shown: previewed, or printed on the default
// printer. Tests replace it to read the listing's configuration.
extern std::function<void(TfGENELPRO &Listado, bool VisualizacionPrevia)> EmitirListadoInforme;
// The listing's label font (LBFont) of a screen font.
TQRFont FuenteListado(const QFont &Fuente);

class TfGENEUINF : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEUINF(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    void CrearParametros();
    bool ValidarParametros();
    // "" or the error text.
    QString EjecutarInforme();
    // False when the report has no statement (warned; the form then closes).
    bool Disponible() const { return disponible_; }

    QString SentenciaSQL;
    QString Instrucciones;
    std::vector<TParametroConsulta> Parametros;
    std::vector<TLabel *> lbParametros;
    std::vector<TEdit *> edParametros;

    TPanel *PanelParametros;
    TLabel *LBPanelParametros;
    TPanel *PanelInterior;
    TLabel *LBSinRestricciones;
    TPanel *PanelOpciones;
    TCheckBox *ListarSoloTotales;
    TPanel *PanelBotones;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar;
    TButton *pbSalir;
    TStatusBar *StatusBar1;
    TQVNQuery *QryConsultasSQL;
    TDataSetProvider *DataSetProvider1;
    TClientDataSet *ClientDataSet1;

private:
    void ConfigurarListado(TfGENELPRO &Listado);
    bool disponible_ = false;
};

} // namespace qvn
