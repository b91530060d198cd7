#include <genew/db/QVNComponents.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Decimal.h>
#include <support/datos/CarpetaDatos.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace qvn;
using qvn::test::CarpetaDatosTest;

namespace {

// A grid as the table sees it: showing, a fixed number of visible rows.
class GridFalso : public IQVNGridTabla
{
public:
    bool Showing() const override { return true; }
    int VisibleRowCount() const override { return filas; }
    bool MultiSelect() const override { return multiseleccion; }
    void SetScrollPosicion() override { ++posicionados; }
    int filas = 20;
    bool multiseleccion = false;
    int posicionados = 0;
};

QString Codigo(int n)
{
    return QStringLiteral("R%1").arg(n, 4, 10, QLatin1Char('0'));
}

class TablaTest : public CarpetaDatosTest
{
protected:
    void SetUp() override
    {
        SetMostrarMensajeComponentes([this](const QString &texto) { mostrados.append(texto); });
        Empresa("CREATE TABLE NUMEROS (Codigo VARCHAR(10) NOT NULL, Valor INT NULL, Nombre VARCHAR(30) NULL, "
                "Nota VARCHAR(10) NULL, CONSTRAINT NUMEROS_Clave1 PRIMARY KEY (Codigo))");
        database->Conexion()->BeginTransaction();
        for (int i = 1; i <= 3000; ++i)
            Empresa("INSERT INTO NUMEROS (Codigo, Valor, Nombre, Nota) VALUES (?, ?, ?, ?)",
                    {Codigo(i), i, QStringLiteral("N%1").arg(i), QStringLiteral("x")});
        database->Conexion()->Commit();
    }
    void TearDown() override { SetMostrarMensajeComponentes(nullptr); }

    TQVNTable *Tabla(const QString &nombre, bool conGrid)
    {
        auto *t = new TQVNTable(&forma);
        t->SetDatabaseName("QVNPDX");
        t->SetTableName(nombre);
        if (conGrid) {
            auto *ds = new TQVNDataSource(&forma);
            ds->SetMyGrid(&grid);
            ds->SetDataSet(t);
        }
        t->Open();
        return t;
    }

    // Branches 1 and 2 of bank 0049 (SUCURSAL), opened as the master of their accounts (CUENTA, none yet).
    struct TMaestroDetalle
    {
        TQVNTable *maestro;
        TQVNDataSource *ds;
        TQVNTable *detalle;
    };
    TMaestroDetalle SucursalesConCuentas()
    {
        Empresa("CREATE TABLE SUCURSAL (CodigoEntidad VARCHAR(4) NOT NULL, CodigoSucursal INT NOT NULL, "
                "Nombre VARCHAR(20) NULL, CONSTRAINT SUCURSAL_Clave1 PRIMARY KEY (CodigoEntidad, CodigoSucursal))");
        Empresa("CREATE TABLE CUENTA (CodigoEntidad VARCHAR(4) NOT NULL, CodigoSucursal INT NOT NULL, Cuenta INT NOT "
                "NULL, Saldo INT NULL, CONSTRAINT CUENTA_Clave1 PRIMARY KEY (CodigoEntidad, CodigoSucursal, Cuenta))");
        for (int s = 1; s <= 2; ++s)
            Empresa("INSERT INTO SUCURSAL VALUES ('0049', ?, 'S')", {s});
        auto *maestro = new TQVNTable(&forma);
        maestro->SetDatabaseName("QVNPDX");
        maestro->SetTableName("SUCURSAL");
        auto *ds = new TQVNDataSource(&forma);
        ds->SetDataSet(maestro);
        auto *detalle = new TQVNTable(&forma);
        detalle->SetDatabaseName("QVNPDX");
        detalle->SetTableName("CUENTA");
        detalle->SetMasterFields("CodigoEntidad;CodigoSucursal");
        detalle->SetMasterSource(ds);
        maestro->Open();
        return {maestro, ds, detalle};
    }

    static QString Actual(TQVNTable *t) { return t->Fields(0)->AsString(); }
    static QString Fila(TQVNTable *t, int i) { return t->ViewRecord(i)->Values.value(0).toString(); }

    QStringList mostrados; // what the components showed
    GridFalso grid;
    TComponent forma;
};

} // namespace

TEST_F(TablaTest, IndexCatalogueReadsOnlyTheTablesOwnIndexes)
{
    Empresa("CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL, Familia INT NULL, Descripcion VARCHAR(30) NULL, "
            "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))");
    Empresa("CREATE INDEX ARTICULO_Clave2 ON ARTICULO (Familia, Codigo)");
    Empresa("CREATE INDEX ARTICULO_Clave3 ON ARTICULO (Descripcion)");
    Empresa("CREATE TABLE ARTICULOS (Id INT NOT NULL, CONSTRAINT ARTICULOS_Clave1 PRIMARY KEY (Id))");
    Empresa("CREATE TABLE ARTICULOXClave1 (Id INT NOT NULL, CONSTRAINT ARTICULOXClave1 PRIMARY KEY (Id))");
    TQVNTable t(&forma);
    t.SetDatabaseName("QVNPDX");
    t.SetTableName("dbo.ARTICULO");
    EXPECT_EQ(t.IndicesTabla(),
              QStringList({"ARTICULO_Clave1=Codigo", "ARTICULO_Clave2=Familia|Codigo", "ARTICULO_Clave3=Descripcion"}));
    struct Case
    {
        QString indice;
        QStringList campos, tipos;
        bool unico;
    } cases[] = {
        {"", {"Codigo"}, {"varchar"}, true},
        {"Clave2", {"Familia", "Codigo"}, {"int", "varchar"}, true},
        {"Clave3", {"Descripcion"}, {"varchar"}, false},
        {"ARTICULO_Clave2", {"Familia", "Codigo"}, {"int", "varchar"}, true},
        {"Clave9", {}, {}, false},
    };
    for (const Case &c : cases) {
        t.SetIndexName(c.indice);
        EXPECT_EQ(t.CamposIndice(), c.campos) << c.indice.toStdString();
        EXPECT_EQ(t.TiposIndice(), c.tipos) << c.indice.toStdString();
        EXPECT_EQ(t.IndiceUnico(), c.unico) << c.indice.toStdString();
    }
}

// A form's configuration sets each table again under its owner's name: on
// the primary key the key stays as read, on another index it goes back to
// the primary key, as for any table set.
TEST_F(TablaTest, TheSameTableUnderItsOwnersNameKeepsItsPrimaryKey)
{
    Empresa("CREATE TABLE PIEZA (Codigo VARCHAR(8) NOT NULL, Familia INT NULL, CONSTRAINT PIEZA_Clave1 PRIMARY "
            "KEY (Codigo))");
    Empresa("CREATE INDEX PIEZA_Clave2 ON PIEZA (Familia, Codigo)");
    TQVNTable t(&forma);
    t.SetDatabaseName("QVNPDX");
    const auto clave = [&t] { return t.CamposIndice().join(u',') + u'/' + t.TiposIndice().join(u','); };
    t.SetTableName("PIEZA");
    EXPECT_EQ(clave(), "Codigo/varchar");
    t.SetTableName("dbo.PIEZA");
    EXPECT_EQ(clave(), "Codigo/varchar");
    EXPECT_TRUE(t.IndiceUnico());
    t.SetIndexName("Clave2");
    EXPECT_EQ(clave(), "Familia,Codigo/int,varchar");
    t.SetTableName("PIEZA");
    EXPECT_EQ(clave(), "Codigo/varchar");
    EXPECT_EQ(t.IndexName(), "");
}

// The indexes and key types are read once per connection and kept while the
// schema stays: an index created or a column retyped afterwards, by this
// connection or another one on the same file, is seen by the next table set.
TEST_F(TablaTest, TheIndexCatalogueFollowsSchemaChanges)
{
    Empresa("CREATE TABLE PIEZA (Codigo INT NOT NULL, Familia INT NULL, CONSTRAINT PIEZA_Clave1 PRIMARY KEY "
            "(Codigo))");
    const auto leer = [this](const QString &indice) {
        TQVNTable t(&forma);
        t.SetDatabaseName("QVNPDX");
        t.SetTableName("dbo.PIEZA");
        t.SetIndexName(indice);
        return t.IndicesTabla().join(u' ') + u'/' + t.TiposIndice().join(u',');
    };
    EXPECT_EQ(leer(""), "PIEZA_Clave1=Codigo/int");
    EXPECT_EQ(leer(""), "PIEZA_Clave1=Codigo/int") << "read again from what was kept";
    Empresa("CREATE INDEX PIEZA_Clave2 ON PIEZA (Familia, Codigo)");
    EXPECT_EQ(leer("Clave2"), "PIEZA_Clave1=Codigo PIEZA_Clave2=Familia|Codigo/int,int");
    Empresa("DROP INDEX PIEZA_Clave2 ON PIEZA");
    EXPECT_EQ(leer("Clave2"), "PIEZA_Clave1=Codigo/");
    // Another handle on the same database changes a column's type.
    auto otra = sql::Engine::Instance().Open(database->Conexion()->DatabaseName());
    otra->Execute("DROP TABLE PIEZA");
    otra->Execute("CREATE TABLE PIEZA (Codigo VARCHAR(8) NOT NULL, CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))");
    EXPECT_EQ(leer(""), "PIEZA_Clave1=Codigo/varchar");
}

TEST_F(TablaTest, GeneratedConditionsOfATwoFieldKey)
{
    Empresa("CREATE TABLE LINEA (Serie VARCHAR(5) NOT NULL, Numero INT NOT NULL, Texto VARCHAR(20) NULL, "
            "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Serie, Numero))");
    Empresa("INSERT INTO LINEA VALUES ('A', 5, 'uno')");
    Empresa("INSERT INTO LINEA VALUES ('B', 1, 'dos')");
    TQVNTable *t = Tabla("LINEA", false);
    EXPECT_EQ(t->ConstruirSQLBloque("first"),
              "SELECT TOP 50 Serie,Numero,Texto FROM LINEA ORDER BY Serie ASC, Numero ASC");
    EXPECT_EQ(t->ConstruirSQLBloque("next"), "SELECT TOP 1000 Serie,Numero,Texto FROM LINEA WHERE ((Serie = 'A' AND "
                                             "Numero > '5') OR ((Serie > 'A'))) ORDER BY Serie ASC, Numero ASC");
    EXPECT_EQ(
        t->ConstruirSQLBloque("prior"),
        "SELECT Serie,Numero,Texto FROM (SELECT TOP 1000 Serie,Numero,Texto FROM LINEA WHERE ((Serie = 'A' AND "
        "Numero < '5') OR ((Serie < 'A'))) ORDER BY Serie DESC, Numero DESC) AS C ORDER BY Serie ASC, Numero ASC");
    EXPECT_EQ(t->ConstruirSQLBloque("findnearest", {"A", "5"}, "1"),
              "SELECT TOP 1 Serie,Numero,Texto FROM LINEA WHERE ((Serie = 'A' AND Numero>= '5') OR ((Serie>'A'))) "
              "ORDER BY Serie ASC, Numero ASC");
    EXPECT_EQ(t->ConstruirSQLBloque("findkey", {"O'B"}), "SELECT Serie,Numero,Texto FROM LINEA WHERE (Serie = 'O''B')");
    t->SetDescendingFields("Numero");
    EXPECT_EQ(t->ConstruirSQLBloque("last"),
              "SELECT Serie,Numero,Texto FROM (SELECT TOP 50 Serie,Numero,Texto FROM LINEA ORDER BY Serie DESC, Numero "
              "ASC) AS C ORDER BY Serie ASC, Numero DESC");
    EXPECT_EQ(t->NumRegistrosBloque(), "50");
    EXPECT_EQ(Actual(t), "A");
    t->Next();
    EXPECT_EQ(Actual(t), "B");
}

TEST_F(TablaTest, RangesAndFilterCombinations)
{
    Empresa("CREATE TABLE LINEA (Serie VARCHAR(5) NOT NULL, Numero INT NOT NULL, "
            "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Serie, Numero))");
    for (int n = 0; n < 12; ++n)
        Empresa("INSERT INTO LINEA VALUES (?, ?)", {n % 2 ? "X" : "Y", n});
    TQVNTable *t = Tabla("LINEA", false);
    struct Case
    {
        QVariantList desde, hasta;
        QString rango;
        int filas;
    } cases[] = {
        {{"A"}, {"X"}, "(Serie>= 'A') AND (Serie<= 'X')", 6},
        {{"X", 1}, {"X", 9}, "(Serie = 'X') AND (Numero>= '1') AND (Numero<= '9')", 5},
        {{"X", 3}, {"X", 3}, "(Serie = 'X') AND (Numero = '3')", 1},
        {{QVariant(), 4}, {QVariant(), 4}, "(Numero = '4')", 1},
        {{"X"}, {"X"}, "(Serie = 'X')", 6},
        {{"X", 3},
         {"Y", 2},
         "((Serie = 'X' AND Numero>= '3') OR (Serie>'X')) AND ((Serie = 'Y' AND Numero<= '2') OR "
         "(Serie<'Y'))",
         7},
    };
    for (const Case &c : cases) {
        t->SetRange(c.desde, c.hasta);
        EXPECT_EQ(t->Rango(), c.rango);
        EXPECT_EQ(t->RecordCount(), c.filas) << c.rango.toStdString();
    }
    t->SetFiltroWHERE("Numero > 1");
    t->SetFiltroUsuario("Numero < 9");
    EXPECT_EQ(t->CalculaRangoFiltro(), "(" + t->Rango() + ")");
    t->SetFilter("Numero <> 5");
    t->SetFiltered(true);
    EXPECT_EQ(t->CalculaRangoFiltro(), "(" + t->Rango() + ") AND (Numero <> 5) AND (Numero > 1)AND(Numero < 9)");
    EXPECT_EQ(t->RecordCount(), 3); // X 3, X 7 and Y 2
    t->CancelRange();
    t->SetFilter("");
    EXPECT_EQ(t->CalculaRangoFiltro(), "(Numero > 1)");
}

TEST_F(TablaTest, BlocksFollowTheGridAcrossTheirEnds)
{
    TQVNTable *t = Tabla("NUMEROS", true);
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_TRUE(t->Bof());
    for (int i = 1; i < 50; ++i)
        t->Next();
    EXPECT_EQ(Actual(t), Codigo(50));
    EXPECT_EQ(t->RecordCount(), 50);
    t->Next();
    EXPECT_EQ(Actual(t), Codigo(51));
    EXPECT_EQ(t->RecordCount(), 1000);
    EXPECT_EQ(Fila(t, 0), Codigo(32)); // rows 32 to 51 stay on screen
    EXPECT_EQ(t->RecNo(), 20);
    EXPECT_FALSE(t->Bof());
    EXPECT_FALSE(t->Eof());

    t->Last();
    EXPECT_EQ(Actual(t), Codigo(3000));
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_TRUE(t->Eof());
    EXPECT_FALSE(t->Bof());
    t->Next();
    EXPECT_EQ(Actual(t), Codigo(3000));
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_TRUE(t->Eof());

    t->TDataSet::First();
    t->Prior();
    EXPECT_EQ(Actual(t), Codigo(2950));
    EXPECT_EQ(Fila(t, t->RecordCount() - 1), Codigo(2969)); // the screen keeps 2950..2969
    EXPECT_FALSE(t->Eof());

    t->First();
    EXPECT_EQ(Actual(t), Codigo(1));
    EXPECT_TRUE(t->Bof());
    t->Prior();
    EXPECT_EQ(Actual(t), Codigo(1));
    EXPECT_TRUE(t->Bof());
}

TEST_F(TablaTest, WithoutAGridTheNextBlockStartsAfterTheLastRow)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    for (int i = 1; i <= 50; ++i)
        t->Next();
    EXPECT_EQ(Actual(t), Codigo(51));
    EXPECT_EQ(Fila(t, 0), Codigo(51));
    int vistos = 51;
    while (!t->Eof()) {
        t->Next();
        if (!t->Eof())
            ++vistos;
    }
    EXPECT_EQ(vistos, 3000);
}

// A filter or a range read in blocks: walked from First() to the end, the
// table gives every row of its condition once, whatever the blocks hold.
TEST_F(TablaTest, AFilteredOrRangedTableWalksEveryRowOfItsCondition)
{
    Empresa("CREATE TABLE GRUPOS (Codigo VARCHAR(10) NOT NULL, Categoria VARCHAR(10) NULL, "
            "CONSTRAINT GRUPOS_Clave1 PRIMARY KEY (Codigo))");
    Empresa("CREATE INDEX GRUPOS_Clave2 ON GRUPOS (Categoria, Codigo)");
    database->Conexion()->BeginTransaction();
    for (int i = 0; i < 2000; ++i)
        Empresa("INSERT INTO GRUPOS (Codigo, Categoria) VALUES (?, ?)", {Codigo(i), QStringLiteral("C%1").arg(i % 4)});
    database->Conexion()->Commit();
    const struct
    {
        const char *como;
        bool conGrid;
        std::function<void(TQVNTable *)> condicion;
    } casos[] = {
        {"filter set before opening", false,
         [](TQVNTable *t) {
             t->Close();
             t->SetFilter("Categoria='C2'");
             t->SetFiltered(true);
             t->Open();
         }},
        {"filter changed while open", false,
         [](TQVNTable *t) {
             t->SetFilter("Categoria='C1'");
             t->SetFiltered(true);
             t->SetFilter("Categoria='C2'");
         }},
        {"filter under a grid", true,
         [](TQVNTable *t) {
             t->SetFilter("Categoria='C2'");
             t->SetFiltered(true);
         }},
        {"range on the second index", false,
         [](TQVNTable *t) {
             t->SetIndexName("Clave2");
             t->SetRange({"C2"}, {"C2"});
         }},
        {"range under a grid", true,
         [](TQVNTable *t) {
             t->SetIndexName("Clave2");
             t->SetRange({"C2"}, {"C2"});
         }},
    };
    for (const auto &c : casos) {
        TQVNTable *t = Tabla("GRUPOS", c.conGrid);
        c.condicion(t);
        t->First();
        QStringList vistos;
        while (!t->Eof()) {
            vistos << Actual(t);
            t->Next();
        }
        EXPECT_EQ(vistos.size(), 500) << c.como;
        EXPECT_EQ(vistos.removeDuplicates(), 0) << c.como;
        EXPECT_TRUE(std::all_of(vistos.begin(), vistos.end(), [](const QString &v) {
            return v.mid(1).toInt() % 4 == 2;
        })) << c.como;
        delete t;
    }
}

TEST_F(TablaTest, FindKeyComparesUpperCasedLiterals)
{
    Empresa("INSERT INTO NUMEROS (Codigo, Valor) VALUES ('ABC', 1)");
    Empresa("INSERT INTO NUMEROS (Codigo, Valor) VALUES ('GARCÍA', 2)");
    TQVNTable *t = Tabla("NUMEROS", false);
    struct Case
    {
        QString buscado;
        bool encontrado;
        QString actual;
    } cases[] = {
        {"abc", true, "ABC"},     {"garcia", false, "ABC"},   {"GARCÍA", true, "GARCÍA"},
        {"R1500", true, "R1500"}, {"R1500X", false, "R1500"}, {"r2999", true, "R2999"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t->FindKey({c.buscado}), c.encontrado) << c.buscado.toStdString();
        EXPECT_EQ(Actual(t), c.actual) << c.buscado.toStdString();
    }
}

TEST_F(TablaTest, FindKeyOnAKeyOfOneIntegerColumn)
{
    // The structure files declare integer keys as INTEGER, which the file keeps as the row id.
    Empresa("CREATE TABLE MONEDA (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(20) DEFAULT '' NULL, "
            "CONSTRAINT MONEDA_Clave1 PRIMARY KEY (Codigo))");
    Empresa("INSERT INTO MONEDA (Codigo, Nombre) VALUES (1, 'EURO'), (2, 'DOLAR'), (10, 'LIBRA')");
    TQVNTable *t = Tabla("MONEDA", false);
    EXPECT_EQ(t->CamposIndice(), QStringList{QStringLiteral("Codigo")});
    ASSERT_TRUE(t->FindKey({10}));
    EXPECT_EQ(t->FieldByName("Nombre")->AsString(), QStringLiteral("LIBRA"));
    EXPECT_FALSE(t->FindKey({3}));
}

// Keys given as text, as bookmarks give them, find the row of their value in
// each column's type; an empty or unreadable text finds none, an empty text not
// even a Null one.
TEST_F(TablaTest, FindKeyReadsTextKeysInTheirColumnsType)
{
    Empresa("CREATE TABLE TIPADA (Numero INT NOT NULL, Dia DATE NULL, Importe DECIMAL(12, 2) NULL, "
            "Activo BIT NULL, CONSTRAINT TIPADA_Clave1 PRIMARY KEY (Numero))");
    Empresa("INSERT INTO TIPADA VALUES (1, NULL, NULL, NULL), (2, '2025-03-01', 10.5, 1), (3, '2025-03-02', 0, 0)");
    TQVNTable *t = Tabla("TIPADA", false);
    const struct
    {
        const char *indice, *buscado;
        int encontrado; // its Numero, 0 for none
    } casos[] = {
        {"Numero", "2", 2}, {"Numero", " 3", 3},      {"Numero", "x", 0},
        {"Numero", "", 0},  {"Dia", "01/03/2025", 2}, {"Dia", "02/03/2025 10:00", 3},
        {"Dia", "", 0},     {"Importe", "10,5", 2},   {"Importe", "0", 3},
        {"Importe", "", 0}, {"Activo", "True", 2},    {"Activo", "False", 3},
    };
    for (const auto &caso : casos) {
        t->SetIndexFieldNames(QString::fromUtf8(caso.indice));
        t->First(); // the row of Numero 1, whose Nulls come first
        EXPECT_EQ(t->FindKey({QString::fromUtf8(caso.buscado)}), caso.encontrado != 0)
            << caso.indice << " " << caso.buscado;
        if (caso.encontrado) {
            EXPECT_EQ(t->FieldByName("Numero")->AsInteger(), caso.encontrado) << caso.indice << " " << caso.buscado;
        }
    }
}

TEST_F(TablaTest, SearchesUnderAGridShowFullBlocks)
{
    TQVNTable *t = Tabla("NUMEROS", true);
    EXPECT_TRUE(t->FindKey({Codigo(2990)}));
    EXPECT_EQ(Actual(t), Codigo(2990));
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_EQ(Fila(t, 0), Codigo(2951));

    EXPECT_TRUE(t->FindKey({Codigo(1500)}));
    EXPECT_EQ(Actual(t), Codigo(1500));
    EXPECT_EQ(t->RecordCount(), 50);

    t->FindNearest({"R1500A"});
    EXPECT_EQ(Actual(t), Codigo(1501));
    t->FindNearest({"ZZZ"});
    EXPECT_EQ(Actual(t), Codigo(3000));
    EXPECT_TRUE(t->Eof());
    t->FindNearest({"R0003A"});
    EXPECT_EQ(Actual(t), Codigo(4));
    EXPECT_EQ(Fila(t, 0), Codigo(1));
}

TEST_F(TablaTest, LocateOutsideTheBlockBuildsSafeConditions)
{
    Empresa("UPDATE NUMEROS SET Nombre = 'O''Brien' WHERE Codigo = 'R2500'");
    Empresa("UPDATE NUMEROS SET Nota = NULL WHERE Codigo = 'R2700'");
    TQVNTable *t = Tabla("NUMEROS", false);
    EXPECT_TRUE(t->Locate("Nombre;Valor", QVariantList{"O'Brien", 2500}));
    EXPECT_EQ(Actual(t), Codigo(2500));
    EXPECT_TRUE(t->Locate("Nota", QVariant()));
    EXPECT_EQ(Actual(t), Codigo(2700));
    EXPECT_FALSE(t->Locate("Nombre;Valor", QVariantList{"O'Brien", 7}));
    EXPECT_TRUE(t->Locate("Codigo", "R0007"));
    EXPECT_EQ(Actual(t), Codigo(7));
    EXPECT_THROW(t->Locate("NoExiste", 1), EDatabaseError);
}

TEST_F(TablaTest, RowFilterInTheProgramReadsTheTableWhole)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    t->SetFiltroCalculado("Valor > 2990 OR Valor = 5");
    t->SetFiltered(true);
    EXPECT_EQ(t->NumRegistrosBloque(), "100 PERCENT");
    EXPECT_EQ(t->RecordCount(), 11);
    t->SetFiltroCalculado("Valor >= 10 AND Nombre = 'N12'");
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(Actual(t), Codigo(12));
}

TEST_F(TablaTest, KeyBookmarksSurviveBlockChanges)
{
    Empresa("CREATE TABLE LINEA (Serie VARCHAR(5) NOT NULL, Numero INT NOT NULL, "
            "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Serie, Numero))");
    for (int n = 0; n < 200; ++n)
        Empresa("INSERT INTO LINEA VALUES (?, ?)", {n < 100 ? "A" : "B", n});
    TQVNTable *t = Tabla("LINEA", false);
    ASSERT_TRUE(t->FindKey({"A", 7}));
    const QByteArray marca = t->GetBookmark();
    const QString esperado = QStringLiteral("A\r\n7\r\n");
    EXPECT_EQ(marca, QByteArray(reinterpret_cast<const char *>(esperado.utf16()), esperado.size() * 2));
    const QString texto = t->BookMark();
    EXPECT_EQ(texto, "TQVNTable" + esperado);
    t->Last();
    t->GotoBookmark(marca);
    EXPECT_EQ(t->FieldByName("Numero")->AsInteger(), 7);
    t->Last();
    t->SetBookMark(texto);
    EXPECT_EQ(t->FieldByName("Numero")->AsInteger(), 7);
}

TEST_F(TablaTest, FindKeyInTheBlockMatchesEachKeyValueToItsOwnColumn)
{
    Empresa("CREATE TABLE PAR (A INT NOT NULL, B INT NOT NULL, Nota VARCHAR(5) NULL, CONSTRAINT PAR_Clave1 PRIMARY KEY "
            "(A, B))");
    for (const auto &[a, b] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}})
        Empresa("INSERT INTO PAR VALUES (?, ?, ?)", {a, b, QStringLiteral("%1-%2").arg(a).arg(b)});
    TQVNTable *t = Tabla("PAR", false);
    const struct
    {
        int a, b;
        const char *nota; // where the cursor ends; none: not found
    } casos[] = {{2, 1, "2-1"}, {1, 2, "1-2"}, {2, 2, "2-2"}, {1, 1, "1-1"}, {3, 1, nullptr}, {1, 3, nullptr}};
    for (const auto &c : casos) {
        t->First();
        EXPECT_EQ(t->FindKey({c.a, c.b}), c.nota != nullptr) << c.a << "," << c.b;
        if (c.nota) {
            EXPECT_EQ(t->FieldByName("Nota")->AsString().toStdString(), c.nota) << c.a << "," << c.b;
        }
    }
}

TEST_F(TablaTest, KeysWithLineBreaksPageAndBookmarkWhole)
{
    Empresa("CREATE TABLE NOTAS (Clave VARCHAR(20) NOT NULL, N INT NULL, CONSTRAINT NOTAS_Clave1 PRIMARY KEY "
            "(Clave))");
    // Every key holds a line break; some a backslash too, so the escape itself must round-trip.
    QStringList claves;
    for (int i = 0; i < 120; ++i)
        claves << QStringLiteral("L%1\r\n%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 3 ? "x" : "\\n");
    for (int i = 0; i < claves.size(); ++i)
        Empresa("INSERT INTO NOTAS (Clave, N) VALUES (?, ?)", {claves[i], i});
    TQVNTable *t = Tabla("NOTAS", false);
    QStringList vistas;
    for (; !t->Eof(); t->Next())
        vistas << Actual(t);
    EXPECT_EQ(vistas, claves);
    for (t->Last(); !t->Bof(); t->Prior())
        vistas.removeOne(Actual(t));
    EXPECT_TRUE(vistas.isEmpty()) << vistas.size() << " rows never reached backwards";

    ASSERT_TRUE(t->FindKey({claves[70]}));
    const QString marca = t->BookMark();
    t->First();
    t->SetBookMark(marca);
    EXPECT_EQ(Actual(t), claves[70]);
}

TEST_F(TablaTest, DeletingRepositionsOnTheFollowingRow)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    ASSERT_TRUE(t->FindKey({Codigo(1200)}));
    t->Delete();
    EXPECT_EQ(Actual(t), Codigo(1201));
    t->Last();
    t->Delete();
    EXPECT_EQ(Actual(t), Codigo(2999));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM NUMEROS").toInt(), 2998);

    Empresa("CREATE TABLE UNA (Id INT NOT NULL, CONSTRAINT UNA_Clave1 PRIMARY KEY (Id))");
    Empresa("INSERT INTO UNA VALUES (1)");
    TQVNTable *u = Tabla("UNA", false);
    u->Delete();
    EXPECT_TRUE(u->Bof());
    EXPECT_TRUE(u->Eof());
}

TEST_F(TablaTest, AppendReadsTheLastBlockFirst)
{
    TQVNTable *t = Tabla("NUMEROS", true);
    t->Append();
    t->FieldByName("Codigo")->SetAsString("S0001");
    t->Post();
    EXPECT_EQ(Fila(t, 0), Codigo(2951));
    EXPECT_EQ(EscalarEmpresa("SELECT Valor FROM NUMEROS WHERE Codigo = 'S0001'").toInt(), 0); // typed empties
}

TEST_F(TablaTest, AnInfiniteOrMissingNumberIsPostedAsZero)
{
    Empresa("CREATE TABLE CIFRAS (Id INT NOT NULL, Importe FLOAT NULL, CONSTRAINT CIFRAS_Clave1 PRIMARY KEY (Id))");
    TQVNTable *t = Tabla("CIFRAS", true);
    const struct
    {
        QVariant Puesto;
        double Grabado;
    } casos[] = {
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {QVariant(), 0},
        {2.5, 2.5},
        {Decimal::FromUnits(125, 2).ToVariant(), 1.25},
    };
    int id = 0;
    for (const auto &c : casos) {
        t->Append();
        t->FieldByName("Id")->SetAsInteger(++id);
        t->FieldByName("Importe")->SetValue(c.Puesto);
        t->Post();
        EXPECT_DOUBLE_EQ(EscalarEmpresa(QStringLiteral("SELECT Importe FROM CIFRAS WHERE Id = %1").arg(id)).toDouble(),
                         c.Grabado)
            << id;
    }
}

// A field given its empty runs its handlers; what they leave in the fields
// after it is what those fields post, their own empties included.
TEST_F(TablaTest, TypedEmptiesFollowWhatAnEmptysHandlersLeave)
{
    const struct
    {
        const char *caso;
        QVariant nombre;         // Nombre as the row is posted
        QVariant puestoPorValor; // what Valor's handler puts in Nombre as Valor takes its empty
        QString grabado;
    } casos[] = {
        {"filled", QVariant(), QStringLiteral("Puesto"), QStringLiteral("Puesto")},
        {"emptied", QStringLiteral("Antes"), QVariant(), QString()},
    };
    TQVNTable *t = Tabla("NUMEROS", false);
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString codigo = QStringLiteral("S%1").arg(++n);
        t->FieldByName("Valor")->SetOnChange([&](TField *) { t->FieldByName("Nombre")->SetValue(c.puestoPorValor); });
        t->Append();
        t->FieldByName("Codigo")->SetAsString(codigo);
        t->FieldByName("Nombre")->SetValue(c.nombre);
        t->Post();
        t->FieldByName("Valor")->SetOnChange(nullptr);
        EXPECT_EQ(EscalarEmpresa("SELECT ISNULL(Nombre, '<null>') FROM NUMEROS WHERE Codigo = ?", {codigo})
                      .toString()
                      .toStdString(),
                  c.grabado.toStdString());
    }
}

// A table filled row by row holds the table's last rows in key order, each
// once, never more than a following block of them, with or without a grid.
TEST_F(TablaTest, RowsAppendedOneByOneAreTheTablesLastRowsEachOnce)
{
    const struct
    {
        bool conGrid;
        QString prefijo;
    } casos[] = {{false, QStringLiteral("S")}, {true, QStringLiteral("T")}};
    int total = 3000;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.prefijo.toStdString());
        TQVNTable *t = Tabla("NUMEROS", caso.conGrid);
        for (int i = 1; i <= 1100; ++i) {
            t->Append();
            t->FieldByName("Codigo")->SetAsString(caso.prefijo + Codigo(i));
            t->FieldByName("Valor")->SetAsInteger(i);
            t->Post();
            ASSERT_LE(t->RecordCount(), 1001);
        }
        total += 1100;
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(DISTINCT Codigo) FROM NUMEROS").toInt(), total);
        const int enMemoria = t->RecordCount();
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM NUMEROS WHERE Codigo >= ?", {Fila(t, 0)}).toInt(), enMemoria);
        EXPECT_EQ(Fila(t, enMemoria - 1), caso.prefijo + Codigo(1100));
        for (int i = 1; i < enMemoria; ++i)
            ASSERT_LT(Fila(t, i - 1), Fila(t, i));
        t->First();
        int vistos = 0;
        while (!t->Eof()) {
            ++vistos;
            t->Next();
        }
        EXPECT_EQ(vistos, total);
    }
}

TEST_F(TablaTest, PostRetryKeepsTheOtherUsersChanges)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    ASSERT_TRUE(t->FindKey({Codigo(10)}));

    // Another user changed the same field meanwhile: reported, nothing overwritten.
    t->Edit();
    t->FieldByName("Nombre")->SetAsString("Mio");
    Empresa("UPDATE NUMEROS SET Nombre = 'Otro' WHERE Codigo = 'R0010'");
    try {
        t->Post();
        FAIL() << "a conflicting post succeeded";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("Nombre")) << e.Message().toStdString();
    }
    EXPECT_EQ(EscalarEmpresa("SELECT Nombre FROM NUMEROS WHERE Codigo = 'R0010'").toString(), "Otro");
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t->FieldByName("Nombre")->AsString(), "Otro");

    // The row was deleted meanwhile: the first error comes back.
    t->Edit();
    t->FieldByName("Nombre")->SetAsString("Mio");
    Empresa("DELETE FROM NUMEROS WHERE Codigo = 'R0010'");
    try {
        t->Post();
        FAIL() << "a post on a deleted row succeeded";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("Record/Key Deleted")) << e.Message().toStdString();
    }

    // An inserted row is refused at once.
    t->Append();
    t->FieldByName("Codigo")->SetAsString(Codigo(11));
    EXPECT_THROW(t->Post(), EDatabaseError);
}

