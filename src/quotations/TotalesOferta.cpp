/*
 * Works out a quotation's totals as key=value text and turns such text back into a record. The
 * registered SQL function parses its two arguments and hands them to TextoTotalesOferta, which
 * reads the document, calculates its tax bases and formats both. LeerTotalesOferta goes the other
 * way and finds each figure by key alone, so the key names tie the two directions together.
 */
#include "TotalesOferta.h"

#include <documentos/TotalesDocumento.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>

namespace qvn {

QString TextoTotalesOferta(sql::Connection &Conexion, int NumeroOferta, const QString &Opciones)
{
    static const TTablasTotales Tablas{QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"),
                                       QStringLiteral("NumeroOferta"), QStringLiteral("PARAOCLI"), false};
    const TDocumentoTotales D = LeerDocumentoTotales(Conexion, Tablas, NumeroOferta);
    // Nothing is calculated for a missing quotation; the caller gets an empty text.
    if (!D.Existe)
        return {};
    const TBasesImponibles B = CalcularBasesImponibles(D.Documento, D.Parametros);
    // The option is a case-sensitive substring test: "EnMonedaBase" may stand anywhere in
    // Opciones, but "enmonedabase" does not switch the conversion on.
    return TextoTotalesDocumento(D, B, QStringLiteral("TotalOferta"), QStringLiteral("RGO"),
                                 Opciones.contains(QLatin1String("EnMonedaBase")), ValorAlCambio);
}

TTotalesOferta LeerTotalesOferta(const QString &Texto)
{
    // The lookups below use lower-case names, so the keys of this hash have to be in lower case.
    const QHash<QString, Decimal> Valores = LeerTextoTotales(Texto);
    TTotalesOferta T;
    // The record's fields in their order, each under its own name.
    const std::pair<const char *, Decimal TTotalesOferta::*> Campos[] = {
        {"ImporteDtoComercial", &TTotalesOferta::ImporteDtoComercial},
        {"ImporteDtoEspecial", &TTotalesOferta::ImporteDtoEspecial},
        {"ImporteDtoPPago", &TTotalesOferta::ImporteDtoPPago},
        {"ImporteRgoFinanciacion", &TTotalesOferta::ImporteRgoFinanciacion},
        {"Subtotal", &TTotalesOferta::Subtotal},
        {"BaseImponible", &TTotalesOferta::BaseImponible},
        {"Impuestos", &TTotalesOferta::Impuestos},
        {"TotalOferta", &TTotalesOferta::TotalOferta},
        {"BaseImponible1", &TTotalesOferta::BaseImponible1},
        {"BaseImponible2", &TTotalesOferta::BaseImponible2},
        {"BaseImponible3", &TTotalesOferta::BaseImponible3},
        {"PorcentajeIVA1", &TTotalesOferta::PorcentajeIVA1},
        {"PorcentajeIVA2", &TTotalesOferta::PorcentajeIVA2},
        {"PorcentajeIVA3", &TTotalesOferta::PorcentajeIVA3},
        {"ImporteIVA1", &TTotalesOferta::ImporteIVA1},
        {"ImporteIVA2", &TTotalesOferta::ImporteIVA2},
        {"ImporteIVA3", &TTotalesOferta::ImporteIVA3},
        {"PorcentajeRGO1", &TTotalesOferta::PorcentajeRGO1},
        {"PorcentajeRGO2", &TTotalesOferta::PorcentajeRGO2},
        {"PorcentajeRGO3", &TTotalesOferta::PorcentajeRGO3},
        {"ImporteRGO1", &TTotalesOferta::ImporteRGO1},
        {"ImporteRGO2", &TTotalesOferta::ImporteRGO2},
        {"ImporteRGO3", &TTotalesOferta::ImporteRGO3},
        {"TotalPesoNeto", &TTotalesOferta::TotalPesoNeto},
    };
    // A field added to the record needs its own pair in Campos; without one it keeps its default
    // value whatever the text says.
    for (const auto &[Nombre, Campo] : Campos)
        T.*Campo = Valores.value(QString::fromLatin1(Nombre).toLower());
    return T;
}

void RegistrarFuncionTotalesOferta()
{
    // The static's initialiser runs at the first call only, so later calls do not register the
    // function again.
    static const bool Registrada = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesOferta"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                bool Ok = false;
                // Blanks around the number are dropped, so " 125 " reads as 125. A null, missing
                // or non-numeric argument leaves Ok false and the answer is an empty text, with no
                // query made.
                const int Numero = Argumentos.value(0).toString().trimmed().toInt(&Ok);
                return Ok ? TextoTotalesOferta(Conexion, Numero, Argumentos.value(1).toString()) : QString();
            });
        return true;
    }();
    Q_UNUSED(Registrada);
}

} // namespace qvn
