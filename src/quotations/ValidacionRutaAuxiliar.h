// The editing rules of an auxiliary route's rows, without a window: the
// production parameters new rows take, the checks of the header, of an
// operation (or alternative) and of a component with their messages, the
// fields completed from the masters (standard operation, process centre,
// operator, component article and price) and the entry of times typed as
// hours.minutes, minutes or decimal hours. The form forwards its column
// exits and posts here; a field name chooses one rule, none runs them all.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <QVariantMap>

namespace qvn {

class TDataSet;

// PARAPROD read directly: no row, or a step below 1, counts as a step of 10.
struct TParametrosProduccion
{
    int IntervaloSecuencia = 10;
    QString UnidadTiempo;
    QString OperacionCronometrada;
    QString OperacionPERT;
    QString DescuentoManual;
    QString UtilizarSoloRutaStd;
};
TParametrosProduccion ParametrosProduccion();

// A time typed in the mode chosen: "Sexagesimal" hours.minutes (1.30 is
// 1.5), "Minutos" (÷ 60, to 3 decimals), anything else as typed.
Decimal ConvertirTiempo(const QString &Modo, const Decimal &Valor);

// A pick-list value that is none of the items warns
// "¡ El valor "X" de la columna "Título" no es correcto !".
bool ValorDeLista(const QString &Valor, const QStringList &Items, const QString &Titulo);

// A list of codes a line each (tools, control ranges) as its cell shows it:
// the first code, with "..." after it when more follow.
QString PrimerCodigoLista(const QString &Lista);

class TValidacionRuta
{
public:
    // The row's values when it entered edit state (empty for a new row).
    QVariantMap Anterior;
    // PARAOCLI.TipoPrecioRutasAuxiliares: where a component's price comes from.
    QString TipoPrecioComponentes;

    // The quotation line of the document exists; the article resolves (its own code written back).
    bool ValidarCabecera(TDataSet *Cabecera);
    // Campo: the column left (its rule, completing fields from the masters);
    // empty: the post's, every rule. Alternativa: OPALTAUX's row.
    bool ValidarOperacion(TDataSet *Operacion, const QString &Campo, bool Alternativa);
    bool ValidarComponente(TDataSet *Componente, const QString &Campo);
    // The standard operation's values into the row (alternatives take fewer), times as they are.
    void RellenarOperacionEstandar(TDataSet *Operacion, bool Alternativa);

private:
    bool Cambiado(TDataSet *Fila, const QString &Campo) const;
};

} // namespace qvn
