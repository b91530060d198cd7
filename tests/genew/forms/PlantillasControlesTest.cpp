#include <genew/forms/PlantillasControles.h>
#include <platform/data/ClientDataSet.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A date field shows nothing for the stored zero date, whatever its format, nor for any 1899 date it writes; another
// date shows as written, in its format when it has one.
TEST(GetTextFecha, TheZeroDateShowsNothingAndOthersTheirText)
{
    TClientDataSet tabla(nullptr);
    tabla.AddFieldDef("Fecha", TFieldType::ftDateTime);
    tabla.CreateDataSet();
    TField *fecha = tabla.FieldByName("Fecha");
    fecha->SetOnGetText(&GetTextFecha);
    const QDateTime cero = TField::EmptyDate();
    const QDateTime dia(QDate(2025, 3, 3), QTime(0, 0));
    const struct
    {
        const char *caso;
        QVariant valor;
        const char *formato;
        const char *esperado; // nullptr: as the field writes it
    } casos[] = {{"null", QVariant(), "", ""},
                 {"zero date", cero, "", ""},
                 {"zero date, formatted", cero, "dd/mm/yyyy", ""},
                 {"zero date, formatted without its year", cero, "dd/mm", ""},
                 {"zero date's day with a time", cero.addSecs(3600), "", ""},
                 {"a day of 1899", QDateTime(QDate(1899, 5, 1), QTime(0, 0)), "", ""},
                 {"a day", dia, "", nullptr},
                 {"a day, formatted", dia, "dd/mm/yyyy", "03/03/2025"},
                 {"a day, formatted without its year", dia, "dd/mm", "03/03"}};
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const auto &caso : casos) {
            tabla.Append();
            fecha->SetValue(caso.valor);
            fecha->SetDisplayFormat(QString::fromUtf8(caso.formato));
            const QString esperado = caso.esperado ? QString::fromUtf8(caso.esperado) : fecha->AsString();
            EXPECT_FALSE(esperado.isEmpty() && !caso.esperado) << caso.caso;
            EXPECT_EQ(fecha->DisplayText(), esperado) << caso.caso << " #" << vuelta;
            tabla.Cancel();
        }
}

} // namespace
