// "Listado de Facturas": the parameters a caller sets, the checks before a
// run and the invoices printed to a PDF file read back with pdftotext and
// zbarimg and checked with qpdf.
#include "VentasFixture.h"

#include <sales/DocumentoFactura.h>
#include <sales/Factlfac.h>
#include <sales/GanchosTributarios.h>

#include <genew/data/Encriptacion.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the invoice listing form end to end on a company with invoices 10 and 11. A test sets the
// global parameters first, because the form takes them in when Abrir creates it, then presses
// pbListar and reads the resulting PDF back with external programs. Wrong input is judged by the
// message shown and by the absence of the file. The form, the fake print system and the tax hooks
// outlive the test body, so TearDown has to undo them in order.
class ListadoFacturas : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                  QStringLiteral("CLIENTE"), QStringLiteral("FPAGO"), QStringLiteral("COBRO"),
                  QStringLiteral("IMPRESO"), QStringLiteral("PEDIDO"), QStringLiteral("ENTIDAD"),
                  QStringLiteral("DOCUTRON")},
                 QStringLiteral("NO"));
        // The code under test keeps this pointer to a member of the fixture, so TearDown must take
        // it back before the member is destroyed.
        SetPrintSystem(&impresoras);
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Cliente Uno')");
        // The format prints number, name and total. Its last field has the mask #,##0.00, which is
        // why the tests look for 108,90 in the page text.
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('FAC', 'Factura', 'Factura', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroFactura\r\nCamp=10;20;0;Nombre\r\n"
                                "Camp=10;30;0;TotalFactura;;#,##0.00")});
        // Both invoices are dated today and differ just in their number, so a page can be told
        // apart by 10 or 11.
        for (int n : {10, 11})
            Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, Cambio, TotalFactura) VALUES "
                    "(?, ?, 1, 'Cliente Uno', 1, 108.9)",
                    {n, QDate::currentDate().toString(Qt::ISODate)});
        // The parameters are globals shared by the whole process; setting their defaults here
        // keeps one test's ranges out of the next.
        InicializaParametrosListadoFacturas();
    }
    void TearDown() override
    {
        // The form goes first, while the hooks, the print system and the base fixture's data are
        // still there for its destructor.
        form.reset();
        // The hook set by the tax test captures that test's local variables by reference, and they
        // are gone once its body returns.
        GanchosTributarios() = {};
        SetPrintSystem(nullptr);
        VentasFixture::TearDown();
    }
    // The form as a PDF maker opens it: created, PDF output set by name, no preview.
    TfFACTLFAC &Abrir()
    {
        // The new form is created before reset deletes the previous one, so in a loop two forms
        // exist for a moment. Parameters must be set before this line to have an effect.
        form.reset(TForm::Create<TfFACTLFAC>(nullptr));
        form->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Pdf());
        // The cast gives null if the form has no check box of that name, and the call would then
        // crash rather than fail an expectation.
        dynamic_cast<TCheckBox *>(form->FindComponent(QStringLiteral("VisualizacionPrevia")))->SetChecked(false);
        return *form;
    }
    QString Pdf() const { return folder.File(QStringLiteral("facturas.pdf")); }
    QString Pagina(int N) const
    {
        // First and last page are both N, so the text of one invoice cannot satisfy a check meant
        // for another; the dash sends the text to standard output.
        return SalidaPrograma(QStringLiteral("pdftotext"),
                              {QStringLiteral("-f"), QString::number(N), QStringLiteral("-l"), QString::number(N),
                               Pdf(), QStringLiteral("-")});
    }

    TRecordingPrintSystem impresoras;
    std::unique_ptr<TfFACTLFAC> form;
};

