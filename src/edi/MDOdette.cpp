/*
 * Sets up the EDI data module and connects it to the rest of the program. Registration installs
 * the module's factory, its forms and the hooks through which sales and platform code call in;
 * some hooks use static methods, others go through the global MDOdette, which the constructor sets
 * and the destructor clears. The module encrypts stored access keys whenever its parameters are
 * posted and holds the replaceable Facturae signer. The invoice entry points share
 * FacturaeCliente, which decides between the dialog and a direct generation and picks the file to
 * hand back.
 */
#include "MDOdette.h"

#include "Odetcfgm.h"
#include "Odetcftp.h"
#include "Odetedes.h"
#include "Odeteinv.h"
#include "Odeteors.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Secretos.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/SuiteTributaria.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentosAlbaran.h>
#include <sales/GanchosPlataforma.h>
#include <sales/SentenciasVentas.h>
#include <tax/Factface.h>

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace qvn {

TMDOdette *MDOdette = nullptr;

namespace {

// The implemented hooks of TMDOdetteExt, each between colons: none.
const QString ListaMetodosExtImplementadosOdette;

} // namespace

// Installs hooks before a module instance need exist, so those that need one look up MDOdette when
// called, not here.
void RegistrarModulosEDI()
{
    RegistrarModuloDatos(QStringLiteral("TMDOdette"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDOdette(AOwner); });
    RegistrarMaestro<TfODETCFGM>(DeclaracionConfiguracionesEDI);
    RegistrarClaseForm(QStringLiteral("fODETEINV"), ClaseForm<TfODETEINV>());
    RegistrarClaseForm(QStringLiteral("fODETEORS"), ClaseForm<TfODETEORS>());
    RegistrarClaseForm(QStringLiteral("fODETEDES"), ClaseForm<TfODETEDES>());
    RegistrarFormsBuzonFTP();
    // A static method, so this hook works without a module instance.
    GanchosAlbaran().EnviarDocumentoGaiaNet = &TMDOdette::EnviarDocumentoGaiaNet;
    TGanchosPlataforma &plataforma = GanchosPlataforma();
    // The hook receives the loose document data; the manifest is built from it first, then passed
    // on with the file.
    plataforma.EnviarArchivoGaiaNet = [](const QString &Protocolo, const QString &PathArchivo, const QString &CIF,
                                         const QString &TipoDocumento, const QString &NumeroDocumento,
                                         const QString &FechaDocumento, const QString &Cultura) {
        return TMDOdette::EnviarArchivoGaiaNet(PathArchivo,
                                               TMDOdette::GetManifestGaiaNet(Protocolo, PathArchivo, CIF, TipoDocumento,
                                                                             NumeroDocumento, FechaDocumento, Cultura));
    };
    // Without a module the answer is an empty text, the same as when no folder is set.
    plataforma.CarpetaDocumentosGaiaNet = [] { return MDOdette ? MDOdette->CarpetaDocumentosGaiaNet() : QString(); };
    plataforma.FacturaeFactura = [](int NumeroFactura, int CodigoCliente) {
        return MDOdette ? MDOdette->FacturaeFactura(NumeroFactura, CodigoCliente) : QString();
    };
    // Cleared before the module test so that the caller gets a definite false even when there is
    // no module to set it.
    plataforma.FacturaeParaCorreo = [](int NumeroFactura, int CodigoCliente, bool &EnviarCorreo) {
        EnviarCorreo = false;
        return MDOdette ? MDOdette->FacturaeParaCorreo(NumeroFactura, CodigoCliente, EnviarCorreo) : QString();
    };
}

const TMetaClass &TMDOdette::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDOdette"), &TDataModule::StaticMetaClass());
    return meta;
}

