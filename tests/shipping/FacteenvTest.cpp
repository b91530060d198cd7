// "Etiquetas de Envío" on the program's main window, opened by name on a
// delivery note as the note's form opens it: each line's packages summed
// into the note's, the note's own count typed in the user's format, the
// note chosen by number, lines neither added nor deleted, and the labels
// listed for this note.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentosAlbaran.h>
#include <sales/RegistroVentas.h>
#include <shipping/Facteenv.h>
#include <shipping/Factleen.h>
#include <shipping/RegistroEnvios.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture that opens the form by its registered name, as the program does, on note 1 with three
// lines. Note 2 has no lines.
class FacteenvTest : public NegocioFixture
{
protected:
    // The modules are registered before the program starts, since SetUp later finds the form's
    // class through its name.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsEnvios();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN")}));
        // The totals are shown with this template, which is why 30 reads "30,00 ": the user's
        // format has a decimal comma.
        SesionAplicacion.PlantillasNumericas[1] = QStringLiteral("#,##0.00");
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Nombre, NumeroBultos) VALUES (1, "
                               "1, 'Uno', 0), (2, 1, 'Uno', 0)"));
        int linea = 0;
        // Packages 2, 0 and 3 add up to 5, while the note itself starts at 0. Three quantities of
        // 10 give the total of 30.
        for (int bultos : {2, 0, 3})
            Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, "
                                   "Cantidad, NumeroBultos) VALUES (1, ?, 'A-001', 'Tornillo', 10, ?)"),
                    {++linea, bultos});
        // The note's number is handed over in a global variable that must be set before the form
        // is created. The form takes it and puts it back to 0, so a later opening does not inherit
        // this note.
        NumeroAlbaranEtiquetasEnvio = 1;
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTEENV")), abierto, QStringLiteral("fFACTEENV"),
                       QStringLiteral("Create"));
        // The cast gives null both when nothing was opened and when another class was, and the
        // assertion then stops the test.
        form = dynamic_cast<TfFACTEENV *>(abierto);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(NumeroAlbaranEtiquetasEnvio, 0);
        mensajes.Mostrados.clear();
    }
    double Bultos(int Albaran)
    {
        return EscalarEmpresa("SELECT NumeroBultos FROM ALBARAN WHERE NumeroAlbaran = ?", {Albaran}).toDouble();
    }
    QString Avisos() { return mensajes.Textos(QStringLiteral("A")).join(u'|'); }

    TfFACTEENV *form = nullptr;
};

TEST_F(FacteenvTest, AnyLinePostedLeavesTheNoteTheSumOfItsLinesPackages)
{
    EXPECT_EQ(form->Albaran->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger(), 1);
    EXPECT_EQ(form->EditTotalCantidad->Caption(), QStringLiteral("30,00 "));
    form->LAlbaran->First();
    form->LAlbaran->Next(); // the line of 0 packages, posted as it is
    // The line is posted with the 0 it already had. The note still goes from 0 to 5, which shows
    // that the total is summed again from the lines and not adjusted by the change.
    form->LAlbaran->Edit();
    form->LAlbaran->FieldByName(QStringLiteral("NumeroBultos"))->SetAsInteger(0);
    form->LAlbaran->Post();
    EXPECT_EQ(Bultos(1), 5);
    EXPECT_EQ(form->EditTotalBultos->Caption(), QStringLiteral("5,00 "));
    // Summing runs over the lines, yet the user must be left on the line just posted, the second.
    EXPECT_EQ(form->LAlbaran->FieldByName(QStringLiteral("Linea"))->AsInteger(), 2);
    // Lines are neither added nor deleted here, silently.
    EXPECT_THROW(form->LAlbaran->Append(), EAbort);
    // EAbort is the exception that stops an operation without a message, so the list of warnings
    // stays empty as well.
    EXPECT_THROW(form->LAlbaran->Delete(), EAbort);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 3);
    EXPECT_EQ(Avisos(), QString());
}

// A text that is not a number is refused with a warning, never stored as 0: the count stays and shows again.
TEST_F(FacteenvTest, TheNotesOwnCountIsTypedInTheUsersFormat)
{
    struct Caso
    {
        const char *Tecleado;
        double Grabado;
        const char *Aviso;
    };
    // The cases run in order on one note: "x" must leave the 7 of the case before it. In "1.234,5"
    // the point groups thousands and the comma marks decimals. A blank counts as 0 and gives no
    // warning.
    for (const Caso &c : {Caso{"1.234,5", 1234.5, ""}, Caso{"7", 7, ""},
                          Caso{"x", 7, "¡El valor de Nº Bultos es incorrecto! Repita por favor."}, Caso{" ", 0, ""}}) {
        mensajes.Mostrados.clear();
        form->Albaran->Edit();
        form->EditNumeroBultos->setText(QLatin1String(c.Tecleado));
        form->EditNumeroBultosExit(nullptr);
        EXPECT_EQ(Bultos(1), c.Grabado) << c.Tecleado;
        EXPECT_EQ(Avisos(), QString::fromUtf8(c.Aviso)) << c.Tecleado;
        // Leaving the edit must also end the editing, for the refused text too; otherwise the next
        // case would start on a record still open.
        EXPECT_EQ(form->Albaran->State(), TDataSetState::dsBrowse) << c.Tecleado;
        EXPECT_EQ(form->Albaran->FieldByName(QStringLiteral("NumeroBultos"))->AsFloat(), c.Grabado) << c.Tecleado;
    }
}

TEST_F(FacteenvTest, ANoteIsChosenByANumberAndItsLabelsListed)
{
    struct Caso
    {
        const char *Tecleado;
        int Mostrado;
        const char *Aviso;
    };
    // The order matters here too: "x" stays on note 1 with a warning, "2" moves on, and "99", a
    // note that does not exist, stays on 2 without one.
    for (const Caso &c : {Caso{"x", 1, "¡El valor de Nº Albarán es incorrecto! Repita por favor."}, Caso{"2", 2, ""},
                          Caso{"99", 2, ""}}) {
        mensajes.Mostrados.clear();
        form->EditNumeroAlbaran->SetText(QLatin1String(c.Tecleado));
        form->pbAplicarClick(nullptr);
        EXPECT_EQ(form->Albaran->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger(), c.Mostrado) << c.Tecleado;
        EXPECT_EQ(Avisos(), QString::fromUtf8(c.Aviso)) << c.Tecleado;
    }
    // Note 2 has no lines, so the total falls to zero and does not keep note 1's packages.
    EXPECT_EQ(form->EditTotalBultos->Caption(), QStringLiteral("0,00 "));
    form->pbImprimir_EtiquetasClick(nullptr);
    auto *listado = dynamic_cast<TfFACTLEEN *>(Screen().FindForm(QStringLiteral("fFACTLEEN")));
    ASSERT_NE(listado, nullptr);
    // Both ends of the list's range are filled with the chosen note, 2, and not with note 1, on
    // which the form was opened.
    EXPECT_EQ(listado->DesdeAlbaran->Text(), QStringLiteral("2"));
    EXPECT_EQ(listado->HastaAlbaran->Text(), QStringLiteral("2"));
    EXPECT_NE(Screen().FindForm(QStringLiteral("fFACTEENV")), nullptr);
}

} // namespace
