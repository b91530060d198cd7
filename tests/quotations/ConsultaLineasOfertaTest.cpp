// "Consulta de Detalle de Ofertas a Cliente" opened by name: the states and
// denial reasons that restrict the statement, the quantity ordered from a
// line, an empty request date as no lower bound, the totals, and moving every
// listed line to one state a quotation at a time, a quotation whose lines
// cannot all be written keeping them all.
#include "OfertasFixture.h"

#include <support/ventanas/NegocioFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Oclidofe.h>
#include <quotations/Oclimodu.h>
#include <quotations/RegistroOfertas.h>
#include <sales/RegistroVentas.h>
#include <warehouse/RegistroAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Each test inserts its rows with Oferta and Linea, opens the window with Abrir, calls its click
// handlers directly and then reads either the listed rows or the tables. Estados and Filas work
// through form, so Abrir has to come first.
class ConsultaLineasOferta : public NegocioFixture
{
protected:
    // Abrir looks the window up by its registered class name, so the registration has to be done
    // before a test body runs.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarModulosOfertas();
    }
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function; the macro ends
        // this one too, so the inserts below don't run on a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"), QStringLiteral("MOTDENOF"),
                                QStringLiteral("LPEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        Empresa("INSERT INTO MOTDENOF (Codigo, Descripcion) VALUES (2, 'Precio'), (5, 'Plazo'), (7, 'Otro')");
        // Oferta dates its rows in the current year because the tests apply the window's date
        // boxes largely as they open.
        anio = QString::number(Clock::Today().year());
        // Tests compare the whole list of messages, so those shown during setup must not count.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The fixture doesn't own the window; the pointer is dropped before the base teardown so
        // that it can't outlast it.
        form = nullptr;
        NegocioFixture::TearDown();
    }
    // Without FechaSolicitud the request date equals the offer date, 5 March of this year. The
    // header state is 'Ofertada' whatever the states of the lines added later.
    void Oferta(int Numero, const QString &FechaSolicitud = {})
    {
        const QString fecha = anio + QStringLiteral("-03-05");
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, Nombre, CodigoMoneda, Cambio, EstadoGlobal, "
                "FechaOferta, FechaSolicitud, NumeroOfertaOrigen) VALUES (?, 1, 'Uno', 1, 1, 'Ofertada', ?, ?, 0)",
                {Numero, fecha, FechaSolicitud.isEmpty() ? fecha : FechaSolicitud});
    }
    void Linea(int Numero, int Linea, const char *Estado, int Motivo = 0, const char *Cantidad = "1",
               const char *Precio = "10")
    {
        // Quantity and price are bound twice, once for their own columns and once for the product,
        // so Importe always agrees with them: "10" and "2.5" store 25. Motivo 0 matches no row of
        // MOTDENOF.
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
                "Estado, CodigoMotivoDenegacion) VALUES (?, ?, 'A-001', 'Tornillo', ?, ?, ? * ?, ?, ?)",
                {Numero, Linea, QString::fromLatin1(Cantidad), QString::fromLatin1(Precio),
                 QString::fromLatin1(Cantidad), QString::fromLatin1(Precio), QString::fromLatin1(Estado), Motivo});
    }
    TfOCLIDOFE &Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLIDOFE")), abierto, QStringLiteral("fOCLIDOFE"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfOCLIDOFE *>(abierto);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning
        // void.
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // Only the named state boxes checked; Motivos the reasons selected in the list.
    void Estados(const QStringList &Marcadas, const QList<int> &Motivos = {})
    {
        // Checked first, then unchecked: a box's click applies, and none checked would warn on the way.
        for (bool marcar : {true, false})
            for (const char *c : {"Solicitadas", "Ofertadas", "Aceptadas", "Denegadas", "Sustituidas"})
                if (Marcadas.contains(QLatin1String(c)) == marcar)
                    form->Situacion(QLatin1String(c))->SetChecked(marcar);
        // The reason's code is read from the first character of the item, so "5 - Plazo" gives 5.
        // This holds for one-digit codes only: a code 12 would be read as 1.
        for (int i = 0; i < form->ListaMotivos->Count(); ++i)
            form->ListaMotivos->SetSelected(i, Motivos.contains(form->ListaMotivos->Items().at(i).left(1).toInt()));
        // The box clicks above may already have applied or warned. Clearing here leaves just the
        // messages of the final click, which runs with both states and reasons in place.
        mensajes.Mostrados.clear();
        form->SituacionClick(nullptr);
    }
    // "quotation/line" of each row shown, in order; or the shown text of Campo.
    QStringList Filas(const char *Campo = nullptr)
    {
        QStringList filas;
        TClientDataSet &c = *form->ClientDataSet1;
        // A closed dataset gives the same empty list as a statement without rows.
        if (!c.Active())
            return filas;
        for (c.First(); !c.Eof(); c.Next())
            filas << (Campo ? c.FieldByName(QLatin1String(Campo))->DisplayText()
                            : c.FieldByName(QStringLiteral("NumeroOferta"))->AsString() + u'/' +
                                  c.FieldByName(QStringLiteral("Linea"))->AsString());
        return filas;
    }

    QString anio;
    TfOCLIDOFE *form = nullptr;
};

} // namespace

