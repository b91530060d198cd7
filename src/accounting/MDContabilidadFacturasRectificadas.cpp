// Rectified-invoice references of TMDContabilidad: picking invoices into a
// document's list, checking the list before the document is stored, and the
// repair of received invoices' references.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

namespace {

// The test is a case-sensitive substring match, so "Intracomunitario SP" counts as well as
// "Intracomunitario", while "Extracomunitario" does not. The answer decides the format of the
// reference list: with an amount in parentheses after the reference, or plain references.
bool EsDocumentoIntracomunitario(const QString &OrigenDocumento)
{
    return OrigenDocumento.contains(QStringLiteral("Intracomunitario"));
}

// The items of a list split at the commas outside parentheses, so that a
// decimal comma of an intra-community amount stays in its item.
QStringList ItemsRectificadas(const QString &Lista)
{
    // The list starts with one empty item, so an empty text gives one empty item and not an empty
    // list. Callers have to expect that. For example, "12(3,50),13(4)" gives "12(3,50)" and
    // "13(4)".
    QStringList items{QString()};
    int nivel = 0;
    for (const QChar c : Lista) {
        if (c == u'(')
            ++nivel;
        else if (c == u')')
            nivel = std::max(0, nivel - 1);
        // A comma separates items at level 0. The clamp above keeps a stray ")" from taking the
        // level below zero, where later commas would no longer match this test. Parentheses are
        // copied into the item, because ReferenciaEImporte needs them.
        if (c == u',' && nivel == 0)
            items << QString();
        else
            items.last() += c;
    }
    return items;
}

// An item "reference(amount)" as its reference and amount.
std::pair<QString, QString> ReferenciaEImporte(const QString &Item)
{
    // "2024/15(100,50)" gives "2024/15" and "100,50". Without a parenthesis the whole item is the
    // reference and the amount is empty.
    const qsizetype abre = Item.indexOf(u'(');
    if (abre < 0)
        return {Item, QString()};
    QString importe = Item.mid(abre + 1);
    importe.remove(u')');
    return {Item.left(abre), importe};
}

// Blanks around the number are accepted, but the rest must be one whole number that fits 64 bits.
// An empty text gives no value, which callers can tell apart from a real 0.
std::optional<qint64> EnteroEstricto(const QString &Texto)
{
    bool ok = false;
    const qint64 valor = Texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(valor) : std::nullopt;
}

QString TextoNoExiste(const QString &Referencia)
{
    return QStringLiteral("¡El Número de Factura Rectificada ") + Referencia + QStringLiteral(" no existe!");
}

// The reference of a row chosen in the record search, by its key values;
// empty when a received invoice's number cannot be read (warned).
QString ReferenciaElegida(const QString &NombreTabla, const QStringList &Claves, bool Clasica)
{
    // The search returns key values, which are not always what the list stores. For RECIBIDA the
    // keys are year and document number, and the supplier's own number has to be read with them.
    // For EMITIDA the keys are joined, so {"2024","15"} becomes "2024/15", the form that
    // ValidarNumeroFacturaRectificada takes apart at the slash.
    const QString tabla = NombreTabla.trimmed().toUpper();
    if (tabla == u"RECIBIDA") {
        try {
            return bd::Valor(QStringLiteral("SELECT NumeroFactura FROM RECIBIDA WHERE Ejercicio = ? AND "
                                            "NumeroDocumento = ?"),
                             {TextoAEntero(Claves.value(0)), TextoAEntero(Claves.value(1))})
                .toString();
        } catch (const sql::SqlError &Error) {
            MensajeAviso(Error.text());
            return {};
        }
    }
    // In classic search other tables are referred to by their first key value alone.
    if (tabla != u"EMITIDA" && Clasica)
        return Claves.value(0);
    return Claves.join(u'/');
}

} // namespace

