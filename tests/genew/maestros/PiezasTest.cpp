// The optional pieces of the master-file window on a test master with a
// detail table: photo, repeated tax identifier, ledger account, the clean-up
// of an abandoned new record's detail rows and the Key=Value editor; and a
// master declared by name, registered once, whose pieces work on fields of
// other names.
#include <support/AbridorGrabador.h>
#include <support/SegundoPuesto.h>
#include <support/datos/CasosClaveViolada.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/ModalScript.h>

#include <QApplication>
#include <QImage>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fills the declaration member by member, where DeclaracionBancos goes through the TMaestro chain.
// The column and table names are plain strings that must match the tables created in Sembrar, and
// several tests rely on the control names that follow from them, such as EditCIF and EditTelefono.
TDeclaracionMaestro DeclaracionAgentes()
{
    TDeclaracionMaestro d;
    d.Nombre = QStringLiteral("fPRUEBAAGEN");
    d.Caption = QStringLiteral("Maestro de Agentes de Prueba");
    d.Tabla = QStringLiteral("AGENTEP");
    d.Alto = 600;
    // The title is the field name itself, so a label set later by a test, as the one for Nombre
    // is, can be told apart from the declared one.
    for (const char *campo :
         {"Codigo", "Nombre", "CIF", "Telefono", "CuentaContable", "Direccion", "DirecCorreoElectronico"}) {
        TColumnaMaestro c;
        c.Campo = QString::fromUtf8(campo);
        c.Titulo = c.Campo;
        d.Columnas << c;
    }
    // The memo column is added outside the loop because it also carries a height; the settings
    // test later opens its editor through this same field.
    TColumnaMaestro memo;
    memo.Campo = QStringLiteral("Instrucciones");
    memo.Titulo = memo.Campo;
    memo.Alto = 60;
    d.Columnas << memo;
    d.Piezas.Foto = true;
    // Links COMISIONP to the agent through CodigoAgente: a detail row appended while agent 4 is
    // still unsaved must already carry 4 in that field.
    d.Piezas.TablaDetalle = QStringLiteral("COMISIONP");
    d.Piezas.CampoDetalle = QStringLiteral("CodigoAgente");
    // This word ends up inside the question about a repeated CIF: "Ya existe un Agente con este
    // CIF".
    d.Piezas.NombreCIF = QStringLiteral("Agente");
    d.Piezas.SiguienteCIF = QStringLiteral("EditTelefono");
    d.Piezas.CuentaContable = QStringLiteral("CuentaContable");
    // The second string holds the default Key=Value lines, separated by CR LF, and reaches the
    // EditarRegistroINI service unchanged as its second argument.
    d.Piezas.EditoresINI = {{QStringLiteral("Instrucciones"), QStringLiteral("Ruta=\r\nDias=30"), QString()}};
    d.Piezas.Contactos = true;
    // The prefix is put before the record's key to form the web user code, so agent 3 gives "AG3".
    d.Piezas.PrefijoUsuarioWeb = QStringLiteral("AG");
    d.Piezas.CorreoElectronico = QStringLiteral("DirecCorreoElectronico");
    d.Piezas.PerfilGrupoAnalisis = QStringLiteral("Agente");
    return d;
}

// Adds nothing but its declaration to TFormMaestro, so whatever the tests see comes from the base
// window working on that declaration.
class TfPRUEBAAGEN : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfPRUEBAAGEN(TComponent *AOwner) : TFormMaestro(AOwner, DeclaracionAgentes()) {}
};

// The static local is built on the first call and shared by later ones. Naming TFormMaestro's
// metaclass as parent is what ties this class to the inherited one.
const TMetaClass &TfPRUEBAAGEN::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfPRUEBAAGEN"), &TFormMaestro::StaticMetaClass());
    return meta;
}

// A master in grid layout, used for a table whose primary key has two columns.
class TfPRUEBAENTI : public TFormMaestro
{
    QVN_PUBLISHED
public:
    explicit TfPRUEBAENTI(TComponent *AOwner) : TFormMaestro(AOwner, Declaracion()) {}
    static TDeclaracionMaestro Declaracion()
    {
        TDeclaracionMaestro d;
        d.Nombre = QStringLiteral("fPRUEBAENTI");
        d.Caption = QStringLiteral("Entidades de Prueba");
        d.Tabla = QStringLiteral("ENTIDADP");
        // Only the first key column is declared here, while ENTIDADP has two in its primary key.
        // The photo key is still expected to hold both, so it cannot be taken from this field
        // alone.
        d.CampoClave = QStringLiteral("CodigoEntidad");
        d.Disposicion = TDeclaracionMaestro::TDisposicion::Rejilla;
        return d;
    }
};

const TMetaClass &TfPRUEBAENTI::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfPRUEBAENTI"), &TFormMaestro::StaticMetaClass());
    return meta;
}

// The fifth master: a bank's account is in CuentaBanco, its mail address in CorreoBanco.
TDeclaracionMaestro DeclaracionBancos()
{
    // The two pieces are pointed at CuentaBanco and CorreoBanco before those columns are declared,
    // so the names are only resolved later. The chain converts to a TDeclaracionMaestro on return.
    return TMaestro("fPRUEBABANC", "BANCOP", "Maestro de Bancos de Prueba")
        .CuentaContable("CuentaBanco")
        .CorreoElectronico("CorreoBanco")
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Columna("CuentaBanco", "Cuenta del Banco")
        .Columna("CorreoBanco", "Correo del Banco");
}

