// The banded report engine's cost: 10,000 rows in 100 groups (a group header,
// a word-wrapped description, a group footer and a summary with sums, page
// header and footer) generated into pages and written to PDF, as a ratio to
// drawing the same texts straight with the same PDF writer (positions worked
// out by hand, no measuring, no wrapping) in the same run; and the time to the
// first page (what a preview shows first) against the whole generation.
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/QRBuilder.h>
#include <platform/rtl/Formatting.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qvn;

namespace {

// kFilas has to stay a multiple of kGrupos: 10000 / 100 gives 100 rows a group, numbered 0 to 99.
// A remainder would open extra groups.
constexpr int kFilas = 10000;
constexpr int kGrupos = 100;

QString Descripcion(int Fila)
{
    // Rows 0, 10, 20 and so on get the long text, 1,000 of the 10,000, so wrapping is exercised on
    // one row in ten.
    return Fila % 10 == 0
               ? QStringLiteral("Artículo %1 con una descripción larga que ocupa más de una línea en la columna")
                     .arg(Fila)
               : QStringLiteral("Artículo %1").arg(Fila);
}

double Importe(int Fila)
{
    // The amounts run from 0.25 to 96.25 and start over every 97 rows; row 100 gives 3.25. A
    // quarter is exact in binary, so the sums pick up no rounding error.
    return (Fila % 97) + 0.25;
}

struct TInforme
{
    // Declared before the two pointers because their initialisers pass its address as owner; the
    // struct itself deletes neither of them.
    TComponent Duenno;
    TClientDataSet *Datos = new TClientDataSet(&Duenno);
    TQuickRep *Report = new TQuickRep(&Duenno);

    TInforme()
    {
        Datos->SetName(QStringLiteral("Lineas"));
        Datos->AddFieldDef(QStringLiteral("Grupo"), TFieldType::ftInteger);
        Datos->AddFieldDef(QStringLiteral("Descripcion"), TFieldType::ftString, 200);
        Datos->AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
        Datos->CreateDataSet();
        for (int i = 0; i < kFilas; ++i) {
            Datos->Append();
            // Integer division keeps the rows of a group together: rows 0 to 99 get group 0, row
            // 250 gets 2 and row 9999 gets 99. The report breaks on this field, so the rows must
            // be appended in this order.
            Datos->Fields(0)->SetAsInteger(i / (kFilas / kGrupos));
            Datos->Fields(1)->SetAsString(Descripcion(i));
            Datos->Fields(2)->SetAsFloat(Importe(i));
            Datos->Post();
        }
        Report->SetDataSet(Datos);
        Report->SetReportTitle(QStringLiteral("Listado de pruebas"));
        TQRBuilder B(*Report);
        auto *Cabecera = B.Band(TQRBandType::rbPageHeader, QStringLiteral("PageHeader"), 40);
        B.SysData(Cabecera, QStringLiteral("QRTitulo"), {0, 10, 700, 20}, TQRSysDataType::qrsReportTitle, {},
                  Qt::AlignHCenter);
        auto *Grupo = B.Group(QStringLiteral("BandaGrupo"), 24, QStringLiteral("Grupo"));
        B.Label(Grupo, QStringLiteral("LBGrupo"), {0, 4, 60, 17}, QStringLiteral("Grupo:"));
        B.Field(Grupo, QStringLiteral("QRGrupo"), {70, 4, 60, 17}, QStringLiteral("Grupo"));
        auto *Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 17);
        auto *D = B.Field(Detalle, QStringLiteral("QRDescripcion"), {0, 0, 300, 17}, QStringLiteral("Descripcion"));
        // Wrapping and stretching are the layout work that the long descriptions bring in; the
        // hand-drawn side has no counterpart to them.
        D->SetWordWrap(true);
        D->SetAutoStretch(true);
        B.Field(Detalle, QStringLiteral("QRImporte"), {550, 0, 120, 17}, QStringLiteral("Importe"), Qt::AlignRight,
                QStringLiteral("#,##0.00"));
        // The footer is tied to the header band it is given, so Grupo has to be created before it.
        auto *Pie = B.GroupFooter(Grupo, QStringLiteral("BandaPie"), 22);
        B.Sum(Pie, QStringLiteral("SumaGrupo"), {550, 2, 120, 17}, QStringLiteral("Importe"),
              QStringLiteral("#,##0.00"));
        auto *Totales = B.Band(TQRBandType::rbSummary, QStringLiteral("BandaTotales"), 24);
        // The grand total goes through the expression evaluator, while the group sum above names
        // its field directly, so both ways of adding are part of the measured cost.
        B.Expr(Totales, QStringLiteral("SumaTotal"), {550, 4, 120, 17}, QStringLiteral("Sum(Importe)"),
               QStringLiteral("#,##0.00"));
        auto *PiePagina = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 30);
        B.SysData(PiePagina, QStringLiteral("QRPagina"), {0, 6, 700, 17}, TQRSysDataType::qrsPageNumber,
                  QStringLiteral("Página "), Qt::AlignHCenter);
    }
};

