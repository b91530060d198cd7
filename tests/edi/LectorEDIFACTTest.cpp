// The EDIFACT reader: what the mapping takes from which segment, when a line
// is stored for schedules and for firm orders, the service characters of an
// interchange, the footer's last delivery, and a message stored whole or not
// at all.
#include "EDIFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

const char *const MapeoDELFOR = "[SISTEMA]\r\nIgnorada=X.1.1\r\n[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\n"
                                "FechaMensaje=DTM+137.2.2\r\n"
                                "[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\nPuntoDescarga=NAD+CN.3.1\r\n"
                                "SuPedido=RFF+ON.2.2\r\n"
                                "[LINEAS_LINEAS]\r\nCantidad=QTY+1.2.2\r\nCantidadAtraso=QTY+3.2.2\r\n"
                                "CantidadUrgente=QTY+4.2.2\r\nFechaEntrega=DTM+2.2.2\r\n"
                                "SituacionPrograma=SCC.2.1\r\n"
                                "[LINEAS_PIE]\r\nUltimoAlbaran=RFF+AAK.2.2\r\nFechaUltimoAlbaran=DTM+51.2.2\r\n"
                                "CantidadUltimoAlbaran=QTY+48.2.2\r\nCantidadTotalSuministrada=QTY+70.2.2\r\n";

const char *const SegmentosDELFOR[] = {
    "UNB+UNOA:3+S:14+R:14+250305:1200+1",
    "UNH+1+DELFOR:D:96A:UN",
    "BGM+241+M200+9",
    "DTM+137:20250305:102",
    "NAD+CN+P1::92",
    "LIN+++C-A:IN",
    "RFF+ON:PED1",
    "SCC+1",
    "QTY+1:40",
    "DTM+2:20250310:102",
    "QTY+3:5",
    "DTM+2:202503:610",
    "QTY+4:7",
    "DTM+2:20250320:102",
    "DTM+51:20250301:102",
    "QTY+48:12",
    "RFF+AAK:900",
    "QTY+70:1500",
    "UNT+18+1",
    "UNZ+1+1",
};

class LectorEDIFACT : public EDIFixture
{
protected:
    QString Importar(const QString &Archivo, const QString &Cfg = QStringLiteral("ABI"))
    {
        return odette->ImportarMensaje(Cfg, Archivo, QStringLiteral("1"));
    }
    QStringList Lineas()
    {
        return Filas(QStringLiteral("SELECT NumeroMensaje, Linea, CodigoArticulo, SuPedido, Cantidad, FechaEntrega, "
                                    "TipoEntrega, SituacionPrograma, UltimoAlbaran, FechaUltimoAlbaran, "
                                    "CantidadUltimoAlbaran FROM LDELINS ORDER BY NumeroMensaje, Linea"));
    }
};

// The same interchange written as one line and as one segment per line
// stores the same rows: schedule lines with their dates (a year and month is
// that month's first day), backlog and urgent deliveries, the footer's last
// delivery on the message's lines of the article (the footer's keys update
// as each acts, so its note comes last).
TEST_F(LectorEDIFACT, ASchedulesLinesAreStoredWhateverItsLineBreaks)
{
    Configuracion(QStringLiteral("ABI"), QStringLiteral("DELFOR"), QStringLiteral("EDIFACT"),
                  QString::fromUtf8(MapeoDELFOR));
    QByteArray unaLinea, porLineas;
    for (const char *segmento : SegmentosDELFOR) {
        unaLinea += QByteArray(segmento) + '\'';
        porLineas += QByteArray(segmento) + "'\r\n";
    }
    const QStringList esperadas = {
        QStringLiteral("M200|1|A|PED1|40|2025-03-10||1 - En Firme|900|2025-03-01|12"),
        QStringLiteral("M200|2|A|PED1|5|2025-03-01|3 - Atrasado||900|2025-03-01|12"),
        QStringLiteral("M200|3|A|PED1|7|2025-03-20|4 - Entrega Urgente||900|2025-03-01|12"),
    };
    EXPECT_EQ(Importar(Archivo(QStringLiteral("una.edi"), unaLinea)), QStringLiteral("M200"));
    EXPECT_EQ(Lineas(), esperadas);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT OtrosDatos FROM DELINS")).toString(),
              QStringLiteral("CantidadTotalSuministrada C-A=1500"));
    Empresa("DELETE FROM LDELINS");
    Empresa("DELETE FROM DELINS");
    EXPECT_EQ(Importar(Archivo(QStringLiteral("lineas.edi"), porLineas)), QStringLiteral("M200"));
    EXPECT_EQ(Lineas(), esperadas);
}

