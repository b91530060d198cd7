// The packing list of a delivery note: packages cut to the article's size and
// gathered into containers, the customer's own packaging, grouped lines, the
// weights, volume and labels of packages, containers and note, and a package
// that cannot be written leaving the list as it was.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/Transacciones.h>
#include <sales/MDFacturacion.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PackingTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("ARTICULO"), QStringLiteral("ALBARAN"),
                                      QStringLiteral("LALBARAN"), QStringLiteral("LPACKING")}));
        Modulo();
        // The packaging master and the customers' article terms belong to other modules.
        Empresa(QStringLiteral("CREATE TABLE ENVASE (Codigo VARCHAR(30) NOT NULL PRIMARY KEY, Descripcion "
                               "VARCHAR(60) NULL, Peso FLOAT NULL, Medidas VARCHAR(30) NULL, NumeroEtiquetas SMALLINT "
                               "NULL)"));
        Empresa(QStringLiteral("CREATE TABLE CLIEARTI (CodigoCliente INT NOT NULL, CodigoArticulo VARCHAR(30) NOT "
                               "NULL, CantidadPorEnvase FLOAT NULL, CantidadEnvasesContenedor SMALLINT NULL, "
                               "CodigoEnvase VARCHAR(30) NULL, CodigoEnvaseContenedor VARCHAR(30) NULL)"));
        Empresa(QStringLiteral("INSERT INTO ENVASE VALUES ('CAJA', 'Caja', 0.5, '400x300x200', 1)"));
        Empresa(QStringLiteral("INSERT INTO ENVASE VALUES ('PALE', 'Palé', 20, '1200x800x1000', 2)"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro) VALUES (1)"));
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (1, 1)"));
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        md.reset();
        ModuloFixture::TearDown();
    }
    // Code, net mass, units per package, packages per container, kinds and article labels.
    void Articulo(const QString &Codigo, const QString &Valores)
    {
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, MasaNeta, CantidadPorEnvase, CantidadEnvasesContenedor, "
                               "CodigoEnvase, CodigoEnvaseContenedor, ConEtiquetaArticulo) VALUES ('") +
                Codigo + QStringLiteral("', ") + Valores + u')');
    }
    void Linea(int Linea, const QString &Articulo, const QString &Cantidad, const QString &Lote = {})
    {
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoCliente, CodigoArticulo, "
                               "NumeroLote, Cantidad) VALUES (1, ?, 1, ?, ?, ") +
                    Cantidad + u')',
                {Linea, Articulo, Lote});
    }
    // Each packing line as "line: note line, package, container, quantity, net, gross, labels".
    QStringList Paquetes()
    {
        QStringList filas;
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral(
                                "SELECT Linea, LineaAlbaran, NumeroEnvase, NumeroEnvaseContenedor, Cantidad, "
                                "PesoNeto, PesoBrutoConEnvase, CantidadEtiqEnvase, CantidadEtiqArticulo, "
                                "PesoBrutoConContenedor, CantidadEtiqContenedor FROM LPACKING ORDER BY Linea"));
        consulta->Execute();
        while (consulta->Next()) {
            QStringList valores;
            for (int c = 1; c < consulta->ColumnCount(); ++c)
                valores << QString::number(consulta->Value(c).toDouble());
            filas << consulta->Value(0).toString() + QStringLiteral(": ") + valores.join(u' ');
        }
        return filas;
    }
    // Net and gross weights, volume, packages and packaging of the note.
    QString Totales()
    {
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT PesoNeto, PesoBruto, Volumen, NumeroBultos, TipoEmbalaje "
                                                     "FROM ALBARAN WHERE NumeroAlbaran = 1"));
        consulta->Execute();
        consulta->Next();
        QStringList valores;
        for (int c = 0; c < 4; ++c)
            valores << QString::number(consulta->Value(c).toDouble());
        return valores.join(u' ') + QStringLiteral(" / ") + consulta->Value(4).toString();
    }
    std::unique_ptr<TMDFacturacion> md;
};

