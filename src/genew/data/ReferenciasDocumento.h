// Document references: a line that stands for another document rather than an
// article carries a two-letter prefix and a colon, the document's number, "/"
// and a line, sequence or unit ("OF:120/30" is operation 30 of production
// order 120); a text may hold two references separated by ",". Prefixes are
// matched anywhere in the text and in exactly this case.
#pragma once

#include <QString>

namespace qvn {

bool EsReferenciaOF(const QString &Texto); // production order (operation)
bool EsReferenciaPP(const QString &Texto); // order line
bool EsReferenciaII(const QString &Texto);
bool EsReferenciaOT(const QString &Texto); // work order
bool EsReferenciaUC(const QString &Texto); // work-order unit bought as components
bool EsReferenciaUE(const QString &Texto); // work-order unit bought as outside work
bool EsReferenciaRU(const QString &Texto);
// Not empty and holding none of the prefixes: a real article code.
bool EsCodigoSinPrefijo(const QString &Texto);
// One part of a reference: "Doc" the number without its prefix, "Lin" (and
// "LPP") what follows the "/"; "OF", "OE", "PP", "RE", "II", "PC", "AL" the
// number after that prefix; "SEC" and "LEX" the second part of an "OF:" and an
// "OE:" reference; "OT" the work order of an "OT:", "UC:", "UE:" or "UI:"
// reference; "UC", "UE", "UI" everything after the "/". Empty when the
// reference is not of that kind. With a ",", "PP" and "LPP" read the first
// reference and every other part the second.
QString ParteReferenciaDocumento(const QString &Parte, const QString &Referencia);

} // namespace qvn
