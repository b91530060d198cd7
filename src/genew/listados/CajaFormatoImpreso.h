// The "Formato del Impreso" box of the listing and sending forms: a
// drop-down list of print formats (IMPRESO) that shows their descriptions and
// keeps their codes as its key values, as a lookup list does (Ctrl+P opens the
// print formats window on the one chosen), with its caption before it.
#pragma once

#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QVariantMap>

namespace qvn {

class TCajaFormatoImpreso : public TComboBox
{
    QVN_PUBLISHED
public:
    TCajaFormatoImpreso(TComponent *AOwner, QWidget *AParent);

    // The caption "LabelFormatoImpreso" at Etiqueta and the box "EditFormatoImpreso" at Caja, on Padre.
    static TCajaFormatoImpreso *Crear(TForm &Form, QWidget *Padre, TBounds Etiqueta, TBounds Caja);

    // Offers the formats of Filas ("Codigo", "Descripcion") in their order and
    // chooses Preseleccionado when one is given (none when it is not offered),
    // else the first.
    void Cargar(const QList<QVariantMap> &Filas, const QString &Preseleccionado = {});
    // The code chosen; empty when none.
    QString Elegido() const;
    // Chooses Codigo when it is offered; false, the choice left, when not.
    bool Elegir(const QString &Codigo);
};

} // namespace qvn
