// The routes master on the started program: the checks and derived values of
// a typed route, new lines' numbers and defaults, the PERT items, an
// operation deleted with its alternatives and a route with all its lines or
// nothing at all, a component's route changed in the rows of its own kind
// only, and the warehouse program's pages.
#include "RutasFixture.h"

#include <support/datos/BusquedaGrabada.h>
#include <support/ventanas/PixelesRejilla.h>

#include <genew/shell/Temas.h>

#include <genew/core/Transacciones.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <production/rutas/Prodldhr.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Adds nothing to RutasFixture; its own name groups these tests. A test lays down rows with Ruta
// and Empresa, opens the form with Rutas(), moves Table1 to the route it needs and calls the
// form's own handlers. It then reads back the fields, the warnings kept in mensajes and the stored
// rows.
class ProdrutaTest : public RutasFixture
{
};

// ValidacionDatosOK goes by the object it is given: Table1 has the article checked, EditCodigo the
// route code. It may also rewrite the record, so the field is read afterwards as well as the
// answer.
TEST_F(ProdrutaTest, TheHeadersArticleAndRouteCode)
{
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    EXPECT_EQ(rutas->Caption(), QStringLiteral("Maestro de Rutas"));
    rutas->AgregarClick(nullptr);
    // The bar code names the article by its own code.
    Poner(rutas->Table1, "CodigoArticulo", QStringLiteral("8400000000017"));
    // The check answers true and replaces the bar code in the field with "A", so what gets stored
    // is the article's code and not what was typed.
    EXPECT_TRUE(rutas->ValidacionDatosOK(rutas->Table1));
    EXPECT_EQ(Texto(rutas->Table1, "CodigoArticulo"), QStringLiteral("A"));
    Poner(rutas->Table1, "CodigoArticulo", QStringLiteral("NADA"));
    EXPECT_FALSE(rutas->ValidacionDatosOK(rutas->Table1));
    // The messages have not been cleared since the form opened, so a list of exactly this one
    // warning also proves that the bar code passed in silence.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡El artículo no existe!")});
    // With standard routes only, whatever is typed as route code goes.
    Empresa("UPDATE PARAPROD SET UtilizarSoloRutaStd = 'SI'");
    // Parametros() follows a change to PARAPROD before any check that depends on it, here and in
    // the cases of TypedValuesOfLines.
    Parametros();
    Poner(rutas->Table1, "CodigoArticulo", QStringLiteral("A"));
    Poner(rutas->Table1, "CodigoRuta", QStringLiteral("R9"));
    // The typed R9 is dropped, not refused: the answer is true, no warning is expected and the
    // code is left empty.
    EXPECT_TRUE(rutas->ValidacionDatosOK(rutas->EditCodigo));
    EXPECT_EQ(Texto(rutas->Table1, "CodigoRuta"), QString());
    EXPECT_EQ(Texto(rutas->Table1, "FechaAprobacion"), QStringLiteral("02/03/2026"));
    rutas->pbConformeRutaClick(nullptr);
    // LEN tells an empty route code, which gives 0, from a NULL, which has no length. The empty
    // code is a key of its own, used by many tests here as QString().
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, LEN(CodigoRuta), Situacion FROM RUTA WHERE CodigoArticulo "
                                   "= 'A'")),
              QStringList{QStringLiteral("A|0|En Vigor")});
}

