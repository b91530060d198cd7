// "Listado de Albaranes": the ranges a caller presets, the checks before a
// run, the parameters a PDF maker writes by name and the notes printed to a
// PDF file read back with pdftotext and checked with qpdf.
#include "VentasFixture.h"

#include <genew/listados/CajaFormatoImpreso.h>
#include <sales/DocumentoAlbaran.h>
#include <sales/DocumentoVentas.h>
#include <sales/Factlalb.h>
#include <sales/Factlfac.h>

#include <genew/listados/ParametrosListado.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <support/Programas.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Prints real notes to a PDF in the test's folder and reads it back with outside programs. The
// form takes its starting values from global parameters when it is created, so a test sets those
// first and then calls Abrir.
class ListadoAlbaranes : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                  QStringLiteral("IMPRESO"), QStringLiteral("PEDIDO"), QStringLiteral("DOCUTRON")},
                 QStringLiteral("NO"));
        // The recording print system stands in for the real one and has to stay in place as long
        // as a form may print.
        SetPrintSystem(&impresoras);
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Cliente Uno')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Decimales, Cambio) VALUES (1, 'Euro', 2, 1)");
        // The layout prints three fields at given positions. The total has a format with two
        // decimals, which the first test looks for in the text.
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('ALB', 'Albarán', 'Albaran', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroAlbaran\r\nCamp=10;20;0;Nombre\r\n"
                                "Camp=10;30;0;TotalAlbaran;;#,##0.00")});
        // Two equal notes, so a test can tell whether just the chosen one was printed. They carry
        // today's date, which is also the default start of the date range.
        for (int n : {10, 11}) {
            Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio) VALUES "
                    "(?, ?, 1, 'Cliente Uno', 1, 1)",
                    {n, QDate::currentDate().toString(Qt::ISODate)});
            Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                    "Importe, PorcentajeIVA) VALUES (?, 1, 'A-001', 'Tornillo', 10, 9, 90, 21)",
                    {n});
        }
        // The parameters are globals and outlive a test, so they go back to their defaults before
        // each one.
        InicializaParametrosListadoAlbaranes();
    }
    // The form goes first, while the print system and the database of the base fixture are still
    // there. The pointer is then cleared because impresoras dies with the fixture.
    void TearDown() override
    {
        form.reset();
        SetPrintSystem(nullptr);
        VentasFixture::TearDown();
    }
    // The form as a PDF maker opens it: created, PDF output set by name, no preview.
    TfFACTLALB &Abrir()
    {
        // The new form is created before reset destroys the old one, so a second call in the same
        // test makes any earlier reference from Abrir invalid.
        form.reset(TForm::Create<TfFACTLALB>(nullptr));
        // The "PDF:" prefix followed by a path sends the print to that file, and the property is
        // found by its name at run time.
        form->WriteProperty(QStringLiteral("ImpresoraListadoAlbaran"), QStringLiteral("PDF:") + Pdf());
        // With the preview off, the list button writes the file straight away and no window waits
        // for a user.
        form->VisualizacionPrevia->SetChecked(false);
        return *form;
    }
    QString Pdf() const { return folder.File(QStringLiteral("albaranes.pdf")); }
    // The dash makes pdftotext write to standard output, where SalidaPrograma can pick the text
    // up.
    QString Texto() const { return SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")}); }
    QString Paginas() const
    {
        // The program ends its answer with a line break, so it is trimmed before being compared
        // with "1".
        return SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf()}).trimmed();
    }

    TRecordingPrintSystem impresoras;
    std::unique_ptr<TfFACTLALB> form;
};

