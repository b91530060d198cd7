// The sales document queries on the program's main window: the situation
// boxes over the loaded notes, note lines, invoices and orders, the title sort that
// starts descending, the question before loading more than 1000 rows,
// cancelled over accounted colours, the base-currency valuation in the
// direction rates are kept, the wrong ranges and empty situations refused,
// and the go-to that opens the document's own form on it.
#include "VentasFixture.h"

#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/VisorConsulta.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factcalb.h>
#include <sales/Factcfac.h>
#include <sales/Factdalb.h>
#include <sales/Facthfac.h>
#include <sales/Pedicped.h>
#include <sales/RegistroVentas.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the query forms against a company with one customer and two currencies. The tests add
// documents dated today, open a form with Abrir and call its event handlers directly, then read
// the form's dataset, panels and the messages recorded in mensajes.
class ConsultasVentas : public NegocioFixture
{
protected:
    // Abrir looks a form's class up by its registered name, so the modules and forms have to be
    // registered before a test opens one.
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarFormsVentas();
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; this check stops
        // here too, before the inserts run on a company that was not set up.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK(
            {QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
             QStringLiteral("ARTICULO"), QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"),
             QStringLiteral("MONEDA"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("FACTURA"),
             QStringLiteral("AGENTE"), QStringLiteral("FPAGO"), QStringLiteral("AGRPCION"), QStringLiteral("SERIE")}));
        SesionAplicacion.DecimalesMonedaBase = 2;
        SesionAplicacion.AbreviaturaMonedaBase = QStringLiteral("EUR");
        SesionAplicacion.PlantillasNumericas[3] = QStringLiteral("#,##0.00");
        // The parameters and currencies are replaced and not added to, so the tests know exactly
        // which rows there are.
        Empresa("DELETE FROM PARAFACT");
        Empresa("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'NO')");
        Empresa("DELETE FROM MONEDA");
        // The dollar's rate of 2 makes the direction of a conversion plain: an amount doubles one
        // way and halves the other.
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'Euro', 'EUR', 1, "
                "2), (2, 'Dólar', 'USD', 2, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda) VALUES (1, 'Uno', 1)");
        // Taken from the program's own clock, so that documents dated with it fall in the forms'
        // default range, which is the current year.
        hoy = Clock::Today().toString(Qt::ISODate);
        // Anything shown while starting up is dropped, as several tests compare the whole list of
        // messages.
        mensajes.Mostrados.clear();
    }
    template <class T> T *Abrir(const char *Nombre)
    {
        // It stays null if no form is opened, and the cast also gives null for a form of another
        // class. Tests that assert on the result stop there instead of using a null form.
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QLatin1String(Nombre)), abierto, QLatin1String(Nombre));
        return dynamic_cast<T *>(abierto);
    }
    // Note N of today with its lines' invoice numbers, each line 10 × 9.00 at 21 %.
    void Albaran(int Numero, std::initializer_list<int> Facturas)
    {
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio, SuPedido) "
                "VALUES (?, ?, 1, 'Uno', 1, 1, 'SP')",
                {Numero, hoy});
        // Raised before use, so lines count from 1. An invoice number of 0 marks a line not
        // invoiced, and an empty list makes a note without lines.
        int linea = 0;
        for (int factura : Facturas)
            Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                    "Importe, PorcentajeIVA, NumeroFactura) VALUES (?, ?, 'A-001', 'Tornillo', 10, 9, 90, 21, ?)",
                    {Numero, ++linea, factura});
    }
    void Factura(int Numero, const char *Contabilizada, const char *Situacion, int Moneda = 1, double Cambio = 1)
    {
        // The amounts are in the invoice's own currency, whatever its rate: 100 of base and 21 of
        // VAT make 121.
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio, ImporteBruto, "
                "BaseImponible1, ImporteIVA1, TotalFactura, Contabilizada, Situacion) VALUES (?, ?, 1, 'Uno', ?, ?, "
                "100, 100, 21, 121, ?, ?)",
                {Numero, hoy, Moneda, Cambio, QString::fromLatin1(Contabilizada), QString::fromLatin1(Situacion)});
    }
    static QList<int> Numeros(TClientDataSet &Copia, const char *Campo)
    {
        // The numbers come in the dataset's current order, so a comparison checks sorting as well
        // as filtering. The walk leaves the cursor at the end: callers move it before they read
        // fields of a row.
        QList<int> numeros;
        for (Copia.First(); !Copia.Eof(); Copia.Next())
            numeros << Copia.FieldByName(QLatin1String(Campo))->AsInteger();
        return numeros;
    }
    static TColumn *Columna(TQVNDBGrid *Grid, const char *Campo)
    {
        for (int i = 0; i < Grid->Columns().Count(); ++i)
            if (Grid->Columns().Items(i)->FieldName() == QLatin1String(Campo))
                return Grid->Columns().Items(i);
        // Null when no grid column shows that field.
        return nullptr;
    }
    void Captura(QWidget *Ventana, const char *Nombre)
    {
        // Pictures are saved only when QVN_CAPTURAS names a folder; in a normal run this does
        // nothing, and no check depends on it.
        const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
        if (!carpeta.isEmpty())
            Ventana->grab().save(QDir(carpeta).filePath(QLatin1String(Nombre) + QStringLiteral(".png")));
    }

    // Today as ISO text, the form in which the inserts take dates.
    QString hoy;
};

