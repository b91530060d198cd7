// The commercial pages a document window declares before its own: the
// document's columns after the shared ones of their page, the forwarder's
// code and the packing marks where each document shows them, and the
// document's own pages after the shared ones.
#include <genew/maestros/DeclaracionMaestro.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Each page's caption and fields, in the order the window lays them out.
QStringList Paginas(const TDeclaracionMaestro &d)
{
    QStringList paginas;
    for (int i = 0; i < d.Paginas.size(); ++i) {
        QStringList campos;
        for (const TColumnaMaestro &c : d.Columnas)
            if (c.Pagina == i)
                campos << c.Campo;
        paginas << d.Paginas[i].second + u':' + campos.join(u',');
    }
    return paginas;
}

} // namespace

TEST(PaginasComerciales, EachDocumentsColumnsStandWhereItShowsThem)
{
    const QString moneda = QStringLiteral("Moneda:CodigoMoneda,Cambio");
    const QString agente = QStringLiteral("Agente:CodigoAgente,CodigoResponsableCuenta");
    const QString propia = QStringLiteral("Observaciones:Observaciones");
    const struct
    {
        TPaginasComerciales paginas;
        QStringList esperadas;
    } casos[] = {
        {{},
         {QStringLiteral("Descuentos:DtoComercial,DtoEspecial,DtoPPago,RgoFinanciacion"), moneda,
          QStringLiteral("Portes:CodigoTransporte,TipoPortes,ImportePortes,Reexpedidor,CodigoReexpedidor,Incoterms,"
                         "Seguros,Fletes"),
          QStringLiteral("Embalaje:TipoEmbalaje,ImporteEmbalaje,PorcentajeIVAPortes,PorcentajeRgoPortes,PesoNeto,"
                         "PesoBruto,NumeroBultos,MarcasEmbalaje,Volumen"),
          agente, propia}},
        {{.Descuentos = {{"ImporteAnticipo", "Anticipo"}, {"CodigoFPago", "F.Pago"}},
          .TituloTransporte = "Transporte",
          .Transporte = {{"PlazoEntrega", "Plazo Entrega"}},
          .CodigoReexpedidorAntesDe = "Fletes",
          .MarcasAntesDe = "ImporteEmbalaje"},
         {QStringLiteral("Descuentos:DtoComercial,DtoEspecial,DtoPPago,RgoFinanciacion,ImporteAnticipo,CodigoFPago"),
          moneda,
          QStringLiteral("Transporte:CodigoTransporte,TipoPortes,ImportePortes,Reexpedidor,Incoterms,Seguros,"
                         "CodigoReexpedidor,Fletes,PlazoEntrega"),
          QStringLiteral("Embalaje:TipoEmbalaje,MarcasEmbalaje,ImporteEmbalaje,PorcentajeIVAPortes,"
                         "PorcentajeRgoPortes,PesoNeto,PesoBruto,NumeroBultos,Volumen"),
          agente, propia}},
    };
    for (const auto &c : casos) {
        const TDeclaracionMaestro d = TMaestro("fPRUEBA", "PRUEBA", "Prueba")
                                          .Columna("Numero", "Número")
                                          .PaginasComerciales(c.paginas)
                                          .Pagina("PagObservaciones", "Observaciones")
                                          .Columna("Observaciones", "Observaciones");
        EXPECT_EQ(Paginas(d), c.esperadas);
        EXPECT_EQ(d.Columnas.first().Pagina, -1);
    }
}
