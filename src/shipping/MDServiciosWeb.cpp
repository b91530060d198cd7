/*
 * Sends, cancels and queries carrier shipments for delivery notes, choosing the carrier's routine
 * from a table by the provider name in the configuration text. Each dispatcher reads that
 * configuration, finds the provider, runs its routine with exceptions turned into result text, and
 * then switches the call log off. Around them stand helpers that choose the printer and copies,
 * store and print labels, and write or clear the shipment columns of ALBARAN. The log state
 * belongs to one call at a time: ActivarLog has to come before anything is logged, and
 * DesactivarLog drops the secrets collected for masking.
 */
#include "MDServiciosWeb.h"
#include "ServiciosSOAP.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/os/Identity.h>
#include <platform/os/TempFolders.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

namespace qvn {

using namespace ventas;

// Points to the module constructed last; the constructor sets it and the destructor clears it.
TMDServiciosWeb *MDServiciosWeb = nullptr;

const TMetaClass &TMDServiciosWeb::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDServiciosWeb"), &TDataModule::StaticMetaClass());
    return meta;
}

namespace {

using TEnvio = std::function<void(TMDServiciosWeb &M, const QString &CfgEtiqueta, const QString &Cfg,
                                  QString &Resultado, const Decimal &Total, int NumeroAlbaran)>;
using TAnulacion = std::function<void(TMDServiciosWeb &M, const QString &IdEnvio, const QString &Cfg,
                                      QString &Resultado, int NumeroAlbaran)>;

// What a provider answers for its service types.
enum class TTiposServicio
{
    Rutina,  // its routine
    NoHay,   // "No hay servicio"
    Nada,    // an empty result
    ComoSEUR // SEUR's routine: SEUR over REST keeps SEUR's catalogue
};

// One row of the dispatch table. Its functions share fixed signatures, so the dispatchers can call
// any provider alike although the routines behind them take different arguments.
struct TProveedorServicio
{
    // Compared whole and case-sensitively with the ProveedorServicio value, so SEUR and SEUR_REST
    // cannot be mistaken for each other.
    QString Nombre;
    TEnvio Envio;
    TAnulacion Anulacion;
    // Empty unless Tipos is Rutina. Calling an empty std::function throws, so a new row marked
    // Rutina must fill this in.
    TEnvio TiposServicio;
    TTiposServicio Tipos;
};

// The providers, in the order the send and cancel dispatchers test them.
const QList<TProveedorServicio> &Proveedores()
{
    const auto nombre = [](const char *Nombre) { return QString::fromLatin1(Nombre); };
    // Built once and constant afterwards, which is why Proveedor can hand out pointers to its
    // elements without their going stale. The lambdas adapt each routine to the common signature
    // and drop the arguments it does not take, such as the total for ASM.
    static const QList<TProveedorServicio> proveedores{
        {nombre("DHLExpress"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &T, int N) {
             M.GenerarExpedicionDHLExpress(E, C, R, T, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionDHLExpress(I, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &T, int N) {
             M.ConsultarTiposServicioDHLExpress(E, C, R, T, N);
         },
         TTiposServicio::Rutina},
        {nombre("NACEX"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &T, int N) {
             M.GenerarExpedicionNACEX(E, C, R, T, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionNACEX(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("TOURLINE"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &T, int N) {
             M.GenerarExpedicionTOURLINE(E, C, R, T, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionTOURLINE(I, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int) {
             M.ConsultarTiposServicioTOURLINE(E, C, R);
         },
         TTiposServicio::Rutina},
        {nombre("ASM"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionASM(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionASM(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("LANGARRI"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &T, int N) {
             M.GenerarExpedicionLANGARRI(E, C, R, T, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionLANGARRI(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("LOGISTICA"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionLOGISTICA(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionLOGISTICA(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("XPO"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionXPO(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionXPO(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("SEUR_REST"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionSEUR_REST(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionSEUR_REST(I, C, R, N);
         },
         {},
         TTiposServicio::ComoSEUR},
        {nombre("SEUR"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionSEUR(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionSEUR(I, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &, const QString &C, QString &R, const Decimal &, int) {
             M.ConsultarTiposServicioSEUR(C, R);
         },
         TTiposServicio::Rutina},
        {nombre("SENDING"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionSENDING(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionSENDING(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
        {nombre("DACHSER_SOAP"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionDACHSER_SOAP(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionDACHSER_SOAP(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
        {nombre("DACHSER"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &, const Decimal &, int N) {
             // This routine takes no result text, so Resultado stays empty after a normal return
             // and holds text only if an exception is caught. ARGITRANSRDA below works the same
             // way.
             M.GenerarExpedicionDACHSER(E, C, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionDACHSER(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
        {nombre("ARGITRANSRDA"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &, const Decimal &, int N) {
             M.GenerarExpedicionARGITRANSRDA(E, C, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionARGITRANSRDA(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
        {nombre("MRW"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionMRW(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionMRW(I, C, R, N);
         },
         {},
         TTiposServicio::NoHay},
        {nombre("DHLParcel"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionDHLParcel(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionDHLParcel(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
        {nombre("UPS"),
         [](TMDServiciosWeb &M, const QString &E, const QString &C, QString &R, const Decimal &, int N) {
             M.GenerarExpedicionUPS(E, C, R, N);
         },
         [](TMDServiciosWeb &M, const QString &I, const QString &C, QString &R, int N) {
             M.EliminarExpedicionUPS(I, C, R, N);
         },
         {},
         TTiposServicio::Nada},
    };
    return proveedores;
}

// Returns null for a name outside the table, the empty name of a missing configuration included;
// the dispatchers then leave the result empty.
const TProveedorServicio *Proveedor(const QString &Nombre)
{
    for (const TProveedorServicio &p : Proveedores())
        if (p.Nombre == Nombre)
            return &p;
    return nullptr;
}

// Runs a carrier routine so that nothing but a result text comes out of it.
void Protegido(QString &Resultado, const std::function<void()> &Rutina)
{
    // The error replaces whatever the routine had already put in Resultado. Because these
    // exceptions end here, the dispatchers reach their DesactivarLog after a failed call too.
    try {
        Rutina();
    } catch (const Exception &error) {
        Resultado = QStringLiteral("Error: ") + error.Message();
    } catch (const sql::SqlError &error) {
        Resultado = QStringLiteral("Error: ") + error.text();
    } catch (const std::exception &error) {
        Resultado = QStringLiteral("Error: ") + QString::fromUtf8(error.what());
    }
}

// The configuration of the carrier, or of the note's carrier when none is given.
QString CfgDespacho(int NumeroAlbaran, int CodigoTransportista)
{
    int codigo = CodigoTransportista;
    if (codigo == 0)
        codigo =
            bd::Fila(QStringLiteral("SELECT CodigoTransporte FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
                .value(QStringLiteral("CodigoTransporte"))
                .toInt();
    // A note whose own carrier code is also 0, or a note that is not found, gives an empty
    // configuration, which leads to no provider and so to no call.
    return codigo == 0 ? QString() : TMDServiciosWeb::CfgServicioWeb(codigo);
}

QString CfgEtiquetaAlbaran(int NumeroAlbaran, const QString &CfgEtiqueta)
{
    // Text passed by the caller wins over the one stored on the note; the note is read only when
    // the caller gives none.
    if (!CfgEtiqueta.isEmpty())
        return CfgEtiqueta;
    return bd::Fila(QStringLiteral("SELECT CfgEtiquetaServicioWeb FROM ALBARAN WHERE NumeroAlbaran = ?"),
                    {NumeroAlbaran})
        .value(QStringLiteral("CfgEtiquetaServicioWeb"))
        .toString();
}

// Outside text in a file name: letters, digits, "_" and "-" only.
QString NombreArchivoSeguro(const QString &Texto)
{
    QString r = Texto;
    // Each character outside the set becomes one underscore, so the length is kept: "AB/12.3"
    // turns into "AB_12_3".
    static const QRegularExpression otros(QStringLiteral("[^A-Za-z0-9_-]"));
    r.replace(otros, QStringLiteral("_"));
    return r;
}

// Every secret the log must not show, and the members and elements that carry one.
QString SinSecretos(QString Texto, const QStringList &Secretos)
{
    const QString oculto = QStringLiteral("********");
    for (const QString &s : Secretos)
        if (!s.isEmpty())
            Texto.replace(s, oculto);
    // The second net, by name instead of value: it catches secrets that were never registered,
    // such as a token that arrives in a response. The value part steps over escaped quotes, so
    // "token":"a\"b" is masked up to its real closing quote.
    static const QRegularExpression miembros(
        QStringLiteral("(\"(?:access_token|refresh_token|id_token|token|password|client_secret|ClaveAcceso|"
                       "ClientSecret)\"\\s*:\\s*\")(?:[^\"\\\\]|\\\\.)*(\")"),
        QRegularExpression::CaseInsensitiveOption);
    Texto.replace(miembros, QStringLiteral("\\1********\\2"));
    // The optional prefix covers any namespace, as in wsse:Password, and the optional attributes a
    // Type on the opening tag; only the text between the tags is replaced.
    static const QRegularExpression elementos(QStringLiteral("(<(?:[A-Za-z0-9_]+:)?Password(?:\\s[^>]*)?>)[^<]*(</)"));
    Texto.replace(elementos, QStringLiteral("\\1********\\2"));
    // Authorization values keep their scheme word, so the log still tells which kind was sent:
    // "Bearer abc.def" becomes "Bearer ********".
    static const QRegularExpression cabeceras(QStringLiteral("((?:Basic|Bearer) )[A-Za-z0-9+/=._~-]+"));
    Texto.replace(cabeceras, QStringLiteral("\\1********"));
    return Texto;
}

} // namespace

TMDServiciosWeb::TMDServiciosWeb(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDServiciosWeb"));
    MDServiciosWeb = this;
    // Waits without freezing the window: each turn handles pending events for up to 50 ms and then
    // sleeps 10 ms, so the wait can run slightly over. Event handlers may run meanwhile, so code
    // that waits must expect its surroundings to change. As an assignable member, the wait can be
    // replaced.
    Esperar = [](int Milisegundos) {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < Milisegundos) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    };
}

TMDServiciosWeb::~TMDServiciosWeb()
{
    // Clears the global only while it still points here, so destroying an older module does not
    // unhook a newer one.
    if (MDServiciosWeb == this)
        MDServiciosWeb = nullptr;
}

QString TMDServiciosWeb::ValorConfiguracion(const QString &Cfg, const QString &Clave, const QString &Seccion)
{
    // The section is cut out first and the key searched inside it, so a line of the same name in
    // another section is not picked up.
    return ValorParametro(Clave, SeccionTexto(Seccion, Cfg));
}

QString TMDServiciosWeb::CfgServicioWeb(int CodigoTransportista)
{
    QString cfg = bd::Fila(QStringLiteral("SELECT CfgServicioWeb FROM TRANSPRT WHERE Codigo = ?"),
                           {CodigoTransportista}, bd::SiHayTabla())
                      .value(QStringLiteral("CfgServicioWeb"))
                      .toString();
    const QString seccion = SeccionTexto(QStringLiteral("Configuracion"), cfg);
    // Only [Configuracion] holds encrypted values to open. The section is put back when decryption
    // changed something; otherwise the stored text is returned as read. The result carries secrets
    // in plain text, so it must go through the masking before it reaches a log.
    const QString descifrada = DescifrarSecretosMemo(seccion, ClavesSecretasTransportista());
    if (descifrada != seccion)
        cfg = ReemplazarSeccionTexto(QStringLiteral("Configuracion"), cfg, descifrada);
    return cfg;
}

// The provider is the whole value of the ProveedorServicio line of
// [Configuracion]: a containment test over the text misrouted a
// configuration whose [Plantilla] or another value held the word.
void TMDServiciosWeb::GenerarExpedicion(int NumeroAlbaran, int CodigoTransportista, QString &Resultado,
                                        const QString &CfgEtiqueta, const Decimal &TotalAlbaran)
{
    // Cleared before any early return, so the caller never sees the text of an earlier call. An
    // empty result is ambiguous: it also follows from note number 0 and from an unknown provider.
    Resultado.clear();
    if (NumeroAlbaran == 0)
        return;
    Protegido(Resultado, [&] {
        const QString cfg = CfgDespacho(NumeroAlbaran, CodigoTransportista);
        const QString etiqueta = CfgEtiquetaAlbaran(NumeroAlbaran, CfgEtiqueta);
        const QString nombre = ValorConfiguracion(cfg, QStringLiteral("ProveedorServicio"));
        const TProveedorServicio *p = Proveedor(nombre);
        if (!p)
            return;
        // The note's stored values and the caller's have been merged by now: the routine gets the
        // final label configuration and the decrypted carrier configuration, and reports through
        // Resultado.
        p->Envio(*this, etiqueta, cfg, Resultado, TotalAlbaran, NumeroAlbaran);
    });
    // Runs after success, failure and unknown provider alike, so neither the log switch nor the
    // secrets of this carrier carry over to the next call.
    DesactivarLog();
}

// Follows the same path as GenerarExpedicion but needs no label configuration. IdEnvio is handed
// on as received and is not looked up on the note when empty.
void TMDServiciosWeb::EliminarExpedicion(int NumeroAlbaran, int CodigoTransportista, QString &Resultado,
                                         const QString &IdEnvio)
{
    Resultado.clear();
    if (NumeroAlbaran == 0)
        return;
    Protegido(Resultado, [&] {
        const QString cfg = CfgDespacho(NumeroAlbaran, CodigoTransportista);
        const QString nombre = ValorConfiguracion(cfg, QStringLiteral("ProveedorServicio"));
        const TProveedorServicio *p = Proveedor(nombre);
        if (!p)
            return;
        p->Anulacion(*this, IdEnvio, cfg, Resultado, NumeroAlbaran);
    });
    DesactivarLog();
}

void TMDServiciosWeb::ConsultarTiposServicio(int NumeroAlbaran, int CodigoTransportista, QString &Resultado,
                                             const QString &CfgEtiqueta, const Decimal &TotalAlbaran)
{
    Resultado.clear();
    if (NumeroAlbaran == 0)
        return;
    Protegido(Resultado, [&] {
        const QString cfg = CfgDespacho(NumeroAlbaran, CodigoTransportista);
        const QString etiqueta = CfgEtiquetaAlbaran(NumeroAlbaran, CfgEtiqueta);
        QString nombre = ValorConfiguracion(cfg, QStringLiteral("ProveedorServicio"));
        const TProveedorServicio *p = Proveedor(nombre);
        // SEUR_REST is looked up again as SEUR, so SEUR's routine runs but with the configuration
        // of the SEUR_REST carrier. This must come before the tests below, as they look at the row
        // that finally answers.
        if (p && p->Tipos == TTiposServicio::ComoSEUR) {
            nombre = QStringLiteral("SEUR");
            p = Proveedor(nombre);
        }
        // From here on the row is Rutina or NoHay. NoHay returns a fixed text, so its empty
        // function is never called.
        if (!p || p->Tipos == TTiposServicio::Nada)
            return;
        if (p->Tipos == TTiposServicio::NoHay) {
            Resultado = QStringLiteral("No hay servicio");
            return;
        }
        p->TiposServicio(*this, etiqueta, cfg, Resultado, TotalAlbaran, NumeroAlbaran);
    });
    DesactivarLog();
}

void TMDServiciosWeb::ObtenerImpresoraEtiquetas(const QString &Cfg, int NumeroAlbaran, QString &Impresora)
{
    // The carrier comes from the note itself, not from a code the caller may have dispatched with.
    const QString codigo =
        bd::Fila(QStringLiteral("SELECT CodigoTransporte FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
            .value(QStringLiteral("CodigoTransporte"))
            .toString();
    // The user's own choice per carrier comes first: for carrier 7 the key is
    // ImpresoraEtiquetasTransportista_7 in the section carrying the login name. The carrier's
    // configured printer is only the fallback.
    Impresora = LeerValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                                    QStringLiteral("ImpresoraEtiquetasTransportista_") + codigo, QString());
    if (Impresora.isEmpty())
        Impresora = ValorConfiguracion(Cfg, QStringLiteral("Impresora"));
}

int TMDServiciosWeb::CopiasEtiqueta(const QString &Cfg)
{
    bool ok = false;
    // A missing or non-numeric value means one copy, but a number is taken as it stands: "3"
    // prints three, and "0" makes GuardarEImprimirEtiqueta store the label without printing it.
    const int copias = ValorConfiguracion(Cfg, QStringLiteral("Copias")).trimmed().toInt(&ok);
    return ok ? copias : 1;
}

namespace {

void AvisoImpresion(const TPrintResult &Resultado)
{
    // A failed print only warns and does not throw, so a label already stored and a shipment
    // already made are not turned into an error result.
    if (!Resultado.Ok)
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + Resultado.Error);
}

// The printer of that name, or the default one when it is not installed.
QString ImpresoraInstalada(const QString &Impresora)
{
    return !Impresora.isEmpty() && PrintSystem().HasPrinter(Impresora) ? Impresora : QString();
}

} // namespace

void TMDServiciosWeb::ImprimirPDFEtiqueta(const QString &Archivo, const QString &Impresora)
{
    AvisoImpresion(
        PrintSystem().PrintFile(ImpresoraInstalada(Impresora), QStringLiteral("Etiqueta"), Archivo, TPageSetup::A4()));
}

void TMDServiciosWeb::ImprimirTextoEtiqueta(const QByteArray &Texto, const QString &Impresora)
{
    // The bytes go out raw, without page setup, for labels written in the printer's own language.
    AvisoImpresion(PrintSystem().PrintRaw(ImpresoraInstalada(Impresora), QStringLiteral("Etiqueta"), Texto));
}

void TMDServiciosWeb::ImprimirImagenEtiqueta(const QString &Archivo, const QString &Impresora)
{
    const QString extension = QFileInfo(Archivo).suffix().toUpper();
    // The format follows from the file extension, whatever its case; anything but GIF and PNG is
    // read as BMP.
    const char *formato = extension == u"GIF" ? "GIF" : extension == u"PNG" ? "PNG" : "BMP";
    QImage imagen;
    if (!imagen.load(Archivo, formato)) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + QStringLiteral("No se puede leer la imagen ") +
                     QFileInfo(Archivo).fileName());
        return;
    }
    TPrinterDocument documento(ImpresoraInstalada(Impresora), TPageSetup::A4(), QStringLiteral("Etiqueta"));
    if (!documento.BeginDoc()) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo!. Motivo: ") + documento.ErrorText());
        return;
    }
    // At its own size: the image's pixels at the printer's resolution.
    const double escala =
        double(TPrinterDocument::Resolution) / (imagen.dotsPerMeterX() > 0 ? imagen.dotsPerMeterX() * 0.0254 : 96.0);
    documento.Canvas().drawImage(QRectF(0, 0, imagen.width() * escala, imagen.height() * escala), imagen);
    // EndDoc reports whether the finished job went through, so errors after BeginDoc are told
    // here.
    AvisoImpresion(documento.EndDoc());
}

void TMDServiciosWeb::GuardarEImprimirEtiqueta(int NumeroAlbaran, const QByteArray &Etiqueta,
                                               const QString &NombreArchivo, const QString &IdObjeto,
                                               const QString &Tipo, const QString &Nombre, const QString &Cfg,
                                               const QString &Impresora)
{
    // The label goes through a file because the BLOBTAB store and the PDF and image printing take
    // a path. The folder object has to outlive those steps, so it stays in scope until the end of
    // the method.
    TTempJobFolder carpeta(QStringLiteral("Etiquetas"));
    if (!carpeta.IsValid())
        throw Exception(QStringLiteral("No se puede crear la carpeta temporal de las etiquetas: ") +
                        carpeta.ErrorString());
    // Directories in the name are dropped and the base name is cleaned, but the extension is kept
    // because ImprimirImagenEtiqueta reads it: "x/12.3.pdf" becomes "12_3.pdf".
    const QString archivo = carpeta.File(NombreArchivoSeguro(QFileInfo(NombreArchivo).completeBaseName()) + u'.' +
                                         QFileInfo(NombreArchivo).suffix());
    QFile f(archivo);
    // A short write counts as a failure too, so a truncated label is neither stored nor printed.
    if (!f.open(QIODevice::WriteOnly) || f.write(Etiqueta) != Etiqueta.size())
        throw Exception(QStringLiteral("No se puede escribir la etiqueta ") + Nombre);
    // Closing flushes the buffer; without it the next line could read an incomplete file.
    f.close();
    // Stored before printing, so a printer problem still leaves the label attached to the note for
    // printing again.
    ModuloDatos->SetArchivoEnBLOBTAB(QStringLiteral("ALBARAN"), QString::number(NumeroAlbaran), IdObjeto, Tipo, archivo,
                                     Nombre, QString());
    const int copias = CopiasEtiqueta(Cfg);
    for (int i = 0; i < copias; ++i) {
        // Tipo decides the way out: PDF by file, TXT as the bytes in memory, any other value as an
        // image.
        if (Tipo == u"PDF")
            ImprimirPDFEtiqueta(archivo, Impresora);
        else if (Tipo == u"TXT")
            ImprimirTextoEtiqueta(Etiqueta, Impresora);
        else
            ImprimirImagenEtiqueta(archivo, Impresora);
    }
    Esperar(1000);
}

void TMDServiciosWeb::GuardarExpedicionAlbaran(int NumeroAlbaran, const QString &IdEnvio,
                                               const QString &IdEtiquetasEnvio)
{
    // The clock is read once, so both columns describe the same moment even around midnight. They
    // are split as date at 00:00 and time on 1899-12-30, the zero day of Delphi dates: 5 March
    // 2024 at 14:30 gives 2024-03-05 00:00 and 1899-12-30 14:30.
    const QDateTime ahora = Clock::Now();
    bd::Ejecutar(QStringLiteral("UPDATE ALBARAN SET IdEnvio = ?, IdEtiquetasEnvio = ?, FechaSolicitudEnvio = ?, "
                                "HoraSolicitudEnvio = ?, SituacionEnvio = 'Correcta' WHERE NumeroAlbaran = ?"),
                 {IdEnvio, IdEtiquetasEnvio, QDateTime(ahora.date(), QTime(0, 0)),
                  QDateTime(QDate(1899, 12, 30), ahora.time()), NumeroAlbaran});
}

QString TMDServiciosWeb::AnularExpedicionAlbaran(int NumeroAlbaran, const QString &PatronEtiqueta,
                                                 const QString &PatronContenido)
{
    return EnUnidadDeTrabajo([&] {
        // Zero day at midnight stands for "no date" and "no time", matching the split that
        // GuardarExpedicionAlbaran writes.
        const QDateTime vacia(QDate(1899, 12, 30), QTime(0, 0));
        bd::Ejecutar(
            QStringLiteral("UPDATE ALBARAN SET CfgEtiquetaServicioWeb = '', IdEnvio = '', IdEtiquetasEnvio = '', "
                           "SituacionEnvio = '', FechaSolicitudEnvio = ?, HoraSolicitudEnvio = ? "
                           "WHERE NumeroAlbaran = ?"),
            {vacia, vacia, NumeroAlbaran});
        // The carrier's id is a LIKE pattern's literal part: its wildcards escaped.
        const auto literal = [](QString Texto) {
            // The bracket has to be escaped first, since the other two replacements add brackets
            // of their own. "A_1%" becomes "A[_]1[%]"; with the order reversed, the added brackets
            // would be escaped again and the pattern would no longer match.
            return Texto.replace(u'[', QStringLiteral("[[]"))
                .replace(u'%', QStringLiteral("[%]"))
                .replace(u'_', QStringLiteral("[_]"));
        };
        // An empty pattern must be skipped: it would leave just "%", which matches every name and
        // would delete all documents of the note. This pattern matches the end of the name.
        if (!PatronEtiqueta.isEmpty())
            bd::Ejecutar(QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = 'ALBARAN' AND ClaveTabla = ? "
                                        "AND Nombre LIKE ?"),
                         {QString::number(NumeroAlbaran), u'%' + literal(PatronEtiqueta)});
        // Matches the text anywhere in the name, and needs the same guard against an empty
        // pattern.
        if (!PatronContenido.isEmpty())
            bd::Ejecutar(QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = 'ALBARAN' AND ClaveTabla = ? "
                                        "AND Nombre LIKE ?"),
                         {QString::number(NumeroAlbaran), u'%' + literal(PatronContenido) + u'%'});
        return QString();
    });
}

// The log of the call under way.

QString &TMDServiciosWeb::CarpetaLog()
{
    static QString carpeta = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                 .filePath(QStringLiteral("qvnpedidos/LogTransportistas"));
    return carpeta;
}

void TMDServiciosWeb::ActivarLog(const QString &Cfg, const QString &Transportista, const QString &Operacion)
{
    // Only the exact value SI switches the log on. Any other value returns without touching the
    // state, which relies on DesactivarLog having closed the previous call.
    if (ValorConfiguracion(Cfg, QStringLiteral("LogActivado")) != u"SI")
        return;
    TransportistaLog = Transportista;
    OperacionLog = Operacion;
    LogActivo = true;
    // The secrets are registered before the first text can be logged, as masking by value only
    // knows those added so far. One obtained during the call has to be added through SecretoLog.
    for (const QString &clave : ClavesSecretasTransportista())
        SecretoLog(ValorConfiguracion(Cfg, clave));
}

void TMDServiciosWeb::SecretoLog(const QString &Valor)
{
    // Also as an envelope writes it, and as a document written by hand inside an envelope does.
    for (const QString &forma : {Valor, TextoXML(Valor, true), TextoXML(TextoXML(Valor), true)})
        if (!forma.isEmpty() && !secretosLog_.contains(forma))
            secretosLog_ << forma;
}

void TMDServiciosWeb::DesactivarLog()
{
    TransportistaLog.clear();
    OperacionLog.clear();
    LogActivo = false;
    secretosLog_.clear();
}

void TMDServiciosWeb::GuardarLogEnvio(const QString &Texto)
{
    GuardarLog(QStringLiteral("_Envio_"), Texto);
}

void TMDServiciosWeb::GuardarLogRespuesta(const QString &Texto)
{
    GuardarLog(QStringLiteral("_Respuesta_"), Texto);
}

// Writes one file per message. Each failure on the way returns silently, so a log that cannot be
// written does not disturb the shipment.
void TMDServiciosWeb::GuardarLog(const QString &Tipo, const QString &Texto)
{
    if (!LogActivo)
        return;
    const QString carpeta = CarpetaLog();
    if (!QDir().mkpath(carpeta))
        return;
    QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime ahora = Clock::Now();
    // A sent JSON text of carrier XPO with operation Alta would give
    // XPO_Envio_Alta_20240305143000123.json. The milliseconds keep successive messages apart, and
    // the first character alone decides between json and xml.
    const QString nombre = NombreArchivoSeguro(TransportistaLog) + Tipo + NombreArchivoSeguro(OperacionLog) + u'_' +
                           ahora.toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                           (Texto.startsWith(u'{') ? QStringLiteral(".json") : QStringLiteral(".xml"));
    QSaveFile f(QDir(carpeta).filePath(nombre));
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Set before the content is written, so the text is never on disk with wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Masking happens here, at the single point all log text passes, so callers hand over the
    // message as sent or received.
    QString texto = TextoDeLineas(LineasDeTexto(SinSecretos(Texto, secretosLog_)));
    if (!texto.endsWith(CRLF))
        texto += CRLF;
    // The UTF-8 byte order mark, so that editors read accented letters correctly.
    f.write("\xEF\xBB\xBF");
    f.write(texto.toUtf8());
    // QSaveFile puts the file under its final name only on commit, so an interrupted write leaves
    // no half log there.
    f.commit();
}

bool TMDServiciosWeb::MetodoExtImplementado(const QString &NombreMetodo) const
{
    // The hook module TMDServiciosWebExt lists no method in this program.
    static const QString ListaMetodosExtImplementados;
    // The colons on both sides make it a whole-name search: a list holding ":EnviarTodo:" does not
    // match "Enviar".
    return ListaMetodosExtImplementados.contains(u':' + NombreMetodo + u':');
}

} // namespace qvn
