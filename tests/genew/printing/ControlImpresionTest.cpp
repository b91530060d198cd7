/*
 * Prints a small document through the composer with a print control hooked in, and checks what
 * that control lets through, asks and records in the CTRLIMPR table. The fixture opens a database
 * in a temporary folder, stops the clock and describes a document with key A|7 and three copies. A
 * test first builds the control on the open connection; Imprimir then hangs its hook on the
 * composition and returns the pages drawn. Rows are read back by SQL, and user messages through
 * the list kept in Mensajes.
 */
#include "ComposicionFixture.h"

#include <genew/printing/ControlImpresion.h>

#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <support/TempFolder.h>

namespace qvn::test {
namespace {

class ControlImpresion : public ComposicionFixture
{
protected:
    void SetUp() override
    {
        ComposicionFixture::SetUp();
        sql::Engine::Instance().SetDataFolder(Carpeta.Path());
        sql::Engine::Instance().CreateDatabase("EMPRESA");
        Conexion = sql::Engine::Instance().Open("EMPRESA");
        // Id has no default value, so the recording code has to supply the next number itself; one
        // test checks that two prints get 1 and 2.
        Conexion->Execute("CREATE TABLE CTRLIMPR (Id INT NOT NULL PRIMARY KEY, CodigoImpreso VARCHAR(30), "
                          "NombreTabla VARCHAR(40), ClaveRegistro VARCHAR(255), Fecha DATETIME, Hora DATETIME, "
                          "CodigoUsuario VARCHAR(50))");
        // The messages quote this moment as 05/03/2024 and 09:07, without the 30 seconds; with a
        // running clock the exact texts could not be compared.
        Clock::Set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)));
        Formato({"[CABECERA]", "Vari=1;1;0;NumeroCopia"});
        Formatos["F1"].TablaControlImpresion = "FACTURA";
        Composicion.Cabecera.AgregarColumna("Serie", TFieldType::ftString);
        Composicion.Cabecera.AgregarColumna("NumeroCopias", TFieldType::ftSmallint);
        Composicion.CamposClave = {"Serie", "Numero"};
        Documento(7, {{"Serie", "A"}, {"NumeroCopias", 3}});
        Composicion.Impresora = true;
    }
    void TearDown() override
    {
        // The test gives up its connection before the engine closes the rest, and the base
        // teardown comes last, in the reverse order of SetUp.
        Conexion.reset();
        sql::Engine::Instance().CloseAll();
        Clock::Reset();
        ComposicionFixture::TearDown();
    }
    // Prints the document under that control; the pages composed.
    int Imprimir(const QString &Control)
    {
        Composicion.Servicios.ControlImpresionOK = Control_.Gancho(Control, Composicion.CamposClave);
        TLienzoGrabacion Lienzo;
        ProcesarImpreso(Lienzo);
        // One page in three copies gives 3; a print that the control refuses gives 0.
        return int(Lienzo.Filtrar("Pagina").size());
    }
    int Filas()
    {
        auto C = Conexion->Prepare("SELECT COUNT(*) FROM CTRLIMPR");
        C->Execute();
        C->Next();
        return C->Value(0).toInt();
    }

    TempFolder Carpeta;
    std::shared_ptr<sql::Connection> Conexion;
    // Members are built before SetUp opens the database, so this one starts without a connection
    // and the tests assign a connected one before printing.
    TControlImpresion Control_{nullptr, "ANA"};
};

TEST_F(ControlImpresion, BlockingPrintsAllCopiesOnceThenRefuses)
{
    Control_ = TControlImpresion(Conexion, "ANA");
    EXPECT_EQ(Imprimir("Bloqueo"), 3);
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(Imprimir("Bloqueo"), 0);
    EXPECT_EQ(Filas(), 1);
    EXPECT_EQ(
        Mensajes.Lineas(),
        QStringList("I:El documento actual N.A|7 ya ha sido impreso el 05/03/2024 a las 09:07 por el usuario ANA y "
                    "ha sido bloqueado. Para desbloquearlo póngase en contacto con el Administrador."));
}

TEST_F(ControlImpresion, AWarningAsksOnceAndNoSkipsWithoutARow)
{
    Control_ = TControlImpresion(Conexion, "ANA");
    EXPECT_EQ(Imprimir("Advertencia"), 3);
    // Queued after the first print because that one finds no earlier row and asks nothing; the
    // question comes with the second.
    Mensajes.Respuestas = {"NO"};
    EXPECT_EQ(Imprimir("Advertencia"), 0);
    EXPECT_EQ(Filas(), 1);
    Mensajes.Respuestas = {"SI"};
    EXPECT_EQ(Imprimir("Advertencia"), 3);
    EXPECT_EQ(Filas(), 2);
    EXPECT_EQ(Mensajes.Lineas().size(), 2);
    EXPECT_EQ(Mensajes.Lineas().first(),
              "C:El documento actual N.A|7 ya ha sido impreso el 05/03/2024 a las 09:07 por el usuario ANA. ¿Desea "
              "volverlo a imprimir en cualquier caso?");
}

TEST_F(ControlImpresion, OnlyForDeletionRecordsEveryPrintWithoutAsking)
{
    Control_ = TControlImpresion(Conexion, "ANA");
    EXPECT_EQ(Imprimir("Bloqueo solo para Eliminar"), 3);
    EXPECT_EQ(Imprimir("Bloqueo solo para Eliminar"), 3);
    EXPECT_EQ(Filas(), 2);
    EXPECT_TRUE(Mensajes.Lineas().isEmpty());
    auto C = Conexion->Prepare("SELECT Id, CodigoImpreso, NombreTabla, ClaveRegistro, CodigoUsuario FROM CTRLIMPR "
                               "ORDER BY Id");
    C->Execute();
    ASSERT_TRUE(C->Next());
    EXPECT_EQ(C->Value(0).toInt(), 1);
    EXPECT_EQ(C->Value(2).toString(), "FACTURA");
    EXPECT_EQ(C->Value(3).toString(), "A|7");
    ASSERT_TRUE(C->Next());
    EXPECT_EQ(C->Value(0).toInt(), 2);
}

TEST_F(ControlImpresion, WithoutKeyColumnsNothingIsRecorded)
{
    Control_ = TControlImpresion(Conexion, "ANA");
    Composicion.CamposClave = {"NoExiste"};
    EXPECT_EQ(Imprimir("Bloqueo"), 3);
    EXPECT_EQ(Filas(), 0);
}

TEST_F(ControlImpresion, AFailedRecordIsReported)
{
    Control_ = TControlImpresion(Conexion, "ANA");
    Conexion->Execute("DROP TABLE CTRLIMPR");
    // The table comes back without NombreTabla and CodigoUsuario, so the record cannot be stored.
    // The reason given varies with the engine, hence the check on the start of the message alone.
    Conexion->Execute("CREATE TABLE CTRLIMPR (Id INT NOT NULL PRIMARY KEY, CodigoImpreso VARCHAR(30), "
                      "ClaveRegistro VARCHAR(255), Fecha DATETIME, Hora DATETIME)");
    Imprimir("Bloqueo solo para Eliminar");
    ASSERT_EQ(Mensajes.Lineas().size(), 1);
    EXPECT_TRUE(Mensajes.Lineas().first().startsWith("A:Imposible grabar el registro. Motivo: "));
}

} // namespace
} // namespace qvn::test
