// "Introducción de Pedidos de Cliente" on its main window, the sides taking turns in one run:
//  - "regrabacion/directo": the rate of an order of 300 lines (300 articles
//    priced by the customer's rate) changed and posted, "SI" to repricing, so
//    that every line is checked, priced and posted again; against the reads
//    a line's checks and price need (RegrabarDirecto says which) and the
//    writes (each line's price, discounts, tax, commission and amount, the
//    header's rate) as prepared statements through SQLite's C API in one
//    transaction (target at most 3); "regrabacion/commits" measures the form
//    against the same reads and writes, each write a durable commit of its
//    own, the reference of what a unit of work per line costs (the form
//    stores the header and its lines as one);
//  - "lineas300/lineas3": lines typed and posted through the form into an
//    order of 300 lines against the same lines into an order of 3 (target at
//    most 2).
// The re-post gives each side's thread CPU time beside the wall clock.
// QVN_BENCH_ESCALA divides the order's size, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <bench/support/VentanaBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/ServiciosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/Pedipedi.h>
#include <orders/entrada/RegistroEntradaPedidos.h>
#include <platform/data/Field.h>
#include <platform/sql/Functions.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <sales/MDFacturacion.h>
#include <sales/RegistroVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace qvn;

namespace {

using bench::Enlazar;
using bench::Escala;
using bench::Exacto;
using bench::Paso;
using bench::Preparar;
using bench::Sql;

constexpr int kRondas = 5;
constexpr int kLineasPorRonda = 10;

int LineasPedido()
{
    return 300 / Escala();
}

// A customer on rate 1 in euros, articles A-001.. at 10 and B-001; order 1 of
// 300 lines (one per article), order 2 of 300 lines and order 3 of 3; the
// tables a line's checks and pricing read, as every company has them; the
// order form open on its main window; a raw handle.
class Entorno
{
public:
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta, QStringLiteral("SI"))
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        if (!ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"), QStringLiteral("PARAGENE"),
                                 QStringLiteral("PARAPEDI"), QStringLiteral("MONEDA"),   QStringLiteral("CLIENTE"),
                                 QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"),   QStringLiteral("PEDIDO"),
                                 QStringLiteral("LPEDIDO"),  QStringLiteral("LALBARAN"), QStringLiteral("CLIEARTI"),
                                 QStringLiteral("SERIE"),    QStringLiteral("GRANTAB"),  QStringLiteral("GRANALIS"),
                                 QStringLiteral("GACLIART"), QStringLiteral("GACLIARR"), QStringLiteral("CLIEARTR"),
                                 QStringLiteral("COMISION"), QStringLiteral("AGENTE"),   QStringLiteral("DESARTIC"),
                                 QStringLiteral("DIRCCION"), QStringLiteral("LPEDIDOC")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.DecimalesMonedaBase = 2;
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                   "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO');"
                   "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                   "IVARgoFinanciacionVenta, TipoCambioInvertido, IVA1) VALUES (1, 1, 'SI', 'NO', 'NO', 'NO', 21);"
                   "INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente');"
                   "INSERT INTO PARAFACT (IdRegistro, Series, ControlRiesgosCliente, TieneImpuestoEcologico) VALUES "
                   "(1, 'NO', 'NO', 'NO');"
                   "INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2);"
                   "INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, Tarifa, ModalidadIVA, Origen, "
                   "TipoPortes) VALUES (1, 'Uno', 1, 1, 1, 'Normal', 'Nacional', 'Pagados');"
                   "INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('B-001', 'Arandela', 1);"
                   "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('B-001', 1, 10)");
        const std::string articulos = "WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " +
                                      std::to_string(LineasPedido()) + ") ";
        Sql(base_, articulos + "INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) SELECT printf('A-%03d', i), "
                               "'Tornillo ' || i, 1 FROM a");
        Sql(base_, articulos + "INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) SELECT printf('A-%03d', "
                               "i), 1, 10 FROM a");
        Sql(base_,
            "INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, TipoPortes) "
            "VALUES (1, '2025-03-03 00:00:00.000', 1, 1, 1, 'Pendiente', 'Pagados'), (2, '2025-03-03 "
            "00:00:00.000', 1, 1, 1, 'Pendiente', 'Pagados'), (3, '2025-03-03 00:00:00.000', 1, 1, 1, "
            "'Pendiente', 'Pagados')");
        for (const auto &[numero, lineas] : {std::pair{1, LineasPedido()}, {2, LineasPedido()}, {3, 3}})
            Sql(base_, "WITH RECURSIVE a(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM a WHERE i < " +
                           std::to_string(lineas) +
                           ") INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, "
                           "Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, Estado) SELECT " +
                           std::to_string(numero) +
                           ", i, '2025-03-03 00:00:00.000', 1, printf('A-%03d', i), 'Tornillo ' || i, 1 + i % 5, 10, "
                           "0, 0, 0, 10 * (1 + i % 5), 21, 'Pendiente' FROM a");
        Sql(base_, "COMMIT");
        Sql(base_, "ANALYZE");
        // The company's rates were read before they were stored here.
        ModuloDatos->PorcentajeIVA[1] = Decimal(21);
        almacen_ = std::make_unique<TMDAlmacen>();
        pedidos_ = std::make_unique<TMDPedidos>();
        facturacion_ = std::make_unique<TMDFacturacion>();
        comercial_ = std::make_unique<TMDCommonComercial>();
        comercial_->SetConnection(QStringLiteral("ON"), {});

        RegistrarFormsVentas();
        RegistrarFormsPedidos();
        ventana_ = std::make_unique<bench::VentanaPrincipal<TfPEDIPEDI>>(QStringLiteral("fPEDIPEDI"));
    }
    ~Entorno()
    {
        ventana_.reset();
        sqlite3_close_v2(base_);
        comercial_.reset();
        facturacion_.reset();
        pedidos_.reset();
        almacen_.reset();
    }

    TfPEDIPEDI &Form() { return ventana_->Form(); }
    sqlite3 *Base() { return base_; }
    QString Texto(const char *Consulta) { return bench::Texto(base_, Consulta); }

    bool Mostrar(int Numero) { return ventana_->MostrarDocumento(Numero); }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    std::unique_ptr<TMDPedidos> pedidos_;
    std::unique_ptr<TMDFacturacion> facturacion_;
    std::unique_ptr<TMDCommonComercial> comercial_;
    std::unique_ptr<bench::VentanaPrincipal<TfPEDIPEDI>> ventana_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

// ---- Re-posting after a rate change ----

// The plain side: order 1 at the rate Cambio, each line read again as a
// re-post must read it: the article (its texts, tax and commission types,
// batch, warning and minimum quantity), the customer's terms for it, its
// rate's price with the rate's dates, the customer's band and the groups'
// band for its quantity on the order's day, and what was shipped of it (a
// partly shipped line asks before it changes); then its price, discounts,
// tax, commission and amount written. What every line shares is read once:
// the customer's rate, the agent's commission and the groups' terms (the
// company has no group category, so every article is in the empty group).
// In one transaction, or (PorLinea) each write a durable commit of its own,
// as the form stores each line.
void RegrabarDirecto(sqlite3 *Base, const Decimal &Cambio, bool PorLinea = false)
{
    if (!PorLinea)
        Sql(Base, "BEGIN IMMEDIATE");
    sqlite3_stmt *cabecera = Preparar(Base, "UPDATE PEDIDO SET Cambio = ? WHERE NumeroRegistro = 1");
    Enlazar(cabecera, 1, Cambio);
    Paso(Base, cabecera);
    sqlite3_finalize(cabecera);

    struct TLinea
    {
        int Linea;
        QByteArray Articulo;
        Decimal Cantidad;
    };
    std::vector<TLinea> lineas;
    sqlite3_stmt *lectura = Preparar(Base, "SELECT Linea, CodigoArticulo, Cantidad FROM LPEDIDO WHERE NumeroRegistro "
                                           "= 1 AND Linea < 9000 ORDER BY Linea");
    while (sqlite3_step(lectura) == SQLITE_ROW)
        lineas.push_back({sqlite3_column_int(lectura, 0),
                          QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(lectura, 1))),
                          Exacto(lectura, 2)});
    sqlite3_finalize(lectura);

    // What every line shares.
    sqlite3_stmt *cliente = Preparar(Base, "SELECT Tarifa, ModalidadIVA, Idioma FROM CLIENTE WHERE Codigo = 1");
    sqlite3_step(cliente);
    const int tarifa = sqlite3_column_int(cliente, 0);
    sqlite3_finalize(cliente);
    sqlite3_stmt *agente = Preparar(Base, "SELECT M.Comision FROM COMISION M, PEDIDO P, CLIENTE C WHERE "
                                          "P.NumeroRegistro = 1 AND M.CodigoAgente = P.CodigoAgente AND C.Codigo = 1 "
                                          "AND M.NumeroComision = C.Tarifa");
    const Decimal comisionAgente = sqlite3_step(agente) == SQLITE_ROW ? Exacto(agente, 0) : Decimal();
    sqlite3_finalize(agente);
    sqlite3_stmt *grupos = Preparar(Base, "SELECT PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3 FROM GACLIART WHERE "
                                          "GrupoAnalisisCliente = '' AND GrupoAnalisisArticulo = ''");
    sqlite3_step(grupos);
    sqlite3_finalize(grupos);

    sqlite3_stmt *articulo =
        Preparar(Base, "SELECT Descripcion, TipoIVA, TipoIVAAlternativo, TipoComision, "
                       "LoteOptimo, TextoAviso, CantidadMinimaEnvio FROM ARTICULO WHERE Codigo = ?");
    sqlite3_stmt *terminos =
        Preparar(Base, "SELECT Descripcion, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, EsPrecioNeto, "
                       "RangosPorLoteOptimo FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = ?");
    sqlite3_stmt *precio = Preparar(
        Base, "SELECT Precio, DesdeFecha, HastaFecha FROM TARIFA WHERE CodigoArticulo = ? AND NumeroTarifa = ?");
    sqlite3_stmt *bandaCliente = Preparar(
        Base, "SELECT PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision FROM CLIEARTR WHERE CodigoCliente = 1 "
              "AND CodigoArticulo = ? AND DesdeFecha < '2025-03-04 00:00:00.000' AND HastaFecha >= '2025-03-03 "
              "00:00:00.000' AND DesdeCantidad <= ?2 AND HastaCantidad >= ?2 ORDER BY Linea DESC LIMIT 1");
    sqlite3_stmt *bandaGrupo = Preparar(
        Base, "SELECT PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, Comision FROM GACLIARR WHERE "
              "GrupoAnalisisCliente = '' AND GrupoAnalisisArticulo = '' AND DesdeFecha < '2025-03-04 00:00:00.000' "
              "AND HastaFecha >= '2025-03-03 00:00:00.000' AND DesdeCantidad <= ?1 AND HastaCantidad >= ?1 ORDER BY "
              "Linea DESC LIMIT 1");
    sqlite3_stmt *servida =
        Preparar(Base, "SELECT SUM(Cantidad) FROM LALBARAN WHERE NumeroRegistro = 1 AND LineaRegistro = ?");
    sqlite3_stmt *escribir = Preparar(Base, "UPDATE LPEDIDO SET Descripcion = ?, Precio = ?, Dto1 = 0, Dto2 = 0, Dto3 "
                                            "= 0, Importe = ?, PorcentajeIVA = 21, PorcentajeRgo = 0, TipoComision = "
                                            "?, Comision = ? WHERE NumeroRegistro = 1 AND Linea = ?");
    const auto texto = [](sqlite3_stmt *Sentencia, int Columna) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(Sentencia, Columna)));
    };
    for (const TLinea &l : lineas) {
        for (sqlite3_stmt *s : {articulo, terminos, precio, bandaCliente}) {
            sqlite3_bind_text(s, 1, l.Articulo.constData(), int(l.Articulo.size()), SQLITE_STATIC);
            if (s == precio)
                sqlite3_bind_int(s, 2, tarifa);
            if (s == bandaCliente)
                Enlazar(s, 2, l.Cantidad);
        }
        Enlazar(bandaGrupo, 1, l.Cantidad);
        sqlite3_bind_int(servida, 1, l.Linea);
        bool fila[6];
        int i = 0;
        for (sqlite3_stmt *s : {articulo, terminos, precio, bandaCliente, bandaGrupo, servida})
            fila[i++] = sqlite3_step(s) == SQLITE_ROW;
        const QByteArray propia = fila[1] ? texto(terminos, 0) : QByteArray();
        const QByteArray descripcion = propia.isEmpty() ? texto(articulo, 0) : propia;
        const QByteArray tipoComision = texto(articulo, 3).isEmpty() ? QByteArray("Porcentaje") : texto(articulo, 3);
        const Decimal comisionBanda = fila[3] ? Exacto(bandaCliente, 4) : Decimal();
        const Decimal precioLinea = Exacto(precio, 0).Divided(Cambio, 6).Normalized();
        for (sqlite3_stmt *s : {articulo, terminos, precio, bandaCliente, bandaGrupo, servida})
            sqlite3_reset(s);
        sqlite3_bind_text(escribir, 1, descripcion.constData(), int(descripcion.size()), SQLITE_STATIC);
        Enlazar(escribir, 2, precioLinea);
        Enlazar(escribir, 3, (l.Cantidad * precioLinea).Rescaled(2));
        sqlite3_bind_text(escribir, 4, tipoComision.constData(), int(tipoComision.size()), SQLITE_STATIC);
        Enlazar(escribir, 5, comisionBanda.IsZero() ? comisionAgente : comisionBanda);
        sqlite3_bind_int(escribir, 6, l.Linea);
        Paso(Base, escribir);
    }
    for (sqlite3_stmt *s : {articulo, terminos, precio, bandaCliente, bandaGrupo, servida, escribir})
        sqlite3_finalize(s);
    if (!PorLinea)
        Sql(Base, "COMMIT");
}

// Order 1's rate, its lines and the sum of their amounts.
QString FigurasRegrabacion(Entorno &E)
{
    return E.Texto("SELECT P.Cambio || ' ' || COUNT(*) || ' ' || SUM(L.Importe) || ' ' || SUM(L.PorcentajeIVA) || ' ' "
                   "|| SUM(L.PorcentajeRgo) FROM PEDIDO P JOIN LPEDIDO L ON L.NumeroRegistro = P.NumeroRegistro WHERE "
                   "P.NumeroRegistro = 1");
}

// PorLinea: the reference writes as the form does, a durable commit per line.
void Regrabar(benchmark::State &state, const char *Nombre, bool PorLinea)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    TfPEDIPEDI &form = entorno.Form();
    // Each side moves order 1 to the other of the two rates; what each writes is compared after it.
    const Decimal uno(1), dos(2);
    Decimal destino = uno;
    QString figuras[2];
    // Beside the wall clock, each side's thread CPU time.
    std::vector<double> cpuMotor, cpuDirecto;
    bench::CompararLados(
        state, Nombre, kRondas,
        [&] {
            destino = destino == dos ? uno : dos;
            entorno.Mostrar(1);
        },
        [&] {
            return bench::MedirCPU(cpuMotor, [&] {
                form.Table1->Edit();
                form.Table1->FieldByName(QStringLiteral("Cambio"))->SetAsBCD(destino);
                form.GrabarDatos(form.Table1);
                QCoreApplication::processEvents();
                return form.Table1->State() == TDataSetState::dsBrowse;
            });
        },
        [&] {
            bench::MedirCPU(cpuDirecto, [&] {
                RegrabarDirecto(entorno.Base(), destino, PorLinea);
                return true;
            });
        },
        [&] {
            // The first figures at a rate are the reference of the later ones.
            QString &referencia = figuras[destino == dos ? 1 : 0];
            const QString ahora = FigurasRegrabacion(entorno);
            if (referencia.isEmpty())
                referencia = ahora;
            if (ahora != referencia)
                std::fprintf(stderr, "%s / %s\n", qPrintable(ahora), qPrintable(referencia));
            return ahora == referencia;
        });
    state.counters[std::string("cpu_") + Nombre] = bench::Mediana(cpuMotor) / bench::Mediana(cpuDirecto);
}

void Regrabacion(benchmark::State &state)
{
    Regrabar(state, "regrabacion/directo", false);
}

// The same against the plain side's commit per line: what 300 durable
// commits cost by themselves, beside the form's one unit of work.
void RegrabacionCommits(benchmark::State &state)
{
    Regrabar(state, "regrabacion/commits", true);
}

// ---- Posting lines into a long and a short order ----

// kLineasPorRonda lines of B-001 typed into the order on screen, each posted as leaving the grid.
bool PosteoLineas(TfPEDIPEDI &Form)
{
    for (int i = 0; i < kLineasPorRonda; ++i) {
        Form.Table2->Append();
        Form.Table2->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("B-001"));
        if (!Form.Reglas().ValidacionLinea(QStringLiteral("CodigoArticulo")))
            return false;
        Form.Table2->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QStringLiteral("2"));
        if (!Form.Reglas().ValidacionLinea(QStringLiteral("Cantidad")))
            return false;
        Form.GrabarDatos(Form.Table2);
        if (TFormDocumento::Editando(Form.Table2))
            Form.Table2->Cancel(); // the next line the post started
        QCoreApplication::processEvents();
    }
    return true;
}

void Lineas(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    TfPEDIPEDI &form = entorno.Form();
    // Order 2 has as many lines as order 1, order 3 has 3; the orders take
    // turns in going first, the typed lines removed before each.
    std::vector<double> larga, corta;
    for (auto _ : state)
        for (int ronda = 0; ronda < kRondas; ++ronda)
            for (const int pedido : ronda % 2 == 0 ? std::array{2, 3} : std::array{3, 2}) {
                Sql(entorno.Base(), "DELETE FROM LPEDIDO WHERE CodigoArticulo = 'B-001'");
                if (!entorno.Mostrar(pedido))
                    state.SkipWithError("the order is not shown");
                QElapsedTimer reloj;
                reloj.start();
                if (!PosteoLineas(form))
                    state.SkipWithError("a line was refused");
                (pedido == 2 ? larga : corta).push_back(reloj.nsecsElapsed() / 1e9);
                const QByteArray escritas =
                    "SELECT COUNT(*) FROM LPEDIDO WHERE CodigoArticulo = 'B-001' AND NumeroRegistro = " +
                    QByteArray::number(pedido);
                if (entorno.Texto(escritas.constData()) != QString::number(kLineasPorRonda))
                    state.SkipWithError("the lines were not posted");
            }
    const double l = bench::Mediana(larga), c = bench::Mediana(corta);
    state.counters["s_larga"] = l;
    state.counters["s_corta"] = c;
    state.counters["lineas300/lineas3"] = l / c;
}

} // namespace

BENCHMARK(Regrabacion)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RegrabacionCommits)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Lineas)->Iterations(1)->Unit(benchmark::kSecond);
