// "Seleccionar las Ofertas a Incorporar" (TfPEDIIOFE), modal: a customer's
// quotations in state "Ofertada" above, the offered lines of the current one
// below; double clicks mark a line or a whole quotation, each marked line
// with the quantity to order and the state its quotation line is to take.
// The order form makes it, sets CodigoClienteOfertas, calls
// ImportacionOfertas, reads Elegidas() and EsOfertaParcial, then frees it.
// It writes no business table.
#pragma once

#include "ImportacionOfertas.h"

#include <platform/ui/TForm.h>

#include <QStringList>

namespace qvn {

class TButton;
class TColumn;
class TEdit;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;

// The customer offered; 0: the first customer.
extern int CodigoClienteOfertas;

class TfPEDIIOFE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDIIOFE(TComponent *AOwner);
    ~TfPEDIIOFE() override;

    // Shows the dialog modally; afterwards Elegidas() are the marked lines
    // (none after Cancel) and EsOfertaParcial says whether they are less
    // than one whole quotation.
    void ImportacionOfertas();
    QList<importacionofertas::TLineaElegida> Elegidas() const { return elegidas_; }
    bool EsOfertaParcial = false;

    void FormShow(TComponent *Sender);
    void FormCloseQuery(TComponent *Sender, bool &CanClose);
    void EditCodigoClienteExit(TComponent *Sender);
    // The customer typed: its quotations and their offered lines, nothing marked.
    void CargarOfertas();
    void DBGrid1DblClick(TComponent *Sender);
    void DBGrid2DblClick(TComponent *Sender);
    // Leaving a column other than the state proposes the state again; the
    // state must be one of its list.
    bool ValidacionDatosOK();

    TEdit *EditCodigoCliente = nullptr, *EditNombreCliente = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    TButton *pbConforme = nullptr, *pbCancelar = nullptr;
    TQVNTable *Oferta = nullptr, *LTemporal = nullptr;
    TQVNDataSource *DSOferta = nullptr, *DSLTemporal = nullptr;
    // The quotations marked whole in the upper grid.
    QStringList ListaOfertaSeleccionada;

    static const QString EstructuraOfertas;
    static const QString EstructuraLineas;

private:
    bool editando() const;
    void enlazarLineas(bool Enlazar);
    // Marks the current line (its state proposed) or unmarks it.
    void marcarLinea(bool Marcar);
    QString estadoPropuesto() const;
    void dibujarMarca(TQVNDBGrid *Rejilla, const QRect &Rect, int DataCol, TColumn *Column, unsigned State,
                      TQVNTable *Tabla);

    bool cargando_ = false;
    QList<importacionofertas::TLineaElegida> elegidas_;
};

} // namespace qvn
