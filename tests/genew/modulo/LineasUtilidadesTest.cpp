// Column sums, line insertion between two lines, the safe post that takes
// the next free number, navigation of a one-row query and the query search.
#include <support/datos/CasosClaveViolada.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/Transacciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

namespace qvn::test {

using namespace qvn;

namespace {

// Exercises the module's work on whole tables: sums, line moves, renumbering on a key clash,
// navigation, range clauses, copy and paste, and multiple deletion. Tests create their own tables,
// act through a TQVNTable or TQVNQuery, and mostly check the outcome with separate SQL, so they
// see what was stored and not what a dataset still holds in memory. Messages are read from the
// fixture's recorder, which also supplies the answers to questions. Hooks and event handlers set
// by a test outlive the call they serve, so they are put back before the test ends.
class Lineas : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // The result is dropped: the call is here so that tests can use the modulo member
        // directly.
        Modulo();
    }
    // The restriction is placed just before the primary key clause, so a text passed here must end
    // with its own comma.
    void CrearLineas(const QString &restriccion = {})
    {
        Empresa(QStringLiteral("CREATE TABLE LINEA (Pedido VARCHAR(10) NOT NULL, Linea INTEGER NOT NULL, Texto "
                               "VARCHAR(20) NULL, Importe DECIMAL(12, 2) NULL, ") +
                restriccion + QStringLiteral("CONSTRAINT LINEA_Clave1 PRIMARY KEY (Pedido, Linea))"));
        for (const auto &[pedido, linea, importe] :
             {std::tuple{"O'Brien", 10, 1.5}, {"O'Brien", 20, 2.25}, {"O'Brien", 30, 3}, {"B", 10, 100}})
            Empresa(QStringLiteral("INSERT INTO LINEA (Pedido, Linea, Texto, Importe) VALUES (?, ?, ?, ?)"),
                    {QString::fromUtf8(pedido), linea, QStringLiteral("L%1").arg(linea), importe});
    }
    // Reads the stored line numbers with its own query, so neither the cursor nor a range set on
    // the table under test affects the answer.
    QList<int> LineasDe(const QString &pedido)
    {
        QList<int> lineas;
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT Linea FROM LINEA WHERE Pedido = ? ORDER BY Linea"));
        // Parameters and result columns are both counted from 0.
        consulta->Bind(0, pedido);
        consulta->Execute();
        while (consulta->Next())
            lineas << consulta->Value(0).toInt();
        return lineas;
    }
    // Opens a gap at the given line: that line and the later ones of the order move up by one, and
    // no new row is added. FindKey is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    bool Insertar(TQVNTable *lineas, int linea)
    {
        EXPECT_TRUE(lineas->FindKey({QStringLiteral("O'Brien"), linea}));
        return modulo->InsertaLineaTablaOK(lineas, lineas->GetBookmark());
    }
};

TEST_F(Lineas, SumaDeUnaColumna)
{
    CrearLineas();
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    // 1.5 + 2.25 + 3 = 6.75; the 100 of order B stays out.
    EXPECT_DOUBLE_EQ(modulo->SumaColumnaTabla(lineas, QStringLiteral("Pedido"), QStringLiteral("O'Brien"),
                                              QStringLiteral("Importe")),
                     6.75);
    EXPECT_DOUBLE_EQ(modulo->SumaColumnaTablaSinTabla(QStringLiteral("LINEA"), QStringLiteral("Pedido"),
                                                      QStringLiteral("Nadie"), QStringLiteral("Importe")),
                     0);
    // An empty filter value means no filter, not orders with an empty number: 6.75 + 100 = 106.75.
    EXPECT_DOUBLE_EQ(modulo->SumaColumnaTablaSinTabla(QStringLiteral("LINEA"), QStringLiteral("Pedido"), {},
                                                      QStringLiteral("Importe")),
                     106.75);
}

TEST_F(Lineas, SumaExactaDeUnaColumnaDecimal)
{
    Empresa(QStringLiteral("CREATE TABLE SUMA (Clave VARCHAR(10) NOT NULL, Numero INTEGER NOT NULL, Importe "
                           "DECIMAL(38, 2) NULL, CONSTRAINT SUMA_Clave1 PRIMARY KEY (Clave, Numero))"));
    // The amounts are built from text, because a double cannot hold a value such as .56 exactly.
    for (const auto &[numero, importe] : {std::pair{1, "12345678901234.56"}, {2, "0.01"}, {3, "0.10"}})
        Empresa(QStringLiteral("INSERT INTO SUMA (Clave, Numero, Importe) VALUES ('A', ?, ?)"),
                {numero, Decimal::FromString(QString::fromUtf8(importe)).ToVariant()});
    // The only amount of key B is NULL, so its sum has nothing to add and must still come back as
    // zero.
    Empresa(QStringLiteral("INSERT INTO SUMA (Clave, Numero, Importe) VALUES ('B', 1, NULL)"));
    TQVNTable *sumas = TablaEmpresa(QStringLiteral("SUMA"));
    EXPECT_EQ(
        modulo->SumaColumnaTablaExacta(sumas, QStringLiteral("Clave"), QStringLiteral("A"), QStringLiteral("Importe"))
            .ToString(),
        QStringLiteral("12345678901234.67"));
    EXPECT_TRUE(modulo
                    ->SumaColumnaTablaSinTablaExacta(QStringLiteral("SUMA"), QStringLiteral("Clave"),
                                                     QStringLiteral("B"), QStringLiteral("Importe"))
                    .IsZero());
    // A column that does not exist also yields zero instead of an exception, so a caller cannot
    // tell a misspelt name from an empty sum.
    EXPECT_TRUE(modulo
                    ->SumaColumnaTablaSinTablaExacta(QStringLiteral("SUMA"), QStringLiteral("Clave"),
                                                     QStringLiteral("A"), QStringLiteral("NoExiste"))
                    .IsZero());
}

TEST_F(Lineas, InsertarUnaLineaEntreDos)
{
    CrearLineas();
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    EXPECT_TRUE(Insertar(lineas, 20));
    EXPECT_EQ(LineasDe(QStringLiteral("O'Brien")), (QList<int>{10, 21, 31}));
    EXPECT_EQ(LineasDe(QStringLiteral("B")), QList<int>{10});
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Texto FROM LINEA WHERE Linea = 31")).toString(),
              QStringLiteral("L30"));
    // Inside the caller's transaction the moves join it.
    ASSERT_TRUE(IniciarTransaccion());
    // The second gap opens at 10, so all three lines move: 10, 21, 31 become 11, 22, 32.
    EXPECT_TRUE(Insertar(lineas, 10));
    EXPECT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(LineasDe(QStringLiteral("O'Brien")), (QList<int>{11, 22, 32}));
    EXPECT_FALSE(mensajes.Textos().contains(QStringLiteral("¡ Se ha producido un error insertando la línea !")));
}

TEST_F(Lineas, UnaInsercionQueFallaDejaLasLineasComoEstaban)
{
    // The second move (20 to 21) meets line 21 of another order under a unique index.
    CrearLineas();
    Empresa(QStringLiteral("DELETE FROM LINEA WHERE Pedido = 'B'"));
    Empresa(QStringLiteral("INSERT INTO LINEA (Pedido, Linea) VALUES ('X', 21)"));
    Empresa(QStringLiteral("CREATE UNIQUE INDEX LINEA_Unica ON LINEA (Linea)"));
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    // 30 has already moved to 31 when 20 fails on 21, so that first move must be undone too.
    EXPECT_FALSE(Insertar(lineas, 20));
    EXPECT_EQ(LineasDe(QStringLiteral("O'Brien")), (QList<int>{10, 20, 30}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ Se ha producido un error insertando la línea !")});
    // With no transaction open beforehand, the insertion must close the one it worked in, also
    // after a failure.
    EXPECT_FALSE(TransaccionIniciada);
    // Inside the caller's transaction the failure fails the caller's unit of work.
    ASSERT_TRUE(IniciarTransaccion());
    EXPECT_FALSE(Insertar(lineas, 20));
    // The open transaction belongs to the caller, so the insertion only marks it as failed.
    // FinalizarTransaccion then returns false and the lines stay as they were.
    EXPECT_TRUE(TransaccionConError);
    EXPECT_FALSE(FinalizarTransaccion());
    EXPECT_EQ(LineasDe(QStringLiteral("O'Brien")), (QList<int>{10, 20, 30}));
}

TEST_F(Lineas, GrabacionSeguraConElSiguienteNumero)
{
    Empresa(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL, Nombre VARCHAR(20) NULL, "
                           "CONSTRAINT NUMERO_Clave1 PRIMARY KEY (Numero))"));
    Empresa(QStringLiteral("INSERT INTO NUMERO (Numero, Nombre) VALUES (7, 'Siete')"));
    TQVNTable *numeros = TablaEmpresa(QStringLiteral("NUMERO"));
    numeros->Append();
    numeros->FieldByName(QStringLiteral("Numero"))->SetAsInteger(7);
    numeros->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("O'Brien"));
    // 7 is taken, so the first post fails and the row is stored under 8.
    modulo->GrabarRegistroSeguro(numeros, numeros->FieldByName(QStringLiteral("Numero")));
    // The other fields must survive the second attempt: only the number may change.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM NUMERO WHERE Numero = 8")).toString(),
              QStringLiteral("O'Brien"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("El Numero ha sido reasignado con el número 8")});

    // A clash no number can mend (another unique index) is not retried: it
    // reaches the caller with the number as it was, failing the open transaction.
    Empresa(QStringLiteral("CREATE UNIQUE INDEX NUMERO_Nombre ON NUMERO (Nombre)"));
    ASSERT_TRUE(IniciarTransaccion());
    numeros->Append();
    // 20 is free; the clash comes from the name, which row 7 already has.
    numeros->FieldByName(QStringLiteral("Numero"))->SetAsInteger(20);
    numeros->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Siete"));
    EXPECT_ANY_THROW(modulo->GrabarRegistroSeguro(numeros, numeros->FieldByName(QStringLiteral("Numero"))));
    // Had the number been raised before giving up, the caller would find 21 here.
    EXPECT_EQ(numeros->FieldByName(QStringLiteral("Numero"))->AsInteger(), 20);
    EXPECT_TRUE(TransaccionConError);
    // The failed row is still pending in the table, so it is dropped before the transaction ends.
    numeros->Cancel();
    EXPECT_FALSE(FinalizarTransaccion());
    // Only 7 and 8 remain.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NUMERO")).toInt(), 2);
}