TEST_F(ConsultaLineasOferta, StatesAndDenialReasonsRestrictTheLines)
{
    Oferta(100);
    Linea(100, 1, "Ofertada");
    Linea(100, 2, "Denegada", 2);
    Linea(100, 3, "Denegada", 5);
    Linea(100, 4, "Denegada", 7);
    Linea(100, 5, "Aceptada");
    TfOCLIDOFE &f = Abrir();
    // Estados depends on this "code - description" format to find the reasons.
    EXPECT_EQ(f.ListaMotivos->Items(),
              (QStringList{QStringLiteral("2 - Precio"), QStringLiteral("5 - Plazo"), QStringLiteral("7 - Otro")}));
    EXPECT_FALSE(f.ListaMotivos->isEnabled());
    f.Opcion(QStringLiteral("PorFechaOferta"))->SetChecked(true);
    // Reasons narrow only the denied lines. In the second case 100/1 stays although it has no
    // reason, while 100/4, denied for reason 7, drops out; in the last, reason 2 is selected but
    // has no effect because denied lines aren't asked for.
    const struct
    {
        QStringList Estados;
        QList<int> Motivos;
        QStringList Lineas;
    } casos[] = {
        {{QStringLiteral("Denegadas")}, {2, 5}, {QStringLiteral("100/2"), QStringLiteral("100/3")}},
        {{QStringLiteral("Denegadas"), QStringLiteral("Ofertadas")},
         {2, 5},
         {QStringLiteral("100/1"), QStringLiteral("100/2"), QStringLiteral("100/3")}},
        // No reason selected restricts none.
        {{QStringLiteral("Denegadas")},
         {},
         {QStringLiteral("100/2"), QStringLiteral("100/3"), QStringLiteral("100/4")}},
        {{QStringLiteral("Ofertadas"), QStringLiteral("Aceptadas")},
         {2},
         {QStringLiteral("100/1"), QStringLiteral("100/5")}},
    };
    // The cases share one window, so each also shows that the previous selection leaves nothing
    // behind.
    for (const auto &caso : casos) {
        Estados(caso.Estados, caso.Motivos);
        EXPECT_EQ(mensajes.Textos(), QStringList());
        EXPECT_EQ(f.ListaMotivos->isEnabled(), caso.Estados.contains(QStringLiteral("Denegadas")));
        EXPECT_EQ(Filas(), caso.Lineas) << caso.Estados.join(u',').toStdString();
    }
    f.pbTotales->SetDown(true);
    f.pbTotalesClick(nullptr);
    Captura(&f, "ConsultaLineasOferta");
    Estados({});
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos un Estado!")});
}

