// Invoices of a TicketBAI company written by their chain: the number of the
// series and the issue time for a chained series, the given number for one
// outside the chain; the predecessor each one is linked to (the latest issued
// not yet followed, the higher number on a tie, signed ones only outside the
// simulation, its own series for a series chained alone); a provisional
// invoice made definitive linked the same way, and a link that cannot be
// written leaving every table as it was.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include "VentasFixture.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/GanchosTributarios.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Issues invoices through TMDFacturacion for a company under TicketBAI and checks the number,
// issue time and predecessor written to FACTURA. The set-up must first give the company its tax
// authority and reload it in the module, then add the master rows, stop the clock at 15 March 2025
// 10:00 and create md. Tests write existing invoices directly with SQL, ask md for a new one and
// read it back with Factura(). Signing and sending go through replaceable hooks, which the tests
// use to record what was called and what the invoice held at that moment.
class EncadenamientoFacturasTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAFACT"), QStringLiteral("FACTURA"),
                                      QStringLiteral("FACTURA2"), QStringLiteral("LALBARAN"), QStringLiteral("SERIE"),
                                      QStringLiteral("FPAGO"), QStringLiteral("MONEDA"), QStringLiteral("COBRO"),
                                      QStringLiteral("PAGO"), QStringLiteral("CLIENTE"), QStringLiteral("PARAGENE")}));
        // Called for its effect: the lines below work through modulo, which has to exist by then.
        Modulo();
        // The configuration is a "key=value" text whose two halves are encrypted separately, with
        // the equals sign left in clear between them.
        General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
                {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                 EncriptarTextoQVN(QStringLiteral("Gipuzkoa"))});
        // The row was changed behind the module's open table, so it has to be read again before
        // the tax regime is worked out from it.
        TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
        // Stops the set-up at once if the configuration was not understood, since the chain tests
        // would otherwise fail for a reason hard to see.
        ASSERT_EQ(modulo->RegimenesTributarios().TieneTicketBAI, QStringLiteral("SI"));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, "
                               "DiasNaturales, SituacionEfecto) VALUES (1, '30 días', 1, 30, 0, 'SI', 'Remesable')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Cliente 1')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        // Series 6 and 7 share the common chain, 8 is chained on its own and 9 is outside any
        // chain. With four digits the number begins with the series: the first invoice of series 7
        // is 7001.
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (6, 'Seis', 4, "
                               "'Facturas'), (7, 'Siete', 4, 'Facturas'), (8, 'Ocho', 4, 'Facturas "
                               "Autoencadenadas'), (9, 'Nueve', 4, 'Facturas Proforma')"));
        // A fixed clock makes the issue time predictable and decides which existing invoices count
        // as earlier: 09:45 does, 11:00 does not.
        Clock::Set(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference, so they must not remain
        // once the test has ended.
        GanchosTributarios() = {};
        ParametrosAplicacion.ModoDemo.clear();
        Clock::Reset();
        md.reset();
        ModuloFixture::TearDown();
    }
    int Contar(const QString &Sentencia)
    {
        // The argument is pasted after FROM, so it can carry a WHERE clause as well as the table
        // name.
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Sentencia).toInt();
    }
    // Number, date, time and predecessor of an invoice ("" for NULL).
    QString Factura(int Numero)
    {
        // Styles 103 and 108 give day/month/year and the time, cut to hours and minutes, as in
        // "15/03/2025 10:00 7001". A missing predecessor is spelled NULL, which keeps it apart
        // from a stored 0.
        return EscalarEmpresa(QStringLiteral("SELECT CONVERT(VARCHAR(10), Fecha, 103) + ' ' + CONVERT(VARCHAR(5), "
                                             "Hora, 108) + ' ' + ISNULL(CONVERT(VARCHAR(10), NumeroFacturaAnterior), "
                                             "'NULL') FROM FACTURA WHERE NumeroFactura = ?"),
                              {Numero})
            .toString();
    }
    // A signed invoice issued on 15 March 2025 at 09:00.
    void Emitida(int Numero)
    {
        // Day and time are kept in separate columns: Fecha has midnight as its time, and Hora has
        // the base date as its day.
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, FirmaFactura) VALUES (?, ?, ?, "
                               "'FIRMA')"),
                {Numero, QDateTime(QDate(2025, 3, 15), QTime(0, 0)), QDateTime(BaseDate(), QTime(9, 0))});
    }
    // A provisional invoice of 108.90 for customer 1 with one note line.
    void Provisional(int Numero)
    {
        // It is dated 14 March, the day before the fixed clock, so a test can tell the issue date
        // from the date the provisional invoice had.
        Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                               "Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, EmpresaContable) VALUES "
                               "(?, '2025-03-14', 1, 1, 1, 1, 108.9, 0, 0, 0)"),
                {Numero});
        // The line has only the provisional number. The definitive one is missing until the
        // invoice is made definitive.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Importe, "
                               "NumeroFacturaProvisional) VALUES (?, 1, 'A-001', 90, ?)"),
                {Numero, Numero});
    }
    std::unique_ptr<TMDFacturacion> md;
};

