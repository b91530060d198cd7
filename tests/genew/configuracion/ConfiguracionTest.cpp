// Personal configuration and installation diagnostics: the access-key change
// (masked, twice, checked against the current key, logging in afterwards), a
// new personal section's defaults and what "Aplicar" writes and restarts
// with; the diagnostics' switches, backups, a damaged and a world-readable
// database file, and that the checks leave the disk as they found it.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/configuracion/Genecusr.h>
#include <genew/configuracion/Genediag.h>
#include <genew/configuracion/RegistroConfiguracion.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Identity.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

using namespace qvn;
using namespace qvn::test;

namespace {

// Base of the tests below: a settings file for the test, a user who can log in, and the program's
// hooks put back afterwards.
class Configuracion : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ArchivoINIPropio();
    }
    void TearDown() override
    {
        // The hooks outlive a single test, and some tests set lambdas that hold references to
        // their own locals or to the fixture. Left in place, a later test would call into
        // destroyed objects.
        GanchosConfiguracion() = {};
        GanchosArranque().VisualizarDetalle = nullptr;
        ModuloFixture::TearDown();
    }
    // Creates the user and fills the session as if she had logged in with that key. The messages
    // shown so far are cleared, so a test sees just the ones it causes.
    void Usuario(const QString &clave)
    {
        AltaUsuario(QStringLiteral("ANA"), QStringLiteral("Normal"), clave);
        SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
        SesionAplicacion.ClaveAccesoUsuario = clave;
        mensajes.Mostrados.clear();
    }
    // Tries a real login with the user and key given on the command line. The command line is
    // emptied afterwards so that these values do not reach later steps.
    bool Entra(const QString &clave)
    {
        LineaComandos(QStringLiteral("ANA"), clave);
        QString codigo;
        const bool entra = Modulo().AccesoAutorizado(codigo);
        LineaComandos({}, {});
        return entra;
    }
    // The default is a text that no setting holds here, which tells a missing key apart from an
    // empty one.
    QString Personal(const QString &clave) { return LeerConfiguracionPersonal(clave, QStringLiteral("<falta>")); }
};

TEST_F(Configuracion, ClaveAccesoCambiaSoloConLaActualYLaNuevaRepetida)
{
    // The answers are consumed in the order of the questions: start, current key, new key, the new
    // key again, and the final confirmation. A shorter list means that the change has to stop at
    // that point. In the last case the blank key brings a confirmation that is answered NO.
    struct Caso
    {
        const char *nombre;
        QStringList respuestas;
        bool cambia;
        QString aviso;
    } casos[] = {
        {"cambia", {"SI", "vieja", "nueva", "nueva", "SI"}, true, {}},
        {"actual incorrecta", {"SI", "otra"}, false, "La clave intruducida no coincide con su Clave de Acceso actual"},
        {"no coinciden", {"SI", "vieja", "nueva", "nuevo"}, false, "¡Las claves introducidas no coinciden!"},
        {"no al empezar", {"NO"}, false, {}},
        {"no al sustituir", {"SI", "vieja", "nueva", "nueva", "NO"}, false, {}},
        {"en blanco rechazada", {"SI", "vieja", "", "", "NO"}, false, {}},
    };
    Modulo();
    for (const Caso &caso : casos) {
        // The user is created again for each case, since a key changed by one case would make the
        // next one fail at the current key.
        General(QStringLiteral("DELETE FROM USUARIO WHERE Codigo = 'ANA'"));
        Usuario(QStringLiteral("vieja"));
        mensajes.Respuestas = caso.respuestas;
        EXPECT_EQ(CambiarClaveAccesoUsuario(Modulo()), caso.cambia) << caso.nombre;
        // Joining the texts checks their number as well: a second warning would add a | and an
        // empty expectation means that no warning came up.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).join(u'|'), caso.aviso) << caso.nombre;
        for (const MensajesGuionados::TMostrado &m : mensajes.Mostrados) {
            if (m.Tipo == u"P") { // masked
                EXPECT_EQ(m.Entrada, QStringLiteral("Password")) << caso.nombre << " " << m.Texto.toStdString();
            }
        }
        // After a change the session must hold the new key; after a refusal, the old one. The same
        // variable then serves for the stored value and the login.
        const QString clave = caso.cambia ? QStringLiteral("nueva") : QStringLiteral("vieja");
        EXPECT_EQ(SesionAplicacion.ClaveAccesoUsuario, clave) << caso.nombre;
        const QString almacenada =
            EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = 'ANA'")).toString();
        EXPECT_FALSE(almacenada.contains(clave)) << caso.nombre; // a hash, never the key
        EXPECT_TRUE(Entra(clave)) << caso.nombre;
        // The opposite key has to be refused. This shows that the old key stops working after a
        // change, and that a new key typed in an abandoned change was not stored.
        EXPECT_FALSE(Entra(caso.cambia ? QStringLiteral("vieja") : QStringLiteral("nueva"))) << caso.nombre;
    }
}

