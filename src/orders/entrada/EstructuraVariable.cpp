/*
 * Carries a structure between the article's tree, the standard rows of COMPONEN and the order
 * line's rows of COMPOPED, with TComponente as the common shape. EstructuraArticulo builds fresh
 * rows from a route, ComponentesPedido reads back those already stored, and GrabarComponentes
 * replaces the stored set with the list it is given. Nothing is remembered between calls, so the
 * caller holds the list while it is edited. The writes run in ventas::EnUnidadDeTrabajo and answer
 * with an empty text when done.
 */
#include "EstructuraVariable.h"

#include <genew/data/Funciones.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/VisoresAlmacen.h>

#include <QMap>

namespace qvn::estructuravariable {

namespace {

using ventas::Importe;

// Null and missing columns both read as an empty string.
QString Texto(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString();
}

// Reads both a route's row (the Tipo, Cantidad and NumeroOperacion of
// COMPONEN) and a stored row (the Nuevo... columns of COMPOPED).
TComponente Componente(const QVariantMap &Fila, bool Guardado)
{
    // For a route's row the Nuevo... members start equal to the standard ones, so a component
    // nobody edits is stored as its own replacement, with the same quantity, type and operation.
    TComponente c;
    c.CodigoArticulo = Texto(Fila, "CodigoArticulo");
    c.CodigoRuta = Texto(Fila, "CodigoRuta");
    c.CodigoComponente = Texto(Fila, "CodigoComponente");
    c.CodigoRutaComponente = Texto(Fila, "CodigoRutaComponente");
    c.NuevoComponente = Guardado ? Texto(Fila, "NuevoComponente") : c.CodigoComponente;
    c.CodigoRutaNuevoComponente = Guardado ? Texto(Fila, "CodigoRutaNuevoComponente") : c.CodigoRutaComponente;
    c.NuevaCantidad = Importe(Fila.value(Guardado ? QStringLiteral("NuevaCantidad") : QStringLiteral("Cantidad")));
    c.NuevoTipo = Texto(Fila, Guardado ? "NuevoTipo" : "Tipo");
    c.NuevaOperacion =
        Fila.value(Guardado ? QStringLiteral("NuevaOperacion") : QStringLiteral("NumeroOperacion")).toInt();
    c.ComponenteVariable = Texto(Fila, "ComponenteVariable");
    c.DescuentoManual = Texto(Fila, "DescuentoManual");
    return c;
}

} // namespace

QList<TRuta> RutasArticulo(const QString &CodigoArticulo)
{
    QList<TRuta> rutas;
    for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT CodigoRuta, Descripcion, Version FROM RUTA WHERE "
                                                            "CodigoArticulo = ? ORDER BY CodigoRuta"),
                                             {CodigoArticulo}, bd::SiHayTabla()))
        rutas.append({Texto(fila, "CodigoRuta"), Texto(fila, "Descripcion"), Texto(fila, "Version")});
    return rutas;
}

int RutaPorDefecto(const QList<TRuta> &Rutas)
{
    // Codes are trimmed, so one made of blanks counts as empty. Routes "A" and "" give 1; "A" and
    // "B" give 0.
    for (int i = 0; i < Rutas.size(); ++i)
        if (Rutas[i].CodigoRuta.trimmed().isEmpty())
            return i;
    return Rutas.isEmpty() ? -1 : 0;
}

