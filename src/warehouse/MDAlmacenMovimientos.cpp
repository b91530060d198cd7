// Posting a stock movement: the article registered in its warehouse, the
// batch settled (or one serial number per unit), the row written under the
// next free number and the later rows' balances regenerated.
#include "MDAlmacen.h"
#include "MDAlmacenExt.h"
#include "TiposMovimiento.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// A clash on the number is retried with the next free number this many times.
constexpr int MaxReintentosNumero = 100;

// Drops the time of day, so 5 March 14:30 is stored as 5 March 00:00; HoraDelDia keeps the other
// half. An invalid date becomes BaseDate() at midnight, which gives the column a real date instead
// of a null.
QVariant Fecha(const QDateTime &Valor)
{
    return QDateTime(Valor.isValid() ? Valor.date() : BaseDate(), QTime(0, 0));
}

// The counterpart of Fecha: 5 March 14:30 becomes BaseDate() at 14:30. With the day fixed, two
// stored hours compare by time alone. An invalid value counts as midnight.
QVariant HoraDelDia(const QDateTime &Valor)
{
    return QDateTime(BaseDate(), Valor.isValid() ? Valor.time() : QTime(0, 0));
}

// Keeps day and time together, unlike the two helpers above; used for the expiry date. A missing
// expiry is stored as BaseDate() at midnight, so a reader has to take that value as "none given".
QVariant FechaHora(const QDateTime &Valor)
{
    return Valor.isValid() ? Valor : QDateTime(BaseDate(), QTime(0, 0));
}

} // namespace

bool TMDAlmacen::InsertarMovimiento(const QString &CodigoArticulo, const QDateTime &Fecha, const QDateTime &Hora,
                                    const QString &TipoMovimiento, int CodigoCuenta, const QString &CodigoAlmacen,
                                    const Decimal &Cantidad, const Decimal &Precio, const Decimal &Importe,
                                    int NumeroDocumento, int LineaDocumento, const QString &NumeroLote,
                                    const QDateTime &FechaCaducidad, const QString &Version,
                                    const QString &Observaciones, const QString &Ubicacion, const QString &Opciones,
                                    int &NumeroMovimiento, const QString &)
{
    // The braces fill TDatosMovimiento by position, so their order is tied to that type: a field
    // moved there has to be moved here too. The unnamed last parameter is not read.
    return InsertarMovimiento({CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, CodigoAlmacen, Cantidad,
                               Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, FechaCaducidad, Version,
                               Observaciones, Ubicacion},
                              Opciones, NumeroMovimiento);
}

bool TMDAlmacen::InsertarMovimiento(const QString &CodigoArticulo, const QDateTime &Fecha, const QDateTime &Hora,
                                    const QString &TipoMovimiento, int CodigoCuenta, const QString &CodigoAlmacen,
                                    const Decimal &Cantidad, const Decimal &Precio, const Decimal &Importe,
                                    int NumeroDocumento, int LineaDocumento, const QString &NumeroLote,
                                    const QDateTime &FechaCaducidad, const QString &Version,
                                    const QString &Observaciones, const QString &Ubicacion, int &NumeroMovimiento,
                                    const QString &MensajeError)
{
    // The empty options mean that nothing here asks for SinRegeneracion, so the balances are
    // regenerated unless the article's behaviour or a postponement says otherwise.
    return InsertarMovimiento(CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, CodigoAlmacen, Cantidad,
                              Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, FechaCaducidad, Version,
                              Observaciones, Ubicacion, {}, NumeroMovimiento, MensajeError);
}

