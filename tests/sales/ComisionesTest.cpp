// Sales commissions: lines grouped by commission value and type with each
// type's commission, the agent's withholding and VAT, fixed amounts adding
// up, bases net of VAT in an "IVA Incluido" series, an invoice's base limited
// to its collected share, and the commission mask's check.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/modulo/ModuloDatos.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A company with two series and two agents: agent 1 has neither withholding nor VAT, agent 2 has
// 15 % withheld and VAT type 1. The commission tests add notes with Nota and read the summary text
// of md through Grupos.
class ComisionesTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                                      QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"),
                                      QStringLiteral("COBRO"), QStringLiteral("SERIE")}));
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        // Nota stores no series, so the note's number is what ties it to one: 1001 is worked out
        // as series 1, and 2001 as series 2 with the VAT inside its amounts.
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, ModalidadIVA) VALUES (1, "
                               "'Normal', 4, ''), (2, 'Incluido', 4, 'IVA Incluido')"));
        Empresa(QStringLiteral("CREATE TABLE AGENTE (Codigo SMALLINT NOT NULL PRIMARY KEY, Retencion FLOAT NULL, "
                               "TipoIVA SMALLINT NULL)"));
        Empresa(QStringLiteral("INSERT INTO AGENTE VALUES (1, 0, 0), (2, 15, 1)"));
        // VAT type 1 is the one agent 2 carries; this gives it the rate behind the VAT expected on
        // that agent's commission.
        Modulo().PorcentajeIVA[1] = Decimal(21);
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        // Created after the base SetUp, md is released before the base TearDown.
        md.reset();
        ModuloFixture::TearDown();
    }
    // A note of the agent with lines "Comision, 'Tipo', Cantidad, Importe" (21 % VAT), invoiced in Factura.
    void Nota(int Numero, int Agente, const QStringList &Lineas, int Factura = 0)
    {
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoAgente, CodigoMoneda, Cambio) VALUES (?, ?, "
                               "1, 1)"),
                {Numero, Agente});
        // The text of Lineas goes into the SQL as it is, so a caller writes the four values in
        // column order and quotes the type itself.
        for (int i = 0; i < Lineas.size(); ++i)
            Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura, PorcentajeIVA, "
                                   "Comision, TipoComision, Cantidad, Importe) VALUES (?, ?, ?, 21, ") +
                        Lineas[i] + u')',
                    {Numero, i + 1, Factura});
    }
    // The total and the groups that are not free.
    static QStringList Grupos(const QString &Resumen)
    {
        // The summary ends in a separator, which leaves an empty last item after the split.
        // Dropping the free groups keeps the order: value(0) is the total and value(1) the first
        // group in use.
        QStringList grupos = Resumen.split(u'|');
        grupos.removeAll(QStringLiteral(";0;0;0;0;0;0;0"));
        return grupos;
    }
    std::unique_ptr<TMDFacturacion> md;
};

TEST_F(ComisionesTest, CadaTipoDeComisionEnSuGrupo)
{
    Nota(1001, 1,
         {QStringLiteral("5, 'Porcentaje', 1, 200"), QStringLiteral("2, 'Importe por Cantidad', 10, 50"),
          QStringLiteral("5, 'Porcentaje', 1, 100"), QStringLiteral("0, 'Porcentaje', 1, 900"),
          QStringLiteral("12, 'Importe Fijo', 1, 10"), QStringLiteral("12, 'Importe Fijo', 2, 10")});
    const QString resumen = md->TotalesComisionAlbaran(1001, false, false);
    // 31 separators make 32 items: the total, 30 group places, free ones included, and the empty
    // end.
    EXPECT_EQ(resumen.count(u'|'), 31);
    // A group is type, value, base, commission, withholding, VAT, net and summed quantity. 5 % of
    // 200 + 100 is 15; 2 for each of 10 units is 20; the fixed 12 counts once per line and not per
    // unit, so quantities 1 and 2 give 24. The total is 15 + 20 + 24 = 59, and the line at 0 %
    // opens no group.
    EXPECT_EQ(Grupos(resumen), (QStringList{QStringLiteral("59"), QStringLiteral("Porcentaje;5;300;15;0;0;15;2"),
                                            QStringLiteral("Importe por Cantidad;2;50;20;0;0;20;10"),
                                            QStringLiteral("Importe Fijo;12;20;24;0;0;24;3"), QString()}));
    // The note's discounts come off the base first.
    Empresa(QStringLiteral("UPDATE ALBARAN SET DtoComercial = 10, DtoEspecial = 50"));
    // The discounts follow one another: 300 less 10 % is 270 and half of that is 135, whose 5 % is
    // 6.75. They count because the second argument is true; with false, the check below gets 59
    // again.
    EXPECT_EQ(Grupos(md->TotalesComisionAlbaran(1001, true, false)).value(1),
              QStringLiteral("Porcentaje;5;135;6,75;0;0;6,75;2"));
    EXPECT_EQ(md->TotalesComisionAlbaran(1001, false, false).section(u'|', 0, 0), QStringLiteral("59"));
    // There is no note 7: the summary is empty, without even the free groups.
    EXPECT_EQ(md->TotalesComisionAlbaran(7, false, false), QString());
}

