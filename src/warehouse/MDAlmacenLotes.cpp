// Automatic batch numbers: document number, document line, the production
// order's batch and the company-wide counter, joined by "/", after the
// pattern of the warehouse parameters; the batches of an article and where
// each was put.
#include "MDAlmacen.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Parameters.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>

namespace qvn {

namespace {

// Where a batch is: among its entries that still hold stock of the batch,
// the last that names a location, still holds stock there and is not older
// than the batch's last inventory in that location; else the last of them.
const QString EntradaConUbicacion = QStringLiteral(
    "SELECT TOP 1 E.Ubicacion, E.Numero FROM MOVIMTO E WHERE E.CodigoArticulo = %1 AND E.NumeroLote = %2 "
    "AND E.TipoMovimiento IN ('I','EC','EOF','EI','ET','EDF') AND E.StockLote > 0 "
    "ORDER BY CASE WHEN E.Ubicacion <> '' AND E.StockUbicacion > 0 AND NOT EXISTS (SELECT 1 FROM MOVIMTO I WHERE "
    "I.CodigoArticulo = E.CodigoArticulo AND I.NumeroLote = E.NumeroLote AND I.Ubicacion = E.Ubicacion AND "
    "I.TipoMovimiento = 'I' AND I.Fecha > E.Fecha) THEN 0 ELSE 1 END, E.Fecha DESC, E.Hora DESC, E.Numero DESC");

// Pads with zeros on the left: 37 at width 4 is "0037". Width 0 adds none, and a number longer
// than the width is kept whole.
QString Relleno(qint64 Valor, int Ancho)
{
    return QStringLiteral("%1").arg(Valor, Ancho, 10, QLatin1Char('0'));
}

} // namespace

// An empty result has several meanings: LoteAutomatico failed, batches are not controlled, or the
// pattern and the counter gave no part.
QString TMDAlmacen::AsignaNumeroLoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento, int LineaDocumento)
{
    QString lote;
    if (!EnTransaccion([&] { return LoteAutomatico(TipoMovimiento, NumeroDocumento, LineaDocumento, lote); }))
        return {};
    return lote;
}

bool TMDAlmacen::LoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento, int LineaDocumento, QString &Lote)
{
    Lote.clear();
    if (!ControlNumeroLote())
        return true;
    // For these two types NumeroDocumento is the number of the production order, and it is used as
    // such in the query on ORDEN.
    const bool produccion = TipoMovimiento == u"EOF" || TipoMovimiento == u"EDF";
    QString loteOrden;
    if (produccion) {
        try {
            loteOrden =
                bd::Valor(QStringLiteral("SELECT NumeroLote FROM ORDEN WHERE Numero = ?"), {NumeroDocumento}, *Enlace())
                    .toString()
                    .trimmed();
        } catch (const sql::SqlError &error) {
            // Leaves with an empty Lote, before the pattern and the counter are looked at. Any
            // other SQL error goes on to the caller.
            if (error.kind() == sql::SqlError::Kind::MissingObject)
                return true; // no production orders in this company
            throw;
        }
    }
    const QString patron = Parametro(QStringLiteral("PrefijoNLote"));
    int ancho = 8;
    if (patron.startsWith(QLatin1String("DOC"))) {
        // The width is the fifth character, as the 6 in "DOC:6". The size is tested first because
        // at(4) needs that character to exist. A missing digit, 0 or 9 gives 8.
        const int digito = patron.size() > 4 && patron.at(4).isDigit() ? patron.at(4).digitValue() : 0;
        ancho = digito >= 1 && digito <= 8 ? digito : 8;
    }
    // Overrides the 8 that a 0 digit has just received: "DOC:0" writes document 123 as "123",
    // without padding.
    if (patron.contains(QLatin1String("DOC:0")))
        ancho = 0;
    // Other movement types get neither document nor line, so their batch can consist of the
    // counter alone.
    const bool conDocumento = produccion || TipoMovimiento == u"EC";
    if (patron.startsWith(QLatin1String("DOC")) && conDocumento)
        Lote = Relleno(NumeroDocumento, ancho);
    if (patron.section(u'/', 1, 1) == u"LIN" && conDocumento)
        Lote += u'/' + Relleno(LineaDocumento, 4);
    // "Auto" in the order is a marker and not a batch number, so it is left out like a blank.
    if (produccion && !loteOrden.isEmpty() && loteOrden != u"Auto")
        Lote = Lote.isEmpty() ? loteOrden : Lote + u'/' + loteOrden;
    // A first look that spares the lock when no counter is kept, 0 meaning none. The value itself
    // is not used, as another workstation may have raised it since.
    if (Parametro(QStringLiteral("ContadorNLote")).toLongLong() == 0)
        return true;

    // The parameter row stays in edit, holding its lock, while the counter is
    // read afresh and raised, so two workstations never take one value.
    if (!EditarConReintento(Parametros)) {
        // Drops the parts already joined, so that a batch without its counter cannot be taken for
        // a complete one.
        Lote.clear();
        return false;
    }
    // Ends the edit on every way out, success included. Nothing is lost by cancelling, since the
    // new counter is written by the UPDATE below and not through this table.
    const auto liberar = OnScopeExit([this] { Parametros->Cancel(); });
    const std::shared_ptr<sql::Connection> enlace = Enlace();
    // The row's IdRegistro is read along with the counter, so that the UPDATE raises the very row
    // the value came from.
    std::unique_ptr<sql::Statement> fila =
        enlace->Prepare(QStringLiteral("SELECT TOP 1 IdRegistro, ContadorNLote FROM PARAALMA ORDER BY IdRegistro"),
                        {.oneStatement = true});
    fila->Execute();
    if (!fila->Next())
        return true;
    const QVariant id = fila->Value(0);
    const qint64 contador = fila->Value(1).toLongLong();
    // Closes the read before the UPDATE is sent to the database.
    fila.reset();
    if (contador == 0)
        return true;
    if (!Lote.isEmpty())
        Lote += u'/';
    Lote += Relleno(contador, 8);
    // Stores the next value to hand out; the batch has just taken the current one.
    bd::Ejecutar(QStringLiteral("UPDATE PARAALMA SET ContadorNLote = ? WHERE IdRegistro = ?"), {contador + 1, id},
                 *Enlace());
    return true;
}

