// The automatic invoicing run (TfFACTFAC3): one delivery note's uninvoiced
// lines become one invoice. The caller resets and sets the run parameters,
// makes the module, calls FacturacionAutomatica and frees it; the module's
// three temporary tables (the selection, the prepared invoices and the line
// copies) are this program's own, made once and emptied for each run. The
// run checks, takes the lock "Facturación", prepares the invoice with its
// tax bases and exemption causes, and writes each invoice with its line
// marks, receivables, Intrastat entries and signature as one unit of work.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace qvn {

class TDataSet;
class TQVNTable;

// The run parameters, set by the caller before the module is made.
// SerieFacturacion and ModalidadIVAFacturacion are the names the note form
// uses for the same storage.
extern int CodigoSerieFacturacion; // -1: the series the note's own rules give
extern QString FuncionSerieFacturacion;
extern QString ModalidadIVASerieFacturacion; // "IVA Incluido": amounts include VAT
extern int &SerieFacturacion;
extern QString &ModalidadIVAFacturacion;
void InicializaParametrosFacturacion();

// The pre-invoicing checks as the run asks them: an HTML report whose lines
// begin "$Error$" (stop) or "$Warning$" (the user may go on), empty when
// there is nothing to report. A check left empty here is the sales module's
// own (TMDFacturacion::ValidacionPreviaFacturacion...); another program or a
// test may put its own in its place.
struct TValidacionesFacturacion
{
    std::function<QString(const QString &Opciones)> General;
    std::function<QString(const QString &Opciones)> Provisional;
    std::function<QString(const QString &Opciones)> Real;
};
TValidacionesFacturacion &ValidacionesFacturacion();

class TfFACTFAC3 : public TDataModule
{
    QVN_PUBLISHED
public:
    // Opens the three temporary tables empty (ModuloDatosCreate): made by
    // the process's first run, emptied by every later one.
    explicit TfFACTFAC3(TComponent *AOwner = nullptr);
    // Closes them; they stay for the next run.
    ~TfFACTFAC3() override;

    // Invoices the free lines of the note (neither a definitive nor a
    // provisional invoice number). The invoice's number; 0 when the run
    // stopped or Msg begins "Error:" (Msg then says why: the note unreadable,
    // a check's report, the numbering, the writing).
    int FacturacionAutomatica(int NumeroAlbaran, QString &Msg);
    // A negative invoice is about to be made in a series that is not a rectifying one.
    bool AvisarFacturasImporteNegativo();
    void TemporalFilterRecord(TDataSet *DataSet, bool &Accept);

    // The invoice headers in TMPFactura and the line copies in TMPLAlbaran
    // from the selection, then each invoice's bases. A header that cannot be
    // completed ends the preparation with "Error:" naming its note.
    QString PrepararFacturas(const QString &Opciones);
    // The bases, taxes, exemption causes and total of the current TMPFactura
    // row, posted; "Error:" when the invoice cannot be stored (more than three
    // VAT combinations, or the row not posted).
    QString CalcularBasesImponibles(const QString &Opciones);
    QString CalcularBasesImponiblesIVAIncluido(const QString &Opciones);
    void AsignarCausasExencion(const QString &Opciones);

    // Writes every prepared invoice ("Automatica", "Normal" or "Provisional";
    // empty: PARAFACT's ModalidadFacturacion, else "Normal"). Each invoice is
    // one unit of work; the messages of the run, "Error:" ones included.
    QString ActualizarFacturas(const QString &Modalidad);
    void AnadirMensajeResultado(const QString &Texto);
    void AsignarNumeroFacturaReal(int Numero);
    void RefrescaDescripcionTemporal();
    // The invoices written whose record a tax service is still to receive,
    // sent once the run's writes are done and the invoicing lock released (a
    // service that hangs keeps no other workstation's run waiting), each
    // reply added to the run's messages. ActualizarFacturas sends them itself
    // unless an outer scope holds the lock, whose owner sends them after it.
    bool HayEnviosPendientes() const { return !enviosPendientes_.isEmpty(); }
    void EnviarFacturasPendientes();

    // Set by the run before the invoice is prepared.
    int EmpresaContable = 0;
    QString FechaFacturacion;
    QString HoraFacturacion;
    QString FechaInicioPeriodo;
    QString FechaFinalPeriodo;

    TQVNTable *Temporal = nullptr;
    TQVNTable *TMPFactura = nullptr;
    TQVNTable *TMPLAlbaran = nullptr;

    // Shows a check's report; true when the run may go on (Msg takes the report
    // otherwise). The invoice history's cancellation shows its check with it too.
    static bool ValidacionAceptada(const QString &Respuesta, const QString &Titulo, QString &Msg);

private:
    void CreacionTablaTemporal();
    void LlenarSeleccion(int NumeroAlbaran, int NumeroFactura, const QVariantMap &Nota);
    void PrepararCabecera(int NumeroAlbaran);
    QString CalcularBases(const QString &Opciones, bool IVAIncluido);
    QString EscribirFactura(const QString &Modalidad, int CodigoSerie, int &Numero);

    QString resultado_;
    struct TEnvioPendiente
    {
        int Numero = 0;
        bool RegistroSDH = false; // else TicketBAI
    };
    QList<TEnvioPendiente> enviosPendientes_;
    // The invoice being grouped: its date, time and freight type so far.
    QDateTime fechaTrabajo_;
    QDateTime horaTrabajo_;
    QString portesTrabajo_;
};

} // namespace qvn
