// Article movement tracking: the article by any of its codes, the default
// range, whole days, sale values from their delivery-note lines in either
// valuation, the traceability text and the situation at the range's end.
#include "FormsAlmacenFixture.h"

#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/Almaarti.h>
#include <warehouse/Almasart.h>
#include <warehouse/MDAlmacen.h>

#include <QHeaderView>
#include <QTableView>

using namespace qvn;
using namespace qvn::test;

namespace {

class Seguimiento : public FormsAlmacenFixture
{
protected:
    void SetUp() override
    {
        FormsAlmacenFixture::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN")}));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoEAN) VALUES "
                               "('A1', 'Tornillo', '4006381333931'), ('A0', 'Otro', '')"));
        const char *const filas[] = {
            "(1, '2025-03-01', 'EC', 0, 10, 6, 60, 0, 0, 10, 6)",
            // Sold on note 5, line 1, invoiced (7) from order 45/2; the note at rate 2.
            "(2, '2025-03-02', 'SV', 1, 4, 9, 36, 5, 1, 6, 6)",
            // Sold on note 6, whose line is gone.
            "(3, '2025-03-03', 'SV', 1, 2, 11, 22, 6, 1, 4, 6)",
            // Late on the range's last day.
            "(4, '2025-03-31 18:30:00', 'SV', 1, 7, 12, 84, 0, 0, -3, 6)",
            "(5, '2025-04-01', 'EC', 0, 3, 6, 18, 0, 0, 0, 6)",
        };
        for (const char *f : filas)
            Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, Fecha, TipoMovimiento, CodigoCuenta, Cantidad, "
                                   "Precio, Importe, NumeroDocumento, LineaDocumento, StockArticulo, PrecioMedio) "
                                   "VALUES ") +
                    QString::fromUtf8(f));
        Empresa(QStringLiteral("UPDATE MOVIMTO SET CodigoArticulo = 'A1', Hora = '1899-12-30'"));
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Cambio) VALUES (5, 2)"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Importe, NumeroFactura, NumeroRegistro, "
                               "LineaRegistro) VALUES (5, 1, 40, 7, 45, 2)"));
        form = AbrirForm<TfALMASART>(QStringLiteral("fALMASART"));
        ASSERT_TRUE(form);
    }
    void Aplicar(const QString &Articulo)
    {
        form->EditCodigoArticulo->SetText(Articulo);
        form->EditDesdeFecha->SetText(QStringLiteral("01/03/2025"));
        form->EditHastaFecha->SetText(QStringLiteral("31/03/2025"));
        form->pbAplicarClick(nullptr);
    }
    // Number, sale price and sale amount of each row listed, in order.
    QStringList Filas()
    {
        QStringList filas;
        TQVNQuery *m = form->Movimiento;
        for (m->First(); !m->Eof(); m->Next())
            filas << m->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' +
                         QString::number(m->FieldByName(QStringLiteral("PrecioVenta"))->AsFloat()) + u'|' +
                         QString::number(m->FieldByName(QStringLiteral("ImporteVenta"))->AsFloat()) + u'|' +
                         m->FieldByName(QStringLiteral("Trazabilidad"))->AsString();
        return filas;
    }
    TfALMASART *form = nullptr;
};

} // namespace

TEST_F(Seguimiento, TheRangeIsTheCurrentYearWithTwoDigits)
{
    const QString anio = QString::number(Clock::Today().year() % 100).rightJustified(2, u'0');
    EXPECT_EQ(form->EditDesdeFecha->Text(), QStringLiteral("1/1/") + anio);
    EXPECT_EQ(form->EditHastaFecha->Text(), QStringLiteral("31/12/") + anio);
    EXPECT_EQ(form->EditCodigoArticulo->Text(), QStringLiteral("A0"));
}

TEST_F(Seguimiento, SalesAreValuedFromTheirNoteLinesInEitherValuation)
{
    Aplicar(QStringLiteral("4006381333931"));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(form->EditCodigoArticulo->Text(), QStringLiteral("A1"));
    EXPECT_EQ(form->EditDescripcionArticulo->Text(), QStringLiteral("Tornillo"));
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("1|0|0|"), QStringLiteral("2|10|40|Fra:7, Reg.Ped:45/2"),
                                    QStringLiteral("3|11|22|"), QStringLiteral("4|12|84|")}));
    form->ValoracionEnMonedaBase->SetChecked(false);
    form->AplicarConsulta();
    EXPECT_EQ(Filas().value(1), QStringLiteral("2|20|80|Fra:7, Reg.Ped:45/2"));
    // Not invoiced: the order alone, without a separator.
    Empresa(QStringLiteral("UPDATE LALBARAN SET NumeroFactura = 0"));
    form->AplicarConsulta();
    EXPECT_EQ(Filas().value(1), QStringLiteral("2|20|80|Reg.Ped:45/2"));
}

