// The automatic invoicing run on one company: a note with three lines,
// three discounts and freight invoiced whole (bases, VAT, total, marked
// lines, receivable); the ways the run stops before writing anything (a
// note missing or unreadable, no series, no number, an invoiced note, a check's error or a warning refused,
// a negative invoice refused, more than three VAT combinations); the number
// forced to the note's, the caller's series; failures while writing (the
// prepared row not posted, the receivables, an exception in the due dates)
// leaving nothing written and the lock "Facturación" free for another program.
#include <support/ImprimirQString.h>
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <genew/core/TablasTemporalesSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/lists/Genedeta.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/NamedLocks.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/TForm.h>
#include <sales/Factfac3.h>
#include <sales/GanchosTributarios.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

namespace {

struct TLineaNota
{
    const char *Importe;
    const char *PorcentajeIVA;
    const char *PorcentajeRgo = "0";
};

class FacturacionAutomaticaTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAFACT"), QStringLiteral("ALBARAN"),
                                      QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"),
                                      QStringLiteral("SERIE"), QStringLiteral("FPAGO"), QStringLiteral("MONEDA"),
                                      QStringLiteral("COBRO"), QStringLiteral("PAGO"), QStringLiteral("CLIENTE"),
                                      QStringLiteral("PARAGENE")}));
        Modulo();
        // As the program's start does: each program's temporary tables are its own.
        SetIdProcesoServidor(database->Conexion()->Spid());
        // A second workstation works on the first one's company as it stands.
        if (!SegundoPuesto::EnSegundoPuesto())
            Sembrar();
        md = std::make_unique<TMDFacturacion>();
        InicializaParametrosFacturacion();
        CodigoSerieFacturacion = 7;
    }
    void Sembrar()
    {
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, "
                               "DiasNaturales) VALUES (1, '30 días', 1, 30, 0, 'SI')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (7, 'Siete', 4, "
                               "'Facturas Normales'), (8, 'Ocho', 4, 'Facturas Rectificativas')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, Origen) VALUES (1, 'Cliente Uno', "
                               "'B00000000', 'Nacional')"));
    }
    void TearDown() override
    {
        ValidacionesFacturacion() = {};
        InicializaParametrosFacturacion();
        md.reset();
        SetIdProcesoServidor(0);
        ModuloFixture::TearDown();
    }
    // A note of customer 1 dated 15 March 2025, paid by method 1, with its lines numbered from 1.
    void Nota(int Numero, const QList<TLineaNota> &Lineas, const QString &Cabecera = {})
    {
        Empresa(
            QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CIF, CodigoFPago, "
                           "CodigoMoneda, Cambio) VALUES (?, '2025-03-15', 1, 'Cliente Uno', 'B00000000', 1, 1, 0)"),
            {Numero});
        if (!Cabecera.isEmpty())
            Empresa(QStringLiteral("UPDATE ALBARAN SET ") + Cabecera + QStringLiteral(" WHERE NumeroAlbaran = ?"),
                    {Numero});
        int linea = 0;
        for (const TLineaNota &l : Lineas)
            Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, "
                                   "Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo) VALUES (?, ?, 'A-001', "
                                   "'Artículo', 1, ?, ?, ?, ?)"),
                    {Numero, ++linea, D(l.Importe).ToVariant(), D(l.Importe).ToVariant(),
                     D(l.PorcentajeIVA).ToVariant(), D(l.PorcentajeRgo).ToVariant()});
    }
    static Decimal D(const char *Texto) { return Decimal::FromString(QString::fromLatin1(Texto)); }
    int Facturar(int NumeroAlbaran, QString &Msg)
    {
        TfFACTFAC3 facturacion;
        return facturacion.FacturacionAutomatica(NumeroAlbaran, Msg);
    }
    int Contar(const QString &Sentencia)
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Sentencia).toInt();
    }
    // Nothing of an invoice is in the company: no invoice, no receivable, every line free.
    void NadaEscrito()
    {
        EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
        EXPECT_EQ(Contar(QStringLiteral("COBRO")), 0);
        EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE ISNULL(NumeroFactura, 0) <> 0")), 0);
    }
    // Another program takes the invoicing lock at once.
    void BloqueoLibre()
    {
        sql::NamedLocks otro(Carpeta());
        EXPECT_NO_THROW(otro.Acquire(QStringLiteral("QVNMODELO1.Facturación"), 0));
        otro.ReleaseAll();
        EXPECT_FALSE(TransaccionIniciada);
    }
    QString Factura(const QString &Columnas)
    {
        auto consulta = database->Conexion()->Prepare(QStringLiteral("SELECT ") + Columnas +
                                                      QStringLiteral(" FROM FACTURA ORDER BY NumeroFactura"));
        consulta->Execute();
        QStringList filas;
        while (consulta->Next()) {
            QStringList campos;
            for (int c = 0; c < consulta->ColumnCount(); ++c) {
                const std::optional<Decimal> numero = Decimal::FromVariant(consulta->Value(c));
                campos << (numero && consulta->Value(c).typeId() != QMetaType::QString ? numero->Normalized().ToString()
                                                                                       : consulta->Value(c).toString());
            }
            filas << campos.join(u'|');
        }
        return filas.join(u'\n');
    }
    std::unique_ptr<TMDFacturacion> md;
};

