// "Vencimientos Calculados" on the started program: nothing shown until the
// invoice is set, then only its payables; a new row's defaults from the
// invoice and the supplier, the checks of a row before it is kept, the key
// that cannot change, continuous entry, and the full key given to the
// electronic documentation.
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <purchasing/facturas/Ccomvenc.h>
#include <purchasing/facturas/RegistroFacturasCompra.h>
#include <purchasing/pedidos/RegistroPedidosCompra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Puts one supplier, its ledger account, two invoices and three payables in the company database,
// then opens the fCCOMVENC form through the program's launcher. A test sets the form's supplier
// and invoice number, calls FiltrarPagos, and from then on works on Table1, the dataset the form
// edits. A refused step raises EAbort and leaves its text in mensajes, so what was shown earlier
// has to be cleared before a list of messages is compared.
class CcomvencTest : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarModulosYFormsCompras();
        RegistrarFormsFacturasCompra();
    }
    void SetUp() override
    {
        // A fatal assertion leaves only the function it is in; this wrapper ends this SetUp too
        // when the base one fails.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FACTURAC"), QStringLiteral("PAGO"), QStringLiteral("PROVEEDR"),
                                        QStringLiteral("CUENTA")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, CuentaContable, CodigoBancoPago) VALUES (1, 'Uno', "
                "'40000001', 3)");
        // The account is needed here as well as in the supplier's row: with CUENTA emptied, the
        // last test sees Append refused.
        Empresa("INSERT INTO CUENTA (Codigo) VALUES ('40000001')");
        // PAGO.NumeroEfecto holds the invoice's NumeroDocumento, so FP-1 owns the payables
        // numbered 7 and FP-2 those numbered 8.
        Empresa("INSERT INTO FACTURAC (CodigoProveedor, NumeroFactura, Ejercicio, NumeroDocumento, Fecha, "
                "CodigoFPago, CodigoIBAN, CodigoMoneda, Cambio) VALUES (1, 'FP-1', 2025, 7, '2025-03-15', 1, "
                "'ES0012345678', 1, 1), (1, 'FP-2', 2025, 8, '2025-03-16', 1, '', 1, 1)");
        // Two payables for document 7 and one for 8: a filter that let everything through would
        // count 3, not 2, and the next free order of document 7 is 3.
        for (const auto &[numero, orden] : {std::pair{7, 1}, std::pair{7, 2}, std::pair{8, 1}})
            Empresa("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, Situacion) "
                    "VALUES (2025, ?, ?, '2025-04-15', 50, 'Iniciativa Propia')",
                    {numero, orden});
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMVENC")), abierto, QStringLiteral("fCCOMVENC"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfCCOMVENC *>(abierto);
        ASSERT_NE(form, nullptr);
        // Drops whatever was shown while opening; the last test compares the whole list without
        // clearing it first.
        mensajes.Mostrados.clear();
    }
    int Filas()
    {
        int n = 0;
        // Moves the form's own cursor and leaves it past the last row, so a test that needs a
        // given row must position the table again.
        for (form->Table1->First(); !form->Table1->Eof(); form->Table1->Next())
            ++n;
        return n;
    }
    QString Campo(const char *Nombre) { return form->Table1->FieldByName(QString::fromLatin1(Nombre))->AsString(); }
    // Posts the row; the warnings shown, "|abort" when it was refused.
    QString Grabar()
    {
        mensajes.Mostrados.clear();
        try {
            form->Table1->Post();
        } catch (const EAbort &) {
            // Only EAbort counts as a refusal; another exception goes through and fails the test.
            // The row stays in edition, so the caller can correct a field and post again.
            return mensajes.Textos().join(u'|') + QStringLiteral("|abort");
        }
        return mensajes.Textos().join(u'|');
    }

    TfCCOMVENC *form = nullptr;
};

TEST_F(CcomvencTest, SoloLosPagosDeLaFactura)
{
    EXPECT_EQ(Filas(), 0);
    form->CodigoProveedor = QStringLiteral("1");
    form->NumeroFactura = QStringLiteral("FP-1");
    ASSERT_TRUE(form->FiltrarPagos());
    EXPECT_EQ(Filas(), 2);
    // No invoice has this number, and its apostrophe would break a statement built by pasting the
    // text in; the answer must be a plain false.
    form->NumeroFactura = QStringLiteral("O'Brien");
    EXPECT_FALSE(form->FiltrarPagos());
}

