// PDF output checked the way a reader sees it: qpdf's structure check, the
// text poppler extracts, the pixels it renders, and the codes zbar and dmtx read.
#include "ComposicionFixture.h"

#include <genew/printing/TrabajoImpreso.h>

#include <platform/os/TempFolders.h>

#include <support/TempFolder.h>

#include <QDir>
#include <QImage>
#include <QProcess>

namespace qvn::test {
namespace {

struct Salida
{
    int Codigo = -1;
    QString Texto;
};

Salida EjecutarSalida(const QString &Programa, const QStringList &Argumentos)
{
    QProcess P;
    P.start(Programa, Argumentos);
    if (!P.waitForFinished(60000))
        return {};
    return {P.exitCode(), QString::fromUtf8(P.readAllStandardOutput())};
}

class SalidaPdf : public ComposicionFixture
{
protected:
    void SetUp() override
    {
        ComposicionFixture::SetUp();
        Composicion.Cabecera.AgregarColumna("Cliente", TFieldType::ftString);
        Composicion.Cabecera.AgregarColumna("QRSDH", TFieldType::ftString);
        Composicion.Cabecera.AgregarColumna("Referencia", TFieldType::ftString);
        Composicion.Lineas.AgregarColumna("Descripcion", TFieldType::ftString);
        Composicion.Lineas.AgregarColumna("Importe", TFieldType::ftFloat);
    }
    // Writes the job's documents to Pdf; true when written.
    bool Imprimir()
    {
        TTrabajoImpreso Trabajo;
        Trabajo.Composicion = Composicion;
        Trabajo.PiezasAdicionales = Piezas;
        return Trabajo.ImprimirPDF(Pdf);
    }
    QString TextoPagina(int Pagina)
    {
        return EjecutarSalida("pdftotext",
                              {"-f", QString::number(Pagina), "-l", QString::number(Pagina), "-layout", Pdf, "-"})
            .Texto;
    }
    // The page rendered at 300 dots per inch.
    QString Renderizar(int Pagina)
    {
        const QString Raiz = Carpeta.File(QStringLiteral("p%1").arg(Pagina));
        EjecutarSalida("pdftoppm", {"-r", "300", "-f", QString::number(Pagina), "-l", QString::number(Pagina), "-png",
                                    "-singlefile", Pdf, Raiz});
        return Raiz + ".png";
    }
    QString Codigos(const QString &Png) { return EjecutarSalida("zbarimg", {"-q", Png}).Texto; }

