// The fiscal model of an invoice row and the module's formatters.
#include "MDCFactura.h"

#include "ValoresTributarios.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <algorithm>

namespace qvn {

using namespace ventas;
using namespace tributario;

// Points to the module built last and does not own it; the constructor sets it and the destructor
// clears it.
TMDCFactura *MDCFactura = nullptr;
// Names are looked up here between colons, so an entry has to be written as ":Name:".
QString ListaMetodosExtImplementadosCFactura;

const TMetaClass &TMDCFactura::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDCFactura"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDCFactura::TMDCFactura(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDCFactura"));
    MDCFactura = this;
    // The static initializer runs once per process, so building the module again does not register
    // the SQL function again.
    static const bool registrada = [] {
        // The value of a name in Name=Value lines (a customer's Instrucciones), or the default.
        sql::Registry::RegisterScalarFunction(
            QStringLiteral("fnZembro_GetValorLista"), 3, [](const QVariantList &Argumentos) -> QVariant {
                // The SQL function takes the list first and the name second, and the two are
                // swapped for this call; the third argument is the default.
                return ValorParametroDef(Argumentos.value(1).toString(), Argumentos.value(0).toString(),
                                         Argumentos.value(2).toString());
            });
        return true;
    }();
    Q_UNUSED(registrada);
}

TMDCFactura::~TMDCFactura()
{
    // When a newer module has taken the global over, destroying the older one must leave it alone.
    if (MDCFactura == this)
        MDCFactura = nullptr;
}

bool TMDCFactura::MetodoExtImplementado(const QString &NombreMetodo) const
{
    // The colons around the name make the match whole: "GetLineas" is not found in
    // ":GetLineasDetalle:".
    return ListaMetodosExtImplementadosCFactura.contains(u':' + NombreMetodo + u':');
}

QString TMDCFactura::FormatearImporte(const Decimal &Importe)
{
    // Writes two decimals even for a whole amount: 5 becomes "5.00".
    return Importe.Rescaled(2).ToString();
}

QString TMDCFactura::FormatearPorcentaje(const Decimal &Porcentaje)
{
    return Porcentaje.Rescaled(2).ToString();
}

QString TMDCFactura::FormatearTexto(const QString &Texto)
{
    QString t = Texto;
    // The ampersand must be replaced first, or the ones written for "<" and ">" would be escaped
    // again and give "&amp;lt;". Quotes are left as they are, so the result suits element text and
    // not attribute values.
    t.replace(u'&', QStringLiteral("&amp;"));
    t.replace(u'<', QStringLiteral("&lt;"));
    t.replace(u'>', QStringLiteral("&gt;"));
    return t;
}

QString TMDCFactura::RegimenIva()
{
    return tributario::ConContabilidad([](TMDContabilidad &C) { return C.ParametrosRegimenIva(); });
}

