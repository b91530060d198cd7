// The customer-article terms opened from the main menu on a real company:
// the record master (its two-part key, checks, band page, deletion and bulk
// commands) and the grid per customer or article (load, write-back of only
// what differs from the article, bands, modes and column commands).
#include "FixtureMaestros.h"

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/maestros/FormMaestro.h>
#include <masters/Factceca.h>
#include <masters/Factcefa.h>
#include <masters/Factecla.h>
#include <masters/Factefca.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <support/datos/BusquedaGrabada.h>
#include <warehouse/EspecificacionLinea.h>
#include <warehouse/MDAlmacen.h>

#include <QDir>
#include <QMdiSubWindow>

using namespace qvn;
using namespace qvn::test;

namespace {

// Gives each test a seeded company and opens the forms through the menu, as a user would. Tests
// drive the forms by calling their handlers directly and then compare the stored rows through SQL
// helpers, so a form that only looks right on screen still fails. Messages are recorded in
// mensajes and questions are answered from its queue, Respuestas, which a test fills before the
// click that asks. The opened forms are kept in members so that TearDown can free them even when
// an assertion ends the test early.
class Especificaciones : public FixtureMaestros
{
protected:
    // The seed rows are shared by every test and the expected values depend on them: a customer
    // grid has three rows because there are three articles, and an article grid has two because
    // there are two customers. Adding a customer or an article here changes those counts.
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        // Copied before a test can replace one of the services, as the sales account test does
        // with DigitosCuentas. TearDown puts the copy back, so a replaced function does not reach
        // the next test.
        servicios = ServiciosMaestro();
        // The fixture creates the module only when there is none. When one already exists, almacen
        // stays null and the reset in TearDown leaves the existing module alone.
        if (!MDAlmacen)
            almacen = std::make_unique<TMDAlmacen>();
        // A fatal failure here ends SetUp and googletest skips the test body, but TearDown still
        // runs. The form pointers must therefore be null from the start.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"),
                                QStringLiteral("CLIEARTI"), QStringLiteral("CLIEARTR"), QStringLiteral("GACLIART"),
                                QStringLiteral("GACLIARR"), QStringLiteral("GRANALIS"), QStringLiteral("ENVASE"),
                                QStringLiteral("PARAGENE")}));
        // Both customers use rate 2, the only rate seeded below, so the price shown for an article
        // is the same whichever of them is loaded.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Tarifa) VALUES (10, 'Diez', 2), (11, 'Once', 2)"));
        // A carries a discount of 5 and an EAN, so that typing 5 can be told from typing a real
        // difference. The apostrophe in O'NEIL breaks any statement that joins the code into its
        // text without doubling the quote.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, DtoLinea1, CodigoEAN) VALUES "
                               "('A', 'Tornillo', 5, '8400000000017'), ('B', 'Tuerca', 0, ''), "
                               "('O''NEIL', 'Arandela', 0, '')"));
        // B is left without a rate row on purpose: the grid test needs an article whose typed
        // price has nothing to be compared with.
        Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 2, 10), "
                               "('O''NEIL', 2, 4)"));
        // Drops whatever was recorded while setting up, so that tests which expect no messages
        // count only their own.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The forms go first, while the services and the warehouse module are still there. A test
        // that frees one of these forms itself must set its pointer to null, or it would be freed
        // here a second time.
        for (TForm *form : {static_cast<TForm *>(ficha), static_cast<TForm *>(rejilla), static_cast<TForm *>(grupos),
                            static_cast<TForm *>(fichaGrupos)})
            if (form)
                form->Free();
        ServiciosMaestro() = servicios;
        almacen.reset();
        FixtureMaestros::TearDown();
    }
    TfFACTECLA *AbrirFicha()
    {
        // Stored in the fixture before returning, because Salir works on ficha and TearDown frees
        // it. AbrirMenu can give null, as the access test shows, so callers assert the result
        // before using it.
        ficha = AbrirMenu<TfFACTECLA>("MaestroDeEspecificacionesClienteArticulo", "fFACTECLA");
        mensajes.Mostrados.clear();
        return ficha;
    }
    TfFACTCECA *AbrirRejilla()
    {
        rejilla = AbrirMenu<TfFACTCECA>("EspecificacionesClienteArtculo1", "fFACTCECA");
        mensajes.Mostrados.clear();
        return rejilla;
    }
    // Leaves a key edit after typing: "" when it passed, else the warnings and "abort".
    QString Salir(TDBEdit *Edit, const QString &Texto)
    {
        mensajes.Mostrados.clear();
        // Typed into the edit: the row's field and the edit show it.
        Edit->Field()->SetText(Texto);
        // Stays empty unless the handler aborts, which makes it the last part of the joined result
        // in both cases.
        QString resultado;
        try {
            // The two key parts have separate exit handlers. The edit is compared with
            // EditCodigoP1, the customer, and any other edit is treated as the article.
            if (Edit == ficha->EditCodigoP1)
                ficha->CampoClaveP1Exit(Edit);
            else
                ficha->CampoClaveExit(Edit);
        } catch (const EAbort &) {
            resultado = QStringLiteral("abort");
        }
        // The outcome is appended even when empty. No warning and no abort gives "", a warning
        // with an abort gives "text|abort", and a warning that lets the edit go gives "text|" with
        // nothing after the bar.
        return (QStringList(mensajes.Textos()) << resultado).join(u'|');
    }
    // The rows, numbers as they read ("0", "3.67").
    QStringList Filas(const QString &Sentencia)
    {
        // Works column by column so that the scale the database returns does not matter:
        // "10|A|3.670" is split, 10 and 3.670 are read as numbers, A is left alone, and the row
        // becomes "10|A|3.67".
        QStringList filas = FilasEmpresa(Sentencia);
        for (QString &fila : filas) {
            QStringList columnas = fila.split(u'|');
            // Text that does not parse as a number is kept as it came. An all-digit code does
            // parse, so it is normalised as well and would lose leading zeros.
            for (QString &columna : columnas)
                if (const std::optional<Decimal> numero = Decimal::Parse(columna))
                    columna = numero->Normalized().ToString();
            fila = columnas.join(u'|');
        }
        return filas;
    }
    // Reads the whole table in key order, so a comparison with a full list also proves that no
    // other pair was written. Callers that pass other columns still get the rows ordered by
    // customer and article.
    QStringList Terminos(const char *Columnas = "CodigoCliente, CodigoArticulo, PrecioVenta")
    {
        return Filas(QStringLiteral("SELECT ") + QString::fromUtf8(Columnas) +
                     QStringLiteral(" FROM CLIEARTI ORDER BY CodigoCliente, CodigoArticulo"));
    }
    // Counts the bands of every pair together, so tests that compare it with an exact number must
    // know all the bands in the table.
    int Bandas() { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIEARTR")).toInt(); }
    // Loads the grid for a master code, as leaving the code edit does.
    void Cargar(const QString &Codigo)
    {
        // The code has to be in the edit before the call, and the edit is passed as the sender.
        // Passing the mode button instead switches the mode and empties the code.
        rejilla->EditCodigoMaestro->SetText(Codigo);
        rejilla->CargarEspecificaciones(rejilla->EditCodigoMaestro);
    }
    // Reads the current row of the temporary table, so a caller that needs a certain row must find
    // it first.
    TField *Celda(const char *Campo) { return rejilla->Temporal->FieldByName(QString::fromUtf8(Campo)); }
    // Types Texto into a cell of the row Codigo (a null Texto empties it) and leaves the row.
    void Escribir(const QString &Codigo, const char *Campo, const QString &Texto)
    {
        // The key is the code of whatever the grid lists: the article in customer mode, the
        // customer in article mode. A failed assertion returns only from this helper, and the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(rejilla->Temporal->FindKey({Codigo})) << Codigo.toStdString();
        rejilla->Temporal->Edit();
        if (Texto.isNull())
            Celda(Campo)->Clear();
        else
            Celda(Campo)->SetAsString(Texto);
        // Leaving the row posts it as the grid does, an emptied cell kept empty.
        rejilla->Temporal->CheckBrowseMode();
    }

    // The customers' groups are zones, the articles' families; a zone and a family share a code.
    void Grupos()
    {
        // Emptied first so that the profile inserted next is the only one the forms can read.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, PerfilesCategoriasGA) VALUES "
                               "(1, 'Cliente=ZONA·Articulo=FAMILIA')"));
        // The row was replaced by direct SQL, behind the back of the parameter table the module
        // holds. Without this the forms would go on with the values read before.
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
        // Two zones and three families, so a grid loaded for one zone has three rows. D'OR tests
        // quoting in a group code, and the last family is 16 characters long for the test of a
        // code that does not fit its column.
        Empresa(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES "
                               "('N1', 'ZONA', 'Norte'), ('D''OR', 'ZONA', 'Dorada'), ('F1', 'FAMILIA', 'Tornillos'), "
                               "('F2', 'FAMILIA', 'Tuercas'), ('FAMILIA-LARGA-12', 'FAMILIA', 'Larga')"));
    }
    QStringList TerminosGrupo()
    {
        // RangosPorLoteOptimo is read as well because it is stored as NO beside a price typed
        // alone, and it has to be cleared before the row can go.
        return Filas(QStringLiteral("SELECT GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, "
                                    "RangosPorLoteOptimo FROM GACLIART ORDER BY 1, 2"));
    }
    TfFACTCEFA *AbrirGrupos()
    {
        grupos = AbrirMenu<TfFACTCEFA>("EspecificacionesporGAClienteArtculo1", "fFACTCEFA");
        mensajes.Mostrados.clear();
        return grupos;
    }

    // The services as they were when the test started, put back by TearDown.
    TServiciosMaestro servicios;
    // Set only when this fixture created the warehouse module, and null when it found one already
    // there.
    std::unique_ptr<TMDAlmacen> almacen;
    // These four hold the forms a test opened and stay null for the rest, which is how TearDown
    // knows what to free.
    TfFACTECLA *ficha = nullptr;
    TfFACTCECA *rejilla = nullptr;
    TfFACTCEFA *grupos = nullptr;
    TfFACTEFCA *fichaGrupos = nullptr;
};

} // namespace

