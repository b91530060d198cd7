// The auxiliary routes of quotation lines, without a window: a line's
// document key ("quotation/line"), the empty header, a route imported from a
// production route or copied from another auxiliary route, operations and
// components pasted from one route to another, a route code that its rows
// follow, and the deletion of a route or of every route row of a document.
// Row copies go on past a row that cannot be written and report it; changes
// of several rows are one unit of work that joins the caller's (a failed one
// is refused) and leaves the rows as they were when any part fails.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace qvn {

// The key of a route: its document, the article it makes and its code.
struct TClaveRuta
{
    QString NumeroDocumento;
    QString CodigoArticulo;
    QString CodigoRuta;
};

// The auxiliary tables of a route, in the order a copy writes them.
inline const QStringList TablasRutaAuxiliar = {QStringLiteral("RUTAAUX"), QStringLiteral("COMPOAUX"),
                                               QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX")};

// "1250/3" for quotation 1250, line 3.
QString DocumentoLineaOferta(int NumeroOferta, int Linea);
bool TieneRutaAuxiliar(const QString &NumeroDocumento);

// The columns of a company table (created from the structure file when missing).
QStringList ColumnasTabla(const QString &Tabla);

// Appends each row of Origen matching Condicion (a WHERE text with "?") to
// Destino with the columns both tables have, then Asignar's changes. A row
// that cannot be written goes to Fallo and the copy goes on. Answers the rows written.
int CopiarFilasCoincidentes(const QString &Origen, const QString &Destino, const QString &Condicion,
                            const QVariantList &Valores, const std::function<void(QVariantMap &Fila)> &Asignar,
                            const std::function<void(const QVariantMap &Fila)> &Fallo);

// An empty header for the line's article: route code empty, lot 0, the
// article's current version, approved today. False when it cannot be written.
bool CrearCabeceraRuta(const QString &NumeroDocumento, const QString &CodigoArticulo);
// The production route (article, code) becomes the document's route for the
// line's article: header, operations (a process centre's current rate as
// price), alternatives and components (description from the article master,
// price by TipoPrecio). "¡No existe la Ruta!" or "¡No ha sido posible
// copiar la Ruta!" and false; rows that cannot be written are reported.
bool ImportarRutaProduccion(const QString &NumeroDocumento, const QString &ArticuloLinea, const QString &ArticuloRuta,
                            const QString &CodigoRuta, const QString &TipoPrecio);
// Copies one auxiliary table's rows of Origen to Destino (components take the
// article master's description again). Answers the rows written.
int CopiarTablaRutaAuxiliar(const QString &Tabla, const TClaveRuta &Origen, const TClaveRuta &Destino);
// The source route's header, components, operations and alternatives (no
// margins) under the document, the line's article and the source's code.
// "¡No existe la Ruta!" and false when the source header is missing.
bool ImportarRutaAuxiliar(const TClaveRuta &Origen, const QString &NumeroDocumento, const QString &ArticuloLinea);
// Operations with their alternatives, or components, of the copied route
// appended to the current one with their numbers; each row that cannot be
// written is told ("¡Se ha producido un error al grabar la operación 10!").
void PegarOperaciones(const TClaveRuta &Copia, const TClaveRuta &Actual);
void PegarComponentes(const TClaveRuta &Copia, const TClaveRuta &Actual);

// The operations, components and alternatives of the route (document,
// article, old code) take the new code; a component's sub-route (another
// article) stays. Inside the caller's unit of work; raises on failure.
void MoverFilasRuta(const TClaveRuta &Anterior, const QString &CodigoNuevo);
// The document's routes of the article Anterior (header, operations,
// components, alternatives) take the article Nuevo; a component's
// sub-route stays. Inside the caller's unit of work; raises on failure.
void CambiarArticuloRutas(const QString &NumeroDocumento, const QString &Anterior, const QString &Nuevo);
// The header with its rows under the new code, in one unit of work; false
// (nothing changed) when any part fails.
bool CambiarCodigoRuta(const TClaveRuta &Anterior, const QString &CodigoNuevo);
// Deletes every auxiliary row of the document (header too when ConCabecera;
// margins always), in one unit of work joining the caller's. A failure warns
// "¡Se ha producido un error eliminando la oferta Nº: " + Referencia + "!
// Motivo: ..." and "¡ La transacción no ha sido completada ! Inténtelo de
// nuevo." and answers false with every row kept; a failed open unit of work refuses.
bool EliminarFilasRutaDocumento(const QString &NumeroDocumento, bool ConCabecera, const QString &Referencia);

} // namespace qvn
