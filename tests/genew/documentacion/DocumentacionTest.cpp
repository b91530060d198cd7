// The electronic documentation of a record: its lists and captions, adding,
// numbering, deleting and describing documents, the walk through the
// documented records, and the reload after a company change.
#include "DocumentacionFixture.h"

#include <genew/documentacion/DatosDocumentacion.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

using Documentacion = DocumentacionFixture;

// The naming rules are plain functions, so they are checked here without a form, a fixture or a
// database.
TEST(ReglasDocumentacion, KindsNumbersAndFileNames)
{
    // DOCX and doc both give Word and jpeg gives Img, so the letter case of the type does not
    // matter. WAV, ZIP and the empty type fall to Archivo, the prefix of a type with no kind of
    // its own.
    struct Caso
    {
        const char *Tipo, *Prefijo;
    } tipos[] = {{"DOCX", "Word"}, {"doc", "Word"}, {"XLSX", "Excel"},  {"PPTX", "PowerPoint"}, {"PDF", "Pdf"},
                 {"jpeg", "Img"},  {"TIFF", "Img"}, {"WAV", "Archivo"}, {"ZIP", "Archivo"},     {"", "Archivo"}};
    for (const Caso &caso : tipos)
        EXPECT_EQ(PrefijoTipoArchivo(QString::fromLatin1(caso.Tipo)), QString::fromLatin1(caso.Prefijo)) << caso.Tipo;
    // A wav counts as Audio here and still takes the prefix Archivo above, so one answer cannot be
    // derived from the other. The argument may be a whole path or a bare type, and the match is on
    // the full type: PDFX starts like PDF but is not a Pdf.
    EXPECT_TRUE(EsTipoArchivo(QStringLiteral("/datos/nota.wav"), QStringLiteral("Audio")));
    EXPECT_FALSE(EsTipoArchivo(QStringLiteral("PDFX"), QStringLiteral("Pdf")));

    // Each row gives the last id in use and the one that must follow. Four digits are a minimum
    // width, so 9999 grows to 10000. PDF0009 gives Pdf0010: the prefix is compared without case
    // and the result takes the caller's spelling. An empty id, a tail that is no number or another
    // prefix starts again at 0001.
    struct Numero
    {
        const char *Ultimo, *Siguiente;
    } numeros[] = {{"", "Pdf0001"},         {"Pdf0002", "Pdf0003"}, {"PDF0009", "Pdf0010"},
                   {"Pdf9999", "Pdf10000"}, {"PdfXYZ", "Pdf0001"},  {"Img0004", "Pdf0001"}};
    for (const Numero &n : numeros)
        EXPECT_EQ(SiguienteIdObjeto(QStringLiteral("Pdf"), QString::fromLatin1(n.Ultimo)),
                  QString::fromLatin1(n.Siguiente))
            << n.Ultimo;

    // The type is appended as given, in its own letter case, and accents and spaces in the title
    // are kept.
    EXPECT_EQ(NombreArchivoAdjunto(QStringLiteral("T"), QStringLiteral("PDF")), QStringLiteral("T.PDF"));
    EXPECT_EQ(NombreArchivoAdjunto(QStringLiteral("Factura de enero ñ"), QStringLiteral("pdf")),
              QStringLiteral("Factura de enero ñ.pdf"));
    // The slash becomes an underscore while the dots stay, so a title cannot lead out of its
    // folder. A name of just two dots would still mean the parent folder, hence it turns into a
    // single underscore.
    EXPECT_EQ(NombreArchivoAdjunto(QStringLiteral("../x"), QStringLiteral("PDF")), QStringLiteral(".._x.PDF"));
    EXPECT_EQ(NombreArchivoAdjunto(QStringLiteral(".."), {}), QStringLiteral("_"));
}

