// The packing-list document without a window: rows of one article and
// packagings in two containers merged into one line or kept apart, the
// container and package data printed where they change unless every line
// carries them, amounts rounded to the currency after each discount, the
// customer's own print format, the header's counts, and a note without
// rows; then the listing form preset by the packing list's print button.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>
#include <shipping/DocumentoListaEmpaque.h>
#include <shipping/Factlpaq.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the document against a small company: notes 1 and 2 of customer 1, with no packing rows
// until a test adds them with Fila. Listar fills the two temporary tables; Lineas and Cabecera
// read them back as joined text, so a test compares whole rows with plain strings.
class DocumentoListaEmpaqueTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("LPACKING"), QStringLiteral("CLIENTE"), QStringLiteral("ENVASE"),
                                      QStringLiteral("IMPRESO"), QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"),
                                      QStringLiteral("MONEDA")}));
        Modulo();
        Clock::Set(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor, Instrucciones) VALUES (1, 'Uno', 'PRV-9', "
                "'Otra=1\r\nImpresoListaEmpaque=7')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoAlternativo) VALUES ('A', 'Eje', 'ALT-A')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (1, 'Euro', 'EUR', 2)");
        Empresa("INSERT INTO ENVASE (Codigo, Descripcion) VALUES ('PALE', 'Palé'), ('CAJA', 'Caja')");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Nombre, SuPedido, "
                "Observaciones) VALUES (1, '2026-05-04', 1, 1, 'Uno', 'SU-1', 'Observaciones de Lista de "
                "Empaque=Frágil'), (2, '2026-05-04', 1, 1, 'Uno', '', '')");
        // Both lines share article and price and differ in the discount. Three units at 1.005 come
        // to 3.015, half a cent over, so the order of rounding shows in the amounts.
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Precio, Dto1) VALUES (1, 1, "
                "'A', 'Eje', 1.005, 0), (1, 2, 'A', 'Eje', 1.005, 10)");
        cabecera = std::make_unique<TQVNTable>(nullptr);
        lineas = std::make_unique<TQVNTable>(nullptr);
        ASSERT_TRUE(CreacionTablaOK(*cabecera, EstructuraCabeceraListaEmpaque(), SesionAplicacion.CodigoUsuario));
        ASSERT_TRUE(CreacionTablaOK(*lineas, EstructuraLineasListaEmpaque(), SesionAplicacion.CodigoUsuario));
    }
    void TearDown() override
    {
        // Both tables go before the base class takes its part down; left to the destructor, they
        // would outlive ModuloFixture::TearDown.
        lineas.reset();
        cabecera.reset();
        Clock::Reset();
        ModuloFixture::TearDown();
    }
    // Hides the base class's Empresa, which is why Fila names ModuloFixture to pass parameters.
    // The text is read as UTF-8 so that the accents of 'Palé' and 'Frágil' survive.
    void Empresa(const char *Sentencia) { ModuloFixture::Empresa(QString::fromUtf8(Sentencia)); }
    // A packing row of note 1: line, note line, container, package, quantity, net weight.
    void Fila(int Linea, int LineaAlbaran, int Contenedor, int Envase, double Cantidad, double PesoNeto)
    {
        // The values fill the question marks in order. Gross weight is fixed at 30 with container
        // and 5 with package, so a test can tell which was used; PALE and CAJA match the ENVASE
        // rows that give the descriptions.
        ModuloFixture::Empresa(
            QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, "
                           "NumeroEnvase, Cantidad, PesoNeto, CodigoEnvaseContenedor, CodigoEnvase, "
                           "PesoBrutoConContenedor, PesoBrutoConEnvase) VALUES (1, ?, ?, ?, ?, ?, ?, 'PALE', 'CAJA', "
                           "30, 5)"),
            {Linea, LineaAlbaran, Contenedor, Envase, Cantidad, PesoNeto});
    }
    void Listar(bool Agrupar, bool Lineal, const char *Desde = "1", const char *Hasta = "1")
    {
        TDocumentoListaEmpaque documento(*cabecera, *lineas, Agrupar, Lineal);
        documento.Rellenar(AlbaranesListaEmpaque(QString::fromLatin1(Desde), QString::fromLatin1(Hasta),
                                                 QStringLiteral("0"), QStringLiteral("999999999"),
                                                 QStringLiteral("1/1/26"), QStringLiteral("31/12/26")));
    }
    // A column as read: numbers without trailing zeros, empty when null.
    static QString Valor(TQVNTable &Tabla, const QString &Campo)
    {
        const TField *campo = Tabla.FieldByName(Campo);
        const QVariant v = campo->Value();
        // QString::number writes a decimal point whatever the locale, so 4.5 reads "4.5" and 9.0
        // reads "9". A null gives an empty text, but a number set to zero gives "0".
        return campo->IsNull()                   ? QString()
               : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                 : v.toString();
    }
    // Each line's columns joined by "|".
    QStringList Lineas(const char *Columnas)
    {
        QStringList filas;
        const QStringList campos = QString::fromLatin1(Columnas).split(u',');
        // The walk leaves the table at its end, so a test that reads a field afterwards has to
        // call First again, as the amounts test does.
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            QStringList valores;
            for (const QString &c : campos)
                valores << Valor(*lineas, c);
            filas << valores.join(u'|');
        }
        return filas;
    }
    QString Cabecera(const char *Columnas)
    {
        QStringList valores;
        for (const QString &c : QString::fromLatin1(Columnas).split(u','))
            valores << Valor(*cabecera, c);
        return valores.join(u'|');
    }

    std::unique_ptr<TQVNTable> cabecera, lineas;
};

