// "Histórico de Facturas" on a company: the mode each window keeps, the
// receipts of the invoice, the bank data written onto them with the invoice's
// post, the offer to recompute them, and a receipt checked before its post
// while the invoice is only browsed.
#include "VentasFixture.h"

#include <support/datos/BusquedaGrabada.h>
#include <support/ventanas/NegocioFixture.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>
#include <sales/AnulacionFactura.h>
#include <sales/GanchosTributarios.h>
#include <sales/RectificacionFactura.h>

#include <genew/core/ConexionInicial.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <sales/Facthfac.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Works on one small company: invoice 12 for 108.9 in FACTURA, its two receipts of 54.45 each in
// COBRO, and invoice 900001 in FACTURA2 for the provisional mode. The tests act through the
// window's own handlers and read the outcome back with SQL, so what is checked is what reached the
// tables and not what the window shows.
class HistoricoFacturas : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // Abrir looks the form up by its class name in the registry, so the forms and the modules
        // they work with have to be registered before a test opens a window.
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsVentas();
    }
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp only returns from that function. The macro
        // carries the failure up here, so the inserts below do not run on a company that was never
        // opened.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // The inserts here and in the tests go straight to these tables. A test that needs others,
        // such as ALBARAN, asks for them itself.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"), QStringLiteral("COBRO"),
                                        QStringLiteral("PAGO"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                                        QStringLiteral("FPAGO"), QStringLiteral("ENTIDAD"), QStringLiteral("SERIE"),
                                        QStringLiteral("EMITIDA"), QStringLiteral("BLOBTAB")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        // Two entities, so that a test can move the invoice from 2095 to 2100 and see whether the
        // receipts follow.
        Empresa("INSERT INTO ENTIDAD (CodigoEntidad, CodigoSucursal, NombreEntidad) VALUES ('2095', '0001', 'Kutxa'), "
                "('2100', '0001', 'Caixa')");
        // The date matters as much as the number: receipts and register entries are kept by year
        // and number, so this invoice of 2024-03-20 owns the rows with Ejercicio 2024 and number
        // 12.
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CodigoFPago, EmpresaContable, "
                "TotalFactura, CodigoEntidad, CodigoSucursal, Origen) VALUES (12, '2024-03-20', 1, 'Uno', 1, 1, 108.9, "
                "'2095', '0001', 'Nacional')");
        Empresa("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, Nombre, TotalFactura) VALUES "
                "(900001, '2024-03-20', 1, 'Uno', 50)");
        // Both receipts start as 'Remesable', which counts as pending. Tests that need a managed
        // one turn the second into 'Cobrado'.
        for (int orden : {1, 2})
            Empresa("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, Situacion, "
                    "CodigoEntidad) VALUES (2024, 12, ?, '2024-04-20', 54.45, 'Remesable', '2095')",
                    {orden});
        // Expectations compare the whole list of messages, so a message left over from the set-up
        // would make them fail.
        mensajes.Mostrados.clear();
    }
    // Opens the history in the given mode and returns its window, or null if nothing was opened or
    // the form is of another class; callers have to assert on it. Opciones has to differ, as
    // "Tag1" and "Tag2" do, when two windows are to be open side by side.
    TfFACTHFAC *Abrir(const QString &Modo, const QString &Opciones = QStringLiteral("Create"))
    {
        // The mode travels in a global that the window takes up while it is being created, so it
        // has to be set before the launch. Setting it afterwards does not alter a window that is
        // already open.
        ModoHistoricoFacturas = Modo;
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"),
                       Opciones);
        return dynamic_cast<TfFACTHFAC *>(abierto);
    }
    // Sums up the receipts as order:bank pairs in a single string, so the list has one element,
    // such as "1:2095,2:2095". With COBRO empty it still has one element, an empty text.
    QStringList Cobros()
    {
        QStringList filas;
        // Joining text with a NULL gives NULL, and GROUP_CONCAT skips NULLs. Without IFNULL a
        // receipt with no bank would vanish from the result instead of showing as "1:".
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
    // A provisional invoice has no receipts to work on, so code that uses Efecto() has to allow
    // for null.
    EXPECT_EQ(provisional->Efecto(), nullptr);

    // This sets the global mode to "Normal" while the provisional window is still open. The checks
    // after the close would fail if that window read the global again instead of its own copy.
    TfFACTHFAC *normal = Abrir(QStringLiteral("Normal"), QStringLiteral("Tag2"));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(normal, provisional);
    EXPECT_EQ(normal->Caption(), QStringLiteral("Histórico de Facturas"));
    EXPECT_EQ(normal->Table1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 12);
    EXPECT_EQ(normal->Efecto(), normal->Cobro);
    EXPECT_EQ(normal->Cobro->RecordCount(), 2);
    normal->Close();
    // Deletions put off with deleteLater wait for an event loop, and none is running here.
    // Carrying them out now means the closed window is really gone before the other one is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The provisional window stays provisional after the normal one closed.
    EXPECT_TRUE(provisional->Provisional());
    EXPECT_EQ(provisional->Efecto(), nullptr);
    // Only the end of the name is compared, because the table name may carry a prefix. Eight
    // characters are enough to tell FACTURA2 from FACTURA.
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
    // The answer has to be in place before the click, since the question is asked and answered
    // inside it.
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbConforme->Click();
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("Ha cambiado datos que afectan a los vencimientos. ¿Desea recalcularlos?")});
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2095,2:2095")});

    mensajes.Mostrados.clear();
    f->Table1->Edit();
    // Now the bank itself changes. The recomputation is refused again, yet both receipts go from
    // 2095 to 2100: copying the bank data belongs to the post and does not depend on the answer,
    // which only decides about the recomputation.
    f->Table1->FieldByName(QStringLiteral("CodigoEntidad"))->SetAsString(QStringLiteral("2100"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbConforme->Click();
    // Back in browse means that the post went through, so the new bank on the receipts came with a
    // saved invoice.
    EXPECT_EQ(f->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Cobros(), QStringList{QStringLiteral("1:2100,2:2100")});
}

TEST_F(HistoricoFacturas, AReceiptIsCheckedWhileTheInvoiceIsBrowsed)
{
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    // The point of the test is that the receipt's checks run on its own post. With the invoice in
    // edit they could have come from the invoice's post instead.
    ASSERT_EQ(f->Table1->State(), TDataSetState::dsBrowse);
    f->Cobro->First();
    f->Cobro->Edit();
    f->Cobro->FieldByName(QStringLiteral("FechaVencimiento"))->Clear();
    // The check has to stop the post by throwing; a message alone would let the receipt be written
    // without its due date.
    EXPECT_ANY_THROW(f->Cobro->Post());
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ Debe introducir la fecha vencimiento !")});
    // The failed post leaves the receipt in edit with the date blank. Cancel drops that change,
    // and the count confirms that no row without a date got into the table.
    f->Cobro->Cancel();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO WHERE FechaVencimiento IS NULL").toInt(), 0);
}

TEST_F(HistoricoFacturas, NoInvoiceIsAddedHereAndOneOutsideTheTaxChainMayBeDeleted)
{
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    // Invoices are not created from this window, so Agregar stays off in every state tried here:
    // on opening and again after a cancel.
    EXPECT_FALSE(f->pbAgregar->isEnabled());
    EXPECT_TRUE(f->pbEliminar->isEnabled());
    EXPECT_TRUE(f->Item(QStringLiteral("Eliminar1"))->Enabled());
    f->Table1->Edit();
    f->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Otro"));
    // Deleting is off as soon as there are unsaved changes, so the user has to post or cancel
    // first.
    EXPECT_FALSE(f->pbEliminar->isEnabled());
    f->pbCancelarClick(nullptr);
    // Cancelling works the buttons out again for browsing, and that must not bring Agregar back.
    EXPECT_FALSE(f->pbAgregar->isEnabled());
    // Under a tax service an invoice of the chain stays (EliminacionPermitida's table of cases).
}

TEST_F(HistoricoFacturas, DeletionIsRefusedOnAManagedReceiptAndElseCleansUp)
{
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES (7, 1, 'A-001', 12)");
    // One managed receipt out of two is enough to block the whole deletion.
    Empresa("UPDATE COBRO SET Situacion = 'Cobrado' WHERE NumeroOrden = 2");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->Eliminar1Click(nullptr);
    // The order of the messages shows the order of the steps: the user confirms first, then the
    // receipts are checked, and the general refusal follows the particular reason.
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("¿ Está seguro de querer eliminar el registro ?"),
                           QStringLiteral("¡No se puede eliminar la factura 12 porque hay efectos ya gestionados."),
                           QStringLiteral("¡ Este registro no puede eliminarse !")}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 2);

    // Pending receipts: the invoice goes with them and its note line is free again.
    Empresa("UPDATE COBRO SET Situacion = 'Remesable'");
    // The state was changed behind the window's back with SQL. Without this refresh its open
    // receipts would still hold 'Cobrado' for the second one.
    TModuloDatos::RefrescarTabla(f->Cobro);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¿ Está seguro de querer eliminar el registro ?")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA").toInt(), 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 0);
    // The note line is kept and only loses its invoice number, so it can be invoiced again.
    // Deleting the line would also leave no row for invoice 12, which is why the count looks for
    // NULL.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFactura IS NULL").toInt(), 1);
}

