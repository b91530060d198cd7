/*
 * Keeps the auxiliary route tables of quotation lines by copying, re-keying and deleting rows that
 * share a document, article and route code. Imports and pastes go through CopiarFilasCoincidentes,
 * which reads the source rows, lets a callback change each one and inserts it, handing failures to
 * a second callback. Re-keying and deletion use direct statements instead. CambiarCodigoRuta and
 * EliminarFilasRutaDocumento open a unit of work and refuse when the transaction is already in
 * error; the other functions open none and rely on the caller's.
 */
#include "RutasAuxiliares.h"

#include "CosteRutaAuxiliar.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QHash>

namespace qvn {

namespace {

const QString Documento = QStringLiteral("NumeroDocumento");
const QString Articulo = QStringLiteral("CodigoArticulo");
const QString Ruta = QStringLiteral("CodigoRuta");
// The three marks are bound by position, so their order must stay that of the list built by
// Valores.
const QString CondicionRuta = QStringLiteral("NumeroDocumento = ? AND CodigoArticulo = ? AND CodigoRuta = ?");

QVariantList Valores(const TClaveRuta &Clave)
{
    return {Clave.NumeroDocumento, Clave.CodigoArticulo, Clave.CodigoRuta};
}

void AsignarClave(QVariantMap &Fila, const TClaveRuta &Clave)
{
    Fila[Documento] = Clave.NumeroDocumento;
    Fila[Articulo] = Clave.CodigoArticulo;
    Fila[Ruta] = Clave.CodigoRuta;
}

} // namespace

QStringList ColumnasTabla(const QString &Tabla)
{
    // The false condition brings back no rows, yet the executed statement still describes its
    // columns, so an empty table answers its column names too.
    const QString sentencia = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" WHERE 1 = 0");
    bd::Filas(sentencia);
    auto consulta = ConexionServicio(ConexionDatabase)->Conexion()->Prepare(sentencia);
    consulta->Execute();
    QStringList columnas;
    for (int i = 0; i < consulta->ColumnCount(); ++i)
        columnas << consulta->Column(i).name;
    return columnas;
}

namespace {

// Defecto is used only when the article does not exist. An article found with an empty description
// gives the empty text.
QString DescripcionArticulo(const QString &Codigo, const QString &Defecto)
{
    const QVariantMap fila = bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Codigo});
    return fila.isEmpty() ? Defecto : fila.value(QStringLiteral("Descripcion")).toString();
}

void Pegar(const QString &Tabla, const QString &Numero, const QString &Texto, const TClaveRuta &Copia,
           const TClaveRuta &Actual)
{
    // The copied rows keep their own operation or sequence numbers; only the three key columns
    // change to those of Actual.
    CopiarFilasCoincidentes(
        Tabla, Tabla, CondicionRuta, Valores(Copia), [&](QVariantMap &Fila) { AsignarClave(Fila, Actual); },
        [&](const QVariantMap &Fila) {
            MensajeAviso(QStringLiteral("¡Se ha producido un error al grabar la ") + Texto + u' ' +
                         Fila.value(Numero).toString() + QStringLiteral("!"));
        });
}

} // namespace

QString DocumentoLineaOferta(int NumeroOferta, int Linea)
{
    return QString::number(NumeroOferta) + u'/' + QString::number(Linea);
}

