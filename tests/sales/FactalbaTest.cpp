// The delivery-note form on the program's main window: numbering with and
// without series and the key's range; lines posted with their stock
// movement (a sale, a return, the consignment pair) and replaced only when
// what the movement carries changed; a header change that re-posts every
// user line; invoiced notes and lines locked; and each post and deletion
// one unit of work that a failure leaves as it was.
#include "VentasFixture.h"
#include <support/ImprimirQString.h>
#include <support/SegundoPuesto.h>

#include <support/datos/BusquedaGrabada.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/DocumentoAlbaran.h>
#include <sales/DocumentosAlbaran.h>
#include <sales/Factalba.h>
#include <sales/Factgrec.h>
#include <sales/Factiped.h>
#include <sales/Factlalb.h>
#include <sales/Factpvot.h>
#include <sales/Gsatiavi.h>
#include <sales/MDFacturacion.h>
#include <sales/RegistroVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

class FactalbaTest : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarFormsVentas();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                                QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"), QStringLiteral("TARIFA"),
                                QStringLiteral("SERIE"), QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"),
                                QStringLiteral("MONEDA"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                                QStringLiteral("FACTURA"), QStringLiteral("RECIBO"), QStringLiteral("RELACION")}));
        SesionAplicacion.DecimalesMonedaBase = 2;
        ModuloDatos->PorcentajeIVA[1] = Decimal(21);
        // A second workstation works on the first one's company as it stands.
        if (!SegundoPuesto::EnSegundoPuesto())
            Sembrar();
        Abrir();
    }
    void Sembrar()
    {
        Empresa("DELETE FROM PARAFACT");
        Empresa("INSERT INTO PARAFACT (IdRegistro, Series, ControlRiesgosCliente) VALUES (1, 'NO', 'NO')");
        Empresa("DELETE FROM PARAALMA");
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')");
        Empresa("DELETE FROM MONEDA");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, DtoComercial, Tarifa, ModalidadIVA, "
                "Origen, TipoPortes) VALUES (1, 'Uno', 1, 1, 10, 1, 'Normal', 'Nacional', 'Pagados')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('A-001', 'Tornillo', 1)");
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A-001', 1, 10)");
    }
    void Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fFACTALBA")), abierto, QStringLiteral("fFACTALBA"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfFACTALBA *>(abierto);
        ASSERT_NE(form, nullptr);
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        if (!ficheroTexto.isEmpty()) {
            QFile::remove(ficheroTexto);
            TModuloDatos::DialogosArchivo() = {};
        }
        NegocioFixture::TearDown();
    }
    // The notes written to "ALBARAN.TXT" (a file of the temporary folder), which the file dialogs then name.
    void ExportarATexto()
    {
        ficheroTexto =
            QDir(QDir::tempPath()).filePath(QStringLiteral("ALBARAN-%1.TXT").arg(QCoreApplication::applicationPid()));
        TModuloDatos::DialogosArchivo().Guardar = [this](const QString &, const QString &, const QString &) {
            return ficheroTexto;
        };
        TModuloDatos::DialogosArchivo().Abrir = [this](const QString &, const QString &, const QString &) {
            return ficheroTexto;
        };
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->pbExportarClick(nullptr);
        ASSERT_TRUE(QFile::exists(ficheroTexto));
    }
    TField *C(const char *Campo) { return form->Table1->FieldByName(QString::fromUtf8(Campo)); }
    TField *L(const char *Campo) { return form->Table2->FieldByName(QString::fromUtf8(Campo)); }

    // A new note of customer 1 dated 2025-03-03, posted through the form.
    void NuevaNota()
    {
        form->AgregarDocumentoClick(nullptr);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
        C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
        C("CodigoCliente")->SetAsInteger(1);
        ASSERT_TRUE(form->Reglas().DefectosCliente(1));
        form->GrabarDatos(form->Table1);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    }
    // A line typed as the grid does: the article, then the quantity, then the post.
    void NuevaLinea(const QString &Articulo, const char *Cantidad)
    {
        form->Table2->Append();
        L("CodigoArticulo")->SetAsString(Articulo);
        ASSERT_TRUE(form->Reglas().ValidacionLinea(QStringLiteral("CodigoArticulo")));
        L("Cantidad")->SetAsString(QString::fromLatin1(Cantidad));
        ASSERT_TRUE(form->Reglas().ValidacionLinea(QStringLiteral("Cantidad")));
        form->GrabarDatos(form->Table2);
        form->Table2->Cancel(); // the next line the post started
    }
    // The line's field changed and posted, as leaving its column and the grid.
    void Cambiar(int Linea, const char *Campo, const QString &Valor)
    {
        ASSERT_TRUE(form->Table2->FindKey({C("NumeroAlbaran")->AsInteger(), Linea}));
        form->Table2->Edit();
        L(Campo)->SetAsString(Valor);
        ASSERT_TRUE(form->Reglas().ValidacionLinea(QString::fromLatin1(Campo)));
        form->GrabarDatos(form->Table2);
    }
    QStringList Filas(const QString &Sentencia) { return FilasTexto(*Conexion(QStringLiteral("Database")), Sentencia); }
    // Each line with its movements: line, quantity, price, amount, movement type, quantity and date.
    QStringList Movimientos()
    {
        return Filas(QStringLiteral(
            "SELECT L.Linea, L.Cantidad, L.Precio, L.Importe, M.TipoMovimiento, M.Cantidad, date(M.Fecha) FROM "
            "LALBARAN L LEFT JOIN MOVIMTO M ON M.Numero IN (L.NumeroMovimiento, L.NumeroMovimientoEntrada) ORDER BY "
            "L.Linea, M.Numero"));
    }

    // The note's lines as the grid holds them after a post and as the table stores them: line, amount and movement.
    void LineasEnPantallaComoGuardadas()
    {
        QStringList enPantalla;
        for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next())
            enPantalla << QStringList{L("Linea")->AsString(), L("Importe")->AsBCD().Normalized().ToString(),
                                      L("NumeroMovimiento")->AsString()}
                              .join(u'|');
        EXPECT_EQ(enPantalla, Filas(QStringLiteral("SELECT Linea, Importe, NumeroMovimiento FROM LALBARAN WHERE "
                                                   "NumeroAlbaran = %1 ORDER BY Linea")
                                        .arg(C("NumeroAlbaran")->AsInteger())));
    }

    TfFACTALBA *form = nullptr;
    QString ficheroTexto;
};

} // namespace

// With the note form active its own menu joins the main window's menus:
// "Aplicación" stays first, with "Salir" and "Configuración Personal" in it.
TEST_F(FactalbaTest, TheNotesMenuJoinsTheMainMenusWithoutReplacingAplicacion)
{
    form->Show();
    form->BringToFront();
    QCoreApplication::processEvents();
    QStringList mostrados;
    for (const QAction *accion : principal->MainMenu1->actions())
        mostrados << accion->text();
    ASSERT_TRUE(mostrados.contains(QStringLiteral("&Observaciones"))) << mostrados.join(u'|').toStdString();
    EXPECT_EQ(mostrados.value(0), QStringLiteral("&Aplicación")) << mostrados.join(u'|').toStdString();
    QStringList aplicacion;
    for (const QAction *accion : principal->MainMenu1->actions().value(0)->menu()->actions())
        aplicacion << accion->text();
    EXPECT_TRUE(aplicacion.contains(QStringLiteral("&Salir"))) << aplicacion.join(u'|').toStdString();
    EXPECT_TRUE(aplicacion.contains(QStringLiteral("Configuración &Personal"))) << aplicacion.join(u'|').toStdString();
}

TEST_F(FactalbaTest, ANoteIsNumberedByItsSeriesOrAsTheHighestPlusOne)
{
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (41, 1)");
    form->Table1->Refresh();
    NuevaNota();
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 42);
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, Nombre, date(Fecha), CodigoFPago, DtoComercial, TipoPortes FROM ALBARAN "
                    "WHERE NumeroAlbaran = 42"),
              QStringList{QStringLiteral("42|Uno|2025-03-03|1|10|Pagados")});

    Empresa("UPDATE PARAFACT SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, FormaPago) VALUES (12, 6, 3)");
    form->AgregarDocumentoClick(nullptr);
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Serie"));
    const struct
    {
        const char *tecleado;
        QString aviso, etiqueta, numero;
    } casos[] = {
        {"99", QStringLiteral("¡ No existe la Serie !"), QStringLiteral("Serie"), QString()},
        {"12", QString(), QStringLiteral("Nº Albarán"), QStringLiteral("120001")},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        form->EditCodigo->setText(QString::fromLatin1(c.tecleado));
        try {
            form->CampoClaveDocumentoExit(nullptr);
        } catch (const EAbort &) {
        }
        EXPECT_EQ(mensajes.Textos().join(u'|'), c.aviso) << c.tecleado;
        EXPECT_EQ(form->LabelClave->Caption(), c.etiqueta) << c.tecleado;
        EXPECT_EQ(C("NumeroAlbaran")->AsString(), c.numero) << c.tecleado;
    }
    EXPECT_EQ(form->Reglas().FormaPagoSerie, 3);
    form->pbCancelarDocumentoClick(nullptr);

    // Without series the key is typed: only a whole number from 1 to 9999999999.
    Empresa("UPDATE PARAFACT SET Series = 'NO'");
    form->AgregarDocumentoClick(nullptr);
    for (const char *tecleado : {"12a", "0", "99999999999"}) {
        mensajes.Mostrados.clear();
        form->EditCodigo->setText(QString::fromLatin1(tecleado));
        EXPECT_THROW(form->CampoClaveDocumentoExit(nullptr), EAbort) << tecleado;
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ El valor debe estar entre 1 y 9999999999 !")})
            << tecleado;
    }
    form->pbCancelarDocumentoClick(nullptr);
}

