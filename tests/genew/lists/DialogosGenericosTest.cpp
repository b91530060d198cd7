// The generic dialog services as a caller sees them: what each puts into its
// dialog, what it answers per outcome, and the record viewers of a form's dataset.
#include <genew/lists/DialogosGenericos.h>
#include <genew/lists/Genecalc.h>
#include <genew/lists/Genemlis.h>
#include <genew/lists/Genesele.h>
#include <genew/lists/Genevlis.h>
#include <genew/lists/VisoresRegistro.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/TablasTemporales.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Grids.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>

namespace qvn::test {

using namespace qvn;

namespace {

// A responsibility form that asks to be shown for the table VISITA only.
class TfRespPrueba : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfRespPrueba(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENERESP")) {}
    // True only once the global table name has been set to VISITA, so this form being shown also
    // proves that the name was set before the form was asked.
    bool MostrarResponsabilidadDocumental() const { return NombreTablaResponsabilidad == u"VISITA"; }
};

const TMetaClass &TfRespPrueba::StaticMetaClass()
{
    // Publishes the method as a property under its name, so that it can be read through the
    // metaclass without knowing this type. The local static is built once, on first use.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfRespPrueba"), &TForm::StaticMetaClass())
                                       .Property(QStringLiteral("MostrarResponsabilidadDocumental"),
                                                 &TfRespPrueba::MostrarResponsabilidadDocumental);
    return meta;
}

class Dialogos : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
    }
    // The rows of the field viewer shown, "name=value" each.
    static QStringList Filas(const TfGENEVLIS &Form)
    {
        // Starts at row 1 because row 0 is not a field; column 0 holds the name and column 1 the
        // value.
        QStringList filas;
        for (int r = 1; r < Form.StringGrid->RowCount(); ++r)
            filas << Form.StringGrid->Cells(0, r) + QLatin1Char('=') + Form.StringGrid->Cells(1, r);
        return filas;
    }
    // The rows a viewer that Visor opens shows (it is closed at once); empty when none opens.
    static QStringList FilasMostradas(const std::function<void()> &Visor)
    {
        // Stays empty when Visor opens no window, since the answer then never runs. The cast
        // inside is unchecked, so Visor may only open the field viewer.
        QStringList filas;
        TModalScript guion;
        guion.Answer([&](TForm &f) {
            filas = Filas(static_cast<TfGENEVLIS &>(f));
            f.Close();
        });
        Visor();
        return filas;
    }
    bool TablaExiste(const QString &Nombre)
    {
        // The name is translated with NombreTablaOriginal first, because sqlite_master knows only
        // the name used in the database.
        return EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                              {NombreTablaOriginal(Nombre)})
                   .toInt() > 0;
    }
};

// Ends with a line break so that a test can append its own "Modo=" line.
const QString Lista = QStringLiteral("NumeroCampos=3\r\nDefinicionCampos=Codigo,ftString,-1;Nombre,ftString,-5;"
                                     "Nota,ftMemo,-1\r\n");

TEST_F(Dialogos, TheListEditorAnswersPerOutcome)
{
    // The last line ends with a line break that the answers expected below no longer have.
    const QString datos = QStringLiteral("1|Ana|dos·líneas\r\n2|Luis|\r\n");
    // Accepting gives the list back in the modes tried. Cancelling depends on the mode: "Consulta"
    // answers nothing, "Consulta,Eliminar" still answers the list, and "Edicion" asks first, where
    // NO keeps the list and SI empties it.
    const struct
    {
        const char *modo;
        bool acepta;
        const char *respuesta; // to "¿Desea dejar en blanco la lista de datos?"
        QString esperado;
        bool pregunta;
    } casos[] = {
        {"Consulta", false, "", QString(), false},
        {"Consulta,Eliminar", false, "", QStringLiteral("1|Ana|dos·líneas\r\n2|Luis|"), false},
        {"Edicion", false, "NO", QStringLiteral("1|Ana|dos·líneas\r\n2|Luis|"), true},
        {"Edicion", false, "SI", QString(), true},
        {"Edicion", true, "", QStringLiteral("1|Ana|dos·líneas\r\n2|Luis|"), false},
        {"Consulta,Eliminar", true, "", QStringLiteral("1|Ana|dos·líneas\r\n2|Luis|"), false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.modo) + (caso.acepta ? " acepta" : " cancela"));
        mensajes.Mostrados.clear();
        // One answer is prepared for each case; it stays an empty text in those where no question
        // is expected.
        mensajes.Respuestas = {QString::fromUtf8(caso.respuesta)};
        QString temporal;
        TModalScript guion;
        guion.Answer([&](TForm &f) {
            auto &form = static_cast<TfGENEMLIS &>(f);
            // The name of the temporary table is noted while the form exists, to check after the
            // call that the table was dropped.
            temporal = form.Temporal->TableName();
            EXPECT_EQ(form.Temporal->FieldByName(QStringLiteral("Nombre"))->Size(), 30);
            // Fails only if the first column is the internal line number and is visible at the
            // same time; either one alone is accepted.
            EXPECT_FALSE(form.DBGrid1->Columns().Items(0)->Visible() &&
                         form.DBGrid1->Columns().Items(0)->FieldName() == u"GENEMLISLinea");
            (caso.acepta ? form.pbAceptar : form.pbCancelar)->Click();
        });
        // Comparing QStrings treats null and empty as equal, so this does not tell a null answer
        // from an empty one.
        EXPECT_EQ(TDialogosGenericos::MantenimientoLista(Lista + QStringLiteral("Modo=") + caso.modo, datos),
                  caso.esperado);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), caso.pregunta ? 1 : 0);
        // Guards the next check: with an empty name, the table would be missing for the wrong
        // reason.
        EXPECT_FALSE(temporal.isEmpty());
        EXPECT_FALSE(TablaExiste(temporal));
    }
    // Without a number of fields nothing is shown.
    TModalScript guion;
    // The data comes back exactly as given, here including its final line break.
    EXPECT_EQ(TDialogosGenericos::MantenimientoLista(QStringLiteral("Modo=Edicion"), datos), datos);
    EXPECT_TRUE(guion.Shown().empty());
}

