// The operations in progress of article P-001's open orders: columns by
// operation, what waits before the next operation, the corrections of an
// inventory cell and of the planned quantity, and a read-only right.
#include "LanzamientoFixture.h"

#include <genew/data/FuncionesValores.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/Grids.h>
#include <platform/ui/StdCtrls.h>
#include <production/lanzamiento/OperacionesEnCurso.h>
#include <production/lanzamiento/Prodofar.h>

namespace qvn::test {
namespace {

// These tests load the in-progress operations of article P-001 and correct them, first through the
// functions and then through the form. SetUp leaves one open order, number 1 for 100 pieces,
// without operations, so each test that needs columns calls Operaciones before it adds reports
// with Parte. Results are read either from the loaded lines, found with Linea, or straight from
// the tables, which shows what a correction really wrote.
class OperacionesEnCurso : public LanzamientoFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LanzamientoFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARTE")}));
        RutaCamino();
        Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad, Situacion) VALUES (1, 'P-001', "
                               "100, 'Abierta')"));
    }
    // Sequence and operation number are both i * 10, so Operaciones(3) writes 10, 20 and 30, each
    // planned at 100 pieces.
    void Operaciones(int Numero)
    {
        for (int i = 1; i <= Numero; ++i)
            Empresa(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, "
                                   "NumeroOperacion, Descripcion, Cantidad, SituacionOrden) VALUES (1, ?, 'P-001', ?, "
                                   "?, 100, 'Abierta')"),
                    {i * 10, i * 10, QStringLiteral("Op %1").arg(i * 10)});
    }
    // The report takes its number from the sequence, so one call per sequence keeps the report
    // numbers distinct. Grade '2' and counted pieces are fixed here, and the form test relies on
    // that grade when it hides it.
    void Parte(int Secuencia, int Terminada)
    {
        Empresa(QStringLiteral("INSERT INTO PARTE (CodigoOperario, NumeroParte, NumeroOrden, NumeroSecuencia, "
                               "CantidadTerminada, GradoAvance, PiezasContables) VALUES (7, ?, 1, ?, ?, '2', 'SI')"),
                {Secuencia, Secuencia, Terminada});
    }
    // The key is the order number padded to eight digits followed by the label, so this finds
    // lines of order 1 only. The pointer leads into O.Lineas and lasts no longer than O; callers
    // assert it before use because a missing line gives null.
    const TLineaOperacionesEnCurso *Linea(const TOperacionesEnCurso &O, const QString &Etiqueta)
    {
        for (const TLineaOperacionesEnCurso &l : O.Lineas)
            if (l.Clave == QStringLiteral("00000001") + Etiqueta)
                return &l;
        return nullptr;
    }
};

TEST_F(OperacionesEnCurso, ColumnsAreTheFirst25OperationsAndInventoryWaitsBeforeTheNext)
{
    // Thirty operations are more than the 25 columns, so the last title must be 250 and not 300.
    Operaciones(30);
    Parte(10, 50);
    Parte(20, 30);
    const TOperacionesEnCurso o = CargarOperacionesEnCurso(QStringLiteral("P-001"));
    ASSERT_EQ(o.Titulos.size(), 25);
    EXPECT_EQ(o.Titulos.first(), u"10 - Op 10");
    EXPECT_EQ(o.Titulos.last(), u"250 - Op 250");
    const TLineaOperacionesEnCurso *inventario = Linea(o, QStringLiteral("07-Inventario"));
    ASSERT_TRUE(inventario);
    // What waits after an operation is what it finished less what the next one finished: 50 - 30 =
    // 20 after operation 10, and 30 - 0 = 30 after operation 20, as 30 has no report.
    EXPECT_EQ(inventario->Valores.value(0).Normalized(), Decimal(20));
    EXPECT_EQ(inventario->Valores.value(1).Normalized(), Decimal(30));
    const TLineaOperacionesEnCurso *cabecera = Linea(o, QStringLiteral("01-Descripcion"));
    ASSERT_TRUE(cabecera);
    EXPECT_TRUE(cabecera->Descripcion.startsWith(QStringLiteral("OF: 1 del "))) << cabecera->Descripcion.toStdString();
    // No planned quantity line for an operation of none, and none for orders of other articles.
    EXPECT_TRUE(CargarOperacionesEnCurso(QStringLiteral("A-001")).Lineas.isEmpty());
}

