// The message store: the syntax of a file, the dates and quantities every
// reader shares, message numbers already stored, and what a line keeps.
#include "EDIFixture.h"

#include <edi/FechasEDI.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class MensajesRecibidos : public EDIFixture
{
protected:
    // An ORDERS-like schedule of customer 1 with one line per QTY/DTM pair.
    void ConfiguracionDELFOR()
    {
        // Each path gives the segment, an optional qualifier, then element and component, both
        // from 1 with the tag as element 1. In BGM+241+M100+9, BGM.3.1 is M100; in LIN+++C-A:IN
        // the empty elements count too, so LIN.4.1 is C-A; QTY+1.2.2 reads 10 from QTY+1:10.
        Configuracion(QStringLiteral("ABI"), QStringLiteral("DELFOR"), QStringLiteral("EDIFACT"),
                      QStringLiteral("[CABECERA]\r\nNumeroMensaje=BGM.3.1\r\nFechaMensaje=DTM+137.2.2\r\n"
                                     "[LINEAS_CABECERA]\r\nCodigoAlternativo=LIN.4.1\r\nPuntoDescarga=NAD+CN.3.1\r\n"
                                     "[LINEAS_LINEAS]\r\nCantidad=QTY+1.2.2\r\nFechaEntrega=DTM+2.2.2\r\n"));
    }
    static QByteArray DELFOR(const char *Numero, int Lineas)
    {
        QByteArray texto = "UNB+UNOA:3+S:14+R:14+250305:1200+1'UNH+1+DELFOR:D:96A:UN'BGM+241+";
        texto += Numero;
        texto += "+9'DTM+137:20250305:102'NAD+CN+P1::92'LIN+++C-A:IN'";
        for (int i = 1; i <= Lineas; ++i)
            texto += "QTY+1:" + QByteArray::number(10 * i) + "'DTM+2:202503" + QByteArray::number(10 + i) + ":102'";
        return texto + "UNT+9+1'UNZ+1+1'";
    }
};

TEST(SintaxisMensajesEDI, TheFirstLetterOrDigitNamesTheSyntax)
{
    TempFolder carpeta;
    // Blanks, punctuation, quotes and angle brackets ahead of the first letter or digit are passed
    // over, which is how the quoted HDR and the XML prologue are recognised. Text with no letter
    // or digit, an unknown start such as ABC and an empty file all give DESCONOCIDO.
    const struct
    {
        const char *texto, *norma;
    } casos[] = {
        {"UNB+UNOA:3+S+R'UNH+1'", "EDIFACT"},
        {"  ..'", "DESCONOCIDO"},
        {" \t.,UNA:+.? 'UNB+UNOA'", "EDIFACT"},
        {"511   01   VDA", "VDA"},
        {"ISA*00*          *00~", "X12"},
        {"<?xml version=\"1.0\"?><DELFOR/>", "XML"},
        {"\"HDR\";\"1\"", "NexMart"},
        {"ABC+1'", "DESCONOCIDO"},
        {"", "DESCONOCIDO"},
    };
    for (const auto &c : casos) {
        const QString ruta = carpeta.Path() + QStringLiteral("/m.txt");
        QFile archivo(ruta);
        // All cases share one path, so Truncate keeps the tail of a longer case out of a shorter
        // one. The file is closed before the call because buffered bytes may not be on disk until
        // then.
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(c.texto);
        archivo.close();
        EXPECT_EQ(TMDOdette::GetNormaEDIConfigClientePedidos(ruta), QString::fromUtf8(c.norma)) << c.texto;
    }
}