TEST_F(ListadoAlbaranes, ANotePresetByTheCallerIsThePrintListAndItsPdfIsValued)
{
    // The PDF checks rest on these two programs, so the test stops here with a clear failure if
    // one is absent.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/qpdf")));
    // These must be set before Abrir, as the form reads them on creation. With both ends equal,
    // the note goes into the print list.
    NumeroAlbaranDesde = NumeroAlbaranHasta = 11;
    ClienteAlbaranDesde = ClienteAlbaranHasta = 1;
    FechaAlbaranDesde = QDate(1980, 1, 1);
    FechaAlbaranHasta = QDate(3000, 1, 1);
    TfFACTLALB &f = Abrir();
    EXPECT_EQ(f.MemoAlbaranes->Text(), QStringLiteral("11"));
    EXPECT_EQ(f.DesdeFecha->Text(), QStringLiteral("01/01/1980"));
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("ALB"));
    // Read once: the next form starts from the defaults.
    EXPECT_EQ(NumeroAlbaranHasta, 0);
    // The ranges say "every note": the print list still picks note 11 alone.
    f.DesdeAlbaran->SetText(QStringLiteral("0"));
    // If the ranges decided, note 10 would come out too and the page count below would be 2.
    f.HastaAlbaran->SetText(QStringLiteral("999999999"));
    // The button's handler is called by name here, the way a caller that knows the form only
    // through its properties would do it; other tests call it directly.
    ASSERT_TRUE(f.InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    int salida = -1;
    // qpdf --check answers with its exit code, and 0 means that it found no errors in the file's
    // structure.
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()}, &salida);
    EXPECT_EQ(salida, 0);
    EXPECT_EQ(Paginas(), QStringLiteral("1"));
    const QString texto = Texto();
    // The valued total is 10 x 9 = 90 plus 21 % VAT, 18.90, printed with a decimal comma as
    // 108,90.
    for (const QString &esperado : {QStringLiteral("11"), QStringLiteral("Cliente Uno"), QStringLiteral("108,90")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << " in:\n" << texto.toStdString();

    // Closing resets the parameters for the next caller.
    f.Close();
    // Once closed, the form is no longer the fixture's to delete. release() lets go of the pointer
    // without destroying anything, so TearDown finds it empty, and f must not be used from here
    // on.
    form.release();
    EXPECT_EQ(ImpresoraListadoAlbaran, QString());
    EXPECT_EQ(FechaAlbaranDesde, QDate::currentDate());
}

TEST_F(ListadoAlbaranes, APdfMakerWritesTheRangesAndTheCustomsModeOnTheOpenForm)
{
    // This layout prints its own code, which the ordinary one does not, so finding ADU in the text
    // shows which of the two was used.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('ADU', 'Aduana', 'Albaran Aduana', 'Grafico', 'A4', ?)",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroAlbaran\r\nCamp=10;40;0;CodigoImpreso")});
    TfFACTLALB &f = Abrir();
    EXPECT_EQ(f.MemoAlbaranes->Text(), QString());
    // The values reach a form that is already open, so each write has to update its controls and
    // not just a global. The first element spells out the pair type that the others take.
    for (const auto &[nombre, valor] : {std::pair<const char *, QVariant>{"NumeroAlbaranDesde", 10},
                                        {"NumeroAlbaranHasta", 10},
                                        {"ClienteAlbaranDesde", 1},
                                        {"ClienteAlbaranHasta", 1},
                                        {"FechaAlbaranDesde", QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
                                        {"FechaAlbaranHasta", QDateTime(QDate(3000, 1, 1), QTime(0, 0))},
                                        {"ListadoAlbaranAduana", true}})
        f.WriteProperty(QString::fromLatin1(nombre), valor);
    // Writing the same number to both ends fills the print list, just as a preset does before the
    // form is created.
    EXPECT_EQ(f.MemoAlbaranes->Text(), QStringLiteral("10"));
    EXPECT_EQ(f.HastaFecha->Text(), QStringLiteral("01/01/3000"));
    f.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Paginas(), QStringLiteral("1"));
    EXPECT_TRUE(Texto().contains(QStringLiteral("ADU"))) << Texto().toStdString();
}

TEST_F(ListadoAlbaranes, WrongParametersPrintNothing)
{
    // One wrong setting, or two, to apply to a fresh form, and the full list of warnings expected
    // in order.
    struct Caso
    {
        std::function<void(TfFACTLALB &)> Preparar;
        QStringList Avisos;
    };
    // The text "10 OR 1=1" is not a number, so the check must stop it before it can become part of
    // a query.
    const Caso casos[] = {
        {[](TfFACTLALB &f) { f.EditFormatoImpreso->SetItemIndex(-1); },
         {QStringLiteral("¡Debe definir el Formato del Impreso!")}},
        {[](TfFACTLALB &f) { f.NumeroCopias->SetText(QStringLiteral("x")); },
         {QStringLiteral("¡El valor de Número Copias es incorrecto! Repita por favor.")}},
        {[](TfFACTLALB &f) { f.DesdeAlbaran->SetText(QStringLiteral("10 OR 1=1")); },
         {QStringLiteral("¡El valor de Desde Albaran es incorrecto! Repita por favor.")}},
        // Every check runs after a missing format.
        {[](TfFACTLALB &f) {
             // Two faults at once: no format, and a day that February does not have. Both messages
             // must come, in this order.
             f.EditFormatoImpreso->SetItemIndex(-1);
             f.HastaFecha->SetText(QStringLiteral("31/02/2024"));
         },
         {QStringLiteral("¡Debe definir el Formato del Impreso!"),
          QStringLiteral("¡La fecha de Hasta Fecha es incorrecta! Repita por favor.")}},
        // Both invoiced boxes unchecked: nothing is selected, as the print engine says.
        {[](TfFACTLALB &f) {
             f.ListarAlbaranesFacturados->SetChecked(false);
             f.ListarAlbaranesNoFacturados->SetChecked(false);
         },
         {QStringLiteral("¡No hay datos para procesar!")}},
    };
    for (const Caso &c : casos) {
        mensajes.Mostrados.clear();
        // A file left by an earlier print would make the last check fail, so it is removed first.
        QFile::remove(Pdf());
        // A new form for each case, so the wrong values of the previous one don't carry over.
        TfFACTLALB &f = Abrir();
        c.Preparar(f);
        f.pbListarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(), c.Avisos);
        EXPECT_FALSE(QFile::exists(Pdf())) << c.Avisos.join(u' ').toStdString();
    }
}