// The reference taken from the first Form() is read again after later Form(table, key) calls, so
// the test relies on the fixture moving one form from record to record.
TEST_F(Documentacion, CaptionsCountRowsAndChooseThePage)
{
    TfGENEDOCE &f = Form();
    EXPECT_EQ(f.PaginaDocumentacionElectronica->Caption(), QStringLiteral("Documentación Electrónica (0)"));
    EXPECT_EQ(f.PaginaDocumentacionAdjunta->Caption(), QStringLiteral("Documentación Adjunta (0)"));
    // A record without documents shows the linked page. The web button belongs to that page and
    // the download button to the attached one, so exactly one of the two is enabled in each state
    // checked here.
    EXPECT_TRUE(f.EnPaginaVinculados());
    EXPECT_TRUE(f.pbWeb->Enabled());
    EXPECT_FALSE(f.pbDownload->Enabled());
    EXPECT_EQ(f.pnClave->Caption(), QStringLiteral("CLIENTE - 12"));

    // The bar separates the parts of a compound key: 7|3 is one key of two fields, shown in the
    // panel as 7 / 3.
    Adjunto(QStringLiteral("7|3"), QStringLiteral("Pdf0001"), QStringLiteral("Plano"), QStringLiteral("PDF"));
    Adjunto(QStringLiteral("7|3"), QStringLiteral("Img0001"), QStringLiteral("Foto"), QStringLiteral("PNG"));
    // The rows are in place before the form moves to the key, because the captions, the page and
    // the first selection are settled by that move.
    Form(QStringLiteral("CLIENTE"), QStringLiteral("7|3"));
    EXPECT_EQ(f.pnClave->Caption(), QStringLiteral("CLIENTE - 7 / 3"));
    EXPECT_FALSE(f.EnPaginaVinculados()) << "only attachments: the attached page";
    EXPECT_EQ(f.PaginaDocumentacionAdjunta->Caption(), QStringLiteral("Documentación Adjunta (2)"));
    EXPECT_TRUE(f.pbDownload->Enabled());
    EXPECT_FALSE(f.pbWeb->Enabled());
    ASSERT_NE(f.AdjuntoSeleccionado(), nullptr);

    // A first linked PDF is not previewed; another first document is selected.
    Vinculado(QStringLiteral("8"), QStringLiteral("Manual"), documentos.File(QStringLiteral("m.PDF")));
    Form(QStringLiteral("CLIENTE"), QStringLiteral("8"));
    EXPECT_TRUE(f.EnPaginaVinculados());
    EXPECT_EQ(f.DocumentoSeleccionado(), nullptr);
    // A link with an empty location is a plain note, and nothing keeps it from being selected at
    // once.
    Vinculado(QStringLiteral("9"), QStringLiteral("Nota"), QString());
    Form(QStringLiteral("CLIENTE"), QStringLiteral("9"));
    ASSERT_NE(f.DocumentoSeleccionado(), nullptr);
    EXPECT_EQ(f.DocumentoSeleccionado()->text(0), QStringLiteral("Nota"));
}

