// The mail of a record's electronic documentation, composed from a
// selection list: linked documents (entries title "|" location) travel as
// their files, web addresses among several entries are named in the body
// (never attached); attachments (entries identifier "|" title "." type)
// travel as files written under their title in the mailing's own folder.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

struct TCorreoDocumentos
{
    QString Asunto;
    QString Texto;
    QStringList Adjuntos; // paths
    // Set when the list cannot be sent; the text to show.
    QString Rechazo;
};

// Linked documents: the files are the locations that exist.
TCorreoDocumentos ComponerCorreoVinculados(const QStringList &Lista);
// Attachments: Archivos are the files the entries were written to.
TCorreoDocumentos ComponerCorreoAdjuntos(const QStringList &Lista, const QStringList &Archivos);

// The entry's parts: what precedes the first "|", and what follows it.
QString ClaveEntrada(const QString &Entrada);
QString TextoEntrada(const QString &Entrada);

} // namespace qvn
