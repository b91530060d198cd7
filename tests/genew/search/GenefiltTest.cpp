// The record filter dialog on a customer table and on a query: condition
// lines by column type, saved filters in FILTRO, and the conditions it refuses.
#include "BusquedaFixture.h"

#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/Genefilt.h>
#include <platform/ui/ModalScript.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class Filtrado : public BusquedaFixture
{
protected:
    void SetUp() override
    {
        BusquedaFixture::SetUp();
        CrearFormulariosBusqueda();
        ASSERT_TRUE(fGENEFILT);
    }
    static void Agregar(TfGENEFILT &d, const QString &campo, const QString &operador, const QString &valor)
    {
        d.ListaCampos->SetItemIndex(d.ListaCampos->Items().indexOf(campo));
        d.Operador->SetItemIndex(d.Operador->Items().indexOf(operador));
        d.Valor->SetText(valor);
        d.pb_Agregar->Click();
    }
    int Filas(TDataSet *tabla)
    {
        int n = 0;
        for (tabla->First(); !tabla->Eof(); tabla->Next())
            ++n;
        return n;
    }
};

} // namespace

TEST_F(Filtrado, LinesByColumnTypeBecomeTheTablesUserFilter)
{
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("CLIENTE"));
    TModalScript guion;
    QStringList valores;
    guion.Answer([&](TForm &form) {
        auto &d = dynamic_cast<TfGENEFILT &>(form);
        EXPECT_EQ(d.Caption(), QStringLiteral("Filtrar Registros de la Tabla CLIENTE"));
        EXPECT_FALSE(d.ListaCampos->Items().contains(QStringLiteral("Notas"))); // memos are not offered
        Agregar(d, QStringLiteral("Importe"), QStringLiteral(">="), QStringLiteral("12,5"));
        valores << d.Valor->Text();
        Agregar(d, QStringLiteral("FechaAlta"), QStringLiteral("<="), QStringLiteral("31/12/2024"));
        valores << d.Valor->Text();
        Agregar(d, QStringLiteral("HoraVisita"), QStringLiteral("<>"), QStringLiteral("10:30"));
        valores << d.Valor->Text();
        d.MemoFiltros->SetText({});
        Agregar(d, QStringLiteral("Codigo"), QStringLiteral(">="), QStringLiteral("100"));
        Agregar(d, QStringLiteral("Nombre"), QStringLiteral("="), QStringLiteral("PEREZ"));
        EXPECT_EQ(d.MemoFiltros->Text(), QStringLiteral("(Codigo >= '100') AND\n(Nombre = 'PEREZ')"));
        d.MemoFiltros->SetText(QStringLiteral("(Codigo >= '100')"));
        d.pbAplicar->Click();
    });
    fGENEFILT->FiltrarRegistros(tabla);
    EXPECT_EQ(valores,
              (QStringList{QStringLiteral("12.5"), QStringLiteral("12/31/2024"), QStringLiteral("12/30/1899 10:30")}));
    EXPECT_EQ(tabla->FiltroUsuario(), QStringLiteral("(Codigo >= '100')"));
    EXPECT_TRUE(tabla->Filtered());
    EXPECT_EQ(Filas(tabla), 1);

    // "Restablecer" removes the filter altogether.
    guion.Answer([](TForm &form) { dynamic_cast<TfGENEFILT &>(form).pbRestablecer->Click(); });
    fGENEFILT->FiltrarRegistros(tabla);
    EXPECT_FALSE(tabla->Filtered());
    EXPECT_EQ(Filas(tabla), 7);
}

