// "Consulta de Ofertas a Cliente" applied over 1,000 quotations of 10 lines
// (200 customers, four VAT rates, some in dollars), loaded into its in-memory
// copy and ordered by customer, against the same statement with the same
// totals function installed on a plain SQLite handle, stepped through the C
// API into a plain vector in the same order. Both sides take turns in one run;
// the medians and the ratio "consulta/directo" are reported (target at most
// 3), and a run whose sides disagree on the rows or the summed totals fails.
#include <bench/support/LadosBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/Functions.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclicofe.h>
#include <quotations/TotalesOferta.h>
#include <sales/ReglasConsultaVentas.h>

#include <QTemporaryDir>
#include <memory>

using namespace qvn;
using namespace qvn::bench;

namespace {

constexpr int kOfertas = 1000;
constexpr int kLineas = 10;

// What both sides show: rows, the sum of the numbers and of the bases and totals.
struct TFiguras
{
    int Filas = 0;
    qint64 Ofertas = 0;
    Decimal Bases, Totales;
    bool operator==(const TFiguras &O) const
    {
        return Filas == O.Filas && Ofertas == O.Ofertas && Bases == O.Bases && Totales == O.Totales;
    }
};

struct TOferta
{
    qint64 NumeroOferta = 0, CodigoCliente = 0, Revisiones = 0;
    QString FechaOferta, Nombre, EstadoGlobal, AbreviaturaMoneda, Marca;
    Decimal BaseImponible, TotalOferta;
};

class Entorno
{
public:
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta)
    {
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        SesionAplicacion.AbreviaturaMonedaBase = QStringLiteral("EUR");
        SesionAplicacion.DecimalesMonedaBase = 2;
        ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"), QStringLiteral("MONEDA"),
                            QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("OFERTA"),
                            QStringLiteral("PARAOCLI"), QStringLiteral("LOFERTA")});
        entorno_.ReiniciarModulo();
        RegistrarFuncionTotalesOferta();
        base_ = AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        // The totals function on the plain handle: the same routine, reading through the company's connection.
        lector_ = entorno_.Empresa();
        InstalarTotales<&TextoTotalesOferta>(base_, "fnZembro_CalculaTotalesOferta", lector_.get());
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                   "IVARgoFinanciacionVenta, TipoCambioInvertido, CodigoMonedaBase) VALUES (1, 'SI', 'NO', 'NO', "
                   "'NO', 1)");
        Sql(base_, "INSERT INTO PARAFACT (IdRegistro, TieneImpuestoEcologico) VALUES (1, 'NO')");
        Sql(base_, "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', "
                   "'EUR', 1, 2), (2, 'DOLAR', 'USD', 2, 2)");
        Sql(base_, "INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES ('A-001', 'Tornillo', 0.25)");
        Sql(base_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT INTO "
                   "CLIENTE (Codigo, Nombre) SELECT i, 'Cliente ' || i FROM n");
        Sql(base_, "COMMIT");
        // Amounts through the engine, which writes them in their columns' shape.
        const auto empresa = entorno_.Empresa();
        empresa->Execute(QStringLiteral("BEGIN TRANSACTION"));
        auto cabecera = empresa->Prepare(QStringLiteral(
            "INSERT INTO OFERTA (NumeroOferta, CodigoCliente, Nombre, CodigoMoneda, Cambio, EstadoGlobal, "
            "FechaOferta, FechaSolicitud, NumeroOfertaOrigen, DtoComercial, DtoPPago) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "'2026-01-01', ?, ?, 2)"));
        auto linea = empresa->Prepare(QStringLiteral(
            "INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Cantidad, Precio, Importe, "
            "PorcentajeIVA, PorcentajeRgo, Estado) VALUES (?, ?, 'A-001', ?, 2.5, ?, ?, 0, 'Ofertada')"));
        const int iva[] = {21, 10, 4, 0};
        for (int o = 1; o <= kOfertas; ++o) {
            const int cliente = 1 + o % 200, moneda = o % 7 == 0 ? 2 : 1;
            const QVariantList valores = {
                o,
                cliente,
                QStringLiteral("Cliente %1").arg(cliente),
                moneda,
                moneda,
                o % 3 == 0 ? QStringLiteral("Solicitada") : QStringLiteral("Ofertada"),
                QStringLiteral("2026-%1-%2").arg(1 + o % 12, 2, 10, QChar(u'0')).arg(1 + o % 28, 2, 10, QChar(u'0')),
                o % 10 == 0 ? o - 1 : 0,
                o % 5};
            for (int i = 0; i < valores.size(); ++i)
                cabecera->Bind(i, valores[i]);
            cabecera->Execute();
            for (int l = 1; l <= kLineas; ++l) {
                const int cantidad = 1 + l % 4;
                linea->Bind(0, o);
                linea->Bind(1, l);
                linea->Bind(2, cantidad);
                linea->Bind(3, QString::number(cantidad * 2.5 + (o * l) % 97, 'f', 2));
                linea->Bind(4, iva[l % 4]);
                linea->Execute();
            }
        }
        cabecera.reset();
        linea.reset();
        empresa->Execute(QStringLiteral("COMMIT TRANSACTION"));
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
            form_.reset(TForm::Create<TfOCLICOFE>(nullptr));
            form_->EditDesdeFecha->SetText(QStringLiteral("01/01/2026"));
            form_->EditHastaFecha->SetText(QStringLiteral("31/12/2026"));
            form_->EditDesdeFSolicitud->SetText(QStringLiteral("01/01/2026"));
            form_->EditHastaFSolicitud->SetText(QStringLiteral("31/12/2026"));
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
            figuras.Ofertas += c.FieldByName(QStringLiteral("NumeroOferta"))->AsInteger();
            figuras.Bases += c.FieldByName(QStringLiteral("BaseImponible"))->AsBCD();
            figuras.Totales += c.FieldByName(QStringLiteral("TotalOferta"))->AsBCD();
        }
        return figuras;
    }

    // The same statement on the plain handle, in the copy's order, each row's base and total read off its text.
    TFiguras Directo()
    {
        sqlite3_stmt *s = Preparar(
            base_,
            "SELECT O.NumeroOferta, O.FechaOferta, O.FechaSolicitud, O.CodigoCliente, O.Nombre, O.SuReferencia, "
            "O.CodigoMoneda, O.EstadoGlobal, O.TipoEmbalaje, O.PesoNeto, O.NumeroBultos, O.PesoBruto, "
            "O.NumeroOfertaOrigen, ? AS AbreviaturaMoneda, fnZembro_CalculaTotalesOferta(O.NumeroOferta, ?) AS "
            "TotalesOferta, (SELECT COUNT(NumeroOferta) FROM OFERTA WHERE NumeroOfertaOrigen = O.NumeroOferta) AS "
            "Revisiones, CASE WHEN O.NumeroOfertaOrigen <> 0 OR (SELECT COUNT(NumeroOferta) FROM OFERTA WHERE "
            "NumeroOfertaOrigen = O.NumeroOferta) <> 0 THEN '*' ELSE '' END AS OfertaConRevisiones FROM OFERTA O "
            "WHERE O.NumeroOferta >= ? AND O.NumeroOferta <= ? AND O.CodigoCliente >= ? AND O.CodigoCliente <= ? "
            "AND O.FechaOferta >= ? AND O.FechaOferta <= ? AND O.FechaSolicitud >= ? AND O.FechaSolicitud <= ? "
            "ORDER BY O.CodigoCliente, O.FechaOferta, O.NumeroOferta");
        sqlite3_bind_text(s, 1, "EUR", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "EnMonedaBase", -1, SQLITE_STATIC);
        for (int i : {3, 5})
            sqlite3_bind_int(s, i, 0);
        for (int i : {4, 6})
            sqlite3_bind_int(s, i, 999999999);
        for (int i : {7, 9})
            sqlite3_bind_text(s, i, "2026-01-01 00:00:00.000", -1, SQLITE_STATIC);
        for (int i : {8, 10})
            sqlite3_bind_text(s, i, "2026-12-31 00:00:00.000", -1, SQLITE_STATIC);
        const auto texto = [s](int Columna) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, Columna));
            return t ? QString::fromUtf8(t) : QString();
        };
        filas_.clear();
        while (sqlite3_step(s) == SQLITE_ROW) {
            TOferta o;
            o.NumeroOferta = sqlite3_column_int64(s, 0);
            o.FechaOferta = texto(1);
            o.CodigoCliente = sqlite3_column_int64(s, 3);
            o.Nombre = texto(4);
            o.EstadoGlobal = texto(7);
            o.AbreviaturaMoneda = texto(13);
            const QString totales = texto(14);
            o.BaseImponible = ImporteTotales(totales, QStringLiteral("BaseImponible"));
            o.TotalOferta = ImporteTotales(totales, QStringLiteral("TotalOferta"));
            o.Revisiones = sqlite3_column_int64(s, 15);
            o.Marca = texto(16);
            // The situation boxes the form starts with.
            if (o.EstadoGlobal == u"Solicitada" || o.EstadoGlobal == u"Ofertada")
                filas_.push_back(std::move(o));
        }
        sqlite3_finalize(s);
        TFiguras figuras;
        for (const TOferta &o : filas_) {
            ++figuras.Filas;
            figuras.Ofertas += o.NumeroOferta;
            figuras.Bases += o.BaseImponible;
            figuras.Totales += o.TotalOferta;
        }
        return figuras;
    }

private:
    EntornoModulo entorno_;
    sql::FunctionHost anfitrion_;
    std::shared_ptr<sql::Connection> lector_;
    sqlite3 *base_ = nullptr;
    std::vector<TOferta> filas_;
    std::unique_ptr<TfOCLICOFE> form_;
};

void Ofertas(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    // The form opened once before the rounds, as a user has it open.
    TFiguras consulta = entorno.Consulta(), directo;
    CompararLados(
        state, "consulta/directo", 5, [] {},
        [&] {
            consulta = entorno.Consulta();
            return consulta.Filas == kOfertas;
        },
        [&] { directo = entorno.Directo(); },
        [&] { return consulta.Filas == 0 || directo.Filas == 0 || consulta == directo; });
    state.counters["filas"] = consulta.Filas;
}

} // namespace

BENCHMARK(Ofertas)->Iterations(1)->Unit(benchmark::kSecond);
