// Export of a dataset's rows, with a grid's visible columns and titles, to an
// .xlsx workbook (through bcExcel) or to a ";"-separated UTF-8 text file. A
// TQVNTable is read whole for the export and put back on its row afterwards.
// The grid supplies its columns and, unless the options hold "SinDialogo",
// the save dialog, the questions and the warnings.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace qvn {

class TDataSet;
class TField;
class bcExcel;

struct TColumnaExportacion
{
    QString FieldName; // empty for a column without a field
    QString Titulo;    // the title's caption; empty takes the field's display label
    int AnchoPixeles = 64;
    bool Visible = true;
};

struct TDialogosExportacion
{
    // The save dialog: proposes the name and the filter (1 workbook, 2 text);
    // false when cancelled, else the chosen name and filter.
    std::function<bool(const QString &titulo, const QString &filtro, QString &nombre, int &indiceFiltro)> GuardarComo;
    // A yes/no question; true for yes.
    std::function<bool(const QString &pregunta)> Preguntar;
    std::function<void(const QString &aviso)> Avisar;
    // Opens a written file with the desktop's program for it.
    std::function<void(const QString &fichero)> Abrir;
};

// True when the file was written.
bool ExportarAExcel(TDataSet *DataSet, const std::vector<TColumnaExportacion> &Columnas, const QString &NombreGrid,
                    const QString &NombreFichero, const QString &Opciones, const TDialogosExportacion &Dialogos = {});

// Width in characters of a column as wide as the given pixels: 8 to 255.
int AnchoColumnaExcel(int pixeles);
// The text of a field's value in both export formats; the workbook's typed
// cells take numbers with a decimal point instead of the display text.
QString TextoExportacion(const TField *campo);
// Whether a field's values go to a workbook: blobs and pictures do not.
bool CampoExportableExcel(const TField *campo);
// Writes the field's value into a cell of the row begun: a time cell for a
// time (or a date-time named ...Hora...), a date cell (left empty for a zero
// date), a decimal cell with "." as decimal point, an integer cell, or a text
// cell holding TextoExportacion.
void AsignarCeldaExcel(bcExcel &Excel, int Fila, int Columna, const TField *Campo);
// Moves through a dataset's rows: a TQVNTable by its own moves (which read
// it block by block), any other dataset by the platform's.
void PrimerRegistro(TDataSet *DataSet);
void SiguienteRegistro(TDataSet *DataSet);
bool FinRegistros(TDataSet *DataSet);
// A value of the text format, quoted when it holds '"', ';', LF or CR.
QString ValorCSV(const QString &valor);

} // namespace qvn