TEST_F(FactalbaTest, EachLineMovesStockAndOnlyWhatItsMovementCarriesReplacesIt)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|10|10|100|SV|10|2025-03-03")})
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(form->EditTotalAlbaran->Caption(), QStringLiteral("108,90"));
    const auto movimiento = [this] {
        return EscalarEmpresa("SELECT NumeroMovimiento FROM LALBARAN WHERE Linea = 1").toInt();
    };
    const int primero = movimiento();

    Cambiar(1, "Precio", QStringLiteral("12"));
    EXPECT_EQ(movimiento(), primero);
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|10|12|120|SV|10|2025-03-03")});
    Cambiar(1, "Cantidad", QStringLiteral("-2"));
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|-2|12|-24|EDV|2|2025-03-03")});
    LineasEnPantallaComoGuardadas();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 1);

    // A consignment customer's note moves the pair; deleting the line takes both.
    Empresa("UPDATE CLIENTE SET CodigoAlmacenConsignacion = 'DEP'");
    NuevaNota();
    EXPECT_EQ(C("CodigoAlmacenEntrada")->AsString(), QStringLiteral("DEP"));
    NuevaLinea(QStringLiteral("A-001"), "5");
    EXPECT_EQ(Filas("SELECT M.TipoMovimiento, M.CodigoAlmacen FROM LALBARAN L JOIN MOVIMTO M ON M.Numero IN "
                    "(L.NumeroMovimiento, L.NumeroMovimientoEntrada) WHERE L.NumeroAlbaran = 2 ORDER BY M.Numero"),
              (QStringList{QStringLiteral("ST|"), QStringLiteral("ET|DEP")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    Word tecla = vk::VK_DELETE;
    form->DBGrid1KeyDownLinea(nullptr, tecla, TShiftState(TShiftStateFlag::ssCtrl));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroAlbaran = 2").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 1);
}

// A line's movement takes from its note the time (to the second), the customer, the number and the
// line, and from the line its exit warehouse and quantity (a sale is valued at cost by the ledger).
TEST_F(FactalbaTest, ALinesMovementCarriesItsNotesTimeCustomerAndNumberAndItsOwnQuantity)
{
    form->AgregarDocumentoClick(nullptr);
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    C("Hora")->SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(10, 15, 30, 250)));
    C("CodigoCliente")->SetAsInteger(1);
    ASSERT_TRUE(form->Reglas().DefectosCliente(1));
    form->GrabarDatos(form->Table1);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    NuevaLinea(QStringLiteral("A-001"), "3");
    Cambiar(1, "Cantidad", QStringLiteral("7.25"));
    EXPECT_EQ(Filas("SELECT M.CodigoCuenta, strftime('%H:%M:%f', M.Hora), M.NumeroDocumento, M.LineaDocumento, "
                    "M.CodigoAlmacen, M.Cantidad FROM LALBARAN L JOIN MOVIMTO M ON M.Numero = "
                    "L.NumeroMovimiento"),
              QStringList{QStringLiteral("1|10:15:30.000|1|1||7.25")})
        << mensajes.Textos().join(u'|').toStdString();
}

// PARAFACT.AgregarPrecioAEspec "SI": a posted line offers its terms to the
// customer-article record inside the line's unit of work, so a record that
// cannot be written takes the line back with it.
TEST_F(FactalbaTest, APostedLineLeavesItsTermsOrIsUndoneWithThem)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIEARTI")}));
    Empresa("UPDATE PARAFACT SET AgregarPrecioAEspec = 'SI'");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    NuevaNota();
    mensajes.Respuestas = {QStringLiteral("SI")};
    NuevaLinea(QStringLiteral("A-001"), "10");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea generar una especificación para esta línea?")});
    EXPECT_EQ(Filas("SELECT CodigoCliente, CodigoArticulo, Descripcion, PrecioVenta FROM CLIEARTI"),
              QStringList{QStringLiteral("1|A-001|Tornillo|10")});

    Empresa("DELETE FROM CLIEARTI");
    EjecutarEnArchivo(
        "CREATE TRIGGER CLIEARTI_NO BEFORE INSERT ON CLIEARTI BEGIN SELECT RAISE(ABORT, 'bloqueada'); END");
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    NuevaLinea(QStringLiteral("A-001"), "5");
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("Ha sido imposible generar/actualizar la especificación.")))
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|10|10|100|SV|10|2025-03-03")});

    EjecutarEnArchivo("DROP TRIGGER CLIEARTI_NO");
    Empresa("UPDATE PARAFACT SET AgregarPrecioAEspec = 'NO'");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    mensajes.Mostrados.clear();
    NuevaLinea(QStringLiteral("A-001"), "5");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 2);
}

TEST_F(FactalbaTest, AHeaderChangeRepostsEveryUserLineInOneUnitOfWork)
{
    NuevaNota();
    for (const char *cantidad : {"1", "2", "3"})
        NuevaLinea(QStringLiteral("A-001"), cantidad);
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Precio, Importe) VALUES (1, 9000, "
            "'ECO', 6, 1, 6)");
    Empresa("UPDATE LALBARAN SET Precio = 7, Importe = Cantidad * 7 WHERE Linea < 9000");
    form->Table2->Refresh();
    const QStringList antes = Movimientos();

    // A failing movement, of one line's post or on the new date, is told and leaves lines and movements as they
    // were.
    EjecutarEnArchivo(
        "CREATE TRIGGER FalloMovimiento BEFORE INSERT ON MOVIMTO WHEN CAST(NEW.Cantidad AS REAL) = 3 BEGIN SELECT "
        "RAISE(ABORT, 'disco lleno'); END");
    const QStringList dichos{QStringLiteral("disco lleno"), QStringLiteral("Error: Movimiento no registrado. Motivo: "),
                             QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.")};
    mensajes.Mostrados.clear();
    Cambiar(2, "Cantidad", QStringLiteral("3"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), dichos);
    EXPECT_EQ(Movimientos(), antes);
    mensajes.Mostrados.clear();
    form->Table1->Edit();
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), dichos);
    EXPECT_EQ(Movimientos(), antes);
    EXPECT_EQ(Filas("SELECT date(Fecha) FROM ALBARAN"), QStringList{QStringLiteral("2025-03-03")});
    EXPECT_FALSE(TransaccionIniciada);
    EjecutarEnArchivo("DROP TRIGGER FalloMovimiento");

    // "NO": new movements on the new date, prices kept, the generated line untouched.
    form->Table1->Edit();
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(Movimientos(),
              (QStringList{QStringLiteral("1|1|7|7|SV|1|2025-03-10"), QStringLiteral("2|2|7|14|SV|2|2025-03-10"),
                           QStringLiteral("3|3|7|21|SV|3|2025-03-10"), QStringLiteral("9000|6|1|6||0|")}))
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 3);
    LineasEnPantallaComoGuardadas();

    // "SI": the lines are priced again from the rates.
    form->Table1->Edit();
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(Filas("SELECT Linea, Precio, Importe FROM LALBARAN WHERE Linea < 9000"),
              (QStringList{QStringLiteral("1|10|10"), QStringLiteral("2|10|20"), QStringLiteral("3|10|30")}));
    LineasEnPantallaComoGuardadas();
    EXPECT_EQ(C("Fecha")->AsDateTime().date(), QDate(2025, 3, 11));

    // A line on a provisional invoice stops the re-post, which leaves nothing of the change.
    Empresa("UPDATE LALBARAN SET NumeroFacturaProvisional = 4 WHERE Linea = 2");
    form->Table2->Refresh();
    const QStringList facturada = Movimientos();
    form->Table1->Edit();
    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(Movimientos(), facturada);
    EXPECT_EQ(Filas("SELECT date(Fecha) FROM ALBARAN"), QStringList{QStringLiteral("2025-03-11")});
    EXPECT_EQ(mensajes.Textos().filter(QStringLiteral("asociada a una Factura")),
              QStringList{QStringLiteral("¡Esta línea está asociada a una Factura!. Debe eliminar la factura para "
                                         "poder modificar la línea del albarán.")})
        << mensajes.Textos().join(u'|').toStdString();
}

// After a re-post the footer shows the totals of the freight left on the
// note: kept, or changed by the customer's paid-from threshold.
TEST_F(FactalbaTest, AHeaderChangeShowsTheTotalsOfTheFreightItLeaves)
{
    Empresa("UPDATE CLIENTE SET TipoPortes = 'En Factura', ImportePortesPorDefecto = 12");
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    const struct
    {
        int desde;
        const char *tipo, *importe;
        QString cabecera, total;
    } casos[] = {
        {500, "En Factura", "12", QStringLiteral("En Factura|12"), QStringLiteral("120,90")},
        {50, "En Factura", "12", QStringLiteral("Pagados|0"), QStringLiteral("108,90")},
        {50, "Pagados", "0", QStringLiteral("Pagados|0"), QStringLiteral("108,90")},
    };
    int dia = 10;
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE CLIENTE SET PortesPagadosDesde = %1").arg(c.desde));
        Empresa(QStringLiteral("UPDATE ALBARAN SET TipoPortes = '%1', ImportePortes = %2").arg(c.tipo, c.importe));
        form->Table1->Refresh();
        form->Table1->Edit();
        C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, dia++), QTime(0, 0)));
        mensajes.Respuestas = {QStringLiteral("NO")};
        form->GrabarDatos(form->Table1);
        EXPECT_EQ(Filas("SELECT TipoPortes, CAST(ImportePortes AS INT) FROM ALBARAN"), QStringList{c.cabecera})
            << c.desde << c.tipo;
        EXPECT_EQ(form->EditTotalAlbaran->Caption(), c.total) << c.desde << c.tipo;
    }
}

