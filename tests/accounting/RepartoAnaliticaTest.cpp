// The analytic distribution of a journal line: the defined distribution at
// its percentages, over cost centres brought to the amount, a document's
// analytic entry copied at the line's share, rows of accounts that do not
// exist dropped, and the dialog's buttons over its rows.
#include "ContabilidadFixture.h"

#include <support/ImprimirQString.h>

#include <accounting/Contiana.h>
#include <accounting/RepartoAnalitica.h>
#include <platform/ui/StdCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class RepartoAnalitica : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ANALITIC"), QStringLiteral("CCOSTE")}));
        Cuentas({QStringLiteral("60000001"), QStringLiteral("40000001"), QStringLiteral("90000001"),
                 QStringLiteral("90000002"), QStringLiteral("90000003"), QStringLiteral("99000001")});
        for (const char *sentencia :
             {"INSERT INTO ANALITIC (CodigoCuenta, CuentaAnalitica, Porcentaje, ImporteFijo, Tipo, CuentaRefleja) "
              "VALUES ('60000001', '90000001', 33.33, 0, 'Directo', '99000001'), ('60000001', '90000002', 33.33, 0, "
              "'Inverso', ''), ('60000001', '90000003', 33.33, 0, 'Directo', '')",
              "INSERT INTO CCOSTE (CodigoCentro, Descripcion) VALUES ('90000001', 'Taller'), ('90000002', 'Oficina'), "
              "('90000003', 'Almacen')"})
            Empresa(QString::fromLatin1(sentencia));
    }
    static QString Texto(const QList<TFilaRepartoAnalitica> &Filas)
    {
        QStringList filas;
        for (const TFilaRepartoAnalitica &f : Filas)
            filas << f.CuentaAnalitica + u'|' + f.Importe.Rescaled(2).ToString() + u'|' + f.Tipo + u'|' +
                         f.CuentaRefleja;
        return filas.join(u',');
    }
    TOrigenRepartoAnalitica Origen(const char *Importe, const QString &Tipo = QStringLiteral("Manual"))
    {
        return {Decimal::FromString(QString::fromLatin1(Importe)),
                true,
                Tipo,
                QStringLiteral("60000001"),
                QStringLiteral("2024/5"),
                {}};
    }
};

TEST_F(RepartoAnalitica, RepartoDefinidoYPorCentrosDeCoste)
{
    EXPECT_EQ(Texto(PropuestaRepartoAnalitica(Origen("100"))),
              u"90000001|33.33|Directo|99000001,90000002|33.33|Inverso|,90000003|33.33|Directo|");
    EXPECT_EQ(Texto(PropuestaRepartoCentrosCoste(Origen("100"))),
              u"90000001|33.34|Directo|99000001,90000002|33.33|Inverso|,90000003|33.33|Directo|");
    // An analytic account that is not in the chart is dropped, and told.
    Empresa(QStringLiteral("DELETE FROM CUENTA WHERE Codigo = '90000002'"));
    EXPECT_EQ(Texto(PropuestaRepartoAnalitica(Origen("100"))),
              u"90000001|33.33|Directo|99000001,90000003|33.33|Directo|");
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existe la Cuenta Analítica")});
}

TEST_F(RepartoAnalitica, ElRepartoDelDocumentoALaParteDeLaLinea)
{
    // The received invoice 2024/5 on entry 1, whose line on the origin account points to analytic entry 900.
    for (const char *sentencia :
         {"INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, NumeroAsiento, CodigoCuenta) VALUES (2024, 5, 1, "
          "'40000001')",
          "INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, CodigoCuenta, ImporteDebe, ImporteHaber, "
          "Destino) VALUES (2024, 1, 1, '60000001', 100, 0, 'Asiento:900'), (2024, 900, 1, '90000001', 30, 0, ''), "
          "(2024, 900, 2, '90000003', 0, 70, '')"})
        Empresa(QString::fromLatin1(sentencia));
    EXPECT_EQ(Texto(PropuestaRepartoAnalitica(Origen("50", QStringLiteral("Documento")))),
              u"90000001|15.00|Directo|99000001,90000003|35.00|Directo|");
    // A copied distribution adding up to 0: the first row takes the whole amount.
    Empresa(QStringLiteral("UPDATE APUNTE SET ImporteDebe = 0, ImporteHaber = 0 WHERE NumeroAsiento = 900"));
    EXPECT_EQ(Texto(PropuestaRepartoAnalitica(Origen("50", QStringLiteral("Documento")))),
              u"90000001|50.00|Directo|99000001,90000003|0.00|Directo|");
    // Without the analytic line the account's own distribution stands.
    Empresa(QStringLiteral("UPDATE APUNTE SET Destino = '' WHERE NumeroAsiento = 1"));
    EXPECT_EQ(Texto(PropuestaRepartoAnalitica(Origen("100", QStringLiteral("Documento")))).left(26),
              u"90000001|33.33|Directo|990");
}

TEST_F(RepartoAnalitica, LosBotonesDelDialogo)
{
    ConParametro(QStringLiteral("ContabilidadAnalitica"), QStringLiteral("CC"));
    TComponent dueno;
    auto *dialogo = new TfCONTIANA(&dueno);
    EXPECT_EQ(dialogo->Caption(), u"Reparto de Analítica por Centros de Coste");
    dialogo->ImporteOrigen = Decimal(100);
    dialogo->CodigoCuenta = QStringLiteral("60000001");
    dialogo->InicializaDatosCC();
    ASSERT_EQ(dialogo->Filas().size(), 3);
    // A changed amount that no longer adds up to the line's is refused by "&Conforme".
    dialogo->Temporal->First();
    dialogo->Temporal->Edit();
    dialogo->Temporal->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(Decimal(10));
    dialogo->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡La suma de importes no coincide con el importe a repartir!")});
    EXPECT_NE(dialogo->ModalResult(), mrOk);
    // "&Cancelar" (Esc) builds the proposal again and the dialog stays.
    EXPECT_TRUE(dialogo->pbCancelar->Cancel());
    dialogo->pbCancelarClick(nullptr);
    EXPECT_EQ(dialogo->Filas().first().Importe, Decimal::FromString(u"33.34"));
    dialogo->pbConformeClick(nullptr);
    EXPECT_EQ(dialogo->ModalResult(), mrOk);
    // A new row starts as "Directo" with the amount still missing; "&Salir" leaves no row.
    dialogo->Temporal->Last();
    dialogo->Temporal->Edit();
    dialogo->Temporal->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(Decimal(20));
    dialogo->Temporal->Post();
    dialogo->Temporal->Append();
    EXPECT_EQ(dialogo->Temporal->FieldByName(QStringLiteral("Tipo"))->AsString(), u"Directo");
    EXPECT_EQ(dialogo->Temporal->FieldByName(QStringLiteral("Importe"))->AsCurrency(), Decimal::FromString(u"13.33"));
    dialogo->pbSalirClick(nullptr);
    EXPECT_TRUE(dialogo->Filas().isEmpty());
}

} // namespace
