// The partners of the company on the Gaia Net Exchange platform without a
// window: every customer and supplier with its platform state and the
// orders, delivery notes and invoices exchanged with it in a date range, the
// state's colour class, and the totals by state of the rows shown.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qvn {

struct TRelacionGNE
{
    QString Relacion; // "Cliente" or "Proveedor"
    int Codigo = 0;
    QString Nombre, CIF, EstadoGNE;
    QDateTime FechaEstadoGNE;
    int Pedidos = 0, Albaranes = 0, Facturas = 0;
};

// 3 active ("V"), 2 passive ("A"), 1 not on the platform; case ignored.
int ColorEstadoGNE(const QString &EstadoGNE);

// Every customer and supplier, with its documents dated from Desde to Hasta
// (whole days). A document table this company lacks counts none.
QList<TRelacionGNE> RelacionesGaiaNet(const QDate &Desde, const QDate &Hasta);

// The totals of one state (or all): partners and documents.
struct TTotalGNE
{
    int Relaciones = 0, Pedidos = 0, Albaranes = 0, Facturas = 0;
    int Documentos() const { return Pedidos + Albaranes + Facturas; }
    void Sumar(int P, int A, int F)
    {
        ++Relaciones;
        Pedidos += P;
        Albaranes += A;
        Facturas += F;
    }
};

} // namespace qvn
