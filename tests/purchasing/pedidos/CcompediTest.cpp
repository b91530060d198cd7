// The purchase order form on the started program: an order deleted with its
// lines as one unit of work (also inside a caller's, and undone whole when a
// line cannot go), the header's supplier and date copied to every line, and
// the key's range.
#include "../DocumentoCompraPrueba.h"

#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/pedidos/Ccompedi.h>
#include <purchasing/pedidos/RegistroPedidosCompra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Works on the real form opened through the program launcher. Two equal orders of three lines
// exist, and the form stands on order 1, so order 2 shows whether an action touched more than it
// should.
class CcompediTest : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // Modules and forms have to be registered before the program starts, since SetUp later
        // asks for the form's class by its name.
        RegistrarModulosComerciales();
        RegistrarModulosYFormsCompras();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("PEDIDOC"), QStringLiteral("LPEDIDOC"), QStringLiteral("PROVEEDR"),
                                QStringLiteral("PARACCOM"), QStringLiteral("SERIE")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        for (int numero : {1, 2}) {
            Empresa("INSERT INTO PEDIDOC (NumeroPedido, Fecha, CodigoProveedor, CodigoMoneda, Cambio, Estado) VALUES "
                    "(?, '2025-03-03', 1, 1, 1, 'Pendiente')",
                    {numero});
            for (int linea : {1, 2, 3})
                Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Fecha, CodigoProveedor, CodigoArticulo, Cantidad, "
                        "Estado) VALUES (?, ?, '2025-03-03', 1, 'A', 1, 'Pendiente')",
                        {numero, linea});
        }
        TForm *abierto = nullptr;
        // The launcher creates the form and hands it back through abierto as a plain TForm; the
        // cast below checks that the registered class is the one under test.
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMPEDI")), abierto, QStringLiteral("fCCOMPEDI"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfCCOMPEDI *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        // Messages shown while opening are dropped, so the tests see those of their own actions.
        mensajes.Mostrados.clear();
    }
    // Counts orders and lines of the whole company as "orders/lines": "2/6" is the untouched start
    // and "1/3" one order gone with its lines.
    QString Filas()
    {
        return EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM PEDIDOC").toString() + u'/' +
               EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM LPEDIDOC").toString();
    }

    TfCCOMPEDI *form = nullptr;
};

TEST_F(CcompediTest, AnOrderGoesWithItsLinesOrNotAtAll)
{
    // The deletion asks first. Answering NO must leave the counts as they were, before the failing
    // and the successful deletions are tried.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    // The third line cannot go: every row stays.
    Sqlite3(QStringLiteral("CREATE TRIGGER TERCERA BEFORE DELETE ON LPEDIDOC WHEN OLD.Linea = 3 BEGIN SELECT "
                           "RAISE(ABORT, 'bloqueada'); END"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .join(u'|')
                    .contains(QStringLiteral("¡Se ha producido un error eliminando el registro: 1!")));
    Sqlite3(QStringLiteral("DROP TRIGGER TERCERA"));

    // Inside a caller's unit of work the lines go with the header, and with the caller's undo they stay.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    {
        // The form's own unit of work now runs inside this one. Within the block the deletion is
        // visible as 1/3, yet Deshacer brings back the order and its lines, so the inner work must
        // not have become final by itself.
        TTransaccion llamador;
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->EliminarDocumentoClick(nullptr);
        EXPECT_EQ(Filas(), QStringLiteral("1/3"));
        llamador.Deshacer();
    }
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
}

TEST_F(CcompediTest, HeaderSupplierAndDateGoToEveryLine)
{
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(2);
    form->Table1->FieldByName(QStringLiteral("Fecha"))->SetAsString(QStringLiteral("04/03/2025"));
    // Saving the header is what carries the supplier and date to the lines; the edits above
    // changed nothing but the header's fields.
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDOC WHERE NumeroPedido = 1 AND CodigoProveedor = 2 AND "
                             "date(Fecha) = '2025-03-04'")
                  .toInt(),
              3);
    // The three lines left with supplier 1 are those of order 2: the copy has to be limited to the
    // order being saved.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDOC WHERE CodigoProveedor = 1").toInt(), 3);
}

TEST_F(CcompediTest, TheKeyOfANewOrder)
{
    // Simulates leaving the key box with the given text. The result joins the messages shown with
    // "|abort" when the exit was refused.
    const auto salir = [this](const QString &Texto) { return SalidaClave(*form, mensajes, Texto); };
    form->AgregarDocumentoClick(nullptr);
    // Orders 1 and 2 exist, so the number proposed is 3.
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("3"));
    EXPECT_EQ(salir(QStringLiteral("0")), QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !|abort"));
    // Left empty without series: the new order goes, without a word.
    EXPECT_EQ(salir(QString()), QStringLiteral("|abort"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    // By series: an unknown one is told and the key waits; a known one gives its next number.
    Empresa("INSERT INTO PARACCOM (IdRegistro, SeriesPedidosC) VALUES (1, 'SI')");
    // Series 7 with NumeroDigitos 4 and no orders yet gives 7001 below, a number of four digits
    // with the series in front.
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (7, 4)");
    form->AgregarDocumentoClick(nullptr);
    // The caption shows that the same key box now asks for a series instead of an order number,
    // because SeriesPedidosC was switched on between the two additions.
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Serie"));
    EXPECT_EQ(salir(QStringLiteral("9")), QStringLiteral("¡ No existe la Serie !|abort"));
    EXPECT_EQ(salir(QStringLiteral("7")), QString());
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("7001"));
    // The order was only numbered, not saved; cancelling keeps the form from ending the test with
    // an insertion open.
    form->pbCancelarDocumentoClick(nullptr);
}

TEST_F(CcompediTest, PendingToReceiveAndTheStocksPage)
{
    Empresa("CREATE TABLE LENTRADA (NumeroRegistro INT, Linea INT, NumeroPedido INT, LineaPedido INT, Cantidad FLOAT)");
    Empresa("INSERT INTO LENTRADA VALUES (1, 1, 1, 1, 0.4), (1, 2, 1, 3, 1)");
    Empresa("UPDATE LPEDIDOC SET Estado = 'Terminado' WHERE NumeroPedido = 1 AND Linea = 3");
    // The receipts and the line state were written by SQL behind the form's back, so the table
    // must be read again before its calculated field is looked at.
    TModuloDatos::RefrescarTabla(form->Table2);
    QStringList pendientes;
    // Normalized() drops trailing zeros, so the comparison does not depend on how many decimals
    // the field keeps.
    for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next())
        pendientes
            << form->Table2->FieldByName(QStringLiteral("PendienteRecibirLinea"))->AsBCD().Normalized().ToString();
    // A finished line has nothing left to receive, whatever it received.
    EXPECT_EQ(pendientes, (QStringList{QStringLiteral("0.6"), QStringLiteral("1"), QStringLiteral("0")}));
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagStocks")));
    ASSERT_TRUE(form->Table2->FindKey({1, 1}));
    form->MostrarStocksArticulo();
    // The box shows text for the user, with a decimal comma and possibly padding, unlike the 0.6
    // with a point read from the field above.
    EXPECT_EQ(form->EditCantidadRecibida->text().trimmed(), QStringLiteral("0,4"));
}

} // namespace
