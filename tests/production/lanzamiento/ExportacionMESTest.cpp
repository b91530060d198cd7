// Order 12 (article P, 5 units; components C1 and C2; operations 10, 20 and
// 30 at 12, 0 and 7 pieces an hour) sent to a loopback shop-floor service
// that records each envelope: the rows, their order and values, and the log.
#include <shipping/ServiciosWebFixture.h>

#include <platform/os/Clock.h>
#include <production/MDProduccion.h>
#include <shipping/ServiciosSOAP.h>

#include <QJsonArray>

namespace qvn::test {
namespace {

// Exports a manufacturing order to a local service that plays back scripted answers, then reads
// back both what was sent and what was logged. This function builds one such answer: an HTTP 200
// reply whose SOAP body carries the given text, so acceptance and rejection differ in that text
// alone. A test queues one answer for each expected envelope before calling ExportarOrdenMES.
// Filas then rebuilds the rows from the recorded requests, and Log reads the LOGMES table.
QJsonObject RespuestaMES(const QString &Texto)
{
    return QJsonObject{{QStringLiteral("estado"), 200},
                       {QStringLiteral("tipo"), QStringLiteral("text/xml; charset=utf-8")},
                       {QStringLiteral("cuerpo"),
                        QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                       "<SaveTableRowResponse xmlns=\"http://tempuri.org/\"><SaveTableRowResult>") +
                            Texto.toHtmlEscaped() +
                            QStringLiteral("</SaveTableRowResult></SaveTableRowResponse></s:Body></s:Envelope>")}};
}

// Holds the service, the production module and the hook that joins them. SetUp starts the service
// first because its address goes into the settings, and stores those settings before the module
// that uses them is created.
class ExportacionMES : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPROD"), QStringLiteral("ORDEN"), QStringLiteral("CORDEN"),
                                        QStringLiteral("OORDEN"), QStringLiteral("LOGMES"), QStringLiteral("GRANTAB"),
                                        QStringLiteral("GRANALIS")}));
        // The settings text ends with a line break, so a test can append another name=value line
        // directly.
        Empresa(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, CfgMES) VALUES (1, ?)"),
                {QStringLiteral("Url=") + servidor.Url(QStringLiteral("/mes")) +
                 QStringLiteral("\r\nCompany=EMP\r\nUsuario=mes\r\n")});
        produccion = std::make_unique<TMDProduccion>();
        // The production module sends through this hook, which passes each row to the web services
        // module and hands back the text of the service's answer.
        TMDProduccion::Ganchos().GuardarFilaTablaMES = [this](const QString &Cfg, const QString &Tabla,
                                                              const QStringList &Columnas) {
            QString resultado;
            servicios->GuardarFilaTablaMES(Cfg, Tabla, resultado, Columnas);
            return resultado;
        };
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        // The angle brackets and the ampersand are there to show that the name survives being
        // written into XML and read back.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P', 'Puerta <A&B>')"));
        Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Descripcion, Cantidad) VALUES (12, 'P', "
                               "'Pedido 120', 5)"));
        Empresa(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, "
                               "Descripcion) VALUES (12, 'P', 10, 'C1', 'Marco'), (12, 'P', 20, 'C2', 'Hoja')"));
        // TiempoEjecucionPrev holds pieces an hour here. The 0 covers a phase without a rate, and
        // 7 a rate that does not divide an hour evenly.
        Empresa(
            QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoProceso, Descripcion, "
                           "TiempoEjecucionPrev) VALUES (12, 10, 'CT1', 'Cortar', 12), (12, 20, 'CT2', 'Lijar', 0), "
                           "(12, 30, 'CT1', 'Montar', 7)"));
        Empresa(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo) VALUES ('LINEA1', ?)"),
                {modulo->CategoriaGrupoPorDefecto(QStringLiteral("Proceso"))});
        // Only CT1 is given an analysis group, so the phases at CT1 carry LINEA1 and the one at
        // CT2 an empty workplaceGroup.
        Empresa(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('PROCESO', 'CT1', "
                               "'LINEA1')"));
    }
    void TearDown() override
    {
        // The hook captures this and is shared by the whole class TMDProduccion, so it is emptied
        // before the objects it uses are taken down.
        TMDProduccion::Ganchos().GuardarFilaTablaMES = nullptr;
        produccion.reset();
        Clock::Reset();
        ServiciosWebFixture::TearDown();
    }
    // The table and its name=value columns of each envelope the service received.
    QStringList Filas(int Cuantas)
    {
        QStringList filas;
        // Recorded requests are numbered from 1.
        for (int n = 1; n <= Cuantas; ++n) {
            const TNodoXML sobre = LeerXML(servidor.Peticion(n)[QStringLiteral("cuerpo")].toString().toUtf8());
            // The table name comes first, followed by the columns in the order they were sent, so
            // comparing these strings also checks the column order.
            QStringList columnas{sobre.Ruta(QStringLiteral("Body/SaveTableRow/tableName"))->Texto};
            for (const TNodoXML &c : sobre.Ruta(QStringLiteral("Body/SaveTableRow/columnValues"))->Hijos)
                columnas << c.Hijo(QStringLiteral("name"))->Texto + u'=' + c.Hijo(QStringLiteral("value"))->Texto;
            filas << columnas.join(u' ');
        }
        return filas;
    }
    QStringList Log()
    {
        QStringList filas;
        auto consulta = database->Conexion()->Prepare(
            QStringLiteral("SELECT Id, TipoRegistro, IdRegistro, Situacion, Respuesta FROM LOGMES ORDER BY Id"));
        consulta->Execute();
        while (consulta->Next()) {
            QStringList campos;
            for (int i = 0; i < consulta->ColumnCount(); ++i)
                campos << consulta->Value(i).toString();
            filas << campos.join(u'|');
        }
        return filas;
    }

    // Declared before the server that is given its path, so the folder is destroyed after it.
    TempFolder registros;
    ServidorTransportistasPrueba servidor;
    std::unique_ptr<TMDProduccion> produccion;
};

