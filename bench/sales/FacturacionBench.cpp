// Automatic invoicing against plain writes of the same rows, in one run on
// one company file:
//  - "facturacion/directo": 1,000 delivery notes of 5 lines, each invoiced
//    through FacturacionAutomatica as the note form calls it (the run's
//    parameters set, the module made and freed, the checks asked, no tax
//    channel, a payment method of 2 due dates), against the same 1,000
//    invoices, 5,000 line marks and 2,000 receivables written by prepared
//    INSERTs and UPDATEs in one transaction through SQLite's C API (target
//    at most 3);
//  - "facturacion/directo_por_factura": the same against the same writes
//    with one commit per invoice, as the run must make each invoice durable
//    on its own (a crash loses or half-writes none): the part of the gap
//    that the durable commit alone explains ("directo_por_factura/directo":
//    that floor under the first ratio);
//  - "fijo_s": the run's fixed cost per note, apart: the module with its
//    three temporary tables made and freed, the lock taken and released,
//    the checks asked.
// QVN_BENCH_ESCALA divides the number of notes, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/Functions.h>
#include <sales/Factfac3.h>
#include <sales/MDFacturacion.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

using namespace qvn;
using qvn::bench::Sql;

namespace {

int Notas()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return 1000 / (escala > 0 ? escala : 1);
}

constexpr int kLineas = 5;

class Lado
{
public:
    explicit Lado(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                            QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"), QStringLiteral("SERIE"),
                            QStringLiteral("FPAGO"), QStringLiteral("MONEDA"), QStringLiteral("COBRO"),
                            QStringLiteral("PAGO"), QStringLiteral("CLIENTE")});
        entorno_.ReiniciarModulo();
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "PRAGMA synchronous=FULL; PRAGMA journal_mode=WAL;"
                   "INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2);"
                   "INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales) "
                   "VALUES (1, '30 y 60', 2, 30, 30, 'SI');"
                   "INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI');"
                   "INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (7, 'Siete', 6, "
                   "'Facturas Normales');"
                   "INSERT INTO CLIENTE (Codigo, Nombre, CIF, Origen) VALUES (1, 'Cliente Uno', 'B00000000', "
                   "'Nacional');"
                   // The tables of other modules a run reads, as an installation has them.
                   "CREATE TABLE EFECTIVO (NumeroEfecto INTEGER, Tipo VARCHAR(20), Importe DECIMAL(18, 4));"
                   "CREATE TABLE VENCIMTO (CodigoCliente INTEGER, DesdeVencimiento DATETIME, HastaVencimiento "
                   "DATETIME, NuevoVencimiento DATETIME);"
                   "CREATE TABLE DIRCCION (CodigoCliente INTEGER, Tipo VARCHAR(20), CodigoDireccion VARCHAR(10), "
                   "Nombre VARCHAR(40), RazonSocial VARCHAR(100), Direccion VARCHAR(100), CodigoPostal VARCHAR(20), "
                   "CodigoPais VARCHAR(3), CIF VARCHAR(30));");
        md_ = std::make_unique<TMDFacturacion>();
    }
    ~Lado()
    {
        sqlite3_close_v2(base_);
        md_.reset();
    }
    sqlite3 *Base() { return base_; }

    // The notes Desde.. of 5 lines each, none invoiced.
    void CrearNotas(int Desde, int Cuantas)
    {
        const std::string desde = std::to_string(Desde), hasta = std::to_string(Desde + Cuantas - 1);
        const std::string notas = "WITH RECURSIVE n(i) AS (SELECT " + desde +
                                  " UNION ALL SELECT i + 1 FROM n WHERE i < " + hasta +
                                  ") INSERT INTO ALBARAN (NumeroAlbaran, Fecha, Hora, CodigoCliente, Nombre, CIF, "
                                  "CodigoFPago, CodigoMoneda, Cambio, DtoComercial, TipoPortes) SELECT i, "
                                  "'2025-03-15 00:00:00.000', '1899-12-30 00:00:00.000', 1, 'Cliente Uno', "
                                  "'B00000000', 1, 1, 0, 10, '' FROM n";
        const std::string lineas =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(Cuantas * kLineas - 1) +
            ") INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
            "PorcentajeIVA, PorcentajeRgo, NumeroFactura, NumeroFacturaProvisional) SELECT " +
            desde +
            " + i / 5, i % 5 + 1, 'A-001', 'Artículo', 2, 10, 20, CASE WHEN i % 2 = 0 THEN 21 ELSE 10 END, 0, "
            "0, 0 FROM n";
        Sql(base_, "BEGIN");
        Sql(base_, notas.c_str());
        Sql(base_, lineas.c_str());
        Sql(base_, "COMMIT");
    }

    double Facturar(int Desde, int Cuantas)
    {
        QElapsedTimer reloj;
        reloj.start();
        for (int nota = Desde; nota < Desde + Cuantas; ++nota) {
            InicializaParametrosFacturacion();
            SerieFacturacion = 7;
            FuncionSerieFacturacion = QStringLiteral("Facturas Normales");
            TfFACTFAC3 facturacion;
            QString msg;
            if (facturacion.FacturacionAutomatica(nota, msg) <= 0)
                throw std::runtime_error(msg.toStdString());
        }
        return reloj.nsecsElapsed() / 1e9;
    }

    // What a run costs whatever the note: the module made and freed, the lock, the checks.
    double Fijo(int Cuantas)
    {
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < Cuantas; ++i) {
            TfFACTFAC3 facturacion;
            QString msg;
            // A note that does not exist stops before the lock: the lock is taken apart.
            ModuloDatos->LockTableON(QStringLiteral("Facturación"));
            ModuloDatos->LockTableOFF();
            md_->ValidacionPreviaFacturacionGeneral({});
        }
        return reloj.nsecsElapsed() / 1e9;
    }

    // The same rows by plain statements in one transaction (or one per
    // invoice with PorFactura): the invoice with its figures, the line marks,
    // two receivables.
    double Directo(int Desde, int Cuantas, int PrimeraFactura, bool PorFactura = false)
    {
        QElapsedTimer reloj;
        reloj.start();
        if (!PorFactura)
            Sql(base_, "BEGIN");
        sqlite3_stmt *factura = nullptr, *linea = nullptr, *cobro = nullptr;
        sqlite3_prepare_v2(base_,
                           "INSERT INTO FACTURA (NumeroFactura, Fecha, Hora, CodigoCliente, Nombre, CodigoFPago, "
                           "CodigoMoneda, DtoComercial, ImporteBruto, ImporteDtoComercial, BaseImponible1, "
                           "PorcentajeIVA1, ImporteIVA1, BaseImponible2, PorcentajeIVA2, ImporteIVA2, TotalFactura, "
                           "EmpresaContable, Origen, Contabilizada, ContabilizadaComisiones, EnviadaEMail, Anticipo) "
                           "VALUES (?, '2025-03-15 00:00:00.000', '1899-12-30 00:00:00.000', 1, 'Cliente Uno', 1, 1, "
                           "10, 100, 10, 54, 21, 11.34, 36, 10, 3.6, 104.94, 1, 'Nacional', 'NO', 'NO', 'NO', 'NO')",
                           -1, &factura, nullptr);
        sqlite3_prepare_v2(base_, "UPDATE LALBARAN SET NumeroFactura = ? WHERE NumeroAlbaran = ? AND Linea = ?", -1,
                           &linea, nullptr);
        sqlite3_prepare_v2(base_,
                           "INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, "
                           "CodigoCliente, Situacion) VALUES (2025, ?, ?, ?, ?, 1, 'Remesable')",
                           -1, &cobro, nullptr);
        for (int i = 0; i < Cuantas; ++i) {
            const int numero = PrimeraFactura + i;
            if (PorFactura)
                Sql(base_, "BEGIN IMMEDIATE");
            sqlite3_bind_int(factura, 1, numero);
            sqlite3_step(factura);
            sqlite3_reset(factura);
            for (int l = 1; l <= kLineas; ++l) {
                sqlite3_bind_int(linea, 1, numero);
                sqlite3_bind_int(linea, 2, Desde + i);
                sqlite3_bind_int(linea, 3, l);
                sqlite3_step(linea);
                sqlite3_reset(linea);
            }
            for (int orden = 1; orden <= 2; ++orden) {
                sqlite3_bind_int(cobro, 1, numero);
                sqlite3_bind_int(cobro, 2, orden);
                sqlite3_bind_text(cobro, 3, orden == 1 ? "2025-04-14 00:00:00.000" : "2025-05-14 00:00:00.000", -1,
                                  SQLITE_STATIC);
                sqlite3_bind_text(cobro, 4, orden == 1 ? "52.47" : "52.47", -1, SQLITE_STATIC);
                sqlite3_step(cobro);
                sqlite3_reset(cobro);
            }
            if (PorFactura)
                Sql(base_, "COMMIT");
        }
        sqlite3_finalize(factura);
        sqlite3_finalize(linea);
        sqlite3_finalize(cobro);
        if (!PorFactura)
            Sql(base_, "COMMIT");
        return reloj.nsecsElapsed() / 1e9;
    }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDFacturacion> md_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

void Facturacion(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Lado lado(carpeta.path());
    const int notas = Notas();
    lado.CrearNotas(1, notas);
    lado.CrearNotas(100001, notas);
    lado.CrearNotas(200001, notas);
    double motor = 0, directo = 0, porFactura = 0, fijo = 0;
    for (auto _ : state) {
        motor = lado.Facturar(1, notas);
        directo = lado.Directo(100001, notas, 800001);
        porFactura = lado.Directo(200001, notas, 900001, true);
        fijo = lado.Fijo(notas);
    }
    state.counters["motor_s"] = motor;
    state.counters["directo_s"] = directo;
    state.counters["facturacion/directo"] = motor / directo;
    state.counters["directo_por_factura_s"] = porFactura;
    state.counters["facturacion/directo_por_factura"] = motor / porFactura;
    // The floor the durable commit of each invoice sets under the first ratio, whoever writes.
    state.counters["directo_por_factura/directo"] = porFactura / directo;
    state.counters["fijo_s"] = fijo;
    state.counters["sin_fijo/directo"] = (motor - fijo) / directo;
}

} // namespace

BENCHMARK(Facturacion)->Iterations(1)->Unit(benchmark::kSecond);
