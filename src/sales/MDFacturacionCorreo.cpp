// Delivery notes and invoices sent by e-mail: their listings, preset to the
// document, write the PDF mailed (EnvioDocumentos.h). An invoice may be
// signed and kept in the database first, and goes by the channel its
// customer asks for: ordinary mail, the exchange platform or, in a mass
// sending, mail with its electronic invoice. Also the values of the masters'
// instruction memos.
#include "DocumentoAlbaran.h"
#include "DocumentoFactura.h"
#include "GanchosPlataforma.h"
#include "MDFacturacion.h"
#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <orders/EnvioDocumentos.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QFile>

namespace qvn {

// Looks up the note's customer and date, leaves the listing's parameters set to this single note,
// and lets EnviarDocumentoPorEMail open the listing, write the PDF and mail it. False is returned
// without a message for a note not found or a user without access to the listing.
bool TMDFacturacion::EnviarAlbaranPorEMail(int NumeroAlbaran, const QString &Opciones)
{
    if (!ModuloDatos)
        return false;
    const QString respuesta = ventas::Sql(QStringLiteral("SELECT CodigoCliente, Fecha FROM ALBARAN   WHERE "
                                                         "NumeroAlbaran = ") +
                                          QString::number(NumeroAlbaran));
    // An error and an empty answer are both taken as a note that cannot be sent. The fields come
    // back in one string separated by bars, in the order of the SELECT.
    if (ventas::EsError(respuesta) || respuesta.trimmed().isEmpty())
        return false;
    const int cliente = ObtenerToken(0, respuesta, QStringLiteral("|")).trimmed().toInt();
    const QString fecha = ObtenerToken(1, respuesta, QStringLiteral("|")).trimmed();
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);

    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Listado de Albaranes"),
                                 QStringLiteral("Listando..."));
    // The guard closes the progress window on every way out, including the early returns below and
    // exceptions.
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    // A listing that never opens must not find the note preset later.
    const auto rangos = OnScopeExit([] { InicializaParametrosListadoAlbaranes(); });
    // The listing takes ranges, so the same number at both ends leaves just this note.
    NumeroAlbaranDesde = NumeroAlbaranHasta = NumeroAlbaran;
    ClienteAlbaranDesde = ClienteAlbaranHasta = cliente;
    // The dates are left wide open so that they exclude no note. Both are 1 January, which reads
    // the same with the day or the month first.
    FechaAlbaranDesde = TextoAFechaHora(QStringLiteral("1/1/1980")).ToQDateTime().date();
    FechaAlbaranHasta = TextoAFechaHora(QStringLiteral("1/1/3000")).ToQDateTime().date();
    FormatoImpresoAlbaran = opciones.CodigoImpreso;
    TipoListadoAlbaran = opciones.TipoDocumento;
    ImpresionDirectaListado = false;
    const QString titulo = QStringLiteral("Listado de Albaranes");
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        return false;
    // The listing is opened by its class name, so its presence is checked first and a program
    // without it gets a message.
    if (!ClaseFormRegistrada(QStringLiteral("fFACTLALB"))) {
        MensajeInformacion(QStringLiteral("¡El programa ") + titulo +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Imprimiendo Albarán en formato PDF..."));
    // The mail names the note with its accent ("Nuestro Albarán N."); its formats and file, without.
    return EnviarDocumentoPorEMail({.NombreForm = QStringLiteral("fFACTLALB"),
                                    .TituloProgreso = titulo,
                                    .TipoDocumento = QStringLiteral("Albarán"),
                                    .NumeroDocumento = NumeroAlbaran,
                                    .CodigoCliente = cliente,
                                    .Documento = QStringLiteral("Albaran"),
                                    .FechaDocumento = fecha,
                                    .Salida = [](TForm *Listado, const QString &Archivo) {
                                        // Called with the open listing and the file to write; the
                                        // "PDF:" prefix sends the output to that file in place of
                                        // a printer.
                                        Listado->WriteProperty(QStringLiteral("ImpresoraListadoAlbaran"),
                                                               QStringLiteral("PDF:") + Archivo);
                                    }});
}

// The order of the tests settles a customer with several values: "E-Mail GNE" wins over "E-Mail
// Factura-e", in mass sendings or not. The electronic invoice is used only in a mass sending; a
// single one to the same customer goes by ordinary mail.
TMDFacturacion::TCanalFactura TMDFacturacion::CanalEnvioFactura(const QString &TipoEmisionFactura, bool Masivo)
{
    if (TipoEmisionFactura.contains(u"E-Mail GNE"))
        return TCanalFactura::Plataforma;
    if (TipoEmisionFactura.contains(u"E-Mail Factura-e") && Masivo)
        return TCanalFactura::Facturae;
    return TCanalFactura::Correo;
}

bool TMDFacturacion::FirmaFacturaPDF(const QString &HuellaDigital, const QString &ModoAplicHuellaDigital)
{
    // The commas added at both ends make only a whole entry match: "Pedido,Factura" is accepted
    // and "FacturaProforma" is not. An empty mode also signs, but without a certificate
    // fingerprint nothing is signed.
    return !HuellaDigital.isEmpty() && (ModoAplicHuellaDigital.isEmpty() ||
                                        (u',' + ModoAplicHuellaDigital + u',').contains(QStringLiteral(",Factura,")));
}

// The comparison is exact, so an empty language or one written in another way gives "none", which
// is what the platform call then receives.
QString TMDFacturacion::CulturaIdioma(const QString &Idioma)
{
    if (Idioma == u"Ingles")
        return QStringLiteral("EN");
    if (Idioma == u"Frances")
        return QStringLiteral("FR");
    if (Idioma == u"Castellano")
        return QStringLiteral("ES");
    return QStringLiteral("none");
}

namespace {

// The invoice's PDF sent through the exchange platform to the invoice's tax
// identifier (the customer's when the invoice's is not one), logged in
// GAIADOC whatever the platform answered. True once the platform took it.
bool EnviarFacturaPlataforma(int NumeroFactura, int CodigoCliente, const QString &Archivo, const QString &Titulo)
{
    ModuloDatos->MensajeProgreso({}, Titulo, QStringLiteral("Enviando correo electronico por la plataforma GNE..."));
    QVariantMap cliente;
    try {
        // The customer's row is needed even when the invoice has a valid tax identifier, because
        // the language comes from it. A failure here stops before anything is sent.
        cliente = bd::Fila(QStringLiteral("SELECT CIF, Idioma FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("Error: ") + error.text());
        return false;
    }
    const QString factura = ventas::Sql(QStringLiteral("SELECT CIF, Fecha FROM FACTURA   WHERE NumeroFactura = ") +
                                        QString::number(NumeroFactura));
    QString cif = ObtenerToken(0, factura, QStringLiteral("|")).trimmed();
    // The invoice's own identifier goes first, and the customer's current one is used only when
    // that one is not valid. If neither is valid, nothing is sent or logged.
    if (!TMDFacturacion::EsCIFValido(cif))
        cif = cliente.value(QStringLiteral("CIF")).toString().trimmed();
    if (!TMDFacturacion::EsCIFValido(cif)) {
        MensajeAviso(QStringLiteral("Error: El CIF ") + cif + QStringLiteral(" del cliente ") +
                     QString::number(CodigoCliente) + QStringLiteral(" no es correcto"));
        return false;
    }
    const auto &enviar = GanchosPlataforma().EnviarArchivoGaiaNet;
    // Zero stands for a document that was not sent, and it is also the result when the hook is not
    // set.
    const int id = enviar
                       ? enviar(QStringLiteral("PDF_EMAIL"), Archivo, cif, QStringLiteral("Factura"),
                                QString::number(NumeroFactura), ObtenerToken(1, factura, QStringLiteral("|")).trimmed(),
                                TMDFacturacion::CulturaIdioma(cliente.value(QStringLiteral("Idioma")).toString()))
                       : 0;
    if (!enviar)
        MensajeAviso(QStringLiteral("No ha sido posible enviar el documento Gaia Net ") + Archivo + u'.');
    ModuloDatos->MensajeProgreso({}, Titulo, QStringLiteral("Guardando identificador GNE..."));
    // The row is inserted even with identifier 0, so a failed attempt leaves a trace too. The list
    // gives the table first and then one field=value pair per line.
    const bool registrado = InsertSQL(QStringList{
        QStringLiteral("GAIADOC"), QStringLiteral("TipoDocumento=FacturaPDF"),
        QStringLiteral("NumeroDocumento=") + QString::number(NumeroFactura), QStringLiteral("SuperEstadoGNET=OPEN"),
        QStringLiteral("EstadoGNET=NEW"), QStringLiteral("IdDocumentoGNET=") + QString::number(id)}
                                          .join(CRLF));
    if (!registrado)
        MensajeAviso(QStringLiteral("Error: Se ha producido un error al insertar el documento de Factura PDF  N.") +
                     QString::number(NumeroFactura));
    // Both parts are required: if the platform accepted the document but its row could not be
    // inserted, the result is still false.
    return id != 0 && registrado;
}

} // namespace

// The order of the steps matters: write the PDF, sign it, store it, and only then send it. A
// failure in any of them ends the method before the invoice leaves. The listing's parameters and
// the temporary files are cleaned up on every way out by the guards.
bool TMDFacturacion::EnviarFacturaPorEMail(int NumeroFactura, const QString &Opciones, const QString &ArchivoFacturae)
{
    // An extension that implements this method replaces it entirely: none of the steps below are
    // run.
    if (MetodoExtImplementado(QStringLiteral("EnviarFacturaPorEMail")))
        return MDFacturacionExt->EnviarFacturaPorEMail(NumeroFactura, Opciones);
    if (!ModuloDatos)
        return false;
    const QString respuesta =
        ventas::Sql(QStringLiteral("SELECT CodigoCliente, Fecha, EnviadaEMail FROM FACTURA   WHERE NumeroFactura = ") +
                    QString::number(NumeroFactura));
    if (ventas::EsError(respuesta) || respuesta.trimmed().isEmpty())
        return false;
    const int cliente = ObtenerToken(0, respuesta, QStringLiteral("|")).trimmed().toInt();
    const QString fecha = ObtenerToken(1, respuesta, QStringLiteral("|")).trimmed();
    const bool yaEnviada = ObtenerToken(2, respuesta, QStringLiteral("|")).trimmed() == u"SI";
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);
    // When the caller brings an electronic invoice file, the customer's channel is ignored and
    // ordinary mail is used, as that is the path which attaches the file.
    const TCanalFactura canal =
        !ArchivoFacturae.isEmpty()
            ? TCanalFactura::Correo
            : CanalEnvioFactura(GetValorInstruccionCliente(cliente, QStringLiteral("TipoEmisionFactura")),
                                opciones.Masivo);

    const QString titulo = QStringLiteral("Envío de la Factura N.") + QString::number(NumeroFactura);
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), titulo, QStringLiteral("Iniciando..."));
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Convirtiendo Factura a formato PDF..."));
    // A listing that never opens must not find the invoice preset later.
    InicializaParametrosListadoFacturas();
    // Placed before the assignments so that every return after them, such as a user without
    // access, also resets the parameters.
    const auto rangos = OnScopeExit([] { InicializaParametrosListadoFacturas(); });
    // One invoice at both ends of the range, with open dates below so that they exclude nothing,
    // as for delivery notes.
    NumeroFacturaDesde = NumeroFacturaHasta = NumeroFactura;
    ClienteFacturaDesde = ClienteFacturaHasta = cliente;
    FechaFacturaDesde = TextoAFechaHora(QStringLiteral("1/1/1980")).ToQDateTime().date();
    FechaFacturaHasta = TextoAFechaHora(QStringLiteral("1/1/3000")).ToQDateTime().date();
    FormatoImpresoFactura = opciones.CodigoImpreso;
    TipoListadoFactura = opciones.TipoDocumento;
    // An invoice already marked as sent by e-mail goes out again with a watermark that tells the
    // copy from the first sending.
    if (yaEnviada)
        OpcionesListadoFactura = QStringLiteral("MarcaAgua=DUPLICADO");
    const QString programa = QStringLiteral("Listado de Facturas");
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, programa))
        return false;
    if (!ClaseFormRegistrada(QStringLiteral("fFACTLFAC"))) {
        MensajeInformacion(QStringLiteral("¡El programa ") + programa +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    // The same description serves twice, first to write the PDF and then to mail it, so that
    // signing and storing can take place between the two steps.
    const TEnvioDocumento envio{
        .NombreForm = QStringLiteral("fFACTLFAC"),
        .TituloProgreso = titulo,
        .TipoDocumento = QStringLiteral("Factura"),
        .NumeroDocumento = NumeroFactura,
        .CodigoCliente = cliente,
        .FechaDocumento = fecha,
        .Masivo = opciones.Masivo,
        .Salida = [](TForm *Listado, const QString &Archivo) {
            // A check box that the form does not have gives a null cast and is skipped, so a
            // listing with fewer of them still works.
            for (const char *casilla : {"EmisionNormal", "EmisionEMail", "EmisionEMailGNE"})
                if (auto *c = dynamic_cast<TCheckBox *>(Listado->FindComponent(QString::fromLatin1(casilla))))
                    c->SetChecked(true);
            Listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Archivo);
        }};
    const QString archivo = EscribirDocumentoPDF(envio);
    if (archivo.isEmpty())
        return false;
    QString firmado = archivo;
    // The last four characters are taken to be the extension: "F1500.pdf" becomes
    // "F1500_Firmada.pdf". A file name with a longer or shorter extension would be cut in the
    // wrong place.
    firmado.replace(firmado.size() - 4, 4, QStringLiteral("_Firmada.pdf"));
    // Both files are deleted on every return from here on, so the sending calls must have finished
    // with them when they return. Removing a signed file that was never created simply fails
    // without effect. This guard runs before the two declared above it, so its message appears
    // while the progress window is still open.
    const auto borrado = OnScopeExit([archivo, firmado, titulo] {
        ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Eliminado archivos temporales..."));
        QFile::remove(archivo);
        QFile::remove(firmado);
    });

    // From here on this is the file stored and sent, whichever the channel: the plain PDF, or the
    // signed one once signing has succeeded.
    QString adjunto = archivo;
    if (FirmaFacturaPDF(ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica(),
                        ModuloDatos->CampoParamGenerales(QStringLiteral("ModoAplicHuellaDigital")))) {
        ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Firmando Factura en formato PDF..."));
        // An invoice whose signature failed (the signer said why) is not sent unsigned.
        if (!FirmarPDF(archivo, firmado))
            return false;
        adjunto = firmado;
    }
    // The stored copy is the same file that will be sent. It is saved before the sending, and if
    // that fails the invoice is not sent, so none goes out without its copy when the parameter
    // asks for one.
    if (Parametro(QStringLiteral("GuardarFraPDFEmailBD")) == u"SI") {
        ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Guardando archivos en la base de datos..."));
        try {
            ModuloDatos->SetArchivoEnBLOBTAB(QStringLiteral("FACTURA"), QString::number(NumeroFactura),
                                             QStringLiteral("PDFEMail"), QStringLiteral("PDF"), adjunto);
        } catch (const std::exception &E) {
            MensajeAviso(TextoExcepcion(E));
            return false;
        }
    }
    switch (canal) {
    case TCanalFactura::Plataforma:
        return EnviarFacturaPlataforma(NumeroFactura, cliente, adjunto, titulo);
    case TCanalFactura::Facturae: {
        const auto &facturae = GanchosPlataforma().FacturaeParaCorreo;
        bool enviarCorreo = false;
        // The hook returns the path of the electronic invoice and reports through enviarCorreo
        // whether it should be mailed. Without a path or without that permission nothing is sent,
        // not even the PDF alone. If the hook is not set, the result is the same.
        const QString xml = facturae ? facturae(NumeroFactura, cliente, enviarCorreo) : QString();
        if (xml.isEmpty() || !enviarCorreo)
            return false;
        return EnviarCorreoDocumento(envio, adjunto + u'|' + xml);
    }
    case TCanalFactura::Correo:
        break;
    }
    // Several attachments travel in one string separated by a bar, the PDF first and the
    // electronic invoice after it.
    return EnviarCorreoDocumento(envio, ArchivoFacturae.isEmpty() ? adjunto : adjunto + u'|' + ArchivoFacturae);
}

