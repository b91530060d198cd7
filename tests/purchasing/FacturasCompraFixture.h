// The purchasing company with what purchase invoicing writes to (invoices,
// the register of received invoices, payables and receivables, trade
// statistics), the accounting module, a payment method of one instalment at
// a month, supplier 1 with a ledger account, a fixed clock, and goods
// receipts made as the receipt module will define them: the columns the
// invoicing reads.
#pragma once

#include "ComprasFixture.h"

#include <support/ImportePrueba.h>

#include <accounting/MDContabilidad.h>
#include <platform/os/Clock.h>

namespace qvn::test {

// Gives purchase invoicing tests a company with receipts ready to be invoiced. SetUp fixes the
// clock, checks the invoicing tables, creates the two receipt tables by hand, seeds master data
// and builds the accounting module last. Tests then add a header with Entrada and lines with
// LineaEntrada, which share the receipt number as their link. TearDown releases the module and the
// clock before the base fixture is dismantled.
class FacturasCompraFixture : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ComprasFixture::SetUp();
        // The clock is shared beyond this object, so TearDown has to reset it. Today is 15 March
        // 2025, five days after the receipts' date, which lets a test tell the two dates apart.
        Clock::Set(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        // On failure the messages collected so far are printed with the assertion, and SetUp ends
        // here with contabilidad still null.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("FACTURAC"), QStringLiteral("RECIBIDA"), QStringLiteral("PAGO"),
                                QStringLiteral("COBRO"), QStringLiteral("FPAGO"), QStringLiteral("INTRSTAT"),
                                QStringLiteral("PARACONT"), QStringLiteral("CUENTA"), QStringLiteral("MERCNCIA")}))
            << mensajes.Textos().join(u'|').toStdString();
        Empresa("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, Fecha DATETIME, CodigoProveedor INTEGER, "
                "CodigoFPago SMALLINT, CodigoMoneda SMALLINT, Cambio FLOAT, DtoComercial FLOAT, DtoEspecial FLOAT, "
                "DtoPPago FLOAT, RgoFinanciacion FLOAT, TipoPortes VARCHAR(10), ImportePortes FLOAT, "
                "ImporteEmbalaje FLOAT, PorcentajeIVAPortes FLOAT, PorcentajeRgoPortes FLOAT, ImporteAnticipo FLOAT)");
        // The composite key lets line numbers restart in each receipt but rejects the same line
        // twice. No foreign key ties a line to its header, so the database does not check that the
        // receipt exists.
        Empresa("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea SMALLINT, CodigoProveedor INTEGER, "
                "CodigoArticulo VARCHAR(30), Descripcion VARCHAR(100), Cantidad FLOAT, Precio FLOAT, Dto1 FLOAT, "
                "Dto2 FLOAT, Dto3 FLOAT, Importe FLOAT, PorcentajeIVA FLOAT, PorcentajeRgo FLOAT, "
                "NumeroFactura VARCHAR(60), PRIMARY KEY (NumeroRegistro, Linea))");
        Empresa("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales, "
                "AFavorLibrado, SituacionEfectoPago) VALUES (1, '30 días', 1, 30, 0, 'NO', 'SI', 'Iniciativa Propia')");
        // Without a WHERE clause this changes every supplier present at this point, so suppliers a
        // test adds later do not get the account or the tax number.
        Empresa("UPDATE PROVEEDR SET CuentaContable = '40000001', RazonSocial = 'Proveedor Uno, S.L.', CIF = "
                "'B11111111'");
        // A-001 has a goods code and a net mass while A-002 has an empty code and zero mass, so a
        // line can be tried with or without these data.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoMercancia, MasaNeta) VALUES ('A-001', 'Tornillo', "
                "'73181535', 0.5), ('A-002', 'Tuerca', '', 0)");
        contabilidad = std::make_unique<TMDContabilidad>();
    }
    void TearDown() override
    {
        // The module goes before the base it was built on; as a member it would otherwise survive
        // until the fixture's destructor, after TearDown.
        contabilidad.reset();
        Clock::Reset();
        ComprasFixture::TearDown();
    }

    // A receipt of supplier 1 dated 10 March 2025 in euros, payment method 1;
    // Asignaciones (an UPDATE's SET list) changes its header.
    void Entrada(int Numero, const QString &Asignaciones = {})
    {
        // The defaults are neutral: exchange rate 1, with discounts, surcharge, carriage, packing
        // and advance all 0. A line's amount therefore reaches the invoice test without header
        // adjustments unless Asignaciones adds some.
        Empresa("INSERT INTO ENTRADA (NumeroRegistro, Fecha, CodigoProveedor, CodigoFPago, CodigoMoneda, Cambio, "
                "DtoComercial, DtoEspecial, DtoPPago, RgoFinanciacion, TipoPortes, ImportePortes, ImporteEmbalaje, "
                "PorcentajeIVAPortes, PorcentajeRgoPortes, ImporteAnticipo) VALUES (?, '2025-03-10', 1, 1, 1, 1, 0, 0, "
                "0, 0, 'Pagados', 0, 0, 21, 0, 0)",
                {Numero});
        // The text becomes part of the statement, so "DtoPPago = 2" changes that one column and
        // leaves the other defaults. Text values need their own quotes.
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE ENTRADA SET ") + Asignaciones + QStringLiteral(" WHERE NumeroRegistro = ?"),
                    {Numero});
    }
    void LineaEntrada(int Numero, int Linea, const char *Importe, const char *IVA = "21", const char *Rgo = "0",
                      const char *Articulo = "A-001", const char *Cantidad = "1")
    {
        // Importe is bound twice, as price and as amount. With the default quantity of 1 the two
        // agree; with Importe "100" and Cantidad "2" the row still holds price 100 and amount 100,
        // since nothing is multiplied or divided.
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoProveedor, CodigoArticulo, Descripcion, Cantidad, "
                "Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, NumeroFactura) VALUES (?, ?, 1, ?, "
                "'Línea', ?, ?, 0, 0, 0, ?, ?, ?, '')",
                {Numero, Linea, QString::fromLatin1(Articulo), QString::fromLatin1(Cantidad),
                 QString::fromLatin1(Importe), QString::fromLatin1(Importe), QString::fromLatin1(IVA),
                 QString::fromLatin1(Rgo)});
    }

    // Owned by the fixture and created as the last step of SetUp, so the module is constructed
    // over tables that are already seeded.
    std::unique_ptr<TMDContabilidad> contabilidad;
};

} // namespace qvn::test
