// The despatch advice of a delivery note: its articles and containers
// gathered from its lines or its packing list, the plain, packed and
// hierarchical walks, the X12 hierarchy and the VDA 4913 record counts, the
// field values in and out of VDA mode, and the errors that leave neither
// file nor log row; outside readers take the EDIFACT and X12 files.
#include "EDIFixture.h"

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Note 1520 of customer 43 (5 March 2025): article "ab.c+d:e?" on lines 1
// (9.5, one package) and 2 (3, two packages) of order 884, article Y on line
// 3. Its packing list: three packages of 10.7 of the first article and two
// of Y, in containers 1, 1, 2, 1, 1 of one container code. Note 1521 packs
// 50 of the first article in container 1 (three packages) and 2 (two).
class AlbaranEDI : public EDIFixture
{
protected:
    void SetUp() override
    {
        EDIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("LPACKING"),
                                      QStringLiteral("ENVASE"), QStringLiteral("PEDIDO"), QStringLiteral("LOGEDI"),
                                      QStringLiteral("PARAGENE"), QStringLiteral("TRANSPRT")}));
        Emisora(43, QStringLiteral("4711"));
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida, CantidadPorEnvase) VALUES "
                "('ab.c+d:e?', 'Eje', '', 4), ('Y', 'Tuerca', 'KGM', 2)");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo, CantidadPorEnvase) VALUES "
                "(43, 'ab.c+d:e?', 'alt.x', 10)");
        Empresa("INSERT INTO ENVASE (Codigo, Descripcion, TipoEnvase) VALUES ('CAJA', 'Caja', 'BOX'), "
                "('PALE', 'Pale', 'PAL')");
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido, Fecha) VALUES "
                "(884, 43, 'PO-884', '2025-03-01')");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, SuPedido, Nombre) VALUES "
                "(1520, '2025-03-05', 43, 'SU-1520', 'Planta 43'), (1521, '2025-03-05', 43, '', 'Planta 43'), "
                "(1522, '2025-03-05', 43, '', 'Planta 43')");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, NumeroBultos, "
                "NumeroRegistro, LineaRegistro, NumeroLote) VALUES "
                "(1520, 1, 'ab.c+d:e?', 'Eje', 9.5, 1, 884, 1, 'L1'), (1520, 2, 'ab.c+d:e?', 'Eje', 3, 2, 884, 2, "
                "'L2'), (1520, 3, 'Y', 'Tuerca', 2, 1, 884, 3, ''), (1521, 1, 'ab.c+d:e?', 'Eje', 50, 5, 884, 1, "
                "'L9'), (1522, 1, 'Y', 'Tuerca', 1, 1, NULL, NULL, '')");
        Empresa("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, NumeroEnvase, "
                "Cantidad, CodigoEnvase, CodigoEnvaseContenedor, NumeroEtiquetaEnvase, NumeroEtiquetaContenedor) "
                "VALUES (1520, 1, 1, 1, 1, 10.7, 'CAJA', 'PALE', 'E1', 'C1'), (1520, 2, 1, 1, 2, 10.7, 'CAJA', "
                "'PALE', 'E2', 'C1'), (1520, 3, 2, 2, 3, 10.7, 'CAJA', 'PALE', 'E3', 'C2'), (1520, 4, 3, 1, 4, 1, "
                "'CAJA', 'PALE', 'E4', 'C1'), (1520, 5, 3, 1, 7, 1, 'CAJA', 'PALE', 'E7', 'C1'), "
                "(1521, 1, 1, 1, 1, 10, 'CAJA', 'PALE', 'H1', 'K1'), (1521, 2, 1, 1, 2, 10, 'CAJA', 'PALE', 'H2', "
                "'K1'), (1521, 3, 1, 1, 3, 10, 'CAJA', 'PALE', 'H3', 'K1'), (1521, 4, 1, 2, 4, 10, 'CAJA', 'PALE', "
                "'H4', 'K2'), (1521, 5, 1, 2, 5, 10, 'CAJA', 'PALE', 'H5', 'K2'), "
                "(1522, 1, 1, 0, 1, 1, 'CAJA', '', 'E1', '')");
        temporal = std::make_unique<TQVNTable>(nullptr);
        contenedores = std::make_unique<TQVNTable>(nullptr);
        ASSERT_TRUE(
            CreacionTablaOK(*temporal, TMDOdette::EstructuraTemporalAlbaranEDI(), SesionAplicacion.CodigoUsuario));
        ASSERT_TRUE(CreacionTablaOK(*contenedores, TMDOdette::EstructuraTemporalContenedoresEDI(),
                                    SesionAplicacion.CodigoUsuario));
    }
    void TearDown() override
    {
        temporal.reset();
        contenedores.reset();
        EDIFixture::TearDown();
    }
    // One note's message with empty work tables, as the export form asks for it.
    QString Generar(int Albaran, const QString &Plantilla, const QString &Tipo, bool ConListaEmpaque,
                    const QString &FechaLlegada = QStringLiteral("05/03/2025"))
    {
        Empresa("DELETE FROM CFGEDI WHERE Codigo = 'DES'");
        Configuracion(QStringLiteral("DES"), Tipo, QStringLiteral("EDIFACT"), Plantilla);
        temporal->EmptyTable();
        contenedores->EmptyTable();
        return odette->GenerarAlbaranEDI(Albaran, Ruta(), QStringLiteral("DES"), Tipo, QStringLiteral("1234-ABC"),
                                         QStringLiteral("09:41:07"), FechaLlegada, ConListaEmpaque, true,
                                         temporal.get(), contenedores.get());
    }
    QString Ruta() { return Carpeta() + QStringLiteral("/d.EDI"); }
    QStringList Leido() { return LineasFichero(Ruta()); }
    // The rows of a work table, each as these columns joined by "|".
    static QStringList FilasTrabajo(TQVNTable &Tabla, const QStringList &Columnas)
    {
        QStringList filas;
        for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
            QStringList valores;
            for (const QString &columna : Columnas)
                valores << Tabla.FieldByName(columna)->AsString();
            filas << valores.join(u'|');
        }
        return filas;
    }
    QStringList Articulos()
    {
        return FilasTrabajo(*temporal,
                            {"CodigoArticulo", "Cantidad", "NumeroEnvases", "CantidadTotal", "CodigoAlternativo",
                             "CantidadPorEnvase", "UnidadMedida", "SuPedido", "LineaAlbaran", "RegistroPedido"});
    }
    std::unique_ptr<TQVNTable> temporal, contenedores;

    const QString PlantillaDESADV = QStringLiteral(
        "[SISTEMA]\r\n// sin método\r\n[CABECERA]\r\nUNA:+.? '\r\n"
        "UNB+UNOA:3+{BuzonEmisor}+{BuzonReceptor}+{FechaMensaje;yymmdd}:{HoraLlegada;hhnn}+{NumeroAlbaran}'\r\n"
        "UNH+{NumeroAlbaran}+DESADV:D:96A:UN'\r\nBGM+351+{NumeroAlbaran}+9'\r\n"
        "DTM+132:{FechaLlegada;yyyymmdd}:102'\r\n"
        "[LINEAS_CABECERA]\r\nLIN+{NumeroPosicion}++{CodigoArticulo}:IN'\r\n"
        "QTY+12:{CantidadTotalArticulo;0}:{UnidadMedida}'\r\n[LINEAS_LINEAS]\r\nGIN+ML+{NumeroEtiqueta}+{NumeroLote}'"
        "\r\n[LINEAS_PIE]\r\nRFF+ON:{SuPedido}'\r\n[LINEAS_CONTENEDOR]\r\n"
        "PAC+{NumeroContenedoresPosicion}++{CodigoContenedor}'\r\nRFF+AAK:{NumeroPosicion}'\r\n"
        "[PIE]\r\nCNT+2:{NumeroSegmentos}'\r\nUNT+{NumeroSegmentos}+{NumeroAlbaran}'\r\nUNZ+1+{NumeroAlbaran}'");
};

TEST_F(AlbaranEDI, WithoutPackingListOneRowPerArticleSumsItsLines)
{
    ASSERT_EQ(Generar(1520, PlantillaDESADV, QStringLiteral("DESADV"), false), QString());
    EXPECT_EQ(Articulos(), (QStringList{"ab.c+d:e?|3|3|12,5|alt.x|4|PCE|PO-884|2|884", "Y|2|1|2||2|KGM|PO-884|3|884"}));
    EXPECT_EQ(Leido(), (QStringList{
                           "UNA:+.? '",
                           "UNB+UNOA:3+8400009+8400043+250305:0941+1520'",
                           "UNH+1520+DESADV:D:96A:UN'",
                           "BGM+351+1520+9'",
                           "DTM+132:20250305:102'",
                           "LIN+1++ABCDE:IN'",
                           "QTY+12:13:PCE'",
                           "GIN+ML++'",
                           "RFF+ON:PO-884'",
                           "LIN+2++Y:IN'",
                           "QTY+12:2:KGM'",
                           "GIN+ML++'",
                           "RFF+ON:PO-884'",
                           "CNT+2:12'",
                           "UNT+12+1520'",
                           "UNZ+1+1520'",
                       }));
    EXPECT_EQ(LogEDI(), QStringList{"Albaran|1520|Generado"});
}

// The packed walk: each article with its packages, then the containers
// after a gap in the positions; the count of containers takes each run of
// packages of one container once. An outside EDIFACT reader takes the file
// for a DESADV; its UNT counts from UNH to UNT but for the UNB the engine
// leaves out, as the templates in use expect.
TEST_F(AlbaranEDI, WithPackingListPackagesAndContainersAreWalked)
{
    ASSERT_EQ(Generar(1520, PlantillaDESADV, QStringLiteral("DESADV"), true), QString());
    EXPECT_EQ(Articulos(), (QStringList{"ab.c+d:e?|10|3|30|alt.x|10|PCE|PO-884|2|884", "Y|1|2|2||2|KGM|PO-884|3|884"}));
    EXPECT_EQ(FilasTrabajo(*contenedores,
                           {"CodigoContenedor", "TipoContenedor", "DescripcionContenedor", "NumeroContenedores"}),
              QStringList{"PALE|PAL|Pale|3"});
    const QStringList lineas = Leido();
    EXPECT_EQ(lineas.mid(5), (QStringList{
                                 "LIN+1++ABCDE:IN'",
                                 "QTY+12:30:PCE'",
                                 "GIN+ML+E1+L1'",
                                 "GIN+ML+E2+L1'",
                                 "GIN+ML+E3+L2'",
                                 "RFF+ON:PO-884'",
                                 "LIN+2++Y:IN'",
                                 "QTY+12:2:KGM'",
                                 "GIN+ML+E4+'",
                                 "GIN+ML+E7+'",
                                 "RFF+ON:PO-884'",
                                 "PAC+3++PALE'",
                                 "RFF+AAK:4'",
                                 "CNT+2:17'",
                                 "UNT+17+1520'",
                                 "UNZ+1+1520'",
                             }));
    EXPECT_EQ(MensajesEDIFACT(Ruta()), std::make_pair(0, QStringLiteral("DESADV")));
    EXPECT_EQ(lineas.size() - 1 - lineas.indexOf(QStringLiteral("UNH+1520+DESADV:D:96A:UN'")), 17 + 1);
}

