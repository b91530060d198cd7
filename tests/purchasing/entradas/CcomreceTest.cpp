// The receipt form on the started program: the key's range and a number
// taken meanwhile, a line typed and posted with its movement, a refused post
// undone whole, a new date posting the lines again, an invoiced receipt
// neither edited nor deleted, and the order import through the picker.
#include "../DocumentoCompraPrueba.h"

#include <support/datos/SentenciaArchivo.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/entradas/Ccomiped.h>
#include <purchasing/entradas/Ccomrece.h>
#include <purchasing/entradas/RegistroEntradas.h>
#include <purchasing/pedidos/RegistroPedidosCompra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the receipt form through the launcher by its registered name, works its handlers and
// tables directly, and checks the outcome with separate SQL on the company tables. Cases start
// from stored receipt 1, with the form's Table1 on that header and Table2 taking the typed lines.
// Answers go into mensajes.Respuestas before the action that asks for them, while shown messages
// gather in mensajes.Mostrados, so a case clears that list when it wants just the messages of its
// next step.
class CcomreceTest : public NegocioFixture
{
protected:
    // The registrations come before SetUp asks for the form class by name; without them that
    // lookup would have nothing to open.
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarModulosYFormsCompras();
        RegistrarEntradas();
    }
    void SetUp() override
    {
        // A fatal assertion leaves just the function it sits in, so the wrapper is what stops this
        // SetUp too when the base one fails.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("ENTRADA"), QStringLiteral("LENTRADA"), QStringLiteral("PEDIDOC"),
                                QStringLiteral("LPEDIDOC"), QStringLiteral("PROVEEDR"), QStringLiteral("PARACCOM"),
                                QStringLiteral("MOVIMTO"), QStringLiteral("ARTICULO")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, CodigoMoneda) VALUES (1, 'Uno', 1), (2, 'Dos', 1)");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Artículo A')");
        // With receipt 1 as the one stored row, the next free number is 2. Its date, 2026-03-10,
        // is the one the movements are expected to carry until the header changes.
        Empresa("INSERT INTO ENTRADA (NumeroRegistro, Fecha, Hora, CodigoProveedor, CodigoMoneda, Cambio, "
                "NumeroAsiento) VALUES (1, '2026-03-10', '1899-12-30 09:00:00', 1, 1, 1, 0)");
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMRECE")), abierto, QStringLiteral("fCCOMRECE"),
                       QStringLiteral("Create"));
        // The cast gives null when nothing was opened or the class is a different one, and the
        // assertion below then ends the case before the pointer is used.
        form = dynamic_cast<TfCCOMRECE *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        // Messages shown while opening are dropped, so cases read what their own steps cause.
        mensajes.Mostrados.clear();
    }
    // A line of article A typed into the grid's table and posted as the grid posts it.
    void LineaTecleada(const char *Cantidad, const char *Precio)
    {
        form->Table2->Append();
        form->Table2->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("A"));
        form->Table2->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QString::fromLatin1(Cantidad));
        form->Table2->FieldByName(QStringLiteral("Precio"))->SetAsString(QString::fromLatin1(Precio));
        // The fields are set directly and not by leaving grid columns, so the quantity is put by
        // hand on the list of modified columns before the post.
        form->Reglas().CamposModificados << QStringLiteral("Cantidad");
        form->GrabarDatos(form->Table2);
        // A refused post can leave the row in insert state. Cancelling it here lets the next step
        // work on the table without a half-entered line.
        if (form->Table2->State() == TDataSetState::dsInsert)
            form->Table2->Cancel();
    }
    static QString Cifra(const QVariant &Valor)
    {
        // Decimals are compared as normalized text, so 3 and 3.00 read alike. A value that does
        // not convert counts as 0.
        return Decimal::FromVariant(Valor).value_or(Decimal()).Normalized().ToString();
    }
    QString Movimientos()
    {
        // Gives one "quantity@price@date" entry for a line, in line order. The join goes through
        // the movement number kept on the line, so a line with no movement, or a movement no line
        // points to, does not appear.
        QStringList filas;
        for (const QVariantMap &f :
             bd::Filas(QStringLiteral("SELECT M.Cantidad, M.Precio, date(M.Fecha) AS Fecha FROM MOVIMTO M JOIN "
                                      "LENTRADA L ON L.NumeroMovimiento = M.Numero ORDER BY L.Linea")))
            filas << Cifra(f.value(QStringLiteral("Cantidad"))) + u'@' + Cifra(f.value(QStringLiteral("Precio"))) +
                         u'@' + f.value(QStringLiteral("Fecha")).toString();
        return filas.join(u' ');
    }

    TfCCOMRECE *form = nullptr;
};

