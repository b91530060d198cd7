// The card payments query form against the gateway's loopback peer: one row
// per order (its latest operation), the situations kept by the check boxes,
// approval only with a response code of 0 to 99, refunds named, the total
// counting each order once, the approved payments marked once, in one unit of
// work, and a payment of another amount than the order's listed in red and
// never marked.
#include "TPVFixture.h"

#include <support/ImprimirQString.h>
#include <support/ventanas/PixelesRejilla.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/Pedicpag.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// One operation as the gateway's XML answer gives it. The amount is in cents, so "1999" is listed
// as 19.99. Estado "F" is a finished operation and "S" a requested one, and Tipo "3" is listed as
// a cancellation or refund.
QString Operacion(int Pedido, const char *Fecha, const char *Hora, const char *Importe, const char *Respuesta,
                  const char *Estado, const char *Tipo = "0")
{
    QString r = QStringLiteral("<Response><Ds_Order>%1</Ds_Order><Ds_Date>%2</Ds_Date><Ds_Hour>%3</Ds_Hour>"
                               "<Ds_Amount>%4</Ds_Amount>")
                    .arg(Pedido)
                    .arg(QString::fromLatin1(Fecha), QString::fromLatin1(Hora), QString::fromLatin1(Importe));
    // A null Respuesta leaves the whole element out, which is how an operation that has no
    // response code arrives.
    if (Respuesta)
        r += QStringLiteral("<Ds_Response>%1</Ds_Response>").arg(QString::fromLatin1(Respuesta));
    return r + QStringLiteral("<Ds_SecurePayment>1</Ds_SecurePayment><Ds_TransactionType>%1</Ds_TransactionType>"
                              "<Ds_State>%2</Ds_State></Response>")
                   .arg(QString::fromLatin1(Tipo), QString::fromLatin1(Estado));
}

