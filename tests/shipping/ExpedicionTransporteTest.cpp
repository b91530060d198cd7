// The carrier shipment form's rules and the form itself on a delivery note,
// the carriers' dispatch replaced by a double that answers as a carrier
// would: the settings a template makes, the buttons each state allows, the
// refused sends, a carrier's failure kept on the note with its message
// shown, the state of a note without carrier settings, the cancellation,
// and the reprint of every stored label once.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>
#include <shipping/ExpedicionTransporte.h>
#include <shipping/Factexpt.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks how the [Plantilla] section of a carrier's configuration becomes the settings of a new
// shipment, one "name=value" line for each setting.
TEST(PlantillaExpedicion, TheFirstChoiceOfEachSettingAndPairsSplit)
{
    // The value ends at the first comma, and a description in parentheses right after it is
    // dropped; after a space, "72 (Express)" stays whole. Names joined by + take the values joined
    // by + in order, so 72+1 gives two lines. Lines with no name or no equals sign yield nothing.
    const struct
    {
        const char *plantilla, *ajustes;
    } casos[] = {
        {"TipoServicio=72(Express),10(Economy)", "TipoServicio=72\r\n"},
        {"TipoServicio+TipoEnvio=72+1", "TipoServicio=72\r\nTipoEnvio=1\r\n"},
        {"TipoServicio+TipoEnvio=72+1(Urgente),10+2", "TipoServicio=72\r\nTipoEnvio=1\r\n"},
        {"TipoServicio=72 (Express)", "TipoServicio=72 (Express)\r\n"},
        {"SinNombre\r\n=x\r\nTipoEtiqueta=PDF", "TipoEtiqueta=PDF\r\n"},
    };
    for (const auto &c : casos) {
        // The template is put behind a [Configuracion] section to show that ProveedorServicio does
        // not slip into the settings.
        const QString cfg = QStringLiteral("[Configuracion]\r\nProveedorServicio=UPS\r\n[Plantilla]\r\n") +
                            QString::fromUtf8(c.plantilla) + QStringLiteral("\r\n");
        EXPECT_EQ(ConfiguracionDePlantilla(cfg), QString::fromUtf8(c.ajustes)) << c.plantilla;
    }
    // With no [Plantilla] section the result is empty, and the keys of the other section are not
    // used in its place.
    EXPECT_TRUE(ConfiguracionDePlantilla(QStringLiteral("[Configuracion]\r\nProveedorServicio=UPS\r\n")).isEmpty());
}

TEST(EstadoExpedicion, TheButtonsFollowTheShipmentsState)
{
    // Correcta and Indefinida both lock the settings and allow cancelling and printing. In the
    // other states sending stays open, and cancelling depends on there being a shipment id.
    const struct
    {
        const char *situacion, *idEnvio;
        bool enviar, eliminar, imprimir, editable;
    } casos[] = {
        {"", "", true, false, false, true},
        {"Incorrecta", "", true, false, false, true},
        {"Incorrecta", "ID-1", true, true, false, true}, // a failure after the carrier took it
        {"Correcta", "ID-1", false, true, true, false},
        {"Indefinida", "", false, true, true, false},
    };
    for (const auto &c : casos) {
        const TEstadoExpedicion e = EstadoExpedicion(QString::fromUtf8(c.situacion), QString::fromUtf8(c.idEnvio));
        // Comparing the four flags as one list shows them together when a case fails. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((QList<bool>{e.Enviar, e.Eliminar, e.Imprimir, e.Editable}),
                  (QList<bool>{c.enviar, c.eliminar, c.imprimir, c.editable}))
            << c.situacion << " " << c.idEnvio;
    }
}