// "Jerarquico" walks a packed note by its containers: each container a level,
// the article's packages in it the next level hanging from it; the position
// stays 1. A later template without "[SISTEMA]" runs without the method.
TEST_F(AlbaranEDI, TheHierarchicalWalkNumbersContainersAndTheirPackages)
{
    const QString jerarquica = QStringLiteral(
        "[SISTEMA]\r\nOtro\r\nJerarquico\r\n[CABECERA]\r\nBGM+{NumeroAlbaran}'\r\n[LINEAS_CONTENEDOR]\r\n"
        "CPS+{NivelJerarquico}+{NivelJerarquicoPadre}+{TipoJerarquia}+{ClaseEnvase}+{NumeroEtiqueta}'\r\n"
        "[LINEAS_CABECERA]\r\nCPS+{NivelJerarquico}+{NivelJerarquicoPadre}+{TipoJerarquia}+{ClaseEnvase}+"
        "{NumeroEnvasesContenedor}+{CantidadPorContenedor}+{NumeroPosicion}'\r\n[LINEAS_LINEAS]\r\n"
        "GIN+{NumeroEtiqueta}+{NumeroLote}'\r\n[PIE]\r\nUNT+{NumeroSegmentos}'");
    ASSERT_EQ(Generar(1521, jerarquica, QStringLiteral("DESADV"), true), QString());
    EXPECT_EQ(odette->Metodo, QStringLiteral("Jerarquico"));
    EXPECT_EQ(Leido(), (QStringList{"BGM+1521'", "CPS+1+0+3+M+K1'", "CPS+2+1+1+S+3+30+1'", "GIN+H1+L9'", "GIN+H2+L9'",
                                    "GIN+H3+L9'", "CPS+3+1+3+M+K2'", "CPS+4+3+1+S+2+20+1'", "GIN+H4+L9'", "GIN+H5+L9'",
                                    "UNT+10'"}));
    QFile::remove(Ruta());
    ASSERT_EQ(
        Generar(1521, jerarquica.mid(jerarquica.indexOf(QLatin1String("[CABECERA]"))), QStringLiteral("DESADV"), true),
        QString());
    EXPECT_EQ(odette->Metodo, QString());
    EXPECT_EQ(Leido().size(), 1 + 1 + 5 + 1 + 1);
}

// X12 856: ISA, GS, GE and IEA are not counted; each "HL*" line raises the
// level and sets the one it hangs from by its code (a code followed by the
// terminator sets none). An outside X12 reader takes the file, and SE counts
// from ST to SE.
TEST_F(AlbaranEDI, AnX12ShipNoticeCountsItsHierarchy)
{
    const QString x12 = QStringLiteral(
        "[CABECERA]\r\nISA*00*          *00*          *ZZ*SELLER         *ZZ*BUYER          *250305*1200*U*00401*"
        "000000001*0*P*>~\r\nGS*SH*SELLER*BUYER*20250305*1200*1*X*004010~\r\nST*856*0001~\r\n"
        "BSN*00*{NumeroAlbaran}*{FechaAlbaran;yyyymmdd}*1200~\r\nHL*{NivelJerarquico}**S*1~\r\n"
        "TD3*TL*{Matricula}*{Matricula;%s}~\r\nHL*{NivelJerarquico}*{NivelJerarquicoPadre}*O*1~\r\n"
        "[LINEAS_CABECERA]\r\nHL*{NivelJerarquico}*{NivelJerarquicoPadre}*P*1~\r\n[LINEAS_LINEAS]\r\n"
        "HL*{NivelJerarquico}*{NivelJerarquicoPadre}*I~\r\nLIN**BP*{CodigoArticulo}~\r\n"
        "SN1**{CantidadTotalArticulo;0}*EA~\r\n[PIE]\r\nCTT*{NivelJerarquico}~\r\nSE*{NumeroSegmentos}*0001~\r\n"
        "GE*1*1~\r\nIEA*1*000000001~");
    ASSERT_EQ(Generar(1520, x12, QStringLiteral("X12 856"), false), QString());
    const QStringList lineas = Leido();
    EXPECT_EQ(lineas.mid(3),
              (QStringList{"BSN*00*1520*20250305*1200~", "HL*1**S*1~", "TD3*TL**1234-ABC~", "HL*2*1*O*1~",
                           "HL*3*2*P*1~", "HL*4*2*I~", "LIN**BP*ABCDE~", "SN1**13*EA~", "HL*5*2*P*1~", "HL*6*2*I~",
                           "LIN**BP*Y~", "SN1**2*EA~", "CTT*6~", "SE*15*0001~", "GE*1*1~", "IEA*1*000000001~"}));
    EXPECT_EQ(lineas.indexOf(QStringLiteral("SE*15*0001~")) - lineas.indexOf(QStringLiteral("ST*856*0001~")) + 1, 15);
    EXPECT_EQ(LazosX12(Ruta(), QStringLiteral("856.cf")),
              std::make_pair(0, QStringLiteral("ISA GS ST HL HL HL HL HL HL CTT SE GE IEA ")));
}

