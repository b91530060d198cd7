// Small services of the service form that the whole program reaches: the
// marking of the control that receives dictated text, the offer to restart
// after parameter forms close (with the program's one restart routine),
// posting a form's pending table edits, an image file as Base64 text, the
// display time of every hint, and the help menu's support commands.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qvn {

class TComponent;
class TControl;
class TForm;

// The maker's texts and the addresses the box opens.
struct TDatosFabricante
{
    QString Nombre;
    QString NIF;
    QString EMailSoporte;
    QString URLFabricante;
    QString URLSuite;
    QString URLSoporteRemoto;
    // The remote-support client's file name in DirectorioAplicacion.
    QString ProgramaSoporteRemoto;
};
// Read from section [Fabricante] of FABRICANTE.INI in the installation folder.
TDatosFabricante DatosFabricante();

// What the dictation marking keeps between marking and restoring.
struct TMarcaDictado
{
    // The control that receives dictated text; the dictation stores it before
    // marking. Kept by its widget, so a control freed meanwhile is not touched.
    QPointer<QWidget> DictadoControlObjetivo;
    QColor DictadoControlColorOriginal;
    bool DictadoControlColorGuardado = false;
    // The control's own style sheet: what the style paints on its client area.
    QString DictadoControlStyleElementsOriginal;
    bool DictadoControlStyleElementsGuardado = false;
};
TMarcaDictado &MarcaDictado();

// The light red ($EBEBFF) of the control being dictated into.
inline const QColor ColorMarcaDictado = QColor(0xFF, 0xEB, 0xEB);

// "ON" saves Control's colour and style and marks it; any other mode gives the
// stored target (DictadoControlObjetivo) what was saved and forgets it.
void MarcarControlDictado(TControl *Control, const QString &Modo);

// The run's own parameters for a restart: user, settings file and language.
// Never the key: the restarted program asks for it.
QStringList ArgumentosEntrada();

// The program's one restart: starts Programa (the running executable) from
// DirectorioAplicacion with Argumentos (any "P=" left out) and ends this run
// with its normal shut-down. False, with a warning, when it could not start;
// the run then goes on.
bool ReiniciarAplicacion(const QString &Programa, const QStringList &Argumentos);

// Called by parameter forms as they close: offers to restart ("NO" by
// default); otherwise AForm is closed.
void ParametrosFormClose(TForm *AForm);

// Posts, in component order, every table of Formulario being edited,
// inserted or keyed.
void GrabarTablasPendientesForm(TForm *Formulario);

// The file's bytes in Base64 lines of 76 characters joined by CR LF. A missing
// file raises EInOutError "No se encuentra el archivo: <name>".
QString ImagenAStringBase64(const QString &NombreArchivo);

// How long a hint stays: 60 ms per character.
int DuracionHint(const QString &Hint);

// The application's hint event (HintAppEvent of the service form): every
// tooltip of the program stays DuracionHint of its text. Installed once.
class THintAppEvent : public QObject
{
public:
    using QObject::QObject;
    static void Instalar();

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;
};

// The help menu's support commands (also the about box's e-mail label): the
// remote-support client when installed in DirectorioAplicacion, otherwise its
// download address; a new message to the support address in the desktop's
// mail program. The program and addresses are installation data.
void AccesoSoporteRemotoClick(TComponent *Sender);
void EnviarEMailASoporte(TComponent *Sender);
bool AccesoSoporteRemoto(const TDatosFabricante &Datos);
bool EnviarEMailASoporte(const TDatosFabricante &Datos);

} // namespace qvn
