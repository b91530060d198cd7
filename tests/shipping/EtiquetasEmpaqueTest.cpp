// Shipping labels from the packing list: per container (the running net
// weight and quantity of its rows, the container's gross weight, n of the
// note's containers), per package (its last row's figures, the note's
// packages truncated) and per article (its net mass, counter unmoved); rows
// whose delivery-note line is gone count for nothing; then the listing form
// preset by the packing list's container button.
#include <support/datos/ModuloFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>
#include <shipping/EtiquetasEnvio.h>
#include <shipping/Factletq.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Note 1 of 4.7 packages: line 1 (A-001, net mass 0.5) and line 2 in
// container 1, line 3 (an article without a record) in container 2.
class EtiquetasEmpaqueTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("LPACKING"), QStringLiteral("CLIENTE"), QStringLiteral("TRANSPRT"),
                                      QStringLiteral("IMPRESO"), QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"),
                                      QStringLiteral("LPEDIDO")}));
        Modulo();
        Clock::Set(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor) VALUES (1, 'Uno', 'PRV-9')");
        Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (1, 'Rapido')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES ('A-001', 'Tornillo', 0.5)");
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente) VALUES (8, '2026-04-30', 1)");
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, SuLineaPedido, NumeroOrden) VALUES (8, 1, 'SL-1', 77)");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoTransporte, Nombre, Poblacion, "
                "SuPedido, NumeroBultos) VALUES (1, '2026-05-04', 1, 1, 'Uno', 'Bilbao', 'SU-1', 4.7)");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, NumeroRegistro, "
                "LineaRegistro) VALUES (1, 1, 'A-001', 'Tornillo', 8, 1), (1, 2, 'A-001', 'Tornillo', 0, 0), (1, 3, "
                "'SIN-FICHA', 'Tuerca', 0, 0)");
        // Rows 1 and 2 share container 1 but give it gross weights of 20 and 21, which tells the
        // last row's figure from the first row's or a sum. Row 3 asks for no package labels and
        // for two article labels.
        Empresa(
            "INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, NumeroEnvase, "
            "Cantidad, PesoNeto, PesoBrutoConEnvase, PesoBrutoConContenedor, CantidadEtiqContenedor, "
            "CantidadEtiqEnvase, CantidadEtiqArticulo) VALUES (1, 1, 1, 1, 1, 2, 10, 11, 20, 2, 1, 3), (1, 2, 2, 1, "
            "2, 1, 5, 6, 21, 2, 1, 0), (1, 3, 3, 2, 3, 4, 7, 8, 9, 1, 0, 2)");
        temporal = std::make_unique<TQVNTable>(nullptr);
        ASSERT_TRUE(CreacionTablaOK(*temporal, EstructuraEtiquetasEmpaque(), SesionAplicacion.CodigoUsuario));
    }
    void TearDown() override
    {
        // Released before the base TearDown, since the member itself lives on until the fixture is
        // destroyed.
        temporal.reset();
        Clock::Reset();
        ModuloFixture::TearDown();
    }
    // Each label as "line counter/total net gross quantity".
    QStringList Etiquetas(TModoEtiquetasEmpaque Modo)
    {
        const TRangosEtiquetasEnvio rangos{QStringLiteral("1"),      QStringLiteral("1"),
                                           QStringLiteral("0"),      QStringLiteral("999999999"),
                                           QStringLiteral("1/1/26"), QStringLiteral("31/12/26")};
        // The tests call this repeatedly on one table without clearing it. The returned count must
        // still equal the records found, and the numbers must start at 1 again, so each run has to
        // replace the labels of the one before.
        const int escritas = GenerarEtiquetasEmpaque(*temporal, rangos, Modo, {});
        QStringList etiquetas;
        int numero = 0;
        const auto f = [this](const char *Campo) { return temporal->FieldByName(QString::fromLatin1(Campo)); };
        for (temporal->First(); !temporal->Eof(); temporal->Next()) {
            EXPECT_EQ(f("NumeroEtiqueta")->AsInteger(), ++numero);
            etiquetas << QStringLiteral("%1 %2/%3 %4 %5 %6")
                             .arg(f("LineaAlbaran")->AsString(), f("ContadorBultos")->AsString(),
                                  f("NumeroBultos")->AsString(), f("PesoNeto")->AsString(), f("PesoBruto")->AsString(),
                                  f("Cantidad")->AsString());
        }
        EXPECT_EQ(escritas, etiquetas.size());
        return etiquetas;
    }
    std::unique_ptr<TQVNTable> temporal;
};

