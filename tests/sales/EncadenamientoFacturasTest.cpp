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
        Modulo();
        General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
                {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
                 EncriptarTextoQVN(QStringLiteral("Gipuzkoa"))});
        TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
        ASSERT_EQ(modulo->RegimenesTributarios().TieneTicketBAI, QStringLiteral("SI"));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, "
                               "DiasNaturales, SituacionEfecto) VALUES (1, '30 días', 1, 30, 0, 'SI', 'Remesable')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Cliente 1')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (6, 'Seis', 4, "
                               "'Facturas'), (7, 'Siete', 4, 'Facturas'), (8, 'Ocho', 4, 'Facturas "
                               "Autoencadenadas'), (9, 'Nueve', 4, 'Facturas Proforma')"));
        Clock::Set(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        GanchosTributarios() = {};
        ParametrosAplicacion.ModoDemo.clear();
        Clock::Reset();
        md.reset();
        ModuloFixture::TearDown();
    }
    int Contar(const QString &Sentencia)
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Sentencia).toInt();
    }
    // Number, date, time and predecessor of an invoice ("" for NULL).
    QString Factura(int Numero)
    {
        return EscalarEmpresa(QStringLiteral("SELECT CONVERT(VARCHAR(10), Fecha, 103) + ' ' + CONVERT(VARCHAR(5), "
                                             "Hora, 108) + ' ' + ISNULL(CONVERT(VARCHAR(10), NumeroFacturaAnterior), "
                                             "'NULL') FROM FACTURA WHERE NumeroFactura = ?"),
                              {Numero})
            .toString();
    }
    // A signed invoice issued on 15 March 2025 at 09:00.
    void Emitida(int Numero)
    {
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, FirmaFactura) VALUES (?, ?, ?, "
                               "'FIRMA')"),
                {Numero, QDateTime(QDate(2025, 3, 15), QTime(0, 0)), QDateTime(BaseDate(), QTime(9, 0))});
    }
    std::unique_ptr<TMDFacturacion> md;
};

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
        Empresa(QStringLiteral("DELETE FROM FACTURA"));
        for (const TExistente &e : caso.Existentes)
            Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, FirmaFactura, "
                                   "NumeroFacturaAnterior) VALUES (?, ?, ?, ?, ?)"),
                    {e.Numero, QDateTime(QDate(2025, 3, 15), QTime(0, 0)),
                     QDateTime(BaseDate(), QTime::fromString(QString::fromLatin1(e.Hora), QStringLiteral("HH:mm"))),
                     e.Firmada ? QStringLiteral("FIRMA") : QString(), e.Anterior == 0 ? QVariant() : e.Anterior});
        ParametrosAplicacion.ModoDemo = caso.Demo ? QStringLiteral("TicketBAIDemo") : QString();
        const QString respuesta = md->GenerarFacturaTicketBAI(
            caso.Serie, QStringLiteral("Fecha=01/02/2025\r\nCodigoCliente=1\r\nTotalFactura=108,90"));
        EXPECT_EQ(respuesta, QString::number(caso.Numero));
        // Issued now, whatever date it was given.
        EXPECT_EQ(Factura(caso.Numero), QStringLiteral("15/03/2025 10:00 ") + QString::fromLatin1(caso.Anterior));
    }
    EXPECT_EQ(Contar(QStringLiteral("FACTURA WHERE NumeroFactura = 7001 AND TotalFactura = 108.9")), 1);
}

TEST_F(EncadenamientoFacturasTest, UnaSerieFueraDeLaCadenaTomaElNumeroYLaFechaDados)
{
    Emitida(7001);
    EXPECT_EQ(md->GenerarFacturaTicketBAI(9, QStringLiteral("NumeroFactura=9005\r\nFecha=01/02/2025")), u"9005");
    EXPECT_EQ(Factura(9005), u"01/02/2025 00:00 0");
    // Nothing to number it by.
    EXPECT_EQ(md->GenerarFacturaTicketBAI(9, QStringLiteral("Fecha=01/02/2025")),
              u"Error: No se ha podido determinar un número de factura para la serie 9.");
    // A given number already taken is not moved.
    EXPECT_TRUE(md->GenerarFacturaTicketBAI(9, QStringLiteral("NumeroFactura=9005")).startsWith(u"Error: "));
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 2);
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(EncadenamientoFacturasTest, UnaProvisionalDefinitivaSeEnlazaYSiNoPuedeNoDejaNada)
{
    QStringList firmadas;
    TGanchosTributarios &ganchos = GanchosTributarios();
    ganchos.EsSerieFacturaEncadenada = [](const QString &Funcion) { return Funcion == u"Facturas"; };
    ganchos.FirmarTicketBAI = [&firmadas, this](int Numero) {
        firmadas << Factura(Numero);
        return QString();
    };
    ganchos.EnviarTicketBAI = [](int, const QString &) { return QString(); };
    Emitida(7001);
    const auto provisional = [this](int Numero) {
        Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                               "Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, EmpresaContable) VALUES "
                               "(?, '2025-03-14', 1, 1, 1, 1, 108.9, 0, 0, 0)"),
                {Numero});
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Importe, "
                               "NumeroFacturaProvisional) VALUES (?, 1, 'A-001', 90, ?)"),
                {Numero, Numero});
    };

    // The chain link fails: invoice, lines and receivables stay as they were.
    provisional(7500);
    EjecutarEnArchivo("CREATE TRIGGER EslabonRoto BEFORE UPDATE OF NumeroFacturaAnterior ON FACTURA BEGIN SELECT "
                      "RAISE(ABORT, 'cadena rota'); END");
    QString msg;
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: No se ha podido encadenar la factura 7002: ")) << msg.toStdString();
    EXPECT_TRUE(msg.contains(u"cadena rota")) << msg.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 1);
    EXPECT_EQ(Contar(QStringLiteral("FACTURA2 WHERE NumeroFactura = 7500")), 1);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFacturaProvisional = 7500 AND ISNULL(NumeroFactura, 0) = 0")),
              1);
    EXPECT_EQ(Contar(QStringLiteral("COBRO")), 0);
    EXPECT_EQ(firmadas, QStringList());
    EXPECT_FALSE(TransaccionIniciada);

    // Linked, it is signed with its predecessor and its issue time.
    EjecutarEnArchivo("DROP TRIGGER EslabonRoto");
    msg.clear();
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 7002) << msg.toStdString();
    EXPECT_EQ(firmadas, QStringList{QStringLiteral("15/03/2025 10:00 7001")});
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7002")), 1);
    EXPECT_EQ(Contar(QStringLiteral("COBRO WHERE NumeroEfecto = 7002")), 1);
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace
