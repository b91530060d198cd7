// Step 20, the EDI import: customer 1's EDI settings point at a loopback FTP
// mailbox (folder /IN/EDI, its firm-order configuration "ORD", its supplier
// code for the company "PROV1"), which holds one ORDERS D96A "PO-2001" for
// 5 x A-001 at 10.00. "&Consulta del Buzón FTP" from the menu connects and
// downloads it, "Importar" translates and imports it through the import
// dialog, whose "&Generar Pedidos" makes order 2 of customer 1: "Su Pedido"
// PO-2001, one line of 5 x 10.00 = 50.00 at 21 %, totals after the
// customer's 10 %: base 45.00, VAT 9.45, total 54.45. The file ends in the
// processed folder.
// Then the road's invoice (1, of step 7) goes back the same way: the invoice
// history's EDI button opens "Exportación de Mensajes EDI de Facturas" on it,
// whose "&Generar" writes its INVOIC through the customer's invoice
// configuration (logged "Factura" 1), and the history's FTP button opens the
// mailbox on its invoices tab, whose "Subir Factura" uploads the file to the
// customer's invoice folder: the mailbox holds BGM+380+1 with the invoice's
// totals 90.00 / 18.90 / 108.90, and the file is archived under its UNH
// reference in the sent folder.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorFTPPrueba.h>

