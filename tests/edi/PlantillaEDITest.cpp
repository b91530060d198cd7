// The outbound template engine: how a template is read into sections, how a
// line's references are expanded, what each kind of message counts, and the
// message file with its log row, written both or neither.
#include "EDIFixture.h"

#include <edi/PlantillaEDI.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// A resolver that knows SuPedido and FechaMensaje and shows the option of
// Opcion; any other name gives itself.
QString ResolverPrueba(const QString &Nombre, const QString &Opcion)
{
    if (Nombre == QLatin1String("SuPedido"))
        return QStringLiteral("PO-7");
    if (Nombre == QLatin1String("FechaMensaje"))
        return FormatDateTime(Opcion, Now());
    // The brackets make visible exactly which option text the engine passed, even an empty one.
    if (Nombre == QLatin1String("Opcion"))
        return u'[' + Opcion + u']';
    return Nombre;
}

TEST(PlantillaEDI, EachReferenceIsReplacedAndTheLiteralsKept)
{
    // FechaMensaje reads Now(), so the clock is frozen to give the DTM case a fixed date.
    Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
    const TPlantillaEDI plantilla(TMotorEDI::RespuestaPedido, ResolverPrueba);
    // Only the first option after the name is passed, so a;b arrives as a; a bar inside it becomes
    // a semicolon, which lets a format hold one. A reference left open runs to the end of the
    // line, the c tags work in either case, and after a doubled closing brace nothing more of the
    // line is output.
    const struct
    {
        const char *linea, *esperado;
    } casos[] = {
        {"DTM+137:{FechaMensaje;yyyymmdd}:102'", "DTM+137:20250305:102'"},
        {"X{Opcion;0.000|-0.000}", "X[0.000;-0.000]"},
        {"X{Opcion;a;b}Y", "X[a]Y"},
        {"RFF+ON:{SuPedido", "RFF+ON:PO-7"},
        {"{NoExiste}'", "NoExiste'"},
        {"<c>SuPedido</C>+<C>SuPedido</c>", "PO-7+PO-7"},
        {"A{SuPedido}}B{SuPedido}", "APO-7"},
        {"UNH+1", "UNH+1"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(plantilla.ExpandirLineaEDI(QString::fromUtf8(c.linea)), QString::fromUtf8(c.esperado)) << c.linea;
    // The clock is shared by the whole process; left frozen, later tests would see this date.
    Clock::Reset();
}

TEST(PlantillaEDI, OnlyExactHeadersOpenASectionAndCommentsNeverCount)
{
    TPlantillaEDI plantilla(TMotorEDI::RespuestaPedido, ResolverPrueba);
    // Text before the first header is dropped. The lower-case header goes on filling CABECERA, the
    // one with a trailing space leaves DTM there without being stored itself, and LINEA feeds
    // LINEAS. CR, LF and CRLF each end a line.
    plantilla.CargarPlantillaEDI(QStringLiteral("antes\r\n[CABECERA]\r\nUNH\r\n\r\n// nota\r\n[cabecera]\r\nBGM\r\n"
                                                "[CABECERA] \r\nDTM\r\n[LINEA]\rLIN\n[LINEAS]\r\nQTY\r\n[PIE]\r\nUNT"));
    EXPECT_EQ(plantilla.Seccion(QStringLiteral("CABECERA")), (QStringList{"UNH", "", "BGM", "DTM"}));
    EXPECT_EQ(plantilla.Seccion(QStringLiteral("LINEAS")), (QStringList{"LIN", "QTY"}));
    EXPECT_EQ(plantilla.Seccion(QStringLiteral("PIE")), QStringList{"UNT"});
    plantilla.ProcesarSeccionEDI(QStringLiteral("CABECERA"));
    // Comments are also dropped when a line is emitted directly, not just while the template is
    // read.
    plantilla.EmitirLineaEDI(QStringLiteral("// fuera"));
    EXPECT_EQ(plantilla.NumeroSegmentos, 4); // the blank line counts
    EXPECT_EQ(plantilla.Mensaje(), (QStringList{"UNH", "", "BGM", "DTM"}));
}

TEST(PlantillaEDI, EachKindOfMessageCountsItsOwnSegments)
{
    // The expected 4 is UNH, BGM, DTM and UNT itself; the UNA, UNB and UNZ envelope stays out.
    // Albaran reaches only 3 with this same template, so its counting must not be merged with the
    // others'.
    const QString edifact = QStringLiteral("[CABECERA]\r\nUNA:+.? '\r\nUNB+UNOA\r\nUNH+1\r\nBGM+231\r\nDTM+137\r\n"
                                           "UNT+{NumeroSegmentos}+1'\r\nUNZ+1");
    // ST, BIG and SE make 3; the ISA, GS, GE and IEA envelope is not counted.
    const QString x12 =
        QStringLiteral("[CABECERA]\r\nISA*00~\r\nGS*IN~\r\nST*810~\r\nBIG*1~\r\nSE*{NumeroSegmentos}~\r\n"
                       "GE*1~\r\nIEA*1~");
    const QString vda =
        QStringLiteral("[CABECERA]\r\n711\r\n712\r\n[LINEAS_LINEAS]\r\n714\r\n[PIE]\r\n719{NumeroSegmentos}");
    const struct
    {
        TMotorEDI motor;
        QString plantilla, linea;
        int segmentos;
    } casos[] = {
        {TMotorEDI::RespuestaPedido, edifact, "UNT+4+1'", 4},
        {TMotorEDI::Factura, edifact, "UNT+4+1'", 4},
        {TMotorEDI::FormularioFacturas, edifact, "UNT+4+1'", 4},
        {TMotorEDI::Albaran, edifact, "UNT+3+1'", 3},
        {TMotorEDI::Factura, x12, "SE*3~", 3},
        {TMotorEDI::AlbaranX12, x12, "SE*3~", 3},
    };
    for (const auto &c : casos) {
        // The resolver needs the template, yet has to be given to its constructor. The lambda
        // therefore captures this pointer by reference, and it must be set before a section is
        // processed.
        TPlantillaEDI *actual = nullptr;
        TPlantillaEDI plantilla(c.motor, [&](const QString &Nombre, const QString &) {
            // The counter is read while the trailer is being expanded, so the trailer must already
            // be counted by then for UNT to print 4.
            return Nombre == QLatin1String("NumeroSegmentos") ? QString::number(actual->NumeroSegmentos) : Nombre;
        });
        actual = &plantilla;
        plantilla.CargarPlantillaEDI(c.plantilla);
        plantilla.ProcesarSeccionEDI(QStringLiteral("CABECERA"));
        EXPECT_TRUE(plantilla.Mensaje().contains(c.linea)) << c.linea.toStdString() << plantilla.Mensaje().join(u'|');
        EXPECT_EQ(plantilla.NumeroSegmentos, c.segmentos) << c.linea.toStdString();
    }
    TPlantillaEDI registros(TMotorEDI::AlbaranVDA, ResolverPrueba);
    registros.CargarPlantillaEDI(vda);
    // VDA keeps a count per record type instead of a segment total: the last digit less one is the
    // index, so 711 goes to 0, 714 to 3 and 719 to 8. Running LINEAS_LINEAS twice gives two 714
    // records.
    for (const char *s : {"CABECERA", "LINEAS_LINEAS", "LINEAS_LINEAS", "PIE"})
        registros.ProcesarSeccionEDI(QString::fromLatin1(s));
    EXPECT_EQ(registros.NumeroSegmentos, 0);
    EXPECT_EQ(registros.RegistrosVDA[0], 1);
    EXPECT_EQ(registros.RegistrosVDA[3], 2);
    EXPECT_EQ(registros.RegistrosVDA[8], 1);
}

// Adds the LOGEDI table, so that each test can compare the file on disk with its log row. Cargada
// supplies a template whose CABECERA is already emitted, ready for GrabarFicheroEDI.
class FicheroPlantillaEDI : public EDIFixture
{
protected:
    void SetUp() override
    {
        EDIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("LOGEDI")}));
    }
    QByteArray Contenido(const QString &Ruta)
    {
        QFile archivo(Ruta);
        // EXPECT is used because the ASSERT macros return void and cannot stand in a function with
        // a result; a file that does not open gives an empty array besides the failure.
        EXPECT_TRUE(archivo.open(QIODevice::ReadOnly)) << Ruta;
        return archivo.readAll();
    }
    QStringList Log()
    {
        return Filas(QStringLiteral("SELECT Id, TipoDocumento, NumeroDocumento, Situacion FROM LOGEDI"));
    }
    TPlantillaEDI Cargada(const QString &Texto)
    {
        TPlantillaEDI plantilla(TMotorEDI::RespuestaPedido, ResolverPrueba);
        plantilla.CargarPlantillaEDI(Texto);
        plantilla.ProcesarSeccionEDI(QStringLiteral("CABECERA"));
        return plantilla;
    }
};

TEST_F(FicheroPlantillaEDI, TheFileIsWindows1252WithOrWithoutItsLineBreaksAndLogged)
{
    const QString texto = QStringLiteral("[CABECERA]\r\nNAD+BY+ÑANDÚ'\r\n\r\nUNT+{SuPedido}'");
    const QString conSaltos = Carpeta() + QStringLiteral("/con.EDI");
    const QString sinSaltos = Carpeta() + QStringLiteral("/sin.EDI");
    EXPECT_EQ(Cargada(texto).GrabarFicheroEDI(conSaltos, true, QStringLiteral("Respuesta Pedido"), 884), QString());
    EXPECT_EQ(Cargada(texto).GrabarFicheroEDI(sinSaltos, false, QStringLiteral("Albaran"), 1520), QString());
    // The literal is split after \xD1 because a hex escape takes every hex digit that follows, and
    // the A of AND is one.
    EXPECT_EQ(Contenido(conSaltos), QByteArray("NAD+BY+\xD1"
                                               "AND\xDA'\r\n\r\nUNT+PO-7'\r\n"));
    // Without line breaks the blank line vanishes and the segments join, but the closing CRLF is
    // still written.
    EXPECT_EQ(Contenido(sinSaltos), QByteArray("NAD+BY+\xD1"
                                               "AND\xDA'UNT+PO-7'\r\n"));
    EXPECT_EQ(Log(), (QStringList{"1|Respuesta Pedido|884|Generado", "2|Albaran|1520|Generado"}));
    // The trailing asterisk in the pattern would also catch a temporary file left beside the two
    // results.
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.EDI*")}, QDir::Files).size(), 2);
}

TEST_F(FicheroPlantillaEDI, ATemplateOfCommentsGivesAnEmptyFileStillLogged)
{
    const QString ruta = Carpeta() + QStringLiteral("/vacio.EDI");
    EXPECT_EQ(
        Cargada(QStringLiteral("// nada\r\n// tampoco")).GrabarFicheroEDI(ruta, false, QStringLiteral("Factura"), 7),
        QString());
    // With no lines emitted not even the closing CRLF is written, yet the row is logged as
    // Generado.
    EXPECT_EQ(Contenido(ruta), QByteArray());
    EXPECT_EQ(Log(), QStringList{"1|Factura|7|Generado"});
}

TEST_F(FicheroPlantillaEDI, AFileThatCannotTakeItsNameLeavesNoFileAndNoRow)
{
    const QString ocupado = Carpeta() + QStringLiteral("/ocupado.EDI");
    ASSERT_TRUE(QDir().mkpath(ocupado)); // a folder holds the name: the rename is refused
    EXPECT_EQ(
        Cargada(QStringLiteral("[CABECERA]\r\nUNH")).GrabarFicheroEDI(ocupado, true, QStringLiteral("Factura"), 7),
        QStringLiteral("Error: ¡No ha sido posible grabar el fichero!"));
    EXPECT_EQ(Log(), QStringList());
    // QDir::Files leaves out the folder that holds the name, so anything listed would be a
    // leftover of the failed write, hidden ones included.
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("ocupado*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(FicheroPlantillaEDI, ADocumentAlreadyGeneratedIsFoundByItsNormAndNumber)
{
    const QString carpeta = Carpeta() + QStringLiteral("/ordrsp");
    ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/2025")));
    // The file sits in a year subfolder, so the search has to go below the configured folder.
    Archivo(QStringLiteral("ordrsp/2025/ORDRSP_123_202503051030.EDI"), "UNH");
    Empresa("INSERT INTO PARAODET (IdRegistro, UbicacionORDRSP, UbicacionAVIEXP) VALUES (1, ?, ?)", {carpeta, carpeta});
    EXPECT_TRUE(odette->FicheroEDIPreviamenteGenerado(QStringLiteral("ORDRSP"), 123));
    EXPECT_EQ(mensajes.Textos(), QStringList{"¡No se genera mensaje EDI ya que ha sido generado anteriormente!"});
    // 12 is the start of 123 and must not match: the number is compared whole. DESADV then looks
    // for 123 with its folder set to this same one, so only the norm in the file name tells them
    // apart.
    EXPECT_FALSE(odette->FicheroEDIPreviamenteGenerado(QStringLiteral("ORDRSP"), 12));
    EXPECT_FALSE(odette->FicheroEDIPreviamenteGenerado(QStringLiteral("DESADV"), 123));
    EXPECT_FALSE(odette->FicheroEDIPreviamenteGenerado(QStringLiteral("VDA"), 123));
    // Still one message: the three searches without a match show nothing.
    EXPECT_EQ(mensajes.Textos().size(), 1);
}

} // namespace