TEST_F(ListadoFacturas, ACallersRangesAndWatermarkReachThePdfOnEveryPage)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/qpdf")));
    NumeroFacturaDesde = 10;
    NumeroFacturaHasta = 11;
    OpcionesListadoFactura = QStringLiteral("MarcaAgua=DUPLICADO");
    TfFACTLFAC &f = Abrir();
    EXPECT_EQ(f.DesdeFactura->Text(), QStringLiteral("10"));
    EXPECT_EQ(f.HastaFactura->Text(), QStringLiteral("11"));
    EXPECT_EQ(f.MarcaAgua->Text(), QStringLiteral("DUPLICADO"));
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("FAC"));
    // Read once: the next form starts from the defaults.
    EXPECT_EQ(NumeroFacturaHasta, 0);
    // The button is pressed through its published name, so this also fails if the handler can no
    // longer be found by name.
    ASSERT_TRUE(f.InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    int salida = -1;
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()}, &salida);
    EXPECT_EQ(salida, 0);
    for (int pagina : {1, 2}) {
        const QString texto = Pagina(pagina);
        EXPECT_TRUE(texto.contains(QStringLiteral("DUPLICADO"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("108,90"))) << texto.toStdString();
        // Invoices come out one to a page in number order: page 1 must hold 9 + 1 = 10 and page 2
        // must hold 9 + 2 = 11.
        EXPECT_TRUE(texto.contains(QString::number(9 + pagina))) << texto.toStdString();
    }

    // Closing resets the parameters for the next caller.
    f.Close();
    // Gives up the pointer without deleting the form, so the reset in TearDown does not touch it
    // after Close.
    form.release();
    // After closing, the upper limit is the open-ended default, unlike the 0 left once the form
    // had read the caller's value.
    EXPECT_EQ(NumeroFacturaHasta, 999999999);
    EXPECT_EQ(OpcionesListadoFactura, QString());
}

TEST_F(ListadoFacturas, WrongParametersPrintNothing)
{
    // One way to spoil a form that would otherwise print, and the exact warning expected for it.
    struct Caso
    {
        std::function<void(TfFACTLFAC &)> Preparar;
        QString Aviso;
    };
    // In turn: no issue type ticked, a percentage the form refuses, a number followed by SQL text,
    // and a day that February does not have.
    const Caso casos[] = {
        {[](TfFACTLFAC &f) { f.EmisionNormal->SetChecked(false); },
         QStringLiteral("¡Debe especificar algún Tipo de Emisión!")},
        {[](TfFACTLFAC &f) { f.PorcentajeImportes->SetText(QStringLiteral("50,5")); },
         QStringLiteral("¡El valor de PorcentajeImportes es incorrecto! Repita por favor.")},
        {[](TfFACTLFAC &f) { f.DesdeFactura->SetText(QStringLiteral("10 OR 1=1")); },
         QStringLiteral("¡El valor de Desde Factura es incorrecto! Repita por favor.")},
        {[](TfFACTLFAC &f) { f.HastaFecha->SetText(QStringLiteral("31/02/2024")); },
         QStringLiteral("¡La fecha de Hasta Fecha es incorrecta! Repita por favor.")},
    };
    for (const Caso &c : casos) {
        // Messages and the file would carry over from one case to the next, so both are cleared
        // before the form opens.
        mensajes.Mostrados.clear();
        QFile::remove(Pdf());
        TfFACTLFAC &f = Abrir();
        c.Preparar(f);
        f.pbListarClick(nullptr);
        // Comparing the whole list also proves that the run stops at the first warning.
        EXPECT_EQ(mensajes.Textos(), QStringList{c.Aviso});
        EXPECT_FALSE(QFile::exists(Pdf())) << c.Aviso.toStdString();
    }
}

TEST_F(ListadoFacturas, APrintListReplacesTheRangesAndOnlyNumbersReachTheStatement)
{
    // The second line would close the condition and make it true for all invoices if it were
    // pasted into the statement as text.
    ListaImpresionFactura = QStringLiteral("11\r\n11) OR (1=1\r\n");
    TfFACTLFAC &f = Abrir();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.PaginaListaImpresion);
    f.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    int salida = -1;
    // One page means invoice 11 alone was printed; had the second line taken effect, invoice 10
    // would have added another page.
    EXPECT_EQ(SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf()}, &salida).trimmed(),
              QStringLiteral("1"));
    EXPECT_TRUE(Pagina(1).contains(QStringLiteral("11")));
}

