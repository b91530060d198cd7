// Step 2, the customer: customer 1 is typed into "Maestro de &Clientes" from
// the menu: a name with "Ñ", a CIF, 10 % commercial discount, payment method
// 1, currency Euro, freight "Pagados", the domestic account 0049-0001-56-1234567890 and its
// IBAN from the button. Each change of page saves it; without accounting
// parameters no ledger account is proposed, which is the only thing said.
// The bank's branch is in ENTIDAD as the banks' master will have put it.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNTable.h>
#include <masters/Factclie.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QComboBox>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A list's item chosen with the arrow keys, as the keyboard chooses it.
void Elegir(QWidget *Control, const QString &Texto)
{
    auto *lista = qobject_cast<QComboBox *>(Control);
    ASSERT_NE(lista, nullptr);
    lista->setFocus();
    const int destino = lista->findText(Texto);
    ASSERT_GE(destino, 0) << Texto.toStdString();
    for (int i = 0; i < lista->count() && lista->currentIndex() != destino; ++i)
        QTest::keyClick(lista, lista->currentIndex() < destino ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(lista->currentText(), Texto);
}

} // namespace

PASO_CAMINO(2, Cliente)
{
    const QString banco = EjecutarSentenciaSQL(
        QStringLiteral("INSERT INTO ENTIDAD (CodigoEntidad, CodigoSucursal, NombreEntidad, NombreSucursal, Poblacion) "
                       "VALUES ('0049', '0001', 'Banco Uno', 'Central', 'Madrid')"));
    ASSERT_FALSE(banco.startsWith(QStringLiteral("Error."))) << banco.toStdString();

    auto *clientes = Camino.Abrir<TfFACTCLIE>({QStringLiteral("Maestro de &Clientes")});
    ASSERT_NE(clientes, nullptr);
    const auto control = [clientes](const char *Campo) {
        return clientes->ControlCampo(QString::fromUtf8(Campo))->Widget();
    };
    const auto pagina = [clientes](const char *Nombre) {
        clientes->PageControl1->SetActivePage(clientes->Pagina(QString::fromUtf8(Nombre)));
        Application().ProcessMessages();
    };
    TCamino::Tecla(clientes, vk::VK_F5);
    ASSERT_EQ(clientes->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(clientes->EditCodigo->text(), QStringLiteral("1"));
    EXPECT_EQ(clientes->PageControl1->ActivePage(), clientes->Pagina(QStringLiteral("PaginaGeneral")));
    TCamino::Escribir(control("Nombre"), QStringLiteral("Cliente Uno Ñ"));
    TCamino::Escribir(control("RazonSocial"), QStringLiteral("Cliente Uno, S.L."));
    TCamino::Escribir(control("CIF"), QStringLiteral("B00000000"));
    TCamino::Escribir(control("Telefono"), QStringLiteral("910000000"));

    // The new customer is saved on leaving its first page.
    pagina("PaginaComercial");
    EXPECT_EQ(clientes->Table1->State(), TDataSetState::dsBrowse);
    Elegir(control("CodigoMoneda"), QStringLiteral("Euro"));
    TCamino::Escribir(control("DtoComercial"), QStringLiteral("10"));

    pagina("PagExpedicion");
    Elegir(control("TipoPortes"), QStringLiteral("Pagados"));
    EXPECT_FALSE(control("ImportePortesPorDefecto")->isEnabled());

    pagina("PaginaDomiciliacion");
    Elegir(control("CodigoFPago"), QStringLiteral("Giro a 30"));
    const std::pair<const char *, const char *> cuenta[] = {{"CodigoEntidad", "0049"},
                                                            {"CodigoSucursal", "0001"},
                                                            {"DigitosControl", "56"},
                                                            {"NumeroCuenta", "1234567890"}};
    for (const auto &[campo, valor] : cuenta)
        TCamino::Escribir(control(campo), QString::fromUtf8(valor));
    QTest::mouseClick(clientes->pbCalcular_IBAN, Qt::LeftButton);
    EXPECT_EQ(clientes->Table1->FieldByName(QStringLiteral("CodigoIBAN"))->AsString(),
              QStringLiteral("ES9200490001561234567890"));
    // Saving starts the next customer at once, which Esc leaves.
    QTest::mouseClick(clientes->pbConforme, Qt::LeftButton);
    TCamino::Tecla(clientes, vk::VK_ESCAPE);
    EXPECT_EQ(clientes->Table1->State(), TDataSetState::dsBrowse);
    clientes->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();

    const QStringList mensajes = Camino.Mensajes();
    EXPECT_FALSE(mensajes.isEmpty());
    for (const QString &m : mensajes)
        EXPECT_EQ(m, QStringLiteral("I: Debe introducir los parámetros de contabilidad para crear la cuenta "
                                    "automáticamente"));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Codigo, Nombre, CIF, DtoComercial, CodigoFPago, Tarifa, "
                                          "ModalidadIVA, Origen, TipoPortes, CodigoIBAN, CodigoMoneda, "
                                          "ifnull(CuentaContable, '') FROM CLIENTE")),
              QStringList{QStringLiteral("1|Cliente Uno Ñ|B00000000|10|1|1|Normal|Nacional|Pagados|"
                                         "ES9200490001561234567890|1|")});
}
