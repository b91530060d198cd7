// Journal entries of TMDContabilidad: headers, lines and their balances,
// written in one transaction that joins the caller's, so that a line or a
// balance that fails leaves nothing of the entry behind.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Redondeo.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>

#include <QStringList>
#include <algorithm>

namespace qvn {

namespace {

// How many numbers past the one asked an entry header tries before it gives up.
constexpr int MaximoReintentosAsiento = 100;

} // namespace

// Returns the number under which the header was really stored, which may be higher than the one
// asked, or 0 if none was. Callers must use it for the lines. Year and entry both at zero store
// nothing.
int TMDContabilidad::AgregarAsiento(int Ejercicio, int NumeroAsiento, const QDate &FechaAsiento, int NumeroDiario,
                                    const QString &Tipo)
{
    if (Ejercicio == 0 && NumeroAsiento == 0)
        return 0;
    int numero = 0;
    const bool grabado = EnTransaccionContable([&] {
        // The limit is included, so 101 numbers are tried: asking for 50 goes from 50 to 150, the
        // same range the message below gives.
        for (int intento = 0; intento <= MaximoReintentosAsiento; ++intento) {
            try {
                // The insertion itself finds out whether the number is free. Looking it up
                // beforehand would leave a gap in which another user could take it.
                bd::Ejecutar(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, NumeroDiario, Tipo) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {Ejercicio, NumeroAsiento + intento, FechaAsiento, NumeroDiario, Tipo});
                // Set only once the insertion has succeeded, so a number that failed is never
                // returned.
                numero = NumeroAsiento + intento;
                return true;
            } catch (const sql::SqlError &Error) {
                // Only a number already taken moves on to the next one.
                if (Error.kind() != sql::SqlError::Kind::KeyViolation)
                    throw;
            }
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el asiento! Motivo: los números del ") +
                     QString::number(NumeroAsiento) + QStringLiteral(" al ") +
                     QString::number(NumeroAsiento + MaximoReintentosAsiento) + QStringLiteral(" del ejercicio ") +
                     QString::number(Ejercicio) + QStringLiteral(" ya están ocupados."));
        return false;
    });
    return grabado ? numero : 0;
}

// Stores the line and adds its amounts to the balance of the account, both or neither.
// NumeroApunte 0 asks for the next number of the entry. The result is the line number, or 0 if
// nothing was stored.
int TMDContabilidad::AgregarApunte(int Ejercicio, int NumeroAsiento, int NumeroApunte, const QDate &Fecha,
                                   int NumeroDiario, const QString &Tipo, const QString &CodigoCuenta,
                                   int CodigoConcepto, const QString &Descripcion, const QString &NumeroDocumento,
                                   const QString &CodigoContrapartida, const Decimal &ImporteDebe,
                                   const Decimal &ImporteHaber, const QString &Destino, const QString &Observaciones,
                                   const Decimal &ImporteOrigen)
{
    // A line without an amount on either side is not written and gives 0, the same result as a
    // failure. Callers that undo their work on 0 must leave such lines out beforehand.
    if ((Ejercicio == 0 && NumeroAsiento == 0) || (EsCero(ImporteDebe) && EsCero(ImporteHaber)))
        return 0;
    const int decimales = SesionAplicacion.DecimalesMonedaBase;
    // The rounded amounts go both to the line and to the balance. BorrarAsiento later takes back
    // what the line holds, so posting unrounded amounts to the balance would leave a remainder
    // there.
    const Decimal debe = RedondearDecimales(decimales, ImporteDebe);
    const Decimal haber = RedondearDecimales(decimales, ImporteHaber);
    int linea = NumeroApunte;
    const bool grabado = EnTransaccionContable([&] {
        // The first line of an entry gets 1, because ISNULL turns the missing maximum into 0.
        if (linea == 0)
            linea = bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroApunte), 0) + 1 FROM APUNTE WHERE Ejercicio = ? "
                                             "AND NumeroAsiento = ?"),
                              {Ejercicio, NumeroAsiento})
                        .toInt();
        // Destino carries two columns separated by a comma: "430,OBRA1" stores "430" in Destino
        // and "OBRA1" in Destino2. Without a comma Destino2 is empty, and anything after a second
        // comma is dropped.
        bd::Ejecutar(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, NumeroDiario, "
                                    "Tipo, NumeroDocumento, CodigoContrapartida, Descripcion, CodigoCuenta, "
                                    "CodigoConcepto, ImporteDebe, ImporteHaber, ImporteOrigen, Destino, Destino2, "
                                    "Observaciones) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {Ejercicio, NumeroAsiento, linea, Fecha, NumeroDiario, Tipo, NumeroDocumento, CodigoContrapartida,
                      Descripcion, CodigoCuenta, CodigoConcepto, debe.ToVariant(), haber.ToVariant(),
                      ImporteOrigen.ToVariant(), Destino.section(u',', 0, 0), Destino.section(u',', 1, 1),
                      Observaciones});
        // A balance that cannot be updated returns false, which undoes the line just inserted.
        return ActualizaSaldoCuenta(CodigoCuenta, Fecha, debe, haber);
    });
    // The number may already be assigned although the line was undone, hence the check.
    return grabado ? linea : 0;
}

