// TicketBAI settings, chained series, certificate checks, the identifier and
// the QR address of a signed invoice.
#include "MDTicketBAI.h"

#include "ValoresTributarios.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/net/ClienteHTTP.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/AlmacenCertificados.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <array>

namespace qvn {

using namespace ventas;

// Set by the constructor and cleared by the destructor, so it is null before the module is created
// and after it is destroyed.
TMDTicketBAI *MDTicketBAI = nullptr;

const TMetaClass &TMDTicketBAI::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDTicketBAI"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDTicketBAI::TMDTicketBAI(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDTicketBAI"));
    MDTicketBAI = this;
    // The certificate store is asked of ModuloDatos at each signature rather than captured here,
    // so building this module does not touch the store. Firmador can be reassigned to sign by
    // other means.
    Firmador = [](const QString &Archivo, const QString &Huella, const QString &Ubicacion, const QString &UrlPolitica,
                  const QString &HashPolitica, QString &Msg) {
        return TbcTicketBAI(ModuloDatos->AlmacenCertificados())
            .Firmar(Archivo, Huella, Ubicacion, UrlPolitica, HashPolitica, Msg);
    };
}

TMDTicketBAI::~TMDTicketBAI()
{
    // A newer instance may have taken the global over; destroying the older one must not clear it.
    if (MDTicketBAI == this)
        MDTicketBAI = nullptr;
}

// The reference leads to one function shared by the whole process: assigning through it replaces
// the sleep for every later caller, whichever instance it uses.
std::function<void(int Milisegundos)> &TMDTicketBAI::Pausa()
{
    static std::function<void(int)> pausa = [](int Milisegundos) { QThread::msleep(ulong(Milisegundos)); };
    return pausa;
}

// Prefers the text held by the invoicing module; when that module is not loaded, reads the
// PARAFACT row with the highest IdRegistro.
QString TMDTicketBAI::cfg() const
{
    if (MDFacturacion)
        return MDFacturacion->ParametrosCfgOrganismoTributario();
    try {
        return bd::Fila(QStringLiteral("SELECT TOP 1 CfgOrganismoTributario FROM PARAFACT ORDER BY IdRegistro DESC"))
            .value(QStringLiteral("CfgOrganismoTributario"))
            .toString();
    } catch (const sql::SqlError &) {
        // A database error gives the same empty text as a missing configuration; other exceptions
        // still reach the caller.
        return {};
    }
}

QString TMDTicketBAI::ValorConfiguracionTBAI(const QString &Clave, bool IgnorarModo) const
{
    const QString texto = cfg();
    QString lineas = SeccionTexto(QStringLiteral("TBAI"), texto);
    // Configurations without a filled TBAI section are read as a whole, as if all their text were
    // that section.
    if (lineas.trimmed().isEmpty())
        lineas = texto;
    const QString modo = IgnorarModo ? QString() : ValorParametro(QStringLiteral("Modo"), lineas);
    // Any mode other than exactly "Real" switches to the test key: with Modo=Pruebas, "URLX" is
    // read from "URLXPruebas", with no fallback to "URLX". An absent mode counts as real.
    if (!modo.isEmpty() && modo != u"Real")
        return ValorParametro(Clave + QStringLiteral("Pruebas"), lineas);
    return ValorParametro(Clave, lineas);
}

bool TMDTicketBAI::EsModoPruebas() const
{
    return cfg().contains(QLatin1String("Modo=Pruebas"));
}

bool TMDTicketBAI::EsModoDemo()
{
    return ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo"));
}

bool TMDTicketBAI::EsSerieFacturaEncadenada(const QString &FuncionSerie)
{
    // Chaining is the default: only these three exact names are excluded, so an empty or unknown
    // function counts as chained.
    return FuncionSerie != u"Facturas de Terceros" && FuncionSerie != u"Facturas Proforma" &&
           FuncionSerie != u"Facturas sin Encadenamiento";
}

