// The record search procedures driven through the real dialogs, answered by
// the modal script as a user would: typing, the mode button, F2, title
// clicks, the per-column filter and the close question.
#include "BusquedaFixture.h"
#include "GuionBusqueda.h"

#include <genew/data/Funciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/search/GanchosBusqueda.h>
#include <genew/search/Genebusg.h>
#include <genew/search/Genebusq.h>
#include <genew/search/Genefilt.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/VirtualKeys.h>

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

class Procedimientos : public BusquedaFixture
{
protected:
    void TearDown() override
    {
        GanchosBusqueda() = TGanchosBusqueda();
        ParametrosAplicacion.BusquedaClasicaActivada = false;
        BusquedaFixture::TearDown();
    }
    QString DatosUsuario(const QString &nombre)
    {
        return modulo->LeerConfiguracionUsuario(QStringLiteral("ADMIN"), nombre, {});
    }
    static TfGENEBUSG &General(TForm &form) { return dynamic_cast<TfGENEBUSG &>(form); }
    static QStringList Primeras(TClientDataSet *filas)
    {
        QStringList codigos;
        for (filas->First(); !filas->Eof(); filas->Next())
            codigos << filas->Fields(0)->AsString();
        return codigos;
    }
};

QStringList Textos(const QVariant &resultado)
{
    QStringList textos;
    for (const QVariant &v : resultado.toList())
        textos << v.toString();
    return textos;
}

} // namespace

TEST_F(Procedimientos, AnEmptyTableNameShowsNothing)
{
    TModalScript guion;
    EXPECT_TRUE(BuscarDato({}, 0, {}).isNull());
    EXPECT_TRUE(guion.Shown().empty());
}

TEST_F(Procedimientos, TheUserTypesAWordChoosesARowAndTheSettingsAreKept)
{
    TModalScript guion;
    TBusquedaVista vista;
    guion.Answer(ElegirEnBusqueda(QStringLiteral("garcía"), QStringLiteral("Codigo"), 2, &vista));
    const QVariant resultado = BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_EQ(Textos(resultado), QStringList{QStringLiteral("2")});
    EXPECT_EQ(vista.Filas, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_EQ(guion.Shown().size(), 1u);
    EXPECT_EQ(guion.Shown()[0].Caption, QStringLiteral("Búsqueda General en la tabla CLIENTE"));
    EXPECT_EQ(DatosUsuario(QStringLiteral("DatosBusquedaG")),
              QStringLiteral("CLIENTE:(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Auto>>Comprehensiva)(MRSiempre:NO)"
                             "(FRejilla:Auto)"));
    EXPECT_TRUE(ParamBuscar.Filtro.isEmpty());
    EXPECT_TRUE(ParamBuscar.CamposVisibles.isEmpty());

    // Cancelling gives Null; the restrictive mode used last becomes the default.
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.pb_ConmutarBusqueda->Click(); // C -> R
        EXPECT_EQ(d.pb_ConmutarBusqueda->Caption(), QStringLiteral("R"));
        EXPECT_EQ(d.lbTipoBusqueda->Caption(), QStringLiteral("Búsqueda Restrictiva"));
        EXPECT_EQ(d.TextoABuscar->Text(), QStringLiteral("&"));
        d.pbCancelar->Click();
    });
    EXPECT_TRUE(BuscarDato(QStringLiteral("CLIENTE"), 0, {}).isNull());
    EXPECT_TRUE(
        DatosUsuario(QStringLiteral("DatosBusquedaG")).contains(QLatin1String("(MBDefecto:Auto>>Restrictiva)")));
    TBusquedaVista siguiente;
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 0, &siguiente));
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_EQ(siguiente.TextoInicial, QStringLiteral("&"));
}

TEST_F(Procedimientos, AcceptingAnEmptyGridGivesOneEmptyTextPerKeyField)
{
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.TextoABuscar->SetText(QStringLiteral("nadie"));
        d.pbBuscar->Click();
        EXPECT_TRUE(d.ClientDataSet1->IsEmpty());
        d.pbAceptar->Click();
    });
    const QVariant resultado = BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    ASSERT_FALSE(resultado.isNull());
    EXPECT_EQ(Textos(resultado), QStringList{QString()});
}

TEST_F(Procedimientos, ADefaultValueServesTheNextSearchOnly)
{
    TModalScript guion;
    TBusquedaVista primera, segunda;
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 123, &primera))
        .Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 0, &segunda));
    // The caller's restriction searches at once, whatever "Mostrar Resultados Siempre" says.
    EXPECT_EQ(Textos(BuscarDatoFiltradoPorDefecto(QStringLiteral("CLIENTE"), 0, QStringLiteral("Codigo > 100"),
                                                  QStringLiteral("123"), {})),
              QStringList{QStringLiteral("123")});
    EXPECT_EQ(primera.TextoInicial, QStringLiteral("123"));
    EXPECT_EQ(primera.FiltroRestrictivo, QStringLiteral("Codigo > 100"));
    EXPECT_EQ(primera.Filas, QStringList{QStringLiteral("123")});
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_TRUE(segunda.TextoInicial.isEmpty());
    EXPECT_TRUE(segunda.FiltroRestrictivo.isEmpty());
}

TEST_F(Procedimientos, AnInvalidRangeFromThePerColumnFilterRunsNothing)
{
    QStringList respuestas{QStringLiteral("Codigo=1..x"), QStringLiteral("Cancelada")};
    QStringList titulos;
    GanchosBusqueda().EditarRegistroINI = [&](const QString &, const QString &, const QString &Titulo,
                                              const QString &Columnas, const QString &, const QString &) {
        titulos << Titulo + QLatin1Char('|') + Columnas;
        return respuestas.takeFirst();
    };
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.pbFiltrar->Click();
        EXPECT_FALSE(d.ClientDataSet1->Active());
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Filtrado por campos|Campo;Valor"),
                                    QStringLiteral("Filtrado por campos|Campo;Valor")}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El valor de Codigo es incorrecto! Repita por favor.")});
}

TEST_F(Procedimientos, TheConfigurationEditorChangesTheModeAndTheLimitAndIsStored)
{
    QString listas;
    GanchosBusqueda().EditarRegistroINI = [&](const QString &Defecto, const QString &, const QString &Titulo,
                                              const QString &, const QString &Opciones, const QString &) {
        EXPECT_EQ(Defecto, TfGENEBUSG::ConfiguracionInicial);
        EXPECT_EQ(Titulo, QStringLiteral("Configuración de la búsqueda"));
        listas = Opciones;
        return QStringLiteral("Número Máximo de Registros a Mostrar=Todos\r\nTiempo de Espera Máximo=Ilimitado\r\n"
                              "Modalidad de Búsqueda por Defecto=Directa\r\nMostrar Resultados Siempre=SI\r\n"
                              "Formato de Rejilla=Auto");
    };
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.pbConfigurar->Click();
        EXPECT_EQ(d.pb_ConmutarBusqueda->Caption(), QStringLiteral("D"));
        EXPECT_EQ(d.TextoABuscar->Text(), QStringLiteral("*"));
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_TRUE(listas.contains(QStringLiteral("Tiempo de Espera Máximo=1,5,15,30,Ilimitado")));
    EXPECT_EQ(DatosUsuario(QStringLiteral("DatosBusquedaG")),
              QStringLiteral("CLIENTE:(NMRMostrar:Todos)(TEMáximo:Ilimitado)(MBDefecto:Directa)(MRSiempre:SI)"
                             "(FRejilla:Auto)"));
    // "Mostrar Resultados Siempre" searches as soon as the dialog opens: every row, no TOP.
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        EXPECT_EQ(d.ClientDataSet1->RecordCount(), 7);
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
}

