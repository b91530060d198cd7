// "Generación de Albaranes de Recibos" (TfFACTGREC), modal: the customer
// range, the notes' series, date and grouping, the periodicities billed and
// the analysis-group range of the notes made from periodic receipts
// (RecibosAlbaran.h). Bad input is told and the dialog stays open; a run
// closes it with OK, UltimoAlbaranGenerado being the last note written, and
// names in one warning the lines and notes it could not write. It cannot be
// closed while it runs.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;

class TfFACTGREC : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTGREC(TComponent *AOwner);

    bool Procesando = false;
    QString GruposAnalisisSeleccionados;
    int UltimoAlbaranGenerado = 0; // 0: none written

    void FormCreate(TComponent *Sender);
    void pbConformeClick(TComponent *Sender);
    void pbCancelarClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    void FormCloseQuery(TComponent *Sender, bool &CanClose);

    TEdit *DesdeCliente, *HastaCliente, *FechaAlbaran;
    TComboBox *EditSerie, *EditTipoAgrupacion;
    TCheckBox *GenerarMensual, *GenerarTrimestral, *GenerarSemestral, *GenerarAnual;
    TButton *pbRangoGruposAnalisis, *pbConforme, *pbCancelar;
};

} // namespace qvn
