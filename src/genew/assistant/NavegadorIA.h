// The assistant's browser: a Chromium view that shows the conversation and
// the token pages written to the run's own folder, runs the page script, hands
// the page's messages to the form through a web channel, prints and writes
// PDF. Only the program's pages run scripts: the model's text reaches the page
// already rendered safe.
#pragma once

#include <platform/ui/TControl.h>

#include <QWebEngineView>
#include <functional>
#include <memory>

class QPrinter;

namespace qvn {

class TNavegadorIA;

// The page's side of the web channel: the one method the page script calls.
class TPuenteIA : public QObject
{
    Q_OBJECT
public:
    explicit TPuenteIA(TNavegadorIA *Navegador);
    Q_INVOKABLE void Mensaje(const QString &Texto);

private:
    TNavegadorIA *navegador_;
};

class TNavegadorIA : public TWidgetControl<QWebEngineView>
{
    QVN_PUBLISHED
public:
    TNavegadorIA(TComponent *AOwner, QWidget *AParent);
    ~TNavegadorIA() override;

    // Writes the page (UTF-8 with a byte-order mark) as NombrePagina in the
    // run's assistant folder and loads it afresh.
    void MostrarPagina(const QString &Html, const QString &NombrePagina);
    // The page script followed by one call.
    void EjecutarScript(const QString &Llamada);
    // Prints the page to a PDF file; Terminado gets the success flag.
    bool ExportarPDF(const QString &Archivo, std::function<void(bool)> Terminado);
    QString Html() const { return html_; }
    bool Cargada() const { return cargada_; }

    // A message the page posted: a JSON object with "type", "text" and "questionId".
    std::function<void(const QString &Tipo, const QString &Texto, const QString &QuestionId)> OnMensaje;
    std::function<void(bool Ok)> OnCargada;

    // The page script: print events and the page's navigation, query toggles and question deletion.
    static QString PageScript();

private:
    QString html_;
    bool cargada_ = false;
    std::function<void(bool)> pdfTerminado_;
    std::unique_ptr<QPrinter> impresora_;
};

} // namespace qvn
