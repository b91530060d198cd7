/*
 * Runs the window where the user converses with a language model and reads the answers as a web
 * page. AbrirAsistente creates the form, sets its origin and attachments and shows it; FormShow
 * then starts the conversation, which needs both. Sending a question prepares it on the
 * user-interface thread, asks the service on a worker thread, and posts status, queries and the
 * result back to the form. The conversation's Markdown is the source of the page, rendered again
 * after each change. Two flags, for a running request and a running print, keep the window from
 * closing midway.
 */
#include "Geneciag.h"

#include "ConfiguracionIA.h"
#include "Dictado.h"
#include "NavegadorIA.h"
#include "OpenAIClient.h"

#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Textos.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThread>

namespace qvn {

// What a question thread hands back goes through this: once the window is
// freed (closed, or the company changed), the thread's late results are dropped.
struct TfGENECIAG::TTestigo
{
    // Becomes null by itself when the form is destroyed. It is tested inside the functions posted
    // to qApp, on the thread that frees the form, so the form can't vanish between the test and
    // the call.
    QPointer<TfGENECIAG> Form;
};

namespace {

// Doubles as a marker: StartConversation compares the whole attachment list with this text to
// recognise the core files and try their stored copy. The same three names in another order would
// be uploaded as ordinary attachments.
const QString ArchivosNucleo = QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt");
// Looked up with contains, so it may stand among other options in Params.
const QLatin1String OrigenSQL("Origen:GetTransactSQL");

// Relative names resolve against the application's working directory; QDir::filePath returns an
// absolute name unchanged.
QString ArchivoInstalacion(const QString &Nombre)
{
    return QDir(ParametrosAplicacion.DirectorioTrabajo).filePath(Nombre);
}

// Milliseconds since 1970 in UTC, used to give each mailed PDF its own file name.
qint64 Tick()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The dictation button's microphone, drawn: no icon font is sure to have one.
QPixmap GlifoMicrofono()
{
    QPixmap glifo(16, 16);
    glifo.fill(Qt::transparent);
    QPainter pintor(&glifo);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(60, 60, 60), 1.5));
    pintor.setBrush(QColor(60, 60, 60));
    pintor.drawRoundedRect(QRectF(5.5, 1, 5, 9), 2.5, 2.5);
    pintor.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 = 2880 is half a turn. Starting
    // at the left and sweeping 180 degrees counterclockwise draws the lower half of the ellipse,
    // whose bottom is at 4 + 9 = 13, where the stem below begins.
    pintor.drawArc(QRectF(3, 4, 10, 9), 180 * 16, 180 * 16);
    pintor.drawLine(QPointF(8, 13), QPointF(8, 15));
    return glifo;
}

} // namespace

// Built on the first call and shared afterwards. Handlers registered here can be found by their
// text name, so renaming one means changing its string as well.
const TMetaClass &TfGENECIAG::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENECIAG"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENECIAG::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENECIAG::FormShow)
                                       .Method(QStringLiteral("pbEnviarClick"), &TfGENECIAG::pbEnviarClick)
                                       .Method(QStringLiteral("pbNuevoClick"), &TfGENECIAG::pbNuevoClick)
                                       .Method(QStringLiteral("pbSalirClick"), &TfGENECIAG::pbSalirClick);
    return meta;
}

