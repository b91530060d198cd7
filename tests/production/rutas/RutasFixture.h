// The started program with the warehouse and production modules and the route
// forms: articles A (the routes' article, bar code 8400000000017), C1 and C2
// (components) and S (a sub-assembly with route "R1" in force and "R2"
// discontinued), work centre P1, supplier 12, operator 7, catalogue
// operation "TORN", control plan "G1" and tool "U1"; production parameters
// with a sequence step of 10.
#pragma once

#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBGrids.h>
#include <production/MDProduccion.h>
#include <production/RegistroProduccion.h>
#include <production/rutas/Prodeopa.h>
#include <production/rutas/Prodruta.h>
#include <production/rutas/RegistroRutas.h>

namespace qvn::test {

class RutasFixture : public NegocioFixture
{
protected:
    void AntesDeArrancar() override
    {
        RegistrarModulosComerciales();
        RegistrarModulosProduccion();
        RegistrarFormsRutas();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        Clock::Set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        SesionAplicacion.DecimalesMonedaBase = 2;
        ASSERT_TRUE(ExistenciaTablasOK(
            {QStringLiteral("RUTA"), QStringLiteral("OPERCION"), QStringLiteral("OPERALT"), QStringLiteral("COMPONEN"),
             QStringLiteral("PROCESO"), QStringLiteral("OPERARIO"), QStringLiteral("CODIGOOP"),
             QStringLiteral("GCNTROL"), QStringLiteral("UTILLAJE"), QStringLiteral("PROVEEDR"),
             QStringLiteral("PROVOPE"), QStringLiteral("PROVOPER"), QStringLiteral("PARAPROD")}));
        Empresa("INSERT INTO PARAPROD (IdRegistro, IntervaloSecuencia, UnidadTiempo, OperacionCronometrada, "
                "DescuentoManual, UtilizarSoloRutaStd) VALUES (1, 10, 'Horas', 'SI', 'NO', 'NO')");
        Parametros();
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoEAN) VALUES ('A', 'Conjunto A', "
                "'8400000000017'), ('C1', 'Pieza uno', ''), ('C2', 'Pieza dos', ''), ('S', 'Subconjunto', '')");
        Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('S', 'R1', 'En Vigor'), "
                "('S', 'R2', 'Discontinuada')");
        Empresa("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('P1', 'Torno', 30)");
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (12, 'Tratamientos')");
        Empresa("INSERT INTO OPERARIO (Codigo, Nombre, TarifaHoraria) VALUES (7, 'Ana', 15)");
        Empresa("INSERT INTO CODIGOOP (Codigo, Tipo, Descripcion, CodigoProceso, TiempoPreparacionPrev, "
                "UnidadTiempo) VALUES ('TORN', 'Interna', 'Torneado', 'P1', 0.25, 'Horas')");
        Empresa("INSERT INTO GCNTROL (Codigo) VALUES ('G1')");
        Empresa("INSERT INTO UTILLAJE (Codigo, Descripcion) VALUES ('U1', 'Plantilla')");
    }
    void TearDown() override
    {
        ProgramaAlmacenForzado.reset();
        Clock::Reset();
        NegocioFixture::TearDown();
    }
    // The production parameters as stored now.
    void Parametros()
    {
        if (MDProduccion)
            TModuloDatos::RefrescarTabla(MDProduccion->Parametros);
    }
    // The form opened anew by its registered name.
    template <class T> T *Abrir(const char *Nombre)
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QString::fromLatin1(Nombre)), abierto, QString::fromLatin1(Nombre),
                       QStringLiteral("Create"));
        auto *form = dynamic_cast<T *>(abierto);
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(form->Table1->Active()) << mensajes.Lineas().join(u'|').toStdString();
        }
        mensajes.Mostrados.clear();
        return form;
    }
    TfPRODRUTA *Rutas() { return Abrir<TfPRODRUTA>("fPRODRUTA"); }
    // A print table of the company made from its structure text and opened; null when it could not be made.
    TQVNTable *TablaTemporal(const QString &Nombre, const QString &Estructura)
    {
        auto *tabla = new TQVNTable(&dueno);
        tabla->SetDatabaseName(QStringLiteral("QVNPDX"));
        tabla->SetTableName(Nombre);
        return CreacionTablaOK(*tabla, Estructura, QStringLiteral("ADMIN")) ? (tabla->Open(), tabla) : nullptr;
    }
    // The grid's selected column put on the field's.
    static void Columna(TQVNDBGrid *Rejilla, const char *Campo)
    {
        for (int i = 0; i < Rejilla->Columns().Count(); ++i)
            if (Rejilla->Columns().Items(i)->FieldName() == QLatin1String(Campo)) {
                Rejilla->SetSelectedIndex(i);
                return;
            }
        ADD_FAILURE() << Campo;
    }
    static void Poner(TDataSet *Tabla, const char *Campo, const QVariant &Valor)
    {
        Tabla->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
    }
    static QString Texto(TDataSet *Tabla, const char *Campo)
    {
        return Tabla->FieldByName(QString::fromLatin1(Campo))->AsString();
    }
    // Each row of a statement on the company's database, columns joined by "|", numbers as they read.
    TComponent dueno{nullptr};
    QStringList Filas(const QString &Sentencia)
    {
        QStringList filas;
        bd::Recorrer(Sentencia, {}, [&filas](const sql::Statement &Fila) {
            QStringList columnas;
            for (int i = 0; i < Fila.ColumnCount(); ++i) {
                const QVariant valor = Fila.Value(i);
                columnas << (valor.typeId() == QMetaType::QString || valor.isNull()
                                 ? valor.toString()
                                 : Decimal::FromVariant(valor).value_or(Decimal()).Normalized().ToString());
            }
            filas << columnas.join(u'|');
        });
        return filas;
    }
    // Route A / Code with operations (number, kind, centre), each of the
    // numbers in Alternativas with one alternative, and components (sequence, component, operation).
    void Ruta(const QString &Codigo, const QList<int> &Operaciones, const QList<int> &Alternativas = {},
              const QList<std::pair<int, int>> &Componentes = {})
    {
        Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion, Situacion, FechaAprobacion, "
                "Observaciones) VALUES ('A', ?, 'Ruta de A', 'En Vigor', '2025-01-10 00:00:00.000', ?)",
                {Codigo, QStringLiteral("Linea uno\r\nLinea dos")});
        for (int numero : Operaciones)
            Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                    "CodigoProceso, Descripcion) VALUES ('A', ?, ?, 'Interna', 'P1', ?)",
                    {Codigo, numero, QStringLiteral("Op %1").arg(numero)});
        for (int numero : Alternativas)
            Empresa("INSERT INTO OPERALT (CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, TipoOperacion, "
                    "CodigoProceso, CodigoGama, TextoAviso) VALUES ('A', ?, ?, 1, 'Interna', 'P1', ?, ?)",
                    {Codigo, numero, QStringLiteral("G1\r\nG2"), QStringLiteral("Aviso\r\nsegunda linea")});
        for (const auto &[secuencia, operacion] : Componentes)
            Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, Cantidad, "
                    "Tipo, NumeroOperacion) VALUES ('A', ?, ?, 'C1', 1, 'Pieza', ?)",
                    {Codigo, secuencia, operacion});
    }
};

} // namespace qvn::test
