// The supplier-article terms on the started program: the key
// parts' and the purchases account's checks, ranges numbered after the
// highest with the defaults that cover every day and quantity, a
// supplier's terms deleted with their ranges or not at all, and the percentage
// increase of the price of only the rows shown, rounded as asked.
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>
#include <purchasing/especificaciones/Ccomepra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the supplier-article master through the launcher, calls its menu and grid handlers, and
// reads the stored terms and ranges back by SQL. Cases that need terms already stored insert them
// first and call Abrir again, which gives a form that has read those rows. Answers are queued in
// mensajes.Respuestas in the order of the questions, before the handler that asks. The master's
// services are shared state outside the form, so SetUp keeps a copy and TearDown puts it back.
class CcomepraTest : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarEspecificacionesProveedor();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // Copied before a case replaces one of the services, such as the number of account digits.
        servicios = ServiciosMaestro();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PROVEEDR"), QStringLiteral("ARTICULO"),
                                        QStringLiteral("PROVARTI"), QStringLiteral("PROVARTR")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        // Article A has an EAN and B has none, so the EAN typed as an article code can lead to A
        // alone.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoEAN) VALUES ('A', 'Tornillo', '8400000000017'), "
                "('B', 'Tuerca', '')");
        ASSERT_NO_FATAL_FAILURE(Abrir());
    }
    // The master opened anew by its name, on the rows stored.
    void Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMEPRA")), abierto, QStringLiteral("fCCOMEPRA"),
                       QStringLiteral("Create"));
        ficha = dynamic_cast<TfCCOMEPRA *>(abierto);
        ASSERT_NE(ficha, nullptr);
        // A form can open with its table closed; the messages gathered so far are printed then, as
        // they may tell why.
        ASSERT_TRUE(ficha->Table1->Active()) << mensajes.Lineas().join(u'|').toStdString();
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // Restored before the base fixture closes down, so a service replaced by a case does not
        // reach the next one.
        ServiciosMaestro() = servicios;
        NegocioFixture::TearDown();
    }
    QString Texto(const QString &Sentencia) { return EscalarEmpresa(Sentencia).toString(); }
    QString Precio(const char *Proveedor, const char *Articulo)
    {
        // The two key parts are bound as parameters. A missing row or price reads as 0, and
        // trailing zeros are removed, so the result compares as plain text, such as 13.58.
        return Decimal::FromVariant(EscalarEmpresa(QStringLiteral("SELECT PrecioCompra FROM PROVARTI WHERE "
                                                                  "CodigoProveedor = ? AND CodigoArticulo = ?"),
                                                   {QString::fromLatin1(Proveedor), QString::fromLatin1(Articulo)}))
            .value_or(Decimal())
            .Normalized()
            .ToString();
    }

    TServiciosMaestro servicios;
    TfCCOMEPRA *ficha = nullptr;
};

TEST_F(CcomepraTest, KeyAccountAndRanges)
{
    // Accounts are fixed at ten digits for this case: 600000001 has nine and is refused,
    // 6000000001 has ten and passes.
    ServiciosMaestro().DigitosCuentas = [] { return 10; };
    EXPECT_EQ(ficha->Caption(), QStringLiteral("Maestro de Especificaciones Proveedor-Artículo"));
    ficha->AgregarClick(nullptr);
    ficha->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(99);
    ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("8400000000017"));
    ficha->Table1->FieldByName(QStringLiteral("CuentaCompras"))->SetAsString(QStringLiteral("600000001"));
    // Supplier and account are both wrong here, yet the message list below holds one entry for
    // this call: the check stops at the supplier. The account is reported by the second call, once
    // the supplier exists.
    EXPECT_FALSE(ficha->ValidarEspecificacion(nullptr));
    ficha->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(1);
    EXPECT_FALSE(ficha->ValidarEspecificacion(nullptr));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("¡No existe el Proveedor!"),
                           QStringLiteral("El número de dígitos de la Cuenta de Compras es incorrecto")}));
    // The EAN names the article by its own code.
    EXPECT_EQ(ficha->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("A"));
    ficha->Table1->FieldByName(QStringLiteral("CuentaCompras"))->SetAsString(QStringLiteral("6000000001"));
    // Turning to the ranges page stores the new terms without an explicit post, which the count
    // below confirms. The ranges belong to that row, so it has to exist before they are appended.
    ficha->PageControl1->SetActivePage(ficha->Pagina(QStringLiteral("PaginaRango")));
    ASSERT_EQ(Texto("SELECT COUNT(*) FROM PROVARTI"), QStringLiteral("1"));
    for (int i = 0; i < 2; ++i) {
        ficha->EspecificacionRango->Append();
        // Leaving the grid is what posts the appended range, with its number and defaults filled
        // in. The two rounds give ranges 1 and 2.
        ficha->DBGrid1Exit(nullptr);
    }
    ASSERT_TRUE(ficha->EspecificacionRango->FindKey({1, QStringLiteral("A"), 1}));
    // With range 1 gone, one row remains. Numbering by the count of rows would give 2 again and
    // clash with the range still there; the highest plus one gives 3.
    ficha->EspecificacionRango->Delete();
    ficha->EspecificacionRango->Append();
    ficha->DBGrid1Exit(nullptr);
    // After the highest, even when a lower one went.
    EXPECT_EQ(Texto("SELECT MIN(Linea) FROM PROVARTR"), QStringLiteral("2"));
    EXPECT_EQ(Texto("SELECT MAX(Linea) FROM PROVARTR"), QStringLiteral("3"));
    ASSERT_TRUE(ficha->EspecificacionRango->FindKey({1, QStringLiteral("A"), 3}));
    QStringList valores;
    for (const char *campo : {"DesdeFecha", "HastaFecha", "DesdeCantidad", "HastaCantidad"})
        valores << ficha->EspecificacionRango->FieldByName(QString::fromLatin1(campo))->AsString();
    EXPECT_EQ(valores.join(u' '), QStringLiteral("01/01/1900 31/12/9940 0 999999999"));
}