bool TMDTicketBAI::EsCertificadoValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &Msg)
{
    Msg.clear();
    // In demo mode the store is not consulted and FechaExpiracion keeps the value the caller gave
    // it.
    if (EsModoDemo())
        return true;
    return TbcTicketBAI(ModuloDatos->AlmacenCertificados())
        .EsCertificadoTBAIValido(HuellaDigital, FechaExpiracion, Msg);
}

QString TMDTicketBAI::CRC8TicketBAI(const QString &Texto)
{
    // Built once, on first use: each entry is the CRC-8 of one byte with polynomial 0x07, highest
    // bit first. For byte 1, seven shifts reach 0x80 and the eighth drops that bit and applies the
    // polynomial, giving 0x07.
    static const std::array<quint8, 256> tabla = [] {
        std::array<quint8, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint8 crc = quint8(i);
            for (int b = 0; b < 8; ++b)
                crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
            t[size_t(i)] = crc;
        }
        return t;
    }();
    quint8 crc = 0;
    // The checksum runs over UTF-8 bytes, so an accented letter counts as two. The cast to quint8
    // keeps bytes above 127 from becoming negative indexes.
    for (const char byte : Texto.toUtf8())
        crc = tabla[size_t(crc ^ quint8(byte))];
    // Always three decimal digits: 7 gives "007", and an empty text gives "000".
    return QStringLiteral("%1").arg(int(crc), 3, 10, QLatin1Char('0'));
}

QString TMDTicketBAI::CodificarURL(const QString &Texto)
{
    // "%" is itself in the set, so encode a raw value once only: "/" becomes "%2F", and a second
    // pass would make it "%252F".
    static const QString reservados = QStringLiteral("!#$%&'()*+,/:;=?[]");
    QString codificado;
    for (const QChar c : Texto)
        if (reservados.contains(c))
            codificado += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            codificado += c;
    return codificado;
}

TPeticionHTTP TMDTicketBAI::PrepararPeticionTBAI(const QString &URL)
{
    TPeticionHTTP peticion;
    peticion.Url = URL;
    peticion.Metodo = "POST";
    peticion.Cabeceras = {{"Accept", "*/*"}, {"Content-Type", "application/xml;charset=UTF-8"}};
    peticion.ArchivoCA =
        LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), QString());
    std::optional<TCertificadoDigital> certificado;
    try {
        certificado =
            ModuloDatos->AlmacenCertificados().Buscar(ModuloDatos->GetHuellaDigitalCertificadoOrganismoTributario());
    } catch (const Exception &) {
    }
    // A failed lookup, swallowed above, ends here with the same message as a missing certificate
    // or one without its private key.
    if (!certificado || certificado->ClavePrivadaPEM.isEmpty())
        throw Exception(QStringLiteral("Error al configurar el certificado digital."));
    peticion.CertificadoClientePEM = CertificadoConCadenaPEM(*certificado);
    peticion.ClaveClientePEM = certificado->ClavePrivadaPEM;
    return peticion;
}

QString TMDTicketBAI::ValorElementoXMLGuardado(const QString &IdObjeto, const QString &ClaveTabla,
                                               const QString &EtiquetaInicio, const QString &EtiquetaFin)
{
    const QString documento = tributario::DocumentoGuardado(QStringLiteral("FACTURA"), ClaveTabla.toInt(), IdObjeto);
    // Plain text search, not XML parsing: the first occurrence counts, the start tag must match
    // literally, attributes included, and entities are not decoded. Either tag missing gives an
    // empty text.
    const qsizetype inicio = documento.indexOf(EtiquetaInicio);
    if (inicio < 0)
        return {};
    const qsizetype desde = inicio + EtiquetaInicio.size();
    const qsizetype fin = documento.indexOf(EtiquetaFin, desde);
    return fin < 0 ? QString() : documento.mid(desde, fin - desde);
}

QString TMDTicketBAI::CarpetaXSD(const QString &Formato)
{
    // An XSD folder beside the application takes precedence over the installed one. The path
    // returned is not checked for existence.
    const QString junto = QDir(ParametrosAplicacion.DirectorioAplicacion).filePath(QStringLiteral("XSD"));
    const QString carpeta = QFileInfo::exists(junto)
                                ? junto
                                : QDir(CarpetaEstructurasInstalada(ParametrosAplicacion.DirectorioAplicacion))
                                      .filePath(QStringLiteral("XSD"));
    return QDir(carpeta).filePath(Formato);
}

