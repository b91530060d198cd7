// A company with the order tables, its currency, series and general
// parameters, a customer, the article and delivery-note tables, and the
// order module with its state service on the company connection.
#pragma once

#include <support/datos/ModuloFixture.h>

#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>

namespace qvn::test {

// The common ground of the order tests. Their expected figures rest on the parameters inserted
// here, so changing one of them changes totals in several test files.
class PedidosFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A failure here leaves only this SetUp. A derived SetUp that called it would go on, with
        // pedidos still null.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"),
                                      QStringLiteral("MONEDA"), QStringLiteral("SERIE"), QStringLiteral("CLIENTE"),
                                      QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("PARAPEDI"),
                                      QStringLiteral("ARTICULO"), QStringLiteral("LALBARAN")}));
        // Discounts in cascade, freight outside the discounts, an untaxed financing surcharge and
        // a rate that multiplies. Tests of the other modes update this row.
        Empresa(
            "INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
            "IVARgoFinanciacionVenta, TipoCambioInvertido, CodigoMonedaBase) VALUES (1, 'SI', 'NO', 'NO', 'NO', 1)");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), "
                "(2, 'USD', 1.1, 2)");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente')");
        // Transferred baskets take their payment method and their 3 transit days from this
        // customer. Pedido does not copy the discounts to an order.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, DtoComercial, DtoPPago, CodigoFPago, "
                "CodigoMoneda, TipoPortes, DiasTransito) VALUES (1, 'Cliente Uno', 'Cliente Uno S.L.', 'B12345678', "
                "10, 0, 1, 1, '', 3)");
        // The module is opened after the parameter rows are in place, so it finds them when it
        // starts.
        Modulo();
        // Both objects are created with dueno as their owner, so the tests use the pointers and do
        // not delete them.
        comercial = new TMDCommonComercial(&dueno);
        comercial->SetConnection(QStringLiteral("ON"), {});
        pedidos = new TMDPedidos(&dueno);
    }

    // An order of customer 1 in euros, "Pendiente"; Asignaciones (an UPDATE's SET list) changes its header.
    void Pedido(int Numero, const QString &Asignaciones = {})
    {
        // The row is inserted with the common values and then changed by a second statement, so
        // Asignaciones can replace any of them.
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda, Cambio, Estado) VALUES (?, 1, 1, 1, "
                "'Pendiente')",
                {Numero});
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PEDIDO SET ") + Asignaciones + QStringLiteral(" WHERE NumeroRegistro = ?"),
                    {Numero});
    }
    // Importe is the amount of the whole line and is not multiplied by Cantidad. Figures are
    // passed as text, so decimals such as 77.77 never go through a binary floating-point number.
    void Linea(int Numero, int Linea, const char *Cantidad, const char *Importe, const char *IVA = "21",
               const char *Rgo = "0", const QString &Estado = QStringLiteral("Pendiente"), const QString &Articulo = {})
    {
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Importe, PorcentajeIVA, "
                "PorcentajeRgo, Estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {Numero, Linea, Articulo, QString::fromLatin1(Cantidad), QString::fromLatin1(Importe),
                 QString::fromLatin1(IVA), QString::fromLatin1(Rgo), Estado});
    }
    // A NULL and a missing row both read as an empty text, so a test that must tell them apart has
    // to count rows.
    QString Texto(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores).toString();
    }

    TMDCommonComercial *comercial = nullptr;
    TMDPedidos *pedidos = nullptr;
};

} // namespace qvn::test
