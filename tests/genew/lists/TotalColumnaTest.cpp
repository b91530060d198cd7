// The column totals of the list dialogs: one exact sum for both.
#include <genew/lists/UtilidadesDialogos.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(TotalColumna, SumsEveryRowExactlyAndSkipsWhatIsNoNumber)
{
    TComponent dueno;
    auto *datos = new TClientDataSet(&dueno);
    // A dataset made in code keeps a decimal column as floating point (15 digits).
    datos->AddFieldDef("Importe", TFieldType::ftBCD, 3);
    datos->AddFieldDef("Precio", TFieldType::ftFloat);
    datos->AddFieldDef("Texto", TFieldType::ftString, 20);
    datos->AddFieldDef("Marca", TFieldType::ftBoolean);
    datos->CreateDataSet();
    const struct
    {
        const char *importe;
        double precio;
        const char *texto;
    } filas[] = {{"1234567890123.56", 0.1, "1,5"}, {"0.01", 0.2, "x"}, {nullptr, 0.3, "2.5"}, {"1.005", 0, ""}};
    for (const auto &f : filas) {
        datos->Append();
        if (f.importe)
            datos->FieldByName("Importe")->SetAsBCD(Decimal::FromString(QString::fromUtf8(f.importe)));
        datos->FieldByName("Precio")->SetValue(f.precio);
        datos->FieldByName("Texto")->SetAsString(QString::fromUtf8(f.texto));
        datos->FieldByName("Marca")->SetValue(true);
        datos->Post();
    }
    datos->Last();
    EXPECT_EQ(TotalColumna(*datos, "Importe").ToString(), "1234567890124.575");
    EXPECT_TRUE(datos->Eof());
    EXPECT_EQ(FormatFloat("#,##0.00", TotalColumna(*datos, "Importe")), "1.234.567.890.124,58");
    EXPECT_EQ(TotalColumna(*datos, "Precio").ToString(), "0.6");
    // Texts count as the user writes numbers ("," for the decimals here).
    EXPECT_EQ(TotalColumna(*datos, "Texto").ToString(), "1.5");
    EXPECT_TRUE(TotalColumna(*datos, "Marca").IsZero());
    EXPECT_TRUE(TotalColumna(*datos, "NoExiste").IsZero());
}
