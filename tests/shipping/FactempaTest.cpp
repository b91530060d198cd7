// The packing-list form on the program's main window, opened by name on a
// delivery note as the note's form opens it, driven with the standard keys
// and the scripted answers: generation, continuous entry and insertion
// between rows, the key's columns, the row defaults of a post made from a
// button, the range deletion with its prompts, and the recalculation switch.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <edi/ListadoEtiquetasOdette.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/Spin.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/RegistroVentas.h>
#include <shipping/Factempa.h>
#include <shipping/RegistroEnvios.h>
#include <warehouse/RegistroAlmacen.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture for the packing-list form. SetUp stores two notes, Abrir opens the form on one of them,
// and the helpers then send keys and read back either the form's dataset or the stored rows. The
// expected figures all come from SetUp's data: note 1 has one line of 10 units of an article
// packed 4 to a package, note 2 has no lines.
class FactempaTest : public NegocioFixture
{
protected:
    // Abrir looks the form's class up by its registered name, so the shipping forms have to be
    // registered before it runs.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsEnvios();
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp leaves that function alone; the wrapper makes this one
        // stop too, before it touches the tables.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("ARTICULO"),
                                QStringLiteral("ENVASE"), QStringLiteral("LPACKING"), QStringLiteral("PARAFACT")}));
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (1, 1), (2, 1)");
        // The net mass and the quantity per package drive the expected results: 10 units at 4 a
        // package make 4, 4 and 2.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta, CantidadPorEnvase, CodigoEnvase) VALUES "
                "('A-001', 'Tornillo', 1.5, 4, 'CAJA')");
        // The package adds 0.2 to the gross weight and gives its rows 2 labels.
        Empresa("INSERT INTO ENVASE (Codigo, Descripcion, Peso, NumeroEtiquetas, Medidas) VALUES ('CAJA', 'Caja', "
                "0.2, 2, '400x300x200')");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad) VALUES (1, 1, "
                "'A-001', 'Tornillo', 10)");
    }
    // This overload hides the base class's, so a sentence with parameters has to name
    // ModuloFixture::Empresa in full.
    void Empresa(const char *Sentencia) { ModuloFixture::Empresa(QString::fromUtf8(Sentencia)); }
    // The note's number travels in a global that the form takes on opening and leaves at 0, as
    // checked below; it must therefore be set before each call.
    void Abrir(int Albaran)
    {
        NumeroAlbaranListaEmpaque = Albaran;
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTEMPA")), abierto, QStringLiteral("fFACTEMPA"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfFACTEMPA *>(abierto);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(NumeroAlbaranListaEmpaque, 0);
        // Messages shown while opening are dropped, so each test compares its own alone.
        mensajes.Mostrados.clear();
    }
    // Stored rows 1..N of note 1, one package each, line 1.
    void Filas(int N)
    {
        // The row number serves as the package number too. The quantity stays at 1, so a row that
        // was moved can be told from one a test enters with another quantity.
        for (int linea = 1; linea <= N; ++linea)
            ModuloFixture::Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, "
                                                  "NumeroEnvaseContenedor, NumeroEnvase, Cantidad, CodigoEnvase) "
                                                  "VALUES (1, ?, 1, 0, ?, 1, 'CAJA')"),
                                   {linea, linea});
    }
    // Calls the form's key handler directly, so the result doesn't depend on which control has the
    // focus.
    void Tecla(Word Key, TShiftState Shift = {}) { form->OnKeyDown()(form, Key, Shift); }
    // Reads or writes the current row, so the value depends on where the table's cursor stands.
    TField *F(const char *Campo) { return form->Table1->FieldByName(QString::fromLatin1(Campo)); }
    // Read from the database and not from the form's dataset: a row still being entered doesn't
    // appear here.
    QStringList Filas()
    {
        QStringList filas;
        for (const QString &fila :
             Columnas("SELECT Linea, Cantidad FROM LPACKING WHERE NumeroAlbaran = 1 ORDER BY Linea"))
            filas << fila;
        return filas;
    }
    // Each row's columns joined by "|", numbers as they read.
    QStringList Columnas(const char *Sentencia)
    {
        QStringList filas;
        auto consulta = database->Conexion()->Prepare(QString::fromUtf8(Sentencia));
        consulta->Execute();
        while (consulta->Next()) {
            QStringList valores;
            // Going through a double makes the text independent of the column's type: a stored 4.0
            // reads "4", and 4.5 stays "4.5".
            for (int c = 0; c < consulta->ColumnCount(); ++c)
                valores << QString::number(consulta->Value(c).toDouble());
            filas << valores.join(u'|');
        }
        return filas;
    }
    // With no such note, value(0) gives an empty string, which fails the comparison instead of the
    // access.
    QString Bultos() { return Columnas("SELECT NumeroBultos FROM ALBARAN WHERE NumeroAlbaran = 1").value(0); }
    QString Avisos() { return mensajes.Textos(QStringLiteral("A")).join(u'|'); }

    // Null until Abrir sets it; the fixture doesn't delete it.
    TfFACTEMPA *form = nullptr;
};

