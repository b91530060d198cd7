// The T-SQL translator on any text: it translates it or refuses it with
// SqlError; anything else, or a crash, is a fault. Tables the text names are
// looked up in a small fixed schema.
#include "FuzzEntrada.h"

#include <platform/sql/SqlEngine.h>
#include <platform/sql/Tokenizer.h>
#include <platform/sql/Translator.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qvn::sql;
    static const auto columnas = [] {
        auto tabla = std::make_shared<TableColumns>();
        for (const char *nombre : {"Codigo", "Nombre", "Fecha", "Importe"}) {
            tabla->names << QString::fromLatin1(nombre);
            tabla->types.insert(QString::fromLatin1(nombre).toLower(), TypeInfo());
        }
        return tabla;
    }();
    TranslatorContext contexto;
    contexto.database = QStringLiteral("Empresa");
    contexto.dateFormat = QStringLiteral("mm/dd/yyyy");
    contexto.schema = [](const QString &, const QString &table) -> std::shared_ptr<const TableColumns> {
        return table.compare(QStringLiteral("CLIENTE"), Qt::CaseInsensitive) == 0 ? columnas : nullptr;
    };
    contexto.tableFunction = [](const QString &) { return std::optional<TableFunctionText>(); };
    try {
        Translate(Tokenize(qvn::fuzz::Texto(data, size)), contexto);
    } catch (const SqlError &) {
    }
    return 0;
}