// Creates the test tables, opens the master windows and undoes the global changes a test makes:
// the service hooks and the registered banks' form. A window opened with Abrir is freed by the
// test itself at its end, while the one from AbrirBancos is freed in TearDown.
class Piezas : public NegocioFixture
{
protected:
    // Keeps a copy of the global services before a test replaces some of them. The replacements
    // are lambdas that capture the test's locals by reference, so they must not outlive the test.
    void AntesDeArrancar() override { servicios = ServiciosMaestro(); }
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from here, so no table is created without a
        // working database.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // A second workstation works on the first one's tables as they stand.
        if (!SegundoPuesto::EnSegundoPuesto())
            Sembrar();
        // Drops the messages of the set-up so that a test counts only what its own steps produce.
        mensajes.Mostrados.clear();
    }
    void Sembrar()
    {
        Empresa(QStringLiteral("CREATE TABLE AGENTEP (Codigo SMALLINT NOT NULL, Nombre VARCHAR(40) NULL, "
                               "CIF VARCHAR(20) NULL, Telefono VARCHAR(20) NULL, CuentaContable VARCHAR(10) NULL, "
                               "Direccion VARCHAR(40) NULL, DirecCorreoElectronico VARCHAR(255) NULL, "
                               "Instrucciones TEXT NULL, "
                               "CONSTRAINT AGENTEP_Clave1 PRIMARY KEY (Codigo))"));
        Empresa(
            QStringLiteral("CREATE TABLE COMISIONP (CodigoAgente SMALLINT NOT NULL, Linea SMALLINT NOT NULL, "
                           "Porcentaje FLOAT NULL, CONSTRAINT COMISIONP_Clave1 PRIMARY KEY (CodigoAgente, Linea))"));
        Empresa(QStringLiteral("CREATE TABLE CUENTA (Codigo VARCHAR(10) NOT NULL, Titulo VARCHAR(40) NULL, "
                               "CONSTRAINT CUENTA_Clave1 PRIMARY KEY (Codigo))"));
        // The doubled apostrophe stores B'1, the value the CIF test types. The highest code is 3,
        // which is why a new record is expected to be numbered 4, and the gap at 2 is not filled.
        Empresa(QStringLiteral("INSERT INTO AGENTEP (Codigo, Nombre, CIF) VALUES (1, 'Uno', 'B''1'), "
                               "(3, 'Tres', 'A3')"));
        // Agent 1 is the one with a detail row, so deleting that agent can show that its rows go
        // too.
        Empresa(QStringLiteral("INSERT INTO COMISIONP (CodigoAgente, Linea, Porcentaje) VALUES (1, 1, 5)"));
        Empresa(QStringLiteral("CREATE TABLE BANCOP (Codigo SMALLINT NOT NULL, Nombre VARCHAR(40) NULL, "
                               "CuentaBanco VARCHAR(10) NULL, CorreoBanco VARCHAR(100) NULL, "
                               "CONSTRAINT BANCOP_Clave1 PRIMARY KEY (Codigo))"));
        // The only ledger account that exists at the start; any other code a test types counts as
        // missing.
        Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo) VALUES ('5720001', 'Banco')"));
    }
    void TearDown() override
    {
        // The window goes first, while its registration, the services and the database it was
        // opened with are still there.
        if (bancos)
            bancos->Free();
        // The form registry outlives the test, so the name is given an empty class again, but only
        // if AbrirBancos registered it.
        if (olvidarBancos)
            RegistrarClaseForm(QStringLiteral("fPRUEBABANC"), {});
        ServiciosMaestro() = servicios;
        NegocioFixture::TearDown();
    }
    // Creates the window and clears the messages shown while opening. The pointer is both kept in
    // the fixture and returned, so a test can assert on the call and then use form.
    TfPRUEBAAGEN *Abrir()
    {
        form = TForm::Create<TfPRUEBAAGEN>(&TApplicationRegistry::Instance());
        mensajes.Mostrados.clear();
        return form;
    }
    // Meant for statements that return one number, such as a COUNT(*).
    int Filas(const char *sentencia) { return EscalarEmpresa(QString::fromUtf8(sentencia)).toInt(); }
    // The banks' master, registered by its declaration and opened by its form name.
    TFormMaestro *AbrirBancos()
    {
        // Passes the function itself, not the declaration it returns. The flag is set straight
        // after, so TearDown withdraws the name even if the opening below gives nothing.
        RegistrarMaestro(DeclaracionBancos);
        olvidarBancos = true;
        const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fPRUEBABANC"));
        // The result is null when no class is registered under the name or when the created form
        // is no TFormMaestro; callers assert on it before going on.
        bancos = clase ? dynamic_cast<TFormMaestro *>(clase(&TApplicationRegistry::Instance())) : nullptr;
        mensajes.Mostrados.clear();
        return bancos;
    }
    TDBEdit *EditCuentaBanco() const
    {
        // Needs an open banks' window. Gives null if the field's control is not a TDBEdit.
        return dynamic_cast<TDBEdit *>(bancos->ControlCampo(QStringLiteral("CuentaBanco")));
    }
    // A new bank with this account, accepted; whether it was stored.
    bool GrabarBanco(int codigo, const QString &cuenta)
    {
        // Whatever number the new record got is overwritten with the given code. When the save is
        // refused the record stays in insert mode, so the caller can answer differently and accept
        // again, or cancel.
        bancos->AgregarClick(nullptr);
        bancos->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(codigo);
        // The name includes the code, so "Banco 3" can be recognised later among the values
        // proposed for the new account.
        bancos->Table1->FieldByName(QStringLiteral("Nombre"))
            ->SetAsString(QStringLiteral("Banco ") + QString::number(codigo));
        bancos->Table1->FieldByName(QStringLiteral("CuentaBanco"))->SetAsString(cuenta);
        bancos->pbConformeClick(nullptr);
        // Asks the database rather than the form: after a successful save the window starts
        // another new record, so the insert state looks the same whether the save passed or was
        // refused.
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BANCOP WHERE Codigo = ?"), {codigo}).toInt() == 1;
    }

    TServiciosMaestro servicios;
    TfPRUEBAAGEN *form = nullptr;
    TFormMaestro *bancos = nullptr;
    bool olvidarBancos = false;
};

} // namespace

