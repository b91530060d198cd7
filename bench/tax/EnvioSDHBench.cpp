// "Enviar" of 1,000 invoices of five note lines each to the invoice-record
// service's loopback stand-in (tests/stubs/servidor_sdh.py over TLS), each
// invoice's record composed, posted, its reply read and its state, XML
// document and QR link kept, against posting the same record bodies with
// plain libcurl and writing the same rows through SQLite's C API, in one run
// on one company file ("ratio", target at most 3). QVN_BENCH_ESCALA divides
// the number of invoices, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <support/ServidorSDHPrueba.h>
#include <support/ServidorSMTPPrueba.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>
#include <sales/MDFacturacion.h>
#include <tax/MDCFactura.h>
#include <tax/MDSDH.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <curl/curl.h>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kRondas = 1;
// Invoices are numbered from here without gaps, which lets the plain side find an invoice from its
// place in a list: entry i belongs to kPrimera + i. At full scale the numbers run from 100001 to
// 101000.
constexpr qint64 kPrimera = 100001; // series 1 of five digits

// An unset or non-numeric variable reads as 0 and, like a negative one, counts as a scale of 1.
// The division is whole: a scale of 10 gives 100 invoices, one of 3 gives 333.
int Facturas()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return 1000 / (escala > 0 ? escala : 1);
}

// The write callback of libcurl, which may call it several times for one reply, so it appends
// rather than assigns. Datos has no terminating null; its length is Tamano * Cuantos. Returning
// any other number than that makes the transfer fail with a write error.
size_t Recibir(char *Datos, size_t Tamano, size_t Cuantos, void *Destino)
{
    static_cast<QByteArray *>(Destino)->append(Datos, qsizetype(Tamano * Cuantos));
    return Tamano * Cuantos;
}

// One POST as the service's client makes it: a new handle, TLS 1.2 or later, the peer verified.
QByteArray Publicar(const QByteArray &Url, const QByteArray &CA, curl_slist *Cabeceras, const QByteArray &Cuerpo)
{
    CURL *c = curl_easy_init();
    QByteArray respuesta;
    curl_easy_setopt(c, CURLOPT_URL, Url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Peer verification is libcurl's default and is left on, so the server's certificate has to
    // chain to this CA file for the POST to go through.
    curl_easy_setopt(c, CURLOPT_CAINFO, CA.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, Cabeceras);
    // libcurl keeps this pointer and does not copy the body, so Cuerpo has to live until
    // curl_easy_perform returns. Setting it also turns the request into a POST, and the explicit
    // size below spares libcurl from measuring the text.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, Cuerpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Cuerpo.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Recibir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &respuesta);
    const CURLcode codigo = curl_easy_perform(c);
    // The connection goes with its handle, so the next POST pays for its own connection and TLS
    // handshake.
    curl_easy_cleanup(c);
    // A failed transfer ends the whole program, so that a side that did less work cannot give a
    // ratio.
    if (codigo != CURLE_OK) {
        std::fprintf(stderr, "%s\n", curl_easy_strerror(codigo));
        std::abort();
    }
    return respuesta;
}

// The order matters: folders and settings first, then the stub server, whose address goes into the
// company's configuration, then the invoices, and last the data modules that read them. The
// records for the plain side are composed before CompararLados starts.
void Envio(benchmark::State &state)
{
    // Declared first and so removed last, after the server and the modules that work on files
    // inside it.
    QTemporaryDir carpeta;
    EntornoModulo entorno(carpeta.path());
    ParametrosAplicacion.PathBaseDatos = carpeta.path();
    ParametrosAplicacion.DirectorioTemporal = carpeta.path() + u'/';
    ParametrosAplicacion.ArchivoINI = carpeta.filePath(QStringLiteral("QVNWIN.INI"));
    // Creates an empty INI file; the temporary QFile closes it at the end of the statement, before
    // GrabarValorArchivoINI writes to it below.
    QFile(ParametrosAplicacion.ArchivoINI).open(QIODevice::WriteOnly);
    SesionAplicacion.CodigoEmpresa = 1;
    // The plain INSERT statements below need these tables in the company file, so the run stops if
    // they cannot be had.
    if (!ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"), QStringLiteral("SERIE"),
                             QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                             QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                             QStringLiteral("PAIS"), QStringLiteral("BLOBTAB"), QStringLiteral("DOCUTRON")}))
        std::abort();
    for (const QString &sub : {QStringLiteral("certificados"), QStringLiteral("peticiones")})
        QDir(carpeta.path()).mkpath(sub);
    const test::CertificadosPrueba certificados(carpeta.filePath(QStringLiteral("certificados")));
    test::ServidorSDHPrueba servidor;
    // The server takes its certificate and key from the files just made, so it is not started when
    // their creation failed.
    if (!certificados.Creados() || !servidor.Iniciar(certificados.CertificadoServidor, certificados.ClaveServidor,
                                                     carpeta.filePath(QStringLiteral("peticiones"))))
        std::abort();
    GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), certificados.CA);

    // Declared before the connection that is opened with it, so it is destroyed after
    // sqlite3_close_v2 has run at the end of the function.
    sql::FunctionHost anfitrion;
    sqlite3 *base = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion);
    const QByteArray url = servidor.Url(QStringLiteral("/")).toUtf8();
    // CompanyId and InstallationId have to match the headers built for the plain side further
    // down, so that both sides present themselves to the service alike.
    const QByteArray cfg = "[SDH]\r\nURL=" + url + "\r\nCompanyId=7\r\nInstallationId=INST-1\r\nLOGSDH=NO\r\n";
    sqlite3_stmt *parametros =
        Preparar(base, "INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario) VALUES (1, ?)");
    sqlite3_bind_text(parametros, 1, cfg.constData(), int(cfg.size()), SQLITE_TRANSIENT);
    Paso(base, parametros);
    sqlite3_finalize(parametros);
    // The closing BEGIN opens a transaction that lasts until the COMMIT after the loops. All the
    // invoices and their lines are thus written in one commit instead of one for each INSERT.
    Sql(base, "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', 'EUR', 2);"
              "INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial, CodigoMonedaBase, IVA1) VALUES (1, 'B12345678', "
              "'Empresa Uno, S.L.', 1, 21);"
              "INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion, ModalidadIVA) VALUES (1, 'Normal', 5, "
              "'Facturas Normales', 'Normal');"
              "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Origen) VALUES (1, 'Cliente Uno', "
              "'Cliente Uno, S.L.', 'B00000000', 'Nacional');"
              "BEGIN");
    // The amounts agree with the five lines below: 5 lines of 2 x 10 make 100, 21 % of that is 21,
    // and the total is 121. Change them together.
    sqlite3_stmt *factura = Preparar(
        base, "INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, CodigoCliente, CodigoMoneda, Cambio, Nombre, "
              "RazonSocial, CIF, Origen, ImporteBruto, BaseImponible1, PorcentajeIVA1, ImporteIVA1, TotalFactura) "
              "VALUES (?, '2025-03-07T00:00:00', '1899-12-30T10:30:00', 1, 1, 1, 'Cliente Uno', 'Cliente Uno, "
              "S.L.', 'B00000000', 'Nacional', 100, 100, 21, 21, 121)");
    // The first and the last parameter both receive the invoice number, so the delivery note on a
    // line has the same number as its invoice.
    sqlite3_stmt *linea = Preparar(base, "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, "
                                         "Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) "
                                         "VALUES (?, ?, 'A-001', 'Articulo Uno', 2, 10, 20, 21, 0, ?)");
    for (qint64 n = kPrimera; n < kPrimera + Facturas(); ++n) {
        sqlite3_bind_int64(factura, 1, n);
        Paso(base, factura);
        for (int l = 1; l <= 5; ++l) {
            sqlite3_bind_int64(linea, 1, n);
            sqlite3_bind_int(linea, 2, l);
            sqlite3_bind_int64(linea, 3, n);
            Paso(base, linea);
        }
    }
    sqlite3_finalize(factura);
    sqlite3_finalize(linea);
    Sql(base, "COMMIT");
    entorno.ReiniciarModulo();
    TMDFacturacion facturacion;
    TMDCFactura cfactura;
    TMDSDH sdh;

    // The plain side posts the records the client composes, composed before it starts.
    QList<QByteArray> registros;
    // The list keeps the order of the invoice numbers, and the plain side relies on it to know
    // which invoice a reply belongs to.
    for (qint64 n = kPrimera; n < kPrimera + Facturas(); ++n)
        registros << sdh.GetRegistroSDH(int(n), int(n), false, false).toUtf8();
    // Appending to a null list creates it, and the returned head must be kept. The list is shared
    // by all the plain POSTs and freed once, after the comparison.
    curl_slist *cabeceras = nullptr;
    for (const char *c : {"Accept: */*", "Content-Type: application/json", "CompanyId: 7", "InstallationId: INST-1"})
        cabeceras = curl_slist_append(cabeceras, c);
    const QByteArray ca = certificados.CA.toUtf8(), nuevas = url + "invoicing/newsales";
    // The three statements are prepared once, outside the measured work. No BEGIN surrounds them
    // on the plain side, so each one commits by itself, three commits for an invoice.
    sqlite3_stmt *situacion =
        Preparar(base, "UPDATE FACTURA SET SituacionSDH = 'Enviado-Correcto' WHERE NumeroFactura = ?");
    sqlite3_stmt *documento = Preparar(base, "INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, "
                                             "Nombre, FechaCreacion, HoraCreacion, Descripcion, Objeto) VALUES "
                                             "('FACTURA', ?, 'SDH', 'XML', ?, ?, ?, ?, ?)");
    sqlite3_stmt *enlace = Preparar(base, "INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, "
                                          "Descripcion) VALUES ('FACTURA', ?, 'urlQR', ?, 'Enlace a QR (SDH)')");

    // Shared by all the rounds and not set back to true, so one failed sending marks the engine's
    // side as failed from then on.
    bool correctas = true;
    // The first function puts the tables back to unsent, the second is the engine's side, the
    // third the plain one and the last the check. Without the reset, rows left by one side would
    // be counted for the other.
    CompararLados(
        state, "ratio", kRondas,
        [&] { Sql(base, "UPDATE FACTURA SET SituacionSDH = NULL; DELETE FROM BLOBTAB; DELETE FROM DOCUTRON"); },
        [&] {
            // The call stands to the left of &&, so the remaining invoices are still sent after
            // one has failed. Success is exactly "Correcto|"; any text after the bar counts as a
            // failure.
            for (qint64 n = kPrimera; n < kPrimera + Facturas(); ++n)
                correctas = sdh.EnviarFacturaSDH(int(n), QStringLiteral("Enviar")) == u"Correcto|" && correctas;
            return correctas;
        },
        [&] {
            for (qsizetype i = 0; i < registros.size(); ++i) {
                // The fields used are in the first element of the reply's "results" array:
                // deliverableContent holds the XML document and urlQR the link.
                const QJsonObject r = QJsonDocument::fromJson(Publicar(nuevas, ca, cabeceras, registros[i]))
                                          .object()
                                          .value(QStringLiteral("results"))
                                          .toArray()
                                          .first()
                                          .toObject();
                // For i = 0 the key is 100001 and the name SDH_100001. The single timestamp fills
                // both the date and the time column.
                const QByteArray numero = QByteArray::number(kPrimera + i), nombre = "SDH_" + numero,
                                 xml = r.value(QStringLiteral("deliverableContent")).toString().toUtf8(),
                                 qr = r.value(QStringLiteral("urlQR")).toString().toUtf8(),
                                 ahora = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
                sqlite3_bind_int64(situacion, 1, kPrimera + i);
                Paso(base, situacion);
                sqlite3_bind_text(documento, 1, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(documento, 2, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(documento, 3, ahora.constData(), int(ahora.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(documento, 4, ahora.constData(), int(ahora.size()), SQLITE_TRANSIENT);
                // The same XML is stored twice, as text in Descripcion and as a blob in Objeto.
                sqlite3_bind_text(documento, 5, xml.constData(), int(xml.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(documento, 6, xml.constData(), int(xml.size()), SQLITE_TRANSIENT);
                Paso(base, documento);
                sqlite3_bind_text(enlace, 1, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(enlace, 2, qr.constData(), int(qr.size()), SQLITE_TRANSIENT);
                Paso(base, enlace);
            }
        },
        [&] {
            const QString total = QString::number(Facturas());
            // State, document and link must each be there once for each invoice sent. The counts
            // are compared as text: with a scale of 100 all three must read "10".
            return Texto(base, "SELECT COUNT(*) FROM FACTURA WHERE SituacionSDH = 'Enviado-Correcto'") == total &&
                   Texto(base, "SELECT COUNT(*) FROM BLOBTAB WHERE IdObjeto = 'SDH'") == total &&
                   Texto(base, "SELECT COUNT(*) FROM DOCUTRON WHERE Nombre = 'urlQR'") == total;
        });
    state.counters["facturas"] = Facturas();
    sqlite3_finalize(situacion);
    sqlite3_finalize(documento);
    sqlite3_finalize(enlace);
    curl_slist_free_all(cabeceras);
    sqlite3_close_v2(base);
}

} // namespace

// One iteration, because the repetition is left to CompararLados and its kRondas.
BENCHMARK(Envio)->Iterations(1)->Unit(benchmark::kMillisecond);
