// "Márgenes de Oferta" (fOCLIMAUX): the margin rows of one whole quotation
// (MARGNAUX rows whose document is the quotation number alone; its lines'
// route margins are kept apart), edited in a grid and shown modally from the
// quotation's "Márgenes" page. Each row's expression is worked out over its
// own value and the quotation's totals; the footer shows their sum. The
// caller sets MargenesOferta() before creating the form.
#pragma once

#include "CosteRutaAuxiliar.h"

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;

// What the quotation form hands to the margins form.
struct TMargenesOferta
{
    int NumeroOfertaMargenes = 0;
    QString CodigoMargenOferta, DescripcionMargenOferta;
    TTotalesMargenes Totales;
};
TMargenesOferta &MargenesOferta();

class TfOCLIMAUX : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfOCLIMAUX(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfOCLIMAUX() override;

    TPanel *PanelOferta = nullptr, *PanelTotal = nullptr;
    TEdit *EditNumeroOferta = nullptr, *EditCodigoMargen = nullptr, *EditDescripcionMargen = nullptr;
    TLabel *EditTotalMargenes = nullptr;
    TSpeedButton *pbActualizar = nullptr;

    void FormCreateMargenes(TComponent *Sender);
    void Table1NewRecordMargen(TDataSet *DataSet);
    void DBGrid1EditButtonClick(TComponent *Sender);
    void pbActualizarClick(TComponent *Sender);
    void MostrarTotalMargenes();

private:
    QString Documento() const;
    TMargenesOferta datos_;
};

TDeclaracionMaestro DeclaracionMargenesOferta();

} // namespace qvn
