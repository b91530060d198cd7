// The invoice-record client against its loopback stand-in: the settings and
// the step log, the reply report, the canonical record member by member,
// and the replies of sending, correction, query and cancellation moving the
// invoice's state and keeping what the service answered.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>
#include <support/ServidorSDHPrueba.h>

#include <genew/forms/GanchosPrograma.h>
#include <genew/lists/Genedeta.h>
#include <platform/os/Clock.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/TForm.h>
#include <tax/MDSDH.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

using namespace qvn;
using namespace qvn::test;

namespace {

QJsonObject Objeto(const QString &Json)
{
    return QJsonDocument::fromJson(Json.toUtf8()).object();
}

// A reply whose first entry carries the header H, the detail D and the messages.
QJsonObject Respuesta(const QString &H, const QString &D, const QJsonArray &Mensajes = {},
                      const QString &SerieAnterior = {}, const QString &NumeroAnterior = {})
{
    QJsonObject detalle{{QStringLiteral("status"), D},
                        {QStringLiteral("errorCode"), QStringLiteral("1100")},
                        {QStringLiteral("description"), QStringLiteral("NIF no censado")}};
    QJsonObject entrada{
        {QStringLiteral("urlQR"), QStringLiteral("https://sdh.example/qr?n=1")},
        {QStringLiteral("deliverableContent"), QStringLiteral("<RegistroAlta>1</RegistroAlta>")},
        {QStringLiteral("previousSeries"), SerieAnterior},
        {QStringLiteral("previousNumber"), NumeroAnterior},
        {QStringLiteral("authorityHeaderResponse"),
         H.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("status"), H}}},
        {QStringLiteral("veriFactuConsultaResults"),
         QJsonArray{QJsonObject{{QStringLiteral("authorityHeaderResponse"),
                                 H.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("status"), H}}},
                                {QStringLiteral("authorityDetailResponses"), QJsonArray{detalle}}}}}};
    QJsonObject r{{QStringLiteral("results"), QJsonArray{entrada}}};
    if (!Mensajes.isEmpty())
        r.insert(QStringLiteral("errorMessages"), Mensajes);
    return r;
}

QJsonObject Mensaje(const QString &Texto, const QString &Codigo)
{
    return {{QStringLiteral("text"), Texto}, {QStringLiteral("code"), Codigo}};
}

QJsonObject Guion(const QJsonObject &Cuerpo, int Estado = 200)
{
    return {{QStringLiteral("estado"), Estado}, {QStringLiteral("cuerpo"), Cuerpo}};
}

class ClienteSDHTest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        organismo = QStringLiteral("SDH");
        TicketBAIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("DOCUTRON"), QStringLiteral("PAIS")}));
        sdh = std::make_unique<TMDSDH>();
        GanchosArranque().VisualizarDetalleOpciones = [this](const QString &Texto, const QString &Titulo,
                                                             const QString &) { informes << Titulo + u'\n' + Texto; };
    }
    void TearDown() override
    {
        GanchosArranque().VisualizarDetalleOpciones = {};
        Clock::Reset();
        sdh.reset();
        TicketBAIFixture::TearDown();
    }
    void Configurar(const QString &Cfg)
    {
        Empresa(QStringLiteral("UPDATE PARAFACT SET CfgOrganismoTributario = ?"), {Cfg});
        TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    }
    void ConServidor(bool Log = false)
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(servidor.Iniciar(c.CertificadoServidor, c.ClaveServidor, registros.Path()));
        Configurar(QStringLiteral("[TBAI]\r\nModo=Real\r\n[SDH]\r\nURL=") + servidor.Url(QStringLiteral("/")) +
                   QStringLiteral("\r\nCompanyId=7\r\nInstallationId=INST-1\r\nLOGSDH=") +
                   (Log ? QStringLiteral("SI") : QStringLiteral("NO")) + QStringLiteral("\r\n"));
    }
    QString Situacion(int N)
    {
        return EscalarEmpresa(QStringLiteral("SELECT SituacionSDH FROM FACTURA WHERE NumeroFactura = ?"), {N})
            .toString();
    }
    void FijarSituacion(int N, const QString &S)
    {
        Empresa(QStringLiteral("UPDATE FACTURA SET SituacionSDH = ? WHERE NumeroFactura = ?"), {S, N});
    }
    int Documentos(int N, const QString &Patron)
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON WHERE ClaveTabla = ? AND Nombre LIKE ?"),
                              {QString::number(N), Patron})
            .toInt();
    }

    std::unique_ptr<TMDSDH> sdh;
    TempFolder registros;
    ServidorSDHPrueba servidor;
    QStringList informes;
};

} // namespace

