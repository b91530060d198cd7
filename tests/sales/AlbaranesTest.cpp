// Delivery notes written from texts with their stock movements: a taken
// number gives the next, each line's movement carries the number the line
// was written under, a return moves "EDV" of the absolute quantity, a
// consignment line moves the pair "ST" + "ET", lines added to a note shift
// past its last line, a decimal comma reaches a float column, and a line
// that cannot be written leaves no note, line or movement behind.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/core/Transacciones.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class AlbaranesTest : public VentasFixture
{
protected:
    void SetUp() override { Preparar({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN")}, QStringLiteral("")); }
    static QString Cabecera(int Numero, const QString &Extra = {})
    {
        return QStringLiteral("NumeroAlbaran=") + QString::number(Numero) +
               QStringLiteral("\r\nFecha=2025-03-15\r\nHora=1899-12-30T10:30:00\r\nCodigoCliente=1\r\n") + Extra;
    }
    // Type, quantity, document and line of a movement.
    QString Movimiento(int Numero)
    {
        auto consulta =
            Conexion(QStringLiteral("Database"))
                ->Prepare(QStringLiteral("SELECT TipoMovimiento, Cantidad, NumeroDocumento, LineaDocumento, "
                                         "CodigoAlmacen FROM MOVIMTO WHERE Numero = ?"));
        consulta->Bind(0, Numero);
        consulta->Execute();
        if (!consulta->Next())
            return {};
        return QStringList{consulta->Value(0).toString(),
                           Decimal::FromVariant(consulta->Value(1))->Normalized().ToString(),
                           consulta->Value(2).toString(), consulta->Value(3).toString(), consulta->Value(4).toString()}
            .join(u' ');
    }
};

TEST_F(AlbaranesTest, UnNumeroTomadoDaElSiguienteYCadaLineaSuMovimiento)
{
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran) VALUES (1)"));
    const int albaran =
        md->GenerarAlbaran(Cabecera(1),
                           QStringLiteral("Linea=1|CodigoArticulo=A-001|Cantidad=10|Precio=10|Importe=90\r\n"
                                          "Linea=2|CodigoArticulo=A-001|Cantidad=-3|Importe=-27\r\n"
                                          "Linea=3|CodigoArticulo=A-001|Cantidad=2,5|Importe=22,5"),
                           {});
    ASSERT_EQ(albaran, 2);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroAlbaran = 2 AND CodigoCliente = 1")), 3);
    const auto numero = [this](int Linea) {
        return EscalarEmpresa(QStringLiteral("SELECT NumeroMovimiento FROM LALBARAN WHERE NumeroAlbaran = 2 AND "
                                             "Linea = ?"),
                              {Linea})
            .toInt();
    };
    EXPECT_EQ(Movimiento(numero(1)), u"SV 10 2 1 ");
    EXPECT_EQ(Movimiento(numero(2)), u"EDV 3 2 2 ");
    EXPECT_EQ(Movimiento(numero(3)), u"SV 2.5 2 3 ");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM LALBARAN WHERE NumeroAlbaran = 2 AND Linea = 3"))
                  .toDouble(),
              2.5);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT NumeroMovimientoEntrada FROM LALBARAN WHERE NumeroAlbaran = 2 "
                                            "AND Linea = 2"))
                  .toInt(),
              0);

    // Lines added to the note whose first number is taken go past its last line.
    EXPECT_EQ(md->GenerarAlbaran({}, QStringLiteral("NumeroAlbaran=2|Linea=1|CodigoArticulo=A-001|Cantidad=1"), {}), 2);
    EXPECT_EQ(Movimiento(numero(4)), u"SV 1 2 4 ");
    EXPECT_FALSE(TransaccionIniciada);
}

// A company file without the lines table gets it from the structure file
// before the first note is written.
TEST_F(AlbaranesTest, LaTablaDeLineasQueFaltaSeCreaAntesDeLaNota)
{
    Empresa(QStringLiteral("DROP TABLE LALBARAN"));
    ASSERT_EQ(md->GenerarAlbaran(Cabecera(3), QStringLiteral("Linea=1|CodigoArticulo=A-001|Cantidad=2|Importe=20"), {}),
              3);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroAlbaran = 3 AND NumeroMovimiento > 0")), 1);
    ASSERT_EQ(md->GenerarAlbaran(Cabecera(4), QStringLiteral("Linea=1|CodigoArticulo=A-001|Cantidad=1|Importe=10"), {}),
              4);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN")), 2);
}

