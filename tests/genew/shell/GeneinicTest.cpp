/*
 * Opens the service form's boxes for real and answers them from a modal script, then checks what
 * the user saw, what came back to the caller and whether the application was marked as terminated.
 * An answer has to be queued before the call that opens its box, because that call returns only
 * once the box has closed. The form, the application's terminated flag, the screen cursor and the
 * SQL engine are shared state, so the fixture and the tests put back what they change. The engine
 * cannot be put back after an error message, which is why one case runs in a process of its own.
 * Later cases cover incident recording, the handling of exceptions by severity and the progress
 * window over MDI children.
 */
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/dialogs/Genemens.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/Application.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>

#include <platform/base/Exception.h>
#include <platform/sql/SqlEngine.h>
#include <support/SegundoPuesto.h>
#include <support/TempFolder.h>

#include <QMdiArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// What one box displayed, copied while it is open, so that a test can still check it after the
// message call has returned.
struct Shown
{
    QString caption, text;
};

// A fresh service form per test, with its message box answered by script.
struct Servicio : ::testing::Test
{
    // Created without an owner, so nothing else frees it: the destructor below has to.
    TfGENEINIC *inic = TForm::Create<TfGENEINIC>(nullptr);
    TModalScript script;
    std::vector<Shown> shown;

    // The terminated flag belongs to the application, not to the form. Without the reset, an error
    // message in one test would still count as termination in the next.
    ~Servicio() override
    {
        inic->Free();
        Application().ResetTerminated();
    }
    TServiciosAplicacion &S() { return inic->Servicios(); }

    // The next message box: note what it shows, then answer.
    void Next(TModalScript::TAnswer answer)
    {
        // The lambda runs later, inside the box's modal loop, so it keeps its own copy of the
        // answer. The cast holds only for the form's own message boxes; plain boxes from
        // ShowMessage must be answered through script.Answer directly.
        script.Answer([this, answer](TForm &f) {
            auto &box = static_cast<TfGENEMENS &>(f);
            // Recorded before answering, so that a box whose answer opens further boxes still
            // comes first in the list.
            shown.push_back({f.Caption(), box.TextoMensaje->Caption()});
            answer(f);
        });
    }
    // The answer parameter works both ways: it goes in as the initial text or as the "Password"
    // switch, is overwritten by the form where the type has an answer, and is then returned.
    // Taking it by value lets the tests pass literals.
    QString Mensaje(const QString &tipo, const QString &texto, QString respuesta = {}, const QString &defecto = "NO")
    {
        inic->Mensaje(tipo, texto, respuesta, defecto);
        return respuesta;
    }
};

const auto Si = TModalScript::Press("pbSI");
const auto No = TModalScript::Press("pbNO");
const auto Aceptar = TModalScript::Press("pbAceptar");
const auto Cerrar = TModalScript::CloseBox();

} // namespace

TEST_F(Servicio, EveryTypeAndAnswer)
{
    // One message with the reply played on it. The last three fields are what must follow: the
    // answer handed back, the box's title, and whether the application ends.
    struct Case
    {
        QString tipo, respuestaIn, defecto;
        TModalScript::TAnswer answer;
        QString respuestaOut, caption;
        bool termina;
    };
    // Types I, A and E leave the incoming "x" untouched, and only E ends the program. For C,
    // closing the box counts as "NO" even when the default is "SI", while Return presses the
    // focused button, which follows the default. For P, accepting keeps or replaces the initial
    // text, but closing the box returns an empty answer instead of "inicial".
    const std::vector<Case> cases = {
        {"I", "x", "NO", Aceptar, "x", "Información", false},
        {"A", "x", "NO", Aceptar, "x", "Advertencia", false},
        {"E", "x", "NO", Aceptar, "x", "Error", true},
        {"C", "", "SI", Si, "SI", "Confirmar", false},
        {"C", "", "SI", No, "NO", "Confirmar", false},
        {"C", "", "SI", Cerrar, "NO", "Confirmar", false},
        {"C", "", "NO", [](TForm &f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); }, "NO", "Confirmar", false},
        {"C", "", "SI", [](TForm &f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); }, "SI", "Confirmar", false},
        {"P", "inicial", "NO", TModalScript::Type("EditRespuesta", "escrito", "pbAceptar"), "escrito", "Pregunta",
         false},
        {"P", "inicial", "NO", Aceptar, "inicial", "Pregunta", false},
        {"P", "inicial", "NO", Cerrar, "", "Pregunta", false},
    };
    for (const Case &c : cases) {
        // The E row sets the flag, and without this the C rows after it would seem to end the
        // program too.
        Application().ResetTerminated();
        shown.clear();
        Next(c.answer);
        const QString out = Mensaje(c.tipo, "Texto", c.respuestaIn, c.defecto);
        SCOPED_TRACE((c.tipo + "/" + c.respuestaOut).toStdString());
        EXPECT_EQ(out, c.respuestaOut);
        // Stops here when no box came up, because the next lines index the first entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].text, "Texto");
        EXPECT_EQ(Application().Terminated(), c.termina);
    }
}