// A table of single values typed into an operation or a component and what the check made of them.
TEST_F(ProdrutaTest, TypedValuesOfLines)
{
    // Operation 10 is internal and has an alternative, which matters only at the end, when its
    // number is changed. Operation 20 is external, done by supplier 12, whose price of 10 holds
    // for quantities from 0 to 999999999.
    Ruta(QString(), {10});
    Empresa("INSERT INTO OPERALT (CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, TipoOperacion, CodigoProceso) "
            "VALUES ('A', '', 10, 1, 'Interna', 'P1')");
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion) VALUES ('A', '', 20, 'Externa', '12', 'Tratar')");
    Empresa("INSERT INTO PROVOPE (CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, Precio) VALUES "
            "(12, 'A', '', 20, 0)");
    Empresa("INSERT INTO PROVOPER (CodigoProveedor, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, DesdeFecha, "
            "HastaFecha, DesdeCantidad, HastaCantidad, Precio) VALUES (12, 'A', '', 20, 1, '1900-01-01 "
            "00:00:00.000', '9940-12-31 00:00:00.000', 0, 999999999, 10)");
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    // Times are kept in hours. In "Minutos" 90 becomes 90 / 60 = 1.5 and 100 becomes 1.667,
    // rounded to three decimals. In "Sexagesimal" 1.30 is 1 hour 30 minutes, again 1.5, and with
    // no mode 1.3 stays as typed. For operation 20, a conversion factor of 2 turns the supplier's
    // price of 10 into 20, while a factor of 0 leaves it at 10. A refused value stays in the field
    // as it was typed.
    const struct
    {
        const char *modo; // UnidadMedidaTiempo
        int operacion;
        const char *campo;
        QVariant valor;
        QVariant factor;
        const char *resultado; // the field afterwards
        const char *aviso;     // the one warning, none when empty
    } casos[] = {
        {"Minutos", 10, "TiempoPreparacionPrev", 90, {}, "1.5", ""},
        {"Minutos", 10, "TiempoEjecucionPrev", 100, {}, "1.667", ""},
        {"Sexagesimal", 10, "TiempoPreparacionPrev", 1.30, {}, "1.5", ""},
        {"", 10, "TiempoPreparacionPrev", 1.30, {}, "1.3", ""},
        {"", 20, "FactorConversionCompra", 2, 2, "20", ""},
        {"", 20, "FactorConversionCompra", 0, 0, "10", ""},
        {"", 10, "Precio", 5, {}, "5", "¡ Solo llevan precio las operacion externas !"},
        {"", 10, "CodigoOperario", 99, {}, "99", "¡ No existe el Operario !"},
        {"",
         10,
         "UnidadTiempo",
         QStringLiteral("Minutes"),
         {},
         "Minutes",
         "¡ El valor \"Minutes\" de la columna \"Unidad\" no es correcto !"},
        {"", 10, "CodigoGama", QStringLiteral("G1\r\nG9"), {}, "G1\r\nG9", "¡No existe la Gama de Control G9!"},
        {"", 10, "CodigoOperacion", QStringLiteral("TORN"), {}, "TORN", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        Empresa("UPDATE PARAPROD SET UnidadMedidaTiempo = ?", {QString::fromLatin1(c.modo)});
        Parametros();
        // The row is chosen before Edit, because the same column can behave differently by
        // operation: the price is refused on the internal 10 and worked out on the external 20.
        ASSERT_TRUE(rutas->Table2->Locate(QStringLiteral("NumeroOperacion"), c.operacion));
        rutas->Table2->Edit();
        const QString campo = QString::fromLatin1(c.campo);
        // The price starts from 0, so the 20 or the 10 read afterwards can only have been put
        // there by the check.
        if (campo == u"FactorConversionCompra")
            Poner(rutas->Table2, "Precio", 0);
        rutas->Table2->FieldByName(campo)->SetValue(c.valor);
        // The check receives the grid and not a field, so the column under test has to be the
        // selected one first.
        Columna(rutas->DBGridOperaciones, c.campo);
        mensajes.Mostrados.clear();
        const bool correcto = rutas->ValidacionDatosOK(rutas->DBGridOperaciones);
        // The factor's cases are judged by the price it leads to, the others by the field that was
        // typed into.
        TField *resultado =
            rutas->Table2->FieldByName(campo == u"FactorConversionCompra" ? QStringLiteral("Precio") : campo);
        // Numbers are compared without trailing zeros, so that a stored 1.500 reads "1.5" whatever
        // the scale of the column; other types are compared as plain text.
        const QString leido =
            resultado->DataType() == TFieldType::ftFloat || resultado->DataType() == TFieldType::ftSmallint
                ? resultado->AsBCD().Normalized().ToString()
                : resultado->AsString();
        EXPECT_EQ(leido, QString::fromUtf8(c.resultado));
        // The answer and the warning go together: false exactly when the case names a warning,
        // true when it names none.
        EXPECT_EQ(correcto, QByteArray(c.aviso).isEmpty());
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  QByteArray(c.aviso).isEmpty() ? QStringList() : QStringList{QString::fromUtf8(c.aviso)});
        // Nothing is posted. The next case starts again from the stored row, so the order of the
        // cases does not matter.
        rutas->Table2->Cancel();
    }
    // The catalogue filled the operation from "TORN".
    ASSERT_TRUE(rutas->Table2->Locate(QStringLiteral("NumeroOperacion"), 10));
    // The "TORN" case above read only the code itself, and its Cancel threw away whatever else the
    // check had filled in. It is typed again here to look at those other fields.
    rutas->Table2->Edit();
    Poner(rutas->Table2, "CodigoOperacion", QStringLiteral("TORN"));
    Columna(rutas->DBGridOperaciones, "CodigoOperacion");
    EXPECT_TRUE(rutas->ValidacionDatosOK(rutas->DBGridOperaciones));
    EXPECT_EQ(Texto(rutas->Table2, "Descripcion"), QStringLiteral("Torneado"));
    EXPECT_EQ(Texto(rutas->Table2, "DescripcionProceso"), QStringLiteral("Torno"));
    // An operation with alternatives keeps its number.
    Poner(rutas->Table2, "NumeroOperacion", 15);
    // Given Table2 instead of the grid, the check covers the record and finds the alternative
    // stored under number 10. A new number would leave that alternative pointing at an operation
    // that no longer exists.
    EXPECT_FALSE(rutas->ValidacionDatosOK(rutas->Table2));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0),
              QStringLiteral("Hay Operaciones Alternativas asociadas. Debe eliminarlas antes de cambiar el Número de "
                             "Operación."));
    rutas->Table2->Cancel();
}

