// Values out of an XML document (a file or a text) by a dotted tag path:
// every occurrence of the path flattened into records of fields of
// name=value items, and one value picked out of them. The document is read
// as the system's DOM did: whitespace-only text dropped, qualified names as
// written, namespace declarations counted as attributes, and no external
// entity ever fetched. Elements may nest at most kNivelesMaximosXML deep: a
// deeper document is refused as unreadable. The cost is linear in the size of
// the document and of the flattening (which repeats each line's path and
// ancestors' attributes, so the depth limit also bounds it).
#pragma once

#include <QString>

#include <stdexcept>

namespace qvn {

// The deepest nesting of elements a document may have; far beyond what the
// exchanged documents (invoices, carriers' and tax services' answers) use.
inline constexpr int kNivelesMaximosXML = 100;

// A document that cannot be read or parsed.
class EXMLError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The records of the path: one line per record, each ending with CR LF; each
// field followed by SeparadorCampo, items inside a field separated by
// SeparadorAtributo, and line breaks inside CDATA values written as
// SeparadorCRLF. The document is read from NombreArchivoXML when it is given,
// else from TextoXML. Throws EXMLError.
QString GetAtributosEtiquetaXML(const QString &NombreArchivoXML, const QString &TextoXML,
                                const QString &FullQualyfiedTagName, QString &SeparadorAtributo,
                                QString &SeparadorCampo, QString &SeparadorCRLF);

// One value of the records of Etiqueta: the item Atributo of the first field,
// or, with MatchCampo, of the first field named MatchCampo in the first record
// that is number MatchRegistro or (MatchRegistro 0) contains every part of
// MatchAtributo. Empty when nothing matches. Throws EXMLError.
QString GetValorAtributoXML(const QString &NombreArchivoXML, const QString &TextoXML, const QString &Etiqueta,
                            const QString &Atributo, const QString &MatchCampo, const QString &MatchAtributo,
                            int MatchRegistro);

// True when the text contains every "|"-separated part of Patrones
// (case-sensitive); an empty Patrones gives true.
bool ContieneTodos(const QString &Texto, const QString &Patrones);

} // namespace qvn
