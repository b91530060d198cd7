// "Arbol del Componentes por Implosión" (fPRODOIMP): the routes that take an
// article as a component (by any component route, or the one typed), each
// with its quantity per unit; it writes nothing.
#pragma once

#include "FormArbol.h"

namespace qvn {

class TfPRODOIMP : public TFormArbol
{
    QVN_PUBLISHED
public:
    explicit TfPRODOIMP(TComponent *AOwner);

    TEdit *EditCodigoRuta = nullptr;

protected:
    void Construir() override;
};

} // namespace qvn