// Builds the controls in code, then the layouts, then the handlers, since each stage uses pointers
// filled in by the one before. Nothing is asked of the service here: the configuration is read in
// FormCreate and the conversation starts in FormShow.
TfGENECIAG::TfGENECIAG(TComponent *AOwner)
    : TForm(AOwner, QStringLiteral("fGENECIAG")), testigo_(std::make_shared<TTestigo>())
{
    testigo_->Form = this;
    SetCaption(QStringLiteral("Consultar a la IA"));
    SetClientSize(583, 560);
    SetPosition(TPosition::poMainFormCenter);
    SetKeyPreview(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(34);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    // Click is captured by value, because the handler runs long after this helper and its
    // arguments are gone. The left position passed in is replaced once the bar's layout takes over
    // the buttons.
    const auto boton = [this](const QString &Nombre, const QString &Texto, const QString &Ayuda, int Izquierda,
                              void (TfGENECIAG::*Click)(TComponent *)) {
        return Add<TSpeedButton>(PanelControl, Nombre, {Izquierda, 4, 26, 26}, [=, this](TSpeedButton &b) {
            b.SetCaption(Texto);
            b.setToolTip(Ayuda);
            b.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        });
    };
    pbMenu = boton(QStringLiteral("pbMenu"), QStringLiteral("≡"), QStringLiteral("Menú de Opciones"), 4,
                   &TfGENECIAG::pbMenuClick);
    pbMaximizar = boton(QStringLiteral("pbMaximizar"), QStringLiteral("□"),
                        QStringLiteral("Ajustar el área visible a la pantalla"), 34, &TfGENECIAG::pbMaximizarClick);
    pbNuevo = boton(QStringLiteral("pbNuevo"), QStringLiteral("+"), QStringLiteral("Iniciar una nueva conversación"),
                    70, &TfGENECIAG::pbNuevoClick);
    pbPrimero = boton(QStringLiteral("pbPrimero"), QStringLiteral("|◀"), QStringLiteral("Ir a la primera pregunta"),
                      106, &TfGENECIAG::pbPrimeroClick);
    pbAnterior = boton(QStringLiteral("pbAnterior"), QStringLiteral("◀"), QStringLiteral("Ir a la pregunta anterior"),
                       132, &TfGENECIAG::pbAnteriorClick);
    pbSiguiente = boton(QStringLiteral("pbSiguiente"), QStringLiteral("▶"),
                        QStringLiteral("Ir a la pregunta siguiente"), 158, &TfGENECIAG::pbSiguienteClick);
    pbUltimo = boton(QStringLiteral("pbUltimo"), QStringLiteral("▶|"), QStringLiteral("Ir a la ultima pregunta"), 184,
                     &TfGENECIAG::pbUltimoClick);
    pbSalir = Add<TButton>(PanelControl, QStringLiteral("pbSalir"), {489, 4, 90, 26}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *Sender) { pbSalirClick(Sender); });
    });
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    StatusBar1->SetSimplePanel(true);
    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    PagConversacion = Add<TTabSheet>(PageControl1, QStringLiteral("PagConversacion"), TAlign::alClient,
                                     [](TTabSheet &t) { t.SetCaption(QStringLiteral("Conversación")); });
    PanelPregunta = Add<TPanel>(PagConversacion, QStringLiteral("PanelPregunta"), TAlign::alTop, [](TPanel &p) {
        p.SetHeight(52);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    lbPregunta = Add<TLabel>(PanelPregunta, QStringLiteral("lbPregunta"), {8, 2, 200, 16},
                             [](TLabel &l) { l.SetCaption(QStringLiteral("Pregunta a la IA")); });
    // One visible line without wrapping. Tab moves on to the next control, and Return is taken by
    // FormKeyDown to send the question.
    edPrompt = Add<TMemo>(PanelPregunta, QStringLiteral("edPrompt"), {8, 20, 440, 26}, [](TMemo &m) {
        m.setTabChangesFocus(true);
        m.setLineWrapMode(QPlainTextEdit::NoWrap);
    });
    pbMicro = Add<TSpeedButton>(PanelPregunta, QStringLiteral("pbMicro"), {452, 20, 26, 26}, [this](TSpeedButton &b) {
        b.SetGlyph(GlifoMicrofono());
        b.setToolTip(QStringLiteral("Dictar texto en la pregunta"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbMicroClick(Sender); });
    });
    pbEnviar = Add<TButton>(PanelPregunta, QStringLiteral("pbEnviar"), {482, 20, 90, 26}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("Enviar"));
        b.setToolTip(QStringLiteral("Enviar la pregunta a la IA"));
        b.SetOnClick([this](TComponent *Sender) { pbEnviarClick(Sender); });
    });
    // The bar and the question row follow the window's width: "Salir" and the
    // question's buttons keep to the right edge, the question takes the rest.
    auto *barra = new QHBoxLayout(PanelControl);
    barra->setContentsMargins(4, 4, 4, 4);
    barra->setSpacing(4);
    for (QWidget *b :
         std::initializer_list<QWidget *>{pbMenu, pbMaximizar, pbNuevo, pbPrimero, pbAnterior, pbSiguiente, pbUltimo})
        barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(pbSalir);
    auto *fila = new QGridLayout(PanelPregunta);
    fila->setContentsMargins(8, 2, 8, 4);
    fila->setSpacing(4);
    fila->addWidget(lbPregunta, 0, 0, 1, 3);
    fila->addWidget(edPrompt, 1, 0);
    fila->addWidget(pbMicro, 1, 1);
    fila->addWidget(pbEnviar, 1, 2);
    fila->setColumnStretch(0, 1);
    EdgeBrowser = Add<TNavegadorIA>(PagConversacion, QStringLiteral("EdgeBrowser"), TAlign::alClient);
    PagInformacion = Add<TTabSheet>(PageControl1, QStringLiteral("PagInformacion"), TAlign::alClient,
                                    [](TTabSheet &t) { t.SetCaption(QStringLiteral("Información")); });
    EdgeBrowserInformacion =
        Add<TNavegadorIA>(PagInformacion, QStringLiteral("EdgeBrowserInformacion"), TAlign::alClient);
    PopupMenu = Add<TPopupMenu>(QStringLiteral("PopupMenu"));
    const auto opcion = [this](const QString &Nombre, const QString &Texto, void (TfGENECIAG::*Click)(TComponent *)) {
        TMenuItem *item = Add<TMenuItem>(Nombre);
        item->SetCaption(Texto);
        item->SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        PopupMenu->Add(item);
        return item;
    };
    pbImprimir = opcion(QStringLiteral("pbImprimir"), QStringLiteral("&Imprimir"), &TfGENECIAG::pbImprimirClick);
    pbPDF = opcion(QStringLiteral("pbPDF"), QStringLiteral("Guardar como &PDF"), &TfGENECIAG::pbPDFClick);
    pbEnviar2_EMail = opcion(QStringLiteral("pbEnviar2_EMail"), QStringLiteral("Enviar por &EMail"),
                             &TfGENECIAG::pbEnviar2_EMailClick);

    // Receives what the page's scripts report. The print messages keep FPrintInProgress up to
    // date, which FormCloseQuery reads, so a missing "print-end" would keep the window open.
    // Deleting a question changes the stored conversation first and then renders it, so page and
    // data agree; a message without an id is ignored.
    EdgeBrowser->OnMensaje = [this](const QString &Tipo, const QString &, const QString &QuestionId) {
        if (Tipo == u"print-start") {
            FPrintInProgress = true;
            Estado(QStringLiteral("Imprimiendo..."));
        } else if (Tipo == u"print-end") {
            FPrintInProgress = false;
            Estado({});
        } else if (Tipo == u"delete-question" && !QuestionId.isEmpty()) {
            conversacion_.EliminarPregunta(QuestionId);
            SetMarkdown(conversacion_.TheConversation);
        }
    };
    // Must come after the assignment above, whose handler it takes over. Prints started from the
    // information page therefore hold the window open too.
    EdgeBrowserInformacion->OnMensaje = EdgeBrowser->OnMensaje;
    // Runs when a page has loaded, whatever the result. It ends the "Adaptación visual..." status
    // left by CompleteRequest, and takes the focus just when this window is active, so a late load
    // doesn't pull the user out of another one.
    EdgeBrowser->OnCargada = [this](bool) {
        EdgeBrowser->EjecutarScript(QStringLiteral("window.ZembroERPGeneciagScripts.scrollToLastQuestion(true);"));
        if (isActiveWindow())
            edPrompt->setFocus();
        Estado({});
        unsetCursor();
    };
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnKeyDown([this](TComponent *S, Word &Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
    SetOnCloseQuery([this](TComponent *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); });
}

// Does not wait for a question thread. Destroying the form empties testigo_->Form, while the
// thread's own shared copies keep the witness and the client alive until it ends.
TfGENECIAG::~TfGENECIAG() = default;

// Reads the key and the model once per window. StartConversation uses these copies, so "Nuevo"
// keeps the settings the window was created with.
void TfGENECIAG::FormCreate(TComponent *)
{
    Answer.clear();
    const TConfiguracionIA cfg = LeerConfiguracionIA();
    APIKey = cfg.ClaveAPI;
    LangModel = cfg.Modelo;
}

// Adapts the window to its origin and then starts the conversation. Params and AttachedFile must
// be set before the form is shown, because the title, the size, the buttons and the files to
// attach depend on them.
void TfGENECIAG::FormShow(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    ServiciosFormularios().SetInternacionalizacion(*this);
    // Compares the whole text, unlike the contains tests below: any further option in Params
    // leaves the window undocked.
    if (Params == u"Origen:General" && (ParametrosAplicacion.ModalidadInterfazOperativa == u"Lateral" ||
                                        ParametrosAplicacion.ModalidadInterfazOperativa == u"Clasica"))
        SetFormDimensionStd(this, QStringLiteral("RightSide"));
    if (Params.contains(QLatin1String("Origen:TQVNDBGrid"))) {
        SetCaption(QStringLiteral("Preguntar a la IA acerca de esta consulta"));
        // Three quarters of the active window's height, in whole pixels: 1000 gives 750.
        if (QWidget *principal = QApplication::activeWindow())
            resize(width(), principal->height() * 3 / 4);
    } else if (Params.contains(QLatin1String("Origen:TfGENEPREV"))) {
        SetCaption(QStringLiteral("Preguntar a la IA acerca de este informe"));
    } else if (Params.contains(OrigenSQL)) {
        // This mode takes one question and closes with its answer, so navigation, the menu and the
        // information page have no use and the window can be low.
        SetCaption(QStringLiteral("Preguntar a la IA para crear una consulta Transact SQL"));
        resize(width(), 230);
        for (TSpeedButton *b : {pbNuevo, pbMenu, pbPrimero, pbAnterior, pbSiguiente, pbUltimo, pbMaximizar})
            b->SetEnabled(false);
        PagInformacion->SetTabVisible(false);
    }
    // These origins work on the database itself, so the core files replace whatever attachment the
    // caller gave.
    if (Params.contains(QLatin1String("Origen:General")) || Params.contains(OrigenSQL))
        AttachedFile = ArchivosNucleo;
    PageControl1->SetActivePage(PagConversacion);
    // A failed start is reported but leaves the window open. If attaching the files failed there
    // is no client, and pbEnviarClick raises instead of asking without them.
    try {
        StartConversation();
    } catch (const Exception &error) {
        MensajeAviso(error.Message());
    }
    SetMarkdown(conversacion_.TheConversation);
    edPrompt->setFocus();
}

