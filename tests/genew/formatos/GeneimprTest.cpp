// The print formats window on a real company, driven as a user would: the
// company chosen in the search, typing into the record, the keys through the
// form's key handler, the file dialogs and the print preview through scripts.
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/formatos/Geneimpr.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/data/ClientDataSet.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/ModalScript.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

using namespace qvn;
using namespace qvn::test;

namespace {

// A small format program with CR LF between its lines: one section with a box, a font and a field.
// It is the default for Formato and is typed into a new record by the F9 test.
const QString kInstrucciones =
    QStringLiteral("[CABECERA]\r\nRect=10;10;200;60;2;Azul;;Amarillo;Solido\r\nFont=Arial;20;Rojo;Negrita\r\n"
                   "Camp=20;20;0;CodigoTemporal");

// Runs the print formats window against a company database. The global hooks that tests replace
// are kept beforehand and put back in TearDown, and the print system is one that records, with a
// single known printer.
class Geneimpr : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // The abbreviation is what the window puts before its caption, as in E1: Configuración de
        // Impresos.
        General(QStringLiteral("UPDATE EMPRESA SET Abreviatura = 'E1' WHERE Codigo = 1"));
        RegistrarConfiguracionImpresos();
        // These two hooks are global, so their values are kept before a test can change them.
        dialogo = EjecutarDialogoArchivo;
        parametro = ParametroGeneralImpreso;
        impresoras.PrinterList = {TPrinterInfo{QStringLiteral("Laser Oficina")}};
        SetPrintSystem(&impresoras);
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp just returns from that function. The wrapper makes
        // this one stop as well, so nothing below runs on a half-built company.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("IMPRESO"), QStringLiteral("CTRLIMPR"), QStringLiteral("PARAGENE")}));
        // Messages shown while starting are dropped, because several tests require that none were
        // shown.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The hook set by Elegir holds a pointer to this fixture, so it must be gone before the
        // fixture is.
        EjecutarDialogoArchivo = dialogo;
        ParametroGeneralImpreso = parametro;
        SetPrintSystem(nullptr);
        NegocioFixture::TearDown();
    }
    // Opened as from the menu: the company is chosen first.
    TfGENEIMPR *Abrir(int empresa = 1)
    {
        // Opening the window brings up the company search, so the answer is queued first. A
        // company that is not in the list cancels the search, and the window then closes by
        // itself.
        TModalScript guion;
        guion.Answer(ElegirEnBusqueda(QStringLiteral(""), QStringLiteral("Codigo"), empresa));
        TForm *form = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fGENEIMPR")), form, QStringLiteral("fGENEIMPR"));
        // The cast gives null if no window was opened or it is of another class, so callers check
        // the result before using it.
        return dynamic_cast<TfGENEIMPR *>(form);
    }
    void Formato(const QString &codigo, const QString &descripcion, const QString &instrucciones = kInstrucciones)
    {
        // The text is bound as parameters, which lets instructions with quotes or line breaks
        // arrive unchanged. Type, mode, paper and printer are the same for each format made here.
        Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, "
                               "ImpresoraPorDefecto, Instrucciones) VALUES (?, ?, 'Factura', 'Grafico', 'A4', "
                               "'Predeterminada', ?)"),
                {codigo, descripcion, instrucciones});
    }
    // Calls the form's key handler directly, so neither the focus nor the event queue plays a
    // part.
    static void Tecla(TForm *form, Word tecla) { form->OnKeyDown()(form, tecla, {}); }
    // F5, the menu item's shortcut.
    static void Agregar(TfGENEIMPR *form) { form->Item(QStringLiteral("Agregar"))->Click(); }
    static QString Campo(TfGENEIMPR *form, const char *campo)
    {
        return form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
    }
    // Writes straight into the field of the open table, past the edit control and its exit
    // handler. The table must already be in insert or edit state.
    static void Poner(TfGENEIMPR *form, const char *campo, const QString &valor)
    {
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetAsString(valor);
    }
    void ControlGeneral(const QString &valor)
    {
        // The table is left with this single row. ParamGenerales is refreshed afterwards, since
        // the row was written by a separate statement and the open table would go on showing the
        // earlier one.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, ControlImpresionGeneral) VALUES (1, ?)"), {valor});
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
    }
    // The file dialogs answer with this path and keep their titles.
    void Elegir(const QString &path)
    {
        // The path is captured by value and outlives the call. Returning true means the user
        // accepted, and the title and filters are kept for later checks in the order the dialogs
        // open.
        EjecutarDialogoArchivo = [this, path](QFileDialog &Dialogo) {
            titulos << Dialogo.windowTitle();
            filtros << Dialogo.nameFilters().join(QStringLiteral(";;"));
            Dialogo.selectFile(path);
            return true;
        };
    }
    // The warnings joined by a bar, so one comparison checks both their text and their number; an
    // empty string means there were none.
    QString Avisos() { return mensajes.Textos(QStringLiteral("A")).join(u'|'); }

    TRecordingPrintSystem impresoras;
    std::function<bool(QFileDialog &)> dialogo;
    std::function<QString(const QString &)> parametro;
    QStringList titulos, filtros;
};

} // namespace

