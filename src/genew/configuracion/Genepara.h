// The global parameters form "Parámetros Globales" (registered as
// "fGENEPARA"): the one PARAGENE row of the data module's ParamGenerales,
// tab by tab; a new row gets its defaults. The mail and assistant records are
// edited as INI records with their secrets masked; saving checks the PDF
// resolution, sets the program's standard mask again and offers a restart.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TPopupMenu;
struct TRegistroINIParametros;

class TfGENEPARA : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEPARA(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void pbGrabarClick(qvn::TComponent *Sender);
    void pbCancelarClick(qvn::TComponent *Sender);
    // Double-click or F2 on the mail or the assistant record.
    void BuscarDatosDBEdit(qvn::TComponent *Sender);
    void EditTipoLetraListadosDblClick(qvn::TComponent *Sender);
    void EditModoMargenBeneficioClick(qvn::TComponent *Sender);
    void pbLimpiar_ContextoClick(qvn::TComponent *Sender);
    void ConfigurarPlantilla(int NumeroPlantilla);
    void AsignarlasPlantillasporDefecto1Click(qvn::TComponent *Sender);

    // The INI records as the form shows them: their secrets masked.
    void MostrarRegistrosINI();

    qvn::TPageControl *PageControl1;
    qvn::TDataSource *DataSource1;
    qvn::TComboBox *EditOrganismoTributario;
    qvn::TMemo *EditCfgCorreoElectronico;
    qvn::TMemo *EditCfgIAG;
    qvn::TDBMemo *EditPlantillaNumericaExt;
    qvn::TDBComboBox *EditTipoLetraListados;
    qvn::TDBComboBox *EditModoMargenBeneficio;
    qvn::TDBEdit *EditMargenBeneficioManoObra;
    qvn::TDBEdit *EditMargenBeneficioMaterial;
    qvn::TDBEdit *EditMargenBeneficioExternos;
    qvn::TPopupMenu *PopupPlantillas;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbGrabar;
    qvn::TButton *pbCancelar;
    qvn::TButton *pbLimpiar_Contexto;

protected:
    // Double-clicks on the INI memos and the font box.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Puts the row in edit state; false when it cannot be.
    bool Editar();
    void EditarRegistroINI(const TRegistroINIParametros &Registro);
    qvn::TTabSheet *Pestana(const QString &Titulo) const;
};

} // namespace qvn