// Deletes the lines one by one, taking each off its account balance, and the header last.
// Analitica is only a text added to the messages to tell which kind of entry failed.
bool TMDContabilidad::BorrarAsiento(int Ejercicio, int NumeroAsiento, const QString &Analitica)
{
    const QString referencia = QString::number(Ejercicio) + u'/' + QString::number(NumeroAsiento);
    return EnTransaccionContable([&] {
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT NumeroApunte, Fecha, CodigoCuenta, ImporteDebe, ImporteHaber FROM APUNTE "
                                      "WHERE Ejercicio = ? AND NumeroAsiento = ? ORDER BY NumeroApunte"),
                       {Ejercicio, NumeroAsiento})) {
            // The amounts, date and account come from the query above, as they can no longer be
            // read once the line is deleted.
            const int numero = linea.value(QStringLiteral("NumeroApunte")).toInt();
            try {
                bd::Ejecutar(QStringLiteral("DELETE FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                            "NumeroApunte = ?"),
                             {Ejercicio, NumeroAsiento, numero});
            } catch (const sql::SqlError &) {
                MensajeAviso(QStringLiteral("¡No se ha podido eliminar el Apunte") + Analitica + QStringLiteral(": ") +
                             referencia + u'/' + QString::number(numero) + u'!');
                // Thrown again after naming the line, so that neither the balance nor the
                // remaining lines are touched after a failed deletion.
                throw;
            }
            // Posts the same account and date with the signs changed: a line that added 100 to the
            // debit now adds -100.
            if (!ActualizaSaldoCuenta(linea.value(QStringLiteral("CodigoCuenta")).toString(),
                                      linea.value(QStringLiteral("Fecha")).toDateTime().date(),
                                      -ImporteDe(linea.value(QStringLiteral("ImporteDebe"))),
                                      -ImporteDe(linea.value(QStringLiteral("ImporteHaber")))))
                return false;
        }
        try {
            // Without a header to delete the result is false, and the lines deleted above come
            // back with their balances.
            return bd::Ejecutar(QStringLiteral("DELETE FROM ASIENTO WHERE Ejercicio = ? AND Numero = ?"),
                                {Ejercicio, NumeroAsiento}) > 0;
        } catch (const sql::SqlError &) {
            MensajeAviso(QStringLiteral("¡No se ha podido eliminar el Asiento") + Analitica + QStringLiteral(": ") +
                         referencia + u'!');
            throw;
        }
    });
}

bool TMDContabilidad::EliminarAsiento(int Ejercicio, int NumeroAsiento)
{
    return BorrarAsiento(Ejercicio, NumeroAsiento, {});
}

