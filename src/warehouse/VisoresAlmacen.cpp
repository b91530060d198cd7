// The detail viewers behind the pending figures: the order lines of an
// article still to ship, receive or manufacture, the operations that reserve
// it, the movements of a document, and a customer's or supplier's pending
// quotations, orders, delivery notes or receipts and invoices. Each list is
// shown read-only in the shared list dialog (MantenimientoLista); the
// customer and supplier lists are first ordered by a column the user picks
// (SeleccionOpciones). Amounts in the company's currency follow the exchange
// rule of ValorAlCambio, as every base-currency figure of the module.
#include "VisoresAlmacen.h"

#include "CifraAlmacenada.h"
#include "MDAlmacenExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// A value as the dialog reads it: dates in the workstation's format, numbers
// with its decimal separator, no column or row separators inside.
QString Celda(const QVariant &Valor)
{
    // A NULL leaves the cell empty whatever the column's type.
    if (Valor.isNull())
        return {};
    if (Valor.typeId() == QMetaType::QDateTime || Valor.typeId() == QMetaType::QDate) {
        const QDate dia = Valor.toDate();
        // A date on or before BaseDate() stands for no date and is shown blank.
        return dia.isValid() && dia > BaseDate() ? DateToStr(TDateTime::FromQDate(dia)) : QString();
    }
    // Texts skip the conversion so that a code such as "007" keeps its zeros. A value that cannot
    // be read as a number falls through and is written as text.
    if (Valor.typeId() != QMetaType::QString)
        if (const auto numero = Decimal::FromVariant(Valor))
            return FloatToStr(*numero);
    QString texto = Valor.toString();
    // These are the separators MostrarVisor joins cells and rows with: "A|B" left as it is would
    // push the rest of the row one column along.
    texto.replace(u'|', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return texto;
}

QString Cantidad(const Decimal &Valor)
{
    return FloatToStr(Valor);
}

// A quantity of a pending list, written in the workstation's format.
Decimal CantidadDeLista(const QString &Texto)
{
    // A text that is not a number counts as the default Decimal instead of stopping the list.
    return TextoADecimal(Texto).value_or(Decimal());
}

// The "order/line;quantity" entries of a pending list.
struct TEntrada
{
    QString Documento; // as written, "order/line" or "order"
    // 0 when the text before the slash is not a number.
    int Numero = 0;
    // 0 when the entry names an order without a line.
    int Linea = 0;
    // Kept as written in the list; a viewer that must calculate with it goes through
    // CantidadDeLista.
    QString Cantidad;
    // Set by a third part "OT" in the entry; it makes FilaOrden read ORDENF instead of ORDEN.
    bool OT = false;
};

QList<TEntrada> Entradas(const QString &Lista)
{
    QList<TEntrada> entradas;
    for (const QString &linea : Lista.split(CRLF, Qt::SkipEmptyParts)) {
        TEntrada e;
        e.Documento = linea.section(u';', 0, 0);
        e.Cantidad = linea.section(u';', 1, 1);
        e.OT = linea.section(u';', 2, 2) == u"OT";
        e.Numero = e.Documento.section(u'/', 0, 0).toInt();
        e.Linea = e.Documento.section(u'/', 1, 1).toInt();
        entradas << e;
    }
    return entradas;
}

// What MostrarVisor needs besides the rows. Callers fill it by position, so the order of the
// fields matters.
struct TVisorDetalle
{
    QString Titulo;
    QStringList Campos; // "name,type,size"
    QString Total;      // the column totalled
    // When false, the dialog is given the option NoRedimensionarGrid.
    bool Redimensionar = false;
    QString Formato = QStringLiteral("0,0,600,0;");
};

// One customer or supplier list as data, so that VerDetalleDocumentos can serve them all. It is
// filled by position, so a field put in the middle shifts the values of every list below.
struct TDocumentosPendientes
{
    QString Titulo;
    // One field per cell of the finished row: the statement's columns, less the rate, plus those
    // in Anadidas. For quotations that is 10 - 1 + 1 = 10.
    QStringList Campos;
    QString Total;
    bool Redimensionar = false;
    QString TituloOrden;
    QStringList Columnas; // the statement's, offered to order by
    // Tabla is the alias put before the chosen column. Cabecera is the alias whose Fecha is used
    // for a date column, and is empty when the lines carry their own dates.
    QString Tabla, Cabecera;
    // Must end inside its WHERE, since the ORDER BY is appended to it, and take the code as its
    // only parameter.
    QString Sentencia;       // the customer's or supplier's code bound
    // Counted in the statement's columns, not in the shown fields.
    int ColumnaImporte = -1; // an amount followed by its rate
    // Figures calculated for each row, with their position in the finished row. They must be in
    // ascending order, as each insertion moves the cells after it.
    QList<std::pair<int, std::function<Decimal(int Numero, int Linea)>>> Anadidas;
};

// A pending quantity of a customer order line in the stock unit, as the
// availability counts it.
Decimal EnUnidadMedida(const QString &CodigoArticulo, const Decimal &Cantidad)
{
    // Uses MDAlmacen unchecked, so the caller must have made sure it is there.
    return MDAlmacen->PedidosEnUnidadAlternativa(CodigoArticulo)
               ? MDAlmacen->ConvertirCantidad(Cantidad, CodigoArticulo, QStringLiteral("VentaAMedida"))
               : Cantidad;
}

// Writes the description as "name=value" lines and the rows as one text, and hands both to the
// list dialog. Each row must have as many cells as there are fields.
void MostrarVisor(const TVisorDetalle &Visor, const QList<QStringList> &Filas)
{
    const auto &mantenimiento = TModuloDatos::Ganchos().MantenimientoLista;
    // Where no list dialog is hooked in, the viewer shows nothing and reports nothing.
    if (!mantenimiento)
        return;
    // The number of fields is taken from the list itself, so the two cannot disagree.
    QString parametros = QStringLiteral("Titulo=") + Visor.Titulo + CRLF + QStringLiteral("Formato=") + Visor.Formato +
                         CRLF + QStringLiteral("NumeroCampos=") + QString::number(Visor.Campos.size()) + CRLF +
                         QStringLiteral("DefinicionCampos=") + Visor.Campos.join(u';') + CRLF;
    if (!Visor.Redimensionar)
        parametros += QStringLiteral("Opciones=NoRedimensionarGrid") + CRLF;
    // The last fixed line has no line end; the optional totals line brings its own in front.
    parametros += QStringLiteral("Modo=Consulta");
    if (!Visor.Total.isEmpty())
        parametros += CRLF + QStringLiteral("CamposTotalizadores=") + Visor.Total;
    QStringList lineas;
    // Relies on Celda having removed these separators from the values.
    for (const QStringList &fila : Filas)
        lineas << fila.join(u'|');
    mantenimiento(parametros, lineas.join(CRLF));
}

// Takes the order lines from the same calculation that gives the pending figure, so the detail
// agrees with it, then reads each line's date and customer.
void VerDetalleEnvios(const QString &CodigoArticulo, bool Previstos)
{
    if (CodigoArticulo.isEmpty() || !MDAlmacen)
        return;
    QString lista;
    QList<QStringList> filas;
    {
        // Only the list is used here; the quantity these calls return is ignored.
        if (Previstos)
            MDAlmacen->CantidadPreEnviarYLista(CodigoArticulo, {}, lista);
        else
            MDAlmacen->CantidadPteEnviarYLista(CodigoArticulo, {}, lista);
        for (const TEntrada &e : Entradas(lista)) {
            // One read per entry. When the order line is not found its date and customer cells
            // stay blank, while the quantity and the order number are still shown.
            const QVariantMap linea = bd::Fila(QStringLiteral("SELECT L.FechaEntrega, P.CodigoCliente, P.Nombre "
                                                              "FROM LPEDIDO L LEFT JOIN PEDIDO P ON "
                                                              "P.NumeroRegistro = L.NumeroRegistro WHERE "
                                                              "L.NumeroRegistro = ? AND L.Linea = ?"),
                                               {e.Numero, e.Linea});
            // The cells follow the order of the fields declared below; the quantity is turned from
            // the order's unit into the stock unit first.
            filas << QStringList{Celda(linea.value(QStringLiteral("FechaEntrega"))),
                                 Cantidad(EnUnidadMedida(CodigoArticulo, CantidadDeLista(e.Cantidad))), e.Documento,
                                 Celda(linea.value(QStringLiteral("CodigoCliente"))),
                                 Celda(linea.value(QStringLiteral("Nombre")))};
        }
    }
    MostrarVisor({(Previstos ? QStringLiteral("Detalle de Cantidad Previsto de Enviar del Artículo: ")
                             : QStringLiteral("Detalle de Cantidad Pendiente de Enviar del Artículo: ")) +
                      CodigoArticulo,
                  {QStringLiteral("FechaEntrega,ftDateTime,0"), QStringLiteral("Cantidad,ftFloat,0"),
                   QStringLiteral("NumeroRegistro,ftString,15"), QStringLiteral("CodigoCliente,ftInteger,0"),
                   QStringLiteral("Nombre,ftString,40")}},
                 filas);
}

} // namespace

void VerDetalleCantidadPendienteEnviar(const QString &CodigoArticulo)
{
    VerDetalleEnvios(CodigoArticulo, false);
}

void VerDetalleCantidadPrevistoEnviar(const QString &CodigoArticulo)
{
    VerDetalleEnvios(CodigoArticulo, true);
}

void VerDetalleCantidadPendienteRecibir(const QString &CodigoArticulo)
{
    if (!MDAlmacen)
        return;
    // Asked before the check for an empty article, so an extension is also called with an empty
    // code.
    if (MDAlmacen->MetodoExtImplementado(QStringLiteral("VerDetalleCantidadPendienteRecibir")) && MDAlmacenExt)
        return MDAlmacenExt->VerDetalleCantidadPendienteRecibir(CodigoArticulo);
    if (CodigoArticulo.isEmpty())
        return;
    QString lista;
    QList<QStringList> filas;
    {
        // The quantities are requested in "UnidadMedida", so they are shown as they come, without
        // the conversion shipments need.
        MDAlmacen->CantidadPteRecibirYLista(CodigoArticulo, {}, lista, QStringLiteral("UnidadMedida"));
        for (const TEntrada &e : Entradas(lista)) {
            // Purchase orders belong to a module the company may not have.
            const QVariantMap linea = bd::Fila(
                QStringLiteral("SELECT L.FechaEntrega, P.CodigoProveedor, P.Nombre, L.Destino FROM LPEDIDOC L LEFT "
                               "OUTER JOIN PEDIDOC P ON L.NumeroPedido = P.NumeroPedido WHERE L.NumeroPedido = ? AND "
                               "L.Linea = ?"),
                {e.Numero, e.Linea}, bd::SiHayTabla());
            // An order line that cannot be read gives six empty cells, one per field, which keeps
            // the row at its full width.
            if (linea.isEmpty())
                filas << QStringList(6);
            else
                filas << QStringList{Celda(linea.value(QStringLiteral("FechaEntrega"))),
                                     e.Cantidad,
                                     e.Documento,
                                     Celda(linea.value(QStringLiteral("CodigoProveedor"))),
                                     Celda(linea.value(QStringLiteral("Nombre"))),
                                     Celda(linea.value(QStringLiteral("Destino")))};
        }
    }
    MostrarVisor({QStringLiteral("Detalle de Cantidad Pendiente de Recibir del Artículo: ") + CodigoArticulo,
                  {QStringLiteral("FechaEntrega,ftDateTime,0"), QStringLiteral("Cantidad,ftFloat,0"),
                   QStringLiteral("NumeroPedido,ftString,15"), QStringLiteral("CodigoProveedor,ftInteger,0"),
                   QStringLiteral("Nombre,ftString,40"), QStringLiteral("Destino,ftString,20")}},
                 filas);
}

// Builds one row for a production order. Both branches fill the same map under the same column
// names, so the cells are made once at the end and a name that was not read gives an empty cell.
static QStringList FilaOrden(const QString &Documento, int Numero, int Linea, const QString &Cantidad, bool OT,
                             bool ConArticulo)
{
    // date ; quantity ; order ; customer ; name [; article ; description]; the production tables may be missing.
    QVariantMap datos;
    if (OT) {
        // The start date takes the name FechaEntrega and the article the name CodigoComponente, to
        // fit the names the other branch reads.
        datos = bd::Fila(QStringLiteral("SELECT OT.FechaInicio AS FechaEntrega, OT.CodigoCliente, C.Nombre, "
                                        "OT.CodigoArticulo AS CodigoComponente, A.Descripcion FROM ORDENF OT LEFT "
                                        "OUTER JOIN CLIENTE C ON C.Codigo = OT.CodigoCliente LEFT OUTER JOIN ARTICULO "
                                        "A ON A.Codigo = OT.CodigoArticulo WHERE NumeroOrden = ?"),
                         {Numero}, bd::SiHayTabla());
    } else {
        datos = bd::Fila(QStringLiteral("SELECT O.FechaEntrega, O.CodigoCliente, C.Nombre FROM ORDEN O LEFT "
                                        "OUTER JOIN CLIENTE C ON C.Codigo = O.CodigoCliente WHERE O.Numero = ?"),
                         {Numero}, bd::SiHayTabla());
        // The component hangs from the order's operation, with the entry's line as its sequence
        // number. Its two columns are merged into the map beside the order's, with no name in
        // common.
        if (ConArticulo)
            datos.insert(
                bd::Fila(QStringLiteral("SELECT O.CodigoComponente, A.Descripcion FROM OORDEN O LEFT OUTER JOIN "
                                        "ARTICULO A ON A.Codigo = O.CodigoComponente WHERE O.NumeroOrden = ? AND "
                                        "O.NumeroSecuencia = ?"),
                         {Numero, Linea}, bd::SiHayTabla()));
    }
    const auto celda = [&datos](const char *Columna) { return Celda(datos.value(QLatin1String(Columna))); };
    QStringList fila{celda("FechaEntrega"), Cantidad, Documento, celda("CodigoCliente"), celda("Nombre")};
    // Seven cells instead of five; VerDetalleFabricacion adds its two extra fields on the same
    // condition.
    if (ConArticulo)
        fila << celda("CodigoComponente") << celda("Descripcion");
    return fila;
}

// Serves both manufacturing lists: what is still to be made of the article, and what orders
// reserve of it. Only the reserved list needs the article columns, since there the order makes
// something else.
static void VerDetalleFabricacion(const QString &CodigoArticulo, bool Reservada)
{
    if (CodigoArticulo.isEmpty() || !MDAlmacen)
        return;
    // Without production orders in the company there is nothing to show.
    if (!bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ORDEN"), {}, bd::SiHayTabla()).isValid())
        return;
    QList<QStringList> filas;
    {
        QString lista, ordenes;
        if (Reservada)
            MDAlmacen->ListaReservadoFabricacion(CodigoArticulo, ordenes, lista);
        else
            MDAlmacen->PendienteFabricacionYLista(CodigoArticulo, lista);
        // Reservada doubles as ConArticulo, so rows and fields widen together.
        for (const TEntrada &e : Entradas(lista))
            filas << FilaOrden(e.Documento, e.Numero, e.Linea, e.Cantidad, e.OT, Reservada);
    }
    QStringList campos{QStringLiteral("FechaEntrega,ftDateTime,0"), QStringLiteral("Cantidad,ftFloat,0"),
                       QStringLiteral("NumeroOrden,ftString,15"), QStringLiteral("CodigoCliente,ftInteger,0"),
                       QStringLiteral("Nombre,ftString,40")};
    if (Reservada)
        campos << QStringLiteral("CodigoArticulo,ftString,30") << QStringLiteral("Descripcion,ftString,40");
    MostrarVisor({(Reservada ? QStringLiteral("Detalle de Cantidad Reservada en Fabricación del Artículo: ")
                             : QStringLiteral("Detalle de Cantidad Pendiente de Fabricar del Artículo: ")) +
                      CodigoArticulo,
                  campos},
                 filas);
}

void VerDetalleCantidadPendienteFabricar(const QString &CodigoArticulo)
{
    VerDetalleFabricacion(CodigoArticulo, false);
}

void VerDetalleCantidadReservadaFabricacion(const QString &CodigoArticulo)
{
    VerDetalleFabricacion(CodigoArticulo, true);
}

// Takes "120" for a whole document or "120/3" for one line, and a comma-separated list of types.
// "120/3" with "SV, EDV" binds 120, 3, SV and EDV in that order. A text that is not a number still
// opens the viewer, with no rows.
void VerDetalleMovimientosDocumento(const QString &NumeroDocumento, const QString &TiposMovimiento)
{
    if (NumeroDocumento.trimmed().isEmpty())
        return;
    // The document and its line are numbers; any other text names no document.
    bool numeroValido = false, lineaValida = true;
    const qint64 numero = NumeroDocumento.section(u'/', 0, 0).trimmed().toLongLong(&numeroValido);
    // Takes everything after the first slash, so "120/3/4" leaves "3/4", which is not a number and
    // finds nothing.
    const QString textoLinea = NumeroDocumento.section(u'/', 1).trimmed();
    // An empty line text leaves lineaValida true: it means all lines of the document, not a
    // mistake.
    const qint64 linea = textoLinea.isEmpty() ? 0 : textoLinea.toLongLong(&lineaValida);
    QList<QStringList> filas;
    if (numeroValido && lineaValida) {
        // The inner join leaves out movements whose article is no longer in ARTICULO. The nine
        // columns stand in the order of the fields below, as the cells are copied across by
        // position.
        QString sentencia = QStringLiteral(
            "SELECT M.CodigoArticulo, A.Descripcion, M.Fecha, M.TipoMovimiento, M.CodigoCuenta, M.CodigoAlmacen, "
            "M.Cantidad, M.Version, M.NumeroLote FROM MOVIMTO M JOIN ARTICULO A ON M.CodigoArticulo = A.Codigo WHERE "
            "M.NumeroDocumento = ?");
        // Values are added in the order their question marks enter the statement; a new condition
        // must keep the two in step.
        QVariantList valores{numero};
        if (!textoLinea.isEmpty()) {
            sentencia += QStringLiteral(" AND M.LineaDocumento = ?");
            valores << linea;
        }
        QStringList marcas;
        for (const QString &tipo : TiposMovimiento.split(u',', Qt::SkipEmptyParts)) {
            marcas << QStringLiteral("?");
            valores << tipo.trimmed();
        }
        // Without types there is no condition, and movements of every type are listed. An empty IN
        // () would be a syntax error.
        if (!marcas.isEmpty())
            sentencia += QStringLiteral(" AND M.TipoMovimiento IN (") + marcas.join(u',') + u')';
        // A database error gives a warning and no viewer, so a failed read is not mistaken for a
        // document without movements.
        try {
            bd::Recorrer(sentencia + QStringLiteral(" ORDER BY M.Fecha"), valores, [&filas](const sql::Statement &F) {
                QStringList fila;
                for (int i = 0; i < F.ColumnCount(); ++i)
                    fila << Celda(F.Value(i));
                filas << fila;
            });
        } catch (const sql::SqlError &) {
            MensajeAviso(QStringLiteral("¡Error al intentar ver detalle de movimientos!"));
            return;
        }
    }
    MostrarVisor({QStringLiteral("Detalle de Movimientos del Documento: ") + NumeroDocumento,
                  {QStringLiteral("CodigoArticulo,ftString,30"), QStringLiteral("Descripcion,ftString,40"),
                   QStringLiteral("Fecha,ftDateTime,0"), QStringLiteral("TipoMovimiento,ftString,5"),
                   QStringLiteral("CodigoCuenta,ftInteger,0"), QStringLiteral("CodigoAlmacen,ftString,8"),
                   QStringLiteral("Cantidad,ftFloat,0"), QStringLiteral("Version,ftString,6"),
                   QStringLiteral("NumeroLote,ftString,20")}},
                 filas);
}

// Returns the ORDER BY clause for the column the user picks: "Importe" with alias L gives " ORDER
// BY L.Importe". Without the dialog or a valid choice it returns an empty text and the list is
// still shown, in no set order.
static QString OrdenElegido(const QString &Titulo, const QStringList &Columnas, const QString &Tabla,
                            const QString &Cabecera)
{
    const auto &seleccion = TModuloDatos::Ganchos().SeleccionOpciones;
    if (!seleccion)
        return {};
    // Only the first line of the answer counts; an empty answer gives an empty name, which the
    // next test rejects.
    const QString elegido = seleccion(QStringLiteral("Titulo=") + Titulo + CRLF + QStringLiteral("Formato=0,0,300,0") +
                                          CRLF + QStringLiteral("Opciones=Ordenada"),
                                      Columnas)
                                .split(CRLF, Qt::SkipEmptyParts)
                                .value(0)
                                .trimmed();
    // Only a column of the list orders it.
    if (!Columnas.contains(elegido))
        return {};
    // For lists whose date lives in the header, as with delivery notes, where the lines' alias
    // would name the wrong table.
    if (!Cabecera.isEmpty() && elegido.contains(QLatin1String("Fecha")))
        return QStringLiteral(" ORDER BY ") + Cabecera + QStringLiteral(".Fecha");
    return QStringLiteral(" ORDER BY ") + Tabla + u'.' + elegido;
}

// Runs one list from its description: asks for the order, reads the statement, converts the
// amount, inserts the calculated figures and shows the result.
static void VerDetalleDocumentos(const TDocumentosPendientes &D, int Codigo)
{
    // Testing MDAlmacen here is what lets the functions in Anadidas use it without a check.
    if (Codigo == 0 || !MDAlmacen)
        return;
    // Asked before reading, as the answer becomes part of the statement.
    const QString orden = OrdenElegido(D.TituloOrden, D.Columnas, D.Tabla, D.Cabecera);
    QList<QStringList> filas;
    {
        bd::Recorrer(
            D.Sentencia + orden, {Codigo},
            [&](const sql::Statement &F) {
                QStringList fila;
                // The amount column comes as amount and rate, converted here.
                for (int i = 0; i < F.ColumnCount(); ++i) {
                    if (i == D.ColumnaImporte) {
                        const Decimal importe = Cifra(F.Value(i));
                        // Steps over the rate so that it gets no cell of its own, which is why the
                        // rate must directly follow the amount. For quotations, 7 is the amount, 8
                        // the rate, and the loop goes on at 9 with the state.
                        const Decimal cambio = Cifra(F.Value(++i));
                        // Without the data module the amount is shown unconverted.
                        fila << Cantidad(ModuloDatos ? ModuloDatos->ValorAlCambio(importe, cambio) : importe);
                    } else {
                        fila << Celda(F.Value(i));
                    }
                }
                // The first two columns must be the document and its line wherever Anadidas has
                // entries. In the invoice lists the second is a date, but nothing is calculated
                // there.
                const int numero = F.Value(0).toInt(), linea = F.Value(1).toInt();
                // Done after all columns are read, because the positions count cells of the
                // finished row, without the rate.
                for (const auto &[posicion, calculo] : D.Anadidas)
                    fila.insert(posicion, Cantidad(calculo(numero, linea)));
                filas << fila;
            },
            bd::SiHayTabla());
    }
    // The heading ends with the customer's or supplier's code. Redimensionar also chooses the
    // format, so the two go together.
    MostrarVisor({D.Titulo + QString::number(Codigo), D.Campos, D.Total, D.Redimensionar,
                  D.Redimensionar ? QStringLiteral("0,0,450,0;") : QStringLiteral("0,0,600,0;")},
                 filas);
}

namespace {

// Shared by the customer and supplier quotations, and copied for the supplier's orders, so a
// change of position here reaches all three.
const QStringList CamposOfertas{
    QStringLiteral("NumeroOferta,ftInteger,0"),    QStringLiteral("Linea,ftSmallint,0"),
    QStringLiteral("FechaOferta,ftDateTime,0"),    QStringLiteral("CodigoArticulo,ftString,30"),
    QStringLiteral("Descripcion,ftString,40"),     QStringLiteral("Cantidad,ftFloat,0"),
    QStringLiteral("CantidadPendiente,ftFloat,0"), QStringLiteral("FechaEntrega,ftDateTime,0"),
    QStringLiteral("Importe,ftFloat,0"),           QStringLiteral("Estado,ftString,10")};
// Shared by the customer's delivery notes and the supplier's receipts; both statements must give
// their columns in this order, with the rate after the amount.
const QStringList CamposAlbaranes{
    QStringLiteral("NumeroRegistro,ftInteger,0"), QStringLiteral("Linea,ftSmallint,0"),
    QStringLiteral("Fecha,ftDateTime,0"),         QStringLiteral("CodigoArticulo,ftString,30"),
    QStringLiteral("Descripcion,ftString,40"),    QStringLiteral("Cantidad,ftFloat,0"),
    QStringLiteral("Importe,ftFloat,0")};
const QStringList CamposFacturas{QStringLiteral("NumeroFactura,ftInteger,0"), QStringLiteral("Fecha,ftDateTime,0"),
                                 QStringLiteral("Importe,ftFloat,0")};
// Leaves out the pending quantity: it is calculated row by row after reading, so the database has
// no column to order by.
const QStringList ColumnasOfertas{
    QStringLiteral("NumeroOferta"),   QStringLiteral("Linea"),       QStringLiteral("FechaOferta"),
    QStringLiteral("CodigoArticulo"), QStringLiteral("Descripcion"), QStringLiteral("Cantidad"),
    QStringLiteral("FechaEntrega"),   QStringLiteral("Importe"),     QStringLiteral("Estado")};
// Offers TotalFactura, the column's real name, because the choice goes into the statement; the
// viewer shows the same figure as Importe.
const QStringList ColumnasFacturas{QStringLiteral("NumeroFactura"), QStringLiteral("Fecha"),
                                   QStringLiteral("TotalFactura")};

// The columns offered for ordering line lists, with the document's key column first. ConEntrega is
// for orders, whose lines have a delivery date and a state that delivery notes and receipts do not
// show.
QStringList ColumnasLineas(const QString &Numero, bool ConEntrega)
{
    QStringList columnas{Numero,
                         QStringLiteral("Linea"),
                         QStringLiteral("Fecha"),
                         QStringLiteral("CodigoArticulo"),
                         QStringLiteral("Descripcion"),
                         QStringLiteral("Cantidad")};
    if (ConEntrega)
        columnas << QStringLiteral("FechaEntrega");
    columnas << QStringLiteral("Importe");
    if (ConEntrega)
        columnas << QStringLiteral("Estado");
    return columnas;
}

} // namespace

// A quotation line is pending while it is 'Solicitada' or 'Ofertada'. Its amount is at 7 with the
// rate at 8, and the quantity still to accept goes in at 6, just after the quantity.
void VerDetalleOfertasPendientesCliente(int CodigoCliente)
{
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Ofertas Pendientes de Aceptar del Cliente: "),
         CamposOfertas,
         QStringLiteral("Importe"),
         false,
         QStringLiteral("Selección de la Ordenación"),
         ColumnasOfertas,
         QStringLiteral("L"),
         {},
         QStringLiteral("SELECT L.NumeroOferta, L.Linea, L.FechaOferta, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.FechaEntrega, L.Importe, O.Cambio, L.Estado FROM OFERTA O JOIN LOFERTA L ON "
                        "O.NumeroOferta = L.NumeroOferta WHERE L.Estado IN ('Solicitada', 'Ofertada') AND "
                        "L.CodigoCliente = ?"),
         7,
         {{6, [](int N, int L) { return MDAlmacen->CantidadPteAceptarOferta(N, L); }}}},
        CodigoCliente);
}

// Totals the pending amount, not the full one. The row starts with nine cells; inserting the
// pending quantity at 6 moves the amount to 8 and the state to 9, and inserting the pending amount
// at 9 puts it between them.
void VerDetallePedidosPendientesCliente(int CodigoCliente)
{
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Cliente: "),
         {QStringLiteral("NumeroRegistro,ftInteger,0"), QStringLiteral("Linea,ftSmallint,0"),
          QStringLiteral("Fecha,ftDateTime,0"), QStringLiteral("CodigoArticulo,ftString,30"),
          QStringLiteral("Descripcion,ftString,40"), QStringLiteral("Cantidad,ftFloat,0"),
          QStringLiteral("CantidadPendiente,ftFloat,0"), QStringLiteral("FechaEntrega,ftDateTime,0"),
          QStringLiteral("Importe,ftFloat,0"), QStringLiteral("ImportePendiente,ftFloat,0"),
          QStringLiteral("Estado,ftString,10")},
         QStringLiteral("ImportePendiente"),
         false,
         QStringLiteral("Seleccion de Ordenación"),
         ColumnasLineas(QStringLiteral("NumeroRegistro"), true),
         QStringLiteral("L"),
         {},
         QStringLiteral("SELECT L.NumeroRegistro, L.Linea, L.Fecha, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.FechaEntrega, L.Importe, P.Cambio, L.Estado FROM PEDIDO P JOIN LPEDIDO L ON "
                        "P.NumeroRegistro = L.NumeroRegistro WHERE L.Estado IN ('Previsto', 'Pendiente') AND "
                        "L.CodigoCliente = ?"),
         7,
         {{6, [](int N, int L) { return MDAlmacen->CantidadPteEnviarPedido(N, L); }},
          {9, [](int N, int L) { return MDAlmacen->ImportePteEnviarPedido(N, L); }}}},
        CodigoCliente);
}

