// The order-line query and the order confirmation against plain passes of
// the same work through SQLite's C API, in one run on one company file:
//  - "detalle/directo": 10,000 order lines (2,000 orders of 5) loaded into
//    the detail query form ("Consulta de Detalle de Pedidos de Cliente") as
//    its F9 does, with what was sent, is pending and the pending amount of
//    each, against the same lines and three figures by joins in one plain
//    statement (target at most 3); and, in the same run, against the bare
//    engine asking the three figures per row by nested statements, as the
//    query's statement asks them through the program's functions:
//    "detalle/anidado" is the program's own cost over that floor,
//    "anidado/directo" what the per-row statements cost whoever runs them;
//  - "confirmacion/directo": the confirmation tables of 1,000 orders of 5
//    lines, valued, against reading the same orders and lines and writing
//    the same rows with prepared statements in one transaction (target at
//    most 3).
// Both sides take turns; the medians and their ratios are reported, and a
// run whose two sides disagree on the figures or the rows fails.
#include <bench/support/EntornoPedidos.h>
#include <bench/support/LadosBench.h>
#include <bench/support/PedidoAnidado.h>
#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/listados/ConfirmacionPedido.h>
#include <orders/listados/Pedidped.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/Functions.h>

#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kPedidosDetalle = 2000;
constexpr int kPedidosConfirmacion = 1000;
constexpr int kLineas = 5;
// The detail's plain side takes a tenth of a second: more turns steady its median.
constexpr int kRondasDetalle = 7;

struct TFiguras
{
    double Enviada = 0, Pendiente = 0, Importe = 0;
    int Filas = 0;
    bool operator==(const TFiguras &O) const
    {
        return Filas == O.Filas && std::fabs(Enviada - O.Enviada) < 0.005 &&
               std::fabs(Pendiente - O.Pendiente) < 0.005 && std::fabs(Importe - O.Importe) < 0.005;
    }
};

class Entorno
{
public:
    explicit Entorno(const QString &Carpeta)
        : empresa_(Carpeta, {QStringLiteral("PARAFACT"), QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"),
                             QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"),
                             QStringLiteral("LALBARAN"), QStringLiteral("IMPRESO"), QStringLiteral("AGENTE"),
                             QStringLiteral("FPAGO"), QStringLiteral("TRANSPRT"), QStringLiteral("SERIE"),
                             QStringLiteral("FILTRO")}),
          base_(empresa_.Base())
    {
        Sql(base_, "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial) VALUES (1, 'Cliente Uno', 'Cliente Uno S.L.');"
                   "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo');");
    }
    ~Entorno() { sqlite3_close_v2(general_); }
    sqlite3 *Base() { return base_; }

    // Orders Desde.. of 5 lines of 2, 4 .. 10 at 10.00 less 10 %, the first two lines with 1 shipped.
    void CrearPedidos(int Desde, int Cuantos)
    {
        const std::string desde = std::to_string(Desde), hasta = std::to_string(Desde + Cuantos - 1);
        const std::string serie =
            "WITH RECURSIVE n(i) AS (SELECT " + desde + " UNION ALL SELECT i + 1 FROM n WHERE i < " + hasta + ") ";
        Sql(base_, "BEGIN");
        Sql(base_, (serie + "INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, "
                            "Nombre, RazonSocial) SELECT i, '2026-03-01 00:00:00.000', 1, 1, 1, 'Pendiente', "
                            "'Cliente Uno', 'Cliente Uno S.L.' FROM n")
                       .c_str());
        for (int linea = 1; linea <= kLineas; ++linea) {
            const std::string l = std::to_string(linea);
            Sql(base_, (serie +
                        "INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, "
                        "Descripcion, Cantidad, Precio, Dto1, Importe, PorcentajeIVA, PorcentajeRgo, Estado, "
                        "NumeroOrden, FechaEntrega) SELECT i, " +
                        l + ", '2026-03-01 00:00:00.000', 1, 'A-001', 'Tornillo', " + std::to_string(linea * 2) +
                        ", 10, 10, " + std::to_string(linea * 18) + ", 21, 0, 'Pendiente', 0, NULL FROM n")
                           .c_str());
            if (linea <= 2)
                Sql(base_, (serie +
                            "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, "
                            "NumeroRegistro, LineaRegistro) SELECT i * 10 + " +
                            l + ", 1, 'A-001', 1, i, " + l + " FROM n")
                               .c_str());
        }
        Sql(base_, "COMMIT");
    }

    // The detail query as F9 loads it, summed from the in-memory copy.
    TFiguras CargarDetalle()
    {
        std::unique_ptr<TfPEDIDPED> f(TForm::Create<TfPEDIDPED>(nullptr));
        f->EditHastaFEntrega->SetText({});
        f->pbAplicarClick(nullptr);
        TFiguras figuras;
        TClientDataSet &c = *f->ClientDataSet1;
        // Read as the program's own loops read a copy on screen: the grid does not follow each row.
        c.DisableControls();
        const auto fin = OnScopeExit([&c] { c.EnableControls(); });
        for (c.First(); !c.Eof(); c.Next()) {
            ++figuras.Filas;
            figuras.Enviada += c.FieldByName(QStringLiteral("CantidadEnviada"))->AsFloat();
            figuras.Pendiente += c.FieldByName(QStringLiteral("CantidadPendiente"))->AsFloat();
            figuras.Importe += c.FieldByName(QStringLiteral("ImportePendiente"))->AsFloat();
        }
        return figuras;
    }

    // The same lines and figures by joins in one plain statement.
    TFiguras DetalleDirecto()
    {
        return LeerDetalle(
            "SELECT L.*, C.Nombre AS NombreCliente, P.SuPedido, P.Cambio, P.Nombre, P.CodigoMoneda, M.Decimales, "
            "IFNULL(E.Enviada, 0) AS CantidadEnviada, CASE WHEN L.Estado IN ('Terminado', 'Anulado') THEN 0 ELSE "
            "MAX(L.Cantidad - IFNULL(E.Enviada, 0), 0) END AS CantidadPendiente, ROUND(CASE WHEN L.Estado IN "
            "('Terminado', 'Anulado') THEN 0 ELSE MAX(L.Cantidad - IFNULL(E.Enviada, 0), 0) END * L.Precio * (1 - "
            "IFNULL(L.Dto1, 0) / 100.0) * (1 - IFNULL(L.Dto2, 0) / 100.0) * (1 - IFNULL(L.Dto3, 0) / 100.0), "
            "M.Decimales) AS ImportePendiente FROM LPEDIDO L JOIN CLIENTE C ON L.CodigoCliente = C.Codigo JOIN PEDIDO "
            "P ON L.NumeroRegistro = P.NumeroRegistro JOIN MONEDA M ON P.CodigoMoneda = M.Codigo LEFT JOIN (SELECT "
            "NumeroRegistro, LineaRegistro, SUM(Cantidad) AS Enviada FROM LALBARAN GROUP BY NumeroRegistro, "
            "LineaRegistro) E ON E.NumeroRegistro = L.NumeroRegistro AND E.LineaRegistro = L.Linea WHERE L.Estado = "
            "'Pendiente' AND L.FechaEntrega IS NULL");
    }

    // The same lines with the three figures asked per row, as the query's
    // statement asks them, by functions of the bare engine.
    TFiguras DetalleAnidado()
    {
        const FuncionesPedidoAnidadas funciones(base_);
        return LeerDetalle("SELECT L.*, C.Nombre AS NombreCliente, P.SuPedido, P.Cambio, P.Nombre, P.CodigoMoneda, "
                           "M.Decimales, pte_cantidad(L.NumeroRegistro, L.Linea) AS CantidadPendiente, "
                           "enviada_linea(L.NumeroRegistro, L.Linea) AS CantidadEnviada, "
                           "pte_importe(L.NumeroRegistro, L.Linea) AS ImportePendiente, L.Estado AS EstadoExtendido "
                           "FROM LPEDIDO L JOIN CLIENTE C ON L.CodigoCliente = C.Codigo JOIN PEDIDO P ON "
                           "L.NumeroRegistro = P.NumeroRegistro JOIN MONEDA M ON P.CodigoMoneda = M.Codigo WHERE "
                           "L.Estado = 'Pendiente' AND L.FechaEntrega IS NULL");
    }

    // The confirmation tables of the orders Desde..Hasta, valued: the orders written.
    int Confirmar(int Desde, int Hasta)
    {
        Tablas();
        TRangosConfirmacion rangos;
        rangos.DesdeRegistro = QString::number(Desde);
        rangos.HastaRegistro = QString::number(Hasta);
        rangos.DesdeFecha = QStringLiteral("01/01/2026");
        rangos.HastaFecha = QStringLiteral("31/12/2026");
        TConfirmacionPedido confirmacion(*temporal_, *lineasTemporal_, {});
        return confirmacion.Rellenar(rangos);
    }

    // The same orders and lines read and their rows written, column by
    // column of the same name, by prepared statements in one transaction;
    // with them, what the document must read and work out itself: each
    // order's customer (copies, tax code, bank), each line's shipped quantity
    // (what is still to ship) and each order's base, taxes and total from its
    // lines.
    void ConfirmarDirecto(int Desde, int Hasta)
    {
        Tablas();
        const QString cabecera = QString::fromUtf8(Local(*temporal_));
        const QString lineas = QString::fromUtf8(Local(*lineasTemporal_));
        // A statement reading the common columns (Alias.) and Extra, and the insert of them and Propias.
        const auto preparar = [&](const char *Origen, const QString &Destino, const QStringList &Propias,
                                  const QByteArray &Extra, const QByteArray &Resto, QStringList &Columnas) {
            Columnas = Comunes(QString::fromLatin1(Origen), Destino);
            for (const QString &propia : Propias)
                Columnas.removeAll(propia);
            const QByteArray lista = (QStringLiteral("X.") + Columnas.join(QStringLiteral(", X."))).toUtf8();
            const QStringList todas = Columnas + Propias;
            sqlite3_stmt *leer =
                Preparar(base_, QByteArray("SELECT " + lista + Extra + " FROM " + Origen + " X " + Resto).constData());
            sqlite3_stmt *escribir =
                Preparar(general_, QByteArray("INSERT INTO " + Destino.toUtf8() + " (" +
                                              todas.join(QStringLiteral(", ")).toUtf8() + ") VALUES (" +
                                              QStringList(todas.size(), QStringLiteral("?")).join(u',').toUtf8() + ")")
                                       .constData());
            sqlite3_bind_int(leer, 1, Desde);
            sqlite3_bind_int(leer, 2, Hasta);
            return std::pair{leer, escribir};
        };
        struct TTotales
        {
            Decimal Base, Impuestos;
        };
        QHash<int, TTotales> totales;
        Sql(general_, "BEGIN");
        Sql(general_, QByteArray("DELETE FROM " + Local(*temporal_)).constData());
        Sql(general_, QByteArray("DELETE FROM " + Local(*lineasTemporal_)).constData());

        QStringList columnas;
        auto [leer, escribir] = preparar(
            "LPEDIDO", lineas, {QStringLiteral("CantidadPendienteEnviar")},
            ", X.Estado, X.Cantidad, IFNULL(E.Enviada, 0), X.Importe, X.PorcentajeIVA, X.PorcentajeRgo",
            "LEFT JOIN (SELECT NumeroRegistro, LineaRegistro, SUM(Cantidad) AS Enviada FROM LALBARAN WHERE "
            "NumeroRegistro BETWEEN ?1 AND ?2 GROUP BY NumeroRegistro, LineaRegistro) E ON E.NumeroRegistro = "
            "X.NumeroRegistro AND E.LineaRegistro = X.Linea WHERE X.NumeroRegistro BETWEEN ?1 AND ?2 AND X.Estado <> "
            "'Anulado' ORDER BY X.NumeroRegistro, X.Linea",
            columnas);
        const int n = int(columnas.size()), numero = int(columnas.indexOf(QStringLiteral("NumeroRegistro")));
        while (sqlite3_step(leer) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(escribir, i + 1, sqlite3_column_value(leer, i));
            const std::string estado = reinterpret_cast<const char *>(sqlite3_column_text(leer, n));
            const Decimal pendiente = Exacto(leer, n + 1) - Exacto(leer, n + 2);
            Enlazar(escribir, n + 1, estado == "Terminado" || pendiente.Sign() < 0 ? Decimal() : pendiente);
            Paso(general_, escribir);
            const Decimal importe = Exacto(leer, n + 3);
            TTotales &t = totales[sqlite3_column_int(leer, numero)];
            t.Base += importe;
            for (int tipo : {n + 4, n + 5})
                t.Impuestos += (importe * Exacto(leer, tipo)).Divided(Decimal(100), 2);
        }
        sqlite3_finalize(leer);
        sqlite3_finalize(escribir);

        std::tie(leer, escribir) =
            preparar("PEDIDO", cabecera,
                     {QStringLiteral("NumeroCopias"), QStringLiteral("CodigoBanco"), QStringLiteral("BaseImponible"),
                      QStringLiteral("Impuestos"), QStringLiteral("TotalPedido")},
                     ", C.CopiasPedido, C.CodigoBancoCobro, C.CIF",
                     "LEFT JOIN CLIENTE C ON C.Codigo = X.CodigoCliente WHERE X.NumeroRegistro BETWEEN ?1 AND ?2 ORDER "
                     "BY X.NumeroRegistro",
                     columnas);
        const int m = int(columnas.size()), cif = int(columnas.indexOf(QStringLiteral("CIF")));
        const int pedido = int(columnas.indexOf(QStringLiteral("NumeroRegistro")));
        while (sqlite3_step(leer) == SQLITE_ROW) {
            for (int i = 0; i < m; ++i)
                sqlite3_bind_value(escribir, i + 1, sqlite3_column_value(leer, i));
            if (cif >= 0 && sqlite3_column_type(leer, cif) == SQLITE_NULL)
                sqlite3_bind_value(escribir, cif + 1, sqlite3_column_value(leer, m + 2));
            sqlite3_bind_int(escribir, m + 1, std::max(sqlite3_column_int(leer, m), 1));
            sqlite3_bind_int(escribir, m + 2, sqlite3_column_int(leer, m + 1));
            const TTotales t = totales.value(sqlite3_column_int(leer, pedido));
            Enlazar(escribir, m + 3, t.Base);
            Enlazar(escribir, m + 4, t.Impuestos);
            Enlazar(escribir, m + 5, t.Base + t.Impuestos);
            Paso(general_, escribir);
        }
        sqlite3_finalize(leer);
        sqlite3_finalize(escribir);
        Sql(general_, "COMMIT");
    }

    // Rows of the header and lines tables.
    QPair<int, int> FilasConfirmacion()
    {
        Tablas();
        const auto contar = [&](const TQVNTable &Tabla) {
            return Texto(general_, QByteArray("SELECT COUNT(*) FROM " + Local(Tabla)).constData()).toInt();
        };
        return {contar(*temporal_), contar(*lineasTemporal_)};
    }

private:
    // The rows of a detail statement, every column read as the in-memory copy
    // takes them, and the sums of its three figures.
    TFiguras LeerDetalle(const char *Sentencia)
    {
        sqlite3_stmt *s = Preparar(base_, Sentencia);
        TFiguras figuras;
        const int columnas = sqlite3_column_count(s);
        int enviada = -1, pendiente = -1, importe = -1;
        for (int i = 0; i < columnas; ++i) {
            const std::string nombre = sqlite3_column_name(s, i);
            enviada = nombre == "CantidadEnviada" ? i : enviada;
            pendiente = nombre == "CantidadPendiente" ? i : pendiente;
            importe = nombre == "ImportePendiente" ? i : importe;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < columnas; ++i)
                if (sqlite3_column_type(s, i) == SQLITE_TEXT)
                    (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
            ++figuras.Filas;
            figuras.Enviada += sqlite3_column_double(s, enviada);
            figuras.Pendiente += sqlite3_column_double(s, pendiente);
            figuras.Importe += sqlite3_column_double(s, importe);
        }
        sqlite3_finalize(s);
        return figuras;
    }
    // A temporary table's name in its own file, without the owner prefix.
    static QByteArray Local(const TQVNTable &Tabla) { return Tabla.TableName().section(u'.', -1).toUtf8(); }
    void Tablas()
    {
        if (temporal_)
            return;
        duenoTablas_.SetName(QStringLiteral("fPEDILCNF"));
        temporal_ = new TQVNTable(&duenoTablas_);
        lineasTemporal_ = new TQVNTable(&duenoTablas_);
        CreacionTablaOK(*temporal_, EstructuraCabeceraConfirmacion(), SesionAplicacion.CodigoUsuario);
        CreacionTablaOK(*lineasTemporal_, EstructuraLineasConfirmacion(), SesionAplicacion.CodigoUsuario);
        general_ = bench::AbrirPlano(QStringLiteral("QVNGENERAL"), anfitrion_);
    }
    // The columns Destino (general database) shares with Origen (company).
    QStringList Comunes(const QString &Origen, const QString &Destino)
    {
        const auto columnas = [](sqlite3 *Base, const QString &Tabla) {
            QStringList nombres;
            sqlite3_stmt *s = Preparar(Base, QByteArray("PRAGMA table_info(" + Tabla.toUtf8() + ")").constData());
            while (sqlite3_step(s) == SQLITE_ROW)
                nombres << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
            sqlite3_finalize(s);
            return nombres;
        };
        const QStringList destino = columnas(general_, Destino);
        QStringList comunes;
        for (const QString &c : columnas(base_, Origen))
            if (destino.contains(c, Qt::CaseInsensitive))
                comunes << c;
        return comunes;
    }

    EntornoPedidos empresa_;
    sqlite3 *base_;
    sql::FunctionHost anfitrion_;
    sqlite3 *general_ = nullptr;
    TComponent duenoTablas_;
    TQVNTable *temporal_ = nullptr;
    TQVNTable *lineasTemporal_ = nullptr;
};

void Detalle(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    entorno.CrearPedidos(1, kPedidosDetalle);
    TFiguras motor, directo;
    CompararLados(
        state, "detalle/directo", kRondasDetalle, [] {},
        [&] {
            motor = entorno.CargarDetalle();
            return motor.Filas == kPedidosDetalle * kLineas;
        },
        [&] { directo = entorno.DetalleDirecto(); },
        [&] { return motor.Filas == 0 || directo.Filas == 0 || motor == directo; });
    std::vector<double> anidado;
    for (int ronda = 0; ronda <= 3; ++ronda) {
        QElapsedTimer reloj;
        reloj.start();
        const TFiguras figuras = entorno.DetalleAnidado();
        // The first round warms the statements, as the others' first turns do.
        if (ronda > 0)
            anidado.push_back(reloj.nsecsElapsed() / 1e9);
        if (!(figuras == directo))
            state.SkipWithError("the nested side's figures differ");
    }
    const double a = Mediana(anidado);
    state.counters["anidado_s"] = a;
    state.counters["detalle/anidado"] = state.counters["motor_s"] / a;
    state.counters["anidado/directo"] = a / state.counters["directo_s"];
}

void Confirmacion(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    entorno.CrearPedidos(100001, kPedidosConfirmacion);
    const int hasta = 100000 + kPedidosConfirmacion;
    const QPair<int, int> filas{kPedidosConfirmacion, kPedidosConfirmacion * kLineas};
    CompararLados(
        state, "confirmacion/directo", 3, [] {},
        [&] { return entorno.Confirmar(100001, hasta) == kPedidosConfirmacion; },
        [&] { entorno.ConfirmarDirecto(100001, hasta); }, [&] { return entorno.FilasConfirmacion() == filas; });
}

} // namespace

BENCHMARK(Detalle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Confirmacion)->Iterations(1)->Unit(benchmark::kSecond);