TEST_F(FactempaTest, OpensOnTheNoteAndRefusesOneThatDoesNotExist)
{
    Filas(2);
    Abrir(1);
    EXPECT_EQ(form->Caption(), u"Introducción de Lista de Empaque");
    EXPECT_EQ(form->EditRango->Value(), 1);
    EXPECT_EQ(form->Table1->RecordCount(), 2);
    // The row stores just the note's line number; the text shown comes from that line's article.
    EXPECT_EQ(F("Contenido")->AsString(), u"A-001 - Tornillo");
    form->EditRango->SetValue(77);
    EXPECT_EQ(Avisos(), u"¡ No existe el albarán.");
    EXPECT_EQ(form->Table1->RecordCount(), 2); // still note 1's list
    // Note 2 exists but has no rows, so an empty table proves that the change was accepted, unlike
    // the refusal above.
    form->EditRango->SetValue(2);
    EXPECT_TRUE(form->Table1->IsEmpty());
}

TEST_F(FactempaTest, GeneratesOnlyAnEmptyListOfANoteWithLines)
{
    Abrir(2);
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(Avisos(), u"¡ No existen lineas de albarán !");
    form->EditRango->SetValue(1);
    // Answers are queued before the click, because the question is asked and answered within the
    // call.
    mensajes.Respuestas = {QStringLiteral("NO")}; // not grouped
    form->pbAplicarClick(nullptr);
    // One row per package: 10 units give two full ones of 4 and a last one with the remaining 2.
    EXPECT_EQ(Filas(), (QStringList{"1|4", "2|4", "3|2"}));
    EXPECT_EQ(form->Table1->RecordCount(), 3);
    // A second press finds rows and does nothing.
    mensajes.Mostrados.clear();
    form->pbAplicarClick(nullptr);
    // Not even the grouping question appears, so the check for existing rows comes before it.
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_EQ(Filas().size(), 3);
}

TEST_F(FactempaTest, NewRowsFollowTheLastAndInsertFreesTheCurrentNumber)
{
    Filas(5);
    Abrir(1);
    Tecla(vk::VK_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    F("LineaAlbaran")->SetAsInteger(1);
    F("Cantidad")->SetAsFloat(7);
    form->DBGrid1->SetSelectedIndex(2);
    form->pbConformeClick(nullptr);
    // The sixth row is at index 5. If it wasn't stored, value gives an empty string and the form's
    // messages explain the failure.
    EXPECT_EQ(Filas().value(5), u"6|7") << Avisos().toStdString();
    // Continuous entry: the next row waits; leaving it empty stores nothing.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    // The waiting row is dropped so that the search below starts from a table that is browsing.
    form->Table1->Cancel();

    ASSERT_TRUE(form->Table1->FindKey({1, 3}));
    Tecla(vk::VK_INSERT);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    F("LineaAlbaran")->SetAsInteger(1);
    F("Cantidad")->SetAsFloat(9);
    form->DBGrid1->SetSelectedIndex(2);
    form->pbConformeClick(nullptr);
    // The new row takes number 3 and the old 3 to 6 move up by one: the row entered above as 6
    // with quantity 7 is now "7|7".
    EXPECT_EQ(Filas(), (QStringList{"1|1", "2|1", "3|9", "4|1", "5|1", "6|1", "7|7"})) << Avisos().toStdString();
    EXPECT_FALSE(form->EsInsercionLinea);
}

TEST_F(FactempaTest, TheKeyColumnsAreNotEdited)
{
    Filas(1);
    Abrir(1);
    for (int columna : {0, 1}) {
        // Cleared on each pass; otherwise the second column would find two messages joined.
        mensajes.Mostrados.clear();
        form->DBGrid1->SetSelectedIndex(columna);
        EXPECT_THROW(form->Table1->Edit(), EAbort);
        EXPECT_EQ(Avisos(), u"¡ No se puede modificar la clave del registro !");
    }
    // The same row can be edited from the quantity's column, so the refusal depends on the
    // selected column and not on the row.
    form->DBGrid1->SetSelectedIndex(2);
    form->Table1->Edit();
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    form->Table1->Cancel();
}

TEST_F(FactempaTest, APostFromAButtonRunsTheSelectedColumnsDefaults)
{
    Abrir(1);
    Tecla(vk::VK_F5);
    F("LineaAlbaran")->SetAsInteger(1);
    F("CodigoEnvase")->SetAsString(QStringLiteral("CAJA"));
    F("Cantidad")->SetAsFloat(3);
    form->DBGrid1->SetSelectedIndex(2); // the quantity's column, the focus on the button
    form->pbConforme->SetFocus();
    form->pbConformeClick(nullptr);
    // 3 units at 1.5 weigh 4.5 net, and the package's 0.2 makes 4.7 gross. The table started
    // empty, so the query needs no condition.
    EXPECT_EQ(Columnas("SELECT PesoNeto, PesoBrutoConEnvase, CantidadEtiqEnvase FROM LPACKING"),
              QStringList{"4.5|4.7|2"})
        << Avisos().toStdString();
}

TEST_F(FactempaTest, DeletingRecalculatesTheNote)
{
    Filas(3);
    // Row 4 has no delivery-note line, to show later that the default range reaches it as well.
    ModuloFixture::Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, NumeroEnvaseContenedor, "
                                          "NumeroEnvase, Cantidad) VALUES (1, 4, 0, 4, 1)"));
    Abrir(1);
    // The switch down recalculates at once and after a row's deletion.
    form->pbTotales->click(); // as the mouse toggles it
    ASSERT_TRUE(form->pbTotales->Down());
    EXPECT_EQ(Bultos(), u"4");
    form->Table1->First();
    mensajes.Respuestas = {QStringLiteral("SI")};
    Word tecla = vk::VK_DELETE;
    form->DBGrid1KeyDown(form->DBGrid1, tecla, TShiftState(ssCtrl));
    // The cursor was on the first row, so one package goes and the stored count follows from 4 to
    // 3.
    EXPECT_EQ(Bultos(), u"3");

    // A typed range that is no number deletes nothing.
    form->pbTotales->click(); // as the mouse toggles it
    // Put into the sentence as typed, this text would make the condition true for every row; the
    // three rows that stay show that it isn't.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("3 OR 1=1"), QStringLiteral("9999")};
    Tecla(vk::VK_F6);
    EXPECT_EQ(Filas().size(), 3);
    // The defaults delete every row, the lineless one too, and recalculate whatever the switch.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    Tecla(vk::VK_F6);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{"¿ Está seguro de querer eliminar registros ?"});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              (QStringList{"Introduzca Desde Linea Albarán:", "Introduzca Hasta Linea Albarán:"}));
    EXPECT_TRUE(Filas().isEmpty());
    EXPECT_TRUE(form->Table1->IsEmpty());
    // The second click had left the switch up, so this 0 comes from the range deletion itself.
    EXPECT_EQ(Bultos(), u"0");
}

