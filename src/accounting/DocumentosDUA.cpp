// The conversion of the customs documents (DUA) listed on received invoices
// into register rows of their own and VAT journal lines of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/SesionAplicacion.h>

#include <QStringList>

namespace qvn {

namespace {

// One line of an invoice's DUA list: "number|date|base|rate|VAT|reference|kind", "," read as ".".
struct TDocumentoDUA
{
    QString Numero, Referencia;
    QDate Fecha;
    Decimal Base, Porcentaje, Iva;
    // Decides which column of the new row receives the base: BaseCompras1 when true,
    // BaseInversiones1 when false.
    bool Compra = false;
};

// The DUA documents of a list, one per line (an empty line kept as empty, so
// that the numbering of the lines stays); the reason when a date or an
// amount does not read, as nothing is stored as 0 or as no date.
std::optional<QList<std::optional<TDocumentoDUA>>> LeerDocumentosDUA(const QString &Lista, QString &Motivo)
{
    // There are two levels of empty value: an empty element is a blank line, while an empty result
    // means that the list could not be read.
    QList<std::optional<TDocumentoDUA>> documentos;
    // "\r\n" comes first in the expression so that a Windows line break counts once and does not
    // produce a blank line in between.
    for (QString linea : Lista.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (linea.trimmed().isEmpty()) {
            documentos << std::nullopt;
            continue;
        }
        // Runs over the whole line before it is split, so "1234,56" reads as 1234.56 and a comma
        // in the number or the reference changes as well.
        linea.replace(u',', u'.');
        const QStringList campos = linea.split(u'|');
        TDocumentoDUA documento;
        // value() returns an empty text for a position past the end, so a line with few fields
        // does not fail here.
        documento.Numero = campos.value(0).trimmed();
        documento.Referencia = campos.value(5).trimmed();
        // A missing kind, or any text other than "Compra", counts as an investment.
        documento.Compra = campos.value(6).trimmed() == u"Compra";
        const TDateTime fecha = TextoAFechaHora(campos.value(1).trimmed());
        documento.Fecha = fecha.IsEmpty() ? QDate() : fecha.ToQDate();
        const auto base = Decimal::Parse(campos.value(2).trimmed());
        const auto porcentaje = Decimal::Parse(campos.value(3).trimmed());
        const auto iva = Decimal::Parse(campos.value(4).trimmed());
        if (!documento.Fecha.isValid() || !base || !porcentaje || !iva) {
            // One bad line rejects the whole list, so an invoice is not converted with some of its
            // documents left out. The line goes back to the caller to be shown in the message.
            Motivo = linea;
            return std::nullopt;
        }
        documento.Base = *base;
        documento.Porcentaje = *porcentaje;
        documento.Iva = *iva;
        documentos << documento;
    }
    return documentos;
}

} // namespace

// Handles each pending invoice on its own: a failure adds its reason to MsgError and the loop goes
// on with the next one. Only a failure of the initial query ends the whole run. Both texts can
// therefore come back filled.
void TMDContabilidad::ConvertirDocumentosDUA(QString &MsgInfo, QString &MsgError)
{
    MsgInfo.clear();
    MsgError.clear();
    // The line break it adds also serves as a mark: the end of the loop uses it to tell a finished
    // message from a bare error text.
    const auto linea = [](QString &Texto, const QString &Linea) { Texto += Linea + QStringLiteral("\r\n"); };
    QList<QVariantMap> facturas;
    try {
        const QVariant cierre = bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM ASIENTO WHERE Tipo = 'Cierre'"));
        // Entries up to the last closing are left alone: with a closing on 31 December 2023 the
        // search starts on 1 January 2024. Without any closing it starts in year 1 and so takes in
        // all entries.
        const QDate desde =
            cierre.isNull() || !cierre.isValid() ? QDate(1, 1, 1) : cierre.toDateTime().date().addDays(1);
        facturas = bd::Filas(QStringLiteral("SELECT R.*, A.Fecha AS FechaAsiento, A.NumeroDiario FROM RECIBIDA R JOIN "
                                            "ASIENTO A ON A.Ejercicio = R.Ejercicio AND A.Numero = R.NumeroAsiento "
                                            "WHERE A.Fecha >= ? AND R.DatosAgenciaAduanas <> '' AND "
                                            "R.DatosAgenciaAduanas IS NOT NULL"),
                             {desde});
    } catch (const sql::SqlError &Error) {
        // Without the list of invoices there is nothing to go through, so the error text is the
        // whole result.
        linea(MsgError, Error.text());
        return;
    }
    for (const QVariantMap &factura : facturas) {
        const int ejercicio = factura.value(QStringLiteral("Ejercicio")).toInt();
        const int asiento = factura.value(QStringLiteral("NumeroAsiento")).toInt();
        const QString documento =
            QString::number(ejercicio) + u'/' + factura.value(QStringLiteral("NumeroDocumento")).toString();
        // Start of the line reference used in the messages, such as "2024/15/", to which the line
        // number is added.
        const QString entrada = QString::number(ejercicio) + u'/' + QString::number(asiento) + u'/';
        int n = 0;
        // Looks for the first of the three VAT groups with an amount of VAT but no base, which is
        // where the invoice carries the DUA tax. With base 0 and VAT 210 in the second group, n is
        // 2 and the search stops.
        for (int g = 1; g <= 3 && n == 0; ++g)
            if (ImporteDe(factura.value(QStringLiteral("BaseImponible") + QString::number(g))).IsZero() &&
                !ImporteDe(factura.value(QStringLiteral("ImporteIVA") + QString::number(g))).IsZero())
                n = g;
        // No such group means that the list does not fit the invoice's amounts. The invoice is
        // reported and keeps its list, so a later run will try it again.
        if (n == 0) {
            linea(MsgError, QStringLiteral("El documento ") + documento +
                                QStringLiteral(" tiene datos de documentos DUA incoherentes con los importes de IVA"));
            continue;
        }
        QString motivo;
        // The list is read before the transaction starts, so an unreadable one is reported without
        // touching the database.
        const auto documentos =
            LeerDocumentosDUA(factura.value(QStringLiteral("DatosAgenciaAduanas")).toString(), motivo);
        if (!documentos) {
            linea(MsgError, QStringLiteral("El documento ") + documento +
                                QStringLiteral(" tiene un documento DUA con una fecha o un importe que no se puede "
                                               "leer: ") +
                                motivo);
            continue;
        }
        // The invoice is converted whole or not at all: its new lines, rows
        // and the emptied list in one transaction, so a run that fails leaves
        // it as it was and the next run converts it once.
        QString info, error;
        // The messages collect in info and error while the work runs and reach the caller's texts
        // only once the outcome is known. Otherwise changes that were undone would be announced as
        // made.
        const bool convertida = EnTransaccionContable(
            [&] {
                // The journal line of that VAT group is found through its concept: for n = 2, the
                // one whose function is "IVA Compras 2".
                const QVariantMap apunteIva =
                    bd::Fila(QStringLiteral("SELECT TOP 1 * FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                            "CodigoConcepto = (SELECT TOP 1 Codigo FROM CONCEPTO WHERE Funcion = ?)"),
                             {ejercicio, asiento, QStringLiteral("IVA Compras ") + QString::number(n)});
                if (apunteIva.isEmpty()) {
                    linea(error, QStringLiteral("El documento ") + documento +
                                     QStringLiteral(" no tiene un apunte correctamente formado para los datos de "
                                                    "documentos DUA"));
                    return false;
                }
                const int lineaIva = apunteIva.value(QStringLiteral("NumeroApunte")).toInt();
                const QString cuentaIva = apunteIva.value(QStringLiteral("CodigoCuenta")).toString();
                const QDate fechaAsiento = factura.value(QStringLiteral("FechaAsiento")).toDateTime().date();
                int ultima = bd::Valor(QStringLiteral("SELECT MAX(NumeroApunte) FROM APUNTE WHERE Ejercicio = ? AND "
                                                      "NumeroAsiento = ?"),
                                       {ejercicio, asiento})
                                 .toInt();
                // k is the position in the list, blank lines included. Position 0 reuses the
                // existing VAT line and the later ones add a line each.
                for (qsizetype k = 0; k < documentos->size(); ++k) {
                    if (!documentos->at(k))
                        continue;
                    const TDocumentoDUA &dua = *documentos->at(k);
                    // Each document takes a purchase number of its own from the "DUA" series. 0
                    // means that none was obtained, and the whole invoice is given up.
                    const int numero =
                        SiguienteDocumentoCompras(ejercicio, SesionAplicacion.CodigoEmpresa, QStringLiteral("DUA"));
                    if (numero == 0)
                        return false;
                    // The register row written below points to this journal line: the existing one
                    // for the first document, a new one for the others.
                    int lineaDua = lineaIva;
                    if (k == 0) {
                        // The VAT line keeps the first DUA's VAT when there are
                        // others; its balance moves by the change only.
                        const Decimal anterior = ImporteDe(apunteIva.value(QStringLiteral("ImporteDebe")));
                        // With a single document the line keeps the amount already posted. With
                        // two of 100 and 200 on a line of 300, this line drops to 100 and the
                        // second document's new line brings the other 200, so the entry still
                        // balances.
                        const Decimal debe = documentos->size() > 1 ? dua.Iva : anterior;
                        // The description and the document number change even when the amount
                        // stays the same, as they now refer to the DUA and not to the invoice.
                        bd::Ejecutar(QStringLiteral("UPDATE APUNTE SET ImporteDebe = ?, NumeroDocumento = ?, "
                                                    "Descripcion = ? WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                                    "NumeroApunte = ?"),
                                     {debe.ToVariant(), QString::number(numero), QStringLiteral("Fra.") + dua.Numero,
                                      ejercicio, asiento, lineaIva});
                        // The account balance is touched only when the amount changes, and by the
                        // difference: from 300 to 100 it moves by -200. A failure here gives up
                        // the whole invoice, so line and balance do not drift apart.
                        if (debe != anterior &&
                            !ActualizaSaldoCuenta(cuentaIva,
                                                  apunteIva.value(QStringLiteral("Fecha")).toDateTime().date(),
                                                  debe - anterior, Decimal())) {
                            linea(error, QStringLiteral("El apunte ") + entrada + QString::number(lineaIva) +
                                             QStringLiteral(" no ha podido ser modificado"));
                            return false;
                        }
                        linea(info, QStringLiteral("Modificación del apunte ") + entrada + QString::number(lineaIva));
                    } else {
                        lineaDua = ++ultima;
                        // The new line copies the account and the concept of the VAT line and
                        // takes the date and journal of the entry. A result of 0 means that it was
                        // not written.
                        if (AgregarApunteYAnalitica(ejercicio, asiento, lineaDua, fechaAsiento,
                                                    factura.value(QStringLiteral("NumeroDiario")).toInt(),
                                                    QStringLiteral("Normal"), cuentaIva,
                                                    apunteIva.value(QStringLiteral("CodigoConcepto")).toInt(),
                                                    QStringLiteral("Fra.") + dua.Numero, QString::number(numero),
                                                    factura.value(QStringLiteral("CodigoCuenta")).toString(), dua.Iva,
                                                    Decimal(), QString(), QString(), QString(), Decimal()) == 0) {
                            linea(error, QStringLiteral("El apunte ") + entrada + QString::number(lineaDua) +
                                             QStringLiteral(" no ha sido grabado"));
                            return false;
                        }
                        linea(info, QStringLiteral("Alta del apunte ") + entrada + QString::number(lineaDua));
                    }
                    // The base goes to purchases or to investments, and the other column gets this
                    // zero.
                    const Decimal cero;
                    // The values bind by position: 21 marks for 21 values, with literals in
                    // between. Adding a column means placing its mark and its value at the same
                    // point of both lists. The base, rate and VAT of the document fill the first
                    // group, and the other two groups stay at 0.
                    bd::Ejecutar(
                        QStringLiteral(
                            "INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Fecha, FechaOperacion, NumeroFactura, "
                            "CodigoCuenta, Nombre, CIF, CodigoPostal, NumeroAsiento, NumeroApunte, CodigoMoneda, "
                            "Cambio, DescripcionOperacion, Origen, IvaCaja, Anticipo, BaseImponible1, "
                            "PorcentajeIVA1, ImporteIVA1, BaseImponible2, PorcentajeIVA2, ImporteIVA2, "
                            "BaseImponible3, PorcentajeIVA3, ImporteIVA3, Referencia, BaseNoDeducible1, "
                            "BaseNoDeducible2, BaseNoDeducible3, BaseDeducible1, BaseDeducible2, BaseDeducible3, "
                            "BaseCompras1, BaseCompras2, BaseCompras3, BaseInversiones1, BaseInversiones2, "
                            "BaseInversiones3, SituacionSII, SituacionBATUZ, ImporteRgoFinanciacion, FechaRegistro) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'DUA', 'NO', 'NO', ?, ?, ?, 0, 0, 0, 0, "
                            "0, 0, ?, 0, 0, 0, 0, 0, 0, ?, 0, 0, ?, 0, 0, 'Pendiente', 'Pendiente', 0, ?)"),
                        {ejercicio,
                         numero,
                         dua.Fecha,
                         dua.Fecha,
                         dua.Numero,
                         factura.value(QStringLiteral("CodigoCuenta")),
                         factura.value(QStringLiteral("Nombre")),
                         factura.value(QStringLiteral("CIF")),
                         factura.value(QStringLiteral("CodigoPostal")),
                         asiento,
                         lineaDua,
                         factura.value(QStringLiteral("CodigoMoneda")),
                         factura.value(QStringLiteral("Cambio")),
                         factura.value(QStringLiteral("DescripcionOperacion")),
                         dua.Base.ToVariant(),
                         dua.Porcentaje.ToVariant(),
                         dua.Iva.ToVariant(),
                         dua.Referencia,
                         (dua.Compra ? dua.Base : cero).ToVariant(),
                         (dua.Compra ? cero : dua.Base).ToVariant(),
                         fechaAsiento});
                    linea(info, QStringLiteral("Alta de la factura recibida ") + QString::number(ejercicio) + u'/' +
                                    QString::number(numero));
                }
                // The query at the start skips invoices with an empty list, so this is what marks
                // the invoice as converted. It runs last, after all its documents are written.
                bd::Ejecutar(QStringLiteral("UPDATE RECIBIDA SET DatosAgenciaAduanas = '' WHERE Ejercicio = ? AND "
                                            "NumeroDocumento = ?"),
                             {ejercicio, factura.value(QStringLiteral("NumeroDocumento"))});
                return true;
            },
            &error);
        if (convertida) {
            MsgInfo += info;
        } else {
            // A text ending in a line break was composed above and already names the document or
            // the line. Anything else, such as an error from the transaction or an empty text when
            // no number was obtained, is wrapped so that the user can tell which invoice it
            // belongs to.
            if (!error.endsWith(QStringLiteral("\r\n")))
                linea(MsgError,
                      QStringLiteral("El documento ") + documento + QStringLiteral(" no ha sido convertido: ") + error);
            else
                MsgError += error;
        }
    }
}

} // namespace qvn
