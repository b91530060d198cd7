// The article sheet: a header row per article of the range with the
// article's columns, each line of its technical data followed by a blank
// line; the master's print button lists the current article in a
// format of the sheet (none: the listing refuses), to a PDF read back; with
// direct printing the form prints and leaves no window.
#include "FormsAlmacenFixture.h"

#include <genew/listados/CajaFormatoImpreso.h>
#include <support/Programas.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/EstructuraTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/Almaarti.h>
#include <warehouse/Almalfar.h>
#include <warehouse/FichasArticulo.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the sheet at two levels: the filling of its two tables directly, and the whole way from the
// master's print button to the PDF. The article range, the direct-printing switch and the print
// system are global, so SetUp gives them known values and TearDown takes back the switch and the
// print system.
class FichasArticulo : public FormsAlmacenFixture
{
protected:
    void SetUp() override
    {
        FormsAlmacenFixture::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("SPECTECD"), QStringLiteral("IMPRESO")}));
        // The pointer goes to a member of this fixture, so it must be withdrawn before the fixture
        // is destroyed; TearDown does that.
        SetPrintSystem(&impresoras);
        // The apostrophe, doubled here for SQL, makes the filling fail if a code is pasted
        // unquoted into a query. P sorts after O'RING9 and falls out of the range.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('O''RING', 'Junta tórica'), "
                               "('O''RING2', 'Junta doble'), ('P', 'Fuera')"));
        Empresa(QStringLiteral("INSERT INTO SPECTECD (NombreTabla, ClaveTabla, Linea, CodigoEspecificacion, "
                               "Descripcion, Valor) VALUES ('ARTICULO', 'O''RING', 2, 'DIAM', 'Diámetro', '12'), "
                               "('ARTICULO', 'O''RING', 1, 'MAT', 'Material', 'Nitrilo'), "
                               "('CLIENTE', 'O''RING', 1, 'X', 'Otra tabla', '')"));
        ArticuloFichaDesde.clear();
        ArticuloFichaHasta.clear();
        ImpresionDirectaListado = false;
    }
    // This runs after a failed assertion too, when the direct-printing switch could still be on
    // for the next test.
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        ImpresionDirectaListado = false;
        FormsAlmacenFixture::TearDown();
    }
    QString Pdf() const { return folder.File(QStringLiteral("fichas.pdf")); }
    TRecordingPrintSystem impresoras;
};

} // namespace

TEST_F(FichasArticulo, EachArticleWithItsSpecificationsAndABlankLineAfterEach)
{
    TQVNTable cabecera(nullptr), lineas(nullptr);
    // Both work tables must exist before they are filled. The header's structure is derived from
    // the installation's configuration text, which is how it comes to have the columns of ARTICULO
    // checked below.
    ASSERT_TRUE(CreacionTablaOK(cabecera, EstructuraCabeceraFichaArticulo(GetArchivoCfgInstalacion().Texto),
                                SesionAplicacion.CodigoUsuario));
    ASSERT_TRUE(CreacionTablaOK(lineas, EstructuraLineasFichaArticulo(), SesionAplicacion.CodigoUsuario));
    // Every column of ARTICULO is the sheet's.
    EXPECT_TRUE(cabecera.FindField(QStringLiteral("PrecioStandard")));
    EXPECT_TRUE(cabecera.FindField(QStringLiteral("CodigoEAN")));
    // The answer counts articles, not lines. Codes compare as text, so O'RING2 lies between the
    // two limits.
    EXPECT_EQ(RellenarFichasArticulo(cabecera, lineas, QStringLiteral("O'RING"), QStringLiteral("O'RING9"), {}), 2);
    QStringList articulos;
    for (cabecera.First(); !cabecera.Eof(); cabecera.Next())
        articulos << cabecera.FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                         cabecera.FieldByName(QStringLiteral("Descripcion"))->AsString();
    EXPECT_EQ(articulos, (QStringList{QStringLiteral("O'RING|Junta tórica"), QStringLiteral("O'RING2|Junta doble")}));
    QStringList filas;
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        filas << lineas.FieldByName(QStringLiteral("CodigoArticulo"))->AsString() + u'|' +
                     lineas.FieldByName(QStringLiteral("Linea"))->AsString() + u'|' +
                     lineas.FieldByName(QStringLiteral("Descripcion"))->AsString() + u'|' +
                     lineas.FieldByName(QStringLiteral("Valor"))->AsString();
    // Two stored lines make four, numbered anew: Diámetro moves from its stored 2 to 3, behind the
    // first blank line. O'RING2 has no technical data and adds nothing, not even a blank line.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("O'RING|1|Material|Nitrilo"), QStringLiteral("O'RING|2||"),
                                  QStringLiteral("O'RING|3|Diámetro|12"), QStringLiteral("O'RING|4||")}));
    // Filled again, nothing of the last run stays; a cancel stops before the next article.
    int preguntas = 0;
    // The question comes before each article: the first answer is false and O'RING is written, the
    // second is true and O'RING2 is not. Rows left from the first run would make 3 headers and 8
    // lines instead of 1 and 4.
    EXPECT_EQ(RellenarFichasArticulo(cabecera, lineas, QStringLiteral("O'RING"), QStringLiteral("O'RING9"),
                                     [&] { return ++preguntas > 1; }),
              1);
    EXPECT_EQ(cabecera.RecordCount(), 1);
    EXPECT_EQ(lineas.RecordCount(), 4);
}

