// The batches of an article as the article form's batch tab lists them.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNQuery.h>
#include <platform/data/Field.h>

using namespace qvn;
using namespace qvn::test;

TEST_F(AlmacenFixture, BatchesFromBefore1990AreListed)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO")}));
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    Articulo(QStringLiteral("A"));
    TDatosMovimiento entrada =
        Mov(QStringLiteral("EC"), D("5"), D("1"), D("5"), QDateTime(QDate(1950, 6, 1), QTime(0, 0)), Hora(9));
    entrada.NumeroLote = QStringLiteral("L50");
    Post(entrada);
    auto *lotes = new TQVNQuery(&dueno);
    lotes->SetDatabaseName(QStringLiteral("QVNPDX"));
    for (const char *desde : {"01/01/1800", "01/01/1900"}) {
        almacen->CargarDatosMovLote(lotes, QStringLiteral("A"),
                                    QStringLiteral("DesdeFecha=") + QString::fromLatin1(desde) +
                                        QStringLiteral("\r\nHastaFecha=31/12/2024"));
        ASSERT_TRUE(lotes->Active()) << desde;
        EXPECT_EQ(lotes->RecordCount(), 1) << desde;
        EXPECT_EQ(lotes->FieldByName(QStringLiteral("NumeroLote"))->AsString(), QStringLiteral("L50")) << desde;
    }
}

TEST_F(AlmacenFixture, WhereABatchIs)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO")}));
    Parametros(QStringLiteral("ControlNumeroLote = 'SI', ControlUbicaciones = 'SI'"));
    // Rows (number, date, type, location, batch stock, location stock) of batch L.
    const struct
    {
        const char *filas, *ubicacion;
        int numero;
    } casos[] = {
        {"(1, '2024-01-01', 'EC', 'R1', 5, 5), (2, '2024-01-02', 'EC', 'R2', 8, 3)", "R2", 2},
        // Nothing left in R2.
        {"(1, '2024-01-01', 'EC', 'R1', 5, 5), (2, '2024-01-02', 'EC', 'R2', 8, 0)", "R1", 1},
        // R2 counted empty by a later inventory: its earlier entry no longer counts.
        {"(1, '2024-01-01', 'EC', 'R1', 5, 5), (2, '2024-01-02', 'EC', 'R2', 8, 3), "
         "(3, '2024-01-03', 'I', 'R2', 8, 0)",
         "R1", 1},
        // An inventory that finds the batch in a location is where it is.
        {"(1, '2024-01-01', 'EC', 'R1', 5, 5), (3, '2024-01-03', 'I', 'R3', 9, 4)", "R3", 3},
        // No entry names a location: the last entry that still holds the batch.
        {"(1, '2024-01-01', 'EC', '', 5, 0), (2, '2024-01-02', 'SV', 'R1', 3, 0), "
         "(4, '2024-01-04', 'EC', '', 0, 0)",
         "", 1},
        // Exits and entries of an emptied batch say nothing.
        {"(1, '2024-01-01', 'EC', 'R1', 0, 5), (2, '2024-01-02', 'SV', 'R2', 4, 4)", "", 0},
    };
    for (const auto &c : casos) {
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, Fecha, TipoMovimiento, Ubicacion, StockLote, "
                               "StockUbicacion) VALUES ") +
                QString::fromLatin1(c.filas));
        Empresa(QStringLiteral("UPDATE MOVIMTO SET CodigoArticulo = 'A', NumeroLote = 'L', Hora = '1899-12-30'"));
        int numero = -1;
        EXPECT_EQ(almacen->UbicacionLote(QStringLiteral("A"), QStringLiteral("L"), numero),
                  QString::fromLatin1(c.ubicacion))
            << c.filas;
        EXPECT_EQ(numero, c.numero) << c.filas;
    }
    int numero = -1;
    EXPECT_EQ(almacen->UbicacionLote(QStringLiteral("A"), {}, numero), QString());
    EXPECT_EQ(numero, 0);
    numero = -1;
    EXPECT_EQ(almacen->UbicacionLote({}, QStringLiteral("L"), numero), QString());
    EXPECT_EQ(numero, 0);
}
