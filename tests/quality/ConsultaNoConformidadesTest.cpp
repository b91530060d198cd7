// The non-conformity report query: its selection checks, a statement whose
// typed bounds are values (a quote included), and the rows filtered in memory
// by the related document and a filter text, sorted by a title click
// (descending first) and totalled as shown.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <quality/ConsultaNoConformidades.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the query against four small non-conformity reports stored afresh for each test. A
// selection becomes a statement, its rows go into modelo, and filtro sits on top to restrict, sort
// and total them, so the tests read results through filtro and not from the database. Sort
// direction, related-document range and filter text stay in filtro between steps, which makes the
// order of calls inside the last test matter.
class ConsultaNoConformidadesTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // A failed assertion leaves SetUp at once, so no row is inserted into tables that could
        // not be prepared.
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("NOCONFM"), QStringLiteral("INSPECC"), QStringLiteral("ARTICULO"),
                              QStringLiteral("CLIENTE"), QStringLiteral("PROVEEDR"), QStringLiteral("OPERARIO")}));
        Modulo();
        // Gives the II: documents something to point at: II:3 leads to 5/1 and II:4 to 9/1.
        Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, Cantidad) VALUES (3, '5/1', 40), "
                               "(4, '9/1', 10)"));
        // B-1 has no article row on purpose of the data below: report 2 uses it and must still be
        // listed.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo')"));
        // Binds the values as parameters, so the quote in OF:1'2 reaches the table unchanged.
        const auto informe = [this](int Numero, const char *Fecha, const char *Documento, const char *Tipo,
                                    const char *Situacion, double Cantidad, const char *Articulo) {
            Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Fecha, NumeroDocumento, TipoNC, Situacion, "
                                   "Cantidad, CodigoArticulo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {Numero, QString::fromLatin1(Fecha), QString::fromLatin1(Documento), QString::fromLatin1(Tipo),
                     QString::fromLatin1(Situacion), Cantidad, QString::fromLatin1(Articulo)});
        };
        // Dates run against the numbers: by date the unresolved reports come as 2, 3, 1, which
        // cannot be mistaken for number order. Report 4 is the one resolved.
        informe(1, "2026-01-05 00:00:00.000", "II:3", "Inutilidad", "No Resuelto", 4, "A-001");
        informe(2, "2026-01-02 00:00:00.000", "II:4", "Normal", "No Resuelto", 2, "B-1");
        informe(3, "2026-01-03 00:00:00.000", "OF:1'2", "Recuperable", "No Resuelto", 1, "A-001");
        informe(4, "2026-01-04 00:00:00.000", "OT:7", "Normal", "Resuelto", 8, "A-001");
        modelo.Cargar({});
        filtro.setSourceModel(&modelo);
    }
    // Walks the rows as filtro shows them, so the list reflects both what is filtered out and the
    // current order.
    QStringList Numeros()
    {
        QStringList numeros;
        for (int i = 0; i < filtro.rowCount(); ++i)
            numeros << filtro.FilaMostrada(i).value(QStringLiteral("NumeroInforme")).toString();
        return numeros;
    }
    // Replaces the rows of modelo without calling SeleccionNCCorrecta; the caller must pass a
    // usable selection.
    void Consultar(const TSeleccionNC &Seleccion) { modelo.Cargar(FilasConsultaNC(SentenciaConsultaNC(Seleccion))); }
    // Declared before filtro so that it is destroyed after it; the filter holds a pointer to this
    // model.
    TModeloConsultaNC modelo;
    TFiltroConsultaNC filtro;
};

TEST_F(ConsultaNoConformidadesTest, LaSeleccionSeCompruebaAntesDeConsultar)
{
    struct Caso
    {
        std::function<void(TSeleccionNC &)> Cambio;
        const char *Aviso;
    };
    // Four single changes to a valid selection. 30/02/2026 is well formed but no such day exists,
    // so the check has to consult the calendar.
    const Caso casos[] = {
        {[](TSeleccionNC &s) { s.Tipos.clear(); }, "¡Debe escoger algun Tipo de No Conformidad!"},
        {[](TSeleccionNC &s) { s.Resueltos = s.NoResueltos = false; }, "¡Debe escoger algun Tipo de Situación!"},
        {[](TSeleccionNC &s) { s.HastaFecha = QStringLiteral("30/02/2026"); },
         "¡La fecha de Hasta Fecha es incorrecta! Repita por favor."},
        {[](TSeleccionNC &s) { s.DesdeInforme.clear(); },
         "¡El valor de Desde Informe es incorrecto! Repita por favor."}};
    for (const Caso &caso : casos) {
        TSeleccionNC seleccion;
        caso.Cambio(seleccion);
        // Without this the messages of earlier cases would remain, and the comparison with a
        // one-element list would fail.
        mensajes.Mostrados.clear();
        EXPECT_FALSE(SeleccionNCCorrecta(seleccion)) << caso.Aviso;
        EXPECT_EQ(mensajes.Textos(), QStringList{QString::fromUtf8(caso.Aviso)});
    }
    // The untouched default passes, which ties each refusal above to its own change.
    EXPECT_TRUE(SeleccionNCCorrecta({}));
}

TEST_F(ConsultaNoConformidadesTest, LosLimitesTecleadosSonValores)
{
    TSeleccionNC seleccion;
    // Equal bounds make a range of one document. Spliced into the statement as text, the quote
    // would close the literal early.
    seleccion.DesdeDocumento = seleccion.HastaDocumento = QStringLiteral("OF:1'2");
    Consultar(seleccion);
    EXPECT_EQ(Numeros(), QStringList{QStringLiteral("3")});
}

TEST_F(ConsultaNoConformidadesTest, FiltrosOrdenYTotal)
{
    Consultar({});
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}))
        << "sin resolver, por fecha";
    // 2 + 1 + 4 from the unresolved reports; the 8 of report 4 is left out.
    EXPECT_DOUBLE_EQ(filtro.TotalCantidad(), 7);
    // Row 2 is report 1, whose II:3 is followed to inspection report 3 and its document 5/1.
    EXPECT_EQ(filtro.FilaMostrada(2).value(QStringLiteral("DocumentoRelacionado")).toString(), u"5/1");
    EXPECT_EQ(filtro.FilaMostrada(2).value(QStringLiteral("DescripcionArticulo")).toString(), u"Tornillo");
    filtro.OrdenarPorTitulo(0);
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}))
        << "el primer clic ordena de mayor a menor";
    filtro.OrdenarPorTitulo(4);
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}))
        << "el siguiente, de menor a mayor, sea cual sea la columna";
    // 9/1 falls outside and removes report 2. Report 3 comes from OF:1'2, not from an inspection
    // report, so the range does not touch it.
    filtro.SetRangoDocRelacionado(QStringLiteral("5/0000"), QStringLiteral("5/9999"));
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}))
        << "el documento relacionado solo filtra los informes de inspección";
    ASSERT_TRUE(filtro.SetFiltro(QStringLiteral("CodigoArticulo = 'A-001'")));
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    // The total follows the rows shown: 1 + 4, without the 2 of report 2.
    EXPECT_DOUBLE_EQ(filtro.TotalCantidad(), 5);
    // LIKE is refused, and the refusal must leave the previous filter text in force.
    EXPECT_FALSE(filtro.SetFiltro(QStringLiteral("CodigoArticulo LIKE 'A%'")));
    EXPECT_EQ(filtro.Filtro(), u"CodigoArticulo = 'A-001'");
}

} // namespace
