// The supplier-operation terms on the started program: saving one
// prices the route's operation bought from that supplier, new ranges cover
// every day and quantity after the highest line, the price changed on every
// row shown (or on none when the value is no number), a taken key refused and
// terms deleted with their ranges only.
#include "RutasFixture.h"

#include <support/datos/BusquedaGrabada.h>

#include <platform/ui/DBCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the supplier-operation form as a user would and checks the outcome in the database. The
// set-up seeds routes, external operations and a second supplier; the tests then open the form,
// fill or find a row of its main table, and call its click and exit handlers. Questions the form
// asks are answered from a queue that has to be loaded before the handler runs, and the messages
// it shows are recorded for comparison. Terms live in PROVOPE, their ranges in PROVOPER, and
// saving terms can write a price back to OPERCION.
class ProdeopaTest : public RutasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RutasFixture::SetUp());
        // The same route code under two articles, so that a step matching on the route but not on
        // the article would show.
        Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('A', 'R1', 'En Vigor'), ('C1', "
                "'R1', 'En Vigor')");
        // Every operation starts at price 1, so a changed price is plain to see. Operations 10 and
        // 20 of A are bought from supplier 12 with factors 2 and 0, and 30 from supplier 13.
        Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
                "FactorConversionCompra, Precio) VALUES ('A', 'R1', 10, 'Externa', '12', 2, 1), ('A', 'R1', 20, "
                "'Externa', '12', 0, 1), ('A', 'R1', 30, 'Externa', '13', 2, 1), ('C1', 'R1', 10, 'Externa', '12', 1, "
                "1)");
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (13, 'Otro')");
    }
    QString PrecioOperacion(int Numero)
    {
        // A missing operation gives an empty text, which matches no expected price. The route is
        // left out because A has only R1 here.
        return Filas(QStringLiteral("SELECT Precio FROM OPERCION WHERE CodigoArticulo = 'A' AND NumeroOperacion = %1")
                         .arg(Numero))
            .value(0);
    }
    // New terms of supplier 12 (or another) for operation Numero of A/R1 saved at Precio.
    void Especificar(TfPRODEOPA *Form, int Proveedor, int Numero, const char *Precio)
    {
        // AgregarClick opens the new row, so it has to come before the fields are written.
        Form->AgregarClick(nullptr);
        Poner(Form->Table1, "CodigoProveedor", Proveedor);
        Poner(Form->Table1, "CodigoArticulo", QStringLiteral("A"));
        Poner(Form->Table1, "CodigoRuta", QStringLiteral("R1"));
        Poner(Form->Table1, "NumeroOperacion", Numero);
        // The price goes in as an exact decimal made from text, with no binary rounding on the way
        // to the product with the factor.
        Form->Table1->FieldByName(QStringLiteral("Precio"))->SetAsBCD(Decimal::FromString(QString::fromLatin1(Precio)));
        Form->GrabarDatos();
        // Drops any edit still open after the save, so that the next call starts from a table at
        // rest.
        Form->Table1->Cancel();
    }
};

TEST_F(ProdeopaTest, SavingPricesTheOperationBoughtFromTheSupplier)
{
    auto *form = Abrir<TfPRODEOPA>("fPRODEOPA");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Especificaciones Proveedor-Operación"));
    // The operation's price is the agreed price times its purchase factor: 3.5 × 2 = 7. The 0 of
    // operation 20 leaves 3.5 as it is.
    Especificar(form, 12, 10, "3.5");
    Especificar(form, 12, 20, "3.5");
    // Terms from supplier 12 for an operation bought from 13 are saved without complaint, but the
    // operation keeps its price of 1.
    Especificar(form, 12, 30, "3.5");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    // Factor 2, factor 0 (as 1), and an operation bought from another supplier.
    EXPECT_EQ(PrecioOperacion(10), QStringLiteral("7"));
    EXPECT_EQ(PrecioOperacion(20), QStringLiteral("3.5"));
    EXPECT_EQ(PrecioOperacion(30), QStringLiteral("1"));
    // The same supplier, article and route take an operation once; another article may.
    ASSERT_TRUE(form->Table1->FindKey({12, QStringLiteral("A"), QStringLiteral("R1"), 10}));
    form->Table1->Edit();
    // Renumbers the terms of operation 10 to 20, a key saved above. Setting the text of a Qt line
    // edit doesn't emit textEdited, so the signal is raised by hand, as typing would do.
    form->EditCodigo->setText(QStringLiteral("20"));
    emit form->EditCodigo->textEdited(QStringLiteral("20"));
    // The duplicate is caught on leaving the field, before any attempt to save.
    form->CampoClaveOperacionExit(form->EditCodigo);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ Ya existe el registro !")});
    form->Table1->Cancel();
    // An empty route is accepted; an unknown one is not.
    form->AgregarClick(nullptr);
    Poner(form->Table1, "CodigoProveedor", 12);
    // A longer code that the validation is expected to replace with the article's own, A, even
    // though it then fails on the route.
    Poner(form->Table1, "CodigoArticulo", QStringLiteral("8400000000017"));
    Poner(form->Table1, "CodigoRuta", QStringLiteral("R9"));
    Poner(form->Table1, "NumeroOperacion", 10);
    // Clears the duplicate-key message above, so the list below holds just what this validation
    // shows.
    mensajes.Mostrados.clear();
    EXPECT_FALSE(form->ValidarEspecificacion(nullptr));
    EXPECT_EQ(Texto(form->Table1, "CodigoArticulo"), QStringLiteral("A"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No existe la Ruta para este Artículo")});
    form->Table1->Cancel();
}

TEST_F(ProdeopaTest, RangesAndDeletion)
{
    // Two terms that differ in the article alone, to show that the deletion matches the whole key.
    Empresa("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, Precio) VALUES (12, "
            "'A', 'R1', 10, 1), (12, 'C1', 'R1', 10, 1)");
    Empresa("INSERT INTO PROVOPER (CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea) VALUES (12, "
            "'A', 'R1', 10, 1), (12, 'A', 'R1', 10, 2), (12, 'C1', 'R1', 10, 1)");
    auto *form = Abrir<TfPRODEOPA>("fPRODEOPA");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Table1->FindKey({12, QStringLiteral("A"), QStringLiteral("R1"), 10}));
    form->EspecificacionRango->Append();
    QStringList valores;
    for (const char *campo : {"Linea", "DesdeFecha", "HastaFecha", "DesdeCantidad", "HastaCantidad"})
        valores << Texto(form->EspecificacionRango, campo);
    // The defaults leave the range open: the dates and quantities span whatever a real order would
    // carry.
    EXPECT_EQ(valores.join(u' '), QStringLiteral("3 01/01/1900 31/12/9940 0 999999999"));
    form->DBGrid1Exit(nullptr);
    // Three ranges go with their terms; another article's stay.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The deletion asks first, and the SI queued above confirms it.
    form->Eliminar1Click(nullptr);
    // The C1 range has the same supplier, route and operation number as the deleted ones, and it
    // must survive.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, COUNT(*) FROM PROVOPER GROUP BY CodigoArticulo")),
              QStringList{QStringLiteral("C1|1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo FROM PROVOPE")), QStringList{QStringLiteral("C1")});
}