TEST_F(ComisionesTest, RetencionEIVADelAgenteYBaseSinIVA)
{
    // 10 % of 1000 is 100: withholding 15 %, VAT 21 %, net 106; in an "IVA Incluido" series 121 is 100 of base.
    Nota(1001, 2, {QStringLiteral("10, 'Porcentaje', 1, 1000")});
    Nota(2001, 1, {QStringLiteral("10, 'Porcentaje', 1, 121")});
    EXPECT_EQ(Grupos(md->TotalesComisionAlbaran(1001, false, false)).value(1),
              QStringLiteral("Porcentaje;10;1000;100;15;21;106;1"));
    EXPECT_EQ(Grupos(md->TotalesComisionAlbaran(2001, false, false)).value(1),
              QStringLiteral("Porcentaje;10;100;10;0;0;10;1"));
}

TEST_F(ComisionesTest, LaFacturaSoloPorLoCobrado)
{
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, CodigoAgente, Fecha, CodigoMoneda, Cambio, "
                           "TotalFactura) VALUES (1001, 1, '2025-03-15', 1, 1, 1000)"));
    Nota(1001, 1,
         {QStringLiteral("10, 'Porcentaje', 1, 500"), QStringLiteral("12, 'Importe Fijo', 1, 0"),
          QStringLiteral("12, 'Importe Fijo', 1, 0")},
         1001);
    // Effect 1 is accounted and not yet settled, effect 2 is not accounted, and effect 3 is
    // accounted but already has its settlement date.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion, "
                           "FechaLiquidacionComision) VALUES (2025, 1001, 1, 400, 'Contabilizado', NULL), (2025, "
                           "1001, 2, 600, 'Remesable', NULL), (2025, 1001, 3, 300, 'Contabilizado', '2025-04-01')"));
    struct Caso
    {
        bool Cobrados;
        const char *Opciones;
        const char *Porcentaje;
    };
    // Unlimited, 10 % of 500 is 50. Limited, 400 of 1000 is collected, so the base falls to 200
    // and the commission to 20. The option adds the 600 not accounted, which makes 1000 of 1000
    // and the full 500. The settled 300 stays out: counted, it would raise the second row's base
    // to 350.
    const Caso casos[] = {
        {false, "", "Porcentaje;10;500;50;0;0;50;1"},
        {true, "", "Porcentaje;10;200;20;0;0;20;1"},
        {true, "IncluirEfectosNoContabilizados", "Porcentaje;10;500;50;0;0;50;1"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Opciones);
        const QStringList grupos =
            Grupos(md->TotalesComisionFactura(1001, false, caso.Cobrados, false, QString::fromLatin1(caso.Opciones)));
        EXPECT_EQ(grupos.value(1), QString::fromLatin1(caso.Porcentaje));
        // Fixed amounts are not cut to the collected share: two lines of 12 give 24 in each case.
        // The base between the two compared pieces is left unchecked.
        EXPECT_TRUE(grupos.value(2).startsWith(u"Importe Fijo;12;")) << grupos.value(2).toStdString();
        EXPECT_TRUE(grupos.value(2).contains(u";24;0;0;24;2")) << grupos.value(2).toStdString();
    }
    // Lines without commission only when asked for.
    Nota(1002, 1, {QStringLiteral("0, 'Porcentaje', 1, 70")}, 1001);
    // The four items are the total, the two groups and the empty end: the 0 % line of note 1002
    // opened none.
    EXPECT_EQ(Grupos(md->TotalesComisionFactura(1001, false, false, false, {})).size(), 4);
    EXPECT_EQ(Grupos(md->TotalesComisionFactura(1001, false, false, false, QStringLiteral("IncluirLineasSinComision")))
                  .value(3),
              QStringLiteral("Porcentaje;0;70;0;0;0;0;1"));
}

TEST_F(ComisionesTest, LaMascaraDeComisiones)
{
    // The start values are junk, so a place that is not written shows up. Place 0 takes the
    // various agents' account and place 1 the commission account, with their concepts alongside.
    std::array<QString, 2> cuentas{QStringLiteral("x"), QStringLiteral("y")};
    std::array<int, 2> conceptos{9, 9};
    // The accounting tables are made on first use: a mask without lines is refused.
    EXPECT_FALSE(md->TestMascaraComisionesOK(1, cuentas, conceptos));
    mensajes.Mostrados.clear();
    // These rows have to come after the first check, since that call makes the tables they go
    // into.
    Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo) VALUES ('62300000'), ('41000000')"));
    Empresa(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Funcion) VALUES (1, 'COMISIONES'), (2, 'Comisionistas "
                           "Varios'), (3, 'Ventas')"));
    Empresa(QStringLiteral("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (1, 1, 1, "
                           "'62300000'), (1, 2, 3, '41000000')"));
    EXPECT_FALSE(md->TestMascaraComisionesOK(1, cuentas, conceptos));
    // The mask is refused, yet the commission line found is still returned; the place without a
    // line is blanked to an empty account and concept 0.
    EXPECT_EQ(cuentas, (std::array<QString, 2>{QString(), QStringLiteral("62300000")}));
    EXPECT_EQ(conceptos, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡La máscara no tiene definida una cuenta de comisionistas varios!")});
    Empresa(QStringLiteral("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (1, 3, 2, "
                           "'41000000')"));
    EXPECT_TRUE(md->TestMascaraComisionesOK(1, cuentas, conceptos));
    EXPECT_EQ(cuentas[0], u"41000000");
    Empresa(QStringLiteral("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (1, 4, 2, "
                           "'99999999')"));
    EXPECT_FALSE(md->TestMascaraComisionesOK(1, cuentas, conceptos));
    // Messages of the earlier calls are still in the list, so the text is looked for instead of
    // comparing the whole list.
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ No existe la Cuenta 99999999 definida en la máscara !")));
}

} // namespace
