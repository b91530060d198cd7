// The quotation form on the program's main window, opened by the menu's
// name: F5 numbers a quotation past the web block, the customer brings its
// defaults, a line posts with its amount and the totals show; a series that
// does not exist is refused; the quotation goes with its lines, also inside
// an open unit of work; navigation says where it ends.
#include "OfertasFixture.h"

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/datos/BusquedaGrabada.h>
#include <support/ventanas/NegocioFixture.h>
#include <support/ventanas/TecladoRejilla.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/RegistroModulos.h>
#include <genew/lists/DialogosGenericos.h>
#include <genew/lists/Geneexpr.h>
#include <genew/lists/Genesele.h>
#include <genew/lists/Genevmem.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genebusg.h>
#include <orders/MDPedidos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/DocumentoOferta.h>
#include <quotations/Oclicvis.h>
#include <quotations/Oclildof.h>
#include <quotations/Oclilvis.h>
#include <quotations/Oclimaux.h>
#include <quotations/Oclimodu.h>
#include <quotations/Ocliofer.h>
#include <quotations/Oclivisi.h>
#include <quotations/RegistroOfertas.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture of the quotation form's tests. It opens the form by its registered name with two
// quotations of three lines each, and the tests then drive it through its public handlers, its
// datasets (Table1 the header, Table2 the lines) or real key events. Results are mostly read back
// by SQL, and the messages shown are compared as lists.
class OclioferTest : public NegocioFixture
{
protected:
    // Forms and data modules are created later by registered name, so the registrations have to be
    // in place before SetUp calls LlamarPrograma. The order module TMDPedidos is registered
    // singly, with a factory that passes the owner on.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfertas();
        RegistrarModuloDatos(QStringLiteral("TMDPedidos"), [](TComponent *AOwner) { return new TMDPedidos(AOwner); });
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp would only return from that function; the macro
        // also stops this one, so nothing below runs on a half-built environment.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"), QStringLiteral("PARAOCLI"),
                                        QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("SERIE"),
                                        QStringLiteral("LPEDIDO"), QStringLiteral("MONEDA")}));
        // Several expected totals rest on this data. The customer's 10% discount turns a 100.00
        // line into a base of 90.00, and currency 1 has rate 1, so amounts need no conversion.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, DtoComercial, CodigoFPago, CodigoMoneda) VALUES (1, 'Uno', 10, "
                "1, 1)");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (1, 'EURO', 'EUR', 1, "
                "2)");
        // Inserted only when missing, so the UPDATE that follows has a row to change. The web
        // block is 1 to 999, and the open ParamGenerales table must be refreshed to see limits
        // written by SQL.
        Empresa("INSERT INTO PARAGENE (IdRegistro) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM PARAGENE)");
        Empresa("UPDATE PARAGENE SET RangoOfertasWebDesde = 1, RangoOfertasWebHasta = 999");
        ModuloDatos->ParamGenerales->Refresh();
        for (int numero : {1000, 1001}) {
            Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, CodigoMoneda, Cambio, EstadoGlobal) VALUES (?, "
                    "1, 1, 1, 'Ofertada')",
                    {numero});
            for (int linea : {1, 2, 3})
                Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Cantidad, Estado) VALUES (?, ?, "
                        "'A', 1, 'Ofertada')",
                        {numero, linea});
        }
        // LlamarPrograma hands the form back through abierto. The dynamic cast gives null if
        // another class was opened, which the ASSERT turns into a stop.
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIOFER")), abierto, QStringLiteral("fOCLIOFER"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfOCLIOFER *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(MDOfertas, nullptr);
        mensajes.Mostrados.clear();
    }
    // Quotations and lines counted in the database as one text, such as 2/6, so a single
    // comparison shows whether header and lines changed together.
    QString Filas()
    {
        return EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM OFERTA").toString() + u'/' +
               EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM LOFERTA").toString();
    }
    // Field of the line the form is on; a test has to place Table2 (FindKey, First) before reading
    // or setting it. It looks form up on each call, so it follows a form opened again.
    TField *Linea(const char *Campo) { return form->Table2->FieldByName(QString::fromLatin1(Campo)); }
    // Routes on, a process centre, two articles, and quotation 1001's lines priced at cost.
    void DatosRutas()
    {
        // These figures carry the route tests: half an hour at the centre's rate of 40 costs 20,
        // and three TORN at a standard price of 2 cost 6.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                QStringLiteral("COMPOAUX"), QStringLiteral("MARGNAUX"), QStringLiteral("PROCESO")}));
        Empresa("INSERT INTO PARAOCLI (IdRegistro, RutasAuxiliaresActivadas, TipoPrecioRutasAuxiliares, Beneficio) "
                "VALUES (1, 'SI', 'Standard', 0)");
        Empresa("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES ('C1', 'Corte', 40)");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, PrecioStandard) VALUES ('A', 'Armario', 0), ('TORN', "
                "'Tornillo', 2)");
        // Lines priced as Costo take their price from the route's cost, which is what lets the
        // tests watch Precio move with PrecioCosto.
        Empresa("UPDATE LOFERTA SET TipoPrecio = 'Costo' WHERE NumeroOferta = 1001");
    }
    // The form opened again, with routes on, on quotation 1001's first line.
    void AbrirConRutas()
    {
        DatosRutas();
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIOFER")), abierto, QStringLiteral("fOCLIOFER"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfOCLIOFER *>(abierto);
        ASSERT_NE(form, nullptr);
        form->Table2->First();
    }
    // A new route row posted as typed; the empty row offered after it is let go.
    static void GrabarNueva(TDataSet *Tabla)
    {
        // After Post the form is expected to be inserting again, on a row nobody has typed in.
        // That row must be cancelled, or the next step would work on it in place of the saved one.
        Tabla->Post();
        ASSERT_EQ(Tabla->State(), TDataSetState::dsInsert) << Tabla->Name().toStdString();
        EXPECT_FALSE(Tabla->Modified());
        Tabla->Cancel();
    }
    // The column of Campo made the grid's current one.
    static void Columna(TDBGrid *Rejilla, const QString &Campo)
    {
        // The index is searched by field name, so tests do not depend on the column order. An
        // unknown name leaves the selection alone and the ASSERT reports it.
        for (int i = 0; i < Rejilla->Columns().Count(); ++i)
            if (Rejilla->Columns().Items(i)->FieldName() == Campo)
                Rejilla->SetSelectedIndex(i);
        ASSERT_EQ(Rejilla->SelectedField()->FieldName(), Campo);
    }
    TfOCLIOFER *form = nullptr;
};

// The route-document listing as production will have it: it takes the
// ranges it is given and notes them when shown.
class TfPRUEBAPRODLDRA : public TForm
{
public:
    // Builds the class description once, on the first call. Each of the six names becomes a
    // property whose getter and setter work on the Rangos map, so ranges passed by property name
    // are kept as text. The lambdas copy propiedad, since the loop variable is gone when they run.
    static const TMetaClass &StaticMetaClass()
    {
        static const TMetaClass meta = [] {
            TMetaClass m(QStringLiteral("TfPRUEBAPRODLDRA"), &TForm::StaticMetaClass());
            for (const char *nombre : {"DesdeDocumentoRutaAux", "HastaDocumentoRutaAux", "DesdeArticuloRutaAux",
                                       "HastaArticuloRutaAux", "DesdeRutaAux", "HastaRutaAux"}) {
                const QString propiedad = QString::fromLatin1(nombre);
                m.Property(
                    propiedad,
                    [propiedad](const TComponent &F) {
                        return QVariant(static_cast<const TfPRUEBAPRODLDRA &>(F).Rangos.value(propiedad));
                    },
                    [propiedad](TComponent &F, const QVariant &V) {
                        static_cast<TfPRUEBAPRODLDRA &>(F).Rangos[propiedad] = V.toString();
                    });
            }
            return m;
        }();
        return meta;
    }
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }
    explicit TfPRUEBAPRODLDRA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRODLDRA")) {}
    QMap<QString, QString> Rangos;
};

} // namespace

// Follows one quotation from its new number to its stored line and totals. The steps build on each
// other: the key is accepted first, then the customer, then entering the grid posts the header,
// and only then is a line inserted.
TEST_F(OclioferTest, ANewQuotationWithALine)
{
    EXPECT_EQ(form->Caption(), QStringLiteral("Introducción de Ofertas a Clientes"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 1001); // opened on the last quotation
    form->pbSiguienteClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Está Vd. en el último registro")});

    form->AgregarDocumentoClick(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("1002"));
    // A number typed inside the web block is refused.
    mensajes.Mostrados.clear();
    // The block set up is 1 to 999, so 500 lies inside it. Leaving the key box shows the message
    // and throws EAbort; the insert then goes on with 1002 typed back and accepted.
    form->EditCodigo->setText(QStringLiteral("500"));
    EXPECT_THROW(form->CampoClaveDocumentoExit(nullptr), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No puede utilizar el número de oferta actual porque está "
                                                            "reservado para Ofertas Web. Cambie el dato por favor.")});
    form->EditCodigo->setText(QStringLiteral("1002"));
    form->CampoClaveDocumentoExit(nullptr);
    // The code is put into both the box and the field, as no keystroke carries it from one to the
    // other here. The exit handler then brings the customer's name and 10% discount into the
    // header.
    form->EditCodigoCliente->setText(QStringLiteral("1"));
    form->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
    form->EditCodigoClienteExit(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Uno"));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("DtoComercial"))->AsString(), QStringLiteral("10"));
    // Entering the date box leaves the validity date filled, without the user typing it.
    form->EditFechaOfertaEnter(nullptr);
    EXPECT_FALSE(form->Table1->FieldByName(QStringLiteral("FechaValidez"))->IsNull());

    // Entering the lines saves the header and starts the first line; codes and texts keep their quotes.
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES (?, ?)",
            {QStringLiteral("O'NEIL"), QStringLiteral("Tubo")});
    form->DBGrid1Enter(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Linea("Linea")->AsInteger(), 1);
    EXPECT_EQ(Linea("TipoPrecio")->AsString(), QStringLiteral("Tarifa"));
    // The quotes in the code and the text would break an SQL statement built by joining strings,
    // so reading both back unchanged shows that they went through whole.
    Linea("CodigoArticulo")->SetAsString(QStringLiteral("O'NEIL"));
    Linea("Descripcion")->SetAsString(QStringLiteral("Tubo 1/2\" 'inox'"));
    // 10 units at 10 give an Importe of 100.00. The customer's 10% leaves 90.00, VAT at 21% adds
    // 18.90, and the footer shows 108,90 with a decimal comma.
    Linea("Cantidad")->SetAsInteger(10);
    Linea("Precio")->SetAsInteger(10);
    Linea("PorcentajeIVA")->SetAsInteger(21);
    form->Table2->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT Descripcion FROM LOFERTA WHERE NumeroOferta = 1002").toString(),
              QStringLiteral("Tubo 1/2\" 'inox'"));
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoArticulo FROM LOFERTA WHERE NumeroOferta = 1002").toString(),
              QStringLiteral("O'NEIL"));
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoCliente FROM LOFERTA WHERE NumeroOferta = 1002").toInt(), 1);
    // A delivery date never given is stored as the zero date and shows empty.
    EXPECT_EQ(EscalarEmpresa("SELECT CONVERT(VARCHAR(10), FechaEntrega, 103) FROM LOFERTA WHERE NumeroOferta = 1002")
                  .toString(),
              QStringLiteral("30/12/1899"));
    EXPECT_EQ(Linea("FechaEntrega")->DisplayText(), QString());
    EXPECT_EQ(Linea("FechaEntrega")->Text(), QString());
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Importe FROM LOFERTA WHERE NumeroOferta = 1002"))
                  ->Rescaled(2)
                  .ToString(),
              QStringLiteral("100.00"));
    EXPECT_EQ(form->EditTotalOferta->Caption(), QStringLiteral("108,90"));
    EXPECT_EQ(form->EditEstadoGlobal->Caption(), QStringLiteral("Ofertada"));
    EXPECT_EQ(form->TotalesOferta.BaseImponible.Rescaled(2).ToString(), QStringLiteral("90.00"));
}

TEST_F(OclioferTest, AnUnknownSeriesIsRefused)
{
    // Together the two statements switch series on whether or not PARAOCLI has a row: the first
    // changes an existing one, the second adds it when there is none.
    Empresa("UPDATE PARAOCLI SET Series = 'SI'");
    Empresa("INSERT INTO PARAOCLI (IdRegistro, Series) SELECT 1, 'SI' WHERE NOT EXISTS (SELECT 1 FROM PARAOCLI)");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (12, 6)");
    form->AgregarDocumentoClick(nullptr);
    // With series on, the key box first asks for a series and not a number; once a valid one is
    // left, the label changes back to N.Oferta and the box holds the number.
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("Serie"));
    form->EditCodigo->setText(QStringLiteral("99"));
    EXPECT_THROW(form->CampoClaveDocumentoExit(nullptr), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No existe la Serie !")});
    // A series whose last number is taken is full, not missing.
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos) VALUES (13, 4)");
    // Series 13 with 4 digits runs up to 1399. Taking that number leaves none, and the message
    // differs from that of a series that is not defined.
    Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente) VALUES (1399, 1)");
    mensajes.Mostrados.clear();
    form->EditCodigo->setText(QStringLiteral("13"));
    EXPECT_THROW(form->CampoClaveDocumentoExit(nullptr), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡La serie ha agotado su numeración!")});
    form->EditCodigo->setText(QStringLiteral("12"));
    // Series 12 with 6 digits has no quotations yet, so its first number is 120001. The insert is
    // still open and is cancelled at the end.
    form->CampoClaveDocumentoExit(nullptr);
    EXPECT_EQ(form->EditCodigo->text(), QStringLiteral("120001"));
    EXPECT_EQ(form->LabelClave->Caption(), QStringLiteral("N.Oferta"));
    form->pbCancelarDocumentoClick(nullptr);
}

