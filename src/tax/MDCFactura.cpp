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

TMDCFactura *MDCFactura = nullptr;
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
    static const bool registrada = [] {
        // The value of a name in Name=Value lines (a customer's Instrucciones), or the default.
        sql::Registry::RegisterScalarFunction(
            QStringLiteral("fnZembro_GetValorLista"), 3, [](const QVariantList &Argumentos) -> QVariant {
                return ValorParametroDef(Argumentos.value(1).toString(), Argumentos.value(0).toString(),
                                         Argumentos.value(2).toString());
            });
        return true;
    }();
    Q_UNUSED(registrada);
}

TMDCFactura::~TMDCFactura()
{
    if (MDCFactura == this)
        MDCFactura = nullptr;
}

bool TMDCFactura::MetodoExtImplementado(const QString &NombreMetodo) const
{
    return ListaMetodosExtImplementadosCFactura.contains(u':' + NombreMetodo + u':');
}

QString TMDCFactura::FormatearImporte(const Decimal &Importe)
{
    return Importe.Rescaled(2).ToString();
}

QString TMDCFactura::FormatearPorcentaje(const Decimal &Porcentaje)
{
    return Porcentaje.Rescaled(2).ToString();
}

QString TMDCFactura::FormatearTexto(const QString &Texto)
{
    QString t = Texto;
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
// split at ",", empty ones left out.
QStringList NumerosRectificados(const QString &Lista)
{
    QString sinNotas;
    int nivel = 0;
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
        if (!n.isEmpty())
            numeros << n;
    return numeros;
}

// A referenced invoice number read as the integer the series lookup takes.
qint64 NumeroEntero(const QString &Numero)
{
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

struct TGrupoIVA
{
    QString Clave;
    Decimal Base, CuotaIVA, CuotaRgo, TipoIVA, TipoRgo;
};

QTime HoraDe(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::QDateTime)
        return Valor.toDateTime().time();
    const QString texto = Valor.toString();
    const QDateTime fecha = QDateTime::fromString(texto.left(19), Qt::ISODate);
    return fecha.isValid() ? fecha.time() : QTime::fromString(texto.left(8), Qt::ISODate);
}

} // namespace

std::optional<TFacturaFiscal> TMDCFactura::GetFacturaFiscal(const QVariantMap &Fila, bool EsFacturaServicios,
                                                            bool EsFacturaContable, int NumeroDocumento)
{
    if (Fila.isEmpty())
        return std::nullopt;
    const Decimal cambio = Numero(Fila, QStringLiteral("Cambio"));
    const auto convertir = [&](const Decimal &Valor) { return ModuloDatos->ValorAlCambio(Valor, cambio); };
    const int noSujeta = Numero(Fila, QStringLiteral("NBaseNoSujeta")).ToInt64();
    const QString origen = Texto(Fila, QStringLiteral("Origen"));
    const QString causaExencion = Texto(Fila, QStringLiteral("CausaExencion"));
    const QString claveTipoFactura = Texto(Fila, QStringLiteral("ClaveTipoFactura"));

    // 1 and 2: the VAT groups by their pair of rates, the 0 % ones first.
    QList<TGrupoIVA> grupos;
    for (int n = 1; n <= 3; ++n) {
        const QString i = QString::number(n);
        const Decimal base = Numero(Fila, QStringLiteral("BaseImponible") + i);
        const Decimal cuota = Numero(Fila, QStringLiteral("ImporteIVA") + i);
        if ((base.IsZero() && cuota.IsZero()) || n == noSujeta)
            continue;
        const Decimal tipoIVA = Numero(Fila, QStringLiteral("PorcentajeIVA") + i);
        const Decimal tipoRgo = Numero(Fila, QStringLiteral("PorcentajeRgo") + i);
        const QString clave = TextoTasa(tipoIVA) + u'/' + TextoTasa(tipoRgo);
        auto grupo = std::find_if(grupos.begin(), grupos.end(), [&](const TGrupoIVA &g) { return g.Clave == clave; });
        if (grupo == grupos.end()) {
            grupos.append({clave, {}, {}, {}, {}, {}});
            grupo = grupos.end() - 1;
        }
        grupo->Base += convertir(base);
        grupo->CuotaIVA += convertir(cuota);
        grupo->CuotaRgo += convertir(Numero(Fila, QStringLiteral("ImporteRgo") + i));
        grupo->TipoIVA = tipoIVA;
        grupo->TipoRgo = tipoRgo;
    }
    for (int i = 0; i < grupos.size(); ++i)
        if (grupos[i].Clave.startsWith(QLatin1String("0/")))
            grupos.move(i, 0);

    // 3: the series.
    const qint64 serie = ModuloDatos->GetSerie(NumeroDocumento, QStringLiteral("Facturas"));
    const QString funcionSerie = ModuloDatos->GetFuncionSerie(serie);

    // 4: the customer's identity.
    QString claveId = Texto(Fila, QStringLiteral("ClaveIdPaisResidencia"));
    if (claveId.isEmpty())
        claveId = QStringLiteral("1");
    QString pais = ModuloDatos->GetCodigoPaisISO(Texto(Fila, QStringLiteral("CodigoPais")));
    if (pais.isEmpty())
        pais = QStringLiteral("ES");
    QString cif = Texto(Fila, QStringLiteral("CIF"));
    if (EsFacturaContable && cif.isEmpty())
        cif = Texto(Fila, QStringLiteral("CIFCuenta"));
    const bool nifEspanol = claveId == u"1";

    TFacturaFiscal m;
    // 5: simplified.
    const QString rectificadas = Texto(Fila, QStringLiteral("NumeroFacturaRectificada"));
    m.Cabecera.EsFacturaSimplificada = EsFuncionSimplificada(funcionSerie);
    if (funcionSerie == u"Facturas Rectificativas" && !rectificadas.isEmpty()) {
        const QStringList numeros = NumerosRectificados(rectificadas);
        if (!numeros.isEmpty()) {
            const qint64 serieRectificada =
                ModuloDatos->GetSerie(NumeroEntero(numeros.first()), QStringLiteral("Facturas"));
            m.Cabecera.EsFacturaSimplificada = EsFuncionSimplificada(ModuloDatos->GetFuncionSerie(serieRectificada));
        }
    }

    // 6: the issuer, the company that books the invoice.
    m.Emisor.NIF = DatoEmpresaContable(NumeroDocumento, QStringLiteral("CIF"));
    m.Emisor.Nombre = DatoEmpresaContable(NumeroDocumento, QStringLiteral("RazonSocial"));

    // 7: the recipient, of an invoice that is not simplified.
    if (!m.Cabecera.EsFacturaSimplificada) {
        if (nifEspanol && !cif.isEmpty()) {
            if (causaExencion == u"E5")
                m.Destinatario.IdOtro = TIdOtro{pais, QStringLiteral("02"), cif};
            else
                m.Destinatario.NIF = cif;
        } else {
            m.Destinatario.IdOtro = TIdOtro{pais, QStringLiteral("0") + claveId, nifEspanol ? QString() : cif.left(20)};
        }
        if (EsFacturaContable) {
            m.Destinatario.Nombre = Texto(Fila, QStringLiteral("Nombre"));
            if (m.Destinatario.Nombre.isEmpty())
                m.Destinatario.Nombre = Texto(Fila, QStringLiteral("RazonSocialCuenta"));
            if (m.Destinatario.Nombre.isEmpty())
                m.Destinatario.Nombre = Texto(Fila, QStringLiteral("TituloCuenta"));
        } else {
            m.Destinatario.Nombre = Texto(Fila, QStringLiteral("RazonSocial"));
            if (m.Destinatario.Nombre.isEmpty())
                m.Destinatario.Nombre = Texto(Fila, QStringLiteral("Nombre"));
            m.Destinatario.CodPostal = Texto(Fila, QStringLiteral("CodigoPostal"));
            m.Destinatario.Direccion = Texto(Fila, QStringLiteral("Direccion"));
        }
    }

    // 8: third party and numbering.
    m.EsEmitidaPorTerceros = Texto(Fila, QStringLiteral("EsFacturaTerceros")) == u"SI";
    if (m.EsEmitidaPorTerceros) {
        m.Cabecera.NumFactura = Texto(Fila, QStringLiteral("NumeroFacturaAuxiliar")).trimmed();
    } else {
        const QString numero = EsFacturaContable
                                   ? QString::number(NumeroDocumento)
                                   : QString::number(Numero(Fila, QStringLiteral("NumeroFactura")).ToInt64());
        std::tie(m.Cabecera.NumSerie, m.Cabecera.NumFactura) = SerieYNumero(serie, numero);
    }

    // 9: dates.
    m.Cabecera.FechaExpedicion = FechaDeValor(Columna(Fila, QStringLiteral("Fecha")));
    if (!EsFacturaContable)
        m.Cabecera.HoraExpedicion = HoraDe(Columna(Fila, QStringLiteral("Hora")));

    // 10: the rectified invoices.
    if (!rectificadas.isEmpty()) {
        TRectificada r;
        r.Codigo = claveTipoFactura;
        r.Tipo = Texto(Fila, QStringLiteral("TipoFacturaRectificativa")) == u"Diferencias" ? QStringLiteral("I")
                                                                                           : QStringLiteral("S");
        QStringList numeros = NumerosRectificados(rectificadas);
        std::sort(numeros.begin(), numeros.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        numeros.erase(
            std::unique(numeros.begin(), numeros.end(),
                        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
            numeros.end());
        const QString columnas =
            QStringLiteral("SELECT Fecha, (BaseImponible1 + BaseImponible2 + BaseImponible3) AS BaseRectificada, "
                           "(ImporteIVA1 + ImporteIVA2 + ImporteIVA3) AS CuotaRectificada, "
                           "(ImporteRgo1 + ImporteRgo2 + ImporteRgo3) AS RecargoRectificada, Cambio ");
        for (const QString &numero : numeros) {
            QVariantMap rectificada;
            if (!EsFacturaContable)
                rectificada = ventas::Fila(columnas + QStringLiteral("FROM FACTURA WHERE NumeroFactura = ?"), {numero});
            else if (numero.contains(u'/'))
                rectificada =
                    ventas::Fila(columnas + QStringLiteral("FROM EMITIDA WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                                 {numero.section(u'/', 0, 0), numero.section(u'/', 1)});
            else
                rectificada =
                    ventas::Fila(columnas + QStringLiteral("FROM EMITIDA WHERE NumeroDocumento = ?"), {numero});
            if (rectificada.isEmpty())
                throw EFacturaFiscalError(QStringLiteral("'' is not a valid date"));
            TDetalleRectificada d;
            d.Cabecera.FechaExpedicion = FechaDeValor(rectificada.value(QStringLiteral("Fecha")));
            if (r.Tipo == u"S") {
                const Decimal cambioRectificada = Importe(rectificada.value(QStringLiteral("Cambio")));
                r.BaseRectificada += ModuloDatos->ValorAlCambio(
                    Importe(rectificada.value(QStringLiteral("BaseRectificada"))), cambioRectificada);
                r.CuotaRectificada += ModuloDatos->ValorAlCambio(
                    Importe(rectificada.value(QStringLiteral("CuotaRectificada"))), cambioRectificada);
                r.RecargoRectificada += ModuloDatos->ValorAlCambio(
                    Importe(rectificada.value(QStringLiteral("RecargoRectificada"))), cambioRectificada);
            }
            std::tie(d.Cabecera.NumSerie, d.Cabecera.NumFactura) =
                SerieYNumero(ModuloDatos->GetSerie(NumeroEntero(numero), QStringLiteral("Facturas")), numero);
            if (m.EsEmitidaPorTerceros)
                d.Cabecera.NumFactura =
                    ventas::Fila(QStringLiteral("SELECT NumeroFacturaAuxiliar FROM FACTURA WHERE NumeroFactura = ?"),
                                 {d.Cabecera.NumFactura})
                        .value(QStringLiteral("NumeroFacturaAuxiliar"))
                        .toString();
            r.Detalle << d;
        }
        m.Rectificada = r;
    }

    // 11: operation date, lines and description.
    QDate fechaReferencia;
    if (EsFacturaContable) {
        const QDate operacion = FechaDeValor(Columna(Fila, QStringLiteral("FechaOperacion")));
        if (operacion.isValid() && operacion > QDate(1899, 12, 30) && operacion != m.Cabecera.FechaExpedicion)
            m.Datos.FechaOperacion = operacion;
        m.Datos.Descripcion = Texto(Fila, QStringLiteral("DescripcionOperacion"));
        fechaReferencia = operacion;
    } else {
        m.Datos.FechaOperacion = MDFacturacion ? MDFacturacion->FechaUltimaOperacion(NumeroDocumento) : QDate();
        fechaReferencia = m.Datos.FechaOperacion;
        for (const TLineaDetalleTicketBAI &l : GetLineasDetalleParaTicketBAI(NumeroDocumento)) {
            m.Datos.Detalle << TDetalleFactura{l.Descripcion, l.Cantidad, l.PrecioSinIVA, l.ImporteDescuentoSinIVA,
                                               l.ImporteTotalConIVA};
            m.Datos.Descripcion += l.Descripcion + u',';
        }
    }

    // 12 and 13: cost base and total.
    if (origen == u"REGE")
        for (const TGrupoIVA &g : grupos)
            if (!g.TipoIVA.IsZero())
                m.Datos.BaseImponibleACoste += g.Base;
    if (EsFacturaContable) {
        static const QStringList sinCuota{QStringLiteral("Intracomunitario"), QStringLiteral("Inversion SP"),
                                          QStringLiteral("Autofactura"), QStringLiteral("Plaza-Exenta"),
                                          QStringLiteral("Intracomunitario SP")};
        for (const TGrupoIVA &g : grupos) {
            m.Datos.ImporteTotal += g.Base;
            if (!sinCuota.contains(origen))
                m.Datos.ImporteTotal += g.CuotaIVA + g.CuotaRgo;
        }
        if (noSujeta > 0 && noSujeta <= 3)
            m.Datos.ImporteTotal +=
                convertir(Numero(Fila, QStringLiteral("BaseImponible") + QString::number(noSujeta)));
    } else {
        m.Datos.ImporteTotal = convertir(Numero(Fila, QStringLiteral("TotalFactura")));
        m.Datos.RetencionSoportada = convertir(Numero(Fila, QStringLiteral("ImporteRetencionIRPF")));
    }

    // 14: the special-regime key.
    const QString regimen = RegimenIva();
    QString clave = QStringLiteral("01");
    if (funcionSerie == u"Facturas Clave R.Especial 15")
        clave = QStringLiteral("15");
    else if (regimen == u"Recargo de Equivalencia")
        clave = QStringLiteral("51");
    else if (regimen == u"Simplificado")
        clave = QStringLiteral("52");
    else if (origen == u"Plaza-Exenta")
        clave = QStringLiteral("08");
    else if (origen == u"REGE")
        clave = QStringLiteral("06");
    else if (origen == u"Extracomunitario")
        clave = noSujeta <= 0 ? QStringLiteral("02") : QStringLiteral("01");
    else if (origen == u"Extracomunitario SP")
        clave = QStringLiteral("01");
    else if (origen == u"Nacional" && causaExencion == u"E3")
        clave = QStringLiteral("02");
    else if (Texto(Fila, QStringLiteral("VentanillaUnicaIVA")) == u"SI")
        clave = QStringLiteral("17");
    else if (Texto(Fila, QStringLiteral("ClaveRegimenIVA")) == u"19")
        clave = QStringLiteral("19");
    if (!EsFacturaContable) {
        const QString explicita = Texto(Fila, QStringLiteral("ClaveRegimenIVA"));
        if (regimen == u"IVA de Caja" && origen == u"Nacional")
            clave = QStringLiteral("07");
        else if (!explicita.isEmpty())
            clave = explicita;
    } else if (Texto(Fila, QStringLiteral("IvaCaja")) == u"SI") {
        clave = QStringLiteral("07");
    } else if (Texto(Fila, QStringLiteral("TipoFuncionCuenta")) == u"Arrendamiento" &&
               !Texto(Fila, QStringLiteral("SituacionInmuebleCuenta")).isEmpty()) {
        QVariantMap conRetencion;
        try {
            conRetencion = ventas::Fila(
                QStringLiteral(
                    "SELECT CodigoCuenta FROM APUNTE WHERE NumeroAsiento = ? AND Ejercicio = ? AND CodigoCuenta = ?"),
                {Columna(Fila, QStringLiteral("NumeroAsiento")), Columna(Fila, QStringLiteral("Ejercicio")),
                 tributario::ConContabilidad(
                     [](TMDContabilidad &C) { return C.ParametrosCodigoCuentaHPAcreedIRPF(); })});
        } catch (const sql::SqlError &) {
        }
        clave = conRetencion.isEmpty() ? QStringLiteral("12") : QStringLiteral("11");
    }
    m.Datos.Clave = clave;

    // 15 to 17: the breakdown.
    TDesglose desglose;
    if (!grupos.isEmpty()) {
        TSujeta sujeta;
        const bool inversion = origen.contains(QLatin1String(" SP"));
        for (const TGrupoIVA &g : grupos) {
            const bool exenta = !g.Base.IsZero() && g.CuotaIVA.IsZero() && !causaExencion.isEmpty() &&
                                fechaReferencia.isValid() && fechaReferencia >= QDate(2024, 10, 1) &&
                                claveTipoFactura != u"R2" && !inversion;
            if (exenta) {
                sujeta.Exenta = TExenta{causaExencion, g.Base};
                continue;
            }
            if (!sujeta.NoExenta)
                sujeta.NoExenta = TNoExenta{inversion ? QStringLiteral("S2") : QStringLiteral("S1"), {}};
            TDetalleNoExenta d{g.Base, g.TipoIVA, g.CuotaIVA, {}, {}};
            if (!g.CuotaRgo.IsZero()) {
                d.TipoRecargoEquivalencia = g.TipoRgo;
                d.CuotaRecargoEquivalencia = g.CuotaRgo;
            }
            sujeta.NoExenta->Detalle << d;
        }
        desglose.Sujeta = sujeta;
    }
    if (noSujeta > 0 && noSujeta <= 3) {
        const Decimal base = Numero(Fila, QStringLiteral("BaseImponible") + QString::number(noSujeta));
        QString causa = Texto(Fila, QStringLiteral("CausaBaseNoSujeta"));
        if (causa.isEmpty())
            causa = base.IsZero() ? QStringLiteral("OT") : QStringLiteral("RL");
        desglose.NoSujeta = TNoSujeta{causa, convertir(base)};
    }
    const bool porOperacion = origen.contains(QLatin1String("Intracomunitario")) ||
                              origen.contains(QLatin1String("Extracomunitario")) || !nifEspanol || cif.startsWith(u'N');
    if (porOperacion) {
        TDesgloseOperacion operacion;
        (EsFacturaServicios ? operacion.Servicio : operacion.Entrega) = desglose;
        m.Datos.DesgloseOperacion = operacion;
    } else {
        m.Datos.DesgloseFactura = desglose;
    }
    return m;
}

} // namespace qvn
