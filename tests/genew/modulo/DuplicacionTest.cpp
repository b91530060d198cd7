// Adding with duplication, a document copied under a new number (one unit of
// work with its lines and responsibility), the deletion of a row's attached
// rows, row snapshots, the responsibility record and the rights checks.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>

namespace qvn::test {

using namespace qvn;

namespace {

// Document 1233 with two lines is the one copied. Document 1200 with one line stands beside it, so
// that the counts show when a copy takes or touches rows of another document: two headers and
// three lines before any copy.
class Duplicacion : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // The responsibility tests write to RESPDOC, so it has to exist beforehand.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("OPERARIO")}));
        Empresa(QStringLiteral("CREATE TABLE CABEZA (Numero SMALLINT NOT NULL, Cliente VARCHAR(20) NULL, "
                               "Total DECIMAL(12, 2) NULL, CONSTRAINT CABEZA_Clave1 PRIMARY KEY (Numero))"));
        Empresa(QStringLiteral("CREATE TABLE LINEAS (Numero SMALLINT NOT NULL, Linea INTEGER NOT NULL, "
                               "Texto VARCHAR(20) NULL, Ref VARCHAR(20) NULL, Importe DECIMAL(12, 2) NULL, "
                               "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Numero, Linea))"));
        Empresa(QStringLiteral("INSERT INTO CABEZA VALUES (1200, 'Otro', 1)"));
        // The apostrophe in the customer's name must survive the copy, and the amount has decimals
        // that could be lost on the way.
        Empresa(QStringLiteral("INSERT INTO CABEZA VALUES (1233, 'O''Brien', 10.10)"));
        for (const auto &[linea, texto] : {std::pair{1, "Uno"}, {2, "Dos"}})
            Empresa(QStringLiteral("INSERT INTO LINEAS (Numero, Linea, Texto, Importe) VALUES (1233, ?, ?, 5.05)"),
                    {linea, QString::fromUtf8(texto)});
        Empresa(QStringLiteral("INSERT INTO LINEAS (Numero, Linea, Texto) VALUES (1200, 1, 'Otra')"));
    }
    // The header on document 1233 and its lines in their range.
    void AbrirDocumento()
    {
        // The copy works on the row the header is on, hence the search for 1233 before anything
        // else.
        cabeza = TablaEmpresa(QStringLiteral("CABEZA"));
        ASSERT_TRUE(cabeza->FindKey({1233}));
        lineas = TablaEmpresa(QStringLiteral("LINEAS"));
        // The range limits the lines to those of document 1233. The lines copied are the ones this
        // dataset shows, so without it the line of 1200 would come along.
        lineas->SetRange({1233}, {1233});
    }
    // The condition goes into the SQL as it is, so callers double their apostrophes. Left out,
    // "1=1" counts the whole table.
    int Cuenta(const QString &tabla, const QString &condicion = QStringLiteral("1=1"))
    {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE ") + condicion)
            .toInt();
    }
    // The prompts shown so far, as message and proposed value. In "Introduzca el nuevo
    // Numero:=1234" the colon ends the message and the "=" is added here.
    QStringList Prompts() const
    {
        QStringList propuestas;
        for (const auto &m : mensajes.Mostrados)
            if (m.Tipo == u"P")
                propuestas << m.Texto + QLatin1Char('=') + m.Entrada;
        return propuestas;
    }

    // Null until AbrirDocumento runs. Some tests declare a local cabeza instead and leave these
    // two alone.
    TQVNTable *cabeza = nullptr;
    TQVNTable *lineas = nullptr;
};

// No number is given, so the user is asked. The proposal is the highest number plus one: 1233
// gives 1234.
TEST_F(Duplicacion, ADocumentIsCopiedUnderTheProposedNumberWithItsLines)
{
    AbrirDocumento();
    // The answers are lined up before the call, because the prompt appears inside it.
    mensajes.Respuestas = {QStringLiteral("1234")};
    EXPECT_EQ(modulo->DuplicarCabecerasLineas(cabeza, lineas).toStdString(), "");
    EXPECT_EQ(Prompts(), QStringList{QStringLiteral("Introduzca el nuevo Numero:=1234")});
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cliente FROM CABEZA WHERE Numero = 1234")).toString(),
              QStringLiteral("O'Brien"));
    // The totals are compared inside the database, which avoids depending on how a decimal is
    // written as text.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CABEZA a JOIN CABEZA b ON a.Total = b.Total "
                                            "WHERE a.Numero = 1233 AND b.Numero = 1234"))
                  .toInt(),
              1);
    EXPECT_EQ(Cuenta(QStringLiteral("LINEAS"), QStringLiteral("Numero = 1234 AND Linea IN (1, 2)")), 2);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Texto FROM LINEAS WHERE Numero = 1234 AND Linea = 2")).toString(),
              QStringLiteral("Dos"));
    // The three lines of before plus the two copied ones.
    EXPECT_EQ(Cuenta(QStringLiteral("LINEAS")), 5);
    // The header is left on the new document, not on the one it was copied from.
    EXPECT_EQ(cabeza->FieldByName(QStringLiteral("Numero"))->AsInteger(), 1234);
    // The copy opened its own transaction and must have closed it.
    EXPECT_FALSE(TransaccionIniciada);
}

// A number that is refused is not asked for again: the copy returns "Cancelada" after one warning.
TEST_F(Duplicacion, ARefusedNumberCancelsWithItsWarning)
{
    // An empty answer has its own warning. 0 and 10000 lie just outside the range from 1 to 9999,
    // and "12a", which is no number, is refused with the same text as they are.
    const struct
    {
        const char *respuesta;
        const char *aviso;
    } casos[] = {
        {"", "¡Debe introducir algún valor!"},
        {"10000", "¡ El valor debe estar entre 1 y 9999 !"},
        {"0", "¡ El valor debe estar entre 1 y 9999 !"},
        {"12345", "¡El valor introducido es demasiado grande (el máximo es de 4 dígitos)!"},
        {"12a", "¡ El valor debe estar entre 1 y 9999 !"},
    };
    AbrirDocumento();
    for (const auto &caso : casos) {
        // Names the answer being tried in the message of a failed check.
        SCOPED_TRACE(caso.respuesta);
        // Without this the warnings of the earlier cases would be in the list compared below.
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromUtf8(caso.respuesta)};
        EXPECT_EQ(modulo->DuplicarCabecerasLineas(cabeza, lineas), QStringLiteral("Cancelada"));
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(caso.aviso)});
    }
    // Counted once after the five refusals, none of which may have written a row.
    EXPECT_EQ(Cuenta(QStringLiteral("CABEZA")), 2);
    EXPECT_EQ(Cuenta(QStringLiteral("LINEAS")), 3);
}

TEST_F(Duplicacion, ALineFailingMidCopyLeavesNothingNew)
{
    // The second line's unique reference cannot be copied.
    Empresa(QStringLiteral("UPDATE LINEAS SET Ref = 'R' || Linea || Numero"));
    // The first line loses its reference so that its copy goes in. The failure then comes on the
    // second, whose "R21233" would be repeated, when the new header and a line are already
    // written.
    Empresa(QStringLiteral("UPDATE LINEAS SET Ref = NULL WHERE Numero = 1233 AND Linea = 1"));
    // The index comes after the updates, once the references are distinct.
    Empresa(QStringLiteral("CREATE UNIQUE INDEX LINEAS_Ref ON LINEAS (Ref)"));
    // With responsibility switched on and a record for the header, RESPDOC is a third table in
    // which a half-made copy could leave something behind.
    ParametrosAplicacion.ResponsabilidadDocumentalActivada = true;
    Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES ('CABEZA', '1233', 3)"));
    AbrirDocumento();
    // Giving the number skips the prompt.
    const QString resultado = modulo->DuplicarCabecerasLineas(cabeza, lineas, QStringLiteral("1234"));
    // Database failures come back as text with this prefix, apart from "Cancelada" for a refusal
    // and empty for success.
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: "))) << resultado.toStdString();
    EXPECT_EQ(Cuenta(QStringLiteral("CABEZA")), 2);
    EXPECT_EQ(Cuenta(QStringLiteral("LINEAS")), 3);
    EXPECT_EQ(Cuenta(QStringLiteral("RESPDOC")), 1);
    EXPECT_FALSE(TransaccionIniciada);
    // Inside the caller's transaction the failure fails the caller's unit of work.
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_TRUE(modulo->DuplicarCabecerasLineas(cabeza, lineas, QStringLiteral("1235")).startsWith("Error: "));
    // The failure is left marked for the caller, whose FinalizarTransaccion then answers false and
    // keeps nothing of 1235.
    EXPECT_TRUE(TransaccionConError);
    EXPECT_FALSE(FinalizarTransaccion());
    EXPECT_EQ(Cuenta(QStringLiteral("CABEZA")), 2);
}

// A copy takes along who made and approved the original, both for the header and for its lines,
// under the new keys.
TEST_F(Duplicacion, TheResponsibilityOfHeaderAndLinesFollowsTheCopy)
{
    ParametrosAplicacion.ResponsabilidadDocumentalActivada = true;
    Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, AprobadoPor) "
                           "VALUES ('CABEZA', '1233', 3, 4)"));
    Empresa(
        QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES ('LINEAS', '1233|2', 5)"));
    AbrirDocumento();
    EXPECT_EQ(modulo->DuplicarCabecerasLineas(cabeza, lineas, QStringLiteral("1234")), QString());
    EXPECT_EQ(Cuenta(QStringLiteral("RESPDOC"),
                     QStringLiteral("NombreTabla = 'CABEZA' AND ClaveTabla = '1234' AND AprobadoPor = 4")),
              1);
    // A line key keeps its final "|"; the record stored without it is found.
    EXPECT_EQ(Cuenta(QStringLiteral("RESPDOC"),
                     QStringLiteral("NombreTabla = 'LINEAS' AND ClaveTabla = '1234|2|' AND RealizadoPor = 5")),
              1);
}

// A key of two fields is asked for field by field. Both prompts propose 9, the number after 8 in
// series 1; the 50 of series 2 does not count.
TEST_F(Duplicacion, ATwoFieldKeyProposesTheNextNumberOfItsSeriesTwice)
{
    Empresa(QStringLiteral("CREATE TABLE SERIADO (Serie INTEGER NOT NULL, Numero INTEGER NOT NULL, Nota "
                           "VARCHAR(10) NULL, CONSTRAINT SERIADO_Clave1 PRIMARY KEY (Serie, Numero))"));
    for (const auto &[serie, numero] : {std::pair{1, 7}, {1, 8}, {2, 50}})
        Empresa(QStringLiteral("INSERT INTO SERIADO (Serie, Numero) VALUES (?, ?)"), {serie, numero});
    TQVNTable *seriado = TablaEmpresa(QStringLiteral("SERIADO"));
    ASSERT_TRUE(seriado->FindKey({1, 7}));
    // One answer per key field, in the order of the key. Neither is the proposed value, so the row
    // stored shows that the answers are what counts.
    mensajes.Respuestas = {QStringLiteral("3"), QStringLiteral("1")};
    // There are no lines to copy, so the second argument is empty.
    EXPECT_EQ(modulo->DuplicarCabecerasLineasX(seriado, {}), QString());
    EXPECT_EQ(Prompts(), (QStringList{QStringLiteral("Introduzca el nuevo Serie:=9"),
                                      QStringLiteral("Introduzca el nuevo Numero:=9")}));
    EXPECT_EQ(Cuenta(QStringLiteral("SERIADO"), QStringLiteral("Serie = 3 AND Numero = 1")), 1);
}