TEST_F(OclioferTest, AQuotationGoesWithItsLinesOrNotAtAll)
{
    ASSERT_TRUE(form->Table1->FindKey({1000}));
    // Answering NO must leave both tables whole, and the question warns that the lines go too.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?")});

    // Inside an open unit of work the lines go with the header, and only its commit keeps it.
    ASSERT_TRUE(IniciarTransaccion());
    // The form deletes within the transaction opened here, so it must not commit by itself.
    // Finishing without changes brings back the header and its three lines: 2/6 again.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    ASSERT_TRUE(FinalizarTransaccionSinCambiosSinConfirmar());
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    // Rereads the header table, since the deletion was undone in the database and not through this
    // dataset.
    form->Table1->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({1000}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("1/3"));
    EXPECT_EQ(EscalarEmpresa("SELECT MIN(NumeroOferta) FROM LOFERTA").toInt(), 1001);
}

// Double click on the header's shipping address and contact boxes: the
// customer's address copied whole, the contact's name read by its key.
TEST_F(OclioferTest, TheHeaderSearchesCopyTheAddressAndTheContact)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("DIRCCION"), QStringLiteral("CONTACTO")}));
    Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, Direccion, Poblacion) VALUES "
            "(1, 'Envio', 2, 'Almacén Norte', 'Calle O''Neil 5', 'Bilbao')");
    Empresa("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto, Nombre) VALUES ('CLIENTE', '1', '3', "
            "'Ana Ruiz')");
    // BusquedaGrabada answers a record search without a window: it returns the key in Clave and
    // notes each call in Llamadas as table=preset. An empty Clave means that the user cancelled.
    BusquedaGrabada busqueda;
    const auto dobleClic = [this](const char *Campo) {
        form->BuscarDatosDBEdit(form->ControlCampo(QString::fromLatin1(Campo)));
    };
    // The key follows the address row's own: customer, type and address code. The contact's is the
    // table name, the customer as text and the contact code.
    busqueda.Clave = {QStringLiteral("1"), QStringLiteral("Envio"), QStringLiteral("2")};
    form->BuscarDatosDBEdit(form->EditCodigoDireccion);
    busqueda.Clave = {QStringLiteral("CLIENTE"), QStringLiteral("1"), QStringLiteral("3")};
    dobleClic("PersonaContacto");
    EXPECT_EQ(busqueda.Llamadas, (QStringList{QStringLiteral("DIRCCION="), QStringLiteral("CONTACTO=")}));
    // The searches leave the header in edit state with the values copied; the test stores them
    // with its own Post.
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    form->Table1->Post();
    QStringList cabecera;
    for (const char *campo : {"CodigoDireccionEnvio", "Nombre", "Direccion", "Poblacion", "PersonaContacto"})
        cabecera << EscalarEmpresa(QStringLiteral("SELECT ") + QLatin1String(campo) +
                                   QStringLiteral(" FROM OFERTA WHERE NumeroOferta = 1001"))
                        .toString();
    EXPECT_EQ(cabecera.join(u'|'), QStringLiteral("2|Almacén Norte|Calle O'Neil 5|Bilbao|Ana Ruiz"));
    // A cancelled search changes nothing.
    busqueda.Clave.clear();
    dobleClic("PersonaContacto");
    form->Table1->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT PersonaContacto FROM OFERTA WHERE NumeroOferta = 1001").toString(),
              QStringLiteral("Ana Ruiz"));

    // The selector lists the customer's shipping addresses, read again on
    // entering it; the one chosen is copied into the header.
    Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, Direccion, Poblacion) VALUES "
            "(1, 'Envio', 1, 'Central', 'Plaza Mayor 1', 'Vitoria'), (1, 'Factura', 3, 'X', 'Y', 'Z'), "
            "(2, 'Envio', 4, 'Otro', 'Otra', 'Otra')");
    // Closing the address table first proves that entering the box reads it again. Of the rows now
    // stored, only the two of customer 1 with type Envio belong in the list; the invoice address
    // and the other customer's are left out.
    form->Direccion->Close();
    form->EditCodigoDireccion->OnEnter()(form->EditCodigoDireccion);
    ASSERT_EQ(form->EditCodigoDireccion->count(), 2);
    EXPECT_EQ(form->EditCodigoDireccion->currentText(), QStringLiteral("Calle O'Neil 5"));
    // activated is the signal Qt sends for a choice made by the user; changing the index from code
    // would not send it. Entry 0 is address 1, so the code, name and town in the header all
    // change.
    emit form->EditCodigoDireccion->activated(0);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    form->Table1->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoDireccionEnvio + '|' + Nombre + '|' + Poblacion FROM OFERTA WHERE "
                             "NumeroOferta = 1001")
                  .toString(),
              QStringLiteral("1|Central|Vitoria"));
    EXPECT_EQ(form->EditCodigoDireccion->currentText(), QStringLiteral("Plaza Mayor 1"));
}

// The "Márgenes" page offers margins of quotations only; its button builds
// the quotation's own margin rows from the code when it has none and opens
// them; worked out over the quotation's totals they add to its total. The
// lines' route margins are neither shown nor summed.
TEST_F(OclioferTest, TheHeaderMarginsAreTheQuotationsOwnRows)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MARGNAUX"), QStringLiteral("MARGEN"), QStringLiteral("LMARGEN")}));
    // M1 is for quotations and M2 for routes, so the list must offer one entry. M1 has three rows:
    // twice the variable, a twentieth of the total, and an expression with no right-hand operand,
    // which cannot be worked out.
    Empresa("INSERT INTO MARGEN (CodigoMargen, Descripcion, Tipo) VALUES ('M1', 'Margen de oferta', 'Oferta'), "
            "('M2', 'Margen de ruta', 'Ruta')");
    Empresa("INSERT INTO LMARGEN (CodigoMargen, Linea, Descripcion, Expresion) VALUES (?, 1, 'Doble', "
            "'VARIABLE*2'), (?, 2, 'Cinco por ciento', 'TotalOferta/20'), (?, 3, 'Erróneo', 'Subtotal/')",
            {QStringLiteral("M1"), QStringLiteral("M1"), QStringLiteral("M1")});
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Variable, Expresion, Resultado) VALUES "
            "('1001/1', 1, 'De la línea', 0, '1000', 1000)");
    Empresa("UPDATE OFERTA SET CodigoMargen = 'M1' WHERE NumeroOferta = 1001");
    // One line of 1500 without VAT makes the total 1.500,00, which the margin expressions below
    // start from.
    Empresa("UPDATE LOFERTA SET Importe = 1500, PorcentajeIVA = 0 WHERE NumeroOferta = 1001 AND Linea = 1");
    // Both tables are open while SQL changes their rows, so they are reread before the form is
    // used.
    for (const char *tabla : {"TablaDescripcionMargen", "Table1"})
        TModuloDatos::RefrescarTabla(dynamic_cast<TQVNTable *>(form->FindComponent(QString::fromLatin1(tabla))));
    ASSERT_TRUE(form->Table1->FindKey({1001}));
    form->MostrarTotales();
    auto *margenes = dynamic_cast<TDBLookupComboBox *>(form->FindComponent(QStringLiteral("EditCodigoMargen")));
    ASSERT_NE(margenes, nullptr);
    EXPECT_EQ(margenes->count(), 1);
    EXPECT_EQ(margenes->currentText(), QStringLiteral("Margen de oferta"));
    EXPECT_EQ(form->EditTotalOferta->Caption(), QStringLiteral("1.500,00"));

    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    QStringList filas;
    QString total;
    {
        TModalScript guion;
        // The answer has to be queued before the button is clicked, because Click returns only
        // when the modal form has closed. It runs while that form is open, so results are copied
        // to filas and total for checking afterwards.
        guion.Answer([&](TForm &Ventana) {
            auto *maux = dynamic_cast<TfOCLIMAUX *>(&Ventana);
            ASSERT_NE(maux, nullptr);
            EXPECT_EQ(maux->EditNumeroOferta->Text(), QStringLiteral("1001"));
            EXPECT_EQ(maux->EditCodigoMargen->Text(), QStringLiteral("M1"));
            EXPECT_EQ(maux->EditTotalMargenes->Caption(), QString());
            ASSERT_EQ(maux->Table1->RecordCount(), 3);
            maux->Table1->First();
            maux->Table1->Edit();
            // Variable 10 makes row 1 give 10*2 = 20, row 2 is 1500/20 = 75, and the faulty
            // expression of row 3 counts as 0. They add up to 95,00, which takes the quotation to
            // 1.595,00.
            maux->Table1->FieldByName(QStringLiteral("Variable"))->SetAsInteger(10);
            maux->Table1->Post();
            maux->pbActualizar->Click();
            for (maux->Table1->First(); !maux->Table1->Eof(); maux->Table1->Next())
                filas << maux->Table1->FieldByName(QStringLiteral("Linea"))->AsString() + u'=' +
                             maux->Table1->FieldByName(QStringLiteral("Resultado"))->AsString();
            total = maux->EditTotalMargenes->Caption();
            Captura(maux, "fOCLIMAUX");
            Ventana.Close();
        });
        form->pbAccederA_Margenes->Click();
        EXPECT_EQ(guion.Pending(), 0);
    }
    // The first question belongs to building the rows from the margin code, the second to working
    // them out; each takes one of the two queued answers.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              (QStringList{QStringLiteral("¿Desea actualizar los márgenes de la ruta auxiliar?"),
                           QStringLiteral("¿ Desea actualizar los márgenes ?")}));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1=20"), QStringLiteral("2=75"), QStringLiteral("3=0")}));
    EXPECT_EQ(total, QStringLiteral("95,00"));
    EXPECT_EQ(form->EditImporteMargenes->Caption(), QStringLiteral("95,00"));
    EXPECT_EQ(form->EditTotalOferta->Caption(), QStringLiteral("1.595,00"));

    // With rows already there nothing is asked; "NO" to the recalculation changes nothing.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    {
        TModalScript guion;
        guion.Answer([&](TForm &Ventana) {
            auto &maux = dynamic_cast<TfOCLIMAUX &>(Ventana);
            maux.pbActualizar->Click();
            EXPECT_EQ(maux.EditTotalMargenes->Caption(), QStringLiteral("95,00"));
            // A new row takes the number after the highest.
            maux.Table1->Append();
            EXPECT_EQ(maux.Table1->FieldByName(QStringLiteral("Linea"))->AsInteger(), 4);
            EXPECT_EQ(maux.Table1->FieldByName(QStringLiteral("NumeroDocumento"))->AsString().trimmed(),
                      QStringLiteral("1001"));
            maux.Table1->Cancel();
            Ventana.Close();
        });
        form->pbAccederA_Margenes->Click();
        EXPECT_EQ(guion.Pending(), 0);
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{QStringLiteral("¿ Desea actualizar los márgenes ?")});
    EXPECT_EQ(EscalarEmpresa("SELECT Resultado FROM MARGNAUX WHERE NumeroDocumento = '1001/1'").toInt(), 1000);
}

TEST_F(OclioferTest, TheCurrentLineBecomesAnOrderOnce)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PEDIDO"), QStringLiteral("PARAPEDI")}));
    ASSERT_TRUE(form->Table1->FindKey({1001}));
    ASSERT_TRUE(form->Table2->FindKey({1001, 2}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarPedidoYOdenesClick(nullptr);
    // This test sets no manufacturing hook. The launch fails and is reported, yet the order line
    // stays and the quotation line becomes Aceptada: the manufacturing step does not undo the
    // order.
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("No ha sido posible lanzar la Orden de Fabricación de la Línea 2"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroOferta = 1001 AND LineaOferta = 2").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM LOFERTA WHERE NumeroOferta = 1001 AND Linea = 2").toString(),
              QStringLiteral("Aceptada"));

    // What goes with the order is asked once for the form.
    const QString pregunta = QStringLiteral("¿Desea copiar la documentación electrónica de la oferta al pedido?");
    EXPECT_TRUE(mensajes.Textos().contains(pregunta));
    EXPECT_EQ(form->CopiarDescAmpliadaArticulo, QStringLiteral("NO"));
    mensajes.Mostrados.clear();
    ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarPedidoYOdenesClick(nullptr);
    EXPECT_FALSE(mensajes.Textos().contains(pregunta));
    ASSERT_TRUE(form->Table2->FindKey({1001, 2}));

    // Again on the same line: refused, nothing written.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarPedidoYOdenesClick(nullptr);
    EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("La línea 2 ya tiene pedido asociado."));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 2);
}

// Lines selected in the grid, in the order chosen, become one order; the
// route of a line becomes its article's production route before its
// manufacturing order is launched, each launch told apart.
TEST_F(OclioferTest, SelectedLinesBecomeOneOrderAndTheirRoutesProductionRoutes)
{
    AbrirConRutas();
    ASSERT_TRUE(
        ExistenciaTablasOK({QStringLiteral("PEDIDO"), QStringLiteral("PARAPEDI"), QStringLiteral("RUTA"),
                            QStringLiteral("OPERCION"), QStringLiteral("OPERALT"), QStringLiteral("COMPONEN")}));
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    Empresa("UPDATE RUTAAUX SET CodigoRuta = 'R1' WHERE NumeroDocumento = '1001/1'");
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
            "CodigoProceso, Precio) VALUES ('1001/1', 'A', 'R1', 10, 'Interna', 'C1', 40)");
    QList<QPair<int, int>> lanzadas;
    TMDOfertas::Ganchos().LanzarOrdenFabricacion = [&lanzadas](int Pedido, int Linea) {
        lanzadas << qMakePair(Pedido, Linea);
        return Linea == 1 ? 501 : 0;
    };
    // The hook is global and refers to the local list, so the guard removes it however the test
    // ends.
    const auto fin = OnScopeExit([] { TMDOfertas::Ganchos().LanzarOrdenFabricacion = nullptr; });

    form->ActivarDesactivarlaSeleccinMltipledeLneas1Click(nullptr);
    form->DBGridLineas->SelectRow(0, false);
    form->DBGridLineas->SelectRow(2, true);
    form->DBGridLineas->SelectRow(0, true);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarPedidoYOdenesClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 1);
    const int pedido = EscalarEmpresa("SELECT NumeroRegistro FROM PEDIDO").toInt();
    EXPECT_EQ(EscalarEmpresa("SELECT CAST(LineaOferta AS VARCHAR(9)) FROM LPEDIDO ORDER BY Linea").toString() + u'|' +
                  EscalarEmpresa("SELECT CAST(LineaOferta AS VARCHAR(9)) FROM LPEDIDO ORDER BY Linea DESC").toString(),
              QStringLiteral("3|1"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LOFERTA WHERE NumeroOferta = 1001 AND Estado = 'Aceptada'").toInt(),
              2);
    EXPECT_EQ(lanzadas, (QList<QPair<int, int>>{{pedido, 1}, {pedido, 2}}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No ha sido posible lanzar la Orden de Fabricación de la Línea 1")});
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoArticulo + '|' + CodigoRuta FROM RUTA").toString(), QStringLiteral("A|R1"));
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Precio FROM OPERCION")), Decimal());

    // A launched line among the chosen ones: refused, nothing written.
    form->DBGridLineas->SelectRow(0, false);
    form->DBGridLineas->SelectRow(1, true);
    form->DBGridLineas->SelectRow(2, true);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarPedidoYOdenesClick(nullptr);
    EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("La línea 3 ya tiene pedido asociado."));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 1);
}