TEST_F(ConsultasVentas, NotesShowByTheirLowestLineInvoiceWithTheirTotals)
{
    Albaran(1, {7, 0}); // half invoiced: pending
    Albaran(2, {7, 7});
    // A note without lines has no invoice to take a number from, and the query lists it among the
    // pending ones.
    Albaran(3, {});
    auto *f = Abrir<TfFACTCALB>("fFACTCALB");
    ASSERT_NE(f, nullptr);
    // Checked before applying, as the totals read below come from that load.
    f->pbTotales->setChecked(true);
    f->pbAplicarClick(nullptr);
    ASSERT_TRUE(f->ClientDataSet1->Active()) << mensajes.Textos().join(u'|').toStdString();
    // Note 1 has lines with invoices 7 and 0; the lowest is 0, so the note counts as pending. Note
    // 2 has 7 on both and is left out.
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{1, 3}));
    // Two lines of 90.00 at 21 %: 180.00 and 217.80; the empty note adds nothing.
    EXPECT_EQ(f->PanelTotal(QStringLiteral("BaseImponible"))->Caption(), QStringLiteral("180,00 "));
    EXPECT_EQ(f->PanelTotal(QStringLiteral("TotalAlbaran"))->Caption(), QStringLiteral("217,80 "));
    f->ClientDataSet1->First();
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("AbreviaturaMoneda"))->AsString(), QStringLiteral("EUR"));

    // The boxes change what is shown with SituacionClick alone, without applying the query again.
    f->Situacion(QStringLiteral("Pendientes"))->setChecked(false);
    f->Situacion(QStringLiteral("Facturados"))->setChecked(true);
    f->SituacionClick(nullptr);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{2}));
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 7);

    // No situation: warned, the loaded rows stay.
    f->Situacion(QStringLiteral("Facturados"))->setChecked(false);
    // Cleared so that the list compared below holds just the warning of this call.
    mensajes.Mostrados.clear();
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
    Captura(f->window(), "consulta-albaranes");
}

TEST_F(ConsultasVentas, TheFirstTitleClickSortsDescendingThenByTurns)
{
    Albaran(1, {0});
    Albaran(2, {0});
    // Note 2 moves to yesterday, so that date and number put the two notes in opposite orders.
    Empresa("UPDATE ALBARAN SET Fecha = ? WHERE NumeroAlbaran = 2", {Clock::Today().addDays(-1).toString(Qt::ISODate)});
    // On 1 January yesterday belongs to last year, the form would not load note 2 and the orders
    // below could not be compared.
    if (Clock::Today().dayOfYear() == 1)
        GTEST_SKIP() << "yesterday is outside this year's default range";
    auto *f = Abrir<TfFACTCALB>("fFACTCALB");
    f->pbAplicarClick(nullptr);
    TColumn *fecha = Columna(f->DBGrid1, "Fecha");
    ASSERT_NE(fecha, nullptr);
    f->DBGrid1TitleClick(fecha);
    // Descending by date puts today's note 1 before yesterday's note 2; the second click turns it
    // to ascending, 2 before 1.
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{1, 2}));
    f->DBGrid1TitleClick(fecha);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{2, 1}));
    // A new order choice starts again from descending.
    f->Opcion(QStringLiteral("PorNumeroAlbaran"))->setChecked(true);
    // Changing the box from code is followed by its handler, which sorts the loaded rows by the
    // new choice: by number, 1 before 2.
    f->OrdenacionClick(nullptr);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{1, 2}));
    f->DBGrid1TitleClick(fecha);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{1, 2}));
}