TEST_F(CcomreceTest, TheKeyOfANewReceipt)
{
    // Leaves the key field with the given text and returns what was shown; "|abort" at the end
    // means that leaving was cut short, and an empty text means that the key was accepted.
    const auto salir = [this](const QString &Texto) { return SalidaClave(*form, mensajes, Texto); };
    form->AgregarDocumentoClick(nullptr);
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("2"));
    // 0 and 1000000000 are the nearest values outside the two ends of the range, so together they
    // check both limits.
    EXPECT_EQ(salir(QStringLiteral("0")), QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !|abort"));
    EXPECT_EQ(salir(QStringLiteral("1000000000")), QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !|abort"));
    // Another workstation takes number 2 meanwhile: the save takes the next one and says so.
    EXPECT_EQ(salir(QStringLiteral("2")), QString());
    // The form's receipt has supplier 1 and the row inserted behind it has supplier 2, so the
    // supplier found under number 3 tells whose receipt was stored there.
    form->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(1);
    Empresa("INSERT INTO ENTRADA (NumeroRegistro, Fecha, CodigoProveedor) VALUES (2, '2026-03-10', 2)");
    mensajes.Mostrados.clear();
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = 3").toInt(), 1);
    // Checks that the change of number was announced, without tying the case to the wording.
    EXPECT_FALSE(mensajes.Textos().isEmpty());
}

TEST_F(CcomreceTest, TypedLinesPostTheirMovementsAndFollowTheHeader)
{
    LineaTecleada("3", "4");
    EXPECT_EQ(Movimientos(), QStringLiteral("3@4@2026-03-10")) << mensajes.Textos().join(u'|').toStdString();
    // The line's amount is quantity by price: 3 × 4 = 12.
    EXPECT_EQ(Cifra(EscalarEmpresa("SELECT Importe FROM LENTRADA")), QStringLiteral("12"));

    // A movement the ledger refuses leaves no line behind.
    SentenciaArchivo("CREATE TRIGGER Falla BEFORE INSERT ON MOVIMTO BEGIN SELECT RAISE(ABORT, 'falla'); END");
    mensajes.Mostrados.clear();
    LineaTecleada("5", "1");
    // The trigger goes before the checks because the change of date below posts movements again
    // and would be refused as well.
    SentenciaArchivo("DROP TRIGGER Falla");
    EXPECT_TRUE(
        mensajes.Textos().contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));
    // The one line left is the first, 3 at 4; the line of 5 was undone together with its movement.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LENTRADA").toInt(), 1);

    // A new date, once confirmed, moves every line's movement; remarks alone move nothing.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Table1->Edit();
    // The date is typed day first and read back in ISO order, so 12/03/2026 has to come out as
    // 2026-03-12.
    form->Table1->FieldByName(QStringLiteral("Fecha"))->SetAsString(QStringLiteral("12/03/2026"));
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(Movimientos(), QStringLiteral("3@4@2026-03-12"));
    // Taken after the change of date. If saving the remarks posted the line again under another
    // movement, this number would no longer match.
    const int numero = EscalarEmpresa("SELECT NumeroMovimiento FROM LENTRADA").toInt();
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("Observaciones"))->SetAsString(QStringLiteral("nota"));
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(EscalarEmpresa("SELECT NumeroMovimiento FROM LENTRADA").toInt(), numero);
}

