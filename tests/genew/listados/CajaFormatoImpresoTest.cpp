// The "Formato del Impreso" box: the descriptions shown, the codes kept as its
// key values, the preset or the first chosen.
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/TForm.h>

#include <gtest/gtest.h>

namespace qvn {
namespace {

QVariantMap Formato(const char *Codigo, const char *Descripcion)
{
    return {{QStringLiteral("Codigo"), QString::fromUtf8(Codigo)},
            {QStringLiteral("Descripcion"), QString::fromUtf8(Descripcion)}};
}

TEST(CajaFormatoImpreso, ShowsTheDescriptionsAndChoosesACode)
{
    TForm form(nullptr);
    TCajaFormatoImpreso *caja = TCajaFormatoImpreso::Crear(form, &form, {8, 10, 130, 17}, {150, 8, 300, 23});
    EXPECT_EQ(form.FindComponent(QStringLiteral("EditFormatoImpreso")), caja);
    EXPECT_EQ(dynamic_cast<TLabel *>(form.FindComponent(QStringLiteral("LabelFormatoImpreso")))->Caption(),
              QStringLiteral("Formato del Impreso"));
    EXPECT_FALSE(caja->isEditable());

    const QList<QVariantMap> formatos{Formato("PE", "Pedido por correo"), Formato("PC", "Pedido")};
    const struct
    {
        QList<QVariantMap> Filas;
        const char *Preseleccionado, *Elegido;
    } casos[] = {
        {formatos, "", "PE"}, {formatos, "PC", "PC"}, {formatos, "XX", ""}, {{}, "", ""}, {{}, "PC", ""},
    };
    for (const auto &c : casos) {
        caja->Cargar(c.Filas, QString::fromUtf8(c.Preseleccionado));
        EXPECT_EQ(caja->Elegido(), QString::fromUtf8(c.Elegido)) << c.Preseleccionado;
        // The key value a lookup list would give, which Ctrl+P opens the formats window on.
        EXPECT_EQ(caja->currentData().toString(), QString::fromUtf8(c.Elegido)) << c.Preseleccionado;
    }
    caja->Cargar(formatos);
    EXPECT_EQ(caja->Items(), (QStringList{QStringLiteral("Pedido por correo"), QStringLiteral("Pedido")}));
    EXPECT_TRUE(caja->Elegir(QStringLiteral("PC")));
    EXPECT_EQ(caja->Text(), QStringLiteral("Pedido"));
    EXPECT_FALSE(caja->Elegir(QStringLiteral("XX")));
    EXPECT_EQ(caja->Elegido(), QStringLiteral("PC")) << "a code not offered leaves the choice";
}

} // namespace
} // namespace qvn
