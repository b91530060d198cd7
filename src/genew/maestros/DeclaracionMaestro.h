// What a master file declares: its form name, table, caption, layout,
// columns and pieces, written by name with the builder TMaestro. A master is
// one function that returns its declaration and one registration line:
//
//   TDeclaracionMaestro DeclaracionMonedas()
//   {
//       return TMaestro("fFACTMONE", "MONEDA", "Maestro de Monedas")
//           .Rejilla()
//           .Tamano(620, 320)
//           .Columna("Codigo", "Código")
//           .Columna("Cambio", "Cambio", {.Formato = "#,###.##"})
//           .Columna("Decimales", "Decimales", {.Valores = {"0", "1", "2"}, .Defecto = "2"})
//           .Columna("Redondeo", "Redondeo", SoloSiNo("SI"))
//           .Columna("DescripcionFormaPago", "Forma Pago",
//                    {.Ancho = 20, .Lookup = {.Tabla = "FPAGO", .Resultado = "Descripcion", .Campo = "FormaPago"}});
//   }
//   ...
//   RegistrarMaestro(DeclaracionMonedas);            // opens as a TFormMaestro
//   RegistrarMaestro<TfFACTSERI>(DeclaracionSeries); // a class with checks of its own
//
// A column's settings are named, in the order TOpcionesColumna lists them
// (the compiler refuses another order); those left out keep their defaults.
// The columns' types and sizes are the table's, read from the structure
// file: a master never restates them. A master without checks of its own
// needs no class: its form is of the class named "T" + its form name
// ("TfFACTMONE"), which the drill-down looks for. Texts are UTF-8 literals
// as the system writes them.
//
// In the field layout a lookup column is a list of the other table's rows,
// named "Edit" + the field that holds the key ("EditCodigoMoneda").
//
// A master of many fields lays them out on pages: the columns declared
// before the first Pagina form the header above the pages (the key and the
// description), each Pagina takes the columns declared after it; a master
// with a bar of its own actions names it (BarraAcciones) and fills it.
//
// The pieces of the masters of persons and firms (PiezasMaestro.cpp) are
// switched on by name and take the names of the fields they work on: the
// ledger-account rule and search work on whichever field holds the account
// (CuentaContable("CodigoCuentaContable")).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

namespace qvn {

// The standard mask of a figure on a form.
inline constexpr const char *FormatoCifra = "#,###.##";

// One column of a master: its field, its title (the label in the field
// layout, the grid title), its value list and how the list binds.
struct TColumnaMaestro
{
    QString Campo;
    QString Titulo;
    QStringList Valores;
    // Grid: the value must be one of the list. Field layout: a list-only drop-down.
    bool Comprobada = false;
    QString Formato; // display format of a number
    int Ancho = 0;   // grid width in characters (0: the field's)
    int Alto = 0;    // field layout: height of a memo (0: one line)
    int Pagina = -1; // field layout with pages: the page's index (-1: the header)
    // A lookup column: shows ResultadoLookup of the row of TablaLookup whose
    // ClaveLookup equals this table's CampoLookup, and writes the chosen row's key.
    QString TablaLookup, ClaveLookup, ResultadoLookup, CampoLookup;
};

// A memo column of Key=Value lines and the keys the editor offers.
struct TEditorINI
{
    QString Campo;
    QString Defectos; // Key=Value lines: the keys, their order and defaults
    QString Opciones; // per key the values of its drop-down
};

// What the ledger-account rule does with an account that is not in CUENTA.
enum class TCuentaAusente
{
    OfrecerCreacion, // the question "¿Desea crearla ahora?" and the account's maintenance
    Aviso            // the warning "¡No existe la cuenta!"
};

struct TPiezasMaestro
{
    bool Foto = false;
    // The master's own detail table and its column that holds the master's key.
    QString TablaDetalle, CampoDetalle;
    QString TituloDetalle; // the label above its grid (none when empty)
    // Detail rows numbered one after another in CampoLinea (an agent's
    // commissions): a new row takes the number after the master's highest,
    // so that a number left by a deleted row is never taken again while a
    // higher one stands. The grid's name and columns (field, title).
    QString CampoLinea, RejillaLineas;
    QList<QPair<QString, QString>> ColumnasLineas;
    // The header-and-lines window (a central and its members): "Aceptar"
    // saves the header without starting another, then the line, which goes
    // on to a further line; entering the lines saves the header; Ctrl+Delete
    // deletes a line; "Cancelar" cancels the line, then the header.
    bool CabeceraYLineas = false;
    // The noun of the repeated-CIF question ("Agente"); empty: no question.
    QString NombreCIF;
    QString SiguienteCIF; // the control the focus goes on to on "SI"
    // The field holding a ledger account: the rule on leaving its edit or
    // grid column and before every post, and the search (F2, double click).
    // Empty: no ledger account.
    QString CuentaContable;
    TCuentaAusente CuentaAusente = TCuentaAusente::OfrecerCreacion;
    QList<TEditorINI> EditoresINI;
    // The contact persons (CONTACTO): the button that maintains them and the grid of the record's.
    bool Contactos = false;
    // The web user: the button, and the owner prefix of the user's code ("AG"); empty: no button.
    QString PrefijoUsuarioWeb;
    // The field of a mail address: a button beside its edit opens the mail
    // client on it. Empty: no button.
    QString CorreoElectronico;
    // The analysis groups (GRANTAB): the grid of the record's groups, offered
    // among the groups of this profile ("Agente"); empty: no grid.
    QString PerfilGrupoAnalisis;
};

struct TDeclaracionMaestro
{
    enum class TDisposicion
    {
        Ficha,
        Rejilla
    };
    enum class TDimension
    {
        AlturaAjustada, // the height fitted to the navigator panel
        Estandar,       // the program's standard dimensions
        Diseno          // as designed
    };
    enum class TSalidaClave
    {
        Consulta, // the typed key is looked up, the record kept
        Reinicio  // the new record starts again with the typed key
    };
    QString Nombre; // the form name the master is registered and opened by
    QString Caption;
    QString Tabla;
    QString CampoClave = QStringLiteral("Codigo");
    // A key of two parts: the first part's field (CampoClave the second's);
    // empty for a key of one field.
    QString CampoClaveP1;
    TDisposicion Disposicion = TDisposicion::Ficha;
    TDimension Dimension = TDimension::Diseno;
    TSalidaClave SalidaClave = TSalidaClave::Consulta;
    int Ancho = 560, Alto = 400;
    // The table keeps its plain name (no owner prefix).
    bool MantenerNombreTabla = false;
    // The range of a numeric key; by the key's type when not given.
    std::optional<QPair<qint64, qint64>> RangoClave;
    // A numeric key gets the next free value (not when the user types it).
    bool Contador = true;
    // Before a post only the selected column's value list is checked.
    bool ComprobarSoloColumnaSeleccionada = false;
    // Grid: a typed key that exists already is refused and the row kept (by
    // default the row starts again with the typed key).
    bool ClaveConsultadaEnRejilla = false;
    // The table is read again after each post, so that the row takes its place.
    bool RefrescarTrasGrabar = false;
    // "Eliminación &Múltiple..." reads the table again afterwards.
    bool RefrescarTrasEliminacionMultiple = true;
    // The window refuses to close while its record is edited (by default it
    // asks whether to save it).
    bool CierreSoloSinEdicion = false;
    // The records have no electronic documentation: its item stays disabled.
    bool DocumentacionElectronica = true;
    QString AvisoModificacion = QStringLiteral("¡El registro no ha sido modificado!");
    // The warning of a new record whose post from "Aceptar" failed on its key.
    QString AvisoAlta = QStringLiteral("¡ Este registro ya existe !");
    // The question before a record is deleted.
    QString PreguntaEliminacion = QStringLiteral("¿ Está seguro de querer eliminar el registro ?");
    QList<TColumnaMaestro> Columnas;
    // The pages of the field layout: component name and caption, in order.
    QList<QPair<QString, QString>> Paginas;
    // The panel above the header that holds the master's own action buttons.
    QString BarraAcciones;
    QList<QPair<QString, QString>> Defectos;
    TPiezasMaestro Piezas;
};

// The warning of a changed record that could not be saved, as most masters give it.
extern const QString AvisoModificacionOtroUsuario;
// The same warning as the grids of codes give it.
extern const QString AvisoRegistroNoGrabable;
// "SI", "NO".
const QStringList &ValoresSiNo();
// A value list written as UTF-8 literals.
QStringList ListaValores(std::initializer_list<const char *> Valores);

// A lookup column shows Resultado of the row of Tabla whose Clave equals
// this table's Campo; choosing a row writes its key there.
struct TLookupMaestro
{
    const char *Tabla = "";
    const char *Resultado = "";
    const char *Campo = "";
    const char *Clave = "Codigo";
};

struct TOpcionesColumna
{
    const char *Formato = ""; // display format of a number
    int Ancho = 0;            // grid width in characters (0: the field's)
    int Alto = 0;             // field layout: a memo this high (0: one line)
    QStringList Valores;      // the list offered
    bool SoloValores = false; // the value must be one of the list
    const char *Defecto = ""; // a new record's value (none when empty)
    TLookupMaestro Lookup;    // shows a row of another table (none without Tabla)
};

// A column that holds "SI" or "NO" and nothing else, new records taking Defecto.
TOpcionesColumna SoloSiNo(const char *Defecto);

// The commercial pages of a document window (an order, a quotation, a
// delivery note), in this order: "Descuentos" (the four discounts, then the
// document's own columns), "Moneda", the freight page (PagTransporte),
// "Embalaje" and "Agente". What differs from one document to another is said
// here: its own columns, the freight page's caption, the incoterms offered
// and the two columns each document has always shown in a place of its own.
struct TPaginasComerciales
{
    struct TColumna
    {
        const char *Campo;
        const char *Titulo;
        TOpcionesColumna Opciones = {};
    };
    QList<TColumna> Descuentos; // after the four discounts
    const char *TituloTransporte = "Portes";
    QStringList Incoterms;      // the terms offered (none: typed freely)
    QList<TColumna> Transporte; // after the freight page's own columns
    // The forwarder's code and the packing marks stand before these columns of their pages.
    const char *CodigoReexpedidorAntesDe = "Incoterms";
    const char *MarcasAntesDe = "Volumen";
};

class TMaestro
{
public:
    TMaestro(const char *Nombre, const char *Tabla, const char *Caption);

