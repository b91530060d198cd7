// Step 17, production: article P-001 "Conjunto P-001" is typed into
// "Maestro de &Artículos"; work centre C1 (rate 30) and operator 1 (rate 15)
// are written by statement, as no master of theirs is built. From
// "Introducción de Pedidos de Cliente por Artículo" on P-001, "Maestro de
// Rutas" adds the standard route of P-001: operation 10, "Interna" at C1,
// set-up 0, 0.2 "Horas" a piece, timed; component sequence 10, A-001 x 2
// "Pieza" consumed at operation 10. The route's rows are read back. Then
// "Lanzamiento de Ordenes de Fabricación", opened through the launcher,
// launches 5 of P-001 on this route ("Conforme", the order document "NO"):
// order 1 "Abierta", its operation and its component are read back.
#include "CaminoPrincipal.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <orders/entrada/Pedipeda.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <production/lanzamiento/Prodorda.h>
#include <production/rutas/Prodruta.h>
#include <warehouse/Almaarti.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The article typed and saved in its master, which is closed again.
void ArticuloConjunto(TCamino &Camino)
{
    auto *articulos = Camino.Abrir<TfALMAARTI>({QStringLiteral("Maestro de &Artículos")});
    ASSERT_NE(articulos, nullptr);
    TCamino::Tecla(articulos, vk::VK_F5);
    ASSERT_EQ(articulos->Table1->State(), TDataSetState::dsInsert);
    TCamino::Escribir(articulos->EditCodigo, QStringLiteral("P-001"));
    TCamino::Escribir(articulos->ControlCampo(QStringLiteral("Descripcion"))->Widget(),
                      QStringLiteral("Conjunto P-001"));
    QTest::mouseClick(articulos->pbConforme, Qt::LeftButton);
    TCamino::Tecla(articulos, vk::VK_ESCAPE);
    ASSERT_EQ(articulos->Table1->State(), TDataSetState::dsBrowse);
    articulos->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
}

// A new line of the grid started by going down past its last row, the
// fields typed cell by cell, and "Aceptar".
void Linea(TfPRODRUTA &Rutas, TQVNDBGrid &Rejilla, const QList<std::pair<QString, QString>> &Celdas)
{
    Rejilla.SetFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(Rejilla.View(), Qt::Key_Down);
    for (const auto &[campo, texto] : Celdas) {
        TCamino::IrAColumna(Rejilla, campo);
        TCamino::EscribirCelda(Rejilla.View(), texto);
    }
    QTest::mouseClick(Rutas.pbConforme, Qt::LeftButton);
    // The next line waits, empty: "Cancelar" lets it go.
    QTest::mouseClick(Rutas.pbCancelar, Qt::LeftButton);
}

} // namespace

PASO_CAMINO(17, Produccion)
{
    ASSERT_NO_FATAL_FAILURE(ArticuloConjunto(Camino));
    TCamino::Sql(
        QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('C1', 'Centro uno', 30)"));
    TCamino::Sql(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, TarifaHoraria) VALUES (1, 'Operario uno', 15)"));

    auto *porArticulo = Camino.Abrir<TfPEDIPEDA>(
        {QStringLiteral("&Procesos"), QStringLiteral("Introducción de Pedidos de Cliente p&or Artículo")});
    ASSERT_NE(porArticulo, nullptr);
    TCamino::Escribir(porArticulo->EditCodigoArticulo, QStringLiteral("P-001"));
    porArticulo->Item(QStringLiteral("MaestrodeRutas1"))->Click();
    Application().ProcessMessages();
    TfPRODRUTA *rutas = nullptr;
    TComponent &registro = TApplicationRegistry::Instance();
    for (int i = registro.ComponentCount() - 1; i >= 0 && !rutas; --i)
        rutas = dynamic_cast<TfPRODRUTA *>(registro.Components(i));
    ASSERT_NE(rutas, nullptr) << Camino.Mensajes().join(u'|').toStdString();
    EXPECT_EQ(rutas->Caption(), QStringLiteral("Maestro de Rutas"));

    TCamino::Tecla(rutas, vk::VK_F5);
    ASSERT_EQ(rutas->Table1->State(), TDataSetState::dsInsert);
    TCamino::Escribir(rutas->EditCodigoP1, QStringLiteral("P-001"));
    TCamino::Escribir(rutas->EditCodigo, QString());
    TCamino::Escribir(rutas->ControlCampo(QStringLiteral("Descripcion"))->Widget(), QStringLiteral("Estándar"));
    // Entering the operations saves the header.
    ASSERT_NO_FATAL_FAILURE(Linea(*rutas, *rutas->DBGridOperaciones,
                                  {{QStringLiteral("NumeroOperacion"), QStringLiteral("10")},
                                   {QStringLiteral("CodigoProceso"), QStringLiteral("C1")},
                                   {QStringLiteral("TiempoPreparacionPrev"), QStringLiteral("0")},
                                   {QStringLiteral("TiempoEjecucionPrev"), QStringLiteral("0,2")},
                                   {QStringLiteral("UnidadTiempo"), QStringLiteral("Horas")},
                                   {QStringLiteral("OperacionCronometrada"), QStringLiteral("SI")}}));
    EXPECT_EQ(rutas->Table1->State(), TDataSetState::dsBrowse);
    rutas->PageControl1->SetActivePage(rutas->Pagina(QStringLiteral("PagComponentes")));
    ASSERT_NO_FATAL_FAILURE(Linea(*rutas, *rutas->DBGridComponentes,
                                  {{QStringLiteral("CodigoComponente"), QStringLiteral("A-001")},
                                   {QStringLiteral("Cantidad"), QStringLiteral("2")}}));
    rutas->Item(QStringLiteral("Cerrar1"))->Click();
    porArticulo->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoArticulo, '[' || CodigoRuta || ']', Descripcion, Situacion "
                                          "FROM RUTA")),
              QStringList{QStringLiteral("P-001|[]|Estándar|En Vigor")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoArticulo, NumeroOperacion, TipoOperacion, CodigoProceso, "
                                          "TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, "
                                          "OperacionCronometrada, Precio FROM OPERCION")),
              QStringList{QStringLiteral("P-001|10|Interna|C1|0|0.2|Horas|SI|0")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoArticulo, NumeroSecuencia, CodigoComponente, Cantidad, Tipo, "
                                          "NumeroOperacion FROM COMPONEN")),
              QStringList{QStringLiteral("P-001|10|A-001|2|Pieza|10")});

    // The order launched on the route.
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPRODORDA")), abierto, QStringLiteral("fPRODORDA"));
    auto *lanzamiento = dynamic_cast<TfPRODORDA *>(abierto);
    ASSERT_NE(lanzamiento, nullptr);
    EXPECT_EQ(lanzamiento->EditNumeroOrden->Text(), QStringLiteral("1"));
    TCamino::Escribir(lanzamiento->EditCantidad, QStringLiteral("5"));
    TCamino::Escribir(lanzamiento->EditCodigoArticulo, QStringLiteral("P-001"));
    Camino.Responder({QStringLiteral("NO")});
    QTest::mouseClick(lanzamiento->pbConforme, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("C: ¿Desea emitir el documento de la Orden de Fabricación ahora?")});
    EXPECT_EQ(lanzamiento->EditNumeroOrden->Text(), QStringLiteral("2"));
    lanzamiento->Close();
    Application().ProcessMessages();

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Situacion FROM ORDEN")),
              QStringList{QStringLiteral("1|P-001|5|Abierta")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, "
                                          "CodigoProceso, Cantidad, TiempoEjecucionPrev, UnidadTiempo, Tarifa FROM "
                                          "OORDEN")),
              QStringList{QStringLiteral("1|10|P-001|10|C1|5|0.2|Horas|30")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, "
                                          "Cantidad, Tipo FROM CORDEN")),
              QStringList{QStringLiteral("1|P-001|10|A-001|2|Pieza")});
}
