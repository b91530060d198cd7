// Analysis groups: profiles and categories, the range dialog, joins and
// conditions, the row test, bulk copy and removal, saved selections and group
// accounts.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks a module's analysis-group behaviour against a real company database, seeded afresh for
// the tests by the shared fixture. Tests call the module and then compare its return value, the
// SQL text it builds, the messages it raised or the rows left in GRANTAB. Dialogs never open:
// hooks supply the range and option replies, and queued SI/NO answers stand for the questions, so
// replies must be set before the call that consumes them. The profile text here drives most
// results; its uneven spaces after commas and the category D'OR exercise trimming and quoting.
const QString Perfiles = QStringLiteral("Articulo=FAMILIA, ZONAS\r\nCliente=ZONAS,RUTA\r\nPersonal=TURNO\r\n"
                                        "Equipo=TIPOEQ\r\nProveedor=FAMILIA, ZONAS\r\nProceso=FASE,D'OR");

class GruposAnalisis : public ModuloFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the table creation and inserts below rely on it. A
        // failed ASSERT here makes GoogleTest skip the test body.
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("GRANTAB"),
                                      QStringLiteral("GRANALIS"), QStringLiteral("CLIENTE")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, PerfilesCategoriasGA) VALUES (1, ?)", {Perfiles});
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('N1', 'ZONAS', 'Norte'), "
                "('S1', 'ZONAS', 'Sur'), ('R1', 'RUTA', 'Ruta 1'), ('R2', 'RUTA', 'Ruta 2'), "
                "('F1', 'FASE', 'Corte'), ('F2', 'FASE', 'Pintura'), ('O''1', 'D''OR', 'Oro')");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos'), (3, 'Tres')");
        // Client 1 has N1 and R1, client 2 has S1 and R2, and client 3 has R1 but no ZONAS group.
        // Later expectations depend on that gap.
        Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '1', 'N1'), "
                "('CLIENTE', '1', 'R1'), ('CLIENTE', '2', 'S1'), ('CLIENTE', '2', 'R2'), ('CLIENTE', '3', 'R1')");
        Modulo();
    }
    // Reads the links straight from the table, so results don't depend on the module under test.
    // Binding lets keys such as L'ALBA|2 go in undoubled, and the ORDER BY makes list comparison
    // stable.
    QStringList Grupos(const QString &tabla, const QString &clave)
    {
        auto consulta = Conexion("Database")
                            ->Prepare("SELECT GrupoAnalisis FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ? "
                                      "ORDER BY GrupoAnalisis");
        consulta->Bind(0, tabla);
        consulta->Bind(1, clave);
        consulta->Execute();
        QStringList grupos;
        while (consulta->Next())
            grupos << consulta->Value(0).toString();
        return grupos;
    }
    // ART2, keyed by two fields, one key text with an apostrophe; the table stands on its first row.
    TQVNTable *Articulos()
    {
        Empresa("CREATE TABLE ART2 (Codigo VARCHAR(20) NOT NULL, Talla INT NOT NULL, "
                "CONSTRAINT ART2_Clave1 PRIMARY KEY (Codigo, Talla))");
        Empresa("INSERT INTO ART2 VALUES ('A', 1), ('L''ALBA', 2), ('Z', 3)");
        // A key of several fields is stored as its values joined by a bar, so row ('Z', 3) is Z|3.
        // It starts with a FASE group to show what copying does to an occupied category.
        Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('ART2', 'Z|3', 'F2')");
        TQVNTable *tabla = TablaEmpresa("ART2");
        tabla->First();
        return tabla;
    }
};

TEST_F(GruposAnalisis, ProfilesCategoriesAndKeys)
{
    TModuloDatos &m = *modulo;
    EXPECT_EQ(m.CampoClaveDeCategoria("TURNO"), "CodigoOperario");
    EXPECT_EQ(m.CampoClaveDeCategoria("TIPOEQ"), "CodigoEquipo");
    EXPECT_EQ(m.CampoClaveDeCategoria("FAMILIA"), "Codigo");
    // ZONAS comes back twice, so the result is not a set, and the order is not that of the
    // argument, which names Cliente first.
    EXPECT_EQ(m.ListaCategoriasGAPerfil("Cliente,Articulo,Proveedor"), "FAMILIA\r\nZONAS\r\nZONAS\r\nRUTA\r\n");
    // The space stored after the comma in "FAMILIA, ZONAS" must not reach the SQL literal, or the
    // filter would look for ' ZONAS'.
    EXPECT_EQ(m.FiltroGrupoAnalisis("Articulo"), "(CategoriaGrupo = 'FAMILIA') OR (CategoriaGrupo = 'ZONAS')");
    EXPECT_EQ(m.FiltroGrupoAnalisis("Proceso"), "(CategoriaGrupo = 'FASE') OR (CategoriaGrupo = 'D''OR')");
    EXPECT_EQ(m.CategoriaGrupoPorDefecto("Cliente"), "ZONAS");
    EXPECT_EQ(m.PerfilDeCategoria("ZONAS"), "Articulo,Cliente,Proveedor,");
    // Categories match whole: ZONA finds nothing although ZONAS contains it.
    EXPECT_EQ(m.PerfilDeCategoria("ZONA"), "");
    EXPECT_EQ(m.TablaDeCategoria("ZONAS"), "ARTICULO,CLIENTE,PROVEEDR,");
    EXPECT_EQ(m.GrupoAnalisisDelDato("CLIENTE", "RUTA", "1"), "R1");
    // The schema prefix is ignored when matching NombreTabla, which holds plain CLIENTE.
    EXPECT_EQ(m.GrupoAnalisisDelDato("dbo.CLIENTE", "Todas", "1"), "N1,R1");
    EXPECT_EQ(m.GrupoAnalisisDelDato("CLIENTE", "Todas", "2", "Verbose"), "RUTA|R2|Ruta 2\r\nZONAS|S1|Sur\r\n");
}

TEST_F(GruposAnalisis, RangeDialogAsksAgainWhileAToIsBelowItsFrom)
{
    QStringList recibidas;
    // The first reply runs from S1 down to N1 and is refused; the second is in order. A third call
    // would find this list empty.
    QStringList respuestas{"ZONAS|S1|N1\r\nRUTA||\r\n", "ZONAS|N1|S1\r\nRUTA||\r\n"};
    QString parametros;
    TModuloDatos::Ganchos().MantenimientoLista = [&](const QString &P, const QString &Lineas) {
        parametros = P;
        recibidas << Lineas;
        return respuestas.takeFirst();
    };
    // OTRA is not a category of Cliente and is dropped, while ZONAS, absent from the text passed
    // in, is offered without a range.
    const QString seleccion = modulo->SeleccionGruposAnalisis("Cliente", "RUTA|R1|R2\r\nOTRA|X|Y", {});
    // The hook captures locals by reference, so it must be cleared before they go out of scope.
    TModuloDatos::Ganchos().MantenimientoLista = nullptr;
    EXPECT_EQ(recibidas, (QStringList{"ZONAS\r\nRUTA|R1|R2\r\n", "ZONAS|S1|N1\r\nRUTA||\r\n"}));
    EXPECT_EQ(mensajes.Textos("A"), QStringList{"¡El valor Desde es mayor que el valor Hasta en la categoría ZONAS"});
    EXPECT_TRUE(parametros.startsWith("Titulo=Selección de Rangos de Grupos de Análisis\r\nNumeroCampos=3\r\n"));
    // RUTA was left with neither end, so it disappears from the result, as does the final line
    // break.
    EXPECT_EQ(seleccion, "ZONAS|N1|S1");
    EXPECT_EQ(TextoSeleccionGruposAnalisis, seleccion);
}

TEST_F(GruposAnalisis, JoinsAndConditionsSelectTheRightRows)
{
    QString join, where;
    // FAMILIA has no limits and yields no join, nor does it use up a number: ZONAS gets alias
    // suffix 0 and RUTA gets 1. Equal ends become a single equality, differing ends a >= and <=
    // pair.
    modulo->AsignaCondicionesSQLGA("ZONAS|N1|N1\r\nFAMILIA||\r\nRUTA|R1|R2", "CLIENTE=C.Codigo", join, where);
    const auto unir = [](const QString &i, const QString &categoria) {
        return " JOIN CLIENTE TAB" + i + "     ON C.Codigo =  TAB" + i + ".Codigo JOIN GRANTAB GRT" + i +
               "     ON GRT" + i + ".NombreTabla = 'CLIENTE'     AND GRT" + i + ".ClaveTabla = TAB" + i +
               ".Codigo JOIN GRANALIS GRA" + i + "     ON GRT" + i + ".GrupoAnalisis = GRA" + i + ".Codigo " +
               "     AND GRA" + i + ".CategoriaGrupo = '" + categoria + "'";
    };
    EXPECT_EQ(join, " " + unir("0", "ZONAS") + unir("1", "RUTA") + " ");
    EXPECT_EQ(where, " ( (GRA0.Codigo = 'N1') AND (GRA1.Codigo >= 'R1' AND GRA1.Codigo <= 'R2')) ");
    auto consulta =
        Conexion("Database")->Prepare("SELECT C.Codigo FROM CLIENTE C" + join + "WHERE" + where + "ORDER BY C.Codigo");
    consulta->Execute();
    QStringList filas;
    while (consulta->Next())
        filas << consulta->Value(0).toString();
    // Client 2 fails on S1, and client 3, lacking a ZONAS row, is lost in the inner join.
    EXPECT_EQ(filas, QStringList{"1"});
    // Both strings still hold the earlier SQL, so this proves an empty selection clears them.
    modulo->AsignaCondicionesSQLGA("", "CLIENTE=C.Codigo", join, where);
    EXPECT_TRUE(join.isEmpty() && where.isEmpty());
}

