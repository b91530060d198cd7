#include "ModuloDatos.h"

#include "ClavesAcceso.h"

#include <AperturaTablas.h>
#include <ConexionInicial.h>
#include <Funciones.h>
#include <FuncionesValores.h>
#include <Mensajes.h>
#include <ParametrosAplicacion.h>
#include <QVNConexiones.h>
#include <QVNDatabase.h>
#include <QVNTable.h>
#include <SqlEngine.h>

namespace genew {

using namespace qvn;

TModuloDatos *ModuloDatos = nullptr;

namespace {

// "dbo.PEDIDO" and "Db.dbo.PEDIDO" -> "PEDIDO".
QString NombreTablaOriginalDe(const QString &NombreTabla)
{
    return NombreTabla.section(QLatin1Char('.'), -1);
}

double ComoNumero(const QVariant &valor)
{
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    return ok ? numero : 0.0;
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
    CrearParamGenerales();
    creacionCorrecta_ = ModuloDatosCreate();
}

TModuloDatos::~TModuloDatos()
{
    SesionAplicacion.ModuloDatosActivo = false;
    if (ModuloDatos == this)
        ModuloDatos = nullptr;
}

TQVNDatabase *TModuloDatos::Conexion(const QString &Nombre) const
{
    TComponent *servicio = FormularioServicio(this);
    return servicio ? dynamic_cast<TQVNDatabase *>(servicio->FindComponent(Nombre)) : nullptr;
}

std::shared_ptr<sql::Connection> TModuloDatos::Enlace(const QString &Nombre) const
{
    TQVNDatabase *conexion = Conexion(Nombre);
    if (!conexion)
        throw sql::SqlError(sql::SqlError::Kind::MissingObject, QStringLiteral("No connection ") + Nombre);
    return conexion->Conexion();
}

TModuloDatos::TFilas TModuloDatos::Consultar(const QString &Conexion, const QString &Sentencia,
                                             const QVariantList &Valores, QStringList *Columnas) const
{
    std::unique_ptr<sql::Statement> consulta = Enlace(Conexion)->Prepare(Sentencia);
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    if (Columnas) {
        Columnas->clear();
        for (int c = 0; c < consulta->ColumnCount(); ++c)
            Columnas->append(consulta->Column(c).name);
    }
    TFilas filas;
    while (consulta->Next()) {
        QVariantList fila;
        for (int c = 0; c < consulta->ColumnCount(); ++c)
            fila.append(consulta->Value(c));
        filas.append(fila);
    }
    return filas;
}

int TModuloDatos::Ejecutar(const QString &Conexion, const QString &Sentencia, const QVariantList &Valores)
{
    return Enlace(Conexion)->Execute(Sentencia, Valores);
}

int TModuloDatos::EjecutarConNombres(const QString &Conexion, const QString &Sentencia, const QVariantMap &Valores)
{
    std::unique_ptr<sql::Statement> sentencia = Enlace(Conexion)->Prepare(Sentencia);
    for (auto v = Valores.cbegin(); v != Valores.cend(); ++v)
        sentencia->Bind(v.key(), v.value());
    sentencia->Execute();
    return sentencia->RowsAffected();
}

QString TModuloDatos::ConexionDeTabla(const QString &NombreTabla) const
{
    return EsTablaGeneral(NombreTablaOriginalDe(NombreTabla)) ? QStringLiteral("DatabaseGeneral")
                                                              : QStringLiteral("Database");
}

QString TModuloDatos::NombreTablaReal(const QString &NombreTabla)
{
    if (NombreTabla.contains(QLatin1String("dbo.")))
        return NombreTabla;
    if (EsTablaTemporal(NombreTabla) && (ParametrosAplicacion.NombreBaseDatosGeneral.contains(QLatin1Char('\\')) ||
                                         ParametrosAplicacion.NombreBaseDatosGeneral.contains(QLatin1Char(':'))))
        return NombreTabla;
    return QStringLiteral("dbo.") + NombreTabla;
}

bool TModuloDatos::AbrirEIniciarTablaOK(TQVNTable *Tabla)
{
    if (!Tabla)
        return false;
    const bool abierta = Tabla->Active();
    try {
        Tabla->SetFiltered(false);
    } catch (...) {
    }
    try {
        if (!AperturaTablaOK(*Tabla))
            return false;
        if (Tabla->IndexFieldCount() > 0) {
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

bool TModuloDatos::ModuloDatosCreate()
{
    BufferDatabaseTXT.clear();
    BufferGeneral.clear();
    BufferActivado = false;
    EsEliminacionMultiple = false;
    SesionAplicacion.PlantillaNumerica = QStringLiteral("#,###.##");

    ExistenciaTablasOK(
        {QStringLiteral("USUARIO"), QStringLiteral("INCAPLIC"), QStringLiteral("EMPRESA"), QStringLiteral("TXIDIOMA")});
    bool correcta = true;
    try {
        if (Consultar(QStringLiteral("DatabaseGeneral"), QStringLiteral("SELECT TOP 1 Codigo FROM USUARIO")).isEmpty())
            correcta = CrearAdministrador();
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("¡Imposible definir el usuario administrador!"));
    }

    if (SesionAplicacion.CodigoEmpresa != 0)
        CargarParametrosEmpresa();
    // The model database has no operators of its own.
    if (TQVNDatabase *empresa = Conexion(QStringLiteral("Database"));
        empresa &&
        empresa->DatabaseName().compare(ParametrosAplicacion.AliasBaseDatosModelo, Qt::CaseInsensitive) != 0) {
        try {
            const TFilas filas = Consultar(QStringLiteral("Database"),
                                           QStringLiteral("SELECT Codigo FROM OPERARIO WHERE CodigoUsuario = ?"),
                                           {SesionAplicacion.CodigoUsuario});
            CodigoOperario = filas.isEmpty() ? 0 : filas.first().value(0).toInt();
        } catch (const sql::SqlError &) {
            CodigoOperario = 0;
        }
    }
    ListaRejillasCambiadas.clear();
    SesionAplicacion.ModuloDatosActivo = true;
    return correcta;
}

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
    const bool lineaComandos = !P.ParametroUsuario.isEmpty() && !P.ParametroClaveAcceso.isEmpty();
    const QString codigo = P.ParametroUsuario.isEmpty() ? CodigoAdministradorInicial : P.ParametroUsuario;
    QString clave = lineaComandos ? P.ParametroClaveAcceso : QString();
    if (!lineaComandos && !PedirClaveAdministrador(clave)) {
        MensajeError(QStringLiteral("¡Es necesario definir la clave de acceso del usuario administrador!"));
        return false;
    }
    try {
        // The administrator also gets company 1, the company every first run creates.
        Ejecutar(QStringLiteral("DatabaseGeneral"),
                 QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, ClaveAcceso, Empresas) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {codigo, QStringLiteral("Administrador"), QStringLiteral("Administrador"), CifrarClaveAcceso(clave),
                  QStringLiteral("1")});
        SesionAplicacion.CodigoUsuario = codigo;
        return true;
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("¡Imposible definir el usuario administrador!"));
        return true;
    }
}

void TModuloDatos::CargarParametrosEmpresa()
{
    try {
        const TFilas empresa =
            Consultar(QStringLiteral("DatabaseGeneral"), QStringLiteral("SELECT Codigo FROM EMPRESA WHERE Codigo = ?"),
                      {SesionAplicacion.CodigoEmpresa});
        if (empresa.isEmpty())
            MensajeAviso(QStringLiteral("¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"));
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"));
    }
    ParamGenerales->Close();
    ParamGenerales->SetTableName(NombreTablaReal(QStringLiteral("PARAGENE")));
    AbrirEIniciarTablaOK(ParamGenerales);
    CargarPlantillas(CampoParamGenerales(QStringLiteral("PlantillaNumericaStd")),
                     CampoParamGenerales(QStringLiteral("PlantillaNumericaExt")));
    PorcentajeIVA.fill(0.0);
    PorcentajeRgo.fill(0.0);
    for (int i = 1; i <= 5; ++i) {
        PorcentajeIVA[i] = ComoNumero(ValorParamGenerales(QStringLiteral("IVA") + QString::number(i)));
        PorcentajeRgo[i] = ComoNumero(ValorParamGenerales(QStringLiteral("Recargo") + QString::number(i)));
    }
    ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS"),
                        QStringLiteral("REGACCES"), QStringLiteral("MONEDA")});
    CargarMonedaBase();
}