// Both tables are created with this module as owner, so they live as long as it does. They are
// only named here, not opened.
TMDOdette::TMDOdette(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDOdette"));
    MDOdette = this;
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARAODET"));
    Pedido = new TQVNTable(this);
    Pedido->SetName(QStringLiteral("Pedido"));
    Pedido->SetDatabaseName(AliasDatabase);
    Pedido->SetTableName(QStringLiteral("PEDIDO"));
    // Runs at each post, so it must not encrypt twice: a key already recognised as encrypted, or
    // an empty one, is left alone. FindField with a null test lets the post go through when the
    // table lacks the column.
    Parametros->SetBeforePost([](TDataSet *DataSet) {
        TField *clave = DataSet->FindField(QStringLiteral("ClaveAccesoGAIANET"));
        if (clave && !clave->AsString().isEmpty() && !EsSecretoCifrado(clave->AsString()))
            clave->SetAsString(CifrarSecretoInstalacion(clave->AsString()));
        // The field is assigned only when some section's key was really changed, so an already
        // encrypted text is not rewritten.
        if (TField *cfg = DataSet->FindField(QStringLiteral("CfgEDI"))) {
            QString texto = cfg->AsString();
            if (CifrarClavesCfgEDI(texto))
                cfg->SetAsString(texto);
        }
    });
    // The policy is read at signing time, so it reflects the settings then in force. Each setting
    // falls back on its own to the published value; since a policy's hash belongs to the document
    // its identifier names, change both together. ModuloDatos must exist by then, as it supplies
    // the certificate store.
    FirmadorFacturae = [](const QString &Archivo, const QString &Huella, QString &Msg) {
        const TPoliticaFirma publicada = TbcFacturaE::PoliticaFacturae();
        TPoliticaFirma politica = publicada;
        politica.Identificador = LeerValorArchivoINI(
            QString(), SeccionConfiguracion, QStringLiteral("URLPoliticaFirmaFacturae"), publicada.Identificador);
        politica.Huella = LeerValorArchivoINI(QString(), SeccionConfiguracion,
                                              QStringLiteral("HashPoliticaFirmaFacturae"), publicada.Huella);
        return TbcFacturaE(ModuloDatos->AlmacenCertificados(), politica).FirmarFacturaE(Archivo, Huella, Msg);
    };
}

// The test keeps a newer instance registered when an older one is destroyed after it.
TMDOdette::~TMDOdette()
{
    if (MDOdette == this)
        MDOdette = nullptr;
}

// The colons around the name make it match whole: with ":GenerarFacturae:" in the list, asking for
// "Generar" looks for ":Generar:" and fails. The comparison is case sensitive.
bool TMDOdette::MetodoExtImplementado(const QString &NombreMetodo) const
{
    return ListaMetodosExtImplementadosOdette.contains(u':' + NombreMetodo + u':');
}

// Only the query is inside the try: a database error gives an empty account, while an exception
// from the decryption would reach the caller. With no row, both values are read as empty texts.
TMDOdette::TCuentaGaiaNet TMDOdette::CuentaGaiaNet()
{
    QVariantMap fila;
    try {
        fila = bd::Fila(QStringLiteral("SELECT TOP 1 CodigoUsuarioGAIANET, ClaveAccesoGAIANET FROM PARAODET"), {},
                        bd::SiHayTabla());
    } catch (const sql::SqlError &) {
        return {};
    }
    return {fila.value(QStringLiteral("CodigoUsuarioGAIANET")).toString(),
            DescifrarSecretoInstalacion(fila.value(QStringLiteral("ClaveAccesoGAIANET")).toString())};
}

// A non-empty reply means not sent, so callers treat each document as undelivered.
QString TMDOdette::EnviarDocumentoGaiaNet(const QString &, int, int, const QString &)
{
    return QStringLiteral("La plataforma GAIA NET no está disponible.");
}

// The writer escapes the values, so names with "&" or "<" stay valid XML. Empty values get no
// element, but the protocol attribute is written even when empty.
QString TMDOdette::GetManifestGaiaNet(const QString &Protocolo, const QString &PathArchivo,
                                      const QString &CIFDestinatario, const QString &TipoDocumento,
                                      const QString &NumeroDocumento, const QString &FechaDocumento,
                                      const QString &Cultura)
{
    QString texto;
    QXmlStreamWriter xml(&texto);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest"));
    xml.writeAttribute(QStringLiteral("protocol"), Protocolo);
    // Only the name goes into the manifest: a path ending in docs/F12.xml gives F12.xml, without
    // the sender's folders.
    const QString archivo = QFileInfo(PathArchivo).fileName();
    // The pairs hold references, so each value must be a QString that outlives the loop; that is
    // why the file name has its own variable. A temporary put here would dangle.
    const std::pair<const char *, const QString &> valores[] = {
        {"file", archivo},
        {"recipient", CIFDestinatario},
        {"documentType", TipoDocumento},
        {"documentNumber", NumeroDocumento},
        {"documentDate", FechaDocumento},
        {"culture", Cultura},
    };
    for (const auto &[nombre, valor] : valores)
        if (!valor.isEmpty())
            xml.writeTextElement(QString::fromLatin1(nombre), valor);
    xml.writeEndElement();
    xml.writeEndDocument();
    return texto;
}

int TMDOdette::EnviarArchivoGaiaNet(const QString &PathArchivo, const QString &)
{
    MensajeAviso(QStringLiteral("No ha sido posible enviar el documento Gaia Net ") + PathArchivo + u'.');
    return 0;
}

