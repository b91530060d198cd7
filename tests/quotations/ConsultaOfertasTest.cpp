// "Consulta de Ofertas a Cliente" opened by name on the main window: the
// situations shown (an empty state never), each row's base and total from
// the totals function in base or own currency, the footer totals, the
// 1000-row question, sorting by a title, and the revision history that
// lists an origin quotation with its revisions whatever their dates.
#include "OfertasFixture.h"

#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclicofe.h>
#include <quotations/Oclimodu.h>
#include <quotations/RegistroOfertas.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test stores its own quotations with Oferta, opens the form with Abrir or through the
// history call, presses the form's handlers directly and compares what Filas reads back. Filas
// works on the form member, so a test must set that pointer first. SetUp leaves two currencies and
// two customers for all the tests to share.
class ConsultaOfertas : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        // The form is later looked up by its registered name and the history test needs MDOfertas,
        // so the three modules are registered in this hook and not in SetUp.
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfertas();
    }
    void SetUp() override
    {
        // A fatal assertion inside the base's SetUp returns from that function alone. The wrapper
        // ends this one too, so no INSERT runs on a company that failed to open.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"), QStringLiteral("PARAOCLI"),
                                        QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"),
                                        QStringLiteral("PARAFACT")}));
        // The UPDATE below has no WHERE and does nothing on an empty table, so a first row is put
        // in when there is none.
        Empresa("INSERT INTO PARAGENE (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAGENE)");
        Empresa("UPDATE PARAGENE SET DtosCascadaVenta = 'SI', CodigoMonedaBase = 1");
        // The dollar's rate of 2 is repeated in Oferta, which stores it on each dollar quotation.
        // Change both together, or the expected amounts no longer follow from the data.
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', 'EUR', 1, "
                "2), (2, 'DOLAR', 'USD', 2, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        SesionAplicacion.AbreviaturaMonedaBase = QStringLiteral("EUR");
        SesionAplicacion.DecimalesMonedaBase = 2;
        // The year is taken from the clock because the tests that leave the date boxes alone rely
        // on the form's default range taking in 5 March of the current year.
        anio = QString::number(Clock::Today().year());
        // Drops whatever the start-up showed, so that a test can compare the whole list of
        // messages with what it expects.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The pointer is dropped, not deleted: the form belongs to the application, which the base
        // takes down next.
        form = nullptr;
        NegocioFixture::TearDown();
    }
    // A quotation of this year with one line of Importe at 21 % VAT.
    void Oferta(int Numero, const char *Estado, const char *Importe, int Moneda = 1, int Origen = 0,
                const QString &Fecha = {})
    {
        // One date serves as both quotation and request date, so a test that stores an old one has
        // to widen both ranges on the form to see the row.
        const QString fecha = Fecha.isEmpty() ? anio + QStringLiteral("-03-05") : Fecha;
        // The rate follows the currency: 2 for currency 2 and 1 for any other. The customer is
        // fixed at 1.
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, CodigoMoneda, Cambio, EstadoGlobal, FechaOferta, "
                "FechaSolicitud, NumeroOfertaOrigen) VALUES (?, 1, ?, ?, ?, ?, ?, ?)",
                {Numero, Moneda, Moneda == 2 ? 2 : 1, QString::fromLatin1(Estado), fecha, fecha, Origen});
        // The line stays 'Ofertada' whatever the state of its quotation, so a quotation that is
        // left out is left out for its own EstadoGlobal. An Importe of 100 gives a total of 121.
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad, Importe, PorcentajeIVA, PorcentajeRgo, Estado) "
                "VALUES (?, 1, 1, ?, 21, 0, 'Ofertada')",
                {Numero, QString::fromLatin1(Importe)});
    }
    TfOCLICOFE &Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLICOFE")), abierto, QStringLiteral("fOCLICOFE"),
                       QStringLiteral("Create"));
        // The launcher hands back a plain TForm. The cast proves that the class registered under
        // the name is the quotations form.
        form = dynamic_cast<TfOCLICOFE *>(abierto);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // Number|Rev.|currency|base|total of each row shown, in order.
    QStringList Filas()
    {
        QStringList filas;
        TClientDataSet &c = *form->ClientDataSet1;
        // The dataset is closed when a load was declined. An empty list then stands for nothing
        // shown.
        if (!c.Active())
            return filas;
        // Rows come in the dataset's present order, which lets the sorting test read its result
        // here. The walk leaves the cursor at the end.
        for (c.First(); !c.Eof(); c.Next()) {
            QStringList f;
            for (const char *campo :
                 {"NumeroOferta", "OfertaConRevisiones", "AbreviaturaMoneda", "BaseImponible", "TotalOferta"})
                f << c.FieldByName(QLatin1String(campo))->DisplayText();
            filas << f.join(u'|');
        }
        return filas;
    }

    QString anio;
    TfOCLICOFE *form = nullptr;
};

} // namespace

