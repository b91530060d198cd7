// Due dates of purchase invoices: the due-date rules with the purchase
// options (no payment day under "NO", the late-payment walk back over
// payment days, day 31 as a short month's last day, inputs that never moved
// the date), then the payables and receivables written for an invoice.
#include "FacturasCompraFixture.h"

#include <support/ImprimirQString.h>

#include <accounting/Vencimientos.h>
#include <genew/core/SentenciasBD.h>

using namespace qvn;
using namespace qvn::test;

namespace {

QDate F(int Anio, int Mes, int Dia)
{
    return QDate(Anio, Mes, Dia);
}

TEST(VencimientosCompra, DiasDePagoYLeyDeMorosidad)
{
    struct Caso
    {
        QString AFavorLibrado;
        int D1, D2, D3;
        QDate Fecha;
        QDate Factura; // invalid: payment days only
        QDate Esperada;
    };
    const QDate sinFactura;
    const QList<Caso> casos{
        {QStringLiteral("SI"), 10, 25, 0, F(2025, 3, 26), sinFactura, F(2025, 4, 10)},
        {QStringLiteral("SI"), 10, 25, 0, F(2025, 3, 12), sinFactura, F(2025, 3, 25)},
        {QStringLiteral("SI"), 31, 0, 0, F(2025, 4, 5), sinFactura, F(2025, 4, 30)},
        // A purchase under "NO" keeps the day it was given.
        {QStringLiteral("NO"), 10, 25, 0, F(2025, 3, 17), sinFactura, F(2025, 3, 17)},
        // Back a month on the one payment day: 45 days are within 60.
        {QStringLiteral("60"), 15, 0, 0, F(2025, 3, 15), F(2025, 1, 1), F(2025, 2, 15)},
        // Day 31 is the last of April: 30 April is a payment day within the limit.
        {QStringLiteral("60"), 15, 31, 0, F(2025, 6, 30), F(2025, 3, 1), F(2025, 4, 30)},
        // A date on the only (third or second) payment day has no lower one: the limit date.
        {QStringLiteral("60"), 0, 0, 20, F(2025, 4, 20), F(2025, 1, 1), F(2025, 3, 2)},
        {QStringLiteral("60"), 0, 20, 0, F(2025, 4, 20), F(2025, 1, 1), F(2025, 3, 2)},
        // A walk of many months still ends on the last payment day within the limit.
        {QStringLiteral("30"), 5, 0, 0, F(2034, 1, 5), F(2025, 1, 1), F(2025, 1, 5)},
    };
    for (const Caso &caso : casos) {
        TCondicionesPago c;
        c.AFavorLibrado = caso.AFavorLibrado;
        c.SinDiasPagoNoAFavorLibrado = true;
        c.DiaPago1 = caso.D1;
        c.DiaPago2 = caso.D2;
        c.DiaPago3 = caso.D3;
        const QDate fecha = caso.Factura.isValid() ? AjustarLeyMorosidad(c, caso.Fecha, caso.Factura)
                                                   : AjustarDiasFijosPago(c, caso.Fecha);
        EXPECT_EQ(fecha, caso.Esperada) << caso.AFavorLibrado.toStdString() << " " << caso.D1 << "/" << caso.D2 << "/"
                                        << caso.D3 << " " << caso.Fecha.toString(Qt::ISODate).toStdString();
    }
}

class VencimientosFacturaCompra : public FacturasCompraFixture
{
protected:
    // An invoice of supplier 1 in the register's year 2025 as number Numero.
    void Factura(int Numero, const char *Total, int FPago = 1)
    {
        Empresa("INSERT INTO FACTURAC (CodigoProveedor, NumeroFactura, Ejercicio, NumeroDocumento, EmpresaContable, "
                "Fecha, CodigoFPago, CodigoMoneda, Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, "
                "CodigoIBAN) VALUES (1, ?, 2025, ?, 1, '2025-01-31', ?, 1, 1, ?, 0, 0, 'ES0012345678')",
                {QStringLiteral("F-") + QString::number(Numero), Numero, FPago, QString::fromLatin1(Total)});
    }
    // Each row as "order|due date|amount|situation|account|IBAN|VAT settlement date", " ; " between rows.
    static QString Efectos(const QString &Tabla)
    {
        const auto fecha = [](const QVariant &Valor) {
            // The column's default date (30/12/1899) is no date.
            return Valor.toDateTime().date().year() > 1900 ? Valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                                                           : QString();
        };
        QStringList filas;
        for (const QVariantMap &f :
             bd::Filas(QStringLiteral("SELECT NumeroOrden, FechaVencimiento, Importe, Situacion, CodigoCuenta, "
                                      "CodigoIBAN, FechaLiquidacionIva FROM ") +
                       Tabla + QStringLiteral(" ORDER BY NumeroOrden")))
            filas << QStringList{f.value(QStringLiteral("NumeroOrden")).toString(),
                                 fecha(f.value(QStringLiteral("FechaVencimiento"))),
                                 Dos(Decimal::FromVariant(f.value(QStringLiteral("Importe"))).value_or(Decimal())),
                                 f.value(QStringLiteral("Situacion")).toString(),
                                 f.value(QStringLiteral("CodigoCuenta")).toString(),
                                 f.value(QStringLiteral("CodigoIBAN")).toString(),
                                 fecha(f.value(QStringLiteral("FechaLiquidacionIva")))}
                         .join(u'|');
        return filas.join(QStringLiteral(" ; "));
    }
};

TEST_F(VencimientosFacturaCompra, PagosPorEfectoYSegundoCalculoSinChoque)
{
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales, "
            "AFavorLibrado, SituacionEfectoPago, DomiciliacionFactura) VALUES (3, '3 efectos', 3, 30, 30, 'NO', 'SI', "
            "'Iniciativa Proveedor', 'I'), (4, 'Naturales', 1, 30, 0, 'SI', 'SI', 'Iniciativa Propia', 'NO'), (0, "
            "'Contado sin efectos', 0, 0, 0, 'SI', 'SI', '', 'NO')");
    Factura(1, "1000.00", 3);
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 1, 1), u"");
        EXPECT_EQ(Efectos(QStringLiteral("PAGO")), u"1|28/02/2025|333.33|Iniciativa Proveedor|40000001|ES0012345678| ; "
                                                   u"2|28/03/2025|333.33|Iniciativa Proveedor|40000001|ES0012345678| ; "
                                                   u"3|28/04/2025|333.34|Iniciativa Proveedor|40000001|ES0012345678|");
    }
    EXPECT_EQ(compras->NumeroOrden, 3);
    EXPECT_EQ(compras->TotalImporteVto.ToString(), u"1000.00");
    Empresa("DELETE FROM PAGO");

    // Natural days; a supplier on cash-basis VAT settles its VAT on the due date.
    Empresa("UPDATE PROVEEDR SET HaceIvaCaja = 'SI'");
    Factura(2, "121.00", 4);
    EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 2, 1), u"");
    EXPECT_EQ(Efectos(QStringLiteral("PAGO")), u"1|02/03/2025|121.00|Iniciativa Propia|40000001||02/03/2025");
    Empresa("DELETE FROM PAGO");

    Factura(3, "50.00", 0);
    EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 3, 1), u"");
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PAGO").toInt(), 0);

    // Payment days of the purchasing parameters when the supplier has none, then a forced date.
    Empresa("UPDATE PROVEEDR SET HaceIvaCaja = 'NO'");
    Empresa("INSERT INTO PARACCOM (IdRegistro, DiaPago1, DiaPago2, DesdeFechaVto, HastaFechaVto, NuevaFechaVto) "
            "VALUES (1, 10, 25, '2025-08-01', '2025-08-31', '2025-09-05')");
    Factura(4, "10.00");
    EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 4, 1), u"");
    EXPECT_EQ(Efectos(QStringLiteral("PAGO")), u"1|10/03/2025|10.00|Iniciativa Propia|40000001||");
    Empresa("UPDATE FACTURAC SET Fecha = '2025-07-20' WHERE NumeroDocumento = 4");
    EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 4, 1), u"");
    EXPECT_EQ(Efectos(QStringLiteral("PAGO")), u"1|05/09/2025|10.00|Iniciativa Propia|40000001||");
}

TEST_F(VencimientosFacturaCompra, FacturaNegativaCobrosYFaltas)
{
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales, "
            "AFavorLibrado, SituacionEfectoPago, DomiciliacionFactura) VALUES (2, '2 efectos', 2, 30, 30, 'SI', 'SI', "
            "'Iniciativa Propia', 'I')");
    Factura(1, "-100.00", 2);
    EXPECT_EQ(compras->CalcularVencimientosFactura(2025, 1, 1), u"");
    EXPECT_EQ(Efectos(QStringLiteral("COBRO")),
              u"101|02/03/2025|50.00|Pendiente Aceptar|40000001|| ; 102|01/04/2025|50.00|Pendiente Aceptar|40000001||");
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PAGO").toInt(), 0);

    mensajes.Mostrados.clear();
    EXPECT_TRUE(compras->CalcularVencimientosFactura(2025, 9, 1).startsWith(u"Error: "));
    Factura(5, "10.00", 77);
    EXPECT_TRUE(compras->CalcularVencimientosFactura(2025, 5, 1).startsWith(u"Error: "));
    EXPECT_EQ(mensajes.Textos(),
              QStringList({QStringLiteral("¡ No es posible calcular los vencimientos porque no existe la factura !"),
                           QStringLiteral("¡ No es posible calcular los vencimientos porque no existe la forma de "
                                          "pago !")}));
}

} // namespace