// A delivery note line is pending while its invoice number is NULL or 0. The date and the customer
// come from the header, so ordering by date uses alias A.
void VerDetalleAlbaranesPendientesCliente(int CodigoCliente)
{
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Albaranes Pendientes de Facturar del Cliente: "),
         CamposAlbaranes,
         QStringLiteral("Importe"),
         false,
         QStringLiteral("Seleccion de Ordenación"),
         ColumnasLineas(QStringLiteral("NumeroAlbaran"), false),
         QStringLiteral("L"),
         QStringLiteral("A"),
         QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, A.Fecha, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.Importe, A.Cambio FROM ALBARAN A JOIN LALBARAN L ON A.NumeroAlbaran = L.NumeroAlbaran "
                        "WHERE (L.NumeroFactura IS NULL OR L.NumeroFactura = 0) AND A.CodigoCliente = ?"),
         6,
         {}},
        CodigoCliente);
}

// Lists all the customer's invoices, with no condition on their state. The total is at 2 and its
// rate at 3, which leaves the three fields shown.
void VerDetalleFacturasCliente(int CodigoCliente)
{
    VerDetalleDocumentos({QStringLiteral("Detalle de Facturas Realizadas del Cliente: "),
                          CamposFacturas,
                          QStringLiteral("Importe"),
                          true,
                          QStringLiteral("Seleccion de Ordenación"),
                          ColumnasFacturas,
                          QStringLiteral("F"),
                          {},
                          QStringLiteral("SELECT F.NumeroFactura, F.Fecha, F.TotalFactura, F.Cambio FROM FACTURA F "
                                         "WHERE F.CodigoCliente = ?"),
                          2,
                          {}},
                         CodigoCliente);
}

