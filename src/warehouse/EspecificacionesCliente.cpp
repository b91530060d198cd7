/*
 * Decides when terms count as filled in and prepares new bands. The rule exists twice, in
 * ValorEspecificacionPresente for one value in memory and in SentenciaHayEspecificacion as SQL
 * over a whole row, so a change to one usually has to be made in the other.
 */
#include "EspecificacionesCliente.h"

#include <genew/data/Redondeo.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>

#include <QStringList>

namespace qvn {

bool ValorEspecificacionPresente(const QVariant &Valor)
{
    // A Null can still carry its column's type, so it is turned away before the type is examined.
    if (!Valor.isValid() || Valor.isNull())
        return false;
    switch (Valor.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return !Valor.toString().trimmed().isEmpty();
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // The zero date (30/12/1899) is how an emptied date is stored.
        const QDate dia = Valor.toDate();
        return dia.isValid() && dia != QDate(1899, 12, 30);
    }
    // Whatever converts to a number is judged as one, so a zero is absent; the rest is judged by
    // its text.
    default:
        if (const std::optional<Decimal> numero = Decimal::FromVariant(Valor))
            return !EsCero(*numero);
        return !Valor.toString().trimmed().isEmpty();
    }
}

QString SentenciaHayEspecificacion(const QString &Alias, bool Grupo)
{
    // Alias "E" gives "E.Version"; an empty one leaves the bare column name.
    const QString a = Alias.isEmpty() ? QString() : Alias + u'.';
    QStringList condiciones;
    const auto texto = [&](const char *Columna) {
        // Comparing NULL is never true in SQL, so a NULL column adds nothing and a row of NULLs
        // falls to 'NO'.
        condiciones << a + QString::fromLatin1(Columna) + QStringLiteral(" <> ''");
    };
    if (!Grupo) {
        texto("Descripcion");
        condiciones << QStringLiteral("CAST(") + a + QStringLiteral("DescripcionAmpliada AS VARCHAR(8000)) <> ''");
        for (const char *columna : {"CodigoAlternativo", "NumeroPlano", "Version"})
            texto(columna);
    }
    texto("CuentaVentas");
    texto("RangosPorLoteOptimo");
    if (!Grupo)
        texto("EsPrecioNeto");
    // ABS lets a negative figure count, such as a discount of -5, while the margin treats a
    // remainder like 0.000001 as zero.
    for (const char *numero : {"PrecioVenta", "DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision"})
        condiciones << QStringLiteral("ABS(") + a + QString::fromLatin1(numero) + QStringLiteral(") > 0.00001");
    return QStringLiteral("CASE WHEN ") + condiciones.join(QStringLiteral(" OR ")) +
           QStringLiteral(" THEN 'SI' ELSE 'NO' END");
}

void AsignarBandaPorDefecto(TDataSet *Banda)
{
    // The band must already be in insert or edit state, and posting it is left to the caller.
    Banda->FieldByName(QStringLiteral("DesdeFecha"))->SetAsDateTime(DesdeFechaBandaPorDefecto);
    Banda->FieldByName(QStringLiteral("HastaFecha"))->SetAsDateTime(HastaFechaBandaPorDefecto);
    Banda->FieldByName(QStringLiteral("DesdeCantidad"))->SetAsBCD(Decimal());
    Banda->FieldByName(QStringLiteral("HastaCantidad"))->SetAsBCD(HastaCantidadBandaPorDefecto);
}

int NumeroBanda(TQVNTable *Bandas)
{
    // Without the data module there is nothing to count with, so numbering starts at 1.
    return ModuloDatos ? ModuloDatos->ContadorLinea(Bandas, 1, -1, -1) : 1;
}

} // namespace qvn