// This method and the next three differ only in the table they name; the numeric code is passed as
// text because the common reader takes the key as a string. They need ModuloDatos to be set.
QString TMDFacturacion::GetValorInstruccionAgente(int CodigoAgente, const QString &NombreCampo)
{
    return ModuloDatos->GetValorInstruccionTabla(QStringLiteral("AGENTE"), QString::number(CodigoAgente), NombreCampo);
}

QString TMDFacturacion::GetValorInstruccionCliente(int CodigoCliente, const QString &NombreCampo)
{
    return ModuloDatos->GetValorInstruccionTabla(QStringLiteral("CLIENTE"), QString::number(CodigoCliente),
                                                 NombreCampo);
}

QString TMDFacturacion::GetValorInstruccionResponsableCuenta(int CodigoResponsableCuenta, const QString &NombreCampo)
{
    return ModuloDatos->GetValorInstruccionTabla(QStringLiteral("RESPCTA"), QString::number(CodigoResponsableCuenta),
                                                 NombreCampo);
}

QString TMDFacturacion::GetValorInstruccionTransportista(int CodigoTransportista, const QString &NombreCampo)
{
    return ModuloDatos->GetValorInstruccionTabla(QStringLiteral("TRANSPRT"), QString::number(CodigoTransportista),
                                                 NombreCampo);
}

