// "Exportación de Mensajes EDI de Expediciones" (fODETEDES): the despatch
// advices (AVIEXP, DESADV, VDA 4913) of a customer's delivery notes in a
// number and date range, one file per note named after it in the despatch
// folder, each logged, from the note's packing list (its labels generated
// first) or its lines; "&Enviar" hands the named file to the exchange
// platform. The packing list opens it on its note through the parameters of
// ParametrosEDI.h.
#pragma once

#include "FormExportacionEDI.h"

namespace qvn {

class TCheckBox;
class TQVNTable;
class TRadioButton;

class TfODETEDES : public TFormExportacionEDI
{
    QVN_PUBLISHED
public:
    explicit TfODETEDES(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormDestroy(TComponent *Sender);
    void EditCodigoClienteChange(TComponent *Sender);
    void DesdeAlbaranExit(TComponent *Sender);
    void rbDESADVClick(TComponent *Sender);
    void pbAccederA_ConfMensajeClick(TComponent *Sender);
    void pbGenerarClick(TComponent *Sender);
    // False, after saying so, when the packing list goes into the message
    // and the note's labels were not generated.
    bool EtiquetasGeneradas(int NumeroAlbaran);

    TEdit *DesdeAlbaran, *HastaAlbaran, *DesdeFechaAlbaran, *HastaFechaAlbaran;
    TEdit *EditFechaLlegada, *EditHoraLlegada, *EditMatricula;
    TRadioButton *rbConListaEmpaque, *rbSinListaEmpaque, *rbAVIEXP, *rbDESADV, *rbVDA;
    TCheckBox *RetornoDeCarro, *VisualizarFichero;
    TButton *pbAccederA_ConfMensaje;
    TQVNTable *Temporal, *TemporalContenedores;

protected:
    QString HoraNombre() const override;
};

} // namespace qvn
