/*
 * Turns the packing rows of one delivery note into ODETTE label rows and writes the label numbers
 * back to LPACKING. GenerarEtiquetasOdette loads the note, its customer and the packing rows, then
 * walks the rows in Linea order and asks TEjecucionOdette for labels where a container, package or
 * article row calls for them. That object reserves numbers from the PARAODET counter, fills the
 * label fields from note, customer and article, and widens the shared Rango as it goes. Container
 * runs need a second pass after the walk, since the sums per article are complete only then.
 */
#include "EtiquetasOdette.h"

#include <genew/data/Mensajes.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

namespace qvn {

using namespace ventas;

namespace {

// Surrounding blanks are tolerated, but empty text, "3.5" or a number too large for an int gives
// no value, which is kept apart from a typed 0.
std::optional<int> EnteroTecleado(const QString &Texto)
{
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

// Pads with zeros to at least 8 digits, so 123 becomes "00000123"; a longer number keeps its
// digits. The ODETTE row and the mark on LPACKING both use this form, so they can be matched as
// text.
QString Codigo(qint64 Numero)
{
    return QStringLiteral("%1").arg(Numero, 8, 10, QLatin1Char('0'));
}

// A missing field, a null or an empty row (record not found) comes out as an empty string, which
// lets the callers test for emptiness instead of checking each lookup.
QString Texto(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString();
}

// What one label carries besides its note line.
struct TValoresEtiqueta
{
    double PesoNeto = 0, PesoBruto = 0, Cantidad = 0;
    // Text and not a number, because container and package labels print a position such as "2/5"
    // while the others print a plain count.
    QString Bultos;
};

// One packing row as the run reads it.
struct TFilaPacking
{
    // GenerarEtiquetasOdette fills this struct by position, so a field moved or inserted here must
    // be moved in that initialiser too.
    int Linea = 0, LineaAlbaran = 0, Contenedor = 0, Envase = 0;
    int EtiquetasContenedor = 0, EtiquetasEnvase = 0, EtiquetasArticulo = 0;
    double PesoNeto = 0, PesoBrutoConEnvase = 0, PesoBrutoConContenedor = 0, Cantidad = 0;
};

// The per-article rows of the container labels.
struct TArticuloContenedor
{
    // PesoNeto and Cantidad are sums over the rows of one article in one container; PesoBruto and
    // LineaAlbaran are those of the last such row, and Bultos counts the rows.
    double PesoNeto = 0, PesoBruto = 0, Cantidad = 0;
    int Bultos = 0, LineaAlbaran = 0;
};

// The state of one run over one note: the note and customer rows, read once by the caller, and the
// range of numbers used so far. Etiquetas is the way in; it calls Reservar once and then Grabar
// for each number.
class TEjecucionOdette
{
public:
    TEjecucionOdette(int NumeroAlbaran, QVariantMap Albaran, QVariantMap Cliente)
        : numeroAlbaran_(NumeroAlbaran), albaran_(std::move(Albaran)), cliente_(std::move(Cliente))
    {
        // Read once here, as it is the same on each label of the run; without a PARAODET row it
        // stays empty.
        direccionProveedor_ =
            Texto(bd::Fila(QStringLiteral("SELECT DireccionProveedor FROM PARAODET ORDER BY IdRegistro"), {},
                           bd::SiHayTabla()),
                  "DireccionProveedor");
    }

    // N labels of one note line; the last number written, or -1.
    qint64 Etiquetas(int LineaAlbaran, int N, const TValoresEtiqueta &Valores)
    {
        // The whole block is reserved before the first insert, so the N labels are consecutive. N
        // must be at least 1; the callers test their label counts before coming here.
        const std::optional<qint64> primera = Reservar(N);
        if (!primera)
            return -1;
        for (qint64 numero = *primera; numero < *primera + N; ++numero) {
            // Primera is set by the first label only, and 0 is a valid number, hence the test
            // through Vacio and not against 0.
            if (Rango.Vacio())
                Rango.Primera = numero;
            // Raised before the insert, so the range takes in a number even when Grabar then fails
            // to write its row.
            Rango.Ultima = std::max(Rango.Ultima, numero);
            Grabar(numero, LineaAlbaran, Valores);
        }
        return *primera + N - 1;
    }

    // Public because GenerarEtiquetasOdette clears it between the two passes of a container run.
    TRangoEtiquetasOdette Rango;

private:
    // N consecutive numbers taken from the counter in one transaction: the
    // first, or none once the failure is told.
    std::optional<qint64> Reservar(int N)
    {
        qint64 siguiente = 0;
        const QString error = EnUnidadDeTrabajo([&] {
            // The counter is raised before it is read, so within the transaction the SELECT below
            // sees this run's own increase. When the update touches no row the table is empty, and
            // a first row is created with the counter already at N.
            if (bd::Ejecutar(QStringLiteral("UPDATE PARAODET SET ContadorEtiquetas = ISNULL(ContadorEtiquetas, 0) + ?"),
                             {N}) == 0)
                InsertarFila(QStringLiteral("PARAODET"),
                             {{QStringLiteral("IdRegistro"), 1}, {QStringLiteral("ContadorEtiquetas"), N}});
            siguiente = bd::Fila(QStringLiteral("SELECT ContadorEtiquetas FROM PARAODET ORDER BY IdRegistro"))
                            .value(QStringLiteral("ContadorEtiquetas"))
                            .toLongLong();
            // An empty text tells the unit of work that there was no error.
            return QString();
        });
        // On failure the caller gets no number, so Etiquetas writes no label and returns -1, which
        // MarcarPacking takes as nothing to mark.
        if (!error.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No ha sido actualizado el contador de etiquetas!. Motivo: ") + error);
            return std::nullopt;
        }
        // The counter holds the next free number. With 120 stored and N = 3 it becomes 123, the
        // first number is 120 and the labels are 120, 121 and 122; on a new row the numbering
        // starts at 0.
        return siguiente - N;
    }

    void Grabar(qint64 Numero, int LineaAlbaran, const TValoresEtiqueta &Valores)
    {
        // The exception is stopped here so that one row that cannot be inserted costs a warning
        // and not the rest of the run.
        try {
            InsertarFila(QStringLiteral("ODETTE"), Etiqueta(Numero, LineaAlbaran, Valores));
        } catch (const std::exception &) {
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar la etiqueta Odette Nº ") + Codigo(Numero) +
                         QStringLiteral("! Revise el contador en los parametros de EDI-Odette"));
        }
    }

    QString DocumentoEtiqueta(const QString &Opcion, int LineaAlbaran, const QVariantMap &Linea) const
    {
        const QString albaranLinea = QString::number(numeroAlbaran_) + u'/' + QString::number(LineaAlbaran);
        if (Opcion == u"Numero AVIEXP") {
            const QString observaciones = Texto(
                bd::Fila(QStringLiteral("SELECT Observaciones FROM LPEDIDO WHERE NumeroRegistro = ? AND "
                                        "Linea = ?"),
                         {Linea.value(QStringLiteral("NumeroRegistro")), Linea.value(QStringLiteral("LineaRegistro"))},
                         bd::SiHayTabla()),
                "Observaciones");
            // The order line's remarks are printed unless they are empty or hold exactly one " -
            // ". So "A - B" gives the note/line text, while "A" and "A - B - C" are printed as
            // they stand.
            return observaciones.isEmpty() || observaciones.count(QStringLiteral(" - ")) == 1 ? albaranLinea
                                                                                              : observaciones;
        }
        // The order's SuPedido is used when the order is found, even if it is empty; the note's
        // own value replaces it only when the order row is missing.
        if (Opcion == u"Numero Pedido" && !Linea.isEmpty()) {
            const QVariantMap pedido = bd::Fila(QStringLiteral("SELECT SuPedido FROM PEDIDO WHERE NumeroRegistro = ?"),
                                                {Linea.value(QStringLiteral("NumeroRegistro"))}, bd::SiHayTabla());
            return pedido.isEmpty() ? Texto(albaran_, "SuPedido") : Texto(pedido, "SuPedido");
        }
        // Reached by other options, and by "Numero Pedido" when the note line was not found.
        return {};
    }

    QVariantMap Etiqueta(qint64 Numero, int LineaAlbaran, const TValoresEtiqueta &Valores) const
    {
        // The note line and the article are looked up anew for each label; if either is missing
        // its fields come out empty and the row is still built.
        const QVariantMap linea = bd::Fila(
            QStringLiteral("SELECT Linea, CodigoArticulo, NumeroLote, NumeroRegistro, LineaRegistro FROM LALBARAN "
                           "WHERE NumeroAlbaran = ? AND Linea = ?"),
            {numeroAlbaran_, LineaAlbaran}, bd::SiHayTabla());
        const QString codigoArticulo = Texto(linea, "CodigoArticulo");
        const QVariantMap articulo = bd::Fila(
            QStringLiteral(
                "SELECT Codigo, Descripcion, UnidadMedida, Version, CalidadConcertada FROM ARTICULO WHERE Codigo = ?"),
            {codigoArticulo}, bd::SiHayTabla());
        const QString calidad = Texto(articulo, "CalidadConcertada");
        const int codigoCliente = cliente_.value(QStringLiteral("Codigo")).toInt();
        // The values asked for in Campos, separated by ";", are read back by position in the same
        // order. Without the warehouse module the list is empty, so its users must check the size
        // or use value().
        const auto especificacion = [&](const QString &Campos) {
            return MDAlmacen ? MDAlmacen->MirarEspecificacionCliente(codigoCliente, codigoArticulo, Campos).toList()
                             : QVariantList();
        };
        const auto opcion = [this](const char *Campo) { return Texto(cliente_, Campo); };

        QVariantMap e;
        const auto poner = [&e](const char *Campo, const QVariant &Valor) {
            e.insert(QString::fromLatin1(Campo), Valor);
        };
        // Stores the customer's option as it is, and the value beside it only when that option is
        // filled; otherwise the value column gets a null.
        const auto siOpcion = [&](const char *Opcion, const char *Campo, const QVariant &Valor) {
            poner(Opcion, opcion(Opcion));
            poner(Campo, opcion(Opcion).isEmpty() ? QVariant() : Valor);
        };
        poner("CodigoEtiqueta", Codigo(Numero));
        const QString crlf = QStringLiteral("\r\n");
        // The customer's Nombre only decides which name is used; the name itself and the address
        // come from the note, so they are those it was issued with.
        poner("Receptor", (opcion("Nombre").isEmpty() ? Texto(albaran_, "RazonSocial") : Texto(albaran_, "Nombre")) +
                              crlf + Texto(albaran_, "Direccion") + crlf + Texto(albaran_, "CodigoPostal") + u' ' +
                              Texto(albaran_, "Poblacion") + u' ' + Texto(albaran_, "Provincia") + u' ' +
                              Texto(albaran_, "Pais"));
        siOpcion("OpcMuellePuerta", "MuellePuerta", Texto(albaran_, "CodigoDireccionEnvio"));
        poner("OpcNumeroDocumento", opcion("OpcNumeroDocumento"));
        poner("NumeroDocumento", DocumentoEtiqueta(opcion("OpcNumeroDocumento"), LineaAlbaran, linea));
        poner("DireccionProveedor", direccionProveedor_);
        poner("PesoNeto", Valores.PesoNeto);
        poner("PesoBruto", Valores.PesoBruto);
        poner("OpcPeso", opcion("OpcPeso"));
        poner("NumeroBultos", Valores.Bultos);

        // The VSP symbol needs both the customer's option and an article quality that includes
        // VSP. "Con Simbolo VSP" with quality "AQP" therefore becomes "Normal", and an empty
        // option stays empty.
        const QString referencia = opcion("OpcReferencia");
        const QString opcReferencia = referencia == u"Con Simbolo VSP" && (calidad == u"VSP" || calidad == u"VSP+AQP")
                                          ? referencia
                                      : referencia.isEmpty() ? QString()
                                                             : QStringLiteral("Normal");
        poner("OpcReferencia", opcReferencia);
        QString modalidad, descripcion;
        if (!opcReferencia.isEmpty()) {
            const QVariantList valores =
                especificacion(QStringLiteral("CodigoAlternativo;VersionAlternativa;Descripcion"));
            // The size check guards the at() calls. With fewer than three values Referencia is not
            // put in the row at all, and version and description fall back to the article's own
            // below.
            if (valores.size() >= 3) {
                poner("Referencia", valores.at(0).toString());
                modalidad = valores.at(1).toString();
                descripcion = valores.at(2).toString();
            }
        }
        poner("ModalidadIngenieria", modalidad.isEmpty() ? Texto(articulo, "Version") : modalidad);
        poner("Descripcion", descripcion.isEmpty() ? Texto(articulo, "Descripcion") : descripcion);
        poner("Cantidad", Valores.Cantidad);
        // Unlike the other Opc fields set here, this one takes the article's unit of measure and
        // not a customer option.
        poner("OpcCantidad", Texto(articulo, "UnidadMedida"));
        siOpcion("OpcReferenciaProveedor", "ReferenciaProveedor", Texto(articulo, "Codigo"));
        poner("IdtReferenciaProveedor", opcion("IdtReferenciaProveedor"));
        poner("CodigoProveedor", opcion("CodigoProveedor"));
        siOpcion("OpcFecha", "Fecha", albaran_.value(QStringLiteral("Fecha")));
        siOpcion("OpcNumeroSerie", "NumeroSerie", Codigo(Numero));

        // A lot option configured for this customer and article wins and is used as it stands;
        // only without one is the customer's general option matched against the article's quality.
        QString lote = especificacion(QStringLiteral("ConfiguracionEDI:NumeroLote")).value(0).toString();
        if (lote.isEmpty())
            lote = OpcionNumeroLoteOdette(opcion("OpcNumeroLote"), calidad);
        poner("OpcNumeroLote", lote);
        poner("NumeroLote", lote.isEmpty() ? QVariant() : linea.value(QStringLiteral("NumeroLote")));
        return e;
    }

    int numeroAlbaran_;
    QVariantMap albaran_, cliente_;
    QString direccionProveedor_;
};

// The label's number on its packing rows: Columna of the rows Donde names.
void MarcarPacking(const char *Columna, qint64 Numero, const QString &Donde, const QVariantList &Valores)
{
    // -1 means that no numbers could be reserved, and the packing rows then keep the mark they
    // had.
    if (Numero < 0)
        return;
    // The number goes first because the SET placeholder comes before those of Donde. Columna and
    // Donde enter the statement as text, so they must be fixed literals, with the values passed as
    // parameters.
    QVariantList valores{Codigo(Numero)};
    valores << Valores;
    bd::Ejecutar(QStringLiteral("UPDATE LPACKING SET ") + QString::fromLatin1(Columna) + QStringLiteral(" = ? WHERE ") +
                     Donde,
                 valores);
}

} // namespace

QString OpcionNumeroLoteOdette(const QString &OpcionCliente, const QString &Calidad)
{
    // For "Con Simbolos VSP y AQP" the quality "VSP+AQP" must be tested first, or the VSP test
    // below would cut it down to one symbol. Quality "VSP" then gives "Con Simbolo VSP", and "AQP"
    // gives "Con Simbolo AQP".
    const bool ambos = OpcionCliente == u"Con Simbolos VSP y AQP";
    const bool vsp = Calidad == u"VSP" || Calidad == u"VSP+AQP";
    const bool aqp = Calidad == u"AQP" || Calidad == u"VSP+AQP";
    if (ambos && Calidad == u"VSP+AQP")
        return OpcionCliente;
    if ((ambos || OpcionCliente == u"Con Simbolo VSP") && vsp)
        return QStringLiteral("Con Simbolo VSP");
    if ((ambos || OpcionCliente == u"Con Simbolo AQP") && aqp)
        return QStringLiteral("Con Simbolo AQP");
    return OpcionCliente;
}

TRangoEtiquetasOdette GenerarEtiquetasOdette(int NumeroAlbaran, const QString &Tipo, const QString &DesdeLinea,
                                             const QString &HastaLinea)
{
    const std::optional<int> desde = EnteroTecleado(DesdeLinea), hasta = EnteroTecleado(HastaLinea);
    const QVariantMap albaran =
        bd::Fila(QStringLiteral("SELECT * FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran}, bd::SiHayTabla());
    const QVariantMap cliente = albaran.isEmpty()
                                    ? QVariantMap()
                                    : bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"),
                                               {albaran.value(QStringLiteral("CodigoCliente"))}, bd::SiHayTabla());
    // An unknown note leaves cliente empty too, so this one test covers bad bounds, a missing note
    // and a missing customer. Nothing has been written or reserved yet.
    if (!desde || !hasta || cliente.isEmpty())
        return {};

    QList<TFilaPacking> filas;
    // The order by Linea matters: the loop below recognises the end of a container or package by
    // comparing a row with the next one.
    for (const QVariantMap &f : bd::Filas(
             QStringLiteral("SELECT Linea, LineaAlbaran, NumeroEnvaseContenedor, NumeroEnvase, PesoNeto, "
                            "PesoBrutoConEnvase, PesoBrutoConContenedor, Cantidad, CantidadEtiqEnvase, "
                            "CantidadEtiqContenedor, CantidadEtiqArticulo FROM LPACKING WHERE NumeroAlbaran = ? AND "
                            "LineaAlbaran >= ? AND LineaAlbaran <= ? ORDER BY NumeroAlbaran, Linea"),
             {NumeroAlbaran, *desde, *hasta}, bd::SiHayTabla())) {
        const auto entero = [&f](const char *Campo) { return f.value(QString::fromLatin1(Campo)).toInt(); };
        const auto real = [&f](const char *Campo) { return f.value(QString::fromLatin1(Campo)).toDouble(); };
        filas << TFilaPacking{entero("Linea"),
                              entero("LineaAlbaran"),
                              entero("NumeroEnvaseContenedor"),
                              entero("NumeroEnvase"),
                              entero("CantidadEtiqContenedor"),
                              entero("CantidadEtiqEnvase"),
                              entero("CantidadEtiqArticulo"),
                              real("PesoNeto"),
                              real("PesoBrutoConEnvase"),
                              real("PesoBrutoConContenedor"),
                              real("Cantidad")};
    }
    // Besides ending early, this keeps last() below from being called on an empty list.
    if (filas.isEmpty())
        return {};
    // The figure after the slash on the labels is the container or package number of the last row
    // read, which relies on those numbers rising with Linea.
    const int totalContenedores = filas.last().Contenedor, totalEnvases = filas.last().Envase;

    // The row's note line and its article; an empty code when either is missing.
    const auto articuloDeLinea = [NumeroAlbaran](int LineaAlbaran) {
        const QString codigo =
            Texto(bd::Fila(QStringLiteral("SELECT CodigoArticulo FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
                           {NumeroAlbaran, LineaAlbaran}, bd::SiHayTabla()),
                  "CodigoArticulo");
        // The article itself must exist, not just its code on the note line; the main loop skips
        // the row on an empty answer.
        return codigo.isEmpty() || bd::Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {codigo},
                                            bd::SiHayTabla())
                                       .isEmpty()
                   ? QString()
                   : codigo;
    };
    const auto masaNeta = [](const QString &CodigoArticulo) {
        return bd::Fila(QStringLiteral("SELECT MasaNeta FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo},
                        bd::SiHayTabla())
            .value(QStringLiteral("MasaNeta"))
            .toDouble();
    };

    TEjecucionOdette ejecucion(NumeroAlbaran, albaran, cliente);
    // Keyed by article and container, so an article split over two containers gets two entries.
    // The map's order makes the second pass go by article code, then container.
    std::map<std::pair<QString, int>, TArticuloContenedor> porArticulo;
    const QString porLinea = QStringLiteral("NumeroAlbaran = ? AND Linea = ?");
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const TFilaPacking &fila = filas.at(i);
        // Null on the last row, which closes the last group. The pointer stays valid because filas
        // is not changed during the loop.
        const TFilaPacking *siguiente = i + 1 < filas.size() ? &filas.at(i + 1) : nullptr;
        const QString articulo = articuloDeLinea(fila.LineaAlbaran);
        if (articulo.isEmpty())
            continue;
        if (Tipo == u"Contenedor") {
            // Runs for each container row, whether or not container labels are due. Two rows of
            // one article in container 2, with 10 and 5 net and 20 and 10 pieces, end as 15 net,
            // 30 pieces and Bultos 2.
            TArticuloContenedor &a = porArticulo[{articulo, fila.Contenedor}];
            a.PesoNeto += fila.PesoNeto;
            // Assigned and not added, because the figure is taken as the gross weight of the whole
            // container, as on the container's own label below.
            a.PesoBruto = fila.PesoBrutoConContenedor;
            a.Cantidad += fila.Cantidad;
            a.Bultos += 1;
            a.LineaAlbaran = fila.LineaAlbaran;
            // Container labels are written once, at the last row of the container, and that row's
            // count decides how many.
            if ((!siguiente || siguiente->Contenedor != fila.Contenedor) && fila.EtiquetasContenedor > 0) {
                // Net weight and quantity go out as 0 here; they are printed by article in the
                // second pass.
                const TValoresEtiqueta valores{0, fila.PesoBrutoConContenedor, 0,
                                               QString::number(fila.Contenedor) + u'/' +
                                                   QString::number(totalContenedores)};
                // Etiquetas runs first, as an argument, and the mark is the last number of its
                // block. It goes on the rows of this note line within the container.
                MarcarPacking("NumeroEtiquetaContenedor",
                              ejecucion.Etiquetas(fila.LineaAlbaran, fila.EtiquetasContenedor, valores),
                              QStringLiteral("NumeroAlbaran = ? AND LineaAlbaran = ? AND NumeroEnvaseContenedor = ?"),
                              {NumeroAlbaran, fila.LineaAlbaran, fila.Contenedor});
            }
        } else if (Tipo == u"Envase") {
            // Both numbers are compared, so package 1 of container 1 followed by package 1 of
            // container 2 counts as two packages.
            if ((!siguiente || siguiente->Envase != fila.Envase || siguiente->Contenedor != fila.Contenedor) &&
                fila.EtiquetasEnvase > 0) {
                const TValoresEtiqueta valores{fila.PesoNeto, fila.PesoBrutoConEnvase, fila.Cantidad,
                                               QString::number(fila.Envase) + u'/' + QString::number(totalEnvases)};
                MarcarPacking("NumeroEtiquetaEnvase",
                              ejecucion.Etiquetas(fila.LineaAlbaran, fila.EtiquetasEnvase, valores), porLinea,
                              {NumeroAlbaran, fila.Linea});
            }
        } else if (Tipo == u"Articulo" && fila.EtiquetasArticulo > 0) {
            // A label for a single unit: the article's MasaNeta serves as both net and gross
            // weight, with quantity 1 and one package.
            const double masa = masaNeta(articulo);
            MarcarPacking(
                "NumeroEtiquetaArticulo",
                ejecucion.Etiquetas(fila.LineaAlbaran, fila.EtiquetasArticulo, {masa, masa, 1, QStringLiteral("1")}),
                porLinea, {NumeroAlbaran, fila.Linea});
        }
    }
    // A Tipo other than the three known ones also leaves here, with an empty range and nothing
    // written.
    if (Tipo != u"Contenedor")
        return ejecucion.Rango;

    // One label per article and container, the listing's range.
    ejecucion.Rango = {};
    // Rango has just been cleared, so if the containers took 100 to 103 and the articles 104 to
    // 106, the caller gets 104 to 106. The returned numbers are not used: LPACKING keeps the
    // containers' marks.
    for (const auto &[clave, a] : porArticulo)
        if (!articuloDeLinea(a.LineaAlbaran).isEmpty())
            ejecucion.Etiquetas(a.LineaAlbaran, 1, {a.PesoNeto, a.PesoBruto, a.Cantidad, QString::number(a.Bultos)});
    return ejecucion.Rango;
}

} // namespace qvn
