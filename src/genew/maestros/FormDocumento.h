// The window of a document (an order, a delivery note): a master's header
// with its number, navigator, pages and "&Ficha" menu above the document's
// lines, edited in a grid (Table2, the detail of the header on its key),
// and a footer of totals under the pages. A new document is numbered as the
// highest + 1 or, with numbering by series, from the series code typed into
// its key (the key's label reads "Serie" until then); leaving the customer
// brings its defaults. Entering the grid posts a header being edited and
// starts a line on an empty document; leaving a column checks it, leaving
// the grid checks and posts the line; a posted new line is followed by the
// next; Ctrl+Delete deletes the line after asking. The document's own
// numbering, checks, pricing and posting effects are its class's, through
// the virtual members and the line table's handlers it overrides.
#pragma once

#include "FormMaestro.h"

#include <platform/rtl/FieldTypes.h>

#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>

namespace qvn {

class Decimal;
class TDBEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;

// The lines of a document: their table, the header's key that links them,
// the grid's columns in order and the calculated fields besides the table's.
struct TDeclaracionLineas
{
    struct TColumna
    {
        const char *Campo;
        const char *Titulo;
        int Ancho = 0; // pixels; 0: the field's
        QStringList Valores;
    };
    QString Tabla;
    QString CampoMaestro;
    QList<TColumna> Columnas;
    QList<QPair<QString, TFieldType>> Calculados;
};

class TFormDocumento : public TFormMaestro
{
public:
    // The shared handlers by their published names.
    static const TMetaClass &StaticMetaClass();

    TFormDocumento(TComponent *AOwner, TDeclaracionMaestro Declaracion, const TDeclaracionLineas &Lineas);
    ~TFormDocumento() override;

    TQVNTable *Table2 = nullptr;
    TQVNDataSource *DataSource2 = nullptr;
    TQVNDBGrid *DBGridLineas = nullptr; // "DBGrid1" of the form
    TPanel *PanelLineas = nullptr;
    TPanel *P5 = nullptr; // the totals
    // The key's label: TituloClave normally, TituloClaveNuevo right after
    // adding without series, "Serie" while a series is awaited.
    TLabel *LabelClave = nullptr;
    QString TituloClave, TituloClaveNuevo;
    TDBEdit *EditCodigoCliente = nullptr;
    TDBEdit *EditSuPedido = nullptr;

    void AgregarDocumentoClick(TComponent *Sender);
    void CampoClaveDocumentoExit(TComponent *Sender);
    void EditCodigoClienteExit(TComponent *Sender);
    // A form with more tables than the header and its lines saves and cancels them too.
    virtual void pbConformeDocumentoClick(TComponent *Sender);
    virtual void pbCancelarDocumentoClick(TComponent *Sender);
    virtual void EliminarDocumentoClick(TComponent *Sender) = 0;
    // The document's state and totals.
    virtual void MostrarTotales() {}

    // The line table's handlers.
    virtual void Table2BeforeInsert(TDataSet *) {}
    virtual void Table2NewRecord(TDataSet *) {}
    virtual void Table2BeforeEdit(TDataSet *) {}
    virtual void Table2AfterCancel(TDataSet *) {}
    virtual void Table2BeforePost(TDataSet *) {}
    virtual void Table2AfterPost(TDataSet *) {}
    virtual void Table2BeforeDelete(TDataSet *) {}
    virtual void Table2AfterDelete(TDataSet *) {}
    virtual void Table2CalcFields(TDataSet *) {}
    virtual void DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State) = 0;

