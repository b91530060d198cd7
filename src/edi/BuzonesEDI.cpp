// The EDI service mailboxes of the company: EDICOM through the suite's
// TbcEDICOM, EDIVERSA and NexMart as FTP mailboxes. Passwords are read in
// the clear only for the call; every value reaches SQL bound.
#include "FechasEDI.h"
#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/net/ClienteFTP.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/suite/EDICOM.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qvn {

namespace {

// Opens the message for a document whose LOGEDI row could not be written; the document's reference
// and a line break are added after it.
const QString ErrorLogEDI = QStringLiteral("Error: Se ha producido un error al insertar el log del documento : ");

// Builds the account by position, so the five values must stay in the member order of
// TCuentaEDICOM. Seccion is the section text as SeccionCfgEDI answers it, where ClaveAcceso has
// already been deciphered.
TCuentaEDICOM CuentaServicioEDICOM(const QString &Seccion)
{
    return {ValorParametro(QStringLiteral("Url"), Seccion), ValorParametro(QStringLiteral("Usuario"), Seccion),
            ValorParametro(QStringLiteral("ClaveAcceso"), Seccion), ValorParametro(QStringLiteral("Dominio"), Seccion),
            ValorParametro(QStringLiteral("Esquema"), Seccion)};
}

// The FTP mailbox of a service's section, connected; raises EFTPError or,
// for a port that is no number, EConvertError.
void ConectarServicioFTP(TClienteFTP &Cliente, const QString &Seccion)
{
    // Callers run this outside their own try blocks, so a failed connection reaches their caller
    // as an exception, while a failed transfer later on can be turned into a plain false.
    TCuentaFTP cuenta;
    cuenta.Servidor = ValorParametro(QStringLiteral("Servidor"), Seccion);
    const QString puerto = ValorParametro(QStringLiteral("Puerto"), Seccion).trimmed();
    bool ok = false;
    cuenta.Puerto = puerto.toInt(&ok);
    // An absent or empty Puerto fails here too, since toInt does not accept empty text; there is
    // no fallback to a default port.
    if (!ok)
        throw EConvertError(QStringLiteral("'") + puerto + QStringLiteral("' no es un valor entero válido"));
    cuenta.Usuario = ValorParametro(QStringLiteral("Usuario"), Seccion);
    cuenta.Clave = ValorParametro(QStringLiteral("ClaveAcceso"), Seccion);
    // The transfer mode is set before the connection is opened, so it already holds for whatever
    // the caller lists or moves afterwards.
    Cliente.SetASCII(true);
    Cliente.Conectar(cuenta);
}

// A row of the EDI log, numbered after the last; false when it could not be written.
bool RegistrarEnvioEDI(const QString &TipoDocumento, const QString &NumeroDocumento, const QString &Situacion,
                       const QString &IdDocumentoEDI)
{
    // Any exception becomes false instead of travelling up, because callers log after the service
    // has already answered, and a lost log row must not look like a lost document.
    try {
        TTransaccion transaccion;
        // Reading the highest Id and inserting the next one share one transaction. On an empty
        // table MAX gives null, which toInt turns into 0, so the first row gets Id 1.
        const int id = bd::Valor(QStringLiteral("SELECT MAX(Id) FROM LOGEDI")).toInt() + 1;
        // The clock is read once, so Fecha (the day alone) and Hora (the full moment) cannot fall
        // on different sides of midnight.
        const TDateTime ahora = Now();
        bd::Ejecutar(QStringLiteral("INSERT INTO LOGEDI (Id, TipoDocumento, NumeroDocumento, Situacion, Fecha, Hora, "
                                    "IdDocumentoEDI) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, TipoDocumento, NumeroDocumento, Situacion, DateOf(ahora).ToQDateTime(), ahora.ToQDateTime(),
                      IdDocumentoEDI});
        // The row counts as written only if the transaction also closes well, so its result is the
        // answer.
        return transaccion.Finalizar();
    } catch (const std::exception &) {
        return false;
    }
}

// The customer whose EDI settings hold the whole line "NumeroBuzonPVA=" +
// the mailbox, or one of whose addresses has it as operational point (of
// orders); the lowest code when several do.
void ClienteBuzonServicioEDI(const QString &Buzon, TDataSet &Temporal)
{
    // Candidates come from two sources, addresses first and settings after. The join can bring the
    // same customer several times, which does no harm because only the lowest code is kept.
    QList<QVariantMap> candidatos =
        bd::Filas(QStringLiteral("SELECT C.Codigo, C.Nombre FROM CLIENTE C JOIN DIRCCION D ON C.Codigo = "
                                 "D.CodigoCliente WHERE D.PuntoOperacional = ? OR D.PuntoOperacionalPedido = ?"),
                  {Buzon, Buzon}, bd::SiHayTabla());
    const QString linea = QStringLiteral("NumeroBuzonPVA=") + Buzon;
    // The LIKE merely narrows the rows; the whole-line comparison decides. Without it mailbox 12
    // would also match a customer whose line is "NumeroBuzonPVA=123".
    for (const QVariantMap &c : bd::Filas(QStringLiteral("SELECT Codigo, Nombre, CadenaConexionEDI FROM CLIENTE "
                                                         "WHERE CadenaConexionEDI LIKE '%NumeroBuzonPVA=%'"),
                                          {}, bd::SiHayTabla()))
        if (LineasDeTexto(c.value(QStringLiteral("CadenaConexionEDI")).toString()).contains(linea))
            candidatos << c;
    // 0 stands for "none chosen yet". Candidates 40, 7 and 12 leave 7; with no candidates the row
    // gets code 0 and an empty name.
    int codigo = 0;
    QString nombre;
    for (const QVariantMap &c : std::as_const(candidatos)) {
        const int candidato = c.value(QStringLiteral("Codigo")).toInt();
        if (codigo == 0 || candidato < codigo) {
            codigo = candidato;
            nombre = c.value(QStringLiteral("Nombre")).toString();
        }
    }
    // Writes into the current row of Temporal, so the caller must have called Append and not yet
    // Post.
    Temporal.FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(codigo);
    Temporal.FieldByName(QStringLiteral("NombreCliente"))->SetAsString(nombre);
}

// Sets one column of the row being added; it neither opens nor posts it, which is left to the
// listing functions.
void AsignarDocumentoEDI(TDataSet &Temporal, const char *Campo, const QVariant &Valor)
{
    Temporal.FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
}

// Adds one row per document the service reports. An error text ends the listing after a notice to
// the user, before any EDICOM row is added.
void DocumentosEDICOM(const QString &Seccion, TDataSet &Temporal)
{
    QString error;
    const QList<TDocumentoEDICOM> documentos =
        TbcEDICOM::Crear()->ObtenerListaDocumentos(CuentaServicioEDICOM(Seccion), error);
    if (!error.isEmpty()) {
        MensajeAviso(error);
        return;
    }
    for (const TDocumentoEDICOM &d : documentos) {
        Temporal.Append();
        AsignarDocumentoEDI(Temporal, "IdDocumento", d.Id);
        // Midnight is given explicitly so that Fecha carries the day alone; the time goes to Hora.
        AsignarDocumentoEDI(Temporal, "Fecha", QDateTime(d.Fecha, QTime(0, 0)));
        AsignarDocumentoEDI(Temporal, "Hora", d.Hora);
        AsignarDocumentoEDI(Temporal, "Tamanio", d.Tamanio);
        AsignarDocumentoEDI(Temporal, "Referencia", d.Referencia);
        // The mailbox is the part of the sender before "@"; a sender without "@" is taken whole.
        ClienteBuzonServicioEDI(d.Remitente.section(u'@', 0, 0), Temporal);
        AsignarDocumentoEDI(Temporal, "Origen", QStringLiteral("EDICOM"));
        Temporal.Post();
    }
}

// The files of the EDIVERSA root, read from its standard MLSD listing;
// acknowledgements are no documents.
void DocumentosEDIVERSA(const QString &Seccion, TDataSet &Temporal)
{
    TClienteFTP ftp;
    ConectarServicioFTP(ftp, Seccion);
    for (const TEntradaFTP &e : ftp.ListarMLSD()) {
        // MLSD also lists folders and the entries for the folder itself, which are no documents.
        if (e.Tipo != TTipoEntradaFTP::Archivo)
            continue;
        const QString extension = e.Nombre.section(u'.', 1, 1);
        if (extension.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0 ||
            extension.compare(QLatin1String("MDN"), Qt::CaseInsensitive) == 0)
            continue;
        QString buzon, id;
        if (e.Nombre.contains(u'_')) {
            const QStringList partes = e.Nombre.split(u'_');
            // More than five pieces mean that the mailbox itself holds an underscore.
            // "T_A_X_9_Z.EDI" has five, giving mailbox "A" and id "9"; "T_A_B_X_9_Z.EDI" has six,
            // giving "A_B" and "9". Pieces that are missing come out empty.
            const bool largo = partes.size() > 5;
            buzon = largo ? partes.value(1) + u'_' + partes.value(2) : partes.value(1);
            id = partes.value(largo ? 4 : 3);
        } else {
            // Without underscores the name tells no mailbox, so the id is the text before the
            // first dot and the customer columns are not filled in below.
            id = e.Nombre.section(u'.', 0, 0);
        }
        Temporal.Append();
        AsignarDocumentoEDI(Temporal, "IdDocumento", id);
        AsignarDocumentoEDI(Temporal, "Fecha", FechaDeTextoEDI(e.Modificado.left(8)).ToQDateTime());
        // The MLSD stamp runs year to seconds without separators: "20240315103000" gives 15 March
        // 2024 and 10:30:00. The time is set on 30 December 1899, day zero of a Delphi-style date,
        // so that it reads as a time alone.
        AsignarDocumentoEDI(Temporal, "Hora",
                            QDateTime(QDate(1899, 12, 30), QTime::fromString(e.Modificado.mid(8, 6), u"HHmmss")));
        if (!buzon.isEmpty())
            ClienteBuzonServicioEDI(buzon, Temporal);
        AsignarDocumentoEDI(Temporal, "Origen", QStringLiteral("EDIVERSA"));
        AsignarDocumentoEDI(Temporal, "Tamanio", e.Tamano);
        // The full remote name is kept here because DescargarDocumentoEDI fetches and deletes by
        // Referencia, not by the shortened id.
        AsignarDocumentoEDI(Temporal, "Referencia", e.Nombre);
        Temporal.Post();
    }
}

// Takes the listing lines as they come: the whole line becomes IdDocumento and the remaining
// columns get fixed values, with customer 0 and state "Pendiente".
void DocumentosNexMart(const QString &Seccion, TDataSet &Temporal)
{
    TClienteFTP ftp;
    ConectarServicioFTP(ftp, Seccion);
    const QString carpeta = ValorParametro(QStringLiteral("CarpetaBajada"), Seccion);
    // With no folder configured the listing is that of the folder the login lands in.
    if (!carpeta.isEmpty())
        ftp.CambiarCarpeta(carpeta);
    for (const QString &linea : ftp.Listar()) {
        Temporal.Append();
        AsignarDocumentoEDI(Temporal, "IdDocumento", linea);
        AsignarDocumentoEDI(Temporal, "CodigoCliente", 0);
        AsignarDocumentoEDI(Temporal, "NombreCliente", QString());
        AsignarDocumentoEDI(Temporal, "Origen", QStringLiteral("NEXMART"));
        AsignarDocumentoEDI(Temporal, "Tamanio", 0);
        AsignarDocumentoEDI(Temporal, "Referencia", QString());
        AsignarDocumentoEDI(Temporal, "RutaArchivo", QString());
        AsignarDocumentoEDI(Temporal, "Estado", QStringLiteral("Pendiente"));
        Temporal.Post();
    }
}

} // namespace

// Sends a file through one of two platforms and answers false for any other. EDICOM replies at
// once, so its log row is written here; an EDIVERSA upload is not logged until
// ComprobarDocumentoEDIVERSA looks for its acknowledgement.
bool TMDOdette::EnviarDocumentoEDI(const QString &PlataformaDestino, const QString &PathArchivo,
                                   const QString &Destinatario, const QString &Referencia, const QString &TipoDocumento,
                                   const QString &NumeroDocumento, QString &MsgError, const QString &Opciones)
{
    if (PlataformaDestino == u"EDIVERSA") {
        TClienteFTP ftp;
        ConectarServicioFTP(ftp, SeccionCfgEDI(QStringLiteral("EDIVERSA")));
        try {
            ftp.CambiarCarpeta(QStringLiteral("UPLOAD"));
            ftp.Subir(PathArchivo, QFileInfo(PathArchivo).fileName());
        } catch (const EFTPError &) {
            return false;
        }
        return true;
    }
    if (PlataformaDestino != u"EDICOM")
        return false;
    const QString seccion = SeccionCfgEDI(QStringLiteral("EDICOM"));
    const TCuentaEDICOM cuenta = CuentaServicioEDICOM(seccion);
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    // A bare mailbox gets the account's own domain: "8400001" with domain "demo" becomes
    // "8400001@demo". A recipient with "@" is left as it is.
    const QString destino = Destinatario.contains(u'@') ? Destinatario : Destinatario + u'@' + cuenta.Dominio;
    // Opciones is a list parted by semicolons, such as "SinDialogo;NombreFichero=P7.EDI". It is
    // turned into lines so that ValorParametro can read the key, here giving "P7.EDI"; the
    // replacement works on a copy.
    const QString nombreFichero =
        Opciones.contains(QLatin1String("NombreFichero"))
            ? ValorParametro(QStringLiteral("NombreFichero"), QString(Opciones).replace(u';', QStringLiteral("\r\n")))
            : QString();
    const QString respuesta =
        TbcEDICOM::Crear()->EnviarDocumento(cuenta, PathArchivo, destino, Referencia, nombreFichero);
    // The reply serves two ends: with "Error:" in it, it is the message for the user; otherwise it
    // is stored as the document's id in LOGEDI.
    if (respuesta.contains(QLatin1String("Error:"))) {
        MsgError = respuesta;
        if (!sinDialogo)
            MensajeAviso(respuesta);
        return false;
    }
    // The document has already gone, so a failed log row still answers true and shows only in
    // MsgError; answering false would invite a second sending.
    if (!RegistrarEnvioEDI(TipoDocumento, NumeroDocumento, QStringLiteral("Enviado"), respuesta)) {
        MsgError = ErrorLogEDI + Referencia + QStringLiteral("\r\n");
        if (!sinDialogo)
            MensajeAviso(MsgError);
    }
    return true;
}

// Brings one document to Path, then tells the service that it has been collected: EDICOM by a
// confirmation, EDIVERSA by deleting the remote file.
bool TMDOdette::DescargarDocumentoEDI(const QString &Id, const QString &Referencia, const QString &Path,
                                      const QString &Origen)
{
    if (Origen == u"EDICOM") {
        const TCuentaEDICOM cuenta = CuentaServicioEDICOM(SeccionCfgEDI(QStringLiteral("EDICOM")));
        const std::unique_ptr<TbcEDICOM> edicom = TbcEDICOM::Crear();
        const QString respuesta = edicom->DescargarDocumento(cuenta, Path, Referencia);
        // Here an empty reply means success and any text is the error.
        if (!respuesta.isEmpty()) {
            MensajeAviso(respuesta);
            return false;
        }
        // Confirmed only after the download has succeeded, so a failed one leaves the document
        // unconfirmed.
        edicom->ConfirmarDocumento(cuenta, Id);
        return true;
    }
    // Referencia is used as a remote file name, so it is checked before any connection is opened.
    if (Origen != u"EDIVERSA" || !TClienteFTP::NombreArchivoSeguro(Referencia))
        return false;
    TClienteFTP ftp;
    ConectarServicioFTP(ftp, SeccionCfgEDI(QStringLiteral("EDIVERSA")));
    try {
        ftp.Descargar(Referencia, Path);
    } catch (const EFTPError &) {
        return false;
    }
    // Has its own try because the file is already on disk: a failed deletion must not turn the
    // answer into false.
    try {
        ftp.Borrar(Referencia);
    } catch (const EFTPError &) {
        // Fetched: it is offered again until the service lets it go.
    }
    return true;
}