// Lines of 200.00 and 50.00 at 21 % and 100.00 at 10 %, discounts of 10, 5
// and 2 % in cascade, freight of 30.00 "En Factura" at 21 % after them.
const QList<TLineaNota> LineasEjemplo{{"200.00", "21"}, {"50.00", "21"}, {"100.00", "10"}};
const QString CabeceraEjemplo = QStringLiteral("DtoComercial = 10, DtoEspecial = 5, DtoPPago = 2, TipoPortes = 'En "
                                               "Factura', ImportePortes = 30, PorcentajeIVAPortes = 21");

TEST_F(FacturacionAutomaticaTest, LaNotaEsUnaFacturaConSusBasesLineasYCobro)
{
    Nota(5, LineasEjemplo, CabeceraEjemplo);
    QString msg;
    EXPECT_EQ(Facturar(5, msg), 7001);
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(Factura(QStringLiteral("NumeroFactura, CodigoCliente, Nombre, CIF, Origen, ImporteBruto, "
                                     "ImporteDtoComercial, ImporteDtoEspecial, ImporteDtoPPago, ImportePortes, "
                                     "BaseImponible1, PorcentajeIVA1, ImporteIVA1, BaseImponible2, PorcentajeIVA2, "
                                     "ImporteIVA2, BaseImponible3, TotalFactura, CausaExencion, EmpresaContable")),
              QStringLiteral("7001|1|Cliente Uno|B00000000|Nacional|350|35|15.75|5.99|30|239.47|21|50.29|83.79|10|"
                             "8.38|0|381.93||1"));
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7001")), 3);
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT CONVERT(VARCHAR(10), FechaVencimiento, 103) + ' ' + CONVERT(VARCHAR(20), "
                                   "CONVERT(DECIMAL(10, 2), Importe)) FROM COBRO WHERE NumeroEfecto = 7001")),
              QStringList{QStringLiteral("14/04/2025 381.93")});
    EXPECT_EQ(mensajes.Textos(), QStringList());
    BloqueoLibre();

    // Invoiced already: the run stops without a word.
    msg.clear();
    EXPECT_EQ(Facturar(5, msg), 0);
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 1);
}

TEST_F(FacturacionAutomaticaTest, ElNumeroDeLaSerieDelLlamanteOElDelAlbaran)
{
    Empresa(QStringLiteral("UPDATE PARAFACT SET SerieFacturacionAuto = 8"));
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura) VALUES (7041)"));
    Nota(1, {{"10.00", "21"}});
    QString msg;
    // The caller's series wins over the company's series for automatic invoicing.
    EXPECT_EQ(Facturar(1, msg), 7042) << msg.toStdString();
    // A rectifying series takes notes that name the invoice they rectify.
    Nota(2, {{"10.00", "21"}}, QStringLiteral("NumeroFacturaRectificada = '7042'"));
    CodigoSerieFacturacion = -1;
    EXPECT_EQ(Facturar(2, msg), 8001) << msg.toStdString();
    // The note's number, whatever the series' next one.
    Empresa(QStringLiteral("UPDATE PARAFACT SET ForzarNFacturaANAlbaran = 'SI'"));
    Nota(7500, {{"10.00", "21"}});
    CodigoSerieFacturacion = 7;
    EXPECT_EQ(Facturar(7500, msg), 7500) << msg.toStdString();
    // Forced onto a number taken: refused, nothing written.
    Nota(7042, {{"10.00", "21"}});
    EXPECT_EQ(Facturar(7042, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: La factura 7042 ya existe")) << msg.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroAlbaran = 7042 AND ISNULL(NumeroFactura, 0) = 0")), 1);
    BloqueoLibre();
}

TEST_F(FacturacionAutomaticaTest, SinSerieNiNumeroNoSeFactura)
{
    // A rectifying note with no series at all.
    Empresa(QStringLiteral("DELETE FROM SERIE"));
    Nota(1, {{"10.00", "21"}}, QStringLiteral("NumeroFacturaRectificada = '7001'"));
    CodigoSerieFacturacion = -1;
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡La serie para facturar el albarán no está definida!")});

    // Series 7 full.
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos) VALUES (7, 'Siete', 4)"));
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura) VALUES (7999)"));
    CodigoSerieFacturacion = 7;
    mensajes.Mostrados.clear();
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("Error: No se ha podido determinar un número de factura para la serie 7."));
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE ISNULL(NumeroFactura, 0) <> 0")), 0);
    BloqueoLibre();
}

