// The main data module (global instance ModuloDatos): a plain class with no
// widgets that the main form creates at start-up and again at each company
// activation. Its creation adds the first administrator to an empty user
// table (Usuario), places Empresa on the active company and loads the
// company's general parameters (masks, VAT rates) through ParamGenerales,
// whose calculated fields tell the company's tax-reporting regimes, and the
// base currency through Moneda. It holds the login and the access rights, the
// per-user settings, the texts by language, the generic record read by key,
// the user activity file and the application incidents. It reaches the
// databases through the connections of the service form (QVNConexiones.h):
// "Database" (the active company) and "DatabaseGeneral".
#pragma once

#include "DialogosComunes.h"
#include "PeticionesDialogos.h"
#include "SesionAplicacion.h"

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <platform/base/TDataModule.h>

class QImage;
class QPainter;
class QRect;

namespace qvn {
class TADOQuery;
class TComponent;
class TDataSet;
class TField;
class TQVNDatabase;
class TQVNDataSource;
class TQVNQuery;
class TQVNTable;
class TAlmacenCertificados;
namespace sql {
class Connection;
}
} // namespace qvn

namespace qvn {

// "Total", "Solo Lectura" or "Ninguno".
inline const QString AccesoTotal = QStringLiteral("Total");
inline const QString AccesoSoloLectura = QStringLiteral("Solo Lectura");
inline const QString AccesoNinguno = QStringLiteral("Ninguno");

// The code the first administrator gets when the command line names none.
inline const QString CodigoAdministradorInicial = QStringLiteral("ADMIN");

// The calculated fields of the general parameters: "SI"/"NO" texts except
// the tax authority itself.
struct TRegimenesTributarios
{
    QString OrganismoTributario;
    QString TieneTicketBAI;
    QString TieneTicketBAITransitorio;
    QString TieneBATUZ;
    QString TieneBATUZTransitorio;
    QString TieneBATUZEnFacturacion;
    QString TieneSDH;
    QString TieneLOGSDH;
    QString TieneDeCA;
    QString TieneLOGDeCA;
};
// The regimes of a tax authority text ("(T)" marks a transitional regime);
// the two configuration texts are those of the invoicing parameters, read
// for their "SDH" and "DeCA" sections.
TRegimenesTributarios CalcularRegimenesTributarios(const QString &Organismo, const QString &CfgOrganismoTributario,
                                                   const QString &CfgTransporte);

class TModuloDatos : public TDataModule
{
    QVN_PUBLISHED
public:
    // Runs ModuloDatosCreate; sets the global instance ModuloDatos.
    explicit TModuloDatos(TComponent *AOwner = nullptr);
    ~TModuloDatos() override;

    // Creation and general parameters. False when the run cannot go on (the
    // first administrator got no key); the message has been shown.
    bool ModuloDatosCreate();
    bool CreacionCorrecta() const { return creacionCorrecta_; }
    // PARAGENE of the active company (open once a company is active), with
    // persistent fields named ParamGenerales + column and the calculated
    // fields of the regimes (ParamGeneralesOrganismoTributario, ...).
    TQVNTable *ParamGenerales = nullptr;
    void ParamGeneralesAfterPost();
    // The other tables of the module. Usuario, Empresa and IncAplicacion are
    // on the general database; Empresa sits on the active company's row.
    TQVNTable *Usuario = nullptr;
    TQVNTable *Empresa = nullptr;
    TQVNDataSource *DSEmpresa = nullptr;
    TQVNTable *IncAplicacion = nullptr;
    TQVNTable *Responsabilidad = nullptr;
    TQVNTable *GATablas = nullptr;
    TQVNTable *GAnalisis = nullptr;
    TQVNTable *RegistroAccesos = nullptr;
    TQVNTable *Moneda = nullptr;
    TQVNDataSource *DSMoneda = nullptr;
    // The header and line tables a listing fills for export, on no table
    // until it points them at one; the preview exports them while open.
    TQVNTable *QR_Export_Table = nullptr;
    TQVNTable *QR_Export_LTable = nullptr;
    TQVNDataSource *DSQR_Export_Table = nullptr;
    TQVNQuery *Query1 = nullptr;
    // VAT and equivalence-surcharge rates 1 to 5 of the company, exact.
    std::array<Decimal, 6> PorcentajeIVA{};
    std::array<Decimal, 6> PorcentajeRgo{};
    int CodigoOperario = 0;
    bool BufferActivado = false;
    bool EsEliminacionMultiple = false;
    QStringList BufferDatabaseTXT;
    QStringList BufferGeneral;
    QStringList ListaRejillasCambiadas;
    QStringList ListaErrores;
    // Used instead of the company's tax authority when ModoDemo holds "TicketBAIDemo".
    QString OrganismoTributarioDemo;
    // The tax-reporting regimes of the active company, as the calculated
    // fields of the general parameters show them.
    TRegimenesTributarios RegimenesTributarios();
    // OnCalcFields of ParamGenerales: fills the calculated fields of the row
    // (those named OrganismoTributario, TieneTicketBAI, ... the dataset carries).
    void ParamGeneralesCalcFields(TDataSet *DataSet);
    // The text of a field of ParamGenerales; empty while it is closed or
    // has no such field.
    QString CampoParamGenerales(const QString &Campo);

    // Login and rights.
    bool AccesoAutorizado(QString &CodUsuario);
    bool AccesoEmpresaAutorizado(const QString &CodUsuario, int CodigoEmpresa);
    bool AccesoProgramaAutorizado(const QString &CodUsuario, const QString &TituloPrograma,
                                  const QString &Opciones = {});
    QString TipoAccesoPrograma(const QString &CodUsuario, const QString &TituloPrograma, const QString &Opciones = {});
    bool EsProgramaDeActivacionInicial(const QString &CodUsuario, const QString &TituloPrograma);
    bool EsUsuarioAdministrador(const QString &CodUsuario, const QString &Opciones = {});
    bool EsUsuarioConfigurador(const QString &CodUsuario, const QString &Opciones = {});
    bool EsCampoNoVisibleUsuarioActual(const QString &NombreCampo) const;
    // The one writer of USUARIO.ClaveAcceso: stores the key's salted hash
    // (an empty key stores the empty text: the user signs in without one).
    bool GrabarClaveAcceso(const QString &CodUsuario, const QString &Clave);