TEST_F(Piezas, ThePhotoOfARecordIsStoredShownAfterScrollingBackAndRemoved)
{
    QMap<QString, QString> guardadas;
    QStringList tablas;
    // Keeps the stored photos in a map by record key. An empty path means removal, which is how
    // the menu's delete option is expected to arrive here.
    ServiciosMaestro().SetFotoEnBLOBTAB = [&](const QString &Tabla, const QString &Clave, TImage *,
                                              const QString &Ruta) {
        tablas << Tabla;
        if (Ruta.isEmpty())
            guardadas.remove(Clave);
        else
            guardadas.insert(Clave, Ruta);
    };
    // Sets a picture only when the key has one and otherwise leaves the image untouched. An empty
    // image on agent 3 therefore proves that the window itself clears the previous photo when the
    // record changes.
    ServiciosMaestro().GetFotoEnBLOBTAB = [&](const QString &, const QString &Clave, const QString &Campo,
                                              TImage *Foto) {
        EXPECT_EQ(Campo, QStringLiteral("Foto"));
        if (guardadas.contains(Clave)) {
            // The size and colour do not matter; the test only looks at whether the picture is
            // null.
            QPixmap imagen(4, 4);
            imagen.fill(Qt::red);
            Foto->SetPicture(imagen);
        }
    };
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Foto && form->PanelFoto && form->MenuFoto);
    EXPECT_TRUE(form->PanelFoto->acceptDrops());
    form->Table1->First();
    // Two files are dropped at once and only the first is stored, under the key of the current
    // record, "1".
    form->FotoSoltada({QStringLiteral("/fotos/uno.png"), QStringLiteral("/fotos/otra.png")});
    EXPECT_EQ(guardadas, (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("/fotos/uno.png")}}));
    // The service receives the table name with its schema in front, unlike the bare AGENTEP of the
    // declaration.
    EXPECT_EQ(tablas, QStringList{QStringLiteral("dbo.AGENTEP")});
    form->Table1->Next();
    EXPECT_TRUE(form->Foto->Picture().isNull());
    // Going back to agent 1 must load its photo again through the service, as moving to agent 3
    // emptied the image.
    form->Table1->Prior();
    EXPECT_FALSE(form->Foto->Picture().isNull());

    // The chosen file comes back through the reference parameter, and returning true means the
    // user accepted the dialog.
    ServiciosMaestro().DialogoAbrirFoto = [](const QString &Titulo, const QString &Filtro, QString &Archivo) {
        EXPECT_EQ(Titulo, QStringLiteral("Examinar archivos de imagen"));
        EXPECT_EQ(Filtro, QStringLiteral("Archivos de Imagen (*.BMP,*.JPG,*.JPEG,*.PNG)|*.BMP;*.JPG;*.JPEG;*.PNG"));
        Archivo = QStringLiteral("/fotos/elegida.jpg");
        return true;
    };
    // The menu items are found by component name, so these strings must match the names in the
    // window letter for letter. The chosen file replaces the dropped one under the same key.
    dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("Examinar1")))->Click();
    EXPECT_EQ(guardadas.value(QStringLiteral("1")), QStringLiteral("/fotos/elegida.jpg"));
    dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("BorrarlaImgen1")))->Click();
    EXPECT_TRUE(guardadas.isEmpty());
    EXPECT_TRUE(form->Foto->Picture().isNull());
    form->Free();
}

TEST_F(Piezas, APhotoKeyOfTwoColumnsJoinsThemWithOneBar)
{
    // Created here and not in Sembrar because no other test uses this table.
    Empresa(QStringLiteral("CREATE TABLE ENTIDADP (CodigoEntidad VARCHAR(4) NOT NULL, CodigoSucursal VARCHAR(4) "
                           "NOT NULL, Nombre VARCHAR(40) NULL, CONSTRAINT ENTIDADP_Clave1 PRIMARY KEY "
                           "(CodigoEntidad, CodigoSucursal))"));
    Empresa(QStringLiteral("INSERT INTO ENTIDADP (CodigoEntidad, CodigoSucursal, Nombre) VALUES ('a', 'b', 'E')"));
    auto *entidades = TForm::Create<TfPRUEBAENTI>(&TApplicationRegistry::Instance());
    entidades->Table1->First();
    // The values are joined in key order: CodigoEntidad 'a' and CodigoSucursal 'b' give "a|b",
    // with no bar at either end.
    EXPECT_EQ(entidades->ClaveFoto(), QStringLiteral("a|b"));
    entidades->Free();
}