QList<TComponente> EstructuraArticulo(const QString &CodigoArticulo, const QString &CodigoRuta)
{
    // The tree supplies the levels but only the codes are taken from it; quantities and types are
    // read from COMPONEN below.
    TOutline arbol;
    CreaOutlineArticulo(CodigoArticulo, CodigoRuta, QStringLiteral("Normal"), arbol);
    // A node's text is a list separated by ";", with the article's code at position 0 and its
    // route at position 1.
    const auto parte = [&](int Item, int Posicion) {
        return ObtenerToken(Posicion, arbol.Nodo(Item).Texto, QStringLiteral(";"));
    };
    // Keyed without regard to case, so a component met twice under the same
    // parent and routes gives one row, and the map gives their order.
    QMap<QString, QStringList> cuadruplas;
    // Starts at 1 because node 0 is the article itself, the root, which has no parent to form a
    // row with.
    for (int i = 1; i < arbol.Count(); ++i) {
        const int padre = arbol.Padre(i);
        const QStringList cuadrupla{parte(padre, 0), parte(padre, 1), parte(i, 0), parte(i, 1)};
        // The separator is a control character, so that neighbouring codes do not run together:
        // "AB" with "C" and "A" with "BC" would otherwise share the key "ABC". The value keeps the
        // codes in their own case for the query; of two spellings, the one met last stays.
        cuadruplas.insert(cuadrupla.join(u'\x1f').toUpper(), cuadrupla);
    }
    QList<TComponente> componentes;
    for (const QStringList &c : std::as_const(cuadruplas)) {
        // COMPONEN may hold the same component several times under one parent, and a single row is
        // taken, first by NumeroSecuencia. Nodes without a row there are left out of the result.
        const QVariantMap fila = bd::Fila(
            QStringLiteral("SELECT CodigoArticulo, CodigoRuta, CodigoComponente, CodigoRutaComponente, Cantidad, "
                           "Tipo, NumeroOperacion, ComponenteVariable, DescuentoManual FROM COMPONEN WHERE "
                           "CodigoArticulo = ? AND CodigoRuta = ? AND CodigoComponente = ? AND "
                           "CodigoRutaComponente = ? ORDER BY NumeroSecuencia"),
            {c[0], c[1], c[2], c[3]}, bd::SiHayTabla());
        if (!fila.isEmpty())
            componentes.append(Componente(fila, false));
    }
    return componentes;
}

QList<TComponente> ComponentesPedido(int NumeroRegistro, int LineaRegistro)
{
    QList<TComponente> componentes;
    // Linea is the number GrabarComponentes gave each row, so the list comes back in the order in
    // which it was stored.
    for (const QVariantMap &fila : bd::Filas(
             QStringLiteral("SELECT * FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = ? ORDER BY Linea"),
             {NumeroRegistro, LineaRegistro}, bd::SiHayTabla()))
        componentes.append(Componente(fila, true));
    return componentes;
}

QString GrabarComponentes(int NumeroRegistro, int LineaRegistro, const QList<TComponente> &Componentes)
{
    return ventas::EnUnidadDeTrabajo([&] {
        bd::Ejecutar(QStringLiteral("DELETE FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = ?"),
                     {NumeroRegistro, LineaRegistro});
        int linea = 0;
        // Sharing the unit of work with the delete means that a failed insert does not leave the
        // line with only part of its structure.
        for (const TComponente &c : Componentes)
            ventas::InsertarFila(QStringLiteral("COMPOPED"),
                                 {{QStringLiteral("NumeroRegistro"), NumeroRegistro},
                                  {QStringLiteral("LineaRegistro"), LineaRegistro},
                                  {QStringLiteral("Linea"), ++linea},
                                  {QStringLiteral("CodigoArticulo"), c.CodigoArticulo},
                                  {QStringLiteral("CodigoRuta"), c.CodigoRuta},
                                  {QStringLiteral("CodigoComponente"), c.CodigoComponente},
                                  {QStringLiteral("CodigoRutaComponente"), c.CodigoRutaComponente},
                                  {QStringLiteral("NuevoComponente"), c.NuevoComponente},
                                  {QStringLiteral("CodigoRutaNuevoComponente"), c.CodigoRutaNuevoComponente},
                                  {QStringLiteral("NuevaCantidad"), c.NuevaCantidad.ToVariant()},
                                  {QStringLiteral("NuevoTipo"), c.NuevoTipo},
                                  {QStringLiteral("NuevaOperacion"), c.NuevaOperacion},
                                  {QStringLiteral("ComponenteVariable"), c.ComponenteVariable},
                                  {QStringLiteral("DescuentoManual"), c.DescuentoManual}});
        return QString();
    });
}

QString EliminarComponentes(int NumeroRegistro, int LineaRegistro)
{
    // Only COMPOPED is touched: the standard structure in COMPONEN stays, and EstructuraArticulo
    // can build the rows again from it.
    return ventas::EnUnidadDeTrabajo([&] {
        bd::Ejecutar(QStringLiteral("DELETE FROM COMPOPED WHERE NumeroRegistro = ? AND LineaRegistro = ?"),
                     {NumeroRegistro, LineaRegistro});
        return QString();
    });
}

} // namespace qvn::estructuravariable
