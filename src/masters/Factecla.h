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

// What the record masters of agreed terms share (customer-article,
// group-group, supplier-article): the two-part key's checks, the bands, the
// account's length and, for those that offer them, the five popup commands
// that reset or change the price or the discounts of every row shown.
class TFormEspecificacion : public TFormMaestro
{
public:
    // What a master's terms are called: the price's and the account's fields
    // and the word of their texts ("Venta": "Precio de Venta", "Cuenta de Ventas").
    struct TTerminos
    {
        QString CampoPrecio = QStringLiteral("PrecioVenta");
        QString CampoCuenta = QStringLiteral("CuentaVentas");
        QString Operacion = QStringLiteral("Venta");
    };
    // TablaBandas: the bands' table; Columnas: the band grid's fields and titles.
    TFormEspecificacion(TComponent *AOwner, TDeclaracionMaestro Declaracion, const QString &TablaBandas,
                        const QList<QPair<QString, QString>> &Columnas, TTerminos Terminos);
    ~TFormEspecificacion() override;

    TQVNTable *EspecificacionRango = nullptr;
    TQVNDataSource *DSEspecificacionRango = nullptr;
    // The band grid ("DBGrid1" on the page "Rango").
    TQVNDBGrid *DBGridRango = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;

    // The checks of the pair's parts and of the account, for one control or
    // (nullptr) for all; a failure has warned and put the focus back.
    virtual bool ValidarEspecificacion(TControl *Control) = 0;
    void PageControl1Change(TComponent *Sender);
    void EspecificacionRangoNewRecord(TDataSet *DataSet);
    void DBGrid1Exit(TComponent *Sender);
    void pbCancelarEspecificacionClick(TComponent *Sender);
    void EditCuentaExit(TComponent *Sender);

    // ---- the popup commands, on every row shown (CrearComandos) ----
    void CancelarFiltros1Click(TComponent *Sender);
    void InicializarelValordelPrecio1Click(TComponent *Sender);
    void AsignarValoralPrecio1Click(TComponent *Sender);
    void IncrementoPorcentualdelPrecio1Click(TComponent *Sender);
    void InicializarelvalordelosDescuentos1Click(TComponent *Sender);
    void AsignarValoralosDescuentos1Click(TComponent *Sender);

protected:
    void ComprobarRegistro() override;
    void ComprobarSalidaClave(TDBEdit *Edit) override;
    // The bands go inside the deletion's unit of work: a band that cannot go,
    // or a row that cannot, keeps the row and every band.
    void ComprobarEliminacion() override;
    // The check of the account's length (DigitosCuentas; 0: none).
    bool ValidarCuenta(TControl *Control);
    // Whether the check of Control's kind runs: for all, or for that control.
    bool Comprueba(TControl *Control, TControl *Propio) const { return !Control || Control == Propio; }
    // True when the record's checks do not apply (browsing, or leaving by "Cancelar").
    bool SinComprobacion() const;
    // Puts the focus back on the control a check refused and warns.
    bool Rechazar(TControl *Control, const QString &Aviso);
    // The popup with the filter items and the five commands.
    void CrearComandos();
    // A partner-article pair's checks: the partner (the key's first part)
    // stored in TablaSocio, else AvisoSocio; the article by any of its codes,
    // which names it by its own, else AvisoArticulo; then the account.
    bool ValidarSocioArticulo(TControl *Control, const QString &TablaSocio, const QString &AvisoSocio,
                              const QString &AvisoArticulo);
    // The search of a key part (the partner in TablaSocio, the article): the
    // row put in edit and the chosen key into the part's field. False when
    // Sender is not a key part.
    bool BuscarParteClave(TComponent *Sender, const QString &TablaSocio);
    const TTerminos Terminos;

private:
    // Changes every row shown; a row whose edit or post fails is left as it was.
    void CambiarFilas(const QString &Titulo, const std::function<void()> &Cambio);
    // "precio de venta" as the texts write it.
    QString PrecioEnTexto() const;
};

class TfFACTECLA : public TFormEspecificacion
{
public:
    TfFACTECLA(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TfFACTECLA() override;

    TQVNTable *Envase = nullptr;

    bool ValidarEspecificacion(TControl *Control) override;
    void Table1CalcFields(TDataSet *DataSet);

protected:
    void BuscarDatosEdit(TComponent *Sender) override;
};

TDeclaracionMaestro DeclaracionEspecificaciones();

// The open customer-article master, when there is one.
extern QPointer<TfFACTECLA> fFACTECLA;

} // namespace qvn
