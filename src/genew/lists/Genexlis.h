// The list exchanger ("Intercambiador de Listas"): options move between two
// sorted lists, ">" and "<" the selected ones (never adding a copy the other
// list already holds), ">>" and "<<" all of them (copies and all). The
// service IntercambiarListas fills and reads it; its size is remembered for
// the run in DimensionIntercambio.
#pragma once

#include "UtilidadesDialogos.h"

#include <platform/ui/TForm.h>

namespace qvn {

// Width and height of the next list exchanger (both 0: 525 x 600).
extern TDimensionDialogo DimensionIntercambio;

class TfGENEXLIS : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEXLIS(qvn::TComponent *AOwner);

    void FormShow(qvn::TComponent *Sender);
    void FormActivate(qvn::TComponent *Sender);
    void pb_AListaBClick(qvn::TComponent *Sender);
    void pb_AListaAClick(qvn::TComponent *Sender);
    void pb_AListaBTodoClick(qvn::TComponent *Sender);
    void pb_AListaATodoClick(qvn::TComponent *Sender);

    qvn::TLabel *TituloListaA;
    qvn::TListBox *ListaA;
    qvn::TLabel *TituloListaB;
    qvn::TListBox *ListaB;
    qvn::TButton *pb_AListaB;
    qvn::TButton *pb_AListaBTodo;
    qvn::TButton *pb_AListaA;
    qvn::TButton *pb_AListaATodo;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbCancelar;
};

// Parametros: "Titulo", "TituloListaA", "TituloListaB", "Formato" (width,
// height; a position that is not an integer keeps the remembered value).
// ListaA and ListaB: one option per line; on OK both become the lists' final
// contents (sorted, one per line), on cancel both stay. Always the empty text.
QString IntercambiarListas(const QString &Parametros, QString &ListaA, QString &ListaB);

// Grows the form's height no further than the main window's client height
// less 20 scaled pixels, and moves it right by the side menu's width.
void LimitarAlturaDialogo(qvn::TForm &Form);

} // namespace qvn
