// "Búsqueda de Irregularidades de Comercial" (registered as "fFACTBIRR"): the
// ten commercial checks on the company database, an HTML report and, when
// asked, the corrections (rebuilt headers, deleted empty headers, inserted
// and de-duplicated stock movements).
#pragma once

#include <genew/irregularidades/FormIrregularidades.h>
#include <sales/IrregularidadesComercial.h>

namespace qvn {

class TfFACTBIRR : public TFormIrregularidades
{
    QVN_PUBLISHED
public:
    explicit TfFACTBIRR(qvn::TComponent *AOwner);

    void CorregirIrregularidadesClick(qvn::TComponent *Sender);
    void cbBuscarLineasAlbaranSinMovimientoClick(qvn::TComponent *Sender);
    void cbBuscarMovimientosDuplicadosLineasAlbaranClick(qvn::TComponent *Sender);

    void BuscarOfertasSinCabecera();
    void BuscarOfertasSinLineas();
    void BuscarPedidosSinCabecera();
    void BuscarPedidosSinLineas();
    void BuscarAlbaranesSinCabecera();
    void BuscarAlbaranesSinLineas();
    void BuscarMovimientosInconexos();
    void BuscarFacturasSinAlbaranesAsociados();
    void BuscarLineasAlbaranSinMovimiento();
    void BuscarMovimientosDuplicadosLineasAlbaran();

    qvn::TCheckBox *cbBuscarOfertasSinCabecera;
    qvn::TCheckBox *cbBuscarOfertasSinLineas;
    qvn::TCheckBox *cbBuscarPedidosSinCabecera;
    qvn::TCheckBox *cbBuscarPedidosSinLineas;
    qvn::TCheckBox *cbBuscarAlbaranesSinCabecera;
    qvn::TCheckBox *cbBuscarAlbaranesSinLineas;
    qvn::TCheckBox *cbBuscarMovimientosInconexos;
    qvn::TCheckBox *cbBuscarFacturasSinAlbaranesAsociados;
    qvn::TCheckBox *cbBuscarLineasAlbaranSinMovimiento;
    qvn::TCheckBox *cbBuscarMovimientosDuplicadosLineasAlbaran;

protected:
    void EjecutarBusquedas() override;

private:
    qvn::TCheckBox *Casilla(TComprobacionComercial Comprobacion);
    void Buscar(TComprobacionComercial Comprobacion);
    // The check boxes in the order their searches run.
    std::vector<std::pair<qvn::TCheckBox *, TComprobacionComercial>> Comprobaciones() const;
};

} // namespace qvn
