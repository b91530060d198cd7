// Shipping labels by delivery note: how many labels each option gives and
// their counters, the carrier's own format, the address block and the
// telephone; then "Listado de Etiquetas de Envío" refusing a bad count or
// no format, printing a preset note to a PDF read back with pdftotext, and
// printing at once for the shipment form and closing.
#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <shipping/EtiquetasEnvio.h>
#include <shipping/Factleen.h>

#include <QFile>
#include <QPointer>

using namespace qvn;
using namespace qvn::test;

namespace {

// Notes 1 to 4 of 2, 3, 0 and 5 packages; note 1 of carrier 1 with lines of
// 1, 0 and 2 packages and quantities 2.7, 0 and 1; note 2 without carrier.
class EtiquetasEnvioTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("CLIENTE"), QStringLiteral("DIRCCION"), QStringLiteral("TRANSPRT"),
                                      QStringLiteral("IMPRESO"), QStringLiteral("ARTICULO")}));
        Modulo();
        // Jobs sent to a printer are kept in impresoras, where the last test counts them. It has
        // to be in place before a form prints.
        SetPrintSystem(&impresoras);
        Clock::Set(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Telefono) VALUES (1, 'Uno', '900 111 222')");
        Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Telefono) VALUES (1, 'Envio', 'OBRA', "
                "'600 333 444')");
        Empresa("INSERT INTO TRANSPRT (Codigo, Nombre, Instrucciones) VALUES (1, 'Rapido', ?)",
                {QStringLiteral("Otro=1\r\nImpresoEtiquetaEnvio=ETQ2")});
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoEAN) VALUES ('A-001', 'Tornillo', '8412345678905')");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoTransporte, CodigoDireccionEnvio, "
                "Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, Pais, NumeroBultos) VALUES "
                "(1, '2026-05-04', 1, 1, 'OBRA', 'Uno', '', 'Calle Mayor 1', '48001', 'Bilbao', 'Bizkaia', 'España', "
                "2), (2, '2026-05-04', 1, 0, '', 'Uno', 'Uno S.L.', 'Calle Mayor 1', '48001', 'Bilbao', 'Bizkaia', "
                "'España', 3), (3, '2026-05-05', 1, 0, '', 'Uno', '', '', '', '', '', '', 0), (4, '2026-05-05', 1, 0, "
                "'', 'Uno', '', '', '', '', '', '', 5)");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, NumeroBultos) "
                "VALUES (1, 1, 'A-001', 'Tornillo', 2.7, 1), (1, 2, 'A-001', 'Tornillo', 0, 0), (1, 3, 'A-001', "
                "'Tornillo', 1, 2)");
        // These globals pass a preset from caller to form. Clearing them here keeps a value left
        // behind by another test from presetting this one's form or making it print at once.
        AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio = 0;
        ImpresionDirectaListado = false;
    }
    void TearDown() override
    {
        // The form goes first, while the print system and the company still exist. The print
        // system is then detached because impresoras is a member, and the pointer would dangle
        // once the fixture is destroyed.
        form.reset();
        SetPrintSystem(nullptr);
        Clock::Reset();
        ModuloFixture::TearDown();
    }
    // Each label as "note:line n/N" (line 0 when the option prints none).
    static QStringList Etiquetas(TQVNTable &Tabla)
    {
        QStringList etiquetas;
        int numero = 0;
        for (Tabla.First(); !Tabla.Eof(); Tabla.Next()) {
            EXPECT_EQ(Tabla.FieldByName(QStringLiteral("NumeroEtiqueta"))->AsInteger(), ++numero);
            etiquetas << Tabla.FieldByName(QStringLiteral("NumeroAlbaran"))->AsString() + u':' +
                             Tabla.FieldByName(QStringLiteral("LineaAlbaran"))->AsString() + u' ' +
                             Tabla.FieldByName(QStringLiteral("ContadorBultos"))->AsString() + u'/' +
                             Tabla.FieldByName(QStringLiteral("NumeroBultos"))->AsString();
        }
        return etiquetas;
    }
    TfFACTLEEN &Abrir()
    {
        // The new form is created before the previous one is deleted, and a reference from an
        // earlier call is dead afterwards. The printer is set after creation, so this helper does
        // not suit a form that prints while being created.
        form.reset(TForm::Create<TfFACTLEEN>(nullptr));
        form->SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
        form->VisualizacionPrevia->SetChecked(false);
        return *form;
    }
    // The format prints four columns of the temporary table. It is kept out of SetUp because one
    // test needs IMPRESO empty to get the message about the missing format.
    void Formato()
    {
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('ENV', 'Etiqueta', 'Envio', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroAlbaran\r\nCamp=10;20;0;Consignatario\r\n"
                                "Camp=10;30;0;ContadorBultos\r\nCamp=30;30;0;NumeroBultos")});
    }
    QString Pdf() const { return folder.File(QStringLiteral("etiquetas.pdf")); }

    TRecordingPrintSystem impresoras;
    std::unique_ptr<TfFACTLEEN> form;
};