TEST_F(ClienteSDHTest, AjustesDeLaSeccionSDHOdeTodoElTexto)
{
    const struct
    {
        const char *Cfg, *Clave, *Valor;
    } casos[] = {
        {"URL=a/\r\nCompanyId=7\r\n", "URL", "a/"},
        {"URL=a/\r\nCompanyId=7\r\n", "companyid", "7"},
        {"[TBAI]\r\nURL=t/\r\nSolo=x\r\n[SDH]\r\nURL=s/\r\n", "URL", "s/"},
        {"[TBAI]\r\nURL=t/\r\nSolo=x\r\n[SDH]\r\nURL=s/\r\n", "Solo", ""},
        {"[SDH]\r\nURL=s/\r\n[DeCA]\r\nCompanyId=9\r\n", "CompanyId", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Cfg);
        Configurar(QString::fromUtf8(c.Cfg));
        EXPECT_EQ(sdh->GetParametroSDH(QString::fromUtf8(c.Clave)), QString::fromUtf8(c.Valor));
    }
    const QList<std::pair<QString, bool>> series = {{QStringLiteral("Facturas de Terceros"), false},
                                                    {QStringLiteral("Facturas Proforma"), false},
                                                    {QStringLiteral("Facturas sin Encadenamiento"), false},
                                                    {QStringLiteral("facturas proforma"), true},
                                                    {QString(), true},
                                                    {QStringLiteral("Facturas Normales"), true}};
    for (const auto &[funcion, encadenada] : series)
        EXPECT_EQ(TMDSDH::EsSerieFacturaEncadenada(funcion), encadenada) << funcion.toStdString();
}

TEST_F(ClienteSDHTest, CadaLlamadaEscribeSuRegistroPrivadoSinIdentificadores)
{
    Factura(5);
    Configurar(QStringLiteral("[SDH]\r\nCompanyId=SECRETO-7\r\nInstallationId=SECRETO-I\r\nLOGSDH=NO\r\n"));
    Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 0)));
    sdh->EnviarFacturaSDH(5, QStringLiteral("Enviar"));
    const QDir carpeta(QDir(ParametrosAplicacion.PathBaseDatos).filePath(QStringLiteral("LOG")));
    EXPECT_TRUE(carpeta.entryList(QDir::Files).isEmpty());

    Configurar(QStringLiteral("[SDH]\r\nCompanyId=SECRETO-7\r\nInstallationId=SECRETO-I\r\nLOGSDH=SI\r\n"));
    sdh->EnviarFacturaSDH(5, QStringLiteral("Enviar"));
    Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)));
    sdh->EnviarFacturaSDH(5, QStringLiteral("Enviar"));
    const QStringList archivos = carpeta.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(archivos, (QStringList{QStringLiteral("NFact_5_2025-03-07_090500.LOG"),
                                     QStringLiteral("NFact_5_2025-03-07_090502.LOG")}));
    QFile primero(carpeta.filePath(archivos.first()));
    ASSERT_TRUE(primero.open(QIODevice::ReadOnly));
    EXPECT_EQ(primero.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QString texto = QString::fromUtf8(primero.readAll());
    EXPECT_TRUE(texto.section(QStringLiteral("\r\n"), 0, 0)
                    .endsWith(QStringLiteral("01. Envío de Factura N. 5 a SDH, Acción: Enviar INICIO")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("03.2. Envío de Factura N. 5 a SDH, Acción: Enviar URL en blanco.")));
    EXPECT_FALSE(texto.contains(QStringLiteral("SECRETO")));

    // The data folder's log folder cannot be made: one warning, the action goes on.
    QDir(carpeta.path()).removeRecursively();
    QFile bloqueo(carpeta.path());
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    mensajes.Mostrados.clear();
    Clock::Set(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 4)));
    EXPECT_EQ(sdh->EnviarFacturaSDH(5, QStringLiteral("Enviar")),
              QStringLiteral("Error: Se debe completar el parámetro URL."));
    EXPECT_EQ(mensajes.Textos().size(), 2) << mensajes.Lineas().join(u'\n').toStdString();
}

