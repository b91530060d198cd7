// The auxiliary routes listing's print tables and the rules the route prints
// share: references split at "/", a whole quotation's range taking lines 10
// and 100, times in pieces an hour (none from a zero rate), the quotation
// line's quantity in the total time and the unit price, and the formats that
// belong to the route sheet report.
#include "RutasFixture.h"

#include <support/ImprimirQString.h>

#include <production/rutas/HojaRutaAuxiliar.h>
#include <production/rutas/ListadoRutasAuxiliares.h>
#include <production/rutas/RutasAuxiliares.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fills the print tables of the auxiliary routes from a small set of routes, operations and
// quotation lines, then reads the rows back as text. Each test starts from the set-up's data,
// picks a range of references, runs the filling function and looks at the header and line tables
// it was handed. Figures are read from the row the line table stands on, so a Locate has to come
// before them. The route sheet report is tested on a fixture of its own, which seeds its own data
// and makes five other tables passed by position.
class ListadoRutasAuxiliaresTest : public RutasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RutasFixture::SetUp());
        // The inserts below write to these tables, so the set-up stops here when they can't be
        // had.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                QStringLiteral("COMPOAUX"), QStringLiteral("MARGNAUX"), QStringLiteral("LOFERTA"),
                                QStringLiteral("OFERTA")}));
        for (const char *referencia : {"1520/2", "1520/10", "1520/100", "1521/1"})
            Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion) VALUES (?, 'A', "
                    "'', 'Auxiliar')",
                    {QString::fromLatin1(referencia)});
        // Operation 10 makes 4 pieces an hour after half an hour of preparation; operation 20 has
        // a rate of 0, which can't be turned into hours a piece.
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                "CodigoProceso, UnidadTiempo, TiempoEjecucionPrev, TiempoPreparacionPrev, Precio) VALUES ('1520/2', "
                "'A', '', 10, 'Interna', 'P1', 'P/Hora', 4, 0.5, 30), ('1520/2', 'A', '', 20, 'Interna', 'P1', "
                "'P/Hora', 0, 0, 30)");
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad) VALUES (1520, 2, 10)");
        cabecera = TablaTemporal(QStringLiteral("TMPRAUX"), EstructuraCabeceraRutasAuxiliares());
        lineas = TablaTemporal(QStringLiteral("TMPLRAUX"), EstructuraLineasRutasAuxiliares());
        ASSERT_TRUE(cabecera && lineas);
    }
    // Reads the line table's current row. Normalizing drops trailing zeros, so 9 is compared as
    // "9" whatever scale the column has.
    QString Cifra(const char *Campo)
    {
        return lineas->FieldByName(QString::fromLatin1(Campo))->AsBCD().Normalized().ToString();
    }
    // Null until SetUp makes them; googletest builds a new fixture object for each test, so no
    // rows carry over from one test to the next.
    TQVNTable *cabecera = nullptr, *lineas = nullptr;
};

TEST_F(ListadoRutasAuxiliaresTest, AWholeQuotationsRoutes)
{
    const TReferenciaOferta referencia = PartesReferenciaOferta(QStringLiteral("1520/3"));
    // A reference without "/" has an empty line part. Qt compares a null and an empty QString as
    // equal, so either would pass below.
    EXPECT_EQ(referencia.Oferta + u' ' + referencia.Linea, QStringLiteral("1520 3"));
    EXPECT_EQ(PartesReferenciaOferta(QStringLiteral("1520")).Linea, QString());
    TSeleccionRutasAuxiliares seleccion;
    seleccion.DesdeDocumento = QStringLiteral("1520/0");
    seleccion.HastaDocumento = QStringLiteral("1520/9999");
    EXPECT_EQ(RellenarListadoRutasAuxiliares(*cabecera, *lineas, seleccion), 3);
    QStringList documentos;
    // The rows come in the text order of the reference, so 1520/100 is before 1520/2. The two Org
    // columns hold the parts split at "/".
    for (cabecera->First(); !cabecera->Eof(); cabecera->Next())
        documentos << Texto(cabecera, "NumeroDocumento") + u'=' + Texto(cabecera, "NumeroDocumentoOrg") + u'/' +
                          Texto(cabecera, "LineaDocumentoOrg");
    EXPECT_EQ(documentos.join(u' '), QStringLiteral("1520/10=1520/10 1520/100=1520/100 1520/2=1520/2"));
}