TEST_F(ConsultaOfertas, SituationsBasesAndTotals)
{
    // One quotation for each case: 100 is shown, 101 is in a situation not ticked on opening, 102
    // has no state at all, and 103 is in dollars. The 1000 of quotation 102 would stand out in the
    // footer if it were counted.
    Oferta(100, "Ofertada", "100");
    Oferta(101, "Resuelta", "10");
    Oferta(102, "", "1000");
    Oferta(103, "Solicitada", "50", 2);
    TfOCLICOFE &f = Abrir();
    // Ordering by number fixes the sequence, since the rows are compared as a list and last() is
    // later taken to be 103.
    f.Opcion(QStringLiteral("PorNumeroOferta"))->SetChecked(true);
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // In base currency the dollar quotation is valued at its rate (2).
    EXPECT_EQ(Filas(),
              (QStringList{QStringLiteral("100||EUR|100,00|121,00"), QStringLiteral("103||EUR|100,00|121,00")}));
    // Setting the button down and running its handler are separate steps. The state goes first so
    // that the handler finds the button pressed.
    f.pbTotales->SetDown(true);
    f.pbTotalesClick(nullptr);
    const QString &mascara = SesionAplicacion.PlantillasNumericas[3];
    // Quotation 103 counts as 50 × 2 = 100, so the bases add up to 200 and the totals to 242. The
    // caption carries one space after the number.
    EXPECT_EQ(f.PanelTotal(QStringLiteral("BaseImponible"))->Caption(), FormatFloat(mascara, 200.0) + u' ');
    EXPECT_EQ(f.PanelTotal(QStringLiteral("TotalOferta"))->Caption(), FormatFloat(mascara, 242.0) + u' ');

    Captura(&f, "ConsultaOfertas");
    f.Situacion(QStringLiteral("Resueltas"))->SetChecked(true);
    // This handler refreshes the list by itself, with no press of the apply button: 101 joins 100
    // and 103, while 102 stays out.
    f.SituacionClick(nullptr);
    EXPECT_EQ(Filas().size(), 3) << "the empty state is never shown";
    // With the box cleared the dollar quotation keeps its own currency: base 50, and 50 × 1.21 =
    // 60.50 in USD.
    f.ValoracionEnMonedaBase->SetChecked(false);
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(Filas().last(), QStringLiteral("103||USD|50,00|60,50"));

    // With the four situations unticked nothing could be selected, and the form must say so.
    // Earlier messages are cleared first so that the warning is compared alone.
    for (const char *c : {"Solicitadas", "Ofertadas", "Sustituidas", "Resueltas"})
        f.Situacion(QLatin1String(c))->SetChecked(false);
    mensajes.Mostrados.clear();
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
}

TEST_F(ConsultaOfertas, ATitleSortsDescendingThenAscending)
{
    // The three quotations have the same amount and date, so the number alone tells their order.
    for (int n : {100, 101, 102})
        Oferta(n, "Ofertada", "1");
    TfOCLICOFE &f = Abrir();
    f.pbAplicarClick(nullptr);
    // The column is found by its field name, so moving columns in the grid does not break the
    // test. If the field is gone, the assertion below stops before a null column is clicked.
    TColumn *numero = nullptr;
    for (int i = 0; i < f.DBGrid1->Columns().Count(); ++i)
        if (f.DBGrid1->Columns().Items(i)->FieldName() == u"NumeroOferta")
            numero = f.DBGrid1->Columns().Items(i);
    ASSERT_NE(numero, nullptr);
    // The same column is clicked twice: the first click puts 102 on top, the second turns the
    // order round and puts 100 there. section() keeps the number, the first part of the row.
    f.DBGrid1TitleClick(numero);
    EXPECT_EQ(Filas().first().section(u'|', 0, 0), QStringLiteral("102"));
    f.DBGrid1TitleClick(numero);
    EXPECT_EQ(Filas().first().section(u'|', 0, 0), QStringLiteral("100"));
}

