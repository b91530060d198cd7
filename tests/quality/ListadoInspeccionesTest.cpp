// The inspection report listing's rows: the reports of a range of numbers or
// of documents, each resolved through what its document names, and their
// lines with the data of their control-range lines.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <quality/CertificadosCalidad.h>
#include <quality/ListadoGamas.h>
#include <quality/ListadoInspecciones.h>
#include <quality/ListadoNoConformidades.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <platform/data/Field.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fills temporary tables from a small company database and compares their rows, joined with bars,
// against literal text. The inspection listing is covered first, then its labels, the
// non-conformity listing, the quality certificates and the control-range listing. SetUp stores the
// documents that reports can name, and the tests add the reports themselves. Result tables come
// from TablaTemporal, must exist before a fill function is called, and are filled again within
// several tests, where the expected rows are those of the latest fill alone.
class ListadoInspeccionesTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("INSPECC"), QStringLiteral("LINSPECC"), QStringLiteral("LGCNTROL"),
                              QStringLiteral("CLIENTE"), QStringLiteral("NOCONFM"), QStringLiteral("PROVEEDR")}));
        Modulo();
        for (const char *sentencia :
             {"CREATE TABLE ORDENF (NumeroOrden INTEGER PRIMARY KEY, CodigoCliente INTEGER, CodigoArticulo TEXT)",
              "CREATE TABLE UDADCOM (NumeroOrden INTEGER, Unidad INTEGER, CodigoProveedor INTEGER, CodigoArticulo "
              "TEXT, PRIMARY KEY (NumeroOrden, Unidad))",
              "CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, CodigoProveedor INTEGER, Fecha TEXT)",
              "CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, CodigoArticulo TEXT, Version TEXT, "
              "NumeroLote TEXT, PRIMARY KEY (NumeroRegistro, Linea))",
              "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (3, 'Talleres')",
              "INSERT INTO ORDENF VALUES (45, 3, 'M-1'), (2, 3, 'M-2')",
              "INSERT INTO UDADCOM VALUES (45, 2, 9, 'C-7'), (2, 45, 8, 'C-8')",
              "INSERT INTO ENTRADA VALUES (5, 1, '2026-03-10 00:00:00.000')",
              "INSERT INTO LENTRADA VALUES (5, 1, 'A-001', 'V1', 'L-9'), (5, 2, 'A-002', '', '')",
              "INSERT INTO LGCNTROL (Codigo, Linea, Especificacion, Instrumento) VALUES ('GC-01', 1, '9,5...10,5', "
              "'Calibre')"})
            Empresa(QString::fromLatin1(sentencia));
    }
    // Creates a table from a structure text and returns it open, or nullptr if creation fails. The
    // object is constructed with dueno, and the tests do not delete it. Callers check the result
    // before using it.
    TQVNTable *TablaTemporal(const QString &Estructura)
    {
        auto *tabla = new TQVNTable(&dueno);
        tabla->SetDatabaseName(QStringLiteral("QVNPDX"));
        // The counter gives every table of a test its own name, TMP1, TMP2 and so on, so header
        // and lines do not collide.
        tabla->SetTableName(QStringLiteral("TMP%1").arg(++tablas));
        return CreacionTablaOK(*tabla, Estructura, QStringLiteral("ADMIN")) ? (tabla->Open(), tabla) : nullptr;
    }
    void Informe(int Numero, const QString &Documento)
    {
        Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, CodigoGama) VALUES (?, ?, "
                               "'GC-01')"),
                {Numero, Documento});
    }
    // The header rows: report|document|account|customer|name|article|origin|line.
    QStringList Cabeceras(const TRangosInspeccion &Rangos)
    {
        // The pair is created at the first call and reused, so a test can list several ranges in
        // turn. Expected row counts therefore depend on each fill replacing the rows of the one
        // before.
        if (!temporal) {
            temporal = TablaTemporal(EstructuraCabeceraInspecciones());
            ltemporal = TablaTemporal(EstructuraLineasInspecciones());
        }
        // The stock lookup is replaced by a constant, which is why each expected row ends in 4
        // whatever its article.
        RellenarListadoInspecciones(*temporal, *ltemporal, Rangos, [](const QString &) { return 4.0; });
        QStringList filas;
        for (temporal->First(); !temporal->Eof(); temporal->Next()) {
            QStringList columnas;
            // The stock closes the row, after the origin line. Numeric columns without a value
            // read as 0, text columns as an empty string.
            for (const char *c : {"NumeroInforme", "NumeroDocumento", "CodigoCuenta", "CodigoCliente", "NombreCliente",
                                  "CodigoArticulo", "NumeroDocumentoOrigen", "LineaDocumentoOrigen", "StockArticulo"})
                columnas << temporal->FieldByName(QLatin1String(c))->AsString();
            filas << columnas.join(u'|');
        }
        return filas;
    }
    // Both stay null until Cabeceras runs; the test of the lines calls it before reading
    // ltemporal.
    TQVNTable *temporal = nullptr, *ltemporal = nullptr;
    int tablas = 0;
};