// Looks first in the web user's own instructions and, for the address and the name alone, falls
// back on the agent or customer the user belongs to. An empty string means that no value was found
// in either place.
QString TMDFacturacion::GetValorInstruccionUsuarioWeb(const QString &CodigoUsuarioWeb, const QString &NombreCampo)
{
    // Both lookups share this reader, which turns a missing row, a missing column and a database
    // error alike into an empty string.
    const auto leer = [](const QString &Sentencia, const QString &Codigo, const QString &Columna) {
        try {
            return bd::Fila(Sentencia, {Codigo}, bd::SiHayTabla()).value(Columna).toString().trimmed();
        } catch (const sql::SqlError &) {
            return QString(); // a web-user table without instructions has none
        }
    };
    // The instructions are one memo holding many values, from which ValorParametro takes the one
    // named NombreCampo.
    const QString valor =
        ValorParametro(NombreCampo, leer(QStringLiteral("SELECT Instrucciones FROM WEBUSER WHERE CodigoUsuarioWeb = ?"),
                                         CodigoUsuarioWeb, QStringLiteral("Instrucciones")));
    // Besides limiting the fallback, this test leaves just two possible values for NombreCampo,
    // which is joined below into the SELECT as a column name.
    if (!valor.isEmpty() || (NombreCampo != u"DirecCorreoElectronico" && NombreCampo != u"Nombre"))
        return valor;
    // The address and name of an agent's or a customer's web user are its owner's.
    const QString tabla = CodigoUsuarioWeb.startsWith(QLatin1String("AG"))   ? QStringLiteral("AGENTE")
                          : CodigoUsuarioWeb.startsWith(QLatin1String("CL")) ? QStringLiteral("CLIENTE")
                                                                             : QString();
    if (tabla.isEmpty())
        return {};
    // The two-letter prefix chooses the table and the rest is the code: "CL1520" reads the
    // customer 1520, and "AG7" the agent 7.
    return leer(QStringLiteral("SELECT ") + NombreCampo + QStringLiteral(" FROM ") + tabla +
                    QStringLiteral(" WHERE Codigo = ?"),
                CodigoUsuarioWeb.mid(2), NombreCampo);
}

} // namespace qvn