// 40 waiting corrected to 35: a counted report of -5 for operator 9999; a
// typed text that is not a number records nothing.
TEST_F(OperacionesEnCurso, AnInventoryCorrectionIsAReportOfTheDifference)
{
    Operaciones(2);
    EXPECT_FALSE(CorregirInventarioOperacion(1, 20, Decimal(40), QStringLiteral("abc"), QStringLiteral("2")));
    EXPECT_TRUE(CorregirInventarioOperacion(1, 20, Decimal(40), QStringLiteral("35"), QStringLiteral("2")));
    // Correcting 35 to 35 succeeds but leaves no report, as the difference is zero. The query
    // below has no filter, so a row from this call or from the "abc" one would show up beside the
    // single -5.
    EXPECT_TRUE(CorregirInventarioOperacion(1, 20, Decimal(35), QStringLiteral("35"), QStringLiteral("2")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoOperario, NumeroOrden, NumeroSecuencia, CantidadTerminada, "
                                   "GradoAvance, PiezasContables FROM PARTE")),
              QStringList{QStringLiteral("9999|1|20|-5|2|SI")});
}

// A real quantity offered as the planned one scales every operation in
// proportion; a read-only right refuses both corrections.
TEST_F(OperacionesEnCurso, TheRealQuantityBecomesThePlannedOneUnlessReadOnly)
{
    Operaciones(2);
    // Unequal plans, 100 and 200, tell scaling in proportion apart from writing the same quantity
    // in every operation.
    Empresa(QStringLiteral("UPDATE OORDEN SET Cantidad = 200 WHERE NumeroSecuencia = 20"));
    Parte(10, 50);
    std::unique_ptr<TfPRODOFAR> form(TForm::Create<TfPRODOFAR>(nullptr));
    form->EditCodigoArticulo->SetText(QStringLiteral("P-001"));
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(form->EditDescripcionArticulo->Text(), u"Producto");
    // The search starts at row 1, past the heading, and gives -1 when no row matches. It is a
    // lambda so that the row is looked up afresh after each click.
    const auto real = [&form] {
        for (int f = 1; f < form->DBGrid1->RowCount(); ++f)
            if (form->DBGrid1->Cells(0, f).contains(QStringLiteral("Cantidad Real")))
                return f;
        return -1;
    };
    ASSERT_GT(real(), 0);
    // Grade "2" hidden: its cells are drawn empty while their lines stay.
    EXPECT_EQ(form->DBGrid1->Cells(1, real()), TextoImporte(Decimal(50), 2));
    form->pbVerGradoAvanceDos->click();
    EXPECT_TRUE(form->DBGrid1->Cells(1, real()).isEmpty());
    form->pbVerGradoAvanceDos->click();
    const auto planificadas = [this] {
        return Filas(QStringLiteral("SELECT NumeroSecuencia, Cantidad FROM OORDEN ORDER BY NumeroSecuencia"));
    };
    SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
    // The right is a list of program titles kept with the user, so the session's user has to be
    // the one updated here.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'"),
            {QStringLiteral("Consulta de Operaciones en Curso por Artículo")});
    form->DBGrid1->SelectCell(1, real());
    // The "SI" is ready even though the right forbids the change, so unchanged quantities cannot
    // be put down to an unanswered question.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->DBGrid1DblClick(nullptr);
    EXPECT_EQ(planificadas(), (QStringList{QStringLiteral("10|100"), QStringLiteral("20|200")}));

    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = '' WHERE Codigo = 'ADMIN'"));
    form->DBGrid1->SelectCell(1, real());
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->DBGrid1DblClick(nullptr);
    // The real 50 against the planned 100 of operation 10 gives a factor of 0.5: 100 becomes 50
    // and 200 becomes 100. The order's own quantity follows, from 100 to 50.
    EXPECT_EQ(planificadas(), (QStringList{QStringLiteral("10|50"), QStringLiteral("20|100")}))
        << mensajes.Lineas().join(u'\n').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT Cantidad FROM ORDEN")), QStringList{QStringLiteral("50")});
}

} // namespace
} // namespace qvn::test