TEST_F(PackingTest, VeinticincoUnidadesVanEnTresCajasYDosPales)
{
    Articulo(QStringLiteral("A"), QStringLiteral("0.1, 10, 2, 'CAJA', 'PALE', 'NO'"));
    Linea(1, QStringLiteral("A"), QStringLiteral("25"));
    ASSERT_EQ(md->GenerarPackingList(1), QString());
    // note line, package, container, quantity, net, gross, package labels, article labels, container gross and labels
    EXPECT_EQ(Paquetes(),
              (QStringList{QStringLiteral("1: 1 1 1 10 1 1.5 1 0 23 2"), QStringLiteral("2: 1 2 1 10 1 1.5 1 0 23 2"),
                           QStringLiteral("3: 1 3 2 5 0.5 1 1 0 21 2")}));
    // Two pallets of 1.2 x 0.8 x 1 m.
    EXPECT_EQ(Totales(), u"2.5 44 1.92 3 / 2 Contenedores, 3 Envases");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral(
                  "¿Desea agrupar los datos de las líneas con el mismo Código de Artículo y Número de Lote?")});
    EXPECT_EQ(mensajes.Mostrados.first().Defecto, u"NO");
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(PackingTest, SinContenedorLasCajasDanElVolumenYLasEtiquetasTruncan)
{
    // Labels per unit; no container: the packages still number on.
    Articulo(QStringLiteral("B"), QStringLiteral("2, 0, 0, 'CAJA', '', 'SI'"));
    // No units per package: the whole line is one package; a return too.
    Articulo(QStringLiteral("C"), QStringLiteral("1, 0, 0, 'SUELTO', '', 'NO'"));
    Linea(1, QStringLiteral("B"), QStringLiteral("2.7"));
    Linea(2, QStringLiteral("C"), QStringLiteral("-3"));
    ASSERT_EQ(md->GenerarPackingList(1), QString());
    EXPECT_EQ(Paquetes(), (QStringList{QStringLiteral("1: 1 1 0 2.7 5.4 5.9 1 2 0 0"),
                                       QStringLiteral("2: 2 2 0 -3 -3 -3 0 0 0 0")}));
    // 400 x 300 x 200 mm is 0.024 m³; an unknown kind weighs and measures nothing.
    EXPECT_EQ(Totales(), u"2.4 2.9 0.024 2 / 2 Envases");
}

TEST_F(PackingTest, LasLineasAgrupadasYElEnvaseDelCliente)
{
    Articulo(QStringLiteral("A"), QStringLiteral("0.1, 10, 2, 'CAJA', 'PALE', 'NO'"));
    // The customer packs A by 4, three to a pallet; its empty kinds and a 0 keep the article's.
    Empresa(QStringLiteral("INSERT INTO CLIEARTI VALUES (1, 'A', 4, 3, '', '')"));
    Linea(1, QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("L1"));
    Linea(2, QStringLiteral("A"), QStringLiteral("6"), QStringLiteral("L2"));
    Linea(3, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("L1"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    ASSERT_EQ(md->GenerarPackingList(1), QString());
    // Lot L1 (lines 1 and 3: 5 units) in 4 + 1, lot L2 in 4 + 2.
    EXPECT_EQ(Paquetes(), (QStringList{QStringLiteral("1: 1 1 1 4 0.4 0.9 1 0 22.4 2"),
                                       QStringLiteral("2: 1 2 1 1 0.1 0.6 1 0 22.4 2"),
                                       QStringLiteral("3: 2 3 1 4 0.4 0.9 1 0 22.4 2"),
                                       QStringLiteral("4: 2 4 2 2 0.2 0.7 1 0 20.7 2")}));
    EXPECT_EQ(Totales(), u"1.1 43.1 1.92 4 / 2 Contenedores, 4 Envases");
}

TEST_F(PackingTest, UnPaqueteQueNoSePuedeGrabarDejaLaListaComoEstaba)
{
    Articulo(QStringLiteral("A"), QStringLiteral("0.1, 10, 2, 'CAJA', 'PALE', 'NO'"));
    Linea(1, QStringLiteral("A"), QStringLiteral("25"));
    // The list's second line is taken.
    Empresa(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, Cantidad) VALUES (1, 2, 7)"));
    const QString error = md->GenerarPackingList(1);
    EXPECT_TRUE(error.startsWith(u"Error: ")) << error.toStdString();
    EXPECT_EQ(Paquetes(), QStringList{QStringLiteral("2: 0 0 0 7 0 0 0 0 0 0")});
    EXPECT_EQ(Totales(), u"0 0 0 0 / ");
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace
