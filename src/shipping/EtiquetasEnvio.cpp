#include "EtiquetasEnvio.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>
#include <cmath>

namespace qvn {

using documento::Entero;
using documento::Texto;

namespace {

const documento::TColumnaTemporal ColumnasEtiqueta[] = {
    {"NumeroEtiqueta", "ftInteger", 0},
    {"CodigoImpreso", "ftString", 20},
    {"EstacionDestino", "ftString", 40},
    {"Consignatario", "ftString", 40},
    {"RazonSocial", "ftString", 100},
    {"Direccion", "ftString", 100},
    {"CodigoPostal", "ftString", 20},
    {"Poblacion", "ftString", 40},
    {"Provincia", "ftString", 40},
    {"Pais", "ftString", 40},
    {"Membrete", "ftMemo", 10},
    {"CodigoArticulo", "ftString", 30},
    {"CodigoAlternativo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"Cantidad", "ftFloat", 0},
    {"NumeroPlano", "ftString", 30},
    {"Version", "ftString", 6},
    {"NumeroLote", "ftString", 20},
    {"ContadorBultos", "ftFloat", 0},
    {"NumeroBultos", "ftFloat", 0},
    {"PesoNeto", "ftFloat", 0},
    {"PesoBruto", "ftFloat", 0},
    {"TipoPortes", "ftString", 10},
    {"NumeroAlbaran", "ftInteger", 0},
    {"LineaAlbaran", "ftSmallint", 0},
    {"FechaAlbaran", "ftDateTime", 0},
    {"CodigoCliente", "ftInteger", 0},
    {"CodigoTransporte", "ftFloat", 0},
    {"NombreTransporte", "ftString", 40},
    {"SuPedido", "ftString", 30},
    {"SuLineaPedido", "ftString", 20},
    {"FechaPedido", "ftDateTime", 0},
    {"NumeroOrden", "ftInteger", 0},
    {"CodigoProveedor", "ftString", 20},
    {"NumeroRegistro", "ftInteger", 0},
    {"LineaRegistro", "ftSmallint", 0},
    {"CodigoEAN", "ftString", 20},
    {"Telefono", "ftString", 40},
};

const char *const ColumnasAlbaran =
    "A.NumeroAlbaran, A.Fecha, A.CodigoCliente, A.CodigoDireccionEnvio, A.CodigoTransporte, A.Nombre, A.RazonSocial, "
    "A.Direccion, A.CodigoPostal, A.Poblacion, A.Provincia, A.Pais, A.NumeroBultos, A.PesoNeto, A.PesoBruto, "
    "A.TipoPortes";
const char *const ColumnasLinea = "Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, Cantidad, NumeroLote, "
                                  "Version, NumeroBultos, NumeroRegistro, LineaRegistro";

// A count read as the dataset reads a float column as an integer: truncated; 0 when it is no number.
int Cuenta(const QVariant &Valor)
{
    bool ok = false;
    const double numero = Texto(Valor).toDouble(&ok);
    return ok && std::isfinite(numero) && std::fabs(numero) < 1e9 ? int(numero) : 0;
}

// A master's row, empty when the table, the row or the key is missing.
QVariantMap Maestro(const QString &Sentencia, const QVariantList &Clave)
{
    for (const QVariant &valor : Clave)
        if (Texto(valor).trimmed().isEmpty())
            return {};
    try {
        return ventas::FilaSiHayTabla(Sentencia, Clave);
    } catch (const std::exception &) {
        return {};
    }
}

// What every label of one note or line carries.
QVariantMap ValoresEtiqueta(TModoEtiquetasEnvio Modo, const QVariantMap &Albaran, QVariantMap Linea,
                            const QString &Formato)
{
    const auto a = [&](const char *Campo) { return Albaran.value(QLatin1String(Campo)); };
    QVariantMap e;
    e[QStringLiteral("EstacionDestino")] = Texto(a("Poblacion"));
    e[QStringLiteral("Consignatario")] = Texto(a("Nombre"));
    for (const char *campo :
         {"RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "TipoPortes"})
        e[QLatin1String(campo)] = Texto(a(campo));
    e[QStringLiteral("PesoNeto")] = a("PesoNeto");
    e[QStringLiteral("PesoBruto")] = a("PesoBruto");
    const qint64 cliente = Entero(a("CodigoCliente"));
    e[QStringLiteral("NumeroAlbaran")] = Entero(a("NumeroAlbaran"));
    e[QStringLiteral("CodigoCliente")] = cliente;
    e[QStringLiteral("CodigoTransporte")] = Entero(a("CodigoTransporte"));
    e[QStringLiteral("FechaAlbaran")] = a("Fecha");
    e[QStringLiteral("Membrete")] = MembreteDocumento(Albaran);

    QString telefono = Texto(Maestro(QStringLiteral("SELECT Telefono FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = "
                                                    "'Envio' AND CodigoDireccion = ?"),
                                     {cliente, Texto(a("CodigoDireccionEnvio"))})
                                 .value(QStringLiteral("Telefono")));
    if (telefono.isEmpty())
        telefono = Texto(Maestro(QStringLiteral("SELECT Telefono FROM CLIENTE WHERE Codigo = ?"), {cliente})
                             .value(QStringLiteral("Telefono")));
    e[QStringLiteral("Telefono")] = telefono;

    const QVariantMap transportista =
        Maestro(QStringLiteral("SELECT Nombre, Instrucciones FROM TRANSPRT WHERE Codigo = ?"), {a("CodigoTransporte")});
    e[QStringLiteral("NombreTransporte")] = Texto(transportista.value(QStringLiteral("Nombre")));
    const QString propio = ValorParametro(QStringLiteral("ImpresoEtiquetaEnvio"),
                                          Texto(transportista.value(QStringLiteral("Instrucciones"))));
    e[QStringLiteral("CodigoImpreso")] = propio.isEmpty() ? Formato : propio;

    const bool porAlbaran =
        Modo == TModoEtiquetasEnvio::PorBultosAlbaran || Modo == TModoEtiquetasEnvio::PorCantidadFija;
    if (porAlbaran) {
        // The note's first line; its extended description in one line, as the SQL service gives memos.
        Linea = Maestro(QStringLiteral("SELECT TOP 1 ") + QLatin1String(ColumnasLinea) +
                            QStringLiteral(" FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"),
                        {a("NumeroAlbaran")});
        Linea[QStringLiteral("DescripcionAmpliada")] =
            Texto(Linea.value(QStringLiteral("DescripcionAmpliada")))
                .replace(QRegularExpression(QStringLiteral("\r?\n")), QStringLiteral(" "));
    }
    const auto l = [&](const char *Campo) { return Linea.value(QLatin1String(Campo)); };
    const QString articulo = Texto(l("CodigoArticulo"));
    const bool conLinea = Modo != TModoEtiquetasEnvio::PorBultosAlbaran;
    e[QStringLiteral("CodigoArticulo")] = articulo;
    e[QStringLiteral("Descripcion")] = Texto(l("Descripcion")) + documento::CRLF() + Texto(l("DescripcionAmpliada"));
    e[QStringLiteral("NumeroRegistro")] = l("NumeroRegistro");
    if (conLinea) {
        for (const char *campo : {"Cantidad", "NumeroLote", "Version", "LineaRegistro"})
            e[QLatin1String(campo)] = l(campo);
        e[QStringLiteral("LineaAlbaran")] = l("Linea");
    }
    const QVariantMap pedido =
        Maestro(QStringLiteral("SELECT SuPedido, Fecha FROM PEDIDO WHERE NumeroRegistro = ?"), {l("NumeroRegistro")});
    e[QStringLiteral("SuPedido")] = Texto(pedido.value(QStringLiteral("SuPedido")));
    e[QStringLiteral("FechaPedido")] = pedido.value(QStringLiteral("Fecha"));
    if (Modo == TModoEtiquetasEnvio::PorBultosLinea) {
        const QVariantMap lineaPedido = Maestro(
            QStringLiteral("SELECT SuLineaPedido, NumeroOrden FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"),
            {l("NumeroRegistro"), l("LineaRegistro")});
        e[QStringLiteral("SuLineaPedido")] = Texto(lineaPedido.value(QStringLiteral("SuLineaPedido")));
        e[QStringLiteral("NumeroOrden")] = lineaPedido.value(QStringLiteral("NumeroOrden"));
        e[QStringLiteral("CodigoProveedor")] =
            Texto(Maestro(QStringLiteral("SELECT CodigoProveedor FROM CLIENTE WHERE Codigo = ?"), {cliente})
                      .value(QStringLiteral("CodigoProveedor")));
    }
    if (!articulo.isEmpty() && MDAlmacen) {
        const QVariant especificacion =
            MDAlmacen->MirarEspecificacionCliente(int(cliente), articulo, QStringLiteral("CodigoAlternativo"));
        e[QStringLiteral("CodigoAlternativo")] = Texto(especificacion.toList().value(0));
    }
    if (Modo != TModoEtiquetasEnvio::PorBultosAlbaran)
        e[QStringLiteral("CodigoEAN")] =
            Texto(Maestro(QStringLiteral("SELECT CodigoEAN FROM ARTICULO WHERE Codigo = ?"), {articulo})
                      .value(QStringLiteral("CodigoEAN")));
    return e;
}

} // namespace

const QString &EstructuraEtiquetasEnvio()
{
    static const QString texto = [] {
        QStringList lineas{QStringLiteral("Tabla Temporal")};
        int numero = 0;
        for (const auto &c : ColumnasEtiqueta) {
            // EstacionDestino shares CodigoImpreso's number.
            if (QLatin1String(c.Nombre) != QLatin1String("EstacionDestino"))
                ++numero;
            lineas << QStringLiteral("/C/%1/%2/%3/%4/%5")
                          .arg(numero)
                          .arg(QLatin1String(c.Nombre), QLatin1String(c.Tipo))
                          .arg(c.Longitud)
                          .arg(numero == 1 ? QStringLiteral("*/") : QString());
        }
        lineas << QStringLiteral("/I/1/<Primary>/NumeroEtiqueta");
        return lineas.join(QStringLiteral("\r\n"));
    }();
    return texto;
}

TCuentaEtiquetas CuentaEtiquetas(TModoEtiquetasEnvio Modo, const QVariantMap &Albaran, const QVariantMap &Linea,
                                 const QString &CantidadFija)
{
    const int bultosAlbaran = Cuenta(Albaran.value(QStringLiteral("NumeroBultos")));
    switch (Modo) {
    case TModoEtiquetasEnvio::PorBultosAlbaran:
        return {std::max(bultosAlbaran, 1), double(std::max(bultosAlbaran, 1))};
    case TModoEtiquetasEnvio::PorBultosLinea: {
        const int bultos = Cuenta(Linea.value(QStringLiteral("NumeroBultos")));
        return {std::max(bultos, 0), double(bultos)};
    }
    case TModoEtiquetasEnvio::PorCantidad: {
        const int cantidad = std::max(Cuenta(Linea.value(QStringLiteral("Cantidad"))), 1);
        return {cantidad, double(cantidad)};
    }
    case TModoEtiquetasEnvio::PorCantidadFija: {
        bool ok = false;
        const int fija = CantidadFija.trimmed().toInt(&ok);
        return {ok ? std::max(fija, 1) : 1, double(bultosAlbaran)};
    }
    }
    return {};
}

int GenerarEtiquetasEnvio(TQVNTable &Temporal, const TRangosEtiquetasEnvio &Rangos, TModoEtiquetasEnvio Modo,
                          const QString &CantidadFija, const QString &Formato, const std::function<bool()> &Cancelado)
{
    Temporal.EmptyTable();
    const auto entero = [](const QString &Texto) { return Texto.trimmed().toLongLong(); };
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    const QList<QVariantMap> albaranes = ventas::Filas(
        QStringLiteral("SELECT ") + QLatin1String(ColumnasAlbaran) +
            QStringLiteral(" FROM ALBARAN A WHERE A.NumeroAlbaran >= ? AND A.NumeroAlbaran <= ? AND A.Fecha >= ? AND "
                           "A.Fecha <= ? AND A.CodigoCliente >= ? AND A.CodigoCliente <= ? ORDER BY A.NumeroAlbaran"),
        {entero(Rangos.DesdeAlbaran), entero(Rangos.HastaAlbaran), fecha(Rangos.DesdeFecha), fecha(Rangos.HastaFecha),
         entero(Rangos.DesdeCliente), entero(Rangos.HastaCliente)});
    const bool porLinea = Modo == TModoEtiquetasEnvio::PorBultosLinea || Modo == TModoEtiquetasEnvio::PorCantidad;
    int numero = 1;
    for (const QVariantMap &albaran : albaranes) {
        const QList<QVariantMap> filas =
            porLinea ? ventas::Filas(QStringLiteral("SELECT ") + QLatin1String(ColumnasLinea) +
                                         QStringLiteral(" FROM LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"),
                                     {albaran.value(QStringLiteral("NumeroAlbaran"))})
                     : QList<QVariantMap>{QVariantMap()};
        for (const QVariantMap &linea : filas) {
            if (Cancelado && Cancelado())
                return numero - 1;
            const TCuentaEtiquetas cuenta = CuentaEtiquetas(Modo, albaran, linea, CantidadFija);
            if (cuenta.Etiquetas < 1)
                continue;
            const QVariantMap valores = ValoresEtiqueta(Modo, albaran, linea, Formato);
            for (int n = 1; n <= cuenta.Etiquetas; ++n) {
                // A label that cannot be written is left out; the next takes its number.
                try {
                    Temporal.Append();
                    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                        if (!it.value().isNull() && !Texto(it.value()).isEmpty())
                            Temporal.FieldByName(it.key())->SetValue(it.value());
                    Temporal.FieldByName(QStringLiteral("NumeroEtiqueta"))->SetAsInteger(numero);
                    Temporal.FieldByName(QStringLiteral("ContadorBultos"))->SetAsInteger(n);
                    Temporal.FieldByName(QStringLiteral("NumeroBultos"))->SetAsFloat(cuenta.NumeroBultos);
                    Temporal.Post();
                    ++numero;
                } catch (const std::exception &) {
                    Temporal.Cancel();
                }
            }
        }
    }
    return numero - 1;
}

} // namespace qvn