TEST_F(Lineas, GrabacionSeguraSoloRenumeraCuandoLaClavePrimariaEstaTomada)
{
    Empresa(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL, CONSTRAINT NUMERO_Clave1 PRIMARY KEY "
                           "(Numero))"));
    TQVNTable *numeros = TablaEmpresa(QStringLiteral("NUMERO"));
    // The table may already have a handler; it is kept to be called after the simulated failure
    // and put back after each case.
    const TDataSetNotifyEvent antes = numeros->BeforePost();
    int numero = 0;
    for (const auto &caso : CasosClaveViolada()) {
        // A copy for this turn: the handler empties it as it throws, so only the first post fails
        // and a retry goes through.
        std::exception_ptr pendiente = caso.Error;
        numeros->SetBeforePost([&](TDataSet *DataSet) {
            if (pendiente)
                std::rethrow_exception(std::exchange(pendiente, nullptr));
            if (antes)
                antes(DataSet);
        });
        // No number is really taken, since the clash is simulated. With steps of ten, stored rows
        // stay below the number tried, so finding numero + 1 proves that counting continues from
        // the failed number and not from the table's highest.
        numero += 10;
        numeros->Append();
        numeros->FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
        bool fallo = false;
        try {
            modulo->GrabarRegistroSeguro(numeros, numeros->FieldByName(QStringLiteral("Numero")));
        } catch (...) {
            fallo = true;
            // Takes the table out of insert mode so that the next case can append.
            numeros->Cancel();
        }
        // Only a clash on the primary key can be mended by another number; all other cases must
        // reach the caller and store nothing.
        const bool renumerado = caso.Clave == TClaveViolada::Primaria;
        EXPECT_EQ(fallo, !renumerado) << caso.Caso;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NUMERO WHERE Numero = ?"), {numero + 1}).toInt(),
                  renumerado ? 1 : 0)
            << caso.Caso;
        // The handler refers to pendiente, which ends with this turn, so it must be removed before
        // then.
        numeros->SetBeforePost(antes);
    }
}

