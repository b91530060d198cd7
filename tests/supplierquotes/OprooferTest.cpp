// The supplier offer form on the program's main window, opened by its name:
// a new offer proposes the highest number + 1 and refuses 0, the supplier
// brings its defaults, a line is priced and the totals and state show; a
// changed header date re-prices the lines only once agreed; a deleted line
// puts its request line back to pending; an offer goes with its lines or not
// at all; production needs become lines of the current or a new offer.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/Genebusg.h>
#include <genew/shell/Temas.h>
#include <platform/base/Exception.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <supplierquotes/MDOfProveedor.h>
#include <supplierquotes/Oproisol.h>
#include <supplierquotes/Oproofer.h>
#include <supplierquotes/RegistroOfProveedor.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QScopeGuard>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test drives the form on one small set of rows, calling its handlers directly instead of
// moving focus or the mouse. SetUp writes supplier 1, article A-001, request 7 and offer 4 before
// it opens the form, so the form starts on them. Questions are answered from the queue in
// mensajes.Respuestas, modal windows by a TModalScript prepared before the call that opens them.
// Results are read both from the form's captions and fields and by separate SQL, so a value shown
// but not stored, or stored but not shown, fails.
class OprooferTest : public NegocioFixture
{
protected:
    // The warehouse and supplier offer modules are registered here; SetUp then looks the form's
    // class up by name and expects MDOfProveedor to exist.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosOfProveedor();
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function, so without this
        // wrapper the inserts below would still run on a half-prepared company.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // The tables must exist before the inserts below. Tests that need others, such as DOCUTRON
        // or DIRRECEP, ask for them on their own.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("OFERTAP"), QStringLiteral("LOFERTAP"), QStringLiteral("PARAOPRO"),
                                QStringLiteral("SOLICTD"), QStringLiteral("LSOLICTD"), QStringLiteral("PROVEEDR"),
                                QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"), QStringLiteral("SERIE"),
                                QStringLiteral("LPEDIDOC")}));
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, CodigoMoneda) VALUES (1, 'Hierros del Norte', 1)");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', 'EUR', 1, "
                "2)");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida) VALUES ('A-001', 'Tubo', 'M')");
        // The request and its line start as ended, so a return to "Pendiente" is a change the
        // tests can see.
        Empresa("INSERT INTO SOLICTD (NumeroSolicitud, CodigoProveedor, EstadoGlobal) VALUES (7, 1, 'Terminada')");
        Empresa("INSERT INTO LSOLICTD (NumeroSolicitud, Linea, CodigoArticulo, Cantidad, Estado) VALUES (7, 2, "
                "'A-001', 20, 'Terminada')");
        // This is the only offer, which makes 4 the highest number and 5 the next one proposed.
        Empresa("INSERT INTO OFERTAP (NumeroOferta, Fecha, CodigoProveedor, CodigoMoneda, Cambio, EstadoGlobal) "
                "VALUES (4, ?, 1, 1, 1, 'Ofertada')",
                {QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
        for (int linea : {1, 2, 3})
            Empresa("INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Cantidad, Precio, Importe, Estado, "
                    "NumeroSolicitud, LineaSolicitud) VALUES (4, ?, 'A-001', 20, 4.8, 96, 'Ofertada', ?, ?)",
                    {linea, linea == 2 ? 7 : 0, linea == 2 ? 2 : 0});
        // The form is opened only now, after the rows are written, so that its tables find them.
        // The cast then confirms that the registered name led to the expected class.
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOPROOFER")), abierto, QStringLiteral("fOPROOFER"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfOPROOFER *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(MDOfProveedor, nullptr);
        // Messages left from the opening are dropped, because several tests compare the whole list
        // of texts and not just one of them.
        mensajes.Mostrados.clear();
    }
    TField *Linea(const char *Campo) { return form->Table2->FieldByName(QString::fromLatin1(Campo)); }
    // Gives the stored counts as "offers/lines": "1/3" is the starting state, and "0/0" means
    // nothing is left.
    QString Filas()
    {
        return EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM OFERTAP").toString() + u'/' +
               EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM LOFERTAP").toString();
    }

    // Typed into the column of Campo, which is then left as the grid leaves it.
    void Teclear(const char *Campo, const QString &Texto)
    {
        TQVNDBGrid *rejilla = form->DBGridLineas;
        // The column is found by its field, so the order of the grid's columns does not matter. If
        // no column matches, the selection stays where it was and the assertion below stops the
        // typing.
        for (int i = 0; i < rejilla->Columns().Count(); ++i)
            if (rejilla->Columns().Items(i)->FieldName() == QString::fromLatin1(Campo))
                rejilla->SetSelectedIndex(i);
        ASSERT_EQ(rejilla->SelectedField()->FieldName(), QString::fromLatin1(Campo));
        Linea(Campo)->SetAsString(Texto);
        // A refusal prints the messages the form gave. The assertion ends only this helper: the
        // calling test is marked as failed but runs on.
        ASSERT_TRUE(form->ValidacionLineaOK(false)) << mensajes.Textos().join(u'|').toStdString();
    }

    // Set by SetUp from the form that LlamarPrograma opened; the fixture does not delete it.
    TfOPROOFER *form = nullptr;
};