    // Per-user settings.
    QString GetCodigoUsuarioPerfil(const QString &CodUsuario);
    QString LeerConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                     const QString &ValorPorDefecto);
    void GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable, const QString &Valor);

    // Texts by language.
    QString GetMsgIdioma(const QString &ClaveTexto, const QString &Valores = {}, const QString &Idioma = {});
    QString GetMsgIdiomaRecursivo(const QString &ClaveTexto, const QString &Valores, const QString &Idioma,
                                  const QString &Opciones);
    QString GetCamposIdioma(const QString &Campos, const QString &Idioma = {});

    // Records and tables.
    // Generic record services: a row named by its key text Posicion (";"
    // list, as PosicionActual writes it) in a table component or, in the
    // "SinTabla" forms, a table name (shared tables on the general database).
    // Values are quoted by Entrecomillar or bound. They never raise: a failed
    // read gives an invalid variant or false. Editing or deleting a missing
    // row answers true (callers that must know test ExisteRegistroSinTabla).
    bool ExisteRegistro(TDataSet *Tabla, const QString &Posicion);
    // "ClaveParcial": key parts with an empty value are left out.
    bool ExisteRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Opciones = {});
    bool ExisteRegistroSinTablaIndiceAlt(const QString &NombreTabla, const QString &Posicion, const QString &Indice);
    // The distinct values of the first of Campos (";"-separated) in a company
    // table, in their order, each followed by the separator (CR LF, or the
    // "Separador" line of Opciones when Opciones is given); then each of
    // ValoresFijos (";"-separated, up to the first empty one) not yet listed.
    // A query error leaves the list as far as it got.
    QString ListaParaComboBox(const QString &NombreTabla, const QString &Campos, const QString &ValoresFijos,
                              const QString &FiltroWhere, const QString &Opciones);
    // Moves the table to the first row whose fields Campos hold Posicion.
    bool LocalizarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos);
    bool LocalizarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos);
    // Values of Campos (all when empty) of the row with key Posicion, as a
    // list of texts. A last key value "Ant:" + value answers the row before
    // it under the same leading key. Keys of more than four fields are not searched.
    QVariant MirarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos);
    // Values of Campos (";" list; all when empty) of the row of NombreTabla
    // whose primary key is Posicion (";" list): a list of texts, or an
    // invalid variant when there is no such row.
    QVariant MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos);
    // Values of Campos of the first row (in CamposPosicion order) whose fields
    // CamposPosicion hold ValoresPosicion; memo line breaks come back as "·".
    QVariant ConsultarRegistro(TQVNTable *Tabla, const QString &CamposPosicion, const QString &ValoresPosicion,
                               const QString &Campos);
    QVariant ConsultarRegistroSinTabla(const QString &NombreTabla, const QString &CamposPosicion,
                                       const QString &ValoresPosicion, const QString &Campos);
    bool EditarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos, const QString &Valores);
    bool EditarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos,
                                const QString &Valores);
    bool EliminarRegistro(TQVNTable *Tabla, const QString &Posicion);
    bool EliminarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion);
    static QString NombreTablaReal(const QString &NombreTabla);
    // The table a dataset shows: a table's name, or the first table after
    // " FROM " of a query's text; empty for any other dataset.
    static QString NombreTablaDataSet(const TDataSet *Tabla);
    bool AbrirEIniciarTablaOK(TQVNTable *Tabla);

    // Services for forms (ModuloDatosServicios.cpp).
    // Valor at the rate (0 counts as 1; divided when rates are stored
    // inverted), rounded halves away from zero to the base currency or to
    // "DecimalesMoneda=n" of the options unless they hold "SinRedondeo"
    // (a product then keeps every decimal, a quotient DecimalesCambioSinRedondeo
    // or the value's own when more). Exact; the double form is its edge.
    Decimal ValorAlCambio(const Decimal &Valor, const Decimal &Cambio, const QString &Opciones = {});
    double ValorAlCambio(double Valor, double Cambio, const QString &Opciones = {});
    static constexpr int DecimalesCambioSinRedondeo = 10;
    // An amount text with its "D" and "H" marks, in the third numeric mask.
    QString ConversionAMonedaAlternativa(const QString &Valor, const QString &Modo = {});
    // The index of a table by its suffix: table + "_" + suffix ("_Clave1" for
    // none or "<Primary>"); the suffix itself on an open table without index fields.
    static QString IndexNameReal(const TQVNTable *Tabla, const QString &Sufijo);
    static bool CambiarIndiceTabla(TQVNTable *Tabla, const QString &Indice);
    // Fields of the target take the text of the same-named source fields
    // (Campos: ";" list; all when empty). "NoCopiarBlancos" skips empty texts.
    static void CopiaCamposCoincidentes(TDataSet *Origen, TDataSet *Destino, const QString &Campos,
                                        const QString &Opciones = {});
    // Copies the rows of the source's range to the same table of the target's
    // database: "Agregar" (new keys only), "Sustituir" (existing keys only) or
    // "Agregar/Sustituir". One transaction on the target's connection (the
    // caller's, when open); a failure leaves the target as it was and raises.
    void CopiarRegistros(TQVNTable *TablaOrigen, TQVNTable *TablaDestino, const QString &Modo);
    // Re-reads a browsing dataset keeping its position (a table by its key;
    // "Apertura/Cierre" re-queries or reopens other datasets). Errors are ignored.
    static void RefrescarTabla(TDataSet *Tabla, const QString &Modo = {});
    // The user names of the server's current processes, one per line, sorted.
    QString GetNombreUsuariosRed();
    QString NombreEmpresaListados() const;
    // The search table of a control: lines control=table of BUSQUEDA.TXT in
    // the working folder; an empty table removes the control's line.
    QString GetTablaBusqueda(const QString &NombreControl);
    void SetTablaBusqueda(const QString &NombreControl, const QString &NombreTabla);

    // Key fields of an index (";" list, no final ";"): an index name with "_"
    // is physical, else table + "_" + name, empty meaning the primary key
    // ("_Clave1"). Catalogue queries are cached while the module is active,
    // except for temporary tables.
    QString NombreCamposIndice(const QString &NombreTabla, const QString &NombreIndice = {});
    QString NombreCamposIndice(TQVNTable *Tabla, const QString &NombreIndice = {});
    // Fields of the primary key, whatever index is named.
    int NumeroCamposIndice(const QString &NombreTabla, const QString &NombreIndice = {});
    int NumeroCamposIndice(TQVNTable *Tabla, const QString &NombreIndice = {});
    // The table's columns (";" list) in column order; "CfgExtendida" adds
    // ",type,length" to each, "SinMemos" leaves text columns out.
    QString NombreCamposTabla(const QString &NombreTabla, const QString &Opciones = {});
    // The same, one column per line ("Sin Campos Memo" read as "SinMemos").
    QString ListaCamposTabla(const QString &NombreTabla, const QString &Condiciones = {});
    // "Table", "Trigger", "Function", "Stored Procedure", "View" or "Other";
    // general-database objects are asked again on the general database.
    QString TipoObjetoSQLServer(const QString &NombreObjeto, const QString &NombreDatabase);
    // The signed-in user's preferred search index of the table (setting
    // "IndicesBusqueda", Tabla:Numero entries), or -1.
    int IndiceBusquedaUsuario(const QString &NombreTabla);

    // Key text of the current row: its primary-key values in key order, each
    // followed by ";" (a date-time key field named ...Hora... as a time).
    // Tables, queries (the first table after FROM); other datasets give "".
    QString PosicionActual(const TDataSet *Tabla);
    // Key text of the last row under the current row's parent key, widening
    // the parent key while no row is found; "" on any failure.
    QString PosicionUltima(TQVNTable *Tabla);
    // The current row's primary-key values (a list; invalid without key fields).
    QVariant GetPosicion(TQVNTable *Tabla);
    bool GotoPosicion(TQVNTable *Tabla, const QVariant &Posicion);
    // Position mark: [index name, key text of the first row, of the last row,
    // primary-key values of the current row...]; IrAPosicion restores the
    // index, the key span (whole days for dates, about a second for times) and
    // the row. A failing range or locate raises.
    QVariant MarcarPosicion(TQVNTable *Tabla);
    bool IrAPosicion(TQVNTable *Tabla, const QVariant &Marca);
    // 0-based position of the field in the table's field list; 0 when missing (the last match wins).
    int IndiceCampo(TQVNTable *Tabla, const QString &Campo);
    // Puts the table on its last row (in its range and index order).
    void SituarCursorEnUltimoRegistro(TQVNTable *Tabla);

    // Series numbering. A series code is the leading digits of every number
    // of the series; its block has NumeroDigitos digits. Blocks are 64-bit.
    qint64 GetSerie(qint64 NumeroDocumento, const QString &FuncionSerie);
    void GetRangoSerie(qint64 CodigoSerie, qint64 &MinValue, qint64 &MaxValue);
    QString GetFuncionSerie(qint64 CodigoSerie);
    QString GetSerieSolapada(const QString &CodigoSerie);
    QString GetSerieSolapada(const QString &CodigoSerie, int NumeroDigitos);
    // The server's date ("Date": dd/mm/yyyy), time ("Time": hh:mm:ss) or both
    // ("DateTime", the default), read in one statement.
    QString GetServerDateTime(const QString &Opciones = {});
    // Named locks of the company database, held by the engine's session (its
    // end or crash releases them); a LOCKTAB row per name is created on first
    // use. A name held by another program is refused after the busy time-out
    // with the engine's locked error. Another name while one is held is taken
    // too; the same name again does not nest. LockTableOFF releases all, and
    // so does freeing the module.
    void LockTableON(const QString &Funcion);
    void LockTableOFF();
    // Runs an INSERT with NombreVariable replaced by a number, raising the
    // number while the primary key is taken, at most "MaxIteraciones=" times
    // (100; "Ilimitadas": MaxIteracionesIlimitadas). Returns the number
    // stored, or the error text of the last attempt; only a primary-key clash
    // is retried, and any other failure marks an open transaction failed.
    QString DoInsertarRegistro(const QString &SentenciaSQL, const QString &NombreVariable, qint64 ValorInicial,
                               const QString &Opciones = {});
    // The same for an INSERT with placeholders: the number is bound at
    // placeholder IndiceNumero (from 0) and Valores at the others, in order.
    QString DoInsertarRegistro(const QString &SentenciaSQL, const QVariantList &Valores, int IndiceNumero,
                               qint64 ValorInicial, const QString &Opciones = {});
    static constexpr int MaxIteracionesIlimitadas = 1000000;

    // Line counters: the highest counter (last key field) under the current
    // row's parent key, within ValorMin..ValorMax (-1: no bound), plus
    // Incremento; a text counter counts its numeric texts as integers.
    int ContadorLinea(TQVNTable *Tabla, int Incremento = 1, int ValorMin = -1, int ValorMax = -1);
    // The highest first key field of the table, plus Incremento.
    int ContadorLinea(const QString &NombreTabla, int Incremento = 1);

    // SUM of Columna over the rows whose fields Campos (";" list; empty: the
    // current index's key fields) hold Valores; empty values add no
    // condition. 0 on any error. Exact (the column's own decimals); the double
    // forms are its edge.
    Decimal SumaColumnaTablaExacta(TQVNTable *Tabla, const QString &Campos, const QString &Valores,
                                   const QString &Columna);
    Decimal SumaColumnaTablaSinTablaExacta(const QString &NombreTabla, const QString &Campos, const QString &Valores,
                                           const QString &Columna);
    double SumaColumnaTabla(TQVNTable *Tabla, const QString &Campos, const QString &Valores, const QString &Columna);
    double SumaColumnaTablaSinTabla(const QString &NombreTabla, const QString &Campos, const QString &Valores,
                                    const QString &Columna);
    // Frees the line number of the bookmarked row: it and every later line of
    // its parent key move one number up, in one transaction (joining the
    // caller's). On failure it warns "¡ Se ha producido un error insertando la
    // línea !", answers false and the lines stay as they were (an open
    // transaction of the caller is marked failed).
    bool InsertaLineaTablaOK(TQVNTable *Tabla, const QByteArray &Posicion);

    // Posts the dataset's row; while the post fails on the primary key, the
    // row is posted again with the next number in Campo (at most
    // MaxReintentosGrabacion times). Any other failure, or the bound reached,
    // reaches the caller as the plain post's error, with an open transaction
    // marked failed. A number that had to change is told to the user.
    void GrabarRegistroSeguro(TDataSet *Tabla, TField *Campo);
    static constexpr int MaxReintentosGrabacion = 100;
    // The table's column list (NombreCamposTabla with the same options) joined by ",".
    QString GetClausulaSELECTTabla(const QString &NombreTabla, const QString &Opciones = {});
    // Moves a query showing one row of a table to another row by its first
    // field: "Primero", "Ultimo", "Siguiente", "Anterior", "Actual" (the last
    // two also with "=" + key). Answers "", "Primer_Registro",
    // "Ultimo_Registro" or "Registro_No_Encontrado"; "Silenciosa" tells nothing.
    QString NavegarDataSet(TQVNQuery *Query, const QString &Accion, const QString &Opciones = {});
    // Re-runs the query on "table|Campo=Valor|..." with equality conditions;
    // true when a row came back. "RequestLive", "SinMemos".
    bool BuscarEnQuery(TQVNQuery *Query, const QString &Parametros, const QString &Opciones = {});
    // OnGetText of number fields: nothing for 0.
    void GetTextInteger(TField *Sender, QString &Text, bool DisplayText);

    // Deletes every active (filtered, ranged) row of the dataset after two
    // questions and the caller's own (MensajeConfirmacion, when given); the
    // per-row messages are collected in the message list and offered at the
    // end. False when a row could not be deleted.
    bool EliminacionMultipleRegistros(TDataSet *Tabla, const QString &MensajeConfirmacion = {});
    // Deletes the rows of the query's table chosen in the pre-selection
    // dialog, each located in the query by its key. Always false.
    bool EliminacionMultipleRegistros(TQVNQuery *Tabla);
    // "WHERE " + the from/to conditions the user chose for the table's
    // columns, "" when none, or "Cancelar". ValoresDesdeHasta holds one line
    // "from|to" per column ("FormatoINI": Campo=from|to lines); "SinInterfaz"
    // takes them as they are, else the from/to dialog edits them;
    // "CamposCualificados" puts the alias or table in front of each column.
    QString GetClausulaWHERETabla(const QString &NombreTabla, QString &ValoresDesdeHasta,
                                  const QString &InstruccionesCampos = {}, const QString &Opciones = {});

    // The record clipboard (BufferRegistroCopiado, kept for the whole run).
    // By position: every field followed by "|" (a "|" inside a value becomes a blank).
    QString CopiarRegistroAlBuffer(TDataSet *DataSet);
    // Name=Value entries of the fields with a value, by "|" or, under
    // "FormatoINI", by CR LF (line breaks inside values as "·");
    // "SoloCamposTabla" skips calculated fields.
    QString CopiarRegistroAlBufferConNombres(TDataSet *DataSet, const QString &Opciones = {});
    // Assigns the positional buffer to the fields, putting the dataset in
    // edit first; "SinIndices" skips the fields of the current index.
    void PegarRegistroDelBuffer(TDataSet *DataSet, const QString &Opciones = {});
    static QString BufferRegistroCopiado;
    // Drives the service form's progress window ("ON" opens, "OFF" closes);
    // title and message are translated ("..." and what follows kept).
    void MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                         const QString &Valor = {});

    // Services of the shell and the dialogs the module uses without
    // depending on them; the shell installs them. Until then the message
    // list is not kept, nothing is shown, and the from/to dialog answers "Cancelar".
    struct TGanchosModulo
    {
        std::function<void(const QString &Modo)> InicializarListaMensajes;
        std::function<QString()> ListaMensajes;
        std::function<void(const QString &Titulo, const QString &Texto)> VisualizarDetalle;
        std::function<void(const QString &Funcion, const QString &Titulo, const QString &Mensaje, const QString &Valor)>
            MensajeProgreso;
        // The from/to dialog: parameters and the current lines in, the edited lines out.
        std::function<QString(const QString &Parametros, const QString &Lineas)> SeleccionDesdeHasta;
        // The generic record editor (MantenimientoRegistro): Name=Value lines
        // after Accept, "" otherwise.
        std::function<QString(const QString &Parametros, const QString &Datos)> MantenimientoRegistro;
        // The generic list editor and chooser (MantenimientoLista): rows by
        // line, fields by "|"; the rows the dialog answers.
        std::function<QString(const QString &Parametros, const QString &Datos)> MantenimientoLista;
        // The field-list viewer and the INI-record editor: true when accepted,
        // the rows then hold what the user left in them.
        std::function<bool(TPeticionVisorCampos &Peticion)> VisorCampos;
        std::function<bool(TPeticionRegistroINI &Peticion)> EditorRegistroINI;
        // The option chooser: the chosen lines (CR LF), a text beginning
        // "Cancelar" when cancelled.
        std::function<QString(const QString &Parametros, const QStringList &Opciones)> SeleccionOpciones;
        // Creates the registered form of that name, sets its published
        // properties, shows it modally and frees it; false when no class of
        // that name is registered.
        std::function<bool(const QString &NombreForm, const QList<QPair<QString, QVariant>> &Propiedades)>
            AbrirFormModal;
    };
    static TGanchosModulo &Ganchos();

    // Adding with duplication and documents copied under a new number
    // (ModuloDatosDuplicacion.cpp). PosicionRegistroDuplicacion is a key text
    // as PosicionActual writes it.
    // The new row of Tabla takes every non-key field of that row; errors end it silently.
    void AgregarConDuplicacion(TQVNTable *Tabla, const QString &PosicionRegistroDuplicacion);
    void AgregarConDuplicacion(TQVNQuery *Tabla, const QString &PosicionRegistroDuplicacion);
    // The field Campo of the current row takes its value in that row; errors are ignored.
    void DuplicarValorCampo(TQVNTable *Tabla, const QString &Campo, const QString &PosicionRegistroDuplicacion);
    static bool EsTablaVacia(TDataSet *Tabla);
    // Whether the field's display text is one of the allowed values of the
    // sender (a grid's columns bound to its selected field, or a data combo
    // box's items), letter case counting; other senders accept anything.
    bool ValidacionPickList(TComponent *Sender, TField *Campo);
    // The allowed values of a control, read by the form layer, which
    // installs the reader: one entry per grid column bound to the field (when
    // it is the grid's selected field) or the combo box's items.
    struct TValoresPermitidos
    {
        bool EsColumna = false;
        QString Titulo; // the column's title
        QStringList Valores;
    };
    static std::function<QList<TValoresPermitidos>(TComponent *Sender, TField *Campo)> &LectorValoresPermitidos();
    // A document (the header's current row and every row of each lines
    // table's range) copied under new header key values, given in
    // ValorPorDefecto (";" list, "$ValorEnBlanco$" for an empty value) or
    // asked. One transaction (joining the caller's) with the responsibility
    // copies: "" when stored, "Cancelada" when the user gave up, "Error: " +
    // reason when nothing was stored. The header moves to the new row.
    QString DuplicarCabecerasLineas(TQVNTable *TablaCabecera, TQVNTable *TablaLineas);
    QString DuplicarCabecerasLineas(TQVNTable *TablaCabecera, TQVNTable *TablaLineas, const QString &ValorPorDefecto);
    QString DuplicarCabecerasLineasX(TQVNTable *TablaCabecera, const QList<TQVNTable *> &TablaLineas);
    QString DuplicarCabecerasLineasX(TQVNTable *TablaCabecera, const QList<TQVNTable *> &TablaLineas,
                                     const QString &ValorPorDefecto);
    // The same on queries: rows are written by INSERT statements into the
    // first table after FROM of each query.
    QString DuplicarCabecerasLineas(TQVNQuery *TablaCabecera, TQVNQuery *TablaLineas);
    QString DuplicarCabecerasLineas(TQVNQuery *TablaCabecera, TQVNQuery *TablaLineas, const QString &ValorPorDefecto);
    QString DuplicarCabecerasLineasX(TQVNQuery *TablaCabecera, const QList<TQVNQuery *> &TablaLineas);
    QString DuplicarCabecerasLineasX(TQVNQuery *TablaCabecera, const QList<TQVNQuery *> &TablaLineas,
                                     const QString &ValorPorDefecto);
    // Deletes what is attached to the current row of any table (responsibility,
    // electronic documentation, stored files, analysis groups, contacts,
    // relations, extra data) in one transaction joining the caller's: every
    // statement runs, each failure is told, and any failure undoes them all (false).
    bool EliminarRegistrosAsociados(TQVNTable *Tabla);
    // The statements of EliminarRegistrosAsociados for a plain table name
    // and a row's key text, each with what it deletes ("Contactos", ...).
    static QList<QPair<QString, QString>> SentenciasRegistrosAsociados(const QString &NombreTabla,
                                                                       const QString &Clave);
    // The key text attached rows carry: the first n fields of the row (n of
    // the current index) by "|", without a final "|".
    static QString ClaveDocumento(const TQVNTable *Tabla);

    // Row snapshots and the change test (ModuloDatosValoresAnteriores.cpp).
    // One "Name=value" text per field; invalid without fields.
    QVariant GuardaValoresAnterioresRegistro(TDataSet *Tabla);
    // Whether any field of Campos (";" list) differs from the snapshot;
    // always true while inserting or without a snapshot.
    bool HaCambiadoValorCampo(TDataSet *Tabla, const QString &Campos, const QVariant &DatosAnteriores);
    QString ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores);

    // Generic editors of a row of any table and of Name=Value lines
    // (ModuloDatosMantenimiento.cpp). MantenerRegistroSinTabla creates
    // ("Insertar", the default) or edits ("Editar") one row of NombreTabla:
    // the key values of Clave and the fields of CamposASolicitar (";" list;
    // "TABLE>Field" offers that table's values) with ValoresPorDefecto; true
    // when it was stored.
    bool MantenerRegistroSinTabla(const QString &NombreTabla, const QString &Clave, const QString &CamposASolicitar,
                                  const QString &ValoresPorDefecto, const QString &Modo = {},
                                  const QString &NombreBaseDatos = {});
    // The defaults give the rows and their order, a name also in
    // LineasRegistroINI takes its value (an empty one too); other names are
    // dropped. OpcionesLineas: Name=a,b (a pick list), Name=ELLIPSIS,
    // Name=ELLIPSIS_VALORES:a,b; Parametros: "Formato", "Descripcion",
    // "Accion=CancelacionEfectiva" (cancelling answers "Cancelada", else the
    // merged lines). The result is Name=Value lines, each ending in CR LF.
    QString EditarRegistroINI(const QString &LineasRegistroINIPorDefecto, const QString &LineasRegistroINI,
                              const QString &Titulo, const QString &TituloColumnas, const QString &OpcionesLineas,
                              const QString &Parametros);
    QString MantenerRegistroInstrucciones(const QString &LineasInstrucciones, const QString &ValoresPorDefecto);

    // Document responsibility and rights (ModuloDatosResponsabilidad.cpp).
    // Keys ending in "|" are looked up first without it, then whole.
    // Element i answers the i-th field of Campos (";" list; all columns and
    // the three operator names when empty); Null when there is no record.
    QVariant MirarRegistroResponsabilidad(const QString &NombreTabla, const QString &ClaveTabla, const QString &Campos);
    // Copies the source row's record to the destination row; false (after
    // the warning) when the copy could not be stored, true otherwise.
    bool AsignaResponsabilidadDocumental(const QString &NombreTablaOrigen, const QString &ClaveTablaOrigen,
                                         const QString &NombreTablaDestino, const QString &ClaveTablaDestino);
    bool EsProcesoAutorizado(const QString &CodUsuario, const QString &IdProceso);
    bool EsTablaAccesible(const QString &CodUsuario, const QString &NombreTabla);
    bool EsConsultaSQLAutorizada(const QString &Descripcion, const QString &CodUsuario);

    // Deletes the record-access history older than RegistroAccesoHorizonte
    // weeks (0 keeps everything).
    void LimpiarHistorialRegistroAccesos();

    // The user activity file (when MonitorizarActividadUsuario is on).
    void RegistrarAccesoAPrograma(const QString &NombreForm, const QString &CaptionForm, const QString &Accion);
    static QString ArchivoActividadUsuario();

    // Application incidents (INCAPLIC).
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, TComponent *Sender,
                                        const QString &Programa = {});

    // "Desactivado" makes an edit box read-only, button-face coloured and out
    // of the tab chain; "Activado" undoes it. The module holds no widgets: the
    // form layer installs the routine in EstadoEdicion.
    void CambiarEstadoDBEdit(TComponent *Sender, const QString &NuevoEstado);
    static std::function<void(TComponent *Sender, const QString &NuevoEstado)> &EstadoEdicion();

    // Form services: every query and table Componente owns switched to
    // company CodEmpresa's database (qvn::CambiarBaseDatosForm, asked for by
    // the signed-in user of the active company); the day, week and month
    // ruler of a date horizon drawn into Rect ("Dias", "Semanas", "Meses",
    // "Hoy"; "Cabecera ..." leaves out the marks, "Linea ..." the labels).
    bool CambiarBaseDatosForm(TComponent *Componente, int CodEmpresa);
    static void DibujaDatosDiasCanvas(QPainter &Canvas, const QRect &Rect, TDateTime FechaInicioHorizonte,
                                      TDateTime FechaFinalHorizonte, const QString &Opciones);

    // The connection of a logical name: "Database" or "DatabaseGeneral".
    TQVNDatabase *Conexion(const QString &Nombre) const;

    // Mail settings and texts (ModuloDatosCorreo.cpp).
    // The SMTP settings as Name=Value lines joined by CR LF: the ten ordinary
    // keys, or the eight bulk keys ("(Masivo)") with "Masivo" in Opciones.
    // The user's own set wins whole when any of its values is set, else the
    // company's (PARAGENE.CfgCorreoElectronico); the confirmation keys
    // default to "NO". Passwords stay as stored (encrypted): the sender
    // decrypts them at the moment of use.
    QString GetCfgCorreoElectronico(const QString &CodUsuario, const QString &Opciones = {});
    QString GetFirmaAsuntoEMailPorDefecto();
    QString GetAsuntoEMailEnvioDocs(const QString &Variables);
    QString GetFirmaTextoEMailPorDefecto();
    QString GetTextoEMailEnvioDocs(const QString &Variables);
    // The country's ISO code, or the code itself when it has none.
    QString GetCodigoPaisISO(const QString &Codigo);
    // A predefined text of TEXTO; a code not found is chosen in the record
    // search; a "Plantilla" is filled in by the user (RellenarPlantillaTexto).
    QString GetTextoFromTEXTO(const QString &Codigo);
    QString RellenarPlantillaTexto(const QString &Codigo);
    // The keys of the user and company settings that hold secrets.
    static const QStringList &ClavesSecretasCorreo();

    // Stored files, pictures, row instructions and certificates
    // (ModuloDatosBlobtab.cpp). A table name "Db.dbo.T" reaches the BLOBTAB of
    // database Db; the stored NombreTabla is always the bare table name.
    // Stores a file (read before anything is deleted) in place of the
    // object of that key, in one transaction joining the caller's. A missing
    // or unreadable file raises and keeps the old object.
    bool SetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto,
                             const QString &TipoObjeto, const QString &PathArchivo, const QString &Nombre = {},
                             const QString &Descripcion = {});
    // Writes the object to PathArchivoPorDefecto, or to a new file (named by
    // the object's kind, ".pdf" for "PDF") in a private folder kept until the
    // end of the run; "" when nothing is stored.
    QString GetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto,
                                const QString &PathArchivoPorDefecto = {});
    QString GetTipoObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto);
    // The bytes of a stored object; empty when nothing is stored.
    QByteArray GetObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto);
    // Replaces the row's photo (IdObjeto "Foto", TipoObjeto "Imagen") by the
    // picture file at Path; an empty Path only removes it. Nothing happens
    // with an empty table name. Returns the picture stored (null when none);
    // the caller shows it in its image control.
    QImage SetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &Path);
    // The same for the current row of a table or query: its key is the values
    // of the table's key fields joined by "|".
    QImage SetFotoEnBLOBTAB(TDataSet *Tabla, const QString &Path);
    QString ClaveFotoRegistro(TDataSet *Tabla);
    // The stored picture, read from the stored bytes (any format Qt reads);
    // a null image when nothing (readable) is stored.
    QImage GetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                            const QString &IdObjeto = QStringLiteral("Foto"));
    // A value of the Instrucciones memo of a row: PERSONAL by CodigoOperario,
    // other tables by Codigo (the key bound, never spliced).
    QString GetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla, const QString &NombreCampo);
    void SetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla, const QString &NombreCampo,
                                  const QString &Valor);
    // Certificate settings: the user's INI section, else the general parameters.
    QString GetTipoUbicacionCertificadoFirmaElectronica();
    QString GetHuellaDigitalCertificadoFirmaElectronica();
    QString GetHuellaDigitalCertificadoOrganismoTributario();
    QString GetHuellaDigitalCertificadoTransporte();
    // The position in a list of client certificates (their serial numbers as
    // hexadecimal texts) of the certificate with that thumbprint, its serial
    // written either byte order; -1 when none. A store that cannot be read
    // raises "Error al obtener el certificado digital. " + the reason.
    int GetIndiceCertificadoDigital(const QStringList &NumerosSerie, const QString &HuellaDigital);
    // The company's certificate store: the folder of the setting
    // CarpetaCertificados (the user's INI section, then [Configuración];
    // "Certificados" in the working folder by default). Passphrases are asked
    // once and kept encrypted in the user's INI section.
    TAlmacenCertificados &AlmacenCertificados();

    // Typed parameters of stored statements, stored queries and reports,
    // statement questions (ModuloDatosSentenciasSQL.cpp). A parameter is ":"
    // + a type character ("$" text, "#" number, "&" date, "*" put into the
    // text by the caller) + a name of letters, digits and "_", optionally
    // followed by a default in parentheses.
    // The parameters of a text, one per line (each followed by CR LF), type
    // character included; a repeated name is listed as name + "_" + (the
    // names listed before it - 1). "ConValoresPorDefecto" keeps each default.
    static QString GetParametrosSentenciaSQL(const QString &SentenciaSQL, const QString &Opciones = {});
    // Drops the defaults from the query's text and gives it one parameter per
    // listed name, bound by name, from the "|"-separated Valores in list order:
    // "$" text; "#" an integer when whole, else a float; "&" a date in the
    // short date format. A value that does not convert raises EConvertError.
    static void AsignaParametrosQuery(TADOQuery *Query, const QString &Valores);
    // The same with one value per listed name, so a typed value holding "|"
    // reaches its parameter whole.
    static void AsignaParametrosQuery(TADOQuery *Query, const QStringList &Valores);
    // The stored queries ("ConsultasSQL": FILTRO group "SQL") or reports (any
    // other Tipo: that group) the user's profile may run in one of the
    // applications (a "," list), one per line in Descripcion order; all of
    // them with neither user nor application.
    QString GetFormatosPersonalizados(const QString &CodUsuario, const QString &Aplicacion, const QString &Tipo);
    static bool TieneFiltros(const TQVNTable *Tabla);
    // The first table after a FROM of the statement itself (FROMs of
    // sub-queries skipped), upper-cased as written ("DBO.T" stays whole).
    static QString GetMainSQLTable(const QString &SentenciaSQL);
    // The columns both tables of the company database have, less
    // CamposAExcluir (a "," list), joined by ",".
    QString GetCommonFields(const QString &NombreTabla1, const QString &NombreTabla2, const QString &CamposAExcluir);
    // Pixels per inch of the screen, across and down (96 without a screen).
    static int GetResolucionH();
    static int GetResolucionV();

    // Currencies (ModuloDatosMonedas.cpp): fields of the currency's MONEDA
    // row, 0 or "" when it cannot be read.
    int DecimalesMoneda(int CodigoMoneda);
    // The rate exactly as stored; CambioMoneda is its edge.
    Decimal CambioMonedaExacto(int CodigoMoneda);
    double CambioMoneda(int CodigoMoneda);
    QString AbreviaturaMoneda(int CodigoMoneda);
    QString DescripcionMoneda(int CodigoMoneda);
    // Decimals of unit prices: those of the mask "PlantillaNumerica2" of
    // PlantillaNumericaExt when more than 2, else 2.
    int DecimalesPrecio();
    // The amount in upper-case words with euros and cents ("UN EURO CON UN
    // CENT", "MIL DOSCIENTOS TREINTA Y CUATRO EUROS"); "" when too large.
    // Read on the amount rounded to cents, halves away from zero.
    static QString ImporteEnLetrasConMoneda(const Decimal &Importe, int CodigoMoneda);
    static QString ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda);

    // Field initialisation, calculated-field filters and links
    // (ModuloDatosCamposCalculados.cpp, ModuloDatosEnlaces.cpp).
    // Clears a field (Ctrl+I): a browsing dataset is put in edit first
    // (nothing happens when that fails); small integer, integer, float and
    // BCD fields get 0, date-time the empty date, text and memo "", blob and
    // graphic fields are cleared; other types (a Boolean) stay unchanged.
    static void InicializaValorCampo(TField *Campo);
    // Whether a row passes the lines Field;Operator;Value ("=", ">=", "<=")
    // on the dataset's calculated fields; element n of Datos is the value of
    // the n-th calculated field. Numbers, dates and times compare as such,
    // other texts ordinally; a line on another field has no effect.
    static bool FiltrarCamposCalculadosOK(const TDataSet *DataSet, const QVariantList &Datos,
                                          const QStringList &ListaFiltros);
    // A mail address or a web page opened by the desktop (platform/os
    // DesktopOpen.h); anything else is refused with a warning. True when opened.
    static bool AbrirCorreoElectronico(const QString &Direccion);
    static bool AbrirPaginaWeb(const QString &Direccion);
    // The web CRM form (fGENEWCRM) shown modally on the address, filtered by
    // the recipient; the launcher's answer while the form is not registered.
    static void AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario);

    // Analysis groups (ModuloDatosGruposAnalisis.cpp). Profiles are the lines
    // Profile=Category,... of PerfilesCategoriasGA; a range selection is
    // lines Category|From|To; a row's key in GRANTAB joins its key fields by "|".
    // The categories of the profiles (a "," list), one per line; a profile
    // whose list repeats another's adds nothing; lists in sorted order.
    QString ListaCategoriasGAPerfil(const QString &Perfil);
    // "(CategoriaGrupo = 'A') OR (CategoriaGrupo = 'B')" for the profile's categories.
    QString FiltroGrupoAnalisis(const QString &Perfil);
    QString CategoriaGrupoPorDefecto(const QString &Perfil);
    // Every profile (and its table) whose list holds the category, each followed by ",".
    QString PerfilDeCategoria(const QString &CategoriaGrupo);
    QString TablaDeCategoria(const QString &CategoriaGrupo);
    // "CodigoOperario" (profile Personal), "CodigoEquipo" (Equipo) or "Codigo".
    QString CampoClaveDeCategoria(const QString &CategoriaGrupo);
    // The groups of a row: of one category the first code, of "Todas" the
    // codes joined by ","; "Verbose" gives lines Category|Group|Description.
    QString GrupoAnalisisDelDato(const QString &NombreTabla, const QString &CategoriaGrupo, const QString &ClaveTabla,
                                 const QString &Opciones = {});
    // The range dialog over the profile's categories, asked again while a To
    // is below its From; the lines with a value (also kept in TextoSeleccionGruposAnalisis).
    QString SeleccionGruposAnalisis(const QString &PerfilCategoriasGA, const QString &ValoresIniciales,
                                    const QString &Opciones = {});
    // The user picks the groups of a process row; they replace its groups in
    // one transaction. The chosen codes joined by ","; "" when cancelled or failed.
    QString SeleccionarYAsignarGruposAnalisis(const QString &NombreTabla, const QString &ClaveTabla,
                                              const QString &Opciones = {});
    // Joins and conditions restricting a query to a range selection;
    // ConexionTablaCampo is a "," list of Table=Field (the query's field
    // holding that table's key).
    void AsignaCondicionesSQLGA(const QString &GruposAnalisisSeleccionados, const QString &ConexionTablaCampo,
                                QString &SentenciaJOIN, QString &SentenciaWHERE);
    // Whether a row of the table (its key ValorCampoDeReferencia) passes the
    // range selection; Origen "Filtro" passes over a line with a From only.
    bool CumpleCondicionesRangoGA(const QString &NombreTabla, const QString &ValorCampoDeReferencia,
                                  const QString &RangoGruposAnalisis, const QString &Origen);
    // The groups (Group|Category lines) copied to, or removed from, every
    // active row of the table after the user's confirmations, in one
    // transaction: a failure undoes all of it and is told (false).
    bool CopiarGAEnTabla(TQVNTable *Tabla, const QStringList &GruposSeleccionados);
    bool EliminarGADeTabla(TQVNTable *Tabla, const QStringList &GruposSeleccionados);
    // Saved range selections: ETIQRECE.TXT ("Etiqueta Recepcion") or
    // RANGOSTD.TXT in PathBaseDatos, one a line. A failed write is told.
    QString MantenimientoSeleccionRangos(const QString &Identificacion, const QString &Parametros,
                                         const QString &ValoresIniciales);
    // "Inicializar" empties, "Agregar" appends Datos (both save); "Leer"
    // only reads. The list's text.
    QString GestionSeleccionRangos(const QString &Identificacion, const QString &Accion, const QString &Datos);
    // An account code shorter than DigitosCuentas of the accounting
    // parameters; false when they cannot be read.
    bool EsGrupo(const QString &CodigoCuenta);

    // Documents to delimited text files and back, and datasets to a
    // spreadsheet (ModuloDatosExportacion.cpp). DataSetLin may be null (no
    // lines). The text file is written in Windows-1252 and whole or not at
    // all: a value holding the field separator, or a character the code page
    // lacks, stops the export with a warning naming the record and the
    // field. The import reads UTF-8 when the bytes are valid UTF-8, else
    // Windows-1252; each document (a header row and its lines) is one
    // transaction; a line whose entry count differs from its name line (or,
    // without names, from the dataset's fields) is refused and listed. It
    // answers the file read, "" when nothing was imported.
    void ExportarRegistros(TDataSet *DataSetCab, TDataSet *DataSetLin, const QString &NombreFicheroPorDefecto,
                           const QString &Opciones);
    QString ImportarRegistros(TDataSet *DataSetCab, TDataSet *DataSetLin, const QString &NombreFicheroPorDefecto,
                              const QString &Opciones);
    void ExportarRegistrosAExcel(TDataSet *DataSetCab, TDataSet *DataSetLin, const QString &NombreFichero,
                                 const QString &Opciones);
    // The module's file dialogs and the desktop's opening of a file, which the
    // shell installs; until then the dialogs answer "cancelled" and nothing opens.
    struct TDialogosArchivo
    {
        // Title, filter ("Texto|*.EXT|...", may be empty) and proposed name in;
        // the chosen file out, "" when cancelled.
        std::function<QString(const QString &Titulo, const QString &Filtro, const QString &Propuesto)> Guardar;
        std::function<QString(const QString &Titulo, const QString &Filtro, const QString &Propuesto)> Abrir;
        // Opens the file with the desktop's program for its kind; false when none started.
        std::function<bool(const QString &Fichero)> AbrirConAplicacion;
    };
    static TDialogosArchivo &DialogosArchivo();
    // The dialogs the forms share; the font dialog starts with the application's font.
    TPrintDialog PrintDialog1;
    TFileDialog OpenDialog1{TFileDialog::TTipo::Abrir, QStringLiteral("Abrir Archivo")};
    TFileDialog SaveDialog1{TFileDialog::TTipo::Guardar};
    TFontDialog FontDialog1;
    TPrinterSetupDialog PrinterSetupDialog1;
    TColorDialog ColorDialog1;

private:
    struct TFilaUsuario;

    // The engine connection of a connection name; SqlError when the service form has none.
    std::shared_ptr<sql::Connection> Enlace(const QString &Nombre) const;
    // Parameters bound by name (":Nombre"); UPDATE statements use these.
    int EjecutarConNombres(const QString &Conexion, const QString &Sentencia, const QVariantMap &Valores);
    // DoInsertarRegistro's rule: Insertar from ValorInicial on, the next number after a primary-key clash.
    QString InsertarConNumero(qint64 ValorInicial, const QString &Opciones,
                              const std::function<void(qint64 Valor)> &Insertar);
    QString ConexionDeTabla(const QString &NombreTabla) const;
    // A table component owned by the module on the table of a name (or of
    // another component), opened on its primary key; nullptr when it cannot open.
    std::unique_ptr<TQVNTable> TablaTemporal(const QString &NombreDatabase, const QString &NombreTabla);
    static QString BaseDeTabla(const QString &NombreTabla);
    static QString ConexionSQLDeTabla(const TQVNTable *Tabla);
    QString DuplicarDocumento(TQVNTable *Cabecera, const QList<TQVNTable *> &Lineas,
                              const std::optional<QString> &ValorPorDefecto);
    QString DuplicarDocumento(TQVNQuery *Cabecera, const QList<TQVNQuery *> &Lineas,
                              const std::optional<QString> &ValorPorDefecto);
    void InsertarCopia(const TDataSet &Origen, TQVNTable &Destino, const QStringList &NuevaClave);
    void InsertarFilaConsulta(const TDataSet &Consulta, const QString &Tabla, const QStringList &NuevaClave);
    QVariant CampoMoneda(int CodigoMoneda, const QString &Campo);
    QStringList CategoriasGAPerfil(const QString &Perfil);
    QStringList PerfilesGA();
    // Runs Accion on the key of every active row of the table in one
    // transaction, then puts the table back on its row and refreshes it.
    bool RecorrerTablaGA(TQVNTable *Tabla, bool SaltarActual, const std::function<void(const QString &Clave)> &Accion);
    QVariant ConsultarRegistroEn(const QString &NombreDatabase, const QString &NombreTabla,
                                 const QString &CamposPosicion, const QString &ValoresPosicion, const QString &Campos);

    void CrearParamGenerales();
    void CrearComponentes();
    TQVNTable *CrearTabla(const QString &Nombre, const QString &NombreTabla);
    bool AbrirTablaReal(TQVNTable *Tabla, const QString &NombreTabla);
    bool PosicionarEmpresa();
    QVariant ValorParamGenerales(const QString &Campo) const;
    bool CrearAdministrador();
    bool PedirClaveAdministrador(QString &Clave);
    // The code of the administrator this run created (the login proposes it).
    QString administradorCreado_;
    void CargarParametrosEmpresa();
    void CargarMonedaBase();
    void CargarPlantillas(const QString &Std, const QString &Ext);

    bool LeerUsuario(const QString &Codigo, TFilaUsuario &Fila);
    QStringList LineasProgramas(const QString &CodUsuario, const QString &Columna);
    bool TieneCategoria(const QString &CodUsuario, const QString &Categoria);

    QString BuscarTraduccion(const QString &Texto, const QString &Idioma, const QString &Opciones);
    QString TraducirPorPatron(const QString &K, const QString &Idioma);
    // The translation a statement reads on the general database; none when it
    // cannot be read, as a text without translation is shown as it stands.
    QString Traduccion(const QString &Sentencia, const QVariantList &Valores);
    // The BLOBTAB of a table name ("Db.dbo.T" -> "Db.dbo.BLOBTAB") and the bare table name.
    static QString TablaBlobtab(const QString &NombreTabla, QString &NombreSinPrefijo);
    QString ClaveInstrucciones(const QString &NombreTabla) const;
    QString ClausulaIntercalacion() const;

    bool creacionCorrecta_ = true;
    std::unique_ptr<TAlmacenCertificados> almacenCertificados_;
    QStringList bloqueos_; // names held through LockTableON
};