    TempFolder Carpeta;
    QString Pdf = Carpeta.File("factura.pdf");
    QStringList Piezas;
};

TEST_F(SalidaPdf, AThreePageInvoiceReadsBackWithItsCodesOnTheRightPages)
{
    Formato({"[SISTEMA]",
             "InicioLineas=100",
             "FinLineas=160",
             "AlturaLinea=5",
             "[CABECERA]",
             "Font=Arial;14;Azul;Negrita",
             "Text=10;10;0;FACTURA",
             "Font=Arial;10;;",
             "Text=10;20;0;VERI*FACTU",
             "Camp=10;30;0;Cliente",
             "Rect=10;40;200;70;2;Rojo;Puntos;Amarillo;Solido",
             "Text=15;45;0;<N><R>Total factura",
             "QRCd=150;75;180;95;QRSDH",
             "CBar=10;75;70;95;5901234123457;EAN13",
             "CBar=80;75;140;95;Camp:Referencia;Code128;0,3",
             "DMtx=185;75;205;95;Referencia",
             "[LINEAS]",
             "Camp=10;0;100;Descripcion",
             "Camp=150;0;40;Importe;D;#,##0.00",
             "[PIESUMAYSIGUE]",
             "Text=10;165;0;Suma y sigue",
             "Suma=150;165;40;Importe;D;#,##0.00",
             "[PIE]",
             "Text=10;170;0;Total",
             "Suma=150;170;40;Importe;D;#,##0.00",
             "CBar=10;200;30;260;ABC-123;Code128;0,3;Girar+90",
             "[PIEPAGINA]",
             "Vari=10;285;0;NumeroPagina"});
    Documento(1, {{"Cliente", "Cliente Ñandú S.L."},
                  {"QRSDH", "https://sede.ejemplo/verifactu?nif=B1&num=1"},
                  {"Referencia", "REF-0001"}});
    for (int L = 1; L <= 29; ++L)
        Linea(1, L, {{"Descripcion", QStringLiteral("Artículo %1").arg(L)}, {"Importe", 1234.5}});
    ASSERT_TRUE(Imprimir());

    EXPECT_EQ(EjecutarSalida("qpdf", {"--check", Pdf}).Codigo, 0);
    const QString Uno = TextoPagina(1);
    for (const char *Esperado : {"FACTURA", "VERI*FACTU", "Cliente Ñandú S.L.", "Total factura", "Artículo 12",
                                 "1.234,50", "Suma y sigue", "14.814,00"})
        EXPECT_TRUE(Uno.contains(QString::fromUtf8(Esperado))) << Esperado;
    const QString Tres = TextoPagina(3);
    EXPECT_TRUE(Tres.contains("Artículo 29"));
    EXPECT_TRUE(Tres.contains("35.800,50"));
    EXPECT_FALSE(Tres.contains("VERI*FACTU"));
    EXPECT_TRUE(TextoPagina(4).trimmed().isEmpty());

    const QString Png1 = Renderizar(1);
    const QString Codigos1 = Codigos(Png1);
    EXPECT_TRUE(Codigos1.contains("QR-Code:https://sede.ejemplo/verifactu?nif=B1&num=1")) << Codigos1.toStdString();
    EXPECT_TRUE(Codigos1.contains("EAN-13:5901234123457"));
    EXPECT_TRUE(Codigos1.contains("CODE-128:REF-0001"));
    // The DataMatrix alone, with a quiet margin: a whole page takes the reader too long.
    const auto Px = [](double MM) { return int(MM * 300 / 25.4); };
    const QString Recorte = Carpeta.File("dmtx.png");
    QImage(Png1).copy(Px(180), Px(70), Px(30), Px(30)).save(Recorte);
    EXPECT_EQ(EjecutarSalida("dmtxread", {"-n", Recorte}).Texto.trimmed(), "REF-0001");
    const QString Codigos3 = Codigos(Renderizar(3));
    EXPECT_FALSE(Codigos3.contains("QR-Code"));
    EXPECT_TRUE(Codigos3.contains("CODE-128:ABC-123")) << Codigos3.toStdString();

    // The dotted red frame (10,40)-(200,70) filled yellow.
    const QImage Pagina(Png1);
    ASSERT_FALSE(Pagina.isNull());
    EXPECT_EQ(Pagina.pixelColor(Px(105), Px(60)), QColor(Qt::yellow));
    int Rojos = 0;
    int Otros = 0;
    for (int X = Px(20); X < Px(190); ++X) {
        const QColor C = Pagina.pixelColor(X, Px(40));
        if (C.red() > 200 && C.green() < 80 && C.blue() < 80)
            ++Rojos;
        else
            ++Otros;
    }
    EXPECT_GT(Rojos, 200);
    EXPECT_GT(Otros, 200); // dotted, not solid
}

TEST_F(SalidaPdf, TicketBaiIdentifierAndCodeGoUnderTheBody)
{
    Composicion.Servicios.TieneTicketBAI = true;
    Composicion.Cabecera.AgregarColumna("IdTicketBAI", TFieldType::ftString);
    Composicion.Cabecera.AgregarColumna("QRTicketBAI", TFieldType::ftString);
    Formato({"[SISTEMA]", "Directiva=TicketBAI", "InicioLineas=100", "FinLineas=250", "AlturaLinea=10", "[CABECERA]",
             "Rect=10;90;200;250", "[LINEAS]", "Camp=30;0;100;Descripcion", "[PIE]", "Text=10;255;0;Total"});
    Documento(1, {{"IdTicketBAI", "TBAI-12345678A-050324-ABC"}, {"QRTicketBAI", "https://tbai.ejemplo/qr?id=TBAI-1"}});
    for (int L = 1; L <= 12; ++L)
        Linea(1, L, {{"Descripcion", QStringLiteral("Artículo %1").arg(L)}});
    ASSERT_TRUE(Imprimir());
    const QString Dos = TextoPagina(2);
    EXPECT_TRUE(Dos.contains("Página forzada por normativa TicketBAI")) << Dos.toStdString();
    EXPECT_TRUE(Dos.contains("TBAI-12345678A-050324-ABC"));
    EXPECT_TRUE(Codigos(Renderizar(2)).contains("QR-Code:https://tbai.ejemplo/qr?id=TBAI-1"));
}

TEST_F(SalidaPdf, PiecesJoinInOrderAndAFailureLeavesTheTargetAsItWas)
{
    Formato({"[CABECERA]", "Camp=10;10;0;Numero"});
    Documento(1);
    Documento(2);
    const QString Anexo = Carpeta.File("anexo.pdf");
    {
        TTrabajoImpreso Primero;
        Primero.Composicion = Composicion;
        ASSERT_TRUE(Primero.ImprimirPDF(Anexo));
    }
    Piezas = {Anexo};
    // No temporary file of the job remains in the run's private folder.
    ASSERT_TRUE(Imprimir());
    EXPECT_TRUE(QDir(RunTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(EjecutarSalida("qpdf", {"--show-npages", Pdf}).Texto.trimmed(), "4");
    EXPECT_EQ(EjecutarSalida("pdftotext", {"-f", "3", "-l", "3", Pdf, "-"}).Texto.trimmed(), "1");

    const QByteArray Antes = Carpeta.Read("factura.pdf");
    Piezas = {Carpeta.File("no-existe.pdf")};
    EXPECT_FALSE(Imprimir());
    EXPECT_EQ(Carpeta.Read("factura.pdf"), Antes);
    ASSERT_FALSE(Mensajes.Lineas().isEmpty());
    EXPECT_TRUE(Mensajes.Lineas().last().startsWith("A:Se ha producido un error al generar el archivo PDF. Motivo: "));
}

} // namespace
} // namespace qvn::test
