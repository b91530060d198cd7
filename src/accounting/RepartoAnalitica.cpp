/*
 * Proposes how the amount of an entry line is distributed over analytic accounts or cost centres,
 * and checks the rows of such a distribution. A proposal starts from the rows defined for the
 * account in ANALITIC or, for analytic accounts, from the entry already made for the same
 * document. Admitidas then filters it through AvisoFilaReparto, which also checks a single column
 * when given its name. Table names pass through TablaReparto, so the work can be done on another
 * database. The proposals and the description lookup turn a database error into a warning and an
 * empty result.
 */
#include "RepartoAnalitica.h"

#include "ValoresContabilidad.h"

#include <accounting/MDContabilidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Redondeo.h>
#include <genew/modulo/SesionAplicacion.h>

#include <QRegularExpression>
#include <QSet>

namespace qvn {

namespace {

// A table of the distribution's database; a prefix other than "Name.dbo." names none and is left out.
QString TablaReparto(const QString &Prefijo, const char *Tabla)
{
    // A database name cannot be a query parameter and has to be joined to the SQL text, hence the
    // strict pattern. "Ventas.dbo." gives Ventas.dbo.CUENTA; an empty prefix gives plain CUENTA,
    // in the connection's own database.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_]+\\.dbo\\.$"));
    return (valido.match(Prefijo).hasMatch() ? Prefijo : QString()) + QLatin1String(Tabla);
}

Decimal RedondearReparto(const Decimal &Importe)
{
    return RedondearDecimales(SesionAplicacion.DecimalesMonedaBase, Importe);
}

// The account's defined rows: a percentage of the amount, or a fixed amount.
QList<TFilaRepartoAnalitica> RepartoDefinido(const TOrigenRepartoAnalitica &Origen)
{
    QList<TFilaRepartoAnalitica> filas;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT * FROM ") + TablaReparto(Origen.DBNameTablaSQL, "ANALITIC") +
                       QStringLiteral(" WHERE CodigoCuenta = ?"),
                   {Origen.CodigoCuenta})) {
        const Decimal porcentaje = ImporteDe(fila.value(QStringLiteral("Porcentaje")));
        // A percentage other than zero wins over ImporteFijo: 20 on an amount of 250 gives 50. The
        // fixed amount is taken as stored, without rounding.
        filas.append({fila.value(QStringLiteral("CuentaAnalitica")).toString().trimmed(),
                      EsCero(porcentaje) ? ImporteDe(fila.value(QStringLiteral("ImporteFijo")))
                                         : RedondearReparto(PorcentajeDe(Origen.ImporteOrigen, porcentaje)),
                      fila.value(QStringLiteral("Tipo")).toString().trimmed(),
                      fila.value(QStringLiteral("CuentaRefleja")).toString().trimmed()});
    }
    return filas;
}

// The rows that pass the check, each account once; the refused ones warned.
QList<TFilaRepartoAnalitica> Admitidas(const QList<TFilaRepartoAnalitica> &Filas, bool CentrosCoste,
                                       const QString &Prefijo)
{
    QList<TFilaRepartoAnalitica> admitidas;
    QSet<QString> cuentas;
    for (const TFilaRepartoAnalitica &fila : Filas) {
        // The empty column name asks for the existence checks on the whole row; Tipo is not among
        // them.
        const QString aviso = AvisoFilaReparto(fila, CentrosCoste, {}, Prefijo);
        if (!aviso.isEmpty()) {
            MensajeAviso(aviso);
            continue;
        }
        // Codes are compared without regard to case. The first row of an account stays and later
        // ones are dropped without a warning, together with their amounts.
        if (cuentas.contains(fila.CuentaAnalitica.toUpper()))
            continue;
        cuentas.insert(fila.CuentaAnalitica.toUpper());
        admitidas << fila;
    }
    return admitidas;
}