namespace {

// A column that is absent raises an error with its name, whereas one that is present but null is
// returned as it is. This tells a query that lacks a column from a row without a value.
QVariant Columna(const QVariantMap &Fila, const QString &Nombre)
{
    const auto it = Fila.constFind(Nombre);
    if (it == Fila.cend())
        throw EFacturaFiscalError(QStringLiteral("Field '") + Nombre + QStringLiteral("' not found"));
    return it.value();
}

QString Texto(const QVariantMap &Fila, const QString &Nombre)
{
    return Columna(Fila, Nombre).toString();
}

Decimal Numero(const QVariantMap &Fila, const QString &Nombre)
{
    return Importe(Columna(Fila, Nombre));
}

// A rate as its column prints it: 21, 5.2.
QString TextoTasa(const Decimal &Tasa)
{
    return Tasa.Normalized().ToString();
}

// The numbers of a rectified-invoice list: notes in parentheses dropped,
// split at ",", the blanks typed around each number taken off (the number
// goes to the tax documents as the invoice's own), empty ones left out.
QStringList NumerosRectificados(const QString &Lista)
{
    QString sinNotas;
    int nivel = 0;
    // Nesting is counted, so commas inside notes do not split the list: "120 (a, b), 121" gives
    // "120" and "121". An opening parenthesis that is never closed drops the rest, and a closing
    // one without its opening stays in the text.
    for (const QChar c : Lista) {
        if (c == u'(')
            ++nivel;
        else if (c == u')' && nivel > 0)
            --nivel;
        else if (nivel == 0)
            sinNotas += c;
    }
    QStringList numeros;
    for (const QString &n : sinNotas.split(u','))
        if (const QString numero = n.trimmed(); !numero.isEmpty())
            numeros << numero;
    return numeros;
}

// A referenced invoice number read as the integer the series lookup takes.
qint64 NumeroEntero(const QString &Numero)
{
    // Blanks, letters or a slash inside the number stop the model with an error instead of looking
    // up a wrong series.
    bool ok = false;
    const qint64 n = Numero.toLongLong(&ok);
    if (!ok)
        throw EFacturaFiscalError(QStringLiteral("'") + Numero + QStringLiteral("' is not a valid integer value"));
    return n;
}

bool EsFuncionSimplificada(const QString &Funcion)
{
    return Funcion == u"Facturas Simplificadas" || Funcion == u"Facturas Autoencadenadas";
}

// One pair of rates with its added amounts, already converted at the invoice's exchange rate. The
// key joins both rates, as in "21/5.2".
struct TGrupoIVA
{
    QString Clave;
    Decimal Base, CuotaIVA, CuotaRgo, TipoIVA, TipoRgo;
};

QTime HoraDe(const QVariant &Valor)
{
    // A date-time value gives its time directly. Text is tried first as a full date and time in
    // its first 19 characters, then as a bare time in its first 8, so "10:15:30.000" gives
    // 10:15:30. Text that is neither gives an invalid time.
    if (Valor.typeId() == QMetaType::QDateTime)
        return Valor.toDateTime().time();
    const QString texto = Valor.toString();
    const QDateTime fecha = QDateTime::fromString(texto.left(19), Qt::ISODate);
    return fecha.isValid() ? fecha.time() : QTime::fromString(texto.left(8), Qt::ISODate);
}

// The fiscal model of one row, built part by part (VAT groups, the
// customer's identity, issuer and recipient, numbering, dates, rectified
// invoices, operation and lines, totals, special-regime key, breakdown) in
// the order the rules read the row, so that a missing column is named as
// the first rule that needs it finds it missing.
class TModeloFiscal
{
public:
    // The row is kept by reference and must outlive the builder. These columns are read first, in
    // the order in which the members are declared, so their absence is reported before that of any
    // other.
    TModeloFiscal(TMDCFactura &CFactura, const QVariantMap &Fila, bool EsFacturaServicios, bool EsFacturaContable,
                  int NumeroDocumento)
        : cfactura_(CFactura), fila_(Fila), servicios_(EsFacturaServicios), contable_(EsFacturaContable),
          numero_(NumeroDocumento), cambio_(Numero(Fila, QStringLiteral("Cambio"))),
          noSujeta_(Numero(Fila, QStringLiteral("NBaseNoSujeta")).ToInt64()),
          origen_(Texto(Fila, QStringLiteral("Origen"))), causaExencion_(Texto(Fila, QStringLiteral("CausaExencion"))),
          claveTipoFactura_(Texto(Fila, QStringLiteral("ClaveTipoFactura")))
    {}

    // The order carries data between the steps: the identity must be known before the simplified
    // test, that test before the recipient, the numbering before the rectified invoices, the issue
    // date before the operation date, and the operation date before the breakdown. The result is
    // moved out at the end, so a builder serves for one call.
    TFacturaFiscal Construir()
    {
        GruposIVA();
        Identidad();
        Simplificada();
        Emisor();
        Destinatario();
        Numeracion();
        m_.Cabecera.FechaExpedicion = FechaDeValor(Columna(fila_, QStringLiteral("Fecha")));
        if (!contable_)
            m_.Cabecera.HoraExpedicion = HoraDe(Columna(fila_, QStringLiteral("Hora")));
        if (!rectificadas_.isEmpty())
            Rectificadas();
        OperacionYLineas();
        Totales();
        m_.Datos.Clave = ClaveRegimen();
        Desglose();
        return std::move(m_);
    }

private:
    Decimal AlCambio(const Decimal &Valor) const { return ModuloDatos->ValorAlCambio(Valor, cambio_); }

    // The VAT groups by their pair of rates, the 0 % ones first; the base not subject is none of them.
    void GruposIVA()
    {
        for (int n = 1; n <= 3; ++n) {
            const QString i = QString::number(n);
            const Decimal base = Numero(fila_, QStringLiteral("BaseImponible") + i);
            const Decimal cuota = Numero(fila_, QStringLiteral("ImporteIVA") + i);
            // Slots with neither base nor quota are unused. The slot that noSujeta_ names is left
            // for the totals and the breakdown, which read it on their own.
            if ((base.IsZero() && cuota.IsZero()) || n == noSujeta_)
                continue;
            const Decimal tipoIVA = Numero(fila_, QStringLiteral("PorcentajeIVA") + i);
            const Decimal tipoRgo = Numero(fila_, QStringLiteral("PorcentajeRgo") + i);
            // The rates are normalized before they are joined, so 21 and 21.00 fall into the same
            // group.
            const QString clave = TextoTasa(tipoIVA) + u'/' + TextoTasa(tipoRgo);
            auto grupo =
                std::find_if(grupos_.begin(), grupos_.end(), [&](const TGrupoIVA &g) { return g.Clave == clave; });
            if (grupo == grupos_.end()) {
                grupos_.append({clave, {}, {}, {}, {}, {}});
                grupo = grupos_.end() - 1;
            }
            // Slots with equal rates are added up: bases of 100 and 50, both at 21 with no
            // surcharge, make one group of 150.
            grupo->Base += AlCambio(base);
            grupo->CuotaIVA += AlCambio(cuota);
            grupo->CuotaRgo += AlCambio(Numero(fila_, QStringLiteral("ImporteRgo") + i));
            grupo->TipoIVA = tipoIVA;
            grupo->TipoRgo = tipoRgo;
        }
        // Moving a group to the front shifts the ones already visited and leaves the ones still to
        // come in place, so one pass is enough: "21/0", "0/0" becomes "0/0", "21/0".
        for (int i = 0; i < grupos_.size(); ++i)
            if (grupos_[i].Clave.startsWith(QLatin1String("0/")))
                grupos_.move(i, 0);
    }

    // The series and the customer's identity: its kind of identifier, country and tax id.
    void Identidad()
    {
        serie_ = ModuloDatos->GetSerie(numero_, QStringLiteral("Facturas"));
        funcionSerie_ = ModuloDatos->GetFuncionSerie(serie_);
        // An empty kind of identifier counts as "1", the Spanish tax id, and an empty country code
        // as Spain. An accounting row without a tax id of its own takes its account's.
        claveId_ = Texto(fila_, QStringLiteral("ClaveIdPaisResidencia"));
        if (claveId_.isEmpty())
            claveId_ = QStringLiteral("1");
        pais_ = ModuloDatos->GetCodigoPaisISO(Texto(fila_, QStringLiteral("CodigoPais")));
        if (pais_.isEmpty())
            pais_ = QStringLiteral("ES");
        cif_ = Texto(fila_, QStringLiteral("CIF"));
        if (contable_ && cif_.isEmpty())
            cif_ = Texto(fila_, QStringLiteral("CIFCuenta"));
    }