// Wraps Contabilizar in a transaction, because one posting can register a warehouse, write several
// rows and regenerate balances. True with NumeroMovimiento at 0 is a valid outcome: the posting
// was accepted but there was nothing to write.
bool TMDAlmacen::InsertarMovimiento(const TDatosMovimiento &Datos, const QString &Opciones, int &NumeroMovimiento)
{
    // An extension that implements the method replaces the whole posting, including the
    // transaction and the checks below, and is then responsible for setting NumeroMovimiento.
    if (MetodoExtImplementado(QStringLiteral("InsertarMovimiento")) && MDAlmacenExt)
        return MDAlmacenExt->InsertarMovimiento(Datos, Opciones, NumeroMovimiento);
    NumeroMovimiento = 0;
    // An empty article, or a code with "OF:" anywhere in it, has no stock to move. It returns
    // success so that a document with such a line can go on.
    if (Datos.CodigoArticulo.isEmpty() || Datos.CodigoArticulo.contains(QLatin1String("OF:")))
        return true;
    // The number goes through a local and is handed out only after EnTransaccion succeeds; a
    // failed posting leaves the caller with 0 and not with the number of a row that was given up.
    int numero = 0;
    if (!EnTransaccion([&] { return Contabilizar(Datos, Opciones, numero); }))
        return false;
    NumeroMovimiento = numero;
    return true;
}

