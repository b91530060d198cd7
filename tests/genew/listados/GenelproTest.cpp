/*
 * Builds a report form over a small in-memory dataset, runs its report, and checks the generated
 * text items and the labels laid out for them. Crear fills the dataset and attaches it to the
 * form; a test then sets layout options, calls Prepare, and reads the pages through Textos and
 * Texto or the geometry through the label arrays. Options have to be in place before Prepare,
 * because the checks read what that call produced. CabeceraListado lives outside the fixture, so
 * TearDown puts it back to its default for the next test.
 */
#include <support/datos/ConServicioMensajes.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/listados/Genelpro.h>
#include <genew/servicios/ServiciosPresentacion.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

struct TCampo
{
    QString Nombre;
    TFieldType Tipo;
};

class Genelpro : public test::ConServicioMensajes
{
protected:
    void TearDown() override
    {
        // The form goes first, while the dataset its report points at still exists: Datos belongs
        // to Duenno, a member destroyed after TearDown. Form is still null in a test that does not
        // call Crear, and deleting null does nothing.
        delete Form;
        CabeceraListado = TCabeceraListado();
        test::ConServicioMensajes::TearDown();
    }

    // A report form over a memory dataset with those fields and rows.
    TfGENELPRO &Crear(const std::vector<TCampo> &Campos, const std::vector<QVariantList> &Filas)
    {
        Datos = new TClientDataSet(&Duenno);
        // String fields need a length, and 60 has room for the texts used here; other types pass
        // 0.
        for (const TCampo &C : Campos)
            Datos->AddFieldDef(C.Nombre, C.Tipo, C.Tipo == TFieldType::ftString ? 60 : 0);
        Datos->CreateDataSet();
        for (const QVariantList &Fila : Filas) {
            Datos->Append();
            // Values are matched to fields by position, so a row must follow the order of Campos.
            // A shorter row leaves its last fields unset.
            for (int i = 0; i < Fila.size(); ++i)
                Datos->Fields(i)->SetValue(Fila[i]);
            Datos->Post();
        }
        Datos->First();
        Form = TForm::Create<TfGENELPRO>(nullptr);
        Form->QuickReport->SetDataSet(Datos);
        Form->QuickReport->SetReportTitle(QStringLiteral("Listado"));
        return *Form;
    }

    // Texts of the generated pages' items, with their rectangles and fonts.
    std::vector<const TQRItem *> Textos(int Pagina) const
    {
        // These pointers refer to items inside the report's pages, not to copies, so use them
        // before the report is prepared again. Pagina counts from 0.
        std::vector<const TQRItem *> T;
        for (const TQRItem &I : Form->QuickReport->Pages()[size_t(Pagina)]->Items)
            if (I.Kind == TQRItem::TKind::Text)
                T.push_back(&I);
        return T;
    }
    // Compares the whole text and returns the first match in item order, or null. An item that
    // merely contains the wanted text does not count.
    const TQRItem *Texto(int Pagina, const QString &Buscado) const
    {
        for (const TQRItem *I : Textos(Pagina))
            if (I->Text == Buscado)
                return I;
        return nullptr;
    }

    TComponent Duenno;
    TClientDataSet *Datos = nullptr;
    TfGENELPRO *Form = nullptr;
};

TEST_F(Genelpro, PrintWidthFollowsPaperAndOrientation)
{
    EXPECT_EQ(TfGENELPRO::AnchoImpresion(QStringLiteral("A4"), false), 750);
    EXPECT_EQ(TfGENELPRO::AnchoImpresion({}, true), 1047);
    // A3 upright is as wide as A4 on its side (297 mm), hence the same 1047.
    EXPECT_EQ(TfGENELPRO::AnchoImpresion(QStringLiteral("A3"), false), 1047);
    EXPECT_EQ(TfGENELPRO::AnchoImpresion(QStringLiteral("A3"), true), 1511);
    // A name of two capitalised words has the first cut to its initial and a dot; a single word,
    // or a name with a space, stays as it is.
    EXPECT_EQ(TfGENELPRO::TituloColumna(QStringLiteral("CodigoCliente")), QStringLiteral("C.Cliente"));
    EXPECT_EQ(TfGENELPRO::TituloColumna(QStringLiteral("Nombre")), QStringLiteral("Nombre"));
    EXPECT_EQ(TfGENELPRO::TituloColumna(QStringLiteral("Mi Campo")), QStringLiteral("Mi Campo"));
}

