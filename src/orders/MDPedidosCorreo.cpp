// Sending one order by e-mail: its confirmation document, preset to the
// order, is the PDF mailed (EnvioDocumentos.h); the same document written to
// a private file for the web basket's reply.
#include "EnvioDocumentos.h"
#include "MDPedidos.h"
#include "ParametrosConfirmacion.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/TForm.h>

#include <QFile>

namespace qvn {

namespace {

const QString ListadoConfirmacion = QStringLiteral("fPEDILCNF");

// The confirmation document prints to the file named, whatever printer it would offer.
void SalidaConfirmacion(TForm *Listado, const QString &Archivo)
{
    Listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Archivo);
}

} // namespace

// Prints the confirmation document preset beforehand in the shared Confirmacion variables, so the
// caller fills the order, customer and date ranges first. On success the file belongs to the
// caller, who must delete it; empty text means the listing produced nothing, and an unregistered
// form is an exception raised before a file name is taken.
QString ConfirmacionPedidoEnPDF(const QString &NombreArchivo)
{
    if (!ClaseFormRegistrada(ListadoConfirmacion))
        throw Exception(QStringLiteral("¡El programa Listado de Confirmación de Pedidos no está disponible!"));
    const QString archivo = ArchivoTemporalPrivado(NombreArchivo);
    // Covers both a false result and an exception from the listing, so a half-written PDF does not
    // stay behind. Dismiss has to come after the success check, or a failed print would leave its
    // file.
    auto borrado = OnScopeExit([archivo] { QFile::remove(archivo); });
    if (!ListadoEnArchivo(ListadoConfirmacion, archivo, &SalidaConfirmacion))
        return {};
    borrado.Dismiss();
    return archivo;
}

bool TMDPedidos::EnviarPedidoPorEMail(int NumeroRegistro, const QString &Opciones)
{
    if (!ModuloDatos)
        return false;
    const QString respuesta =
        EjecutarSentenciaSQL(QStringLiteral("SELECT CodigoCliente, Fecha FROM PEDIDO   WHERE NumeroRegistro = ") +
                                 QString::number(NumeroRegistro),
                             QStringLiteral("Database"));
    // The row comes back as one text with its fields split by a bar: the first is the customer,
    // the second the date. Text that is not a number gives customer 0.
    const int cliente = ObtenerToken(0, respuesta, QStringLiteral("|")).trimmed().toInt();
    const QString fecha = ObtenerToken(1, respuesta, QStringLiteral("|")).trimmed();
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);

    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Listado de Pedidos"),
                                 QStringLiteral("Listando..."));
    // Closes the progress message on every way out, including the refused access and the
    // exceptions below.
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    ModuloDatos->MensajeProgreso({}, QStringLiteral("Listado de Pedidos"),
                                 QStringLiteral("Imprimiendo Pedido en formato PDF..."));

    // From and to get the same value, so the listing covers one order of one customer: order 812
    // is printed as the range 812 to 812. The dates run from 1980 to 3000 so that they do not
    // narrow it further.
    NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = NumeroRegistro;
    ClientePedidoConfirmacionDesde = ClientePedidoConfirmacionHasta = cliente;
    FechaPedidoConfirmacionDesde = TextoAFechaHora(QStringLiteral("1/1/1980")).ToQDateTime().date();
    FechaPedidoConfirmacionHasta = TextoAFechaHora(QStringLiteral("1/1/3000")).ToQDateTime().date();
    FormatoImpresoConfirmacion = opciones.CodigoImpreso;
    TipoDocumentoImpresoConfirmacion = opciones.TipoDocumento;
    ImpresionDirectaListado = false;
    // A user without the right to the listing gets false and no mail. The order range goes back to
    // 0, so the shared preset no longer points at this order.
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Listado de Confirmación de Pedidos"))) {
        NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = 0;
        return false;
    }
    if (!ClaseFormRegistrada(ListadoConfirmacion))
        throw Exception(QStringLiteral("¡El programa Listado de Confirmación de Pedidos no está disponible!"));

    // Salida is the same routine ConfirmacionPedidoEnPDF uses, so the mailed document also goes to
    // a PDF file and not to a printer.
    return EnviarDocumentoPorEMail({.NombreForm = ListadoConfirmacion,
                                    .TituloProgreso = QStringLiteral("Listado de Pedidos"),
                                    .TipoDocumento = QStringLiteral("Pedido"),
                                    .NumeroDocumento = NumeroRegistro,
                                    .CodigoCliente = cliente,
                                    .FechaDocumento = fecha,
                                    .Masivo = opciones.Masivo,
                                    .Salida = &SalidaConfirmacion});
}

} // namespace qvn