TEST_F(ConsultasVentas, NoteLinesOfAnArticleRangeInvoicedRedGeneratedGreenAndInBaseCurrency)
{
    Albaran(1, {0, 7});
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
            "NumeroFactura) VALUES (1, 9000, 'ECO', 'Ecotasa', 10, 0.1, 1, 0)");
    Albaran(2, {0});
    Empresa("UPDATE ALBARAN SET CodigoMoneda = 2, Cambio = 2 WHERE NumeroAlbaran = 2");
    // The doubled quote is SQL's way to write one: the stored code is D'OR, used further down to
    // try a quote in the article boxes.
    Empresa("UPDATE LALBARAN SET CodigoArticulo = 'D''OR', Precio = 10, Importe = 100 WHERE NumeroAlbaran = 2");
    auto *f = Abrir<TfFACTDALB>("fFACTDALB");
    ASSERT_NE(f, nullptr);
    // The article master fills the boxes by these names.
    for (const char *nombre : {"EditDesdeArticulo", "EditHastaArticulo", "EditDesdeFAlbaran", "EditHastaFAlbaran",
                               "PorFechaAlbaran", "Pendientes", "Facturados"})
        EXPECT_NE(f->FindComponent(QLatin1String(nombre)), nullptr) << nombre;
    // Pending is checked from the start, so adding the invoiced ones lists the lines of both
    // situations.
    f->Situacion(QStringLiteral("Facturados"))->setChecked(true);
    f->Opcion(QStringLiteral("PorNumeroAlbaran"))->setChecked(true);
    f->pbTotales->setChecked(true);
    f->pbAplicarClick(nullptr);
    ASSERT_TRUE(f->ClientDataSet1->Active()) << mensajes.Textos().join(u'|').toStdString();
    QList<int> lineas;
    for (f->ClientDataSet1->First(); !f->ClientDataSet1->Eof(); f->ClientDataSet1->Next())
        lineas << f->ClientDataSet1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger() * 10000 +
                      f->ClientDataSet1->FieldByName(QStringLiteral("Linea"))->AsInteger();
    EXPECT_EQ(lineas, (QList<int>{10001, 10002, 19000, 20001}));
    struct Fila
    {
        int Linea;
        bool Roja, Verde;
    };
    f->ClientDataSet1->First();
    // The cases follow the order just checked and the cursor moves one row per turn, so the list
    // must keep the order of note 1's lines.
    for (const Fila &c : {Fila{1, false, false}, Fila{2, true, false}, Fila{9000, false, true}}) {
        // An invalid colour means that the row is drawn as usual. Text and background are told
        // apart: an invoiced line changes the first, a generated line the second.
        EXPECT_EQ(f->ColorFila(*f->ClientDataSet1).isValid(), c.Roja) << c.Linea;
        EXPECT_EQ(f->FondoFila(*f->ClientDataSet1), c.Verde ? QColor(0xC0, 0xDC, 0xC0) : QColor()) << c.Linea;
        f->ClientDataSet1->Next();
    }
    // 100.00 at rate 2: 200.00 in base currency, 50.00 with rates kept inverted, 100.00 as stored.
    struct Caso
    {
        bool EnMonedaBase, Invertido;
        const char *Precio, *Importe, *Moneda, *Total;
    };
    // The total is the 181 of note 1, whose rate is 1, plus the last line as valued: 181 + 200 =
    // 381, 181 + 50 = 231 and 181 + 100 = 281. In the third case the inverted setting changes
    // nothing, because the amounts are shown as stored.
    for (const Caso &c :
         {Caso{true, false, "20", "200", "EUR", "381,00 "}, Caso{true, true, "5", "50", "EUR", "231,00 "},
          Caso{false, true, "10", "100", "USD", "281,00 "}}) {
        // The row is added only if there is none, so that the update below has one to change.
        Empresa("INSERT INTO PARAGENE (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAGENE)");
        Empresa("UPDATE PARAGENE SET TipoCambioInvertido = ?", {QLatin1String(c.Invertido ? "SI" : "NO")});
        // The parameters are read through a dataset that is already open; without the refresh the
        // form would still work with the previous direction.
        ModuloDatos->ParamGenerales->Refresh();
        f->ValoracionEnMonedaBase->setChecked(c.EnMonedaBase);
        f->ValoracionClick(nullptr);
        // Sorted by note number, the last row is the line of note 2, the one in dollars.
        f->ClientDataSet1->Last();
        EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("Precio"))->AsString(), QLatin1String(c.Precio));
        EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("Importe"))->AsString(), QLatin1String(c.Importe));
        EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("AbreviaturaMoneda"))->AsString(),
                  QLatin1String(c.Moneda));
        EXPECT_EQ(f->PanelTotal(QStringLiteral("Importe"))->Caption(), QLatin1String(c.Total));
    }

    // A quoted article code is a value, not SQL; a from-article left fills the to, an empty one leaves it.
    f->EditDesdeArticulo->SetText({});
    f->EditDesdeArticuloExit(nullptr);
    EXPECT_EQ(f->EditHastaArticulo->Text(), QStringLiteral("zzzzzzzzzz"));
    f->EditDesdeArticulo->SetText(QStringLiteral("D'OR"));
    f->EditDesdeArticuloExit(nullptr);
    EXPECT_EQ(f->EditHastaArticulo->Text(), QStringLiteral("D'OR"));
    // Both ends of the range are now D'OR, so the one line of note 2 is left.
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{2}));
    Captura(f->window(), "consulta-detalle-albaranes");
}

TEST_F(ConsultasVentas, NoteLineColumnsFollowTheCompanysParametersAndConsignmentNeedsWarehouses)
{
    Empresa("INSERT INTO PARAGENE (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAGENE)");
    // One discount per line and no alternative unit: of the columns tried, Dto2, Dto3 and
    // Cantidad2 must be hidden. This is set before the form is opened, as the columns are checked
    // straight after opening.
    Empresa("UPDATE PARAGENE SET NumeroDtosLineaVenta = 1, CantidadUdAltVenta = 'NO'");
    ModuloDatos->ParamGenerales->Refresh();
    Albaran(1, {0});
    // An entry warehouse on the note is what makes it a consignment note here.
    Empresa("UPDATE ALBARAN SET CodigoAlmacenEntrada = 'CONS'");
    auto *f = Abrir<TfFACTDALB>("fFACTDALB");
    for (const auto &[campo, visible] : {std::pair{"Dto1", true}, std::pair{"Dto2", false}, std::pair{"Dto3", false},
                                         std::pair{"Cantidad2", false}, std::pair{"Cantidad", true}})
        EXPECT_EQ(Columna(f->DBGrid1, campo)->Visible(), visible) << campo;
    // Without warehouse control the type adds no condition: the consignment note is listed under any type.
    for (int tipo = 0; tipo < 3; ++tipo) {
        f->TipoAlbaranes->SetItemIndex(tipo);
        // The change handler loads by itself: this test never applies the query, and yet the note
        // is listed each time.
        f->TipoAlbaranesChange(nullptr);
        EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroAlbaran"), (QList<int>{1})) << tipo;
    }
}

