// PDF signing checked by outside readers: pdfsig (poppler) verifies the
// signature, qpdf checks the structure, pdftotext the unchanged text; a file
// with a cross-reference table and one with object streams.
#include <platform/suite/FirmaPDF.h>

#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A one-page PDF with a classic cross-reference table and a line of text;
// Relleno bytes of a comment after the header make it as large as wanted.
QByteArray PdfSencillo(const QByteArray &Texto, qsizetype Relleno = 0)
{
    // Texto goes into a PDF literal string as it stands, so it must not hold unbalanced
    // parentheses or backslashes. The stream is left uncompressed, which lets a test find the text
    // in the file's bytes.
    const QByteArray contenido = "BT /F1 18 Tf 72 720 Td (" + Texto + ") Tj ET";
    // The order matters: the object at index i is written as number i + 1, and the references
    // inside the strings count on it (2 is the page tree, 3 the page, 4 its contents, 5 the font,
    // 6 the /Info of the trailer).
    const QList<QByteArray> objetos{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(contenido.size()) + " >>\nstream\n" + contenido + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Producer (prueba) >>"};
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    if (Relleno > 0) {
        QByteArray comentario(Relleno, Qt::Uninitialized);
        // The values run from 32 to 126, so no line break can end the comment early. The first are
        // ' ', 'B' and 'd' (7919 % 95 is 34), and the run repeats every 95 bytes; as no power of
        // two is a multiple of 95, a copy shifted by one such block would show.
        for (qsizetype i = 0; i < Relleno; ++i)
            comentario[i] = char(' ' + (i * 7919) % 95);
        pdf += '%' + comentario + '\n';
    }
    QList<qsizetype> desplazamientos;
    for (int i = 0; i < objetos.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the first digit of "N
        // 0 obj", as the table requires.
        desplazamientos.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Six objects give "0 7", since entry 0, the head of the free list, counts too. Every entry
    // must be exactly 20 bytes long, which is why a space stands before each line feed.
    pdf += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype d : desplazamientos)
        pdf += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    // /Size is the highest object number plus one, here 7. The /ID is fixed, so two calls with the
    // same arguments give the same bytes.
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) +
           " /Root 1 0 R /Info 6 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>] "
           ">>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Gives each test its own folders, a test certificate already looked up in a store, and a one-page
// source PDF. The output goes to carpeta, while almacen holds just the PEM file of the store.
class FirmaPDF : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp and makes GoogleTest skip the test's body, so the tests can
    // use certificado and origen without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(certificados.Creados());
        QFile::copy(certificados.PEMCliente, almacen.File(QStringLiteral("empresa.pem")));
        TAlmacenCertificados store(almacen.Path(), [](const QString &, bool) { return QString(); });
        // openssl prints a label, "=" and the fingerprint in pairs split by colons; the part after
        // the first "=" is kept and its line end trimmed. Buscar is therefore called with the
        // colons still in place.
        const QString huella =
            SalidaPrograma(QStringLiteral("openssl"),
                           {QStringLiteral("x509"), QStringLiteral("-in"), almacen.File(QStringLiteral("empresa.pem")),
                            QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha1")})
                .section(u'=', 1)
                .trimmed();
        const auto c = store.Buscar(huella);
        ASSERT_TRUE(c.has_value());
        // The certificate is copied into the fixture because both the store and the optional end
        // with SetUp.
        certificado = *c;
        origen = carpeta.Write(QStringLiteral("origen.pdf"), PdfSencillo("Factura 1234"));
    }
    // Signs with a fixed moment, which the tests later compare with the verifier's answer and the
    // stamp's text. The destination is the same firmado.pdf at every call, so a test that signs
    // this output again must name another file.
    QString Firmar(const QString &Origen, const TRectanguloFirma &Rect = {})
    {
        const QString destino = carpeta.File(QStringLiteral("firmado.pdf"));
        FirmarArchivoPDF(Origen, destino, certificado, Rect, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        return destino;
    }
    // A file that cannot be opened reads as empty, the same as a file with no bytes.
    static QByteArray Leer(const QString &Ruta)
    {
        QFile f(Ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The /Rect of the last signature field's widget, as qpdf's JSON shows it.
    static QString RectWidget(const QString &Ruta)
    {
        // In version 2 of qpdf's JSON, "acroform" lists the fields with the reference of their
        // widget, and the second element of the "qpdf" array maps "obj:" plus that reference to
        // the object itself. The rectangle is reached by joining the two.
        const QJsonObject json =
            QJsonDocument::fromJson(SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), Ruta}).toUtf8())
                .object();
        const QJsonArray campos = json[QStringLiteral("acroform")].toObject()[QStringLiteral("fields")].toArray();
        // A marker instead of an empty string makes a failed comparison say that the form had no
        // fields, not that a /Rect was missing.
        if (campos.isEmpty())
            return QStringLiteral("<sin campos>");
        const QString widget =
            campos.last().toObject()[QStringLiteral("annotation")].toObject()[QStringLiteral("object")].toString();
        const QJsonObject objetos = json[QStringLiteral("qpdf")].toArray()[1].toObject();
        QStringList r;
        // The numbers are written in their shortest form, so 20 and 20.0 both give "20" and the
        // tests can compare plain text such as "20,0,100,100".
        for (const QJsonValue &v : objetos[QStringLiteral("obj:") + widget]
                                       .toObject()[QStringLiteral("value")]
                                       .toObject()[QStringLiteral("/Rect")]
                                       .toArray())
            r << QString::number(v.toDouble());
        return r.join(u',');
    }

    // The order of the members counts: certificados is built from carpeta's path, so carpeta must
    // be declared before it.
    TempFolder carpeta;
    TempFolder almacen;
    CertificadosPrueba certificados{carpeta.Path()};
    TCertificadoDigital certificado;
    QString origen;
};

TEST_F(FirmaPDF, ReadersVerifyTheSignatureOfATableAndAnObjectStreamFile)
{
    // qpdf rewrites the same page with its objects packed in object streams, which also replaces
    // the classic table by a cross-reference stream. Both ways of finding objects then go through
    // the same checks.
    const QString conFlujos = carpeta.File(QStringLiteral("flujos.pdf"));
    int salida = -1;
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), origen, conFlujos}, &salida);
    ASSERT_EQ(salida, 0);
    for (const QString &fuente : {origen, conFlujos}) {
        SCOPED_TRACE(fuente.toStdString());
        const QString firmado = Firmar(fuente);
        const QString informe = SalidaPrograma(QStringLiteral("pdfsig"), {firmado});
        EXPECT_TRUE(informe.contains(QLatin1String("Signature is Valid."))) << informe.toStdString();
        EXPECT_TRUE(informe.contains(QLatin1String("Signer Certificate Common Name: Empresa de Prueba")))
            << informe.toStdString();
        // pdfsig says so when the signed range reaches the end of the file, so no bytes lie
        // outside it but the signature's own value.
        EXPECT_TRUE(informe.contains(QLatin1String("Total document signed"))) << informe.toStdString();
        const QString comprobacion =
            SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), firmado}, &salida);
        // qpdf returns 0 when it finds neither errors nor warnings; a file it had to repair gives
        // another code.
        EXPECT_EQ(salida, 0) << comprobacion.toStdString();
        // The page's text stays; the visible signature's appearance adds its own lines after it.
        const QString antes = SalidaPrograma(QStringLiteral("pdftotext"), {fuente, QStringLiteral("-")});
        const QString despues = SalidaPrograma(QStringLiteral("pdftotext"), {firmado, QStringLiteral("-")});
        // pdftotext closes each page with a form feed. It is removed from the earlier text because
        // the stamp's lines now come between the page's text and that mark.
        EXPECT_TRUE(despues.startsWith(QString(antes).remove(u'\f'))) << despues.toStdString();
        EXPECT_TRUE(despues.contains(QStringLiteral("Empresa de Prueba")));
        // Signing has to append an update and leave the source's bytes as they were; a rewritten
        // file would break signatures already in it.
        EXPECT_TRUE(Leer(firmado).startsWith(Leer(fuente)));
        // Firmar was called without a rectangle, so these are the corners that a default
        // TRectanguloFirma gives.
        EXPECT_EQ(RectWidget(firmado), QStringLiteral("20,0,100,100"));

        const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(firmado);
        ASSERT_EQ(firmas.size(), 1);
        EXPECT_TRUE(firmas[0].Integra) << firmas[0].Error.toStdString();
        EXPECT_TRUE(firmas[0].CubreDocumento);
        EXPECT_EQ(firmas[0].Firmante, QStringLiteral("Empresa de Prueba"));
        EXPECT_EQ(firmas[0].Emisor, QStringLiteral("CA de Prueba"));
        EXPECT_EQ(firmas[0].NumeroSerie, QStringLiteral("0A0B0C0D0E"));
        // The moment was given in local time; comparing it as an instant keeps the result the same
        // in every time zone.
        EXPECT_EQ(firmas[0].Momento, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)).toUTC());
    }
}

// The signer reads the trailer from the file's end backwards in blocks: the
// last "startxref" is found across a block boundary and far from the end.
TEST_F(FirmaPDF, TheLastStartxrefIsFoundBehindTrailingBytes)
{
    const QByteArray pdf = PdfSencillo("Factura 1234");
    // Bytes from the start of the last "startxref" to the end of the file: 20 here, with a
    // three-digit offset.
    const qsizetype hastaFin = pdf.size() - pdf.lastIndexOf("startxref");
    // With 65540 - 20 = 65520 spaces added, "startxref" begins 65540 bytes before the end, so its
    // first four letters lie beyond the last 65536 bytes and the other five within them. The
    // second length puts the whole word several such blocks away.
    for (const qsizetype relleno : {qsizetype(65540) - hastaFin, qsizetype(200000)}) {
        SCOPED_TRACE(relleno);
        // The spaces come after %%EOF, so the offsets written in the table stay right.
        const QString fuente = carpeta.Write(QStringLiteral("relleno.pdf"), pdf + QByteArray(relleno, ' '));
        const QString firmado = Firmar(fuente);
        const QString informe = SalidaPrograma(QStringLiteral("pdfsig"), {firmado});
        EXPECT_TRUE(informe.contains(QLatin1String("Signature is Valid."))) << informe.toStdString();
        EXPECT_TRUE(Leer(firmado).startsWith(Leer(fuente)));
        const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(firmado);
        ASSERT_EQ(firmas.size(), 1);
        EXPECT_TRUE(firmas[0].Integra) << firmas[0].Error.toStdString();
        EXPECT_TRUE(firmas[0].CubreDocumento);
        // The update points back to the source's own cross-reference table.
        EXPECT_TRUE(Leer(firmado).contains("/Prev " + QByteArray::number(pdf.indexOf("xref\n0 "))));
    }
}

