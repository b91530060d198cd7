/*
 * Shows generated HTML in a web view and links the page with the program in both directions.
 * MostrarPagina writes the HTML to a file and loads it; a script injected into each page opens the
 * web channel, through which the page calls TPuenteIA, and that calls OnMensaje. In the other
 * direction EjecutarScript runs a call in the page. Loading, printing and PDF writing finish
 * later, so their state is held in members until the matching signal arrives.
 */
#include "NavegadorIA.h"

#include <platform/os/TempFolders.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace qvn {

namespace {

QString CarpetaPaginas()
{
    return QDir(RunTempFolder()).filePath(QStringLiteral("ZembroERPWebView2"));
}

QString CanalWeb()
{
    // The script is a resource of Qt's WebChannel module; if it cannot be opened the result is
    // empty and the page gets no QWebChannel class.
    QFile archivo(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()) : QString();
}

} // namespace

// The browser is also the QObject parent, so the bridge is destroyed with it and navegador_ needs
// no release.
TPuenteIA::TPuenteIA(TNavegadorIA *Navegador) : QObject(Navegador), navegador_(Navegador)
{}

void TPuenteIA::Mensaje(const QString &Texto)
{
    // Text that is not a JSON object is dropped. Absent fields arrive as empty strings:
    // {"type":"print-end"} calls OnMensaje("print-end", "", "").
    const QJsonDocument documento = QJsonDocument::fromJson(Texto.toUtf8());
    if (!documento.isObject() || !navegador_->OnMensaje)
        return;
    const QJsonObject o = documento.object();
    navegador_->OnMensaje(o.value(QLatin1String("type")).toString(), o.value(QLatin1String("text")).toString(),
                          o.value(QLatin1String("questionId")).toString());
}

const TMetaClass &TNavegadorIA::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TNavegadorIA"), &TControl::StaticMetaClass());
    return meta;
}

QString TNavegadorIA::PageScript()
{
    // The first line of the script makes a second run do nothing, so it can be injected and also
    // sent with each call. Navigation skips the question in view: after scrolling to one at 1000
    // the page stands at 976 and the marker at 1001, so "next" needs a top above 1003 and the
    // previous one a top below 999. deleteQuestion accepts only the last question and removes its
    // siblings up to the next question or final-documento.
    return QStringLiteral(R"JS(
(function () {
  if (window.ZembroERPGeneciagScripts) return;
  function post(message) {
    if (window.qvnPuente) window.qvnPuente.Mensaje(JSON.stringify(message));
  }
  // Only the print the page itself asked for is reported: writing the page as PDF prints it too.
  var printing = false;
  window.addEventListener('beforeprint', function () { if (printing) post({type: 'print-start'}); });
  window.addEventListener('afterprint', function () {
    if (printing) post({type: 'print-end'});
    printing = false;
  });
  function topOf(el) { return el.getBoundingClientRect().top + window.scrollY; }
  function toggle(btn, shown, hidden, withPanel) {
    var target = document.getElementById(btn.getAttribute('data-target'));
    if (!target) return;
    var panel = withPanel ? target.parentElement : null;
    var show = (panel || target).style.display === 'none';
    target.style.display = show ? 'block' : 'none';
    if (panel) panel.style.display = show ? 'block' : 'none';
    btn.textContent = show ? shown : hidden;
  }
  window.ZembroERPGeneciagScripts = {
    print: function () { printing = true; window.print(); },
    navigateToQuestion: function (nav) {
      var qs = Array.prototype.slice.call(document.querySelectorAll('.ai-question'));
      if (!qs.length) return;
      var marker = window.scrollY + 25, target;
      if (nav === 'first') target = qs[0];
      else if (nav === 'last') target = qs[qs.length - 1];
      else if (nav === 'next') target = qs.find(function (q) { return topOf(q) > marker + 2; }) || qs[qs.length - 1];
      else target = qs.slice().reverse().find(function (q) { return topOf(q) < marker - 2; }) || qs[0];
      window.scrollTo({top: Math.max(0, topOf(target) - 24), behavior: 'smooth'});
    },
    toggleSql: function (btn) { toggle(btn, 'Ocultar SQL', 'Mostrar SQL', true); },
    toggleTokenUsage: function (btn) { toggle(btn, 'Ocultar Info', 'Mostrar Info', false); },
    deleteQuestion: function (btn) {
      var q = btn.closest('.ai-question');
      var qs = document.querySelectorAll('.ai-question');
      if (!q || q !== qs[qs.length - 1]) return;
      var id = q.getAttribute('data-question-id');
      if (!id) return;
      var block = q.closest('h1,h2,h3,h4,h5,h6') || q;
      var next = block.nextElementSibling;
      while (next && next.id !== 'final-documento' && !next.querySelector('.ai-question') &&
             !next.classList.contains('ai-question')) {
        var after = next.nextElementSibling;
        next.remove();
        next = after;
      }
      block.remove();
      post({type: 'delete-question', questionId: id});
    },
    scrollToLastQuestion: function (instant) {
      var qs = document.querySelectorAll('.ai-question');
      var top = qs.length ? Math.max(0, topOf(qs[qs.length - 1]) - 24) : document.body.scrollHeight;
      window.scrollTo({top: top, behavior: instant ? 'auto' : 'smooth'});
    }
  };
})();
)JS");
}