// A firm order stores a line once its end-of-line segment completes it; a
// mapping that does not name the kind reads it as a schedule, whose lines
// take the header's delivery date and are stored at their quantity.
TEST_F(LectorEDIFACT, AnOrderLineIsStoredAtItsEndOfLineSegment)
{
    const QString mapeo = QStringLiteral("[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\nFechaMensaje=DTM+137.2.2\r\n"
                                         "FormatoMensaje=UNH.3.1\r\nFinLineaArticulo=PRI.2.2\r\n"
                                         "FechaEntrega=DTM+2.2.2\r\n"
                                         "[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\nSuPedido=RFF+ON.2.2\r\n"
                                         "[LINEAS_LINEAS]\r\nCantidad=QTY+21.2.2\r\nPrecioNeto=PRI.2.2\r\n");
    Configuracion(QStringLiteral("CER"), QStringLiteral("ORDERS"), QStringLiteral("EDIFACT"), mapeo);
    Configuracion(QStringLiteral("SIN"), QStringLiteral("ORDERS"), QStringLiteral("EDIFACT"),
                  QString(mapeo).remove(QStringLiteral("FormatoMensaje=UNH.3.1\r\n")));
    const QString archivo =
        Archivo(QStringLiteral("orders.edi"), "UNB+UNOA:3+S+R'UNH+1+ORDERS:D:96A:UN'BGM+220+P9+9'DTM+137:20250305:102'"
                                              "DTM+2:20250312:102'RFF+ON:PED9'"
                                              "LIN+++C-A:IN'QTY+21:10'PRI+AAA:5.5'"
                                              "LIN+++C-B:IN'QTY+21:3'"
                                              "UNT+9+1'UNZ+1+1'");
    EXPECT_EQ(Importar(archivo, QStringLiteral("CER")), QStringLiteral("P9"));
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("P9|1|A|PED9|10|2025-03-12|||0|1899-12-30|0")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Tipo, Precio FROM DELINS JOIN LDELINS ON LDELINS.NumeroMensaje = "
                                   "DELINS.NumeroMensaje")),
              QStringList{QStringLiteral("Pedido Cerrado|0")});

    Empresa("DELETE FROM LDELINS");
    Empresa("DELETE FROM DELINS");
    EXPECT_EQ(Importar(archivo, QStringLiteral("SIN")), QStringLiteral("P9"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("P9|1|A|PED9|10|2025-03-12|||0|1899-12-30|0"),
                                     QStringLiteral("P9|2|B|PED9|3|2025-03-12|||0|1899-12-30|0")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Tipo FROM DELINS")), QStringList{QStringLiteral("Pedido Abierto")});
}

// The release character keeps a separator in a value, a UNA segment
// changes the separators, an 8-bit file reads as Windows-1252; the footer's update touches only the message read.
TEST_F(LectorEDIFACT, ServiceCharactersAndTheFooterStayWithinTheirMessage)
{
    Configuracion(QStringLiteral("ABI"), QStringLiteral("DELFOR"), QStringLiteral("EDIFACT"),
                  QString::fromUtf8(MapeoDELFOR) + QStringLiteral("[CABECERA]\r\nSuPedido=FTX+AAI.5.1\r\n"));
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo) VALUES ('OTRO', 2, 'Pedido Abierto')");
    Empresa(
        "INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoAlternativo, UltimoAlbaran) VALUES ('OTRO', 1, 'C-A', 5)");
    const QString liberado = Archivo(QStringLiteral("liberado.edi"),
                                     "UNB+UNOA:3+S+R'UNH+1+DELFOR:D:96A:UN'BGM+241+M1+9'DTM+137:20250305:102'"
                                     "FTX+AAI+++A?'B?+C'LIN+++C-A:IN'QTY+1:4'DTM+2:20250310:102'"
                                     "RFF+AAK:900'UNZ+1+1'");
    EXPECT_EQ(Importar(liberado), QStringLiteral("M1"));
    const QString una = Archivo(QStringLiteral("una.edi"),
                                "UNA;*.# !\nUNB*UNOA;3*S*R!UNH*1*DELFOR;D;96A;UN!BGM*241*M2*9!DTM*137;20250305;102!"
                                "FTX*AAI***X#!Y!LIN****C-A;IN!QTY*1;6!DTM*2;20250311;102!UNZ*1*1!");
    EXPECT_EQ(Importar(una), QStringLiteral("M2"));
    // An 8-bit file is read as Windows-1252.
    const QString windows = Archivo(QStringLiteral("windows.edi"),
                                    "UNB+UNOA:3+S+R'UNH+1+DELFOR:D:96A:UN'BGM+241+M3+9'DTM+137:20250305:102'"
                                    "FTX+AAI+++M\xfcller \x80'LIN+++C-A:IN'QTY+1:2'DTM+2:20250312:102'UNZ+1+1'");
    EXPECT_EQ(Importar(windows), QStringLiteral("M3"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroMensaje, SuPedido, Cantidad, FechaEntrega, UltimoAlbaran FROM "
                                   "LDELINS ORDER BY NumeroMensaje")),
              (QStringList{QStringLiteral("M1|A'B+C|4|2025-03-10|900"), QStringLiteral("M2|X!Y|6|2025-03-11|0"),
                           QStringLiteral("M3|Müller €|2|2025-03-12|0"), QStringLiteral("OTRO||0|1899-12-30|5")}));
}

