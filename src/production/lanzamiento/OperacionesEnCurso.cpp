/*
 * Builds the grid of an article's open operations from one query and records inventory corrections
 * in PARTE. Loading walks the same rows twice: the first pass settles the titles and the number of
 * columns, the second adds each operation's figures into lines held in a map. Each map key joins
 * the order number and a line label, so the map's own sorting gives the final layout. A correction
 * changes no loaded line; it inserts a counted report, which the next load adds into its sums.
 */
#include "OperacionesEnCurso.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <platform/os/Clock.h>
#include <production/FuncionesProduccion.h>
#include <warehouse/MDAlmacen.h>

#include <QMap>

namespace qvn {

namespace {

// The two-digit prefixes fix the order of the lines within an order, because the label is the tail
// of the map key. The loading code picks labels by index, so entries must keep their positions.
const char *const Etiquetas[] = {"00-",
                                 "01-Descripcion",
                                 "02-Cantidad Prevista",
                                 "03-Cantidad Real",
                                 "04-Defectuosas",
                                 "05-Recuperables",
                                 "06-Cantidad en Proveedor",
                                 "07-Inventario"};

// A value with no decimal reading counts as zero, as with a sum over an operation that has no
// reports.
Decimal CifraOperacion(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// What is at the subcontractor for an operation, in the operation's units.
Decimal EnProveedor(int Orden, int Secuencia, const Decimal &Factor)
{
    // The pending quantity is looked up by the text OF:order/sequence, for example OF:123/20.
    // Without a warehouse module it is zero.
    const Decimal q =
        MDAlmacen ? MDAlmacen->CantidadPteRecibir(QStringLiteral("OF:%1/%2").arg(Orden).arg(Secuencia)) : Decimal();
    // A zero or negative factor leaves the quantity unconverted, which also avoids dividing by
    // zero.
    return Factor.Sign() > 0 ? produccion::Cociente(q, Factor) : q;
}

QString Cabecera(const QVariantMap &Fila)
{
    const auto texto = [&Fila](const char *Campo) {
        return Fila.value(QString::fromLatin1(Campo)).toString().trimmed();
    };
    const auto fecha = [&Fila](const char *Campo) {
        const QDateTime f = Fila.value(QString::fromLatin1(Campo)).toDateTime();
        return f.isValid() ? f.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    QString d = QStringLiteral("OF: ") + texto("NumeroOrden") + QStringLiteral(" del ") + fecha("Fecha") +
                QStringLiteral(" - ") + texto("DescripcionOrden");
    if (!fecha("FechaEntrega").isEmpty())
        d += QStringLiteral(", F.Entrega: ") + fecha("FechaEntrega");
    if (!texto("NumeroPedido").isEmpty())
        d += QStringLiteral(", Pedido N.: ") + texto("NumeroPedido");
    // A customer code of 0 means no customer, so it is left out like an empty one.
    if (!texto("CodigoCliente").isEmpty() && texto("CodigoCliente") != u"0")
        d += QStringLiteral(", Cliente: ") + texto("CodigoCliente") + QStringLiteral(" - ") + texto("NombreCliente");
    return d;
}

} // namespace

TOperacionesEnCurso CargarOperacionesEnCurso(const QString &CodigoArticulo)
{
    TOperacionesEnCurso r;
    // The sort by order number matters: both passes detect a new order by comparing with the
    // previous row. OperacionSgte is the nearest later sequence of the same component in the same
    // order, and is null on the last one. The quantity sums take only reports with PiezasContables
    // 'SI', while the progress grade takes the highest of all reports.
    const QList<QVariantMap> filas = bd::Filas(
        QStringLiteral(
            "SELECT O.NumeroOrden, O.NumeroSecuencia, O.Cantidad, O.FactorConversionCompra, CASE WHEN "
            "ISNULL(O.Descripcion, '') <> '' THEN O.Descripcion ELSE (SELECT P.Descripcion FROM PROCESO P WHERE "
            "P.Codigo = O.CodigoProceso) END AS Descripcion, (SELECT ISNULL(MAX(GradoAvance), '0') FROM PARTE PA "
            "WHERE PA.NumeroOrden = O.NumeroOrden AND PA.NumeroSecuencia = O.NumeroSecuencia) AS GradoAvance, (SELECT "
            "SUM(CantidadTerminada) FROM PARTE PA WHERE PA.NumeroOrden = O.NumeroOrden AND PA.NumeroSecuencia = "
            "O.NumeroSecuencia AND PA.PiezasContables = 'SI') AS CantidadTerminada, (SELECT SUM(CantidadDefectuosas) "
            "FROM PARTE PA WHERE PA.NumeroOrden = O.NumeroOrden AND PA.NumeroSecuencia = O.NumeroSecuencia AND "
            "PA.PiezasContables = 'SI') AS CantidadDefectuosas, (SELECT SUM(CantidadRecuperable) FROM PARTE PA WHERE "
            "PA.NumeroOrden = O.NumeroOrden AND PA.NumeroSecuencia = O.NumeroSecuencia AND PA.PiezasContables = "
            "'SI') AS CantidadRecuperable, R.Fecha, R.Descripcion AS DescripcionOrden, R.FechaEntrega, "
            "R.NumeroPedido, R.CodigoCliente, ISNULL(C.Nombre, '') AS NombreCliente, (SELECT MIN(S.NumeroSecuencia) "
            "FROM OORDEN S WHERE S.NumeroOrden = O.NumeroOrden AND S.CodigoComponente = O.CodigoComponente AND "
            "S.NumeroSecuencia > O.NumeroSecuencia) AS OperacionSgte FROM OORDEN O JOIN ORDEN R ON R.Numero = "
            "O.NumeroOrden LEFT JOIN CLIENTE C ON C.Codigo = R.CodigoCliente WHERE O.CodigoComponente = ? AND "
            "O.SituacionOrden = 'Abierta' ORDER BY O.NumeroOrden, O.NumeroSecuencia"),
        {CodigoArticulo}, bd::SiHayTabla());
    // Column titles: each order rewrites those of its own first operations.
    int anterior = -1, k = 0;
    for (const QVariantMap &f : filas) {
        const int orden = f.value(QStringLiteral("NumeroOrden")).toInt();
        k = orden != anterior ? 0 : k;
        anterior = orden;
        if (k >= TOperacionesEnCurso::MaximoColumnas)
            continue;
        const QString titulo = f.value(QStringLiteral("NumeroSecuencia")).toString() + QStringLiteral(" - ") +
                               f.value(QStringLiteral("Descripcion")).toString().trimmed();
        if (k < r.Titulos.size())
            r.Titulos[k] = titulo;
        else
            r.Titulos << titulo;
        ++k;
    }
    // The longest order sets the width, up to the maximum. With orders of three and then two
    // operations there are three columns, the first two titled by the second order.
    const int columnas = int(r.Titulos.size());
    QMap<QString, TLineaOperacionesEnCurso> lineas;
    // Finds or creates the line, adds the value to its column and overwrites the grade there. A
    // new line gets every column at once, so any Columna below columnas is a valid index.
    const auto acumular = [&](int Orden, const char *Etiqueta, int Columna, const Decimal &Valor, const QString &Grado,
                              const QString &Descripcion) {
        // Zero padding makes text order match numeric order: order 123 gives 00000123 followed by
        // the label, ahead of 00001000.
        const QString clave = QStringLiteral("%1").arg(Orden, 8, 10, QLatin1Char('0')) + QLatin1String(Etiqueta);
        auto l = lineas.find(clave);
        if (l == lineas.end()) {
            TLineaOperacionesEnCurso nueva;
            nueva.Clave = clave;
            nueva.NumeroOrden = Orden;
            nueva.Descripcion = Descripcion.isEmpty() ? QStringLiteral("     ") + QLatin1String(Etiqueta) : Descripcion;
            for (int c = 0; c < columnas; ++c) {
                nueva.Valores << Decimal();
                nueva.Grados << QString();
            }
            l = lineas.insert(clave, nueva);
        }
        l->Valores[Columna] = l->Valores[Columna] + Valor;
        l->Grados[Columna] = Grado;
    };
    // Without this reset, a lone order would equal the number left by the first pass and get
    // neither its header lines nor a restarted k.
    anterior = -1;
    for (const QVariantMap &f : filas) {
        const int orden = f.value(QStringLiteral("NumeroOrden")).toInt();
        const QString grado = f.value(QStringLiteral("GradoAvance")).toString().trimmed();
        if (orden != anterior) {
            k = 0;
            acumular(orden, Etiquetas[0], 0, Decimal(), grado, {});
            acumular(orden, Etiquetas[1], 0, Decimal(), grado, Cabecera(f));
        }
        anterior = orden;
        if (k >= TOperacionesEnCurso::MaximoColumnas)
            continue;
        const Decimal terminada = CifraOperacion(f.value(QStringLiteral("CantidadTerminada")));
        const std::pair<const char *, Decimal> valores[] = {
            {Etiquetas[2], CifraOperacion(f.value(QStringLiteral("Cantidad")))},
            {Etiquetas[3], terminada},
            {Etiquetas[4], CifraOperacion(f.value(QStringLiteral("CantidadDefectuosas")))},
            {Etiquetas[5], CifraOperacion(f.value(QStringLiteral("CantidadRecuperable")))}};
        // A zero creates no line, so the defective line, for instance, appears only if some
        // operation of the order has defects.
        for (const auto &[etiqueta, valor] : valores)
            if (!valor.IsZero())
                acumular(orden, etiqueta, k, valor, grado, {});
        const int secuencia = f.value(QStringLiteral("NumeroSecuencia")).toInt();
        acumular(orden, Etiquetas[6], k,
                 EnProveedor(orden, secuencia, CifraOperacion(f.value(QStringLiteral("FactorConversionCompra")))),
                 grado, {});
        if (const int siguiente = f.value(QStringLiteral("OperacionSgte")).toInt(); siguiente != 0) {
            const QVariantMap s =
                bd::Fila(QStringLiteral("SELECT SUM(CantidadTerminada) AS T, SUM(CantidadDefectuosas) "
                                        "AS D FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ? "
                                        "AND PiezasContables = 'SI'"),
                         {orden, siguiente});
            // What this operation finished less what the next one has finished, has at the
            // subcontractor or has spoiled. With 100 finished here and 60, 5 and 3 there, 32 are
            // waiting; a negative result is shown as zero.
            const Decimal w = terminada - CifraOperacion(s.value(QStringLiteral("T"))) -
                              EnProveedor(orden, siguiente, Decimal()) - CifraOperacion(s.value(QStringLiteral("D")));
            acumular(orden, Etiquetas[7], k, w.Sign() > 0 ? w : Decimal(), grado, {});
        }
        ++k;
    }
    r.Lineas = lineas.values();
    return r;
}

bool CorregirInventarioOperacion(int NumeroOrden, int Secuencia, const Decimal &Actual, const QString &Nueva,
                                 const QString &Grado)
{
    std::optional<Decimal> nueva;
    try {
        nueva = TextoADecimal(Nueva);
    } catch (const std::exception &) {
        return false; // not a number: no correction
    }
    // Text that yields no value is refused just like text that throws.
    if (!nueva)
        return false;
    const Decimal diferencia = *nueva - Actual;
    // An unchanged figure succeeds without inserting a report.
    if (diferencia.IsZero())
        return true;
    // The clock is read once so that date and time belong to the same instant, even around
    // midnight.
    const QDateTime ahora = Clock::Now();
    // The difference may be negative: from 30 to 25 inserts -5 finished. 'SI' is what makes the
    // loading query count it. Fecha carries the day at midnight and Hora the time on 30/12/1899,
    // the zero day of OLE dates.
    bd::Ejecutar(
        QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroOrden, NumeroSecuencia, "
                       "CantidadTerminada, GradoAvance, PiezasContables) VALUES (9999, ?, ?, ?, ?, ?, ?, 'SI')"),
        {QDateTime(ahora.date(), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), ahora.time()), NumeroOrden, Secuencia,
         diferencia.ToVariant(), Grado});
    return true;
}

} // namespace qvn