TEST_F(ExportacionMES, TheOrderTravelsAsReferencesOrderAndPhasesEachLogged)
{
    QJsonArray guion;
    // Seven answers for seven envelopes: three references (P, C1, C2), the order and three phases.
    // Index 5 is the sixth envelope, the phase of operation 20.
    for (int n = 0; n < 7; ++n)
        guion.append(RespuestaMES(n == 5 ? QStringLiteral("Fase duplicada") : QStringLiteral("Ok")));
    servidor.Guion(guion);
    // The refusal of phase 20 does not stop the export: phase 30 is still sent, and the text
    // returned is empty.
    EXPECT_EQ(produccion->ExportarOrdenMES(12), QString());
    // The order and its phases end with the same columns; the references have only their own
    // recordState.
    const QString comun = QStringLiteral(" plannedQuantity=5 manufacturingState=Abierta recordState=OP");
    // The standard duration is the seconds per piece, 3600 divided by the rate: 3600 / 12 = 300,
    // and 3600 / 7 = 514.28, sent as 514. A rate of 0 gives a duration of 0.
    EXPECT_EQ(
        Filas(7),
        (QStringList{
            QStringLiteral("ManufacturingReference manufacturingReference=P manufacturingReferenceName=Puerta "
                           "<A&B> recordState=OP"),
            QStringLiteral("ManufacturingReference manufacturingReference=C1 manufacturingReferenceName=Marco "
                           "recordState=OP"),
            QStringLiteral("ManufacturingReference manufacturingReference=C2 manufacturingReferenceName=Hoja "
                           "recordState=OP"),
            QStringLiteral("ManufacturingOrder manufacturingOrder=12 manufacturingOrderName=Puerta <A&B> "
                           "manufacturingOrderDescription=Pedido 120 manufacturingReference=P "
                           "standardProdDuration=0") +
                comun,
            QStringLiteral("ManufacturingPhase manufacturingOrder=12 manufacturingPhase=10 "
                           "manufacturingPhaseName=CT1 manufacturingPhaseDescription=Cortar workplaceGroup=LINEA1 "
                           "standardProdDuration=300 standardProdRate=12") +
                comun,
            QStringLiteral("ManufacturingPhase manufacturingOrder=12 manufacturingPhase=20 "
                           "manufacturingPhaseName=CT2 manufacturingPhaseDescription=Lijar workplaceGroup= "
                           "standardProdDuration=0 standardProdRate=0") +
                comun,
            QStringLiteral("ManufacturingPhase manufacturingOrder=12 manufacturingPhase=30 "
                           "manufacturingPhaseName=CT1 manufacturingPhaseDescription=Montar workplaceGroup=LINEA1 "
                           "standardProdDuration=514 standardProdRate=7") +
                comun}));
    // One row for each envelope, in the order sent. Ok is logged as Correcta with no reply text;
    // another answer is logged as Incorrecta along with its text. Phases are logged under the
    // order number, not their sequence.
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("1|Articulo|P|Correcta|"), QStringLiteral("2|Articulo|C1|Correcta|"),
                                  QStringLiteral("3|Articulo|C2|Correcta|"), QStringLiteral("4|Orden|12|Correcta|"),
                                  QStringLiteral("5|Operaciones|12|Correcta|"),
                                  QStringLiteral("6|Operaciones|12|Incorrecta|Fase duplicada"),
                                  QStringLiteral("7|Operaciones|12|Correcta|")}));
}

TEST_F(ExportacionMES, OneSequenceAloneWhenTheSettingsSayWhich)
{
    Empresa(QStringLiteral("UPDATE PARAPROD SET CfgMES = CfgMES + 'SecuenciaAExportar=20'"));
    // The module already exists when the settings row changes, so its table is refreshed to bring
    // in the new line.
    TModuloDatos::RefrescarTabla(produccion->Parametros);
    QJsonArray guion;
    // The three references and the order are still sent, and only one of the three phases: five in
    // all.
    for (int n = 0; n < 5; ++n)
        guion.append(RespuestaMES(QStringLiteral("Rechazada")));
    servidor.Guion(guion);
    // Each answer is a refusal, yet all five envelopes go out and the refusal text comes back to
    // the caller.
    EXPECT_EQ(produccion->ExportarOrdenMES(12), QStringLiteral("Rechazada"));
    EXPECT_EQ(servidor.Peticiones(), 5);
    // The space after 20 ends the value, so a longer number beginning with 20 would not match.
    EXPECT_TRUE(Filas(5).last().contains(u"manufacturingPhase=20 "));
    EXPECT_EQ(Log().last(), QStringLiteral("5|Operaciones|12|Incorrecta|Rechazada"));
}

} // namespace
} // namespace qvn::test
