// The series master: the key range, the series check in its order, the
// deletion check against the invoices in the block, and the lookups.
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <masters/Factseri.h>
#include <masters/RegistroMaestros.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBGrids.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the series window from the main menu against test tables and judges it by the warnings
// shown and the rows left in SERIE. SetUp secures the tables; a test then lays down the rows it
// wants, calls Abrir and works through form, which the helpers share. Serie writes rows by SQL,
// past the window's checks, while Grabar types a row in and goes through them. Messages gather in
// mensajes.Mostrados, so it is emptied before the step being judged, and answers are put in
// mensajes.Respuestas before the click that asks.
class Series : public NegocioFixture
{
protected:
    void AntesDeArrancar() override { RegistrarFormsMaestros(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("SERIE"), QStringLiteral("FPAGO")}));
    }
    // The result is null when the main window has no such instance, so callers assert it before
    // going on. Messages shown while opening are dropped here.
    TfFACTSERI *Abrir()
    {
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("MaestrodeSeries1")))->Click();
        form = dynamic_cast<TfFACTSERI *>(principal->Instancia(QStringLiteral("fFACTSERI")));
        mensajes.Mostrados.clear();
        return form;
    }
    void Serie(int codigo, int digitos, const QString &cuenta = {})
    {
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, ModalidadIVA, NumeroDigitos, "
                               "CodigoCuentaContable) VALUES (?, 'S', 'Normal', ?, ?)"),
                {codigo, digitos, cuenta});
    }
    // A new series saved through the form; the warnings it gave, joined.
    QString Grabar(qint64 codigo, int digitos, const QString &cuenta = {},
                   const QString &iva = QStringLiteral("Normal"))
    {
        mensajes.Mostrados.clear();
        form->AgregarClick(nullptr);
        auto poner = [this](const char *campo, const QString &valor) {
            form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
        };
        poner("Codigo", QString::number(codigo));
        poner("NumeroDigitos", QString::number(digitos));
        poner("CodigoCuentaContable", cuenta);
        poner("ModalidadIVA", iva);
        form->pbConformeClick(nullptr);
        // A refused row stays in insert with its code still typed. After a save the form may
        // already be on a fresh insert, whose Codigo is empty, so the state alone would not tell
        // the two apart.
        const bool grabada = form->Table1->State() != TDataSetState::dsInsert ||
                             form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString().isEmpty();
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->pbCancelarClick(nullptr);
        // Gives for example "no:¡No existe la cuenta!", or just "grabada:" when no warning came;
        // several warnings keep the order in which they were shown.
        return (grabada ? QStringLiteral("grabada") : QStringLiteral("no")) + QLatin1Char(':') +
               mensajes.Textos(QStringLiteral("A")).join(QLatin1Char('|'));
    }
    TfFACTSERI *form = nullptr;
};

} // namespace

// The limits 0 and 999999999 themselves pass; one step beyond, -1 and 1000000000 are refused. A
// refusal means both a warning and an EAbort, which breaks off the column exit.
TEST_F(Series, KeyRangeOnLeavingTheCodeColumn)
{
    ASSERT_TRUE(Abrir());
    const struct
    {
        const char *codigo;
        bool valido;
    } casos[] = {{"0", true}, {"999999999", true}, {"-1", false}, {"1000000000", false}, {"12", true}};
    for (const auto &c : casos) {
        form->AgregarClick(nullptr);
        form->Table1->FieldByName(QStringLiteral("Codigo"))->SetText(QString::fromUtf8(c.codigo));
        mensajes.Mostrados.clear();
        if (c.valido) {
            EXPECT_NO_THROW(form->DBGrid1ColExit(form->DBGrid1)) << c.codigo;
            EXPECT_TRUE(mensajes.Mostrados.empty()) << c.codigo;
        } else {
            EXPECT_THROW(form->DBGrid1ColExit(form->DBGrid1), EAbort) << c.codigo;
            EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                      QStringList{QStringLiteral("¡ El valor debe estar entre 0 y 999999999 !")})
                << c.codigo;
        }
        form->pbCancelarClick(nullptr);
    }
}

// What one case saves is in the table for the next. NumeroDigitos is the length of the whole
// invoice number: series 15 with 5 digits holds 15000 to 15999, and series 1 with 5 would hold
// 10000 to 19999 and clash. With 4 digits it holds 1000 to 1999 and fits.
TEST_F(Series, SeriesCheckInItsOrder)
{
    Empresa(QStringLiteral("CREATE TABLE CUENTA (Codigo VARCHAR(10) NOT NULL, Titulo VARCHAR(40) NULL, "
                           "CONSTRAINT CUENTA_Clave1 PRIMARY KEY (Codigo))"));
    Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo) VALUES ('4300001', 'Clientes')"));
    ASSERT_TRUE(Abrir());
    // Series 0 is accepted beside the others, and 12345 clashes with series 1 although its code is
    // longer than its 4 digits. An empty account passes, an unknown one does not. An empty
    // ModalidadIVA is refused without a warning. In the last case two checks fail, the account's
    // warning coming first.
    const struct
    {
        qint64 codigo;
        int digitos;
        const char *cuenta, *iva, *esperado;
    } casos[] = {
        {15, 5, "", "Normal", "grabada:"},
        {1, 5, "", "Normal", "no:¡La serie 15 y la actual se solapan!"},
        {1, 4, "", "Normal", "grabada:"},
        {0, 4, "", "Normal", "grabada:"},
        {12345, 4, "", "Normal", "no:¡La serie 1 y la actual se solapan!"},
        {16, 5, "4300001", "Normal", "grabada:"},
        {17, 5, "999", "Normal", "no:¡No existe la cuenta!"},
        {18, 5, "999", "", "no:¡No existe la cuenta!"},
        {19, 5, "", "", "no:"},
        {20, 5, "", "IVA Incluido", "grabada:"},
        {2, 5, "999", "Normal", "no:¡No existe la cuenta!|¡La serie 20 y la actual se solapan!"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Grabar(c.codigo, c.digitos, QString::fromUtf8(c.cuenta), QString::fromUtf8(c.iva)),
                  QString::fromUtf8(c.esperado))
            << c.codigo;
    // The five saved are 15, 1, 0, 16 and 20; a refused row must leave nothing behind.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SERIE")).toInt(), 5);
}

// Tries the overlap from both sides: first the new block surrounds the stored one, 10000 to 19999
// over 15000 to 15999, then it lies inside it.
TEST_F(Series, OverlapListsEachOtherSeries)
{
    Serie(15, 5);
    ASSERT_TRUE(Abrir());
    EXPECT_EQ(Grabar(1, 5), QStringLiteral("no:¡La serie 15 y la actual se solapan!"));
    Empresa(QStringLiteral("DELETE FROM SERIE"));
    Serie(1, 5);
    EXPECT_EQ(Grabar(15, 5), QStringLiteral("no:¡La serie 1 y la actual se solapan!"));
    // Series 3 holds 30000 to 39999, away from 15000 to 15999, so the warning must still name
    // series 1 alone.
    Serie(3, 5);
    EXPECT_EQ(Grabar(15, 5), QStringLiteral("no:¡La serie 1 y la actual se solapan!"));
    EXPECT_EQ(Grabar(2, 4), QStringLiteral("grabada:"));
}

TEST_F(Series, NoSeriesGoesWhileAnInvoiceIsInItsBlock)
{
    Serie(9, 10);
    Serie(12, 6);
    ASSERT_TRUE(Abrir());
    // Without an invoice table there are no invoices: the series goes.
    form->Table1->FindKey({12});
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SERIE WHERE Codigo = 12")).toInt(), 0);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty()) << mensajes.Textos().join('|').toStdString();

    // Created with the window already open, so the check has to notice the table at the deletion
    // and not just at opening. BIGINT is needed: 9000000001 does not fit a 32-bit integer.
    Empresa(QStringLiteral("CREATE TABLE FACTURA (NumeroFactura BIGINT NOT NULL, "
                           "CONSTRAINT FACTURA_Clave1 PRIMARY KEY (NumeroFactura))"));
    // A ten-digit number beginning with 9 falls in the block of series 9, 9000000000 to
    // 9999999999.
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura) VALUES (9000000001)"));
    form->Table1->FindKey({9});
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("No es posible eliminar la serie porque tiene facturas relacionadas"),
                           QStringLiteral("¡ Este registro no puede eliminarse !")}));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SERIE WHERE Codigo = 9")).toInt(), 1);

    // Series 0 holds every number of up to nine digits.
    Serie(0, 4);
    // The number 5 has a single digit while the series says 4: for series 0 that length is no
    // lower limit.
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura) VALUES (5)"));
    form->pbRefrescarClick(nullptr);
    ASSERT_TRUE(form->Table1->FindKey({0}));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    Word tecla = vk::VK_DELETE;
    // Ctrl+Delete in the grid is held to the same invoice check as Eliminar1Click, but closes with
    // a different message.
    form->DBGrid1KeyDown(form->DBGrid1, tecla, ssCtrl);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("No es posible eliminar la serie porque tiene facturas relacionadas"),
                           QStringLiteral("¡No ha sido posible eliminar la línea!")}));
}

