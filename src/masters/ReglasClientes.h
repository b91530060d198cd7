// The rules of a customer record that need no window: the number a new
// customer gets, the ledger account proposed from its number, the checks of
// its country, identification, payment days, domestic account and European
// VAT number, and the company typed for its account. The customer master (Factclie.cpp) gathers the
// record's values, runs them and shows what they answer.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

// The next free number, or the first one past the range reserved for the
// customers the web shop creates when it falls within it.
int NumeroNuevoCliente(int Siguiente, int DesdeWeb, int HastaWeb);
bool NumeroReservadoWeb(qint64 Codigo, int DesdeWeb, int HastaWeb);
extern const QString AvisoNumeroReservadoWeb;

// The ledger account of a customer number as typed, for accounts of Digitos
// digits: the number itself when it has them all, "43" and the number padded
// or cut to the rest otherwise; empty when the number is longer.
QString CuentaContablePropuesta(const QString &Numero, int Digitos);

// The company typed for the account: a positive whole number, nothing else
// ("1 OR 1=1" is none).
std::optional<int> EmpresaCuentaTecleada(const QString &Texto);

// The memo of warnings with one more heading: one empty line after the text
// before it, one after it, and never two empty lines in a row. Lines end in "\n".
QString TextoConAviso(const QString &Texto, const QString &Encabezado);

// The control whose exit runs a group of the record's rules; Ninguno runs
// them all, as before a post.
enum class TControlCliente
{
    Ninguno,
    CodigoPais,
    ClaveIdPaisResidencia,
    DiaPago1,
    DiaPago2,
    DiaPago3,
    NumeroCuenta,
};

struct TDatosCliente
{
    QString CodigoPais;
    bool PaisExiste = true;
    QString CodigoPaisISO; // PAIS.CodigoPaisISO of the country (empty when missing)
    QString CIF;
    QString ClaveIdPaisResidencia;
    QString Origen;
    int DiaPago1 = 0, DiaPago2 = 0, DiaPago3 = 0;
    QString CCC; // bank, branch, control digits and account, joined
};

// One message of a rule: its text, whether the record is refused, and the
// control the focus goes to (empty: where it is).
struct TAvisoCliente
{
    QString Texto;
    bool Falla = false;
    QString Control;
};

// The rules of the record for the control left, in their order; every
// rule runs, each telling its own message.
QList<TAvisoCliente> ComprobarCliente(const TDatosCliente &Datos, TControlCliente Control);

} // namespace qvn