TEST_F(ListadoInspeccionesTest, CadaInformeSegunSuDocumento)
{
    // UC:45/2 takes supplier 9 and C-7 from unit 2 of order 45, and customer 3 from the order
    // itself.
    Informe(1, QStringLiteral("UC:45/2"));
    Informe(2, QStringLiteral("5/1"));
    Informe(3, QStringLiteral("5"));
    // An order has no line, so the origin line is 0, and the account is the order's customer, 3.
    Informe(4, QStringLiteral("OT:45"));
    EXPECT_EQ(
        Cabeceras({}),
        (QStringList{QStringLiteral("1|UC:45/2|9|3|Talleres|C-7|45|2|4"), QStringLiteral("2|5/1|1|0||A-001|5|1|4"),
                     QStringLiteral("3|5|1|0||A-001|5|1|4"), QStringLiteral("4|OT:45|3|3|Talleres|M-1|45|0|4")}));
}

TEST_F(ListadoInspeccionesTest, PorNumeroOPorDocumento)
{
    Informe(1, QStringLiteral("5/1"));
    Informe(2, QStringLiteral("5/2"));
    Informe(3, QStringLiteral("6/1"));
    Informe(4, QStringLiteral("OT:45"));
    TRangosInspeccion uno;
    // Equal bounds select a single report.
    uno.DesdeInforme = uno.HastaInforme = 2;
    EXPECT_EQ(Cabeceras(uno).size(), 1);
    // value(0) yields an empty string on an empty list, so a missing row fails the expectation
    // instead of indexing out of range.
    EXPECT_TRUE(Cabeceras(uno).value(0).startsWith(u"2|5/2|"));
    TRangosInspeccion entrada;
    // The range spans the lines of entry 5: 5/1 and 5/2 fall inside, 6/1 and OT:45 outside.
    entrada.DesdeDocumento = QStringLiteral("5/0000");
    entrada.HastaDocumento = QStringLiteral("5/9999");
    const QStringList filas = Cabeceras(entrada);
    // Must stop the test on a wrong size, since the next checks index both rows.
    ASSERT_EQ(filas.size(), 2);
    EXPECT_TRUE(filas[0].startsWith(u"1|5/1|"));
    EXPECT_TRUE(filas[1].startsWith(u"2|5/2|"));
}

TEST_F(ListadoInspeccionesTest, LasLineasLlevanLaCaracteristicaDeSuGama)
{
    Informe(1, QStringLiteral("5/1"));
    Empresa(QStringLiteral("INSERT INTO LINSPECC (NumeroInforme, Linea, LineaGamaControl, Descripcion, "
                           "DescripcionAmpliada, ValorMedio, Estado) VALUES (1, 4, 1, 'Diámetro', 'Exterior', '10,1', "
                           "'Aceptado'), (1, 7, 2, 'Aspecto', '', '', 'Pendiente')"));
    Cabeceras({});
    ASSERT_TRUE(ltemporal);
    QStringList lineas;
    for (ltemporal->First(); !ltemporal->Eof(); ltemporal->Next()) {
        QStringList columnas;
        for (const char *c : {"NumeroInforme", "Linea", "LineaInforme", "Descripcion", "ValorMedio", "Estado",
                              "Especificacion", "Instrumento", "CodigoGama"})
            columnas << ltemporal->FieldByName(QLatin1String(c))->AsString();
        lineas << columnas.join(u'|');
    }
    // Linea is renumbered 1, 2 while LineaInforme keeps 4, 7. The extended description follows a
    // line break even when empty. With no matching control-range line, specification, instrument
    // and range code stay blank.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("1|1|4|Diámetro\r\nExterior|10,1|Aceptado|9,5...10,5|Calibre|GC-01"),
                                   QStringLiteral("1|2|7|Aspecto\r\n||Pendiente|||")}));
}

TEST_F(ListadoInspeccionesTest, EtiquetasPorClasesDePiezasYCopias)
{
    auto *etiquetas = TablaTemporal(EstructuraEtiquetasInspeccion());
    ASSERT_TRUE(etiquetas);
    // Needed by PP:8/1 alone, whose delivery date comes from this order line; for 5/2 the date is
    // that of entry 5.
    Empresa(QStringLiteral("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea INTEGER, FechaEntrega TEXT, PRIMARY "
                           "KEY (NumeroPedido, Linea))"));
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (8, 1, '2026-04-02 00:00:00.000')"));
    // The fractions matter. Report 1 adds up to 7.6 + 2 + 1 + 0.5 = 11.1 pieces, and 2.5 in report
    // 2 sits exactly halfway between two copy counts.
    Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, Cantidad, CantidadDefectuosas, "
                           "CantidadRecuperable, CantidadRetenida) VALUES (1, '5/2', 7.6, 2, 1, 0.5), (2, 'PP:8/1', "
                           "2.5, 0, 0, 0)"));
    // Refills the same label table with the given options and reads it back. The date is cut to
    // its day and written in ISO form, so the time part does not enter the comparison.
    const auto leer = [&](const TOpcionesEtiquetas &Opciones) {
        RellenarEtiquetasInspeccion(*etiquetas, {}, Opciones);
        QStringList filas;
        for (etiquetas->First(); !etiquetas->Eof(); etiquetas->Next()) {
            QStringList columnas;
            for (const char *c :
                 {"NumeroInforme", "NumeroCopias", "Cantidad", "CodigoCuenta", "CodigoArticulo", "NumeroEntrada"})
                columnas << etiquetas->FieldByName(QLatin1String(c))->AsString();
            columnas
                << etiquetas->FieldByName(QStringLiteral("FechaEntrega"))->AsDateTime().date().toString(Qt::ISODate);
            filas << columnas.join(u'|');
        }
        return filas;
    };
    TOpcionesEtiquetas porCantidad;
    porCantidad.NumeroCopias = QStringLiteral("Por Cantidad");
    // Copies come from Cantidad, not from the sum of classes: 7.6 rounds to 8 although the label
    // shows 11,1. The half in 2.5 goes to the even neighbour, 2.
    EXPECT_EQ(leer(porCantidad), (QStringList{QStringLiteral("1|8|11,1|1|A-002|5|2026-03-10"),
                                              QStringLiteral("2|2|2,5|0||0|2026-04-02")}));
    TOpcionesEtiquetas ninguna;
    // With no class chosen the quantity is 0, yet both reports keep their label and the fixed
    // count of 3 copies applies.
    ninguna.Buenas = ninguna.Defectuosas = ninguna.Recuperables = ninguna.Retenidas = false;
    ninguna.NumeroCopias = QStringLiteral("3");
    EXPECT_EQ(leer(ninguna),
              (QStringList{QStringLiteral("1|3|0|1|A-002|5|2026-03-10"), QStringLiteral("2|3|0|0||0|2026-04-02")}));
}

TEST_F(ListadoInspeccionesTest, ObservacionesDeUnaNoConformidadSegunSuTipo)
{
    const QString destinos =
        ObservacionesAdicionalesNC(QStringLiteral("Inutilidad"), QStringLiteral("Chatarra"), {}, {});
    // One line per destination, with x before the chosen one and a dash before the rest.
    EXPECT_EQ(destinos.split(QStringLiteral("\r\n")),
              (QStringList{QStringLiteral("DESTINO DE LAS PIEZAS:"), QString(), QStringLiteral("- Sin Determinar"),
                           QStringLiteral("x Chatarra"), QStringLiteral("- Enviar a Cliente"),
                           QStringLiteral("- Enviar a Proveedor"), QStringLiteral("- Muestra")}));
    // None of the fixed texts contains a lower-case x, so the count is that of the marks.
    EXPECT_EQ(ObservacionesAdicionalesNC(QStringLiteral("Inutilidad"), QString(), {}, {}).count(u'x'), 5)
        << "sin destino, todos marcados";
    // For Normal the destination passed is ignored, and the text names the person in charge as
    // code and name.
    EXPECT_EQ(ObservacionesAdicionalesNC(QStringLiteral("Normal"), QStringLiteral("Chatarra"), QStringLiteral("3"),
                                         QStringLiteral("Ana")),
              u"RESPONSABLE DE LA ACCION CORRECTORA: \r\n3 - Ana");
}

