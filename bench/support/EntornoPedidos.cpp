/*
 * Sets up a company for order benchmarks in dependent steps: session, tables, data module,
 * parameter rows, and at last the modules over them. The rows go in through the plain handle,
 * which stays open for the benchmarks' own statements until destruction.
 */
#include <bench/support/EntornoPedidos.h>

#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <warehouse/MDAlmacen.h>

#include <cstdlib>

namespace qvn::bench {

EntornoPedidos::EntornoPedidos(const QString &Carpeta, const QStringList &Tablas)
    : entorno_(Carpeta, QStringLiteral("SI"))
{
    SesionAplicacion.CodigoEmpresa = 1;
    SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
    QStringList tablas{QStringLiteral("PARAGENE"), QStringLiteral("PARAPEDI"), QStringLiteral("PARAALMA"),
                       QStringLiteral("MONEDA")};
    // Tables asked for by the caller that are already in the base list are not added twice.
    for (const QString &tabla : Tablas)
        if (!tablas.contains(tabla))
            tablas << tabla;
    if (!ExistenciaTablasOK(tablas))
        std::abort();
    // The module made by entorno_'s constructor predates the session values and the tables; this
    // one is built with both in place.
    entorno_.ReiniciarModulo();
    SesionAplicacion.DecimalesMonedaBase = 2;
    base_ = AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
    Sql(base_, "INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, IVARgoFinanciacionVenta, "
               "TipoCambioInvertido, CodigoMonedaBase) VALUES (1, 'SI', 'NO', 'NO', 'NO', 1);"
               "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EUR', 'EUR', 1, "
               "2);"
               "INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente');"
               "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')");
    // Created after the parameter rows have been inserted.
    almacen_ = std::make_unique<TMDAlmacen>();
    new TMDPedidos(&dueno_);
    (new TMDCommonComercial(&dueno_))->SetConnection(QStringLiteral("ON"), {});
}

EntornoPedidos::~EntornoPedidos()
{
    // Closed in the body because anfitrion_, a member, is destroyed after it and must outlive the
    // handle.
    sqlite3_close_v2(base_);
}

} // namespace qvn::bench
