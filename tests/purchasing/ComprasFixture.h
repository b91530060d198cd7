// A company with the purchasing tables, its currency, series and general
// parameters, a supplier, the warehouse module and the purchasing module on
// the company connection; the receipt tables are made by the tests that need them.
#pragma once

#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <genew/modulo/SesionAplicacion.h>
#include <purchasing/MDCompras.h>
#include <purchasing/RegistroCompras.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

class ComprasFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                              QStringLiteral("SERIE"), QStringLiteral("PROVEEDR"), QStringLiteral("PEDIDOC"),
                              QStringLiteral("LPEDIDOC"), QStringLiteral("PARACCOM"), QStringLiteral("ARTICULO"),
                              QStringLiteral("SOLIMAT"), QStringLiteral("LSOLIMAT")}))
            << mensajes.Textos().join(u'|').toStdString();
        // A second workstation finds the rows the first one wrote.
        if (!SegundoPuesto::EnSegundoPuesto()) {
            Empresa(
                "INSERT INTO PARAGENE (IdRegistro, DtosCascadaCompra, IVARgoFinanciacionCompra, TipoCambioInvertido, "
                "CodigoMonedaBase, TipoIVAPortesCompra) VALUES (1, 'SI', 'NO', 'NO', 1, 1)");
            Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2), "
                    "(2, 'USD', 2, 2)");
            Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, ModalidadIVA, CodigoMoneda, CodigoFPago, Origen) VALUES "
                    "(1, 'Proveedor Uno', 'Normal', 1, 1, 'Nacional')");
        }
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosCompras();
        almacen = std::make_unique<TMDAlmacen>();
        compras = std::make_unique<TMDCompras>();
    }
    void TearDown() override
    {
        compras.reset();
        almacen.reset();
        ModuloFixture::TearDown();
    }

    // An order of supplier 1 in euros; Asignaciones (an UPDATE's SET list) changes its header.
    void Pedido(int Numero, const QString &Asignaciones = {})
    {
        Empresa("INSERT INTO PEDIDOC (NumeroPedido, CodigoProveedor, CodigoMoneda, Cambio, Estado) VALUES (?, 1, 1, 1, "
                "'Pendiente')",
                {Numero});
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PEDIDOC SET ") + Asignaciones + QStringLiteral(" WHERE NumeroPedido = ?"),
                    {Numero});
    }
    void Linea(int Numero, int Linea, const char *Cantidad, const char *Importe, const char *IVA = "21",
               const QString &Estado = QStringLiteral("Pendiente"))
    {
        Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Importe, "
                "PorcentajeIVA, PorcentajeRgo, Estado) VALUES (?, ?, 1, 'A-001', ?, ?, ?, 0, ?)",
                {Numero, Linea, QString::fromLatin1(Cantidad), QString::fromLatin1(Importe), QString::fromLatin1(IVA),
                 Estado});
    }
    // The receipt tables of the structure file.
    void TablasEntrada() { ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ENTRADA"), QStringLiteral("LENTRADA")})); }
    QString Texto(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores).toString();
    }
    static QString Dos(const Decimal &Valor) { return Valor.Rescaled(2).ToString(); }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDCompras> compras;
};

} // namespace qvn::test