// The new key is passed as text and reaches the SQL of header and lines. Tables and queries are
// both tried, as either can hold the document.
TEST_F(Duplicacion, GivenKeysMayBeBlankOrHoldQuotesInBothForms)
{
    Empresa(QStringLiteral("CREATE TABLE TEXTUAL (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(20) NULL, "
                           "CONSTRAINT TEXTUAL_Clave1 PRIMARY KEY (Codigo))"));
    Empresa(QStringLiteral("CREATE TABLE TEXTLIN (Codigo VARCHAR(10) NOT NULL, Linea INTEGER NOT NULL, "
                           "Texto VARCHAR(20) NULL, CONSTRAINT TEXTLIN_Clave1 PRIMARY KEY (Codigo, Linea))"));
    Empresa(QStringLiteral("INSERT INTO TEXTUAL VALUES ('X', 'Equis')"));
    Empresa(QStringLiteral("INSERT INTO TEXTLIN VALUES ('X', 1, 'L1')"));
    TQVNTable *textual = TablaEmpresa(QStringLiteral("TEXTUAL"));
    ASSERT_TRUE(textual->FindKey({QStringLiteral("X")}));
    TQVNTable *lineasTexto = TablaEmpresa(QStringLiteral("TEXTLIN"));
    lineasTexto->SetRange({QStringLiteral("X")}, {QStringLiteral("X")});
    // The marker asks for a blank key on purpose. Leaving the argument out means that the user is
    // to be asked.
    EXPECT_EQ(modulo->DuplicarCabecerasLineas(textual, lineasTexto, QStringLiteral("$ValorEnBlanco$")), QString());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM TEXTUAL WHERE Codigo = ''")).toString(),
              QStringLiteral("Equis"));
    // The previous copy moved the header to its new row, so it has to go back to X before the next
    // one.
    ASSERT_TRUE(textual->FindKey({QStringLiteral("X")}));
    EXPECT_EQ(modulo->DuplicarCabecerasLineas(textual, lineasTexto, QStringLiteral("A'B")), QString());
    EXPECT_EQ(Cuenta(QStringLiteral("TEXTLIN"), QStringLiteral("Codigo = 'A''B' AND Texto = 'L1'")), 1);

    // The same document again, now read by queries.
    auto *cabecera = new TQVNQuery(&dueno);
    cabecera->SetDatabaseName(QStringLiteral("QVNPDX"));
    cabecera->SetSQL(QStringLiteral("SELECT * FROM TEXTUAL WHERE Codigo = 'X'"));
    cabecera->Open();
    auto *detalle = new TQVNQuery(&dueno);
    detalle->SetDatabaseName(QStringLiteral("QVNPDX"));
    detalle->SetSQL(QStringLiteral("SELECT * FROM TEXTLIN WHERE Codigo = 'X'"));
    detalle->Open();
    // A key with both kinds of quote: the double one stays as it is and the apostrophe is doubled
    // inside the SQL text.
    EXPECT_EQ(modulo->DuplicarCabecerasLineas(cabecera, detalle, QStringLiteral("C\"D'")), QString());
    EXPECT_EQ(Cuenta(QStringLiteral("TEXTUAL"), QStringLiteral("Codigo = 'C\"D''' AND Nombre = 'Equis'")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("TEXTLIN"), QStringLiteral("Codigo = 'C\"D''' AND Linea = 1")), 1);
    // A failing INSERT is reported and undoes the header.
    EXPECT_TRUE(modulo->DuplicarCabecerasLineas(cabecera, detalle, QStringLiteral("A'B")).startsWith("Error: "));
    // X, the blank key, A'B and C"D'. The failed copy adds no fifth row.
    EXPECT_EQ(Cuenta(QStringLiteral("TEXTUAL")), 4);
}

// Here the row is already being added and takes the values of another one, named by its key with a
// final ";". Nothing is posted: the test cancels the rows it fills.
TEST_F(Duplicacion, AddingWithDuplicationCopiesTheOtherFields)
{
    TQVNTable *cabeza = TablaEmpresa(QStringLiteral("CABEZA"));
    cabeza->Append();
    // Set before the duplication, to see that the key typed by the user is not overwritten with
    // 1233.
    cabeza->FieldByName(QStringLiteral("Numero"))->SetAsInteger(5);
    modulo->AgregarConDuplicacion(cabeza, QStringLiteral("1233;"));
    EXPECT_EQ(cabeza->FieldByName(QStringLiteral("Numero"))->AsInteger(), 5);
    EXPECT_EQ(cabeza->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("O'Brien"));
    cabeza->FieldByName(QStringLiteral("Cliente"))->SetAsString(QStringLiteral("Nadie"));
    // The variant for one field replaces the value even though the user had typed one.
    modulo->DuplicarValorCampo(cabeza, QStringLiteral("Cliente"), QStringLiteral("1200;"));
    EXPECT_EQ(cabeza->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("Otro"));
    modulo->DuplicarValorCampo(cabeza, QStringLiteral("Cliente"), QStringLiteral("999;")); // no such row
    EXPECT_EQ(cabeza->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("Otro"));
    cabeza->Cancel();
    // The cancelled row leaves the table with its two documents, so it is not empty.
    EXPECT_FALSE(TModuloDatos::EsTablaVacia(cabeza));

    auto *consulta = new TQVNQuery(&dueno);
    consulta->SetDatabaseName(QStringLiteral("QVNPDX"));
    // No document has number 0: the query opens without rows but with its fields, ready for a row
    // to be added.
    consulta->SetSQL(QStringLiteral("SELECT * FROM CABEZA WHERE Numero = 0"));
    consulta->Open();
    EXPECT_TRUE(TModuloDatos::EsTablaVacia(consulta));
    consulta->Append();
    modulo->AgregarConDuplicacion(consulta, QStringLiteral("1233;"));
    EXPECT_EQ(consulta->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("O'Brien"));
    // The key field is skipped in a query as well. It had no value here, so it stays null and is
    // not taken from the source.
    EXPECT_TRUE(consulta->FieldByName(QStringLiteral("Numero"))->IsNull());
    consulta->Cancel();
}

