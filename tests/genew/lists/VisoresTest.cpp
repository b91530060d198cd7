// The field viewer, the INI-record editor, the text editor and the detail viewer.
#include <genew/lists/Genedeta.h>
#include <genew/lists/Generini.h>
#include <genew/lists/Genetext.h>
#include <genew/lists/Genevlis.h>
#include <genew/lists/UtilidadesDialogos.h>

#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/ui/Grids.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/VirtualKeys.h>
#include <platform/ui/WebView.h>
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace qvn;

namespace {

class Visores : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistrarServicioMensajes(&mensajes);
        seleccionOriginal = SeleccionOpciones;
    }
    void TearDown() override
    {
        SeleccionOpciones = seleccionOriginal;
        RegistrarServicioMensajes(nullptr);
        ParametrosAplicacion = TParametrosAplicacion();
    }
    qvn::test::MensajesGuionados mensajes;
    decltype(SeleccionOpciones) seleccionOriginal;
};

std::unique_ptr<TfGENEVLIS> Visor(const QString &Modo, const QStringList &Filas)
{
    ModoVisorCampos = Modo;
    std::unique_ptr<TfGENEVLIS> form(TForm::Create<TfGENEVLIS>(nullptr));
    form->StringGrid->SetRowCount(int(Filas.size()) + 1);
    form->StringGrid->SetCells(0, 0, "Campo");
    form->StringGrid->SetCells(1, 0, "Valor");
    for (int i = 0; i < Filas.size(); ++i) {
        form->StringGrid->SetCells(0, i + 1, Filas[i].section('=', 0, 0));
        form->StringGrid->SetCells(1, i + 1, Filas[i].section('=', 1));
    }
    return form;
}