// Past the kernel's first piece and its next: the copy made by the kernel and
// the one made by reading give the same file but for the signature's value
// (ECDSA signs with a random nonce).
TEST_F(FirmaPDF, TheKernelCopyAndTheReadingCopyGiveTheSameFile)
{
    // 9437184 + 321 filler bytes: the odd remainder keeps the copy from ending on a round block
    // size.
    const QString fuente =
        carpeta.Write(QStringLiteral("grande.pdf"), PdfSencillo("Factura 1234", (qsizetype(9) << 20) + 321));
    // One moment serves both passes; with the current time the two files could differ in their
    // dates.
    const QDateTime momento(QDate(2026, 3, 4), QTime(10, 20, 30));
    QList<QByteArray> firmados;
    for (const TCopiaFirma copia : {TCopiaFirma::Automatica, TCopiaFirma::Lectura}) {
        SCOPED_TRACE(int(copia));
        // The count of results so far gives firmado0.pdf and firmado1.pdf, so the second pass
        // starts with no file at its destination.
        const QString destino = carpeta.File(QStringLiteral("firmado%1.pdf").arg(firmados.size()));
        FirmarArchivoPDF(fuente, destino, certificado, {}, momento, copia);
        const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(destino);
        ASSERT_EQ(firmas.size(), 1);
        EXPECT_TRUE(firmas[0].Integra) << firmas[0].Error.toStdString();
        EXPECT_TRUE(firmas[0].CubreDocumento);
        QByteArray firmado = Leer(destino);
        EXPECT_TRUE(firmado.startsWith(Leer(fuente)));
        // "/Contents <" is 11 characters long, so valor is the first hexadecimal digit. The page's
        // own "/Contents 4 0 R" does not match, having no "<". What is cut out ends just before
        // ">", and everything else stays in the comparison.
        const qsizetype valor = firmado.lastIndexOf("/Contents <") + 11;
        firmados.append(firmado.left(valor) + firmado.mid(firmado.indexOf('>', valor)));
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two files of more than 9 MiB
    // each.
    EXPECT_TRUE(firmados[0] == firmados[1]);
}

// From one file system to another the kernel does not copy (EXDEV): the
// signer reads instead, and the file is the same.
TEST_F(FirmaPDF, ASourceOnAnotherFileSystemIsCopiedByReading)
{
    // On Linux /dev/shm is normally a file system in memory, while carpeta is usually on disk.
    // QTemporaryDir removes its folder when the test ends, also after an early return.
    QTemporaryDir memoria(QStringLiteral("/dev/shm/firmapdf-XXXXXX"));
    // If the folder cannot be made, or both paths are on the same device, the case cannot arise
    // and the test is skipped, not failed.
    if (!memoria.isValid() || QStorageInfo(memoria.path()).device() == QStorageInfo(carpeta.Path()).device())
        GTEST_SKIP() << "no second file system";
    const QString fuente = memoria.filePath(QStringLiteral("origen.pdf"));
    QFile archivo(fuente);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(PdfSencillo("Factura 1234", qsizetype(3) << 20));
    // Closing writes out what QFile still buffers; the signer opens the file by its path and would
    // otherwise see it cut short.
    archivo.close();
    const QString firmado = Firmar(fuente);
    EXPECT_TRUE(Leer(firmado).startsWith(Leer(fuente)));
    const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(firmado);
    ASSERT_EQ(firmas.size(), 1);
    EXPECT_TRUE(firmas[0].Integra) << firmas[0].Error.toStdString();
    EXPECT_TRUE(firmas[0].CubreDocumento);
}

// With one path as source and destination, the signer must not lose the source before it has been
// copied, whichever way of copying is used.
TEST_F(FirmaPDF, TheSamePathSignsInPlace)
{
    for (const TCopiaFirma copia : {TCopiaFirma::Automatica, TCopiaFirma::Lectura}) {
        SCOPED_TRACE(int(copia));
        // Written anew in each pass, so the second way of copying also starts from an unsigned
        // file.
        const QString fuente = carpeta.Write(QStringLiteral("sitio.pdf"), PdfSencillo("Factura 1234"));
        // Read before signing, as the call replaces the only copy of the source.
        const QByteArray antes = Leer(fuente);
        FirmarArchivoPDF(fuente, fuente, certificado, {}, QDateTime::currentDateTime(), copia);
        const QByteArray despues = Leer(fuente);
        EXPECT_GT(despues.size(), antes.size());
        EXPECT_TRUE(despues.startsWith(antes));
        const QString informe = SalidaPrograma(QStringLiteral("pdfsig"), {fuente});
        EXPECT_TRUE(informe.contains(QLatin1String("Signature is Valid."))) << informe.toStdString();
    }
}

TEST_F(FirmaPDF, OneFlippedSignedByteMakesTheSignatureInvalid)
{
    QByteArray firmado = Leer(Firmar(origen));
    // The first match is the page's content stream, which lies in the signed part. If the text
    // were missing the result would be -1, and the check that follows stops the test before the
    // write.
    const qsizetype pos = firmado.indexOf("Factura 1234");
    ASSERT_GT(pos, 0);
    // 'F' becomes 'f', a change of one bit. The length stays the same, so the offsets and the
    // signed ranges still hold and the digest alone gives the change away.
    firmado[pos] = 'f';
    const QString alterado = carpeta.Write(QStringLiteral("alterado.pdf"), firmado);
    const QString informe = SalidaPrograma(QStringLiteral("pdfsig"), {alterado});
    // poppler names the failure by its cause.
    EXPECT_TRUE(informe.contains(QLatin1String("Signature is Invalid.")) ||
                informe.contains(QLatin1String("Digest Mismatch.")))
        << informe.toStdString();
    const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(alterado);
    // A broken signature is still listed, with Integra false; it is neither left out nor reported
    // by an exception.
    ASSERT_EQ(firmas.size(), 1);
    EXPECT_FALSE(firmas[0].Integra);
}

TEST_F(FirmaPDF, TheWidgetGoesWhereAskedAndASecondSignatureAddsAField)
{
    // After the flag come the left, bottom, right and top edges in points from the page's lower
    // left corner, as /Rect holds them.
    const QString firmado = Firmar(origen, {true, 50, 60, 100, 100});
    EXPECT_EQ(RectWidget(firmado), QStringLiteral("50,60,100,100"));
    // Signing the signed file keeps the first signature's field and adds one.
    const QString dos = carpeta.File(QStringLiteral("dos.pdf"));
    FirmarArchivoPDF(firmado, dos, certificado, {true, 200, 0, 300, 50}, QDateTime::currentDateTime());
    const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(dos);
    ASSERT_EQ(firmas.size(), 2);
    // The second signing only appends, so the bytes under the first signature are unchanged and it
    // stays whole. It no longer reaches the end of the file, which is why CubreDocumento is true
    // for the last one alone.
    EXPECT_TRUE(firmas[0].Integra);
    EXPECT_FALSE(firmas[0].CubreDocumento);
    EXPECT_TRUE(firmas[1].Integra);
    EXPECT_TRUE(firmas[1].CubreDocumento);
}

// A signer whose name has letters outside Windows-1252: the stamp embeds the
// letters it shows (a font subset) and reads back as written, in the box;
// without the font file the stamp falls back to Helvetica and its "?".
TEST_F(FirmaPDF, TheStampShowsEveryLetterOfTheSignersName)
{
    const QString nombre = QStringLiteral("Łukasz Żółkiewski");
    const QString clave = carpeta.File(QStringLiteral("polaco.key")), pem = carpeta.File(QStringLiteral("polaco.pem")),
                  der = carpeta.File(QStringLiteral("polaco.der"));
    // -utf8 makes openssl read the subject as UTF-8, without which the Polish letters would be
    // taken byte by byte. -nodes leaves the key without a password, so its PEM text can be used
    // directly.
    ASSERT_TRUE(CertificadosPrueba::OpenSSL(
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-utf8"), QStringLiteral("-subj"), QStringLiteral("/CN=") + nombre, QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-keyout"), clave, QStringLiteral("-out"), pem},
        carpeta.Path()));
    ASSERT_TRUE(
        CertificadosPrueba::OpenSSL({QStringLiteral("x509"), QStringLiteral("-in"), pem, QStringLiteral("-outform"),
                                     QStringLiteral("DER"), QStringLiteral("-out"), der},
                                    carpeta.Path()));
    // The certificate is filled in by hand, with no store involved: the DER form of the
    // certificate and the PEM text of its key.
    TCertificadoDigital polaco;
    polaco.Sujeto = QStringLiteral("CN=") + nombre;
    polaco.CertificadoDER = Leer(der);
    polaco.ClavePrivadaPEM = Leer(clave);
    // Without the font Ł, Ż and ł become "?", while ó stays because Windows-1252 has it.
    const struct
    {
        bool conFuente;
        QString leido;
    } casos[] = {{true, nombre}, {false, QStringLiteral("?ukasz ?ó?kiewski")}};
    const QByteArray datosSistema = qgetenv("XDG_DATA_DIRS");
    const QString firmado = carpeta.File(QStringLiteral("polaco.pdf"));
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.conFuente);
        // The fallback is forced by pointing the data folders at carpeta, which holds no fonts.
        // The variable belongs to the whole process, so it is put back right after signing, before
        // the other programs run.
        qputenv("XDG_DATA_DIRS", caso.conFuente ? datosSistema : carpeta.Path().toUtf8());
        // The box is 200 wide and 80 high. pdftotext measures from the top of the page, which is
        // 842 high, so the upper edge at 780 becomes -y 62 below.
        FirmarArchivoPDF(origen, firmado, polaco, {true, 300, 700, 500, 780},
                         QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
        qputenv("XDG_DATA_DIRS", datosSistema);
        // The stamp's box alone: every line whole inside it.
        const QString sello = SalidaPrograma(
            QStringLiteral("pdftotext"), {QStringLiteral("-x"), QStringLiteral("300"), QStringLiteral("-y"),
                                          QStringLiteral("62"), QStringLiteral("-W"), QStringLiteral("200"),
                                          QStringLiteral("-H"), QStringLiteral("80"), firmado, QStringLiteral("-")});
        // Empty lines are dropped and three are kept, which also leaves out the form feed at the
        // end; the "|" shows where one line ends and the next begins.
        EXPECT_EQ(
            sello.split(u'\n', Qt::SkipEmptyParts).mid(0, 3).join(u'|').toStdString(),
            (QStringLiteral("Firmado digitalmente por:|") + caso.leido + QStringLiteral("|Fecha: 04/03/2026 10:20:30"))
                .toStdString());
        int salida = -1;
        const QString comprobacion =
            SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), firmado}, &salida);
        EXPECT_EQ(salida, 0) << comprobacion.toStdString();
        const QString fuentes = SalidaPrograma(QStringLiteral("pdffonts"), {firmado});
        // The page itself uses Helvetica, so DejaVuSans can only come from the stamp.
        EXPECT_EQ(fuentes.contains(QLatin1String("DejaVuSans")), caso.conFuente) << fuentes.toStdString();
        const QList<TVerificacionFirmaPDF> firmas = VerificarFirmasPDF(firmado);
        ASSERT_EQ(firmas.size(), 1);
        EXPECT_TRUE(firmas[0].Integra) << firmas[0].Error.toStdString();
        // The name is whole in both cases: a missing font changes what the stamp draws, not the
        // signer that the verifier reports.
        EXPECT_EQ(firmas[0].Firmante, nombre);
    }
}

