// The field viewer ("Visor de Campos"): one record's fields as a two-column
// grid, name and value, in three modes chosen by ModoVisorCampos before the
// form is created: "VisorCampos" (read-only view of a record),
// "VisorCamposUsuario" (entry of the user fields) and "VisorAgregarDatos"
// (entry of named values with lookups and checks). The caller fills
// StringGrid (row 0 "Campo" and "Valor", then one row per field; a name
// holding "(*)" marks a row the user cannot change), OpcionesVisor,
// ConexionesCampos and TextosMemo, shows the form modally and reads column 1
// back after OK. The form remembers its place and height in GeometriaVisorCampos.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TStringGrid;

inline const QString VisorCampos = QStringLiteral("VisorCampos");
inline const QString VisorCamposUsuario = QStringLiteral("VisorCamposUsuario");
inline const QString VisorAgregarDatos = QStringLiteral("VisorAgregarDatos");

// The mode of the next field viewer; every caller sets it before creating the form.
extern QString ModoVisorCampos;

// Left, top, height and width of the last viewer closed (all 0: none yet).
struct TGeometriaVisorCampos
{
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};
extern TGeometriaVisorCampos GeometriaVisorCampos;

class TfGENEVLIS : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEVLIS(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormResize(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void StringGridDblClick(qvn::TComponent *Sender);
    void pbGrabarClick(qvn::TComponent *Sender);
    void pbAjustar_AutoClick(qvn::TComponent *Sender);
    // Checks every row in "VisorAgregarDatos" (all warnings shown); true elsewhere.
    bool ValidarVisorCampos();

    // The mode this form was created in.
    const QString &Modo() const { return modo_; }

    qvn::TPanel *PanelGrid;
    qvn::TStringGrid *StringGrid;
    qvn::TSpeedButton *pbAjustar_Auto;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbGrabar;
    qvn::TButton *pbCancelar;

    // "RespetarNombresCampos": names are shown exactly as given.
    QString OpcionesVisor;
    // Table, ">", field name, ">", fixed values ("/"-separated), ">", options
    // ("Multiseleccion", "NoValidar"); a table part with "?" chooses among the fixed values.
    QStringList ConexionesCampos;
    // Field name, "ÿ", the full value with its line breaks written as "·".
    QStringList TextosMemo;

    int AlturaBordes = 0;
    int AnchoInicial = 0;
    int AlturaMaxima = 0;
    int ArrastreInicioX = 0;

private:
    QString NombreVisible(const QString &Nombre) const;
    QString PrimeraConexion(const QString &Nombre) const;
    QString modo_;
};

} // namespace qvn
