// The data module's listing services: a table or query handed to the
// programmable listing (a query's rows copied to a temporary table first,
// dropped again whatever happens), plain texts, outlines and RTF documents
// printed on the printer, and whether a row has electronic documentation.
#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace qvn {

class TDataSet;
class TQVNTable;

// The designer's entry (TfGENECPRO.ListadoProgramable): the table, the
// alternative name formats are stored under, the default title and options
// ("CamposOrdenadosOFF"). By default the run's designer (fGENECPRO).
extern std::function<void(TQVNTable *Tabla, const QString &NombreTablaAlt, const QString &TituloListado,
                          const QString &Opciones)>
    ListadoProgramable;
// The designer's logical-table switch (pressed and disabled while a query is listed).
extern std::function<void(bool Pulsado, bool Activo)> ModoTablaLogicaListado;

// A TQVNTable goes to the designer as it is; a TQVNQuery through ListadoProgramableDataSet.
void ListadoProgramableTabla(TDataSet *DataSet);
void ListadoProgramableTablaLogica(TQVNTable *Tabla, const QString &NombreTablaAlt);
// Any open dataset through a temporary table; over 1000 rows asks first.
void ListadoProgramableDataSet(TDataSet *DataSet, const QString &NombreTablaAlt, const QString &TituloListado);
// The structure text of the temporary copy of a dataset.
QString EstructuraTablaTemporalDataSet(const TDataSet &DataSet);

// The lines ImprimirTexto prints: M empty lines ("Margen=M"), the title in
// capitals between M blanks, an empty line, each line between M blanks.
QStringList LineasImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones);
// Prints lines on the printer as a text device: a fixed-pitch font, as many
// lines a page as fit. False with the reason when the job failed.
bool ImprimirLineasTexto(const QStringList &Lineas, const QString &Titulo, const QString &Impresora, QString &Error);
void ImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones);

struct TElementoEsquema
{
    int Nivel = 0;
    QString Texto;
};
// After the print dialog: "LISTADO DE " + the title, then each item indented by level.
void ListarOutline(const std::vector<TElementoEsquema> &Esquema, const QString &Titulo);

// After the print dialog prints an RTF file (converted by unrtf) with one-inch margins.
bool ImprimirDocumentoRTF(const QString &FullPathDocumento, const QString &Opciones);

// A linked document (DOCUTRON) or an attached file (BLOBTAB) for the row.
bool TieneDocumentacionElectronica(const QString &Tabla, const QString &Clave);

} // namespace qvn