// A database error is answered like an unset folder, with an empty text and no message.
QString TMDOdette::CarpetaDocumentosGaiaNet()
{
    try {
        return bd::Fila(QStringLiteral("SELECT CarpetaDocumentosGAIANET FROM PARAODET"), {}, bd::SiHayTabla())
            .value(QStringLiteral("CarpetaDocumentosGAIANET"))
            .toString();
    } catch (const sql::SqlError &) {
        return {};
    }
}

// Counts the customer's centres to choose the route, then checks the outcome on disk. A failed
// count stops with a warning rather than passing for a customer without centres, which would
// produce an invoice lacking them.
QString TMDOdette::FacturaeCliente(int NumeroFactura, int CodigoCliente, const std::function<QString()> &SinCentros,
                                   bool &ConCentros)
{
    // False from the start, so that every early return leaves it so; it turns true only after the
    // file is known to exist.
    ConCentros = false;
    int centros = 0;
    try {
        centros = bd::Fila(QStringLiteral("SELECT COUNT(*) AS N FROM CENTRO WHERE CodigoCliente = ?"), {CodigoCliente},
                           bd::SiHayTabla())
                      .value(QStringLiteral("N"))
                      .toInt();
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("Error: ") + error.text());
        return {};
    }
    QString archivo;
    if (centros == 0) {
        archivo = SinCentros();
    } else {
        auto *dialogo = TForm::Create<TfFACTFACE>(nullptr);
        // Frees the dialog on each way out of this block, including cancellation. The fields are
        // read after the dialog closes, so the generation call has to stay inside the block.
        const auto liberar = OnScopeExit([dialogo] { dialogo->Free(); });
        dialogo->ClienteOmision = CodigoCliente;
        dialogo->FacturaOmision = NumeroFactura;
        const TModalResult respuesta = dialogo->ShowModal();
        // Either button value accepts the dialog; any other, including closing it, ends without
        // generating.
        if (respuesta != mrOk && respuesta != mrYes)
            return {};
        archivo = GenerarFacturae(NumeroFactura, dialogo->EditOficinaContable->Text(),
                                  dialogo->EditOrganoGestor->Text(), dialogo->EditUnidadTramitadora->Text(),
                                  dialogo->EditOrganoProponente->Text(), dialogo->Esquemav32->Checked(),
                                  dialogo->Esquemav321->Checked(), dialogo->Esquemav322->Checked());
    }
    // A cancelled save still answers the proposed path: only a written file counts.
    if (archivo.isEmpty() || !QFileInfo::exists(archivo))
        return {};
    ConCentros = centros != 0;
    const QFileInfo escrito(archivo);
    // baseName stops at the first dot, so "F12.v1.xml" leads to "F12_signed.xml". The signing step
    // must name its copy by the same rule, or the unsigned file is returned.
    const QString firmado = escrito.dir().filePath(escrito.baseName() + QStringLiteral("_signed.xml"));
    return QFileInfo::exists(firmado) ? firmado : archivo;
}

// EnviarCorreo is passed as ConCentros, so it becomes true only for a customer with centres whose
// file was written. The route without centres asks no version question and always requests 3.2.2,
// the last flag.
QString TMDOdette::FacturaeParaCorreo(int NumeroFactura, int CodigoCliente, bool &EnviarCorreo)
{
    return FacturaeCliente(
        NumeroFactura, CodigoCliente,
        [&] { return GenerarFacturae(NumeroFactura, {}, {}, {}, {}, false, false, true); }, EnviarCorreo);
}

// The version question sits inside the callback, so it is asked only when the customer has no
// centres; otherwise the dialog's choices decide. Whether centres were used is of no interest here
// and is dropped.
QString TMDOdette::FacturaeFactura(int NumeroFactura, int CodigoCliente)
{
    bool conCentros = false;
    return FacturaeCliente(
        NumeroFactura, CodigoCliente,
        [&] {
            QString respuesta;
            MensajeConfirmacion(QStringLiteral("¿Quieres generar una Factura-e en versión 3.2.2?"),
                                QStringLiteral("NO"), respuesta);
            // Only an exact "SI" selects 3.2.2. Any other answer gives 3.2.1, so exactly one of
            // the last two flags is true and 3.2 is never requested.
            const bool v322 = respuesta == u"SI";
            return GenerarFacturae(NumeroFactura, {}, {}, {}, {}, false, !v322, v322);
        },
        conCentros);
}

} // namespace qvn