TEST_F(ConsultasVentas, InvoicesBySituationCancelledOverAccountedAndInBaseCurrency)
{
    // Invoices 1 and 2 differ in being accounted, 3 is accounted and cancelled at once, and 4 is
    // in dollars at rate 2.
    Factura(1, "SI", "Normal");
    Factura(2, "NO", "Normal");
    Factura(3, "SI", "Anulada");
    Factura(4, "NO", "Normal", 2, 2);
    auto *f = Abrir<TfFACTCFAC>("fFACTCFAC");
    ASSERT_NE(f, nullptr);
    f->pbAplicarClick(nullptr);
    // As opened, the form shows accounted and not accounted invoices but leaves out the cancelled
    // one.
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroFactura"), (QList<int>{1, 2, 4}));
    struct Caso
    {
        bool Contabilizadas, SinContabilizar, Normales, Anuladas;
        QList<int> Vistas;
    };
    // The boxes form two groups, and an invoice must match a checked box in each. Cancelled with
    // not accounted gives nothing, because invoice 3, the only cancelled one, is accounted.
    for (const Caso &c : {Caso{true, false, true, false, {1}}, Caso{false, true, true, false, {2, 4}},
                          Caso{true, true, false, true, {3}}, Caso{false, true, false, true, {}}}) {
        f->Situacion(QStringLiteral("Contabilizadas"))->setChecked(c.Contabilizadas);
        f->Situacion(QStringLiteral("SinContabilizar"))->setChecked(c.SinContabilizar);
        f->Situacion(QStringLiteral("Normales"))->setChecked(c.Normales);
        f->Situacion(QStringLiteral("Anuladas"))->setChecked(c.Anuladas);
        f->SituacionClick(nullptr);
        EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroFactura"), c.Vistas);
    }
    // The four boxes empty: one warning per group.
    for (const char *caja : {"Contabilizadas", "SinContabilizar", "Normales", "Anuladas"})
        f->Situacion(QLatin1String(caja))->setChecked(false);
    mensajes.Mostrados.clear();
    f->pbAplicarClick(nullptr);
    // The note query has a single group and warns once; here both groups are empty and each gives
    // its warning.
    EXPECT_EQ(mensajes.Textos().count(QStringLiteral("¡Debe seleccionar al menos una Situación!")), 2);

    for (const char *caja : {"Contabilizadas", "SinContabilizar", "Normales", "Anuladas"})
        f->Situacion(QLatin1String(caja))->setChecked(true);
    // Sorted by number with all the boxes checked, the rows are 1, 2, 3 and 4, so the cursor moves
    // below reach known invoices.
    f->Opcion(QStringLiteral("PorNumeroFactura"))->setChecked(true);
    f->pbAplicarClick(nullptr);
    f->ClientDataSet1->First();
    f->ClientDataSet1->Next();
    f->ClientDataSet1->Next();
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 3);
    // Cancelled wins over accounted; accounted red, the others as the grid draws.
    EXPECT_EQ(f->ColorFila(*f->ClientDataSet1), QColor(0x80, 0x00, 0x80));
    f->ClientDataSet1->First();
    EXPECT_EQ(f->ColorFila(*f->ClientDataSet1), QColor(Qt::red));
    f->ClientDataSet1->Next();
    // Invoice 2 is neither cancelled nor accounted, and the invalid colour leaves it to the grid.
    EXPECT_FALSE(f->ColorFila(*f->ClientDataSet1).isValid());
    // Invoice 4, the one in dollars. The form opens with base-currency valuation on, as nothing
    // before this point has checked it.
    f->ClientDataSet1->Last();
    // 121.00 at rate 2: 242.00 in base currency, 60.50 with rates kept inverted.
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("TotalFactura"))->AsString(), QStringLiteral("242"));
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("AbreviaturaMoneda"))->AsString(), QStringLiteral("EUR"));
    Empresa("INSERT INTO PARAGENE (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAGENE)");
    Empresa("UPDATE PARAGENE SET TipoCambioInvertido = 'SI'");
    // The changed direction has to be refreshed first and the query applied after it, because the
    // loaded rows were valued with the old one.
    ModuloDatos->ParamGenerales->Refresh();
    f->pbAplicarClick(nullptr);
    f->ClientDataSet1->Last();
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("TotalFactura"))->AsString(), QStringLiteral("60,5"));
    // The base is converted like the total: 100 / 2 = 50.
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("BaseImponible"))->AsString(), QStringLiteral("50"));
    // With the valuation off the stored 121 comes back under the invoice's own currency, whatever
    // the direction of rates.
    f->ValoracionEnMonedaBase->setChecked(false);
    f->ValoracionClick(nullptr);
    f->ClientDataSet1->Last();
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("TotalFactura"))->AsString(), QStringLiteral("121"));
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("AbreviaturaMoneda"))->AsString(), QStringLiteral("USD"));
    Captura(f->window(), "consulta-facturas");
}

TEST_F(ConsultasVentas, MoreThanAThousandRowsAreLoadedOnlyWhenTheUserSaysSo)
{
    // The 1001 rows go in with a single INSERT, one more than the form loads without asking.
    QStringList filas;
    for (int i = 1; i <= 1001; ++i)
        filas << QStringLiteral("(%1, '%2', 1, 'NO', 'Normal')").arg(i).arg(hoy);
    Empresa(
        QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Contabilizada, Situacion) VALUES ") +
        filas.join(u','));
    auto *f = Abrir<TfFACTCFAC>("fFACTCFAC");
    // The answer is queued before applying, since the question comes up inside that call.
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{PreguntaDemasiadosRegistros});
    // A refusal may leave the dataset closed or open without rows; either passes.
    EXPECT_FALSE(f->ClientDataSet1->Active() && !f->ClientDataSet1->IsEmpty());
    // With one row fewer there are exactly 1000, which load without a question: the limit itself
    // is still allowed.
    Empresa("DELETE FROM FACTURA WHERE NumeroFactura = 1001");
    mensajes.Mostrados.clear();
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    EXPECT_EQ(f->ClientDataSet1->RecordCount(), 1000);
}

