/*
 * Checks and fills in visit records, moves a customer's next visit date into CLIENTE, and turns
 * ranges typed as text into visit queries. Data passes as text until the validity checks accept
 * it; only then is it converted and bound as statement parameters. For the printed listing the
 * caller checks the ranges, creates a temporary table from the structure given here, and then has
 * it filled, because the filling step does not check the ranges again. The functions keep no state
 * between calls apart from the cached structure text, and they reach the quotations data module
 * through the global MDOfertas.
 */
#include "ReglasVisitas.h"

#include "Oclimodu.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <sales/DocumentoVentas.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

// Looks up the visit's codes in their master tables. An empty Campo checks the three codes, a name
// checks just that one, and a name outside the table below gives true without a query.
bool ValidacionDatosVisitaOK(TDataSet *Visita, const QString &Campo)
{
    // Outside edit and insert there is no pending change to judge, so a visit being browsed passes
    // even with an undefined code.
    if (Visita->State() != TDataSetState::dsEdit && Visita->State() != TDataSetState::dsInsert)
        return true;
    // Each rule ties a visit field to the table whose Codigo must contain its value. The table
    // name is concatenated into the SELECT, so it has to stay a fixed literal here; the code
    // itself is bound.
    const struct
    {
        const char *Campo, *Tabla, *Aviso;
    } reglas[] = {{"CodigoCliente", "CLIENTE", "¡El Cliente no está definido!"},
                  {"CodigoAgente", "AGENTE", "¡El Agente no está definido!"},
                  {"GrupoAnalisis", "GRANALIS", "¡El Grupo de Análisis no está definido!"}};
    // A failure is remembered rather than returned at once, so a visit with an unknown customer
    // and an unknown agent gives both warnings in one pass.
    bool correcto = true;
    for (const auto &regla : reglas) {
        const QString campo = QString::fromLatin1(regla.Campo);
        if (!Campo.isEmpty() && Campo != campo)
            continue;
        const QString codigo = Visita->FieldByName(campo)->AsString().trimmed();
        // Empty and "0" both mean that no code was given, which is allowed: these fields are not
        // made mandatory here.
        if (codigo.isEmpty() || codigo == u"0")
            continue;
        QVariantMap fila;
        // A query that throws leaves fila empty, so a failed lookup is handled like a code that
        // was not found: it warns and the result is false.
        try {
            fila = bd::Fila(QStringLiteral("SELECT Codigo FROM ") + QString::fromLatin1(regla.Tabla) +
                                QStringLiteral(" WHERE Codigo = ?"),
                            {codigo});
        } catch (const std::exception &) {
        }
        if (fila.isEmpty()) {
            MensajeAviso(QString::fromUtf8(regla.Aviso));
            correcto = false;
        }
    }
    return correcto;
}

// Writes into the current record without posting it, so the dataset must already be in edit or
// insert and the caller posts afterwards.
void DatosGrabacionVisita(TDataSet *Visita)
{
    Visita->FieldByName(QStringLiteral("FKeyNombreTabla"))->SetAsString(QStringLiteral("CLIENTE"));
    // The table name and this key together point to the customer's record. The key is copied from
    // CodigoCliente, so the customer must be final before this call; changing it later leaves the
    // old key behind.
    Visita->FieldByName(QStringLiteral("FKeyClaveRegistro"))
        ->SetAsString(Visita->FieldByName(QStringLiteral("CodigoCliente"))->AsString());
    Visita->FieldByName(QStringLiteral("FechaUltimaModificacion"))
        ->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
}

// True means the UPDATE ran without an exception. With no data module, no next date or a failed
// statement the result is false, and no error reaches the caller.
bool ActualizarProximaVisita(int CodigoCliente)
{
    if (!MDOfertas)
        return false;
    const TDateTime proxima = MDOfertas->FechaProximaVisita(CodigoCliente);
    // Without a next visit CLIENTE keeps the date it had; it is not cleared.
    if (proxima.IsEmpty())
        return false;
    try {
        // The time is cut to midnight so that the column holds a plain day: a visit at 14:30 is
        // stored as 00:00 of the same date.
        bd::Ejecutar(QStringLiteral("UPDATE CLIENTE SET FechaProximaVisita = ? WHERE Codigo = ?"),
                     {QDateTime(proxima.ToQDateTime().date(), QTime(0, 0)), CodigoCliente});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Builds the visit query with named parameters and their values. Sentencia and Valores are written
// only after the checks pass, so on false they keep what the caller had in them. JoinGA goes
// straight after "VISITA V" and must bring its own leading space; both fragments enter the SQL as
// they are and can refer to the visit as V.
bool SentenciaVisitas(const TRangosVisitas &Rangos, const QString &JoinGA, const QString &WhereGA, QString &Sentencia,
                      QList<QPair<QString, QVariant>> &Valores)
{
    if (!EsFechaValida(Rangos.DesdeFecha, QStringLiteral("Desde Fecha Visita")) ||
        !EsFechaValida(Rangos.HastaFecha, QStringLiteral("Hasta Fecha Visita")))
        return false;
    const QPair<QString, const char *> enteros[] = {
        {Rangos.DesdeCliente, "Desde Cliente"},  {Rangos.HastaCliente, "Hasta Cliente"},
        {Rangos.DesdeAgente, "Desde Agente"},    {Rangos.HastaAgente, "Hasta Agente"},
        {Rangos.DesdeVisita, "Desde Nº Visita"}, {Rangos.HastaVisita, "Hasta Nº Visita"}};
    // Stops at the first text rejected. The conversion below needs this check, since toLongLong
    // turns unreadable text into 0 without complaint.
    for (const auto &[texto, nombre] : enteros)
        if (!EsEnteroValido(texto, QString::fromUtf8(nombre)))
            return false;
    const auto entero = [](const QString &Texto) { return Texto.trimmed().toLongLong(); };
    // The names and the customer's visit dates come with each visit, in the one statement; an empty
    // date (none, or the day before 1900 that stands for none) stays empty.
    Sentencia =
        QStringLiteral("SELECT V.*, (SELECT C.Nombre FROM CLIENTE C WHERE C.Codigo = V.CodigoCliente) AS "
                       "NombreCliente, (SELECT A.Nombre FROM AGENTE A WHERE A.Codigo = V.CodigoAgente) AS "
                       "NombreAgente, (SELECT MAX(C.FechaProximaVisita) FROM CLIENTE C WHERE C.Codigo = "
                       "V.CodigoCliente AND C.FechaProximaVisita > '1900-01-01') AS FechaProximaVisita, "
                       "(SELECT MAX(U.Fecha) FROM VISITA U WHERE U.CodigoCliente = V.CodigoCliente AND U.Fecha > "
                       "'1900-01-01') AS FechaUltimaVisita FROM VISITA V") +
        JoinGA +
        QStringLiteral(" WHERE V.NumeroVisita >= :DesdeVisita  AND V.NumeroVisita <= :HastaVisita  AND "
                       "V.CodigoCliente >= :DesdeCliente  AND V.CodigoCliente <= :HastaCliente  AND "
                       "V.CodigoAgente >= :DesdeAgente  AND V.CodigoAgente <= :HastaAgente  AND V.Fecha >= "
                       ":DesdeFecha  AND V.Fecha <= :HastaFecha");
    // WhereGA comes without a leading AND. It is not put in parentheses, so a condition with OR
    // must bring its own, or it would escape the range limits.
    if (!WhereGA.isEmpty())
        Sentencia += QStringLiteral(" AND ") + WhereGA;
    // The names must match the markers in the statement, without the colon.
    Valores = {{QStringLiteral("DesdeVisita"), entero(Rangos.DesdeVisita)},
               {QStringLiteral("HastaVisita"), entero(Rangos.HastaVisita)},
               {QStringLiteral("DesdeCliente"), entero(Rangos.DesdeCliente)},
               {QStringLiteral("HastaCliente"), entero(Rangos.HastaCliente)},
               {QStringLiteral("DesdeAgente"), entero(Rangos.DesdeAgente)},
               {QStringLiteral("HastaAgente"), entero(Rangos.HastaAgente)},
               {QStringLiteral("DesdeFecha"), TextoAFechaHora(Rangos.DesdeFecha).ToQDateTime()},
               {QStringLiteral("HastaFecha"), TextoAFechaHora(Rangos.HastaFecha).ToQDateTime()}};
    return true;
}

// To be called before LlenarVisitasListado. The && chain ends at the first bad value, so later
// ones are not examined. Each text is judged alone: a range from 20 to 10 passes and simply finds
// no visits.
bool RangosListadoVisitasOK(const TRangosListadoVisitas &Rangos)
{
    const auto entero = [](const QString &Texto, const char *Nombre) {
        return EsEnteroValido(Texto, QString::fromUtf8(Nombre));
    };
    const auto fecha = [](const QString &Texto, const char *Nombre) {
        return EsFechaValida(Texto, QString::fromUtf8(Nombre));
    };
    return entero(Rangos.DesdeVisita, "Desde Visita") && entero(Rangos.HastaVisita, "Hasta Visita") &&
           fecha(Rangos.DesdeFecha, "Desde Fecha") && fecha(Rangos.HastaFecha, "Hasta Fecha") &&
           entero(Rangos.DesdeCliente, "Desde Cliente") && entero(Rangos.HastaCliente, "Hasta Cliente") &&
           entero(Rangos.DesdeAgente, "Desde Agente") && entero(Rangos.HastaAgente, "Hasta Agente") &&
           entero(Rangos.NumeroCopias, "Numero Copias");
}

namespace {

// These names serve both as the SELECT list and as the target fields of the temporary table, so a
// column added here must also be added to EstructuraVisitasListado.
const char *const ColumnasVisitaListado[] = {"NumeroVisita", "Fecha",           "CodigoCliente",
                                             "CodigoAgente", "PersonaContacto", "Motivo",
                                             "Resumen",      "Observaciones",   "GrupoAnalisis"};

} // namespace

const QString &EstructuraVisitasListado()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // program. NumeroCopias is the one field that does not come from VISITA.
    static const QString texto = documento::Estructura(QStringLiteral("Tabla Temporal"),
                                                       {{"NumeroVisita", "ftInteger", 0},
                                                        {"Fecha", "ftDateTime", 0},
                                                        {"CodigoCliente", "ftInteger", 0},
                                                        {"CodigoAgente", "ftInteger", 0},
                                                        {"PersonaContacto", "ftMemo", 0},
                                                        {"Motivo", "ftMemo", 0},
                                                        {"Resumen", "ftMemo", 0},
                                                        {"Observaciones", "ftMemo", 0},
                                                        {"GrupoAnalisis", "ftString", 10},
                                                        {"NumeroCopias", "ftSmallint", 0}},
                                                       1, QStringLiteral("NumeroVisita"));
    return texto;
}

// Appends the visits in range to Temporal, which must be open with the listing's structure, and
// returns how many were written. Rows already there are not removed, and a database exception goes
// through to the caller.
int LlenarVisitasListado(TQVNTable &Temporal, const TRangosListadoVisitas &Rangos,
                         const std::function<bool()> &Cancelado)
{
    const auto entero = [](const QString &Texto) { return Texto.trimmed().toLongLong(); };
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    QStringList columnas;
    for (const char *columna : ColumnasVisitaListado)
        columnas << QString::fromLatin1(columna);
    // COALESCE counts a visit without customer or agent as code 0, so it is listed when the range
    // includes 0; a bare comparison with NULL would drop it. The values are bound by position and
    // must keep the order of the question marks.
    const QList<QVariantMap> visitas = bd::Filas(
        QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM VISITA WHERE NumeroVisita >= ? AND NumeroVisita <= ? AND Fecha >= ? AND Fecha <= ? "
                           "AND COALESCE(CodigoCliente, 0) >= ? AND COALESCE(CodigoCliente, 0) <= ? AND "
                           "COALESCE(CodigoAgente, 0) >= ? AND COALESCE(CodigoAgente, 0) <= ? ORDER BY NumeroVisita"),
        {entero(Rangos.DesdeVisita), entero(Rangos.HastaVisita), fecha(Rangos.DesdeFecha), fecha(Rangos.HastaFecha),
         entero(Rangos.DesdeCliente), entero(Rangos.HastaCliente), entero(Rangos.DesdeAgente),
         entero(Rangos.HastaAgente)});
    int escritas = 0;
    for (const QVariantMap &visita : visitas) {
        // Asked before each row, and an empty function means no cancelling. Stopping keeps the
        // rows already posted: if the third question answers true, two rows remain and 2 is
        // returned.
        if (Cancelado && Cancelado())
            break;
        Temporal.Append();
        for (const QString &columna : columnas)
            Temporal.FieldByName(columna)->SetValue(visita.value(columna));
        // The same number of copies is repeated in each row, as the table has no other place for
        // it.
        Temporal.FieldByName(QStringLiteral("NumeroCopias"))->SetAsInteger(int(entero(Rangos.NumeroCopias)));
        Temporal.Post();
        ++escritas;
    }
    return escritas;
}

} // namespace qvn
