// The dialog that copies the active rows of a form's table, or whole
// documents with their lines, into other companies of the user's profile
// (instance fGENECOPI, created at start-up and kept for the run), and the
// chooser of the companies a consolidated listing adds up.
#pragma once

#include <platform/ui/TForm.h>

#include <QList>
#include <QVariant>

namespace qvn {

class TCheckBox;
class TLabel;
class TListBox;
class TPanel;
class TQVNTable;
class TRadioButton;

class TfGENECOPI : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECOPI(qvn::TComponent *AOwner);
    ~TfGENECOPI() override;

    // Opciones: "SinPreguntar" skips both confirmations.
    void CopiarRegistrosAOtrasEmpresas(qvn::TQVNTable *Tabla, const QString &Opciones = {});
    // A header with its lines tables, detail tables of the header.
    void CopiarRegistrosAOtrasEmpresasCabLin(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2);
    void CopiarRegistrosAOtrasEmpresasCabLin2(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2, qvn::TQVNTable *Tabla3);
    void CopiarRegistrosAOtrasEmpresasCabLin3(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2, qvn::TQVNTable *Tabla3,
                                              qvn::TQVNTable *Tabla4);
    void CopiarRegistrosAOtrasEmpresasCabLin4(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2, qvn::TQVNTable *Tabla3,
                                              qvn::TQVNTable *Tabla4, qvn::TQVNTable *Tabla5);
    void CopiarRegistrosAOtrasEmpresasCabLin5(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2, qvn::TQVNTable *Tabla3,
                                              qvn::TQVNTable *Tabla4, qvn::TQVNTable *Tabla5, qvn::TQVNTable *Tabla6);
    void CopiarRegistrosAOtrasEmpresasCabLin6(qvn::TQVNTable *Tabla1, qvn::TQVNTable *Tabla2, qvn::TQVNTable *Tabla3,
                                              qvn::TQVNTable *Tabla4, qvn::TQVNTable *Tabla5, qvn::TQVNTable *Tabla6,
                                              qvn::TQVNTable *Tabla7);
    // The common routine: null lines tables are skipped.
    void CopiarRegistrosConLineas(qvn::TQVNTable *Tabla, const QList<qvn::TQVNTable *> &Lineas,
                                  const QString &Opciones);
    // The chosen companies' codes as texts in list order; Null on cancel or
    // when none was chosen.
    QVariant SeleccionarEmpresasAConsolidar();

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);

    qvn::TPanel *PanelEmpresaOrigen;
    qvn::TLabel *Label2;
    qvn::TLabel *EditEmpresaOrigen;
    qvn::TPanel *P2;
    qvn::TLabel *LabelLista;
    qvn::TListBox *ListaEmpresas;
    qvn::TPanel *PanelMetodo;
    qvn::TRadioButton *AgregarYSustituir;
    qvn::TRadioButton *Agregar;
    qvn::TRadioButton *Sustituir;
    qvn::TCheckBox *MantenerConsistencia;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbConforme;
    qvn::TButton *pbCancelar;
    qvn::TQVNTable *Empresa;

    int AlturaPanelMetodo = 70;
    // The company codes in the order of ListaEmpresas ("0" for "Todas").
    QStringList CodigosEmpresas;

private:
    // Fills the list with "Todas" and the profile's companies; false when
    // the company table cannot be opened.
    bool LlenarListaEmpresas(bool ConEmpresaActiva);
    bool EmpresaElegida(int Posicion) const;
    QString ModoElegido() const;
};

extern TfGENECOPI *fGENECOPI;

// The companies to consolidate, as TfGENECOPI::SeleccionarEmpresasAConsolidar
// gives them (Null without the dialog).
void SeleccionarEmpresasAConsolidar(QVariant &Empresas);

} // namespace qvn