TNavegadorIA::TNavegadorIA(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    // Pages come from the local folder; the maps' frames and links are the only remote content.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    auto *canal = new QWebChannel(page());
    canal->registerObject(QStringLiteral("puente"), new TPuenteIA(this));
    page()->setWebChannel(canal);
    QWebEngineScript enlace;
    enlace.setName(QStringLiteral("qvnCanal"));
    // The document must exist before the script runs, and the main world is where the page's own
    // buttons can reach the objects it defines.
    enlace.setInjectionPoint(QWebEngineScript::DocumentReady);
    enlace.setWorldId(QWebEngineScript::MainWorld);
    // The order matters: the library defines QWebChannel, the next lines use it, and the page
    // script posts through qvnPuente once the channel has answered.
    enlace.setSourceCode(CanalWeb() +
                         QStringLiteral("\nnew QWebChannel(qt.webChannelTransport, function (c) {"
                                        " window.qvnPuente = c.objects.puente; });\n") +
                         PageScript());
    page()->scripts().insert(enlace);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool Ok) {
        cargada_ = Ok;
        if (OnCargada)
            OnCargada(Ok);
    });
    // The printer lives until the view has printed on it.
    connect(page(), &QWebEnginePage::printRequested, this, [this] {
        // A request that comes while a print is still running is ignored, so the printer in use is
        // not replaced.
        if (impresora_)
            return;
        impresora_ = std::make_unique<QPrinter>();
        QPrintDialog dialogo(impresora_.get(), this);
        if (dialogo.exec() == QDialog::Accepted)
            print(impresora_.get());
        else
            impresora_.reset();
    });
    connect(this, &QWebEngineView::printFinished, this, [this](bool) { impresora_.reset(); });
    connect(page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString &, bool Ok) {
        // The callback is taken out and the member emptied before the call, so the callback itself
        // can start another export.
        auto terminado = std::move(pdfTerminado_);
        pdfTerminado_ = nullptr;
        if (terminado)
            terminado(Ok);
    });
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TNavegadorIA::~TNavegadorIA() = default;

void TNavegadorIA::MostrarPagina(const QString &Html, const QString &NombrePagina)
{
    html_ = Html;
    // Stays false until loadFinished reports on the new page.
    cargada_ = false;
    const QString carpeta = CarpetaPaginas();
    QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).filePath(NombrePagina);
    QFile archivo(ruta);
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        archivo.write("\xEF\xBB\xBF");
        archivo.write(Html.toUtf8());
        archivo.close();
        QUrl direccion = QUrl::fromLocalFile(ruta);
        // The changing query makes each address different, so rewriting the same file name still
        // loads the new content.
        direccion.setQuery(QStringLiteral("v=") + QString::number(QDateTime::currentMSecsSinceEpoch()));
        load(direccion);
    } else {
        // If the file cannot be written the page is loaded from memory; the closing slash makes
        // relative addresses resolve inside the folder.
        setHtml(Html, QUrl::fromLocalFile(carpeta + u'/'));
    }
}

void TNavegadorIA::EjecutarScript(const QString &Llamada)
{
    // Sending the script first makes the call work even where the injected copy has not run yet.
    page()->runJavaScript(PageScript() + Llamada);
}

bool TNavegadorIA::ExportarPDF(const QString &Archivo, std::function<void(bool)> Terminado)
{
    // One export at a time: a refused call returns false and its Terminado is never called.
    if (pdfTerminado_)
        return false;
    pdfTerminado_ = std::move(Terminado);
    page()->printToPdf(Archivo);
    return true;
}

} // namespace qvn
