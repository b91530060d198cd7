// The record masters of the terms agreed for a pair: a customer and an
// article (fFACTECLA on CLIEARTI) and, one level up, a customer group and an
// article group (fFACTEFCA on GACLIART, Factefca.h). Both keep one pair at a
// time on the master pattern with a two-part key, its quantity bands on the
// page "Rango" (the head row saved before a band is typed; a band number
// taken meanwhile by another workstation is taken again, bounded) and its
// checks on leaving each key part and before every post. The line entries
// open the customer-article master on a pair by its registered name
// (AbrirEspecificacionCliente, warehouse/EspecificacionLinea.h).
#pragma once

#include <genew/maestros/FormMaestro.h>

#include <QPointer>

namespace qvn {

class TPopupMenu;
class TQVNDBGrid;

// What the two record masters share.
class TFormEspecificacion : public TFormMaestro
{
public:
    // TablaBandas: the bands' table; Columnas: the band grid's fields and titles.
    TFormEspecificacion(TComponent *AOwner, TDeclaracionMaestro Declaracion, const QString &TablaBandas,
                        const QList<QPair<QString, QString>> &Columnas);
    ~TFormEspecificacion() override;

    TQVNTable *EspecificacionRango = nullptr;
    TQVNDataSource *DSEspecificacionRango = nullptr;
    // The band grid ("DBGrid1" on the page "Rango").
    TQVNDBGrid *DBGridRango = nullptr;

    // The checks of the pair's parts and of the sales account, for one
    // control or (nullptr) for all; a failure has warned and put the focus back.
    virtual bool ValidarEspecificacion(TControl *Control) = 0;
    void PageControl1Change(TComponent *Sender);
    void EspecificacionRangoNewRecord(TDataSet *DataSet);
    void DBGrid1Exit(TComponent *Sender);
    void pbCancelarEspecificacionClick(TComponent *Sender);
    void EditCuentaVentasExit(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
    void ComprobarSalidaClave(TDBEdit *Edit) override;
    // The check of the sales account's length (DigitosCuentas; 0: none).
    bool ValidarCuentaVentas(TControl *Control);
    // Whether the check of Control's kind runs: for all, or for that control.
    bool Comprueba(TControl *Control, TControl *Propio) const { return !Control || Control == Propio; }
    // True when the record's checks do not apply (browsing, or leaving by "Cancelar").
    bool SinComprobacion() const;
    // Puts the focus back on the control a check refused and warns.
    bool Rechazar(TControl *Control, const QString &Aviso);
};

class TfFACTECLA : public TFormEspecificacion
{
public:
    TfFACTECLA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTECLA() override;

    TQVNTable *Envase = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;

    bool ValidarEspecificacion(TControl *Control) override;
    void Table1CalcFields(TDataSet *DataSet);
    void CancelarFiltros1Click(TComponent *Sender);
    void InicializarelValordelPrecio1Click(TComponent *Sender);
    void AsignarValoralPrecio1Click(TComponent *Sender);
    void IncrementoPorcentualdelPrecio1Click(TComponent *Sender);
    void InicializarelvalordelosDescuentos1Click(TComponent *Sender);
    void AsignarValoralosDescuentos1Click(TComponent *Sender);

protected:
    void BuscarDatosEdit(TComponent *Sender) override;
    void ComprobarEliminacion() override;

private:
    void CrearPopup();
    // Changes every row shown; a row whose edit or post fails is left as it was.
    void CambiarFilas(const QString &Titulo, const std::function<void()> &Cambio);
};

TDeclaracionMaestro DeclaracionEspecificaciones();

// The open customer-article master, when there is one.
extern QPointer<TfFACTECLA> fFACTECLA;

} // namespace qvn
