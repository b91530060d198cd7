// The packing-list rules without a window: the defaults a row takes from its
// delivery-note line, the article and the packaging master, the unpacked
// remainder a line proposes, the number a new row takes, the packaging a
// container or package number brings from the note's other rows, and the
// deletion of a typed range of note lines, which takes whole numbers only.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <platform/data/Field.h>
#include <shipping/ListaEmpaque.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test works on note 1 from two sides: Fila and the SQL helpers store rows directly, while
// packing is the dataset whose pending row the rules fill in. A test opens that row with Nueva,
// types a field, calls DefectosColumna with the name of the column just left, reads the result and
// cancels, so the row is never posted.
class ListaEmpaqueTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with packing
        // still null.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("ARTICULO"),
                                      QStringLiteral("ENVASE"), QStringLiteral("LPACKING")}));
        Modulo();
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (1, 1)");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta, ConEtiquetaArticulo) VALUES ('A-001', "
                "'Tornillo', 1.5, 'NO'), ('B-002', 'Tuerca', 0.25, 'SI')");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad) VALUES (1, 1, "
                "'A-001', 'Tornillo', 5), (1, 2, 'B-002', 'Tuerca', 10)");
        Empresa("INSERT INTO ENVASE (Codigo, Descripcion, Peso, NumeroEtiquetas, Medidas) VALUES ('CAJA', 'Caja', "
                "0.2, 2, '400x300x200'), ('PALE', 'Palé', 20, 1, '1200x800x1000')");
        packing = TablaEmpresa(QStringLiteral("LPACKING"));
        // Both bounds are 1, the note number that Fila and Nueva write. The rules object gets the
        // same dataset pointer, so its defaults land in the row the test is editing.
        packing->SetRange({1}, {1});
        reglas = std::make_unique<TReglasListaEmpaque>(packing);
    }
    // Declaring this name hides the base class versions, so calls that pass a QString or bound
    // values must be written ModuloFixture::Empresa. The text is decoded as UTF-8 because the seed
    // data holds accented letters.
    void Empresa(const char *Sentencia) { ModuloFixture::Empresa(QString::fromUtf8(Sentencia)); }
    // A stored row: its line, note line, container, package and quantity.
    void Fila(int Linea, const QVariant &LineaAlbaran, int Contenedor, int Envase, double Cantidad,
              const QString &CodigoContenedor = {}, const QString &CodigoEnvase = {})
    {
        // Measures and tare are fixed to those of PALE for a container and CAJA for a package,
        // whatever code is passed; an empty code stores empty measures and zero tare. An invalid
        // QVariant as LineaAlbaran stores NULL, a row without a note line.
        ModuloFixture::Empresa(
            QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, "
                           "NumeroEnvase, Cantidad, CodigoEnvaseContenedor, MedidasEnvaseContenedor, "
                           "PesoEnvaseContenedor, CodigoEnvase, MedidasEnvase, PesoEnvase) VALUES (1, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {Linea, LineaAlbaran, Contenedor, Envase, Cantidad, CodigoContenedor,
             CodigoContenedor.isEmpty() ? QString() : QStringLiteral("1200x800x1000"),
             CodigoContenedor.isEmpty() ? 0 : 20, CodigoEnvase,
             CodigoEnvase.isEmpty() ? QString() : QStringLiteral("400x300x200"), CodigoEnvase.isEmpty() ? 0.0 : 0.2});
        // The row went in by SQL, behind the dataset's back, so the dataset has to be read again
        // to see it.
        packing->Refresh();
    }
    TField *F(const char *Campo) { return packing->FieldByName(QString::fromLatin1(Campo)); }
    // A new row of note line LineaAlbaran, its columns typed and each left in turn.
    void Nueva(int LineaAlbaran)
    {
        // The row is left pending on purpose. The caller reads its fields and must Cancel before
        // opening another one.
        packing->Append();
        F("NumeroAlbaran")->SetAsInteger(1);
        F("Linea")->SetAsInteger(TReglasListaEmpaque::SiguienteLinea(1));
        F("LineaAlbaran")->SetAsInteger(LineaAlbaran);
        reglas->DefectosColumna(QStringLiteral("LineaAlbaran"));
    }
    QString Valores(const char *Campos)
    {
        // Normalizing drops trailing zeros, so a field holding 4.50 still compares equal to the
        // text 4.5.
        QStringList valores;
        for (const QString &c : QString::fromLatin1(Campos).split(u','))
            valores << F(c.toLatin1().constData())->AsBCD().Normalized().ToString();
        return valores.join(u'|');
    }
    QStringList Lineas()
    {
        // Walks the dataset to its end and leaves the cursor there, so call it after the rows have
        // been checked or refreshed.
        QStringList lineas;
        for (packing->First(); !packing->Eof(); packing->Next())
            lineas << F("Linea")->AsString();
        return lineas;
    }

    TQVNTable *packing = nullptr;
    std::unique_ptr<TReglasListaEmpaque> reglas;
};

