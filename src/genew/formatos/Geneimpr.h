// The print formats window ("Configuración de Impresos"): the rows of
// IMPRESO kept on the master-file pattern (field layout), with the layout
// program (Instrucciones) on a page of its own, the default printer and print
// control on "Adicional" and the read-only print history (CTRLIMPR) of the
// format on "Historial". The program is stored as text and never interpreted
// here: the simulated preview hands it to the print form, and import and
// export move it to and from a Windows-1252 text file byte for byte.
//
// Opened from a menu it first lets the user choose the company; opened in
// context (Ctrl+P on a print-format lookup, OpcionesGENEIMPR "Contexto") it
// stays on the active company and is shown modally on the selected format.
#pragma once

#include <genew/maestros/FormMaestro.h>

#include <functional>

namespace qvn {

class TDBMemo;
class TPageControl;
class TTabSheet;

// The opening context the caller sets before creating the window ("Contexto");
// cleared when the window closes.
extern QString OpcionesGENEIMPR;

class TfGENEIMPR : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfGENEIMPR(TComponent *AOwner);
    ~TfGENEIMPR() override;

    // The document types offered first (the empty one leads).
    static const QStringList &TiposDocumento();
    // Opens the window in context on a format code, modally; frees it after.
    static void AbrirEnContexto(const QString &Codigo);

    TPanel *PanelHerramientas = nullptr;
    TSpeedButton *pbPrevisualizar_Simular = nullptr, *pbFont = nullptr, *pbImportar = nullptr, *pbExportar = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabInstrucciones = nullptr, *TabAdicional = nullptr, *TabHistorial = nullptr;
    TDBMemo *MemoInstrucciones = nullptr;
    TDBComboBox *ComboImpresoraPorDefecto = nullptr, *ComboControlImpresion = nullptr,
                *ComboTablaControlImpresion = nullptr;
    TQVNTable *Historial = nullptr;
    TQVNDataSource *DSHistorial = nullptr;
    TQVNDBGrid *DBGridHistorial = nullptr;

    // The font dialog of the editor (the data module's FontDialog1): false when cancelled.
    std::function<bool(QFont &Fuente)> ElegirFuente;

    void FormCreateImpresos(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void pbConformeImpresosClick(TComponent *Sender);
    void EditCodigoExit(TComponent *Sender);
    void pbPrevisualizar_SimularClick(TComponent *Sender);
    void pbFontClick(TComponent *Sender);
    void pbImportarClick(TComponent *Sender);
    void pbExportarClick(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
    // F2 looks nothing up here.
    void BuscarDatosEdit(TComponent *) override {}

private:
    void CrearPaginas();
    void CrearHistorial();
    void Ayuda();
    bool CodigoEnBlanco();
    bool contexto_ = false;
    bool grabado_ = false;
};

void RegistrarConfiguracionImpresos();

} // namespace qvn
