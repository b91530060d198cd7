// The whole engine on any text: translated and run on a company database
// with a few tables, inside a transaction rolled back afterwards, so every
// input meets the same data. It runs or fails with SqlError; anything else,
// or a crash, is a fault. Texts that copy database files to or from a path
// (BACKUP, RESTORE) are left out: they would write outside the scratch folder.
#include "FuzzEntrada.h"

#include <platform/sql/SqlEngine.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qvn::sql;
    const QString texto = qvn::fuzz::Texto(data, size);
    if (texto.contains(QStringLiteral("BACKUP"), Qt::CaseInsensitive) ||
        texto.contains(QStringLiteral("RESTORE"), Qt::CaseInsensitive))
        return 0;
    static const std::shared_ptr<Connection> conexion = [] {
        Engine &motor = Engine::Instance();
        motor.SetDataFolder(qvn::fuzz::CarpetaTemporal().path());
        motor.CreateDatabase(QStringLiteral("Empresa"));
        auto c = motor.Open(QStringLiteral("Empresa"));
        ConnectionOptions opciones;
        opciones.busyTimeoutMs = 100;
        opciones.commandTimeoutMs = 2000;
        c->SetOptions(opciones);
        c->Execute(QStringLiteral("CREATE TABLE dbo.CLIENTE (Codigo VARCHAR(10) DEFAULT '' NOT NULL, Nombre "
                                  "VARCHAR(40) DEFAULT '' NULL, Fecha DATETIME NULL, Importe DECIMAL(28,8) DEFAULT 0 "
                                  "NULL, Id INTEGER IDENTITY(1,1), CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
        c->Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Fecha, Importe) VALUES ('A1', 'García', "
                                  "'01/15/2024', 12.5)"));
        c->Execute(QStringLiteral("CREATE TABLE dbo.LINEA (Codigo VARCHAR(10) NOT NULL, Linea SMALLINT NOT NULL, "
                                  "Texto TEXT NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))"));
        return c;
    }();
    try {
        conexion->BeginTransaction();
        auto sentencia = conexion->Prepare(texto);
        sentencia->Execute();
        for (int filas = 0; filas < 1000 && sentencia->Next(); ++filas)
            for (int c = 0; c < sentencia->ColumnCount(); ++c)
                sentencia->Value(c);
    } catch (const SqlError &) {
    }
    try {
        while (conexion->InTransaction())
            conexion->Rollback();
    } catch (const SqlError &) {
    }
    return 0;
}
