// The global parameters form "Parámetros Globales" (registered as
// "fGENEPARA"): the one PARAGENE row of the data module's ParamGenerales,
// tab by tab; a new row gets its defaults. The mail and assistant records are
// edited as INI records with their secrets masked; saving checks the PDF
// resolution, sets the program's standard mask again and offers a restart.
#pragma once

#include <platform/ui/TForm.h>

#include <functional>

namespace qvn {

// Deletes what this installation left on the assistant's service and empties
// its local caches; the assistant sets it at start-up. Unset, the assistant is
// not available.
extern std::function<void()> LimpiarContextoIA;

class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TPopupMenu;
struct TRegistroINIParametros;

class TfGENEPARA : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEPARA(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void pbGrabarClick(TComponent *Sender);
    void pbCancelarClick(TComponent *Sender);
    // Double-click or F2 on the mail or the assistant record.
    void BuscarDatosDBEdit(TComponent *Sender);
    void EditTipoLetraListadosDblClick(TComponent *Sender);
    void EditModoMargenBeneficioClick(TComponent *Sender);
    void pbLimpiar_ContextoClick(TComponent *Sender);
    void ConfigurarPlantilla(int NumeroPlantilla);
    void AsignarlasPlantillasporDefecto1Click(TComponent *Sender);

    // The INI records as the form shows them: their secrets masked.
    void MostrarRegistrosINI();

    TPageControl *PageControl1;
    TDataSource *DataSource1;
    TComboBox *EditOrganismoTributario;
    TMemo *EditCfgCorreoElectronico;
    TMemo *EditCfgIAG;
    TDBMemo *EditPlantillaNumericaExt;
    TDBComboBox *EditTipoLetraListados;
    TDBComboBox *EditModoMargenBeneficio;
    TDBEdit *EditMargenBeneficioManoObra;
    TDBEdit *EditMargenBeneficioMaterial;
    TDBEdit *EditMargenBeneficioExternos;
    TPopupMenu *PopupPlantillas;
    TPanel *PanelControl;
    TButton *pbGrabar;
    TButton *pbCancelar;
    TButton *pbLimpiar_Contexto;

protected:
    // Double-clicks on the INI memos and the font box.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Puts the row in edit state; false when it cannot be.
    bool Editar();
    void EditarRegistroINI(const TRegistroINIParametros &Registro);
    TTabSheet *Pestana(const QString &Titulo) const;
};

} // namespace qvn