TEST_F(TablaTest, PostRetryKeepsTheEditWhenAnotherUserFilledAnEmptyFieldLeftUntouchedHere)
{
    Empresa("UPDATE NUMEROS SET Nota = NULL, Valor = NULL WHERE Codigo = 'R0020'");
    TQVNTable *t = Tabla("NUMEROS", false);
    ASSERT_TRUE(t->FindKey({Codigo(20)}));
    t->Edit();
    t->FieldByName("Nombre")->SetAsString("Mio");
    Empresa("UPDATE NUMEROS SET Nota = 'Otro' WHERE Codigo = 'R0020'");
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EscalarEmpresa("SELECT Nombre FROM NUMEROS WHERE Codigo = 'R0020'").toString(), "Mio");
    EXPECT_EQ(EscalarEmpresa("SELECT Nota FROM NUMEROS WHERE Codigo = 'R0020'").toString(), "Otro");
    EXPECT_EQ(EscalarEmpresa("SELECT Valor FROM NUMEROS WHERE Codigo = 'R0020'").toInt(), 0); // typed empties
}

// A retried post looks for the row by its key as it went to be posted: a
// BeforePost that changes the key does not send the retry to another row.
TEST_F(TablaTest, PostRetryFindsTheRowByTheKeyItWentToBePostedWith)
{
    Empresa("UPDATE NUMEROS SET Nota = NULL WHERE Codigo = 'R0040'");
    TQVNTable *t = Tabla("NUMEROS", false);
    ASSERT_TRUE(t->FindKey({Codigo(40)}));
    int antesDeGrabar = 0;
    t->SetBeforePost([&antesDeGrabar](TDataSet *Tabla) {
        if (++antesDeGrabar == 1)
            Tabla->FieldByName("Codigo")->SetAsString(Codigo(41));
    });
    t->Edit();
    t->FieldByName("Nombre")->SetAsString("Mio");
    // The empty note, posted as an empty text, makes the first write miss the other user's note.
    Empresa("UPDATE NUMEROS SET Nota = 'Otro' WHERE Codigo = 'R0040'");
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(antesDeGrabar, 2);
    EXPECT_EQ(EscalarEmpresa("SELECT Nombre + '/' + Nota FROM NUMEROS WHERE Codigo = 'R0040'").toString(), "Mio/Otro");
    EXPECT_EQ(EscalarEmpresa("SELECT Nombre FROM NUMEROS WHERE Codigo = 'R0041'").toString(), "N41");
}

// Controls bound to a table's fields keep them across a post that had to be
// retried, even while the table's controls are off and hear nothing of it.
TEST_F(TablaTest, PostRetryKeepsTheFieldsTheControlsHold)
{
    struct TVigia : TComponent
    {
        bool liberado = false;
        void Notification(TComponent *, TOperation Operation) override
        {
            liberado |= Operation == TOperation::opRemove;
        }
    };
    // The empty note, posted as an empty text, makes the first write miss the other user's note.
    Empresa("UPDATE NUMEROS SET Nota = NULL WHERE Codigo = 'R0030'");
    TQVNTable *t = Tabla("NUMEROS", true);
    ASSERT_TRUE(t->FindKey({Codigo(30)}));
    TField *nombre = t->FieldByName("Nombre");
    TVigia vigia;
    nombre->FreeNotification(&vigia);
    t->DisableControls();
    t->Edit();
    nombre->SetAsString("Mio");
    Empresa("UPDATE NUMEROS SET Nota = 'Otro' WHERE Codigo = 'R0030'");
    EXPECT_NO_THROW(t->Post());
    t->EnableControls();
    ASSERT_FALSE(vigia.liberado);
    EXPECT_EQ(t->FieldByName("Nombre"), nombre);
    EXPECT_EQ(nombre->AsString(), "Mio");
    EXPECT_EQ(t->FieldByName("Nota")->AsString(), "Otro");
    EXPECT_EQ(EscalarEmpresa("SELECT Nombre + Nota FROM NUMEROS WHERE Codigo = 'R0030'").toString(), "MioOtro");
}

// A retried post compares and writes a DECIMAL column's amount exactly, past
// what a double holds: one left alone here is neither rewritten nor taken for
// a change clashing with another user's, nor is one changed here taken for
// one the other user changed.
TEST_F(TablaTest, PostRetryComparesAndWritesExactAmounts)
{
    const struct
    {
        const char *caso;
        QVariant importeMio;     // the amount set here, or none
        const char *importeOtro; // the other user's amount, or none
        const char *importeGrabado;
    } casos[] = {
        {"kept", {}, nullptr, "1234567890123.4567"},
        {"the other user's", {}, "5.0000", "5.0000"},
        {"this user's", "7.5", nullptr, "7.5000"},
    };
    Empresa("CREATE TABLE EXACTAS (Id INT NOT NULL, Importe DECIMAL(20, 4) NULL, Nombre VARCHAR(10) NULL, "
            "Nota VARCHAR(10) NULL, CONSTRAINT EXACTAS_Clave1 PRIMARY KEY (Id))");
    Empresa("INSERT INTO EXACTAS VALUES (1, 1234567890123.4567, 'N', NULL)");
    TQVNTable *t = Tabla("EXACTAS", false);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Empresa("UPDATE EXACTAS SET Importe = 1234567890123.4567, Nota = NULL WHERE Id = 1");
        t->Refresh();
        ASSERT_TRUE(t->FindKey({1}));
        t->Edit();
        t->FieldByName("Nombre")->SetAsString("Mio");
        if (c.importeMio.isValid())
            t->FieldByName("Importe")->SetValue(c.importeMio);
        // The empty note, posted as an empty text, makes the first write miss the other user's note.
        Empresa("UPDATE EXACTAS SET Nota = 'Otro' WHERE Id = 1");
        if (c.importeOtro)
            Empresa(QStringLiteral("UPDATE EXACTAS SET Importe = %1 WHERE Id = 1").arg(c.importeOtro));
        EXPECT_NO_THROW(t->Post());
        EXPECT_EQ(EscalarEmpresa("SELECT CAST(Importe AS VARCHAR(30)) + Nombre + Nota FROM EXACTAS WHERE Id = 1")
                      .toString()
                      .toStdString(),
                  QStringLiteral("%1MioOtro").arg(c.importeGrabado).toStdString());
    }
}

