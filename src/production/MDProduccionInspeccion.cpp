// The generation of inspection reports: the document line a reference names
// (a purchase-order line, a receipt or receipt line, an order operation, a
// work order or one of its units), the control ranges that apply to it, and
// one report per range with a line per characteristic; and the automatic
// fill-in of a reference's pending reports. A call is one unit of work.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <quality/GamasControl.h>
#include <quality/MDCalidad.h>

#include <QRegularExpression>

namespace qvn {

using namespace produccion;

// What the reports of one source write besides the range's own fields.
struct TMDProduccion::TDestinoInspeccion
{
    QVariant Fecha;
    Decimal Cantidad;
    QVariant CodigoCuenta;   // invalid: not written
    QVariant CodigoArticulo; // invalid: not written
    QString NumeroLote;
    QString NumeroDocumento;
    bool ConExencion = false; // the supplier's inspection level may exempt it
    int ProveedorExencion = 0;
    QString ArticuloExencion;
};

namespace {

// A purchase-order line or a receipt (line) as the generation reads it.
struct TLineaInspeccionada
{
    QString Articulo;
    Decimal Cantidad;
    QVariant Fecha;
    // Stays 0 for a purchase-order line, whose query reads no supplier.
    int Proveedor = 0;
    QString Lote;
};

bool EsReferenciaUI(const QString &Texto)
{
    return Texto.contains(QLatin1String("UI:"));
}

bool EsReferenciaUnidad(const QString &Texto)
{
    return EsReferenciaUI(Texto) || EsReferenciaUE(Texto) || EsReferenciaUC(Texto);
}

// Text that is not an integer gives 0, so a caller that must tell a bad number from a real 0
// passes Ok.
int EnteroReferencia(const QString &Parte, const QString &Referencia, bool *Ok = nullptr)
{
    return ParteReferenciaDocumento(Parte, Referencia).trimmed().toInt(Ok);
}

// Reads the whole row because InformeDeGama hands it to CamposDeTabla to fill the report header;
// the result is empty for an unknown code.
QVariantMap GamaControl(const QString &Codigo)
{
    return bd::Fila(QStringLiteral("SELECT * FROM GCNTROL WHERE Codigo = ?"), {Codigo});
}

QString ModalidadGama(const QVariantMap &Gama)
{
    return Gama.value(QStringLiteral("Modalidad")).toString();
}

// The document line of a "PP:" reference or of a receipt (line); nothing
// when its rows are missing.
std::optional<TLineaInspeccionada> LineaInspeccionada(const QString &Referencia)
{
    TLineaInspeccionada linea;
    if (EsReferenciaPP(Referencia)) {
        const QVariantMap fila = bd::Fila(
            QStringLiteral("SELECT CodigoArticulo, Cantidad, Fecha FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
            {EnteroReferencia(QStringLiteral("PP"), Referencia), EnteroReferencia(QStringLiteral("Lin"), Referencia)},
            bd::SiHayTabla());
        if (fila.isEmpty())
            return std::nullopt;
        linea.Articulo = fila.value(QStringLiteral("CodigoArticulo")).toString();
        linea.Cantidad = Cifra(fila.value(QStringLiteral("Cantidad")));
        linea.Fecha = fila.value(QStringLiteral("Fecha"));
        return linea;
    }
    bool ok = false;
    const int registro = EnteroReferencia(QStringLiteral("Doc"), Referencia, &ok);
    // A "Doc" part that is not a number takes the same way out as a receipt that does not exist:
    // an empty row, then nothing.
    const QVariantMap entrada =
        ok ? bd::Fila(QStringLiteral("SELECT CodigoProveedor, Fecha FROM ENTRADA WHERE NumeroRegistro = ?"), {registro},
                      bd::SiHayTabla())
           : QVariantMap();
    if (entrada.isEmpty())
        return std::nullopt;
    linea.Proveedor = entrada.value(QStringLiteral("CodigoProveedor")).toString().trimmed().toInt();
    linea.Fecha = entrada.value(QStringLiteral("Fecha"));
    const QString textoLinea = ParteReferenciaDocumento(QStringLiteral("Lin"), Referencia);
    if (!textoLinea.isEmpty()) {
        const QVariantMap fila = bd::Fila(
            QStringLiteral("SELECT CodigoArticulo, Cantidad, NumeroLote FROM LENTRADA WHERE NumeroRegistro = ? "
                           "AND Linea = ?"),
            {registro, textoLinea.trimmed().toInt()}, bd::SiHayTabla());
        if (fila.isEmpty())
            return std::nullopt;
        linea.Articulo = fila.value(QStringLiteral("CodigoArticulo")).toString();
        linea.Cantidad = Cifra(fila.value(QStringLiteral("Cantidad")));
        linea.Lote = fila.value(QStringLiteral("NumeroLote")).toString();
        return linea;
    }
    // A whole receipt: its quantities summed, for the article of its last line.
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT CodigoArticulo, Cantidad FROM LENTRADA WHERE NumeroRegistro = ? ORDER BY "
                                  "Linea"),
                   {registro}, bd::SiHayTabla())) {
        linea.Articulo = fila.value(QStringLiteral("CodigoArticulo")).toString();
        linea.Cantidad += Cifra(fila.value(QStringLiteral("Cantidad")));
    }
    // A receipt without lines ends here, as does one whose sum is zero. Lines of 10 and 5 give 15;
    // lines of 10 and -10 give nothing to inspect.
    if (linea.Articulo.isEmpty() || linea.Cantidad.IsZero())
        return std::nullopt;
    return linea;
}

// The range a user picks for a work order; empty when none is picked.
QString GamaElegida()
{
    const auto &elegir = TModuloDatos::Ganchos().SeleccionOpciones;
    if (!elegir)
        return {};
    QStringList codigos;
    for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT Codigo FROM GCNTROL ORDER BY Codigo")))
        codigos << fila.value(QStringLiteral("Codigo")).toString();
    const QString elegida =
        elegir(QStringLiteral("Titulo=Selección de Gamas de Control\r\nFormato=0,0,400,0"), codigos).trimmed();
    // A cancelled choice becomes an empty text, which the caller takes as "generate nothing". Of
    // any other answer just the first line counts, since a report for a work order uses a single
    // range.
    return elegida.startsWith(u"Cancelar") ? QString()
                                           : elegida.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

} // namespace

// "Generar" in Modo creates reports, and "Cumplimentar" beside it may also fill them in;
// "Cumplimentar" alone works on the reports already stored. The result is the number of the last
// report handled, or 0 when there was none or the unit failed. The generation first settles which
// ranges apply and what the headers carry, and then lets InformeDeGama write one report per range.
int TMDProduccion::GenerarInformeInspeccion(const QString &NumeroDocumento, const QString &Modo)
{
    const bool generar = Modo.contains(u"Generar");
    const bool porFrecuencia = Modo.contains(u"Cumplimentar por Frecuencia");
    // Also true for "Cumplimentar por Frecuencia", which contains the word. It is not const
    // because InformeDeGama takes it by reference and sets it anew by the exemption of each range.
    bool cumplimentar = Modo.contains(u"Cumplimentar");
    const bool opcional = Modo.contains(u"Opcional");
    int resultado = 0;
    if (!generar && !cumplimentar)
        return 0;
    // Leaving the lambda with true while resultado is still 0 means "nothing to generate": the
    // unit ends normally. Failures arrive as exceptions.
    const bool correcto = EnUnidad([&] {
        if (!generar) {
            resultado = CumplimentarInformes(NumeroDocumento);
            return true;
        }
        TDestinoInspeccion destino;
        destino.NumeroDocumento = NumeroDocumento;
        const QDateTime hoy = QDateTime(Clock::Now().date(), QTime(0, 0));
        QStringList gamas;
        bool listaOperacion = false; // a range the list lacks is skipped, a refused header tries the next
        bool saltarAuto = false;
        QString referencia = NumeroDocumento; // the order or unit the ranges come from
        std::optional<TLineaInspeccionada> linea;
        const bool documento = !EsReferenciaOF(NumeroDocumento) && !EsReferenciaOT(NumeroDocumento) &&
                               !EsReferenciaUnidad(NumeroDocumento);
        if (documento) {
            linea = LineaInspeccionada(NumeroDocumento);
            if (!linea)
                return true;
            // The article of a document line can itself be an order, work-order or unit reference.
            // From here the branches therefore test referencia, while the header keeps
            // NumeroDocumento.
            referencia = linea->Articulo;
            destino.Fecha = linea->Fecha;
            destino.Cantidad = linea->Cantidad;
            destino.NumeroLote = linea->Lote;
            // Leaves out "Auto" ranges when the line was made for an order; the branch for an
            // ordinary article sets it back.
            saltarAuto = true;
        }
        if (EsReferenciaOF(referencia)) {
            const int orden = EnteroReferencia(QStringLiteral("OF"), referencia);
            const int secuencia = EnteroReferencia(QStringLiteral("SEC"), referencia);
            const QVariantMap ordenFila =
                bd::Fila(QStringLiteral("SELECT Fecha, NumeroLote FROM ORDEN WHERE Numero = ?"), {orden});
            const QVariantMap operacion =
                bd::Fila(QStringLiteral("SELECT CodigoGama, Cantidad FROM OORDEN WHERE NumeroOrden = ? AND "
                                        "NumeroSecuencia = ?"),
                         {orden, secuencia});
            gamas = CodigosDeGama(operacion.value(QStringLiteral("CodigoGama")));
            // The ORDEN row is required just for a direct order reference, which takes its date
            // and lot from it. A document line brings its own.
            if ((!documento && ordenFila.isEmpty()) || gamas.isEmpty())
                return true;
            listaOperacion = true;
            saltarAuto = true;
            if (!documento) {
                destino.Fecha = ordenFila.value(QStringLiteral("Fecha"));
                destino.Cantidad = Cifra(operacion.value(QStringLiteral("Cantidad")));
                destino.NumeroLote = ordenFila.value(QStringLiteral("NumeroLote")).toString();
            } else if (destino.Cantidad.IsZero()) {
                // The document's own quantity wins; the operation's one fills in when that is
                // zero.
                destino.Cantidad = Cifra(operacion.value(QStringLiteral("Cantidad")));
            }
        } else if (EsReferenciaOT(referencia) || EsReferenciaUnidad(referencia)) {
            const int orden = EnteroReferencia(QStringLiteral("OT"), referencia);
            const QVariantMap ordenF =
                bd::Fila(QStringLiteral("SELECT CodigoArticulo, CodigoCliente, Cantidad, FechaInicio FROM ORDENF WHERE "
                                        "NumeroOrden = ?"),
                         {orden}, bd::SiHayTabla());
            if (ordenF.isEmpty())
                return true;
            if (EsReferenciaOT(referencia)) {
                const QString elegida = GamaElegida();
                if (elegida.isEmpty())
                    return true;
                gamas = {elegida};
                if (!documento) {
                    destino.Fecha = hoy;
                    destino.Cantidad = Cifra(ordenF.value(QStringLiteral("Cantidad")));
                    destino.CodigoCuenta = ordenF.value(QStringLiteral("CodigoCliente"));
                    destino.CodigoArticulo = ordenF.value(QStringLiteral("CodigoArticulo"));
                    // No supplier is involved, so ProveedorExencion keeps its 0 and the exemption
                    // is looked up by article and range alone.
                    destino.ConExencion = true;
                    destino.ArticuloExencion = ordenF.value(QStringLiteral("CodigoArticulo")).toString();
                } else {
                    destino.Fecha = hoy;
                    if (destino.Cantidad.IsZero())
                        destino.Cantidad = Cifra(ordenF.value(QStringLiteral("Cantidad")));
                }
            } else {
                const QString tabla = EsReferenciaUI(referencia)   ? QStringLiteral("UDADINT")
                                      : EsReferenciaUE(referencia) ? QStringLiteral("UDADEXT")
                                                                   : QStringLiteral("UDADCOM");
                // Derived from tabla so that the table queried and the part read from the
                // reference cannot drift apart when a kind of unit is added.
                const QString parte = tabla == u"UDADINT"   ? QStringLiteral("UI")
                                      : tabla == u"UDADEXT" ? QStringLiteral("UE")
                                                            : QStringLiteral("UC");
                const QVariantMap unidad = bd::Fila(
                    QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
                    {orden, ParteReferenciaDocumento(parte, referencia).trimmed()}, bd::SiHayTabla());
                gamas = CodigosDeGama(unidad.value(QStringLiteral("CodigoGama")));
                if (gamas.isEmpty())
                    return true;
                // A unit gets one report: of several codes in CodigoGama the first is used.
                gamas = gamas.mid(0, 1);
                destino.Fecha = ordenF.value(QStringLiteral("FechaInicio"));
                destino.Cantidad = Cifra(unidad.value(QStringLiteral("Cantidad")));
                // An "UDADCOM" row names its own article; the other two kinds take the article of
                // the work order.
                const QString articulo = tabla == u"UDADCOM"
                                             ? unidad.value(QStringLiteral("CodigoArticulo")).toString()
                                             : ordenF.value(QStringLiteral("CodigoArticulo")).toString();
                destino.CodigoArticulo =
                    documento ? ordenF.value(QStringLiteral("CodigoArticulo")) : QVariant(articulo);
                if (!documento) {
                    // Written just for a direct unit reference. A document line leaves ConExencion
                    // false, so its reports start as "Pendiente".
                    const int proveedor = unidad.value(QStringLiteral("CodigoProveedor")).toInt();
                    destino.CodigoCuenta = proveedor;
                    destino.ConExencion = true;
                    destino.ProveedorExencion = proveedor;
                    destino.ArticuloExencion = articulo;
                }
            }
        } else {
            // An ordinary article of a document line.
            gamas = CodigosDeGama(
                bd::Valor(QStringLiteral("SELECT CodigoGama FROM ARTICULO WHERE Codigo = ?"), {linea->Articulo}));
            if (gamas.isEmpty())
                return true;
            // The user is asked only when there is something to choose from; otherwise all the
            // article's ranges are used.
            if (gamas.size() > 1 && opcional) {
                const auto &elegir = TModuloDatos::Ganchos().SeleccionOpciones;
                const QString elegidas =
                    elegir ? elegir(QStringLiteral("Titulo=Selección de Gamas de Control\r\nFormato=0,0,400,0\r\n"
                                                   "Modo=Multiple"),
                                    gamas)
                           : QString();
                if (elegidas.startsWith(u"Cancelar"))
                    return true;
                gamas = CodigosDeGama(elegidas);
            }
            saltarAuto = false;
            // linea has a value here: a reference that is not a document line is an order, a work
            // order or a unit and took one of the branches above.
            destino.CodigoCuenta = linea->Proveedor;
            destino.CodigoArticulo = linea->Articulo;
            destino.ConExencion = true;
            destino.ProveedorExencion = linea->Proveedor;
            destino.ArticuloExencion = linea->Articulo;
        }
        for (const QString &codigo : gamas) {
            const QVariantMap gama = GamaControl(codigo);
            const QString modalidad = ModalidadGama(gama);
            const bool excluida =
                modalidad == u"Documento" || modalidad == u"Externa" || (saltarAuto && modalidad == u"Auto");
            if (gama.isEmpty() || excluida) {
                // With ranges A, B and C where B is excluded, an order operation gets reports for
                // A and C, while any other source stops at B and keeps the report for A.
                if (listaOperacion)
                    continue;
                break;
            }
            resultado = InformeDeGama(gama, destino, cumplimentar, porFrecuencia);
        }
        return true;
    });
    // resultado may already hold the number of a report that the failed unit took back, so it
    // counts only on success.
    return correcto ? resultado : 0;
}

