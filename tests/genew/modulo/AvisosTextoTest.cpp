// A record's notice text: the section under a header, or nothing.
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

const QString Avisos = QStringLiteral("Aviso de Pedido:\r\nCobrar por adelantado\r\n  Llamar antes  \r\n"
                                      "Aviso de Albarán:\r\nEntregar en el muelle 2\r\n"
                                      "Observaciones de Factura:\r\nSin descuento\r\n");

TEST(Avisos, TheSectionUnderItsHeaderUpToTheNextNotice)
{
    const struct
    {
        const char *tipo;
        QString texto;
        const char *aviso;
    } casos[] = {
        {"Aviso de Pedido:", Avisos, "Cobrar por adelantado\r\n  Llamar antes"},
        {"Aviso de Albarán:", Avisos, "Entregar en el muelle 2"},
        {"Observaciones de Factura:", Avisos, "Sin descuento"},
        // No header of that kind: the text up to the first notice.
        {"Aviso de Oferta:", QStringLiteral("Cliente nuevo\r\nAviso de Pedido:\r\nx"), "Cliente nuevo"},
        {"Aviso de Oferta:", Avisos, ""},
        {"Aviso de Pedido:", QStringLiteral("  \r\n "), ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(ExtraerAviso(QString::fromUtf8(c.tipo), c.texto), QString::fromUtf8(c.aviso));
    }
}

TEST(Avisos, OnlyANoticeWithTextIsShownTitledWithoutItsColon)
{
    QStringList vistos;
    const auto anterior = TModuloDatos::Ganchos().VisualizarDetalle;
    TModuloDatos::Ganchos().VisualizarDetalle = [&](const QString &Titulo, const QString &Texto) {
        vistos << Titulo + QLatin1Char('=') + Texto;
    };
    MostrarAviso(QStringLiteral("Aviso de Albarán:"), Avisos);
    MostrarAviso(QStringLiteral("Aviso de Oferta:"), Avisos);
    TModuloDatos::Ganchos().VisualizarDetalle = anterior;
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Aviso de Albarán=Entregar en el muelle 2")});
}

} // namespace
