// Generic record services by key text, index keys from the catalogue, the key
// text of a row, the last row under a parent key and the position mark.
#include "ModuloFixture.h"

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

namespace qvn::test {

using namespace qvn;

namespace {

// Tests the services that find, read, change or delete a row from its key written as text, with
// the parts separated by semicolons. Some take an open TQVNTable and others only a table name, and
// both kinds are run on the same small tables that SetUp creates for each test. The remaining
// tests cover what depends on a cursor: the key text of the current row, the last row under a
// parent or in a range, and the mark that brings back both a row and its range.
class Registros : public ModuloFixture
{
protected:
    void SetUp() override
    {
        // The inherited preparation comes first, and the module is created next because the tests
        // use modulo directly without creating it.
        ModuloFixture::SetUp();
        Modulo();
        Empresa(QStringLiteral("CREATE TABLE DOSCLAVE (A VARCHAR(10) NOT NULL, B VARCHAR(10) NOT NULL, "
                               "Nombre VARCHAR(30) NULL, Nota VARCHAR(30) NULL, "
                               "CONSTRAINT DOSCLAVE_Clave1 PRIMARY KEY (A, B))"));
        Empresa(QStringLiteral("CREATE INDEX DOSCLAVE_Nombre ON DOSCLAVE (Nombre)"));
        Empresa(QStringLiteral("CREATE TABLE CINCO (A INTEGER NOT NULL, B INTEGER NOT NULL, C INTEGER NOT NULL, "
                               "D INTEGER NOT NULL, E INTEGER NOT NULL, CONSTRAINT CINCO_Clave1 PRIMARY KEY (A, B, "
                               "C, D, E))"));
        // This row exists so that the lookup by a five-part key can be seen to fail for its number
        // of parts and not for want of a row.
        Empresa(QStringLiteral("INSERT INTO CINCO VALUES (1, 2, 3, 4, 5)"));
        Empresa(QStringLiteral("CREATE TABLE AGENDA (Codigo INTEGER NOT NULL, Fecha DATETIME NOT NULL, HoraCita "
                               "DATETIME NOT NULL, Texto VARCHAR(20) NULL, CONSTRAINT AGENDA_Clave1 PRIMARY KEY "
                               "(Codigo, Fecha, HoraCita))"));
        // The rows are chosen for the key texts: 5 has an empty second part, 6 has no row with an
        // empty one, and O'Brien carries an apostrophe and has two rows under the same first part.
        for (const auto &[a, b, nombre] : {std::tuple{"5", "", "Vacío"},
                                           {"6", "1", "Seis uno"},
                                           {"O'Brien", "1", "Irlanda"},
                                           {"O'Brien", "2", "Irlanda dos"}})
            Empresa(QStringLiteral("INSERT INTO DOSCLAVE (A, B, Nombre) VALUES (?, ?, ?)"),
                    {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(nombre)});
    }
    // A row that does not exist and a note that is NULL both give an empty text.
    QString Nota(const QString &a, const QString &b)
    {
        return EscalarEmpresa(QStringLiteral("SELECT Nota FROM DOSCLAVE WHERE A = ? AND B = ?"), {a, b}).toString();
    }
};

TEST_F(Registros, IndicesYColumnasDelCatalogo)
{
    // With no index named, the primary key answers, its columns joined by semicolons in key order.
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("DOSCLAVE")), QStringLiteral("A;B"));
    // An index can be asked for by its full name, as with DOSCLAVE_Clave1 below, but here Nombre
    // is enough to reach DOSCLAVE_Nombre.
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("DOSCLAVE"), QStringLiteral("Nombre")),
              QStringLiteral("Nombre"));
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("DOSCLAVE"), QStringLiteral("DOSCLAVE_Clave1")),
              QStringLiteral("A;B"));
    // Prefixes of database and schema are accepted, and an unknown table gives an empty text
    // rather than an error.
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("QVNMODELO1.dbo.DOSCLAVE")), QStringLiteral("A;B"));
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("dbo.CINCO")), QStringLiteral("A;B;C;D;E"));
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("NOEXISTE")), QString());
    EXPECT_EQ(modulo->NumeroCamposIndice(QStringLiteral("DOSCLAVE"), QStringLiteral("Nombre")), 2);
    EXPECT_EQ(modulo->NumeroCamposIndice(QStringLiteral("NOEXISTE")), 0);
    EXPECT_EQ(modulo->NombreCamposIndice(QStringLiteral("USUARIO")), QStringLiteral("Codigo"));
    EXPECT_EQ(modulo->NombreCamposTabla(QStringLiteral("DOSCLAVE")), QStringLiteral("A;B;Nombre;Nota"));
    // The extended form writes name, type and length for each column, with commas inside a column
    // and semicolons between columns.
    EXPECT_EQ(modulo->NombreCamposTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("CfgExtendida")),
              QStringLiteral("A,ftString,10;B,ftString,10;Nombre,ftString,30;Nota,ftString,30"));
}