// A row of DOCUMENTO and what hangs from it in seven other tables, linked by table name and key
// and not by a foreign key. The same rows are sown for the key "otro", which has to survive.
class Asociados : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB"),
                                QStringLiteral("GRANTAB"), QStringLiteral("CONTACTO"), QStringLiteral("RELACION"),
                                QStringLiteral("EXTRADATA")}));
        Empresa(QStringLiteral("CREATE TABLE DOCUMENTO (Serie VARCHAR(5) NOT NULL, Numero INTEGER NOT NULL, "
                               "CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Serie, Numero))"));
        Empresa(QStringLiteral("INSERT INTO DOCUMENTO VALUES ('O''B', 7)"));
        Sembrar(QStringLiteral("O'B|7"));
        Sembrar(QStringLiteral("otro"));
    }
    // One row in each of the seven tables for the given key. Each call therefore adds seven to
    // Asociadas.
    void Sembrar(const QString &clave)
    {
        // This one is stored with the final "|", the second of the two forms that the deletion has
        // to recognise in RESPDOC.
        Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla) VALUES ('DOCUMENTO', ?)"),
                {clave + QLatin1Char('|')});
        // Both tables have the same shape but for one more column, whose name is chosen here.
        for (const char *tabla : {"DOCUTRON", "GRANTAB"})
            Empresa(QStringLiteral("INSERT INTO %1 (NombreTabla, ClaveTabla, %2) VALUES ('DOCUMENTO', ?, 'x')")
                        .arg(QString::fromUtf8(tabla), QString::fromUtf8(tabla) == u"DOCUTRON"
                                                           ? QStringLiteral("Nombre")
                                                           : QStringLiteral("GrupoAnalisis")),
                    {clave});
        Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES ('DOCUMENTO', ?, 'F')"),
                {clave});
        Empresa(QStringLiteral(
                    "INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto) VALUES ('DOCUMENTO', ?, 'C')"),
                {clave});
        // The document is put on the B side of the relation, so a deletion that looked at the A
        // side alone would leave this row.
        Empresa(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) "
                               "VALUES ('PEDIDO', '1', 'DOCUMENTO', ?)"),
                {clave});
        Empresa(QStringLiteral("INSERT INTO EXTRADATA (FKeyNombreTabla, FKeyClaveRegistro, NombreDato) "
                               "VALUES ('DOCUMENTO', ?, 'D')"),
                {clave});
    }
    // Counts the whole tables whatever the key: 14 after SetUp, 7 once the document's own rows are
    // gone.
    int Asociadas()
    {
        int total = 0;
        for (const char *tabla : {"RESPDOC", "DOCUTRON", "BLOBTAB", "GRANTAB", "CONTACTO", "RELACION", "EXTRADATA"})
            total += EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(tabla)).toInt();
        return total;
    }
};

TEST_F(Asociados, SevenStatementsNameTheTableAndTheQuotedKey)
{
    // Builds the statements without running them. The first part of each pair is the name used
    // when telling the user which deletion failed.
    const auto sentencias = TModuloDatos::SentenciasRegistrosAsociados(QStringLiteral("PEDIDO"), QStringLiteral("7|A"));
    // The texts are compared with their spacing. RESPDOC is searched with and without the final
    // bar, and RELACION on both sides.
    const QList<QPair<QString, QString>> esperadas{
        {"Responsabilidad Documental", "DELETE FROM RESPDOC   WHERE NombreTabla='PEDIDO'    AND ((ClaveTabla = "
                                       "'7|A')       OR (ClaveTabla = '7|A|')) "},
        {"Documentación Electrónica", "DELETE FROM DOCUTRON   WHERE NombreTabla='PEDIDO'  AND ClaveTabla='7|A'"},
        {"BLOB", "DELETE FROM BLOBTAB   WHERE NombreTabla='PEDIDO'  AND ClaveTabla='7|A'"},
        {"G.A. de Tablas", "DELETE FROM GRANTAB   WHERE NombreTabla='PEDIDO'  AND ClaveTabla='7|A'"},
        {"Contactos", "DELETE FROM CONTACTO   WHERE NombreTabla='PEDIDO'  AND CodigoTabla='7|A'"},
        {"Relación", "DELETE FROM RELACION   WHERE (NombreTablaA='PEDIDO'  AND ClaveTablaA='7|A') OR       "
                     "(NombreTablaB='PEDIDO'       AND ClaveTablaB='7|A')"},
        {"datos extra", "DELETE FROM EXTRADATA   WHERE FKeyNombreTabla='PEDIDO'  AND FKeyClaveRegistro='7|A'"},
    };
    EXPECT_EQ(sentencias, esperadas);
    // Position 1 is DOCUTRON. The apostrophes are doubled in the table's name and in the key, so
    // K' ends up as 'K'''.
    EXPECT_EQ(TModuloDatos::SentenciasRegistrosAsociados(QStringLiteral("A'B"), QStringLiteral("K'"))[1].second,
              QStringLiteral("DELETE FROM DOCUTRON   WHERE NombreTabla='A''B'  AND ClaveTabla='K'''"));
}