// A table whose fields stand in another order than its columns, after a
// calculated one, fills its empties and retries its post field by field.
TEST_F(TablaTest, PostRetryMatchesEachFieldWithItsColumnPastACalculatedField)
{
    Empresa("CREATE TABLE ORDENADA (Id INT NOT NULL, Importe DECIMAL(20, 4) NULL, Nombre VARCHAR(10) NULL, "
            "Nota VARCHAR(10) NULL, Valor INT NULL, CONSTRAINT ORDENADA_Clave1 PRIMARY KEY (Id))");
    Empresa("INSERT INTO ORDENADA VALUES (1, 1234567890123.4567, 'N', NULL, NULL)");
    auto *t = new TQVNTable(&forma);
    t->SetDatabaseName("QVNPDX");
    t->SetTableName("ORDENADA");
    new TField(&forma, t, QStringLiteral("Marca"), TFieldType::ftString, 10, TFieldKind::fkCalculated);
    new TField(&forma, t, QStringLiteral("Nombre"), TFieldType::ftString, 10);
    new TField(&forma, t, QStringLiteral("Id"), TFieldType::ftInteger);
    new TField(&forma, t, QStringLiteral("Importe"), TFieldType::ftFloat);
    new TField(&forma, t, QStringLiteral("Nota"), TFieldType::ftString, 10);
    new TField(&forma, t, QStringLiteral("Valor"), TFieldType::ftInteger);
    t->Open();
    ASSERT_TRUE(t->FindKey({1}));
    t->Edit();
    t->FieldByName("Nombre")->SetAsString("Mio");
    // The empty note, posted as an empty text, makes the first write miss the other user's note.
    Empresa("UPDATE ORDENADA SET Nota = 'Otro' WHERE Id = 1");
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(EscalarEmpresa("SELECT CAST(Importe AS VARCHAR(30)) + '/' + Nombre + '/' + Nota + '/' + "
                             "CAST(Valor AS VARCHAR(10)) FROM ORDENADA WHERE Id = 1")
                  .toString()
                  .toStdString(),
              "1234567890123.4567/Mio/Otro/0");
}

TEST_F(TablaTest, MasterDetailRangesFollowTheMaster)
{
    Empresa("CREATE TABLE SUCURSAL (CodigoEntidad VARCHAR(4) NOT NULL, CodigoSucursal INT NOT NULL, "
            "CONSTRAINT SUCURSAL_Clave1 PRIMARY KEY (CodigoEntidad, CodigoSucursal))");
    Empresa("CREATE TABLE CUENTA (CodigoEntidad VARCHAR(4) NOT NULL, CodigoSucursal INT NOT NULL, "
            "Cuenta INT NOT NULL, CONSTRAINT CUENTA_Clave1 PRIMARY KEY (CodigoEntidad, CodigoSucursal, Cuenta))");
    for (const char *e : {"0049", "0081"})
        for (int s = 1; s <= 3; ++s) {
            Empresa("INSERT INTO SUCURSAL VALUES (?, ?)", {e, s});
            for (int c = 1; c <= s + 1; ++c)
                Empresa("INSERT INTO CUENTA VALUES (?, ?, ?)", {e, s, c});
        }
    auto *maestro = new TQVNTable(&forma);
    maestro->SetName("TableSucursal");
    maestro->SetDatabaseName("QVNPDX");
    maestro->SetTableName("SUCURSAL");
    auto *ds = new TQVNDataSource(&forma);
    ds->SetName("DataSourceSucursal");
    ds->SetDataSet(maestro);
    int cambiosDeEstado = 0;
    ds->SetOnStateChange([&](TComponent *) { ++cambiosDeEstado; });
    auto *detalle = new TQVNTable(&forma);
    detalle->SetName("TableCuenta");
    detalle->SetDatabaseName("QVNPDX");
    detalle->SetTableName("CUENTA");
    detalle->SetMasterFields("CodigoEntidad;CodigoSucursal");
    detalle->SetMasterSource(ds);
    detalle->Open();
    EXPECT_FALSE(detalle->Active()); // its master is closed

    maestro->Open();
    EXPECT_TRUE(detalle->Active());
    EXPECT_EQ(detalle->RecordCount(), 2);
    EXPECT_EQ(detalle->NumRegistrosBloque(), "100 PERCENT");
    ASSERT_TRUE(maestro->FindKey({"0049", 3}));
    EXPECT_EQ(detalle->RecordCount(), 4);
    EXPECT_EQ(detalle->Rango(), "(CodigoEntidad = '0049') AND (CodigoSucursal = '3')");
    maestro->Next();
    EXPECT_EQ(detalle->FieldByName("CodigoEntidad")->AsString(), "0081");
    EXPECT_EQ(detalle->RecordCount(), 2);
    EXPECT_EQ(maestro->MyDataSource(), ds);

    // A new detail row takes the master's key.
    detalle->Append();
    detalle->FieldByName("Cuenta")->SetAsInteger(9);
    detalle->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM CUENTA WHERE CodigoEntidad = '0081' AND CodigoSucursal = 1").toInt(),
              3);

    const int antes = cambiosDeEstado;
    maestro->SetRange({"0081"}, {"0081"});
    EXPECT_EQ(cambiosDeEstado, antes);

    detalle->SetMasterFields("A;B;C;D;E;F;G");
    maestro->Next();
    ASSERT_FALSE(mostrados.isEmpty());
    EXPECT_EQ(mostrados.last(), "Error en el evento OnDataChange de DataSourceSucursal. Número de campos "
                                "MasterFields excesivo (>6) en TableCuenta");
}

// A detail is read again whenever its master's row may have changed what it
// shows: each case changes the detail's rows behind it and acts on the master,
// whose edit is looked at before it is cancelled.
TEST_F(TablaTest, ADetailIsReadAgainWheneverItsMastersRowMayHaveChangedIt)
{
    const auto [maestro, ds, detalle] = SucursalesConCuentas();
    int cuenta = 0;
    // A row of branch 1 written behind the detail's back.
    const auto nuevaCuenta = [&] { Empresa("INSERT INTO CUENTA VALUES ('0049', 1, ?, NULL)", {++cuenta}); };
    const std::vector<std::pair<const char *, std::function<void()>>> casos{
        {"posting the master's edit",
         [&] {
             maestro->Edit();
             nuevaCuenta();
             maestro->FieldByName("Nombre")->SetAsString("T");
             maestro->Post();
         }},
        {"cancelling the master's edit",
         [&] {
             maestro->Edit();
             nuevaCuenta();
             maestro->Cancel();
         }},
        {"an edit started with the master's controls off",
         [&] {
             maestro->DisableControls();
             maestro->Edit();
             nuevaCuenta();
             maestro->EnableControls();
         }},
        {"an edit started on a detail closed meanwhile, its range kept",
         [&] {
             detalle->Close();
             detalle->SetRange({"0049", 1}, {"0049", 1});
             nuevaCuenta();
             maestro->Edit();
         }},
        {"an edit started on a detail ranged elsewhere meanwhile",
         [&] {
             detalle->SetRange({"0049", 2}, {"0049", 2});
             nuevaCuenta();
             maestro->Edit();
         }},
        {"the master's key changed in its edit",
         [&] {
             maestro->Edit();
             maestro->FieldByName("CodigoSucursal")->SetAsInteger(2);
             maestro->FieldByName("CodigoSucursal")->SetAsInteger(1);
         }},
    };
    for (const auto &[caso, pasos] : casos) {
        ASSERT_TRUE(maestro->FindKey({"0049", 1}));
        nuevaCuenta();
        pasos();
        EXPECT_TRUE(detalle->Active()) << caso;
        EXPECT_EQ(detalle->RecordCount(), cuenta) << caso;
        EXPECT_EQ(detalle->Rango(), "(CodigoEntidad = '0049') AND (CodigoSucursal = '1')") << caso;
        maestro->Cancel();
    }
}

