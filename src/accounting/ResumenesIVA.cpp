/*
 * Turns the parameter text of a VAT summary into flags, SQL conditions and row tests, and gives
 * what a summary needs to read register rows and add them up. TParametrosResumenIVA splits the
 * text once and caches the values read from it. RecorrerRegistroIVA passes the rows of a statement
 * one by one to a callback, and ListadaPorContabilidad can test each of them there. Amounts go
 * through TCambioResumenIVA, gather in TFilasResumenIVA under regime, origin and rates, and reach
 * the result table only with Escribir. OrigenesListados, TextoRangosResumen and
 * SituacionesResumenIVA write parts of the same name=value text that the class reads.
 */
#include "ResumenesIVA.h"

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// lineas_ is filled before the body runs, since Opciones is looked up in it. With Separadores a
// value "A=1;B=2" becomes two lines, so each name can be found by itself.
TParametrosResumenIVA::TParametrosResumenIVA(const QString &Texto, bool Separadores) : lineas_(LineasDeTexto(Texto))
{
    QString opciones = ValorLista(QStringLiteral("Opciones"), lineas_);
    if (Separadores)
        opciones.replace(u'·', QStringLiteral("\r\n")).replace(u';', QStringLiteral("\r\n"));
    opciones_ = LineasDeTexto(opciones);
}

// The value is searched in the lines only the first time; an absent name is cached as well. The
// const readers therefore write to the mutable hashes, so one object must not be read from two
// threads at once.
QString TParametrosResumenIVA::Leido(const QString &Nombre, const QStringList &Lineas,
                                     QHash<QString, QString> &Leidos) const
{
    const auto leido = Leidos.constFind(Nombre);
    return leido != Leidos.constEnd() ? *leido : *Leidos.insert(Nombre, ValorLista(Nombre, Lineas));
}

QString TParametrosResumenIVA::Valor(const QString &Nombre) const
{
    return Leido(Nombre, lineas_, valores_);
}

// Keeps its own cache: the same name may stand in both lists with different values.
QString TParametrosResumenIVA::Opcion(const QString &Nombre) const
{
    return Leido(Nombre, opciones_, leidasOpciones_);
}

QStringList TParametrosResumenIVA::Origenes() const
{
    // One trailing comma is dropped, since split keeps empty parts: "Nacional,REGE," gives two
    // origins, not three.
    QString lista = Valor(QStringLiteral("OrigenDocumentos"));
    if (lista.endsWith(u','))
        lista.chop(1);
    return lista.split(u',');
}

// The parentheses keep the OR parts together when the condition is joined to others with AND. With
// no flag on there is no text at all, so the caller must test for that before it writes an AND.
QString TParametrosResumenIVA::CondicionSituacion() const
{
    const QString campo =
        Si(QStringLiteral("EsBATUZ")) ? QStringLiteral("SituacionBATUZ") : QStringLiteral("SituacionSII");
    QStringList partes;
    if (Si(QStringLiteral("SituacionSIIPendiente")))
        // A row whose situation was never written is pending too, not left out of the totals.
        partes << campo + QStringLiteral(" = 'Pendiente' OR ") + campo + QStringLiteral(" = '' OR ") + campo +
                      QStringLiteral(" IS NULL");
    if (Si(QStringLiteral("SituacionSIIEnviadoAlta")))
        partes << campo + QStringLiteral(" LIKE 'Alta-%'");
    if (Si(QStringLiteral("SituacionSIIEnviadoModificacion")))
        partes << campo + QStringLiteral(" LIKE 'Modificacion-%'");
    if (Si(QStringLiteral("SituacionSIIEnviadoBaja")))
        partes << campo + QStringLiteral(" LIKE 'Baja-%'");
    return partes.isEmpty() ? QString() : u'(' + partes.join(QStringLiteral(" OR ")) + u')';
}

bool TParametrosResumenIVA::EnFechasContables(const QDateTime &Fecha) const
{
    const TDateTime fecha = TDateTime::FromQDateTime(Fecha);
    // Both bounds belong to the range.
    return !(fecha.Value() < TextoAFechaHora(Valor(QStringLiteral("DesdeFechaContable"))).Value() ||
             fecha.Value() > TextoAFechaHora(Valor(QStringLiteral("HastaFechaContable"))).Value());
}

// One row object serves the whole statement and points to an index that lives in this call. Cada
// must copy the values it wants to keep, not the row.
void RecorrerRegistroIVA(const QString &Sentencia, const QVariantList &Valores,
                         const std::function<void(const TFilaRegistroIVA &)> &Cada)
{
    QHash<QString, int> indice;
    TFilaRegistroIVA fila;
    fila.indice_ = &indice;
    bd::Recorrer(Sentencia, Valores, [&](const sql::Statement &Consulta) {
        const int columnas = Consulta.ColumnCount();
        // Filled at the first row only. Names go in upper case because value() looks them up so;
        // of two columns with the same name the later one stays.
        if (indice.isEmpty())
            for (int c = 0; c < columnas; ++c)
                indice.insert(Consulta.Column(c).name.toUpper(), c);
        fila.valores_.resize(columnas);
        for (int c = 0; c < columnas; ++c)
            fila.valores_[c] = Consulta.Value(c);
        Cada(fila);
    });
}

QList<std::pair<bool, QString>> OrigenesSeleccion(const TSeleccionResumenIVA &Seleccion, bool Compras)
{
    const TSeleccionResumenIVA &s = Seleccion;
    QList<std::pair<bool, QString>> origenes{
        {s.ListarDocumentosNacionales, QStringLiteral("Nacional")},
        {s.ListarDocumentosIntracomunitarios, QStringLiteral("Intracomunitario")},
        {s.ListarDocumentosInversionSP, QStringLiteral("Inversion SP")},
        {s.ListarDocumentosIntracomunitariosSP, QStringLiteral("Intracomunitario SP")},
        {s.ListarDocumentosExtraComunitariosPL, QStringLiteral("Extracomunitario PL")},
        {s.ListarDocumentosExtraComunitarios, QStringLiteral("Extracomunitario")},
        {s.ListarDocumentosExtraComunitariosSP, QStringLiteral("Extracomunitario SP")},
        {s.ListarDocumentosPlazaExenta, QStringLiteral("Plaza-Exenta")}};
    // DUA goes before REGE and Autofactura after it, hence two separate tests of Compras.
    if (Compras)
        origenes.append({s.ListarDocumentosDUA, QStringLiteral("DUA")});
    origenes.append({s.ListarDocumentosREGE, QStringLiteral("REGE")});
    if (Compras)
        origenes.append({s.ListarDocumentosAutofactura, QStringLiteral("Autofactura")});
    return origenes;
}

// The trailing comma is the one Origenes() drops. With no flag on the text is empty, which
// Origenes() reads as one empty origin.
QString OrigenesListados(const TSeleccionResumenIVA &Seleccion, bool Compras)
{
    QString lista;
    for (const auto &[listar, origen] : OrigenesSeleccion(Seleccion, Compras))
        if (listar)
            lista += origen + u',';
    return lista;
}

QString TextoRangosResumen(const TSeleccionResumenIVA &Seleccion)
{
    // Every line ends in a line break, so further lines can be appended directly. The two accounts
    // are put in by a single arg call, so a "%5" inside the first would not be replaced by the
    // second.
    return QStringLiteral(
               "Ejercicio=%1\r\nDesdeDocumento=%2\r\nHastaDocumento=%3\r\nDesdeCuenta=%4\r\nHastaCuenta=%5\r\n")
        .arg(Seleccion.ElEjercicio)
        .arg(Seleccion.DesdeDocumento)
        .arg(Seleccion.HastaDocumento)
        .arg(Seleccion.DesdeCuenta, Seleccion.HastaCuenta);
}

QString TextoFechaResumen(const QDate &Fecha)
{
    return DateToStr(TDateTime::FromQDate(Fecha));
}

// Read by CondicionSituacion(), EsBATUZ=NO picks the SituacionSII column and the four flags join
// all its tests. Being built at start-up, it must not be used by the static initialisers of other
// files.
const QString SituacionesResumenIVA =
    QStringLiteral("SituacionSIIPendiente=SI\r\nSituacionSIIEnviadoAlta=SI\r\nSituacionSIIEnviadoModificacion=SI\r\n"
                   "SituacionSIIEnviadoBaja=SI\r\nEsSII=SI\r\nEsBATUZ=NO\r\n");

bool TParametrosResumenIVA::ListadaPorContabilidad(const TFilaRegistroIVA &Factura, bool CualquierFecha) const
{
    const QVariant fechaAsiento = Factura.value(QStringLiteral("FechaAsiento"));
    // A row with an entry number but no entry date counts as not booked, as does one whose number
    // is null or zero.
    if (Factura.value(QStringLiteral("NumeroAsiento")).toInt() == 0 || fechaAsiento.isNull())
        return Si(QStringLiteral("ListarSinContabilizar"));
    return CualquierFecha ||
           (EnFechasContables(fechaAsiento.toDateTime()) && Si(QStringLiteral("ListarContabilizadas")));
}