// Starts afresh: new conversation state, a new client and the attachments. The template has to be
// loaded before RefreshTokenUsagePage, which renders with it. Raises when a step fails; the
// callers turn that into a warning.
void TfGENECIAG::StartConversation()
{
    conversacion_.Iniciar();
    FOpenAI = std::make_shared<TOpenAIClient>(APIKey, LangModel);
    FOpenAI->LoadInstructions(ArchivoInstalacion(QStringLiteral("AskAIPrompt.md")));
    FHTMLTemplate = LeerArchivoTextoIA(ArchivoInstalacion(QStringLiteral("IAHTMLTemplate.html")));
    RefreshTokenUsagePage();
    setCursor(Qt::WaitCursor);
    try {
        FOpenAI->ClearConversationFiles();
        if (!AttachedFile.trimmed().isEmpty()) {
            QStringList archivos;
            // Blank entries are dropped and the rest trimmed: "a.txt; ;b.pdf" gives a.txt and
            // b.pdf.
            for (const QString &nombre : AttachedFile.split(u';'))
                if (!nombre.trimmed().isEmpty())
                    archivos.append(nombre.trimmed());
            QString almacen, clave;
            QStringList ids;
            bool enCache = false;
            // Core names are stored without a folder, so they are turned into full paths here,
            // after the comparison that needs them bare. Other attachments are used with the path
            // the caller gave.
            if (AttachedFile.trimmed().compare(ArchivosNucleo, Qt::CaseInsensitive) == 0) {
                QStringList rutas;
                for (const QString &a : archivos)
                    rutas.append(ArchivoInstalacion(a));
                archivos = rutas;
                enCache = TOpenAIClient::TryGetCoreVectorStore(APIKey, archivos, almacen, ids, clave);
            }
            if (enCache) {
                // The stored copy already covers these files, so the uploads below are skipped.
                FOpenAI->SeedCoreVectorStore(clave, almacen, ids);
            } else {
                for (const QString &archivo : archivos) {
                    const QString id = FOpenAI->UploadFileCached(APIKey, archivo);
                    // Files that retrieval supports join the conversation's files; the others are
                    // handed to the model directly as input.
                    if (TOpenAIClient::IsSupportedForRetrieval(archivo))
                        FOpenAI->AddConversationFile(id);
                    else
                        FOpenAI->AddDirectInputFile(id);
                }
            }
        }
    } catch (...) {
        // Drops the half-prepared client, since one failed file would leave the conversation
        // without part of its context, and restores the cursor before the caller shows its
        // warning.
        unsetCursor();
        FOpenAI.reset();
        throw;
    }
    unsetCursor();
}

// Sends the question and returns at once; the result arrives in CompleteRequest. The progress flag
// is tested here as well as disabling the button, because Return reaches this method through
// FormKeyDown.
void TfGENECIAG::pbEnviarClick(TComponent *)
{
    if (edPrompt->Text().isEmpty() || FRequestInProgress)
        return;
    if (!FOpenAI)
        throw Exception(QStringLiteral("La conversación no ha sido iniciada."));
    // Prepared before the thread starts, which then works on its own copy of the request and never
    // touches the memo.
    const TPeticionIA peticion = conversacion_.PrepararPregunta(edPrompt->Text(), Params);
    RefreshTokenUsagePage();
    Estado(peticion.Opciones.contains(OrigenSQL) || peticion.Opciones.contains(QLatin1String("Origen:General"))
               ? QStringLiteral("Construyendo expresión Transact-SQL...")
               : QStringLiteral("Pensando..."));
    SetRequestInProgress(true);
    // The lambdas below capture this shared witness and not the form itself, as the form may be
    // gone by the time they run.
    const std::shared_ptr<TTestigo> testigo = testigo_;
    TServiciosPeticionIA servicios;
    // Queued without waiting: a status text must not hold up the request.
    servicios.Estado = [testigo](const QString &Texto) {
        QMetaObject::invokeMethod(
            qApp,
            [testigo, Texto] {
                if (testigo->Form)
                    testigo->Form->Estado(Texto);
            },
            Qt::QueuedConnection);
    };
    // Runs the query on the user-interface thread while the question thread waits. The wait makes
    // the captures by reference valid, and it also means this must never be called from the
    // user-interface thread, which would then wait for itself.
    servicios.Consultar = [testigo](const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                                    QString &MarcaDataSet) {
        // Stays as the answer when the form no longer exists, so the request gets an error text
        // and not an empty result.
        QString resultado = QStringLiteral("Error: la consulta ya no tiene ventana.");
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (testigo->Form)
                    resultado = testigo->Form->EjecutarConsulta(Sql, Pregunta, MarcaConsulta, MarcaDataSet);
            },
            Qt::BlockingQueuedConnection);
        return resultado;
    };
    // Holds its own share of the client, so replacing or resetting FOpenAI can't free it during
    // the request. The thread has no parent, so it isn't destroyed together with the form.
    QThread *hilo = QThread::create([cliente = FOpenAI, peticion, servicios, testigo] {
        const TResultadoPeticionIA resultado = ExecuteRequest(*cliente, peticion, servicios);
        QMetaObject::invokeMethod(
            qApp,
            [testigo, resultado] {
                if (testigo->Form)
                    testigo->Form->CompleteRequest(resultado);
            },
            Qt::QueuedConnection);
    });
    // Connected before the start, so even a thread that ends at once is deleted.
    connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    hilo->start();
}

