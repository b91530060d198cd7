/*
 * Turns structure lines, the "/"-separated records that describe a table, into DDL text, and says
 * why a line cannot be used. Nothing here runs a statement or keeps state: the functions go from
 * their arguments to a returned text or an error. For a table, GetSQLColumnDefinition writes the
 * definition of a line, ColumnaValida checks what went into it and ConstruirCreacionTabla joins
 * the pieces; index lines go through IndiceValido. Names are written without brackets or quotes,
 * so a new statement must pass its names through EsNombreSQLValido first. ErrorLineaEstructura is
 * a stricter check of one line, separate from the building.
 */
#include "ScriptTabla.h"

#include "EstructuraTablas.h"
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>

namespace qvn {

namespace {

// Callers pass a field name as the structure line has it, before NombreColumnaSQL changes it, so
// the user can find the quoted text in the file.
QString ErrorNombre(const QString &Nombre)
{
    return QStringLiteral("Nombre no válido para la base de datos: \"") + Nombre + u'"';
}

// Both types hold 28 digits: 12 decimals leave 16 before the point, 8 leave 20. The test is on the
// converted column name and minds capitals: "Cambio" must be the whole name, while "Factor" may
// stand anywhere in it, so "FactorCompra" gets 12 decimals and "CambioCompra" gets 8.
QString DecimalDe(const QString &Columna)
{
    return Columna == QStringLiteral("Cambio") || Columna.contains(QStringLiteral("Factor"))
               ? QStringLiteral("DECIMAL(28,12)")
               : QStringLiteral("DECIMAL(28,8)");
}

// The size is tested first. A true answer also guarantees that fields 3, 4 and 5 exist, which
// GetSQLColumnDefinition reads by index without a further test.
bool EsLineaColumna(const QStringList &Campos)
{
    return Campos.size() >= 6 && Campos[1] == QStringLiteral("C");
}

// The key mark is optional: value(6) gives an empty text on a line of six fields, which then
// counts as not key, the same as "NO".
bool EsClave(const QStringList &Campos)
{
    return Campos.value(6) == QStringLiteral("*");
}

// A whole number written with digits only, from 0 to Maximo.
bool EsEnteroEnRango(const QString &Texto, int Maximo)
{
    // Nine digits at most keep the number within an int: 999999999 fits, while ten digits could
    // pass 2147483647 and make toInt fail.
    if (Texto.isEmpty() || Texto.size() > 9)
        return false;
    // Compared with "0" to "9" and not with isDigit, which also accepts the digits of other
    // scripts. A sign, a space or a decimal point is refused too.
    for (const QChar c : Texto)
        if (c < u'0' || c > u'9')
            return false;
    return Texto.toInt() <= Maximo;
}

// Begins in lower case because ColumnaValida puts "Columna X: " in front of it; ErrorLineaColumna
// returns it as it stands.
QString ErrorLongitud(const QString &Longitud)
{
    return QStringLiteral("la longitud \"") + Longitud + QStringLiteral("\" no es un número entero entre 0 y ") +
           QString::number(kLongitudMaximaColumna);
}

// Types whose column definition writes the line's length.
bool UsaLongitud(TFieldType Tipo)
{
    // Must name the same types whose case in GetSQLColumnDefinition writes Longitud. A type that
    // writes it but is missing here would put an unchecked text into the statement.
    return Tipo == TFieldType::ftString || Tipo == TFieldType::ftWideString || Tipo == TFieldType::ftBlob;
}

// The column name of a column line, and the length its definition writes,
// checked; empty with Error set when not valid.
QString ColumnaValida(const QStringList &Campos, QString &Error)
{
    const QString Columna = NombreColumnaSQL(Campos[3]);
    // The length is checked only where it gets written: an integer column with the length "x"
    // passes here, although ErrorLineaColumna refuses that line.
    if (!EsNombreSQLValido(Columna))
        Error = ErrorNombre(Campos[3]);
    else if (UsaLongitud(TipoCampoDeNombre(Campos[4])) && !EsEnteroEnRango(Campos[5], kLongitudMaximaColumna))
        Error = QStringLiteral("Columna ") + Columna + QStringLiteral(": ") + ErrorLongitud(Campos[5]);
    // The name is returned even when Error is set, so the caller has to test Error before using
    // it, as ConstruirCreacionTabla does.
    return Columna;
}

// Stops at the first problem found, going from left to right. The size test has to stay first,
// since the checks after it read fields 2 to 5 by index.
QString ErrorLineaColumna(const QStringList &Campos)
{
    if (Campos.size() < 6)
        return QStringLiteral("faltan campos de la columna");
    if (!EsEnteroEnRango(Campos[2], 999999))
        return QStringLiteral("el número \"") + Campos[2] + QStringLiteral("\" no es un número entero");
    if (!EsNombreSQLValido(NombreColumnaSQL(Campos[3])))
        return QStringLiteral("el nombre de campo \"") + Campos[3] + QStringLiteral("\" no es válido");
    if (TipoCampoDeNombre(Campos[4]) == TFieldType::ftUnknown)
        return QStringLiteral("el tipo \"") + Campos[4] + QStringLiteral("\" no es un tipo de campo conocido");
    if (!EsEnteroEnRango(Campos[5], kLongitudMaximaColumna))
        return ErrorLongitud(Campos[5]);
    const QString Clave = Campos.value(6);
    if (!Clave.isEmpty() && Clave != QStringLiteral("*") && Clave != QStringLiteral("NO"))
        return QStringLiteral("la marca de clave \"") + Clave + QStringLiteral("\" no es \"*\"");
    // Empty fields after the key are accepted, so separators left at the end of a line do no harm;
    // only a field with text in it is reported.
    for (qsizetype i = 7; i < Campos.size(); ++i)
        if (!Campos[i].isEmpty())
            return QStringLiteral("sobra el campo \"") + Campos[i] + u'"';
    return {};
}

QString ErrorLineaIndice(const QStringList &Campos)
{
    if (Campos.size() < 5)
        return QStringLiteral("faltan campos del índice");
    if (!EsEnteroEnRango(Campos[2], 999999))
        return QStringLiteral("el número \"") + Campos[2] + QStringLiteral("\" no es un número entero");
    // "<Primary>" stands for the primary key and could not pass the name check because of its
    // angle brackets, so it is let through by its exact text.
    if (Campos[3] != QStringLiteral("<Primary>") && !EsNombreSQLValido(Campos[3]))
        return QStringLiteral("el nombre de índice \"") + Campos[3] + QStringLiteral("\" no es válido");
    // Empty parts are dropped: "Codigo;" is an index on one column, while ";" alone leaves nothing
    // and is refused by the next test.
    const QStringList Columnas = Campos[4].split(u';', Qt::SkipEmptyParts);
    if (Columnas.isEmpty())
        return QStringLiteral("el índice no tiene campos");
    for (const QString &Columna : Columnas)
        if (!EsNombreSQLValido(NombreColumnaSQL(Columna.trimmed())))
            return QStringLiteral("el nombre de campo \"") + Columna + QStringLiteral("\" no es válido");
    for (qsizetype i = 5; i < Campos.size(); ++i)
        if (!Campos[i].isEmpty())
            return QStringLiteral("sobra el campo \"") + Campos[i] + u'"';
    return {};
}

// The table statement of the column lines; NombreClave turns a key column into
// its name in the key list.
template <typename FuncionNombreClave>
SentenciaSQL ConstruirCreacionTabla(const QString &NombreTabla, const QStringList &LineasColumnas,
                                    const QString &FechaVaciaSQL, FuncionNombreClave &&NombreClave)
{
    // Two lists grow side by side, each item ending in ", ". For table T with the key Codigo
    // (ftInteger) and Nombre (ftString, 40) the text becomes "CREATE TABLE dbo.T (Codigo INTEGER
    // DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))".
    SentenciaSQL Resultado;
    if (!EsNombreSQLValido(NombreTabla)) {
        Resultado.Error = ErrorNombre(NombreTabla);
        return Resultado;
    }
    QString Columnas;
    QString Claves;
    for (const QString &Linea : LineasColumnas) {
        const QStringList Campos = CamposLineaEstructura(Linea);
        // An empty definition means another kind of line or a type without a column; such a line
        // is left out before its names are checked, so it never causes an error.
        const QString Definicion = GetSQLColumnDefinition(Linea, FechaVaciaSQL);
        if (Definicion.isEmpty())
            continue;
        // Reached only with a definition, hence with at least six fields, which ColumnaValida
        // relies on. The definition already holds the unchecked name and length, but it is
        // discarded with the return below when either is not valid.
        const QString Columna = ColumnaValida(Campos, Resultado.Error);
        if (!Resultado.Ok())
            return Resultado;
        // A key column is written without NULL, because SQL Server does not accept a nullable
        // column in a primary key.
        if (EsClave(Campos)) {
            Columnas += Definicion + QStringLiteral(", ");
            Claves += NombreClave(Columna) + QStringLiteral(", ");
        } else {
            Columnas += Definicion + QStringLiteral(" NULL, ");
        }
    }
    if (Columnas.isEmpty()) {
        Resultado.Error = QStringLiteral("La tabla ") + NombreTabla + QStringLiteral(" no tiene columnas");
        return Resultado;
    }
    QString Texto = QStringLiteral("CREATE TABLE dbo.") + NombreTabla + QStringLiteral(" (") + Columnas;
    if (!Claves.isEmpty())
        Texto += QStringLiteral("CONSTRAINT ") + NombreTabla + QStringLiteral("_Clave1 PRIMARY KEY (") + Claves +
                 QStringLiteral(")");
    Texto += u')';
    // Removes the separator after the last item of both lists: "(Codigo, ))" becomes "(Codigo))",
    // and without a key "NULL, )" becomes "NULL)".
    Resultado.Texto = Texto.replace(QStringLiteral(", )"), QStringLiteral(")"));
    return Resultado;
}

// Index name and its fields (";" turned into ","), checked.
bool IndiceValido(const QStringList &Campos, QString &Fields, QString &Error)
{
    // Fields are read with value(), so a line that is too short gives an empty name and ends as a
    // name error instead of an index out of range.
    if (!EsNombreSQLValido(Campos.value(3))) {
        Error = ErrorNombre(Campos.value(3));
        return false;
    }
    QStringList Columnas;
    // Each part is trimmed and then converted like a column of the table, so that the index names
    // the columns as they were created: "Codigo; Año" gives "Codigo,A_o".
    for (const QString &Campo : Campos.value(4).split(u';', Qt::SkipEmptyParts)) {
        const QString Columna = NombreColumnaSQL(Campo.trimmed());
        if (!EsNombreSQLValido(Columna)) {
            Error = ErrorNombre(Campo);
            return false;
        }
        Columnas << Columna;
    }
    if (Columnas.isEmpty()) {
        Error = ErrorNombre(Campos.value(4));
        return false;
    }
    // Written only once all the columns have passed; on failure the caller's Fields keeps the
    // value it had.
    Fields = Columnas.join(u',');
    return true;
}

} // namespace

QString ErrorLineaEstructura(const QString &Linea)
{
    if (Linea.trimmed().isEmpty())
        return {};
    const QStringList Campos = CamposLineaEstructura(Linea);
    if (!EsNombreSQLValido(Campos[0]))
        return QStringLiteral("el nombre de tabla \"") + Campos[0] + QStringLiteral("\" no es válido");
    // A line with nothing but a table name has no second field; the kind is then empty and falls
    // through to the last message.
    const QString Tipo = Campos.value(1);
    if (Tipo == QStringLiteral("C"))
        return ErrorLineaColumna(Campos);
    if (Tipo == QStringLiteral("I"))
        return ErrorLineaIndice(Campos);
    if (Tipo == QStringLiteral("SQL"))
        return {};
    return QStringLiteral("el tipo de línea \"") + Tipo + QStringLiteral("\" no es C, I ni SQL");
}

bool EsNombreSQLValido(const QString &Nombre)
{
    // The empty test comes first, since Nombre[0] needs a character. 128 is the longest identifier
    // SQL Server takes, and a name beginning with a digit would need brackets.
    if (Nombre.isEmpty() || Nombre.size() > 128 || Nombre[0].isDigit())
        return false;
    // Spaces, quotes, ";", "-", "." and brackets all fail here, so an accepted name stays one word
    // inside the statement. A name with schema, such as "dbo.T", is therefore refused.
    for (const QChar c : Nombre)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

QString NombreColumnaSQL(const QString &NombreCampo)
{
    QString Columna = NombreCampo;
    // With an "ñ" in the name the hyphens stay: "Año-Mes" gives "A_o-Mes", which EsNombreSQLValido
    // then refuses. The capital "Ñ" is left alone and passes as a letter.
    if (Columna.contains(u'ñ'))
        return Columna.replace(u'ñ', u'_');
    return Columna.remove(u'-');
}

// Writes name and length as they come, without checking them: whoever puts the result into a
// statement has to check them too, as ConstruirCreacionTabla does with ColumnaValida.
// FechaVaciaSQL goes between apostrophes unchanged, so it must not hold one.
QString GetSQLColumnDefinition(const QString &ScriptDATABASETXT, const QString &FechaVaciaSQL)
{
    const QStringList Campos = CamposLineaEstructura(ScriptDATABASETXT);
    if (!EsLineaColumna(Campos))
        return {};
    const QString Columna = NombreColumnaSQL(Campos[3]);
    const QString &Longitud = Campos[5];
    switch (TipoCampoDeNombre(Campos[4])) {
    case TFieldType::ftString:
        return Columna + QStringLiteral(" VARCHAR(") + Longitud + QStringLiteral(") DEFAULT ''");
    case TFieldType::ftSmallint:
        return Columna + QStringLiteral(" SMALLINT DEFAULT 0");
    case TFieldType::ftInteger:
        return Columna + QStringLiteral(" INTEGER DEFAULT 0");
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return Columna + u' ' + DecimalDe(Columna) + QStringLiteral(" DEFAULT 0");
    case TFieldType::ftDateTime:
        return Columna + QStringLiteral(" DATETIME DEFAULT '") + FechaVaciaSQL + u'\'';
    // No DEFAULT here: SQL Server does not allow one on an identity column.
    case TFieldType::ftAutoInc:
        return Columna + QStringLiteral(" INTEGER IDENTITY(1,1)");
    // Length "0" means no limit and gives IMAGE; another one, such as "200", gives VARBINARY(200).
    case TFieldType::ftBlob:
        return Longitud != QStringLiteral("0")
                   ? Columna + QStringLiteral(" VARBINARY(") + Longitud + QStringLiteral(") ")
                   : Columna + QStringLiteral(" IMAGE ");
    case TFieldType::ftMemo:
        return Columna + QStringLiteral(" TEXT DEFAULT ''");
    case TFieldType::ftGraphic:
        return Columna + QStringLiteral(" IMAGE");
    case TFieldType::ftWideString:
        return Columna + QStringLiteral(" NVARCHAR(") + Longitud + QStringLiteral(") DEFAULT ''");
    default:
        return {};
    }
}

// The key list uses the column names unchanged here, whereas GetScriptTabla passes them through
// NormalizarIdentificador. That is the one difference between the two table statements.
SentenciaSQL SentenciaCreacionTabla(const QString &NombreTabla, const QStringList &LineasColumnas,
                                    const QString &FechaVaciaSQL)
{
    return ConstruirCreacionTabla(NombreTabla, LineasColumnas, FechaVaciaSQL,
                                  [](const QString &Columna) { return Columna; });
}

SentenciasIndices SentenciasCreacionIndices(const QString &NombreTabla, const QStringList &LineasIndices)
{
    SentenciasIndices Resultado;
    if (!EsNombreSQLValido(NombreTabla)) {
        Resultado.Error = ErrorNombre(NombreTabla);
        return Resultado;
    }
    for (const QString &Linea : LineasIndices) {
        const QStringList Campos = CamposLineaEstructura(Linea);
        // "<Primary>" needs no index of its own: the key is part of the table statement, taken
        // from the columns marked "*".
        if (Campos.value(1) != QStringLiteral("I") || Campos.value(3) == QStringLiteral("<Primary>"))
            continue;
        QString Fields;
        if (!IndiceValido(Campos, Fields, Resultado.Error)) {
            // Drops the statements already built for earlier lines, so that a caller gets either
            // the whole set or none.
            Resultado.Textos.clear();
            return Resultado;
        }
        Resultado.Textos << QStringLiteral("CREATE INDEX ") + NombreTabla + u'_' + Campos[3] + QStringLiteral(" ON ") +
                                NombreTabla + QStringLiteral(" (") + Fields + QStringLiteral(") ");
    }
    return Resultado;
}

QString GetScriptTabla(const QStringList &EstructuraTabla, const QString &Opciones, const QString &FechaVaciaSQL)
{
    if (EstructuraTabla.isEmpty())
        return {};
    const QString Seleccion = Opciones.isEmpty() ? QStringLiteral("Tabla,Indices") : Opciones;
    const QString Tabla = CamposLineaEstructura(EstructuraTabla.first()).value(0);
    QString Resultado;
    // Options are found as parts of the text: "Tablas" contains "Tabla", so it selects the table
    // statement as well as the "; " in front of the indexes.
    if (Seleccion.contains(QStringLiteral("Tabla"))) {
        const SentenciaSQL Sentencia = ConstruirCreacionTabla(Tabla, LineasDeTipo(EstructuraTabla, QStringLiteral("C")),
                                                              FechaVaciaSQL, [](const QString &Columna) {
                                                                  QString Identificador;
                                                                  NormalizarIdentificador(Columna, Identificador);
                                                                  return Identificador;
                                                              });
        if (!Sentencia.Ok())
            return {};
        Resultado = Sentencia.Texto;
    }
    if (Seleccion.contains(QStringLiteral("Indices"))) {
        // With "Indices" alone ConstruirCreacionTabla has not run, so the table name has not been
        // checked yet.
        if (!EsNombreSQLValido(Tabla))
            return {};
        for (const QString &Linea : LineasDeTipo(EstructuraTabla, QStringLiteral("I"))) {
            const QStringList Campos = CamposLineaEstructura(Linea);
            if (Campos.value(3) == QStringLiteral("<Primary>"))
                continue;
            QString Fields;
            QString Error;
            if (!IndiceValido(Campos, Fields, Error))
                return {};
            if (Seleccion.contains(QStringLiteral("Tablas")))
                Resultado += QStringLiteral("; ");
            Resultado += QStringLiteral("CREATE INDEX ") + Tabla + u'_' + Campos[3] + QStringLiteral("  ON ") + Tabla +
                         QStringLiteral(" (") + Fields + QStringLiteral(") ");
        }
    }
    return Resultado;
}

SentenciaSQL SentenciaBorradoTablaTemporal(const QString &NombreTabla)
{
    SentenciaSQL Resultado;
    if (!EsNombreSQLValido(NombreTabla))
        Resultado.Error = ErrorNombre(NombreTabla);
    else // a valid name holds no apostrophe, so it needs no doubling
        Resultado.Texto = QStringLiteral("IF OBJECT_ID('") + NombreTabla +
                          QStringLiteral("', 'U') IS NOT NULL DROP TABLE ") + NombreTabla;
    return Resultado;
}

CreacionBaseDatos SentenciasCreacionBaseDatos(const QString &NombreBD, const QString &NombreIntercalacionMSSQL,
                                              const QString &VersionSQLServer)
{
    CreacionBaseDatos Resultado;
    // The collation is written as bare as the database name, so it follows the same rule;
    // "Modern_Spanish_CI_AS" passes.
    for (const QString &Nombre : {NombreBD, NombreIntercalacionMSSQL})
        if (!EsNombreSQLValido(Nombre)) {
            Resultado.Error = ErrorNombre(Nombre);
            return Resultado;
        }
    // An unknown or still empty version gets level 90, as does every server that does not report
    // itself as SQL Server 2000.
    const QString Nivel = VersionSQLServer.contains(QStringLiteral("Microsoft SQL Server 2000")) ? QStringLiteral("80")
                                                                                                 : QStringLiteral("90");
    const QString ErrorConfiguracion =
        QStringLiteral("¡Error configurando la base de datos ") + NombreBD + QStringLiteral("!. Motivo:");
    // The order matters: the last two steps change the database that the first one creates. Each
    // step names master itself, so it does not depend on the current database of the connection.
    Resultado.Pasos = {
        {QStringLiteral("USE master CREATE DATABASE ") + NombreBD + QStringLiteral("  COLLATE ") +
             NombreIntercalacionMSSQL,
         QStringLiteral("¡Imposible crear la base de datos ") + NombreBD + QStringLiteral("!. Motivo:")},
        {QStringLiteral("USE master EXEC sp_dbcmptlevel ") + NombreBD + QStringLiteral(", ") + Nivel,
         ErrorConfiguracion},
        {QStringLiteral("USE master ALTER DATABASE ") + NombreBD + QStringLiteral(" SET RECOVERY SIMPLE"),
         ErrorConfiguracion},
    };
    return Resultado;
}

} // namespace qvn