// A message whose reading stops (a message date that is no date) keeps
// nothing of itself, also the lines read before; the messages of the file
// stored before it stay.
TEST_F(LectorEDIFACT, AMessageIsStoredWholeOrNotAtAll)
{
    Configuracion(QStringLiteral("ABI"), QStringLiteral("DELFOR"), QStringLiteral("EDIFACT"),
                  QString::fromUtf8(MapeoDELFOR));
    const QString archivo =
        Archivo(QStringLiteral("dos.edi"), "UNB+UNOA:3+S+R'UNH+1+DELFOR:D:96A:UN'BGM+241+B1+9'DTM+137:20250305:102'"
                                           "LIN+++C-A:IN'QTY+1:4'DTM+2:20250310:102'UNT+5+1'"
                                           "UNH+2+DELFOR:D:96A:UN'BGM+241+B2+9'DTM+137:20250306:102'"
                                           "LIN+++C-A:IN'QTY+1:1'DTM+2:20250310:102'QTY+1:2'DTM+2:20250311:102'"
                                           "DTM+137:2025AB06:102'QTY+1:3'DTM+2:20250312:102'UNT+9+2'UNZ+2+1'");
    EXPECT_EQ(Importar(archivo), QStringLiteral("B1"));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("'2025AB06' no es una fecha válida.")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroMensaje, COUNT(*) FROM LDELINS GROUP BY NumeroMensaje")),
              QStringList{QStringLiteral("B1|1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroMensaje FROM DELINS")), QStringList{QStringLiteral("B1")});
}

} // namespace

namespace {

// The fixed header summary: a DELFOR whose RFF+ADE supplier code names one
// customer ignores the parties after it and takes the consignee from NAD+CN;
// an ODETTE DELINS gives its MID numbers and dates and the SDT supplier.
TEST_F(LectorEDIFACT, TheHeaderSummaryReadsDelforAndOdetteDelins)
{
    Empresa(
        "INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor) VALUES (3, 'Tres', 'PROV3'), (4, 'Cuatro', 'PROV3')");
    const struct
    {
        const char *texto, *esperado, *aviso;
    } casos[] = {
        {"UNB+UNOA:3+8400001:14+R:14+250305:1200+1'UNH+1+DELFOR:D:96A:UN'BGM+241+M9+9'DTM+137:20250305:102'"
         "RFF+ADE:PROV1'NAD+SU+PROV2::92'NAD+BY+X::92'NAD+CN+157++Planta'UNT+7+1'UNZ+1+1'",
         "M9|05/03/2025|DELFOR|PROV1|1|Cliente Uno|Planta|8400001:14", nullptr},
        {"UNB+UNOA:3+S:14+R:14+250305:1200+1'UNH+1+DELINS:3+OD'MID+D77+250306'SDT+X::::::PROV3'BDT+CLI9'"
         "MID+D78+250307'UNT+5+1'UNZ+1+1'",
         "D77\r\nD78|06/03/2025\r\n07/03/2025|DELINS|PROV3|4|Cuatro|CLI9|S:14", "Existe mas de un Cliente PROV3"},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        QString numeros, fechas, formato, proveedor, cliente, nombre, clienteMensaje, buzon;
        odette->DatosCabeceraDELINSDELFOR(Archivo(QStringLiteral("cabecera.edi"), c.texto), numeros, fechas, formato,
                                          proveedor, cliente, nombre, clienteMensaje, buzon);
        EXPECT_EQ(QStringList({numeros, fechas, formato, proveedor, cliente, nombre, clienteMensaje, buzon}).join(u'|'),
                  QString::fromUtf8(c.esperado));
        EXPECT_EQ(mensajes.Textos(), c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList());
    }
}

} // namespace
