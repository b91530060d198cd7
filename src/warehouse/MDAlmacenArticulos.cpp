// Creating an article from a document line, valuing a production entry at
// its production cost, holding an article's row for a change, and finding an
// article by any of its codes.
#include "MDAlmacen.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <algorithm>

namespace qvn {

bool TMDAlmacen::AltaArticulo(const QString &CodigoArticulo)
{
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("No existe el Artículo. ¿Desea crearlo ahora?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"SI")
        return false;
    if (!ModuloDatos || ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario,
                                                        QStringLiteral("Maestro de Artículos")) != AccesoTotal) {
        MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para dar de alta artículos!"));
        return false;
    }
    QStringList defecto{QString(), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
        QStringLiteral(
            "SELECT Descripcion, TipoIVA, StockMinimo, StockMaximo, PuntoPedido FROM ARTICULO WHERE Codigo = ?"),
        {.oneStatement = true});
    fila->Bind(0, CodigoArticulo);
    fila->Execute();
    if (fila->Next())
        for (int i = 0; i < defecto.size(); ++i) {
            const auto numero = Decimal::FromVariant(fila->Value(i));
            defecto[i] = i > 0 && numero ? numero->Normalized().ToString() : fila->Value(i).toString();
        }
    fila.reset();
    return ModuloDatos->MantenerRegistroSinTabla(
        QStringLiteral("ARTICULO"), CodigoArticulo,
        QStringLiteral("Descripcion;TipoIVA;StockMinimo;StockMaximo;PuntoPedido"), defecto.join(u';'),
        QStringLiteral("Insertar"), {});
}

bool TMDAlmacen::CodigoEAN(const QString &CodigoAntiguo, QString &CodigoNuevo)
{
    CodigoNuevo.clear();
    const QString codigo = CodigoAntiguo.trimmed();
    if ((codigo.size() != 12 && codigo.size() != 13) ||
        !std::all_of(codigo.cbegin(), codigo.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // Weights 1 and 3 from the left; the check digit completes the sum to a ten.
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += (codigo[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    CodigoNuevo = codigo.left(12) + QString::number((10 - suma % 10) % 10);
    return true;
}

bool TMDAlmacen::ExisteCodigoArticulo(const QString &CualquierCodigo, QString &CodigoArticulo)
{
    CodigoArticulo.clear();
    if (CualquierCodigo.isEmpty())
        return false;
    for (const char *columna : {"Codigo", "CodigoAlternativo", "CodigoEAN", "NumeroPlano"}) {
        const QVariant codigo = Escalar(QStringLiteral("SELECT TOP 1 Codigo FROM ARTICULO WHERE ") +
                                            QString::fromUtf8(columna) + QStringLiteral(" = ? ORDER BY Codigo"),
                                        {CualquierCodigo});
        if (codigo.isValid()) {
            CodigoArticulo = codigo.toString();
            return true;
        }
    }
    return false;
}

bool TMDAlmacen::ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo, QString &CodigoArticulo)
{
    CodigoArticulo.clear();
    if (CualquierCodigo.isEmpty())
        return false;
    // The customer's own code first; a code of the article itself otherwise.
    const QVariant propio = Fila(QStringLiteral("SELECT TOP 1 CodigoArticulo FROM CLIEARTI WHERE CodigoCliente = ? AND "
                                                "CodigoAlternativo = ? ORDER BY CodigoArticulo"),
                                 {CodigoCliente, CualquierCodigo})
                                .value(QStringLiteral("CodigoArticulo"));
    if (propio.isValid() && !propio.toString().isEmpty()) {
        CodigoArticulo = propio.toString();
        return true;
    }
    return ExisteCodigoArticulo(CualquierCodigo, CodigoArticulo);
}

void TMDAlmacen::AsignarPrecioMovimiento(int NumeroMovimiento)
{
    EnTransaccion([&] {
        std::unique_ptr<sql::Statement> fila = Enlace()->Prepare(
            QStringLiteral("SELECT CodigoArticulo, TipoMovimiento, NumeroDocumento, LineaDocumento, Cantidad, "
                           "CodigoAlmacen, NumeroLote, Version, Ubicacion, Fecha, Hora FROM MOVIMTO WHERE Numero = ?"),
            {.oneStatement = true});
        fila->Bind(0, NumeroMovimiento);
        fila->Execute();
        if (!fila->Next() || fila->Value(1).toString().trimmed() != u"EOF")
            return true;
        const QString articulo = fila->Value(0).toString();
        const Decimal cantidad = Decimal::FromVariant(fila->Value(4)).value_or(Decimal());
        Decimal coste;
        const auto &tipoCostes = Ganchos().ParametrosTipoCalculoCostes;
        if (tipoCostes && tipoCostes() == u"A Precio Standard")
            coste = Decimal::FromVariant(
                        Escalar(QStringLiteral("SELECT PrecioStandard FROM ARTICULO WHERE Codigo = ?"), {articulo}))
                        .value_or(Decimal());
        else if (const auto &unitario = Ganchos().CalculaPrecioCosteUnitario)
            coste = unitario(fila->Value(2).toInt(), fila->Value(3).toInt(), {});
        if (coste.IsZero())
            if (const auto &montaje = Ganchos().PrecioCosteMontaje)
                coste = montaje(articulo, {});
        const QString almacen = fila->Value(5).toString();
        const QString lote = fila->Value(6).toString();
        const QString version = fila->Value(7).toString();
        const QString ubicacion = fila->Value(8).toString();
        const QDateTime fecha = fila->Value(9).toDateTime();
        const QDateTime hora = fila->Value(10).toDateTime();
        fila.reset();
        Ejecutar(QStringLiteral("UPDATE MOVIMTO SET Precio = ?, Importe = ? WHERE Numero = ?"),
                 {coste.ToVariant(), (cantidad * coste).ToVariant(), NumeroMovimiento});
        // The amount enters the average cost: the following rows follow it.
        if (Comportamiento(articulo) == u"Sin Stock")
            return true;
        return Regenerar(articulo, almacen, lote, version, ubicacion, fecha, hora, NumeroMovimiento, {});
    });
}

bool TMDAlmacen::HaBloqueadoArticulo(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return true;
    if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(Articulo))
        return false;
    try {
        if (!Articulo->FindKey({CodigoArticulo})) {
            MensajeAviso(QStringLiteral("¡ Error: No existe el artículo ") + CodigoArticulo + QStringLiteral(" !"));
            return false;
        }
        return EditarConReintento(Articulo);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace qvn
