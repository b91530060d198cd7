// The form the sales document queries share ("Consulta de Albaranes",
// "Consulta de Facturas", "Consulta de Pedidos de Cliente", the note-line
// query): document ranges by date, customer and number (and a member's own),
// analysis groups, order options, situation boxes and the base-currency box
// over one statement read whole into an in-memory copy that sorts, filters by
// situation and value and totals without the database; the programmable
// listing, a document's lines in the detail viewer and the go-to button.
// A member builds its window with CrearConsulta in its constructor and says
// its statement, filter, colours and go-to; callers set the boxes by name and
// call pbAplicarClick.
#pragma once

#include "ReglasConsultaVentas.h"

#include <genew/consultas/ConsultaMemoria.h>
#include <genew/forms/RangosForm.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

#include <QColor>
#include <vector>

namespace qvn {

class TButton;
class TCheckBox;
class TClientDataSet;
class TComboBox;
class TDataSet;
class TEdit;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNQuery;
class TRadioButton;
class TSpeedButton;

struct TOpcionConsulta
{
    const char *Nombre; // the option's name and its index's
    const char *Titulo;
    const char *Campos;
};
struct TSituacionConsulta
{
    const char *Nombre;
    const char *Titulo;
    bool Marcada;
};
struct TTotalConsulta
{
    const char *Campo;
    const char *Titulo;
    int Plantilla = 3; // the company's numeric mask the sum shows with
};
struct TCampoPie
{
    const char *Campo;
    const char *Titulo;
    int Ancho;
};

struct TDescripcionConsulta
{
    const char *Titulo;
    // The document's word in the date and number labels ("Albarán": "Desde Fecha Albarán",
    // "Desde Nº Albarán") and the number boxes' name ("Albaran": EditDesdeAlbaran); a query
    // without a number range has no NombreNumero.
    const char *Fecha, *Numero, *NombreNumero;
    const char *CampoClave; // the fields a title sort ends with ("NumeroAlbaran;Linea")
    // A member's own ranges, below the common three.
    std::vector<TRangoForm> OtrosRangos;
    std::vector<TOpcionConsulta> Ordenes;
    // Each group needs one box checked.
    std::vector<std::vector<TSituacionConsulta>> Situaciones;
    std::vector<TTotalConsulta> Totales;
    std::vector<TCampoPie> Pie;
    const char *Columnas; // "title,field,width" lines
    const char *Listado, *TituloListado;
    const char *Acceso, *TituloAcceso, *AyudaAcceso;
    const char *Detalle = nullptr, *TituloDetalle = nullptr; // the popup's detail item; none when null
    const char *NombreFecha = "Fecha";                       // the date boxes' name (EditDesdeFecha)
    const char *TituloSituaciones = "Situación";
    const char *PerfilGrupos = "Cliente"; // the analysis groups' profile
    // Whose range stands second (EditDesdeCliente holds it, named "EditDesde" + Tercero), its table for
    // the search and the order option checked at first ("Por" + Tercero).
    const char *Tercero = "Cliente";
    const char *TablaTercero = "CLIENTE";
};

class TFormConsultaVentas : public TForm
{
    QVN_PUBLISHED
public:
    TFormConsultaVentas(TComponent *AOwner, const QString &Nombre);

    void FormCreate(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);
    void pbAplicarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    virtual void pbTotalesClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbRangoGruposAnalisisClick(TComponent *Sender);
    void OrdenacionClick(TComponent *Sender);
    virtual void SituacionClick(TComponent *Sender);
    virtual void ValoracionClick(TComponent *) {}
    void FiltrarRegistros1Click(TComponent *Sender);
    void FiltrarRegistrosporValorClick(TComponent *Sender);
    void CancelarFiltros1Click(TComponent *Sender);
    void RestaurarConfiguracinOriginalRejilla1Click(TComponent *Sender);
    void DBGrid1TitleClick(TColumn *Column);
    virtual void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State);
    void BuscarDatosDBEdit(TComponent *Sender);
    void EditDesdeClienteExit(TComponent *Sender);
    void VerDetalleClick(TComponent *Sender);
    void pbAccederAClick(TComponent *Sender);

    // The option or box of that name.
    TRadioButton *Opcion(const QString &Nombre) const;
    TCheckBox *Situacion(const QString &Nombre) const;
    // The footer panel of a totalled field's sum.
    TLabel *PanelTotal(const QString &Campo) const;

    // The row's text colour; invalid: the grid's.
    virtual QColor ColorFila(TDataSet &) const { return {}; }
    // The row's background when not selected; invalid: the grid's.
    virtual QColor FondoFila(TDataSet &) const { return {}; }

    QString GruposAnalisisSeleccionados;
    TEdit *EditDesdeFecha = nullptr, *EditHastaFecha = nullptr, *EditDesdeCliente = nullptr,
          *EditHastaCliente = nullptr, *EditDesdeNumero = nullptr, *EditHastaNumero = nullptr;
    TCheckBox *ValoracionEnMonedaBase = nullptr;
    TSpeedButton *pbTotales = nullptr;
    TButton *pbRangoGruposAnalisis = nullptr, *pbAplicar = nullptr, *pbAccederA = nullptr, *pbImprimir = nullptr,
            *pbSalir = nullptr;
    TPanel *PanelRango = nullptr, *PanelPie = nullptr;
    TQVNQuery *Consulta = nullptr;
    TClientDataSet *ClientDataSet1 = nullptr;
    TQVNDataSource *DataSource1 = nullptr;
    TQVNDBGrid *DBGrid1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;

protected:
    // Builds the window; called first in the member's constructor. Consulta
    // takes the member's query name ("Albaran", "Factura", "Pedido").
    void CrearConsulta(const TDescripcionConsulta &D, const QString &NombreConsulta);
    // The from-to boxes' next free row, for a member's own controls.
    int YLibre() const { return yLibre_; }

    TRangosConsultaVentas RangosTecleados() const;
    // The analysis groups' link ("CLIENTE=A.CodigoCliente").
    virtual QString EnlaceGruposAnalisis() const = 0;
    virtual TSentenciaConsulta Sentencia(const TRangosConsultaVentas &Rangos) = 0;
    // The columns CompletarFila writes and its work on the current row (in edit); none: nothing to complete.
    virtual QStringList CamposCompletados() const { return {}; }
    virtual void CompletarFila(TDataSet &) {}
    // Whether the row passes the situation boxes.
    virtual bool Acepta(TDataSet &Fila) const = 0;
    virtual QString SentenciaDetalle(TDataSet &) const { return {}; }
    virtual QString TituloVentanaDetalle(TDataSet &) const { return {}; }
    virtual const char *ColumnasDetalle() const { return ""; }
    virtual void AccederA(TDataSet &Fila) = 0;
    virtual bool ValidacionRangoOK();
    // Hides the columns the company's parameters leave out, before the saved layout is applied.
    virtual void OcultarColumnas() {}

    void AplicarRango();
    virtual void CalcularTotales();

private:
    void CompletarFilas();

    TDescripcionConsulta descripcion_;
    std::vector<std::pair<QString, TRadioButton *>> opciones_;
    std::vector<std::vector<std::pair<QString, TCheckBox *>>> situaciones_;
    std::vector<std::pair<TTotalConsulta, TLabel *>> totales_;
    TOrdenacionConsulta ordenacion_;
    int yLibre_ = 0;
};

// The go-to of a query: after the user's right on Titulo, the form opened by
// name with Opciones and its Table1 positioned on Campo = Valor; closed again
// when the document is not there.
void AccederADocumentoConsulta(const QString &Titulo, const QString &NombreForm, const QString &Opciones,
                               const QString &Campo, const QVariant &Valor);

} // namespace qvn
