// The warehouse parameters (fALMAPARA, "Parámetros de Almacén"): the one
// PARAALMA row the warehouse module reads (the available-quantity formula,
// automatic assembly and EAN, the warehouse, version, batch and location
// switches, automatic batch numbers, the stock alert, the default
// warehouses and locations, and the rate recalculation).
#pragma once

#include "ParametrosModulo.h"

#include <platform/ui/DBCtrls.h>

namespace qvn {

class TDBLookupComboBox;

const TDefectosParametros &DefectosParametrosAlmacen();
// The four warehouses that "Control Almacenes" switches.
const QStringList &AlmacenesControlados();
// "Control Almacenes" changed on a row being edited: the four warehouses are
// emptied, then, when the company controls warehouses, all take the first
// warehouse of NALMACEN (in table order; none when there is none).
void AplicarControlAlmacenes(TDataSet *Tabla, bool ControlAlmacenes, const QString &PrimerAlmacen);

class TfALMAPARA : public TFormParametros
{
    QVN_PUBLISHED
public:
    explicit TfALMAPARA(TComponent *AOwner);

    TQVNTable *TablaAlmacenes = nullptr, *TablaUbicaciones = nullptr;
    TQVNDataSource *DSAlmacenes = nullptr, *DSUbicaciones = nullptr;
    TDBComboBox *EditControlAlmacenes = nullptr;

    void EditControlAlmacenesChange(TComponent *Sender);

protected:
    TDataSet *TablaModulo() const override;
    void RegistroPreparado() override { EditControlAlmacenesChange(EditControlAlmacenes); }

private:
    // The first warehouse of NALMACEN in table order; empty when there is none.
    QString PrimerAlmacen() const;
    TDBLookupComboBox *Busqueda(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Fila,
                                TQVNDataSource *Lista, const QString &Clave, const QString &Resultado);
};

} // namespace qvn
