// The Odette label listing's rows: serial numbers taken from the counter in
// one statement, the row's own number and its copies in the other modes, and
// the decorations the label layout prints; the listing form as the packing
// list opens it.
#include "MensajesEDIFixture.h"

#include <edi/ListadoEtiquetasOdette.h>
#include <edi/Odetleti.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class EtiquetasOdette : public MensajesEDIFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MensajesEDIFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({"ODETTE"}));
        Empresa("UPDATE PARAODET SET ContadorEtiquetas = 100, TipoContadorEtiquetas = 'Contador Etiquetas', "
                "DireccionRemitente = 'Fábrica, Vitoria'");
        Empresa("INSERT INTO ODETTE (CodigoEtiqueta, OpcNumeroDocumento, NumeroDocumento, OpcPeso, OpcFecha, Fecha, "
                "NumeroSerie, NumeroBultos, OpcNumeroSerie) VALUES ('00000007', 'Numero Pedido', 'P-7', '', "
                "'Fecha Envio', '2025-03-01', '70', '4', 'Etiq.Identificacion'), ('00000008', 'Numero Pedido', "
                "'P-8', 'KG', 'Fecha Envio', NULL, 'X', '2', 'Etiq.Maestra Multiple')");
    }
    // Code|NumeroSerie|NumeroCopias and the columns asked, of every label row in key order.
    QStringList Listadas(const TSeleccionEtiquetasOdette &Seleccion, std::initializer_list<const char *> Columnas,
                         int Esperadas)
    {
        auto tabla = TablaTemporal(EstructuraEtiquetasOdette());
        EXPECT_EQ(RellenarEtiquetasOdette(*tabla, Seleccion), Esperadas);
        QStringList filas;
        tabla->SetIndexFieldNames(QStringLiteral("CodigoEtiqueta;NumeroSerie"));
        for (tabla->First(); !tabla->Eof(); tabla->Next()) {
            QStringList columnas;
            for (const char *c : {"CodigoEtiqueta", "NumeroSerie", "NumeroCopias"})
                columnas << tabla->FieldByName(QLatin1String(c))->AsString();
            for (const char *c : Columnas)
                columnas << tabla->FieldByName(QLatin1String(c))->AsString();
            filas << columnas.join(u'|');
        }
        return filas;
    }
    static QString Contador() { return bd::Valor(QStringLiteral("SELECT ContadorEtiquetas FROM PARAODET")).toString(); }
};

// Two rows of three labels take 100 to 105 and leave 106; numbers another
// workstation took meanwhile are not handed out again. The typed send date
// prints on every label with the qualifier of the row's date option.
TEST_F(EtiquetasOdette, CounterLabelsTakeTheirNumbersFromTheCounterAtOnce)
{
    TSeleccionEtiquetasOdette seleccion;
    seleccion.FechaEnvio = QStringLiteral("31/01/2025");
    seleccion.Etiquetas = 3;
    seleccion.Copias = 2;
    QStringList esperadas;
    for (int n = 100; n < 106; ++n)
        esperadas << QStringLiteral("0000000%1|%2|2|D250131|31|01|25|%3|Fábrica, Vitoria")
                         .arg(n < 103 ? 7 : 8)
                         .arg(n)
                         .arg(n < 103 ? QStringLiteral("()") : QStringLiteral("(KG)"));
    EXPECT_EQ(Listadas(seleccion, {"Fecha", "Dia", "Mes", "Ano", "OpcPeso", "DireccionRemitente"}, 6), esperadas);
    EXPECT_EQ(Contador(), QStringLiteral("106"));

    EXPECT_EQ(ReservarContadorEtiquetasOdette(2).value_or(-1), 106);
    seleccion.Etiquetas = 1;
    EXPECT_EQ(Listadas(seleccion, {}, 2), (QStringList{"00000007|108|2", "00000008|109|2"}));
    EXPECT_EQ(Contador(), QStringLiteral("110"));
}

// No labels asked, an empty range: nothing listed and the counter kept.
TEST_F(EtiquetasOdette, NothingListedLeavesTheCounter)
{
    TSeleccionEtiquetasOdette ninguna;
    ninguna.Etiquetas = 0;
    EXPECT_EQ(Listadas(ninguna, {}, 0), QStringList());
    TSeleccionEtiquetasOdette fueraDeRango;
    fueraDeRango.Desde = QStringLiteral("00000009");
    EXPECT_EQ(Listadas(fueraDeRango, {}, 0), QStringList());
    EXPECT_EQ(Contador(), QStringLiteral("100"));
}