TEST_F(FirmaPDF, AnEncryptedOrDamagedSourceIsRefusedAndNothingWritten)
{
    const QString cifrado = carpeta.File(QStringLiteral("cifrado.pdf"));
    int salida = -1;
    // The arguments after --encrypt are the user password, the owner password and the key length;
    // "--" ends them. With a user password set, the file cannot be opened without one.
    SalidaPrograma(QStringLiteral("qpdf"),
                   {QStringLiteral("--encrypt"), QStringLiteral("u"), QStringLiteral("o"), QStringLiteral("256"),
                    QStringLiteral("--"), origen, cifrado},
                   &salida);
    ASSERT_EQ(salida, 0);
    const QString danado = carpeta.Write(QStringLiteral("danado.pdf"), "esto no es un PDF");
    for (const QString &fuente : {cifrado, danado}) {
        SCOPED_TRACE(fuente.toStdString());
        // Both passes use the same path, so a file left by the first would also make the second
        // fail.
        const QString destino = carpeta.File(QStringLiteral("nunca.pdf"));
        try {
            FirmarArchivoPDF(fuente, destino, certificado, {}, QDateTime::currentDateTime());
            // Reached when no exception came. The failure is recorded without leaving the test, so
            // the check for a leftover file still runs.
            ADD_FAILURE() << "firmado";
        } catch (const EFirmaPDFError &e) {
            EXPECT_TRUE(e.Message().startsWith(fuente == cifrado ? QStringLiteral("El archivo PDF está cifrado")
                                                                 : QStringLiteral("El archivo no es un PDF válido")))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(destino));
    }
}

} // namespace