// PARAOCLI.AgregarPrecioAEspec "SI": a posted line offers its terms to the
// customer-article record, written once and updated only when agreed.
TEST_F(OclioferTest, APostedLineOffersItsTermsToTheCustomerArticleRecord)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIEARTI")}));
    Empresa("INSERT INTO PARAOCLI (IdRegistro, AgregarPrecioAEspec) VALUES (1, 'SI')");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Armario')");
    // The data module keeps the parameters open, so a change made by SQL counts only after this
    // refresh. The same is done below when the option is turned off.
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    const QString pregunta = QStringLiteral("¿Desea generar una especificación para esta línea?");
    const QString existe = QStringLiteral("La especificación ya existe ¿Desea actualizarla con los nuevos valores?");
    // The cases depend on one another. Price 12.5 is offered and declined, so no record exists (-1
    // here); then it is accepted and stored. With a record present a second question follows:
    // refusing it keeps 12.5 against the new 14, agreeing stores 15.
    const struct
    {
        const char *Precio;
        QStringList Respuestas, Preguntas;
        double Guardado;
    } casos[] = {
        {"12.5", {QStringLiteral("NO")}, {pregunta}, -1},
        {"12.5", {QStringLiteral("SI")}, {pregunta}, 12.5},
        {"14", {QStringLiteral("SI"), QStringLiteral("NO")}, {pregunta, existe}, 12.5},
        {"15", {QStringLiteral("SI"), QStringLiteral("SI")}, {pregunta, existe}, 15},
    };
    for (const auto &c : casos) {
        ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
        form->Table2->Edit();
        Linea("Precio")->SetAsString(QString::fromLatin1(c.Precio));
        Linea("Dto1")->SetAsInteger(3);
        mensajes.Mostrados.clear();
        mensajes.Respuestas = c.Respuestas;
        form->Table2->Post();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), c.Preguntas) << mensajes.Textos().join(u'|').toStdString();
        const QVariant guardado =
            EscalarEmpresa("SELECT PrecioVenta FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = 'A'");
        EXPECT_EQ(guardado.isNull() ? -1 : guardado.toDouble(), c.Guardado) << c.Precio;
    }
    EXPECT_EQ(EscalarEmpresa("SELECT DtoLinea1 FROM CLIEARTI").toInt(), 3);

    Empresa("UPDATE PARAOCLI SET AgregarPrecioAEspec = 'NO'");
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
    form->Table2->Edit();
    Linea("Precio")->SetAsInteger(16);
    mensajes.Mostrados.clear();
    form->Table2->Post();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
}

// The customer-article master as the masters module has it: its records in Table1.
class TfPRUEBAFACTECLA : public TForm
{
public:
    static const TMetaClass &StaticMetaClass()
    {
        static const TMetaClass meta(QStringLiteral("TfPRUEBAFACTECLA"), &TForm::StaticMetaClass());
        return meta;
    }
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }
    // Opens CLIEARTI in a component named Table1, so a test can put a record into edit state.
    // Abierto is set here and cleared by the destructor, which gives the test a way to an instance
    // it did not create itself; it points to one instance at a time.
    explicit TfPRUEBAFACTECLA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTECLA"))
    {
        SetFormStyle(TFormStyle::fsMDIChild);
        Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QStringLiteral("CLIEARTI"));
        });
        Table1->Open();
        Abierto = this;
    }
    ~TfPRUEBAFACTECLA() override { Abierto = nullptr; }
    TQVNTable *Table1 = nullptr;
    static inline TfPRUEBAFACTECLA *Abierto = nullptr;
};

// A changed price goes on to the line's order after the customer-article
// step, unless the customer-article master is busy editing a record: then the
// post's handling ends there and the order keeps its price.
TEST_F(OclioferTest, AnEditingCustomerArticleMasterKeepsThePriceFromTheOrders)
{
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("CLIEARTI"), QStringLiteral("PEDIDO"), QStringLiteral("LALBARAN"), QStringLiteral("ALBARAN")}));
    // The test form is registered under the name fFACTECLA before a post can open it; the guard
    // replaces it with an empty class afterwards, so other tests do not meet it.
    RegistrarClaseForm(QStringLiteral("fFACTECLA"), ClaseForm<TfPRUEBAFACTECLA>());
    const auto fin = OnScopeExit([] { RegistrarClaseForm(QStringLiteral("fFACTECLA"), {}); });
    Empresa("INSERT INTO PARAOCLI (IdRegistro, AgregarPrecioAEspec) VALUES (1, 'SI')");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Armario')");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda) VALUES (7, 1, 1)");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, NumeroOferta, LineaOferta, Cantidad, Precio, Importe) VALUES "
            "(7, 1, 1001, 1, 2, 10, 20)");
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    const QString generar = QStringLiteral("¿Desea generar una especificación para esta línea?");
    const QString existe = QStringLiteral("La especificación ya existe ¿Desea actualizarla con los nuevos valores?");
    const QString propagar = QStringLiteral("¿Desea propagar el precio de la Línea de Oferta a las Líneas de Pedido y "
                                            "Líneas de Albarán (sin facturar) asociadas?");
    // In the first case the terms are stored and the price 14 goes on to the order. In the second
    // the master is editing: the update is declined, the warning appears and the question about
    // the order is not put, so the third answer stays unused and the order keeps 14 while the line
    // has 15.
    const struct
    {
        bool MaestroEditando;
        int Precio;
        QStringList Respuestas, Preguntas, Avisos;
        double PrecioPedido;
    } casos[] = {
        {false, 14, {"SI", "SI"}, {generar, propagar}, {}, 14},
        {true,
         15,
         {"SI", "NO", "SI"},
         {generar, existe},
         {QStringLiteral("¡Está editando registros en el Maestro de Especificaciones Cliente-Artículo!")},
         14},
    };
    for (const auto &c : casos) {
        if (c.MaestroEditando) {
            // The master was opened in the course of the first case, so the order of the two cases
            // matters.
            ASSERT_NE(TfPRUEBAFACTECLA::Abierto, nullptr);
            TfPRUEBAFACTECLA::Abierto->Table1->Edit();
        }
        ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
        form->Table2->Edit();
        Linea("Precio")->SetAsInteger(c.Precio);
        mensajes.Mostrados.clear();
        mensajes.Respuestas = c.Respuestas;
        form->Table2->Post();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), c.Preguntas) << c.Precio;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.Avisos) << c.Precio;
        EXPECT_EQ(EscalarEmpresa("SELECT Precio FROM LPEDIDO WHERE NumeroRegistro = 7").toDouble(), c.PrecioPedido);
        // The list of orders waiting for a price must be empty after each post, including the one
        // cut short; a leftover entry could be carried to the next post.
        EXPECT_TRUE(form->Reglas().ListaPedidosPropagarPrecio.isEmpty());
    }
    // The next post with the same price carries nothing over.
    TfPRUEBAFACTECLA::Abierto->Table1->Cancel();
    ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
    form->Table2->Edit();
    // Only the discount changes. The line offers its terms again, but with the price unchanged
    // there is no question about the order.
    Linea("Dto1")->SetAsInteger(1);
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->Table2->Post();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{generar});
}

TEST_F(OclioferTest, TheMenuItemOpensTheForm)
{
    // The form opened by SetUp is closed first, and its absence checked, so the last check can
    // only be met by the menu click.
    CerrarForm(form, QStringLiteral("Delay=50"));
    ASSERT_FALSE(FormActivado(QStringLiteral("fOCLIOFER")));
    auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroducciondeOfertas")));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    item->Click();
    EXPECT_TRUE(FormActivado(QStringLiteral("fOCLIOFER")));
}

// On the 1280 x 800 screen, opened from its menu item in the main window at
// its standard size, the window shows its footer whole: each total's box lies
// inside the footer, the last ("Total Oferta") too, each to the right of the
// one before.
class EnPantallaOfertas : public OclioferTest
{
};

TEST_F(EnPantallaOfertas, TheFootersTotalsShowWholeInTheWindow)
{
    CerrarForm(form, QStringLiteral("Delay=50"));
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroducciondeOfertas")))->Click();
    form = dynamic_cast<TfOCLIOFER *>(principal->Instancia(QStringLiteral("fOCLIOFER")));
    ASSERT_NE(form, nullptr);
    // Pending layout events are handled first; before that, the boxes' geometry may not be final.
    QApplication::processEvents();
    int derecha = 0;
    // The boxes are listed from left to right. derecha holds the right edge of the previous one,
    // so each must begin beyond it and none may overlap; starting at 0, it also asks the first box
    // to stand off the left edge.
    for (const TLabel *caja :
         {form->EditSubtotal, form->EditBaseImponible, form->EditImpuestos, form->EditTotalOferta}) {
        const QRect r = caja->geometry();
        EXPECT_TRUE(form->P5->contentsRect().contains(r))
            << caja->objectName().toStdString() << " " << r.x() << "+" << r.width() << " in " << form->P5->width()
            << " of " << principal->width();
        EXPECT_LT(derecha, r.left()) << caja->objectName().toStdString();
        derecha = r.right();
    }
}

// With routes on, the current line's route is built under the lines: created
// empty, an operation whose run time is typed in minutes, a component, a
// margin row, and the line priced at cost following each of them.
TEST_F(OclioferTest, TheLinesRoutePricesTheLineAtCost)
{
    // isVisibleTo asks whether the panel would show if the form did, so the answer does not depend
    // on the form being on screen. The first form was opened with routes off, the second with them
    // on.
    EXPECT_FALSE(form->PanelRutaAuxiliar->isVisibleTo(form));
    AbrirConRutas();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->PanelRutaAuxiliar->isVisibleTo(form));
    ASSERT_EQ(form->Table2->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);

    mensajes.Mostrados.clear();
    // NO gives a route without rows. A second click on the same line is refused with an alert, as
    // document 1001/1 already has its route.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    ASSERT_FALSE(form->Table11->IsEmpty()) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(form->Table11->FieldByName(QStringLiteral("NumeroDocumento"))->AsString(), QStringLiteral("1001/1"));
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("Ya existe una Ruta Auxiliar para la Línea de la Oferta.")});

    // The time-entry mode is chosen once: 30 minutes are half an hour.
    int preguntas = 0;
    // The hook answers the chooser and counts its calls; a count of 1 after the post shows that
    // the typed time asks for the mode once.
    TModuloDatos::Ganchos().SeleccionOpciones = [&preguntas](const QString &, const QStringList &) {
        ++preguntas;
        return QStringLiteral("Minutos");
    };
    form->Table12->Append();
    // The new row proposes operation 10 and type Interna. With the mode Minutos the typed 30 is
    // stored as 0.5 hours, and 0.5 at 40 an hour makes a line cost of 20.
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), 10);
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("TipoOperacion"))->AsString(), QStringLiteral("Interna"));
    form->Table12->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
    form->Table12->FieldByName(QStringLiteral("UnidadTiempo"))->SetAsString(QStringLiteral("Horas"));
    form->Table12->FieldByName(QStringLiteral("Precio"))->SetAsInteger(40);
    form->Table12->FieldByName(QStringLiteral("TiempoEjecucionPrev"))->SetAsInteger(30);
    GrabarNueva(form->Table12);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT TiempoEjecucionPrev FROM OPERAUX")),
              Decimal::FromString(u"0.5"));
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD(), Decimal(20));

    form->Table13->Append();
    // The component row proposes sequence 10 and the operation just made. Three TORN at the
    // standard price of 2 add 6, taking the cost from 20 to 26.
    EXPECT_EQ(form->Table13->FieldByName(QStringLiteral("NumeroSecuencia"))->AsInteger(), 10);
    EXPECT_EQ(form->Table13->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), 10);
    form->Table13->FieldByName(QStringLiteral("CodigoComponente"))->SetAsString(QStringLiteral("TORN"));
    form->Table13->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(3);
    GrabarNueva(form->Table13);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD(), Decimal(26));

    form->Table15->Append();
    // A tenth of the 6 for components is 0.6, so the cost becomes 26.6. The price follows it
    // because the line is priced as Costo.
    form->Table15->FieldByName(QStringLiteral("Expresion"))->SetAsString(QStringLiteral("PrecioComponentes*10/100"));
    GrabarNueva(form->Table15);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD(), Decimal::FromString(u"26.6"));
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("Precio"))->AsBCD(), Decimal::FromString(u"26.6"));
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("TieneRutaAuxiliar"))->AsString(), QStringLiteral("SI"));

    // The "..." of a margin's expression builds it over the route's cost variables; a cancel keeps it.
    form->PageControl3->SetActivePage(form->PagMargenesRuta);
    Columna(form->DBGrid5, QStringLiteral("Expresion"));
    QStringList variables;
    {
        TModalScript guion;
        // Two answers wait in order: the first click on the button meets a cancel, which leaves
        // the margin row unedited, and the second types a new expression and accepts it.
        guion.Answer(TModalScript::Press(QStringLiteral("pbCancelar")));
        guion.Answer([&](TForm &Dialogo) {
            auto *generador = dynamic_cast<TfGENEEXPR *>(&Dialogo);
            ASSERT_NE(generador, nullptr);
            variables = generador->ListaVariables;
            generador->MemoExpresion->setPlainText(QStringLiteral("PrecioComponentes*20/100"));
            TModalScript::Press(QStringLiteral("pbAceptar"))(Dialogo);
        });
        form->DBGrid5->EditButtonClick();
        EXPECT_EQ(form->Table15->State(), TDataSetState::dsBrowse);
        form->DBGrid5->EditButtonClick();
        EXPECT_EQ(guion.Pending(), 0);
    }
    EXPECT_EQ(variables,
              (QStringList{QStringLiteral("VARIABLE"), QStringLiteral("PrecioOperacionesInternas"),
                           QStringLiteral("PrecioOperacionesExternas"), QStringLiteral("PrecioComponentes")}));
    // The accepted expression is only in the edited row until this Post. A fifth of 6 is 1.2,
    // which replaces the earlier 0.6, so the cost goes from 26.6 to 27.2.
    form->Table15->Post();
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD(), Decimal::FromString(u"27.2"));
    form->editCantidadSimulador->SetText(QStringLiteral("10"));
    form->pbAplicar_SimularClick(nullptr);
    for (TTabSheet *pagina : {form->PagOperaciones, form->PagComponentes, form->PagAlternativas, form->PagMargenesRuta,
                              form->PagSimulador}) {
        form->PageControl3->SetActivePage(pagina);
        Captura(form->parentWidget() ? form->window() : form,
                (QStringLiteral("ruta-") + pagina->Name()).toLatin1().constData());
    }

    // Deleting the route takes its rows and leaves the line without a cost.
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbEliminar2_RutaAuxiliarClick(nullptr);
    // Operations and components are counted together, so 0 means that both tables are empty. The
    // line's cost returns to zero with them.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM OPERAUX").toInt() + EscalarEmpresa("SELECT COUNT(*) FROM "
                                                                                      "COMPOAUX")
                                                                           .toInt(),
              0);
    EXPECT_EQ(form->Table2->FieldByName(QStringLiteral("PrecioCosto"))->AsBCD(), Decimal());
    TModuloDatos::Ganchos().SeleccionOpciones = nullptr;
}