TEST_F(EtiquetasEnvioTest, EachOptionGivesItsLabelsNumberedAcrossTheRun)
{
    TQVNTable temporal(nullptr);
    ASSERT_TRUE(CreacionTablaOK(temporal, EstructuraEtiquetasEnvio(), SesionAplicacion.CodigoUsuario));
    using M = TModoEtiquetasEnvio;
    // By note, 2 and 3 packages give 5 labels, and a note of 0 still gets one. By line, the line
    // of 0 packages gets none. By quantity, 2.7 is cut to 2 and a quantity of 0 still gives one
    // label. With a fixed count, "0" and "-2" count as 1, and the total shown remains the note's
    // packages: 3 labels of note 4 read 1/5 to 3/5.
    const struct
    {
        M Modo;
        const char *Desde, *Hasta, *Fija;
        QStringList Etiquetas;
    } casos[] = {
        {M::PorBultosAlbaran, "1", "2", "1", {"1:0 1/2", "1:0 2/2", "2:0 1/3", "2:0 2/3", "2:0 3/3"}},
        {M::PorBultosAlbaran, "3", "3", "1", {"3:0 1/1"}},
        {M::PorBultosLinea, "1", "1", "1", {"1:1 1/1", "1:3 1/2", "1:3 2/2"}},
        {M::PorCantidad, "1", "1", "1", {"1:1 1/2", "1:1 2/2", "1:2 1/1", "1:3 1/1"}},
        {M::PorCantidadFija, "4", "4", "3", {"4:0 1/5", "4:0 2/5", "4:0 3/5"}},
        {M::PorCantidadFija, "4", "4", "0", {"4:0 1/5"}},
        {M::PorCantidadFija, "4", "4", "-2", {"4:0 1/5"}},
        {M::PorCantidadFija, "1", "1", "1", {"1:1 1/2"}},
    };
    for (const auto &c : casos) {
        const TRangosEtiquetasEnvio rangos{QString::fromLatin1(c.Desde), QString::fromLatin1(c.Hasta),
                                           QStringLiteral("0"),          QStringLiteral("999999999"),
                                           QStringLiteral("1/1/26"),     QStringLiteral("31/12/26")};
        // One table serves all the cases, so each run must leave just its own labels, numbered
        // from 1, for the count and the list to agree.
        EXPECT_EQ(
            GenerarEtiquetasEnvio(temporal, rangos, c.Modo, QString::fromLatin1(c.Fija), QStringLiteral("ENV"), {}),
            c.Etiquetas.size())
            << c.Desde << ' ' << c.Fija;
        EXPECT_EQ(Etiquetas(temporal), c.Etiquetas) << c.Desde << ' ' << c.Fija;
    }
}

TEST_F(EtiquetasEnvioTest, TheCarriersFormatTheAddressAndTheTelephoneOfEachNote)
{
    TQVNTable temporal(nullptr);
    ASSERT_TRUE(CreacionTablaOK(temporal, EstructuraEtiquetasEnvio(), SesionAplicacion.CodigoUsuario));
    // Note 5 has a carrier but names a shipping address that DIRCCION does not hold, and it has no
    // lines.
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoTransporte, CodigoDireccionEnvio, "
            "Nombre, NumeroBultos) VALUES (5, '2026-05-05', 1, 1, 'NOHAY', 'Uno', 1)");
    const TRangosEtiquetasEnvio rangos{QStringLiteral("1"), QStringLiteral("5"),      QStringLiteral("0"),
                                       QStringLiteral("9"), QStringLiteral("1/1/26"), QStringLiteral("31/12/26")};
    // By line, only note 1 contributes, with 1+0+2=3 labels; the other notes have no lines.
    ASSERT_EQ(GenerarEtiquetasEnvio(temporal, rangos, TModoEtiquetasEnvio::PorBultosLinea, QStringLiteral("1"),
                                    QStringLiteral("ENV"), {}),
              3);
    // By note the labels are 2+3+1+5+1=12, the third being note 3 with its minimum of one. So
    // label 1 is note 1, label 3 opens note 2 and label 12 is note 5, which the checks below rely
    // on.
    ASSERT_EQ(GenerarEtiquetasEnvio(temporal, rangos, TModoEtiquetasEnvio::PorBultosAlbaran, QStringLiteral("1"),
                                    QStringLiteral("ENV"), {}),
              12);
    // Finds a label by its number and reads one column. The check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    const auto valor = [&](int Etiqueta, const char *Campo) {
        EXPECT_TRUE(temporal.Locate(QStringLiteral("NumeroEtiqueta"), Etiqueta));
        return temporal.FieldByName(QString::fromLatin1(Campo))->AsString();
    };
    // Note 1 (carrier 1, shipping address with a telephone), note 2 (no carrier), note 5 (unknown address).
    EXPECT_EQ(valor(1, "CodigoImpreso"), QStringLiteral("ETQ2"));
    EXPECT_EQ(valor(1, "NombreTransporte"), QStringLiteral("Rapido"));
    EXPECT_EQ(valor(1, "Telefono"), QStringLiteral("600 333 444"));
    // Empty parts leave no blank line: note 1 has no RazonSocial and its block has four lines,
    // while note 2 has one and gets five. Postal code and town share a line, as do province and
    // country.
    EXPECT_EQ(valor(1, "Membrete"), QStringLiteral("Uno\r\nCalle Mayor 1\r\n48001 Bilbao\r\nBizkaia España"));
    EXPECT_EQ(valor(1, "CodigoArticulo"), QStringLiteral("A-001"));
    EXPECT_EQ(valor(1, "CodigoEAN"), QString());
    EXPECT_EQ(valor(3, "CodigoImpreso"), QStringLiteral("ENV"));
    EXPECT_EQ(valor(3, "Membrete"),
              QStringLiteral("Uno\r\nUno S.L.\r\nCalle Mayor 1\r\n48001 Bilbao\r\nBizkaia España"));
    EXPECT_EQ(valor(3, "CodigoArticulo"), QString());
    // With the shipping address not found, the telephone falls back to the customer's own.
    EXPECT_EQ(valor(12, "Telefono"), QStringLiteral("900 111 222"));
    EXPECT_EQ(valor(12, "CodigoImpreso"), QStringLiteral("ETQ2"));
}

