// The customer master: the rules of a record without a window (number,
// ledger account, company, checks) and the window on a company: the new
// customer's defaults, the checks before a post, the ledger account proposed
// and created with the customer in the chosen company's plan, and the IBAN.
#include <support/ImprimirQString.h>
#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/lists/Genevmem.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/modulo/PeticionesDialogos.h>
#include <masters/Factclie.h>
#include <masters/Genecont.h>
#include <masters/Geneldwe.h>
#include <masters/Genewusr.h>
#include <masters/RegistroMaestros.h>
#include <masters/ReglasClientes.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <support/Programas.h>
#include <support/SegundoPuesto.h>
#include <support/datos/BusquedaGrabada.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

using namespace qvn;
using namespace qvn::test;

// NumeroNuevoCliente takes the number proposed and both ends of the range kept for web customers;
// a number inside that range moves to the one just after it. Both ends count as inside: with 5 to
// 9999, the proposals 5 and 9999 both become 10000, while 12001 lies beyond and stays. A range of
// 0 to 0 reserves nothing, so 1 stays 1.
TEST(ReglasClientes, NumberOfANewCustomer)
{
    EXPECT_EQ(NumeroNuevoCliente(5, 5, 9999), 10000);
    EXPECT_EQ(NumeroNuevoCliente(9999, 5, 9999), 10000);
    EXPECT_EQ(NumeroNuevoCliente(12001, 5, 9999), 12001);
    EXPECT_EQ(NumeroNuevoCliente(1, 0, 0), 1);
    EXPECT_TRUE(NumeroReservadoWeb(7000, 5, 9999));
    EXPECT_FALSE(NumeroReservadoWeb(4, 5, 9999));
}

// The proposal keeps 43 in front and fills with zeros up to the digits of the plan: 125 with 10
// digits leaves eight places after 43, giving 4300000125. The remaining cases fix what happens
// when the number does not fit in those places.
TEST(ReglasClientes, LedgerAccountProposedFromTheNumber)
{
    // With 6 digits there are four places after 43, so 1234 fits exactly, while 12345 loses its
    // first digit and gives 432345. A number as long as the whole account, 123456, is taken as it
    // is, without the 43. A longer number or an empty one gives an empty text, which means no
    // proposal.
    const struct
    {
        const char *numero;
        int digitos;
        const char *cuenta;
    } casos[] = {
        {"125", 10, "4300000125"}, {"57", 10, "4300000057"}, {"1234", 6, "431234"}, {"12345", 6, "432345"},
        {"123456", 6, "123456"},   {"1234567", 6, ""},       {"", 10, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CuentaContablePropuesta(QString::fromUtf8(c.numero), c.digitos), QString::fromUtf8(c.cuenta))
            << c.numero << " " << c.digitos;
}

// The company is typed by the user and ends up as the number in a database name such as
// QVNMODELO2, so the text must be a positive whole number once its outer spaces are dropped.
// Anything else gives a result that converts to false, which callers must test before using the
// number.
TEST(ReglasClientes, CompanyTypedForTheAccount)
{
    EXPECT_EQ(EmpresaCuentaTecleada(QStringLiteral("2")), 2);
    EXPECT_EQ(EmpresaCuentaTecleada(QStringLiteral(" 99 ")), 99);
    // Zero and negatives are numbers but name no company. The longer texts begin with a digit, so
    // they make sure the whole text is judged and not just the digits it starts with.
    for (const char *nada : {"0", "", "-1", "1 OR 1=1", "2; DROP TABLE CUENTA", "QVNPDX1"})
        EXPECT_FALSE(EmpresaCuentaTecleada(QString::fromUtf8(nada))) << nada;
}

// ComprobarCliente judges a record held in memory, with no window or table, and returns a list of
// notices. Falla separates a notice that refuses the post from one that merely informs, so the
// table below states both the text expected and whether the post would be refused.
TEST(ReglasClientes, ChecksOfTheRecord)
{
    // Builds a record with just the fields these checks compare. The CIF is optional because the
    // rules on Spain and on Great Britain do not need it; the fields left out keep the defaults of
    // TDatosCliente.
    const auto datos = [](const char *pais, const char *iso, const char *origen, const char *clave,
                          const char *cif = "") {
        TDatosCliente d;
        d.CodigoPais = QString::fromUtf8(pais);
        d.CodigoPaisISO = QString::fromUtf8(iso);
        d.Origen = QString::fromUtf8(origen);
        d.ClaveIdPaisResidencia = QString::fromUtf8(clave);
        d.CIF = QString::fromUtf8(cif);
        return d;
    };
    const QString idEspana = QStringLiteral("¡En España, el Id en el País de Residencia solo puede ser 1 ó 3!");
    const QString prefijo = QStringLiteral("El NIF no se corresponde con el Código de País ISO");
    const QString guiones = QStringLiteral("El NIF no puede tener guiones o puntos");
    const QString gb = QStringLiteral(
        "¡Si el Código País es GB (Gran Bretaña) el Origen debe ser Extracomunitario o Extracomunitario SP !");
    // For a Nacional customer of Spain the residence key may be 1, 3 or empty, and an empty
    // country counts as Spain; with Extracomunitario even 6 passes. The CIF must start with the
    // country's prefix in capitals: Greece has ISO code GR but uses EL, so GR123456789 is refused,
    // and so is de123456789. A Nacional customer of GB gets a notice that does not refuse.
    const struct
    {
        TDatosCliente datos;
        QString aviso; // the message looked for (empty: none at all)
        bool falla;
    } casos[] = {
        {datos("ES", "ES", "Nacional", "2"), idEspana, true},
        {datos("ES", "ES", "Nacional", "1"), {}, false},
        {datos("ES", "ES", "Nacional", "3"), {}, false},
        {datos("ES", "ES", "Nacional", ""), {}, false},
        {datos("", "", "Nacional", "2"), idEspana, true},
        {datos("ES", "ES", "Extracomunitario", "6"), {}, false},
        {datos("ES", "ES", "Nacional", "6"), idEspana, true},
        {datos("GRE", "GR", "Intracomunitario", "", "EL123456789"), {}, false},
        {datos("GRE", "GR", "Intracomunitario", "", "GR123456789"), prefijo, true},
        {datos("DE", "DE", "Intracomunitario", "", "DE-1.2"), guiones, true},
        {datos("DE", "DE", "Intracomunitario SP", "", "de123456789"), prefijo, true},
        {datos("GB", "GB", "Nacional", ""), gb, false},
        {datos("GB", "GB", "Extracomunitario", ""), {}, false},
    };
    // TControlCliente::Ninguno means that no single edit is being left, so the whole record is
    // judged, as it is before a post.
    for (const auto &c : casos) {
        const QList<TAvisoCliente> avisos = ComprobarCliente(c.datos, TControlCliente::Ninguno);
        QStringList textos;
        bool falla = false;
        for (const TAvisoCliente &a : avisos) {
            textos << a.Texto;
            falla = falla || a.Falla;
        }
        // A label for the failure message: the rows of the table share one assertion, and without
        // the country, origin, key and CIF a failure would not tell which row it came from.
        const std::string caso =
            (c.datos.CodigoPais + u' ' + c.datos.Origen + u' ' + c.datos.ClaveIdPaisResidencia + u' ' + c.datos.CIF)
                .toStdString();
        // A row that expects a text accepts further notices beside it, since one record can break
        // several rules; a row that expects none demands an empty list. The value of falla is
        // compared in both cases, so an unexpected refusal still shows.
        if (c.aviso.isEmpty())
            EXPECT_TRUE(textos.isEmpty()) << caso << ": " << textos.join(u'|').toStdString();
        else
            EXPECT_TRUE(textos.contains(c.aviso)) << caso << ": " << textos.join(u'|').toStdString();
        EXPECT_EQ(falla, c.falla) << caso;
    }
}

// Two rules that need numbers more than texts: the order and range of the three payment days, and
// the control digits of the domestic bank account. The second one warns and never refuses here, so
// a customer with a doubtful account can still be stored.
TEST(ReglasClientes, PaymentDaysAndTheDomesticAccount)
{
    // Turns the notices into one answer, true when none of them refuses the post. Warnings are
    // ignored, because the cases below ask just whether the days would be accepted.
    const auto dias = [](int d1, int d2, int d3) {
        TDatosCliente d;
        d.DiaPago1 = d1;
        d.DiaPago2 = d2;
        d.DiaPago3 = d3;
        bool falla = false;
        for (const TAvisoCliente &a : ComprobarCliente(d, TControlCliente::Ninguno))
            falla = falla || a.Falla;
        return !falla;
    };
    // The days must rise: 10 after 15 is refused, 5, 15, 25 passes. A day of 0 means not used, and
    // 15, 0, 5 passes although 5 is lower than 15, because the unused day lies between them. Days
    // outside the month, such as 32 or -1, are refused whatever the others hold.
    EXPECT_FALSE(dias(15, 10, 0));
    EXPECT_TRUE(dias(15, 0, 5));
    EXPECT_FALSE(dias(32, 0, 0));
    EXPECT_FALSE(dias(0, 0, -1));
    EXPECT_TRUE(dias(5, 15, 25));
    // Only the edit left is judged.
    TDatosCliente d;
    // With 15 and 10 the order is wrong, yet leaving DiaPago1 says nothing and leaving DiaPago2
    // gives the one notice. That lets the user type the days from first to last without being
    // stopped before the second one has been entered.
    d.DiaPago1 = 15;
    d.DiaPago2 = 10;
    EXPECT_TRUE(ComprobarCliente(d, TControlCliente::DiaPago1).isEmpty());
    EXPECT_EQ(ComprobarCliente(d, TControlCliente::DiaPago2).size(), 1);

    TDatosCliente cuenta;
    // The twenty digits are bank 0049, branch 0001, control 56 and account 1234567890. By the CCC
    // weights, bank and branch sum to 116, which leaves 6 on division by 11, and 11 - 6 = 5. The
    // account sums to 280, which leaves 5, and 11 - 5 = 6. So 56 is right and the 50 of the next
    // case is not.
    cuenta.CCC = QStringLiteral("00490001561234567890");
    EXPECT_TRUE(ComprobarCliente(cuenta, TControlCliente::NumeroCuenta).isEmpty());
    cuenta.CCC = QStringLiteral("00490001501234567890");
    const QList<TAvisoCliente> avisos = ComprobarCliente(cuenta, TControlCliente::NumeroCuenta);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].Texto, QStringLiteral("¡La CCC (Entidad-Sucursal-DC-Numero de Cuenta) no es válida!"));
    EXPECT_FALSE(avisos[0].Falla);
}