TEST_F(ListaEmpaqueTest, LeavingTheQuantityWeighsTheRowAndCountsItsLabels)
{
    // Second case: 3.9 x 0.25 is 0.975 net, plus the 0.2 tare gives 1.175. The article has
    // ConEtiquetaArticulo SI, so 3.9 units give 3 labels. The first article has NO and gets 0 for
    // any quantity.
    const struct
    {
        int lineaAlbaran;
        const char *cantidad;
        const char *esperado; // PesoNeto|PesoBrutoConEnvase|CantidadEtiqEnvase|CantidadEtiqArticulo
    } casos[] = {
        {1, "3", "4.5|4.7|2|0"},       // 3 x 1.5 net, the box's tare, its two labels
        {2, "3.9", "0.975|1.175|2|3"}, // article labels on whole units only
    };
    for (const auto &c : casos) {
        Nueva(c.lineaAlbaran);
        // The packaging code has to be in the row before the quantity is left, because gross
        // weight and package labels are worked out from it at that moment.
        F("CodigoEnvase")->SetAsString(QStringLiteral("CAJA"));
        F("Cantidad")->SetAsString(QString::fromLatin1(c.cantidad));
        reglas->DefectosColumna(QStringLiteral("Cantidad"));
        EXPECT_EQ(Valores("PesoNeto,PesoBrutoConEnvase,CantidadEtiqEnvase,CantidadEtiqArticulo"),
                  QString::fromLatin1(c.esperado))
            << c.cantidad;
        packing->Cancel();
    }
}

TEST_F(ListaEmpaqueTest, ALineProposesWhatIsLeftToPack)
{
    const struct
    {
        double empaquetado;
        const char *propuesto;
    } casos[] = {{0, "10"}, {6, "4"}, {12, "0"}};
    for (const auto &c : casos) {
        ModuloFixture::Empresa(QStringLiteral("DELETE FROM LPACKING"));
        if (c.empaquetado > 0)
            Fila(1, 2, 0, 1, c.empaquetado);
        Nueva(2);
        EXPECT_EQ(Valores("Cantidad"), QString::fromLatin1(c.propuesto)) << c.empaquetado;
        packing->Cancel();
    }
    // A line the note does not have proposes nothing.
    Nueva(7);
    // Null here, unlike the 0 of an overpacked line, tells an unknown line from one with nothing
    // left.
    EXPECT_TRUE(F("Cantidad")->IsNull());
    packing->Cancel();
}

TEST_F(ListaEmpaqueTest, NewRowsAreNumberedAfterTheHighest)
{
    EXPECT_EQ(TReglasListaEmpaque::SiguienteLinea(1), 1);
    for (int linea = 1; linea <= 5; ++linea)
        Fila(linea, 1, 0, linea, 1);
    EXPECT_EQ(TReglasListaEmpaque::SiguienteLinea(1), 6);
    EXPECT_EQ(TReglasListaEmpaque::SiguienteLinea(2), 1);
}