TEST_F(ListadoInspeccionesTest, NoConformidadesDeUnRangoDeNumerosYFechas)
{
    auto *tabla = TablaTemporal(EstructuraNoConformidades());
    ASSERT_TRUE(tabla);
    // Target of II:3 below; through it the first non-conformity obtains 5/1 as its related
    // document.
    Informe(3, QStringLiteral("5/1"));
    Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Aceros')"));
    // Report 2 is dated 10:00 on the last day of the range, past the midnight that closes it, so
    // it is left out. Accounts 1 and 3 exist as a supplier and a customer respectively, never
    // both.
    Empresa(QStringLiteral("INSERT INTO NOCONFM (NumeroInforme, Fecha, Origen, NumeroDocumento, CodigoCuenta, TipoNC) "
                           "VALUES (1, '2026-03-10 00:00:00.000', 'Proveedor', 'II:3', 1, 'Normal'), (2, "
                           "'2026-03-31 10:00:00.000', 'Proveedor', 'RE:5/1', 1, 'Normal'), (3, '2026-03-20 "
                           "00:00:00.000', 'Cliente', 'OT:45', 3, 'Normal')"));
    TRangosNoConformidad rangos;
    rangos.DesdeFecha = QDate(2026, 3, 1);
    rangos.HastaFecha = QDate(2026, 3, 31);
    EXPECT_EQ(RellenarListadoNoConformidades(*tabla, rangos), 2) << "el último día cuenta desde su medianoche";
    QStringList filas;
    for (tabla->First(); !tabla->Eof(); tabla->Next()) {
        QStringList columnas;
        for (const char *c : {"NumeroInforme", "DocumentoRelacionado", "NumDocumento", "LinDocumento",
                              "CodigoProveedor", "NombreCuenta"})
            columnas << tabla->FieldByName(QLatin1String(c))->AsString();
        filas << columnas.join(u'|');
    }
    // Origen decides where the account's name is looked up: supplier 1 is Aceros, customer 3 is
    // Talleres. OT:45 splits into number 45 and an empty line, and has no related document.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1|5/1|3||0|Aceros"), QStringLiteral("3||45||0|Talleres")}));
}

TEST_F(ListadoInspeccionesTest, CertificadosAgrupadosPorDocumento)
{
    auto *cabecera = TablaTemporal(EstructuraCabeceraCertificados());
    auto *lineas = TablaTemporal(EstructuraLineasCertificados());
    ASSERT_TRUE(cabecera && lineas);
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LALBARAN")}));
    // Gives both lines of entry 5 the same batch, so that the article is what tells the delivery
    // lines apart.
    Empresa(QStringLiteral("UPDATE LENTRADA SET NumeroLote = 'L-9' WHERE Linea = 2"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroLote, Cantidad) VALUES "
                           "(100, 4, 'A-002', 'L-9', 3), (100, 5, 'A-001', 'L-9', 7), (100, 6, 'A-002', 'L-9', 2)"));
    // Reports 1 and 2 share document 5/2 and can be grouped; report 3 belongs to 5/1 and is not
    // selected.
    Empresa(QStringLiteral("INSERT INTO INSPECC (NumeroInforme, NumeroDocumento, CodigoGama, Cantidad) VALUES (1, "
                           "'5/2', 'GC-01', 10), (2, '5/2', 'GC-01', 5), (3, '5/1', 'GC-01', 1)"));
    // The extremes are spread so that report 2 holds both the lowest minimum and the highest
    // maximum.
    Empresa(QStringLiteral("INSERT INTO LINSPECC (NumeroInforme, Linea, LineaGamaControl, ValorMinimo, ValorMaximo, "
                           "ValorMedio) VALUES (1, 1, 1, '2.1', '3.0', '2,5'), (2, 1, 1, '1.9', '3.2', '2,6')"));
    TSeleccionCertificados seleccion;
    seleccion.Documentos = {QStringLiteral("5/2")};
    // The list ends in a comma, and the fill must accept the empty last piece.
    seleccion.LineasAlbaran = QStringLiteral("100/4,100/5,100/6,");
    ASSERT_EQ(RellenarCertificadosCalidad(*cabecera, *lineas, seleccion), 1);
    cabecera->First();
    QStringList valores;
    for (const char *c : {"NumeroDocumento", "NumeroInforme", "Cantidad", "NumeroAlbaran", "LineaAlbaran",
                          "CantidadAlbaran", "CodigoArticulo", "NumeroLote"})
        valores << cabecera->FieldByName(QLatin1String(c))->AsString();
    // The grouped certificate lists reports 1,2 and adds 10 + 5 = 15. Delivered quantity is 3 + 2
    // = 5, without the 7 of the other article, and the delivery line shown is the first match, 4.
    EXPECT_EQ(valores.join(u'|'), u"5/2|1,2|15|100|4|5|A-002|L-9");
    lineas->First();
    ASSERT_EQ(lineas->RecordCount(), 1);
    // Grouping keeps the smallest minimum, 1.9 against 2.1, and the largest maximum, 3.2 against
    // 3.0.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("ValorMinimo"))->AsString(), u"1.9");
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("ValorMaximo"))->AsString(), u"3.2");
    // The mean is not recalculated: it stays that of report 1, not 2,6 nor an average of the two.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("ValorMedio"))->AsString(), u"2,5");
    // Not grouped: one certificate a report; another batch: none of them.
    seleccion.Agrupar = false;
    EXPECT_EQ(RellenarCertificadosCalidad(*cabecera, *lineas, seleccion), 2);
    // The batch of 5/2 is L-9, so asking for L-1 excludes both reports.
    seleccion.Lotes = {QStringLiteral("L-1")};
    EXPECT_EQ(RellenarCertificadosCalidad(*cabecera, *lineas, seleccion), 0);
}

