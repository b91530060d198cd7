// The window every master file is kept in: an MDI child over one company
// table, browsed one record at a time (field layout) or as a grid of rows
// (grid layout), with the fixed navigator panel at the bottom, the fixed
// "&Ficha" menu and the fixed handlers, published by their names so that the
// standard key handler finds them. A master declares its form name, table,
// columns, titles, value lists, defaults and pieces by name
// (DeclaracionMaestro.h) and registers once (RegistrarMaestro); only a master
// with checks of its own is a class, overriding the virtual members.
//
// The optional pieces of the masters that describe a person or a firm
// (PiezasMaestro.cpp) are switched on by the declaration's Piezas: the photo
// kept in the attachment table, the master's own detail table and the
// clean-up of the rows this window entered under an abandoned new record, the
// question on a repeated tax identifier, the ledger-account rule with its
// offer to create the account, and the Key=Value editor of settings memos.
//
// Services of other units that are reached through ServiciosMaestro() while
// they are not built: the record search over the open table, the filter
// dialog, the programmable listing, the copy to other companies, the
// electronic documentation, the photo store, the account maintenance and the
// Key=Value editor. An empty one says that the service is not available (the
// pieces' do nothing); the search falls back on the plain pick list of the
// program, the ledger accounts' length on no limit.
#pragma once

#include "DeclaracionMaestro.h"

#include <genew/forms/Lanzador.h>
#include <platform/data/DataSet.h>
#include <platform/rtl/FieldTypes.h>
#include <platform/ui/TForm.h>

#include <QList>
#include <QPair>
#include <QStyle>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class TColumn;
class TDataSource;
class TDataSet;
class TImage;
class TDBComboBox;
class TDBEdit;
class TField;
class TQVNDataSource;
class TQVNDBGrid;
class TQVNTable;
class TPageControl;
class TTabSheet;
class TTransaccion;

struct TServiciosMaestro
{
    // Positions the table on the row the user picks; false when cancelled.
    std::function<bool(TQVNTable *Tabla, int Indice, const QString &Opciones)> BuscarDatoEnTabla;
    std::function<void(TDataSet *Tabla)> FiltrarRegistros;
    std::function<void(TQVNTable *Tabla)> ListadoProgramableTabla;
    std::function<void(TQVNTable *Tabla, const QString &Opciones)> CopiarRegistrosAOtrasEmpresas;
    std::function<void(const QString &NombreTabla, const QString &Clave)> DocumentacionElectronica;
    // Gives the new row of the table the non-key values of the row at Posicion.
    std::function<void(TQVNTable *Tabla, const QString &Posicion)> AgregarConDuplicacion;
    // The photo of a record in BLOBTAB: stores the file (an empty path removes
    // it) and reads it back into the image (empty when there is none).
    std::function<void(const QString &NombreTabla, const QString &Clave, TImage *Foto, const QString &Ruta)>
        SetFotoEnBLOBTAB;
    std::function<void(const QString &NombreTabla, const QString &Clave, const QString &Campo, TImage *Foto)>
        GetFotoEnBLOBTAB;
    // The picture file the user chooses; false when cancelled.
    std::function<bool(const QString &Titulo, const QString &Filtro, QString &Archivo)> DialogoAbrirFoto;
    // Offers the record of a table for maintenance in a mode ("Insertar");
    // true when it was stored.
    std::function<bool(const QString &Tabla, const QString &Posicion, const QString &Campos, const QString &Valores,
                       const QString &Modo)>
        MantenerRegistroSinTabla;
    // The digits of the ledger accounts (0: no limit).
    std::function<int()> DigitosCuentas;
    // The Key=Value editor: the text as the user left it.
    std::function<QString(const QString &Texto, const QString &Defectos, const QString &Opciones,
                          const QString &Titulos, const QString &Titulo)>
        EditarRegistroINI;
};
TServiciosMaestro &ServiciosMaestro();

// Whose contact persons and web user the windows a master opens for them
// show: the master's buttons set it, those windows read it at their creation.
struct TPropietarioFicha
{
    QString Tabla;            // the master's table, without database or owner
    QString Clave;            // the record's key as text
    QString CodigoUsuarioWeb; // the owner prefix followed by the key ("AG12")
};
TPropietarioFicha &PropietarioFicha();