TEST_F(Documentacion, AMastersCtrlDOpensTheFormByItsNameOnTheRecord)
{
    // The main form has to exist, be an MDI form and be known to the application before the
    // service is called, since the documentation form is then looked for among its MDI children.
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    Application().SetMainForm(principal);
    principal->Show();
    RegistrarDocumentacionElectronica();
    Vinculado(QStringLiteral("12"), QStringLiteral("Contrato"), QStringLiteral("www.uribe.es"));
    Vinculado(QStringLiteral("13"), QStringLiteral("Pedido"), QStringLiteral("www.uribe.es"));
    // Registering must have filled the hook; the test stops here if it has not, as the next step
    // calls it.
    ASSERT_TRUE(ServiciosMaestro().DocumentacionElectronica);
    // The table comes qualified with its database and owner. The form must keep the last part
    // alone, CLIENTE, or the rows stored under that name would not be found.
    ServiciosMaestro().DocumentacionElectronica(QStringLiteral("QVNMODELO1.dbo.CLIENTE"), QStringLiteral("12"));
    ASSERT_EQ(principal->MDIChildCount(), 1);
    auto *abierto = dynamic_cast<TfGENEDOCE *>(principal->MDIChildren(0));
    ASSERT_NE(abierto, nullptr);
    EXPECT_EQ(abierto->Name(), QStringLiteral("fGENEDOCE"));
    EXPECT_EQ(abierto->NombreTabla(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(Filas(abierto->ListView1), QStringList{QStringLiteral("Contrato")});
    // Another record reuses the open form.
    ServiciosMaestro().DocumentacionElectronica(QStringLiteral("CLIENTE"), QStringLiteral("13"));
    // The child count stays at one and the pointer taken earlier shows the rows of record 13, so
    // the form was moved and not replaced.
    EXPECT_EQ(principal->MDIChildCount(), 1);
    EXPECT_EQ(Filas(abierto->ListView1), QStringList{QStringLiteral("Pedido")});
    // The hook is shared by the whole program, so it is emptied before the forms go. The child is
    // freed before its main form, and the application drops its pointer to the main form before
    // that one is freed.
    ServiciosMaestro().DocumentacionElectronica = nullptr;
    abierto->Free();
    Application().SetMainForm(nullptr);
    principal->Free();
}

TEST_F(Documentacion, AttachmentsAreNumberedPerRecordAndKindAndNeverReplaced)
{
    // Record 13 already has Pdf0007, yet the next PDF of record 12 must be Pdf0003: the last
    // number is looked up within the record and the kind.
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("Uno"), QStringLiteral("PDF"), "uno");
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0002"), QStringLiteral("Dos"), QStringLiteral("PDF"), "dos");
    Adjunto(QStringLiteral("13"), QStringLiteral("Pdf0007"), QStringLiteral("Otro"), QStringLiteral("PDF"));
    TfGENEDOCE &f = Form();
    const QString pdf = documentos.Write(QStringLiteral("tres.pdf"), "tres");
    ASSERT_TRUE(f.AgregarDocumentoAdjunto(QStringLiteral("PDF"), QStringLiteral("Tres"), pdf));
    const QString wav = documentos.Write(QStringLiteral("nota.wav"), "RIFF");
    // Record 12 has no id with the prefix Archivo, so this one starts at 0001 whatever the PDF
    // numbers are.
    ASSERT_TRUE(f.AgregarDocumentoAdjunto(QStringLiteral("WAV"), QStringLiteral("Nota"), wav));
    EXPECT_EQ(Ids(), (QStringList{QStringLiteral("Archivo0001"), QStringLiteral("Pdf0001"), QStringLiteral("Pdf0002"),
                                  QStringLiteral("Pdf0003")}));
    EXPECT_EQ(f.PaginaDocumentacionAdjunta->Caption(), QStringLiteral("Documentación Adjunta (4)"));
    // The document just added becomes the selected row, although its id sorts before the PDF ones.
    EXPECT_EQ(f.AdjuntoSeleccionado()->text(0), QStringLiteral("Archivo0001"));
    EXPECT_FALSE(f.AdjuntoSeleccionado()->text(2).isEmpty()) << "today's date";

    // Past 9999 the text order puts Pdf9999 last: the stored Pdf10000 is skipped, not replaced.
    Adjunto(QStringLiteral("14"), QStringLiteral("Pdf9999"), QStringLiteral("A"), QStringLiteral("PDF"), "a");
    // As text, Pdf10000 sorts before Pdf9999 because 1 is less than 9. The last id read is
    // therefore Pdf9999 and its successor Pdf10000 is taken, so the numbering has to step on to
    // Pdf10001.
    Adjunto(QStringLiteral("14"), QStringLiteral("Pdf10000"), QStringLiteral("B"), QStringLiteral("PDF"), "b");
    Form(QStringLiteral("CLIENTE"), QStringLiteral("14"));
    ASSERT_TRUE(f.AgregarDocumentoAdjunto(QStringLiteral("PDF"), QStringLiteral("C"), pdf));
    // The old bytes under Pdf10000 show that the row was not overwritten; the next check finds the
    // new title one number further on.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Objeto FROM BLOBTAB WHERE ClaveTabla = '14' AND IdObjeto = "
                                            "'Pdf10000'"))
                  .toByteArray(),
              QByteArray("b"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE ClaveTabla = '14' AND IdObjeto = "
                                            "'Pdf10001'"))
                  .toString(),
              QStringLiteral("C"));

    // An unreadable file stores nothing and says so; the stored files stay.
    Form();
    // The form is back on record 12, and the earlier messages are dropped so that the count below
    // covers this failure alone.
    mensajes.Mostrados.clear();
    // File() just names a path in the test folder; nothing was written there, so reading it fails.
    EXPECT_FALSE(f.AgregarDocumentoAdjunto(QStringLiteral("PDF"), QStringLiteral("Falta"),
                                           documentos.File(QStringLiteral("falta.pdf"))));
    ASSERT_EQ(mensajes.Textos(QStringLiteral("E")).size(), 1);
    // The comparison covers the beginning of the message, which leaves room for a reason after it.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("E"))
                    .first()
                    .startsWith(QStringLiteral("¡No ha sido posible registrar el Documento!")));
    EXPECT_EQ(Ids().size(), 4);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Objeto FROM BLOBTAB WHERE ClaveTabla = '12' AND IdObjeto = "
                                            "'Pdf0002'"))
                  .toByteArray(),
              QByteArray("dos"));
}

