/*
 * Traces an article's batch back through the stock movements to the receipts and production orders
 * that document it, and turns the result into the certificate listing's selection. For a note,
 * SeleccionCertificadosAlbaran asks DocumentosCertificadoCalidad about its batches; that reads
 * MOVIMTO and, for a production order, follows the parts' batches on to LENTRADA. The selection is
 * left in three global strings, so a new call overwrites the previous one and the listing has to
 * be opened before that. The two note numbers and the hooks are shared state that is only defined
 * here.
 */
#include "DocumentosAlbaran.h"

#include "SentenciasVentas.h"

#include <warehouse/MDAlmacen.h>

#include <QSet>
#include <QStringList>
#include <set>

namespace qvn {

int NumeroAlbaranEtiquetasEnvio = 0;
int NumeroAlbaranListaEmpaque = 0;
QString LineasAlbaranCertificados, DocumentosCertificados, LotesCertificados;

TGanchosAlbaran &GanchosAlbaran()
{
    // Created on the first call, so modules can fill their hooks in whatever order they register.
    // A hook nobody filled is an empty std::function and throws when called: test it first.
    static TGanchosAlbaran ganchos;
    return ganchos;
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Texto(const QVariant &Valor)
{
    return Valor.toString().trimmed();
}

// Sorted, each once, one a line.
QString UnaPorLinea(QStringList Lista)
{
    // Empty entries go first, or sorting would put a blank line at the top. The order is that of
    // text: "10/1" comes before "9/1".
    Lista.removeAll(QString());
    Lista.sort();
    Lista.removeDuplicates();
    return Lista.join(CRLF);
}

// The customer's terms for the article, when they hold a value, decide.
bool SinCertificado(int CodigoCliente, const QString &CodigoArticulo)
{
    if (!MDAlmacen)
        return false;
    const QVariant especificacion = MDAlmacen->MirarEspecificacionCliente(CodigoCliente, CodigoArticulo,
                                                                          QStringLiteral("EmitirCertificadoCalidad"));
    // value(0) of an empty list is an invalid QVariant, which reads as empty text and so counts as
    // no terms.
    const QString valor = especificacion.isValid() ? Texto(especificacion.toList().value(0)) : QString();
    // Empty gives false and the certificate is issued; "SI" does too; "NO", or any other text,
    // gives true. The comparison is exact, so "si" also means no certificate.
    return !valor.isEmpty() && valor != u"SI";
}

// The receipt lines that received the part's batches the order consumed.
QStringList EntradasDeLotesConsumidos(int Orden, const QString &Componente)
{
    QVariantList lotes;
    for (const QVariantMap &f :
         bd::Filas(QStringLiteral("SELECT DISTINCT NumeroLote FROM MOVIMTO WHERE TipoMovimiento = 'SOF' AND "
                                  "NumeroDocumento = ? AND CodigoArticulo = ?"),
                   {Orden, Componente}))
        lotes << Texto(f.value(QStringLiteral("NumeroLote")));
    // Without batches the next query would read "IN ()", which is not valid SQL.
    if (lotes.isEmpty())
        return {};
    // One mark for each batch: three batches give "?,?,?". The article's mark comes earlier in the
    // text, so its value is bound before theirs.
    QStringList marcas(lotes.size(), QStringLiteral("?"));
    QStringList r;
    for (const QVariantMap &f :
         bd::Filas(QStringLiteral("SELECT DISTINCT NumeroRegistro, Linea FROM LENTRADA WHERE CodigoArticulo = ? AND "
                                  "NumeroLote IN (") +
                       marcas.join(u',') + u')',
                   QVariantList{Componente} + lotes, bd::SiHayTabla()))
        r << Texto(f.value(QStringLiteral("NumeroRegistro"))) + u'/' + Texto(f.value(QStringLiteral("Linea")));
    return r;
}

} // namespace

QString DocumentosCertificadoCalidad(int CodigoCliente, const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.trimmed().isEmpty() || NumeroLote.trimmed().isEmpty() ||
        SinCertificado(CodigoCliente, CodigoArticulo))
        return {};
    // The last inspection of the article serves every batch of it.
    const bool porArticulo =
        Texto(bd::Fila(QStringLiteral("SELECT ModoBusquedaCertificados FROM PARACALI"), {}, bd::SiHayTabla())
                  .value(QStringLiteral("ModoBusquedaCertificados"))) == u"Ultima Inspeccion";
    // The values must match the marks of the query below: one when the batch condition is left
    // out, two when it is there.
    QVariantList valores{CodigoArticulo};
    if (!porArticulo)
        valores << NumeroLote;
    QStringList r;
    for (const QVariantMap &m : bd::Filas(
             QStringLiteral("SELECT TipoMovimiento, NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE CodigoArticulo "
                            "= ?") +
                 (porArticulo ? QString() : QStringLiteral(" AND NumeroLote = ?")) +
                 QStringLiteral(" AND TipoMovimiento IN ('EOF', 'EC') ORDER BY CodigoArticulo, NumeroLote, Fecha"),
             valores)) {
        const QString documento = Texto(m.value(QStringLiteral("NumeroDocumento")));
        if (Texto(m.value(QStringLiteral("TipoMovimiento"))) == u"EC") {
            r << documento + u'/' + Texto(m.value(QStringLiteral("LineaDocumento"))) << documento;
            continue;
        }
        // A single entry with two references, so order 12 stays on one line as
        // "OF:12/0,OF:12/9999" when the list is sorted and joined.
        r << QStringLiteral("OF:") + documento + QStringLiteral("/0,OF:") + documento + QStringLiteral("/9999");
        for (const QVariantMap &c :
             bd::Filas(QStringLiteral(
                           "SELECT DISTINCT CodigoComponente FROM CORDEN WHERE NumeroOrden = ? AND Tipo = 'Pieza'"),
                       {documento.toInt()}, bd::SiHayTabla()))
            r << EntradasDeLotesConsumidos(documento.toInt(), Texto(c.value(QStringLiteral("CodigoComponente"))));
    }
    return UnaPorLinea(r);
}