class TFormMaestro : public TForm
{
public:
    static const TMetaClass &StaticMetaClass();
    // A master without a class of its own is of the class named after its
    // form ("TfFACTMONE"), as the drill-down finds an open form.
    const TMetaClass &MetaClass() const override;

    TFormMaestro(TComponent *AOwner, TDeclaracionMaestro Declaracion);
    ~TFormMaestro() override;

    const TDeclaracionMaestro &Declaracion() const { return declaracion_; }
    bool Rejilla() const { return declaracion_.Disposicion == TDeclaracionMaestro::TDisposicion::Rejilla; }
    // The key: its field (both layouts) and, in the field layout, its edit.
    TField *CampoClave() const;
    // A key of two parts (Declaracion().CampoClaveP1): the first part's field
    // and edit (EditCodigoP1); EditCodigo is then the second part's.
    bool ClaveDoble() const { return !declaracion_.CampoClaveP1.isEmpty(); }
    TField *CampoClaveP1() const;
    TMenuItem *Item(const QString &Nombre) const;
    // The control of a column in the field layout (edit, drop-down or memo).
    TControl *ControlCampo(const QString &Campo) const;
    TColumn *ColumnaRejilla(const QString &Campo) const;
    TTabSheet *Pagina(const QString &Nombre) const;
    // Where the fields of a page end (the first free row under them).
    int FinPagina(const QString &Nombre) const;

    TQVNTable *Table1 = nullptr;
    TQVNDataSource *DataSource1 = nullptr;
    TPanel *PanelControl = nullptr;
    TPanel *PanelNavegador = nullptr;
    TPanel *Panel2 = nullptr;
    // A master with pages: its action bar (when declared), the header with
    // the key, and the pages; the pieces go on the first page.
    TPanel *Panel3 = nullptr;
    TPanel *PanelCabecera = nullptr;
    TPageControl *PageControl1 = nullptr;
    QWidget *PanelPiezas = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    TDBEdit *EditCodigo = nullptr;
    TDBEdit *EditCodigoP1 = nullptr;
    // The first key part of the last saved record: "Aceptar" starts the next
    // record with it, so that only the second part is typed.
    QString CampoClaveP1Ant;
    TQVNDBGrid *DBGrid1 = nullptr;
    TSpeedButton *pbConforme = nullptr, *pbCancelar = nullptr, *pbPrimero = nullptr, *pbAnterior = nullptr,
                 *pbSiguiente = nullptr, *pbUltimo = nullptr, *pbRefrescar = nullptr, *pbEliminar = nullptr,
                 *pbAgregar = nullptr, *pbSalir = nullptr;
    // Pieces, when declared.
    TPanel *PanelFoto = nullptr;
    TImage *Foto = nullptr;
    TPopupMenu *MenuFoto = nullptr;
    TQVNTable *TablaDetalle = nullptr;
    TQVNDataSource *DSDetalle = nullptr;
    TQVNDBGrid *DBGridDetalle = nullptr;
    TSpeedButton *pbUsuario_OtrasPersonasContacto = nullptr, *pbUsuarios_DatosWeb = nullptr,
                 *pbIrA_AbrirCorreoElectronico = nullptr;
    TQVNTable *TablaContacto = nullptr, *GATablas = nullptr;
    TQVNDataSource *DSContacto = nullptr, *DSGATablas = nullptr;
    TQVNDBGrid *DBGridContacto = nullptr, *DBGridGA = nullptr;
    bool EstaBorrandoDatos = false;
    int IndiceBusqueda = 0;
    QString PosicionRegistroDuplicacion;
    TDataSetState EstadoAnterior = TDataSetState::dsInactive;

    // Handlers, by their published names.
    void FormCreate(TComponent *Sender);
    void FormActivate(TComponent *Sender);
    void pbPrimeroClick(TComponent *Sender);
    void pbUltimoClick(TComponent *Sender);
    void pbAnteriorClick(TComponent *Sender);
    void pbSiguienteClick(TComponent *Sender);
    void AgregarClick(TComponent *Sender);
    void pbConformeClick(TComponent *Sender);
    void GrabarDatos();
    void pbCancelarClick(TComponent *Sender);
    void CampoClaveExit(TComponent *Sender);
    void CampoClaveP1Exit(TComponent *Sender);
    void CampoClaveChange(TComponent *Sender);
    void Eliminar1Click(TComponent *Sender);
    void EliminacionMultiple1Click(TComponent *Sender);
    void Buscar1Click(TComponent *Sender);
    void ListadoProgramable1Click(TComponent *Sender);
    void FiltrarRegistros1Click(TComponent *Sender);
    void CopiarRegistrosaOtrasEmpresas1Click(TComponent *Sender);
    void DocumentacionElectronica1Click(TComponent *Sender);
    void IralPaneldeControl1Click(TComponent *Sender);
    void pbRefrescarClick(TComponent *Sender);
    void Salir1Click(TComponent *Sender);
    void Cerrar1Click(TComponent *Sender);
    void DataSource1StateChange(TComponent *Sender);
    void Table1NewRecord(TDataSet *DataSet);
    void Table1AfterPost(TDataSet *DataSet);
    void Table1BeforePost(TDataSet *DataSet);
    void Table1BeforeEdit(TDataSet *DataSet);
    // Published: the form configuration keeps a form's own scroll and delete handlers.
    void Table1BeforeDelete(TComponent *Sender);
    void DBGrid1ColExit(TComponent *Sender);
    void DBGrid1KeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void DBGrid1KeyPress(TComponent *Sender, QChar &Key);
    void DBGrid1DblClick(TComponent *Sender);
    void BuscarDatosDBEdit(TComponent *Sender);
    void Table1AfterScroll(TComponent *Sender);
    void Table1BeforeCancel(TDataSet *DataSet);
    void Examinar1Click(TComponent *Sender);
    void BorrarlaImgen1Click(TComponent *Sender);
    // A file dropped on the photo panel (the first of several).
    void FotoSoltada(const QStringList &Archivos);
    void EditCIFExit(TComponent *Sender);
    // The ledger-account rule for the control left (nullptr: the record's
    // account, before a post or on leaving its grid column). A missing
    // account the user accepts is created only by the post, in the post's
    // unit of work: stored with the record or not at all.
    bool ValidacionWinControl(TComponent *Sender);
    // The photo's key: the key values joined by '|'.
    QString ClaveFoto() const;
    void pbUsuario_OtrasPersonasContactoClick(TComponent *Sender);
    void pbUsuarios_DatosWebClick(TComponent *Sender);
    void pbIrA_AbrirCorreoElectronicoClick(TComponent *Sender);
    // The detail grids follow the current record and its key.
    void DataSource1DataChange(TDataSource *Sender, TField *Field);
    void GATablasNewRecord(TDataSet *DataSet);
    void GATablasCalcFields(TDataSet *DataSet);
    void DBGridGADblClick(TComponent *Sender);
    // The header-and-lines window: a line being edited saved, or cancelled
    // with the warning of its failure, and after a new one a further line.
    void GrabarLineas();
    void DBGridDetalleKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    // Entering the lines saves the header first.
    void DBGridDetalleEnter(TComponent *Sender);

protected:
    // A master's own checks. Each fails by raising the silent abort (Abort()).
    // The whole record before every post; by default the grid's checked value
    // lists, then the ledger account.
    virtual void ComprobarRegistro();
    // A document whose lines are entered below it: a saved header stays on screen.
    virtual bool DocumentoConLineas() const { return false; }
    // Leaving a grid column other than the key's; by default its checked
    // value list, or the ledger account on its column.
    virtual void ComprobarColumna(TColumn *Columna);
    // Before a record is deleted; the standard deletion rules follow.
    virtual void ComprobarEliminacion() {}
    // The key's range and, in grids, the text typed for it.
    virtual void ComprobarRangoClave(const QString &Texto);
    // The master's own check on leaving a key edit (either part of a
    // two-part key); fails by Abort(), the focus is put back on the edit.
    virtual void ComprobarSalidaClave(TDBEdit *Edit) { (void)Edit; }
    // Double click and F2 in the grid; by default the ledger-account search
    // on the account's column.
    virtual void DobleClickRejilla();
    // By default the Key=Value editor of a settings memo and the account search.
    virtual void BuscarDatosEdit(TComponent *Sender);
    // Whether the selected grid column holds one of its values.
    bool ValorEnLista(const TColumn *Columna) const;
    // The grid's checked value lists (only the selected column's when so declared).
    bool ListasComprobadas() const;
    // The navigator and the "&Ficha" items while a record is edited (a
    // document form: its header or one of its lines).
    void ConfigurarBotonesEdicion(bool Editando);
    // The grid's leading columns that hold the key (two for a pair of codes).
    int ColumnasClaveRejilla() const;
    // True while the focus is on the cancel button (checks do not apply).
    bool SaliendoPorCancelar() const;
    // Ends a unit of work a post joined: undone, or committed; a commit that
    // failed undid the record too, and the window shows what is stored.
    void FinalizarTransaccionPost(std::unique_ptr<TTransaccion> &Transaccion, bool Confirmar);
    // A standard glyph of the style, as the buttons of the window show it.
    static QPixmap Glifo(QStyle::StandardPixmap Icono);
    // The label of a field ("Label" + Sufijo): bold navy, as the field layout's.
    TLabel *Etiqueta(QWidget *Padre, const QString &Sufijo, const TBounds &Posicion, const QString &Titulo);

private:
    void CrearPiezas(int &Alto);
    // Commits (or undoes) the account created for the post under way.
    void FinalizarCuentaCreada(bool Confirmar);
    void CrearBotonesPropietario();
    void CrearRejillaContactos(int &Alto);
    void CrearRejillaGrupos(int &Alto);
    // Opens a window of the owner's records modally, then refreshes this one's tables.
    void AbrirVentanaPropietario(const QString &NombreForm, const QString &Titulo);
    QString TextoClave() const;
    void ComprobarPiezas();
    void LimpiarDetalle(bool Todo);
    // The numbering and the grid of the detail's lines, and in the
    // header-and-lines window their saving, deletion and enabling.
    void PrepararLineas();
    bool LineaEnEdicion() const;
    void CrearNavegador();
    void CrearMenu();
    // The field layout's controls; answers the height they take.
    int CrearFicha();
    int CrearPaginas();
    // A column's label and control at (x, y) in Padre; answers the next row.
    int CrearControlColumna(QWidget *Padre, const TColumnaMaestro &Columna, int x, int y, int AnchoEtiqueta,
                            int AnchoControl);
    void CrearRejilla();
    void CrearLookups();
    void BuscarCuentaContable();
    // The declared display formats of the columns' fields that exist.
    void AplicarFormatos();
    void Dimensionar();
    void AplicarDisposicion();
    void NuevoRegistroEnPantalla();
    void PosicionarEnClave(const QString &Texto);
    bool ClaveEnRango(const TField *Clave, const QString &Texto, QString &Aviso) const;
    // The range check of a key part's typed text; Abort() after the warning.
    void ComprobarRangoParte(const TField *Clave, const QString &Texto);
    // Leaving a key part's edit: cancel on an empty text or "Cancelar", its
    // range and the master's check (steps shared by both parts).
    QString SalirDeParteClave(TDBEdit *Edit, const TField *Clave);
    // The typed key: one part's text, or both parts joined by ';'.
    QString TextoClaveEditada() const;
    void ServicioNoDisponible(const QString &Servicio);
    bool EnEdicion() const;

    TDeclaracionMaestro declaracion_;
    const TMetaClass *clase_;
    bool claveCambiada_ = false;
    QStringList detalleInsertado_; // keys of the detail rows entered under a new record
    int siguienteLinea_ = 1;       // the number the detail row being inserted takes
    bool comprobandoSalida_ = false;
    QList<int> finPaginas_;
    bool comprobandoPost_ = false;
    QString cuentaAceptada_; // the missing account the user chose to create
    std::unique_ptr<TTransaccion> transaccionCuenta_;
};

// Registers a master under the form name its declaration carries: the
// launcher and the menu open it by that name. T is the master's own class
// when it has checks of its own, built from the same declaration. A class
// registered under that name before (a test's stand-in) is kept.
template <class T = TFormMaestro> void RegistrarMaestro(TDeclaracionMaestro (*Declarar)())
{
    if (ClaseFormRegistrada(Declarar().Nombre))
        return;
    RegistrarClaseForm(Declarar().Nombre,
                       [Declarar](TComponent *AOwner) -> TForm * { return TForm::Create<T>(AOwner, Declarar()); });
}

} // namespace qvn
