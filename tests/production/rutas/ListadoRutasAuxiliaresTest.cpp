// The auxiliary routes listing's print tables and the rules the route prints
// share: references split at "/", a whole quotation's range taking lines 10
// and 100, times in pieces an hour (none from a zero rate), the quotation
// line's quantity in the total time and the unit price, and the formats that
// belong to the route sheet report.
#include "RutasFixture.h"

#include <support/ImprimirQString.h>

#include <production/rutas/ListadoRutasAuxiliares.h>
#include <production/rutas/RutasAuxiliares.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ListadoRutasAuxiliaresTest : public RutasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RutasFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                QStringLiteral("COMPOAUX"), QStringLiteral("MARGNAUX"), QStringLiteral("LOFERTA"),
                                QStringLiteral("OFERTA")}));
        for (const char *referencia : {"1520/2", "1520/10", "1520/100", "1521/1"})
            Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion) VALUES (?, 'A', "
                    "'', 'Auxiliar')",
                    {QString::fromLatin1(referencia)});
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                "CodigoProceso, UnidadTiempo, TiempoEjecucionPrev, TiempoPreparacionPrev, Precio) VALUES ('1520/2', "
                "'A', '', 10, 'Interna', 'P1', 'P/Hora', 4, 0.5, 30), ('1520/2', 'A', '', 20, 'Interna', 'P1', "
                "'P/Hora', 0, 0, 30)");
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad) VALUES (1520, 2, 10)");
        cabecera = TablaTemporal(QStringLiteral("TMPRAUX"), EstructuraCabeceraRutasAuxiliares());
        lineas = TablaTemporal(QStringLiteral("TMPLRAUX"), EstructuraLineasRutasAuxiliares());
        ASSERT_TRUE(cabecera && lineas);
    }
    QString Cifra(const char *Campo)
    {
        return lineas->FieldByName(QString::fromLatin1(Campo))->AsBCD().Normalized().ToString();
    }
    TQVNTable *cabecera = nullptr, *lineas = nullptr;
};

TEST_F(ListadoRutasAuxiliaresTest, AWholeQuotationsRoutes)
{
    const TReferenciaOferta referencia = PartesReferenciaOferta(QStringLiteral("1520/3"));
    EXPECT_EQ(referencia.Oferta + u' ' + referencia.Linea, QStringLiteral("1520 3"));
    EXPECT_EQ(PartesReferenciaOferta(QStringLiteral("1520")).Linea, QString());
    TSeleccionRutasAuxiliares seleccion;
    seleccion.DesdeDocumento = QStringLiteral("1520/0");
    seleccion.HastaDocumento = QStringLiteral("1520/9999");
    EXPECT_EQ(RellenarListadoRutasAuxiliares(*cabecera, *lineas, seleccion), 3);
    QStringList documentos;
    for (cabecera->First(); !cabecera->Eof(); cabecera->Next())
        documentos << Texto(cabecera, "NumeroDocumento") + u'=' + Texto(cabecera, "NumeroDocumentoOrg") + u'/' +
                          Texto(cabecera, "LineaDocumentoOrg");
    EXPECT_EQ(documentos.join(u' '), QStringLiteral("1520/10=1520/10 1520/100=1520/100 1520/2=1520/2"));
}

TEST_F(ListadoRutasAuxiliaresTest, TimesAndPricesOfOperations)
{
    TSeleccionRutasAuxiliares seleccion;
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
    EXPECT_TRUE(EsFormatoHojaRutaAuxiliar(QStringLiteral("[LINEAS5]\r\nCamp=Precio")));
    EXPECT_FALSE(EsFormatoHojaRutaAuxiliar(QStringLiteral("[LINEAS]\r\nCamp=Precio")));
}

} // namespace