TEST_F(ProdeopaTest, ThePriceOfEveryRowShown)
{
    Empresa("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, Precio) VALUES (13, "
            "'A', 'R1', 30, 12.345)");
    auto *form = Abrir<TfPRODEOPA>("fPRODEOPA");
    ASSERT_NE(form, nullptr);
    // Finds a popup menu entry by its component name. The cast gives null for a name the form
    // lacks, so the names used here must follow the form's.
    const auto orden = [form](const char *Nombre) {
        return dynamic_cast<TMenuItem *>(form->FindComponent(QString::fromLatin1(Nombre)));
    };
    // Not a number: nothing changes.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("abc")};
    // The first answer confirms the change and the second is the value, refused with a message
    // because it is no number.
    orden("PopupAsignarValoralPrecio1")->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El valor de Precio es incorrecto! Repita por favor.")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Precio FROM PROVOPE")), QStringList{QStringLiteral("12.345")});
    const struct
    {
        // 10% on 12.345 gives 13.5795, which is 13.58 to two decimals and 14 to none.
        const char *decimales, *precio;
    } casos[] = {{"2", "13.58"}, {"0", "14"}};
    for (const auto &c : casos) {
        // Puts back the starting price, which the case before has raised.
        Empresa("UPDATE PROVOPE SET Precio = 12.345");
        // The update went straight to the database, so the form's table has to be read again
        // before the command works on its rows.
        TModuloDatos::RefrescarTabla(form->Table1);
        // Answers in the order they are asked: the confirmation, the percentage and the number of
        // decimals.
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("10"), QString::fromLatin1(c.decimales)};
        orden("PopupIncrementoPorcentualdelPrecio1")->Click();
        EXPECT_EQ(Filas(QStringLiteral("SELECT Precio FROM PROVOPE")), QStringList{QString::fromLatin1(c.precio)});
    }
}

// Each key part's search and the key values it writes.
TEST_F(ProdeopaTest, SearchesOfTheKeyParts)
{
    auto *form = Abrir<TfPRODEOPA>("fPRODEOPA");
    ASSERT_NE(form, nullptr);
    // The searches write the key they find into the current row, so a new row is opened first.
    form->AgregarClick(nullptr);
    BusquedaGrabada busqueda;
    // The key the recorded search hands back in place of a user's choice: article, route and
    // operation, in that order.
    busqueda.Clave = {QStringLiteral("C1"), QStringLiteral("R1"), QStringLiteral("10")};
    form->BuscarDatosDBEdit(form->EditCodigo);
    // A recorded call starts with the table searched, up to the "=". With no call at all the text
    // is empty and the check fails.
    EXPECT_EQ(busqueda.Llamadas.value(0).section(u'=', 0, 0), QStringLiteral("OPERCION"));
    // One search from the operation's field fills three parts of the key.
    EXPECT_EQ(Texto(form->Table1, "CodigoArticulo") + u'/' + Texto(form->Table1, "CodigoRuta") + u'/' +
                  Texto(form->Table1, "NumeroOperacion"),
              QStringLiteral("C1/R1/10"));
    busqueda.Clave = {QStringLiteral("13")};
    // The supplier is searched separately, and its key has a single part.
    form->BuscarDatosDBEdit(form->EditCodigoP1);
    EXPECT_EQ(Texto(form->Table1, "CodigoProveedor"), QStringLiteral("13"));
    form->Table1->Cancel();
}

} // namespace
