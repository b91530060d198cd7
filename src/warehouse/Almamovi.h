// The hand entry of stock movements (fALMAMOVI): one ledger row of MOVIMTO at
// a time above the ledger's grid. The form never posts through its table:
// each insertion, change or deletion goes through the stock ledger, and the
// rows it saved are marked as entered by hand (Auto "NO") in the same unit of
// work. A transfer's outgoing half (ST) offers its incoming half (ET).
#pragma once

#include "MDAlmacen.h"

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfALMAMOVI : public TFormMaestro
{
public:
    TfALMAMOVI(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfALMAMOVI() override;

    // The type, date and time proposed for the next new row.
    QString DupTipoMovimiento;
    QDateTime DupFecha, DupHora;

    void FormCreateMovimientos(TComponent *Sender);
    void Table1NewRecordMovimiento(TDataSet *DataSet);
    void Table1BeforeEditMovimiento(TDataSet *DataSet);
    // Saves the row being typed through the ledger; false keeps it as typed.
    bool GrabarMovimiento();
    void pbConformeMovimientoClick(TComponent *Sender);
    // The movement document listing opened on the current movement.
    void pbImprimirClick(TComponent *Sender);
    TSpeedButton *pbImprimir = nullptr;
    void EliminarMovimientoClick(TComponent *Sender);
    // Every check that applies to the control left (none: all) warns; false when one failed.
    bool ValidacionDatosOK(TComponent *Sender);
    // Leaving the quantity of a new row proposes its price; then the amount.
    void EditCantidadExit(TComponent *Sender);
    void CalculaImporte(TComponent *Sender);

    static bool EsTipoMovimientoCompra(const QString &Texto);
    // The ledger's insertion (Numero 0) or change of a movement and its mark
    // as entered by hand, one unit of work: false leaves nothing of it.
    static bool RegistrarMovimiento(int Numero, const TDatosMovimiento &Datos, int &NumeroNuevo);

protected:
    void ComprobarRegistro() override;

private:
    TDatosMovimiento DatosFila() const;
    // A transfer's outgoing half saved: its incoming half into the warehouse the user chooses.
    void OfrecerEntradaTraspaso(const TDatosMovimiento &Salida);
    TField *Campo(const char *Nombre) const;
};

TDeclaracionMaestro DeclaracionMovimientos();

} // namespace qvn