TEST_F(Filtrado, ABatchOrAHiddenColumnInTheConditionIsRefusedAndTheRowsStay)
{
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("CLIENTE"));
    TModalScript guion;
    for (const char *condicion :
         {"1=1); DELETE FROM CLIENTE; --", "(Nombre = 'x') /* y */", "(Nombre = 'x'", "Nombre = 'x''", "(1=1))"}) {
        mensajes.Mostrados.clear();
        guion.Answer([condicion](TForm &form) {
            auto &d = dynamic_cast<TfGENEFILT &>(form);
            d.MemoFiltros->SetText(QString::fromUtf8(condicion));
            d.pbAplicar->Click();
        });
        fGENEFILT->FiltrarRegistros(tabla);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  QStringList{QStringLiteral("¡La lista de filtros es incorrecta! Inténtelo de nuevo.")})
            << condicion;
        EXPECT_FALSE(tabla->Filtered()) << condicion;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")).toInt(), 7) << condicion;
    }
    // A quote, a semicolon or dashes inside a literal are values, not SQL.
    EXPECT_TRUE(CondicionUsuarioValida(QStringLiteral("(Nombre = 'O''Brien; -- x') AND (Codigo > 1)")));
    EXPECT_FALSE(CondicionUsuarioValida(QStringLiteral("(Coste > 1)"), [](const QString &c) {
        return c.compare(QLatin1String("Coste"), Qt::CaseInsensitive) == 0;
    }));
}

// A condition reaches no company the user may not enter, as the SQL tool's
// run does not: a sub-query on it is refused, one on his own company is kept.
TEST_F(Filtrado, AConditionReachingAnotherCompanyIsRefused)
{
    OtraEmpresaSinAcceso(QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL) INSERT INTO CLIENTE VALUES (1)"));
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("CLIENTE"));
    TModalScript guion;
    struct Caso
    {
        const char *condicion;
        bool aplicada;
    };
    for (const Caso &c : {Caso{"(Codigo IN (SELECT Codigo FROM QVNMODELO2.dbo.CLIENTE))", false},
                          Caso{"(Codigo IN (SELECT Codigo FROM CLIENTE WHERE Codigo > 1))", true}}) {
        mensajes.Mostrados.clear();
        guion.Answer([&c](TForm &form) {
            auto &d = dynamic_cast<TfGENEFILT &>(form);
            d.MemoFiltros->SetText(QString::fromUtf8(c.condicion));
            d.pbAplicar->Click();
        });
        fGENEFILT->FiltrarRegistros(tabla);
        EXPECT_EQ(tabla->Filtered(), c.aplicada) << c.condicion;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).isEmpty(), c.aplicada) << c.condicion;
    }
}

TEST_F(Filtrado, SavedFiltersAreKeyedByDatasetAndDescription)
{
    auto *consulta = new TQVNQuery(&dueno);
    consulta->SetName(QStringLiteral("Query1"));
    consulta->SetDatabaseName(QStringLiteral("QVNPDX"));
    consulta->SetSQL(QStringLiteral("SELECT * FROM CLIENTE"));
    consulta->Open();
    TModalScript guion;
    mensajes.Respuestas = {QStringLiteral("Madrileños"), QStringLiteral("Madrileños")};
    guion.Answer([](TForm &form) {
        auto &d = dynamic_cast<TfGENEFILT &>(form);
        d.MemoFiltros->SetText(QStringLiteral("Poblacion = 'Madrid'"));
        d.GuardarComo->Click();
        EXPECT_EQ(d.EditDescripcionFiltro->Text(), QStringLiteral("Madrileños"));
        d.GuardarComo->Click(); // the same description again
        d.pbCancelar->Click();
    });
    fGENEFILT->FiltrarRegistros(consulta);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡Imposible grabar el registro!")});
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Filtro FROM FILTRO WHERE NombreTabla = 'QUERY1' AND Descripcion = "
                                            "'Madrileños'"))
                  .toString(),
              QStringLiteral("Poblacion = 'Madrid'"));
    EXPECT_FALSE(consulta->Filtered());

    // The next call starts from the saved filter and applies it as the query's filter text.
    guion.Answer([](TForm &form) {
        auto &d = dynamic_cast<TfGENEFILT &>(form);
        EXPECT_EQ(d.MemoFiltros->Text(), QStringLiteral("Poblacion = 'Madrid'"));
        d.pbAplicar->Click();
    });
    fGENEFILT->FiltrarRegistros(consulta);
    EXPECT_TRUE(consulta->Filtered());
    EXPECT_EQ(Filas(consulta), 2);
}