TEST_F(FacturacionAutomaticaTest, UnAlbaranQueNoSePuedeLeerParaConSuMotivo)
{
    // A note that does not exist: nothing to say.
    QString msg;
    EXPECT_EQ(Facturar(3, msg), 0);
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(mensajes.Textos(), QStringList());

    // The note cannot be read: the run fails and says why.
    Nota(1, {{"10.00", "21"}});
    Empresa(QStringLiteral("DROP TABLE ALBARAN"));
    Empresa(QStringLiteral("CREATE VIEW ALBARAN AS SELECT NumeroAlbaran, 1 / (Linea - Linea) AS Cociente FROM "
                           "LALBARAN"));
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: ") && msg.contains(u"Divide by zero")) << msg.toStdString();
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Se han producido errores en el proceso. Motivo: ") + msg});
    NadaEscrito();
    BloqueoLibre();
}
TEST_F(FacturacionAutomaticaTest, LasComprobacionesParanOPreguntan)
{
    Nota(1, {{"10.00", "21"}});
    QStringList opciones;
    ValidacionesFacturacion().General = [&](const QString &Opciones) {
        opciones << Opciones;
        return QString();
    };
    ValidacionesFacturacion().Provisional = [&](const QString &Opciones) {
        opciones << Opciones.section(u'=', 0, 0);
        return QStringLiteral("$Warning$ - Falta el <b>CIF</b>");
    };
    QStringList vistos;
    GanchosArranque().VisualizarDetalleOpciones = [&](const QString &Texto, const QString &Titulo,
                                                      const QString &Opciones) {
        vistos << Titulo + u'|' + Texto + u'|' + Opciones;
    };
    // A warning answered "NO" stops with its text.
    mensajes.Respuestas = {QStringLiteral("NO")};
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("- Falta el <b>CIF</b>"));
    EXPECT_EQ(opciones, (QStringList{QString(), QStringLiteral("TablaTemporal")}));
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Validación previa de Facturación Provisional|- Falta el "
                                                 "<b>CIF</b>|Interprete=HTML\r\nFormato=640,480")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea continuar con el proceso en cualquier caso?")});
    NadaEscrito();

    // Any other answer goes on.
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_EQ(Facturar(1, msg), 7001) << msg.toStdString();

    // An error never goes on.
    Nota(2, {{"10.00", "21"}});
    ValidacionesFacturacion().Real = [](const QString &) {
        return QStringLiteral("$Error$ - Factura sin líneas<br>$Warning$ - otra cosa");
    };
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    EXPECT_EQ(Facturar(2, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("- Factura sin líneas<br>- otra cosa"));
    EXPECT_EQ(mensajes.Respuestas, QStringList{QStringLiteral("SI")});
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroAlbaran = 2 AND ISNULL(NumeroFactura, 0) = 0")), 1);
    GanchosArranque().VisualizarDetalleOpciones = nullptr;
    BloqueoLibre();
}

// The validation report as the run shows it, for a person to look at, into
// the folder QVN_CAPTURAS names: the sales checks' report of a note without
// currency whose customer's tax number is only Spanish-looking (a blue
// title, the error heading in red, warnings in orange).
TEST_F(FacturacionAutomaticaTest, CapturaDelInformeDeValidacion)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    Empresa(QStringLiteral("UPDATE PARAFACT SET ModoValidacionFacturas = 'DesbloquearValidacion(CIF)'"));
    Nota(1, {{"10.00", "21"}}, QStringLiteral("CIF = 'B00000001', CodigoMoneda = 0"));
    GanchosArranque().VisualizarDetalleOpciones = [](const QString &Texto, const QString &Titulo,
                                                     const QString &Opciones) {
        VisualizarDetalle(Texto, Titulo, Opciones);
    };
    TModalScript guion;
    guion.Answer([&](TForm &F) {
        // The page is drawn once the viewer has loaded it.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        F.grab().save(QDir(carpeta).filePath(QStringLiteral("informe-validacion.png")));
        F.Close();
    });
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    GanchosArranque().VisualizarDetalleOpciones = nullptr;
    NadaEscrito();
}

// Without checks of its own the run asks the sales module's: a note
// without its customer's tax number stops it with the notes' report.
TEST_F(FacturacionAutomaticaTest, LasComprobacionesDelModuloDeVentasParanLaFacturacion)
{
    Nota(1, {{"10.00", "21"}}, QStringLiteral("CIF = ''"));
    QStringList titulos;
    GanchosArranque().VisualizarDetalleOpciones = [&](const QString &, const QString &Titulo, const QString &) {
        titulos << Titulo;
    };
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    GanchosArranque().VisualizarDetalleOpciones = nullptr;
    EXPECT_TRUE(msg.contains(u"INFORME DE VALIDACIÓN PREVIA DE FACTURACIÓN PROVISIONAL")) << msg.toStdString();
    EXPECT_TRUE(
        msg.contains(u"&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"black\">- <b>N.Albarán: </b><font "
                     u"color=\"red\"><b>1</b></font>. Debe introducir el campo <font color=\"blue\">CIF</font>."))
        << msg.toStdString();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Validación previa de Facturación Provisional")});
    NadaEscrito();
    BloqueoLibre();
    // With it the run goes on.
    Empresa(QStringLiteral("UPDATE ALBARAN SET CIF = 'B00000000'"));
    EXPECT_EQ(Facturar(1, msg), 7001) << msg.toStdString();
}

