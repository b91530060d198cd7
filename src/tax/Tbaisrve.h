// "Envío de Facturas a TicketBAI/BATUZ" (registered as "fTBAISRVE"): the
// work list of the signed invoices to report, filtered by their reporting
// situation and by fields, sorted by its columns; the marked invoices are
// sent one by one with the action their situations call for, and the
// replies are shown together in the reply report. The marks are kept by
// invoice and situations, so they survive filtering and sorting and a sent
// invoice ends unmarked.
#pragma once

#include <platform/ui/TForm.h>

#include <QList>
#include <QPair>

namespace qvn {

class TButton;
class TColumn;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TStatusBar;

class TfTBAISRVE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfTBAISRVE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormActivate(TComponent *Sender);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void DBGridsDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State);
    void DBGridDblClick(TComponent *Sender);
    void SeleccionarTodoClick(TComponent *Sender);
    void DeseleccionarTodoClick(TComponent *Sender);
    void IntercambiarSeleccionClick(TComponent *Sender);
    void SeleccionarSituacion(TComponent *Sender);
    void pbSeleccionar2_SituacionClick(TComponent *Sender);
    void pbFiltrar_CamposClick(TComponent *Sender);
    void pbFiltrar2_SituacionesClick(TComponent *Sender);
    void AplicarFiltros();
    void FiltrarSituacion(TComponent *Sender);
    void VerSoloClick(TComponent *Sender);
    void ActivarRestriccionesFechaLimiteClick(TComponent *Sender);
    void Ordenar(TComponent *Sender);
    void CancelarOrdenacin1Click(TComponent *Sender);
    void pbEnviar_DatosClick(TComponent *Sender);
    void IrADocumentoSeleccionadoClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *) {}

    // The mark of a row's key: "SI", "NO" or empty when never marked.
    QString Marca(const QString &Clave) const;
    const QString &FiltroSituacion() const { return FiltroSituacionF; }
    const QString &Ordenacion() const { return OrdenacionF; }
    const QString &ValoresPreseleccion() const { return ValoresPreseleccionF; }

    TPanel *PanelBotones;
    TButton *pbFiltrar_Campos, *pbFiltrar2_Situaciones, *pbSeleccionar_Todo, *pbDeseleccionar_Todo,
        *pbIntercambiar_Seleccion, *pbSeleccionar2_Situacion, *pbEnviar_Alta, *pbAccederA_Documento, *pbImprimir,
        *pbSalir;
    TQVNQuery *QryF;
    TQVNDataSource *DataSourceF;
    TQVNDBGrid *DBGridF;
    TStatusBar *StatusBar1;
    TLabel *PanelPruebas;
    TPopupMenu *PopupMenuGrid, *PopupMenuSeleccionarSituacion, *PopupMenuFiltrarSituacion;
    TMenuItem *OrdenarPorCampos;

private:
    void ConsultarFacturas(const QString &Condicion, const QString &Situaciones, const QString &Orden);
    QString ObtenerClausulaWHERE(const QString &NombreTabla, QString &Valores, const QString &Opciones);
    void InicializarConsulta();
    void MensajeEstado(const QString &Texto);
    void RefrescarRejilla();
    void MarcarFiltrosSituacion(const QString &Situaciones);
    void CrearMenuOrdenacion(const QString &Orden);
    // Every row of the result marked again from its earlier mark, inverted or
    // kept; keys outside the result are forgotten.
    void RemarcarFilas(bool Invertir);
    QString ClaveActual() const;
    void AsignarMarca(const QString &Clave, const QString &Valor);
    // Walks every row of the query, keeping the current one.
    void RecorrerFilas(const std::function<void(const QString &Clave, const QString &SituacionTBAI)> &Fila);
    QList<TMenuItem *> ItemsFiltro() const;

    QString ValoresPreseleccionF;
    QList<QPair<QString, QString>> SeleccionF; // key, "SI" or "NO", in marking order
    QString FiltroSituacionF;
    QString OrdenacionF;
    int Plazo = 4;
    QString Version;
};

} // namespace qvn
