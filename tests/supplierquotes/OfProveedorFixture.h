// A company with the supplier-quotation and purchase order tables, its
// currency, series and general parameters, a supplier, and the warehouse and
// supplier-quotation data modules on the company connection.
#pragma once

#include <support/datos/ModuloFixture.h>

#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <supplierquotes/MDOfProveedor.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::test {

// Builds the company database that the supplier-quotation tests share and gives them short helpers
// to fill and read it. SetUp creates the tables, writes the parameters, currencies and suppliers,
// and then makes the two data modules, so a derived SetUp must call this one before it adds rows.
// The helpers insert headers and lines separately, with no check between them and no recomputing
// of states or amounts, which lets a test write the exact situation it needs.
class OfProveedorFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // On failure the assertion returns from SetUp here, with both module pointers still null.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                                      QStringLiteral("SERIE"), QStringLiteral("PROVEEDR"), QStringLiteral("ARTICULO"),
                                      QStringLiteral("PARAALMA"), QStringLiteral("PARAOPRO"), QStringLiteral("SOLICTD"),
                                      QStringLiteral("LSOLICTD"), QStringLiteral("OFERTAP"), QStringLiteral("LOFERTAP"),
                                      QStringLiteral("PEDIDOC"), QStringLiteral("LPEDIDOC")}));
        // Discounts in cascade are on, which the totals tests count on: the second percentage
        // applies to what the first one leaves.
        Empresa("INSERT INTO PARAGENE (IdRegistro, DtosCascadaCompra, IVARgoFinanciacionCompra, TipoCambioInvertido, "
                "CodigoMonedaBase, IncorporarDAmpliadaCompra) VALUES (1, 'SI', 'NO', 'NO', 1, 'NO')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES "
                "(1, 'EURO', 'EUR', 1, 2), (2, 'DOLAR', 'USD', 1.1, 2)");
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        // Both numbering switches start off; tests that need series turn them on with an UPDATE.
        Empresa("INSERT INTO PARAOPRO (IdRegistro, SeriesSolicitudes, Series) VALUES (1, 'NO', 'NO')");
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, CodigoMoneda) VALUES (1, 'Hierros del Norte', 1), "
                "(2, 'Tornillos Sur', 1)");
        Modulo();
        // Both modules are created with dueno as owner, and nothing here deletes them.
        almacen = new TMDAlmacen(&dueno);
        ofertas = new TMDOfProveedor(&dueno);
    }
    void TearDown() override
    {
        // A test may have set a fixed date, which must not reach the next one.
        Clock::Reset();
        ModuloFixture::TearDown();
    }

    // An offer of supplier 1 in euros; Asignaciones (an UPDATE's SET list) changes its header.
    void Oferta(int Numero, const QString &Asignaciones = {})
    {
        Empresa("INSERT INTO OFERTAP (NumeroOferta, Fecha, CodigoProveedor, Nombre, CodigoMoneda, Cambio, "
                "EstadoGlobal, TipoPortes) VALUES (?, ?, 1, 'Hierros del Norte', 1, 1, 'Ofertada', '')",
                {Numero, QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
        // The text becomes part of the statement as it stands, so its values need their own SQL
        // quotes; only the offer number is bound.
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE OFERTAP SET ") + Asignaciones + QStringLiteral(" WHERE NumeroOferta = ?"),
                    {Numero});
    }
    void LineaOferta(int Numero, int Linea, const QString &Estado = QStringLiteral("Ofertada"),
                     const char *Cantidad = "10", const char *Precio = "5", const char *Importe = "50",
                     const char *IVA = "21")
    {
        // The amount is stored as given, not worked out, so a test that changes quantity or price
        // must pass a matching one: 20 at 4.80 needs "96.00". Article, supplier 1 and zero
        // discounts are the same for each line.
        Empresa("INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, "
                "Cantidad, Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, Estado, CodigoProveedor, "
                "FechaEntrega) VALUES (?, ?, 'A-001', 'Tubo', 'Tubo de acero', ?, ?, 0, 0, 0, ?, ?, 0, ?, 1, "
                "'2026-12-20')",
                {Numero, Linea, QString::fromLatin1(Cantidad), QString::fromLatin1(Precio),
                 QString::fromLatin1(Importe), QString::fromLatin1(IVA), Estado});
    }
    void Solicitud(int Numero, const QString &Estado = QStringLiteral("Pendiente"))
    {
        Empresa("INSERT INTO SOLICTD (NumeroSolicitud, Fecha, CodigoProveedor, EstadoGlobal) VALUES (?, "
                "'2026-11-20', 1, ?)",
                {Numero, Estado});
    }
    void LineaSolicitud(int Numero, int Linea, const QString &Estado = QStringLiteral("Pendiente"),
                        const char *Cantidad = "10")
    {
        // The line carries supplier 1 whatever its header says.
        Empresa("INSERT INTO LSOLICTD (NumeroSolicitud, Linea, CodigoArticulo, Cantidad, Estado, CodigoProveedor) "
                "VALUES (?, ?, 'A-001', ?, ?, 1)",
                {Numero, Linea, QString::fromLatin1(Cantidad), Estado});
    }
    QString Texto(const QString &Sentencia, const QVariantList &Valores = {})
    {
        // Numbers come back as text too, so a count is compared with "0" or "1".
        return EscalarEmpresa(Sentencia, Valores).toString();
    }

    TMDAlmacen *almacen = nullptr;
    TMDOfProveedor *ofertas = nullptr;
};

} // namespace qvn::test