TEST_F(CcomepraTest, ASuppliersTermsGoWithTheirRangesOrNotAtAll)
{
    Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo) VALUES (1, 'A')");
    for (int linea = 1; linea <= 2; ++linea)
        Empresa("INSERT INTO PROVARTR (CodigoProveedor, CodigoArticulo, Linea) VALUES (1, 'A', ?)", {linea});
    // The trigger refuses the deletion of the terms themselves, not of their ranges. Both ranges
    // still being there afterwards means that whatever was deleted of them was undone.
    Sqlite3(QStringLiteral("CREATE TRIGGER Fija BEFORE DELETE ON PROVARTI BEGIN SELECT RAISE(ABORT, 'fija'); END"));
    ASSERT_NO_FATAL_FAILURE(Abrir());
    ASSERT_TRUE(ficha->Table1->FindKey({1, QStringLiteral("A")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    ficha->Eliminar1Click(nullptr);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PROVARTR"), QStringLiteral("2"));
    Sqlite3(QStringLiteral("DROP TRIGGER Fija"));
    // The second attempt asks again, so a new answer is queued. With the trigger gone, terms and
    // ranges disappear together.
    mensajes.Respuestas = {QStringLiteral("SI")};
    ficha->Eliminar1Click(nullptr);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PROVARTI"), QStringLiteral("0"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PROVARTR"), QStringLiteral("0"));
}

TEST_F(CcomepraTest, PercentageIncreaseOfTheRowsShown)
{
    // The three rows start at the same price, so a difference afterwards comes from the filter:
    // supplier 2 falls outside it and has to keep 12.345.
    Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, PrecioCompra) VALUES (1, 'A', 12.345), (1, 'B', "
            "12.345), (2, 'A', 12.345)");
    ASSERT_NO_FATAL_FAILURE(Abrir());
    ficha->Table1->SetFilter(QStringLiteral("CodigoProveedor = 1"));
    ficha->Table1->SetFiltered(true);
    // The answers are, in order, the confirmation, the percentage and the number of decimals.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("10"), QStringLiteral("2")};
    ficha->IncrementoPorcentualdelPrecio1Click(nullptr);
    // 12.345 × 1.10 = 13.5795, which is 13.58 at two decimals.
    EXPECT_EQ(Precio("1", "A"), QStringLiteral("13.58"));
    EXPECT_EQ(Precio("1", "B"), QStringLiteral("13.58"));
    EXPECT_EQ(Precio("2", "A"), QStringLiteral("12.345"));
    Empresa("UPDATE PROVARTI SET PrecioCompra = 12.345");
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("10"), QStringLiteral("0")};
    ficha->IncrementoPorcentualdelPrecio1Click(nullptr);
    // With no decimals, 13.5795 becomes 14. Starting from the earlier 13.58 would give 14.938 and
    // so 15, so the result also shows that the increase works on the stored price.
    EXPECT_EQ(Precio("1", "A"), QStringLiteral("14"));
    // Taking the first question with value(0) gives an empty text if none was shown, so the check
    // fails without reading past the end of the list.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).value(0),
              QStringLiteral("¿ Está seguro de incrementar el valor del precio de compra?"));
}

} // namespace