    operator TDeclaracionMaestro() const & { return d_; }
    operator TDeclaracionMaestro() && { return std::move(d_); }

    // ---- the window ----
    TMaestro &Rejilla(); // one row per record (by default a record's fields)
    TMaestro &Tamano(int Ancho, int Alto);
    TMaestro &DimensionEstandar();
    TMaestro &AlturaAjustada();
    // The columns declared after it go on this page (the first ones: the header).
    TMaestro &Pagina(const char *Nombre, const char *Titulo);
    TMaestro &BarraAcciones(const char *Nombre);
    // ---- the key ----
    TMaestro &Clave(const char *Campo); // by default Codigo
    // A key of two parts, each with its own edit and its own exit check; in
    // the header each part starts a row with the columns declared after it.
    TMaestro &Clave(const char *CampoP1, const char *Campo);
    TMaestro &RangoClave(qint64 Minimo, qint64 Maximo);
    TMaestro &SinContador(); // the user types every key
    // A typed key that exists already starts the new record again with it.
    TMaestro &ReiniciarConClave();
    // Grid: a typed key that exists is refused, the row kept as typed.
    TMaestro &ConsultarClaveEnRejilla();
    // ---- the table and its checks ----
    TMaestro &MantenerNombreTabla();
    TMaestro &ComprobarSoloColumnaSeleccionada();
    TMaestro &RefrescarTrasGrabar();
    TMaestro &SinRefrescoTrasEliminacionMultiple();
    TMaestro &CierreSoloSinEdicion();
    TMaestro &SinDocumentacionElectronica();
    TMaestro &AvisoModificacion(const QString &Aviso);
    TMaestro &AvisoAlta(const char *Aviso);
    TMaestro &PreguntaEliminacion(const char *Pregunta);
    // A default of a field that no column shows.
    TMaestro &DefectoCampo(const char *Campo, const char *Valor);

    // ---- the columns, in their order ----
    TMaestro &Columna(const char *Campo, const char *Titulo, const TOpcionesColumna &Opciones = {});
    // The address, tax identifier, telephone and fax of a person or firm,
    // as their masters show them (Direccion ... Fax).
    TMaestro &ColumnasDireccion();
    // A document's commercial pages, before the pages of its own.
    TMaestro &PaginasComerciales(const TPaginasComerciales &Paginas);

    // ---- pieces ----
    TMaestro &Foto();
    TMaestro &Detalle(const char *Tabla, const char *CampoClaveMaestro, const char *Titulo = "");
    // The detail's rows numbered in CampoLinea, shown in the grid NombreRejilla.
    TMaestro &Lineas(const char *CampoLinea, const char *NombreRejilla,
                     std::initializer_list<std::pair<const char *, const char *>> Columnas);
    TMaestro &CabeceraYLineas();
    TMaestro &CIFRepetido(const char *Nombre, const char *ControlSiguiente);
    TMaestro &CuentaContable(const char *Campo, TCuentaAusente Ausente = TCuentaAusente::OfrecerCreacion);
    TMaestro &EditorINI(const char *Campo, const QString &Defectos, const QString &Opciones = {});
    // A settings memo whose keys each take "SI" or "NO", "NO" when missing.
    TMaestro &EditorINISiNo(const char *Campo, std::initializer_list<const char *> Claves);
    TMaestro &Contactos();
    TMaestro &UsuarioWeb(const char *Prefijo);
    TMaestro &CorreoElectronico(const char *Campo = "DirecCorreoElectronico");
    TMaestro &GruposAnalisis(const char *Perfil);

private:
    // The column of Campo moved before the column of AntesDe.
    void MoverColumna(const QString &Campo, const QString &AntesDe);

    TDeclaracionMaestro d_;
};

} // namespace qvn
