/*
 * Supplies the production services with exact figures, report-key matching, transactions, row
 * insertion and message capture. A service normally runs inside EnUnidad, where an exception or a
 * false result rolls back what it stored; the insert helpers build their SQL from a field map and
 * bind its values. CondicionClave and ValoresClave are two halves of one condition and must change
 * together. TMotivoAlmacen swaps itself in as the global message service for its lifetime.
 */
#include "FuncionesProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNComponents.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/DateTime.h>
#include <platform/sql/SqlEngine.h>

namespace qvn::produccion {

namespace {

// Unit costs keep this many decimals; amounts are rounded where they are booked.
constexpr int EscalaCoste = 10;

} // namespace

Decimal Cifra(const QVariant &Valor)
{
    // Without its trailing zeros: a stored number may carry many, and products add scales.
    return Decimal::FromVariant(Valor).value_or(Decimal()).Normalized();
}

Decimal ValorLineaMaterial(const sql::Statement &Linea, bool PrecioStandard)
{
    // Standard costing ignores both booked amounts: quantity 4 at standard price 2.5 is worth 10.
    if (PrecioStandard)
        return Cifra(Linea.Value(0)) * Cifra(Linea.Value(3));
    const Decimal propio = Cifra(Linea.Value(1));
    // A zero amount on the line counts as having none, and the movement's is taken.
    return propio.IsZero() ? Cifra(Linea.Value(2)) : propio;
}

Decimal Cociente(const Decimal &A, const Decimal &B)
{
    if (B.IsZero())
        return {};
    // 1 / 3 gives 0.3333333333, and 10 / 4 gives 2.5.
    return A.Divided(B, EscalaCoste).Normalized();
}

QDateTime Dia(const QDateTime &Fecha)
{
    return QDateTime(Fecha.date(), QTime(0, 0));
}

QDateTime HoraDelDia(const QDateTime &Hora)
{
    const QTime t = Hora.isValid() ? Hora.time() : QTime(0, 0);
    // 08:30:15.700 becomes 08:30:15 on the base date; an invalid time becomes midnight.
    return QDateTime(BaseDate(), QTime(t.hour(), t.minute(), t.second()));
}

QString CondicionClave(const QString &Prefijo)
{
    // The five placeholders follow the order of the list in ValoresClave. The time takes two of
    // them, as a half-open range.
    return Prefijo + QStringLiteral("CodigoOperario = ? AND ") + Prefijo + QStringLiteral("Fecha = ? AND ") + Prefijo +
           QStringLiteral("Hora >= ? AND ") + Prefijo + QStringLiteral("Hora < ? AND ") + Prefijo +
           QStringLiteral("NumeroParte = ?");
}

QVariantList ValoresClave(const TClaveParte &Clave)
{
    const QDateTime hora = HoraDelDia(Clave.Hora);
    // For 08:30:15 the range runs up to, but not including, 08:30:16, so a stored fraction of a
    // second still matches.
    return {Clave.CodigoOperario, Dia(Clave.Fecha), hora, hora.addSecs(1), Clave.NumeroParte};
}

// Runs a service as one unit of work: false (its reason shown) undoes it.
bool EnUnidad(const std::function<bool()> &Servicio)
{
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    QString fallo;
    // Stays false when the service throws, so even an exception without text is undone.
    bool correcto = false;
    try {
        correcto = Servicio();
    } catch (const EAbortProduccion &error) {
        fallo = error.Texto();
    } catch (const std::exception &error) {
        fallo = TextoExcepcion(error);
    }
    if (!fallo.isEmpty())
        MensajeAviso(fallo);
    if (!correcto || !fallo.isEmpty()) {
        transaccion.Deshacer();
        return false;
    }
    return transaccion.Finalizar();
}

QVariantMap CamposDeTabla(const QVariantMap &Fila, const QString &Tabla)
{
    QVariantMap campos;
    if (!ModuloDatos)
        return campos;
    // Names match regardless of case, and the result takes the table's spelling of them.
    for (const QString &columna : ModuloDatos->NombreCamposTabla(Tabla).split(u';', Qt::SkipEmptyParts))
        for (auto valor = Fila.cbegin(); valor != Fila.cend(); ++valor)
            if (valor.key().compare(columna, Qt::CaseInsensitive) == 0)
                campos.insert(columna, valor.value());
    return campos;
}

// The INSERT of the named columns, placeholders in their order.
static QString SentenciaInsercion(const QString &Tabla, const QStringList &Columnas)
{
    return QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + Columnas.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + QStringList(Columnas.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

void InsertarFila(const QString &Tabla, const QVariantMap &Campos)
{
    // The map gives keys and values in the same order, which keeps each value at its column's
    // placeholder.
    bd::Ejecutar(SentenciaInsercion(Tabla, Campos.keys()), Campos.values());
}

int InsertarNumerado(const QString &Tabla, const QString &ColumnaNumero, QVariantMap Campos)
{
    if (!ModuloDatos)
        return 0;
    // A number already in the fields is discarded; the column is then named first, ahead of the
    // ones whose values are passed.
    Campos.remove(ColumnaNumero);
    const QString resultado =
        ModuloDatos->DoInsertarRegistro(SentenciaInsercion(Tabla, QStringList{ColumnaNumero} + Campos.keys()),
                                        Campos.values(), 0, ModuloDatos->ContadorLinea(Tabla));
    bool ok = false;
    const int numero = resultado.toInt(&ok);
    return ok ? numero : 0;
}

// The previous service is saved before this one registers, so that the destructor can put it back.
// Nested instances must therefore end in reverse order of creation.
TMotivoAlmacen::TMotivoAlmacen() : anterior_(ServicioMensajes())
{
    RegistrarServicioMensajes(this);
}

TMotivoAlmacen::~TMotivoAlmacen()
{
    RegistrarServicioMensajes(anterior_);
}

void TMotivoAlmacen::Mensaje(const QString &tipo, const QString &texto, QString &respuesta, const QString &valorDefecto)
{
    // Types C and P go to the previous service. Without one, C is answered with the default and P
    // leaves the answer untouched.
    if (tipo == u"C" || tipo == u"P") {
        if (anterior_)
            anterior_->Mensaje(tipo, texto, respuesta, valorDefecto);
        else if (tipo == u"C")
            respuesta = valorDefecto;
        return;
    }
    // Successive texts are joined by a space: "A" then "B" gives "A B".
    motivo_ += (motivo_.isEmpty() ? QString() : QStringLiteral(" ")) + texto;
}

QString TMotivoAlmacen::GradoSilencioProceso() const
{
    return anterior_ ? anterior_->GradoSilencioProceso() : QString();
}

} // namespace qvn::produccion
