// The import mapping of a translator configuration (CFGEDI.Instrucciones) and
// the units of a message file it is applied to. A mapping is a list of
// section headers ("[CABECERA]", "[LINEAS_CABECERA]", ...) and Key=Location
// lines; a location is a tag the unit must begin with (qualifiers included:
// "DTM+137") followed by "."-separated positions, whose meaning depends on
// the syntax: element and component of an EDIFACT or X12 segment, field of a
// NexMart record, start and length of a VDA record. Every key line is
// applied to every unit in mapping order; readers only say what a key sets.
//
// EDIFACT files honour the service characters of a UNA segment and the
// release character ("?" by default, ISO 9735): "A?'B" is the value "A'B".
// Files without them split as they always did, at "'", "+" and ":".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

enum class TSeccionMapeo
{
    Ninguna,
    Sistema,
    Cabecera,
    LineasCabecera,
    LineasLineas,
    LineasPie,
    Lineas,
    Pie,
};

// One Key=Location line and the section it belongs to.
struct TClaveMapeo
{
    TSeccionMapeo Seccion = TSeccionMapeo::Ninguna;
    QString Clave;
    QString Ubicacion;      // the whole text after "=" (XML: the element)
    QString Etiqueta;       // its first "."-part
    QStringList Posiciones; // the "."-parts after the tag

    // Position i (from 0) as a number; a missing or non-numeric position
    // raises EConvertError, which stops the import.
    int Posicion(int i) const;
    // The same, or -1 where it is missing or not a number.
    int PosicionOpcional(int i) const;
};

// The key lines of a mapping text, in order. Empty lines, lines without "="
// and unknown bracketed lines are left out (the last keeps the section).
QList<TClaveMapeo> LeerMapeoEDI(const QString &Instrucciones);

// One segment or record of a message file.
struct TUnidadEDI
{
    QString Texto;                // the text tags are matched against
    QList<QStringList> Elementos; // elements (the tag is element 1) and their components
    int Linea = 0;                // the file line it came from (from 0)

    bool Empieza(const QString &Etiqueta) const { return Texto.startsWith(Etiqueta); }
    // Component c of element e, both from 1; empty where there is none.
    QString Valor(int Elemento, int Componente) const;
    // Length characters from Start (from 1) of the record, blanks kept.
    QString Caracteres(int Inicio, int Longitud) const;
};

// A message file's text, UTF-8 or else Windows-1252; raises EInOutError when
// it cannot be read.
QString LeerArchivoMensajeEDI(const QString &NombreArchivo);
// An XML message's text. A document with a document type declaration (and
// so with entities of its own or fetched from outside) is refused with
// EConvertError: no message needs one.
QString LeerXMLMensajeEDI(const QString &NombreArchivo);
// Lines as the readers take them (CR LF or LF).
QStringList LineasMensajeEDI(const QString &Texto);

// EDIFACT segments: each line cut at the segment terminator, up to its first
// empty segment; elements and components with the release character undone.
QList<TUnidadEDI> SegmentosEDIFACT(const QString &Texto);
// X12 segments: each line cut at "~" up to its first empty segment; elements
// at "*", not split further (component 1 is the element, any other is empty).
QList<TUnidadEDI> SegmentosX12(const QString &Texto);
// VDA records: the lines, or a single line cut into records of 128 characters.
QList<TUnidadEDI> RegistrosVDA(const QString &Texto);
// NexMart records: each line cut at "'" up to its first empty record, the
// characters before the first letter or digit dropped; fields at ";".
QList<TUnidadEDI> RegistrosNexMart(const QString &Texto);

// Applies every key line of the mapping to every unit, in order: Accion gets
// the key line and its value wherever the unit begins with the line's tag
// and Valor finds a value that is not empty.
void AplicarMapeoEDI(const QList<TUnidadEDI> &Unidades, const QList<TClaveMapeo> &Mapeo,
                     const std::function<QString(const TUnidadEDI &, const TClaveMapeo &)> &Valor,
                     const std::function<void(const TUnidadEDI &, const TClaveMapeo &, const QString &)> &Accion);
// The value of a Tag.Element.Component location (EDIFACT, X12).
QString ValorElementoEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave);
// The value of a Tag.Start.Length location (VDA), without the blanks that
// pad the record's fields.
QString ValorCaracteresEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave);
// The value of a Tag.Field location (NexMart).
QString ValorCampoEDI(const TUnidadEDI &Unidad, const TClaveMapeo &Clave);
// The text of the first element named Elemento of an XML message, or its
// attribute Atributo when one is named other than "Texto".
QString ValorXMLEDI(const QString &Texto, const QString &Elemento, const QString &Atributo);

} // namespace qvn
