// The programmable listing designer offscreen, driven through the modal
// script as a user drives it: fields dragged between the lists, ranges,
// filters, stored formats, query and table modes.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/listados/Genecpro.h>
#include <genew/listados/Genelpro.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/QuickRep.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/VirtualKeys.h>

#include <genew/forms/GanchosPrograma.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace qvn;
using namespace qvn::test;

namespace {

// What the designer handed to the report.
struct TInformeRecibido
{
    QString Titulo;
    QStringList Filas;    // Codigo (else the first column) of each row
    QStringList Columnas; // the fields not hidden (Tag 999), in field order
    TDataSet *Datos = nullptr;
    QStringList Clave; // the key of a sorted copy
    // ContadorAutoLP of each row in listed order; empty when the listing has no such field.
    QStringList Contadores;
    // The layout settings joined in one line, so that a single comparison covers them. Empty means
    // no report was handed over.
    QString Disposicion;
    QString Fuente;             // the face handed for the labels
    QHash<QString, int> Anchos; // display widths of the listed fields
};

// Gives each test a company with four customers and a designer whose report is captured in
// recibido instead of being shown. Tests act through Disenar, which opens the designer, runs their
// steps and leaves it.
class Genecpro : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("GRANTAB"),
                              QStringLiteral("GRANALIS"), QStringLiteral("CLIENTE"), QStringLiteral("FORMLIST")}));
        // This profile, the group 'N' in category ZONA and the GRANTAB row for customer 150
        // together feed the calculated field GA_ZONA. It is no column of CLIENTE: the designer's
        // query works it out with a subselect.
        Empresa("INSERT INTO PARAGENE (IdRegistro, PerfilesCategoriasGA) VALUES (1, 'Cliente=ZONA')");
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('N', 'ZONA', 'Norte')");
        // Codes and names run in different orders, so a test can tell which one sorted the rows.
        // The filter Nombre > 'B' drops just Alfa (100) and leaves 50, 150 and 200.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, PersonaContacto) VALUES (50, 'Zeta', 'Ana'), "
                "(100, 'Alfa', 'Eva'), (150, 'Carlos', 'Luis'), (200, 'Delta', 'Pilar')");
        Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '150', 'N')");
        Modulo();
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        TfGENECPRO &D = TfGENECPRO::Instancia();
        // Runs in place of showing the report, while its dataset is still open. The lists are
        // appended to, not replaced, so a test that lists twice must reset recibido in between or
        // it reads both runs joined.
        D.MostrarInforme = [this](TfGENELPRO &Informe, bool) {
            TDataSet *Datos = Informe.QuickReport->DataSet();
            recibido.Titulo = Informe.QuickReport->ReportTitle();
            recibido.Disposicion =
                QStringLiteral("ficha=%1 columnas=%2 lineas=%3 separar=%4 papel=%5 apaisado=%6 ajuste=%7 totales=%8")
                    .arg(Informe.EsFormatoFicha)
                    .arg(Informe.NumeroColumnasFicha)
                    .arg(Informe.NumeroLineasMemoFicha)
                    .arg(Informe.SepararPorPaginas)
                    .arg(Informe.TamanioPagina)
                    .arg(Informe.QuickReport->Page().Orientation == TPrinterOrientation::poLandscape)
                    .arg(Informe.TieneWordWrap)
                    .arg(Informe.ColumnasConTotales);
            recibido.Datos = Datos;
            recibido.Fuente = Informe.LBFont ? Informe.LBFont->Name : QString();
            for (int i = 0; i < Datos->FieldCount(); ++i)
                recibido.Anchos.insert(Datos->Fields(i)->FieldName(), Datos->Fields(i)->DisplayWidth());
            for (int i = 0; i < Datos->FieldCount(); ++i)
                if (Datos->Fields(i)->Tag() != TfGENELPRO::TagOculto)
                    recibido.Columnas.append(Datos->Fields(i)->FieldName());
            // Generic, so that First, Eof, Next and the rest are looked up on the type handed in:
            // a table is walked as a TQVNTable, anything else as a plain TDataSet.
            auto Leer = [this](auto &T) {
                for (T.First(); !T.Eof(); T.Next()) {
                    TField *Codigo = T.FindField(QStringLiteral("Codigo"));
                    // Tests that leave Codigo out of the selection, or whose table has none, still
                    // get one value per row.
                    recibido.Filas.append((Codigo ? Codigo : T.Fields(0))->AsString());
                    if (TField *C = T.FindField(QStringLiteral("ContadorAutoLP")))
                        recibido.Contadores.append(C->AsString());
                }
            };
            // A table alone has index fields to record; for a query listing Clave stays empty.
            if (auto *Tabla = dynamic_cast<TQVNTable *>(Datos)) {
                recibido.Clave = Tabla->CamposIndice();
                Leer(*Tabla);
            } else
                Leer(*Datos);
        };
    }
    void TearDown() override
    {
        ModoTablaLogicaListado(false, true);
        // The hook set in SetUp captures this fixture, so the form holding it goes before the
        // fixture is taken down.
        delete fGENECPRO;
        TApplicationRegistry::Instance().DestroyComponents();
        ModuloFixture::TearDown();
    }

    // Runs the designer on a table; the answer acts on it, then it is left with "Salir".
    void Disenar(TQVNTable *Tabla, bool ModoTabla, const std::function<void(TfGENECPRO &)> &Accion)
    {
        // The answer has to be registered before the listing starts, because the call below does
        // not return until the modal form closes. Accion therefore runs inside that call, and
        // whatever it wants to keep must be copied to the test's own variables.
        TModalScript Guion;
        Guion.Answer([&](TForm &F) {
            auto &D = static_cast<TfGENECPRO &>(F);
            Accion(D);
            D.pbSalir->Click();
        });
        if (ModoTabla)
            ListadoProgramableTablaLogica(Tabla, {});
        else
            ListadoProgramableTabla(Tabla);
        // Without this count a designer that never opened would pass unnoticed, since the checks
        // in Accion would simply not have run.
        ASSERT_EQ(Guion.Shown().size(), 1u);
        EXPECT_EQ(Guion.Shown()[0].Caption, QStringLiteral("Listado Programable"));
    }

    // Drags the named fields from the available list onto the selected one.
    static void Arrastrar(TfGENECPRO &D, const QStringList &Campos)
    {
        D.LBDisponible->clearSelection();
        // Goes by the rows of the available list, so the order of the names in Campos plays no
        // part, and a name that is not in the list selects nothing.
        for (int i = 0; i < D.LBDisponible->Count(); ++i)
            D.LBDisponible->SetSelected(i, Campos.contains(D.LBDisponible->item(i)->text()));
        EXPECT_TRUE(D.LBDisponible->DragTo(D.LBSeleccionado));
    }
    static void Elegir(TfGENECPRO &D, const QStringList &Campos)
    {
        // The designer opens with fields already selected, so they are cleared first. The fields
        // are then dragged one at a time, which makes the selected list follow the order of
        // Campos; a single drag would lose it.
        D.DeseleccionarTodoslosCamposSeleccionados1Click(nullptr);
        for (const QString &Campo : Campos)
            Arrastrar(D, {Campo});
    }
    static void Rango(TfGENECPRO &D, const QString &Campo, const QString &Desde, const QString &Hasta)
    {
        // Row 0 of the grid is the heading, so field n sits in row n + 1. An unknown field gives
        // -1 + 1 = 0, which the assertion refuses before the heading can be overwritten. Column 1
        // takes the lower bound and column 2 the upper one; an empty bound leaves that side open.
        const int Fila = int(D.ListaCampos.indexOf(Campo)) + 1;
        ASSERT_GT(Fila, 0) << Campo.toStdString();
        EXPECT_EQ(D.StringGrid->Cells(0, Fila), Campo);
        D.StringGrid->SetCells(1, Fila, Desde);
        D.StringGrid->SetCells(2, Fila, Hasta);
    }
    // Whether a table of the general database (where temporary tables live) exists.
    int Tablas(const QString &Nombre)
    {
        // Gives 1 while the temporary table exists and 0 once it has been dropped.
        return EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name = ?"),
                              {NombreTablaOriginal(Nombre)})
            .toInt();
    }
    int Formatos() { return EscalarEmpresa("SELECT COUNT(*) FROM FORMLIST").toInt(); }

    TInformeRecibido recibido;
};

TEST_F(Genecpro, QueryModeListsTheChosenFieldsWithFilterRangeAndGroups)
{
    TQVNTable *Clientes = TablaEmpresa(QStringLiteral("CLIENTE"));
    QString Sentencia;
    Disenar(Clientes, false, [&](TfGENECPRO &D) {
        EXPECT_FALSE(D.ModoTabla());
        // The standard format: every field, the default title, no filter.
        EXPECT_EQ(D.Titulo->Text(), QStringLiteral("Listado programable de la tabla CLIENTE"));
        EXPECT_EQ(D.LBSeleccionado->Items(), D.LBDisponible->Items());
        EXPECT_TRUE(D.LBDisponible->Items().contains(QStringLiteral("GA_ZONA")));
        Elegir(D, {QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        EXPECT_EQ(D.LBSeleccionado->Items(), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")}));
        // Dropping a selected field back on the available list takes it out of the listing.
        D.LBSeleccionado->SetSelected(1, true);
        // Row 1 is Nombre, so Codigo alone stays selected. The next drag brings both names and
        // ends as Codigo, Nombre, because just the missing one is appended.
        EXPECT_TRUE(D.LBSeleccionado->DragTo(D.LBDisponible));
        EXPECT_EQ(D.LBSeleccionado->Items(), QStringList{QStringLiteral("Codigo")});
        Arrastrar(D, {QStringLiteral("Nombre"), QStringLiteral("Codigo")}); // Codigo is not added twice
        EXPECT_EQ(D.LBSeleccionado->Items(), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")}));
        // A list does not take its own items.
        EXPECT_FALSE(D.LBDisponible->DragTo(D.LBDisponible));
        D.MemoFiltros->SetText(QStringLiteral("(Nombre > 'B')"));
        // With no upper bound a single comparison is written, Codigo >= '100'. The filter has
        // already left 50, 150 and 200, so 150 and 200 are listed.
        Rango(D, QStringLiteral("Codigo"), QStringLiteral("100"), {});
        D.pbConforme->Click();
        // Copied while the designer is open, as the statement belongs to its query.
        Sentencia = D.Query1->SQL();
    });
    // The table is wrapped in a subselect so that GA_ZONA can be used outside it like an ordinary
    // column. The memo's text gets parentheses of its own, hence the double ones, so an OR typed
    // there cannot escape the AND with the ranges. The order follows the selected fields.
    EXPECT_EQ(
        Sentencia.toStdString(),
        QStringLiteral("SELECT Codigo,Nombre FROM (SELECT *\r\n"
                       ", (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER JOIN GRANALIS GR ON GR.Codigo = "
                       "GT.GrupoAnalisis AND GR.CategoriaGrupo = 'ZONA'   WHERE GT.NombreTabla = 'CLIENTE' AND "
                       "GT.ClaveTabla = CLIENTE.Codigo) AS GA_ZONA\r\n"
                       "FROM CLIENTE\r\n"
                       ") Tabla\r\n"
                       "WHERE ((Nombre > 'B')) AND ((Codigo >= '100'))\r\n"
                       "ORDER BY Codigo,Nombre")
            .toStdString());
    EXPECT_EQ(recibido.Titulo, QStringLiteral("Listado programable de la tabla CLIENTE"));
    EXPECT_EQ(recibido.Filas, (QStringList{QStringLiteral("150"), QStringLiteral("200")}));
    EXPECT_EQ(recibido.Columnas, (QStringList{QStringLiteral("Codigo"), QStringLiteral("Nombre")}));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Genecpro, FilterLinesAreAddedByTheFieldsType)
{
    Empresa("CREATE TABLE PRECIOS (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Precio FLOAT, Alta DATETIME)");
    Empresa("INSERT INTO PRECIOS VALUES ('A', 10.0, '2024-01-01'), ('B', 12.5, '2024-06-01'), ('C', 20.0, NULL)");
    Disenar(TablaEmpresa(QStringLiteral("PRECIOS")), false, [&](TfGENECPRO &D) {
        struct TCaso
        {
            QString Campo, Operador, Valor, Memo, Mostrado;
        };
        // The cases share one designer, so the memo grows from one to the next. The first writes
        // the number with a point and six decimals while the edit box shows a comma. The second
        // has no value and adds nothing. The third is joined with AND on a new line and its quote
        // is doubled, so O'K stays one literal.
        const TCaso Casos[] = {
            {"Precio", ">=", "12.5", "(Precio >= '12.500000')", "12,5"},
            {"Precio", ">=", "", "(Precio >= '12.500000')", ""},
            {"Codigo", "<>", "O'K", "(Precio >= '12.500000') AND\n(Codigo <> 'O''K')", "O'K"},
        };
        for (const TCaso &C : Casos) {
            D.ListaCamposFiltros->SetText(C.Campo);
            D.Operador->SetText(C.Operador);
            D.Valor->SetText(C.Valor);
            D.pbAgregar->Click();
            EXPECT_EQ(D.MemoFiltros->Text(), C.Memo) << C.Valor.toStdString();
            EXPECT_EQ(D.Valor->Text(), C.Mostrado);
        }
        D.pbConforme->Click();
    });
    // A costs 10.0 and falls below 12.5. Sorting by Codigo would give B|C; Alta comes first in the
    // field order, and C has none, so it leads.
    EXPECT_EQ(recibido.Filas.join(QLatin1Char('|')).toStdString(), "C|B") // sorted by Alta: empty first
        << mensajes.Lineas().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Genecpro, ElevenSelectedFieldsSortByTheFirstTen)
{
    QStringList Columnas;
    // Two digits with a leading zero, C01 to C11, so that alphabetical and numeric order agree.
    for (int i = 1; i <= 11; ++i)
        Columnas.append(QStringLiteral("C%1 VARCHAR(5)").arg(i, 2, 10, QLatin1Char('0')));
    Empresa(QStringLiteral("CREATE TABLE ONCE (%1, PRIMARY KEY (C01))").arg(Columnas.join(QStringLiteral(", "))));
    QString Sentencia;
    Disenar(TablaEmpresa(QStringLiteral("ONCE")), false, [&](TfGENECPRO &D) {
        EXPECT_EQ(D.LBSeleccionado->Count(), 11);
        D.pbConforme->Click();
        Sentencia = D.Query1->SQL();
    });
    // C11 is left out of the sort but still listed, as the column count below shows. The table has
    // no rows; the report gets its fields all the same.
    EXPECT_TRUE(Sentencia.endsWith(QStringLiteral("\r\nORDER BY C01,C02,C03,C04,C05,C06,C07,C08,C09,C10")))
        << Sentencia.toStdString();
    EXPECT_EQ(recibido.Columnas.size(), 11);
}

TEST_F(Genecpro, AStoredFormatLosesVanishedAndHiddenFields)
{
    // Two formats belong to CLIENTE and one to PEDIDO, which must not be offered here. The first
    // names YaNoExiste, no column of the table, and PersonaContacto, hidden from this user just
    // below, so Nombre and Codigo are what remains of its four fields.
    Empresa("INSERT INTO FORMLIST (Prefijo, Nombre, Titulo, ListaSeleccionado, ListaFiltrosSQL) VALUES "
            "('CLIENTE', 'Contactos', 'Mis contactos', ?, '(Codigo > 60)'), "
            "('CLIENTE', 'Nombres', 'Solo nombres', 'Nombre', ''), ('PEDIDO', 'Otro', 'Otro', 'Numero', '')",
            {QStringLiteral("Nombre\r\nYaNoExiste\r\nPersonaContacto\r\nCodigo\r\n")});
    SesionAplicacion.CamposNoVisiblesUsuario = QStringLiteral("PersonaContacto");
    Disenar(TablaEmpresa(QStringLiteral("CLIENTE")), false, [&](TfGENECPRO &D) {
        EXPECT_EQ(D.NombreFormato->Text(), QStringLiteral("Contactos"));
        EXPECT_EQ(D.Titulo->Text(), QStringLiteral("Mis contactos"));
        EXPECT_FALSE(D.LBDisponible->Items().contains(QStringLiteral("PersonaContacto")));
        EXPECT_EQ(D.LBSeleccionado->Items(), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Codigo")}));
        EXPECT_EQ(D.MemoFiltros->Text(), QStringLiteral("(Codigo > 60)"));
        // The table's formats only, by name; the navigator loads the one it moves to.
        EXPECT_EQ(D.NombreFormato->Items(), (QStringList{QStringLiteral("Contactos"), QStringLiteral("Nombres")}));
        EXPECT_FALSE(D.DBNavigator1->ButtonVisible(TNavigateBtn::nbInsert));
        D.DBNavigator1->BtnClick(TNavigateBtn::nbNext);
        EXPECT_EQ(D.NombreFormato->Text(), QStringLiteral("Nombres"));
        EXPECT_EQ(D.LBSeleccionado->Items(), QStringList{QStringLiteral("Nombre")});
        D.NombreFormato->SetItemIndex(0);
        // The handler is called directly after the index is set, so the test does not depend on
        // SetItemIndex raising the change by itself.
        D.NombreFormatoChange(D.NombreFormato);
        EXPECT_EQ(D.Titulo->Text(), QStringLiteral("Mis contactos"));
        // Listed while Contactos is loaded: Codigo > 60 drops customer 50, and sorting by Nombre
        // gives Alfa, Carlos, Delta, that is 100, 150, 200. The reset that follows lists nothing,
        // so recibido keeps this run.
        D.pbConforme->Click();
        // The standard format brings every visible field back.
        D.pbRestablecer_Standard->Click();
        EXPECT_EQ(D.LBSeleccionado->Items(), D.LBDisponible->Items());
        EXPECT_TRUE(D.MemoFiltros->Text().isEmpty());
    });
    EXPECT_EQ(recibido.Columnas, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Codigo")}));
    EXPECT_EQ(recibido.Filas, (QStringList{QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")}));
}

TEST_F(Genecpro, FormatsAreSavedUnderTheFirstTwentyCharactersAndADuplicateNameIsRefused)
{
    // The name has 25 characters; the first twenty end at the underscore after MUY, and that is
    // the prefix the format is stored under and looked up by.
    Empresa("CREATE TABLE TABLA_DE_NOMBRE_MUY_LARGO (Codigo INT NOT NULL PRIMARY KEY, Texto VARCHAR(10))");
    Disenar(TablaEmpresa(QStringLiteral("TABLA_DE_NOMBRE_MUY_LARGO")), false, [&](TfGENECPRO &D) {
        Elegir(D, {QStringLiteral("Texto")});
        D.Titulo->SetText(QStringLiteral("Textos"));
        // One answer for each of the two "save as" prompts. The same name twice makes the second
        // attempt collide with the format just stored.
        mensajes.Respuestas = {QStringLiteral("Mio"), QStringLiteral("Mio")};
        D.pbGuardar2_Como->Click();
        EXPECT_EQ(D.NombreFormato->Items(), QStringList{QStringLiteral("Mio")});
        D.pbGuardar2_Como->Click();
        Elegir(D, {QStringLiteral("Codigo"), QStringLiteral("Texto")});
        // Plain save writes over the current format without asking for a name, so the table still
        // holds one row, now with Codigo before Texto.
        D.pbGuardar->Click();
    });
    EXPECT_EQ(mensajes.Lineas(), (QStringList{QStringLiteral("P:Introduzca el Nombre del Formato:"),
                                              QStringLiteral("P:Introduzca el Nombre del Formato:"),
                                              QStringLiteral("A:¡Ya existe el formato!")}));
    EXPECT_EQ(Formatos(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT Prefijo FROM FORMLIST").toString(), QStringLiteral("TABLA_DE_NOMBRE_MUY_"));
    EXPECT_EQ(EscalarEmpresa("SELECT ListaSeleccionado FROM FORMLIST").toString(),
              QStringLiteral("Codigo\r\nTexto\r\n"));
    // Opened again, the table finds its format.
    mensajes.Mostrados.clear();
    // The lookup has to cut the table's name the same way as the save did, or the stored format
    // would not be found.
    Disenar(TablaEmpresa(QStringLiteral("TABLA_DE_NOMBRE_MUY_LARGO")), false, [&](TfGENECPRO &D) {
        EXPECT_EQ(D.NombreFormato->Text(), QStringLiteral("Mio"));
        EXPECT_EQ(D.Titulo->Text(), QStringLiteral("Textos"));
        EXPECT_EQ(D.LBSeleccionado->Items(), (QStringList{QStringLiteral("Codigo"), QStringLiteral("Texto")}));
        // Answers the confirmation that deleting asks for.
        mensajes.Respuestas = {QStringLiteral("SI")};
        D.pbEliminar->Click();
        EXPECT_TRUE(D.NombreFormato->Items().isEmpty());
    });
    EXPECT_EQ(Formatos(), 0);
}

TEST_F(Genecpro, TableModeFiltersTheCallersTableAndGivesItsFilterBack)
{
    TQVNTable *Clientes = TablaEmpresa(QStringLiteral("CLIENTE"));
    // The caller's own filter, which the designer replaces while it works and has to put back.
    Clientes->SetFilter(QStringLiteral("Codigo <> 200"));
    Clientes->SetFiltered(true);
    Disenar(Clientes, true, [&](TfGENECPRO &D) {
        EXPECT_TRUE(D.ModoTabla());
        // Table mode lists the columns the table really has, and GA_ZONA exists in the designer's
        // query alone.
        EXPECT_FALSE(D.LBDisponible->Items().contains(QStringLiteral("GA_ZONA")));
        D.cbClasificado->SetChecked(false);
        D.MemoFiltros->SetText(QStringLiteral("(Nombre > 'B')"));
        Rango(D, QStringLiteral("Codigo"), {}, QStringLiteral("199"));
        D.pbConforme->Click();
        // The designer's condition takes the place of the caller's filter instead of being added
        // to it. Nombre > 'B' leaves 50, 150 and 200, and the upper bound 199 removes 200.
        EXPECT_EQ(Clientes->Filter(), QStringLiteral("((Nombre > 'B')) AND ((Codigo <= '199'))"));
        EXPECT_EQ(recibido.Filas, (QStringList{QStringLiteral("50"), QStringLiteral("150")}));
        // Switching to query mode gives the table its filter back there and then.
        D.pbDatabase_TablaLogica->click();
        EXPECT_FALSE(D.ModoTabla());
        EXPECT_EQ(Clientes->Filter(), QStringLiteral("Codigo <> 200"));
        EXPECT_TRUE(D.LBDisponible->Items().contains(QStringLiteral("GA_ZONA")));
        D.pbDatabase_TablaLogica->click();
        EXPECT_TRUE(D.ModoTabla());
        // The format loaded again cleared the memo and the ranges: every row.
        recibido = {};
        D.pbConforme->Click();
        // Four rows include 200, which the caller's filter excludes: while the designer holds the
        // table, that filter does not limit the listing.
        EXPECT_EQ(recibido.Filas.size(), 4);
    });
    EXPECT_EQ(Clientes->Filter(), QStringLiteral("Codigo <> 200"));
    EXPECT_TRUE(Clientes->Filtered());
    QStringList Codigos;
    // Walking the table shows that the filter is applied again and not merely that its text is
    // back: 200 is missing and 100, dropped by the designer's filter, has returned.
    for (Clientes->First(); !Clientes->Eof(); Clientes->Next())
        Codigos.append(Clientes->FieldByName(QStringLiteral("Codigo"))->AsString());
    EXPECT_EQ(Codigos, (QStringList{QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("150")}));
}

TEST_F(Genecpro, TheSortedCopyIsKeyedByTenSelectedFieldsAndTheCounter)
{
    QStringList Columnas;
    for (int i = 1; i <= 12; ++i)
        Columnas.append(QStringLiteral("C%1 VARCHAR(5)").arg(i, 2, 10, QLatin1Char('0')));
    Empresa(QStringLiteral("CREATE TABLE DOCE (Id INT NOT NULL PRIMARY KEY, %1)").arg(Columnas.join(", ")));
    // C02 is given before C01, so the first row holds C02 = 'b' and C01 = 'x'. Rows 1 and 3 are
    // equal on purpose, to leave the counter as the only thing that can separate them.
    for (const char *Fila : {"(1, 'b', 'x')", "(2, 'a', 'y')", "(3, 'b', 'x')", "(4, 'a', 'z')", "(5, NULL, NULL)"}) {
        Empresa(QStringLiteral("INSERT INTO DOCE (Id, C02, C01) VALUES %1").arg(QLatin1String(Fila)));
    }
    // The remaining columns are the same in all rows, so the order depends on C02, C01 and the
    // counter.
    Empresa("UPDATE DOCE SET C03 = 'v', C04 = 'v', C05 = 'v', C06 = 'v', C07 = 'v', C08 = 'v', C09 = 'v', "
            "C10 = 'v', C11 = 'v', C12 = 'v'");
    QString Copia;
    Disenar(TablaEmpresa(QStringLiteral("DOCE")), true, [&](TfGENECPRO &D) {
        // C02 goes ahead of C01 so that a key in selection order differs from one in alphabetical
        // order.
        QStringList Orden{QStringLiteral("C02"), QStringLiteral("C01")};
        for (int i = 3; i <= 12; ++i)
            Orden.append(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        Elegir(D, Orden);
        D.cbClasificado->SetChecked(true);
        D.pbConforme->Click();
        // The name is kept now because the copy is dropped when the designer closes, and the check
        // after closing needs it.
        Copia = D.Temporal->TableName();
        EXPECT_EQ(Tablas(Copia), 1);
    });
    QStringList Clave{QStringLiteral("C02"), QStringLiteral("C01")};
    // Stops at C10: with C02 and C01 that makes ten fields. C11 and C12 are selected but stay out
    // of the key, and the counter closes it, so equal rows do not clash.
    for (int i = 3; i <= 10; ++i)
        Clave.append(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
    Clave.append(QStringLiteral("ContadorAutoLP"));
    EXPECT_EQ(recibido.Clave, Clave);
    // Sorted by C02 then C01, then by arrival; the counter numbers the rows as they came.
    EXPECT_EQ(recibido.Columnas.first(), QStringLiteral("C02"));
    // A row without values in its sort fields is kept, ahead of the others.
    EXPECT_EQ(recibido.Contadores.join(QLatin1Char('|')).toStdString(), "5|2|4|1|3");
    EXPECT_FALSE(fGENECPRO->Temporal->Active()); // dropped on closing
    EXPECT_EQ(Tablas(Copia), 0);
}

TEST_F(Genecpro, AFilterMemoThatIsNotOneConditionIsRefusedAndNothingChanges)
{
    TQVNTable *Clientes = TablaEmpresa(QStringLiteral("CLIENTE"));
    const QString Refusal = QStringLiteral("A:Imposible ejecutar la sentencia SQL. Motivo: la condición del filtro no "
                                           "es válida");
    for (const bool ModoTabla : {false, true}) {
        mensajes.Mostrados.clear();
        recibido = {};
        Disenar(Clientes, ModoTabla, [&](TfGENECPRO &D) {
            // The first text carries a second statement after the condition. In the second, the
            // dashes would turn the rest of the line into a comment, including the parenthesis the
            // designer adds after the memo's text.
            D.MemoFiltros->SetText(QStringLiteral("(Nombre > 'B'); DELETE FROM CLIENTE"));
            D.pbConforme->Click();
            D.MemoFiltros->SetText(QStringLiteral("(Nombre > 'B') -- comentario"));
            D.pbConforme->Click();
            // Entering the adjust page refuses it too and goes back to the selection.
            D.PageControl1->SetActivePage(D.PagAjustar);
            EXPECT_EQ(D.PageControl1->ActivePage(), D.PagSeleccionCampos);
        });
        // One refusal for each attempt: two listings and the change of page.
        EXPECT_EQ(mensajes.Lineas(), (QStringList{Refusal, Refusal, Refusal})) << ModoTabla;
        EXPECT_TRUE(recibido.Filas.isEmpty());
        // The DELETE never ran, and the caller's table was not left filtered.
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM CLIENTE").toInt(), 4);
        EXPECT_FALSE(Clientes->Filtered());
    }
}

// The filter reaches no company the user may not enter, as the filter dialog's
// does not: a condition over another company's table is refused in both modes
// instead of answering by the rows listed, and one over his own is kept.
TEST_F(Genecpro, AFilterReachingAnotherCompanyIsRefused)
{
    // The condition needs a table with a row to match in a company this user has no access to.
    OtraEmpresaSinAcceso(
        QStringLiteral("CREATE TABLE SECRETO (Texto VARCHAR(40) NULL) INSERT INTO SECRETO VALUES ('nomina de marzo')"));
    TQVNTable *Clientes = TablaEmpresa(QStringLiteral("CLIENTE"));
    const QString Refusal = QStringLiteral("A:Imposible ejecutar la sentencia SQL. Motivo: la condición del filtro no "
                                           "es válida");
    struct Caso
    {
        const char *Filtro;
        // Whether the condition should be accepted and its rows listed.
        bool Listado;
    };
    // If they ran, the first condition would list all four customers when a matching text exists,
    // and the second just customer 50, so the rows would tell what the other table holds. The
    // third uses CLIENTE's own column and keeps Zeta, code 50.
    for (const bool ModoTabla : {false, true})
        for (const Caso &c :
             {Caso{"EXISTS (SELECT 1 FROM QVNMODELO2.dbo.SECRETO WHERE Texto LIKE 'nomina%')", false},
              Caso{"Codigo IN (SELECT 50 FROM QVNMODELO2.dbo.SECRETO WHERE Texto LIKE 'nomina%')", false},
              Caso{"(Nombre LIKE 'Z%')", true}}) {
            mensajes.Mostrados.clear();
            recibido = {};
            Disenar(Clientes, ModoTabla, [&](TfGENECPRO &D) {
                D.MemoFiltros->SetText(QString::fromLatin1(c.Filtro));
                D.pbConforme->Click();
            });
            EXPECT_EQ(mensajes.Lineas().contains(Refusal), !c.Listado) << c.Filtro << " " << ModoTabla;
            EXPECT_EQ(recibido.Filas, c.Listado ? QStringList{QStringLiteral("50")} : QStringList())
                << c.Filtro << " " << ModoTabla;
            // The same table serves all the rounds, so each starts without a filter left on.
            Clientes->SetFiltered(false);
        }
}

// Esc while the listing's query runs stops it: the listing says why and lists nothing.
TEST_F(Genecpro, EscStopsTheListingsQuery)
{
    // Builds the numbers 1 to 2000 by recursion. SQL Server stops at 100 levels by default, and
    // MAXRECURSION 0 lifts that limit.
    Empresa("WITH S AS (SELECT 1 AS N UNION ALL SELECT N + 1 FROM S WHERE N < 2000) SELECT N INTO NUMEROS FROM S "
            "OPTION (MAXRECURSION 0)");
    TQVNTable *Clientes = TablaEmpresa(QStringLiteral("CLIENTE"));
    Disenar(Clientes, false, [&](TfGENECPRO &D) {
        // Some seconds of work, were it not stopped.
        D.MemoFiltros->SetText(
            QStringLiteral("(NOT EXISTS (SELECT 1 FROM NUMEROS a, NUMEROS b WHERE a.N + b.N = -Codigo))"));
        // Posted before the click, the key waits in the queue until events are handled during the
        // query. Qt takes ownership of a posted event, hence the plain new. No sum of two positive
        // numbers equals a negated code, so without the key all four customers would be listed.
        QCoreApplication::postEvent(&D, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        D.pbConforme->Click();
    });
    EXPECT_EQ(mensajes.Lineas(), QStringList{QStringLiteral("A:Imposible ejecutar la sentencia SQL. Motivo: Sentencia "
                                                            "SQL cancelada por el usuario.")});
    EXPECT_TRUE(recibido.Filas.isEmpty());
}

TEST_F(Genecpro, AQueryIsListedFromItsTemporaryCopyUnderItsMainTablesTitle)
{
    // Owned by dueno, so the test does not delete it.
    auto *Consulta = new TQVNQuery(&dueno);
    Consulta->SetDatabaseName(NombreConexionSQL({}));
    Consulta->SetSQL(QStringLiteral("SELECT Nombre, Codigo FROM CLIENTE WHERE Codigo >= 100"));
    Consulta->Open();
    QString Temporal;
    TModalScript Guion;
    Guion.Answer([&](TForm &F) {
        auto &D = static_cast<TfGENECPRO &>(F);
        EXPECT_TRUE(D.ModoTabla());
        // A query is listed from a copy in table mode, and the button that would leave that mode
        // is locked meanwhile.
        EXPECT_FALSE(D.pbDatabase_TablaLogica->isEnabled());
        EXPECT_EQ(D.Titulo->Text(), QStringLiteral("Listado programable de la tabla CLIENTE"));
        // The query's own order, not alphabetical.
        EXPECT_EQ(D.LBDisponible->Items(), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Codigo")}));
        // Taken while the designer is open, to check that the copy exists now and is gone after
        // closing.
        Temporal = D.TablaOrigen->TableName();
        EXPECT_EQ(Tablas(Temporal), 1);
        D.cbClasificado->SetChecked(false);
        D.pbConforme->Click();
        D.pbSalir->Click();
    });
    ListadoProgramableDataSet(Consulta, {}, {});
    ASSERT_EQ(Guion.Shown().size(), 1u);
    EXPECT_EQ(recibido.Filas, (QStringList{QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")}));
    // The copy is gone and the toggle released.
    ASSERT_FALSE(Temporal.isEmpty());
    // The name was checked to be non-empty first; otherwise a count of 0 would prove nothing.
    EXPECT_EQ(Tablas(Temporal), 0);
    EXPECT_FALSE(fGENECPRO->ModoTabla());
    EXPECT_TRUE(fGENECPRO->pbDatabase_TablaLogica->isEnabled());
}

// A list that is no query goes by the name its caller gives it, never by
// the temporary copy's own.
TEST_F(Genecpro, AListThatIsNoQueryIsTitledByTheNameItIsGiven)
{
    // Held in memory and without rows or an SQL statement, so there is no main table to take a
    // title from.
    TClientDataSet Datos;
    Datos.AddFieldDef(QStringLiteral("NumeroRegistro"), TFieldType::ftInteger);
    Datos.CreateDataSet();
    QString Titulo;
    TModalScript Guion;
    Guion.Answer([&](TForm &F) {
        Titulo = static_cast<TfGENECPRO &>(F).Titulo->Text();
        static_cast<TfGENECPRO &>(F).pbSalir->Click();
    });
    ListadoProgramableDataSet(&Datos, QStringLiteral("Listado de Pedidos (Cestas)"), {});
    ASSERT_EQ(Guion.Shown().size(), 1u);
    EXPECT_EQ(Titulo, QStringLiteral("Listado programable de la tabla Listado de Pedidos (Cestas)"));
}

TEST_F(Genecpro, LayoutChoicesReachTheReportAndTheSpreadsheetToggleExports)
{
    QString Exportado;
    // Replaces the export to a spreadsheet with a note of the file name and the number of rows it
    // would write.
    TfGENECPRO::Instancia().ExportarRegistrosAExcel = [&](TDataSet *Datos, const QString &Nombre) {
        Exportado = Nombre + QStringLiteral(" %1").arg(Datos->RecordCount());
    };
    Disenar(TablaEmpresa(QStringLiteral("CLIENTE")), false, [&](TfGENECPRO &D) {
        EXPECT_FALSE(D.NumeroColumnasFicha->isEnabled());
        D.FormatoFicha->SetChecked(true);
        // Setting the check box and running its handler are separate steps here; the handler is
        // what enables the column count and turns page separation on.
        D.FormatoFichaClick(D.FormatoFicha);
        EXPECT_TRUE(D.NumeroColumnasFicha->isEnabled());
        EXPECT_TRUE(D.SepararPorPaginas->Checked());
        D.NumeroColumnasFicha->SetValue(3);
        D.NumeroLineasMemoFicha->SetValue(60); // kept within 1..50
        D.cbTamanio->SetText(QStringLiteral("A3"));
        D.cbApaisado->SetChecked(true);
        // Works in reverse on the report: limiting the words gives ajuste=0.
        D.LimitarPalabras->SetChecked(true);
        D.pbConforme->Click();
        EXPECT_EQ(recibido.Disposicion.toStdString(),
                  "ficha=1 columnas=3 lineas=50 separar=1 papel=A3 apaisado=1 ajuste=0 totales=Todas");
        // Off again: one column and three memo lines.
        D.FormatoFicha->SetChecked(false);
        D.FormatoFichaClick(D.FormatoFicha);
        EXPECT_EQ(D.NumeroColumnasFicha->Value(), 1);
        EXPECT_EQ(D.NumeroLineasMemoFicha->Value(), 3);
        recibido = {};
        // The same button lists or exports according to this toggle, so the empty recibido below
        // shows that the export replaced the report.
        D.pbExcel_Exportar->SetDown(true);
        D.pbConforme->Click();
        D.pbExcel_Exportar->SetDown(false);
    });
    EXPECT_EQ(Exportado, QStringLiteral("LISTPRG.XLS 4"));
    EXPECT_TRUE(recibido.Disposicion.isEmpty()); // exported, not printed
}

TEST_F(Genecpro, TheGridsFaceHelpAndDraggedWidthsReachTheReport)
{
    const auto Lanzador = LanzadorAyuda;
    const auto Dialogo = DialogoFuente;
    const QStringList Mapa = SesionAplicacion.MapaQVNWIN;
    // The help launcher, the font dialog and the map are global. They are put back on leaving the
    // scope, even when an assertion ends the test early, so later tests do not inherit the
    // replacements.
    auto Restaurar = OnScopeExit([&] {
        LanzadorAyuda = Lanzador;
        DialogoFuente = Dialogo;
        SesionAplicacion.MapaQVNWIN = Mapa;
    });
    QStringList Temas;
    LanzadorAyuda = [&](const QString &Tema) { Temas << Tema; };
    // Answers as a user who picks Courier New and accepts.
    DialogoFuente = [](QFont &Fuente) {
        Fuente.setFamily(QStringLiteral("Courier New"));
        return true;
    };
    Disenar(TablaEmpresa(QStringLiteral("CLIENTE")), false, [&](TfGENECPRO &D) {
        Word Tecla = vk::VK_F1;
        // The map links a form's caption to its help topic, so F1 asks for 512. With the map
        // empty, the help button falls back to topic 0. The key is passed by reference and comes
        // back as 0, which marks it as used.
        SesionAplicacion.MapaQVNWIN = {QStringLiteral("Listado Programable=512")};
        D.OnKeyDown()(&D, Tecla, TShiftState());
        SesionAplicacion.MapaQVNWIN = {};
        D.pbAyudaClick(nullptr);
        EXPECT_EQ(Temas, (QStringList{QStringLiteral("512"), QStringLiteral("0")}));
        EXPECT_EQ(Tecla, 0);

        Elegir(D, {QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        D.pbConforme->Click();
        EXPECT_EQ(recibido.Fuente, QStringLiteral("Arial")); // the report's own face until another is chosen
        // A copy, because recibido is reset before the second listing that it is compared with.
        const auto Antes = recibido.Anchos;

        // Widening Nombre by 20 characters with the mouse on the adjust grid.
        D.PageControl1->SetActivePage(D.PagAjustar);
        ASSERT_EQ(D.PageControl1->ActivePage(), D.PagAjustar);
        QHeaderView *Cabecera = D.DBGrid1->View()->horizontalHeader();
        const int Caracter = D.DBGrid1->fontMetrics().averageCharWidth();
        // The resize is framed by a left press and release, as in a real drag. They go to the
        // viewport, where a header receives its mouse events. The release reports no button held,
        // since Qt gives the state after the event.
        const auto Raton = [&](QEvent::Type Tipo) {
            QMouseEvent Evento(Tipo, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                               Tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Cabecera->viewport(), &Evento);
        };
        // Stays at -1 when the grid has no Nombre column, and the assertion below stops the test
        // before a wrong section is resized.
        int Seccion = -1;
        for (int i = 0; i < D.DBGrid1->Columns().Count(); ++i)
            if (D.DBGrid1->Columns().Items(i)->FieldName() == QStringLiteral("Nombre"))
                Seccion = i;
        ASSERT_GE(Seccion, 0);
        Raton(QEvent::MouseButtonPress);
        // Twenty average characters in pixels, which the report must read back as exactly 20 more
        // in the field's display width.
        Cabecera->resizeSection(Seccion, Cabecera->sectionSize(Seccion) + 20 * Caracter);
        Raton(QEvent::MouseButtonRelease);

        D.pbFontClick(nullptr);
        recibido = {};
        D.pbConforme->Click(); // the query runs again: the dragged width stays
        EXPECT_EQ(recibido.Anchos.value(QStringLiteral("Nombre")), Antes.value(QStringLiteral("Nombre")) + 20);
        // The column that was not dragged keeps its width, so the change did not spread to its
        // neighbour.
        EXPECT_EQ(recibido.Anchos.value(QStringLiteral("Codigo")), Antes.value(QStringLiteral("Codigo")));
        EXPECT_EQ(recibido.Fuente, QStringLiteral("Courier New"));
    });
}

} // namespace
