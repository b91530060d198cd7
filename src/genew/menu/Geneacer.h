// The "Acerca de..." box of the help menu (global instance fGENEACER): the
// program's title, its version with the executable's date and time, the
// support address, the maker's logo and links and the remote-support button.
// The maker's texts and addresses are installation data (FABRICANTE.INI of
// the installation folder, DatosFabricante). Under a dark theme only the dark
// suite logo shows; Enter without shift keys closes the box.
#pragma once

#include <genew/servicios/ServiciosSoporte.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TfGENEACER : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENEACER(qvn::TComponent *AOwner);
    ~TfGENEACER() override;

    void FormCreate(qvn::TComponent *Sender);
    void FormShow(qvn::TComponent *Sender);
    void FormActivate(qvn::TComponent *Sender);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void DireccionEMailClick(qvn::TComponent *Sender);
    void LogoZembroERPClick(qvn::TComponent *Sender);
    void ImageLogoClick(qvn::TComponent *Sender);
    void Button1Click(qvn::TComponent *Sender);
    void FabricanteClick(qvn::TComponent *Sender);

    qvn::TImage *Image1;
    qvn::TLabel *NombreProducto;
    qvn::TLabel *Version;
    qvn::TLabel *DireccionEMail;
    qvn::TLabel *Fabricante;
    qvn::TLabel *NIFFabricante;
    qvn::TButton *Button1;
    qvn::TPanel *PanelLogo;
    qvn::TImage *ImageLogo;
    qvn::TPanel *Panel2;
    qvn::TImage *LogoZembroERP;
    qvn::TImage *LogoZembroERPDark;

private:
    TDatosFabricante datos_;
};

extern TfGENEACER *fGENEACER;

// The version text: "Zembro ERP 26 DeCA - (" + the executable's date and time + ")".
QString TextoVersion(const QString &RutaEjecutable);

} // namespace qvn