// ---- the record master ---------------------------------------------------------------

TEST_F(Especificaciones, TheRecordMasterChecksEachKeyPartAndKeepsTheCustomerForTheNextRow)
{
    ASSERT_TRUE(AbrirFicha());
    EXPECT_EQ(ficha->Caption(), QStringLiteral("Maestro de Especificaciones Cliente-Artículo"));
    // The general master calls its two key edits P1 and code. These names confirm that the
    // customer is the first part and the article the second, which Salir relies on to choose the
    // handler.
    EXPECT_EQ(ficha->EditCodigoP1->Name(), QStringLiteral("EditCodigoCliente"));
    EXPECT_EQ(ficha->EditCodigo->Name(), QStringLiteral("EditCodigoArticulo"));
    ficha->AgregarClick(nullptr);
    const struct
    {
        // True types the text into the customer edit, false into the article edit.
        bool cliente;
        const char *texto, *resultado;
    } casos[] = {
        {true, "0", "¡ El valor debe estar entre 1 y 9999999999 !|abort"},
        {true, "99", "No existe el Cliente|abort"},
        {true, "10", ""},
        {false, "ZZZ", "No existe el Articulo|abort"},
        // The EAN names the article by its own code.
        {false, "8400000000017", ""},
    };
    // The cases share one inserted row and run in order. Each part is refused first and accepted
    // last, so the loop ends with customer 10 and article A in the row that is saved below.
    for (const auto &c : casos)
        EXPECT_EQ(Salir(c.cliente ? ficha->EditCodigoP1 : ficha->EditCodigo, QString::fromUtf8(c.texto)),
                  QString::fromUtf8(c.resultado))
            << c.texto;
    // The row holds A although the EAN was typed, so the exit handler replaced the text with the
    // article's own code before the row was saved.
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("NombreCliente"))->AsString(), QStringLiteral("Diez"));
    ficha->pbConformeClick(nullptr);
    EXPECT_EQ(Terminos(), QStringList{QStringLiteral("10|A|0")});
    // "Aceptar" starts the next row of customer 10, waiting for the article.
    EXPECT_EQ(ficha->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsString(), QStringLiteral("10"));
    // Customer 10 is still in the new row, so typing A again repeats a stored pair. The duplicate
    // is announced without an abort, which is why nothing follows the bar.
    EXPECT_EQ(Salir(ficha->EditCodigo, QStringLiteral("A")), QStringLiteral("¡ Ya existe el registro !|"));
}

TEST_F(Especificaciones, ASalesAccountOfTheWrongLengthIsRefusedOnLeavingAndOnSaving)
{
    // Accounts are made to need 10 digits, so the 8 digits of 70000001 are too few. TearDown
    // restores the replaced function.
    ServiciosMaestro().DigitosCuentas = [] { return 10; };
    ASSERT_TRUE(AbrirFicha());
    ficha->AgregarClick(nullptr);
    // The key is set through the fields, without the exit handlers, so the only check that can
    // speak in this test is the one on the account.
    ficha->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(10);
    ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("A"));
    TField *cuenta = ficha->Table1->FieldByName(QStringLiteral("CuentaVentas"));
    cuenta->SetAsString(QStringLiteral("70000001"));
    EXPECT_FALSE(ficha->ValidarEspecificacion(ficha->ControlCampo(QStringLiteral("CuentaVentas"))));
    ficha->pbConformeClick(nullptr);
    // One notice comes from validating the control and the other from trying to save. Checking on
    // both occasions matters because a value can reach the field without the user ever leaving the
    // edit.
    EXPECT_EQ(mensajes.Textos().count(QStringLiteral("El número de dígitos de la Cuenta de Ventas es incorrecto")), 2);
    EXPECT_TRUE(Terminos().isEmpty());
    // An empty account is accepted, so the length rule applies only when something was typed. The
    // same row is then saved without starting again.
    cuenta->SetAsString(QString());
    ficha->pbConformeClick(nullptr);
    EXPECT_EQ(Terminos(), QStringList{QStringLiteral("10|A|0")});
}

TEST_F(Especificaciones, TheBandPageSavesTheRowFirstAndNewBandsCoverEveryDayAndQuantity)
{
    ASSERT_TRUE(AbrirFicha());
    ficha->AgregarClick(nullptr);
    ficha->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(10);
    ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("O'NEIL"));
    // Showing the band page posts the pending row. The bands belong to a stored pair, so the row
    // must be in the table before the first one is added.
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaRango")));
    EXPECT_EQ(Terminos(), QStringList{QStringLiteral("10|O'NEIL|0")});
    // Only Append and leaving the grid are done, with no value typed. Whatever the stored bands
    // contain was filled in by the form, including the line numbers 1 and 2.
    for (int i = 0; i < 2; ++i) {
        ficha->EspecificacionRango->Append();
        ficha->DBGrid1Exit(nullptr);
    }
    // The untouched band runs from 1900-01-01 to 9940-12-31 and from 0 to 999999999, so it covers
    // any ordinary date and quantity until the user narrows it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, DesdeFecha, HastaFecha, DesdeCantidad, HastaCantidad "
                                   "FROM CLIEARTR WHERE CodigoArticulo = 'O''NEIL' ORDER BY Linea")),
              (QStringList{QStringLiteral("1|1900-01-01T00:00:00.000|9940-12-31T00:00:00.000|0|999999999"),
                           QStringLiteral("2|1900-01-01T00:00:00.000|9940-12-31T00:00:00.000|0|999999999")}));
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'|').toStdString();

    // A row that cannot be saved is dropped silently when the page is shown.
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaGeneral")));
    ficha->AgregarClick(nullptr);
    // Customer 99 is not among the seeded customers, which is what makes this row impossible to
    // save.
    ficha->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(99);
    ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("A"));
    mensajes.Mostrados.clear();
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaRango")));
    EXPECT_EQ(ficha->Table1->State(), TDataSetState::dsBrowse);
    // The one row left is the pair of O'NEIL saved earlier.
    EXPECT_EQ(Terminos().size(), 1);
}

TEST_F(Especificaciones, ARowWhoseBandCannotGoKeepsTheRowAndEveryBand)
{
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta) VALUES (10, 'A', 3)"));
    for (int linea = 1; linea <= 3; ++linea)
        Empresa(QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea) VALUES (10, 'A', ?)"),
                {linea});
    // Only the third band refuses to go. If the bands are deleted one after another, the first two
    // are already gone when it fails, so finding all three afterwards shows that the whole
    // deletion was undone.
    Archivo("CREATE TRIGGER BandaFija BEFORE DELETE ON CLIEARTR WHEN OLD.Linea = 3 BEGIN SELECT RAISE(ABORT, 'fija'); "
            "END");
    ASSERT_TRUE(AbrirFicha());
    ASSERT_TRUE(ficha->Table1->Locate(QStringLiteral("CodigoCliente;CodigoArticulo"), QVariantList{10, "A"}));
    // Answers the confirmation question. The queue is filled again before the second attempt
    // because each deletion asks anew.
    mensajes.Respuestas = {QStringLiteral("SI")};
    ficha->Eliminar1Click(nullptr);
    EXPECT_EQ(Terminos().size(), 1);
    EXPECT_EQ(Bandas(), 3);
    // With the obstacle gone the same command on the same row removes the pair and its bands,
    // which shows that the failed attempt left the form usable.
    Archivo("DROP TRIGGER BandaFija");
    mensajes.Respuestas = {QStringLiteral("SI")};
    ficha->Eliminar1Click(nullptr);
    EXPECT_TRUE(Terminos().isEmpty());
    EXPECT_EQ(Bandas(), 0);
}

TEST_F(Especificaciones, TheBulkCommandsChangeOnlyTheRowsShownOrNothingOnABadAnswer)
{
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta) VALUES "
                           "(10, 'A', 3.333), (10, 'B', 3.333), (11, 'A', 3.333)"));
    ASSERT_TRUE(AbrirFicha());
    // The filter hides the row of customer 11, which must come out of every command below
    // unchanged.
    ficha->Table1->SetFilter(QStringLiteral("CodigoCliente = 10"));
    ficha->Table1->SetFiltered(true);
    const QStringList antes = Terminos();
    const struct
    {
        // The answers are used in the order the questions come: the confirmation, the percentage,
        // then the number of decimals. A short list stands for a user who stops early.
        QStringList respuestas;
        // Null means that the command ends without a warning, as it does for an empty percentage
        // or a declined confirmation.
        const char *aviso;
    } fallidos[] = {
        {{"SI", "abc"}, "¡El valor de Porcentaje es incorrecto! Repita por favor."},
        {{"SI", "10", ""}, "¡El valor de Número de Decimales de Precisión es incorrecto! Repita por favor."},
        {{"SI", ""}, nullptr},
        {{"NO"}, nullptr},
    };
    for (const auto &f : fallidos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = f.respuestas;
        ficha->IncrementoPorcentualdelPrecio1Click(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).join(u'|'), f.aviso ? QString::fromUtf8(f.aviso) : QString());
        // Checked after every bad answer, and also after a valid percentage followed by a bad
        // precision: no price may change until all the answers are good.
        EXPECT_EQ(Terminos(), antes);
    }
    // 3.333 raised by 10 per cent is 3.6663, which rounds to 3.67 with two decimals. The hidden
    // row of customer 11 keeps 3.333.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("10"), QStringLiteral("2")};
    ficha->IncrementoPorcentualdelPrecio1Click(nullptr);
    EXPECT_EQ(Terminos(),
              (QStringList{QStringLiteral("10|A|3.67"), QStringLiteral("10|B|3.67"), QStringLiteral("11|A|3.333")}));
}