// An invoice already in FACTURA before the one under test. When written, an unsigned one gets an
// empty signature and an Anterior of 0 becomes NULL, so 0 here never reaches the table.
struct TExistente
{
    int Numero;
    const char *Hora; // on 15 March 2025
    bool Firmada;
    int Anterior; // 0: none
};

TEST_F(EncadenamientoFacturasTest, CadaFacturaSeEnlazaConLaUltimaEmitidaDeSuCadena)
{
    struct Caso
    {
        const char *Nombre;
        QList<TExistente> Existentes;
        int Serie;
        bool Demo;
        int Numero;
        const char *Anterior;
    };
    // When 7002 is unsigned and follows 7001, the new 7003 gets no predecessor: 7002 does not
    // qualify, and 7001 is already followed, even if by an unsigned invoice. Under the simulation
    // the same rows give 7002. Numbering is separate from linking: with 7001 issued at 11:00,
    // after the clock, the new invoice is still 7002 but has no predecessor.
    const QList<Caso> casos{
        {"la primera no tiene anterior", {}, 7, false, 7001, "NULL"},
        {"la última firmada", {{7001, "09:00", true, 0}}, 7, false, 7002, "7001"},
        {"la ya seguida no se vuelve a tomar",
         {{7001, "09:00", true, 0}, {7002, "09:30", true, 7001}},
         7,
         false,
         7003,
         "7002"},
        {"sin firmar no cuenta", {{7001, "09:00", true, 0}, {7002, "09:30", false, 7001}}, 7, false, 7003, "NULL"},
        {"sin firmar cuenta en la simulación",
         {{7001, "09:00", true, 0}, {7002, "09:30", false, 7001}},
         7,
         true,
         7003,
         "7002"},
        {"a la misma hora, el número mayor",
         {{6500, "09:00", true, 0}, {7001, "09:00", true, 0}},
         7,
         false,
         7002,
         "7001"},
        {"las series encadenadas comparten cadena",
         {{6500, "09:45", true, 0}, {7001, "09:00", true, 0}},
         7,
         false,
         7002,
         "6500"},
        {"una posterior no es anterior", {{7001, "11:00", true, 0}}, 7, false, 7002, "NULL"},
        {"la autoencadenada, en su serie",
         {{7001, "09:50", true, 0}, {8001, "09:00", true, 0}},
         8,
         false,
         8002,
         "8001"},
        {"la autoencadenada no entra en la cadena común", {{8001, "09:50", true, 0}}, 7, false, 7001, "NULL"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // The invoice generated by the previous case is still there and would be taken as a
        // predecessor or push the number up.
        Empresa(QStringLiteral("DELETE FROM FACTURA"));
        for (const TExistente &e : caso.Existentes)
            Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, FirmaFactura, "
                                   "NumeroFacturaAnterior) VALUES (?, ?, ?, ?, ?)"),
                    {e.Numero, QDateTime(QDate(2025, 3, 15), QTime(0, 0)),
                     QDateTime(BaseDate(), QTime::fromString(QString::fromLatin1(e.Hora), QStringLiteral("HH:mm"))),
                     e.Firmada ? QStringLiteral("FIRMA") : QString(), e.Anterior == 0 ? QVariant() : e.Anterior});
        // Set in both directions on each pass, so the simulation of one case does not carry over
        // to the next.
        ParametrosAplicacion.ModoDemo = caso.Demo ? QStringLiteral("TicketBAIDemo") : QString();
        // The data travel as "name=value" lines, with the date as day/month/year and a decimal
        // comma in the amount. The date given, 1 February, differs from the clock so that the
        // check below can see it ignored.
        const QString respuesta = md->GenerarFacturaTicketBAI(
            caso.Serie, QStringLiteral("Fecha=01/02/2025\r\nCodigoCliente=1\r\nTotalFactura=108,90"));
        EXPECT_EQ(respuesta, QString::number(caso.Numero));
        // Issued now, whatever date it was given.
        EXPECT_EQ(Factura(caso.Numero), QStringLiteral("15/03/2025 10:00 ") + QString::fromLatin1(caso.Anterior));
    }
    // The last case leaves its rows in place, and there the new invoice is 7001. Its total proves
    // that "108,90" was read as 108.9.
    EXPECT_EQ(Contar(QStringLiteral("FACTURA WHERE NumeroFactura = 7001 AND TotalFactura = 108.9")), 1);
}

