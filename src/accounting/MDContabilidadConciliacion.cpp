/*
 * Decides whether an accounting posting counts as reconciled through the document number it
 * carries, and looks up the destination stored on an invoice's own posting. The reconciliation
 * check reads the posting, classes it by concept as a collection, a payment or an invoice, turns
 * the document text into one or more invoices, and tests each against its bills in COBRO or PAGO.
 * Everything is read from the database on each call and nothing is written. In both methods a SQL
 * error is shown as a message and ends in the negative or empty answer, so callers can't tell it
 * from a real one.
 */
#include <accounting/MDContabilidad.h>
#include <accounting/MDEfectos.h>
#include <accounting/ValoresContabilidad.h>

#include <genew/core/SentenciasBD.h>

namespace qvn {

namespace {

// The invoice's bills in Tabla settle it: their settled amount reaches its
// total, or none of its bills is outside the settled situations.
bool FacturaSaldadaPorEfectos(const QString &Tabla, const QString &Saldados, const QVariantList &Saldo, int Ejercicio,
                              int Numero, const Decimal &Total)
{
    const QString donde =
        QStringLiteral(" FROM ") + Tabla + QStringLiteral(" WHERE Ejercicio = ? AND NumeroEfecto = ?");
    // The values follow the order of the placeholders: year and number for the shared WHERE, then
    // the situations that Saldados expects. Saldados must hold as many question marks as Saldo has
    // values.
    const QVariantList clave = QVariantList{Ejercicio, Numero} + Saldo;
    const Decimal saldado =
        ImporteDe(bd::Valor(QStringLiteral("SELECT SUM(Importe)") + donde + QStringLiteral(" AND ") + Saldados, clave));
    // Absolute values let negative invoices work: a total of -100 is covered by bills settled for
    // -100. A zero total passes at once.
    if (Total.Abs() <= saldado.Abs())
        return true;
    // Reached when the settled amount falls short. With a total of 100 and two bills, one settled
    // for 60, the counts are 2 and 1 and the invoice stays open; if both were settled it would
    // pass despite the shortfall. An invoice with no bills gives 0 and 0, so it passes too.
    return bd::Valor(QStringLiteral("SELECT COUNT(*)") + donde, {Ejercicio, Numero}).toInt() ==
           bd::Valor(QStringLiteral("SELECT COUNT(*)") + donde + QStringLiteral(" AND ") + Saldados, clave).toInt();
}

} // namespace

// Returns false for a posting without a document, or with one that EsDocumentoAuxCobroPago
// recognises, before any invoice is looked up.
bool TMDContabilidad::EsApunteConciliadoPorDocumento(int Ejercicio, int NumeroAsiento, int NumeroApunte)
{
    try {
        const QVariantMap apunte = bd::Fila(QStringLiteral("SELECT NumeroDocumento, CodigoConcepto FROM APUNTE WHERE "
                                                           "Ejercicio = ? AND NumeroAsiento = ? AND NumeroApunte = ?"),
                                            {Ejercicio, NumeroAsiento, NumeroApunte});
        const QString documento = apunte.value(QStringLiteral("NumeroDocumento")).toString().trimmed();
        if (documento.isEmpty() || EsDocumentoAuxCobroPago(documento))
            return false;
        const int concepto = apunte.value(QStringLiteral("CodigoConcepto")).toInt();
        auto EsConcepto = [&](std::initializer_list<const char *> Campos) {
            for (const char *campo : Campos) {
                const QVariant valor = ParametroValor(QString::fromLatin1(campo));
                // An unset or blank setting is skipped because it would convert to 0 and match a
                // posting whose concept is 0 or missing.
                if (!valor.isNull() && valor.toString() != u"" && valor.toInt() == concepto)
                    return true;
            }
            return false;
        };
        // Collection concepts are tested first, so a concept configured for both sides is taken as
        // a collection. Whatever matches neither list is treated as the invoice's own posting.
        const QString tipo = EsConcepto({"CodigoConceptoCobro", "CodigoConceptoMetalico", "CodigoConceptoImpagado",
                                         "CodigoConceptoRemesa"})
                                 ? QStringLiteral("Cobro")
                             : EsConcepto({"CodigoConceptoPago", "CodigoConceptoTransf"}) ? QStringLiteral("Pago")
                                                                                          : QStringLiteral("Factura");
        const QString cobrados = Parametro(QStringLiteral("ContabDirectaRemesas")) == u"NO"
                                     ? QStringLiteral("(Situacion = ?)")
                                     : QStringLiteral("(Situacion = ? OR Situacion = ?)");
        // Must branch on the same setting as the condition above, so that one or two values meet
        // one or two placeholders.
        const QVariantList situacionesCobro =
            Parametro(QStringLiteral("ContabDirectaRemesas")) == u"NO"
                ? QVariantList{QStringLiteral("Fuera Riesgo")}
                : QVariantList{QStringLiteral("Contabilizado"), QStringLiteral("Fuera Riesgo")};
        // Looks for an issued invoice first, unless the posting is a payment, and then for a
        // received one, unless it is a collection. For an invoice posting the record must also
        // belong to this same entry, since an issued and a received invoice can share year and
        // number.
        auto Saldada = [&](int Anio, int Numero) {
            if (tipo != u"Pago") {
                const QVariantMap emitida =
                    bd::Fila(QStringLiteral("SELECT TOP 1 * FROM EMITIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                             {Anio, Numero});
                if (!emitida.isEmpty() &&
                    (tipo == u"Cobro" || emitida.value(QStringLiteral("NumeroAsiento")).toInt() == NumeroAsiento))
                    return FacturaSaldadaPorEfectos(QStringLiteral("COBRO"), cobrados, situacionesCobro, Anio, Numero,
                                                    TotalBandas(emitida, {1, 2, 3}));
            }
            if (tipo == u"Cobro")
                return false;
            const QVariantMap recibida =
                bd::Fila(QStringLiteral("SELECT TOP 1 * FROM RECIBIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                         {Anio, Numero});
            if (recibida.isEmpty() ||
                (tipo == u"Factura" && recibida.value(QStringLiteral("NumeroAsiento")).toInt() != NumeroAsiento))
                return false;
            const QString origen = recibida.value(QStringLiteral("Origen")).toString().trimmed();
            // The origin of a received invoice selects which bands TotalBandas is given, and so
            // the total its bills have to reach.
            const Decimal total = origen == u"Intracomunitario" || origen == u"Plaza-Exenta" ? TotalBandas(recibida, {})
                                  : origen == u"Inversion SP" || origen == u"Intracomunitario SP"
                                      ? TotalBandas(recibida, {2, 3})
                                      : TotalBandas(recibida, {1, 2, 3});
            return FacturaSaldadaPorEfectos(QStringLiteral("PAGO"), QStringLiteral("(Situacion = ?)"),
                                            {QStringLiteral("Contabilizado")}, Anio, Numero, total);
        };
        const QStringList partes = documento.split(u'/');
        // A grouped bill stands for several invoices, so its document text is matched as a
        // reference instead of being split into year and number. The upper-cased type doubles as
        // the table name, COBRO or PAGO.
        if (tipo != u"Factura" && MDEfectos && MDEfectos->EsEfectoAgrupacion(tipo, documento)) {
            const QList<QVariantMap> agrupadas =
                bd::Filas(QStringLiteral("SELECT DISTINCT Ejercicio, NumeroEfecto FROM ") + tipo.toUpper() +
                              QStringLiteral(" WHERE Referencia = ? ORDER BY Ejercicio, NumeroEfecto"),
                          {documento});
            // One open invoice is enough to leave the whole group unreconciled, and a reference
            // that finds no bills isn't reconciled either.
            for (const QVariantMap &efecto : agrupadas)
                if (!Saldada(efecto.value(QStringLiteral("Ejercicio")).toInt(),
                             efecto.value(QStringLiteral("NumeroEfecto")).toInt()))
                    return false;
            return !agrupadas.isEmpty();
        }
        // An invoice document without a slash takes the year of the entry and drops anything after
        // a comma: "123,4" is read as invoice 123.
        if (tipo == u"Factura" && partes.size() == 1)
            return Saldada(Ejercicio, TextoAEntero(documento.section(u',', 0, 0)));
        // Here "2024/15/2" is read as year 2024 and invoice 15, and later parts are ignored. Using
        // value() keeps a document without a slash from indexing past the list.
        return Saldada(TextoAEntero(partes.value(0)), TextoAEntero(partes.value(1)));
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
}

// Goes from the bill's document to its invoice, and from there to the posting the invoice record
// points to by year, entry and posting number. Types other than Cobro and Pago give an empty
// string.
QString TMDContabilidad::DestinoDeDocumento(const QString &TipoDocumento, const QString &NumeroDocumento,
                                            const QString &TipoDestino)
{
    const QString registro = TipoDocumento == u"Cobro"  ? QStringLiteral("EMITIDA")
                             : TipoDocumento == u"Pago" ? QStringLiteral("RECIBIDA")
                                                        : QString();
    const QString columna = TipoDestino.trimmed();
    // A column name can't be bound as a parameter and is joined into the SQL text, so only these
    // two exact names go through.
    if (registro.isEmpty() || (columna != u"Destino" && columna != u"Destino2"))
        return {};
    try {
        return bd::Valor(QStringLiteral("SELECT TOP 1 a.") + columna + QStringLiteral(" FROM APUNTE a JOIN ") +
                             registro +
                             QStringLiteral(" e ON e.Ejercicio = a.Ejercicio AND e.NumeroAsiento = a.NumeroAsiento "
                                            "AND e.NumeroApunte = a.NumeroApunte WHERE e.Ejercicio = ? AND "
                                            "e.NumeroDocumento = ?"),
                         {TextoAEntero(NumeroDocumento.section(u'/', 0, 0)),
                          TextoAEntero(NumeroDocumento.section(u'/', 1, 1))})
            .toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn
