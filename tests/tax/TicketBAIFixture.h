// A company under TicketBAI over the data folder: the tables the tax
// modules read, series 1 ("Facturas Normales", 4 digits), the company's tax
// id, its tax authority and TicketBAI settings, the test certificate in the
// company's certificate folder named for signing and for the services, and
// the accounting and three tax data modules. Invoice rows are written whole by
// Factura(); a document is compared whole with the one kept by ComoElGuardado().
#pragma once

#include <support/ServidorSMTPPrueba.h>
#include <support/datos/ModuloFixture.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <platform/os/Identity.h>
#include <sales/MDFacturacion.h>
#include <tax/MDCFactura.h>
#include <tax/MDTicketBAI.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace qvn::test {

// Builds a one-company installation in temporary folders and opens the accounting, invoicing and
// tax modules over it, so that a test can sign and send invoices with no outside setup. SetUp
// writes the rows, the INI values and the certificate first and creates the modules last. After
// that, Factura adds invoices, Servicio points the module at a server and XSDPropio swaps the
// program folder for a private copy. The checking helpers are static and work on files and text:
// one runs xmllint against a schema, another compares a document with its kept copy. The
// application parameters are global, so a change to them outlives the statement that made it.
class TicketBAIFixture : public ModuloFixture
{
protected:
    // The rows and INI values are written before the modules exist, so a module that reads its
    // settings while it is created finds them. A failed ASSERT leaves SetUp early with the module
    // pointers still null; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // Set again for each test because XSDPropio changes this global. Both folders end in a
        // slash because file names are appended to them directly, as in the temporary folder
        // followed by TBAI_ZUZENDU_1001.xml.
        ParametrosAplicacion.DirectorioAplicacion = QCoreApplication::applicationDirPath() + u'/';
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAFACT"), QStringLiteral("PARAGENE"),
                              QStringLiteral("SERIE"), QStringLiteral("FACTURA"), QStringLiteral("LALBARAN"),
                              QStringLiteral("ALBARAN"), QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"),
                              QStringLiteral("MONEDA"), QStringLiteral("BLOBTAB"), QStringLiteral("LOGSII"),
                              QStringLiteral("RELACION"), QStringLiteral("QMANAGER"), QStringLiteral("FACTURA2"),
                              QStringLiteral("COBRO"), QStringLiteral("FPAGO"), QStringLiteral("PARACONT")}));
        ArchivoINIPropio();
        // The setting is one key=value pair with both sides encrypted separately and the equals
        // sign left in clear. The value comes from organismo, which is read here once; changing
        // that member after SetUp has no effect on the stored row.
        General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
                {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' + EncriptarTextoQVN(organismo)});
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', "
                               "'EUR', 2)"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial, CodigoMonedaBase, IVA1) VALUES (1, "
                               "'B12345678', 'Empresa Uno, S.L.', 1, 21)"));
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion, ModalidadIVA) VALUES "
                               "(1, 'Normal', 4, 'Facturas Normales', 'Normal')"));
        // The base address given here is only a starting value. A test that expects replies starts
        // its server and then calls Servicio, which rewrites this column.
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario) VALUES (1, ?)"),
                {Configuracion(QStringLiteral("https://127.0.0.1:1"))});
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Origen) VALUES (1, 'Cliente "
                               "Uno', 'Cliente Uno, S.L.', 'B00000000', 'Nacional')"));
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(c.Creados());
        // The certificate is copied into a folder inside the company's own, and
        // CarpetaCertificados below names that folder. mkpath has to come first because
        // QFile::copy does not create missing folders.
        const QString certificados = QDir(Carpeta()).filePath(QStringLiteral("Certificados"));
        QDir().mkpath(certificados);
        QFile::copy(c.PEMCliente, QDir(certificados).filePath(QStringLiteral("empresa.pem")));
        // The certificate folder and the CA file are stored under the general section, while the
        // choice of certificates goes under a section named after it, a space and the login name.
        // The values therefore apply to whoever runs the tests.
        const QString usuario = SeccionConfiguracion + u' ' + LoginUserName();
        GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("CarpetaCertificados"), certificados);
        GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), c.CA);
        // The certificate is chosen by thumbprint, not by file name, so this value must come from
        // the same PEM that was copied above. Signing and the services use the same one.
        GrabarValorArchivoINI(QString(), usuario, QStringLiteral("CertificadoFirmaElectronica"), Huella(c.PEMCliente));
        GrabarValorArchivoINI(QString(), usuario, QStringLiteral("CertificadoOrganismoTributario"),
                              Huella(c.PEMCliente));
        GrabarValorArchivoINI(QString(), usuario, QStringLiteral("TipoUbicacionCertificado"),
                              QStringLiteral("Almacen"));
        Modulo();
        facturacion = std::make_unique<TMDFacturacion>();
        contabilidad = std::make_unique<TMDContabilidad>();
        cfactura = std::make_unique<TMDCFactura>();
        tbai = std::make_unique<TMDTicketBAI>();
    }
    // Releases the modules in the reverse order of their creation, and before the base class takes
    // down what lies beneath them. ModoDemo is global and a test may have set it, so it is cleared
    // here to keep the simulation from leaking into the next test.
    void TearDown() override
    {
        ParametrosAplicacion.ModoDemo.clear();
        tbai.reset();
        cfactura.reset();
        contabilidad.reset();
        facturacion.reset();
        ModuloFixture::TearDown();
    }

    // The TicketBAI section with the services at Base (test mode).
    static QString Configuracion(const QString &Base, const QString &Modo = QStringLiteral("Pruebas"))
    {
        // Base must not end in a slash, since each route is appended with its own. The five test
        // addresses follow Base, while URLAlta stays fixed, so a request sent there would not
        // reach the test server. Modo changes the [TBAI] section only; the key of the same name
        // under [SDH] keeps its value.
        return QStringLiteral("[TBAI]\r\nModo=") + Modo + QStringLiteral("\r\nURLAltaPruebas=") + Base +
               QStringLiteral("/alta\r\nURLAnulacionPruebas=") + Base +
               QStringLiteral("/anulacion\r\nURLZuzenduAltaPruebas=") + Base +
               QStringLiteral("/zuzendu-alta\r\nURLZuzenduAnulacionPruebas=") + Base +
               QStringLiteral("/zuzendu-anula\r\nURLKontsultaPruebas=") + Base +
               QStringLiteral("/kontsulta\r\nURLAlta=https://real.example/alta\r\n"
                              "URLPoliticaFirma=https://politica.example/firma\r\n"
                              "HashPoliticaFirma=Nq9ln8v9VlPlbW4mQpTb7mOwEZk3ZDTqTSQ4sEIQoTA=\r\nVersion=1.2\r\n"
                              "URLQRGipuzkoa=https://qr.example/qr/\r\nURLQRBizkaia=https://qr.example/qr/\r\n"
                              "[SDH]\r\nModo=Real\r\n");
    }
    // The invoicing module is already open when this runs, so changing the row is not enough: its
    // Parametros table has to be read again afterwards. Call it after SetUp, when facturacion
    // exists.
    void Servicio(const QString &Base, const QString &Modo = QStringLiteral("Pruebas"))
    {
        Empresa(QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = ?"), {Configuracion(Base, Modo)});
        TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    }

    // Invoice N of customer 1 for 100.00 less 10 % at 21 % (90.00, 18.90,
    // 108.90) on one note line of 10 x 10.00, plus the columns given.
    void Factura(int N, const QString &Fecha = QStringLiteral("2025-03-07T00:00:00"),
                 const QList<QPair<QString, QVariant>> &Columnas = {})
    {
        // Column names and question marks grow in step, so the extra values line up with their
        // columns. For one extra column Situacion, nombres becomes ", Situacion", marcas becomes
        // ", ?" and valores holds N, Fecha and the value. A column already in the fixed list must
        // not be passed, or the INSERT would name it twice.
        QString nombres, marcas;
        QVariantList valores{N, Fecha};
        for (const auto &[columna, valor] : Columnas) {
            nombres += QStringLiteral(", ") + columna;
            marcas += QStringLiteral(", ?");
            valores << valor;
        }
        Empresa(
            QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, CodigoCliente, CodigoMoneda, Cambio, "
                           "Nombre, RazonSocial, CIF, Origen, ImporteBruto, DtoComercial, ImporteDtoComercial, "
                           "BaseImponible1, PorcentajeIVA1, ImporteIVA1, TotalFactura") +
                nombres +
                QStringLiteral(") VALUES (?, ?, '1899-12-30T10:30:00', 1, 1, 1, 'Cliente Uno', 'Cliente Uno, S.L.', "
                               "'B00000000', 'Nacional', 100, 10, 10, 90, 21, 18.9, 108.9") +
                marcas + u')',
            valores);
        // N serves as both delivery note number and invoice number, which ties the line to its
        // invoice. No ALBARAN row is written. The line's 100 is the gross amount; the 10 %
        // discount appears only in the invoice row.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                               "Precio, Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) VALUES (?, 1, 'A-001', "
                               "'Articulo Uno', 10, 10, 100, 21, 0, ?)"),
                {N, N});
    }

    // The folder of a format's published schemas ("ticketbai", "lroe") and their catalog.
    static QString CarpetaEsquemas(const QString &Formato)
    {
        return SourceDir() + QStringLiteral("/data/XSD/") + Formato;
    }
    // Runs an outside checker with the catalog of a schema folder; its exit code and output.
    static std::pair<int, QString> Herramienta(const QString &Programa, const QStringList &Argumentos,
                                               const QString &Carpeta = CarpetaEsquemas(QStringLiteral("ticketbai")))
    {
        // The catalog variable, read by libxml2, maps schema references to local files, and error
        // output is merged so that a failure message can show it. The code is -1 when the program
        // does not start or takes over 60 seconds, which keeps that apart from the checker's own
        // codes.
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("XML_CATALOG_FILES"), Carpeta + QStringLiteral("/catalog.xml"));
        p.setProcessEnvironment(entorno);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Programa, Argumentos);
        if (!p.waitForFinished(60000))
            return {-1, QString()};
        return {p.exitCode(), QString::fromUtf8(p.readAll())};
    }
    // xmllint's check of a file against a schema of the folder.
    static std::pair<int, QString> ValidarConEsquema(const QString &Archivo, const QString &Esquema,
                                                     const QString &Carpeta)
    {
        // With --nonet an import has to resolve through the folder or its catalog, and --noout
        // keeps the document out of the output. xmllint exits with 0 when the file validates.
        return Herramienta(QStringLiteral("xmllint"),
                           {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                            Carpeta + u'/' + Esquema, Archivo},
                           Carpeta);
    }

    // The program's folder moved to one of the test's, whose "XSD" folder
    // holds a copy of the format's published schemas, for the test to add
    // those an installation adds; answers that format's folder.
    QString XSDPropio(const QString &Formato)
    {
        const QString origen = CarpetaEsquemas(Formato);
        const QString programa = aplicacion.Path() + QStringLiteral("/bin/");
        const QString carpeta = programa + QStringLiteral("XSD/") + Formato;
        // Subfolders are kept by taking the path relative to the origin, so relative
        // schemaLocation references still resolve in the copy.
        for (QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString archivo = it.next();
            const QString destino = carpeta + u'/' + QDir(origen).relativeFilePath(archivo);
            QDir().mkpath(QFileInfo(destino).path());
            QFile::copy(archivo, destino);
        }
        // The installed files beside it (the software's identity, the structure file).
        const QString instalada = CarpetaEstructurasInstalada(ParametrosAplicacion.DirectorioAplicacion);
        const QString compartida = aplicacion.Path() + QStringLiteral("/share/qvnpedidos/");
        QDir().mkpath(compartida);
        for (const QString &nombre : {QStringLiteral("DATABASE.TXT"), QStringLiteral("FABRICANTE.INI")})
            QFile::copy(QDir(instalada).filePath(nombre), compartida + nombre);
        // Changed last, because the installed folder above is worked out from the old value. From
        // here on the program looks for its schemas in the copy, for the rest of the test.
        ParametrosAplicacion.DirectorioAplicacion = programa;
        return carpeta;
    }
    static void Escribir(const QString &Archivo, const QByteArray &Datos)
    {
        QFile f(Archivo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Datos);
    }

    // Compares a one-line document with the one kept at Ruta (in the source
    // tree), where a line break stands wherever Corte matches so that it can
    // be read and compared; a document that differs is left so broken beside
    // the test program, to compare or to keep.
    static void ComoElGuardado(const QString &Documento, const QString &Ruta, const QRegularExpression &Corte)
    {
        // The kept file loses its line breaks before comparing, so a break inside the document
        // itself would be lost and reported as a difference. A missing file counts as empty text,
        // so a new document fails once and leaves the file to keep.
        ASSERT_FALSE(Documento.contains(u'\n'));
        QFile f(SourceDir() + u'/' + Ruta);
        const QString guardado = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).remove(u'\n') : QString();
        if (Documento == guardado)
            return;
        const QString escrito = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(Ruta).fileName());
        // Corte should match a position and not characters, such as a lookahead for a tag, because
        // the matched text is replaced by the break and would otherwise be missing from the
        // written file.
        Escribir(escrito, QString(Documento).replace(Corte, QStringLiteral("\n")).toUtf8());
        // The four-iterator form stops at the end of the shorter text, so when one is a prefix of
        // the other, i is the shorter length. For "abc" against "abd" it is 2.
        const qsizetype i = std::mismatch(Documento.begin(), Documento.end(), guardado.begin(), guardado.end()).first -
                            Documento.begin();
        // Shows 120 characters of both texts starting 40 before the difference. With i = 10 the
        // start is held at 0, since mid() would shorten a window that began at -30.
        ADD_FAILURE() << Ruta.toStdString() << " differs from character " << i << ": kept \""
                      << guardado.mid(std::max<qsizetype>(i - 40, 0), 120).toStdString() << "\", written \""
                      << Documento.mid(std::max<qsizetype>(i - 40, 0), 120).toStdString() << "\" (left at "
                      << escrito.toStdString() << ")";
    }

    // Gives the SHA-1 of the certificate's DER bytes as 40 uppercase hexadecimal digits. Only the
    // first certificate block is read, so a key stored before it in the same PEM does not matter.
    static QString Huella(const QString &PEM)
    {
        QFile f(PEM);
        f.open(QIODevice::ReadOnly);
        const QByteArray texto = f.readAll();
        // 27 is the length of the BEGIN line, so the Base64 starts just after it. fromBase64 skips
        // the line breaks left in the text.
        const qsizetype inicio = texto.indexOf("-----BEGIN CERTIFICATE-----") + 27;
        const QByteArray der =
            QByteArray::fromBase64(texto.mid(inicio, texto.indexOf("-----END CERTIFICATE-----") - inicio));
        return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());
    }

    // A derived fixture that needs another authority must set this before SetUp runs, for instance
    // in its constructor.
    QString organismo = QStringLiteral("Gipuzkoa");
    TempFolder temporal;
    // Stays empty unless XSDPropio fills it with the bin and share folders of a private
    // installation.
    TempFolder aplicacion;
    std::unique_ptr<TMDFacturacion> facturacion;
    std::unique_ptr<TMDContabilidad> contabilidad;
    std::unique_ptr<TMDCFactura> cfactura;
    std::unique_ptr<TMDTicketBAI> tbai;
};

} // namespace qvn::test
