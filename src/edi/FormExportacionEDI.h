// What the EDI export windows (order responses, despatch advices, invoices)
// share: the customer row, the translator configuration list, the message
// file with "Examinar", the run that writes each document to its own file
// and counts what was written, the send to the exchange platform, and the
// status bar. Each window adds its ranges and options between the customer
// row and the configuration.
#pragma once

#include <platform/ui/TForm.h>

#include <QDate>

#include <array>
#include <functional>

namespace qvn {

class TButton;
class TComboBox;
class TEdit;
class TStatusBar;

class TFormExportacionEDI : public TForm
{
    QVN_PUBLISHED
public:
    // Norma and ColumnaCarpeta name the files and their PARAODET folder.
    TFormExportacionEDI(TComponent *AOwner, const QString &Nombre, const QString &Titulo,
                        const QString &ColumnaCarpeta);

    void FormClose(TComponent *Sender, TCloseAction &Action);
    void BuscarDatosDBEdit(TComponent *Sender);
    void pbExaminarClick(TComponent *Sender);
    void pbEnviar_GaiaNetClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);

    // The code of the configuration chosen in the list, "" without one.
    QString CodigoConfiguracion() const;
    // The platform mailbox of the customer (its BuzonGNE), else its tax identifier.
    QString DestinatarioGaiaNet() const;

    TEdit *EditCodigoCliente, *EditNombreCliente, *EditCIFCliente;
    TComboBox *EditCodigoConfiguracionMensaje = nullptr;
    TEdit *EditNombreFicheroMensajeEDI = nullptr;
    TButton *pbExaminar = nullptr, *pbGenerar = nullptr, *pbEnviar_GaiaNet = nullptr, *pbSalir = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    // The norm the files are named after ("ORDRSP", "INVOIC", the despatch norm).
    QString NormaMensaje;

protected:
    // The document number and date range under the customer row: edits of
    // these names, labelled with the first and third of Etiquetas; leaving
    // the first one copies it into the second and proposes the name anew.
    void ControlesRango(const std::array<const char *, 4> &Nombres, const char *EtiquetaDesde,
                        const char *EtiquetaDesdeFecha);
    // The whole range of this year, or the document the opener named (taken when Cliente is not 0).
    void ValoresRango(int Cliente, int Desde, int Hasta, QDate DesdeFecha, QDate HastaFecha);
    void DesdeExit();
    // The range as typed: dates checked (named by Nombres) and numbers checked; false after saying why.
    bool RangoTecleado(const QString &NombreDesdeFecha, const QString &NombreHastaFecha, const QString &NombreDesde,
                       const QString &NombreHasta, int &Cliente, int &Desde, int &Hasta);
    // The time whose hour and minutes name the files (now; the arrival time for despatch advices).
    virtual QString HoraNombre() const;
    TEdit *Desde = nullptr, *Hasta = nullptr, *DesdeFecha = nullptr, *HastaFecha = nullptr;

    // The configuration list, the file, the buttons and the status bar below
    // the window's own controls, which end at Y; Generar runs "&Generar".
    void ControlesFinales(int Y, const QString &AyudaGenerar, const std::function<void()> &Generar);
    // The configurations of these message types, the first one chosen.
    void ListarConfiguraciones(const QStringList &Tipos);
    void SeleccionarConfiguracion(const QString &Codigo);
    // The customer of the code typed, shown with its tax identifier; 0 when it is none.
    int MostrarCliente();
    // The name proposed for the first document Desde, with the tax
    // identifier when given, at the time Hora (a time text).
    void ProponerNombreFichero(const QString &Desde, const QString &CIF, const QString &Hora);
    // A whole number typed in Edit; false after saying so by its Nombre.
    static bool EnteroTecleado(const TEdit *Edit, const QString &Nombre, int &Valor);
    // Each document not generated before to its own file (the file named
    // with its number in place of Desde); the status counts those written and not.
    void GenerarDocumentos(const QList<int> &Numeros, const QString &Texto, const QString &Desde,
                           const std::function<QString(int Numero, const QString &Archivo)> &Generar,
                           const std::function<bool(int Numero)> &Admitido = {});
    void MostrarEstado(const QString &Texto);

private:
    QString columnaCarpeta_;
    QStringList codigosConfiguracion_;
};

} // namespace qvn