void TModuloDatos::CargarPlantillas(const QString &Std, const QString &Ext)
{
    if (!Std.isEmpty())
        SesionAplicacion.PlantillaNumerica = Std == u"Ninguna" ? QString() : Std;
    const QString ext = QString(Ext).replace(QStringLiteral("·"), QStringLiteral("\r\n"));
    for (int i = 1; i <= 5; ++i) {
        const QString nombre = QStringLiteral("PlantillaNumerica") + QString::number(i);
        if (ext.contains(nombre)) {
            const QStringList palabras = ValorParametro(nombre, ext).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            SesionAplicacion.PlantillasNumericas[i] = palabras.value(0);
            SesionAplicacion.CamposPlantillasNumericas[i] =
                palabras.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            SesionAplicacion.PlantillasNumericas[i] = SesionAplicacion.PlantillaNumerica;
        }
    }
}

void TModuloDatos::CargarMonedaBase()
{
    SesionAplicacion.DecimalesMonedaBase = 0;
    SesionAplicacion.AbreviaturaMonedaBase.clear();
    SesionAplicacion.DescripcionMonedaBase.clear();
    try {
        const TFilas filas =
            Consultar(QStringLiteral("Database"),
                      QStringLiteral("SELECT Decimales, Abreviatura, Descripcion FROM MONEDA WHERE Codigo = ?"),
                      {ValorParamGenerales(QStringLiteral("CodigoMonedaBase")).toInt()});
        if (filas.isEmpty())
            return;
        SesionAplicacion.DecimalesMonedaBase = filas[0].value(0).toInt();
        SesionAplicacion.AbreviaturaMonedaBase = filas[0].value(1).toString();
        SesionAplicacion.DescripcionMonedaBase = filas[0].value(2).toString();
    } catch (const sql::SqlError &) {
    }
}

void TModuloDatos::ParamGeneralesAfterPost()
{
    CargarMonedaBase();
}

} // namespace genew