TEST_F(DocumentoListaEmpaqueTest, RowsOfOneArticleAndPackagingsMergeWhenGrouped)
{
    Fila(1, 1, 1, 1, 3, 4.5);
    Fila(2, 1, 2, 2, 3, 4.5);
    // Grouped, the two rows become one: 3+3 units, 2 packages, containers 1 to 2, net 4.5+4.5=9
    // and gross 30+30=60, the weight with container. Ungrouped, each row keeps its own figures.
    const struct
    {
        bool agrupar;
        QStringList esperado; // Cantidad|CantidadEnvases|ContenedorInicial|ContenedorFinal|PesoNeto|PesoBruto
    } casos[] = {
        {true, {QStringLiteral("6|2|1|2|9|60")}},
        {false, {QStringLiteral("3|1|1|1|4.5|30"), QStringLiteral("3|1|2|2|4.5|30")}},
    };
    for (const auto &c : casos) {
        // Rellenar does not clear earlier rows by itself, as the empty range in the next test
        // shows, so the first case must be removed before the second.
        cabecera->EmptyTable();
        lineas->EmptyTable();
        Listar(c.agrupar, true);
        EXPECT_EQ(Lineas("Cantidad,CantidadEnvases,ContenedorInicial,ContenedorFinal,PesoNeto,PesoBruto"), c.esperado)
            << c.agrupar;
        EXPECT_EQ(Cabecera("TotalContenedores,TotalEnvases,TotalCantidad"), QStringLiteral("2|2|6")) << c.agrupar;
    }
}

TEST_F(DocumentoListaEmpaqueTest, ContainerAndPackageDataOnlyWhereTheyChange)
{
    // Three rows in package 1 of container 1, one in package 2.
    Fila(1, 1, 1, 1, 1, 1);
    Fila(2, 1, 1, 1, 1, 2);
    Fila(3, 1, 1, 1, 1, 3);
    Fila(4, 1, 1, 2, 1, 4);
    Listar(false, false);
    // Package 1 weighs 1+2+3=6 net, package 2 weighs 4, the container 10. Each total stands on the
    // first row of its container or package, so it already includes rows that come later.
    EXPECT_EQ(Lineas("NumeroEnvaseContenedor,DescripcionContenedor,PesoNetoContenedor,NumeroEnvase,"
                     "DescripcionEnvase,PesoNetoEnvase"),
              (QStringList{"1|Palé|10|1|Caja|6", "0||0|0||0", "0||0|0||0", "0||0|2|Caja|4"})); // emptied numbers read 0
    Listar(false, true, "2", "1"); // nothing more for an empty range
    // From 2 to 1 selects no note, and the four rows of the previous call are still there.
    EXPECT_EQ(Lineas("NumeroEnvaseContenedor").size(), 4);
}

TEST_F(DocumentoListaEmpaqueTest, AmountsAreRoundedToTheCurrencyAfterEachDiscount)
{
    Fila(1, 1, 1, 1, 3, 1);
    Fila(2, 2, 1, 2, 3, 1);
    Listar(false, true);
    // 3 x 1.005 = 3.015 is rounded to 3.02 before the discount; 3.02 less 10% is 2.718, so 2.72.
    // Discounting the unrounded 3.015 would give 2.7135 and end in 2.71. SuPedido stays empty on
    // the lines although the note has SU-1.
    EXPECT_EQ(Lineas("Importe,Contenido,CodigoAlternativo,SuPedido"),
              (QStringList{"3.02|A - Eje|ALT-A|", "2.72|A - Eje|ALT-A|"}));
    lineas->First();
    // The net price is worked back from the rounded amount, about 1.00667, and is not the line's
    // own 1.005.
    EXPECT_NEAR(lineas->FieldByName(QStringLiteral("PrecioNeto"))->AsFloat(), 3.02 / 3, 1e-6);
}

TEST_F(DocumentoListaEmpaqueTest, TheHeaderCarriesTheCustomersFormatAndThePackingRemarks)
{
    Listar(true, false, "1", "2");
    ASSERT_EQ(cabecera->RecordCount(), 2);
    cabecera->First();
    // Neither note has packing rows here, yet each gets its header. The 7 comes from the second
    // line of the customer's instructions, and Frágil is the text after the equals sign in the
    // note's remarks.
    EXPECT_EQ(Cabecera("NumeroAlbaran,CodigoImpreso,CodigoProveedor,ObservacionesEmpaque,NumeroCopias"),
              QStringLiteral("1|7|PRV-9|Frágil|1"));
    // A note without packing rows: its header, empty counts, no lines.
    cabecera->Next();
    EXPECT_EQ(Cabecera("NumeroAlbaran,TotalEnvases,TotalCantidad"), QStringLiteral("2|0|0"));
    EXPECT_TRUE(Lineas("Linea").isEmpty());
}

TEST_F(DocumentoListaEmpaqueTest, TheStructureTextsHaveTheirColumns)
{
    const struct
    {
        const QString &texto;
        const char *encabezado;
        QStringList lineas, ausente;
    } casos[] = {
        {EstructuraCabeceraListaEmpaque(),
         "Tabla Temporal",
         {"/C/1/NumeroAlbaran/ftInteger/0/*/", "/C/8/Direccion/ftString/40/", "/C/46/TipoPortes/ftString/10/",
          "/C/54/ObservacionesEmpaque/ftMemo/10/", "/C/62/PorcentajeIVA1/ftString/10/",
          "/C/77/TotalCantidad/ftFloat/0/", "/I/1/<Primary>/NumeroAlbaran"},
         {"/C/78/"}},
        {EstructuraLineasListaEmpaque(),
         "Tabla Temporal 1",
         {"/C/3/LineaMemo/ftSmallint/0/*/", "/C/24/DescripcionContenedor/ftString/40/",
          "/C/43/LineaPacking/ftSmallint/0/", "/I/1/<Primary>/NumeroAlbaran;Linea;LineaMemo"},
         {"/C/44/"}},
    };
    for (const auto &c : casos) {
        // The local lineas hides the fixture's table of the same name.
        const QStringList lineas = c.texto.split(QStringLiteral("\r\n"));
        EXPECT_EQ(lineas.first(), QString::fromLatin1(c.encabezado));
        // A wanted line must match whole, while an unwanted text is searched for anywhere: no
        // /C/78/ means the header's columns end at 77, and no /C/44/ that those of the lines end
        // at 43.
        for (const QString &l : c.lineas)
            EXPECT_TRUE(lineas.contains(l)) << l.toStdString();
        for (const QString &a : c.ausente)
            EXPECT_FALSE(c.texto.contains(a)) << a.toStdString();
    }
}

TEST_F(DocumentoListaEmpaqueTest, TheFormTakesThePackingListsPreset)
{
    // The presets are globals that the form takes while it is created, so they must be set before
    // Create. The note range is back at 0 afterwards.
    AlbaranDesdeListaEmpaque = AlbaranHastaListaEmpaque = 1;
    FacturaDesdeListaEmpaque = 0;
    FacturaHastaListaEmpaque = 999999999;
    ClienteDesdeListaEmpaque = ClienteHastaListaEmpaque = 1;
    FechaDesdeListaEmpaque = FechaHastaListaEmpaque = QDate(2026, 5, 4);
    auto *form = TForm::Create<TfFACTLPAQ>(nullptr);
    EXPECT_EQ(form->DesdeAlbaran->Text() + u'-' + form->HastaCliente->Text() + u'-' + form->DesdeFecha->Text(),
              u"1-1-04/05/2026");
    EXPECT_EQ(AlbaranDesdeListaEmpaque + AlbaranHastaListaEmpaque, 0);
    EXPECT_TRUE(form->AgruparPorLineaAlbaran->Checked());
    EXPECT_FALSE(form->EnFormatoLineal->Enabled());
    form->AgruparPorLineaAlbaran->SetChecked(false);
    // The handler is called by hand, so the check does not depend on SetChecked raising the click.
    // The linear format becomes available once grouping is off.
    form->AgruparPorLineaAlbaranClick(nullptr);
    EXPECT_TRUE(form->EnFormatoLineal->Enabled());
    // No "Lista Empaque" format: told, nothing listed.
    form->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"¡Debe definir el Formato del Impreso"});
    form->Free();
}

TEST_F(DocumentoListaEmpaqueTest, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    // Without a folder in the environment variable the test ends here and counts as skipped; with
    // one, it saves a picture of the form there.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    auto *form = TForm::Create<TfFACTLPAQ>(nullptr);
    form->show();
    form->grab().save(QDir(carpeta).filePath(QStringLiteral("listado-lista-empaque.png")));
    form->Free();
}

} // namespace
