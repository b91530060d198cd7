/*
 * Keeps the purchasing rules that several forms share, most of them worked out by SQL on the
 * company database. The constructor names the tables, publishes the module in the global MDCompras
 * and opens only the parameter table; the methods after it read those switches, call database
 * functions for totals and states, or query order and receipt lines directly. A change to an order
 * line is written first and the header's state is then derived again from the lines. Several
 * methods depend on ModuloDatos or MDAlmacen and have a fixed answer for when that module is
 * absent.
 */
#include "MDCompras.h"

#include "MDComprasExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/NumeracionSeries.h>
#include <genew/modulo/VisorConsulta.h>
#include <orders/AccesoEmpresa.h>
#include <orders/MDCommonComercial.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Set by the constructor and cleared by the destructor, so it is null whenever no module lives; a
// later instance takes the place of an earlier one.
TMDCompras *MDCompras = nullptr;

namespace {

// A purchasing parameter's value when PARACCOM has no row.
QString ParametroCompraPorDefecto(const QString &Campo)
{
    if (Campo == u"SituacionPedido")
        return EstadoPendiente;
    if (Campo == u"TipoPedido")
        return QStringLiteral("Normal");
    return QStringLiteral("NO");
}

// A count a statement answered; 0 when the answer is not a number (a failure's text).
qint64 CuentaCompra(const QString &Respuesta)
{
    qint64 n = 0;
    // An answer with spaces around the number still counts, as it is trimmed first.
    return EsEntero(Respuesta.trimmed(), n) ? n : 0;
}

QString LineaPedidoC(int NumeroPedido, int Linea)
{
    return QString::number(NumeroPedido) + QLatin1Char('/') + QString::number(Linea);
}

} // namespace

// The one set of hooks for the whole program. It is made on the first call and belongs to no
// instance, so hooks can be filled before a module exists and stay filled after it is destroyed.
TMDCompras::TGanchos &TMDCompras::Ganchos()
{
    static TGanchos ganchos;
    return ganchos;
}

const TMetaClass &TMDCompras::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDCompras"), &TDataModule::StaticMetaClass());
    return meta;
}

// The tables must be made before ModuloDatosCreate, which opens Parametros. The others are only
// tied to their table names here and are opened where they are used, as
// AsignaEstadoPendienteLPedido does with LPedidoC.
TMDCompras::TMDCompras(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDCompras"));
    Parametros = Tabla(QStringLiteral("Parametros"), QStringLiteral("PARACCOM"));
    PedidoC = Tabla(QStringLiteral("PedidoC"), QStringLiteral("PEDIDOC"));
    LPedidoC = Tabla(QStringLiteral("LPedidoC"), QStringLiteral("LPEDIDOC"));
    Proveedor = Tabla(QStringLiteral("Proveedr"), QStringLiteral("PROVEEDR"));
    LEntrada = Tabla(QStringLiteral("LEntrada"), QStringLiteral("LENTRADA"));
    Solimat = Tabla(QStringLiteral("Solimat"), QStringLiteral("SOLIMAT"));
    LSolimat = Tabla(QStringLiteral("LSolimat"), QStringLiteral("LSOLIMAT"));
    RegistrarObjetosCompras();
    MDCompras = this;
    ModuloDatosCreate(AOwner);
}

TMDCompras::~TMDCompras()
{
    // Only the instance the global points to may clear it; destroying an earlier module must not
    // take away a later one.
    if (MDCompras == this)
        MDCompras = nullptr;
}

TQVNTable *TMDCompras::Tabla(const QString &Nombre, const QString &NombreTabla)
{
    auto *t = new TQVNTable(this);
    t->SetName(Nombre);
    t->SetDatabaseName(AliasDatabase);
    t->SetTableName(NombreTabla);
    return t;
}