TEST_F(Dialogos, TheListEditorHidesColumnsAndGivesTheSelectedRowsInRowOrder)
{
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        auto &form = static_cast<TfGENEMLIS &>(f);
        QStringList visibles;
        for (int i = 0; i < form.DBGrid1->Columns().Count(); ++i)
            if (form.DBGrid1->Columns().Items(i)->Visible())
                visibles << form.DBGrid1->Columns().Items(i)->FieldName();
        // Codigo is hidden by its width of -1. EstiloLinea is hidden although its width is 10, the
        // same as that of the visible Nombre.
        EXPECT_EQ(visibles, QStringList{"Nombre"});
        // Rows are counted from 0 and selected in reverse, the third and then the first. The
        // answer must still list Ana before Eva, and leave out Luis.
        form.DBGrid1->SelectRow(2, true);
        form.DBGrid1->SelectRow(0, true);
        form.pbAceptar->Click();
    });
    EXPECT_EQ(TDialogosGenericos::MantenimientoLista(
                  QStringLiteral("NumeroCampos=3\r\nDefinicionCampos=Codigo,ftString,-1;Nombre,ftString,10;EstiloLinea,"
                                 "ftString,10\r\nModo=Consulta\r\nOpciones=Multiseleccion"),
                  QStringLiteral("1|Ana|\r\n2|Luis|\r\n3|Eva|")),
              QStringLiteral("1|Ana|\r\n3|Eva|"));
}

TEST_F(Dialogos, TheOptionChooserAnswersTheChosenOrTheCancel)
{
    // The asterisk marks the option chosen beforehand. It is not part of the text: the list shows
    // "Segunda", and accepting without touching anything answers "Segunda".
    const QString opciones = QStringLiteral("Primera\r\n*Segunda\r\n");
    {
        TModalScript guion;
        guion.Answer([](TForm &f) {
            auto &form = static_cast<TfGENESELE &>(f);
            EXPECT_EQ(form.ListBox1->Items().value(1), QStringLiteral("Segunda"));
            form.pbAceptar->Click();
        });
        EXPECT_EQ(TDialogosGenericos::SeleccionOpciones(QStringLiteral("Titulo=T\r\nModo=Multiple"), opciones),
                  QStringLiteral("Segunda"));
    }
    // By default a cancel answers an empty text, the same as choosing nothing would look; with
    // AccionCancelarON it answers the word "Cancelar", which the caller can tell apart.
    for (const auto &[parametros, esperado] :
         {std::pair{QStringLiteral("Modo=Multiple"), QString()},
          {QStringLiteral("Opciones=AccionCancelarON"), QStringLiteral("Cancelar")}}) {
        TModalScript guion;
        guion.Answer(TModalScript::Press(QStringLiteral("pbCancelar")));
        EXPECT_EQ(TDialogosGenericos::SeleccionOpciones(parametros, opciones), esperado);
    }
}

TEST_F(Dialogos, TheRangeDialogAnswersEveryLineWithItsLimits)
{
    const QString parametros = QStringLiteral("Titulo=Rango\r\nDefinicionCampos=NumeroOrden;Fecha");
    {
        TModalScript guion;
        guion.Answer([](TForm &f) {
            auto &form = static_cast<TfGENEMLIS &>(f);
            form.Temporal->First();
            // The dialog shows a readable label and not the field name: NumeroOrden becomes
            // "N.Orden".
            EXPECT_EQ(form.Temporal->FieldByName(QStringLiteral("Campo"))->AsString(), QStringLiteral("N.Orden"));
            form.pbAceptar->Click();
        });
        // Two fields are defined but limits are given only for the first. The second still gets
        // its line, "|||", with its four places empty, so the lines of the answer match the fields
        // by position.
        EXPECT_EQ(TDialogosGenericos::SeleccionDesdeHasta(parametros, QStringLiteral("1|9|0|99")),
                  QStringLiteral("1|9|0|99\r\n|||\r\n"));
    }
    TModalScript guion;
    guion.Answer(TModalScript::Press(QStringLiteral("pbCancelar")));
    // A cancel puts "Cancelar" on the first line and the limits received after it, so the caller
    // has to look at that line before reading any limits.
    EXPECT_EQ(TDialogosGenericos::SeleccionDesdeHasta(parametros, QStringLiteral("1|9|0|99")),
              QStringLiteral("Cancelar\r\n1|9|0|99\r\n\r\n\r\n"));
}

TEST_F(Dialogos, TheRecordEditorShowsTimesAloneAndAnswersNameValueLines)
{
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &form = static_cast<TfGENEVLIS &>(f);
        EXPECT_EQ(form.Modo(), QStringLiteral("VisorAgregarDatos"));
        // Both fields receive the same text. HoraInicio, a date-time field, shows only its time,
        // while FechaEntrada, defined as a string, keeps the date too.
        EXPECT_EQ(Filas(form), (QStringList{"HoraInicio=10:30:00", "FechaEntrada=01/02/2026 10:30:00"}));
        // Column 1 of row 2 is the value of FechaEntrada, as row 0 holds no field.
        form.StringGrid->SetCells(1, 2, QStringLiteral("x"));
        form.pbGrabar->Click();
    });
    // The answer is built from what the grid shows: the time stays without its date, and the
    // edited "x" replaces the original text.
    EXPECT_EQ(TDialogosGenericos::MantenimientoRegistro(
                  QStringLiteral("Titulo=T\r\nDefinicionCampos=HoraInicio,ftDateTime;FechaEntrada,ftString"),
                  QStringLiteral("01/02/2026 10:30:00\r\n01/02/2026 10:30:00")),
              QStringLiteral("HoraInicio=10:30:00\r\nFechaEntrada=x\r\n"));
}

TEST_F(Dialogos, TheCalculatorShowsTheValueWithUpToTwoDecimals)
{
    // Decimals appear only as needed, with a comma: 2.5 gives one, 3.0 none, and 1.256 is rounded
    // to 1,26.
    for (const auto &[valor, texto] : {std::pair{2.5, "2,5"}, {3.0, "3"}, {1.256, "1,26"}}) {
        QString mostrado;
        TModalScript guion;
        guion.Answer([&](TForm &f) {
            mostrado = static_cast<TfGENECALC &>(f).Display->Caption();
            f.Close();
        });
        TDialogosGenericos::Calculadora(valor);
        EXPECT_EQ(mostrado, QString::fromUtf8(texto));
    }
}

// Adds a real table, VISITA, with a key of two columns, and leaves visita on the record 7/A. The
// viewers work on that current record, so the tests below rely on this position.
class VisoresRegistro : public Dialogos
{
protected:
    void SetUp() override
    {
        Dialogos::SetUp();
        // The tests insert rows into these tables. If they are not available, the fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CAMPOUSR"), QStringLiteral("REGACCES")}));
        Empresa(QStringLiteral("CREATE TABLE VISITA (Codigo VARCHAR(10) NOT NULL, Serie VARCHAR(5) NOT NULL, "
                               "FechaEntrada DATETIME NULL, HoraInicio DATETIME NULL, Secreto VARCHAR(10) NULL, "
                               "ImporteExtra FLOAT NULL, CONSTRAINT VISITA_Clave1 PRIMARY KEY (Codigo, Serie))"));
        // 1899-12-30 is day zero of a TDateTime, so HoraInicio holds a time of day and no real
        // date.
        Empresa(QStringLiteral("INSERT INTO VISITA VALUES ('7', 'A', '2026-02-01 09:15:00', '1899-12-30 10:30:00', "
                               "'s', 1234.5)"));
        // Shares its Codigo with the first row and has a lower-case Serie, so a search by half the
        // key, or one that ignores case, could land on the wrong record.
        Empresa(QStringLiteral("INSERT INTO VISITA VALUES ('7', 'b', '2026-02-01 09:15:00', NULL, 's', 99)"));
        visita = TablaEmpresa(QStringLiteral("VISITA"));
        ASSERT_TRUE(visita->FindKey({QStringLiteral("7"), QStringLiteral("A")}));
    }
    TQVNTable *visita = nullptr;
};

