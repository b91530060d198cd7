/*
 * Reads an order's operations in sequence order and turns them into flat rows of named columns for
 * the printed route sheet. LineasDocumentoOF drives the walk: a change of component closes the
 * previous one with its materials and opens a new heading, and each operation is followed by its
 * alternatives and a blank row. TLineasDocumento numbers the rows and stamps the order and
 * component on them, while LineaOperacion and Materiales fill in the columns. Times and rates come
 * from Tiempos, which reconciles the two ways a run time can be expressed.
 */
#include "ProdldofLineas.h"

#include <genew/core/SentenciasBD.h>
#include <genew/servicios/RutinasServicio.h>
#include <production/FuncionesProduccion.h>
#include <production/MDProduccion.h>
#include <quality/GamasControl.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// The scale of times and rates in the document.
constexpr int EscalaDocumentoOF = 10;

QString CRLF()
{
    return QStringLiteral("\r\n");
}

// The line numbering of one header row and what every line carries.
class TLineasDocumento
{
public:
    // Componente is the component of the header row, not of the operation printed: lines are
    // matched to their header by order and component, so it stays the same, or empty, for the
    // whole list.
    TLineasDocumento(int NumeroOrden, const QString &Componente) : orden_(NumeroOrden), componente_(Componente) {}
    // Appends a row and returns a reference into the list. The next call may move the list's
    // storage, so a caller must finish one row before asking for another. Linea is the size before
    // the append plus one, hence 1 for the first row.
    QVariantMap &Nueva()
    {
        lineas_.append({{QStringLiteral("NumeroOrden"), orden_},
                        {QStringLiteral("CodigoComponente"), componente_},
                        {QStringLiteral("Linea"), lineas_.size() + 1},
                        {QStringLiteral("LineaMemo"), 0}});
        return lineas_.last();
    }
    QList<QVariantMap> Lineas() const { return lineas_; }

private:
    int orden_;
    QString componente_;
    QList<QVariantMap> lineas_;
};

// Run time of the quantity, time of one piece and pieces an hour, from the
// operation's run time R (hours a piece, or pieces an hour for "P/Hora").
struct TTiemposOperacion
{
    // An empty value means that the figure cannot be worked out, and its column is then left
    // without a number instead of showing 0.
    std::optional<Decimal> Total, Unitario, PorHora, Minima, Maxima;
};

// Q is the quantity of the operation. With "P/Hora", R = 50 and Q = 100 give 2 hours in total and
// 0.02 hours a piece; with any other unit, R = 0.02 and Q = 100 give the same 2 hours and a rate
// of 50 pieces an hour.
TTiemposOperacion Tiempos(const QString &Unidad, const Decimal &R, const Decimal &Q)
{
    TTiemposOperacion t;
    const Decimal minima = Cifra(MDProduccion ? MDProduccion->Parametro(QStringLiteral("ActividadMinima")) : QString());
    const Decimal maxima = Cifra(MDProduccion ? MDProduccion->Parametro(QStringLiteral("ActividadMaxima")) : QString());
    const Decimal estandar =
        Cifra(MDProduccion ? MDProduccion->Parametro(QStringLiteral("ActividadStandard")) : QString());
    if (Unidad == u"P/Hora") {
        // A rate of 0 pieces an hour would be a division by zero, so total and unit time stay
        // empty.
        if (!R.IsZero()) {
            t.Total = Cociente(Q, R);
            t.Unitario = Cociente(Decimal(1), R);
        }
        t.PorHora = R;
        // A rate grows with the activity: 50 pieces an hour at a standard of 100 become 50 * 80 /
        // 100 = 40 at a minimum of 80.
        if (!estandar.IsZero()) {
            t.Minima = Cociente(R * minima, estandar);
            t.Maxima = Cociente(R * maxima, estandar);
        }
        return t;
    }
    t.Total = Q * R;
    t.Unitario = R;
    if (!R.IsZero())
        t.PorHora = Cociente(Decimal(1), R);
    // An activity of 0 would divide by 0: that rate is left out.
    if (!estandar.IsZero() && !minima.IsZero())
        t.Minima = Cociente(R * estandar, minima);
    // A time shrinks as the activity grows, so the division is the other way round from the
    // "P/Hora" case: 0.02 hours at a standard of 100 become 0.02 * 100 / 125 = 0.016 at a maximum
    // of 125.
    if (!estandar.IsZero() && !maxima.IsZero())
        t.Maxima = Cociente(R * estandar, maxima);
    return t;
}