TEST_F(Genelpro, ColumnWeightsShareThePrintWidth)
{
    TfGENELPRO &F =
        Crear({{QStringLiteral("Codigo"), TFieldType::ftString}, {QStringLiteral("Importe"), TFieldType::ftFloat}},
              {{QStringLiteral("A"), 10.5}, {QStringLiteral("B"), 2.25}});
    F.FormatoColumnas = QStringLiteral("1|3");
    F.ColumnasConTotales = QStringLiteral("Todas");
    ASSERT_TRUE(F.QuickReport->Prepare());
    ASSERT_TRUE(F.LBCabecera[0] && F.LBCabecera[1]);
    EXPECT_EQ(F.LBCabecera[0]->Left(), 0);
    // Weights 1 and 3 split 750 into quarters with integer division: the first column starts at 0
    // and is 187 - 2 = 185 wide, the second starts at 187 and is 562 - 2 = 560 wide. The 2 keeps
    // neighbours apart.
    EXPECT_EQ(F.LBCabecera[0]->Width(), 750 / 4 - 2);
    EXPECT_EQ(F.LBCabecera[1]->Left(), 750 / 4);
    EXPECT_EQ(F.LBCabecera[1]->Width(), 750 * 3 / 4 - 2);
    EXPECT_EQ(F.LBCabecera[0]->Caption(), QStringLiteral("Codigo"));
    // The summary sums the float column and leaves the text column blank.
    EXPECT_FALSE(F.LBTotales[0]->Enabled());
    ASSERT_TRUE(F.LBTotales[1]->Enabled());
    // 10.5 + 2.25 = 12.75, formatted with the template for the field's name so that the expected
    // text follows the same number format as the report.
    const QString Total = FormatFloat(ReasignaPlantilla(QStringLiteral("Importe")), 12.75);
    QStringList Todos;
    for (const TQRItem *I : Textos(0))
        Todos.append(I->Text);
    EXPECT_TRUE(Todos.contains(Total)) << Todos.join(QLatin1Char('|')).toStdString() << " / " << Total.toStdString();
}

TEST_F(Genelpro, CardsFillColumnsAndStayWithinThePage)
{
    std::vector<TCampo> Siete;
    QVariantList Fila;
    for (int i = 0; i < 7; ++i) {
        Siete.push_back({QStringLiteral("Campo") + QString::number(i), TFieldType::ftString});
        Fila.append(QStringLiteral("v") + QString::number(i));
    }
    TfGENELPRO &F = Crear(Siete, {Fila});
    F.EsFormatoFicha = true;
    F.NumeroColumnasFicha = 2;
    ASSERT_TRUE(F.QuickReport->Prepare());
    // Seven fields in two columns need 4 rows, 7 / 2 rounded up. Rows are 17 apart, so field 4
    // starts again at the top, in the second column at 750 / 2 + 4 = 379.
    const double Tops[] = {17, 34, 51, 68, 17, 34, 51};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(F.LBCabecera[size_t(i)]);
        EXPECT_EQ(F.LBCabecera[size_t(i)]->Top(), Tops[i]) << i;
        EXPECT_EQ(F.LBCabecera[size_t(i)]->Left(), i < 4 ? 4 : 375 + 4) << i;
    }
    EXPECT_EQ(TfGENELPRO::FilasPorColumnaFicha(7, 2), 4);
    EXPECT_EQ(TfGENELPRO::FilasPorColumnaFicha(7, 3), 3);
    EXPECT_EQ(TfGENELPRO::FilasPorColumnaFicha(1, 3), 1);

    // Preparing the same form again must lay the labels out afresh for the new column count; the
    // right edge of the last column is the one at risk of passing 750.
    F.NumeroColumnasFicha = 3;
    ASSERT_TRUE(F.QuickReport->Prepare());
    for (int i = 0; i < 7; ++i)
        EXPECT_LT(F.LBDetalle[size_t(i)]->Left() + F.LBDetalle[size_t(i)]->Width(), 750) << i;
}