namespace {

// Common ground for the tests of the window: it opens the customer form from the main menu, fills
// and saves records through it, and reads the database back past the form. Offers to create or
// edit a ledger account are answered by a hook instead of a dialog, and are kept in ofertas so
// that a test can compare them.
class Clientes : public NegocioFixture
{
protected:
    // The menu item and ClaseFormRegistrada both need the form classes known beforehand, so the
    // masters and the warehouse modules are registered in this step, ahead of the tests that open
    // them.
    void AntesDeArrancar() override
    {
        RegistrarFormsMaestros();
        RegistrarModulosAlmacen();
        InstalarServiciosFormularios();
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp leaves just that function; this wrapper makes the
        // present one stop as well, so nothing below runs on a half-prepared application.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // The customer table and the detail tables that the form opens with it. Tests that need
        // further tables, such as ARTICULO or WEBUSER, create them on their own before opening the
        // form.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("PAIS"), QStringLiteral("ENTIDAD"),
                                QStringLiteral("RECIBO"), QStringLiteral("DIRCCION"), QStringLiteral("VENCIMTO"),
                                QStringLiteral("CENTRO"), QStringLiteral("CONTACTO")}));
        // ParametrosAplicacion is shared by the whole process, so the value found is kept for
        // TearDown. Under C-F these tests save customers without a company having to be typed; the
        // test of the company typed changes it to VC-F.
        vinculacion_ = ParametrosAplicacion.VinculacionModular;
        ParametrosAplicacion.VinculacionModular = QStringLiteral("C-F");
        // The hook replaces the dialog that shows the fields of a record and asks whether to store
        // it. The previous one is kept because the hooks, too, outlive the test.
        visor_ = TModuloDatos::Ganchos().VisorCampos;
        TModuloDatos::Ganchos().VisorCampos = [this](TPeticionVisorCampos &p) {
            // An offer is recorded as its caption and the values of its first three rows, joined
            // by colons, for example "Crear Registro en la Tabla CUENTA:4300000057:Cincuenta y
            // siete:Debe". Reading with value() gives an empty row when there are fewer than
            // three, instead of running past the end.
            ofertas << p.Caption + u':' + p.Filas.value(0).Valor + u':' + p.Filas.value(1).Valor + u':' +
                           p.Filas.value(2).Valor;
            // The answer is read when the offer arrives, not when the hook is installed, so a test
            // can switch aceptarOferta between two saves.
            return aceptarOferta;
        };
    }
    void TearDown() override
    {
        // The lambda holds a pointer to this fixture and must be gone before the fixture is
        // destroyed. The shared values are put back before the base class takes the application
        // down, in the reverse order of SetUp.
        TModuloDatos::Ganchos().VisorCampos = visor_;
        ParametrosAplicacion.VinculacionModular = vinculacion_;
        NegocioFixture::TearDown();
    }
    TfFACTCLIE *Abrir()
    {
        // The window is opened by the same menu item a user would click, so the access rights and
        // the set-up tied to the menu take part too. When no such window results the pointer is
        // null, hence the ASSERT_TRUE around the calls of Abrir.
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->Click();
        form = dynamic_cast<TfFACTCLIE *>(principal->Instancia(QStringLiteral("fFACTCLIE")));
        // Whatever was shown while opening is dropped, so a test can compare the complete list of
        // messages that its own actions cause.
        mensajes.Mostrados.clear();
        return form;
    }
    // The accounting plan of a company: its parameters and its accounts.
    void PlanContable(int empresa, int digitos)
    {
        // The name carries the company's number: 1 gives QVNMODELO1. The tests run on company 1,
        // so CUENTA without a database in front is the plan created by PlanContable(1, ...), while
        // the one of company 2 has to be read with its full name.
        const QString base = QStringLiteral("QVNMODELO") + QString::number(empresa);
        Empresa(
            QStringLiteral("CREATE TABLE %1.dbo.PARACONT (IdRegistro SMALLINT PRIMARY KEY, DigitosCuentas SMALLINT)")
                .arg(base));
        // DigitosCuentas sets the length of an account in this plan. It decides both the account
        // proposed and the length check on a typed one, so with 10 customer 57 is offered
        // 4300000057 and an account of nine digits is refused.
        Empresa(QStringLiteral("INSERT INTO %1.dbo.PARACONT VALUES (1, %2)").arg(base).arg(digitos));
        Empresa(QStringLiteral("CREATE TABLE %1.dbo.CUENTA (Codigo VARCHAR(10) NOT NULL, Titulo VARCHAR(100), "
                               "Tipo VARCHAR(10), RazonSocial VARCHAR(100), Direccion VARCHAR(100), "
                               "CodigoPostal VARCHAR(20), Poblacion VARCHAR(40), Provincia VARCHAR(40), "
                               "CodigoPais VARCHAR(3), Pais VARCHAR(40), Telefono VARCHAR(30), CIF VARCHAR(30), "
                               "CodigoEntidad VARCHAR(4), CodigoSucursal VARCHAR(4), DigitosControl VARCHAR(2), "
                               "NumeroCuenta VARCHAR(10), CodigoIBAN VARCHAR(40), CodigoSWIFT VARCHAR(12), "
                               "Actualizable VARCHAR(2), CONSTRAINT CUENTA_Clave1 PRIMARY KEY (Codigo))")
                    .arg(base));
    }
    // Writes to the field of the form's table, not to the control on the screen. The table must
    // already be inserting or editing, which the callers bring about with AgregarClick, the F5 key
    // or Edit.
    void Poner(const char *campo, const QString &valor)
    {
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
    }
    // A new customer saved through the form: whether it was, and the messages.
    bool Grabar(const std::initializer_list<std::pair<const char *, const char *>> &valores)
    {
        mensajes.Mostrados.clear();
        // Starting the record first lets the form set its defaults and propose a number; the
        // values of the caller then go over them. That is why a test may leave Codigo out and take
        // the number proposed.
        form->AgregarClick(nullptr);
        for (const auto &[campo, valor] : valores)
            Poner(campo, QString::fromUtf8(valor));
        // The number's edit is filled from the field, because the values were written straight to
        // the table and nobody typed in the control. The save is then asked of the form with the
        // edit and the field holding the same number.
        form->EditCodigo->setText(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString());
        form->pbConformeClick(nullptr);
        // A successful save may leave the table browsing or already on a fresh, blank record, so
        // an insert state alone does not mean a refusal. What tells them apart is the name: a
        // refused record still holds it. The caller must therefore give a Nombre, or a refusal
        // would be taken for a save.
        const bool grabado = form->Table1->State() != TDataSetState::dsInsert ||
                             form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString().isEmpty();
        // The outcome is worked out before this cancel, which would change the state it depends
        // on. Cancelling leaves the table browsing, so the next Grabar starts from a known place
        // even after a refusal.
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->pbCancelarClick(nullptr);
        return grabado;
    }
    // Reads through the connection and not through the form's tables, so it shows what was really
    // stored, whatever a grid still holds. One text comes back for a row, its columns joined by a
    // bar, as in "57|" for a customer whose second column is empty; no rows give an empty list.
    QStringList Filas(const QString &consulta)
    {
        QStringList filas;
        auto c = Conexion(QStringLiteral("Database"))->Prepare(consulta);
        c->Execute();
        while (c->Next()) {
            QStringList columnas;
            for (int i = 0; i < c->ColumnCount(); ++i)
                columnas << c->Value(i).toString();
            filas << columnas.join(u'|');
        }
        return filas;
    }
    // Set by Abrir and used by Poner and Grabar, so a test must open the window before it calls
    // either of them. The fixture does not delete it.
    TfFACTCLIE *form = nullptr;
    // Offers in the order they came. They pile up from one save to the next, so a test that
    // compares them after several saves has to clear the list in between.
    QStringList ofertas;
    // What the hook answers to the next offer. It starts as accepted, which also lets the bank
    // branch be created in the test of the unknown branch.
    bool aceptarOferta = true;

private:
    QString vinculacion_;
    std::function<bool(TPeticionVisorCampos &)> visor_;
};

} // namespace

// Takes the rule of NumeroNuevoCliente through the real tables: customers 1 to 4 exist, so the
// next number would be 5, but PARAGENE reserves 5 to 9999 for the web and the form proposes 10000.
// The remaining defaults come partly from the form and partly from that same row of parameters.
TEST_F(Clientes, NewCustomerTakesTheDefaultsAndANumberPastTheWebRange)
{
    for (int codigo = 1; codigo <= 4; ++codigo)
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (?, 'C')"), {codigo});
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RangoClientesWebDesde, RangoClientesWebHasta, "
                           "TipoPortesVenta) VALUES (1, 5, 9999, 'Pagados')"));
    // The parameters are held in an open table that was read before the row above was inserted.
    // Without reading it again the form would still work with no web range and no freight type.
    ModuloDatos->ParamGenerales->Refresh();
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    const auto valor = [this](const char *campo) {
        return form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
    };
    EXPECT_EQ(valor("Codigo"), QStringLiteral("10000"));
    EXPECT_EQ(valor("Origen"), QStringLiteral("Nacional"));
    EXPECT_EQ(valor("TipoPortes"), QStringLiteral("Pagados"));
    EXPECT_EQ(valor("Tarifa"), QStringLiteral("1"));
    EXPECT_EQ(valor("ModalidadIVA"), QStringLiteral("Normal"));
    EXPECT_EQ(valor("CopiasFactura"), QStringLiteral("1"));
    EXPECT_EQ(form->PageControl1->ActivePage(), form->Pagina(QStringLiteral("PaginaGeneral")));
    // A number typed in the web range is refused with its reason.
    Poner("Codigo", QStringLiteral("7000"));
    Poner("Nombre", QStringLiteral("Web"));
    form->pbConformeClick(nullptr);
    // The refused record stays in insert with its data, so the user can correct the number instead
    // of typing all of it again.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{AvisoNumeroReservadoWeb});
    form->pbCancelarClick(nullptr);

    // A customer beyond the range moves the proposal past it: 12000 gives 12001, which needs no
    // further jump. The row goes in behind the form's back, hence the Refresh before the next
    // record is started.
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (12000, 'C')"));
    form->Table1->Refresh();
    form->AgregarClick(nullptr);
    EXPECT_EQ(valor("Codigo"), QStringLiteral("12001"));
    form->pbCancelarClick(nullptr);
}