void TMDCompras::ModuloDatosCreate(TComponent *Sender)
{
    // Sender is the constructor's owner, so the tag is 1 for a module made without an owner and 0
    // otherwise.
    SetTag(Sender ? 0 : 1);
    // Without ModuloDatos the table stays closed and Parametro answers its built-in defaults.
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

QString TMDCompras::Parametro(const QString &Campo)
{
    // The default stands in for a closed table, a table without rows or a column that does not
    // exist. A column that exists but is blank answers an empty text, not the default, so callers
    // compare with the value they want, such as "SI".
    if (!Parametros->Active() || Parametros->IsEmpty())
        return ParametroCompraPorDefecto(Campo);
    const TField *f = Parametros->FindField(Campo);
    return f ? f->AsString().trimmed() : ParametroCompraPorDefecto(Campo);
}

bool TMDCompras::MetodoExtImplementado(const QString &NombreMetodo) const
{
    // The colons on both sides make the match a whole name: ":Alta:" is not found in a list that
    // holds only ":AltaPedido:".
    return MDComprasExt &&
           TMDComprasExt::ListaMetodosExtImplementados.contains(QLatin1Char(':') + NombreMetodo + QLatin1Char(':'));
}

// ---- totals and states ----

void TMDCompras::CalculaTotalesPedido(int NumeroPedido, bool EnMonedaBase, TTotalesPedidoC &TotalesPedido)
{
    // Turns the flag into the option text the other overload passes to the database function.
    TTotalesPedidoC t;
    CalculaTotalesPedido(NumeroPedido, EnMonedaBase ? QStringLiteral("EnMonedaBase") : QString(), t);
    TotalesPedido = t;
}

void TMDCompras::CalculaTotalesPedido(int NumeroPedido, const QString &Params, TTotalesPedidoC &TotalesPedido)
{
    // Cleared before the check, so order 0 gives empty totals and not what the caller's record
    // held before.
    TotalesPedido = TTotalesPedidoC();
    if (NumeroPedido == 0)
        return;
    // The function answers all the totals in one text, which LeerTotalesPedidoC takes apart. The
    // options travel inside the statement as a quoted literal.
    TotalesPedido =
        LeerTotalesPedidoC(EjecutarSentenciaSQL(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesPedidoProveedor(") +
                                                    Entrecomillar(QString::number(NumeroPedido)) +
                                                    QStringLiteral(", ") + Entrecomillar(Params) + QLatin1Char(')'),
                                                ConexionDatabase, QStringLiteral("Silenciosa")));
    // Every group counts in the sums; one without an entry of its own is told, not dropped unseen.
    if (TotalesPedido.GruposIVA > MaximoGruposIVACompra)
        MensajeAviso(QStringLiteral("¡ El pedido ") + QString::number(NumeroPedido) + QStringLiteral(" tiene ") +
                     QString::number(TotalesPedido.GruposIVA) +
                     QStringLiteral(" tipos de IVA y solo se desglosan los 10 primeros !"));
}

void TMDCompras::CalculaTotalesRegEntrada(int NumeroRegEntrada, TTotalesRegEntrada &TotalesRegEntrada,
                                          const QString &Opciones)
{
    // Works as the order totals do: the record is cleared first, receipt 0 stops there, and one
    // text from the database fills it.
    TotalesRegEntrada = TTotalesRegEntrada();
    if (NumeroRegEntrada == 0)
        return;
    TotalesRegEntrada = LeerTotalesRegEntrada(
        EjecutarSentenciaSQL(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesRegEntrada(") +
                                 Entrecomillar(QString::number(NumeroRegEntrada)) + QStringLiteral(", ") +
                                 Entrecomillar(Opciones) + QLatin1Char(')'),
                             ConexionDatabase, QStringLiteral("Silenciosa")));
}

bool TMDCompras::AsignaEstadoPedido(int NumeroPedido)
{
    // A failure comes back as a text that begins with "Error", not as an exception; any other
    // answer counts as done.
    return !EjecutarSentenciaSQL(QStringLiteral("dbo.spZembro_SetEstadoPedidoC ") + QString::number(NumeroPedido),
                                 ConexionDatabase, QStringLiteral("Silenciosa"))
                .startsWith(QLatin1String("Error"));
}

bool TMDCompras::AsignaEstadoPendienteLPedido(int NumeroPedido, int Linea)
{
    // True means that nothing went wrong, not that a state was written: order 0, a table that
    // cannot be opened and a line that is not found all answer true. Only a failed write answers
    // false.
    if (NumeroPedido == 0 || !ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(LPedidoC))
        return true;
    if (!LPedidoC->FindKey({NumeroPedido, Linea}))
        return true;
    try {
        LPedidoC->Edit();
        LPedidoC->FieldByName(QStringLiteral("Estado"))->SetAsString(EstadoPendiente);
        LPedidoC->Post();
        return true;
    } catch (const std::exception &) {
        // Leaves edit mode, since LPedidoC belongs to the module and its next user would otherwise
        // find the failed edit still open.
        LPedidoC->Cancel();
        MensajeAviso(QStringLiteral("¡ El estado de la linea de pedido no ha sido asignado !"));
        return false;
    }
}

void TMDCompras::ActualizarSituacionPedido(int NumeroPedido, int Linea)
{
    // Without the warehouse module nothing counts as received.
    const Decimal recibida = MDAlmacen ? MDAlmacen->CantidadRecibidaPedido(NumeroPedido, Linea) : Decimal();
    const QVariantMap fila = bd::Fila(QStringLiteral("SELECT Cantidad, Estado FROM LPEDIDOC WHERE NumeroPedido = ? "
                                                     "AND Linea = ?"),
                                      {NumeroPedido, Linea});
    if (fila.isEmpty())
        return;
    const Decimal cantidad = Decimal::FromVariant(fila.value(QStringLiteral("Cantidad"))).value_or(Decimal());
    const QString estado = fila.value(QStringLiteral("Estado")).toString().trimmed();
    QString nuevo;
    // With 100 ordered, a "Pendiente" line with 100 or 120 received becomes "Terminado", and a
    // "Terminado" line with 80 received asks whether to go back. A "Pendiente" line with 80 stays
    // as it is, and so does a line in any other state, whatever was received.
    if (recibida >= cantidad && estado == EstadoPendiente)
        nuevo = EstadoTerminado;
    else if (cantidad > recibida && estado == EstadoTerminado) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Por la modificación de la cantidad del albarán la Línea ") +
                                QString::number(Linea) + QStringLiteral(" del Pedido ") +
                                QString::number(NumeroPedido) +
                                QStringLiteral(" que estaba en Terminado pasa a Pendiente ¿Desea continuar?"),
                            QStringLiteral("NO"), respuesta);
        // Any answer but "SI" keeps the line "Terminado", though less than the ordered quantity
        // has come in.
        if (respuesta == u"SI")
            nuevo = EstadoPendiente;
    }
    // With no change of state neither the line nor the header is touched.
    if (nuevo.isEmpty())
        return;
    bd::Ejecutar(QStringLiteral("UPDATE LPEDIDOC SET Estado = ? WHERE NumeroPedido = ? AND Linea = ?"),
                 {nuevo, NumeroPedido, Linea});
    // Must follow the update, because the header's state is worked out from the lines as they
    // stand in the database.
    AsignaEstadoPedido(NumeroPedido);
}

// True while no line has left "Previsto". An order without lines also answers true, and a line
// whose Estado is NULL is not counted, since SQL does not take NULL as different from 'Previsto'.
// The second argument has no effect.
bool TMDCompras::EsPedidoPrevistoComputable(int NumeroPedido, int)
{
    if (NumeroPedido == 0)
        return true;
    return CuentaCompra(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM LPEDIDOC WHERE NumeroPedido = ") +
                                                 QString::number(NumeroPedido) +
                                                 QStringLiteral(" AND Estado <> 'Previsto'"),
                                             ConexionDatabase, QStringLiteral("Silenciosa"))) <= 0;
}

// Counts the lines still without an invoice number, blank or NULL, and answers true when there are
// none. A receipt without lines therefore answers true here, while SituacionRegistroEntrada calls
// it "Pendiente".
bool TMDCompras::EsEntradaFacturada(int NumeroRegistro)
{
    return CuentaCompra(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM LENTRADA WHERE NumeroRegistro = ") +
                                                 QString::number(NumeroRegistro) +
                                                 QStringLiteral(" AND (NumeroFactura = '' OR NumeroFactura IS NULL)"),
                                             ConexionDatabase, QStringLiteral("Silenciosa"))) == 0;
}

QString TMDCompras::SituacionRegistroEntrada(int NumeroRegistro)
{
    // One entry per line, empty for a blank or NULL invoice number. The entries "A1" and "" give
    // "ParcialmenteFacturado", "A1" and "A2" give "Facturado", and only empty ones, or no lines,
    // give "Pendiente".
    QStringList facturas;
    try {
        bd::Recorrer(QStringLiteral("SELECT NumeroFactura FROM LENTRADA WHERE NumeroRegistro = ?"), {NumeroRegistro},
                     [&](const sql::Statement &Fila) { facturas << Fila.Value(0).toString().trimmed(); });
    } catch (const std::exception &) {
        return {};
    }
    const bool facturada =
        std::any_of(facturas.cbegin(), facturas.cend(), [](const QString &f) { return !f.isEmpty(); });
    const bool pendiente =
        std::any_of(facturas.cbegin(), facturas.cend(), [](const QString &f) { return f.isEmpty(); });
    return facturada && pendiente ? QStringLiteral("ParcialmenteFacturado")
           : facturada            ? QStringLiteral("Facturado")
                                  : EstadoPendiente;
}

namespace {

// The supplier's VAT modality, empty when there is no such supplier.
QString ModalidadIVAProveedor(int CodigoProveedor)
{
    try {
        return bd::Valor(QStringLiteral("SELECT ModalidadIVA FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor})
            .toString()
            .trimmed();
    } catch (const std::exception &) {
        // A failed read is treated as an unknown supplier, which gives both freight percentages as
        // zero.
        return {};
    }
}

// The rate of purchase freight's VAT type in the company's rates (IVA or Rgo).
Decimal TasaPortesCompra(const std::array<Decimal, 6> &Tasas)
{
    // The parameter is an index from 0 to 5 into the six rates; a number outside that range gives
    // zero. Callers check ModuloDatos first, as it is used here without a test.
    const int tipo = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoIVAPortesCompra")).toInt();
    return tipo >= 0 && tipo < int(Tasas.size()) ? Tasas[size_t(tipo)] : Decimal();
}

} // namespace

Decimal TMDCompras::PorcentajeIVAPortes(int CodigoProveedor)
{
    // Freight carries VAT only for these modalities; any other, or a supplier that does not exist,
    // gives zero.
    static const QStringList modalidades{QStringLiteral("Normal"), QStringLiteral("Normal+Rgo"),
                                         QStringLiteral("Alternativo"), QStringLiteral("Alternativo+Rgo")};
    if (!ModuloDatos || !modalidades.contains(ModalidadIVAProveedor(CodigoProveedor)))
        return {};
    return TasaPortesCompra(ModuloDatos->PorcentajeIVA);
}

Decimal TMDCompras::PorcentajeRgoPortes(int CodigoProveedor)
{
    // A subset of the list in PorcentajeIVAPortes: a "Normal" supplier has a VAT percentage on
    // freight but zero here.
    static const QStringList modalidades{QStringLiteral("Normal+Rgo"), QStringLiteral("Alternativo+Rgo")};
    if (!ModuloDatos || !modalidades.contains(ModalidadIVAProveedor(CodigoProveedor)))
        return {};
    return TasaPortesCompra(ModuloDatos->PorcentajeRgo);
}

QString TMDCompras::GetValorInstruccionProveedor(int CodigoProveedor, const QString &NombreCampo)
{
    return ModuloDatos ? ModuloDatos->GetValorInstruccionTabla(QStringLiteral("PROVEEDR"),
                                                               QString::number(CodigoProveedor), NombreCampo)
                       : QString();
}

QString TMDCompras::GetDestinosContables(const QString &NombreTabla, const QString &Clave)
{
    const QVariant registro = Clave.section(u'/', 0, 0).trimmed().toLongLong();
    const auto destinos = [&](const QString &Sentencia, const QVariantList &Valores) {
        // The list has two entries even when no row is found, both then empty, so the indexes 0
        // and 1 below are valid.
        const QVariantMap f = bd::Fila(Sentencia, Valores, bd::SiHayTabla());
        return QStringList{f.value(QStringLiteral("DestinoContable")).toString(),
                           f.value(QStringLiteral("DestinoContable2")).toString()};
    };
    const QString cabecera =
        QStringLiteral("SELECT DestinoContable, DestinoContable2 FROM ENTRADA WHERE NumeroRegistro = ?");
    if (NombreTabla == u"ENTRADA")
        return destinos(cabecera, {registro}).join(u',');
    if (NombreTabla != u"LENTRADA")
        return {};
    QStringList linea = destinos(QStringLiteral("SELECT DestinoContable, DestinoContable2 FROM LENTRADA WHERE "
                                                "NumeroRegistro = ? AND Linea = ?"),
                                 {registro, Clave.section(u'/', 1, 1).trimmed().toInt()});
    // Each destination falls back on its own: a line with "" and "B2" under a header with "A1" and
    // "A2" gives "A1,B2". The header is read only when the line lacks one of the two.
    if (linea[0].isEmpty() || linea[1].isEmpty()) {
        const QStringList deCabecera = destinos(cabecera, {registro});
        for (int i = 0; i < 2; ++i)
            if (linea[i].isEmpty())
                linea[i] = deCabecera[i];
    }
    return linea.join(u',');
}

int TMDCompras::NuevoNumero(const QString &Switch, const QString &NombreTabla, const QString &Columna, int CodigoSerie)
{
    // Read again so that a numbering switch changed since the table was opened takes effect.
    TModuloDatos::RefrescarTabla(Parametros);
    if (Parametro(Switch) != u"SI") {
        // Numbering without series: a highest number of 1520 gives 1521. On an empty table MAX is
        // NULL, which is not an integer, and numbering starts at 1. The table and column names are
        // joined into the text because SQL parameters cannot stand for names, so callers must pass
        // fixed names.
        qint64 maximo = 0;
        return EsEntero(bd::Valor(QStringLiteral("SELECT MAX(") + Columna + QStringLiteral(") FROM ") + NombreTabla)
                            .toString(),
                        maximo)
                   ? int(maximo + 1)
                   : 1;
    }
    const QVariant digitos =
        bd::Valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie});
    // No row means that the series does not exist.
    if (!digitos.isValid())
        return -1;
    const auto conexion = ConexionEmpresa();
    if (!conexion)
        return -1;
    // The series' code and its digit count set the range from which the number is taken.
    return int(SiguienteNumeroSerie(*conexion, NombreTabla, Columna,
                                    RangoSerieCodigoCortado(CodigoSerie, digitos.toLongLong())));
}