// Follows one offer from its key to its resolution. The order matters: the key must be accepted
// and the supplier known before the grid is entered, because entering it posts the header.
TEST_F(OprooferTest, ANewOfferWithALine)
{
    EXPECT_EQ(form->Caption(), QStringLiteral("Introducción de Ofertas de Proveedor"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 4);
    form->AgregarDocumentoClick(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    // The highest stored number is 4, so 5 is proposed.
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("5"));
    form->EditCodigo->setText(QStringLiteral("0"));
    // 0 lies below the range, so the exit handler shows the message and aborts. The insertion is
    // still open, and the same handler is called again once 5 is back in the box.
    EXPECT_THROW(form->CampoClaveDocumentoExit(nullptr), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !")});
    form->EditCodigo->setText(QStringLiteral("5"));
    form->CampoClaveDocumentoExit(nullptr);
    // The box and the record's field are both filled by hand, since no focus moves here; the exit
    // handler then brings the supplier's name into the header.
    form->EditCodigoProveedor->setText(QStringLiteral("1"));
    form->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->SetAsInteger(1);
    form->EditCodigoClienteExit(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Hierros del Norte"));

    // Entering the lines posts the new header, which goes from insert to browse, and opens a first
    // line already numbered 1 and in state "Ofertada".
    form->DBGrid1Enter(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Linea("Linea")->AsInteger(), 1);
    EXPECT_EQ(Linea("Estado")->AsString(), QStringLiteral("Ofertada"));
    // The article goes first because it brings the description; quantity, price and tax follow.
    // The price is typed with a decimal comma, as the captions below also show amounts.
    Teclear("CodigoArticulo", QStringLiteral("A-001"));
    EXPECT_EQ(Linea("Descripcion")->AsString(), QStringLiteral("Tubo"));
    Teclear("Cantidad", QStringLiteral("20"));
    Teclear("Precio", QStringLiteral("4,80"));
    Teclear("PorcentajeIVA", QStringLiteral("21"));
    form->Table2->Post();
    // 20 x 4.80 = 96.00. Rescaling to two decimals keeps the comparison independent of how many
    // the database returns.
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Importe FROM LOFERTAP WHERE NumeroOferta = 5"))
                  ->Rescaled(2)
                  .ToString(),
              QStringLiteral("96.00"));
    // No column was typed for the supplier: the line takes it from its header.
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoProveedor FROM LOFERTAP WHERE NumeroOferta = 5").toInt(), 1);
    EXPECT_EQ(form->EditBaseImponible->Caption(), QStringLiteral("96,00"));
    // 21% of 96.00 is 20.16, and the two together make the 116.16 of the total.
    EXPECT_EQ(form->EditImpuestos->Caption(), QStringLiteral("20,16"));
    EXPECT_EQ(form->EditTotalRegistro->Caption(), QStringLiteral("116,16"));
    EXPECT_EQ(form->EditEstadoGlobal->Caption(), QStringLiteral("Ofertada"));

    // The last offered line accepted resolves the offer.
    form->Table2->Cancel();
    form->Table2->Edit();
    Linea("Estado")->SetAsString(QStringLiteral("Aceptada"));
    form->Table2->Post();
    // Posting the line has to change the header as well, so the state is checked in the stored row
    // and in the caption.
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM OFERTAP WHERE NumeroOferta = 5").toString(),
              QStringLiteral("Resuelta"));
    EXPECT_EQ(form->EditEstadoGlobal->Caption(), QStringLiteral("Resuelta"));
}

// One edit of the header is posted twice, first refused and then agreed, so the refusal must leave
// that edit open with its new date.
TEST_F(OprooferTest, AHeaderChangeRepricesOnlyOnceAgreed)
{
    ASSERT_TRUE(form->Table1->FindKey({4}));
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
    mensajes.Respuestas = {QStringLiteral("NO")};
    // With "NO" the post aborts and the table stays in edit, which is what lets the second Post
    // below go on without typing the date again.
    EXPECT_THROW(form->Table1->Post(), EAbort);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El cambio qua ha realizado regrabará las líneas del "
                                                            "registro!. ¿Está seguro de querer continuar?.")});
    // Agreed, every line takes the supplier's price again.
    Empresa("CREATE TABLE PROVARTI (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), PrecioCompra FLOAT, "
            "DtoLinea1 FLOAT, DtoLinea2 FLOAT, DtoLinea3 FLOAT, CodigoAlternativo VARCHAR(30))");
    // The terms say 5 without discounts where the lines hold 4.8, so each line must go from 96 to
    // 20 x 5 = 100.
    Empresa("INSERT INTO PROVARTI VALUES (1, 'A-001', 5, 0, 0, 0, '')");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Table1->Post();
    // Three lines of 100 make 300, against 288 before. Only the first three characters are
    // compared, so a decimal part such as "300.0" does not matter.
    EXPECT_EQ(EscalarEmpresa("SELECT CAST(SUM(Importe) AS VARCHAR(20)) FROM LOFERTAP WHERE NumeroOferta = 4")
                  .toString()
                  .left(3),
              QStringLiteral("300"));
}

