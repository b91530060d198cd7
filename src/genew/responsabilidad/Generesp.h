// The document responsibility form "Responsabilidad Documental" (registered
// as "fGENERESP"): who did, approved and last registered a document, each
// with a date, kept in RESPDOC under the record's table and key as the table's
// CONFRESP row asks. Created for one call by the record viewer: its creation
// stamps the registration silently; it is shown only when the user has
// something to sign. Operators change only through the assign and unassign
// buttons, within the lists of operators the configuration allows.
#pragma once

#include "ConfiguracionResponsabilidad.h"

#include <platform/ui/TForm.h>

#include <QPoint>
#include <functional>
#include <optional>

namespace qvn {

class TDataSet;
class TDataSource;
class TDBEdit;
class TPanel;
class TQVNTable;

// Where the form was last closed in the run; (0, 0) until the first close.
extern QPoint PosicionFormResponsabilidad;

// The record search over OPERARIO restricted by a condition: the chosen
// operator's code, nothing when cancelled. Tests replace it; the default is
// the program's search (BuscarDatoFiltrado, index 0).
struct TGanchosResponsabilidad
{
    std::function<std::optional<int>(const QString &Filtro)> BuscarOperario;
};
TGanchosResponsabilidad &GanchosResponsabilidad();

class TfGENERESP : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENERESP(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormDestroy(qvn::TComponent *Sender);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void Table1CalcFields(qvn::TDataSet *DataSet);
    void pbGrabarClick(qvn::TComponent *Sender);
    void pbCancelarClick(qvn::TComponent *Sender);
    void pbAsignar_RealizadoPorClick(qvn::TComponent *Sender);
    void pbCancelar_RealizadoPorClick(qvn::TComponent *Sender);
    void pbAsignar_AprobadoPorClick(qvn::TComponent *Sender);
    void pbCancelar_AprobadoPorClick(qvn::TComponent *Sender);
    // The search key of the edit boxes does nothing here: operators are assigned by the buttons.
    void BuscarDatosDBEdit(qvn::TComponent *Sender);

    // Edit: the operator box checked (RealizadoPor or AprobadoPor), or none for the save.
    bool ValidarOperarios(qvn::TDBEdit *Edit);
    // Moves Table1 to the record's row, also one stored with a final "|" on its key.
    bool LocalizarResponsabilidad(const QString &Tabla, const QString &Clave);
    bool MostrarResponsabilidadDocumental() const { return mostrar_; }

    qvn::TPanel *PanelRegistradoPor;
    qvn::TDBEdit *RegistradoPor;
    qvn::TDBEdit *FechaRegistro;
    qvn::TPanel *PanelRealizadoPor;
    qvn::TDBEdit *RealizadoPor;
    qvn::TDBEdit *FechaRealizacion;
    qvn::TButton *pbAsignar_RealizadoPor;
    qvn::TButton *pbCancelar_RealizadoPor;
    qvn::TPanel *PanelAprobadoPor;
    qvn::TDBEdit *AprobadoPor;
    qvn::TDBEdit *FechaAprobacion;
    qvn::TButton *pbAsignar_AprobadoPor;
    qvn::TButton *pbCancelar_AprobadoPor;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbGrabar;
    qvn::TButton *pbCancelar;
    qvn::TQVNTable *Operario;
    qvn::TQVNTable *Table1;
    qvn::TDataSource *DataSource1;

    // The requested fields and the operators allowed for each signature.
    TConfiguracionResponsabilidad Configuracion;

private:
    // One signature: its operator and date boxes, fields and allowed operators.
    struct TFirma
    {
        TDBEdit *Operario;
        TDBEdit *Fecha;
        QString CampoOperario, CampoFecha;
        QString Titulo; // "Realizado Por", as the warnings name it
        QString Lista;
    };
    TFirma Firma(TDBEdit *OperarioFirma) const;
    void Asignar(const TFirma &Firma);
    void Desasignar(const TFirma &Firma);
    bool EsAjena(const TFirma &Firma) const;
    void Escribir(const QString &Campo, const QVariant &Valor);
    bool Editando() const;
    void RegistrarModificacion();
    void PrepararFirmas();

    QString nombreTabla_;
    QString claveTabla_;
    bool mostrar_ = false;
};

} // namespace qvn
