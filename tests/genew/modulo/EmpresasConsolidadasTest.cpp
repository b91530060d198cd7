// The consolidation list takes the companies picked in the chooser and
// forgets the previous choice when the chooser is cancelled or missing.
#include <genew/modulo/EmpresasConsolidadas.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Three cases run through the same steps: seed the global list, install or withhold the chooser
// hook, call CrearListaEmpresasAConsolidar and compare the list with what the hook answered.
TEST(EmpresasConsolidadas, TheListHoldsTheChosenCompaniesAndIsEmptiedByACancel)
{
    struct Caso
    {
        const char *nombre;
        bool conSelector;
        QVariant elegidas;
        QStringList lista;
    };
    // The hook is a global, so its earlier value is kept here and put back after the loop.
    const auto anterior = GanchoSeleccionarEmpresasAConsolidar;
    for (const Caso &c : {Caso{"two chosen",
                               true,
                               QVariantList{QStringLiteral("1"), QStringLiteral("3")},
                               {QStringLiteral("1"), QStringLiteral("3")}},
                          Caso{"cancelled", true, QVariant(), {}}, Caso{"no chooser", false, QVariant(), {}}}) {
        SCOPED_TRACE(c.nombre);
        // The old choice 7 must be gone in all three cases, so a list left untouched cannot pass.
        ListaEmpresasAConsolidar = {QStringLiteral("7")};
        GanchoSeleccionarEmpresasAConsolidar = nullptr;
        if (c.conSelector)
            GanchoSeleccionarEmpresasAConsolidar = [&c](QVariant &Empresas) { Empresas = c.elegidas; };
        // The invalid QVariant left by the cancelled case must give an empty list.
        CrearListaEmpresasAConsolidar();
        EXPECT_EQ(ListaEmpresasAConsolidar, c.lista);
    }
    GanchoSeleccionarEmpresasAConsolidar = anterior;
    ListaEmpresasAConsolidar.clear();
}

} // namespace