// ---- the grid --------------------------------------------------------------------------

TEST_F(Especificaciones, TheGridKeepsOnlyWhatDiffersFromTheArticleAndItsRate)
{
    ASSERT_TRUE(AbrirRejilla());
    EXPECT_EQ(rejilla->Caption(), QStringLiteral("Especificaciones de Cliente-Artículo"));
    Cargar(QStringLiteral("10"));
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("A")}));
    // No terms are stored yet, so this 10 comes from the customer's rate and the description below
    // from the article.
    EXPECT_EQ(Celda("PrecioVenta")->AsString(), QStringLiteral("10"));
    EXPECT_EQ(Celda("Descripcion")->AsString(), QStringLiteral("Tornillo"));
    const struct
    {
        // The third value is the whole terms table after the row is left, and the fourth the flag
        // the grid shows for that row.
        const char *campo, *texto, *terminos, *hay;
    } casos[] = {
        // Equal to the rate's price: nothing kept, and no row left to tell about.
        {"PrecioVenta", "10", "", ""},
        {"PrecioVenta", "12", "10|A|12", "SI"},
        // Emptied: the rate's price again, nothing else specified, the row goes.
        {"PrecioVenta", nullptr, "", ""},
        {"Descripcion", "Tornillo", "", ""},
        {"DtoLinea1", "5", "", ""},
        {"EsPrecioNeto", "NO", "", ""},
        {"EsPrecioNeto", "SI", "10|A|0", "SI"},
    };
    // The cases build on one another in the same row. The price of 12 has to be stored before the
    // emptied price can show that a row is removed, and the last case leaves a row that the checks
    // below use.
    for (const auto &c : casos) {
        Escribir(QStringLiteral("A"), c.campo, c.texto ? QString::fromUtf8(c.texto) : QString());
        EXPECT_EQ(Terminos().join(u'/'), QString::fromUtf8(c.terminos)) << c.campo << " " << (c.texto ? c.texto : "");
        EXPECT_EQ(Celda("HayEspecificacion")->AsString(), QString::fromUtf8(c.hay)) << c.campo;
    }
    // The row stored for the net price flag has a price of 0, yet the grid goes on showing the
    // rate's 10: a price of 0 in the terms counts as not specified.
    EXPECT_EQ(Celda("PrecioVenta")->AsString(), QStringLiteral("10"));
    EXPECT_EQ(Terminos("EsPrecioNeto"), QStringList{QStringLiteral("SI")});
    // Without a rate row the price shows empty and any price typed is kept.
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("B")}));
    EXPECT_TRUE(Celda("PrecioVenta")->AsString().isEmpty() || Celda("PrecioVenta")->AsString() == u"0");
    // The same 10 that was dropped for A is stored for B, because B has no rate price for it to be
    // equal to.
    Escribir(QStringLiteral("B"), "PrecioVenta", QStringLiteral("10"));
    EXPECT_TRUE(Terminos().contains(QStringLiteral("10|B|10")));
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(Especificaciones, AHeadRowWithBandsOrAMemoStaysWhenItsValuesAreEmptied)
{
    // The pair holds nothing but its long text. Judged only by the prices and discounts it would
    // look empty, and removing it would lose that text.
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, DescripcionAmpliada) VALUES "
                           "(10, 'B', 'Solo el texto')"));
    ASSERT_TRUE(AbrirRejilla());
    Cargar(QStringLiteral("10"));
    Escribir(QStringLiteral("B"), "PrecioVenta", QStringLiteral("0"));
    EXPECT_EQ(Terminos().size(), 1);
    // A first band of a pair without terms makes a bare head row; the row then keeps it.
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("O'NEIL")}));
    // The head row is already in the table right after Append, before the band itself is saved, as
    // the next check shows.
    rejilla->EspecificacionRango->Append();
    EXPECT_TRUE(Terminos().contains(QStringLiteral("10|O'NEIL|0")));
    rejilla->EspecificacionRango->FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("3"));
    // Leaving the band grid is what posts the band, so the count is read only after this call.
    rejilla->DBGrid2Exit(nullptr);
    EXPECT_EQ(Bandas(), 1);
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("O'NEIL")}));
    EXPECT_EQ(Celda("HayEspecificacionRango")->AsString(), QStringLiteral("SI"));
    // A price is stored and then emptied, so the head row reaches the point where it has nothing
    // specified. Only the existence of its band keeps it.
    Escribir(QStringLiteral("O'NEIL"), "PrecioVenta", QStringLiteral("7"));
    Escribir(QStringLiteral("O'NEIL"), "PrecioVenta", QString());
    EXPECT_TRUE(Terminos().contains(QStringLiteral("10|O'NEIL|0")));
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(Especificaciones, AFailedWriteBackSaysSoAndKeepsTheUsersValues)
{
    // Refuses every new pair, so the write-back fails after the user's value has already been
    // accepted by the grid.
    Archivo("CREATE TRIGGER SinTerminos BEFORE INSERT ON CLIEARTI BEGIN SELECT RAISE(ABORT, 'no'); END");
    ASSERT_TRUE(AbrirRejilla());
    Cargar(QStringLiteral("10"));
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("A")}));
    rejilla->Temporal->Edit();
    Celda("PrecioVenta")->SetAsString(QStringLiteral("12"));
    EXPECT_THROW(rejilla->Temporal->Post(), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible grabar los datos de la especificación!")});
    // The grid row stays in edit with the 12 still in it, so the user can try again or cancel
    // without typing the value twice.
    EXPECT_EQ(rejilla->Temporal->State(), TDataSetState::dsEdit);
    EXPECT_EQ(Celda("PrecioVenta")->AsString(), QStringLiteral("12"));
    // The dataset that writes the terms must leave its failed insert, or the pending row would get
    // in the way of the next write.
    EXPECT_EQ(rejilla->Especificacion->State(), TDataSetState::dsBrowse);
    rejilla->Temporal->Cancel();
    EXPECT_TRUE(Terminos().isEmpty());
}