TEST_F(Piezas, ARepeatedTaxIdentifierIsAskedAboutAndNeverRefused)
{
    ASSERT_TRUE(Abrir());
    auto *cif = dynamic_cast<TDBEdit *>(form->FindComponent(QStringLiteral("EditCIF")));
    ASSERT_TRUE(cif);
    // Agent 3 is current, so B'1 belongs to another record, agent 1.
    ASSERT_TRUE(form->Table1->FindKey({3}));
    cif->setText(QStringLiteral("B'1")); // the apostrophe is a value, not a statement
    mensajes.Respuestas = {QStringLiteral("NO")};
    // Even with "NO" as the answer the call returns normally; an exception would fail the test
    // here.
    form->EditCIFExit(cif);
    // "C" selects the questions among the recorded messages, as "A" does the warnings in the
    // account test.
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("C")),
        QStringList{QStringLiteral("¡ Ya existe un Agente con este CIF !. ¿ Quieres continuar de todas maneras ?")});
    mensajes.Mostrados.clear();
    cif->setText(QStringLiteral("A3")); // its own CIF
    form->EditCIFExit(cif);
    EXPECT_TRUE(mensajes.Mostrados.empty());
    form->Free();
}

TEST_F(Piezas, AMissingLedgerAccountIsOfferedAndRefusedSilentlyOnNo)
{
    QStringList pedidas;
    // Records the five arguments joined by bars and then really inserts the account, so a later
    // look-up finds it. Returning true tells the window that the account was created.
    ServiciosMaestro().MantenerRegistroSinTabla = [&](const QString &Tabla, const QString &Posicion,
                                                      const QString &Campos, const QString &Valores,
                                                      const QString &Modo) {
        pedidas << Tabla + u'|' + Posicion + u'|' + Campos + u'|' + Valores + u'|' + Modo;
        Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo) VALUES (?)"), {Posicion});
        return true;
    };
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    // The number comes from the highest existing code plus one: 3 + 1 = 4.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 4);
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cuatro"));
    form->Table1->FieldByName(QStringLiteral("CIF"))->SetAsString(QStringLiteral("C4"));
    form->Table1->FieldByName(QStringLiteral("CuentaContable"))->SetAsString(QStringLiteral("4350004"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    // After "NO" the record stays typed but unsaved, no warning follows the question, and the
    // service that creates accounts is not called.
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("No existe la Cuenta Contable. ¿Desea crearla ahora?")});
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM AGENTEP WHERE Codigo = 4"), 0);
    EXPECT_TRUE(pedidas.isEmpty());

    mensajes.Respuestas = {QStringLiteral("SI")};
    // The same pending record is accepted again. This time the account is created first and agent
    // 4 is stored.
    form->pbConformeClick(nullptr);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM AGENTEP WHERE Codigo = 4"), 1);
    // Nine field names are matched by nine values: Titulo takes the agent's name, Tipo is Haber,
    // the six fields from Direccion to Telefono are empty, and CIF is C4.
    EXPECT_EQ(pedidas, QStringList{QStringLiteral(
                           "CUENTA|4350004|Titulo;Tipo;Direccion;CodigoPostal;Poblacion;Provincia;Pais;Telefono;CIF|"
                           "Cuatro;Haber;;;;;;;C4|Insertar")});
    // The successful save left another new record open, which has to be abandoned before moving to
    // agent 3.
    form->pbCancelarClick(nullptr);
    // An empty account asks nothing.
    ASSERT_TRUE(form->Table1->FindKey({3}));
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("CuentaContable"))->SetAsString(QString());
    mensajes.Mostrados.clear();
    form->pbConformeClick(nullptr);
    EXPECT_TRUE(mensajes.Mostrados.empty());
    form->Free();
}

TEST_F(Piezas, CancellingANewRecordRemovesOnlyTheDetailRowsEnteredForIt)
{
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 4);
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nuevo"));
    // The detail row is posted to the database before agent 4 itself exists there, which is why a
    // later cancel has rows to clean up.
    form->TablaDetalle->Append();
    EXPECT_EQ(form->TablaDetalle->FieldByName(QStringLiteral("CodigoAgente"))->AsInteger(), 4);
    form->TablaDetalle->FieldByName(QStringLiteral("Linea"))->SetAsInteger(1);
    form->TablaDetalle->FieldByName(QStringLiteral("Porcentaje"))->SetAsFloat(2.5);
    form->TablaDetalle->Post();
    // Another workstation saved agent 4 and a line of its own meanwhile.
    Empresa(QStringLiteral("INSERT INTO COMISIONP (CodigoAgente, Linea, Porcentaje) VALUES (4, 7, 1)"));
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM COMISIONP WHERE CodigoAgente = 4"), 2);
    form->pbCancelarClick(nullptr);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM COMISIONP WHERE CodigoAgente = 4 AND Linea = 1"), 0);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM COMISIONP WHERE CodigoAgente = 4 AND Linea = 7"), 1);

    // Deleting a record takes all of its rows.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    // Unlike the cancel above, this removes the rows by agent: agent 1 and the row seeded for it
    // both go. The flag checked below must be down again once the deletion ends.
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM AGENTEP WHERE Codigo = 1"), 0);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM COMISIONP WHERE CodigoAgente = 1"), 0);
    EXPECT_FALSE(form->EstaBorrandoDatos);
    form->Free();
}

TEST_F(Piezas, TheSettingsMemoIsEditedAsKeyValueLines)
{
    QStringList llamadas;
    // The returned text stands for what the user leaves in the editor. The unnamed third argument
    // is not recorded, so the expected line has four parts, not five.
    ServiciosMaestro().EditarRegistroINI = [&](const QString &Texto, const QString &Defectos, const QString &,
                                               const QString &Titulos, const QString &Titulo) {
        llamadas << Texto + u'|' + Defectos + u'|' + Titulos + u'|' + Titulo;
        return QStringLiteral("Ruta=Norte\r\nDias=60");
    };
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({3}));
    // Starts the editor through the general search entry, the same call that searches accounts in
    // the banks' window; the field decides which of the two opens.
    form->BuscarDatosDBEdit(form->ControlCampo(QStringLiteral("Instrucciones")));
    // The part before the first bar is empty because agent 3's memo is NULL.
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("|Ruta=\r\nDias=30|Campo;Valor|Instrucciones")});
    // The window put the table in edit mode by itself to take the new text. Nothing is saved yet,
    // and the cancel below discards it.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Instrucciones"))->AsString(),
              QStringLiteral("Ruta=Norte\r\nDias=60"));
    form->pbCancelarClick(nullptr);
    form->Free();
}

// A window of the owner's records, as the contact-person and web-user
// windows are: it notes whose records it was opened for.
class TfPRUEBAPROP : public TForm
{
public:
    // Notes the owner data while being constructed, so the test also proves that the button fills
    // PropietarioFicha before it creates the window.
    explicit TfPRUEBAPROP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRUEBAPROP"))
    {
        Abiertas() << PropietarioFicha().Tabla + u'|' + PropietarioFicha().Clave + u'|' +
                          PropietarioFicha().CodigoUsuarioWeb;
    }
    // The list is static because the windows are gone by the time the test reads it; for the same
    // reason it has to be cleared before use.
    static QStringList &Abiertas()
    {
        static QStringList abiertas;
        return abiertas;
    }
};

TEST_F(Piezas, TheContactAndWebUserButtonsOpenTheOwnersWindowsOrSayTheyAreNotAvailable)
{
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->pbUsuario_OtrasPersonasContacto && form->pbUsuarios_DatosWeb);
    EXPECT_EQ(form->pbUsuarios_DatosWeb->Caption(), QStringLiteral("Datos de Usuario Web"));
    EXPECT_EQ(form->pbUsuario_OtrasPersonasContacto->Hint(),
              QStringLiteral("Agregar o Modificar Datos de Personas de Contacto"));
    ASSERT_TRUE(form->Table1->FindKey({3}));
    // No class is registered yet under the two form names, so each button ends in its own message
    // instead of a window.
    form->pbUsuario_OtrasPersonasContactoClick(nullptr);
    form->pbUsuarios_DatosWebClick(nullptr);
    EXPECT_EQ(
        mensajes.Textos(),
        (QStringList{QStringLiteral("¡El programa Personas de Contacto no está disponible en esta versión!"),
                     QStringLiteral("¡El programa Maestro de Usuarios Web no está disponible en esta versión!")}));

    RegistrarClaseForm(QStringLiteral("fGENECONT"), ClaseForm<TfPRUEBAPROP>());
    RegistrarClaseForm(QStringLiteral("fGENEWUSR"), ClaseForm<TfPRUEBAPROP>());
    // Withdraws both registrations on leaving the test, also when an ASSERT returns early, so
    // later tests find the names empty again.
    auto olvidar = OnScopeExit([] {
        RegistrarClaseForm(QStringLiteral("fGENECONT"), {});
        RegistrarClaseForm(QStringLiteral("fGENEWUSR"), {});
    });
    TfPRUEBAPROP::Abiertas().clear();
    // Empties the owner data so that what the windows note can only come from the clicks below.
    PropietarioFicha() = {};
    mensajes.Mostrados.clear();
    TModalScript guion;
    form->pbUsuario_OtrasPersonasContactoClick(nullptr);
    form->pbUsuarios_DatosWebClick(nullptr);
    // The contact window gets no web user code, hence the empty last part; the web user window
    // gets the prefix AG followed by the key 3.
    EXPECT_EQ(TfPRUEBAPROP::Abiertas(), (QStringList{"AGENTEP|3|", "AGENTEP|3|AG3"}));
    EXPECT_EQ(guion.Shown().size(), 2u) << "both shown modally";
    EXPECT_TRUE(mensajes.Mostrados.empty());
    // A record not saved yet has no contacts: the button does nothing.
    form->AgregarClick(nullptr);
    // The list still holds the two earlier openings, so no third window was created.
    form->pbUsuario_OtrasPersonasContactoClick(nullptr);
    EXPECT_EQ(TfPRUEBAPROP::Abiertas().size(), 2);
    form->pbCancelarClick(nullptr);
    form->Free();
}

TEST_F(Piezas, TheMailButtonOpensTheRecordsAddress)
{
    // Written before the window opens, so the table already reads the address when agent 3 is
    // found.
    Empresa(QStringLiteral("UPDATE AGENTEP SET DirecCorreoElectronico = 'tres@x.es' WHERE Codigo = 3"));
    // Has to exist before the click, since it records the address that would be opened.
    AbridorGrabador abridor;
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->pbIrA_AbrirCorreoElectronico);
    EXPECT_EQ(form->pbIrA_AbrirCorreoElectronico->Hint(), QStringLiteral("Abrir el Correo Electrónico"));
    ASSERT_TRUE(form->Table1->FindKey({3}));
    form->pbIrA_AbrirCorreoElectronicoClick(nullptr);
    // The button puts "mailto:" before the stored address.
    EXPECT_EQ(abridor.Recibidos(1), QStringList{"mailto:tres@x.es"});
    form->Free();
}