// Each case goes through GrabarDatos, so a warning has to stop the saving as well. Four lines are
// refused and only the last one, C1 at operation 10, is stored.
TEST_F(ProdrutaTest, ComponentsRefusedWithTheirWarnings)
{
    Ruta(QString(), {10});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    // The refusals, in order: the article inside its own route, a route of S that is discontinued,
    // a route of S that does not exist, and operation 30 when the route has only 10. The last case
    // has an empty warning and differs from the fourth only in its operation.
    const struct
    {
        const char *componente, *tipo, *ruta;
        int operacion;
        const char *aviso;
    } casos[] = {
        {"A", "Pieza", "", 0, "¡No puede introducir como componente el mismo artículo padre!"},
        {"S", "Conjunto", "R2", 0,
         "¡La Ruta del Componente (o la de alguno de sus componentes) está en situación \"Discontinuada\"!"},
        {"S", "Conjunto", "R7", 0, "¡ No existe la Ruta del Componente !"},
        {"C1", "Pieza", "", 30, "¡ No existe la Operacion !"},
        {"C1", "Pieza", "", 10, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.componente);
        rutas->Table3->Append();
        Poner(rutas->Table3, "CodigoComponente", QString::fromLatin1(c.componente));
        Poner(rutas->Table3, "Tipo", QString::fromLatin1(c.tipo));
        Poner(rutas->Table3, "CodigoRutaComponente", QString::fromLatin1(c.ruta));
        Poner(rutas->Table3, "NumeroOperacion", c.operacion);
        mensajes.Mostrados.clear();
        rutas->GrabarDatos(rutas->Table3);
        const bool grabada = QByteArray(c.aviso).isEmpty();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  grabada ? QStringList() : QStringList{QString::fromUtf8(c.aviso)});
        // Cancel serves both outcomes: it drops a refused line that is still being entered, and
        // the new line that opens by itself after a saved one.
        rutas->Table3->Cancel();
    }
    // The single row carries sequence 10, the first number, so the four refused lines used up
    // none.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, CodigoComponente, NumeroOperacion FROM COMPONEN")),
              QStringList{QStringLiteral("10|C1|10")});
}

