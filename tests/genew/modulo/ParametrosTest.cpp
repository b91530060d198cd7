// The tax-reporting regimes of the general parameters and the purge of the
// record-access history.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;
using namespace qvn;

namespace {

// Tests how the name of a company's tax authority becomes a set of SI and NO regimes, how the data
// module derives masks, tax rates and base currency from the general parameters, and how old
// access records are purged. The regime rules are first tried on plain texts through
// CalcularRegimenesTributarios, then through the module, which reads the authority from the
// scrambled configuration in EMPRESA. Tests of the module's creation insert their rows first,
// since the constructor reads them. The company number, the demo mode and the purge horizon reach
// the module through the shared SesionAplicacion and ParametrosAplicacion.
struct CasoRegimen
{
    const char *organismo;
    // Expected answers for an authority text alone. The log switches are not among them because
    // they also depend on the parameter texts.
    const char *ticketBAI, *ticketBAITransitorio, *batuz, *batuzTransitorio, *sdh;
};

// Offers two routes to the database: Escalar and Ejecutar go through the module and need it
// created, while EjecutarEmpresa goes through the service and can seed rows before the module
// exists.
class Parametros : public ModuloFixture
{
protected:
    // Gives the first column of the first row. Without rows the result is an invalid QVariant,
    // which toInt() turns into 0, so a test expecting 0 could not tell the two apart.
    QVariant Escalar(const QString &sentencia)
    {
        auto consulta = modulo->Conexion(QStringLiteral("Database"))->Conexion()->Prepare(sentencia);
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
    // Hides the inherited Empresa, which runs a statement: in this class the argument is the
    // configuration text of company 7. The company also becomes the current one, so a test that
    // wants another must set it afterwards.
    void Empresa(const QString &configuracion)
    {
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Configuracion) VALUES (7, 'E7', ?)"),
                {configuracion});
        SesionAplicacion.CodigoEmpresa = 7;
    }
    // The module is created while no company has been chosen by the test, so the tests that use
    // this insert their company and parameters later and ask the module to calculate again.
    void Empresa7()
    {
        Modulo();
        // A failed ASSERT leaves only this method, not the test that called it, which would go on
        // without the table.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAFACT")}));
    }
    void Ejecutar(const QString &sentencia, const QVariantList &valores = {})
    {
        modulo->Conexion(QStringLiteral("Database"))->Conexion()->Execute(sentencia, valores);
    }
    // Takes the connection from the service's component named Database because modulo may still be
    // empty at this point.
    void EjecutarEmpresa(const QString &sentencia, const QVariantList &valores = {})
    {
        dynamic_cast<TQVNDatabase *>(servicio.FindComponent(QStringLiteral("Database")))
            ->Conexion()
            ->Execute(sentencia, valores);
    }
    // Company 7 with its general parameters and currencies, before the data
    // module is created.
    void EmpresaConParametros(const QString &organismo, const QString &std, const QString &ext)
    {
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                                        QStringLiteral("PARAFACT")}));
        // The name and the value are scrambled separately and joined by a plain equals sign, so
        // the line can be split before either half is unscrambled.
        Empresa(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + QLatin1Char('=') +
                EncriptarTextoQVN(organismo));
        EjecutarEmpresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES "
                                       "(978, 'Euro', 'EUR', 2), (840, 'Dólar', 'USD', 3)"));
        // IVA3, IVA4 and the surcharges after the first are left out on purpose of the row; the
        // tests expect them to read as zero.
        EjecutarEmpresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, CodigoMonedaBase, "
                                       "PlantillaNumericaStd, PlantillaNumericaExt, IVA1, IVA2, IVA5, Recargo1) "
                                       "VALUES (1, 'Talleres Uribe', 978, ?, ?, 21, 10, 4, 5.2)"),
                        {std, ext});
    }
    // Creates the module keeping what it showed (Modulo() forgets it).
    void CrearModulo()
    {
        LineaComandos(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        // The new module is fully built before the assignment destroys an earlier one, so for a
        // moment both can exist.
        modulo = std::make_unique<TModuloDatos>();
    }
    // Looks the field up as a component of the module, by its full component name. The marker text
    // keeps a missing field from passing for an empty one, which some tests expect.
    QString Campo(const char *nombre)
    {
        const auto *campo = dynamic_cast<TField *>(modulo->FindComponent(QString::fromUtf8(nombre)));
        return campo ? campo->AsString() : QStringLiteral("<no field>");
    }
};

} // namespace