// An edited line takes its route along: a changed margin drops the route's
// margin rows once the user agrees (any other answer refuses the post), and a
// changed article becomes the article of the route the panel shows (a
// component's sub-route keeps its own). A failure of the route rows or of the
// line's own write leaves both as they were.
TEST_F(OclioferTest, AnEditedLinesMarginAndArticleTakeItsRouteAlong)
{
    AbrirConRutas();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MARGEN")}));
    Empresa("INSERT INTO MARGEN (CodigoMargen, Descripcion, Tipo) VALUES ('M1', 'Uno', 'Hoja Ruta Aux.'), ('M2', "
            "'Dos', 'Hoja Ruta Aux.')");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Banco')");
    Empresa("UPDATE LOFERTA SET CodigoMargen = 'M1' WHERE NumeroOferta = 1001 AND Linea = 1");
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES ('1001/1', 'A', ''), ('1001/1', "
            "'TORN', ''), ('1001/2', 'A', '')");
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion) VALUES ('1001/1', "
            "'A', '', 10), ('1001/1', 'TORN', '', 10)");
    Empresa("INSERT INTO OPALTAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea) VALUES "
            "('1001/1', 'A', '', 10, 1)");
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, NumeroOperacion, "
            "CodigoComponente, Cantidad) VALUES ('1001/1', 'A', '', 10, 10, 'TORN', 1)");
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Expresion, Resultado) VALUES ('1001/1', 1, "
            "'Comercial', '1', 1), ('1001/2', 1, 'Comercial', '1', 1)");
    // Takes a picture of the four route tables as document=article, followed by the documents of
    // the margin rows and the line's article and margin. The inner ORDER BY keeps the route lists
    // in a fixed order, so whole states can be compared as text.
    const auto estado = [this] {
        QStringList filas;
        for (const char *tabla : {"RUTAAUX", "OPERAUX", "OPALTAUX", "COMPOAUX"})
            filas << QString::fromLatin1(tabla) + u':' +
                         EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(RTRIM(NumeroDocumento) + '=' + "
                                                       "RTRIM(CodigoArticulo), ',') FROM (SELECT * FROM ") +
                                        QString::fromLatin1(tabla) +
                                        QStringLiteral(" ORDER BY NumeroDocumento, CodigoArticulo) t"))
                             .toString();
        filas << EscalarEmpresa("SELECT GROUP_CONCAT(RTRIM(NumeroDocumento), ',') FROM MARGNAUX").toString();
        filas << EscalarEmpresa("SELECT RTRIM(CodigoArticulo) + '|' + RTRIM(CodigoMargen) FROM LOFERTA WHERE "
                                "NumeroOferta = 1001 AND Linea = 1")
                     .toString();
        return filas.join(u' ');
    };
    const QString antes = QStringLiteral("RUTAAUX:1001/1=A,1001/1=TORN,1001/2=A OPERAUX:1001/1=A,1001/1=TORN "
                                         "OPALTAUX:1001/1=A COMPOAUX:1001/1=A 1001/1,1001/2 A|M1");
    ASSERT_EQ(estado(), antes);
    // The rows were written by SQL after the form was opened, so the lines are reread and
    // RangoRutaLinea moves the route tables to the current line's route.
    form->Table2->Refresh();
    ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
    form->RangoRutaLinea();
    ASSERT_EQ(form->ClaveRutaActual().CodigoArticulo, QStringLiteral("A"));
    const QString pregunta = QStringLiteral(
        "Al modificar el margen se eliminarán las líneas de márgenes de la ruta auxiliar. ¿Desea continuar?");
    const QString transaccion = QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
    // The first three cases must leave the state as it was: the user refuses to lose the margins,
    // a route table fails, or the line's own write fails. Only the last changes anything. There
    // 1001/1 loses its margin row and A becomes B, while TORN and document 1001/2 stay.
    const struct
    {
        const char *Articulo, *Margen, *Respuesta, *Falla; // Falla: the table whose write fails
        QStringList Preguntas;
        bool Grabada;
        QString Despues;
    } casos[] = {
        {"A", "M2", "NO", nullptr, {pregunta}, false, antes},
        {"B", "M1", "", "OPALTAUX", {}, false, antes},
        {"B", "M1", "", "LOFERTA", {}, false, antes},
        {"B",
         "M2",
         "SI",
         nullptr,
         {pregunta},
         true,
         QStringLiteral("RUTAAUX:1001/1=B,1001/1=TORN,1001/2=A OPERAUX:1001/1=B,1001/1=TORN OPALTAUX:1001/1=B "
                        "COMPOAUX:1001/1=B 1001/2 B|M2")},
    };
    for (const auto &c : casos) {
        const QString falla = c.Falla ? QString::fromLatin1(c.Falla) : QString();
        // The SQLite trigger makes every update of the chosen table fail. With LOFERTA the error
        // comes from the line's own write, so an unchanged state also shows that no route change
        // was left behind.
        if (c.Falla)
            ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON ") + falla +
                           QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'falla'); END"));
        ASSERT_TRUE(form->Table2->FindKey({1001, 1}));
        form->Table2->Edit();
        Linea("CodigoArticulo")->SetAsString(QString::fromLatin1(c.Articulo));
        Linea("CodigoMargen")->SetAsString(QString::fromLatin1(c.Margen));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(c.Respuesta)};
        if (c.Grabada)
            form->Table2->Post();
        else
            EXPECT_ANY_THROW(form->Table2->Post()) << c.Margen;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), c.Preguntas) << c.Margen;
        // The message is checked for the route failure alone. value(0) yields an empty text when
        // no alert was shown, so the comparison fails instead of reading past the list.
        if (falla == u"OPALTAUX") {
            EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0), transaccion);
        }
        // A refused post leaves the line being edited with the typed values; cancelling returns it
        // to the stored ones for the next case.
        if (!c.Grabada)
            form->Table2->Cancel();
        if (c.Falla)
            ArchivoEmpresa(QStringLiteral("DROP TRIGGER falla"));
        EXPECT_EQ(estado(), c.Despues) << c.Articulo << c.Margen << falla.toStdString();
        // Whatever the outcome, no transaction may stay open, or the next case would run inside
        // it.
        EXPECT_FALSE(TransaccionIniciada) << falla.toStdString();
    }
    // The panel shows the route under the line's new article.
    EXPECT_EQ(form->ClaveRutaActual().CodigoArticulo, QStringLiteral("B"));
    EXPECT_EQ(form->Table15->RecordCount(), 0);
}

