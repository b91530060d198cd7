// A row copied by SQL from its text form: the target's columns only, the
// changes applied, quotes and line breaks kept as typed.
#include <genew/modulo/DuplicacionSQL.h>
#include <support/datos/ModuloFixture.h>

#include <genew/db/QVNDatabase.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Copies rows of a small table, NOTAS, and reads them back with a query of its own, so the result
// is judged by what the database holds.
class DuplicacionSQL : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        Base()->Conexion()->Execute(
            QStringLiteral("CREATE TABLE NOTAS (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, Texto VARCHAR(200) NULL, "
                           "CONSTRAINT NOTAS_Clave1 PRIMARY KEY (Codigo))"));
    }
    // The connection is looked up by its component name; the cast gives null if that component is
    // of another class.
    TQVNDatabase *Base() { return dynamic_cast<TQVNDatabase *>(servicio.FindComponent(QStringLiteral("Database"))); }
    // One line of text for the whole table: columns joined by "|" and rows by ";", in key order so
    // that it can be compared.
    QString Filas()
    {
        auto consulta =
            Base()->Conexion()->Prepare(QStringLiteral("SELECT Codigo, Nombre, Texto FROM NOTAS ORDER BY Codigo"));
        consulta->Execute();
        QStringList filas;
        while (consulta->Next())
            filas << consulta->Value(0).toString() + QLatin1Char('|') + consulta->Value(1).toString() +
                         QLatin1Char('|') + consulta->Value(2).toString();
        return filas.join(QLatin1Char(';'));
    }
};

TEST_F(DuplicacionSQL, TheTargetsColumnsTakeTheSourceOrTheChangedValues)
{
    // The text form is the table's name followed by "Name=value" lines, where "·" stands for a
    // line break inside a value. Color is no column of NOTAS and has to be left out.
    const QString origen = QStringLiteral("NOTAS\r\nCodigo=1\r\nNombre=O'Brien\r\nTexto=una·dos\r\nColor=rojo\r\n");
    // The change turns key 1 into 7 and the rest comes from the source. An empty result means
    // success.
    EXPECT_EQ(DuplicarRegistro(origen, QStringLiteral("NOTAS\r\nCodigo=7\r\n")), QString());
    EXPECT_EQ(Filas(), QStringLiteral("7|O'Brien|una\r\ndos"));
    // Codigo appears in the changes alone, which does not make it a column in common.
    EXPECT_EQ(DuplicarRegistro(QStringLiteral("NOTAS\r\nColor=rojo\r\n"), QStringLiteral("NOTAS\r\nCodigo=8\r\n")),
              QString())
        << "no column in common: nothing runs";
    EXPECT_EQ(Filas(), QStringLiteral("7|O'Brien|una\r\ndos"));
    // A second copy under the same key fails and says so.
    EXPECT_FALSE(DuplicarRegistro(origen, QStringLiteral("NOTAS\r\nCodigo=7\r\n")).isEmpty());
}

} // namespace