// Same shape as the customer's quotations, read from the supplier tables, but here a single state,
// 'Pendiente', marks a line as open.
void VerDetalleOfertasPendientesProveedor(int CodigoProveedor)
{
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Ofertas Pendientes de Aceptar del Proveedor: "),
         CamposOfertas,
         QStringLiteral("Importe"),
         false,
         QStringLiteral("Selección de la Ordenación"),
         ColumnasOfertas,
         QStringLiteral("L"),
         {},
         QStringLiteral("SELECT L.NumeroOferta, L.Linea, L.FechaOferta, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.FechaEntrega, L.Importe, O.Cambio, L.Estado FROM OFERTAP O JOIN LOFERTAP L ON "
                        "O.NumeroOferta = L.NumeroOferta WHERE L.Estado = 'Pendiente' AND L.CodigoProveedor = ?"),
         7,
         {{6, [](int N, int L) { return MDAlmacen->CantidadPteAceptarOfertaProveedor(N, L); }}}},
        CodigoProveedor);
}

void VerDetallePedidosPendientesProveedor(int CodigoProveedor)
{
    // A copy, since the shared list is constant. Only the names at 0 and 2 change; the other
    // fields match an order line position by position.
    QStringList campos = CamposOfertas;
    campos[0] = QStringLiteral("NumeroRegistro,ftInteger,0");
    campos[2] = QStringLiteral("Fecha,ftDateTime,0");
    // The total is the full amount of the lines; unlike the customer's orders, no pending amount
    // is calculated here.
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Proveedor: "),
         campos,
         QStringLiteral("Importe"),
         false,
         QStringLiteral("Seleccion de Ordenación"),
         ColumnasLineas(QStringLiteral("NumeroPedido"), true),
         QStringLiteral("L"),
         {},
         QStringLiteral("SELECT L.NumeroPedido, L.Linea, L.Fecha, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.FechaEntrega, L.Importe, P.Cambio, L.Estado FROM PEDIDOC P JOIN LPEDIDOC L ON "
                        "P.NumeroPedido = L.NumeroPedido WHERE L.Estado IN ('Previsto', 'Pendiente') AND "
                        "L.CodigoProveedor = ?"),
         7,
         {{6, [](int N, int L) { return MDAlmacen->CantidadPteRecibirPedido(N, L); }}}},
        CodigoProveedor);
}

