// The shipment-file carriers: the template's fields, the files dropped in
// the folder, DACHSER's integration service against the loopback peer.
#include "ServiciosWebFixture.h"

#include <shipping/ServiciosSOAP.h>
#include <support/ServidorTransportistasPrueba.h>

#include <platform/os/Clock.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Builds a scripted reply for the loopback peer: "tipo" holds its content type and "cuerpo" a SOAP
// 1.1 envelope. Cuerpo goes inside the return element unescaped, so callers can pass several
// sibling elements, and plain text must already be valid XML.
QJsonObject SobreFicherosEnvio(const QString &Cuerpo)
{
    return QJsonObject{
        {QStringLiteral("tipo"), QStringLiteral("text/xml; charset=utf-8")},
        {QStringLiteral("cuerpo"), QStringLiteral("<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/"
                                                  "envelope/\"><S:Body><ns2:r xmlns:ns2=\"urn:x\"><return>") +
                                       Cuerpo + QStringLiteral("</return></ns2:r></S:Body></S:Envelope>")}};
}
// Outcome block placed inside the replies below. Code 0 lets the operation go on; code 3 with
// "Fichero mal" comes back to the caller as "Error: 3 Fichero mal". Texto is not escaped either.
QString Resultado(int Codigo, const QString &Texto)
{
    return QStringLiteral("<resultadoOperacion><codigoResultado>") + QString::number(Codigo) +
           QStringLiteral("</codigoResultado><descripcionResultado>") + Texto +
           QStringLiteral("</descripcionResultado></resultadoOperacion>");
}

// Each line is Name=Kind|source|type|length|format, where C reads a column, D is a literal and X
// an SQL expression. The seven lines give five fields: Vacio has no content and Nada names an
// unknown column, and neither leaves even a separator behind. Kilos doubles the note's 12.5 and is
// written as 25.00.
const char Plantilla[] = "Albaran=C|NumeroAlbaran|ftInteger|6|\r\n"
                         "Vacio=D||||\r\n"
                         "Nada=C|NoExiste|ftString|10|\r\n"
                         "Nombre=C|Destinatario_Nombre|ftString|40|\r\n"
                         "Fijo=D|K;1|x||\r\n"
                         "Kilos=X|PesoBruto * 2|ftFloat||0.00\r\n"
                         "Fecha=C|FechaTransporte|ftDateTime||yyyymmdd\r\n";

class FicherosEnvioTest : public ServiciosWebFixture
{
protected:
    // The base fixture goes first because Empresa needs its database. The fixed clock supplies the
    // 20240301103015123 part of the file names. The customer's name carries both ";" and "|", the
    // separators of the two file formats, and note number 123 is short enough to show the padding
    // to six digits.
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        Clock::Set(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 15, 123)));
        Empresa(QStringLiteral("UPDATE CLIENTE SET RazonSocial = 'Muñoz; Hijos|SL'"));
        Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroAlbaran = 123, CfgEtiquetaServicioWeb = ?"),
                {QString::fromLatin1(Plantilla)});
    }
    // The clock is shared by the whole process, so it is released here or the next test would run
    // in March 2024.
    void TearDown() override
    {
        Clock::Reset();
        ServiciosWebFixture::TearDown();
    }
    // Returns a marker when the file cannot be opened, so that a missing file is not mistaken for
    // an empty one.
    QByteArray Fichero(const QString &Nombre) const
    {
        QFile f(QDir(carpeta.Path()).filePath(Nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    // Belongs to the fixture object, which GoogleTest creates anew for each test, so the file
    // counts below start from zero.
    TempFolder carpeta;
};

TEST(FormatearCampoEnvio, CadaTipo)
{
    struct Caso
    {
        const char *Valor, *Tipo, *Formato, *Longitud, *Resultado;
    };
    // Integers are padded with zeros on the left and, when too long, keep their first digits:
    // 12345678 at length 6 gives 123456. Strings are cut but not padded. Floats are read with a
    // decimal comma and written with a point, and text that is no number counts as zero. In the
    // date format "nn" stands for minutes. A value of unknown type passes through unchanged.
    const Caso casos[] = {
        {"123", "ftInteger", "", "6", "000123"},
        {"12345678", "ftInteger", "", "6", "123456"},
        {"ABCDE", "ftString", "", "3", "ABC"},
        {"AB", "ftString", "", "3", "AB"},
        {"1.234,5", "ftFloat", "0.00", "", "1234.50"},
        {"x", "ftFloat", "0.0", "", "0.0"},
        {"02/07/2026 10:30:00", "ftDateTime", "yyyymmdd hhnn", "", "20260702 1030"},
        {"tal cual", "otro", "", "", "tal cual"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TMDServiciosWeb::FormatearCampoEnvio(QString::fromUtf8(c.Valor), QString::fromLatin1(c.Tipo),
                                                       QString::fromLatin1(c.Formato), QString::fromLatin1(c.Longitud)),
                  QString::fromUtf8(c.Resultado))
            << c.Valor << " " << c.Tipo;
    // The length is compulsory for ftString: an empty one throws instead of meaning "no limit".
    EXPECT_THROW(TMDServiciosWeb::FormatearCampoEnvio(QStringLiteral("1"), QStringLiteral("ftString"), {}, {}),
                 Exception);
}

TEST_F(FicherosEnvioTest, LosFicherosDeDACHSERYARGITRANS)
{
    struct Caso
    {
        const char *Proveedor, *Nombre, *Contenido, *Aviso;
    };
    // Each carrier replaces only its own separator inside a value with a comma. DACHSER turns
    // "Muñoz; Hijos|SL" into "Muñoz, Hijos|SL", while ARGITRANS keeps the ";" and changes the "|".
    // The separator also follows the last field. The files are Latin-1, hence the single byte F1
    // for the ñ.
    const Caso casos[] = {
        {"DACHSER", "123_20240301103015123.csv", "000123;Mu\xF1oz, Hijos|SL;K,1;25.00;20260702;", "DACHSER."},
        {"ARGITRANSRDA", "123_20240301103015123.txt", "000123|Mu\xF1oz; Hijos,SL|K;1|25.00|20260702|",
         "ARGITRANS/RDA."},
    };
    // Both carriers write to the same folder under a stopped clock; only the extension keeps their
    // file names apart.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Proveedor);
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=") + QString::fromLatin1(c.Proveedor) +
                             QStringLiteral("\r\nURL=") + carpeta.Path() + QStringLiteral("\r\n"));
        QString resultado;
        servicios->GenerarExpedicion(123, 1, resultado, QString::fromLatin1(Plantilla), Decimal(100));
        EXPECT_EQ(resultado, QString());
        EXPECT_EQ(Fichero(QString::fromLatin1(c.Nombre)), QByteArray(c.Contenido));
        EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio"), 123), QStringLiteral("Correcta"));
        // The same name again: the first file is never replaced.
        servicios->GenerarExpedicion(123, 1, resultado, QString::fromLatin1(Plantilla), Decimal(100));
        EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: "))) << resultado.toStdString();
        EXPECT_EQ(Fichero(QString::fromLatin1(c.Nombre)), QByteArray(c.Contenido));
        // Cancelling only clears the note, so even success comes back as a warning that the user
        // must still remove the shipment in the carrier's own program.
        servicios->EliminarExpedicion(123, 1, resultado, QString());
        EXPECT_EQ(resultado, QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. "
                                            "Elimine la expedición desde el programa de ") +
                                 QString::fromLatin1(c.Aviso));
        EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio"), 123), QString());
    }
    // One file per carrier, still there after the cancellation. Hidden files are listed too, so a
    // leftover from the refused second write would be counted.
    EXPECT_EQ(QDir(carpeta.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FicherosEnvioTest, UnaExpresionQueEscribeSeRechaza)
{
    Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=DACHSER\r\nURL=") + carpeta.Path());
    QString resultado;
    // The X source reaches the database as SQL. This one closes the first statement and adds a
    // DELETE, so it has to end in an error with the single customer row intact and no file begun.
    servicios->GenerarExpedicion(123, 1, resultado, QStringLiteral("A=X|1; DELETE FROM CLIENTE; SELECT 1|||\r\n"),
                                 Decimal(100));
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: "))) << resultado.toStdString();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")).toInt(), 1);
    EXPECT_TRUE(QDir(carpeta.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A folder that cannot be written: reported, the note unchanged.
    Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=DACHSER\r\nURL=/proc/no-existe"));
    // /proc is a virtual file system where no folder can be created, even by root, so the failure
    // does not depend on who runs the test.
    servicios->GenerarExpedicion(123, 1, resultado, QString(), Decimal(100));
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: "))) << resultado.toStdString();
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio"), 123), QString());
}

TEST_F(FicherosEnvioTest, ElServicioDeIntegracionDeDACHSER)
{
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar(registros.Path()));
    // Three addresses on one server, so requests are numbered across all of them: 1 the rejected
    // upload, 2 the accepted one, 3 the query and 4 the cancellation.
    Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=DACHSER_SOAP\r\nURLFichero=") +
                         carpeta.Path() + QStringLiteral("\r\nURLExpedicion=") +
                         servidor.Url(QStringLiteral("/carga")) + QStringLiteral("\r\nURLEtiqueta=") +
                         servidor.Url(QStringLiteral("/integracion")) + QStringLiteral("\r\nURLEliminarExpedicion=") +
                         servidor.Url(QStringLiteral("/eliminar")) +
                         QStringLiteral("\r\nUsuario=du\r\nClaveAcceso=dc\r\nClienteEtiqueta=CE\r\n"));
    const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 dachser %%EOF").toBase64());

    // The reply carries a request number as well as an error code. The code decides: nothing is
    // queried and the note stays unsent.
    servidor.Guion({SobreFicherosEnvio(QStringLiteral("<idPeticion>77</idPeticion>") +
                                       Resultado(3, QStringLiteral("Fichero mal")))});
    QString resultado;
    servicios->GenerarExpedicion(123, 1, resultado, QString(), Decimal(100));
    EXPECT_EQ(resultado, QStringLiteral("Error: 3 Fichero mal\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio"), 123), QString());

    // Gives the second attempt a file name of its own, since repeating a name ends in an error.
    Clock::Advance(1);
    // The upload only returns request number 77; the labels and shipment numbers come from the
    // query that follows, so the two replies must stay in this order.
    servidor.Guion(
        {SobreFicherosEnvio(QStringLiteral("<idPeticion>77</idPeticion>") + Resultado(0, QString())),
         SobreFicherosEnvio(QStringLiteral("<etiquetas>") + pdf +
                            QStringLiteral("</etiquetas><expediciones><numExpedicion>E5</numExpedicion><numUnico>U9"
                                           "</numUnico></expediciones>") +
                            Resultado(0, QString()))});
    servicios->GenerarExpedicion(123, 1, resultado, QString(), Decimal(100));
    EXPECT_EQ(resultado, QString());
    const TNodoXML carga = LeerXML(servidor.Peticion(2)[QStringLiteral("cuerpo")].toString().toUtf8());
    // The pointer leads into carga, which therefore has to outlive it. Paths start below the
    // envelope and leave out the namespace prefixes.
    const TNodoXML *datos = carga.Ruta(QStringLiteral("Body/cargarFicheroExpediciones/arg1"));
    ASSERT_TRUE(datos);
    const QString archivo = datos->Hijo(QStringLiteral("nombreFichero"))->Texto;
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The service receives the same bytes that were left on disk, in Base64.
    EXPECT_EQ(QByteArray::fromBase64(datos->Hijo(QStringLiteral("fichero"))->Texto.toLatin1()), f.readAll());
    const TNodoXML consulta = LeerXML(servidor.Peticion(3)[QStringLiteral("cuerpo")].toString().toUtf8());
    EXPECT_EQ(consulta.Ruta(QStringLiteral("Body/consultaIntegracion/arg1/idPeticion"))->Texto, QStringLiteral("77"));
    // numUnico becomes IdEnvio, the key the cancellation sends later, and numExpedicion goes to
    // IdEtiquetasEnvio. Swapping them would cancel with the wrong number.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio"), 123), QStringLiteral("U9"));
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio"), 123), QStringLiteral("E5"));
    EXPECT_EQ(Etiquetas(123), 1);

    servidor.Guion({SobreFicherosEnvio(Resultado(0, QString()))});
    servicios->EliminarExpedicion(123, 1, resultado, QStringLiteral("U9"));
    // A warning is the good outcome here too: the service accepted with code 0, and the identifier
    // and the label are gone.
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Advertencia:"))) << resultado.toStdString();
    const TNodoXML baja = LeerXML(servidor.Peticion(4)[QStringLiteral("cuerpo")].toString().toUtf8());
    EXPECT_EQ(baja.Ruta(QStringLiteral("Body/eliminarExpedicion/arg1/numUnico"))->Texto, QStringLiteral("U9"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio"), 123), QString());
    EXPECT_EQ(Etiquetas(123), 0);
}

} // namespace
} // namespace qvn::test