TEST_F(FacturacionAutomaticaTest, UnaFacturaNegativaSePregunta)
{
    Empresa(QStringLiteral("UPDATE PARAFACT SET AvisoPorFacturaNeg = 'SI'"));
    Nota(1, {{"-10.00", "21"}});
    const QString pregunta = QStringLiteral("¡ Se va a realizar una factura negativa en una serie NO rectificativa "
                                            "!. ¿ Quieres continuar de todas maneras ?");
    QString msg;
    // Unanswered, the default stops.
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
    NadaEscrito();
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_EQ(Facturar(1, msg), 7001) << msg.toStdString();
    // A rectifying series asks nothing.
    Nota(2, {{"-10.00", "21"}}, QStringLiteral("NumeroFacturaRectificada = '7001'"));
    CodigoSerieFacturacion = 8;
    FuncionSerieFacturacion = QStringLiteral("Facturas Rectificativas");
    mensajes.Mostrados.clear();
    EXPECT_EQ(Facturar(2, msg), 8001) << msg.toStdString();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    // Negative bills not managed (the default): a negative invoice's due date stays a negative receivable.
    EXPECT_EQ(Contar(QStringLiteral("COBRO WHERE NumeroEfecto = 8001 AND Importe < 0")), 1);
    EXPECT_EQ(Contar(QStringLiteral("PAGO WHERE NumeroEfecto = 8001")), 0);
}

TEST_F(FacturacionAutomaticaTest, MasDeTresCombinacionesDeIVANoSeRegistran)
{
    Nota(1, {{"10.00", "21"}, {"10.00", "10"}, {"10.00", "4"}, {"10.00", "21", "5.2"}});
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("Error: La factura 7001 tiene más de tres combinaciones de IVA y recargo (21/0, "
                                  "10/0, 4/0, 21/5.2) y no se puede registrar."));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Se han producido errores en el proceso. Motivo: ") + msg});
    NadaEscrito();
    BloqueoLibre();
}

TEST_F(FacturacionAutomaticaTest, UnFalloAlEscribirNoDejaNadaYLiberaElBloqueo)
{
    Nota(1, {{"10.00", "21"}});
    QString msg;
    {
        // The prepared row cannot be posted.
        TfFACTFAC3 facturacion;
        facturacion.TMPFactura->SetBeforePost([](TDataSet *DataSet) {
            if (!DataSet->FieldByName(QStringLiteral("TotalFactura"))->AsBCD().IsZero())
                throw std::runtime_error("disco lleno");
        });
        EXPECT_EQ(facturacion.FacturacionAutomatica(1, msg), 0);
    }
    EXPECT_TRUE(msg.startsWith(u"Error: No se han podido calcular las bases de la factura 7001")) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(u"disco lleno")) << msg.toStdString();
    NadaEscrito();
    BloqueoLibre();

    // The receivable's key is taken: neither invoice nor line marks stay.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES (2025, 7001, 1, "
                           "1)"));
    mensajes.Mostrados.clear();
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: No se ha podido grabar el vencimiento 2025/7001/1")) << msg.toStdString();
    EXPECT_EQ(mensajes.Textos().value(0), QStringLiteral("Se han producido errores en el proceso. Motivo: ") + msg);
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE ISNULL(NumeroFactura, 0) <> 0")), 0);
    BloqueoLibre();
    Empresa(QStringLiteral("DELETE FROM COBRO"));

    // An exception in the due dates.
    struct Lanzador : MensajesGuionados
    {
        void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta, const QString &Defecto) override
        {
            MensajesGuionados::Mensaje(Tipo, Texto, Respuesta, Defecto);
            if (Texto.contains(u"vencimientos"))
                throw std::runtime_error("corte de luz");
        }
    } lanzador;
    RegistrarServicioMensajes(&lanzador);
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoFPago = 9"));
    // The notes' check would stop the run before it writes, for the payment method it lacks.
    ValidacionesFacturacion().Provisional = [](const QString &) { return QString(); };
    EXPECT_EQ(Facturar(1, msg), 0);
    ValidacionesFacturacion().Provisional = {};
    RegistrarServicioMensajes(&mensajes);
    EXPECT_EQ(msg, QStringLiteral("Error: corte de luz"));
    NadaEscrito();
    BloqueoLibre();
}

// Another workstation invoicing holds the lock: the run is refused, in the
// system's words, and writes nothing; so is a provisional invoice made definitive.
TEST_F(FacturacionAutomaticaTest, OtroPuestoFacturandoRechazaLaFacturacionEnCastellano)
{
    Nota(1, {{"10.00", "21"}});
    sql::ConnectionOptions opciones = database->Conexion()->Options();
    opciones.busyTimeoutMs = 50;
    database->Conexion()->SetOptions(opciones);
    sql::NamedLocks otro(Carpeta());
    otro.Acquire(QStringLiteral("QVNMODELO1.Facturación"), 0);
    const QString rechazo = QStringLiteral("Error: ¡El registro esta siendo bloqueado por otro usuario!");
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(msg, rechazo);
    EXPECT_EQ(mensajes.Textos().value(0), QStringLiteral("Se han producido errores en el proceso. Motivo: ") + rechazo);
    NadaEscrito();
    Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                           "Cambio, TotalFactura) VALUES (7500, '2025-03-15', 1, 1, 1, 1, 12.1)"));
    msg.clear();
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 0);
    EXPECT_EQ(msg, rechazo);
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
    otro.ReleaseAll();
}