// A header change shows the note's row as its re-post left it, and its lines as stored: those the re-post read and
// wrote through the grid, and the eco-tax lines each re-posted line rebuilt behind the grid, read again.
TEST_F(FactalbaTest, AHeaderChangeShowsTheNoteAndTheEcoTaxLinesItsRepostRebuilt)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ECOARTIC")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('ECO-1', 'Ecotasa', 1)");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO-1', 1, 0.5)");
    Empresa("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco) VALUES ('A-001', 'ECO-1')");
    Empresa("UPDATE CLIENTE SET PortesPagadosDesde = 50");
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "4");
    const struct
    {
        const char *eco;
        QStringList enPantalla; // line, article and quantity
    } casos[] = {
        {"SI", {QStringLiteral("1|A-001|4"), QStringLiteral("9000|ECO-1|4")}},
        {"NO", {QStringLiteral("1|A-001|4"), QStringLiteral("9000|ECO-1|6")}},
    };
    int dia = 10;
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE PARAFACT SET TieneImpuestoEcologico = '%1'").arg(QLatin1String(c.eco)));
        TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
        Empresa("DELETE FROM LALBARAN WHERE Linea >= 9000");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad) VALUES (1, 9000, 'ECO-1', 6)");
        Empresa("UPDATE ALBARAN SET TipoPortes = 'En Factura', ImportePortes = 12");
        form->Table1->Refresh();
        form->Table1->Edit();
        C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, dia++), QTime(0, 0)));
        mensajes.Respuestas = {QStringLiteral("NO")};
        form->GrabarDatos(form->Table1);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << c.eco;
        EXPECT_EQ(C("TipoPortes")->AsString(), QStringLiteral("Pagados")) << c.eco;
        QStringList enPantalla;
        // Within the rows the grid holds: moving to the first would read them again.
        for (form->Table2->TDataSet::First(); !form->Table2->TDataSet::Eof(); form->Table2->TDataSet::Next())
            enPantalla << QStringList{L("Linea")->AsString(), L("CodigoArticulo")->AsString(),
                                      L("Cantidad")->AsBCD().Normalized().ToString()}
                              .join(u'|');
        EXPECT_EQ(enPantalla, c.enPantalla) << c.eco;
    }
}

TEST_F(FactalbaTest, InvoicedNotesAndLinesAreLockedAndADeletionIsWholeOrNothing)
{
    NuevaNota();
    for (const char *cantidad : {"1", "2", "3"})
        NuevaLinea(QStringLiteral("A-001"), cantidad);
    const QStringList antes = Movimientos();

    // The third line's movement cannot go: the note keeps everything, and says why.
    EjecutarEnArchivo(
        "CREATE TRIGGER FalloBorrado BEFORE DELETE ON MOVIMTO WHEN CAST(OLD.Cantidad AS REAL) = 3 BEGIN SELECT "
        "RAISE(ABORT, 'bloqueado'); END");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Movimientos(), antes);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM ALBARAN").toInt(), 1);
    EXPECT_TRUE(mensajes.Textos()
                    .filter(QStringLiteral("Se ha producido un error"))
                    .value(0)
                    .startsWith(QStringLiteral("Se ha producido un error eliminando el registro 1. "
                                               "Motivo: El movimiento asociado a la línea de "
                                               "albarán: 1/3 no ha sido eliminado.")))
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_FALSE(TransaccionIniciada);
    EjecutarEnArchivo("DROP TRIGGER FalloBorrado");

    Empresa("UPDATE LALBARAN SET NumeroFactura = 7 WHERE Linea = 2");
    form->Table2->Refresh();
    ASSERT_TRUE(form->Table2->FindKey({1, 2}));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    Word tecla = vk::VK_DELETE;
    form->DBGrid1KeyDownLinea(nullptr, tecla, TShiftState(TShiftStateFlag::ssCtrl));
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("No se puede eliminar la línea del albarán: 1/2 por estar asociada a una factura"));
    EXPECT_EQ(Movimientos(), antes);

    Empresa("UPDATE LALBARAN SET NumeroFactura = 7");
    form->Table2->Refresh();
    mensajes.Mostrados.clear();
    EXPECT_THROW(form->Table1->Edit(), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El albarán ya ha sido facturado!")});

    // Inside another unit of work nothing is deleted.
    Empresa("UPDATE LALBARAN SET NumeroFactura = 0");
    ASSERT_TRUE(IniciarTransaccion());
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 3);
    // The note leaves the DeCA document that carried it, which stays with its other lines.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DECA"), QStringLiteral("LDECA")}));
    Empresa("INSERT INTO DECA (NumeroDocumento) VALUES (5)");
    Empresa("INSERT INTO LDECA (NumeroDocumento, TipoDocumentoAux, NumeroDocumentoAux) VALUES (5, 'Albaran', 1), "
            "(5, 'Albaran', 2), (5, 'Compras', 1)");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM ALBARAN").toInt(), 0);
    EXPECT_EQ(Filas("SELECT NumeroDocumento, TipoDocumentoAux, NumeroDocumentoAux FROM LDECA ORDER BY 2, 3"),
              (QStringList{QStringLiteral("5|Albaran|2"), QStringLiteral("5|Compras|1")}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM DECA").toInt(), 1);
}

TEST_F(FactalbaTest, TheInvoicingButtonRefusesANoteItsSeriesCannotTake)
{
    Empresa("UPDATE PARAFACT SET Series = 'SI', SerieFacturacionAuto = 13");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6), (13, 6)");
    form->Table1->Refresh();
    const QDate manana = QDate::currentDate().addDays(1);
    const struct
    {
        const char *nota, *serie, *funcion;
        QDate fecha;
        const char *rectificada;
        QString aviso;
    } casos[] = {
        {"IVA Incluido", "", "Facturas", QDate(2025, 3, 3), "",
         QStringLiteral("¡No puede facturar un albarán \"IVA Incluido\" en una serie que no lo es!")},
        {"", "IVA Incluido", "Facturas", QDate(2025, 3, 3), "",
         QStringLiteral("¡No puede facturar un albarán \"IVA NO Incluido\" en una serie que sí lo es!")},
        {"", "", "Facturas", manana, "",
         QStringLiteral("¡No puede facturar un albarán con fecha posterior a la actual!")},
        {"", "", "Facturas", QDate(2025, 3, 3), "1001",
         QStringLiteral("¡Debe existir al menos una serie con la Función de Facturas Rectificativas!")},
    };
    for (const auto &c : casos) {
        Empresa("DELETE FROM ALBARAN");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Fecha, NumeroFacturaRectificada) VALUES (120001, "
                "1, ?, ?)",
                {QDateTime(c.fecha, QTime(0, 0)), QString::fromLatin1(c.rectificada)});
        Empresa("UPDATE SERIE SET ModalidadIVA = ?, Funcion = '' WHERE Codigo = 12", {QString::fromLatin1(c.nota)});
        Empresa("UPDATE SERIE SET ModalidadIVA = ?, Funcion = ? WHERE Codigo = 13",
                {QString::fromLatin1(c.serie), QString::fromLatin1(c.funcion)});
        form->Table1->Refresh();
        ASSERT_TRUE(form->Table1->FindKey({120001}));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->pbImprimir3_FacturarClick(nullptr);
        EXPECT_EQ(mensajes.Textos().value(1), c.aviso) << c.aviso.toStdString();
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 0);
    }

    // A note every line of which is invoiced only offers its invoice again.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura) VALUES (120001, 1, 0), (120001, 2, 1001)");
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbImprimir3_FacturarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¿Está seguro de actualizar el Albarán como una Factura ahora?")});
    Empresa("UPDATE LALBARAN SET NumeroFactura = 1001");
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbImprimir3_FacturarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Este albarán ya ha sido facturado. ¿Desea imprimir la "
                                                            "factura asociada a la primera línea?")});
}

// "Solo Lectura" on "Facturación de Albaranes" invoices nothing from the
// note's form: the user is told so before anything is asked.
TEST_F(FactalbaTest, AReadOnlyInvoicingRightWritesNoInvoice)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    struct Caso
    {
        const char *SoloLectura, *Primero;
    };
    for (const Caso &c : {Caso{"Facturación de Albaranes", "¡Ud. no tiene autorización para realizar modificaciones!"},
                          Caso{"", "¿Está seguro de actualizar el Albarán como una Factura ahora?"}}) {
        General("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'",
                {QString::fromUtf8(c.SoloLectura)});
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("NO")};
        form->pbImprimir3_FacturarClick(nullptr);
        EXPECT_EQ(mensajes.Textos().value(0), QString::fromUtf8(c.Primero)) << c.SoloLectura;
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 0);
    }
}

