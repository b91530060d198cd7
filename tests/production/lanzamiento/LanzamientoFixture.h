// The launch's company: the warehouse, production and quality modules and
// the launch service on a fresh data folder (no warehouses, versions or
// batches; sequence interval 10, two safety days, "Nivel Inmediato"), and
// the main road's manufactured article on a fixture route: P-001 made at
// centre C1 (one operation of 0.2 hours a piece at 30) from two A-001.
#pragma once

#include <production/ProduccionFixture.h>

#include <genew/modulo/SesionAplicacion.h>
#include <production/lanzamiento/Prodlanz.h>
#include <quality/MDCalidad.h>

namespace qvn::test {

// The statements that write P-001's route.
inline QStringList SentenciasRutaCamino()
{
    // The empty CodigoRuta is the route's key in RUTA, COMPONEN and OPERCION alike, so a launch of
    // P-001 must leave its route code empty to find these rows. The operation names no operator,
    // which leaves the centre's 30 as the only rate.
    return {QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P-001', 'Producto'), ('A-001', "
                           "'Comprado')"),
            QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('C1', 'Corte', 30)"),
            QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion) VALUES ('P-001', '', 'Std')"),
            QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                           "CodigoRutaComponente, Cantidad, Tipo, NumeroOperacion) VALUES ('P-001', '', 10, 'A-001', "
                           "'', 2, 'Pieza', 10)"),
            QStringLiteral("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                           "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo) VALUES ('P-001', "
                           "'', 10, 'Interna', 'C1', 0, 0.2, 'Horas')")};
}

// Order 1 of 5 P-001 as its header, operation and component rows read it: statement and rows.
inline QList<QPair<QString, QStringList>> FilasOrdenCamino()
{
    // Fields are joined with '|', the form Filas returns. The component's 2 is the quantity for
    // one piece and is not multiplied by the order's 5, while the operation row carries the
    // order's whole quantity. Sequence 10 is the first step of the interval of 10 set in PARAPROD.
    return {{QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Situacion FROM ORDEN"),
             {QStringLiteral("1|P-001|5|Abierta")}},
            {QStringLiteral("SELECT NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, CodigoProceso, "
                            "Cantidad, TiempoEjecucionPrev, UnidadTiempo, Tarifa FROM OORDEN"),
             {QStringLiteral("1|10|P-001|10|C1|5|0.2|Horas|30")}},
            {QStringLiteral("SELECT NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, Cantidad, Tipo "
                            "FROM CORDEN"),
             {QStringLiteral("1|P-001|10|A-001|2|Pieza")}}};
}

class LanzamientoFixture : public ModuloFixture
{
protected:
    // A missing table ends this method at the assertion, with the module pointers still null. A
    // fatal failure only leaves the method it happens in, so derived fixtures call this one under
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosProduccion();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("PROCESO"),  QStringLiteral("OPERARIO"), QStringLiteral("RUTA"),
                                QStringLiteral("OPERCION"), QStringLiteral("OPERALT"),  QStringLiteral("COMPONEN"),
                                QStringLiteral("PEDIDO"),   QStringLiteral("LPEDIDO"),  QStringLiteral("ALBARAN"),
                                QStringLiteral("LALBARAN"), QStringLiteral("PARAGENE"), QStringLiteral("PARACALI"),
                                QStringLiteral("INSPECC"),  QStringLiteral("GCNTROL"),  QStringLiteral("COMPOPED"),
                                QStringLiteral("PARAALMA"), QStringLiteral("PARAPROD"), QStringLiteral("ARTICULO"),
                                QStringLiteral("CLIENTE"),  QStringLiteral("ORDEN"),    QStringLiteral("CORDEN"),
                                QStringLiteral("OORDEN"),   QStringLiteral("OORDALT"),  QStringLiteral("DOCUTRON"),
                                QStringLiteral("BLOBTAB")}));
        almacen = std::make_unique<TMDAlmacen>();
        produccion = std::make_unique<TMDProduccion>();
        calidad = std::make_unique<TMDCalidad>();
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')"));
        // These values show up in the expected rows: route sequences 1, 2, 3 become 10, 20, 30 in
        // the order, and a delivery asked for 12 March is stored as 10 March.
        Empresa(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, IntervaloSecuencia, DiasSeguridadFEntregaOF, "
                               "TipoLanzamiento) VALUES (1, 10, 2, 'Nivel Inmediato')"));
        // Both modules were built before their parameter rows were written, so the tables are
        // reread here. The quality parameters are not: a test that writes PARACALI has to refresh
        // them itself.
        TModuloDatos::RefrescarTabla(almacen->Parametros);
        TModuloDatos::RefrescarTabla(produccion->Parametros);
        lanzamiento = std::make_unique<TfPRODLANZ>();
        lanzamiento->LanzamientoOrdenSinMensajeProgreso = true;
    }
    // The modules go in reverse order of creation and before the base class tears down. Left to
    // the destructors, they would outlive ModuloFixture::TearDown. Resetting a null pointer does
    // nothing, so this also works after a SetUp that stopped early.
    void TearDown() override
    {
        lanzamiento.reset();
        calidad.reset();
        produccion.reset();
        almacen.reset();
        // Undoes a date fixed by a derived fixture, which would otherwise carry over into the next
        // test of the same process.
        Clock::Reset();
        ModuloFixture::TearDown();
    }

    // SetUp does not call this; a test or derived fixture that launches P-001 does, once, since
    // each call inserts the rows again.
    void RutaCamino()
    {
        for (const QString &sentencia : SentenciasRutaCamino())
            Empresa(sentencia);
    }
    QStringList Filas(const QString &Sentencia) { return FilasNormalizadas(*database, Sentencia); }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
    std::unique_ptr<TMDCalidad> calidad;
    std::unique_ptr<TfPRODLANZ> lanzamiento;
};

} // namespace qvn::test
