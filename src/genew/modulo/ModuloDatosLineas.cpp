// Line counters of detail tables, column sums, insertion of a line between
// two others and the deletion of every active row of a dataset.
#include "ModuloDatos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// An answer that is not a whole number in int range, empty text included, counts as 0, so the
// counters below start at their increment when the table has no lines yet.
int EnteroResultado(const QString &Resultado)
{
    bool ok = false;
    const int valor = Resultado.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

bool EsCampoTexto(const TField *Campo)
{
    return Campo && (Campo->DataType() == TFieldType::ftString || Campo->DataType() == TFieldType::ftWideString ||
                     Campo->DataType() == TFieldType::ftMemo);
}

} // namespace

// The next number for the last field of the index, among the rows sharing the parent key of the
// row Tabla stands on. With the index "Serie;Numero;Linea" the search is held to that row's Serie
// and Numero; if the highest Linea is 40 and Incremento is 10, the answer is 50. Nothing is
// reserved: two callers asking before either one saves get the same number.
int TModuloDatos::ContadorLinea(TQVNTable *Tabla, int Incremento, int ValorMin, int ValorMax)
{
    if (!Tabla)
        return Incremento;
    const QStringList claves = NombreCamposIndice(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int n = int(claves.size());
    // The counter is taken by position, not by name, so the table's fields must begin with the
    // index fields in index order. This check keeps Fields(n - 1) within range.
    if (n == 0 || n > Tabla->FieldCount())
        return Incremento;
    const TField *contador = Tabla->Fields(n - 1);
    const QString campo = contador->FieldName();
    const bool texto = EsCampoTexto(contador);
    QStringList condiciones;
    if (texto)
        condiciones << QStringLiteral("ISNUMERIC(") + campo + QStringLiteral(") = 1");
    if (ValorMin != -1)
        condiciones << campo + QStringLiteral(" >= ") + QString::number(ValorMin);
    if (ValorMax != -1)
        condiciones << campo + QStringLiteral(" <= ") + QString::number(ValorMax);
    for (int i = 0; i < n - 1; ++i) {
        const TField *padre = Tabla->FindField(claves[i]);
        condiciones << claves[i] + QLatin1Char('=') + ValorSQL(padre ? padre->Value() : QVariant());
    }
    QString where;
    if (!condiciones.isEmpty())
        where = QStringLiteral(" WHERE  (") + condiciones.join(QStringLiteral(")  AND  (")) + QStringLiteral(") ");
    // As text "9" sorts above "10", so a text counter is compared as a number. The ISNUMERIC
    // condition added above goes with this cast, which has no number to give for other text.
    const QString maximo = texto ? QStringLiteral("SELECT MAX(CAST(") + campo + QStringLiteral(" AS INTEGER)) ")
                                 : QStringLiteral("SELECT MAX(") + campo + QStringLiteral(") ");
    const QString base = Tabla->Database() ? Tabla->Database()->DatabaseName() : QString();
    const QString resultado = EjecutarSentenciaSQL(
        maximo + QStringLiteral(" FROM ") + Tabla->TableName() + QStringLiteral(" WITH(NOLOCK) ") + where,
        base.isEmpty() ? QString() : QStringLiteral("?") + base, texto ? QStringLiteral("Silenciosa") : QString());
    return EnteroResultado(resultado) + Incremento;
}

// Here the first index field is the counter and the maximum runs over the whole table, with no
// parent key: a highest code of 7 and an increment of 1 give 8.
int TModuloDatos::ContadorLinea(const QString &NombreTabla, int Incremento)
{
    const QString primero = NombreCamposIndice(NombreTabla).section(QLatin1Char(';'), 0, 0);
    if (primero.isEmpty())
        return Incremento;
    return EnteroResultado(EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(") + primero + QStringLiteral(") ") +
                                                    QStringLiteral(" FROM ") + NombreTabla +
                                                    QStringLiteral(" WITH(NOLOCK)"),
                                                ConexionDatabase)) +
           Incremento;
}

// Campos and Valores pair up by position, and an empty or missing value leaves its field
// unrestricted: "Serie;Numero" with "A" sums every Numero of series A. An empty Campos means the
// index fields. A failed query and a sum over no rows both give Decimal(), so the caller cannot
// tell them apart.
Decimal TModuloDatos::SumaColumnaTablaExacta(TQVNTable *Tabla, const QString &Campos, const QString &Valores,
                                             const QString &Columna)
{
    if (!Tabla)
        return {};
    const QStringList campos = Campos.isEmpty() ? Tabla->CamposIndice() : Campos.split(QLatin1Char(';'));
    const QStringList valores = Valores.split(QLatin1Char(';'));
    QStringList condiciones;
    // value(i) answers empty past the end of the list, so valores[i] is reached only when that
    // entry exists. The same value as both ends of the range asks for equality.
    for (int i = 0; i < campos.size(); ++i)
        if (!campos[i].isEmpty() && !valores.value(i).isEmpty())
            condiciones << CondicionRangoSQL(campos[i], valores[i], valores[i], QStringLiteral("ftString"));
    const QString where =
        condiciones.isEmpty() ? QString() : QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" AND "));
    // The sum is read as the engine gives it: a decimal column's exactly.
    TQVNQuery consulta(this);
    consulta.SetDatabaseName(NombreConexionSQL(ConexionSQLDeTabla(Tabla)));
    consulta.SetSQL(QStringLiteral("SELECT SUM(") + Columna + QStringLiteral(") FROM ") + Tabla->TableName() +
                    QLatin1Char(' ') + where);
    try {
        if (!EjecutarQuery(consulta, QStringLiteral("Open Silencio")) || consulta.FieldCount() == 0)
            return {};
        return Decimal::FromVariant(consulta.Fields(0)->StoredValue()).value_or(Decimal());
    } catch (const std::exception &) {
        return {};
    }
}