// Operations are numbered in steps of 1 and components in steps of 10. The test builds its route
// step by step, and each part uses the lines saved before it, so the order of the blocks matters.
TEST_F(ProdrutaTest, NewLinesNumbersAndDefaults)
{
    Ruta(QString(), {});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    // Without operations a component is consumed at none.
    rutas->Table3->Append();
    EXPECT_EQ(Texto(rutas->Table3, "NumeroSecuencia"), QStringLiteral("10"));
    EXPECT_EQ(Texto(rutas->Table3, "NumeroOperacion"), QStringLiteral("0"));
    rutas->Table3->Cancel();
    // Saving already opens the next line, and the second Append still gets number 2. Operations 1
    // and 2 are stored after the loop, which is why the line left waiting is number 3.
    for (int i = 0; i < 2; ++i) {
        rutas->Table2->Append();
        Poner(rutas->Table2, "CodigoProceso", QStringLiteral("P1"));
        rutas->GrabarDatos(rutas->Table2);
    }
    // Continuous entry: the next operation waits, numbered after the highest.
    EXPECT_EQ(rutas->Table2->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Texto(rutas->Table2, "NumeroOperacion"), QStringLiteral("3"));
    EXPECT_EQ(Texto(rutas->Table2, "UnidadTiempo"), QStringLiteral("Horas"));
    EXPECT_EQ(Texto(rutas->Table2, "OperacionCronometrada"), QStringLiteral("SI"));
    // The waiting third line is dropped. Left open, it could be taken for an operation of the
    // route by the steps that follow.
    rutas->Table2->Cancel();
    rutas->Table3->Append();
    Poner(rutas->Table3, "CodigoComponente", QStringLiteral("C1"));
    rutas->GrabarDatos(rutas->Table3);
    // C1 was saved as 10, so the line that opened after it is 20. Its operation is now 1 and no
    // longer 0, since the route has operations by this time; it is not the highest, which would be
    // 2.
    EXPECT_EQ(Texto(rutas->Table3, "NumeroSecuencia"), QStringLiteral("20"));
    EXPECT_EQ(Texto(rutas->Table3, "NumeroOperacion"), QStringLiteral("1"));
    rutas->Table3->Cancel();
    // An alternative starts as a copy of its operation.
    ASSERT_TRUE(rutas->Table2->Locate(QStringLiteral("NumeroOperacion"), 2));
    // Alternatives hang from the current operation, so Table2 has to stand on operation 2 before
    // the Append. The copy brings its number and its process P1, while Linea counts from 1 within
    // the operation.
    rutas->Table4->Append();
    EXPECT_EQ(Texto(rutas->Table4, "Linea"), QStringLiteral("1"));
    EXPECT_EQ(Texto(rutas->Table4, "NumeroOperacion"), QStringLiteral("2"));
    EXPECT_EQ(Texto(rutas->Table4, "CodigoProceso"), QStringLiteral("P1"));
    rutas->GrabarDatos(rutas->Table4);
    rutas->Table4->Cancel();
    // The PERT items: no leading comma, each token appended.
    rutas->DBGridEnter(rutas->DBGridOperaciones);
    // The menu items are looked up by name and passed as the sender, which is how the shared
    // handler can tell which condition was picked. The tokens are kept in the order of the clicks.
    rutas->AsignarOperacionPERTClick(rutas->FindComponent(QStringLiteral("PERTOperacionAnteriorIniciada1")));
    rutas->AsignarOperacionPERTClick(rutas->FindComponent(QStringLiteral("PERTForzarFinalizacion1")));
    EXPECT_EQ(Texto(rutas->Table2, "OperacionPERT"), QStringLiteral("Ant:1,Sig:3"));
    rutas->Table2->Cancel();
    // The function on its own, with an awkward start: the leading "@" goes, and the comma already
    // at the end is not doubled when the new token is joined.
    EXPECT_EQ(AnadirCondicionPERT(QStringLiteral("@Ant:1,"), QStringLiteral("Ant:3")), QStringLiteral("Ant:1,Ant:3"));
    // Deleting the operation takes its alternatives.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The handler takes the key by reference, so it needs a variable and not the constant. The
    // "SI" queued just before answers the question asked on deleting.
    Word tecla = vk::VK_DELETE;
    rutas->DBGridKeyDown(rutas->DBGridOperaciones, tecla, TShiftState(ssCtrl));
    // Operation 1 stays and operation 2 goes. The alternative saved above belonged to operation 2,
    // so OPERALT must end up empty.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion FROM OPERCION")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM OPERALT")), QStringList{QStringLiteral("0")});
}