TEST_F(ListadoInspeccionesTest, GamasPorArticuloConSuHistorico)
{
    auto *cabecera = TablaTemporal(EstructuraCabeceraGamas());
    auto *lineas = TablaTemporal(EstructuraLineasGamas());
    ASSERT_TRUE(cabecera && lineas);
    ASSERT_TRUE(
        ExistenciaTablasOK({QStringLiteral("GCNTROL"), QStringLiteral("HGCNTROL"), QStringLiteral("ARTICULO")}));
    Empresa(QStringLiteral("INSERT INTO GCNTROL (Codigo, Descripcion) VALUES ('GC-01', 'Dimensional')"));
    Empresa(QStringLiteral("INSERT INTO LGCNTROL (Codigo, Linea, Descripcion) VALUES ('GC-01', 2, 'Aspecto')"));
    Empresa(QStringLiteral("INSERT INTO HGCNTROL (Codigo, Linea, Nivel, Modificacion) VALUES ('GC-01', 1, 'A', "
                           "'Alta'), ('GC-01', 2, 'B', 'Tolerancia')"));
    // An article holds several range codes in one field, one per text line. GC-99 has no row in
    // GCNTROL, so it adds no header and the count stays 1. Binding the value carries the line
    // breaks in.
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, CodigoGama) VALUES ('A-001', ?)"),
            {QStringLiteral("GC-01\r\nGC-99\r\n")});
    TSeleccionGamas seleccion;
    seleccion.DesdeArticulo = seleccion.HastaArticulo = QStringLiteral("A-001");
    seleccion.AgruparPorArticulo = false;
    ASSERT_EQ(RellenarListadoGamas(*cabecera, *lineas, seleccion), 1);
    cabecera->First();
    // 25 spaces and the five characters of A-001 make 30, and the range code follows. Header and
    // lines hold the same prefix, which is what links them.
    const QString prefijo = QString(25, u' ') + QStringLiteral("A-001GC-01");
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Prefijo"))->AsString(), prefijo);
    // History entries are joined in line order as level and change, with a line break after the
    // last one too.
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("DatosHistorico"))->AsString(), u"A: Alta\r\nB: Tolerancia\r\n");
    lineas->First();
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Prefijo"))->AsString(), prefijo);
    EXPECT_EQ(lineas->RecordCount(), 2);
    // By code, the lines keep their own numbers.
    TSeleccionGamas porCodigo;
    // Selecting by range code involves no article, so the prefix is the bare code, with no padding
    // in front.
    porCodigo.DesdeGama = porCodigo.HastaGama = QStringLiteral("GC-01");
    ASSERT_EQ(RellenarListadoGamas(*cabecera, *lineas, porCodigo), 1);
    lineas->Last();
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 2);
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Prefijo"))->AsString(), u"GC-01");
}

} // namespace