TEST_F(OprooferTest, ADeletedLineReopensItsRequestLine)
{
    Empresa("UPDATE SOLICTD SET DescripcionReferencia = 'Nave nueva'");
    ASSERT_TRUE(form->Table1->FindKey({4}));
    // The description was written by SQL without the form knowing, so the footer has to be worked
    // out again before its caption is read.
    form->MostrarTotales();
    EXPECT_EQ(form->EditDescripcionReferencia->Caption(), QStringLiteral("Nave nueva"));
    // The key of a line is the offer's number followed by the line's.
    ASSERT_TRUE(form->Table2->FindKey({4, 2}));
    form->Table2->Delete();
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 7").toString(),
              QStringLiteral("Pendiente"));
    // The request's only line is waiting again, so the request as a whole goes back to "Pendiente"
    // too.
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7").toString(),
              QStringLiteral("Pendiente"));
}

// The "..." of the extended description edits it in the text editor titled
// by the article; once versions are controlled the Version column offers
// the current line's article versions, the article's own first.
TEST_F(OprooferTest, TheExtendedDescriptionEditorAndTheVersionsOffered)
{
    ASSERT_TRUE(form->Table1->FindKey({4}));
    form->Table2->Next();
    QString titulo;
    {
        TModalScript guion;
        // The answer is queued before the click because the editor is modal: the click returns
        // only after the editor has closed, and this function is what closes it.
        guion.Answer([&titulo](TForm &Visor) {
            auto *memo = dynamic_cast<TfGENEVMEM *>(&Visor);
            ASSERT_NE(memo, nullptr) << Visor.Name().toStdString();
            titulo = memo->Caption();
            memo->DBMemo->setPlainText(QStringLiteral("Tubo de acero\nzincado"));
            memo->Close();
        });
        form->DBGridLineas->EditButtonClick();
        // Proves that the editor did open. Without this check an answer never used would leave the
        // assertions inside it unrun and unnoticed.
        EXPECT_EQ(guion.Pending(), 0);
    }
    EXPECT_EQ(titulo, QStringLiteral("Artículo A-001 - Descripción Ampliada"));
    // The editor changes the line without saving it: the table is left in edit, and the text
    // reaches the database only with the Post below.
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsEdit);
    form->Table2->Post();
    EXPECT_EQ(
        EscalarEmpresa("SELECT DescripcionAmpliada FROM LOFERTAP WHERE NumeroOferta = 4 AND Linea = 2").toString(),
        QStringLiteral("Tubo de acero\nzincado"));

    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAALMA")}));
    Empresa("DELETE FROM PARAALMA");
    Empresa("INSERT INTO PARAALMA (IdRegistro, ControlVersion) VALUES (1, 'SI')");
    // The article's own version, V2, is also in the list of others. The column must offer it first
    // and once only: V2, V1, V3.
    Empresa("UPDATE ARTICULO SET Version = 'V2', OtrasVersiones = ? WHERE Codigo = 'A-001'",
            {QStringLiteral("V1\r\nV2\r\nV3")});
    // The parameters were changed by SQL, so the table is closed and opened again to read
    // ControlVersion as "SI".
    MDAlmacen->Parametros->Close();
    MDAlmacen->Parametros->Open();
    // Another line made current.
    form->Table2->First();
    form->Table2->Next();
    QStringList versiones;
    for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
        if (TColumn *c = form->DBGridLineas->Columns().Items(i); c->FieldName() == u"Version")
            versiones = c->PickList();
    EXPECT_EQ(versiones, (QStringList{QStringLiteral("V2"), QStringLiteral("V1"), QStringLiteral("V3")}));
}