    // Simplified by its series; a corrective invoice by the series of the first it rectifies.
    void Simplificada()
    {
        // Kept for the later step that lists the rectified invoices, which runs whenever this text
        // is not empty, whatever the series' function.
        rectificadas_ = Texto(fila_, QStringLiteral("NumeroFacturaRectificada"));
        m_.Cabecera.EsFacturaSimplificada = EsFuncionSimplificada(funcionSerie_);
        if (funcionSerie_ != u"Facturas Rectificativas" || rectificadas_.isEmpty())
            return;
        const QStringList numeros = NumerosRectificados(rectificadas_);
        // A list holding nothing but notes or commas gives no numbers, and the answer from the
        // invoice's own series stands.
        if (!numeros.isEmpty())
            m_.Cabecera.EsFacturaSimplificada = EsFuncionSimplificada(ModuloDatos->GetFuncionSerie(
                ModuloDatos->GetSerie(NumeroEntero(numeros.first()), QStringLiteral("Facturas"))));
    }

    // The company that books the invoice.
    void Emisor()
    {
        m_.Emisor.NIF = DatoEmpresaContable(numero_, QStringLiteral("CIF"));
        m_.Emisor.Nombre = DatoEmpresaContable(numero_, QStringLiteral("RazonSocial"));
    }

    // The recipient of an invoice that is not simplified: a Spanish tax id, or
    // another identifier with its country; an accounting row's name from its account.
    void Destinatario()
    {
        // A simplified invoice leaves the recipient empty, and the columns of its name and address
        // are not read.
        if (m_.Cabecera.EsFacturaSimplificada)
            return;
        TSujeto &d = m_.Destinatario;
        const bool nifEspanol = claveId_ == u"1";
        if (nifEspanol && !cif_.isEmpty()) {
            // With cause E5 even a Spanish customer is identified by country and number, under
            // kind "02", instead of by NIF.
            if (causaExencion_ == u"E5")
                d.IdOtro = TIdOtro{pais_, QStringLiteral("02"), cif_};
            else
                d.NIF = cif_;
        } else {
            // The kind gets a leading zero, so "4" becomes "04", and the identifier is cut to 20
            // characters. A customer of kind "1" comes here only without a tax id, so its
            // identifier stays empty.
            d.IdOtro = TIdOtro{pais_, QStringLiteral("0") + claveId_, nifEspanol ? QString() : cif_.left(20)};
        }
        // Returns the first column that has text. Later columns are not read once one is found, so
        // their absence goes unnoticed in that case.
        const auto primero = [&](std::initializer_list<QString> Columnas) {
            QString valor;
            for (const QString &columna : Columnas) {
                valor = Texto(fila_, columna);
                if (!valor.isEmpty())
                    break;
            }
            return valor;
        };
        if (contable_) {
            d.Nombre = primero(
                {QStringLiteral("Nombre"), QStringLiteral("RazonSocialCuenta"), QStringLiteral("TituloCuenta")});
        } else {
            d.Nombre = primero({QStringLiteral("RazonSocial"), QStringLiteral("Nombre")});
            d.CodPostal = Texto(fila_, QStringLiteral("CodigoPostal"));
            d.Direccion = Texto(fila_, QStringLiteral("Direccion"));
        }
    }

    // Issued by a third party under its own number, else the series and number.
    void Numeracion()
    {
        // Must be set before the rectified invoices are built, since they take their numbers from
        // another column when a third party issued the invoice.
        m_.EsEmitidaPorTerceros = Texto(fila_, QStringLiteral("EsFacturaTerceros")) == u"SI";
        if (m_.EsEmitidaPorTerceros) {
            m_.Cabecera.NumFactura = Texto(fila_, QStringLiteral("NumeroFacturaAuxiliar")).trimmed();
            return;
        }
        // An accounting row is numbered by the document number the caller gave, an invoice by its
        // own column, written without decimals.
        const QString numero = contable_ ? QString::number(numero_)
                                         : QString::number(Numero(fila_, QStringLiteral("NumeroFactura")).ToInt64());
        std::tie(m_.Cabecera.NumSerie, m_.Cabecera.NumFactura) = SerieYNumero(serie_, numero);
    }

    // The invoices rectified, each once, with their amounts when they are substituted.
    void Rectificadas()
    {
        TRectificada r;
        r.Codigo = claveTipoFactura_;
        // "I" is a rectification by differences; any other value, an empty one included, is
        // treated as a substitution, "S".
        r.Tipo = Texto(fila_, QStringLiteral("TipoFacturaRectificativa")) == u"Diferencias" ? QStringLiteral("I")
                                                                                            : QStringLiteral("S");
        QStringList numeros = NumerosRectificados(rectificadas_);
        // The list is sorted because unique drops neighbours only, and both steps ignore case so
        // that they agree on what is equal. The order is that of text: "10" comes before "9".
        std::sort(numeros.begin(), numeros.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        numeros.erase(
            std::unique(numeros.begin(), numeros.end(),
                        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
            numeros.end());
        for (const QString &numero : numeros)
            r.Detalle << Rectificada(r, numero);
        m_.Rectificada = r;
    }

    // Returns the reference to one rectified invoice and, for a substitution, adds its amounts to
    // the sums in R, which therefore needs its type set beforehand.
    TDetalleRectificada Rectificada(TRectificada &R, const QString &Numero)
    {
        const QString columnas =
            QStringLiteral("SELECT Fecha, (BaseImponible1 + BaseImponible2 + BaseImponible3) AS BaseRectificada, "
                           "(ImporteIVA1 + ImporteIVA2 + ImporteIVA3) AS CuotaRectificada, "
                           "(ImporteRgo1 + ImporteRgo2 + ImporteRgo3) AS RecargoRectificada, Cambio ");
        QVariantMap rectificada;
        if (!contable_)
            rectificada = bd::Fila(columnas + QStringLiteral("FROM FACTURA WHERE NumeroFactura = ?"), {Numero});
        else if (Numero.contains(u'/'))
            rectificada =
                bd::Fila(columnas + QStringLiteral("FROM EMITIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                         {Numero.section(u'/', 0, 0), Numero.section(u'/', 1)});
        else
            rectificada = bd::Fila(columnas + QStringLiteral("FROM EMITIDA WHERE NumeroDocumento = ?"), {Numero});
        // A rectified number without a row stops the whole model, because its issue date could not
        // be given.
        if (rectificada.isEmpty())
            throw EFacturaFiscalError(QStringLiteral("'' is not a valid date"));
        TDetalleRectificada d;
        d.Cabecera.FechaExpedicion = FechaDeValor(rectificada.value(QStringLiteral("Fecha")));
        if (R.Tipo == u"S") {
            // The amounts are converted at the rectified invoice's own exchange rate, not at that
            // of the invoice being built.
            const Decimal cambio = Importe(rectificada.value(QStringLiteral("Cambio")));
            const auto alCambio = [&](const char *Columna) {
                return ModuloDatos->ValorAlCambio(Importe(rectificada.value(QString::fromLatin1(Columna))), cambio);
            };
            // Added up over all the numbers: two substituted invoices with bases of 100 and 50
            // leave 150.
            R.BaseRectificada += alCambio("BaseRectificada");
            R.CuotaRectificada += alCambio("CuotaRectificada");
            R.RecargoRectificada += alCambio("RecargoRectificada");
        }
        std::tie(d.Cabecera.NumSerie, d.Cabecera.NumFactura) =
            SerieYNumero(ModuloDatos->GetSerie(NumeroEntero(Numero), QStringLiteral("Facturas")), Numero);
        if (m_.EsEmitidaPorTerceros)
            d.Cabecera.NumFactura =
                bd::Fila(QStringLiteral("SELECT NumeroFacturaAuxiliar FROM FACTURA WHERE NumeroFactura = ?"),
                         {d.Cabecera.NumFactura})
                    .value(QStringLiteral("NumeroFacturaAuxiliar"))
                    .toString();
        return d;
    }

    // The operation's date and description: an accounting row's own, else
    // the last note's date and the invoice's detail lines.
    void OperacionYLineas()
    {
        if (contable_) {
            const QDate operacion = FechaDeValor(Columna(fila_, QStringLiteral("FechaOperacion")));
            // An operation date equal to the issue date is not recorded, nor is one up to 30
            // December 1899, which counts as empty.
            if (operacion.isValid() && operacion > QDate(1899, 12, 30) && operacion != m_.Cabecera.FechaExpedicion)
                m_.Datos.FechaOperacion = operacion;
            m_.Datos.Descripcion = Texto(fila_, QStringLiteral("DescripcionOperacion"));
            // The reference date is kept even when the operation date is not recorded, because the
            // exemption test still needs it.
            fechaReferencia_ = operacion;
            return;
        }
        // Without a note the invoicing answers the database's earliest date: the invoice has no operation date.
        const QDate operacion = MDFacturacion ? MDFacturacion->FechaUltimaOperacion(numero_) : QDate();
        if (operacion > QDate(1753, 1, 1))
            m_.Datos.FechaOperacion = operacion;
        fechaReferencia_ = m_.Datos.FechaOperacion;
        // The detail comes from the same method that lists the lines for TicketBAI. The
        // description joins their texts with a comma after each, the last one included: "A,B,".
        for (const TLineaDetalleTicketBAI &l : cfactura_.GetLineasDetalleParaTicketBAI(numero_)) {
            m_.Datos.Detalle << TDetalleFactura{l.Descripcion, l.Cantidad, l.PrecioSinIVA, l.ImporteDescuentoSinIVA,
                                                l.ImporteTotalConIVA};
            m_.Datos.Descripcion += l.Descripcion + u',';
        }
    }

    // The cost base of used goods, and the total: an accounting row's from
    // its groups (without the quotas a reverse charge leaves out), else the invoice's.
    void Totales()
    {
        // For origin "REGE" the groups with a VAT rate are added into the cost base; groups at 0 %
        // are left out.
        if (origen_ == u"REGE")
            for (const TGrupoIVA &g : grupos_)
                if (!g.TipoIVA.IsZero())
                    m_.Datos.BaseImponibleACoste += g.Base;
        if (!contable_) {
            m_.Datos.ImporteTotal = AlCambio(Numero(fila_, QStringLiteral("TotalFactura")));
            m_.Datos.RetencionSoportada = AlCambio(Numero(fila_, QStringLiteral("ImporteRetencionIRPF")));
            return;
        }
        static const QStringList sinCuota{QStringLiteral("Intracomunitario"), QStringLiteral("Inversion SP"),
                                          QStringLiteral("Autofactura"), QStringLiteral("Plaza-Exenta"),
                                          QStringLiteral("Intracomunitario SP")};
        // The groups are already converted, so they are added as they are. A base of 100 with
        // quotas of 21 and 5.2 gives 126.20, or 100 when the origin is in the list.
        for (const TGrupoIVA &g : grupos_) {
            m_.Datos.ImporteTotal += g.Base;
            if (!sinCuota.contains(origen_))
                m_.Datos.ImporteTotal += g.CuotaIVA + g.CuotaRgo;
        }
        // The base not subject is in no group, so it is added here, converted, when the number
        // points to one of the three slots.
        if (noSujeta_ > 0 && noSujeta_ <= 3)
            m_.Datos.ImporteTotal +=
                AlCambio(Numero(fila_, QStringLiteral("BaseImponible") + QString::number(noSujeta_)));
    }

    // The special-regime key: by the series, the VAT regime and the origin,
    // then an invoice's own key or an accounting row's cash or rental regime.
    QString ClaveRegimen()
    {
        const QString regimen = TMDCFactura::RegimenIva();
        // The first case that holds wins, so the order matters: under the simplified regime a
        // "Nacional" row with cause E3 gets "52", not "02". When none holds the key is "01".
        QString clave = QStringLiteral("01");
        if (funcionSerie_ == u"Facturas Clave R.Especial 15")
            clave = QStringLiteral("15");
        else if (regimen == u"Recargo de Equivalencia")
            clave = QStringLiteral("51");
        else if (regimen == u"Simplificado")
            clave = QStringLiteral("52");
        else if (origen_ == u"Plaza-Exenta")
            clave = QStringLiteral("08");
        else if (origen_ == u"REGE")
            clave = QStringLiteral("06");
        else if (origen_ == u"Extracomunitario")
            clave = noSujeta_ <= 0 ? QStringLiteral("02") : QStringLiteral("01");
        else if (origen_ == u"Extracomunitario SP")
            clave = QStringLiteral("01");
        else if (origen_ == u"Nacional" && causaExencion_ == u"E3")
            clave = QStringLiteral("02");
        else if (Texto(fila_, QStringLiteral("VentanillaUnicaIVA")) == u"SI")
            clave = QStringLiteral("17");
        else if (Texto(fila_, QStringLiteral("ClaveRegimenIVA")) == u"19")
            clave = QStringLiteral("19");
        if (!contable_) {
            // Under the cash regime a "Nacional" invoice gets "07" even if it has a key of its
            // own; otherwise its own key replaces the one found above.
            const QString explicita = Texto(fila_, QStringLiteral("ClaveRegimenIVA"));
            if (regimen == u"IVA de Caja" && origen_ == u"Nacional")
                return QStringLiteral("07");
            return explicita.isEmpty() ? clave : explicita;
        }
        if (Texto(fila_, QStringLiteral("IvaCaja")) == u"SI")
            return QStringLiteral("07");
        // A rental needs both the account's function and a stated situation of the premises;
        // without the latter the key found above is kept. The withholding then decides between
        // "11" and "12".
        if (Texto(fila_, QStringLiteral("TipoFuncionCuenta")) == u"Arrendamiento" &&
            !Texto(fila_, QStringLiteral("SituacionInmuebleCuenta")).isEmpty())
            return ConRetencion() ? QStringLiteral("11") : QStringLiteral("12");
        return clave;
    }

    // Whether the rental's entry withholds tax (a line on the withholding account).
    bool ConRetencion()
    {
        // A failed query counts as no withholding, so the rental gets key "12" instead of stopping
        // the model.
        try {
            return !bd::Fila(QStringLiteral("SELECT CodigoCuenta FROM APUNTE WHERE NumeroAsiento = ? AND "
                                            "Ejercicio = ? AND CodigoCuenta = ?"),
                             {Columna(fila_, QStringLiteral("NumeroAsiento")),
                              Columna(fila_, QStringLiteral("Ejercicio")),
                              tributario::ConContabilidad(
                                  [](TMDContabilidad &C) { return C.ParametrosCodigoCuentaHPAcreedIRPF(); })})
                        .isEmpty();
        } catch (const sql::SqlError &) {
            return false;
        }
    }

    // The breakdown: subject (exempt groups, the rest not exempt) and not
    // subject, by invoice or, for foreign and reverse-charged operations, by
    // the kind of operation.
    void Desglose()
    {
        TDesglose desglose;
        // An invoice whose amounts are all in the slot not subject has no groups, and its subject
        // part stays unset.
        if (!grupos_.isEmpty())
            desglose.Sujeta = Sujeta();
        if (noSujeta_ > 0 && noSujeta_ <= 3) {
            const Decimal base = Numero(fila_, QStringLiteral("BaseImponible") + QString::number(noSujeta_));
            // An empty cause is filled from the base: "OT" when it is zero, "RL" otherwise.
            QString causa = Texto(fila_, QStringLiteral("CausaBaseNoSujeta"));
            if (causa.isEmpty())
                causa = base.IsZero() ? QStringLiteral("OT") : QStringLiteral("RL");
            desglose.NoSujeta = TNoSujeta{causa, AlCambio(base)};
        }
        // The origins are matched by part of their text, so "Intracomunitario SP" counts too. A
        // foreign kind of identifier or a tax id starting with "N" also leads to the breakdown by
        // operation, where the whole breakdown goes under services or deliveries.
        const bool porOperacion = origen_.contains(QLatin1String("Intracomunitario")) ||
                                  origen_.contains(QLatin1String("Extracomunitario")) || claveId_ != u"1" ||
                                  cif_.startsWith(u'N');
        if (porOperacion) {
            TDesgloseOperacion operacion;
            (servicios_ ? operacion.Servicio : operacion.Entrega) = desglose;
            m_.Datos.DesgloseOperacion = operacion;
        } else {
            m_.Datos.DesgloseFactura = desglose;
        }
    }

    // A group without quota and with a cause of exemption is exempt (from
    // October 2024, not in a rectification R2 nor under reverse charge).
    TSujeta Sujeta() const
    {
        TSujeta sujeta;
        const bool inversion = origen_.contains(QLatin1String(" SP"));
        for (const TGrupoIVA &g : grupos_) {
            // The date tested is the reference date set with the operation, not the issue date;
            // when it is invalid no group is exempt.
            const bool exenta = !g.Base.IsZero() && g.CuotaIVA.IsZero() && !causaExencion_.isEmpty() &&
                                fechaReferencia_.isValid() && fechaReferencia_ >= QDate(2024, 10, 1) &&
                                claveTipoFactura_ != u"R2" && !inversion;
            if (exenta) {
                sujeta.Exenta = TExenta{causaExencion_, g.Base};
                continue;
            }
            // Created at the first group that is not exempt, so an invoice with exempt groups
            // alone leaves it unset. With cause E1, a 0 % group of 50 goes to the exempt part,
            // while a group of 100 at 21 % becomes an "S1" detail.
            if (!sujeta.NoExenta)
                sujeta.NoExenta = TNoExenta{inversion ? QStringLiteral("S2") : QStringLiteral("S1"), {}};
            TDetalleNoExenta d{g.Base, g.TipoIVA, g.CuotaIVA, {}, {}};
            // The surcharge's rate and quota are filled together or not at all.
            if (!g.CuotaRgo.IsZero()) {
                d.TipoRecargoEquivalencia = g.TipoRgo;
                d.CuotaRecargoEquivalencia = g.CuotaRgo;
            }
            sujeta.NoExenta->Detalle << d;
        }
        return sujeta;
    }

    TMDCFactura &cfactura_;
    // Borrowed from the caller, like the module above it; neither is copied.
    const QVariantMap &fila_;
    const bool servicios_, contable_;
    const int numero_;
    const Decimal cambio_;
    // The slot, 1 to 3, whose base is not subject to VAT; other values name none.
    const int noSujeta_;
    const QString origen_, causaExencion_, claveTipoFactura_;
    QList<TGrupoIVA> grupos_;
    qint64 serie_ = 0;
    QString funcionSerie_, claveId_, pais_, cif_, rectificadas_;
    // Set with the operation and read by the exemption test; it can hold a date that the invoice
    // does not record.
    QDate fechaReferencia_;
    TFacturaFiscal m_;
};

} // namespace

std::optional<TFacturaFiscal> TMDCFactura::GetFacturaFiscal(const QVariantMap &Fila, bool EsFacturaServicios,
                                                            bool EsFacturaContable, int NumeroDocumento)
{
    // An empty row, as from a query that found nothing, gives no model instead of an error about
    // the first missing column.
    if (Fila.isEmpty())
        return std::nullopt;
    // The builder lives for this expression alone, so its references to the row and the module
    // stay valid throughout.
    return TModeloFiscal(*this, Fila, EsFacturaServicios, EsFacturaContable, NumeroDocumento).Construir();
}

} // namespace qvn