// Called through the Consultar service while the question thread is blocked, so the conversation
// is used here on the form's thread. The two marks go back to the caller by reference.
QString TfGENECIAG::EjecutarConsulta(const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                                     QString &MarcaDataSet)
{
    Estado(QStringLiteral("Extrayendo datos..."));
    return conversacion_.EjecutarConsulta(Sql, Pregunta, MarcaConsulta, MarcaDataSet);
}

// Ends a request on the form's thread: records the result, then shows an error, returns the SQL or
// renders the answer, in that order of precedence.
void TfGENECIAG::CompleteRequest(const TResultadoPeticionIA &Resultado)
{
    // Has to precede the Close below, since FormCloseQuery refuses to close while the flag is set.
    SetRequestInProgress(false);
    Estado({});
    conversacion_.CompletarPeticion(Resultado);
    // A negative row leaves the token page as it is.
    if (Resultado.FilaTokens >= 0)
        RefreshTokenUsagePage();
    // Returns before the question is cleared, so the user can send the same text again.
    if (!Resultado.MensajeError.isEmpty()) {
        MensajeAviso(Resultado.MensajeError);
        return;
    }
    // Answer is filled before closing because AbrirAsistente reads it as soon as ShowModal
    // returns.
    if (Resultado.Opciones.contains(OrigenSQL)) {
        Answer = FormatSqlText(Resultado.Respuesta);
        SetModalResult(mrOk);
        Close();
        return;
    }
    Estado(QStringLiteral("Adaptación visual..."));
    SetMarkdown(conversacion_.TheConversation);
    edPrompt->SetText({});
}

// Locks the controls that could alter or restart the conversation during a request. "Salir" stays
// enabled, but FormCloseQuery answers it with a notice.
void TfGENECIAG::SetRequestInProgress(bool Value)
{
    FRequestInProgress = Value;
    for (QWidget *control : std::initializer_list<QWidget *>{pbEnviar, pbNuevo, pbMicro, pbMenu, edPrompt})
        control->setEnabled(!Value);
    // The information page is hidden during a request and stays hidden afterwards in the SQL mode,
    // as FormShow left it.
    PagInformacion->SetTabVisible(!Value && !Params.contains(OrigenSQL));
    if (Value) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        // Comes after the controls are enabled, as a disabled memo can't take the focus.
        edPrompt->setFocus();
    }
}

// Renders the whole conversation each time, not just the latest answer. Addresses found in the
// text are looked up through the callback, which passes the same FGeocodedLocations on every call.
void TfGENECIAG::SetMarkdown(const QString &Markdown)
{
    const QString cuerpo =
        MarkdownToHtml(Markdown, FormatSqlText, [this](const QString &Direccion, QString &Latitud, QString &Longitud) {
            return GeocodeAddress(Direccion, Latitud, Longitud, FGeocodedLocations);
        });
    EdgeBrowser->MostrarPagina(ApplyTemplate(FHTMLTemplate, cuerpo, QApplication::font().family(), true),
                               QStringLiteral("chat.html"));
}

// Shows the token figures with the chat's template, so it needs FHTMLTemplate loaded.
void TfGENECIAG::RefreshTokenUsagePage()
{
    EdgeBrowserInformacion->MostrarPagina(
        ApplyTemplate(FHTMLTemplate, PaginaTokens(conversacion_.TokenUsage, conversacion_.TokenConversationId),
                      QApplication::font().family(), false),
        QStringLiteral("informacion.html"));
}

void TfGENECIAG::Estado(const QString &Texto)
{
    StatusBar1->SetSimpleText(Texto);
}