// Follows a lookup both ways: the stored code 2 shows as "Giro 30", and the name "Contado" typed
// into the cell stores code 1.
TEST_F(Series, LookupsShowNamesAndSetCodes)
{
    Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion) VALUES (1, 'Contado'), (2, 'Giro 30')"));
    Serie(5, 6);
    Empresa(QStringLiteral("UPDATE SERIE SET FormaPago = 2, EmpresaContable = 1"));
    ASSERT_TRUE(Abrir());
    form->Table1->First();
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("DescripcionFormaPago"))->DisplayText(), "Giro 30");
    EXPECT_FALSE(form->Table1->FieldByName(QStringLiteral("NombreEmpresaContable"))->DisplayText().isEmpty());
    // A list reads its key and the value it shows, not the whole table.
    auto *lista = dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("TablaDescripcionFormaPago")));
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->FieldCount(), 2);
    TColumn *columna = form->ColumnaRejilla(QStringLiteral("DescripcionFormaPago"));
    ASSERT_TRUE(columna);
    EXPECT_EQ(columna->Title().Caption(), QStringLiteral("Forma Pago"));
    form->DBGrid1->SetSelectedIndex(columna->Index());
    ASSERT_TRUE(form->DBGrid1->SetCellText(columna, QStringLiteral("Contado")));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FormaPago"))->AsInteger(), 1);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FormaPago FROM SERIE WHERE Codigo = 5")).toInt(), 1);
    form->pbCancelarClick(nullptr);
    form->Table1->First();

    // The account search on "Cuenta Contable"; cancelled, the row stays in edit.
    Empresa(QStringLiteral("CREATE TABLE CUENTA (Codigo VARCHAR(15) NOT NULL PRIMARY KEY, Descripcion VARCHAR(60))"));
    Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Descripcion) VALUES ('4300001', 'Clientes')"));
    TModalScript guion;
    TBusquedaVista vista;
    // The search is modal, so its answer is queued before the double click that opens it; vista
    // takes down what the search was showing.
    guion.Answer(
        ElegirEnBusqueda(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("4300001"), &vista));
    form->DBGrid1->SetSelectedIndex(form->ColumnaRejilla(QStringLiteral("CodigoCuentaContable"))->Index());
    form->DBGrid1DblClick(form->DBGrid1);
    EXPECT_EQ(vista.NombreTabla, QStringLiteral("CUENTA"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("CodigoCuentaContable"))->AsString(), "4300001");
    form->pbCancelarClick(nullptr);
    // No row has this code, so nothing can be chosen, and the field must stay empty as the cancel
    // above left it.
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), QStringLiteral("no existe")));
    form->DBGrid1DblClick(form->DBGrid1);
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("CodigoCuentaContable"))->AsString().isEmpty());
}

// The window's fields are the table's as the structure file has them, the
// user's own fields (CAMPOUSR) included, beside the lookups.
TEST_F(Series, AUserFieldOfTheSeriesIsAFieldOfItsWindow)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CAMPOUSR")}));
    // The description of the field goes in through General and the real column through Empresa,
    // both before Abrir so that the opening window meets them.
    General(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo, NombreCampo, TipoCampo, LongitudCampo) "
                           "VALUES ('SERIE', 1, 'Zona', 'Alfanumerico', '20')"));
    Empresa(QStringLiteral("ALTER TABLE SERIE ADD Zona VARCHAR(20) NULL"));
    Serie(7, 6);
    Empresa(QStringLiteral("UPDATE SERIE SET Zona = 'Norte'"));
    ASSERT_TRUE(Abrir());
    form->Table1->First();
    TField *zona = form->Table1->FindField(QStringLiteral("Zona"));
    ASSERT_TRUE(zona);
    EXPECT_EQ(zona->AsString(), QStringLiteral("Norte"));
    EXPECT_EQ(zona->Size(), 20);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Descripcion"))->Size(), 40);
    EXPECT_TRUE(form->Table1->FindField(QStringLiteral("DescripcionFormaPago")));
}