bool TieneRutaAuxiliar(const QString &NumeroDocumento)
{
    // A read that throws also answers false, so false means that no route could be found, not that
    // there is none.
    try {
        return !bd::Fila(QStringLiteral("SELECT TOP 1 NumeroDocumento FROM RUTAAUX WHERE NumeroDocumento = ?"),
                         {NumeroDocumento})
                    .isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

int CopiarFilasCoincidentes(const QString &Origen, const QString &Destino, const QString &Condicion,
                            const QVariantList &ValoresCondicion, const std::function<void(QVariantMap &Fila)> &Asignar,
                            const std::function<void(const QVariantMap &Fila)> &Fallo)
{
    const QStringList columnas = ColumnasTabla(Destino);
    // The whole source is read before the first insert, so a table copied onto itself does not
    // meet the rows being added.
    const QList<QVariantMap> filas =
        bd::Filas(QStringLiteral("SELECT * FROM ") + Origen + QStringLiteral(" WHERE ") + Condicion, ValoresCondicion);
    int escritas = 0;
    for (const QVariantMap &origen : filas) {
        QVariantMap fila;
        // Names are compared without regard to case, and a source column that Destino lacks is
        // dropped here instead of making the insert fail.
        for (auto it = origen.cbegin(); it != origen.cend(); ++it)
            if (columnas.contains(it.key(), Qt::CaseInsensitive))
                fila.insert(it.key(), it.value());
        // Runs after the column filter, so whatever it sets reaches the insert unfiltered. It is
        // outside the try: an exception from it stops the whole copy, not just this row.
        if (Asignar)
            Asignar(fila);
        try {
            ventas::InsertarFila(Destino, fila);
            ++escritas;
        } catch (const std::exception &) {
            // Fallo receives the row as read, before Asignar's changes, so messages show the
            // source's values. With three rows and the second failing, Fallo runs once and the
            // answer is 2.
            if (Fallo)
                Fallo(origen);
        }
    }
    return escritas;
}

bool CrearCabeceraRuta(const QString &NumeroDocumento, const QString &CodigoArticulo)
{
    try {
        // An unknown article gives an empty version, and the header is still written.
        const QString version =
            bd::Fila(QStringLiteral("SELECT Version FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo})
                .value(QStringLiteral("Version"))
                .toString();
        ventas::InsertarFila(QStringLiteral("RUTAAUX"),
                             {{Documento, NumeroDocumento},
                              {Articulo, CodigoArticulo},
                              {Ruta, QString()},
                              {QStringLiteral("Version"), version},
                              {QStringLiteral("CantidadLote"), 0},
                              {QStringLiteral("FechaAprobacion"), QDateTime(Clock::Today(), QTime(0, 0))}});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool ImportarRutaProduccion(const QString &NumeroDocumento, const QString &ArticuloLinea, const QString &ArticuloRuta,
                            const QString &CodigoRuta, const QString &TipoPrecio)
{
    const QVariantList produccion = {ArticuloRuta, CodigoRuta};
    const QString condicion = QStringLiteral("CodigoArticulo = ? AND CodigoRuta = ?");
    // Checked beforehand because the copy below answers 0 without calling its failure callback
    // when nothing matches, which would pass for success.
    if (bd::Fila(QStringLiteral("SELECT CodigoArticulo FROM RUTA WHERE ") + condicion, produccion).isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe la Ruta!"));
        return false;
    }
    // Rows are read under ArticuloRuta but stored under ArticuloLinea, so a line can take the
    // route of another article. The route code stays the same.
    const TClaveRuta destino{NumeroDocumento, ArticuloLinea, CodigoRuta};
    const auto clave = [&](QVariantMap &Fila) { AsignarClave(Fila, destino); };
    // Set by the failure callback: true means that the header could not be written. The function
    // then leaves before any detail row exists without its header.
    bool cabecera = false;
    CopiarFilasCoincidentes(QStringLiteral("RUTA"), QStringLiteral("RUTAAUX"), condicion, produccion, clave,
                            [&](auto &) { cabecera = true; });
    if (cabecera) {
        MensajeAviso(QStringLiteral("¡No ha sido posible copiar la Ruta!"));
        return false;
    }
    QStringList fallidas;
    // Builds one failure callback per table. Tipo and Numero are captured by value because they
    // are parameters that end with this call, while fallidas outlives every copy and is shared by
    // reference.
    const auto fallo = [&](const QString &Tipo, const QString &Numero) {
        return [&fallidas, Tipo, Numero](const QVariantMap &Fila) {
            fallidas << Tipo + u' ' + Fila.value(Numero).toString();
        };
    };
    CopiarFilasCoincidentes(
        QStringLiteral("OPERCION"), QStringLiteral("OPERAUX"), condicion, produccion,
        [&](QVariantMap &Fila) {
            clave(Fila);
            const QString proceso = Fila.value(QStringLiteral("CodigoProceso")).toString().trimmed();
            if (proceso.isEmpty())
                return;
            const QVariantMap centro =
                bd::Fila(QStringLiteral("SELECT TarifaCTS FROM PROCESO WHERE Codigo = ?"), {proceso});
            // With a blank or unknown process the price copied from the production operation
            // stays.
            if (!centro.isEmpty())
                Fila[QStringLiteral("Precio")] = centro.value(QStringLiteral("TarifaCTS"));
        },
        fallo(QStringLiteral("operación"), QStringLiteral("NumeroOperacion")));
    CopiarFilasCoincidentes(QStringLiteral("OPERALT"), QStringLiteral("OPALTAUX"), condicion, produccion, clave,
                            fallo(QStringLiteral("operación alternativa"), QStringLiteral("NumeroOperacion")));
    CopiarFilasCoincidentes(
        QStringLiteral("COMPONEN"), QStringLiteral("COMPOAUX"), condicion, produccion,
        [&](QVariantMap &Fila) {
            clave(Fila);
            const QString componente = Fila.value(QStringLiteral("CodigoComponente")).toString().trimmed();
            if (componente.isEmpty())
                return;
            Fila[QStringLiteral("Descripcion")] =
                DescripcionArticulo(componente, Fila.value(QStringLiteral("Descripcion")).toString());
            // The price depends on the quantity of this row, so it is worked out per component and
            // replaces any price that came with the copy.
            Fila[QStringLiteral("Precio")] =
                PrecioComponente(componente, TipoPrecio, ventas::Importe(Fila.value(QStringLiteral("Cantidad"))))
                    .ToVariant();
        },
        fallo(QStringLiteral("secuencia"), QStringLiteral("NumeroSecuencia")));
    if (!fallidas.isEmpty())
        MensajeAviso(QStringLiteral("No se han copiado: ") + fallidas.join(QStringLiteral(", ")));
    // True once the header is in, even when detail rows were left out; those are only told in the
    // warning above.
    return true;
}

int CopiarTablaRutaAuxiliar(const QString &Tabla, const TClaveRuta &Origen, const TClaveRuta &Destino)
{
    const bool componentes = Tabla == u"COMPOAUX";
    // No failure callback is given, so a caller learns of lost rows only by comparing the answer
    // with the number of source rows.
    return CopiarFilasCoincidentes(Tabla, Tabla, CondicionRuta, Valores(Origen),
                                   [&](QVariantMap &Fila) {
                                       AsignarClave(Fila, Destino);
                                       const QString componente =
                                           Fila.value(QStringLiteral("CodigoComponente")).toString().trimmed();
                                       // Only components refresh their description; their copied
                                       // price is kept, unlike in an import from production.
                                       if (componentes && !componente.isEmpty())
                                           Fila[QStringLiteral("Descripcion")] = DescripcionArticulo(
                                               componente, Fila.value(QStringLiteral("Descripcion")).toString());
                                   },
                                   {});
}

bool ImportarRutaAuxiliar(const TClaveRuta &Origen, const QString &NumeroDocumento, const QString &ArticuloLinea)
{
    if (bd::Fila(QStringLiteral("SELECT NumeroDocumento FROM RUTAAUX WHERE ") + CondicionRuta, Valores(Origen))
            .isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe la Ruta!"));
        return false;
    }
    const TClaveRuta destino{NumeroDocumento, ArticuloLinea, Origen.CodigoRuta};
    QStringList fallidas;
    for (const QString &tabla : TablasRutaAuxiliar) {
        // Counted before copying, since the copy tells only what it wrote. Five source rows with
        // three written are reported as "OPERAUX 2".
        const int origen = bd::Fila(QStringLiteral("SELECT COUNT(*) AS Filas FROM ") + tabla +
                                        QStringLiteral(" WHERE ") + CondicionRuta,
                                    Valores(Origen))
                               .value(QStringLiteral("Filas"))
                               .toInt();
        if (const int escritas = CopiarTablaRutaAuxiliar(tabla, Origen, destino); escritas < origen)
            fallidas << tabla + u' ' + QString::number(origen - escritas);
    }
    if (!fallidas.isEmpty())
        MensajeAviso(QStringLiteral("No se han copiado todas las filas: ") + fallidas.join(QStringLiteral(", ")));
    return true;
}

void PegarOperaciones(const TClaveRuta &Copia, const TClaveRuta &Actual)
{
    // Both tables keep their operation numbers, so an alternative still carries the number of the
    // operation pasted with it.
    Pegar(QStringLiteral("OPERAUX"), QStringLiteral("NumeroOperacion"), QStringLiteral("operación"), Copia, Actual);
    Pegar(QStringLiteral("OPALTAUX"), QStringLiteral("NumeroOperacion"), QStringLiteral("operación alternativa"), Copia,
          Actual);
}

void PegarComponentes(const TClaveRuta &Copia, const TClaveRuta &Actual)
{
    Pegar(QStringLiteral("COMPOAUX"), QStringLiteral("NumeroSecuencia"), QStringLiteral("secuencia"), Copia, Actual);
}

void MoverFilasRuta(const TClaveRuta &Anterior, const QString &CodigoNuevo)
{
    // The header table is not touched here: the caller changes RUTAAUX itself, as
    // CambiarCodigoRuta does just before calling this.
    for (const char *tabla : {"OPERAUX", "COMPOAUX", "OPALTAUX"})
        bd::Ejecutar(QStringLiteral("UPDATE ") + QString::fromLatin1(tabla) +
                         QStringLiteral(" SET CodigoRuta = ? WHERE ") + CondicionRuta,
                     {CodigoNuevo, Anterior.NumeroDocumento, Anterior.CodigoArticulo, Anterior.CodigoRuta});
}

void CambiarArticuloRutas(const QString &NumeroDocumento, const QString &Anterior, const QString &Nuevo)
{
    // No route code in the condition, so every route of that article in the document changes,
    // header included.
    for (const QString &tabla : TablasRutaAuxiliar)
        bd::Ejecutar(QStringLiteral("UPDATE ") + tabla +
                         QStringLiteral(" SET CodigoArticulo = ? WHERE NumeroDocumento = ? AND CodigoArticulo = ?"),
                     {Nuevo, NumeroDocumento, Anterior});
}

bool CambiarCodigoRuta(const TClaveRuta &Anterior, const QString &CodigoNuevo)
{
    if (TransaccionConError)
        return false;
    // The unit of work answers an error text, and an empty one means success. Header and rows
    // change together, so that no row is left under a code without a header.
    return ventas::EnUnidadDeTrabajo([&]() -> QString {
               bd::Ejecutar(QStringLiteral("UPDATE RUTAAUX SET CodigoRuta = ? WHERE ") + CondicionRuta,
                            {CodigoNuevo, Anterior.NumeroDocumento, Anterior.CodigoArticulo, Anterior.CodigoRuta});
               MoverFilasRuta(Anterior, CodigoNuevo);
               return {};
           })
        .isEmpty();
}

bool EliminarFilasRutaDocumento(const QString &NumeroDocumento, bool ConCabecera, const QString &Referencia)
{
    QString error;
    if (TransaccionConError)
        error = QStringLiteral("Error: ¡ La transacción no ha sido completada !");
    else
        error = ventas::EnUnidadDeTrabajo([&]() -> QString {
            // Its own list, because the shared TablasRutaAuxiliar lacks the margins and always
            // includes the header. The condition is the document alone, so the rows of all its
            // routes and articles go.
            QStringList tablas = {QStringLiteral("OPERAUX"), QStringLiteral("COMPOAUX"), QStringLiteral("OPALTAUX"),
                                  QStringLiteral("MARGNAUX")};
            if (ConCabecera)
                tablas.prepend(QStringLiteral("RUTAAUX"));
            for (const QString &tabla : tablas)
                bd::Ejecutar(QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE NumeroDocumento = ?"),
                             {NumeroDocumento});
            return {};
        });
    if (error.isEmpty())
        return true;
    // Reached both by a refused call and by a failed deletion, so either one marks the transaction
    // before the user is told.
    MarcarErrorTransaccion();
    // Drops the first word of the error: "Error: ¡ La transacción..." is shown from "¡" on. In a
    // text without spaces indexOf gives -1, the cut starts at 0 and the whole text is shown.
    MensajeAviso(QStringLiteral("¡Se ha producido un error eliminando la oferta Nº: ") + Referencia +
                 QStringLiteral("!") + QStringLiteral(" Motivo: ") + error.mid(error.indexOf(u' ') + 1));
    MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    return false;
}

} // namespace qvn