TEST_F(Documentacion, TitlesAreCutLocationsRefusedAndQuotesKept)
{
    // The apostrophe is in the key itself, so each statement the form runs for this record has to
    // carry it without ending a string early. The queries below bind it as a parameter for the
    // same reason.
    TfGENEDOCE &f = Form(QStringLiteral("CLIENTE"), QStringLiteral("O'Neil"));
    // Forty characters lie between the two title limits at work here: a link keeps the first 30,
    // an attachment keeps them all. A change of this text must keep its length, which the next
    // line checks.
    const QString cuarenta = QStringLiteral("Presupuesto de O'Neil para la obra nueva");
    ASSERT_EQ(cuarenta.size(), 40);
    const QString archivo = documentos.Write(QStringLiteral("presupuesto.odt"), "odt");
    // Scripted answers are taken in the order the questions come. Registering a file asks for the
    // title alone; the web button below asks for the address and then the title.
    mensajes.Respuestas = {cuarenta};
    ASSERT_TRUE(f.RegistrarDocumento(archivo));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM DOCUTRON WHERE ClaveTabla = ?"), {"O'Neil"}).toString(),
              cuarenta.left(30));
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT Ubicacion FROM DOCUTRON WHERE ClaveTabla = ?"), {"O'Neil"}).toString(),
        archivo);
    EXPECT_EQ(mensajes.Mostrados.first().Entrada, QStringLiteral("presupuesto")) << "the file's name is proposed";

    // The active page decides where RegistrarDocumento writes: the same call that stored a path in
    // DOCUTRON now stores the file's bytes in BLOBTAB.
    f.PageControl1->SetActivePage(f.PaginaDocumentacionAdjunta);
    mensajes.Respuestas = {cuarenta};
    ASSERT_TRUE(f.RegistrarDocumento(archivo));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE ClaveTabla = ?"), {"O'Neil"}).toString(),
              cuarenta);
    // The type comes from the file's extension in capitals: presupuesto.odt gives ODT.
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB WHERE ClaveTabla = ?"), {"O'Neil"}).toString(),
        QStringLiteral("ODT"));

    // Empty answers add nothing; a web address over 255 characters is refused before anything is written.
    f.PageControl1->SetActivePage(f.PaginaDocumentacionElectronica);
    mensajes.Respuestas = {QString()};
    EXPECT_FALSE(f.RegistrarDocumento(archivo));
    mensajes.Mostrados.clear();
    // The address has 13 characters before the 250 added ones, 263 in all, which is over the limit
    // of 255.
    mensajes.Respuestas = {QStringLiteral("www.uribe.es/") + QString(250, u'a')};
    f.pbWebClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La url de la página web supera los 255 caracteres!")});
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 1);
    // This answer pair is accepted. The title has 35 characters, five more than a link keeps.
    mensajes.Respuestas = {QStringLiteral("https://www.uribe.es/catalogo"), QString(35, u'W')};
    f.pbWebClick(nullptr);
    EXPECT_EQ(Filas(f.ListView1, 1).last(), QStringLiteral("https://www.uribe.es/catalogo"));
    EXPECT_EQ(f.PaginaDocumentacionElectronica->Caption(), QStringLiteral("Documentación Electrónica (2)"));
    // The same title again is refused by the key and said.
    mensajes.Mostrados.clear();
    // The address differs but the title is the same, so the clash lies in the title within the
    // record. The list must stay at two rows.
    mensajes.Respuestas = {QStringLiteral("https://www.uribe.es/otro"), QString(35, u'W')};
    f.pbWebClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("E")),
              QStringList{QStringLiteral("¡No ha sido posible registrar el Documento!")});
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 2);
}