TEST_F(Visores, AProtectedRowCanNeitherBeSelectedNorEditedAndIsGreyed)
{
    auto form = Visor(VisorAgregarDatos, {"Codigo(*)=7", "Nombre=Ana"});
    TModalScript guion;
    guion.Answer([&](TForm &) {
        EXPECT_EQ(form->StringGrid->Row(), 2);
        EXPECT_FALSE(form->StringGrid->SelectCell(1, 1));
        EXPECT_NE(form->StringGrid->EstiloCelda(1, 1).ColorTexto, form->StringGrid->EstiloCelda(1, 2).ColorTexto);
        EXPECT_EQ(form->StringGrid->EstiloCelda(0, 2).Texto, "Nombre");
        form->pbCancelar->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(Visores, FixedValuesAreOfferedAndCheckedAndAMultipleValueLosesItsTrailingComma)
{
    auto form = Visor(VisorAgregarDatos, {"Estado=", "Zonas=N,S,"});
    form->ConexionesCampos = {"?>Estado>Abierto/Cerrado>", "ZONA>Zonas>>Multiseleccion,NoValidar"};
    QStringList ofrecidas;
    SeleccionOpciones = [&](const QString &, const QStringList &Opciones) {
        ofrecidas = Opciones;
        return QStringLiteral("Cerrado");
    };
    TModalScript guion;
    guion.Answer([&](TForm &) {
        form->pbGrabar->Click(); // an empty value is not one of the values
        EXPECT_EQ(mensajes.Lineas(), QStringList{"A:¡El valor para el campo Estado es incorrecto!"});
        form->StringGrid->SelectCell(1, 1);
        Word f2 = vk::VK_F2;
        form->FormKeyDown(form.get(), f2, {});
        form->pbGrabar->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(ofrecidas, QStringList({"Abierto", "Cerrado"}));
    EXPECT_EQ(form->StringGrid->Cells(1, 1), "Cerrado");
    EXPECT_EQ(form->StringGrid->Cells(1, 2), "N,S");
}

TEST_F(Visores, AMemoRowIsEditedWholeAndComesBackOnOneLine)
{
    auto form = Visor(VisorCampos, {"Notas=uno·dos"});
    form->TextosMemo = {"Notasÿuno·dos"};
    TModalScript guion;
    guion.Answer([&](TForm &) { form->StringGridDblClick(form->StringGrid); });
    guion.Answer([](TForm &f) {
        EXPECT_EQ(f.Caption(), "Contenido del Campo: Notas");
        auto &editor = static_cast<TfGENETEXT &>(f);
        EXPECT_EQ(editor.Memo->Text(), "uno\ndos");
        editor.Memo->SetText("uno\ndos\ntres");
        editor.pbAceptar->Click();
    });
    form->ShowModal();
    EXPECT_EQ(form->StringGrid->Cells(1, 1), "uno·dos·tres");
}

TEST_F(Visores, CtrlZClosesTheFieldViewerButNotAnEntryViewer)
{
    auto visor = Visor(VisorCampos, {"A=1"});
    auto entrada = Visor(VisorAgregarDatos, {"A=1"});
    TModalScript guion;
    for (TfGENEVLIS *f : {visor.get(), entrada.get()})
        guion.Answer([f](TForm &) {
            Word z = 'Z';
            f->FormKeyDown(f, z, TShiftState(ssCtrl));
            if (f->ModalResult() == mrNone)
                f->SetModalResult(mrOk);
        });
    EXPECT_EQ(visor->ShowModal(), mrCancel);
    EXPECT_EQ(entrada->ShowModal(), mrOk);
}

std::unique_ptr<TfGENERINI> EditorINI(const QStringList &Lineas, const QStringList &Opciones)
{
    std::unique_ptr<TfGENERINI> form(TForm::Create<TfGENERINI>(nullptr));
    form->OpcionesLineas = Opciones;
    form->StringGrid->SetRowCount(int(Lineas.size()) + 1);
    form->StringGrid->SetCells(0, 0, "Campo");
    form->StringGrid->SetCells(1, 0, "Valor");
    for (int i = 0; i < Lineas.size(); ++i) {
        form->StringGrid->SetCells(0, i + 1, Lineas[i].section('=', 0, 0));
        form->StringGrid->SetCells(1, i + 1, Lineas[i].section('=', 1));
        form->AplicarOpcion(i + 1);
    }
    return form;
}

TEST_F(Visores, TheINIEditorOffersPickListsRangesAndMarkedValues)
{
    auto form = EditorINI({"Modo=Manual", "Rango=1..9", "Dias=Lunes", "Clave(*)=X", "CodigoUsuarioSMTP="},
                          {"Modo=Manual,Automatico", "Rango=ELLIPSIS_RANGO", "Dias=ELLIPSIS_VALORES:Lunes*,Martes"});
    EXPECT_EQ(form->StringGrid->PickList(1), QStringList({"Manual", "Automatico"}));
    EXPECT_TRUE(form->StringGrid->Ellipsis(2));
    EXPECT_EQ(form->StringGrid->EstiloCelda(0, 5).Texto, "Codigo Usuario SMTP");
    QStringList ofrecidas;
    QString parametros;
    SeleccionOpciones = [&](const QString &p, const QStringList &o) {
        parametros = p;
        ofrecidas = o;
        return QStringLiteral("Lunes\r\nMartes");
    };
    mensajes.Respuestas = {"2", "20"};
    TModalScript guion;
    guion.Answer([&](TForm &) {
        EXPECT_FALSE(form->StringGrid->SelectCell(1, 4));
        form->StringGrid->SelectCell(1, 2);
        form->StringGrid->EditButtonClick();
        form->StringGrid->SelectCell(1, 3);
        form->StringGrid->EditButtonClick();
        form->pbAceptar->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(mensajes.Lineas(),
              QStringList({"P:Introduzca el valor Desde para Rango", "P:Introduzca el valor Hasta para Rango"}));
    EXPECT_EQ(ofrecidas, QStringList({"Lunes*", "Martes"}));
    EXPECT_TRUE(parametros.contains("Modo=Multiple"));
    EXPECT_EQ(form->Lineas(),
              QStringList({"Modo=Manual", "Rango=2..20", "Dias=Lunes,Martes", "Clave(*)=X", "CodigoUsuarioSMTP="}));
}

TEST_F(Visores, TheINIEditorRemembersItsSizeButStartsCentredAgain)
{
    GeometriaRegistroINI = {};
    TfGENERINI *form = TForm::Create<TfGENERINI>(nullptr);
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        f.setGeometry(30, 40, 500, f.height());
        form->pbCancelar->Click();
    });
    form->ShowModal();
    form->Free();
    EXPECT_EQ(GeometriaRegistroINI.Width, 500);
    EXPECT_EQ(GeometriaRegistroINI.Left, 0);
    GeometriaRegistroINI = {};
}

TEST_F(Visores, TheEditorKeepsAFormatGivenOnceAndCancelGivesTheTextBack)
{
    GeometriaEditor = {};
    TModalScript guion;
    guion.Answer([](TForm &f) {
        EXPECT_EQ(f.pos(), QPoint(10, 20));
        EXPECT_EQ(f.size(), QSize(300, 200));
        static_cast<TfGENETEXT &>(f).Memo->SetText("otro");
        static_cast<TfGENETEXT &>(f).pbCancelar->Click();
    });
    guion.Answer([](TForm &f) {
        EXPECT_EQ(f.pos(), QPoint(10, 20));
        static_cast<TfGENETEXT &>(f).pbAceptar->Click();
    });
    EXPECT_EQ(EditarTexto("Titulo=Notas\r\nFormato=10,20,300,200", "texto"), "texto");
    EXPECT_EQ(EditarTexto("Titulo=Notas", "texto"), "texto");
    GeometriaEditor = {};
}

TEST_F(Visores, ABlankDetailOpensNothing)
{
    TModalScript guion;
    VisualizarDetalle(" \r\n\t\r\n", "Nada");
    EXPECT_TRUE(guion.Shown().empty());
}

TEST_F(Visores, HtmlIsRenderedInProcessOrReducedToTextByPolicy)
{
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &detalle = static_cast<TfGENEDETA &>(f);
        EXPECT_TRUE(detalle.WebBrowserDetalle->isVisibleTo(&f));
        EXPECT_TRUE(detalle.WebBrowserDetalle->toPlainText().contains("Hola"));
        EXPECT_EQ(f.size(), QSize(500, 400));
    });
    VisualizarDetalle("<b>Hola</b>", "Saludo", "Interprete=HTML\r\nFormato=500,400");
    ParametrosAplicacion.PolicyRules = "IgnoreTEdgeBrowser";
    guion.Answer([](TForm &f) {
        auto &detalle = static_cast<TfGENEDETA &>(f);
        EXPECT_TRUE(detalle.MemoDetalle->isVisibleTo(&f));
        EXPECT_TRUE(detalle.MemoDetalle->Text().contains(QString(125, '-')));
    });
    VisualizarDetalle("uno<hr>dos", "Saludo", "Interprete=HTML");
}

TEST_F(Visores, APrintedDetailBeginsWithItsCaptionInUpperCase)
{
    qvn::test::TempFolder carpeta;
    const QString pdf = carpeta.Path() + "/detalle.pdf";
    DialogoImpresion() = [&](QPrinter &impresora) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        return true;
    };
    TModalScript guion;
    guion.Answer([](TForm &f) { static_cast<TfGENEDETA &>(f).pbImprimir->Click(); });
    VisualizarDetalle("primera línea\r\nsegunda", "Detalle del campo Notas");
    QProcess texto;
    texto.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texto.waitForFinished());
    const QStringList lineas = QString::fromUtf8(texto.readAllStandardOutput()).split('\n');
    EXPECT_EQ(lineas.value(0).trimmed(), "DETALLE DEL CAMPO NOTAS");
    EXPECT_EQ(lineas.value(2).trimmed(), "primera línea");
}

} // namespace
