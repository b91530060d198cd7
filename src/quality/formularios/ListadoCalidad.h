// What the quality listings of inspection reports share on the warehouse
// listing base: the two kinds of print format to choose by radio buttons,
// the report-number and document ranges with the values their opener
// preset (taken once and cleared), and the checks of the numbers.
#pragma once

#include <quality/ListadoInspecciones.h>

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TEdit;
class TRadioButton;

class TFormListadoCalidad : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    // The two kinds of format: Recepcion's ("Inspeccion Recepcion") and Otro's.
    struct TTipos
    {
        const char *NombreRecepcion, *TituloRecepcion, *TipoRecepcion;
        const char *NombreOtro, *TituloOtro, *TipoOtro;
    };
    TFormListadoCalidad(TComponent *AOwner, const QString &Nombre, const TTipos &Tipos);

    TRadioButton *TipoRecepcion = nullptr, *TipoOtro = nullptr;
    TEdit *DesdeInforme = nullptr, *HastaInforme = nullptr, *DesdeDocumento = nullptr, *HastaDocumento = nullptr;

    // The formats of the kind of the button clicked.
    void TipoClick(TComponent *Sender);

protected:
    // The kind the opener chose ("Recepcion" or another) and its ranges, which are cleared.
    void TomarParametros(const QString &Tipo, QString &DesdeInformeParametro, QString &HastaInformeParametro,
                         QString &DesdeDocumentoParametro, QString &HastaDocumentoParametro);
    // A format chosen and both report numbers whole numbers, each failure told.
    bool RangosCorrectos();
    TRangosInspeccion Rangos() const;

private:
    TTipos tipos_;
};

} // namespace qvn