TEST_F(Documentacion, NotesAndDescriptionsHoldLongTextWithQuotes)
{
    TfGENEDOCE &f = Form();
    // The text has 422 characters with a line break, double quotes and an apostrophe, so a short
    // column or an unescaped quote would show up when it is compared.
    const QString larga = QStringLiteral("Línea \"uno\" de O'Neil\n") + QString(400, u'x');
    // This object reaches the same record without going through the form, which therefore has to
    // be loaded again before its memos are checked.
    TDocumentacionRegistro documentacion(QStringLiteral("CLIENTE"), QStringLiteral("12"));
    ASSERT_TRUE(documentacion.RegistrarVinculado({QStringLiteral("Aviso"), QString()}, larga));
    EXPECT_EQ(documentacion.DescripcionVinculado(QStringLiteral("Aviso")), larga);
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("Uno"), QStringLiteral("PDF"));
    // An attachment is addressed by its id, while a link is addressed by its title.
    ASSERT_TRUE(documentacion.ActualizarDescripcionAdjunto(QStringLiteral("Pdf0001"), larga));
    Form();
    // Selecting a row fills the memo of its own page: MemoDescripcion2 for attachments and
    // MemoDescripcion for links.
    Seleccionar(f.ListView2, QStringLiteral("Pdf0001"));
    EXPECT_EQ(f.MemoDescripcion2->Text(), larga);
    EXPECT_EQ(f.MemoDescripcion->Text(), larga) << "the note is selected and shown";
}

