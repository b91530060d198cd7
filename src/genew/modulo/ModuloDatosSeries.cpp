// Series numbering, the server's date and time, named record locks and the
// insert that takes the next free number, and the database-side function
// fnZembro_GetSerie this module registers with the engine.
#include "ModuloDatos.h"
#include "NumeracionSeries.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/data/DatabaseError.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// Marks failure in the QString that the insert methods return: success gives just the number, so a
// caller tells the two apart by this beginning.
const QString TextoErrorInsercion = QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");

// A digit text as a 64-bit number; 0 when it is not one or does not fit.
qint64 Entero64(const QString &texto)
{
    bool ok = false;
    const qint64 valor = texto.toLongLong(&ok);
    return ok ? valor : 0;
}

// One end of a series' block as the overlap test sees it: the first Digitos
// characters of the code followed by nine zeros or nines.
qint64 ExtremoSolapado(const QString &Codigo, int Digitos, QChar Relleno)
{
    // Code "43" with 5 digits gives 43000 for zeros and 43999 for nines. A code longer than
    // Digitos is cut to it. The qMax matters because left() with a negative length returns the
    // whole text; with 0 the text is empty and the end becomes 0.
    return Entero64((Codigo + QString(9, Relleno)).left(qMax(0, Digitos)));
}

// A LIKE pattern that matches the text literally, then anything.
QString PrefijoLike(const QString &Texto)
{
    QString patron;
    // Inside brackets LIKE takes a wildcard as itself, so "A_1" becomes "A[_]1%" and does not
    // match "AB1".
    for (const QChar c : Texto) {
        if (c == u'%' || c == u'_' || c == u'[')
            patron += QLatin1Char('[') + c + QLatin1Char(']');
        else
            patron += c;
    }
    return patron + QLatin1Char('%');
}

// fnZembro_GetSerie(number, function): the code of the series whose block
// holds the number, among the series whose Funcion begins with the function
// (any series when it is empty); the longest code wins, none gives 0.
QVariant SerieDeNumero(sql::Connection &Conexion, const QVariantList &Argumentos)
{
    const qint64 numero = Argumentos.value(0).toLongLong();
    const QString funcion = Argumentos.value(1).toString();
    // The WHERE and its parameter appear together or not at all, so the Bind below tests the same
    // condition.
    auto consulta = Conexion.Prepare(QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE") +
                                     (funcion.isEmpty() ? QString() : QStringLiteral(" WHERE Funcion LIKE :Funcion")));
    if (!funcion.isEmpty())
        consulta->Bind(0, PrefijoLike(funcion));
    consulta->Execute();
    qint64 serie = 0;
    qsizetype largo = 0;
    while (consulta->Next()) {
        const qint64 codigo = consulta->Value(0).toLongLong();
        // The comparison is strict, so between codes of equal length the first row read stays.
        // Code 0 is skipped because 0 is the answer for no series.
        if (codigo != 0 && RangoSerieCodigoRelleno(codigo, consulta->Value(1).toInt()).Contiene(numero) &&
            QString::number(codigo).size() > largo) {
            serie = codigo;
            largo = QString::number(codigo).size();
        }
    }
    return serie;
}

} // namespace

void RegistrarFuncionesSeries()
{
    // The static initialiser runs once per process, even when threads arrive together, so callers
    // may call this before each use without registering the function twice.
    static const bool registrada = [] {
        sql::Registry::RegisterReadingScalarFunction(QStringLiteral("fnZembro_GetSerie"), 2, SerieDeNumero);
        return true;
    }();
    Q_UNUSED(registrada);
}

qint64 TModuloDatos::GetSerie(qint64 NumeroDocumento, const QString &FuncionSerie)
{
    // Has to come before the SELECT, which names the function. The argument count and order in
    // that SELECT must match the registration and SerieDeNumero.
    RegistrarFuncionesSeries();
    return Entero64(EjecutarSentenciaSQL(QStringLiteral("SELECT dbo.fnZembro_GetSerie(") +
                                             QString::number(NumeroDocumento) + QStringLiteral(", ") +
                                             Entrecomillar(FuncionSerie) + QLatin1Char(')'),
                                         ConexionDatabase)
                        .trimmed());
}

// Code 0 skips the query and returns RangoSinSerie. Otherwise the ends come from the code and its
// NumeroDigitos; if the query's text is not a number, 0 digits are passed on.
void TModuloDatos::GetRangoSerie(qint64 CodigoSerie, qint64 &MinValue, qint64 &MaxValue)
{
    TRangoSerie rango = RangoSinSerie;
    if (CodigoSerie != 0)
        rango = RangoSerieCodigoRelleno(
            CodigoSerie,
            int(Entero64(EjecutarSentenciaSQL(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ") +
                                                  QString::number(CodigoSerie),
                                              ConexionDatabase)
                             .trimmed())));
    MinValue = rango.Desde;
    MaxValue = rango.Hasta;
}