QString TMDContabilidad::SeleccionarNumeroFacturaRectificada(const QString &NombreTabla, const QString &Filtro,
                                                             const QString &ValorActual, const QString &OrigenDocumento)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido =
        busqueda ? busqueda->BuscarDatoFiltrado(NombreTabla, 0, Filtro, QStringLiteral("Multiseleccion")) : QVariant();
    const QStringList filas = elegido.toStringList();
    // A search that is cancelled, finds nothing or is not available leaves the document's list as
    // it was.
    if (elegido.isNull() || filas.isEmpty())
        return ValorActual;
    const bool clasica = ParametrosAplicacion.BusquedaClasicaActivada;
    QStringList referencias;
    // Both search modes return a list of texts, but with different meanings. In classic mode the
    // list holds the key values of one row. Otherwise each text is a row with its keys separated
    // by bars, so "2024|15" becomes {"2024","15"}. After this step the loop sees rows of keys in
    // both cases.
    for (const QStringList &claves : clasica ? QList<QStringList>{filas} : [&] {
             QList<QStringList> porFila;
             for (const QString &fila : filas)
                 porFila << fila.split(u'|');
             return porFila;
         }()) {
        const QString referencia = ReferenciaElegida(NombreTabla, claves, clasica);
        // One unreadable reference drops the whole selection, including rows already read, so the
        // list never takes in part of what was chosen.
        if (referencia.isEmpty())
            return ValorActual; // a lookup that failed is no reference
        referencias << referencia;
    }
    const bool intracomunitario = EsDocumentoIntracomunitario(OrigenDocumento);
    if (referencias.size() == 1) {
        const QString &referencia = referencias.first();
        // The commas added on both sides make the search compare whole items: "12" is not found in
        // "112,13", but it is found in "13,12".
        if ((u',' + ValorActual + u',').contains(u',' + referencia + u','))
            return ValorActual;
        QString item = referencia;
        if (intracomunitario) {
            QString importe;
            MensajePedirTexto(QStringLiteral("Introduzca el importe a rectificar correspondiente a la factura ") +
                                  referencia,
                              importe);
            // The amount is checked before it enters the list, so a refused one leaves the list
            // unchanged and no item is stored with a bad amount.
            if (!EsNumeroValido(importe, QStringLiteral("Importe")))
                return ValorActual;
            item += u'(' + importe + u')';
        }
        // A current list that already ends in a comma would give an empty item. "12," plus "13"
        // makes "12,,13", which is reduced to "12,13".
        return ValorActual.isEmpty()
                   ? item
                   : ReemplazarRepetido(QStringLiteral(",,"), QStringLiteral(","), ValorActual + u',' + item);
    }
    if (!intracomunitario) {
        // Splitting an empty text gives one empty item, so adding "12" to an empty list joins as
        // ",12". The loop below removes that leading comma. References already in the list are not
        // added twice.
        QStringList lista = ValorActual.split(u',');
        for (const QString &referencia : referencias)
            if (!lista.contains(referencia))
                lista << referencia;
        QString resultado = lista.join(u',');
        while (resultado.startsWith(u','))
            resultado.remove(0, 1);
        if (resultado.endsWith(u','))
            resultado.chop(1);
        return resultado;
    }
    // Several invoices of an intra-community document: their amounts in the key-value editor.
    QStringList lineas, nombres;
    // The current items become "reference=amount" lines, the form the editor works on, and the
    // bare references are kept aside so that newly chosen ones can be compared without their
    // amounts.
    for (const QString &item : ItemsRectificadas(ValorActual)) {
        if (item.isEmpty())
            continue;
        const auto [referencia, importe] = ReferenciaEImporte(item);
        lineas << referencia + u'=' + importe;
        nombres << referencia;
    }
    // An invoice already in the list keeps the amount it had. A new one starts with an empty
    // amount for the user to fill in.
    for (const QString &referencia : referencias)
        if (!nombres.contains(referencia))
            lineas << referencia + u'=';
    QString editadas = lineas.join(QStringLiteral("\r\n"));
    // The editor opens again with the text last entered until the amounts are valid or the user
    // cancels, so a wrong amount does not lose the others already typed.
    for (;;) {
        if (!ModuloDatos)
            return ValorActual;
        editadas = ModuloDatos->EditarRegistroINI(editadas, editadas, QStringLiteral("Importes a rectificar"),
                                                  QStringLiteral("N.Factura;Importe"), {},
                                                  QStringLiteral("Accion=CancelacionEfectiva"));
        if (editadas.trimmed() == u"Cancelada")
            return ValorActual;
        const QStringList editadasLineas = LineasDeTexto(editadas);
        // Empty lines pass here and are left out below. The amount is everything after the first
        // "=", so a line without one has an empty amount to check.
        if (std::all_of(editadasLineas.begin(), editadasLineas.end(), [](const QString &Linea) {
                return Linea.isEmpty() || EsNumeroValido(Linea.section(u'=', 1), QStringLiteral("Importe"));
            })) {
            QStringList items;
            // The lines go back to the stored form: "12=3,50" and "13=4" become "12(3,50),13(4)".
            // If no line is left, the result is an empty list, which replaces the current one.
            for (const QString &linea : editadasLineas)
                if (!linea.isEmpty())
                    items << linea.section(u'=', 0, 0) + u'(' + linea.section(u'=', 1) + u')';
            return items.join(u',');
        }
    }
}