int TMDCompras::NuevoNumeroPedido(int CodigoSerie)
{
    return NuevoNumero(QStringLiteral("SeriesPedidosC"), QStringLiteral("PEDIDOC"), QStringLiteral("NumeroPedido"),
                       CodigoSerie);
}

int TMDCompras::NuevoNumeroSolicitud(int CodigoSerie)
{
    return NuevoNumero(QStringLiteral("SeriesSolicitudes"), QStringLiteral("SOLIMAT"),
                       QStringLiteral("NumeroSolicitud"), CodigoSerie);
}

QDateTime TMDCompras::FechaUltimaOperacion(int CodigoProveedor, const QString &NumeroFactura)
{
    // The latest receipt date among the lines carrying this invoice comes first; the invoice's own
    // date is used only when there is none. With neither, the result is an invalid date.
    const QVariant recibida =
        bd::Valor(QStringLiteral("SELECT MAX(E.Fecha) FROM LENTRADA L JOIN ENTRADA E ON L.NumeroRegistro = "
                                 "E.NumeroRegistro WHERE L.CodigoProveedor = ? AND L.NumeroFactura = ?"),
                  {CodigoProveedor, NumeroFactura}, bd::SiHayTabla());
    // MAX over no rows still returns one row, holding NULL, so finding a row does not prove that
    // there is a date.
    if (!recibida.isNull() && recibida.isValid() && recibida.toDateTime().isValid())
        return recibida.toDateTime();
    return bd::Valor(QStringLiteral("SELECT Fecha FROM FACTURAC WHERE CodigoProveedor = ? AND NumeroFactura = ?"),
                     {CodigoProveedor, NumeroFactura}, bd::SiHayTabla())
        .toDateTime();
}

void TMDCompras::VerDetalleCantidadRecibida(int NumeroPedido, int Linea)
{
    // Does nothing while no viewer is set. The viewer is given the statement as finished text, so
    // the two integers are written into it. Each line of the column list ties a caption to a field
    // of the SELECT, and the two must be changed together.
    if (const TVisorConsulta &visor = VisorConsulta())
        visor(QStringLiteral("Detalle de Recepciones del Pedido/Línea: ") + LineaPedidoC(NumeroPedido, Linea),
              QStringLiteral("SELECT T1.NumeroRegistro, T1.Linea, T2.Fecha, T1.CodigoAlmacenEntrada, T1.Cantidad, "
                             "T1.NumeroLote, T1.NumeroFactura, T1.Version FROM LENTRADA T1 JOIN ENTRADA T2 ON "
                             "T1.NumeroRegistro = T2.NumeroRegistro WHERE T1.NumeroPedido = ") +
                  QString::number(NumeroPedido) + QStringLiteral(" AND T1.LineaPedido = ") + QString::number(Linea),
              QStringLiteral("N.Registro,NumeroRegistro,53\nLínea,Linea,33\nFecha,Fecha,53\nAL,CodigoAlmacenEntrada,"
                             "17\nCantidad,Cantidad,47\nLote,NumeroLote,77\nN.Factura,NumeroFactura,51\n"
                             "Versión,Version,40"),
              QStringLiteral("Cantidad"));
}

} // namespace qvn