// The same rules as in ComprobarCliente, now with a database behind them: a notice with Falla must
// keep the record out of CLIENTE and a warning must let it in. A country code that PAIS does not
// hold is refused too, which the record alone could not tell.
TEST_F(Clientes, ChecksRefuseThePostAndWarningsDoNot)
{
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('ES', 'España', 'ES')"));
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('GB', 'Reino Unido', 'GB')"));
    ASSERT_TRUE(Abrir());
    EXPECT_FALSE(Grabar({{"Nombre", "Uno"}, {"CodigoPais", "ES"}, {"ClaveIdPaisResidencia", "2"}}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡En España, el Id en el País de Residencia solo puede ser 1 ó 3!")));
    EXPECT_FALSE(Grabar({{"Nombre", "Dos"}, {"CodigoPais", "XX"}}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).contains(QStringLiteral("¡ No existe el Código de País !")));
    // The message is not compared here, as the rule itself is tested without a window; what
    // matters is that the refusal reaches the save.
    EXPECT_FALSE(Grabar({{"Nombre", "Tres"}, {"DiaPago1", "15"}, {"DiaPago2", "10"}}));
    // A warning says, and the customer is saved.
    EXPECT_TRUE(Grabar({{"Nombre", "Cuatro"}, {"CodigoPais", "GB"}}));
    // The account has control digits 50 where 56 would be right. It shows that the warning is
    // given and the save goes on in the same pass, without a question in between.
    EXPECT_TRUE(Grabar({{"Nombre", "Cinco"},
                        {"CodigoEntidad", "0049"},
                        {"CodigoSucursal", "0001"},
                        {"DigitosControl", "50"},
                        {"NumeroCuenta", "1234567890"}}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡La CCC (Entidad-Sucursal-DC-Numero de Cuenta) no es válida!")));
    // The proof that the three refusals stored nothing: of five attempts just the two with
    // warnings are in the table, in the order of the numbers they were given.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Nombre FROM CLIENTE ORDER BY Codigo")),
              (QStringList{QStringLiteral("Cuatro"), QStringLiteral("Cinco")}));
}

// Leaving the CIF warns at once, in the invoicing check's words, of an
// identifier invoicing would refuse; the customer is saved all the same.
TEST_F(Clientes, AWrongCIFIsToldAsItIsTypedAndTheCustomerStillSaved)
{
    ASSERT_TRUE(Abrir());
    auto *edit = dynamic_cast<TDBEdit *>(form->FindComponent(QStringLiteral("EditCIF")));
    ASSERT_NE(edit, nullptr);
    // The origin picks the check. As Nacional, B20999999 fails because 2099999 gives a sum of 49
    // and so a control digit of 1, not 9; 12345678Z is right since 12345678 leaves 14 on division
    // by 23, the place of Z. Spaces inside an identifier do not count against it. As
    // Intracomunitario, ES1 is judged by its length.
    const struct
    {
        const char *Cif, *Origen;
        QString Aviso;
    } casos[] = {
        {"B20999999", "Nacional", QStringLiteral("El valor del campo CIF (B20999999) es incorrecto.")},
        {"B 0000000 0", "Nacional", QString()},
        {"12345678Z", "Nacional", QString()},
        {"ES1", "Intracomunitario", QStringLiteral("El valor del campo CIF (ES1) es incorrecto (longitud).")},
    };
    for (const auto &c : casos) {
        form->AgregarClick(nullptr);
        Poner("Nombre", QStringLiteral("Uno"));
        Poner("Origen", QString::fromLatin1(c.Origen));
        Poner("CIF", QString::fromLatin1(c.Cif));
        // The exit handler is called directly, with no real focus change, so the edit is given the
        // same text as the field. Origin and CIF must both be set before the call, since the check
        // depends on the two.
        edit->setText(QString::fromLatin1(c.Cif));
        mensajes.Mostrados.clear();
        form->EditCIFExit(edit);
        // The complete list is compared, so a correct identifier must give no message at all and a
        // wrong one exactly one.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.Aviso.isEmpty() ? QStringList() : QStringList{c.Aviso})
            << c.Cif;
        form->pbCancelarClick(nullptr);
    }
    EXPECT_TRUE(Grabar({{"Nombre", "Seis"}, {"CIF", "B20999999"}}));
}

// Follows one plan of 10 digits through the outcomes of an offer: declined, accepted, an account
// that exists already and an account of the wrong length. The order matters, because the third
// step uses the account that the second one created.
TEST_F(Clientes, LedgerAccountProposedAndCreatedWithTheCustomer)
{
    PlanContable(1, 10);
    ASSERT_TRUE(Abrir());
    // Declined: the customer is saved without an account.
    aceptarOferta = false;
    EXPECT_TRUE(Grabar({{"Codigo", "57"}, {"Nombre", "Cincuenta y siete"}}));
    EXPECT_EQ(ofertas,
              QStringList{QStringLiteral("Crear Registro en la Tabla CUENTA:4300000057:Cincuenta y siete:Debe")});
    // Declining is not a refusal of the customer. The number 57 is stored with its account left
    // empty, rather than with a number that does not exist in the plan.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, ifnull(CuentaContable, '') FROM CLIENTE")),
              QStringList{QStringLiteral("57|")});
    // Accepted: the account and the customer are stored together.
    aceptarOferta = true;
    EXPECT_TRUE(Grabar({{"Codigo", "125"}, {"Nombre", "Ciento veinticinco"}}));
    // The new account takes its title from the customer's name, its type is Debe, and Actualizable
    // is SI. Just one row is there, which also proves that the declined offer for 57 left nothing
    // in CUENTA.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, Titulo, Tipo, Actualizable FROM CUENTA")),
              QStringList{QStringLiteral("4300000125|Ciento veinticinco|Debe|SI")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CuentaContable FROM CLIENTE WHERE Codigo = 125")),
              QStringList{QStringLiteral("4300000125")});
    // An account of the plan is said to exist; a short one is refused.
    mensajes.Mostrados.clear();
    // Two customers may share an account: 126 is given the one of 125, the form says that it
    // exists, and the save goes on. The next case has nine digits where the plan asks for ten, and
    // there the save stops.
    EXPECT_TRUE(Grabar({{"Codigo", "126"}, {"Nombre", "Otro"}, {"CuentaContable", "4300000125"}}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).contains(QStringLiteral("La cuenta 4300000125 ya existe.")));
    EXPECT_FALSE(Grabar({{"Codigo", "127"}, {"Nombre", "Corta"}, {"CuentaContable", "430000012"}}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡El número de dígitos de la cuenta contable debe ser 10!")));
}

// The account is accepted before the customer's post is known to succeed, so both must belong to
// one transaction. If the account were stored on its own, a refused customer would leave an entry
// in the plan that nobody uses.
TEST_F(Clientes, AnAccountOfARefusedPostIsNotStored)
{
    PlanContable(1, 10);
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Ya estaba')"));
    ASSERT_TRUE(Abrir());
    // The key clash refuses the post after the account was accepted.
    EXPECT_FALSE(Grabar({{"Codigo", "57"}, {"Nombre", "Repetido"}}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM CUENTA")), QStringList());
    // A check that fails offers nothing.
    ofertas.clear();
    // Day 40 is outside the month, so the record fails its checks. These come before the offer,
    // and the user is not asked about an account for a customer that cannot be saved.
    EXPECT_FALSE(Grabar({{"Codigo", "58"}, {"Nombre", "Dias"}, {"DiaPago1", "40"}}));
    EXPECT_EQ(ofertas, QStringList());
}

// With this setting the company whose plan receives the account is typed on saving. The customer
// is saved whatever is typed; the company just decides whether an account is offered and in which
// database it goes.
TEST_F(Clientes, TheAccountGoesToTheCompanyTyped)
{
    ParametrosAplicacion.VinculacionModular = QStringLiteral("VC-F");
    // Company 2 needs its own database, its row in EMPRESA and its plan before the form opens.
    // Without any of them the 2 of the last case could not be told from the 99, which is a proper
    // number but no company here.
    ASSERT_TRUE(CreacionBaseDatosOK(QStringLiteral("QVNMODELO2")));
    General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (2, 'Dos')"));
    PlanContable(1, 10);
    PlanContable(2, 10);
    ASSERT_TRUE(Abrir());
    const struct
    {
        const char *empresa;
        bool ofrecida;
    } casos[] = {{"0", false}, {"99", false}, {"1 OR 1=1", false}, {"2", true}};
    int codigo = 200;
    for (const auto &c : casos) {
        ofertas.clear();
        // The queued text answers the question for the company. It is set again in each turn,
        // since an answer is meant for one question and must not be carried over to the next case.
        mensajes.Respuestas = {QString::fromUtf8(c.empresa)};
        // The counter rises before use, so the four cases save customers 201 to 204. The pointer
        // from constData stays valid during the call because the temporary text lives until the
        // end of the whole expression.
        EXPECT_TRUE(Grabar({{"Codigo", QString::number(++codigo).toUtf8().constData()}, {"Nombre", "E"}}));
        EXPECT_EQ(ofertas.size(), c.ofrecida ? 1 : 0) << c.empresa;
    }
    // Just the fourth case, customer 204, reached an offer, and it gives 4300000204 in the plan of
    // company 2. The plan of company 1, where the program is running, must stay empty: a typed
    // company has to redirect the account, not copy it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM QVNMODELO2.dbo.CUENTA")),
              QStringList{QStringLiteral("4300000204")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM CUENTA")), QStringList());
}

// A change of the bank data alone offers them to the customer's existing
// ledger account; accepted, the account takes them.
TEST_F(Clientes, AChangedIBANIsOfferedToTheLedgerAccount)
{
    PlanContable(1, 10);
    Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo, Tipo) VALUES ('4300000057', 'Cliente', 'Debe')"));
    Empresa(
        QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CuentaContable) VALUES (57, 'Cliente', '4300000057')"));
    ASSERT_TRUE(Abrir());
    // The first turn declines and the second accepts, with different IBANs, so the value found in
    // CUENTA at the end can come just from the accepted one. The record is looked up again each
    // time because the save may have moved the table.
    for (const bool aceptada : {false, true}) {
        aceptarOferta = aceptada;
        ofertas.clear();
        ASSERT_TRUE(form->Table1->FindKey({57}));
        form->Table1->Edit();
        Poner("CodigoIBAN", aceptada ? QStringLiteral("ES9200490001561234567890") : QStringLiteral("ES00"));
        form->pbConformeClick(nullptr);
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->pbCancelarClick(nullptr);
        // This offer edits an account that exists. It shows the account's code, and the next two
        // values are empty, which gives the two colons at the end. It is made in both turns, as a
        // change of the bank data is enough to cause it.
        EXPECT_EQ(ofertas, QStringList{QStringLiteral("Editar Registro en la Tabla CUENTA:4300000057::")}) << aceptada;
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, CodigoIBAN, Actualizable FROM CUENTA")),
              QStringList{QStringLiteral("4300000057|ES9200490001561234567890|SI")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoIBAN FROM CLIENTE")),
              QStringList{QStringLiteral("ES9200490001561234567890")});
}

// The IBAN is worked out from the four parts of the domestic account. By the standard, ES00 goes
// to the end as 142800; the number 00490001561234567890142800 leaves 6 on division by 97, and 98 -
// 6 = 92 are the check digits that follow ES.
TEST_F(Clientes, IBANFromTheDomesticAccount)
{
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    Poner("Nombre", QStringLiteral("Banco"));
    const std::pair<const char *, const char *> cuenta[] = {{"CodigoEntidad", "0049"},
                                                            {"CodigoSucursal", "0001"},
                                                            {"DigitosControl", "56"},
                                                            {"NumeroCuenta", "1234567890"}};
    for (const auto &[campo, valor] : cuenta)
        Poner(campo, QString::fromUtf8(valor));
    form->pbCalcular_IBANClick(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("CodigoIBAN"))->AsString(),
              QStringLiteral("ES9200490001561234567890"));
    form->pbCancelarClick(nullptr);
}

// The default freight amount makes sense just when the freight goes on the invoice. Any amount
// typed under "En Factura" must not survive a change to "Pagados", or a value the user can no
// longer reach would be stored with the customer.
TEST_F(Clientes, FreightAmountOnlyForFreightOnTheInvoice)
{
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    auto *portes = dynamic_cast<QComboBox *>(form->ControlCampo(QStringLiteral("TipoPortes")));
    QWidget *importe = form->ControlCampo(QStringLiteral("ImportePortesPorDefecto"))->Widget();
    portes->setCurrentText(QStringLiteral("En Factura"));
    // The handler is called by hand after the text is set, so the test does not depend on the
    // combo sending its change event by itself.
    form->EditTipoPortesChange(nullptr);
    EXPECT_TRUE(importe->isEnabled());
    Poner("ImportePortesPorDefecto", QStringLiteral("12"));
    portes->setCurrentText(QStringLiteral("Pagados"));
    form->EditTipoPortesChange(nullptr);
    EXPECT_FALSE(importe->isEnabled());
    // The field goes back from 12 to 0 in addition to the control being disabled. Disabling alone
    // would leave the 12 in the record.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("ImportePortesPorDefecto"))->AsFloat(), 0.0);
    form->pbCancelarClick(nullptr);
}

TEST_F(Clientes, DeletingACustomerTakesItsDetailRowsOrNothing)
{
    // Gives a customer one row in each of five detail tables. Four are linked by CodigoCliente,
    // while CONTACTO is shared by several masters and is linked by the table's name and the code
    // as text, so the cascade has to handle it in a different way.
    const auto detalles = [this](int codigo) {
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (?, 'C')"), {codigo});
        Empresa(QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea, Periodicidad) VALUES (?, 1, 'Mensual')"),
                {codigo});
        Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion) VALUES (?, 'Envio', 'A')"),
                {codigo});
        Empresa(QStringLiteral("INSERT INTO VENCIMTO (CodigoCliente, DesdeVencimiento) VALUES (?, '2024-08-01')"),
                {codigo});
        Empresa(QStringLiteral("INSERT INTO CENTRO (CodigoCliente, CodigoCentro) VALUES (?, 'C1')"), {codigo});
        Empresa(QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre) "
                               "VALUES ('CLIENTE', ?, '1', 'Ana')"),
                {QString::number(codigo)});
    };
    // Two customers with the same details: after 57 is deleted the counts must drop from 2 to 1 in
    // each table, and not to 0, which would mean that the rows of 58 had been taken too.
    detalles(57);
    detalles(58);
    const QString cuenta = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM RECIBO), (SELECT COUNT(*) FROM DIRCCION), (SELECT COUNT(*) FROM VENCIMTO), "
        "(SELECT COUNT(*) FROM CENTRO), (SELECT COUNT(*) FROM CONTACTO)");
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // The queued answer goes to the confirmation question, which is then checked under the letter
    // C, the kind used here for questions; notices are kept under A.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM CLIENTE")), QStringList{QStringLiteral("58")});
    EXPECT_EQ(Filas(cuenta), QStringList{QStringLiteral("1|1|1|1|1")});

    // A statement of the cascade that fails undoes the others and keeps the customer.
    Empresa(QStringLiteral("DROP TABLE CENTRO"));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    ASSERT_TRUE(form->Table1->FindKey({58}));
    form->Eliminar1Click(nullptr);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).contains(QStringLiteral("¡ Este registro no puede eliminarse !")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM CLIENTE")), QStringList{QStringLiteral("58")});
    // One row in RECIBO and one in DIRCCION give 2, so both are back or were never touched. The
    // full count used above cannot serve here, as it also reads the table that was dropped.
    EXPECT_EQ(Filas(QStringLiteral("SELECT (SELECT COUNT(*) FROM RECIBO) + (SELECT COUNT(*) FROM DIRCCION)")),
              QStringList{QStringLiteral("2")});
}