// The contact persons and the analysis groups shown are the current record's
// and follow it; a group's category and description are read from its master.
TEST_F(Piezas, TheContactAndAnalysisGroupGridsFollowTheCurrentRecord)
{
    ASSERT_TRUE(
        ExistenciaTablasOK({QStringLiteral("CONTACTO"), QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")}));
    // The CLIENTE row shares key '1' with agent 1, so showing only Ana proves that the contacts
    // are filtered by table name as well as by key.
    Empresa(QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre, Telefono, Cargo) "
                           "VALUES ('AGENTEP', '1', 'A', 'Ana', '111', 'Jefa'), ('AGENTEP', '3', 'B', 'Blas', '333', "
                           "'Chófer'), ('CLIENTE', '1', 'C', 'Otro', '', '')"));
    Empresa(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('ZN', 'Zona', "
                           "'Zona Norte')"));
    // XX has no row in GRANALIS, to check that a group without a master is still listed, with an
    // empty description.
    Empresa(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('AGENTEP', '3', "
                           "'ZN'), ('AGENTEP', '3', 'XX')"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->DBGridContacto && form->DBGridGA);
    // Walks the whole table and leaves its cursor at the end, so a caller must not count on the
    // current row afterwards.
    const auto nombres = [](TQVNTable *Tabla, const char *Campo) {
        QStringList valores;
        for (Tabla->First(); !Tabla->Eof(); Tabla->Next())
            valores << Tabla->FieldByName(QString::fromUtf8(Campo))->AsString();
        return valores;
    };
    ASSERT_TRUE(form->Table1->FindKey({1}));
    EXPECT_EQ(nombres(form->TablaContacto, "Nombre"), QStringList{"Ana"});
    EXPECT_TRUE(nombres(form->GATablas, "GrupoAnalisis").isEmpty());
    ASSERT_TRUE(form->Table1->FindKey({3}));
    EXPECT_EQ(nombres(form->TablaContacto, "Cargo"), QStringList{"Chófer"});
    // XX comes first although ZN was inserted first, so the rows are read in order of group and
    // not of insertion.
    EXPECT_EQ(nombres(form->GATablas, "GrupoAnalisis"), (QStringList{"XX", "ZN"}));
    EXPECT_EQ(nombres(form->GATablas, "DescripcionGA"), (QStringList{"", "Zona Norte"})) << "a missing group: empty";
    EXPECT_EQ(form->DBGridContacto->Columns().Items(2)->Title().Caption(), QStringLiteral("Cargo/Ocupación"));

    // A new group row belongs to the record.
    form->GATablas->Append();
    // Both link fields are filled on Append, before any post, and the cancel below leaves the
    // table as it was.
    EXPECT_EQ(form->GATablas->FieldByName(QStringLiteral("NombreTabla"))->AsString(), QStringLiteral("AGENTEP"));
    EXPECT_EQ(form->GATablas->FieldByName(QStringLiteral("ClaveTabla"))->AsString(), QStringLiteral("3"));
    form->GATablas->Cancel();
    form->Free();
}

// Only a taken primary key is "ya existe"; any other failure keeps the typed
// record and goes to the global handler, as the safe post and the numbering decide.
TEST_F(Piezas, OnlyATakenPrimaryKeySaysTheRecordExists)
{
    ASSERT_TRUE(Abrir());
    // The window's own handler is kept so the replacement can still call it and it can be put back
    // after each case.
    const TDataSetNotifyEvent antes = form->Table1->BeforePost();
    int codigo = 10;
    for (const auto &caso : CasosClaveViolada()) {
        std::exception_ptr pendiente = caso.Error;
        form->Table1->SetBeforePost([&](TDataSet *DataSet) {
            // The error is cleared before it is thrown, so it strikes a single post; a further
            // post within the same case goes on to the window's handler.
            if (pendiente)
                std::rethrow_exception(std::exchange(pendiente, nullptr));
            if (antes)
                antes(DataSet);
        });
        mensajes.Mostrados.clear();
        form->Table1->Append();
        // Each case takes a fresh code, starting at 11, so no real key clash mixes with the thrown
        // error.
        form->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(++codigo);
        form->pbConforme->Click();
        // Compares two truths: the message must be there for a violated primary key and must be
        // absent in the other cases.
        EXPECT_EQ(mensajes.Textos().contains(QStringLiteral("¡ Este registro ya existe !")),
                  caso.Clave == TClaveViolada::Primaria)
            << caso.Caso << ": " << mensajes.Textos().join(u'|').toStdString();
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert) << caso.Caso;
        form->Table1->Cancel();
        // The handler refers to a variable of this loop pass, so it has to be replaced before the
        // pass ends.
        form->Table1->SetBeforePost(antes);
    }
    form->Free();
}

// The other workstation of the test below: agent 3 opened in its own window,
// its fields changed as its mode says ("Campo=Valor;..."), and saved.
TEST_F(Piezas, OtroPuestoGraba)
{
    // Limits this test to the process started as the second workstation, where SetUp creates no
    // tables and works on those of the first.
    SOLO_SEGUNDO_PUESTO();
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codigo"), 3, {}));
    form->Table1->Edit();
    // "Nombre=Otro;CIF=X9" gives two changes. The value is everything after the first equals sign,
    // so it may contain another one, but not a semicolon.
    for (const QString &cambio : SegundoPuesto::Modo().split(u';'))
        form->Table1->FieldByName(cambio.section(u'=', 0, 0))->SetAsString(cambio.section(u'=', 1));
    form->pbConforme->Click();
    // A message here fails the test in this process, and the first workstation sees that as a
    // result other than 0.
    EXPECT_EQ(mensajes.Textos(), QStringList());
    form->Free();
}

// Two workstations save agent 3, each from its own window: the later save
// keeps what the other wrote in the fields both changed and says so, naming
// them by their labels; a field only the other changed is merged with this
// one's change without a word.
TEST_F(Piezas, TheLaterOfTwoSavesSaysAnotherUserChangedTheFieldsBothTouched)
{
    ASSERT_TRUE(Abrir());
    // The label differs from the field name, so the expected warning shows which of the two is
    // used.
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre del Agente"));
    struct Caso
    {
        const char *Otro;   // what the other workstation saves meanwhile
        const char *Nombre; // the name stored afterwards
        const char *Cif;    // the tax code stored afterwards
        // The expected message, empty when the save must pass silently; it also decides whether
        // the row left in the window is checked at the end.
        const char *Aviso;
    };
    // In the first case both change Nombre, so "Otro" and X9 stay and "Mío" is not stored. In the
    // second the other touches only CIF, so the row ends with "Mío" from here and Y8 from there.
    const Caso casos[] = {
        {"Nombre=Otro;CIF=X9", "Otro", "X9",
         "¡El registro ha sido modificado por otro usuario! Campos modificados: Nombre del Agente"},
        {"CIF=Y8", "Mío", "Y8", ""},
    };
    for (const Caso &caso : casos) {
        // Puts the row back to the same start for each case, and the refresh makes this window
        // edit from those values and not from those of the previous case.
        Empresa(QStringLiteral("UPDATE AGENTEP SET Nombre = 'Tres', CIF = 'A3' WHERE Codigo = 3"));
        form->Table1->Refresh();
        ASSERT_TRUE(form->Table1->Locate(QStringLiteral("Codigo"), 3, {}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Mío"));
        // Started after this window has begun its edit and before it saves, so that the other save
        // falls in between. The arguments name the test to run, the shared folder and the changes
        // to make.
        SegundoPuesto otro(QStringLiteral("Piezas.OtroPuestoGraba"), Carpeta(), QString::fromUtf8(caso.Otro));
        // Waits for the other process to finish; clicking earlier would leave the order of the two
        // saves to chance.
        ASSERT_EQ(otro.Esperar(), 0) << otro.Salida().toStdString();
        mensajes.Mostrados.clear();
        form->pbConforme->Click();
        EXPECT_EQ(mensajes.Textos().join(u'|'), QString::fromUtf8(caso.Aviso)) << caso.Otro;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM AGENTEP WHERE Codigo = 3")).toString(),
                  QString::fromUtf8(caso.Nombre))
            << caso.Otro;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CIF FROM AGENTEP WHERE Codigo = 3")).toString(),
                  QString::fromUtf8(caso.Cif))
            << caso.Otro;
        // Warned, the window shows the row as the other left it; saved, it starts the next new record.
        if (*caso.Aviso) {
            EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Otro"));
        }
        // The next pass refreshes and locates again, which needs a table without a pending record.
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->Table1->Cancel();
    }
    form->Free();
}

TEST_F(Piezas, ADeclaredMasterOpensByItsFormNameUnderTheClassNamedAfterIt)
{
    ASSERT_TRUE(AbrirBancos());
    EXPECT_EQ(bancos->Name(), QStringLiteral("fPRUEBABANC"));
    // No class of this name is written in the code: it is made from the declared form name with a
    // T in front.
    EXPECT_EQ(bancos->ClassName(), QStringLiteral("TfPRUEBABANC"));
    EXPECT_TRUE(bancos->MetaClass().InheritsFrom(QStringLiteral("TFormMaestro")));
    EXPECT_EQ(bancos->Caption(), QStringLiteral("Maestro de Bancos de Prueba"));
    EXPECT_TRUE(bancos->Table1->Active());
    ASSERT_TRUE(EditCuentaBanco());
    // The standard handlers are found by name, as the key handler calls them.
    EXPECT_TRUE(bancos->MetaClass().FindMethod(QStringLiteral("AgregarClick")));
}

TEST_F(Piezas, TheLedgerAccountPieceWorksOnTheFieldTheMasterNames)
{
    QStringList pedidas;
    ServiciosMaestro().MantenerRegistroSinTabla = [&](const QString &Tabla, const QString &Posicion,
                                                      const QString &Campos, const QString &Valores,
                                                      const QString &Modo) {
        pedidas << Tabla + u'|' + Posicion + u'|' + Campos + u'|' + Valores + u'|' + Modo;
        Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo) VALUES (?)"), {Posicion});
        return true;
    };
    // Set before the window is opened, since the account edit is already limited to 7 characters
    // right after opening.
    ServiciosMaestro().DigitosCuentas = [] { return 7; };
    ASSERT_TRUE(AbrirBancos());
    EXPECT_EQ(EditCuentaBanco()->maxLength(), 7);

    // An existing account and none pass; a missing one is offered, and kept out on "NO".
    EXPECT_TRUE(GrabarBanco(1, QStringLiteral("5720001")));
    // A successful save opens another new record, and GrabarBanco starts from its own
    // AgregarClick, so the pending one is dropped first.
    bancos->pbCancelarClick(nullptr);
    EXPECT_TRUE(GrabarBanco(2, QString()));
    bancos->pbCancelarClick(nullptr);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
    mensajes.Respuestas = {QStringLiteral("NO")};
    // The account ending in 3 is not in CUENTA, so the question appears and "NO" leaves the bank
    // unsaved.
    EXPECT_FALSE(GrabarBanco(3, QStringLiteral("5720003")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("No existe la Cuenta Contable. ¿Desea crearla ahora?")});
    EXPECT_EQ(bancos->Table1->State(), TDataSetState::dsInsert);
    mensajes.Respuestas = {QStringLiteral("SI")};
    bancos->pbConformeClick(nullptr);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CuentaBanco FROM BANCOP WHERE Codigo = 3")).toString(),
              QStringLiteral("5720003"));
    // The title is taken from the bank's name. The last seven values are empty, CIF among them, as
    // BANCOP has none of those columns.
    EXPECT_EQ(pedidas, QStringList{QStringLiteral(
                           "CUENTA|5720003|Titulo;Tipo;Direccion;CodigoPostal;Poblacion;Provincia;Pais;Telefono;CIF|"
                           "Banco 3;Haber;;;;;;;|Insertar")});
    bancos->pbCancelarClick(nullptr);

    // Leaving the account's edit checks what is typed there.
    ASSERT_TRUE(bancos->Table1->FindKey({2}));
    bancos->Table1->Edit();
    EditCuentaBanco()->setText(QStringLiteral("5720009"));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    // A refusal is reported by the return value here, without an exception, and asks once.
    EXPECT_FALSE(bancos->ValidacionWinControl(EditCuentaBanco()));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1);

    // F2 in the account's edit searches the accounts.
    TModalScript guion;
    // Filled through the pointer given to the answer, so it must live until the search has closed.
    // The answer is queued before the search opens because the call that opens it is modal.
    TBusquedaVista vista;
    guion.Answer(
        ElegirEnBusqueda(QStringLiteral("Banco"), QStringLiteral("Codigo"), QStringLiteral("5720001"), &vista));
    bancos->BuscarDatosDBEdit(EditCuentaBanco());
    EXPECT_EQ(vista.NombreTabla, QStringLiteral("CUENTA"));
    // The chosen account replaces the refused 5720009 in the field; the bank itself is then
    // cancelled and not saved.
    EXPECT_EQ(bancos->Table1->FieldByName(QStringLiteral("CuentaBanco"))->AsString(), QStringLiteral("5720001"));
    bancos->pbCancelarClick(nullptr);
}

TEST_F(Piezas, TheMailButtonOpensTheAddressOfTheFieldTheMasterNames)
{
    Empresa(QStringLiteral("INSERT INTO BANCOP (Codigo, Nombre, CorreoBanco) VALUES (1, 'Uno', 'banco@x.es')"));
    AbridorGrabador abridor;
    ASSERT_TRUE(AbrirBancos());
    ASSERT_TRUE(bancos->pbIrA_AbrirCorreoElectronico);
    // The button must sit in the same container as the control of the named field, which shows
    // that its place follows the declaration too.
    EXPECT_EQ(bancos->pbIrA_AbrirCorreoElectronico->parentWidget(),
              bancos->ControlCampo(QStringLiteral("CorreoBanco"))->Widget()->parentWidget());
    ASSERT_TRUE(bancos->Table1->FindKey({1}));
    bancos->pbIrA_AbrirCorreoElectronicoClick(nullptr);
    EXPECT_EQ(abridor.Recibidos(1), QStringList{"mailto:banco@x.es"});
}

// Under a dark theme the navigator's arrows take the buttons' light text
// colour (they were black on dark grey); coloured glyphs keep their colours.
// The navigator's glyphs as the master window draws them.
struct Glifos : TFormMaestro
{
    using TFormMaestro::Glifo;
};