TEST_F(Asociados, EveryAttachedRowOfTheRowGoesAndOnlyItsOwn)
{
    TQVNTable *documento = TablaEmpresa(QStringLiteral("DOCUMENTO"));
    ASSERT_TRUE(documento->FindKey({QStringLiteral("O'B"), 7}));
    // The key as the other tables hold it: the key fields joined by "|", with no bar at the end
    // and the apostrophe not doubled.
    EXPECT_EQ(TModuloDatos::ClaveDocumento(documento), QStringLiteral("O'B|7"));
    EXPECT_EQ(Asociadas(), 14);
    EXPECT_TRUE(modulo->EliminarRegistrosAsociados(documento));
    // The seven left are those of "otro".
    EXPECT_EQ(Asociadas(), 7);
    EXPECT_TRUE(mensajes.Mostrados.empty());
}

TEST_F(Asociados, AFailingStatementIsToldAndUndoesThemAll)
{
    // Contacts that cannot be deleted: a view stands where the table was.
    Empresa(QStringLiteral("DROP TABLE CONTACTO"));
    // The view has the two columns the deletion names, so the statement fails for being run on a
    // view and not for a missing column. It shows the two rows of GRANTAB, which keeps the total
    // at 14.
    Empresa(QStringLiteral("CREATE VIEW CONTACTO AS SELECT NombreTabla, ClaveTabla AS CodigoTabla FROM GRANTAB"));
    TQVNTable *documento = TablaEmpresa(QStringLiteral("DOCUMENTO"));
    ASSERT_TRUE(documento->FindKey({QStringLiteral("O'B"), 7}));
    EXPECT_FALSE(modulo->EliminarRegistrosAsociados(documento));
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    // One warning only: the failure stops the deletion there instead of going on to the relations
    // and the extra data.
    ASSERT_EQ(avisos.size(), 1);
    // The warning names the group, the table and the key. What follows is the database's own
    // reason, which is not compared.
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("El registro de Contactos asociado a la tabla DOCUMENTO con clave "
                                                    "O'B|7 no ha sido eliminado. Motivo: ")))
        << avisos[0].toStdString();
    // Four deletions come before the contacts in the list, and their rows are back.
    EXPECT_EQ(Asociadas(), 14);
    EXPECT_FALSE(TransaccionIniciada);
}

// A snapshot is an opaque value taken from the current row. It is asked later for a field's old
// value or compared with the row as it is now.
TEST_F(Duplicacion, ASnapshotTellsWhichFieldsChanged)
{
    // A value with "=" inside, since the name must not be confused with what follows it.
    Empresa(QStringLiteral("UPDATE CABEZA SET Cliente = 'a=b' WHERE Numero = 1233"));
    TQVNTable *cabeza = TablaEmpresa(QStringLiteral("CABEZA"));
    ASSERT_TRUE(cabeza->FindKey({1233}));
    const QVariant antes = modulo->GuardaValoresAnterioresRegistro(cabeza);
    // The name is found whatever its case. The three checks after it show that an unknown name,
    // part of a name, and a name with a piece of its value give an empty text.
    EXPECT_EQ(modulo->ValorAnteriorCampo(QStringLiteral("cliente"), antes), QStringLiteral("a=b"));
    EXPECT_EQ(modulo->ValorAnteriorCampo(QStringLiteral("Nada"), antes), QString());
    EXPECT_EQ(modulo->ValorAnteriorCampo(QStringLiteral("Client"), antes), QString());
    EXPECT_EQ(modulo->ValorAnteriorCampo(QStringLiteral("Cliente=a"), antes), QString());
    cabeza->Edit();
    TField *total = cabeza->FieldByName(QStringLiteral("Total"));
    // Kept as the field writes it, so that setting it again leaves the same text.
    const QString original = total->AsString();
    total->SetAsString(QStringLiteral("99"));
    // One changed field of the list is enough.
    EXPECT_TRUE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral("Cliente;Total"), antes));
    total->SetAsString(original);
    // Values are compared, not the fact of having been edited: with the total put back the row
    // counts as unchanged.
    EXPECT_FALSE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral("Cliente;Total"), antes));
    // A change after the "=" inside a value is a change.
    cabeza->FieldByName(QStringLiteral("Cliente"))->SetAsString(QStringLiteral("a=c"));
    EXPECT_TRUE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral("Cliente"), antes));
    // A list that starts with ";" answers false even though Cliente has changed.
    EXPECT_FALSE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral(";Cliente"), antes));
    // With no snapshot to compare with, the field counts as changed.
    EXPECT_TRUE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral("Total"), QVariant()));
    cabeza->Cancel();
    cabeza->Append();
    // The new row has no total against the 10,1 of the snapshot.
    EXPECT_TRUE(modulo->HaCambiadoValorCampo(cabeza, QStringLiteral("Total"), antes));
    cabeza->Cancel();
}