TEST_F(Documentacion, DeletingALinkLeavesTheFileAndAnAttachmentNeedsAYes)
{
    const QString archivo = documentos.Write(QStringLiteral("plano.dwg"), "dwg");
    Vinculado(QStringLiteral("12"), QStringLiteral("Plano"), archivo);
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("Uno"), QStringLiteral("PDF"));
    TfGENEDOCE &f = Form();
    Seleccionar(f.ListView1, QStringLiteral("Plano"));
    // No answer is scripted here and the row goes all the same, so removing a link does not depend
    // on a yes. What is removed is the row, and the file it points to stays on disk.
    f.pbEliminarClick(nullptr);
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(f.PaginaDocumentacionElectronica->Caption(), QStringLiteral("Documentación Electrónica (0)"));
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")).toInt(), 0);

    f.PageControl1->SetActivePage(f.PaginaDocumentacionAdjunta);
    Seleccionar(f.ListView2, QStringLiteral("Pdf0001"));
    mensajes.Mostrados.clear();
    f.pbEliminarClick(nullptr); // no scripted answer: the default, "NO"
    ASSERT_EQ(mensajes.Mostrados.size(), 1);
    EXPECT_EQ(mensajes.Mostrados.first().Tipo, QStringLiteral("C"));
    EXPECT_TRUE(mensajes.Mostrados.first().Texto.startsWith(QStringLiteral("¿Está seguro de querer eliminar")));
    EXPECT_EQ(mensajes.Mostrados.first().Defecto, QStringLiteral("NO"));
    // After a no, both the stored row and the row in the list have to be there still.
    EXPECT_EQ(Ids(), QStringList{QStringLiteral("Pdf0001")});
    EXPECT_EQ(f.ListView2->topLevelItemCount(), 1);
    mensajes.Respuestas = {QStringLiteral("SI")};
    f.pbEliminarClick(nullptr);
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_EQ(f.PaginaDocumentacionAdjunta->Caption(), QStringLiteral("Documentación Adjunta (0)"));
}

TEST_F(Documentacion, ALinkedFileMovesToTheAttachments)
{
    const QString archivo = documentos.Write(QStringLiteral("oferta.pdf"), "%PDF oferta");
    Vinculado(QStringLiteral("12"), QStringLiteral("Oferta"), archivo);
    Vinculado(QStringLiteral("12"), QStringLiteral("Web"), QStringLiteral("www.uribe.es"));
    TfGENEDOCE &f = Form();
    // A web address has no local file whose bytes could be stored, so the move is refused with a
    // warning.
    Seleccionar(f.ListView1, QStringLiteral("Web"));
    f.raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No se puede traspasar este tipo de documento electrónico!")});
    Seleccionar(f.ListView1, QStringLiteral("Oferta"));
    // The move reads the file into BLOBTAB and removes the link. The attachment is titled after
    // the file, oferta, and not after the link, Oferta, and the file stays where it was.
    f.raspasarDocumentacinElectrnicaaDocumentacinAdjunta1Click(nullptr);
    EXPECT_EQ(Filas(f.ListView1), QStringList{QStringLiteral("Web")});
    EXPECT_EQ(Filas(f.ListView2), QStringList{QStringLiteral("Pdf0001")});
    EXPECT_EQ(Filas(f.ListView2, 1), QStringList{QStringLiteral("oferta")});
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Objeto FROM BLOBTAB")).toByteArray(), QByteArray("%PDF oferta"));
    EXPECT_TRUE(QFile::exists(archivo));
}

TEST_F(Documentacion, AnAttachmentIsSavedUnderItsTitleInsideTheChosenFolder)
{
    // The title tries to climb one folder up. Saved under sub it must become .._fuera.pdf, with
    // the extension in lower case although the type is stored as PDF.
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("../fuera"), QStringLiteral("PDF"), "pdf");
    TfGENEDOCE &f = Form();
    TempFolder destino;
    // The chosen folder is one level below the temporary one, so a file that did escape would land
    // at fuera.pdf in the temporary folder, where the last check looks for it.
    QDir().mkpath(destino.File(QStringLiteral("sub")));
    Elegir(destino.File(QStringLiteral("sub")));
    f.pbDownloadClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Documento adjunto guardado correctamente")});
    EXPECT_EQ(destino.Read(QStringLiteral("sub/.._fuera.pdf")), QByteArray("pdf"));
    EXPECT_FALSE(QFile::exists(destino.File(QStringLiteral("fuera.pdf"))));
}

