// The order-book and warehouse parameter windows on a real company, opened
// from their menu items: the row created once with its defaults, the
// warehouse switch, the gateway's settings with their secrets, the restart
// offered on saving and a save that fails.
#include "FixtureMaestros.h"

#include <genew/core/ConexionInicial.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/GanchosPrograma.h>
#include <masters/Almapara.h>
#include <masters/Pedipara.h>
#include <platform/ui/DBCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <QDir>
#include <QLabel>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the window tests with the program's start hooks replaced, so that an accepted restart is
// recorded in arranques and terminados while no process is started or ended. The hooks and the
// working folder belong to the whole process, so SetUp keeps both and TearDown puts them back;
// otherwise a test would change the conditions of the next one.
class ParametrosModulos : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("PARAALMA"), QStringLiteral("NALMACEN")}));
        // Whatever was shown during the set-up is dropped, so a test can claim that opening the
        // windows shows no message at all.
        mensajes.Mostrados.clear();
        // The copy has to be taken before the two assignments below overwrite the hooks.
        ganchos = GanchosArranque();
        // Answering Started makes the caller go on as if the new process were running, which is
        // what leads it to TerminarAplicacion.
        GanchosArranque().IniciarPrograma = [this](const QString &, const QStringList &Argumentos, const QByteArray &) {
            arranques.append(Argumentos);
            return StartResult::Started;
        };
        GanchosArranque().TerminarAplicacion = [this] { ++terminados; };
        carpeta = QDir::currentPath();
    }
    void TearDown() override
    {
        // The replaced hooks capture this fixture, so they must not stay installed once it is
        // destroyed.
        GanchosArranque() = ganchos;
        // A restart moves the process into the data folder, which goes with the test.
        QDir::setCurrent(carpeta);
        FixtureMaestros::TearDown();
    }
    TfALMAPARA *Almacen() { return AbrirMenu<TfALMAPARA>("Almacn1", "fALMAPARA"); }
    TfPEDIPARA *Pedidos() { return AbrirMenu<TfPEDIPARA>("Aplicacion1", "fPEDIPARA"); }
    // Reads what the window holds at the moment, unsaved edits included. FilasEmpresa with a
    // SELECT is used where the stored value matters.
    QString Valor(TFormParametros *form, const QString &campo) { return form->Table1->FieldByName(campo)->AsString(); }

    TGanchosArranque ganchos;
    QList<QStringList> arranques;
    int terminados = 0;
    QString carpeta;
};

} // namespace

TEST_F(ParametrosModulos, TheFirstOpeningWritesTheDefaultsOnce)
{
    const struct
    {
        // columnas and defectos go in step: the row comes back as its values joined by bars, in
        // the order selected. An empty last column leaves a closing bar, so
        // "1|NO|Pendiente|Descripcion+DescripcionAmpliada|" means that AgregarPrecioAEspec is
        // empty.
        const char *item, *form, *caption, *tabla, *columnas, *defectos;
    } casos[] = {
        {"Aplicacion1", "fPEDIPARA", "Parámetros de Dozazaz az Edovari", "PARAPEDI",
         "IdRegistro, Series, SituacionPedido, CfgDescripcionPedido, AgregarPrecioAEspec",
         "1|NO|Pendiente|Descripcion+DescripcionAmpliada|"},
        {"Almacn1", "fALMAPARA", "Parámetros de Almacén", "PARAALMA",
         "IdRegistro, ComposicionDisponible, PrefijoNLote, ContadorNLote, AlertaStockArticulo, "
         "TipoPrecioRecalculoTarifa, ControlAlmacenes, AlmacenSalida",
         "1|Stock + Pte.Fabricar + Pte.Recibir - Pte.Enviar - Res.Fabricar|DOC|1|Ninguna|Precio Medio|NO|"},
    };
    for (const auto &c : casos) {
        const QString consulta =
            QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(c.columnas), QString::fromUtf8(c.tabla));
        // The first round creates the row and the second finds it. Both expect the same
        // one-element list, so a second insertion would fail the round with vez 1.
        for (int vez = 0; vez < 2; ++vez) {
            auto *form = AbrirMenu<TFormParametros>(c.item, c.form);
            ASSERT_TRUE(form) << c.form;
            EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
            EXPECT_EQ(form->PageControl1->ActivePage()->Caption(), QStringLiteral("General"));
            // Checked while the window is still open: the row is stored on opening, and the cancel
            // that follows does not take it away, as the second round shows.
            EXPECT_EQ(FilasEmpresa(consulta), QStringList{QString::fromUtf8(c.defectos)}) << c.form << vez;
            form->pbCancelar->Click();
            // No event loop runs between the rounds, so pending deferred deletions are delivered
            // by hand; a window waiting to be deleted could otherwise still exist when the next
            // one is opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(ParametrosModulos, ARowAnotherWorkstationStoredIsReadWithoutError)
{
    TQVNTable tabla(nullptr);
    tabla.SetDatabaseName(AliasDatabase);
    tabla.SetTableName(QStringLiteral("PARAPEDI"));
    // The table has to be opened before the row is inserted. It then still believes that PARAPEDI
    // is empty, as happens when another workstation stores the row in between.
    tabla.Open();
    ASSERT_TRUE(tabla.IsEmpty());
    Empresa(QStringLiteral("INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'SI')"));
    // False means that this call did not create the row. The stored Series is SI while the default
    // is NO, so the next check tells the other workstation's row from one made of defaults.
    EXPECT_FALSE(CrearRegistroParametros(&tabla, DefectosParametrosPedidos()));
    EXPECT_EQ(tabla.FieldByName(QStringLiteral("Series"))->AsString(), QStringLiteral("SI"));
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARAPEDI")), QStringList{QStringLiteral("1")});
}

TEST_F(ParametrosModulos, TheWarehouseSwitchFillsAndEmptiesTheFourWarehouses)
{
    // B2 is inserted before A1, so finding A1 in the fields later shows that the warehouse
    // proposed is not simply the first one inserted.
    Empresa(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('B2', 'Segundo'), ('A1', 'Central')"));
    auto *form = Almacen();
    ASSERT_TRUE(form);
    // Gives one digit for each controlled warehouse, 1 when its editor is enabled. The editors are
    // found by name, "Edit" plus the field, so renaming one of them breaks this lookup.
    const auto habilitados = [form] {
        QStringList h;
        for (const QString &campo : AlmacenesControlados())
            h << (dynamic_cast<QWidget *>(form->FindComponent(QStringLiteral("Edit") + campo))->isEnabled()
                      ? QStringLiteral("1")
                      : QStringLiteral("0"));
        return h.join(QString());
    };
    // A newly created row has ControlAlmacenes at NO, so the four editors start disabled.
    EXPECT_EQ(habilitados(), QStringLiteral("0000"));
    const struct
    {
        const char *valor, *almacen, *habilitados;
    } casos[] = {{"SI", "A1", "1111"}, {"NO", "", "0000"}};
    // The order matters: SI fills the four fields with A1, and NO then has something to empty.
    for (const auto &c : casos) {
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("ControlAlmacenes"))->SetAsString(QString::fromUtf8(c.valor));
        form->EditControlAlmacenesChange(form->EditControlAlmacenes);
        EXPECT_EQ(habilitados(), QString::fromUtf8(c.habilitados)) << c.valor;
        for (const QString &campo : AlmacenesControlados())
            EXPECT_EQ(Valor(form, campo), QString::fromUtf8(c.almacen)) << c.valor << campo.toStdString();
        // AlmacenEntrada is not among the controlled warehouses: it stays empty even when SI has
        // put A1 in the others.
        EXPECT_TRUE(Valor(form, QStringLiteral("AlmacenEntrada")).isEmpty());
    }
    // Saving with "NO" to the restart only closes; the module reads the new values at once.
    form->Table1->FieldByName(QStringLiteral("ControlAlmacenes"))->SetAsString(QStringLiteral("SI"));
    form->EditControlAlmacenesChange(form->EditControlAlmacenes);
    // The answer is queued before the click because the question is asked while pbGrabar is still
    // working.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbGrabar->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("Para hacer efectivos los cambios realizados puede ser necesario reiniciar "
                                         "la aplicación. ¿Desea hacerlo ahora?")});
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT AlmacenSalida, AlmacenCalidad FROM PARAALMA")),
              QStringList{QStringLiteral("A1|A1")});
    EXPECT_TRUE(arranques.isEmpty());
    EXPECT_FALSE(form->isVisible());
    // The warehouse module may not exist in this run; its copy of the parameters is compared when
    // it does.
    if (MDAlmacen) {
        EXPECT_EQ(MDAlmacen->Parametros->FieldByName(QStringLiteral("AlmacenSalida"))->AsString(),
                  QStringLiteral("A1"));
    }
}

TEST_F(ParametrosModulos, NoLabelIsCut)
{
    // Both windows are opened while the list is built, before the first label is measured.
    for (TFormParametros *form : std::initializer_list<TFormParametros *>{Pedidos(), Almacen()}) {
        ASSERT_TRUE(form);
        // The search goes down through all the children, so labels on pages that are not in front
        // are measured too, each with its own font.
        for (const QLabel *etiqueta : form->findChildren<QLabel *>())
            EXPECT_LE(etiqueta->fontMetrics().horizontalAdvance(etiqueta->text()), etiqueta->width())
                << form->Caption().toStdString() << ": " << etiqueta->text().toStdString();
        form->Close();
    }
}

TEST_F(ParametrosModulos, TheRestartNeverCarriesTheKey)
{
    auto *form = Pedidos();
    ASSERT_TRUE(form);
    form->Table1->Edit();
    // Series goes from its default NO to SI, so there is a real change to store before the
    // restart.
    form->Table1->FieldByName(QStringLiteral("Series"))->SetAsString(QStringLiteral("SI"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbGrabar->Click();
    // Stops the test when no restart was recorded, since arranques[0] is read next.
    ASSERT_EQ(arranques.size(), 1);
    // The user does travel to the new process, which also proves that the list searched below is
    // not empty.
    EXPECT_TRUE(arranques[0].contains(QStringLiteral("U=ADMIN")));
    for (const QString &argumento : arranques[0])
        EXPECT_FALSE(argumento.startsWith(QLatin1String("P="), Qt::CaseInsensitive)) << argumento.toStdString();
    EXPECT_EQ(terminados, 1);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Series FROM PARAPEDI")), QStringList{QStringLiteral("SI")});
}

TEST_F(ParametrosModulos, AFailedSaveKeepsTheRowAndTellsTheUser)
{
    auto *form = Pedidos();
    ASSERT_TRUE(form);
    // RAISE(ABORT) makes SQLite undo the statement and report the given text, so the save fails
    // inside the database and the message can be recognised afterwards.
    Archivo("CREATE TRIGGER Rechazo BEFORE UPDATE ON PARAPEDI BEGIN SELECT RAISE(ABORT, 'Fallo del disco'); END");
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("SituacionPedido"))->SetAsString(QStringLiteral("Terminado"));
    // The failure goes to the program's handler of failures, which shows it.
    QString fallo;
    Application().SetOnException([&fallo](TComponent *, const QString &Mensaje) { fallo = Mensaje; });
    form->pbGrabar->Click();
    // Removed straight after the click, because the handler refers to a string that ends with this
    // test.
    Application().SetOnException(nullptr);
    EXPECT_TRUE(fallo.contains(QStringLiteral("Fallo del disco"))) << fallo.toStdString();
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("C")).isEmpty()); // no restart offered
    // Pendiente is the default written on opening, so the rejected Terminado did not reach the
    // table.
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT SituacionPedido FROM PARAPEDI")),
              QStringList{QStringLiteral("Pendiente")});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ParametrosModulos, TheGatewaySettingsKeepTheirSecretsEncryptedAndMasked)
{
    // Three cases in one memo: Terminal belongs to the template, ClaveSHA256 is a secret still
    // stored in clear, and OtraClave is unknown to the template.
    Empresa(QStringLiteral("INSERT INTO PARAPEDI (IdRegistro, CfgTPVVirtual) VALUES (1, ?)"),
            {QStringLiteral("Terminal=2\r\nClaveSHA256=antigua\r\nOtraClave=x")});
    auto *form = Pedidos();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->EditCfgTPVVirtual->toPlainText().contains(QStringLiteral("ClaveSHA256=********")));
    EXPECT_FALSE(form->EditCfgTPVVirtual->toPlainText().contains(QStringLiteral("antigua")));

    // Cancelling changes nothing, a key outside the template included.
    Editor({{"CodigoComercio", "999"}}, false);
    form->EditCfgTPVVirtualDblClick(form->EditCfgTPVVirtual);
    // The editor receives the template's keys in its own order, with the stored values filled in.
    // The secret arrives as a mask and OtraClave is not offered.
    EXPECT_EQ(vistos, (QStringList{"URLServicioWeb=", "URLServicioWebConsultas=", "ClaveSecreta=",
                                   "ClaveSHA256=********", "CodigoComercio=", "Moneda=", "Terminal=2",
                                   "TipoTransaccion=", "CaducidadEnlace=", "CodigoFPago="}));
    EXPECT_TRUE(opciones.contains(QStringLiteral("Moneda=978")));
    EXPECT_FALSE(opciones.join(u'|').contains(QStringLiteral("URLServicioWeb")));
    // The field still holds the real text; the mask exists in what the window and the editor show.
    EXPECT_EQ(Valor(form, QStringLiteral("CfgTPVVirtual")),
              QStringLiteral("Terminal=2\r\nClaveSHA256=antigua\r\nOtraClave=x"));

    // A new secret is stored encrypted; the untouched mask keeps the old one.
    Editor({{"ClaveSecreta", "nueva-secreta"}, {"Moneda", "978"}});
    form->EditCfgTPVVirtualDblClick(form->EditCfgTPVVirtual);
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbGrabar->Click();
    const QString guardado = FilasEmpresa(QStringLiteral("SELECT CfgTPVVirtual FROM PARAPEDI")).join(QString());
    // The old secret was in clear before this save, so its absence shows that saving encrypts it
    // as well, though the user did not touch it.
    for (const char *claro : {"nueva-secreta", "antigua"})
        EXPECT_FALSE(guardado.contains(QString::fromUtf8(claro))) << claro;
    // Decrypting gives back "antigua" for ClaveSHA256; had the mask been taken as a value, eight
    // asterisks would be stored there.
    const QString claro = DescifrarSecretosMemo(guardado, ClavesSecretasTPV());
    EXPECT_EQ(ValorParametro(QStringLiteral("ClaveSecreta"), claro), QStringLiteral("nueva-secreta"));
    EXPECT_EQ(ValorParametro(QStringLiteral("ClaveSHA256"), claro), QStringLiteral("antigua"));
    EXPECT_EQ(ValorParametro(QStringLiteral("Moneda"), claro), QStringLiteral("978"));
}
