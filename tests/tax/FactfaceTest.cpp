// "Generación y Envío de Factura-e" as the invoice history opens it: the
// centres proposed from the customer's, the search and the warnings of the
// code edits, and the modal answer with the schema version.
#include "TicketBAIFixture.h"

#include <support/datos/BusquedaGrabada.h>

#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <tax/Factface.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QThread>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the electronic invoice form against a company database whose CENTRO rows each test chooses.
// A test stores the customer's centres, then calls Mostrar, which runs the modal form and hands it
// to the test's lambda while it is open. The lambda reads or drives the edits, copies what it
// needs into local variables and presses a button that closes the form. The expectations on those
// copies come after the form has returned.
class FactfaceTest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        // A fatal failure here keeps Google Test from running the test body, so no test goes on
        // without its CENTRO table.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CENTRO")}));
    }
    // The centre always belongs to customer 1, the one Mostrar gives the form. Rol holds the whole
    // role text, such as "02-Organo Gestor".
    void Centro(const QString &Codigo, const QString &Nombre, const QString &Rol)
    {
        Empresa(QStringLiteral("INSERT INTO CENTRO (CodigoCliente, CodigoCentro, Nombre, TipoRol) VALUES (1, ?, ?, ?)"),
                {Codigo, Nombre, Rol});
    }
    // The form as the invoice history opens it, shown and answered by Respuesta.
    QPointer<TfFACTFACE> Mostrar(TModalResult &Resultado, TModalScript::TAnswer Respuesta)
    {
        // The script has to be in place before ShowModal, which blocks until the answer closes the
        // form. Resultado is therefore written only after Respuesta has run.
        TModalScript guion;
        guion.Answer(std::move(Respuesta));
        QPointer<TfFACTFACE> form = new TfFACTFACE(nullptr);
        form->ClienteOmision = 1;
        form->FacturaOmision = 1001;
        Resultado = form->ShowModal();
        return form;
    }
    // The order is that of the role numbers 01 to 04, and the Propuestos lists must follow it.
    static QStringList Codigos(TfFACTFACE &F)
    {
        return {F.EditOficinaContable->Text(), F.EditOrganoGestor->Text(), F.EditUnidadTramitadora->Text(),
                F.EditOrganoProponente->Text()};
    }
};

} // namespace

TEST_F(FactfaceTest, CentrosPropuestos)
{
    // A role gets a code when exactly one centre has it: two offices leave the first code blank,
    // while the single G1 is proposed. A customer with one centre in all gets it in the four
    // codes, whatever its role. The last case writes the role 04 text with a small p and must
    // still match.
    const struct
    {
        const char *Nombre;
        QList<QStringList> Centros;
        QStringList Propuestos;
    } casos[] = {
        {"uno solo sirve a los cuatro", {{"C1", "Único", "02-Organo Gestor"}}, {"C1", "C1", "C1", "C1"}},
        {"dos oficinas y un órgano",
         {{"O1", "Oficina 1", "01-Oficina Contable"},
          {"O2", "Oficina 2", "01-Oficina Contable"},
          {"G1", "Gestor", "02-Organo Gestor"}},
         {"", "G1", "", ""}},
        {"el proponente en minúsculas",
         {{"P1", "Proponente", "04-Organo proponente"}, {"U1", "Unidad", "03-Unidad Tramitadora"}},
         {"", "", "U1", "P1"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // Centres left from the case before would change the count: with C1 still there, the
        // second case would have two centres of role 02 and G1 would no longer be the only one.
        Empresa(QStringLiteral("DELETE FROM CENTRO"));
        for (const QStringList &centro : c.Centros)
            Centro(centro[0], centro[1], centro[2]);
        TModalResult resultado = mrNone;
        TfFACTFACE *visto = nullptr;
        QStringList codigos;
        // Starts as false, so the check below also fails if the answer never runs.
        bool v322 = false;
        Mostrar(resultado, [&](TForm &F) {
            visto = static_cast<TfFACTFACE *>(&F);
            codigos = Codigos(*visto);
            v322 = visto->Esquemav322->Checked();
            TModalScript::Press(QStringLiteral("pbEnviar_GeneraYEnviaFacturae"))(F);
        });
        EXPECT_EQ(resultado, mrYes);
        EXPECT_EQ(codigos, c.Propuestos);
        EXPECT_TRUE(v322);
    }
}

// With two offices none is proposed, so the office code and name seen after the double click come
// from the search.
TEST_F(FactfaceTest, BuscarYSalirDeLosCodigos)
{
    Centro(QStringLiteral("O1"), QStringLiteral("Oficina 1"), QStringLiteral("01-Oficina Contable"));
    Centro(QStringLiteral("O2"), QStringLiteral("Oficina 2"), QStringLiteral("01-Oficina Contable"));
    BusquedaGrabada busqueda;
    // The key chosen in the search joins customer and centre: customer 1, centre O2.
    busqueda.Elegido = QStringLiteral("1;O2");
    TModalResult resultado = mrNone;
    QStringList nombres, avisos;
    QString accion;
    Mostrar(resultado, [&](TForm &F) {
        auto &f = static_cast<TfFACTFACE &>(F);
        // The handlers are called directly here, so this test depends on neither keyboard focus
        // nor an active window.
        f.EditCentroDblClick(f.EditOficinaContable);
        nombres << f.EditOficinaContable->Text() + u'=' + f.EditNombreOficinaContable->Text();
        // A code that is no centre of the customer leaves the name shown.
        f.EditOficinaContable->SetText(QStringLiteral("XX"));
        f.EditCentroExit(f.EditOficinaContable);
        nombres << f.EditNombreOficinaContable->Text();
        // Both codes are empty when left, but only the Organo Gestor warns: the Organo Proponente
        // may stay blank.
        f.EditCentroExit(f.EditOrganoGestor);
        f.EditCentroExit(f.EditOrganoProponente);
        avisos = mensajes.Textos(QStringLiteral("A"));
        // Asking for the focus must not make the name editable; it is checked after the request
        // for that reason.
        f.EditNombreOficinaContable->setFocus();
        EXPECT_FALSE(f.EditNombreOficinaContable->isEnabled());
        TModalScript::Press(QStringLiteral("pbSalir"))(F);
        accion = f.Accion;
    });
    EXPECT_EQ(resultado, mrCancel);
    EXPECT_EQ(accion, QStringLiteral("Salir"));
    // One entry means that only the double click searched; leaving a code with XX in it opens no
    // search.
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("CENTRO=")});
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("O2=Oficina 2"), QStringLiteral("Oficina 2")}));
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Debe rellanar el dato de Organo Gestor")});
}