// A company that registers its invoices with the invoice-record service: the
// service's module is a recording double with scripted replies. Each call
// is recorded with its action, number, mode, whether it came inside the
// invoice's unit of work and whether the invoice was there to be read.
class FacturacionSDHTest : public FacturacionAutomaticaTest
{
protected:
    void SetUp() override
    {
        FacturacionAutomaticaTest::SetUp();
        General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
                {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                 EncriptarTextoQVN(QStringLiteral("SDH"))});
        TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
        ASSERT_EQ(modulo->RegimenesTributarios().TieneSDH, QStringLiteral("SI"));
        // The company's data the service needs, as the checks before invoicing ask for it.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, CIF, HuellaDigitalCertifSII, "
                               "TipoUbicacionCertificado, IVA1) VALUES (1, 'Empresa Uno, S.L.', 'B12345678', 'AB12', "
                               "'Almacen', 21)"));
        TModuloDatos::RefrescarTabla(modulo->ParamGenerales, QStringLiteral("Apertura/Cierre"));
        TGanchosTributarios &ganchos = GanchosTributarios();
        ganchos.EsSerieFacturaEncadenada = [](const QString &Funcion) {
            return Funcion != u"Facturas sin Encadenamiento";
        };
        ganchos.EnviarSDH = [this](int Numero, const QString &Accion, const QString &Modalidad) {
            // A call to the service never holds the invoicing lock: another workstation could take it now.
            if (Accion == u"Enviar") {
                sql::NamedLocks otro(Carpeta());
                try {
                    otro.Acquire(QStringLiteral("QVNMODELO1.Facturación"), 0);
                } catch (const sql::SqlError &) {
                    enviosBajoBloqueo << QString::number(Numero);
                }
            }
            const int escrita =
                EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FACTURA WHERE NumeroFactura = ?"), {Numero})
                    .toInt();
            llamadas << Accion + u' ' + QString::number(Numero) + u' ' + Modalidad + u' ' +
                            (TransaccionIniciada ? QStringLiteral("dentro") : QStringLiteral("fuera")) + u' ' +
                            QString::number(escrita);
            if (Accion == u"Validar" && validacionCaida)
                throw Exception(QStringLiteral("Error: (RESTRequestSDH.Execute) - tiempo agotado"));
            return Accion == u"Validar" ? validacion : QStringLiteral("Correcto|");
        };
        ganchos.MostrarMsgEnviarSDH = [this](const QString &Texto) { informes << Texto; };
    }
    void TearDown() override
    {
        GanchosTributarios() = {};
        FacturacionAutomaticaTest::TearDown();
    }
    QStringList llamadas, informes, enviosBajoBloqueo;
    QString validacion;
    bool validacionCaida = false;
};

TEST_F(FacturacionSDHTest, ValidadaDentroDeSuUnidadYEnviadaDespues)
{
    Nota(1, {{"10.00", "21"}});
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 7001) << msg.toStdString();
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("Validar 7001 Automatica dentro 1"),
                                     QStringLiteral("Enviar 7001  fuera 1")}));
    EXPECT_EQ(msg, QStringLiteral("N.Factura 7001 Correcto|"));
    EXPECT_EQ(informes, QStringList{msg});
    EXPECT_EQ(enviosBajoBloqueo, QStringList());
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7001")), 1);
    EXPECT_EQ(Contar(QStringLiteral("COBRO WHERE NumeroEfecto = 7001")), 1);
    BloqueoLibre();

    // A series outside the chain is neither checked nor sent.
    Empresa(QStringLiteral("UPDATE SERIE SET Funcion = 'Facturas sin Encadenamiento' WHERE Codigo = 7"));
    llamadas.clear();
    informes.clear();
    Nota(2, {{"10.00", "21"}});
    EXPECT_EQ(Facturar(2, msg), 7002) << msg.toStdString();
    EXPECT_EQ(llamadas, QStringList());
    EXPECT_EQ(informes, QStringList());
}

TEST_F(FacturacionSDHTest, UnaFacturaQueElServicioRechazaNoSeEscribe)
{
    Nota(1, {{"10.00", "21"}});
    const struct
    {
        const char *Respuesta;
        bool Caida;
        const char *Esperado;
    } casos[] = {
        {"Error: NIF no censado Code: 1100", false, "Error: NIF no censado Code: 1100"},
        // Automatic invoicing takes "Error:" anywhere in the reply as a refusal, reported as one.
        {"AceptadoConErrores| - Error: NIF no censado", false, "Error: AceptadoConErrores| - Error: NIF no censado"},
        // A call that fails on the way is its text, prefixed once.
        {"", true, "Error: (RESTRequestSDH.Execute) - tiempo agotado"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Esperado);
        validacion = QString::fromUtf8(c.Respuesta);
        validacionCaida = c.Caida;
        llamadas.clear();
        mensajes.Mostrados.clear();
        QString msg;
        EXPECT_EQ(Facturar(1, msg), 0);
        EXPECT_EQ(msg, QString::fromUtf8(c.Esperado));
        EXPECT_EQ(llamadas, QStringList{QStringLiteral("Validar 7001 Automatica dentro 1")});
        EXPECT_EQ(mensajes.Textos(),
                  QStringList{QStringLiteral("Se han producido errores en el proceso. Motivo: ") + msg});
        NadaEscrito();
        BloqueoLibre();
    }
    EXPECT_EQ(informes, QStringList());

    // Without the service's module the run still refuses, writing nothing.
    GanchosTributarios() = {};
    QString msg;
    EXPECT_EQ(Facturar(1, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("Error: La factura 7001 se registra por TicketBAI o SDH, que no están disponibles "
                                  "en esta instalación."));
    NadaEscrito();
}

// A provisional invoice made definitive: checked inside its unit of work,
// its record sent after it; a refusal leaves it provisional.
TEST_F(FacturacionSDHTest, UnaProvisionalDefinitivaPasaPorElServicio)
{
    Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                           "Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, EmpresaContable) VALUES "
                           "(7500, '2025-03-15', 1, 1, 1, 1, 12.1, 0, 0, 0)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Importe, "
                           "NumeroFacturaProvisional) VALUES (1, 1, 'A-001', 10, 7500)"));
    validacion = QStringLiteral("Error: NIF no censado Code: 1100");
    QString msg;
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 0);
    EXPECT_EQ(msg, validacion);
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("Validar 7001  dentro 1")});
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFacturaProvisional = 7500")), 1);
    EXPECT_FALSE(TransaccionIniciada);

    validacion.clear();
    llamadas.clear();
    msg.clear();
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 7001) << msg.toStdString();
    EXPECT_EQ(llamadas,
              (QStringList{QStringLiteral("Validar 7001  dentro 1"), QStringLiteral("Enviar 7001  fuera 1")}));
    // The service's reply goes to the caller, who shows it.
    EXPECT_EQ(msg, QStringLiteral("$MSGSERVICIO$N.Factura 7001 Correcto|"));
    EXPECT_EQ(informes, QStringList());
    EXPECT_EQ(enviosBajoBloqueo, QStringList());
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7001")), 1);
}

// The grouping of several notes into invoices, driven through the selection
// as a caller other than the automatic run fills it.
class AgrupacionFacturasTest : public FacturacionAutomaticaTest
{
protected:
    void Seleccion(TfFACTFAC3 &Modulo, int Factura, int Albaran, int ClienteFactura = 1)
    {
        TQVNTable &t = *Modulo.Temporal;
        t.Append();
        t.FieldByName(QStringLiteral("ControlDeshacer"))->SetAsString(QStringLiteral("*"));
        t.FieldByName(QStringLiteral("NumeroFactura"))->SetAsInteger(Factura);
        t.FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
        t.FieldByName(QStringLiteral("NumeroAlbaran"))->SetAsInteger(Albaran);
        t.FieldByName(QStringLiteral("Linea"))->SetAsInteger(0);
        t.FieldByName(QStringLiteral("CodigoClienteFactura"))->SetAsInteger(ClienteFactura);
        t.Post();
    }
    // An invoice of notes: its row, then one row per note.
    void FacturaDe(TfFACTFAC3 &Modulo, int Factura, const QList<int> &Albaranes, int ClienteFactura = 1)
    {
        Seleccion(Modulo, Factura, 0, ClienteFactura);
        for (int albaran : Albaranes)
            Seleccion(Modulo, Factura, albaran, ClienteFactura);
    }
    QString Preparada(TfFACTFAC3 &Modulo, int Factura, const QString &Campo)
    {
        return Modulo.TMPFactura->FindKey({Factura}) ? Modulo.TMPFactura->FieldByName(Campo)->AsString()
                                                     : QStringLiteral("(ninguna)");
    }
};

