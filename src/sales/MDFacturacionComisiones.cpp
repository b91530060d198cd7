// Sales commissions: the lines of a delivery note or of an invoice grouped by
// commission value and type (at most 30 groups), each group's base (with the
// document's discounts, and for an invoice the share already collected), its
// commission, withholding, VAT and net; and the check of the accounting mask
// the settlement posts to. They read and post nothing else.
#include "MDFacturacion.h"

#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

const Decimal Cien(100);
// This sizes the array of groups and so also fixes how many blocks the result text holds, used or
// not.
constexpr int kGrupos = 30;

// One group of lines with the same commission value and type.
struct TLineaRegistro
{
    // Together with TipoComision this is the key of the group: 3 as a percentage and 3 as a fixed
    // amount are two groups.
    Decimal Comision;
    QString TipoComision;
    Decimal Cantidad;
    // Holds the plain sum of the lines while they are being grouped; Calcular then overwrites it
    // with the discounted value.
    Decimal BaseComision;
    Decimal BaseComisionCobrada;
    // The base the group is finally settled on, either the whole one or the collected one, and the
    // one shown in the result text.
    Decimal ImporteBase;
    // Fixed amounts pile up here during grouping; for the other known types it stays at zero until
    // Calcular works it out.
    Decimal ImporteComision;
    Decimal ImporteRetencion;
    Decimal ImporteIVA;
    Decimal ImporteLiquido;

    // Both parts must be blank. A zero commission that has a type occupies its group, which lets
    // an invoice list its lines without commission by type.
    bool Libre() const { return Comision.IsZero() && TipoComision.isEmpty(); }
};

// The groups of one document and how its amounts are rounded and converted.
class TResumenComisiones
{
public:
    // The number of decimals follows the currency the result is expressed in: the document's own
    // one when amounts stay in it, the base currency when they are converted.
    TResumenComisiones(bool EnMonedaOriginal, int CodigoMoneda, const Decimal &Cambio, const QVariantMap &Agente)
        : enMonedaOriginal_(EnMonedaOriginal), cambio_(Cambio),
          decimales_(EnMonedaOriginal ? ModuloDatos->DecimalesMoneda(CodigoMoneda)
                                      : SesionAplicacion.DecimalesMonedaBase),
          retencion_(Importe(Agente.value(QStringLiteral("Retencion"))))
    {
        // The agent's VAT type is an index into the table of percentages. Zero or an index outside
        // the table leaves the percentage at its initial value, so no VAT is added to the
        // commission.
        const int tipo = Agente.value(QStringLiteral("TipoIVA")).toInt();
        if (tipo > 0 && tipo < int(ModuloDatos->PorcentajeIVA.size()))
            iva_ = ModuloDatos->PorcentajeIVA[size_t(tipo)];
    }

    // Halves move away from zero, so with two decimals 2.345 becomes 2.35 and -2.345 becomes
    // -2.35; a credit then mirrors the invoice it cancels.
    Decimal R(const Decimal &x) const { return x.Rescaled(decimales_, Rounding::HalfAwayFromZero); }

    // A line joins the first group of its value and type, or the first free
    // one met before; past 30 groups it is left out.
    void Agrupar(const Decimal &Comision, const QString &Tipo, const Decimal &Cantidad, const Decimal &Base)
    {
        // Groups fill from the front and are never emptied, so an existing group with the same key
        // is met before an unused one.
        for (TLineaRegistro &grupo : grupos_) {
            if (!(grupo.Libre() || (grupo.Comision == Comision && grupo.TipoComision == Tipo)))
                continue;
            grupo.Comision = Comision;
            grupo.TipoComision = Tipo;
            grupo.Cantidad += Cantidad;
            // Each line adds its fixed amount once, whatever its quantity: three lines with a
            // commission of 5 give 15.
            if (Tipo == u"Importe Fijo")
                grupo.ImporteComision += Comision;
            // Lines are converted one at a time at the document's rate, so the sum is already in
            // the currency of the result when Calcular starts.
            grupo.BaseComision += enMonedaOriginal_ ? Base : ModuloDatos->ValorAlCambio(Base, cambio_);
            return;
        }
    }

    // Computes the groups Incluir takes; Cobrado (when set) is the share of
    // the document collected, and ControlCobrados makes it the base.
    void Calcular(bool AplicarDtos, const Decimal &DtoComercial, const Decimal &DtoEspecial,
                  const std::optional<Decimal> &Cobrado, bool ControlCobrados,
                  const std::function<bool(const TLineaRegistro &)> &Incluir)
    {
        // Meant to run once, after all the lines are grouped: it overwrites the bases with their
        // discounted values and adds to the total, so a second run would discount and add again.
        for (TLineaRegistro &g : grupos_) {
            // A group without a type has no rule for its commission, so it keeps zero amounts and
            // stays out of the total even if Incluir would take it.
            if (g.TipoComision.isEmpty() || !Incluir(g))
                continue;
            if (AplicarDtos) {
                // The discounts are applied in cascade, with rounding after each: 1000 with 10 and
                // 5 per cent gives 900.00 and then 855.00, not the 850.00 that a single 15 per
                // cent would give.
                g.BaseComision = R(g.BaseComision * (Decimal(1) - DtoComercial.Divided(Cien, 10)));
                g.BaseComision = R(g.BaseComision * (Decimal(1) - DtoEspecial.Divided(Cien, 10)));
            }
            if (Cobrado)
                g.BaseComisionCobrada = R(g.BaseComision * *Cobrado);
            // With a base of 855.00 and half the invoice collected, the base is 427.50 under
            // ControlCobrados and 855.00 without it. A delivery note passes no share and keeps the
            // whole base.
            g.ImporteBase = Cobrado && ControlCobrados ? g.BaseComisionCobrada : g.BaseComision;
            // Only a percentage depends on the base: 3 per cent of 427.50 is 12.825, rounded to
            // 12.83. The other two types use the quantity or the sum of fixed amounts, and a type
            // not named here leaves the commission at zero.
            if (g.TipoComision == u"Porcentaje")
                g.ImporteComision = R((g.ImporteBase * g.Comision).Divided(Cien, 10));
            else if (g.TipoComision == u"Importe por Cantidad")
                g.ImporteComision = R(g.Cantidad * g.Comision);
            else if (g.TipoComision == u"Importe Fijo")
                g.ImporteComision = R(g.ImporteComision);
            // Withholding and VAT are both taken from the commission already rounded. For 12.83,
            // 15 per cent withholding gives 1.92 and 21 per cent VAT gives 2.69.
            g.ImporteRetencion = R((retencion_ * g.ImporteComision).Divided(Cien, 10));
            g.ImporteIVA = R((g.ImporteComision * iva_).Divided(Cien, 10));
            // All three terms are rounded already, so the net needs no rounding and always matches
            // the figures shown: 12.83 + 2.69 - 1.92 = 13.60.
            g.ImporteLiquido = g.ImporteComision + g.ImporteIVA - g.ImporteRetencion;
            // The total adds up commissions before VAT and withholding, not the net amounts.
            total_ += g.ImporteComision;
        }
    }

    // The text is the total, a bar, and then one block per group closed by its own bar, with eight
    // fields separated by semicolons. Unused groups are written too, so the number of blocks does
    // not depend on the document. Whoever reads it relies on this order of fields, and must allow
    // for an empty piece after the last bar.
    QString Texto() const
    {
        // Amounts become floating point only here, once all the arithmetic has been done in
        // Decimal.
        const auto numero = [](const Decimal &Valor) { return FloatToStr(Valor.ToDouble()); };
        QString texto = numero(total_) + QLatin1Char('|');
        for (const TLineaRegistro &g : grupos_)
            texto += QStringList{g.TipoComision,
                                 numero(g.Comision),
                                 numero(g.ImporteBase),
                                 numero(g.ImporteComision),
                                 numero(g.ImporteRetencion),
                                 numero(g.ImporteIVA),
                                 numero(g.ImporteLiquido),
                                 numero(g.Cantidad)}
                         .join(QLatin1Char(';')) +
                     QLatin1Char('|');
        return texto;
    }

private:
    bool enMonedaOriginal_;
    // Used only when the amounts are converted to the base currency.
    Decimal cambio_;
    int decimales_;
    Decimal retencion_;
    Decimal iva_;
    Decimal total_;
    std::array<TLineaRegistro, kGrupos> grupos_{};
};

