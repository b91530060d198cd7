// A company with the warehouse and production modules on a fresh data folder,
// holding order 500 of article A (10 units): operation 500/10, internal on
// centre P1 (set-up 0.5 h, 0.2 "Horas" a piece, rate 30), consuming M1 x 2
// ("Pieza") and giving off W1 x 0.1 ("Desperdicio"); operation 500/20,
// external at supplier "77" (4 a piece). M1 and W1 are in stock (movements 1
// and 2: 100 M1 for 500.00, 10 W1 for 10.00). Work report R1 (operator 7) and
// R2 (external) are the two reports of the tests, stored and posted on demand.
#pragma once

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>
#include <support/datos/SentenciaArchivo.h>

#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <production/MDProduccion.h>
#include <production/MDProduccionExt.h>
#include <production/RegistroProduccion.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

// Builds a small company for the production tests and gives them helpers to write rows, post
// reports and read results back as text. SetUp() creates both modules and their data; a test then
// stores reports with GrabarR1() and GrabarR2() and hands their keys to Actualizar() or
// Desactualizar(). Rows are written by direct SQL, except stock entries, which go through the
// warehouse module. Produccion() and Almacen() change parameters and end with a re-read, as the
// modules work on the parameters they have loaded. Dates are kept at midnight, apart from the
// times of day.
inline QDateTime DiaMarzo(int Dia)
{
    return QDateTime(QDate(2025, 3, Dia), QTime(0, 0));
}

// Times of day sit on 30 December 1899, the zero date of OLE Automation, so two of them compare by
// the time alone.
inline QDateTime HoraDia(int H, int M = 0, int S = 0)
{
    return QDateTime(QDate(1899, 12, 30), QTime(H, M, S));
}

// The columns of each row of a statement on the company, numbers
// normalised, "|" between them.
inline QStringList FilasNormalizadas(TQVNDatabase &Empresa, const QString &Sentencia, const QVariantList &Valores = {})
{
    QStringList filas;
    auto consulta = Empresa.Conexion()->Prepare(Sentencia);
    // Values are bound from index 0, in the order of the question marks.
    for (qsizetype i = 0; i < Valores.size(); ++i)
        consulta->Bind(int(i), Valores[i]);
    consulta->Execute();
    while (consulta->Next()) {
        QStringList campos;
        for (int i = 0; i < consulta->ColumnCount(); ++i) {
            const QVariant v = consulta->Value(i);
            // Text is kept out of the number conversion, so a code such as "0100" does not become
            // 100, while a numeric 2.50 becomes "2.5". What is not a number falls back on its
            // plain text.
            const auto d = v.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(v);
            campos << (d ? d->Normalized().ToString() : v.toString());
        }
        filas << campos.join(u'|');
    }
    return filas;
}

// Both modules are built in SetUp() and released in TearDown(), so nothing loaded in them passes
// from one test to the next. The helpers for operations, components and reports have order 500
// fixed in their statements.
class ProduccionFixture : public ModuloFixture
{
protected:
    // The order of the steps counts: tables are ensured before rows go in, and the warehouse
    // parameters are re-read before the production module is created. A failed ASSERT leaves at
    // once with produccion still null; googletest then skips the test body but runs TearDown(),
    // where resetting an empty pointer does nothing.
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        RegistrarModulosProduccion();
        almacen = std::make_unique<TMDAlmacen>();
        // A second workstation works on the first one's company as it stands.
        if (SegundoPuesto::EnSegundoPuesto()) {
            // The rows are already in this company, and inserting them again would double the
            // stock and the order's data, so nothing but the module is created.
            produccion = std::make_unique<TMDProduccion>();
            return;
        }
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPRIM"), QStringLiteral("INCIDENC"),
                                        QStringLiteral("PROCESO"), QStringLiteral("OPERARIO")}));
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')"));
        TModuloDatos::RefrescarTabla(almacen->Parametros);
        produccion = std::make_unique<TMDProduccion>();
        Empresa(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, RecalculoCosteAutomatico, "
                               "IncluirDesperdicioEnCoste, CalculoCosteUnGlobal, IntervaloSecuencia, "
                               "OperarioPorDefecto) VALUES (1, 'Real', 'SI', 'SI', 'NO', 10, 9)"));
        Empresa(QStringLiteral("INSERT INTO PARAPRIM (IdRegistro, ActANoControl, ActParadaImputable, "
                               "ActParadaNoImputable) VALUES (1, 80, 100, 60)"));
        // PARAPROD was filled after the module was created, so it has to be re-read here.
        Produccion();
        for (const char *codigo : {"A", "M1", "W1"})
            Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)"),
                    {QString::fromLatin1(codigo), QStringLiteral("Art ") + QString::fromLatin1(codigo)});
        // The order of the two entries fixes their movement numbers, 1 and 2. Unit prices are 500
        // / 100 = 5 for M1 and 10 / 10 = 1 for W1.
        Entrada(QStringLiteral("M1"), D("100"), D("500"));
        Entrada(QStringLiteral("W1"), D("10"), D("10"));
        Empresa(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('P1', 'Centro', 30)"));
        Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad, Fecha, Situacion, CodigoCliente, "
                               "OrdenPrincipal) VALUES (500, 'A', 10, ?, 'Abierta', 0, 0)"),
                {DiaMarzo(1)});
        // Planned for ten pieces: 0.5 + 10 x 0.2 = 2.5 hours at 30, which is 75, and 10 x 4 = 40
        // at the supplier.
        Operacion(10, 1, QStringLiteral("Interna"), QStringLiteral("P1"), D("0.5"), D("0.2"), D("30"));
        Operacion(20, 2, QStringLiteral("Externa"), QStringLiteral("77"), D("0"), D("0"), D("4"));
        // The 10 and 20 here are the components' own sequences. Both components take the default
        // operation number 1, and so belong to 500/10.
        Componente(10, QStringLiteral("M1"), D("2"), QStringLiteral("Pieza"));
        Componente(20, QStringLiteral("W1"), D("0.1"), QStringLiteral("Desperdicio"));
    }
    // The modules go before the base class takes its environment down, the production one first.
    // The clock is reset so that a time set by a test does not last into the next one.
    void TearDown() override
    {
        produccion.reset();
        almacen.reset();
        Clock::Reset();
        ModuloFixture::TearDown();
    }

public:
    // The parameters with these columns set, re-read by the module.
    void Produccion(const QString &Asignaciones = {})
    {
        // Empty assignments mean a re-read alone. Others go after SET without a WHERE, so they
        // reach the whole table, which holds one row here.
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PARAPROD SET ") + Asignaciones);
        TModuloDatos::RefrescarTabla(produccion->Parametros);
    }
    // Works like Produccion() for the warehouse parameters, but needs at least one assignment:
    // with empty text the UPDATE would not be valid SQL.
    void Almacen(const QString &Asignaciones)
    {
        Empresa(QStringLiteral("UPDATE PARAALMA SET ") + Asignaciones);
        TModuloDatos::RefrescarTabla(almacen->Parametros);
    }
    // A purchase entry on 1 March (batch optional): its movement number.
    int Entrada(const QString &Articulo, const Decimal &Cantidad, const Decimal &Importe, const QString &Lote = {},
                int Minuto = 0)
    {
        TDatosMovimiento m;
        m.CodigoArticulo = Articulo;
        m.Fecha = DiaMarzo(1);
        // Entries share the day and start at 07:00; a different Minuto gives two of them a
        // definite order in time.
        m.Hora = HoraDia(7, Minuto);
        m.TipoMovimiento = QStringLiteral("EC");
        m.Cantidad = Cantidad;
        m.Importe = Importe;
        // The unit price follows from the amount. A quantity of zero leaves it at 0 instead of
        // dividing by zero.
        m.Precio = Cantidad.IsZero() ? Decimal() : Importe.Divided(Cantidad, 6);
        m.NumeroLote = Lote;
        int numero = 0;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns int. After a failure the test therefore goes on.
        EXPECT_TRUE(almacen->InsertarMovimiento(m, {}, numero));
        return numero;
    }
    // For an internal operation Proceso is the centre and Tarifa its hourly rate; for an external
    // one they are the supplier's code and the price of a piece. Quantity 10 and unit 'Horas' are
    // fixed, so a test that needs others updates the row afterwards.
    void Operacion(int Secuencia, int Numero, const QString &Tipo, const QString &Proceso, const Decimal &Preparacion,
                   const Decimal &Ejecucion, const Decimal &Tarifa, const QString &Componente = QStringLiteral("A"))
    {
        Empresa(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, "
                               "TipoOperacion, CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, "
                               "UnidadTiempo, Tarifa, Cantidad, OperacionCronometrada, SituacionOrden, "
                               "FactorConversionCompra, CantidadLote) VALUES (500, ?, ?, ?, ?, ?, ?, ?, 'Horas', ?, "
                               "10, 'SI', 'Abierta', 0, 0)"),
                {Secuencia, Componente, Numero, Tipo, Proceso, Preparacion.ToVariant(), Ejecucion.ToVariant(),
                 Tarifa.ToVariant()});
    }
    // Cantidad is the amount per piece of the article: 2 of M1 make 20 for the ten pieces.
    // Operacion is the operation number (1, 2), not its sequence (10, 20). Codigo is bound twice,
    // as code and as description.
    void Componente(int Secuencia, const QString &Codigo, const Decimal &Cantidad, const QString &Tipo,
                    int Operacion = 1, const QString &Manual = QStringLiteral("NO"))
    {
        Empresa(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, "
                               "Descripcion, Cantidad, Precio, Tipo, NumeroOperacion, SituacionOrden, "
                               "DescuentoManual) VALUES (500, 'A', ?, ?, ?, ?, 0, ?, ?, 'Abierta', ?)"),
                {Secuencia, Codigo, Codigo, Cantidad.ToVariant(), Tipo, Operacion, Manual});
    }

    // R1: operator 7 on 500/10 from 5 March 08:00:00, 8 good and 2
    // defective pieces, set-up 0.5 h, run 2.0 h, operator 2.5 h at 5,
    // finishing the operation.
    TClaveParte R1() { return {7, DiaMarzo(5), HoraDia(8), 0}; }
    // R2: the supplier's 8 good pieces of 500/20 for 32.00, at 09:00.
    TClaveParte R2() { return {0, DiaMarzo(5), HoraDia(9), 0}; }
    // Parte() writes the operator's time and rate as 0, so they are set afterwards: 0.5 + 2.0 =
    // 2.5 hours at 5. Asignaciones comes last and can override these values; it reaches every
    // stored report of operator 7.
    void GrabarR1(const QString &Asignaciones = {})
    {
        Parte(R1(), 10, D("8"), D("2"), D("0.5"), D("2.0"), D("30"), D("0"), QStringLiteral("P1"));
        Empresa(QStringLiteral("UPDATE PARTE SET TiempoOperario = 2.5, TarifaOperario = 5 WHERE CodigoOperario = 7"));
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PARTE SET ") + Asignaciones + QStringLiteral(" WHERE CodigoOperario = 7"));
    }
    // The amount is given outright, 8 pieces at 4 = 32, as this report has no times to work it out
    // from.
    void GrabarR2() { Parte(R2(), 20, D("8"), D("0"), D("0"), D("0"), D("4"), D("32"), QStringLiteral("77")); }
    // Inserts the bare row without posting it, so the stock does not move and the entry and defect
    // movement numbers start at 0. The end is one hour after the start, whatever the reported
    // times say; a start before 23:00 keeps it on the same day. Grado "3" marks the operation as
    // finished, and a test passes "2" for one still in progress.
    void Parte(const TClaveParte &Clave, int Secuencia, const Decimal &Terminada, const Decimal &Defectuosas,
               const Decimal &Preparacion, const Decimal &Ejecucion, const Decimal &Tarifa, const Decimal &Importe,
               const QString &Proceso, const QString &Grado = QStringLiteral("3"))
    {
        Empresa(QStringLiteral("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, NumeroOrden, "
                               "NumeroSecuencia, CodigoProceso, CantidadTerminada, CantidadDefectuosas, "
                               "CantidadRecuperable, TiempoPreparacion, TiempoEjecucion, TiempoOperario, Tarifa, "
                               "TarifaOperario, Importe, GradoAvance, PiezasContables, CodigoIncidencia, "
                               "NumeroInformeInspeccion, NumeroMovimientoEntrada, NumeroMovimientoDefect, "
                               "NumeroMovimientoSalida, FechaFinal, HoraFinal) VALUES (?, ?, ?, ?, 500, ?, ?, ?, ?, "
                               "0, ?, ?, 0, ?, 0, ?, ?, 'SI', 0, 0, 0, 0, '', ?, ?)"),
                {Clave.CodigoOperario, Clave.Fecha, Clave.Hora, Clave.NumeroParte, Secuencia, Proceso,
                 Terminada.ToVariant(), Defectuosas.ToVariant(), Preparacion.ToVariant(), Ejecucion.ToVariant(),
                 Tarifa.ToVariant(), Importe.ToVariant(), Grado, Clave.Fecha, Clave.Hora.addSecs(3600)});
    }
    // Posts a report by its four key values, so its row must have been stored first.
    bool Actualizar(const TClaveParte &Clave)
    {
        return produccion->ActualizarParte(Clave.CodigoOperario, Clave.Fecha, Clave.Hora, Clave.NumeroParte);
    }
    // Takes the same key as Actualizar() and undoes that posting, so it belongs after it.
    bool Desactualizar(const TClaveParte &Clave)
    {
        return produccion->DesactualizarParte(Clave.CodigoOperario, Clave.Fecha, Clave.Hora, Clave.NumeroParte);
    }

    // A number as its normalised text ("Null" for none): "18.65", "0".
    static QString Numero(const QVariant &Valor)
    {
        const auto d = Decimal::FromVariant(Valor);
        return d ? d->Normalized().ToString() : QStringLiteral("Null");
    }
    QStringList Filas(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return FilasNormalizadas(*database, Sentencia, Valores);
    }
    // The ledger: number, type, article, quantity, price, amount.
    QStringList Movimientos()
    {
        // Sorting by number lets a test compare the whole ledger as a list in a fixed order.
        return Filas(QStringLiteral("SELECT Numero, TipoMovimiento, CodigoArticulo, Cantidad, Precio, Importe FROM "
                                    "MOVIMTO ORDER BY Numero"));
    }
    // Normalised like the figures in Filas(), so 5.00 and 5 print alike when a comparison fails.
    Decimal PrecioMedio(const QString &Articulo) { return almacen->PrecioMedio(Articulo).Normalized(); }
    Decimal Stock(const QString &Articulo) { return almacen->StockArticulo(Articulo).Normalized(); }

    // Members are destroyed in reverse order of declaration, so produccion goes before almacen
    // here too, as in TearDown().
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDProduccion> produccion;
};

} // namespace qvn::test