// The plain button: the invoice marked, its note lines free, its pending receipts gone, once.
TEST_F(HistoricoFacturas, CancellationFreesTheNotesAndRemovesThePendingReceiptsOnce)
{
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES (7, 1, 'A-001', 12)");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    // Asks whether the button would be seen if the window were, so the answer does not depend on
    // the window being on screen.
    EXPECT_TRUE(f->pbAnular_Factura->isVisibleTo(f));
    f->pbAnular_FacturaClick(f->pbAnular_Factura);
    // The plain cancellation asks nothing and says nothing when it succeeds, so any message here
    // is a failure.
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(EscalarEmpresa("SELECT Situacion FROM FACTURA").toString(), QStringLiteral("Anulada"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFactura IS NULL").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 0);
    // A transaction left open would hold back the writes and catch the next operation, so every
    // way out of the cancellation has to close it.
    EXPECT_FALSE(TransaccionIniciada);
    f->pbAnular_FacturaClick(f->pbAnular_Factura);
    // The list was still empty after the first click, so this one message belongs to the second.
    // An invoice already marked 'Anulada' is turned away before the notes and receipts are touched
    // again.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Esta factura ya está anulada")});
}

// A managed receipt refuses before anything is written; a receipt that cannot be deleted undoes everything.
TEST_F(HistoricoFacturas, ACancellationThatCannotFinishLeavesEveryTableAsItWas)
{
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES (7, 1, 'A-001', 12)");
    Empresa("UPDATE COBRO SET Situacion = 'Cobrado' WHERE NumeroOrden = 2");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    f->pbAnular_FacturaClick(f->pbAnular_Factura);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Esta factura tiene efectos de cobro ya gestionados. "
                                                            "Debe corregir esta situación antes de anularla.")});
    // With both receipts pending again the earlier check lets the cancellation through, so that
    // the next failure comes while the tables are being written.
    Empresa("UPDATE COBRO SET Situacion = 'Remesable'");
    // The trigger makes each delete on COBRO abort, whatever the row holds. It stands in for a
    // database error that no check made beforehand could foresee.
    EjecutarEnArchivo("CREATE TRIGGER FalloCobro BEFORE DELETE ON COBRO BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    mensajes.Mostrados.clear();
    f->pbAnular_FacturaClick(f->pbAnular_Factura);
    EjecutarEnArchivo("DROP TRIGGER FalloCobro");
    // Only the number of messages is checked, because the text carries the database's own error.
    EXPECT_EQ(mensajes.Textos().size(), 1) << mensajes.Textos().join(u'|').toStdString();
    // The state may come back as NULL or as blanks, and trimming makes both count as not
    // cancelled.
    EXPECT_EQ(EscalarEmpresa("SELECT Situacion FROM FACTURA").toString().trimmed(), QString());
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFactura = 12").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 2);
    EXPECT_FALSE(TransaccionIniciada);
    // Rolling back the tables is not enough: the window's own record must not go on showing the
    // invoice as cancelled.
    EXPECT_NE(f->Table1->FieldByName(QStringLiteral("Situacion"))->AsString(), QStringLiteral("Anulada"));
}