// The same deletion is tried twice: first with one line that cannot be deleted, then with nothing
// in its way.
TEST_F(OprooferTest, AnOfferGoesWithItsLinesOrNotAtAll)
{
    ASSERT_TRUE(form->Table1->FindKey({4}));
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE DELETE ON LOFERTAP WHEN OLD.Linea = 3 BEGIN SELECT "
                                  "RAISE(ABORT, 'bloqueada'); END"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("1/3"));
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 7").toString(),
              QStringLiteral("Terminada"));
    ArchivoEmpresa(QStringLiteral("DROP TRIGGER falla"));
    // After the failed attempt the table is read again and placed on offer 4, so the second
    // deletion starts from a known record.
    form->Table1->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({4}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("0/0"));
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 7").toString(),
              QStringLiteral("Pendiente"));
}

// The reference holds an apostrophe, which the filter has to quote correctly for its condition to
// find offer 8.
TEST_F(OprooferTest, OffersOfOneReferenceOfOurs)
{
    Empresa("INSERT INTO OFERTAP (NumeroOferta, CodigoProveedor, NuestraReferencia) VALUES (8, 1, 'Obra d''Alba'), "
            "(9, 1, 'Obra 7')");
    form->Table1->Refresh();
    // Here the queued answer is the text typed into the question and not a "SI" or "NO".
    mensajes.Respuestas = {QStringLiteral("Obra d'Alba")};
    form->pbFiltrar_NuestraReferenciaClick(nullptr);
    EXPECT_EQ(form->CampoClave()->AsInteger(), 8);
    // Offers 4, 8 and 9 exist but only 8 passes the filter, so moving on to the next one stays on
    // 8.
    form->pbSiguienteClick(nullptr);
    EXPECT_EQ(form->CampoClave()->AsInteger(), 8);
}

TEST_F(OprooferTest, PrintedAtOnceThroughItsDocumentListing)
{
    ASSERT_TRUE(form->Table1->FindKey({4}));
    form->pbImprimir2Click(nullptr);
    // The listing opened on this offer and listed at once, which wants a print format of offers.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
    // The listing's parameters are shared, so the offer asked for here must not remain as the
    // starting number of the next listing.
    EXPECT_EQ(ParametrosListadoOfProveedor.NumeroOfertaDesde, 0);
}

// The picker marks request 9's line; the reception date is past its limit
// and the user keeps it; the line arrives in offer 4 with request 9 ended.
TEST_F(OprooferTest, ARequestPickedIntoTheCurrentOffer)
{
    // The limit is 1 November 2026; both dates answered further down are later, which brings the
    // notice of an offer received out of time.
    Empresa("INSERT INTO SOLICTD (NumeroSolicitud, CodigoProveedor, EstadoGlobal, FechaLimite) VALUES (9, 1, "
            "'Pendiente', ?)",
            {QDateTime(QDate(2026, 11, 1), QTime(0, 0))});
    Empresa("INSERT INTO LSOLICTD (NumeroSolicitud, Linea, CodigoArticulo, Descripcion, Cantidad, Estado) VALUES (9, "
            "1, 'A-001', 'Tubo', 20, 'Pendiente')");
    ASSERT_TRUE(form->Table1->FindKey({4}));
    TModalScript guion;
    guion.Answer([](TForm &Dialogo) {
        // The cast is to a reference, so any other window ends the answer with std::bad_cast. The
        // picker must already hold supplier 1, the current offer's.
        auto &d = dynamic_cast<TfOPROISOL &>(Dialogo);
        EXPECT_EQ(d.EditCodigoProveedor->Text(), QStringLiteral("1"));
        d.CargarSolicitudes();
        // The request's row has to be the selected one before the double click, which marks the
        // line as ended in the second grid.
        ASSERT_TRUE(d.DBGrid1->SelectCell(1, 1));
        d.DBGrid1DblClick(nullptr);
        EXPECT_EQ(d.DBGrid2->Cells(4, 1), QStringLiteral("Terminada"));
        d.pbConformeClick(nullptr);
    });
    // The answers are used up in this order, one per question, so a question added or moved in the
    // import would shift all those after it.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("02/12/2026"), QStringLiteral("31/12/2026"),
                           QStringLiteral("NO")};
    form->pbImportar_SolicitudClick(nullptr);
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡Oferta recibida fuera de plazo!")));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LOFERTAP WHERE NumeroOferta = 4 AND NumeroSolicitud = 9").toInt(),
              1);
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 9").toString(),
              QStringLiteral("Terminada"));
}