// Out of the counter mode a row keeps its own number and its labels are
// copies of one label row; "Codigo Etiqueta" gives the packages' range, a
// number that is no number neither (the table's whole numbers read 0 unset). Each row's own date, without
// one only the qualifier.
TEST_F(EtiquetasOdette, OwnNumberedLabelsAreCopiesOfOneRow)
{
    TSeleccionEtiquetasOdette seleccion;
    seleccion.Etiquetas = 3;
    seleccion.Copias = 2;
    for (const char *modo : {"Codigo Etiqueta", "No Definido"}) {
        Empresa("UPDATE PARAODET SET TipoContadorEtiquetas = ?", {QString::fromLatin1(modo)});
        const bool rango = QLatin1String(modo) == QLatin1String("Codigo Etiqueta");
        EXPECT_EQ(Listadas(seleccion, {"DesdeEtiqueta", "HastaEtiqueta", "Fecha", "OpcNumeroSerie"}, 2),
                  (QStringList{rango ? "00000007|70|6|71|74|D250301|(S)" : "00000007|70|6|0|0|D250301|(S)",
                               "00000008|0|6|0|0|D|(M)"}))
            << modo;
    }
    EXPECT_EQ(Contador(), QStringLiteral("100"));
}

// A delivery note's label names its note, line, customer, the customer's
// label format and the line's order; the symbols print as the options ask
// (both symbols also from the option as far as ODETTE's column holds it).
TEST_F(EtiquetasOdette, ADeliveryNotesLabelCarriesItsCustomerAndOrder)
{
    Empresa("UPDATE CLIENTE SET Instrucciones = 'ImpresoEtiquetaODETTE=ETQ-1234' WHERE Codigo = 1234");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido) VALUES (40, 1234, 'SU-40')");
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (30, 1234)");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroRegistro) VALUES (30, 2, 'A', 40)");
    Empresa("INSERT INTO ODETTE (CodigoEtiqueta, OpcNumeroDocumento, NumeroDocumento, OpcCantidad, OpcReferencia, "
            "OpcNumeroLote, IdtReferenciaProveedor) VALUES ('00000001', 'Numero AVIEXP', '30/2', 'PCE', 'Con Simbolo "
            "VSP', 'Con Simbolos VSP y A', '30S'), ('00000002', 'Numero DELINS', '9', '', 'Normal', 'Con Simbolo "
            "AQP', '')");
    TSeleccionEtiquetasOdette seleccion;
    seleccion.Hasta = QStringLiteral("00000002");
    auto tabla = TablaTemporal(EstructuraEtiquetasOdette());
    ASSERT_EQ(RellenarEtiquetasOdette(*tabla, seleccion), 2);
    tabla->SetIndexFieldNames(QStringLiteral("CodigoEtiqueta;NumeroSerie"));
    QStringList filas;
    for (tabla->First(); !tabla->Eof(); tabla->Next()) {
        QStringList columnas;
        for (const char *c : {"OpcNumeroDocumento", "NumeroAlbaran", "LineaAlbaran", "CodigoCliente", "CodigoImpreso",
                              "SuPedido", "OpcCantidad", "IdtReferenciaProveedor"})
            columnas << tabla->FieldByName(QLatin1String(c))->AsString();
        for (const char *simbolo : {"SimboloVSPReferencia", "SimboloVSPNumeroLote", "SimboloAQPNumeroLote"}) {
            QImage imagen;
            imagen.loadFromData(tabla->FieldByName(QLatin1String(simbolo))->Value().toByteArray());
            columnas << (imagen.isNull() ? QStringLiteral("-") : QString::number(imagen.width()));
        }
        filas << columnas.join(u'|');
    }
    EXPECT_EQ(filas, (QStringList{"(N)|30|2|1234|ETQ-1234|SU-40|(PCE)|(30S)|300|300|80", "(16K)|0|0|0|||||-|-|80"}));
}

// Opened by name on the labels the packing list wrote: their codes and date
// choice taken once; a send date that is no date lists nothing.
TEST_F(EtiquetasOdette, TheListingOpensOnThePackingListsLabels)
{
    EtiquetaOdetteDesde = QStringLiteral("00000007");
    EtiquetaOdetteHasta = QStringLiteral("00000008");
    FechaEnvioEtiquetasOdette = FechaEtiquetaOdette;
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fODETLETI")), abierto, QStringLiteral("fODETLETI"));
    auto *listado = dynamic_cast<TfODETLETI *>(abierto);
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->Caption(), QStringLiteral("Listado de Etiquetas ODETTE"));
    EXPECT_EQ(listado->DesdeCodigo->Text(), QStringLiteral("00000007"));
    EXPECT_EQ(listado->HastaCodigo->Text(), QStringLiteral("00000008"));
    EXPECT_EQ(listado->FechaEnvio->Text(), FechaEtiquetaOdette);
    EXPECT_EQ(EtiquetaOdetteDesde + EtiquetaOdetteHasta, QString());
    listado->FechaEnvio->SetText(QStringLiteral("31/02/2025"));
    listado->pbListarClick(listado);
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("¡Debe definir el Formato del Impreso"),
                           QStringLiteral("¡La fecha de Fecha Envio es incorrecta! Repita por favor.")}));
    EXPECT_EQ(Contador(), QStringLiteral("100"));
    listado->Close();
}

} // namespace