TEST_F(Especificaciones, TheModesTheMasterChecksAndTheColumnCommands)
{
    ASSERT_TRUE(AbrirRejilla());
    // Customer codes are numeric, so a text gives two notices in this order: the value is wrong,
    // and no such customer exists.
    Cargar(QStringLiteral("abc"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("¡El valor de Cliente es incorrecto! Repita por favor."),
                           QStringLiteral("¡No existe el Cliente!")}));
    Cargar(QStringLiteral("10"));
    // One row for each article, whether or not the customer has terms for it.
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 3);
    EXPECT_EQ(rejilla->EditDescripcionMaestro->Text(), QStringLiteral("Diez"));
    // The article mode: the switch empties the code and the grid.
    rejilla->pbConmutar_ModoArticuloCliente->SetDown(true);
    // Pressing the button down only changes its state. The load called with the button as sender
    // does the switch, and clears the code because a customer code means nothing in article mode.
    rejilla->CargarEspecificaciones(rejilla->pbConmutar_ModoArticuloCliente);
    EXPECT_TRUE(rejilla->EditCodigoMaestro->Text().isEmpty());
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 0);
    EXPECT_EQ(rejilla->Caption(), QStringLiteral("Especificaciones Artículo-Cliente"));
    Cargar(QStringLiteral("O'NEIL"));
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 2);
    // The rows are customers now, so the key is the customer's code written as text.
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("10")}));
    EXPECT_EQ(Celda("NombreCliente")->AsString(), QStringLiteral("Diez (10)"));
    EXPECT_EQ(Celda("PrecioVenta")->AsString(), QStringLiteral("4"));
    mensajes.Mostrados.clear();
    Cargar(QStringLiteral("NADA"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡No existe el Artículo!")});
    // An article that does not exist leaves the rows of the last one that did, so the grid is not
    // emptied by a typing mistake.
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 2);

    // A value for the whole column, only on the rows shown: customer 10 is specified first.
    Cargar(QStringLiteral("O'NEIL"));
    Escribir(QStringLiteral("10"), "PrecioVenta", QStringLiteral("6"));
    rejilla->pbFiltrar_SoloEspecificaciones->SetDown(true);
    // As with the mode button, the state is set first and the click handler then applies the
    // filter.
    rejilla->pbFiltrar_SoloEspecificacionesClick(nullptr);
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 1);
    // The column commands act on the selected column, so the next line makes sure that index 3 is
    // still the price. If the columns are reordered, this index has to follow.
    rejilla->DBGrid1->SetSelectedIndex(3);
    ASSERT_EQ(rejilla->DBGrid1->SelectedField()->FieldName(), QStringLiteral("PrecioVenta"));
    // Answers the prompt for the value to give to the column.
    mensajes.Respuestas = {QStringLiteral("8")};
    rejilla->AsignarValoraTodalaColumna1Click(nullptr);
    // Customer 11 was hidden by the filter and gets no terms, although it has the same rate price
    // for this article.
    EXPECT_EQ(Terminos(), QStringList{QStringLiteral("10|O'NEIL|8")});
    // Initialising a number leaves 0 and nothing specified.
    rejilla->InicializarelValordeTodalaColumna1Click(nullptr);
    EXPECT_TRUE(Terminos().isEmpty());
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("10")}));
    // Initialising writes a 0, unlike emptying the cell, which brings back the rate's price, here
    // 4.
    EXPECT_EQ(Celda("PrecioVenta")->AsString(), QStringLiteral("0"));
}

TEST_F(Especificaciones, ClosingTheGridDropsItsTemporaryTableAndTwoGridsKeepTheirOwnRows)
{
    ASSERT_TRUE(AbrirRejilla());
    // Created directly instead of through the menu, to have a second grid beside the first. It is
    // not kept in the fixture, so the test frees it itself.
    auto *otra = TForm::Create<TfFACTCECA>(&TApplicationRegistry::Instance());
    Cargar(QStringLiteral("10"));
    otra->EditCodigoMaestro->SetText(QStringLiteral("11"));
    otra->CargarEspecificaciones(otra->EditCodigoMaestro);
    // The names are read while both forms are alive, since their tables are looked up by name
    // after the forms are gone.
    const QString tabla = rejilla->Temporal->TableName(), otraTabla = otra->Temporal->TableName();
    EXPECT_NE(tabla, otraTabla);
    // The first grid is checked after the second one has loaded customer 11, so a shared table or
    // shared state would show here.
    EXPECT_EQ(rejilla->EditDescripcionMaestro->Text(), QStringLiteral("Diez"));
    EXPECT_EQ(otra->EditDescripcionMaestro->Text(), QStringLiteral("Once"));
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 3);
    otra->Free();
    rejilla->Free();
    // Keeps TearDown from freeing the same form again.
    rejilla = nullptr;
    for (const QString &nombre : {tabla, otraTabla})
        EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                                 {QString(nombre).remove(QStringLiteral("dbo."))})
                      .toInt(),
                  0)
            << nombre.toStdString();
}

// The master steps with the spin buttons and loads each one; a row sought
// with "Ir a un Registro" that the grid does not hold is said.
TEST_F(Especificaciones, TheSpinButtonsStepTheMasterAndASoughtRowNotShownIsSaid)
{
    ASSERT_TRUE(AbrirRejilla());
    Cargar(QStringLiteral("10"));
    // Down moves to the next higher code, from 10 to 11, and Up goes back. Each step loads the
    // grid too, so the description must change along with the code.
    rejilla->SpinButton1DownClick(rejilla->SpinButton1);
    EXPECT_EQ(rejilla->EditCodigoMaestro->Text(), QStringLiteral("11"));
    EXPECT_EQ(rejilla->EditDescripcionMaestro->Text(), QStringLiteral("Once"));
    EXPECT_EQ(rejilla->Temporal->RecordCount(), 3);
    rejilla->SpinButton1UpClick(rejilla->SpinButton1);
    EXPECT_EQ(rejilla->EditCodigoMaestro->Text(), QStringLiteral("10"));
    EXPECT_EQ(rejilla->EditDescripcionMaestro->Text(), QStringLiteral("Diez"));

    // Takes the place of the search window: Clave is what the user is taken to have chosen, and
    // Llamadas records what each search was asked for.
    BusquedaGrabada busqueda;
    const struct
    {
        const char *elegido, *fila, *aviso;
    } casos[] = {{"B", "B", ""}, {"NADA", "B", "No existe el registro"}, {"", "B", ""}};
    // The order matters: B is found first, and the other two cases must leave the grid on it. A
    // key the grid does not hold gives a notice, and a search closed without a choice gives none.
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        // No choice is an empty list, not a list with an empty code in it.
        busqueda.Clave = c.elegido[0] ? QStringList{QString::fromUtf8(c.elegido)} : QStringList();
        rejilla->IrAUnRegistroClick(nullptr);
        EXPECT_EQ(mensajes.Textos().join(u'|'), QString::fromUtf8(c.aviso)) << c.elegido;
        EXPECT_EQ(Celda("Codigo")->AsString(), QString::fromUtf8(c.fila)) << c.elegido;
    }
    // In customer mode the rows are articles, so the search must be made on the article table.
    EXPECT_EQ(busqueda.Llamadas.value(0), QStringLiteral("ARTICULO="));
}