TEST_F(MensajesRecibidos, DatesAndQuantitiesAreReadTheSameOnEveryWorkstation)
{
    // The length without separators picks the format: 8 is yyyymmdd, 6 is yymmdd, 5 is yymmdd that
    // lost its leading zero (50305 is 2005-03-05), and of 10 only the first 8 are used. Two-digit
    // year 25 falls in 2025 but 50 in 1950. Lengths 7 and 4 warn; month 13 or letters in a text of
    // the right length give an empty date silently.
    const struct
    {
        const char *texto;
        QDate dia;
        bool aviso;
    } fechas[] = {
        {"20250305", {2025, 3, 5}, false},
        {"2025-03-05", {2025, 3, 5}, false},
        {"250305", {2025, 3, 5}, false},
        {"25/03/05", {2025, 3, 5}, false},
        {"500305", {1950, 3, 5}, false},
        {"50305", {2005, 3, 5}, false},
        {"2025030512", {2025, 3, 5}, false},
        {"2025030", {}, true},
        {"20251305", {}, false},
        {"2025AB05", {}, false},
        {"2502", {}, true},
    };
    for (const auto &c : fechas) {
        mensajes.Mostrados.clear();
        const TDateTime fecha = FechaDeTextoEDI(QString::fromUtf8(c.texto));
        EXPECT_EQ(fecha.IsEmpty() ? QDate() : fecha.ToQDate(), c.dia) << c.texto;
        // The warning quotes the text once its dashes are gone. Neither warning case has a dash,
        // so remove changes nothing today; it matters if a dashed one is added.
        EXPECT_EQ(mensajes.Textos(),
                  c.aviso ? QStringList{QStringLiteral("El formato de la fecha ") +
                                        QString::fromUtf8(c.texto).remove(u'-') + QStringLiteral(" es incorrecto")}
                          : QStringList())
            << c.texto;
    }
    // Inner and outer spaces are dropped and a comma serves as the decimal mark. A dot is not a
    // thousands separator, so 1.250,5 gives 0 and not 1250.5, as does any other text here that is
    // not a number.
    const struct
    {
        const char *texto, *cantidad;
    } cantidades[] = {{"1250.5", "1250.5"}, {" 1 250,5 ", "1250.5"}, {"1.250,5", "0"}, {"12a", "0"}, {"", "0"},
                      {"-3", "-3"}};
    for (const auto &c : cantidades)
        EXPECT_EQ(CantidadDeTextoEDI(QString::fromUtf8(c.texto)).Normalized().ToString(), QString::fromUtf8(c.cantidad))
            << c.texto;
}

// "SI" keeps the stored message and numbers the new one /01, /02; "NO"
// replaces it whole, also by a shorter one.
TEST_F(MensajesRecibidos, AMessageNumberAlreadyStoredIsKeptOrReplaced)
{
    ConfiguracionDELFOR();
    const QString tres = Archivo(QStringLiteral("delfor3.edi"), DELFOR("M100", 3));
    EXPECT_EQ(odette->ImportarMensaje(QStringLiteral("ABI"), tres, QStringLiteral("1")), QStringLiteral("M100"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    mensajes.Mostrados.clear();
    EXPECT_EQ(odette->ImportarMensaje(QStringLiteral("ABI"), tres, QStringLiteral("1")), QStringLiteral("M100/01"));
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("Ya existe el mensaje M100 ¿desea importar el mensaje con un numero "
                                          "diferente (SI) o con el mismo numero (NO)?"),
                           QStringLiteral("El mensaje será importado con el Número M100/01")}));
    // Two answers are queued because M100 and M100/01 are both taken by now, and each taken number
    // asks again before M100/02 is reached.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    EXPECT_EQ(odette->ImportarMensaje(QStringLiteral("ABI"), tres, QStringLiteral("1")), QStringLiteral("M100/02"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroMensaje, COUNT(*) FROM LDELINS GROUP BY NumeroMensaje ORDER BY 1")),
              (QStringList{QStringLiteral("M100|3"), QStringLiteral("M100/01|3"), QStringLiteral("M100/02|3")}));

    mensajes.Respuestas = {QStringLiteral("NO")};
    mensajes.Mostrados.clear();
    const QString uno = Archivo(QStringLiteral("delfor1.edi"), DELFOR("M100", 1));
    EXPECT_EQ(odette->ImportarMensaje(QStringLiteral("ABI"), uno, QStringLiteral("1")), QStringLiteral("M100"));
    EXPECT_TRUE(mensajes.Textos().contains(
        QStringLiteral("El mensaje antiguo se borrará y se volvera a importar con el Número M100")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Cantidad, FechaEntrega FROM LDELINS WHERE NumeroMensaje = 'M100'")),
              QStringList{QStringLiteral("1|10|2025-03-11")});
    // The headers left are M100, M100/01 and M100/02; replacing M100 neither duplicates its header
    // nor touches the renumbered copies.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DELINS")), QStringList{QStringLiteral("3")});
}

