// "Consulta de Visitas" applied over 1,000 visits of 200 customers (five a
// customer, ten agents), each shown with its customer's and agent's names
// and the customer's last and next visit dates, against the query's plain
// statement stepped through SQLite's C API with the same four reads a visit
// (4,000 statements, prepared once) into a plain vector. Both sides take
// turns in one run; the medians and the ratio "consulta/directo" are
// reported (target at most 3), and a run whose sides disagree on the rows,
// names or dates fails.
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/Functions.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclicvis.h>

#include <QTemporaryDir>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kClientes = 200;
constexpr int kVisitasCliente = 5;

// What both sides show: rows, names found, dates found and the sum of the visit numbers.
struct TFiguras
{
    int Filas = 0, Nombres = 0, Fechas = 0;
    qint64 Visitas = 0;
    bool operator==(const TFiguras &O) const
    {
        return Filas == O.Filas && Nombres == O.Nombres && Fechas == O.Fechas && Visitas == O.Visitas;
    }
};

struct TVisita
{
    qint64 NumeroVisita = 0, CodigoCliente = 0, CodigoAgente = 0;
    QString Fecha, NombreCliente, NombreAgente, FechaProximaVisita, FechaUltimaVisita;
};

class Entorno
{
public:
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("CLIENTE"), QStringLiteral("AGENTE"),
                            QStringLiteral("VISITA")});
        entorno_.ReiniciarModulo();
        const QByteArray archivo = sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8();
        sqlite3_open_v2(archivo.constData(), &base_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(base_, 5000);
        sql::InstallFunctions(base_, &anfitrion_);
        const std::string clientes = std::to_string(kClientes), visitas = std::to_string(kClientes * kVisitasCliente);
        Sql(base_, "BEGIN");
        Sql(base_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) INSERT INTO AGENTE "
                   "(Codigo, Nombre) SELECT i, 'Agente ' || i FROM n");
        Sql(base_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + clientes +
                       ") INSERT INTO CLIENTE (Codigo, Nombre, FechaProximaVisita) SELECT i, 'Cliente ' || i, CASE "
                       "WHEN i % 4 = 0 THEN NULL ELSE '2026-11-' || printf('%02d', 1 + i % 28) || ' 00:00:00.000' "
                       "END FROM n");
        Sql(base_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + visitas +
                       ") INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente, CodigoAgente, Motivo) SELECT i, "
                       "'2026-' || printf('%02d', 1 + i % 9) || '-' || printf('%02d', 1 + i % 28) || "
                       "' 00:00:00.000', 1 + (i - 1) / 5, 1 + i % 10, 'Visita ' || i FROM n");
        Sql(base_, "COMMIT");
    }
    ~Entorno()
    {
        form_.reset();
        sqlite3_close_v2(base_);
    }

    // The open query form applied to the whole year, figures read from its in-memory copy.
    TFiguras Consulta()
    {
        if (!form_) {
            form_.reset(TForm::Create<TfOCLICVIS>(nullptr));
            form_->EditDesdeFecha->SetText(QStringLiteral("01/01/2026"));
            form_->EditHastaFecha->SetText(QStringLiteral("31/12/2026"));
        }
        form_->pbAplicarClick(nullptr);
        TFiguras figuras;
        TClientDataSet &c = *form_->ClientDataSet1;
        if (!c.Active())
            return figuras;
        // Read as the program's own loops read a copy on screen: the grid does not follow each row.
        c.DisableControls();
        const auto fin = OnScopeExit([&c] { c.EnableControls(); });
        for (c.First(); !c.Eof(); c.Next()) {
            ++figuras.Filas;
            figuras.Visitas += c.FieldByName(QStringLiteral("NumeroVisita"))->AsInteger();
            for (const char *nombre : {"NombreCliente", "NombreAgente"})
                figuras.Nombres += c.FieldByName(QLatin1String(nombre))->AsString().isEmpty() ? 0 : 1;
            for (const char *fecha : {"FechaProximaVisita", "FechaUltimaVisita"})
                figuras.Fechas += c.FieldByName(QLatin1String(fecha))->IsNull() ? 0 : 1;
        }
        return figuras;
    }

    // The plain statement of the ranges, then per visit the two names and the two dates.
    TFiguras Directo()
    {
        sqlite3_stmt *visitas = Preparar(
            base_, "SELECT V.* FROM VISITA V WHERE V.NumeroVisita >= ?  AND V.NumeroVisita <= ?  AND V.CodigoCliente "
                   ">= ?  AND V.CodigoCliente <= ?  AND V.CodigoAgente >= ?  AND V.CodigoAgente <= ?  AND V.Fecha >= "
                   "?  AND V.Fecha <= ?");
        sqlite3_stmt *cliente = Preparar(base_, "SELECT Nombre FROM CLIENTE WHERE Codigo = ?");
        sqlite3_stmt *agente = Preparar(base_, "SELECT Nombre FROM AGENTE WHERE Codigo = ?");
        sqlite3_stmt *proxima = Preparar(base_, "SELECT MAX(FechaProximaVisita) FROM CLIENTE WHERE Codigo = ?");
        sqlite3_stmt *ultima = Preparar(base_, "SELECT MAX(Fecha) FROM VISITA WHERE CodigoCliente = ?");
        for (int i : {1, 3, 5})
            sqlite3_bind_int(visitas, i, 0);
        for (int i : {2, 4, 6})
            sqlite3_bind_int(visitas, i, 999999999);
        sqlite3_bind_text(visitas, 7, "2026-01-01 00:00:00.000", -1, SQLITE_STATIC);
        sqlite3_bind_text(visitas, 8, "2026-12-31 00:00:00.000", -1, SQLITE_STATIC);
        const auto leer = [](sqlite3_stmt *Sentencia, qint64 Codigo) {
            sqlite3_bind_int64(Sentencia, 1, Codigo);
            QString texto;
            if (sqlite3_step(Sentencia) == SQLITE_ROW && sqlite3_column_type(Sentencia, 0) != SQLITE_NULL)
                texto = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, 0)));
            sqlite3_reset(Sentencia);
            return texto;
        };
        const int columnas = sqlite3_column_count(visitas);
        int numero = -1, fecha = -1, codigoCliente = -1, codigoAgente = -1;
        for (int i = 0; i < columnas; ++i) {
            const std::string nombre = sqlite3_column_name(visitas, i);
            numero = nombre == "NumeroVisita" ? i : numero;
            fecha = nombre == "Fecha" ? i : fecha;
            codigoCliente = nombre == "CodigoCliente" ? i : codigoCliente;
            codigoAgente = nombre == "CodigoAgente" ? i : codigoAgente;
        }
        filas_.clear();
        while (sqlite3_step(visitas) == SQLITE_ROW) {
            // Every column read, as the in-memory copy takes them.
            for (int i = 0; i < columnas; ++i)
                if (sqlite3_column_type(visitas, i) == SQLITE_TEXT)
                    (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(visitas, i)));
            TVisita v;
            v.NumeroVisita = sqlite3_column_int64(visitas, numero);
            v.Fecha = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(visitas, fecha)));
            v.CodigoCliente = sqlite3_column_int64(visitas, codigoCliente);
            v.CodigoAgente = sqlite3_column_int64(visitas, codigoAgente);
            v.NombreCliente = leer(cliente, v.CodigoCliente);
            v.NombreAgente = leer(agente, v.CodigoAgente);
            v.FechaProximaVisita = leer(proxima, v.CodigoCliente);
            v.FechaUltimaVisita = leer(ultima, v.CodigoCliente);
            filas_.push_back(std::move(v));
        }
        for (sqlite3_stmt *s : {visitas, cliente, agente, proxima, ultima})
            sqlite3_finalize(s);
        TFiguras figuras;
        for (const TVisita &v : filas_) {
            ++figuras.Filas;
            figuras.Visitas += v.NumeroVisita;
            figuras.Nombres += (v.NombreCliente.isEmpty() ? 0 : 1) + (v.NombreAgente.isEmpty() ? 0 : 1);
            figuras.Fechas += (v.FechaProximaVisita.isEmpty() ? 0 : 1) + (v.FechaUltimaVisita.isEmpty() ? 0 : 1);
        }
        return figuras;
    }

private:
    EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
    std::vector<TVisita> filas_;
    std::unique_ptr<TfOCLICVIS> form_;
};

void Visitas(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    // The form opened once before the rounds, as a user has it open.
    TFiguras consulta = entorno.Consulta(), directo;
    CompararLados(
        state, "consulta/directo", 5, [] {},
        [&] {
            consulta = entorno.Consulta();
            return consulta.Filas == kClientes * kVisitasCliente;
        },
        [&] { directo = entorno.Directo(); },
        [&] { return consulta.Filas == 0 || directo.Filas == 0 || consulta == directo; });
    state.counters["filas"] = consulta.Filas;
}

} // namespace

BENCHMARK(Visitas)->Iterations(1)->Unit(benchmark::kSecond);