// A band that cannot be saved and an emptied row that cannot go are said;
// the band is dropped, and the row's change is undone whole: nothing half
// written.
TEST_F(Especificaciones, AFailedBandAndAHeadRowThatCannotGoAreSaid)
{
    ASSERT_TRUE(AbrirRejilla());
    Cargar(QStringLiteral("10"));
    // Created after the load, and only for the bands, so that the head rows can still be written.
    Archivo("CREATE TRIGGER SinBandas BEFORE INSERT ON CLIEARTR BEGIN SELECT RAISE(ABORT, 'no'); END");
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("B")}));
    rejilla->EspecificacionRango->Append();
    rejilla->DBGrid2Exit(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible grabar los datos de rango de la especificación!")});
    EXPECT_EQ(Bandas(), 0);
    // The failed band is no longer pending. The rest of the test can then leave and edit other
    // rows without meeting the same error again.
    EXPECT_EQ(rejilla->EspecificacionRango->State(), TDataSetState::dsBrowse);

    // The pair has to be stored before the next trigger exists, so that emptying the price has a
    // row to delete.
    Escribir(QStringLiteral("A"), "PrecioVenta", QStringLiteral("12"));
    Archivo("CREATE TRIGGER Fija BEFORE DELETE ON CLIEARTI BEGIN SELECT RAISE(ABORT, 'fija'); END");
    mensajes.Mostrados.clear();
    // Without a price nothing is specified for A, so the write-back tries to delete the row and
    // the trigger stops it. The abort leaves the grid row in edit.
    EXPECT_THROW(Escribir(QStringLiteral("A"), "PrecioVenta", QString()), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0),
              QStringLiteral("¡Imposible eliminar la especificación actual!"));
    rejilla->Temporal->Cancel();
    // The stored price is still 12 and not 0: the change to the row was undone together with the
    // deletion that failed.
    EXPECT_TRUE(Terminos().contains(QStringLiteral("10|A|12"))) << Terminos().join(u'/').toStdString();
}

// "Solo Lectura" on each of the four programs leaves its rows unchangeable;
// "Ninguno" does not open it.
TEST_F(Especificaciones, ReadOnlyAcceptsNoChangeAndNoneRefusesOnEachForm)
{
    // The one stored row that all four forms could touch. It is compared again at the end of the
    // test.
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta) VALUES (10, 'A', 3)"));
    const struct
    {
        // The menu item, the form's name, and the program title by which the user's access lists
        // name it.
        const char *item, *form, *programa;
    } formas[] = {
        {"MaestroDeEspecificacionesClienteArticulo", "fFACTECLA", "Maestro de Especificaciones Cliente-Artículo"},
        {"EspecificacionesClienteArtculo1", "fFACTCECA", "Especificaciones de Cliente-Artículo"},
        {"EspecificacionesporGAClienteArtculo1", "fFACTCEFA",
         "Especificaciones de Grupos de Análisis Cliente-Artículo"},
        {"MaestrodeEspecificacionesdeGAClienteArtculo1", "fFACTEFCA",
         "Maestro de Especificaciones de Grupos de Análisis Cliente-Artículo"},
    };
    for (const auto &f : formas) {
        const QString programa = QString::fromUtf8(f.programa);
        // One list is set and the other emptied, so each half of the loop tests a single
        // restriction.
        General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ?, ProgramasNoAccesibles = '' WHERE "
                               "Codigo = 'ADMIN'"),
                {programa});
        mensajes.Mostrados.clear();
        TForm *form = AbrirMenu<TForm>(f.item, f.form);
        ASSERT_TRUE(form) << f.form;
        // Two of the programs are record masters and two are grids. They keep their rows in
        // different datasets, so each kind has its own check.
        if (auto *maestro = dynamic_cast<TFormMaestro *>(form)) {
            EXPECT_TRUE(maestro->Table1->ReadOnly()) << f.form;
            EXPECT_ANY_THROW(maestro->Table1->Append()) << f.form;
        } else {
            auto *rejillaForm = dynamic_cast<TFormEspecificacionRejilla *>(form);
            ASSERT_TRUE(rejillaForm) << f.form;
            rejillaForm->EditCodigoMaestro->SetText(QString::fromUtf8(f.form) == u"fFACTCECA" ? QStringLiteral("10")
                                                                                              : QStringLiteral("N1"));
            rejillaForm->CargarEspecificaciones(rejillaForm->EditCodigoMaestro);
            // The temporary table is checked after a load, because the form fills it itself and it
            // has to refuse the user's changes afterwards.
            EXPECT_TRUE(rejillaForm->Temporal->ReadOnly()) << f.form;
            EXPECT_ANY_THROW(rejillaForm->Temporal->Edit()) << f.form;
            EXPECT_TRUE(rejillaForm->EspecificacionRango->ReadOnly()) << f.form;
        }
        // Frees the form before the access is changed, so the next opening has to pass the access
        // check again and cannot use the form left from the first half.
        form->Free();
        General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = '', ProgramasNoAccesibles = ? WHERE "
                               "Codigo = 'ADMIN'"),
                {programa});
        mensajes.Mostrados.clear();
        EXPECT_EQ(AbrirMenu<TForm>(f.item, f.form), nullptr) << f.form;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
                  QStringList{QStringLiteral("Vd. no tiene acceso al programa ") + programa})
            << f.form;
    }
    EXPECT_EQ(Terminos(), QStringList{QStringLiteral("10|A|3")});
}

// ---- the analysis groups ------------------------------------------------------------------