TEST_F(EtiquetasEmpaqueTest, EachOptionGivesItsLabelsWithTheRunningFigures)
{
    using M = TModoEtiquetasEmpaque;
    // Container 1 asks for 2 labels and both copies read 1/2: the counter moves per container, not
    // per label. Net is 10+5=15 and quantity 2+1=3, while the gross 21 and the line number 2 come
    // from its last row. Container 2 starts its sums afresh with 7 and 4.
    EXPECT_EQ(
        Etiquetas(M::PorContenedor),
        (QStringList{QStringLiteral("2 1/2 15 21 3"), QStringLiteral("2 1/2 15 21 3"), QStringLiteral("3 2/2 7 9 4")}));
    // The 4.7 packages of the note are truncated to 4 as the total. Net, gross and quantity are
    // each package's own, with the gross weight taken with package (11 and 6). Package 3 asks for
    // 0 labels and gets none.
    EXPECT_EQ(Etiquetas(M::PorEnvase), (QStringList{QStringLiteral("1 1/4 10 11 2"), QStringLiteral("2 2/4 5 6 1")}));
    // Row 1 asks for 3 labels, row 2 for none, and row 3 asks for 2 but its article has no record.
    // Each label stands for one unit, so the article's 0.5 is both net and gross, written with a
    // decimal comma.
    EXPECT_EQ(Etiquetas(M::PorArticulo),
              (QStringList{QStringLiteral("1 0/1 0,5 0,5 1"), QStringLiteral("1 0/1 0,5 0,5 1"),
                           QStringLiteral("1 0/1 0,5 0,5 1")}));

    // What a label carries of its note, line, carrier, customer and order.
    temporal->First();
    QStringList valores;
    for (const char *campo : {"EstacionDestino", "Consignatario", "CodigoArticulo", "NombreTransporte", "SuPedido",
                              "CodigoProveedor", "SuLineaPedido", "NumeroOrden", "NumeroAlbaran", "CodigoCliente"})
        valores << temporal->FieldByName(QString::fromLatin1(campo))->AsString();
    EXPECT_EQ(valores.join(u'|'), QStringLiteral("Bilbao|Uno|A-001|Rapido|SU-1|PRV-9|SL-1|77|1|1"));
    EXPECT_EQ(temporal->FieldByName(QStringLiteral("FechaPedido"))->AsDateTime().date(), QDate(2026, 4, 30));

    // A container without labels writes none; a container whose last row lost its line is never seen to end.
    Empresa("UPDATE LPACKING SET CantidadEtiqContenedor = 0 WHERE NumeroEnvaseContenedor = 1");
    // Container 1 writes no label, so the running figures go on into container 2: net 10+5+7=22
    // and quantity 2+1+4=7. The counter has not moved yet and reads 1, while the total still
    // counts both containers.
    EXPECT_EQ(Etiquetas(M::PorContenedor), QStringList{QStringLiteral("3 1/2 22 9 7")});
    Empresa("UPDATE LPACKING SET CantidadEtiqContenedor = 2 WHERE NumeroEnvaseContenedor = 1");
    Empresa("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, NumeroEnvase, "
            "Cantidad, PesoNeto, CantidadEtiqContenedor) VALUES (1, 4, 9, 2, 4, 1, 1, 1)");
    EXPECT_EQ(Etiquetas(M::PorContenedor),
              (QStringList{QStringLiteral("2 1/2 15 21 3"), QStringLiteral("2 1/2 15 21 3")}));
}

TEST(EstructuraEtiquetasEmpaque, ThirtyThreeColumnsNumberedInOrderWithTheirOwnLengths)
{
    const QStringList lineas = EstructuraEtiquetasEmpaque().split(QStringLiteral("\r\n"));
    // One heading, 33 columns and one index make 35 lines. With the heading at position 0, column
    // n is at position n. The size is asserted first because value() returns an empty text when
    // out of range.
    ASSERT_EQ(lineas.size(), 35);
    EXPECT_EQ(lineas.first(), QStringLiteral("Tabla Temporal"));
    EXPECT_EQ(lineas.value(1), QStringLiteral("/C/1/NumeroEtiqueta/ftInteger/0/*/"));
    EXPECT_EQ(lineas.value(5), QStringLiteral("/C/5/Direccion/ftString/40/"));
    EXPECT_EQ(lineas.value(10), QStringLiteral("/C/10/CodigoArticulo/ftString/40/"));
    EXPECT_EQ(lineas.value(12), QStringLiteral("/C/12/Descripcion/ftMemo/10/"));
    EXPECT_EQ(lineas.value(33), QStringLiteral("/C/33/FechaEntregaPrevista/ftDateTime/0/"));
    EXPECT_EQ(lineas.last(), QStringLiteral("/I/1/<Primary>/NumeroEtiqueta"));
}

TEST_F(EtiquetasEmpaqueTest, TheListingTakesThePresetNoteAndOption)
{
    // The globals have to be set before the form is created, which takes them and puts the note
    // number back to 0.
    AlbaranDesdeEtiquetasEmpaque = AlbaranHastaEtiquetasEmpaque = 1;
    PorContenedorEtiquetasEmpaque = false;
    PorEnvaseEtiquetasEmpaque = true;
    PorArticuloEtiquetasEmpaque = false;
    std::unique_ptr<TfFACTLETQ> form(TForm::Create<TfFACTLETQ>(nullptr));
    EXPECT_EQ(form->DesdeAlbaran->Text(), QStringLiteral("1"));
    EXPECT_EQ(form->HastaAlbaran->Text(), QStringLiteral("1"));
    EXPECT_TRUE(form->PorEnvase->Checked());
    EXPECT_FALSE(form->PorContenedor->Checked());
    EXPECT_EQ(AlbaranDesdeEtiquetasEmpaque, 0);
    form->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});

    // Without a preset: the whole range, "Por Contenedor", the year's dates.
    std::unique_ptr<TfFACTLETQ> libre(TForm::Create<TfFACTLETQ>(nullptr));
    // The test does not reset the option globals itself, yet the second form opens with "Por
    // Contenedor": the earlier choice of package does not carry over. The dates follow the year of
    // the clock fixed in SetUp.
    EXPECT_EQ(libre->DesdeAlbaran->Text(), QStringLiteral("0"));
    EXPECT_TRUE(libre->PorContenedor->Checked());
    EXPECT_EQ(libre->DesdeFecha->Text(), QStringLiteral("1/1/26"));
}

} // namespace
