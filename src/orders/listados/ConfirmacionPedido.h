// The data an order confirmation prints, written into the print engine's two
// tables: one header row per order of the ranges (names, letterhead, the
// customer's copies and format, responsibility, bank, and when valued the
// discounts and the order's totals) and its lines (composed description,
// customer's codes, pending quantity, and when valued prices and amounts).
// The column names are the vocabulary of the "Pedido Cliente" and "Pedido
// E-Mail" print formats. No widgets: the confirmation form hands it its
// boxes and tables; tests drive it alone.
#pragma once

#include <genew/core/AperturaTablas.h>
#include <platform/rtl/Decimal.h>

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class TInsercionTabla;
class TQVNTable;
struct TTotalesPedido;

// The structure texts of the header table ("Tabla Temporal 1", 81 columns)
// and of the lines table ("Tabla Temporal 2", 26 columns).
const QString &EstructuraCabeceraConfirmacion();
const QString &EstructuraLineasConfirmacion();

// The ranges of a run, already checked as integers and dates by the form.
struct TRangosConfirmacion
{
    QString DesdeRegistro = QStringLiteral("0"), HastaRegistro = QStringLiteral("999999999");
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeFecha, HastaFecha;
};

struct TOpcionesConfirmacion
{
    bool ExcluirLineasAnuladas = true;
    bool Valoradas = true;
    bool SoloPendientes = false;
    bool SalidaPDF = false; // the output is "PDF:" + a file: the customer's e-mail format applies
};

// The checks of a run: a format chosen ("¡Debe definir el Formato del
// Impreso", the other checks still made), then the numbers and the dates,
// each with the shared message; the first failure ends them.
bool ValidarRangosConfirmacion(const QString &Formato, const TRangosConfirmacion &Rangos);

// Pieces the web order confirmation shares. A structure text as the print
// formats know it (CR LF lines, the small-integer type spelt as written).
QString EstructuraConfirmacion(const char *Texto);
// PARAPEDI.CfgDescripcionPedido, else "Descripcion+DescripcionAmpliada".
QString ComposicionDescripcionPedido();
// Puts the column unless the value is null or an empty text, which leaves it
// empty (figures are put as exact amounts, names as documento::Nombre gives them).
void PonerColumnaConfirmacion(TInsercionTabla &Fila, int Posicion, const QVariant &Valor);
void PonerColumnaConfirmacion(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor);
// The same, emptying the column for such a value: a row that puts every column
// so need not empty the writer first.
void PonerOVaciarConfirmacion(TInsercionTabla &Fila, int Posicion, const QVariant &Valor);
void PonerOVaciarConfirmacion(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor);
// The names of a header row's codes (agent, account manager, payment method,
// currency and its abbreviation, carrier and, with ConReexpedidor, the
// forwarder), each looked up through Nombre; a name not found is put empty.
using TNombreConfirmacion =
    std::function<QString(const QString &Tabla, const QString &Columna, const QVariant &Codigo)>;
void PonerNombresConfirmacion(TInsercionTabla &Temporal, const QVariantMap &Documento, bool ConReexpedidor,
                              const TNombreConfirmacion &Nombre);
// The eight total columns of a valued header row (discounts' and surcharge's
// amounts, subtotal, base, taxes, total).
void PonerTotalesConfirmacion(TInsercionTabla &Temporal, const TTotalesPedido &Totales);
// The customer's code and version of an article of the master, and its
// inner pack, put into a line row (all four emptied for an article not in the
// master); each pair is read once per run.
class TCodigosArticuloConfirmacion
{
public:
    void Poner(TInsercionTabla &LTemporal, int Cliente, const QString &Articulo);

private:
    const TInsercionTabla *escritor_ = nullptr;
    std::vector<int> posiciones_; // of the four columns in escritor_'s table

    struct TCodigos
    {
        bool Existe = false;
        QString Alternativo, Version;
        QVariant Envase;
    };
    QHash<QPair<int, QString>, TCodigos> leidos_;
};

// A run's rows written into both tables by one insert prepared on each (see
// TInsercionTabla), in one commit of the general database; the tables are
// read again at its end.
class TEscrituraConfirmacion
{
public:
    TEscrituraConfirmacion(TQVNTable &Temporal, TQVNTable &LTemporal);
    ~TEscrituraConfirmacion();
    TEscrituraConfirmacion(const TEscrituraConfirmacion &) = delete;
    TEscrituraConfirmacion &operator=(const TEscrituraConfirmacion &) = delete;
    TInsercionTabla &Cabecera() { return *cabecera_; }
    TInsercionTabla &Lineas() { return *lineas_; }

private:
    TQVNTable &temporal_, &lTemporal_;
    TEscrituraEnBloque bloque_;
    std::unique_ptr<TInsercionTabla> cabecera_, lineas_;
};
// NULL into the columns of the rows meeting Condicion (" WHERE ..." or
// empty): a figure not listed prints empty, not as 0. Within a run's
// TEscrituraConfirmacion, which reads the tables again at its end.
void VaciarColumnasConfirmacion(TQVNTable &Tabla, const QStringList &Columnas, const QString &Condicion);

// NumeroCopias of a customer's CopiasPedido: the number, 1 when it is none or below 1.
int CopiasConfirmacion(const QVariant &CopiasPedido);

class TConfirmacionPedido
{
public:
    // Temporal and LTemporal are open on their structure texts.
    TConfirmacionPedido(TQVNTable &Temporal, TQVNTable &LTemporal, TOpcionesConfirmacion Opciones);

    // Polled before each order; true stops the fill (the preview's cancel).
    std::function<bool()> Cancelado;

    // Empties both tables and writes each order of the ranges with its lines:
    // the orders written.
    int Rellenar(const TRangosConfirmacion &Rangos);

private:
    // What a run reads once: each customer's row and bank, each master's name.
    struct TClienteConfirmacion
    {
        QVariantMap Fila;
        QString Banco;
    };
    const TClienteConfirmacion &DatosCliente(const QVariant &Codigo);
    QString Nombre(const QString &Tabla, const QString &Columna, const QVariant &Codigo);

    // Pedido: the order's columns in the order the run reads them.
    void RellenarCabecera(TInsercionTabla &Cabecera, const QVariantList &Pedido, const TTotalesPedido &Totales);
    // The totals of the orders meeting CondicionPedidos, by order number.
    QMap<qint64, TTotalesPedido> TotalesPedidos(const QString &CondicionPedidos) const;
    // The lines of the orders meeting CondicionPedidos, by order number, in
    // line order; each line's values in the order its statement reads them.
    QHash<int, QList<QVariantList>> LineasPedidos(const QString &CondicionPedidos) const;
    void RellenarLineas(TInsercionTabla &Detalle, int Numero, int Cliente, const QList<QVariantList> &Lineas);
    void VaciarColumnasSinValor();

    TQVNTable &Temporal;
    TQVNTable &LTemporal;
    TOpcionesConfirmacion Opc;
    QString Composicion; // PARAPEDI.CfgDescripcionPedido or the default
    TCodigosArticuloConfirmacion Codigos;
    QHash<QString, TClienteConfirmacion> clientes_;
    QHash<QPair<QString, QString>, QHash<QString, QString>> nombres_; // by master and column, then by code
    std::vector<int> posicionesLinea_;                                // the line table's columns a run writes
    std::vector<int> posicionesCabecera_; // the header table's columns a run puts by position
};

} // namespace qvn