TEST_F(TablaTest, DescendingKeyFieldsReadTheirBlocksInTheirOrder)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    t->SetDescendingFields("Codigo");
    EXPECT_EQ(Actual(t), Codigo(3000));
    for (int i = 0; i < 50; ++i)
        t->Next();
    EXPECT_EQ(Actual(t), Codigo(2950));
    t->TDataSet::First();
    t->Prior();
    EXPECT_EQ(Actual(t), Codigo(2951));
    t->FindNearest({"R1500A"});
    EXPECT_EQ(Actual(t), Codigo(1500));
}

TEST_F(TablaTest, RefreshRereadsTheBlockAndStaysOnTheRow)
{
    TQVNTable *t = Tabla("NUMEROS", true);
    ASSERT_TRUE(t->FindKey({Codigo(1500)}));
    Empresa("UPDATE NUMEROS SET Nombre = 'Cambiado' WHERE Codigo = 'R1500'");
    Empresa("DELETE FROM NUMEROS WHERE Codigo = 'R1501'");
    t->Refresh();
    EXPECT_EQ(Actual(t), Codigo(1500));
    EXPECT_EQ(t->FieldByName("Nombre")->AsString(), "Cambiado");
    t->Next();
    EXPECT_EQ(Actual(t), Codigo(1502));
}

// A header-only refresh shows the master's row as stored and leaves a detail on
// that row's range as it read it; a full refresh reads both again.
TEST_F(TablaTest, ARefreshWithoutDetailsReadsTheMasterAlone)
{
    const auto [maestro, ds, detalle] = SucursalesConCuentas();
    for (int s = 1; s <= 2; ++s)
        Empresa("INSERT INTO CUENTA VALUES ('0049', ?, 1, 10)", {s});
    ASSERT_TRUE(maestro->FindKey({"0049", 1}));
    detalle->Refresh();
    ASSERT_EQ(detalle->RecordCount(), 1);

    Empresa("UPDATE SUCURSAL SET Nombre = 'Cambiado' WHERE CodigoSucursal = 1");
    Empresa("UPDATE CUENTA SET Saldo = 20 WHERE CodigoSucursal = 1");
    Empresa("INSERT INTO CUENTA VALUES ('0049', 1, 2, 30)");
    maestro->RefrescarSinDetalles();
    EXPECT_EQ(maestro->FieldByName("Nombre")->AsString(), "Cambiado");
    EXPECT_EQ(maestro->FieldByName("CodigoSucursal")->AsInteger(), 1);
    EXPECT_EQ(detalle->RecordCount(), 1);
    EXPECT_EQ(detalle->FieldByName("Saldo")->AsInteger(), 10);
    EXPECT_FALSE(ds->DetallesAlDia);

    // The master's next row still moves its detail.
    maestro->Next();
    EXPECT_EQ(detalle->FieldByName("CodigoSucursal")->AsInteger(), 2);
    maestro->Prior();
    EXPECT_EQ(detalle->RecordCount(), 2);

    Empresa("UPDATE SUCURSAL SET Nombre = 'Otra vez' WHERE CodigoSucursal = 1");
    Empresa("UPDATE CUENTA SET Saldo = 40 WHERE CodigoSucursal = 1 AND Cuenta = 1");
    maestro->Refresh();
    EXPECT_EQ(maestro->FieldByName("Nombre")->AsString(), "Otra vez");
    detalle->First();
    EXPECT_EQ(detalle->FieldByName("Saldo")->AsInteger(), 40);
}

TEST_F(TablaTest, OpeningAMissingTableRaisesTheDatabaseError)
{
    TQVNTable t(&forma);
    t.SetDatabaseName("QVNPDX");
    t.SetTableName("NOEXISTE");
    try {
        t.Open();
        FAIL() << "a missing table opened";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("Invalid object name")) << e.Message().toStdString();
    }
    EXPECT_FALSE(t.Active());
}

TEST_F(TablaTest, PersistentFieldsKeepTheirPropertiesAcrossBlocks)
{
    auto *t = new TQVNTable(&forma);
    t->SetDatabaseName("QVNPDX");
    t->SetTableName("NUMEROS");
    auto *codigo = new TField(&forma, t, "Codigo", TFieldType::ftString, 10);
    auto *valor = new TField(&forma, t, "Valor", TFieldType::ftInteger);
    valor->SetReadOnly(true);
    valor->SetTag(7);
    codigo->SetTag(5'000'000'000);
    codigo->SetDisplayWidth(12);
    valor->SetDisplayWidth(9);
    t->Open();
    EXPECT_EQ(t->ConstruirSQLBloque("first"), "SELECT TOP 50 Codigo,Valor FROM NUMEROS ORDER BY Codigo ASC");
    for (int i = 0; i < 50; ++i)
        t->Next();
    EXPECT_EQ(Actual(t), Codigo(51));
    EXPECT_TRUE(valor->ReadOnly());
    EXPECT_EQ(valor->Tag(), 7);
    EXPECT_EQ(valor->AsInteger(), 51);
    EXPECT_FALSE(codigo->ReadOnly());
    EXPECT_EQ(codigo->Tag(), 5'000'000'000);
    EXPECT_EQ(codigo->DisplayWidth(), 12);
    EXPECT_EQ(valor->DisplayWidth(), 9);
}

TEST_F(TablaTest, TablesReadByLookupsOrMultiSelectGridsAreReadWhole)
{
    TQVNTable *t = Tabla("NUMEROS", false);
    EXPECT_EQ(t->NumRegistrosBloque(), "50");
    auto *busqueda = new TField(&forma, nullptr, "NombreNumero", TFieldType::ftString, 30, TFieldKind::fkLookup);
    busqueda->SetLookupDataSet(t);
    t->First();
    t->Close();
    t->Open();
    EXPECT_EQ(t->NumRegistrosBloque(), "100 PERCENT");
    EXPECT_EQ(t->RecordCount(), 3000);
    delete busqueda;

    grid.multiseleccion = true;
    TQVNTable *g = Tabla("NUMEROS", true);
    g->Close(); // as the grid does when multiple selection is switched on
    g->Open();
    EXPECT_EQ(g->RecordCount(), 3000);
}

TEST_F(TablaTest, ColumnsOnlyWhenNoRowsAreAskedFor)
{
    auto *t = new TQVNTable(&forma);
    t->SetDatabaseName("QVNPDX");
    t->SetTableName("NUMEROS");
    t->Mostrar0Percent = true;
    t->Open();
    EXPECT_EQ(t->NumRegistrosBloque(), "0 PERCENT");
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_NE(t->FindField("Nombre"), nullptr);
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
}
