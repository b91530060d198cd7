// Posting masks, account kinds, entry types and the checks of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>

#include <QList>
#include <QStringList>

namespace qvn {

namespace {

// The concept functions of each position of a mask's arrays.
const QStringList FuncionesVentas{QStringLiteral("Clientes Varios"),
                                  QStringLiteral("Ventas"),
                                  QStringLiteral("Dto.P.Pago Ventas"),
                                  QStringLiteral("Dto.Comercial Ventas"),
                                  QStringLiteral("Dto.Especial Ventas"),
                                  QStringLiteral("Otras Deducciones Ventas"),
                                  QStringLiteral("Rgo.Financiacion Ventas"),
                                  QStringLiteral("Portes Ventas"),
                                  QStringLiteral("Embalajes Ventas"),
                                  QStringLiteral("Otros Cargos Ventas"),
                                  QStringLiteral("Seguros Ventas"),
                                  QStringLiteral("Fletes Ventas"),
                                  QStringLiteral("IVA Ventas 1"),
                                  QStringLiteral("IVA Ventas 2"),
                                  QStringLiteral("IVA Ventas 3"),
                                  QStringLiteral("Rgo.Equivalencia 1"),
                                  QStringLiteral("Rgo.Equivalencia 2"),
                                  QStringLiteral("Rgo.Equivalencia 3"),
                                  QStringLiteral("Diferencias Cambio"),
                                  QStringLiteral("Compensacion Clientes"),
                                  QStringLiteral("Compensacion Ventas")};
// The order differs from the sales list, so an index found in one must not be used in the other:
// the three IVA positions are 12 to 14 in both, but "Diferencias Cambio" is 18 for sales and 15
// here, and the "Rgo.Equivalencia" entries are 15 to 17 there and 19 to 21 here. Moving an entry
// changes the meaning of the arrays the caller gets back.
const QStringList FuncionesCompras{QStringLiteral("Proveedores Varios"),
                                   QStringLiteral("Compras"),
                                   QStringLiteral("Dto.P.Pago Compras"),
                                   QStringLiteral("Dto.Comercial Compras"),
                                   QStringLiteral("Dto.Especial Compras"),
                                   QStringLiteral("Otras Deducciones Compras"),
                                   QStringLiteral("Rgo.Financiacion Compras"),
                                   QStringLiteral("Portes Compras"),
                                   QStringLiteral("Embalajes Compras"),
                                   QStringLiteral("Otros Cargos Compras"),
                                   QStringLiteral("Hacienda Acreedora"),
                                   QStringLiteral("IVA No Deducible"),
                                   QStringLiteral("IVA Compras 1"),
                                   QStringLiteral("IVA Compras 2"),
                                   QStringLiteral("IVA Compras 3"),
                                   QStringLiteral("Diferencias Cambio"),
                                   QStringLiteral("Compensacion Proveedores"),
                                   QStringLiteral("Compensacion Compras"),
                                   QStringLiteral("IVA DUA"),
                                   QStringLiteral("Rgo.Equivalencia 1"),
                                   QStringLiteral("Rgo.Equivalencia 2"),
                                   QStringLiteral("Rgo.Equivalencia 3")};
// The three positions are all required by TestMascaraInventarioOK, and there is none for exchange
// differences.
const QStringList FuncionesInventario{QStringLiteral("Existencias"), QStringLiteral("Variacion Positiva Existencias"),
                                      QStringLiteral("Variacion Negativa Existencias")};

// A position the mask must fill: its functions (any of them will do) and the warning when none is.
struct TPosicionRequerida
{
    // Each name must be spelled exactly as in the position list, because the final check looks it
    // up with a case-sensitive search. A name that is not in the list counts as never filled.
    QStringList Funciones;
    QString Aviso;
};

// Fills the arrays from the mask's lines and checks the required positions.
bool ComprobarMascara(int NumeroMascara, const QStringList &Funciones, const QList<TPosicionRequerida> &Requeridas,
                      bool AvisarDiferencias, QStringList &CuentasMascara, QList<int> &ConceptosMascara)
{
    // Both arrays are rebuilt with one element for each function, so whatever the caller passed in
    // is lost, even when the check fails later. An unfilled position keeps an empty account and
    // concept 0.
    CuentasMascara = QStringList(Funciones.size(), QString());
    ConceptosMascara = QList<int>(Funciones.size(), 0);
    bool correcta = true;
    try {
        // The LEFT JOINs keep a line whose account or concept is not found; with inner joins a
        // missing account would drop out unnoticed. The order by L.Linea decides duplicates: when
        // two lines carry the same function, the later one overwrites the earlier.
        for (const QVariantMap &linea :
             bd::Filas(QStringLiteral("SELECT L.CodigoCuenta, L.CodigoConcepto, C.Codigo AS Existe, K.Funcion FROM "
                                      "LMASCARA L LEFT JOIN CUENTA C ON C.Codigo = L.CodigoCuenta LEFT JOIN CONCEPTO K "
                                      "ON K.Codigo = L.CodigoConcepto WHERE L.NumeroMascara = ? ORDER BY L.Linea"),
                       {NumeroMascara})) {
            const QString cuenta = linea.value(QStringLiteral("CodigoCuenta")).toString();
            // Existe is the code read from CUENTA itself, so it is null exactly when the join
            // found no such account.
            if (linea.value(QStringLiteral("Existe")).isNull()) {
                MensajeAviso(QStringLiteral("¡ No existe la Cuenta ") + cuenta +
                             QStringLiteral(" definida en la máscara !"));
                // The remaining lines are not read after a missing account. The required positions
                // are still checked below against what was loaded so far, so further warnings can
                // follow this one.
                correcta = false;
                break;
            }
            const QString funcion = linea.value(QStringLiteral("Funcion")).toString().trimmed();
            // Case and outer blanks of the stored function are ignored here, so " ventas" fills
            // the position of "Ventas".
            const auto en = std::find_if(Funciones.begin(), Funciones.end(), [&](const QString &F) {
                return F.compare(funcion, Qt::CaseInsensitive) == 0;
            });
            // A line whose function has no position in this list, or that has no concept at all,
            // gives -1 and is skipped without a warning and without failing the mask.
            const qsizetype posicion = en == Funciones.end() ? -1 : en - Funciones.begin();
            if (posicion >= 0) {
                CuentasMascara[posicion] = cuenta;
                ConceptosMascara[posicion] = linea.value(QStringLiteral("CodigoConcepto")).toInt();
            }
        }
    } catch (const sql::SqlError &Error) {
        // On a database error the required positions are not checked, since their warnings would
        // only reflect arrays that were never loaded.
        MensajeAviso(Error.text());
        return false;
    }
    // A position counts as filled when its account is not empty; the concept is not looked at. An
    // unknown function gives index -1, for which value() returns an empty string instead of
    // reading outside the list.
    const auto llena = [&](const QString &Funcion) {
        return !CuentasMascara.value(Funciones.indexOf(Funcion)).isEmpty();
    };
    // The loop does not stop at the first gap, so the user sees one warning for each requirement
    // that is not met. Within one requirement a single filled function is enough.
    for (const TPosicionRequerida &requerida : Requeridas)
        if (std::none_of(requerida.Funciones.begin(), requerida.Funciones.end(), llena)) {
            MensajeAviso(requerida.Aviso);
            correcta = false;
        }
    // A missing exchange differences account only warns; the result is left as it was.
    if (AvisarDiferencias && !llena(QStringLiteral("Diferencias Cambio")))
        MensajeAviso(QStringLiteral("¡La máscara no tiene definida una cuenta de Diferencias de Cambio!"));
    return correcta;
}

} // namespace

// A sales mask needs an account for sales, one for sundry customers and at least one of the three
// IVA positions: a mask that fills only "IVA Ventas 2" passes that last check. The arrays come
// back indexed by the order of FuncionesVentas.
bool TMDContabilidad::TestMascaraVentasOK(int NumeroMascara, QStringList &CuentasMascara, QList<int> &ConceptosMascara)
{
    return ComprobarMascara(
        NumeroMascara, FuncionesVentas,
        {{{QStringLiteral("Ventas")}, QStringLiteral("¡La máscara no tiene definida una cuenta de ventas!")},
         {{QStringLiteral("Clientes Varios")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de clientes varios!")},
         {{QStringLiteral("IVA Ventas 1"), QStringLiteral("IVA Ventas 2"), QStringLiteral("IVA Ventas 3")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de IVA!")}},
        true, CuentasMascara, ConceptosMascara);
}

// Works as the sales check does, but the arrays follow the order of FuncionesCompras.
bool TMDContabilidad::TestMascaraComprasOK(int NumeroMascara, QStringList &CuentasMascara, QList<int> &ConceptosMascara)
{
    return ComprobarMascara(
        NumeroMascara, FuncionesCompras,
        {{{QStringLiteral("Compras")}, QStringLiteral("¡La máscara no tiene definida una cuenta de compras!")},
         {{QStringLiteral("Proveedores Varios")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de proveedores varios!")},
         {{QStringLiteral("IVA Compras 1"), QStringLiteral("IVA Compras 2"), QStringLiteral("IVA Compras 3")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de IVA!")}},
        true, CuentasMascara, ConceptosMascara);
}

bool TMDContabilidad::TestMascaraInventarioOK(int NumeroMascara, QStringList &CuentasMascara,
                                              QList<int> &ConceptosMascara)
{
    // Here each requirement names one function, so all three accounts must be present. The
    // exchange differences warning is turned off because this list has no such position and the
    // warning would appear for every mask.
    return ComprobarMascara(
        NumeroMascara, FuncionesInventario,
        {{{QStringLiteral("Existencias")}, QStringLiteral("¡La máscara no tiene definida una cuenta de Existencias!")},
         {{QStringLiteral("Variacion Positiva Existencias")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de Variación Positiva de Existencias!")},
         {{QStringLiteral("Variacion Negativa Existencias")},
          QStringLiteral("¡La máscara no tiene definida una cuenta de Variación Negativa de Existencias!")}},
        false, CuentasMascara, ConceptosMascara);
}

// Checks the date against the fiscal year and the closing dates. The checks do not exclude one
// another, so a date that fails several gives several warnings. Opciones is a text searched for
// option words, which may come in any order.
bool TMDContabilidad::TestFechaContableOk(int ElEjercicio, const QDate &Fecha, const QString &Opciones)
{
    const bool silenciosa = Opciones.contains(QStringLiteral("Silenciosa"));
    const bool sinCierre = Opciones.contains(QStringLiteral("NoCheckFechaCierre"));
    // The text after "Texto:" runs to the next comma and is added to each warning:
    // "EsFactura,Texto:Factura 12,Silenciosa" yields " (Factura 12)". The 6 is the length of
    // "Texto:". A text that holds a comma is cut there.
    const int texto = Opciones.indexOf(QStringLiteral("Texto:"));
    const QString anadido =
        texto < 0 ? QString()
                  : QStringLiteral(" (") + Opciones.mid(texto + 6).section(u',', 0, 0) + QStringLiteral(")");
    bool correcta = true;
    // Silent mode suppresses only the message; the date is still reported as wrong through the
    // result.
    const auto falla = [&](const QString &Aviso) {
        if (!silenciosa)
            MensajeAviso(Aviso + anadido);
        correcta = false;
    };
    // Both ends of the fiscal year belong to it.
    if (Fecha < GetFechaInicioEjercicio(ElEjercicio) || Fecha > GetFechaFinEjercicio(ElEjercicio))
        falla(QStringLiteral("¡El año de la fecha no pertenece al ejercicio!"));
    // The closing day itself is closed: with a closing date of 31 December, an entry of that day
    // is refused and one of 1 January passes. A parameter without a valid date closes nothing.
    const auto antesDe = [&](const char *Campo) {
        const QDate cierre = ParametroValor(QString::fromLatin1(Campo)).toDateTime().date();
        return cierre.isValid() && Fecha <= cierre;
    };
    if (!sinCierre && antesDe("FechaUltimoCierre"))
        falla(QStringLiteral(
            "¡No puede agregar, modificar o eliminar asientos en una fecha anterior a la Fecha de Cierre!"));
    // The invoice closing date is an additional limit that applies only with "EsFactura".
    // "NoCheckFechaCierre" turns off both closing checks, but not the fiscal year check.
    if (!sinCierre && Opciones.contains(QStringLiteral("EsFactura")) && antesDe("FechaUltimoCierreFacturas"))
        falla(QStringLiteral("¡No puede agregar, modificar o eliminar asientos en una fecha anterior a la Fecha de "
                             "Cierre de Facturas!"));
    return correcta;
}

bool TMDContabilidad::TestDesdeHastaMesOk(int DesdeMes, int HastaMes)
{
    // A year that starts after January runs from its start month into the next calendar year.
    const bool correcto = MesInicioEjercicio == 1
                              ? DesdeMes >= 1 && HastaMes <= 12 && DesdeMes <= HastaMes
                              : DesdeMes >= MesInicioEjercicio && HastaMes <= MesInicioEjercicio - 1;
    if (!correcto)
        MensajeAviso(QStringLiteral("¡El rango Desde-Hasta Mes es incorrecto!"));
    return correcto;
}

// Checks the form only: two digits, two letters, then fourteen letters or digits, as in
// "23ES00281130000011". It shows no warning, so telling the user is up to the caller.
bool TMDContabilidad::ValidarNumeroDUA(const QString &Numero)
{
    // This must come first: the fixed positions and the iterator offset of 4 below rely on the
    // length.
    if (Numero.size() != 18)
        return false;
    // Plain ranges are used so that only ASCII characters pass; QChar's own isDigit and isLetter
    // would also accept digits of other scripts and letters such as "ñ".
    const auto digito = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto letra = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!digito(Numero[0]) || !digito(Numero[1]) || !letra(Numero[2]) || !letra(Numero[3]))
        return false;
    return std::all_of(Numero.begin() + 4, Numero.end(), [&](QChar c) { return letra(c) || digito(c); });
}

// The groups are separated by commas, each a prefix or a range. "400" covers every code that
// starts with 400, as "4000001" does; "430-4309" covers the codes between both texts.
bool TMDContabilidad::EsCuentaTipo(const QString &CodigoCuenta, const QString &AgrupacionesCuentasTipo)
{
    for (const QString &elemento : AgrupacionesCuentasTipo.split(u',')) {
        // An empty element ends the search with false, so an empty list matches no account, and in
        // "400,,430" the last element is never reached.
        if (elemento.isEmpty())
            return false;
        const int guion = elemento.indexOf(u'-');
        const QString desde = guion < 0 ? elemento : elemento.left(guion);
        // A single prefix gets an upper bound of z's, which sort after digits. The end of an
        // explicit range gets none: "43-45" accepts "45" but not "4500001", so a range meant to
        // include the subaccounts must carry its own z's.
        const QString hasta = guion < 0 ? elemento + QStringLiteral("zzzzzzzzzz") : elemento.mid(guion + 1);
        // The comparison is by text and not by number, so "4000001" lies between "400" and "401"
        // whatever the lengths of the codes.
        if (QString::compare(desde, CodigoCuenta) <= 0 && QString::compare(CodigoCuenta, hasta) <= 0)
            return true;
    }
    return false;
}

bool TMDContabilidad::EsCuentaDeBalance(const QString &CodigoCuenta)
{
    const QString grupos = Parametro(QStringLiteral("CuentasBalance"));
    // Without the parameter the balance accounts are those that start with 1 to 5: "5720001" sorts
    // before "5zzzzzzzzz" and is accepted, while "6000000" is not. The parameter uses the list
    // format of EsCuentaTipo.
    return EsCuentaTipo(CodigoCuenta, grupos.isEmpty() ? QStringLiteral("1-5zzzzzzzzz") : grupos);
}

// Has three results: true or false when the query ran, and nullopt after a database error, which
// has already been shown to the user.
std::optional<bool> TMDContabilidad::TipoAsientoPresente(const QString &TipoAsiento, int Ejercicio)
{
    // Several types are separated by semicolons. For "A;B" the statement gets "IN (?,?)" and the
    // values are the year, A and B, so the year must stay first to match the placeholders.
    const QStringList tipos = TipoAsiento.split(u';');
    QVariantList valores{Ejercicio};
    for (const QString &tipo : tipos)
        valores << tipo;
    try {
        return bd::Valor(QStringLiteral("SELECT TOP 1 Numero FROM ASIENTO WHERE Ejercicio = ? AND Tipo IN (") +
                             QStringList(tipos.size(), QStringLiteral("?")).join(u',') + u')',
                         valores)
            .isValid();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return std::nullopt;
    }
}

bool TMDContabilidad::HayTipoAsiento(const QString &TipoAsiento, int Ejercicio)
{
    // A database error becomes false here. A caller that must tell "there is none" from "could not
    // be read" needs TipoAsientoPresente.
    return TipoAsientoPresente(TipoAsiento, Ejercicio).value_or(false);
}

// Returns "Contraasiento" alone for a counter-entry, whatever its stored type, and otherwise the
// type with ",Compras" or ",Ventas" added when its first line shows which side it belongs to. An
// empty text can also mean a database error.
QString TMDContabilidad::GetTipoAsiento(int Ejercicio, int NumeroAsiento)
{
    try {
        // Counter-entries describe their lines "Contraasiento:"; the "$" form is kept for older ones.
        if (bd::Valor(QStringLiteral("SELECT TOP 1 Descripcion FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? "
                                     "AND (Descripcion LIKE 'Contraasiento:%' OR Descripcion LIKE "
                                     "'$Contraasiento:%')"),
                      {Ejercicio, NumeroAsiento})
                .isValid())
            return QStringLiteral("Contraasiento");
        QString tipo = bd::Valor(QStringLiteral("SELECT Tipo FROM ASIENTO WHERE Ejercicio = ? AND Numero = ?"),
                                 {Ejercicio, NumeroAsiento})
                           .toString()
                           .trimmed();
        // Only the function of the lowest numbered line with an existing concept is used, so the
        // order of an entry's lines decides the suffix.
        const QString funcion =
            bd::Valor(QStringLiteral("SELECT TOP 1 C.Funcion FROM APUNTE A JOIN CONCEPTO C ON A.CodigoConcepto = "
                                     "C.Codigo WHERE A.Ejercicio = ? AND A.NumeroAsiento = ? ORDER BY A.NumeroApunte"),
                      {Ejercicio, NumeroAsiento})
                .toString()
                .trimmed();
        // The party functions are compared whole because they do not hold the word searched for:
        // "IVA Compras 1" is caught by contains, "Proveedores Varios" only by the equality. A
        // function such as "Diferencias Cambio" matches neither branch and leaves the type without
        // a suffix.
        if (funcion == u"Proveedores Varios" || funcion.contains(QStringLiteral("Compras")))
            tipo += QStringLiteral(",Compras");
        else if (funcion == u"Clientes Varios" || funcion.contains(QStringLiteral("Ventas")))
            tipo += QStringLiteral(",Ventas");
        return tipo;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

QString TMDContabilidad::RazonSocialCuenta(const QString &CodigoCuenta)
{
    try {
        const QVariantMap cuenta =
            bd::Fila(QStringLiteral("SELECT RazonSocial, Titulo FROM CUENTA WHERE Codigo = ?"), {CodigoCuenta});
        const QString razon = cuenta.value(QStringLiteral("RazonSocial")).toString();
        // The title stands in when the account has a null or empty RazonSocial.
        return razon.isEmpty() ? cuenta.value(QStringLiteral("Titulo")).toString() : razon;
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn
