// What the export forms share: the proposed file names, one file per
// document of a run, and the platform recipient of a customer.
#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <platform/rtl/Formatting.h>

#include <QDir>
#include <QFileInfo>

namespace qvn {

// Columna is put into the SQL text because a column name cannot be a bound parameter, so it must
// be a column of PARAODET. With Norma INVOIC, Desde 12, CIF B1 and Hora 09:05 the name is
// INVOIC_12_B1_, today's date, then 0905.EDI; an empty CIF leaves out its underscore too.
QString TMDOdette::NombreFicheroEDIPropuesto(const QString &Columna, const QString &Norma, const QString &Desde,
                                             const QString &CIF, const QString &Hora)
{
    QString carpeta =
        bd::Valor(QStringLiteral("SELECT TOP 1 %1 FROM PARAODET").arg(Columna), {}, bd::SiHayTabla()).toString();
    if (!carpeta.isEmpty() && !carpeta.endsWith(u'/') && !carpeta.endsWith(u'\\'))
        carpeta += u'/';
    const QStringList hora = Hora.split(u':');
    return carpeta + Norma + u'_' + Desde + u'_' + (CIF.isEmpty() ? QString() : CIF + u'_') +
           FormatDateTime(QStringLiteral("yyyymmdd"), Now()) + hora.value(0) + hora.value(1) + QStringLiteral(".EDI");
}

// Gives each document of a run its own file: INVOIC_12_x.EDI becomes INVOIC_15_x.EDI for document
// 15. A name without that prefix stays for the first document and gets INVOIC_15_ in front for the
// others.
QString TMDOdette::FicheroEDIDocumento(const QString &Nombre, const QString &Norma, const QString &Desde, int Numero)
{
    const QFileInfo archivo(Nombre);
    const QString propio = Norma + u'_' + QString::number(Numero) + u'_';
    const QString primero = Norma + u'_' + Desde + u'_';
    QString nombre = archivo.fileName();
    if (nombre.startsWith(primero, Qt::CaseInsensitive))
        nombre.replace(0, primero.size(), propio);
    else if (Desde.trimmed() != QString::number(Numero))
        nombre.prepend(propio);
    return archivo.dir().filePath(nombre);
}

// The BuzonGNE entry of the customer's connection text wins; without one the CIF serves.
QString TMDOdette::DestinatarioGaiaNet(const QString &CodigoCliente, const QString &CIF)
{
    const QString buzon = ValorParametro(
        QStringLiteral("BuzonGNE"),
        bd::Valor(QStringLiteral("SELECT CadenaConexionEDI FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente})
            .toString());
    return buzon.isEmpty() ? CIF : buzon;
}

} // namespace qvn
