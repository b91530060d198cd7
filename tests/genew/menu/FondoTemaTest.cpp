// What the theme puts on the main window: background, information icon and
// the notice of the new look.
#include <support/TempFolder.h>
#include <support/datos/ConServicioMensajes.h>

#include <genew/core/InicializacionParametros.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/menu/FondoTema.h>
#include <genew/shell/Temas.h>
#include <platform/os/Identity.h>

#include <QImage>

using namespace qvn;
using qvn::test::TempFolder;

namespace {

// The base collects the messages shown in servicio, where the tests below count and read them.
class FondoTema : public test::ConServicioMensajes
{
};

} // namespace

TEST_F(FondoTema, TheInformationTextAndItsAddress)
{
    // The text is split at '·'. "Uno·Dos" gives a line break, then "  Uno  " and "  Dos  " with a
    // break after each. A part starting with "URL=" becomes the address and leaves no line in the
    // hint, wherever it stands.
    const struct
    {
        const char *texto;
        const char *hint;
        const char *direccion;
    } casos[] = {
        {"", "", ""},
        {"Tema Noche·URL=https://t.example/n", "\n  Tema Noche  \n", "https://t.example/n"},
        {"Uno·Dos", "\n  Uno  \n  Dos  \n", ""}, // no "URL=": no address
        {"URL=http://a.example·Linea", "\n  Linea  \n", "http://a.example"},
        {"URL=https://b.example", "", "https://b.example"}, // only the address: the icon hides
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(TextoHintTema(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.hint)) << caso.texto;
        EXPECT_EQ(DireccionTema(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.direccion)) << caso.texto;
    }
}

TEST_F(FondoTema, TheBackgroundFallsBackToTheDefaultPicture)
{
    TempFolder carpeta;
    // What the picture shows does not matter; it just has to load as an image.
    QImage imagen(4, 4, QImage::Format_RGB32);
    imagen.fill(Qt::gray);
    imagen.save(carpeta.File(QStringLiteral("PropioBackground.jpg")));
    const QString porDefecto = carpeta.File(QStringLiteral("DefaultBackground.jpg"));
    // This file exists under the right name but cannot be decoded, so testing for existence alone
    // would choose it wrongly.
    carpeta.Write(QStringLiteral("RotoBackground.jpg"), "no es una imagen");
    // The picture is looked up as the style's name followed by "Background.jpg", so "Propio" finds
    // PropioBackground.jpg while "Otro" has no file of its own.
    const struct
    {
        const char *estilo;
        const char *modalidades;
        QString esperado;
    } casos[] = {
        {"Propio", "Coat", carpeta.File(QStringLiteral("PropioBackground.jpg"))},
        {"Otro", "Coat", porDefecto},
        {"Roto", "Coat", porDefecto},
        {"Propio", "ADO", porDefecto}, // without Coat the default one
    };
    // The default picture has to be on disk before the loop, since three of the four cases end at
    // it.
    imagen.save(porDefecto);
    for (const auto &caso : casos) {
        ParametrosAplicacion.AspectoAplicacion = QString::fromUtf8(caso.estilo);
        ParametrosAplicacion.ModalidadesInterfaz = QString::fromUtf8(caso.modalidades);
        EXPECT_EQ(ArchivoFondoTema(carpeta.Path()), caso.esperado) << caso.estilo;
    }
    // With neither the style's picture nor the default one, the answer is an empty path.
    QFile::remove(porDefecto);
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("Coat");
    ParametrosAplicacion.AspectoAplicacion = QStringLiteral("Otro");
    EXPECT_TRUE(ArchivoFondoTema(carpeta.Path()).isEmpty());
}

TEST_F(FondoTema, TheNoticeOfTheNewLookIsShownOnceAndRecordsTheStyle)
{
    TempFolder carpeta;
    // The settings go to a file in the temporary folder, which also starts without any notice
    // recorded.
    ParametrosAplicacion.ArchivoINI = carpeta.File(QStringLiteral("QVNWIN.INI"));
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("Coat");
    ParametrosAplicacion.AspectoAplicacion = QStringLiteral("Donostia");
    // The list ends each entry with a comma, so adding "Tema," to "Inicio," gives "Inicio,Tema,".
    ParametrosAplicacion.NotificacionesVersion = QStringLiteral("Inicio,");
    AvisoTema();
    ASSERT_EQ(servicio.Mostrados.size(), 1);
    EXPECT_EQ(servicio.Mostrados[0].Texto,
              QStringLiteral("Zembro ERP tiene ahora un nuevo aspecto (tema Donostia). Si desea volver al formato "
                             "anterior, o escoger uno nuevo, puede cambiarlo en su Configuración Personal (dentro "
                             "del menú Aplicación)."));
    // The notice is recorded per user: the section is the general one followed by a space and the
    // login name.
    const QString seccion = SeccionConfiguracion + u' ' + LoginUserName();
    EXPECT_EQ(LeerValorArchivoINI(ParametrosAplicacion.ArchivoINI, seccion, ClaveNotificacionesVersion(), {}),
              QStringLiteral("Inicio,Tema,"));
    // The style in use is written together with the notice.
    EXPECT_EQ(LeerValorArchivoINI(ParametrosAplicacion.ArchivoINI, seccion, QStringLiteral("AspectoAplicacion"), {}),
              QStringLiteral("Donostia"));
    // The value in memory is updated along with the file, so the two agree when the second call
    // comes.
    EXPECT_EQ(ParametrosAplicacion.NotificacionesVersion, QStringLiteral("Inicio,Tema,"));
    AvisoTema();
    EXPECT_EQ(servicio.Mostrados.size(), 1) << "once";
}

TEST_F(FondoTema, ARunWithoutThemeHasNoNotice)
{
    // Each case breaks one condition: the first lacks Coat, the others have it with the style
    // "Windows", "Basic" or none.
    const struct
    {
        const char *modalidades;
        const char *aspecto;
    } casos[] = {{"ADO", "Donostia"}, {"Coat", "Windows"}, {"Coat", "Basic"}, {"Coat", ""}};
    TempFolder carpeta;
    ParametrosAplicacion.ArchivoINI = carpeta.File(QStringLiteral("QVNWIN.INI"));
    for (const auto &caso : casos) {
        ParametrosAplicacion.ModalidadesInterfaz = QString::fromUtf8(caso.modalidades);
        ParametrosAplicacion.AspectoAplicacion = QString::fromUtf8(caso.aspecto);
        AvisoTema();
        EXPECT_TRUE(servicio.Mostrados.isEmpty()) << caso.modalidades << '/' << caso.aspecto;
        // No file is created either, so a run without a theme does not mark the notice as shown.
        EXPECT_FALSE(QFileInfo::exists(ParametrosAplicacion.ArchivoINI));
    }
}