TEST_F(CcomvencTest, FilaNuevaComprobacionesYClave)
{
    form->CodigoProveedor = QStringLiteral("1");
    form->NumeroFactura = QStringLiteral("FP-1");
    ASSERT_TRUE(form->FiltrarPagos());
    form->Table1->Append();
    // Year, document 7, IBAN and payment method come from the invoice, account and bank 3 from the
    // supplier, and order 3 follows the existing 1 and 2.
    EXPECT_EQ(Campo("Ejercicio") + u'|' + Campo("NumeroEfecto") + u'|' + Campo("NumeroOrden") + u'|' +
                  Campo("CodigoCuenta") + u'|' + Campo("CodigoBanco") + u'|' + Campo("CodigoIBAN") + u'|' +
                  Campo("Situacion") + u'|' + Campo("CodigoFPago"),
              u"2025|7|3|40000001|3|ES0012345678|Iniciativa Propia|1");
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("FechaVencimiento"))->IsNull());
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("Importe"))->IsNull());

    // Date and amount are both empty here, yet only the date is reported: the checks stop at the
    // first failure, so each correction below uncovers the next one.
    EXPECT_EQ(Grabar(), u"¡ Debe introducir la fecha vencimiento !|abort");
    form->Table1->FieldByName(QStringLiteral("FechaVencimiento"))->SetAsString(QStringLiteral("15/05/2025"));
    form->Table1->FieldByName(QStringLiteral("Importe"))->SetAsString(QStringLiteral("0"));
    EXPECT_EQ(Grabar(), u"¡ El importe no puede ser cero !|abort");
    form->Table1->FieldByName(QStringLiteral("Importe"))->SetAsString(QStringLiteral("25"));
    form->Table1->FieldByName(QStringLiteral("Situacion"))->SetAsString(QStringLiteral("Remesable"));
    EXPECT_EQ(Grabar(), u"El dato introducido en el campo Situacion es incorrecto|abort");
    form->Table1->FieldByName(QStringLiteral("Situacion"))->SetAsString(QStringLiteral("Iniciativa Proveedor"));
    EXPECT_EQ(Grabar(), u"");
    // Counted in the database, not in the form's table: the two seeded rows plus the one just
    // kept.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PAGO WHERE NumeroEfecto = 7").toInt(), 3);
    // Entry goes on in a new empty row.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Campo("NumeroOrden"), u"4");
    // Gives up the unfilled row, which would not pass the checks if it were posted.
    form->Table1->Cancel();

    // The order number of a kept row is its key.
    form->Table1->First();
    form->DBGrid1->SetSelectedIndex(0);
    mensajes.Mostrados.clear();
    EXPECT_THROW(form->Table1->Edit(), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No se puede modificar la clave del registro !")});
}

TEST_F(CcomvencTest, ProveedorSinCuentaYClaveDocumentacion)
{
    form->CodigoProveedor = QStringLiteral("1");
    form->NumeroFactura = QStringLiteral("FP-2");
    ASSERT_TRUE(form->FiltrarPagos());
    QString documento;
    // The replacement service keeps a reference to the local documento, so it must be removed
    // before the test ends.
    ServiciosMaestro().DocumentacionElectronica = [&documento](const QString &, const QString &Clave) {
        documento = Clave;
    };
    form->Table1->First();
    form->DocumentacionElectronica1VencimientosClick(nullptr);
    ServiciosMaestro().DocumentacionElectronica = nullptr;
    // Year, document and order together: the order alone would not tell this payable from the
    // first one of FP-1.
    EXPECT_EQ(documento, u"2025|8|1");

    // The supplier still names 40000001; the account has to exist in CUENTA, not just be written
    // in the supplier's row.
    Empresa("DELETE FROM CUENTA");
    EXPECT_THROW(form->Table1->Append(), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El proveedor no tiene asignada la cuenta contable!")});
    // The refused Append must leave no half-made row behind.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
}

} // namespace