TEST_F(Procedimientos, F2LimitsTheSearchToAChosenColumnAndTitleClicksSortInMemory)
{
    QString preguntado;
    GanchosBusqueda().SeleccionOpciones = [&](const QString &Parametros, const QStringList &Opciones) {
        preguntado = Parametros;
        EXPECT_TRUE(Opciones.contains(QStringLiteral("Poblacion")));
        return QStringLiteral("Poblacion");
    };
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        Word tecla = vk::VK_F2;
        d.FormKeyDown(&d, tecla, {});
        EXPECT_EQ(d.TextoABuscar->Text(), QStringLiteral("Buscar en Poblacion>> "));
        EXPECT_EQ(d.lbTipoBusqueda->Caption(), QStringLiteral("Búsqueda Limitada"));
        d.TextoABuscar->SetText(d.TextoABuscar->Text() + QStringLiteral("bilbao,toledo"));
        d.pbBuscar->Click();
        EXPECT_EQ(Primeras(d.ClientDataSet1),
                  (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("123")}));
        EXPECT_TRUE(d.ColumnaResaltada(QStringLiteral("Poblacion")));
        EXPECT_FALSE(d.ColumnaResaltada(QStringLiteral("Nombre")));
        // Two clicks on a title: descending, then ascending again.
        TColumn *nombre = nullptr;
        for (int i = 0; i < d.DBGrid1->Columns().Count(); ++i)
            if (d.DBGrid1->Columns().Items(i)->FieldName() == u"Nombre")
                nombre = d.DBGrid1->Columns().Items(i);
        ASSERT_TRUE(nombre);
        EXPECT_EQ(nombre->Title().Caption(), QStringLiteral("Nombre"));
        d.DBGrid1TitleClick(nombre);
        EXPECT_EQ(Primeras(d.ClientDataSet1),
                  (QStringList{QStringLiteral("123"), QStringLiteral("5"), QStringLiteral("6")}));
        d.DBGrid1TitleClick(nombre);
        EXPECT_EQ(Primeras(d.ClientDataSet1),
                  (QStringList{QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("123")}));
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_TRUE(preguntado.startsWith(QLatin1String("Titulo=Seleccione el campo para el filtro")));
    EXPECT_TRUE(DatosUsuario(QStringLiteral("DatosBusquedaG"))
                    .contains(QLatin1String("(MBDefecto:Auto>>Limitada>>Poblacion)")));
}

// The results are read-only: a memo cell's "..." button opens the text viewer.
TEST_F(Procedimientos, AMemoCellsButtonOpensItsTextInTheViewer)
{
    QString visto;
    TModalScript guion;
    guion.Answer([&visto](TForm &form) {
        // Installed once the dialog is up: the program's own viewer is installed on its way.
        GanchosBusqueda().VisorCampoTexto = [&visto](TDataSet *Filas, const QString &Campo, const QString &Titulo) {
            visto = Titulo + u'|' + Filas->FieldByName(Campo)->AsString();
        };
        auto &d = General(form);
        d.TextoABuscar->SetText(QStringLiteral("garcia"));
        d.pbBuscar->Click();
        QTableView *vista = d.DBGrid1->View();
        int columna = -1;
        for (int i = 0; i < vista->model()->columnCount(); ++i)
            if (vista->model()->headerData(i, Qt::Horizontal).toString() == u"Notas")
                columna = i;
        ASSERT_GE(columna, 0);
        vista->scrollTo(vista->model()->index(0, columna));
        const QRect celda = vista->visualRect(vista->model()->index(0, columna));
        const QPoint boton(celda.right() - 3, celda.center().y());
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, boton);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, boton);
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_EQ(visto, QStringLiteral("Búsqueda General; Campo Notas|cliente antiguo"));
}

TEST_F(Procedimientos, WordsInACellTurnItRedAndAMovedColumnIsKeptWhenTheUserSaysSo)
{
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.TextoABuscar->SetText(QStringLiteral("garcia"));
        d.pbBuscar->Click();
        EXPECT_TRUE(d.TextoCoincidente(QStringLiteral("Nombre"), QStringLiteral("GARCIA SL")));
        EXPECT_FALSE(d.TextoCoincidente(QStringLiteral("Poblacion"), QStringLiteral("Madrid")));
        d.DBGrid1->Columns().Move(1, 0);
        d.DBGrid1ColumnMoved(d.DBGrid1, 1, 0);
        d.pbCancelar->Click();
    });
    mensajes.Respuestas = {QStringLiteral("SI")};
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("C"))
                    .value(0)
                    .startsWith(QLatin1String("Ha cambiado el orden de las columnas de la rejilla.")));
    const QString datos = DatosUsuario(QStringLiteral("DatosBusquedaG"));
    EXPECT_TRUE(datos.contains(QLatin1String("(FRejilla:Nombre "))) << datos.toStdString();

    // The saved layout puts the column first in the next search.
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.TextoABuscar->SetText(QStringLiteral("garcia"));
        d.pbBuscar->Click();
        EXPECT_EQ(d.DBGrid1->Columns().Items(0)->FieldName(), QStringLiteral("Nombre"));
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});
}

TEST_F(Procedimientos, MultipleSelectionGivesOneLinePerRowAndLeavesTheTable)
{
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("CLIENTE"));
    tabla->First();
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = General(form);
        d.TextoABuscar->SetText(QStringLiteral("madrid,bilbao"));
        d.pbBuscar->Click();
        QTableView *vista = d.DBGrid1->View();
        vista->clearSelection();
        for (int fila : {0, 1, 3})
            vista->selectionModel()->select(vista->model()->index(fila, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        d.pbAceptar->Click();
    });
    const QVariant resultado = BuscarDatoEnTabla(tabla, 0, QStringLiteral("Multiseleccion"));
    EXPECT_EQ(Textos(resultado), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 1);
}

