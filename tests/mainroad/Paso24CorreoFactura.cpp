// Step 24, an invoice e-mailed as a person sets it up and sends it: the
// company's mail settings typed into the editor that F2 opens on the "E-Mail"
// page of "Parámetros Globales" (the loopback SMTP peer as its server), the
// customer set to receive invoices by mail in the editor of its
// "Instrucciones" in "Maestro de &Clientes", and invoice 1 sent with the
// "E-Mail" button of "Histórico de Facturas". The peer gets one mail for the
// customer's address with the invoice as a PDF, and the invoice is recorded
// as e-mailed in the company file and on the form.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/datos/CorreoPrueba.h>

#include <genew/configuracion/Genepara.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/lists/Generini.h>
#include <masters/Factclie.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Facthfac.h>

#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The next INI editor takes these values in the rows of their names and is accepted.
void EditorINIPone(TCamino &Camino, const QList<QPair<QString, QString>> &Valores)
{
    Camino.ContestarForm([Valores](TForm &Form) {
        auto *editor = dynamic_cast<TfGENERINI *>(&Form);
        ASSERT_NE(editor, nullptr);
        TStringGrid &grid = *editor->StringGrid;
        for (const auto &[nombre, valor] : Valores) {
            int fila = grid.FixedRows();
            while (fila < grid.RowCount() && grid.Cells(0, fila) != nombre)
                ++fila;
            ASSERT_LT(fila, grid.RowCount()) << nombre.toStdString();
            grid.SetCells(1, fila, valor);
        }
        editor->pbAceptar->Click();
    });
}

// F2 on the control, on its page, as the keyboard asks for its editor.
void F2En(TForm *Form, QWidget *Control)
{
    for (QWidget *w = Control; w; w = w->parentWidget())
        if (auto *pagina = dynamic_cast<TTabSheet *>(w))
            pagina->PageControl()->SetActivePage(pagina);
    Application().ProcessMessages();
    Control->setFocus();
    TCamino::Tecla(Form, vk::VK_F2);
}

} // namespace

PASO_CAMINO(24, CorreoFactura)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    TempFolder registro;
    ServidorSMTPPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar({}, registro.Path()));

    auto *parametros = Camino.Abrir<TfGENEPARA>({QStringLiteral("&Parámetros"), QStringLiteral("&Globales")});
    ASSERT_NE(parametros, nullptr);
    EditorINIPone(Camino, {{QStringLiteral("ClienteSMTP"), QStringLiteral("Indy")},
                           {QStringLiteral("ServidorSMTP"), QStringLiteral("localhost")},
                           {QStringLiteral("PuertoSSL"), QString::number(servidor.Puerto())},
                           {QStringLiteral("CuentaFromSMTP"), QStringLiteral("facturas@empresa.es")}});
    F2En(parametros, parametros->EditCfgCorreoElectronico);
    EXPECT_TRUE(parametros->EditCfgCorreoElectronico->Text().contains(QStringLiteral("ClienteSMTP=Indy")));
    Camino.Responder({QStringLiteral("NO")});
    parametros->pbGrabar->Click();
    EXPECT_EQ(Camino.Mensajes(),
              (QStringList{QStringLiteral("fGENERINI: Instrucciones"),
                           QStringLiteral("C: Para hacer efectivos los cambios realizados puede ser necesario "
                                          "reiniciar la aplicación. ¿Desea hacerlo ahora?")}));

    auto *clientes = Camino.Abrir<TfFACTCLIE>({QStringLiteral("Maestro de &Clientes")});
    ASSERT_NE(clientes, nullptr);
    ASSERT_TRUE(clientes->Table1->Locate(QStringLiteral("Codigo"), 1));
    EditorINIPone(Camino, {{QStringLiteral("TipoEmisionFactura"), QStringLiteral("E-Mail")},
                           {QStringLiteral("EMailEnvioFactura"), QStringLiteral("facturas@clienteuno.es")}});
    F2En(clientes, clientes->ControlCampo(QStringLiteral("Instrucciones"))->Widget());
    QTest::mouseClick(clientes->pbConforme, Qt::LeftButton);
    if (clientes->Table1->State() == TDataSetState::dsInsert)
        TCamino::Tecla(clientes, vk::VK_ESCAPE);
    clientes->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList{QStringLiteral("fGENERINI: Instrucciones")});
    const QString instrucciones =
        Camino.Filas(QStringLiteral("SELECT Instrucciones FROM CLIENTE WHERE Codigo = 1")).join(QStringLiteral("\n"));
    EXPECT_TRUE(instrucciones.contains(QStringLiteral("TipoEmisionFactura=E-Mail"))) << instrucciones.toStdString();

    ModoHistoricoFacturas = QStringLiteral("Normal");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"));
    auto *historico = dynamic_cast<TfFACTHFAC *>(abierto);
    ASSERT_NE(historico, nullptr);
    ASSERT_TRUE(historico->Table1->FindKey({1}));
    ASSERT_TRUE(historico->pbMailing_EnviarEMail->isEnabled());
    QTest::mouseClick(historico->pbMailing_EnviarEMail, Qt::LeftButton);
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(historico->Table1->FieldByName(QStringLiteral("EnviadaEMail"))->AsString(), QStringLiteral("SI"));
    historico->Close();
    Application().ProcessMessages();

    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(),
              QJsonArray({QStringLiteral("facturas@clienteuno.es")}));
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("desde")].toString(), QStringLiteral("facturas@empresa.es"));
    QString nombre;
    const QString texto = TextoAdjunto(servidor, 1, registro, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Factura_1.pdf"));
    for (const char *esperado : {"Cliente Uno Ñ", "108,90"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << " in:\n" << texto.toStdString();
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT EnviadaEMail FROM FACTURA WHERE NumeroFactura = 1")),
              QStringList{QStringLiteral("SI")});
}
