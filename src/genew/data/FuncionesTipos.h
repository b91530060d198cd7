// Names of field types, font styles and colours as the system's texts, layout
// files and settings store them, and the way back from those names.
#pragma once

#include <platform/rtl/FieldTypes.h>
#include <platform/rtl/Graphics.h>

#include <QString>

namespace qvn {

QString NombreTipoCampo(TFieldType tipo);
TFieldType TipoCampoDeNombre(const QString &nombre);
QString NombreEstiloFuente(TFontStyles estilos);

// A Spanish colour name of the system's table, else the value as decimal text.
QString NombreColor(TColor color);
// A Spanish name or a "cl" identifier; any other text gives 0 (black).
TColor ColorDeNombre(const QString &nombre);
// The "cl" identifier of a standard colour; empty for any other colour.
QString NombreColorVCL(TColor color);
// "$00BBGGRR" or a colour name; a "$" text that is not hexadecimal throws EConvertError.
TColor ColorDeTextoHex(const QString &texto);
// A colour name, else the text as a whole number, else 0 (black).
TColor ColorDeTexto(const QString &texto);
// The style bit of "Negrita"/"fsBold", "Italica"/"fsItalic", "Subrayado"/"fsUnderline",
// "Tachado"/"fsStrikeout"; 0 (no style) for any other text.
TFontStyles EstiloFuenteDeNombre(const QString &texto);

} // namespace qvn