Decimal TModuloDatos::SumaColumnaTablaSinTablaExacta(const QString &NombreTabla, const QString &Campos,
                                                     const QString &Valores, const QString &Columna)
{
    // This table only lends its name and its index fields to the sum; it is not opened here.
    TQVNTable tabla(this);
    tabla.SetTableName(NombreTabla);
    return SumaColumnaTablaExacta(&tabla, Campos, Valores, Columna);
}

double TModuloDatos::SumaColumnaTabla(TQVNTable *Tabla, const QString &Campos, const QString &Valores,
                                      const QString &Columna)
{
    // The total is converted once, after the exact sum, so rounding to binary does not build up
    // row by row.
    return SumaColumnaTablaExacta(Tabla, Campos, Valores, Columna).ToDouble();
}

double TModuloDatos::SumaColumnaTablaSinTabla(const QString &NombreTabla, const QString &Campos, const QString &Valores,
                                              const QString &Columna)
{
    return SumaColumnaTablaSinTablaExacta(NombreTabla, Campos, Valores, Columna).ToDouble();
}

bool TModuloDatos::InsertaLineaTablaOK(TQVNTable *Tabla, const QByteArray &Posicion)
{
    if (!Tabla || !Tabla->Database())
        return false;
    const QStringList claves = NombreCamposIndice(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (claves.isEmpty() || claves.size() > 6)
        return false;
    const QString linea = claves.last();
    QVariantList padre;
    QVariant inicio;
    try {
        // The parent key and the starting line are read from the current row, so the move to the
        // bookmark must come first. The table stays on that row.
        Tabla->GotoBookmark(Posicion);
        for (int i = 0; i + 1 < claves.size(); ++i)
            padre << Tabla->FieldByName(claves[i])->Value();
        inicio = Tabla->FieldByName(linea)->Value();
    } catch (const std::exception &) {
        return false;
    }
    QString condicion;
    for (int i = 0; i + 1 < claves.size(); ++i)
        condicion += claves[i] + QStringLiteral(" = ? AND ");
    const QString tabla = Tabla->TableName();
    const std::shared_ptr<sql::Connection> conexion = Tabla->Database()->Conexion();
    // Must be asked before IniciarTransaccion, after which a transaction opened here would look
    // like one that was joined.
    const bool unida = conexion->InTransaction();
    bool correcto = IniciarTransaccion(Tabla->Database());
    if (correcto) {
        try {
            // From the last line backwards, so that no move meets a number still taken.
            QList<QVariant> lineas;
            auto consulta = conexion->Prepare(QStringLiteral("SELECT ") + linea + QStringLiteral(" FROM ") + tabla +
                                              QStringLiteral(" WHERE ") + condicion + linea +
                                              QStringLiteral(" >= ? ORDER BY ") + linea + QStringLiteral(" DESC"));
            int k = 0;
            for (const QVariant &v : std::as_const(padre))
                consulta->Bind(k++, v);
            consulta->Bind(k, inicio);
            consulta->Execute();
            while (consulta->Next())
                lineas << consulta->Value(0);
            // The numbers are already in memory, so the query is let go before the updates run on
            // the same connection.
            consulta.reset();
            const QString mover = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + linea +
                                  QStringLiteral(" = ? WHERE ") + condicion + linea + QStringLiteral(" = ?");
            for (const QVariant &actual : std::as_const(lineas)) {
                const qlonglong siguiente = actual.toLongLong() + 1;
                // A line number read as text is written back as text, so the parameter keeps the
                // kind of value the column gave.
                QVariantList valores{actual.typeId() == QMetaType::QString ? QVariant(QString::number(siguiente))
                                                                           : QVariant(siguiente)};
                // The order follows the placeholders of the UPDATE: new number, parent key, old
                // number.
                valores << padre << actual;
                conexion->Execute(mover, valores);
            }
        } catch (const std::exception &) {
            MarcarErrorTransaccion();
            correcto = false;
        }
        // A failure undoes every move, and the caller's work with it when the transaction was joined.
        if (correcto || unida)
            correcto = FinalizarTransaccion(Tabla->Database()) && correcto;
        else
            FinalizarTransaccionSinCambiosSinConfirmar(Tabla->Database());
    }
    // Also shown when the transaction could not be started, but not for the early exits above,
    // which answer false in silence.
    if (!correcto)
        MensajeAviso(QStringLiteral("¡ Se ha producido un error insertando la línea !"));
    // The updates went straight through the connection, so Tabla still holds the old numbers until
    // it is refreshed. A failed refresh does not change the answer.
    try {
        Tabla->Refresh();
    } catch (const std::exception &) {
    }
    return correcto;
}

} // namespace qvn
