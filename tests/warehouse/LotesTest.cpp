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
