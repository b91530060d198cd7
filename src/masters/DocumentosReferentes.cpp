#include "DocumentosReferentes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>

namespace qvn {

namespace {

struct TReferencia
{
    const char *Tabla;     // the referred master
    const char *Documento; // the document's table (or its lines')
    const char *Columna;   // its column holding the master's key
    const char *Numero;    // the document's number
    const char *Nombre;    // how the refusal names one
};

// The quotation, order and note lines carry the article; an invoice is made
// of note lines, so the note names it.
constexpr TReferencia Referencias[] = {
    {"CLIENTE", "OFERTA", "CodigoCliente", "NumeroOferta", "Oferta"},
    {"CLIENTE", "PEDIDO", "CodigoCliente", "NumeroRegistro", "Pedido"},
    {"CLIENTE", "ALBARAN", "CodigoCliente", "NumeroAlbaran", "Albarán"},
    {"CLIENTE", "FACTURA", "CodigoCliente", "NumeroFactura", "Factura"},
    {"ARTICULO", "LOFERTA", "CodigoArticulo", "NumeroOferta", "Oferta"},
    {"ARTICULO", "LPEDIDO", "CodigoArticulo", "NumeroRegistro", "Pedido"},
    {"ARTICULO", "LALBARAN", "CodigoArticulo", "NumeroAlbaran", "Albarán"},
    {"FPAGO", "OFERTA", "CodigoFPago", "NumeroOferta", "Oferta"},
    {"FPAGO", "PEDIDO", "CodigoFPago", "NumeroRegistro", "Pedido"},
    {"FPAGO", "ALBARAN", "CodigoFPago", "NumeroAlbaran", "Albarán"},
    {"FPAGO", "FACTURA", "CodigoFPago", "NumeroFactura", "Factura"},
    {"MONEDA", "OFERTA", "CodigoMoneda", "NumeroOferta", "Oferta"},
    {"MONEDA", "PEDIDO", "CodigoMoneda", "NumeroRegistro", "Pedido"},
    {"MONEDA", "ALBARAN", "CodigoMoneda", "NumeroAlbaran", "Albarán"},
    {"MONEDA", "FACTURA", "CodigoMoneda", "NumeroFactura", "Factura"},
};

// Enough numbers of one kind for the user to find them; the rest is "...".
constexpr int MaximoPorDocumento = 5;

} // namespace

QString DocumentosQueLoUsan(const QString &Tabla, const QVariant &Clave)
{
    if (!ModuloDatos)
        return {};
    // Without the owner a table component's name carries ("dbo.CLIENTE").
    const QString nombre = Tabla.section(u'.', -1);
    QStringList documentos;
    for (const TReferencia &r : Referencias) {
        if (nombre.compare(QLatin1String(r.Tabla), Qt::CaseInsensitive) != 0)
            continue;
        int n = 0;
        // A company without that document's table has none of them.
        bd::Recorrer(
            QStringLiteral("SELECT TOP %1 %2 FROM %3 WHERE %4 = ? GROUP BY %2 ORDER BY %2")
                .arg(MaximoPorDocumento + 1)
                .arg(QLatin1String(r.Numero), QLatin1String(r.Documento), QLatin1String(r.Columna)),
            {Clave},
            [&](const sql::Statement &Fila) {
                documentos << (n++ < MaximoPorDocumento ? QString::fromUtf8(r.Nombre) + u' ' + Fila.Value(0).toString()
                                                        : QStringLiteral("..."));
            },
            bd::SiHayTabla());
    }
    return documentos.join(QStringLiteral(", "));
}

void RegistrarDocumentosReferentes()
{
    GanchosFormularios()[QStringLiteral("ComprobarDocumentosReferentes")] = [](TForm *, TComponent *Sender) {
        auto *tabla = dynamic_cast<TQVNTable *>(Sender);
        TField *clave = tabla ? tabla->FindField(QStringLiteral("Codigo")) : nullptr;
        if (!clave)
            return;
        QString documentos;
        try {
            documentos = DocumentosQueLoUsan(tabla->TableName(), clave->Value());
        } catch (const sql::SqlError &error) {
            // Documents that could not be looked for might name it: nothing goes.
            MensajeAviso(error.text());
            Abort();
        }
        if (documentos.isEmpty())
            return;
        MensajeAviso(QStringLiteral("¡No es posible eliminar el registro porque lo utilizan estos documentos: ") +
                     documentos + QStringLiteral("!"));
        Abort();
    };
}

} // namespace qvn
