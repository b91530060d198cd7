// The route sheet report's layout: the sections of a format's instructions,
// their columns, and each column's place and title across the band.
#include <support/ImprimirQString.h>

#include <production/rutas/HojaRutaAuxiliar.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

TEST(HojaRutaAuxiliarTest, SectionsAndTheirColumns)
{
    const QString instrucciones = QStringLiteral("Copias=1\r\n[CABECERA]\r\nCamp=0;0;0;NumeroDocumento\r\n"
                                                 "[LINEAS3]\r\nTitulo=Componentes\r\n[LINEAS5]\r\n"
                                                 "Camp=0;0;0;Cantidad\r\n[PIE]\r\nCamp=0;0;0;PrecioCosto");
    const QMap<QString, QStringList> secciones = SeccionesInstrucciones(instrucciones);
    EXPECT_EQ(secciones.keys(),
              (QStringList{QStringLiteral("[CABECERA]"), QStringLiteral("[LINEAS3]"), QStringLiteral("[PIE]")}));
    EXPECT_EQ(secciones.value(QStringLiteral("[LINEAS3]")).first(), QStringLiteral("[LINEAS3]"));
    // "[LINEAS5]" is no section of its own: its lines join the components'.
    EXPECT_EQ(CamposSeccion(secciones.value(QStringLiteral("[LINEAS3]"))), QStringList{QStringLiteral("Cantidad")});
    EXPECT_EQ(CamposSeccion({QStringLiteral("[LINEAS3]"), QStringLiteral("Titulo=Componentes")}), QStringList());
}

TEST(HojaRutaAuxiliarTest, ColumnsAcrossTheBand)
{
    const QMap<QString, int> anchos{
        {QStringLiteral("NumeroOperacion"), 6}, {QStringLiteral("Descripcion"), 40}, {QStringLiteral("Precio"), 10}};
    const auto ancho = [&anchos](const QString &Campo) { return anchos.value(Campo); };
    const struct
    {
        QStringList campos;
        QString esperado; // field:left:width:title per column
    } casos[] = {
        {{QStringLiteral("NumeroOperacion"), QStringLiteral("Descripcion"), QStringLiteral("Precio")},
         QStringLiteral("NumeroOperacion:0:112:N.Operacion Descripcion:112:747:Descripcion Precio:859:186:Precio")},
        // A field the table lacks takes no room; one named twice counts twice.
        {{QStringLiteral("Falta"), QStringLiteral("Precio"), QStringLiteral("Precio")},
         QStringLiteral("Falta:0:0:Falta Precio:0:523:Precio Precio:523:523:Precio")},
        {{QStringLiteral("Falta")}, QStringLiteral("Falta:0:0:Falta")},
        {{QStringLiteral("Precio Neto")}, QStringLiteral("Precio Neto:0:0:Precio Neto")},
    };
    for (const auto &c : casos) {
        QStringList columnas;
        for (const TColumnaHoja &col : DisponerColumnas(c.campos, ancho))
            columnas << QStringLiteral("%1:%2:%3:%4").arg(col.Campo).arg(col.Izquierda).arg(col.Ancho).arg(col.Titulo);
        EXPECT_EQ(columnas.join(u' '), c.esperado);
    }
}

} // namespace
