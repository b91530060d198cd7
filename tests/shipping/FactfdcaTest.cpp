// The DeCA document form on the program's main window, opened by name as the
// delivery-note form opens it: a new header's defaults, a delivery note added
// as a line of a new document, the prior validation's findings, the deletion
// with and without the service (a refusal or a failing call keeps the
// document, a failure half-way leaves it whole, the multiple deletion keeps
// registered ones) and the PDF fetched only from the service's host.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/report/PrintSystem.h>
#include <sales/RegistroVentas.h>
#include <sales/SentenciasVentas.h>
#include <shipping/DocumentoDeCA.h>
#include <shipping/Factfdca.h>
#include <shipping/RegistroEnvios.h>
#include <warehouse/RegistroAlmacen.h>

#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>

#include <genew/forms/DetalleListaErrores.h>
#include <genew/lists/Genetext.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/ModalScript.h>
#include <support/datos/BusquedaGrabada.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTextBrowser>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A tax number whose check letter is right: 12345678 modulo 23 is 14, which stands for Z. The
// validation's complete header needs one that passes.
const char *const NIF = "12345678Z";

// Fixture for the DeCA document form. SetUp stores a company, a carrier and delivery note 7, fixes
// the clock, and replaces the two global hooks through which the program calls the service and
// shows its answer. Tests set respuestaServicio to choose the answer and read llamadas to see what
// was asked; TearDown puts the hooks and the clock back.
class FactfdcaTest : public NegocioFixture
{
protected:
    // The form is opened by its registered name, so registration has to come before the first
    // Abrir.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsEnvios();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("DECA"),
                                        QStringLiteral("LDECA"), QStringLiteral("TRANSPRT"), QStringLiteral("DOCUTRON"),
                                        QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT")}));
        // A new document takes today's date by default; the fixed clock makes that 2026-05-06 on
        // every run.
        Clock::Set(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
        // Any existing company row is removed, so the loader's data comes from the one inserted
        // next.
        Empresa("DELETE FROM PARAGENE");
        Empresa("INSERT INTO PARAGENE (IdRegistro, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, CIF) "
                "VALUES (1, 'Forjas del Norte SL', 'Polígono 3', '48100', 'Mungia', 'Bizkaia', '12345678Z')");
        // The module's table may hold the rows read before these sentences, so it is read again.
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
        // The notification channel is left empty on purpose: a document filled from this carrier
        // must turn it into "0".
        Empresa("INSERT INTO TRANSPRT (Codigo, Nombre, CIF, MatriculaVehiculo, CanalNotificacion, "
                "DireccionNotificacion) VALUES (3, 'Transportes Ria', '12345678Z', '1234-BCD', '', 'ria@x.es')");
        // Note 7 refers to carrier 3, so adding it to a document brings the carrier's data as well
        // as the line's weight, packages and destination.
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoTransporte, Nombre, Direccion, "
                "CodigoPostal, Poblacion, Provincia, PesoBruto, NumeroBultos) VALUES (7, '2026-05-05', 1, 3, "
                "'Talleres Sur', 'Calle 2', '41001', 'Sevilla', 'Sevilla', 120.5, 4)");
        // The first line's description is empty, so the nature of the goods has to come from the
        // second: the first text found, not the first row.
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Descripcion) VALUES (7, 1, ''), (7, 2, 'Ejes de acero')");
        // Both hooks are copied before being replaced, since TearDown restores them from these
        // copies.
        servicioOriginal = ServicioDeCA();
        mostrarOriginal = MostrarResultadoDeCA();
        // Notes the call as number and action, such as "1:Eliminar", before answering, so a call
        // that fails is recorded too. The text "raise" throws; anything else is returned as the
        // service's answer.
        ServicioDeCA() = [this](int Numero, const QString &Accion) {
            llamadas << QString::number(Numero) + u':' + Accion;
            if (respuestaServicio == u"raise")
                throw Exception(QStringLiteral("sin conexión"));
            return respuestaServicio;
        };
        MostrarResultadoDeCA() = [this](const QString &Resultado) { mostrados << Resultado; };
    }
    void TearDown() override
    {
        // The replacements hold a pointer to this fixture and must be gone before it is destroyed,
        // or a later call would use a dead object.
        ServicioDeCA() = servicioOriginal;
        MostrarResultadoDeCA() = mostrarOriginal;
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    void Empresa(const char *Sentencia) { ModuloFixture::Empresa(QString::fromUtf8(Sentencia)); }
    void Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTFDCA")), abierto, QStringLiteral("fFACTFDCA"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfFACTFDCA *>(abierto);
        ASSERT_NE(form, nullptr);
        mensajes.Mostrados.clear();
    }
    // Document 1 with its two lines; registered when Id is given.
    void Documento(const QString &Id = {})
    {
        // Without an argument the Id is a null string, which leaves the document unregistered.
        ModuloFixture::Empresa(QStringLiteral("INSERT INTO DECA (NumeroDocumento, Id, NombreCargador) VALUES (1, ?, "
                                              "'Forjas')"),
                               {Id});
        // Note 8 is not among the stored delivery notes; the line just refers to it, and gives the
        // deletion tests a second line to fail on.
        Empresa("INSERT INTO LDECA (NumeroDocumento, TipoDocumentoAux, NumeroDocumentoAux) VALUES (1, 'Albaran', 7), "
                "(1, 'Albaran', 8)");
    }
    int Filas(const char *Tabla)
    {
        // A table's name can't be bound as a parameter, so it is joined to the text; callers pass
        // literals.
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(Tabla)).toInt();
    }
    // The header's current row as text, including changes not yet posted.
    QString F(const char *Campo) { return form->Table1->FieldByName(QString::fromLatin1(Campo))->AsString(); }

    TfFACTFDCA *form = nullptr;
    QStringList llamadas, mostrados;
    // Empty means that the service accepts, "raise" makes the call throw, and other text is
    // returned as its refusal.
    QString respuestaServicio;
    TServicioDeCA servicioOriginal;
    std::function<void(const QString &)> mostrarOriginal;
};

TEST_F(FactfdcaTest, ANoteFromItsFormBecomesTheLineOfANewDocument)
{
    // An existing document 4 makes the expected new number 5.
    Empresa("INSERT INTO DECA (NumeroDocumento, Id) VALUES (4, 'abc')");
    Abrir();
    // The options carry two things: that a new document is wanted, and the kind of the document
    // added as its line. The last call of this test leaves the first out.
    form->AgregarDocumentoAux(7, QStringLiteral("NuevoDeCA,Albaran"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    // The highest + 1, the company as loader, today, channel "0", no logo, unregistered.
    EXPECT_EQ(
        QStringList({F("NumeroDocumento"), F("NombreCargador"), F("DireccionCargador"), F("CIFCargador"),
                     form->Table1->FieldByName(QStringLiteral("FechaTransporte"))
                         ->AsDateTime()
                         .toString(QStringLiteral("yyyy-MM-dd")),
                     F("CanalNotificacion"), F("Logo"), F("Id")})
            .join(u'|'),
        QStringLiteral("5|Forjas del Norte SL|Polígono 3\r\n48100 - Mungia (Bizkaia)|12345678Z|2026-05-06|0|NO|"));
    // The note's carrier, its empty channel "0".
    EXPECT_EQ(F("NombreTransportista") + u'|' + F("MatriculaVehiculo") + u'|' + F("DireccionNotificacion"),
              u"Transportes Ria|1234-BCD|ria@x.es");
    // The line filled from the note: weight, packages, places, the first description.
    const QVariantMap linea =
        bd::Fila(QStringLiteral("SELECT * FROM LDECA WHERE NumeroDocumento = 5 AND NumeroDocumentoAux = 7"));
    // The weight goes through a double, so its text is "120.5" whatever type the column gives. The
    // places join name, address, postcode, town and province, the origin from the company and the
    // destination from the note.
    EXPECT_EQ(QStringList({QString::number(linea.value(QStringLiteral("Peso")).toDouble()),
                           linea.value(QStringLiteral("NumeroBultos")).toString(),
                           linea.value(QStringLiteral("LugarOrigenEnvio")).toString(),
                           linea.value(QStringLiteral("LugarDestinoEnvio")).toString(),
                           linea.value(QStringLiteral("NaturalezaMercancia")).toString()})
                  .join(u'|'),
              QStringLiteral("120.5|4|Forjas del Norte SL, Polígono 3, 48100 - Mungia (Bizkaia)|Talleres Sur, Calle "
                             "2, 41001 - Sevilla (Sevilla)|Ejes de acero"));
    // The document validates; an unknown note is refused.
    EXPECT_TRUE(form->ValidarDocumentoDeCA());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), QStringList{"El documento es válido"});
    // The refusal both shows its message and throws, so the caller can't go on as if the line had
    // been added.
    EXPECT_THROW(form->AgregarDocumentoAux(99, QStringLiteral("Albaran")), std::exception);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"¡El documento auxiliar N. 99 no existe!"});
}

TEST_F(FactfdcaTest, TheChannelShowsItsNameAndTheLogoIsABox)
{
    // The four rows cover the three known channels and an unknown 7, and a logo of "SI", "NO",
    // empty and null.
    Empresa("INSERT INTO DECA (NumeroDocumento, CanalNotificacion, Logo) VALUES (1, '0', 'SI'), (2, '1', 'NO'), "
            "(3, '2', ''), (4, '7', NULL)");
    Abrir();
    auto *canal = dynamic_cast<TDBComboBox *>(form->ControlCampo(QStringLiteral("CanalNotificacion")));
    auto *logo = dynamic_cast<TDBCheckBox *>(form->ControlCampo(QStringLiteral("Logo")));
    ASSERT_NE(canal, nullptr);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->Caption(), u"Incluir Logo");
    // An unknown channel shows as empty text, and the box is checked for "SI" alone: empty and
    // null count as not checked.
    const struct
    {
        int numero;
        const char *canal;
        bool logo;
    } casos[] = {{1, "Email", true}, {2, "SMS", false}, {3, "WhatsApp", false}, {4, "", false}};
    for (const auto &c : casos) {
        // Moving the table's cursor is enough for both controls to show the new row.
        ASSERT_TRUE(form->Table1->Locate(QStringLiteral("NumeroDocumento"), c.numero));
        EXPECT_EQ(canal->Text(), QString::fromLatin1(c.canal)) << c.numero;
        EXPECT_EQ(logo->Checked(), c.logo) << c.numero;
    }
    // Chosen by name, stored as its number; the box writes "SI", then "NO".
    const auto guardado = [] {
        // Read from the database, so the check is on what was stored and not on what the controls
        // show.
        return bd::Fila(QStringLiteral("SELECT CanalNotificacion, Logo FROM DECA WHERE NumeroDocumento = 4"));
    };
    // The loop left the cursor on document 4, its last case, which is the row that guardado reads;
    // a case added after it would break this step.
    canal->setCurrentIndex(canal->findText(QStringLiteral("WhatsApp")));
    logo->click();
    form->Table1->Post();
    EXPECT_EQ(guardado().value(QStringLiteral("CanalNotificacion")).toString() + u'|' +
                  guardado().value(QStringLiteral("Logo")).toString(),
              u"2|SI");
    // The first post ended the editing, so this click also has to bring the row back into it for
    // the "NO" to be stored.
    logo->click();
    form->Table1->Post();
    EXPECT_EQ(guardado().value(QStringLiteral("Logo")).toString(), u"NO");
}

TEST_F(FactfdcaTest, TheSearchesFillTheCarrierAndTheLinesDocumentAndTheEditorItsPlaces)
{
    Documento();
    // A known origin lets the first editor below show existing text; the destination stays empty
    // for the third.
    Empresa("UPDATE LDECA SET LugarOrigenEnvio = 'Mungia'");
    Abrir();
    BusquedaGrabada busqueda;
    TControl *nombre = form->ControlCampo(QStringLiteral("NombreTransportista"));
    ASSERT_NE(nombre, nullptr);
    // A cancelled search leaves the header as it was.
    QTest::mouseDClick(nombre->Widget(), Qt::LeftButton);
    // Both fields are still empty, so the joined text is the bare separator; the channel didn't
    // get its default "0" either.
    EXPECT_EQ(F("NombreTransportista") + u'|' + F("CanalNotificacion"), u"|");
    busqueda.Clave = {QStringLiteral("3")};
    QTest::mouseDClick(nombre->Widget(), Qt::LeftButton);
    // The cancelled search is recorded as well, which is why there are two entries and the next
    // search is found at index 2.
    EXPECT_EQ(busqueda.Llamadas, (QStringList{"TRANSPRT=", "TRANSPRT="}));
    // The carrier's empty channel becomes "0", as it does when a delivery note brings the carrier.
    EXPECT_EQ(QStringList({F("NombreTransportista"), F("CIFTransportista"), F("MatriculaVehiculo"),
                           F("CanalNotificacion"), F("DireccionNotificacion")})
                  .join(u'|'),
              u"Transportes Ria|12345678Z|1234-BCD|0|ria@x.es");
    form->Table1->Post();
    // A double click on the document's number searches the line's kind.
    busqueda.Clave = {QStringLiteral("7")};
    form->TablaDetalle->Last();
    form->DBGridDetalle->SetSelectedIndex(1);
    form->BuscarDocumentoAux();
    // The line's kind is 'Albaran', so the search goes to the delivery notes' table.
    EXPECT_EQ(busqueda.Llamadas.value(2), u"ALBARAN=");
    EXPECT_EQ(form->TablaDetalle->FieldByName(QStringLiteral("NumeroDocumentoAux"))->AsString(), u"7");
    // Drops the number just found, so the places are edited on the line as it was stored.
    form->TablaDetalle->Cancel();
    // The places' editor: its title and the place; an emptied text changes nothing.
    TModalScript guion;
    // Queues the answer to the next modal editor, so it must be called before the click that opens
    // it. The texts are captured by value because the inner function runs later, after this one
    // has returned.
    const auto editar = [&guion](const char *Titulo, const char *Antes, const char *Despues) {
        guion.Answer([=](TForm &f) {
            auto &editor = static_cast<TfGENETEXT &>(f);
            EXPECT_EQ(f.Caption(), QString::fromUtf8(Titulo));
            EXPECT_EQ(editor.Memo->Text(), QString::fromUtf8(Antes));
            editor.Memo->SetText(QString::fromUtf8(Despues));
            editor.pbAceptar->Click();
        });
    };
    const auto lugar = [this](const char *Campo) {
        return form->TablaDetalle->FieldByName(QString::fromLatin1(Campo))->AsString();
    };
    // The selected column chooses the field and the title: 2 is the origin, 3 the destination.
    form->DBGridDetalle->SetSelectedIndex(2);
    editar("Lugar Origen del Envío", "Mungia", "Bilbao");
    form->DBGrid1EditButtonClick(nullptr);
    // The editor opens with "Bilbao", which shows that the first edit reached the field; accepting
    // an empty text then leaves it there.
    editar("Lugar Origen del Envío", "Bilbao", "");
    form->DBGrid1EditButtonClick(nullptr);
    EXPECT_EQ(lugar("LugarOrigenEnvio"), u"Bilbao");
    form->DBGridDetalle->SetSelectedIndex(3);
    editar("Lugar Destino del Envío", "", "Sevilla");
    form->DBGrid1EditButtonClick(nullptr);
    EXPECT_EQ(lugar("LugarDestinoEnvio"), u"Sevilla");
    // Nothing left in the script means that the editor really opened three times; otherwise the
    // checks inside the answers would not have run.
    EXPECT_EQ(guion.Pending(), 0);
    form->TablaDetalle->Cancel();
    // The import's search answers the chosen row's keys: the first is the document.
    busqueda.Clave = {QStringLiteral("7"), QStringLiteral("x")};
    // With 0 as the number, the note is chosen by a search. The highest document is 1, so the new
    // one is 2.
    form->AgregarDocumentoAux(0, QStringLiteral("NuevoDeCA,Albaran"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LDECA WHERE NumeroDocumento = 2 AND "
                                            "NumeroDocumentoAux = 7"))
                  .toInt(),
              1);
}

// Works on plain maps, with no form or stored document: each case passes a header, a line and the
// logo's path, and compares the whole list of findings, including its order.
TEST_F(FactfdcaTest, TheValidationListsEachFinding)
{
    // A header without findings. The cases change one or two values of it, so what is reported
    // comes from that change.
    const QVariantMap completa = {
        {"NombreCargador", "Forjas"},
        {"DireccionCargador", "Polígono 3"},
        {"CIFCargador", NIF},
        {"Logo", "NO"},
        {"NombreTransportista", "Ria"},
        {"CIFTransportista", NIF},
        {"CanalNotificacion", "0"},
        {"DireccionNotificacion", "ria@x.es"},
        {"FechaTransporte", QDateTime(QDate(2026, 5, 6), QTime(0, 0))},
        {"MatriculaVehiculo", "1234-BCD"},
    };
    // Zero weight is accepted here because the alternative magnitude is given. The number 7 is the
    // one that the findings on a line quote at their end.
    const QVariantMap linea = {{"NumeroDocumentoAux", 7},
                               {"LugarOrigenEnvio", "A"},
                               {"LugarDestinoEnvio", "B"},
                               {"NaturalezaMercancia", "Ejes"},
                               {"Peso", 0.0},
                               {"MagnitudAlternativa", "3 palés"}};
    // The row is taken by value, so the shared one stays as it was and calls can be nested to
    // change two values, as the negative case does.
    const auto con = [](QVariantMap Fila, const char *Campo, const QVariant &Valor) {
        Fila.insert(QString::fromLatin1(Campo), Valor);
        return Fila;
    };
    const struct
    {
        // Printed when a case fails, since the loop runs them all in one test. The empty header
        // gives eight findings, a missing tax number counting as one that isn't valid; the missing
        // logo is a warning and not an error. A negative weight is reported even when a magnitude
        // is given.
        const char *caso;
        QVariantMap cabecera, linea;
        QStringList esperado;
    } casos[] = {
        {"complete, weight 0 with a magnitude", completa, linea, {}},
        {"empty header",
         {},
         linea,
         {"$Error$ - Los datos del Cargador son obligatorios.", "$Error$ - El CIF del Cargador no es válido.",
          "$Error$ - Los datos del Transportista son obligatorios.", "$Error$ - El CIF del Transportista no es válido.",
          "$Error$ - El Canal de Notificación es un dato obligatorio.",
          "$Error$ - La Dirección de Notificación es un dato obligatorio.",
          "$Error$ - La Fecha del Envío es incorrecta.",
          "$Error$ - La Matrícula del Vehículo es un dato obligatorio."}},
        {"one trailer plate",
         con(completa, "MatriculaRemolque", "R-1"),
         linea,
         {"$Error$ - Las matrículas de Remolque y SemiRemolque deben ser informadas ambas o ninguna."}},
        {"logo missing",
         con(completa, "Logo", "SI"),
         linea,
         {"$Warning$ - El Logotipo de la empresa no existe (/no/logo.bmp)."}},
        {"weight 0 without a magnitude",
         completa,
         con(linea, "MagnitudAlternativa", ""),
         {"$Error$ - Debe indicar el Peso o la Magnitud Alternativa (Documento Aux. N.7)."}},
        {"negative packages and weight",
         completa,
         con(con(linea, "NumeroBultos", -1), "Peso", -2.0),
         {"$Error$ - El valor del Número de Bultos no puede ser negativo (Documento Aux. N.7).",
          "$Error$ - El valor del Peso no puede ser negativo (Documento Aux. N.7)."}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidacionDeCA(c.cabecera, {c.linea}, QStringLiteral("/no/logo.bmp")), c.esperado) << c.caso;
}

TEST_F(FactfdcaTest, DeletingKeepsWhatTheServiceStillHolds)
{
    // Each case gives the Id, the service's answer, and what must remain: the calls made, the
    // headers and lines left, and the warnings. A refusal and a failing call both keep 1 header
    // and 2 lines, but only the failing call adds a warning.
    const struct
    {
        const char *caso;
        const char *id;
        const char *respuesta;
        QStringList llamadas;
        int cabeceras, lineas;
        QStringList avisos;
    } casos[] = {
        {"unregistered: no call", "", "", {}, 0, 0, {}},
        {"registered, accepted", "abc", "", {"1:Eliminar"}, 0, 0, {}},
        {"registered, refused", "abc", "Error: no existe", {"1:Eliminar"}, 1, 2, {}},
        {"registered, the call fails", "abc", "raise", {"1:Eliminar"}, 1, 2, {"No se ha podido eliminar el registro."}},
    };
    for (const auto &c : casos) {
        // Documento inserts number 1 again for each case, so what the previous one kept has to go
        // first.
        Empresa("DELETE FROM LDECA");
        Empresa("DELETE FROM DECA");
        Documento(QString::fromLatin1(c.id));
        llamadas.clear();
        mensajes.Mostrados.clear();
        // The service hook reads this during the deletion, so it is set before the call.
        respuestaServicio = QString::fromLatin1(c.respuesta);
        EliminarDeCA(1, QString::fromLatin1(c.id), [] { return true; });
        // An empty Id must give an empty list: a document never registered is deleted without
        // asking the service.
        EXPECT_EQ(llamadas, c.llamadas) << c.caso;
        EXPECT_EQ(Filas("DECA"), c.cabeceras) << c.caso;
        EXPECT_EQ(Filas("LDECA"), c.lineas) << c.caso;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.avisos) << c.caso;
    }
}

TEST_F(FactfdcaTest, AFailureAtTheSecondLineLeavesTheDocumentWhole)
{
    Documento();
    sqlite3 *archivo = nullptr;
    // A second connection, straight to the company's database file, because the failure has to
    // come from the database itself in the middle of the deletion.
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(archivo,
                           "CREATE TRIGGER FalloLDECA BEFORE DELETE ON LDECA WHEN old.NumeroDocumentoAux = 8 BEGIN "
                           "SELECT RAISE(ABORT, 'fallo'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The trigger is stored in the file, so it still acts on the program's own connection after
    // this one closes.
    sqlite3_close(archivo);
    // With an empty Id the service isn't asked, so the false comes from the database's failure.
    EXPECT_FALSE(EliminarDeCA(1, {}, {}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"No se ha podido eliminar el registro."});
    EXPECT_EQ(Filas("DECA"), 1);
    // Both lines are there, including the one of note 7, which the trigger doesn't protect.
    EXPECT_EQ(Filas("LDECA"), 2);
}

TEST_F(FactfdcaTest, TheFormAsksFirstKeepsRegisteredDocumentsAndWantsSavedData)
{
    // Document 1 is registered and 2, added next, is not: the two sides of the rule checked below.
    Documento(QStringLiteral("abc"));
    Empresa("INSERT INTO DECA (NumeroDocumento) VALUES (2)");
    Abrir();
    form->Table1->First();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->EliminarDeCAClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{"¿Está seguro de querer eliminar el registro y todas sus líneas?"});
    // Answering "NO" to the question leaves both headers.
    EXPECT_EQ(Filas("DECA"), 2);
    // The multiple deletion's deletions: a registered document is kept, another goes with its lines.
    EXPECT_ANY_THROW(form->Table1->Delete());
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("NumeroDocumento"), 2));
    // Gives document 2 a line of its own, making three in all, so the count of 2 further down
    // shows that this line went with its header.
    Empresa("INSERT INTO LDECA (NumeroDocumento, TipoDocumentoAux, NumeroDocumentoAux) VALUES (2, 'Albaran', 7)");
    // Throws here as well, although document 2 does go: the exception alone doesn't tell a kept
    // document from a deleted one, so the stored rows are counted.
    EXPECT_ANY_THROW(form->Table1->Delete());
    EXPECT_EQ(bd::Filas(QStringLiteral("SELECT NumeroDocumento FROM DECA")).size(), 1);
    EXPECT_EQ(Filas("LDECA"), 2);
    // The form's table is read again to match the rows left in the database before its cursor is
    // used.
    TModuloDatos::RefrescarTabla(form->Table1);
    form->Table1->First();
    // Unsaved changes are not validated nor sent.
    form->Table1->Edit();
    form->pbValidarClick(nullptr);
    form->pbEnviar_SDHClick(nullptr);
    form->pbImprimirClick(nullptr);
    // Validating and sending give the same message, hence the repeated text; printing has its own.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              (QStringList{"Debe guardar los datos antes de validarlos", "Debe guardar los datos antes de validarlos",
                           "Debe guardar los datos antes de imprimir el documento"}));
    // The list was never cleared in this test, so it also shows that keeping the registered
    // document took no call to the service.
    EXPECT_TRUE(llamadas.isEmpty());
    form->Table1->Cancel();
}

TEST_F(FactfdcaTest, ThePDFComesOnlyFromTheServicesHost)
{
    Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES ('DECA', '1', 'pdfURL', '')");
    // The update has no condition, so it changes every row of the table; the test counts on the
    // one it inserted.
    const auto enlace = [this](const char *Url) {
        ModuloFixture::Empresa(QStringLiteral("UPDATE DOCUTRON SET Ubicacion = ?"), {QString::fromLatin1(Url)});
    };
    Empresa("DELETE FROM PARAFACT");
    // The URL set here is the reference: a document's link is followed only if it uses the same
    // secure scheme and host.
    ModuloFixture::Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, CfgTransporte) VALUES (1, ?)"),
                           {QStringLiteral("[DeCA]\r\nURL=https://sdh.example.es/deca/")});
    // The next line uses the pointer, so a null one must end the test here.
    ASSERT_NE(MDFacturacion, nullptr);
    // The parameters are read again so that the URL just stored is the one in use.
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    QByteArray pdf;
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF. Before that, the bytes would be unfinished.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&buffer);
        QPainter pintor(&escritor);
        pintor.drawText(100, 100, QStringLiteral("DeCA"));
    }
    // Takes the print jobs instead of a real printer. It is a local object, so the global pointer
    // to it is cleared at the end of the test.
    TRecordingPrintSystem impresoras;
    impresoras.PrinterList << TPrinterInfo{QStringLiteral("Oficina"), true};
    SetPrintSystem(&impresoras);
    const auto dialogoOriginal = DialogoImpresoraPDF();
    // Answers the printer dialog with the name registered above; returning true accepts it.
    DialogoImpresoraPDF() = [](QString &Impresora) {
        Impresora = QStringLiteral("Oficina");
        return true;
    };
    QStringList pedidas;
    // The transport captures it by reference, so each case changes the next answer by assigning
    // it.
    int estado = 200;
    // Takes the place of the network: it notes the address asked for and returns the real PDF with
    // 200, or a short text with any other status.
    const auto transporte = [&](const TPeticionHTTP &Peticion) {
        pedidas << Peticion.Url;
        TRespuestaHTTP r;
        r.Estado = estado;
        r.Cuerpo = estado == 200 ? pdf : QByteArray("no");
        return r;
    };
    const QString temporal = ParametrosAplicacion.DirectorioTemporal;
    // The files already there are listed first and compared after each case, so the check is that
    // printing leaves none behind, whatever the directory held before.
    const QStringList antes = QDir(temporal).entryList({QStringLiteral("*_DeCA1.pdf")});
    // The first two links fail on the scheme and on the host. The third is accepted but answers
    // 404. The last one prints although its scheme and host are in capitals, since case doesn't
    // count in either.
    const struct
    {
        const char *url;
        int estado;
        const char *aviso; // none: printed
    } casos[] = {
        {"http://sdh.example.es/deca/1.pdf", 200, "No se ha encontrado el enlace al PDF del documento DeCA."},
        {"https://otro.example.com/1.pdf", 200, "No se ha encontrado el enlace al PDF del documento DeCA."},
        {"https://sdh.example.es/deca/1.pdf", 404,
         "No se ha podido descargar el PDF del documento DeCA (404 Not Found)."},
        {"HTTPS://SDH.example.es/deca/1.pdf", 200, nullptr},
    };
    for (const auto &c : casos) {
        enlace(c.url);
        estado = c.estado;
        mensajes.Mostrados.clear();
        // Emptied for each case, so the count of jobs below is that case's own.
        impresoras.Jobs.clear();
        ImprimirPDFDeCA(1, QStringLiteral("abc"), transporte);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList())
            << c.url;
        EXPECT_EQ(impresoras.Jobs.size(), c.aviso ? 0 : 1) << c.url;
        EXPECT_EQ(QDir(temporal).entryList({QStringLiteral("*_DeCA1.pdf")}), antes) << c.url;
    }
    // Four cases but two requests: the links with the wrong scheme or host are refused before
    // anything is fetched.
    EXPECT_EQ(pedidas.size(), 2);
    // Not registered: nothing fetched.
    ImprimirPDFDeCA(1, QString(), transporte);
    EXPECT_EQ(pedidas.size(), 2);
    // Must come before the recording object goes out of scope; otherwise the global pointer would
    // refer to a destroyed object.
    SetPrintSystem(nullptr);
    DialogoImpresoraPDF() = dialogoOriginal;
}

TEST_F(FactfdcaTest, Captura)
{
    // The images are written only when the variable names a directory; nothing in them is
    // compared.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Abrir();
    form->AgregarDocumentoAux(7, QStringLiteral("NuevoDeCA,Albaran"));
    form->show();
    // Grabs the whole top-level window and not just the form inside it.
    form->window()->grab().save(QDir(carpeta).filePath(QStringLiteral("deca.png")));
    QTextBrowser informe;
    informe.resize(640, 480);
    // A nearly empty header gives the report many lines of both kinds: the missing data and the
    // single trailer plate as errors, the absent logo file as a warning.
    informe.setHtml(
        TextoDetalleListaErrores(ValidacionDeCA({{QStringLiteral("Logo"), QStringLiteral("SI")},
                                                 {QStringLiteral("MatriculaRemolque"), QStringLiteral("R-1")}},
                                                {}, QStringLiteral("/no/logo.bmp"))
                                     .join(QStringLiteral("\r\n")),
                                 QStringLiteral("Informe de validación previa del documento DeCA")));
    informe.show();
    informe.grab().save(QDir(carpeta).filePath(QStringLiteral("deca-validacion.png")));
}

} // namespace