class Pedicpag : public TPVFixture
{
protected:
    // The order matters: the company and its orders come first, then the clock, and the form last,
    // because it fills its dates when it is created.
    void SetUp() override
    {
        TPVFixture::SetUp();
        TextosRespuesta(QStringLiteral("0000=Transacción autorizada\r\n0190=Denegada\r\n099=Autorizada"));
        // Orders 17 to 20 exist. Number 21, which the gateway also returns in a test below, does
        // not, and its operation is listed all the same.
        for (const int n : {17, 18, 19, 20})
            Pedido(n);
        // The form's first dates come from this clock: 2 May 2024 gives the range 01/01/2024 to
        // 31/12/2024.
        Clock::Set(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
        SesionAplicacion.PlantillasNumericas[3] = QStringLiteral("#,##0.00");
        form.reset(TForm::Create<TfPEDICPAG>(nullptr));
    }
    // The reverse of SetUp: the form goes before the base fixture takes down what the form works
    // on, and the clock is given back for later tests.
    void TearDown() override
    {
        form.reset();
        Clock::Reset();
        TPVFixture::TearDown();
    }
    // The list's rows: order|state|time|amount|text.
    QStringList Filas()
    {
        QStringList filas;
        TQVNTable *t = form->Temporal;
        // This walks the form's own table, so its current row has moved to the end when the rows
        // have been read. A row must have an amount, because the converted value is used without
        // asking whether there is one.
        for (t->First(); !t->Eof(); t->Next())
            filas << t->FieldByName(QStringLiteral("NumeroPedido"))->AsString() + u'|' +
                         t->FieldByName(QStringLiteral("Estado"))->AsString() + u'|' +
                         t->FieldByName(QStringLiteral("Hora"))
                             ->Value()
                             .toDateTime()
                             .time()
                             .toString(QStringLiteral("HH:mm")) +
                         u'|' + Decimal::FromVariant(t->FieldByName(QStringLiteral("Importe"))->Value())->ToString() +
                         u'|' + t->FieldByName(QStringLiteral("TextoRespuesta"))->AsString();
        return filas;
    }
    // Calls the key handler directly, so the query runs without showing the window or giving it
    // the focus. The key is a variable because the handler is given it as one it may change.
    void F9()
    {
        Word tecla = vk::VK_F9;
        form->FormKeyDown(form.get(), tecla, {});
    }
    // Gives the order's payment date as text, or an empty text while it is unpaid. A date of
    // 1900-01-01 or earlier counts as no payment.
    QString Pagado(int Numero)
    {
        return Texto("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = ? AND FechaPagoTPVVirtual > "
                     "'1900-01-01'",
                     {Numero});
    }

    std::unique_ptr<TfPEDICPAG> form;
};

TEST_F(Pedicpag, OneRowPerOrderAndTheSituationsKept)
{
    EXPECT_EQ(form->Caption(), "Consulta de Pagos del TPV Virtual");
    EXPECT_EQ(form->EditDesdeFecha->Text(), "01/01/2024");
    EXPECT_EQ(form->EditHastaFecha->Text(), "31/12/2024");
    // Order 17 comes twice, with its later operation first, so a list that kept the last one read
    // would show 10.00 at 10:00 instead of 19.99 at 12:30.
    tpv.Guion({{QStringLiteral("respuestas"), QJsonArray{Operacion(17, "2024-04-30", "12:30", "1999", "0000", "F"),
                                                         Operacion(17, "2024-04-30", "10:00", "1000", "0000", "F"),
                                                         Operacion(18, "2024-04-30", "11:00", "500", "0190", "F"),
                                                         Operacion(19, "2024-04-29", "09:15", "700", nullptr, "F"),
                                                         Operacion(20, "2024-04-29", "00:00", "300", nullptr, "F", "3"),
                                                         Operacion(21, "2024-04-29", "08:00", "100", "0000", "S")}}});
    F9();
    const QJsonObject consulta = tpv.Peticion(1);
    // The peer tells here whether the signature of the request it received was valid.
    EXPECT_TRUE(consulta[QStringLiteral("firma_valida")].toBool());
    EXPECT_TRUE(consulta[QStringLiteral("dato")].toString().contains(
        QStringLiteral("<MonitorMasiva><Ds_Order>999999999999</Ds_Order><Ds_MerchantCode>999008881</Ds_MerchantCode>"
                       "<Ds_Terminal>1</Ds_Terminal><Ds_Fecha_inicio>2024-01-01-00.00.00.000000</Ds_Fecha_inicio>"
                       "<Ds_Fecha_fin>2024-12-31-00.00.00.000000</Ds_Fecha_fin>")));
    // Only the approved ones by default: the latest operation of 17; a finished
    // payment without a response code is not approved.
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("17|Aprobada|12:30|19.99|Transacción autorizada")})
        << mensajes.Textos().join(u"\n").toStdString();

    // The boxes change nothing until pbAplicar is pressed; after that the other situations appear
    // without a second F9.
    form->Finalizado->SetChecked(true);
    form->Solicitada->SetChecked(true);
    form->OtrasSituaciones->SetChecked(true);
    form->pbAplicar->Click();
    // Code 0190 is above 99, so 18 is finished but not approved. Order 19 has neither code nor
    // text. Order 20 has no code either, but its type gives it the refund text. Order 21 has an
    // approving code, yet its state keeps it as requested.
    EXPECT_EQ(Filas(),
              (QStringList{QStringLiteral("17|Aprobada|12:30|19.99|Transacción autorizada"),
                           QStringLiteral("18|Finalizado|11:00|5|Denegada"), QStringLiteral("19|Finalizado|09:15|7|"),
                           QStringLiteral("20|Finalizado|00:00|3|Anulación o Devolución"),
                           QStringLiteral("21|Solicitada|08:00|1|Transacción autorizada")}));
    // Both ends of the range are included: 18 to 19 leaves two rows.
    form->EditDesdeRegistro->SetText(QStringLiteral("18"));
    form->EditHastaRegistro->SetText(QStringLiteral("19"));
    form->pbAplicar->Click();
    EXPECT_EQ(Filas().size(), 2);

    // Orders 18 and 19: 5 + 7.
    form->pbTotales->click();
    EXPECT_EQ(form->EditTotalPagos->Caption(), "12,00 ");
    // The button works as a switch: pressed again, it puts the total back to zero.
    form->pbTotales->click();
    EXPECT_EQ(form->EditTotalPagos->Caption(), "0,00 ");
}

TEST_F(Pedicpag, ApprovedPaymentsAreMarkedOnce)
{
    // The order's total must equal the payment or it would not be marked: 19.99 at 0 % VAT is the
    // 1999 cents of the operation below.
    Linea(17, 1, "1", "19.99", "0");
    tpv.Guion({{QStringLiteral("respuestas"), QJsonArray{Operacion(17, "2024-04-30", "12:30", "1999", "0000", "F"),
                                                         Operacion(18, "2024-04-30", "11:00", "500", "0190", "F"),
                                                         Operacion(19, "2024-04-29", "09:15", "700", nullptr, "F")}}});
    form->Finalizado->SetChecked(true);
    F9();
    // The answer to the confirmation has to be in place before the press, and it is set again for
    // each later one.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    // Only 17 is marked: 18 was refused with 0190, and 19 is finished but has no response code,
    // although both are in the list.
    EXPECT_EQ(mensajes.Textos().last(), "1 pedidos actualizados.");
    // The order takes the operation's own date and time, 30 April at 12:30, and not the clock's 2
    // May at 9:00.
    EXPECT_TRUE(Pagado(17).startsWith(QStringLiteral("2024-04-30"))) << qPrintable(Pagado(17));
    EXPECT_TRUE(Pagado(17).contains(QStringLiteral("12:30"))) << qPrintable(Pagado(17));
    EXPECT_TRUE(Pagado(18).isEmpty());
    EXPECT_TRUE(Pagado(19).isEmpty());
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    // Order 17 is still listed as approved but already has its payment date, so nothing is left to
    // mark.
    EXPECT_EQ(mensajes.Textos().last(), "0 pedidos actualizados.");

    // Refused: nothing is asked of the database.
    mensajes.Respuestas = {QStringLiteral("NO")};
    const qsizetype antes = mensajes.Textos().size();
    form->pbActualizar2_EstadoPedidos->Click();
    // The one new message is the question itself; no count of updated orders follows it.
    EXPECT_EQ(mensajes.Textos().size(), antes + 1);
}

// The gateway approved 5.00 for order 18, whose amount to pay is 10.00: the
// operation is listed, its row in red, and the order stays unpaid beside 17,
// paid in full.
TEST_F(Pedicpag, APaymentOfAnotherAmountIsListedInRedAndMarksNothing)
{
    Linea(17, 1, "1", "19.99", "0");
    // The order comes to 10.00 and the gateway's 500 cents are 5.00. The code and state are those
    // of an approval, so the amount alone makes the difference.
    Linea(18, 1, "1", "10", "0");
    tpv.Guion({{QStringLiteral("respuestas"), QJsonArray{Operacion(17, "2024-04-30", "12:30", "1999", "0000", "F"),
                                                         Operacion(18, "2024-04-30", "11:00", "500", "0000", "F")}}});
    // The window is shown because this test looks at the pixels that the grid paints.
    form->show();
    F9();
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("17|Aprobada|12:30|19.99|Transacción autorizada"),
                                    QStringLiteral("18|Aprobada|11:00|5|Transacción autorizada")}));
    // The limits leave room for the softened edges of the letters, whose pixels are not pure red.
    const auto rojo = [](const QColor &c) { return c.red() > 160 && c.green() < 90 && c.blue() < 90; };
    // Row 0 is order 17 and must have no red pixel at all; row 1 is order 18 and needs at least
    // one.
    EXPECT_EQ(PixelesQue(CeldaRejilla(*form->DBGrid1, 0, 0), rojo), 0);
    EXPECT_GT(PixelesQue(CeldaRejilla(*form->DBGrid1, 1, 0), rojo), 0);
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    EXPECT_EQ(mensajes.Textos().last(), "1 pedidos actualizados.");
    EXPECT_FALSE(Pagado(17).isEmpty());
    EXPECT_TRUE(Pagado(18).isEmpty());
}

TEST_F(Pedicpag, GatewayErrorsAndMissingConfiguration)
{
    tpv.Guion({{QStringLiteral("error_consulta"), QStringLiteral("SIS0051")}});
    F9();
    EXPECT_EQ(mensajes.Textos().last(), "SIS0051: Autorizada");
    EXPECT_TRUE(Filas().isEmpty());
    // There is no 32 January, so the next F9 must stop before it reaches the gateway. The count of
    // requests is taken first to show it.
    form->EditDesdeFecha->SetText(QStringLiteral("32/01/2024"));
    const int peticiones = tpv.Peticiones();
    F9();
    EXPECT_EQ(tpv.Peticiones(), peticiones);
    Empresa("UPDATE PARAPEDI SET CfgTPVVirtual = NULL");
    F9();
    EXPECT_EQ(mensajes.Textos().last(), "Debe tener rellenados los parámetros de configuración del TPV Virtual para "
                                        "realizar la consulta");
    // The failed queries left the list empty, so even a confirmed update ends with a notice and
    // marks nothing.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbActualizar2_EstadoPedidos->Click();
    EXPECT_EQ(mensajes.Textos().last(), "No hay registros que actualizar.");
}

} // namespace

TEST_F(Pedicpag, TheUsersColumnLayoutIsKeptUntilRestored)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    // Reads the fields of the first three columns in the grid's present order. It goes through the
    // form member at each call, so it still works once the form has been replaced.
    const auto columnas = [this] {
        QStringList campos;
        for (int i = 0; i < 3; ++i)
            campos << form->DBGrid1->Columns().Items(i)->FieldName();
        return campos;
    };
    // FormClose is called by hand because that is where the question about the layout is asked;
    // the form is then destroyed and created again. Pointers taken from the earlier form are no
    // longer valid after this.
    const auto cerrarYAbrir = [this] {
        TCloseAction accion = TCloseAction::caFree;
        form->FormClose(form.get(), accion);
        // One window of the name at a time, as the program has.
        form.reset();
        form.reset(TForm::Create<TfPEDICPAG>(nullptr));
    };
    const QStringList original = columnas();
    ASSERT_EQ(original, (QStringList{"NumeroPedido", "Estado", "Fecha"}));
    // Does what a user does by dragging the first heading past the second.
    form->DBGrid1->View()->horizontalHeader()->moveSection(0, 1);
    mensajes.Respuestas = {QStringLiteral("SI")};
    cerrarYAbrir();
    // Closing a changed layout asks once, and the answer given above saves it for the next window.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")});
    EXPECT_EQ(columnas(), (QStringList{"Estado", "NumeroPedido", "Fecha"}));
    // Restoring acts on the open window at once, and it also outlives the next closing: the window
    // opened after it does not bring the saved order back.
    form->RestaurarConfiguracinOriginalRejilla1Click(nullptr);
    EXPECT_EQ(columnas(), original);
    cerrarYAbrir();
    EXPECT_EQ(columnas(), original);
}
