// What the sales documents share when they write the print engine's tables:
// the structure texts, the name look-ups behind codes, the address block,
// the printed description, the batch list of merged lines, the customer's
// language, the typed print list and the print formats a listing offers.
// No widgets.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/rtl/Textos.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace qvn {

class TInsercionTabla;
class TQVNTable;

// The printed description of a line: the items of the composition list
// ("Descripcion+DescripcionAmpliada") in order, one a line, the extended text
// falling back on the description when the list leaves the description out;
// "GamaControl" prints "Documentación Aplicable: " and the control range
// when there is one.
QString DescripcionCompuesta(const QString &Composicion, const QString &Descripcion, const QString &Ampliada,
                             const QString &GamaControl = {});
// The letterhead of a document row (Nombre, RazonSocial, Direccion,
// CodigoPostal Poblacion, Provincia Pais, a line each): the company's
// CaracterSeparadorCRLF becomes a line break, and each pair of breaks one.
QString MembreteDocumento(const QVariantMap &Documento);

// The document numbers of a print list, one a line; lines that are no integer are skipped.
QList<qint64> NumerosListaImpresion(const QString &Lista);

// The batch text of a printed line that merges note lines: a serial number
// joins the others after ", "; a batch is a line "batch: quantity", its
// quantity growing when the batch is listed already.
QString ListaLotes(const QString &Anterior, const QString &Lote, const Decimal &Cantidad, bool Serie);

// The print formats a listing offers ("Codigo", "Descripcion"): those of
// Tipo by code; when Tipo is empty or has none, those of the standard types
// (by code when Tipo is empty, else by description); none when neither names a type.
QList<QVariantMap> FormatosImpresoListado(const QString &Tipo, const QStringList &TiposEstandar);

namespace documento {

struct TColumnaTemporal
{
    const char *Nombre;
    const char *Tipo;
    int Longitud;
};
// A structure text: the heading line, a line per column (the first Claves
// marked as key) and the primary index.
QString Estructura(const QString &Encabezado, const QList<TColumnaTemporal> &Columnas, int Claves,
                   const QString &Indice);

// Runs of columns the documents' structure texts share: the customer and
// address of a header, its discounts and charges, its three VAT groups and
// surcharges (rates as text); the article columns of a printed line after
// its key, and its order and customer codes.
QList<TColumnaTemporal> ColumnasDireccion();
QList<TColumnaTemporal> ColumnasDescuentos();
QList<TColumnaTemporal> ColumnasImpuestos();
QList<TColumnaTemporal> ColumnasArticulo();
QList<TColumnaTemporal> ColumnasCodigosLinea();

QString Texto(const QVariant &Valor);
qint64 Entero(const QVariant &Valor);
// A date as the user reads it; empty when there is none.
QString FechaCorta(const QVariant &Valor);
// A number as the user reads it, without trailing zeros.
QString NumeroTexto(const Decimal &Valor);
// A tax rate as printed: "21%", empty for 0.
QString TextoPorcentaje(const Decimal &Tipo);

void Poner(TQVNTable &Tabla, const QString &Campo, const QVariant &Valor);
void PonerImporte(TQVNTable &Tabla, const QString &Campo, const Decimal &Valor);
// The same into the row a writer writes next.
void Poner(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor);
void PonerImporte(TInsercionTabla &Fila, const QString &Campo, const Decimal &Valor);

// The name behind a master's code; empty when the code, the row or the table is missing.
QString Nombre(const QString &Tabla, const QString &Columna, const QVariant &Codigo);
// The same for several columns ("Descripcion, Abreviatura") in one read.
QVariantMap FilaCodigo(const QString &Tabla, const QString &Columnas, const QVariant &Codigo);
QString InstruccionesCliente(qint64 CodigoCliente);
QString ParametroGeneral(const QString &Campo);
QString ParametroFacturacion(const QString &Campo);
// The composition of printed descriptions in the invoicing parameter named.
QString ComposicionDescripcion(const QString &Parametro);
bool ArticuloConNumerosSerie(const QString &CodigoArticulo);
// What a note line brings to the printed line it merges with.
struct TLineaAgrupable
{
    QString CodigoArticulo, NumeroLote;
    Decimal Cantidad, Cantidad2, NumeroBultos;
};
// The same of a note line read by column name.
TLineaAgrupable LineaAgrupable(const QVariantMap &Linea);
// Adds a note line to the printed line it merges with, being edited: its
// quantities and packages, its amount when one is printed, its batch.
void SumarLineaAgrupada(TQVNTable &Lineas, const TLineaAgrupable &Linea, const std::optional<Decimal> &Importe);
// The batch text of a note line's own printed line: a batch list when
// lines that differ in batch are merged, else the batch.
QString LoteLineaImpresa(const TLineaAgrupable &Linea, bool Agrupar);
// The codes of the printed lines of one run. Each customer and article is
// read once: nothing the codes come from changes while a document is written,
// and the customer's terms were most of the time of a line.
class TCodigosArticulo
{
public:
    // The codes of a printed line of an article that exists: the customer's
    // drawing number and EAN, the alternative code (the customer's, else the
    // article's; CodigoAlternativo2 falls back on the article) and version;
    // the article's goods code joins Mercancias.
    void Poner(TQVNTable &Lineas, qint64 CodigoCliente, const QString &CodigoArticulo, const QString &Version,
               QSet<QString> &Mercancias);
    // The same through Poner (column, value), for a row written without the table component.
    void Poner(const std::function<void(const QString &Campo, const QVariant &Valor)> &Poner, qint64 CodigoCliente,
               const QString &CodigoArticulo, const QString &Version, QSet<QString> &Mercancias);

private:
    struct TCodigos
    {
        bool Existe = false;
        QString Mercancia, NumeroPlano, Alternativo, EAN, VersionAlternativa;
    };
    const TCodigos &Leer(qint64 CodigoCliente, const QString &CodigoArticulo);

    QHash<QPair<qint64, QString>, TCodigos> Leidos;
};
// The goods codes into the header row already posted, sorted, one a line; a
// failed edit leaves the row as it was.
void PonerMercancias(TQVNTable &Cabecera, const QSet<QString> &Mercancias);
// The goods codes as the header prints them: sorted, one a line.
QString TextoMercancias(const QSet<QString> &Mercancias);
// The document responsibility of a row (its table, its key + "|") in the
// six columns of that name; a value a column cannot take is skipped.
void PonerResponsabilidad(TQVNTable &Cabecera, const QString &Tabla, const QString &Clave);
// The same through Poner (column, value), for a row written without the table component.
void PonerResponsabilidad(const std::function<void(const QString &Campo, const QVariant &Valor)> &Poner,
                          const QString &Tabla, const QString &Clave);
// A text in the customer's language.
QString Traducir(const QString &Texto, qint64 CodigoCliente);

} // namespace documento

} // namespace qvn