TEST_F(Documentacion, TheWalkFollowsTheDocumentedKeysOfTheTable)
{
    // The documented keys of CLIENTE are B, C and D. D has both a link and an attachment and must
    // be a single stop. A and Z belong to ARTICULO and lie just outside that range, so a walk that
    // ignored the table would end on them.
    Vinculado(QStringLiteral("B"), QStringLiteral("x"), {});
    Adjunto(QStringLiteral("C"), QStringLiteral("Pdf0001"), QStringLiteral("x"), QStringLiteral("PDF"));
    Vinculado(QStringLiteral("D"), QStringLiteral("x"), {});
    Adjunto(QStringLiteral("D"), QStringLiteral("Pdf0001"), QStringLiteral("x"), QStringLiteral("PDF"));
    Vinculado(QStringLiteral("A"), QStringLiteral("x"), {}, QStringLiteral("ARTICULO"));
    Vinculado(QStringLiteral("Z"), QStringLiteral("x"), {}, QStringLiteral("ARTICULO"));
    TfGENEDOCE &f = Form(QStringLiteral("CLIENTE"), QStringLiteral("C"));
    // From C the steps give D, first B, previous still B, last D, next still D, previous C. Moving
    // past an end leaves the key where it is.
    struct Paso
    {
        void (TfGENEDOCE::*Boton)(TComponent *);
        const char *Clave;
    } pasos[] = {{&TfGENEDOCE::pbSiguienteClick, "D"}, {&TfGENEDOCE::pbPrimeroClick, "B"},
                 {&TfGENEDOCE::pbAnteriorClick, "B"},  {&TfGENEDOCE::pbUltimoClick, "D"},
                 {&TfGENEDOCE::pbSiguienteClick, "D"}, {&TfGENEDOCE::pbAnteriorClick, "C"}};
    for (const Paso &paso : pasos) {
        (f.*paso.Boton)(nullptr);
        EXPECT_EQ(f.ClaveTabla(), QString::fromLatin1(paso.Clave));
    }
    // Two of the six steps run into an end, which makes exactly these two messages; going straight
    // to the first or last record says nothing.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), (QStringList{QStringLiteral("Esta Vd. en el primer registro"),
                                                                 QStringLiteral("Está Vd. en el último registro")}));
    EXPECT_EQ(f.PaginaDocumentacionAdjunta->Caption(), QStringLiteral("Documentación Adjunta (1)"));
}

TEST_F(Documentacion, AfterACompanyChangeTheListsAreTheNewCompanys)
{
    Vinculado(QStringLiteral("12"), QStringLiteral("De la uno"), {});
    TfGENEDOCE &f = Form();
    ASSERT_EQ(Filas(f.ListView1), QStringList{QStringLiteral("De la uno")});
    // The selection is set by hand so that the next activation has something to keep or to clear.
    f.ListaDocumentosSeleccionados = {QStringLiteral("De la uno|")};
    f.FormActivate(nullptr);
    EXPECT_EQ(f.ListaDocumentosSeleccionados.size(), 1) << "the same company keeps the selection";

    sql::Engine::Instance().CreateDatabase(QStringLiteral("QVNMODELO2"));
    // The shared connection is pointed at the second database while it is closed. The form is not
    // told: it has to notice the new company at its next activation.
    TQVNDatabase *database = ConexionServicio(QStringLiteral("Database"));
    database->Close();
    database->SetDatabaseName(QStringLiteral("QVNMODELO2"));
    database->Open();
    SesionAplicacion.CodigoEmpresa = 2;
    // The new database starts without these tables, so they must exist before a row can be written
    // to them.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")}));
    Vinculado(QStringLiteral("12"), QStringLiteral("De la dos"), {});
    // Both companies have a record 12 in CLIENTE, so the title alone tells whose rows are listed.
    // The old selection names rows of the other company and has to go.
    f.FormActivate(nullptr);
    EXPECT_EQ(Filas(f.ListView1), QStringList{QStringLiteral("De la dos")});
    EXPECT_TRUE(f.ListaDocumentosSeleccionados.isEmpty());
    // A delete now reaches the row the user sees.
    Seleccionar(f.ListView1, QStringLiteral("De la dos"));
    f.pbEliminarClick(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")).toInt(), 0);
}

} // namespace