// Looks for the two acknowledgements of an uploaded file. A DSN decides by its text, an MDN counts
// as sent by being there, and with neither the document is logged as "Retenido" and the answer is
// false.
bool TMDOdette::ComprobarDocumentoEDIVERSA(const QString &PathArchivo, const QString &Referencia,
                                           const QString &TipoDocumento, QString &MsgError)
{
    TClienteFTP ftp;
    ConectarServicioFTP(ftp, SeccionCfgEDI(QStringLiteral("EDIVERSA")));
    const QString nombre = QFileInfo(PathArchivo).fileName();
    // The acknowledgements share the sent file's name: "A_1.EDI" is answered by "A_1.DSN" and
    // "A_1.MDN".
    const QString dsn = QString(nombre).replace(QLatin1String(".EDI"), QLatin1String(".DSN"));
    const QString mdn = QString(nombre).replace(QLatin1String(".EDI"), QLatin1String(".MDN"));
    // The folder and the fetched copies are removed when the function returns.
    const QTemporaryDir temporal;
    // Any FTP error counts as "not there", which is how the code learns that an acknowledgement
    // has not arrived.
    const auto traer = [&](const QString &Remoto) {
        try {
            ftp.Descargar(Remoto, QDir(temporal.path()).filePath(Remoto));
            return true;
        } catch (const EFTPError &) {
            return false;
        }
    };
    // Each acknowledgement leaves the server only once its outcome is logged.
    const auto borrar = [&](const QString &Remoto) {
        try {
            ftp.Borrar(Remoto);
        } catch (const EFTPError &e) {
            // 550 is the FTP reply for a file that is not available. It is accepted because the
            // MDN is deleted below without knowing whether it exists; other errors go up.
            if (e.Codigo != 550)
                throw;
        }
    };
    const auto registrar = [&](const QString &Situacion) {
        if (RegistrarEnvioEDI(TipoDocumento, Referencia, Situacion, {}))
            return true;
        MsgError = ErrorLogEDI + Referencia + QStringLiteral("\r\n");
        return false;
    };
    if (traer(dsn)) {
        QFile archivo(QDir(temporal.path()).filePath(dsn));
        const QString texto = archivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(archivo.readAll()) : QString();
        if (!texto.contains(QLatin1String("DSN OK"))) {
            MsgError = QStringLiteral("Error: ") + texto + QStringLiteral("\r\n");
            borrar(dsn);
            borrar(mdn);
            return false;
        }
        // The document was accepted, so the answer is true even when logging fails. The
        // acknowledgements then stay on the server, and a later check can log them.
        if (!registrar(QStringLiteral("Enviado")))
            return true;
        borrar(dsn);
        borrar(mdn);
        return true;
    }
    if (traer(mdn)) {
        if (registrar(QStringLiteral("Enviado")))
            borrar(mdn);
        return true;
    }
    registrar(QStringLiteral("Retenido"));
    return false;
}

// The configured services add to the same table in a fixed order. A connection error in one is not
// caught here, so it ends the listing before the services after it.
void TMDOdette::GetListaDocumentosEDI(TDataSet &Temporal)
{
    if (TieneConexionEDICOM())
        DocumentosEDICOM(SeccionCfgEDI(QStringLiteral("EDICOM")), Temporal);
    if (TieneConexionEDIVERSA())
        DocumentosEDIVERSA(SeccionCfgEDI(QStringLiteral("EDIVERSA")), Temporal);
    if (TieneConexionNEXMART())
        DocumentosNexMart(SeccionCfgEDI(QStringLiteral("NEXMART")), Temporal);
}

} // namespace qvn
