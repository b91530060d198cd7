#include "ComposicionFixture.h"

#include <genew/data/Funciones.h>

#include <QRandomGenerator>

namespace qvn::test {
namespace {

using TResultado = TComposicionImpreso::TResultado;

// The page positions of the recording canvas: 150 dots per inch.
int Px(double MM)
{
    return RedondeoBancario(MM * 150 / 25.4);
}

class ComposicionImpreso : public ComposicionFixture
{
};

TEST_F(ComposicionImpreso, MissingFormatOrDataIsToldAndNothingIsDrawn)
{
    TLienzoGrabacion Lienzo;
    Composicion.FormatoImpreso.clear();
    Documento(1);
    EXPECT_EQ(ProcesarImpreso(Lienzo), TResultado::SinFormato);
    Composicion.FormatoImpreso = "NOEXISTE";
    EXPECT_EQ(ProcesarImpreso(Lienzo), TResultado::FormatoInexistente);
    Composicion.FormatoImpreso = "F1";
    Formato({"[CABECERA]", "Text=1;1;0;x"});
    Composicion.Cabecera.Filas.clear();
    EXPECT_EQ(ProcesarImpreso(Lienzo), TResultado::SinDatos);
    EXPECT_EQ(Mensajes.Lineas(),
              QStringList({"A:¡El formato del Impreso no está definido!", "A:¡No existe el formato del Impreso!",
                           "I:¡No hay datos para procesar!"}));
    EXPECT_TRUE(Lienzo.Llamadas.isEmpty());
}

TEST_F(ComposicionImpreso, TextElementsAtTheirPlaceWithTagsAndValueEnd)
{
    Formato({"[CABECERA]", "Text=10;20;0;A=B", "Text=10;30;0;<N><R>Total", "Text=10;40;0;</><N>x",
             "Font=Arial;10;Azul;Negrita,Italica", "Text=10;50;0;y"});
    Documento(1);
    TLienzoGrabacion Lienzo;
    ASSERT_EQ(ProcesarImpreso(Lienzo), TResultado::Compuesto);
    EXPECT_EQ(Lienzo.Filtrar("Texto"),
              QStringList({QStringLiteral("Texto %1,%2 [Arial 10 #000000] «A»").arg(Px(10)).arg(Px(20)),
                           QStringLiteral("Texto %1,%2 [Arial 10 #ff0000 N] «Total»").arg(Px(10)).arg(Px(30)),
                           QStringLiteral("Texto %1,%2 [Arial 10 #000000] «<N>x»").arg(Px(10)).arg(Px(40)),
                           QStringLiteral("Texto %1,%2 [Arial 10 #0000ff NC] «y»").arg(Px(10)).arg(Px(50))}));
}

TEST_F(ComposicionImpreso, FontsScaleWithTheCompression)
{
    Formato({"[SISTEMA]", "Compresion=0,8;0,8", "[CABECERA]", "Font=Arial;10;Azul;Negrita,Italica", "Text=10;10;0;z"});
    Documento(1);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Filtrar("Texto"), QStringList(QStringLiteral("Texto %1,%1 [Arial 8 #0000ff NC] «z»").arg(Px(8))));
}

TEST_F(ComposicionImpreso, NumbersUseTheSystemSeparatorsAndExpressionsRunLeftToRight)
{
    Composicion.Cabecera.AgregarColumna("Importe", TFieldType::ftFloat);
    Composicion.Cabecera.AgregarColumna("a", TFieldType::ftFloat);
    Composicion.Cabecera.AgregarColumna("b", TFieldType::ftFloat);
    Composicion.Cabecera.AgregarColumna("c", TFieldType::ftFloat);
    Composicion.Cabecera.AgregarColumna("Fecha", TFieldType::ftDateTime);
    Formato({"[CABECERA]", "Camp=10;10;0;Importe;;#,##0.00", "Expr=10;20;0;a + b * c;;0.##", "Expr=10;30;0;a / 0;;0.00",
             "Camp=10;40;0;Fecha", "Camp=10;50;0;NoExiste", "Conc=1;1;0;\"N.\" + Numero"});
    Documento(1, {{"Importe", 1234.5}, {"a", 1}, {"b", 2}, {"c", 3}, {"Fecha", QVariant()}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList({"1.234,50", "9", "0,00", "N.1"}));
}

TEST_F(ComposicionImpreso, RightAndCentredTextsGetLeadingBlanks)
{
    Formato({"[CABECERA]", "Text=10;10;50;Total;D", "Text=10;20;50;Total;C", "Text=10;30;50;Total"});
    Documento(1);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    const QStringList T = Lienzo.Textos();
    ASSERT_EQ(T.size(), 3);
    const auto Blancos = [](const QString &S) { return S.size() - S.trimmed().size(); };
    EXPECT_GT(Blancos(T[0]), 20);
    EXPECT_NEAR(Blancos(T[1]), (Blancos(T[0]) + 1) / 2, 1);
    EXPECT_EQ(T[2], "Total");
}

TEST_F(ComposicionImpreso, BodyBreaksAfterThirtyLinesWithCarryOverThenPageFooter)
{
    Composicion.Lineas.AgregarColumna("Importe", TFieldType::ftFloat);
    Composicion.Lineas.AgregarColumna("Instrucciones", TFieldType::ftString);
    Formato({"[SISTEMA]", "InicioLineas=100", "FinLineas=250", "AlturaLinea=5", "[CABECERA]", "Text=10;10;0;Cabecera",
             "[LINEAS]", "Camp=10;0;0;Linea", "[PIESUMAYSIGUE]", "Suma=10;255;0;Importe;;0.00", "[PIE]",
             "Suma=10;260;0;Importe;;0.00", "[PIEPAGINA]", "Vari=10;280;0;NumeroPagina"});
    Documento(1);
    for (int L = 1; L <= 31; ++L)
        Linea(1, L, {{"Importe", 1.5}, {"Instrucciones", L == 2 ? "Inst=NoSumaYSigue" : ""}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    QStringList Esperado{"Cabecera"};
    for (int L = 1; L <= 30; ++L)
        Esperado << QString::number(L);
    Esperado << "43,50"
             << "1"
             << "Cabecera"
             << "31"
             << "45,00"
             << "2";
    EXPECT_EQ(Lienzo.Textos(), Esperado);
    EXPECT_EQ(Lienzo.Filtrar("Pagina").size(), 2);
    // Line 30 sits on the last body line; line 31 starts the next page's body.
    EXPECT_TRUE(
        Lienzo.Llamadas.contains(QStringLiteral("Texto %1,%2 [Arial 10 #000000] «30»").arg(Px(10)).arg(Px(245))));
    EXPECT_TRUE(
        Lienzo.Llamadas.contains(QStringLiteral("Texto %1,%2 [Arial 10 #000000] «31»").arg(Px(10)).arg(Px(100))));
    EXPECT_EQ(Composicion.ListaClavesTemporal, QStringList({"1", "1"}));
}

TEST_F(ComposicionImpreso, WithoutLineHeightEveryLineHasItsOwnPage)
{
    Formato({"[SISTEMA]", "InicioLineas=100", "[CABECERA]", "Text=10;10;0;C", "[LINEAS]", "Camp=10;0;0;Linea", "[PIE]",
             "Text=1;1;0;P"});
    Documento(1);
    Linea(1, 1);
    Linea(1, 2);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList({"C", "C", "1", "C", "2", "P"}));
}

TEST_F(ComposicionImpreso, PrintedLabelsStartAtTheChosenPosition)
{
    Composicion.Impresora = true;
    Formato({"[SISTEMA]", "FormatoEtiqueta=3;8;70;37;5", "[CABECERA]", "Camp=0;0;0;Numero"});
    for (int N = 1; N <= 21; ++N)
        Documento(N);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    const QStringList L = Lienzo.Llamadas;
    ASSERT_EQ(Lienzo.Filtrar("Pagina").size(), 2);
    EXPECT_EQ(L.value(1), QStringLiteral("Texto %1,%2 [Arial 10 #000000] «1»").arg(Px(70)).arg(Px(37)));
    // Document 20 fills cell 24; document 21 opens sheet 2 in cell 1.
    EXPECT_EQ(L.value(20), QStringLiteral("Texto %1,%2 [Arial 10 #000000] «20»").arg(Px(140)).arg(Px(259)));
    EXPECT_EQ(L.value(21), "Pagina 210x297");
    EXPECT_EQ(L.value(22), "Texto 0,0 [Arial 10 #000000] «21»");
}

// The run's steps under their own names: the format (mode, page), then its
// instructions (the layout of "[SISTEMA]"), then only the current page's document.
TEST_F(ComposicionImpreso, TheRunsStepsLoadTheFormatThenItsInstructionsAndCanPrintOneDocument)
{
    Formato({"[SISTEMA]", "FormatoEtiqueta=3;8;70;37", "[CABECERA]", "Camp=0;0;0;Numero"}, "A5", "Texto");
    Composicion.CargarFormatoImpreso(Formatos.value("F1"));
    EXPECT_TRUE(Composicion.EsModoTexto);
    EXPECT_EQ(Composicion.Pagina, QSizeF(149, 210));
    EXPECT_EQ(Composicion.NumeroImpresosPorHoja, 1) << "instructions are not read yet";
    Composicion.CargarInstrucciones();
    EXPECT_EQ(Composicion.NumeroImpresosPorHoja, 24);

    Formato({"[CABECERA]", "Camp=0;0;0;Numero"});
    for (int N = 1; N <= 3; ++N)
        Documento(N);
    Composicion.CamposClave = QStringList{"Numero"};
    Composicion.ImprimirDocumentoDePaginaActual = true;
    Composicion.ClaveSoloDocumento = Composicion.ClaveDocumento(1);
    TLienzoGrabacion Lienzo;
    ASSERT_EQ(ProcesarImpreso(Lienzo), TResultado::Compuesto);
    EXPECT_EQ(Lienzo.Textos(), QStringList{"2"});
}

TEST_F(ComposicionImpreso, PreviewedLabelsStartInTheFirstCell)
{
    Formato({"[SISTEMA]", "FormatoEtiqueta=3;8;70;37;5", "[CABECERA]", "Camp=0;0;0;Numero"});
    Documento(1);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Llamadas.value(1), "Texto 0,0 [Arial 10 #000000] «1»");
}

TEST_F(ComposicionImpreso, ALabelPositionBeyondTheSheetIsAskedAgain)
{
    Composicion.Impresora = true;
    Formato({"[SISTEMA]", "FormatoEtiqueta=3;8;70;37", "[CABECERA]", "Camp=0;0;0;Numero"});
    Documento(1);
    Mensajes.Respuestas = QStringList{"30", "2"};
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(
        Mensajes.Lineas(),
        QStringList({"P:Introduzca la posición de la primera etiqueta: ", "A:La posición no puede ser mayor que 24",
                     "P:Introduzca la posición de la primera etiqueta: "}));
    EXPECT_EQ(Composicion.PosicionContadorImpresosPorHoja, 2);
}

TEST_F(ComposicionImpreso, ContinuousFormsStretchTheBodyFrame)
{
    Formato({"[SISTEMA]", "InicioLineas=100", "FinLineas=200", "FinLineasContinuo=260", "AlturaLinea=10", "[CABECERA]",
             "Rect=10;90;200;200", "Line=10;200;200;200", "[LINEAS]", "Camp=10;0;0;Linea"});
    Documento(1);
    for (int L = 1; L <= 20; ++L)
        Linea(1, L);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    const QString Marco = QStringLiteral("Rect %1,%2-%3,%4 lapiz 1 %5");
    const QString Raya = QStringLiteral("Linea %1,%2-%3,%2 lapiz 1 %4");
    const QStringList Esperado{
        Marco.arg(Px(10)).arg(Px(90)).arg(Px(200)).arg(Px(200)).arg("#000000"),
        Raya.arg(Px(10)).arg(Px(200)).arg(Px(200)).arg("#000000"),
        Marco.arg(Px(10)).arg(Px(90)).arg(Px(200)).arg(Px(200)).arg("#ffffff"),
        Raya.arg(Px(10)).arg(Px(200)).arg(Px(200)).arg("#ffffff"),
        Marco.arg(Px(10)).arg(Px(90)).arg(Px(200)).arg(Px(260)).arg("#000000"),
        Raya.arg(Px(10)).arg(Px(260)).arg(Px(200)).arg("#000000"),
    };
    QStringList Graficos;
    for (const QString &L : Lienzo.Llamadas)
        if (L.startsWith("Rect") || L.startsWith("Linea"))
            Graficos << L;
    ASSERT_GE(Graficos.size(), 6);
    EXPECT_EQ(Graficos.mid(0, 6), Esperado);
    // Sixteen lines reach 260 on page 1.
    EXPECT_EQ(Lienzo.Textos().indexOf("17"), 16);
    EXPECT_EQ(Lienzo.Filtrar("Pagina").size(), 2);
}

TEST_F(ComposicionImpreso, AMemoOfThreeParagraphsWritesTwoContinuationRows)
{
    Composicion.Lineas.AgregarColumna("Texto", TFieldType::ftMemo);
    Formato({"[SISTEMA]", "InicioLineas=100", "FinLineas=250", "AlturaLinea=5", "[LINEAS]", "Camp=10;0;150;Texto",
             "Text=170;0;0;solo en la fila"});
    Documento(1);
    Linea(1, 1, {{"Texto", "uno\r\ndos\r\ntres"}});
    Linea(1, 2, {{"Texto", "cuatro"}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList({"uno", "solo en la fila", "dos", "tres", "cuatro", "solo en la fila"}));
    QStringList Continuaciones;
    for (const QVariantList &F : std::as_const(Composicion.Lineas.Filas))
        if (F[2].toInt() >= 1)
            Continuaciones << F[1].toString() + "/" + F[2].toString() + "/" + F[3].toString();
    EXPECT_EQ(Continuaciones, QStringList({"1/1/dos", "1/2/tres<ULTIMALINEA>"}));
}

TEST_F(ComposicionImpreso, RawCodesReachOnlyAPrinter)
{
    Formato({"[CABECERA]", "Asci=27,64", "Text=1;1;0;x"});
    Documento(1);
    TLienzoGrabacion Pantalla(150, false);
    ProcesarImpreso(Pantalla);
    EXPECT_TRUE(Pantalla.Filtrar("Crudo").isEmpty());

    Composicion.Impresora = true;
    TLienzoGrabacion Impresora(150, true);
    ProcesarImpreso(Impresora);
    EXPECT_EQ(Impresora.Filtrar("Crudo"), QStringList("Crudo 27,64"));
}

TEST_F(ComposicionImpreso, TextModeOnAPrinterIsRawLinesWithFoldedAccents)
{
    Composicion.Impresora = true;
    Formato({"[CABECERA]", "Text=2;3;0;Camión", "Text=0;1;4;Pequeño", "[PIEPAGINA]", "Text=0;5;0;fin"}, "A4", "Texto");
    Documento(1);
    Documento(2);
    TLienzoGrabacion Lienzo(150, true);
    ProcesarImpreso(Lienzo);
    const QByteArray Pagina = QByteArray("\n\n\n  Camion\r") + "\x1bj$\x1bj$Pequ\r" + "\n\n\n\nfin\r";
    EXPECT_EQ(Lienzo.BytesCrudos, Pagina + "\f" + Pagina);
}

TEST_F(ComposicionImpreso, ThePrintControlIsAskedOncePerDocumentWhateverItsCopies)
{
    Composicion.Impresora = true;
    Composicion.Cabecera.AgregarColumna("NumeroCopias", TFieldType::ftSmallint);
    Formato({"[CABECERA]", "Vari=1;1;0;NumeroCopia", "Vari=1;5;0;OriginalCopia"});
    struct Caso
    {
        QVariant Copias;
        int Paginas;
    };
    const Caso Casos[] = {{3, 3}, {0, 1}, {10000, 1}, {"x", 1}, {QVariant(), 1}};
    int Controles = 0;
    Composicion.Servicios.ControlImpresionOK = [&](const TDefinicionImpreso &, const TTablaImpreso &, int) {
        ++Controles;
        return true;
    };
    for (const Caso &C : Casos) {
        Composicion.Cabecera.Filas.clear();
        Documento(1, {{"NumeroCopias", C.Copias}});
        Controles = 0;
        TLienzoGrabacion Lienzo;
        ProcesarImpreso(Lienzo);
        EXPECT_EQ(Controles, 1);
        EXPECT_EQ(Lienzo.Filtrar("Pagina").size(), C.Paginas) << C.Copias.toString().toStdString();
    }
    EXPECT_EQ(Composicion.Cabecera.Filas.size(), 1);
    TLienzoGrabacion Tres;
    Composicion.Cabecera.Filas.clear();
    Documento(1, {{"NumeroCopias", 3}});
    ProcesarImpreso(Tres);
    EXPECT_EQ(Tres.Textos(), QStringList({"1", "ORIGINAL", "2", "COPIA", "3", "COPIA"}));
    // The preview shows a document once.
    Composicion.Impresora = false;
    TLienzoGrabacion Pantalla;
    ProcesarImpreso(Pantalla);
    EXPECT_EQ(Pantalla.Filtrar("Pagina").size(), 1);
}

TEST_F(ComposicionImpreso, ARefusedDocumentIsSkipped)
{
    Formato({"[CABECERA]", "Camp=1;1;0;Numero"});
    Documento(1);
    Documento(2);
    Composicion.Servicios.ControlImpresionOK = [](const TDefinicionImpreso &, const TTablaImpreso &T, int Fila) {
        return T.Filas[Fila][0].toInt() != 1;
    };
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList("2"));
}

TEST_F(ComposicionImpreso, EachDocumentPrintsWithItsOwnFormat)
{
    Composicion.Cabecera.AgregarColumna("CodigoImpreso", TFieldType::ftString);
    Formato({"[CABECERA]", "Text=1;1;0;uno"});
    TDefinicionImpreso Otro = Formatos["F1"];
    Otro.Codigo = "F2";
    Otro.Instrucciones = "[CABECERA]\r\nText=1;1;0;dos";
    Formatos["F2"] = Otro;
    Documento(1, {{"CodigoImpreso", "Por Defecto"}});
    Documento(2, {{"CodigoImpreso", "F2"}});
    Documento(3, {{"CodigoImpreso", "NOEXISTE"}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList({"uno", "dos", "uno"}));
}

TEST_F(ComposicionImpreso, InvoiceRecordLegendsAndItsCodeOnlyOnTheFirstPage)
{
    Composicion.Cabecera.AgregarColumna("QRSDH", TFieldType::ftString);
    Formato({"[SISTEMA]", "InicioLineas=100", "FinLineas=110", "AlturaLinea=5", "[CABECERA]", "Text=10;10;0;VERI*FACTU",
             "Text=10;15;0;QR tributario:", "QRCd=10;20;40;50;QRSDH", "Vari=1;1;0;NumeroPagina", "[LINEAS]",
             "Camp=10;0;0;Linea"});
    Documento(1, {{"QRSDH", "https://ejemplo/verifactu?n=1"}});
    for (int L = 1; L <= 5; ++L)
        Linea(1, L);
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Filtrar("Pagina").size(), 3);
    EXPECT_EQ(Lienzo.Textos().count("VERI*FACTU"), 1);
    EXPECT_EQ(Lienzo.Textos().count("QR tributario:"), 1);
    EXPECT_EQ(Lienzo.Filtrar("Imagen").size(), 1);
}

TEST_F(ComposicionImpreso, ATicketBaiInvoiceWithoutRoomGetsAForcedPage)
{
    Composicion.Servicios.TieneTicketBAI = true;
    Composicion.Cabecera.AgregarColumna("IdTicketBAI", TFieldType::ftString);
    Composicion.Cabecera.AgregarColumna("QRTicketBAI", TFieldType::ftString);
    Composicion.Lineas.AgregarColumna("Descripcion", TFieldType::ftString);
    Formato({"[SISTEMA]", "Directiva=TicketBAI", "InicioLineas=100", "FinLineas=250", "AlturaLinea=10", "[CABECERA]",
             "Rect=10;90;200;250", "[LINEAS]", "Camp=30;0;100;Descripcion", "[PIE]", "Text=10;255;0;Total"});
    Documento(1, {{"IdTicketBAI", "TBAI-1"}, {"QRTicketBAI", "https://tbai/qr?id=TBAI-1"}});
    // Twelve lines end at 220, 30 units above the body's end: no room for the 40-unit block.
    for (int L = 1; L <= 12; ++L)
        Linea(1, L, {{"Descripcion", QStringLiteral("Artículo %1").arg(L)}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Filtrar("Pagina").size(), 2);
    const QStringList T = Lienzo.Textos();
    EXPECT_TRUE(T.contains("Página forzada por normativa TicketBAI"));
    EXPECT_GT(T.indexOf("Página forzada por normativa TicketBAI"), T.indexOf("Artículo 12"));
    EXPECT_TRUE(T.last() == "Total" || T.contains("Total"));
    EXPECT_EQ(Lienzo.Filtrar("Imagen").size(), 1);
    EXPECT_TRUE(std::any_of(T.begin(), T.end(), [](const QString &S) { return S.trimmed() == "TBAI-1"; }));

    // A TicketBAI format without a line height never divides by zero.
    Formato({"[SISTEMA]", "Directiva=TicketBAI", "[CABECERA]", "Text=1;1;0;x"});
    TLienzoGrabacion Otro;
    EXPECT_EQ(ProcesarImpreso(Otro), TResultado::Compuesto);
}

TEST_F(ComposicionImpreso, SimulationPrintsFieldNamesAndNoPictures)
{
    Composicion.Simulacion = true;
    Composicion.Cabecera.AgregarColumna("CodigoCliente", TFieldType::ftString);
    Formato({"[CABECERA]", "Camp=1;1;0;CodigoCliente", "QRCd=1;1;20;20;CodigoCliente"});
    Documento(1, {{"CodigoCliente", "C001"}});
    TLienzoGrabacion Lienzo;
    ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos(), QStringList(AbreviarTexto("CodigoCliente", 1)));
    EXPECT_TRUE(Lienzo.Filtrar("Imagen").isEmpty());
}

// Connections and analysis groups come from the system section; a group name prints the row's group
// through the data module, a dotted name the connected value, and a group number 0 is an ordinary column.
TEST_F(ComposicionImpreso, AnalysisGroupsAndConnectedFieldsAskTheirServices)
{
    Composicion.Cabecera.AgregarColumna("CodigoCliente", TFieldType::ftString);
    Composicion.Cabecera.AgregarColumna("GrupoAnalisis0", TFieldType::ftString);
    Formato({"[SISTEMA]", "Conexion=CLIENTE>CodigoCliente", "Conexion=CLIENTE.ENVIO>CodigoCliente;\"E\"",
             "Conexion=DOCUTRON>\"F\";Serie+\"|\"+Numero", "GrupoAnalisis1=CLIENTE,ZONAS,CodigoCliente",
             "GrupoAnalisis12=CLIENTE,RUTA,CodigoCliente", "GrupoAnalisis0=CLIENTE,RUTA,CodigoCliente", "[CABECERA]",
             "Camp=10;10;0;GrupoAnalisis1", "Camp=10;20;0;GrupoAnalisis12", "Camp=10;30;0;GrupoAnalisis0",
             "Camp=10;40;0;CLIENTE.Nombre", "Camp=10;50;0;CLIENTE.ENVIO.Nombre,2",
             "Camp=10;60;0;CLIENTE.Riesgo;;#,##0.00", "Expr=10;70;0;CLIENTE.Riesgo * 2;;0.0"});
    Documento(1, {{"CodigoCliente", "C'1"}, {"GrupoAnalisis0", "columna"}});
    QStringList Pedidos;
    Composicion.Servicios.GrupoAnalisisDelDato = [&](const QString &Tabla, const QString &Categoria,
                                                     const QString &Clave) {
        Pedidos << Tabla + "/" + Categoria + "/" + Clave;
        return Categoria == "ZONAS" ? QString("NORTE") : QString("R1");
    };
    QStringList Referencias;
    Composicion.Servicios.RegistroConexion = [&](const QString &Referencia, const TTablaImpreso &Tabla, int Fila,
                                                 TTablaImpreso &Conectado) {
        Referencias << Referencia + "@" + Tabla.Filas[Fila][Tabla.Columna("CodigoCliente")].toString();
        const bool Real = Referencia.endsWith("Riesgo");
        Conectado.AgregarColumna(Referencia.section('.', -1), Real ? TFieldType::ftFloat : TFieldType::ftString);
        Conectado.Filas.append({Real ? QVariant(1234.5) : QVariant("uno;dos")});
        return true;
    };
    TLienzoGrabacion Lienzo;
    ASSERT_EQ(ProcesarImpreso(Lienzo), TResultado::Compuesto);
    EXPECT_EQ(Composicion.ListaConexion, QStringList({"CLIENTE>CodigoCliente", "CLIENTE.ENVIO>CodigoCliente;\"E\"",
                                                      "DOCUTRON>\"F\";Serie+\"|\"+Numero"}));
    EXPECT_EQ(Composicion.ListaGruposAnalisis, QStringList({"GrupoAnalisis1;CLIENTE,ZONAS,CodigoCliente",
                                                            "GrupoAnalisis12;CLIENTE,RUTA,CodigoCliente"}));
    // A connected number takes the element's mask with the system's separators, as a column of the document.
    EXPECT_EQ(Lienzo.Textos(), QStringList({"NORTE", "R1", "columna", "uno;dos", "dos", "1.234,50", "2469,0"}));
    EXPECT_EQ(Referencias, QStringList({"CLIENTE.Nombre@C'1", "CLIENTE.ENVIO.Nombre@C'1", "CLIENTE.Riesgo@C'1",
                                        "CLIENTE.Riesgo@C'1"}));
    EXPECT_EQ(Pedidos, QStringList({"CLIENTE/ZONAS/C'1", "CLIENTE/RUTA/C'1"}));
    EXPECT_FALSE(TComposicionImpreso::EsGrupoAnalisis("GrupoAnalisis"));
    EXPECT_FALSE(TComposicionImpreso::EsGrupoAnalisis("GrupoAnalisis123"));
    EXPECT_FALSE(TComposicionImpreso::EsGrupoAnalisis("GrupoAnalisis00"));
}

// Mutated formats (lines dropped, doubled, cut, digits changed) compose without a crash.
TEST_F(ComposicionImpreso, MutatedFormatsComposeWithoutACrash)
{
    Composicion.Lineas.AgregarColumna("Texto", TFieldType::ftMemo);
    Composicion.Lineas.AgregarColumna("Importe", TFieldType::ftFloat);
    const QStringList Base{"[SISTEMA]",
                           "InicioLineas=100",
                           "FinLineas=250",
                           "FinLineasContinuo=270",
                           "AlturaLinea=5",
                           "FormatoEtiqueta=2;2;100;140;3",
                           "Compresion=1;1",
                           "Margenes=5;5",
                           "Conexion=CLIENTE>Numero",
                           "GrupoAnalisis1=CLIENTE,ZONAS,Numero",
                           "[CABECERA]",
                           "Camp=10;5;0;GrupoAnalisis1",
                           "Camp=10;5;0;CLIENTE.Nombre,2",
                           "Font=Arial;12;Rojo;Negrita",
                           "Rect=10;10;200;50;2;Rojo;Puntos;Amarillo;Solido;3;3",
                           "Line=10;60;200;60",
                           "CBar=10;70;80;90;1234567890128;EAN13;1;Girar+90",
                           "QRCd=100;70;130;100;Numero",
                           "DMtx=140;70;170;100;Numero",
                           "Graf=1;1;0;0;Camp:Texto",
                           "Text=10;20;50;<N><R><14>Total;C",
                           "[LINEAS]",
                           "Camp=10;0;80;Texto;3;J",
                           "Expr=100;0;20;Importe * 2 / 0 + 1;D",
                           "Asci=27,64",
                           "[PIESUMAYSIGUE]",
                           "Suma=100;255;20;Importe;D",
                           "[PIE]",
                           "ISum=Importe",
                           "Suma=100;260;20;Importe;D",
                           "[PIEPAGINA]",
                           "Vari=10;280;0;NumeroPagina"};
    for (int D = 1; D <= 2; ++D) {
        Documento(D);
        for (int L = 1; L <= 12; ++L)
            Linea(D, L, {{"Texto", "uno dos tres cuatro cinco seis\r\nsiete ocho"}, {"Importe", L}});
    }
    QRandomGenerator Azar(21);
    const QString Digitos = "0123456789-;=<>|x";
    for (int Ronda = 0; Ronda < 150; ++Ronda) {
        QStringList Lineas = Base;
        for (int M = 0; M < 4; ++M) {
            const int N = int(Azar.bounded(Lineas.size()));
            switch (Azar.bounded(4)) {
            case 0:
                Lineas.removeAt(N);
                break;
            case 1:
                Lineas.insert(N, Lineas[N]);
                break;
            case 2:
                Lineas[N].truncate(int(Azar.bounded(Lineas[N].size() + 1)));
                break;
            default:
                if (!Lineas[N].isEmpty())
                    Lineas[N][int(Azar.bounded(Lineas[N].size()))] = Digitos[int(Azar.bounded(Digitos.size()))];
            }
            if (Lineas.isEmpty())
                Lineas = Base;
        }
        Formato(Lineas, Ronda % 3 ? "A4" : "100x50", Ronda % 5 ? "Grafico" : "Texto");
        Composicion.Impresora = Ronda % 2;
        Composicion.ImpresionDirecta = true;
        TLienzoGrabacion Lienzo(72, Composicion.Impresora);
        ProcesarImpreso(Lienzo);
        EXPECT_LE(Composicion.ContadorPaginas, 200) << Lineas.join("\n").toStdString();
    }
}

} // namespace
} // namespace qvn::test
