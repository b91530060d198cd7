// The grids of agreed terms for one master record: every article of a
// customer or every customer of an article (fFACTCECA on CLIEARTI) and, one
// level up, every article group of a customer group or the reverse
// (fFACTCEFA on GACLIART, Factcefa.h). One INSERT ... SELECT fills a
// temporary table of the general database with the value in force for each
// pair; leaving an edited row writes back to the terms only what differs
// from the article's (or rate's) own value, and a pair left without values
// or bands loses its head row. The band grid under it edits the current
// pair's bands; two popup commands set or clear a whole column.
#pragma once

#include <platform/rtl/Decimal.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

#include <QPointer>
#include <QSet>
#include <functional>

namespace qvn {

class TLabel;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TSpeedButton;
class TSpinButton;
class TStatusBar;
class TEdit;

// What both grids share: the master record and its stepping, the modes, the
// temporary table's life, the band grid and the column commands.
class TFormEspecificacionRejilla : public TForm
{
public:
    explicit TFormEspecificacionRejilla(TComponent *AOwner, const QString &Nombre);
    ~TFormEspecificacionRejilla() override;

    TQVNTable *Maestro = nullptr, *Especificacion = nullptr, *EspecificacionRango = nullptr, *Temporal = nullptr;
    TQVNDataSource *DSDetalle = nullptr, *DSEspecificacionRango = nullptr;
    TPanel *PanelControl = nullptr, *PanelMaestro = nullptr, *P2 = nullptr, *P3 = nullptr;
    TSpeedButton *pbGrid_Zoom = nullptr, *pbConmutar_ModoArticuloCliente = nullptr,
                 *pbFiltrar_SoloEspecificaciones = nullptr, *pbSalir = nullptr;
    TLabel *LBMaestro = nullptr;
    TEdit *EditCodigoMaestro = nullptr, *EditDescripcionMaestro = nullptr;
    TSpinButton *SpinButton1 = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    // The master code at the last load.
    QString CodigoMaestroAnt;

    void FormCreate(TComponent *Sender);
    void CargarEspecificaciones(TComponent *Sender);
    bool ValidarCodigoMaestro();
    void SincronizarDetalle();
    void EditCodigoMaestroExit(TComponent *Sender);
    void pbGrid_ZoomClick(TComponent *Sender);
    void pbFiltrar_SoloEspecificacionesClick(TComponent *Sender);
    void TemporalFilterRecord(TDataSet *DataSet, bool &Accept);
    void SpinButton1DownClick(TComponent *Sender);
    void SpinButton1UpClick(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void IrAUnRegistroClick(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void EspecificacionRangoNewRecord(TDataSet *DataSet);
    void DBGrid2Exit(TComponent *Sender);
    void AsignarValoraTodalaColumna1Click(TComponent *Sender);
    void InicializarelValordeTodalaColumna1Click(TComponent *Sender);
    void TemporalBeforePost(TDataSet *DataSet);
    void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State);
    bool ModoArticulo() const;
    // The pair of the current row: (customer, article) or (customer group, article group).
    QPair<QString, QString> Pareja() const;

protected:
    // ---- what each grid declares ----
    virtual QString EstructuraTemporal() const = 0;
    // The key columns of the head rows and bands (customer first).
    virtual QPair<QString, QString> CamposClave() const = 0;
    virtual QString TablaCabecera() const = 0;
    virtual QString TablaBandas() const = 0;
    // The master's table in the current mode, and its column the description edit shows.
    virtual QString TablaMaestro() const = 0;
    virtual QString CampoDescripcionMaestro() const = 0;
    // The table a row's code belongs to (the search of "Ir a un Registro").
    virtual QString TablaFilas() const = 0;
    virtual QString FiltroBusqueda(bool Filas) const
    {
        (void)Filas;
        return {};
    }
    // The master's label and the first column's title; with Ventana, the window's caption by mode.
    virtual void Titulos(bool Ventana) = 0;
    // The master code refused (warned) or found (its description shown).
    virtual bool MaestroValido(const QString &Codigo) = 0;
    // Fills the temporary table for the master code.
    virtual void CargarFilas(const QString &Codigo) = 0;
    // Writes the current row back; throws on failure.
    virtual void EscribirFila(const QString &Cliente, const QString &Articulo) = 0;
    // Whether the pair's members exist (else the row stays in the grid only).
    virtual bool ParejaExiste(const QString &Cliente, const QString &Articulo) = 0;
    virtual void DibujarCelda(const QRect &Rect, TColumn *Column) = 0;
    // After a band is posted or deleted.
    virtual void BandaCambiada() {}
    // The progress of a load or a column command: the progress window, or the status bar.
    virtual void Progreso(const QString &Funcion, const QString &Texto);
    // A column command's empty answer: the question, or (groups) the end.
    virtual bool AceptarValorVacio();

    // The temporary table's name under the general database, for the INSERT.
    QString TablaTemporalGeneral() const;
    // The statement's value of a text: quoted, quotes doubled.
    static QString Literal(const QString &Texto);
    // Deletes the head row left without any value, unless the pair has bands.
    void EliminarCabeceraVacia(bool ConBandas);
    // The cell's text drawn: text at the left, anything else right-aligned.
    void DibujarTexto(const QRect &Rect, TColumn *Column, const QString &Texto);
    // Runs Cambio on every visible row, posting each; a row that fails is left as it was.
    void RecorrerFilas(const QString &Prefijo, const std::function<void(TField *)> &Cambio);

    // The components, once the grid's tables are known (from its constructor).
    void CrearComponentes();

private:
    void CrearPopup();
    // The numbers of the grids open in this process, which name their temporary tables.
    static QSet<int> &VentanasAbiertas();
    int numeroVentana_ = -1;
};

class TfFACTCECA : public TFormEspecificacionRejilla
{
public:
    explicit TfFACTCECA(TComponent *AOwner);
    // The statement that fills the temporary table for the master code.
    QString SentenciaCarga(const QString &Codigo) const;

protected:
    QString EstructuraTemporal() const override;
    QPair<QString, QString> CamposClave() const override;
    QString TablaCabecera() const override { return QStringLiteral("CLIEARTI"); }
    QString TablaBandas() const override { return QStringLiteral("CLIEARTR"); }
    QString TablaMaestro() const override;
    QString CampoDescripcionMaestro() const override;
    QString TablaFilas() const override;
    void Titulos(bool Ventana) override;
    bool MaestroValido(const QString &Codigo) override;
    void CargarFilas(const QString &Codigo) override;
    void EscribirFila(const QString &Cliente, const QString &Articulo) override;
    bool ParejaExiste(const QString &Cliente, const QString &Articulo) override;
    void DibujarCelda(const QRect &Rect, TColumn *Column) override;
    void BandaCambiada() override;

private:
    void DBGrid1EditButtonClick(TComponent *Sender);
};

// The structure text of the customer-article grid's temporary table.
extern const QString EstructuraEspecificacionesCliente;

} // namespace qvn
