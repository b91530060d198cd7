// An offer or a request printed to a PDF by its document listing and mailed
// to its supplier.
#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/EnvioDocumentos.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/TForm.h>

namespace qvn {

namespace {

// What tells the offer mail from the request mail.
struct TCorreoOfProveedor
{
    // Cabecera and Clave are spliced into the SQL text as table and column names, so they must be
    // fixed identifiers; only the document number travels as a parameter. The entries are filled
    // by position, so their order here must match both initialisers below.
    QString Cabecera, Clave, Titulo, Imprimiendo, NombreForm, Documento, TipoDocumento;
};

// The supplier and date of the document, then the mail; the ranges the
// listing reads are set by Rango and cleared on every path.
bool EnviarDocumentoProveedor(const TCorreoOfProveedor &C, int Numero,
                              const std::function<void(qint64 Proveedor)> &Rango)
{
    // Checked first because everything below, the scope guard included, calls through ModuloDatos
    // without testing it again.
    if (!ModuloDatos)
        return false;
    QVariantMap Documento;
    try {
        Documento = bd::Fila(QStringLiteral("SELECT CodigoProveedor, Fecha FROM ") + C.Cabecera +
                                 QStringLiteral(" WHERE ") + C.Clave + QStringLiteral(" = ?"),
                             {Numero});
    } catch (const sql::SqlError &) {
        return false;
    }
    // An unknown number ends here, before a progress message is shown or a range is set.
    if (Documento.isEmpty())
        return false;
    const qint64 Proveedor = Documento.value(QStringLiteral("CodigoProveedor")).toLongLong();
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), C.Titulo, QStringLiteral("Listando..."));
    // Guards run in reverse order of declaration: the ranges are cleared first, then the progress
    // message is taken down. Both happen on each return below and also when an exception passes
    // through.
    const auto Progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    ModuloDatos->MensajeProgreso({}, C.Titulo, C.Imprimiendo);
    // A listing opened later must not find this document's range preset.
    const auto Limpieza = OnScopeExit([] { ParametrosListadoOfProveedor = {}; });
    // The ranges are set before the right to the listing is checked; a refusal leaves nothing
    // behind, because the guard above resets the whole structure.
    Rango(Proveedor);
    // Offers and requests share this one program name, so a single right governs the mailing of
    // both.
    const QString Programa = QStringLiteral("Listado de Documento de Oferta a Proveedor");
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, Programa))
        return false;
    ImpresionDirectaListado = false;
    // The listing is looked up by its class name, so a build that does not register that form gets
    // a message here instead of a failed send.
    if (!ClaseFormRegistrada(C.NombreForm)) {
        MensajeInformacion(QStringLiteral("¡El programa ") + Programa +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    // A null or unreadable date becomes empty text in the mail data instead of a meaningless date.
    const QDateTime Fecha = Documento.value(QStringLiteral("Fecha")).toDateTime();
    // The supplier's code goes in CodigoCliente, with Destinatario telling that it belongs to a
    // supplier. Salida is handed over as a callback: given the listing form and a file name, it
    // points the form's output at that file by writing "PDF:" and the name into
    // ImpresoraIncondicional.
    return EnviarDocumentoPorEMail(
        {.NombreForm = C.NombreForm,
         .TituloProgreso = C.Titulo,
         .TipoDocumento = C.TipoDocumento,
         .NumeroDocumento = Numero,
         .CodigoCliente = int(Proveedor),
         .Destinatario = QStringLiteral("Proveedor"),
         .Documento = C.Documento,
         .FechaDocumento = Fecha.isValid() ? DateToStr(TDateTime::FromQDateTime(Fecha)) : QString(),
         .Salida = [](TForm *Listado, const QString &Archivo) {
             Listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Archivo);
         }});
}

} // namespace

bool TMDOfProveedor::EnviarOfertaPorEMail(int NumeroOferta)
{
    // Static, so the texts are built once, on the first call; they hold nothing of the particular
    // offer, whose number goes separately.
    static const TCorreoOfProveedor Oferta{QStringLiteral("OFERTAP"),
                                           QStringLiteral("NumeroOferta"),
                                           QStringLiteral("Listado de Oferta"),
                                           QStringLiteral("Imprimiendo Oferta en formato PDF..."),
                                           QStringLiteral("fOPROLDOF"),
                                           QStringLiteral("Oferta"),
                                           QStringLiteral("Oferta")};
    // The callback runs inside EnviarDocumentoProveedor, once the supplier has been read from the
    // header. For offer 125 of supplier 40 the ranges become 125 to 125 and 40 to 40, so the
    // listing is limited to that one document. ResolucionOfertaListado is assigned only when the
    // offer's global state is "Resuelta": lines "Aceptada", "Denegada", "Aceptada" give
    // "Denegada", since one refused line is enough.
    return EnviarDocumentoProveedor(Oferta, NumeroOferta, [NumeroOferta](qint64 Proveedor) {
        TParametrosListadoOfProveedor &P = ParametrosListadoOfProveedor;
        P.NumeroOfertaDesde = P.NumeroOfertaHasta = NumeroOferta;
        P.ProveedorOfertaDesde = P.ProveedorOfertaHasta = Proveedor;
        // Dates wide enough not to exclude the document, which its number already picks out.
        P.FechaOfertaDesde = TDateTime::FromQDate(QDate(1980, 1, 1));
        P.FechaOfertaHasta = TDateTime::FromQDate(QDate(3000, 1, 1));
        // A resolved offer prints as refused when any line was refused, else as accepted.
        if (bd::Valor(QStringLiteral("SELECT EstadoGlobal FROM OFERTAP WHERE NumeroOferta = ?"), {NumeroOferta})
                .toString()
                .trimmed() == EstadoOfProveedor::Resuelta)
            P.ResolucionOfertaListado =
                bd::Valor(QStringLiteral("SELECT TOP 1 Linea FROM LOFERTAP WHERE NumeroOferta = ? AND Estado = ?"),
                          {NumeroOferta, EstadoOfProveedor::Denegada})
                        .isValid()
                    ? EstadoOfProveedor::Denegada
                    : EstadoOfProveedor::Aceptada;
    });
}

bool TMDOfProveedor::EnviarSolicitudPorEMail(int NumeroSolicitud)
{
    static const TCorreoOfProveedor Solicitud{QStringLiteral("SOLICTD"),
                                              QStringLiteral("NumeroSolicitud"),
                                              QStringLiteral("Listado de Solicitud"),
                                              QStringLiteral("Imprimiendo Solicitud en formato PDF..."),
                                              QStringLiteral("fOPROLDSO"),
                                              QStringLiteral("Solicitud Oferta"),
                                              QStringLiteral("Solicitud de Oferta")};
    // Only the request ranges are filled; a request has no resolution to print, so nothing more is
    // read from the database here.
    return EnviarDocumentoProveedor(Solicitud, NumeroSolicitud, [NumeroSolicitud](qint64 Proveedor) {
        TParametrosListadoOfProveedor &P = ParametrosListadoOfProveedor;
        P.NumeroSolicitudDesde = P.NumeroSolicitudHasta = NumeroSolicitud;
        P.ProveedorSolicitudDesde = P.ProveedorSolicitudHasta = Proveedor;
        P.FechaSolicitudDesde = TDateTime::FromQDate(QDate(1980, 1, 1));
        P.FechaSolicitudHasta = TDateTime::FromQDate(QDate(3000, 1, 1));
    });
}

} // namespace qvn