TEST_F(ClienteSDHTest, InformeDeRespuesta)
{
    const QString aviso = TMDSDH::PaginaInformeRespuesta(QStringLiteral("A|Aviso: x|C"));
    EXPECT_TRUE(aviso.contains(QStringLiteral("<p>El envío de datos al servicio ha sido correcto, pero tiene los "
                                              "siguientes avisos:</p><p><b>A</b> <font color=\"purple\">Aviso: "
                                              "x</font> - C</p>")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Informe de respuesta del servicio de<br>SDH<br><hr>")));
    const QString solo = TMDSDH::PaginaInformeRespuesta(QStringLiteral("Correcto\r\nB|fallo|\r\n"));
    EXPECT_TRUE(solo.contains(QStringLiteral("<p><b>Correcto</b><font color=\"red\"></font><br><b>B</b> <font "
                                             "color=\"red\">fallo</font></p>")))
        << solo.toStdString();
    sdh->MostrarMsgEnviarSDH(QStringLiteral(" \r\n"));
    EXPECT_TRUE(informes.isEmpty());
    sdh->MostrarMsgEnviarSDH(QStringLiteral("Correcto|"));
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes.first().startsWith(QStringLiteral("Informe de Respuesta\n<body")));
}

// The reply report and the error report of a refused record as a send shows
// them, for a person to look at, into the folder QVN_CAPTURAS names: blue
// headings, the entries red, the warnings purple, 500 x 400.
TEST_F(ClienteSDHTest, CapturaDeLosInformes)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    GanchosArranque().VisualizarDetalleOpciones = [](const QString &Texto, const QString &Titulo,
                                                     const QString &Opciones) {
        VisualizarDetalle(Texto, Titulo, Opciones);
    };
    QStringList capturas = {QStringLiteral("informe-sdh-errores.png"), QStringLiteral("informe-sdh.png")};
    TModalScript guion;
    const auto capturar = [&](TForm &F) {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        F.grab().save(QDir(carpeta).filePath(capturas.takeFirst()));
        F.Close();
    };
    guion.Answer(capturar);
    guion.Answer(capturar);
    ConServidor();
    Factura(1001);
    servidor.Guion({Guion(Respuesta(
        QStringLiteral("Incorrecto"), QStringLiteral("Incorrecto"),
        {Mensaje(QStringLiteral("El NIF del destinatario no está censado"), QStringLiteral("1100")),
         Mensaje(QStringLiteral("La fecha de expedición es posterior a la actual"), QStringLiteral("2001"))}))});
    const QString resultado = sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar"));
    sdh->MostrarMsgEnviarSDH(resultado + QStringLiteral("\r\nCorrecto|Aviso: La factura 1002 se envió con "
                                                        "retraso|Enviado-Correcto\r\n"),
                             QStringLiteral("SDH"), TMDSDH::SeparadorSDH());
    GanchosArranque().VisualizarDetalleOpciones = nullptr;
    EXPECT_TRUE(capturas.isEmpty());
}

TEST_F(ClienteSDHTest, RegistroCanonicoEnElOrdenDelServicio)
{
    Empresa(QStringLiteral("UPDATE CLIENTE SET RazonSocial = 'O''Brien & Co'"));
    Factura(1001, QStringLiteral("2025-03-07T00:00:00"), {{QStringLiteral("CodigoPais"), QStringLiteral("ES")}});
    Empresa(QStringLiteral("UPDATE FACTURA SET Hora = '1899-12-30T09:05:00', RazonSocial = 'O''Brien & Co' WHERE "
                           "NumeroFactura = 1001"));
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('ES', 'España', 'ES')"));
    const QString registro = sdh->GetRegistroSDH(1001, 1001, false, false);
    EXPECT_EQ(
        registro,
        QStringLiteral("{\"series\":\"1\",\"number\":\"001\",\"dateAndTime\":\"2025-03-07T09:05:00\",\"isSimplified\":"
                       "false,\"isSimplifiedSubstitution\":false,\"seller\":{"
                       "\"tin\":\"B12345678\",\"businessName\":\"Empresa Uno, S.L.\"},\"buyer\":{\"tin\":\"B00000000\","
                       "\"documentType\":\"0\",\"businessName\":\"O'Brien & Co\",\"country\":\"ES\"},"
                       "\"isIssuedByThirdParties\":false,\"isIssuedByRecipients\":false,\"isCorrective\":false,"
                       "\"description\":\"Articulo Uno,Descuento Comercial al 21% de "
                       "IVA,\",\"totalTaxes\":18.90,\"total\":108.90,\"taxableBases\":[{"
                       "\"taxType\":\"1\",\"nonExemptType\":\"1\",\"baseOrAmount\":90.00,\"TaxRate\":21.00,\"TaxFee\":"
                       "18.90,\"surchargeTypeEquivalence\":0.00,\"feeSurchargeEquivalence\":0.00,\"equivalenceRegime\":"
                       "false,\"vatKey\":\"1\"}]}"));
    EXPECT_EQ(sdh->GetClaveFacturaSDH(1001), QStringLiteral("{\"series\":\"1\",\"number\":\"001\"}"));
    EXPECT_EQ(sdh->GetRegistroSDH(1999, 1999, false, false), QString());

    const QList<std::pair<QString, QString>> claves = {{QStringLiteral("52"), QStringLiteral("20")},
                                                       {QStringLiteral("51"), QStringLiteral("18")},
                                                       {QStringLiteral("54"), QStringLiteral("8")},
                                                       {QStringLiteral("01"), QStringLiteral("1")},
                                                       {QString(), QStringLiteral("1")},
                                                       {QStringLiteral("99"), QStringLiteral("1")}};
    for (const auto &[clave, vatKey] : claves)
        EXPECT_EQ(TMDSDH::ClaveIVASDH(clave), vatKey) << clave.toStdString();
}

TEST_F(ClienteSDHTest, VariantesDelRegistro)
{
    Factura(1002, QStringLiteral("2025-03-07T00:00:00"),
            {{QStringLiteral("PorcentajeRgo1"), 5.2}, {QStringLiteral("ImporteRgo1"), 4.68}});
    const QJsonObject registro = Objeto(sdh->GetRegistroSDH(1002, 1002, false, false));
    const QJsonObject base = registro.value(QStringLiteral("taxableBases")).toArray().first().toObject();
    EXPECT_TRUE(base.value(QStringLiteral("equivalenceRegime")).toBool());
    EXPECT_EQ(base.value(QStringLiteral("surchargeTypeEquivalence")).toDouble(), 5.2);
    EXPECT_EQ(base.value(QStringLiteral("feeSurchargeEquivalence")).toDouble(), 4.68);
    EXPECT_EQ(base.value(QStringLiteral("taxType")).toString(), QStringLiteral("1"));

    // A description past 250 characters (eight lines' texts) goes as its first 250.
    for (int linea = 2; linea <= 8; ++linea)
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                               "Precio, Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) VALUES (1002, ?, "
                               "'A-001', ?, 0, 0, 0, 21, 0, 1002)"),
                {linea, QString(40, QChar(u'a' + linea))});
    const QString descripcion =
        Objeto(sdh->GetRegistroSDH(1002, 1002, false, false)).value(QStringLiteral("description")).toString();
    EXPECT_EQ(descripcion.size(), 250) << descripcion.toStdString();
    EXPECT_TRUE(descripcion.startsWith(QStringLiteral("Articulo Uno,") + QString(40, u'c')))
        << descripcion.toStdString();
}

TEST_F(ClienteSDHTest, ClaveDeRectificativaYCausaDeNoSujecion)
{
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion, ModalidadIVA) VALUES (2, "
                           "'Simplificada', 4, 'Facturas Simplificadas', 'Normal')"));
    Factura(1001);
    const auto registro = [&](int N) { return Objeto(sdh->GetRegistroSDH(N, N, false, false)); };
    // A rectifying invoice: its key and its kind by the rectification and the series.
    const struct
    {
        int Numero;
        const char *Tipo, *Clave, *Clase;
    } rectificativas[] = {{1002, "Diferencias", "1", "2"},
                          {1003, "Sustitucion", "1", "1"},
                          {2001, "Diferencias", "5", "2"},
                          {2002, "Sustitucion", "1", "1"}};
    for (const auto &r : rectificativas) {
        SCOPED_TRACE(r.Numero);
        Factura(r.Numero, QStringLiteral("2025-03-08T00:00:00"),
                {{QStringLiteral("NumeroFacturaRectificada"), QStringLiteral("1001")},
                 {QStringLiteral("TipoFacturaRectificativa"), QString::fromUtf8(r.Tipo)}});
        const QJsonObject j = registro(r.Numero);
        EXPECT_TRUE(j.value(QStringLiteral("isCorrective")).toBool());
        EXPECT_EQ(j.value(QStringLiteral("isSimplified")).toBool(), r.Numero > 2000);
        EXPECT_EQ(j.value(QStringLiteral("correctiveKey")).toString(), QString::fromUtf8(r.Clave));
        EXPECT_EQ(j.value(QStringLiteral("correctiveType")).toString(), QString::fromUtf8(r.Clase));
    }

    // A base not subject to VAT: its cause as the service numbers it.
    const struct
    {
        const char *Causa;
        double Base;
        const char *Codigo;
    } noSujetas[] = {{"", 90, "2"}, {"RL", 90, "2"}, {"IE", 90, "1"}, {"OT", 90, "1"}, {"", 0, "1"}};
    int numero = 1100;
    for (const auto &c : noSujetas) {
        SCOPED_TRACE(c.Causa);
        Factura(++numero, QStringLiteral("2025-03-07T00:00:00"),
                {{QStringLiteral("NBaseNoSujeta"), 1},
                 {QStringLiteral("CausaBaseNoSujeta"), QString::fromUtf8(c.Causa)},
                 {QStringLiteral("ImporteIVA1"), 0},
                 {QStringLiteral("PorcentajeIVA1"), 0}});
        Empresa(QStringLiteral("UPDATE FACTURA SET BaseImponible1 = ? WHERE NumeroFactura = ?"), {c.Base, numero});
        QJsonObject noSujeta;
        for (const QJsonValue &b : registro(numero).value(QStringLiteral("taxableBases")).toArray())
            if (b.toObject().contains(QStringLiteral("causeNotSubject")))
                noSujeta = b.toObject();
        EXPECT_EQ(noSujeta.value(QStringLiteral("causeNotSubject")).toString(), QString::fromUtf8(c.Codigo));
        EXPECT_EQ(noSujeta.value(QStringLiteral("baseOrAmount")).toDouble(-1), c.Base);
    }
}

TEST_F(ClienteSDHTest, ErroresDeEntradaNoEnvianNada)
{
    Factura(1001);
    Configurar(QStringLiteral("[SDH]\r\nURL=\r\n"));
    for (const QString &accion :
         {QStringLiteral("Enviar"), QStringLiteral("Validar"), QStringLiteral("Subsanar"),
          QStringLiteral("ConsultarConMsg"), QStringLiteral("ConsultarSinMsg"), QStringLiteral("Anular")})
        EXPECT_EQ(sdh->EnviarFacturaSDH(1001, accion), QStringLiteral("Error: Se debe completar el parámetro URL."))
            << accion.toStdString();
    EXPECT_EQ(sdh->EnviarFacturaSDH(5, QStringLiteral("Enviar")),
              QStringLiteral("Error: La Factura N. 5 (Acción: Enviar) NO existe."));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("La Factura N. 5 (Acción: Enviar) NO existe.")));
    EXPECT_EQ(Situacion(1001), QString());
    EXPECT_EQ(sdh->NumeroFacturaSDH, 0);
}

// Under provisional invoicing, a provisional invoice is checked under the
// number its series will give it, and nothing of it is written.
TEST_F(ClienteSDHTest, ValidarUnaProvisionalConElSiguienteNumeroDeLaSerie)
{
    ConServidor();
    Factura(1001);
    Empresa(QStringLiteral("INSERT INTO FACTURA2 SELECT * FROM FACTURA WHERE NumeroFactura = 1001"));
    Empresa(QStringLiteral("UPDATE FACTURA2 SET NumeroFactura = 1500"));
    Empresa(QStringLiteral("UPDATE PARAFACT SET ModalidadFacturacion = 'Provisional'"));
    TModuloDatos::RefrescarTabla(facturacion->Parametros, QStringLiteral("Apertura/Cierre"));
    const QString respuesta = sdh->EnviarFacturaSDH(1500, QStringLiteral("Validar"));
    EXPECT_FALSE(respuesta.contains(QStringLiteral("Error:"))) << respuesta.toStdString();
    ASSERT_EQ(servidor.Peticiones(), 1);
    const QJsonObject peticion = servidor.Peticion(1);
    EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), QStringLiteral("/invoicing/checknewsales"));
    const QJsonObject registro = Objeto(peticion.value(QStringLiteral("cuerpo")).toString());
    EXPECT_EQ(registro.value(QStringLiteral("series")).toString(), QStringLiteral("1"));
    EXPECT_EQ(registro.value(QStringLiteral("number")).toString(), QStringLiteral("002"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FACTURA")).toInt(), 1);
    EXPECT_EQ(Situacion(1001), QString());
}

TEST_F(ClienteSDHTest, EnviarRegistraLaFacturaYGuardaLoQueElServicioDevuelve)
{
    ConServidor();
    Factura(1001);
    EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")), QStringLiteral("Correcto|"));
    EXPECT_EQ(Situacion(1001), QStringLiteral("Enviado-Correcto"));
    ASSERT_EQ(servidor.Peticiones(), 1);
    const QJsonObject peticion = servidor.Peticion(1);
    EXPECT_EQ(peticion.value(QStringLiteral("ruta")).toString(), QStringLiteral("/invoicing/newsales"));
    EXPECT_EQ(peticion.value(QStringLiteral("cabeceras")).toObject().value(QStringLiteral("Content-Type")).toString(),
              QStringLiteral("application/json"));
    EXPECT_EQ(peticion.value(QStringLiteral("cuerpo")).toString(), sdh->GetRegistroSDH(1001, 1001, false, false));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Ubicacion FROM DOCUTRON WHERE ClaveTabla = '1001' AND Nombre = "
                                            "'urlQR'"))
                  .toString(),
              QStringLiteral("https://sdh.example/qr?n=001"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND "
                                            "ClaveTabla = '1001' AND IdObjeto = 'SDH'"))
                  .toString(),
              QStringLiteral("<RegistroAlta><NumSerieFactura>001</NumSerieFactura></RegistroAlta>"));
    EXPECT_EQ(Documentos(1001, QStringLiteral("SDH%")), 0);
    EXPECT_TRUE(informes.isEmpty());
    // A second send keeps the one QR link.
    EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")), QStringLiteral("Correcto|"));
    EXPECT_EQ(Documentos(1001, QStringLiteral("urlQR")), 1);

    // The company's own separator (the parameters' default "@") parts the results and their report alike.
    Empresa(QStringLiteral("UPDATE PARAGENE SET CaracterSeparadorASCII = '@'"));
    TModuloDatos::RefrescarTabla(Modulo().ParamGenerales, QStringLiteral("Apertura/Cierre"));
    const QString resultado = sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar"));
    EXPECT_EQ(resultado, QStringLiteral("Correcto@"));
    sdh->MostrarMsgEnviarSDH(resultado, QStringLiteral("SDH"), TMDSDH::SeparadorSDH());
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes.first().contains(QStringLiteral("<p><b>Correcto</b><font color=\"red\"></font></p>")))
        << informes.first().toStdString();
}

TEST_F(ClienteSDHTest, EstadoTrasElEnvio)
{
    ConServidor();
    Factura(1001);
    const QJsonArray dos{Mensaje(QStringLiteral("NIF"), QStringLiteral("4104")),
                         Mensaje(QStringLiteral("Fecha"), QStringLiteral("4105"))};
    const struct
    {
        const char *Nombre;
        QString Antes;
        QJsonObject Cuerpo;
        QString Despues, Resultado;
    } casos[] = {
        {"Correcto sobre Anulado-Parcial", QStringLiteral("Anulado-Parcial"),
         Respuesta(QStringLiteral("Correcto"), QStringLiteral("Correcto")), QStringLiteral("Anulado-Correcto"),
         QStringLiteral("Correcto|")},
        {"Incorrecto sin mensajes", QStringLiteral("Enviado-Pendiente"),
         Respuesta(QStringLiteral("Incorrecto"), QStringLiteral("Incorrecto")), QStringLiteral("Enviado-Pendiente"),
         QStringLiteral("Incorrecto|")},
        {"Incorrecto con mensajes", QStringLiteral("Enviado-Parcial"),
         Respuesta(QStringLiteral("Incorrecto"), QStringLiteral("Incorrecto"), dos),
         QStringLiteral("Enviado-Incorrecto"), QStringLiteral("Incorrecto|")},
        {"AceptadoConErrores", QStringLiteral("Enviado-Incorrecto"),
         Respuesta(QStringLiteral("ParcialmenteCorrecto"), QStringLiteral("AceptadoConErrores")),
         QStringLiteral("Enviado-Parcial"), QStringLiteral("AceptadoConErrores|Error: NIF no censado Code: 1100")},
        {"otra palabra", QStringLiteral("Enviado-Correcto"),
         Respuesta(QStringLiteral("Correcto"), QStringLiteral("Rechazado")), QStringLiteral("Enviado-Parcial"),
         QStringLiteral("Rechazado|")},
        {"cabecera vacía", QStringLiteral("Anulado-Pendiente"), Respuesta(QString(), QStringLiteral("Correcto")),
         QStringLiteral("Anulado-Pendiente"), QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nombre);
        FijarSituacion(1001, c.Antes);
        servidor.Guion({Guion(c.Cuerpo)});
        EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")), c.Resultado);
        EXPECT_EQ(Situacion(1001), c.Despues);
    }
}

TEST_F(ClienteSDHTest, EncadenamientoConLaFacturaAnterior)
{
    ConServidor();
    Factura(1001);
    Factura(1002);
    servidor.Guion({Guion(Respuesta(QStringLiteral("Correcto"), QStringLiteral("Correcto")))});
    EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")), QStringLiteral("Correcto|"));
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT NumeroFacturaAnterior FROM FACTURA WHERE NumeroFactura = 1001")).toInt(),
        0);
    servidor.Guion({Guion(Respuesta(QStringLiteral("Correcto"), QStringLiteral("Correcto"), {}, QStringLiteral("7"),
                                    QStringLiteral("12")))});
    EXPECT_EQ(sdh->EnviarFacturaSDH(1002, QStringLiteral("Enviar")), QStringLiteral("Correcto|"));
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT NumeroFacturaAnterior FROM FACTURA WHERE NumeroFactura = 1002")).toInt(),
        712);
    // Once an invoice is chained, a reply without a previous invoice is an error of the chain.
    servidor.Guion({Guion(Respuesta(QString(), QStringLiteral("Correcto")))});
    EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")),
              QStringLiteral("Error: Encadenamiento (N.Factura: 1001), el número de factura anterior no puede ser 0"));
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes.first().contains(
        QStringLiteral("Error de encadenamiento (N.Factura: 1001), el número de factura anterior no puede ser 0")));
    EXPECT_EQ(Documentos(1001, QStringLiteral("SDHCanonico_%")), 1);
    EXPECT_EQ(Documentos(1001, QStringLiteral("SDHRespuesta_%")), 1);
}

TEST_F(ClienteSDHTest, SubsanarEligeLaRutaPorElEstado)
{
    ConServidor();
    Factura(1001);
    FijarSituacion(1001, QStringLiteral("Enviado-Incorrecto"));
    sdh->EnviarFacturaSDH(1001, QStringLiteral("Subsanar"));
    ASSERT_EQ(servidor.Peticiones(), 1);
    EXPECT_EQ(servidor.Peticion(1).value(QStringLiteral("ruta")).toString(),
              QStringLiteral("/invoicing/correctnewsales"));
    FijarSituacion(1001, QStringLiteral("Enviado-Parcial"));
    sdh->EnviarFacturaSDH(1001, QStringLiteral("Subsanar"));
    ASSERT_EQ(servidor.Peticiones(), 3);
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("ruta")).toString(), QStringLiteral("/invoicing/querysales"));
    EXPECT_EQ(servidor.Peticion(2).value(QStringLiteral("cuerpo")).toString(),
              QStringLiteral("[{\"series\":\"1\",\"number\":\"001\"}]"));
    EXPECT_EQ(servidor.Peticion(3).value(QStringLiteral("ruta")).toString(),
              QStringLiteral("/invoicing/correctmodifysales"));
}

