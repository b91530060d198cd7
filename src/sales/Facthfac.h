// "Histórico de Facturas" (registered as "fFACTHFAC" and by its class name):
// the issued invoices of FACTURA, or the provisional ones of FACTURA2
// ("Facturas Provisionales") when ModoHistoricoFacturas holds "Provisional"
// as the window is created; each window keeps the mode it was created in.
// The invoice is browsed on pages of the master pattern; only what its tax
// state allows is editable (ReglasHistoricoFacturas.h), the receipts are kept
// in the "Vencimientos" grid and checked before every post, the bank data a
// post changes are written onto the receipts in the same unit of work, and
// the print button hands the invoice to "Listado de Facturas". No invoice is
// ever added here; an invoice outside the tax chain may be deleted with its
// clean-up, an issued one cancelled.
//
// Facthfac.cpp builds the window and follows the invoice; FacthfacEdicion.cpp
// checks and posts the invoice and its receipts; FacthfacAnulacion.cpp cancels it;
// FacthfacRectificativa.cpp makes its rectifying invoice; FacthfacEnvio.cpp
// sends it again to the tax services; FacthfacDocumentos.cpp mails it and
// opens or removes what is kept with it.
#pragma once

#include "ReglasHistoricoFacturas.h"

#include <genew/maestros/FormMaestro.h>

#include <QVariant>
#include <memory>

