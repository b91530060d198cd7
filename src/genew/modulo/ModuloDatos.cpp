/*
 * Brings the data module up and loads the active company's settings. The constructor creates the
 * components, then ModuloDatosCreate opens the user table, adds an administrator when it is empty
 * and, with a company active, runs CargarParametrosEmpresa. That step opens the company's tables
 * and passes masks and base currency to the shared SesionAplicacion, while tax rates stay in the
 * module. Tables are opened through AbrirTablaReal or AbrirEIniciarTablaOK, which report failure
 * by their result, so most loading steps go on with zeros or empty texts when a table is closed.
 */
#include "ModuloDatos.h"

#include "ClavesAcceso.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/NombreTabla.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/AlmacenCertificados.h>

#include <QGuiApplication>

namespace qvn {

// Points to the module constructed last, and is null before the first one and after that one is
// destroyed.
TModuloDatos *ModuloDatos = nullptr;

namespace {

// A rate of the general parameters exactly as the engine hands it over (a float field would show it as a
// double), as written; 0 when it is empty, missing or not a number.
Decimal Tasa(const TDataSet *parametros, const QString &campo)
{
    // FindField gives null for a missing column, so closed, empty and incomplete parameters all
    // end in the same 0 below.
    const TField *f =
        parametros && parametros->Active() && !parametros->IsEmpty() ? parametros->FindField(campo) : nullptr;
    return f ? Decimal::FromVariant(f->StoredValue()).value_or(Decimal()).Normalized() : Decimal();
}

// The VAT and surcharge rates 1 to 5 as the general parameters hold them now.
void CargarTiposImpuesto(TModuloDatos &Modulo)
{
    // Cleared first so that no rate of another company survives. The arrays have six places and
    // the rate number is the index: IVA3 goes to PorcentajeIVA[3], and place 0 stays 0.
    Modulo.PorcentajeIVA.fill(Decimal());
    Modulo.PorcentajeRgo.fill(Decimal());
    for (int i = 1; i <= 5; ++i) {
        Modulo.PorcentajeIVA[i] = Tasa(Modulo.ParamGenerales, QStringLiteral("IVA") + QString::number(i));
        Modulo.PorcentajeRgo[i] = Tasa(Modulo.ParamGenerales, QStringLiteral("Recargo") + QString::number(i));
    }
}

} // namespace

const TMetaClass &TModuloDatos::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TModuloDatos"), &TDataModule::StaticMetaClass());
    return meta;
}

TModuloDatos::TModuloDatos(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("ModuloDatos"));
    ModuloDatos = this;
    // The order matters from here: ModuloDatosCreate uses Usuario, IncAplicacion and
    // ParamGenerales without testing them, so the components must exist before it runs.
    RegistrarFuncionesSeries();
    CrearParamGenerales();
    CrearComponentes();
    creacionCorrecta_ = ModuloDatosCreate();
}

TModuloDatos::~TModuloDatos()
{
    LockTableOFF();
    SesionAplicacion.ModuloDatosActivo = false;
    // A newer module may already have taken the global pointer; destroying the older one must not
    // clear it.
    if (ModuloDatos == this)
        ModuloDatos = nullptr;
}

TQVNDatabase *TModuloDatos::Conexion(const QString &Nombre) const
{
    ComprobarNombreConexion(Nombre);
    TComponent *servicio = FormularioServicio(this);
    // Null when there is no service form, no component of that name or one of another class.
    // Enlace turns this null into an SqlError, while direct callers must test it.
    return servicio ? dynamic_cast<TQVNDatabase *>(servicio->FindComponent(Nombre)) : nullptr;
}

std::shared_ptr<sql::Connection> TModuloDatos::Enlace(const QString &Nombre) const
{
    TQVNDatabase *conexion = Conexion(Nombre);
    if (!conexion)
        throw sql::SqlError(sql::SqlError::Kind::MissingObject, QStringLiteral("No connection ") + Nombre);
    return conexion->Conexion();
}

int TModuloDatos::EjecutarConNombres(const QString &Conexion, const QString &Sentencia, const QVariantMap &Valores)
{
    // The keys of Valores are the parameter names of the statement. The result is the number of
    // rows affected, so 0 means that no row matched.
    std::unique_ptr<sql::Statement> sentencia = Enlace(Conexion)->Prepare(Sentencia);
    for (auto v = Valores.cbegin(); v != Valores.cend(); ++v)
        sentencia->Bind(v.key(), v.value());
    sentencia->Execute();
    return sentencia->RowsAffected();
}

QString TModuloDatos::ConexionDeTabla(const QString &NombreTabla) const
{
    return ResolverNombreTabla(NombreTabla).General ? ConexionDatabaseGeneral : ConexionDatabase;
}

QString TModuloDatos::NombreTablaReal(const QString &NombreTabla)
{
    return ResolverNombreTabla(NombreTabla).Real();
}

bool TModuloDatos::AbrirEIniciarTablaOK(TQVNTable *Tabla)
{
    if (!Tabla)
        return false;
    // Noted before the opening below, which would make every table look open. Only a table that
    // was open already can carry a range to cancel.
    const bool abierta = Tabla->Active();
    // A filter that cannot be removed does not prevent the attempt to open the table.
    try {
        Tabla->SetFiltered(false);
    } catch (...) {
    }
    try {
        if (!AperturaTablaOK(*Tabla))
            return false;
        if (Tabla->IndexFieldCount() > 0) {
            // A table left on another index goes back to its default one before its range is
            // dropped.
            if (!Tabla->IndexName().isEmpty())
                Tabla->SetIndexName({});
            if (abierta)
                Tabla->CancelRange();
        }
        return true;
    } catch (...) {
        return false;
    }
}

TQVNTable *TModuloDatos::CrearTabla(const QString &Nombre, const QString &NombreTabla)
{
    // The module is the owner of the table, so callers keep plain pointers and do not delete them.
    auto *tabla = new TQVNTable(this);
    tabla->SetName(Nombre);
    tabla->SetTableName(NombreTabla);
    return tabla;
}

void TModuloDatos::CrearComponentes()
{
    Usuario = CrearTabla(QStringLiteral("Usuario"), QStringLiteral("USUARIO"));
    Empresa = CrearTabla(QStringLiteral("Empresa"), QStringLiteral("EMPRESA"));
    DSEmpresa = new TQVNDataSource(this);
    DSEmpresa->SetName(QStringLiteral("DSEmpresa"));
    DSEmpresa->SetDataSet(Empresa);
    IncAplicacion = CrearTabla(QStringLiteral("IncAplicacion"), QStringLiteral("INCAPLIC"));
    Responsabilidad = CrearTabla(QStringLiteral("Responsabilidad"), QStringLiteral("RESPDOC"));
    GATablas = CrearTabla(QStringLiteral("GATablas"), QStringLiteral("GRANTAB"));
    GAnalisis = CrearTabla(QStringLiteral("GAnalisis"), QStringLiteral("GRANALIS"));
    RegistroAccesos = CrearTabla(QStringLiteral("RegistroAccesos"), QStringLiteral("REGACCES"));
    Moneda = CrearTabla(QStringLiteral("Moneda"), QStringLiteral("MONEDA"));
    // It has no dataset yet: CargarParametrosEmpresa connects it once Moneda has been opened.
    DSMoneda = new TQVNDataSource(this);
    DSMoneda->SetName(QStringLiteral("DSMoneda"));
    QR_Export_Table = CrearTabla(QStringLiteral("QR_Export_Table"), QString());
    QR_Export_LTable = CrearTabla(QStringLiteral("QR_Export_LTable"), QString());
    DSQR_Export_Table = new TQVNDataSource(this);
    DSQR_Export_Table->SetName(QStringLiteral("DSQR_Export_Table"));
    DSQR_Export_Table->SetDataSet(QR_Export_Table);
    Query1 = new TQVNQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
}

bool TModuloDatos::AbrirTablaReal(TQVNTable *Tabla, const QString &NombreTabla)
{
    // The table is closed before it takes another name. The plain name is resolved to its real one
    // at each opening.
    Tabla->Close();
    Tabla->SetTableName(NombreTablaReal(NombreTabla));
    return AbrirEIniciarTablaOK(Tabla);
}

bool TModuloDatos::PosicionarEmpresa()
{
    // An open Empresa is only moved, not reopened. A row that is not found and a failed search
    // both answer false.
    if (!Empresa->Active() && !AbrirTablaReal(Empresa, QStringLiteral("EMPRESA")))
        return false;
    try {
        return Empresa->Locate(QStringLiteral("Codigo"), SesionAplicacion.CodigoEmpresa);
    } catch (const std::exception &) {
        return false;
    }
}

bool TModuloDatos::ModuloDatosCreate()
{
    BufferDatabaseTXT.clear();
    BufferGeneral.clear();
    BufferActivado = false;
    EsEliminacionMultiple = false;
    // The starting mask, in force until CargarPlantillas finds one in the company's parameters.
    SesionAplicacion.PlantillaNumerica = QStringLiteral("#,###.##");
    FontDialog1.Font = QGuiApplication::font();

    ExistenciaTablasOK(
        {QStringLiteral("USUARIO"), QStringLiteral("INCAPLIC"), QStringLiteral("EMPRESA"), QStringLiteral("TXIDIOMA")});
    const QString general = NombreConexionSQL(ConexionDatabaseGeneral);
    IncAplicacion->SetDatabaseName(general);
    bool correcta = true;
    Usuario->Close();
    Usuario->SetDatabaseName(general);
    // A table that cannot be opened has been reported by the opening itself.
    if (AbrirEIniciarTablaOK(Usuario) && Usuario->IsEmpty())
        correcta = CrearAdministrador();
    IncAplicacion->Close();

    // Company 0 means that none is active: the company's tables, rates and masks are then not
    // loaded.
    if (SesionAplicacion.CodigoEmpresa != 0)
        CargarParametrosEmpresa();
    // The model database has no operators of its own.
    if (TQVNDatabase *empresa = Conexion(ConexionDatabase);
        empresa &&
        empresa->DatabaseName().compare(ParametrosAplicacion.AliasBaseDatosModelo, Qt::CaseInsensitive) != 0) {
        // The operators come with production, which the company may not have.
        CodigoOperario = bd::Valor(QStringLiteral("SELECT Codigo FROM OPERARIO WHERE CodigoUsuario = ?"),
                                   {SesionAplicacion.CodigoUsuario}, bd::SiHayTabla(*Enlace(ConexionDatabase)))
                             .toInt();
    }
    ListaRejillasCambiadas.clear();
    SesionAplicacion.ModuloDatosActivo = true;
    return correcta;
}

// Clave is written only when both entries match; on false it is untouched. A mismatch uses up one
// of the three attempts, but an empty entry or the unchanged initial text "Password" ends the
// questions at once.
bool TModuloDatos::PedirClaveAdministrador(QString &Clave)
{
    // The administrator never gets a built-in key: it is asked twice, masked.
    constexpr int kIntentos = 3;
    for (int intento = 0; intento < kIntentos; ++intento) {
        QString primera = QStringLiteral("Password");
        MensajePedirTexto(QStringLiteral("Introduzca la Clave de Acceso del usuario Administrador:"), primera);
        if (primera.isEmpty() || primera == u"Password")
            return false;
        QString segunda = QStringLiteral("Password");
        MensajePedirTexto(QStringLiteral("Repita la Clave de Acceso del usuario Administrador:"), segunda);
        if (segunda.isEmpty() || segunda == u"Password")
            return false;
        if (primera == segunda) {
            Clave = primera;
            return true;
        }
        MensajeAviso(QStringLiteral("¡Las claves introducidas no coinciden!"));
    }
    return false;
}

bool TModuloDatos::CrearAdministrador()
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    // Both parameters are needed to skip the questions. With only the user ANA given, the code is
    // ANA and the key is still asked for.
    const bool lineaComandos = !P.ParametroUsuario.isEmpty() && !P.ParametroClaveAcceso.isEmpty();
    const QString codigo = P.ParametroUsuario.isEmpty() ? CodigoAdministradorInicial : P.ParametroUsuario;
    QString clave = lineaComandos ? P.ParametroClaveAcceso : QString();
    // This is the one outcome that makes the creation fail.
    if (!lineaComandos && !PedirClaveAdministrador(clave)) {
        MensajeError(QStringLiteral("¡Es necesario definir la clave de acceso del usuario administrador!"));
        return false;
    }
    try {
        Usuario->Append();
        Usuario->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
        Usuario->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Administrador"));
        Usuario->FieldByName(QStringLiteral("Categoria"))->SetAsString(QStringLiteral("Administrador"));
        Usuario->FieldByName(QStringLiteral("ClaveAcceso"))->SetAsString(CifrarClaveAcceso(clave));
        // The administrator also gets company 1, the company every first run creates.
        Usuario->FieldByName(QStringLiteral("Empresas"))->SetAsString(QStringLiteral("1"));
        Usuario->Post();
        // Set after Post, so a row that was not stored leaves the session's user unchanged.
        SesionAplicacion.CodigoUsuario = codigo;
        administradorCreado_ = codigo;
        return true;
    } catch (const std::exception &) {
        // Drops the row being added. The answer is still true, so start-up goes on after the
        // warning.
        Usuario->Cancel();
        MensajeAviso(QStringLiteral("¡Imposible definir el usuario administrador!"));
        return true;
    }
}

