// The form both purchasing line queries share, on the query form of the
// sales documents: an article range applied to each line's shown article
// (an operation "OF:" + order + "/" + sequence under its component, drawn in
// blue in the article column), the "from" article copied into "to", the rows
// the filters let through handed to the queries' rules for the totals, and
// amounts shown as each line keeps them (no base-currency valuation box).
#pragma once

#include <sales/ConsultaVentas.h>

#include <QVariantMap>

namespace qvn {

class TFormConsultaCompras : public TFormConsultaVentas
{
    QVN_PUBLISHED
public:
    using TFormConsultaVentas::TFormConsultaVentas;

    void EditDesdeArticuloExit(TComponent *Sender);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

    TEdit *EditDesdeArticulo = nullptr, *EditHastaArticulo = nullptr;

protected:
    // Called in the member's constructor right after CrearConsulta.
    void PrepararConsultaCompras();
    bool ArticuloAceptado(TDataSet &Fila) const;
    // The rows the filters let through, each by field name, from the first.
    QList<QVariantMap> FilasMostradas();
    // Shows each sum under its field's total, in the company's mask of that total.
    void MostrarTotal(const QString &Campo, int Plantilla, const Decimal &Suma);
};

} // namespace qvn