TEST_F(MensajesRecibidos, ALineKeepsWhatTheStoreHasRoomFor)
{
    ConfiguracionDELFOR();
    const QString nombre = QString(52, u'x') + QStringLiteral("_12.edi"); // 59 characters
    QByteArray texto = DELFOR("M7", 2);
    texto.replace("C-A", "C-Z"); // no article of the customer's
    // The extra x makes the name 60 characters. Its first 52 are all x, so the 40 kept in
    // Observaciones must be x only.
    const QString archivo = Archivo(nombre + u'x', texto);
    EXPECT_EQ(odette->ImportarMensaje(QStringLiteral("ABI"), archivo, QStringLiteral("1")), QStringLiteral("M7"));
    // An unknown article does not reject the line: CodigoArticulo stays empty, between the two
    // adjoining bars, while the customer's own code is kept.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Observaciones, CodigoAlternativo, CodigoArticulo, CodigoDireccionEnvio "
                                   "FROM LDELINS ORDER BY Linea")),
              QStringList(2, QString(40, u'x') + QStringLiteral("|C-Z||P1")));
    // The notice comes once per line, so two lines with the same unknown code give it twice.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList(2, QStringLiteral("No existe el código EAN  ó el código alternativo C-Z en el cliente 1")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoCliente, FechaMensaje, Tipo FROM DELINS")),
              QStringList{QStringLiteral("1|2025-03-05|Pedido Abierto")});

    // Each call adds a name=value line to what OtrosDatos already holds. The quote in O'B must
    // reach the column intact, and the values 0 and empty add nothing, so only Nota and Otra
    // remain.
    odette->AgregaOtrosDatosDELINS(QStringLiteral("M7"), QStringLiteral("Nota"), QStringLiteral("O'B"));
    odette->AgregaOtrosDatosDELINS(QStringLiteral("M7"), QStringLiteral("Cero"), QStringLiteral("0"));
    odette->AgregaOtrosDatosDELINS(QStringLiteral("M7"), QStringLiteral("Vacio"), QString());
    odette->AgregaOtrosDatosDELINS(QStringLiteral("M7"), QStringLiteral("Otra"), QStringLiteral("2"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT OtrosDatos FROM DELINS")).toString(),
              QStringLiteral("Nota=O'B\r\nOtra=2"));
}

TEST_F(MensajesRecibidos, AnUnknownConfigurationStoresNothing)
{
    // RARA is stored but has the INVOIC format and no mapping; NINGUNA is not stored at all. Both
    // must end in the same message and an empty number.
    Configuracion(QStringLiteral("RARA"), QStringLiteral("INVOIC"), QStringLiteral("EDIFACT"), {});
    const QString archivo = Archivo(QStringLiteral("m.edi"), DELFOR("M1", 1));
    for (const char *codigo : {"RARA", "NINGUNA"}) {
        mensajes.Mostrados.clear();
        EXPECT_EQ(odette->ImportarMensaje(QString::fromUtf8(codigo), archivo, QStringLiteral("1")), QString());
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Configuración de mensaje con formato desconocido")});
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM LDELINS")), QStringList{QStringLiteral("0")});
}

TEST_F(MensajesRecibidos, AProcessedFileMovesOnlyOnceCopied)
{
    QDir(Carpeta()).mkpath(QStringLiteral("recibidos/sub"));
    QDir(Carpeta()).mkpath(QStringLiteral("procesados"));
    Empresa("INSERT INTO PARAODET (IdRegistro, UbicacionDELINS, UbicacionDELINSProcesado) VALUES (1, ?, ?)",
            {Carpeta() + QStringLiteral("/recibidos"), Carpeta() + QStringLiteral("/procesados")});
    // The first file lies in a subfolder of the received folder and must arrive directly in
    // procesados, without the sub level. The second lies outside the received folder, so it must
    // stay put.
    const QString archivo = Archivo(QStringLiteral("recibidos/sub/m1.edi"), "UNB'");
    const QString fuera = Archivo(QStringLiteral("m2.edi"), "UNB'");
    odette->AsignarEstadoMensajeDELINSDELFOR(archivo);
    odette->AsignarEstadoMensajeDELINSDELFOR(fuera);
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("/procesados/m1.edi")));
    EXPECT_TRUE(QFile::exists(fuera));

    // A processed folder that cannot take it leaves the received file where it is.
    Empresa("UPDATE PARAODET SET UbicacionDELINSProcesado = ?", {Carpeta() + QStringLiteral("/no-existe")});
    const QString otro = Archivo(QStringLiteral("recibidos/m3.edi"), "UNB'");
    odette->AsignarEstadoMensajeDELINSDELFOR(otro);
    EXPECT_TRUE(QFile::exists(otro));
}

} // namespace