TEST_F(ListadoRutasAuxiliaresTest, TimesAndPricesOfOperations)
{
    TSeleccionRutasAuxiliares seleccion;
    // The same reference at both ends leaves a single route, which is why Linea alone is enough to
    // find a row below.
    seleccion.DesdeDocumento = seleccion.HastaDocumento = QStringLiteral("1520/2");
    RellenarListadoRutasAuxiliares(*cabecera, *lineas, seleccion);
    ASSERT_TRUE(lineas->Locate(QStringLiteral("Linea"), 1));
    // 4 pieces an hour: 0.25 h a piece; 10 pieces take 0.5 + 2.5 h; at 30 over 10 pieces a piece costs 9.
    EXPECT_EQ(QStringList({Cifra("TiempoEjecucionPrev"), Cifra("ProduccionHoraPrev"), Cifra("TiempoTotal"),
                           Cifra("PrecioUnitario"), Cifra("Valoracion")})
                  .join(u' '),
              QStringLiteral("0.25 4 3 9 22.5"));
    // A zero rate: no time a piece, nor a valuation that needs it (the columns keep their default).
    ASSERT_TRUE(lineas->Locate(QStringLiteral("Linea"), 3));
    EXPECT_EQ(QStringList({Cifra("TiempoEjecucionPrev"), Cifra("ProduccionHoraPrev"), Cifra("Valoracion")}).join(u' '),
              QStringLiteral("0 0 0"));
    EXPECT_EQ(lineas->RecordCount(), 6);
}

TEST_F(ListadoRutasAuxiliaresTest, FormatsOfTheRouteSheetReport)
{
    // Both texts ask for the same column, so the section heading alone decides.
    EXPECT_TRUE(EsFormatoHojaRutaAuxiliar(QStringLiteral("[LINEAS5]\r\nCamp=Precio")));
    EXPECT_FALSE(EsFormatoHojaRutaAuxiliar(QStringLiteral("[LINEAS]\r\nCamp=Precio")));
}

// The route sheet report's own print tables, made while no listing's are.
class HojaRutaAuxiliarDatosTest : public RutasFixture
{
};

TEST_F(HojaRutaAuxiliarDatosTest, TheRouteSheetReportsData)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("COMPOAUX"),
                                    QStringLiteral("MARGNAUX"), QStringLiteral("LOFERTA"), QStringLiteral("CLIENTE"),
                                    QStringLiteral("MARGEN")}));
    for (const char *referencia : {"1520/2", "1520/10", "1520/100"})
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES (?, 'A', '')",
                {QString::fromLatin1(referencia)});
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
            "CodigoProceso, Precio) VALUES ('1520/2', 'A', '', 10, 'Interna', 'P1', 30)");
    Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad) VALUES (1520, 2, 10)");
    // An external operation carries a supplier's code as its process, here 12, and that supplier's
    // name is what the report has to show.
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
            "CodigoProceso, Precio) VALUES ('1520/2', 'A', '', 30, 'Externa', '12', 4)");
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (3, 'Talleres Generales')");
    Empresa("UPDATE LOFERTA SET CodigoCliente = 3");
    Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad, PrecioCosto) VALUES (1520, 10, 1, 55)");
    QList<TQVNTable *> tablas;
    // One table per structure, in the order of the structures. The loading call and the checks
    // pick them by index, so a change in that order has to be followed here.
    for (int i = 0; i < EstructurasHojaRutaAuxiliar().size(); ++i)
        tablas << TablaTemporal(QStringLiteral("TMPHRA%1").arg(i), EstructurasHojaRutaAuxiliar()[i]);
    ASSERT_FALSE(tablas.contains(nullptr)) << mensajes.Lineas().join(u'|').toStdString();
    THojaRutaParametros parametros;
    // The range runs in text order: 1520/10, 1520/100, 1520/2. Taken as line numbers, 10 to 2
    // would be empty instead of giving three routes.
    parametros.DocumentoDesde = QStringLiteral("1520/10");
    parametros.DocumentoHasta = QStringLiteral("1520/2");
    // Thirty z's sort after the codes used here, which leaves the upper end of both ranges open.
    parametros.ArticuloHasta = parametros.RutaHasta = QString(30, u'z');
    parametros.OperacionesInternas = false;
    EXPECT_EQ(CargarHojaRutaAuxiliar({tablas[0], tablas[1], tablas[2], tablas[3], tablas[4]}, parametros), 3);
    // Internal operations left out; the external one named by its supplier.
    EXPECT_EQ(tablas[1]->RecordCount(), 1);
    EXPECT_EQ(Texto(tablas[1], "DescripcionProceso"), QStringLiteral("Tratamientos"));
    // A line's own cost is kept; one of 0 takes the route's; the customer's name is cut to 10.
    ASSERT_TRUE(tablas[4]->Locate(QStringLiteral("NumeroDocumento"), QStringLiteral("1520/10")));
    EXPECT_EQ(tablas[4]->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD().Normalized().ToString(),
              QStringLiteral("55"));
    ASSERT_TRUE(tablas[4]->Locate(QStringLiteral("NumeroDocumento"), QStringLiteral("1520/2")));
    EXPECT_EQ(Texto(tablas[4], "NombreCliente"), QStringLiteral("Talleres G"));
    // This quotation line was inserted without a cost, so a figure here comes from the route. The
    // check is that there is one, not how much it is.
    EXPECT_FALSE(tablas[4]->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD().IsZero());
}

} // namespace
