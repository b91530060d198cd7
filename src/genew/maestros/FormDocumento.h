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
// numbering by series, key and line checks and customer defaults are its
// rules' (ReglasDocumento.h), which its class makes once the tables exist;
// its pricing and posting effects go through the line table's handlers it
// overrides.
#pragma once

#include "FormMaestro.h"
#include "ReglasDocumento.h"

#include <platform/rtl/FieldTypes.h>

#include <QList>
#include <QPoint>
#include <QStringList>
#include <memory>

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
    TSpeedButton *pbMailing_EnviarEMail = nullptr; // BotonCorreo's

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
    // The lines grid's column of Campo takes the pick list Valores, and the
    // rules' lists of values by field its title and values.
    void ListaColumnaLineas(const QString &Campo, const QStringList &Valores);
    // The field of the grid's selected column; empty when none.
    QString CampoSeleccionado() const;
    // The rules' line checks for the grid's selected column (Todas: the
    // post's); none while the header is edited or the user cancels.
    bool ValidacionLineaOK(bool Todas);

    // Posts the header (Sender Table1) or the line (Sender Table2).
    virtual void GrabarDatos(TDataSet *Sender);
    // The question before a document is deleted with its lines; true on "SI".
    static bool EliminacionConfirmada();
    // The document on screen deleted as one unit of work: its lines (read
    // again first when ReleerLineas), then Asociados (what else goes with
    // it), then its header; the grid follows once, at the end. A failure is
    // told as Aviso + " Motivo: " + its text and undoes it all. False when
    // nothing was deleted.
    bool EliminarDocumentoYLineas(const QString &Aviso, const std::function<void()> &Asociados,
                                  bool ReleerLineas = false);
    void DBGrid1Enter(TComponent *Sender);
    void DBGrid1ColExitLinea(TComponent *Sender);
    void DBGrid1Exit(TComponent *Sender);
    void DBGrid1KeyDownLinea(TComponent *Sender, Word &Key, TShiftState Shift);

protected:
    bool DocumentoConLineas() const override { return true; }
    // The document's rules on its header (Table1) and lines (Table2), made
    // once by its class's constructor; the form keeps them.
    template <typename TReglas> TReglas *CrearReglas()
    {
        auto reglas = std::make_unique<TReglas>(Table1, Table2);
        TReglas *creadas = reglas.get();
        reglasDocumento_ = std::move(reglas);
        return creadas;
    }
    // Whether new documents are numbered by series.
    virtual bool Series() const = 0;
    // The first column a new line starts in.
    virtual int PrimeraColumnaLinea() const { return 0; }
    // The warning of a line whose deletion failed, given the reason.
    virtual void AvisoEliminacionLinea(const QString &Motivo);
    // A header field's label and edit at (x, y) of the header panel.
    TDBEdit *EditCabecera(const char *Campo, const char *Titulo, int x, int y, int AnchoEtiqueta, int Ancho);
    // The edit of the document's customer (or of Campo, its supplier) at
    // (x, y) of the header (EditCodigoCliente), which
    // brings the customer's defaults when left.
    void EditCliente(int x, int y, const char *Campo = "CodigoCliente", const char *Titulo = "Cliente",
                     int AnchoEtiqueta = 54);
    // The header's rows of the customer's name and address as every document
    // lays them out, the address's label and edit as wide as given.
    void EditsNombreDireccion(int AnchoEtiquetaDireccion = 68, int AnchoDireccion = 252);
    // A total of the footer: its title and, right-aligned, the figure.
    TLabel *Total(const char *Nombre, const char *Titulo, int x);
    // Each user line (below Limite) posted again; a line that fails is left
    // as it was and Fallo, when given, runs.
    void RegrabarLineas(int Limite, const std::function<void()> &Fallo = {});
    // Once the tables are open: the key's exit, the pricing fields' changes
    // noted in the rules' CamposModificados, the lines' figures in the
    // document's format, the columns' pick lists into the rules' lists, the
    // columns Oculta names and the discounts the company does not use hidden;
    // then the newest document on screen with its totals.
    void PrepararDocumento(const std::function<bool(const QString &Campo)> &Oculta);
    // The titles of the price and amount columns carry the currency's abbreviation.
    void TitulosMoneda(int CodigoMoneda);
    // A button of the action bar (the declaration's BarraAcciones), placed
    // after the last one and on a new row past the window's width.
    TSpeedButton *BotonAccion(const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                              std::function<void(TComponent *Sender)> Click);
    // The same, clicking a handler of the form's own class.
    template <typename TForma>
    TSpeedButton *BotonAccion(const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                              void (TForma::*Click)(TComponent *Sender))
    {
        return BotonAccion(Nombre, Titulo, Ayuda, Ancho,
                           [this, Click](TComponent *Sender) { (static_cast<TForma *>(this)->*Click)(Sender); });
    }
    // The action bar's button that sends the document as a PDF by e-mail, alike in every document: the next
    // button (BotonAccion), Click of the form's own class sending it.
    template <typename TForma> void BotonCorreo(void (TForma::*Click)(TComponent *Sender))
    {
        pbMailing_EnviarEMail = BotonAccion("pbMailing_EnviarEMail", "E-Mail",
                                            "Enviar el documento en formato PDF por Correo Electrónico", 64, Click);
    }
    // Another program by form name, once the user's right to its title is
    // checked (the check tells why not); nullptr when refused or not built.
    TForm *AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm, const QString &Opciones = {});

private:
    std::unique_ptr<TReglasDocumento> reglasDocumento_;
    // The document currency's row as last read: its code, abbreviation and decimals.
    struct TMonedaDocumento
    {
        int Codigo = -1;
        QString Abreviatura;
        int Decimales = 2;
    };
    const TMonedaDocumento &LeerMoneda(int CodigoMoneda);
    // A new line nobody typed into is let go instead of stored: true when it was.
    bool SoltarLineaSinTocar();

    QPoint posicionBoton_{4, 4};
    TMonedaDocumento moneda_;
};

} // namespace qvn