TEST(RegimenesTributarios, TheAuthorityTextDecidesEachRegime)
{
    // Any of the three Basque names, found anywhere in the text, brings TicketBAI, and only
    // Bizkaia adds BATUZ. The mark (T) adds the transitional form of regimes already granted, so
    // Araba (T) gets the TicketBAI one but not the BATUZ one, and (T) alone gets nothing.
    const CasoRegimen casos[] = {
        {"Hacienda Foral de Bizkaia (T)", "SI", "SI", "SI", "SI", "NO"},
        {"Hacienda Foral de Bizkaia", "SI", "NO", "SI", "NO", "NO"},
        {"Diputación Foral de Araba (T)", "SI", "SI", "NO", "NO", "NO"},
        {"Gipuzkoa", "SI", "NO", "NO", "NO", "NO"},
        {"bizkaia (T)", "NO", "NO", "NO", "NO", "NO"}, // the names are compared exactly
        {"AEAT - SDH", "NO", "NO", "NO", "NO", "SI"},
        {"(T)", "NO", "NO", "NO", "NO", "NO"},
        {"", "NO", "NO", "NO", "NO", "NO"},
    };
    for (const CasoRegimen &c : casos) {
        const TRegimenesTributarios r = CalcularRegimenesTributarios(QString::fromUtf8(c.organismo), {}, {});
        // Adds the authority text to each failure below, since the loop shares the same lines
        // among all cases.
        SCOPED_TRACE(c.organismo);
        EXPECT_EQ(r.OrganismoTributario, QString::fromUtf8(c.organismo));
        EXPECT_EQ(r.TieneTicketBAI, c.ticketBAI);
        EXPECT_EQ(r.TieneTicketBAITransitorio, c.ticketBAITransitorio);
        EXPECT_EQ(r.TieneBATUZ, c.batuz);
        EXPECT_EQ(r.TieneBATUZTransitorio, c.batuzTransitorio);
        EXPECT_EQ(r.TieneSDH, c.sdh);
        // These two are SI for every case, the empty authority included.
        EXPECT_EQ(r.TieneBATUZEnFacturacion, "SI");
        EXPECT_EQ(r.TieneDeCA, "SI");
    }
}

TEST(RegimenesTributarios, LogSwitchesComeFromTheirSections)
{
    // The same key stands in two sections with opposite values, so SI can only have come from the
    // section SDH.
    const QString sdh = QStringLiteral("[General]\r\nLOGSDH=NO\r\n[SDH]\r\nLOGSDH=SI\r\n");
    const QString transporte = QStringLiteral("[DeCA]\r\nLOGDeCA=SI\r\n");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), sdh, transporte).TieneLOGSDH, "SI");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), sdh, transporte).TieneLOGDeCA, "SI");
    // SDH applies but the parameters have no such section: empty, not "NO".
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("SDH"), QStringLiteral("[General]\r\nLOGSDH=SI\r\n"), {})
                  .TieneLOGSDH,
              QString());
    // Without SDH the answer is NO even though the text says SI. The DeCA switch has no such
    // condition, so with no text to read it stays empty.
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("Bizkaia"), sdh, {}).TieneLOGSDH, "NO");
    EXPECT_EQ(CalcularRegimenesTributarios(QStringLiteral("Bizkaia"), sdh, {}).TieneLOGDeCA, QString());
}