TEST_F(ListadoAlbaranes, TheValuedBoxesAndTheOfferedFormats)
{
    TfFACTLALB &f = Abrir();
    f.ListarAlbaranesValorados->SetChecked(false);
    // Switching off the valued box must both clear and disable the one that depends on it.
    // Switching it on again is checked just for making it available.
    EXPECT_FALSE(f.ListarAlbaranesValoradosDependiendoCliente->Checked());
    EXPECT_FALSE(f.ListarAlbaranesValoradosDependiendoCliente->isEnabled());
    f.ListarAlbaranesValorados->SetChecked(true);
    EXPECT_TRUE(f.ListarAlbaranesValoradosDependiendoCliente->isEnabled());

    // A type with formats offers only those; one without falls back on the notes' own.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento) VALUES ('MAIL', 'Por correo', 'Albaran "
            "E-Mail'), ('ESP', 'Especial', 'Especial')");
    struct Caso
    {
        const char *Tipo;
        const char *Formato;
        int Formatos;
        const char *Elegido;
    };
    // The table now holds ALB, MAIL and ESP. "Especial" has a format of its own and offers that
    // one; "Ninguno" and the empty type have none and offer ALB and MAIL, but not ESP. A preset
    // format is the one selected, and without it the choice is ALB.
    const Caso casos[] = {
        {"Especial", "", 1, "ESP"},
        {"Ninguno", "MAIL", 2, "MAIL"},
        {"", "", 2, "ALB"},
    };
    for (const Caso &c : casos) {
        TipoListadoAlbaran = QString::fromLatin1(c.Tipo);
        FormatoImpresoAlbaran = QString::fromLatin1(c.Formato);
        // The globals above are read at this point. This call also destroys the form behind f.
        TfFACTLALB &g = Abrir();
        EXPECT_EQ(g.EditFormatoImpreso->Items().size(), c.Formatos) << c.Tipo;
        EXPECT_EQ(g.FormatoElegido(), QString::fromLatin1(c.Elegido)) << c.Tipo;
    }
}

// A type without formats and no standard types to fall back on offers nothing, with no failed statement shown.
TEST_F(ListadoAlbaranes, NoTypeAndNoStandardTypesOfferNoFormats)
{
    mensajes.Mostrados.clear();
    // The second argument is the list of types to fall back on; empty here, it leaves nothing to
    // offer.
    for (const char *tipo : {"", "Ninguno"})
        EXPECT_TRUE(FormatosImpresoListado(QString::fromLatin1(tipo), {}).isEmpty()) << tipo;
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The same empty type with one standard type finds ALB, so the empty answers above come from
    // the missing fallback and not from an empty table.
    EXPECT_EQ(FormatosImpresoListado(QString(), {QStringLiteral("Albaran")}).size(), 1);
}

} // namespace

namespace {

// Pictures of both listing forms and of the first page of a note's PDF, as a user sees them (QVN_CAPTURAS).
TEST_F(ListadoAlbaranes, Captura)
{
    // Without the variable the test is skipped, so an ordinary run writes no pictures. It asserts
    // nothing about them: they are for a person to look at.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    TfFACTLALB &f = Abrir();
    f.show();
    f.grab().save(QDir(carpeta).filePath(QStringLiteral("listado-albaranes.png")));
    // The PDF has to be printed before pdftoppm can turn its first page into a picture.
    f.pbListarClick(nullptr);
    // -singlefile keeps the page number out of the name, so the result is
    // listado-albaranes-pdf.png.
    SalidaPrograma(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                    Pdf(), QDir(carpeta).filePath(QStringLiteral("listado-albaranes-pdf"))});
    // The invoice form has its own owner here, so it is destroyed when the test body ends, before
    // TearDown removes the print system.
    std::unique_ptr<TfFACTLFAC> facturas(TForm::Create<TfFACTLFAC>(nullptr));
    facturas->show();
    facturas->grab().save(QDir(carpeta).filePath(QStringLiteral("listado-facturas.png")));
}

} // namespace