// The first operation is given values unlike the defaults, "P/Hora" where a new line would have
// "Horas", so that a copied value cannot be mistaken for a default one.
TEST_F(ProdrutaTest, AddingWithDuplicationCopiesTheLineAddedAt)
{
    Ruta(QString(), {});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    rutas->Table2->Append();
    Poner(rutas->Table2, "CodigoProceso", QStringLiteral("P1"));
    Poner(rutas->Table2, "Descripcion", QStringLiteral("Fresado"));
    Poner(rutas->Table2, "UnidadTiempo", QStringLiteral("P/Hora"));
    rutas->GrabarDatos(rutas->Table2);
    // Saving left a new line open. It is dropped before the mode is switched, so that the next
    // Append starts from a stored row.
    rutas->Table2->Cancel();
    Word tecla = vk::VK_F5;
    // Ctrl+F5 switches the mode. The caption of "Agregar" is the visible sign of it and is
    // asserted, because without the mode the copy below would have no reason to happen.
    rutas->OnKeyDown()(rutas, tecla, ssCtrl);
    ASSERT_EQ(rutas->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar con Duplicación"));
    // The line copied is the one the table stands on when Append is called, so the cursor is
    // placed on operation 1 first.
    ASSERT_TRUE(rutas->Table2->Locate(QStringLiteral("NumeroOperacion"), 1));
    rutas->Table2->Append();
    // The values of the line it was added at over the defaults; its own number.
    EXPECT_EQ(Texto(rutas->Table2, "NumeroOperacion"), QStringLiteral("2"));
    EXPECT_EQ(Texto(rutas->Table2, "Descripcion"), QStringLiteral("Fresado"));
    EXPECT_EQ(Texto(rutas->Table2, "UnidadTiempo"), QStringLiteral("P/Hora"));
    rutas->Table2->Cancel();
}

// Row 0 is operation 10, with a memo of two lines and an alternative; row 1 is operation 20, with
// one line and none. The cells are judged by counting pixels of a colour, since what is drawn
// differs from the text of the field.
TEST_F(ProdrutaTest, OperationCellsShowAMemosFirstLineInGreyAndTheAlternativesMark)
{
    Ruta(QString(), {10, 20}, {10});
    Empresa("UPDATE OPERCION SET CodigoGama = ? WHERE NumeroOperacion = 10", {QStringLiteral("G1\r\nG2")});
    Empresa("UPDATE OPERCION SET CodigoGama = 'G1' WHERE NumeroOperacion = 20");
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    // The mark is drawn from the standard bitmaps, so they are created, and one is checked to be
    // there, before the grid is painted.
    CrearBitmapsEstandar();
    ASSERT_FALSE(TemaAplicacion().BMPInformacion.isNull());
    rutas->show();
    TQVNDBGrid *rejilla = rutas->DBGridOperaciones;
    // Finds a column's position by its field name, so the test does not depend on the order of the
    // columns; -1 when the grid has no such column.
    const auto columna = [rejilla](const char *Campo) {
        for (int i = 0; i < rejilla->Columns().Count(); ++i)
            if (rejilla->Columns().Items(i)->FieldName() == QLatin1String(Campo))
                return i;
        return -1;
    };
    // Grey is low saturation at middle lightness, which leaves out the white ground and black
    // text. The next one, for ink, takes anything darker than near white, whatever its colour.
    const auto gris = [](const QColor &c) { return c.saturation() < 30 && c.lightness() > 80 && c.lightness() < 200; };
    const auto tinta = [](const QColor &c) { return c.lightness() < 200; };
    // "G1" followed by "..." when the memo has more lines, in grey.
    rejilla->View()->scrollTo(rejilla->View()->model()->index(0, columna("CodigoGama")));
    const QImage dos = CeldaRejilla(*rejilla, 0, columna("CodigoGama"));
    const QImage una = CeldaRejilla(*rejilla, 1, columna("CodigoGama"));
    ASSERT_FALSE(dos.isNull());
    // Even a memo of one line is drawn in grey, so grey alone proves nothing about the dots. The
    // row with two lines must have more of it, because it shows the same "G1" and "..." as well.
    EXPECT_GT(PixelesQue(una, gris), 0);
    EXPECT_GT(PixelesQue(dos, gris), PixelesQue(una, gris));
    rejilla->View()->scrollTo(rejilla->View()->model()->index(0, 0));
    // The mark for the operation with alternatives, nothing (not even "NO") for the other.
    const auto azul = [](const QColor &c) { return c.blue() > 150 && c.red() < 100; };
    EXPECT_GT(PixelesQue(CeldaRejilla(*rejilla, 0, columna("TieneOpAlt")), azul), 0);
    EXPECT_EQ(PixelesQue(CeldaRejilla(*rejilla, 1, columna("TieneOpAlt")), tinta), 0);
}

// The button has to change just by moving from one route to another, with no click and no
// reopening of the form.
TEST_F(ProdrutaTest, TheDocumentsButtonFollowsTheRouteShown)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DOCUTRON")}));
    Ruta(QString(), {});
    Ruta(QStringLiteral("R9"), {});
    // The key of a document joins the article and the route with "|", so this one belongs to R9
    // and not to the route with the empty code of the same article.
    Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla) VALUES ('RUTA', 'A|R9')");
    CrearBitmapsEstandar();
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    // The pictures are compared as QImage, which compares by content; QPixmap has no such
    // comparison.
    const auto documentos = [rutas] {
        return rutas->pbDocumentacionElectronica->Glyph().toImage() == TemaAplicacion().BMPDocElectronicaON.toImage();
    };
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R9")}));
    EXPECT_TRUE(documentos());
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    EXPECT_FALSE(documentos());
    EXPECT_EQ(rutas->pbDocumentacionElectronica->Glyph().toImage(), TemaAplicacion().BMPDocElectronicaOFF.toImage());
}

