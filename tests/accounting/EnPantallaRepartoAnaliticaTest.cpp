// "Reparto de Contabilidad Analítica" as the posting of a "Manual" line shows
// it, on a virtual display with a window manager: Esc builds the proposal
// again and leaves the dialog up with the focus on "&Conforme", and Enter
// there posts every row.
#include "ContabilidadFixture.h"

#include <support/ventanas/EnPantalla.h>

#include <accounting/Contiana.h>
#include <accounting/RegistroContabilidad.h>
#include <accounting/RepartoAnalitica.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Posts one line to an account with a manual analytical split and drives the modal dialog that
// opens in the middle of that call. SetUp prepares the account, its three percentage rows and the
// entry that will receive the line. The test registers a callback first, because the posting call
// does not return until the dialog closes; the callback edits a row, presses Esc, checks the
// rebuilt rows and presses Enter. The posted lines are then read back from the database.
class EnPantallaRepartoAnalitica : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        QVN_SOLO_EN_PANTALLA();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // checked here to stop this one as well.
        ASSERT_NO_FATAL_FAILURE(ContabilidadFixture::SetUp());
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ANALITIC"), QStringLiteral("CCOSTE")}));
        // The counter value matters to the final check: starting from 500000, the analytical entry
        // is expected as 500001.
        Empresa(QStringLiteral("UPDATE PARACONT SET ContabilidadAnalitica = 'SI', ContadorAnalitica = 500000, "
                               "NumeroDiarioAnalitica = 9, TipoDestinoAnalitica = 'Por Defecto'"));
        Crear();
        Cuentas({QStringLiteral("90000001"), QStringLiteral("90000002"), QStringLiteral("90000003")});
        Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo, TipoRepartoAnalitica) VALUES ('60000001', "
                               "'Compras', 'Manual')"));
        // Three shares of 33.33 percent turn an amount of 100 into three rows of 33.33, which add
        // up to 99.99 and not 100.
        Empresa(QStringLiteral("INSERT INTO ANALITIC (CodigoCuenta, CuentaAnalitica, Porcentaje, ImporteFijo, Tipo, "
                               "CuentaRefleja) VALUES ('60000001', '90000001', 33.33, 0, 'Directo', ''), "
                               "('60000001', '90000002', 33.33, 0, 'Directo', ''), ('60000001', '90000003', 33.33, 0, "
                               "'Directo', '')"));
        // Entry 1 must exist beforehand, since the test only adds a line to it.
        ASSERT_EQ(contabilidad->AgregarAsiento(2024, 1, QDate(2024, 3, 10), 0, QStringLiteral("Normal")), 1);
        RegistrarModulosContabilidad();
    }
};

TEST_F(EnPantallaRepartoAnalitica, EscReproponeYIntroContabilizaTodasLasFilas)
{
    // The checks in the callback run only if a dialog appears; this flag makes the test fail when
    // none does.
    bool mostrado = false;
    AlAparecerModal([&](QWidget &Modal) {
        auto *dialogo = dynamic_cast<TfCONTIANA *>(&Modal);
        ASSERT_NE(dialogo, nullptr);
        mostrado = true;
        EXPECT_TRUE(dialogo->pbConforme->hasFocus());
        // The first row is changed from 33.33 to 10 so that Esc has something to undo; otherwise a
        // dialog that ignored the key would look the same.
        dialogo->Temporal->First();
        dialogo->Temporal->Edit();
        dialogo->Temporal->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(Decimal(10));
        dialogo->Temporal->Post();
        Pulsar(Qt::Key_Escape);
        EXPECT_TRUE(dialogo->isVisible());
        EXPECT_EQ(dialogo->Filas().first().Importe, Decimal::FromString(u"33.33"));
        // The rebuilt proposal leaves the focus on "&Conforme": Enter presses it.
        EXPECT_TRUE(dialogo->pbConforme->hasFocus());
        // Accepting the dialog is also what lets the posting call below return.
        Pulsar(Qt::Key_Return);
    });
    EXPECT_EQ(contabilidad->AgregarApunteYAnalitica(2024, 1, 0, QDate(2024, 3, 10), 0, QStringLiteral("Normal"),
                                                    QStringLiteral("60000001"), 0, QStringLiteral("Fra. 7"),
                                                    QStringLiteral("2024/7"), QString(), Decimal(100), Decimal(),
                                                    QString(), QString(), QString(), Decimal()),
              1);
    EXPECT_TRUE(mostrado);
    QStringList lineas;
    // Ordering by entry and line number fixes the sequence, and rescaling to two decimals keeps
    // the text independent of the stored scale.
    for (const QVariantMap &l :
         bd::Filas(QStringLiteral("SELECT NumeroAsiento, CodigoCuenta, ImporteDebe, ImporteHaber "
                                  "FROM APUNTE ORDER BY NumeroAsiento, NumeroApunte")))
        lineas << l.value(QStringLiteral("NumeroAsiento")).toString() + u'|' +
                      l.value(QStringLiteral("CodigoCuenta")).toString() + u'|' +
                      ImporteDe(l.value(QStringLiteral("ImporteDebe"))).Rescaled(2).ToString() + u'|' +
                      ImporteDe(l.value(QStringLiteral("ImporteHaber"))).Rescaled(2).ToString();
    // The 100 stays whole on 60000001 in entry 1, while the split goes to a separate entry. The
    // discarded 10 appears nowhere.
    EXPECT_EQ(lineas, (QStringList{
                          QStringLiteral("1|60000001|100.00|0.00"), QStringLiteral("500001|90000001|33.33|0.00"),
                          QStringLiteral("500001|90000002|33.33|0.00"), QStringLiteral("500001|90000003|33.33|0.00")}));
}

} // namespace