TEST_F(FactempaTest, AnOdetteCustomersLabelsAreNumberedThenListedByName)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("PARAODET"), QStringLiteral("ODETTE")}));
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, TipoEtiquetaEnvase) VALUES (1, 'Cliente', 'Odette')");
    // The counter holds the next number to give: with 7 here and 2 labels in the row below, the
    // labels are 7 and 8.
    Empresa("INSERT INTO PARAODET (IdRegistro, ContadorEtiquetas) VALUES (1, 7)");
    ModuloFixture::Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, "
                                          "NumeroEnvaseContenedor, NumeroEnvase, Cantidad, CantidadEtiqEnvase) "
                                          "VALUES (1, 1, 1, 0, 1, 4, 2)"));
    Abrir(1);
    mensajes.Respuestas = {QStringLiteral("0"), QStringLiteral("9999")};
    form->pbImprimir4_EtiquetasEnvase->click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              (QStringList{"Introduzca Desde Linea Albarán:", "Introduzca Hasta Linea Albarán:"}));
    EXPECT_EQ(Columnas("SELECT CodigoEtiqueta FROM ODETTE ORDER BY CodigoEtiqueta"), (QStringList{"7", "8"}));
    // The range is left in globals, padded to eight digits, while the table keeps the plain
    // numbers.
    EXPECT_EQ(EtiquetaOdetteDesde + u'-' + EtiquetaOdetteHasta, u"00000007-00000008");
    EXPECT_EQ(FechaEnvioEtiquetasOdette, u"Fecha Etiqueta");
    // The listing is the EDI module's, opened by name.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{"¡El programa fODETLETI no está disponible en esta versión!"});
}

TEST_F(FactempaTest, Captura)
{
    // Without the variable the test is skipped; with it, it writes images and compares nothing.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Filas(3);
    Abrir(1);
    form->grab().save(QDir(carpeta).filePath(QStringLiteral("lista-empaque.png")));
    // The grid scrolled to its last column: the titles of the right half.
    form->DBGrid1->SetSelectedIndex(form->DBGrid1->Columns().Count() - 1);
    // Lets the pending scroll and repaint happen before the second image is taken.
    QCoreApplication::processEvents();
    form->grab().save(QDir(carpeta).filePath(QStringLiteral("lista-empaque-derecha.png")));
}

} // namespace
