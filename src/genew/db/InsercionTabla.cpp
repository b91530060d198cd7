/*
 * Prepares one parameterised INSERT over the data fields of a table and runs it once for each row.
 * The constructor fixes the column order, and that position serves as parameter index and as index
 * into columnas_. Poner converts and binds a value, Grabar executes. Bound values carry over to
 * the next row, so Vaciar goes between rows that must not inherit them.
 */
#include "InsercionTabla.h"

#include "QVNDatabase.h"
#include "QVNTable.h"
#include "VacioTipado.h"

#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>

namespace qvn {

namespace {

sql::Connection &ConexionDeTabla(TQVNTable &Tabla)
{
    TQVNDatabase *base = Tabla.Database();
    // Raising here keeps the dereference below from meeting a null connection.
    if (!base || !base->Conexion())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return *base->Conexion();
}

} // namespace

TInsercionTabla::TInsercionTabla(TQVNTable &Tabla) : TInsercionTabla(Tabla, ConexionDeTabla(Tabla))
{}

TInsercionTabla::TInsercionTabla(TQVNTable &Tabla, sql::Connection &Conexion)
{
    QStringList columnas, marcas;
    // Fields of other kinds, such as calculated ones, are left out because the INSERT names stored
    // columns.
    for (TField *campo : Tabla.FieldList())
        if (campo->FieldKind() == TFieldKind::fkData) {
            posiciones_.insert(campo->FieldName(), int(columnas_.size()));
            columnas_.push_back({campo->FieldName(), campo->DisplayName(), campo->DataType(), campo->Size(),
                                 VacioTipado(campo->DataType())});
            columnas << u'[' + campo->FieldName() + u']';
            marcas << QStringLiteral("?");
        }
    insercion_ = Conexion.Prepare(QStringLiteral("INSERT INTO ") + Tabla.TableName() + QStringLiteral(" (") +
                                  columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                  marcas.join(QStringLiteral(", ")) + u')');
    // Binds every parameter at once, so a row can be written with only some columns put.
    Vaciar();
}

TInsercionTabla::~TInsercionTabla() = default;

int TInsercionTabla::Posicion(const QString &Campo) const
{
    // The exact spelling costs one hash lookup; the scan serves other capitals.
    if (const auto posicion = posiciones_.constFind(Campo); posicion != posiciones_.cend())
        return *posicion;
    // Spelt otherwise: found as the component finds it.
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].Nombre.compare(Campo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TInsercionTabla::Poner(const QString &Campo, const QVariant &Valor)
{
    const int posicion = Posicion(Campo);
    if (posicion < 0)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(Campo));
    Poner(posicion, Valor);
}

void TInsercionTabla::Poner(int Posicion, const QVariant &Valor)
{
    // Posicion is used unchecked: a -1 from the lookup must be stopped by the caller, as the
    // overload by name does.
    const TColumna &c = columnas_[size_t(Posicion)];
    const QVariant convertido = TField::CoerceTo(c.Tipo, c.Longitud, c.Titulo, Valor);
    insercion_->Bind(Posicion, VacioAlGrabar(c.Tipo, convertido) ? c.Vacio : convertido);
}

void TInsercionTabla::Vaciar()
{
    for (size_t i = 0; i < columnas_.size(); ++i)
        insercion_->Bind(int(i), columnas_[i].Vacio);
}

void TInsercionTabla::Grabar()
{
    insercion_->Execute();
}

} // namespace qvn