TEST_F(VisoresRegistro, AllFieldsShowTimesAloneAndHiddenFieldsAsBlankRows)
{
    SesionAplicacion.CamposNoVisiblesUsuario = QStringLiteral("Secreto");
    const QStringList filas = FilasMostradas([&] { VisualizarCamposRegistro(visita); });
    // The table has six columns and the hidden one still takes up a row; the count is asserted
    // because the next lines use fixed positions.
    ASSERT_EQ(filas.size(), 6);
    EXPECT_EQ(filas[2], QStringLiteral("FechaEntrada=01/02/2026 09:15:00"));
    EXPECT_EQ(filas[3], QStringLiteral("HoraInicio=10:30:00"));
    // Secreto is the fifth column. Neither its name nor its value is shown, which leaves only the
    // "=" that Filas adds.
    EXPECT_EQ(filas[4], QStringLiteral("="));
}

TEST_F(VisoresRegistro, F2OnAnAmountStoresTheCalculatorsResultInTheField)
{
    QString mostrado;
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        auto &calculadora = static_cast<TfGENECALC &>(f);
        calculadora.RetardoTecla = 0;
        mostrado = calculadora.Display->Caption();
        // Multiplies the 1234.5 the calculator opened with by 2, so 2469 must end up in the field.
        for (const char *tecla : {"Multiplicar", "2", "Igual", "Apagar"})
            calculadora.Tecla(QString::fromUtf8(tecla))->Click();
    });
    TDialogosGenericos::CalculadoraCampo(visita->FieldByName(QStringLiteral("ImporteExtra")));
    EXPECT_EQ(mostrado, QStringLiteral("1234,5"));
    // The calculator puts the dataset into edit mode and assigns the field but does not post;
    // saving the record is left to the caller.
    ASSERT_EQ(visita->State(), TDataSetState::dsEdit);
    visita->Post();
    EXPECT_DOUBLE_EQ(EscalarEmpresa(QStringLiteral("SELECT ImporteExtra FROM VISITA WHERE Serie = 'A'")).toDouble(),
                     2469);
}

TEST_F(VisoresRegistro, UserFieldsAreShownFormattedAndStoredBack)
{
    // With no rows in CAMPOUSR for this table there are no user fields, and no window may open.
    TModalScript sinCampos;
    VisualizarCamposUsuarioRegistro(visita);
    EXPECT_TRUE(sinCampos.Shown().empty());

    General(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo, NombreCampo, TipoCampo) VALUES "
                           "('VISITA', 1, 'ImporteExtra', 'Numerico')"));
    // This template gives the amount its thousands point and two decimals, so 1234.5 is shown as
    // 1.234,50.
    SesionAplicacion.PlantillasNumericas[3] = QStringLiteral("#,##0.00");
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &form = static_cast<TfGENEVLIS &>(f);
        EXPECT_EQ(Filas(form), QStringList{QStringLiteral("ImporteExtra=1.234,50")});
        // Saving without a change has to read 1.234,50 back as 1234.5; mistaking the thousands
        // point for a decimal one would corrupt the stored amount.
        form.pbGrabar->Click();
    });
    VisualizarCamposUsuarioRegistro(visita);
    EXPECT_EQ(guion.Shown().size(), 1u);
    EXPECT_DOUBLE_EQ(EscalarEmpresa(QStringLiteral("SELECT ImporteExtra FROM VISITA WHERE Serie = 'A'")).toDouble(),
                     1234.5);
}

