// What both irregularity searches share without a window: the HTML report
// they build (first line, one section per check, red lists), the statements
// they run on the company database with every value bound, and the unit of
// work of one corrected item. A search that fails reports its error and its
// check corrects nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace qvn::sql {
class Connection;
}

namespace qvn {

// "<font color="red">" + text + "</font>" for "Color=Rojo", blue for
// "Color=Azul", the plain text for any other option.
QString FormatearTextoInforme(const QString &Opcion, const QString &Texto);

// The texts of one check in the report.
struct TTextosComprobacion
{
    QString Titulo;     // "<b>Informe de ...:</b>"
    QString TextoVacio; // "No hay ..."
    QString Cabecera;   // the list header
    QString TextoExito; // shown after a correction without failures
};

// The rows of a search, or the error that stopped it.
struct TResultadoBusqueda
{
    QString Error;
    QList<QVariantList> Filas;
    bool Fallo() const { return !Error.isEmpty(); }
};

// The section text of a check: the failed search's error in red (and no
// correction), the text for no rows, or the red list of Elementos, with the
// correction's outcome after "<br><br>" when Corregido (Fallos empty: the
// success text; else "No ha sido posible corregir la irregularidad. Motivo: ").
QString TextoSeccion(const TTextosComprobacion &Textos, const TResultadoBusqueda &Resultado,
                     const QStringList &Elementos, bool Corregido = false, const QString &Fallos = {});

// The report: its first line and one block per check ("<hr>", title, two
// CRLF, text, CRLF).
class TInformeIrregularidades
{
public:
    static const QString PrimeraLinea;
    void Iniciar();
    void AgregarSeccion(const QString &Titulo, const QString &Texto);
    // The report enclosed in the font shown at the end (face "Segoe UI", the scaled size).
    QString TextoVisualizacion(int Tamano) const;
    QString Texto() const;

private:
    QStringList lineas_;
};

// A value of a row as the report lists it (numbers without decimals when whole).
QString TextoValor(const QVariant &Valor);

// The statements of a search on one connection, values bound. A failing
// statement shows its error and the statement, as the data module does.
class TSentenciasIrregularidades
{
public:
    explicit TSentenciasIrregularidades(std::shared_ptr<sql::Connection> Conexion);

    TResultadoBusqueda Buscar(const QString &Sentencia, const QVariantList &Valores = {}) const;
    // The first value of the first row (invalid when none); throws on failure.
    QVariant Valor(const QString &Sentencia, const QVariantList &Valores = {}) const;
    // Runs a write; throws on failure.
    int Ejecutar(const QString &Sentencia, const QVariantList &Valores = {}) const;
    // One item's unit of work: Pasos runs inside a transaction that commits
    // only when Pasos returns the empty text; a non-empty text or an error
    // undoes every write of the item. The empty text, or the reason.
    QString EnTransaccion(const std::function<QString()> &Pasos) const;

    sql::Connection &Conexion() const { return *conexion_; }

private:
    std::shared_ptr<sql::Connection> conexion_;
};

// The text of a failing statement ("Error. No es posible ejecutar la sentencia SQL. Motivo: ...").
QString TextoErrorSentencia(const std::exception &Error);

} // namespace qvn
