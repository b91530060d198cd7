#include "MDPedidos.h"

#include "AccesoEmpresa.h"
#include "MDCommonComercial.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/NumeracionSeries.h>
#include <genew/modulo/VisorConsulta.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QFile>
#include <QThread>

namespace qvn {

TMDPedidos *MDPedidos = nullptr;

namespace {

// Fills the row being appended; names that are not fields are ignored.
// Raises EConvertError naming the field whose value it cannot take.
void AsignarCampos(TQVNTable &Tabla, const TMDPedidos::TDatosRegistro &Datos)
{
    for (const auto &[Nombre, Valor] : Datos) {
        TField *Campo = Tabla.FindField(Nombre.trimmed());
        if (!Campo)
            continue;
        try {
            Campo->SetValue(Valor);
        } catch (const std::exception &E) {
            throw EConvertError(QStringLiteral("El valor \"") + Valor.toString() +
                                QStringLiteral("\" no es válido para el campo ") + Campo->FieldName() +
                                QStringLiteral(" de ") + Tabla.TableName() + QStringLiteral(": ") +
                                QString::fromUtf8(E.what()));
        }
    }
}

// "name=value|name=value" with "·" for a line break in a value.
TMDPedidos::TDatosRegistro LeerDatos(const QString &Datos)
{
    TMDPedidos::TDatosRegistro Registro;
    for (const QString &Par : Datos.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype Igual = Par.indexOf(u'=');
        if (Igual >= 0)
            Registro.append({Par.left(Igual), Par.mid(Igual + 1).replace(QStringLiteral("·"), CRLF)});
    }
    return Registro;
}

} // namespace

TMDPedidos::TGanchos &TMDPedidos::Ganchos()
{
    static TGanchos Ganchos;
    return Ganchos;
}

const TMetaClass &TMDPedidos::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDPedidos"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDPedidos::TMDPedidos(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDPedidos"));
    Pedido = Tabla(QStringLiteral("Pedido"), QStringLiteral("PEDIDO"));
    LPedido = Tabla(QStringLiteral("LPedido"), QStringLiteral("LPEDIDO"));
    // GenerarPedido only appends to these two: they read no rows.
    Pedido->Mostrar0Percent = LPedido->Mostrar0Percent = true;
    Parametros = Tabla(QStringLiteral("Parametros"), QStringLiteral("PARAPEDI"));
    RegistrarFuncionTotalesPedido();
    RegistrarFuncionesEstadoPedido();
    MDPedidos = this;
    ModuloDatosCreate(AOwner);
}

TMDPedidos::~TMDPedidos()
{
    if (MDPedidos == this)
        MDPedidos = nullptr;
}

TQVNTable *TMDPedidos::Tabla(const QString &Nombre, const QString &NombreTabla)
{
    auto *T = new TQVNTable(this);
    T->SetName(Nombre);
    T->SetDatabaseName(AliasDatabase);
    T->SetTableName(NombreTabla);
    return T;
}

void TMDPedidos::ModuloDatosCreate(TComponent *Sender)
{
    SetTag(Sender ? 0 : 1);
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

void TMDPedidos::CalculaTotalesPedido(int NumeroRegistro, bool EnMonedaBase, TTotalesPedido &TotalesPedido)
{
    TTotalesPedido Completos;
    CalculaTotalesPedido(NumeroRegistro, EnMonedaBase ? QStringLiteral("EnMonedaBase") : QString(), Completos);
    TotalesPedido = TTotalesPedido();
    TotalesPedido.ImporteDtoComercial = Completos.ImporteDtoComercial;
    TotalesPedido.ImporteDtoEspecial = Completos.ImporteDtoEspecial;
    TotalesPedido.ImporteDtoPPago = Completos.ImporteDtoPPago;
    TotalesPedido.ImporteRgoFinanciacion = Completos.ImporteRgoFinanciacion;
    TotalesPedido.Subtotal = Completos.Subtotal;
    TotalesPedido.BaseImponible = Completos.BaseImponible;
    TotalesPedido.Impuestos = Completos.Impuestos;
    TotalesPedido.TotalPedido = Completos.TotalPedido;
    TotalesPedido.PesoNeto = Completos.PesoNeto;
}

bool TMDPedidos::CalculaTotalesPedido(int NumeroRegistro, const QString &Params, TTotalesPedido &TotalesPedido)
{
    TotalesPedido = TTotalesPedido();
    if (NumeroRegistro == 0)
        return true;
    // The function's own calculation, without its answer written as text and
    // read back; a failed read gives 0, as the function's call did.
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            return false;
        TotalesPedido = CalcularTotalesPedido(*Conexion, NumeroRegistro, Params);
        return true;
    } catch (const std::exception &) {
        TotalesPedido = TTotalesPedido();
        return false;
    }
}

bool TMDPedidos::AsignaEstadoPedido(int NumeroRegistro)
{
    return MDCommonComercial && MDCommonComercial->AsignaEstadoPedido(NumeroRegistro);
}

bool TMDPedidos::AsignaEstadoPedido(int NumeroRegistro, const QString &Estado)
{
    return MDCommonComercial && MDCommonComercial->AsignaEstadoPedido(NumeroRegistro, Estado);
}

bool TMDPedidos::AsignaEstadoPendienteLPedido(int NumeroRegistro, int Linea)
{
    if (NumeroRegistro == 0)
        return true;
    const QString Respuesta = EjecutarSentenciaSQL(
        QStringLiteral("UPDATE LPEDIDO SET Estado = 'Pendiente' WHERE NumeroRegistro = ") +
            QString::number(NumeroRegistro) + QStringLiteral(" AND       Linea = ") + QString::number(Linea),
        ConexionDatabase, QStringLiteral("Silenciosa"));
    if (Respuesta.isEmpty())
        return true;
    MensajeAviso(QStringLiteral("¡ El estado de la linea de pedido no ha sido asignado !"));
    return false;
}

int TMDPedidos::NuevoNumeroRegistro(int CodigoSerie)
{
    TModuloDatos::RefrescarTabla(Parametros);
    const TField *Series = Parametros->Active() ? Parametros->FindField(QStringLiteral("Series")) : nullptr;
    qint64 Numero = 0;
    if (!Series || Series->AsString() != u"SI") {
        const QString Maximo = EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(NumeroRegistro) FROM PEDIDO"),
                                                    ConexionDatabase, QStringLiteral("Silenciosa"));
        return EsEntero(Maximo, Numero) ? int(Numero + 1) : 1;
    }
    const auto Conexion = ConexionEmpresa();
    if (!Conexion)
        return -1;
    const QVariant Digitos =
        bd::Valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie}, *Conexion);
    if (!Digitos.isValid())
        return -1;
    return int(SiguienteNumeroSerie(*Conexion, QStringLiteral("PEDIDO"), QStringLiteral("NumeroRegistro"),
                                    RangoSerieCodigoCortado(CodigoSerie, Digitos.toInt())));
}

QString TMDPedidos::SituacionNuevaLinea()
{
    TModuloDatos::RefrescarTabla(Parametros);
    const TField *Situacion = Parametros->Active() ? Parametros->FindField(QStringLiteral("SituacionPedido")) : nullptr;
    const QString Valor = Situacion ? Situacion->AsString().trimmed() : QString();
    return Valor.isEmpty() ? QStringLiteral("Pendiente") : Valor;
}

bool TMDPedidos::TieneRangosPorLoteOptimoEnEspecificacionesArticulo(const QString &CodigoArticulo, int CodigoCliente)
{
    return Ganchos().MirarEspecificacionCliente &&
           Ganchos().MirarEspecificacionCliente(CodigoArticulo, CodigoCliente, QStringLiteral("RangosPorLoteOptimo")) ==
               u"SI";
}

namespace {

void VerDetalle(const QString &Titulo, const QString &Sentencia, const QString &Columnas)
{
    if (const TVisorConsulta &Visor = VisorConsulta())
        Visor(Titulo, Sentencia, Columnas, QStringLiteral("Cantidad"));
}

QString RegistroLinea(int NumeroRegistro, int Linea)
{
    return QString::number(NumeroRegistro) + QLatin1Char('/') + QString::number(Linea);
}

} // namespace

void TMDPedidos::VerDetalleCantidadEnviada(int NumeroRegistro, int Linea, bool TodoElPedido)
{
    VerDetalle(QStringLiteral("Detalle de Albaranes del Registro/Línea: ") + RegistroLinea(NumeroRegistro, Linea),
               QStringLiteral("SELECT T1.NumeroAlbaran, T1.Linea, T2.Fecha, T1.CodigoAlmacenSalida, T1.Cantidad, "
                              "T1.NumeroLote, T1.NumeroFactura, T1.Version FROM LALBARAN T1 JOIN ALBARAN T2 ON "
                              "T1.NumeroAlbaran = T2.NumeroAlbaran WHERE T1.NumeroRegistro = ") +
                   QString::number(NumeroRegistro) +
                   (TodoElPedido ? QString() : QStringLiteral(" AND T1.LineaRegistro = ") + QString::number(Linea)),
               QStringLiteral("N.Albarán,NumeroAlbaran,53\nLínea,Linea,33\nFecha,Fecha,53\nAL,CodigoAlmacenSalida,17\n"
                              "Cantidad,Cantidad,47\nLote,NumeroLote,77\nN.Factura,NumeroFactura,51\n"
                              "Versión,Version,40"));
}

void TMDPedidos::VerDetalleCantidadPedidoProveedor(int NumeroRegistro, int Linea)
{
    VerDetalle(QStringLiteral("Detalle de Pedidos de Proveedor del Registro/Línea: ") +
                   RegistroLinea(NumeroRegistro, Linea),
               QStringLiteral("SELECT T1.NumeroPedido, T1.Linea, T1.Fecha, T1.Cantidad, T1.Version, "
                              "T1.CodigoProveedor, T2.Nombre FROM LPEDIDOC T1 LEFT OUTER JOIN PROVEEDR T2 ON "
                              "T1.CodigoProveedor = T2.Codigo WHERE T1.Destino = ") +
                   Entrecomillar(QStringLiteral("PC:") + RegistroLinea(NumeroRegistro, Linea)),
               QStringLiteral("N.Pedido,NumeroPedido,65\nLínea,Linea,33\nFecha,Fecha,65\nCantidad,Cantidad,50\n"
                              "Versión,Version,50\nC.Proveedor,CodigoProveedor,70\nNombre,Nombre,200"));
}

void TMDPedidos::AsignaDatosPedidoPorDefecto(TQVNTable *Tabla, int CodigoCliente)
{
    const auto Conexion = ConexionEmpresa();
    if (!Tabla || !Conexion)
        return;
    auto Cliente = Conexion->Prepare(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"));
    Cliente->Bind(0, CodigoCliente);
    Cliente->Execute();
    if (!Cliente->Next())
        return;
    const auto Columna = [&](const QString &Nombre) {
        for (int i = 0; i < Cliente->ColumnCount(); ++i)
            if (Cliente->Column(i).name.compare(Nombre, Qt::CaseInsensitive) == 0)
                return Cliente->Value(i);
        return QVariant();
    };
    const auto Asignar = [&](const QString &Campo, const QVariant &Valor) {
        if (TField *F = Tabla->FindField(Campo))
            F->SetValue(Valor);
    };
    Asignar(QStringLiteral("Fecha"), Clock::Now().date().startOfDay());
    Asignar(QStringLiteral("CodigoCliente"), CodigoCliente);
    for (const char *Campo :
         {"DtoComercial", "DtoPPago", "RgoFinanciacion", "CodigoTransporte", "CodigoFPago", "CodigoAgente", "Nombre",
          "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CIF"})
        Asignar(QString::fromLatin1(Campo), Columna(QString::fromLatin1(Campo)));
    QString TipoPortes = Columna(QStringLiteral("TipoPortes")).toString();
    if (TipoPortes.isEmpty() && ModuloDatos)
        TipoPortes = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
    Asignar(QStringLiteral("TipoPortes"), TipoPortes);
    Asignar(QStringLiteral("Incoterms"), Columna(QStringLiteral("Incoterms")));
    const TGanchos &G = Ganchos();
    Asignar(QStringLiteral("PorcentajeIVAPortes"),
            (G.PorcentajeIVAPortes ? G.PorcentajeIVAPortes(CodigoCliente, {}) : Decimal()).ToVariant());
    Asignar(QStringLiteral("PorcentajeRgoPortes"),
            (G.PorcentajeRgoPortes ? G.PorcentajeRgoPortes(CodigoCliente, {}) : Decimal()).ToVariant());
    const QVariant Moneda = Columna(QStringLiteral("CodigoMoneda"));
    Asignar(QStringLiteral("CodigoMoneda"), Moneda);
    const QVariant Cambio = bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"), {Moneda.toInt()});
    Asignar(QStringLiteral("Cambio"), Cambio.isValid() && !Cambio.isNull() ? Cambio : QVariant(1));
}

bool TMDPedidos::EsPedidoPrevistoComputable(int NumeroRegistro, int /*Linea*/)
{
    if (NumeroRegistro == 0)
        return true;
    return EjecutarSentenciaSQL(QStringLiteral("SELECT NumeroRegistro FROM LPEDIDO   WHERE NumeroRegistro = ") +
                                    QString::number(NumeroRegistro) + QStringLiteral("    AND Estado <> 'Previsto'"),
                                ConexionDatabase)
        .trimmed()
        .isEmpty();
}

double TMDPedidos::CantidadAtrasoPedidos(int NumeroRegistro, int Linea)
{
    if (NumeroRegistro == 0 || !MDCommonComercial)
        return 0;
    const auto Conexion = ConexionEmpresa();
    if (!Conexion)
        return 0;
    QDate Entrega;
    Decimal Cantidad;
    try {
        auto Consulta =
            Conexion->Prepare(QStringLiteral("SELECT FechaEntrega, Cantidad FROM LPEDIDO WHERE NumeroRegistro = ? AND "
                                             "Linea = ?"));
        Consulta->Bind(0, NumeroRegistro);
        Consulta->Bind(1, Linea);
        Consulta->Execute();
        if (!Consulta->Next())
            return 0;
        Entrega = Consulta->Value(0).toDateTime().date();
        Cantidad = Decimal::FromVariant(Consulta->Value(1)).value_or(Decimal());
    } catch (const std::exception &) {
        return 0;
    }
    const Decimal Enviada = MDCommonComercial->CantidadEnviadaPedidoExacta(NumeroRegistro, Linea);
    return (Clock::Today() >= Entrega ? Cantidad - Enviada : -Enviada).ToDouble();
}

QString TMDPedidos::EstadoGlobalPedido(int NumeroRegistro)
{
    if (!MDCommonComercial)
        return {};
    const bool ServirPrevisto =
        bd::Valor(QStringLiteral("SELECT ServirPrevistoPorCantidad FROM PARAFACT"), {}).toString() == u"SI";
    return MDCommonComercial->EstadoGlobalPedido(NumeroRegistro, ServirPrevisto);
}

void TMDPedidos::ActualizarSituacionPedido(int NumeroRegistro, int Linea)
{
    if (!MDCommonComercial || MDCommonComercial->ActualizarSituacionPedido(NumeroRegistro, Linea, {}) ||
        MDCommonComercial->MsgCallBack() != MsgReintentar)
        return;
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("Por la modificación de la cantidad del albarán la Línea ") +
                            QString::number(Linea) + QStringLiteral(" del Pedido ") + QString::number(NumeroRegistro) +
                            QStringLiteral(" que estaba en Terminado pasa a Pendiente ¿Desea continuar?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta == u"SI")
        MDCommonComercial->ActualizarSituacionPedido(NumeroRegistro, Linea, AccionTerminadoAPendiente);
}

int TMDPedidos::CalculaDiasTransito(int CodigoCliente, const QString &CodigoDireccionEnvio)
{
    const int Direccion =
        bd::Valor(QStringLiteral("SELECT DiasTransito FROM DIRCCION WHERE CodigoCliente = ? AND CodigoDireccion = ?"),
                  {CodigoCliente, CodigoDireccionEnvio})
            .toInt();
    if (Direccion != 0)
        return Direccion;
    return bd::Valor(QStringLiteral("SELECT DiasTransito FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente}).toInt();
}

bool TMDPedidos::GenerarPedido(const QString &DatosCabecera, const QString &DatosLineas, const QString & /*Opciones*/)
{
    QList<TDatosRegistro> Lineas;
    for (const QString &Linea : LineasDeTexto(DatosLineas))
        if (!Linea.trimmed().isEmpty())
            Lineas.append(LeerDatos(Linea));
    return GenerarPedido(LeerDatos(DatosCabecera), Lineas);
}

bool TMDPedidos::GenerarPedido(const TDatosRegistro &Cabecera, const QList<TDatosRegistro> &Lineas)
{
    if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(Pedido) || !ModuloDatos->AbrirEIniciarTablaOK(LPedido))
        return false;
    TTransaccion Transaccion(ConexionServicio(ConexionDatabase));
    if (!Transaccion.Iniciada())
        return false;
    TQVNTable *Actual = Pedido;
    try {
        Pedido->Append();
        AsignarCampos(*Pedido, Cabecera);
        // Proposed numbers are not reserved: another workstation may have
        // taken this one since.
        TField *Numero = Pedido->FieldByName(QStringLiteral("NumeroRegistro"));
        ModuloDatos->GrabarRegistroSeguro(Pedido, Numero);
        const QVariant NumeroGrabado = Numero->Value();
        for (const TDatosRegistro &Linea : Lineas) {
            Actual = LPedido;
            LPedido->Append();
            AsignarCampos(*LPedido, Linea);
            LPedido->FieldByName(QStringLiteral("NumeroRegistro"))->SetValue(NumeroGrabado);
            if (TField *Estado = LPedido->FieldByName(QStringLiteral("Estado")); Estado->AsString().trimmed().isEmpty())
                Estado->SetAsString(SituacionNuevaLinea());
            LPedido->Post();
        }
    } catch (const std::exception &E) {
        if (Actual->State() == TDataSetState::dsInsert || Actual->State() == TDataSetState::dsEdit)
            Actual->Cancel();
        Transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡ El pedido no ha sido generado !") + CRLF + QString::fromUtf8(E.what()));
        return false;
    }
    return Transaccion.Finalizar();
}

bool TMDPedidos::BorrarArchivoCuandoLibre(const QString &NombreArchivo)
{
    for (int Intento = 0; Intento < 30; ++Intento) {
        if (!QFile::exists(NombreArchivo))
            return true;
        QFile Archivo(NombreArchivo);
        if (Archivo.open(QIODevice::ReadOnly)) {
            Archivo.close();
            if (BorrarArchivos(NombreArchivo))
                return true;
            if (!QFile::exists(NombreArchivo))
                return false;
        }
        QThread::msleep(100);
    }
    return !QFile::exists(NombreArchivo);
}

} // namespace qvn