// Companies that share EMPRESA.Comportamiento share one chain: the latest
// signed invoice of any of them, by the series of its own company, not yet
// followed in any of them; a company of another group, one without a
// database and a series chained alone stay out.
TEST_F(EncadenamientoFacturasTest, LasEmpresasDelMismoComportamientoCompartenCadena)
{
    // Creates the database of another company with just the two tables the chain needs and returns
    // its connection, through which the cases write its invoices. Its series 7 is a pro forma one,
    // unlike series 7 of company 1.
    const auto otra = [](int Codigo) {
        sql::Engine::Instance().CreateDatabase(DatabaseNameEmpresa(Codigo));
        auto conexion = sql::Engine::Instance().Open(DatabaseNameEmpresa(Codigo));
        conexion->Execute(QStringLiteral(
            "CREATE TABLE SERIE (Codigo INT NOT NULL PRIMARY KEY, NumeroDigitos INT, Funcion VARCHAR(50)) "
            "CREATE TABLE FACTURA (NumeroFactura INT NOT NULL PRIMARY KEY, Fecha DATETIME, Hora DATETIME, "
            "FirmaFactura VARCHAR(200), NumeroFacturaAnterior INT) "
            "INSERT INTO SERIE VALUES (2, 4, 'Facturas'), (7, 4, 'Facturas Proforma')"));
        return conexion;
    };
    const auto norte = otra(2), sur = otra(4);
    General(QStringLiteral("UPDATE EMPRESA SET Comportamiento = 'Norte' WHERE Codigo = 1"));
    // Company 3 belongs to the group but gets no database here, so each case also checks that it
    // is passed over.
    General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Comportamiento) VALUES (2, 'Norte'), (3, 'Norte'), "
                           "(4, 'Sur')"));
    struct Caso
    {
        const char *Nombre;
        QList<TExistente> Propias, DelNorte, DelSur;
        int Serie;
        int Numero;
        const char *Anterior;
    };
    // In the third case 7001, issued at 09:30, is the latest, but 2002 of the other company
    // follows it, so the link goes to 2002 of 09:00. In the case of 7500, that number falls in
    // series 7, which is chained in company 1 but not in its own company, so it is left out and
    // 7001 is taken.
    const QList<Caso> casos{
        {"la más reciente del grupo", {{7001, "09:00", true, 0}}, {{2001, "09:30", true, 0}}, {}, 7, 7002, "2001"},
        {"la propia cuando es más reciente",
         {{7001, "09:40", true, 0}},
         {{2001, "09:30", true, 0}},
         {},
         7,
         7002,
         "7001"},
        {"la seguida desde otra empresa no se toma",
         {{7001, "09:30", true, 0}},
         {{2001, "08:00", true, 0}, {2002, "09:00", true, 7001}},
         {},
         7,
         7002,
         "2002"},
        {"la que sigue a otra de la empresa activa la deja fuera",
         {{7001, "09:00", true, 2001}},
         {{2001, "09:30", true, 0}},
         {},
         7,
         7002,
         "7001"},
        {"sin firmar no cuenta", {{7001, "09:00", true, 0}}, {{2001, "09:30", false, 0}}, {}, 7, 7002, "7001"},
        {"su serie fuera de la cadena no cuenta, aunque aquí lo estaría",
         {{7001, "09:00", true, 0}},
         {{7500, "09:30", true, 0}},
         {},
         7,
         7002,
         "7001"},
        {"otro grupo no cuenta", {{7001, "09:00", true, 0}}, {}, {{2001, "09:30", true, 0}}, 7, 7002, "7001"},
        {"la primera del grupo", {}, {}, {{2001, "09:30", true, 0}}, 7, 7001, "NULL"},
        {"la autoencadenada sigue en su serie",
         {{8001, "08:00", true, 0}},
         {{2001, "09:30", true, 0}},
         {},
         8,
         8002,
         "8001"},
    };
    // Replaces all the invoices of one company. An empty list just clears the table, which matters
    // because the rows of the previous case would otherwise take part in the chain.
    const auto escribir = [](sql::Connection &Base, const QList<TExistente> &Facturas) {
        Base.Execute(QStringLiteral("DELETE FROM FACTURA"));
        for (const TExistente &e : Facturas)
            Base.Execute(
                QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, FirmaFactura, "
                               "NumeroFacturaAnterior) VALUES (?, ?, ?, ?, ?)"),
                {e.Numero, QDateTime(QDate(2025, 3, 15), QTime(0, 0)),
                 QDateTime(BaseDate(), QTime::fromString(QString::fromLatin1(e.Hora), QStringLiteral("HH:mm"))),
                 e.Firmada ? QStringLiteral("FIRMA") : QString(), e.Anterior == 0 ? QVariant() : e.Anterior});
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        escribir(*Conexion(QStringLiteral("Database")), caso.Propias);
        escribir(*norte, caso.DelNorte);
        escribir(*sur, caso.DelSur);
        // No date is given: a series in the chain takes it from the clock.
        EXPECT_EQ(md->GenerarFacturaTicketBAI(caso.Serie, QStringLiteral("CodigoCliente=1")),
                  QString::number(caso.Numero));
        EXPECT_EQ(Factura(caso.Numero), QStringLiteral("15/03/2025 10:00 ") + QString::fromLatin1(caso.Anterior));
    }
    // A group whose other company cannot be read fails the invoice: no link is better than a wrong one.
    norte->Execute(QStringLiteral("DROP TABLE SERIE CREATE TABLE SERIE (Codigo INT, NumeroDigitos INT)"));
    // With its own table empty the failed invoice would have been 7001, the number in the message,
    // and the count of 0 below shows that its row was not left behind.
    escribir(*Conexion(QStringLiteral("Database")), {});
    EXPECT_TRUE(md->GenerarFacturaTicketBAI(7, QStringLiteral("CodigoCliente=1"))
                    .startsWith(u"Error: No se ha podido encadenar la factura 7001: "));
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
}

TEST_F(EncadenamientoFacturasTest, UnaSerieFueraDeLaCadenaTomaElNumeroYLaFechaDados)
{
    // A signed, unfollowed invoice is at hand, so its absence from the result below shows that
    // series 9 does not link to it.
    Emitida(7001);
    EXPECT_EQ(md->GenerarFacturaTicketBAI(9, QStringLiteral("NumeroFactura=9005\r\nFecha=01/02/2025")), u"9005");
    // The date given is kept, the time is midnight and the predecessor is stored as 0, not as
    // NULL.
    EXPECT_EQ(Factura(9005), u"01/02/2025 00:00 0");
    // Nothing to number it by.
    EXPECT_EQ(md->GenerarFacturaTicketBAI(9, QStringLiteral("Fecha=01/02/2025")),
              u"Error: No se ha podido determinar un número de factura para la serie 9.");
    // A given number already taken is not moved.
    EXPECT_TRUE(md->GenerarFacturaTicketBAI(9, QStringLiteral("NumeroFactura=9005")).startsWith(u"Error: "));
    // Only 7001 and 9005 are there: neither failed call added a row.
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 2);
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(EncadenamientoFacturasTest, UnaProvisionalDefinitivaSeEnlazaYSiNoPuedeNoDejaNada)
{
    QStringList firmadas;
    TGanchosTributarios &ganchos = GanchosTributarios();
    ganchos.EsSerieFacturaEncadenada = [](const QString &Funcion) { return Funcion == u"Facturas"; };
    // The invoice is read at the moment of signing, so the recorded text shows whether the link
    // and the issue time were already written by then.
    ganchos.FirmarTicketBAI = [&firmadas, this](int Numero) {
        firmadas << Factura(Numero);
        return QString();
    };
    ganchos.EnviarTicketBAI = [](int, const QString &) { return QString(); };
    Emitida(7001);

    // The chain link fails: invoice, lines and receivables stay as they were.
    Provisional(7500);
    // The trigger reacts only to an update of the predecessor column, so the invoice row can be
    // inserted and the failure comes at the link, when there is already work to undo. Its text has
    // to reach the caller inside the message.
    EjecutarEnArchivo("CREATE TRIGGER EslabonRoto BEFORE UPDATE OF NumeroFacturaAnterior ON FACTURA BEGIN SELECT "
                      "RAISE(ABORT, 'cadena rota'); END");
    QString msg;
    // A failure is told by a returned 0, with the reason in msg; on success the definitive number
    // is returned.
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: No se ha podido encadenar la factura 7002: ")) << msg.toStdString();
    EXPECT_TRUE(msg.contains(u"cadena rota")) << msg.toStdString();
    // The one invoice left is 7001, written by the test itself.
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("FACTURA2 WHERE NumeroFactura = 7500")), 1);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFacturaProvisional = 7500 AND ISNULL(NumeroFactura, 0) = 0")),
              1);
    EXPECT_EQ(Contar(QStringLiteral("COBRO")), 0);
    // Signing comes after the link, so an invoice that could not be linked is not signed.
    EXPECT_EQ(firmadas, QStringList());
    EXPECT_FALSE(TransaccionIniciada);

    // Linked, it is signed with its predecessor and its issue time.
    EjecutarEnArchivo("DROP TRIGGER EslabonRoto");
    // It still holds the error of the failed attempt.
    msg.clear();
    // The number is 7002 again: the undone attempt did not use it up.
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 7002) << msg.toStdString();
    EXPECT_EQ(firmadas, QStringList{QStringLiteral("15/03/2025 10:00 7001")});
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7002")), 1);
    // Payment method 1 has a single instalment, hence one receipt, and it carries the number of
    // the definitive invoice.
    EXPECT_EQ(Contar(QStringLiteral("COBRO WHERE NumeroEfecto = 7002")), 1);
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace

// In Bizkaia an invoice made definitive is signed in its unit of work and
// goes with the LROE return, never sent on its own.
TEST_F(EncadenamientoFacturasTest, EnBizkaiaLaFacturaSoloSeFirma)
{
    // Replaces the authority written by the set-up. As there, the module only sees the change once
    // its table is read again.
    General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
            {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
             EncriptarTextoQVN(QStringLiteral("Bizkaia"))});
    TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
    QStringList firmadas, enviadas;
    TGanchosTributarios &ganchos = GanchosTributarios();
    ganchos.EsSerieFacturaEncadenada = [](const QString &Funcion) { return Funcion == u"Facturas"; };
    ganchos.FirmarTicketBAI = [&firmadas](int Numero) {
        firmadas << QString::number(Numero);
        return QString();
    };
    // It answers with a text of its own, so a call would be noticed in the list of sent invoices.
    ganchos.EnviarTicketBAI = [&enviadas](int Numero, const QString &) {
        enviadas << QString::number(Numero);
        return QStringLiteral("Recibido");
    };
    Provisional(7500);
    QString msg;
    // No invoice exists yet in this test, so the definitive one is the first of series 7.
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 7001) << msg.toStdString();
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(firmadas, QStringList{QStringLiteral("7001")});
    EXPECT_EQ(enviadas, QStringList());
}
