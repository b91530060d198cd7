// The report groups checked against the chart of accounts, and the annual
// report document filled with its values, read back by a rich-text reader.
#include "ContabilidadFixture.h"

#include <support/ImprimirQString.h>
#include <support/TempFolder.h>

#include <QProcess>

using namespace qvn;
using namespace qvn::test;

namespace {

class InformesContables : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("LINFORC")}));
        ConParametro(QStringLiteral("DigitosCuentas"), 7);
        Cuentas({QStringLiteral("430"), QStringLiteral("600"), QStringLiteral("4300001"), QStringLiteral("5700001")});
        Linea(1, "A1", "430,-4300,[57]");
    }
    void Linea(int Informe, const char *Codigo, const char *Datos)
    {
        Empresa(
            QStringLiteral("INSERT INTO LINFORC (NumeroInforme, CodigoAgrupacion, DatosAgrupacion) VALUES (?, ?, ?)"),
            {Informe, QLatin1String(Codigo), QLatin1String(Datos)});
    }
};

TEST_F(InformesContables, GruposDeLosInformesYDelPlan)
{
    EXPECT_EQ(LimpiarItemAgrupacion(QStringLiteral("-[4300]")), u"4300");
    EXPECT_EQ(contabilidad->GetListaGruposInformesNoDefinidosEnPC(1, 1), u"4300\r\n57\r\n");
    EXPECT_EQ(contabilidad->GetListaGruposPCNoUtilizadosEnInformes(1, 1), u"600\r\n");
    // Items read up to the first empty one; a report outside the range counts for nothing.
    Linea(2, "B1", "600,,4");
    EXPECT_EQ(contabilidad->GetListaGruposPCNoUtilizadosEnInformes(1, 1), u"600\r\n");
    EXPECT_EQ(contabilidad->GetListaGruposPCNoUtilizadosEnInformes(1, 2), QString());
    // An item that is the code of a line of its report names that line.
    Linea(1, "57", "");
    Linea(1, "430", "");
    EXPECT_EQ(contabilidad->GetListaGruposInformesNoDefinidosEnPC(1, 1), u"4300\r\n");
    EXPECT_EQ(contabilidad->GetListaGruposPCNoUtilizadosEnInformes(1, 1), u"430\r\n600\r\n");
}

TEST_F(InformesContables, LaMemoriaMuestraLosValoresTalCual)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Empresa: <Nota:1>#EMPRESA#</Nota:1>"
                                       "\\par Cifra: #CIFRA#\\par Ejercicio: #EJERCICIO#\\par}");
    const QString rellenado = RellenarDocumentoMemoria(
        rtf, QStringLiteral("#EMPRESA#={a}\\b Año\r\n#CIFRA#=1.234,50\r\n#EJERCICIO#=2024\r\n"));
    EXPECT_FALSE(rellenado.contains(QStringLiteral("Nota")));
    TempFolder carpeta;
    const QString archivo = carpeta.Write(QStringLiteral("memoria.rtf"), rellenado.toLatin1());
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), QStringLiteral("--quiet"), archivo});
    ASSERT_TRUE(unrtf.waitForFinished(30000));
    const QString texto = QString::fromUtf8(unrtf.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa: {a}\\b A&ntilde;o"))) << texto;
    EXPECT_TRUE(texto.contains(QStringLiteral("Cifra: 1.234,50"))) << texto;
    EXPECT_TRUE(texto.contains(QStringLiteral("Ejercicio: 2024"))) << texto;
    // Without tags or values the document is unchanged.
    EXPECT_EQ(RellenarDocumentoMemoria(QStringLiteral("{\\rtf1 <Nota sin cierre}"), QString()),
              u"{\\rtf1 <Nota sin cierre}");

    EXPECT_FALSE(contabilidad->ImprimirDocumentoMemoria(carpeta.File(QStringLiteral("no-esta.rtf")), {}));
    ASSERT_EQ(mensajes.Textos().size(), 1);
    EXPECT_TRUE(mensajes.Textos().first().startsWith(QStringLiteral("¡No es posible imprimir el documento! Motivo: ")));
}

} // namespace