// Checks the reason given for refusing a send, where an empty text means that the send may go
// ahead.
TEST(MotivoRechazoEnvio, NoCarrierAMissingOrZeroDateOrTimeAServiceTypeOrAShipmentAlreadyMade)
{
    const QDateTime hoy(QDate(2026, 7, 1), QTime(0, 0));
    // A time alone is held as a date and time on 30 December 1899, day zero of that convention.
    // Midnight on that day is therefore the zero value for a date as well as for a time.
    const QDateTime diezYMedia(QDate(1899, 12, 30), QTime(10, 30));
    const QString fechaHora = QStringLiteral("Es necesario rellenar la Fecha/Hora de transporte.");
    // The carrier is checked before the date, as the case lacking both shows. The missing service
    // type matters with "SI" and is let through with "NO". An existing shipment is the reason
    // given even where the service type is empty too.
    const struct
    {
        QVariant fecha, hora;
        const char *cfg, *tipo, *validar, *idEnvio;
        QString motivo;
        bool transportista = true;
    } casos[] = {
        {hoy, diezYMedia, "TipoServicio=72", "72", "SI", "", {}},
        {hoy, diezYMedia, "", "", "SI", "", QStringLiteral("Los datos del Transportista son obligatorios."), false},
        {QVariant(), QVariant(), "", "", "SI", "", QStringLiteral("Los datos del Transportista son obligatorios."),
         false},
        {hoy, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "", "", "SI", "", fechaHora},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), diezYMedia, "", "", "SI", "", fechaHora},
        {QVariant(), diezYMedia, "", "", "SI", "", fechaHora}, // cleared
        {hoy, QVariant(), "", "", "SI", "", fechaHora},
        {hoy, diezYMedia, "TipoEnvio=1", "", "SI", "", QStringLiteral("Es necesario rellenar el Tipo de Servicio.")},
        {hoy, diezYMedia, "TipoEnvio=1", "", "NO", "", {}},
        {hoy, diezYMedia, "", "", "SI", "ID-1",
         QStringLiteral("Ya hay una expedición para este registro. Elimínela para crear una nueva.")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(MotivoRechazoEnvio(c.transportista, c.fecha, c.hora, QString::fromUtf8(c.cfg),
                                     QString::fromUtf8(c.tipo), QString::fromUtf8(c.validar),
                                     QString::fromUtf8(c.idEnvio)),
                  c.motivo)
            << c.cfg << " " << c.idEnvio;
}

// Fixture that opens the form on note 1 with the four carrier operations replaced. The
// replacements log their calls in llamadas and answer with respuesta, so a test sets the answer
// first, clicks, and then reads the log and the note.
class FactexptTest : public NegocioFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp leaves only that function. This wrapper makes it
        // stop here too.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("CLIENTE"), QStringLiteral("BLOBTAB")}));
        // The carriers' table starts empty. A test adds carrier 1, the one the note names, through
        // Transportista, or leaves it out to have a note whose carrier is not found.
        ModuloFixture::Empresa(QStringLiteral("CREATE TABLE TRANSPRT (Codigo INTEGER PRIMARY KEY, Nombre TEXT, "
                                              "CfgServicioWeb TEXT)"));
        // The customer's usual choice holds two values: 72 is shown as the service type and 1 as
        // the shipment type.
        ModuloFixture::Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Instrucciones) VALUES (1, 'Uno', "
                                              "'TipoServicioTransporte=72,1')"));
        ModuloFixture::Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, CodigoTransporte, "
                                              "Nombre) VALUES (1, 1, 1, 'Uno')"));
        // The operations are shared by the whole program, so the originals are copied before being
        // replaced.
        guardados = ServiciosExpedicion();
        // An empty answer stands for acceptance, and the double itself then writes the id and
        // 'Correcta' on the note. With any other answer it leaves the note alone, so an
        // 'Incorrecta' found later was written by the form.
        ServiciosExpedicion().GenerarExpedicion = [this](int Albaran, int, QString &Resultado, const QString &Cfg,
                                                         const Decimal &) {
            llamadas << QStringLiteral("Generar:") + Cfg.trimmed();
            Resultado = respuesta;
            if (respuesta.isEmpty())
                ModuloFixture::Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'ID-1', SituacionEnvio = "
                                                      "'Correcta' WHERE NumeroAlbaran = ?"),
                                       {Albaran});
        };
        // Unlike the generating double, this one does not touch the note; it just logs the id it
        // was given and answers.
        ServiciosExpedicion().EliminarExpedicion = [this](int, int, QString &Resultado, const QString &IdEnvio) {
            llamadas << QStringLiteral("Eliminar:") + IdEnvio;
            Resultado = respuesta;
        };
        ServiciosExpedicion().ObtenerImpresoraEtiquetas = [](const QString &, int, QString &Impresora) {
            Impresora = QStringLiteral("Zebra");
        };
        ServiciosExpedicion().ImprimirEtiqueta = [this](const QString &Archivo, const QString &Tipo,
                                                        const QString &Impresora) {
            // The file is read during the call and its contents logged, which lets a test check
            // what was stored and not merely that a path was passed. A file that cannot be read
            // logs as empty and fails the comparison.
            QFile archivo(Archivo);
            archivo.open(QIODevice::ReadOnly);
            llamadas << Tipo + u':' + QString::fromUtf8(archivo.readAll()) + u'@' + Impresora;
        };
    }
    void TearDown() override
    {
        // The replacements hold this fixture's address, so they must go before it is destroyed; a
        // later call would otherwise use a dead object.
        ServiciosExpedicion() = guardados;
        NegocioFixture::TearDown();
    }
    void Transportista(const char *Cfg)
    {
        ModuloFixture::Empresa(QStringLiteral("INSERT INTO TRANSPRT (Codigo, Nombre, CfgServicioWeb) VALUES (1, "
                                              "'Mensajero', ?)"),
                               {QString::fromUtf8(Cfg)});
    }
    // The note's number must be set before the data is loaded. Messages from opening are
    // discarded, so a test sees just those its own clicks cause. Rows the form has to find are
    // written before this call.
    void Abrir()
    {
        form = TForm::Create<TfFACTEXPT>(&TApplicationRegistry::Instance());
        form->NumeroAlbaran = 1;
        form->InizializaDatos();
        mensajes.Mostrados.clear();
    }
    // The text is joined into the query as it stands, so a whole SQL expression works as well as a
    // column name. NULL reads as an empty string.
    QString Albaran(const char *Campo)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + QString::fromLatin1(Campo) +
                              QStringLiteral(" FROM ALBARAN WHERE NumeroAlbaran = 1"))
            .toString();
    }

    TServiciosExpedicion guardados;
    QStringList llamadas;
    // What the carrier double answers next: empty accepts, and anything else is passed back as its
    // message.
    QString respuesta;
    TfFACTEXPT *form = nullptr;
};

TEST_F(FactexptTest, ANewShipmentStartsFromTheTemplateAndTheCustomersUsualService)
{
    Transportista("[Configuracion]\r\nProveedorServicio=UPS\r\nHoraTransporte=17:30:00\r\n[Plantilla]\r\n"
                  "TipoServicio=11(Standard),65(Saver)\r\nTipoEtiqueta=ZPL,PDF\r\n");
    Abrir();
    EXPECT_EQ(form->EditNombreTransporte->Text(), u"Mensajero");
    // Opening the form is enough to save the template's first choices on the note; nothing has
    // been typed or sent yet.
    EXPECT_EQ(Albaran("CfgEtiquetaServicioWeb"), u"TipoServicio=11\r\nTipoEtiqueta=ZPL\r\n");
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("HoraTransporte"))->AsDateTime().time(), QTime(17, 30));
    // The customer's usual service is shown, but reaches the settings only when its edit is left.
    EXPECT_EQ(form->EditTipoServicio->Text(), u"72");
    EXPECT_EQ(form->EditTipoEnvio->Text(), u"1");
    EXPECT_EQ(form->EditTipoEtiqueta->Text(), u"ZPL");
    // The handler tells which setting to save from the edit it is given, so each edit is passed as
    // its own sender.
    form->EditTipoExit(form->EditTipoServicio);
    form->EditTipoExit(form->EditTipoEnvio);
    // An existing setting is replaced where it stands, 11 by 72, while TipoEnvio, which the
    // template lacked, is added at the end.
    EXPECT_EQ(Albaran("CfgEtiquetaServicioWeb"), u"TipoServicio=72\r\nTipoEtiqueta=ZPL\r\nTipoEnvio=1\r\n");
    EXPECT_TRUE(form->pbEnviar->Enabled());
    EXPECT_FALSE(form->pbEliminar->Enabled());
    EXPECT_FALSE(form->pbImprimir->Enabled());
}

TEST_F(FactexptTest, ACarriersFailureIsKeptOnTheNoteAndShown)
{
    Transportista("[Configuracion]\r\nProveedorServicio=UPS\r\n[Plantilla]\r\nTipoServicio=11\r\n");
    Abrir();
    // Set before the click, because the double copies it while the send is running.
    respuesta = QStringLiteral("Error: el servicio no responde");
    form->pbEnviarClick(nullptr);
    // The usual service shown was never left: the settings go as the template made them.
    EXPECT_EQ(llamadas, QStringList{"Generar:TipoServicio=11"});
    EXPECT_EQ(Albaran("SituacionEnvio"), u"Incorrecta");
    // The first ten characters are the date; the time of the request varies from run to run and is
    // left out.
    EXPECT_EQ(Albaran("FechaSolicitudEnvio").left(10), Clock::Today().toString(Qt::ISODate));
    EXPECT_TRUE(form->pMensajes->TabVisible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->pMensajes);
    EXPECT_EQ(form->EditMensajes->Text(), respuesta);
    EXPECT_TRUE(form->pbEnviar->Enabled()); // the settings can be corrected and sent again

    // Accepted: a second send is refused while the shipment exists.
    respuesta.clear();
    // The same form sends again after the failure, now with an empty answer, so the double marks
    // the note as accepted.
    form->pbEnviarClick(nullptr);
    EXPECT_EQ(Albaran("SituacionEnvio"), u"Correcta");
    EXPECT_FALSE(form->pbEnviar->Enabled());
    EXPECT_TRUE(form->pbImprimir->Enabled());
    // Calling the handler directly gets past the disabled button, which shows that the handler
    // makes its own check.
    form->pbEnviarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{"Ya hay una expedición para este registro. Elimínela para crear una nueva."});
    // The failed send and the accepted one; the refused third never reached the carrier.
    EXPECT_EQ(llamadas.size(), 2);
}

TEST_F(FactexptTest, WithoutCarrierSettingsTheNoteIsMarkedAndCancelledLocally)
{
    // The carrier exists but has no web service settings, which is a different case from a note
    // without a carrier: the send is accepted and handled on the note alone.
    Transportista("");
    Abrir();
    EXPECT_TRUE(form->EditTipoServicio->isReadOnly());
    form->pbEnviarClick(nullptr);
    EXPECT_TRUE(llamadas.isEmpty());
    EXPECT_EQ(Albaran("SituacionEnvio"), u"Indefinida");
    EXPECT_TRUE(form->pbEliminar->Enabled());
    // The answer to the confirmation question has to be waiting before the click, as the handler
    // asks while it runs.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbEliminarClick(nullptr);
    EXPECT_TRUE(llamadas.isEmpty());
    // Cancelling empties the state, so the note is back where it started and can be sent again.
    EXPECT_TRUE(Albaran("SituacionEnvio").isEmpty());
    EXPECT_TRUE(form->pbEnviar->Enabled());
}

// A note with no carrier, or one the carriers' master lacks, cannot be sent:
// the form says so and the note keeps its shipment columns as they were.
TEST_F(FactexptTest, ANoteWithoutACarrierSaysSoAndStaysAsItWas)
{
    // 0 stands for no carrier and 7 for a code that TRANSPRT, empty in this test, does not hold.
    for (const int codigo : {0, 7}) {
        ModuloFixture::Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoTransporte = ?"), {codigo});
        Abrir();
        // The three shipment columns are read as one text. ISNULL is needed because joining NULL
        // to text gives NULL, which would hide a change in the other two.
        const char *envio = "ISNULL(SituacionEnvio, '') + '|' + ISNULL(IdEnvio, '') + '|' + "
                            "ISNULL(CONVERT(VARCHAR(19), FechaSolicitudEnvio, 120), '')";
        // Read after opening and just before the click, so the comparison covers what the send
        // does and nothing earlier.
        const QString antes = Albaran(envio);
        form->pbEnviarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Los datos del Transportista son obligatorios.")})
            << codigo;
        EXPECT_TRUE(llamadas.isEmpty()) << codigo;
        EXPECT_EQ(Albaran(envio), antes) << codigo;
        EXPECT_TRUE(Albaran("SituacionEnvio").isEmpty()) << codigo;
        // Each pass opens a new form into the same pointer, so the old one is released first.
        form->Free();
    }
}

TEST_F(FactexptTest, CancellingAndReprintingGoThroughTheCarrier)
{
    Transportista("[Configuracion]\r\nProveedorServicio=UPS\r\n[Plantilla]\r\nTipoServicio=11\r\n");
    // The note is marked as shipped before the form opens, because the form takes its state from
    // what it loads.
    ModuloFixture::Empresa(QStringLiteral("UPDATE ALBARAN SET IdEnvio = 'ID-9', SituacionEnvio = 'Correcta' WHERE "
                                          "NumeroAlbaran = 1"));
    QTemporaryDir carpeta;
    // Three types with different contents, so the log shows that each label keeps its own type and
    // data.
    const struct
    {
        const char *id, *tipo, *contenido;
    } etiquetas[] = {
        {"EtiquetaUPS1", "PDF", "%PDF-uno"}, {"EtiquetaUPS2", "TXT", "^XA^XZ"}, {"EtiquetaUPS3", "PNG", "png"}};
    for (const auto &e : etiquetas) {
        const QString ruta = carpeta.filePath(QString::fromLatin1(e.id));
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(e.contenido);
        // Closing writes the buffered bytes to disk; storing the file before that could save it
        // incomplete.
        archivo.close();
        ASSERT_TRUE(Modulo().SetArchivoEnBLOBTAB(QStringLiteral("ALBARAN"), QStringLiteral("1"),
                                                 QString::fromLatin1(e.id), QString::fromLatin1(e.tipo), ruta,
                                                 QStringLiteral("Etiqueta-") + QString::fromLatin1(e.id)));
    }
    Abrir();
    form->pbImprimirClick(nullptr);
    // The contents come back from the store, in the order of the label ids and each one once.
    EXPECT_EQ(llamadas, (QStringList{"PDF:%PDF-uno@Zebra", "TXT:^XA^XZ@Zebra", "PNG:png@Zebra"}));

    llamadas.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The "Advertencia: " prefix is removed and the rest shown as a warning. The "Error: ..."
    // answer of the failed send, by contrast, appears whole in the messages edit.
    respuesta = QStringLiteral("Advertencia: anúlelo también en la web del transportista");
    form->pbEliminarClick(nullptr);
    EXPECT_EQ(llamadas, QStringList{"Eliminar:ID-9"});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"anúlelo también en la web del transportista"});
}

// Saves a picture of the messages tab instead of checking anything, and is skipped unless
// QVN_CAPTURAS names a folder. It sends with a failing answer because that is what brings the tab
// up.
TEST_F(FactexptTest, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Transportista("[Configuracion]\r\nProveedorServicio=UPS\r\n[Plantilla]\r\nTipoServicio=11(Standard),65(Saver)\r\n");
    Abrir();
    respuesta = QStringLiteral("Error: el servicio no responde (código 503)");
    form->pbEnviarClick(nullptr);
    form->show();
    form->window()->grab().save(QDir(carpeta).filePath(QStringLiteral("expedicion-mensajes.png")));
}

} // namespace