// Stores the header first, because the lines need its number, and returns that number. It runs
// inside the caller's unit and raises on failure instead of returning 0, which undoes the reports
// of earlier ranges too.
int TMDProduccion::InformeDeGama(const QVariantMap &Gama, const TDestinoInspeccion &Destino, bool &Cumplimentar,
                                 bool PorFrecuencia)
{
    const QString codigo = Gama.value(QStringLiteral("Codigo")).toString();
    const QString modalidad = ModalidadGama(Gama);
    bool exenta = false;
    if (Destino.ConExencion && PorFrecuencia) {
        // By frequency the exemption alone decides. The flag is cleared first, so an exemption
        // found for the previous range does not carry over; without a quality module nothing is
        // exempt.
        Cumplimentar = false;
        exenta =
            MDCalidad && MDCalidad->EsInspeccionExenta(Destino.ProveedorExencion, Destino.ArticuloExencion, codigo);
        if (exenta)
            Cumplimentar = true;
    }
    // A report is born finished when it is to be filled in and its range is "Auto" or exempt, and
    // just for sources with ConExencion. An "Auto" range of an order operation thus starts as
    // "Pendiente" even though Cumplimentar accepts its lines below.
    const QString estado = Destino.ConExencion && Cumplimentar && (modalidad == u"Auto" || exenta)
                               ? QStringLiteral("Terminado")
                               : QStringLiteral("Pendiente");
    // The range's matching columns go in first, so that the inserts below replace any of the same
    // name, such as a state or date of the range itself.
    QVariantMap cabecera = CamposDeTabla(Gama, QStringLiteral("INSPECC"));
    cabecera.insert(QStringLiteral("Fecha"), Destino.Fecha);
    cabecera.insert(QStringLiteral("NumeroDocumento"), Destino.NumeroDocumento);
    cabecera.insert(QStringLiteral("Cantidad"), Destino.Cantidad.ToVariant());
    cabecera.insert(QStringLiteral("CodigoGama"), codigo);
    cabecera.insert(QStringLiteral("Estado"), estado);
    if (Destino.CodigoCuenta.isValid())
        cabecera.insert(QStringLiteral("CodigoCuenta"), Destino.CodigoCuenta);
    if (Destino.CodigoArticulo.isValid())
        cabecera.insert(QStringLiteral("CodigoArticulo"), Destino.CodigoArticulo);
    // A report or line that cannot be stored has failed the unit of work: the call ends and leaves nothing.
    const int numero = InsertarNumerado(QStringLiteral("INSPECC"), QStringLiteral("NumeroInforme"), cabecera);
    if (numero == 0)
        throw EAbortProduccion(QStringLiteral("¡Informe de Inspección no registrado!"));
    // Inspeccionar reads the INSPECC row just stored, not the lines, which are written afterwards.
    // A false answer does not stop the generation; an exception does.
    if (Cumplimentar && estado == u"Terminado")
        Inspeccionar(numero);
    for (const QVariantMap &lineaGama :
         bd::Filas(QStringLiteral("SELECT * FROM LGCNTROL WHERE Codigo = ? ORDER BY Linea"), {codigo})) {
        QVariantMap linea = CamposDeTabla(lineaGama, QStringLiteral("LINSPECC"));
        // In a "SemiAuto" range the "Auto" characteristics are accepted even when the report is
        // not being filled in; the others wait for the inspector.
        const bool automatica =
            modalidad == u"SemiAuto" && lineaGama.value(QStringLiteral("Modalidad")).toString() == u"Auto";
        linea.insert(QStringLiteral("NumeroInforme"), numero);
        linea.insert(QStringLiteral("LineaGamaControl"), lineaGama.value(QStringLiteral("Linea")));
        linea.insert(QStringLiteral("NumeroLote"), Destino.NumeroLote);
        linea.insert(QStringLiteral("Estado"),
                     Cumplimentar || automatica ? QStringLiteral("Aceptado") : QStringLiteral("Pendiente"));
        try {
            InsertarFila(QStringLiteral("LINSPECC"), linea);
        } catch (const std::exception &) {
            throw EAbortProduccion(QStringLiteral("¡Línea del Informe de Inspección no registrada!"));
        }
    }
    return numero;
}

