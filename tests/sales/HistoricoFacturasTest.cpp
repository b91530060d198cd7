// "Histórico de Facturas" on a company: the mode each window keeps, the
// receipts of the invoice, the bank data written onto them with the invoice's
// post, the offer to recompute them, and a receipt checked before its post
// while the invoice is only browsed.
#include <support/ventanas/MenuFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

#include <QDir>
#include <sales/Facthfac.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class HistoricoFacturas : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        modulo.reset();
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsVentas();
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 1) << mensajes.Textos().join(u'|').toStdString();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"), QStringLiteral("COBRO"),
                                        QStringLiteral("PAGO"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                                        QStringLiteral("FPAGO"), QStringLiteral("ENTIDAD"), QStringLiteral("SERIE")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        Empresa("INSERT INTO ENTIDAD (CodigoEntidad, CodigoSucursal, NombreEntidad) VALUES ('2095', '0001', 'Kutxa'), "
                "('2100', '0001', 'Caixa')");
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CodigoFPago, EmpresaContable, "
                "TotalFactura, CodigoEntidad, CodigoSucursal, Origen) VALUES (12, '2024-03-20', 1, 'Uno', 1, 1, 108.9, "
                "'2095', '0001', 'Nacional')");
        Empresa("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, Nombre, TotalFactura) VALUES "
                "(900001, '2024-03-20', 1, 'Uno', 50)");
        for (int orden : {1, 2})
            Empresa("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, Situacion, "
                    "CodigoEntidad) VALUES (2024, 12, ?, '2024-04-20', 54.45, 'Remesable', '2095')",
                    {orden});
        mensajes.Mostrados.clear();
    }
    TfFACTHFAC *Abrir(const QString &Modo, const QString &Opciones = QStringLiteral("Create"))
    {
        ModoHistoricoFacturas = Modo;
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"),
                       Opciones);
        return dynamic_cast<TfFACTHFAC *>(abierto);
    }
    QStringList Cobros()
    {
        QStringList filas;
        for (const QVariant &fila :
             {EscalarEmpresa("SELECT GROUP_CONCAT(NumeroOrden || ':' || IFNULL(CodigoEntidad, ''), ',') FROM COBRO")})
            filas << fila.toString();
        return filas;
    }
};

} // namespace

TEST_F(HistoricoFacturas, EachWindowKeepsTheModeItWasCreatedIn)
{
    // Two windows side by side, as the rectifying process and the drill-down leave them.
    TfFACTHFAC *provisional = Abrir(QStringLiteral("Provisional"), QStringLiteral("Tag1"));
    ASSERT_NE(provisional, nullptr);
    EXPECT_EQ(provisional->Caption(), QStringLiteral("Facturas Provisionales"));
    EXPECT_EQ(provisional->Table1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 900001);
    EXPECT_EQ(provisional->Efecto(), nullptr);

    TfFACTHFAC *normal = Abrir(QStringLiteral("Normal"), QStringLiteral("Tag2"));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(normal, provisional);
    EXPECT_EQ(normal->Caption(), QStringLiteral("Histórico de Facturas"));
    EXPECT_EQ(normal->Table1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 12);
    EXPECT_EQ(normal->Efecto(), normal->Cobro);
    EXPECT_EQ(normal->Cobro->RecordCount(), 2);
    normal->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The provisional window stays provisional after the normal one closed.
    EXPECT_TRUE(provisional->Provisional());
    EXPECT_EQ(provisional->Efecto(), nullptr);
    EXPECT_EQ(provisional->Table1->TableName().right(8), QStringLiteral("FACTURA2"));
}

TEST_F(HistoricoFacturas, BankDataReachTheReceiptsWithThePostAndOnlyThen)
{
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    // Typing alone writes nothing onto the receipts; a cancel leaves them.
    f->Table1->Edit();
    f->Table1->FieldByName(QStringLiteral("CodigoEntidad"))->SetAsString(QStringLiteral("2100"));
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2095,2:2095")});
    f->pbCancelarClick(nullptr);
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2095,2:2095")});

    // Only the IBAN changed: the receipts keep their account, the recomputation is offered and refused.
    f->Table1->Edit();
    f->Table1->FieldByName(QStringLiteral("CodigoIBAN"))->SetAsString(QStringLiteral("ES7620770024003102575766"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbConforme->Click();
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("Ha cambiado datos que afectan a los vencimientos. ¿Desea recalcularlos?")});
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2095,2:2095")});

    mensajes.Mostrados.clear();
    f->Table1->Edit();
    f->Table1->FieldByName(QStringLiteral("CodigoEntidad"))->SetAsString(QStringLiteral("2100"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbConforme->Click();
    EXPECT_EQ(f->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2100,2:2100")});
}

TEST_F(HistoricoFacturas, AReceiptIsCheckedWhileTheInvoiceIsBrowsed)
{
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Table1->State(), TDataSetState::dsBrowse);
    f->Cobro->First();
    f->Cobro->Edit();
    f->Cobro->FieldByName(QStringLiteral("FechaVencimiento"))->Clear();
    EXPECT_ANY_THROW(f->Cobro->Post());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ Debe introducir la fecha vencimiento !")});
    f->Cobro->Cancel();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO WHERE FechaVencimiento IS NULL").toInt(), 0);
}

TEST_F(HistoricoFacturas, NoInvoiceIsAddedHereAndOneOutsideTheTaxChainMayBeDeleted)
{
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->pbAgregar->isEnabled());
    EXPECT_TRUE(f->pbEliminar->isEnabled());
    EXPECT_TRUE(f->Item(QStringLiteral("Eliminar1"))->Enabled());
    f->Table1->Edit();
    f->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Otro"));
    EXPECT_FALSE(f->pbEliminar->isEnabled());
    f->pbCancelarClick(nullptr);
    EXPECT_FALSE(f->pbAgregar->isEnabled());
    // Under a tax service an invoice of the chain stays (EliminacionPermitida's table of cases).
}

TEST_F(HistoricoFacturas, DeletionIsRefusedOnAManagedReceiptAndElseCleansUp)
{
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES (7, 1, 'A-001', 12)");
    Empresa("UPDATE COBRO SET Situacion = 'Cobrado' WHERE NumeroOrden = 2");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("¿ Está seguro de querer eliminar el registro ?"),
                           QStringLiteral("¡No se puede eliminar la factura 12 porque hay efectos ya gestionados."),
                           QStringLiteral("¡ Este registro no puede eliminarse !")}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 2);

    // Pending receipts: the invoice goes with them and its note line is free again.
    Empresa("UPDATE COBRO SET Situacion = 'Remesable'");
    TModuloDatos::RefrescarTabla(f->Cobro);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¿ Está seguro de querer eliminar el registro ?")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFactura IS NULL").toInt(), 1);
}

// A picture of each page of the history on invoice 12 as a user sees it (QVN_CAPTURAS).
TEST_F(HistoricoFacturas, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    f->showMaximized();
    int numero = 0;
    for (TPageControl *paginas : f->findChildren<TPageControl *>())
        for (int i = 0; i < paginas->PageCount(); ++i) {
            if (!paginas->isTabVisible(i))
                continue;
            paginas->SetActivePage(paginas->Pages(i));
            QCoreApplication::processEvents();
            f->grab().save(QDir(carpeta).filePath(
                QStringLiteral("historico-%1-%2.png").arg(++numero).arg(paginas->Pages(i)->Name())));
        }
}