// Detail rows can be posted while the customer itself is still unsaved, so abandoning the customer
// has to remove them. The number is merely proposed at that point and another workstation may be
// using it, so deleting by customer number alone would take rows that are not ours.
TEST_F(Clientes, AbandoningANewCustomerRemovesOnlyTheRowsOfThisWindow)
{
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    Poner("Nombre", QStringLiteral("Nuevo"));
    const int codigo = form->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    // The detail row is posted under the number of the new customer, so the edit and the field
    // must agree before the first detail is appended.
    form->EditCodigo->setText(QString::number(codigo));
    form->Vencimiento->Append();
    form->Vencimiento->FieldByName(QStringLiteral("DesdeVencimiento"))->SetText(QStringLiteral("01/08/2024"));
    form->Vencimiento->Post();
    // Another workstation's row under the same number.
    Empresa(QStringLiteral("INSERT INTO VENCIMTO (CodigoCliente, DesdeVencimiento) VALUES (?, '2024-09-01')"),
            {codigo});
    // The focus goes to the cancel button first, as it would with a click, and the handler is
    // called after that.
    form->pbCancelar->SetFocus();
    form->pbCancelarClick(nullptr);
    // The window's own row, of 1 August, has gone and the foreign one, of 1 September, is still
    // there. The date is cut to ten characters to leave out any time stored with it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT substr(DesdeVencimiento, 1, 10) FROM VENCIMTO")),
              QStringList{QStringLiteral("2024-09-01")});
}

// What a new detail row takes from the customer shown. An address starts with the customer's name,
// and on saving the type decides what else it gets; a receipt line starts with its number and a
// monthly period, and the period is checked when it is posted.
TEST_F(Clientes, AddressesAndReceiptLines)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CIF, DiasTransito) VALUES (57, 'Cliente', 'B1', 3)"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // The customer has CIF B1 and 3 days of transit. An invoice address takes the CIF and no days,
    // a delivery address the days and no CIF, and a payment address neither of them, which gives
    // the three expected rows.
    const struct
    {
        const char *tipo, *codigo, *fila;
    } direcciones[] = {{"Factura", "F", "Factura|B1|0"}, {"Pago", "P", "Pago||0"}, {"Envio", "E", "Envio||3"}};
    for (const auto &d : direcciones) {
        // The name is there right after Append, before anything is typed. The type is then set
        // before Post, since the values compared below depend on it.
        form->DirAlternativa->Append();
        EXPECT_EQ(form->DirAlternativa->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Cliente"));
        form->DirAlternativa->FieldByName(QStringLiteral("Tipo"))->SetAsString(QString::fromUtf8(d.tipo));
        form->DirAlternativa->FieldByName(QStringLiteral("CodigoDireccion"))->SetAsString(QString::fromUtf8(d.codigo));
        form->DirAlternativa->Post();
        EXPECT_EQ(Filas(QStringLiteral("SELECT Tipo, ifnull(CIF, ''), DiasTransito FROM DIRCCION WHERE "
                                       "CodigoDireccion = '%1'")
                            .arg(QString::fromUtf8(d.codigo))),
                  QStringList{QString::fromUtf8(d.fila)});
    }

    form->Recibo->Append();
    EXPECT_EQ(form->Recibo->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);
    EXPECT_EQ(form->Recibo->FieldByName(QStringLiteral("Periodicidad"))->AsString(), QStringLiteral("Mensual"));
    form->Recibo->Post();
    form->Recibo->Edit();
    form->Recibo->FieldByName(QStringLiteral("Periodicidad"))->SetAsString(QStringLiteral("Quincenal"));
    mensajes.Mostrados.clear();
    // A period outside the list stops the post with EAbort, the exception that is not shown to the
    // user: the message has been given already, naming both the value and the column. The line
    // stays in edit, hence the Cancel that follows.
    EXPECT_THROW(form->Recibo->Post(), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ El valor \"Quincenal\" de la columna \"Periodicidad\" no es correcto !")});
    form->Recibo->Cancel();
}

// The table read again, as a deletion or another window asks for it, keeps
// the detail grids on the customer shown.
TEST_F(Clientes, ReadingTheCustomersAgainKeepsTheirDetails)
{
    // Each of the two customers gets two addresses and one receipt line. If a reading lost the
    // link between master and details, the address grid would show four rows, or the two rows of
    // the wrong customer.
    for (int codigo : {57, 58}) {
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (?, 'Cliente')"), {codigo});
        for (const char *direccion : {"A", "B"})
            Empresa(
                QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion) VALUES (?, 'Envio', ?)"),
                {codigo, QString::fromUtf8(direccion)});
        Empresa(QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea) VALUES (?, 1)"), {codigo});
    }
    ASSERT_TRUE(Abrir());
    // Three ways to the same reading: one table alone, all those of the form, and all those of the
    // form with the extra argument "Apertura/Cierre". They are tested alike because each one must
    // restore both the customer shown and the details that depend on it.
    const std::function<void()> lecturas[] = {
        [this] { TModuloDatos::RefrescarTabla(form->Table1); },
        [this] { RefrescarTablasForm(form); },
        [this] { RefrescarTablasForm(form, QStringLiteral("Apertura/Cierre")); },
    };
    // Both customers are tried with each reading. A reading that went back to the first record
    // would pass with 57 and fail with 58.
    for (const auto &leer : lecturas)
        for (int codigo : {57, 58}) {
            ASSERT_TRUE(form->Table1->FindKey({codigo}));
            leer();
            EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger(), codigo);
            EXPECT_EQ(form->DirAlternativa->RecordCount(), 2) << codigo;
            EXPECT_EQ(form->Recibo->RecordCount(), 1) << codigo;
            // The count alone could be right by chance, because both customers have two addresses,
            // so the owner of the row is compared as well.
            EXPECT_EQ(form->DirAlternativa->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), codigo);
        }
}

// Contacts get a running number in Codigo each time they are saved, also when they existed before.
// The numbers come from a shared count under a lock, so the test follows both the sequence and the
// release of that lock.
TEST_F(Clientes, ContactsOfACustomerNumberedOnEverySave)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente Uno')"));
    Empresa(QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre) "
                           "VALUES ('CLIENTE', '58', 'X', 'De otro')"));
    // The contacts window serves several masters and learns its owner from this shared record. It
    // has to be filled in before the window is created, since the caption and the rows shown
    // already depend on it.
    PropietarioFicha().Tabla = QStringLiteral("CLIENTE");
    PropietarioFicha().Clave = QStringLiteral("57");
    auto *contactos =
        dynamic_cast<TfGENECONT *>(ClaseFormRegistrada(QStringLiteral("fGENECONT"))(&TApplicationRegistry::Instance()));
    ASSERT_NE(contactos, nullptr);
    EXPECT_EQ(contactos->Caption(), QStringLiteral("Personas de Contacto del Cliente 57-Cliente Uno"));
    // The contact of 58 exists in the same table and must not be shown, so the count for 57 starts
    // at zero.
    EXPECT_EQ(contactos->Table1->RecordCount(), 0);
    for (const char *codigo : {"A", "B"}) {
        contactos->AgregarClick(nullptr);
        contactos->Table1->FieldByName(QStringLiteral("CodigoContacto"))->SetAsString(QString::fromUtf8(codigo));
        contactos->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Persona"));
        contactos->GrabarDatos();
        contactos->pbCancelarClick(nullptr);
    }
    ASSERT_TRUE(contactos->Table1->Locate(QStringLiteral("CodigoContacto"), QStringLiteral("A")));
    contactos->Table1->Edit();
    contactos->Table1->FieldByName(QStringLiteral("Cargo"))->SetAsString(QStringLiteral("Compras"));
    contactos->GrabarDatos();
    // Saving A gives 1 and B gives 2; editing A later gives it 3, so A ends with the higher number
    // although it was created first. The owner's table and key are also written to the two FKey
    // columns on saving.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoContacto, ifnull(Codigo, 0), FKeyNombreTabla, FKeyClaveRegistro "
                                   "FROM CONTACTO WHERE CodigoTabla = '57' ORDER BY CodigoContacto")),
              (QStringList{QStringLiteral("A|3|CLIENTE|57"), QStringLiteral("B|2|CLIENTE|57")}));
    // A refused save frees the numbering lock: another save takes it again.
    contactos->AgregarClick(nullptr);
    // Code A is taken, so this save is refused. If its lock were kept, the next save could not get
    // a number; if its number were kept, B would not end with 4 below.
    contactos->Table1->FieldByName(QStringLiteral("CodigoContacto"))->SetAsString(QStringLiteral("A"));
    contactos->GrabarDatos();
    QCoreApplication::processEvents();
    contactos->pbCancelarClick(nullptr);
    ASSERT_TRUE(contactos->Table1->Locate(QStringLiteral("CodigoContacto"), QStringLiteral("B")));
    contactos->Table1->Edit();
    contactos->Table1->FieldByName(QStringLiteral("Cargo"))->SetAsString(QStringLiteral("Ventas"));
    // The last number given was 3, so B moves from 2 to 4. The refused save therefore used none
    // up.
    contactos->GrabarDatos();
    EXPECT_EQ(Filas(QStringLiteral("SELECT ifnull(Codigo, 0) FROM CONTACTO WHERE CodigoContacto = 'B'")),
              QStringList{QStringLiteral("4")});
    contactos->Free();
}

