// Two workstations on one company file: postings of one article at random
// points from both take unique, contiguous numbers and leave the balances a
// full regeneration gives; a batch counter held by one makes the other's
// declined wait write nothing; an article row in edit is locked for the other
// until posted or cancelled. The second workstation is this test program
// started again (SegundoPuesto).
#include "AlmacenFixture.h"

#include <support/SegundoPuesto.h>

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

#include <QRandomGenerator>

#include <cstdio>

using namespace qvn;
using namespace qvn::test;

namespace {

constexpr int Movimientos = 1000;

class DosProcesosAlmacen : public AlmacenFixture
{
protected:
    // The other workstation (mode "postear", or "bloquear:" and a lock's name).
    std::unique_ptr<SegundoPuesto> Lanzar(const QString &Modo)
    {
        return std::make_unique<SegundoPuesto>(QStringLiteral("DosProcesosAlmacen.Hijo"), Carpeta(), Modo);
    }
    // The other workstation takes the named lock and holds it until its input
    // closes: "BLOQUEADO" when it got it (then still held), "OCUPADO" when not.
    std::unique_ptr<SegundoPuesto> Bloquear(const QString &Nombre, QString &Resultado)
    {
        auto hijo = Lanzar(QStringLiteral("bloquear:") + Nombre);
        hijo->EsperarTexto("BLOQUEO ");
        Resultado =
            hijo->Salida().contains("BLOQUEO BLOQUEADO") ? QStringLiteral("BLOQUEADO") : QStringLiteral("OCUPADO");
        return hijo;
    }
    QString Probar(const QString &Nombre)
    {
        QString resultado;
        auto hijo = Bloquear(Nombre, resultado);
        hijo->CerrarEntrada();
        EXPECT_EQ(hijo->Esperar(30), 0) << hijo->Salida().toStdString();
        return resultado;
    }
    // Posts at random points; the numbers the postings answered.
    QList<int> Postear(quint32 Semilla)
    {
        QRandomGenerator azar(Semilla);
        QList<int> numeros;
        for (int i = 0; i < Movimientos; ++i) {
            const bool entrada = azar.bounded(3) != 0;
            numeros << Post(Mov(entrada ? QStringLiteral("EC") : QStringLiteral("SV"), Decimal(azar.bounded(1, 9)),
                                Decimal(azar.bounded(1, 6)), Decimal(azar.bounded(1, 50)), Dia(azar.bounded(1, 28)),
                                Hora(azar.bounded(24), azar.bounded(60))));
        }
        return numeros;
    }
};

TEST_F(DosProcesosAlmacen, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    const QString modo = SegundoPuesto::Modo();
    if (modo == u"postear") {
        for (int numero : Postear(2))
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE Numero = ?"), {numero}).toInt(),
                      1);
    } else if (modo.startsWith(u"bloquear:")) {
        try {
            Conexion(QStringLiteral("Database"))->GetLock(modo.section(u':', 1));
            std::puts("BLOQUEO BLOQUEADO");
        } catch (const sql::SqlError &) {
            std::puts("BLOQUEO OCUPADO");
        }
        std::fflush(stdout);
        char linea[8];
        std::fgets(linea, sizeof linea, stdin); // held until the parent closes the input
    }
}

TEST_F(DosProcesosAlmacen, PostingsFromTwoWorkstationsKeepNumbersAndBalances)
{
    Articulo(QStringLiteral("A"));
    auto hijo = Lanzar(QStringLiteral("postear"));
    const QList<int> propios = Postear(1);
    EXPECT_EQ(hijo->Esperar(600), 0) << hijo->Salida().toStdString();
    for (int numero : propios)
        EXPECT_EQ(Filas(QStringLiteral("Numero = ") + QString::number(numero)), 1);
    EXPECT_EQ(Filas(), 2 * Movimientos);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MIN(Numero) FROM MOVIMTO")).toInt(), 1);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MAX(Numero) FROM MOVIMTO")).toInt(), 2 * Movimientos);
    const QStringList posteado = Balances();
    EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("A|01/01/2024"), {}), QString());
    EXPECT_EQ(Balances(), posteado);
}

TEST_F(DosProcesosAlmacen, ADeclinedWaitForTheBatchCounterWritesNothing)
{
    Articulo(QStringLiteral("A"));
    Parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = '', ContadorNLote = 5"));
    QString bloqueo;
    auto hijo = Bloquear(QStringLiteral("QVNMODELO1.PARAALMA.1"), bloqueo);
    ASSERT_EQ(bloqueo, QStringLiteral("BLOQUEADO"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    TDatosMovimiento m = Mov(QStringLiteral("EC"), D("1"), D("1"), D("1"), Dia(), Hora(9));
    m.NumeroLote = QStringLiteral("AUTOMATICO");
    int numero = -1;
    EXPECT_FALSE(almacen->InsertarMovimiento(m, {}, numero));
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(Filas(), 0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT ContadorNLote FROM PARAALMA")).toInt(), 5);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral(
                  "  ¡ El registro está bloqueado por otro usuario !.   ¿ Desea intentarlo de nuevo ?.")});
    EXPECT_EQ(almacen->Parametros->State(), TDataSetState::dsBrowse);
    hijo->CerrarEntrada();
    EXPECT_EQ(hijo->Esperar(30), 0) << hijo->Salida().toStdString();
    // Free again: the counter is taken, and its row's lock is not kept.
    EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QStringLiteral("EC"), 0, 0), QStringLiteral("00000005"));
    EXPECT_EQ(Probar(QStringLiteral("QVNMODELO1.PARAALMA.1")), QStringLiteral("BLOQUEADO"));
}

TEST_F(DosProcesosAlmacen, AnArticleInEditIsLockedForTheOtherWorkstationUntilPostedOrCancelled)
{
    Articulo(QStringLiteral("A"));
    const QString nombre = QStringLiteral("QVNMODELO1.ARTICULO.A");
    QString bloqueo;
    auto hijo = Bloquear(nombre, bloqueo);
    ASSERT_EQ(bloqueo, QStringLiteral("BLOQUEADO"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_FALSE(almacen->HaBloqueadoArticulo(QStringLiteral("A")));
    EXPECT_EQ(almacen->Articulo->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1);
    hijo->CerrarEntrada();
    EXPECT_EQ(hijo->Esperar(30), 0) << hijo->Salida().toStdString();

    ASSERT_TRUE(almacen->HaBloqueadoArticulo(QStringLiteral("A")));
    EXPECT_EQ(almacen->Articulo->State(), TDataSetState::dsEdit);
    EXPECT_EQ(Probar(nombre), QStringLiteral("OCUPADO"));
    almacen->Articulo->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Cambiada"));
    almacen->Articulo->Post();
    EXPECT_EQ(Probar(nombre), QStringLiteral("BLOQUEADO"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'A'")).toString(),
              QStringLiteral("Cambiada"));

    ASSERT_TRUE(almacen->HaBloqueadoArticulo(QStringLiteral("A")));
    almacen->Articulo->Cancel();
    EXPECT_EQ(Probar(nombre), QStringLiteral("BLOQUEADO"));
}

} // namespace
