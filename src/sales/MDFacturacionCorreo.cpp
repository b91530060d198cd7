// A delivery note sent by e-mail: its listing, preset to the note, is the PDF
// mailed (EnvioDocumentos.h).
#include "DocumentoAlbaran.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/EnvioDocumentos.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/rtl/ScopeGuard.h>

namespace qvn {

bool TMDFacturacion::EnviarAlbaranPorEMail(int NumeroAlbaran, const QString &Opciones)
{
    if (!ModuloDatos)
        return false;
    const QString respuesta = ventas::Sql(QStringLiteral("SELECT CodigoCliente, Fecha FROM ALBARAN   WHERE "
                                                         "NumeroAlbaran = ") +
                                          QString::number(NumeroAlbaran));
    if (ventas::EsError(respuesta) || respuesta.trimmed().isEmpty())
        return false;
    const int cliente = ObtenerToken(0, respuesta, QStringLiteral("|")).trimmed().toInt();
    const QString fecha = ObtenerToken(1, respuesta, QStringLiteral("|")).trimmed();
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);

    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Listado de Albaranes"),
                                 QStringLiteral("Listando..."));
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    // A listing that never opens must not find the note preset later.
    const auto rangos = OnScopeExit([] { InicializaParametrosListadoAlbaranes(); });
    NumeroAlbaranDesde = NumeroAlbaranHasta = NumeroAlbaran;
    ClienteAlbaranDesde = ClienteAlbaranHasta = cliente;
    FechaAlbaranDesde = TextoAFechaHora(QStringLiteral("1/1/1980")).ToQDateTime().date();
    FechaAlbaranHasta = TextoAFechaHora(QStringLiteral("1/1/3000")).ToQDateTime().date();
    FormatoImpresoAlbaran = opciones.CodigoImpreso;
    TipoListadoAlbaran = opciones.TipoDocumento;
    ImpresionDirectaListado = false;
    const QString titulo = QStringLiteral("Listado de Albaranes");
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        return false;
    if (!ClaseFormRegistrada(QStringLiteral("fFACTLALB"))) {
        MensajeInformacion(QStringLiteral("¡El programa ") + titulo +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    return EnviarDocumentoPorEMail({.NombreForm = QStringLiteral("fFACTLALB"),
                                    .TituloProgreso = titulo,
                                    .TipoDocumento = QStringLiteral("Albaran"),
                                    .NumeroDocumento = NumeroAlbaran,
                                    .CodigoCliente = cliente,
                                    .FechaDocumento = fecha,
                                    .Salida = [](TForm *Listado, const QString &Archivo) {
                                        Listado->WriteProperty(QStringLiteral("ImpresoraListadoAlbaran"),
                                                               QStringLiteral("PDF:") + Archivo);
                                    }});
}

} // namespace qvn