namespace qvn {

class TButton;
class TComboBox;
class TQVNQuery;
class TTransaccion;

// The mode the next history window is created in ("Normal", "Provisional").
extern QString ModoHistoricoFacturas;

TDeclaracionMaestro DeclaracionHistoricoFacturas();

class TfFACTHFAC : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfFACTHFAC(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTHFAC() override;

    bool Provisional() const { return provisional_; }
    TContextoHistorico Contexto() const;

    TQVNTable *Cobro = nullptr, *Pago = nullptr;
    TQVNDataSource *DSEfecto = nullptr, *DSLAlbaran = nullptr;
    TQVNQuery *LAlbaran = nullptr;
    // The receipts grid ("DBGrid1") and the note lines' grid.
    TQVNDBGrid *DBGridEfectos = nullptr, *DBGrid2 = nullptr;
    TComboBox *EditCausaExencion = nullptr, *EditCausaBaseNoSujeta = nullptr, *EditClaveRegimenIVA = nullptr,
              *EditClaveRegimenIVA2 = nullptr;
    TLabel *EditImporteImpuestoEco = nullptr;
    TSpeedButton *pbImprimir = nullptr;
    // The cancellation: plain, or reported to TicketBAI or to the invoice-record service.
    TButton *pbAnular_Factura = nullptr, *pbAnular_FacturaTBAI = nullptr, *pbAnular_FacturaSDH = nullptr;
    // The rectifying invoice (negative from the button) and the way to the invoice the current one rectifies.
    TButton *pbGenerar_FacturaRectificativa = nullptr;
    // Sending again from the "Ticket BAI" and "SDH" tabs.
    TButton *pbEnviar_Alta = nullptr, *pbEnviar2_Zuzendu = nullptr, *pbEnviar_AltaSDH = nullptr,
            *pbEnviar2_Subsanar = nullptr, *pbRefrescar2_EstadoSDH = nullptr,
            *pbDocumentacionElectronica2_AdjuntarXML = nullptr;
    TSpeedButton *pbIrA_FacturaRectificada = nullptr;
    // The invoice as it was when its edit began.
    QVariant DatosAnteriores;
    QString FuncionSerie;

    void FormCreateHistorico(TComponent *Sender);
    void FormCloseHistorico(TComponent *Sender, TCloseAction &Action);
    void DataSource1StateChangeHistorico(TComponent *Sender);
    void DataSource1DataChangeHistorico(TDataSource *Sender, TField *Field);
    void Table1AfterScrollHistorico(TDataSet *DataSet);
    void pbImprimirClick(TComponent *Sender);
    // FacthfacAnulacion.cpp: the button pressed says the variant.
    void pbAnular_FacturaClick(TComponent *Sender);
    // FacthfacRectificativa.cpp: negative, or positive from the menu item of that name.
    void pbGenerar_FacturaRectificativaClick(TComponent *Sender);
    void pbIrA_FacturaRectificadaClick(TComponent *Sender);
    // FacthfacEnvio.cpp: the tax services asked again for the current invoice.
    void pbEnviar_AltaClick(TComponent *Sender);
    void pbEnviar2_ZuzenduClick(TComponent *Sender);
    void pbEnviar_AltaSDHClick(TComponent *Sender);
    void pbEnviar2_SubsanarClick(TComponent *Sender);
    void pbRefrescar2_EstadoSDHClick(TComponent *Sender);
    // The TicketBAI file of an invoice issued on others' behalf kept with it ("TBAI").
    void pbDocumentacionElectronica2_AdjuntarXMLClick(TComponent *Sender);
    // FacthfacDocumentos.cpp: the invoice by e-mail (marked as mailed once
    // sent), as an electronic invoice (mailed with its PDF when asked), as an
    // EDI message, to the GAIA NET platform, its kept PDF and signature
    // opened, its attached Word document created, revised or removed, the
    // customer's EDI mailbox.
    TButton *pbMailing_EnviarEMail = nullptr, *pbEnviar_GAIANET = nullptr, *pbBorrar_DocumentoWord = nullptr,
            *pb_VerPDF = nullptr, *pb_VerFirma = nullptr, *pbFacturaE = nullptr, *pbExportar_EDI = nullptr,
            *pb_FTP = nullptr, *pbWord_Documento = nullptr;
    void pbMailing_EnviarEMailClick(TComponent *Sender);
    void pbFacturaEClick(TComponent *Sender);
    void pbExportar_EDIClick(TComponent *Sender);
    void pb_FTPClick(TComponent *Sender);
    void pbWord_DocumentoClick(TComponent *Sender);
    void pbEnviar_GAIANETClick(TComponent *Sender);
    void pb_VerPDFClick(TComponent *Sender);
    void pb_VerFirmaClick(TComponent *Sender);
    void pbBorrar_DocumentoWordClick(TComponent *Sender);
    // The current invoice sent (or its cancellation, once cancelled) and the reply shown.
    void EnviarFacturaActualTicketBAI();
    void EnviarFacturaActualSDH();
    void ActivarBotonesEdicion(bool EnEdicion);
    // The receipts table the current invoice shows: Cobro, Pago or none (provisional).
    TQVNTable *Efecto() const;

    // Checks and posting (FacthfacEdicion.cpp). Sender nullptr: every check.
    bool ValidacionDatosOK(TComponent *Sender);
    // "Aceptar": posts the edited invoice; a failed post is undone and told.
    void GrabarDatosHistorico(TComponent *Sender);
    void Table1BeforeEditHistorico(TDataSet *DataSet);
    void Table1BeforePostHistorico(TDataSet *DataSet);
    void Table1AfterPostHistorico(TDataSet *DataSet);
    void EfectoBeforeInsert(TDataSet *DataSet);
    void EfectoNewRecord(TDataSet *DataSet);
    void EfectoBeforePost(TDataSet *DataSet);
    void CobroBeforeEdit(TDataSet *DataSet);

protected:
    void ComprobarRegistro() override;
    void ComprobarEliminacion() override;
    // A double click on the rectified invoices adds the customer's invoices picked in the record search.
    void BuscarDatosEdit(TComponent *Sender) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CrearControles();
    void CrearEfectos();
    void CrearBotonesDocumentos();
    void ActivarBotonesDocumentos(bool EnEdicion);
    void AbrirArchivoGuardado(const QString &IdObjeto);
    // The invoice's PDF mailed (with its electronic invoice when given) and,
    // once sent, the invoice marked as mailed: whether it was sent.
    bool EnviarFacturaPorCorreo(int NumeroFactura, const QString &ArchivoFacturae);
    void HabilitarPorTags();
    void MostrarCodigos();
    void MostrarImpuestoEcologico();
    void SeleccionarCodigo(TComboBox *Combo, const char *Campo);
    QString Valor(const char *Campo) const;
    // The bank data of the invoice onto its receipts, inside the post's unit of work.
    void CopiarDatosBancariosEfectos();
    void FinalizarPost(bool Confirmar);

    bool provisional_ = false;
    bool creado_ = false;
    std::unique_ptr<TTransaccion> transaccionPost_;
};

} // namespace qvn