TEST_F(AlbaranesTest, UnaLineaEnDepositoMueveElParDeTraspaso)
{
    const int albaran = md->GenerarAlbaran(Cabecera(5, QStringLiteral("CodigoAlmacenEntrada=DEP\r\n")),
                                           QStringLiteral("Linea=1|CodigoArticulo=A-001|CodigoAlmacenSalida=CEN|"
                                                          "Cantidad=4|Importe=40"),
                                           {});
    ASSERT_EQ(albaran, 5);
    const QVariant salida =
        EscalarEmpresa(QStringLiteral("SELECT NumeroMovimiento FROM LALBARAN WHERE NumeroAlbaran = 5"));
    const QVariant entrada =
        EscalarEmpresa(QStringLiteral("SELECT NumeroMovimientoEntrada FROM LALBARAN WHERE NumeroAlbaran = 5"));
    EXPECT_EQ(Movimiento(salida.toInt()), u"ST 4 5 1 CEN");
    EXPECT_EQ(Movimiento(entrada.toInt()), u"ET 4 5 1 DEP");
}

// Texts reach the note and its lines as typed ("·" a line break, an empty
// value an empty text), and the movement takes the note's date and time and
// the line's batch and location.
TEST_F(AlbaranesTest, LosTextosSeGuardanTalCualYElMovimientoTomaLosDeLaNotaYLaLinea)
{
    const int albaran = md->GenerarAlbaran(
        Cabecera(8, QStringLiteral("Observaciones=Entregar a O'Brien·por la tarde\r\n")),
        QStringLiteral("Linea=1|CodigoArticulo=A-001|NumeroLote=L'1|Ubicacion=|Cantidad=3|Importe=30|"
                       "DescripcionAmpliada=Caja de 'tornillos'·M4"),
        {});
    ASSERT_EQ(albaran, 8);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Observaciones FROM ALBARAN WHERE NumeroAlbaran = 8")).toString(),
              u"Entregar a O'Brien\r\npor la tarde");
    const QVariantList linea{
        EscalarEmpresa(QStringLiteral("SELECT DescripcionAmpliada FROM LALBARAN WHERE NumeroAlbaran = 8")),
        EscalarEmpresa(QStringLiteral("SELECT NumeroLote FROM LALBARAN WHERE NumeroAlbaran = 8")),
        EscalarEmpresa(QStringLiteral("SELECT Ubicacion FROM LALBARAN WHERE NumeroAlbaran = 8"))};
    EXPECT_EQ(linea,
              (QVariantList{QStringLiteral("Caja de 'tornillos'\r\nM4"), QStringLiteral("L'1"), QStringLiteral("")}));
    auto movimiento = Conexion(QStringLiteral("Database"))
                          ->Prepare(QStringLiteral("SELECT M.Fecha, M.Hora, M.NumeroLote, M.Ubicacion, M.Cantidad FROM "
                                                   "MOVIMTO M JOIN LALBARAN L ON L.NumeroMovimiento = M.Numero WHERE "
                                                   "L.NumeroAlbaran = 8"));
    movimiento->Execute();
    ASSERT_TRUE(movimiento->Next());
    EXPECT_EQ(movimiento->Value(0).toDateTime(), QDateTime(QDate(2025, 3, 15), QTime(0, 0)));
    EXPECT_EQ(movimiento->Value(1).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(10, 30)));
    EXPECT_EQ(movimiento->Value(2).toString(), u"L'1");
    EXPECT_EQ(movimiento->Value(3).toString(), u"");
    EXPECT_EQ(Decimal::FromVariant(movimiento->Value(4))->Normalized().ToString(), u"3");
}

TEST_F(AlbaranesTest, UnaLineaQueNoSePuedeGrabarNoDejaNada)
{
    const int albaran = md->GenerarAlbaran(Cabecera(7),
                                           QStringLiteral("Linea=1|CodigoArticulo=A-001|Cantidad=1\r\n"
                                                          "Linea=2|CodigoArticulo=A-001|Cantidad=2\r\n"
                                                          "Linea=3|CodigoArticulo=A-001|ColumnaInexistente=3"),
                                           {});
    EXPECT_EQ(albaran, 0);
    EXPECT_EQ(Contar(QStringLiteral("ALBARAN")), 0);
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN")), 0);
    EXPECT_EQ(Contar(QStringLiteral("MOVIMTO")), 0);
    EXPECT_FALSE(TransaccionIniciada);
    const QStringList avisos = mensajes.Textos();
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(
        avisos.last().startsWith(u"Se ha producido un error insertando el registro de Línea de Albarán. Mensaje: "))
        << avisos.last().toStdString();
}

} // namespace
