// An invoice's detail lines as the tax records list them: its note lines,
// its header charges and discounts (spread over the VAT groups where they
// bear VAT) and a rounding entry when they fall short of the total.
#include "MDCFactura.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <sales/MDFacturacion.h>
#include <sales/ReglasHistoricoFacturas.h>
#include <sales/SentenciasVentas.h>

#include <QRegularExpression>

namespace qvn {

using namespace ventas;

namespace {

// Passed to ValorAlCambio for the amounts of the note lines, which keep more decimals than the
// header entries so that rounding does not pile up line by line.
const QString DecimalesLinea = QStringLiteral("DecimalesMoneda=8");

// A table named in the options: a plain name, or nothing.
QString TablaOpcion(const QString &Opciones, const QString &Clave)
{
    // The name is joined into the SQL text, because a bound parameter cannot stand for a table. A
    // name with a blank, a quote or a semicolon does not match and comes back empty, as if the
    // option had not been given.
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_#][A-Za-z0-9_#.]*$"));
    const QString tabla = TextoEntre(Opciones, Clave, QStringLiteral(",")).trimmed();
    return nombre.match(tabla).hasMatch() ? tabla : QString();
}

// The multiplier that adds both rates to a net amount, or takes them off when divided by: 21 and
// 5.2 give 1.262, two zero rates give 1.
Decimal Factor(const Decimal &TipoIVA, const Decimal &TipoRgo)
{
    return (TipoIVA + TipoRgo).Divided(Decimal(100), 10) + Decimal(1);
}

} // namespace

// Picks the header table and the two statements for the kind of invoice, turns each note line into
// an entry, appends the header's charges and discounts, and compares the sum with the invoice's
// total last. That comparison needs every other entry to be in the list already.
TListaLineasDetalleTicketBAI TMDCFactura::GetLineasDetalleParaTicketBAI(int NumeroFactura, const QString &Opciones)
{
    // A method named in the list of externally implemented ones returns no lines here, before any
    // query is made.
    if (MetodoExtImplementado(QStringLiteral("GetLineasDetalleParaTicketBAI")))
        return {};
    const bool provisional = Opciones.contains(QLatin1String("Provisional"));
    const QString tablaCabecera = TablaOpcion(Opciones, QStringLiteral("TablaTemporal="));
    const QString tablaLineas = TablaOpcion(Opciones, QStringLiteral("TablaLTemporal="));
    // The options' table counts for a provisional invoice alone; a provisional one without a valid
    // table name is read from FACTURA2.
    const QString cabeceraTabla = !provisional              ? QStringLiteral("FACTURA")
                                  : tablaCabecera.isEmpty() ? QStringLiteral("FACTURA2")
                                                            : tablaCabecera;
    const QVariantMap cabecera = bd::Fila(
        QStringLiteral("SELECT * FROM ") + cabeceraTabla + QStringLiteral(" WHERE NumeroFactura = ?"), {NumeroFactura});
    if (cabecera.isEmpty())
        return {};

    // Each branch must fill both statements with one parameter, the invoice number. The first has
    // to return PorcentajeIVA, PorcentajeRgo and BaseImponible, the second the columns that the
    // line loop reads.
    QString grupos, lineas;
    const QString agrupar =
        QStringLiteral(" GROUP BY PorcentajeIVA, PorcentajeRgo ORDER BY PorcentajeIVA, PorcentajeRgo");
    if (EsProgramaObras()) {
        // The works program invoices its works invoices, which name the real invoice.
        const QString obras =
            QStringLiteral(" FROM LFACTROB JOIN FACTROB ON LFACTROB.NumeroFactura = FACTROB.NumeroFactura WHERE "
                           "FACTROB.NumeroFacturaReal = ?");
        grupos = QStringLiteral("SELECT PorcentajeIVA, PorcentajeRgo, SUM(Importe) AS BaseImponible") + obras + agrupar;
        // The added CodigoArticulo column lets the line loop read works lines with the same code
        // as note lines.
        lineas = QStringLiteral("SELECT LFACTROB.*, '' AS CodigoArticulo") + obras +
                 QStringLiteral(" ORDER BY LFACTROB.NumeroFactura, LFACTROB.Linea");
    } else if (provisional && !tablaLineas.isEmpty()) {
        grupos = QStringLiteral("SELECT PorcentajeIVA, PorcentajeRgo, SUM(Importe) AS BaseImponible FROM ") +
                 tablaLineas + QStringLiteral(" WHERE NumeroFactura = ?") + agrupar;
        // The temporary table takes the alias LALBARAN, so its columns are named as in the
        // statement on the real table.
        lineas = QStringLiteral("SELECT LALBARAN.* FROM ") + tablaLineas +
                 QStringLiteral(
                     " AS LALBARAN WHERE LALBARAN.NumeroFactura = ? ORDER BY LALBARAN.NumeroAlbaran, LALBARAN.Linea");
    } else {
        // Provisional notes are tied to their invoice by another column; the rest of both
        // statements is the same.
        const QString columna =
            provisional ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura");
        grupos =
            QStringLiteral("SELECT PorcentajeIVA, PorcentajeRgo, SUM(Importe) AS BaseImponible FROM LALBARAN WHERE ") +
            columna + QStringLiteral(" = ?") + agrupar;
        lineas = QStringLiteral("SELECT LALBARAN.* FROM LALBARAN WHERE LALBARAN.") + columna +
                 QStringLiteral(" = ? ORDER BY LALBARAN.NumeroAlbaran, LALBARAN.Linea");
    }
    // The series decides whether the lines' prices and amounts already contain VAT, which changes
    // both the line loop and the sharing of charges.
    const bool ivaIncluido = bd::Fila(QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = ?"),
                                      {ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas"))})
                                 .value(QStringLiteral("ModalidadIVA"))
                                 .toString() == u"IVA Incluido";
    const Decimal cambio = Importe(cabecera.value(QStringLiteral("Cambio")));
    // Every amount passes through the invoice's own exchange rate; the option selects how
    // ValorAlCambio treats the decimals.
    const auto c = [&](const Decimal &Valor, const QString &Opcion) {
        return ModuloDatos->ValorAlCambio(Valor, cambio, Opcion);
    };

    TListaLineasDetalleTicketBAI lista;
    // The hook may be unset, so it is tested before it is called. Articles with an alternative
    // sale unit are listed by Cantidad2.
    const auto &alternativa = TMDFacturacion::Ganchos().TieneUnidadAlternativa;
    for (const QVariantMap &l : bd::Filas(lineas, {NumeroFactura})) {
        const Decimal f = Factor(Importe(l.value(QStringLiteral("PorcentajeIVA"))),
                                 Importe(l.value(QStringLiteral("PorcentajeRgo"))));
        const Decimal precio = Importe(l.value(QStringLiteral("Precio")));
        const Decimal importe = Importe(l.value(QStringLiteral("Importe")));
        TLineaDetalleTicketBAI e;
        e.Descripcion = l.value(QStringLiteral("Descripcion")).toString();
        const QString articulo = l.value(QStringLiteral("CodigoArticulo")).toString();
        e.Cantidad = alternativa && alternativa(articulo, QStringLiteral("Venta"))
                         ? Importe(l.value(QStringLiteral("Cantidad2")))
                         : Importe(l.value(QStringLiteral("Cantidad")));
        Decimal neto;
        // With VAT included the factor is taken off the price and the net amount, while the line's
        // amount is already the total: 121 at 21 % gives 100 net and 121 in all.
        if (ivaIncluido) {
            e.PrecioSinIVA = c(precio.Divided(f, 10), DecimalesLinea);
            neto = c(importe.Divided(f, 10), DecimalesLinea);
            e.ImporteTotalConIVA = c(importe, DecimalesLinea);
        } else {
            // Without VAT included the net figures stand and the total is multiplied up: 100 at 21
            // % gives 121.
            e.PrecioSinIVA = c(precio, DecimalesLinea);
            neto = c(importe, DecimalesLinea);
            e.ImporteTotalConIVA = c(importe * f, DecimalesLinea);
        }
        // The discount is what the net amount lacks of quantity times price: 2 units at 50 with a
        // net of 90 give 10.
        e.ImporteDescuentoSinIVA = e.Cantidad * e.PrecioSinIVA - neto;
        lista << e;
    }

    struct TGrupo
    {
        Decimal TipoIVA, TipoRgo, Base;
    };
    QList<TGrupo> bases;
    Decimal total;
    // The sum of the bases is the divisor when charges are shared out. It stays zero without
    // groups, and also when positive and negative bases cancel.
    for (const QVariantMap &g : bd::Filas(grupos, {NumeroFactura})) {
        bases << TGrupo{Importe(g.value(QStringLiteral("PorcentajeIVA"))),
                        Importe(g.value(QStringLiteral("PorcentajeRgo"))),
                        Importe(g.value(QStringLiteral("BaseImponible")))};
        total += bases.last().Base;
    }
    // Adds a one-unit entry whose price is without VAT and whose total has both rates added. The
    // text names the rates: "Portes al 21% de IVA", or "Portes al (21+5.2)% de IVA" with a
    // surcharge.
    const auto entrada = [&](const QString &Texto, const Decimal &TipoIVA, const Decimal &TipoRgo,
                             const Decimal &Precio) {
        const QString tasas = TipoRgo.IsZero() ? u' ' + TipoIVA.Normalized().ToString()
                                               : QStringLiteral(" (") + TipoIVA.Normalized().ToString() + u'+' +
                                                     TipoRgo.Normalized().ToString() + u')';
        lista << TLineaDetalleTicketBAI{Texto + QStringLiteral(" al") + tasas + QStringLiteral("% de IVA"), Decimal(1),
                                        c(Precio, QStringLiteral("SinRedondeo")), Decimal(),
                                        c(Factor(TipoIVA, TipoRgo) * Precio, QString())};
    };
    // Price and total are the same amount here, so the entry carries no tax.
    const auto sinIVA = [&](const QString &Texto, const Decimal &Importe) {
        lista << TLineaDetalleTicketBAI{Texto, Decimal(1), c(Importe, QStringLiteral("SinRedondeo")), Decimal(),
                                        c(Importe, QString())};
    };
    // A charge spread over the groups by their share of the base; over
    // groups that sum to nothing it cannot be shared and goes without VAT.
    const auto repartir = [&](const QString &Texto, const Decimal &Importe) {
        // The test has to come before the loop, which divides by this total.
        if (total.IsZero()) {
            sinIVA(Texto, Importe);
            return;
        }
        for (const TGrupo &g : bases) {
            // Bases of 300 and 100 share a charge of 40 as 30 and 10 before VAT. With VAT included
            // the tax is taken off the group's base but not off the divisor, so the shares add up
            // to the charge once VAT is back: a single base of 242 at 21 % and a charge of 12.10
            // give a price of 10 and a total of 12.10.
            const Decimal b = ivaIncluido ? g.Base.Divided(Factor(g.TipoIVA, g.TipoRgo), 10) : g.Base;
            entrada(Texto, g.TipoIVA, g.TipoRgo, (b * Importe).Divided(total, 10));
        }
    };
    const auto columna = [&](const char *Nombre) { return Importe(cabecera.value(QString::fromLatin1(Nombre))); };
    if (const Decimal x = columna("ImporteRgoFinanciacion"); !x.IsZero()) {
        // A general parameter decides whether the financing surcharge bears VAT; any value other
        // than "SI" lists it without.
        if (ModuloDatos->CampoParamGenerales(QStringLiteral("IVARgoFinanciacionVenta")) == u"SI")
            repartir(QStringLiteral("Recargo por Financiación"), x);
        else
            sinIVA(QStringLiteral("Recargo por Financiación"), x);
    }
    // The discounts are negated, so that a positive amount in the header lowers the sum of the
    // entries.
    if (const Decimal x = columna("ImporteDtoPPago"); !x.IsZero())
        repartir(QStringLiteral("Descuento por Pronto Pago"), -x);
    if (const Decimal x = columna("ImporteDtoComercial"); !x.IsZero())
        repartir(QStringLiteral("Descuento Comercial"), -x);
    if (const Decimal x = columna("ImporteDtoEspecial"); !x.IsZero())
        repartir(QStringLiteral("Descuento Especial"), -x);
    // These charges use the header's own rates instead of being spread over the groups, and their
    // amounts are taken as net whichever way the series treats VAT.
    const Decimal ivaPortes = columna("PorcentajeIVAPortes");
    const Decimal rgoPortes = columna("PorcentajeRgoPortes");
    for (const auto &[nombre, texto] : {std::pair{"ImportePortes", "Portes"}, std::pair{"ImporteEmbalaje", "Embalajes"},
                                        std::pair{"Seguros", "Seguros"}, std::pair{"Fletes", "Fletes"}})
        if (const Decimal x = columna(nombre); !x.IsZero())
            entrada(QString::fromLatin1(texto), ivaPortes, rgoPortes, x);

    // The rounding entry makes up a shortfall only.
    Decimal suma;
    for (const TLineaDetalleTicketBAI &e : lista)
        suma += e.ImporteTotalConIVA;
    const Decimal totalFactura = columna("TotalFactura");
    // A total of 121.00 against entries of 120.98 leaves 0.02 and adds an entry; a difference
    // under one cent, or entries above the total, adds none.
    if (c(totalFactura, DecimalesLinea) - suma >= Decimal::FromUnits(1, 2)) {
        const Decimal d = c(totalFactura, QString()) - suma.Rescaled(2);
        // The difference is the entry's total with VAT, so its price is found by taking off the
        // rate at index 1 of the general rates: 0.02 at 21 % gives about 0.0165.
        lista << TLineaDetalleTicketBAI{QStringLiteral("Ajuste por redondeo"), Decimal(1),
                                        d.Divided(Factor(ModuloDatos->PorcentajeIVA[1], Decimal()), 8), Decimal(), d};
    }
    return lista;
}

} // namespace qvn
