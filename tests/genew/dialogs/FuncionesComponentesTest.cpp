#include <genew/dialogs/FuncionesComponentes.h>
#include <platform/data/ClientDataSet.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn;

namespace {

class TfPUBLICADO : public TForm
{
    QVN_PUBLISHED
public:
    using TForm::TForm;
    void Contar(TComponent *Sender)
    {
        ++llamadas;
        emisor = Sender;
    }
    void Fallar(TComponent *) { throw std::runtime_error("fallo"); }
    void Reiniciar() { llamadas = 0; }
    int Llamadas() const { return llamadas; }
    void SetLlamadas(int Valor) { llamadas = Valor; }

    int llamadas = 0;
    TComponent *emisor = nullptr;
};

} // namespace

const TMetaClass &TfPUBLICADO::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPUBLICADO"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("Contar"), &TfPUBLICADO::Contar)
            .Method(QStringLiteral("Fallar"), &TfPUBLICADO::Fallar)
            .Method(QStringLiteral("Reiniciar"), &TfPUBLICADO::Reiniciar)
            .Property(QStringLiteral("Llamadas"), &TfPUBLICADO::Llamadas, &TfPUBLICADO::SetLlamadas);
    return meta;
}

namespace {

struct Componentes : ::testing::Test
{
    TfPUBLICADO *form = TForm::Create<TfPUBLICADO>(nullptr, QStringLiteral("fPUBLICADO"));
    ~Componentes() override { form->Free(); }
};

// Components owned in creation order: Panel1 (owning Edit1 and Panel2, which
// owns Edit2), then Edit3 of the form.
TEST_F(Componentes, BuscarComponenteDepthFirstWithItsFlag)
{
    auto *panel1 = form->Add<TPanel>(form, QStringLiteral("Panel1"), TBounds{0, 0, 10, 10});
    auto *edit1 = new TEdit(panel1, panel1);
    edit1->SetName(QStringLiteral("Edit1"));
    auto *panel2 = new TPanel(panel1, panel1);
    panel2->SetName(QStringLiteral("Panel2"));
    auto *edit2 = new TEdit(panel2, panel2);
    edit2->SetName(QStringLiteral("Edit2"));
    auto *edit3 = form->Add<TEdit>(form, QStringLiteral("Edit3"), TBounds{0, 0, 10, 10});

    struct Caso
    {
        const char *nombre;
        bool recursivo;
        TComponent *esperado;
    };
    for (const Caso &c : {Caso{"panel1", false, panel1}, Caso{"EDIT3", false, edit3}, Caso{"Edit1", false, nullptr},
                          Caso{"Edit1", true, edit1}, Caso{"edit2", true, edit2}, Caso{"Nada", true, nullptr}})
        EXPECT_EQ(BuscarComponente(form, QLatin1String(c.nombre), c.recursivo), c.esperado) << c.nombre;
    EXPECT_EQ(BuscarComponente(nullptr, QStringLiteral("Edit1"), true), nullptr);
    EXPECT_EQ(FormularioPropietario(edit2), form);
    EXPECT_EQ(FormularioPropietario(form), nullptr);
}

TEST_F(Componentes, MethodsAndPropertiesByName)
{
    EXPECT_TRUE(ExisteMetodo(form, QStringLiteral("Contar")));
    EXPECT_FALSE(ExisteMetodo(form, QStringLiteral("NoExiste")));
    EXPECT_FALSE(ExisteMetodo(nullptr, QStringLiteral("Contar")));

    EXPECT_TRUE(EjecutarMetodo(form, QStringLiteral("Contar"), form));
    EXPECT_EQ(form->llamadas, 1);
    EXPECT_EQ(form->emisor, form);
    // A missing method and one that raises both answer false.
    EXPECT_FALSE(EjecutarMetodo(form, QStringLiteral("NoExiste"), form));
    EXPECT_FALSE(EjecutarMetodo(form, QStringLiteral("Fallar"), form));
    EXPECT_THROW(EjecutarMetodoSinParametros(form, QStringLiteral("Fallar")), std::runtime_error);
    EjecutarMetodoSinParametros(form, QStringLiteral("Reiniciar"));
    EXPECT_EQ(form->llamadas, 0);

    // Property names are matched exactly.
    EXPECT_TRUE(ExistePropiedad(form, QStringLiteral("Llamadas")));
    EXPECT_FALSE(ExistePropiedad(form, QStringLiteral("llamadas")));
    EXPECT_FALSE(ExistePropiedad(nullptr, QStringLiteral("Llamadas")));
    AsignarPropiedad(form, QStringLiteral("Llamadas"), 7);
    EXPECT_EQ(LeerPropiedad(form, QStringLiteral("Llamadas")).toInt(), 7);
    // Missing properties read as the empty text and are not written.
    EXPECT_EQ(LeerPropiedad(form, QStringLiteral("NoExiste")), QVariant(QString()));
    AsignarPropiedad(form, QStringLiteral("NoExiste"), 1);
}

TEST(AnchoCampo, ByTypeOrSize)
{
    TClientDataSet tabla;
    struct Caso
    {
        const char *nombre;
        TFieldType tipo;
        int tamano;
        int ancho;
    };
    const Caso casos[] = {{"Entero", TFieldType::ftInteger, 0, 13}, {"Real", TFieldType::ftFloat, 0, 13},
                          {"Decimal", TFieldType::ftBCD, 0, 13},    {"Pequeno", TFieldType::ftSmallint, 0, 5},
                          {"Fecha", TFieldType::ftDate, 0, 10},     {"FechaHora", TFieldType::ftDateTime, 0, 10},
                          {"Memo", TFieldType::ftMemo, 0, 10},      {"Hora", TFieldType::ftTime, 0, 8},
                          {"Texto", TFieldType::ftString, 25, 25}};
    for (const Caso &c : casos)
        tabla.AddFieldDef(QLatin1String(c.nombre), c.tipo, c.tamano);
    tabla.CreateDataSet();
    for (const Caso &c : casos)
        EXPECT_EQ(AnchoCampo(tabla.FieldByName(QLatin1String(c.nombre))), c.ancho) << c.nombre;
    EXPECT_EQ(AnchoCampo(nullptr), 0);
}

TEST_F(Componentes, TituloColumnaGridRetitlesTheFieldsFirstColumn)
{
    auto *grid = form->Add<TDBGrid>(form, QStringLiteral("DBGrid1"), TBounds{0, 0, 200, 100});
    for (const char *campo : {"Codigo", "Nombre", "Nombre"}) {
        TColumn *columna = grid->Columns().Add();
        columna->SetFieldName(QLatin1String(campo));
        columna->Title().SetCaption(QLatin1String(campo));
    }
    TituloColumnaGrid(QStringLiteral("Nombre"), QStringLiteral("Razón social"), grid);
    TituloColumnaGrid(QStringLiteral("NoExiste"), QStringLiteral("x"), grid);
    EXPECT_EQ(grid->Columns().Items(0)->Title().Caption(), QStringLiteral("Codigo"));
    EXPECT_EQ(grid->Columns().Items(1)->Title().Caption(), QStringLiteral("Razón social"));
    EXPECT_EQ(grid->Columns().Items(2)->Title().Caption(), QStringLiteral("Nombre"));
}

TEST(Esperar, ProcessesEventsWhileItWaits)
{
    bool atendido = false;
    QTimer::singleShot(10, [&atendido] { atendido = true; });
    QElapsedTimer reloj;
    reloj.start();
    Esperar(60);
    EXPECT_GE(reloj.elapsed(), 60);
    EXPECT_TRUE(atendido);
}

TEST(Resolucion, ScreenAndPrinter)
{
    EXPECT_GT(PixelesPorPulgadaX(), 0);
    EXPECT_GT(PixelesPorPulgadaY(), 0);
    EXPECT_GT(PixelesPorPulgadaImpresoraX(), 0);
    EXPECT_GE(MargenFisicoImpresoraX(), 0);
}

} // namespace