TEST_F(FactalbaTest, AShippingLabelKeepsWhatItWasMadeFrom)
{
    NuevaNota();
    Empresa("UPDATE ALBARAN SET IdEnvio = 'ENV-1', CodigoTransporte = 1");
    form->Table1->Refresh();
    for (const char *campo : {"CodigoTransporte", "NumeroBultos", "PesoBruto", "TipoPortes", "Observaciones"}) {
        mensajes.Mostrados.clear();
        form->Table1->Edit();
        C(campo)->SetAsString(QStringLiteral("2"));
        const bool bloqueado = QString::fromLatin1(campo) != u"Observaciones";
        EXPECT_EQ(form->Table1->State(), bloqueado ? TDataSetState::dsBrowse : TDataSetState::dsEdit) << campo;
        EXPECT_EQ(mensajes.Textos().size(), bloqueado ? 1 : 0) << campo;
        form->Table1->Cancel();
    }
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

// Orders imported as the user does it: the button, "SI" for a new note, the
// selection dialog answered by the modal script, "Conforme". Two orders'
// lines make one note with the orders' gross weights and freight summed (the
// net weight and packages follow the lines, as every line post does), no order
// reference, each line moving stock and leaving its order line in the state
// chosen; another customer's order is refused on the note on screen; a line
// that cannot be written leaves every table as it was.
TEST_F(FactalbaTest, OrdersImportIntoANewNoteOrTheOneOnScreenInOneUnitOfWork)
{
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, Origen) VALUES (2, 'Dos', 1, 1, "
            "'Nacional')");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, SuPedido, CodigoFPago, CodigoMoneda, "
            "DtoComercial, Nombre, TipoPortes, PesoBruto, ImportePortes) VALUES (1, '2025-03-01', 1, 'Pendiente', "
            "'S-1', 1, 1, 10, 'Uno', 'Pagados', 2, 5), (2, '2025-03-02', 1, 'Pendiente', 'S-2', 1, 1, 10, 'Uno', "
            "'Pagados', 3, 7), (3, '2025-03-02', 2, 'Pendiente', 'S-3', 1, 1, 0, 'Dos', 'Pagados', 0, 0)");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
            "Precio, PorcentajeIVA, FechaEntrega, Estado) VALUES (1, 1, 1, 'A-001', 'Tornillo', 10, 10, 21, "
            "'2025-03-05', 'Pendiente'), (1, 2, 1, 'A-001', 'Tornillo', 5, 10, 21, '2025-03-06', 'Pendiente'), "
            "(2, 1, 1, 'A-001', 'Tornillo', 7, 10, 21, '2025-03-05', 'Pendiente'), (3, 1, 2, 'A-001', 'Tornillo', 1, "
            "10, 21, '2025-03-05', 'Pendiente')");
    // The customer's orders marked in the dialog, then "Conforme".
    const auto marcar = [](int Cliente, QList<int> Pedidos) {
        return [Cliente, Pedidos](TForm &F) {
            auto &s = static_cast<TfFACTIPED &>(F);
            s.EditCodigoCliente->SetText(QString::number(Cliente));
            s.EditCodigoClienteExit(s.EditCodigoCliente);
            for (const int pedido : Pedidos) {
                ASSERT_TRUE(s.Pedido->FindKey({pedido}));
                s.DBGrid1DblClick(s.DBGrid1);
            }
            TModalScript::Press(QStringLiteral("pbConforme"))(F);
        };
    };
    const QString estados = QStringLiteral(
        "SELECT L.NumeroRegistro, L.Linea, L.Estado, P.Estado FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = "
        "L.NumeroRegistro ORDER BY L.NumeroRegistro, L.Linea");
    const QStringList pendientes{QStringLiteral("1|1|Pendiente|Pendiente"), QStringLiteral("1|2|Pendiente|Pendiente"),
                                 QStringLiteral("2|1|Pendiente|Pendiente"), QStringLiteral("3|1|Pendiente|Pendiente")};

    // A line that cannot be written: nothing of the import stays, and the reason is told.
    EjecutarEnArchivo(
        "CREATE TRIGGER falla AFTER INSERT ON LALBARAN WHEN NEW.Linea = 2 BEGIN SELECT RAISE(ABORT, 'disco "
        "lleno'); END");
    {
        TModalScript guion;
        guion.Answer(marcar(1, {1, 2}));
        form->pbImportar2_PedidoClick(nullptr);
    }
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM ALBARAN").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 0);
    EXPECT_EQ(Filas(estados), pendientes);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).join(u'|').contains(QStringLiteral("disco lleno")))
        << mensajes.Textos(QStringLiteral("A")).join(u'|').toStdString();
    EXPECT_FALSE(TransaccionIniciada);
    EjecutarEnArchivo("DROP TRIGGER falla");

    mensajes.Mostrados.clear();
    {
        TModalScript guion;
        guion.Answer(marcar(1, {1, 2}));
        form->pbImportar2_PedidoClick(nullptr);
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList())
        << mensajes.Textos(QStringLiteral("A")).join(u'|').toStdString();
    // With no note on screen a new one is made without asking which.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    EXPECT_EQ(
        Filas("SELECT NumeroAlbaran, CodigoCliente, SuPedido, DtoComercial, PesoBruto, ImportePortes FROM ALBARAN"),
        QStringList{QStringLiteral("1|1||10|5|12")});
    EXPECT_EQ(Filas("SELECT Linea, NumeroRegistro, LineaRegistro, Cantidad, Precio, Importe, PorcentajeIVA FROM "
                    "LALBARAN ORDER BY Linea"),
              (QStringList{QStringLiteral("1|1|1|10|10|100|21"), QStringLiteral("2|1|2|5|10|50|21"),
                           QStringLiteral("3|2|1|7|10|70|21")}));
    EXPECT_EQ(Filas("SELECT TipoMovimiento, Cantidad FROM MOVIMTO ORDER BY Numero"),
              (QStringList{QStringLiteral("SV|10"), QStringLiteral("SV|5"), QStringLiteral("SV|7")}));
    EXPECT_EQ(Filas(estados),
              (QStringList{QStringLiteral("1|1|Terminado|Terminado"), QStringLiteral("1|2|Terminado|Terminado"),
                           QStringLiteral("2|1|Terminado|Terminado"), QStringLiteral("3|1|Pendiente|Pendiente")}));
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 1);

    // Into the note on screen, another customer's order is refused.
    mensajes.Mostrados.clear();
    {
        TModalScript guion;
        guion.Answer(marcar(2, {3}));
        mensajes.Respuestas = {QStringLiteral("NO")};
        form->pbImportar2_PedidoClick(nullptr);
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{QStringLiteral("¿Desea crear un nuevo albarán?")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El Código de Cliente debe ser igual al del albarán existente!")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 3);
}

// The main road's story through the import: order 1 of 10 A-001 at 10.00,
// 10 % commercial discount, imported whole into a new note, totals as the
// order's and the invoice's.
TEST_F(FactalbaTest, TheRoadsOrderImportedWholeGivesItsTotals)
{
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, SuPedido, CodigoFPago, CodigoMoneda, "
            "DtoComercial, Nombre, TipoPortes) VALUES (1, '2025-03-01', 1, 'Pendiente', 'S-1', 1, 1, 10, 'Uno', "
            "'Pagados')");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
            "Precio, Importe, PorcentajeIVA, FechaEntrega, Estado) VALUES (1, 1, 1, 'A-001', 'Tornillo', 10, 10, 100, "
            "21, '2025-03-05', 'Pendiente')");
    TModalScript guion;
    guion.Answer([](TForm &F) {
        auto &s = static_cast<TfFACTIPED &>(F);
        s.EditCodigoClienteExit(s.EditCodigoCliente);
        s.DBGrid1DblClick(s.DBGrid1);
        TModalScript::Press(QStringLiteral("pbConforme"))(F);
    });
    form->pbImportar2_PedidoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 1);
    EXPECT_EQ(QStringList({form->EditBaseImponible->Caption(), form->EditImpuestos->Caption(),
                           form->EditTotalAlbaran->Caption()}),
              (QStringList{QStringLiteral("90,00"), QStringLiteral("18,90"), QStringLiteral("108,90")}));
    EXPECT_EQ(Filas("SELECT L.Cantidad, L.Importe, M.TipoMovimiento, M.Cantidad, P.Estado FROM LALBARAN L JOIN "
                    "MOVIMTO M ON M.Numero = L.NumeroMovimiento JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro"),
              QStringList{QStringLiteral("10|100|SV|10|Terminado")});
}

// With batch control, an order line of 10 whose batches are L1 6 and L2 7
// makes two note lines, 6 of L1 carrying the packages and 4 of L2.
TEST_F(FactalbaTest, AnImportedLineIsCutOverItsBatches)
{
    Empresa("UPDATE PARAALMA SET ControlNumeroLote = 'SI'");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, CodigoFPago, CodigoMoneda, Nombre, "
            "TipoPortes) VALUES (1, '2025-03-01', 1, 'Pendiente', 1, 1, 'Uno', 'Pagados')");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
            "Precio, PorcentajeIVA, FechaEntrega, Estado) VALUES (1, 1, 1, 'A-001', 'Tornillo', 10, 10, 21, "
            "'2025-03-05', 'Pendiente')");
    TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    TModalScript guion;
    guion.Answer([](TForm &F) {
        auto &s = static_cast<TfFACTIPED &>(F);
        s.EditCodigoClienteExit(s.EditCodigoCliente);
        s.DBGrid1DblClick(s.DBGrid1);
        s.LTemporal->Edit();
        s.LTemporal->FieldByName(QStringLiteral("DatosLotes"))->SetAsString(QStringLiteral("L1;6\r\nL2;7"));
        s.LTemporal->FieldByName(QStringLiteral("NumeroBultos"))->SetAsInteger(3);
        s.LTemporal->Post();
        TModalScript::Press(QStringLiteral("pbConforme"))(F);
    });
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbImportar2_PedidoClick(nullptr);
    // Each batch's stock is checked as it is posted: these have none, a warning only.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("No hay existencias del Artículo/Lote A-001/L1"),
                           QStringLiteral("No hay existencias del Artículo/Lote A-001/L2")}));
    EXPECT_EQ(Filas("SELECT Linea, NumeroLote, Cantidad, NumeroBultos, Importe FROM LALBARAN ORDER BY Linea"),
              (QStringList{QStringLiteral("1|L1|6|3|60"), QStringLiteral("2|L2|4|0|40")}));
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LPEDIDO").toString(), QStringLiteral("Terminado"));
}

