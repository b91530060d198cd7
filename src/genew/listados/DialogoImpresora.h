// The print dialog of the listings: the printer (the machine's default
// proposed), the number of copies, all pages or a range, and the sheet's
// orientation when the caller lets it change.
#pragma once

#include <platform/report/QuickRep.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TfGENEDIMP : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEDIMP(TComponent *AOwner);

    TComboBox *EditImpresora;
    TSpinEdit *EditCopias;
    TRadioButton *rbTodas;
    TRadioButton *rbPaginas;
    TSpinEdit *EditDesde;
    TSpinEdit *EditHasta;
    TRadioGroup *rgOrientacion;
    TButton *pbAceptar;
    TButton *pbCancelar;

    void pbAceptarClick(TComponent *Sender);
};

// Shows the dialog over the settings: on "Aceptar" they take the printer,
// copies and page range (0 and 0 for all pages) and, when Orientacion is
// given, the orientation. False when cancelled or the machine has no printer
// (which is said).
bool MostrarDialogoImpresora(TQRPrinterSettings &Ajustes, TPrinterOrientation *Orientacion);

} // namespace qvn