// The invoice number is compared as text here, so a line is pending when it is NULL or empty,
// where the customer's delivery notes test for 0. The date comes from the receipt header, alias E.
void VerDetalleRecepcionesPendientesProveedor(int CodigoProveedor)
{
    VerDetalleDocumentos(
        {QStringLiteral("Detalle de Recepciones Pendientes de Facturar del Proveedor: "),
         CamposAlbaranes,
         QStringLiteral("Importe"),
         false,
         QStringLiteral("Seleccion de Ordenación"),
         ColumnasLineas(QStringLiteral("NumeroRegistro"), false),
         QStringLiteral("L"),
         QStringLiteral("E"),
         QStringLiteral("SELECT L.NumeroRegistro, L.Linea, E.Fecha, L.CodigoArticulo, L.Descripcion, L.Cantidad, "
                        "L.Importe, E.Cambio FROM ENTRADA E JOIN LENTRADA L ON E.NumeroRegistro = L.NumeroRegistro "
                        "WHERE (L.NumeroFactura IS NULL OR L.NumeroFactura = '') AND E.CodigoProveedor = ?"),
         6,
         {}},
        CodigoProveedor);
}

// As for the customer, all invoices are listed, whatever their state, and nothing is calculated
// per row.
void VerDetalleFacturasProveedor(int CodigoProveedor)
{
    VerDetalleDocumentos({QStringLiteral("Detalle de Facturas Realizadas del Proveedor: "),
                          CamposFacturas,
                          QStringLiteral("Importe"),
                          true,
                          QStringLiteral("Seleccion de Ordenación"),
                          ColumnasFacturas,
                          QStringLiteral("F"),
                          {},
                          QStringLiteral("SELECT F.NumeroFactura, F.Fecha, F.TotalFactura, F.Cambio FROM FACTURAC F "
                                         "WHERE F.CodigoProveedor = ?"),
                          2,
                          {}},
                         CodigoProveedor);
}

} // namespace qvn