// Pictures of the thirteen pages of a customer with its rows, of its
// contacts and of its web user, written where QVN_CAPTURAS says (nothing
// without it).
TEST_F(Clientes, PicturesOfThePagesAndTheOwnersWindows)
{
    // The test draws pictures for a person to look at and asserts little more than that they could
    // be written, so an ordinary run skips it before any data is prepared.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS names no folder";
    // These tables are not in SetUp because the other pages of the form are not looked at
    // elsewhere in such detail. They must exist before the form opens, or its pages would have
    // nothing to show.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA"), QStringLiteral("FPAGO"), QStringLiteral("AGRPCION"),
                                    QStringLiteral("WEBUSER"), QStringLiteral("GRANTAB"), QStringLiteral("PARAFACT")}));
    Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Redondeo, Decimales) "
                           "VALUES (1, 'Euro', 'EUR', 1, 'SI', 2)"));
    Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion) VALUES (1, 'Giro a 30 días')"));
    Empresa(QStringLiteral("INSERT INTO AGRPCION (Codigo, Descripcion) VALUES ('01', 'Un albarán por factura')"));
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('ES', 'España', 'ES')"));
    Empresa(QStringLiteral(
        "INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, CodigoPais, "
        "Pais, CIF, ClaveIdPaisResidencia, Telefono, PersonaContacto, Origen, Idioma, DirecCorreoElectronico, "
        "DirecPaginaWeb, CodigoMoneda, CodigoAgrupacion, DtoComercial, Tarifa, ModalidadIVA, CopiasAlbaran, "
        "CopiasFactura, CopiasOferta, CopiasPedido, CodigoEntidad, CodigoSucursal, DigitosControl, NumeroCuenta, "
        "CodigoIBAN, CodigoSWIFT, CodigoFPago, DiaPago1, TipoPortes, ImportePortesPorDefecto, DiasTransito, "
        "TextoAviso, Instrucciones, CadenaConexionEDI, LimiteRiesgo, OtrosDatos) VALUES (57, 'Ferretería Núñez', "
        "'Ferretería Núñez, S.L.', 'Calle Mayor 12', '28013', 'Madrid', 'Madrid', 'ES', 'España', 'B12345678', '1', "
        "'910000000', 'Ana Núñez', 'Nacional', 'Castellano', 'compras@ferreteria.es', 'www.ferreteria.es', 1, '01', "
        "10, 1, 'Normal', 1, 1, 1, 1, '0049', '0001', '56', '1234567890', 'ES9200490001561234567890', 'BSCHESMM', 1, "
        "15, 'Pagados', 0, 2, 'Aviso de Pedido:\r\nLlamar antes de servir.', 'AlbaranesValorados=SI', "
        "'DireccionFTP=ftp.ferreteria.es', 3000, 'Cliente desde 2019.')"));
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, Direccion, Poblacion, "
                           "CodigoPais, Pais, DiasTransito) VALUES (57, 'Envio', 'ALM', 'Almacén', 'Polígono Sur 4', "
                           "'Getafe', 'ES', 'España', 2)"));
    Empresa(QStringLiteral("INSERT INTO VENCIMTO (CodigoCliente, DesdeVencimiento, HastaVencimiento, NuevoVencimiento) "
                           "VALUES (57, '2024-08-01', '2024-08-31', '2024-09-05')"));
    Empresa(
        QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, "
                       "Cantidad, Precio, Importe, Periodicidad) VALUES (57, 1, 'MANT', 'Mantenimiento', "
                       "'Revisión mensual', 1, 120, 120, 'Mensual')"));
    Empresa(QStringLiteral("INSERT INTO CENTRO (CodigoCliente, CodigoCentro, Nombre, TipoRol) VALUES (57, 'L01', "
                           "'Oficina contable', '01-Oficina Contable')"));
    Empresa(QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre, Telefono, Cargo) "
                           "VALUES ('CLIENTE', '57', '1', 'Ana Núñez', '600000000', 'Compras')"));
    Empresa(QStringLiteral("INSERT INTO WEBUSER (CodigoUsuarioWeb, ClaveAccesoWeb, Categoria, CodigoUsuarioWebAlt) "
                           "VALUES ('CL57', '482913', 'Normal', 'CL57')"));
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, IntrastatActivado, Idiomas) "
                           "VALUES (1, 'SI', 'Castellano')"));
    Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, FacturacionPorRecibos) VALUES (1, 'SI')"));
    // The parameters were inserted after the application had read them; Intrastat, the languages
    // and similar options affect what the pages display, so they are read again before the form
    // opens.
    ModuloDatos->ParamGenerales->Refresh();
    QDir().mkpath(carpeta);
    principal->resize(1200, 900);
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // The page count comes from the form, so a new page gets its picture without a change here.
    // The number in the file name starts at 1 and has two digits, as in cliente-01, which keeps
    // the files in page order when they are sorted by name.
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        TTabSheet *pagina = form->PageControl1->Pages(i);
        form->PageControl1->SetActivePage(pagina);
        // The figures on this page are filled when its button is clicked, not when the page is
        // shown, so without the click its picture would be empty.
        if (pagina == form->Pagina(QStringLiteral("PagIndicadores")))
            form->pbCalcular_Indicadores->Click();
        // The page change has to be laid out and painted first; a picture taken straight away
        // could still show the previous page.
        Application().ProcessMessages();
        EXPECT_TRUE(form->grab().save(
            carpeta + QStringLiteral("/cliente-%1-%2.png").arg(i + 1, 2, 10, QLatin1Char('0')).arg(pagina->Name())));
    }
    PropietarioFicha().Tabla = QStringLiteral("CLIENTE");
    PropietarioFicha().Clave = QStringLiteral("57");
    // The web user's window finds its record by this code, while the contacts window uses the
    // table and key set just above.
    PropietarioFicha().CodigoUsuarioWeb = QStringLiteral("CL57");
    for (const char *nombre : {"fGENECONT", "fGENEWUSR"}) {
        TForm *ventana = ClaseFormRegistrada(QString::fromUtf8(nombre))(&TApplicationRegistry::Instance());
        ASSERT_NE(ventana, nullptr) << nombre;
        ventana->Show();
        Application().ProcessMessages();
        EXPECT_TRUE(ventana->grab().save(carpeta + u'/' + QString::fromUtf8(nombre) + QStringLiteral(".png")));
        ventana->Free();
    }
}

// The window belongs to one owner, whose code comes in PropietarioFicha. When WEBUSER has no row
// for it, opening the window starts one, and the test follows what happens to it when it is
// cancelled and when it is saved.
TEST_F(Clientes, WebUserOfACustomer)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("WEBUSER")}));
    PropietarioFicha().CodigoUsuarioWeb = QStringLiteral("CL57");
    // The window is opened twice by the same steps, and the second opening must behave as the
    // first one because the cancel in between stored nothing.
    const auto abrir = [] {
        return dynamic_cast<TfGENEWUSR *>(
            ClaseFormRegistrada(QStringLiteral("fGENEWUSR"))(&TApplicationRegistry::Instance()));
    };
    auto *usuario = abrir();
    ASSERT_NE(usuario, nullptr);
    // The first opening starts the owner's user; cancelling stores nothing.
    EXPECT_EQ(usuario->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(usuario->Table1->FieldByName(QStringLiteral("CodigoUsuarioWeb"))->AsString(), QStringLiteral("CL57"));
    EXPECT_EQ(usuario->Table1->FieldByName(QStringLiteral("Categoria"))->AsString(), QStringLiteral("Normal"));
    usuario->pbCancelarClick(nullptr);
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM WEBUSER")), QStringList{QStringLiteral("0")});
    usuario->Free();

    usuario = abrir();
    usuario->pbGenerarClaveAccesoClick(nullptr);
    const QString clave = usuario->Table1->FieldByName(QStringLiteral("ClaveAccesoWeb"))->AsString();
    bool ok = false;
    const int numero = clave.toInt(&ok);
    // Turning the number back into text must give the same key, which excludes leading zeros,
    // signs and spaces. The range runs from 0 to 999998, both included, so a key can be shorter
    // than six digits.
    EXPECT_TRUE(ok && numero >= 0 && numero <= 999998 && clave == QString::number(numero)) << clave.toStdString();
    usuario->GrabarDatos();
    // The alternative code was never typed: saving fills it with the main code. The key is stored
    // in the form in which it was generated.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoUsuarioWeb, CodigoUsuarioWebAlt, ClaveAccesoWeb FROM WEBUSER")),
              QStringList{QStringLiteral("CL57|CL57|") + clave});
    if (usuario->Table1->State() != TDataSetState::dsBrowse)
        usuario->pbCancelarClick(nullptr);
    usuario->Free();
    // One key says little about the limits, so two hundred are drawn straight from the function.
    // ASSERT stops at the first one outside, instead of repeating the same failure many times.
    for (int i = 0; i < 200; ++i) {
        const int n = ClaveAccesoWebAleatoria().toInt();
        ASSERT_TRUE(n >= 0 && n <= 999998) << n;
    }
}

// CadenaConexionEDI holds several settings as lines of name and value in one field. On saving just
// the value of the FTP key is encrypted, and the rest must remain readable, since other settings
// are looked up in the same text.
TEST_F(Clientes, TheFTPKeyOfTheEDISettingsIsStoredEncrypted)
{
    ASSERT_TRUE(Abrir());
    EXPECT_TRUE(
        Grabar({{"Nombre", "EDI"}, {"CadenaConexionEDI", "DireccionFTP=ftp.ejemplo.es\r\nClaveAccesoFTP=secreta"}}));
    const QStringList filas = Filas(QStringLiteral("SELECT CadenaConexionEDI FROM CLIENTE"));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].contains(QStringLiteral("DireccionFTP=ftp.ejemplo.es")));
    EXPECT_FALSE(filas[0].contains(QStringLiteral("secreta")));
    // The check goes the whole way back: ValorParametro takes the one value out of the stored text
    // and decrypting it must give what was typed. It would fail if the encrypted value held a
    // character that breaks the line it is stored in.
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoFTP"), filas[0])),
              QStringLiteral("secreta"));
}