// The same texts drawn by hand: fixed positions, one line per row, no measuring.
void Directo(const QString &Ruta, int Paginas)
{
    constexpr int DPI = 600;
    // Positions are written in 1/96 inch and scaled to the writer's 600 dots: K is 6.25, so the
    // left edge at 38 falls on dot 237.5.
    const double K = DPI / 96.0;
    QPdfWriter W(Ruta);
    W.setResolution(DPI);
    W.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter P(&W);
    TQRFont Titulo;
    Titulo.Size = 10;
    const QFont Fuente = Titulo.ToQFont();
    P.setFont(Fuente);
    // Rounded up so that the rows never need more than Paginas pages: 10,000 rows over 300 pages
    // give 34 a page, where rounding down to 33 would need 304.
    const int PorPagina = (kFilas + Paginas - 1) / Paginas;
    double Suma = 0;
    for (int Fila = 0; Fila < kFilas; ++Fila) {
        const int EnPagina = Fila % PorPagina;
        if (EnPagina == 0) {
            // The painter starts on a page already open, so row 0 must not ask for a new one. On
            // later turns the number belongs to the page being left: with 34 rows a page, row 34
            // prints 1.
            if (Fila > 0) {
                P.drawText(QRectF(38 * K, 1060 * K, 700 * K, 17 * K), Qt::AlignHCenter,
                           QStringLiteral("Página %1").arg(Fila / PorPagina));
                W.newPage();
            }
            P.drawText(QRectF(38 * K, 48 * K, 700 * K, 20 * K), Qt::AlignHCenter, QStringLiteral("Listado de pruebas"));
        }
        // Rows step by 17, the height of the report's detail band, from 80 down: the fourth row of
        // a page lies at 80 + 51 = 131 before scaling.
        const double Y = (80 + EnPagina * 17) * K;
        P.drawText(QRectF(38 * K, Y, 300 * K, 17 * K), Qt::AlignLeft, Descripcion(Fila));
        // 588 is the report's amount column at 550 plus the left edge of 38.
        P.drawText(QRectF(588 * K, Y, 120 * K, 17 * K), Qt::AlignRight,
                   FormatFloat(QStringLiteral("#,##0.00"), Importe(Fila)));
        Suma += Importe(Fila);
    }
    P.drawText(QRectF(588 * K, 1000 * K, 120 * K, 17 * K), Qt::AlignRight,
               FormatFloat(QStringLiteral("#,##0.00"), Suma));
}

double Segundos(std::chrono::steady_clock::time_point Desde)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Desde).count();
}

void BM_InformeAPdf(benchmark::State &State)
{
    QTemporaryDir Carpeta;
    // Built once, outside the loop, so filling the dataset and laying out the bands are not in the
    // times.
    TInforme Informe;
    double Motor = 0, Escritor = 0, PrimeraPagina = 0, Generacion = 0;
    int Paginas = 0;
    for (auto _ : State) {
        auto Inicio = std::chrono::steady_clock::now();
        bool Primera = true;
        // Set again on each pass because it captures that pass's Inicio and Primera by reference.
        // Only the first page adds its time; the calls after it find Primera false.
        Informe.Report->SetOnPageAvailable([&](TQuickRep *, int) {
            if (Primera)
                PrimeraPagina += Segundos(Inicio);
            Primera = false;
        });
        if (!Informe.Report->Prepare())
            State.SkipWithError("el informe no se generó");
        Generacion += Segundos(Inicio);
        QString Error;
        if (!ExportQRPages(Informe.Report->Pages(), TQRExportFormat::PDF, Carpeta.filePath("motor.pdf"), Error))
            State.SkipWithError("el informe no se escribió");
        // Inicio has not been restarted since Prepare, so Motor covers generating and writing
        // together, and Generacion is a part of it.
        Motor += Segundos(Inicio);
        Paginas = Informe.Report->PageCount();
        Inicio = std::chrono::steady_clock::now();
        // The painter and the writer are locals of Directo, so finishing the file when they are
        // destroyed falls inside the measured time.
        Directo(Carpeta.filePath("directo.pdf"), Paginas);
        Escritor += Segundos(Inicio);
    }
    const double Vueltas = double(State.iterations());
    State.counters["paginas"] = Paginas;
    State.counters["s_motor"] = Motor / Vueltas;
    State.counters["s_escritor"] = Escritor / Vueltas;
    // Both totals cover the same passes, so their ratio needs no division by Vueltas.
    State.counters["ratio_motor_escritor"] = Motor / Escritor;
    State.counters["s_primera_pagina"] = PrimeraPagina / Vueltas;
    State.counters["s_generacion"] = Generacion / Vueltas;
    // The divisor is Motor, which includes writing the PDF, not Generacion alone.
    State.counters["fraccion_primera_pagina"] = PrimeraPagina / Motor;
}

} // namespace

BENCHMARK(BM_InformeAPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
