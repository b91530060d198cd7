// The plain side of the data benchmarks: a raw SQLite handle on an engine
// database, statements on it that stop the run with SQLite's message when
// they fail, exact amounts read and bound as text; both sides of a comparison
// run in turns, the first side alternating, reported as their median times
// and the ratio engine / plain; and the divisor of a benchmark's sizes.
#pragma once

#include <bench/support/EntornoBench.h>
#include <platform/rtl/Decimal.h>
#include <platform/sql/Functions.h>
#include <platform/sql/SqlEngine.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace qvn::bench {

// A plain handle on the file of an engine database ("QVNMODELO1",
// "QVNGENERAL"), waiting up to 5 s for a writer. The file's columns check
// their values and compare under the engine's collations: the program's
// functions are installed through Anfitrion, which must outlive the handle.
// Closed with sqlite3_close_v2.
inline sqlite3 *AbrirPlano(const QString &BaseDatos, sql::FunctionHost &Anfitrion)
{
    const QByteArray archivo = sql::Engine::Instance().PathOf(BaseDatos).toUtf8();
    sqlite3 *base = nullptr;
    if (sqlite3_open_v2(archivo.constData(), &base, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", archivo.constData(), sqlite3_errmsg(base));
        std::abort();
    }
    sqlite3_busy_timeout(base, 5000);
    sql::InstallFunctions(base, &Anfitrion);
    return base;
}

inline sqlite3_stmt *Preparar(sqlite3 *Base, const char *Texto)
{
    sqlite3_stmt *sentencia = nullptr;
    if (sqlite3_prepare_v2(Base, Texto, -1, &sentencia, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Texto, sqlite3_errmsg(Base));
        std::abort();
    }
    return sentencia;
}

inline void Paso(sqlite3 *Base, sqlite3_stmt *Sentencia)
{
    if (sqlite3_step(Sentencia) != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sqlite3_sql(Sentencia), sqlite3_errmsg(Base));
        std::abort();
    }
    sqlite3_reset(Sentencia);
}

inline void Sql(sqlite3 *Base, const char *Texto)
{
    char *error = nullptr;
    if (sqlite3_exec(Base, Texto, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Texto, error);
        sqlite3_free(error);
        std::abort();
    }
}

inline void Sql(sqlite3 *Base, const std::string &Texto)
{
    Sql(Base, Texto.c_str());
}

// A document's totals routine (number, options: text) installed on the plain
// handle under the engine function's name, reading through the connection,
// which must outlive the handle.
using TTextoTotales = QString (*)(sql::Connection &Conexion, int Numero, const QString &Opciones);
template <TTextoTotales Totales> void InstalarTotales(sqlite3 *Base, const char *Nombre, sql::Connection *Lector)
{
    sqlite3_create_function_v2(
        Base, Nombre, 2, SQLITE_UTF8, Lector,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            const auto *opciones = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            const QByteArray texto = Totales(*static_cast<sql::Connection *>(sqlite3_user_data(ctx)),
                                             sqlite3_value_int(argv[0]), QString::fromUtf8(opciones ? opciones : ""))
                                         .toUtf8();
            sqlite3_result_text(ctx, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
}

// An amount column as the exact number its text holds (0 for NULL).
inline Decimal Exacto(sqlite3_stmt *Sentencia, int Columna)
{
    const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Columna));
    return texto ? Decimal::Parse(QString::fromLatin1(texto)).value_or(Decimal()) : Decimal();
}

// An amount bound as its shortest text, the shape the engine's columns keep.
inline void Enlazar(sqlite3_stmt *Sentencia, int Posicion, const Decimal &Valor)
{
    const QByteArray texto = Valor.Normalized().ToString().toLatin1();
    sqlite3_bind_text(Sentencia, Posicion, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
}

// A text bound as UTF-8.
inline void Enlazar(sqlite3_stmt *Sentencia, int Posicion, const QString &Texto)
{
    const QByteArray texto = Texto.toUtf8();
    sqlite3_bind_text(Sentencia, Posicion, texto.constData(), int(texto.size()), SQLITE_TRANSIENT);
}

// The peak resident memory of the run is measured from here on (PicoMB, in MB).
inline void ReiniciarPico()
{
    QFile archivo(QStringLiteral("/proc/self/clear_refs"));
    if (archivo.open(QIODevice::WriteOnly))
        archivo.write("5");
}

inline double PicoMB()
{
    QFile archivo(QStringLiteral("/proc/self/status"));
    if (!archivo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linea : archivo.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// QVN_BENCH_ESCALA: what a benchmark divides its sizes by, for a quick try (1 unset).
inline int Escala()
{
    const int escala = qEnvironmentVariableIntValue("QVN_BENCH_ESCALA");
    return escala > 0 ? escala : 1;
}

// The first column of the first row as text; empty when there is none.
inline QString Texto(sqlite3 *Base, const char *Consulta)
{
    sqlite3_stmt *s = Preparar(Base, Consulta);
    QString texto;
    if (sqlite3_step(s) == SQLITE_ROW)
        texto = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return texto;
}

// Runs Lado and adds its thread CPU time to Tiempos: on a shared machine the wall clock measures the
// neighbours too. Returns what Lado returns.
template <typename TLado> auto MedirCPU(std::vector<double> &Tiempos, const TLado &Lado)
{
    const double inicio = SegundosCPUHilo();
    const auto resultado = Lado();
    Tiempos.push_back(SegundosCPUHilo() - inicio);
    return resultado;
}

// Both sides Rondas times, each after Inicio; a failed engine side or figures
// that differ after a side mark the run failed. Counters motor_s, directo_s and Nombre.
inline void CompararLados(benchmark::State &state, const char *Nombre, int Rondas, const std::function<void()> &Inicio,
                          const std::function<bool()> &Motor, const std::function<void()> &Directo,
                          const std::function<bool()> &Iguales)
{
    std::vector<double> motor, directo;
    for (auto _ : state)
        for (int ronda = 0; ronda < Rondas; ++ronda)
            for (int lado = 0; lado < 2; ++lado) {
                Inicio();
                QElapsedTimer reloj;
                reloj.start();
                if ((lado + ronda) % 2 == 0) {
                    if (!Motor())
                        state.SkipWithError("the engine's side failed");
                    motor.push_back(reloj.nsecsElapsed() / 1e9);
                } else {
                    Directo();
                    directo.push_back(reloj.nsecsElapsed() / 1e9);
                }
                if (!Iguales())
                    state.SkipWithError("the two sides' figures differ");
            }
    const double m = Mediana(motor), d = Mediana(directo);
    state.counters["motor_s"] = m;
    state.counters["directo_s"] = d;
    state.counters[Nombre] = m / d;
}

} // namespace qvn::bench