// TextoConAviso adds a heading to a memo and tidies the whole text, not just the join. The result
// uses plain line feeds and ends with one empty line, where the user goes on typing.
TEST(ReglasClientes, AWarningHeadingLeavesOneEmptyLineBetweenTexts)
{
    // The fourth row follows the rule in full: the carriage returns go, the line feed at the end
    // is replaced by one empty line, and the heading follows with another one after it. In the
    // fifth the three empty lines between Uno and Dos shrink to one, although they are far from
    // the heading.
    const struct
    {
        const char *texto, *encabezado, *resultado;
    } casos[] = {
        {"", "Aviso de Pedido:", "Aviso de Pedido:\n\n"},
        {"Aviso de Pedido:\n\n", "Aviso de Albarán:", "Aviso de Pedido:\n\nAviso de Albarán:\n\n"},
        {"Llamar antes de servir.", "Aviso de SAT:", "Llamar antes de servir.\n\nAviso de SAT:\n\n"},
        {"Aviso de Pedido:\r\nLlamar antes.\r\n",
         "Aviso de Oferta:", "Aviso de Pedido:\nLlamar antes.\n\nAviso de Oferta:\n\n"},
        {"Uno\n\n\n\nDos", "Aviso de Lanzamiento de OF:", "Uno\n\nDos\n\nAviso de Lanzamiento de OF:\n\n"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoConAviso(QString::fromUtf8(c.texto), QString::fromUtf8(c.encabezado)),
                  QString::fromUtf8(c.resultado))
            << c.texto;
}

TEST_F(Clientes, WarningHeadingsInstructionsAndEDISettingsAreEditedInTheirMemos)
{
    // The record is written directly with its key already encrypted, as a save by the form would
    // leave it, so the editor test starts from stored data and not from typed text.
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, TextoAviso, CadenaConexionEDI) VALUES (57, 'C', "
                           "'Llamar antes.', ?)"),
            {QStringLiteral("DireccionFTP=ftp.ejemplo.es\r\nClaveAccesoFTP=") + CifrarSecretoInstalacion("secreta")});
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // The pop-up item puts the record into edit and adds its heading.
    dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("InsertarAvisodeSAT1")))->Click();
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    // The stored warning has no line end, so the heading puts an empty line between the two texts.
    // The result is in the field and not yet in the database, and the cancel below discards it.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("TextoAviso"))->AsString(),
              QStringLiteral("Llamar antes.\n\nAviso de SAT:\n\n"));
    form->pbCancelarClick(nullptr);

    QString titulo;
    QStringList filas, opcionesVistas;
    // The hook stands in for the settings editor: it copies what the user would see and then
    // answers as accepted. It refers to local variables of this test, so it must be removed before
    // the test ends, and the fixture does not do so.
    TModuloDatos::Ganchos().EditorRegistroINI = [&](TPeticionRegistroINI &p) {
        titulo = p.Caption;
        filas.clear();
        // The rows are taken by reference because the change to f.Valor is the editor's answer.
        // TipoEmisionFactura exists among the instructions; with other settings nothing matches
        // and the values go back as they came.
        for (TPeticionRegistroINI::TFila &f : p.Filas) {
            filas << f.Nombre + u'=' + f.Valor;
            if (f.Nombre == u"TipoEmisionFactura")
                f.Valor = QStringLiteral("E-Mail");
        }
        opcionesVistas = p.OpcionesLineas;
        return true;
    };
    // Opens the editor through the form's own search command on the memo, and returns the field as
    // it is afterwards, so the caller sees the text that the form put together from the answer.
    const auto editar = [this](const char *campo) {
        form->BuscarDatosDBEdit(form->ControlCampo(QString::fromUtf8(campo)));
        return form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
    };
    const QString instrucciones = editar("Instrucciones");
    EXPECT_EQ(titulo, QStringLiteral("Instrucciones"));
    EXPECT_EQ(filas.value(0), QStringLiteral("AlbaranesValorados=SI"));
    // The field holds a single line, AlbaranesValorados=SI, yet the editor receives 49 rows: the
    // stored one first and then the settings not yet given, with their defaults, such as Papel for
    // the offer.
    EXPECT_EQ(filas.size(), 49);
    EXPECT_TRUE(filas.contains(QStringLiteral("TipoEmisionOferta=Papel")));
    EXPECT_TRUE(opcionesVistas.contains(QStringLiteral("FormatoGNEFactura=UBL,XMLTLR")));
    EXPECT_TRUE(instrucciones.contains(QStringLiteral("TipoEmisionFactura=E-Mail")));

    // The FTP key reaches the editor masked; the untouched mask keeps the stored key.
    const QString edi = editar("CadenaConexionEDI");
    EXPECT_EQ(titulo, QStringLiteral("Instrucciones EDI"));
    // The mask replaces the key just in what the editor is shown. The form must recognise it on
    // the way back, because storing the eight asterisks as a new key would destroy the real one,
    // which the decryption below still finds.
    EXPECT_TRUE(filas.contains(QStringLiteral("ClaveAccesoFTP=********")));
    EXPECT_TRUE(filas.contains(QStringLiteral("DireccionFTP=ftp.ejemplo.es")));
    EXPECT_EQ(filas.size(), 21);
    EXPECT_TRUE(opcionesVistas.contains(QStringLiteral("PlataformaEDI=EDICOM,EDIVERSA,NEXMART")));
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoFTP"), edi)),
              QStringLiteral("secreta"));
    // Removed while the captured variables still exist. Nothing above uses ASSERT after the hook
    // is set, so no failure can leave the test early and skip this line.
    TModuloDatos::Ganchos().EditorRegistroINI = nullptr;
    form->pbCancelarClick(nullptr);
}

// The number of discount columns in the receipt grid follows NumeroDtosLineaVenta, from none to
// three. The form is opened again for each value, so the grid is set up from the parameters each
// time.
TEST_F(Clientes, TheReceiptLinesShowAsManyDiscountsAsTheSalesLines)
{
    for (int descuentos = 0; descuentos <= 3; ++descuentos) {
        // The row is replaced and not updated, so a single row with number 1 is there in each
        // turn. Reading the parameters again must come before opening the form.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, NumeroDtosLineaVenta) VALUES (1, ?)"), {descuentos});
        ModuloDatos->ParamGenerales->Refresh();
        ASSERT_TRUE(Abrir());
        QStringList visibles;
        const auto &columnas = form->DBGridRecibos->Columns();
        for (int i = 0; i < columnas.Count(); ++i)
            if (columnas.Items(i)->FieldName().startsWith(u"Dto") && columnas.Items(i)->Visible())
                visibles << columnas.Items(i)->FieldName();
        EXPECT_EQ(visibles.size(), descuentos) << visibles.join(u',').toStdString();
        // The window is closed and the pending events are handled before the next turn, so that
        // the next Abrir does not meet the window of the previous value.
        form->Close();
        Application().ProcessMessages();
    }
}

// CalculoLineaRecibo does different work according to the column selected in the grid: on the
// article it brings the description and the VAT, on the quantity it works out the amount. That is
// why the test selects a column before each calculation.
TEST_F(Clientes, AReceiptLineTakesItsArticlesTextsAndVATAndItsAmount)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ARTICULO")}));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, ModalidadIVA) VALUES (57, 'Cliente', 'Normal')"));
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('A-001', 'Tornillo', 1)"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(MDAlmacen);
    // The percentage for VAT type 1 is set in memory, where the calculation looks it up. The
    // article just names the type, so the 21 expected in the line proves that the type was
    // translated.
    ModuloDatos->PorcentajeIVA[1] = Decimal(21);
    ASSERT_TRUE(form->Table1->FindKey({57}));
    form->Recibo->Append();
    const auto campo = [this](const char *nombre) { return form->Recibo->FieldByName(QString::fromUtf8(nombre)); };
    form->DBGridRecibos->SetSelectedIndex(0);
    campo("CodigoArticulo")->SetAsString(QStringLiteral("A-001"));
    form->CalculoLineaRecibo();
    EXPECT_EQ(campo("Descripcion")->AsString(), QStringLiteral("Tornillo"));
    EXPECT_EQ(campo("PorcentajeIVA")->AsBCD(), Decimal(21));
    // 2 at 10 gives 20, and 5 at 3 gives 15. Between them, 3 at a price of 0 leaves the 20 from
    // the case before: without a price the amount is not recalculated, which keeps an amount
    // entered directly. The order of the rows is therefore part of the test.
    const struct
    {
        int cantidad, precio;
        const char *importe;
    } casos[] = {{2, 10, "20"}, {3, 0, "20"}, {5, 3, "15"}};
    form->DBGridRecibos->SetSelectedIndex(3);
    for (const auto &c : casos) {
        campo("Cantidad")->SetAsInteger(c.cantidad);
        campo("Precio")->SetAsInteger(c.precio);
        form->CalculoLineaRecibo();
        EXPECT_EQ(campo("Importe")->AsBCD(), Decimal::FromString(QString::fromUtf8(c.importe))) << c.cantidad;
    }
    form->Recibo->Cancel();
}

namespace {

// The grid's column of a field, selected.
void Columna(TDBGrid *Grid, const char *Campo)
{
    // Without a column for the field the selection stays where it was, and with several the last
    // one wins. A misspelt field name would thus show up later, as an action on the wrong column.
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (Grid->Columns().Items(i)->FieldName() == QString::fromUtf8(Campo))
            Grid->SetSelectedIndex(i);
}

// The picture of a cell of the grid as shown (Fila among the rows shown, the column by its title).
QImage Celda(TDBGrid *Grid, int Fila, const QString &Titulo)
{
    // The columns are looked for by title and not by field, because this is about what is seen on
    // the screen. The rectangle is measured inside the viewport, so the picture must be taken from
    // the viewport and not from the whole view, whose headers would shift it.
    QTableView *vista = Grid->View();
    for (int c = 0; c < vista->model()->columnCount(); ++c)
        if (vista->model()->headerData(c, Qt::Horizontal).toString() == Titulo) {
            const QRect rect = vista->visualRect(vista->model()->index(Fila, c));
            return vista->viewport()->grab(rect).toImage();
        }
    // An unknown title gives a null image. The caller has to test for it, since two null images
    // are equal and a comparison would pass without having seen anything.
    return {};
}

} // namespace

// The receipt lines' grid: the article searched by double click and F2, the
// extended description edited through its "..." button and never shown,
// Ctrl+Delete after its question, an empty grid entered starts line 1.
TEST_F(Clientes, TheReceiptGridSearchesTheArticleAndEditsTheExtendedDescription)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente')"));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAFACT"), QStringLiteral("ARTICULO")}));
    // The lines use articles A and B, and the searches choose A-001 and B-002, so a choice that
    // was not carried into the line is seen at once.
    for (const char *articulo : {"A", "B", "A-001", "B-002"})
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, 'Artículo')"),
                {QString::fromUtf8(articulo)});
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (58, 'Sin recibos')"));
    Empresa(QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, DescripcionAmpliada, "
                           "Periodicidad) VALUES (57, 1, 'A', 'Un texto largo que no se ve', 'Mensual')"));
    Empresa(QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, Periodicidad) "
                           "VALUES (57, 2, 'B', 'Anual')"));
    Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, FacturacionPorRecibos) VALUES (1, 'SI')"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // The cells are compared as pictures, so the page must be in front and the form shown, sized
    // and laid out before any of them is taken.
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagRecibos")));
    form->resize(1100, 700);
    form->Show();
    Application().ProcessMessages();
    TQVNTable *recibo = form->Recibo;
    ASSERT_EQ(recibo->RecordCount(), 2);

    // The extended description shows " ..." whatever it holds.
    Columna(form->DBGridRecibos, "CodigoArticulo");
    Application().ProcessMessages();
    const QImage conTexto = Celda(form->DBGridRecibos, 0, QStringLiteral("..."));
    const QImage vacia = Celda(form->DBGridRecibos, 1, QStringLiteral("..."));
    ASSERT_FALSE(conTexto.isNull());
    EXPECT_EQ(conTexto, vacia);

    // Stands in for the search window: it notes each search with its table and filter, and gives
    // back Elegido as the choice, with an empty text meaning that the user left without choosing.
    BusquedaGrabada busqueda;
    // The first row searches by double click, the second by the F2 command, and the third chooses
    // nothing. After that last one the article is still B-002, the choice of the row before, so
    // leaving the search must not clear the field.
    const struct
    {
        bool tecla;
        const char *elegido, *articulo;
    } busquedas[] = {{false, "A-001", "A-001"}, {true, "B-002", "B-002"}, {false, "", "B-002"}};
    for (const auto &b : busquedas) {
        busqueda.Llamadas.clear();
        busqueda.Elegido = QString::fromUtf8(b.elegido);
        if (b.tecla)
            form->BuscarDatosDBEdit(form->DBGridRecibos);
        else
            form->DBGridRecibosDblClick(form->DBGridRecibos);
        EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("ARTICULO=")});
        EXPECT_EQ(recibo->State(), TDataSetState::dsEdit);
        EXPECT_EQ(recibo->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QString::fromUtf8(b.articulo));
    }
    // Another column searches nothing.
    Columna(form->DBGridRecibos, "Cantidad");
    // The record is still in edit at this point, so the one thing that can stop the search is the
    // column selected.
    busqueda.Llamadas.clear();
    form->DBGridRecibosDblClick(form->DBGridRecibos);
    EXPECT_TRUE(busqueda.Llamadas.isEmpty());
    recibo->Cancel();

    QString titulo;
    {
        // The click on the button opens a modal window and does not return until it closes, so the
        // answer has to be prepared beforehand. The block limits the life of the script to this
        // one window.
        TModalScript guion;
        guion.Answer([&](TForm &Visor) {
            auto *memo = dynamic_cast<TfGENEVMEM *>(&Visor);
            // Inside the lambda ASSERT leaves just the lambda, not the test; it protects the lines
            // that follow it from a null pointer.
            ASSERT_NE(memo, nullptr);
            titulo = memo->Caption();
            memo->DBMemo->setPlainText(QStringLiteral("Revisión trimestral"));
            memo->Close();
        });
        Columna(form->DBGridRecibos, "DescripcionAmpliada");
        form->DBGridRecibos->EditButtonClick();
    }
    EXPECT_EQ(titulo, QStringLiteral("Artículo A - Descripción Ampliada"));
    // The memo changes the field of the line and does not store it; the line is written when it is
    // posted here.
    recibo->Post();
    EXPECT_EQ(Filas(QStringLiteral("SELECT DescripcionAmpliada FROM RECIBO WHERE Linea = 1")),
              QStringList{QStringLiteral("Revisión trimestral")});

    // Ctrl+Delete asks first; "NO" keeps the line.
    for (const char *respuesta : {"NO", "SI"}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromUtf8(respuesta)};
        // The key is passed by reference and the handler sets it to 0 to say that it has been
        // dealt with; otherwise the grid would apply its own deletion on top. It does so with
        // either answer.
        Word tecla = vk::VK_DELETE;
        form->DBGridRecibosKeyDown(form->DBGridRecibos, tecla, TShiftState(ssCtrl));
        EXPECT_EQ(tecla, 0);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
                  QStringList{QStringLiteral("¿ Está seguro de querer eliminar la linea ?")});
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM RECIBO")), QStringList{QStringLiteral("1")});

    // Entering the empty grid of another customer starts its first line.
    ASSERT_TRUE(form->Table1->FindKey({58}));
    // Customer 58 has no lines, and the grid starts one as soon as it is entered. The line gets
    // number 1 and the monthly period, the same defaults as with Append.
    form->DBGridRecibosEnter(form->DBGridRecibos);
    EXPECT_EQ(recibo->State(), TDataSetState::dsInsert);
    EXPECT_EQ(recibo->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);
    EXPECT_EQ(recibo->FieldByName(QStringLiteral("Periodicidad"))->AsString(), QStringLiteral("Mensual"));
    recibo->Cancel();
}

