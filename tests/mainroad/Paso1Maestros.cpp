// Step 1, the set-up: the first start made company 1; the currency, the
// payment method and the invoice series are typed into their masters from
// the menu, the VAT and surcharge rates into the global parameters, whose
// offer of a restart is declined: the rates tax the next documents of this
// same run (step 5), and the rows are in the company file.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/configuracion/Genepara.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A new grid row with F5, its cells typed from the first column on (an empty
// text passes a cell by), accepted, the next new row left with Esc.
void FilaRejilla(TFormMaestro *Form, const QStringList &Celdas)
{
    TCamino::Tecla(Form, vk::VK_F5);
    ASSERT_EQ(Form->Table1->State(), TDataSetState::dsInsert);
    QTableView *vista = Form->DBGrid1->View();
    for (const QString &celda : Celdas) {
        if (celda.isEmpty())
            QTest::keyClick(vista, Qt::Key_Tab);
        else
            TCamino::EscribirCelda(vista, celda);
    }
    Form->pbConforme->Click();
    TCamino::Tecla(Form, vk::VK_ESCAPE);
    EXPECT_EQ(Form->Table1->State(), TDataSetState::dsBrowse);
}

} // namespace

PASO_CAMINO(1, Maestros)
{
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    EXPECT_EQ(SesionAplicacion.CodigoUsuario, TCamino::Usuario());
    // A first start tells of the new look, and of nothing else.
    const QStringList primerInicio = Camino.Mensajes();
    ASSERT_EQ(primerInicio.size(), 1) << primerInicio.join(u'\n').toStdString();
    EXPECT_TRUE(primerInicio.first().contains(QStringLiteral(" tiene ahora un nuevo aspecto (tema ")));

    auto *monedas = Camino.Abrir<TFormMaestro>({QStringLiteral("Maestro de &Monedas")});
    ASSERT_NE(monedas, nullptr);
    // Code 1 is the counter's.
    FilaRejilla(monedas, {QString(), QStringLiteral("Euro"), QStringLiteral("EUR"), QStringLiteral("1"), QString(),
                          QStringLiteral("2"), QStringLiteral("EUR")});
    monedas->Item(QStringLiteral("Cerrar1"))->Click();

    auto *formasPago = Camino.Abrir<TFormMaestro>({QStringLiteral("Maestro de &Formas de Pago")});
    ASSERT_NE(formasPago, nullptr);
    TCamino::Tecla(formasPago, vk::VK_F5);
    ASSERT_EQ(formasPago->EditCodigo->text(), QStringLiteral("1"));
    const std::pair<const char *, const char *> pago[] = {
        {"Descripcion", "Giro a 30"}, {"NumeroEfectos", "1"}, {"DiasPrimero", "30"}, {"DiasCadencia", "0"}};
    for (const auto &[campo, valor] : pago)
        TCamino::Escribir(formasPago->ControlCampo(QString::fromUtf8(campo))->Widget(), QString::fromUtf8(valor));
    formasPago->pbConforme->Click();
    TCamino::Tecla(formasPago, vk::VK_ESCAPE);
    formasPago->Item(QStringLiteral("Cerrar1"))->Click();

    auto *series = Camino.Abrir<TFormMaestro>({QStringLiteral("Maestro de &Series")});
    ASSERT_NE(series, nullptr);
    // Code, description, payment method (none), VAT mode (its default), digits, function.
    FilaRejilla(series, {QStringLiteral("1"), QStringLiteral("Normal"), QString(), QString(), QStringLiteral("4"),
                         QStringLiteral("Facturas Normales")});
    series->Item(QStringLiteral("Cerrar1"))->Click();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    auto *parametros = Camino.Abrir<TfGENEPARA>({QStringLiteral("&Parámetros"), QStringLiteral("&Globales")});
    ASSERT_NE(parametros, nullptr);
    const std::pair<const char *, const char *> tipos[] = {
        {"IVA1", "21"}, {"IVA2", "10"}, {"IVA3", "4"}, {"Recargo1", "5,2"}, {"Recargo2", "1,4"}, {"Recargo3", "0,5"}};
    for (const auto &[campo, valor] : tipos)
        TCamino::Escribir(dynamic_cast<QWidget *>(parametros->FindComponent(QStringLiteral("Edit") + campo)),
                          QString::fromUtf8(valor));
    // Saving offers a restart for what truly needs one: not now.
    Camino.Responder({QStringLiteral("NO")});
    parametros->pbGrabar->Click();
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("C: Para hacer efectivos los cambios realizados puede ser necesario reiniciar "
                                         "la aplicación. ¿Desea hacerlo ahora?")});

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Codigo, Descripcion, Abreviatura, Decimales FROM MONEDA")),
              QStringList{QStringLiteral("1|Euro|EUR|2")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Codigo, Descripcion, NumeroEfectos, DiasPrimero FROM FPAGO")),
              QStringList{QStringLiteral("1|Giro a 30|1|30")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Codigo, NumeroDigitos, ModalidadIVA, Funcion FROM SERIE")),
              QStringList{QStringLiteral("1|4|Normal|Facturas Normales")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT IVA1, IVA2, IVA3, Recargo1, Recargo2, Recargo3 FROM PARAGENE")),
              QStringList{QStringLiteral("21|10|4|5.2|1.4|0.5")});
}