bool TMDContabilidad::ValidarNumeroFacturaRectificada(const QString &NombreTabla, const QString &ValorActual,
                                                      const QString &OrigenDocumento, const Decimal &ImporteTotal,
                                                      int Ejercicio, const QString &CodigoDestinatario)
{
    const QString tabla = NombreTabla.trimmed().toUpper();
    const bool intracomunitario = EsDocumentoIntracomunitario(OrigenDocumento);
    const QString ejercicioDefecto = QString::number(Ejercicio);
    // The check of one reference: the warning of its failure, empty when it passes.
    const auto Comprobar = [&](const QString &Referencia, const QString &Linea) -> QString {
        // Invoices from suppliers are matched by the supplier's account and the number as text,
        // because two suppliers can use the same number and it need not be numeric.
        if (tabla == u"FACTURAC" || tabla == u"RECIBIDA") {
            const QString sentencia = tabla == u"FACTURAC"
                                          ? QStringLiteral("SELECT NumeroFactura FROM FACTURAC WHERE CodigoProveedor "
                                                           "= ? AND NumeroFactura = ?")
                                          : QStringLiteral("SELECT NumeroFactura FROM RECIBIDA WHERE CodigoCuenta = ? "
                                                           "AND NumeroFactura = ?");
            return bd::Valor(sentencia, {CodigoDestinatario, Referencia}).isValid() ? QString()
                                                                                    : TextoNoExiste(Referencia);
        }
        if (tabla == u"EMITIDA") {
            // An issued invoice may be given as "2024/15" or as "15". The number is taken out of
            // the reference first, and the year is read further down when there is a slash.
            const bool conEjercicio = Referencia.contains(u'/');
            const auto numero =
                EnteroEstricto(intracomunitario || conEjercicio
                                   ? GetValorCampoFraRectificada(QStringLiteral("NumeroFacturaRectificada"), Referencia,
                                                                 ejercicioDefecto)
                                   : Referencia);
            if (!numero)
                return QStringLiteral("¡El Número de Factura Rectificada ") +
                       (intracomunitario || conEjercicio ? QStringLiteral("en ") : QString()) + Referencia +
                       QStringLiteral(" es incorrecto!");
            // Without a year in the reference, an issued invoice with that number in any year is
            // enough.
            if (!conEjercicio)
                return bd::Valor(QStringLiteral("SELECT NumeroDocumento FROM EMITIDA WHERE NumeroDocumento = ?"),
                                 {*numero})
                               .isValid()
                           ? QString()
                           : TextoNoExiste(Referencia);
            const auto anio =
                EnteroEstricto(GetValorCampoFraRectificada(QStringLiteral("Ejercicio"), Referencia, ejercicioDefecto));
            if (!anio)
                return QStringLiteral("¡El Ejercicio en ") + Referencia + QStringLiteral(" es incorrecto!");
            return bd::Valor(QStringLiteral("SELECT NumeroDocumento FROM EMITIDA WHERE Ejercicio = ? AND "
                                            "NumeroDocumento = ?"),
                             {*anio, *numero})
                           .isValid()
                       ? QString()
                       : TextoNoExiste(Referencia);
        }
        // A non-number of an intra-community list reads as invoice 0, which does not exist.
        const auto numero =
            EnteroEstricto(intracomunitario ? GetValorCampoFraRectificada(QStringLiteral("NumeroFacturaRectificada"),
                                                                          Referencia, ejercicioDefecto)
                                            : Referencia);
        if (!numero)
            return QStringLiteral("¡El Número de Factura Rectificada ") + Referencia +
                   QStringLiteral(" es incorrecto!");
        // With a customer given, the invoice must also belong to that customer. The number is
        // sought in its normalised form, so "007" looks for "7". The warning shows Linea, which in
        // an intra-community list includes the amount.
        if (!CodigoDestinatario.isEmpty())
            return bd::Valor(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE NumeroFactura = ? AND "
                                            "CodigoCliente = ?"),
                             {QString::number(*numero), CodigoDestinatario})
                           .isValid()
                       ? QString()
                       : QStringLiteral("¡El Número de Factura Rectificada ") + Linea +
                             QStringLiteral(" no existe para ese cliente!");
        // Without a data module the existence cannot be confirmed, so the reference counts as not
        // existing.
        return ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(NombreTabla, QString::number(*numero))
                   ? QString()
                   : TextoNoExiste(Referencia);
    };
    try {
        // Plain lists have no amounts to add up, so checking ends at the first bad reference, with
        // one warning. An empty list is still checked as one empty reference.
        if (!intracomunitario) {
            for (const QString &referencia : ValorActual.split(u','))
                if (const QString aviso = Comprobar(referencia, referencia); !aviso.isEmpty()) {
                    MensajeAviso(aviso);
                    return false;
                }
            return true;
        }
        bool valido = true;
        Decimal suma;
        // Items are split with ItemsRectificadas because amounts can contain decimal commas. The
        // first bad reference or amount ends the loop.
        for (const QString &item : ItemsRectificadas(ValorActual)) {
            const auto [referencia, importe] = ReferenciaEImporte(item);
            const QString aviso = Comprobar(referencia, referencia + u'=' + importe);
            if (!aviso.isEmpty())
                MensajeAviso(aviso);
            // An amount that is no number is refused, never counted as 0.
            const std::optional<Decimal> valor =
                aviso.isEmpty() ? NumeroValido(importe, QStringLiteral("Importe")) : std::nullopt;
            if (!valor) {
                valido = false;
                break;
            }
            suma += *valor;
        }
        // Signs are ignored on both sides, since a rectifying document may be negative: amounts of
        // 60 and 40 match a total of -100.
        if (!EsCero(suma.Abs() - ImporteTotal.Abs())) {
            MensajeAviso(
                QStringLiteral("¡La suma de los Importes a Rectificar no coincide con el Total del documento!"));
            valido = false;
        }
        return valido;
    } catch (const sql::SqlError &Error) {
        // If the database cannot answer, the list counts as not valid, so a failed query is not
        // taken for a passed check.
        MensajeAviso(Error.text());
        return false;
    }
}