// VDA 4913: records of 128 characters; the trailer counts the records of
// each type before it, and the fields take the option as their width.
TEST_F(AlbaranEDI, AVDA4913FileHasFixedRecordsAndTheirCounts)
{
    const QString vda = QStringLiteral(
        "[CABECERA]\r\n71101{BuzonReceptor;%-9s}{BuzonEmisor;%-9s}{NumeroMensaje;00000}{NumeroUltimoMensaje;00000}"
        "{FechaMensaje;yymmdd}{;%89s}\r\n71201{NumeroAlbaran;00000000}{FechaAlbaran;yymmdd}{Matricula;%-10s}{;%99s}"
        "\r\n[LINEAS_CABECERA]\r\n71301{NumeroPosicion;000}{;%120s}\r\n71401{CodigoArticulo;%-22s}"
        "{CantidadTotalArticulo;000000000}{UnidadMedida;%-3s}{NumeroEnvasesPosicion;0000}{;%85s}\r\n"
        "[LINEAS_PIE]\r\n71401{CodigoAlternativo;%-22s}{;%101s}\r\n"
        "[PIE]\r\n71901{NumeroSegmentos711;0000000}{NumeroSegmentos712;0000000}{NumeroSegmentos713;0000000}"
        "{NumeroSegmentos714;0000000}{NumeroSegmentos715;0000000}{NumeroSegmentos716;0000000}"
        "{NumeroSegmentos717;0000000}{NumeroSegmentos718;0000000}{NumeroSegmentos719;0000000}{;%60s}");
    ASSERT_EQ(Generar(1520, vda, QStringLiteral("VDA"), false), QString());
    const QStringList registros = Leido();
    ASSERT_EQ(registros.size(), 9);
    std::array<int, 9> cuenta{};
    for (const QString &registro : registros) {
        EXPECT_EQ(registro.size(), 128) << registro;
        const int tipo = registro.left(3).toInt();
        ASSERT_TRUE(tipo >= 711 && tipo <= 719) << registro;
        ++cuenta[tipo - 711];
        for (int i = 0; tipo == 719 && i < 9; ++i)
            EXPECT_EQ(registro.mid(5 + 7 * i, 7).toInt(), cuenta[i]) << "71" << i + 1;
    }
    EXPECT_EQ(cuenta[3], 4); // two 714 records per article
    EXPECT_EQ(registros[1].left(29), QStringLiteral("71201000015202503051234-ABC  "));
    EXPECT_EQ(registros[3].left(43),
              QStringLiteral("71401") + QStringLiteral("ABCDE").leftJustified(22) + QStringLiteral("000012500PCE0003"));
}