TEST_F(Duplicacion, ASnapshotGivesEveryTypeOfFieldAsItWasWritten)
{
    // A column for each kind of field whose text form has its own rules.
    Empresa(QStringLiteral(
        "CREATE TABLE TIPOS (Id INT NOT NULL, Texto VARCHAR(10) NULL, Cantidad INT NULL, Importe DECIMAL(12, 2) NULL, "
        "Precio MONEY NULL, Activo BIT NULL, Dia DATE NULL, Momento DATETIME NULL, HoraEntrada DATETIME NULL, "
        "Nota TEXT NULL, Baja DATETIME NULL, Peso FLOAT NULL, CONSTRAINT TIPOS_Clave1 PRIMARY KEY (Id))"));
    // Baja is left null, to have a field whose old value is empty.
    Empresa(QStringLiteral("INSERT INTO TIPOS VALUES (7, 'a=b', 12, 10.5, 3.25, 1, '2025-03-01', "
                           "'2025-03-01 10:20:30', '1899-12-30 08:15:00', 'nota', NULL, 2.5)"));
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("TIPOS"));
    ASSERT_TRUE(tabla->FindKey({7}));
    const QVariant antes = modulo->GuardaValoresAnterioresRegistro(tabla);
    // The row changes after the snapshot: its answers stay those of before.
    tabla->Edit();
    // The fields that had a value lose it and Baja, which had none, gets one, so the eleven fields
    // asked about below differ from the snapshot.
    for (const char *campo :
         {"Texto", "Cantidad", "Importe", "Precio", "Activo", "Dia", "Momento", "HoraEntrada", "Nota", "Peso"})
        tabla->FieldByName(QString::fromUtf8(campo))->Clear();
    tabla->FieldByName(QStringLiteral("Baja"))->SetAsDateTime(QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    // Old values come as the program writes them: decimal comma, day before month, "True" for a
    // bit, and empty for null. The date without time is written as a date alone.
    const struct
    {
        const char *campo, *anterior;
    } casos[] = {
        {"texto", "a=b"},
        {"Cantidad", "12"},
        {"Importe", "10,5"},
        {"Precio", "3,25"},
        {"Activo", "True"},
        {"Dia", "01/03/2025"},
        {"Momento", "01/03/2025 10:20:30"},
        {"HoraEntrada", "08:15:00"}, // a date-time named as an hour is a time
        {"Nota", "nota"},
        {"Baja", ""},
        {"Peso", "2,5"},
    };
    for (const auto &caso : casos) {
        const QString campo = QString::fromUtf8(caso.campo);
        EXPECT_EQ(modulo->ValorAnteriorCampo(campo, antes), QString::fromUtf8(caso.anterior)) << caso.campo;
        EXPECT_TRUE(modulo->HaCambiadoValorCampo(tabla, campo, antes)) << caso.campo;
    }
    tabla->Cancel();
    // Cancelling brings the old values back and the same eleven fields must now count as
    // unchanged, the null one included.
    for (const auto &caso : casos)
        EXPECT_FALSE(modulo->HaCambiadoValorCampo(tabla, QString::fromUtf8(caso.campo), antes)) << caso.campo;
}

TEST_F(Duplicacion, SnapshotsOfTablesTakenInTurnGiveEachItsOwnFields)
{
    // As many fields as CABEZA, of the same types, named otherwise.
    Empresa(QStringLiteral("CREATE TABLE PIE (Numero SMALLINT NOT NULL, Nota VARCHAR(20) NULL, Cliente DECIMAL(12, 2) "
                           "NULL, CONSTRAINT PIE_Clave1 PRIMARY KEY (Numero))"));
    Empresa(QStringLiteral("INSERT INTO PIE VALUES (1233, 'nota', 7.5)"));
    TQVNTable *cabeza = TablaEmpresa(QStringLiteral("CABEZA"));
    TQVNTable *pie = TablaEmpresa(QStringLiteral("PIE"));
    ASSERT_TRUE(cabeza->FindKey({1233}));
    ASSERT_TRUE(pie->FindKey({1233}));
    // Taken in the order CABEZA, PIE, CABEZA, so that going back to the first table is covered
    // too.
    const QVariant deCabeza = modulo->GuardaValoresAnterioresRegistro(cabeza);
    const QVariant dePie = modulo->GuardaValoresAnterioresRegistro(pie);
    const QVariant otraVezCabeza = modulo->GuardaValoresAnterioresRegistro(cabeza);
    // The same component opened on the other table has fields of its own.
    cabeza->Close();
    cabeza->SetTableName(QStringLiteral("PIE"));
    cabeza->Open();
    ASSERT_TRUE(cabeza->FindKey({1233}));
    const QVariant reabierta = modulo->GuardaValoresAnterioresRegistro(cabeza);
    // The same names asked of different snapshots: Cliente is O'Brien in one table and 7,5 in the
    // other, and a field that the table lacks reads empty.
    const struct
    {
        const QVariant &antes;
        const char *campo, *anterior;
    } casos[] = {
        {deCabeza, "Cliente", "O'Brien"}, {deCabeza, "Total", "10,1"},   {deCabeza, "Nota", ""},
        {dePie, "Cliente", "7,5"},        {dePie, "Nota", "nota"},       {dePie, "Total", ""},
        {otraVezCabeza, "Total", "10,1"}, {reabierta, "Cliente", "7,5"}, {reabierta, "Total", ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(modulo->ValorAnteriorCampo(QString::fromUtf8(caso.campo), caso.antes),
                  QString::fromUtf8(caso.anterior))
            << caso.campo;
}

// Calculated fields are not stored, so a snapshot has to take their values along with the rest at
// the moment it is made.
TEST_F(Duplicacion, ASnapshotKeepsTheRowAsItWasTakenWithItsCalculatedFields)
{
    // A dataset in memory, with no table behind it.
    auto *lineas = new TClientDataSet(&dueno);
    // The calculated fields are placed among the stored ones, so the two kinds do not form
    // separate blocks by position.
    auto *codigo = new TField(&dueno, lineas, QStringLiteral("Codigo"), TFieldType::ftString, 10);
    auto *doble =
        new TField(&dueno, lineas, QStringLiteral("Doble"), TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    auto *cantidad = new TField(&dueno, lineas, QStringLiteral("Cantidad"), TFieldType::ftInteger);
    auto *texto =
        new TField(&dueno, lineas, QStringLiteral("Texto"), TFieldType::ftString, 20, TFieldKind::fkCalculated);
    // Doble and Texto both follow Cantidad, so one edit changes three fields.
    lineas->SetOnCalcFields([&](TDataSet *) {
        doble->SetAsInteger(2 * cantidad->AsInteger());
        texto->SetAsString(codigo->AsString() + u'-' + cantidad->AsString());
    });
    lineas->CreateDataSet();
    for (const auto &[c, q] : {std::pair{"A", 1}, {"B", 2}}) {
        lineas->Append();
        codigo->SetAsString(QString::fromLatin1(c));
        cantidad->SetAsInteger(q);
        lineas->Post();
    }
    // Moves to the second row, B with 2, so that a snapshot of the first row would be noticed.
    lineas->First();
    lineas->Next();
    const QVariant antes = modulo->GuardaValoresAnterioresRegistro(lineas);
    lineas->Edit();
    cantidad->SetAsInteger(5);
    // Taken before posting: it must hold the 5 just typed and the values calculated from it, 10
    // and "B-5".
    const QVariant editando = modulo->GuardaValoresAnterioresRegistro(lineas);
    lineas->Post();
    const QVariant despues = modulo->GuardaValoresAnterioresRegistro(lineas);
    // The first snapshot still answers 2, 4 and "B-2" after the change, while the other two give
    // the new values.
    const struct
    {
        const QVariant &datos;
        const char *campo, *valor;
    } casos[] = {
        {antes, "Codigo", "B"},     {antes, "Doble", "4"},     {antes, "Cantidad", "2"},    {antes, "Texto", "B-2"},
        {editando, "Codigo", "B"},  {editando, "Doble", "10"}, {editando, "Cantidad", "5"}, {editando, "Texto", "B-5"},
        {despues, "Cantidad", "5"}, {despues, "Texto", "B-5"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(modulo->ValorAnteriorCampo(QString::fromUtf8(caso.campo), caso.datos), QString::fromUtf8(caso.valor))
            << caso.campo;
    // The posted row against the first snapshot: Codigo is the one field that stayed the same.
    for (const auto &[campos, cambiado] :
         {std::pair{"Codigo", false}, {"Cantidad", true}, {"Doble", true}, {"Texto", true}})
        EXPECT_EQ(modulo->HaCambiadoValorCampo(lineas, QString::fromUtf8(campos), antes), cambiado) << campos;
}

// Responsibility records and user rights. Two records of PEDIDO are prepared, 57 stored without
// the final bar and 58 with it, because both forms are looked up.
class Responsabilidad : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("OPERARIO"), QStringLiteral("FILTRO")}));
        // The operator that record 57 names as approver. The apostrophe in the name must come back
        // undoubled.
        Empresa(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (4, 'Ana O''Neill')"));
        Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, AprobadoPor) "
                               "VALUES ('PEDIDO', '57', 3, 4)"));
        Empresa(
            QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES ('PEDIDO', '58|', 9)"));
    }
};

TEST_F(Responsabilidad, KeysWithAFinalBarAreLookedUpWithoutItFirst)
{
    // The "dbo." before the table is dropped and "57|" finds the record stored as "57".
    // NombreAprobadoPor is no code but the name of operator 4.
    EXPECT_EQ(modulo->MirarRegistroResponsabilidad(QStringLiteral("dbo.PEDIDO"), QStringLiteral("57|"),
                                                   QStringLiteral("NombreAprobadoPor")),
              QVariant(QVariantList{QStringLiteral("Ana O'Neill")}));
    // The answer has one value per name asked for, in the same order. The unknown name leaves an
    // empty place, so the positions still match.
    EXPECT_EQ(modulo->MirarRegistroResponsabilidad(QStringLiteral("PEDIDO"), QStringLiteral("57"),
                                                   QStringLiteral("RealizadoPor;NoExiste;AprobadoPor")),
              QVariant(QVariantList{QStringLiteral("3"), QString(), QStringLiteral("4")}));
    // The bar is taken off for the search but not added: "58" does not find "58|", and the answer
    // is an invalid value, not an empty list.
    EXPECT_FALSE(modulo->MirarRegistroResponsabilidad(QStringLiteral("PEDIDO"), QStringLiteral("58"), {}).isValid());
    // With no names given the whole record comes back, eleven values.
    EXPECT_EQ(modulo->MirarRegistroResponsabilidad(QStringLiteral("PEDIDO"), QStringLiteral("58|"), {}).toList().size(),
              11);

    // Copies the record under another table and key. The source is found with the bar removed,
    // while the target's key is stored as given, bar and apostrophe included.
    EXPECT_TRUE(modulo->AsignaResponsabilidadDocumental(QStringLiteral("PEDIDO"), QStringLiteral("57|"),
                                                        QStringLiteral("ALBARAN"), QStringLiteral("1'|")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT AprobadoPor FROM RESPDOC WHERE NombreTabla = 'ALBARAN' AND "
                                            "ClaveTabla = '1''|'"))
                  .toInt(),
              4);
    // No source record: nothing is written.
    EXPECT_TRUE(modulo->AsignaResponsabilidadDocumental(QStringLiteral("PEDIDO"), QStringLiteral("99"),
                                                        QStringLiteral("ALBARAN"), QStringLiteral("2")));
    // The two of SetUp and the one copied. Having nothing to copy still answers true.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM RESPDOC")).toInt(), 3);
}