TEST_F(Configuracion, ClaveAccesoEnBlancoAceptadaDosVecesQuedaVacia)
{
    Usuario(QStringLiteral("vieja"));
    // Two confirmations follow the blank key instead of the usual one, so six answers are needed.
    // In the case rejected above, a single NO after the blanks ended it.
    mensajes.Respuestas = {"SI", "vieja", "", "", "SI", "SI"};
    EXPECT_TRUE(CambiarClaveAccesoUsuario(Modulo()));
    // An empty key is stored as empty text and not as the hash of an empty text.
    EXPECT_TRUE(
        EscalarGeneral(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = 'ANA'")).toString().isEmpty());
    EXPECT_TRUE(SesionAplicacion.ClaveAccesoUsuario.isEmpty());
}

TEST_F(Configuracion, SeccionNuevaMuestraLosValoresPorDefectoYAplicarLosGraba)
{
    // The hook supplies the list of styles, so "Jativa" can be selected in the form. It has to be
    // set before the form is created, because the fields are already filled when Create returns.
    GanchosConfiguracion().ListaEstilos = [] { return QStringList{QStringLiteral("Jativa")}; };
    std::unique_ptr<TfGENECUSR> form(TForm::Create<TfGENECUSR>(nullptr));
    EXPECT_EQ(form->EditAspectoAplicacion->Text(), QStringLiteral("Jativa"));
    EXPECT_EQ(form->EditMagnificacionAplicacion->Text(), QStringLiteral("Auto"));
    EXPECT_EQ(form->EditDimensionesVentanaPrincipal->Text(), QStringLiteral("FullScreen"));
    EXPECT_EQ(form->EditModalidadInterfazOperativa->Text(), QStringLiteral("Tabulada"));
    EXPECT_EQ(form->EditSituacionInicialMiDashboard->Text(), QStringLiteral("Desactivado"));
    EXPECT_EQ(form->EditCfgMiDashboardDefault->Count(), 0);
    EXPECT_FALSE(form->EditAnularModalidadCoat->Checked());
    // With nothing saved, the five diagnostic switches start checked, unlike the box above them.
    for (TCheckBox *casilla :
         {form->EditDiagnosticoConfiguracionRegistro, form->EditDiagnosticoComprobacionDLLs,
          form->EditDiagnosticoRealizacionBackupBD, form->EditDiagnosticoAgenteMSSQL, form->EditDiagnosticoPswMSSQL})
        EXPECT_TRUE(casilla->Checked()) << casilla->Name().toStdString();

    // Without the style file, "Jativa" is not selected.
    GanchosConfiguracion().ListaEstilos = nullptr;
    form->CargarConfiguracion();
    EXPECT_EQ(form->EditAspectoAplicacion->ItemIndex(), -1);

    // A small window size is chosen to bring up the warning checked below; one switch is turned
    // off so that a changed value can be told from a default.
    form->EditDimensionesVentanaPrincipal->SetText(QStringLiteral("SVGA 800x600"));
    form->EditDiagnosticoAgenteMSSQL->SetChecked(false);
    // NO declines the restart offered after applying; the restart test below answers SI to get the
    // opposite.
    mensajes.Respuestas = {"NO"};
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).join(u'|'),
              QStringLiteral("Tenga en cuenta que, en dimensiones críticas de la Ventana Principal, la visualización "
                             "de ciertos elementos puede verse afectada"));
    EXPECT_EQ(Personal(QStringLiteral("DimensionesVentanaPrincipal")), QStringLiteral("SVGA 800x600"));
    EXPECT_EQ(Personal(QStringLiteral("DiagnosticoAgenteMSSQL")), QStringLiteral("NO"));
    // This box was not touched, yet its value is written: applying saves the defaults shown as
    // well as the changes.
    EXPECT_EQ(Personal(QStringLiteral("DiagnosticoPswMSSQL")), QStringLiteral("SI"));
    EXPECT_EQ(Personal(QStringLiteral("AnularModalidadCoat")), QStringLiteral("NO"));
    // Reads the file directly to check where the value went: a section named after the operating
    // system's user, or Unknown when there is no such name. A personal setting therefore belongs
    // to the login of the machine and not to the program's user.
    EXPECT_TRUE(LeerValorArchivoINI(ParametrosAplicacion.ArchivoINI,
                                    QStringLiteral("Configuración ") +
                                        (LoginUserName().isEmpty() ? QStringLiteral("Unknown") : LoginUserName()),
                                    QStringLiteral("DiagnosticoAgenteMSSQL"), {}) == u"NO");
}

// The look list shows each style in words and the newest one with a red
// " ¡Nuevo!", in the list and in the closed box; the value kept is the name.
TEST_F(Configuracion, LaListaDeAspectosMarcaElNuevoYGuardaSuNombre)
{
    GanchosConfiguracion().ListaEstilos = [] {
        return QStringList{QStringLiteral("Donostia"), QStringLiteral("Noche")};
    };
    // The design colours as they are (no style's colour set).
    const QString modalidades = std::exchange(ParametrosAplicacion.ModalidadesInterfaz, QStringLiteral("ADO,evo"));
    // Restores the global value on any way out, including the early return of a failed ASSERT. The
    // form is declared later, so it is destroyed before the value changes back.
    const auto restaurar = OnScopeExit([&modalidades] { ParametrosAplicacion.ModalidadesInterfaz = modalidades; });
    std::unique_ptr<TfGENECUSR> form(TForm::Create<TfGENECUSR>(nullptr));
    TComboBox *lista = form->EditAspectoAplicacion;
    // Counts clearly red pixels. The limits leave room for smoothed text: pure red counts, while
    // red blended half and half with white, about (255, 128, 128), does not.
    const auto rojos = [](const QImage &Imagen) {
        int n = 0;
        for (int y = 0; y < Imagen.height(); ++y)
            for (int x = 0; x < Imagen.width(); ++x) {
                const QColor c = Imagen.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    // Paints one row with the list's own delegate onto a white image, so the drop-down need not be
    // opened. The option carries the rectangle, palette and widget that the delegate may consult
    // while painting.
    const auto elemento = [lista](int Fila) {
        QImage imagen(216, 20, QImage::Format_ARGB32);
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        QStyleOptionViewItem opcion;
        opcion.rect = imagen.rect();
        opcion.palette = lista->palette();
        opcion.widget = lista->view();
        lista->view()->itemDelegate()->paint(&pintor, opcion, lista->model()->index(Fila, 0));
        return imagen;
    };
    // Two fixed looks come before those of the hook, so row 2 is Donostia and row 3 is Noche. The
    // items hold plain names; the words and the red mark are added when painting.
    ASSERT_EQ(lista->Items(), (QStringList{QStringLiteral("Windows"), QStringLiteral("Basic"),
                                           QStringLiteral("Donostia"), QStringLiteral("Noche")}));
    EXPECT_GT(rojos(elemento(2)), 0);
    EXPECT_EQ(rojos(elemento(3)), 0);
    lista->SetItemIndex(2);
    // The closed box is drawn apart from the list, so it is checked on its own with an image of
    // the whole control.
    EXPECT_GT(rojos(lista->grab().toImage()), 0);
    lista->SetItemIndex(3);
    EXPECT_EQ(rojos(lista->grab().toImage()), 0);
    mensajes.Respuestas = {"NO"};
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(Personal(QStringLiteral("AspectoAplicacion")), QStringLiteral("Noche"));
}

TEST_F(Configuracion, PanelesReordenadosOlvidanLaDisposicionYSinCambiosLaConservan)
{
    // Panels are separated by · and, inside each one, | separates the title from the address. The
    // form shows them joined with a dash.
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"), QStringLiteral("A|http://a·B|http://b"));
    GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboard"), QStringLiteral("0A0B"));
    std::unique_ptr<TfGENECUSR> form(TForm::Create<TfGENECUSR>(nullptr));
    EXPECT_EQ(form->EditCfgMiDashboardDefault->Items(),
              QStringList({QStringLiteral("A - http://a"), QStringLiteral("B - http://b")}));
    mensajes.Respuestas = {"NO"};
    // Applying without touching the list must keep the saved layout, even though the other
    // settings are written again.
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(Personal(QStringLiteral("CfgMiDashboard")), QStringLiteral("0A0B"));

    // An item without an address adds nothing.
    mensajes.Respuestas = {"C", ""};
    form->pbAgregar_ItemClick(nullptr);
    EXPECT_EQ(form->EditCfgMiDashboardDefault->Count(), 2);

    // Moves the second panel up. The selection has to follow the panel to row 0, so that pressing
    // the button again would act on the same one.
    form->EditCfgMiDashboardDefault->SetItemIndex(1);
    form->pbSubir_ItemClick(nullptr);
    EXPECT_EQ(form->EditCfgMiDashboardDefault->ItemIndex(), 0);
    mensajes.Respuestas = {"NO"};
    form->pbAplicarClick(nullptr);
    // The new order makes the saved layout disappear. The answer is the default text, so the key
    // is gone and not just empty.
    EXPECT_EQ(Personal(QStringLiteral("CfgMiDashboard")), QStringLiteral("<falta>"));
    EXPECT_EQ(PanelesMostrados(Personal(QStringLiteral("CfgMiDashboardDefault"))),
              QStringList({QStringLiteral("B - http://b"), QStringLiteral("A - http://a")}));
}

TEST_F(Configuracion, ReinicioConElEjecutableEnCursoYSinClave)
{
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    SesionAplicacion.ClaveAccesoUsuario = QStringLiteral("secreta");
    ParametrosAplicacion.ParametroArchivoINI.clear(); // the settings of the working folder, in use
    ParametrosAplicacion.ParametroIdioma = QStringLiteral("ES");
    QString programa;
    QStringList argumentos;
    // Records what would be started instead of starting it. The locals are captured by reference,
    // which holds because the form is used within this test and TearDown clears the hook.
    GanchosConfiguracion().ReiniciarAplicacion = [&](const QString &p, const QStringList &a) {
        programa = p;
        argumentos = a;
    };
    std::unique_ptr<TfGENECUSR> form(TForm::Create<TfGENECUSR>(nullptr));
    mensajes.Respuestas = {"SI"};
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(programa, QCoreApplication::applicationFilePath());
    // The settings file is passed with its full value although the parameter for it was empty, so
    // the new process uses the file in use now. The language goes along too.
    EXPECT_EQ(argumentos, QStringList({QStringLiteral("U=ANA"), QStringLiteral("I=") + ParametrosAplicacion.ArchivoINI,
                                       QStringLiteral("T=ES")}));
    // The key must not be handed over, since a process's command line can be read by other
    // programs on the machine. The user has to type it again.
    EXPECT_FALSE(argumentos.join(u' ').contains(QStringLiteral("secreta")));
}

class Diagnostico : public Configuracion
{
protected:
    void SetUp() override
    {
        Configuracion::SetUp();
        // Keeps each detail window as title, line break and text. This list is separate from the
        // scripted messages, and the hook is cleared by the base TearDown because it holds a
        // pointer to this fixture.
        GanchosArranque().VisualizarDetalle = [this](const QString &titulo, const QString &texto) {
            Mostrados << titulo + u'\n' + texto;
        };
        RegistrarConfiguracion();
    }
    // Writes the diagnostic settings as name=value lines separated by CR LF. The first two
    // switches stay at SI, so a test that wants them off has to replace them itself.
    void Interruptores(const char *backup, const char *agente, const char *psw)
    {
        ParametrosAplicacion.ConfiguracionDiagnostico =
            QStringLiteral("DiagnosticoConfiguracionRegistro=SI\r\nDiagnosticoComprobacionDLLs=SI\r\n") +
            QStringLiteral("DiagnosticoRealizacionBackupBD=") + QString::fromLatin1(backup) +
            QStringLiteral("\r\nDiagnosticoAgenteMSSQL=") + QString::fromLatin1(agente) +
            QStringLiteral("\r\nDiagnosticoPswMSSQL=") + QString::fromLatin1(psw);
    }
    // Every file of the data folder with its mode and contents.
    QStringList Disco()
    {
        // Takes a picture of the folder that changes if a file appears, disappears, or has its
        // permissions or contents altered. Hidden files count, so a leftover one would show. The
        // list is sorted because QDirIterator promises no order.
        QStringList estado;
        QDirIterator it(Carpeta(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile archivo(it.next());
            archivo.open(QIODevice::ReadOnly);
            estado << archivo.fileName() + u' ' + QString::number(archivo.permissions(), 16) + u' ' +
                          QString::fromLatin1(
                              QCryptographicHash::hash(archivo.readAll(), QCryptographicHash::Sha1).toHex());
        }
        estado.sort();
        return estado;
    }
    QStringList Mostrados;
};

TEST_F(Diagnostico, TodoDesactivadoEsCorrectoYNoMuestraNada)
{
    Interruptores("NO", "NO", "NO");
    // Interruptores leaves two switches at SI; this turns them off too.
    ParametrosAplicacion.ConfiguracionDiagnostico.replace(QStringLiteral("=SI"), QStringLiteral("=NO"));
    // The settings file is opened to other users on purpose: with the switches off, not even that
    // may be reported.
    QFile::setPermissions(ParametrosAplicacion.ArchivoINI, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadOther | QFileDevice::WriteOther);
    for (const char *opciones : {"Configuracion", "RegistroDLL", "MotorBaseDatos"})
        EXPECT_TRUE(GanchosArranque().DiagnosticoInstalacionOK(QString::fromLatin1(opciones))) << opciones;
    EXPECT_TRUE(Mostrados.isEmpty());
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST_F(Diagnostico, CopiaDeHoyParaUnaBaseYNingunaParaOtraDanUnaLinea)
{
    Interruptores("SI", "NO", "NO");
    const QString copias = Carpeta() + QStringLiteral("/copias");
    QDir().mkpath(copias);
    // An empty file is enough: the copy is recognised without looking at its contents. The name
    // starts with the database's name, unlike the program's own copies below.
    QFile copia(copias + QStringLiteral("/QVNMODELO1_lunes.bak"));
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.close();
    // The program's own backup of yesterday, 20 hours ago, counts as well.
    QFile propia(copias + QStringLiteral("/dbb_QVNTERCERA_20260101000000.bak"));
    ASSERT_TRUE(propia.open(QIODevice::WriteOnly));
    // The age comes from the file's modification time; the digits in the name are fixed and play
    // no part. The file has to be open when its time is set, so this goes before close.
    propia.setFileTime(QDateTime::currentDateTime().addSecs(-20 * 3600), QFileDevice::FileModificationTime);
    propia.close();
    GrabarValorArchivoINI({}, QStringLiteral("Configuración"), QStringLiteral("UbicacionArchivosCopia"), copias);
    // Three databases and two copies: QVNOTRA is the one left without any, and so the one expected
    // in the report.
    GrabarValorArchivoINI({}, QStringLiteral("Configuración"), QStringLiteral("BasesDatos"),
                          QStringLiteral("QVNMODELO1·QVNOTRA·QVNTERCERA"));
    // The picture is taken after all the files are prepared, so any later difference comes from
    // the diagnosis.
    const QStringList antes = Disco();
    EXPECT_FALSE(DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")));
    ASSERT_EQ(Mostrados.size(), 1);
    // The title and the introduction are joined by a bare line feed, while the anomalies are
    // separated by CR LF. The first piece therefore holds both, and each further piece is one
    // anomaly.
    const QStringList lineas = Mostrados.first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2) << Mostrados.first().toStdString();
    EXPECT_EQ(lineas[0], QStringLiteral("Diagnóstico de la Instalación\nLas siguientes anomalías han sido detectadas "
                                        "en Microsoft SQL Server y deben ser reconfiguradas manualmente: "));
    // The number of days is not fixed, so the line is checked by its beginning and its end.
    EXPECT_TRUE(
        lineas[1].startsWith(QStringLiteral("- La base de datos QVNOTRA no tiene copia de seguridad desde hace ")))
        << lineas[1].toStdString();
    EXPECT_TRUE(lineas[1].endsWith(QStringLiteral(" días."))) << lineas[1].toStdString();
    EXPECT_EQ(Disco(), antes);
}

TEST_F(Diagnostico, BaseDanadaYArchivoAbiertoAOtrosDanSusLineasSinTocarElDisco)
{
    Interruptores("SI", "SI", "SI");
    {
        // The inner block closes the file before the diagnosis reads it. Its contents are 8192
        // equal bytes, which no database has. Its permissions are limited to the owner, so that it
        // gives the damage line and not a second one about access.
        QFile danada(Carpeta() + QStringLiteral("/qvndanada.db"));
        ASSERT_TRUE(danada.open(QIODevice::WriteOnly));
        danada.write(QByteArray(8192, 'x'));
        danada.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // This database is sound; just its permissions are wrong. It is created with a name in
    // capitals, and its file is found in small letters.
    sql::Engine::Instance().CreateDatabase(QStringLiteral("QVNABIERTA"));
    const QString abierta = QFileInfo(Carpeta() + QStringLiteral("/qvnabierta.db")).absoluteFilePath();
    QFile::setPermissions(abierta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                       QFileDevice::WriteOther);
    GrabarValorArchivoINI({}, QStringLiteral("Configuración"), QStringLiteral("BasesDatos"),
                          QStringLiteral("QVNMODELO1·QVNDANADA·QVNABIERTA"));
    ParametrosAplicacion.NombreBaseDatosGeneral = QStringLiteral("QVNGENERAL");
    const QStringList antes = Disco();
    EXPECT_FALSE(DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos")));
    ASSERT_EQ(Mostrados.size(), 1);
    // Drops the title and introduction, leaving the anomalies alone.
    const QStringList lineas = Mostrados.first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
    // Two lines and no more: the sound QVNMODELO1 gives none, and neither do the other switches,
    // although they are on. This test sets no folder for backups.
    ASSERT_EQ(lineas.size(), 2) << Mostrados.first().toStdString();
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("- La base de datos QVNDANADA está dañada")))
        << lineas[0].toStdString();
    // The whole line is compared, with the absolute path, because that is what the user needs to
    // find the file.
    EXPECT_EQ(lineas[1],
              QStringLiteral("- El archivo ") + abierta +
                  QStringLiteral(" puede ser leído o modificado por otros usuarios de este equipo. Retire el "
                                 "acceso de los demás usuarios a los archivos de datos."));
    // The damaged file must stay byte for byte as it was, and the open one must keep its
    // permissions: the diagnosis reports and leaves the repair to the user.
    EXPECT_EQ(Disco(), antes);
    // The sound databases pass the engine's check.
    EXPECT_TRUE(sql::Engine::Instance().CheckIntegrity(QStringLiteral("QVNMODELO1")).isEmpty());
}

} // namespace
