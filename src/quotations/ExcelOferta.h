// A quotation as a spreadsheet: the company's letterhead, the quotation and
// customer data, each line followed by the operations and materials of its
// auxiliary route, a separator and the totals, described in the three texts
// the workbook writer reads (bcExcel::CrearDocumento_2). Every value is
// escaped ("\" and the double quote), so any text reads back as typed.
#pragma once

#include <platform/rtl/Decimal.h>

#include <array>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qvn {

struct TTotalesOferta;

// An operation of a line's route as its row shows it.
struct TOperacionExcel
{
    QString Descripcion;
    Decimal TiempoUnidad, Precio, Importe;
};

// A component of a line's route.
struct TMaterialExcel
{
    QString CodigoComponente, Descripcion, UnidadMedida;
    Decimal Cantidad, Precio, Importe;
};

// Run time plus the set-up's share a unit: set-up × lots / quantity, the lots
// being the quantity over the lot size, truncated (one when the lot is 0); the
// whole set-up when the quantity is 0.
Decimal TiempoUnidadOperacion(const Decimal &TiempoPreparacion, const Decimal &TiempoEjecucion, const Decimal &Cantidad,
                              const Decimal &CantidadLote);

// The cell list, written row by row: Fila is the row the next block starts on.
class THojaExcelOferta
{
public:
    // Rows 1 to 13; the lines start on row 14.
    void CeldasCabeceraExcel(const QVariantMap &Empresa, const QVariantMap &Oferta);
    // Columns of LOFERTA and the article's unit as "Unidad".
    void CeldasLineaExcel(const QVariantMap &Linea);
    void CeldasOperacionesExcel(const QList<TOperacionExcel> &Operaciones, const Decimal &PrecioOperaciones);
    void CeldasMaterialesExcel(const QList<TMaterialExcel> &Materiales, const Decimal &PrecioComponentes);
    // The empty row after the last line, then the totals two rows below it.
    void CeldasTotalesExcel(const QVariantMap &Oferta, const TTotalesOferta &Totales);
    // Moves to the next line's row.
    void SiguienteLinea() { ++Fila; }

    QString Datos() const;
    static QString Estilos();
    static QString Opciones();

    int Fila = 14;

private:
    void Celda(char Columna, const QString &Valor, int Estilo);
    // A route block's title and summary rows: a text in B, an amount in H.
    void FilaBloque(const QString &Texto, int EstiloTexto, const QString &Importe, int EstiloImporte);
    void TituloBloque(const char *Titulo, int Estilo);
    void ResumenBloque(const char *Texto, int EstiloTexto, const Decimal &Importe, int EstiloImporte);
    // A row of an operation or a material: columns A to E and H, F and G empty.
    void FilaRuta(const std::array<QString, 6> &Valores);

    QStringList celdas_;
};

// The three texts of a quotation read from the company (rows in the order of
// its lines, each route's rows in theirs).
struct TDocumentoExcel
{
    QString Estilos, Datos, Opciones;
};
TDocumentoExcel DocumentoExcelOferta(int NumeroOferta, const TTotalesOferta &Totales);

} // namespace qvn