QString TModuloDatos::GetFuncionSerie(qint64 CodigoSerie)
{
    return EjecutarSentenciaSQL(QStringLiteral("SELECT Funcion FROM SERIE WHERE Codigo = ") +
                                    QString::number(CodigoSerie),
                                ConexionDatabase)
        .trimmed();
}

QString TModuloDatos::GetSerieSolapada(const QString &CodigoSerie)
{
    const int digitos =
        int(Entero64(EjecutarSentenciaSQL(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ") +
                                              Entrecomillar(CodigoSerie),
                                          ConexionDatabase)
                         .trimmed()));
    // Zero digits, which is also what an unreadable number becomes, ends here with an empty answer
    // instead of a comparison.
    return digitos == 0 ? QString() : GetSerieSolapada(CodigoSerie, digitos);
}

// Compares the block of the given code with that of each other series and returns the overlapping
// codes joined by commas, as in "430,431". The digits are a parameter, so a length not yet stored
// in SERIE can be tried. Empty means no overlap, or that the read failed.
QString TModuloDatos::GetSerieSolapada(const QString &CodigoSerie, int NumeroDigitos)
{
    const qint64 bajo = ExtremoSolapado(CodigoSerie, NumeroDigitos, QLatin1Char('0'));
    const qint64 alto = ExtremoSolapado(CodigoSerie, NumeroDigitos, QLatin1Char('9'));
    QString resultado;
    try {
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE WHERE Codigo <> ?"), {CodigoSerie},
                       *Enlace(ConexionDatabase))) {
            const QString codigo = fila.value(QStringLiteral("Codigo")).toString();
            const int digitos = fila.value(QStringLiteral("NumeroDigitos")).toInt();
            const qint64 b = ExtremoSolapado(codigo, digitos, QLatin1Char('0'));
            const qint64 c = ExtremoSolapado(codigo, digitos, QLatin1Char('9'));
            // Two blocks overlap when each one reaches the start of the other. Against
            // 43000-43999, code 430 with 5 digits (43000-43099) passes both halves, while code 44
            // (44000-44999) fails the second because 43999 is below 44000.
            if ((b >= bajo || c >= bajo) && (alto >= b || alto >= c))
                resultado += codigo + QLatin1Char(',');
        }
    } catch (const sql::SqlError &) {
        return {};
    }
    return QuitarSufijo(resultado, QStringLiteral(","));
}

QString TModuloDatos::GetServerDateTime(const QString &Opciones)
{
    // Style 103 gives dd/mm/yyyy. Style 14 below gives hh:mi:ss:mmm, and VARCHAR(8) cuts off the
    // milliseconds.
    const QString fecha = QStringLiteral("CONVERT(VARCHAR(10), GETDATE(), 103)");
    const QString hora = QStringLiteral("CONVERT(VARCHAR(8), GETDATE(), 14)");
    QString expresion = fecha + QStringLiteral(" + ' ' + ") + hora;
    // "DateTime" contains both "Date" and "Time", so it has to be ruled out first. Options with
    // none of these words also get date and time.
    if (!Opciones.contains(QLatin1String("DateTime"))) {
        if (Opciones.contains(QLatin1String("Date")))
            expresion = fecha;
        else if (Opciones.contains(QLatin1String("Time")))
            expresion = hora;
    }
    return EjecutarSentenciaSQL(QStringLiteral("SELECT ") + expresion, ConexionDatabase).trimmed();
}

void TModuloDatos::LockTableON(const QString &Funcion)
{
    // A name is held once whatever its case, with no count of calls: a repeated ON returns here,
    // and a single LockTableOFF releases it.
    for (const QString &nombre : std::as_const(bloqueos_))
        if (nombre.compare(Funcion, Qt::CaseInsensitive) == 0)
            return;
    TQVNDatabase *empresa = Conexion(ConexionDatabase);
    const std::shared_ptr<sql::Connection> enlace = Enlace(ConexionDatabase);
    // The service creates LOCKTAB when the company database lacks it.
    if (EjecutarSentenciaSQL(QStringLiteral("SELECT IdRegistro FROM LOCKTAB WHERE IdRegistro = ") +
                                 Entrecomillar(Funcion),
                             ConexionDatabase)
            .isEmpty()) {
        try {
            enlace->Execute(QStringLiteral("INSERT INTO LOCKTAB (IdRegistro) VALUES (?)"), {Funcion});
        } catch (const sql::SqlError &error) {
            // Another program created the row in the meantime: it exists, which is all that is needed.
            if (ClaveViolada(error) != TClaveViolada::Primaria)
                throw;
        }
    }
    // The database name in front keeps equal lock names of two companies apart. LockTableOFF must
    // build exactly the same text to release it.
    enlace->GetLock(empresa->DatabaseName() + QLatin1Char('.') + Funcion);
    // Noted after GetLock returns, so a lock that throws is not recorded as held.
    bloqueos_.append(Funcion);
}