TEST_F(Servicio, PasswordPromptIsMaskedAndStartsEmpty)
{
    // Both variables start with the opposite of what is expected, so the checks pass only if the
    // handler really ran and read the edit field.
    bool masked = false;
    QString initial = "x";
    Next([&](TForm &f) {
        auto &box = static_cast<TfGENEMENS &>(f);
        masked = box.EditRespuesta->echoMode() == QLineEdit::Password;
        initial = box.EditRespuesta->Text();
        QTest::keyClicks(box.EditRespuesta, "clave1");
        box.pbAceptar->click();
    });
    // The incoming answer "Password" is a switch and not an initial text: it masks the field and
    // must not appear in it, so the field is empty when the box opens.
    EXPECT_EQ(Mensaje("P", "Introduzca la clave", "Password"), "clave1");
    EXPECT_TRUE(masked);
    EXPECT_EQ(initial, "");
}

TEST_F(Servicio, MarkedFrameworkTextsAreTranslated)
{
    struct Case
    {
        QString in, out;
    };
    // The marker is removed and the known text replaced, while a quoted name moves into the
    // Spanish sentence: "Field 'Cliente' not found" becomes "El campo 'Cliente' no está definido."
    // A number in brackets at the end, such as "(3)", is dropped.
    const std::vector<Case> cases = {
        {"TRADUCIR: Field 'Cliente' not found", "El campo 'Cliente' no está definido."},
        {"TRADUCIR: Field 'Precio' is not of the expected type", "El campo 'Precio' no es del tipo adecuado."},
        {"TRADUCIR: Index is out of date", "El índice no está actualizado."},
        {"TRADUCIR: At beginning of table", "Al principio de la tabla."},
        {"TRADUCIR: Some internal limit (3)",
         "¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de nuevo."},
        {"TRADUCIR: An error occurred while attempting to initialize the Borland Database Engine (2)",
         "Se ha producido un error al inicializar el ."},
        // Unmarked, the platform's texts are put in Spanish all the same.
        {"Field 'Cliente' not found", "El campo 'Cliente' no está definido."},
        {"Some internal limit (3)",
         "¡Se ha producido un error de límite interno!. Cierre alguna aplicación e inténtelo de nuevo."},
    };
    for (const Case &c : cases) {
        shown.clear();
        Next(Aceptar);
        Mensaje("A", c.in);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.out) << c.in.toStdString();
    }
}

TEST_F(Servicio, PlainBoxesAndTheDatabaseComponentsShowNoMarkerAndSpanishButtons)
{
    QStringList textos;
    // Reads the message and the button caption of a plain box and joins them with "|", so one
    // string checks both. Setting the modal result is what closes the box.
    const auto leer = [&](TForm &f) {
        textos << static_cast<TLabel *>(f.FindComponent("Message"))->Caption() + "|" +
                      static_cast<TButton *>(f.FindComponent("OK"))->Caption();
        f.SetModalResult(mrOk);
    };
    // These boxes are not the service form's own, so the fixture's Next, which casts to that type,
    // cannot be used. Each queued answer serves one box, hence a second one before the next call.
    script.Answer(leer);
    // A table that failed to open for another reason than a missing table.
    ShowMessageServicio("TRADUCIR: Field 'Cliente' not found Tabla: PEDIDO(Table1) DataBase: QVNMODELO1");
    script.Answer(leer);
    MostrarMensajeComponentes("Error en la asignación de la propiedad DatabaseName");
    EXPECT_EQ(textos,
              (QStringList{"El campo 'Cliente' no está definido. Tabla: PEDIDO(Table1) DataBase: QVNMODELO1|Aceptar",
                           "Error en la asignación de la propiedad DatabaseName|Aceptar"}));
}

// In list mode the three kinds without an answer are appended to a text, each followed by a line
// break, and open no box. A confirmation needs a reply, so it is still shown and stays out of the
// list.
TEST_F(Servicio, ListModeCollectsInformationWarningsAndErrorsButStillAsks)
{
    inic->InicializarListaMensajes("ON");
    Mensaje("I", "uno");
    Mensaje("A", "dos");
    Mensaje("E", "tres");
    EXPECT_FALSE(Application().Terminated()) << "an error in list mode does not end the program";
    EXPECT_TRUE(shown.empty());
    Next(Si);
    EXPECT_EQ(Mensaje("C", "¿Seguir?"), "SI");
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(S().ListaMensajes(), "uno\r\ndos\r\ntres\r\n");
    // Switching the mode off also empties the list, so a caller has to read the collected text
    // first.
    inic->InicializarListaMensajes("OFF");
    EXPECT_FALSE(S().ModoListaMensajes());
    EXPECT_EQ(S().ListaMensajes(), "");
}

TEST_F(Servicio, SilentGrades)
{
    // In this grade no box opens. Notices and errors are collected, each preceded by a line break,
    // unlike list mode, where the break follows. A confirmation takes its default, here "SI", and
    // a request for text leaves the caller's value as it was.
    inic->SetGradoSilencioProceso("Silenciosa");
    MensajeAviso("aviso");
    MensajeError("error");
    QString respuesta;
    MensajeConfirmacion("¿Seguro?", "SI", respuesta);
    EXPECT_EQ(respuesta, "SI");
    QString valor = "igual";
    MensajePedirTexto("¿Valor?", valor);
    EXPECT_EQ(valor, "igual");
    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(S().MensajeProceso(), "\r\naviso\r\nerror");
    EXPECT_TRUE(shown.empty());
    // ShowMessage is silent only with "Silencioso": one letter differs.
    script.Answer(TModalScript::Press("OK"));
    inic->ShowMessage("visible");
    EXPECT_EQ(script.Shown().back().Name, "MessageBox");
    // Setting the grade starts the collected text afresh: the notice and the error gathered above
    // are gone before "callado" is added.
    inic->SetGradoSilencioProceso("Silencioso");
    EXPECT_EQ(S().MensajeProceso(), "");
    inic->ShowMessage("callado");
    EXPECT_EQ(S().MensajeProceso(), "\r\ncallado");
    // Still one box, the one for "visible", so the second ShowMessage opened none.
    EXPECT_EQ(script.Shown().size(), 1u);
}

// Answers are taken in the order they were queued. The first box is open when a warning, an error
// and a question arrive: the question opens at once on top of it, and the other two wait until it
// closes. The order shown is therefore "primero", the question, "segundo", "tercero".
TEST_F(Servicio, MessagesRaisedWhileTheBoxIsShownWaitOrGetTheirOwnBox)
{
    QString nestedAnswer;
    Next([&](TForm &f) {
        // A timer of the application runs inside the box's modal loop.
        Mensaje("A", "segundo");
        Mensaje("E", "tercero");
        EXPECT_TRUE(sql::Engine::Instance().Terminated()) << "the waiting error stops the writes at once";
        EXPECT_FALSE(Application().Terminated()) << "and ends the program once it has been shown";
        // Queued in the order the boxes will open: "SI" for the nested question, then one
        // acceptance for each of the two waiting messages.
        Next(Si);
        Next(Aceptar);
        Next(Aceptar);
        // A question cannot wait like the others, since its caller needs the answer before it can
        // go on.
        nestedAnswer = Mensaje("C", "¿Pregunta anidada?", {}, "NO");
        static_cast<TfGENEMENS &>(f).pbAceptar->click();
    });
    // Returns only after the waiting messages have been shown as well, so the four boxes can be
    // counted straight away.
    Mensaje("I", "primero");
    EXPECT_EQ(nestedAnswer, "SI") << "answered by the user, not by the first box";
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "primero");
    EXPECT_EQ(shown[1].text, "¿Pregunta anidada?");
    EXPECT_EQ(shown[2].text, "segundo");
    EXPECT_EQ(shown[2].caption, "Advertencia");
    EXPECT_EQ(shown[3].text, "tercero");
    EXPECT_EQ(shown[3].caption, "Error");
    EXPECT_TRUE(Application().Terminated());
}

namespace {

// A registry that keeps just the description of each incident, enough to count them and tell them
// apart.
struct Incidencias : IRegistroIncidencias
{
    QStringList registradas;
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &, TComponent *) override
    {
        registradas << Descripcion;
    }
};

} // namespace

TEST_F(Servicio, IncidentsFollowTheCaptureLevel)
{
    Incidencias registro;
    S().SetRegistroIncidencias(&registro);
    // Only "Ninguno" turns recording off for an incident reported directly. An unknown level such
    // as "Otro" records like the others.
    for (const QString nivel : {"Ninguno", "Minimo", "Maximo", "Otro"}) {
        registro.registradas.clear();
        S().SetNivelCapturaIncidencias(nivel);
        inic->GeneracionIncidenciaAplicacion("fallo", "", nullptr);
        EXPECT_EQ(registro.registradas.size(), nivel == "Ninguno" ? 0 : 1) << nivel.toStdString();
    }
    // The registry is a local variable, while the form lives until the fixture's destructor, so
    // the form must let go of its pointer here.
    S().SetRegistroIncidencias(nullptr);
}

TEST_F(Servicio, RegistersItselfAsTheServiceFormOfTheSqlServicesUntilItIsFreed)
{
    // No call in this test registers the form: creating it in the fixture was enough for the free
    // functions to find it.
    EXPECT_EQ(FormularioServicio(nullptr), inic);
    for (const char *nombre : {"Database", "DatabaseGeneral", "DatabaseAlt"})
        EXPECT_EQ(static_cast<TComponent *>(ConexionServicio(QString::fromUtf8(nombre))),
                  inic->FindComponent(QString::fromUtf8(nombre)))
            << nombre;
    // The incidents the SQL services record (a table that cannot be opened) reach its incident entry.
    Incidencias registro;
    S().SetRegistroIncidencias(&registro);
    GeneracionIncidenciaAplicacion("sin tabla", "Al entrar en fGENEINIC (AperturaTablaOK)", nullptr);
    EXPECT_EQ(registro.registradas, QStringList{"sin tabla"});
    S().SetRegistroIncidencias(nullptr);

    // Once a second form has come and gone, no form is registered, although the first is still
    // alive: the registration is not handed back to it.
    TfGENEINIC *otro = TForm::Create<TfGENEINIC>(nullptr);
    otro->Free();
    EXPECT_EQ(FormularioServicio(nullptr), nullptr);
}

TEST_F(Servicio, ExceptionHandlerShowsBySeverityAndRecordsIncidents)
{
    Incidencias registro;
    S().SetRegistroIncidencias(&registro);
    struct Case
    {
        QString nivel, mensaje, caption, texto;
        bool termina;
        int incidencias;
    };
    // Severity and recording are decided separately. A missing field value is only a warning and
    // goes unrecorded, while an outdated index is an error that ends the program and counts as one
    // incident. An unknown text is shown untranslated as a warning and recorded only at "Maximo".
    // The '0.0' conversion error shows nothing at all, and an access violation ends the program
    // even when "Ninguno" suppresses its record.
    const std::vector<Case> cases = {
        {"Minimo", "Field 'Cliente' must have a value", "Advertencia",
         "¡Debe introducir un valor en el campo 'Cliente' !", false, 0},
        {"Minimo", "Index is out of date", "Error", "El índice no está actualizado.", true, 1},
        {"Minimo", "Something new", "Advertencia", "Something new", false, 0},
        {"Maximo", "Something new", "Advertencia", "Something new", false, 1},
        {"Minimo", "'0.0' is not a valid floating point value", "", "", false, 0},
        {"Ninguno", "Access violation", "Error",
         "¡Se ha producido un error indeterminado en el sistema! En estas condiciones es recomendable reiniciar la "
         "computadora.",
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensaje.toStdString());
        Application().ResetTerminated();
        shown.clear();
        registro.registradas.clear();
        S().SetNivelCapturaIncidencias(c.nivel);
        // An empty caption means that no box is expected. Queuing an answer anyway would leave it
        // over for the box of the next case.
        if (!c.caption.isEmpty())
            Next(Aceptar);
        inic->GestionExcepciones(nullptr, c.mensaje);
        ASSERT_EQ(shown.size(), c.caption.isEmpty() ? 0u : 1u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].caption, c.caption);
            EXPECT_EQ(shown[0].text, c.texto);
        }
        EXPECT_EQ(Application().Terminated(), c.termina);
        EXPECT_EQ(registro.registradas.size(), c.incidencias);
    }
    // The cursor belongs to the whole screen, so it is put back for the tests that follow.
    Screen().SetCursor(crDefault);
    S().SetRegistroIncidencias(nullptr);
}

TEST_F(Servicio, ExceptionInAClickHandlerIsShownAsItsTranslatedWarning)
{
    TForm *form = TForm::Create<TForm>(nullptr, "fPEDIPEDI");
    TButton *pbAgregar = form->Add<TButton>(form, "pbAgregar", {10, 10, 75, 25});
    // The exception leaves the click handler uncaught. It has to travel through the application's
    // event dispatch to reach the service form, which is the path under test.
    pbAgregar->SetOnClick([](TComponent *) { throw Exception("Violation of PRIMARY KEY constraint 'PK_PEDIDO'"); });
    form->Show();
    // Queued before the click, because the simulated click runs the handler and its box before it
    // returns.
    Next(Aceptar);
    QTest::mouseClick(pbAgregar, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Advertencia");
    EXPECT_EQ(shown[0].text, "¡Ya existe el registro!");
    EXPECT_TRUE(form->isVisible());
    form->Free();
}

// An error message ends the engine for the rest of its process: the case runs
// in a process of its own, this program started again as a second workstation.
TEST_F(Servicio, ErrorMessageRollsBackOpenTransactionsAndRefusesLaterWrites)
{
    test::TempFolder folder;
    // The second process picks its test by this name, so it must match the suite and name of the
    // test below whenever either is renamed.
    test::SegundoPuesto puesto(QStringLiteral("Servicio.ErrorMessageEndsTheEngineOfItsProcess"), folder.Path());
    // The exit code is how a failed check in the other process reaches this one.
    EXPECT_EQ(puesto.Esperar(), 0);
}

TEST_F(Servicio, ErrorMessageEndsTheEngineOfItsProcess)
{
    SOLO_SEGUNDO_PUESTO();
    sql::Engine &engine = sql::Engine::Instance();
    // Everything below writes to the engine, so a process in which it has already ended could not
    // even prepare the data.
    ASSERT_FALSE(engine.Terminated());
    engine.SetDataFolder(test::SegundoPuesto::Carpeta());
    engine.CreateDatabase("Empresa");
    auto connection = engine.Open("Empresa");
    connection->Execute("CREATE TABLE PEDIDO (NumeroPedido INT NOT NULL PRIMARY KEY)");
    // Row 1 is left uncommitted on purpose: the error message must roll it back.
    connection->BeginTransaction();
    connection->Execute("INSERT INTO PEDIDO (NumeroPedido) VALUES (1)");

    Next(Aceptar);
    Mensaje("E", "¡Error grave!");
    // The caller's code still runs after the message, but can no longer write.
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(engine.Terminated());
    // The write has to be refused with the engine's own reason. Another SQL error, such as a
    // duplicate key, would also throw but fail the check on the kind.
    try {
        connection->Execute("INSERT INTO PEDIDO (NumeroPedido) VALUES (2)");
        ADD_FAILURE() << "a write after the error was accepted";
    } catch (const sql::SqlError &e) {
        EXPECT_EQ(e.kind(), sql::SqlError::Kind::Terminated);
    }
    // Reading still works after the engine has ended. A count of 0 shows both that row 1 was
    // rolled back and that row 2 was not stored.
    auto count = connection->Prepare("SELECT COUNT(*) FROM PEDIDO");
    count->Execute();
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->Value(0).toInt(), 0) << "the open transaction was rolled back";
    // The statement is released before its connection, and both before the databases are closed.
    count.reset();
    connection.reset();
    engine.CloseAll();
}

namespace {

// Stands for the data grid, which the handler recognises by its class name.
class TQVNDBGrid : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    using TWidgetControl::TWidgetControl;
};

const TMetaClass &TQVNDBGrid::StaticMetaClass()
{
    // Built once, on first use, and placed directly under TControl's class, so the name is the
    // only thing this class shares with the real grid.
    static const TMetaClass meta = TMetaClass("TQVNDBGrid", &TControl::StaticMetaClass());
    return meta;
}

} // namespace

TEST_F(Servicio, BlobHandleErrorClosesTheGridsForm)
{
    TForm *form = TForm::Create<TForm>(nullptr, "fLISTADO");
    auto *grid = form->Add<TQVNDBGrid>(form, "DBGrid1", TAlign::alClient);
    form->Show();
    script.Answer(TModalScript::Press("OK"));
    // The grid is passed as the sender of the exception, and from it the handler finds the form to
    // close.
    inic->GestionExcepciones(grid, "Invalid BLOB handle in record buffer");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Name, "MessageBox");
    // Closing hides the form but does not destroy it, so the pointer stays valid and the test
    // still has to free it.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Application().Terminated());
    form->Free();
}

TEST_F(Servicio, ProgressWindowDisablesAndRestoresTheMdiChildren)
{
    TForm *main = TForm::Create<TForm>(nullptr, "fPRINCIPAL");
    main->SetFormStyle(TFormStyle::fsMDIForm);
    main->setGeometry(0, 0, 900, 700);
    // The main form is registered and shown before any child is made, since MDI children live
    // inside it.
    Application().SetMainForm(main);
    main->Show();
    std::vector<TForm *> hijos;
    for (const char *name : {"fPEDIPEDI", "fALBAALBA"}) {
        hijos.push_back(TForm::Create<TForm>(nullptr, name));
        hijos.back()->SetFormStyle(TFormStyle::fsMDIChild);
        hijos.back()->Show();
    }
    // The child shown last would otherwise be the active one. This makes the first child the one
    // to be remembered at "ON".
    hijos[0]->BringToFront();
    inic->MensajeProgreso("ON", "Listado", "Procesando...", "");
    // The progress window is reached through a global pointer that is set at "ON" and null again
    // after "OFF".
    ASSERT_NE(fGENEPROG, nullptr);
    EXPECT_EQ(fGENEPROG->Caption(), "Listado");
    EXPECT_EQ(fGENEPROG->EditProgreso->Caption(), "Procesando...");
    EXPECT_TRUE(fGENEPROG->isVisible());
    EXPECT_FALSE(hijos[0]->Enabled());
    EXPECT_FALSE(hijos[1]->Enabled());
    // With an empty first argument the open window stays and only its text changes.
    inic->MensajeProgreso("", "", "Línea 2", "");
    EXPECT_EQ(fGENEPROG->EditProgreso->Caption(), "Línea 2");
    // Brings the other child forward, so the check after "OFF" can tell restoring the remembered
    // child from leaving the order alone.
    hijos[1]->BringToFront();
    inic->MensajeProgreso("OFF", "", "", "");
    EXPECT_EQ(fGENEPROG, nullptr);
    EXPECT_TRUE(hijos[0]->Enabled());
    EXPECT_TRUE(hijos[1]->Enabled());
    EXPECT_EQ(main->ActiveMDIChild(), hijos[0]) << "the child active at ON comes back to the front";

    // The remembered child may be gone by OFF.
    inic->MensajeProgreso("ON", "Listado", "otra vez", "");
    // Frees the remembered child while the progress window is open: "OFF" must cope with that and
    // still enable the child that is left.
    hijos[0]->Free();
    inic->MensajeProgreso("OFF", "", "", "");
    EXPECT_TRUE(hijos[1]->Enabled());
    hijos[1]->Free();
    // The application drops its pointer to the main form before that form is freed.
    Application().SetMainForm(nullptr);
    main->Free();
}

TEST_F(Servicio, ProgressOffWithoutAnActiveChildEnablesOnlyTheFirst)
{
    TForm *main = TForm::Create<TForm>(nullptr, "fPRINCIPAL");
    main->SetFormStyle(TFormStyle::fsMDIForm);
    Application().SetMainForm(main);
    main->Show();
    // "ON" comes before there are any children, so there is no active one to remember.
    inic->MensajeProgreso("ON", "Listado", "sin hijos", "");
    std::vector<TForm *> hijos;
    for (const char *name : {"fUNO", "fDOS"}) {
        hijos.push_back(TForm::Create<TForm>(nullptr, name));
        hijos.back()->SetFormStyle(TFormStyle::fsMDIChild);
        hijos.back()->Show();
        // The children appear after "ON" and are disabled by hand. "OFF" enabling just the first
        // shows what it does when it has no remembered child.
        hijos.back()->SetEnabled(false);
    }
    inic->MensajeProgreso("OFF", "", "", "");
    EXPECT_TRUE(hijos[0]->Enabled());
    EXPECT_FALSE(hijos[1]->Enabled());
    for (TForm *h : hijos)
        h->Free();
    Application().SetMainForm(nullptr);
    main->Free();
}