// Two values on column Origen give "(Origen IN (?,?))". The values are appended in the order of
// their marks, so calls must follow the order in which the conditions stand in the statement.
// Lista needs at least one value, as "IN ()" is not valid SQL.
QString CondicionEnLista(const QString &Columna, const QStringList &Lista, QVariantList &Valores, bool Negada)
{
    QStringList marcas;
    for (const QString &valor : Lista) {
        marcas << QStringLiteral("?");
        Valores << valor;
    }
    return u'(' + Columna + (Negada ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + marcas.join(u',') +
           QStringLiteral("))");
}

int TDecimalesMonedas::operator()(int CodigoMoneda)
{
    const auto leido = leidos_.constFind(CodigoMoneda);
    if (leido != leidos_.constEnd())
        return *leido;
    // Without the data module two decimals are assumed, and that answer is kept too.
    return leidos_[CodigoMoneda] = ModuloDatos ? ModuloDatos->DecimalesMoneda(CodigoMoneda) : 2;
}

Decimal TCambioResumenIVA::Convertir(const Decimal &Importe) const
{
    // Without the data module the amount stays as it is.
    return ModuloDatos ? ModuloDatos->ValorAlCambio(Importe, cambio_) : Importe;
}

Decimal TCambioResumenIVA::Redondear(const Decimal &Importe) const
{
    return RedondearDecimales(decimales_, Importe);
}

Decimal TCambioResumenIVA::CuotaConvertida(const Decimal &Importe, const Decimal &Porcentaje) const
{
    // Rounds in the document's currency first and converts afterwards: 10.05 at 21 % is 2.1105,
    // rounded to 2.11 with two decimals, and only 2.11 is converted. The converted amount is not
    // rounded again here.
    return Convertir(Redondear(PorcentajeDe(Importe, Porcentaje)));
}

// The separator keeps neighbouring parts apart, so "A" with "BC" never equals "AB" with "C".
// Normalized rates let 21.0 and 21.00 share a row.
QString TFilasResumenIVA::Indice(const TClaveResumenIVA &Clave)
{
    return Clave.Regimen.trimmed().toUpper() + u'\x1f' + Clave.Origen.trimmed().toUpper() + u'\x1f' +
           Clave.PorcentajeIVA.Normalized().ToString() + u'\x1f' + Clave.PorcentajeRgo.Normalized().ToString();
}

// The reference holds only until a later call adds a row, because the vector may move its
// elements. The row keeps the spelling of the key that first made it.
TFilasResumenIVA::TImportes &TFilasResumenIVA::Fila(const TClaveResumenIVA &Clave)
{
    const QString indice = Indice(Clave);
    const auto encontrada = indice_.constFind(indice);
    if (encontrada != indice_.constEnd())
        return filas_[*encontrada].second;
    // The size before the append is the position of the new row; positions stay valid when the
    // vector grows, addresses do not.
    indice_.insert(indice, filas_.size());
    filas_.emplace_back(Clave, TImportes{});
    return filas_.back().second;
}

// Null when the key has no row; unlike Fila it adds none. The pointer lasts no longer than a
// reference from Fila.
TFilasResumenIVA::TImportes *TFilasResumenIVA::Buscar(const TClaveResumenIVA &Clave)
{
    const auto encontrada = indice_.constFind(Indice(Clave));
    return encontrada == indice_.constEnd() ? nullptr : &filas_[*encontrada].second;
}

void TFilasResumenIVA::Escribir(TQVNTable &Temporal, bool CuotaSuma) const
{
    for (const auto &[clave, importes] : filas_) {
        Temporal.Append();
        if (!clave.Regimen.isEmpty())
            Temporal.FieldByName(QStringLiteral("Regimen"))->SetAsString(clave.Regimen);
        Temporal.FieldByName(QStringLiteral("Origen"))->SetAsString(clave.Origen);
        Temporal.FieldByName(QStringLiteral("PorcentajeIVA"))->SetAsCurrency(clave.PorcentajeIVA);
        Temporal.FieldByName(QStringLiteral("PorcentajeRgo"))->SetAsCurrency(clave.PorcentajeRgo);
        // The keys of the amounts are used as field names, so each must be a field of Temporal.
        for (auto importe = importes.constBegin(); importe != importes.constEnd(); ++importe)
            Temporal.FieldByName(importe.key())->SetAsCurrency(importe.value());
        // Written after the amounts, so it replaces a Cuota among them. An amount the row lacks
        // counts as zero: IVA 21 and surcharge 5.20 give 26.20.
        if (CuotaSuma)
            Temporal.FieldByName(QStringLiteral("Cuota"))
                ->SetAsCurrency(importes.value(QStringLiteral("ImporteIVA")) +
                                importes.value(QStringLiteral("ImporteRgo")));
        Temporal.Post();
    }
}

} // namespace qvn