// The line's commission base: its amount, net of VAT in a note of an "IVA Incluido" series.
Decimal BaseLinea(const Decimal &Importe, const Decimal &PorcentajeIVA, bool IVAIncluido)
{
    // An amount of 121 that includes 21 per cent VAT gives a base of 100. The quotient is not
    // rounded to the currency here, so that small differences do not build up line after line.
    return IVAIncluido ? Importe.Divided(Decimal(1) + PorcentajeIVA.Divided(Cien, 10), 10) : Importe;
}

QVariantMap FilaAgente(const QVariant &Codigo)
{
    // An unknown agent gives an empty row, and both callers then return an empty text instead of a
    // summary with no withholding or VAT.
    return bd::Fila(QStringLiteral("SELECT Retencion, TipoIVA FROM AGENTE WHERE Codigo = ?"), {Codigo});
}

} // namespace

// An empty result means that the note or its agent was not found or that the database failed. A
// note without commissions still returns a full text with a zero total.
QString TMDFacturacion::TotalesComisionAlbaran(int NumeroAlbaran, bool AplicarDtos, bool EnMonedaOriginal)
{
    try {
        const QVariantMap albaran = bd::Fila(QStringLiteral("SELECT CodigoAgente, Cambio, CodigoMoneda, DtoComercial, "
                                                            "DtoEspecial FROM ALBARAN WHERE NumeroAlbaran = ?"),
                                             {NumeroAlbaran});
        if (albaran.isEmpty())
            return {};
        const QVariantMap agente = FilaAgente(albaran.value(QStringLiteral("CodigoAgente")));
        if (agente.isEmpty())
            return {};
        TResumenComisiones resumen(EnMonedaOriginal, albaran.value(QStringLiteral("CodigoMoneda")).toInt(),
                                   Importe(albaran.value(QStringLiteral("Cambio"))), agente);
        // All the lines belong to this one note, so the VAT mode of its series is asked for once,
        // before reading them.
        const bool ivaIncluido = CalculaModalidadIVASerie(NumeroAlbaran).trimmed() == u"IVA Incluido";
        bd::Recorrer(
            QStringLiteral("SELECT Comision, TipoComision, Cantidad, Importe, PorcentajeIVA FROM LALBARAN WHERE "
                           "NumeroAlbaran = ? ORDER BY Linea"),
            {NumeroAlbaran}, [&](const sql::Statement &Fila) {
                const Decimal comision = Importe(Fila.Value(0));
                // Lines without commission never reach a group here, whereas an invoice can take
                // them by option.
                if (!comision.IsZero())
                    resumen.Agrupar(comision, Fila.Value(1).toString(), Importe(Fila.Value(2)),
                                    BaseLinea(Importe(Fila.Value(3)), Importe(Fila.Value(4)), ivaIncluido));
            });
        // With no collected share, the commission is worked out on the whole base of the note.
        resumen.Calcular(AplicarDtos, Importe(albaran.value(QStringLiteral("DtoComercial"))),
                         Importe(albaran.value(QStringLiteral("DtoEspecial"))), std::nullopt, false,
                         [](const TLineaRegistro &g) { return !g.Comision.IsZero(); });
        return resumen.Texto();
    } catch (const sql::SqlError &) {
        return {};
    }
}

QString TMDFacturacion::TotalesComisionFactura(int NumeroFactura, bool AplicarDtos, bool ControlEfectosCobrados,
                                               bool EnMonedaOriginal, const QString &Opciones)
{
    // The options are looked for as plain substrings, so their order and separators do not matter,
    // but upper and lower case do.
    const bool sinComision = Opciones.contains(QLatin1String("IncluirLineasSinComision"));
    const bool noContabilizados = Opciones.contains(QLatin1String("IncluirEfectosNoContabilizados"));
    try {
        const QVariantMap factura =
            bd::Fila(QStringLiteral("SELECT CodigoAgente, Fecha, Cambio, CodigoMoneda, DtoComercial, DtoEspecial, "
                                    "TotalFactura FROM FACTURA WHERE NumeroFactura = ?"),
                     {NumeroFactura});
        if (factura.isEmpty())
            return {};
        const QVariantMap agente = FilaAgente(factura.value(QStringLiteral("CodigoAgente")));
        if (agente.isEmpty())
            return {};
        TResumenComisiones resumen(EnMonedaOriginal, factura.value(QStringLiteral("CodigoMoneda")).toInt(),
                                   Importe(factura.value(QStringLiteral("Cambio"))), agente);
        // An invoice can gather several notes and each may belong to a different series, so the
        // VAT mode is kept by note and asked for only at the first line of each.
        QHash<int, bool> ivaIncluido;
        bd::Recorrer(
            QStringLiteral("SELECT L.NumeroAlbaran, L.Cantidad, L.Importe, L.TipoComision, L.Comision, "
                           "L.PorcentajeIVA FROM LALBARAN L JOIN ALBARAN A ON L.NumeroAlbaran = A.NumeroAlbaran "
                           "WHERE L.NumeroFactura = ? ORDER BY L.NumeroFactura, L.NumeroAlbaran, L.Linea"),
            {NumeroFactura}, [&](const sql::Statement &Fila) {
                const Decimal comision = Importe(Fila.Value(4));
                if (comision.IsZero() && !sinComision)
                    return;
                const int albaran = Fila.Value(0).toInt();
                if (!ivaIncluido.contains(albaran))
                    ivaIncluido.insert(albaran, CalculaModalidadIVASerie(albaran).trimmed() == u"IVA Incluido");
                resumen.Agrupar(comision, Fila.Value(3).toString(), Importe(Fila.Value(1)),
                                BaseLinea(Importe(Fila.Value(2)), Importe(Fila.Value(5)), ivaIncluido[albaran]));
            });
        // The collected part: the receivables posted (or not yet posted, when
        // asked) whose commission is not settled yet.
        Decimal cobrado;
        const auto &ganchos = GanchosContabilidad();
        const QDate fecha = factura.value(QStringLiteral("Fecha")).toDateTime().date();
        // Without the accounting hook, the calendar year of the invoice stands in for the
        // accounting year when looking for its receivables.
        const int ejercicio = ganchos.GetEjercicio ? ganchos.GetEjercicio(fecha) : fecha.year();
        bd::Recorrer(
            QStringLiteral("SELECT Importe, Situacion, FechaLiquidacionComision FROM COBRO WHERE Ejercicio = ? AND "
                           "NumeroEfecto = ?"),
            {ejercicio, NumeroFactura}, [&](const sql::Statement &Fila) {
                const QString situacion = Fila.Value(1).toString();
                // A posted receivable always counts. With the option, those the accounting hook
                // declares not posted count as well; if that hook is not set, the option adds
                // nothing.
                const bool cuenta =
                    situacion == u"Contabilizado" || (noContabilizados && ganchos.EsEfectoCobroContabilizado &&
                                                      !ganchos.EsEfectoCobroContabilizado(situacion));
                const QDateTime liquidada = Fila.Value(2).toDateTime();
                // A settlement date matters only when it is later than BaseDate(), so a missing
                // date or one equal to that base still counts as not settled.
                if (cuenta && !(liquidada.isValid() && liquidada.date() > BaseDate()))
                    cobrado += Importe(Fila.Value(0));
            });
        const Decimal total = Importe(factura.value(QStringLiteral("TotalFactura")));
        // The share is a plain ratio: 605 collected out of 1210 gives 0.5. It can therefore be
        // applied to bases without VAT although both amounts come from the whole invoice. A zero
        // total gives a zero share and avoids the division.
        const Decimal parte = total.IsZero() ? Decimal() : cobrado.Divided(total, 10);
        // The share is passed in every case; ControlEfectosCobrados decides whether it changes the
        // base of the commission.
        resumen.Calcular(AplicarDtos, Importe(factura.value(QStringLiteral("DtoComercial"))),
                         Importe(factura.value(QStringLiteral("DtoEspecial"))), parte, ControlEfectosCobrados,
                         [sinComision](const TLineaRegistro &g) { return sinComision || !g.Comision.IsZero(); });
        return resumen.Texto();
    } catch (const sql::SqlError &) {
        return {};
    }
}

