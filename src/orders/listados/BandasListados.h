// What the two banded order listings (by customer and by article) share: the
// report on A4 landscape over its in-memory lines, the page header with the
// logo, the title and the company, the page footer with the licence, the
// page and the print time ("Impreso el ", left out when the application's
// parameters say so), the lines of a run read and copied into the dataset,
// and the launching forms' delivery dates and run.
#pragma once

#include <genew/listados/ServiciosQR.h>
#include <platform/report/QRBuilder.h>
#include <platform/rtl/FieldTypes.h>

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class TClientDataSet;
class TEdit;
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

// A column of the current line as text.
QString Texto(TClientDataSet &D, const char *Campo);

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

// The start of a run: the company's name and the title on the header, the
// lines read by Leer, given the joins and conditions of the analysis groups
// chosen (Grupos, over the fields Enlaces), under a progress message, and
// loaded into Datos; false, said to the user, when there are none.
struct TLecturaListado
{
    QString Titulo, Progreso, TextoProgreso, Grupos, Enlaces;
    std::function<QList<QVariantMap>(const QString &Join, const QString &Donde)> Leer;
};
bool CargarListado(TQuickRep &Informe, TQRLabel &NombreEmpresa, const TLecturaListado &Lectura, TClientDataSet &Datos,
                   const std::vector<TColumnaListado> &Columnas);

inline constexpr double AnchoListado = 1047;

// The delivery-date range of a launching form: either box may be left empty,
// a filled one holds a date (the shared routine's message otherwise).
bool FechasEntregaValidas(const TEdit &Desde, const TEdit &Hasta);
// The date a range box holds; null when it is empty.
QDate FechaRango(const TEdit &Edit);
// A run of the layout TLayout over the ranges of the form Rangos, on screen or to the printer.
template <class TLayout> void EjecutarListado(TForm *Rangos, bool EnPantalla)
{
    auto layout = std::make_unique<TLayout>(nullptr);
    layout->FormularioRangos = Rangos;
    layout->FormCreate(layout.get());
    if (EnPantalla)
        layout->QuickReport->Preview();
    else
        ImprimirQR(*layout->QuickReport);
}

} // namespace qvn
