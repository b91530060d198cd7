// The invoice message export window opened as the invoice history opens it:
// its presets and proposed names, one file and one log row per invoice of a
// range, typed numbers refused before any statement, and the platform
// recipient of the send.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <edi/MDOdette.h>
#include <edi/Odeteinv.h>
#include <genew/core/ConexionInicial.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Invoices 1234, 1235 and 1236 of customer 55 (5 March 2025), whose invoice
// configuration is INV; customer 56 has a platform mailbox.
class ExportacionFacturasEDI : public NegocioFixture
{
protected:
    // The modules are registered in this hook and not in SetUp; Abrir later asks for the window by
    // its registered name, fODETEINV.
    void AntesDeArrancar() override { RegistrarModulosEDI(); }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function; the macro makes
        // this one return too, so no insert runs on a half-built company.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CFGEDI"), QStringLiteral("PARAODET"), QStringLiteral("FACTURA"),
                                        QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("LOGEDI"),
                                        QStringLiteral("CLIENTE"), QStringLiteral("DIRCCION")}));
        // The clock is frozen because the proposed file names carry date and time to the minute:
        // 09:41:07 on 5 March 2025 gives 202503050941.
        Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(9, 41, 7)));
        carpeta = Carpeta() + QStringLiteral("/invoic");
        ASSERT_TRUE(QDir().mkpath(carpeta));
        Empresa(QStringLiteral("INSERT INTO PARAODET (IdRegistro, UbicacionINVOIC) VALUES (1, ?)"), {carpeta});
        // AAA is inserted first and also sorts first, so a window that merely took the first
        // INVOIC configuration would fail the check for INV.
        Empresa(QStringLiteral("INSERT INTO CFGEDI (Codigo, Descripcion, TipoMensaje, FormatoMensaje, Instrucciones) "
                               "VALUES ('AAA', 'Otra', 'INVOIC', 'EDIFACT', ''), ('INV', 'Facturas', 'INVOIC', "
                               "'EDIFACT', ?)"),
                {QStringLiteral("[SISTEMA]\r\nS\r\n[CABECERA]\r\nBGM+380+{NumeroFactura}'\r\n[LINEA]\r\n"
                                "LIN+{NumeroLinea}++{CodigoArticulo}'\r\n[PIE]\r\nUNT+{NumeroSegmentos}'")});
        // Customer 55 names a configuration but no mailbox, customer 56 a mailbox but no
        // configuration, so each setting is tested against a customer that lacks it.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CadenaConexionEDI) VALUES "
                               "(55, 'Cliente 55', 'B55555555', 'CodigoConfigEDIFacturas=INV'), "
                               "(56, 'Cliente 56', 'B66666666', 'BuzonGNE=GNE-56')"));
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente) VALUES "
                               "(1234, '2025-03-05', 55), (1235, '2025-03-05', 55), (1236, '2025-03-05', 55)"));
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES "
                               "(700, '2025-03-01', 55), (701, '2025-03-02', 55)"));
        // Note 700 is split between invoices 1234 and 1235, so the lines of an invoice have to be
        // chosen by the invoice number on the line, not by the note.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura) VALUES "
                               "(700, 1, 'A', 1234), (700, 2, 'B', 1235), (701, 1, 'C', 1236)"));
    }
    void TearDown() override
    {
        // The frozen clock outlives the test object, so it is released here or later tests would
        // run at the same minute.
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    // The window as the invoice history opens it on invoice 1234.
    TfODETEINV *Abrir()
    {
        // The presets travel in globals that must be set before the window is created; opening it
        // puts ClienteEDIFactura back to 0, so every call sets them again.
        ClienteEDIFactura = 55;
        NumeroFacturaEDIDesde = NumeroFacturaEDIHasta = 1234;
        FechaFacturaEDIDesde = FechaFacturaEDIHasta = QDate(2025, 3, 5);
        auto *form = dynamic_cast<TfODETEINV *>(
            AbrirProgramaAutorizado(QStringLiteral("Exportación de Mensajes EDI de Facturas"),
                                    QStringLiteral("fODETEINV"), QStringLiteral("Create")));
        // An ASSERT cannot be used in a function that returns a value, so this one only records
        // the failure with the messages shown, and callers must assert the pointer before using
        // it.
        EXPECT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
        return form;
    }
    // Hidden files are listed too, so a temporary file left behind would show up in the
    // comparisons, and sorting by name gives them a fixed order.
    QStringList Ficheros() { return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString carpeta;
};

TEST_F(ExportacionFacturasEDI, OpenedOnAnInvoiceItProposesItsCustomerDatesAndFile)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Exportación de Mensajes EDI de Facturas"));
    EXPECT_EQ(form->DesdeFactura->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1234"));
    EXPECT_EQ(form->DesdeFechaFactura->Text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(form->HastaFechaFactura->Text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(form->EditCIFCliente->Text(), QStringLiteral("B55555555"));
    EXPECT_EQ(form->CodigoConfiguracion(), QStringLiteral("INV"));
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(),
              carpeta + QStringLiteral("/INVOIC_1234_B55555555_202503050941.EDI"));
    EXPECT_EQ(ClienteEDIFactura, 0);

    // SetText alone does not stand for leaving the field, so the exit handler is called by hand.
    // It copies 1500 to the upper limit and proposes a new name, now without the customer's tax
    // id.
    form->DesdeFactura->SetText(QStringLiteral("1500"));
    form->DesdeFacturaExit(nullptr);
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1500"));
    EXPECT_EQ(form->EditNombreFicheroMensajeEDI->Text(), carpeta + QStringLiteral("/INVOIC_1500_202503050941.EDI"));
    // Zero as the lower limit is not copied, so the upper limit keeps 1500; the range test relies
    // on this to open the range downwards.
    form->DesdeFactura->SetText(QStringLiteral("0"));
    form->DesdeFacturaExit(nullptr);
    EXPECT_EQ(form->HastaFactura->Text(), QStringLiteral("1500"));

    // Without a mailbox the recipient is the customer's tax id; once the customer code is 56, its
    // BuzonGNE value takes precedence.
    EXPECT_EQ(form->DestinatarioGaiaNet(), QStringLiteral("B55555555"));
    form->EditCodigoCliente->SetText(QStringLiteral("56"));
    EXPECT_EQ(form->DestinatarioGaiaNet(), QStringLiteral("GNE-56"));
}

// A range writes each invoice to its own file, named as the window proposes
// with that invoice's number, and logs each; a second run finds them all.
TEST_F(ExportacionFacturasEDI, ARangeWritesOneFilePerInvoice)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    form->DesdeFactura->SetText(QStringLiteral("0"));
    form->DesdeFacturaExit(nullptr);
    // The upper limit is typed after the exit handler has run, because that handler can overwrite
    // it.
    form->HastaFactura->SetText(QStringLiteral("999999999"));
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(Ficheros(), (QStringList{"INVOIC_1234_202503050941.EDI", "INVOIC_1235_202503050941.EDI",
                                       "INVOIC_1236_202503050941.EDI"}));
    QFile tercera(carpeta + QStringLiteral("/INVOIC_1236_202503050941.EDI"));
    ASSERT_TRUE(tercera.open(QIODevice::ReadOnly));
    // The only line of 1236 is article C of note 701. It is numbered 1 within its own message, so
    // the numbering does not run on from the invoices written before it.
    EXPECT_EQ(tercera.readAll(), QByteArray("BGM+380+1236'\r\nLIN+1++C'\r\nUNT+3'\r\n"));
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 3 generadas, 0 no generadas"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOGEDI WHERE TipoDocumento = 'Factura'")).toInt(), 3);

    // The clock has not moved, so the second run arrives at the same three names. Each existing
    // file is refused with one message and counted as not generated, and the list is cleared first
    // so that only those messages are counted.
    mensajes.Mostrados.clear();
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos().size(), 3);
    EXPECT_EQ(form->StatusBar1->SimpleText(),
              QStringLiteral("Proceso Generación Terminado: 0 generadas, 3 no generadas"));
    EXPECT_EQ(Ficheros().size(), 3);
}

TEST_F(ExportacionFacturasEDI, NumbersThatAreNotNumbersAreRefused)
{
    TfODETEINV *form = Abrir();
    ASSERT_TRUE(form);
    form->DesdeFactura->SetText(QStringLiteral("abc"));
    form->pbGenerarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{"¡El número de Desde Factura es incorrecto! Repita por favor."});
    // The empty status shows that the run stopped at the check, before any invoice was processed.
    EXPECT_EQ(form->StatusBar1->SimpleText(), QString());
    EXPECT_EQ(Ficheros(), QStringList());
}

} // namespace