TEST_F(Procedimientos, ATableIsPositionedWithoutItsTimeKey)
{
    Empresa(QStringLiteral("CREATE TABLE VISITA (Codigo INT NOT NULL, HoraInicio DATETIME NOT NULL, Nota VARCHAR(20), "
                           "PRIMARY KEY (Codigo, HoraInicio))"));
    Empresa(QStringLiteral("INSERT INTO VISITA VALUES (1, '1899-12-30 09:00:00.000', 'a'), "
                           "(7, '1899-12-30 10:30:00.000', 'b')"));
    TQVNTable *tabla = TablaEmpresa(QStringLiteral("VISITA"));
    tabla->First();
    TModalScript guion;
    guion.Answer(ElegirEnBusqueda(QStringLiteral("*7"), QStringLiteral("Codigo"), 7));
    const QVariant resultado = BuscarDatoEnTabla(tabla, 0, {});
    EXPECT_EQ(resultado.toList().size(), 2);
    EXPECT_EQ(resultado.toList().value(0).toString(), QStringLiteral("7"));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Nota"))->AsString(), QStringLiteral("b"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
}

TEST_F(Procedimientos, TheClassicDialogSearchesByKeyAndRemembersTheChoice)
{
    ParametrosAplicacion.BusquedaClasicaActivada = true;
    TModalScript guion;
    guion.Answer([](TForm &form) {
        auto &d = dynamic_cast<TfGENEBUSQ &>(form);
        EXPECT_EQ(d.ListaCamposBusqueda->Text(), QStringLiteral("Codigo"));
        EXPECT_EQ(d.StatusBar1->SimpleText(), QStringLiteral("Búsqueda Aproximada por Codigo"));
        d.DatoABuscar->SetText(QStringLiteral("3"));
        d.DatoABuscarDblClick(d.DatoABuscar);
        EXPECT_EQ(d.Query1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("3"));
        d.pbConforme->Click();
    });
    EXPECT_EQ(Textos(BuscarDato(QStringLiteral("CLIENTE"), 0, {})), QStringList{QStringLiteral("3")});
    EXPECT_EQ(DatosUsuario(QStringLiteral("DatosBusqueda")), QStringLiteral("CLIENTE:Codigo(A)(O)"));

    // F3 cycles the mode, F2 needs a second key; an empty result cancels.
    guion.Answer([](TForm &form) {
        auto &d = dynamic_cast<TfGENEBUSQ &>(form);
        Word tecla = vk::VK_F3;
        d.FormKeyDown(&d, tecla, {});
        EXPECT_EQ(d.Modo(), TModoClasico::Fonetica);
        EXPECT_FALSE(d.ResultadosOrdenados->Checked());
        d.ListaCamposBusqueda->SetItemIndex(d.ListaCamposBusqueda->Items().indexOf(QStringLiteral("Nombre")));
        d.DatoABuscar->SetText(QStringLiteral("beta"));
        d.DatoABuscarDblClick(d.DatoABuscar);
        EXPECT_EQ(d.Query1->RecordCount(), 2);
        d.pbConforme->Click();
    });
    EXPECT_EQ(Textos(BuscarDato(QStringLiteral("CLIENTE"), 0, {})).size(), 1);
    EXPECT_EQ(DatosUsuario(QStringLiteral("DatosBusqueda")), QStringLiteral("CLIENTE:Nombre(F)"));
}

