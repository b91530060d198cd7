// Versions and routes of an article, and the documents behind a stock
// movement or a batch, as short texts the tracking views show.
#include "MDAlmacen.h"

#include "MDAlmacenExt.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>
#include <QStringList>

namespace qvn {

using namespace Qt::StringLiterals;

namespace {

// The first row of a bound statement on the connection; empty when none.
QVariantList FilaEn(sql::Connection &Conexion, const QString &Sentencia, const QVariantList &Valores)
{
    auto consulta = Conexion.Prepare(Sentencia, {.oneStatement = true});
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    QVariantList valores;
    if (consulta->Next())
        for (int i = 0; i < consulta->ColumnCount(); ++i)
            valores << consulta->Value(i);
    return valores;
}

// A document table a company without that module lacks gives no row.
QVariantList FilaSiExiste(sql::Connection &Conexion, const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return FilaEn(Conexion, Sentencia, Valores);
    } catch (const sql::SqlError &e) {
        if (e.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return {};
    }
}

QString Separado(const QString &Texto)
{
    return Texto.isEmpty() ? QString() : u", "_s;
}

const QString FiltroEnVigor = u" AND (Situacion = 'En Vigor' OR Situacion = '' OR Situacion IS NULL)"_s;

} // namespace

QString TrazabilidadMovimientoEn(sql::Connection &Conexion, int NumeroMovimiento)
{
    const QVariantList movimiento =
        FilaEn(Conexion, u"SELECT TipoMovimiento, NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE Numero = ?"_s,
               {NumeroMovimiento});
    if (movimiento.isEmpty())
        return {};
    const QString tipo = movimiento[0].toString().trimmed();
    const QVariantList documento{movimiento[1], movimiento[2]};
    QString texto;
    if (tipo == u"EC" || tipo == u"SDC") {
        const QVariantList linea = FilaSiExiste(Conexion,
                                                u"SELECT L.Destino, L.NumeroPedido, L.LineaPedido, E.NumeroAlbaran "
                                                "FROM LENTRADA L LEFT JOIN ENTRADA E ON E.NumeroRegistro = "
                                                "L.NumeroRegistro WHERE L.NumeroRegistro = ? AND L.Linea = ?"_s,
                                                documento);
        if (linea.isEmpty())
            return {};
        if (!linea[0].toString().trimmed().isEmpty())
            texto = u"Destino:"_s + linea[0].toString().trimmed();
        if (linea[1].toInt() != 0)
            texto += Separado(texto) + u"N.Ped:"_s + linea[1].toString() + u'/' + linea[2].toString();
        texto += Separado(texto) + u"N.Alb:"_s + linea[3].toString().trimmed();
    } else if (tipo == u"SV" || tipo == u"EDV") {
        const QVariantList linea = FilaSiExiste(
            Conexion,
            u"SELECT NumeroFactura, NumeroRegistro, LineaRegistro FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"_s,
            documento);
        if (linea.isEmpty())
            return {};
        if (linea[0].toInt() != 0)
            texto = u"Fra:"_s + linea[0].toString();
        if (linea[1].toInt() != 0)
            texto += Separado(texto) + u"Reg.Ped:"_s + linea[1].toString() + u'/' + linea[2].toString();
    } else if (tipo == u"EOF" || tipo == u"EDF" || tipo == u"SOF" || tipo == u"EDE") {
        for (const QString &tabla : {u"ORDEN"_s, u"ORDENF"_s}) {
            const QVariantList orden = FilaSiExiste(
                Conexion, u"SELECT NumeroPedido FROM "_s + tabla + u" WHERE NumeroOrden = ?"_s, {movimiento[1]});
            if (!orden.isEmpty() && !orden[0].toString().trimmed().isEmpty() && orden[0].toString().trimmed() != u"0") {
                texto = u"Reg.Ped:"_s + orden[0].toString().trimmed();
                break;
            }
        }
    }
    return texto.left(100);
}

QString TMDAlmacen::TrazabilidadMovimiento(int NumeroMovimiento)
{
    try {
        return TrazabilidadMovimientoEn(*Enlace(), NumeroMovimiento);
    } catch (const std::exception &) {
        return {};
    }
}

QString TMDAlmacen::ListaVersiones(const QString &CodigoArticulo)
{
    if (MetodoExtImplementado(u"ListaVersiones"_s) && MDAlmacenExt)
        return MDAlmacenExt->ListaVersiones(CodigoArticulo);
    QVariantMap articulo;
    try {
        articulo = Fila(u"SELECT Version, OtrasVersiones FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo});
    } catch (const std::exception &) {
        return {};
    }
    QStringList versiones =
        articulo.value(u"OtrasVersiones"_s).toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    versiones << articulo.value(u"Version"_s).toString().trimmed();
    versiones.removeAll(QString());
    versiones.sort();
    versiones.removeDuplicates();
    return TextoDeLineas(versiones);
}

QString TMDAlmacen::VersionActual(const QString &CodigoArticulo)
{
    try {
        return Fila(u"SELECT Version FROM ARTICULO WHERE Codigo = ?"_s, {CodigoArticulo})
            .value(u"Version"_s)
            .toString()
            .trimmed();
    } catch (const std::exception &) {
        return {};
    }
}

QString TMDAlmacen::VersionARuta(const QString &CodigoArticulo, const QString &Version, const QString &Opciones)
{
    const QString filtro = Opciones.contains(u"IncluirDisconinuadas"_s) ? QString() : FiltroEnVigor;
    try {
        const QVariantMap propia = Fila(u"SELECT COUNT(*) AS Rutas, MIN(CodigoRuta) AS Ruta FROM RUTA WHERE "
                                        "CodigoArticulo = ? AND Version = ?"_s +
                                            filtro,
                                        {CodigoArticulo, Version});
        if (propia.value(u"Rutas"_s).toInt() > 0)
            return propia.value(u"Ruta"_s).toString();
        if (Opciones.contains(u"GetRutaNula"_s))
            return u"null"_s;
        return Fila(u"SELECT MIN(CodigoRuta) AS Ruta FROM RUTA WHERE CodigoArticulo = ?"_s + filtro, {CodigoArticulo})
            .value(u"Ruta"_s)
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

QString TMDAlmacen::RutaAVersion(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    try {
        return Fila(u"SELECT MAX(Version) AS Version FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"_s,
                    {CodigoArticulo, CodigoRuta})
            .value(u"Version"_s)
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

QString TMDAlmacen::TrazabilidadArticulo(const QString &CodigoArticulo, const QString &Version,
                                         const QString &NumeroLote)
{
    QString texto;
    try {
        auto consulta = Enlace()->Prepare(
            u"SELECT DISTINCT TipoMovimiento, NumeroDocumento, LineaDocumento FROM MOVIMTO WHERE CodigoArticulo = ? "
            "AND NumeroLote = ? AND "_s +
                CondicionRangoSQL(u"Version"_s, Version, Version, u"ftString"_s) +
                u" ORDER BY TipoMovimiento, NumeroDocumento, LineaDocumento"_s,
            {.oneStatement = true});
        consulta->Bind(0, CodigoArticulo);
        consulta->Bind(1, NumeroLote);
        consulta->Execute();
        while (consulta->Next()) {
            const QString tipo = consulta->Value(0).toString().trimmed();
            const QString documento = consulta->Value(1).toString(), linea = consulta->Value(2).toString();
            if (tipo == u"SV" || tipo == u"EDV")
                texto += u"AL:"_s + documento + u'/' + linea + u"\r\n"_s;
            else if (tipo == u"EC" || tipo == u"SDC")
                texto += u"RE:"_s + documento + u'/' + linea + u"\r\n"_s;
            else if (tipo == u"EOF")
                texto += u"OF:"_s + documento + u"\r\n"_s;
        }
    } catch (const std::exception &) {
    }
    return texto;
}

QString TMDAlmacen::NombreCuentaMovimiento(int NumeroMovimiento)
{
    try {
        const QVariantMap movimiento = Fila(u"SELECT TipoMovimiento, CodigoCuenta, NumeroDocumento, LineaDocumento "
                                            "FROM MOVIMTO WHERE Numero = ?"_s,
                                            {NumeroMovimiento});
        const QString tipo = movimiento.value(u"TipoMovimiento"_s).toString().trimmed();
        const QVariant cuenta = movimiento.value(u"CodigoCuenta"_s);
        const auto nombre = [&](const QString &Tabla) {
            return Fila(u"SELECT Nombre FROM "_s + Tabla + u" WHERE Codigo = ?"_s, {cuenta})
                .value(u"Nombre"_s)
                .toString();
        };
        static const QStringList Clientes{u"EDV"_s, u"EOF"_s, u"EDF"_s, u"SV"_s, u"SOF"_s};
        static const QStringList Proveedores{u"EC"_s, u"EEX"_s, u"SDC"_s, u"SEX"_s};
        if (Clientes.contains(tipo))
            return nombre(u"CLIENTE"_s);
        if (Proveedores.contains(tipo))
            return nombre(u"PROVEEDR"_s);
        if (tipo != u"ET" && tipo != u"ST")
            return {};
        // A transfer is the supplier's when its consignment line or receipt names him.
        const QVariant documento = movimiento.value(u"NumeroDocumento"_s),
                       linea = movimiento.value(u"LineaDocumento"_s);
        const QVariant consigna =
            Fila(u"SELECT CodigoProveedor FROM LALBACOP WHERE NumeroAlbaran = ? AND Linea = ?"_s, {documento, linea})
                .value(u"CodigoProveedor"_s);
        const QVariant recepcion = Fila(u"SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"_s, {documento})
                                       .value(u"CodigoProveedor"_s);
        const bool proveedor = (consigna.isValid() && consigna.toInt() == cuenta.toInt()) ||
                               (recepcion.isValid() && recepcion.toInt() == cuenta.toInt());
        return nombre(proveedor ? u"PROVEEDR"_s : u"CLIENTE"_s);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace qvn
