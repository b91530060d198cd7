// The carrier master opened from the main menu on a real company: its four
// pages, the web-service settings edited section by section with the access
// key kept encrypted, the label's print formats, each user's local printer
// and the notification channel shown by name.
#include "FixtureMaestros.h"

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <masters/Facttran.h>
#include <masters/ServicioWebTransportista.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the carrier window on one stored carrier and checks what its editors show, what a post
// stores and what is read back. SetUp stores carrier 1 with the text in cfg, opens the window and
// stands on that row. A test calls Editor to fix the next dialog's answers, triggers the dialog,
// and finds what it showed in vistos and opciones; Grabar then posts and comes back to carrier 1.
// Cfg reads the window's own field, while FilasEmpresa reads the stored row.
class Transportistas : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        ArchivoINIPropio();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TRANSPRT"), QStringLiteral("IMPRESO")}));
        Empresa(QStringLiteral("INSERT INTO TRANSPRT (Codigo, Nombre, CfgServicioWeb) VALUES (1, 'Rapido', ?)"), {cfg});
        form = AbrirMenu<TfFACTTRAN>("Transportistas1", "fFACTTRAN");
        ASSERT_TRUE(form);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        mensajes.Mostrados.clear();
    }
    QString Cfg() { return form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))->AsString(); }
    // Saved, the window starts the next carrier: it is left for the one saved.
    void Grabar()
    {
        form->pbConformeClick(nullptr);
        // Being in insert is the sign of a good save; a refused one would still be in edit, and
        // the messages say why.
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert) << mensajes.Textos().join(u'|').toStdString();
        form->pbCancelarClick(nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
    }

    QString cfg = QStringLiteral("Usuario=escrito a mano\r\nsin cabecera");
    TfFACTTRAN *form = nullptr;
};

} // namespace

TEST_F(Transportistas, FourPagesAndTheLocalPrinterItem)
{
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Transportistas"));
    QStringList paginas;
    for (int i = 0; i < form->PageControl1->PageCount(); ++i)
        paginas << form->PageControl1->Pages(i)->Caption();
    EXPECT_EQ(paginas, (QStringList{"General", "Instrucciones", "Servicio Web", "DeCA"}));
    TMenuItem *ficha = form->Item(QStringLiteral("Cerrar1"))->Parent();
    // Positions are taken relative to the item, giving the order DocumentacionElectronica1,
    // separator, AsignarImpresoraLocal1, separator, Cerrar1, whatever stands further up the menu.
    const int item = ficha->IndexOf(form->AsignarImpresoraLocal1);
    EXPECT_EQ(ficha->Items(item - 1)->Caption(), QStringLiteral("-"));
    EXPECT_EQ(ficha->Items(item + 1)->Caption(), QStringLiteral("-"));
    EXPECT_EQ(ficha->Items(item + 2), form->Item(QStringLiteral("Cerrar1")));
    EXPECT_EQ(ficha->Items(item - 2), form->Item(QStringLiteral("DocumentacionElectronica1")));
}

TEST_F(Transportistas, TheServiceSettingsKeepTheirSectionsExtraKeysAndTemplate)
{
    // A text typed by hand without its header: the nine keys, empty.
    Editor({{"ProveedorServicio", "SEUR"}, {"URL", "https://ws.ejemplo.es/envio?a=[1]"}});
    form->EditCfgServicioWebDblClick(nullptr);
    // Usuario comes out empty although cfg has a line for it, because that line stands under no
    // [Configuracion] header.
    EXPECT_EQ(vistos, (QStringList{"ProveedorServicio=", "URL=", "Usuario=", "ClaveAcceso=", "Impresora=", "Copias=",
                                   "HoraTransporte=", "LogActivado=", "ValidarTipoServicio="}));
    EXPECT_TRUE(opciones.contains(QStringLiteral("LogActivado=NO,SI")));
    Grabar();
    EXPECT_TRUE(Cfg().startsWith(QStringLiteral("[Configuracion]\r\nProveedorServicio=SEUR\r\n")));
    EXPECT_TRUE(Cfg().endsWith(QStringLiteral("\r\n[Plantilla]\r\n")));

    // A further key stays after ValidarTipoServicio; a template line with "[" is kept.
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))
        ->SetAsString(Cfg() + QStringLiteral("<envio id=\"[Numero]\"/>\r\n\r\nfin"));
    QString cfgConCuenta = Cfg();
    cfgConCuenta.replace(QStringLiteral("[Plantilla]"), QStringLiteral("Cuenta=77\r\n[Plantilla]"));
    form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))->SetAsString(cfgConCuenta);
    Grabar();
    Editor({{"Copias", "2"}});
    form->EditCfgServicioWebDblClick(nullptr);
    // Index 8 is the ninth and last of the fixed keys, so Cuenta comes tenth, after them.
    EXPECT_EQ(vistos.mid(8), (QStringList{"ValidarTipoServicio=", "Cuenta=77"}));
    // The value has its own "=" and brackets: the key ends at the first "=", and "[1]" inside a
    // line is no section header.
    EXPECT_EQ(vistos.value(1), QStringLiteral("URL=https://ws.ejemplo.es/envio?a=[1]"));
    Grabar();
    const TSeccionesServicioWeb s = SeccionesServicioWeb(Cfg());
    EXPECT_EQ(ValorParametro(QStringLiteral("Cuenta"), s.Configuracion), QStringLiteral("77"));
    EXPECT_EQ(ValorParametro(QStringLiteral("Copias"), s.Configuracion), QStringLiteral("2"));
    // The bracketed [Numero] survives, but the empty line does not: two line breaks went in before
    // "fin" and one comes out.
    EXPECT_EQ(s.Plantilla, QStringLiteral("<envio id=\"[Numero]\"/>\r\nfin"));

    // Cancelling changes nothing.
    const QString antes = Cfg();
    Editor({{"Copias", "9"}}, false);
    form->EditCfgServicioWebDblClick(nullptr);
    EXPECT_EQ(Cfg(), antes);
}

// The key takes three forms: encrypted in the row and in the window's field, a mask in the editor,
// and clear text from LeerConfiguracionTransportista.
TEST_F(Transportistas, TheAccessKeyIsStoredEncryptedShownMaskedAndReadInTheClear)
{
    Editor({{"ClaveAcceso", "s3creta"}, {"Impresora", "Almacen"}});
    form->EditCfgServicioWebDblClick(nullptr);
    Grabar();
    const QString guardado = FilasEmpresa(QStringLiteral("SELECT CfgServicioWeb FROM TRANSPRT")).join(QString());
    EXPECT_FALSE(guardado.contains(QStringLiteral("s3creta")));
    EXPECT_FALSE(Cfg().contains(QStringLiteral("s3creta")));
    // The editor shows the mask; left untouched it keeps the key.
    Editor({{"Usuario", "u1"}});
    form->EditCfgServicioWebDblClick(nullptr);
    // The mask comes back as the value of an untouched key. It has to be recognised and the stored
    // key kept; encrypting the asterisks would lose the key, which the read below would show.
    EXPECT_TRUE(vistos.contains(QStringLiteral("ClaveAcceso=********")));
    Grabar();
    const TConfiguracionTransportista leido = LeerConfiguracionTransportista(1);
    EXPECT_EQ(ValorParametro(QStringLiteral("ClaveAcceso"), leido.Configuracion), QStringLiteral("s3creta"));
    EXPECT_EQ(ValorParametro(QStringLiteral("Usuario"), leido.Configuracion), QStringLiteral("u1"));
    EXPECT_EQ(leido.Impresora, QStringLiteral("Almacen")); // no local printer yet

    // A key typed by hand into the memo is encrypted by the post.
    form->Table1->Edit();
    // ClientSecret is not one of the nine fixed keys and no editor is used, so the encryption must
    // happen at the post and cover this name too.
    form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))
        ->SetAsString(QStringLiteral("[Configuracion]\r\nClientSecret=mano\r\n[Plantilla]\r\n"));
    Grabar();
    EXPECT_FALSE(FilasEmpresa(QStringLiteral("SELECT CfgServicioWeb FROM TRANSPRT"))
                     .join(QString())
                     .contains(QStringLiteral("mano")));
    EXPECT_EQ(ValorParametro(QStringLiteral("ClientSecret"), LeerConfiguracionTransportista(1).Configuracion),
              QStringLiteral("mano"));
}

// Three sources are kept apart: this login's printer, another login's entry under the same key,
// and the printer in the carrier's settings. The login's own wins, and the settings' one is the
// fallback.
TEST_F(Transportistas, EachLoginKeepsItsOwnLocalPrinter)
{
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))->SetAsString(QString());
    Grabar();
    // With the settings text empty there is no printer to override, so the item warns instead of
    // opening its dialog.
    form->AsignarImpresoraLocal1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No hay datos del Servicio Web en este registro.")});

    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("CfgServicioWeb"))
        ->SetAsString(QStringLiteral("[Configuracion]\r\nImpresora=Comun\r\n[Plantilla]\r\n"));
    Grabar();
    // Same key, other section: if the section did not depend on the login, this value would be
    // offered below or overwritten.
    GrabarValorArchivoINI(QString(), QStringLiteral("Configuración otro"), ClaveImpresoraTransportista(1),
                          QStringLiteral("DelOtro"));
    Editor({{"Impresora", "Mia"}});
    form->AsignarImpresoraLocal1Click(nullptr);
    // Starts empty: neither "DelOtro" nor the settings' "Comun" is offered as the current value.
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Impresora=")});
    EXPECT_EQ(LeerConfiguracionPersonal(ClaveImpresoraTransportista(1)), QStringLiteral("Mia"));
    EXPECT_EQ(LeerValorArchivoINI(QString(), QStringLiteral("Configuración otro"), ClaveImpresoraTransportista(1), {}),
              QStringLiteral("DelOtro"));
    EXPECT_EQ(LeerConfiguracionTransportista(1).Impresora, QStringLiteral("Mia"));
    // Emptied, the label goes to the settings' printer.
    Editor({{"Impresora", ""}});
    form->AsignarImpresoraLocal1Click(nullptr);
    EXPECT_EQ(LeerConfiguracionTransportista(1).Impresora, QStringLiteral("Comun"));
}

TEST_F(Transportistas, TheLabelFormatsOfferedAreThoseOfShipments)
{
    // Two formats are of type Envio and one is Factura, which must be left out. The doubled quote
    // is SQL for O'NEIL, a code that would break a list handled with unescaped quotes.
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, TipoDocumento) VALUES ('ETQ', 'Envio'), ('FAC', 'Factura'), "
                           "('O''NEIL', 'Envio')"));
    Editor({{"ImpresoEtiquetaEnvio", "ETQ"}});
    form->EditInstruccionesDblClick(nullptr);
    EXPECT_EQ(vistos, QStringList{QStringLiteral("ImpresoEtiquetaEnvio=Por Defecto")});
    const QString lista = opciones.join(u'|');
    EXPECT_TRUE(lista.contains(QStringLiteral("ETQ"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("O'NEIL"))) << lista.toStdString();
    EXPECT_FALSE(lista.contains(QStringLiteral("FAC"))) << lista.toStdString();
    Grabar();
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Instrucciones FROM TRANSPRT")),
              QStringList{QStringLiteral("ImpresoEtiquetaEnvio=ETQ\r\n")});
}

TEST_F(Transportistas, TheNotificationChannelIsShownByName)
{
    // Codes 0 to 2 have names; an unknown code such as 5 and a null both give an empty text, not
    // an error.
    const struct
    {
        QVariant valor;
        const char *texto;
    } casos[] = {{0, "Email"}, {1, "SMS"}, {2, "WhatsApp"}, {5, ""}, {QVariant(), ""}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoCanalNotificacion(c.valor), QString::fromUtf8(c.texto)) << c.texto;
    form->EditCanalNotificacion->SetItemIndex(2);
    // The handler is called directly to stand for the user's pick; the number 2 is what gets
    // stored, not the name.
    form->EditCanalNotificacionSelect(form->EditCanalNotificacion);
    Grabar();
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT CanalNotificacion FROM TRANSPRT")), QStringList{QStringLiteral("2")});
    Empresa(QStringLiteral("UPDATE TRANSPRT SET CanalNotificacion = 5"));
    form->pbRefrescarClick(nullptr);
    EXPECT_EQ(form->EditCanalNotificacion->Text(), QString());
}

// Pictures of the four pages of a carrier with its settings, written where
// QVN_CAPTURAS says (nothing without it).
TEST_F(Transportistas, PicturesOfTheFourPages)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // The skip ends the test here, so a run without the variable writes no pictures and reports
    // the test as skipped.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS names no folder";
    Empresa(QStringLiteral("UPDATE TRANSPRT SET Direccion = 'Polígono Sur 4', Poblacion = 'Getafe', Telefono = "
                           "'910000000', Instrucciones = 'Recoger antes de las 12:00', CfgServicioWeb = ?, "
                           "MatriculaVehiculo = '1234-BCD', CanalNotificacion = 1, DireccionNotificacion = "
                           "'600000000', NombreNotificacion = 'Tráfico' WHERE Codigo = 1"),
            {QStringLiteral("[Configuracion]\r\nProveedorServicio=SEUR\r\nURL=https://ws.ejemplo.es\r\nUsuario=envios"
                            "\r\nClaveAcceso=\r\n[Plantilla]\r\n")});
    form->Table1->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({1}));
    QDir().mkpath(carpeta);
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        TTabSheet *pagina = form->PageControl1->Pages(i);
        form->PageControl1->SetActivePage(pagina);
        // Lets the newly chosen page be laid out and painted before the window is grabbed.
        Application().ProcessMessages();
        // Pages count from 1 in the file name. The check is that the file could be written, not
        // what the picture shows.
        EXPECT_TRUE(
            form->grab().save(carpeta + QStringLiteral("/transportista-%1-%2.png").arg(i + 1).arg(pagina->Name())));
    }
}