// Datos is taken by value because the type, warehouse, batch, quantity and amount are rewritten on
// the way to the row. No transaction is opened here, and a false can come after some serial
// numbers already have their rows, so the caller has to provide one that undoes them.
bool TMDAlmacen::Contabilizar(TDatosMovimiento Datos, const QString &Opciones, int &NumeroMovimiento)
{
    NumeroMovimiento = 0;
    if (Datos.CodigoArticulo.isEmpty() || Datos.CodigoArticulo.contains(QLatin1String("OF:")))
        return true;
    // Replaced before the comparisons with EOF and EDF and before the row is written, so the tests
    // and the stored row work with the same code.
    Datos.TipoMovimiento = CodigoDeTexto(Datos.TipoMovimiento);
    // Asked before the warehouse step, so an article without movements neither prompts the user
    // nor gets registered in a warehouse.
    const QString comportamiento = ComportamientoContabilizado(Datos.CodigoArticulo);
    if (comportamiento == u"Sin Movimientos")
        return true;
    // The second argument is a field of the first, passed by reference: a code typed by the user
    // ends up in Datos and from there in the row and in the regeneration key.
    if (ControlAlmacenes() && !AlmacenAsignado(Datos, Datos.CodigoAlmacen))
        return false;

    // Serial numbers: one row per unit of a production entry. A negative
    // quantity is posted whole on one row (a unit per row would lose units).
    const bool produccion = Datos.TipoMovimiento == u"EOF" || Datos.TipoMovimiento == u"EDF";
    bool serie = false;
    // The article is queried only when batch control is on, the movement is a production entry and
    // the whole-number quantity is above zero; other postings save the query.
    if (ControlNumeroLote() && produccion && Datos.Cantidad.ToInt64() > 0)
        serie = bd::Valor(QStringLiteral("SELECT ControlNumerosSerie FROM ARTICULO WHERE Codigo = ?"),
                          {Datos.CodigoArticulo}, *Enlace())
                    .toString()
                    .trimmed() == u"SI";
    QStringList numerosSerie;
    if (serie) {
        // An empty list and an abandoned posting are different answers. With seguir false the
        // posting fails; an empty list with seguir still true turns serie off, and the whole
        // quantity is posted on one row under its batch.
        bool seguir = true;
        numerosSerie = NumerosSerie(Datos, seguir);
        if (!seguir)
            return false;
        serie = !numerosSerie.isEmpty();
    }
    if (!serie) {
        const QString lote = Datos.NumeroLote.trimmed();
        // Both words are placeholders, not batch numbers, and are replaced here before anything is
        // stored. A batch with other text, or none, goes through unchanged.
        if (lote == u"AUTOMATICO" || lote == u"MANUAL") {
            QString automatico;
            if (!LoteAutomatico(Datos.TipoMovimiento, Datos.NumeroDocumento, Datos.LineaDocumento, automatico))
                return false;
            // Assigned before the MANUAL prompt, so the variable handed to the prompt already
            // holds the automatic batch as its starting value.
            Datos.NumeroLote = automatico;
            if (lote == u"MANUAL") {
                const QString texto =
                    Datos.TipoMovimiento == u"EOF"
                        ? QStringLiteral("Introduzca el Número de Lote para la OF: ") +
                              QString::number(Datos.NumeroDocumento) + QStringLiteral(" (Artículo: ") +
                              Datos.CodigoArticulo + QStringLiteral("): ")
                    : Datos.TipoMovimiento == u"EDF"
                        ? QStringLiteral("Introduzca el Número de Lote para las piezas defectuosas de la OF: ") +
                              QString::number(Datos.NumeroDocumento) + QStringLiteral(" (Artículo: ") +
                              Datos.CodigoArticulo + QStringLiteral("): ")
                        : QStringLiteral("Introduzca el Número de Lote para el Artículo: ") + Datos.CodigoArticulo +
                              QStringLiteral(": ");
                MensajePedirTexto(texto, Datos.NumeroLote);
            }
        }
        // A list of one lets the loop below serve both cases: here it runs once, with the full
        // quantity and amount.
        numerosSerie = {Datos.NumeroLote};
    } else {
        // From here on each pass of the loop posts a single unit. The amount received is replaced
        // by the unit price: 3 units at 12.50 give three rows of quantity 1 and amount 12.50,
        // 37.50 in all.
        Datos.Cantidad = Decimal(1);
        Datos.Importe = Datos.Precio;
    }

    // A "Sin Stock" article still gets its movement rows, but no balances are kept up for it. The
    // SinRegeneracion option has the same effect for a single posting.
    const bool regenerar = comportamiento != u"Sin Stock" && !Opciones.contains(QLatin1String("SinRegeneracion"));
    for (const QString &lote : numerosSerie) {
        Datos.NumeroLote = lote;
        // The batch was set on the line above, so the postponement is requested for this serial
        // number's own combination. When AplazarRegeneracion accepts it, the row is written below
        // without its balances being recalculated now.
        const bool ahora =
            regenerar && !AplazarRegeneracion({Datos.CodigoArticulo, Datos.CodigoAlmacen, Datos.NumeroLote,
                                               Datos.Version, Datos.Ubicacion, Datos.Fecha, Datos.Hora});
        // A number other than 0 from AnexarAlFinal means the row is already in place, so both the
        // ordinary insert and the regeneration are skipped. With 0 the posting takes the ordinary
        // route below.
        int numero = ahora ? AnexarAlFinal(Datos) : 0;
        if (numero == 0) {
            numero = EscribirFila(Datos);
            if (numero == 0)
                return false;
            // Runs after the insert because it needs the row in the table and its number. A
            // failure here ends the loop with false, leaving the rows already written to the
            // surrounding transaction.
            if (ahora && !Regenerar(Datos.CodigoArticulo, Datos.CodigoAlmacen, Datos.NumeroLote, Datos.Version,
                                    Datos.Ubicacion, Datos.Fecha, Datos.Hora, numero, {}))
                return false;
        }
        // Only the first row's number is reported: three serial numbers written as 501, 502 and
        // 503 return 501.
        if (NumeroMovimiento == 0)
            NumeroMovimiento = numero;
    }
    return true;
}

QString TMDAlmacen::ComportamientoContabilizado(const QString &CodigoArticulo)
{
    // While a document is open its map remembers each article's behaviour, so many lines of one
    // article cost one lookup. A change made to the article meanwhile is not seen through this
    // map. Without a document each call asks again.
    if (!documento_)
        return Comportamiento(CodigoArticulo);
    auto leido = documento_->Comportamientos.find(CodigoArticulo);
    if (leido == documento_->Comportamientos.end())
        leido = documento_->Comportamientos.insert(CodigoArticulo, Comportamiento(CodigoArticulo));
    return *leido;
}

