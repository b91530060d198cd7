// Movement entry by hand: the ledger's call and the hand-entry mark as one
// unit of work, the transfer's incoming half, the proposals of a new row and
// the amount rule.
#include "FormsAlmacenFixture.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/search/GuionBusqueda.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/ModalScript.h>

#include <QTableView>
#include <warehouse/Almamovi.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Exercises hand entry of movements against the MOVIMTO table, both through the static
// RegistrarMovimiento and through the open form. SetUp puts article A1 on file, Mov builds the
// data of a direct registration, and Filas reads the written rows back in number order. The form
// tests share one path: AgregarClick opens a new row in Table1, the fields are set there, and
// GrabarMovimiento or CalculaImporte works on that same row. A successful save leaves the table
// inserting the next row, so those tests end with pbCancelarClick.
class MovimientosManuales : public FormsAlmacenFixture
{
protected:
    void SetUp() override
    {
        FormsAlmacenFixture::SetUp();
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', 'A1')"));
    }
    TfALMAMOVI *Abrir() { return AbrirForm<TfALMAMOVI>(QStringLiteral("fALMAMOVI")); }
    // The price is fixed at 2, so the amount follows the quantity: 5 units give 10. Every movement
    // falls on the same day and hour, so a test that needs an order in time must change the date
    // itself.
    static TDatosMovimiento Mov(const char *Tipo, int Cantidad)
    {
        TDatosMovimiento m;
        m.CodigoArticulo = QStringLiteral("A1");
        m.Fecha = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        m.Hora = QDateTime(QDate(1899, 12, 30), QTime(10, 0));
        m.TipoMovimiento = QString::fromUtf8(Tipo);
        m.Cantidad = Decimal(Cantidad);
        m.Precio = Decimal(2);
        m.Importe = Decimal(2 * Cantidad);
        m.NumeroDocumento = 7;
        return m;
    }
    // Asks for numbers 1 to COUNT(*), so it relies on numbering without gaps: with rows 1 and 3
    // the count is 2 and row 3 would not be read. ISNULL keeps a row without warehouse readable,
    // since a NULL would turn the whole concatenation into NULL.
    QStringList Filas()
    {
        QStringList filas;
        const int n = EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")).toInt();
        for (int i = 1; i <= n; ++i)
            filas << EscalarEmpresa(QStringLiteral("SELECT TipoMovimiento + '|' + ISNULL(CodigoAlmacen, '') + '|' + "
                                                   "CAST(NumeroDocumento AS VARCHAR(9)) + '|' + Auto FROM MOVIMTO "
                                                   "WHERE Numero = ?"),
                                    {i})
                         .toString();
        return filas;
    }
};

} // namespace

TEST_F(MovimientosManuales, TheLedgersCallAndTheMarkGoTogether)
{
    int numero = -1;
    // Number 0 registers a new movement. A row posted through the ledger alone carries Auto =
    // 'SI', so the NO read below is the mark of hand entry.
    ASSERT_TRUE(TfALMAMOVI::RegistrarMovimiento(0, Mov("EC", 5), numero));
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("EC||7|NO")});
    // A change of a movement that is not there numbers nothing: nothing is marked.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET Auto = 'SI'"));
    // numero still holds 1 from the first call, so the 0 expected next shows that the call resets
    // it. With row 1 set to SI beforehand, a mark put on the wrong row would show as NO.
    EXPECT_TRUE(TfALMAMOVI::RegistrarMovimiento(9, Mov("EC", 6), numero));
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("EC||7|SI")});
}

TEST_F(MovimientosManuales, ATransferWritesBothHalvesByHand)
{
    Empresa(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('B', 'Destino')"));
    TfALMAMOVI *form = Abrir();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->DupTipoMovimiento, QStringLiteral("EC"));
    form->AgregarClick(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("TipoMovimiento"))->AsString(), QStringLiteral("EC"));
    const std::pair<const char *, const char *> valores[] = {{"TipoMovimiento", "ST"}, {"CodigoArticulo", "A1"},
                                                             {"Cantidad", "4"},        {"Precio", "2"},
                                                             {"Importe", "8"},         {"NumeroDocumento", "7"}};
    for (const auto &[campo, valor] : valores)
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetAsString(QString::fromUtf8(valor));
    // Both answers are queued before the save because GrabarMovimiento asks while it runs: first
    // the question, answered SI, then the modal search, which yields warehouse B for the incoming
    // row.
    mensajes.Respuestas = {QStringLiteral("SI")};
    TModalScript busqueda;
    busqueda.Answer(ElegirEnBusqueda(QStringLiteral("Destino"), QStringLiteral("Codigo"), QStringLiteral("B")));
    EXPECT_TRUE(form->GrabarMovimiento());
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("ST||7|NO"), QStringLiteral("ET|B|7|NO")}));
    // The next row proposes what was just used.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    // The form started out proposing EC; the ST here comes from the row just saved.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("TipoMovimiento"))->AsString(), QStringLiteral("ST"));
    form->pbCancelarClick(nullptr);
}

TEST_F(MovimientosManuales, AfterASaveTheEditsShowTheNextRowAndTheGridTheLedgersBalances)
{
    // The later movement is registered first, so it takes number 1 and a balance of 10 before the
    // backdated one exists.
    TDatosMovimiento posterior = Mov("EC", 10);
    posterior.Fecha = posterior.Fecha.addDays(1);
    int numero = 0;
    ASSERT_TRUE(TfALMAMOVI::RegistrarMovimiento(0, posterior, numero));
    TfALMAMOVI *form = Abrir();
    ASSERT_NE(form, nullptr);
    form->AgregarClick(nullptr);
    // A day before it: its balance is rewritten.
    const TDatosMovimiento atrasado = Mov("EC", 4);
    // The backdated entry of 4 becomes number 2 with balance 4, and row 1 after it goes from 10 to
    // 14.
    TQVNTable &tabla = *form->Table1;
    tabla.FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(atrasado.Fecha);
    tabla.FieldByName(QStringLiteral("Hora"))->SetAsDateTime(atrasado.Hora);
    const std::pair<const char *, const char *> valores[] = {
        {"CodigoArticulo", "A1"}, {"Cantidad", "4"}, {"Precio", "2"}, {"Importe", "8"}};
    for (const auto &[campo, valor] : valores)
        tabla.FieldByName(QString::fromUtf8(campo))->SetAsString(QString::fromUtf8(valor));
    // The edit has to show A1 before the save; otherwise finding it empty afterwards would prove
    // nothing.
    auto *articulo = static_cast<TDBEdit *>(form->FindComponent(QStringLiteral("EditCodigoArticulo")));
    ASSERT_NE(articulo, nullptr);
    ASSERT_EQ(articulo->Text(), QStringLiteral("A1"));
    ASSERT_TRUE(form->GrabarMovimiento());

    // Every edit shows the new row, open to typing, as the buttons are.
    ASSERT_EQ(tabla.State(), TDataSetState::dsInsert);
    EXPECT_EQ(articulo->Text(), QString());
    int editados = 0;
    // Only edits bound to the movement's data source are compared; the others have no field in
    // this table to match.
    for (TDBEdit *edit : form->findChildren<TDBEdit *>()) {
        if (edit->DataSource() != form->DataSource1)
            continue;
        ++editados;
        EXPECT_EQ(edit->Text(), tabla.FieldByName(edit->DataField())->Text()) << edit->DataField().toStdString();
        EXPECT_FALSE(edit->isReadOnly()) << edit->DataField().toStdString();
    }
    // Keeps the loop from passing without having compared anything.
    EXPECT_GT(editados, 10);
    EXPECT_TRUE(form->pbConforme->Enabled());
    EXPECT_TRUE(form->EditCodigo->isEnabled());

    // The grid shows the later movement with the balance the backdated one gave it, and stands on the new
    // row numbered next.
    QAbstractItemModel *modelo = form->DBGrid1->View()->model();
    // Columns are found by title, so their order in the grid does not matter, and the asserts stop
    // the test before -1 is used as an index.
    int columnaNumero = -1, columnaStock = -1;
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const QString titulo = modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (titulo == u"Número")
            columnaNumero = c;
        if (titulo == u"Stock Artículo")
            columnaStock = c;
    }
    ASSERT_GE(columnaNumero, 0);
    ASSERT_GE(columnaStock, 0);
    QStringList filas;
    for (int f = 0; f < modelo->rowCount(); ++f)
        filas << modelo->index(f, columnaNumero).data().toString() + u'/' +
                     modelo->index(f, columnaStock).data().toString();
    // Sorting makes the comparison independent of the grid's row order. The third entry is the row
    // being inserted, which has a number but no balance yet.
    filas.sort();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1/14"), QStringLiteral("2/4"), QStringLiteral("3/")}));
    EXPECT_EQ(modelo->index(form->DBGrid1->View()->currentIndex().row(), columnaNumero).data().toString(),
              QStringLiteral("3"));
    form->pbCancelarClick(nullptr);
}

TEST_F(MovimientosManuales, TheAmountIsTypedOnlyWithoutQuantityAndPrice)
{
    TfALMAMOVI *form = Abrir();
    ASSERT_NE(form, nullptr);
    form->AgregarClick(nullptr);
    const auto poner = [form](const char *Campo, const char *Valor) {
        form->Table1->FieldByName(QString::fromUtf8(Campo))->SetAsString(QString::fromUtf8(Valor));
    };
    const auto importe = [form] { return form->Table1->FieldByName(QStringLiteral("Importe"))->AsFloat(); };
    // With neither quantity nor price, the typed 9 survives the calculation.
    poner("Importe", "9");
    form->CalculaImporte(nullptr);
    EXPECT_EQ(importe(), 9);
    poner("Cantidad", "3");
    // The text uses a decimal comma. Once both factors are present, 3 * 2.5 = 7.5 replaces the
    // typed 9.
    poner("Precio", "2,5");
    form->CalculaImporte(nullptr);
    EXPECT_EQ(importe(), 7.5);
    form->pbCancelarClick(nullptr);
}