TEST_F(FichasArticulo, TheMastersPrintButtonListsItsArticle)
{
    // The PDF is read back with this program, so without it the test stops here.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    auto *maestro = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(maestro && maestro->Table1->FindKey({QStringLiteral("O'RING")}));
    // Gives null when no listing opened. The form is found by name once the pending messages have
    // run, so an earlier one has to be closed before the next click.
    const auto imprimir = [&] {
        maestro->pbImprimir->Click();
        Application().ProcessMessages();
        return dynamic_cast<TfALMALFAR *>(Screen().FindForm(QStringLiteral("fALMALFAR")));
    };
    TfALMALFAR *listado = imprimir();
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->EditDesdeArticulo->Text(), QStringLiteral("O'RING"));
    EXPECT_EQ(listado->EditHastaArticulo->Text(), QStringLiteral("O'RING"));
    // Sends the output to the file instead of a printer. With the preview off as well, the listing
    // has ended when the click handler returns, as the check of Listando shows in the second
    // round.
    listado->SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
    listado->VisualizacionPrevia->SetChecked(false);
    listado->pbListarClick(nullptr);
    // No format is stored yet, so the listing stops with a message and leaves no file.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
    EXPECT_FALSE(QFile::exists(Pdf()));
    CerrarForm(listado);

    // Two formats are stored, but the form offers the one for its own document type, as the count
    // below shows. The instructions are bound as a parameter, so their line breaks arrive as real
    // characters.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('FA', 'Ficha', 'Ficha Articulo', 'Grafico', 'A4', ?), ('MV', 'Movimiento', 'Movimiento Almacen', "
            "'Grafico', 'A4', '')",
            {QStringLiteral("[SISTEMA]\r\nInicioLineas=100\r\nAlturaLinea=5\r\nFinLineas=250\r\n[CABECERA]\r\n"
                            "Camp=10;10;0;Codigo\r\nCamp=10;20;80;Descripcion\r\n[LINEAS]\r\n"
                            "Camp=10;0;0;Descripcion\r\nCamp=100;0;0;Valor")});
    mensajes.Mostrados.clear();
    listado = imprimir();
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->EditFormatoImpreso->count(), 1);
    listado->SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
    listado->VisualizacionPrevia->SetChecked(false);
    listado->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_FALSE(listado->Listando());
    // The dash makes pdftotext write to its standard output.
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")});
    for (const char *esperado : {"O'RING", "Junta tórica", "Material", "Nitrilo", "Diámetro"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << " in:\n" << texto.toStdString();
    // O'RING2 shares the prefix, so its absence shows that the listing kept to the current
    // article.
    EXPECT_FALSE(texto.contains(QStringLiteral("Junta doble"))) << texto.toStdString();
    CerrarForm(listado);

    // Printed directly, the form lists at once and goes.
    Application().ProcessMessages();
    mensajes.Mostrados.clear();
    // The run itself switches this off again, as checked below.
    ImpresionDirectaListado = true;
    TForm *directo = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fALMALFAR")), directo, QStringLiteral("fALMALFAR"),
                   QStringLiteral("Create"));
    Application().ProcessMessages();
    // After the call directo is left alone, because the form it may have pointed to is gone by
    // now.
    EXPECT_FALSE(Screen().FindForm(QStringLiteral("fALMALFAR")));
    EXPECT_FALSE(ImpresionDirectaListado);
    EXPECT_EQ(mensajes.Textos(), QStringList());
}
