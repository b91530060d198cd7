// The XML lookup on a document from outside: the first line of the input is
// the dotted tag path, the rest the document. A document it cannot read is
// refused with EXMLError; anything else that escapes, or a crash, is a fault.
#include "FuzzEntrada.h"

#include <genew/data/ConsultaXML.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = qvn::fuzz::Texto(data, size);
    const qsizetype salto = texto.indexOf(u'\n');
    const QString ruta = salto < 0 ? QStringLiteral("a") : texto.left(salto);
    const QString documento = salto < 0 ? texto : texto.mid(salto + 1);
    try {
        QString SA, SC, SL;
        qvn::GetAtributosEtiquetaXML(QString(), documento, ruta, SA, SC, SL);
        qvn::GetValorAtributoXML(QString(), documento, ruta, QStringLiteral("Texto"), QString(), QString(), 0);
        qvn::GetValorAtributoXML(QString(), documento, ruta.section(u'.', 0, 0), QStringLiteral("Texto"),
                                 ruta.section(u'.', 1), QStringLiteral("="), 2);
    } catch (const qvn::EXMLError &) {
    }
    return 0;
}
