// The sales-document module and the stock ledger over company 1 with the
// tables a test names, the warehouse switches off, article A-001 and the
// invoicing parameters numbering by series or not.
#pragma once

#include <support/datos/ModuloFixture.h>

#include <sqlite3.h>

#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::test {

// Each row of a statement as its columns joined by "|", numbers as they read.
inline QStringList FilasTexto(sql::Connection &Conexion, const QString &Sentencia)
{
    auto consulta = Conexion.Prepare(Sentencia);
    consulta->Execute();
    QStringList filas;
    while (consulta->Next()) {
        QStringList columnas;
        for (int i = 0; i < consulta->ColumnCount(); ++i) {
            const QVariant valor = consulta->Value(i);
            columnas << (valor.typeId() == QMetaType::QString || valor.isNull()
                             ? valor.toString()
                             : Decimal::FromVariant(valor).value_or(Decimal()).Normalized().ToString());
        }
        filas << columnas.join(u'|');
    }
    return filas;
}

// A statement on company 1's file as SQLite runs it: the triggers that make a write fail.
inline void EjecutarEnArchivo(const char *Sentencia)
{
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo, Sentencia, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
}

class VentasFixture : public ModuloFixture
{
protected:
    void Preparar(const QStringList &Tablas, const QString &Series)
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas(QStringList{QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"),
                                                 QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                                                 QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                                                 QStringLiteral("SERIE")} +
                                     Tablas));
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, ?)"), {Series});
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo')"));
        almacen = std::make_unique<TMDAlmacen>();
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        md.reset();
        almacen.reset();
        ModuloFixture::TearDown();
    }
    int Contar(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }
    QStringList Tabla(const char *Sentencia) { return FilasTexto(*database->Conexion(), QString::fromUtf8(Sentencia)); }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDFacturacion> md;
};

} // namespace qvn::test
