/*
 * Checks two ways of listing without a designed report: plain text sent to the printer, and a
 * dataset handed to the programmable listing. The text test first compares the framed lines, then
 * prints and reads the PDF back with external tools. The dataset test swaps the global
 * ListadoProgramable for a stub, to see whether the listing would start.
 */
#include <support/datos/ConServicioMensajes.h>
#include <genew/listados/ListadosModulo.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>

#include <support/TempFolder.h>

#include <QProcess>

#include <gtest/gtest.h>

namespace qvn {
namespace {

using ListadosModulo = test::ConServicioMensajes;

TEST_F(ListadosModulo, TextPrintingFramesTheTitleWithTheMargin)
{
    // A margin of 2 gives two blank lines above and two spaces on both sides of the text; the
    // title is put in capitals with a blank line after it.
    EXPECT_EQ(
        LineasImprimirTexto(QStringLiteral("uno\r\ndos"), QStringLiteral("Notas"), QStringLiteral("Margen=2")),
        (QStringList{{}, {}, QStringLiteral("  NOTAS  "), {}, QStringLiteral("  uno  "), QStringLiteral("  dos  ")}));
    EXPECT_EQ(LineasImprimirTexto(QStringLiteral("x"), QStringLiteral("t"), {}),
              (QStringList{QStringLiteral("T"), {}, QStringLiteral("x")}));

    TRecordingPrintSystem Impresora;
    SetPrintSystem(&Impresora);
    QStringList Muchas;
    for (int i = 0; i < 150; ++i)
        Muchas.append(QStringLiteral("Linea %1").arg(i));
    ImprimirTexto(Muchas.join(QLatin1Char('\n')), QStringLiteral("Notas"), QStringLiteral("Margen=2"));
    // Reset before the assertions, as a failed ASSERT leaves the test at once and Impresora is a
    // local.
    SetPrintSystem(nullptr);
    ASSERT_EQ(Impresora.Jobs.size(), 1);
    test::TempFolder Carpeta;
    const QString Pdf = Carpeta.Write(QStringLiteral("t.pdf"), Impresora.Jobs[0].Data);
    QProcess Paginas;
    Paginas.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf});
    Paginas.waitForFinished();
    // Margin, title and blank add 4 lines to the 150, and 154 lines at 64 a page take 3 pages.
    EXPECT_EQ(Paginas.readAllStandardOutput().trimmed(), "3"); // 64 lines a page
    QProcess Texto;
    Texto.start(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    Texto.waitForFinished();
    const QString Leido = QString::fromUtf8(Texto.readAllStandardOutput());
    EXPECT_TRUE(Leido.contains(QStringLiteral("NOTAS")));
    EXPECT_TRUE(Leido.contains(QStringLiteral("Linea 149")));
}

TEST_F(ListadosModulo, AQueryOfMoreThanAThousandRowsAsksAndNoStops)
{
    TComponent Duenno;
    auto *Datos = new TClientDataSet(&Duenno);
    Datos->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftInteger);
    Datos->AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 30);
    Datos->CreateDataSet();
    // One row past the limit of 1000 named in the question.
    for (int i = 0; i < 1001; ++i) {
        Datos->Append();
        Datos->Fields(0)->SetAsInteger(i);
        Datos->Post();
    }
    bool Listado = false;
    auto Anterior = ListadoProgramable;
    ListadoProgramable = [&](TQVNTable *, const QString &, const QString &, const QString &) { Listado = true; };
    servicio.Respuestas = {QStringLiteral("NO")};
    ListadoProgramableDataSet(Datos, {}, {});
    // Put back before the checks, because the stub refers to the local Listado.
    ListadoProgramable = Anterior;
    EXPECT_EQ(servicio.Lineas(),
              QStringList{QStringLiteral("C:El informe tiene más de 1000 registros. ¿Desea continuar?")});
    EXPECT_EQ(servicio.Mostrados.first().Defecto, QStringLiteral("NO"));
    EXPECT_FALSE(Listado);
    // Fields are numbered from 1, then give name, type and size, with 0 for an integer.
    EXPECT_EQ(EstructuraTablaTemporalDataSet(*Datos),
              QStringLiteral("Tabla Temporal\r\n/C/1/Codigo/ftInteger/0/\r\n/C/2/Nombre/ftString/30/"));

    // A closed dataset gets the same notice as one without rows.
    Datos->Close();
    ListadoProgramableDataSet(Datos, {}, {});
    EXPECT_EQ(servicio.Lineas().last(), QStringLiteral("I:No hay registros para listar"));
}

} // namespace
} // namespace qvn