// The toolbar hands the note to the programs that work on it: the listing
// gets the note's ranges, the shipment and the GAIA NET platform the note,
// and a program this installation lacks answers as the menu does.
TEST_F(FactalbaTest, TheNoteIsHandedToTheProgramsThatWorkOnIt)
{
    NuevaNota();
    const auto restaurar = OnScopeExit([] { GanchosAlbaran() = {}; });
    const QString noDisponible = QStringLiteral("¡El programa %1 no está disponible en esta versión!");
    // The listing opens on the note alone, its customer and its date.
    form->pbImprimir_ConDialogoClick(nullptr);
    TfFACTLALB *listado = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!listado)
            listado = dynamic_cast<TfFACTLALB *>(w->findChild<QWidget *>(QStringLiteral("fFACTLALB")));
    ASSERT_NE(listado, nullptr) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(QStringList({listado->MemoAlbaranes->Text(), listado->DesdeCliente->Text(), listado->HastaCliente->Text(),
                           listado->DesdeFecha->Text(), listado->HastaFecha->Text()}),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("03/03/2025"),
                           QStringLiteral("03/03/2025")}));
    EXPECT_FALSE(ImpresionDirectaListado);
    listado->Close();

    // The shipment writes into the header, which shows it once the form closes.
    int expedido = 0;
    GanchosAlbaran().ExpedicionTransporte = [&](int NumeroAlbaran) {
        expedido = NumeroAlbaran;
        Empresa("UPDATE ALBARAN SET IdEnvio = 'E-77'");
    };
    form->pbTransportar_GenerarExpedicionTransporteClick(nullptr);
    EXPECT_EQ(expedido, 1);
    EXPECT_EQ(C("IdEnvio")->AsString(), QStringLiteral("E-77"));

    // GAIA NET only once confirmed; its reply is shown as it comes.
    QStringList enviados;
    GanchosAlbaran().EnviarDocumentoGaiaNet = [&](const QString &Tipo, int Numero, int, const QString &) {
        enviados << Tipo + u' ' + QString::number(Numero);
        return QStringLiteral("Documento rechazado");
    };
    for (const char *respuesta : {"NO", "SI"}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(respuesta)};
        form->pbEnviar_GNEClick(nullptr);
    }
    EXPECT_EQ(enviados, QStringList{QStringLiteral("Albaran 1")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("Documento rechazado")});

    form->pbAccederA_ListaEmpaqueClick(nullptr);
    EXPECT_EQ(NumeroAlbaranListaEmpaque, 1);

    // Without a DeCA document: declining the question opens nothing.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pb_DeCAClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral(
                                     "El documento DeCA aún no existe para este albarán. ¿Desea generarlo ahora?")});
    // A note under a DeCA document shows it in red and opens it without asking.
    Empresa("CREATE TABLE LDECA (NumeroDocumento INT, TipoDocumentoAux VARCHAR(20), NumeroDocumentoAux INT)");
    Empresa("INSERT INTO LDECA VALUES (5, 'Albaran', 1)");
    form->Table1->Refresh();
    EXPECT_EQ(form->pb_DeCA->palette().color(QPalette::ButtonText), QColor(Qt::red));
    mensajes.Mostrados.clear();
    form->pb_DeCAClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{noDisponible.arg(QStringLiteral("Introducción de documentos DeCA"))});
}

// A negative copy returns the goods: freight, quantities and amounts
// negated, its line an "EDV" entry of its own, no invoice carried over. A
// copy whose lines cannot move their stock leaves nothing behind.
TEST_F(FactalbaTest, ANegativeCopyReturnsTheGoodsAndAFailedCopyLeavesNothing)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "5");
    Empresa("UPDATE ALBARAN SET ImportePortes = 10");
    Empresa("UPDATE LALBARAN SET NumeroFactura = 1001");
    form->Table1->Refresh();
    form->Table2->Refresh();
    const QStringList nota = Filas("SELECT NumeroAlbaran, date(Fecha), ImportePortes FROM ALBARAN");
    const QStringList antes = Movimientos();
    const auto copiar = [&] {
        mensajes.Mostrados.clear();
        // The date and time, then the new note's number (no series).
        mensajes.Respuestas = {QStringLiteral("10/03/2025 10:30:00"), QStringLiteral("2")};
        form->pbDuplicarClick(form->pbDuplicar2_AlbaranNegativo);
    };

    EjecutarEnArchivo(
        "CREATE TRIGGER FalloCopia BEFORE INSERT ON MOVIMTO BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    copiar();
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, date(Fecha), ImportePortes FROM ALBARAN"), nota);
    EXPECT_EQ(Movimientos(), antes);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).contains(QStringLiteral("disco lleno")))
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 1);
    EjecutarEnArchivo("DROP TRIGGER FalloCopia");

    copiar();
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 2) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, date(Fecha), ImportePortes FROM ALBARAN WHERE NumeroAlbaran = 1"), nota);
    EXPECT_EQ(Filas("SELECT date(Fecha), time(Hora), ImportePortes FROM ALBARAN WHERE NumeroAlbaran = 2"),
              QStringList{QStringLiteral("2025-03-10|10:30:00|-10")});
    EXPECT_EQ(Filas("SELECT L.NumeroAlbaran, L.Cantidad, L.Importe, L.NumeroFactura, M.TipoMovimiento, M.Cantidad, "
                    "M.NumeroDocumento FROM LALBARAN L JOIN MOVIMTO M ON M.Numero = L.NumeroMovimiento ORDER BY 1"),
              (QStringList{QStringLiteral("1|5|50|1001|SV|5|1"), QStringLiteral("2|-5|-50|0|EDV|5|2")}));
}

// Components 2 and 0.5 of the article's route, on a line of 4: lines of 8 and 2.
TEST_F(FactalbaTest, ComponentLinesAreTheLineQuantityTimesEachComponent)
{
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('C-1', 'Cabeza', 1), ('C-2', 'Rosca', 1)");
    Empresa("CREATE TABLE RUTA (CodigoArticulo VARCHAR(30), Version VARCHAR(20), CodigoRuta VARCHAR(20), Situacion "
            "VARCHAR(20))");
    Empresa("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(20), CodigoComponente "
            "VARCHAR(30), Cantidad FLOAT)");
    Empresa("INSERT INTO COMPONEN VALUES ('A-001', 'R1', 'C-1', 2), ('A-001', 'R1', 'C-2', 0.5)");
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "4");
    // Without a route nothing is added.
    form->pbAgregar2_ComponentesClick(nullptr);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM LALBARAN"), QStringList{QStringLiteral("1")});

    Empresa("INSERT INTO RUTA VALUES ('A-001', '', 'R1', 'En Vigor')");
    ASSERT_TRUE(form->Table2->FindKey({1, 1}));
    form->pbAgregar2_ComponentesClick(nullptr);
    EXPECT_EQ(form->Table2->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Filas("SELECT L.Linea, L.CodigoArticulo, L.Cantidad, M.TipoMovimiento FROM LALBARAN L LEFT JOIN "
                    "MOVIMTO M ON M.Numero = L.NumeroMovimiento ORDER BY L.Linea"),
              (QStringList{QStringLiteral("1|A-001|4|SV"), QStringLiteral("2|C-1|8|SV"), QStringLiteral("3|C-2|2|SV")}))
        << mensajes.Textos().join(u'|').toStdString();
}

// "Generación de Albaranes de Recibos" keeps a bad date for mending, then
// writes the customers' notes; the form shows the last one.
TEST_F(FactalbaTest, TheReceiptsDialogWritesTheNotesAndTheFormShowsTheLast)
{
    Empresa("UPDATE PARAFACT SET FacturacionPorRecibos = 'SI'");
    Empresa("INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
            "Periodicidad) VALUES (1, 1, 'A-001', 'Cuota', 2, 15, 30, 'Mensual')");
    Abrir();
    EXPECT_TRUE(form->pbGenerar_Recibos->Enabled());
    bool abiertoTrasFechaMala = false;
    TModalScript guion;
    guion.Answer([&](TForm &F) {
        auto &d = static_cast<TfFACTGREC &>(F);
        d.FechaAlbaran->setText(QStringLiteral("31/02/2025"));
        d.pbConformeClick(nullptr);
        abiertoTrasFechaMala = d.ModalResult() == mrNone;
        d.FechaAlbaran->setText(QStringLiteral("01/04/2025"));
        TModalScript::Press(QStringLiteral("pbConforme"))(F);
    });
    form->pbGenerar_RecibosClick(nullptr);
    EXPECT_TRUE(abiertoTrasFechaMala);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La fecha de Fecha Albarán es incorrecta! Repita por favor.")});
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 1);
    EXPECT_EQ(Filas("SELECT date(A.Fecha), L.Descripcion, L.Cantidad, L.Importe, M.TipoMovimiento FROM ALBARAN A "
                    "JOIN LALBARAN L ON L.NumeroAlbaran = A.NumeroAlbaran JOIN MOVIMTO M ON M.Numero = "
                    "L.NumeroMovimiento"),
              QStringList{QStringLiteral("2025-04-01|Cuota|2|30|SV")});
}

// Service notices picked in their dialog go into the note on screen only
// when they are billed to its customer; a new note takes them whole.
TEST_F(FactalbaTest, PickedNoticesAreBilledToTheirOwnCustomersNote)
{
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago) VALUES (2, 'Dos', 1, 1)");
    Empresa("CREATE TABLE AVISO (NumeroAviso INT, Fecha DATETIME, Descripcion VARCHAR(255), Situacion VARCHAR(20), "
            "CodigoCliente INT, CodigoClienteFactura INT, CodigoArticulo VARCHAR(30), NumeroOrden INT, "
            "NumeroContrato INT, ObservacionesAlbaran TEXT)");
    Empresa("INSERT INTO AVISO VALUES (31, '2025-05-02', 'Fuga', 'Resuelto', 1, 2, '', 0, 0, ''), (32, '2025-05-03', "
            "'Ruido', 'Resuelto', 1, 1, '', 0, 0, '')");
    Empresa("CREATE TABLE PARAGSAT (LineaAlbaran VARCHAR(255))");
    Empresa("INSERT INTO PARAGSAT VALUES ('\"Aviso\"+NumeroAviso+DescripcionAviso')");
    NuevaNota();
    const auto elegir = [&](int Fila, const char *Respuesta) {
        TModalScript guion;
        guion.Answer([Fila](TForm &F) {
            auto &s = static_cast<TfGSATIAVI &>(F);
            s.Aviso->First();
            s.Aviso->MoveBy(Fila);
            s.DBGrid1DblClick(s.DBGrid1);
            TModalScript::Press(QStringLiteral("pbConforme"))(F);
        });
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(Respuesta)};
        form->pbImportar3_AvisosSATClick(nullptr);
    };
    elegir(0, "NO");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{QStringLiteral("¿Desea crear un nuevo albarán?")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El Código de Cliente debe ser igual al del albarán existente!")});
    elegir(1, "NO");
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, Linea, Descripcion FROM LALBARAN"),
              QStringList{QStringLiteral("1|1| Aviso 32 Ruido")})
        << mensajes.Textos().join(u'|').toStdString();
    elegir(0, "SI");
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 2);
    EXPECT_EQ(Filas("SELECT A.CodigoCliente, L.Descripcion FROM ALBARAN A JOIN LALBARAN L ON L.NumeroAlbaran = "
                    "A.NumeroAlbaran WHERE A.NumeroAlbaran = 2"),
              QStringList{QStringLiteral("2| Aviso 31 Fuga")});
    EXPECT_EQ(Filas("SELECT ClaveTablaA, ClaveTablaB FROM RELACION ORDER BY 1"),
              (QStringList{QStringLiteral("31|2"), QStringLiteral("32|1")}));
}

