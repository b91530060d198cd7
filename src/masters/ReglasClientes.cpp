/*
 * Decides on values alone, with no window or database: a customer's number and ledger account, and
 * whether its record may be stored. ComprobarCliente is the centre: it takes the values already
 * gathered and returns a list of messages, empty when no rule objects. A message either refuses
 * the record or only warns, and it is for the caller to show it and move the focus. The other
 * functions are independent of it and keep no state.
 */
#include "ReglasClientes.h"

#include <genew/data/Funciones.h>
#include <genew/data/IdentificadoresFiscales.h>

namespace qvn {

namespace {

// The member states' VAT prefixes (Greece's is EL, Northern Ireland's XI).
const QString PaisesUE =
    QStringLiteral(",DE,AT,BE,CY,CZ,HR,DK,SK,SI,EE,FI,FR,EL,NL,HU,IT,IE,LV,LT,LU,MT,PL,PT,SE,BG,RO,XI,");

} // namespace

const QString AvisoNumeroReservadoWeb = QStringLiteral(
    "No puede utilizar el número de cliente actual porque está reservado para Clientes Web. Cambie el dato por favor.");

// Both ends belong to the range, and a range whose start is above its end reserves nothing.
bool NumeroReservadoWeb(qint64 Codigo, int DesdeWeb, int HastaWeb)
{
    return Codigo >= DesdeWeb && Codigo <= HastaWeb;
}

// With 5000 to 5999 reserved, 5000 gives 6000 while 4999 and 6000 stay as they are.
int NumeroNuevoCliente(int Siguiente, int DesdeWeb, int HastaWeb)
{
    return NumeroReservadoWeb(Siguiente, DesdeWeb, HastaWeb) ? HastaWeb + 1 : Siguiente;
}

// For 8 digits, "125" gives "43000125", "1234567" keeps its last six digits and gives "43234567",
// and "12345678" is returned unchanged.
QString CuentaContablePropuesta(const QString &Numero, int Digitos)
{
    const int largo = int(Numero.size());
    if (largo == 0 || largo > Digitos)
        return QString();
    if (largo == Digitos)
        return Numero;
    // Two places go to the "43" prefix; when none are left for the number, nothing is proposed.
    const int resto = Digitos - 2;
    if (resto <= 0)
        return QString();
    if (largo < resto)
        return QStringLiteral("43") + Numero.rightJustified(resto, QLatin1Char('0'));
    return QStringLiteral("43") + Numero.right(resto);
}

// Spaces around the number are accepted; zero, negatives and numbers too large for an int give no
// company.
std::optional<int> EmpresaCuentaTecleada(const QString &Texto)
{
    bool ok = false;
    const int empresa = Texto.trimmed().toInt(&ok);
    if (!ok || empresa <= 0)
        return std::nullopt;
    return empresa;
}

QList<TAvisoCliente> ComprobarCliente(const TDatosCliente &d, TControlCliente Control)
{
    QList<TAvisoCliente> avisos;
    // Ninguno makes every group apply; otherwise only the group that names the control being left
    // runs.
    const auto aplica = [Control](std::initializer_list<TControlCliente> Controles) {
        if (Control == TControlCliente::Ninguno)
            return true;
        for (TControlCliente c : Controles)
            if (c == Control)
                return true;
        return false;
    };
    const auto falla = [&avisos](const QString &Texto, const char *Foco = "") {
        avisos.append({Texto, true, QString::fromLatin1(Foco)});
    };

    if (aplica({TControlCliente::CodigoPais}) && !d.CodigoPais.isEmpty()) {
        if (!d.PaisExiste)
            falla(QStringLiteral("¡ No existe el Código de País !"), "EditCodigoPais");
        if (d.CodigoPais == u"GB" && d.Origen != u"Extracomunitario" && d.Origen != u"Extracomunitario SP")
            avisos.append({QStringLiteral("¡Si el Código País es GB (Gran Bretaña) el Origen debe ser "
                                          "Extracomunitario o Extracomunitario SP !"),
                           false,
                           {}});
    }
    // An empty or unknown country leaves iso empty, which the intra-community check below refuses.
    // Greece is GR as a country but EL in VAT numbers, so it is changed before any comparison.
    QString iso = d.CodigoPais.isEmpty() || !d.PaisExiste ? QString() : d.CodigoPaisISO;
    if (iso == u"GR")
        iso = QStringLiteral("EL");

    // An empty country counts as Spain. There only keys 1, 3 or none pass, except key 6 when the
    // origin starts with "Extra".
    if (aplica({TControlCliente::ClaveIdPaisResidencia})) {
        const bool espana = d.CodigoPais.isEmpty() || d.CodigoPais == u"ES" || iso.toUpper() == u"ES";
        const bool otroDocumento = d.ClaveIdPaisResidencia == u"6" && d.Origen.startsWith(u"Extra");
        const QString &clave = d.ClaveIdPaisResidencia;
        if (espana && !otroDocumento && !clave.isEmpty() && clave != u"1" && clave != u"3")
            falla(QStringLiteral("¡En España, el Id en el País de Residencia solo puede ser 1 ó 3!"),
                  "EditClaveIdPaisResidencia");
    }

    const auto diaFueraDeRango = [](int Dia) { return Dia < 0 || Dia > 31; };
    const QString fueraDeRango = QStringLiteral("¡ El dia de pago debe estar entre 0 y 31 !");
    if (aplica({TControlCliente::DiaPago1}) && diaFueraDeRango(d.DiaPago1))
        falla(fueraDeRango, "EditDiaPago");
    if (aplica({TControlCliente::DiaPago2})) {
        if (diaFueraDeRango(d.DiaPago2))
            falla(fueraDeRango, "EditDiaPago2");
        // Zero means the day is not used, so days 25 and 0 pass but 25 and 10 are refused. Equal
        // days pass.
        if (d.DiaPago2 > 0 && d.DiaPago1 > d.DiaPago2)
            falla(QStringLiteral("¡ El dia de pago 1 no puede ser mayor que el 2 !"), "EditDiaPago2");
    }
    if (aplica({TControlCliente::DiaPago3})) {
        if (diaFueraDeRango(d.DiaPago3))
            falla(fueraDeRango, "EditDiaPago3");
        if (d.DiaPago3 > 0 && d.DiaPago2 > d.DiaPago3)
            falla(QStringLiteral("¡ El dia de pago 2 no puede ser mayor que el 3 !"), "EditDiaPago3");
    }

    if (aplica({TControlCliente::NumeroCuenta}) && !DigitosControlCCC(d.CCC))
        avisos.append({QStringLiteral("¡La CCC (Entidad-Sucursal-DC-Numero de Cuenta) no es válida!"), false, {}});

    // These rules weigh origin, country and tax number together, so they run only in the full
    // check and name no control to focus.
    if (Control == TControlCliente::Ninguno && d.Origen.startsWith(u"Intracomunitario")) {
        // The commas on both sides make the search match a whole code, never a piece of the list.
        if (iso.isEmpty() || !PaisesUE.contains(u',' + iso + u','))
            falla(QStringLiteral("El Código de País ISO no está dentro de la lista oficial de países NIF-IVA"));
        // The prefix is compared exactly: "el" is no Greek number.
        if (d.CIF.left(2) != iso)
            falla(QStringLiteral("El NIF no se corresponde con el Código de País ISO"));
        if (d.CIF.contains(u'-') || d.CIF.contains(u'.'))
            falla(QStringLiteral("El NIF no puede tener guiones o puntos"));
        if (!ValidaNIFComunitarioPorLongitud(d.CIF))
            falla(QStringLiteral("La longitud del NIF es incorrecta"));
    }
    return avisos;
}

// "A" with heading "B" gives "A", an empty line, "B" and an empty line; an empty text starts
// directly with the heading. Line ends are unified first, because the later tests look only for
// "\n".
QString TextoConAviso(const QString &Texto, const QString &Encabezado)
{
    QString texto = QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!texto.isEmpty() && !texto.endsWith(u'\n'))
        texto += u'\n';
    if (!texto.isEmpty())
        texto += u'\n';
    return ReemplazarRepetido(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"),
                              texto + Encabezado + QStringLiteral("\n\n"));
}

} // namespace qvn