// The field values, of the first article of the note without packing list
// (then of the second): VDA mode takes options as masks and pictures and
// counts thousandths; the cleaned texts drop the EDI separators everywhere.
TEST_F(AlbaranEDI, FieldValuesInAndOutOfVDAMode)
{
    ASSERT_EQ(Generar(1520, QStringLiteral("[CABECERA]\r\nUNH"), QStringLiteral("DESADV"), false), QString());
    temporal->First();
    const struct
    {
        const char *campo, *opcion, *tipo, *esperado;
    } casos[] = {
        {"CantidadTotalArticulo", "000000000", "VDA", "000012500"},
        {"CantidadTotalArticulo", "0.000", "DESADV", "12.500"},
        {"CantidadTotalArticulo", "0.000", "VDA 4913", "12.500"},
        {"CodigoArticulo", "", "DESADV", "ABCDE"},
        {"CodigoArticulo", "%-8s", "VDA", "ABCDE   "},
        {"CodigoAlternativo", "", "AVIEXP", "ALTX"},
        {"NumeroAlbaran", "00000000", "VDA", "00001520"},
        {"NumeroAlbaran", "%.8d", "DESADV", "00001520"},
        {"NumeroAlbaran", "00000000", "DESADV", "00000000"},
        {"NumeroAlbaran", "", "VDA", "1520"},
        {"", "%5s", "DESADV", "     "},
        {"NumeroMensaje", "00000", "DESADV", "00000"},
        {"CodigoProveedor", "", "DESADV", ""},
        {"CodigoProveedor", "%.6d", "DESADV", "004711"},
        {"NombreCliente", "%-12s", "VDA", "Cliente 43  "},
        {"NombreCliente", "%-12s", "DESADV", "Cliente 43"},
        {"NombreCliente", "", "VDA", ""},
        {"BuzonReceptor", "", "DESADV", "8400043"},
        {"RazonSocialEnvio", "", "DESADV", "Planta 43"},
        {"FechaRegistroPedido", "yyyymmdd", "DESADV", "20250301"},
        {"FechaMensajePedido", "yyyymmdd", "DESADV", "20250305"},
        {"NumeroEnvasesPosicion", "", "DESADV", "3"},
        {"NumeroPosicion", "000", "VDA", "007"},
        {"NumeroPosicion", "000", "DESADV", "7"},
        {"NumeroEtiqueta", "%-4s", "VDA", "E9  "},
        {"FechaLlegada", "yyyymmdd", "DESADV", "20250306"},
        {"NoExiste", "", "DESADV", "NoExiste"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(odette->ValorCampoAlbaranEDI(QString::fromUtf8(c.campo), QString::fromUtf8(c.opcion),
                                               QString::fromUtf8(c.tipo), QStringLiteral("06/03/2025"),
                                               QStringLiteral("10:00"), QStringLiteral("E9"), QString(), 7,
                                               temporal.get(), contenedores.get()),
                  QString::fromUtf8(c.esperado))
            << c.campo << " " << c.opcion << " " << c.tipo;
    temporal->Next();
    const auto envase = [&](const char *Campo) {
        return odette->ValorCampoAlbaranEDI(QString::fromUtf8(Campo), QString(), QStringLiteral("DESADV"), {}, {}, {},
                                            {}, 1, temporal.get(), contenedores.get());
    };
    EXPECT_EQ(envase("DesdeNumeroEnvase"), QStringLiteral("4"));
    EXPECT_EQ(envase("HastaNumeroEnvase"), QStringLiteral("7"));
}

TEST_F(AlbaranEDI, AFailedGenerationLeavesNeitherFileNorRow)
{
    const QString llegada = QStringLiteral("[CABECERA]\r\nUNH\r\nDTM+132:{FechaLlegada;yyyymmdd}'");
    EXPECT_EQ(Generar(9999, llegada, QStringLiteral("DESADV"), false),
              QStringLiteral("Error: No se ha encontrado el albarán"));
    for (const auto &[albaran, empaque, fecha] :
         {std::tuple{1520, false, QString()}, std::tuple{1522, true, QStringLiteral("05/03/2025")}}) {
        const QString error = Generar(albaran, llegada, QStringLiteral("DESADV"), empaque, fecha);
        EXPECT_TRUE(error.startsWith(QLatin1String("Error: "))) << albaran << error;
    }
    EXPECT_EQ(LogEDI(), QStringList());
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.EDI*")}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
