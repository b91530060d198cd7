// Word documents (.docx, a ZIP of XML parts read with libzip): their plain
// text as Word saves it in text format, and their document variables.
//
// The text is the body's paragraphs, one per line; a table row is one line
// with its cells separated by tabs; tabs and manual line breaks are kept;
// fields show their result, never their instructions; deleted revisions and
// the fallback copies of alternate content are left out.
//
// Document variables live in word/settings.xml (w:docVars); a DOCVARIABLE
// field of the body, headers or footers shows the value it had when Word
// last updated it. Filling them sets the variables and those shown results,
// the parts rewritten whole (the file is replaced only when written).
//
// Placeholders "$" + name + "$" of the body, headers and footers are filled
// with values the way a word processor's replace-all does: the name matched
// without regard to case, a placeholder split over several runs of its
// paragraph still found, the value taking the formatting of the placeholder's
// first character; a line break in a value becomes a paragraph break.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

class EDocumentoWordError : public Exception
{
public:
    using Exception::Exception;
};

// Lines end in CR LF. Raises EDocumentoWordError for a file that is not a .docx.
QString TextoDocumentoWord(const QString &Archivo);

// Sets each variable (name, value) and the results of its DOCVARIABLE fields.
void AsignarVariablesDocumentoWord(const QString &Archivo, const QList<QPair<QString, QString>> &Valores);

// Replaces every placeholder "$" + name + "$" by the value of that name
// (names without a value are left as they are). Values are text: XML markup
// in them is written as text, characters XML cannot hold are left out.
void RellenarDocumentoWord(const QString &Archivo, const QList<QPair<QString, QString>> &Valores);

// The office suite's converter program; empty when it is not installed.
QString ConversorDocumentos();

// The document converted by the desktop office suite's converter (run
// headless, with an argument list and a profile folder of its own, so that
// neither a running copy of the suite nor another conversion interferes) to
// Formato ("docx", "pdf") in Carpeta: the path of the converted file. Raises
// when the converter is not installed, does not end within SegundosMaximos
// (it is then stopped) or wrote nothing.
QString ConvertirDocumento(const QString &Documento, const QString &Formato, const QString &Carpeta,
                           int SegundosMaximos = 120);

} // namespace qvn