TEST_F(Geneimpr, OpensOnTheChosenCompanyWithItsPagesAndLists)
{
    auto *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("E1: Configuración de Impresos"));
    EXPECT_EQ(form->FormStyle(), TFormStyle::fsNormal);
    EXPECT_TRUE(form->Table1->Active());
    EXPECT_TRUE(form->Historial->Active());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabInstrucciones);
    EXPECT_EQ(form->PageControl1->PageCount(), 3);
    EXPECT_EQ(form->TabAdicional->Caption(), QStringLiteral("Adicional"));
    EXPECT_EQ(form->TabHistorial->Caption(), QStringLiteral("Historial"));
    // The 106 entries include the empty one at the front, which lets a format have no type.
    const QStringList tipos = TfGENEIMPR::TiposDocumento();
    EXPECT_EQ(tipos.size(), 106);
    EXPECT_EQ(tipos.first(), QString());
    EXPECT_EQ(tipos.value(1), QStringLiteral("10T"));
    EXPECT_EQ(tipos.last(), QStringLiteral("Visita"));
    // Two fixed choices come before the installed printers, of which the recording print system
    // has one.
    QStringList impresorasOfrecidas;
    for (int i = 0; i < form->ComboImpresoraPorDefecto->count(); ++i)
        impresorasOfrecidas << form->ComboImpresoraPorDefecto->itemText(i);
    EXPECT_EQ(impresorasOfrecidas, (QStringList{QStringLiteral("Predeterminada"), QStringLiteral("Ninguna"),
                                                QStringLiteral("Laser Oficina")}));
    // The company's tables, not the general database's.
    QStringList tablas;
    for (int i = 0; i < form->ComboTablaControlImpresion->count(); ++i)
        tablas << form->ComboTablaControlImpresion->itemText(i);
    EXPECT_TRUE(tablas.contains(QStringLiteral("IMPRESO")));
    EXPECT_FALSE(tablas.contains(QStringLiteral("USUARIO")));
    // The hints carry accents, so they are read as UTF-8 when compared.
    const struct
    {
        TSpeedButton *boton;
        const char *hint;
    } botones[] = {
        {form->pbPrevisualizar_Simular, "Salvar y Simular la previsualización del informe"},
        {form->pbFont, "Cambiar el font de las instrucciones"},
        {form->pbImportar, "Importar las instrucciones desde un fichero de texto (ASCII)"},
        {form->pbExportar, "Exportar las instrucciones a un fichero de texto (ASCII)"},
    };
    for (const auto &b : botones)
        EXPECT_EQ(b.boton->Hint(), QString::fromUtf8(b.hint));
    // The editor's font is the user's choice for this window only.
    form->ElegirFuente = [](QFont &Fuente) {
        Fuente = QFont(QStringLiteral("Liberation Serif"), 14);
        return true;
    };
    form->pbFont->Click();
    EXPECT_EQ(form->MemoInstrucciones->font().family(), QStringLiteral("Liberation Serif"));
    // F1: the topic of the caption without the company's abbreviation.
    SesionAplicacion.MapaQVNWIN = {QStringLiteral("Configuración de Impresos=512")};
    QString tema;
    // The launcher is global and the replacement writes to a local variable, so the former one is
    // put back as soon as the key has been handled.
    const auto lanzador = LanzadorAyuda;
    LanzadorAyuda = [&tema](const QString &Tema) { tema = Tema; };
    Tecla(form, vk::VK_F1);
    LanzadorAyuda = lanzador;
    EXPECT_EQ(tema, QStringLiteral("512"));
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