extern TModuloDatos *ModuloDatos;

// The last range selection of analysis groups made in the range dialog, for listing headers.
extern QString TextoSeleccionGruposAnalisis;

// Registers the module's database-side functions (fnZembro_GetSerie) with the engine, once.
void RegistrarFuncionesSeries();

// Caption path of a menu item: Cadena holds the item's caption and tag, then
// its parents' up to the top-level item (whose parent is the menu itself).
struct TEslabonMenu
{
    QString Caption;
    qint64 Tag = 0;
};
QString CaptionDeArbol(const QList<TEslabonMenu> &Cadena);

// A day/month/year text (two- or four-digit year) as an ISO date; empty when it is not a date.
QString FechaISODeTexto(const QString &Texto);

// A user's settings memo (name=value lines, "·" for a line break) with one
// value set, as it is stored back.
QString ConfiguracionConValor(const QString &Configuracion, const QString &Nombre, const QString &Valor);

// The hidden-field rule on a comma list of entries (see EsCampoNoVisibleUsuarioActual).
bool EsCampoNoVisible(const QString &CamposNoVisibles, const QString &NombreCampo);

// The run-wide cache of texts by language: lines text=translation, names
// matched without regard to case; a text with no translation maps to itself.
class TCacheTextosIdioma
{
public:
    bool Contiene(const QString &Texto) const;
    QString Valor(const QString &Texto) const;
    bool EsTraduccion(const QString &Texto) const;
    void Agregar(const QString &Texto, const QString &Traduccion);
    // Above 10000 entries, the 1001 oldest go.
    void Recortar();
    int Count() const { return static_cast<int>(orden_.size()); }
    void Clear();

private:
    QList<QPair<QString, QString>> orden_;
    QHash<QString, QString> valores_;  // lower-case text -> translation
    QHash<QString, int> traducciones_; // translation -> entries
};

extern TCacheTextosIdioma CacheTextosIdioma;

} // namespace qvn