// The ledger's columns are read of the catalogue once per schema: one added afterwards is listed.
TEST_F(Seguimiento, AColumnAddedToTheLedgerIsListed)
{
    Aplicar(QStringLiteral("A1"));
    EXPECT_FALSE(form->Movimiento->FindField(QStringLiteral("Marca")));
    Empresa(QStringLiteral("ALTER TABLE MOVIMTO ADD Marca VARCHAR(5)"));
    Empresa(QStringLiteral("UPDATE MOVIMTO SET Marca = 'M' WHERE Numero = 2"));
    // The session's buffer of catalogue answers emptied, as the next session starts.
    ModuloDatos->BufferDatabaseTXT.clear();
    Aplicar(QStringLiteral("A1"));
    ASSERT_TRUE(form->Movimiento->FindField(QStringLiteral("Marca")));
    ASSERT_TRUE(form->Movimiento->Locate(QStringLiteral("Numero"), 2));
    EXPECT_EQ(form->Movimiento->FieldByName(QStringLiteral("Marca"))->AsString(), QStringLiteral("M"));
}

TEST_F(Seguimiento, TheSituationIsTheLastRowsAndANegativeStockIsRed)
{
    Aplicar(QStringLiteral("A1"));
    EXPECT_EQ(form->EditTotalFecha->Text(), QStringLiteral("31/03/2025"));
    EXPECT_EQ(form->EditTotalStockArticulo->Text(), QStringLiteral("-3"));
    EXPECT_EQ(form->EditTotalImporte->Text(), QStringLiteral("-18,00"));
    EXPECT_EQ(form->EditTotalStockArticulo->palette().color(QPalette::Text), QColor(Qt::red));
    Aplicar(QStringLiteral("X9"));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No existe el artículo!")});
}

TEST(RangoHabitual, EndsOnTheLastDayOfTheMonth)
{
    const struct
    {
        QDate hoy;
        const char *desde, *hasta;
    } casos[] = {
        {QDate(2025, 3, 15), "31/03/2024", "31/03/2025"},
        {QDate(2024, 3, 15), "01/04/2023", "31/03/2024"},
        {QDate(2024, 2, 1), "01/03/2023", "29/02/2024"},
    };
    for (const auto &c : casos) {
        const auto [desde, hasta] = TfALMAARTI::RangoHabitual(c.hoy);
        EXPECT_EQ(desde, QString::fromUtf8(c.desde)) << c.hoy.toString().toStdString();
        EXPECT_EQ(hasta, QString::fromUtf8(c.hasta));
    }
}

TEST_F(Seguimiento, TheMasterOpensTrackingOnItsArticleApplied)
{
    Clock::Set(QDateTime(QDate(2025, 4, 15), QTime(10, 0)));
    const auto fin = OnScopeExit([] { Clock::Reset(); });
    auto *maestro = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(maestro);
    ASSERT_TRUE(maestro->Table1->FindKey({QStringLiteral("A1")}));
    auto *seguimiento = dynamic_cast<TfALMASART *>(maestro->AbrirConsulta(QStringLiteral("Seguimiento de Artículos")));
    ASSERT_TRUE(seguimiento);
    EXPECT_EQ(seguimiento->EditCodigoArticulo->Text(), QStringLiteral("A1"));
    EXPECT_EQ(seguimiento->EditDesdeFecha->Text(), QStringLiteral("30/04/2024"));
    EXPECT_EQ(seguimiento->EditHastaFecha->Text(), QStringLiteral("30/04/2025"));
    EXPECT_EQ(seguimiento->Movimiento->RecordCount(), 5);
    mensajes.Mostrados.clear();
    EXPECT_FALSE(maestro->AbrirConsulta(QStringLiteral("Consulta de Detalle de Pedidos de Cliente")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("¡El programa Consulta de Detalle de Pedidos de Cliente no está disponible "
                                         "en esta versión!")});
}

// A column the user moved is offered for keeping on closing, comes back on
// the next opening, and "Restaurar Configuración Original Rejilla" undoes it.
TEST_F(Seguimiento, TheUsersColumnLayoutIsKeptUntilRestored)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    const auto primeras = [this] {
        return form->DBGrid1->Columns().Items(0)->FieldName() + u'|' + form->DBGrid1->Columns().Items(1)->FieldName();
    };
    const QString original = primeras();
    form->DBGrid1->View()->horizontalHeader()->moveSection(0, 1);
    mensajes.Respuestas = {QStringLiteral("SI")};
    CerrarForm(form);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")});
    const QStringList campos = original.split(u'|');
    form = AbrirForm<TfALMASART>(QStringLiteral("fALMASART"));
    ASSERT_TRUE(form);
    EXPECT_EQ(primeras(), campos.value(1) + u'|' + campos.value(0));
    dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("RestaurarConfiguracinOriginalRejilla1")))->Click();
    CerrarForm(form);
    form = AbrirForm<TfALMASART>(QStringLiteral("fALMASART"));
    ASSERT_TRUE(form);
    EXPECT_EQ(primeras(), original);
}

// "Salir" and the warehouse's name keep their distance to the right edge when the window is resized.
TEST_F(Seguimiento, TheExitAndTheWarehouseNameFollowTheRightEdge)
{
    const auto margenes = [this] {
        QCoreApplication::processEvents();
        QStringList distancias;
        for (QWidget *control :
             {static_cast<QWidget *>(form->pbSalir), static_cast<QWidget *>(form->EditNombreAlmacen)})
            distancias << QString::number(control->parentWidget()->width() - control->geometry().right());
        return distancias;
    };
    const QStringList antes = margenes();
    for (int ancho : {form->width() + 240, form->width() - 120}) {
        form->resize(ancho, form->height());
        EXPECT_EQ(margenes(), antes) << ancho;
    }
}
