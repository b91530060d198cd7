/*
 * Compares rows written by TInsercionTabla with rows written by the table component, using two
 * tables of the same layout. For each value the component goes first, and its acceptance or
 * refusal sets what the insertion must do. Both stored rows are then read back by id as text and
 * must be equal.
 */
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/Decimal.h>
#include <support/datos/CarpetaDatos.h>

#include <QDateTime>
#include <limits>

using namespace qvn;
using qvn::test::CarpetaDatosTest;

namespace {

class InsercionTablaTest : public CarpetaDatosTest
{
protected:
    void SetUp() override
    {
        for (const char *tabla : {"POR_COMPONENTE", "POR_INSERCION"})
            Empresa(QStringLiteral("CREATE TABLE %1 (Id INT NOT NULL, Texto VARCHAR(5) NULL, Nota TEXT NULL, "
                                   "Entero SMALLINT NULL, Cifra FLOAT NULL, Fecha DATETIME NULL, "
                                   "CONSTRAINT %1_Clave1 PRIMARY KEY (Id))")
                        .arg(QLatin1String(tabla)));
    }

    // The table is returned open and has forma as its owner, so callers do not delete it.
    TQVNTable *Tabla(const QString &Nombre)
    {
        auto *t = new TQVNTable(&forma);
        t->SetDatabaseName("QVNPDX");
        t->SetTableName(Nombre);
        t->Open();
        return t;
    }

    // A row as stored: each column's type and value (texts join with "+" in the engine's dialect).
    QString Fila(const QString &Tabla, int Id)
    {
        // typeof tells a NULL from an empty text and an integer from a real, which the value alone
        // could hide. IFNULL is needed because one NULL would turn the whole joined text into
        // NULL.
        QStringList columnas;
        for (const char *columna : {"Texto", "Nota", "Entero", "Cifra", "Fecha"})
            columnas << QStringLiteral("typeof(%1) + ':' + IFNULL(CAST(%1 AS TEXT), '-')").arg(QLatin1String(columna));
        return EscalarEmpresa(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(" + '|' + ")) +
                              QStringLiteral(" FROM %1 WHERE Id = %2").arg(Tabla).arg(Id))
            .toString();
    }

    TComponent forma;
};

} // namespace

// Each value is written as the table component writes it: converted to its
// column (or refused as the component refuses it), and a column left without
// one (or with an infinite number) takes its type's empty value; a row's
// columns not put again keep the last value.
TEST_F(InsercionTablaTest, RowsAreWrittenAsTheComponentWritesThem)
{
    // Each case fills one column besides Id, so the others show what is stored for a column left
    // without a value. "recortado" has nine characters for a column of five.
    const struct
    {
        const char *Columna;
        QVariant Valor;
    } casos[] = {
        {"Texto", QStringLiteral("abc")},
        {"Texto", QStringLiteral("recortado")},
        {"Texto", QString()},
        {"Texto", QStringLiteral("")},
        {"Texto", 12.5},
        {"Nota", QStringLiteral("línea 1\r\nlínea 2")},
        {"Nota", QVariant()},
        {"Entero", QStringLiteral("42")},
        {"Entero", QStringLiteral(" ")},
        {"Entero", 7.0},
        {"Cifra", Decimal::FromUnits(12345, 3).ToVariant()},
        {"Cifra", Decimal::FromUnits(-5, 0).ToVariant()},
        {"Cifra", std::numeric_limits<double>::infinity()},
        {"Cifra", QStringLiteral("")},
        {"Cifra", 2},
        {"Fecha", QDateTime(QDate(2026, 3, 1), QTime(10, 30))},
        {"Fecha", QDateTime()},
        {"Fecha", QVariant()},
    };
    TQVNTable *componente = Tabla(QStringLiteral("POR_COMPONENTE"));
    TQVNTable *destino = Tabla(QStringLiteral("POR_INSERCION"));
    // One object serves all the cases, so values put for one row are still there for the next
    // until Vaciar is called.
    TInsercionTabla insercion(*destino, *database->Conexion());
    int id = 0;
    for (const auto &c : casos) {
        ++id;
        componente->Append();
        componente->FieldByName(QStringLiteral("Id"))->SetValue(id);
        bool rechazado = false;
        try {
            componente->FieldByName(QLatin1String(c.Columna))->SetValue(c.Valor);
        } catch (const std::exception &) {
            // A refusal is not a failure here: it becomes what the insertion is expected to do as
            // well. The row is still posted, without that value.
            rechazado = true;
        }
        componente->Post();
        // Without this, the column put in the previous case would be written again and the rows
        // would differ.
        insercion.Vaciar();
        insercion.Poner(QStringLiteral("Id"), id);
        if (rechazado)
            EXPECT_ANY_THROW(insercion.Poner(insercion.Posicion(QLatin1String(c.Columna)), c.Valor)) << id;
        else
            insercion.Poner(insercion.Posicion(QLatin1String(c.Columna)), c.Valor);
        insercion.Grabar();
        EXPECT_EQ(Fila(QStringLiteral("POR_INSERCION"), id), Fila(QStringLiteral("POR_COMPONENTE"), id))
            << c.Columna << ' ' << qPrintable(c.Valor.toString());
    }

    // Vaciar is deliberately not called: row 19 must repeat the columns of row 18, the last case.
    // Fila does not read Id, so the two can be compared.
    insercion.Poner(QStringLiteral("id"), ++id);
    insercion.Grabar();
    EXPECT_EQ(Fila(QStringLiteral("POR_INSERCION"), id), Fila(QStringLiteral("POR_INSERCION"), id - 1))
        << "a name spelt otherwise is the column; the rest keep their values";
    // Looking up an unknown column gives -1, whereas putting a value by that name throws.
    EXPECT_EQ(insercion.Posicion(QStringLiteral("Ninguna")), -1);
    EXPECT_THROW(insercion.Poner(QStringLiteral("Ninguna"), 1), EDatabaseError);
    // 100000 does not fit a SMALLINT, whose largest value is 32767.
    EXPECT_ANY_THROW(insercion.Poner(insercion.Posicion(QStringLiteral("Entero")), 100000));
}