TEST_F(HistoricoFacturas, TheTaxServiceButtonsNeedTheInvoiceAcceptedByTheirService)
{
    // This register entry serves the Bizkaia case below, whose answer comes from SituacionBATUZ
    // and not from the invoice.
    Empresa("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, NumeroAsiento, SituacionBATUZ) VALUES (2024, 12, 5, "
            "'Alta-Correcto')");
    const QString enviar = QStringLiteral("¡Esta factura tiene que ser enviada correctamente antes de ser anulada!");
    struct Caso
    {
        TServicioAnulacion Servicio;
        const char *Organismo, *BatuzEnFacturacion, *Contabilizada, *SituacionTBAI, *SituacionSDH;
        // The reason the invoice cannot be cancelled; empty means that it can.
        QString Motivo;
    };
    // Each service looks at its own state. The fourth row has TicketBAI "Pendiente", which is
    // refused in the second row, and passes because the register says 'Alta-Correcto'. The fifth
    // is accepted by TicketBAI but still refused for SDH. With no service at all, what counts is
    // that the invoice is posted to accounting.
    const Caso casos[] = {
        {TServicioAnulacion::TicketBAI, "Gipuzkoa", "SI", "NO", "Enviado-Incorrecto", "", enviar},
        {TServicioAnulacion::TicketBAI, "Gipuzkoa", "SI", "NO", "Pendiente", "", enviar},
        {TServicioAnulacion::TicketBAI, "Gipuzkoa", "SI", "NO", "Enviado-Correcto", "", {}},
        // Bizkaia with the returns in accounting: the register's state counts.
        {TServicioAnulacion::TicketBAI, "Bizkaia", "NO", "SI", "Pendiente", "", {}},
        {TServicioAnulacion::SDH, "", "SI", "NO", "Enviado-Correcto", "Enviado-Incorrecto", enviar},
        {TServicioAnulacion::SDH, "", "SI", "NO", "", "Enviado-Correcto", {}},
        {TServicioAnulacion::Ninguno, "", "NO", "NO", "", "",
         QStringLiteral("¡La factura debe estar previamente "
                        "contabilizada!")},
        {TServicioAnulacion::Ninguno, "", "SI", "NO", "", "", {}},
    };
    for (const Caso &c : casos) {
        // The fields are filled by position. The states of TicketBAI and SDH stand next to each
        // other and are both texts, so swapping them would compile and only show up as wrong
        // reasons.
        TFacturaAnulada factura{12,
                                QDate(2024, 3, 20),
                                1,
                                QLatin1String(c.Contabilizada),
                                QStringLiteral("Normal"),
                                QLatin1String(c.SituacionTBAI),
                                QLatin1String(c.SituacionSDH)};
        TRegimenesTributarios regimenes;
        regimenes.OrganismoTributario = QLatin1String(c.Organismo);
        regimenes.TieneBATUZEnFacturacion = QLatin1String(c.BatuzEnFacturacion);
        EXPECT_EQ(MotivoNoAnulable(factura, c.Servicio, regimenes), c.Motivo)
            << c.Organismo << " " << c.SituacionTBAI << c.SituacionSDH;
    }
}

