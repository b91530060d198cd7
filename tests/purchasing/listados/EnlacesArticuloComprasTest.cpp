// The article form's links open both purchasing line queries by name on its
// article and the last year, with the options the links choose, and apply
// them: the boxes they fill are the queries' own.
#include "../../warehouse/FormsAlmacenFixture.h"
#include "TablasConsultaEntradas.h"

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/listados/Ccomcrec.h>
#include <purchasing/listados/Ccomdped.h>
#include <purchasing/listados/Ccomlfac.h>
#include <warehouse/Almaarti.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Sets up two articles with order and receipt lines, so that a query opened from article A1 has
// lines of B2 to leave out.
class EnlacesArticuloCompras : public FormsAlmacenFixture
{
protected:
    void AntesDeArrancar() override
    {
        // The listings are registered before the program starts, because the article form's links
        // find the queries by name.
        FormsAlmacenFixture::AntesDeArrancar();
        RegistrarListadosCompras();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FormsAlmacenFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("PROVEEDR"), QStringLiteral("PEDIDOC"), QStringLiteral("LPEDIDOC"),
                                QStringLiteral("OORDEN"), QStringLiteral("MONEDA")}));
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A1', 'Tubo'), ('B2', 'Brida')");
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (1, 'Hierros del Norte')");
        Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Importe, "
                "Estado, Fecha) VALUES (1, 1, 1, 'A1', 5, 5, 'Pendiente', '2025-03-01'), (1, 2, 1, 'B2', 5, 5, "
                "'Pendiente', '2025-03-01'), (2, 1, 1, 'A1', 3, 3, 'Terminado', '2025-03-02')");
        for (const QString &tabla : TablasConsultaEntradas())
            Empresa(tabla);
        // This INSERT names no columns, so its values follow the column order in
        // TablasConsultaEntradas(); a column added or moved there breaks it.
        Empresa("INSERT INTO ENTRADA VALUES (1, '2025-03-10', 1, 1, 1, 'ALB-1')");
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Importe, "
                "NumeroPedido, LineaPedido, NumeroFactura) VALUES (1, 1, 1, 'A1', 2, 2, 1, 1, ''), (1, 2, 1, 'A1', 3, "
                "3, 2, 1, 'FP-1'), (1, 3, 1, 'B2', 1, 1, 1, 2, '')");
    }
    // Gives "document/line" in the order the dataset holds, so the comparisons check sorting as
    // well as content. The dataset is left at its end.
    static QStringList Claves(TClientDataSet &Copia, const char *Documento)
    {
        QStringList claves;
        for (Copia.First(); !Copia.Eof(); Copia.Next())
            claves << Copia.FieldByName(QLatin1String(Documento))->AsString() + u'/' +
                          Copia.FieldByName(QStringLiteral("Linea"))->AsString();
        return claves;
    }
};

TEST_F(EnlacesArticuloCompras, AmbasConsultasSeAbrenSobreElArticulo)
{
    // The links ask for the last year counted from today. With the clock fixed in April 2025, the
    // rows of March 2025 stay inside that year whenever the test runs.
    Clock::Set(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
    // The reset is tied to the scope because a failed ASSERT returns early, and the fixed clock
    // would then leak into later tests.
    const auto fin = OnScopeExit([] { Clock::Reset(); });
    auto *maestro = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(maestro);
    // The links take the article from the current record, so the form must stand on A1 before
    // either query is opened.
    ASSERT_TRUE(maestro->Table1->FindKey({QStringLiteral("A1")}));

    // Pending, planned and finished lines of the article, by delivery date.
    auto *pedidos = dynamic_cast<TfCCOMDPED *>(
        maestro->AbrirConsulta(QStringLiteral("Consulta de Detalle de Pedidos a Proveedor")));
    // The cast gives null both when no form was opened and when it is of another class; the
    // messages shown tell which.
    ASSERT_TRUE(pedidos) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(pedidos->EditHastaArticulo->Text(), QStringLiteral("A1"));
    EXPECT_TRUE(pedidos->Opcion(QStringLiteral("PorFechaEntrega"))->Checked());
    EXPECT_EQ(Claves(*pedidos->ClientDataSet1, "NumeroPedido"), QStringList({"1/1", "2/1"}));

    // Receipt lines of the article, invoiced or not, by receipt date.
    auto *entradas = dynamic_cast<TfCCOMCREC *>(
        maestro->AbrirConsulta(QStringLiteral("Consulta de Detalle de Entradas de Proveedor")));
    ASSERT_TRUE(entradas) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_TRUE(entradas->Opcion(QStringLiteral("PorFechaEntrada"))->Checked());
    // Both A1 lines of the receipt appear, with and without invoice, while 1/3 of article B2 stays
    // out.
    EXPECT_EQ(Claves(*entradas->ClientDataSet1, "NumeroRegistro"), QStringList({"1/1", "1/2"}));
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

} // namespace
