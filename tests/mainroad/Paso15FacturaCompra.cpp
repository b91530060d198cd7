// Step 15, the purchase invoice: receipt 1 of step 14 invoiced as the
// receipt form's invoicing button does it, supplier invoice "FP-1" dated
// today typed into the two questions. The invoice has register number 1,
// base 250.00 at 21 %, VAT 52.50 and total 302.50, its line is marked with
// "FP-1", one payable falls due a month from today (payment method 1 counts
// its 30 days as a month), nothing goes to the trade statistics of a
// national supplier, the receipt is "Facturado", and "Vencimientos
// Calculados" opened on the invoice shows its one due date.
#include "CaminoPrincipal.h"

#include <genew/db/QVNTable.h>
#include <genew/dialogs/Genemens.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>
#include <purchasing/facturas/Ccomfac3.h>
#include <purchasing/facturas/Ccomvenc.h>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(15, FacturaCompra)
{
    const QString hoy = Clock::Today().toString(Qt::ISODate);
    // The questions of the run answered as a person does: the invoice number
    // typed, today's date kept, every notice accepted.
    QStringList mostrados;
    TModalScript guion;
    std::function<void(TForm &)> contestar = [&](TForm &Form) {
        guion.Answer(contestar);
        auto *caja = dynamic_cast<TfGENEMENS *>(&Form);
        ASSERT_NE(caja, nullptr) << Form.Name().toStdString();
        mostrados << MensajeTipo + QStringLiteral(": ") + MensajeTexto;
        if (MensajeTexto == u"Introduzca el Número de Factura del Proveedor:")
            caja->EditRespuesta->SetText(QStringLiteral("FP-1"));
        caja->pbAceptar->Click();
    };
    guion.Answer(contestar);

    TfCCOMFAC3 facturacion;
    ASSERT_EQ(facturacion.FacturacionAutomatica(1), u"FP-1") << facturacion.Motivo.toStdString();
    EXPECT_EQ(mostrados,
              (QStringList{QStringLiteral("P: Introduzca el Número de Factura del Proveedor:"),
                           QStringLiteral("P: Introduzca la Fecha de Factura del Proveedor:"),
                           QStringLiteral("I: ¡El número de documento de factura recibida asignado en contabilidad "
                                          "es: 1!")}));

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoProveedor, NumeroFactura, NumeroDocumento, date(Fecha), "
                                          "printf('%.2f|%.2f|%.2f|%.2f', BaseImponible1, PorcentajeIVA1, "
                                          "ImporteIVA1, TotalFactura) FROM FACTURAC")),
              QStringList{QStringLiteral("1|FP-1|1|") + hoy + QStringLiteral("|250.00|21.00|52.50|302.50")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroDocumento, NumeroFactura, printf('%.2f|%.2f|%.2f', "
                                          "BaseImponible1, ImporteIVA1, BaseCompras1) FROM RECIBIDA")),
              QStringList{QStringLiteral("1|FP-1|250.00|52.50|250.00")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroRegistro, Linea, NumeroFactura FROM LENTRADA")),
              QStringList{QStringLiteral("1|1|FP-1")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Ejercicio, NumeroEfecto, NumeroOrden, date(FechaVencimiento), "
                                          "printf('%.2f', Importe) FROM PAGO")),
              QStringList{QString::number(Clock::Today().year()) + QStringLiteral("|1|1|") +
                          Clock::Today().addMonths(1).toString(Qt::ISODate) + QStringLiteral("|302.50")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM INTRSTAT NOT INDEXED")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(MDCompras->SituacionRegistroEntrada(1), u"Facturado");

    // The due dates of the invoice, as the button shows them after the run.
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCCOMVENC")), abierto, QStringLiteral("fCCOMVENC"),
                   QStringLiteral("Create"));
    auto *vencimientos = dynamic_cast<TfCCOMVENC *>(abierto);
    ASSERT_NE(vencimientos, nullptr);
    EXPECT_EQ(vencimientos->Caption(), QStringLiteral("Vencimientos Calculados"));
    vencimientos->CodigoProveedor = QStringLiteral("1");
    vencimientos->NumeroFactura = QStringLiteral("FP-1");
    vencimientos->EmpresaContable = facturacion.EmpresaContable;
    ASSERT_TRUE(vencimientos->FiltrarPagos());
    QStringList filas;
    for (vencimientos->Table1->First(); !vencimientos->Table1->Eof(); vencimientos->Table1->Next())
        filas << vencimientos->Table1->FieldByName(QStringLiteral("FechaVencimiento"))
                     ->AsDateTime()
                     .date()
                     .toString(Qt::ISODate);
    EXPECT_EQ(filas, QStringList{Clock::Today().addMonths(1).toString(Qt::ISODate)});
    vencimientos->Close();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
}