// The form as the invoice history opens it, for a person to look at, into
// the folder QVN_CAPTURAS names: the centre names greyed, the three versions,
// nothing cut.
TEST_F(FactfaceTest, CapturaDelFormulario)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    // One centre for each role, so that all four codes are proposed and every name has text to
    // show in the picture.
    Centro(QStringLiteral("O1"), QStringLiteral("Oficina Contable de la Diputación"),
           QStringLiteral("01-Oficina Contable"));
    Centro(QStringLiteral("G1"), QStringLiteral("Órgano Gestor de Hacienda"), QStringLiteral("02-Organo Gestor"));
    Centro(QStringLiteral("U1"), QStringLiteral("Unidad Tramitadora de Compras"),
           QStringLiteral("03-Unidad Tramitadora"));
    Centro(QStringLiteral("P1"), QStringLiteral("Órgano Proponente"), QStringLiteral("04-Organo proponente"));
    TModalResult resultado = mrNone;
    Mostrar(resultado, [&](TForm &F) {
        // About 300 ms of event handling lets the form lay out and paint before it is grabbed;
        // sleeping alone would leave its events waiting.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(30);
        }
        F.grab().save(QDir(carpeta).filePath(QStringLiteral("factface.png")));
        TModalScript::Press(QStringLiteral("pbSalir"))(F);
    });
    EXPECT_EQ(resultado, mrCancel);
}

// With the keys and the mouse, as the user meets it: a double click searches
// the customer's centres, Tab out of an empty code warns, "&Enviar" sends.
TEST_F(FactfaceTest, ConElTecladoYElRaton)
{
    BusquedaGrabada busqueda;
    TModalResult resultado = mrNone;
    QStringList avisos;
    Mostrar(resultado, [&](TForm &F) {
        auto &f = static_cast<TfFACTFACE &>(F);
        F.activateWindow();
        // Focus events need an active window. A failure here is recorded without leaving the
        // lambda, so the click on the send button still closes the form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F));
        f.EditOficinaContable->setFocus();
        QTest::mouseDClick(f.EditOficinaContable, Qt::LeftButton);
        QTest::keyClick(f.EditOficinaContable, Qt::Key_Tab);
        // The warnings are copied before the send button is clicked, so the list holds just what
        // the double click and Tab caused.
        avisos = mensajes.Textos(QStringLiteral("A"));
        EXPECT_EQ(f.pbEnviar_GeneraYEnviaFacturae->Caption(), QStringLiteral("&Enviar"));
        QTest::mouseClick(f.pbEnviar_GeneraYEnviaFacturae, Qt::LeftButton);
    });
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("CENTRO=")});
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Debe rellanar el dato de Oficina Contable")});
    EXPECT_EQ(resultado, mrYes);
}
