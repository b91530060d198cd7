// The fiscal model of one issued invoice (TFacturaFiscal): who issued it and
// to whom, its series and number, its rectification, its lines, totals,
// special-regime key and tax breakdown, already decided, so that every tax
// writer (TicketBAI, LROE, invoice records) maps it property by property.
// Amounts are exact, in the company's base currency; an absent part is an
// empty optional.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

struct TIdOtro
{
    QString CodPais;
    QString IdType;
    QString Id;
};

struct TSujeto
{
    QString NIF;
    std::optional<TIdOtro> IdOtro;
    QString Nombre;
    QString CodPostal;
    QString Direccion;
};

struct TCabecera
{
    QString NumSerie;
    QString NumFactura;
    QDate FechaExpedicion;
    QTime HoraExpedicion;
    bool EsFacturaSimplificada = false;
};

struct TDetalleRectificada
{
    TCabecera Cabecera; // NumSerie, NumFactura and FechaExpedicion
};

struct TRectificada
{
    QString Codigo;
    QString Tipo; // "S" substitution, "I" by differences
    QList<TDetalleRectificada> Detalle;
    Decimal BaseRectificada;
    Decimal CuotaRectificada;
    Decimal RecargoRectificada;
};

struct TDetalleFactura
{
    QString Descripcion;
    Decimal Cantidad;
    Decimal PrecioSinIVA;
    Decimal ImporteDtosSinIVA;
    Decimal ImporteTotalConIVA;
};

struct TExenta
{
    QString Causa;
    Decimal BaseImponible;
};

struct TDetalleNoExenta
{
    Decimal BaseImponible;
    Decimal TipoImpositivo;
    Decimal CuotaImpuesto;
    Decimal TipoRecargoEquivalencia;
    Decimal CuotaRecargoEquivalencia;
};

struct TNoExenta
{
    QString Tipo; // "S1", or "S2" under reverse charge
    QList<TDetalleNoExenta> Detalle;
};

struct TSujeta
{
    std::optional<TExenta> Exenta;
    std::optional<TNoExenta> NoExenta;
};

struct TNoSujeta
{
    QString Causa;
    Decimal Importe;
};

struct TDesglose
{
    std::optional<TSujeta> Sujeta;
    std::optional<TNoSujeta> NoSujeta;
};

struct TDesgloseOperacion
{
    std::optional<TDesglose> Entrega;
    std::optional<TDesglose> Servicio;
};

struct TDatosFactura
{
    QDate FechaOperacion; // null: none
    QString Descripcion;
    QList<TDetalleFactura> Detalle;
    Decimal ImporteTotal;
    Decimal BaseImponibleACoste;
    Decimal RetencionSoportada;
    QString Clave;
    // Exactly one of the two is set.
    std::optional<TDesglose> DesgloseFactura;
    std::optional<TDesgloseOperacion> DesgloseOperacion;
};

struct TFacturaFiscal
{
    TSujeto Emisor;
    TSujeto Destinatario;
    bool EsEmitidaPorTerceros = false;
    std::optional<TRectificada> Rectificada;
    TCabecera Cabecera;
    TDatosFactura Datos;
};

} // namespace qvn