TEST_F(ClienteSDHTest, UnFalloDeBLOBTABConRespuestaCorrecta)
{
    ConServidor();
    Factura(1001);
    // The working file of the reply's XML cannot be written.
    ParametrosAplicacion.DirectorioTemporal = temporal.Path() + QStringLiteral("/no-existe/");
    EXPECT_EQ(sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar")), QStringLiteral("Correcto|"));
    EXPECT_EQ(Situacion(1001), QStringLiteral("Enviado-Correcto"));
    ASSERT_EQ(informes.size(), 1);
    EXPECT_TRUE(informes.first().contains(QStringLiteral("Error insertando archivo XML en BLOBTAB (N.Factura: 1001)")));
    EXPECT_EQ(Documentos(1001, QStringLiteral("SDHCanonico_%")), 1);
    EXPECT_EQ(Documentos(1001, QStringLiteral("SDHRespuesta_%")), 1);
    EXPECT_EQ(Documentos(1001, QStringLiteral("urlQR")), 1);
}

TEST_F(ClienteSDHTest, RespuestasIlegiblesYTiempoAgotado)
{
    ConServidor();
    Factura(1001);
    servidor.Guion(
        {QJsonObject{{QStringLiteral("estado"), 500}, {QStringLiteral("cuerpo"), QStringLiteral("<html>")}}});
    try {
        sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar"));
        ADD_FAILURE() << "sin error";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error: Error: <html> - Huella de Firma: ")))
            << error.Message().toStdString();
    }
    EXPECT_EQ(sdh->NumeroFacturaSDH, 0);

    // The request carries the client's limits; the test shortens the wait to see it end.
    int espera = 0, conexion = 0;
    sdh->Transporte = [&](const TPeticionHTTP &Peticion) {
        espera = Peticion.SegundosEspera;
        conexion = Peticion.SegundosConexion;
        TPeticionHTTP corta = Peticion;
        corta.SegundosEspera = 1;
        return EnviarPeticionHTTP(corta);
    };
    servidor.Guion({QJsonObject{{QStringLiteral("retraso"), 3}}});
    try {
        sdh->EnviarFacturaSDH(1001, QStringLiteral("Enviar"));
        ADD_FAILURE() << "sin error";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error: (RESTRequestSDH.Execute) - ")))
            << error.Message().toStdString();
    }
    EXPECT_EQ(espera, 60);
    EXPECT_EQ(conexion, 10);
}

TEST_F(ClienteSDHTest, ConsultaYAnulacion)
{
    ConServidor();
    Factura(1001);
    const QString indeterminado = QStringLiteral(
        "Error: Indeterminado en Veri*factu (Estado de Cabecera en Verifactu Vacío: La factura no existe en SDH)");
    const QJsonArray dos{Mensaje(QStringLiteral("NIF"), QStringLiteral("4104")),
                         Mensaje(QStringLiteral("Fecha"), QStringLiteral("4105"))};
    const struct
    {
        const char *Nombre;
        QString Accion, Antes;
        QJsonObject Cuerpo;
        QString Despues, Resultado;
        int Informes;
    } casos[] = {
        {"cabecera vacía", QStringLiteral("ConsultarConMsg"), QStringLiteral("Enviado-Correcto"),
         Respuesta(QString(), QStringLiteral("Correcto")), QStringLiteral("Enviado-Incorrecto"),
         QStringLiteral("Indeterminado. |") + indeterminado, 1},
        {"Correcto sobre Anulado-Pendiente", QStringLiteral("ConsultarConMsg"), QStringLiteral("Anulado-Pendiente"),
         Respuesta(QStringLiteral("ConDatos"), QStringLiteral("Correcto")), QStringLiteral("Anulado-Correcto"),
         QStringLiteral("Correcto|"), 0},
        {"Incorrecto con dos mensajes, sin mostrar", QStringLiteral("ConsultarSinMsg"),
         QStringLiteral("Enviado-Parcial"), Respuesta(QStringLiteral("ConDatos"), QStringLiteral("Incorrecto"), dos),
         QStringLiteral("Enviado-Incorrecto"), QStringLiteral("Incorrecto|"), 0},
        {"anulación correcta", QStringLiteral("Anular"), QStringLiteral("Enviado-Correcto"), QJsonObject(),
         QStringLiteral("Anulado-Pendiente"), QString(), 0},
        {"anulación con un error", QStringLiteral("Anular"), QStringLiteral("Enviado-Correcto"),
         QJsonObject{{QStringLiteral("errorMessages"),
                      QJsonArray{Mensaje(QStringLiteral("No existe"), QStringLiteral("3000"))}}},
         QStringLiteral("Anulado-Incorrecto"), QStringLiteral("Error: No existeCode: 3000"), 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nombre);
        informes.clear();
        FijarSituacion(1001, c.Antes);
        const int antes = Documentos(1001, QStringLiteral("SDHRespuesta_%"));
        servidor.Guion({Guion(c.Cuerpo)});
        EXPECT_EQ(sdh->EnviarFacturaSDH(1001, c.Accion), c.Resultado);
        EXPECT_EQ(Situacion(1001), c.Despues);
        EXPECT_EQ(informes.size(), c.Informes) << informes.join(u'\n').toStdString();
        if (c.Informes > 0 || c.Resultado.startsWith(QStringLiteral("Incorrecto"))) {
            EXPECT_EQ(Documentos(1001, QStringLiteral("SDHRespuesta_%")), antes + 1);
            Empresa(QStringLiteral("DELETE FROM DOCUTRON WHERE Nombre LIKE 'SDH%'"));
        }
    }
    EXPECT_TRUE(informes.last().contains(QStringLiteral("Error en la anulación en SDH (N.Factura: 1001)")));
    const QJsonObject anulacion = servidor.Peticion(servidor.Peticiones());
    EXPECT_EQ(anulacion.value(QStringLiteral("ruta")).toString(), QStringLiteral("/invoicing/deletesales"));
    EXPECT_EQ(anulacion.value(QStringLiteral("cuerpo")).toString(),
              QStringLiteral("{\"series\":\"1\",\"number\":\"001\"}"));
}