void TModuloDatos::LockTableOFF()
{
    if (bloqueos_.isEmpty())
        return;
    // The list is emptied before anything is released, so neither the early return below nor a
    // failing release leaves names that would make a later LockTableON return without locking.
    const QStringList nombres = std::exchange(bloqueos_, {});
    TQVNDatabase *empresa = Conexion(ConexionDatabase);
    if (!empresa || !empresa->Conexion())
        return; // the connection is gone, and its session's locks with it
    for (const QString &nombre : nombres)
        empresa->Conexion()->ReleaseLock(empresa->DatabaseName() + QLatin1Char('.') + nombre);
}

QString TModuloDatos::DoInsertarRegistro(const QString &SentenciaSQL, const QString &NombreVariable,
                                         qint64 ValorInicial, const QString &Opciones)
{
    const std::shared_ptr<sql::Connection> enlace = Enlace(ConexionDatabase);
    return InsertarConNumero(ValorInicial, Opciones, [&](qint64 Valor) {
        // Each attempt works on a new copy because replace() changes the text in place and the
        // next number needs the variable still there. All occurrences are replaced, so
        // NombreVariable must not appear elsewhere in the sentence.
        enlace->Execute(QString(SentenciaSQL).replace(NombreVariable, QString::number(Valor)));
    });
}

QString TModuloDatos::DoInsertarRegistro(const QString &SentenciaSQL, const QVariantList &Valores, int IndiceNumero,
                                         qint64 ValorInicial, const QString &Opciones)
{
    // Prepared once and run again for each number tried. A sentence that cannot be prepared is
    // reported as returned text, as a failed insert is.
    std::unique_ptr<sql::Statement> insercion;
    try {
        insercion = Enlace(ConexionDatabase)->Prepare(SentenciaSQL, {.oneStatement = true});
    } catch (const sql::SqlError &error) {
        MarcarErrorTransaccion();
        return TextoErrorInsercion + error.text();
    }
    // Leaves the number's position free: with three values and IndiceNumero 1 they go to 0, 2 and
    // 3, and the lambda below binds 1 on each attempt.
    for (int i = 0; i < Valores.size(); ++i)
        insercion->Bind(i < IndiceNumero ? i : i + 1, Valores[i]);
    return InsertarConNumero(ValorInicial, Opciones, [&](qint64 Valor) {
        insercion->Bind(IndiceNumero, Valor);
        insercion->Execute();
    });
}

// Shared retry loop of both DoInsertarRegistro overloads; Insertar runs the insert with the number
// it is given and reports failure by throwing SqlError. There is no search for a free number: the
// primary key itself decides whether one is taken.
QString TModuloDatos::InsertarConNumero(qint64 ValorInicial, const QString &Opciones,
                                        const std::function<void(qint64 Valor)> &Insertar)
{
    // The added commas give the last option an end mark too, so "MaxIteraciones=5" is found as
    // well as "MaxIteraciones=5,Otra".
    const QString opciones = QLatin1Char(',') + Opciones + QLatin1Char(',');
    const QString limite = TextoEntre(opciones, QStringLiteral("MaxIteraciones="), QStringLiteral(","));
    bool ok = false;
    int intentos = limite.toInt(&ok);
    if (limite == u"Ilimitadas")
        intentos = MaxIteracionesIlimitadas;
    else if (!ok)
        intentos = 100;
    qint64 valor = ValorInicial;
    for (;;) {
        try {
            Insertar(valor);
            return QString::number(valor);
        } catch (const sql::SqlError &error) {
            // Only a clash on the primary key means the number is taken; a busy
            // or conflicting session, or any other failure, is the caller's error.
            const bool clave = ClaveViolada(error) == TClaveViolada::Primaria;
            if (!clave)
                MarcarErrorTransaccion();
            // With ValorInicial 10 and 3 attempts, 10, 11 and 12 are tried; at 12 the sum 12 + 1 -
            // 10 reaches 3 and the error is returned. A limit of 0 or less still allows one
            // attempt. Running out of attempts does not mark the transaction, unlike the other
            // failures.
            if (!clave || valor + 1 - ValorInicial >= intentos)
                return TextoErrorInsercion + error.text();
            ++valor;
        }
    }
}

} // namespace qvn
