// The assistant window against the loopback service: a database question
// answered on its thread while closing waits for it, the SQL tool's origin
// handing back the formatted query, Esc leaving no page behind as an answer,
// and a window freed while its question runs dropping the late answer.
#include "EntornoIA.h"

#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/assistant/Geneciag.h>
#include <genew/assistant/NavegadorIA.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/VirtualKeys.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture with a company that holds the key and two currencies, and a working folder with the
// context files, the instructions and the page template. Tests open the window with Abrir, script
// the model with Respuestas, send a question with Preguntar and then wait with Esperar, which
// keeps the event loop turning so the answer from the question's thread can reach the window.
class Geneciag : public EntornoIA<ModuloFixture>
{
protected:
    void SetUp() override
    {
        EntornoIA<ModuloFixture>::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("MONEDA")}));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, ?)"),
                {QStringLiteral("ChatGPTAPIKey=") + Clave + CRLF + QStringLiteral("LangModel=gpt-prueba")});
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion) VALUES (1, 'Euro'), (2, 'Dólar')"));
        Modulo().AbrirEIniciarTablaOK(Modulo().ParamGenerales);
        // These three are the core files that a database question uploads, so the first test
        // expects exactly three uploads.
        for (const char *nombre : {"Database.txt", "Forgkeys.txt", "DBFuncs.txt"})
            trabajo.Write(QLatin1String(nombre), QByteArray("Contexto de ") + nombre);
        trabajo.Write("AskAIPrompt.md", "Responde en español.");
        trabajo.Write("IAHTMLTemplate.html", "<html><body>{{WARNING_HTML}}{{BODY_HTML}}</body></html>");
        // Saved before it is overwritten, since the setting is global and TearDown has to put it
        // back.
        directorio = ParametrosAplicacion.DirectorioTrabajo;
        ParametrosAplicacion.DirectorioTrabajo = trabajo.Path() + u'/';
    }
    void TearDown() override
    {
        ParametrosAplicacion.DirectorioTrabajo = directorio;
        EntornoIA<ModuloFixture>::TearDown();
    }
    std::unique_ptr<TfGENECIAG> Abrir(const QString &Params)
    {
        std::unique_ptr<TfGENECIAG> form(TForm::Create<TfGENECIAG>(nullptr));
        // Set before Show, so the origin is known by the time the window appears.
        form->Params = Params;
        form->Show();
        // Opening must not bring up any message, such as one about a missing key or context file.
        EXPECT_EQ(mensajes.Textos(), QStringList());
        return form;
    }
    // Calls the form's key handler directly with Enter, with the focus on the prompt as if the
    // user had typed there. It returns while the question is still running.
    static void Preguntar(TfGENECIAG &Form, const QString &Texto)
    {
        Form.edPrompt->SetText(Texto);
        Form.edPrompt->setFocus();
        Word tecla = vk::VK_RETURN;
        Form.FormKeyDown(Form.edPrompt, tecla, {});
    }
    static bool Esperar(const std::function<bool()> &Hecho)
    {
        // The limit of 20 seconds only matters when something is wrong; a condition that comes
        // true ends the wait at once.
        QDeadlineTimer limite(20000);
        while (!Hecho() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, so a timeout gives false while a condition met in the
        // last round still counts.
        return Hecho();
    }
    // The answers are handed out in order, one for each call to the model, so a question that
    // needs two calls needs two texts.
    void Respuestas(const QStringList &Textos) const
    {
        QJsonArray respuestas;
        for (const QString &t : Textos)
            respuestas.append(ServidorIAPrueba::RespuestaTexto(t));
        servidor.Guion({{QStringLiteral("POST /v1/responses"), respuestas}});
    }

    TempFolder trabajo;
    QString directorio;
};