TEST_F(Genelpro, InstructionsBoldAndRightAlignAndAreNeverPrinted)
{
    TfGENELPRO &F = Crear(
        {{QStringLiteral("Nombre"), TFieldType::ftString},
         {QStringLiteral("Importe"), TFieldType::ftFloat},
         {QStringLiteral("InstruccionesListado"), TFieldType::ftString}},
        {{QStringLiteral("Uno"), 1.0, QStringLiteral("Negrita\nImporte=JR")}, {QStringLiteral("Dos"), 2.0, QString()}});
    // Instructions come one per line in the record's own column: the bare word makes the record
    // bold, while Importe=JR right-aligns that field. The second record has none, which shows that
    // the formatting does not carry over from the first.
    F.EsFormatoFicha = true;
    ASSERT_TRUE(F.QuickReport->Prepare());
    EXPECT_TRUE(F.TieneInstruccionesListado);
    // The instruction column, at index 2, is left out of the printed fields, so the last one is
    // Importe at index 1.
    EXPECT_EQ(F.IXMaxCampo, 1);
    const TQRItem *Uno = Texto(0, QStringLiteral("Uno"));
    const TQRItem *Dos = Texto(0, QStringLiteral("Dos"));
    ASSERT_TRUE(Uno && Dos);
    EXPECT_TRUE(Uno->Font.Bold);
    EXPECT_FALSE(Dos->Font.Bold);
    for (const TQRItem *I : Textos(0))
        EXPECT_FALSE(I->Text.contains(QStringLiteral("Negrita")));
    int Derecha = 0;
    // The print date line is skipped by its text, so that its own alignment cannot add to the
    // count.
    for (const TQRItem *I : Textos(0))
        if (I->Rect.left() > 100 && (I->Alignment & Qt::AlignRight) && !I->Text.startsWith(QStringLiteral("Impreso")))
            ++Derecha;
    EXPECT_EQ(Derecha, 1); // Importe of the first record only
}

TEST_F(Genelpro, TimeFieldsPrintTheTimeAndEmptyDatesNothing)
{
    TfGENELPRO &F =
        Crear({{QStringLiteral("FechaHora"), TFieldType::ftDateTime}, {QStringLiteral("Alta"), TFieldType::ftDateTime}},
              {{QDateTime(QDate(2024, 5, 6), QTime(13, 45, 10)), QVariant()}});
    ASSERT_TRUE(F.QuickReport->Prepare());
    // Texto wants the whole text, so an item that also printed the date would fail here. A null
    // date must not come out as the platform's zero date, which falls in 1899.
    EXPECT_NE(Texto(0, QStringLiteral("13:45:10")), nullptr);
    for (const TQRItem *I : Textos(0))
        EXPECT_FALSE(I->Text.contains(QStringLiteral("1899")));
}

TEST_F(Genelpro, RestrictionsPrintOnTheFirstPageOnlyAndThePrintDateCanBeOff)
{
    ParametrosAplicacion.DesactivarFechaHoraEnListados = true;
    std::vector<QVariantList> Filas;
    // Enough rows to pass the first page, since the test needs a second one to look at.
    for (int i = 0; i < 120; ++i)
        Filas.push_back({QStringLiteral("Fila %1").arg(i)});
    TfGENELPRO &F = Crear({{QStringLiteral("Nombre"), TFieldType::ftString}}, Filas);
    F.ListarRestricciones = QStringLiteral("SI");
    F.TextoRestricciones = QStringLiteral("Desde Codigo: 1, Hasta Codigo: 9, ");
    ASSERT_TRUE(F.QuickReport->Prepare());
    ASSERT_GE(F.QuickReport->PageCount(), 2);
    auto Memo = [&](int Pagina) {
        for (const TQRItem *I : Textos(Pagina))
            if (I->Text.startsWith(QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ")))
                return true;
        return false;
    };
    EXPECT_TRUE(Memo(0));
    EXPECT_FALSE(Memo(1));
    for (int P = 0; P < F.QuickReport->PageCount(); ++P)
        for (const TQRItem *I : Textos(P))
            EXPECT_FALSE(I->Text.startsWith(QStringLiteral("Impreso el")));
    // Turning the print date off leaves the page number in place.
    EXPECT_NE(Texto(0, QStringLiteral("Página  1")), nullptr);
}

} // namespace
} // namespace qvn
