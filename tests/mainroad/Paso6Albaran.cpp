// Step 6, the delivery note: until the note form is on the road, order 1 is
// delivered whole through the sales module as that form will call it: the
// note's header from the order's (what both carry, dated today), its one
// line from the order line with the order's number and line, written with
// its stock movement in one unit of work. The sale leaves 90 of A-001 in
// stock, and the note's totals agree with the order's: base 90.00, VAT
// 18.90, total 108.90.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Decimal.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The value as GenerarAlbaran reads it: ISO dates, "." decimals.
QString TextoValor(const TField &Campo)
{
    const QVariant valor = Campo.AsVariant();
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime().toString(Qt::ISODate);
    if (valor.typeId() != QMetaType::QString)
        if (const std::optional<Decimal> numero = Decimal::FromVariant(valor))
            return numero->Normalized().ToString();
    return valor.toString();
}

// "Name=Value" of the fields of Origen's current row that Destino also has
// and that are set, but for those left out.
QStringList Comunes(TQVNTable &Origen, TQVNTable &Destino, const QStringList &Fuera)
{
    QStringList pares;
    for (TField *campo : Origen.FieldList())
        if (!campo->IsNull() && Destino.FindField(campo->FieldName()) && !Fuera.contains(campo->FieldName()))
            pares << campo->FieldName() + u'=' + TextoValor(*campo);
    return pares;
}

} // namespace

PASO_CAMINO(6, Albaran)
{
    ASSERT_NE(MDFacturacion, nullptr);
    TQVNTable *pedido = MDFacturacion->Pedido;
    TQVNTable *lineaPedido = MDFacturacion->LPedido;
    for (TQVNTable *tabla : {pedido, lineaPedido, MDFacturacion->Albaran, MDFacturacion->LAlbaran})
        ASSERT_TRUE(ModuloDatos->AbrirEIniciarTablaOK(tabla));
    ASSERT_TRUE(pedido->FindKey({1}));
    ASSERT_TRUE(lineaPedido->FindKey({1, 1}));

    // The company numbers its notes without series: series 1's first note is 1.
    const int numero = MDFacturacion->NuevoNumeroAlbaran(1);
    ASSERT_EQ(numero, 1);
    const QDateTime hoy(Clock::Today(), QTime(0, 0));
    const QStringList cabecera =
        QStringList{QStringLiteral("NumeroAlbaran=") + QString::number(numero),
                    QStringLiteral("Fecha=") + hoy.toString(Qt::ISODate), QStringLiteral("Hora=1899-12-30T00:00:00")} +
        Comunes(*pedido, *MDFacturacion->Albaran,
                {QStringLiteral("Fecha"), QStringLiteral("PesoNeto"), QStringLiteral("PesoBruto"),
                 QStringLiteral("NumeroBultos")});
    const QStringList linea =
        QStringList{QStringLiteral("Linea=1"), QStringLiteral("NumeroRegistro=1"), QStringLiteral("LineaRegistro=1")} +
        Comunes(*lineaPedido, *MDFacturacion->LAlbaran, {QStringLiteral("NumeroRegistro"), QStringLiteral("Linea")});
    EXPECT_EQ(MDFacturacion->GenerarAlbaran(TextoDeLineas(cabecera), linea.join(u'|'), QStringLiteral("Silenciosa")),
              numero);
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAlbaran, date(Fecha), CodigoCliente, Nombre, printf('%.2f', "
                                          "DtoComercial), CodigoFPago, CodigoMoneda FROM ALBARAN")),
              QStringList{QString::number(numero) + u'|' + hoy.date().toString(Qt::ISODate) +
                          QStringLiteral("|1|Cliente Uno Ñ|10.00|1|1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.CodigoArticulo, printf('%.2f', "
                                          "L.Cantidad), printf('%.2f', L.Precio), printf('%.2f', L.Importe), "
                                          "printf('%.2f', L.PorcentajeIVA), L.NumeroRegistro, L.LineaRegistro, "
                                          "L.CodigoCliente, M.TipoMovimiento, M.Cantidad, M.NumeroDocumento, "
                                          "M.LineaDocumento, M.StockArticulo FROM LALBARAN L JOIN MOVIMTO M ON "
                                          "M.Numero = L.NumeroMovimiento")),
              QStringList{QStringLiteral("1|1|A-001|10.00|10.00|100.00|21.00|1|1|1|SV|10|1|1|90")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT StockArticulo FROM MOVIMTO ORDER BY Numero DESC LIMIT 1")),
              QStringList{QStringLiteral("90")});

    TTotalesAlbaran totales{};
    MDFacturacion->CalculaTotalesAlbaran(numero, QStringLiteral("Todo"), false, totales);
    EXPECT_EQ(totales[taSubtotal].Rescaled(2).ToString(), "100.00");
    EXPECT_EQ(totales[taImporteDtoComercial].Rescaled(2).ToString(), "10.00");
    EXPECT_EQ(totales[taBaseImponible].Rescaled(2).ToString(), "90.00");
    EXPECT_EQ(totales[taImpuestos].Rescaled(2).ToString(), "18.90");
    EXPECT_EQ(totales[taTotalAlbaran].Rescaled(2).ToString(), "108.90");
    EXPECT_EQ(totales[taPorcentajeIVA1].Normalized().ToString(), "21");
}