TEST_F(GruposAnalisis, RowTestInBothOrigins)
{
    const struct
    {
        const char *rango;
        const char *clave;
        // Expected results for the origin "Listado" and for "Filtro". They differ on half-open
        // ranges: with ZONAS||S1, client 1 passes in the first and fails in the second.
        bool otro, filtro;
    } casos[] = {
        {"", "1", true, true},
        {"ZONAS|N1|N1", "1", true, true},
        {"ZONAS|N1|N1", "2", false, false},
        {"ZONAS|N1|", "1", false, true}, // a From only: "Filtro" passes over it
        {"ZONAS||S1", "1", true, false},
        {"ZONAS||S1", "3", true, false},
        {"ZONA|N1|N1", "2", true, true}, // not a category of the profile: whole items
        {"RUTA|R2|R2", "2", true, true},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(modulo->CumpleCondicionesRangoGA("CLIENTE", c.clave, c.rango, "Listado"), c.otro)
            << c.rango << " " << c.clave;
        EXPECT_EQ(modulo->CumpleCondicionesRangoGA("CLIENTE", c.clave, c.rango, "Filtro"), c.filtro)
            << c.rango << " " << c.clave;
    }
}

TEST_F(GruposAnalisis, CopyAndRemoveWithApostrophesAndSeveralKeyFields)
{
    TQVNTable *tabla = Articulos();
    // The first answer confirms the operation; the second decides whether existing groups of the
    // same category give way. With NO, Z|3 keeps F2 and gains just O'1.
    mensajes.Respuestas = {"SI", "NO"};
    EXPECT_TRUE(modulo->CopiarGAEnTabla(tabla, {"O'1|D'OR", "F1|FASE"}));
    EXPECT_EQ(Grupos("ART2", "A|1"), QStringList{}); // the row the table stood on
    EXPECT_EQ(Grupos("ART2", "L'ALBA|2"), (QStringList{"F1", "O'1"}));
    EXPECT_EQ(Grupos("ART2", "Z|3"), (QStringList{"F2", "O'1"})); // a FASE group already there stays
    EXPECT_EQ(tabla->FieldByName("Codigo")->AsString(), "A");

    // Now F1 takes the place of F2 in FASE, while O'1 stays because it belongs to another
    // category.
    mensajes.Respuestas = {"SI", "SI"};
    EXPECT_TRUE(modulo->CopiarGAEnTabla(tabla, {"F1|FASE"}));
    EXPECT_EQ(Grupos("ART2", "Z|3"), (QStringList{"F1", "O'1"}));

    mensajes.Respuestas = {"SI", "NO"};
    EXPECT_TRUE(modulo->EliminarGADeTabla(tabla, {"O'1|D'OR"}));
    EXPECT_EQ(Grupos("ART2", "L'ALBA|2"), QStringList{"F1"});
    // For removal, the second SI widens it to the whole category: both rows hold F1, not the F2
    // named, and still lose it.
    mensajes.Respuestas = {"SI", "SI"};
    EXPECT_TRUE(modulo->EliminarGADeTabla(tabla, {"F2|FASE"}));
    EXPECT_EQ(Grupos("ART2", "L'ALBA|2"), QStringList{});
    EXPECT_EQ(Grupos("ART2", "Z|3"), QStringList{});

    mensajes.Respuestas = {"NO"};
    EXPECT_FALSE(modulo->CopiarGAEnTabla(tabla, {"F1|FASE"}));
    EXPECT_EQ(Grupos("ART2", "Z|3"), QStringList{});
}

TEST_F(GruposAnalisis, AFailingInsertLeavesTheOldGroups)
{
    TQVNTable *tabla = Articulos();
    Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('ART2', 'L''ALBA|2', 'F1')");
    // The second SI is what makes the copy delete old groups before inserting, so the failure
    // comes with deletions pending. F1 and F2 surviving shows they were rolled back.
    mensajes.Respuestas = {"SI", "SI"};
    // The code does not fit its column: the insert fails after the groups of the category were deleted.
    EXPECT_FALSE(modulo->CopiarGAEnTabla(tabla, {"UN-CODIGO-DE-GRUPO-DEMASIADO-LARGO|FASE"}));
    EXPECT_EQ(Grupos("ART2", "L'ALBA|2"), QStringList{"F1"});
    EXPECT_EQ(Grupos("ART2", "Z|3"), QStringList{"F2"});
    EXPECT_FALSE(mensajes.Textos("A").isEmpty() && mensajes.Textos("E").isEmpty());
}