TEST_F(ConsultaLineasOferta, OrderedQuantitiesSumAndAnEmptyRequestDateHasNoLowerBound)
{
    Oferta(100);
    Linea(100, 1, "Ofertada", 0, "10", "2.5");
    Linea(100, 2, "Ofertada", 0, "4", "1");
    // The offer date is still this year's, so only the lower bound on the request date can keep
    // 101 out.
    Oferta(101, QStringLiteral("2001-06-01"));
    Linea(101, 1, "Ofertada", 0, "1", "7");
    // Line 1 was ordered twice.
    Empresa(
        "INSERT INTO LPEDIDO (NumeroRegistro, Linea, NumeroOferta, LineaOferta, Cantidad) VALUES (1, 1, 100, 1, 3), "
        "(2, 1, 100, 1, 2)");
    TfOCLIDOFE &f = Abrir();
    f.Opcion(QStringLiteral("PorFechaOferta"))->SetChecked(true);
    f.pbTotales->SetDown(true);
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("100/1"), QStringLiteral("100/2")}));
    // Order lines are matched by quotation and line: 3 + 2 = 5 for 100/1, worth 5 x 2.5 = 12.50.
    // 100/2 has no order and shows blank, not zero.
    EXPECT_EQ(Filas("CantidadAceptada"), (QStringList{QStringLiteral("5,00"), QString()}));
    EXPECT_EQ(Filas("ImporteAceptado"), (QStringList{QStringLiteral("12,50"), QString()}));
    EXPECT_EQ(f.PanelTotal(QStringLiteral("CantidadAceptada"))->Caption(),
              FormatFloat(SesionAplicacion.PlantillasNumericas[1], 5.0) + u' ');
    // 10 x 2.5 plus 4 x 1 makes 29; the 7 of quotation 101 is not listed and so not added.
    EXPECT_EQ(f.PanelTotal(QStringLiteral("Importe"))->Caption(),
              FormatFloat(SesionAplicacion.PlantillasNumericas[3], 29.0) + u' ');
    EXPECT_EQ(f.EditNumeroLineas->Caption(), QStringLiteral("2 "));

    f.EditDesdeFSolicitud->SetText({});
    f.pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("100/1"), QStringLiteral("100/2"), QStringLiteral("101/1")}));
}

TEST_F(ConsultaLineasOferta, TheArticleWindowsBoxesAreThere)
{
    TfOCLIDOFE &f = Abrir();
    // The lookup is by component name at run time, which the compiler can't check against the
    // members.
    for (const char *nombre : {"EditDesdeArticulo", "EditHastaArticulo", "EditDesdeFOferta", "EditHastaFOferta",
                               "Solicitadas", "Ofertadas", "Aceptadas", "Denegadas", "Sustituidas", "PorFechaOferta"})
        EXPECT_NE(f.FindComponent(QLatin1String(nombre)), nullptr) << nombre;
    f.EditDesdeArticulo->SetText(QStringLiteral("A-001"));
    f.EditDesdeArticuloExit(nullptr);
    EXPECT_EQ(f.EditHastaArticulo->Text(), QStringLiteral("A-001"));
}

TEST_F(ConsultaLineasOferta, EveryListedLineMovesAQuotationAtATime)
{
    Oferta(100);
    Linea(100, 1, "Ofertada");
    Linea(100, 2, "Solicitada");
    Oferta(101);
    Linea(101, 1, "Ofertada");
    Linea(101, 2, "Ofertada");
    // A line of 101 cannot be written: 101 keeps both lines and its state.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON LOFERTA WHEN OLD.NumeroOferta = 101 AND "
                                  "OLD.Linea = 2 BEGIN SELECT RAISE(ABORT, 'inyectado'); END"));
    TfOCLIDOFE &f = Abrir();
    f.pbAplicarClick(nullptr);
    // Four rows without touching the state boxes: the window opens with both 'Ofertada' and
    // 'Solicitada' included.
    ASSERT_EQ(Filas().size(), 4);
    // Answering no must leave every line as it was.
    mensajes.Respuestas = {QStringLiteral("NO")};
    f.pbPasarAOtroEstadoClick(f.pbConfirmar_PasarAAceptadas);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LOFERTA WHERE Estado = 'Aceptada'").toInt(), 0);

    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The button passed as sender selects the target state.
    f.pbPasarAOtroEstadoClick(f.pbConfirmar_PasarAAceptadas);
    EXPECT_EQ(mensajes.Textos().first(),
              QStringLiteral("Todas las líneas de oferta de la consulta pasarán al estado de Aceptada a continuación. "
                             "¿Desea continuar?"));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("Las líneas de las ofertas 101 no han cambiado de estado.")))
        << mensajes.Textos().join(u'|').toStdString();
    // Both lines of 100 were accepted, which also moves its header on from 'Ofertada'.
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 100").toString(),
              QStringLiteral("Resuelta"));
    EXPECT_EQ(EscalarEmpresa("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 101").toString(),
              QStringLiteral("Ofertada"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LOFERTA WHERE NumeroOferta = 101 AND Estado = 'Ofertada'").toInt(),
              2);
    // The listed lines are read again: the accepted ones are out of the checked states.
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("101/1"), QStringLiteral("101/2")}));
}