// An empty optional becomes an invalid QVariant, which leaves the column without a value.
QVariant Valor(const std::optional<Decimal> &Numero)
{
    return Numero ? Numero->Normalized().ToVariant() : QVariant();
}

// The name of the operation's centre, or of its supplier for a bought one.
QString NombreProceso(const QVariantMap &Operacion)
{
    // The same column holds a work centre's code for an internal operation and a supplier's number
    // for the rest, which is why it is converted to an integer for PROVEEDR alone.
    const QString proceso = Operacion.value(QStringLiteral("CodigoProceso")).toString();
    if (Operacion.value(QStringLiteral("TipoOperacion")).toString() != u"Interna")
        return bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {proceso.trimmed().toInt()},
                         bd::SiHayTabla())
            .toString();
    return bd::Valor(QStringLiteral("SELECT Descripcion FROM PROCESO WHERE Codigo = ?"), {proceso}).toString();
}

// One line per range: its modality, an empty line for a "Documento" one; nothing for an unknown range.
QString ModalidadesGama(const QVariant &Gamas)
{
    QString texto;
    for (const QString &codigo : CodigosDeGama(Gamas)) {
        const QVariantMap gama =
            bd::Fila(QStringLiteral("SELECT Modalidad FROM GCNTROL WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
        if (gama.isEmpty())
            continue;
        const QString modalidad = gama.value(QStringLiteral("Modalidad")).toString();
        texto += modalidad == u"Documento" ? CRLF() : modalidad + CRLF();
    }
    return texto;
}

// The locations and descriptions of the operation's tools.
QPair<QString, QString> Utillajes(const QVariant &Codigos)
{
    // Empty texts are skipped in each list separately, so the two lists need not run parallel: the
    // second location may belong to the third tool. An unknown tool adds nothing to either.
    QPair<QString, QString> textos;
    for (const QString &codigo : CodigosDeGama(Codigos)) {
        const QVariantMap utillaje = bd::Fila(
            QStringLiteral("SELECT Ubicacion, Descripcion FROM UTILLAJE WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
        if (const QString u = utillaje.value(QStringLiteral("Ubicacion")).toString(); !u.isEmpty())
            textos.first += u + CRLF();
        if (const QString d = utillaje.value(QStringLiteral("Descripcion")).toString(); !d.isEmpty())
            textos.second += d + CRLF();
    }
    return textos;
}

// An operation line, or an alternative's (Alternativa) under its operation's quantity Q.
void LineaOperacion(QVariantMap &Linea, const QVariantMap &Operacion, const Decimal &Q, int NumeroOrden,
                    int SecuenciaOperacion, bool Alternativa, const TOpcionesDocumentoOF &Opciones)
{
    const int secuencia = Operacion.value(QStringLiteral("NumeroSecuencia")).toInt();
    Linea.insert(QStringLiteral("NumeroSecuencia"), secuencia);
    // The asterisks are the start and stop characters of a Code 39 bar code.
    Linea.insert(QStringLiteral("NumeroSecuenciaBar"), QStringLiteral("*%1*").arg(secuencia));
    // Made from the sequence of the main operation, so an alternative carries the same code as the
    // operation it can replace: order 1200, sequence 10 gives "*1200/10*" on both rows.
    Linea.insert(QStringLiteral("NumeroOrdenSecuenciaBar"),
                 QStringLiteral("*%1/%2*").arg(NumeroOrden).arg(SecuenciaOperacion));
    // An alternative shows "Alt" in place of a number, which tells it from its operation on paper.
    Linea.insert(QStringLiteral("NumeroOperacion"),
                 Alternativa ? QStringLiteral("Alt") : Operacion.value(QStringLiteral("NumeroOperacion")).toString());
    Linea.insert(QStringLiteral("CodigoProceso"), Operacion.value(QStringLiteral("CodigoProceso")));
    const QString nombre = NombreProceso(Operacion);
    if (!Alternativa)
        Linea.insert(QStringLiteral("DescripcionProceso"), nombre);
    const QString descripcion = Operacion.value(QStringLiteral("Descripcion")).toString() + CRLF() +
                                Operacion.value(QStringLiteral("DescripcionAmpliada")).toString();
    Linea.insert(QStringLiteral("Descripcion"),
                 Opciones.ListarDescripcionProceso ? nombre + CRLF() + descripcion : descripcion);
    // Quantity, centre name, activity rates and tool descriptions go on the main row alone; an
    // alternative still uses Q for its own times and value.
    if (!Alternativa)
        Linea.insert(QStringLiteral("Cantidad"), Q.ToVariant());
    const Decimal preparacion = Cifra(Operacion.value(QStringLiteral("TiempoPreparacionPrev")));
    const Decimal R = Cifra(Operacion.value(QStringLiteral("TiempoEjecucionPrev")));
    const QString unidad = Operacion.value(QStringLiteral("UnidadTiempo")).toString();
    const TTiemposOperacion t = Tiempos(unidad, R, Q);
    Linea.insert(QStringLiteral("TiempoPreparacionPrev"), preparacion.ToVariant());
    Linea.insert(QStringLiteral("TiempoEjecucionPrev"), Valor(t.Total));
    Linea.insert(QStringLiteral("TiempoEjecucionUnitario"), Valor(t.Unitario));
    Linea.insert(QStringLiteral("ProduccionHora"), Valor(t.PorHora));
    if (!Alternativa) {
        Linea.insert(QStringLiteral("ProduccionMinima"), Valor(t.Minima));
        Linea.insert(QStringLiteral("ProduccionMaxima"), Valor(t.Maxima));
    }
    Linea.insert(QStringLiteral("TiempoPreparacionPrevSexa"), HorasSexagesimales(preparacion));
    // A total that could not be worked out reads "00:00" here, while the decimal column above
    // stays empty.
    Linea.insert(QStringLiteral("TiempoEjecucionPrevSexa"), HorasSexagesimales(t.Total.value_or(Decimal())));
    Linea.insert(QStringLiteral("TiempoEjecucionUnitarioSexa"), HorasSexagesimales(t.Unitario.value_or(Decimal())));
    for (const char *columna :
         {"TipoOperacion", "UnidadTiempo", "PorcentajeDefectuosas", "CodigoGama", "CodigoUtillaje",
          "OperacionCronometrada", "CodigoOperario", "Observaciones", "TextoAviso"})
        Linea.insert(QString::fromLatin1(columna), Operacion.value(QString::fromLatin1(columna)));
    Linea.insert(QStringLiteral("ModalidadGama"), ModalidadesGama(Operacion.value(QStringLiteral("CodigoGama"))));
    const auto [ubicaciones, descripciones] = Utillajes(Operacion.value(QStringLiteral("CodigoUtillaje")));
    Linea.insert(QStringLiteral("UbicacionUtillaje"), ubicaciones);
    if (!Alternativa)
        Linea.insert(QStringLiteral("DescripcionUtillaje"), descripciones);
    // Work not done in house is worth quantity by Tarifa. Internal work is worth its hours,
    // preparation included, by the centre's TarifaCTS: 0.5 hours of preparation and 2 of running
    // at 30 give 75.
    if (Opciones.ListarOrdenesValoradas) {
        Decimal valor;
        if (Operacion.value(QStringLiteral("TipoOperacion")).toString() != u"Interna") {
            valor = Q * Cifra(Operacion.value(QStringLiteral("Tarifa")));
        } else {
            const Decimal tarifa = Cifra(bd::Valor(QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"),
                                                   {Operacion.value(QStringLiteral("CodigoProceso"))}));
            // With "P/Hora" and a rate of 0 there is no run time to value, so the row is worth 0
            // and its preparation is not charged either.
            if (unidad != u"P/Hora" || !R.IsZero())
                valor = (preparacion + t.Total.value_or(Decimal())) * tarifa;
        }
        Linea.insert(QStringLiteral("Valoracion"), RedondearImporte(valor).ToVariant());
    }
    // Purchase lines point back to the operation through Destino, written "OF:order/sequence". Two
    // lines of purchase order 501 print as "501/1,501/2".
    if (!Alternativa && Operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Externa") {
        QStringList pedidos;
        for (const QVariantMap &p : bd::Filas(
                 QStringLiteral("SELECT NumeroPedido, Linea FROM LPEDIDOC WHERE Destino = ? ORDER BY NumeroPedido, "
                                "Linea"),
                 {QStringLiteral("OF:%1/%2").arg(NumeroOrden).arg(secuencia)}, bd::SiHayTabla()))
            pedidos << p.value(QStringLiteral("NumeroPedido")).toString() + u'/' +
                           p.value(QStringLiteral("Linea")).toString();
        Linea.insert(QStringLiteral("PedidosCompra"), pedidos.join(u','));
    }
}

// The materials of a component: nothing when the component has nothing to make.
void Materiales(TLineasDocumento &Lineas, int NumeroOrden, const QString &Componente, const Decimal &CantidadOrden,
                const TOpcionesDocumentoOF &Opciones)
{
    // The base quantity is that of the component's first operation in the whole order. Neither the
    // sequence range nor the filter on external operations applies, so a partial listing shows the
    // same amounts to issue as a full one.
    const Decimal B = Cifra(bd::Valor(QStringLiteral("SELECT TOP 1 Cantidad FROM OORDEN WHERE NumeroOrden = ? AND "
                                                     "CodigoComponente = ? ORDER BY NumeroSecuencia"),
                                      {NumeroOrden, Componente}));
    if (B.IsZero())
        return;
    // A title row; its Observaciones text is the heading for the fixed-width column that the
    // material rows build below. It must be complete before the loop asks for new rows, which may
    // invalidate the reference.
    QVariantMap &cabecera = Lineas.Nueva();
    cabecera.insert(QStringLiteral("Descripcion"), QStringLiteral("M A T E R I A L E S"));
    cabecera.insert(QStringLiteral("Observaciones"), QStringLiteral("N.Op. - Cantidad"));
    for (const QVariantMap &material :
         bd::Filas(QStringLiteral("SELECT * FROM CORDEN WHERE NumeroOrden = ? AND CodigoArticulo = ? ORDER BY "
                                  "NumeroSecuencia"),
                   {NumeroOrden, Componente})) {
        const QString codigo = material.value(QStringLiteral("CodigoComponente")).toString();
        const Decimal porUnidad = Cifra(material.value(QStringLiteral("Cantidad")));
        const QVariantMap articulo = bd::Fila(
            QStringLiteral(
                "SELECT Descripcion, DescripcionAmpliada, Ubicacion, UnidadMedida FROM ARTICULO WHERE Codigo = ?"),
            {codigo});
        QVariantMap &linea = Lineas.Nueva();
        linea.insert(QStringLiteral("CodigoMaterial"), codigo);
        // Stock and prices come from the warehouse module; without it their columns are left out
        // and the rest of the row is still printed.
        if (MDAlmacen)
            linea.insert(QStringLiteral("StockMaterial"), MDAlmacen->StockArticulo(codigo).ToVariant());
        // A material missing from ARTICULO still gets its row, described by its code alone.
        linea.insert(QStringLiteral("Descripcion"),
                     articulo.isEmpty()
                         ? codigo
                         : codigo + QStringLiteral("  ") + articulo.value(QStringLiteral("Descripcion")).toString() +
                               CRLF() + articulo.value(QStringLiteral("DescripcionAmpliada")).toString());
        if (!articulo.isEmpty())
            linea.insert(QStringLiteral("Ubicacion"), articulo.value(QStringLiteral("Ubicacion")));
        // CORDEN holds the amount per unit of the component: 0.5 a unit for a base quantity of 200
        // gives 100 to issue.
        linea.insert(QStringLiteral("Cantidad"), (B * porUnidad).Normalized().ToVariant());
        linea.insert(QStringLiteral("NumeroOperacionDescuento"),
                     material.value(QStringLiteral("NumeroOperacion")).toString());
        linea.insert(QStringLiteral("NumeroSecuenciaOperacion"), material.value(QStringLiteral("NumeroSecuencia")));
        linea.insert(QStringLiteral("DescuentoManual"), material.value(QStringLiteral("DescuentoManual")));
        if (Opciones.ListarOrdenesValoradas && MDAlmacen) {
            const Decimal precio = MDAlmacen->PrecioMedio(codigo);
            // Material rows have no run time, so this column carries the material's price instead.
            linea.insert(QStringLiteral("TiempoEjecucionPrev"), precio.ToVariant());
            linea.insert(QStringLiteral("Valoracion"),
                         RedondearImporte(porUnidad * precio * CantidadOrden).ToVariant());
        }
        // Padded to fixed widths: operation in 4 characters, 4 spaces, amount per unit in 8, then
        // the unit of measure. Longer texts are cut to their first characters so that the columns
        // stay aligned.
        linea.insert(QStringLiteral("Observaciones"),
                     material.value(QStringLiteral("NumeroOperacion")).toString().left(4).rightJustified(4) +
                         QStringLiteral("    ") + porUnidad.ToString().left(8).rightJustified(8) +
                         articulo.value(QStringLiteral("UnidadMedida")).toString());
        // A purchase line bought for this order: "OF:" + order alone or with its sequence, never another order's.
        const QVariantMap compra = bd::Fila(
            QStringLiteral("SELECT TOP 1 NumeroPedido, Linea FROM LPEDIDOC WHERE (Destino = ? OR Destino LIKE ?) AND "
                           "CodigoArticulo = ? ORDER BY NumeroPedido, Linea"),
            {QStringLiteral("OF:%1").arg(NumeroOrden), QStringLiteral("OF:%1/%").arg(NumeroOrden), codigo},
            bd::SiHayTabla());
        // Without a purchase line the row read is empty and both numbers become 0.
        linea.insert(QStringLiteral("NumeroPedidoProveedor"), compra.value(QStringLiteral("NumeroPedido")).toInt());
        linea.insert(QStringLiteral("NumeroLineaProveedor"), compra.value(QStringLiteral("Linea")).toInt());
    }
}

} // namespace

QString HorasSexagesimales(const Decimal &Horas)
{
    // The hours to four decimals as six digits: hours, hundredths of an hour, ten-thousandths.
    const Decimal escaladas = (Horas * Decimal(10000)).Rescaled(0);
    const qint64 digitos = escaladas.ToInt64();
    // 239999 stands for 23.9999 hours, the last value below a full day. A run of 24 hours or more
    // therefore reads "00:00" here, although the decimal column of the same row keeps the real
    // figure.
    if (digitos < 0 || digitos > 239999)
        return QStringLiteral("00:00");
    const int horas = int(digitos / 10000);
    // Hundredths of an hour become minutes in integer arithmetic: 1.75 hours are 17500, the
    // hundredths 75, and 75 * 6 / 10 = 45, so "01:45". The largest, 99, gives 59, so the minutes
    // cannot reach 60.
    const int minutos = int((digitos / 100) % 100) * 6 / 10;
    return QStringLiteral("%1:%2").arg(horas, 2, 10, QLatin1Char('0')).arg(minutos, 2, 10, QLatin1Char('0'));
}

// The filters narrow the operations read, and a component is printed if at least one of its
// operations passes. With no operation left the result is an empty list, without headings or
// materials.
QList<QVariantMap> LineasDocumentoOF(int NumeroOrden, const TOpcionesDocumentoOF &Opciones)
{
    TLineasDocumento lineas(NumeroOrden, Opciones.CodigoComponente);
    // Used for the value of the materials; the operations carry quantities of their own.
    const Decimal cantidadOrden =
        Cifra(bd::Valor(QStringLiteral("SELECT Cantidad FROM ORDEN WHERE Numero = ?"), {NumeroOrden}));
    QString sentencia = QStringLiteral("SELECT * FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia >= ? AND "
                                       "NumeroSecuencia <= ?");
    QVariantList valores{NumeroOrden, Opciones.DesdeSecuencia, Opciones.HastaSecuencia};
    if (!Opciones.CodigoComponente.isEmpty()) {
        sentencia += QStringLiteral(" AND CodigoComponente = ?");
        valores << Opciones.CodigoComponente;
    }
    if (!Opciones.ImprimirOperacionesExternas)
        sentencia += QStringLiteral(" AND TipoOperacion <> 'Externa'");
    // Optional, so that "no component yet" differs from a component whose code is empty.
    std::optional<QString> anterior;
    // Does nothing before the first component. It is called at each change and once more after the
    // loop, because the last component has no following change to close it.
    const auto cerrarComponente = [&] {
        if (anterior && Opciones.ListarMateriales) {
            lineas.Nueva();
            Materiales(lineas, NumeroOrden, *anterior, cantidadOrden, Opciones);
        }
    };
    for (const QVariantMap &operacion : bd::Filas(sentencia + QStringLiteral(" ORDER BY NumeroSecuencia"), valores)) {
        const QString componente = operacion.value(QStringLiteral("CodigoComponente")).toString();
        if (!anterior || *anterior != componente) {
            if (anterior && Opciones.ListarMateriales) {
                cerrarComponente();
                // One more blank row keeps the materials just printed apart from the next heading.
                lineas.Nueva();
            }
            const QVariant descripcion =
                bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {componente});
            // Headings follow the changes of component in sequence order; an article that is not
            // found is announced by its code alone.
            lineas.Nueva().insert(
                QStringLiteral("Descripcion"),
                QStringLiteral("Artículo: ") + componente +
                    (descripcion.isValid() ? QStringLiteral("  ") + descripcion.toString() : QString()));
        }
        const Decimal Q = Cifra(operacion.value(QStringLiteral("Cantidad")));
        const int secuencia = operacion.value(QStringLiteral("NumeroSecuencia")).toInt();
        LineaOperacion(lineas.Nueva(), operacion, Q, NumeroOrden, secuencia, false, Opciones);
        for (const QVariantMap &alternativa : bd::Filas(
                 QStringLiteral("SELECT * FROM OORDALT WHERE NumeroOrden = ? AND NumeroSecuencia = ? ORDER BY Linea"),
                 {NumeroOrden, secuencia})) {
            // Alternatives are checked on their own type, since an internal operation may have an
            // external alternative. Those of an operation that the query left out are not read at
            // all.
            if (!Opciones.ImprimirOperacionesExternas &&
                alternativa.value(QStringLiteral("TipoOperacion")).toString() == u"Externa")
                continue;
            LineaOperacion(lineas.Nueva(), alternativa, Q, NumeroOrden, secuencia, true, Opciones);
        }
        lineas.Nueva();
        // Set after the operation is written: until then the previous component is still needed to
        // detect the change and to print its materials.
        anterior = componente;
    }
    cerrarComponente();
    return lineas.Lineas();
}

} // namespace qvn
