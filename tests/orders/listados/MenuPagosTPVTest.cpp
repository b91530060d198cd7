// "Consulta de Pagos del TPV Virtual" as a user meets it: opened from its menu
// item on the main window, asked with F9, filtered from the keyboard on the
// grid (the field chosen in its modal list), the approved payments marked once
// the filter is cancelled, and closed; no window waits for a person.
#include "../TPVFixture.h"
#include "ListadosPedidosFixture.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <orders/Pedicpag.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

class MenuPagosTPV : public ConTPV<MenuPedidosFixture>
{
protected:
    void SetUp() override
    {
        ConTPV<MenuPedidosFixture>::SetUp();
        RegistrarClaseForm(QStringLiteral("fPEDICPAG"), ClaseForm<TfPEDICPAG>());
        TextosRespuesta(QStringLiteral("0000=Transacción autorizada\r\n0190=Denegada"));
        for (const int n : {17, 18})
            PedidoCompleto(n);
        Clock::Set(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    }
    void TearDown() override
    {
        Clock::Reset();
        ConTPV<MenuPedidosFixture>::TearDown();
    }
    static QString Respuesta(int Pedido, const char *Hora, const char *Importe, const char *Codigo)
    {
        return QStringLiteral("<Response><Ds_Order>%1</Ds_Order><Ds_Date>2024-04-30</Ds_Date><Ds_Hour>%2</Ds_Hour>"
                              "<Ds_Amount>%3</Ds_Amount><Ds_Response>%4</Ds_Response><Ds_SecurePayment>1"
                              "</Ds_SecurePayment><Ds_TransactionType>0</Ds_TransactionType><Ds_State>F</Ds_State>"
                              "</Response>")
            .arg(Pedido)
            .arg(QString::fromLatin1(Hora), QString::fromLatin1(Importe), QString::fromLatin1(Codigo));
    }
    // Order|state of each row listed.
    static QStringList Filas(TfPEDICPAG &F)
    {
        QStringList filas;
        for (F.Temporal->First(); !F.Temporal->Eof(); F.Temporal->Next())
            filas << F.Temporal->FieldByName(QStringLiteral("NumeroPedido"))->AsString() + u'|' +
                         F.Temporal->FieldByName(QStringLiteral("Estado"))->AsString();
        F.Temporal->First();
        return filas;
    }
    QString Pagado(int Numero)
    {
        return EscalarEmpresa(QStringLiteral("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = ? AND "
                                             "FechaPagoTPVVirtual > '1900-01-01'"),
                              {Numero})
            .toString();
    }
};

} // namespace

TEST_F(MenuPagosTPV, FromItsMenuItemWithTheStandardKeys)
{
    // Nothing modal may open: the script has no answer for it.
    TModalScript Guion;
    auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("ConsultadePagosdelTPVVirtual1")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Caption(), "Consulta de Pagos del TPV Virtual");
    item->Click();
    auto *form = dynamic_cast<TfPEDICPAG *>(principal->Instancia(QStringLiteral("fPEDICPAG")));
    ASSERT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(form->Caption(), "Consulta de Pagos del TPV Virtual");
    form->Finalizado->SetChecked(true);

    tpv.Guion({{QStringLiteral("respuestas"),
                QJsonArray{Respuesta(17, "12:30", "10890", "0000"), Respuesta(18, "11:00", "500", "0190")}}});
    QTest::keyClick(form, Qt::Key_F9);
    EXPECT_EQ(tpv.Peticiones(), 1);
    EXPECT_EQ(Filas(*form), (QStringList{"17|Aprobada", "18|Finalizado"}))
        << mensajes.Textos().join(u'|').toStdString();

    // Ctrl+I on the grid, which selects whole rows: the field is chosen in
    // the list the filter shows, then the value is asked.
    Guion.Answer([](TForm &Lista) {
        EXPECT_EQ(Lista.Caption(), "Seleccione el campo");
        auto *campos = dynamic_cast<TListView *>(Lista.FindComponent(QStringLiteral("ListView1")));
        ASSERT_TRUE(campos);
        campos->setCurrentItem(campos->findItems(QStringLiteral("Estado"), Qt::MatchExactly).value(0));
        dynamic_cast<TButton *>(Lista.FindComponent(QStringLiteral("pbAceptar")))->Click();
    });
    form->DBGrid1->SetFocus();
    mensajes.Respuestas = {QStringLiteral("Aprobada")};
    QTest::keyClick(form, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Guion.Pending(), 0);
    EXPECT_EQ(Filas(*form), QStringList{"17|Aprobada"});

    // Marking waits until the filter is cancelled.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    EXPECT_EQ(mensajes.Textos().last(),
              "Debe cancelar el filtro para actualizar la situación de pagos de los pedidos.");
    EXPECT_TRUE(Pagado(17).isEmpty());
    form->CancelarFiltros1->Click();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    EXPECT_EQ(mensajes.Textos().last(), "1 pedidos actualizados.");
    EXPECT_TRUE(Pagado(17).startsWith(QStringLiteral("2024-04-30"))) << qPrintable(Pagado(17));
    EXPECT_TRUE(Pagado(18).isEmpty());

    form->pbSalir->Click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(principal->Instancia(QStringLiteral("fPEDICPAG")), nullptr);
    for (const TModalScript::TShown &mostrado : Guion.Shown())
        EXPECT_TRUE(mostrado.Answered) << "left waiting: " << mostrado.Name.toStdString();
}
