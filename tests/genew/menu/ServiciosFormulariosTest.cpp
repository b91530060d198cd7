// The service form's routines and the grid services, on a real data folder:
// registry values, the assistant by access level, the date prompt, the
// hidden fields, grid sizing by Ctrl+G and the application incidents.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/InicializacionParametros.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/Internacionalizacion.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/menu/BusquedaControl.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/search/GuionBusqueda.h>
#include <genew/servicios/ActividadAplicacion.h>
#include <genew/servicios/AspectoFormularios.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/RutinasServicio.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/ClientDataSet.h>
#include <platform/os/Clock.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Registry.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>
#include <platform/ui/VirtualKeys.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace qvn;
using namespace qvn;

namespace {

// Gives each test its own registry folder and undoes what a test may change outside itself: the
// two replaceable functions, the table of form hooks, the grid's question handler and the global
// parameters and session. Tests can therefore assign these freely without putting them back.
class ServiciosDeFormularios : public qvn::test::ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // The registry is pointed at a path inside the fixture's folder, so the values a test
        // writes are read back from there and not from the user's settings.
        SetRegistryFolder(folder.File(QStringLiteral("registro")));
        // Both functions are kept before the test runs, because several tests replace them with
        // lambdas that hold references to their own local variables. Such a lambda must not
        // outlive its test.
        abrirOriginal = AbrirAsistenteIA;
        seleccionOriginal = SeleccionOpciones;
    }
    void TearDown() override
    {
        AbrirAsistenteIA = abrirOriginal;
        SeleccionOpciones = seleccionOriginal;
        // The hooks go for the same reason: the Alt+F11 test stores one here that counts in a
        // local variable.
        GanchosFormularios().clear();
        OnPreguntarIA = nullptr;
        SetRegistryFolder({});
        ModuloFixture::TearDown();
        // Parameters and session return to their default values only after the base has torn down,
        // so the base's own teardown still sees the values the test worked with.
        ParametrosAplicacion = TParametrosAplicacion();
        SesionAplicacion = TSesionAplicacion();
    }
    decltype(AbrirAsistenteIA) abrirOriginal;
    decltype(SeleccionOpciones) seleccionOriginal;
};

// Writes three values with typed writes and reads them back through the text specification, one
// "Name=value" per CRLF line. The key is written as "Software\QVN" and read as "SOFTWARE\qvn", so
// the lookup must not depend on upper or lower case.
TEST_F(ServiciosDeFormularios, RegistryValuesBySpecification)
{
    EscribirValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\QVN"),
                                 QStringLiteral("Ventanas"), QStringLiteral("12"), QStringLiteral("dword"));
    EscribirValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\QVN"),
                                 QStringLiteral("Nombre"), QStringLiteral("Uribe"), QStringLiteral("string"));
    // 300 does not fit in one byte. The read below expects 44, which is 300 - 256.
    EscribirValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\QVN"),
                                 QStringLiteral("Marca"), QStringLiteral("300"), QStringLiteral("binary"));
    // An unknown root writes nothing and says nothing.
    EscribirValorRegistroWindows(QStringLiteral("HKCU"), QStringLiteral("Software\\QVN"), QStringLiteral("X"),
                                 QStringLiteral("1"), QStringLiteral("string"));
    struct Caso
    {
        const char *nombre, *tipo, *opciones, *valor;
        bool mensaje;
    };
    // The cases fix when a failed read speaks. A missing dword gives empty text and a message,
    // unless "Silenciosa" is among the options. A missing string gives empty text quietly. A
    // string read as a dword is an error with a message, while an unknown type such as "qword"
    // gives empty text and no message.
    for (const Caso &c : {Caso{"Ventanas", "dword", "", "12", false}, Caso{"Nombre", "string", "", "Uribe", false},
                          Caso{"Marca", "binary", "", "44", false}, Caso{"Falta", "dword", "", "", true},
                          Caso{"Falta", "dword", "Silenciosa", "", false}, Caso{"Falta", "string", "", "", false},
                          Caso{"Nombre", "dword", "", "", true}, Caso{"Ventanas", "qword", "", "", false}}) {
        // Cleared for each case, because the check below asks whether this one read showed a
        // message.
        mensajes.Mostrados.clear();
        const QString especificacion =
            QStringLiteral("RootKey=HKEY_CURRENT_USER\r\nClave=SOFTWARE\\qvn\r\nNombreValor=") +
            QLatin1String(c.nombre) + QStringLiteral("\r\nTipo=") + QLatin1String(c.tipo) +
            QStringLiteral("\r\nOpciones=") + QLatin1String(c.opciones);
        EXPECT_EQ(LeerValorRegistroWindows(especificacion), QLatin1String(c.valor)) << c.nombre << c.tipo;
        EXPECT_EQ(!mensajes.Mostrados.empty(), c.mensaje) << c.nombre << c.tipo << c.opciones;
        if (c.mensaje) {
            // The message must name the key as the specification spelled it, not as it was
            // written.
            EXPECT_TRUE(mensajes.Mostrados.front().Texto.startsWith(
                QLatin1String(c.nombre) + QStringLiteral(" en SOFTWARE\\qvn, presenta el siguiente error: ")));
        }
    }
    EXPECT_EQ(LeerValorRegistro(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\QVN"),
                                QStringLiteral("Nombre"), QStringLiteral("string")),
              QStringLiteral("Uribe"));
    // Reading and writing differ on an unknown root: the write above returned quietly, while this
    // read throws.
    EXPECT_ANY_THROW(LeerValorRegistroWindows(QStringLiteral("RootKey=HKCU\r\nNombreValor=X\r\nTipo=string")));
}

// The real assistant is replaced by a recorder, so each case shows three things: whether the
// assistant was opened, with which origin and mode, and what came back to the caller.
TEST_F(ServiciosDeFormularios, ConsultarIAForEachLevelAndOrigin)
{
    struct Abierto
    {
        QString origen;
        bool modal = false;
    };
    std::vector<Abierto> abiertos;
    // The recorder answers "respuesta" to every call. An empty result in a case that did open the
    // assistant therefore means that ConsultarIA dropped the answer.
    AbrirAsistenteIA = [&abiertos](const QString &, const QString &Origen, bool Modal) {
        abiertos.push_back({Origen, Modal});
        return QStringLiteral("respuesta");
    };
    const QString insuficiente =
        QStringLiteral("Su nivel de acceso a la IA es insuficiente. Póngase en contacto con su Administrador.");
    struct Caso
    {
        const char *nivel, *opciones;
        const char *origen; // nullptr: refused
        const char *resultado;
    };
    // "Ninguno" is refused with or without an origin. "Consultas" gets through from the grid and
    // from TfGENEPREV, but not with an empty origin or with full SQL access. "Total" passes in
    // every case tried; its empty origin becomes "Origen:General", opened without waiting, which
    // is why its result is empty although the recorder answered.
    for (const Caso &c :
         {Caso{"Ninguno", "", nullptr, ""}, Caso{"Ninguno", "Origen:TQVNDBGrid", nullptr, ""},
          Caso{"Consultas", "", nullptr, ""}, Caso{"Consultas", "Origen:TQVNDBGrid", "Origen:TQVNDBGrid", "respuesta"},
          Caso{"Consultas", "Origen:TfGENEPREV", "Origen:TfGENEPREV", "respuesta"},
          Caso{"Consultas", "Origen:GetTransactSQL(FullAccess)", nullptr, ""}, Caso{"Total", "", "Origen:General", ""},
          Caso{"Total", "Origen:GetTransactSQL(FullAccess)", "Origen:GetTransactSQL(FullAccess)", "respuesta"},
          Caso{"Total", "Origen:GetTransactSQL", "Origen:GetTransactSQL", "respuesta"}}) {
        SCOPED_TRACE(std::string(c.nivel) + " " + c.opciones);
        abiertos.clear();
        mensajes.Mostrados.clear();
        ParametrosAplicacion.NivelAccesoIA = QLatin1String(c.nivel);
        EXPECT_EQ(ConsultarIA(QStringLiteral("rejilla.xlsx"), QLatin1String(c.opciones)), QLatin1String(c.resultado));
        if (!c.origen) {
            EXPECT_TRUE(abiertos.empty());
            EXPECT_EQ(mensajes.Textos(), QStringList{insuficiente});
            continue;
        }
        // An assertion and not an expectation, because the lines below index the first entry and
        // would read past the end of an empty vector.
        ASSERT_EQ(abiertos.size(), 1u);
        EXPECT_EQ(abiertos[0].origen, QLatin1String(c.origen));
        // The callers that delete their exported file on return wait for the assistant.
        EXPECT_EQ(abiertos[0].modal, abiertos[0].origen != u"Origen:General");
    }
    // The grid's question goes through the same rule.
    InstalarServiciosFormularios();
    ParametrosAplicacion.NivelAccesoIA = QStringLiteral("Consultas");
    abiertos.clear();
    // Starts with a text that is not the expected answer, to show that the handler really wrote to
    // it.
    QString respuesta = QStringLiteral("x");
    // The handler was put in place by InstalarServiciosFormularios. At level "Consultas" the
    // grid's origin is accepted, so the recorder's answer comes back through the reference
    // parameter.
    OnPreguntarIA(QStringLiteral("rejilla.xlsx"), QStringLiteral("Origen:TQVNDBGrid"), respuesta);
    EXPECT_EQ(respuesta, QStringLiteral("respuesta"));
    EXPECT_EQ(abiertos.size(), 1u);
}

// Follows the help file through its three states: no file to copy, first copy made, copy found
// again. It runs without the fixture, so it must put the global parameters back itself.
TEST(ArchivoAyudaCHM, TheCopyInTheRunsOwnFolderOrTheApplicationsFile)
{
    QTemporaryDir aplicacion;
    // The closing slash is added by hand, since QTemporaryDir gives its path without one and the
    // expected name below has exactly one slash between folder and file.
    ParametrosAplicacion.DirectorioAplicacion = aplicacion.path() + QLatin1Char('/');
    const QString original = aplicacion.filePath(QStringLiteral("QVNWIN.CHM"));
    // The application's path is returned even though no file exists there yet, so a caller gets a
    // name in any case.
    EXPECT_EQ(ArchivoAyudaCHM(), original) << "nothing to copy";
    QFile archivo(original);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("ayuda");
    // Closed before the next call so that the five bytes are on disk when the copy is made.
    archivo.close();
    const QString copia = ArchivoAyudaCHM();
    EXPECT_EQ(copia, RunTempFolder() + QStringLiteral("/QVNWIN.CHM"));
    QFile leida(copia);
    ASSERT_TRUE(leida.open(QIODevice::ReadOnly));
    EXPECT_EQ(leida.readAll(), QByteArray("ayuda"));
    EXPECT_EQ(ArchivoAyudaCHM(), copia) << "the copy is used once made";
    // The copy lies in the folder of the whole run, not in this test's temporary folder. Left
    // there, it would be found by any later call, whatever application folder that call was made
    // for.
    QFile::remove(copia);
    ParametrosAplicacion = TParametrosAplicacion();
}

// Something the events run (a progress window, a message) runs the event loop again while the program ends:
// the wait stops there instead of asking the finished program forever.
TEST(EjecutarProcesoOculto, EndsWhenTheEventLoopSawTheProgramEndFirst)
{
    bool anidado = false;
    // Fires once the wait runs the event loop. The program lasts about 50 ms and this sleeps for
    // 300, so the program has ended by the time the nested processEvents runs, and the news of its
    // end is delivered there instead of to the outer wait.
    QTimer::singleShot(0, [&anidado] {
        QThread::msleep(300);
        QCoreApplication::processEvents();
        anidado = true;
    });
    // Guards against the very failure tested: a wait that never returns could not reach an
    // expectation, and the whole test run would hang.
    QTimer vigilante;
    vigilante.setSingleShot(true);
    QObject::connect(&vigilante, &QTimer::timeout, [] {
        std::fprintf(stderr, "EjecutarProcesoOculto did not return\n");
        // Ends the process at once, without destructors or exit handlers, because the stuck call
        // is still on the stack below this lambda.
        std::_Exit(1);
    });
    vigilante.start(10000);
    EXPECT_TRUE(EjecutarProcesoOculto(QStringLiteral("/bin/sh"),
                                      QStringList{QStringLiteral("-c"), QStringLiteral("sleep 0.05")}));
    // Shows that the nested loop did run. Without this the test could pass without ever having
    // produced the situation it is about.
    EXPECT_TRUE(anidado);
}

// The answers are taken in order, one per prompt, so two answers let the prompt fail once and then
// succeed.
TEST_F(ServiciosDeFormularios, PedirFechaAsksUntilTheDateIsValid)
{
    // 2024 is a leap year, so 29 February is valid while 31 February is not. The first answer has
    // the right form and fails only on the calendar.
    mensajes.Respuestas = {QStringLiteral("31/02/2024"), QStringLiteral("29/02/2024")};
    TDateTime fecha = EncodeDate(2024, 1, 15);
    EXPECT_TRUE(PedirFecha(QStringLiteral("Fecha de entrega"), fecha));
    EXPECT_EQ(fecha, EncodeDate(2024, 2, 29));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La fecha de 31/02/2024 es incorrecta! Repita por favor.")});
    ASSERT_GE(mensajes.Mostrados.size(), 1);
    // The first prompt offers the date passed in, written day/month/year: 15 January 2024 becomes
    // "15/01/2024".
    EXPECT_EQ(mensajes.Mostrados.front().Entrada, QStringLiteral("15/01/2024"));
}

// The scripted message service, but reporting a silent process. PedirFecha must then not repeat
// its question, as nobody is there to give a better answer.
class Silenciosos : public qvn::test::MensajesGuionados
{
public:
    QString GradoSilencioProceso() const override { return QStringLiteral("Silenciosa"); }
};

TEST_F(ServiciosDeFormularios, PedirFechaInASilentProcessTriesOnce)
{
    Silenciosos silencio;
    // The service is registered by address and this one is local, so the fixture's own service has
    // to be registered again before the test ends.
    RegistrarServicioMensajes(&silencio);
    TDateTime fecha = EncodeDate(2024, 1, 15);
    // The kept text is a date: it is taken.
    EXPECT_TRUE(PedirFecha(QStringLiteral("Fecha"), fecha));
    EXPECT_EQ(fecha, EncodeDate(2024, 1, 15));
    // No date to keep: one try, the date unchanged.
    TDateTime vacia = EncodeDate(1800, 1, 1);
    // 1 January 1800 plays the part of "no date" here. The single try fails, and the caller's
    // variable must come back as it was instead of holding a half-made value.
    EXPECT_FALSE(PedirFecha(QStringLiteral("Fecha"), vacia));
    EXPECT_EQ(vacia, EncodeDate(1800, 1, 1));
    // Has to happen while silencio still exists, or the registered address would point to a
    // destroyed object.
    RegistrarServicioMensajes(&mensajes);
}

// Checks the column arithmetic alone, without a grid: each column gets a share of the available
// width in proportion to its characters, and the last visible one absorbs what rounding and lines
// add up to.
TEST(AnchosRedimensionados, ProportionalToTheFieldsDisplayWidths)
{
    struct Caso
    {
        // Each measure is given as visible, present width and characters, with an optional fourth
        // number for the width the title needs.
        QList<TMedidaColumna> columnas;
        // "inicial" is the index of the first column that may change; those before it keep their
        // width.
        int disponible, inicial;
        QList<int> anchos;
    };
    // Each resized column adds its width plus 1 px to the running total: 101 + 131 + 51 = 283. The
    // last gives back the excess of 3 and one more: 50 - 3 - 1 = 46. In the second case the
    // divisor is 40 + 13 + 5 = 58, so 580 / 58 gives 10 px a character. With the 150 px title, 300
    // - 150 leaves 150 px for 20 characters: 75 each, and the last ends at 75 - 3 - 1 = 71.
    const Caso casos[] = {
        // 10, 13 and 5 characters over 280 px: 100, 130, 50, running total 283, the last ends at 46.
        {{{true, 64, 10}, {true, 64, 13}, {true, 64, 5}}, 280, 0, {100, 130, 46}},
        // The first column keeps its 40 px, which still counts in the sum.
        {{{true, 40, 10}, {true, 64, 13}, {true, 64, 5}}, 580, 1, {40, 130, 407}},
        // Hidden columns keep their widths and take nothing.
        {{{true, 64, 10}, {false, 64, 13}, {true, 64, 10}}, 200, 0, {100, 64, 97}},
        // A title wider than its share keeps its width; the others share the rest.
        {{{true, 64, 10}, {true, 64, 10, 150}, {true, 64, 10}}, 300, 0, {75, 150, 71}},
        // Titles that do not fit all keep theirs (the grid scrolls).
        {{{true, 64, 10, 80}, {true, 64, 10, 80}}, 100, 0, {80, 80}},
        // Nothing to scale by: unchanged.
        {{{true, 64, 0}, {true, 32, 0}}, 200, 0, {64, 32}},
        {{{false, 64, 10}}, 200, 0, {64}},
        {{}, 200, 0, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(AnchosRedimensionados(c.columnas, c.disponible, c.inicial), c.anchos) << c.disponible;
}

// A grid over a memory table of a code, a name and a date.
struct FormRejilla
{
    // Members are initialised in the order they are declared, so the form must stay first: the
    // table and the data source are added to it in their own initialisers.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fREJILLA"));
    TClientDataSet *Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    TDataSource *DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    TQVNDBGrid *Grid = nullptr;
    FormRejilla()
    {
        Table1->AddFieldDef("Codigo", TFieldType::ftInteger);
        Table1->AddFieldDef("Nombre", TFieldType::ftString, 26);
        Table1->AddFieldDef("Fecha", TFieldType::ftDate);
        // The memory table is created only once its fields are defined, and is linked to the data
        // source afterwards, so the grid meets a complete dataset.
        Table1->CreateDataSet();
        DataSource1->SetDataSet(Table1);
        // No columns are added here. The grid shows one for each field of the table until a test
        // defines its own.
        Grid = form->Add<TQVNDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{0, 0, 490, 200},
                                     [this](TQVNDBGrid &g) { g.SetDataSource(DataSource1); });
        form->resize(500, 300);
    }
    // The form owns the components added to it, so freeing it is enough; the other pointers are
    // plain references into it.
    ~FormRejilla() { form->Free(); }
    // Widths in the grid's present column order, hidden columns included.
    QList<int> Anchos() const
    {
        QList<int> anchos;
        for (int i = 0; i < Grid->Columns().Count(); ++i)
            anchos << Grid->Columns().Items(i)->Width();
        return anchos;
    }
};

TEST_F(ServiciosDeFormularios, CtrlGSizesTheGridsColumns)
{
    InstalarServiciosFormularios();
    FormRejilla f;
    // Without the indicator column the three data columns have the full 490 px to share, which
    // keeps the expected numbers simple.
    f.Grid->SetOptions(f.Grid->Options() & ~dgIndicator);
    f.form->Show();
    f.Grid->SetFocus();
    // The key is handed to the form's routine and not to the grid, so the grid has to be the
    // active control before it is sent.
    ASSERT_EQ(f.form->ActiveControl(), f.Grid);
    Word tecla = Word('G');
    // 13 + 26 + 10 = 49 characters over 490 px give 10 px each: 130, 260 and 100. With 1 px per
    // column the running total is 493, so the last column becomes 100 - 3 - 1 = 96.
    FormKeyDownStandard(f.form, tecla, ssCtrl);
    // 13, 26 and 10 characters over the grid's 490 px.
    EXPECT_EQ(f.Anchos(), (QList<int>{130, 260, 96}));
    // 130 + 260 + 96 = 486. Column lines add one pixel for each of the three columns, and only
    // when the option is on.
    EXPECT_EQ(GeTQVNDBGridColumnsSize(f.Grid), 486 + ((f.Grid->Options() & dgColLines) ? 3 : 0));
}

TEST_F(ServiciosDeFormularios, CtrlAltCAndVCopyARowOfTheGridIntoAnotherBeingEdited)
{
    Modulo();
    InstalarServiciosFormularios();
    FormRejilla f;
    // The first name holds a bar on purpose: after the copy it must arrive as "Uno dos", with a
    // space in its place. So the text pasted is not always the text copied.
    for (const auto &[codigo, nombre] : {std::pair{1, "Uno|dos"}, std::pair{2, "Otro"}}) {
        f.Table1->Append();
        f.Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(codigo);
        f.Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QString::fromUtf8(nombre));
        f.Table1->Post();
    }
    f.form->Show();
    f.Grid->SetFocus();
    // The row to copy is the current one, so the cursor is moved to the first row before
    // Ctrl+Alt+C and to the last before Ctrl+Alt+V.
    f.Table1->First();
    Word tecla = Word('C');
    FormKeyDownStandard(f.form, tecla, ssCtrl | ssAlt);
    f.Table1->Last();
    // The variable is passed by reference and may be changed by the routine, so it is set again
    // before another key is sent.
    tecla = Word('V');
    FormKeyDownStandard(f.form, tecla, ssCtrl | ssAlt);
    EXPECT_EQ(f.Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Otro"))
        << "a row not being edited is left alone";
    f.Table1->Edit();
    // The same variable is sent again without being set. The paste that did nothing must have left
    // the key as it was, or this second one would have no effect.
    FormKeyDownStandard(f.form, tecla, ssCtrl | ssAlt);
    EXPECT_EQ(f.Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Uno dos"));
    // Ends the edit without storing it, so that the form is not freed with a half-edited row.
    f.Table1->Cancel();
}

TEST_F(ServiciosDeFormularios, AgregarColumnasDBGridTitlesWidthsAndHiddenFields)
{
    // The list is separated by commas and may name fields the grid does not have: ClaveAcceso is
    // not in this table and must simply be passed over.
    SesionAplicacion.CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Fecha");
    FormRejilla f;
    // Each CRLF line is title, field and width. The three columns replace those the grid took from
    // its fields, which is why the count below is 3 and not 6. The width "x" is not a number and
    // must not stop the lines after it.
    AgregarColumnasDBGrid(QStringLiteral("Código,Codigo,50\r\nNombre,Nombre,x\r\nAlta,Fecha,70"), f.Grid);
    ASSERT_EQ(f.Grid->Columns().Count(), 3);
    EXPECT_EQ(f.Grid->Columns().Items(0)->Title().Caption(), QStringLiteral("Código"));
    EXPECT_EQ(f.Grid->Columns().Items(0)->Width(), 50);
    EXPECT_EQ(f.Grid->Columns().Items(1)->FieldName(), QStringLiteral("Nombre"));
    // Added with a width of 70 like any other, yet hidden, because its field is in the user's
    // list.
    EXPECT_FALSE(f.Grid->Columns().Items(2)->Visible());
}

// The title's width must be measured afresh on each call: first in the ordinary font, then in a
// larger one, then with a longer text. A width remembered from an earlier call would fail the
// later steps.
TEST_F(ServiciosDeFormularios, AnchoMinimoTitulosWidensToTheTitleAsTheHeaderDrawsItNow)
{
    FormRejilla f;
    // 10 px is far too narrow for this title, so any correct measurement has to widen the column.
    AgregarColumnasDBGrid(QStringLiteral("Un título bastante largo,Codigo,10"), f.Grid);
    TColumn *columna = f.Grid->Columns().Items(0);
    AnchoMinimoTitulos(f.Grid);
    const int ancho = columna->Width();
    EXPECT_GT(ancho, 10);
    // Five pixels more than the title needs, to show that the routine only sets a minimum and
    // never narrows a column.
    columna->SetWidth(ancho + 5);
    AnchoMinimoTitulos(f.Grid);
    EXPECT_EQ(columna->Width(), ancho + 5) << "a column wider than its title is left alone";
    // Measured again, the same title in a larger font, then a longer title, each needs more room.
    QHeaderView *cabecera = f.Grid->View()->horizontalHeader();
    QFont grande = cabecera->font();
    grande.setPointSizeF(grande.pointSizeF() * 3);
    cabecera->setFont(grande);
    // Narrowed again first. Otherwise the column could keep its earlier width and the growth would
    // prove nothing about the new font.
    columna->SetWidth(10);
    AnchoMinimoTitulos(f.Grid);
    const int enGrande = columna->Width();
    EXPECT_GT(enGrande, ancho + 5);
    // This time the width is not reduced. The longer title, still in the large font, has to push
    // the column beyond the width it already has.
    columna->Title().SetCaption(QStringLiteral("Un título bastante más largo todavía"));
    AnchoMinimoTitulos(f.Grid);
    EXPECT_GT(columna->Width(), enGrande);
}

TEST_F(ServiciosDeFormularios, HiddenFieldsHideTheirControlsAndColumns)
{
    SesionAplicacion.CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Nombre");
    FormRejilla f;
    // Two edits on the same data source, one bound to a hidden field and one not, so the test also
    // shows that the other control is left visible.
    auto *nombre =
        f.form->Add<TDBEdit>(f.form, QStringLiteral("EditNombre"), TBounds{0, 210, 100, 21}, [&f](TDBEdit &e) {
            e.SetDataSource(f.DataSource1);
            e.SetDataField(QStringLiteral("Nombre"));
        });
    auto *codigo =
        f.form->Add<TDBEdit>(f.form, QStringLiteral("EditCodigo"), TBounds{0, 240, 100, 21}, [&f](TDBEdit &e) {
            e.SetDataSource(f.DataSource1);
            e.SetDataField(QStringLiteral("Codigo"));
        });
    // The columns are defined by hand so that both a hidden and an ordinary one exist in the grid,
    // at positions 1 and 0.
    for (const char *campo : {"Codigo", "Nombre"})
        f.Grid->Columns().Add()->SetFieldName(QLatin1String(campo));
    // One pass over the form deals with both kinds: bound controls are hidden whole, while in a
    // grid only the column of the field goes and the grid stays.
    OcultarCamposNoVisiblesUsuario(f.form);
    EXPECT_FALSE(nombre->Visible());
    EXPECT_TRUE(codigo->Visible());
    EXPECT_TRUE(f.Grid->Columns().Items(0)->Visible());
    EXPECT_FALSE(f.Grid->Columns().Items(1)->Visible());
}

TEST_F(ServiciosDeFormularios, IncidentsStayLocalWithSenderParentAndOwner)
{
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("INCAPLIC")}));
    // The setting says yes on purpose: even so, the incident must only be written to the local
    // table, and the last check expects no question.
    ParametrosAplicacion.EnviarIncidenciasAQVN = QStringLiteral("SI");
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fPRUEBA"));
    auto *panel = form->Add<TPanel>(form, QStringLiteral("Panel1"), TBounds{0, 0, 10, 10});
    // The button's parent is the panel while its owner is the form. The two therefore differ in
    // the record, which a button placed straight on the form would not show.
    auto *boton = form->Add<TButton>(panel, QStringLiteral("pbAceptar"), TBounds{0, 0, 10, 10});
    modulo->GeneracionIncidenciaAplicacion(QStringLiteral("Fallo"), QStringLiteral("Al grabar"), boton);
    form->Free();
    // The number 1 relies on an empty incident table. The description carries one line each for
    // sender, parent and owner below the text; the first two give name and class, the owner only
    // its name.
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT Descripcion FROM INCAPLIC WHERE NumeroIncidencia = 1")).toString(),
              QStringLiteral("Fallo\r\nSender: pbAceptar = TButton\r\nParent: Panel1 = TPanel\r\nOwner: fPRUEBA"));
    // Nothing asks about sending it anywhere.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("C")).isEmpty());
}

} // namespace

namespace {

// A memory table of amounts and names in a grid, and the record menu's filter items.
struct FormFiltro
{
    // As in the other form helpers, the form is declared first because the members below are added
    // to it as they are initialised, and it frees them all.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fFILTRO"));
    TClientDataSet *Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    TDataSource *DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    TQVNDBGrid *Grid = nullptr;
    // The names matter: the comparison is taken from the name of the menu item clicked, so the
    // four items differ in nothing else.
    TMenuItem *Igual = form->Add<TMenuItem>(QStringLiteral("FiltrarRegistrosporValorIgualA"));
    TMenuItem *Contiene = form->Add<TMenuItem>(QStringLiteral("FiltrarRegistrosporContieneA"));
    TMenuItem *Desde = form->Add<TMenuItem>(QStringLiteral("FiltrarRegistrosporValorDesde"));
    TMenuItem *Hasta = form->Add<TMenuItem>(QStringLiteral("FiltrarRegistrosporValorHasta"));
    FormFiltro()
    {
        Table1->AddFieldDef("Importe", TFieldType::ftFloat);
        Table1->AddFieldDef("Nombre", TFieldType::ftString, 20);
        Table1->CreateDataSet();
        // The amounts lie around 1234.5 for the tolerance of 0.1 that filters on amounts use:
        // 1234.45 is inside it and 1234.7 outside. Two rows share the name O'Brien, so a second
        // filter by name can be told apart from the first by amount.
        for (const auto &[importe, nombre] : {std::pair{1234.5, "O'Brien"}, std::pair{1234.45, "Uribe"},
                                              std::pair{1234.7, "Olano"}, std::pair{10.0, "O'Brien"}}) {
            Table1->Append();
            Table1->FieldByName("Importe")->SetAsFloat(importe);
            Table1->FieldByName("Nombre")->SetAsString(QString::fromUtf8(nombre));
            Table1->Post();
        }
        Table1->First();
        DataSource1->SetDataSet(Table1);
        Grid = form->Add<TQVNDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{0, 0, 300, 200},
                                     [this](TQVNDBGrid &g) { g.SetDataSource(DataSource1); });
    }
    ~FormFiltro() { form->Free(); }
    // Lists the rows the current filter lets through as "amount name". It walks the table itself,
    // so the cursor is left at the end and a caller cannot count on the row it had before.
    QStringList Nombres()
    {
        QStringList nombres;
        for (Table1->First(); !Table1->Eof(); Table1->Next())
            nombres << Table1->FieldByName("Importe")->AsString() + QLatin1Char(' ') +
                           Table1->FieldByName("Nombre")->AsString();
        return nombres;
    }
};

} // namespace

TEST(CondicionFiltroValor, ByOperatorAndFieldType)
{
    struct Caso
    {
        TFieldType tipo;
        const char *operador, *respuesta;
        // True builds the condition with a decimal comma, the form in which it also turns up in
        // the table's own Filter; false builds it with a decimal point.
        bool local;
        const char *condicion;
    };
    // Amounts are compared with a margin of 0.1, since a stored float seldom equals the typed
    // number: 1.234,50 becomes 1234.4 to 1234.6, ">= 7" becomes ">= 6.9" and "<= 7" becomes "<=
    // 7.1". Integers get no margin. In text each apostrophe is doubled, so an answer with a quote
    // and a bracket stays inside the literal, and LIKE puts a percent sign at both ends.
    const Caso casos[] = {
        {TFieldType::ftFloat, "=", "1.234,50", false, "(Importe >= '1234.400000') AND (Importe <= '1234.600000')"},
        {TFieldType::ftBCD, ">=", "7", false, "(Importe >= '6.900000')"},
        {TFieldType::ftFloat, "<=", "7", true, "(Importe <= '7,100000')"},
        {TFieldType::ftString, "LIKE", "Bri", false, "(Importe LIKE '%Bri%')"},
        {TFieldType::ftString, "=", "O'Brien", false, "(Importe = 'O''Brien')"},
        {TFieldType::ftString, "<=", "x') OR (1=1", false, "(Importe <= 'x'') OR (1=1')"},
        {TFieldType::ftInteger, ">=", "5", false, "(Importe >= '5')"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CondicionFiltroValor(QStringLiteral("Importe"), c.tipo, QLatin1String(c.operador),
                                       QString::fromUtf8(c.respuesta), c.local),
                  QString::fromUtf8(c.condicion))
            << c.respuesta;
    // The operator depends on the item's name alone, so renaming a menu item in a form changes
    // what it filters by.
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorIgualA")), QStringLiteral("="));
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporContieneA")), QStringLiteral("LIKE"));
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorDesde")), QStringLiteral(">="));
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorHasta")), QStringLiteral("<="));
    // The query tool's items carry a number and a lower-case "a".
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorIguala1")), QStringLiteral("="));
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorDesde1")), QStringLiteral(">="));
    EXPECT_EQ(OperadorFiltroValor(QStringLiteral("FiltrarRegistrosporValorHasta1")), QStringLiteral("<="));
}

TEST_F(ServiciosDeFormularios, FilterByValueOnAGrid)
{
    FormFiltro f;
    // The field to filter comes from the selected column; 0 is the amount.
    f.Grid->SetSelectedIndex(0);
    // "=" on an amount answered with a thousands point and a decimal comma.
    mensajes.Respuestas = {QStringLiteral("1.234,50")};
    EXPECT_TRUE(FiltrarRegistrosporValorClick(f.Igual, f.Grid));
    EXPECT_EQ(mensajes.Mostrados.back().Texto, QStringLiteral("Introduzca el valor del campo Importe"));
    // The range is 1234.4 to 1234.6, so 1234.45 is shown too although it was not the number typed,
    // and 1234.7 is not.
    EXPECT_EQ(f.Nombres(), (QStringList{QStringLiteral("1234,5 O'Brien"), QStringLiteral("1234,45 Uribe")}));
    // "Contains" on a number does nothing.
    EXPECT_FALSE(FiltrarRegistrosporValorClick(f.Contiene, f.Grid));
    // A second filter adds to the first with " AND "; an apostrophe filters for itself.
    f.Grid->SetSelectedIndex(1);
    mensajes.Respuestas = {QStringLiteral("O'Brien")};
    // The first filter is still in force here; the grid's current column is now the name.
    EXPECT_TRUE(FiltrarRegistrosporValorClick(f.Igual, f.Grid));
    // The filter text on the table has decimal commas, and its parts keep their brackets, so
    // joining them with AND does not change what either of them means.
    EXPECT_EQ(f.Table1->Filter(),
              QStringLiteral("(Importe >= '1234,400000') AND (Importe <= '1234,600000') AND (Nombre = 'O''Brien')"));
    // Uribe passed the amount and the O'Brien of 10 would pass the name; only one row meets both.
    EXPECT_EQ(f.Nombres(), QStringList{QStringLiteral("1234,5 O'Brien")});
    // An empty answer applies nothing.
    mensajes.Respuestas = {QString()};
    EXPECT_FALSE(FiltrarRegistrosporValorClick(f.Desde, f.Grid));
    // Covers the whole test: neither the number refused by "contains" nor the empty answer may
    // show a warning.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
}

TEST_F(ServiciosDeFormularios, FilterByValueChoosesTheFieldOfARowSelectingGrid)
{
    FormFiltro f;
    // When the grid selects whole rows there is no single chosen cell to take the field from, so
    // the field has to be asked for.
    f.Grid->SetOptions(f.Grid->Options() | dgRowSelect);
    QStringList ofrecidos;
    // Keeps the choices offered and always picks the name, so the filter that follows can only be
    // right if the answer was used.
    SeleccionOpciones = [&ofrecidos](const QString &, const QStringList &Opciones) {
        ofrecidos = Opciones;
        return QStringLiteral("Nombre");
    };
    mensajes.Respuestas = {QStringLiteral("Ola")};
    f.Grid->SetSelectedIndex(1);
    EXPECT_TRUE(FiltrarRegistrosporValorClick(f.Contiene, f.Grid));
    // Both columns are offered, in grid order, even though a column was selected.
    EXPECT_EQ(ofrecidos, (QStringList{QStringLiteral("Importe"), QStringLiteral("Nombre")}));
    EXPECT_EQ(f.Nombres(), QStringList{QStringLiteral("1234,7 Olano")});
    // "Campo=" names the field without asking.
    mensajes.Respuestas = {QStringLiteral("2000")};
    // "Campo=" is one option among others separated by commas, and only its own part, Importe, is
    // the field.
    EXPECT_TRUE(FiltrarRegistrosporValorClick(f.Hasta, f.Grid, QStringLiteral("Campo=Importe,Otra")));
}

TEST_F(ServiciosDeFormularios, DoubleClickLookupThroughTheControlsSearchTable)
{
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TEXTO")}));
    modulo->Conexion(QStringLiteral("Database"))
        ->Conexion()
        ->Execute(QStringLiteral("INSERT INTO TEXTO (Codigo, Texto) VALUES ('T1', 'Portes pagados')"));
    InstalarServiciosFormularios();
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fLOOKUP"));
    auto *nota = form->Add<TEdit>(form, QStringLiteral("EditNota"), TBounds{0, 0, 100, 21});
    auto *otro = form->Add<TEdit>(form, QStringLiteral("EditOtro"), TBounds{0, 30, 100, 21});
    int preguntas = 0;
    // The selection function below returns this variable by reference, so the test changes the
    // user's answer between steps without replacing the function.
    QString respuesta;
    // Stands in for the question about which table a control searches. It counts the times it is
    // asked, which is how the test tells a remembered choice from a new one.
    SeleccionOpciones = [&](const QString &Parametros, const QStringList &Opciones) {
        ++preguntas;
        // The question shows the control's name split at the capital: EditNota is read as "Edit
        // Nota".
        EXPECT_TRUE(Parametros.contains(QStringLiteral("al control 'Edit Nota'")) ||
                    Parametros.contains(QStringLiteral("al control 'Edit Otro'")));
        EXPECT_EQ(Opciones.value(0), QStringLiteral("*Localizar una tabla adecuada ahora"));
        return respuesta;
    };
    // The user finds the code in the general search: its direct mode reaches it by value.
    TModalScript guion;
    // Filled in by the scripted searches, to check afterwards which table each of them was opened
    // on.
    test::TBusquedaVista primera, segunda;
    // Two answers are queued for the search windows, to be used up in order, one per window
    // opened. Pending() then tells how many windows have come up.
    guion
        .Answer(test::ElegirEnBusqueda(QStringLiteral("*T1"), QStringLiteral("Codigo"), QStringLiteral("T1"), &primera))
        .Answer(
            test::ElegirEnBusqueda(QStringLiteral("*T1"), QStringLiteral("Codigo"), QStringLiteral("T1"), &segunda));
    // "Ninguna" is stored and never asks again.
    respuesta = QStringLiteral("No preguntar nunca más para este control");
    // The first double click asks and stores the refusal; the second must find it and do nothing.
    EjecutarGancho(QStringLiteral("OnDblClick"), form, otro);
    EjecutarGancho(QStringLiteral("OnDblClick"), form, otro);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(modulo->GetTablaBusqueda(QStringLiteral("EditOtro")), QStringLiteral("Ninguna"));
    // Both answers are still waiting, so a control marked "Ninguna" opened no search window at
    // all.
    EXPECT_EQ(guion.Pending(), 2);
    // The texts table: the chosen code's text fills the edit, and it is remembered.
    respuesta = QStringLiteral("Asociar permanentemente la tabla de Textos");
    // The first double click asks for the table and then searches; the second goes straight to the
    // search. That makes one question more and two windows.
    EjecutarGancho(QStringLiteral("OnDblClick"), form, nota);
    EjecutarGancho(QStringLiteral("OnDblClick"), form, nota);
    EXPECT_EQ(preguntas, 2);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(primera.NombreTabla, QStringLiteral("TEXTO"));
    EXPECT_EQ(segunda.NombreTabla, QStringLiteral("TEXTO"));
    // The user picked the code T1, but the edit receives the text that belongs to it.
    EXPECT_EQ(nota->Text(), QStringLiteral("Portes pagados"));
    // The choices are kept as "control=table" lines ended by CRLF, in the order they were made.
    // The key is the control's name without the form's, so equally named controls share one entry.
    EXPECT_EQ(folder.Read(QStringLiteral("BUSQUEDA.TXT")), QByteArray("EditOtro=Ninguna\r\nEditNota=TEXTO\r\n"));
    // An empty table name removes the line.
    modulo->SetTablaBusqueda(QStringLiteral("EditOtro"), {});
    EXPECT_EQ(folder.Read(QStringLiteral("BUSQUEDA.TXT")), QByteArray("EditNota=TEXTO\r\n"));
    form->Free();
}

// The limit itself is not yet too late: 30 minutes exactly passes and one second more does not. A
// setting that is not a number counts as 0 minutes, so a single second is then already too long.
TEST(InactividadAgotada, MinutesOfTheSetting)
{
    const QDateTime ultima(QDate(2024, 3, 1), QTime(10, 0));
    struct Caso
    {
        int segundos;
        const char *minutos;
        bool agotada;
    };
    for (const Caso &c : {Caso{30 * 60, "30", false}, Caso{30 * 60 + 1, "30", true}, Caso{29 * 60, "30", false},
                          Caso{1, "x", true}, Caso{0, "x", false}})
        EXPECT_EQ(InactividadAgotada(ultima.addSecs(c.segundos), ultima, QLatin1String(c.minutos)), c.agotada)
            << c.segundos << " " << c.minutos;
}

// Time is moved by setting the clock and calling the timer's handler directly, so half an hour of
// idleness takes no real time.
TEST_F(ServiciosDeFormularios, AnIdleRunEndsOnTheSettableClock)
{
    InstalarServiciosFormularios();
    const QDateTime inicio(QDate(2024, 3, 1), QTime(10, 0));
    Clock::Set(inicio);
    {
        // An empty setting: no timer.
        TComponent dueno;
        // The timer object is made even without a limit, but switched off, so a caller gets a
        // valid pointer either way.
        EXPECT_FALSE(CrearTimerAplicacion(&dueno)->Enabled());
    }
    ParametrosAplicacion.TiempoForzarTerminacionAplicacion = QStringLiteral("30");
    TComponent dueno;
    TTimer *timer = CrearTimerAplicacion(&dueno);
    ASSERT_TRUE(timer->Enabled());
    // The limit is looked at every 15 seconds, so a run may go on for up to that long past its
    // limit.
    EXPECT_EQ(timer->Interval(), 15000);
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fACTIVIDAD"));
    // This is what makes the form report activity, so it has to come before the mouse event is
    // sent.
    ConfigurarForm(form);
    form->Show();
    // A mouse move over a configured form at minute 20 counts as activity.
    Clock::Set(inicio.addSecs(20 * 60));
    QMouseEvent movimiento(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so the activity is noted while the clock stands at
    // minute 20.
    QCoreApplication::sendEvent(form, &movimiento);
    Clock::Set(inicio.addSecs(45 * 60));
    // At minute 45 only 25 minutes have passed since the mouse moved. Counted from the start it
    // would be 45, beyond the 30 allowed, and the run would have ended here.
    TimerAplicacionTimer(timer);
    EXPECT_FALSE(Application().Terminated());
    // Minute 20 plus the limit of 30 is minute 50; 15 seconds more is one timer interval past it.
    Clock::Set(inicio.addSecs(50 * 60 + 15));
    TimerAplicacionTimer(timer);
    EXPECT_TRUE(Application().Terminated());
    // Switched off once it has fired, so the ending is not asked for again every 15 seconds.
    EXPECT_FALSE(timer->Enabled());
    // The application object is shared by the tests of the run. Left as terminated, it would
    // affect those that follow.
    Application().ResetTerminated();
    form->Free();
    // The clock is global as well, and would stay at this date in 2024 for later tests.
    Clock::Reset();
}

TEST_F(ServiciosDeFormularios, AltF11IsConsumedBeforeTheForm)
{
    InstalarServiciosFormularios();
    int busquedas = 0;
    // Registered under the name of the menu search button, which is the action Alt+F11 must reach.
    // The fixture clears the table afterwards, since this counter is local.
    GanchosFormularios()[QStringLiteral("pbBuscarOpcionMenu")] = [&busquedas](TForm *, TComponent *) { ++busquedas; };
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fTECLAS"));
    auto *edit = form->Add<TEdit>(form, QStringLiteral("Edit1"), TBounds{0, 0, 100, 21});
    QList<Word> vistas;
    // With the preview on, the form sees the keys typed in its edit. Without it the list below
    // would stay empty and the check on F11 would hold for the wrong reason.
    form->SetKeyPreview(true);
    form->SetOnKeyDown([&vistas](TComponent *, Word &Key, TShiftState) { vistas << Key; });
    form->Show();
    // The window is made active and the edit given the focus so that the simulated keys travel the
    // way typed ones would.
    form->activateWindow();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F11, Qt::AltModifier);
    // The counterpart: an ordinary key sent the same way does reach the form, which shows that the
    // missing F11 was consumed and not just never recorded.
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(busquedas, 1);
    EXPECT_FALSE(vistas.contains(Word(vk::VK_F11)));
    EXPECT_TRUE(vistas.contains(Word(vk::VK_F2)));
    form->Free();
    // The message handler belongs to the application and not to the form, so freeing the form does
    // not remove it.
    Application().SetOnMessage(nullptr);
}

TEST(PosicionKeyPad, BesideTheFormByOption)
{
    const QRect form(100, 200, 400, 300);
    const QRect teclado(0, 0, 200, 400);
    const QSize pantalla(1280, 1024);
    struct Caso
    {
        const char *opciones;
        QRect form, teclado;
    };
    // Form and keypad are centred together with 4 px between them. To the right: 400 + 4 + 200 =
    // 604, (1280 - 604) / 2 = 338, and the keypad starts at 338 + 400 + 4 = 742. Below: (1024 -
    // 704) / 2 = 160 and 160 + 300 + 4 = 464. Above: the form goes to 160 + 400 = 560 and the
    // keypad to 560 - 4 - 400 = 156. Without an option the form stays and the keypad is centred on
    // the screen: 540, 312.
    const Caso casos[] = {
        {"Posicion=Derecha", QRect(338, 200, 400, 300), QRect(742, 150, 200, 400)},
        {"Posicion=Arriba", QRect(100, 560, 400, 300), QRect(0, 156, 200, 400)},
        {"Posicion=Abajo", QRect(100, 160, 400, 300), QRect(0, 464, 200, 400)},
        {"", form, QRect(540, 312, 200, 400)},
    };
    for (const Caso &c : casos) {
        const TPosicionKeyPad p = PosicionKeyPad(form, teclado, pantalla, QLatin1String(c.opciones));
        EXPECT_EQ(p.Form, c.form) << c.opciones;
        EXPECT_EQ(p.KeyPad, c.teclado) << c.opciones;
    }
}

TEST(ScaleValue, ByInterfaceAndMode)
{
    struct Caso
    {
        const char *modalidades;
        int aplicado, base, aplicacion;
        int valor;
        const char *modo;
        int esperado;
    };
    // The columns are the interface modes, then applied, base and application DPI, then value,
    // mode and result. With "Coat" the value grows by application / base: 10 * 144 / 96 = 15. The
    // "AppliedDPI" mode takes the value back from the applied DPI to 96: 15 * 96 / 120 = 12. The
    // last case gives 15 * 1.5 = 22.5, rounded to 23.
    const Caso casos[] = {
        {"ADO,evo", 96, 96, 144, 10, "", 10},             // without "Coat": unchanged
        {"ADO,evo", 120, 120, 144, 15, "AppliedDPI", 12}, // unless the applied DPI is asked for
        {"ADO,evo,Coat", 96, 96, 144, 10, "", 15},
        {"ADO,evo,Coat", 96, 96, 144, 11, "", 17}, // 16.5 rounds away from zero
        {"ADO,evo,Coat", 96, 96, 144, -11, "", -17},
        {"ADO,evo,Coat", 96, 96, 96, 10, "", 10},
        {"ADO,evo,Coat", 96, 96, 144, 15, "AppliedDPI", 23}, // applied = reference: the Coat rule
    };
    for (const Caso &c : casos) {
        // Started afresh for each case so that no setting of the one before carries over.
        ParametrosAplicacion = TParametrosAplicacion();
        ParametrosAplicacion.ModalidadesInterfaz = QLatin1String(c.modalidades);
        ParametrosAplicacion.DPIAplicado = c.aplicado;
        ParametrosAplicacion.DPIBase = c.base;
        ParametrosAplicacion.DPIAplicacion = c.aplicacion;
        EXPECT_EQ(ScaleValue(c.valor, QLatin1String(c.modo)), c.esperado) << c.modalidades << " " << c.valor;
    }
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("Coat");
    ParametrosAplicacion.DPIAplicacion = 144;
    ParametrosAplicacion.DPIBase = 96;
    // The way back: 15 * 96 / 144 = 10, the value that scaled to 15 above.
    EXPECT_EQ(UnscaleValue(15), 10);
    ParametrosAplicacion = TParametrosAplicacion();
}

namespace {

// A designed form: a panel holding an edit with its own font, a combo, a grid, glyph buttons.
struct FormAspecto
{
    // The members are added in this order because each needs its parent: the form first, then the
    // panel, then the edit and the combo inside it.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fASPECTO"));
    TPanel *panel = form->Add<TPanel>(form, QStringLiteral("PanelControl"), TBounds{10, 20, 300, 100});
    // The edit has a font of its own. It does not follow the form's font, so it shows whether the
    // scaling visits each control's font.
    TEdit *edit = form->Add<TEdit>(panel, QStringLiteral("Edit1"), TBounds{8, 8, 120, 21}, [](TEdit &e) {
        QFont f = e.font();
        f.setPointSize(10);
        e.setFont(f);
    });
    TComboBox *combo = form->Add<TComboBox>(panel, QStringLiteral("ComboBox1"), TBounds{8, 40, 120, 21},
                                            [](TComboBox &c) { c.SetItemHeight(16); });
    // One column has a width of its own and the other takes it from the font. Scaling must
    // multiply the first and leave the second to be measured.
    TDBGrid *grid = form->Add<TDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{10, 130, 300, 150}, [](TDBGrid &g) {
        g.SetDefaultRowHeight(18);
        // A designed width and one the font gives.
        g.Columns().Add()->SetFieldName(QStringLiteral("Codigo"));
        g.Columns().Items(0)->SetWidth(60);
        g.Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    });
    // The two buttons differ only in name and place; both get the same glyph, so what happens to
    // it later can only come from the prefix.
    TSpeedButton *pbx = form->Add<TSpeedButton>(form, QStringLiteral("pbx_Propio"), TBounds{10, 290, 25, 25});
    TSpeedButton *pb = form->Add<TSpeedButton>(form, QStringLiteral("pb_Sin"), TBounds{40, 290, 25, 25});
    FormAspecto()
    {
        form->resize(400, 320);
        QPixmap glifo(16, 16);
        glifo.fill(Qt::red);
        pbx->SetGlyph(glifo);
        pb->SetGlyph(glifo);
    }
    ~FormAspecto() { form->Free(); }
};

} // namespace

TEST(EscalaFormulario, At150PercentEverythingGrowsTogether)
{
    // These tests run without the fixture, so they reset the global parameters themselves, at the
    // start and again at the end.
    ParametrosAplicacion = TParametrosAplicacion();
    ParametrosAplicacion.DPIAplicado = 96;
    // The magnification text is turned into the application's DPI, which the scaling below reads;
    // 144 over a base of 96 is the factor 1.5.
    CalcularMagnificacion(QStringLiteral("150% (144dpi)"), QStringLiteral("FullScreen"), 1920);
    ASSERT_EQ(ParametrosAplicacion.DPIAplicacion, 144);
    FormAspecto f;
    // Taken before scaling, because the form's font depends on the machine and only the ratio can
    // be checked.
    const double fuenteForm = f.form->font().pointSizeF();
    EscalaFormulario(f.form);
    // One pixel of tolerance for sizes that do not come out whole, such as the edit's height: 21 *
    // 1.5 = 31.5.
    const auto cerca = [](int real, int esperado) { return std::abs(real - esperado) <= 1; };
    EXPECT_TRUE(cerca(f.form->width(), 600)) << f.form->width();
    EXPECT_TRUE(cerca(f.form->height(), 480)) << f.form->height();
    // Exact, because each number is even: 10, 20, 300 and 100 become 15, 30, 450 and 150.
    EXPECT_EQ(f.panel->geometry(), QRect(15, 30, 450, 150));
    EXPECT_TRUE(cerca(f.edit->x(), 12) && cerca(f.edit->width(), 180) && cerca(f.edit->height(), 32))
        << f.edit->geometry().x() << " " << f.edit->width() << " " << f.edit->height();
    EXPECT_EQ(f.grid->geometry(), QRect(15, 195, 450, 225));
    EXPECT_DOUBLE_EQ(f.edit->font().pointSizeF(), 15);
    EXPECT_DOUBLE_EQ(f.form->font().pointSizeF(), fuenteForm * 1.5);
    EXPECT_EQ(f.combo->ItemHeight(), 24);
    EXPECT_EQ(f.grid->DefaultRowHeight(), 27);
    EXPECT_EQ(f.grid->Columns().Items(0)->Width(), 90);
    // A stored width of 0 or less means the column has none of its own. Storing one here would fix
    // the width and cut its link with the font.
    EXPECT_LE(f.grid->Columns().Items(1)->StoredWidth(), 0) << "still measured by the font";
    ParametrosAplicacion = TParametrosAplicacion();
}

TEST(EscalaFormulario, NeverAReportFormNorWithoutCoat)
{
    ParametrosAplicacion = TParametrosAplicacion();
    ParametrosAplicacion.DPIAplicacion = 144;
    {
        FormAspecto f;
        // The component is a plain timer: its name alone marks the form as a report, whatever its
        // class.
        f.form->Add<TTimer>(QStringLiteral("QuickReport"));
        EscalaFormulario(f.form);
        EXPECT_EQ(f.panel->geometry(), QRect(10, 20, 300, 100));
    }
    // The DPI is still 144, so the only thing that stops the scaling here is the missing "Coat".
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO,evo");
    FormAspecto f;
    EscalaFormulario(f.form);
    EXPECT_EQ(f.panel->geometry(), QRect(10, 20, 300, 100));
    ParametrosAplicacion = TParametrosAplicacion();
}

TEST(ConfigurarAspecto, GlyphsByNamePrefix)
{
    ParametrosAplicacion = TParametrosAplicacion();
    FormAspecto f;
    // A glyph on a button named pbx_ is its own and is kept, while one on a pb_ button is cleared.
    ConfigurarAspecto(f.form);
    EXPECT_FALSE(f.pbx->Glyph().isNull());
    EXPECT_TRUE(f.pb->Glyph().isNull());
}

namespace {

// A query form's grid with three design columns (the last one hidden), and
// optionally a column the form gained later.
struct FormConsulta
{
    TForm *form;
    TClientDataSet *Table1;
    TDataSource *DataSource1;
    TQVNDBGrid *Grid;
    // conFecha adds a column only; the date field is in the table in both cases. This plays a form
    // that gained a column after a layout was stored.
    explicit FormConsulta(bool conFecha = false)
    {
        form = TForm::Create<TForm>(nullptr, QStringLiteral("fCONSULTA"));
        Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
        DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
        Table1->AddFieldDef("Codigo", TFieldType::ftInteger);
        Table1->AddFieldDef("Nombre", TFieldType::ftString, 20);
        Table1->AddFieldDef("Oculto", TFieldType::ftString, 5);
        Table1->AddFieldDef("Fecha", TFieldType::ftDate);
        Table1->CreateDataSet();
        DataSource1->SetDataSet(Table1);
        Grid = form->Add<TQVNDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{0, 0, 400, 200},
                                     [this](TQVNDBGrid &g) { g.SetDataSource(DataSource1); });
        struct Diseno
        {
            const char *campo, *titulo;
            int ancho;
            bool visible;
        };
        // Each column differs in something a layout must carry: an accented title, a title ending
        // in three dots, which goes with the ellipsis button checked later, and a hidden column.
        std::vector<Diseno> columnas = {
            {"Codigo", "Código", 60, true}, {"Nombre", "Nombre...", 120, true}, {"Oculto", "Oculto", 40, false}};
        if (conFecha)
            columnas.push_back({"Fecha", "Fecha", 70, true});
        for (const Diseno &d : columnas) {
            TColumn *c = Grid->Columns().Add();
            c->SetFieldName(QLatin1String(d.campo));
            c->Title().SetCaption(QString::fromUtf8(d.titulo));
            c->SetWidth(d.ancho);
            c->SetVisible(d.visible);
        }
        // The pick list is not part of the stored layout text, so finding it after a layout is
        // applied shows that it was taken over from the design column.
        Grid->Columns().Items(1)->SetPickList({QStringLiteral("A"), QStringLiteral("B")});
    }
    ~FormConsulta() { form->Free(); }
    // Puts order, width and visibility in one line, as in "Codigo:60,Nombre:120,Oculto:40:oculta",
    // so that one comparison checks them all.
    QString Columnas() const
    {
        QStringList c;
        for (int i = 0; i < Grid->Columns().Count(); ++i) {
            const TColumn *col = Grid->Columns().Items(i);
            c << col->FieldName() + QLatin1Char(':') + QString::number(col->Width()) +
                     (col->Visible() ? QString() : QStringLiteral(":oculta"));
        }
        return c.join(QLatin1Char(','));
    }
};

} // namespace

// Follows a layout through its life in the FILTRO table: no question without a change, stored
// after a move, applied to a form that has since gained a column, read with faulty entries, and
// finally deleted.
TEST_F(ServiciosDeFormularios, GridLayoutsAreStoredAfterAMoveAndAppliedOnReopening)
{
    ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    const QString pregunta = QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?");
    {
        FormConsulta f;
        // Comes before any saving, as in a form being opened. With nothing stored, the design
        // columns are left as they are.
        AplicarConfiguracionGrid(QStringLiteral("fCONSULTA"), f.Grid);
        EXPECT_EQ(f.Columnas(), QStringLiteral("Codigo:60,Nombre:120,Oculto:40:oculta"));
        // Closing without a move asks nothing and writes nothing.
        GuardarConfiguracionGrid(QStringLiteral("fCONSULTA"), f.Grid);
        EXPECT_TRUE(mensajes.Textos(QStringLiteral("C")).isEmpty());
        // The first title dragged after the second.
        f.Grid->View()->horizontalHeader()->moveSection(0, 1);
        // Dragging a title changes the order of the grid's columns themselves and not only their
        // place on screen, which is what lets the layout be read from them.
        EXPECT_EQ(f.Columnas(), QStringLiteral("Nombre:120,Codigo:60,Oculto:40:oculta"));
        mensajes.Respuestas = {QStringLiteral("SI")};
        GuardarConfiguracionGrid(QStringLiteral("fCONSULTA"), f.Grid);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
        // The entry is gone: a second close asks nothing.
        GuardarConfiguracionGrid(QStringLiteral("fCONSULTA"), f.Grid);
        // Still the one question from before, so saving used up the note that the grid had
        // changed.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1);
    }
    auto consulta = modulo->Conexion(QStringLiteral("Database"))
                        ->Conexion()
                        ->Prepare(QStringLiteral("SELECT Filtro, Descripcion FROM FILTRO WHERE NombreTabla = ?"));
    // The key is the form's name and the grid's, joined by a point, so two grids on one form have
    // separate layouts.
    consulta->Bind(0, QStringLiteral("fCONSULTA.DBGrid1"));
    consulta->Execute();
    ASSERT_TRUE(consulta->Next());
    const QStringList lineas = consulta->Value(0).toString().split(QStringLiteral("\r\n"));
    // Checked before the two lines are indexed: one for the font and one for the columns.
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("Font=")));
    // Every column is written as field, width and title and closed by a bar, the last one
    // included. The hidden column is stored without a mark of its own, so its state has to come
    // from the design.
    EXPECT_EQ(lineas[1], QStringLiteral("Campos=Nombre,120,Nombre...|Codigo,60,Código|Oculto,40,Oculto|"));
    EXPECT_EQ(consulta->Value(1).toString(), QString());

    // Reopened with a column the form gained since: it goes last; the hidden one stays hidden.
    FormConsulta g(true);
    AplicarConfiguracionGrid(QStringLiteral("fCONSULTA"), g.Grid);
    EXPECT_EQ(g.Columnas(), QStringLiteral("Nombre:120,Codigo:60,Oculto:40:oculta,Fecha:70"));
    EXPECT_EQ(g.Grid->Columns().Items(0)->ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
    // The pick list moved with its field: Nombre was at position 1 in the design and is now at 0.
    EXPECT_EQ(g.Grid->Columns().Items(0)->PickList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(g.Grid->Columns().Items(1)->Title().Caption(), QStringLiteral("Código"));

    // A width that is not a number gives 50; a field the dataset lacks is dropped with a warning.
    modulo->Conexion(QStringLiteral("Database"))
        ->Conexion()
        ->Execute(QStringLiteral("UPDATE FILTRO SET Filtro = ? WHERE NombreTabla = 'fCONSULTA.DBGrid1'"),
                  {QStringLiteral("Font=x|8|Negro\r\nCampos=Codigo,x,Código|Borrado,30,B|")});
    mensajes.Mostrados.clear();
    FormConsulta h;
    AplicarConfiguracionGrid(QStringLiteral("fCONSULTA"), h.Grid);
    // Codigo falls back to 50 for its width "x". Nombre and Oculto are absent from the stored
    // text, so they follow with their design values, and Borrado leaves no column behind.
    EXPECT_EQ(h.Columnas(), QStringLiteral("Codigo:50,Nombre:120,Oculto:40:oculta"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("El nombre del campo Borrado ha cambiado, se recomienda Restaurar la "
                                         "Configuración Original de la Rejilla")});

    // Restoring the original deletes the row.
    EliminarConfiguracionGrid(QStringLiteral("fCONSULTA"), h.Grid);
    // A new form, because what matters is that the next opening finds nothing stored and shows the
    // design.
    FormConsulta k;
    AplicarConfiguracionGrid(QStringLiteral("fCONSULTA"), k.Grid);
    EXPECT_EQ(k.Columnas(), QStringLiteral("Codigo:60,Nombre:120,Oculto:40:oculta"));
}

TEST_F(ServiciosDeFormularios, LayoutTextTravelsBetweenGrids)
{
    FormConsulta f;
    // The format contains a comma, so a text that separated its parts by commas could not be split
    // again. This form of the layout puts $SEPARADOR$ between them instead.
    f.Table1->FieldByName(QStringLiteral("Codigo"))->SetDisplayFormat(QStringLiteral("#,##0"));
    // The hidden column goes to the front, so the text has to keep both the new order and the
    // visibility.
    f.Grid->Columns().Move(2, 0);
    const QString texto = GetConfiguracionGrid(f.Grid);
    // Section 1 is what follows the first CRLF, so the font line, which depends on the machine, is
    // left out of the comparison.
    EXPECT_TRUE(texto.section(QStringLiteral("\r\n"), 1)
                    .startsWith(QStringLiteral(
                        "Campos=Oculto$SEPARADOR$40$SEPARADOR$Oculto$SEPARADOR$$SEPARADOR$NoVisible$SEPARADOR$|"
                        "Codigo$SEPARADOR$60$SEPARADOR$Código$SEPARADOR$#,##0$SEPARADOR$Visible$SEPARADOR$|")));
    FormConsulta g(true);
    // Unlike a stored layout, a text set directly decides the full list of columns: the date
    // column of this form is dropped.
    SetConfiguracionGrid(g.Grid, texto);
    // Design columns absent from the text are not re-added.
    EXPECT_EQ(g.Columnas(), QStringLiteral("Oculto:40:oculta,Codigo:60,Nombre:120"));
    EXPECT_EQ(g.Grid->Columns().Items(2)->PickList(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(ServiciosDeFormularios, CaptionsHintsAndGridTitlesAreTranslated)
{
    Modulo();
    // The Spanish text itself is the key of the translation, so a caption is only found when it
    // matches the stored key.
    for (const auto &[clave, texto] : {std::pair{"Maestro de Clientes", "Customer Master"}, std::pair{"Nombre", "Name"},
                                       std::pair{"Pulse aquí", "Click here"}, std::pair{"Código", "Code"}})
        General(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', ?, ?)"),
                {QString::fromUtf8(clave), QString::fromUtf8(texto)});
    SesionAplicacion.IdiomaAplicacion = QStringLiteral("EN");
    FormConsulta f;
    f.form->SetCaption(QStringLiteral("Maestro de Clientes"));
    auto *etiqueta = f.form->Add<TLabel>(f.form, QStringLiteral("Label1"), TBounds{0, 210, 100, 20}, [](TLabel &l) {
        l.SetCaption(QStringLiteral("Nombre"));
        l.SetHint(QStringLiteral("Pulse aquí"));
    });
    // One call deals with the form's caption, the label's caption and hint, and the titles of the
    // grid.
    SetInternacionalizacion(f.form);
    EXPECT_EQ(f.form->Caption(), QStringLiteral("Customer Master"));
    EXPECT_EQ(etiqueta->Caption(), QStringLiteral("Name"));
    EXPECT_EQ(etiqueta->Hint(), QStringLiteral("Click here"));
    EXPECT_EQ(f.Grid->Columns().Items(0)->Title().Caption(), QStringLiteral("Code"));
    // Another language given: the texts it lacks stay.
    SesionAplicacion.IdiomaAplicacion.clear();
    // Put back to Spanish first, because the call before replaced it with the translation and the
    // original is the key.
    f.form->SetCaption(QStringLiteral("Maestro de Clientes"));
    SetInternacionalizacion(f.form);
    EXPECT_EQ(f.form->Caption(), QStringLiteral("Maestro de Clientes"));
}

TEST_F(ServiciosDeFormularios, ListItemsAreShownInTheRunsLanguage)
{
    Modulo();
    General(QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', 'Lunes', 'Monday')"));
    SesionAplicacion.IdiomaAplicacion = QStringLiteral("EN");
    FormConsulta f;
    auto *lista = f.form->Add<TListBox>(f.form, QStringLiteral("ListBox1"), TBounds{0, 210, 100, 60}, [](TListBox &l) {
        l.SetItems({QStringLiteral("Lunes"), QStringLiteral("Otro")});
    });
    // A list-only box shows nothing but its items, so it can be translated in the same way as the
    // list.
    auto *combo =
        f.form->Add<TComboBox>(f.form, QStringLiteral("ComboBox1"), TBounds{0, 280, 100, 20}, [](TComboBox &c) {
            c.SetStyle(TComboBoxStyle::csDropDownList);
            c.SetItems({QStringLiteral("Lunes")});
        });
    // Left in the default style, which lets the user type. Its text may be data, so it must not be
    // shown as something else.
    auto *editable = f.form->Add<TComboBox>(f.form, QStringLiteral("ComboBox2"), TBounds{0, 300, 100, 20},
                                            [](TComboBox &c) { c.SetItems({QStringLiteral("Lunes")}); });
    InstalarServiciosFormularios();
    EjecutarGancho(QStringLiteral("OnDrawItemStandard"), f.form);
    // Asks the view's delegate for the text it would paint, since only the painted text is
    // translated. A view without such a delegate gives an empty text, which matches none of the
    // expected ones.
    const auto mostrado = [](QAbstractItemView *Vista, int Fila) {
        auto *delegado = qobject_cast<QStyledItemDelegate *>(Vista->itemDelegate());
        const QModelIndex indice = Vista->model()->index(Fila, 0);
        return delegado ? delegado->displayText(indice.data(), QLocale()) : QString();
    };
    EXPECT_EQ(mostrado(lista, 0), QStringLiteral("Monday"));
    EXPECT_EQ(mostrado(lista, 1), QStringLiteral("Otro"));
    EXPECT_EQ(lista->Items().value(0), QStringLiteral("Lunes")) << "the items themselves stay";
    EXPECT_EQ(mostrado(combo->view(), 0), QStringLiteral("Monday"));
    EXPECT_EQ(combo->ItemHeight(), 15);
    // Compared with "not equal", because this box may have any delegate or none; it only must not
    // show the translation.
    EXPECT_NE(mostrado(editable->view(), 0), QStringLiteral("Monday")) << "an editable box is left as it is";
    SesionAplicacion.IdiomaAplicacion.clear();
}

// The numeric mask of the session is used when the field has no display format of its own, and
// both are written with a decimal point while the result has a comma.
TEST(OnGetTextFloat, NotANumberShowsAsZeroInTheMask)
{
    SesionAplicacion = TSesionAplicacion();
    SesionAplicacion.PlantillaNumerica = QStringLiteral("#,##0.00");
    TClientDataSet tabla;
    tabla.AddFieldDef("Importe", TFieldType::ftFloat);
    tabla.CreateDataSet();
    // The row stays in insertion for the whole loop, so the field can be given one value after
    // another without being stored.
    tabla.Append();
    TField *importe = tabla.FieldByName(QStringLiteral("Importe"));
    struct Caso
    {
        double valor;
        const char *formato, *texto;
    };
    // Not-a-number and infinity are shown as a plain zero in the mask. 1234.5 gives "1.234,50"
    // with the session's mask and "1234,5" with the field's own "0.0", which has no thousands.
    for (const Caso &c : {Caso{std::nan(""), "", "0,00"}, Caso{INFINITY, "", "0,00"}, Caso{1234.5, "", "1.234,50"},
                          Caso{1234.5, "0.0", "1234,5"}}) {
        importe->SetAsFloat(c.valor);
        importe->SetDisplayFormat(QLatin1String(c.formato));
        QString texto;
        OnGetTextFloat(importe, texto, true);
        EXPECT_EQ(texto, QLatin1String(c.texto)) << c.valor;
    }
    // Drops the row that was only there to hold the values.
    tabla.Cancel();
}

// The test form grabbed at the default magnification and at 150%: everything
// grows together. With QVN_CAPTURAS set the pictures are saved there to be looked at.
TEST(Captura, TheTestFormAtDefaultAnd150Percent)
{
    // One picture size for each magnification, compared after the loop.
    QList<QSize> tamanos;
    for (const char *magnificacion : {"Auto", "150% (144dpi)"}) {
        ParametrosAplicacion = TParametrosAplicacion();
        ParametrosAplicacion.DPIAplicado = 96;
        CalcularMagnificacion(QLatin1String(magnificacion), QStringLiteral("SVGA 1280x1024"), 1280);
        // The base DPI is forced here so that the first picture has a factor of exactly 1 and can
        // serve as the measure for the second.
        if (QLatin1String(magnificacion) == u"Auto")
            ParametrosAplicacion.DPIAplicacion = ParametrosAplicacion.DPIBase;
        TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fCAPTURA"));
        form->SetCaption(QStringLiteral("Captura"));
        form->resize(420, 330);
        auto *tabla = form->Add<TClientDataSet>(QStringLiteral("Table1"));
        tabla->AddFieldDef("Codigo", TFieldType::ftInteger);
        tabla->AddFieldDef("Nombre", TFieldType::ftString, 20);
        tabla->AddFieldDef("Notas", TFieldType::ftMemo);
        tabla->CreateDataSet();
        for (int i = 1; i <= 4; ++i) {
            tabla->Append();
            tabla->FieldByName("Codigo")->SetAsInteger(i);
            tabla->FieldByName("Nombre")->SetAsString(QStringLiteral("Cliente %1").arg(i));
            // Rows 1 and 3 get a note and rows 2 and 4 none, so the picture shows a memo column
            // with both filled and empty cells.
            tabla->FieldByName("Notas")->SetAsString(i % 2 ? QStringLiteral("Portes pagados") : QString());
            tabla->Post();
        }
        auto *fuente =
            form->Add<TDataSource>(QStringLiteral("DataSource1"), [tabla](TDataSource &d) { d.SetDataSet(tabla); });
        form->Add<TLabel>(form, QStringLiteral("Label1"), TBounds{8, 10, 60, 16},
                          [](TLabel &l) { l.SetCaption(QStringLiteral("Código")); });
        form->Add<TDBEdit>(form, QStringLiteral("EditCodigo"), TBounds{70, 8, 80, 21}, [fuente](TDBEdit &e) {
            e.SetDataSource(fuente);
            e.SetDataField(QStringLiteral("Codigo"));
        });
        form->Add<TDBEdit>(form, QStringLiteral("EditNombre"), TBounds{160, 8, 160, 21}, [fuente](TDBEdit &e) {
            e.SetDataSource(fuente);
            e.SetDataField(QStringLiteral("Nombre"));
        });
        form->Add<TDBLookupComboBox>(form, QStringLiteral("ComboCliente"), TBounds{70, 36, 250, 21});
        auto *grid = form->Add<TQVNDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{8, 66, 404, 170},
                                           [fuente](TQVNDBGrid &g) { g.SetDataSource(fuente); });
        InstalarDibujoEstandar(grid);
        // Read before the scaling, as the width against which the scaled one is compared.
        const int anchoNombre = grid->Columns().Items(1)->Width();
        QPixmap glifo(16, 16);
        glifo.fill(Qt::darkGreen);
        // Three buttons of 25 px set 30 px apart: at 8, 38 and 68.
        for (int i = 0; i < 3; ++i)
            form->Add<TSpeedButton>(form, QStringLiteral("pbx_Boton%1").arg(i), TBounds{8 + i * 30, 244, 25, 25},
                                    [&glifo](TSpeedButton &b) { b.SetGlyph(glifo); });
        auto *barra = form->Add<TStatusBar>(form, QStringLiteral("StatusBar1"), TAlign::alBottom);
        barra->SetSimpleText(QStringLiteral("Registro 1 de 4"));
        // Geometry and fonts are scaled before the look is applied and before the form is shown,
        // so what is grabbed is the finished form.
        EscalaFormulario(form);
        ConfigurarAspecto(form);
        form->Show();
        // Lets the pending layout and paint events run, so that the picture does not catch the
        // form half arranged.
        QCoreApplication::processEvents();
        const QPixmap imagen = form->grab();
        tamanos << imagen.size();
        // The columns (measured by the font, which does not grow exactly as
        // the geometry) and their titles grow with the cells.
        EXPECT_NEAR(grid->Columns().Items(1)->Width(), ScaleValue(anchoNombre), anchoNombre / 20);
        // Compares the sizes really in use and not those asked for, so a header left at its old
        // size would be noticed.
        EXPECT_EQ(QFontInfo(grid->View()->horizontalHeader()->font()).pixelSize(),
                  QFontInfo(grid->View()->font()).pixelSize());
        // Without the variable no file is written and the test only checks sizes. The DPI in the
        // name keeps the two pictures apart.
        if (const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS"); !carpeta.isEmpty())
            imagen.save(carpeta + QStringLiteral("/captura-") + QString::number(ParametrosAplicacion.DPIAplicacion) +
                        QStringLiteral(".png"));
        form->Free();
    }
    // Checked first, as the two sizes are indexed below.
    ASSERT_EQ(tamanos.size(), 2);
    // The grabbed sizes are whole pixels, so a difference of one is allowed.
    EXPECT_NEAR(tamanos[1].width(), tamanos[0].width() * 1.5, 1);
    EXPECT_NEAR(tamanos[1].height(), tamanos[0].height() * 1.5, 1);
    ParametrosAplicacion = TParametrosAplicacion();
}