TEST(GlifosNavegador, ADarkThemeDrawsTheArrowsInItsTextColour)
{
    // True only if the glyph has at least one pixel with alpha above 128 and each such pixel is
    // lighter than 160. An empty glyph therefore gives false, and faint edge pixels are ignored.
    const auto claros = [](const QPixmap &Glifo) {
        int opacos = 0, claros = 0;
        const QImage imagen = Glifo.toImage();
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                if (const QColor punto = imagen.pixelColor(x, y); punto.alpha() > 128) {
                    ++opacos;
                    claros += punto.lightness() > 160;
                }
        return opacos > 0 && claros == opacos;
    };
    // The palette belongs to the whole application, so the earlier one is kept and put back for
    // the tests that follow.
    const QPalette anterior = QApplication::palette();
    // Drawn before the palette changes, to be compared pixel by pixel with the same glyph under
    // the dark one.
    const QImage aceptar = Glifos::Glifo(QStyle::SP_DialogApplyButton).toImage();
    EXPECT_FALSE(claros(Glifos::Glifo(QStyle::SP_MediaSkipBackward)));
    QPalette noche = anterior;
    noche.setColor(QPalette::Button, QColor(0x2c, 0x34, 0x3e));
    // Lightness is the mean of the largest and smallest component: this text colour gives (220 +
    // 232) / 2 = 226, above the limit of 160, while the button colour gives 53.
    noche.setColor(QPalette::ButtonText, QColor(0xdc, 0xe2, 0xe8));
    QApplication::setPalette(noche);
    for (QStyle::StandardPixmap flecha : {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                          QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward})
        EXPECT_TRUE(claros(Glifos::Glifo(flecha))) << flecha;
    EXPECT_EQ(Glifos::Glifo(QStyle::SP_DialogApplyButton).toImage(), aceptar);
    QApplication::setPalette(anterior);
    // The arrow turns dark again once the palette is back, so a glyph drawn under the dark theme
    // is not reused.
    EXPECT_FALSE(claros(Glifos::Glifo(QStyle::SP_MediaSkipBackward)));
}