TEST_F(VisoresRegistro, UserFieldsNeverShowAnotherRecord)
{
    General(QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo, NombreCampo, TipoCampo) VALUES "
                           "('VISITA', 1, 'Secreto', 'Texto')"));
    // A query whose key columns are not the first ones, and a key that differs only in case.
    for (const char *sql : {"SELECT Secreto, Serie, Codigo FROM VISITA WHERE Serie = 'A'",
                            "SELECT Codigo, UPPER(Serie) AS Serie, Secreto FROM VISITA WHERE Serie = 'b'"}) {
        SCOPED_TRACE(sql);
        auto *consulta = new TQVNQuery(&dueno);
        consulta->SetDatabaseName(QStringLiteral("QVNPDX"));
        consulta->SetSQL(QString::fromUtf8(sql));
        consulta->Open();
        const QStringList filas = FilasMostradas([&] { VisualizarCamposUsuarioRegistro(consulta); });
        if (QString::fromUtf8(sql).contains(QLatin1String("UPPER")))
            EXPECT_TRUE(filas.isEmpty());
        else
            EXPECT_EQ(filas, QStringList{QStringLiteral("Secreto=s")});
    }
}

TEST_F(VisoresRegistro, TheAccessHistoryMatchesBothKeyForms)
{
    // Two rows carry the key of the current record, with and without the final separator, and the
    // third belongs to another key. The day comes from the length of the action, to give one valid
    // digit: "Alta" has 4 letters and gives 04, "Modificación" has 12 and 12 % 9 gives 03.
    for (const auto &[clave, accion] : {std::pair{"7|A|", "Alta"}, {"7|A", "Modificación"}, {"7|B", "Otra"}})
        Empresa(QStringLiteral("INSERT INTO REGACCES (NombreTabla, ClaveTabla, Fecha, CodigoUsuario, Accion, Datos) "
                               "VALUES ('VISITA', ?, ?, 'ANA|PC1', ?, 'a|b')"),
                {QString::fromUtf8(clave), QStringLiteral("2026-01-0%1").arg(QString::fromUtf8(accion).size() % 9),
                 QString::fromUtf8(accion)});
    // The access log has not been switched on yet, so the history must not open even though
    // matching rows exist.
    TModalScript nada;
    VisualizarHistorialRegistroAccesos(visita);
    EXPECT_TRUE(nada.Shown().empty());

    ParametrosAplicacion.RegistroAccesosActivado = true;
    QStringList filas;
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        auto &form = static_cast<TfGENEMLIS &>(f);
        for (form.Temporal->First(); !form.Temporal->Eof(); form.Temporal->Next())
            filas << form.Temporal->FieldByName(QStringLiteral("CodigoUsuario"))->AsString() + "/" +
                         form.Temporal->FieldByName(QStringLiteral("Accion"))->AsString() + "/" +
                         form.Temporal->FieldByName(QStringLiteral("Datos"))->AsString();
        EXPECT_EQ(form.Caption(), QStringLiteral("Historial de Accesos al Registro: VISITA - 7|A|"));
        form.pbCancelar->Click();
    });
    VisualizarHistorialRegistroAccesos(visita);
    // Sorted so that the check does not depend on the order of the history. The user appears as
    // ANA, without the "|PC1" stored after it.
    filas.sort();
    // A "|" of the data travels as "·", which the list shows as a line break of its memo.
    EXPECT_EQ(filas, (QStringList{"ANA/Alta/a\r\nb", "ANA/Modificación/a\r\nb"}));
}

TEST_F(VisoresRegistro, TheResponsibilityFormOpensOnlyWhenRegisteredConfiguredAndItAsks)
{
    ParametrosAplicacion.ResponsabilidadDocumentalActivada = true;
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CONFRESP")}));
    Empresa(QStringLiteral("INSERT INTO CONFRESP (NombreTabla) VALUES ('VISITA')"));
    // The feature is on and the table is configured, but no form class is registered yet, so
    // nothing can open.
    TModalScript sinForm;
    VisualizarResponsabilidadDocumental(visita);
    EXPECT_TRUE(sinForm.Shown().empty());

    RegistrarClaseForm(QStringLiteral("fGENERESP"), ClaseForm<TfRespPrueba>());
    // The registry of form classes is global; the guard empties the entry even if the test stops
    // early.
    const auto olvidar = OnScopeExit([] { RegistrarClaseForm(QStringLiteral("fGENERESP"), {}); });
    TModalScript guion;
    guion.Answer([](TForm &f) { f.Close(); });
    VisualizarResponsabilidadDocumental(visita);
    EXPECT_EQ(guion.Shown().size(), 1u);
    // Here the key travels without the final separator that the caption of the access history
    // carries.
    EXPECT_EQ(ClaveRegistroResponsabilidad, QStringLiteral("7|A"));

    // Without its CONFRESP row the table has no responsibility.
    Empresa(QStringLiteral("DELETE FROM CONFRESP"));
    TModalScript sinConfiguracion;
    VisualizarResponsabilidadDocumental(visita);
    EXPECT_TRUE(sinConfiguracion.Shown().empty());
}

} // namespace

} // namespace qvn::test
