// Delivery notes written from texts: a header of Name=Value lines and one
// text line per note line ("|" between its pairs), each line posted to the
// stock ledger once its number is known; the whole note is one unit of work.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QHash>

namespace qvn {

using namespace ventas;

namespace {

// The float columns of a table as the structure file declares them. The
// answer is kept by the name as written, which every line of a note repeats,
// so that a name is folded to lower case once.
bool EsColumnaFloat(const QString &Tabla, const QString &Columna)
{
    // Both caches last as long as the process, so a table's structure is read once and a column
    // added to it later goes unseen until a restart.
    static QHash<QString, QSet<QString>> flotantes;
    static QHash<QString, QHash<QString, bool>> respuestas; // by table, then by name as written
    QHash<QString, bool> &porNombre = respuestas[Tabla];
    // Negative answers are kept too, so a text column asked for again also returns here without
    // folding its name.
    if (const auto respuesta = porNombre.constFind(Columna); respuesta != porNombre.constEnd())
        return *respuesta;
    auto it = flotantes.find(Tabla);
    if (it == flotantes.end()) {
        QSet<QString> columnas;
        // Each structure line is cut at "/": the first part is the column's name, the second its
        // type. "Importe/ftFloat" therefore adds "importe", and a line of another type adds
        // nothing.
        for (const QString &linea : LineasDeTexto(GetCamposTablaFromArchivoCfg(Tabla, QStringLiteral("IncluirTipo"))))
            if (linea.section(QLatin1Char('/'), 1, 1) == u"ftFloat")
                columnas.insert(linea.section(QLatin1Char('/'), 0, 0).toLower());
        // A table without float columns is stored with an empty set, which keeps the structure
        // from being read again for it.
        it = flotantes.insert(Tabla, columnas);
    }
    return *porNombre.insert(Columna, it->contains(Columna.toLower()));
}

// The column list and the values of Name=Value pairs; "·" stands for a line
// break in the memo columns named.
struct TColumnas
{
    // Names and values grow together, index for index. Insertar depends on that, because its
    // placeholders are matched to the values by position.
    QStringList Nombres;
    QVariantList Valores;
    void Agregar(const QString &Tabla, const QString &Nombre, QString Valor)
    {
        // Column names are compared here with exact case, unlike the float columns, which are
        // found in any case.
        if (Nombre == u"Observaciones" || Nombre == u"DescripcionAmpliada")
            Valor.replace(QChar(0x00B7), CRLF);
        // "12,5" is bound as "12.5". The value stays a text, and its conversion to a number is
        // left to the database.
        if (EsColumnaFloat(Tabla, Nombre))
            Valor.replace(QLatin1Char(','), QLatin1Char('.'));
        Nombres << Nombre;
        // A value left empty is an empty text, never NULL.
        Valores << (Valor.isNull() ? QStringLiteral("") : Valor);
    }
    // The row under the first free number from Inicial in its key column:
    // the number, or the error text.
    QString Insertar(const QString &Tabla, const QString &Clave, qint64 Inicial) const
    {
        // The key column goes first and is not among the stored names, since its value is passed
        // apart as Inicial. Names A and B under key K give "INSERT INTO T (K, A, B) VALUES (?, ?,
        // ?)".
        QString sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + Clave;
        for (const QString &nombre : Nombres)
            sentencia += QStringLiteral(", ") + nombre;
        sentencia += QStringLiteral(") VALUES (?");
        for (qsizetype i = 0; i < Nombres.size(); ++i)
            sentencia += QStringLiteral(", ?");
        sentencia += QLatin1Char(')');
        // Number and error come back through the same text, so callers must test it with EsNumero
        // before using it.
        return ModuloDatos->DoInsertarRegistro(sentencia, Valores, 0, Inicial);
    }
};

// Only the first "=" separates, so "Observaciones=a=b" gives "Observaciones" and "a=b". The name
// is trimmed, while the value keeps its spaces. A text without "=" becomes a name with a null
// value, which Agregar stores as an empty text.
QPair<QString, QString> Par(const QString &Texto)
{
    const qsizetype igual = Texto.indexOf(QLatin1Char('='));
    return igual < 0 ? qMakePair(Texto.trimmed(), QString())
                     : qMakePair(Texto.left(igual).trimmed(), Texto.mid(igual + 1));
}

// A line's pair that its stock movement reads; the first value of a name counts.
void TomarParaMovimiento(TMDFacturacion::TMovimientoLinea &Movimiento, const QString &Nombre, const QString &Valor,
                         QStringList &Tomados)
{
    if (Tomados.contains(Nombre))
        return;
    // A name outside this chain leaves the movement as it was and is not noted as taken; it still
    // reaches the line's INSERT through Agregar.
    if (Nombre == u"CodigoArticulo")
        Movimiento.CodigoArticulo = Valor;
    else if (Nombre == u"CodigoAlmacenSalida")
        Movimiento.CodigoAlmacenSalida = Valor;
    else if (Nombre == u"NumeroLote")
        Movimiento.NumeroLote = Valor;
    else if (Nombre == u"Version")
        Movimiento.Version = Valor;
    else if (Nombre == u"Ubicacion")
        Movimiento.Ubicacion = Valor;
    else if (Nombre == u"Cantidad")
        Movimiento.Cantidad = TMDFacturacion::NumeroDeTexto(Valor);
    else if (Nombre == u"Cantidad2")
        Movimiento.Cantidad2 = TMDFacturacion::NumeroDeTexto(Valor);
    else if (Nombre == u"Importe")
        Movimiento.Importe = TMDFacturacion::NumeroDeTexto(Valor);
    else
        return;
    Tomados << Nombre;
}

// Tells a number from an error text: the whole text must read as a 64-bit integer, so "120"
// passes, while an empty text or "12a" does not.
bool EsNumero(const QString &Texto)
{
    bool ok = false;
    Texto.toLongLong(&ok);
    return ok;
}

} // namespace

// Returns the note's number, or 0 when nothing was kept. With a header text a new note is created;
// without one the lines are added to the existing note that the first line names.
int TMDFacturacion::GenerarAlbaran(const QString &DatosCabecera, const QString &DatosLineas, const QString &Opciones)
{
    // The option silences the notices only; the rollback and the returned 0 are the same either
    // way.
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    const auto aviso = [silenciosa](const QString &Texto) {
        if (!silenciosa)
            MensajeAviso(Texto);
    };
    const QStringList lineas = LineasDeTexto(DatosLineas);
    QString fecha, hora, cliente, almacenEntrada;
    qint64 albaran = 0;
    // Stays 0 for a new note, whose lines keep the numbers they ask for.
    int desplazamiento = 0;

    // The note and its lines and movements are written whole or not at all.
    TTransaccion transaccion;
    const QString base = ConexionServicio(ConexionDatabase)->DatabaseName();
    // The database name is remembered only when the call succeeds, so a failed attempt is repeated
    // with the next note, and so is the call after a change of database.
    if (baseTablasAlbaran_ != base &&
        CreacionTablasSentenciaSQL(QStringLiteral("SELECT * FROM ALBARAN JOIN LALBARAN ON 1 = 1"), ConexionDatabase))
        baseTablasAlbaran_ = base;
    if (!LineasDeTexto(DatosCabecera).isEmpty()) {
        TColumnas columnas;
        QString propuesto;
        for (const QString &texto : LineasDeTexto(DatosCabecera)) {
            const auto [nombre, valor] = Par(texto);
            if (nombre.isEmpty() || nombre.compare(u"rowguid", Qt::CaseInsensitive) == 0)
                continue;
            // The number is held back from the columns because Insertar writes the key itself;
            // added here as well, the column would appear twice in the statement.
            if (nombre == u"NumeroAlbaran") {
                propuesto = valor.trimmed();
                continue;
            }
            // These four are copied for the stock movements and still go into the header row like
            // the other pairs.
            if (nombre == u"Fecha")
                fecha = valor;
            else if (nombre == u"Hora")
                hora = valor;
            else if (nombre == u"CodigoCliente")
                cliente = valor;
            else if (nombre == u"CodigoAlmacenEntrada")
                almacenEntrada = valor;
            columnas.Agregar(QStringLiteral("ALBARAN"), nombre, valor);
        }
        // A proposed number is only a starting point: if 120 is proposed and 120 and 121 are
        // taken, the note becomes 122. The result must therefore be read back and not assumed.
        const qint64 inicial = EsNumero(propuesto) ? propuesto.toLongLong() : NuevoNumeroAlbaran(0);
        const QString resultado =
            columnas.Insertar(QStringLiteral("ALBARAN"), QStringLiteral("NumeroAlbaran"), inicial);
        if (!EsNumero(resultado)) {
            // The transaction is undone before the notice, so no message is shown while it is
            // still open.
            transaccion.Deshacer();
            aviso(QStringLiteral("Se ha producido un error insertando el registro de "
                                 "Albarán. Mensaje: ") +
                  resultado);
            return 0;
        }
        albaran = resultado.toLongLong();
    } else {
        // Without a header the number comes from the first line, as in
        // "NumeroAlbaran=120|Linea=1". With no lines, or no readable number, it stays 0 and the
        // lookup below decides.
        for (const QString &par : lineas.value(0).split(QLatin1Char('|')))
            if (Par(par).first == u"NumeroAlbaran")
                albaran = Par(par).second.trimmed().toLongLong();
        const QVariantMap nota = bd::Fila(QStringLiteral("SELECT CodigoCliente, Fecha, Hora, CodigoAlmacenEntrada FROM "
                                                         "ALBARAN WHERE NumeroAlbaran = ?"),
                                          {albaran});
        if (nota.isEmpty()) {
            transaccion.Deshacer();
            aviso(QStringLiteral("¡ El albarán ") + QString::number(albaran) + QStringLiteral(" no existe !"));
            return 0;
        }
        // The movements need the same four values a header text would have given, so they are
        // taken from the stored note.
        cliente = nota.value(QStringLiteral("CodigoCliente")).toString();
        fecha = nota.value(QStringLiteral("Fecha")).toDateTime().toString(Qt::ISODate);
        hora = nota.value(QStringLiteral("Hora")).toDateTime().toString(Qt::ISODate);
        almacenEntrada = nota.value(QStringLiteral("CodigoAlmacenEntrada")).toString();
        int primera = 0;
        for (const QString &par : lineas.value(0).split(QLatin1Char('|')))
            if (Par(par).first == u"Linea")
                primera = Par(par).second.trimmed().toInt();
        if (!bd::Fila(QStringLiteral("SELECT Linea FROM LALBARAN WHERE NumeroAlbaran = "
                                     "? AND Linea = ?"),
                      {albaran, primera})
                 .isEmpty())
            desplazamiento = bd::Fila(QStringLiteral("SELECT MAX(Linea) AS Linea FROM "
                                                     "LALBARAN WHERE NumeroAlbaran = ?"),
                                      {albaran})
                                 .value(QStringLiteral("Linea"))
                                 .toInt();
    }

    // What each line's movement takes from its note.
    TMovimientoLinea nota;
    // The cut at the first space drops a time written after the date. A date read from a stored
    // note is in ISO form, with "T" and no space, and passes through whole.
    nota.Fecha = FechaDeTexto(fecha.section(QLatin1Char(' '), 0, 0));
    nota.Hora = FechaDeTexto(hora);
    nota.CodigoCliente = cliente.toInt();
    nota.CodigoAlmacenEntrada = almacenEntrada;
    nota.NumeroAlbaran = int(albaran);
    // The note's lines post one after another: an article's behaviour and
    // running stock follow from line to line.
    std::optional<TMDAlmacen::TContabilizacionDocumento> contabilizacion;
    // Without the warehouse module there is no shared posting, but the lines are still written.
    // Declared after the transaction, this object is destroyed before it on each return from here
    // on.
    if (MDAlmacen)
        contabilizacion.emplace(*MDAlmacen);
    // Kept across lines: a line without its own number starts from the one last written. After a
    // line stored as 3, the next asks for 3 and gets the first free number from there.
    int numeroLinea = 0;
    for (const QString &texto : lineas) {
        TColumnas columnas;
        // Each movement starts from a fresh copy of the note's values, so nothing is carried over
        // from the line before.
        TMovimientoLinea movimiento = nota;
        QStringList tomados;
        for (const QString &par : texto.split(QLatin1Char('|'))) {
            const auto [nombre, valor] = Par(par);
            // Customer and note number are ignored in the line texts and added after the loop from
            // the note, so a line cannot end up under another note or customer.
            if (nombre.isEmpty() || nombre == u"CodigoCliente" || nombre == u"NumeroAlbaran" ||
                nombre.compare(u"rowguid", Qt::CaseInsensitive) == 0)
                continue;
            if (nombre == u"Linea") {
                numeroLinea = valor.trimmed().toInt() + desplazamiento;
                continue;
            }
            columnas.Agregar(QStringLiteral("LALBARAN"), nombre, valor);
            // Agregar changes its own copy of the value, so the movement reads the text as it was
            // written.
            TomarParaMovimiento(movimiento, nombre, valor, tomados);
        }
        columnas.Agregar(QStringLiteral("LALBARAN"), QStringLiteral("CodigoCliente"), cliente);
        columnas.Agregar(QStringLiteral("LALBARAN"), QStringLiteral("NumeroAlbaran"), QString::number(albaran));
        const QString resultado = columnas.Insertar(QStringLiteral("LALBARAN"), QStringLiteral("Linea"), numeroLinea);
        if (!EsNumero(resultado)) {
            transaccion.Deshacer();
            aviso(QStringLiteral("Se ha producido un error insertando el registro de "
                                 "Línea de Albarán. Mensaje: ") +
                  resultado);
            return 0;
        }
        // The number may be higher than the one asked for, so the stored one replaces it, both for
        // the movement and as the start for the next line.
        numeroLinea = resultado.toInt();
        // The movement carries the number the line was written under.
        movimiento.Linea = numeroLinea;
        // The movement comes after the row because it needs the row's final number. Failure is
        // recognised by the "Error:" prefix alone; another answer counts as posted.
        const QString numeroMovimiento = InsertarMovimientoAlbaran(movimiento, {});
        if (numeroMovimiento.startsWith(QLatin1String("Error:"))) {
            // One refused movement undoes the header and the lines and movements already written
            // before it.
            transaccion.Deshacer();
            aviso(QStringLiteral("¡ Movimiento no registrado !"));
            return 0;
        }
    }
    // A commit that fails also ends in 0, but no notice is given here.
    if (!transaccion.Finalizar())
        return 0;
    return int(albaran);
}

// Settles the note's freight type and amount, net weight and package count. An empty text means no
// error was reported, and Totales is filled only when the computed totals still hold after the
// update.
QString TMDFacturacion::AsignarEmbalajeYTransporte(int NumeroAlbaran, const QString &Opciones,
                                                   std::optional<TTotalesAlbaran> *Totales)
{
    // Cleared first, so that an early return never leaves the caller with totals from an earlier
    // call.
    if (Totales)
        Totales->reset();
    if (MetodoExtImplementado(QStringLiteral("AsignarEmbalajeYTransporte")))
        return MDFacturacionExt->AsignarEmbalajeYTransporte(NumeroAlbaran, Opciones);
    // With this option the type and amount on the note stand, apart from what its orders impose.
    // Without it the customer's terms and the free-freight threshold decide.
    const bool segunPedido = Opciones.contains(QLatin1String("PortesSegunPedido"));
    TTotalesAlbaran totales{};
    CalculaTotalesAlbaran(NumeroAlbaran, QStringLiteral("Todo"), false, totales);
    try {
        const QVariantMap albaran =
            bd::Fila(QStringLiteral("SELECT CodigoCliente, TipoPortes, ImportePortes FROM ALBARAN "
                                    "WHERE NumeroAlbaran = ?"),
                     {NumeroAlbaran});
        QStringList tiposPedidos;
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT DISTINCT P.TipoPortes FROM PEDIDO P JOIN LALBARAN L ON "
                                      "L.NumeroRegistro = P.NumeroRegistro WHERE L.NumeroAlbaran = ?"),
                       {NumeroAlbaran}, bd::SiHayTabla()))
            tiposPedidos << fila.value(QStringLiteral("TipoPortes")).toString();
        const QString enFactura = QStringLiteral("En Factura");
        QString tipo = albaran.value(QStringLiteral("TipoPortes")).toString();
        // Orders that all say "En Factura" impose it. A mix such as "En Factura" and "Pagados"
        // stops before anything is written, and in silent mode that stop returns an empty text.
        // Orders of other types leave the note's type alone.
        if (tiposPedidos == QStringList{enFactura})
            tipo = enFactura;
        else if (tiposPedidos.contains(enFactura))
            return Opciones.contains(QLatin1String("Silenciosa")) ? QString() : QStringLiteral("Portes incompatibles");
        const QVariantMap cliente =
            bd::Fila(QStringLiteral("SELECT TipoPortes, PortesPagadosDesde, ImportePortesPorDefecto FROM CLIENTE WHERE "
                                    "Codigo = ?"),
                     {albaran.value(QStringLiteral("CodigoCliente"))});
        Decimal importe = Importe(albaran.value(QStringLiteral("ImportePortes")));
        Decimal umbral = Importe(cliente.value(QStringLiteral("PortesPagadosDesde")));
        const QString tipoCliente = cliente.value(QStringLiteral("TipoPortes")).toString();
        const QString tipoGeneral = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
        if (!segunPedido)
            tipo = tipoCliente;
        // The general settings step in only when there is neither a type nor a threshold. A
        // customer with a threshold but no type keeps that threshold.
        if (tipo.isEmpty() && umbral.IsZero()) {
            tipo = tipoGeneral;
            umbral = NumeroDeTexto(ModuloDatos->CampoParamGenerales(QStringLiteral("PortesPagadosDesdeVenta")));
        }
        if (!segunPedido) {
            // The threshold itself already counts: with 300 set, a taxable base of 300 makes the
            // freight paid and its amount zero. A threshold of zero switches the rule off.
            if (umbral.Sign() > 0 && totales[taBaseImponible] >= umbral) {
                tipo = QStringLiteral("Pagados");
                importe = Decimal();
            } else if (umbral.Sign() > 0 && tipo == u"Pagados") {
                tipo = tipoCliente.isEmpty() ? tipoGeneral : tipoCliente;
                importe =
                    tipo == enFactura ? Importe(cliente.value(QStringLiteral("ImportePortesPorDefecto"))) : Decimal();
            }
        }
        // Packing lists count their own packages.
        const bool conPacking =
            !bd::Fila(QStringLiteral("SELECT TOP 1 Linea FROM LPACKING WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
                 .isEmpty();
        // The package count is summed from the lines only without a packing list, and ISNULL makes
        // it 0 for a note without lines. That form has one more placeholder, so the note number is
        // bound twice; statement and value list must change together.
        bd::Ejecutar(
            QStringLiteral("UPDATE ALBARAN SET TipoPortes = ?, ImportePortes = ?, PesoNeto = ?") +
                (conPacking ? QString()
                            : QStringLiteral(", NumeroBultos = (SELECT ISNULL(SUM(NumeroBultos), 0) FROM LALBARAN "
                                             "WHERE NumeroAlbaran = ?)")) +
                QStringLiteral(" WHERE NumeroAlbaran = ?"),
            conPacking ? QVariantList{tipo, importe.ToVariant(), totales[taTotalPesoNeto].ToVariant(), NumeroAlbaran}
                       : QVariantList{tipo, importe.ToVariant(), totales[taTotalPesoNeto].ToVariant(), NumeroAlbaran,
                                      NumeroAlbaran});
        // The totals read the freight, not the weight or packages written with it.
        if (Totales && tipo == albaran.value(QStringLiteral("TipoPortes")).toString() &&
            importe == Importe(albaran.value(QStringLiteral("ImportePortes"))))
            *Totales = totales;
        return {};
    } catch (const sql::SqlError &error) {
        // Database errors inside the block reach the caller as text, not as an exception.
        return QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + error.text();
    }
}

} // namespace qvn