// Accounting kept apart from Batuz: the counter-entry on the date asked, the register entry marked with the
// cancellation document copied; then TicketBAI hears "Anular". Without accounting the register stays.
TEST_F(HistoricoFacturas, APostedCancellationReversesItsEntryAndTellsTicketBAI)
{
    // NumeroAsiento 5 is the entry to be reversed. It is found through the year and number of the
    // invoice and comes back as "2024/5" in the recorded counter-entry.
    Empresa("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, NumeroAsiento, Situacion) VALUES (2024, 12, 5, "
            "'Normal')");
    Empresa("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES ('FACTURA', '12', "
            "'TBAIAnulada', 'XML', 'TBAI_12')");
    TFacturaAnulada factura{
        12, QDate(2024, 3, 20), 1, QStringLiteral("SI"), QStringLiteral("Anulada"), QStringLiteral("Enviado-Correcto"),
        {}};
    TRegimenesTributarios regimenes;
    regimenes.TieneBATUZEnFacturacion = QStringLiteral("NO");
    regimenes.TieneBATUZ = QStringLiteral("NO");
    // Asserted first because the rest only makes sense on this path: if these settings stopped
    // leading to a counter-entry, the later checks would fail for a misleading reason.
    ASSERT_TRUE(AnulacionConContraasiento(factura, regimenes));

    // With no accounting hook set by the test, the call returns an empty text and also shows an
    // error. The return value alone therefore does not tell that the entry was reversed; the
    // message and the register's state do.
    EXPECT_EQ(AnularFacturaEnUnidad(factura, TServicioAnulacion::TicketBAI, regimenes, QDate(2024, 5, 2)), QString());
    EXPECT_EQ(mensajes.Textos().size(), 1);
    EXPECT_TRUE(mensajes.Textos().value(0).startsWith(u"Error:")) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(EscalarEmpresa("SELECT Situacion FROM EMITIDA").toString(), QStringLiteral("Normal"));

    TGanchosContabilidad &contabilidad = GanchosContabilidad();
    // The hooks are shared by the whole program, so the previous ones are kept to be put back.
    const auto antes = contabilidad.ContabilizarContraasiento;
    QStringList contraasientos;
    // Records what it is asked to reverse. The empty text it returns means no error, and so no
    // message is shown in this second run.
    contabilidad.ContabilizarContraasiento = [&](int Ejercicio, int Asiento, const QDate &Fecha) {
        contraasientos << QStringLiteral("%1/%2 %3").arg(Ejercicio).arg(Asiento).arg(Fecha.toString(Qt::ISODate));
        return QString();
    };
    TGanchosTributarios &tributarios = GanchosTributarios();
    const auto enviarAntes = tributarios.EnviarTicketBAI;
    QStringList enviados;
    tributarios.EnviarTicketBAI = [&](int Numero, const QString &Accion) {
        enviados << QString::number(Numero) + u' ' + Accion;
        return QStringLiteral("Anulado-Correcto");
    };
    mensajes.Mostrados.clear();
    EXPECT_EQ(AnularFacturaEnUnidad(factura, TServicioAnulacion::TicketBAI, regimenes, QDate(2024, 5, 2)), QString());
    // Telling the service is a separate call, made after the tables have been updated; the unit
    // above sends nothing by itself.
    const QString respuesta = EnviarAnulacion(12, TServicioAnulacion::TicketBAI, regimenes);
    // The hooks go back before the checks. They hold references to this test's local lists, which
    // must not be used once the test has ended.
    contabilidad.ContabilizarContraasiento = antes;
    tributarios.EnviarTicketBAI = enviarAntes;
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // Year 2024 and entry 5 come from the register, while the date is the one asked for, 2 May,
    // and not the invoice's 20 March.
    EXPECT_EQ(contraasientos, QStringList{QStringLiteral("2024/5 2024-05-02")});
    EXPECT_EQ(EscalarEmpresa("SELECT Situacion FROM EMITIDA").toString(), QStringLiteral("Anulada"));
    // The document is filed under FACTURA with the key "12" and copied to EMITIDA with "2024|12",
    // because the register needs the year as well. The name stays the same.
    EXPECT_EQ(EscalarEmpresa("SELECT ClaveTabla + ' ' + Nombre FROM BLOBTAB WHERE NombreTabla = 'EMITIDA'").toString(),
              QStringLiteral("2024|12 TBAI_12"));
    EXPECT_EQ(enviados, QStringList{QStringLiteral("12 Anular")});
    EXPECT_TRUE(respuesta.contains(QLatin1String("Anulado-Correcto"))) << respuesta.toStdString();
}