TEST_F(CcomreceTest, AnInvoicedReceiptStaysAsItIs)
{
    LineaTecleada("3", "4");
    Empresa("UPDATE LENTRADA SET NumeroFactura = 'F-1'");
    // The mark was written by SQL behind the form, so the table is read again before the rules can
    // see it.
    TModuloDatos::RefrescarTabla(form->Table2);
    mensajes.Mostrados.clear();
    // The refusal comes on entering edit state, before a field can be changed.
    EXPECT_THROW(form->Table1->Edit(), EAbort);
    // Deletion is answered with yes, so what keeps the receipt is the invoice mark and not the
    // answer.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("¡El registro ya ha sido facturado!"),
                           QStringLiteral("No se puede eliminar el registro: 1 por estar ya facturado.")}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LENTRADA").toInt(), 1);
}

TEST_F(CcomreceTest, ThePickerMarksWhatCompletesAnOrderLine)
{
    Empresa("INSERT INTO PEDIDOC (NumeroPedido, CodigoProveedor, Estado) VALUES (1, 1, 'Pendiente')");
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Precio, Estado) "
            "VALUES (1, 1, 1, 'A', 10, 2, 'Pendiente'), (1, 2, 1, 'A', 15, 2, 'Pendiente'), (1, 3, 1, 'A', 20, 2, "
            "'Pendiente')");
    TfCCOMIPED selector(form);
    // The supplier is a static member shared by all pickers, and it is set before the orders are
    // loaded.
    TfCCOMIPED::ProveedorImportacionPedidos = 1;
    selector.EditCodigoProveedor->SetText(QStringLiteral("1"));
    selector.CargarPedidos();
    ASSERT_TRUE(selector.LTemporal->FindKey({1, 1}));
    // The quantity is left at the full 10, so marking the line completes it.
    selector.DBGrid2DblClick(nullptr);
    ASSERT_TRUE(selector.LTemporal->FindKey({1, 2}));
    selector.LTemporal->Edit();
    // Taking 6 of 15 leaves 9 to receive: the line is marked but stays pending. The third line is
    // not touched and remains unmarked.
    selector.LTemporal->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QStringLiteral("6"));
    selector.LTemporal->Post();
    selector.DBGrid2DblClick(nullptr);
    QStringList marcadas;
    for (selector.LTemporal->First(); !selector.LTemporal->Eof(); selector.LTemporal->Next())
        marcadas << selector.LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() + u'/' +
                        selector.LTemporal->FieldByName(QStringLiteral("Estado"))->AsString();
    EXPECT_EQ(marcadas, (QStringList{QStringLiteral("SI/Terminado"), QStringLiteral("SI/Pendiente"),
                                     QStringLiteral("NO/Pendiente")}));

    // By article: 30 over 10, 15 and 20.
    mensajes.Respuestas = {QStringLiteral("A"), QStringLiteral("30")};
    // Calling the handler does not press the button, so its down state is set first.
    selector.pbConmutar->SetDown(true);
    selector.pbConmutarClick(selector.pbConmutar);
    QStringList repartidas;
    for (selector.LTemporal->First(); !selector.LTemporal->Eof(); selector.LTemporal->Next())
        repartidas << selector.LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsString() + u'/' +
                          selector.LTemporal->FieldByName(QStringLiteral("Estado"))->AsString();
    // The 30 are dealt out in line order: 10 and 15 are covered whole, and the remaining 5 of 20
    // leave the third pending. The second shows 15 and not 6, so the earlier partial quantity is
    // not kept.
    EXPECT_EQ(repartidas, (QStringList{QStringLiteral("10/Terminado"), QStringLiteral("15/Terminado"),
                                       QStringLiteral("5/Pendiente")}));
    EXPECT_EQ(TfCCOMIPED::ModalidadImportacionPedidos, QStringLiteral("Articulo-Cantidad"));
    // The mode is static and outlives the picker, so it is set back for the cases that run later
    // in the same process.
    TfCCOMIPED::ModalidadImportacionPedidos = QStringLiteral("Proveedor");
}

} // namespace
