// A company with the warehouse module on a fresh data folder: ledger rows
// posted at given minutes of a day and read back by number.
#pragma once

#include <support/ImportePrueba.h>
#include <support/datos/ModuloFixture.h>

#include <genew/modulo/SesionAplicacion.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

namespace qvn::test {

// Opens the warehouse module over a test company and lets tests post stock movements and read back
// the MOVIMTO rows they leave. A test usually sets Parametros, adds articles, builds a movement
// with Mov and posts it with Post, whose returned number then identifies the row for Campo and
// Cifra. Balances and Figuras give the ledger as lines of text. These reads query the database
// directly, so they show what was stored and not what the module holds in memory.
inline QDateTime Momento(int Anio, int Mes, int Dia, int Hora = 0, int Minuto = 0)
{
    return QDateTime(QDate(Anio, Mes, Dia), QTime(Hora, Minuto));
}

// A terms lookup's answer as "a|b|c" (numbers normalised), "Null" for none.
inline QString TextoValores(const QVariant &Valor)
{
    if (!Valor.isValid())
        return QStringLiteral("Null");
    QStringList partes;
    for (const QVariant &v : Valor.toList()) {
        // Text is kept as it is even when it looks like a number, so a code "010" keeps its zeros,
        // while a numeric 2.50 becomes "2.5".
        const auto numero = Decimal::FromVariant(v);
        partes << (v.typeId() != QMetaType::QString && numero ? numero->Normalized().ToString() : v.toString());
    }
    return partes.join(u'|');
}

class AlmacenFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // A global setting given here by hand, before the module is created, so that it is in
        // place from its first use.
        SesionAplicacion.DecimalesMonedaBase = 2;
        RegistrarModulosAlmacen();
        almacen = std::make_unique<TMDAlmacen>();
    }
    // The module goes before the base class takes down what it works on.
    void TearDown() override
    {
        almacen.reset();
        ModuloFixture::TearDown();
    }

    // The parameter row with these columns set (the rest as a new row has them), re-read by the module.
    void Parametros(const QString &Asignaciones = {})
    {
        // The row is deleted and inserted again so that nothing set by an earlier call survives.
        // Asignaciones is the text of an SQL SET clause, and the refresh comes last so the module
        // sees the final row.
        Empresa(QStringLiteral("DELETE FROM PARAALMA"));
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')"));
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PARAALMA SET ") + Asignaciones);
        TModuloDatos::RefrescarTabla(almacen->Parametros);
    }
    void Articulo(const QString &Codigo, const QString &Comportamiento = {})
    {
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Comportamiento) VALUES (?, ?, ?)"),
                {Codigo, Codigo, Comportamiento});
    }

    static QDateTime Dia(int D = 1) { return QDateTime(QDate(2024, 1, D), QTime(0, 0)); }
    // Date and time travel separately: Dia gives a day at midnight, and this gives a time on the
    // fixed date 1899-12-30, as the invoice rows also store it.
    static QDateTime Hora(int H, int M = 0, int S = 0, int Ms = 0)
    {
        return QDateTime(QDate(1899, 12, 30), QTime(H, M, S, Ms));
    }

    // Importe is taken as given and not worked out from Cantidad and Precio, so a test can post
    // figures that do not match.
    TDatosMovimiento Mov(const QString &Tipo, const Decimal &Cantidad, const Decimal &Precio, const Decimal &Importe,
                         const QDateTime &Fecha, const QDateTime &H, const QString &Articulo = QStringLiteral("A"))
    {
        TDatosMovimiento m;
        m.CodigoArticulo = Articulo;
        m.Fecha = Fecha;
        m.Hora = H;
        m.TipoMovimiento = Tipo;
        m.Cantidad = Cantidad;
        m.Precio = Precio;
        m.Importe = Importe;
        return m;
    }
    int Post(const TDatosMovimiento &m, const QString &Opciones = {})
    {
        // Stays -1 if the insertion sets no number; the failed EXPECT does not stop the test.
        int numero = -1;
        EXPECT_TRUE(almacen->InsertarMovimiento(m, Opciones, numero)) << m.TipoMovimiento.toStdString();
        return numero;
    }

    // A column of a ledger row.
    QVariant Campo(int Numero, const QString &Columna)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM MOVIMTO WHERE Numero = ?"),
                              {Numero});
    }
    Decimal Cifra(int Numero, const QString &Columna)
    {
        // An empty or non-numeric column gives -999999, so it cannot pass for a real zero in a
        // comparison.
        return Decimal::FromVariant(Campo(Numero, Columna)).value_or(Decimal(-999999));
    }
    int Filas(const QString &Condicion = QStringLiteral("1 = 1"))
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE ") + Condicion).toInt();
    }
    // Every row's figures in ledger order, one text per row.
    QStringList Balances()
    {
        return Figuras(QStringLiteral("Numero, StockArticulo, PrecioMedio, Precio, Importe, StockAlmacen, StockLote, "
                                      "StockVersion, StockUbicacion"));
    }
    // The columns of the rows that meet the condition, in ledger order, one
    // text per row (numbers normalised).
    QStringList Figuras(const QString &Columnas, const QString &Condicion = QStringLiteral("1 = 1"),
                        const QVariantList &Valores = {})
    {
        QStringList filas;
        // Sorted by article, date, time and number, so a movement posted late with an earlier date
        // appears in its place in time and not at the end. Parameters are bound from index 0.
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT ") + Columnas + QStringLiteral(" FROM MOVIMTO WHERE ") +
                                      Condicion + QStringLiteral(" ORDER BY CodigoArticulo, Fecha, Hora, Numero"));
        for (qsizetype i = 0; i < Valores.size(); ++i)
            consulta->Bind(int(i), Valores[i]);
        consulta->Execute();
        while (consulta->Next()) {
            QStringList campos;
            for (int i = 0; i < consulta->ColumnCount(); ++i) {
                const auto d = Decimal::FromVariant(consulta->Value(i));
                campos << (d ? d->Normalized().ToString() : consulta->Value(i).toString());
            }
            filas << campos.join(u' ');
        }
        return filas;
    }

    std::unique_ptr<TMDAlmacen> almacen;
};

} // namespace qvn::test
