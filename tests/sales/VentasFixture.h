// The sales-document module and the stock ledger over company 1 with the
// tables a test names, the warehouse switches off, article A-001 and the
// invoicing parameters numbering by series or not.
#pragma once

#include <support/datos/ModuloFixture.h>

#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::test {

class VentasFixture : public ModuloFixture
{
protected:
    void Preparar(const QStringList &Tablas, const QString &Series)
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas(QStringList{QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"),
                                                 QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                                 QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                                                 QStringLiteral("SERIE")} +
                                     Tablas));
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, ?)"), {Series});
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo')"));
        almacen = std::make_unique<TMDAlmacen>();
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        md.reset();
        almacen.reset();
        ModuloFixture::TearDown();
    }
    int Contar(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDFacturacion> md;
};

} // namespace qvn::test