// Sets Key to 0 for the keys it uses up, so they aren't handled again. Return sends just when the
// question has the focus, whatever Shift holds; other keys follow the standard form handling.
void TfGENECIAG::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_ESCAPE) {
        Key = 0;
        Close();
    } else if (Key == vk::VK_RETURN && focusWidget() == edPrompt) {
        Key = 0;
        pbEnviarClick(pbEnviar);
    } else {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    }
}

// Every Close passes through here, from Escape and "Salir" to the automatic one in
// CompleteRequest. A running request is reported before a running print when both are under way.
void TfGENECIAG::FormCloseQuery(TComponent *, bool &CanClose)
{
    if (FRequestInProgress) {
        Estado(QStringLiteral("Espere a que termine la consulta en curso."));
        CanClose = false;
    } else if (FPrintInProgress) {
        Estado(QStringLiteral("Espere a que termine o cancele la impresión en curso."));
        CanClose = false;
    }
}

void TfGENECIAG::pbMicroClick(TComponent *)
{
    ActivarDesactivarDictado(edPrompt);
    // The click has already flipped the checkable button, so its state is set again from the
    // recorder: the toggle may have failed, or may have stopped a recording begun on another
    // control.
    pbMicro->SetDown(GrabandoDictado());
}

// Empties the page before StartConversation, which can take a while uploading files, so the old
// answers don't linger meanwhile. A failure is reported and leaves the window open, as in
// FormShow.
void TfGENECIAG::pbNuevoClick(TComponent *)
{
    conversacion_.TheConversation.clear();
    SetMarkdown({});
    try {
        StartConversation();
    } catch (const Exception &error) {
        MensajeAviso(error.Message());
    }
    edPrompt->SetText({});
    PageControl1->SetActivePage(PagConversacion);
    edPrompt->setFocus();
}

// Destino is placed as it is between single quotes in the script, so it must not contain one; the
// callers pass the fixed words first, prev, next and last.
void TfGENECIAG::Navegar(const QString &Destino)
{
    EdgeBrowser->EjecutarScript(QStringLiteral("window.ZembroERPGeneciagScripts.navigateToQuestion('") + Destino +
                                QStringLiteral("');"));
    edPrompt->setFocus();
}

void TfGENECIAG::pbPrimeroClick(TComponent *)
{
    Navegar(QStringLiteral("first"));
}

void TfGENECIAG::pbAnteriorClick(TComponent *)
{
    Navegar(QStringLiteral("prev"));
}

void TfGENECIAG::pbSiguienteClick(TComponent *)
{
    Navegar(QStringLiteral("next"));
}

void TfGENECIAG::pbUltimoClick(TComponent *)
{
    Navegar(QStringLiteral("last"));
}

// A child window can be maximized inside the main one; any other kind is resized to fit instead.
void TfGENECIAG::pbMaximizarClick(TComponent *)
{
    if (FormStyle() == TFormStyle::fsMDIChild)
        SetWindowState(TWindowState::wsMaximized);
    else
        SetFormDimensionStd(this, QStringLiteral("Fit"));
}

void TfGENECIAG::pbMenuClick(TComponent *)
{
    const QPoint raton = QCursor::pos();
    PopupMenu->Popup(raton.x(), raton.y());
}

// Leaving this way cancels: with Answer empty, the modal caller of AbrirAsistente gets no text.
void TfGENECIAG::pbSalirClick(TComponent *)
{
    Answer.clear();
    Close();
}

// Lets printing and PDF export follow the page in view; anything but the information page counts
// as the conversation.
TNavegadorIA *TfGENECIAG::ActiveBrowser() const
{
    return PageControl1->ActivePage() == PagInformacion ? EdgeBrowserInformacion : EdgeBrowser;
}

// The script call returns without tracking the print; the page's own messages set and clear
// FPrintInProgress.
void TfGENECIAG::pbImprimirClick(TComponent *)
{
    ActiveBrowser()->EjecutarScript(QStringLiteral("window.ZembroERPGeneciagScripts.print();"));
}