// The addresses' country: searched by double click, checked and named on leaving its column.
TEST_F(Clientes, TheAddressCountryIsSearchedCheckedAndNamed)
{
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('FR', 'Francia', 'FR')"));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente')"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    TQVNTable *direccion = form->DirAlternativa;
    direccion->Append();
    direccion->FieldByName(QStringLiteral("CodigoDireccion"))->SetAsString(QStringLiteral("E1"));
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("FR");
    Columna(form->DBGridDirAlternativa, "CodigoPais");
    form->DBGridDirAlternativaDblClick(form->DBGridDirAlternativa);
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("PAIS=")});
    // The search just brings the code; the name appears on leaving the column. A typed code and
    // one that was searched for therefore take the same way.
    form->DBGridDirAlternativaColExit(form->DBGridDirAlternativa);
    EXPECT_EQ(direccion->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("Francia"));
    direccion->FieldByName(QStringLiteral("CodigoPais"))->SetAsString(QStringLiteral("XX"));
    mensajes.Mostrados.clear();
    // EAbort stops the change of column after the message has been given. Without it the address
    // could be posted with a country that does not exist and with the name of the previous one
    // beside it.
    EXPECT_THROW(form->DBGridDirAlternativaColExit(form->DBGridDirAlternativa), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("No existe el Código de País")});
    direccion->Cancel();
}

// The analysis groups' menu: multiple selection makes the grid read-only and
// offers the selected groups to every customer of the view, or their removal.
TEST_F(Clientes, TheAnalysisGroupMenuCopiesAndRemovesTheSelectedGroups)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")}));
    // Of the three customers just 57 starts with the group, so after the copy 58 and 59 must have
    // it too, while 57 must not have it twice.
    for (const int codigo : {57, 58, 59})
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (?, 'C')"), {codigo});
    Empresa(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('NORTE', 'ZONA', "
                           "'Norte')"));
    Empresa(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '57', "
                           "'NORTE')"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    ASSERT_EQ(form->DBGridGA->PopupMenu(), form->MenuGA);
    auto *seleccion = dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("SeleccionMultipleDeGA")));
    auto *copiar = dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("CopiarGAsAOtrosRegistros")));
    auto *eliminar = dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("EliminarGAsEnRegistros")));
    ASSERT_TRUE(seleccion && copiar && eliminar);
    EXPECT_EQ(copiar->Caption(), QStringLiteral("Copiar GAs a otros Clientes"));
    EXPECT_EQ(eliminar->Caption(), QStringLiteral("Eliminar GAs en Clientes"));
    // Puts the caption and three switches into one text, so that they are compared together: an
    // empty place between bars means off. This catches a switch that stays behind when the mode
    // changes.
    const auto estado = [&] {
        return QStringList{seleccion->Caption(), copiar->Enabled() ? QStringLiteral("copiar") : QString(),
                           eliminar->Enabled() ? QStringLiteral("eliminar") : QString(),
                           form->DBGridGA->ReadOnly() ? QStringLiteral("lectura") : QString()}
            .join(u'|');
    };
    EXPECT_EQ(estado(), QStringLiteral("&Selección Múltiple de GA (Desactivada)|||"));
    seleccion->Click();
    EXPECT_EQ(estado(), QStringLiteral("Selección Múltiple de GA (Activada)|copiar|eliminar|lectura"));
    EXPECT_TRUE(form->DBGridGA->Options() & dgMultiSelect);

    form->DBGridGA->SelectRow(0, true);
    // The command asks twice, and the answers are taken in this order.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    copiar->Click();
    const QString grupos = QStringLiteral("SELECT ClaveTabla FROM GRANTAB WHERE GrupoAnalisis = 'NORTE' ORDER BY 1");
    // Three rows, one for each customer: the one that had the group already was skipped or kept
    // without a duplicate. The grid of 57 still shows a single row.
    EXPECT_EQ(Filas(grupos), (QStringList{QStringLiteral("57"), QStringLiteral("58"), QStringLiteral("59")}));
    EXPECT_EQ(form->GATablas->RecordCount(), 1);
    // The row is selected again for the second command, which works on the selection in the grid
    // as the first one did.
    form->DBGridGA->SelectRow(0, true);
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    eliminar->Click();
    // The removal reaches the original group of 57 as well as the two copies, as it goes by the
    // group and the customers of the view and not by who received it from the copy.
    EXPECT_EQ(Filas(grupos), QStringList());

    // A second click takes back all of the first: the commands are disabled, the grid accepts
    // changes again and editing is among its options, which multiple selection had taken away.
    seleccion->Click();
    EXPECT_EQ(estado(), QStringLiteral("Selección Múltiple de GA (Desactivada)|||"));
    EXPECT_TRUE(form->DBGridGA->Options() & dgEditing);
}

namespace {

// A key pressed on the form, as its key preview receives it.
void Tecla(TForm *Form, Word Tecla, TShiftState Mayusculas = {})
{
    // The handler is called directly, so the key does not pass through the control that has the
    // focus. The parameter is a copy, and whatever the handler leaves in it is lost to the caller.
    Form->OnKeyDown()(Form, Tecla, Mayusculas);
}

} // namespace

// The form from its menu item with the standard keys: F6 deletes the customer
// with every detail row, F5 starts a new one on "General", Esc abandons it
// with only the rows this window stored.
TEST_F(Clientes, TheStandardKeysDeleteAddAndAbandon)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("GRANTAB")}));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'C')"));
    const char *const detalles[] = {
        "INSERT INTO RECIBO (CodigoCliente, Linea, Periodicidad) VALUES (57, 1, 'Mensual')",
        "INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion) VALUES (57, 'Envio', 'A')",
        "INSERT INTO VENCIMTO (CodigoCliente, DesdeVencimiento) VALUES (57, '2024-08-01')",
        "INSERT INTO CENTRO (CodigoCliente, CodigoCentro) VALUES (57, 'C1')",
        "INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre) VALUES ('CLIENTE', '57', '1', 'A')",
        "INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '57', 'NORTE')",
    };
    for (const char *fila : detalles)
        Empresa(QString::fromUtf8(fila));
    // One digit for each table, joined in a fixed order: 111111 before and 000000 after. A failure
    // shows by its position which table was left with rows.
    const auto cuenta = [this] {
        QStringList filas;
        for (const char *tabla : {"RECIBO", "DIRCCION", "VENCIMTO", "CENTRO", "CONTACTO", "GRANTAB"})
            filas << Filas(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(tabla));
        return filas.join(QString());
    };
    ASSERT_EQ(cuenta(), QStringLiteral("111111"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    Tecla(form, vk::VK_F6);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(cuenta(), QStringLiteral("000000"));

    // Another page is put in front first; otherwise the form would be on "General" already and the
    // check after F5 would prove nothing.
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagExpedicion")));
    Tecla(form, vk::VK_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->Pagina(QStringLiteral("PaginaGeneral")));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Origen"))->AsString(), QStringLiteral("Nacional"));
    Poner("Nombre", QStringLiteral("Nuevo"));
    // The customer table is empty after the deletion, so the new customer has number 1. The
    // foreign row below uses that same number on purpose, so the two addresses differ just in who
    // stored them.
    form->EditCodigo->setText(QStringLiteral("1"));
    form->DirAlternativa->Append();
    form->DirAlternativa->FieldByName(QStringLiteral("CodigoDireccion"))->SetAsString(QStringLiteral("PROPIA"));
    form->DirAlternativa->Post();
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion) VALUES (1, 'Envio', "
                           "'AJENA')"));
    form->pbCancelar->SetFocus();
    // Escape ends the insert and removes PROPIA, posted by this window. AJENA belongs to the same
    // customer number and stays.
    Tecla(form, vk::VK_ESCAPE);
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoDireccion FROM DIRCCION")), QStringList{QStringLiteral("AJENA")});
}

// A customer its order, note and invoice name stays, with its details: the
// refusal says which documents.
TEST_F(Clientes, ACustomerTheDocumentsNameIsNotDeleted)
{
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("DIRCCION"), QStringLiteral("PEDIDO"), QStringLiteral("ALBARAN"), QStringLiteral("FACTURA")}));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'C')"));
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion) VALUES (57, 'Envio', 'A')"));
    // One document of each kind with a different number, 3, 4 and 5, so that the message shows
    // whether each number is put with its own kind.
    Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente) VALUES (3, 57)"));
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (4, 57)"));
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, CodigoCliente) VALUES (5, 57)"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    Tecla(form, vk::VK_F6);
    // Two notices in this order: first the reason with the documents, then the general refusal
    // that any failed deletion gives. The confirmation was answered with SI, so it is the
    // documents that stop it.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).join(u'|'),
              QStringLiteral("¡No es posible eliminar el registro porque lo utilizan estos documentos: Pedido 3, "
                             "Albarán 4, Factura 5!|¡ Este registro no puede eliminarse !"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DIRCCION")), QStringList{QStringLiteral("1")});
}