// The route of a new line as a user enters it, on the form its menu item
// opens and through the grids' keys: the line typed at "Costo" and posted by
// "Crear Ruta Auxiliar" ("NO": an empty route); Down starts an operation,
// whose centre brings its rate as Tab leaves its column and whose run time,
// typed in minutes, asks the entry mode once in the chooser; Down posts the
// row and Up drops the empty one offered after it; F2 finds a component in
// the article search; a margin row typed; the line's cost and price follow.
TEST_F(OclioferTest, TheRouteOfANewLineIsEnteredThroughTheGridsKeys)
{
    // form is set to null after closing because the old pointer must not be used again, and
    // because the search loop below runs only while it is null.
    CerrarForm(form, QStringLiteral("Delay=50"));
    form = nullptr;
    DatosRutas();
    // The line's article is priced from its tariffs and the customer's terms.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI")}));
    CrearFormulariosBusqueda();
    // Here the chooser is the real dialog, unlike the tests that answer at once from the hook; the
    // modal script picks the entry in it.
    TModuloDatos::Ganchos().SeleccionOpciones = [](const QString &Parametros, const QStringList &Opciones) {
        return TDialogosGenericos::SeleccionOpciones(Parametros, TextoDeLineas(Opciones));
    };
    const auto fin = OnScopeExit([] { TModuloDatos::Ganchos().SeleccionOpciones = nullptr; });
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroducciondeOfertas")))->Click();
    TComponent &registro = TApplicationRegistry::Instance();
    // The menu click returns no pointer, so the form is looked for among the registered
    // components, from the last to the first, stopping at the first match.
    for (int i = registro.ComponentCount() - 1; i >= 0 && !form; --i)
        form = dynamic_cast<TfOCLIOFER *>(registro.Components(i));
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    // Keys go to the grid's inner view, the widget that takes the events. escribir first selects
    // the column and then types into the current cell.
    const auto tecla = [](TQVNDBGrid *Rejilla, Qt::Key Tecla, Qt::KeyboardModifiers Modificadores = {}) {
        QTest::keyClick(Rejilla->View(), Tecla, Modificadores);
    };
    const auto escribir = [this](TQVNDBGrid *Rejilla, const char *Campo, const QString &Texto) {
        Columna(Rejilla, QString::fromLatin1(Campo));
        EscribirCeldaRejilla(Rejilla->View(), Texto);
    };
    const auto costo = [this] { return Linea("PrecioCosto")->AsBCD(); };

    // A fourth line after the last one.
    TQVNDBGrid *lineas = form->DBGridLineas;
    lineas->SetFocus();
    // Ctrl+End goes to the last line and Down past it starts a new one. Its number will be 4,
    // which the document 1001/4 confirms after the post.
    tecla(lineas, Qt::Key_End, Qt::ControlModifier);
    tecla(lineas, Qt::Key_Down);
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsInsert);
    escribir(lineas, "CodigoArticulo", QStringLiteral("A"));
    escribir(lineas, "Cantidad", QStringLiteral("2"));
    escribir(lineas, "TipoPrecio", QStringLiteral("Costo"));
    mensajes.Mostrados.clear();
    // The button posts the line being inserted as well as making the route, whose document is
    // named after the line's number. Hence the check for the browse state.
    mensajes.Respuestas = {QStringLiteral("NO")};
    QTest::mouseClick(dynamic_cast<QWidget *>(form->FindComponent(QStringLiteral("pbNuevo_CrearRutaAuxiliar"))),
                      Qt::LeftButton);
    ASSERT_EQ(form->Table2->State(), TDataSetState::dsBrowse) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¿Desea importar los datos desde una Ruta ya existente?")});
    ASSERT_EQ(form->DocumentoLinea(), QStringLiteral("1001/4"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM RUTAAUX WHERE NumeroDocumento = '1001/4'").toInt(), 1);

    // An operation: Tab to the centre, which brings its rate; the run time in minutes.
    QStringList modos;
    // One script serves the whole test and takes its answers in the order queued. The chooser is
    // expected when the run time is typed; the article search is queued later, just before F2.
    TModalScript guion;
    guion.Answer([&modos](TForm &Dialogo) {
        auto *seleccion = dynamic_cast<TfGENESELE *>(&Dialogo);
        ASSERT_NE(seleccion, nullptr) << Dialogo.Name().toStdString();
        modos = seleccion->ListBox1->Items();
        seleccion->ListBox1->SetItemIndex(int(modos.indexOf(QStringLiteral("Minutos"))));
        seleccion->ListBox1->SetSelected(seleccion->ListBox1->ItemIndex(), true);
        seleccion->pbAceptar->Click();
    });
    TQVNDBGrid *operaciones = form->DBGrid2;
    operaciones->SetFocus();
    tecla(operaciones, Qt::Key_Down);
    ASSERT_EQ(form->Table12->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), 10);
    // Three Tabs from the column where the new row starts lead to the centre. Writing C1 there
    // brings the centre's rate of 40 into Precio, with no price typed.
    for (int i = 0; i < 3; ++i)
        tecla(operaciones, Qt::Key_Tab);
    ASSERT_EQ(operaciones->SelectedField()->FieldName(), QStringLiteral("CodigoProceso"));
    EscribirCeldaRejilla(operaciones->View(), QStringLiteral("C1"));
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("Precio"))->AsBCD(), Decimal(40));
    // Tab passes over the extended description, which only its "..." button edits.
    for (int i = 0; i < 2; ++i)
        tecla(operaciones, Qt::Key_Tab);
    ASSERT_EQ(operaciones->SelectedField()->FieldName(), QStringLiteral("TiempoEjecucionPrev"));
    // Typing the time opens the chooser, which the queued answer closes with Minutos. Nothing may
    // be left pending, the three modes must have been offered, and the 30 must already read 0.5
    // before the row is posted.
    EscribirCeldaRejilla(operaciones->View(), QStringLiteral("30"));
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(modos,
              (QStringList{QStringLiteral("Sexagesimal"), QStringLiteral("Centesimal"), QStringLiteral("Minutos")}));
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("TiempoEjecucionPrev"))->AsBCD(), Decimal::FromString(u"0.5"));
    EscribirCeldaRejilla(operaciones->View(), QStringLiteral("Horas"));
    tecla(operaciones, Qt::Key_Down);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM OPERAUX WHERE NumeroDocumento = '1001/4'").toInt(), 1)
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsInsert);
    // Down has posted the operation and opened an empty row below. Up drops that row unsaved, so
    // the count stays at one and the cost is 0.5 x 40 = 20.
    tecla(operaciones, Qt::Key_Up);
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(form->Table12->RecordCount(), 1);
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT TiempoEjecucionPrev FROM OPERAUX")),
              Decimal::FromString(u"0.5"));
    EXPECT_EQ(costo(), Decimal(20));

    // A component found by F2; leaving its column brings its description and price.
    form->PageControl3->SetActivePage(form->PagComponentes);
    ASSERT_EQ(form->PageControl3->ActivePage(), form->PagComponentes) << mensajes.Textos().join(u'|').toStdString();
    TQVNDBGrid *componentes = form->DBGrid3;
    componentes->SetFocus();
    tecla(componentes, Qt::Key_Down);
    ASSERT_EQ(form->Table13->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->Table13->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger(), 10);
    Columna(componentes, QStringLiteral("CodigoComponente"));
    TBusquedaVista busqueda;
    // The answer searches by code for TORN and picks it; busqueda keeps details of the window, so
    // the test can check that the article table was the one searched.
    guion.Answer(ElegirEnBusqueda(QStringLiteral("TORN"), QStringLiteral("Codigo"), QStringLiteral("TORN"), &busqueda));
    tecla(componentes, Qt::Key_F2);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(busqueda.NombreTabla, QStringLiteral("ARTICULO"));
    EXPECT_EQ(form->Table13->FieldByName(QStringLiteral("CodigoComponente"))->AsString(), QStringLiteral("TORN"));
    // Leaving the column with Tab brings the description. The price of 2 comes from the article
    // too, for the test types just the quantity of 3: 20 + 6 = 26.
    tecla(componentes, Qt::Key_Tab);
    EXPECT_EQ(form->Table13->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Tornillo"));
    escribir(componentes, "Cantidad", QStringLiteral("3"));
    tecla(componentes, Qt::Key_Down);
    tecla(componentes, Qt::Key_Up);
    EXPECT_EQ(form->Table13->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoComponente FROM COMPOAUX WHERE NumeroDocumento = '1001/4'").toString(),
              QStringLiteral("TORN"));
    EXPECT_EQ(costo(), Decimal(26));

    // A margin on the components.
    form->PageControl3->SetActivePage(form->PagMargenesRuta);
    TQVNDBGrid *margenes = form->DBGrid5;
    margenes->SetFocus();
    tecla(margenes, Qt::Key_Down);
    ASSERT_EQ(form->Table15->State(), TDataSetState::dsInsert);
    escribir(margenes, "Expresion", QStringLiteral("PrecioComponentes*10/100"));
    tecla(margenes, Qt::Key_Down);
    tecla(margenes, Qt::Key_Up);
    EXPECT_EQ(form->Table15->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MARGNAUX WHERE NumeroDocumento = '1001/4'").toInt(), 1);
    // 10% of the components' 6 is 0.6. The line's quantity of 2 does not enter into this: cost and
    // price are per unit. Reading Precio from the database shows that the new price was stored and
    // not only shown.
    EXPECT_EQ(costo(), Decimal::FromString(u"26.6"));
    EXPECT_EQ(Linea("Precio")->AsBCD(), Decimal::FromString(u"26.6"));
    EXPECT_EQ(
        Decimal::FromVariant(EscalarEmpresa("SELECT Precio FROM LOFERTA WHERE NumeroOferta = 1001 AND Linea = 4")),
        Decimal::FromString(u"26.6"));
    EXPECT_EQ(Linea("TieneRutaAuxiliar")->AsString(), QStringLiteral("SI"));
}

// Continuous entry in the route grids, through their keys: a new row posted
// by Down is followed at once by an empty row of the same table, every route
// grid back on its first column; Esc lets that row go and leaves the table as
// the post left it. While a route is being imported no row is offered.
TEST_F(OclioferTest, ANewRouteRowIsFollowedByAnEmptyOneOnTheFirstColumn)
{
    AbrirConRutas();
    TModuloDatos::Ganchos().SeleccionOpciones = [](const QString &, const QStringList &) {
        return QStringLiteral("Horas");
    };
    const auto fin = OnScopeExit([] { TModuloDatos::Ganchos().SeleccionOpciones = nullptr; });
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    ASSERT_FALSE(form->Table11->IsEmpty());
    form->activateWindow();

    TQVNDBGrid *const rejillas[] = {form->DBGrid2, form->DBGrid3, form->DBGrid4, form->DBGrid5};
    const struct
    {
        TTabSheet *Pagina;
        TQVNDBGrid *Rejilla;
        const char *Campo, *Valor, *Tabla;
    } casos[] = {
        {form->PagOperaciones, form->DBGrid2, "CodigoProceso", "C1", "OPERAUX"},
        {form->PagComponentes, form->DBGrid3, "CodigoComponente", "TORN", "COMPOAUX"},
        {form->PagAlternativas, form->DBGrid4, "CodigoProceso", "C1", "OPALTAUX"},
        {form->PagMargenesRuta, form->DBGrid5, "Expresion", "1", "MARGNAUX"},
    };
    for (const auto &c : casos) {
        const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.Tabla);
        form->PageControl3->SetActivePage(c.Pagina);
        ASSERT_EQ(form->PageControl3->ActivePage(), c.Pagina) << mensajes.Textos().join(u'|').toStdString();
        TDataSet *tabla = c.Rejilla->DataSet();
        c.Rejilla->SetFocus();
        QTest::keyClick(c.Rejilla->View(), Qt::Key_Down);
        ASSERT_EQ(tabla->State(), TDataSetState::dsInsert) << c.Tabla;
        Columna(c.Rejilla, QString::fromLatin1(c.Campo));
        EscribirCeldaRejilla(c.Rejilla->View(), QString::fromLatin1(c.Valor));
        // The other grids are moved to their last column and the current one is checked to be off
        // its first. Otherwise an index of 0 after the post would prove nothing.
        for (TQVNDBGrid *rejilla : rejillas)
            if (rejilla != c.Rejilla)
                rejilla->SetSelectedIndex(rejilla->Columns().Count() - 1);
        ASSERT_NE(c.Rejilla->SelectedIndex(), 0) << c.Tabla;

        QTest::keyClick(c.Rejilla->View(), Qt::Key_Down);
        EXPECT_EQ(EscalarEmpresa(cuenta).toInt(), 1) << c.Tabla << mensajes.Textos().join(u'|').toStdString();
        // The post is followed by a new row of the same table. It must not count as modified, as
        // nobody has typed in it; the database still has a single row.
        EXPECT_EQ(tabla->State(), TDataSetState::dsInsert) << c.Tabla;
        EXPECT_FALSE(tabla->Modified()) << c.Tabla;
        for (TQVNDBGrid *rejilla : rejillas)
            EXPECT_EQ(rejilla->SelectedIndex(), 0) << c.Tabla << ' ' << rejilla->Name().toStdString();

        QTest::keyClick(c.Rejilla->View(), Qt::Key_Escape);
        EXPECT_EQ(tabla->State(), TDataSetState::dsBrowse) << c.Tabla;
        EXPECT_EQ(tabla->RecordCount(), 1) << c.Tabla;
        EXPECT_EQ(tabla->FieldByName(QString::fromLatin1(c.Campo))->AsString(), QString::fromLatin1(c.Valor))
            << c.Tabla;
        EXPECT_EQ(EscalarEmpresa(cuenta).toInt(), 1) << c.Tabla;
    }

    form->PageControl3->SetActivePage(form->PagOperaciones);
    // With the flag up the same kind of post ends in browse state, with no empty row. The flag is
    // put back by hand, and the second operation brings the count to two.
    form->ImportandoRutaAux = true;
    form->Table12->Append();
    form->Table12->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
    form->Table12->Post();
    form->ImportandoRutaAux = false;
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM OPERAUX").toInt(), 2);
}