TEST_F(Geneciag, ADatabaseQuestionIsAnsweredInTheWindowAndClosingWaitsForIt)
{
    // The first answer is a statement, which is run against MONEDA; the second puts its result
    // into words. One question therefore makes two calls.
    Respuestas({"```sql\nSELECT COUNT(*) AS Monedas FROM MONEDA\n```", "Hay 2 monedas."});
    auto form = Abrir(QStringLiteral("Origen:General"));
    Preguntar(*form, QStringLiteral("¿Cuántas monedas hay?"));
    // Both this and the refused close below need the question to be still running, so nothing may
    // turn the event loop before them.
    ASSERT_TRUE(form->RequestInProgress());
    EXPECT_FALSE(form->edPrompt->isEnabled());
    form->Close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->StatusBar1->SimpleText(), "Espere a que termine la consulta en curso.");

    ASSERT_TRUE(Esperar([&] { return !form->RequestInProgress(); }));
    // The dataset behind the answer is labelled @1, the same form of reference that dictation
    // writes for "arroba uno".
    EXPECT_TRUE(form->Conversacion().TheConversation.contains("Hay 2 monedas.\r\n\r\n<b>Id dataset: @1</b>"));
    EXPECT_EQ(form->edPrompt->Text(), QString());
    // One entry for the question, although the model was called twice.
    EXPECT_EQ(form->Conversacion().TokenUsage.size(), 1);
    // The core files went up once, beside the program's instructions.
    const QJsonObject pregunta = Cuerpo(servidor.PeticionesA(QStringLiteral("POST /v1/responses")).value(0));
    // This is the text of AskAIPrompt.md written in SetUp, so the instructions come from the
    // working folder.
    EXPECT_EQ(pregunta.value("instructions").toString(), "Responde en español.");
    EXPECT_EQ(servidor.PeticionesA(QStringLiteral("POST /v1/files")).size(), 3);
    // The information page counts the question's two calls.
    EXPECT_TRUE(form->EdgeBrowserInformacion->Html().contains("Coste de las preguntas de la sesión actual"));
    EXPECT_TRUE(form->EdgeBrowserInformacion->Html().contains("<td>¿Cuántas monedas hay?</td>"));

    // The page saved as PDF where the dialog says.
    const QString pdf = trabajo.File(QStringLiteral("conversacion.pdf"));
    // Stands in for the save dialog. It captures the local path by reference, so it has to be
    // removed before the test ends.
    TModuloDatos::DialogosArchivo().Guardar = [&pdf](const QString &, const QString &, const QString &) { return pdf; };
    // Once both pages have loaded (a finished load clears the status bar).
    ASSERT_TRUE(Esperar([&] { return form->EdgeBrowser->Cargada() && form->EdgeBrowserInformacion->Cargada(); }));
    form->pbPDFClick(form->pbPDF);
    // Waits only for the "generating" text to go away. A failure changes that text as well, so the
    // exact wording is checked separately below.
    ASSERT_TRUE(Esperar([&] { return form->StatusBar1->SimpleText() != "Generando el archivo PDF..."; }))
        << form->StatusBar1->SimpleText();
    TModuloDatos::DialogosArchivo() = {};
    EXPECT_EQ(form->StatusBar1->SimpleText(), "El archivo PDF se ha generado correctamente.");
    // Waits for the content and not just for the file to exist; a PDF begins with "%PDF".
    EXPECT_TRUE(Esperar([&] { return trabajo.Read(QStringLiteral("conversacion.pdf")).startsWith("%PDF"); }));

    // The same call that was refused during the question now closes the window. A question of
    // general origin hands nothing back, so Answer stays empty.
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Answer, QString());
}

// Uses two windows one after the other: the first closes by itself when the statement arrives, the
// second is dismissed with Esc before anything is asked.
TEST_F(Geneciag, TheSqlToolGetsTheFormattedQueryAndEscLeavesNoAnswer)
{
    Respuestas({"```sql\nselect Codigo from MONEDA where Codigo > 1\n```"});
    auto form = Abrir(QStringLiteral("Origen:GetTransactSQL(FullAccess)"));
    EXPECT_EQ(form->Caption(), "Preguntar a la IA para crear una consulta Transact SQL");
    EXPECT_FALSE(form->pbNuevo->isEnabled());
    Preguntar(*form, QStringLiteral("Las monedas de código mayor que uno"));
    // With this origin the answer itself closes the window, so its disappearance is the sign that
    // the question is over.
    ASSERT_TRUE(Esperar([&] { return !form->isVisible(); }));
    // The fence is gone and each clause is on its own line. FROM and WHERE come out in capitals
    // while the first "select" stays as the model wrote it.
    EXPECT_EQ(form->Answer, "select Codigo\r\nFROM MONEDA\r\nWHERE Codigo > 1");

    auto otro = Abrir(QStringLiteral("Origen:TfGENEPREV"));
    Word esc = vk::VK_ESCAPE;
    otro->FormKeyDown(otro.get(), esc, {});
    EXPECT_FALSE(otro->isVisible());
    EXPECT_EQ(otro->Answer, QString());
}

TEST_F(Geneciag, AWindowFreedWhileItsQuestionRunsDropsTheLateAnswer)
{
    Respuestas({"Una respuesta tardía."});
    auto form = Abrir(QStringLiteral("Origen:TfGENEPREV"));
    Preguntar(*form, QStringLiteral("¿Qué dice el informe?"));
    ASSERT_TRUE(form->RequestInProgress());
    // Destroys the window while its question is running, without going through Close, which would
    // refuse.
    form.reset();
    // Makes sure the question really reached the service. Without this the test could pass because
    // nothing had been sent.
    ASSERT_TRUE(Esperar([&] { return servidor.PeticionesA(QStringLiteral("POST /v1/responses")).size() == 1; }));
    // The thread's answer arrives after the window is gone: nothing runs on it.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // There is no value to compare: getting here without a crash is the result.
    SUCCEED();
}

} // namespace