TEST(BusquedaClasica, ConditionsOfEachModeKeepTheirValuesQuoted)
{
    const QString claves = QStringLiteral("Serie;Numero");
    EXPECT_EQ(CondicionBusquedaClasica(claves, QStringLiteral("A,125"), TModoClasico::Aproximada),
              QStringLiteral(" (Serie = 'A') AND  (Numero >= '125') "));
    EXPECT_EQ(CondicionBusquedaClasica(claves, QStringLiteral("A,125"), TModoClasico::Parcial),
              QStringLiteral(" (Serie LIKE 'A%') AND  (Numero LIKE '125%') "));
    EXPECT_EQ(CondicionBusquedaClasica(claves, QStringLiteral("A;125"), TModoClasico::Fonetica),
              QStringLiteral(" (Serie LIKE '%A%') AND  (Numero LIKE '%125%') "));
    // Extra values are ignored, fewer leave the last typed one as the lower bound.
    EXPECT_EQ(CondicionBusquedaClasica(QStringLiteral("Serie"), QStringLiteral("A,125"), TModoClasico::Aproximada),
              QStringLiteral(" (Serie >= 'A') "));
    EXPECT_EQ(
        CondicionBusquedaClasica(QStringLiteral("FechaAlta"), QStringLiteral("31/12/2024"), TModoClasico::Aproximada),
        QStringLiteral(" (FechaAlta >= '12/31/2024') "));
    // A quote or a wildcard typed in a partial value matches only itself.
    EXPECT_EQ(CondicionBusquedaClasica(QStringLiteral("Nombre"), QStringLiteral("O'B%"), TModoClasico::Parcial),
              QStringLiteral(" (Nombre LIKE 'O''B[%]%') "));
    EXPECT_EQ(SentenciaBusquedaClasica(QStringLiteral("*"), QStringLiteral("CLIENTE"), QString(),
                                       QStringLiteral("Codigo > 1"), QStringLiteral("Codigo"), QStringLiteral("0")),
              QStringLiteral("SELECT TOP 1 * FROM CLIENTE WITH(NOLOCK)  WHERE Codigo > 1 ORDER BY Codigo"));
    EXPECT_FALSE(SentenciaBusquedaClasica(QStringLiteral("*"), QStringLiteral("CLIENTE"), QString(), QString(),
                                          QString(), QStringLiteral("Ilimitado"))
                     .contains(QLatin1String("TOP")));
}

TEST_F(Procedimientos, ACancelledCompanyChangeLeavesCodeZeroAndTheConnections)
{
    SesionAplicacion.CodigoEmpresa = 1;
    const QString antes = modulo->Conexion(QStringLiteral("Database"))->DatabaseName();
    TModalScript guion;
    guion.Answer([](TForm &form) { General(form).pbCancelar->Click(); });
    CambioEmpresa();
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 0);
    EXPECT_EQ(modulo->Conexion(QStringLiteral("Database"))->DatabaseName(), antes);
    ASSERT_EQ(guion.Shown().size(), 1u);
    EXPECT_EQ(guion.Shown()[0].Caption, QStringLiteral("Búsqueda General en la tabla EMPRESA"));
}

// The three dialogs with rows as a user sees them: the general one with a
// per-column value (fuchsia column) and a word (red cells), the classic one
// after a search, the filter dialog with two lines. With QVN_CAPTURAS set the
// pictures are saved there to be looked at.
TEST_F(Procedimientos, EachDialogAsTheUserSeesIt)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    auto guardar = [&](TForm &form) {
        form.resize(760, 360);
        const QPixmap imagen = form.grab();
        EXPECT_FALSE(imagen.isNull());
        if (!carpeta.isEmpty())
            imagen.save(carpeta + QLatin1Char('/') + form.Name() + QStringLiteral(".png"));
    };
    TModalScript guion;
    guion.Answer([&](TForm &form) {
        auto &d = General(form);
        AsignarValorLista(QStringLiteral("Poblacion"), QStringLiteral("Madrid"), d.FiltroCampos);
        d.TextoABuscar->SetText(QStringLiteral("garcia,sl"));
        d.pbBuscar->Click();
        EXPECT_EQ(d.ClientDataSet1->RecordCount(), 2);
        guardar(form);
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});

    ParametrosAplicacion.BusquedaClasicaActivada = true;
    guion.Answer([&](TForm &form) {
        auto &d = dynamic_cast<TfGENEBUSQ &>(form);
        d.pbConfigurar_PersonalizarBusqueda->SetDown(true);
        d.pbConfigurar_PersonalizarBusquedaClick(nullptr);
        d.DatoABuscar->SetText(QStringLiteral("2"));
        d.DatoABuscarDblClick(d.DatoABuscar);
        guardar(form);
        d.pbCancelar->Click();
    });
    BuscarDato(QStringLiteral("CLIENTE"), 0, {});

    TQVNTable *tabla = TablaEmpresa(QStringLiteral("CLIENTE"));
    guion.Answer([&](TForm &form) {
        auto &d = dynamic_cast<TfGENEFILT &>(form);
        d.MemoFiltros->SetText(QStringLiteral("(Codigo >= '100') AND\n(Nombre = 'PEREZ')"));
        guardar(form);
        d.pbCancelar->Click();
    });
    fGENEFILT->FiltrarRegistros(tabla);
}