TEST_F(Especificaciones, AGroupPriceIsStoredAsTypedAndAnOverLongGroupIsRefused)
{
    // Called before the form is opened, so that the categories and groups are there when it reads
    // them.
    Grupos();
    ASSERT_TRUE(AbrirGrupos());
    EXPECT_EQ(grupos->Caption(), QStringLiteral("Especificaciones de Grupos de Análisis Cliente-Artículo"));
    grupos->EditCodigoMaestro->SetText(QStringLiteral("D'OR"));
    grupos->CargarEspecificaciones(grupos->EditCodigoMaestro);
    // The caption is general until a group is loaded, and then names the categories set in the
    // parameters, ZONA and FAMILIA.
    EXPECT_EQ(grupos->Caption(), QStringLiteral("Especificaciones por ZONA de Cliente - FAMILIA de Artículo"));
    EXPECT_EQ(grupos->Temporal->RecordCount(), 3);
    ASSERT_TRUE(grupos->Temporal->FindKey({QStringLiteral("F1")}));
    grupos->Temporal->Edit();
    grupos->Temporal->FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("9"));
    grupos->Temporal->Post();
    // Only the price was typed, but the row is stored with NO in the last column as well.
    EXPECT_EQ(TerminosGrupo(), QStringList{QStringLiteral("D'OR|F1|9|NO")});
    EXPECT_EQ(grupos->Temporal->FieldByName(QStringLiteral("HayEspecificacion"))->AsString(), QStringLiteral("SI"));
    // Clearing everything, the RLO included, removes the row.
    grupos->Temporal->Edit();
    grupos->Temporal->FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("0"));
    // Setting the price to 0 is not enough: the stored NO counts as a value and has to be emptied
    // too before the row is removed.
    grupos->Temporal->FieldByName(QStringLiteral("RangosPorLoteOptimo"))->SetAsString(QString());
    grupos->Temporal->Post();
    EXPECT_TRUE(TerminosGrupo().isEmpty());
    // A code longer than the table's column is never cut into another group's.
    ASSERT_TRUE(grupos->Temporal->FindKey({QStringLiteral("FAMILIA-LARGA-12")}));
    grupos->Temporal->Edit();
    grupos->Temporal->FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("5"));
    // The code has 16 characters. Cutting it to fit could give the key of another group and change
    // that group's price, so the write has to fail and leave the table empty.
    EXPECT_THROW(grupos->Temporal->Post(), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible grabar los datos de la especificación!")});
    grupos->Temporal->Cancel();
    EXPECT_TRUE(TerminosGrupo().isEmpty());
}

// The groups' grid learns of a pair's bands at its next load: a new band
// turns nothing blue until then.
TEST_F(Especificaciones, ANewGroupBandShowsOnlyAfterTheNextLoad)
{
    Grupos();
    ASSERT_TRUE(AbrirGrupos());
    grupos->EditCodigoMaestro->SetText(QStringLiteral("N1"));
    grupos->CargarEspecificaciones(grupos->EditCodigoMaestro);
    // Finds the row again on each call, since a load can leave the grid on another one. It uses
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    const auto bandas = [this] {
        EXPECT_TRUE(grupos->Temporal->FindKey({QStringLiteral("F1")}));
        return grupos->Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString();
    };
    EXPECT_EQ(bandas(), QStringLiteral("NO"));
    grupos->EspecificacionRango->Append();
    grupos->DBGrid2Exit(nullptr);
    // Proves that the band is stored, so the NO read next can only mean that the grid has not been
    // loaded again.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM GACLIARR WHERE GrupoAnalisisCliente = 'N1' AND "
                                            "GrupoAnalisisArticulo = 'F1'"))
                  .toInt(),
              1);
    EXPECT_EQ(bandas(), QStringLiteral("NO"));
    grupos->CargarEspecificaciones(grupos->EditCodigoMaestro);
    EXPECT_EQ(bandas(), QStringLiteral("SI"));
}

TEST_F(Especificaciones, TheGroupMasterAcceptsAnyCategoryAndDeletesEveryBandByOneStatement)
{
    Grupos();
    // Both pairs get terms, but only F1 gets bands. The deletions below then cover a pair with
    // bands and one without.
    Empresa(QStringLiteral("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta) VALUES "
                           "('N1', 'F1', 3), ('N1', 'F2', 4)"));
    Empresa(QStringLiteral("INSERT INTO GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo, Linea) VALUES "
                           "('N1', 'F1', 1), ('N1', 'F1', 2)"));
    fichaGrupos = AbrirMenu<TfFACTEFCA>("MaestrodeEspecificacionesdeGAClienteArtculo1", "fFACTEFCA");
    ASSERT_TRUE(fichaGrupos);
    // This caption has a "de" before Cliente that the program title in the access lists lacks, so
    // the two texts cannot be exchanged.
    EXPECT_EQ(fichaGrupos->Caption(),
              QStringLiteral("Maestro de Especificaciones de Grupos de Análisis de Cliente-Artículo"));
    mensajes.Mostrados.clear();
    fichaGrupos->AgregarClick(nullptr);
    fichaGrupos->EditCodigoP1->setText(QStringLiteral("ZZ"));
    // A code that belongs to no group is refused for the customer, and below for the article in
    // the same way.
    EXPECT_FALSE(fichaGrupos->ValidarEspecificacion(fichaGrupos->EditCodigoP1));
    // A family as the customer group: accepted, with no description.
    fichaGrupos->EditCodigoP1->setText(QStringLiteral("F2"));
    // The check asks whether the group exists and not which category it has, so a family passes as
    // the customer's group.
    EXPECT_TRUE(fichaGrupos->ValidarEspecificacion(fichaGrupos->EditCodigoP1));
    fichaGrupos->EditCodigo->setText(QStringLiteral("ZZ"));
    EXPECT_FALSE(fichaGrupos->ValidarEspecificacion(fichaGrupos->EditCodigo));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("No existe el Grupo de Análisis del Cliente"),
                           QStringLiteral("No existe el Grupo de Análisis del Artículo")}));
    // Leaves the unsaved new row first, so that the search below moves among stored rows only.
    fichaGrupos->pbCancelarEspecificacionClick(nullptr);
    for (const char *articulo : {"F1", "F2"}) {
        ASSERT_TRUE(fichaGrupos->Table1->Locate(QStringLiteral("GrupoAnalisisCliente;GrupoAnalisisArticulo"),
                                                QVariantList{"N1", articulo}));
        mensajes.Respuestas = {QStringLiteral("SI")};
        fichaGrupos->Eliminar1Click(nullptr);
    }
    EXPECT_TRUE(TerminosGrupo().isEmpty());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM GACLIARR")).toInt(), 0);
}

