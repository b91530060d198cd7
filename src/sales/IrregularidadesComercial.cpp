/*
 * Runs consistency checks on offers, orders, delivery notes and stock movements, and repairs what
 * they find when asked to. Comprobar picks the search for a check; the search fills a result and a
 * list of item texts and, with correction on, goes on to repair the items, one transaction per
 * item, gathering the reasons of those that failed. Result, items and reasons then go together
 * into one report section. Modules must install their hooks in the shared set before a checker is
 * built, because the checker works on its own copy. The start date limits the searches, except the
 * one for delivery notes without header.
 */
#include <sales/IrregularidadesComercial.h>

#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <QSet>

namespace qvn {

namespace {

// Builds the four report texts by position: title, text when nothing is found, heading of the
// found items, text after a correction. An empty last text belongs to the checks that only report.
TTextosComprobacion Textos(const char *Titulo, const char *TextoVacio, const char *Cabecera, const char *Exito)
{
    // The literals hold accented letters, so they are decoded as UTF-8 explicitly.
    return {QString::fromUtf8(Titulo), QString::fromUtf8(TextoVacio), QString::fromUtf8(Cabecera),
            QString::fromUtf8(Exito)};
}

// The time of the day on the empty date: a rebuilt delivery note's time.
QDateTime HoraFechaVacia()
{
    // A QDateTime needs a day to be valid, so the time is hung on a fixed one; only the time part
    // means anything to a reader of the column.
    return QDateTime(QDate(1899, 12, 30), Clock::Now().time());
}

// 10:00 of the database's earliest date: the time of a line whose header has none.
QDateTime HoraMinima()
{
    return QDateTime(QDate(1753, 1, 1), QTime(10, 0));
}

// True when a line's movement number points to no movement: NULL, blank or 0. A text that is not a
// number counts too, since toLongLong gives 0 for it.
bool SinMovimientoPropio(const QVariant &Numero)
{
    return Numero.isNull() || Numero.toString().trimmed().isEmpty() || Numero.toLongLong() == 0;
}

} // namespace

// Returns the one shared set by reference, so that modules can write their hooks into it. A
// checker copies the set when it is constructed, so a hook installed later does not reach checkers
// that already exist.
TGanchosComercial &GanchosComercial()
{
    static TGanchosComercial Ganchos;
    return Ganchos;
}

// Gives the check box name, caption, status text and report texts of a check. The reference stays
// valid for the whole run, as the table is static.
const TDescripcionComprobacion &DescripcionComprobacion(TComprobacionComercial Comprobacion)
{
    // The rows are found by the enum's numeric value, so they must stand in exactly the order of
    // TComprobacionComercial. A new check needs its enum value, its row at the same position and a
    // higher NumeroComprobacionesComercial; with the constant raised but no row added, the last
    // entry would be silently blank.
    static const TDescripcionComprobacion Descripciones[NumeroComprobacionesComercial] = {
        {QStringLiteral("cbBuscarOfertasSinCabecera"), QStringLiteral("Buscar Ofertas Sin Cabecera"),
         QStringLiteral("Buscando Ofertas Sin Cabecera..."),
         Textos("<b>Informe de Ofertas Sin Cabecera:</b>", "No hay ofertas sin cabecera.",
                "Las siguientes ofertas no tienen cabecera: ", "Todas las ofertas sin cabecera han sido corregidas.")},
        {QStringLiteral("cbBuscarOfertasSinLineas"), QStringLiteral("Buscar Ofertas Sin Líneas"),
         QStringLiteral("Buscando Ofertas Sin Líneas..."),
         Textos("<b>Informe de Ofertas Sin Líneas:</b>", "No hay ofertas sin líneas.",
                "Las siguientes ofertas no tienen líneas: ",
                "Todas las ofertas sin líneas han sido corregidas (eliminadas).")},
        {QStringLiteral("cbBuscarPedidosSinCabecera"), QStringLiteral("Buscar Pedidos Sin Cabecera"),
         QStringLiteral("Buscando Pedidos Sin Cabecera..."),
         Textos("<b>Informe de Pedidos Sin Cabecera:</b>", "No hay pedidos sin cabecera.",
                "Los siguientes pedidos no tienen cabecera: ", "Todos los pedidos sin cabecera han sido corregidos.")},
        {QStringLiteral("cbBuscarPedidosSinLineas"), QStringLiteral("Buscar Pedidos Sin Líneas"),
         QStringLiteral("Buscando Pedidos Sin Líneas..."),
         Textos("<b>Informe de Pedidos Sin Líneas:</b>", "No hay pedidos sin líneas.",
                "Los siguientes pedidos no tienen líneas: ",
                "Todos los pedidos sin líneas han sido corregidos (eliminados).")},
        {QStringLiteral("cbBuscarAlbaranesSinCabecera"), QStringLiteral("Buscar Albaranes Sin Cabecera"),
         QStringLiteral("Buscando Albaranes Sin Cabecera..."),
         Textos(
             "<b>Informe de Albaranes Sin Cabecera:</b>", "No hay albaranes sin cabecera.",
             "Los siguientes albaranes no tienen cabecera: ", "Todos los albaranes sin cabecera han sido corregidos.")},
        {QStringLiteral("cbBuscarAlbaranesSinLineas"), QStringLiteral("Buscar Albaranes Sin Líneas"),
         QStringLiteral("Buscando Albaranes Sin Líneas..."),
         Textos("<b>Informe de Albaranes Sin Líneas:</b>", "No hay albaranes sin líneas.",
                "Los siguientes albaranes no tienen líneas: ",
                "Todos los albaranes sin líneas han sido corregidos (eliminados).")},
        {QStringLiteral("cbBuscarMovimientosInconexos"), QStringLiteral("Buscar Movimientos Inconexos (solo informe)"),
         QStringLiteral("Buscando Movimientos Inconexos..."),
         Textos("<b>Informe de Movimientos Inconexos:</b>", "No hay movimientos inconexos.",
                "Los siguientes movimientos están asociados a documentos inexistentes: ", "")},
        {QStringLiteral("cbBuscarFacturasSinAlbaranesAsociados"),
         QStringLiteral("Buscar Facturas Sin Albaranes Asociados"),
         QStringLiteral("Buscando Facturas Sin Albaranes Asociados..."),
         Textos("<b>Informe de Facturas Sin Albaranes Asociados:</b>", "No hay facturas sin albaranes asociados.",
                "Las siguientes facturas no tienen albaranes asociados: ", "")},
        {QStringLiteral("cbBuscarLineasAlbaranSinMovimiento"),
         QStringLiteral("Buscar Líneas de Albarán Sin Movimiento"),
         QStringLiteral("Buscando Líneas de Albarán Sin Movimiento..."),
         Textos("<b>Informe de Líneas de Albarán Sin Movimiento:</b>", "No hay líneas de albarán sin movimiento.",
                "Las siguientes líneas de albarán no tienen movimiento asociado (o es incorrecto): ",
                "Todas las líneas de albarán sin movimiento han sido corregidas.")},
        {QStringLiteral("cbBuscarMovimientosDuplicadosLineasAlbaran"),
         QStringLiteral("Buscar Movimientos Duplicados de Líneas de Albarán"),
         QStringLiteral("Buscando Movimientos Duplicados de Lineas de Albarán..."),
         Textos("<b>Informe de Movimientos Duplicados de Lineas de Albarán:</b>",
                "No hay movimientos duplicados de líneas de albarán.",
                "Las siguientes líneas de albarán tienen movimientos duplicados: ",
                "Todos los movimientos duplicados de líneas de albarán han sido corregidos.")},
    };
    return Descripciones[static_cast<int>(Comprobacion)];
}

// A document kind: header and line tables, the number column, the date
// columns the searches look at, and what a rebuilt header takes.
struct TIrregularidadesComercial::TCabecera
{
    // The table and column names go straight into the SQL text, so they must be fixed names from
    // code and not user input.
    QString Cabecera;
    QString Lineas;
    // The number column has the same name in the header and line tables; the queries use this one
    // name for both sides of their joins.
    QString Numero;
    QString FechaLineas;   // lines' date of the search without header (empty: none)
    QString FechaCabecera; // header's date of the search without lines
    QString Prefijo;       // "Oferta N. "
    QStringList Fechas;    // date columns copied from the earliest line (empty: today and the time)
    // Points to a member of TGanchosComercial, not to a function: it says which hook sets the
    // state of a rebuilt header, and is resolved against the checker's own Ganchos. Null when the
    // document kind has no such hook.
    std::function<QString(const QVariant &)> TGanchosComercial::*Estado;
};

// Desde is the lower limit, inclusive, of the dates searched; Corregir decides whether the
// searches go on to repair. Both hold for the checker's lifetime.
TIrregularidadesComercial::TIrregularidadesComercial(std::shared_ptr<sql::Connection> Conexion, const QDateTime &Desde,
                                                     bool Corregir)
    : TSentenciasIrregularidades(std::move(Conexion)),
      CamposComunes([](const QString &T1, const QString &T2, const QString &Excluidos) {
          // ModuloDatos is looked at when the function is called, not when the checker is built.
          // Without a data module the list is empty, and a rebuilt header then gets only its fixed
          // columns.
          return ModuloDatos ? ModuloDatos->GetCommonFields(T1, T2, Excluidos) : QString();
      }),
      desde_(Desde), corregir_(Corregir)
{}

// MostrarEstado is optional; without it the progress texts are dropped and the checks run the
// same.
void TIrregularidadesComercial::Estado(const QString &Texto)
{
    if (MostrarEstado)
        MostrarEstado(Texto);
}

// Runs one check from start to end: shows its status text, searches, repairs if wanted, and
// returns the section text. Searches hand back their failure reasons as one text, which is empty
// when nothing failed or nothing was to be corrected.
QString TIrregularidadesComercial::Comprobar(TComprobacionComercial Comprobacion)
{
    static const TCabecera Ofertas{QStringLiteral("OFERTA"),
                                   QStringLiteral("LOFERTA"),
                                   QStringLiteral("NumeroOferta"),
                                   QStringLiteral("FechaOferta"),
                                   QStringLiteral("FechaOferta"),
                                   QStringLiteral("Oferta N. "),
                                   {QStringLiteral("FechaOferta"), QStringLiteral("FechaSolicitud")},
                                   &TGanchosComercial::AsignaEstadoOferta};
    static const TCabecera Pedidos{QStringLiteral("PEDIDO"),         QStringLiteral("LPEDIDO"),
                                   QStringLiteral("NumeroRegistro"), QStringLiteral("Fecha"),
                                   QStringLiteral("Fecha"),          QStringLiteral("Pedido N. "),
                                   {QStringLiteral("Fecha")},        &TGanchosComercial::AsignaEstadoPedido};
    // Delivery notes differ from the other two kinds: no line date, so their search without header
    // covers the lines of any date; no dates to copy, so a rebuilt header takes today and the
    // present time; and no state hook.
    static const TCabecera Albaranes{QStringLiteral("ALBARAN"),
                                     QStringLiteral("LALBARAN"),
                                     QStringLiteral("NumeroAlbaran"),
                                     {},
                                     QStringLiteral("Fecha"),
                                     QStringLiteral("Albarán N. "),
                                     {},
                                     nullptr};

    const TDescripcionComprobacion &Descripcion = DescripcionComprobacion(Comprobacion);
    Estado(Descripcion.Estado);
    TResultadoBusqueda Resultado;
    QStringList Elementos;
    QString Fallos;
    // Stays true for the checks that can repair; the report-only ones clear it so that their
    // section never claims a correction.
    bool Corregible = true;
    switch (Comprobacion) {
    case TComprobacionComercial::OfertasSinCabecera:
        Fallos = CabecerasAusentes(Ofertas, Resultado, Elementos);
        break;
    case TComprobacionComercial::OfertasSinLineas:
        Fallos = CabecerasVacias(Ofertas, Resultado, Elementos);
        break;
    case TComprobacionComercial::PedidosSinCabecera:
        Fallos = CabecerasAusentes(Pedidos, Resultado, Elementos);
        break;
    case TComprobacionComercial::PedidosSinLineas:
        Fallos = CabecerasVacias(Pedidos, Resultado, Elementos);
        break;
    case TComprobacionComercial::AlbaranesSinCabecera:
        Fallos = CabecerasAusentes(Albaranes, Resultado, Elementos);
        break;
    case TComprobacionComercial::AlbaranesSinLineas:
        Fallos = CabecerasVacias(Albaranes, Resultado, Elementos);
        break;
    case TComprobacionComercial::MovimientosInconexos:
        Corregible = false;
        Resultado = Buscar(QStringLiteral("SELECT M.Numero, 'ALB-' + M.TipoMovimiento, M.NumeroDocumento, "
                                          "M.LineaDocumento   FROM MOVIMTO M   LEFT JOIN LALBARAN L     ON "
                                          "L.NumeroAlbaran = M.NumeroDocumento     AND L.Linea = M.LineaDocumento "
                                          "  WHERE M.TipoMovimiento IN ('SV', 'EDV', 'ST', 'ET')     AND M.Fecha >= ? "
                                          "    AND M.NumeroDocumento <> 0     AND M.LineaDocumento <> 0     AND "
                                          "L.NumeroAlbaran IS NULL   ORDER BY M.Numero"),
                           {desde_});
        for (const QVariantList &F : Resultado.Filas)
            Elementos.append(TextoValor(F.value(0)) + QStringLiteral(" (") + TextoValor(F.value(1)) + QLatin1Char(':') +
                             TextoValor(F.value(2)) + QLatin1Char('/') + TextoValor(F.value(3)) + QLatin1Char(')'));
        break;
    case TComprobacionComercial::FacturasSinAlbaranesAsociados:
        Corregible = false;
        break;
    case TComprobacionComercial::LineasAlbaranSinMovimiento:
        Fallos = LineasSinMovimiento(Resultado, Elementos);
        break;
    case TComprobacionComercial::MovimientosDuplicadosLineasAlbaran:
        Fallos = MovimientosDuplicados(Resultado, Elementos);
        break;
    }
    // The section counts as corrected only if the check can repair, correction was asked for, the
    // search itself worked and it found something. Items that could not be repaired do not change
    // this flag; they travel in Fallos.
    const bool Corregido = Corregible && corregir_ && !Resultado.Fallo() && !Elementos.isEmpty();
    const QString Texto = TextoSeccion(Descripcion.Textos, Resultado, Elementos, Corregido, Fallos);
    // An empty text clears the status once the check is over.
    Estado({});
    return Texto;
}

// Finds document numbers that occur in the line table but not in the header table, and rebuilds
// each header from the lines' dates and the customer's record. Returns the failed documents with
// their reasons.
QString TIrregularidadesComercial::CabecerasAusentes(const TCabecera &D, TResultadoBusqueda &Resultado,
                                                     QStringList &Elementos)
{
    // DISTINCT works on customer and number together, so a document whose lines name two customers
    // comes back as two rows.
    QString Sentencia = QStringLiteral("SELECT DISTINCT L.CodigoCliente, L.%2   FROM %1 L   LEFT JOIN %3 C     ON "
                                       "C.%2 = L.%2   WHERE C.%2 IS NULL ")
                            .arg(D.Lineas, D.Numero, D.Cabecera);
    QVariantList Valores;
    if (!D.FechaLineas.isEmpty()) {
        Sentencia += QStringLiteral("   AND L.") + D.FechaLineas + QStringLiteral(" >= ? ");
        Valores.append(desde_);
    }
    // Sorting by customer first matters for the repair: when a document has rows under several
    // customers, the one that sorts first becomes the header's customer.
    Resultado = Buscar(Sentencia + QStringLiteral(" ORDER BY 1, 2"), Valores);
    for (const QVariantList &F : Resultado.Filas)
        Elementos.append(TextoValor(F.value(1)));
    if (!corregir_ || Resultado.Fallo() || Resultado.Filas.isEmpty())
        return {};

    // The order of these columns must match the order in which Marcas and Valores are filled
    // below: number, customer, then the dates.
    QStringList Fijas{D.Numero, QStringLiteral("CodigoCliente")};
    Fijas += D.Fechas.isEmpty() ? QStringList{QStringLiteral("Fecha"), QStringLiteral("Hora")} : D.Fechas;
    // The fixed columns are passed as exclusions because they get their own values; a column
    // listed twice would make the INSERT fail.
    const QString Comunes =
        CamposComunes ? CamposComunes(D.Cabecera, QStringLiteral("CLIENTE"), Fijas.join(u',')) : QString();
    QString Fallos;
    QSet<QString> Hechos;
    for (const QVariantList &F : Resultado.Filas) {
        const QVariant Cliente = F.value(0), Numero = F.value(1);
        if (Hechos.contains(TextoValor(Numero)))
            continue; // lines of one document under two customers: one header
        Hechos.insert(TextoValor(Numero));
        // The lambda's text decides the outcome: an empty one keeps the writes, a reason undoes
        // this document alone, and the loop goes on with the next.
        const QString Motivo = EnTransaccion([&]() -> QString {
            QVariantList Valores{Numero, Cliente};
            QStringList Marcas{QStringLiteral("?"), QStringLiteral("?")};
            for (const QString &Fecha : D.Fechas) {
                // Ascending order with TOP 1 gives the earliest value. Each date column is asked
                // for separately, so an offer's FechaOferta and FechaSolicitud may come from
                // different lines.
                Valores.append(Valor(QStringLiteral("SELECT TOP 1 %1   FROM %2   WHERE %3 = ?  ORDER BY 1 ")
                                         .arg(Fecha, D.Lineas, D.Numero),
                                     {Numero}));
                Marcas.append(QStringLiteral("?"));
            }
            if (D.Fechas.isEmpty()) {
                // The date is computed by the server and takes no parameter; only the time adds a
                // value. Marks and values therefore differ in number here: four marks, three
                // values.
                Marcas << QStringLiteral("GETDATE()") << QStringLiteral("?");
                Valores.append(HoraFechaVacia());
            }
            // The customer must exist for its columns to be copied. INSERT ... SELECT from a
            // customer that is not there would insert no row and raise no error, so that case
            // takes the other branch.
            const bool ConCliente =
                !Comunes.isEmpty() &&
                Valor(QStringLiteral("SELECT Codigo   FROM CLIENTE   WHERE Codigo = ?"), {Cliente}).isValid();
            QString Insercion = QStringLiteral("INSERT INTO ") + D.Cabecera + QStringLiteral(" (") + Fijas.join(u", ");
            if (ConCliente) {
                Insercion += QStringLiteral(", ") + Comunes + QStringLiteral(")   SELECT ") + Marcas.join(u", ") +
                             QStringLiteral(", ") + Comunes + QStringLiteral("     FROM CLIENTE     WHERE Codigo = ?");
                // The customer code is bound a second time, now for the WHERE at the end of the
                // statement, so it must be the last value.
                Valores.append(Cliente);
            } else {
                // A SELECT without FROM yields exactly one row, so the header is written with its
                // fixed columns alone.
                Insercion += QStringLiteral(")   SELECT ") + Marcas.join(u", ");
            }
            Ejecutar(Insercion, Valores);
            // Called after the INSERT and inside the same transaction, as the state belongs to the
            // header just written; a reason from the hook takes the new header back with it. An
            // uninstalled hook leaves the state as inserted.
            if (D.Estado && (Ganchos.*D.Estado))
                return (Ganchos.*D.Estado)(Numero);
            return {};
        });
        if (!Motivo.isEmpty())
            Fallos += D.Prefijo + TextoValor(Numero) + QStringLiteral(": ") + Motivo + QStringLiteral("<br>");
    }
    return Fallos;
}

// Finds headers dated from the start date on that have no line, and deletes them. A header with a
// NULL date does not meet the date condition and is not listed.
QString TIrregularidadesComercial::CabecerasVacias(const TCabecera &D, TResultadoBusqueda &Resultado,
                                                   QStringList &Elementos)
{
    Resultado = Buscar(QStringLiteral("SELECT DISTINCT C.%2   FROM %1 C   WHERE NOT EXISTS (SELECT TOP 1 %2 "
                                      "                      FROM %3                       WHERE %2 = C.%2) "
                                      "    AND C.%4 >= ?  ORDER BY 1")
                           .arg(D.Cabecera, D.Numero, D.Lineas, D.FechaCabecera),
                       {desde_});
    for (const QVariantList &F : Resultado.Filas)
        Elementos.append(TextoValor(F.value(0)));
    if (!corregir_ || Resultado.Fallo())
        return {};
    QString Fallos;
    for (const QVariantList &F : Resultado.Filas) {
        // Still without lines when it goes: a line written meanwhile keeps its header.
        const QString Motivo = EnTransaccion([&]() -> QString {
            // The parameter picks one header, while NOT EXISTS is evaluated again at the moment of
            // deletion. If a line has appeared since the search, no row is deleted and the item
            // raises no failure.
            Ejecutar(QStringLiteral("DELETE FROM %1 WHERE %2 = ?   AND NOT EXISTS (SELECT 1 FROM %3 L WHERE L.%2 = "
                                    "%1.%2)")
                         .arg(D.Cabecera, D.Numero, D.Lineas),
                     {F.value(0)});
            return {};
        });
        if (!Motivo.isEmpty())
            Fallos += D.Prefijo + TextoValor(F.value(0)) + QStringLiteral(": ") + Motivo + QStringLiteral("<br>");
    }
    return Fallos;
}

// Finds delivery-note lines whose movement number leads to no movement, inserts a movement for
// each through the hook, and recomputes the balances of the articles once at the end.
QString TIrregularidadesComercial::LineasSinMovimiento(TResultadoBusqueda &Resultado, QStringList &Elementos)
{
    // Shared by the line search and the article query so that both select the same lines. A line
    // matches whether its movement number is empty or names a movement that does not exist; lines
    // without article are skipped. The date condition also drops lines without header, since their
    // joined date is NULL.
    const QString Condicion = QStringLiteral("  FROM LALBARAN L   LEFT JOIN MOVIMTO M     ON M.Numero = "
                                             "L.NumeroMovimiento   LEFT JOIN ALBARAN A     ON A.NumeroAlbaran = "
                                             "L.NumeroAlbaran   WHERE M.Numero IS NULL     AND "
                                             "ISNULL(L.CodigoArticulo, '') <> ''    AND A.Fecha >= ? ");
    Resultado = Buscar(QStringLiteral("SELECT L.NumeroAlbaran, L.Linea ") + Condicion +
                           QStringLiteral(" ORDER BY L.NumeroAlbaran, L.Linea"),
                       {desde_});
    for (const QVariantList &F : Resultado.Filas)
        Elementos.append(TextoValor(F.value(0)) + QLatin1Char('|') + TextoValor(F.value(1)));
    if (!corregir_ || Resultado.Fallo() || Resultado.Filas.isEmpty())
        return {};
    // The articles and their earliest delivery, read before the movements exist.
    const TResultadoBusqueda Articulos =
        Buscar(QStringLiteral("SELECT L.CodigoArticulo, MIN(A.Fecha) ") + Condicion +
                   QStringLiteral(" GROUP BY L.CodigoArticulo   ORDER BY L.CodigoArticulo"),
               {desde_});
    QString Fallos;
    for (const QVariantList &F : Resultado.Filas) {
        const QString Linea = TextoValor(F.value(0)) + QLatin1Char('/') + TextoValor(F.value(1));
        Estado(QStringLiteral("Insertando movimientos de línea de albarán...") + Linea);
        const QString Motivo = EnTransaccion([&]() -> QString {
            // Checked per line, so that every line left without a movement appears in the report
            // with this reason.
            if (!Ganchos.InsertarMovimientoAlbaran)
                return QStringLiteral("Error: la inserción de movimientos de almacén no está disponible.");
            auto Consulta = Conexion().Prepare(QStringLiteral(
                "SELECT A.CodigoAlmacenEntrada, L.CodigoArticulo,        ISNULL(A.Fecha, GETDATE()) AS Fecha,    "
                "    ISNULL(A.Hora, ?) AS Hora,        A.CodigoCliente, L.CodigoAlmacenSalida, L.Cantidad, "
                "L.Cantidad2, L.Importe,        L.NumeroAlbaran, L.Linea, L.NumeroLote, L.Version   FROM LALBARAN L "
                "  LEFT JOIN ALBARAN A     ON A.NumeroAlbaran = L.NumeroAlbaran   WHERE L.NumeroAlbaran = ?    AND "
                "L.Linea = ?"));
            // Parameters count in the order of the marks in the text: the fallback time stands in
            // the column list, ahead of the number and line in the WHERE.
            Consulta->Bind(0, HoraMinima());
            Consulta->Bind(1, F.value(0));
            Consulta->Bind(2, F.value(1));
            Consulta->Execute();
            // The hook receives the row as a map keyed by column name, so the aliases Fecha and
            // Hora in the query are part of what it reads.
            QVariantMap Datos;
            if (Consulta->Next())
                for (int c = 0; c < Consulta->ColumnCount(); ++c)
                    Datos.insert(Consulta->Column(c).name, Consulta->Value(c));
            const QString Insercion =
                Ganchos.InsertarMovimientoAlbaran(Datos, QStringLiteral("SinRegeneracion,ExcluirMovimientosMontaje"));
            // The hook answers with the new movement's number on success, so a non-empty text is
            // no failure by itself: "48213" becomes an empty reason, while a text beginning
            // "Error:" is passed on and undoes the line.
            return Insercion.startsWith(QLatin1String("Error:")) ? Insercion : QString();
        });
        if (!Motivo.isEmpty())
            Fallos += QStringLiteral("Albarán/Línea ") + Linea + QStringLiteral(": ") + Motivo + QStringLiteral("<br>");
    }
    Estado(QStringLiteral("Regenerando movimientos..."));
    QList<TArticuloFecha> Regeneracion;
    // One entry per article with its earliest delivery: an article on notes of 3 and 10 March is
    // recomputed from 3 March, which covers both new movements.
    for (const QVariantList &F : Articulos.Filas)
        Regeneracion.append({F.value(0).toString(), F.value(1).toDateTime()});
    if (Ganchos.RegeneraMovimientos)
        Ganchos.RegeneraMovimientos(Regeneracion, QStringLiteral("DesdeUltimoInventario"));
    return Fallos;
}

// Finds lines with more than one sales or transfer movement of the same type, deletes those that
// are not the line's own, and recomputes the affected articles at the end.
QString TIrregularidadesComercial::MovimientosDuplicados(TResultadoBusqueda &Resultado, QStringList &Elementos)
{
    // Movements are counted per type, so two SV movements for a line are a duplicate, while one SV
    // and one ST are not.
    Resultado = Buscar(
        QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.NumeroMovimiento     FROM LALBARAN L     LEFT JOIN "
                       "ALBARAN A       ON A.NumeroAlbaran = L.NumeroAlbaran     WHERE A.Fecha >= ?       AND EXISTS "
                       "(SELECT M.TipoMovimiento FROM MOVIMTO M WHERE M.TipoMovimiento IN ('SV', 'ST') AND "
                       "M.NumeroDocumento = L.NumeroAlbaran AND M.LineaDocumento = L.Linea GROUP BY "
                       "M.TipoMovimiento HAVING COUNT(*) > 1)     ORDER BY L.NumeroAlbaran, L.Linea"),
        {desde_});
    for (const QVariantList &F : Resultado.Filas)
        Elementos.append(TextoValor(F.value(0)) + QLatin1Char('/') + TextoValor(F.value(1)));
    if (!corregir_ || Resultado.Fallo() || Resultado.Filas.isEmpty())
        return {};
    // The common tail of the SELECT that notes the articles and of the DELETE, so that both touch
    // the same rows. With movements 101 and 102 and the line holding 101, only 102 matches. The
    // three values are always note, line and kept movement.
    const QString Duplicados = QStringLiteral("   FROM MOVIMTO   WHERE TipoMovimiento IN ('SV', 'ST')     AND "
                                              "NumeroDocumento = ?    AND LineaDocumento = ?    AND Numero <> ?");
    QString Fallos;
    QList<TArticuloFecha> Regeneracion;
    for (const QVariantList &F : Resultado.Filas) {
        const QVariant Albaran = F.value(0), Linea = F.value(1), Movimiento = F.value(2);
        const QString Texto = TextoValor(Albaran) + QLatin1Char('/') + TextoValor(Linea);
        Estado(QStringLiteral("Eliminando movimientos duplicados de línea de albarán...") + Texto);
        // Filled inside the transaction but merged into Regeneracion only if it succeeds, so an
        // undone line asks for no recomputation.
        QList<TArticuloFecha> Articulos;
        const QString Motivo = EnTransaccion([&]() -> QString {
            // Only the line's own movement is kept: without one among them, none is known to be the good one.
            if (SinMovimientoPropio(Movimiento) ||
                !Valor(QStringLiteral("SELECT Numero FROM MOVIMTO WHERE Numero = ? AND TipoMovimiento IN ('SV', "
                                      "'ST') AND NumeroDocumento = ? AND LineaDocumento = ?"),
                       {Movimiento, Albaran, Linea})
                     .isValid())
                return QStringLiteral("la línea no tiene un movimiento propio entre sus movimientos; se conservan "
                                      "todos.");
            // Must run before the DELETE, which removes the rows that tell which articles change
            // and from what date.
            const TResultadoBusqueda Borrados = Buscar(QStringLiteral("SELECT CodigoArticulo, MIN(Fecha)") +
                                                           Duplicados + QStringLiteral("  GROUP BY CodigoArticulo"),
                                                       {Albaran, Linea, Movimiento});
            if (Borrados.Fallo())
                return Borrados.Error;
            for (const QVariantList &B : Borrados.Filas)
                Articulos.append({B.value(0).toString(), B.value(1).toDateTime()});
            Ejecutar(QStringLiteral("DELETE") + Duplicados, {Albaran, Linea, Movimiento});
            return {};
        });
        // Entries are added line by line without merging, so an article cleaned on several lines
        // appears several times, each with its own date.
        if (Motivo.isEmpty())
            Regeneracion += Articulos;
        else
            Fallos += QStringLiteral("Albarán/Línea ") + Texto + QStringLiteral(": ") + Motivo + QStringLiteral("<br>");
    }
    Estado(QStringLiteral("Regenerando movimientos..."));
    if (Ganchos.RegeneraMovimientos)
        Ganchos.RegeneraMovimientos(Regeneracion, QStringLiteral("DesdeUltimoInventario"));
    return Fallos;
}

} // namespace qvn
