// Global parameters: a new row's defaults, the PDF resolution check, the
// standard mask set again after saving, and the secrets of the mail and
// assistant records: never in the database files' bytes, masked in the
// editor (left untouched, the value stays) and read clear by the mail
// configuration and the assistant's warm-up.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/configuracion/Genepara.h>
#include <genew/configuracion/ParametrosGenerales.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/menu/ArranqueMenu.h>
#include <genew/modulo/PeticionesDialogos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Secretos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Shared setup for the form tests: company 7 with its own parameter table, a form opened on
// demand, and helpers that write to the form's record, read what was saved, or stand in for the
// INI editor. A test usually calls Abrir, changes fields, queues the answers in
// mensajes.Respuestas, saves, then compares Guardado with the fields.
class Parametros : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ArchivoINIPropio();
        ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs;
        // that is why TearDown copes with a form and main window that were never created.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA")}));
        // The code inserted must be the one the session gets on the next line, 7 in both.
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (7, 'Talleres Uribe')"));
        SesionAplicacion.CodigoEmpresa = 7;
        Modulo();
    }
    void TearDown() override
    {
        // The hook's lambda captures this fixture, so it must not outlive it: a later test would
        // call into a destroyed object.
        TModuloDatos::Ganchos().EditorRegistroINI = nullptr;
        // The form goes before the main window, since it may be an MDI child inside it.
        form.reset();
        if (principal) {
            // The application lets go of the pointer before the window is freed, so it never holds
            // a dangling main form.
            Application().SetMainForm(nullptr);
            principal->Free();
        }
        ModuloFixture::TearDown();
    }
    // The main window the form opens in, shown.
    void VentanaPrincipal()
    {
        principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
        principal->SetFormStyle(TFormStyle::fsMDIForm);
        Application().SetMainForm(principal);
        principal->Show();
    }
    // Opens a fresh form, replacing the previous one; the new one is built before the old is
    // destroyed. Messages shown while opening are dropped, so tests see just those of their own
    // actions. The reference is good until the next Abrir or form.reset().
    TfGENEPARA &Abrir()
    {
        form.reset(TForm::Create<TfGENEPARA>(nullptr));
        mensajes.Mostrados.clear();
        return *form;
    }
    // Needs Abrir first: it goes through the form's own dataset, so it gives the value being
    // edited, not the saved one.
    TField *Campo(const QString &nombre) { return form->DataSource1->DataSet()->FieldByName(nombre); }
    // Writes straight to the dataset field, past the boxes and their editors; Edit comes first
    // because a field takes a value only while its record is in edit.
    void Escribir(const QString &nombre, const QVariant &valor)
    {
        form->DataSource1->DataSet()->Edit();
        Campo(nombre)->SetValue(valor);
    }
    // Reads the column with its own SELECT, so a pending edit in the form doesn't show. There is
    // no WHERE because the table holds one row. The name is pasted into the SQL, so pass literal
    // column names.
    QVariant Guardado(const QString &columna)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM PARAGENE"));
    }
    // The editor of INI records sets these values and accepts.
    void EditorPone(const QList<QPair<QString, QString>> &valores)
    {
        // Replaces the handler set before, so each call fixes the values for the edits that
        // follow. Names that match no row are ignored, and an empty list accepts everything as it
        // came.
        TModuloDatos::Ganchos().EditorRegistroINI = [this, valores](TPeticionRegistroINI &p) {
            for (TPeticionRegistroINI::TFila &fila : p.Filas) {
                // Recorded before the replacement below, so vistos holds what the editor was given
                // and not what it gave back.
                vistos.append(fila.Nombre + u'=' + fila.Valor);
                for (const auto &[nombre, valor] : valores)
                    if (fila.Nombre == nombre)
                        fila.Valor = valor;
            }
            // True stands for the user accepting the editor.
            return true;
        };
    }
    // Every byte of the data folder's files (databases, journals, WAL).
    QByteArray BytesBasesDatos() const
    {
        // Files that can't be opened are passed over silently, so a caller checking that something
        // is absent must first check that the result isn't empty.
        QByteArray todo;
        QDirIterator it(Carpeta(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // INI and KEY files are left out, as the search is for secrets in database files. The
            // comparison is case-sensitive, so a file ending in ".ini" would be read.
            if (f.fileName().endsWith(QLatin1String(".INI")) || f.fileName().endsWith(QLatin1String(".KEY")))
                continue;
            if (f.open(QIODevice::ReadOnly))
                todo += f.readAll();
        }
        return todo;
    }

    std::unique_ptr<TfGENEPARA> form;
    // Stays null unless VentanaPrincipal is called; a raw pointer that TearDown releases with
    // Free.
    TForm *principal = nullptr;
    // Rows as "name=value", added up over all editor calls of a test; clear it before checking a
    // single one.
    QStringList vistos;
};