TEST_F(Responsabilidad, ValuesReadAsTheRecordsFieldsShowThem)
{
    // One date with a time and one without, to see that the second is shown as a date alone.
    Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, FechaRealizacion, "
                           "FechaAprobacion) VALUES ('ALBARAN', '7', 4, '2026-03-01 10:30:05', '2026-03-02')"));
    // The values joined by "|"; no record at all reads "-".
    const struct
    {
        const char *Tabla, *Clave, *Campos, *Esperado;
    } casos[] = {
        {"ALBARAN", "7|", "FechaRealizacion;FechaAprobacion", "01/03/2026 10:30:05|02/03/2026"},
        {"albaran", "7", "realizadopor;NombreRealizadoPor", "4|Ana O'Neill"},
        {"ALBARAN", "7", ";RealizadoPor", ""},
        {"ALBARAN", "8", "RealizadoPor", "-"},
    };
    for (const auto &c : casos) {
        const QVariant leido = modulo->MirarRegistroResponsabilidad(QLatin1String(c.Tabla), QLatin1String(c.Clave),
                                                                    QLatin1String(c.Campos));
        // An invalid answer is turned into "-", so that a missing record is not taken for one with
        // empty values.
        EXPECT_EQ(leido.isValid() ? leido.toStringList().join(u'|').toStdString() : std::string("-"), c.Esperado)
            << c.Tabla << " " << c.Clave << " " << c.Campos;
    }
}

// The rights are kept in the users' own settings, except those of saved queries, which are in the
// query's record. U1 has restrictions, U2 has none, and Conf has the role "Configurador".
TEST_F(Responsabilidad, RefusedProcessesTablesAndQueries)
{
    AltaUsuario(QStringLiteral("U1"));
    AltaUsuario(QStringLiteral("U2"));
    AltaUsuario(QStringLiteral("Conf"), QStringLiteral("Configurador"));
    // Processes are listed with ";" and the tables below with commas and a space.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("U1"), QStringLiteral("ProcesosNoAutorizados"),
                                       QStringLiteral("FacturacionMasiva;Cierre"));
    modulo->GrabarConfiguracionUsuario(QStringLiteral("U1"), QStringLiteral("TablasNoAccesibles"),
                                       QStringLiteral("ARTICULO, CLIENTE"));
    // Conf is given a forbidden table so that the check at the end shows the role overriding the
    // setting.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("Conf"), QStringLiteral("TablasNoAccesibles"),
                                       QStringLiteral("CLIENTE"));
    // "Facturacion" is refused though the list says "FacturacionMasiva": part of a listed name is
    // enough.
    EXPECT_FALSE(modulo->EsProcesoAutorizado(QStringLiteral("U1"), QStringLiteral("Facturacion")));
    EXPECT_TRUE(modulo->EsProcesoAutorizado(QStringLiteral("U1"), QStringLiteral("Pedidos")));
    // No process named means nothing to refuse.
    EXPECT_TRUE(modulo->EsProcesoAutorizado(QStringLiteral("U1"), {}));
    EXPECT_FALSE(modulo->EsTablaAccesible(QStringLiteral("U1"), QStringLiteral("ARTICULO")));
    // Table names are compared without regard to case and, in the next check, without the "dbo."
    // in front.
    EXPECT_FALSE(modulo->EsTablaAccesible(QStringLiteral("U1"), QStringLiteral("cliente")));
    EXPECT_FALSE(modulo->EsTablaAccesible(QStringLiteral("U1"), QStringLiteral("dbo.CLIENTE")));
    // Unlike processes, tables are compared whole: "CLIENT" is not "CLIENTE".
    EXPECT_TRUE(modulo->EsTablaAccesible(QStringLiteral("U1"), QStringLiteral("CLIENT")));
    EXPECT_TRUE(modulo->EsTablaAccesible(QStringLiteral("U2"), QStringLiteral("CLIENTE")));
    EXPECT_TRUE(modulo->EsTablaAccesible(QStringLiteral("Conf"), QStringLiteral("CLIENTE")));

    // Instructions without UsuariosAutorizados leave the query open to U1.
    Empresa(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Instrucciones) VALUES ('SQL', 'Libre', "
                           "'Otro=1')"));
    // This query names its users, in lower case and with a space after the comma. U2 must still
    // match "u2".
    Empresa(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Instrucciones) VALUES ('SQL', 'O''Cerrada', "
                           "'UsuariosAutorizados=u2, X')"));
    EXPECT_TRUE(modulo->EsConsultaSQLAutorizada(QStringLiteral("Libre"), QStringLiteral("U1")));
    // A query that has not been saved has no list of users, so it is allowed.
    EXPECT_TRUE(modulo->EsConsultaSQLAutorizada(QStringLiteral("NoGuardada"), QStringLiteral("U1")));
    EXPECT_FALSE(modulo->EsConsultaSQLAutorizada(QStringLiteral("O'Cerrada"), QStringLiteral("U1")));
    EXPECT_TRUE(modulo->EsConsultaSQLAutorizada(QStringLiteral("O'Cerrada"), QStringLiteral("U2")));
    // Conf is not in the list and passes by its role.
    EXPECT_TRUE(modulo->EsConsultaSQLAutorizada(QStringLiteral("O'Cerrada"), QStringLiteral("Conf")));
}

} // namespace

} // namespace qvn::test