TEST_F(Registros, ServiciosDeRegistroPorClave)
{
    // A missing part counts as an empty one: 5; finds the row whose B is empty, while 6; finds
    // nothing because its only row has B = 1. ClaveParcial compares just the parts given, and then
    // 6; is found. Quotes are plain characters of the value, so the last text is merely a key that
    // no row has.
    const struct
    {
        const char *posicion, *opciones;
        bool existe;
    } existe[] = {{"5;", "", true},
                  {"5;", "ClaveParcial", true},
                  {"6;", "", false},
                  {"6;", "ClaveParcial", true},
                  {"O'Brien;2;", "", true},
                  {"O'Brien;3;", "", false},
                  {"7' OR '1'='1;", "", false}};
    for (const auto &c : existe)
        EXPECT_EQ(modulo->ExisteRegistroSinTabla(QStringLiteral("DOSCLAVE"), QString::fromUtf8(c.posicion),
                                                 QString::fromUtf8(c.opciones)),
                  c.existe)
            << c.posicion << " " << c.opciones;
    EXPECT_TRUE(modulo->ExisteRegistroSinTablaIndiceAlt(QStringLiteral("DOSCLAVE"), QStringLiteral("Irlanda dos"),
                                                        QStringLiteral("Nombre")));
    EXPECT_FALSE(modulo->ExisteRegistroSinTablaIndiceAlt(QStringLiteral("DOSCLAVE"), QStringLiteral("Irlanda tres"),
                                                         QStringLiteral("Nombre")));

    TQVNTable *dos = TablaEmpresa(QStringLiteral("DOSCLAVE"));
    EXPECT_TRUE(modulo->ExisteRegistro(dos, QStringLiteral("O'Brien;1;")));
    EXPECT_EQ(modulo->MirarRegistro(dos, QStringLiteral("O'Brien;2;"), QStringLiteral("Nombre")).toList(),
              QVariantList{QStringLiteral("Irlanda dos")});
    // Ant: asks for the row before that key part: before 2 comes row 1, and before 1 there is
    // none, which gives an invalid result.
    EXPECT_EQ(modulo->MirarRegistro(dos, QStringLiteral("O'Brien;Ant:2;"), QStringLiteral("Nombre")).toList(),
              QVariantList{QStringLiteral("Irlanda")});
    EXPECT_FALSE(modulo->MirarRegistro(dos, QStringLiteral("O'Brien;Ant:1;"), QStringLiteral("Nombre")).isValid());
    EXPECT_FALSE(modulo->MirarRegistro(dos, QStringLiteral("O'Brien;9;"), {}).isValid());
    // An empty list of fields means all the columns, four in this table.
    EXPECT_EQ(modulo->MirarRegistro(dos, QStringLiteral("6;1;"), {}).toList().size(), 4);
    // The row is there, but a key of five parts gives no result.
    EXPECT_FALSE(
        modulo->MirarRegistro(TablaEmpresa(QStringLiteral("CINCO")), QStringLiteral("1;2;3;4;5;"), {}).isValid());

    // The caller names the search columns here, and the values come back in the order requested,
    // not in table order. A final semicolon in the field list adds no extra value.
    const QVariant consulta =
        modulo->ConsultarRegistro(dos, QStringLiteral("A;B"), QStringLiteral("O'Brien;2"), QStringLiteral("Nombre;B;"));
    EXPECT_EQ(consulta.toList(), (QVariantList{QStringLiteral("Irlanda dos"), QStringLiteral("2")}));
    EXPECT_EQ(modulo
                  ->ConsultarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("Nombre"),
                                              QStringLiteral("Irlanda"), QStringLiteral("A;B"))
                  .toList(),
              (QVariantList{QStringLiteral("O'Brien"), QStringLiteral("1")}));
    EXPECT_FALSE(modulo
                     ->ConsultarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("A"),
                                                 QStringLiteral("nadie"), QStringLiteral("B"))
                     .isValid());

    // On an open table the search also moves the cursor, which is why the next line can read the
    // row's field.
    EXPECT_TRUE(modulo->LocalizarRegistro(dos, QStringLiteral("O'Brien;2"), QStringLiteral("A;B")));
    EXPECT_EQ(dos->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Irlanda dos"));
    EXPECT_TRUE(modulo->LocalizarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("Seis uno"),
                                                  QStringLiteral("Nombre")));
    EXPECT_FALSE(modulo->LocalizarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("Nadie"),
                                                   QStringLiteral("Nombre")));

    // Editing and deleting: a missing row answers true and changes nothing.
    EXPECT_TRUE(modulo->EditarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("O'Brien;2;"),
                                               QStringLiteral("Nota"), QStringLiteral("d'Artagnan")));
    // Read back through a separate query, which shows that the apostrophe was stored as written.
    EXPECT_EQ(Nota(QStringLiteral("O'Brien"), QStringLiteral("2")), QStringLiteral("d'Artagnan"));
    EXPECT_TRUE(modulo->EditarRegistro(dos, QStringLiteral("O'Brien;9;"), QStringLiteral("Nota"), QStringLiteral("x")));
    EXPECT_TRUE(modulo->EliminarRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("O'Brien;9;")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOSCLAVE")).toInt(), 4);
    EXPECT_TRUE(modulo->EliminarRegistro(dos, QStringLiteral("O'Brien;1;")));
    EXPECT_FALSE(modulo->ExisteRegistroSinTabla(QStringLiteral("DOSCLAVE"), QStringLiteral("O'Brien;1;")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM DOSCLAVE")).toInt(), 3);
}

TEST_F(Registros, MirarRegistroSinTablaLeeUnaFechaDiaMesAnio)
{
    Empresa(QStringLiteral("CREATE TABLE CITA (Codigo INTEGER NOT NULL, Fecha DATETIME NOT NULL, Texto VARCHAR(20) "
                           "NULL, CONSTRAINT CITA_Clave1 PRIMARY KEY (Codigo, Fecha))"));
    // The two rows swap day and month. If 1/2/24 were read month first, the search would not fail
    // but find Enero, so the text of the row tells which reading was used.
    Empresa(QStringLiteral("INSERT INTO CITA VALUES (7, '2024-02-01', 'Febrero')"));
    Empresa(QStringLiteral("INSERT INTO CITA VALUES (7, '2024-01-02', 'Enero')"));
    for (const char *fecha : {"1/2/24", "01/02/2024"})
        EXPECT_EQ(modulo
                      ->MirarRegistroSinTabla(QStringLiteral("CITA"), QStringLiteral("7;") + QString::fromUtf8(fecha),
                                              QStringLiteral("Texto"))
                      .toList(),
                  QVariantList{QStringLiteral("Febrero")})
            << fecha;
}

TEST_F(Registros, TextoDeClaveYUltimaPosicion)
{
    // The time goes in on 30 December 1899, day zero of the platform's date values, so that the
    // column stands for a time alone.
    Empresa(QStringLiteral("INSERT INTO AGENDA (Codigo, Fecha, HoraCita) VALUES (7, '2024-03-01', '1899-12-30 "
                           "10:30:00')"));
    TQVNTable *agenda = TablaEmpresa(QStringLiteral("AGENDA"));
    agenda->First();
    const QString clave = modulo->PosicionActual(agenda);
    const QStringList partes = clave.split(u';');
    // Three key columns give four pieces because each part ends with a semicolon, the last one
    // too.
    ASSERT_EQ(partes.size(), 4) << clave.toStdString();
    EXPECT_EQ(partes[0], QStringLiteral("7"));
    // Only the year is checked, which leaves the date format open. The time below must appear
    // without its day.
    EXPECT_TRUE(partes[1].contains(QStringLiteral("2024"))) << clave.toStdString();
    EXPECT_EQ(partes[2], QStringLiteral("10:30:00"));
    EXPECT_TRUE(partes[3].isEmpty());

    // An order without lines: the last row of the whole table.
    Empresa(QStringLiteral("CREATE TABLE LINEA (Pedido INTEGER NOT NULL, Linea INTEGER NOT NULL, "
                           "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Pedido, Linea))"));
    for (const auto &[pedido, linea] : {std::pair{1, 10}, {1, 20}, {3, 5}, {4, 0}})
        Empresa(QStringLiteral("INSERT INTO LINEA VALUES (?, ?)"), {pedido, linea});
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    ASSERT_TRUE(lineas->FindKey({1, 10}));
    EXPECT_EQ(modulo->PosicionUltima(lineas), QStringLiteral("1;20;"));
    ASSERT_TRUE(lineas->FindKey({4, 0}));
    EXPECT_EQ(modulo->PosicionUltima(lineas), QStringLiteral("4;0;"));
    // This form of the position is a list of values and not a text, and GotoPosicion takes such a
    // list back. An invalid QVariant moves to no row and answers false.
    EXPECT_EQ(modulo->GetPosicion(lineas).toList(), (QVariantList{4, 0}));
    ASSERT_TRUE(modulo->GotoPosicion(lineas, QVariantList{1, 20}));
    EXPECT_EQ(modulo->PosicionActual(lineas), QStringLiteral("1;20;"));
    EXPECT_FALSE(modulo->GotoPosicion(lineas, QVariant()));
    // Positions start at 0, Linea being the second column. An unknown name also answers 0.
    EXPECT_EQ(modulo->IndiceCampo(lineas, QStringLiteral("Linea")), 1);
    EXPECT_EQ(modulo->IndiceCampo(lineas, QStringLiteral("Nada")), 0);
}

TEST_F(Registros, UltimoRegistroSobreLaIntercalacion)
{
    Empresa(QStringLiteral("CREATE TABLE NOMBRES (K VARCHAR(20) NOT NULL, CONSTRAINT NOMBRES_Clave1 PRIMARY KEY (K))"));
    // The names are ordered differently by character code and by the database: by code Óscar would
    // be last, since accented capitals come after every plain letter, but the collation puts it
    // among the O's and leaves Zeta last.
    for (const char *k : {"1A", "99", "Ápice", "Ñu", "nz", "Zeta", "Óscar"})
        Empresa(QStringLiteral("INSERT INTO NOMBRES VALUES (?)"), {QString::fromUtf8(k)});
    TQVNTable *nombres = TablaEmpresa(QStringLiteral("NOMBRES"));
    nombres->First();
    modulo->SituarCursorEnUltimoRegistro(nombres);
    EXPECT_EQ(nombres->Fields(0)->AsString(), QStringLiteral("Zeta"));
    Empresa(QStringLiteral("INSERT INTO NOMBRES VALUES (?)"), {QStringLiteral("Ž~")});
    // The row was inserted by a separate statement, so the open table is refreshed before its last
    // row is looked for.
    nombres->Refresh();
    modulo->SituarCursorEnUltimoRegistro(nombres);
    // The database's own descending order is the reference here, so the test need not assume where
    // it places such a character.
    EXPECT_EQ(nombres->Fields(0)->AsString(),
              EscalarEmpresa(QStringLiteral("SELECT TOP 1 K FROM NOMBRES ORDER BY K DESC")).toString());
}

TEST_F(Registros, UnaMarcaRestauraElTramoVisible)
{
    Empresa(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL, CONSTRAINT NUMERO_Clave1 PRIMARY KEY "
                           "(Numero))"));
    for (int i = 1; i <= 60; ++i)
        Empresa(QStringLiteral("INSERT INTO NUMERO VALUES (?)"), {i});
    TQVNTable *numeros = TablaEmpresa(QStringLiteral("NUMERO"));
    // The table goes on to 60, so the end of the range and the end of the table are different
    // rows.
    numeros->SetRange({1}, {50});
    ASSERT_TRUE(numeros->FindKey({20}));
    // Besides the row, the mark keeps the first and last keys of the range as texts, in its second
    // and third elements. Taking it leaves the cursor on 20.
    const QVariant marca = modulo->MarcarPosicion(numeros);
    const QVariantList elementos = marca.toList();
    ASSERT_EQ(elementos.size(), 4);
    EXPECT_EQ(elementos[1].toString(), QStringLiteral("1;"));
    EXPECT_EQ(elementos[2].toString(), QStringLiteral("50;"));
    EXPECT_EQ(numeros->Fields(0)->AsInteger(), 20);

    // Both things the mark holds are undone: the range is removed and the cursor goes to 60.
    numeros->CancelRange();
    numeros->Last();
    ASSERT_TRUE(modulo->IrAPosicion(numeros, marca));
    EXPECT_EQ(numeros->Fields(0)->AsInteger(), 20);
    // Going to the last row now stops at 50, which shows that the mark restored the range and not
    // only the row. Without the range it would be 60.
    modulo->SituarCursorEnUltimoRegistro(numeros);
    EXPECT_EQ(numeros->Fields(0)->AsInteger(), 50);
    EXPECT_FALSE(modulo->IrAPosicion(numeros, QVariant()));
}

} // namespace

} // namespace qvn::test