// Print formats carry no electronic documentation: the item is disabled in
// every state and does nothing when its click is reached by name.
TEST_F(Geneimpr, ElectronicDocumentationIsDisabledAndInertInEveryState)
{
    Formato(QStringLiteral("F1"), QStringLiteral("Factura"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    TMenuItem *item = form->Item(QStringLiteral("DocumentacionElectronica1"));
    int llamadas = 0;
    // This is a copy of the whole set of services, so assigning it back later also undoes the
    // counting hook set on the next line.
    const auto servicios = ServiciosMaestro();
    ServiciosMaestro().DocumentacionElectronica = [&](const QString &, const QString &) { ++llamadas; };
    // The item is checked while browsing, while inserting and after cancelling, since changes of
    // state are where menu items get enabled again.
    EXPECT_FALSE(item->Enabled());
    Agregar(form);
    EXPECT_FALSE(item->Enabled());
    form->pbCancelarClick(nullptr);
    EXPECT_FALSE(item->Enabled());
    // Calling the handler skips the disabled item, so the count proves that the handler itself
    // does nothing.
    form->DocumentacionElectronica1Click(item);
    ServiciosMaestro() = servicios;
    EXPECT_EQ(llamadas, 0);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(Geneimpr, CancellingTheCompanyClosesTheWindowAndKeepsTheActiveCompany)
{
    // A QPointer turns null when its object is deleted. The window is freed through the message
    // queue, so the messages are processed before the pointer is checked.
    QPointer<TfGENEIMPR> form = Abrir(99); // not among the companies: the search is cancelled
    Application().ProcessMessages();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
}

TEST_F(Geneimpr, NewFormatDefaultsAndTheRulesBeforeSaving)
{
    // Each row has the general print control, the values typed, whether the row is saved, the
    // warning expected and the paper size that ends up stored.
    struct Caso
    {
        const char *general, *codigo, *modo, *formato, *control, *tabla;
        bool grabado;
        const char *aviso, *formatoGrabado;
    };
    // ASCII stores Sin Formato whatever paper was typed, while Texto keeps A5. With no general
    // control, or Ninguno, a mode without a table passes (B1, B2). Once a control is active, mode
    // and table go together: B3 lacks the table, B4 lacks the mode, and B5 has both and is saved.
    // A code of one blank is refused in each case.
    const Caso casos[] = {
        {"", "A1", "ASCII", "A4", "", "", true, "", "Sin Formato"},
        {"", "A2", "Texto", "A5", "", "", true, "", "A5"},
        {"", "B1", "Grafico", "A4", "Bloqueo", "", true, "", "A4"},
        {"Ninguno", "B2", "Grafico", "A4", "Bloqueo", "", true, "", "A4"},
        {"Advertencia", "B3", "Grafico", "A4", "Bloqueo", "", false,
         "¡Debe indicar una tabla para el Control de Impresión!", ""},
        {"Por Impreso (Bloqueo)", "B4", "Grafico", "A4", "", "FACTURA", false,
         "¡Debe indicar una modalidad para el Control de Impresión!", ""},
        {"Advertencia", "B5", "Grafico", "A4", "Advertencia", "FACTURA", true, "", "A4"},
        {"", " ", "Grafico", "A4", "", "", false, "¡No es posible crear registros con el código en blanco!", ""},
    };
    for (const Caso &c : casos) {
        // The general control is written before the window opens, so the window works with this
        // row's value from the start.
        ControlGeneral(QString::fromUtf8(c.general));
        auto *form = Abrir();
        ASSERT_TRUE(form);
        mensajes.Mostrados.clear();
        Agregar(form);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
        // These are the defaults of a new row, read before anything is typed over them.
        EXPECT_EQ(Campo(form, "TipoDocumento"), QStringLiteral("Otro"));
        EXPECT_EQ(Campo(form, "Modo"), QStringLiteral("Grafico"));
        EXPECT_EQ(Campo(form, "Formato"), QStringLiteral("A4"));
        EXPECT_EQ(Campo(form, "ImpresoraPorDefecto"), QStringLiteral("Predeterminada"));
        EXPECT_EQ(Campo(form, "ControlImpresion"), QString());
        Poner(form, "Codigo", QString::fromUtf8(c.codigo));
        Poner(form, "Modo", QString::fromUtf8(c.modo));
        Poner(form, "Formato", QString::fromUtf8(c.formato));
        Poner(form, "ControlImpresion", QString::fromUtf8(c.control));
        Poner(form, "TablaControlImpresion", QString::fromUtf8(c.tabla));
        form->pbConforme->Click();
        EXPECT_EQ(Avisos(), QString::fromUtf8(c.aviso)) << c.codigo;
        // A refused row is not in the table, so the query finds nothing and gives an empty string,
        // which is what the refused cases expect.
        const QVariant formato = EscalarEmpresa(QStringLiteral("SELECT Formato FROM IMPRESO WHERE Codigo = ?"),
                                                {QString::fromUtf8(c.codigo)});
        EXPECT_EQ(formato.toString(), QString::fromUtf8(c.formatoGrabado)) << c.codigo;
        // Saved: the next new row is started; refused: the row stays as typed.
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert) << c.codigo;
        // The state is insert in both outcomes, so the code tells them apart: empty when the save
        // went through and a new row began, still the typed one when it was refused.
        EXPECT_EQ(Campo(form, "Codigo"), c.grabado ? QString() : QString::fromUtf8(c.codigo)) << c.codigo;
        // The pending row is dropped before closing, and the messages are processed so that the
        // next turn of the loop starts without this window.
        form->Table1->Cancel();
        form->Close();
        Application().ProcessMessages();
    }
}

TEST_F(Geneimpr, AnExistingCodeAndAFailedInsertAreReported)
{
    Formato(QStringLiteral("FAC"), QStringLiteral("Factura"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    Agregar(form);
    // The repeated code is met twice: first on leaving the edit, where the handler looks for it,
    // and then on saving.
    form->EditCodigo->setText(QStringLiteral("FAC"));
    form->EditCodigo->SetFocus();
    form->EditCodigoExit(form->EditCodigo);
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Ya existe el registro !"));
    mensajes.Mostrados.clear();
    // The code is put into the field directly, so the save is tried although the edit has already
    // warned. The insert fails, the user is told, and the table still has one row.
    Poner(form, "Codigo", QStringLiteral("FAC"));
    form->pbConforme->Click();
    EXPECT_EQ(Avisos(), QStringLiteral("¡ El registro no ha sido grabado !"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM IMPRESO")).toInt(), 1);
}

// The type and the paper size take only what their lists offer ("Otro", a new
// row's type, among them): nothing typed there becomes a format's type.
TEST_F(Geneimpr, TheTypeAndPaperListsTakeOnlyTheirValues)
{
    auto *form = Abrir();
    ASSERT_TRUE(form);
    for (const char *campo : {"TipoDocumento", "Formato"}) {
        // A list that cannot be edited takes nothing but its own entries, so no free text can
        // reach the field.
        auto *combo = dynamic_cast<TDBComboBox *>(form->ControlCampo(QString::fromUtf8(campo)));
        ASSERT_TRUE(combo) << campo;
        EXPECT_FALSE(combo->isEditable()) << campo;
    }
    // A new row starts with the type Otro, so the list must offer it, or the box could not show
    // the default.
    EXPECT_TRUE(TfGENEIMPR::TiposDocumento().contains(QStringLiteral("Otro")));
    Agregar(form);
    Poner(form, "Codigo", QStringLiteral("ALB"));
    form->pbConforme->Click();
    EXPECT_EQ(Avisos(), QString());
    // Just the code was typed; type and paper come from the defaults. Joining both columns checks
    // them with one query.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT TipoDocumento + '|' + Formato FROM IMPRESO WHERE Codigo = 'ALB'"))
                  .toString(),
              QStringLiteral("Otro|A4"));
    // The save has already begun another new row, which is dropped here.
    form->Table1->Cancel();
}

TEST_F(Geneimpr, InstruccionesTravelByteForByteThroughATextFile)
{
    // CR LF lines, trailing blank lines, accents, the euro and an unassigned byte of the code page.
    const QByteArray bytes("[CABECERA]\r\nText=10;20;0;Se\xF1or \x80 \x81\r\n\r\nFont=Arial;10\r\n\r\n\r\n");
    // The byte 81 has no character in Windows-1252. It has to be stored as the code point U+0081
    // and come out as the same byte, or a program would change by being exported and imported.
    const QString entrada = folder.File(QStringLiteral("entrada.txt"));
    QFile archivo(entrada);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
    archivo.close();
    // ORIGEN starts empty and DESTINO with other text, so an import that appended instead of
    // replacing would be noticed.
    Formato(QStringLiteral("ORIGEN"), QStringLiteral("Origen"), QString());
    Formato(QStringLiteral("DESTINO"), QStringLiteral("Destino"), QStringLiteral("viejo"));

    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("ORIGEN")}));
    Elegir(entrada);
    form->pbImportar->Click();
    // Importing puts the record into edit state and stores nothing yet; the save button does that.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    form->pbConforme->Click();
    // Saving starts a new row: the saved one is found again.
    form->Table1->Cancel();
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("ORIGEN")}));
    // The stored text keeps the CR LF pairs and the blank lines at the end, which trimming or
    // splitting into lines would lose.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = 'ORIGEN'")).toString(),
              QStringLiteral("[CABECERA]\r\nText=10;20;0;Señor € \u0081\r\n\r\nFont=Arial;10\r\n\r\n\r\n"));

    const QString salida = folder.File(QStringLiteral("salida.txt"));
    Elegir(salida);
    form->pbExportar->Click();
    QFile exportado(salida);
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    // The exported file must match the first one byte for byte, so decoding and encoding are exact
    // opposites for this content.
    EXPECT_EQ(exportado.readAll(), bytes);

    // Another format takes the same program.
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("DESTINO")}));
    // The file just exported is now the source for a second format; its own export must give the
    // same bytes again.
    Elegir(salida);
    form->pbImportar->Click();
    form->pbConforme->Click();
    form->Table1->Cancel();
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("DESTINO")}));
    const QString segunda = folder.File(QStringLiteral("segunda.txt"));
    Elegir(segunda);
    form->pbExportar->Click();
    QFile reexportado(segunda);
    ASSERT_TRUE(reexportado.open(QIODevice::ReadOnly));
    EXPECT_EQ(reexportado.readAll(), bytes);
    // Import and export each open one dialog, so the titles follow the order of the four clicks.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Importar desde un Archivo de Texto"),
                                    QStringLiteral("Exportar a un Archivo de Texto"),
                                    QStringLiteral("Importar desde un Archivo de Texto"),
                                    QStringLiteral("Exportar a un Archivo de Texto")}));
    EXPECT_EQ(filtros.first(), QStringLiteral("Archivos de Texto (*.TXT);;Todos los Archivos (*.*)"));
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(Geneimpr, ACharacterWithoutAWindowsByteRefusesTheExport)
{
    // The arrow can be stored in the database but has no byte in Windows-1252, the code page of
    // the text files.
    Formato(QStringLiteral("FLECHA"), QStringLiteral("Flecha"), QStringLiteral("Text=1;1;0;a \u2192 b"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("FLECHA")}));
    const QString salida = folder.File(QStringLiteral("flecha.txt"));
    Elegir(salida);
    form->pbExportar->Click();
    EXPECT_EQ(Avisos(), QStringLiteral("¡Imposible exportar las instrucciones!. Motivo: el carácter \"\u2192\" no "
                                       "existe en la página de códigos Windows-1252"));
    // The refusal has to come before the file is created, so that no empty or partial program is
    // left behind.
    EXPECT_FALSE(QFile::exists(salida));
}

TEST_F(Geneimpr, TypedLinesInTheEditorAreStoredWithCrLf)
{
    // The stored text has CR LF, while the editor works with plain line feeds. The line added
    // below must be stored like the earlier ones, without a mixture of both endings.
    Formato(QStringLiteral("FAC"), QStringLiteral("Factura"), QStringLiteral("a\r\nb"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("FAC")}));
    form->MemoInstrucciones->setFocus();
    form->MemoInstrucciones->moveCursor(QTextCursor::End);
    form->MemoInstrucciones->insertPlainText(QStringLiteral("\nc"));
    // The focus leaves the editor before the click, as it would when a user goes to the button.
    form->pbConforme->SetFocus();
    form->pbConforme->Click();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = 'FAC'")).toString(),
              QStringLiteral("a\r\nb\r\nc"));
}

TEST_F(Geneimpr, WithoutTheProcessModificarImpresosTheTablesRefuseEveryChange)
{
    Formato(QStringLiteral("FAC"), QStringLiteral("Factura"));
    // The process is taken from the user before the window is opened, as the tables are expected
    // to be read-only from then on.
    ModuloDatos->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ProcesosNoAutorizados"),
                                            QStringLiteral("Modificar Impresos"));
    auto *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Table1->ReadOnly());
    EXPECT_TRUE(form->Historial->ReadOnly());
    // The tables themselves refuse the change, so it does not matter from which button, key or
    // handler it is tried.
    EXPECT_ANY_THROW(form->Table1->Append());
    EXPECT_ANY_THROW(form->Table1->Edit());
    // Browsing and exporting go on.
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("FAC")}));
    const QString salida = folder.File(QStringLiteral("fac.txt"));
    Elegir(salida);
    form->pbExportar->Click();
    EXPECT_TRUE(QFile::exists(salida));
}

TEST_F(Geneimpr, F9SavesAndPreviewsTheFormatSimulated)
{
    // Answers 150 for the preview zoom and nothing for the other general parameters, so the zoom
    // seen in the preview can come from here alone.
    ParametroGeneralImpreso = [](const QString &Columna) {
        return Columna == u"FmtVisualizacionPrevia" ? QStringLiteral("150") : QString();
    };
    auto *form = Abrir();
    ASSERT_TRUE(form);
    Agregar(form);
    Poner(form, "Codigo", QStringLiteral("FAC"));
    Poner(form, "Descripcion", QStringLiteral("Factura 1/2024: A.B"));
    Poner(form, "Instrucciones", kInstrucciones);

    TModalScript guion;
    QString titulo, formato, propuesto;
    bool simulacion = false;
    int zoom = 0, paginas = 0;
    // This runs while the preview is open, inside the handling of F9. What holds just during the
    // preview, such as FormatoImpreso, is copied to local variables to be checked afterwards.
    guion.Answer([&](TForm &Form) {
        auto *vista = dynamic_cast<TfGENELIMP *>(&Form);
        ASSERT_TRUE(vista) << Form.Name().toStdString();
        titulo = vista->Caption();
        zoom = vista->SpinEditZoom->value();
        paginas = vista->ContadorPaginas();
        simulacion = vista->Trabajo.Composicion.Simulacion;
        formato = FormatoImpreso;
        // The proposed file name is kept and an empty path returned, which is the answer of a user
        // who cancels, so no PDF is written.
        vista->PedirArchivoPDF = [&](const QString &Propuesto) {
            propuesto = Propuesto;
            return QString();
        };
        vista->pbPDF_ExportarClick();
        // The picture is saved when the variable names a folder; the checks do not depend on it.
        if (qEnvironmentVariableIsSet("QVN_CAPTURAS"))
            vista->grab().save(QDir(qEnvironmentVariable("QVN_CAPTURAS")).filePath("geneimpr-vista.png"));
    });
    Tecla(form, vk::VK_F9);
    EXPECT_EQ(guion.Pending(), 0);
    // The new format is saved and previewed, not the next empty row.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM IMPRESO WHERE Codigo = 'FAC'")).toString(),
              QStringLiteral("Factura 1/2024: A.B"));
    // Saving starts an empty new row, as the state further down shows, so the code to preview must
    // be held before that happens.
    EXPECT_EQ(formato, QStringLiteral("FAC"));
    EXPECT_EQ(titulo, QStringLiteral("Previsualización de Factura 1/2024: A.B"));
    EXPECT_EQ(zoom, 150);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(simulacion);
    // The slash becomes a hyphen, and the colon and the dot become blanks. The colon was already
    // followed by a blank, hence the two in a row after 2024.
    EXPECT_EQ(propuesto, QStringLiteral("Factura 1-2024  A B"));
    // The globals that steer the simulation are back to empty and false, or the next real print
    // would be taken for a simulated preview.
    EXPECT_TRUE(FormularioSimulacionImpreso.isEmpty());
    EXPECT_FALSE(VisualizacionPreviaImpreso);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();

    // A changed existing format is previewed as changed; a refused save previews nothing.
    form->Table1->Cancel();
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("FAC")}));
    // The change is not saved by hand: the preview button has to save it first, and the new title
    // proves that it did.
    form->Table1->Edit();
    Poner(form, "Descripcion", QStringLiteral("Factura nueva"));
    guion.Answer([&](TForm &Form) { titulo = Form.Caption(); });
    form->pbPrevisualizar_Simular->Click();
    EXPECT_EQ(titulo, QStringLiteral("Previsualización de Factura nueva"));
    Agregar(form);
    Poner(form, "Codigo", QStringLiteral(" "));
    // This answer must remain unused. One pending answer after F9 shows that no preview was opened
    // once the save was refused.
    guion.Answer([&](TForm &) { titulo = QStringLiteral("mostrada"); });
    Tecla(form, vk::VK_F9);
    EXPECT_EQ(guion.Pending(), 1);
    EXPECT_EQ(Avisos(), QStringLiteral("¡No es posible crear registros con el código en blanco!"));
}

TEST_F(Geneimpr, TheHistoryShowsThePrintsOfTheCurrentFormatOnly)
{
    Formato(QStringLiteral("FAC"), QStringLiteral("Factura"));
    Formato(QStringLiteral("ALB"), QStringLiteral("Albaran"));
    // Prints 1 and 3 belong to FAC and print 2 to ALB, so the history of FAC must skip the one in
    // the middle.
    const struct
    {
        int id;
        const char *impreso, *clave;
    } filas[] = {{1, "FAC", "1|2024"}, {2, "ALB", "7"}, {3, "FAC", "2|2024"}};
    for (const auto &f : filas)
        Empresa(QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, ClaveRegistro, Fecha, Hora, "
                               "CodigoUsuario) VALUES (?, ?, 'FACTURA', ?, '2026-12-01', '1899-12-30 10:00', 'ADMIN')"),
                {f.id, QString::fromUtf8(f.impreso), QString::fromUtf8(f.clave)});
    auto *form = Abrir();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("FAC")}));
    QStringList claves;
    // The walk starts at the first row because the history follows the current format and may
    // stand anywhere.
    for (form->Historial->First(); !form->Historial->Eof(); form->Historial->Next())
        claves << form->Historial->FieldByName(QStringLiteral("ClaveRegistro"))->AsString();
    EXPECT_EQ(claves, (QStringList{QStringLiteral("1|2024"), QStringLiteral("2|2024")}));
    // The hour is stored on 1899-12-30, day zero of TDateTime, so the field shows a time without a
    // date.
    EXPECT_EQ(form->Historial->FieldByName(QStringLiteral("Hora"))->DisplayText(), QStringLiteral("10:00:00"));
    QStringList titulosGrid;
    for (int i = 0; i < form->DBGridHistorial->Columns().Count(); ++i)
        titulosGrid << form->DBGridHistorial->Columns().Items(i)->Title().Caption();
    EXPECT_EQ(titulosGrid, (QStringList{QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Tabla"),
                                        QStringLiteral("N.Documento (Clave Registro)"), QStringLiteral("Usuario"),
                                        QStringLiteral("Id")}));
    // The user may change formats here, and the history refuses an edit all the same.
    EXPECT_ANY_THROW(form->Historial->Edit());
    if (qEnvironmentVariableIsSet("QVN_CAPTURAS")) {
        form->PageControl1->SetActivePage(form->TabHistorial);
        form->grab().save(QDir(qEnvironmentVariable("QVN_CAPTURAS")).filePath("geneimpr-historial.png"));
        form->PageControl1->SetActivePage(form->TabAdicional);
        form->grab().save(QDir(qEnvironmentVariable("QVN_CAPTURAS")).filePath("geneimpr-adicional.png"));
        form->PageControl1->SetActivePage(form->TabInstrucciones);
        form->grab().save(QDir(qEnvironmentVariable("QVN_CAPTURAS")).filePath("geneimpr.png"));
    }
}

TEST_F(Geneimpr, CtrlPInContextShowsTheSelectedFormatModally)
{
    Formato(QStringLiteral("ALB"), QStringLiteral("Albaran"));
    Formato(QStringLiteral("FAC"), QStringLiteral("Factura"));
    TModalScript guion;
    QString codigo, titulo, opciones;
    // The window is modal, so its contents are read from within the script; the call to
    // AbrirEnContexto returns after it has closed.
    guion.Answer([&](TForm &Form) {
        auto *form = dynamic_cast<TfGENEIMPR *>(&Form);
        ASSERT_TRUE(form);
        codigo = Campo(form, "Codigo");
        titulo = form->Caption();
        // The option is set while the window is open and must be empty again afterwards, or the
        // next opening from the menu would skip the company choice.
        opciones = OpcionesGENEIMPR;
    });
    TfGENEIMPR::AbrirEnContexto(QStringLiteral("FAC"));
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(codigo, QStringLiteral("FAC"));
    // No company choice in context.
    EXPECT_EQ(titulo, QStringLiteral("Configuración de Impresos"));
    EXPECT_EQ(opciones, QStringLiteral("Contexto"));
    EXPECT_TRUE(OpcionesGENEIMPR.isEmpty());

    // Ctrl+P's hook takes the key of the print-format list's selected row.
    TForm listado(nullptr);
    // An in-memory table plays the list of formats, with FAC second so that it differs from the
    // row shown by default.
    auto *formatos = listado.Add<TClientDataSet>(QStringLiteral("Formatos"));
    formatos->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 20, true);
    formatos->AddFieldDef(QStringLiteral("Descripcion"), TFieldType::ftString, 40);
    formatos->CreateDataSet();
    for (const char *fila : {"ALB", "FAC"}) {
        formatos->Append();
        formatos->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromUtf8(fila));
        formatos->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromUtf8(fila));
        formatos->Post();
    }
    auto *fuente = listado.Add<TDataSource>(QStringLiteral("DSFormatos"));
    fuente->SetDataSet(formatos);
    // The box shows the description and keeps Codigo as its key, and it is the key that the hook
    // has to pass on.
    auto *lista = listado.Add<TDBLookupComboBox>(&listado, QStringLiteral("EditFormatoImpreso"), TBounds{0, 0, 100, 21},
                                                 [fuente](TDBLookupComboBox &c) {
                                                     c.SetListSource(fuente);
                                                     c.SetKeyField(QStringLiteral("Codigo"));
                                                     c.SetListField(QStringLiteral("Descripcion"));
                                                 });
    // Not the first row, which the window shows when nothing positions it.
    lista->setCurrentIndex(1);
    // Emptied so that the value left by the previous opening cannot satisfy the next check.
    codigo.clear();
    guion.Answer([&](TForm &Form) { codigo = Campo(dynamic_cast<TfGENEIMPR *>(&Form), "Codigo"); });
    // The hook is found by name and receives the form and the control that had the focus, from
    // which it takes the code.
    GanchosFormularios().value(QStringLiteral("FormatosImpreso"))(&listado, lista);
    EXPECT_EQ(codigo, QStringLiteral("FAC"));

    // A listing's format box gives the code it keeps behind the description shown.
    TForm otro(nullptr);
    TCajaFormatoImpreso *caja = TCajaFormatoImpreso::Crear(otro, &otro, {0, 0, 50, 17}, {60, 0, 100, 21});
    // The second argument is the code selected at the start. FAC is again not the first entry, so
    // a default position would be noticed.
    caja->Cargar({{{QStringLiteral("Codigo"), QStringLiteral("ALB")},
                   {QStringLiteral("Descripcion"), QStringLiteral("Albarán")}},
                  {{QStringLiteral("Codigo"), QStringLiteral("FAC")},
                   {QStringLiteral("Descripcion"), QStringLiteral("Factura")}}},
                 QStringLiteral("FAC"));
    codigo.clear();
    guion.Answer([&](TForm &Form) { codigo = Campo(dynamic_cast<TfGENEIMPR *>(&Form), "Codigo"); });
    GanchosFormularios().value(QStringLiteral("FormatosImpreso"))(&otro, caja);
    EXPECT_EQ(codigo, QStringLiteral("FAC"));
}

// The print form of a company run: formats found in the company, the print
// control of the general parameters checked and recorded once per document.
TEST_F(Geneimpr, ThePrintFormKeepsThePrintControlOfTheCompany)
{
    // With Bloqueo as the general control, and the format naming its own mode and table, each
    // print of a document is checked against the recorded ones.
    ControlGeneral(QStringLiteral("Bloqueo"));
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, ImpresoraPorDefecto, "
                           "ControlImpresion, TablaControlImpresion, Instrucciones) VALUES ('FAC', 'Factura', "
                           "'Grafico', 'A4', 'Predeterminada', 'Bloqueo', 'FACTURA', ?)"),
            {QStringLiteral("[CABECERA]\r\nCamp=20;20;0;Numero")});
    // The print form takes its format from this global and not from a parameter, which is why it
    // is emptied after the loop.
    FormatoImpreso = QStringLiteral("FAC");
    VisualizacionPreviaImpreso = false;
    // The same document goes through two separate print forms. The first prints and records it;
    // the second finds the record and informs the user, so a single row remains.
    for (int vez : {1, 2}) {
        TfGENELIMP impresion(nullptr);
        TComposicionImpreso &c = impresion.Trabajo.Composicion;
        c.Cabecera.AgregarColumna(QStringLiteral("Numero"), TFieldType::ftInteger);
        // The key of the document is built from the fields in CamposClave: Numero is 7, so the
        // print is recorded under the key 7.
        c.Cabecera.AgregarFila({{QStringLiteral("Numero"), 7}});
        c.CamposClave = {QStringLiteral("Numero")};
        // The prefix PDF: sends the print to a file, with a different name for each turn.
        impresion.ImpresoraIncondicional = QStringLiteral("PDF:") + folder.File(QStringLiteral("f%1.pdf").arg(vez));
        impresion.ImprimirDocumento();
    }
    FormatoImpreso.clear();
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("f1.pdf"))));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CTRLIMPR WHERE CodigoImpreso = 'FAC' AND "
                                            "ClaveRegistro = '7' AND CodigoUsuario = 'ADMIN'"))
                  .toInt(),
              1);
    const QStringList informados = mensajes.Textos(QStringLiteral("I"));
    ASSERT_FALSE(informados.isEmpty());
    // The text goes on with the moment of the first print, so the comparison stops just before it.
    EXPECT_TRUE(informados.first().startsWith(QStringLiteral("El documento actual N.7 ya ha sido impreso el ")))
        << informados.first().toStdString();
}
