// The variables a new Word document of a header is filled with.
#include <genew/servicios/RevisionDocumentoWord.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(VariablesDocumentoWord, HeaderFieldsThenOneLineARowWithTheListKeptInPlace)
{
    TClientDataSet cabecera;
    cabecera.AddFieldDef("Numero", TFieldType::ftInteger);
    cabecera.AddFieldDef("Importe", TFieldType::ftFloat);
    cabecera.AddFieldDef("Entrega", TFieldType::ftDateTime);
    cabecera.CreateDataSet();
    cabecera.Append();
    cabecera.FieldByName("Numero")->SetAsInteger(7);
    cabecera.FieldByName("Importe")->SetAsFloat(1234.5);
    cabecera.Post();

    TClientDataSet lineas;
    lineas.AddFieldDef("Texto", TFieldType::ftString, 50);
    lineas.AddFieldDef("Cantidad", TFieldType::ftFloat);
    lineas.CreateDataSet();
    for (const auto &[texto, cantidad] : {std::pair{"Tornillo\r\nM6", 2.0}, std::pair{"Tuerca", 0.25}}) {
        lineas.Append();
        lineas.FieldByName("Texto")->SetAsString(QString::fromUtf8(texto));
        lineas.FieldByName("Cantidad")->SetAsFloat(cantidad);
        lineas.Post();
    }
    lineas.First();
    lineas.Next();

    const QString importe = FormatFloat("#,###.##", 1234.5);
    EXPECT_EQ(VariablesDocumentoWord(&cabecera, &lineas),
              "Numero=7\r\nImporte=" + importe + "\r\nEntrega=\r\n" +
                  "Linea=Texto=Tornillo·M6|Cantidad=" + FormatFloat("#,###.##", 2.0) +
                  "|\r\nLinea=Texto=Tuerca|Cantidad=" + FormatFloat("#,###.##", 0.25) + "|");
    EXPECT_EQ(lineas.FieldByName("Texto")->AsString(), "Tuerca"); // the position is kept
    EXPECT_EQ(VariablesDocumentoWord(&cabecera, nullptr), "Numero=7\r\nImporte=" + importe + "\r\nEntrega=");
}
