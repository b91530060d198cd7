// "Consulta de Informes de No Conformidad" (fCALICINC): the non-conformity
// reports of a selection shown read-only, loaded once per run into the model
// of ConsultaNoConformidades.h and filtered, sorted and totalled in memory;
// the entry form opens on the current report.
#pragma once

#include <quality/ConsultaNoConformidades.h>

#include <genew/listados/FormListado.h>

class QTableView;

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;
class TLabel;

class TfCALICINC : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfCALICINC(TComponent *AOwner);

    // Checks the selection and runs it, the rows then in number order.
    void pbAplicarClick(TComponent *Sender);
    // Checks the selection and runs it, the rows in the statement's order.
    void OpcionClick(TComponent *Sender);
    void pbTotalesClick(TComponent *Sender);
    void DBGrid1TitleClick(int Columna);
    void pbAccederA_InformeInspeccionClick(TComponent *Sender);

    TEdit *EditDesdeInforme = nullptr, *EditHastaInforme = nullptr, *EditDesdeFecha = nullptr,
          *EditHastaFecha = nullptr, *EditDesdeDocumento = nullptr, *EditHastaDocumento = nullptr,
          *EditDesdeDocRelacionado = nullptr, *EditHastaDocRelacionado = nullptr;
    TCheckBox *Resueltos = nullptr, *NoResueltos = nullptr, *Normal = nullptr, *Improcedente = nullptr,
              *Inutilidad = nullptr, *Recuperable = nullptr, *Retenida = nullptr, *pbTotales = nullptr;
    TButton *pbAplicar = nullptr, *pbAccederA_InformeInspeccion = nullptr;
    TLabel *PanelTotal = nullptr;
    QTableView *DBGrid1 = nullptr;
    TModeloConsultaNC Modelo;
    TFiltroConsultaNC Filtro;

private:
    TSeleccionNC Seleccion() const;
    // Runs the selection; false once told why not.
    bool EjecutarConsulta();
    void CalcularTotales();
};

} // namespace qvn