// The export goes on after the return: the bool tells whether it could start, and Terminado, which
// may be null, gets the outcome. Terminado runs after the status is written, so it can replace
// that text.
bool TfGENECIAG::ExportToPdf(const QString &Archivo, std::function<void(bool)> Terminado)
{
    Estado(QStringLiteral("Generando el archivo PDF..."));
    return ActiveBrowser()->ExportarPDF(Archivo, [this, Terminado = std::move(Terminado)](bool Ok) {
        Estado(Ok ? QStringLiteral("El archivo PDF se ha generado correctamente.")
                  : QStringLiteral("No se ha podido generar el archivo PDF."));
        if (Terminado)
            Terminado(Ok);
    });
}

void TfGENECIAG::pbPDFClick(TComponent *)
{
    // The dialog belongs to the shared data module, so its name and filter are set on each use and
    // not left from an earlier one.
    TFileDialog &dialogo = ModuloDatos->SaveDialog1;
    dialogo.FileName = QStringLiteral("Consulta_IA.pdf");
    dialogo.Filter = QStringLiteral("Archivos PDF (*.pdf)|*.pdf");
    // Cancelling the dialog skips the export and shows no message.
    if (dialogo.Execute() && !ExportToPdf(dialogo.FileName, nullptr))
        Estado(QStringLiteral("No se ha podido iniciar la exportación a PDF."));
}

void TfGENECIAG::pbEnviar2_EMailClick(TComponent *)
{
    const QString archivo =
        QDir(RunTempFolder())
            .filePath(QStringLiteral("Consulta_IA_") + QString::number(Tick()) + QStringLiteral(".pdf"));
    // The mail has to wait for the finished PDF, so it is opened from the callback. archivo is
    // captured by value because this method has returned by then.
    ExportToPdf(archivo, [this, archivo](bool Ok) {
        if (Ok) {
            try {
                EnviarEMailOutlook(
                    {}, {}, QStringLiteral("Conversación con IA sobre información empresarial"),
                    QStringLiteral("Hola.") + CRLF + CRLF +
                        QStringLiteral("Te envío adjunto un documento PDF que recoge una conversación mantenida con "
                                       "una herramienta de inteligencia artificial sobre nuestros datos "
                                       "empresariales.") +
                        CRLF + CRLF +
                        QStringLiteral("Considero que el contenido puede resultar de tu interés, por lo que he "
                                       "querido compartirlo contigo para que puedas consultarlo cuando te resulte "
                                       "conveniente."),
                    archivo, {}, false);
            } catch (const Exception &) {
                MensajeInformacion(QStringLiteral("No se ha podido abrir el cliente de correo Outlook."));
            }
        }
        // Clears the export's status text, as the PDF was just a step towards the mail, and then
        // removes the temporary file whether or not the mail could be opened.
        Estado({});
        QFile::remove(archivo);
    });
}

// Opens the window in one of two ways. Modal waits for the user and returns the answer, empty when
// cancelled; otherwise a child window is opened and the result is an empty text, since nothing has
// been asked yet.
QString AbrirAsistente(const QString &ArchivoAdjunto, const QString &Origen, bool Modal)
{
    if (Modal) {
        std::unique_ptr<TfGENECIAG> form(TForm::Create<TfGENECIAG>(nullptr));
        form->AttachedFile = ArchivoAdjunto;
        form->Params = Origen;
        form->ShowModal();
        // The answer is copied into the return value before the form that holds it is freed.
        return form->Answer;
    }
    TForm *form = nullptr;
    LlamarPrograma(
        [ArchivoAdjunto, Origen](TComponent *AOwner) -> TForm * {
            // Here the form belongs to AOwner and outlives this function. Its attachment and
            // origin are set inside the creator so that they are in place when FormShow reads
            // them.
            auto *f = TForm::Create<TfGENECIAG>(AOwner);
            f->SetFormStyle(TFormStyle::fsMDIChild);
            f->AttachedFile = ArchivoAdjunto;
            f->Params = Origen;
            return f;
        },
        form, QStringLiteral("fGENECIAG"));
    return {};
}

} // namespace qvn