// A work order billed on the note: its proposal adjusted in the dialog (a
// margin sets the price, a price the margin), the order closed on the date
// typed once it is valid, each line posted and listed in the order. A line
// that cannot be written undoes it all, the order staying open.
TEST_F(FactalbaTest, AWorkOrderIsBilledFromItsAdjustedProposalInOneUnitOfWork)
{
    for (const char *tabla :
         {"CREATE TABLE ORDENF (NumeroOrden INT, CodigoArticulo VARCHAR(30), Descripcion VARCHAR(40), "
          "DescripcionAmpliada TEXT, Cantidad FLOAT, PrecioVenta FLOAT, PrecioKilometro FLOAT, Situacion VARCHAR(20), "
          "FechaFinal DATETIME, NumeroAlbaran TEXT)",
          "CREATE TABLE PARTEF (NumeroOrden INT, Tiempo FLOAT, Importe FLOAT, ImporteGastos FLOAT, Kilometros FLOAT)"})
        Empresa(tabla);
    Empresa("INSERT INTO ORDENF VALUES (15, '', 'Reparación bomba', '', 1, 0, 0, 'Abierta', NULL, '')");
    Empresa("INSERT INTO PARTEF VALUES (15, 2, 80, 0, 0)");
    Empresa("DELETE FROM PARAGENE");
    Empresa("INSERT INTO PARAGENE (IdRegistro, MargenBeneficioManoObra) VALUES (1, 10)");
    ModuloDatos->ParamGenerales->Refresh();
    NuevaNota();
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("15");
    QStringList propuestas;
    const auto importar = [&](const QStringList &Respuestas) {
        TModalScript guion;
        guion.Answer([&](TForm &F) {
            auto &p = static_cast<TfFactpvot &>(F);
            TQVNTable &t = *p.Temporal;
            const auto fila = [&t] {
                return t.FieldByName(QStringLiteral("PorcentajeMargen"))->AsString() + u'|' +
                       t.FieldByName(QStringLiteral("PrecioVenta"))->AsString() + u'|' +
                       t.FieldByName(QStringLiteral("Importe"))->AsString();
            };
            ASSERT_TRUE(t.Locate(QStringLiteral("Linea"), 2));
            propuestas << fila();
            t.Edit();
            t.FieldByName(QStringLiteral("PorcentajeMargen"))->SetAsString(QStringLiteral("25"));
            propuestas << fila();
            t.FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("60"));
            propuestas << fila();
            t.Post();
            propuestas << p.panSubtotal->Caption();
            TModalScript::Press(QStringLiteral("pbAceptar"))(F);
        });
        mensajes.Mostrados.clear();
        mensajes.Respuestas = Respuestas;
        form->ImportarunaOrdendeTrabajo1Click(nullptr);
    };
    const QString orden = QStringLiteral("SELECT Situacion, date(FechaFinal), NumeroAlbaran FROM ORDENF");

    EjecutarEnArchivo("CREATE TRIGGER falla AFTER INSERT ON LALBARAN WHEN NEW.Linea = 2 BEGIN SELECT "
                      "RAISE(ABORT, 'disco lleno'); END");
    importar({QStringLiteral("SI"), QStringLiteral("01/03/2024")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 0);
    EXPECT_EQ(Filas(orden), QStringList{QStringLiteral("Abierta||")});
    EXPECT_TRUE(
        mensajes.Textos(QStringLiteral("A"))
            .join(u'|')
            .contains(QStringLiteral("¡No ha sido posible importar la línea 2 de la Orden de Trabajo 15! Motivo: ")))
        << mensajes.Textos(QStringLiteral("A")).join(u'|').toStdString();
    EXPECT_FALSE(TransaccionIniciada);
    EjecutarEnArchivo("DROP TRIGGER falla");

    propuestas.clear();
    importar({QStringLiteral("SI"), QStringLiteral("31/02/2024"), QStringLiteral("01/03/2024")});
    EXPECT_EQ(propuestas, (QStringList{QStringLiteral("10|44|88"), QStringLiteral("25|50|100"),
                                       QStringLiteral("50|60|120"), QStringLiteral("120,00")}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La fecha de final de Orden es incorrecta! Repita por favor.")});
    EXPECT_EQ(Filas("SELECT Linea, Descripcion, Cantidad, Precio, Importe, PorcentajeIVA FROM LALBARAN ORDER BY Linea"),
              (QStringList{QStringLiteral("1|Reparación bomba|1|0|0|21"),
                           QStringLiteral("2|-Mano de Obra de la Orden Nº 15|2|60|120|21")}));
    // The order's own line names it; without a price of its own, the priced line is listed too.
    EXPECT_EQ(Filas(orden), QStringList{QStringLiteral("Cerrada|2024-03-01|1/1\r\n1/2")});
    EXPECT_EQ(form->EditTotalAlbaran->Caption(), QStringLiteral("130,68"));

    // A closed order is billed again only when the user says so.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->ImportarunaOrdendeTrabajo1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("La orden está cerrada. ¿Está seguro de que desea continuar?")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 2);
}

// "ALBARAN.TXT": the notes written out and read back through the form keep
// their lines as written (no repricing), each line posting its movement.
TEST_F(FactalbaTest, NotesReadFromTextKeepTheirLinesAndMoveStock)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    ExportarATexto();
    for (const char *tabla : {"LALBARAN", "ALBARAN", "MOVIMTO"})
        Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
    Empresa("UPDATE TARIFA SET Precio = 99");
    form->Table1->Refresh();

    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbImportarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList()) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|10|10|100|SV|10|2025-03-03")});
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 1);
    EXPECT_EQ(form->EditTotalAlbaran->Caption(), QStringLiteral("108,90"));
}

// F2 on the header's edits and a double click in the lines' grid search what
// the field holds; the EDI data are edited as Key=Value lines; an invoiced
// line's extended description changes only after the user confirms, its
// movement untouched.
TEST_F(FactalbaTest, LookUpsFillTheFieldsAndAnInvoicedLineKeepsItsMovement)
{
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, Origen) VALUES (2, 'Dos', 1, 1, "
            "'Nacional')");
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    BusquedaGrabada busqueda;
    const auto anterior = TModuloDatos::Ganchos().EditorRegistroINI;
    const auto restaurar = OnScopeExit([anterior] { TModuloDatos::Ganchos().EditorRegistroINI = anterior; });
    TModuloDatos::Ganchos().EditorRegistroINI = [](TPeticionRegistroINI &Peticion) {
        Peticion.Filas[0].Valor = Peticion.Caption;
        return true;
    };
    Empresa("UPDATE ALBARAN SET NumeroFacturaRectificada = '1000'");
    form->Table1->Refresh();
    const struct
    {
        const char *campo, *elegido, *buscado, *resultado;
    } casos[] = {
        {"CodigoPais", "FR", "PAIS=", "FR"},
        {"CodigoEntidad", "2100", "ENTIDAD=", "2100"},
        {"NumeroFacturaRectificada", "1001", "FACTURA=", "1000,1001"},
        {"NumeroFacturaRectificada", "", "FACTURA=", "1000,1001"}, // cancelled: unchanged
        {"DatosEDI", "", "", "Matricula=Datos EDI\r\nFechaLlegada=\r\nHoraLlegada=\r\n"},
        {"CodigoCliente", "2", "CLIENTE=", "2"},
    };
    for (const auto &c : casos) {
        busqueda.Llamadas.clear();
        busqueda.Elegido = QString::fromLatin1(c.elegido);
        form->BuscarDatosDBEdit(form->ControlCampo(QString::fromLatin1(c.campo)));
        EXPECT_EQ(busqueda.Llamadas.join(u','), QString::fromLatin1(c.buscado)) << c.campo;
        EXPECT_EQ(C(c.campo)->AsString(), QString::fromLatin1(c.resultado)) << c.campo;
    }
    EXPECT_EQ(C("Nombre")->AsString(), QStringLiteral("Dos"));
    form->pbCancelarDocumentoClick(nullptr);

    // The grid's searches by the selected column.
    const auto columna = [this](const char *Campo) {
        for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
            if (form->DBGridLineas->Columns().Items(i)->FieldName() == QString::fromLatin1(Campo))
                form->DBGridLineas->SetSelectedIndex(i);
    };
    columna("CodigoArticulo");
    busqueda.Llamadas.clear();
    busqueda.Elegido = QStringLiteral("B-002");
    form->DBGrid1DblClickLineas(nullptr);
    EXPECT_EQ(L("CodigoArticulo")->AsString(), QStringLiteral("B-002"));
    L("CodigoArticulo")->SetAsString(QStringLiteral("OT:"));
    busqueda.Elegido = QStringLiteral("15");
    form->DBGrid1DblClickLineas(nullptr);
    EXPECT_EQ(L("CodigoArticulo")->AsString(), QStringLiteral("OT:15"));
    EXPECT_EQ(busqueda.Llamadas, (QStringList{QStringLiteral("ARTICULO="), QStringLiteral("ORDENF=")}));
    form->Table2->Cancel();

    // An invoiced line: its extended description after "SI", nothing else.
    Empresa("UPDATE LALBARAN SET NumeroFactura = 1001");
    form->Table2->Refresh();
    const QStringList movimientos = Movimientos();
    TModalScript guion;
    guion.Answer([](TForm &F) {
        auto &v = static_cast<TfGENEVMEM &>(F);
        v.DBMemo->setPlainText(QStringLiteral("Entregado en mano"));
        F.SetModalResult(mrOk);
    });
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->ModificarDescripcionAmpliadaClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(EscalarEmpresa("SELECT DescripcionAmpliada FROM LALBARAN").toString(),
              QStringLiteral("Entregado en mano"));
    EXPECT_EQ(Movimientos(), movimientos);
}