// Goes through the document's reports in number order and touches those that are "Pendiente" with
// an "Auto" or "SemiAuto" range. Returns the number of the last one touched, 0 if none; it needs a
// unit opened by the caller.
int TMDProduccion::CumplimentarInformes(const QString &NumeroDocumento)
{
    int resultado = 0;
    for (const QVariantMap &informe :
         bd::Filas(QStringLiteral("SELECT NumeroInforme, CodigoGama, Estado FROM INSPECC WHERE NumeroDocumento = ? "
                                  "ORDER BY NumeroDocumento, NumeroInforme"),
                   {NumeroDocumento})) {
        const QString codigo = informe.value(QStringLiteral("CodigoGama")).toString();
        const QString modalidad = ModalidadGama(GamaControl(codigo));
        if (informe.value(QStringLiteral("Estado")).toString() != u"Pendiente" ||
            (modalidad != u"Auto" && modalidad != u"SemiAuto"))
            continue;
        const int numero = informe.value(QStringLiteral("NumeroInforme")).toInt();
        resultado = numero;
        // An "Auto" range accepts every line; a "SemiAuto" one the lines of its "Auto" characteristics.
        bd::Ejecutar(
            QStringLiteral("UPDATE LINSPECC SET Estado = 'Aceptado' WHERE NumeroInforme = ? AND Estado = "
                           "'Pendiente' AND (? = 'Auto' OR EXISTS (SELECT 1 FROM LGCNTROL G WHERE G.Codigo = ? "
                           "AND G.Linea = LINSPECC.Linea AND G.Modalidad = 'Auto'))"),
            {numero, modalidad, codigo});
        // The report's state follows from its lines, so it is assigned after they are accepted.
        if (!AsignaEstadoInspeccion(numero))
            throw EAbortProduccion(QString());
        // Read again because informe still holds the state from before the update; a report that
        // is not finished yet is not posted.
        if (bd::Valor(QStringLiteral("SELECT Estado FROM INSPECC WHERE NumeroInforme = ?"), {numero}).toString() ==
            u"Terminado")
            Inspeccionar(numero);
    }
    return resultado;
}

} // namespace qvn