// The route grids as a user works them: a production route imported through
// the record search preset to the line's article; codes looked up by double
// click in the master of their column (a supplier for an external operation);
// the "..." of a memo column edits it with its own title and search; tools
// and control ranges drawn as their first code; Ctrl+Del only on a row at
// rest and after "SI"; no page change while an operation is being edited.
TEST_F(OclioferTest, TheRouteGridsLookUpEditAndGuardTheirRows)
{
    AbrirConRutas();
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("RUTA"), QStringLiteral("OPERCION"), QStringLiteral("GCNTROL"), QStringLiteral("UTILLAJE")}));
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion, CantidadLote) VALUES ('A', 'R1', 'Montaje', "
            "1)");
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, Precio) "
            "VALUES ('A', 'R1', 10, 'Interna', 'C1', 30), ('A', 'R1', 20, 'Interna', 'C1', 30)");
    Empresa("INSERT INTO GCNTROL (Codigo, Descripcion) VALUES ('G1', 'Visual'), ('G2', 'Medida')");
    Empresa("INSERT INTO UTILLAJE (Codigo, Descripcion) VALUES ('U1', 'Molde')");
    BusquedaGrabada busqueda;
    // The search returns article A and route R1. The recorded call RUTA=A shows that the search
    // was preset to the line's article, and the imported route brings its description and both
    // operations.
    busqueda.Clave = {QStringLiteral("A"), QStringLiteral("R1")};
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("RUTA=A")});
    EXPECT_EQ(form->Table11->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Montaje"));
    EXPECT_EQ(form->Table12->RecordCount(), 2);

    // Each row gives the column, the operation type it needs, the master that must be searched and
    // the code chosen. The centre's column goes to PROCESO or PROVEEDR depending on the type.
    // Descripcion has no master: no search may start and its text must stay.
    const struct
    {
        TDBGrid *Rejilla;
        const char *Campo, *Tipo, *Maestro, *Elegido;
    } casos[] = {
        {form->DBGrid2, "CodigoGama", "Interna", "GCNTROL", "G2"},
        {form->DBGrid2, "CodigoUtillaje", "Interna", "UTILLAJE", "U1"},
        {form->DBGrid2, "CodigoProceso", "Interna", "PROCESO", "C1"},
        {form->DBGrid2, "CodigoProceso", "Externa", "PROVEEDR", "7"},
        {form->DBGrid2, "CodigoOperacion", "Interna", "CODIGOOP", "OP1"},
        {form->DBGrid3, "CodigoComponente", "", "ARTICULO", "TORN"},
        {form->DBGrid2, "Descripcion", "Interna", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        TDataSet *tabla = c.Rejilla->DataSet();
        // When the route has no components, a row is started for the look-up; being unsaved, it
        // disappears with the Cancel at the end of the case.
        if (tabla == form->Table13 && tabla->IsEmpty()) {
            tabla->Append();
            tabla->FieldByName(QStringLiteral("CodigoComponente"))->SetAsString(QStringLiteral("A"));
        }
        if (*c.Tipo) {
            tabla->Edit();
            tabla->FieldByName(QStringLiteral("TipoOperacion"))->SetAsString(QString::fromLatin1(c.Tipo));
        }
        const QString campo = QString::fromLatin1(c.Campo);
        Columna(c.Rejilla, campo);
        busqueda.Llamadas.clear();
        // For the column without a master, X is offered as the found key; it would appear in the
        // field if a search were made by mistake.
        busqueda.Clave = {c.Elegido ? QString::fromLatin1(c.Elegido) : QStringLiteral("X")};
        const QString antes = tabla->FieldByName(campo)->AsString();
        c.Rejilla->OnDblClick()(c.Rejilla);
        EXPECT_EQ(busqueda.Llamadas, c.Maestro ? QStringList{QString::fromLatin1(c.Maestro) + u'='} : QStringList())
            << c.Campo;
        EXPECT_EQ(tabla->FieldByName(campo)->AsString(), c.Elegido ? QString::fromLatin1(c.Elegido) : antes) << c.Campo;
        tabla->Cancel();
    }

    // The memo of control ranges through its "...": its title, and the search its double click makes.
    form->PageControl3->SetActivePage(form->PagOperaciones);
    form->Table12->First();
    Columna(form->DBGrid2, QStringLiteral("CodigoGama"));
    QString titulo, datos;
    {
        TModalScript guion;
        // The memo editor opens modally, so its title and search setting are copied out while it
        // is open. Closing it leaves the operation in edit state with two codes, one per line, and
        // the Post below stores them.
        guion.Answer([&](TForm &Visor) {
            auto *memo = dynamic_cast<TfGENEVMEM *>(&Visor);
            ASSERT_NE(memo, nullptr);
            titulo = memo->Caption();
            datos = memo->DatosBusquedaMemo;
            memo->DBMemo->setPlainText(QStringLiteral("G1\nG2"));
            memo->Close();
        });
        form->DBGrid2->EditButtonClick();
    }
    EXPECT_EQ(titulo, QStringLiteral("Operación 10 - Gamas de Control"));
    EXPECT_EQ(datos, QStringLiteral("GCNTROL;0"));
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsEdit);
    form->Table12->Post();
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoGama FROM OPERAUX WHERE NumeroOperacion = 10").toString(),
              QStringLiteral("G1\nG2"));
    // The cell shows the first code that is not blank, with three dots only when another follows.
    // Line breaks before or after a single code do not count as more.
    for (const auto &[lista, celda] :
         {std::pair{"G1\r\nG2", "G1..."}, std::pair{"G1", "G1"}, std::pair{"\r\nU1\r\n", "U1"}, std::pair{"", ""}})
        EXPECT_EQ(PrimerCodigoLista(QString::fromLatin1(lista)), QString::fromLatin1(celda)) << lista;
    Captura(form->parentWidget() ? form->window() : form, "ruta-gamas");

    // Ctrl+Del: nothing on a row being edited; "NO" keeps the row, "SI" deletes it.
    const auto ctrlSupr = [this] {
        // The handler takes the key by reference and sets it to 0 to swallow it. Returning the key
        // lets the test see that Ctrl+Del on an edited row goes no further, although no question
        // was asked.
        Word tecla = vk::VK_DELETE;
        form->DBGrid2->OnKeyDown()(form->DBGrid2, tecla, TShiftState(ssCtrl));
        return tecla;
    };
    form->Table12->Edit();
    mensajes.Mostrados.clear();
    EXPECT_EQ(ctrlSupr(), 0);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    form->Table12->Cancel();
    // Two operations were imported. The question appears both times, NO keeps the row and SI
    // removes it, so one is left.
    for (const char *respuesta : {"NO", "SI"}) {
        mensajes.Respuestas = {QString::fromLatin1(respuesta)};
        ctrlSupr();
    }
    EXPECT_EQ(mensajes.Textos().count(QStringLiteral("¿ Está seguro de querer eliminar la linea ?")), 2);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM OPERAUX").toInt(), 1);

    // No other page while an operation is being edited, told once.
    form->Table12->Edit();
    mensajes.Mostrados.clear();
    // The page control refuses the change and stays on the operations; the message must come once,
    // not again when the page is put back.
    form->PageControl3->SetActivePage(form->PagComponentes);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe terminar la edición antes de cambiar de carpeta!")});
    EXPECT_EQ(form->PageControl3->ActivePage(), form->PagOperaciones);
    form->Table12->Cancel();

    // OK saves the operation being edited with the quotation; Esc leaves the stored one as it was.
    const auto descripcion = [this] {
        // Reads the stored text of the operation the grid is on, which tells a saved change from
        // one that is only in the dataset.
        return EscalarEmpresa("SELECT Descripcion FROM OPERAUX WHERE NumeroOperacion = ?",
                              {form->Table12->FieldByName(QStringLiteral("NumeroOperacion"))->AsInteger()})
            .toString();
    };
    form->Table12->Edit();
    form->Table12->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Soldar"));
    form->pbConforme->Click();
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(descripcion(), QStringLiteral("Soldar"));
    form->Table12->Edit();
    form->Table12->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Pintar"));
    // The handler receives the key by reference, so it needs a variable. Esc drops Pintar from the
    // dataset before it is stored, and Soldar, saved by the OK button, stays.
    Word esc = vk::VK_ESCAPE;
    form->OnKeyDown()(form, esc, TShiftState());
    EXPECT_EQ(form->Table12->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(form->Table12->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Soldar"));
    EXPECT_EQ(descripcion(), QStringLiteral("Soldar"));

    // Entering a route grid saves the route's header being edited.
    form->Table11->Edit();
    form->Table11->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Montaje final"));
    // The event is called directly, on the components grid. It posts the header being edited, so
    // route rows are not entered under an unsaved header.
    form->DBGrid3->OnEnter()(form->DBGrid3);
    EXPECT_EQ(form->Table11->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EscalarEmpresa("SELECT Descripcion FROM RUTAAUX").toString(), QStringLiteral("Montaje final"));
}

// A first operation on a line without a route makes the route's header with
// an empty code; another quotation's route copied onto a line keeps its code
// and leaves its margins behind, and the margins are offered only to a line
// that has none.
TEST_F(OclioferTest, AFirstOperationMakesTheRouteAndACopyAsksForMarginsOnlyWithoutThem)
{
    AbrirConRutas();
    Empresa("UPDATE PARAGENE SET ModoMargenBeneficio = 'Simple', MargenBeneficioMaterial = 5");
    ModuloDatos->ParamGenerales->Refresh();
    TModuloDatos::Ganchos().SeleccionOpciones = [](const QString &, const QStringList &) {
        return QStringLiteral("Horas");
    };
    const auto fin = OnScopeExit([] { TModuloDatos::Ganchos().SeleccionOpciones = nullptr; });
    form->Table12->Append();
    form->Table12->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
    GrabarNueva(form->Table12);
    EXPECT_EQ(
        EscalarEmpresa("SELECT NumeroDocumento + '|' + CodigoArticulo + '|' + CodigoRuta FROM RUTAAUX").toString(),
        QStringLiteral("1001/1|A|"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM OPERAUX WHERE NumeroDocumento = '1001/1'").toInt(), 1);

    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion) VALUES ('900/1', 'A', "
            "'R7', 'Fuente')");
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Expresion) VALUES ('900/1', 1, '1'), ('1001/3', 1, '2')");
    const QString pregunta = QStringLiteral("¿Desea actualizar los márgenes de la ruta auxiliar?");
    BusquedaGrabada busqueda;
    busqueda.Clave = {QStringLiteral("900/1"), QStringLiteral("A"), QStringLiteral("R7")};
    const struct
    {
        int Linea;
        bool Pregunta;
        int Margenes;
    } casos[] = {{2, true, 3}, {3, false, 1}};
    for (const auto &c : casos) {
        form->Table2->First();
        form->Table2->MoveBy(c.Linea - 1);
        ASSERT_EQ(form->Table2->FieldByName(QStringLiteral("Linea"))->AsInteger(), c.Linea);
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
        form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
        const QString documento = QStringLiteral("1001/%1").arg(c.Linea);
        EXPECT_EQ(
            EscalarEmpresa("SELECT CodigoRuta + '|' + Descripcion FROM RUTAAUX WHERE NumeroDocumento = ?", {documento})
                .toString(),
            QStringLiteral("R7|Fuente"))
            << c.Linea;
        EXPECT_EQ(mensajes.Textos().contains(pregunta), c.Pregunta) << c.Linea;
        EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM MARGNAUX WHERE NumeroDocumento = ?", {documento}).toInt(),
                  c.Margenes)
            << c.Linea;
    }

    // A route whose component is no article goes to no template for a user who may only read articles.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ORDENFP")}));
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Cantidad) VALUES ('1001/3', 'A', 'R7', 10, 'NUEVO', 1)");
    // LECTOR is a normal user for whom the article master is read-only. The session's user is
    // changed for the rest of the test and put back by the guard.
    General("INSERT INTO USUARIO (Codigo, Nombre, Categoria, ProgramasSoloLectura) VALUES ('LECTOR', 'Lector', "
            "'Normal', 'Maestro de Artículos')");
    const QString usuario = SesionAplicacion.CodigoUsuario;
    SesionAplicacion.CodigoUsuario = QStringLiteral("LECTOR");
    const auto otroUsuario = OnScopeExit([usuario] { SesionAplicacion.CodigoUsuario = usuario; });
    mensajes.Mostrados.clear();
    form->pbExportar2_RutaAuxiliarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Algunos componentes no existen en el sistema y usted no "
                                                            "tiene permisos para crear artículos.")});
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM ORDENFP").toInt(), 0);
}

// The entry form as a user sees it, for the pictures QVN_CAPTURAS asks for:
// each line state in its colour, the ecological-tax line on light green,
// the price and amount titled with the currency, empty dates empty.
TEST_F(OclioferTest, PictureOfTheEntryForm)
{
    // Without the variable the test is reported as skipped, not passed, so an ordinary run shows
    // that no pictures were made.
    if (qEnvironmentVariable("QVN_CAPTURAS").isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    // 1899-12-30 is the zero date, which the form has to show as empty.
    Empresa("UPDATE OFERTA SET FechaOferta = '2024-05-06', FechaValidez = '2024-06-06', FechaSolicitud = "
            "'1899-12-30', Nombre = 'Uno', Observaciones = 'Observaciones de Pedido=Entregar por la mañana' WHERE "
            "NumeroOferta = 1001");
    Empresa("UPDATE LOFERTA SET Descripcion = 'Armario ' + Estado, Cantidad = 2, Precio = 10.5, Importe = 21, "
            "PorcentajeIVA = 21, FechaEntrega = '1899-12-30' WHERE NumeroOferta = 1001");
    Empresa("UPDATE LOFERTA SET Estado = 'Aceptada' WHERE NumeroOferta = 1001 AND Linea = 2");
    Empresa("UPDATE LOFERTA SET Estado = 'Denegada' WHERE NumeroOferta = 1001 AND Linea = 3");
    Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
            "PorcentajeIVA, Estado) VALUES (1001, 4, 'A', 'Armario Solicitada', 1, 5, 5, 21, 'Solicitada'), (1001, "
            "5, 'A', 'Armario Sustituida', 1, 5, 5, 21, 'Sustituida'), (1001, 9000, '', 'Ecotasa', 6, 0.5, 3, 21, "
            "'Ofertada')");
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MARGNAUX"), QStringLiteral("MARGEN")}));
    Empresa("INSERT INTO MARGEN (CodigoMargen, Descripcion, Tipo) VALUES ('M1', 'Margen de oferta', 'Oferta')");
    Empresa("INSERT INTO MARGNAUX (NumeroDocumento, Linea, Descripcion, Variable, Expresion, Resultado) VALUES "
            "('1001', 1, 'Comercial', 0, 'TotalOferta/20', 7.25)");
    Empresa("UPDATE OFERTA SET CodigoMargen = 'M1' WHERE NumeroOferta = 1001");
    // The form is opened again after the rows are written, so it starts from them without
    // refreshing each table. The assertion makes sure that it stands on 1001, the quotation
    // prepared here.
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIOFER")), abierto, QStringLiteral("fOCLIOFER"),
                   QStringLiteral("Create"));
    form = dynamic_cast<TfOCLIOFER *>(abierto);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->CampoClave()->AsInteger(), 1001);
    // When the form sits in a frame, it is the frame that has to be moved; a form without a parent
    // is left where it is.
    if (QWidget *marco = form->parentWidget())
        marco->move(0, 0);
    form->Table2->Last();
    Captura(form->window(), "oferta");
    for (const char *pagina : {"PagObservaciones", "PagStocks", "PagMargenes"}) {
        form->PageControl1->SetActivePage(dynamic_cast<TTabSheet *>(form->FindComponent(QString::fromLatin1(pagina))));
        form->Table2->First();
        form->MostrarStocksLinea();
        Captura(form->window(), (QStringLiteral("oferta-") + QString::fromLatin1(pagina)).toLatin1().constData());
    }
}

// The route panel as a user sees it, for the pictures QVN_CAPTURAS asks for
// (scripts/on-display): the window at the top left of the main one, "RA"
// red on the line with a route, control ranges and tools as their first code
// in grey, each page of the panel, and the search window each look-up opens.
TEST_F(OclioferTest, PicturesOfTheRoutePanelAndItsLookUps)
{
    if (qEnvironmentVariable("QVN_CAPTURAS").isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    AbrirConRutas();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("GCNTROL"), QStringLiteral("UTILLAJE"), QStringLiteral("CODIGOOP"),
                                    QStringLiteral("PROVEEDR")}));
    Empresa("INSERT INTO GCNTROL (Codigo, Descripcion) VALUES ('G1', 'Visual'), ('G2', 'Medida')");
    Empresa("INSERT INTO UTILLAJE (Codigo, Descripcion) VALUES ('U1', 'Molde'), ('U2', 'Troquel')");
    Empresa("INSERT INTO CODIGOOP (Codigo, Descripcion, CodigoProceso) VALUES ('OP1', 'Corte a medida', 'C1')");
    Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (7, 'Talleres Siete')");
    CrearFormulariosBusqueda();
    TModuloDatos::Ganchos().SeleccionOpciones = [](const QString &, const QStringList &) {
        return QStringLiteral("Horas");
    };
    const auto fin = OnScopeExit([] { TModuloDatos::Ganchos().SeleccionOpciones = nullptr; });
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    ASSERT_FALSE(form->Table11->IsEmpty());
    // Operation 10 gets two tools and 20 a single one, so the picture shows a cell with three dots
    // next to one without.
    for (int numero : {10, 20}) {
        form->Table12->Append();
        form->Table12->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
        form->Table12->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Corte"));
        form->Table12->FieldByName(QStringLiteral("Precio"))->SetAsInteger(40);
        form->Table12->FieldByName(QStringLiteral("TiempoEjecucionPrev"))->SetAsString(QStringLiteral("0.5"));
        form->Table12->FieldByName(QStringLiteral("CodigoGama"))->SetAsString(QStringLiteral("G1\nG2"));
        form->Table12->FieldByName(QStringLiteral("CodigoUtillaje"))
            ->SetAsString(QString::fromLatin1(numero == 10 ? "U1\nU2" : "U2"));
        GrabarNueva(form->Table12);
    }
    form->Table13->Append();
    form->Table13->FieldByName(QStringLiteral("CodigoComponente"))->SetAsString(QStringLiteral("TORN"));
    form->Table13->FieldByName(QStringLiteral("Cantidad"))->SetAsInteger(3);
    GrabarNueva(form->Table13);
    form->Table14->Append();
    form->Table14->FieldByName(QStringLiteral("NumeroOperacion"))->SetAsInteger(10);
    form->Table14->FieldByName(QStringLiteral("CodigoProceso"))->SetAsString(QStringLiteral("C1"));
    form->Table14->FieldByName(QStringLiteral("Precio"))->SetAsInteger(35);
    GrabarNueva(form->Table14);
    form->Table15->Append();
    form->Table15->FieldByName(QStringLiteral("Expresion"))->SetAsString(QStringLiteral("PrecioComponentes*10/100"));
    GrabarNueva(form->Table15);
    form->editCantidadSimulador->SetText(QStringLiteral("10"));
    form->pbAplicar_SimularClick(nullptr);
    ASSERT_EQ(form->Table2->FieldByName(QStringLiteral("TieneRutaAuxiliar"))->AsString(), QStringLiteral("SI"));

    QWidget *ventana = form->parentWidget() ? form->parentWidget() : form;
    ventana->move(0, 0);
    form->Table2->Next();
    Columna(form->DBGridLineas, QStringLiteral("TieneRutaAuxiliar"));
    form->Table2->First();
    form->Table12->First();
    for (TTabSheet *pagina : {form->PagOperaciones, form->PagComponentes, form->PagAlternativas, form->PagMargenesRuta,
                              form->PagSimulador}) {
        form->PageControl3->SetActivePage(pagina);
        Captura(form->window(), (QStringLiteral("ruta-") + pagina->Name()).toLatin1().constData());
    }
    form->PageControl3->SetActivePage(form->PagOperaciones);
    Columna(form->DBGrid2, QStringLiteral("CodigoGama"));
    form->Table12->First();
    Captura(form->window(), "ruta-gamas-utillajes");

    // Each look-up's search window, closed without choosing.
    const struct
    {
        TQVNDBGrid *Rejilla;
        const char *Campo, *Tipo, *Nombre;
    } busquedas[] = {
        {form->DBGrid2, "CodigoGama", "Interna", "busqueda-gamas"},
        {form->DBGrid2, "CodigoUtillaje", "Interna", "busqueda-utillajes"},
        {form->DBGrid2, "CodigoProceso", "Interna", "busqueda-centros"},
        {form->DBGrid2, "CodigoProceso", "Externa", "busqueda-proveedores"},
        {form->DBGrid2, "CodigoOperacion", "Interna", "busqueda-operaciones"},
        {form->DBGrid3, "CodigoComponente", "", "busqueda-componentes"},
    };
    // The type is set only where one is given; the component row has none. The centre's column is
    // opened twice, since Interna searches the centres and Externa the suppliers.
    for (const auto &b : busquedas) {
        form->PageControl3->SetActivePage(b.Rejilla == form->DBGrid3 ? form->PagComponentes : form->PagOperaciones);
        TDataSet *tabla = b.Rejilla->DataSet();
        if (*b.Tipo) {
            tabla->Edit();
            tabla->FieldByName(QStringLiteral("TipoOperacion"))->SetAsString(QString::fromLatin1(b.Tipo));
        }
        Columna(b.Rejilla, QString::fromLatin1(b.Campo));
        // A new script for each look-up, queued before the double click because that call returns
        // only when the search window closes. It runs the search without typing a filter, takes
        // the picture and cancels, so nothing is chosen.
        TModalScript guion;
        guion.Answer([&b](TForm &Busqueda) {
            auto *dialogo = dynamic_cast<TfGENEBUSG *>(&Busqueda);
            ASSERT_NE(dialogo, nullptr) << b.Nombre;
            dialogo->pbBuscar->Click();
            Captura(dialogo, b.Nombre);
            dialogo->pbCancelar->Click();
        });
        b.Rejilla->OnDblClick()(b.Rejilla);
        EXPECT_EQ(guion.Pending(), 0) << b.Nombre;
        // Takes the edited type back, so that the next look-up starts from the stored operation.
        tabla->Cancel();
    }
}

