// The company logo in the main window's logo image and in a report's image:
// the kind of picture follows the upper-cased ending of the file's path, and
// a report logo is fitted to the image's proportions without distortion.
#pragma once

#include <QImage>
#include <QString>

namespace qvn {

class TComponent;

// Loads the logo file into a TImage (shown only when the company logo is shown
// in the menu) or a TQRImage. A missing file or empty path hides a TImage and
// leaves a report image as it is; a file that cannot be read raises EInOutError.
void AsignarLogoEmpresa(TComponent *Imagen, const QString &Path);

// The logo on a white picture of the report image's proportions (Ancho × Alto):
// a portrait logo widened and centred across, any other one heightened and
// centred down, integer halves toward zero. A logo relatively wider or
// narrower than the image is cropped rather than distorted.
QImage AjustarLogoInforme(const QImage &Logo, double Ancho, double Alto);

} // namespace qvn
