// What the VAT summaries of received and issued invoices share: their
// parameter text and the conditions built from it, the arithmetic of an
// amount at a rate, and the rows they add up in exact amounts before they
// append them to the caller's (emptied) result table.
#pragma once

#include <accounting/MDContabilidad.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace qvn {

class TQVNTable;
class TFilaRegistroIVA;

// The name=value lines of a summary's parameters; the value of Opciones is a
// second list (with Separadores, "·" and ";" in it stand for line breaks).
class TParametrosResumenIVA
{
public:
    TParametrosResumenIVA(const QString &Texto, bool Separadores);
    QString Valor(const QString &Nombre) const;
    // The flag is exactly "SI"; absent reads as empty, so off.
    bool Si(const QString &Nombre) const { return Valor(Nombre) == u"SI"; }
    QString Opcion(const QString &Nombre) const;
    // The origins of OrigenDocumentos ("," separated, a trailing "," allowed);
    // an empty value is one empty origin, which selects nothing.
    QStringList Origenes() const;
    // The submission-state condition of the flags (empty with none on).
    QString CondicionSituacion() const;
    // The accounting date is inside DesdeFechaContable..HastaFechaContable.
    bool EnFechasContables(const QDateTime &Fecha) const;
    // The register row passes the accounting test: booked (an entry number
    // whose entry is there, FechaAsiento) and listed so, in the accounting
    // dates unless CualquierFecha; or not booked and those listed.
    bool ListadaPorContabilidad(const TFilaRegistroIVA &Factura, bool CualquierFecha) const;

private:
    // Each value read once: a summary asks for its flags at every invoice.
    QString Leido(const QString &Nombre, const QStringList &Lineas, QHash<QString, QString> &Leidos) const;
    QStringList lineas_, opciones_;
    mutable QHash<QString, QString> valores_, leidasOpciones_;
};

// A register row read by position, its values found by column name (the
// names taken once per statement): a summary reads thousands of rows.
class TFilaRegistroIVA
{
public:
    QVariant value(const QString &Columna) const
    {
        const auto posicion = indice_->constFind(Columna.toUpper());
        return posicion == indice_->constEnd() ? QVariant() : valores_.value(*posicion);
    }

private:
    friend void RecorrerRegistroIVA(const QString &, const QVariantList &,
                                    const std::function<void(const TFilaRegistroIVA &)> &);
    const QHash<QString, int> *indice_ = nullptr;
    QVariantList valores_;
};

// Hands each row of the statement to Cada; a failure raises sql::SqlError.
void RecorrerRegistroIVA(const QString &Sentencia, const QVariantList &Valores,
                         const std::function<void(const TFilaRegistroIVA &)> &Cada);

// The origins of a positional entry's flags, in the order its text lists
// them: those of both registers, then REGE and, with Compras, DUA and
// Autofactura as the purchase text has them.
QList<std::pair<bool, QString>> OrigenesSeleccion(const TSeleccionResumenIVA &Seleccion, bool Compras);
// The same flagged on, each followed by ",".
QString OrigenesListados(const TSeleccionResumenIVA &Seleccion, bool Compras);
// The first lines of a positional entry's text: the year, document and account ranges.
QString TextoRangosResumen(const TSeleccionResumenIVA &Seleccion);
// A date of a positional entry's text, in the run's short date format.
QString TextoFechaResumen(const QDate &Fecha);
// The fixed submission-state lines of the positional entries: every state.
extern const QString SituacionesResumenIVA;

// "(Columna IN (?,?...))" with its values appended to Valores; NOT IN with Negada.
QString CondicionEnLista(const QString &Columna, const QStringList &Lista, QVariantList &Valores, bool Negada = false);

// The decimals of each currency, read once per summary.
class TDecimalesMonedas
{
public:
    int operator()(int CodigoMoneda);

private:
    QHash<int, int> leidos_;
};

// Converts at a document's rate and rounds to its currency's decimals.
class TCambioResumenIVA
{
public:
    TCambioResumenIVA(int Decimales, const Decimal &Cambio) : decimales_(Decimales), cambio_(Cambio) {}
    Decimal Convertir(const Decimal &Importe) const;
    Decimal Redondear(const Decimal &Importe) const;
    // conv(rnd(Importe × Porcentaje / 100)).
    Decimal CuotaConvertida(const Decimal &Importe, const Decimal &Porcentaje) const;

private:
    int decimales_;
    Decimal cambio_;
};

struct TClaveResumenIVA
{
    QString Regimen, Origen;
    Decimal PorcentajeIVA, PorcentajeRgo;
};

// The rows of a summary in the order they were first made, each a set of
// amounts by field name, looked up by regime, origin and rates (the origin
// without regard to case, as the table's collation compares it).
class TFilasResumenIVA
{
public:
    using TImportes = QMap<QString, Decimal>;
    // The row of the key, made (with no amount) when it is not there.
    TImportes &Fila(const TClaveResumenIVA &Clave);
    TImportes *Buscar(const TClaveResumenIVA &Clave);
    // Appends every row to Temporal: the regime (when it has one), origin,
    // rates and each amount the row holds; Cuota as IVA plus surcharge when CuotaSuma.
    void Escribir(TQVNTable &Temporal, bool CuotaSuma) const;
    bool Vacia() const { return filas_.empty(); }

private:
    static QString Indice(const TClaveResumenIVA &Clave);
    std::vector<std::pair<TClaveResumenIVA, TImportes>> filas_;
    QMap<QString, size_t> indice_;
};

} // namespace qvn
