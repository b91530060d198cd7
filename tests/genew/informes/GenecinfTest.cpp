// The report designer offscreen over a company database: saving under
// another name, new and deleted reports, the validation viewer, the removal
// cascade and the access lists.
#include "InformesFixture.h"

#include <genew/forms/UtilidadesFormularios.h>
#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/Genecinf.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>

#include <QImage>

#include <deque>

namespace qvn::test {

using namespace qvn;

namespace {

class Genecinf : public InformesFixture
{
protected:
    void SetUp() override
    {
        InformesFixture::SetUp();
        Empresa("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL, Serie VARCHAR(5) NULL, "
                "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroPedido))");
        Empresa("CREATE TABLE LPEDIDO (NumeroPedido INTEGER NOT NULL, Linea INTEGER NOT NULL, Cantidad FLOAT NULL, "
                "CONSTRAINT LPEDIDO_Clave1 PRIMARY KEY (NumeroPedido, Linea))");
        // A copy of all the hooks, taken before any is replaced. The replacements capture this
        // fixture, so they must not outlive it.
        Previos = GanchosDisenador();
        TGanchosDisenador &G = GanchosDisenador();
        // Records the dialog's title line and hands out the next queued choice. An empty queue
        // means the dialog was cancelled, which is different from a queued empty list, where the
        // user accepted with nothing selected.
        G.Seleccionar = [this](const QString &Parametros, const QStringList &) -> std::optional<QStringList> {
            Dialogos << Parametros.section("\r\n", 0, 0);
            if (Elecciones.empty())
                return std::nullopt;
            auto E = Elecciones.front();
            Elecciones.pop_front();
            return E;
        };
        // Adds two entries per opening, the title and then the text, so a size of 2 means that the
        // viewer opened once.
        G.VisualizarDetalle = [this](const QString &Texto, const QString &Titulo, const QString &) {
            Visor << Titulo << Texto;
        };
        G.Tablas = [] { return QStringList{"LPEDIDO", "PEDIDO"}; };
        // One field per line with its type after the slash; the designer takes from it how a
        // restriction's variable or constant is written.
        G.CamposConTipo = [](const QString &Tabla) {
            return Tabla == "PEDIDO" ? QStringLiteral("NumeroPedido/ftInteger\r\nSerie/ftString")
                                     : QStringLiteral("NumeroPedido/ftInteger\r\nLinea/ftInteger\r\nCantidad/ftFloat");
        };
    }
    void TearDown() override
    {
        // The designer goes first because Mostrar makes it a child of the main form. The
        // application then lets go of the main form before that is freed, and the hooks are put
        // back once both are gone.
        delete Form;
        if (Principal) {
            Application().SetMainForm(nullptr);
            Principal->Free();
        }
        GanchosDisenador() = Previos;
        InformesFixture::TearDown();
    }
    // The stored statement is deliberately not the one the definition produces. A report just
    // opened therefore counts as modified, and a test can tell from "SELECT 1" that nothing has
    // been saved over it.
    void Informe(const QString &Nombre, const TDefinicionInforme &D)
    {
        Empresa("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro, Instrucciones) VALUES (?, ?, ?, ?)",
                {GrupoGeneradorInformes, Nombre, "SELECT 1", TextoInstrucciones(D)});
    }
    // The first restriction compares fields of both tables and the second names PEDIDO alone, so
    // removing LPEDIDO must drop one and keep the other. Columna lets a test make two reports
    // differ, or name a field that does not exist.
    static TDefinicionInforme Pedidos(const QString &Columna = "PEDIDO.NumeroPedido")
    {
        TDefinicionInforme D;
        D.Tablas = {"PEDIDO", "LPEDIDO"};
        D.Columnas = {Columna, "LPEDIDO.Cantidad"};
        D.Vinculos = {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido"};
        D.Restricciones = {"PEDIDO.NumeroPedido = LPEDIDO.Linea", "PEDIDO.Serie = 'A'"};
        D.Ordenacion = {"LPEDIDO.Cantidad DESC"};
        return D;
    }
    // Creating the form already loads the first report, so the reports have to be stored before
    // this call.
    TfGENECINF &Abrir()
    {
        Form = TForm::Create<TfGENECINF>(nullptr);
        return *Form;
    }
    // Shown as the program shows it: a child of the main MDI form.
    TfGENECINF &Mostrar()
    {
        // Focus and drawing need a window that is really shown; Abrir is enough for the other
        // tests. Events are processed at the end so that the activation has taken effect before a
        // test moves the focus.
        Principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
        Principal->SetFormStyle(TFormStyle::fsMDIForm);
        Application().SetMainForm(Principal);
        Principal->Show();
        TfGENECINF &F = Abrir();
        F.Show();
        F.activateWindow();
        QApplication::processEvents();
        return F;
    }
    // Pixels of a clear blue, as the descending order items are written.
    static int PixelesAzules(const QImage &Imagen)
    {
        int Azules = 0;
        for (int y = 0; y < Imagen.height(); ++y)
            for (int x = 0; x < Imagen.width(); ++x) {
                // White, grey and black all fail this test: white and light grey have too much red
                // and green, dark grey and black too little blue.
                const QColor C = Imagen.pixelColor(x, y);
                Azules += C.blue() >= 150 && C.red() <= 90 && C.green() <= 90 ? 1 : 0;
            }
        return Azules;
    }

    TGanchosDisenador Previos;
    std::deque<QStringList> Elecciones;
    QStringList Dialogos;
    QStringList Visor;
    TfGENECINF *Form = nullptr;
    TForm *Principal = nullptr;
};

} // namespace

TEST_F(Genecinf, OpensTheFirstReportWithItsStatement)
{
    // Stored in reverse, so that opening "Alfa" shows the choice goes by name and not by order of
    // insertion.
    Informe("Beta", Pedidos());
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Abrir();
    EXPECT_EQ(F.edNombreInforme->Text(), "Alfa");
    // The link becomes the JOIN condition, while a restriction comparing two fields stays in the
    // WHERE part.
    EXPECT_EQ(F.Sentencia(), "SELECT PEDIDO.NumeroPedido, LPEDIDO.Cantidad\r\nFROM PEDIDO\r\n"
                             "JOIN LPEDIDO ON  PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido\r\n"
                             "WHERE PEDIDO.NumeroPedido = LPEDIDO.Linea AND PEDIDO.Serie = 'A'\r\n"
                             "ORDER BY LPEDIDO.Cantidad DESC\r\n");
    EXPECT_TRUE(F.InformeModificado()); // the stored statement is still "SELECT 1"
}

TEST_F(Genecinf, RemovingATableAsksThenCascades)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Abrir();
    // Item 1 is LPEDIDO. The first answer refuses the removal and the design must stay whole; the
    // selection is then set again for the second attempt.
    F.LBTablas->SetItemIndex(1);
    mensajes.Respuestas = {"NO"};
    F.Eliminar("Tablas");
    EXPECT_EQ(F.Diseno.Listas.Tablas.size(), 2);
    F.LBTablas->SetItemIndex(1);
    mensajes.Respuestas = {"SI"};
    F.Eliminar("Tablas");
    EXPECT_TRUE(
        mensajes.Textos().contains("Esta acción eliminará todas las referencias del informe a la tabla LPEDIDO. "
                                   "¿Está seguro de continuar?"));
    EXPECT_EQ(F.Diseno.Listas.Restricciones, QStringList{"PEDIDO.Serie = 'A'"});
    EXPECT_TRUE(F.Diseno.Listas.Vinculos.isEmpty());
    // The cascade also took the column and the order item of LPEDIDO, so neither JOIN nor ORDER BY
    // is left.
    EXPECT_EQ(F.Sentencia(), "SELECT PEDIDO.NumeroPedido\r\nFROM PEDIDO\r\nWHERE PEDIDO.Serie = 'A'\r\n");
}

TEST_F(Genecinf, SaveAsOverAnotherReportReplacesIt)
{
    Informe("Alfa", Pedidos());
    Informe("Beta", Pedidos("PEDIDO.Serie"));
    TfGENECINF &F = Abrir();
    // The answer is the new name. Beta was stored with another first column, so the statement read
    // back shows that Alfa's design replaced it, and the count of 2 that no third row was added.
    mensajes.Respuestas = {"Beta"};
    F.pbGuardar2_Como->Click();
    EXPECT_EQ(F.edNombreInforme->Text(), "Beta");
    EXPECT_TRUE(LeerInforme("Filtro", "Beta").startsWith("SELECT PEDIDO.NumeroPedido, LPEDIDO.Cantidad"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FILTRO").toInt(), 2);
    EXPECT_FALSE(F.InformeModificado());
}

TEST_F(Genecinf, NewWithAnExistingNameWarnsAndChangesNothing)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Abrir();
    mensajes.Respuestas = {"NO", "Alfa"}; // keep the changes unsaved; the new name
    F.pbNuevo->Click();
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡El nombre del informe indicado ya existe!")));
    // The statement is neither saved, as the first answer was NO, nor emptied by the refused new
    // report.
    EXPECT_EQ(LeerInforme("Filtro", "Alfa"), "SELECT 1");

    // The changes are still unsaved after the refused attempt, so the question about them comes
    // first again.
    mensajes.Respuestas = {"NO", "Gamma"};
    F.pbNuevo->Click();
    EXPECT_EQ(F.edNombreInforme->Text(), "Gamma");
    EXPECT_TRUE(ExisteInforme("Gamma")); // stored at once, empty
    EXPECT_EQ(LeerInforme("Filtro", "Gamma"), "");
}

TEST_F(Genecinf, DeletingTheLastReportLoadsTheOneBefore)
{
    Informe("Alfa", Pedidos());
    Informe("Beta", Pedidos());
    TfGENECINF &F = Abrir();
    // Beta is the last by name, so there is no following report to load and the one before is
    // taken. Deleting that one too leaves no name and an empty design.
    F.CargarInforme("Beta");
    mensajes.Respuestas = {"SI"};
    F.pbEliminar->Click();
    EXPECT_FALSE(ExisteInforme("Beta"));
    EXPECT_EQ(F.edNombreInforme->Text(), "Alfa");
    mensajes.Respuestas = {"SI"};
    F.pbEliminar->Click();
    EXPECT_EQ(F.edNombreInforme->Text(), "");
    EXPECT_TRUE(F.Diseno.Listas.Tablas.isEmpty());
}

TEST_F(Genecinf, ABadStatementOpensTheValidationViewer)
{
    // The definition is well formed and yields a statement, which fails because the table has no
    // such field.
    Informe("Alfa", Pedidos("PEDIDO.NoExiste"));
    TfGENECINF &F = Abrir();
    F.pbValidar_Informe->Click();
    ASSERT_EQ(Visor.size(), 2);
    EXPECT_EQ(Visor[0], QString::fromUtf8("Informe de Validación de la Sentencia SQL"));
    EXPECT_TRUE(Visor[1].contains("<b>La Sentencia SQL es incorrecta</b>"));

    F.CargarInforme("Alfa");
    F.Diseno.Listas.Columnas = {"PEDIDO.Serie"};
    // The column list was changed directly in the design, behind the form's back, so the statement
    // must be rebuilt before it is validated.
    F.ActualizarSentenciaSQL("Forzado");
    // Clearing the messages makes sure that the text checked below comes from the second
    // validation.
    mensajes.Mostrados.clear();
    F.pbValidar_Informe->Click();
    EXPECT_TRUE(mensajes.Textos().contains("El informe es correcto"));
}

TEST_F(Genecinf, RetitlingAColumnCarriesIntoItsDescendingOrder)
{
    TDefinicionInforme D = Pedidos();
    D.Ordenacion = {"LPEDIDO.Cantidad DESC"};
    Informe("Alfa", D);
    TfGENECINF &F = Abrir();
    F.LBColumnas->SetItemIndex(1);
    mensajes.Respuestas = {"Unidades"};
    // The double click asks for the title and takes it from the prepared answer.
    F.LBColumnasDblClick(F.LBColumnas);
    EXPECT_EQ(F.Diseno.Listas.Columnas[1], "LPEDIDO.Cantidad AS 'Unidades'");
    // The plain descending item names the column without a title: it stays as it is.
    EXPECT_EQ(F.Diseno.Listas.Ordenacion[0], "LPEDIDO.Cantidad DESC");
    // A title with a comma is refused, and the column keeps the title given before.
    mensajes.Respuestas = {"Uno, dos"};
    F.LBColumnasDblClick(F.LBColumnas);
    EXPECT_EQ(F.Diseno.Listas.Columnas[1], "LPEDIDO.Cantidad AS 'Unidades'");
}

TEST_F(Genecinf, AddingARestrictionWithAVariableOfTheFieldsType)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Abrir();
    // The three choices answer the dialogs in order: the field, the relation and the other side.
    // Choosing a variable then asks for its name, which loses its space; the float field gives it
    // the number prefix, hence ":#CantidadMinima".
    Elecciones = {{"LPEDIDO.Cantidad"}, {"Mayor que"}, {"_Una variable"}};
    mensajes.Respuestas = {"Cantidad Minima"};
    F.Agregar("Restricciones");
    EXPECT_EQ(F.Diseno.Listas.Restricciones.last(), "LPEDIDO.Cantidad > :#CantidadMinima");
    EXPECT_EQ(Dialogos.mid(0, 3), (QStringList{"Titulo=Seleccion de Campo (Parte A)", "Titulo=Seleccion de Relación",
                                               "Titulo=Seleccion de Campo (Parte B)"}));
    Elecciones = {{"PEDIDO.Serie"}, {"Incluido en"}, {"_Una constante multiple"}};
    // The list is split at the commas, spaces around the values go and the empty piece after the
    // last comma is dropped. Serie is a text field, so each value is quoted and its apostrophe
    // doubled.
    mensajes.Respuestas = {"O'Brien, X,"};
    F.Agregar("Restricciones");
    EXPECT_EQ(F.Diseno.Listas.Restricciones.last(), "PEDIDO.Serie IN ('O''Brien','X')");
}

TEST_F(Genecinf, ACancelledUserChoiceKeepsTheList)
{
    TDefinicionInforme D = Pedidos();
    D.UsuariosAutorizados = "ANA,";
    Informe("Alfa", D);
    TfGENECINF &F = Abrir();
    // No choice is queued, so the dialog counts as cancelled and ANA stays authorised.
    F.pbUsuarios_RestringirAUsuariosClick(nullptr);
    EXPECT_EQ(F.Diseno.Listas.UsuariosAutorizados, "ANA,");
    // Accepting with no user selected is a real answer and clears the list.
    Elecciones = {{}};
    F.pbUsuarios_RestringirAUsuariosClick(nullptr);
    EXPECT_EQ(F.Diseno.Listas.UsuariosAutorizados, "");
}

TEST_F(Genecinf, WidthsAndLayoutAreStoredWithTheReport)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Abrir();
    F.SGFormatoColumnas->SetColWidths(0, 210);
    // Changing the orientation keeps the column's pixels; what changes is the page width that the
    // stored percentage refers to.
    F.OrientacionApaisada->SetChecked(true);
    mensajes.Respuestas = {};
    F.pbGuardarClick(nullptr);
    const TDefinicionInforme Guardada = DefinicionDeInstrucciones(LeerInforme("Instrucciones", "Alfa"));
    EXPECT_EQ(Guardada.Opciones, "FormatoColumnar,OrientacionApaisada,");
    const QStringList Anchos = Guardada.FormatoColumnas.split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(Anchos.size(), 2);
    // The percentage is written with a decimal comma, which is why the entries are separated by
    // bars.
    EXPECT_TRUE(Anchos[0].startsWith("23,569")) << Anchos[0].toStdString(); // 210 px of 297 mm at 3 px/mm
}