// The observations' menu appends each document's heading on a line of its
// own; the attached Word document goes only after "SI", and alone.
TEST_F(OclioferTest, ObservationHeadingsAndTheAttachedWordDocument)
{
    Empresa("UPDATE OFERTA SET Observaciones = 'Entrega en obra' WHERE NumeroOferta = 1001");
    // The text was changed by SQL, so the header is reread; without it the headings would be
    // appended to the old, empty observations.
    form->Table1->Refresh();
    ASSERT_EQ(form->CampoClave()->AsInteger(), 1001);
    // Each item is looked up by name and must also belong to the observations' popup. They are
    // clicked in this order, and the stored text is expected to list the headings in the same
    // order.
    const QStringList items = {"InsertarObservacionesDeOferta",       "InsertarObservacionesDePedido",
                               "InsertarObservacionesDeAlbaran",      "InsertarObservacionesDeFactura",
                               "InsertarObservacionesDeListaEmpaque", "InsertarObservacionesDeTalonTransporte"};
    for (const QString &nombre : items) {
        auto *item = dynamic_cast<TMenuItem *>(form->FindComponent(nombre));
        ASSERT_NE(item, nullptr) << nombre.toStdString();
        EXPECT_GE(form->PopupMenuObservaciones->IndexOf(item), 0) << nombre.toStdString();
        item->Click();
    }
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    form->Table1->Post();
    // Splitting at LF leaves a CR at the end of each piece but the last: the parts are joined with
    // CRLF, and no break follows the final heading. The existing text is kept in front.
    EXPECT_EQ(EscalarEmpresa("SELECT Observaciones FROM OFERTA WHERE NumeroOferta = 1001").toString().split(u'\n'),
              (QStringList{"Entrega en obra\r", "Observaciones de Oferta=\r", "Observaciones de Pedido=\r",
                           "Observaciones de Albarán=\r", "Observaciones de Factura=\r",
                           "Observaciones de Lista de Empaque=\r", "Observaciones de Talón de Transporte="}));

    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("BLOBTAB")}));
    // The other two rows differ from the attached document in one part of the key each: another
    // object of the same quotation, and the same object of quotation 1000. SI must take the count
    // from 3 to 2 and no further.
    Empresa("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES ('OFERTA', '1001', 'DocumentoWord'), "
            "('OFERTA', '1001', 'Foto'), ('OFERTA', '1000', 'DocumentoWord')");
    const auto quedan = [this] { return EscalarEmpresa("SELECT COUNT(*) FROM BLOBTAB").toInt(); };
    for (const auto &[respuesta, filas] : {std::pair{"NO", 3}, std::pair{"SI", 2}}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(respuesta)};
        form->pbBorrar_DocumentoWord->Click();
        EXPECT_EQ(mensajes.Textos(),
                  QStringList{QStringLiteral("¿Desea eliminar el documento adjunto definitivamente?")});
        EXPECT_EQ(quedan(), filas) << respuesta;
    }
    EXPECT_EQ(
        EscalarEmpresa("SELECT COUNT(*) FROM BLOBTAB WHERE ClaveTabla = '1001' AND IdObjeto = 'DocumentoWord'").toInt(),
        0);
}

// The route documents of the whole quotation (lines 0 to 9999) or of the
// current line, and the route panel's own document, reach the listing as its
// ranges; without the listing the user is told it is not available.
TEST_F(OclioferTest, TheRouteDocumentListingTakesItsRanges)
{
    AbrirConRutas();
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbNuevo_CrearRutaAuxiliarClick(nullptr);
    ASSERT_FALSE(form->Table11->IsEmpty());
    // The quote in the code shows whether it reaches the listing whole, as R'1 in the third case.
    // The route table is reread, since SQL changed it.
    Empresa("UPDATE RUTAAUX SET CodigoRuta = 'R''1'");
    TModuloDatos::RefrescarTabla(form->Table11);

    mensajes.Mostrados.clear();
    // The listing's form class is not registered yet, so the button can only tell the user.
    // Registering the class below makes the same button open it.
    form->pbImprimir2_DocumentosRutasAuxiliares->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("¡El programa Listado de Rutas Auxiliares de Documentos no está disponible en "
                                         "esta versión!")});

    RegistrarClaseForm(QStringLiteral("fPRODLDRA"), ClaseForm<TfPRUEBAPRODLDRA>());
    const auto fin = OnScopeExit([] { RegistrarClaseForm(QStringLiteral("fPRODLDRA"), {}); });
    // Runs of z serve as the upper limit that means up to the last code, with 30 places for the
    // article and 10 for the route.
    const QString z30(30, u'z'), z10(10, u'z');
    // SI asks for the whole quotation and NO for the current line; both leave article and route
    // open. The route panel's own button needs no answer and narrows all three ranges to the route
    // shown.
    const struct
    {
        const char *Respuesta;
        bool PanelRuta;
        QStringList Rangos; // document, article and route, from and to
    } casos[] = {
        {"SI", false, {"1001/0", "1001/9999", "", z30, "", z10}},
        {"NO", false, {"1001/1", "1001/1", "", z30, "", z10}},
        {"", true, {"1001/1", "1001/1", "A", "A", "R'1", "R'1"}},
    };
    for (const auto &c : casos) {
        QStringList rangos;
        TModalScript guion;
        guion.Answer([&rangos](TForm &Listado) {
            auto &l = dynamic_cast<TfPRUEBAPRODLDRA &>(Listado);
            for (const char *nombre : {"DesdeDocumentoRutaAux", "HastaDocumentoRutaAux", "DesdeArticuloRutaAux",
                                       "HastaArticuloRutaAux", "DesdeRutaAux", "HastaRutaAux"})
                rangos << l.Rangos.value(QString::fromLatin1(nombre));
            l.Close();
        });
        mensajes.Respuestas = {QString::fromLatin1(c.Respuesta)};
        if (c.PanelRuta)
            form->pbImprimir3Click(nullptr);
        else
            form->pbImprimir2_DocumentosRutasAuxiliares->Click();
        EXPECT_EQ(guion.Pending(), 0) << c.Respuesta;
        EXPECT_EQ(rangos, c.Rangos) << c.Respuesta;
    }
}

// The exchange platform: refused without the whole account, nothing sent on
// the question's default, and the platform's answer told once asked to send.
TEST_F(OclioferTest, TheQuotationGoesToTheExchangePlatformOnlyWithItsAccount)
{
    form->pbEnviar_GNEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No tiene configurado el servicio de GNE correctamente.")});
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAODET")}));
    // The user name alone is not enough: with an empty key the refusal is the same as with no
    // record at all.
    Empresa("INSERT INTO PARAODET (IdRegistro, CodigoUsuarioGAIANET, ClaveAccesoGAIANET) VALUES (1, 'usuario', '')");
    mensajes.Mostrados.clear();
    form->pbEnviar_GNEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No tiene configurado el servicio de GNE correctamente.")});
    Empresa("UPDATE PARAODET SET ClaveAccesoGAIANET = 'secreta'");
    mensajes.Mostrados.clear();
    // No answer is queued, so the question gets its default. The message list ends with the
    // question, which shows that the sending never began.
    form->pbEnviar_GNEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¿Está seguro de enviar la Oferta actual a la plataforma GAIA NET?")});
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbEnviar_GNEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("La plataforma GAIA NET no está disponible.")});
    // None of the messages shown, the questions included, may contain the access key.
    for (const auto &m : mensajes.Mostrados)
        EXPECT_FALSE(m.Texto.contains(QStringLiteral("secreta")));

    // Resizing with the route panel hidden leaves its height.
    const int alto = form->PanelRutaAuxiliar->height();
    form->resize(form->width() + 40, form->height() + 120);
    form->FormResizeOferta();
    EXPECT_EQ(form->PanelRutaAuxiliar->height(), alto);
}

// "Introducción de Visitas": numbered from 1 with today's date, an unknown
// agent refused with the visit still being typed, and the customer's next
// visit date stored; "Consulta de Visitas" orders by date, then by customer
// descending and ascending, and opens the current visit in the entry form.
TEST_F(OclioferTest, VisitsAreEnteredAndQueried)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("VISITA"), QStringLiteral("AGENTE")}));
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (3, 'Agente Tres')");
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, FrecuenciaVisita, DiasVisita) VALUES (2, 'Dos', '7', 'L')");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIVISI")), abierto, QStringLiteral("fOCLIVISI"));
    auto *entrada = dynamic_cast<TfOCLIVISI *>(abierto);
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->Caption(), QStringLiteral("Introducción de Visitas"));
    entrada->AgregarClick(nullptr);
    ASSERT_EQ(entrada->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("NumeroVisita"))->AsInteger(), 1);
    EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), Clock::Today());
    // Agent 4 does not exist; only 3 was inserted. The visit is refused but remains in insert
    // state with its text, so the user corrects the code without typing the rest again.
    entrada->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(2);
    entrada->Table1->FieldByName(QStringLiteral("CodigoAgente"))->SetAsInteger(4);
    entrada->Table1->FieldByName(QStringLiteral("Motivo"))->SetAsString(QStringLiteral("Presentar la gama 'inox'"));
    mensajes.Mostrados.clear();
    entrada->pbConformeClick(nullptr);
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡El Agente no está definido!")));
    EXPECT_EQ(entrada->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("Motivo"))->AsString(),
              QStringLiteral("Presentar la gama 'inox'"));
    entrada->Table1->FieldByName(QStringLiteral("CodigoAgente"))->SetAsInteger(3);
    entrada->pbConformeClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM VISITA").toInt(), 1);
    EXPECT_EQ(EscalarEmpresa("SELECT Motivo FROM VISITA").toString(), QStringLiteral("Presentar la gama 'inox'"));
    // Saving the visit also stores the customer's next one; only its presence is checked here, not
    // the date.
    EXPECT_FALSE(EscalarEmpresa("SELECT FechaProximaVisita FROM CLIENTE WHERE Codigo = 2").isNull());
    // After a save the form may already offer another visit. If so, it must carry number 2, and it
    // is cancelled to keep it out of the query below.
    if (entrada->Table1->State() == TDataSetState::dsInsert) {
        EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("NumeroVisita"))->AsInteger(), 2);
        entrada->Table1->Cancel();
    }

    // Visits 1 and 2 share today's date, for customers 2 and 1, so the order by customer decides
    // between them. Visit 3, of 1990, must fall outside the default range.
    const QString hoy = Clock::Today().toString(QStringLiteral("yyyy-MM-dd"));
    Empresa(
        "INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente, CodigoAgente) VALUES (2, ?, 1, 3), (3, '1990-01-01', "
        "1, 3)",
        {hoy});
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLICVIS")), abierto, QStringLiteral("fOCLICVIS"));
    auto *consulta = dynamic_cast<TfOCLICVIS *>(abierto);
    ASSERT_NE(consulta, nullptr);
    // Leaving the lower box raises the upper one to the same value; going back to 0 does not bring
    // the upper down. It is then set wide by hand so that both customers are included.
    consulta->EditDesdeCliente->SetText(QStringLiteral("2"));
    consulta->EditDesdeCliente->OnExit()(consulta->EditDesdeCliente);
    EXPECT_EQ(consulta->EditHastaCliente->Text(), QStringLiteral("2"));
    consulta->EditDesdeCliente->SetText(QStringLiteral("0"));
    consulta->EditDesdeCliente->OnExit()(consulta->EditDesdeCliente);
    EXPECT_EQ(consulta->EditHastaCliente->Text(), QStringLiteral("2"));
    consulta->EditHastaCliente->SetText(QStringLiteral("999999999"));
    // Today's visits are inside the year's upper date; the 1990 one is not.
    consulta->pbAplicarClick(nullptr);
    ASSERT_TRUE(consulta->ClientDataSet1->Active());
    EXPECT_EQ(consulta->ClientDataSet1->RecordCount(), 2);
    consulta->PorFechaVisita->SetChecked(true);
    consulta->OrdenacionClick(nullptr);
    TColumn *cliente = nullptr;
    for (int i = 0; i < consulta->DBGrid1->Columns().Count(); ++i)
        if (consulta->DBGrid1->Columns().Items(i)->FieldName() == u"CodigoCliente")
            cliente = consulta->DBGrid1->Columns().Items(i);
    ASSERT_NE(cliente, nullptr);
    // The first click on the title sorts by customer descending and the second ascending. First is
    // called after each sort so that the check reads the top row.
    consulta->DBGrid1TitleClick(cliente);
    consulta->ClientDataSet1->First();
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), 2);
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("NombreCliente"))->AsString(),
              QStringLiteral("Dos"));
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("NombreAgente"))->AsString(),
              QStringLiteral("Agente Tres"));
    consulta->DBGrid1TitleClick(cliente);
    consulta->ClientDataSet1->First();
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), 1);
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("FechaUltimaVisita"))->AsDateTime().date(),
              Clock::Today());
    Captura(consulta->window(), "consulta-visitas");
    // The current row is customer 1's visit, number 2, and it is the one the entry form, still
    // open from before, must show.
    consulta->pbAccederA_IntroduccionVisitaClick(nullptr);
    if (QWidget *marco = entrada->parentWidget())
        marco->move(0, 0);
    Captura(entrada->window(), "introduccion-visitas");
    EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("NumeroVisita"))->AsInteger(), 2);
    // "Imprimir el informe" opens the listing on this visit.
    entrada->pbImprimirClick(nullptr);
    ASSERT_TRUE(FormActivado(QStringLiteral("fOCLILVIS")));
    TfOCLILVIS *listado = nullptr;
    for (int i = 0; i < principal->MDIChildCount(); ++i)
        if (auto *hijo = dynamic_cast<TfOCLILVIS *>(principal->MDIChildren(i)))
            listado = hijo;
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->DesdeVisita->Text(), QStringLiteral("2"));
    EXPECT_EQ(listado->HastaVisita->Text(), QStringLiteral("2"));
    Captura(listado, "listado-visitas");
}

