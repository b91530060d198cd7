/*
 * Reads columns out of a row of terms and lays that row over a list of results, one element per
 * name asked for. Nombres splits the caller's text into names, Superponer walks them, and Columna
 * fetches each value from either form of TFila. Elements are written by position, so Resultado
 * must already hold one for each name in Lista. What a layer doesn't replace stays as the earlier
 * layers left it, so the order in which rows are laid decides which one wins.
 */
#include "CapasEspecificacion.h"

#include "EspecificacionesCliente.h"

#include <genew/data/Funciones.h>

namespace qvn::capas {

// When only names of another case match, the first in the map's key order wins: asked for
// "Version", a row with "VERSION" and "version" gives the value of "VERSION", since capitals sort
// first.
QVariant Columna(const QVariantMap &Fila, const QString &Nombre, bool *Existe)
{
    // A row's names differ by more than case: the name as written is the one.
    if (const auto exacta = Fila.constFind(Nombre); exacta != Fila.cend()) {
        if (Existe)
            *Existe = true;
        return exacta.value();
    }
    // Case folding keeps a name's length: one of another length is passed over without comparing it.
    for (auto it = Fila.cbegin(); it != Fila.cend(); ++it)
        if (it.key().size() == Nombre.size() && it.key().compare(Nombre, Qt::CaseInsensitive) == 0) {
            if (Existe)
                *Existe = true;
            return it.value();
        }
    if (Existe)
        *Existe = false;
    return {};
}

qsizetype LugarColumna(const QStringList &Nombres, const QString &Nombre)
{
    // As in a map: the name as written first, then one of its length whatever the case.
    qsizetype i = Nombres.indexOf(Nombre);
    // The test of i both skips the scan after an exact hit and stops it at the first match.
    for (qsizetype j = 0; i < 0 && j < Nombres.size(); ++j)
        if (Nombres[j].size() == Nombre.size() && Nombres[j].compare(Nombre, Qt::CaseInsensitive) == 0)
            i = j;
    return i;
}

QVariant Columna(const TFila &Fila, const QString &Nombre, bool *Existe)
{
    if (!Fila.Nombres)
        return Columna(Fila.Mapa, Nombre, Existe);
    const qsizetype i = LugarColumna(*Fila.Nombres, Nombre);
    if (Existe)
        *Existe = i >= 0;
    // A row with fewer values than names gives an invalid value here while Existe is still true,
    // so Superponer goes on to the next name instead of ending the layer.
    return i >= 0 ? Fila.Valores.value(i) : QVariant();
}

QList<TNombre> Nombres(const QString &Campos)
{
    QList<TNombre> nombres;
    for (const QString &parte : Campos.split(u';')) {
        // "Precio;;Version" gives Precio alone. An empty text splits into one empty part and so
        // gives no names.
        if (parte.trimmed().isEmpty())
            break;
        // Only the first colon separates: "A:B:C" gives the field "A" with the key "B:C".
        const qsizetype dos = parte.indexOf(u':');
        nombres << TNombre{parte.left(dos < 0 ? parte.size() : dos).trimmed(),
                           dos < 0 ? QString() : parte.mid(dos + 1).trimmed()};
    }
    return nombres;
}

QVariant ValorConClave(const QVariant &Valor, const QString &Clave)
{
    return Clave.isEmpty() ? Valor : QVariant(ValorParametro(Clave, Valor.toString()));
}

bool EsTexto(const QVariant &Valor)
{
    return Valor.typeId() == QMetaType::QString || Valor.typeId() == QMetaType::QByteArray;
}

void Superponer(QVariantList &Resultado, const QList<TNombre> &Lista, const TFila &Especificacion,
                const TReglasCapa &Reglas)
{
    if (Especificacion.isEmpty())
        return;
    for (int i = 0; i < Lista.size(); ++i) {
        const TNombre &n = Lista[i];
        // Tested before the column is looked up, so an omitted name that the row lacks doesn't end
        // the layer.
        if (n.Campo.compare(Reglas.Omitido, Qt::CaseInsensitive) == 0)
            continue;
        bool existe = false;
        const QVariant valor = Columna(Especificacion, n.Campo, &existe);
        if (!existe) {
            // Elements replaced before this name keep their new values; only the rest of the list
            // is left alone.
            if (Reglas.AusenteTermina)
                return;
            continue;
        }
        if (n.Campo.contains(u"DtoLinea", Qt::CaseInsensitive) && Reglas.Descuentos)
            if (const std::optional<QVariant> dto = Reglas.Descuentos(n.Campo)) {
                Resultado[i] = *dto;
                continue;
            }
        // An invalid value is read as an empty text, so it leaves the element as it was.
        if (EsTexto(valor) || !valor.isValid()) {
            const QString texto = ValorConClave(valor, n.Clave).toString();
            if (texto.trimmed().isEmpty())
                continue;
            // "+Frágil" over "Caja" gives "Caja", a line break and "Frágil". Without the rule the
            // text replaces the element, plus sign included.
            if (Reglas.AnexarConMas && texto.startsWith(u'+'))
                Resultado[i] = Resultado[i].toString() + QStringLiteral("\r\n") + texto.mid(1);
            else
                Resultado[i] = ValorConClave(valor, n.Clave);
        } else if (ValorEspecificacionPresente(valor))
            Resultado[i] = valor;
    }
}

} // namespace qvn::capas