// The rectifying invoice's checks: a list of rectified numbers holds 12 as a whole number only, and the new
// invoice may not be dated before the rectified one's date and hour.
TEST_F(HistoricoFacturas, ARectifyingInvoiceIsRefusedOnceRectifiedAndBeforeTheInvoicesTime)
{
    // The hour is kept as a date-time on 30 December 1899, the day zero of TDateTime. Only its
    // time part counts, and together with Fecha it gives 20/03/2024 10:30.
    Empresa("UPDATE FACTURA SET Hora = ?", {QDateTime(QDate(1899, 12, 30), QTime(10, 30))});
    Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, NumeroFacturaRectificada) VALUES (40, "
            "'2024-04-01', 1, '5,12,30')");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    // There are two invoices now, 12 and 40, and the handler works on the current one.
    ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), 12));
    // Takes the notices and empties the record, so that each step is compared with its own
    // messages only.
    const auto avisos = [this] {
        QStringList textos = mensajes.Textos(QStringLiteral("A"));
        mensajes.Mostrados.clear();
        return textos;
    };
    mensajes.Mostrados.clear();
    f->pbGenerar_FacturaRectificativaClick(f->pbGenerar_FacturaRectificativa);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("La factura actual ya ha sido rectificada en la factura N.40")});
    // "112" contains "12" without being it. A plain text search would still report the invoice as
    // rectified; comparing whole numbers lets the process go on to ask for the date.
    Empresa("UPDATE FACTURA SET NumeroFacturaRectificada = '5,112,30' WHERE NumeroFactura = 40");
    struct Caso
    {
        const char *FechaHora;
        QString Aviso;
    };
    // One minute before 10:30 is refused, and 25:00 is not an hour at all. The very same minute is
    // accepted: it gets as far as the next check, which stops because no rectifying series exists
    // yet.
    for (const Caso &c :
         {Caso{"20/03/2024 10:29:00",
               QStringLiteral(
                   "La fecha de la factura rectificativa no puede ser anterior a la de la factura rectificada")},
          Caso{"20/03/2024 25:00:00", QStringLiteral("¡La fecha/hora de nueva Factura Rectificativa Normal,Negativa es "
                                                     "incorrecta! Repita por favor.")},
          Caso{"20/03/2024 10:30:00",
               QStringLiteral("¡Debe existir al menos una serie con la Función de Facturas Rectificativas!")}}) {
        mensajes.Respuestas = {QLatin1String(c.FechaHora)};
        f->pbGenerar_FacturaRectificativaClick(f->pbGenerar_FacturaRectificativa);
        EXPECT_EQ(avisos(), QStringList{c.Aviso}) << c.FechaHora;
    }
    // Only the provisional invoice of the set-up is there, so none of the refused attempts left
    // anything behind.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA2").toInt(), 1);
}

// What the user is told is made: a normal negative invoice is announced as "Negativa", a provisional one as
// "Provisional - Negativa".
TEST_F(HistoricoFacturas, ADoubleClickOnTheRectifiedInvoicesAddsTheCustomersPickedInvoiceOnce)
{
    Empresa("UPDATE FACTURA SET NumeroFacturaRectificada = '5' WHERE NumeroFactura = 12");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    TControl *rectificadas = f->ControlCampo(QStringLiteral("NumeroFacturaRectificada"));
    ASSERT_NE(rectificadas, nullptr);
    ASSERT_TRUE(rectificadas->Enabled());
    BusquedaGrabada busqueda;
    // The invoice that the lookup will return, with no window shown. Each search is also noted in
    // Llamadas.
    busqueda.Elegido = QStringLiteral("11");
    // The first round turns "5" into "5,11". The second picks 11 again and must leave the list
    // alone, since a repeated number is not added.
    for (int vez = 0; vez < 2; ++vez) {
        QTest::mouseDClick(rectificadas->Widget(), Qt::LeftButton);
        EXPECT_EQ(f->Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"))->AsString(), u"5,11") << vez;
    }
    // Two searches were recorded, so in the second round the lookup did run and it was its result
    // that was discarded.
    EXPECT_EQ(busqueda.Llamadas, (QStringList{QStringLiteral("FACTURA="), QStringLiteral("FACTURA=")}));
    // The pick only edits the record. It is saved with the user's post, and the cancel below
    // brings back "5".
    EXPECT_EQ(f->Table1->State(), TDataSetState::dsEdit);
    f->pbCancelarClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT NumeroFacturaRectificada FROM FACTURA WHERE NumeroFactura = 12").toString(), u"5");
}

TEST_F(HistoricoFacturas, TheRectifyingKindFollowsTheInvoicingMode)
{
    struct Caso
    {
        const char *Modalidad;
        bool Positiva;
        const char *Modo, *Anuncio;
    };
    // An empty mode counts as normal, as the third case shows. "Normal" is left out of the
    // announcement, so "Normal,Negativa" reads "Negativa", while "Provisional,Negativa" reads
    // "Provisional - Negativa".
    for (const Caso &c : {Caso{"Normal", false, "Normal,Negativa", "Negativa"},
                          Caso{"FacturacionProvisional", false, "Provisional,Negativa", "Provisional - Negativa"},
                          Caso{"", true, "Normal,Positiva", "Positiva"}}) {
        const QString modo = ModoRectificativa(QLatin1String(c.Modalidad), c.Positiva);
        EXPECT_EQ(modo, QLatin1String(c.Modo));
        EXPECT_EQ(ResumenRectificativa(modo, 12, QStringLiteral("21/03/2024 09:00:00"), QStringLiteral("8")),
                  QStringLiteral("Se va a generar una Factura Rectificativa ") + QLatin1String(c.Anuncio) +
                      QStringLiteral(" de la factura actual N.12 con fecha/hora 21/03/2024 09:00:00 en la serie de "
                                     "facturas rectificativas 8. ¿Está seguro de querer continuar con el proceso?"));
    }
}

// The positive kind deletes the receipts with the generation: a generation that fails gives them back.
TEST_F(HistoricoFacturas, APositiveRectificationThatFailsKeepsTheReceipts)
{
    // With code 8 and four digits the series runs up to 8999, so a single provisional invoice with
    // that number is enough to use it up.
    Empresa("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (8, 'Rectificativas', 4, "
            "'Facturas Rectificativas')");
    // No number left in the rectifying series.
    Empresa("INSERT INTO FACTURA2 (NumeroFactura) VALUES (8999)");
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("8");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), 12));
    mensajes.Mostrados.clear();
    // The answers are taken in the order of the questions: the date and hour, the confirmation of
    // the process, and the removal of the receipts.
    mensajes.Respuestas = {QStringLiteral("21/03/2024 09:00:00"), QStringLiteral("SI"), QStringLiteral("SI")};
    // One handler serves both kinds and tells them apart by its sender: the button gives the
    // negative kind, this menu item the positive one.
    auto *positiva = dynamic_cast<TMenuItem *>(f->FindComponent(QStringLiteral("GenerarFacturaRectificativaPositiva")));
    ASSERT_NE(positiva, nullptr);
    f->pbGenerar_FacturaRectificativaClick(positiva);
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("C")),
        (QStringList{QStringLiteral("Se va a generar una Factura Rectificativa Positiva de la factura actual N.12 "
                                    "con fecha/hora 21/03/2024 09:00:00 en la serie de facturas rectificativas "
                                    "8. ¿Está seguro de querer continuar con el proceso?"),
                     QStringLiteral("¿Desea eliminar los efectos de la factura rectificada como parte del "
                                    "proceso?")}));
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'|').toStdString();
    EXPECT_TRUE(avisos.first().startsWith(u"Se ha producido un error al generar la factura provisional. Error"))
        << avisos.first().toStdString();
    // The user agreed to remove the receipts, yet both are still there: their removal is undone
    // together with the failed generation.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toInt(), 2);
    // These are 900001 and 8999, both put there by the test, so no half-made provisional invoice
    // remains.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA2").toInt(), 2);
    EXPECT_FALSE(TransaccionIniciada);
}

// Under TicketBAI the rectifying invoice is made definitive and sent: the service's reply is shown, an
// accepted invoice's provisional copy goes, and a rejected one's stays to be reviewed in provisional mode.
TEST_F(HistoricoFacturas, ARectifyingInvoiceRejectedByTicketBAIKeepsItsProvisionalCopy)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("PARAGENE")}));
    // Name and value are encrypted separately and joined by a plain equals sign, so the setting
    // has to be written in that same form to be recognised.
    General("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1",
            {EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' +
             EncriptarTextoQVN(QStringLiteral("Gipuzkoa"))});
    // The module already has the company's record open. It has to be read again before the tax
    // regime follows from the new setting, which the next assertion confirms.
    TModuloDatos::RefrescarTabla(ModuloDatos->Empresa, QStringLiteral("Apertura/Cierre"));
    ASSERT_EQ(ModuloDatos->RegimenesTributarios().TieneTicketBAI, QStringLiteral("SI"));
    Empresa("DELETE FROM PARAGENE");
    Empresa("INSERT INTO PARAGENE (IdRegistro, RazonSocial, CIF, HuellaDigitalCertificado, HuellaDigitalCertifSII, "
            "TipoUbicacionCertificado) VALUES (1, 'Empresa Uno', 'A58818501', 'AB12', 'CD34', 'Almacen')");
    TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales, QStringLiteral("Apertura/Cierre"));
    Empresa("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (8, 'Rectificativas', 4, "
            "'Facturas Rectificativas')");
    // Invoice 12 uses payment method 1, so that code has to exist for the rectifying invoice to
    // work out its receipts.
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales, "
            "SituacionEfecto) VALUES (1, '30 días', 1, 30, 0, 'SI', 'Remesable')");
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (7, '2024-03-19', 1)");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, NumeroFactura) VALUES "
            "(7, 1, 'A-001', 1, 90, 12)");
    TGanchosTributarios &tributarios = GanchosTributarios();
    const TGanchosTributarios antes = tributarios;
    // Puts all the hooks back however the test ends, including an ASSERT that returns half way.
    const auto restaurar = qScopeGuard([&] { tributarios = antes; });
    QString respuesta;
    QStringList enviados;
    tributarios.FirmarTicketBAI = [](int) { return QString(); };
    // Reads respuesta by reference, so each case can change the service's reply without setting
    // the hook again.
    tributarios.EnviarTicketBAI = [&](int Numero, const QString &Accion) {
        enviados << QString::number(Numero) + u' ' + Accion;
        return respuesta;
    };
    tributarios.EsSerieFacturaEncadenada = [](const QString &) { return false; };
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("8");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    struct Caso
    {
        const char *Respuesta;
        int Definitiva;
        QStringList Mostrado;
        int ProvisionalesQuedan;
    };
    const QString rechazo = QStringLiteral("La factura ha sido rechazada. Debe revisarla y repetir el proceso. "
                                           "Motivo: \r\n\r\nN.Factura 8002 Rechazado: NIF incorrecto");
    // Accepted, 8001 loses its provisional copy and FACTURA2 keeps only 900001. The next number is
    // 8002, as 8001 is taken in FACTURA; rejected, its copy stays and makes two. Both definitive
    // invoices remain in FACTURA.
    for (const Caso &c :
         {Caso{"Recibido",
               8001,
               {QStringLiteral("N.Factura 8001 Recibido"),
                QStringLiteral("Se ha generado la Factura Rectificativa N.8001. ¿Desea editarla en este momento?")},
               1},
          Caso{"Rechazado: NIF incorrecto", 8002, {rechazo}, 2}}) {
        // The first case leaves invoice 12 recorded as rectified by 8001, and the second would be
        // refused for that reason. Clearing the column lets it start afresh.
        Empresa("UPDATE FACTURA SET NumeroFacturaRectificada = NULL");
        ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), 12));
        respuesta = QLatin1String(c.Respuesta);
        mensajes.Mostrados.clear();
        // The final "NO" declines to edit the new invoice. That question only comes when the
        // service accepts, so the rejected case ends without using it.
        mensajes.Respuestas = {QStringLiteral("21/03/2024 09:00:00"), QStringLiteral("SI"), QStringLiteral("SI"),
                               QStringLiteral("NO")};
        f->pbGenerar_FacturaRectificativaClick(f->pbGenerar_FacturaRectificativa);
        const QStringList mostrados = mensajes.Textos();
        // The questions of the process come first and are the same for both cases, so only the end
        // of the list is compared.
        EXPECT_EQ(mostrados.mid(mostrados.size() - c.Mostrado.size()), c.Mostrado)
            << mostrados.join(u'|').toStdString();
        EXPECT_EQ(enviados.value(enviados.size() - 1), QString::number(c.Definitiva) + QStringLiteral(" Enviar"));
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA WHERE NumeroFactura = ?", {c.Definitiva}).toInt(), 1);
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FACTURA2").toInt(), c.ProvisionalesQuedan) << c.Respuesta;
    }
}

// Sending again from the tabs: only a signed invoice still pending goes, a cancelled one never from "Enviar".
TEST_F(HistoricoFacturas, OnlyASignedPendingInvoiceIsSentAgain)
{
    TGanchosTributarios &tributarios = GanchosTributarios();
    const auto antes = tributarios.EnviarSDH;
    QStringList enviados;
    tributarios.EnviarSDH = [&](int Numero, const QString &Accion, const QString &) {
        enviados << QString::number(Numero) + u' ' + Accion;
        return QString();
    };
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), 12));
    struct Caso
    {
        const char *Firma, *Situacion, *SituacionSDH;
        QStringList Mensajes;
    };
    const QString pregunta = QStringLiteral("¿Está seguro que desea enviar la factura actual al servicio de SDH?");
    // The state of the invoice is looked at before anything is asked, so the first two cases end
    // without a question. The signature is empty in all three: sending to SDH does not need it,
    // whereas the TicketBAI button further down refuses for lack of it.
    for (const Caso &c : {Caso{"", "Anulada", "Pendiente", {QStringLiteral("Esta factura está anulada")}},
                          Caso{"", "Normal", "Enviado-Correcto", {QStringLiteral("Esta factura ya ha sido enviada")}},
                          Caso{"", "Normal", "Pendiente", {pregunta}}}) {
        Empresa("UPDATE FACTURA SET FirmaFactura = ?, Situacion = ?, SituacionSDH = ?",
                {QLatin1String(c.Firma), QLatin1String(c.Situacion), QLatin1String(c.SituacionSDH)});
        // The handler works on the window's record, which does not see the SQL update until it is
        // refreshed.
        f->Table1->Refresh();
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        f->pbEnviar_AltaSDHClick(nullptr);
        EXPECT_EQ(mensajes.Textos(), c.Mensajes) << c.Situacion << " " << c.SituacionSDH;
    }
    // One sending for the three cases, the pending one.
    EXPECT_EQ(enviados, QStringList{QStringLiteral("12 Enviar")});
    mensajes.Mostrados.clear();
    f->pbEnviar_AltaClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("La factura actual no está firmada para el servicio de Ticket BAI")});
    tributarios.EnviarSDH = antes;
}