    static bool Editando(const TDataSet *Tabla);
    // An amount as the footer's totals show it (TextoImporte): the program's separators and the decimals of
    // the document's currency, two while it has none known (1.595,00).
    QString TextoImporte(const Decimal &Valor);
    // A heading line ("Observaciones de Pedido=") appended to the header's
    // observations, the header put in edit first (nothing when it cannot be):
    // the text after "=" is meant for the document made from this one.
    void InsertarObservaciones(const QString &Etiqueta);
    // The headings' items named (among "InsertarObservacionesDeOferta",
    // ...DePedido, ...DeAlbaran, ...DeFactura, ...DeListaEmpaque,
    // ...DeTalonTransporte, "InsertarAvisoDePicking",
    // "InsertarAvisoDeExpedicion"), in that order, each inserting its heading.
    QList<TMenuItem *> ItemsEncabezadosObservaciones(const QStringList &Nombres);
    // The same items on the pop-up menu of the header's "MemoObservaciones".
    TPopupMenu *MenuEncabezadosObservaciones(const QStringList &Nombres);
    // The lines grid's column of Campo takes the pick list Valores, and Listas
    // (the rules' lists of values by field) its title and values.
    void ListaColumnaLineas(const QString &Campo, const QStringList &Valores,
                            QMap<QString, QPair<QString, QStringList>> &Listas);
    // The field of the grid's selected column; empty when none.
    QString CampoSeleccionado() const;

    // Posts the header (Sender Table1) or the line (Sender Table2).
    virtual void GrabarDatos(TDataSet *Sender);
    void DBGrid1Enter(TComponent *Sender);
    void DBGrid1ColExitLinea(TComponent *Sender);
    void DBGrid1Exit(TComponent *Sender);
    void DBGrid1KeyDownLinea(TComponent *Sender, Word &Key, TShiftState Shift);

protected:
    bool DocumentoConLineas() const override { return true; }
    // Numbering by series: whether it is on, the number a series code gives
    // (false once told why), and what a document without series forgets.
    virtual bool Series() const = 0;
    virtual bool NumeroDeSerie(const QString &Codigo, int &Numero) = 0;
    virtual void SinSerie() {}
    // The typed key (false once told why) and the header's checks on leaving it.
    virtual bool ClaveValida(const QString &Texto) = 0;
    virtual bool ValidacionClave() { return true; }
    // The customer's defaults into the header; false (told unless Silencioso) without one.
    virtual bool DefectosCliente(int CodigoCliente, bool Silencioso) = 0;
    // The line checks for the grid's selected column (Todas: the post's).
    virtual bool ValidacionLineaOK(bool Todas) = 0;
    // The first column a new line starts in.
    virtual int PrimeraColumnaLinea() const { return 0; }
    // The warning of a line whose deletion failed, given the reason.
    virtual void AvisoEliminacionLinea(const QString &Motivo);
    // A header field's label and edit at (x, y) of the header panel.
    TDBEdit *EditCabecera(const char *Campo, const char *Titulo, int x, int y, int AnchoEtiqueta, int Ancho);
    // A total of the footer: its title and, right-aligned, the figure.
    TLabel *Total(const char *Nombre, const char *Titulo, int x);
    // Each user line (below Limite) posted again; a line that fails is left
    // as it was and Fallo, when given, runs.
    void RegrabarLineas(int Limite, const std::function<void()> &Fallo = {});
    // Once the tables are open: the key's exit, the pricing fields' changes
    // noted in CamposModificados, the lines' figures in the document's
    // format, the columns' pick lists into Listas, the columns Oculta names
    // and the discounts the company does not use hidden; then the newest
    // document on screen with its totals.
    void PrepararDocumento(QStringList &CamposModificados, QMap<QString, QPair<QString, QStringList>> &Listas,
                           const std::function<bool(const QString &Campo)> &Oculta);
    // The titles of the price and amount columns carry the currency's abbreviation.
    void TitulosMoneda(int CodigoMoneda);
    // A button of the action bar (the declaration's BarraAcciones), placed
    // after the last one and on a new row past the window's width.
    TSpeedButton *BotonAccion(const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                              std::function<void(TComponent *Sender)> Click);
    // Another program by form name, once the user's right to its title is
    // checked (the check tells why not); nullptr when refused or not built.
    TForm *AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm, const QString &Opciones = {});

private:
    // The document currency's row as last read: its code, abbreviation and decimals.
    struct TMonedaDocumento
    {
        int Codigo = -1;
        QString Abreviatura;
        int Decimales = 2;
    };
    const TMonedaDocumento &LeerMoneda(int CodigoMoneda);

    QPoint posicionBoton_{4, 4};
    TMonedaDocumento moneda_;
};

} // namespace qvn