// The printed invoice of a company under TicketBAI carries its identifier
// and its QR code (a format of directive "TicketBAI"), the address the tax
// module keeps for the invoice; one under the invoice-record service prints
// its QR address and, under the "PROVISIONAL" watermark, not the word
// "Factura". Read back with pdftotext and, rendered, zbarimg.
TEST_F(ListadoFacturas, UnaFacturaBajoUnRegimenTributarioLlevaLoQueEsteExige)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftoppm")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/zbarimg")));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("EMPRESA")}));
    const QString id = QStringLiteral("TBAI-B12345678-070325-ABCDEFGHIJKLM-007");
    const QString qr = QStringLiteral("https://qr.example/qr/?id=") + id + QStringLiteral("&s=&nf=10&i=108.90&cr=123");
    // Answers for invoice 10 and empties both values for others, so a wrong number passed by the
    // listing shows up as a missing code.
    GanchosTributarios().ValoresTicketBAI = [&](int NumeroFactura, QString &Id, QString &QR) {
        Id = NumeroFactura == 10 ? id : QString();
        QR = NumeroFactura == 10 ? qr : QString();
    };
    Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES ('FACTURA', '10', 'urlQR', "
            "'https://sdh.example/qr?n=10')");
    const struct
    {
        const char *Organismo, *Marca, *Formato;
        QStringList Textos, Ausentes;
        QString Codigo;
    } casos[] = {
        {"Gipuzkoa",
         "",
         "[SISTEMA]\r\nDirectiva=TicketBAI\r\nInicioLineas=80\r\nFinLineas=200\r\nAlturaLinea=6\r\n"
         "[CABECERA]\r\nCamp=20;20;0;NumeroFactura\r\nRect=10;75;200;250\r\n[LINEAS]\r\nCamp=20;0;0;CodigoArticulo",
         {id},
         {},
         QStringLiteral("QR-Code:") + qr},
        {"SDH",
         "PROVISIONAL",
         "[CABECERA]\r\nText=20;10;0;Factura\r\nCamp=20;20;0;NumeroFactura\r\n"
         "QRCd=150;10;180;40;QRSDH",
         {QStringLiteral("PROVISIONAL")},
         {QStringLiteral("Factura")},
         QStringLiteral("QR-Code:https://sdh.example/qr?n=10")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Organismo);
        // Name and value are encrypted separately and joined by a plain equals sign.
        General("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1",
                {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                 EncriptarTextoQVN(QString::fromLatin1(c.Organismo))});
        // The module holds the company table open; without this refresh the second case could
        // still run under the first case's tax body.
        TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
        Empresa("UPDATE IMPRESO SET Instrucciones = ? WHERE Codigo = 'FAC'", {QString::fromLatin1(c.Formato)});
        // Set again for each case, since opening the form uses the values up.
        NumeroFacturaDesde = NumeroFacturaHasta = 10;
        OpcionesListadoFactura = QStringLiteral("MarcaAgua=") + QLatin1String(c.Marca);
        ASSERT_TRUE(Abrir().InvokeMethod(QStringLiteral("pbListarClick")));
        EXPECT_EQ(mensajes.Textos(), QStringList());
        const QString texto = Pagina(1);
        for (const QString &esperado : c.Textos)
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << " in:\n" << texto.toStdString();
        for (const QString &ausente : c.Ausentes)
            EXPECT_FALSE(texto.contains(ausente)) << ausente.toStdString() << " in:\n" << texto.toStdString();
        // The list must match exactly: one code on the page, a QR, with the full address as its
        // content.
        EXPECT_EQ(CodigosPaginaPDF(Pdf(), 1, folder), QStringList{c.Codigo});
    }
}

} // namespace