TEST_F(ConsultasVentas, OrdersInTheCheckedStatesWithTheirGlobalState)
{
    // The state goes on both the order and its line, so the two agree whichever one the query
    // reads.
    for (const auto &[numero, estado] : {std::pair{1, "Pendiente"}, std::pair{2, "Terminado"}}) {
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio, Estado) "
                "VALUES (?, ?, 1, 'Uno', 1, 1, ?)",
                {numero, hoy, QString::fromLatin1(estado)});
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
                "PorcentajeIVA, Estado) VALUES (?, 1, 'A-001', 'Tornillo', 10, 9, 90, 21, ?)",
                {numero, QString::fromLatin1(estado)});
    }
    auto *f = Abrir<TfPEDICPED>("fPEDICPED");
    ASSERT_NE(f, nullptr);
    f->pbAplicarClick(nullptr);
    ASSERT_TRUE(f->ClientDataSet1->Active()) << mensajes.Textos().join(u'|').toStdString();
    // Only pending orders are checked when the form opens, so the finished one is not listed.
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroRegistro"), (QList<int>{1}));
    f->ClientDataSet1->First();
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString(), QStringLiteral("Pendiente"));
    // 90 plus 21 % VAT: 90 * 1.21 = 108.9.
    EXPECT_EQ(f->ClientDataSet1->FieldByName(QStringLiteral("TotalPedido"))->AsString(), QStringLiteral("108,9"));
    f->Situacion(QStringLiteral("Terminados"))->setChecked(true);
    // Finished orders are added to the pending ones, without applying the query again.
    f->SituacionClick(nullptr);
    EXPECT_EQ(Numeros(*f->ClientDataSet1, "NumeroRegistro"), (QList<int>{1, 2}));
    Captura(f->window(), "consulta-pedidos");
}

TEST_F(ConsultasVentas, WrongRangesLoadNothingAndAFromCustomerFillsTheTo)
{
    Albaran(1, {0});
    auto *f = Abrir<TfFACTCALB>("fFACTCALB");
    // Text that is not a number must be refused with one warning. Put into the SQL as it stands,
    // its condition would be true for all rows.
    f->EditDesdeNumero->SetText(QStringLiteral("1 OR 1=1"));
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1) << mensajes.Lineas().join(u'|').toStdString();
    // The refusal comes before the dataset is opened, so it is still closed.
    EXPECT_FALSE(f->ClientDataSet1->Active());
    f->EditDesdeNumero->SetText(QStringLiteral("0"));
    // The second pair builds on the first: 5 is copied to the to-customer, and a from of 0, which
    // means no limit, then leaves that 5 in place.
    for (const auto &[desde, hasta] : {std::pair{"5", "5"}, std::pair{"0", "5"}}) {
        f->EditDesdeCliente->SetText(QLatin1String(desde));
        f->EditDesdeClienteExit(nullptr);
        EXPECT_EQ(f->EditHastaCliente->Text(), QLatin1String(hasta));
    }
}

TEST_F(ConsultasVentas, TheGoToOpensTheInvoiceInItsHistory)
{
    Factura(12, "NO", "Normal");
    auto *f = Abrir<TfFACTCFAC>("fFACTCFAC");
    f->pbAplicarClick(nullptr);
    // The go-to works on the current row, so a load without rows stops the test here.
    ASSERT_EQ(f->ClientDataSet1->RecordCount(), 1);
    f->pbAccederAClick(nullptr);
    // Looked up by name among the open forms; if it is not there, or is of another class, the cast
    // gives null and the messages shown are printed.
    auto *historico = dynamic_cast<TfFACTHFAC *>(Screen().FindForm(QStringLiteral("fFACTHFAC")));
    ASSERT_NE(historico, nullptr) << mensajes.Lineas().join(u'|').toStdString();
    // Opening the history is not enough: its table has to stand on the invoice chosen in the
    // query.
    EXPECT_EQ(historico->Table1->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger(), 12);
}

} // namespace