TEST_F(FactalbaTest, BatchesMakeOneLineEachVersionsAndStocksFollowTheArticle)
{
    Empresa("UPDATE PARAALMA SET ControlNumeroLote = 'SI', ControlVersion = 'SI'");
    TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    Empresa("UPDATE ARTICULO SET Version = 'V1', OtrasVersiones = ? WHERE Codigo = 'A-001'",
            {QStringLiteral("V2\r\nV1\r\nV3")});
    for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
        if (TColumn *c = form->DBGridLineas->Columns().Items(i); c->FieldName() == u"NumeroLote")
            c->SetVisible(true);
    NuevaNota();
    // The time shows as a time, whatever date the field carries.
    auto *hora = dynamic_cast<TDBEdit *>(form->ControlCampo(QStringLiteral("Hora")));
    ASSERT_NE(hora, nullptr);
    EXPECT_EQ(hora->Text(), C("Hora")->AsDateTime().toString(QStringLiteral("hh:mm:ss")));

    NuevaLinea(QStringLiteral("A-001"), "10");
    form->Table2->First();
    TColumn *version = nullptr;
    for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
        if (form->DBGridLineas->Columns().Items(i)->FieldName() == u"Version")
            version = form->DBGridLineas->Columns().Items(i);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->PickList(), (QStringList{QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")}));

    // Three batches chosen for a line of 10: three lines of their quantities, each with its movement.
    const QScopedValueRollback restaurar(TModuloDatos::Ganchos().MantenimientoLista);
    QString parametros;
    TModuloDatos::Ganchos().MantenimientoLista = [&](const QString &P, const QString &) {
        parametros = P;
        return QStringLiteral("L1|3|\r\nL2|3|\r\nL3|4|");
    };
    form->Table2->Append();
    L("CodigoArticulo")->SetAsString(QStringLiteral("A-001"));
    ASSERT_TRUE(form->Reglas().ValidacionLinea(QStringLiteral("CodigoArticulo")));
    L("Cantidad")->SetAsString(QStringLiteral("10"));
    for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
        if (form->DBGridLineas->Columns().Items(i)->FieldName() == u"NumeroLote")
            form->DBGridLineas->SetSelectedIndex(i);
    form->DBGrid1DblClickLineas(nullptr);
    EXPECT_TRUE(parametros.startsWith(QStringLiteral("Titulo=Selección de Numeros de Lote")))
        << parametros.toStdString();
    if (TFormDocumento::Editando(form->Table2))
        form->Table2->Cancel();
    EXPECT_EQ(Filas(QStringLiteral("SELECT L.Linea, L.NumeroLote, L.Cantidad, M.NumeroLote, M.Cantidad FROM LALBARAN "
                                   "L LEFT JOIN MOVIMTO M ON M.Numero = L.NumeroMovimiento ORDER BY L.Linea")),
              (QStringList{QStringLiteral("1||10||10"), QStringLiteral("2|L1|3|L1|3"), QStringLiteral("3|L2|3|L2|3"),
                           QStringLiteral("4|L3|4|L3|4")}))
        << mensajes.Textos().join(u'|').toStdString();

    // The "Stocks" tab: the article's figures while it shows, nothing elsewhere.
    form->Table2->First();
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagStocks")));
    form->PageControl1Change(nullptr);
    EXPECT_FALSE(form->EditDisponible->Text().isEmpty());
    EXPECT_TRUE(form->EditDisponible->Text().startsWith(u'-')) << form->EditDisponible->Text().toStdString();
    EXPECT_EQ(form->EditDisponible->palette().color(QPalette::Text).red(), 255);
    form->PageControl1->SetActivePage(form->PageControl1->Pages(0));
    form->Table2->Next();
    EXPECT_TRUE(form->EditDisponible->Text().isEmpty());
}

TEST_F(FactalbaTest, ThePostInvoiceEditsAreOfferedOnlyOnAnInvoicedNote)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    struct Caso
    {
        int Factura;
        bool Ofrecidas;
    };
    for (const Caso &c : {Caso{0, false}, Caso{1001, true}, Caso{0, false}}) {
        Empresa("UPDATE LALBARAN SET NumeroFactura = ?", {c.Factura});
        form->MenuObservacionesPopup(nullptr);
        EXPECT_EQ(form->ModificarObservaciones->Enabled(), c.Ofrecidas) << c.Factura;
        EXPECT_EQ(form->ModificarDatosdeTransporte->Enabled(), c.Ofrecidas) << c.Factura;
    }
}

// Two workstations numbering notes of one series through the form at once:
// the second one is this test program started again on the first one's
// folder (SegundoPuesto). A number the other took is retried with the next one.
constexpr int NotasPorProceso = 200;

// The form as a user reaches it, from its menu item, in place of the one the
// fixture opened; keys go through its key handling as the keyboard delivers them.
class TeclasAlbaran : public FactalbaTest
{
protected:
    void AbrirDesdeMenu()
    {
        delete form;
        form = nullptr;
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroducciondeAlbaranes1")))->Click();
        form = dynamic_cast<TfFACTALBA *>(principal->Instancia(QStringLiteral("fFACTALBA")));
        ASSERT_NE(form, nullptr) << mensajes.Textos().join(u'|').toStdString();
        mensajes.Mostrados.clear();
    }
    void Tecla(Qt::Key Tecla, Qt::KeyboardModifiers Modificadores = Qt::NoModifier)
    {
        QTest::keyClick(form, Tecla, Modificadores);
        QApplication::processEvents();
    }
    // Typed into the box that has the focus, then Enter: the focus moves on and leaving the box checks it.
    static void Teclear(QWidget *Caja, const char *Texto)
    {
        QApplication::processEvents();
        ASSERT_TRUE(Caja->hasFocus()) << Caja->objectName().toStdString();
        QTest::keyClicks(Caja, QString::fromLatin1(Texto));
        QTest::keyClick(Caja, Qt::Key_Return);
        QApplication::processEvents();
    }
    int Columna(const char *Campo)
    {
        const TDBGridColumns &columnas = form->DBGridLineas->Columns();
        for (int i = 0; i < columnas.Count(); ++i)
            if (columnas.Items(i)->FieldName() == QLatin1String(Campo))
                return i;
        ADD_FAILURE() << Campo;
        return 0;
    }
    // Every row of the tables the note form writes, to compare before and after.
    QStringList Contenido()
    {
        QStringList filas;
        for (const char *tabla : {"ALBARAN", "LALBARAN", "MOVIMTO", "PEDIDO", "LPEDIDO", "FACTURA"})
            filas << QString::fromLatin1(tabla) + u':' +
                         Filas(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tabla)).join(u'/');
        return filas;
    }
};

