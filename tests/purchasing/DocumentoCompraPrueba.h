// What the tests of the purchasing documents' windows and rules do alike: a
// value typed into a line's column and the column left, a line's fields read
// as "a|b|c", and a new document's key typed and left.
#pragma once

#include <support/datos/MensajesGuionados.h>

#include <genew/db/QVNTable.h>
#include <genew/maestros/FormDocumento.h>
#include <genew/maestros/ReglasDocumento.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>

namespace qvn::test {

// The value typed into the column and the column left: the rules' check of that column.
inline bool EscribirColumna(TReglasDocumento &Reglas, const char *Campo, const QString &Valor)
{
    Reglas.Lineas->FieldByName(QString::fromLatin1(Campo))->SetAsString(Valor);
    Reglas.CamposModificados << QString::fromLatin1(Campo);
    return Reglas.ValidacionLinea(QString::fromLatin1(Campo));
}

// The line's fields named in Campos ("a,b") as their texts joined by "|".
inline QString ValoresLinea(const TReglasDocumento &Reglas, const char *Campos)
{
    QStringList valores;
    for (const QString &c : QString::fromLatin1(Campos).split(u','))
        valores << Reglas.Lineas->FieldByName(c)->AsString();
    return valores.join(u'|');
}

// The key typed and left: the messages shown, "|abort" after them when the exit was refused.
inline QString SalidaClave(TFormDocumento &Form, MensajesGuionados &Mensajes, const QString &Texto)
{
    Mensajes.Mostrados.clear();
    Form.EditCodigo->setText(Texto);
    try {
        Form.CampoClaveDocumentoExit(Form.EditCodigo);
    } catch (const EAbort &) {
        return Mensajes.Textos().join(u'|') + QStringLiteral("|abort");
    }
    return Mensajes.Textos().join(u'|');
}

} // namespace qvn::test