TEST_F(ListaEmpaqueTest, AContainerOrPackageNumberInUseBringsItsPackaging)
{
    // This stored row links container 1 to PALE and package 1 to CAJA. The new row below types
    // just the numbers and must receive code, measures and tare.
    Fila(1, 1, 1, 1, 2, QStringLiteral("PALE"), QStringLiteral("CAJA"));
    Nueva(2);
    F("NumeroEnvaseContenedor")->SetAsInteger(1);
    reglas->DefectosColumna(QStringLiteral("NumeroEnvaseContenedor"));
    EXPECT_EQ(F("CodigoEnvaseContenedor")->AsString(), u"PALE");
    EXPECT_EQ(F("MedidasEnvaseContenedor")->AsString(), u"1200x800x1000");
    EXPECT_EQ(Valores("PesoEnvaseContenedor"), u"20");
    F("NumeroEnvase")->SetAsInteger(1);
    reglas->DefectosColumna(QStringLiteral("NumeroEnvase"));
    EXPECT_EQ(F("CodigoEnvase")->AsString(), u"CAJA");
    EXPECT_EQ(Valores("PesoEnvase"), u"0.2");
    packing->Cancel();

    // A number no other row uses leaves the row as it is.
    Nueva(2);
    F("NumeroEnvaseContenedor")->SetAsInteger(2);
    reglas->DefectosColumna(QStringLiteral("NumeroEnvaseContenedor"));
    EXPECT_TRUE(F("CodigoEnvaseContenedor")->AsString().isEmpty());
    packing->Cancel();
}

TEST_F(ListaEmpaqueTest, ChoosingAPackagingBringsItsTareMeasuresAndLabels)
{
    Nueva(1);
    // Setting the net weight by hand fixes the sum: 4.5 plus the pallet's 20 gives 24.5, whatever
    // quantity Nueva proposed.
    F("PesoNeto")->SetAsFloat(4.5);
    F("CodigoEnvaseContenedor")->SetAsString(QStringLiteral("PALE"));
    // The column left is the description, yet the test writes just the code, so the rule has to
    // find the ENVASE row by code.
    reglas->DefectosColumna(QStringLiteral("DescripcionEnvaseContenedor"));
    EXPECT_EQ(Valores("PesoBrutoConContenedor,CantidadEtiqContenedor,PesoEnvaseContenedor"), u"24.5|1|20");
    EXPECT_EQ(F("MedidasEnvaseContenedor")->AsString(), u"1200x800x1000");
    F("CodigoEnvase")->SetAsString(QStringLiteral("CAJA"));
    reglas->DefectosColumna(QStringLiteral("DescripcionEnvase"));
    EXPECT_EQ(Valores("CantidadEtiqEnvase,PesoEnvase"), u"2|0.2");
    EXPECT_EQ(F("MedidasEnvase")->AsString(), u"400x300x200");
    packing->Cancel();
}

TEST_F(ListaEmpaqueTest, ARangeOfLinesDeletesOnlyWithWholeNumbers)
{
    // The bounds are text as typed and quedan lists the Linea values that survive. Rows 1 to 3
    // have a note line equal to their own number and row 4 has none, so a range starting at 0
    // takes row 4 as well, while one starting at 1 leaves it.
    const struct
    {
        const char *desde, *hasta;
        bool aceptado;
        QStringList quedan;
    } casos[] = {
        {"0", "9999", true, {}},                           // every row, the lineless one too
        {"2", "3", true, {"1", "4"}},                      // lines 2 and 3 only
        {"1", "9999", true, {"4"}},                        // the lineless row stays
        {"3 OR 1=1", "9999", false, {"1", "2", "3", "4"}}, // typed SQL deletes nothing
        {"0", "x", false, {"1", "2", "3", "4"}},
    };
    for (const auto &c : casos) {
        ModuloFixture::Empresa(QStringLiteral("DELETE FROM LPACKING"));
        Fila(1, 1, 0, 1, 1);
        Fila(2, 2, 0, 2, 1);
        Fila(3, 3, 0, 3, 1);
        Fila(4, QVariant(), 0, 4, 1);
        // The return value tells whether both bounds were accepted. One bad bound is enough to
        // refuse the whole range, as in 0 to x.
        EXPECT_EQ(TReglasListaEmpaque::EliminarRango(1, QString::fromLatin1(c.desde), QString::fromLatin1(c.hasta)),
                  c.aceptado)
            << c.desde;
        // EliminarRango is static and receives no dataset, so packing must be refreshed before its
        // rows are listed.
        packing->Refresh();
        EXPECT_EQ(Lineas(), c.quedan) << c.desde << " " << c.hasta;
    }
}

} // namespace
