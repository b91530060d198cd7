// "Seleccionar los Avisos a Incorporar" (TfGSATIAVI), modal: the resolved
// service notices of a customer (or of all customers, after looking one
// up), picked by double clicks. The caller sets CodigoClienteImportacionAvisos,
// calls ImportacionAvisos and reads ListaAvisoSeleccionado (the numbers
// picked, in order; empty unless confirmed). A company without notices
// shows an empty list.
#pragma once

#include <platform/ui/TForm.h>

#include <QStringList>

namespace qvn {

class TButton;
class TColumn;
class TEdit;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TSpeedButton;

extern int CodigoClienteImportacionAvisos; // 0: the first customer

class TfGSATIAVI : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGSATIAVI(TComponent *AOwner);

    void ImportacionAvisos();

    void FormShow(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    void pbSeleccionar_UnAvisoClick(TComponent *Sender);
    void pbConformeClick(TComponent *Sender);
    void pbCancelarClick(TComponent *Sender);

    QStringList ListaAvisoSeleccionado, ListaAvisoAFiltrar;

    TEdit *EditCodigoCliente, *EditNombreCliente;
    TQVNDBGrid *DBGrid1;
    TQVNQuery *Aviso;
    TQVNDataSource *DSAviso;
    TSpeedButton *pbSeleccionar_UnAviso;
    TButton *pbConforme, *pbCancelar;

private:
    // The resolved notices of the customer typed, or of every customer.
    void CargarAvisos(bool TodosLosClientes);
    void DibujarAviso(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
};

} // namespace qvn
