#include <genew/dialogs/Genemens.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/ui/Application.h>
#include <platform/ui/ModalScript.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// What the box looked like while it was on screen.
struct Vista
{
    QString caption;
    QString icon;
    QStringList buttons;
    bool answerPanel = false;
    QString focus;
    QString text;
    int height = 0;
};

Vista Mirar(TfGENEMENS &f)
{
    Vista v;
    v.caption = f.Caption();
    for (TImage *i : {f.ImagenInformacion, f.ImagenExclamacion, f.ImagenInterrogacion, f.ImagenError})
        if (i->Visible()) {
            v.icon = i->Name();
            EXPECT_EQ(i->Left(), f.ImagenInformacion->Left());
            EXPECT_EQ(i->Top(), f.ImagenInformacion->Top());
        }
    for (TButton *b : {f.pbSI, f.pbAceptar, f.pbNO})
        if (b->Visible())
            v.buttons << b->Name();
    v.answerPanel = f.PanelRespuesta->Visible();
    if (TControl *c = f.ActiveControl())
        v.focus = c->Name();
    v.text = f.TextoMensaje->Caption();
    v.height = f.height();
    return v;
}

struct Caja : ::testing::Test
{
    TfGENEMENS *box = TForm::Create<TfGENEMENS>(nullptr);
    ~Caja() override { box->Free(); }

    // Shows one message and returns the modal result; `look` sees the box on screen.
    TModalResult Mostrar(const QString &tipo, const QString &texto, const QString &respuesta, const QString &defecto,
                         TModalScript::TAnswer answer, Vista *look = nullptr)
    {
        MensajeTipo = tipo;
        MensajeTexto = texto;
        MensajeRespuesta = respuesta;
        MensajeValorDefecto = defecto;
        TModalScript script;
        script.Answer([&](TForm &f) {
            if (look)
                *look = Mirar(static_cast<TfGENEMENS &>(f));
            answer(f);
        });
        return box->ShowModal();
    }
};

} // namespace

TEST_F(Caja, LayoutByType)
{
    struct Case
    {
        QString tipo, defecto;
        QString caption, icon;
        QStringList buttons;
        bool answerPanel;
        QString focus;
    };
    const std::vector<Case> cases = {
        {"I", "NO", "Información", "ImagenInformacion", {"pbAceptar"}, false, "pbAceptar"},
        {"A", "NO", "Advertencia", "ImagenExclamacion", {"pbAceptar"}, false, "pbAceptar"},
        {"E", "NO", "Error", "ImagenError", {"pbAceptar"}, false, "pbAceptar"},
        {"C", "SI", "Confirmar", "ImagenInterrogacion", {"pbSI", "pbNO"}, false, "pbSI"},
        {"C", "NO", "Confirmar", "ImagenInterrogacion", {"pbSI", "pbNO"}, false, "pbNO"},
        {"C", "", "Confirmar", "ImagenInterrogacion", {"pbSI", "pbNO"}, false, "pbNO"},
        {"P", "NO", "Pregunta", "ImagenInterrogacion", {"pbAceptar"}, true, "EditRespuesta"},
        {"X", "NO", "", "", {}, false, ""},
    };
    for (const Case &c : cases) {
        Vista v;
        box->SetCaption({});
        Mostrar(c.tipo, "Texto del mensaje", "", c.defecto, TModalScript::CloseBox(), &v);
        SCOPED_TRACE(c.tipo.toStdString() + "/" + c.defecto.toStdString());
        EXPECT_EQ(v.caption, c.caption);
        EXPECT_EQ(v.icon, c.icon);
        EXPECT_EQ(v.buttons, c.buttons);
        EXPECT_EQ(v.answerPanel, c.answerPanel);
        EXPECT_EQ(v.focus, c.focus);
        EXPECT_EQ(v.text, "Texto del mensaje");
        EXPECT_EQ(v.height, c.answerPanel ? 175 : 175 - 41);
    }
}

TEST_F(Caja, KeysAnswerAsTheFocusSays)
{
    auto press = [](Qt::Key key) { return [key](TForm &f) { QTest::keyClick(f.focusWidget(), key); }; };
    EXPECT_EQ(Mostrar("C", "¿Seguro?", "", "NO", press(Qt::Key_Return)), mrNo);
    EXPECT_EQ(Mostrar("C", "¿Seguro?", "", "SI", press(Qt::Key_Return)), mrYes);
    EXPECT_EQ(Mostrar("C", "¿Seguro?", "", "SI", press(Qt::Key_Escape)), mrNo);
    EXPECT_EQ(Mostrar("I", "Hecho", "", "NO", press(Qt::Key_Return)), mrOk);
    EXPECT_EQ(Mostrar("C", "¿Seguro?", "", "SI", TModalScript::CloseBox()), mrCancel);
}

TEST_F(Caja, PromptMasksAPasswordAndHandsBackTheTypedText)
{
    bool masked = true;
    QString shown = "x";
    auto look = [&](TForm &) {
        masked = box->EditRespuesta->echoMode() == QLineEdit::Password;
        shown = box->EditRespuesta->Text();
    };
    EXPECT_EQ(Mostrar("P", "Clave", "Password", "NO",
                      [&](TForm &f) {
                          look(f);
                          QTest::keyClicks(box->EditRespuesta, "secreto");
                          QTest::keyClick(box->EditRespuesta, Qt::Key_Return);
                      }),
              mrOk);
    EXPECT_TRUE(masked);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(MensajeRespuesta, "secreto");

    Mostrar("P", "Nombre", "Pedro", "NO", [&](TForm &f) {
        look(f);
        box->EditRespuesta->SetText("Juan");
        f.SetModalResult(mrOk);
    });
    EXPECT_FALSE(masked);
    EXPECT_EQ(shown, "Pedro");
    EXPECT_EQ(MensajeRespuesta, "Juan");
}

// What is typed replaces the proposed answer (a proposed "root" and a typed
// ADMIN gave "rootADMIN").
TEST_F(Caja, TypingReplacesTheProposedAnswer)
{
    EXPECT_EQ(Mostrar("P", "Introduzca el Código de Usuario:", "root", "NO",
                      [&](TForm &) {
                          QTest::keyClicks(box->EditRespuesta, "ADMIN");
                          QTest::keyClick(box->EditRespuesta, Qt::Key_Return);
                      }),
              mrOk);
    EXPECT_EQ(MensajeRespuesta, "ADMIN");
}

TEST_F(Caja, SelectionMarkersSelectTheTextBetweenThem)
{
    struct Case
    {
        QString in, text, selected;
    };
    const std::vector<Case> cases = {
        {"Pedido :SelStart:123:SelEnd: de 2026", "Pedido 123 de 2026", "123"},
        {":SelStart:todo:SelEnd:", "todo", "todo"},
        {"sin :SelEnd: inicio", "sin :SelEnd: inicio", "sin :SelEnd: inicio"},
        {"hasta :SelStart:el final", "hasta el final", "el final"},
        {"nada", "nada", "nada"}, // without markers the whole proposal, which typing replaces
    };
    for (const Case &c : cases) {
        QString text, selected;
        Mostrar("P", "Valor", c.in, "NO", [&](TForm &f) {
            text = box->EditRespuesta->Text();
            selected = box->EditRespuesta->selectedText();
            f.SetModalResult(mrOk);
        });
        EXPECT_EQ(text, c.text) << c.in.toStdString();
        EXPECT_EQ(selected, c.selected) << c.in.toStdString();
    }
}

TEST_F(Caja, LongTextWrapsInsideTheFixedLabel)
{
    Vista shortText, longText;
    Mostrar("A", "Corto", "", "NO", TModalScript::CloseBox(), &shortText);
    Mostrar("A", QString("Un texto muy largo que no cabe en una línea. ").repeated(6), "", "NO",
            TModalScript::CloseBox(), &longText);
    EXPECT_EQ(longText.height, shortText.height);
    EXPECT_TRUE(box->TextoMensaje->wordWrap());
    EXPECT_EQ(box->TextoMensaje->Width(), 276);
}

namespace {

struct ServiciosPrueba : IServiciosFormularios
{
    bool activado = false;
    int desplazamiento = 0;
    QString respuesta = "NO";
    QStringList preguntas;
    bool FormularioPrincipalActivado() override { return activado; }
    int DesplazamientoMenuLateral() override { return desplazamiento; }
    QString GetMsgIdioma(const QString &Texto) override { return Texto == "Error" ? "Error (traducido)" : Texto; }
    QString MensajeConfirmacion(const QString &Texto, const QString &) override
    {
        preguntas << Texto;
        return respuesta;
    }
    ServiciosPrueba() { Registrar(this); }
    ~ServiciosPrueba() override { Registrar(nullptr); }
};

} // namespace

TEST_F(Caja, CentredOverTheMainFormAndShiftedByTheSideMenuOnceItWasActivated)
{
    ServiciosPrueba servicios;
    TForm *principal = TForm::Create<TForm>(nullptr, "fPRINCIPAL");
    principal->setGeometry(100, 100, 800, 600);
    principal->Show();
    Application().SetMainForm(principal);
    servicios.desplazamiento = 120;
    QPoint before, after;
    Mostrar("I", "Hola", "", "NO", [&](TForm &f) {
        before = f.pos();
        f.SetModalResult(mrOk);
    });
    servicios.activado = true;
    Vista v;
    Mostrar("E", "Hola", "", "NO", [&](TForm &f) {
        after = f.pos();
        v = Mirar(*box);
        f.SetModalResult(mrOk);
    });
    const QRect main = principal->frameGeometry();
    EXPECT_EQ(after.x(), main.left() + (main.width() - box->width()) / 2 + 120);
    // Centred with the designed height, before the box drops its answer panel.
    EXPECT_EQ(after.y(), main.top() + (main.height() - 204) / 2);
    EXPECT_NE(before, after);
    EXPECT_EQ(v.caption, "Error (traducido)") << "caption translated on activation";
    Application().SetMainForm(nullptr);
    principal->Free();
}

TEST(Progreso, WidthFollowsTheText)
{
    TfGENEPROG *prog = TForm::Create<TfGENEPROG>(nullptr);
    prog->EditProgreso->SetCaption("Corto");
    prog->EditProgresoChange();
    EXPECT_EQ(prog->width(), 330);
    EXPECT_EQ(prog->PanelProgreso->Width(), 310);
    prog->EditProgreso->SetCaption(QString("Procesando el pedido 2026/000123 del cliente ").repeated(3));
    prog->EditProgresoChange();
    EXPECT_GT(prog->width(), 330);
    EXPECT_EQ(prog->width(), 40 + prog->EditProgreso->Width());
    EXPECT_EQ(prog->PanelProgreso->Width(), prog->width() - 20);
    prog->Free();
}

TEST(Progreso, PlacedNearTheBottomOfTheMainWindow)
{
    TForm *principal = TForm::Create<TForm>(nullptr, "fPRINCIPAL");
    principal->setGeometry(50, 40, 1000, 700);
    principal->Show();
    Application().SetMainForm(principal);
    TfGENEPROG *prog = TForm::Create<TfGENEPROG>(nullptr);
    prog->EditProgreso->SetCaption("Texto");
    prog->EditProgresoChange();
    const QRect main = principal->frameGeometry();
    EXPECT_EQ(prog->x(), main.left() + (main.width() - 330) / 2);
    EXPECT_EQ(prog->y(), main.top() + main.height() - 78 - 150);
    prog->Free();
    Application().SetMainForm(nullptr);
    principal->Free();
}

TEST(Progreso, EscapeAsksAndCancelsUnlessTheAnswerIsSI)
{
    ServiciosPrueba servicios;
    TfGENEPROG *prog = TForm::Create<TfGENEPROG>(nullptr);
    prog->Show();
    for (const auto &[respuesta, cancelado] : std::vector<std::pair<QString, bool>>{{"SI", false}, {"NO", true}}) {
        ListadoCancelado = false;
        servicios.respuesta = respuesta;
        QTest::keyClick(prog, Qt::Key_Escape);
        EXPECT_EQ(ListadoCancelado, cancelado) << respuesta.toStdString();
    }
    EXPECT_EQ(servicios.preguntas.front(),
              "El listado será cancelado a continuación. ¿Desea continuar con el listado?");
    ListadoCancelado = false;
    QTest::keyClick(prog, Qt::Key_F5);
    EXPECT_FALSE(ListadoCancelado);
    EXPECT_EQ(servicios.preguntas.size(), 2);
    prog->Free();
}