// The analytic entry made for the origin account on the line's document,
// 0 when there is none: the document's register row of the other side's
// account, then its journal line on the origin account pointing to it.
int AsientoAnaliticoDocumento(const TOrigenRepartoAnalitica &Origen, int Ejercicio, int Numero)
{
    // The side of the origin line decides which register is read first: received documents for a
    // debit, issued ones for a credit.
    const QString primera = Origen.EsDelDebe ? QStringLiteral("RECIBIDA") : QStringLiteral("EMITIDA");
    const QString segunda = Origen.EsDelDebe ? QStringLiteral("EMITIDA") : QStringLiteral("RECIBIDA");
    const auto leer = [&](const QString &Tabla) {
        return bd::Fila(QStringLiteral("SELECT NumeroAsiento, CodigoCuenta FROM ") +
                            TablaReparto(Origen.DBNameTablaSQL, Tabla.toLatin1().constData()) +
                            QStringLiteral(" WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                        {Ejercicio, Numero});
    };
    QVariantMap documento = leer(primera);
    if (documento.isEmpty())
        return 0;
    // A register row on the origin account itself is not the other side, so the same number is
    // tried in the second register. If that has no row, or one on the origin account again, there
    // is nothing to copy.
    if (documento.value(QStringLiteral("CodigoCuenta")).toString().trimmed() == Origen.CodigoCuenta) {
        const QVariantMap otro = leer(segunda);
        if (otro.isEmpty() || otro.value(QStringLiteral("CodigoCuenta")).toString().trimmed() == Origen.CodigoCuenta)
            return 0;
        documento = otro;
    }
    for (const QVariantMap &linea : bd::Filas(
             QStringLiteral("SELECT CodigoCuenta, Destino FROM ") + TablaReparto(Origen.DBNameTablaSQL, "APUNTE") +
                 QStringLiteral(" WHERE Ejercicio = ? AND NumeroAsiento = ? ORDER BY NumeroApunte"),
             {Ejercicio, documento.value(QStringLiteral("NumeroAsiento"))})) {
        const QString destino = linea.value(QStringLiteral("Destino")).toString().trimmed();
        if (linea.value(QStringLiteral("CodigoCuenta")).toString().trimmed() != Origen.CodigoCuenta ||
            !destino.startsWith(QStringLiteral("Asiento:")))
            continue;
        bool ok = false;
        // "Asiento:" is 8 characters long, so "Asiento:57" leaves 57. Text that is not a number,
        // or a 0, lets the search go on to the next line.
        const int asiento = destino.mid(8).trimmed().toInt(&ok);
        if (ok && asiento != 0)
            return asiento;
    }
    return 0;
}

} // namespace

// Looks for an earlier distribution to copy only when the type is "Documento" and the document has
// a year; otherwise, or when no analytic entry is found, the account's defined rows are proposed.
QList<TFilaRepartoAnalitica> PropuestaRepartoAnalitica(const TOrigenRepartoAnalitica &Origen)
{
    try {
        // "2024/153" gives year 2024 and number 153. Without a slash both are 0, which rules out
        // the document search below.
        const int ejercicio =
            Origen.NumeroDocumento.contains(u'/') ? TextoAEntero(Origen.NumeroDocumento.section(u'/', 0, 0)) : 0;
        const int numero =
            Origen.NumeroDocumento.contains(u'/') ? TextoAEntero(Origen.NumeroDocumento.section(u'/', 1, 1)) : 0;
        const int asiento = Origen.TipoRepartoAnalitica == u"Documento" && ejercicio != 0
                                ? AsientoAnaliticoDocumento(Origen, ejercicio, numero)
                                : 0;
        if (asiento == 0)
            return Admitidas(RepartoDefinido(Origen), false, Origen.DBNameTablaSQL);
        // The document's distribution, at the share of each of its lines.
        QList<TFilaRepartoAnalitica> copiadas;
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT CodigoCuenta, ImporteDebe, ImporteHaber FROM ") +
                           TablaReparto(Origen.DBNameTablaSQL, "APUNTE") +
                           QStringLiteral(" WHERE Ejercicio = ? AND NumeroAsiento = ? ORDER BY NumeroApunte"),
                       {ejercicio, asiento})) {
            const QString cuenta = linea.value(QStringLiteral("CodigoCuenta")).toString().trimmed();
            const Decimal debe = ImporteDe(linea.value(QStringLiteral("ImporteDebe")));
            const Decimal haber = ImporteDe(linea.value(QStringLiteral("ImporteHaber")));
            const QVariantMap definida = bd::Fila(QStringLiteral("SELECT Tipo, CuentaRefleja FROM ") +
                                                      TablaReparto(Origen.DBNameTablaSQL, "ANALITIC") +
                                                      QStringLiteral(" WHERE CodigoCuenta = ? AND CuentaAnalitica = ?"),
                                                  {Origen.CodigoCuenta, cuenta});
            // An account that is still defined keeps its Tipo and CuentaRefleja; one that is not
            // can only come in as "Directo" with no CuentaRefleja. Adding debit and credit gives
            // the line's amount whichever side it is on: 0 and 40 give 40.
            if (!definida.isEmpty())
                copiadas.append({cuenta, debe + haber, definida.value(QStringLiteral("Tipo")).toString().trimmed(),
                                 definida.value(QStringLiteral("CuentaRefleja")).toString().trimmed()});
            else if (Origen.EsDelDebe ? haber.Sign() > 0 : debe.Sign() >= 0)
                copiadas.append({cuenta, debe + haber, QStringLiteral("Directo"), QString()});
        }
        // Filtering comes before the total, so the share of a refused row is spread over the rest.
        // With lines of 50, 30 and 20, the last one refused, the total is 80 and an origin of 160
        // is split into 100 and 60.
        QList<TFilaRepartoAnalitica> filas = Admitidas(copiadas, false, Origen.DBNameTablaSQL);
        Decimal total, repartido;
        for (const TFilaRepartoAnalitica &fila : filas)
            total += fila.Importe;
        for (TFilaRepartoAnalitica &fila : filas) {
            // A distribution adding up to 0 has no share: its rows get 0 and the first the whole amount.
            fila.Importe =
                total.IsZero() ? Decimal() : RedondearReparto((fila.Importe * Origen.ImporteOrigen).Divided(total, 12));
            repartido += fila.Importe;
        }
        // Rounding can leave a remainder, which goes to the first row: 100 in three equal shares
        // at two decimals gives 33.33 each, and the first becomes 33.34.
        if (!filas.isEmpty() && repartido < Origen.ImporteOrigen)
            filas.first().Importe += Origen.ImporteOrigen - repartido;
        return filas;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

// Proposes the defined rows over cost centres and puts on the first one what the definitions leave
// unassigned: 100 with rows of 60 and 30 makes the first 70. No earlier document is looked up
// here.
QList<TFilaRepartoAnalitica> PropuestaRepartoCentrosCoste(const TOrigenRepartoAnalitica &Origen)
{
    try {
        const QList<TFilaRepartoAnalitica> definidas = RepartoDefinido(Origen);
        Decimal asignado;
        // The sum is taken over the defined rows before the check, so the amount of a refused row
        // counts as assigned and is not moved to the first.
        for (const TFilaRepartoAnalitica &fila : definidas)
            asignado += fila.Importe;
        QList<TFilaRepartoAnalitica> filas = Admitidas(definidas, true, Origen.DBNameTablaSQL);
        if (!filas.isEmpty() && !EsCero(Origen.ImporteOrigen - asignado))
            filas.first().Importe += Origen.ImporteOrigen - asignado;
        return filas;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

// Returns the reason for refusing a row, or an empty text when it passes. An empty Columna checks
// the accounts of the whole row, while a name limits the check to that column. Tipo is tested only
// when named, and for cost centres only CuentaAnalitica is looked at, against CCOSTE.
QString AvisoFilaReparto(const TFilaRepartoAnalitica &Fila, bool CentrosCoste, const QString &Columna,
                         const QString &DBNameTablaSQL)
{
    const bool todo = Columna.isEmpty();
    const auto existe = [&](const char *Tabla, const char *Clave, const QString &Codigo) {
        // The key itself is selected because, having matched the code, it cannot be NULL; a value
        // therefore means that the row exists.
        return bd::Valor(QStringLiteral("SELECT ") + QLatin1String(Clave) + QStringLiteral(" FROM ") +
                             TablaReparto(DBNameTablaSQL, Tabla) + QStringLiteral(" WHERE ") + QLatin1String(Clave) +
                             QStringLiteral(" = ?"),
                         {Codigo})
            .isValid();
    };
    try {
        if (CentrosCoste)
            return (todo || Columna == u"CuentaAnalitica") && !existe("CCOSTE", "CodigoCentro", Fila.CuentaAnalitica)
                       ? QStringLiteral("No existe el Centro de Coste")
                       : QString();
        if ((todo || Columna == u"CuentaAnalitica") && !existe("CUENTA", "Codigo", Fila.CuentaAnalitica))
            return QStringLiteral("No existe la Cuenta Analítica");
        // CuentaRefleja is optional: it is looked up only when filled in.
        if ((todo || Columna == u"CuentaRefleja") && !Fila.CuentaRefleja.isEmpty() &&
            !existe("CUENTA", "Codigo", Fila.CuentaRefleja))
            return QStringLiteral("No existe la Cuenta Refleja");
        if (Columna == u"Tipo" && Fila.Tipo != u"Directo" && Fila.Tipo != u"Inverso")
            return QStringLiteral("¡ El valor \"") + Fila.Tipo +
                   QStringLiteral("\" de la columna \"Tipo\" no es correcto !");
        return {};
    } catch (const sql::SqlError &Error) {
        // A check that cannot read refuses the row: the failure is no account found.
        return Error.text();
    }
}

// Cost centres and accounts keep their text under different column names, hence two queries. An
// unknown code gives an empty text with no warning.
QString DescripcionCuentaReparto(const QString &Codigo, bool CentrosCoste, const QString &DBNameTablaSQL)
{
    try {
        return CentrosCoste
                   ? bd::Valor(QStringLiteral("SELECT Descripcion FROM ") + TablaReparto(DBNameTablaSQL, "CCOSTE") +
                                   QStringLiteral(" WHERE CodigoCentro = ?"),
                               {Codigo})
                         .toString()
                   : bd::Valor(QStringLiteral("SELECT Titulo FROM ") + TablaReparto(DBNameTablaSQL, "CUENTA") +
                                   QStringLiteral(" WHERE Codigo = ?"),
                               {Codigo})
                         .toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn
