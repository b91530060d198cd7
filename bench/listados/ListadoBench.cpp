// The banded report engine's memory on a long listing written to PDF: each
// page holds a title, 45 lines of three columns and a page number. A run of
// 1,000 pages and one of 10,000 pages go to PDF as they are made; the peak
// resident memory each adds to what the process held before it is measured
// (the kernel's peak is reset before each run). Flat means both stay small
// whatever the page count; against them, 1,000 pages generated and kept
// first (as a preview keeps them) and then written, and the ratio of what a
// page costs kept to what it costs written as it is made.
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/QRBuilder.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>

using namespace qvn;

namespace {

constexpr int kLineasPagina = 45;

// The resident set now and its peak since the last reset, in MB.
double MemoriaMB(const char *Clave)
{
    QFile Estado(QStringLiteral("/proc/self/status"));
    if (!Estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Linea : Estado.readAll().split('\n'))
        if (Linea.startsWith(Clave))
            return Linea.mid(int(qstrlen(Clave))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// From now on the kernel's peak (VmHWM) counts from the present resident set.
void ReiniciarPico()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One page per row of its own dataset (a new page per row) with the same 45
// lines under each, so the data does not grow with the pages.
struct TListado
{
    TComponent Duenno;
    TClientDataSet *Paginas = new TClientDataSet(&Duenno);
    TClientDataSet *Lineas = new TClientDataSet(&Duenno);
    TQuickRep *Report = new TQuickRep(&Duenno);

    explicit TListado(int NumeroPaginas)
    {
        Paginas->SetName(QStringLiteral("Paginas"));
        Paginas->AddFieldDef(QStringLiteral("Numero"), TFieldType::ftInteger);
        Paginas->CreateDataSet();
        for (int i = 1; i <= NumeroPaginas; ++i) {
            Paginas->Append();
            Paginas->Fields(0)->SetAsInteger(i);
            Paginas->Post();
        }
        Lineas->SetName(QStringLiteral("Lineas"));
        Lineas->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 10);
        Lineas->AddFieldDef(QStringLiteral("Descripcion"), TFieldType::ftString, 60);
        Lineas->AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
        Lineas->CreateDataSet();
        for (int i = 1; i <= kLineasPagina; ++i) {
            Lineas->Append();
            Lineas->Fields(0)->SetAsString(QStringLiteral("A-%1").arg(i, 3, 10, QLatin1Char('0')));
            Lineas->Fields(1)->SetAsString(QStringLiteral("Artículo de pruebas número %1").arg(i));
            Lineas->Fields(2)->SetAsFloat(i * 1.25);
            Lineas->Post();
        }
        Report->SetDataSet(Paginas);
        Report->SetReportTitle(QStringLiteral("Listado de pruebas"));
        TQRBuilder B(*Report);
        auto *Cabecera = B.Band(TQRBandType::rbPageHeader, QStringLiteral("PageHeader"), 40);
        B.SysData(Cabecera, QStringLiteral("QRTitulo"), {0, 10, 700, 20}, TQRSysDataType::qrsReportTitle, {},
                  Qt::AlignHCenter);
        auto *Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 20);
        Detalle->SetForceNewPage(true);
        B.Field(Detalle, QStringLiteral("QRNumero"), {0, 0, 100, 17}, QStringLiteral("Numero"));
        auto *Sub = B.SubDetail(QStringLiteral("SubLineas"), 19, Lineas);
        B.Field(Sub, QStringLiteral("QRCodigo"), {0, 0, 80, 17}, QStringLiteral("Codigo"));
        B.Field(Sub, QStringLiteral("QRDescripcion"), {90, 0, 400, 17}, QStringLiteral("Descripcion"));
        B.Field(Sub, QStringLiteral("QRImporte"), {550, 0, 120, 17}, QStringLiteral("Importe"), Qt::AlignRight,
                QStringLiteral("#,##0.00"));
        auto *Pie = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 30);
        B.SysData(Pie, QStringLiteral("QRPagina"), {0, 6, 700, 17}, TQRSysDataType::qrsPageNumber,
                  QStringLiteral("Página "), Qt::AlignHCenter);
    }
};

struct TMedida
{
    double MB = 0; // peak resident memory added by the run
    double Segundos = 0;
    int Paginas = 0;
};

template <class F> TMedida Medir(TListado &Listado, F &&Escribir)
{
    const double Antes = MemoriaMB("VmRSS:");
    ReiniciarPico();
    const auto Inicio = std::chrono::steady_clock::now();
    TMedida M;
    M.Paginas = Escribir(*Listado.Report);
    M.Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count();
    M.MB = MemoriaMB("VmHWM:") - Antes;
    return M;
}

void BM_ListadoAPdf(benchmark::State &State)
{
    QTemporaryDir Carpeta;
    TListado Mil(1000), DiezMil(10000);
    TListado Calentamiento(10);
    const auto PorPaginas = [&](TQuickRep &Report) {
        QString Error;
        int Paginas = 0;
        Report.SetOnPageAvailable([&](TQuickRep *, int Pagina) { Paginas = Pagina; });
        if (!Report.GenerateToPDF(Carpeta.filePath(QStringLiteral("listado.pdf")), Error))
            State.SkipWithError("el listado no se escribió");
        Report.SetOnPageAvailable({});
        return Paginas;
    };
    const auto Retenidas = [&](TQuickRep &Report) {
        QString Error;
        if (!Report.Prepare() || !ExportQRPages(Report.Pages(), TQRExportFormat::PDF,
                                                Carpeta.filePath(QStringLiteral("retenidas.pdf")), Error))
            State.SkipWithError("el listado retenido no se escribió");
        return Report.PageCount();
    };
    TMedida M1000, M10000, R1000;
    for (auto _ : State) {
        PorPaginas(*Calentamiento.Report); // fonts and the PDF writer's first use
        M1000 = Medir(Mil, PorPaginas);
        M10000 = Medir(DiezMil, PorPaginas);
        R1000 = Medir(Mil, Retenidas);
    }
    if (M1000.Paginas != 1000 || M10000.Paginas != 10000)
        State.SkipWithError("no salieron las páginas esperadas");
    const double KBPagina = std::max(M10000.MB, 0.001) * 1024 / M10000.Paginas;
    const double KBPaginaRetenida = R1000.MB * 1024 / R1000.Paginas;
    State.counters["MB_1000_paginas"] = M1000.MB;
    State.counters["MB_10000_paginas"] = M10000.MB;
    State.counters["MB_1000_retenidas"] = R1000.MB;
    State.counters["KB_pagina_10000"] = KBPagina;
    State.counters["KB_pagina_retenida"] = KBPaginaRetenida;
    State.counters["ratio_retenida_sobre_10000"] = KBPaginaRetenida / KBPagina;
    State.counters["ms_pagina_1000"] = M1000.Segundos * 1000 / M1000.Paginas;
    State.counters["ms_pagina_10000"] = M10000.Segundos * 1000 / M10000.Paginas;
}

} // namespace

BENCHMARK(BM_ListadoAPdf)->Unit(benchmark::kSecond)->Iterations(1);