void TMDContabilidad::AsignarNumeroFacturaRectificada(const QString &DesdeFecha, QString &MsgError)
{
    const QDate desde = TextoAFechaHora(DesdeFecha).ToQDate();
    // The date is checked before anything is written, because it is what limits the update. An
    // unreadable or empty one ends here with the text in MsgError and no row changed.
    if (!desde.isValid() || TextoAFechaHora(DesdeFecha).IsEmpty()) {
        MsgError =
            QStringLiteral("Error: ") + QStringLiteral("'") + DesdeFecha + QStringLiteral("' no es una fecha válida");
        return;
    }
    // A reference that is the document number of a received invoice becomes
    // that invoice's supplier number (the latest by date); others stay.
    const QString proveedor = QStringLiteral("(SELECT TOP 1 A.NumeroFactura FROM RECIBIDA AS A WHERE "
                                             "CAST(A.NumeroDocumento AS VARCHAR) = R.NumeroFacturaRectificada ORDER "
                                             "BY A.Fecha DESC)");
    try {
        // The subquery appears twice, once as the test and once as the value. Without the CASE, a
        // reference with no matching document would be overwritten with NULL. Numbers are compared
        // as text, so references that are not numeric cause no conversion error. Rows whose
        // reference is empty or NULL are not touched.
        bd::Ejecutar(QStringLiteral("UPDATE R SET R.NumeroFacturaRectificada = (CASE WHEN ") + proveedor +
                         QStringLiteral(" IS NULL THEN R.NumeroFacturaRectificada ELSE ") + proveedor +
                         QStringLiteral(" END) FROM RECIBIDA AS R WHERE R.NumeroFacturaRectificada <> '' AND "
                                        "R.Fecha >= ?"),
                     {desde});
    } catch (const sql::SqlError &Error) {
        // MsgError is written on failure alone. After a successful update it keeps what the caller
        // had in it.
        MsgError = QStringLiteral("Error: ") + Error.text();
    }
}

} // namespace qvn
