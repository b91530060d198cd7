// The expression builder ("Generador de Expresiones"): a formula over named
// variables written by typing or with buttons that insert a variable, an
// operator or a parenthesis at the caret; "Deshacer" takes back the last
// insertion once (then it is the memo's own undo); "Validar" checks the
// formula with each variable replaced by its position in the variable box.
// The caller sets ListaVariables (the box's caption entry first), shows the
// form modally and stores Expresion on OK when it is not empty.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TfGENEEXPR : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEEXPR(qvn::TComponent *AOwner);

    void FormShow(qvn::TComponent *Sender);
    void InsertarTexto(qvn::TComponent *Sender);
    void pbLimpiarClick(qvn::TComponent *Sender);
    void pbDeshacerClick(qvn::TComponent *Sender);
    void pbValidarClick(qvn::TComponent *Sender);
    void pbAceptarClick(qvn::TComponent *Sender);
    void MemoExpresionKeyPress(qvn::TComponent *Sender, QChar &Key);

    qvn::TLabel *LabelExpresion;
    qvn::TMemo *MemoExpresion;
    qvn::TGroupBox *GrupoOperadores;
    qvn::TComboBox *ComboVariables;
    qvn::TButton *pb_Agregar;
    qvn::TButton *pb_Sumar;
    qvn::TButton *pb_Restar;
    qvn::TButton *pb_Multiplicar;
    qvn::TButton *pb_Dividir;
    qvn::TButton *pb_ParentesisIzq;
    qvn::TButton *pb_ParentesisDer;
    qvn::TButton *pbLimpiar;
    qvn::TButton *pbDeshacer;
    qvn::TButton *pbValidar;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbCancelar;

    QStringList ListaVariables;
    QString Expresion;
    QString UltimoTextoInsertado;
    int Posicion = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString FormulaSinSaltos() const;
};

} // namespace qvn
