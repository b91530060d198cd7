// The record filter dialog (F12, instance fGENEFILT): the user composes a
// condition line by line (column, operator, value) or edits it freely, saves
// it under a description for the dataset in the company table FILTRO
// (shared by all users), and applies it: a TQVNTable takes it as its user
// filter, an SQL condition added to every page it reads; any other dataset
// as its filter text. A condition that could reach beyond one WHERE (";",
// comments, unbalanced quotes or parentheses) or names a column hidden from
// the user is refused.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TDataSet;
class TQVNTable;

// "(" + column + " " + operator + " " + quoted value + ")".
QString LineaCondicionFiltro(const QString &Campo, const QString &Operador, const QString &Valor);

class TfGENEFILT : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEFILT(qvn::TComponent *AOwner);
    ~TfGENEFILT() override;

    // Shows the dialog for the dataset; on "Aplicar" or "Restablecer" sets or
    // clears its filter and moves it to its first row.
    void FiltrarRegistros(qvn::TDataSet *Tabla);

    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void pb_AgregarClick(qvn::TComponent *Sender);
    void pbRestablecerClick(qvn::TComponent *Sender);
    void EditDescripcionFiltroClick(qvn::TComponent *Sender);
    void GuardarClick(qvn::TComponent *Sender);
    void GuardarComoClick(qvn::TComponent *Sender);
    void EliminarClick(qvn::TComponent *Sender);
    void SalirClick(qvn::TComponent *Sender);

    qvn::TMainMenu *MainMenu1;
    qvn::TMenuItem *Archivo1;
    qvn::TMenuItem *Guardar;
    qvn::TMenuItem *GuardarComo;
    qvn::TMenuItem *Eliminar;
    qvn::TMenuItem *Salir;
    qvn::TPanel *P0;
    qvn::TComboBox *EditDescripcionFiltro;
    qvn::TPanel *Panel1;
    qvn::TComboBox *ListaCampos;
    qvn::TComboBox *Operador;
    qvn::TEdit *Valor;
    qvn::TButton *pb_Agregar;
    qvn::TPanel *Panel2;
    qvn::TMemo *MemoFiltros;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbAplicar;
    qvn::TButton *pbCancelar;
    qvn::TButton *pbRestablecer;
    qvn::TQVNTable *Filtro;

    // The name the dataset's filters are saved under.
    QString NombreTabla;
    QStringList ListaTiposCampo;

private:
    void CargarDescripciones(const QString &Actual);
    void CargarFiltroGuardado();
    bool SituarFiltro(const QString &Descripcion);
};

extern TfGENEFILT *fGENEFILT;

} // namespace qvn
