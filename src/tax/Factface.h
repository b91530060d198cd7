// "Generación y Envío de Factura-e" (fFACTFACE), modal: the recipient's
// administrative centres (accounting office, managing body, processing unit,
// proposing body) and the Facturae schema version of one invoice, proposed
// from the customer's centres. It writes nothing: the caller reads the four
// codes and the three options after the send button and hands them to the
// Facturae writer.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TEdit;
class TLabel;
class TQVNTable;
class TRadioButton;
class TStatusBar;

class TfFACTFACE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTFACE(TComponent *AOwner);

    int ClienteOmision = 0;
    int FacturaOmision = 0;
    QString Accion;

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    // The code edits of the four roles: a search on double click, the
    // centre's name (or a warning for the three required ones) on leaving.
    void EditCentroDblClick(TComponent *Sender);
    void EditCentroExit(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    // F2 of the form: no search of its own.
    void BuscarDatosDBEdit(TComponent *) {}

    TEdit *EditOficinaContable, *EditNombreOficinaContable;
    TEdit *EditOrganoGestor, *EditNombreOrganoGestor;
    TEdit *EditUnidadTramitadora, *EditNombreUnidadTramitadora;
    TEdit *EditOrganoProponente, *EditNombreOrganoProponente;
    TRadioButton *Esquemav32, *Esquemav321, *Esquemav322;
    TButton *pbEnviar_GeneraYEnviaFacturae, *pbSalir;
    TStatusBar *StatusBar1;
    TQVNTable *CentroAdministrativo;

private:
    TEdit *nombreDe(TComponent *Codigo) const;
};

} // namespace qvn