// Follows the link that ActualizarContabilidadAnalitica left in the origin line, so it has to be
// called before that line is deleted. True also covers the cases with nothing to remove: another
// analytic model, no such line, or a Destino that is not a link.
bool TMDContabilidad::EliminarAsientoAnaliticaAsociado(int Ejercicio, int NumeroAsiento, int NumeroApunte)
{
    if (Parametro(QStringLiteral("ContabilidadAnalitica")) != u"SI")
        return true;
    QString destino;
    try {
        destino = bd::Valor(QStringLiteral("SELECT Destino FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                           "NumeroApunte = ?"),
                            {Ejercicio, NumeroAsiento, NumeroApunte})
                      .toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
    if (!destino.startsWith(QStringLiteral("Asiento:")))
        return true;
    // "Asiento:57" gives 57. The year is the origin's because the analytic entry is created in the
    // same one. If that entry is already gone, BorrarAsiento returns false.
    return BorrarAsiento(Ejercicio, TextoAEntero(destino.section(u':', 1)), QStringLiteral(" de Analítica"));
}

bool TMDContabilidad::EsCeroContable(const Decimal &Valor)
{
    // The limit is included and the sign ignored: 0.005 and -0.005 count as zero, 0.006 does not.
    // It is fixed and does not follow the decimals of the base currency.
    return Valor.Abs() <= Decimal::FromString(u"0.005");
}

// DescuadreDebe is debit minus credit, positive when the debit is larger: 100 against 90 gives
// false and 10. It stays at zero when the entry balances within the tolerance, as with 100 against
// 99.996. False with a zero difference means that the lines could not be read.
bool TMDContabilidad::CuadreAsientoOK(int Ejercicio, int NumeroAsiento, Decimal &DescuadreDebe)
{
    DescuadreDebe = Decimal();
    if (Ejercicio == 0 && NumeroAsiento == 0)
        return true;
    try {
        const QVariantMap sumas = bd::Fila(QStringLiteral("SELECT SUM(ImporteDebe) AS D, SUM(ImporteHaber) AS H FROM "
                                                          "APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ?"),
                                           {Ejercicio, NumeroAsiento});
        const Decimal diferencia =
            ImporteDe(sumas.value(QStringLiteral("D"))) - ImporteDe(sumas.value(QStringLiteral("H")));
        if (EsCeroContable(diferencia))
            return true;
        DescuadreDebe = diferencia;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    return false;
}

bool TMDContabilidad::CuadreAsientoOK(int Ejercicio, int NumeroAsiento)
{
    Decimal descuadre;
    return CuadreAsientoOK(Ejercicio, NumeroAsiento, descuadre);
}

// Gathers the account titles of the lines whose concept has the function asked for, without
// repeats and in alphabetical order, in one text of at most Caracteres characters.
QString TMDContabilidad::GetDescripcionOperacion(const QString &Ejercicio, const QString &NumeroAsiento,
                                                 const QString &Tipo, int Caracteres)
{
    // A company without accounting has none of its tables: no operation to describe.
    for (const char *tabla : {"APUNTE", "CONCEPTO", "CUENTA"})
        if (!ExisteTabla(QString::fromLatin1(tabla)))
            return {};
    TQVNQuery consulta;
    consulta.SetDatabaseName(AliasDatabase);
    consulta.SetSQL(QStringLiteral("SELECT APUNTE.*, CUENTA.Titulo AS TituloCuenta   FROM APUNTE   INNER JOIN CONCEPTO "
                                   "ON APUNTE.CodigoConcepto = CONCEPTO.Codigo   INNER JOIN CUENTA ON "
                                   "APUNTE.CodigoCuenta = CUENTA.Codigo   WHERE APUNTE.Ejercicio = :Ejercicio    AND "
                                   "NumeroAsiento = :NumeroAsiento    AND CONCEPTO.Funcion = :Tipo"));
    // The keys arrive as text; one that is not a number becomes 0 instead of raising an error.
    consulta.Parameters().ParamByName(QStringLiteral("Ejercicio"))->SetValue(Ejercicio.toLongLong());
    consulta.Parameters().ParamByName(QStringLiteral("NumeroAsiento"))->SetValue(NumeroAsiento.toLongLong());
    consulta.Parameters().ParamByName(QStringLiteral("Tipo"))->SetValue(Tipo);
    // A query that fails gives the same empty text as an entry without matching lines.
    if (!EjecutarQuery(consulta, QStringLiteral("Open")))
        return {};
    QStringList titulos;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const QString titulo = consulta.FieldByName(QStringLiteral("TituloCuenta"))->AsString();
        // Repeats are compared without regard to case, so of "Bancos" and "BANCOS" only the first
        // one read stays.
        if (!titulo.isEmpty() && !titulos.contains(titulo, Qt::CaseInsensitive))
            titulos << titulo;
    }
    // The query sets no order, so the titles are sorted here to keep the order of the rows from
    // showing in the text.
    std::sort(titulos.begin(), titulos.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Cut after joining, so the last title may be left incomplete: "Bancos, Clientes" with 10
    // characters gives "Bancos, Cl".
    return titulos.join(QStringLiteral(", ")).left(Caracteres);
}

} // namespace qvn