TEST_F(Genecinf, TheSharedPopupMenuActsOnTheFocusedList)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Mostrar();
    F.LBTablas->SetItemIndex(0);
    F.LBTablas->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(F.ListaEnfocada(), "Tablas");
    // PEDIDO moves from 0 to 1 and the selection follows it, so clicking again would act on the
    // same item.
    F.BajarElemento1->Click();
    EXPECT_EQ(F.Diseno.Listas.Tablas, (QStringList{"LPEDIDO", "PEDIDO"}));
    EXPECT_EQ(F.LBTablas->ItemIndex(), 1);

    // Tablas still has a selected item, so this also shows that the menu follows the focus and not
    // whichever list has a selection.
    F.LBRestricciones->SetItemIndex(1);
    F.LBRestricciones->SetFocus();
    QApplication::processEvents();
    F.EliminarElemento1->Click(); // no question outside tables and columns
    EXPECT_EQ(F.Diseno.Listas.Restricciones, QStringList{"PEDIDO.NumeroPedido = LPEDIDO.Linea"});
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Lineas().join("\n").toStdString();

    // With the focus outside the lists the menu does nothing.
    F.edNombreInforme->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(F.ListaEnfocada(), "");
    // Both lists could still have a selected item here; without the focus on one of them nothing
    // may move or disappear.
    F.SubirElemento1->Click();
    F.EliminarElemento1->Click();
    EXPECT_EQ(F.Diseno.Listas.Tablas, (QStringList{"LPEDIDO", "PEDIDO"}));
    EXPECT_EQ(F.Diseno.Listas.Restricciones.size(), 1);
}