// In both output arrays, position 0 is for "Comisionistas Varios" and position 1 for "Comisiones".
// They are filled only if the query works: when it fails the method returns true and leaves them
// as the caller had them.
bool TMDFacturacion::TestMascaraComisionesOK(int NumeroMascara, std::array<QString, 2> &CuentasMascara,
                                             std::array<int, 2> &ConceptosMascara)
{
    // The mask's rows with whether their account exists and their concept's
    // function; when a table cannot be read the mask is not checked.
    QList<QVariantMap> filas;
    try {
        // The subqueries keep every row of the mask, even one whose account or concept does not
        // exist. A plain join would drop such a row and the missing account could not be reported.
        filas =
            bd::Filas(QStringLiteral("SELECT M.CodigoCuenta, M.CodigoConcepto, (SELECT COUNT(*) FROM CUENTA C WHERE "
                                     "C.Codigo = M.CodigoCuenta) AS Existe, (SELECT F.Funcion FROM CONCEPTO F WHERE "
                                     "F.Codigo = M.CodigoConcepto) AS Funcion FROM LMASCARA M WHERE M.NumeroMascara = "
                                     "?"),
                      {NumeroMascara});
    } catch (const sql::SqlError &) {
        return true;
    }
    // Cleared first because the final tests take an empty account to mean that the mask does not
    // define it; values left from an earlier call would hide that.
    CuentasMascara = {};
    ConceptosMascara = {};
    bool correcta = true;
    const QStringList funciones{QStringLiteral("Comisionistas Varios"), QStringLiteral("Comisiones")};
    for (const QVariantMap &fila : filas) {
        const QString cuenta = fila.value(QStringLiteral("CodigoCuenta")).toString();
        if (fila.value(QStringLiteral("Existe")).toInt() == 0) {
            MensajeAviso(QStringLiteral("¡ No existe la Cuenta ") + cuenta +
                         QStringLiteral(" definida en la máscara !"));
            correcta = false;
            // The rows after the first missing account are not read, so positions they would have
            // filled stay empty and are also reported below.
            break;
        }
        const QString funcion = fila.value(QStringLiteral("Funcion")).toString();
        // The position in funciones is the position in the output arrays, so both must keep the
        // same order and size. If two rows have the same function, the later one replaces the
        // earlier.
        for (size_t i = 0; i < CuentasMascara.size(); ++i)
            if (funcion.compare(funciones[qsizetype(i)], Qt::CaseInsensitive) == 0) {
                CuentasMascara[i] = cuenta;
                ConceptosMascara[i] = fila.value(QStringLiteral("CodigoConcepto")).toInt();
            }
    }
    // Both positions are tested separately so that the user hears of both gaps at once; a mask
    // without rows gives the two warnings and returns false.
    if (CuentasMascara[0].isEmpty()) {
        MensajeAviso(QStringLiteral("¡La máscara no tiene definida una cuenta de comisionistas varios!"));
        correcta = false;
    }
    if (CuentasMascara[1].isEmpty()) {
        MensajeAviso(QStringLiteral("¡La máscara no tiene definida una cuenta de comisiones!"));
        correcta = false;
    }
    return correcta;
}

} // namespace qvn
