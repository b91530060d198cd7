// Balance regeneration, missing balance rows and counter-entries of
// TMDContabilidad, each one transaction that joins the caller's.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>

#include <QStringList>

namespace qvn {

namespace {

// "CodigoCuenta IN (?, ...)" over the codes, their values appended.
QString CodigosEn(const QString &Columna, const QStringList &Codigos, QVariantList &Valores)
{
    // The values go in after those already in the list, so the caller must have added the
    // parameters that stand earlier in the statement.
    for (const QString &codigo : Codigos)
        Valores << codigo;
    return Columna + QStringLiteral(" IN (") + QStringList(Codigos.size(), QStringLiteral("?")).join(u',') + u')';
}

} // namespace

bool TMDContabilidad::RegenerarSaldosCuentas(int Ejercicio, const QString &Cuentas)
{
    const int digitos = ParametroEntero(QStringLiteral("DigitosCuentas"));
    const bool todo = Cuentas == u"Todo";
    const QStringList listadas = todo ? QStringList() : Cuentas.split(u',', Qt::SkipEmptyParts);
    if (!todo && listadas.isEmpty())
        return true;
    // Detail accounts rebuilt from their lines, month by month of the fiscal year.
    QVariantList valoresDetalle{Ejercicio};
    // The selection is used in two statements. The year stands first in valoresDetalle because the
    // clearing UPDATE asks for it before the codes.
    const QString detalle = todo ? QStringLiteral("LEN(SALDO.CodigoCuenta) = ") + QString::number(digitos)
                                 : CodigosEn(QStringLiteral("SALDO.CodigoCuenta"), listadas, valoresDetalle);
    // Groups added up from the rebuilt detail rows: every group, or the groups above the accounts listed.
    QStringList grupos;
    // Each proper prefix of a listed code may be a group holding its amounts: 43000001 gives 4,
    // 43, 430 and so on up to 4300000. A listed code that is not of detail length is itself a
    // group and is added too.
    for (const QString &codigo : listadas) {
        for (qsizetype n = 1; n < codigo.size(); ++n)
            grupos << codigo.left(n);
        if (codigo.size() != digitos)
            grupos << codigo;
    }
    // Accounts of one branch share their upper groups, so the repeats are dropped before a
    // placeholder is made for each.
    grupos.removeDuplicates();
    QVariantList valoresGrupos{Ejercicio};
    // With no groups the condition must still be valid SQL, and an empty IN list is not, so 1 = 0
    // selects nothing.
    const QString seleccionGrupos = todo ? QStringLiteral("LEN(S.CodigoCuenta) <> ") + QString::number(digitos)
                                    : grupos.isEmpty()
                                        ? QStringLiteral("1 = 0")
                                        : CodigosEn(QStringLiteral("S.CodigoCuenta"), grupos, valoresGrupos);
    QStringList ceros, sumasMeses, asignacionesDetalle, sumasGrupo, asignacionesGrupo;
    QVariantList fechas;
    for (int m = 1; m <= 13; ++m) {
        const QString n = QString::number(m);
        ceros << QStringLiteral("SaldoD") + n + QStringLiteral(" = 0, SaldoH") + n + QStringLiteral(" = 0");
        asignacionesDetalle << QStringLiteral("SaldoD%1 = V.D%1, SaldoH%1 = V.H%1").arg(n);
        sumasGrupo << QStringLiteral("SUM(S2.SaldoD%1) AS D%1, SUM(S2.SaldoH%1) AS H%1").arg(n);
        asignacionesGrupo << QStringLiteral("SaldoD%1 = V.D%1, SaldoH%1 = V.H%1").arg(n);
        // Only months 1 to 12 have dates of their own. Each takes four parameters, the same start
        // and end for the debit and for the credit, so fechas ends with 48 values in the order of
        // the placeholders.
        if (m <= 12) {
            sumasMeses << QStringLiteral("SUM(CASE WHEN Fecha >= ? AND Fecha <= ? THEN ImporteDebe ELSE 0 END) AS D%1, "
                                         "SUM(CASE WHEN Fecha >= ? AND Fecha <= ? THEN ImporteHaber ELSE 0 END) AS H%1")
                              .arg(n);
            const QDate desde = GetFechaReal(Ejercicio, m, QStringLiteral("Desde"));
            const QDate hasta = GetFechaReal(Ejercicio, m, QStringLiteral("Hasta"));
            fechas << desde << hasta << desde << hasta;
        }
    }
    // Column 13 has no month test: it adds up whatever lines the WHERE lets through, which is the
    // year from its first to its last date.
    sumasMeses << QStringLiteral("SUM(ImporteDebe) AS D13, SUM(ImporteHaber) AS H13");
    return EnTransaccionContable([&] {
        // Clearing comes first because the next UPDATE reaches only accounts with lines in the
        // year; one whose lines have all gone would otherwise keep its old balance.
        bd::Ejecutar(QStringLiteral("UPDATE SALDO SET ") + ceros.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE Ejercicio = ? AND ") + detalle,
                     valoresDetalle);
        // Parameters follow the text of the statement: the month dates in the SELECT, the year and
        // its limits in the inner WHERE, then the year and the codes of the outer one. mid(1)
        // skips the year that valoresDetalle already carries in front.
        QVariantList valores = fechas;
        valores << Ejercicio << GetFechaInicioEjercicio(Ejercicio) << GetFechaFinEjercicio(Ejercicio) << Ejercicio;
        valores.append(valoresDetalle.mid(1));
        bd::Ejecutar(QStringLiteral("UPDATE SALDO SET ") + asignacionesDetalle.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM (SELECT CodigoCuenta, ") + sumasMeses.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM APUNTE WHERE Ejercicio = ? AND Fecha >= ? AND Fecha <= ? GROUP BY "
                                        "CodigoCuenta) V WHERE SALDO.CodigoCuenta = V.CodigoCuenta AND "
                                        "SALDO.Ejercicio = ? AND ") +
                         detalle,
                     valores);
        // This must follow the detail update, whose new figures it reads. Each group is summed
        // straight from the rows of detail length that begin with its code, so 4 does not wait for
        // 43 and no amount is counted twice through an inner group.
        bd::Ejecutar(QStringLiteral("UPDATE SALDO SET ") + asignacionesGrupo.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM (SELECT S.CodigoCuenta, ") + sumasGrupo.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM SALDO S JOIN SALDO S2 ON S.Ejercicio = S2.Ejercicio AND "
                                        "S2.CodigoCuenta LIKE S.CodigoCuenta + '%' AND LEN(S2.CodigoCuenta) = ") +
                         QString::number(digitos) + QStringLiteral(" WHERE S.Ejercicio = ? AND ") + seleccionGrupos +
                         QStringLiteral(" GROUP BY S.CodigoCuenta) V WHERE SALDO.Ejercicio = ? AND SALDO.CodigoCuenta "
                                        "= V.CodigoCuenta"),
                     [&] {
                         // The year is needed twice, before the group codes and again after them
                         // for the outer WHERE.
                         QVariantList v = valoresGrupos;
                         v << Ejercicio;
                         return v;
                     }());
        return true;
    });
}

// Gives each account of CUENTA that lacks one a row for the year in SALDO and in PRESPUES. Rows
// already there are left alone, so a second run adds nothing.
bool TMDContabilidad::CrearSaldosInexistentes(int Ejercicio)
{
    return EnTransaccionContable([&] {
        for (const char *tabla : {"SALDO", "PRESPUES"})
            bd::Ejecutar(QStringLiteral("INSERT INTO %1 (CodigoCuenta, Ejercicio) SELECT Codigo, ? FROM CUENTA WHERE "
                                        "Codigo NOT IN (SELECT CodigoCuenta FROM %1 WHERE Ejercicio = ?)")
                             .arg(QString::fromLatin1(tabla)),
                         {Ejercicio, Ejercicio});
        return true;
    });
}

// Cancels an entry by posting a copy on Fecha with the amounts negated on their own side: a line
// of 100 in the debit becomes -100 in the debit, not 100 in the credit. Returns "year/number" of
// the new entry, or a text that begins with "Error:", which is how the caller tells them apart.
QString TMDContabilidad::ContabilizarContraasiento(int Ejercicio, int NumeroAsiento, const QDate &Fecha)
{
    // Differs from the parameter Ejercicio by its first letter alone: this is the year of the new
    // entry, the parameter that of the cancelled one, and the two may not be the same.
    const int ejercicio = GetEjercicio(Fecha);
    int numero = 0;
    QString motivo;
    const bool grabado = EnTransaccionContable(
        [&] {
            // Numbered inside the write transaction: no other workstation takes it meanwhile.
            numero = ejercicio ? SiguienteAsientoDisponible(ejercicio) : 0;
            if (numero == 0) {
                motivo = QStringLiteral("no hay número de asiento libre para la fecha ") +
                         Fecha.toString(QStringLiteral("dd/MM/yyyy"));
                return false;
            }
            // The header is copied from the original, so no inserted row means that the original
            // does not exist.
            if (bd::Ejecutar(
                    QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, NumeroDiario, Tipo) SELECT "
                                   "?, ?, ?, NumeroDiario, Tipo FROM ASIENTO WHERE Ejercicio = ? AND Numero = ?"),
                    {ejercicio, numero, Fecha, Ejercicio, NumeroAsiento}) == 0) {
                motivo = QStringLiteral("no existe el asiento ") + QString::number(Ejercicio) + u'/' +
                         QString::number(NumeroAsiento);
                return false;
            }
            const QString descripcion =
                QStringLiteral("Contraasiento:") + QString::number(Ejercicio) + u'/' + QString::number(NumeroAsiento);
            const QList<QVariantMap> lineas =
                bd::Filas(QStringLiteral("SELECT NumeroApunte, CodigoCuenta, ImporteDebe, ImporteHaber, Destino FROM "
                                         "APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? ORDER BY NumeroApunte"),
                          {Ejercicio, NumeroAsiento});
            for (const QVariantMap &linea : lineas) {
                // Lines are copied one at a time because each must also move its account's
                // balance. Line numbers are kept, while the concept, the document number and the
                // description are replaced.
                bd::Ejecutar(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, "
                                            "NumeroDiario, CodigoCuenta, CodigoConcepto, Descripcion, NumeroDocumento, "
                                            "CodigoContrapartida, ImporteDebe, ImporteHaber, Destino, Destino2, "
                                            "Observaciones, Marca, ImporteOrigen, Tipo) SELECT ?, ?, NumeroApunte, ?, "
                                            "NumeroDiario, CodigoCuenta, 0, ?, '', CodigoContrapartida, -ImporteDebe, "
                                            "-ImporteHaber, Destino, Destino2, Observaciones, Marca, -ImporteOrigen, "
                                            "Tipo FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                            "NumeroApunte = ?"),
                             {ejercicio, numero, Fecha, descripcion, Ejercicio, NumeroAsiento,
                              linea.value(QStringLiteral("NumeroApunte"))});
                // The balances move by the same negated amounts as the inserted line and on its
                // date, so that they agree with what RegenerarSaldosCuentas would add up.
                if (!ActualizaSaldoCuenta(linea.value(QStringLiteral("CodigoCuenta")).toString(), Fecha,
                                          -ImporteDe(linea.value(QStringLiteral("ImporteDebe"))),
                                          -ImporteDe(linea.value(QStringLiteral("ImporteHaber"))))) {
                    motivo = QStringLiteral("no se han podido actualizar los saldos de la cuenta ") +
                             linea.value(QStringLiteral("CodigoCuenta")).toString();
                    return false;
                }
            }
            // The analytic entries that hung on the cancelled one go with it.
            if (Parametro(QStringLiteral("ContabilidadAnalitica")) == u"SI")
                for (const QVariantMap &linea : lineas) {
                    // A Destino such as "Asiento:57" names analytic entry 57, looked up in the
                    // year of the cancelled entry, not in that of the new one.
                    const QString destino = linea.value(QStringLiteral("Destino")).toString();
                    if (destino.startsWith(QStringLiteral("Asiento:")) &&
                        !BorrarAsiento(Ejercicio, TextoAEntero(destino.section(u':', 1)),
                                       QStringLiteral(" de Analítica"))) {
                        motivo = QStringLiteral("no se ha podido eliminar el asiento de analítica ") + destino;
                        return false;
                    }
                }
            return true;
        },
        &motivo);
    if (!grabado)
        return QStringLiteral("Error: No ha sido posible grabar el asiento. Mensaje: ") + motivo;
    return QString::number(ejercicio) + u'/' + QString::number(numero);
}

} // namespace qvn