TEST_F(Parametros, TheCompanyKeepsItsAuthorityScrambledAndTheDemoModeReplacesIt)
{
    Empresa7();
    // A plain line follows the scrambled one, and the authority must still be found and end before
    // the line break.
    Empresa(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + QLatin1Char('=') +
            EncriptarTextoQVN(QStringLiteral("Bizkaia (T)")) + QStringLiteral("\r\nOtro=1"));
    // The two rows hold opposite switches, so the value read below shows which row was used: row 1
    // would give NO and row 2 gives SI.
    Ejecutar(
        QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario, CfgTransporte) VALUES (1, '', ?)"),
        {QStringLiteral("[DeCA]\r\nLOGDeCA=NO")});
    Ejecutar(
        QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgOrganismoTributario, CfgTransporte) VALUES (2, '', ?)"),
        {QStringLiteral("[DeCA]\r\nLOGDeCA=SI")});
    TRegimenesTributarios r = modulo->RegimenesTributarios();
    EXPECT_EQ(r.OrganismoTributario, QStringLiteral("Bizkaia (T)"));
    EXPECT_EQ(r.TieneBATUZTransitorio, "SI");
    EXPECT_EQ(r.TieneLOGDeCA, "SI"); // the latest parameters row

    // Setting the demo authority is not enough. It counts once ModoDemo includes TicketBAIDemo,
    // here as the second item of a comma-separated list.
    modulo->OrganismoTributarioDemo = QStringLiteral("Araba");
    EXPECT_EQ(modulo->RegimenesTributarios().OrganismoTributario, QStringLiteral("Bizkaia (T)"));
    ParametrosAplicacion.ModoDemo = QStringLiteral("Pruebas,TicketBAIDemo");
    r = modulo->RegimenesTributarios();
    EXPECT_EQ(r.OrganismoTributario, QStringLiteral("Araba"));
    // Bizkaia had BATUZ and Araba has not, which shows that the regimes are worked out again from
    // the demo authority and not just relabelled.
    EXPECT_EQ(r.TieneBATUZ, "NO");
}

TEST_F(Parametros, CalcFieldsFillTheCalculatedFieldsOfTheRow)
{
    Empresa7();
    Empresa(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + QLatin1Char('=') +
            EncriptarTextoQVN(QStringLiteral("Gipuzkoa (T)")));
    // Owner of the dataset and its fields, which is why they are created with new and never
    // deleted here.
    TComponent propietario;
    auto *parametros = new TClientDataSet(&propietario);
    new TField(&propietario, parametros, QStringLiteral("IdRegistro"), TFieldType::ftInteger);
    // The dataset has only two of the calculated fields, so the handler is also run on a row where
    // the others do not exist.
    auto *organismo = new TField(&propietario, parametros, QStringLiteral("OrganismoTributario"), TFieldType::ftString,
                                 100, TFieldKind::fkCalculated);
    auto *transitorio = new TField(&propietario, parametros, QStringLiteral("TieneTicketBAITransitorio"),
                                   TFieldType::ftString, 2, TFieldKind::fkCalculated);
    // The handler must be connected before the row is posted, because it is what gives the two
    // calculated fields their values.
    parametros->SetOnCalcFields([this](TDataSet *DataSet) { modulo->ParamGeneralesCalcFields(DataSet); });
    parametros->CreateDataSet();
    parametros->Append();
    parametros->FieldByName(QStringLiteral("IdRegistro"))->SetAsInteger(1);
    parametros->Post();
    EXPECT_EQ(organismo->AsString(), QStringLiteral("Gipuzkoa (T)"));
    EXPECT_EQ(transitorio->AsString(), QStringLiteral("SI"));
}

TEST_F(Parametros, AccessHistoryKeepsTheHorizonInWeeks)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("REGACCES")}));
    // With the clock at 20 March 10:30, two weeks back is 6 March. The limit is the start of that
    // day, not 10:30, so the row of 6 March at 0:00 stays and the one of 5 March at 23:59 goes.
    Clock::Set(QDateTime(QDate(2026, 3, 20), QTime(10, 30)));
    const struct
    {
        const char *clave;
        QDateTime fecha;
    } filas[] = {
        {"viejo", QDateTime(QDate(2026, 3, 5), QTime(23, 59))},
        {"limite", QDateTime(QDate(2026, 3, 6), QTime(0, 0))},
        {"reciente", QDateTime(QDate(2026, 3, 19), QTime(8, 0))},
    };
    for (const auto &f : filas)
        Ejecutar(QStringLiteral("INSERT INTO REGACCES (NombreTabla, ClaveTabla, Fecha, CodigoUsuario) "
                                "VALUES ('PEDIDO', ?, ?, 'ADMIN')"),
                 {QString::fromUtf8(f.clave), f.fecha});
    // A horizon of 0 switches the purge off; it does not mean deleting everything up to today.
    ParametrosAplicacion.RegistroAccesoHorizonte = 0;
    modulo->LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM REGACCES")).toInt(), 3);
    ParametrosAplicacion.RegistroAccesoHorizonte = 2;
    modulo->LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM REGACCES")).toInt(), 2);
    // In alphabetical order limite comes before reciente, so the minimum proves that the row
    // exactly on the limit was kept.
    EXPECT_EQ(Escalar(QStringLiteral("SELECT MIN(ClaveTabla) FROM REGACCES")).toString(), QStringLiteral("limite"));
    // The fixed time is set through a static call and does not end with the fixture, so later
    // tests would still see 20 March.
    Clock::Reset();
}

TEST_F(Parametros, TheCreationOpensTheGeneralParametersWithTheirCalculatedFields)
{
    // A line of the extended masks holds the mask, a space and the fields it applies to, separated
    // by commas. The text before the space goes to one session list and the field names to
    // another.
    EmpresaConParametros(QStringLiteral("Hacienda Foral de Bizkaia (T)"), QStringLiteral("#,##0.00"),
                         QStringLiteral("PlantillaNumerica2=#,##0.000 Precio,Coste\r\nOtro=1"));
    Modulo();
    // Creating the module also publishes it in the global ModuloDatos, which the rest of the test
    // uses.
    ASSERT_EQ(ModuloDatos, modulo.get());
    ASSERT_TRUE(ModuloDatos->ParamGenerales->Active());
    EXPECT_EQ(ModuloDatos->ParamGenerales->TableName(), QStringLiteral("dbo.PARAGENE"));
    // The log switches differ although neither has a value stored: SDH does not apply to Bizkaia
    // and gives NO, while DeCA applies and its missing section gives an empty text.
    const struct
    {
        const char *campo, *valor;
    } esperados[] = {
        {"ParamGeneralesRazonSocial", "Talleres Uribe"},
        {"ParamGeneralesCodigoMonedaBase", "978"},
        {"ParamGeneralesOrganismoTributario", "Hacienda Foral de Bizkaia (T)"},
        {"ParamGeneralesTieneTicketBAI", "SI"},
        {"ParamGeneralesTieneTicketBAITransitorio", "SI"},
        {"ParamGeneralesTieneBATUZ", "SI"},
        {"ParamGeneralesTieneBATUZTransitorio", "SI"},
        {"ParamGeneralesTieneBATUZEnFacturacion", "SI"},
        {"ParamGeneralesTieneSDH", "NO"},
        {"ParamGeneralesTieneLOGSDH", "NO"},
        {"ParamGeneralesTieneDeCA", "SI"},
        {"ParamGeneralesTieneLOGDeCA", ""},
    };
    for (const auto &e : esperados)
        EXPECT_EQ(Campo(e.campo), QString::fromUtf8(e.valor)) << e.campo;

    // Masks, rates and base currency come from the same row.
    EXPECT_EQ(SesionAplicacion.PlantillaNumerica, QStringLiteral("#,##0.00"));
    // Mask 1 has no line of its own and falls back to the general mask; mask 2 has one and keeps
    // it.
    EXPECT_EQ(SesionAplicacion.PlantillasNumericas[1], QStringLiteral("#,##0.00"));
    EXPECT_EQ(SesionAplicacion.PlantillasNumericas[2], QStringLiteral("#,##0.000"));
    EXPECT_EQ(SesionAplicacion.CamposPlantillasNumericas[2], (QStringList{"Precio", "Coste"}));
    // The index is the number in the column name: IVA1 goes to position 1 and IVA5 to position 5.
    // Position 0 stays at zero, as do the rates the row does not fill in.
    EXPECT_EQ(ModuloDatos->PorcentajeIVA, (std::array<qvn::Decimal, 6>{0, 21, 10, 0, 0, 4}));
    EXPECT_EQ(ModuloDatos->PorcentajeRgo,
              (std::array<qvn::Decimal, 6>{0, qvn::Decimal::FromString(u"5.2"), 0, 0, 0, 0}));
    EXPECT_EQ(ModuloDatos->PorcentajeRgo[1].ToString(), QStringLiteral("5.2")); // exact, not 5.2000000000000002
    EXPECT_EQ(SesionAplicacion.AbreviaturaMonedaBase, QStringLiteral("EUR"));
    EXPECT_EQ(SesionAplicacion.DecimalesMonedaBase, 2);
    EXPECT_EQ(ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial")), QStringLiteral("Talleres Uribe"));

    // Saving another base currency reloads its values.
    TQVNTable *parametros = ModuloDatos->ParamGenerales;
    // The edit has to go through the module's own table, since it is the saving there that
    // refreshes the session's currency values. The euro has two decimals and the dollar three, so
    // a stale value would show.
    parametros->Edit();
    parametros->FieldByName(QStringLiteral("CodigoMonedaBase"))->SetAsInteger(840);
    parametros->Post();
    EXPECT_EQ(SesionAplicacion.AbreviaturaMonedaBase, QStringLiteral("USD"));
    EXPECT_EQ(SesionAplicacion.DescripcionMonedaBase, QStringLiteral("Dólar"));
    EXPECT_EQ(SesionAplicacion.DecimalesMonedaBase, 3);
    EXPECT_TRUE(mensajes.Mostrados.empty());
}

TEST_F(Parametros, NingunaLeavesEveryMaskWithoutItsOwnLineEmpty)
{
    // Ninguna is a word in the place of the general mask, and stands for having none. The masks
    // that would fall back to it therefore end up empty, and only mask 4, with its own line, has a
    // value.
    EmpresaConParametros(QStringLiteral("AEAT - SDH"), QStringLiteral("Ninguna"),
                         QStringLiteral("PlantillaNumerica4=#,##0.0000 Cantidad"));
    Modulo();
    EXPECT_EQ(SesionAplicacion.PlantillaNumerica, QString());
    for (int i : {1, 2, 3, 5})
        EXPECT_EQ(SesionAplicacion.PlantillasNumericas[i], QString()) << i;
    EXPECT_EQ(SesionAplicacion.PlantillasNumericas[4], QStringLiteral("#,##0.0000"));
    EXPECT_EQ(Campo("ParamGeneralesTieneSDH"), QStringLiteral("SI"));
    // SDH applies, but the invoicing parameters have no "SDH" section.
    EXPECT_EQ(Campo("ParamGeneralesTieneLOGSDH"), QString());
    EXPECT_EQ(Campo("ParamGeneralesTieneTicketBAI"), QStringLiteral("NO"));
}

TEST_F(Parametros, WithoutACompanyTheGeneralParametersStayClosed)
{
    Modulo();
    EXPECT_FALSE(modulo->ParamGenerales->Active());
    EXPECT_EQ(modulo->CampoParamGenerales(QStringLiteral("RazonSocial")), QString());
    // With no parameters to read, the session keeps a default mask instead of an empty one, and
    // reading a field from the closed table gives an empty text.
    EXPECT_EQ(SesionAplicacion.PlantillaNumerica, QStringLiteral("#,###.##"));
    EXPECT_EQ(modulo->PorcentajeIVA, (std::array<qvn::Decimal, 6>{}));
}

TEST_F(Parametros, TheCreationPlacesEmpresaOnTheCompanyAndFindsTheBaseCurrencyInMoneda)
{
    EmpresaConParametros(QStringLiteral("Gipuzkoa"), {}, {});
    // Rows on either side of company 7 and of the base currency.
    General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (3, 'E3'), (9, 'E9')"));
    EjecutarEmpresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES "
                                   "(1, 'Peseta', 'PTA', 0), (999, 'Otra', 'OTR', 4)"));
    // CrearModulo is used here instead of Modulo() because the test later checks that the creation
    // raised no warning, and Modulo() would have discarded it.
    CrearModulo();
    ASSERT_TRUE(modulo->Empresa->Active());
    EXPECT_EQ(modulo->Empresa->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 7);
    EXPECT_EQ(modulo->DSEmpresa->DataSet(), modulo->Empresa);
    EXPECT_EQ(modulo->FindComponent(QStringLiteral("Empresa")), modulo->Empresa);
    EXPECT_EQ(Campo("ParamGeneralesOrganismoTributario"), QStringLiteral("Gipuzkoa"));

    ASSERT_TRUE(modulo->Moneda->Active());
    EXPECT_EQ(modulo->Moneda->TableName(), QStringLiteral("dbo.MONEDA"));
    EXPECT_EQ(modulo->DSMoneda->DataSet(), modulo->Moneda);
    // The export tables wait, closed, for a listing to point them at its tables.
    EXPECT_FALSE(modulo->QR_Export_Table->Active());
    EXPECT_FALSE(modulo->QR_Export_LTable->Active());
    EXPECT_EQ(modulo->DSQR_Export_Table->DataSet(), modulo->QR_Export_Table);
    // Code 978 lies between 840 and 999, so neither the first nor the last row of the table would
    // pass for the base currency.
    EXPECT_EQ(modulo->Moneda->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 978);
    EXPECT_EQ(SesionAplicacion.DecimalesMonedaBase, 2);
    EXPECT_EQ(SesionAplicacion.AbreviaturaMonedaBase, QStringLiteral("EUR"));
    EXPECT_EQ(SesionAplicacion.DescripcionMonedaBase, QStringLiteral("Euro"));
    // The creation itself opens these tables, each under the dbo prefix; IncAplicacion, checked
    // after the loop, is left closed.
    const std::pair<TQVNTable *, const char *> abiertas[] = {
        {modulo->Responsabilidad, "dbo.RESPDOC"},
        {modulo->GATablas, "dbo.GRANTAB"},
        {modulo->GAnalisis, "dbo.GRANALIS"},
        {modulo->RegistroAccesos, "dbo.REGACCES"},
    };
    for (const auto &[tabla, nombre] : abiertas) {
        EXPECT_TRUE(tabla->Active()) << nombre;
        EXPECT_EQ(tabla->TableName(), QString::fromUtf8(nombre));
    }
    EXPECT_FALSE(modulo->IncAplicacion->Active());
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());

    // A base currency missing from MONEDA leaves no values behind.
    modulo->ParamGenerales->Edit();
    // The currency was valid until now, so this also proves that the failed search clears the
    // euro's two decimals and names instead of leaving them in the session.
    modulo->ParamGenerales->FieldByName(QStringLiteral("CodigoMonedaBase"))->SetAsInteger(555);
    modulo->ParamGenerales->Post();
    EXPECT_EQ(SesionAplicacion.DecimalesMonedaBase, 0);
    EXPECT_EQ(SesionAplicacion.AbreviaturaMonedaBase, QString());
    EXPECT_EQ(SesionAplicacion.DescripcionMonedaBase, QString());
}

TEST_F(Parametros, AnUnknownCompanyIsWarnedAndItsParametersAreStillOpened)
{
    EmpresaConParametros(QStringLiteral("Bizkaia"), {}, {});
    // The helper has just made 7 the current company. Changing to 8 after it, and before the
    // module is created, leaves a session whose company has no row in EMPRESA.
    SesionAplicacion.CodigoEmpresa = 8;
    CrearModulo();
    // The exact list is compared, so a second warning would fail the test as well.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible posicionar el objeto de la tabla EMPRESA!")});
    EXPECT_TRUE(modulo->ParamGenerales->Active());
    EXPECT_TRUE(modulo->Moneda->Active());
    EXPECT_EQ(SesionAplicacion.AbreviaturaMonedaBase, QStringLiteral("EUR"));
    // No company row: no tax authority is read from another company's.
    EXPECT_EQ(Campo("ParamGeneralesOrganismoTributario"), QString());
}
