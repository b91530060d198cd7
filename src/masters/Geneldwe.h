// "Listado de Documento Confidencial de Usuario Web" (fGENELDWE): the code and
// key of the web users of a range, printed in a format of the kind
// "Doc.Usuario Web" to the printer, the preview or a PDF file
// (ImpresoraIncondicional "PDF:" + a path). The web-user window opens it on
// its own user. The key is printed only for configurators; the rows copied
// for the print are gone once it is printed.
#pragma once

#include <sales/ListadoDocumento.h>

namespace qvn {

class TButton;
class TCheckBox;
class TEdit;

class TfGENELDWE : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfGENELDWE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TEdit *DesdeUsuarioWeb = nullptr, *HastaUsuarioWeb = nullptr;
    TCheckBox *VisualizacionPrevia = nullptr;
    TButton *pbListar = nullptr;

private:
    void Listado();
};

// The structure text of the listing's temporary table.
QString EstructuraDocumentoUsuarioWeb();

} // namespace qvn