// A user with "Solo Lectura" on the customer master sees the customers and changes nothing.
TEST_F(Clientes, ReadOnlyAccessAcceptsNoChange)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente')"));
    Empresa(QStringLiteral("INSERT INTO RECIBO (CodigoCliente, Linea, Periodicidad) VALUES (57, 1, 'Mensual')"));
    // The right is granted by the name of the program and must be in the user's record before the
    // form is opened, since the form sets its tables to read-only from it.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'"),
            {QStringLiteral("Maestro de Clientes")});
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // What would change the customer is refused by its read-only tables (the
    // refusal reaches the user as any event's error does).
    const std::function<void()> intentos[] = {
        [this] { Tecla(form, vk::VK_F5); },
        [this] {
            // The answer is ready in case F6 asks for confirmation, so the deletion is stopped by
            // the access right and not by a question left without an answer.
            mensajes.Respuestas = {QStringLiteral("SI")};
            Tecla(form, vk::VK_F6);
        },
        [this] { form->pbCalcular_IBANClick(nullptr); },
        [this] { form->Table1->Edit(); },
        [this] { form->Recibo->Edit(); },
        [this] { form->DirAlternativa->Append(); },
        [this] { form->DBGridRecibosEnter(form->DBGridRecibos); },
    };
    for (const auto &intento : intentos) {
        // The attempts are called directly and a refusal may come out as an exception, which a
        // running form would show as a message. Either way of refusing is accepted; what counts
        // are the states checked after it, which must hold before the next attempt begins.
        try {
            intento();
        } catch (const std::exception &) {
        }
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(form->Recibo->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(form->DirAlternativa->State(), TDataSetState::dsBrowse);
    }
    // The states alone would not reveal a change that was stored at once, so the customer, its
    // empty IBAN and its receipt line are compared in the database too.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, Nombre, ifnull(CodigoIBAN, '') FROM CLIENTE")),
              QStringList{QStringLiteral("57|Cliente|")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM RECIBO")), QStringList{QStringLiteral("1")});
}

// A duplicate is a new customer filled from an old one. Descriptive data are copied, but the
// values that a new customer takes by default replace the copied ones, and the ledger account is
// left empty because it belongs to the original.
TEST_F(Clientes, ADuplicateCopiesAllButTheNumberTheDefaultsAndTheAccount)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Poblacion, Origen, Tarifa, ModalidadIVA, "
                           "DtoComercial, CuentaContable, CopiasFactura) VALUES (57, 'Original', 'Soria', "
                           "'Extracomunitario', 3, 'Exento', 10, '4300000057', 4)"));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({57}));
    // Ctrl+F5 switches duplication on; F5 then adds the copy.
    Tecla(form, vk::VK_F5, ssCtrl);
    Tecla(form, vk::VK_F5);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    // The original has values different from the defaults: origin Extracomunitario, rate 3, exempt
    // from VAT and 4 invoice copies. Getting Nacional, 1, Normal and 1 proves that the defaults
    // are applied after the copy. The number is the next one, 58.
    const std::pair<const char *, const char *> valores[] = {
        {"Codigo", "58"},           {"Nombre", "Original"}, {"Poblacion", "Soria"},
        {"DtoComercial", "10"},     {"Origen", "Nacional"}, {"Tarifa", "1"},
        {"ModalidadIVA", "Normal"}, {"CopiasFactura", "1"}, {"CuentaContable", ""}};
    for (const auto &[campo, valor] : valores)
        EXPECT_EQ(form->Table1->FieldByName(QString::fromUtf8(campo))->AsString(), QString::fromUtf8(valor)) << campo;
    form->pbCancelarClick(nullptr);
}

// With ValidarEntidadSucursal set to SI, leaving the branch looks up the pair of bank and branch
// in ENTIDAD. The function returns whether the user may go on: true when the pair exists or has
// just been created, false when its creation is declined.
TEST_F(Clientes, AnUnknownBranchIsCreatedOnlyWhenAnsweredYes)
{
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, ValidarEntidadSucursal) VALUES (1, 'SI')"));
    ModuloDatos->ParamGenerales->Refresh();
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    Poner("CodigoEntidad", QStringLiteral("0049"));
    Poner("CodigoSucursal", QStringLiteral("0001"));
    TControl *sucursal = form->ControlCampo(QStringLiteral("CodigoSucursal"));
    const QString pregunta = QStringLiteral("No existe la Entidad/Sucursal Bancaria. ¿Desea crearla ahora?");
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_FALSE(form->ValidarEntidadBancaria(sucursal));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ENTIDAD")), QStringList{QStringLiteral("0")});
    // "SI" opens the bank's record on the pair, which the data viewer accepts.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The offer goes to the hook of the fixture, which accepts because aceptarOferta is still
    // true. The new row holds both codes from the customer's record, though the control passed in
    // is the branch's.
    EXPECT_TRUE(form->ValidarEntidadBancaria(sucursal));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoEntidad, CodigoSucursal FROM ENTIDAD")),
              QStringList{QStringLiteral("0049|0001")});
    // A known branch asks nothing.
    mensajes.Mostrados.clear();
    // The row created in the step before now answers the lookup, so the function returns true
    // without a question. It also shows that the creation was stored and not just kept in memory.
    EXPECT_TRUE(form->ValidarEntidadBancaria(sucursal));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    form->pbCancelarClick(nullptr);
}

// Printing from a web user's window opens the listing with that user as both ends of the range.
// The result is checked in the text of the PDF, and it is listed twice from the same window
// because rows left over from the first run would appear again in the second.
TEST_F(Clientes, TheConfidentialDocumentListsTheUsersOfItsRangeOnceEachTime)
{
    // The program that takes the text out of the PDF is a requirement of the test. Checking it
    // here gives a clear failure, instead of empty texts at the end.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("WEBUSER"), QStringLiteral("IMPRESO")}));
    // CL5 is the beginning of CL57 and CL58 comes right after it, so a range compared loosely
    // would let one of them in. The keys drop the first two letters and put a K in front: K5, K57
    // and K58.
    for (const char *usuario : {"CL5", "CL57", "CL58"})
        Empresa(QStringLiteral("INSERT INTO WEBUSER (CodigoUsuarioWeb, ClaveAccesoWeb, Categoria) VALUES (?, ?, "
                               "'Normal')"),
                {QString::fromUtf8(usuario), QStringLiteral("K") + QString::fromUtf8(usuario).mid(2)});
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) "
                           "VALUES ('WEB', 'Documento', 'Doc.Usuario Web', 'Grafico', 'A4', ?)"),
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;CodigoUsuarioWeb\r\nCamp=10;20;0;ClaveAccesoWeb")});
    PropietarioFicha().CodigoUsuarioWeb = QStringLiteral("CL57");
    auto *usuario =
        dynamic_cast<TfGENEWUSR *>(ClaseFormRegistrada(QStringLiteral("fGENEWUSR"))(&TApplicationRegistry::Instance()));
    ASSERT_NE(usuario, nullptr);
    QTemporaryDir carpeta;
    const QString pdf = carpeta.filePath(QStringLiteral("documento.pdf"));
    QStringList textos, rangos;
    TModalScript guion;
    // The script runs while the listing is open as a modal window, and the call that opens it
    // returns when the script has finished. The texts and ranges are therefore collected here and
    // compared outside.
    guion.Answer([&](TForm &f) {
        auto &listado = dynamic_cast<TfGENELDWE &>(f);
        rangos << listado.DesdeUsuarioWeb->Text() + u'-' + listado.HastaUsuarioWeb->Text();
        // The output is sent to a file instead of a printer and the preview is switched off, as it
        // would open a further window that this script does not answer.
        listado.SetImpresoraIncondicional(QStringLiteral("PDF:") + pdf);
        listado.VisualizacionPrevia->SetChecked(false);
        for (int vez = 0; vez < 2; ++vez) {
            // Without removing the file, a second listing that wrote nothing would pass with the
            // text of the first.
            QFile::remove(pdf);
            listado.pbListarClick(nullptr);
            textos << SalidaPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        }
    });
    usuario->pbImprimir_DocumentoClick(nullptr);
    ASSERT_EQ(guion.Shown().size(), 1u);
    EXPECT_EQ(guion.Shown()[0].Caption, QStringLiteral("Listado de Documento Confidencial de Usuario Web"));
    EXPECT_EQ(rangos, QStringList{QStringLiteral("CL57-CL57")});
    ASSERT_EQ(textos.size(), 2);
    for (const QString &texto : textos) {
        // User and key must appear exactly once in each of the two texts. A count of 2 in the
        // second would mean that the rows of the first listing were still there.
        EXPECT_EQ(texto.count(QStringLiteral("CL57")), 1) << texto.toStdString();
        EXPECT_EQ(texto.count(QStringLiteral("K57")), 1) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("CL58")));
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    if (usuario->Table1->State() != TDataSetState::dsBrowse)
        usuario->pbCancelarClick(nullptr);
    usuario->Free();
}

namespace {

constexpr int ContactosPorProceso = 15;

// Contacts of customer 57 saved one by one through their window, each code Prefijo + n.
void GrabarContactos(const QString &Prefijo)
{
    PropietarioFicha().Tabla = QStringLiteral("CLIENTE");
    PropietarioFicha().Clave = QStringLiteral("57");
    auto *contactos =
        dynamic_cast<TfGENECONT *>(ClaseFormRegistrada(QStringLiteral("fGENECONT"))(&TApplicationRegistry::Instance()));
    ASSERT_NE(contactos, nullptr);
    for (int i = 0; i < ContactosPorProceso; ++i) {
        contactos->AgregarClick(nullptr);
        // The prefix separates the codes of the two processes, such as P0 and H0, so that a
        // refusal cannot come from equal contact codes and the numbering is all they compete for.
        contactos->Table1->FieldByName(QStringLiteral("CodigoContacto"))->SetAsString(Prefijo + QString::number(i));
        contactos->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Persona"));
        contactos->GrabarDatos();
        // Saving may leave the table off browsing, and the next AgregarClick must start from a
        // settled record, so what is left open is cancelled.
        if (contactos->Table1->State() != TDataSetState::dsBrowse)
            contactos->pbCancelarClick(nullptr);
    }
    contactos->Free();
}

} // namespace

// The other workstation of the test below: this program run again on its folder.
TEST_F(Clientes, SegundoPuestoContactos)
{
    SOLO_SEGUNDO_PUESTO();
    GrabarContactos(SegundoPuesto::Modo());
}

TEST_F(Clientes, TwoWorkstationsSavingContactsNeverShareACode)
{
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente Uno')"));
    // The second process starts before this one begins to save, so that the two overlap. It is
    // given the same folder, because the numbers can clash just when both work on the same
    // database.
    SegundoPuesto otro(QStringLiteral("Clientes.SegundoPuestoContactos"), Carpeta(), QStringLiteral("H"));
    GrabarContactos(QStringLiteral("P"));
    // The count below must wait until the other process has ended. Its output goes into the
    // failure message, since its own assertions are not seen here otherwise.
    EXPECT_EQ(otro.Esperar(), 0) << otro.Salida().toStdString();
    // Two processes with 15 contacts each give 30|30|1|30: thirty rows, thirty different numbers,
    // the lowest 1 and the highest 30. A shared number would lower the second figure, and a save
    // lost or numbered twice would break the agreement between the count and the highest.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Codigo), MIN(Codigo), MAX(Codigo) FROM CONTACTO "
                                   "WHERE CodigoTabla = '57'")),
              QStringList{QStringLiteral("%1|%1|1|%1").arg(2 * ContactosPorProceso)});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}
