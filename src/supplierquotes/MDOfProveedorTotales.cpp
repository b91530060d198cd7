/*
 * Works out the totals of a supplier offer inside a SQL function and reads them back into the
 * module's totals structure. CalculaTotalesOferta runs a SELECT on the function; the engine calls
 * back into TextoTotalesOfertaProveedor, which reads header and lines, runs the shared document
 * calculation and returns name=value text. LeerTotalesOfertaProveedor turns that text into fields
 * again. Both directions walk CamposTotalesOferta, so writer and reader agree on the names.
 * RegistrarFuncionTotalesOfertaProveedor has to run before the first SELECT that uses the
 * function.
 */
#include "MDOfProveedor.h"
#include "TotalesOfertaProveedor.h"

#include <documentos/TotalesDocumento.h>
#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>

namespace qvn {

namespace {

// A value that yields no Decimal, such as a NULL discount, counts as a default Decimal, so the
// calculation needs no null checks.
Decimal CifraOfertaProveedor(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

} // namespace

QString TextoTotalesOfertaProveedor(sql::Connection &Conexion, int NumeroOferta)
{
    const QVariantMap Cabecera = bd::Fila(
        QStringLiteral("SELECT P.DtoComercial, P.DtoEspecial, P.DtoPPago, P.RgoFinanciacion, P.Cambio, M.Decimales, "
                       "(SELECT TOP 1 G.DtosCascadaCompra FROM PARAGENE G) AS Cascada, (SELECT TOP 1 "
                       "G.IVARgoFinanciacionCompra FROM PARAGENE G) AS IVARgo FROM OFERTAP P LEFT JOIN MONEDA M ON "
                       "M.Codigo = P.CodigoMoneda WHERE P.NumeroOferta = ?"),
        {NumeroOferta}, Conexion);
    if (Cabecera.isEmpty())
        return {};
    TDocumentoTotales D;
    D.Existe = true;
    D.Documento.DtoComercial = CifraOfertaProveedor(Cabecera.value(QStringLiteral("DtoComercial")));
    D.Documento.DtoEspecial = CifraOfertaProveedor(Cabecera.value(QStringLiteral("DtoEspecial")));
    D.Documento.DtoPPago = CifraOfertaProveedor(Cabecera.value(QStringLiteral("DtoPPago")));
    D.Documento.RgoFinanciacion = CifraOfertaProveedor(Cabecera.value(QStringLiteral("RgoFinanciacion")));
    D.Cambio = CifraOfertaProveedor(Cabecera.value(QStringLiteral("Cambio")));
    const QVariant Decimales = Cabecera.value(QStringLiteral("Decimales"));
    // The LEFT JOIN leaves Decimales null when the offer's currency has no MONEDA row, and 2 is
    // then used. A currency stored with 0 decimals keeps its 0.
    D.Parametros.Decimales = Decimales.isNull() || !Decimales.isValid() ? 2 : Decimales.toInt();
    // The fields are named for sales but take the purchase settings read from PARAGENE.
    D.Parametros.DtosCascadaVenta = Cabecera.value(QStringLiteral("Cascada")).toString();
    D.Parametros.IVARgoFinanciacionVenta = Cabecera.value(QStringLiteral("IVARgo")).toString();
    bd::Recorrer(
        QStringLiteral("SELECT Linea, Importe, PorcentajeIVA, PorcentajeRgo FROM LOFERTAP WHERE NumeroOferta = ? ORDER "
                       "BY Linea"),
        {NumeroOferta},
        [&](const sql::Statement &Fila) {
            // Values are read by position, so this order must follow the SELECT list.
            D.Documento.Lineas.append({Fila.Value(0).toInt(), CifraOfertaProveedor(Fila.Value(1)),
                                       CifraOfertaProveedor(Fila.Value(2)), CifraOfertaProveedor(Fila.Value(3))});
        },
        Conexion);
    const TFigurasTotales F =
        FigurasTotalesDocumento(D, CalcularBasesImponibles(D.Documento, D.Parametros), false, ValorAlCambio);
    // Filled by position: the order must match the declaration of TTotalesOferta, or amounts land
    // in the wrong total.
    const TMDOfProveedor::TTotalesOferta T{F.ImporteDtoComercial,
                                           F.ImporteDtoEspecial,
                                           F.ImporteDtoPPago,
                                           F.ImporteRgoFinanciacion,
                                           F.Subtotal,
                                           F.BaseImponible,
                                           F.Impuestos,
                                           F.Total};
    QString Texto;
    for (const auto &[Nombre, Campo] : CamposTotalesOferta)
        Texto += QString::fromLatin1(Nombre) + QLatin1Char('=') + (T.*Campo).ToString() + QStringLiteral("\r\n");
    return Texto;
}

void RegistrarFuncionTotalesOfertaProveedor()
{
    // The static's initializer runs once, so repeated calls register the function a single time.
    static const bool Registrada = [] {
        sql::Registry::RegisterReadingScalarFunction(
            QStringLiteral("fnZembro_CalculaTotalesOfertaProveedor"), 2,
            [](sql::Connection &Conexion, const QVariantList &Argumentos) -> QVariant {
                bool Ok = false;
                // Text that is no integer gives a null string without touching the tables; " 15 "
                // is trimmed and read as 15.
                const int Numero = Argumentos.value(0).toString().trimmed().toInt(&Ok);
                return Ok ? TextoTotalesOfertaProveedor(Conexion, Numero) : QString();
            });
        return true;
    }();
    Q_UNUSED(Registrada);
}

TMDOfProveedor::TTotalesOferta LeerTotalesOfertaProveedor(const QString &Texto)
{
    const QHash<QString, Decimal> Valores = LeerTextoTotales(Texto);
    TMDOfProveedor::TTotalesOferta T;
    // Names are looked up in lower case, and one absent from the text leaves a default Decimal.
    for (const auto &[Nombre, Campo] : CamposTotalesOferta)
        T.*Campo = Valores.value(QString::fromLatin1(Nombre).toLower());
    return T;
}

void TMDOfProveedor::CalculaTotalesOferta(int NumeroOferta, TTotalesOferta &TotalesOferta)
{
    // Number 0 returns early and leaves the caller's totals as they were, while a SQL error below
    // clears them.
    if (NumeroOferta == 0)
        return;
    try {
        TotalesOferta = LeerTotalesOfertaProveedor(
            bd::Valor(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesOfertaProveedor(?, ?)"),
                      {QString::number(NumeroOferta), QString()})
                .toString());
    } catch (const sql::SqlError &) {
        // Totals that cannot be read are shown as none, never as half a set.
        TotalesOferta = {};
    }
}

} // namespace qvn