// F5 starts a note, the series typed into the key numbers it, the customer
// brings its data, entering the grid posts the header and starts a line, the
// line posts on leaving the grid; Esc abandons a new note; Ctrl+Delete
// deletes a line after asking; F11 finds a note through the search and F12
// hands the notes to the filter; Ctrl+F5 makes F5 copy the note on screen;
// F6 deletes the note with its lines and their movements.
TEST_F(TeclasAlbaran, FromItsMenuItemWithTheStandardKeys)
{
    Empresa("UPDATE PARAFACT SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6)");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    AbrirDesdeMenu();
    form->show();
    QApplication::processEvents();

    // F5: the key box takes the series, Enter numbers the note in it.
    Tecla(Qt::Key_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Serie"));
    Teclear(form->EditCodigo, "12");
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 120001);
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Nº Albarán"));
    // The customer brings its data; Enter goes on to "Su Pedido".
    form->EditCodigoCliente->SetFocus();
    Teclear(form->EditCodigoCliente, "1");
    EXPECT_EQ(C("Nombre")->AsString(), QStringLiteral("Uno"));
    EXPECT_TRUE(form->EditSuPedido->hasFocus());
    QTest::keyClicks(form->EditSuPedido, QStringLiteral("P-7"));

    // Into the grid: the header is posted and the first line started.
    form->DBGridLineas->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsInsert);
    // Typed column by column: leaving each checks it, leaving the grid posts the line.
    for (const auto &[campo, valor] : {std::pair{"CodigoArticulo", "A-001"}, std::pair{"Cantidad", "4"}}) {
        form->DBGridLineas->SetSelectedIndex(Columna(campo));
        L(campo)->SetAsString(QString::fromLatin1(valor));
    }
    form->pbConforme->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Movimientos(), QStringList{QStringLiteral("1|4|10|40|SV|4|") + Clock::Today().toString(Qt::ISODate)})
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, CodigoCliente, SuPedido FROM ALBARAN"),
              QStringList{QStringLiteral("120001|1|P-7")});

    // Esc abandons a new note: nothing is written, the label is the number's again.
    Tecla(Qt::Key_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Nº Albarán"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM ALBARAN").toInt(), 1);

    // Ctrl+Delete in the grid asks; "NO" keeps the line, "SI" takes it with its movement.
    ASSERT_TRUE(form->Table1->FindKey({120001}));
    for (const char *respuesta : {"NO", "SI"}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(respuesta)};
        QTest::keyClick(form->DBGridLineas, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
                  QStringList{QStringLiteral("¿ Está seguro de querer eliminar la linea ?")});
    }
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 0);

    // F11: the search on the notes positions the form on the one chosen.
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Nombre, SuPedido) VALUES (120005, 1, 'Cinco', "
            "'P-5')");
    form->Table1->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({120001}));
    TModalScript guion;
    TBusquedaVista vista;
    guion.Answer(ElegirEnBusqueda(QStringLiteral("120005"), QStringLiteral("NumeroAlbaran"), 120005, &vista));
    Tecla(Qt::Key_F11);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(vista.NombreTabla, QStringLiteral("ALBARAN"));
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 120005);

    // F12: the filter dialog's condition leaves only the notes it names.
    CrearFormulariosBusqueda();
    guion.Answer([](TForm &Form) {
        auto &filtro = dynamic_cast<TfGENEFILT &>(Form);
        filtro.MemoFiltros->SetText(QStringLiteral("(NumeroAlbaran = 120001)"));
        filtro.pbAplicar->Click();
    });
    Tecla(Qt::Key_F12);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(form->Table1->RecordCount(), 1);
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 120001);
    form->Table1->SetFiltroUsuario(QString());
    form->Table1->Refresh();

    // Ctrl+F5: F5 now copies the note on screen under the series' next number.
    ASSERT_TRUE(form->Table1->FindKey({120005}));
    Tecla(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(form->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar con Duplicación"));
    Tecla(Qt::Key_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    Teclear(form->EditCodigo, "12");
    EXPECT_EQ(C("NumeroAlbaran")->AsInteger(), 120006);
    form->pbConformeDocumentoClick(nullptr);
    EXPECT_EQ(Filas("SELECT NumeroAlbaran, CodigoCliente, Nombre, SuPedido FROM ALBARAN WHERE NumeroAlbaran = 120006"),
              QStringList{QStringLiteral("120006|1|Cinco|P-5")})
        << mensajes.Textos().join(u'|').toStdString();
    Tecla(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(form->Item(QStringLiteral("Agregar"))->Caption(), QStringLiteral("&Agregar"));

    // F6 asks, and "SI" deletes the note with its lines and their movements.
    ASSERT_TRUE(form->Table1->FindKey({120001}));
    NuevaLinea(QStringLiteral("A-001"), "2");
    ASSERT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 1);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    Tecla(Qt::Key_F6);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?")});
    EXPECT_EQ(Filas("SELECT NumeroAlbaran FROM ALBARAN ORDER BY 1"),
              (QStringList{QStringLiteral("120005"), QStringLiteral("120006")}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MOVIMTO").toInt(), 0);
}

// A user with "Solo Lectura" on the program sees the notes and changes none:
// not by keys, nor in the header or the lines, nor through the form's actions
// that write past its tables (copies, imports, invoicing, the text file).
TEST_F(TeclasAlbaran, ReadOnlyAccessChangesNothing)
{
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, CodigoFPago, CodigoMoneda, Nombre) "
            "VALUES (1, '2025-03-01', 1, 'Pendiente', 1, 1, 'Uno')");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, Precio, "
            "PorcentajeIVA, FechaEntrega, Estado) VALUES (1, 1, 1, 'A-001', 'Tornillo', 10, 10, 21, '2025-03-05', "
            "'Pendiente')");
    ExportarATexto();
    Empresa("UPDATE ALBARAN SET NumeroAlbaran = 2");
    Empresa("UPDATE LALBARAN SET NumeroAlbaran = 2");
    General("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'",
            {QStringLiteral("Introducción de Albaranes")});
    Empresa("UPDATE PARAFACT SET Series = 'SI'");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    AbrirDesdeMenu();
    ASSERT_TRUE(form->Table1->FindKey({2}));
    const QStringList antes = Contenido();
    const QString etiqueta = form->LabelClave->Caption();

    const auto tecla = [this](Word Tecla, TShiftState Shift = {}) { form->OnKeyDown()(form, Tecla, Shift); };
    const struct
    {
        const char *nombre;
        std::function<void()> intento;
        bool proceso = false;
    } intentos[] = {
        {"F5", [&] { tecla(vk::VK_F5); }},
        {"F6", [&] { tecla(vk::VK_F6); }, true},
        {"cabecera", [&] { form->Table1->Edit(); }},
        {"linea nueva", [&] { form->Table2->Append(); }},
        {"linea", [&] { form->Table2->Edit(); }},
        {"Ctrl+Supr",
         [&] {
             Word tecla = vk::VK_DELETE;
             form->DBGrid1KeyDownLinea(form->DBGridLineas, tecla, TShiftState(TShiftStateFlag::ssCtrl));
         }},
        {"duplicar",
         [&] {
             mensajes.Respuestas = {QStringLiteral("10/03/2025 10:00:00"), QStringLiteral("7"), QStringLiteral("SI")};
             form->pbDuplicarClick(form->pbDuplicar);
         },
         true},
        {"negativo",
         [&] {
             mensajes.Respuestas = {QStringLiteral("10/03/2025 10:00:00"), QStringLiteral("7"), QStringLiteral("SI")};
             form->pbDuplicarClick(form->pbDuplicar2_AlbaranNegativo);
         },
         true},
        {"facturar", [&] { form->pbImprimir3_FacturarClick(nullptr); }, true},
        {"importar texto", [&] { form->pbImportarClick(nullptr); }, true},
        {"importar pedidos",
         [&] {
             TModalScript guion;
             guion.Answer([](TForm &F) {
                 auto &s = static_cast<TfFACTIPED &>(F);
                 s.EditCodigoCliente->SetText(QStringLiteral("1"));
                 s.EditCodigoClienteExit(s.EditCodigoCliente);
                 if (s.Pedido->FindKey({1}))
                     s.DBGrid1DblClick(s.DBGrid1);
                 TModalScript::Press(QStringLiteral("pbConforme"))(F);
             });
             form->pbImportar2_PedidoClick(nullptr);
         },
         true},
        {"observaciones", [&] { form->InsertarObservaciones(QStringLiteral("Observaciones de Albarán=")); }},
    };
    for (const auto &c : intentos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
        try {
            c.intento();
        } catch (const std::exception &) {
        }
        form->Table2->Cancel();
        form->Table1->Cancel();
        EXPECT_EQ(Contenido(), antes) << c.nombre << ": " << mensajes.Textos().join(u'|').toStdString();
        // A refused F5 leaves the key box asking for the note's number, not a series.
        EXPECT_EQ(form->LabelClave->Caption(), etiqueta) << c.nombre;
        // The form's own processes refuse before they ask anything.
        if (c.proceso) {
            EXPECT_EQ(mensajes.Textos(),
                      QStringList{QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!")})
                << c.nombre;
        }
    }
}

class DosProcesosAlbaranes : public FactalbaTest
{
protected:
    void NotasDeSerie(int Cuantas)
    {
        for (int i = 0; i < Cuantas; ++i) {
            // The other process may take the proposed number before this one
            // saves, or the next numbers faster than the bounded retries: the
            // form refuses the note ("¡ Ya existe el registro !") and the
            // user starts it again, as a person at the form would.
            for (int vez = 0; vez < 5; ++vez) {
                try {
                    form->AgregarDocumentoClick(nullptr);
                    form->EditCodigo->setText(QStringLiteral("12"));
                    form->CampoClaveDocumentoExit(nullptr);
                    C("Fecha")->SetAsDateTime(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
                    C("CodigoCliente")->SetAsInteger(1);
                    ASSERT_TRUE(form->Reglas().DefectosCliente(1));
                    form->GrabarDatos(form->Table1);
                } catch (const std::exception &) {
                }
                if (form->Table1->State() == TDataSetState::dsBrowse)
                    break;
                form->Table1->Cancel();
            }
            ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse)
                << i << ' ' << mensajes.Textos(QStringLiteral("A")).join(u'|').toStdString();
        }
    }
};

TEST_F(DosProcesosAlbaranes, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    NotasDeSerie(NotasPorProceso);
}

TEST_F(DosProcesosAlbaranes, DosPuestosNumeranUnaSerieSinHuecosNiRepetidos)
{
    Empresa("UPDATE PARAFACT SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6)");
    SegundoPuesto hijo(QStringLiteral("DosProcesosAlbaranes.Hijo"), Carpeta());
    NotasDeSerie(NotasPorProceso);
    EXPECT_EQ(hijo.Esperar(600), 0) << hijo.Salida().toStdString();
    EXPECT_EQ(Filas("SELECT COUNT(*), COUNT(DISTINCT NumeroAlbaran), MIN(NumeroAlbaran), MAX(NumeroAlbaran) FROM "
                    "ALBARAN"),
              QStringList{QStringLiteral("400|400|120001|120400")});
}

// Pictures for a person to look at, into the folder QVN_CAPTURAS names: the
// note with a line on each of its footer pages, and a work order's proposal.
TEST_F(FactalbaTest, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    form->resize(1280, 800);
    form->show();
    NuevaNota();
    NuevaLinea(QStringLiteral("A-001"), "10");
    QApplication::processEvents();
    form->grab().save(QDir(carpeta).filePath(QStringLiteral("albaran.png")));
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        form->PageControl1->SetActivePage(form->PageControl1->Pages(i));
        QApplication::processEvents();
        form->PageControl1->grab().save(QDir(carpeta).filePath(QStringLiteral("albaran-pagina-%1.png").arg(i)));
    }
    Empresa("CREATE TABLE ORDENF (NumeroOrden INT, CodigoArticulo VARCHAR(30), Descripcion VARCHAR(40), "
            "DescripcionAmpliada TEXT, Cantidad FLOAT, PrecioVenta FLOAT, PrecioKilometro FLOAT, Situacion "
            "VARCHAR(20), FechaFinal DATETIME, NumeroAlbaran TEXT)");
    Empresa("CREATE TABLE PARTEF (NumeroOrden INT, Tiempo FLOAT, Importe FLOAT, ImporteGastos FLOAT, Kilometros "
            "FLOAT)");
    Empresa("INSERT INTO ORDENF VALUES (15, '', 'Reparación bomba', '', 1, 0, 0, 'Abierta', NULL, '')");
    Empresa("INSERT INTO PARTEF VALUES (15, 2, 80, 0, 0)");
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("15");
    TModalScript guion;
    guion.Answer([&](TForm &F) {
        QApplication::processEvents();
        F.grab().save(QDir(carpeta).filePath(QStringLiteral("propuesta-valoracion.png")));
        TModalScript::Press(QStringLiteral("pbRechazar"))(F);
    });
    form->ImportarunaOrdendeTrabajo1Click(nullptr);
}
