// The master of the EDI translator configurations opened by its form name:
// a new row's message and syntax, the syntax list, and its template read
// from and written to a text file.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <edi/MDOdette.h>
#include <edi/Odetcfgm.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/ui/DBCtrls.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test starts with the master already open on two configurations, one with a template and one
// without, and with the messages of the opening cleared.
class ConfiguracionesEDI : public NegocioFixture
{
protected:
    // The form is opened by its name, so its module has to be registered before the program
    // starts.
    void AntesDeArrancar() override { RegistrarModulosEDI(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CFGEDI")}));
        Empresa(QStringLiteral("INSERT INTO CFGEDI (Codigo, TipoMensaje, FormatoMensaje, Instrucciones) VALUES "
                               "('RSP', 'ORDRSP', 'EDIFACT', 'antigua'), ('VACIA', 'INVOIC', 'EDIFACT', '')"));
        form = dynamic_cast<TfODETCFGM *>(AbrirProgramaAutorizado(
            QStringLiteral("Maestro de Configuración de Mensajes EDI"), QStringLiteral("fODETCFGM")));
        ASSERT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The file dialogs are replaced by functions that hold references to a test's local
        // variables; they must be gone before another test could call them.
        TModuloDatos::DialogosArchivo() = {};
        NegocioFixture::TearDown();
    }
    QString Instrucciones() { return form->Table1->FieldByName(QStringLiteral("Instrucciones"))->AsString(); }
    // A file of the test's folder with this text.
    QString Fichero(const QString &Nombre, const QByteArray &Texto)
    {
        const QString ruta = Carpeta() + u'/' + Nombre;
        QFile archivo(ruta);
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(Texto);
        // The file is closed when the local object is destroyed on return, so the caller finds it
        // complete.
        return ruta;
    }

    TfODETCFGM *form = nullptr;
};

TEST_F(ConfiguracionesEDI, ANewConfigurationIsADespatchAdviceInEDIFACT)
{
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Configuración de Mensajes EDI"));
    form->AgregarClick(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("TipoMensaje"))->AsString(), QStringLiteral("DESADV"));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("FormatoMensaje"))->AsString(), QStringLiteral("EDIFACT"));
    auto *formatos = dynamic_cast<TDBComboBox *>(form->FindComponent(QStringLiteral("ComboFormatoMensaje")));
    ASSERT_TRUE(formatos);
    QStringList lista;
    // The syntax list is compared from X12 to its end, so the check also fails if an entry is
    // added after NexMart.
    for (int i = 0; i < formatos->count(); ++i)
        lista << formatos->itemText(i);
    EXPECT_EQ(lista.mid(lista.indexOf(QStringLiteral("X12"))), (QStringList{"X12", "NexMart"}));
}

TEST_F(ConfiguracionesEDI, ATemplateIsImportedOnlyWhileEditedAndExportedAsItIs)
{
    // The literal is split because A and D are hexadecimal digits and would be read as part of the
    // escape. The byte D1 is Ñ in the Windows Latin code page, so the file is not UTF-8.
    const QString origen = Fichero(QStringLiteral("plantilla.txt"), "[CABECERA]\r\nNAD+BY+\xD1"
                                                                    "AND\r\n");
    // Stands in for the user's choice in the open dialog; the path returned is the file chosen.
    TModuloDatos::DialogosArchivo().Abrir = [&](const QString &, const QString &, const QString &) { return origen; };
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("RSP")}));
    // The table is only being browsed, so the import must leave the old template alone.
    form->pbImportarClick(nullptr);
    EXPECT_EQ(Instrucciones(), QStringLiteral("antigua"));
    form->Table1->Edit();
    form->pbImportarClick(nullptr);
    EXPECT_EQ(Instrucciones(), QStringLiteral("[CABECERA]\r\nNAD+BY+ÑAND\r\n"));

    const QString destino = Carpeta() + QStringLiteral("/exportada.txt");
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &) {
        return destino;
    };
    // The row is still being edited, so what is exported is the text on screen and not the one
    // stored.
    form->pbExportarClick(nullptr);
    QFile exportada(destino);
    ASSERT_TRUE(exportada.open(QIODevice::ReadOnly));
    // The same bytes as the file imported: Ñ goes back to one byte and the line ends are kept.
    EXPECT_EQ(exportada.readAll(), QByteArray("[CABECERA]\r\nNAD+BY+\xD1"
                                              "AND\r\n"));
    // Drops the imported text, so the move to the next row does not have to store it.
    form->pbCancelarClick(nullptr);

    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("VACIA")}));
    const QString vacia = Carpeta() + QStringLiteral("/vacia.txt");
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &) { return vacia; };
    form->pbExportarClick(nullptr);
    // An empty template still creates its file, with no bytes in it and no message.
    EXPECT_TRUE(QFile::exists(vacia));
    EXPECT_EQ(QFile(vacia).size(), 0);
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(ConfiguracionesEDI, TheFontChosenAppliesToThisWindowsTemplate)
{
    // The font dialog is a global function, so the real one is kept and put back right after the
    // click, before any assertion can end the test.
    const auto dialogo = DialogoFuente;
    DialogoFuente = [](QFont &Fuente) {
        Fuente.setPointSize(17);
        return true;
    };
    form->pbFontClick(nullptr);
    DialogoFuente = dialogo;
    auto *memo = dynamic_cast<QWidget *>(form->ControlCampo(QStringLiteral("Instrucciones")));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->font().pointSize(), 17);
    // Only the template's box changes; the form's own font must not follow it.
    EXPECT_NE(form->font().pointSize(), 17);
}

TEST_F(ConfiguracionesEDI, WithoutTheProcessModificarImpresosItOpensReadOnly)
{
    // The form opened by SetUp was opened with full rights. It is closed, the process is denied to
    // the user, and a new opening has to take the restriction into account.
    form->Close();
    ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ProcesosNoAutorizados"),
                                            QStringLiteral("Modificar Impresos"));
    auto *soloLectura =
        dynamic_cast<TfODETCFGM *>(AbrirProgramaAutorizado(QStringLiteral("Maestro de Configuración de Mensajes EDI"),
                                                           QStringLiteral("fODETCFGM"), QStringLiteral("Create")));
    ASSERT_TRUE(soloLectura);
    EXPECT_TRUE(soloLectura->Table1->ReadOnly());
    // The table itself refuses the new row by throwing, so the restriction does not depend on the
    // buttons being disabled.
    EXPECT_ANY_THROW(soloLectura->Table1->Append());
}

} // namespace
