// The six LROE books the returns are written for and their replies read
// from: what differs between them, so that one writer and one reply
// processor serve them all.
#pragma once

#include "MDCFactura.h"

#include <QXmlStreamWriter>

namespace qvn {

struct TMDCFactura::TLibroLROE
{
    QString Modelo;      // "140" natural persons, "240" companies
    QString TipoLibro;   // the book code sent with the return ("FE_CSG", ...)
    QString Subcapitulo; // "1.1" with the signed TicketBAI file, "1.2" without
    QString Esquema;     // the request's published schema, its namespace's last part
    QString Raiz;
    QString Lista;    // "FacturasEmitidas" or "Ingresos"
    QString Registro; // "FacturaEmitida" or "Ingreso"
    bool Anulada = false;
    QString RaizRespuesta;
    // The invoice state's base; empty: "Enviado" for "Alta", else "Modificado".
    QString BaseSituacion;
    // The log's Tipo and the accounting document's state base; empty: the action.
    QString TipoLog;
    QString NoEncontrado; // the text of a record whose document is not in the list
};

// The book of a model and book code; SSG books write "A00" or "M00" by the action.
const TMDCFactura::TLibroLROE &LibroLROE(const QString &Modelo, const QString &TipoLibro);

namespace lroe {

// The return's document element, in its schema's namespace, and its head.
void AbrirDeclaracion(QXmlStreamWriter &Xml, const TMDCFactura::TLibroLROE &Libro, const QString &Operacion,
                      const QString &EjFactura);
// The row of a document of a book ("$ClaveDato1$"/"$ClaveDato2$" of the
// model-140 statement); empty when the statement fails or finds nothing.
QVariantMap FilaDocumento(const TMDCFactura::TLibroLROE &Libro, const QString &SentenciaSQL, const QString &Ejercicio,
                          const QString &Numero, bool EsFacturaContable);
// Closes the records' list when one was opened, the document element and the document.
void CerrarDeclaracion(QXmlStreamWriter &Xml, bool ListaAbierta);
// The activity headings of a model-140 document's lines, the company's for a line without one.
QStringList Epigrafes(const QString &Ejercicio, const QString &Numero, bool EsFacturaContable, bool Agrupados);
// The rented-premises block of a model-240 record, when its customer's row has one.
void Inmueble(QXmlStreamWriter &Xml, const QVariantMap &Fila);

} // namespace lroe

} // namespace qvn