TEST_F(EtiquetasEnvioTest, TheListingChecksItsBoxesAndPrintsThePresetNote)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio = 2;
    TfFACTLEEN &sinFormato = Abrir();
    EXPECT_EQ(sinFormato.DesdeAlbaran->Text(), QStringLiteral("2"));
    EXPECT_EQ(sinFormato.DesdeFecha->Text(), QStringLiteral("1/1/26"));
    EXPECT_EQ(sinFormato.HastaFecha->Text(), QStringLiteral("31/12/26"));
    EXPECT_EQ(AlbaranDesdeEtiquetasEnvio, 0);
    EXPECT_FALSE(sinFormato.CantidadEtiquetas->Enabled());
    sinFormato.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});

    Formato();
    mensajes.Mostrados.clear();
    TfFACTLEEN &f = Abrir();
    EXPECT_EQ(f.DesdeAlbaran->Text(), QStringLiteral("0"));
    f.PorCantidadFija->SetChecked(true);
    // The handler is called by hand with the option as its sender. The count box is enabled for
    // the fixed count and disabled again for the count by packages.
    f.PorBultosAlbaranClick(f.PorCantidadFija);
    EXPECT_TRUE(f.CantidadEtiquetas->Enabled());
    // The bad text stays in the box after it is disabled, and listing still refuses it although
    // the chosen option does not use the count.
    f.CantidadEtiquetas->SetText(QStringLiteral("x"));
    f.PorBultosAlbaran->SetChecked(true);
    f.PorBultosAlbaranClick(f.PorBultosAlbaran);
    EXPECT_FALSE(f.CantidadEtiquetas->Enabled());
    f.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Cantidad de Etiquetas es incorrecto! Repita por favor.")});
    EXPECT_FALSE(QFile::exists(Pdf()));

    mensajes.Mostrados.clear();
    f.CantidadEtiquetas->SetText(QStringLiteral("1"));
    f.DesdeAlbaran->SetText(QStringLiteral("2"));
    f.HastaAlbaran->SetText(QStringLiteral("2"));
    // Calls the handler by its name, so the test also fails if that name cannot be resolved.
    ASSERT_TRUE(f.InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")});
    // Consignatario is printed once per label, so three times "Uno" means the three labels of note
    // 2, one for each of its packages.
    EXPECT_EQ(texto.count(QStringLiteral("Uno")), 3) << texto.toStdString();
    for (const char *esperado : {"1", "2", "3"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(esperado))) << esperado << " in:\n" << texto.toStdString();
}

TEST_F(EtiquetasEnvioTest, PrintingAtOnceListsThePresetNoteAndCloses)
{
    Formato();
    // The job must go to the format's default printer, since no printer is set on the form here.
    Empresa("UPDATE IMPRESO SET ImpresoraPorDefecto = 'Impresora de pruebas'");
    AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio = 2;
    ImpresionDirectaListado = true;
    // Printing takes place inside Create, so the presets and the format must be ready before it.
    // QPointer turns null if the form deletes itself, where a plain pointer would dangle.
    const QPointer<TForm> f(TForm::Create<TfFACTLEEN>(nullptr));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Printer, QStringLiteral("Impresora de pruebas"));
    // Closed by itself: the switch is off for the next caller.
    EXPECT_FALSE(ImpresionDirectaListado);
    // Deletes the form if it still exists; if it is already gone the pointer is null and the
    // delete does nothing.
    delete f.data();
}

} // namespace