// Parametros is here the text with the options and hides the member table of the same name that
// LoteAutomatico edits. The query is replaced and reopened in place, and its rows stay in MovLote
// for the caller.
void TMDAlmacen::CargarDatosMovLote(TQVNQuery *MovLote, const QString &CodigoArticulo, const QString &Parametros)
{
    const auto fecha = [&Parametros](const char *Nombre, const QDate &Defecto) {
        // A date that cannot be read gets the default, the same as one that is not given.
        const QString texto = ValorParametro(QString::fromUtf8(Nombre), Parametros);
        const QDate d = texto.isEmpty() ? QDate() : TextoAFechaHora(texto).ToQDateTime().date();
        return d.isValid() ? d : Defecto;
    };
    // A start before 1900 is 1/1/1900: every movement the ledger can hold counts.
    const QDate desde = std::max(fecha("DesdeFecha", QDate(1900, 1, 1)), QDate(1900, 1, 1));
    const QDate hasta = fecha("HastaFecha", QDate::currentDate());
    const QString desdeStock = ValorParametro(QStringLiteral("DesdeStock"), Parametros);
    const QString hastaStock = ValorParametro(QStringLiteral("HastaStock"), Parametros);
    // The limits work only as a pair; with just one of them given, both are ignored.
    const bool conLimites = !desdeStock.isEmpty() && !hastaStock.isEmpty();
    // The batch's last row up to the end of the day; a batch counts when it moved in the period.
    MovLote->Close();
    // The replace cuts EntradaConUbicacion down to its location column, because a subquery in the
    // select list may return only one. It matches the text of that constant literally, so a change
    // to its columns has to be made here too.
    MovLote->SetSQL(
        QStringLiteral("SELECT M.CodigoArticulo, M.NumeroLote, M.Fecha, M.Hora, M.Numero, M.FechaCaducidad, "
                       "M.StockLote, (") +
        EntradaConUbicacion.arg(QStringLiteral("M.CodigoArticulo"), QStringLiteral("M.NumeroLote"))
            .replace(QStringLiteral("E.Ubicacion, E.Numero"), QStringLiteral("E.Ubicacion")) +
        QStringLiteral(") AS Ubicacion, (SELECT TOP 1 C.FechaCaducidad FROM MOVIMTO C WHERE C.CodigoArticulo = "
                       "M.CodigoArticulo AND C.NumeroLote = M.NumeroLote AND C.FechaCaducidad > :FechaVacia ORDER BY "
                       "C.Fecha DESC, C.Hora DESC, C.Numero DESC) AS FechaCaducidadReal "
                       "FROM MOVIMTO M WHERE M.CodigoArticulo = :Articulo AND M.NumeroLote <> '' "
                       "AND M.Numero = (SELECT TOP 1 U.Numero FROM MOVIMTO U WHERE U.CodigoArticulo = M.CodigoArticulo "
                       "AND U.NumeroLote = M.NumeroLote AND U.Fecha < :FinHasta ORDER BY U.Fecha DESC, U.Hora DESC, "
                       "U.Numero DESC) "
                       "AND EXISTS (SELECT 1 FROM MOVIMTO R WHERE R.CodigoArticulo = M.CodigoArticulo AND "
                       "R.NumeroLote = M.NumeroLote AND R.Fecha >= :Desde AND R.Fecha < :FinHasta) "
                       "AND M.StockLote >= :DesdeStock AND M.StockLote <= :HastaStock") +
        (conLimites ? QString() : QStringLiteral(" AND M.StockLote > 0")) + QStringLiteral(" ORDER BY M.NumeroLote"));
    const auto parametro = [MovLote](const char *Nombre, const QVariant &Valor) {
        if (TParameter *p = MovLote->Parameters().FindParam(QString::fromUtf8(Nombre)))
            p->SetValue(Valor);
    };
    parametro("Articulo", CodigoArticulo);
    parametro("FechaVacia", QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    parametro("Desde", QDateTime(desde, QTime(0, 0)));
    // The end is the start of the next day, compared with "<": with HastaFecha 31 March, a row of
    // that day at 18:00 still counts.
    parametro("FinHasta", QDateTime(hasta.addDays(1), QTime(0, 0)));
    // Without limits the range starts at 0 and the extra "> 0" in the statement leaves out used-up
    // batches. With limits that condition is absent, so 0 to 0 lists exactly the batches with no
    // stock.
    parametro("DesdeStock", conLimites ? TextoAFloat(desdeStock) : 0.0);
    parametro("HastaStock", conLimites ? TextoAFloat(hastaStock) : 999999999.0);
    // A failed open ends in a warning to the user and gives the caller no result to test.
    if (!EjecutarQuery(*MovLote, QStringLiteral("Open Silencio")))
        MensajeAviso(QStringLiteral("Error cargando datos de lotes"));
}

QString TMDAlmacen::UbicacionLote(const QString &CodigoArticulo, const QString &NumeroLote, int &NumeroMovimiento)
{
    // Set first, so that every return without a row leaves 0 and not the caller's earlier number.
    NumeroMovimiento = 0;
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return {};
    try {
        // Uses the same choice of entry as CargarDatosMovLote, with the article and the batch as
        // bound values.
        auto consulta = Enlace()->Prepare(EntradaConUbicacion.arg(QStringLiteral("?"), QStringLiteral("?")),
                                          {.oneStatement = true});
        consulta->Bind(0, CodigoArticulo);
        consulta->Bind(1, NumeroLote);
        consulta->Execute();
        if (!consulta->Next())
            return {};
        // The number may come with a blank location: when no entry qualifies by location, the
        // query falls back to the last entry with stock.
        NumeroMovimiento = consulta->Value(1).toInt();
        return consulta->Value(0).toString();
    } catch (const sql::SqlError &) {
        // An SQL error looks to the caller like a batch without a location.
        return {};
    }
}

} // namespace qvn