// The same deletion is tried three times: with a statement that fails halfway, inside a
// transaction already open, and with nothing in its way. Only the last may remove anything.
TEST_F(ProdrutaTest, ARouteGoesWithAllItsLinesOrNotAtAll)
{
    Ruta(QStringLiteral("R1"), {10, 20}, {10}, {{10, 10}});
    Ruta(QStringLiteral("R2"), {10}, {10}, {{10, 10}});
    // The cascade's third statement fails.
    Sqlite3(QStringLiteral("CREATE TRIGGER Fija BEFORE DELETE ON OPERALT BEGIN SELECT RAISE(ABORT, 'fija'); END"));
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    rutas->Eliminar1RutaClick(nullptr);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));
    const QString cuenta = QStringLiteral("SELECT (SELECT COUNT(*) FROM RUTA WHERE CodigoArticulo = 'A'), (SELECT "
                                          "COUNT(*) FROM OPERCION), (SELECT COUNT(*) FROM OPERALT), (SELECT COUNT(*) "
                                          "FROM COMPONEN)");
    // All of both routes is still there: 2 headers, 2 + 1 operations, 2 alternatives and 2
    // components. The lines deleted before the failing statement have come back.
    EXPECT_EQ(Filas(cuenta), QStringList{QStringLiteral("2|3|2|2")});
    Sqlite3(QStringLiteral("DROP TRIGGER Fija"));
    // Inside a unit of work already open only the header would go: refused.
    {
        // The open transaction lasts only to the end of this block. It must be closed before the
        // final attempt, which would otherwise be refused as well.
        TTransaccion abierta;
        mensajes.Respuestas = {QStringLiteral("SI")};
        mensajes.Mostrados.clear();
        rutas->Eliminar1RutaClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  QStringList{QStringLiteral("¡ Este registro no puede eliminarse !")});
    }
    // R1 is looked up again, so the last deletion does not depend on where the failed attempts
    // left the cursor.
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    rutas->Eliminar1RutaClick(nullptr);
    // What remains is R2 alone, with one row in each table, so the deletion kept to the lines of
    // its own route.
    EXPECT_EQ(Filas(cuenta), QStringList{QStringLiteral("1|1|1|1")});
}

// Three routes use S: two as "Conjunto" with route R1 and one as "Pieza" with V1. Changing one of
// the first two and answering "SI" carries the new route to the other.
TEST_F(ProdrutaTest, AComponentsRouteChangedInRowsOfItsKind)
{
    // S needs a route R3 that exists and is in force, or the component would be refused before any
    // question about the other rows.
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('S', 'R3', 'En Vigor'), ('A', '', "
            "'En Vigor'), ('A', 'B', 'En Vigor'), ('C1', '', 'En Vigor')");
    Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "CodigoRutaComponente, Tipo, Cantidad) VALUES ('A', '', 10, 'S', 'R1', 'Conjunto', 1), ('A', 'B', 10, "
            "'S', 'R1', 'Conjunto', 1), ('C1', '', 10, 'S', 'V1', 'Pieza', 1)");
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    rutas->Table3->Edit();
    Poner(rutas->Table3, "CodigoRutaComponente", QStringLiteral("R3"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    rutas->GrabarDatos(rutas->Table3);
    // The count of 2 takes in the edited row as well as the one in route B. The "Pieza" row keeps
    // V1.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("2 Registros Actualizados ")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRutaComponente FROM COMPONEN ORDER BY 1, 2")),
              (QStringList{QStringLiteral("A|R3"), QStringLiteral("A|R3"), QStringLiteral("C1|V1")}));
}

