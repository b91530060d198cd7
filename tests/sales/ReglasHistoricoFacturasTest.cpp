// The invoice history's rules without a window: the controls each tax
// context leaves editable, "Zuzendu", the receipts' table and numbering, the
// stored rectified list and the checks of header and receipt.
#include <sales/ReglasHistoricoFacturas.h>

#include <QDateTime>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Calls the invoice history's rule functions directly with hand-made values, without database,
// form or fixture. Editability takes two steps: Tag looks up the group a control's name is listed
// in, and ControlEditable decides from that group and the tax context. The remaining tests pass
// amounts, states and field maps and compare the answer, or the list of warnings in its order.
int Tag(const QString &Control)
{
    for (const auto &[tag, nombres] : TagsControlesHistorico())
        if (nombres.contains(Control))
            return tag;
    // A control listed in no group gets 0, and ControlEditable is then asked about tag 0.
    return 0;
}

TEST(ReglasHistoricoFacturas, EachTaxContextLeavesItsControlsEditable)
{
    // The fields are, in order, whether the invoice is provisional, whether TBAI applies, and the
    // tax authority.
    const TContextoHistorico bizkaia{false, true, QStringLiteral("Bizkaia")};
    const TContextoHistorico gipuzkoa{false, true, QStringLiteral("Gipuzkoa")};
    const TContextoHistorico sinTBAI{false, false, {}};
    const TContextoHistorico provisionalSinTBAI{true, false, {}};
    struct Caso
    {
        TContextoHistorico Contexto;
        const char *Control;
        bool Editable;
    };
    // Bizkaia and Gipuzkoa part at the address, locked in the first and open in the second, while
    // the name is locked in both. Without TBAI the name opens too. A provisional invoice locks the
    // grid but leaves the rectified number open.
    const Caso casos[] = {
        {bizkaia, "EditNombre", false},
        {bizkaia, "EditRazonSocial", false},
        {bizkaia, "EditCIF", false},
        {bizkaia, "EditDireccion", false},
        {bizkaia, "EditNumeroFacturaRectificada", false},
        {bizkaia, "EditCodigoEntidad", true},
        {bizkaia, "EditCodigoIBAN", true},
        {bizkaia, "DBGrid1", true},
        {gipuzkoa, "EditDireccion", true},
        {gipuzkoa, "EditPais", true},
        {gipuzkoa, "EditNombre", false},
        {sinTBAI, "EditNombre", true},
        {sinTBAI, "DBGrid1", true},
        {provisionalSinTBAI, "DBGrid1", false},
        {provisionalSinTBAI, "EditNumeroFacturaRectificada", true},
        {sinTBAI, "EditNumeroFactura", false},
        {gipuzkoa, "EditFecha", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ControlEditable(Tag(QString::fromUtf8(c.Control)), c.Contexto), c.Editable)
            << c.Control << " " << c.Contexto.OrganismoTributario.toStdString() << " " << c.Contexto.Provisional;
}

TEST(ReglasHistoricoFacturas, ZuzenduOnlyInGipuzkoaAndArabaOnceSent)
{
    struct Caso
    {
        const char *Organismo;
        const char *Situacion;
        bool Ofrece;
    };
    // Authority and state must both fit: the state that opens the option in Gipuzkoa and Araba
    // does not in Bizkaia, and a pending, empty or annulled state does not open it.
    const Caso casos[] = {
        {"Gipuzkoa", "Enviado-Incorrecto", true}, {"Araba", "Enviado-Incorrecto", true},
        {"Gipuzkoa", "Pendiente", false},         {"Gipuzkoa", "", false},
        {"Araba", "Anulado-Correcto", false},     {"Bizkaia", "Enviado-Incorrecto", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(OfreceZuzendu({false, true, QString::fromUtf8(c.Organismo)}, QString::fromUtf8(c.Situacion)),
                  c.Ofrece)
            << c.Organismo << " " << c.Situacion;
    // Right authority and state, but TBAI off.
    EXPECT_FALSE(OfreceZuzendu({false, false, QStringLiteral("Gipuzkoa")}, QStringLiteral("Enviado-Incorrecto")));
}

TEST(ReglasHistoricoFacturas, ReceiptsTableAndPayablesNumbering)
{
    // PAGO needs both a negative amount and the SI; with either one missing the receipts are in
    // COBRO.
    EXPECT_EQ(TablaEfectosFactura(Decimal(-10), QStringLiteral("SI")), QStringLiteral("PAGO"));
    EXPECT_EQ(TablaEfectosFactura(Decimal(-10), QStringLiteral("NO")), QStringLiteral("COBRO"));
    EXPECT_EQ(TablaEfectosFactura(Decimal(10), QStringLiteral("SI")), QStringLiteral("COBRO"));
    // An order number of 7 is moved up by 100, and one of 150 stays as it is.
    EXPECT_EQ(NumeroOrdenPago(7), 107);
    EXPECT_EQ(NumeroOrdenPago(150), 150);
    // Empty entries and blanks around the numbers go, so a trailing comma leaves no empty last
    // item.
    EXPECT_EQ(ListaFacturasRectificadas(QStringLiteral("12,,13,")), QStringLiteral("12,13"));
    EXPECT_EQ(ListaFacturasRectificadas(QStringLiteral(" 5, 12,,,30 ,")), QStringLiteral("5,12,30"));
}

TEST(ReglasHistoricoFacturas, TheHeaderAndReceiptChecks)
{
    const QVariantMap e5{{QStringLiteral("CausaExencion"), QStringLiteral("E5")},
                         {QStringLiteral("Origen"), QStringLiteral("Nacional")}};
    EXPECT_EQ(AvisosCabeceraFactura(e5, true, QStringLiteral("Facturas")),
              QStringList{QStringLiteral("¡El valor E5 en la Causa de Exención implica Origen Intracomunitario!")});
    // The same map with the second argument false gives no warning.
    EXPECT_EQ(AvisosCabeceraFactura(e5, false, QStringLiteral("Facturas")), QStringList());
    const QVariantMap terceros{{QStringLiteral("EsFacturaTerceros"), QStringLiteral("SI")}};
    EXPECT_EQ(AvisosCabeceraFactura(terceros, true, QStringLiteral("Facturas")),
              (QStringList{QStringLiteral("¡En facturas de terceros debe introducir el Número de Factura Auxiliar!"),
                           QStringLiteral("¡No puede declarar una Factura de Terceros en esta serie!")}));
    // Here the second argument is false and both warnings still come: a rectified number asks for
    // type and key regardless of it.
    const QVariantMap rectificativa{{QStringLiteral("NumeroFacturaRectificada"), QStringLiteral("12,")}};
    EXPECT_EQ(AvisosCabeceraFactura(rectificativa, false, {}),
              (QStringList{QStringLiteral("¡Debe seleccionar el Tipo de Factura Rectificativa!"),
                           QStringLiteral("¡Debe seleccionar la Clave del Tipo de Factura!")}));

    QVariantMap efecto{{QStringLiteral("FechaVencimiento"), QVariant()},
                       {QStringLiteral("Importe"), 10},
                       {QStringLiteral("Situacion"), QStringLiteral("Remesable")}};
    EXPECT_EQ(AvisosEfecto(efecto, QStringLiteral("COBRO")),
              QStringList{QStringLiteral("¡ Debe introducir la fecha vencimiento !")});
    efecto[QStringLiteral("FechaVencimiento")] = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    EXPECT_EQ(AvisosEfecto(efecto, QStringLiteral("COBRO")), QStringList());
    // Remesable is accepted for a receivable and refused for a payable, with the same map.
    EXPECT_EQ(AvisosEfecto(efecto, QStringLiteral("PAGO")),
              QStringList{QStringLiteral("El dato introducido en el campo Situacion es incorrecto")});
}

} // namespace
