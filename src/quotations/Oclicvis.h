// "Consulta de Visitas" (fOCLICVIS): the visits of ranges of customer, date,
// visit number, agent and analysis groups, read by one statement (each
// visit's customer and agent names and the customer's last and next visit
// dates within it) into an in-memory copy that orders by the chosen option
// or a column title; a visit opens in "Introducción de Visitas". The
// customer master opens it preset to one customer.
#pragma once

#include <genew/consultas/ConsultaMemoria.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TClientDataSet;
class TEdit;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TRadioButton;

class TfOCLICVIS : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfOCLICVIS(TComponent *AOwner);

    TEdit *EditDesdeCliente, *EditHastaCliente, *EditDesdeFecha, *EditHastaFecha, *EditDesdeVisita, *EditHastaVisita,
        *EditDesdeAgente, *EditHastaAgente;
    TRadioButton *PorCliente, *PorFechaVisita, *PorNumeroVisita, *PorAgente;
    TButton *pbAplicar, *pbRangoGruposAnalisis, *pbAccederA_IntroduccionVisita, *pbSalir;
    TQVNQuery *Visita;
    TClientDataSet *ClientDataSet1;
    TQVNDataSource *DataSource1;
    TQVNDBGrid *DBGrid1;
    QString GruposAnalisisSeleccionados;
    TOrdenacionConsulta Ordenacion;

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void pbAplicarClick(TComponent *Sender);
    void AplicarRangoVisitas();
    void OrdenacionClick(TComponent *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    void pbAccederA_IntroduccionVisitaClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
};

} // namespace qvn