// The warehouse of a posting while warehouses are controlled: asked for when
// missing (an empty answer, or a silent process, ends the posting), added to
// the warehouse master and the article registered in it when new.
bool TMDAlmacen::AlmacenAsignado(const TDatosMovimiento &Datos, QString &CodigoAlmacen)
{
    if (CodigoAlmacen.trimmed().isEmpty()) {
        MensajePedirTexto(QStringLiteral("El movimiento del artículo ") + Datos.CodigoArticulo +
                              QStringLiteral(" no tiene el almacén asignado. Introduzca el código por favor: "),
                          CodigoAlmacen);
        CodigoAlmacen = CodigoAlmacen.trimmed();
        if (CodigoAlmacen.isEmpty())
            return false;
        // Only a code typed just now is checked against the master; one that came with the posting
        // skips this step. The new entry is named after its code: "A2" becomes "Almacén A2".
        if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM NALMACEN WHERE Codigo = ?"), {CodigoAlmacen}, *Enlace())
                .toInt() == 0)
            bd::Ejecutar(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES (?, ?)"),
                         {CodigoAlmacen, QStringLiteral("Almacén ") + CodigoAlmacen}, *Enlace());
    }
    if (bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM ALMACEN WHERE CodigoArticulo = ? AND CodigoAlmacen = ?"),
                  {Datos.CodigoArticulo, CodigoAlmacen}, *Enlace())
            .isNull()) {
        // A failed registration does not stop the posting: the user is told and the method still
        // returns true, so the movement is written without its ALMACEN row.
        try {
            RegistrarAlmacen(Datos.CodigoArticulo, CodigoAlmacen);
        } catch (const sql::SqlError &) {
            MensajeAviso(QStringLiteral("¡El artículo ") + Datos.CodigoArticulo +
                         QStringLiteral(" no ha sido dado de alta en el almacén en este momento!. ") +
                         QStringLiteral("Deberá darlo de alta posteriormente y regenerar los movimientos."));
        }
    }
    return true;
}

bool TMDAlmacen::AltaArticuloAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    // RegistrarAlmacen returns nothing and reports trouble by raising, so reaching the return is
    // what counts as success.
    return EnTransaccion([&] {
        RegistrarAlmacen(CodigoArticulo, CodigoAlmacen);
        return true;
    });
}

// Copies the article's stock limits into a new ALMACEN row, creating the article first if it does
// not exist. An existing ALMACEN row is left as it is, so repeating the call changes nothing, and
// later changes to the article's limits are not carried over here.
void TMDAlmacen::RegistrarAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen)
{
    const QString lectura =
        QStringLiteral("SELECT StockMinimo, StockMaximo, PuntoPedido FROM ARTICULO WHERE Codigo = ?");
    std::unique_ptr<sql::Statement> articulo = Enlace()->Prepare(lectura, {.oneStatement = true});
    articulo->Bind(0, CodigoArticulo);
    articulo->Execute();
    if (!articulo->Next()) {
        bd::Ejecutar(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                     {CodigoArticulo, QStringLiteral("Descripción auto ") + CodigoArticulo}, *Enlace());
        // The same prepared query runs again to pick up the row just inserted; its limits were not
        // given in the insert, so they are whatever the table assigns.
        articulo->Execute();
        articulo->Next();
    }
    const QVariantList valores{CodigoArticulo, CodigoAlmacen, articulo->Value(0), articulo->Value(1),
                               articulo->Value(2)};
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ALMACEN WHERE CodigoArticulo = ? AND CodigoAlmacen = ?"),
                  {CodigoArticulo, CodigoAlmacen}, *Enlace())
            .toInt() == 0)
        bd::Ejecutar(QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen, StockMinimo, StockMaximo, "
                                    "PuntoPedido) VALUES (?, ?, ?, ?, ?)"),
                     valores, *Enlace());
}