#include <edi/Odetcftp.h>
#include <edi/Odeteinv.h>
#include <edi/Odetimpe.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/Pedimenu.h>
#include <orders/MDPedidos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Facthfac.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// Needs the rows earlier steps left in the same company: customer 1 with its 10 % discount,
// article A-001, order 1 (so that the import makes number 2) and invoice 1. Reading
// Camino.Mensajes() also empties it, so each check covers the messages since the previous one. An
// ASSERT ends the step where later lines depend on a window, file or row; an EXPECT records the
// failure and goes on.
PASO_CAMINO(20, ImportacionEDI)
{
    // Declared before the server, so destroyed after it: the folder it serves as its root outlives
    // it. A path under the login, such as /IN/EDI, is therefore ftp.File("IN/EDI") on disk, which
    // lets the checks below look into the mailbox directly.
    const TempFolder ftp;
    const QString recibidos = Camino.Carpeta().File(QStringLiteral("EDI/Recibidos"));
    const QString procesados = Camino.Carpeta().File(QStringLiteral("EDI/Procesados"));
    for (const QString &carpeta : {recibidos, procesados, ftp.File(QStringLiteral("IN/EDI"))})
        ASSERT_TRUE(QDir().mkpath(carpeta));
    // UNT+10 counts the segments from UNH to UNT, both included: UNH, BGM, two DTM, RFF, NAD, LIN,
    // QTY, PRI, UNT. Adding or removing a segment means changing that number. PROV1 in NAD+SU has
    // to equal the supplier code given to customer 1 below.
    EscribirArchivo(ftp.File(QStringLiteral("IN/EDI/PO-2001.EDI")),
                    "UNB+UNOA:3+8400001:14+8499999:14+250305:1200+R1'\r\nUNH+1+ORDERS:D:96A:UN'\r\n"
                    "BGM+220+PO-2001+9'\r\nDTM+137:20250305:102'\r\nDTM+2:20250312:102'\r\nRFF+ON:PO-2001'\r\n"
                    "NAD+SU+PROV1::92'\r\nLIN+++A-001:IN'\r\nQTY+21:5'\r\nPRI+AAA:10'\r\nUNT+10+1'\r\n"
                    "UNZ+1+R1'\r\n");
    ServidorFTPPrueba servidor;
    ServidorFTPPrueba::Opciones opciones;
    opciones.Usuarios = {{QStringLiteral("cliente1"), QStringLiteral("clave-ftp"), ftp.Path()}};
    // The server's log goes to the root of the mailbox, outside IN/EDI and UPLOAD, so it does not
    // appear in the folder listings compared below.
    ASSERT_TRUE(servidor.Iniciar(opciones, ftp.File(QStringLiteral("registro.txt"))));

    // The settings are written by UPDATE, which changes nothing in an empty table, so a row is
    // made first if none exists.
    if (Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM PARAODET")) == QStringList{QStringLiteral("0")})
        TCamino::Sql(QStringLiteral("INSERT INTO PARAODET (UbicacionDELINS) VALUES ('')"));
    TCamino::Sql(QStringLiteral("UPDATE PARAODET SET UbicacionDELINS = '") + recibidos +
                 QStringLiteral("', UbicacionDELINSProcesado = '") + procesados + u'\'');
    // Each instruction names a segment, then an element and a component, both counted from 1 with
    // the tag as element 1. BGM.3.1 on BGM+220+PO-2001+9 gives PO-2001; LIN.4.1 on LIN+++A-001:IN
    // gives A-001, as the two empty elements count. A qualifier picks among segments of one tag:
    // DTM+137.2.2 gives 20250305 and DTM+2.2.2 gives 20250312.
    TCamino::Sql(QStringLiteral(
        "INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) VALUES ('ORD', "
        "'Pedidos EDIFACT', 'ORDERS', 'EDIFACT', '[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\nFechaMensaje=DTM+137.2.2\r\n"
        "FormatoMensaje=UNH.3.1\r\nSuProveedor=NAD+SU.3.1\r\nFinLineaArticulo=PRI.2.2\r\nFechaEntrega=DTM+2.2.2\r\n"
        "[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\nSuPedido=RFF+ON.2.2\r\n[LINEAS_LINEAS]\r\n"
        "Cantidad=QTY+21.2.2\r\nPrecioNeto=PRI.2.2\r\n')"));
    // The connection string holds one key=value a line and replaces whatever the customer had. It
    // has no port, as the server's is known only once it runs; the step types it into the window
    // instead.
    TCamino::Sql(QStringLiteral("UPDATE CLIENTE SET CodigoProveedor = 'PROV1', CadenaConexionEDI = "
                                "'DireccionFTP=127.0.0.1\r\nCodigoUsuarioFTP=cliente1\r\nClaveAccesoFTP=clave-ftp\r\n"
                                "CarpetaBajadaFTP=/IN/EDI\r\nCodigoConfigEDIPedidosCerrados=ORD' WHERE Codigo = 1"));

    auto *buzon = Camino.Abrir<TfODETCFTP>({QStringLiteral("A&dicional"), QStringLiteral("&Consulta del Buzón FTP")});
    ASSERT_NE(buzon, nullptr);
    TCamino::Escribir(buzon->EditCodigoCliente, QStringLiteral("1"));
    EXPECT_EQ(buzon->EditHost->Text(), QStringLiteral("127.0.0.1"));
    TCamino::Escribir(buzon->EditPuerto, QString::number(servidor.Puerto()));
    QTest::mouseClick(buzon->pbConectar, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    // The two listings together show a move: the file is in the received folder and no longer in
    // the mailbox.
    EXPECT_EQ(QDir(recibidos).entryList(QDir::Files), QStringList{QStringLiteral("PO-2001.EDI")});
    EXPECT_EQ(QDir(ftp.File(QStringLiteral("IN/EDI"))).entryList(QDir::Files), QStringList());
    ASSERT_EQ(buzon->Temporal->RecordCount(), 1);
    EXPECT_EQ(buzon->Temporal->FieldByName(QStringLiteral("NumerosMensaje"))->AsString(), QStringLiteral("PO-2001"));

    QTest::mouseClick(buzon->pbImportar, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    // The import dialog is looked for by object name among the main window's descendants, and the
    // cast keeps only a widget of the right class.
    TfODETIMPE *importacion = nullptr;
    for (QWidget *w : Camino.Principal()->findChildren<QWidget *>(QStringLiteral("fODETIMPE")))
        if (auto *d = dynamic_cast<TfODETIMPE *>(w))
            importacion = d;
    ASSERT_NE(importacion, nullptr);
    EXPECT_EQ(importacion->MensajesImportados(), QStringList{QStringLiteral("PO-2001")});
    // The answer is queued before the click, because the confirmation is asked while the click is
    // being handled.
    Camino.Responder({QStringLiteral("SI")});
    QTest::mouseClick(importacion->pbGenerar_Pedidos, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("C: ¿ Está seguro de actualizar los pedidos con este mensaje EDI ?")});
    importacion->Close();
    buzon->Close();
    Application().ProcessMessages();

    // The message carries no discount: the 10.00 comes from the customer.
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroRegistro, CodigoCliente, SuPedido, printf('%.2f', "
                                          "DtoComercial) FROM PEDIDO WHERE NumeroRegistro = 2")),
              QStringList{QStringLiteral("2|1|PO-2001|10.00")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Linea, CodigoArticulo, printf('%.2f', Cantidad), printf('%.2f', "
                                          "Precio), printf('%.2f', Importe), printf('%.2f', PorcentajeIVA) FROM "
                                          "LPEDIDO WHERE NumeroRegistro = 2")),
              QStringList{QStringLiteral("1|A-001|5.00|10.00|50.00|21.00")});
    // Rescaled(2) fixes two decimals before the text comparison, so 9.45 matches whatever scale
    // the calculation ends with.
    TTotalesPedido totales;
    MDPedidos->CalculaTotalesPedido(2, QString(), totales);
    EXPECT_EQ(totales.BaseImponible.Rescaled(2).ToString(), "45.00");
    EXPECT_EQ(totales.Impuestos.Rescaled(2).ToString(), "9.45");
    EXPECT_EQ(totales.TotalPedido.Rescaled(2).ToString(), "54.45");
    EXPECT_EQ(QDir(procesados).entryList(QDir::Files), QStringList{QStringLiteral("PO-2001.EDI")});
    EXPECT_EQ(QDir(recibidos).entryList(QDir::Files), QStringList());

    // The invoice's INVOIC, written by the export window the invoice history opens.
    const QString facturas = Camino.Carpeta().File(QStringLiteral("EDI/Facturas"));
    const QString enviados = Camino.Carpeta().File(QStringLiteral("EDI/Enviados"));
    for (const QString &carpeta : {facturas, enviados, ftp.File(QStringLiteral("UPLOAD"))})
        ASSERT_TRUE(QDir().mkpath(carpeta));
    // The sent folder is stored with a closing slash and the invoice folder without one; the file
    // name checked below shows the separator being added to the latter.
    TCamino::Sql(QStringLiteral("UPDATE PARAODET SET UbicacionINVOIC = '") + facturas +
                 QStringLiteral("', UbicacionINVOICEnviados = '") + enviados + QStringLiteral("/'"));
    // Inside the SQL literal a doubled apostrophe stands for one, the EDIFACT segment terminator.
    // Text in braces is replaced by the invoice's value, with an optional format after the
    // semicolon: {BaseImponible;0.00} writes 90 as 90.00. UNH takes the invoice number as its
    // reference.
    TCamino::Sql(QStringLiteral(
        "INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) VALUES ('INV', "
        "'Facturas EDIFACT', 'INVOIC', 'EDIFACT', '[CABECERA]\r\nUNB+UNOA:3+8499999:14+8400001:14+"
        "{FechaFactura;yymmdd}:1200+{NumeroFactura}''\r\nUNH+{NumeroFactura}+INVOIC:D:96A:UN''\r\n"
        "BGM+380+{NumeroFactura}+9''\r\nDTM+137:{FechaFactura;yyyymmdd}:102''\r\n[LINEA]\r\n"
        "LIN+{NumeroLinea}++{CodigoArticulo}:IN''\r\nQTY+47:{CantidadLinea;0.00}''\r\n[PIE]\r\nUNS+S''\r\n"
        "MOA+125:{BaseImponible;0.00}''\r\nMOA+176:{ImporteIVA;0.00}''\r\nMOA+77:{TotalFactura;0.00}''\r\n"
        "UNT+{NumeroSegmentos}+{NumeroFactura}''\r\nUNZ+1+{NumeroFactura}''')"));
    // The new keys are appended, keeping the connection data above. The leading line break
    // matters: the string ends in ORD without one, and would otherwise run on as
    // ORDCodigoConfigEDIFacturas=INV.
    TCamino::Sql(QStringLiteral("UPDATE CLIENTE SET CadenaConexionEDI = CadenaConexionEDI || "
                                "'\r\nCodigoConfigEDIFacturas=INV\r\nCarpetaSubidaFTPFacturas=/UPLOAD' WHERE "
                                "Codigo = 1"));
    ModoHistoricoFacturas = QStringLiteral("Normal");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"));
    // A cast of a null pointer gives null, so the one ASSERT covers both a window that did not
    // open and one of another class.
    auto *historico = dynamic_cast<TfFACTHFAC *>(abierto);
    ASSERT_NE(historico, nullptr);
    // The export works on the history's current row, so the table is placed on invoice 1 before
    // the button is clicked.
    ASSERT_TRUE(historico->Table1->FindKey({1}));
    QTest::mouseClick(historico->pbExportar_EDI, Qt::LeftButton);
    Application().ProcessMessages();
    auto *exportacion =
        dynamic_cast<TfODETEINV *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fODETEINV")));
    ASSERT_NE(exportacion, nullptr);
    EXPECT_EQ(exportacion->EditCodigoCliente->Text(), QStringLiteral("1"));
    EXPECT_EQ(exportacion->DesdeFactura->Text(), QStringLiteral("1"));
    EXPECT_EQ(exportacion->CodigoConfiguracion(), QStringLiteral("INV"));
    // Kept in a variable because the path is needed after the window closes. Only its start is
    // checked, as the name goes on after INVOIC_1_ with a part the step does not fix.
    const QString mensaje = exportacion->EditNombreFicheroMensajeEDI->Text();
    EXPECT_TRUE(mensaje.startsWith(facturas + QStringLiteral("/INVOIC_1_"))) << mensaje;
    QTest::mouseClick(exportacion->pbGenerar, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    // The window's status bar, drawn in panels as every configured window's.
    EXPECT_EQ(exportacion->StatusBar1->PanelText(0),
              QStringLiteral("Proceso Generación Terminado: 1 generados, 0 no generados"));
    exportacion->Close();
    ASSERT_TRUE(QFile::exists(mensaje));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT TipoDocumento, NumeroDocumento, Situacion FROM LOGEDI")),
              QStringList{QStringLiteral("Factura|1|Generado")});

    // Uploaded from the mailbox the history opens on its invoices tab.
    QTest::mouseClick(historico->pb_FTP, Qt::LeftButton);
    Application().ProcessMessages();
    auto *subida =
        dynamic_cast<TfODETCFTP *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fODETCFTP")));
    ASSERT_NE(subida, nullptr);
    EXPECT_EQ(subida->EditCodigoCliente->Text(), QStringLiteral("1"));
    EXPECT_EQ(subida->PageControl1->ActivePage(), subida->PagINVOIC);
    // This window takes its customer from the history, but the connection string still has no
    // port, so it is typed again.
    TCamino::Escribir(subida->EditPuerto, QString::number(servidor.Puerto()));
    TCamino::Escribir(subida->EditFicheroINVOIC, mensaje);
    QTest::mouseClick(subida->pbSubirINVOIC, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    subida->Close();
    historico->Close();
    Application().ProcessMessages();

    // The upload keeps the local file name, so the delivered file is found under UPLOAD by the
    // last part of mensaje.
    QFile entregado(ftp.File(QStringLiteral("UPLOAD/")) + QFileInfo(mensaje).fileName());
    ASSERT_TRUE(entregado.open(QIODevice::ReadOnly)) << entregado.fileName();
    const QString texto = QString::fromLatin1(entregado.readAll());
    // The closing apostrophe is part of each text searched for: it shows that the doubled ones of
    // the template reached the file as single terminators.
    for (const char *segmento : {"BGM+380+1+9'", "MOA+125:90.00'", "MOA+176:18.90'", "MOA+77:108.90'"})
        EXPECT_TRUE(texto.contains(QLatin1String(segmento))) << segmento << " in:\n" << texto.toStdString();
    EXPECT_FALSE(QFile::exists(mensaje));
    // The archived file is named just 1, the invoice number UNH carries, with neither the
    // INVOIC_1_ prefix nor an extension.
    EXPECT_EQ(QDir(enviados).entryList(QDir::Files), QStringList{QStringLiteral("1")});
}
