// What the production units share: how a work report's key is matched, how
// stored figures are read as exact numbers, the silent stop of a production
// service and the capture of the ledger's reason for a refusal.
#pragma once

#include "MDProduccion.h"

#include <genew/data/Mensajes.h>
#include <platform/base/Exception.h>

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace qvn::sql {
class Statement;
}

namespace qvn::produccion {

// A stored number as an exact one; 0 for Null or what is not a number.
Decimal Cifra(const QVariant &Valor);
// What a material-report line is worth in costs, from the columns Cantidad,
// Importe, the movement's Importe and the material's PrecioStandard of its
// row (in that order from column 0): the movement's amount, the line's own
// when it has one, the standard price under standard costing.
Decimal ValorLineaMaterial(const sql::Statement &Linea, bool PrecioStandard);
// A / B at the scale of unit costs (trailing zeros dropped); 0 when B is 0.
Decimal Cociente(const Decimal &A, const Decimal &B);
// The date at midnight, and the time of day on 30/12/1899 cut to whole seconds.
QDateTime Dia(const QDateTime &Fecha);
QDateTime HoraDelDia(const QDateTime &Hora);
// The condition on a report's key columns (with Prefijo before each name)
// and its values: the time matches within its whole second.
QString CondicionClave(const QString &Prefijo = {});
QVariantList ValoresClave(const TClaveParte &Clave);

// Runs a service as one unit of work joined to the caller's: false, its
// reason (an EAbortProduccion's text or the database's) shown, undoes it.
bool EnUnidad(const std::function<bool()> &Servicio);

// The values of Fila whose names are columns of Tabla: what a new row copies
// of the equally named fields of another.
QVariantMap CamposDeTabla(const QVariantMap &Fila, const QString &Tabla);
// Stores a new row with its values bound; raises when it cannot.
void InsertarFila(const QString &Tabla, const QVariantMap &Campos);
// Stores a new row under the table's next number in ColumnaNumero (moving
// past a number another workstation takes meanwhile, a bounded number of
// times): the number, or 0 when it could not be stored.
int InsertarNumerado(const QString &Tabla, const QString &ColumnaNumero, QVariantMap Campos);

// The stop of a posting step: its text is the failure's reason.
class EAbortProduccion : public EAbort
{
public:
    explicit EAbortProduccion(const QString &Texto) : texto_(Texto), utf8_(Texto.toUtf8()) {}
    const char *what() const noexcept override { return utf8_.constData(); }
    const QString &Texto() const { return texto_; }

private:
    QString texto_;
    QByteArray utf8_;
};

// While one lives, the warnings a service shows are kept instead (its
// questions still reach the user): the ledger's reason for a refusal, told
// once after the caller's own text.
class TMotivoAlmacen : public IServicioMensajes
{
public:
    TMotivoAlmacen();
    ~TMotivoAlmacen() override;
    TMotivoAlmacen(const TMotivoAlmacen &) = delete;
    TMotivoAlmacen &operator=(const TMotivoAlmacen &) = delete;

    QString Motivo() const { return motivo_.trimmed(); }

    void Mensaje(const QString &tipo, const QString &texto, QString &respuesta, const QString &valorDefecto) override;
    QString GradoSilencioProceso() const override;
    QString MensajeProceso() const override { return motivo_; }
    void SetMensajeProceso(const QString &texto) override { motivo_ = texto; }

private:
    IServicioMensajes *anterior_;
    QString motivo_;
};

} // namespace qvn::produccion