TEST_F(Lineas, NavegacionPorElPrimerCampo)
{
    Empresa(QStringLiteral("CREATE TABLE CLIENTE (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(20) NULL, "
                           "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
    for (const char *codigo : {"A", "O'Brien", "Z"})
        Empresa(QStringLiteral("INSERT INTO CLIENTE VALUES (?, ?)"),
                {QString::fromUtf8(codigo), QStringLiteral("N") + QString::fromUtf8(codigo)});
    TQVNQuery consulta(&dueno);
    // The search text is the table, a bar and Field=value; the value is written without SQL
    // quoting.
    ASSERT_TRUE(modulo->BuscarEnQuery(&consulta, QStringLiteral("CLIENTE|Codigo=O'Brien")));
    EXPECT_EQ(consulta.Fields(1)->AsString(), QStringLiteral("NO'Brien"));
    EXPECT_FALSE(modulo->BuscarEnQuery(&consulta, QStringLiteral("CLIENTE|Codigo=Nadie")));
    // Finds O'Brien again after the failed search, as the steps below start from that row.
    ASSERT_TRUE(modulo->BuscarEnQuery(&consulta, QStringLiteral("CLIENTE|Codigo=O'Brien"), QStringLiteral("SinMemos")));

    // Each step starts where the previous one ended, so their order matters. At either end, or
    // when the record asked for does not exist, the query keeps its row: after "Actual=Nadie" it
    // is still on O'Brien.
    const struct
    {
        const char *accion, *respuesta, *codigo, *mensaje;
    } pasos[] = {{"Siguiente", "", "Z", nullptr},
                 {"Siguiente", "Ultimo_Registro", "Z", "Está Vd. en el último registro"},
                 {"Anterior", "", "O'Brien", nullptr},
                 {"Primero", "", "A", nullptr},
                 {"Anterior", "Primer_Registro", "A", "Está Vd. en el primer registro"},
                 {"Actual=O'Brien", "", "O'Brien", nullptr},
                 {"Actual=Nadie", "Registro_No_Encontrado", "O'Brien", "¡El registro no existe!"},
                 {"Ultimo", "", "Z", nullptr}};
    for (const auto &p : pasos) {
        // Cleared for each step, so that one expecting no message does not see an earlier one.
        mensajes.Mostrados.clear();
        EXPECT_EQ(modulo->NavegarDataSet(&consulta, QString::fromUtf8(p.accion)), QString::fromUtf8(p.respuesta))
            << p.accion;
        EXPECT_EQ(consulta.Fields(0)->AsString(), QString::fromUtf8(p.codigo)) << p.accion;
        EXPECT_EQ(mensajes.Textos(), p.mensaje ? QStringList{QString::fromUtf8(p.mensaje)} : QStringList()) << p.accion;
    }
    EXPECT_EQ(modulo->NavegarDataSet(&consulta, QStringLiteral("Siguiente"), QStringLiteral("Silenciosa")),
              QStringLiteral("Ultimo_Registro"));
}

TEST_F(Lineas, PreseleccionPorValoresDesdeHasta)
{
    CrearLineas();
    // Without FormatoINI, values hold one from|to line per column in table order, and an empty
    // side adds no condition: "O'Brien|" gives only the lower bound. Numbers are quoted like
    // texts. An empty clause means no filter, while "Cancelar" means that no selection was made.
    const struct
    {
        const char *valores, *opciones, *clausula, *devueltos;
    } casos[] = {
        {"O'Brien|\r\n\r\n\r\n", "SinInterfaz", "WHERE Pedido >= 'O''Brien'", nullptr},
        {"A|C\r\n10|20\r\n\r\n", "SinInterfaz",
         "WHERE Pedido >= 'A' AND Pedido <= 'C' AND Linea >= '10' AND "
         "Linea <= '20'",
         nullptr},
        {"", "SinInterfaz", "", nullptr},
        {"Texto=x|y", "SinInterfaz,FormatoINI,CamposCualificados", "WHERE LINEA.Texto >= 'x' AND LINEA.Texto <= 'y'",
         "Texto=x|y"},
        {"", "", "Cancelar", nullptr},
    };
    for (const auto &c : casos) {
        // A variable is needed because the call can write the values back into it.
        QString valores = QString::fromUtf8(c.valores);
        EXPECT_EQ(modulo->GetClausulaWHERETabla(QStringLiteral("LINEA"), valores, {}, QString::fromUtf8(c.opciones)),
                  QString::fromUtf8(c.clausula))
            << c.valores << " " << c.opciones;
        if (c.devueltos) {
            EXPECT_EQ(valores, QString::fromUtf8(c.devueltos));
        }
    }
    QString valores;
    TModuloDatos::Ganchos().SeleccionDesdeHasta = [](const QString &parametros, const QString &lineas) {
        EXPECT_TRUE(parametros.startsWith(QStringLiteral("Titulo=Preselección de Datos (LINEA)\r\n"
                                                         "DefinicionCampos=Pedido,ftString,10;Linea,ftInteger,")));
        // Empty values reach the dialog as four blank lines, one for each column of LINEA.
        EXPECT_EQ(lineas.count(QStringLiteral("\r\n")), 3);
        return QStringLiteral("|B\r\n\r\n\r\n");
    };
    // The alias, not the table name, qualifies the field. The dialog's "|B" has only an upper
    // bound.
    EXPECT_EQ(
        modulo->GetClausulaWHERETabla(QStringLiteral("LINEA AS L"), valores, {}, QStringLiteral("CamposCualificados")),
        QStringLiteral("WHERE L.Pedido <= 'B'"));
    // The hooks are shared by the whole program, so one left here would answer calls from later
    // tests.
    TModuloDatos::Ganchos() = {};
}

TEST_F(Lineas, PortapapelesDeRegistros)
{
    CrearLineas();
    // The bar is also the separator of the copied record, so a value containing one shows how each
    // format treats it.
    Empresa(QStringLiteral("UPDATE LINEA SET Texto = 'a|b' WHERE Linea = 20"));
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    ASSERT_TRUE(lineas->FindKey({QStringLiteral("O'Brien"), 20}));
    // The bar inside the text becomes a space to keep the count of parts right; decimals use a
    // comma.
    EXPECT_EQ(modulo->CopiarRegistroAlBuffer(lineas), QStringLiteral("O'Brien|20|a b|2,25|"));
    // With one named field per line the bar is harmless and stays.
    EXPECT_EQ(modulo->CopiarRegistroAlBufferConNombres(lineas, QStringLiteral("FormatoINI")),
              QStringLiteral("Pedido=O'Brien\r\nLinea=20\r\nTexto=a|b\r\nImporte=2,25\r\n"));
    // Copied again so that the paste reads the form split by bars, whatever the named copy left in
    // the buffer.
    modulo->CopiarRegistroAlBuffer(lineas);
    ASSERT_TRUE(lineas->FindKey({QStringLiteral("B"), 10}));
    // SinIndices leaves the key fields alone. Pasting O'Brien and 20 over B and 10 would clash
    // with the row copied from.
    modulo->PegarRegistroDelBuffer(lineas, QStringLiteral("SinIndices"));
    lineas->Post();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Texto FROM LINEA WHERE Pedido = 'B'")).toString(),
              QStringLiteral("a b"));
    EXPECT_EQ(LineasDe(QStringLiteral("B")), QList<int>{10});
}

TEST_F(Lineas, EliminacionMultiple)
{
    CrearLineas();
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    // The deletion covers the rows within the range, so order B must survive it.
    lineas->SetRange({QStringLiteral("O'Brien")}, {QStringLiteral("O'Brien")});
    mensajes.Respuestas = {QStringLiteral("NO")};
    // Answering NO deletes nothing, yet the call still returns true: the result does not tell
    // whether rows were deleted.
    EXPECT_TRUE(modulo->EliminacionMultipleRegistros(lineas));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LINEA")).toInt(), 4);

    QString detalle;
    TModuloDatos::Ganchos().ListaMensajes = [] { return QStringLiteral("Aviso de una línea"); };
    TModuloDatos::Ganchos().VisualizarDetalle = [&](const QString &titulo, const QString &texto) {
        detalle = titulo + QLatin1Char(':') + texto;
    };
    bool durante = false;
    // Each call overwrites durante, so after the run it shows the state at the last call only.
    TModuloDatos::Ganchos().InicializarListaMensajes = [&](const QString &modo) {
        durante = modo == u"ON" && modulo->EsEliminacionMultiple;
    };
    // One answer per question, the caller's own question included.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
    EXPECT_TRUE(modulo->EliminacionMultipleRegistros(lineas, QStringLiteral("¿Y la tercera?")));
    EXPECT_EQ(LineasDe(QStringLiteral("O'Brien")), QList<int>{});
    EXPECT_EQ(LineasDe(QStringLiteral("B")), QList<int>{10});
    EXPECT_FALSE(modulo->EsEliminacionMultiple);
    EXPECT_FALSE(durante); // switched off at the end
    // The text from ListaMensajes is shown to the user once the deletion has run.
    EXPECT_EQ(detalle, QStringLiteral("Incidencias en proceso de eliminación múltiple:Aviso de una línea"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("C")).contains(QStringLiteral("¿Y la tercera?")));
    // The hooks refer to local variables of this test and must be gone before it returns.
    TModuloDatos::Ganchos() = {};
}

} // namespace

} // namespace qvn::test
