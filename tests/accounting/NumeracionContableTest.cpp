// Entry and document numbers: the stored maximum plus one within the ranges
// of the accounting parameters, the numbers kept for the opening entries,
// and a full range that would run into another one refused.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks how the module chooses the next free number for journal entries and for received and
// issued documents. A test sets ranges in PARACONT, stores some numbers with Asientos or
// Documentos, and asks for the next one. Ranges share one table, so a number stored in one range
// must not move the counter of another. A result of 0 stands for no number available, and callers
// have to check for it.
class NumeracionContable : public ContabilidadFixture
{
protected:
    void Asientos(int Ejercicio, std::initializer_list<int> Numeros)
    {
        for (int numero : Numeros)
            Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Tipo) VALUES (?, ?, 'Normal')"),
                    {Ejercicio, numero});
    }
    // The table name is joined into the statement because it cannot be bound, so it must be a
    // literal such as EMITIDA. Year and number are bound.
    void Documentos(const char *Tabla, int Ejercicio, std::initializer_list<int> Numeros)
    {
        for (int numero : Numeros)
            Empresa(QStringLiteral("INSERT INTO ") + QString::fromLatin1(Tabla) +
                        QStringLiteral(" (Ejercicio, NumeroDocumento) VALUES (?, ?)"),
                    {Ejercicio, numero});
    }
};

TEST_F(NumeracionContable, ElPrimerAsientoOrdinarioEsElDos)
{
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2024), 2);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Se reserva el asiento número 1 para la apertura del ejercicio 2024")});
    // The entry of 2023 must not count: numbers are kept by year, and 2024 goes on from 2 to 3.
    Asientos(2024, {2});
    Asientos(2023, {40});
    mensajes.Mostrados.clear();
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2024, 7), 3); // a journal of no range numbers ordinary entries
    // The notice about the reserved entry comes with the first number of the year and not with
    // later ones.
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    // Year 0 is no year, and 0 is returned instead of a number.
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(0), 0);
}

TEST_F(NumeracionContable, DiariosDeAnaliticaYDeRecepciones)
{
    Empresa(QStringLiteral("UPDATE PARACONT SET ContabilidadAnalitica = 'SI', NumeroDiarioAnalitica = 9, "
                           "ContadorAnalitica = 900000, ContabilAutoRecepciones = 'SI', NumeroDiarioRecepciones = 2, "
                           "ContadorRecepciones = 500000"));
    // The counter value 900000 itself is kept for the opening entry, so the first free number is
    // one above it.
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025, 9), 900001);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Se reserva el asiento de analítica número 900000 para la apertura del "
                                         "ejercicio 2025")});
    mensajes.Mostrados.clear();
    // Receptions also begin one above their counter, but show no notice about an opening entry.
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025, 2), 500001);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    // The stored numbers are spread over three ranges: 5 is ordinary, the 500000s are receptions
    // and the rest analytic. The next numbers are 6, 500003 and 950001.
    Asientos(2025, {5, 500001, 500002, 900001, 950000});
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025, 2), 500003);
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponibleAnalitica(2025), 950001);
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025), 6); // below the smaller counter
}

TEST_F(NumeracionContable, UnRangoLlenoNoEntraEnOtro)
{
    Empresa(QStringLiteral("UPDATE PARACONT SET ContabilidadAnalitica = 'SI', NumeroDiarioAnalitica = 9, "
                           "ContadorAnalitica = 600000, ContabilAutoRecepciones = 'SI', NumeroDiarioRecepciones = 2, "
                           "ContadorRecepciones = 500000"));
    // Both numbers are the last before another range. 599999 would lead to 600000, where the
    // analytic range starts, and 499999 to 500000, where receptions start.
    Asientos(2025, {599999, 499999});
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025, 2), 0);
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponible(2025), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 2);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).first().contains(QStringLiteral("600000")));
    // A range whose next number falls in no other range keeps counting past its end.
    Asientos(2025, {699999});
    EXPECT_EQ(contabilidad->SiguienteAsientoDisponibleAnalitica(2025), 700000);
}

TEST_F(NumeracionContable, DocumentosRecibidos)
{
    Empresa(QStringLiteral("UPDATE PARACONT SET SerieAutofacturaRDesde = 100, SerieAutofacturaRHasta = 199, "
                           "SerieDUARDesde = 200, SerieDUARHasta = 299"));
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, {}), 1);
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, QStringLiteral("Autofactura")), 100);
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, QStringLiteral("DUA")), 200);
    // 150 belongs to the self-invoice range and 250 to the DUA one. The ordinary counter skips
    // both and goes on from 400, beyond the two ranges, so it gives 401.
    Documentos("RECIBIDA", 2025, {7, 150, 250, 400});
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, {}), 401);
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, QStringLiteral("Autofactura")), 151);
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, QStringLiteral("DUA")), 251);
    Documentos("RECIBIDA", 2025, {199});
    // After 199 comes 200, the first number of the DUA range, so the self-invoice series is full.
    EXPECT_EQ(contabilidad->SiguienteDocumentoCompras(2025, 1, QStringLiteral("Autofactura")), 0);
}

TEST_F(NumeracionContable, DocumentosEmitidos)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("SERIE")}));
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6), (5, 2)"));
    Empresa(QStringLiteral("UPDATE PARACONT SET SerieAbonosEDesde = 9000, SerieAbonosEHasta = 9999, "
                           "SerieAutofacturaEDesde = 8000, SerieAutofacturaEHasta = 8999"));
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Serie:12")), 0); // not by series
    Empresa(QStringLiteral("UPDATE PARACONT SET SeriesFacturasEmitidas = 'SI'"));
    // The number starts with the series code and is filled up to the six digits of the series: 12
    // and 0001 give 120001.
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Serie:12")), 120001);
    // Series 3 has no row in SERIE, so it gets no number.
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Serie:3")), 0);
    Documentos("EMITIDA", 2025, {120001, 10, 8500});
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Serie:12")), 120002);
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Serie:5")), 500000001);
    // The ordinary counter goes on from 10. It leaves out 120001, which belongs to series 12, and
    // 8500, which is in the self-invoice range.
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, {}), 11);
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Abono")), 9000);
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, QStringLiteral("Autofactura")), 8501);
    // 7999 makes the next ordinary number 8000, the start of the self-invoice range, so none is
    // given.
    Documentos("EMITIDA", 2025, {7999});
    EXPECT_EQ(contabilidad->SiguienteDocumentoVentas(2025, 1, {}), 0);
}

} // namespace