// The serial numbers of a production entry: from the order's range, skipping
// numbers the article already used, or the automatic batch followed by 0001,
// 0002...; then offered for review. Seguir false: the posting must end.
QStringList TMDAlmacen::NumerosSerie(const TDatosMovimiento &Datos, bool &Seguir)
{
    Seguir = true;
    const qint64 unidades = Datos.Cantidad.ToInt64();
    QString loteOrden;
    // An installation without the order table or column is treated as an order without a range,
    // which leads to the automatic batch below. Other database errors go on to the caller.
    try {
        loteOrden = bd::Valor(QStringLiteral("SELECT NumeroLote FROM ORDEN WHERE Numero = ?"), {Datos.NumeroDocumento},
                              *Enlace())
                        .toString()
                        .trimmed();
    } catch (const sql::SqlError &error) {
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
    }
    QStringList lista;
    // The range is split at the first dash: "0098-0120" gives "0098" and "0120". Without a dash
    // the second part is empty, and with two dashes it is not a number; both cases fail the
    // conversion and fall to the automatic batch.
    const QString primero = loteOrden.section(u'-', 0, 0);
    const QString ultimo = loteOrden.section(u'-', 1);
    bool rango = false, okUltimo = false;
    const qint64 desde = primero.toLongLong(&rango);
    const qint64 hasta = ultimo.toLongLong(&okUltimo);
    if (!loteOrden.isEmpty() && loteOrden != u"Auto" && rango && okUltimo) {
        // The width of the first number sets the zero padding, so 98 is written again as "0098". A
        // candidate that outgrows it just becomes longer: after "9999" comes "10000".
        const int ancho = int(primero.size());
        // The loop ends when there is a number for each unit, not at the end of the range: 8 units
        // on "0001-0005" with none used give 0001 to 0008. Each candidate costs one query, and any
        // earlier movement of the article with that batch rules it out.
        for (qint64 candidato = desde; lista.size() < unidades; ++candidato) {
            const QString numero = QStringLiteral("%1").arg(candidato, ancho, 10, QLatin1Char('0'));
            if (bd::Valor(QStringLiteral("SELECT TOP 1 CodigoArticulo FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                                         "NumeroLote = ?"),
                          {Datos.CodigoArticulo, numero}, *Enlace())
                    .isNull())
                lista << numero;
            // Past the range by 100 the user has to agree to go on, and is asked again at each
            // further candidate while numbers are missing. The answer starts as NO, so a prompt
            // that leaves it alone stops the search, keeping the numbers found so far.
            if (candidato >= hasta + 100 && lista.size() < unidades) {
                QString respuesta = QStringLiteral("NO");
                MensajeConfirmacion(QStringLiteral("¡Los Números de Serie que exceden a los definidos en la orden son "
                                                   "demasiados!. ¿Desea continuar?"),
                                    QStringLiteral("NO"), respuesta);
                if (respuesta != u"SI")
                    break;
            }
        }
    } else {
        QString base;
        if (!LoteAutomatico(Datos.TipoMovimiento, Datos.NumeroDocumento, Datos.LineaDocumento, base)) {
            Seguir = false;
            return {};
        }
        // Four digits after the automatic batch: with base "L25", unit 12 is "L250012". From unit
        // 10000 on the suffix takes five digits.
        for (qint64 i = 1; i <= unidades; ++i)
            lista << base + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    const auto &revisar = TModuloDatos::Ganchos().MantenimientoLista;
    // The review is an optional hook; without one the proposed numbers are used as they stand.
    if (revisar && !lista.isEmpty()) {
        const QString revisada = revisar(QStringLiteral("Titulo=Números de Lote Propuestos\r\nNumeroCampos=1\r\n"
                                                        "Opciones=NoPermitirInsercion\r\n"
                                                        "DefinicionCampos=NumeroLote,ftString,20;"),
                                         lista.join(CRLF));
        // The returned text replaces the proposal and decides how many rows are posted: 3 numbers
        // proposed and 2 kept give two rows of one unit. Only the field before the first "|"
        // counts, and blank lines are dropped. If nothing is left, Contabilizar goes back to a
        // single row.
        lista.clear();
        for (const QString &linea : revisada.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (const QString numero = linea.section(u'|', 0, 0).trimmed(); !numero.isEmpty())
                lista << numero;
    }
    return lista;
}

// Writes one row under the next free number; a clash on the number (another
// workstation took it) is retried with the next one, a bounded number of
// times. The number written; a failure raises.
int TMDAlmacen::EscribirFila(const TDatosMovimiento &Datos, const QVariantList &Cifras, int Siguiente)
{
    // The row appended last no longer ends the ledger unless the caller says so again.
    anexada_.reset();
    // The placeholders follow this column order, with Numero first and Auto fixed to 'SI'. A
    // column added here needs its placeholder and its entry in valores at the same position.
    QString columnas =
        QStringLiteral("Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, CodigoAlmacen, "
                       "Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, Version, "
                       "FechaCaducidad, Observaciones, Ubicacion, Auto");
    QString valoresSql = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SI'");
    // Cifras is either empty or exactly the six balances in the order named here. Empty leaves
    // those columns out of the insert, for a regeneration to fill in.
    if (!Cifras.isEmpty()) {
        columnas +=
            QStringLiteral(", StockArticulo, PrecioMedio, StockLote, StockUbicacion, StockVersion, StockAlmacen");
        valoresSql += QStringLiteral(", ?, ?, ?, ?, ?, ?");
    }
    std::unique_ptr<sql::Statement> insercion =
        Enlace()->Prepare(QStringLiteral("INSERT INTO MOVIMTO (") + columnas + QStringLiteral(") VALUES (") +
                              valoresSql + QStringLiteral(")"),
                          {.oneStatement = true});
    // The order is that of the columns after Numero, not that of TDatosMovimiento: here Version
    // goes before FechaCaducidad.
    const QVariantList valores = QVariantList{Datos.CodigoArticulo,
                                              Fecha(Datos.Fecha),
                                              HoraDelDia(Datos.Hora),
                                              Datos.TipoMovimiento,
                                              Datos.CodigoCuenta,
                                              Datos.CodigoAlmacen,
                                              Datos.Cantidad.ToVariant(),
                                              Datos.Precio.ToVariant(),
                                              Datos.Importe.ToVariant(),
                                              Datos.NumeroDocumento,
                                              Datos.LineaDocumento,
                                              Datos.NumeroLote,
                                              Datos.Version,
                                              FechaHora(Datos.FechaCaducidad),
                                              Datos.Observaciones,
                                              Datos.Ubicacion} +
                                 Cifras;
    // Siguiente saves the query on the first attempt only; after a clash the maximum is read
    // again. With 500 as the highest number 501 is tried, and if another workstation took it, 502.
    // An empty table gives a null maximum, read as 0, so numbering starts at 1.
    for (int intento = 1;; ++intento) {
        const int numero =
            intento == 1 && Siguiente > 0
                ? Siguiente
                : bd::Valor(QStringLiteral("SELECT MAX(Numero) FROM MOVIMTO"), {}, *Enlace()).toInt() + 1;
        insercion->Bind(0, numero);
        // Position 0 belongs to the number, hence the shift by one. The other values are the same
        // on each attempt.
        for (int i = 0; i < valores.size(); ++i)
            insercion->Bind(i + 1, valores[i]);
        try {
            insercion->Execute();
            return numero;
        } catch (const sql::SqlError &error) {
            // Only a clash on the primary key is worth another number; any other error would come
            // back with the next one too. The hundredth attempt is the last, and its error is
            // raised.
            if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= MaxReintentosNumero)
                throw;
        }
    }
}

} // namespace qvn