// Pictures of the four windows with rows, for a person to look at (QVN_CAPTURAS: the folder).
// A line entry leaves its pair's terms and shows them in the record master,
// opened by its registered name: a new row as the line has it, an existing
// one changed only when the user agrees; never while the master is editing.
TEST_F(Especificaciones, ALineEntryWritesThePairAndOpensTheMasterOnIt)
{
    // The values of a document line that the pair will take. The apostrophes in the article code
    // and in the description have to reach the table unchanged.
    TLineaEspecificacion linea;
    linea.CodigoCliente = 10;
    linea.CodigoArticulo = QStringLiteral("O'NEIL");
    linea.Descripcion = QStringLiteral("Arandela 'plana'");
    linea.Precio = Decimal::FromString(QStringLiteral("7.5"));
    linea.Dto1 = Decimal(2);
    // Reads the stored price and not the one the form shows. A missing row gives 0, which is how
    // the first check tells that nothing was written.
    const auto precio = [&] {
        return EscalarEmpresa(QStringLiteral("SELECT PrecioVenta FROM CLIEARTI WHERE CodigoCliente = 10 AND "
                                             "CodigoArticulo = 'O''NEIL'"))
            .toDouble();
    };
    // Declining the first question ends everything: no row is written, and the result tells this
    // apart from a failure.
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_EQ(GenerarEspecificacionLinea(linea), TEspecificacionLinea::NoPedida);
    EXPECT_EQ(precio(), 0.0) << "no row";

    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_EQ(GenerarEspecificacionLinea(linea), TEspecificacionLinea::Abierta);
    EXPECT_EQ(precio(), 7.5);
    // The master was opened by the call itself and not by AbrirFicha. Taking the global pointer
    // lets TearDown free it.
    ficha = fFACTECLA;
    ASSERT_TRUE(ficha);
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("O'NEIL"));
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QStringLiteral("Arandela 'plana'"));

    const struct
    {
        const char *Respuesta;
        double Precio;
    } casos[] = {{"NO", 7.5}, {"SI", 8}};
    // Differs from the stored 7.5, so the price read afterwards tells whether the update was made.
    linea.Precio = Decimal(8);
    // The refusal goes first and must leave 7.5. After the update the table would hold 8 in either
    // case, and the refusal would prove nothing.
    for (const auto &c : casos) {
        ficha->Table1->First();
        mensajes.Mostrados.clear();
        // The first answer agrees to create the terms, and the second decides whether the existing
        // ones are replaced.
        mensajes.Respuestas = {QStringLiteral("SI"), QString::fromLatin1(c.Respuesta)};
        EXPECT_EQ(GenerarEspecificacionLinea(linea), TEspecificacionLinea::Abierta) << c.Respuesta;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).value(1),
                  QStringLiteral("La especificación ya existe ¿Desea actualizarla con los nuevos valores?"));
        EXPECT_EQ(precio(), c.Precio) << c.Respuesta;
        EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("O'NEIL"));
    }

    ficha->Table1->First();
    // Puts the master in edit before the call. Moving it to another pair now would disturb the
    // user's unfinished change, so the call reports that state and shows a warning.
    ficha->Table1->Edit();
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    EXPECT_EQ(GenerarEspecificacionLinea(linea), TEspecificacionLinea::MaestroEnEdicion);
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("A")),
        QStringList{QStringLiteral("¡Está editando registros en el Maestro de Especificaciones Cliente-Artículo!")});
    ficha->Table1->Cancel();
    mensajes.Mostrados.clear();
    // Customer 11 has no terms for A, and asking only to open them creates none: the result is
    // false, with a notice.
    EXPECT_FALSE(AbrirEspecificacionCliente(11, QStringLiteral("A")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Ha sido imposible encontrar la especificación!")});
}

TEST_F(Especificaciones, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // An empty value counts as not set. The skip returns at once, so an ordinary run opens no
    // window here.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Grupos();
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, Descripcion, "
                           "DescripcionAmpliada, DtoLinea1) VALUES (10, 'A', 1234.5, 'Tornillo largo', 'Texto', 7)"));
    Empresa(QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, "
                           "DesdeCantidad, HastaCantidad, PrecioVenta) VALUES (10, 'A', 1, '1900-01-01', "
                           "'9940-12-31', 0, 999999999, 1100.25)"));
    Empresa(QStringLiteral("INSERT INTO GACLIART (GrupoAnalisisCliente, GrupoAnalisisArticulo, PrecioVenta, "
                           "RangosPorLoteOptimo) VALUES ('N1', 'F1', 3.5, 'NO')"));
    Empresa(QStringLiteral("INSERT INTO GACLIARR (GrupoAnalisisCliente, GrupoAnalisisArticulo, Linea) VALUES "
                           "('N1', 'F1', 1)"));
    const auto guardar = [&](TForm *Form, const char *Nombre) {
        // When the form sits in an MDI window, that window is grabbed so that the picture includes
        // its frame and title.
        QWidget *marco = Form->MdiSubWindow() ? static_cast<QWidget *>(Form->MdiSubWindow()) : Form;
        marco->grab().save(QDir(carpeta).filePath(QString::fromUtf8(Nombre)));
    };
    ASSERT_TRUE(AbrirFicha());
    ASSERT_TRUE(ficha->Table1->Locate(QStringLiteral("CodigoCliente;CodigoArticulo"), QVariantList{10, "A"}));
    guardar(ficha, "fFACTECLA-general.png");
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaRango")));
    guardar(ficha, "fFACTECLA-rango.png");
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaEmpaque")));
    guardar(ficha, "fFACTECLA-empaque.png");
    ASSERT_TRUE(AbrirRejilla());
    rejilla->pbGrid_Zoom->SetDown(false);
    rejilla->pbGrid_ZoomClick(nullptr);
    Cargar(QStringLiteral("10"));
    guardar(rejilla, "fFACTCECA-cliente.png");
    rejilla->pbConmutar_ModoArticuloCliente->SetDown(true);
    // The switch empties the code, so the article can only be loaded after it.
    rejilla->CargarEspecificaciones(rejilla->pbConmutar_ModoArticuloCliente);
    Cargar(QStringLiteral("A"));
    guardar(rejilla, "fFACTCECA-articulo.png");
    ASSERT_TRUE(AbrirGrupos());
    grupos->EditCodigoMaestro->SetText(QStringLiteral("N1"));
    grupos->CargarEspecificaciones(grupos->EditCodigoMaestro);
    guardar(grupos, "fFACTCEFA.png");
    fichaGrupos = AbrirMenu<TfFACTEFCA>("MaestrodeEspecificacionesdeGAClienteArtculo1", "fFACTEFCA");
    ASSERT_TRUE(fichaGrupos);
    guardar(fichaGrupos, "fFACTEFCA.png");
}
