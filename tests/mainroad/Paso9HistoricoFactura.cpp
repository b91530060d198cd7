// Step 9, the invoice's history and document: "Histórico de Facturas" opened
// as the drill-down on an invoice number opens it, on invoice 1 of step 7,
// its "Vencimientos" summing the total; its print button hands the invoice to
// "Listado de Facturas" (its number, customer and date as the ranges, and the
// "DUPLICADO" watermark of a TicketBAI company), which is finished as the PDF
// makers finish it (the output set on the open form, no preview, "&Listar").
// The format "Factura" is stored through the program's SQL service until the
// formats window is on the road; it is a TicketBAI format (directive
// "TicketBAI"), as the company of step 8 reports to Gipuzkoa. Read back with
// pdftotext: number, customer, base, VAT rate and amount, total, watermark and
// the invoice's TicketBAI identifier; zbarimg reads its QR code, the address
// the tax module gives for the invoice; qpdf checks the file.
// The invoice's note goes through "Listado de Albaranes" the same way, as
// the PDF makers print a note (its number written on the open form), valued.
// "Consulta de Facturas", opened as the customer master opens it, lists the
// invoice at 108,90; "&Consulta de Pedidos de Cliente", from its menu item,
// the road's order.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoFactura.h>
#include <sales/Factcfac.h>
#include <sales/Facthfac.h>
#include <sales/Pedicped.h>
#include <sales/SentenciasVentas.h>
#include <tax/MDTicketBAI.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(9, HistoricoFactura)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/qpdf")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftoppm")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/zbarimg")));
    // The company prints with the formats it was made with: nobody writes one here.
    QStringList formatos = Camino.Filas(QStringLiteral("SELECT TipoDocumento || ':' || Codigo FROM IMPRESO"));
    formatos.sort();
    EXPECT_EQ(formatos,
              (QStringList{QStringLiteral("Albaran:ALBARAN"), QStringLiteral("Factura:FACTURA"),
                           QStringLiteral("Oferta Cliente:OFERTA"), QStringLiteral("Pedido Cliente:PEDIDO")}));
    ASSERT_EQ(ModuloDatos->CampoParamGenerales(QStringLiteral("TieneTicketBAI")), QStringLiteral("SI"));

    // The history as the drill-down on FACTURA.NumeroFactura opens it, on the invoice.
    ModoHistoricoFacturas = QStringLiteral("Normal");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"));
    auto *historico = dynamic_cast<TfFACTHFAC *>(abierto);
    ASSERT_NE(historico, nullptr);
    EXPECT_EQ(historico->Caption(), QStringLiteral("Histórico de Facturas"));
    ASSERT_TRUE(historico->Table1->FindKey({1}));
    ASSERT_EQ(historico->Efecto(), historico->Cobro);
    Decimal vencimientos;
    for (historico->Cobro->First(); !historico->Cobro->Eof(); historico->Cobro->Next())
        vencimientos += ventas::Importe(historico->Cobro->FieldByName(QStringLiteral("Importe"))->Value());
    EXPECT_EQ(vencimientos, Decimal::FromString(u"108.90"));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT printf('%.2f', SUM(Importe)) FROM COBRO WHERE NumeroEfecto = 1")),
              QStringList{QStringLiteral("108.90")});

    historico->pbImprimir->Click();
    TForm *listado = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTLFAC")), listado, QStringLiteral("fFACTLFAC"));
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->Caption(), QStringLiteral("Listado de Facturas"));
    EXPECT_EQ(listado->FindComponent(QStringLiteral("DesdeFactura"))->ReadProperty(QStringLiteral("Text")).toString(),
              QStringLiteral("1"));

    // As a PDF maker finishes it: the output, no preview, "&Listar", closed.
    const QString pdf = QDir(Camino.Carpeta().Path()).filePath(QStringLiteral("Factura_1.pdf"));
    listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + pdf);
    listado->FindComponent(QStringLiteral("VisualizacionPrevia"))->WriteProperty(QStringLiteral("Checked"), false);
    ASSERT_TRUE(listado->InvokeMethod(QStringLiteral("pbListarClick")));
    listado->Close();
    historico->Close();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    // The next caller starts from the defaults.
    EXPECT_EQ(OpcionesListadoFactura, QString());

    int salida = -1;
    const QString comprobacion = SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &salida);
    EXPECT_EQ(salida, 0) << comprobacion.toStdString();
    const QString texto =
        SalidaPrograma(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString &esperado :
         {QStringLiteral("1"), QStringLiteral("Cliente Uno Ñ"), QStringLiteral("A-001"), QStringLiteral("90,00"),
          QStringLiteral("21%"), QStringLiteral("18,90"), QStringLiteral("108,90"), QStringLiteral("DUPLICADO")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << " in:\n" << texto.toStdString();
    QString idTicketBAI, qrTicketBAI;
    MDTicketBAI->SetTicketBAIValues(1, idTicketBAI, qrTicketBAI);
    ASSERT_EQ(idTicketBAI.size(), 39);
    EXPECT_TRUE(texto.contains(idTicketBAI)) << idTicketBAI.toStdString() << " in:\n" << texto.toStdString();
    EXPECT_EQ(CodigosPaginaPDF(pdf, 1, Camino.Carpeta()), QStringList{QStringLiteral("QR-Code:") + qrTicketBAI});

    // The note, as a PDF maker prints it.
    const QString nota = Camino.Filas(QStringLiteral("SELECT NumeroAlbaran FROM ALBARAN")).value(0);
    ASSERT_FALSE(nota.isEmpty());
    TForm *listadoNotas = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTLALB")), listadoNotas, QStringLiteral("fFACTLALB"),
                   QStringLiteral("Create"));
    ASSERT_NE(listadoNotas, nullptr);
    EXPECT_EQ(listadoNotas->Caption(), QStringLiteral("Listado de Albaranes"));
    const QString pdfNota =
        QDir(Camino.Carpeta().Path()).filePath(QStringLiteral("Albaran_") + nota + QStringLiteral(".pdf"));
    listadoNotas->WriteProperty(QStringLiteral("NumeroAlbaranDesde"), nota.toInt());
    listadoNotas->WriteProperty(QStringLiteral("NumeroAlbaranHasta"), nota.toInt());
    listadoNotas->WriteProperty(QStringLiteral("ImpresoraListadoAlbaran"), QStringLiteral("PDF:") + pdfNota);
    listadoNotas->FindComponent(QStringLiteral("VisualizacionPrevia"))->WriteProperty(QStringLiteral("Checked"), false);
    ASSERT_TRUE(listadoNotas->InvokeMethod(QStringLiteral("pbListarClick")));
    listadoNotas->Close();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfNota}, &salida);
    EXPECT_EQ(salida, 0);
    const QString textoNota =
        SalidaPrograma(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfNota, QStringLiteral("-")});
    for (const QString &esperado :
         {nota, QStringLiteral("Cliente Uno Ñ"), QStringLiteral("A-001"), QStringLiteral("90,00"),
          QStringLiteral("21%"), QStringLiteral("18,90"), QStringLiteral("108,90")})
        EXPECT_TRUE(textoNota.contains(esperado)) << esperado.toStdString() << " in:\n" << textoNota.toStdString();

    // The customer's invoices of the last year, as the customer master asks for them.
    TForm *consulta = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTCFAC")), consulta, QStringLiteral("fFACTCFAC"));
    auto *facturas = dynamic_cast<TfFACTCFAC *>(consulta);
    ASSERT_NE(facturas, nullptr);
    EXPECT_EQ(facturas->Caption(), QStringLiteral("Consulta de Facturas"));
    const QString cliente = Camino.Filas(QStringLiteral("SELECT CodigoCliente FROM FACTURA")).value(0);
    facturas->EditDesdeCliente->SetText(cliente);
    facturas->EditHastaCliente->SetText(cliente);
    facturas->EditDesdeFecha->SetText(Clock::Today().addDays(-365).toString(QStringLiteral("dd/MM/yyyy")));
    facturas->EditHastaFecha->SetText(Clock::Today().toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_TRUE(facturas->InvokeMethod(QStringLiteral("pbAplicarClick")));
    ASSERT_EQ(facturas->ClientDataSet1->RecordCount(), 1) << Camino.Mensajes().join(u'|').toStdString();
    EXPECT_EQ(facturas->ClientDataSet1->FieldByName(QStringLiteral("TotalFactura"))->DisplayText(),
              QStringLiteral("108,90"));
    facturas->Close();

    auto *pedidos = Camino.Abrir<TfPEDICPED>({QStringLiteral("&Consulta de Pedidos de Cliente")});
    ASSERT_NE(pedidos, nullptr);
    for (const char *caja : {"Pendientes", "Terminados"})
        pedidos->Situacion(QLatin1String(caja))->SetChecked(true);
    pedidos->pbAplicarClick(nullptr);
    ASSERT_EQ(pedidos->ClientDataSet1->RecordCount(), 1) << Camino.Mensajes().join(u'|').toStdString();
    EXPECT_EQ(pedidos->ClientDataSet1->FieldByName(QStringLiteral("TotalPedido"))->DisplayText(),
              QStringLiteral("108,90"));
    pedidos->Close();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
}
