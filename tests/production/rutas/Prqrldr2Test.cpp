// The route sheet report printed and read back: the columns of each section
// of the format with their values, the parts left out, the footer's names
// cut to 10, a column whose field its table lacks, an empty selection, its
// print tables dropped with the form, the progress naming each route, the
// listing's ranges under the first page's header, and the auxiliary routes
// listing printing a report format through it with the parts ticked in
// "Detallar".
#include "RutasFixture.h"

#include <support/Programas.h>
#include <support/TempFolder.h>

#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/report/PrintSystem.h>
#include <production/rutas/Prodldra.h>
#include <production/rutas/Prqrldr2.h>

#include <memory>

using namespace qvn;
using namespace qvn::test;

namespace {

// Lays down one document, 1520/2, with its route, operations, component, margin and customer, and
// a report format HR that prints them. A test adjusts HojaRutaParametros or the listing's form,
// prints to a PDF and looks for words in its text.
class Prqrldr2Test : public RutasFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the wrapper stops
        // this one too, before it fills tables on a broken start.
        ASSERT_NO_FATAL_FAILURE(RutasFixture::SetUp());
        ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("COMPOAUX"),
                                QStringLiteral("MARGNAUX"), QStringLiteral("LOFERTA"), QStringLiteral("CLIENTE"),
                                QStringLiteral("MARGEN"), QStringLiteral("IMPRESO")}));
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion) VALUES ('1520/2', "
                "'A', 'RA', 'Ruta de oferta')");
        // One operation of each kind and a third with no kind at all, to see in which section of
        // the sheet each of them lands.
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                "CodigoProceso, Descripcion, Precio) VALUES ('1520/2', 'A', 'RA', 10, 'Interna', 'P1', 'Tornear', "
                "30), ('1520/2', 'A', 'RA', 20, 'Externa', '12', 'Templar', 4), ('1520/2', 'A', 'RA', 30, '', '12', "
                "'Sin tipo', 1)");
        Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, "
                "CodigoComponente, Cantidad, Importe) VALUES ('1520/2', 'A', 'RA', 10, 'C1', 2, 5)");
        Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Resultado) VALUES ('1520/2', 1, "
                "'Materiales', 1)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (3, 'Talleres Generales')");
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad, CodigoCliente) VALUES (1520, 2, 10, 3)");
        // The components' section has its title and no column.
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('HR', 'Hoja de ruta', 'Hoja Ruta Auxiliar', 'Grafico', 'A4', ?)",
                {QStringLiteral("Copias=1\r\n[CABECERA]\r\nCamp=0;0;0;NumeroDocumento\r\nCamp=0;0;0;"
                                "DescripcionArticulo\r\n[LINEAS]\r\nCamp=0;0;0;NumeroOperacion\r\nCamp=0;0;0;"
                                "Descripcion\r\n[LINEAS2]\r\nCamp=0;0;0;Descripcion\r\nCamp=0;0;0;"
                                "DescripcionProceso\r\n[LINEAS3]\r\nTitulo=Materiales\r\n[LINEAS4]\r\nCamp=0;0;0;"
                                "Descripcion\r\n[PIE]\r\nCamp=0;0;0;NombreCliente\r\nCamp=0;0;0;Falta")});
        // The parameters are global and outlive a test, so they are reset before being filled.
        // With the lower ends empty and the upper ones thirty letters z, every article and route
        // of these tests falls within the range, and only the document selects.
        HojaRutaParametros = {};
        HojaRutaParametros.DocumentoDesde = HojaRutaParametros.DocumentoHasta = QStringLiteral("1520/2");
        HojaRutaParametros.ArticuloHasta = HojaRutaParametros.RutaHasta = QString(30, u'z');
        HojaRutaParametros.FormatoImpreso = QStringLiteral("HR");
    }
    // The report of the parameters to a PDF file, read back; empty when nothing printed.
    QString Imprimir()
    {
        // Each call creates the report anew, so it works with the parameters as they stand at that
        // moment; the form goes when the function returns.
        const std::unique_ptr<TfPRQRLDR2> informe(TForm::Create<TfPRQRLDR2>(nullptr));
        QString error;
        const QString pdf = carpeta.File(QStringLiteral("hoja.pdf"));
        // The same file name serves every call. Without removing it, a run that wrote nothing
        // could be read as the sheet of the run before.
        QFile::remove(pdf);
        if (!informe->QuickReport->GenerateToPDF(pdf, error))
            return {};
        // "-layout" keeps the words placed as on the page, and the final "-" sends the text to the
        // standard output, from where it is read.
        return SalidaPrograma(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
    TempFolder carpeta;
};

TEST_F(Prqrldr2Test, TheFormatsColumnsWithTheirValues)
{
    const QString texto = Imprimir();
    // Titles and values are looked for together. "Talleres G" is the first 10 characters of
    // "Talleres Generales", counting the space, and "Tratamientos" comes with the external
    // operation, whose process is supplier 12.
    for (const char *esperado :
         {"Listado de Hojas de Rutas Auxiliares de Documentos", "N.Documento", "D.Articulo", "1520/2", "Conjunto A",
          "N.Operacion", "10", "Tornear", "Templar", "Tratamientos", "Materiales", "N.Cliente", "Talleres G"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The name cut to 10 in the footer; an operation of neither kind in neither section.
    EXPECT_FALSE(texto.contains(QStringLiteral("Talleres Generales")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Sin tipo")));
    // The column naming no field of its table prints empty, with the warning.
    EXPECT_TRUE(mensajes.Lineas().contains(QStringLiteral("A:¡El campo Falta no está disponible en el listado!")))
        << mensajes.Lineas().join(u'|').toStdString();
}

// With the internal operations, the margins and the final totals left out, the external operation
// must still print, which shows the sheet itself was made.
TEST_F(Prqrldr2Test, PartsLeftOutPrintNeitherTitlesNorRows)
{
    HojaRutaParametros.OperacionesInternas = false;
    HojaRutaParametros.Margenes = false;
    HojaRutaParametros.TotalesFinales = false;
    const QString texto = Imprimir();
    EXPECT_TRUE(texto.contains(QStringLiteral("Templar")));
    // "Materiales" is the margin's description and also the title given to the components'
    // section. Its absence shows that a section without columns does not print its title either.
    for (const char *ausente : {"N.Operacion", "Tornear", "Materiales", "N.Cliente", "Talleres"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente;
}

// The names of the print tables are taken while the form lives and looked up after the block has
// destroyed it, since the form's own pointers are no longer valid by then.
TEST_F(Prqrldr2Test, NothingToListAndTheTablesDropped)
{
    HojaRutaParametros.DocumentoDesde = HojaRutaParametros.DocumentoHasta = QStringLiteral("9999/1");
    QStringList tablas;
    {
        const std::unique_ptr<TfPRQRLDR2> informe(TForm::Create<TfPRQRLDR2>(nullptr));
        for (TQVNTable *t : {informe->TemporalRutaAux, informe->TemporalOperaciones, informe->TemporalComponentes,
                             informe->TemporalMargenes, informe->TemporalPieRutaAux})
            tablas << t->TableName();
        QString error;
        // An empty selection makes the generation answer false. The only message expected is of
        // kind I, not a warning of kind A.
        EXPECT_FALSE(informe->QuickReport->GenerateToPDF(carpeta.File(QStringLiteral("nada.pdf")), error));
    }
    EXPECT_EQ(mensajes.Lineas(), QStringList{QStringLiteral("I:No existen datos para listar")});
    ASSERT_EQ(tablas.size(), 5);
    for (const QString &tabla : tablas) {
        // An empty name would match no table and count 0, passing without having checked anything,
        // so it is ruled out first.
        ASSERT_FALSE(tabla.isEmpty());
        EXPECT_EQ(EscalarGeneral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?", {tabla}).toInt(), 0)
            << tabla.toStdString();
    }
}

TEST_F(Prqrldr2Test, TheProgressWindowNamesEachRouteAsItLoads)
{
    // A second route, so that the progress has to change its text between one and the next. The
    // range is widened to take in both documents.
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('1520/3', 'B', 'RB')");
    HojaRutaParametros.DocumentoDesde = QStringLiteral("1520/0");
    HojaRutaParametros.DocumentoHasta = QStringLiteral("1520/9999");
    QStringList progreso;
    // Records each call as function, title and message joined by "|"; the fourth argument is left
    // aside.
    TModuloDatos::Ganchos().MensajeProgreso = [&](const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                                                  const QString &) {
        progreso << Funcion + u'|' + Titulo + u'|' + Mensaje;
    };
    const QString texto = Imprimir();
    // The hook holds references to variables of this test, so it is removed as soon as the
    // printing is over.
    TModuloDatos::Ganchos().MensajeProgreso = nullptr;
    EXPECT_TRUE(texto.contains(QStringLiteral("1520/3")));
    const QString titulo = QStringLiteral("Procesamiento de Hojas de Ruta Aux.");
    // "ON" opens the window and "OFF" closes it, the latter with an empty message. The calls in
    // between have no function and name the route as document, article and route code, such as
    // 1520/2-A-RA.
    EXPECT_EQ(progreso, (QStringList{QStringLiteral("ON|") + titulo + QStringLiteral("|Procesando..."),
                                     u'|' + titulo + QStringLiteral("|Procesando H. Ruta N. 1520/2-A-RA"),
                                     u'|' + titulo + QStringLiteral("|Procesando H. Ruta N. 1520/3-B-RB"),
                                     QStringLiteral("OFF|") + titulo + u'|'}));
}

// The same report is generated twice from one form, because the ranges must be placed under the
// header again and not added to those of the first run.
TEST_F(Prqrldr2Test, TheListingsRangesHeadTheFirstPageAboveTheColumnTitles)
{
    // The ranges are printed only when this general parameter says so; it is set through the
    // module's own table, which the program reads.
    Modulo().ParamGenerales->Edit();
    Modulo().ParamGenerales->FieldByName(QStringLiteral("ListarRestricciones"))->SetAsString(QStringLiteral("SI"));
    Modulo().ParamGenerales->Post();
    const std::unique_ptr<TfPRODLDRA> listado(TForm::Create<TfPRODLDRA>(nullptr));
    listado->DesdeDocumento->SetText(QStringLiteral("1520/2"));
    listado->HastaDocumento->SetText(QStringLiteral("1520/2"));
    listado->DetalleMargenes->SetChecked(false);
    // Without a form of ranges there is nothing to list.
    EXPECT_FALSE(Imprimir().contains(QStringLiteral("RESTRICCIONES")));
    const std::unique_ptr<TfPRQRLDR2> informe(TForm::Create<TfPRQRLDR2>(nullptr));
    // The report keeps a plain pointer to the listing's form. The listing is declared first and so
    // destroyed last, which keeps the pointer valid for the report's whole life.
    informe->FormularioRangos = listado.get();
    // Where the restrictions start, where the header's titles stand and the text between them, run after run
    // (a preview, then its print).
    struct TCabecera
    {
        qsizetype Restricciones, Titulos;
        QString Texto;
    };
    const auto cabecera = [&] {
        QString error;
        const QString pdf = carpeta.File(QStringLiteral("restricciones.pdf"));
        QFile::remove(pdf);
        EXPECT_TRUE(informe->QuickReport->GenerateToPDF(pdf, error)) << error.toStdString();
        const QStringList texto =
            SalidaPrograma(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(u'\n');
        // Gives the number of the first line holding the text, or the number of lines when none
        // does. If both texts were missing the two positions would be equal and the comparison
        // below would fail.
        const auto linea = [&texto](const QString &Parte) {
            return std::find_if(texto.begin(), texto.end(), [&](const QString &l) { return l.contains(Parte); }) -
                   texto.begin();
        };
        TCabecera c{
            linea(QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ")), linea(QStringLiteral("N.Documento")), {}};
        // The lines between the two positions are joined and their runs of spaces reduced to one,
        // so a phrase is found even if the page broke it across lines.
        c.Texto = texto.mid(c.Restricciones, c.Titulos - c.Restricciones).join(u' ').simplified();
        return c;
    };
    const TCabecera primera = cabecera();
    EXPECT_LT(primera.Restricciones, primera.Titulos);
    for (const char *esperado : {"Desde Documento: 1520/2, Hasta Documento: 1520/2", "Operaciones Internas"})
        EXPECT_TRUE(primera.Texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                         << primera.Texto.toStdString();
    // Neither an unticked option nor the standard formats' ones, out of view.
    for (const char *ausente : {"Márgenes", "Listado Valorado"})
        EXPECT_FALSE(primera.Texto.contains(QString::fromUtf8(ausente))) << ausente;
    // A second run that added the ranges again, or lost them, would move the titles or the start
    // of the restrictions.
    const TCabecera segunda = cabecera();
    EXPECT_EQ(segunda.Restricciones, primera.Restricciones);
    EXPECT_EQ(segunda.Titulos, primera.Titulos);
}

// Choosing a format swaps one panel of options for the other, and everything below moves with it.
// The height is tried in both directions.
TEST_F(Prqrldr2Test, TheListingsHeightFollowsTheOptionsOfTheFormatChosen)
{
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('ST', "
            "'Hoja estándar', 'Hoja Ruta Auxiliar', 'Grafico', 'A4', ?)",
            {QStringLiteral("Copias=1\r\n[CABECERA]\r\nCamp=0;0;0;NumeroDocumento\r\n[LINEAS]\r\n")});
    const std::unique_ptr<TfPRODLDRA> listado(TForm::Create<TfPRODLDRA>(nullptr));
    // Each choice: the options shown, "Visualización Previa" right under them, the buttons and status bar under that.
    const auto comprobar = [&](const char *Formato, TPanel *Visible, TPanel *Oculto) {
        EXPECT_TRUE(listado->EditFormatoImpreso->Elegir(QString::fromLatin1(Formato))) << Formato;
        // isHidden is asked, not isVisible, because the form is never shown here and its children
        // would all count as not visible.
        EXPECT_FALSE(Visible->isHidden()) << Formato;
        EXPECT_TRUE(Oculto->isHidden()) << Formato;
        EXPECT_FALSE(Oculto->isEnabled()) << Formato;
        EXPECT_EQ(listado->VisualizacionPrevia->Top(), Visible->Top() + Visible->Height() + 4) << Formato;
        // The height is summed from the top: the end of the preview box, a margin of 8, the panel
        // holding the buttons and the status bar.
        EXPECT_EQ(listado->ClientHeight(),
                  listado->VisualizacionPrevia->Top() + listado->VisualizacionPrevia->Height() + 8 +
                      listado->pbListar->parentWidget()->height() + listado->StatusBar1->height())
            << Formato;
        return listado->ClientHeight();
    };
    const int estandar = comprobar("ST", listado->PanelListado1, listado->PanelListado2);
    const int informe = comprobar("HR", listado->PanelListado2, listado->PanelListado1);
    // The two heights may differ only by the difference between the panels. Going back to ST must
    // then give the first height exactly, so nothing builds up from one choice to the next.
    EXPECT_EQ(informe - estandar, listado->PanelListado2->Height() - listado->PanelListado1->Height());
    EXPECT_EQ(comprobar("ST", listado->PanelListado1, listado->PanelListado2), estandar);
}

// Goes the whole way from the button of the listing to the printer, with the print system replaced
// by one that keeps the jobs.
TEST_F(Prqrldr2Test, TheListingPrintsAReportFormatThroughIt)
{
    TRecordingPrintSystem impresora;
    impresora.PrinterList = {{QStringLiteral("Oficina"), true}};
    SetPrintSystem(&impresora);
    // Takes the place of the printer dialog and accepts at once, so the printing does not wait for
    // an answer.
    DialogoImpresoraQR = [](TQRPrinterSettings &, TPrinterOrientation *) { return true; };
    const std::unique_ptr<TfPRODLDRA> listado(TForm::Create<TfPRODLDRA>(nullptr));
    // A report format offers "Detallar:" in place of the standard options.
    EXPECT_FALSE(listado->PanelListado2->isHidden());
    EXPECT_TRUE(listado->PanelListado1->isHidden());
    listado->DesdeDocumento->SetText(QStringLiteral("1520/0"));
    listado->HastaDocumento->SetText(QStringLiteral("1520/9999"));
    listado->DetalleOperacionesExternas->SetChecked(false);
    // Without the preview the report goes straight to the printer, where the recorded job can be
    // read.
    listado->VisualizacionPrevia->SetChecked(false);
    listado->pbListar->Click();
    // Both replacements are undone before the first assertion that can leave the test. The print
    // system is a local variable, and later tests must not be left with a pointer to it.
    DialogoImpresoraQR = nullptr;
    SetPrintSystem(nullptr);
    ASSERT_EQ(impresora.Jobs.size(), 1) << mensajes.Lineas().join(u'|').toStdString();
    // The job's data is written out as a PDF and read back. Unticking the external operations must
    // keep "Templar" off the sheet while the internal "Tornear" stays.
    const QString texto =
        SalidaPrograma(QStringLiteral("pdftotext"),
                       {carpeta.Write(QStringLiteral("listado.pdf"), impresora.Jobs[0].Data), QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("Tornear")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Templar")));
}

} // namespace