// The window opens inside the main window, not beside it.
TEST_F(Parametros, SeAbreDentroDeLaVentanaPrincipal)
{
    // The main window must exist before the form is shown, or there would be no MDI area to hold
    // it.
    VentanaPrincipal();
    Abrir().Show();
    EXPECT_NE(form->MdiSubWindow(), nullptr);
    form.reset();
}

// Opening the form on an empty table is what inserts the row; nothing is saved by hand here.
// Values are read back from the database, so the row is already stored at that point.
TEST_F(Parametros, TablaVaciaRecibeLosValoresPorDefecto)
{
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARAGENE")).toInt(), 0);
    // Set before opening because the new row takes its standard mask from the session: the same
    // "#,###.###" is expected below in PlantillaNumericaStd.
    SesionAplicacion.PlantillaNumerica = QStringLiteral("#,###.###");
    Abrir();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARAGENE")).toInt(), 1);
    const std::pair<const char *, const char *> esperados[] = {
        {"IdRegistro", "1"},
        {"TipoCombinacionTramas", "Standard"},
        {"CaracterSeparadorASCII", "@"},
        {"SolicitarDialogoImpresora", "SI"},
        {"FmtVisualizacionPrevia", "Normal"},
        {"DtosCascadaCompra", "SI"},
        {"IntrastatActivado", "NO"},
        {"UdAltVentaEnPedido", "NO"},
        {"NumeroDtosLineaCompra", "1"},
        {"TipoPortesVenta", "Debidos"},
        {"PortesPagadosDesdeVenta", "0.00000000"},
        {"ControlImpresionGeneral", "Ninguno"},
        {"TipoLetraListados", "Por Defecto"},
        {"FCompresionTLetraListados", "1.00000000"},
        {"PlantillaNumericaStd", "#,###.###"},
        {"ModoMargenBeneficio", "Simple"},
    };
    // Compared as text, so decimals count: "1.00000000" matches but "1" would not. The column name
    // is printed on failure, since all checks share this line.
    for (const auto &[columna, valor] : esperados)
        EXPECT_EQ(Guardado(QString::fromLatin1(columna)).toString(), QString::fromUtf8(valor)) << columna;
    // Left empty: the structure's integer columns default to 0.
    EXPECT_EQ(Guardado(QStringLiteral("MargenIzquierdoImpresora")).toInt(), 0);
    // Counts the pieces between CRLF pairs; a trailing line break would count as one more, empty,
    // piece.
    EXPECT_EQ(Guardado(QStringLiteral("Idiomas")).toString().split(QStringLiteral("\r\n")).size(), 9);
    const QString plantillas = Guardado(QStringLiteral("PlantillaNumericaExt")).toString();
    // The column packs several masks as "key=value" lines; each value is the mask, one blank, then
    // the names it applies to, joined by commas.
    EXPECT_EQ(ValorParametro(QStringLiteral("PlantillaNumerica2"), plantillas),
              QStringLiteral("#,###.## Precio,Tarifa"));
    EXPECT_EQ(ValorParametro(QStringLiteral("PlantillaNumerica5"), plantillas),
              QStringLiteral("#,###.## Coeficiente,Factor,Redondeo,Cambio"));
    EXPECT_TRUE(Guardado(QStringLiteral("TextoEMailEnvioDocs"))
                    .toString()
                    .startsWith(QStringLiteral("Adjunto le remitimos Nuestro Documento de $TipoDocumento$ "
                                               "N.$NumeroDocumento$\r\n\r\n$FirmaEmpresa$")));
}