// The order is fixed: ParamGenerales must be open before masks and rates are read, and both
// ParamGenerales and Moneda before CargarMonedaBase. A company row that is not found only gives a
// warning, and the rest is still loaded.
void TModuloDatos::CargarParametrosEmpresa()
{
    if (!PosicionarEmpresa())
        MensajeAviso(QStringLiteral("¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"));
    AbrirTablaReal(ParamGenerales, QStringLiteral("PARAGENE"));
    CargarPlantillas(CampoParamGenerales(QStringLiteral("PlantillaNumericaStd")),
                     CampoParamGenerales(QStringLiteral("PlantillaNumericaExt")));
    CargarTiposImpuesto(*this);
    const std::pair<TQVNTable *, const char *> tablas[] = {
        {Responsabilidad, "RESPDOC"},  {GATablas, "GRANTAB"}, {GAnalisis, "GRANALIS"},
        {RegistroAccesos, "REGACCES"}, {Moneda, "MONEDA"},
    };
    // The result is not tested: a table that does not open stays closed, and CargarMonedaBase
    // checks for that itself.
    for (const auto &[tabla, nombre] : tablas)
        AbrirTablaReal(tabla, QString::fromUtf8(nombre));
    DSMoneda->SetDataSet(Moneda);
    CargarMonedaBase();
}

void TModuloDatos::CargarPlantillas(const QString &Std, const QString &Ext)
{
    // An empty text keeps the current mask, while "Ninguna" sets an empty one.
    if (!Std.isEmpty())
        SesionAplicacion.PlantillaNumerica = Std == u"Ninguna" ? QString() : Std;
    const QString ext = QString(Ext).replace(QStringLiteral("·"), QStringLiteral("\r\n"));
    for (int i = 1; i <= 5; ++i) {
        const QString nombre = QStringLiteral("PlantillaNumerica") + QString::number(i);
        if (ext.contains(nombre)) {
            // The first word is the mask and the second the list of its fields: "#,###.0000
            // Precio,Coste" gives the mask "#,###.0000" for Precio and Coste. Without a second
            // word the field list is empty.
            const QStringList palabras = ValorParametro(nombre, ext).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            SesionAplicacion.PlantillasNumericas[i] = palabras.value(0);
            SesionAplicacion.CamposPlantillasNumericas[i] =
                palabras.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            // A number the extended text does not mention takes the general mask, which is why
            // that one is settled first.
            SesionAplicacion.PlantillasNumericas[i] = SesionAplicacion.PlantillaNumerica;
        }
    }
}

void TModuloDatos::CargarMonedaBase()
{
    // Reset before any early return, so a closed table or an unknown code leaves no data of the
    // previous currency behind.
    SesionAplicacion.DecimalesMonedaBase = 0;
    SesionAplicacion.AbreviaturaMonedaBase.clear();
    SesionAplicacion.DescripcionMonedaBase.clear();
    if (!Moneda->Active())
        return;
    try {
        if (!Moneda->Locate(QStringLiteral("Codigo"), ValorParamGenerales(QStringLiteral("CodigoMonedaBase")).toInt()))
            return;
        SesionAplicacion.DecimalesMonedaBase = Moneda->FieldByName(QStringLiteral("Decimales"))->AsInteger();
        SesionAplicacion.AbreviaturaMonedaBase = Moneda->FieldByName(QStringLiteral("Abreviatura"))->AsString();
        SesionAplicacion.DescripcionMonedaBase = Moneda->FieldByName(QStringLiteral("Descripcion"))->AsString();
    } catch (const std::exception &) {
    }
}

// Rates and the base currency saved in "Parámetros Globales" price the next
// line at once, without a restart.
void TModuloDatos::ParamGeneralesAfterPost()
{
    // ParamGenerales and Moneda are used as they stand, without being reopened. CargarPlantillas
    // is not run here, so this call does not apply changed masks.
    CargarTiposImpuesto(*this);
    CargarMonedaBase();
}

} // namespace qvn