void SeleccionCertificadosAlbaran(int CodigoCliente, const QList<TLineaCertificado> &Lineas,
                                  const TLineaCertificado *Actual)
{
    const auto item = [](const TLineaCertificado &l) {
        return QString::number(l.NumeroAlbaran) + u'/' + QString::number(l.Linea);
    };
    LineasAlbaranCertificados.clear();
    DocumentosCertificados.clear();
    // Stands while documents decide the selection; only the fallback at the end replaces it with
    // batches.
    LotesCertificados = QStringLiteral("Todos");
    if (Actual) {
        LineasAlbaranCertificados = item(*Actual);
        DocumentosCertificados =
            DocumentosCertificadoCalidad(CodigoCliente, Actual->CodigoArticulo, Actual->NumeroLote);
    } else {
        // Each article and batch once, in article then batch order.
        std::set<std::pair<QString, QString>> pares;
        for (const TLineaCertificado &l : Lineas) {
            LineasAlbaranCertificados += item(l) + u',';
            pares.emplace(l.CodigoArticulo, l.NumeroLote);
        }
        // Each element is already a block of lines for one article and batch. The blocks are
        // joined in the order of the pairs and not sorted again as a whole.
        QStringList documentos;
        for (const auto &[articulo, lote] : pares)
            documentos << DocumentosCertificadoCalidad(CodigoCliente, articulo, lote);
        documentos.removeAll(QString());
        DocumentosCertificados = documentos.join(CRLF);
    }
    if (!DocumentosCertificados.isEmpty())
        return;
    // No document behind any batch: the certificates go by the batches themselves.
    LineasAlbaranCertificados.clear();
    // Lines without a batch are left out of both lists, since there is nothing to look their
    // certificate up by.
    QStringList lotes;
    for (const TLineaCertificado &l : Lineas)
        if (!l.NumeroLote.trimmed().isEmpty()) {
            LineasAlbaranCertificados += item(l) + u',';
            lotes << l.NumeroLote.trimmed();
        }
    DocumentosCertificados = QStringLiteral("Todos");
    LotesCertificados = UnaPorLinea(lotes);
}

} // namespace qvn