TEST_F(GruposAnalisis, ChosenGroupsReplaceTheRowsGroupsInOneTransaction)
{
    Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('PROCESO', 'P''1', 'F1')");
    QStringList ofrecidas;
    QString respuesta = "FASE - F2 - Pintura\r\nD'OR - O'1 - Oro\r\n";
    // The reply is captured by reference, so assigning respuesta later changes what the next call
    // receives.
    TModuloDatos::Ganchos().SeleccionOpciones = [&](const QString &, const QStringList &Opciones) {
        ofrecidas = Opciones;
        return respuesta;
    };
    EXPECT_EQ(modulo->SeleccionarYAsignarGruposAnalisis("PROCESO", "P'1"), "F2,O'1");
    // An asterisk marks the group the row already has, and just the categories of the Proceso
    // profile are offered.
    EXPECT_EQ(ofrecidas, (QStringList{"D'OR - O'1 - Oro", "*FASE - F1 - Corte", "FASE - F2 - Pintura"}));
    EXPECT_EQ(Grupos("PROCESO", "P'1"), (QStringList{"F2", "O'1"}));
    respuesta = "Cancelar";
    EXPECT_EQ(modulo->SeleccionarYAsignarGruposAnalisis("PROCESO", "P'1"), "");
    EXPECT_EQ(Grupos("PROCESO", "P'1"), (QStringList{"F2", "O'1"}));
    // F1 would fit but the second code is too long. Finding F2 and O'1 afterwards shows neither
    // the deletion nor the first insert was kept. The empty return is the same as for a cancel.
    respuesta = "FASE - F1 - Corte\r\nFASE - UN-CODIGO-DE-GRUPO-DEMASIADO-LARGO - X\r\n";
    EXPECT_EQ(modulo->SeleccionarYAsignarGruposAnalisis("PROCESO", "P'1"), "");
    EXPECT_EQ(Grupos("PROCESO", "P'1"), (QStringList{"F2", "O'1"}));
    TModuloDatos::Ganchos().SeleccionOpciones = nullptr;
}

TEST_F(GruposAnalisis, SavedSelectionsAndGroupAccounts)
{
    const QString archivo = folder.File("RANGOSTD.TXT");
    // Reading a list that was never saved gives an empty text and must not create the file.
    EXPECT_EQ(modulo->GestionSeleccionRangos("Listado", "Leer", "x"), "");
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(modulo->GestionSeleccionRangos("Listado", "Agregar", "ZONAS|N1|S1"), "ZONAS|N1|S1\r\n");
    // This origin has its own file, so the Listado read below still returns a single line.
    EXPECT_EQ(modulo->GestionSeleccionRangos("Etiqueta Recepcion", "Agregar", "RUTA|R1|R1"), "RUTA|R1|R1\r\n");
    EXPECT_TRUE(QFile::exists(folder.File("ETIQRECE.TXT")));
    EXPECT_EQ(modulo->GestionSeleccionRangos("Listado", "Leer", ""), "ZONAS|N1|S1\r\n");
    EXPECT_EQ(modulo->GestionSeleccionRangos("Listado", "Inicializar", ""), "");
    EXPECT_TRUE(mensajes.Textos("A").isEmpty());
    // A folder that does not exist makes the write fail, which must raise one warning; the check
    // above ensures none was counted before.
    ParametrosAplicacion.PathBaseDatos = folder.File("no/existe");
    modulo->GestionSeleccionRangos("Listado", "Agregar", "ZONAS|N1|S1");
    EXPECT_EQ(mensajes.Textos("A").size(), 1);

    // Without the PARACONT table the answer is false rather than an error.
    EXPECT_FALSE(modulo->EsGrupo("4300"));
    Empresa("CREATE TABLE PARACONT (IdRegistro INT NOT NULL, DigitosCuentas INT NULL, "
            "CONSTRAINT PARACONT_Clave1 PRIMARY KEY (IdRegistro))");
    // With accounts of 8 digits, 4300 has 4 and counts as a group, while 43000001 fills all 8 and
    // does not.
    Empresa("INSERT INTO PARACONT VALUES (1, 8)");
    EXPECT_TRUE(modulo->EsGrupo("4300"));
    EXPECT_FALSE(modulo->EsGrupo("43000001"));
}

} // namespace
