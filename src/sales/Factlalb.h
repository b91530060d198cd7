// "Listado de Albaranes" (registered as "fFACTLALB"): delivery notes printed
// as documents, to the printer, the preview or a PDF file. The notes are
// chosen by ranges or a typed print list and by whether they are invoiced;
// their data go into the print engine's two tables through the widget-free
// filler (DocumentoAlbaran.h) and the engine prints each in its customer's
// or the chosen format. Callers set the unit parameters (DocumentoAlbaran.h)
// before opening it; the PDF makers set ImpresoraListadoAlbaran (and the
// ranges, the customs mode) on the open form by name and call pbListarClick.
#pragma once

#include "ListadoDocumento.h"

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
struct TOpcionesDocumentoAlbaran;
struct TSeleccionAlbaranes;

class TfFACTLALB : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfFACTLALB(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void ListarAlbaranesValoradosClick(TComponent *Sender);
    void MemoAlbaranesDblClick(TComponent *Sender);
    // One print job with the current settings.
    void Listado();

    // The unit parameters are properties too, for callers without this
    // header; ranges written on the open form go to its range fields.

    TEdit *DesdeAlbaran, *HastaAlbaran, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha;
    TComboBox *NumeroCopias;
    TMemo *MemoAlbaranes;
    TCheckBox *ListarAlbaranesValorados, *ListarAlbaranesValoradosDependiendoCliente, *AgruparArticulosConDistintoLote,
        *ListarAlbaranesFacturados, *ListarAlbaranesNoFacturados;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar;

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;

private:
    void AlCerrar() override;
    bool ValidacionParametrosOK();
    // The print list holds the note when the range names one note.
    void ListaDeUnAlbaran();
    TSeleccionAlbaranes Seleccion() const;
    TOpcionesDocumentoAlbaran OpcionesDocumento() const;
};

} // namespace qvn
