// "Consulta del Buzón FTP" (fODETCFTP): a customer's FTP mailbox. It
// downloads the waiting files into the received folder, lists the received
// and processed order messages, imports one through the import dialog, opens
// a processed one in the message master, and uploads order responses,
// despatch advices and invoices, archiving each file sent. The connection
// lasts one action. The mailbox's work without its window is in BuzonFTP.h.
#pragma once

#include "BuzonFTP.h"

#include <platform/net/ClienteFTP.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TEdit;
class TLabel;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TStatusBar;
class TTabSheet;

class TfODETCFTP : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfODETCFTP(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void EditCodigoClienteChange(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    // Connect, download every waiting file, rebuild the list, disconnect.
    void pbConectarClick(TComponent *Sender);
    void pbDesconectarClick(TComponent *Sender);
    void pbVisualizarClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbAccederClick(TComponent *Sender);
    void pbRefrescarClick(TComponent *Sender);
    void pbSubirORDRSPClick(TComponent *Sender);
    void pbSubirAVIEXPClick(TComponent *Sender);
    void pbSubirINVOICClick(TComponent *Sender);
    void pbExaminarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorIgualAClick(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);

    TPanel *PanelConexion;
    TEdit *EditCodigoCliente, *EditNombreCliente, *EditHost, *EditUsuario, *EditClave, *EditPuerto;
    TButton *pbConectar, *pbDesconectar;
    TMemo *Memo1;
    TPageControl *PageControl1;
    TTabSheet *PagORDRSP, *PagAVIEXP, *PagINVOIC;
    TEdit *EditFicheroORDRSP, *EditFicheroAVIEXP, *EditFicheroINVOIC;
    TButton *pbSubirORDRSP, *pbSubirAVIEXP, *pbSubirINVOIC;
    TPanel *PanelControl;
    TButton *pbVisualizar, *pbImportar, *pbAcceder, *pbRefrescar, *pbSalir;
    TQVNDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TPopupMenu *PopupMenu1;
    TQVNDataSource *DataSource1;
    TQVNTable *Temporal;
    // The connection of the action under way.
    TClienteFTP IdFTP1;

    // The structure text of Temporal.
    static const QString EstructuraTemporal;

private:
    void Estado(const QString &Texto);
    TCuentaFTP Cuenta() const;
    // Uploads the file of a tab to the folder (the general one when empty)
    // and archives it as the setting says.
    void Subir(TEdit *Fichero, const QString &CarpetaRemota, const QString &CampoEnviados);
    // The current row's column.
    QString Columna(const char *Campo) const;

    TBuzonFTPCliente buzon_;
};

// Registers the mailbox form, the message import dialog, the message master,
// the message listings, the despatch documents and the platform relations query
// by their names.
void RegistrarFormsBuzonFTP();

} // namespace qvn