// The visit entry with the standard keys: F5 a new visit whose number is
// checked on leaving its box, Esc leaving it, "Aceptar", F6 and "SI".
TEST_F(OclioferTest, TheVisitFormWithTheStandardKeys)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("VISITA"), QStringLiteral("AGENTE")}));
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (3, 'Agente Tres')");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIVISI")), abierto, QStringLiteral("fOCLIVISI"));
    auto *entrada = dynamic_cast<TfOCLIVISI *>(abierto);
    ASSERT_NE(entrada, nullptr);
    // Calls the form's key handler directly. The lambda's own parameter is the variable the
    // handler may change.
    const auto tecla = [entrada](Word Tecla) { entrada->OnKeyDown()(entrada, Tecla, {}); };
    // The two values lie just outside the range 1 to 999999999. After each refusal Esc drops the
    // insert, so the next F5 starts from browse state.
    for (const char *numero : {"0", "1000000000"}) {
        tecla(vk::VK_F5);
        ASSERT_EQ(entrada->Table1->State(), TDataSetState::dsInsert);
        mensajes.Mostrados.clear();
        entrada->EditCodigo->setText(QString::fromUtf8(numero));
        EXPECT_THROW(entrada->CampoClaveExit(entrada->EditCodigo), EAbort) << numero;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  QStringList{QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !")})
            << numero;
        tecla(vk::VK_ESCAPE);
        EXPECT_EQ(entrada->Table1->State(), TDataSetState::dsBrowse) << numero;
    }
    tecla(vk::VK_F5);
    ASSERT_EQ(entrada->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(entrada->Table1->FieldByName(QStringLiteral("NumeroVisita"))->AsInteger(), 1);
    entrada->Table1->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
    entrada->Table1->FieldByName(QStringLiteral("CodigoAgente"))->SetAsInteger(3);
    entrada->pbConformeClick(nullptr);
    if (entrada->Table1->State() == TDataSetState::dsInsert)
        entrada->Table1->Cancel();
    ASSERT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM VISITA").toInt(), 1);
    ASSERT_TRUE(entrada->Table1->FindKey({1}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    tecla(vk::VK_F6);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM VISITA").toInt(), 0);
}

TEST_F(OclioferTest, TheDocumentCommandsActOnTheCurrentQuotation)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("IMPRESO")}));
    ASSERT_EQ(form->CampoClave()->AsInteger(), 1001);
    // 1001 was not made from another quotation and none came from it, so the history only tells
    // that there are no revisions.
    form->pbVer_HistorialRevisionesOfertaClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("La oferta N.1001 no tiene revisiones")});

    mensajes.Mostrados.clear();
    form->pbImprimir->Click();
    // The listing is found by name in the application registry. Its ranges are already narrowed to
    // the current quotation and end at its customer, with nothing typed by the user.
    auto *listado =
        dynamic_cast<TfOCLILDOF *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fOCLILDOF")));
    ASSERT_NE(listado, nullptr) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(listado->DesdeOferta->Text(), QStringLiteral("1001"));
    EXPECT_EQ(listado->HastaOferta->Text(), QStringLiteral("1001"));
    EXPECT_EQ(listado->HastaCliente->Text(), QStringLiteral("1"));
    // NumeroOfertaDesde is the global that hands the number over; it is back at 0 once the listing
    // has read it, so a listing opened later does not start on this quotation.
    EXPECT_EQ(NumeroOfertaDesde, 0) << "the listing took the quotation once";
    delete listado;
}

// "Exportar a Excel": the name typed keeps what it has and gets ".xlsx" when
// it lacks that exact text; an existing file is replaced only when the user
// agrees; a name without its part before the extension writes nothing.
TEST_F(OclioferTest, TheQuotationExportsToTheWorkbookTheUserNames)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("COMPOAUX")}));
    ASSERT_EQ(form->CampoClave()->AsInteger(), 1001);
    TModuloDatos::TDialogosArchivo &dialogos = TModuloDatos::DialogosArchivo();
    // antes is a copy of the file dialogs, taken before they are changed; the guard puts it back
    // when the test ends.
    const auto restaurar = OnScopeExit([&dialogos, antes = dialogos] { dialogos = antes; });
    QString elegido;
    QStringList propuestos;
    // Records the title and the proposed name, and returns whatever elegido holds at that moment.
    // The test changes elegido between clicks to play different choices.
    dialogos.Guardar = [&](const QString &Titulo, const QString &, const QString &Propuesto) {
        propuestos << Titulo + u'|' + Propuesto;
        return elegido;
    };
    // Without this hook no application can be started, which is why the last message of the second
    // case appears.
    dialogos.AbrirConAplicacion = nullptr;
    // The comparison of the extension is case-sensitive: .XLSX is not taken as .xlsx, so the file
    // becomes Oferta.XLSX.xlsx.
    const QString esperado = folder.File("Oferta.XLSX.xlsx");
    const QString editar = QStringLiteral("¿Desea editar el documento en Excel en este momento?");

    elegido = folder.File("Oferta.XLSX");
    form->pbExcel_Exportar->Click();
    EXPECT_EQ(propuestos, QStringList{QStringLiteral("Introduzca el nombre del fichero Excel nuevo|Oferta1001.xlsx")});
    EXPECT_EQ(mensajes.Textos(), QStringList{editar});
    ASSERT_TRUE(QFileInfo::exists(esperado));
    EXPECT_TRUE(CeldasLibro(esperado).contains(QStringLiteral("Oferta|1001|")));

    struct Caso
    {
        QStringList Respuestas, Mensajes;
        bool Reemplazado;
    };
    const QString existe = QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?");
    const Caso casos[] = {
        {{QStringLiteral("NO")}, {existe}, false},
        {{QStringLiteral("SI"), QStringLiteral("SI")},
         {existe, editar, QStringLiteral("¡Imposible ejecutar la aplicación!")},
         true},
    };
    for (const Caso &c : casos) {
        QFile previo(esperado);
        ASSERT_TRUE(previo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The word is 8 bytes long, and the size tells the two outcomes apart: still 8 means that
        // the old file was kept, any other size that a workbook took its place.
        previo.write("anterior");
        previo.close();
        mensajes.Mostrados.clear();
        mensajes.Respuestas = c.Respuestas;
        form->pbExcel_Exportar->Click();
        EXPECT_EQ(mensajes.Textos(), c.Mensajes);
        EXPECT_EQ(QFileInfo(esperado).size() != 8, c.Reemplazado);
    }

    mensajes.Mostrados.clear();
    // The name has only the extension. The export ends without a message and without a file.
    elegido = folder.File(".xlsx");
    form->pbExcel_Exportar->Click();
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(elegido));
}

TEST_F(OclioferTest, ARevisionReplacesTheCurrentQuotationOrNothingChanges)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                    QStringLiteral("COMPOAUX")}));
    ASSERT_EQ(form->CampoClave()->AsInteger(), 1001);
    // Revision, the new date (its time ignored) and the number proposed for the copy.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("31/01/2025 10:30"), QStringLiteral("2000")};
    // One click takes the three answers in turn. The form then stands on the copy, quotation 2000,
    // and the source stays in the table as Sustituida.
    form->pbDuplicar->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(form->CampoClave()->AsInteger(), 2000);
    // The copy remembers its source in NumeroOfertaOrigen and starts as Ofertada. Its validity
    // ends on 03/03/2025, 31 days after the date given, and not on the last day of February.
    EXPECT_EQ(EscalarEmpresa("SELECT CAST(NumeroOfertaOrigen AS VARCHAR(9)) + '|' + EstadoGlobal + '|' + "
                             "CONVERT(VARCHAR(10), FechaValidez, 103) FROM OFERTA WHERE NumeroOferta = 2000")
                  .toString(),
              QStringLiteral("1001|Ofertada|03/03/2025"));
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 1001").toString(),
              QStringLiteral("Sustituida"));
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));

    // A failure while the source is replaced undoes the copy too.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER Falla BEFORE UPDATE ON LOFERTA WHEN NEW.Estado = "
                                  "'Sustituida' BEGIN SELECT RAISE(ABORT, 'fallo'); END"));
    mensajes.Mostrados.clear();
    // This time 2000 is the source. The trigger lets the copy's lines be inserted and fails only
    // when a line is updated to Sustituida, so unchanged counts show that the copy was undone
    // along with the replacement.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("01/02/2025"), QStringLiteral("2001")};
    form->pbDuplicar->Click();
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 2000").toString(),
              QStringLiteral("Ofertada"));
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    ASSERT_EQ(avisos.size(), 1) << mensajes.Textos().join(u'|').toStdString();
    // Only the start is compared, because the reason that follows depends on the error raised.
    EXPECT_TRUE(avisos[0].startsWith(u"¡No se ha podido duplicar el registro! Motivo: ")) << avisos[0].toStdString();
}

// "Consulta de Visitas" loads 1,000 visits without asking; 1,001 ask, "NO"
// leaving the grid empty and "SI" loading them all.
TEST_F(OclioferTest, AThousandVisitsLoadAndOneMoreAsks)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("VISITA")}));
    QStringList filas;
    const QString hoy = Clock::Today().toString(QStringLiteral("yyyy-MM-dd"));
    // One multi-row INSERT writes all 1,001 visits. They share date and customer, so the upper
    // visit number alone decides how many are found.
    for (int visita = 1; visita <= 1001; ++visita)
        filas << QStringLiteral("(%1, '%2', 1, 0)").arg(visita).arg(hoy);
    Empresa(QStringLiteral("INSERT INTO VISITA (NumeroVisita, Fecha, CodigoCliente, CodigoAgente) VALUES ") +
            filas.join(u','));
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLICVIS")), abierto, QStringLiteral("fOCLICVIS"));
    auto *consulta = dynamic_cast<TfOCLICVIS *>(abierto);
    ASSERT_NE(consulta, nullptr);
    const QString pregunta = QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la "
                                            "selección a un rango menor. ¿Desea continuar en cualquier caso?");
    const struct
    {
        const char *HastaVisita, *Respuesta;
        bool Pregunta;
        int Filas;
    } casos[] = {{"1000", "", false, 1000}, {"1001", "NO", true, 0}, {"1001", "SI", true, 1001}};
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromLatin1(c.Respuesta)};
        consulta->EditHastaVisita->SetText(QString::fromLatin1(c.HastaVisita));
        consulta->pbAplicarClick(nullptr);
        EXPECT_EQ(mensajes.Textos().contains(pregunta), c.Pregunta) << c.HastaVisita << c.Respuesta;
        // A dataset that is not active counts as 0 rows, the result expected after NO.
        EXPECT_EQ(consulta->ClientDataSet1->Active() ? consulta->ClientDataSet1->RecordCount() : 0, c.Filas)
            << c.HastaVisita << c.Respuesta;
    }
}

// "Maximizar/Restaurar la ventana": down, the quotation fills the main
// window's client area; up, it takes the standard size again (this fixture's
// main window is narrower than that size).
TEST_F(OclioferTest, TheMaximiseButtonFillsTheAreaAndRestores)
{
    form->Show();
    ASSERT_NE(form->MdiSubWindow(), nullptr);
    // The area is measured before the click, on the MDI area's viewport, which is the space a
    // child window can fill.
    const QSize area = form->MdiSubWindow()->mdiArea()->viewport()->size();
    form->pbMaximizar->click();
    ASSERT_TRUE(form->pbMaximizar->Down());
    const QRect lleno = form->MdiSubWindow()->geometry();
    EXPECT_EQ(lleno.topLeft(), QPoint(0, 0));
    EXPECT_GE(lleno.width(), area.width() - 8) << lleno.width() << " of " << area.width();
    form->pbMaximizar->click();
    EXPECT_FALSE(form->pbMaximizar->Down());
    // Restoring is checked as a size that differs from the full one; the standard size itself is
    // not compared.
    EXPECT_NE(form->MdiSubWindow()->size(), lleno.size());
    EXPECT_EQ(form->pbMaximizar->Hint(), QStringLiteral("Maximizar/Restaurar la ventana"));
}