TEST_F(AgrupacionFacturasTest, PortesRectificadasYDirecciones)
{
    const auto nota = [this](int Numero, const QString &Cabecera) {
        Nota(Numero, {}, Cabecera + QStringLiteral(", Nombre = 'Nota ") + QString::number(Numero) + u'\'');
    };
    nota(11, QStringLiteral("TipoPortes = 'Debidos', ImportePortes = 20"));
    nota(12, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 30"));
    nota(21, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 30"));
    nota(22, QStringLiteral("TipoPortes = 'Debidos', ImportePortes = 20"));
    for (int n : {31, 33})
        nota(n, QStringLiteral("NumeroFacturaRectificada = 'A'"));
    nota(32, QStringLiteral("NumeroFacturaRectificada = 'B'"));
    nota(41, QStringLiteral("NumeroFacturaRectificada = 'A12'"));
    nota(42, QStringLiteral("NumeroFacturaRectificada = 'A1'"));
    for (int n : {51, 52, 53})
        nota(n, QStringLiteral("TipoPortes = ''"));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, Origen) VALUES (2, 'Cliente Dos', 'B2', "
                           "'Intracomunitario'), (3, 'Cliente Tres', 'B3', 'Nacional')"));
    Empresa(QStringLiteral("CREATE TABLE DIRCCION (CodigoCliente INTEGER, Tipo VARCHAR(20), CodigoDireccion "
                           "VARCHAR(10), Nombre VARCHAR(40), RazonSocial VARCHAR(100), Direccion VARCHAR(100), "
                           "CodigoPostal VARCHAR(20), Poblacion VARCHAR(40), Provincia VARCHAR(40), Pais VARCHAR(40), "
                           "CodigoPais VARCHAR(3), CIF VARCHAR(30))"));
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, CIF) VALUES (3, "
                           "'Factura', '1', 'Oficinas Tres', '')"));

    TfFACTFAC3 modulo;
    modulo.FechaFacturacion = QStringLiteral("Fecha Albaran");
    FacturaDe(modulo, 7001, {11, 12});
    FacturaDe(modulo, 7002, {21, 22});
    FacturaDe(modulo, 7003, {31, 32, 33});
    FacturaDe(modulo, 7004, {41, 42});
    FacturaDe(modulo, 7005, {51});
    FacturaDe(modulo, 7006, {52}, 2);
    FacturaDe(modulo, 7007, {53}, 3);
    EXPECT_EQ(modulo.PrepararFacturas({}), QString());

    // "En Factura" whichever note brings it, and only its freight.
    for (int factura : {7001, 7002}) {
        EXPECT_EQ(Preparada(modulo, factura, QStringLiteral("TipoPortes")), QStringLiteral("En Factura")) << factura;
        EXPECT_EQ(Preparada(modulo, factura, QStringLiteral("ImportePortes")), QStringLiteral("30")) << factura;
    }
    EXPECT_EQ(Preparada(modulo, 7003, QStringLiteral("NumeroFacturaRectificada")), QStringLiteral("A,B"));
    EXPECT_EQ(Preparada(modulo, 7004, QStringLiteral("NumeroFacturaRectificada")), QStringLiteral("A12,A1"));
    // The note's own name for its own customer without a delivery address;
    // another customer's; the invoice address over both, its empty CIF not.
    EXPECT_EQ(Preparada(modulo, 7005, QStringLiteral("Nombre")), QStringLiteral("Nota 51"));
    EXPECT_EQ(Preparada(modulo, 7005, QStringLiteral("CIF")), QStringLiteral("B00000000"));
    EXPECT_EQ(Preparada(modulo, 7006, QStringLiteral("Nombre")), QStringLiteral("Cliente Dos"));
    EXPECT_EQ(Preparada(modulo, 7006, QStringLiteral("Origen")), QStringLiteral("Intracomunitario"));
    EXPECT_EQ(Preparada(modulo, 7006, QStringLiteral("CodigoCliente")), QStringLiteral("2"));
    EXPECT_EQ(Preparada(modulo, 7007, QStringLiteral("Nombre")), QStringLiteral("Oficinas Tres"));
    EXPECT_EQ(Preparada(modulo, 7007, QStringLiteral("CIF")), QStringLiteral("B3"));
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(AgrupacionFacturasTest, UnaFechaDeFacturacionIlegibleParaConElAlbaran)
{
    Nota(61, {{"10.00", "21"}});
    TfFACTFAC3 modulo;
    modulo.FechaFacturacion = QStringLiteral("31/02/2025");
    FacturaDe(modulo, 7001, {61});
    const QString error = modulo.PrepararFacturas({});
    EXPECT_TRUE(error.startsWith(u"Error: No se ha podido preparar la factura 7001 con el albarán 61. Motivo: "))
        << error.toStdString();
}

// Two workstations invoicing notes of one series at once: the second one is
// this test program started again on the first one's folder (SegundoPuesto),
// its mode the first note it invoices, or "D" and the first provisional
// invoice it makes definitive.
constexpr int NotasPorProceso = 100;
constexpr int DefinitivasPorProceso = 200;

