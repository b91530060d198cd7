// Delivery notes written from texts: a header of Name=Value lines and one
// text line per note line ("|" between its pairs), each line posted to the
// stock ledger once its number is known; the whole note is one unit of work.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>

namespace qvn {

using namespace ventas;

namespace {

// The float columns of a table as the structure file declares them.
bool EsColumnaFloat(const QString &Tabla, const QString &Columna)
{
    static QHash<QString, QSet<QString>> flotantes;
    auto it = flotantes.find(Tabla);
    if (it == flotantes.end()) {
        QSet<QString> columnas;
        for (const QString &linea : LineasDeTexto(GetCamposTablaFromArchivoCfg(Tabla, QStringLiteral("IncluirTipo"))))
            if (linea.section(QLatin1Char('/'), 1, 1) == u"ftFloat")
                columnas.insert(linea.section(QLatin1Char('/'), 0, 0).toLower());
        it = flotantes.insert(Tabla, columnas);
    }
    return it->contains(Columna.toLower());
}

// The column list and the quoted values of Name=Value pairs; "·" stands for a
// line break in the memo columns named.
struct TColumnas
{
    QStringList Nombres;
    QStringList Valores;
    void Agregar(const QString &Tabla, const QString &Nombre, QString Valor)
    {
        if (Nombre == u"Observaciones" || Nombre == u"DescripcionAmpliada")
            Valor.replace(QChar(0x00B7), CRLF);
        if (EsColumnaFloat(Tabla, Nombre))
            Valor.replace(QLatin1Char(','), QLatin1Char('.'));
        Nombres << Nombre;
        Valores << Entrecomillar(Valor);
    }
    QString Insert(const QString &Tabla, const QString &Clave) const
    {
        return QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + Clave +
               (Nombres.isEmpty() ? QString() : QStringLiteral(", ") + Nombres.join(u", ")) +
               QStringLiteral(") VALUES ('$") + Clave + QStringLiteral("$'") +
               (Valores.isEmpty() ? QString() : QStringLiteral(", ") + Valores.join(u", ")) + QLatin1Char(')');
    }
};

QPair<QString, QString> Par(const QString &Texto)
{
    const qsizetype igual = Texto.indexOf(QLatin1Char('='));
    return igual < 0 ? qMakePair(Texto.trimmed(), QString())
                     : qMakePair(Texto.left(igual).trimmed(), Texto.mid(igual + 1));
}

bool EsNumero(const QString &Texto)
{
    bool ok = false;
    Texto.toLongLong(&ok);
    return ok;
}

} // namespace

int TMDFacturacion::GenerarAlbaran(const QString &DatosCabecera, const QString &DatosLineas, const QString &Opciones)
{
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    const auto aviso = [silenciosa](const QString &Texto) {
        if (!silenciosa)
            MensajeAviso(Texto);
    };
    const QStringList lineas = LineasDeTexto(DatosLineas);
    QString fecha, hora, cliente, almacenEntrada;
    qint64 albaran = 0;
    int desplazamiento = 0;

    // The note and its lines and movements are written whole or not at all.
    TTransaccion transaccion;
    const QString base = ConexionServicio(ConexionDatabase)->DatabaseName();
    if (baseTablasAlbaran_ != base &&
        CreacionTablasSentenciaSQL(QStringLiteral("SELECT * FROM ALBARAN JOIN LALBARAN ON 1 = 1"), ConexionDatabase))
        baseTablasAlbaran_ = base;
    if (!LineasDeTexto(DatosCabecera).isEmpty()) {
        TColumnas columnas;
        QString propuesto;
        for (const QString &texto : LineasDeTexto(DatosCabecera)) {
            const auto [nombre, valor] = Par(texto);
            if (nombre.isEmpty() || nombre.compare(u"rowguid", Qt::CaseInsensitive) == 0)
                continue;
            if (nombre == u"NumeroAlbaran") {
                propuesto = valor.trimmed();
                continue;
            }
            if (nombre == u"Fecha")
                fecha = valor;
            else if (nombre == u"Hora")
                hora = valor;
            else if (nombre == u"CodigoCliente")
                cliente = valor;
            else if (nombre == u"CodigoAlmacenEntrada")
                almacenEntrada = valor;
            columnas.Agregar(QStringLiteral("ALBARAN"), nombre, valor);
        }
        const qint64 inicial = EsNumero(propuesto) ? propuesto.toLongLong() : NuevoNumeroAlbaran(0);
        const QString resultado =
            ModuloDatos->DoInsertarRegistro(columnas.Insert(QStringLiteral("ALBARAN"), QStringLiteral("NumeroAlbaran")),
                                            QStringLiteral("$NumeroAlbaran$"), inicial);
        if (!EsNumero(resultado)) {
            transaccion.Deshacer();
            aviso(QStringLiteral("Se ha producido un error insertando el registro de "
                                 "Albarán. Mensaje: ") +
                  resultado);
            return 0;
        }
        albaran = resultado.toLongLong();
    } else {
        for (const QString &par : lineas.value(0).split(QLatin1Char('|')))
            if (Par(par).first == u"NumeroAlbaran")
                albaran = Par(par).second.trimmed().toLongLong();
        const QVariantMap nota = Fila(QStringLiteral("SELECT CodigoCliente, Fecha, Hora, CodigoAlmacenEntrada FROM "
                                                     "ALBARAN WHERE NumeroAlbaran = ?"),
                                      {albaran});
        if (nota.isEmpty()) {
            transaccion.Deshacer();
            aviso(QStringLiteral("¡ El albarán ") + QString::number(albaran) + QStringLiteral(" no existe !"));
            return 0;
        }
        cliente = nota.value(QStringLiteral("CodigoCliente")).toString();
        fecha = nota.value(QStringLiteral("Fecha")).toDateTime().toString(Qt::ISODate);
        hora = nota.value(QStringLiteral("Hora")).toDateTime().toString(Qt::ISODate);
        almacenEntrada = nota.value(QStringLiteral("CodigoAlmacenEntrada")).toString();
        int primera = 0;
        for (const QString &par : lineas.value(0).split(QLatin1Char('|')))
            if (Par(par).first == u"Linea")
                primera = Par(par).second.trimmed().toInt();
        if (!Fila(QStringLiteral("SELECT Linea FROM LALBARAN WHERE NumeroAlbaran = "
                                 "? AND Linea = ?"),
                  {albaran, primera})
                 .isEmpty())
            desplazamiento = Fila(QStringLiteral("SELECT MAX(Linea) AS Linea FROM "
                                                 "LALBARAN WHERE NumeroAlbaran = ?"),
                                  {albaran})
                                 .value(QStringLiteral("Linea"))
                                 .toInt();
    }

    int numeroLinea = 0;
    for (const QString &texto : lineas) {
        TColumnas columnas;
        QStringList movimiento{QStringLiteral("Fecha=") + fecha, QStringLiteral("Hora=") + hora,
                               QStringLiteral("CodigoCliente=") + cliente,
                               QStringLiteral("CodigoAlmacenEntrada=") + almacenEntrada,
                               QStringLiteral("NumeroAlbaran=") + QString::number(albaran)};
        for (const QString &par : texto.split(QLatin1Char('|'))) {
            const auto [nombre, valor] = Par(par);
            if (nombre.isEmpty() || nombre == u"CodigoCliente" || nombre == u"NumeroAlbaran" ||
                nombre.compare(u"rowguid", Qt::CaseInsensitive) == 0)
                continue;
            if (nombre == u"Linea") {
                numeroLinea = valor.trimmed().toInt() + desplazamiento;
                continue;
            }
            columnas.Agregar(QStringLiteral("LALBARAN"), nombre, valor);
            if (nombre == u"CodigoArticulo" || nombre == u"CodigoAlmacenSalida" || nombre == u"NumeroLote" ||
                nombre == u"Version" || nombre == u"Ubicacion" || nombre == u"Cantidad" || nombre == u"Cantidad2" ||
                nombre == u"Importe")
                movimiento << nombre + QLatin1Char('=') + valor;
        }
        columnas.Agregar(QStringLiteral("LALBARAN"), QStringLiteral("CodigoCliente"), cliente);
        columnas.Agregar(QStringLiteral("LALBARAN"), QStringLiteral("NumeroAlbaran"), QString::number(albaran));
        const QString resultado =
            ModuloDatos->DoInsertarRegistro(columnas.Insert(QStringLiteral("LALBARAN"), QStringLiteral("Linea")),
                                            QStringLiteral("$Linea$"), numeroLinea);
        if (!EsNumero(resultado)) {
            transaccion.Deshacer();
            aviso(QStringLiteral("Se ha producido un error insertando el registro de "
                                 "Línea de Albarán. Mensaje: ") +
                  resultado);
            return 0;
        }
        numeroLinea = resultado.toInt();
        // The movement carries the number the line was written under.
        movimiento << QStringLiteral("Linea=") + resultado;
        const QString numeroMovimiento = InsertarMovimientoAlbaran(TextoDeLineas(movimiento), {});
        if (numeroMovimiento.startsWith(QLatin1String("Error:"))) {
            transaccion.Deshacer();
            aviso(QStringLiteral("¡ Movimiento no registrado !"));
            return 0;
        }
    }
    if (!transaccion.Finalizar())
        return 0;
    return int(albaran);
}

QString TMDFacturacion::AsignarEmbalajeYTransporte(int NumeroAlbaran, const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("AsignarEmbalajeYTransporte")))
        return MDFacturacionExt->AsignarEmbalajeYTransporte(NumeroAlbaran, Opciones);
    const bool segunPedido = Opciones.contains(QLatin1String("PortesSegunPedido"));
    TTotalesAlbaran totales{};
    CalculaTotalesAlbaran(NumeroAlbaran, QStringLiteral("Todo"), false, totales);
    try {
        const QVariantMap albaran = Fila(QStringLiteral("SELECT CodigoCliente, TipoPortes, ImportePortes FROM ALBARAN "
                                                        "WHERE NumeroAlbaran = ?"),
                                         {NumeroAlbaran});
        QStringList tiposPedidos;
        for (const QVariantMap &fila :
             FilasSiHayTabla(QStringLiteral("SELECT DISTINCT P.TipoPortes FROM PEDIDO P JOIN LALBARAN L ON "
                                            "L.NumeroRegistro = P.NumeroRegistro WHERE L.NumeroAlbaran = ?"),
                             {NumeroAlbaran}))
            tiposPedidos << fila.value(QStringLiteral("TipoPortes")).toString();
        const QString enFactura = QStringLiteral("En Factura");
        QString tipo = albaran.value(QStringLiteral("TipoPortes")).toString();
        if (tiposPedidos == QStringList{enFactura})
            tipo = enFactura;
        else if (tiposPedidos.contains(enFactura))
            return Opciones.contains(QLatin1String("Silenciosa")) ? QString() : QStringLiteral("Portes incompatibles");
        const QVariantMap cliente =
            Fila(QStringLiteral("SELECT TipoPortes, PortesPagadosDesde, ImportePortesPorDefecto FROM CLIENTE WHERE "
                                "Codigo = ?"),
                 {albaran.value(QStringLiteral("CodigoCliente"))});
        Decimal importe = Importe(albaran.value(QStringLiteral("ImportePortes")));
        Decimal umbral = Importe(cliente.value(QStringLiteral("PortesPagadosDesde")));
        const QString tipoCliente = cliente.value(QStringLiteral("TipoPortes")).toString();
        const QString tipoGeneral = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
        if (!segunPedido)
            tipo = tipoCliente;
        if (tipo.isEmpty() && umbral.IsZero()) {
            tipo = tipoGeneral;
            umbral = NumeroDeTexto(ModuloDatos->CampoParamGenerales(QStringLiteral("PortesPagadosDesdeVenta")));
        }
        if (!segunPedido) {
            if (umbral.Sign() > 0 && totales[taBaseImponible] >= umbral) {
                tipo = QStringLiteral("Pagados");
                importe = Decimal();
            } else if (umbral.Sign() > 0 && tipo == u"Pagados") {
                tipo = tipoCliente.isEmpty() ? tipoGeneral : tipoCliente;
                importe =
                    tipo == enFactura ? Importe(cliente.value(QStringLiteral("ImportePortesPorDefecto"))) : Decimal();
            }
        }
        // Packing lists count their own packages.
        const bool conPacking =
            !Fila(QStringLiteral("SELECT TOP 1 Linea FROM LPACKING WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
                 .isEmpty();
        Ejecutar(QStringLiteral("UPDATE ALBARAN SET TipoPortes = ?, ImportePortes = ?, PesoNeto = ?") +
                     (conPacking ? QString()
                                 : QStringLiteral(", NumeroBultos = (SELECT ISNULL(SUM(NumeroBultos), 0) FROM LALBARAN "
                                                  "WHERE NumeroAlbaran = ?)")) +
                     QStringLiteral(" WHERE NumeroAlbaran = ?"),
                 conPacking
                     ? QVariantList{tipo, importe.ToVariant(), totales[taTotalPesoNeto].ToVariant(), NumeroAlbaran}
                     : QVariantList{tipo, importe.ToVariant(), totales[taTotalPesoNeto].ToVariant(), NumeroAlbaran,
                                    NumeroAlbaran});
        return {};
    } catch (const sql::SqlError &error) {
        return QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + error.text();
    }
}

} // namespace qvn
