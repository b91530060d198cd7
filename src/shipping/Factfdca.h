// "Introducción de documentos DeCA" (fFACTFDCA): a DeCA document's header
// (loader, carrier, vehicle, notification, other data) above its lines, one
// per shipped delivery note, consignment note or purchase order, filled from
// that document when its number is left (DocumentoDeCA.h). The prior
// validation, sending, notification, deletion at the service and the PDF
// ask for the header to be saved first. The delivery-note and purchase-order
// forms open it by name and add their document (AgregarDocumentoAux).
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TSpeedButton;

class TfFACTFDCA : public TFormMaestro
{
public:
    static const TMetaClass &StaticMetaClass();
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }

    TfFACTFDCA(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TSpeedButton *pbValidar = nullptr, *pbEnviar_SDH = nullptr, *pbEnviar2_Notificacion = nullptr,
                 *pbImprimirDeCA = nullptr, *pbDuplicar = nullptr, *pbImportar_DocumentoAux = nullptr;

    // Adds auxiliary document Numero (0: chosen in the search) as a line,
    // to a new document when Modo holds "NuevoDeCA"; the kind is the first of
    // "Albaran", "Consignacion", "Compras" that Modo holds (none: nothing).
    void AgregarDocumentoAux(int NumeroDocumentoAux, const QString &Modo);
    // The findings of the document on screen shown; true without any.
    bool ValidarDocumentoDeCA();
    void pbValidarClick(TComponent *Sender);
    void pbEnviar_SDHClick(TComponent *Sender);
    void pbEnviar2_NotificacionClick(TComponent *Sender);
    void EliminarDeCAClick(TComponent *Sender);
    void EliminacionMultipleDeCAClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbDuplicarClick(TComponent *Sender);
    void pbImportar_DocumentoAuxClick(TComponent *Sender);
    // The line's checks and, on its document's number, its fill; false once warned.
    bool ValidarLinea(bool ColumnaNumero);
    // The text editor on the line's place of origin or destination.
    void DBGrid1EditButtonClick(TComponent *Sender);
    // The search of the line's auxiliary document, by its kind.
    void BuscarDocumentoAux();

protected:
    void ComprobarEliminacion() override;
    // A double click on the carrier's name: the carriers' search fills its columns.
    void BuscarDatosEdit(TComponent *Sender) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void NuevaCabecera(TDataSet *DataSet);
    void ColocarCampos();
    bool Guardado(const QString &Aviso);
    void Enviar(const QString &Accion);

    QList<int> registradosConservados_;
    bool eliminacionMultiple_ = false;
};

TDeclaracionMaestro DeclaracionDeCA();

} // namespace qvn