class DosProcesosFacturacion : public FacturacionAutomaticaTest
{
protected:
    std::unique_ptr<SegundoPuesto> Lanzar(const QString &Modo)
    {
        return std::make_unique<SegundoPuesto>(QStringLiteral("DosProcesosFacturacion.Hijo"), Carpeta(), Modo);
    }
    // Invoices the notes Desde.., each of them or fails the test.
    void FacturarNotas(int Desde, int Cuantas)
    {
        for (int nota = Desde; nota < Desde + Cuantas; ++nota) {
            QString msg;
            EXPECT_GT(Facturar(nota, msg), 0) << nota << " " << msg.toStdString();
        }
    }
    // Makes the provisional invoices Desde.. definitive; a refused one (the
    // invoicing lock not given in time while the other workstation holds it
    // on a loaded machine) is started again, as a person would.
    void HacerDefinitivas(int Desde, int Cuantas)
    {
        for (int provisional = Desde; provisional < Desde + Cuantas; ++provisional) {
            QString msg;
            int numero = 0;
            for (int vez = 0; vez < 20 && numero == 0; ++vez) {
                msg.clear();
                numero = md->ActualizarFactura(provisional, msg);
            }
            EXPECT_GT(numero, 0) << provisional << " " << msg.toStdString();
        }
    }
    // Every invoice whole: its five lines, its receivable; no line marked with a missing invoice.
    void FacturasEnteras(int Esperadas)
    {
        EXPECT_EQ(Contar(QStringLiteral("FACTURA")), Esperadas);
        EXPECT_EQ(Contar(QStringLiteral("FACTURA f WHERE (SELECT COUNT(*) FROM LALBARAN l WHERE l.NumeroFactura = "
                                        "f.NumeroFactura) <> 2 OR (SELECT COUNT(*) FROM COBRO c WHERE c.NumeroEfecto = "
                                        "f.NumeroFactura) <> 1")),
                  0);
        EXPECT_EQ(Contar(QStringLiteral("LALBARAN l WHERE ISNULL(l.NumeroFactura, 0) <> 0 AND NOT EXISTS (SELECT 1 "
                                        "FROM FACTURA f WHERE f.NumeroFactura = l.NumeroFactura)")),
                  0);
        EXPECT_EQ(Contar(QStringLiteral("COBRO")), Esperadas);
    }
};

TEST_F(DosProcesosFacturacion, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    const QString modo = SegundoPuesto::Modo();
    if (modo.startsWith(u'D'))
        HacerDefinitivas(modo.mid(1).toInt(), DefinitivasPorProceso);
    else
        FacturarNotas(modo.toInt(), NotasPorProceso);
}

// Two workstations make provisional invoices of one series definitive at
// once: every one gets its number once, none is lost, each with its lines
// and receivable.
TEST_F(DosProcesosFacturacion, DosPuestosHacenDefinitivasLasProvisionalesSinHuecosNiRepetidas)
{
    for (int nota = 1; nota <= 2 * DefinitivasPorProceso; ++nota) {
        Nota(nota, {{"10.00", "21"}, {"5.00", "10"}});
        Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                               "Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, EmpresaContable) VALUES "
                               "(?, '2025-03-15', 1, 1, 1, 1, 17.6, 0, 0, 0)"),
                {7000 + nota});
        Empresa(QStringLiteral("UPDATE LALBARAN SET NumeroFacturaProvisional = ? WHERE NumeroAlbaran = ?"),
                {7000 + nota, nota});
    }
    auto hijo = Lanzar(QStringLiteral("D") + QString::number(7001 + DefinitivasPorProceso));
    HacerDefinitivas(7001, DefinitivasPorProceso);
    EXPECT_EQ(hijo->Esperar(600), 0) << hijo->Salida().toStdString();
    FacturasEnteras(2 * DefinitivasPorProceso);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE ISNULL(NumeroFactura, 0) = 0")), 0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MIN(NumeroFactura) FROM FACTURA")).toInt(), 7001);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MAX(NumeroFactura) FROM FACTURA")).toInt(),
              7000 + 2 * DefinitivasPorProceso);
    BloqueoLibre();
}

TEST_F(DosProcesosFacturacion, DosPuestosFacturanUnaSerieSinHuecosNiRepetidos)
{
    for (int nota = 1; nota <= 2 * NotasPorProceso; ++nota)
        Nota(nota, {{"10.00", "21"}, {"5.00", "10"}});
    auto hijo = Lanzar(QString::number(NotasPorProceso + 1));
    FacturarNotas(1, NotasPorProceso);
    EXPECT_EQ(hijo->Esperar(600), 0) << hijo->Salida().toStdString();
    FacturasEnteras(2 * NotasPorProceso);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MIN(NumeroFactura) FROM FACTURA")).toInt(), 7001);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MAX(NumeroFactura) FROM FACTURA")).toInt(),
              7000 + 2 * NotasPorProceso);
    BloqueoLibre();
}

TEST_F(DosProcesosFacturacion, UnPuestoQueMuereNoDejaMediaFacturaNiElBloqueo)
{
    for (int nota = 1; nota <= NotasPorProceso; ++nota)
        Nota(nota, {{"10.00", "21"}, {"5.00", "10"}});
    auto hijo = Lanzar(QStringLiteral("1"));
    // Killed in the middle of its run, wherever it is.
    while (EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM FACTURA")).toInt() < 10)
        QThread::msleep(20);
    QThread::msleep(37);
    hijo->Matar();
    ASSERT_FALSE(hijo->EnMarcha());
    const int escritas = Contar(QStringLiteral("FACTURA"));
    EXPECT_LT(escritas, NotasPorProceso);
    FacturasEnteras(escritas);
    BloqueoLibre();
    // The notes left are invoiced here next.
    for (int nota = 1; nota <= NotasPorProceso; ++nota)
        if (!md->EsAlbaranFacturado(nota, 0))
            FacturarNotas(nota, 1);
    FacturasEnteras(NotasPorProceso);
}

} // namespace