TEST_F(ConsultaOfertas, AThousandRowsLoadAndOneMoreAsks)
{
    QStringList filas;
    // One statement with 1001 value lists replaces 1001 separate inserts. %2 appears twice and one
    // arg() fills both: 7 in 2025 gives (7, 1, 1, 1, 'Ofertada', '2025-03-05', '2025-03-05', 0).
    for (int n = 1; n <= 1001; ++n)
        filas << QStringLiteral("(%1, 1, 1, 1, 'Ofertada', '%2-03-05', '%2-03-05', 0)").arg(n).arg(anio);
    Empresa(QStringLiteral("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, CodigoMoneda, Cambio, EstadoGlobal, "
                           "FechaOferta, FechaSolicitud, NumeroOfertaOrigen) VALUES ") +
            filas.join(u','));
    TfOCLICOFE &f = Abrir();
    // Numbers run from 1 without gaps, so the upper bound is also the row count. A thousand is the
    // most that loads without a question.
    f.EditHastaNumero->SetText(QStringLiteral("1000"));
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(f.ClientDataSet1->RecordCount(), 1000);
    f.EditHastaNumero->SetText(QStringLiteral("1001"));
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{PreguntaDemasiadosRegistros});
    EXPECT_FALSE(f.ClientDataSet1->Active()) << "the default answer loads nothing";
    // The queued answer replaces the default one, and the same request now loads all 1001 rows.
    mensajes.Respuestas = {QStringLiteral("SI")};
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(f.ClientDataSet1->RecordCount(), 1001);
}

TEST_F(ConsultaOfertas, TheHistoryListsTheOriginAndItsRevisionsWhateverTheirDates)
{
    // 120 names 100 as its origin and is dated 2001, far outside the usual range. 200 belongs to
    // no history and must stay out of the list.
    Oferta(100, "Sustituida", "10");
    Oferta(120, "Ofertada", "20", 1, 100, QStringLiteral("2001-01-01"));
    Oferta(200, "Ofertada", "30");
    ASSERT_NE(MDOfertas, nullptr);
    // The call is given the revision, not the origin. The caption checked below shows that the
    // history was traced back to 100.
    MDOfertas->VerHistorialRevisionesOferta(120, QStringLiteral("Tag1"));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The launcher's forms belong to the application.
    form = dynamic_cast<TfOCLICOFE *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fOCLICOFE")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(),
              QStringLiteral("Consulta de Ofertas a Cliente (Historial de Revisiones de la Oferta N. 100)"));
    // The range panel is disabled because the history ignores it, which is why the 2001 revision
    // is listed.
    EXPECT_FALSE(form->PanelRango->isEnabled());
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("100||EUR|10,00|12,10"), QStringLiteral("120||EUR|20,00|24,20")}));

    // Outside the history the origin and the revision are marked.
    TfOCLICOFE &f = *form;
    // Clearing the flag returns the form to its ordinary search, where ranges and situations count
    // again. Each has to be widened by hand: numbers to 999, 'Sustituidas' for 100, and both dates
    // back to 2000 for 120.
    f.VerSoloRevisionesOferta = false;
    f.EditDesdeNumero->SetText(QStringLiteral("0"));
    f.EditHastaNumero->SetText(QStringLiteral("999"));
    f.Situacion(QStringLiteral("Sustituidas"))->SetChecked(true);
    f.EditDesdeFecha->SetText(QStringLiteral("01/01/2000"));
    f.EditDesdeFSolicitud->SetText(QStringLiteral("01/01/2000"));
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("100|*|EUR|10,00|12,10"), QStringLiteral("120|*|EUR|20,00|24,20"),
                                    QStringLiteral("200||EUR|30,00|36,30")}));
    mensajes.Mostrados.clear();
    // Quotation 200 is neither a revision nor the origin of one, so the call answers with a
    // message.
    MDOfertas->VerHistorialRevisionesOferta(200, {});
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("La oferta N.200 no tiene revisiones")});
}
