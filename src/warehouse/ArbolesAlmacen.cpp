// The component tree of an article (COMPONEN, by route), the structure of a
// production order's article as the order records it (CORDEN) and the tree of
// production orders that hang from an order (ORDEN by its "Clave4" index),
// filled level by level into a plain outline. Past 20 levels the user may stop
// (a silent process goes on); past 100 the building stops with a warning.
#include "VisoresAlmacen.h"

#include "MDAlmacen.h"

#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

void DesarrollarArbol(TOutline &Outline, const QString &Pregunta, const QString &Exceso,
                      const std::function<QStringList(const TOutline &Outline, int Indice)> &Hijos)
{
    int profundo = 1;
    bool preguntado = false;
    for (bool anadido = true; anadido;) {
        anadido = false;
        if (profundo > 20 && !preguntado) {
            QString respuesta;
            MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
            if (respuesta == u"SI")
                return;
            preguntado = true;
        }
        if (profundo > 100) {
            MensajeAviso(Exceso);
            return;
        }
        // The positions as they stand while children are inserted: a pass may
        // expand some of the nodes it has just added.
        const int nodos = Outline.Count();
        for (int i = 0; i < nodos; ++i) {
            profundo = std::max(profundo, Outline.Nodo(i).Nivel);
            if (Outline.TieneHijos(i))
                continue;
            for (const QString &hijo : Hijos(Outline, i)) {
                Outline.AddChild(i, hijo);
                anadido = true;
            }
        }
    }
}

// The nodes a statement gives, one a row: its values joined by ";", numbers
// without trailing zeros. Production's tables may not be there: no nodes then.
QStringList NodosArbol(const QString &Sentencia, const QVariantList &Valores)
{
    QStringList nodos;
    bd::Recorrer(
        Sentencia, Valores,
        [&nodos](const sql::Statement &Fila) {
            QStringList campos;
            for (int i = 0; i < Fila.ColumnCount(); ++i) {
                const QVariant valor = Fila.Value(i);
                const auto numero = valor.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(valor);
                campos << (numero ? numero->Normalized().ToString() : valor.toString());
            }
            nodos << campos.join(u';');
        },
        bd::SiHayTabla());
    return nodos;
}

} // namespace

void CreaOutlineArticulo(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &Modo,
                         TOutline &Outline1)
{
    Outline1.Clear();
    Outline1.Add(CodigoArticulo + u';' + CodigoRuta);
    if (CodigoArticulo.isEmpty())
        return;
    const bool soloRaiz = Modo == u"Nivel 1";
    const bool normal = Modo == u"Normal";
    DesarrollarArbol(Outline1,
                     QStringLiteral("El árbol de ésta referencia podría tener un desarrollo infinito. ¿Desea abortar "
                                    "la construcción del mismo?"),
                     QStringLiteral("¡El árbol de ésta referencia tiene un desarrollo excesivo!"),
                     [&](const TOutline &Outline, int Indice) {
                         const QStringList partes = Outline.Nodo(Indice).Texto.split(u';');
                         if (Indice > 0 && (soloRaiz || (normal && partes.value(4).trimmed() != u"Conjunto")))
                             return QStringList();
                         return NodosArbol(QStringLiteral("SELECT CodigoComponente, CodigoRutaComponente, "
                                                          "NumeroSecuencia, Cantidad, Tipo FROM COMPONEN WHERE "
                                                          "CodigoArticulo = ? AND CodigoRuta = ?"),
                                           {partes.value(0), partes.value(1)});
                     });
}

void CreaOutlineArticuloOF(int NumeroOrden, TOutline &Outline1)
{
    Outline1.Clear();
    const QStringList articulo =
        NodosArbol(QStringLiteral("SELECT CodigoArticulo FROM ORDEN WHERE Numero = ?"), {NumeroOrden});
    if (articulo.isEmpty())
        return;
    Outline1.Add(articulo.first());
    DesarrollarArbol(Outline1,
                     QStringLiteral("El árbol de ésta referencia podría tener un desarrollo infinito. ¿Desea abortar "
                                    "la construcción del mismo?"),
                     QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo excesivo !"),
                     [&](const TOutline &Outline, int Indice) {
                         return NodosArbol(QStringLiteral("SELECT CodigoComponente FROM CORDEN WHERE NumeroOrden = ? "
                                                          "AND CodigoArticulo = ?"),
                                           {NumeroOrden, Outline.Nodo(Indice).Texto});
                     });
}

void CreaOutlineOF(int NumeroOrden, TOutline &Outline1)
{
    Outline1.Clear();
    Outline1.Add(QString::number(NumeroOrden));
    if (NumeroOrden == 0 || !ModuloDatos)
        return;
    auto orden = std::make_unique<TQVNTable>(nullptr);
    TQVNTable *Orden = orden.get();
    Orden->SetDatabaseName(AliasDatabase);
    Orden->SetTableName(QStringLiteral("ORDEN"));
    try {
        if (!ModuloDatos->AbrirEIniciarTablaOK(Orden))
            return;
        // The index whose first field names the order an order hangs from.
        Orden->SetIndexName(TModuloDatos::IndexNameReal(Orden, QStringLiteral("Clave4")));
    } catch (const std::exception &) {
        return;
    }
    DesarrollarArbol(Outline1,
                     QStringLiteral("El árbol de ésta Orden podría tener un desarrollo infinito. ¿Desea abortar la "
                                    "construcción del mismo?"),
                     QStringLiteral("¡ El árbol de ésta Orden tiene un desarrollo excesivo !"),
                     [&](const TOutline &Outline, int Indice) {
                         QStringList hijas;
                         try {
                             const QVariant padre = Outline.Nodo(Indice).Texto.toInt();
                             Orden->SetRange({padre}, {padre});
                             for (Orden->First(); !Orden->Eof(); Orden->Next())
                                 hijas << Orden->FieldByName(QStringLiteral("Numero"))->AsString();
                         } catch (const std::exception &) {
                         }
                         return hijas;
                     });
}

} // namespace qvn