// Tries both sides of the rule on one form: 50 is below 72 and refused with a message, while 0 is
// also below 72 but is let through.
TEST_F(Parametros, ResolucionPDFMenorQue72NoGrabaYCeroSi)
{
    Abrir();
    Escribir(QStringLiteral("ResolucionImpresosPDF"), 50);
    form->pbGrabarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La Resolución de Impresos en PDF no puede ser menor que 72!")});
    // Checks only that 50 didn't reach the table, whatever value the column had before.
    EXPECT_NE(Guardado(QStringLiteral("ResolucionImpresosPDF")).toInt(), 50);
    EXPECT_EQ(form->DataSource1->DataSet()->State(), TDataSetState::dsEdit); // the form stays, the edit too

    mensajes.Mostrados.clear();
    // No Edit call is needed: the refused save left the record in edit, as just checked.
    Campo(QStringLiteral("ResolucionImpresosPDF"))->SetValue(0);
    Campo(QStringLiteral("PlantillaNumericaStd"))->SetAsString(QStringLiteral("Ninguna"));
    // A save that goes through ends by offering a restart; this answer declines it.
    mensajes.Respuestas = {"NO"};
    form->pbGrabarClick(nullptr);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(Guardado(QStringLiteral("ResolucionImpresosPDF")).toInt(), 0);
    // The word "Ninguna" is turned into an empty mask in the session, not copied as text.
    EXPECT_EQ(SesionAplicacion.PlantillaNumerica, QString()); // "Ninguna": no mask from now on
}

// What a mail record could not send with is named key by key; the bulk group
// left at its defaults ("Indy" with no server) is not in use.
TEST(ParametrosCorreo, ErroresPorClave)
{
    // One mail record as "key=value" lines, with the exact messages expected for it, in order; an
    // empty list means the record is accepted. The function takes plain text, so this test needs
    // no fixture or database.
    struct Caso
    {
        const char *Registro;
        QStringList Errores;
    };
    // The cases run from an empty record through complete ones to one fault each. In the bulk case
    // with just a sender, the message names ClienteSMTP(Masivo)=Indy though the record lacks that
    // key: the default applies. With Outlook no server is asked for, so the security level is the
    // sole error.
    const Caso casos[] = {
        {"", {}},
        {"ClienteSMTP=Por Defecto\r\nClienteSMTP(Masivo)=Indy\r\nServidorSMTP(Masivo)=", {}},
        {"ClienteSMTP=Indy\r\nServidorSMTP=smtp.uribe.es\r\nPuertoSSL=587\r\nNivelSeguridad=TLSv1.2\r\n"
         "CuentaFromSMTP=facturas@uribe.es\r\nCuentaSMTPCopiasDocumentos=copias@uribe.es; archivo@uribe.es",
         {}},
        {"ClienteSMTP=Indy\r\nServidorSMTP=", {"ServidorSMTP: falta el servidor por el que envía ClienteSMTP=Indy"}},
        {"ClienteSMTP=Correo", {"ClienteSMTP: \"Correo\" no es uno de Por Defecto,Indy,Outlook"}},
        {"PuertoSSL=veinticinco", {"PuertoSSL: \"veinticinco\" no es un puerto (un número de 1 a 65535)"}},
        {"PuertoSSL=70000", {"PuertoSSL: \"70000\" no es un puerto (un número de 1 a 65535)"}},
        {"CuentaFromSMTP=facturas uribe.es", {"CuentaFromSMTP: \"facturas uribe.es\" no es una dirección de correo"}},
        {"SolicitarConfirmacionLectura=Quizá", {"SolicitarConfirmacionLectura: \"Quizá\" no es uno de NO,SI"}},
        // A bulk value set puts its group in use: it then needs its server.
        {"CuentaFromSMTP(Masivo)=masivo@uribe.es",
         {"ServidorSMTP(Masivo): falta el servidor por el que envía ClienteSMTP(Masivo)=Indy"}},
        {"ClienteSMTP(Masivo)=Outlook\r\nNivelSeguridad(Masivo)=SSL",
         {"NivelSeguridad(Masivo): \"SSL\" no es uno de "
          "Auto,SSLv2.0,SSLv2.3,SSLv3.0,TLSv1.0,TLSv1.1,TLSv1.2,Ninguno"}},
    };
    // Whole lists are compared, so an extra message fails as much as a missing one.
    for (const Caso &c : casos)
        EXPECT_EQ(ErroresCorreoParametros(QString::fromUtf8(c.Registro)), c.Errores) << c.Registro;
}

// The "E-Mail" tab shows every key the mail record takes, even before any is
// set, and a record that could not send is refused on saving with its reason,
// the form left on that tab in edit; fixed, it is saved.
TEST_F(Parametros, CorreoMuestraSusClavesYSeCompruebaAlGrabar)
{
    Abrir();
    // Carriage returns are removed first so that each line compares equal to its plain "key=value"
    // text.
    const QStringList mostradas = form->EditCfgCorreoElectronico->Text().remove(u'\r').split(u'\n');
    EXPECT_EQ(mostradas.size(), 18);
    for (const char *linea :
         {"ClienteSMTP=Por Defecto", "ServidorSMTP=", "PuertoSSL=", "CuentaFromSMTP=", "ClienteSMTP(Masivo)=Indy"})
        EXPECT_TRUE(mostradas.contains(QString::fromUtf8(linea))) << linea;

    // Two faults at once: Indy is chosen while the server stays empty, and "25a" isn't a number.
    // Both must come out in a single message.
    EditorPone({{QStringLiteral("ClienteSMTP"), QStringLiteral("Indy")},
                {QStringLiteral("PuertoSSL"), QStringLiteral("25a")}});
    form->BuscarDatosDBEdit(form->EditCfgCorreoElectronico);
    form->pbGrabarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La configuración de correo electrónico no es correcta!\n"
                                         "ServidorSMTP: falta el servidor por el que envía ClienteSMTP=Indy\n"
                                         "PuertoSSL: \"25a\" no es un puerto (un número de 1 a 65535)")});
    // The refused record must leave the column empty, with no part of it written.
    EXPECT_EQ(Guardado(QStringLiteral("CfgCorreoElectronico")).toString(), QString());
    EXPECT_EQ(form->PageControl1->ActivePage()->Caption(), QStringLiteral("E-Mail"));
    EXPECT_EQ(form->DataSource1->DataSet()->State(), TDataSetState::dsEdit);

    mensajes.Mostrados.clear();
    // Only the server and port are set this time. ClienteSMTP=Indy comes from the first edit,
    // still pending in the form, and is checked below to show that the refusal lost nothing.
    EditorPone({{QStringLiteral("ServidorSMTP"), QStringLiteral("smtp.uribe.es")},
                {QStringLiteral("PuertoSSL"), QStringLiteral("25")}});
    form->BuscarDatosDBEdit(form->EditCfgCorreoElectronico);
    mensajes.Respuestas = {"NO"};
    form->pbGrabarClick(nullptr);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty()) << mensajes.Textos().join(u'|').toStdString();
    const QString guardado = Guardado(QStringLiteral("CfgCorreoElectronico")).toString();
    EXPECT_EQ(ValorParametro(QStringLiteral("ClienteSMTP"), guardado), QStringLiteral("Indy"));
    EXPECT_EQ(ValorParametro(QStringLiteral("ServidorSMTP"), guardado), QStringLiteral("smtp.uribe.es"));
    EXPECT_EQ(ValorParametro(QStringLiteral("PuertoSSL"), guardado), QStringLiteral("25"));
}

TEST_F(Parametros, PlantillaConfiguradaSinBlancos)
{
    Abrir();
    // Answers are used in order: the mask first, then the names. Outer blanks and those after
    // commas go, leaving "#,##0.0000 Precio,Tarifa,Coste", where the one blank left parts mask
    // from names.
    mensajes.Respuestas = {" #,##0.0000 ", "Precio, Tarifa,  Coste"};
    form->ConfigurarPlantilla(2);
    EXPECT_EQ(
        ValorParametro(QStringLiteral("PlantillaNumerica2"), Campo(QStringLiteral("PlantillaNumericaExt"))->AsString()),
        QStringLiteral("#,##0.0000 Precio,Tarifa,Coste"));
}

// Covers three paths: no cleaning function installed, which gives a notice and no question; answer
// NO; and answer SI.
TEST_F(Parametros, LimpiarContextoPreguntaYSoloConSiBorra)
{
    Abrir();
    const QString aviso = QStringLiteral("I:El asistente de IA no está disponible en esta instalación.");
    form->pbLimpiar_ContextoClick(nullptr);
    EXPECT_EQ(mensajes.Lineas(), QStringList{aviso});
    int limpiezas = 0;
    LimpiarContextoIA = [&limpiezas] { ++limpiezas; };
    // LimpiarContextoIA is global and its lambda refers to the local counter, so it must be
    // emptied on every exit, including a failed ASSERT. Being declared after the counter, the
    // guard runs before the counter goes.
    const auto restaurar = OnScopeExit([] { LimpiarContextoIA = nullptr; });
    for (const QString &respuesta : {QStringLiteral("NO"), QStringLiteral("SI")}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {respuesta};
        form->pbLimpiar_ContextoClick(nullptr);
        // ASSERT rather than EXPECT, because the next lines index the first message.
        ASSERT_EQ(mensajes.Mostrados.size(), 1);
        EXPECT_EQ(
            mensajes.Mostrados[0].Texto,
            QStringLiteral("Esta acción limpiará todo el contexto de conversaciones de la IA. ¿Desea continuar?"));
        // The preset answer must be NO, so that accepting without reading clears nothing.
        EXPECT_EQ(mensajes.Mostrados[0].Defecto, QStringLiteral("NO"));
    }
    // One call after both answers: NO added none and SI added one.
    EXPECT_EQ(limpiezas, 1);
}

// Follows two secrets from the editor to the disk, then to their readers, and back to the editor
// behind a mask.
TEST_F(Parametros, SecretosCifradosEnmascaradosYLeidosEnClaro)
{
    const QString smtp = QStringLiteral("s3creta-SMTP-7781");
    const QString api = QStringLiteral("sk-clave-api-99124");
    Abrir();
    EditorPone({{QStringLiteral("ClaveAccesoSMTP"), smtp}, {QStringLiteral("ServidorSMTP"), QStringLiteral("smtp.x")}});
    form->BuscarDatosDBEdit(form->EditCfgCorreoElectronico);
    EditorPone({{QStringLiteral("ChatGPTAPIKey"), api}});
    form->BuscarDatosDBEdit(form->EditCfgIAG);
    mensajes.Respuestas = {"NO"};
    form->pbGrabarClick(nullptr);
    // The data module has its own dataset on the parameters; it is read again so the checks
    // through Modulo() see the saved row.
    Modulo().ParamGenerales->Refresh();

    const QByteArray bytes = BytesBasesDatos();
    // Without this, an empty read would make the searches below pass with nothing searched.
    ASSERT_FALSE(bytes.isEmpty());
    for (const QString &secreto : {smtp, api}) {
        EXPECT_FALSE(bytes.contains(secreto.toUtf8())) << secreto.toStdString();
        // Looks for the secret as UTF-16 too, in case text is stored that way: 17 characters of
        // the mail password make 34 bytes.
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char *>(secreto.utf16()), secreto.size() * 2)));
    }
    const QString correo = Guardado(QStringLiteral("CfgCorreoElectronico")).toString();
    EXPECT_TRUE(EsSecretoCifrado(ValorParametro(QStringLiteral("ClaveAccesoSMTP"), correo)));

    // The mail configuration and the assistant's warm-up read them clear.
    const QString configuracion = Modulo().GetCfgCorreoElectronico(QStringLiteral("ADMIN"));
    // The mail value is compared after passing through DescifrarSecretoInstalacion, whereas
    // ClaveAPI below is compared as it comes.
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoSMTP"), configuracion)), smtp);
    const auto calentamiento =
        PrepararCalentamientoAsistente(Modulo().CampoParamGenerales(QStringLiteral("CfgIAG")), QStringLiteral("Total"));
    ASSERT_TRUE(calentamiento);
    EXPECT_EQ(calentamiento->ClaveAPI, api);

    // The editor sees the mask only; left untouched, the value stays.
    Abrir();
    EXPECT_FALSE(form->EditCfgCorreoElectronico->Text().contains(smtp));
    EXPECT_EQ(ValorParametro(QStringLiteral("ClaveAccesoSMTP"), form->EditCfgCorreoElectronico->Text()),
              QString::fromLatin1(MascaraSecreto));
    // The first edits of this test left rows in vistos; they go, so that only what the reopened
    // editor receives is examined.
    vistos.clear();
    EditorPone({});
    form->BuscarDatosDBEdit(form->EditCfgCorreoElectronico);
    EXPECT_TRUE(vistos.contains(QStringLiteral("ClaveAccesoSMTP=") + QString::fromLatin1(MascaraSecreto)));
    EXPECT_FALSE(vistos.join(u'|').contains(smtp));
    mensajes.Respuestas = {"NO"};
    form->pbGrabarClick(nullptr);
    // Had the mask been stored as if it were a new password, this would give the mask instead of
    // the first value.
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoSMTP"),
                                                         Guardado(QStringLiteral("CfgCorreoElectronico")).toString())),
              smtp);
}

// A secret can reach the record without the editor, as in a row holding it in clear; it is written
// directly to the field here, and saving alone must cipher it.
TEST_F(Parametros, SecretoEnClaroSeCifraAlGrabar)
{
    Abrir();
    Escribir(QStringLiteral("CfgIAG"), QStringLiteral("ChatGPTAPIKey=antigua-en-claro\r\nLangModel=gpt-6-luna"));
    mensajes.Respuestas = {"NO"};
    form->pbGrabarClick(nullptr);
    const QString guardada =
        ValorParametro(QStringLiteral("ChatGPTAPIKey"), Guardado(QStringLiteral("CfgIAG")).toString());
    EXPECT_TRUE(EsSecretoCifrado(guardada));
    EXPECT_EQ(DescifrarSecretoInstalacion(guardada), QStringLiteral("antigua-en-claro"));
}

// The rates typed and saved price the next document of the same run: the
// data module reads them again on saving, without the restart it offers.
TEST_F(Parametros, TiposImpuestoGrabadosValenSinReiniciar)
{
    // The rates are typed with real key events, so the form has to be shown and able to take the
    // focus.
    VentanaPrincipal();
    Abrir().Show();
    // Starting from zero proves that the rates checked at the end come from this save.
    EXPECT_EQ(Modulo().PorcentajeIVA[1], Decimal());
    const std::pair<const char *, const char *> tipos[] = {{"IVA1", "21"}, {"IVA3", "4"}, {"Recargo1", "5,2"}};
    for (const auto &[campo, valor] : tipos) {
        // Boxes are found by component name, "Edit" plus the column, so "IVA1" gives "EditIVA1".
        // The cast also yields null when there is no such component, and the ASSERT stops before
        // it is used.
        auto *caja = dynamic_cast<QWidget *>(form->FindComponent(QStringLiteral("Edit") + QLatin1String(campo)));
        ASSERT_NE(caja, nullptr) << campo;
        caja->activateWindow();
        caja->setFocus();
        // Lets pending window and focus events run before the keys are sent.
        QCoreApplication::processEvents();
        // Selects the current contents so that the typed figure replaces them rather than being
        // added to them.
        QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(caja, QString::fromLatin1(valor));
    }
    mensajes.Respuestas = {"NO"};
    // Goes through the button itself, unlike the tests that call its handler directly.
    form->pbGrabar->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("Para hacer efectivos los cambios realizados puede ser necesario reiniciar la "
                                         "aplicación. ¿Desea hacerlo ahora?")});
    // Normalized drops trailing zeros, so the number of decimals the column stores doesn't matter.
    // Further down, "5,2" typed with a comma must read 5.2.
    EXPECT_EQ(Decimal::FromVariant(Guardado(QStringLiteral("IVA1"))).value_or(Decimal()).Normalized().ToString(), "21");
    EXPECT_EQ(Modulo().PorcentajeIVA[1].ToString(), "21");
    EXPECT_EQ(Modulo().PorcentajeIVA[3].ToString(), "4");
    EXPECT_EQ(Modulo().PorcentajeRgo[1].ToString(), "5.2");
    // A rate nobody typed stays at zero: the reload doesn't shift values between positions.
    EXPECT_EQ(Modulo().PorcentajeIVA[2], Decimal());
}

// The margin box is enabled for "Simple" alone; the empty mode counts as not simple. "Simple"
// comes last, so the box must also come back after being disabled.
TEST_F(Parametros, MargenesSoloEnModoSimple)
{
    Abrir();
    for (const char *modo : {"Tabla", "", "Simple"}) {
        form->EditModoMargenBeneficio->setCurrentText(QString::fromLatin1(modo));
        form->EditModoMargenBeneficioClick(nullptr);
        EXPECT_EQ(form->EditMargenBeneficioMaterial->isEnabled(), QByteArray(modo) == "Simple") << modo;
    }
}

// Pictures of some tabs for a person to look at, into the folder QVN_CAPTURAS names.
TEST_F(Parametros, Capturas)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // Without the variable the test is reported as skipped, so ordinary runs write no pictures.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Abrir();
    EditorPone({{QStringLiteral("ClaveAccesoSMTP"), QStringLiteral("secreta")},
                {QStringLiteral("ServidorSMTP"), QStringLiteral("smtp.example.org")}});
    form->BuscarDatosDBEdit(form->EditCfgCorreoElectronico);
    form->show();
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        form->PageControl1->SetActivePage(form->PageControl1->Pages(i));
        // Gives the page just selected a chance to lay itself out and paint before it is grabbed.
        QCoreApplication::processEvents();
        // One PNG per tab, named after the page component. Saving doesn't create folders, so the
        // folder must exist or this check fails.
        EXPECT_TRUE(form->grab().save(carpeta + QStringLiteral("/parametros-") + form->PageControl1->Pages(i)->Name() +
                                      QStringLiteral(".png")));
    }
}

} // namespace