// The flag is set before the form is created, since the test changes nothing afterwards and only
// looks at which pages are shown.
TEST_F(ProdrutaTest, TheWarehouseProgramShowsComponentsAndRemarks)
{
    ProgramaAlmacenForzado = true;
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    QStringList visibles;
    // The names found visible are listed in the order of this array, so the comparison says
    // nothing about the order of the tabs.
    for (const char *pagina : {"PagOperaciones", "PagComponentes", "PagOpAlternativas", "PagObservaciones"})
        if (rutas->Pagina(QString::fromLatin1(pagina))->TabVisible())
            visibles << QString::fromLatin1(pagina);
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("PagComponentes"), QStringLiteral("PagObservaciones")}));
}

// The route reaches the listing as a range whose two ends are equal, from A to A and from R1 to
// R1.
TEST_F(ProdrutaTest, ThePrintButtonListsTheCurrentRoute)
{
    Ruta(QStringLiteral("R1"), {});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    rutas->pbImprimirClick(nullptr);
    TfPRODLDHR *listado = nullptr;
    // The click hands back no form, so the listing is searched for among the registered
    // components, from the newest back. The cast gives null for those of another type and the
    // search goes on.
    TComponent &registro = TApplicationRegistry::Instance();
    for (int i = registro.ComponentCount() - 1; i >= 0 && !listado; --i)
        listado = dynamic_cast<TfPRODLDHR *>(registro.Components(i));
    ASSERT_NE(listado, nullptr) << mensajes.Lineas().join(u'|').toStdString();
    EXPECT_EQ(QStringList({listado->DesdeArticulo->Text(), listado->HastaArticulo->Text(), listado->DesdeRuta->Text(),
                           listado->HastaRuta->Text()})
                  .join(u' '),
              QStringLiteral("A A R1 R1"));
    // Taken once: the next listing starts with the whole range.
    EXPECT_TRUE(ArticuloRutaDesde.isEmpty());
}

// The search of each code column, by the operation's kind for the centre, and what it writes.
TEST_F(ProdrutaTest, SearchesOfTheGridsColumns)
{
    Ruta(QString(), {10});
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso) "
            "VALUES ('A', '', 20, 'Externa', '12')");
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QString()}));
    // Stands in for the search window: it records each search asked for and answers with the key
    // "7", so no window waits for a user.
    BusquedaGrabada busqueda;
    busqueda.Clave = {QStringLiteral("7")};
    // CodigoProceso appears twice: on the internal operation 10 it searches the processes, on the
    // external 20 the suppliers. The other columns are tried on operation 10 only.
    const struct
    {
        int operacion;
        const char *campo, *tabla;
    } casos[] = {{10, "CodigoOperacion", "CODIGOOP"}, {10, "CodigoProceso", "PROCESO"},
                 {20, "CodigoProceso", "PROVEEDR"},   {10, "CodigoOperario", "OPERARIO"},
                 {10, "CodigoGama", "GCNTROL"},       {10, "CodigoUtillaje", "UTILLAJE"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        ASSERT_TRUE(rutas->Table2->Locate(QStringLiteral("NumeroOperacion"), c.operacion));
        busqueda.Llamadas.clear();
        Columna(rutas->DBGridOperaciones, c.campo);
        rutas->DBGridDblClick(rutas->DBGridOperaciones);
        // A recorded call begins with the table's name and "="; only that part is compared. The
        // list was emptied for this case, so its first entry belongs to this double click, and a
        // search never made reads as empty text.
        EXPECT_EQ(busqueda.Llamadas.value(0).section(u'=', 0, 0), QString::fromLatin1(c.tabla));
        EXPECT_EQ(rutas->Table2->FieldByName(QString::fromLatin1(c.campo))->AsString(), QStringLiteral("7"));
        // The key was written into a row being edited; dropping it keeps the stored operation
        // unchanged for the next column.
        rutas->Table2->Cancel();
    }
}

} // namespace
