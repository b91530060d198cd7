// The offer line query: what each line offered and what was ordered from it
// (at the line's price and the offer's rate), the validity range's open
// ends, the production order lines ranged by their component, the states
// asked for, and a title sorting descending then ascending.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <sales/RegistroVentas.h>
#include <supplierquotes/Oprodofe.h>
#include <supplierquotes/RegistroOfProveedor.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ConsultaOfertasProveedor : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfProveedor();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OFERTAP"), QStringLiteral("LOFERTAP"),
                                        QStringLiteral("PROVEEDR"), QStringLiteral("LPEDIDOC")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Hierros del Norte')");
        const QString anio = QString::number(Clock::Today().year());
        for (const auto &[numero, validez] : {std::pair{10, QString()}, {11, anio + QStringLiteral("-06-30")}})
            Empresa("INSERT INTO OFERTAP (NumeroOferta, Fecha, CodigoProveedor, NuestraReferencia, Cambio, "
                    "FechaValidez) VALUES (?, ?, 1, 'Obra 7', 2, ?)",
                    {numero, anio + QStringLiteral("-03-05"), validez.isEmpty() ? QVariant() : QVariant(validez)});
        Empresa("INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Dto1, "
                "Importe, Estado, FechaOferta) VALUES (10, 1, 'A-001', 'Tubo', 10, 5, 50, 25, 'Ofertada', ?), (10, 2, "
                "'B', 'Brida', 3, 1, 0, 3, 'Aceptada', ?), (10, 3, 'OF:120/30', 'Zincado', 1, 9, 0, 9, 'Ofertada', ?), "
                "(11, 1, 'A-001', 'Tubo', 1, 1, 0, 1, 'Ofertada', ?)",
                {anio + QStringLiteral("-03-05"), anio + QStringLiteral("-03-05"), anio + QStringLiteral("-03-05"),
                 anio + QStringLiteral("-03-05")});
        Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Cantidad, NumeroOferta, LineaOferta) VALUES (1, 1, 4, 10, "
                "1)");
        Empresa("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, CodigoComponente VARCHAR(30))");
        Empresa("INSERT INTO OORDEN VALUES (120, 30, 'Z-9')");
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOPRODOFE")), abierto, QStringLiteral("fOPRODOFE"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfOPRODOFE *>(abierto);
        ASSERT_NE(form, nullptr);
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        form = nullptr;
        NegocioFixture::TearDown();
    }
    // Offer/line, article, ordered quantity and amount of each row shown, in order.
    QStringList Filas()
    {
        QStringList filas;
        TClientDataSet &c = *form->ClientDataSet1;
        if (!c.Active())
            return filas;
        for (c.First(); !c.Eof(); c.Next()) {
            QStringList f;
            for (const char *campo :
                 {"NumeroOferta", "Linea", "CodigoArticulo2", "CantidadAceptada", "ImporteAceptado"})
                f << c.FieldByName(QLatin1String(campo))->DisplayText();
            filas << f.join(u'|');
        }
        return filas;
    }
    TfOPRODOFE *form = nullptr;
};

TEST_F(ConsultaOfertasProveedor, OfferedAndOrderedPerLine)
{
    form->Opcion(QStringLiteral("PorArticulo"))->SetChecked(true);
    form->pbAplicarClick(nullptr);
    // Only the offer without a validity date; the ordered 4 at 5 and rate 2, whatever the discount.
    EXPECT_EQ(Filas(), (QStringList{"10|1|A-001|4,00|40,00", "10|3|Z-9||"}));
    form->Situacion(QStringLiteral("Aceptadas"))->SetChecked(true);
    EXPECT_EQ(Filas().size(), 3);
    // An open end of the validity takes the offers without one too.
    form->EditHastaFValidez->SetText(QStringLiteral("31/12/") + QString::number(Clock::Today().year()));
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(Filas().size(), 4);
    // The production order line goes by its component.
    form->EditDesdeArticulo->SetText(QStringLiteral("A"));
    form->EditHastaArticulo->SetText(QStringLiteral("B"));
    form->pbAplicarClick(nullptr);
    EXPECT_EQ(Filas().size(), 3);
}

TEST_F(ConsultaOfertasProveedor, NoStateNoQuery)
{
    // Unchecking the last box is a click: the query says why it does not run.
    form->Situacion(QStringLiteral("Ofertadas"))->SetChecked(false);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos un Estado!")});
}

TEST_F(ConsultaOfertasProveedor, ATitleSortsDescendingThenAscending)
{
    form->EditHastaFValidez->SetText(QStringLiteral("31/12/") + QString::number(Clock::Today().year()));
    form->pbAplicarClick(nullptr);
    TColumn *numero = nullptr;
    for (int i = 0; i < form->DBGrid1->Columns().Count(); ++i)
        if (form->DBGrid1->Columns().Items(i)->FieldName() == u"NumeroOferta")
            numero = form->DBGrid1->Columns().Items(i);
    ASSERT_NE(numero, nullptr);
    form->DBGrid1TitleClick(numero);
    EXPECT_EQ(Filas().first().section(u'|', 0, 0), QStringLiteral("11"));
    form->DBGrid1TitleClick(numero);
    EXPECT_EQ(Filas().first().section(u'|', 0, 0), QStringLiteral("10"));
}

} // namespace