// A picture of each page of the history on invoice 12 as a user sees it (QVN_CAPTURAS).
// The mailed PDF and its signature can be looked at only when kept; removing
// the attached Word document takes that document alone.
TEST_F(HistoricoFacturas, TheKeptMailIsShownOnlyWhenKeptAndTheWordDocumentGoesAlone)
{
    // The Word document of invoice 13 and the PDF of invoice 12 are there to catch a deletion that
    // looks at only one half of the key.
    Empresa("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto) VALUES ('FACTURA', '12', "
            "'DocumentoWord', 'DOC'), ('FACTURA', '13', 'DocumentoWord', 'DOC'), ('FACTURA', '12', 'PDFEMail', 'PDF')");
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pbMailing_EnviarEMail->isEnabled());
    EXPECT_FALSE(f->pb_VerPDF->isEnabled());
    EXPECT_FALSE(f->pb_VerFirma->isEnabled());
    Empresa("UPDATE FACTURA SET EnviadaEMail = 'SI'");
    f->Table1->Refresh();
    // The buttons depend on more than the record, so they are worked out again here and once more
    // after the parameters change.
    f->ActivarBotonesEdicion(false);
    EXPECT_FALSE(f->pb_VerPDF->isEnabled()); // mailed, but not kept
    // Makes sure there is a parameters row without adding a second one; the update that follows
    // would otherwise change nothing on an empty table.
    Empresa("INSERT INTO PARAFACT (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAFACT)");
    Empresa("UPDATE PARAFACT SET GuardarFraPDFEmailBD = 'SI'");
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    f->ActivarBotonesEdicion(false);
    EXPECT_TRUE(f->pb_VerPDF->isEnabled());
    EXPECT_TRUE(f->pb_VerFirma->isEnabled());

    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbBorrar_DocumentoWordClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM BLOBTAB").toInt(), 3);
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->pbBorrar_DocumentoWordClick(nullptr);
    // Of the three documents, the PDF of invoice 12 and the Word document of invoice 13 remain.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM BLOBTAB").toInt(), 2);
    EXPECT_EQ(
        EscalarEmpresa("SELECT COUNT(*) FROM BLOBTAB WHERE ClaveTabla = '12' AND IdObjeto = 'DocumentoWord'").toInt(),
        0);
}

// The TicketBAI file of an invoice issued on others' behalf is kept with it; another invoice takes none.
TEST_F(HistoricoFacturas, TheTicketBAIFileOfAnInvoiceOnOthersBehalfIsKeptWithIt)
{
    const QString archivo = QDir(Carpeta()).filePath(QStringLiteral("tercero.xml"));
    {
        // The inner block closes the file on leaving it, so its contents are written out before
        // the window reads them.
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TicketBai/>");
    }
    auto &dialogos = TModuloDatos::DialogosArchivo();
    const auto anterior = dialogos.Abrir;
    // Answers the open dialog with the prepared path, because nobody is there to choose a file.
    dialogos.Abrir = [&archivo](const QString &, const QString &, const QString &) { return archivo; };
    const auto restaurar = qScopeGuard([&] { dialogos.Abrir = anterior; });
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->pbDocumentacionElectronica2_AdjuntarXML->isEnabled());
    Empresa("UPDATE FACTURA SET EsFacturaTerceros = 'SI'");
    f->Table1->Refresh();
    // The refresh alone is enough to turn the button on, as it follows the current record.
    EXPECT_TRUE(f->pbDocumentacionElectronica2_AdjuntarXML->isEnabled());
    f->pbDocumentacionElectronica2_AdjuntarXMLClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT TipoObjeto + '|' + Nombre FROM BLOBTAB WHERE NombreTabla = 'FACTURA' AND "
                             "ClaveTabla = '12' AND IdObjeto = 'TBAI'")
                  .toString(),
              u"XML|TBAI_12");
    // Reading through the module checks the contents and not just that a row exists: the bytes
    // have to come back exactly as they were in the file.
    EXPECT_EQ(ModuloDatos->GetObjetoEnBLOBTAB(QStringLiteral("FACTURA"), QStringLiteral("12"), QStringLiteral("TBAI")),
              QByteArray("<TicketBai/>"));
}

TEST_F(HistoricoFacturas, Captura)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    TfFACTHFAC *f = Abrir(QStringLiteral("Normal"));
    ASSERT_NE(f, nullptr);
    f->showMaximized();
    // Counts across all the page controls, so that pages with the same name in different controls
    // do not overwrite each other's picture.
    int numero = 0;
    for (TPageControl *paginas : f->findChildren<TPageControl *>())
        for (int i = 0; i < paginas->PageCount(); ++i) {
            // Hidden tabs are passed over, since the user cannot reach them and making one active
            // would give a picture nobody sees.
            if (!paginas->isTabVisible(i))
                continue;
            paginas->SetActivePage(paginas->Pages(i));
            // Lets the page that has just been activated lay itself out and paint before its
            // picture is taken.
            QCoreApplication::processEvents();
            f->grab().save(QDir(carpeta).filePath(
                QStringLiteral("historico-%1-%2.png").arg(++numero).arg(paginas->Pages(i)->Name())));
        }
}