TEST_F(Genecinf, DescendingOrderItemsAreDrawnInBlue)
{
    TDefinicionInforme D = Pedidos();
    D.Ordenacion = {"PEDIDO.NumeroPedido"};
    Informe("Alfa", D);
    TfGENECINF &F = Mostrar();
    // The selection is removed before each picture because its highlight could itself be blue and
    // be counted.
    F.LBOrdenacion->SetItemIndex(-1);
    EXPECT_EQ(PixelesAzules(F.LBOrdenacion->grab().toImage()), 0);
    F.LBOrdenacion->SetItemIndex(0);
    // The double click reverses the item's direction, and the colour follows from the DESC it
    // gains.
    F.LBOrdenacionDblClick(F.LBOrdenacion);
    ASSERT_EQ(F.Diseno.Listas.Ordenacion, QStringList{"PEDIDO.NumeroPedido DESC"});
    F.LBOrdenacion->SetItemIndex(-1);
    EXPECT_GT(PixelesAzules(F.LBOrdenacion->grab().toImage()), 0);
    // Another list of the same form serves as a control: the blue belongs to the descending item.
    EXPECT_EQ(PixelesAzules(F.LBColumnas->grab().toImage()), 0);
}

TEST_F(Genecinf, TheRulerDrawsTheMillimetresOfThePage)
{
    Informe("Alfa", Pedidos());
    TfGENECINF &F = Mostrar();
    // The coordinates below assume 3 pixels to a millimetre: x 30 is 10 mm, 45 is 15 mm and 81 is
    // 27 mm.
    ASSERT_EQ(F.Diseno.PixelesPorMilimetro, 3);
    const QPalette &P = F.ImgRegla->palette();
    const QColor Ventana = P.color(QPalette::Base), Boton = P.color(QPalette::Button), Texto = P.color(QPalette::Text);
    // If the theme gave both the same colour, the checks on where the page ends would prove
    // nothing.
    ASSERT_NE(Ventana, Boton);
    // The picture is fetched anew on each call, so the check after the change of orientation sees
    // the ruler redrawn.
    const auto Pixel = [&](int X, int Y) { return F.ImgRegla->Picture().toImage().pixelColor(X, Y); };
    const int Abajo = F.ImgRegla->height() - 1;
    EXPECT_EQ(Pixel(30, 10), Texto); // a centimetre: the long tick
    EXPECT_EQ(Pixel(45, 4), Texto);  // half a centimetre: 5 pixels
    EXPECT_EQ(Pixel(45, 8), Ventana);
    EXPECT_EQ(Pixel(81, 1), Texto); // a millimetre: 2 pixels
    EXPECT_EQ(Pixel(81, 3), Ventana);
    // At 3 pixels a millimetre x 700 is about 233 mm. The portrait page ends at pixel 630 and the
    // landscape one at 891, so the same point falls outside one and inside the other. The bottom
    // row is used because the ticks do not reach it.
    EXPECT_EQ(Pixel(700, Abajo), Boton); // beyond 210 mm
    F.OrientacionApaisada->SetChecked(true);
    EXPECT_EQ(Pixel(700, Abajo), Ventana); // within 297 mm
    // The width grid's cells: bold on the window colour.
    ASSERT_GT(F.SGFormatoColumnas->ColCount(), 0);
    EXPECT_TRUE(F.SGFormatoColumnas->EstiloCelda(0, 1).Negrita);
    EXPECT_EQ(F.SGFormatoColumnas->EstiloCelda(0, 1).ColorFondo, Ventana);
}

