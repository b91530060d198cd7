// What the two banded order listings (by customer and by article) share: the
// report on A4 landscape over its in-memory lines, the page header with the
// logo, the title and the company, the page footer with the licence, the
// page and the print time ("Impreso el ", left out when the application's
// parameters say so), and the lines of a run copied into the dataset.
#pragma once

#include <platform/report/QRBuilder.h>
#include <platform/rtl/FieldTypes.h>

#include <QList>
#include <QVariantMap>
#include <vector>

namespace qvn {

class TClientDataSet;
class TForm;

// Arial in the listings' sizes and colours.
TQRFont FuenteListado(double Tamano, bool Negrita = false, QColor Color = Qt::black);

// The report on A4 landscape over the lines' dataset LPedido, both owned by Form.
TQuickRep *CrearInformeListado(TForm &Form, TClientDataSet *&LPedido);
struct TCabeceraListado
{
    TQRBand *PageHeader;
    TQRImage *TituloLogotipoEmpresa;
    TQRSysData *QRTitulo;
    TQRLabel *TituloNombreEmpresa;
};
TCabeceraListado CrearCabeceraListado(TQRBuilder &B);
// The page footer, the last band made; its licence label.
TQRLabel *CrearPieListado(TQRBuilder &B, TQRBand *&PageFooter);
// The print time disabled when the application asks for listings without it.
void PrepararFechaImpreso(TQuickRep &Informe);

struct TColumnaListado
{
    const char *Nombre;
    TFieldType Tipo;
    int Longitud;
};
// The lines as rows of the dataset, recreated with those columns; an empty
// text is left null in a column that is no text.
void CargarLineasListado(TClientDataSet &Datos, const std::vector<TColumnaListado> &Columnas,
                         const QList<QVariantMap> &Lineas);

inline constexpr double AnchoListado = 1047;

} // namespace qvn