// A multiple deletion takes every offer with its lines, each request line
// they answered waiting again; either question answered "NO" deletes none.
TEST_F(OprooferTest, AMultipleDeletionTakesEachOfferWithItsLines)
{
    // Offer 6 and its single line bring the counts to two offers and four lines, the "2/4"
    // expected after each refusal.
    Empresa("INSERT INTO OFERTAP (NumeroOferta, CodigoProveedor, CodigoMoneda, Cambio, EstadoGlobal) VALUES (6, 1, 1, "
            "1, 'Ofertada')");
    Empresa("INSERT INTO LOFERTAP (NumeroOferta, Linea, CodigoArticulo, Cantidad, Precio, Importe, Estado) VALUES (6, "
            "1, 'A-001', 1, 1, 1, 'Ofertada')");
    // Offer 6 was inserted by SQL, so the form's table has to be read again to include it.
    TModuloDatos::RefrescarTabla(form->Table1);
    // The first round refuses the first question; the second agrees to it and refuses the next.
    // Neither may delete a row.
    for (const QStringList &respuestas :
         {QStringList{QStringLiteral("NO")}, QStringList{QStringLiteral("SI"), QStringLiteral("NO")}}) {
        mensajes.Respuestas = respuestas;
        form->Item(QStringLiteral("EliminacionMultiple1"))->Click();
        EXPECT_EQ(Filas(), QStringLiteral("2/4")) << respuestas.join(u',').toStdString();
    }
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    // Cleared so that the check for messages of kind "A" sees only those of the deletion that goes
    // through.
    mensajes.Mostrados.clear();
    form->Item(QStringLiteral("EliminacionMultiple1"))->Click();
    EXPECT_EQ(Filas(), QStringLiteral("0/0"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 7 AND Linea = 2").toString(),
              QStringLiteral("Pendiente"));
    // The flag belongs to the shared module and must be down again once the run is over.
    EXPECT_FALSE(ModuloDatos->EsEliminacionMultiple);
}

// The programmable listing lists the lines when asked to, else the offers.
TEST_F(OprooferTest, TheProgrammableListingOfLinesOrOffers)
{
    QList<TQVNTable *> listadas;
    auto &listado = ServiciosMaestro().ListadoProgramableTabla;
    // The service is replaced by one that only notes the table it is given, and the earlier one is
    // kept to be put back.
    const auto anterior = std::exchange(listado, [&listadas](TQVNTable *Tabla) { listadas << Tabla; });
    // The guard restores the service however the test ends. Otherwise the shared slot would keep a
    // function that refers to a list already destroyed.
    const auto restaurar = qScopeGuard([&] { listado = anterior; });
    // Two clicks, two answers: "SI" must list Table2, the lines, and "NO" Table1, the offers.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    form->Item(QStringLiteral("ListadoProgramable1"))->Click();
    form->Item(QStringLiteral("ListadoProgramable1"))->Click();
    EXPECT_EQ(listadas, (QList<TQVNTable *>{form->Table2, form->Table1}));
    EXPECT_EQ(mensajes.Textos(),
              QStringList(2, QStringLiteral("¿Desea realizar el Listado Programable de las Líneas?")));
}

// With the grid zoomed the footer hides and its totals stand still; the
// zoom released shows them worked out again.
TEST_F(OprooferTest, TheZoomHidesTheFooterAndItsTotals)
{
    ASSERT_TRUE(form->Table1->FindKey({4}));
    // Three lines of 96 make 288,00.
    EXPECT_EQ(form->EditBaseImponible->Caption(), QStringLiteral("288,00"));
    form->pbZoom->click();
    // isVisibleTo asks whether the panel would show if the form did, so the check holds even when
    // the form itself is not on screen.
    EXPECT_FALSE(form->P5->isVisibleTo(form));
    // The amounts change by SQL to 3 x 100 = 300. While zoomed, even a direct call to
    // MostrarTotales must leave the caption at 288,00.
    Empresa("UPDATE LOFERTAP SET Importe = 100 WHERE NumeroOferta = 4");
    form->MostrarTotales();
    EXPECT_EQ(form->EditBaseImponible->Caption(), QStringLiteral("288,00"));
    form->pbZoom->click();
    EXPECT_TRUE(form->P5->isVisibleTo(form));
    EXPECT_EQ(form->EditBaseImponible->Caption(), QStringLiteral("300,00"));
}

// The documents button opens the offer's electronic documents, its glyph
// lit on an offer that has some and dim on one without.
TEST_F(OprooferTest, TheDocumentsButtonFollowsTheOffer)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DOCUTRON")}));
    // The document is tied to the offer by table name and key, the key held as text. Offer 6,
    // added next, gets none.
    Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla) VALUES ('OFERTAP', '4')");
    Empresa("INSERT INTO OFERTAP (NumeroOferta, CodigoProveedor, CodigoMoneda, Cambio, EstadoGlobal) VALUES (6, 1, 1, "
            "1, 'Ofertada')");
    TModuloDatos::RefrescarTabla(form->Table1);
    // The program draws them as its service form is made.
    CrearBitmapsEstandar();
    const QImage encendido = TemaAplicacion().BMPDocElectronicaON.toImage(),
                 apagado = TemaAplicacion().BMPDocElectronicaOFF.toImage();
    // If both glyphs were the same image, the loop below would pass without proving anything.
    ASSERT_NE(encendido, apagado);
    // The offer without documents comes first, so the glyph must change when the form moves on to
    // offer 4.
    for (const auto &[oferta, glifo] : {std::pair{6, apagado}, std::pair{4, encendido}}) {
        ASSERT_TRUE(form->Table1->FindKey({oferta}));
        EXPECT_EQ(form->pbDocumentacionElectronica->Glyph().toImage(), glifo) << oferta;
    }
    QString abierta;
    auto &documentos = ServiciosMaestro().DocumentacionElectronica;
    // The replacement notes the table and key it is called with instead of opening anything.
    const auto anterior = std::exchange(
        documentos, [&abierta](const QString &Tabla, const QString &Clave) { abierta = Tabla + u'/' + Clave; });
    const auto restaurar = qScopeGuard([&] { documentos = anterior; });
    form->pbDocumentacionElectronica->click();
    // The service reads the table's name without its owner, as every master names it.
    EXPECT_EQ(abierta, QStringLiteral("dbo.OFERTAP/4"));
}

// The reception address's name and whereabouts show beside its code, and
// follow it when another code is typed.
TEST_F(OprooferTest, TheReceptionAddressShows)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DIRRECEP")}));
    Empresa("INSERT INTO DIRRECEP (Codigo, Nombre, Direccion, CodigoPostal, Poblacion, Provincia, Pais) VALUES ('R1', "
            "'Almacén Norte', 'Polígono 3', '48001', 'Bilbao', 'Bizkaia', 'España')");
    ASSERT_TRUE(form->Table1->FindKey({4}));
    form->Table1->Edit();
    // The field is set and not posted: the labels have to follow the edit itself.
    form->Table1->FieldByName(QStringLiteral("CodigoDireccionRecepcion"))->SetAsString(QStringLiteral("R1"));
    QStringList vistos;
    for (TLabel *l : form->DireccionRecepcion)
        vistos << l->Caption();
    EXPECT_EQ(vistos.join(u'|'), QStringLiteral("Almacén Norte|Polígono 3|48001|Bilbao|Bizkaia|España"));
    // No address R9 exists, so the labels must be emptied and not keep those of R1.
    form->Table1->FieldByName(QStringLiteral("CodigoDireccionRecepcion"))->SetAsString(QStringLiteral("R9"));
    EXPECT_EQ(form->DireccionRecepcion.first()->Caption(), QString());
    form->Table1->Cancel();
}

// A commercial unit of an open work order into a new offer: the offer is
// the unit supplier's, with its defaults, numbered after the highest; the
// line takes the unit's article and quantity and keeps the unit as its
// destination.
TEST_F(OprooferTest, AWorkOrderUnitIntoANewOffer)
{
    // The two work-order tables are created here with just these columns, for this test alone.
    Empresa("CREATE TABLE ORDENF (NumeroOrden INTEGER, Situacion VARCHAR(10))");
    Empresa("CREATE TABLE UDADCOM (NumeroOrden INTEGER, Unidad VARCHAR(10), CodigoArticulo VARCHAR(30), Descripcion "
            "VARCHAR(40), Cantidad FLOAT, FechaFinal DATETIME, CodigoProveedor INTEGER)");
    Empresa("INSERT INTO ORDENF VALUES (15, 'Abierta')");
    Empresa("INSERT INTO UDADCOM VALUES (15, '3', 'A-001', 'Tubo', 8, '2026-12-28', 1)");
    QString parametros, filas;
    auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    // The list normally shown to the user is replaced by a function that returns all it was given,
    // as if every row offered had been chosen.
    const auto anterior = std::exchange(lista, [&](const QString &Parametros, const QString &Datos) {
        parametros = Parametros;
        filas = Datos;
        return Datos;
    });
    const auto restaurar = qScopeGuard([&] { lista = anterior; });
    // The three answers are for manufacturing, for commercial units and for creating a new offer,
    // in that order.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
    form->pbImportar2_ProduccionClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¿Desea importar datos desde Fabricación?"),
                                              QStringLiteral("¿Desea importar datos desde Unidades Comerciales?"),
                                              QStringLiteral("¿ Desea crear una nueva oferta ?")}));
    EXPECT_TRUE(parametros.startsWith(QStringLiteral("Titulo=Selección de Unidades Comerciales\r\n"))) << parametros;
    // The row holds order, unit, article, description, quantity and supplier; the supplier at its
    // end is the one the new offer is made for.
    EXPECT_EQ(filas, QStringLiteral("15|3|A-001|Tubo|8|1"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 5);
    EXPECT_EQ(EscalarEmpresa("SELECT printf('%d|%s|%s', CodigoProveedor, Nombre, EstadoGlobal) FROM OFERTAP WHERE "
                             "NumeroOferta = 5")
                  .toString(),
              QStringLiteral("1|Hierros del Norte|Ofertada"));
    // The destination "UC:15/3" names order 15 and unit 3, and the line takes the unit's 8 as its
    // quantity.
    EXPECT_EQ(EscalarEmpresa("SELECT printf('%d|%s|%s|%g|%s', Linea, CodigoArticulo, Destino, Cantidad, Estado) FROM "
                             "LOFERTAP WHERE NumeroOferta = 5")
                  .toString(),
              QStringLiteral("1|A-001|UC:15/3|8|Ofertada"));
    // The rules' import flag must be off again, so that lines typed afterwards are not treated as
    // imported ones.
    EXPECT_FALSE(form->Reglas().EsImportacionOperaciones);
}

// A route's external operation picked in the search into the current offer:
// a line without article, known by its "RU:" destination, with the
// operation's description. The search offers only external operations.
TEST_F(OprooferTest, ARouteOperationIntoTheCurrentOffer)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OPERCION")}));
    // The two operations share article and route and differ in type, so only number 20 may appear
    // in the search.
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion) VALUES ('A-001', 'R1', 10, 'Interna', '1', 'Corte'), ('A-001', 'R1', 20, 'Externa', '1', "
            "'Zincado')");
    ASSERT_TRUE(form->Table1->FindKey({4}));
    QStringList ofrecidas;
    TModalScript guion;
    guion.Answer([&ofrecidas](TForm &Busqueda) {
        auto *dialogo = dynamic_cast<TfGENEBUSG *>(&Busqueda);
        ASSERT_NE(dialogo, nullptr) << Busqueda.Name().toStdString();
        // The search has to run before its rows can be read. The rows offered are noted first, and
        // only then is 20 located and accepted.
        dialogo->pbBuscar->Click();
        TClientDataSet *filas = dialogo->ClientDataSet1;
        for (filas->First(); !filas->Eof(); filas->Next())
            ofrecidas << filas->FieldByName(QStringLiteral("NumeroOperacion"))->AsString();
        ASSERT_TRUE(filas->Locate(QStringLiteral("NumeroOperacion"), 20));
        dialogo->pbAceptar->Click();
    });
    // The first "NO" turns down manufacturing, which leads to the route operations; the second
    // keeps the current offer instead of creating one.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("NO")};
    form->pbImportar2_ProduccionClick(nullptr);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(ofrecidas, QStringList{QStringLiteral("20")});
    EXPECT_EQ(form->CampoClave()->AsInteger(), 4);
    EXPECT_EQ(EscalarEmpresa("SELECT printf('%d|%s|%s|%s', Linea, CodigoArticulo, Destino, Descripcion) FROM "
                             "LOFERTAP WHERE NumeroOferta = 4 AND Destino LIKE 'RU:%'")
                  .toString(),
              QStringLiteral("4||RU:A-001/R1/20|Zincado"));
}

// Refusals that write nothing: a line being edited, and a need whose
// supplier is unknown when it goes to the current offer.
TEST_F(OprooferTest, ProductionNeedsRefused)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OPERCION")}));
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion) VALUES ('A-001', 'R1', 20, 'Externa', '77', 'Zincado')");
    ASSERT_TRUE(form->Table1->FindKey({4}));
    // With a line in edit the import must stop before its first question, which is why no answer
    // is queued for this call.
    form->Table2->Edit();
    form->ImportarProduccion(QStringLiteral("OF"));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe grabar o cancelar la edición previamente!")});
    // The edit is dropped so that the second import gets past that first refusal.
    form->Table2->Cancel();

    mensajes.Mostrados.clear();
    TModalScript guion;
    guion.Answer([](TForm &Busqueda) {
        auto &dialogo = dynamic_cast<TfGENEBUSG &>(Busqueda);
        dialogo.pbBuscar->Click();
        dialogo.pbAceptar->Click();
    });
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->ImportarProduccion(QStringLiteral("OF"));
    // The order shows that the supplier is looked for only after the user has chosen the current
    // offer.
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¿ Desea crear una nueva oferta ?"),
                                              QStringLiteral("¡No existe el proveedor!")}));
    // The count is the starting one: neither refusal added an offer or a line.
    EXPECT_EQ(Filas(), QStringLiteral("1/3"));
}

} // namespace