TEST_F(Genecinf, ContainerProgramsAlsoOfferTheRightsGroups)
{
    // Both maps belong to the global session, so they are kept here and put back at the end.
    const QStringList Ayuda = SesionAplicacion.MapaQVNWIN, Grupos = SesionAplicacion.MapaZembroERP;
    // Of the three help entries, the one numbered 150 is not offered.
    SesionAplicacion.MapaQVNWIN = {"Ventas=100", "Intermedio=150", "Compras=300"};
    // A rights group counts when it has a member besides ADMIN: the first entry is offered and
    // "Solo" is not.
    SesionAplicacion.MapaZembroERP = {QString::fromUtf8("Almacén=ADMIN,JUAN"), "Solo=ADMIN"};
    EXPECT_EQ(AplicacionesMenusPublicables("qvn"), (QStringList{"Ventas", "Compras"}));
    // The program is recognised from a full path with its extension, whatever the case of that
    // extension.
    EXPECT_EQ(AplicacionesMenusPublicables("C:/Programas/ZembroERP.EXE"),
              (QStringList{"Ventas", "Compras", QString::fromUtf8("Almacén")}));
    SesionAplicacion.MapaZembroERP.clear(); // no map file in the working folder
    EXPECT_EQ(AplicacionesMenusPublicables("ZembroERP"), (QStringList{"Ventas", "Compras"}));
    SesionAplicacion.MapaQVNWIN = Ayuda;
    SesionAplicacion.MapaZembroERP = Grupos;
}

} // namespace qvn::test
