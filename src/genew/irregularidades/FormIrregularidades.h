// The form both irregularity searches share: the start date, the check boxes
// of the searches with buttons that tick or untick them all, the actions
// (report, corrections) and the run: date check, confirmation (default
// "NO"), buttons disabled and the database cursor while the searches of the
// derived form run, then the report shown.
#pragma once

#include <genew/irregularidades/Irregularidades.h>
#include <platform/ui/TForm.h>

namespace qvn {

class TFormIrregularidades : public qvn::TForm
{
    QVN_PUBLISHED
public:
    TFormIrregularidades(qvn::TComponent *AOwner, const QString &Nombre, const QString &Titulo,
                         const QString &TituloInforme);

    void FormCreate(qvn::TComponent *Sender);
    void FormActivate(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void pbProcesarClick(qvn::TComponent *Sender);
    void pbSalirClick(qvn::TComponent *Sender);
    void pbActivar_OpcionesClick(qvn::TComponent *Sender);
    void pbDesactivar_OpcionesClick(qvn::TComponent *Sender);
    void BuscarDatosDBEdit(qvn::TComponent *) {}

    void MostrarEstado(const QString &Texto);
    bool ParametrosCorrectos();
    // The start date of DesdeFecha.
    QDateTime FechaDesde() const;

    TInformeIrregularidades InformeGlobal;
    // Shows the report at the end (VisualizarDetalle); tests replace it.
    std::function<void(const QString &Texto, const QString &Titulo, const QString &Opciones)> Visualizar;

    qvn::TPanel *Panel1;
    qvn::TEdit *DesdeFecha;
    qvn::TPanel *Panel3;
    qvn::TButton *pbActivar_OpcionesComercial;
    qvn::TButton *pbDesactivar_OpcionesComercial;
    qvn::TPanel *Panel2;
    qvn::TCheckBox *EmitirInforme;
    qvn::TCheckBox *CorregirIrregularidades;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbProcesar;
    qvn::TButton *pbSalir;
    qvn::TStatusBar *StatusBar1;

protected:
    // The searches of the ticked boxes, in their order, each adding its section.
    virtual void EjecutarBusquedas() = 0;
    // A label of Panel3 ("Procesos habituales" in navy, "Procesos lentos ..." in red).
    void Grupo(const QString &Nombre, const QString &Texto, const QString &Color, int Arriba);
    // A search check box of Panel3, ticked.
    qvn::TCheckBox *Casilla(const QString &Nombre, const QString &Texto, int Arriba);
    // The company database's connection the searches run on.
    static std::shared_ptr<sql::Connection> ConexionEmpresa();

private:
    QString tituloInforme_;
};

} // namespace qvn
