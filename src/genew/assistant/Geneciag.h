// "Consultar a la IA": the assistant window. A question about a grid, a
// report or the company database goes to the language model on a thread of
// its own; a database question's query runs read-only on this thread and its
// rows are asked about again; the conversation shows as a page with query
// toggles and maps, beside a page of what each question cost in tokens.
#pragma once

#include "ConversacionIA.h"
#include "PaginaIA.h"

#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <memory>

namespace qvn {

class TNavegadorIA;
class TOpenAIClient;

// Opens the assistant for ConsultarIA: the general origin as an MDI child (its
// answer empty), the others modal (the answer of a successful query).
QString AbrirAsistente(const QString &ArchivoAdjunto, const QString &Origen, bool Modal);

class TfGENECIAG : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECIAG(TComponent *AOwner);
    ~TfGENECIAG() override;

    void FormCreate(TComponent *Sender);
    void FormShow(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormCloseQuery(TComponent *Sender, bool &CanClose);
    void pbEnviarClick(TComponent *Sender);
    void pbMicroClick(TComponent *Sender);
    void pbNuevoClick(TComponent *Sender);
    void pbPrimeroClick(TComponent *Sender);
    void pbAnteriorClick(TComponent *Sender);
    void pbSiguienteClick(TComponent *Sender);
    void pbUltimoClick(TComponent *Sender);
    void pbMaximizarClick(TComponent *Sender);
    void pbMenuClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbPDFClick(TComponent *Sender);
    void pbEnviar2_EMailClick(TComponent *Sender);

    // A new conversation: a new client, its instructions and files.
    void StartConversation();
    bool RequestInProgress() const { return FRequestInProgress; }
    const TConversacionIA &Conversacion() const { return conversacion_; }

    QString AttachedFile;
    QString APIKey;
    QString LangModel;
    QString Params;
    QString Answer;

    TPanel *PanelControl;
    TSpeedButton *pbMenu;
    TSpeedButton *pbMaximizar;
    TSpeedButton *pbNuevo;
    TSpeedButton *pbPrimero;
    TSpeedButton *pbAnterior;
    TSpeedButton *pbSiguiente;
    TSpeedButton *pbUltimo;
    TButton *pbSalir;
    TPageControl *PageControl1;
    TTabSheet *PagConversacion;
    TPanel *PanelPregunta;
    TLabel *lbPregunta;
    TMemo *edPrompt;
    TSpeedButton *pbMicro;
    TButton *pbEnviar;
    TNavegadorIA *EdgeBrowser;
    TTabSheet *PagInformacion;
    TNavegadorIA *EdgeBrowserInformacion;
    TStatusBar *StatusBar1;
    TPopupMenu *PopupMenu;
    TMenuItem *pbImprimir;
    TMenuItem *pbPDF;
    TMenuItem *pbEnviar2_EMail;

private:
    struct TTestigo;
    void SetRequestInProgress(bool Value);
    void CompleteRequest(const TResultadoPeticionIA &Resultado);
    QString EjecutarConsulta(const QString &Sql, const QString &Pregunta, QString &MarcaConsulta,
                             QString &MarcaDataSet);
    void SetMarkdown(const QString &Markdown);
    void RefreshTokenUsagePage();
    void Estado(const QString &Texto);
    TNavegadorIA *ActiveBrowser() const;
    bool ExportToPdf(const QString &Archivo, std::function<void(bool)> Terminado);
    void Navegar(const QString &Destino);

    TConversacionIA conversacion_;
    std::shared_ptr<TOpenAIClient> FOpenAI;
    std::shared_ptr<TTestigo> testigo_;
    QString FHTMLTemplate;
    TUbicaciones FGeocodedLocations;
    bool FRequestInProgress = false;
    bool FPrintInProgress = false;
};

} // namespace qvn
