#include "ComposicionFixture.h"

#include <genew/printing/TrabajoImpreso.h>

#include <platform/report/ArchivosPDF.h>

#include <support/TempFolder.h>

namespace qvn::test {
namespace {

class TrabajoImpreso : public ComposicionFixture
{
protected:
    void SetUp() override
    {
        ComposicionFixture::SetUp();
        SetPrintSystem(&Impresoras);
    }
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        ComposicionFixture::TearDown();
    }
    bool Imprimir()
    {
        Trabajo.Composicion = Composicion;
        return Trabajo.ImprimirImpresora(QString());
    }
    TRecordingPrintSystem Impresoras;
    TTrabajoImpreso Trabajo;
    TempFolder Carpeta;
};

TEST_F(TrabajoImpreso, TheAsciiStreamGoesOutInWindows1252ByteForByte)
{
    Formato({"[SISTEMA]"}, "A4", "ASCII");
    Composicion.Cabecera.AgregarColumna("StreamASCII", TFieldType::ftMemo);
    Documento(1, {{"StreamASCII", QStringLiteral("Línea 1\r\n")}});
    Documento(2, {{"StreamASCII", QStringLiteral("€ 2?\f")}});
    ASSERT_TRUE(Imprimir());
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(Impresoras.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
    EXPECT_EQ(Impresoras.Jobs[0].Data, QByteArray("L\xEDnea 1\r\n\x80 2?\f"));

    // A character the code page has no byte for is never sent as "?".
    Composicion.Cabecera.Filas[1][1] = QStringLiteral("→");
    EXPECT_FALSE(Imprimir());
    EXPECT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_TRUE(Mensajes.Lineas().last().startsWith("A:¡Error Imprimiendo!. Motivo: "));
}

TEST_F(TrabajoImpreso, ATextModeFormatIsOneRawJob)
{
    Formato({"[CABECERA]", "Text=0;1;0;Hola"}, "A4", "Texto");
    Documento(1);
    Documento(2);
    ASSERT_TRUE(Imprimir());
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(Impresoras.Jobs[0].Data, QByteArray("\nHola\r\f\nHola\r"));
}

TEST_F(TrabajoImpreso, AGraphicFormatIsOnePageJobOnItsPaper)
{
    Formato({"[CABECERA]", "Text=10;10;0;Hola", "Asci=27,64"}, "A5-Apaisado");
    Documento(1);
    Documento(2);
    ASSERT_TRUE(Imprimir());
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    const auto &Job = Impresoras.Jobs[0];
    EXPECT_EQ(Job.Kind, TRecordingPrintSystem::TJob::TKind::File);
    EXPECT_EQ(Job.Title, "Factura");
    EXPECT_EQ(Job.Setup, TPageSetup::A5(TPrinterOrientation::poLandscape));
    EXPECT_EQ(PaginasPDF(Carpeta.Write("trabajo.pdf", Job.Data)), 2);
}

TEST_F(TrabajoImpreso, AFailedJobIsReported)
{
    Formato({"[CABECERA]", "Text=10;10;0;Hola"});
    Documento(1);
    Impresoras.FailWith = "sin papel";
    EXPECT_FALSE(Imprimir());
    EXPECT_EQ(Mensajes.Lineas().last(), "A:sin papel");
}

} // namespace
} // namespace qvn::test
