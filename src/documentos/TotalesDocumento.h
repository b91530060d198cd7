// The reading and the answer shared by the totals functions of the sales
// documents (fnZembro_CalculaTotalesPedido, fnZembro_CalculaTotalesAlbaran):
// a document's header, lines, currency and the company's switches read in
// one statement on the function's own connection, and its tax bases written
// back as key=value lines ("." decimals), each amount in the document's
// currency or converted to the base currency by the caller's conversion.
#pragma once

#include "BasesImponibles.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace qvn {

namespace sql {
class Connection;
class Statement;
} // namespace sql

// Where a kind of document lives; the names are the program's, never input.
struct TTablasTotales
{
    QString Cabecera;         // "PEDIDO"
    QString Lineas;           // "LPEDIDO"
    QString Clave;            // "NumeroRegistro"
    QString ParametrosSeries; // the table whose Series switch numbers the documents by series
    bool ConRetencionIRPF = false;
};

struct TDocumentoTotales
{
    bool Existe = false;
    TDocumentoBases Documento;
    TParametrosBases Parametros; // IVAIncluido is left to the caller, by its series
    QString Series;              // "SI" when the documents are numbered by series
    Decimal Cambio;
    bool TipoCambioInvertido = false;
    int DecimalesBase = 2;
    Decimal PesoNeto; // of the user lines (below LineaPrimeraEcologica) that count
    // The states of all the user lines, those left out too, as stored (a null one empty); read only when
    // the reading leaves out a state.
    QStringList EstadosLineas;
};

// A caller's own columns read along with every line the totals count (a
// select list over the header P and the line L), and what it does with each:
// the document's number, the line as read, the row and the place of the first
// of them.
struct TColumnasLinea
{
    QString Columnas;
    std::function<void(qint64 Numero, const TLineaBase &Linea, const sql::Statement &Fila, int Primera)> Leer;
};

// The document Numero; ExcluirEstado leaves out the lines in that state.
TDocumentoTotales LeerDocumentoTotales(sql::Connection &Conexion, const TTablasTotales &Tablas, qint64 Numero,
                                       const QString &ExcluirEstado = {});
// Every document whose header (alias P) meets Condicion, a condition the
// program writes with its values bound in order, read as LeerDocumentoTotales
// reads one, all in one statement, its lines in order; by number. Without
// ConPesoNeto the lines' articles are not read and PesoNeto stays 0.
QMap<qint64, TDocumentoTotales> LeerDocumentosTotales(sql::Connection &Conexion, const TTablasTotales &Tablas,
                                                      const QString &Condicion, const QVariantList &Valores,
                                                      const QString &ExcluirEstado = {},
                                                      const TColumnasLinea &Propias = {}, bool ConPesoNeto = true);

// The conversion of an amount at a rate (stored inverted or not) to the base
// currency's decimals: the data module's, passed down by the caller.
using TConversionMoneda = Decimal (*)(const Decimal &Valor, const Decimal &Cambio, bool Invertido, int Decimales);

// The figures of a document's totals: the discounts, subtotal, base, taxes,
// the total, the net weight, and three bases with their VAT and surcharge.
// Each amount in the document's currency, or with EnMonedaBase converted at
// its rate, the total then the sum of the converted base, taxes and rest.
struct TFigurasTotales
{
    Decimal ImporteDtoComercial, ImporteDtoEspecial, ImporteDtoPPago, ImporteRgoFinanciacion;
    Decimal Subtotal, BaseImponible, Impuestos, Total, PesoNeto;
    std::array<Decimal, 3> BaseImponibleIVA{}, PorcentajeIVA{}, ImporteIVA{}, PorcentajeRgo{}, ImporteRgo{};
};
TFigurasTotales FigurasTotalesDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases,
                                        bool EnMonedaBase, TConversionMoneda ValorAlCambio);
// Those figures as the totals functions answer them: the total under
// NombreTotal, the surcharge keys spelt with Recargo ("Rgo" or "RGO").
QString TextoTotalesDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases,
                              const QString &NombreTotal, const QString &Recargo, bool EnMonedaBase,
                              TConversionMoneda ValorAlCambio);
// The total of that answer.
Decimal TotalDocumento(const TDocumentoTotales &Documento, const TBasesImponibles &Bases, bool EnMonedaBase,
                       TConversionMoneda ValorAlCambio);

// A kind of document's bases of a document read, as its totals function computes them.
using TBasesDocumento = TBasesImponibles (*)(sql::Connection &Conexion, TDocumentoTotales &Documento, qint64 Numero);
// A document's total in the base currency, and the sum of its lines' amounts
// each with its VAT and surcharge, in its currency and not rounded: the
// measure by which a part of the document takes its share of the total.
struct TTotalEnMonedaBase
{
    Decimal Total;
    Decimal ImporteLineas;
};
// The totals of the documents LeerDocumentosTotales reads (with the caller's
// own columns of each line), by number.
QMap<qint64, TTotalEnMonedaBase> TotalesDocumentosEnMonedaBase(sql::Connection &Conexion, const TTablasTotales &Tablas,
                                                               const QString &Condicion, const QVariantList &Valores,
                                                               TBasesDocumento Bases, TConversionMoneda ValorAlCambio,
                                                               const TColumnasLinea &Propias);

// The key=value lines of an answer; the first of a key counts, keys in lower case.
QHash<QString, Decimal> LeerTextoTotales(const QString &Texto);

} // namespace qvn
