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

#include "SesionAplicacion.h"

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QStringList>
#include <QVariant>
#include <TDataModule.h>
#include <array>
#include <memory>

class QPainter;
class QRect;

namespace qvn {
class TComponent;
class TDataSet;
class TQVNDatabase;
class TQVNDataSource;
class TQVNQuery;
class TQVNTable;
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

class TModuloDatos : public qvn::TDataModule
{
    QVN_PUBLISHED
public:
    // Runs ModuloDatosCreate; sets the global instance ModuloDatos.
    explicit TModuloDatos(qvn::TComponent *AOwner = nullptr);
    ~TModuloDatos() override;

    // Creation and general parameters. False when the run cannot go on (the
    // first administrator got no key); the message has been shown.
    bool ModuloDatosCreate();
    bool CreacionCorrecta() const { return creacionCorrecta_; }
    // PARAGENE of the active company (open once a company is active), with
    // persistent fields named ParamGenerales + column and the calculated
    // fields of the regimes (ParamGeneralesOrganismoTributario, ...).
    qvn::TQVNTable *ParamGenerales = nullptr;
    void ParamGeneralesAfterPost();
    // The other tables of the module. Usuario, Empresa and IncAplicacion are
    // on the general database; Empresa sits on the active company's row.
    qvn::TQVNTable *Usuario = nullptr;
    qvn::TQVNTable *Empresa = nullptr;
    qvn::TQVNDataSource *DSEmpresa = nullptr;
    qvn::TQVNTable *IncAplicacion = nullptr;
    qvn::TQVNTable *Responsabilidad = nullptr;
    qvn::TQVNTable *GATablas = nullptr;
    qvn::TQVNTable *GAnalisis = nullptr;
    qvn::TQVNTable *RegistroAccesos = nullptr;
    qvn::TQVNTable *Moneda = nullptr;
    qvn::TQVNDataSource *DSMoneda = nullptr;
    qvn::TQVNQuery *Query1 = nullptr;
    // VAT and equivalence-surcharge rates 1 to 5 of the company, exact.
    std::array<qvn::Decimal, 6> PorcentajeIVA{};
    std::array<qvn::Decimal, 6> PorcentajeRgo{};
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
    void ParamGeneralesCalcFields(qvn::TDataSet *DataSet);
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
    // Values of Campos (";" list; all when empty) of the row of NombreTabla
    // whose primary key is Posicion (";" list): a list of texts, or an
    // invalid variant when there is no such row.
    QVariant MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos);
    static QString NombreTablaReal(const QString &NombreTabla);
    bool AbrirEIniciarTablaOK(qvn::TQVNTable *Tabla);

    // Deletes the record-access history older than RegistroAccesoHorizonte
    // weeks (0 keeps everything).
    void LimpiarHistorialRegistroAccesos();

    // The user activity file (when MonitorizarActividadUsuario is on).
    void RegistrarAccesoAPrograma(const QString &NombreForm, const QString &CaptionForm, const QString &Accion);
    static QString ArchivoActividadUsuario();

    // Application incidents (INCAPLIC).
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, qvn::TComponent *Sender,
                                        const QString &Programa = {});

    // "Desactivado" makes an edit box read-only, button-face coloured and out
    // of the tab chain; "Activado" undoes it. The module holds no widgets: the
    // form layer installs the routine in EstadoEdicion.
    void CambiarEstadoDBEdit(qvn::TComponent *Sender, const QString &NuevoEstado);
    static std::function<void(qvn::TComponent *Sender, const QString &NuevoEstado)> &EstadoEdicion();

    // Form services: every query and table Componente owns switched to
    // company CodEmpresa's database (qvn::CambiarBaseDatosForm, asked for by
    // the signed-in user of the active company); the day, week and month
    // ruler of a date horizon drawn into Rect ("Dias", "Semanas", "Meses",
    // "Hoy"; "Cabecera ..." leaves out the marks, "Linea ..." the labels).
    bool CambiarBaseDatosForm(qvn::TComponent *Componente, int CodEmpresa);
    static void DibujaDatosDiasCanvas(QPainter &Canvas, const QRect &Rect, qvn::TDateTime FechaInicioHorizonte,
                                      qvn::TDateTime FechaFinalHorizonte, const QString &Opciones);

    // The connection of a logical name: "Database" or "DatabaseGeneral".
    qvn::TQVNDatabase *Conexion(const QString &Nombre) const;

private:
    struct TFilaUsuario;
    using TFilas = QList<QVariantList>;

    std::shared_ptr<qvn::sql::Connection> Enlace(const QString &Nombre) const;
    TFilas Consultar(const QString &Conexion, const QString &Sentencia, const QVariantList &Valores = {},
                     QStringList *Columnas = nullptr) const;
    int Ejecutar(const QString &Conexion, const QString &Sentencia, const QVariantList &Valores = {});
    // Parameters bound by name (":Nombre"); UPDATE statements use these.
    int EjecutarConNombres(const QString &Conexion, const QString &Sentencia, const QVariantMap &Valores);
    QString ConexionDeTabla(const QString &NombreTabla) const;

    void CrearParamGenerales();
    void CrearComponentes();
    qvn::TQVNTable *CrearTabla(const QString &Nombre, const QString &NombreTabla);
    bool AbrirTablaReal(qvn::TQVNTable *Tabla, const QString &NombreTabla);
    bool PosicionarEmpresa();
    QVariant ValorParamGenerales(const QString &Campo) const;
    bool CrearAdministrador();
    bool PedirClaveAdministrador(QString &Clave);
    void CargarParametrosEmpresa();
    void CargarMonedaBase();
    void CargarPlantillas(const QString &Std, const QString &Ext);

    bool LeerUsuario(const QString &Codigo, TFilaUsuario &Fila);
    QStringList LineasProgramas(const QString &CodUsuario, const QString &Columna);
    bool TieneCategoria(const QString &CodUsuario, const QString &Categoria);

    QString BuscarTraduccion(const QString &Texto, const QString &Idioma, const QString &Opciones);
    QString TraducirPorPatron(const QString &K, const QString &Idioma);
    QString PrimerTexto(const QString &Sentencia, const QVariantList &Valores);
    QString ClausulaIntercalacion() const;

    bool creacionCorrecta_ = true;
};

extern TModuloDatos *ModuloDatos;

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
