// The option chooser ("Selección de Opciones"): one or several options of a
// list, those marked with "*" preselected, an "Opciones" menu to select all,
// none, the inverse or the initial selection again. The selection service
// fills it (Cargar), shows it modally and reads Seleccionadas; the form
// remembers where and how large it was left in GeometriaSeleccion for the run.
#pragma once

#include "UtilidadesDialogos.h"

#include <platform/ui/TForm.h>

namespace qvn {

// Left, top, width, height of the next option chooser; left and top 0 centre it.
extern TGeometriaDialogo GeometriaSeleccion;

class TfGENESELE : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENESELE(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void ListBox1DblClick(qvn::TComponent *Sender);
    void Seleccionartodo1Click(qvn::TComponent *Sender);
    void Deseleccionartodo1Click(qvn::TComponent *Sender);
    void Invertirlaseleccion1Click(qvn::TComponent *Sender);
    void Restaurarlaseleccioninicial1Click(qvn::TComponent *Sender);

    // Loads the options, one per line: an option holding "*" is shown without
    // its first "*" and starts selected (in single selection the last one
    // marked wins). Multiple allows several selected options.
    void Cargar(const QStringList &Opciones, bool Multiple);
    // The selected options in list order.
    QStringList Seleccionadas() const;

    qvn::TPanel *P1;
    qvn::TLabel *Descripcion;
    qvn::TListBox *ListBox1;
    qvn::TPanel *PanelControl;
    qvn::TPanel *Panel1;
    qvn::TButton *pbAceptar;
    qvn::TButton *pbCancelar;
    qvn::TMainMenu *MainMenu1;
    qvn::TMenuItem *Opciones1;
    qvn::TMenuItem *Seleccionartodo1;
    qvn::TMenuItem *Deseleccionartodo1;
    qvn::TMenuItem *Invertirlaseleccion1;
    qvn::TMenuItem *Restaurarlaseleccioninicial1;

    // The indexes selected at show, each in single quotes: "'0''3'".
    QString SeleccionOriginal;
};

} // namespace qvn