namespace {

// Right-aligned in exactly Ancho characters, cut when longer.
QString Ajustado(const QString &Texto, int Ancho)
{
    return Texto.left(Ancho).rightJustified(Ancho, u' ');
}

} // namespace

// Araba's key already carries the test suffix, which is why SetTicketBAIValues reads it with
// IgnorarModo; otherwise "Pruebas" would be appended twice.
QString TMDTicketBAI::ClaveURLQR() const
{
    const QString organismo = ModuloDatos->RegimenesTributarios().OrganismoTributario;
    if (organismo.contains(QLatin1String("Bizkaia")))
        return QStringLiteral("URLQRBizkaia");
    if (organismo.contains(QLatin1String("Gipuzkoa")))
        return QStringLiteral("URLQRGipuzkoa");
    if (organismo.contains(QLatin1String("Araba")))
        return EsModoPruebas() ? QStringLiteral("URLQRArabaPruebas") : QStringLiteral("URLQRAraba");
    return {};
}

void TMDTicketBAI::SetTicketBAIValues(int NumeroFactura, QString &IdTicketBAI, QString &QRTicketBAI)
{
    // Cleared first, so that an early return for number 0 or an unsigned invoice leaves both
    // empty.
    IdTicketBAI.clear();
    QRTicketBAI.clear();
    if (NumeroFactura == 0)
        return;
    const QVariantMap factura =
        bd::Fila(QStringLiteral("SELECT Fecha, FirmaFactura, TotalFactura, NumeroFacturaAuxiliar, "
                                "EsFacturaTerceros FROM FACTURA WHERE NumeroFactura = ?"),
                 {NumeroFactura});
    const QString firma = factura.value(QStringLiteral("FirmaFactura")).toString();
    if (firma.isEmpty())
        return;
    // The date from the date itself, never from a text in the workstation's format.
    const QDate fecha = tributario::FechaDeValor(factura.value(QStringLiteral("Fecha")));
    // Fixed widths give 36 characters, final hyphen included, and the checksum over them makes 39.
    // 5 March 2024 is written "050324".
    const QString cuerpo = QStringLiteral("TBAI-") +
                           Ajustado(tributario::DatoEmpresaContable(NumeroFactura, QStringLiteral("CIF")), 9) + u'-' +
                           fecha.toString(QStringLiteral("ddMMyy")) + u'-' + Ajustado(firma, 13) + u'-';
    IdTicketBAI = cuerpo + CRC8TicketBAI(cuerpo);

    QString serie, numero;
    // A third-party invoice uses its auxiliary number and leaves the series empty.
    if (factura.value(QStringLiteral("EsFacturaTerceros")).toString() == u"SI") {
        numero = factura.value(QStringLiteral("NumeroFacturaAuxiliar")).toString();
    } else {
        std::tie(serie, numero) = tributario::SerieYNumero(
            ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")), QString::number(NumeroFactura));
    }
    const QString clave = ClaveURLQR();
    const QString base = clave.isEmpty() ? QString() : ValorConfiguracionTBAI(clave, true);
    // Taken from the stored document, so the address repeats the total exactly as written there.
    QString importe =
        ValorElementoXMLGuardado(QStringLiteral("TBAI"), QString::number(NumeroFactura),
                                 QStringLiteral("<ImporteTotalFactura>"), QStringLiteral("</ImporteTotalFactura>"));
    if (importe.startsWith(QLatin1String("Error:")))
        importe.clear();
    const QString direccion = base + QStringLiteral("?id=") + CodificarURL(IdTicketBAI) + QStringLiteral("&s=") +
                              serie + QStringLiteral("&nf=") + numero + QStringLiteral("&i=") + importe;
    // The second checksum covers the whole address before "&cr=", base included, so changing a
    // parameter or their order changes it.
    QRTicketBAI = direccion + QStringLiteral("&cr=") + CRC8TicketBAI(direccion);
}

} // namespace qvn
