/*
 * Answers questions about production orders: the state of an operation, its neighbours, versions,
 * routes, calendars and warehouses. The constructor publishes the module through the global
 * MDProduccion and opens the parameter table, which Parametro then reads for the settings.
 * Questions about progress first settle on a sequence number in OORDEN or PARTE and then let
 * Situacion add up that operation's reports. ModuloDatos must exist before the module is created
 * for the tables to be opened; code that depends on MDAlmacen tests it first and does without it
 * when it is null.
 */
#include "MDProduccion.h"

#include "FuncionesProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/DateTime.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <memory>

namespace qvn {

using namespace produccion;

TMDProduccion *MDProduccion = nullptr;

namespace {

// With a module given, the module owns the table; with null, the caller must delete it.
TQVNTable *TablaProduccion(TMDProduccion *Modulo, const QString &Nombre, const QString &NombreTabla)
{
    auto *tabla = new TQVNTable(Modulo);
    tabla->SetName(Nombre);
    tabla->SetDatabaseName(AliasDatabase);
    tabla->SetTableName(NombreTabla);
    return tabla;
}

// The tables whose columns this version completes: opened once, so that a
// company made by an older version gains them before any statement reads them.
const QStringList &TablasCompletadas()
{
    static const QStringList tablas{QStringLiteral("PROCESO"),  QStringLiteral("RUTA"),     QStringLiteral("OPERCION"),
                                    QStringLiteral("OPERALT"),  QStringLiteral("COMPONEN"), QStringLiteral("OPERARIO"),
                                    QStringLiteral("CODIGOOP"), QStringLiteral("CALENPRO")};
    return tablas;
}

// A limit date: none when invalid or not after 30/12/1899.
bool HayLimite(const QDateTime &Fecha)
{
    return Fecha.isValid() && Fecha.date() > BaseDate();
}

} // namespace

const TMetaClass &TMDProduccion::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDProduccion"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDProduccion::TMDProduccion(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDProduccion"));
    Parametros = TablaProduccion(this, QStringLiteral("Parametros"), QStringLiteral("PARAPROD"));
    Parte = TablaProduccion(this, QStringLiteral("Parte"), QStringLiteral("PARTE"));
    Partmat = TablaProduccion(this, QStringLiteral("Partmat"), QStringLiteral("PARTMAT"));
    COrden2 = TablaProduccion(this, QStringLiteral("COrden2"), QStringLiteral("CORDEN"));
    Bono = TablaProduccion(this, QStringLiteral("Bono"), QStringLiteral("BONO"));
    // Set before the creation step runs, so code reached from there already finds the module. The
    // most recently built instance holds the pointer.
    MDProduccion = this;
    ModuloDatosCreate(nullptr);
}

TMDProduccion::~TMDProduccion()
{
    // An older instance must not clear the pointer of one created after it.
    if (MDProduccion == this)
        MDProduccion = nullptr;
}

void TMDProduccion::ModuloDatosCreate(TComponent *Sender)
{
    // The constructor passes null, which marks the module with tag 1; a call with a sender resets
    // it to 0.
    SetTag(Sender ? 0 : 1);
    // The parameter table then stays closed, and Parametro answers with empty texts.
    if (!ModuloDatos)
        return;
    ExistenciaTablasOK({QStringLiteral("PARAPROD"), QStringLiteral("ORDEN"), QStringLiteral("OORDEN"),
                        QStringLiteral("CORDEN"), QStringLiteral("PARTE"), QStringLiteral("PARTMAT"),
                        QStringLiteral("BONO")});
    for (const QString &nombre : TablasCompletadas()) {
        // These tables have no owner and go away at the end of each pass; opening them is the
        // whole purpose. Parametros, opened last, stays open because the settings are read from
        // it.
        std::unique_ptr<TQVNTable> tabla(TablaProduccion(nullptr, nombre, nombre));
        if (ModuloDatos->AbrirEIniciarTablaOK(tabla.get()))
            tabla->Close();
    }
    ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

bool TMDProduccion::MetodoExtImplementado(const QString &NombreMetodo) const
{
    const QString &lista = TMDProduccionExt::MetodosImplementados();
    // The list holds names between colons, and searching with both colons keeps a name from
    // matching part of a longer one: ":Situacion:" is not found in ":SituacionOperacionVar:". The
    // object is required too, so a caller may use MDProduccionExt right after a true answer.
    return MDProduccionExt && !lista.isEmpty() && lista.contains(u':' + NombreMetodo + u':');
}

// A closed or empty table, an unknown field and an exception all give an empty text, so callers
// must treat empty as "not set" and choose their own default.
QString TMDProduccion::Parametro(const QString &Campo) const
{
    try {
        if (!Parametros->Active() || Parametros->IsEmpty())
            return {};
        const TField *campo = Parametros->FieldByName(Campo);
        return campo ? campo->AsString() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

int TMDProduccion::IntervaloSecuencia() const
{
    const int intervalo = Parametro(QStringLiteral("IntervaloSecuencia")).toInt();
    // An unset or non-numeric parameter reads as 0 and takes the default too: "" and "0" give 10,
    // "5" gives 5.
    return intervalo < 1 ? 10 : intervalo;
}

bool TMDProduccion::PrecioStandard() const
{
    // The text must match exactly; with any other value, or none, standard costing is off.
    return Parametro(QStringLiteral("TipoCalculoCostes")) == u"A Precio Standard";
}

QString TMDProduccion::GradoAvanceOperacion(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0)
        return QStringLiteral("0");
    // MAX over no reports is null, whose text is empty; it is returned as "0", the grade of an
    // operation not yet advanced.
    const QString grado = bd::Valor(QStringLiteral("SELECT MAX(GradoAvance) FROM PARTE WHERE NumeroOrden = ? AND "
                                                   "NumeroSecuencia = ?"),
                                    {NumeroOrden, NumeroSecuencia})
                              .toString();
    return grado.isEmpty() ? QStringLiteral("0") : grado;
}

QVariant TMDProduccion::SituacionOperacionVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos,
                                              const QDateTime &Fecha)
{
    // The extension replaces the whole method, including the checks on a zero order and on empty
    // fields below.
    if (MetodoExtImplementado(QStringLiteral("SituacionOperacionVar")))
        return MDProduccionExt->SituacionOperacionVar(NumeroOrden, NumeroSecuencia, Campos, Fecha);
    // Still a list, with one empty value, so that a caller can read its first element.
    if (NumeroOrden == 0 || Campos.isEmpty())
        return QVariantList{QVariant()};
    // Sequence 0 asks for the last operation of the order's own article. Operations of its
    // components are left out: with 10 and 20 for the article and 30 for a component, it is 20.
    if (NumeroSecuencia == 0)
        NumeroSecuencia = bd::Valor(QStringLiteral("SELECT MAX(O.NumeroSecuencia) FROM OORDEN O, ORDEN R WHERE "
                                                   "R.Numero = ? AND O.NumeroOrden = R.Numero AND "
                                                   "O.CodigoComponente = R.CodigoArticulo"),
                                    {NumeroOrden})
                              .toInt();
    return Situacion(NumeroOrden, NumeroSecuencia, Campos, Fecha);
}

// Reads the operation's reports once, accumulating all the figures, and then picks the requested
// ones into a list where each value sits at its name's position. It takes the sequence number as
// given, without the extension or the meaning of 0 that SituacionOperacionVar adds.
QVariant TMDProduccion::Situacion(int NumeroOrden, int NumeroSecuencia, const QString &Campos, const QDateTime &Fecha)
{
    QStringList nombres;
    for (const QString &nombre : Campos.split(u';')) {
        // The names end at the first empty one: "A;;B" asks only for A.
        if (nombre.isEmpty())
            break;
        nombres << nombre;
    }
    QVariantList resultado{QVariant()};
    if (nombres.isEmpty())
        return resultado;
    // The row handler below reads these columns by position, so a new column belongs at the end of
    // the list.
    QString sentencia = QStringLiteral(
        "SELECT CantidadTerminada, CantidadDefectuosas, CantidadRecuperable, PiezasContables, TiempoPreparacion, "
        "TiempoEjecucion, TiempoOperario, Tarifa, TarifaOperario, Importe, NumeroInformeInspeccion, GradoAvance, "
        "Fecha FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ?");
    QVariantList valores{NumeroOrden, NumeroSecuencia};
    // The limit day itself is included, compared at midnight, the form in which Dia gives report
    // dates.
    if (HayLimite(Fecha)) {
        sentencia += QStringLiteral(" AND Fecha <= ?");
        valores << Dia(Fecha);
    }
    // Every figure is summed exactly from the reports themselves.
    QMap<QString, Decimal> sumas;
    QString grado;
    QDateTime ultima;
    // Tells an operation without reports, whose values stay null, from one whose reports add up to
    // zero.
    bool hay = false;
    bd::Recorrer(sentencia, valores, [&](const sql::Statement &F) {
        hay = true;
        // Only reports marked "SI" add to the quantities, but times and costs come from all of
        // them. With 10 pieces marked "SI" and 5 marked "NO", the finished quantity is 10 while
        // the time of both is summed.
        const bool cuenta = F.Value(3).toString() == u"SI";
        const Decimal terminada = Cifra(F.Value(0)), defectuosas = Cifra(F.Value(1)), recuperable = Cifra(F.Value(2));
        const Decimal preparacion = Cifra(F.Value(4)), ejecucion = Cifra(F.Value(5)), operario = Cifra(F.Value(6));
        const Decimal tarifa = Cifra(F.Value(7)), tarifaOperario = Cifra(F.Value(8)), importe = Cifra(F.Value(9));
        if (cuenta) {
            sumas[QStringLiteral("CantidadTerminada")] += terminada;
            sumas[QStringLiteral("CantidadDefectuosas")] += defectuosas;
            sumas[QStringLiteral("CantidadRecuperable")] += recuperable;
        }
        sumas[QStringLiteral("TiempoPreparacion")] += preparacion;
        sumas[QStringLiteral("TiempoEjecucion")] += ejecucion;
        sumas[QStringLiteral("TiempoOperario")] += operario;
        sumas[QStringLiteral("CostePreparacion")] += preparacion * tarifa;
        // Without an inspection report number, the cost is time by rate plus the amount: 2 x 30 +
        // 5 = 65. With one, the amount alone counts: 5.
        sumas[QStringLiteral("CosteEjecucion")] += F.Value(10).toInt() == 0 ? ejecucion * tarifa + importe : importe;
        sumas[QStringLiteral("CosteOperario")] += operario * tarifaOperario;
        // Compared as text from an empty start, so an empty grade never replaces one already
        // found.
        if (F.Value(11).toString() > grado)
            grado = F.Value(11).toString();
        if (!ultima.isValid() || F.Value(12).toDateTime() > ultima)
            ultima = F.Value(12).toDateTime();
    });
    for (int i = 0; i < nombres.size(); ++i) {
        QString nombre = nombres[i];
        // Names such as CantidadTerminadaParte are accepted as CantidadTerminada: the last five
        // letters are cut.
        if (nombre.endsWith(QLatin1String("Parte")) && nombre.startsWith(QLatin1String("Cantidad")))
            nombre.chop(5);
        QVariant valor;
        if (nombre == u"CantidadPendienteRecibir") {
            // This comes from the warehouse, not from the reports, under a reference such as
            // "OF:120/10". It ignores the date limit and can have a value even when nothing has
            // been reported.
            if (MDAlmacen)
                valor = MDAlmacen
                            ->CantidadPteRecibir(QStringLiteral("OF:") + QString::number(NumeroOrden) + u'/' +
                                                 QString::number(NumeroSecuencia))
                            .ToVariant();
        } else if (nombre == u"GradoAvance") {
            if (hay)
                valor = grado;
        } else if (nombre == u"FechaFinalizacion") {
            if (hay)
                valor = ultima;
        } else if (!QStringList{QStringLiteral("CantidadTerminada"), QStringLiteral("CantidadDefectuosas"),
                                QStringLiteral("CantidadRecuperable"), QStringLiteral("TiempoPreparacion"),
                                QStringLiteral("TiempoEjecucion"), QStringLiteral("TiempoOperario"),
                                QStringLiteral("CostePreparacion"), QStringLiteral("CosteEjecucion"),
                                QStringLiteral("CosteOperario")}
                        .contains(nombre)) {
            // An unknown name stores nothing. Followed by a known one it leaves an empty value at
            // its place; at the end it leaves the list shorter than the names asked for.
            continue;
        } else if (hay) {
            // Reports that never touched a sum, such as quantities with no "SI" row, give 0 here
            // rather than null.
            valor = sumas.value(nombre).Normalized().ToVariant();
        }
        // Fills the places of skipped names so that position i exists.
        while (resultado.size() <= i)
            resultado << QVariant();
        resultado[i] = valor;
    }
    return resultado;
}

QVariant TMDProduccion::SituacionOperacionAnteriorVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos)
{
    if (NumeroOrden == 0)
        return {};
    // A is the given operation and O the earlier ones of the same component in the same order; the
    // highest of them is the previous one.
    const QVariant anterior =
        bd::Valor(QStringLiteral("SELECT MAX(O.NumeroSecuencia) FROM OORDEN O, OORDEN A WHERE A.NumeroOrden = ? AND "
                                 "A.NumeroSecuencia = ? AND O.NumeroOrden = A.NumeroOrden AND O.CodigoComponente = "
                                 "A.CodigoComponente AND O.NumeroSecuencia < A.NumeroSecuencia"),
                  {NumeroOrden, NumeroSecuencia});
    // MAX over no rows is null: this is the component's first operation. The answer is then an
    // empty variant, not a list.
    if (anterior.isNull() || !anterior.isValid())
        return {};
    return Situacion(NumeroOrden, anterior.toInt(), Campos, {});
}

QVariant TMDProduccion::SituacionOperacionSiguienteVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos,
                                                       const QDateTime &Fecha)
{
    if (NumeroOrden == 0)
        return {};
    const QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                "NumeroSecuencia = ?"),
                 {NumeroOrden, NumeroSecuencia});
    if (operacion.isEmpty())
        return {};
    // The next operation is looked for among the reports, not the planned operations: one of the
    // same component with a higher operation number and a grade other than '0'. If operation 20
    // has only '0' reports and 30 has a '1', 30 is taken.
    const QVariant siguiente = bd::Valor(
        QStringLiteral("SELECT MIN(NumeroSecuencia) FROM PARTE WHERE NumeroOrden = ? AND CodigoComponente = ? "
                       "AND NumeroOperacion > ? AND GradoAvance <> '0'"),
        {NumeroOrden, operacion.value(QStringLiteral("CodigoComponente")),
         operacion.value(QStringLiteral("NumeroOperacion"))});
    if (!siguiente.isNull() && siguiente.isValid() && siguiente.toInt() != NumeroSecuencia)
        return Situacion(NumeroOrden, siguiente.toInt(), Campos, Fecha);
    // With no later operation under way, the answer is the state of the article's last operation,
    // which 0 stands for; the extension may step in here.
    return SituacionOperacionVar(NumeroOrden, 0, Campos, Fecha);
}

bool TMDProduccion::EsPrimeraOperacion(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0)
        return false;
    // First means that no operation of the same component has a lower sequence, so operations of
    // other components do not matter. The inner query must yield a single component, which
    // requires a sequence to be unique within its order.
    return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM OORDEN O WHERE O.NumeroOrden = ? AND O.NumeroSecuencia < ? "
                                    "AND O.CodigoComponente = (SELECT A.CodigoComponente FROM OORDEN A WHERE "
                                    "A.NumeroOrden = ? AND A.NumeroSecuencia = ?)"),
                     {NumeroOrden, NumeroSecuencia, NumeroOrden, NumeroSecuencia})
               .toInt() == 0;
}

bool TMDProduccion::EsUltimaOperacion(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0)
        return false;
    // The mirror of EsPrimeraOperacion, counting higher sequences; a change to how operations are
    // matched belongs in both.
    return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM OORDEN O WHERE O.NumeroOrden = ? AND O.NumeroSecuencia > ? "
                                    "AND O.CodigoComponente = (SELECT A.CodigoComponente FROM OORDEN A WHERE "
                                    "A.NumeroOrden = ? AND A.NumeroSecuencia = ?)"),
                     {NumeroOrden, NumeroSecuencia, NumeroOrden, NumeroSecuencia})
               .toInt() == 0;
}

int TMDProduccion::UltimaSecuenciaComponente(int NumeroOrden, const QString &CodigoComponente)
{
    // A component without operations gives null, read as 0, which CantidadRealizada takes as
    // "none".
    return bd::Valor(QStringLiteral("SELECT MAX(NumeroSecuencia) FROM OORDEN WHERE NumeroOrden = ? AND "
                                    "CodigoComponente = ?"),
                     {NumeroOrden, CodigoComponente})
        .toInt();
}

// Only the last operation tells what is finished, since the same pieces are reported again at each
// step: with 50 reported at 10 and 40 at 20, the result is 40. An empty component means the
// order's own article.
Decimal TMDProduccion::CantidadRealizada(int NumeroOrden, const QString &CodigoComponente, const QDateTime &Fecha)
{
    QString componente = CodigoComponente;
    if (componente.isEmpty())
        componente =
            bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM ORDEN WHERE Numero = ?"), {NumeroOrden}).toString();
    const int ultima = UltimaSecuenciaComponente(NumeroOrden, componente);
    if (ultima == 0)
        return {};
    // With no reports the first value is null, which Cifra turns into 0.
    return Cifra(Situacion(NumeroOrden, ultima, QStringLiteral("CantidadTerminada"), Fecha).toList().value(0));
}

QString TMDProduccion::VersionComponenteOF(int NumeroOrden, const QString &CodigoComponente)
{
    if (NumeroOrden == 0 || !MDAlmacen || !MDAlmacen->ControlVersion())
        return {};
    const QVariantMap orden =
        bd::Fila(QStringLiteral("SELECT CodigoArticulo, Version FROM ORDEN WHERE Numero = ?"), {NumeroOrden});
    if (orden.isEmpty())
        return {};
    // The order itself holds the version of its own article; a component's is taken from the
    // order's component lines, the first one by article and sequence when it appears several
    // times.
    if (orden.value(QStringLiteral("CodigoArticulo")).toString() == CodigoComponente)
        return orden.value(QStringLiteral("Version")).toString();
    return bd::Valor(QStringLiteral("SELECT TOP 1 Version FROM CORDEN WHERE NumeroOrden = ? AND CodigoComponente = ? "
                                    "ORDER BY NumeroOrden, CodigoArticulo, NumeroSecuencia"),
                     {NumeroOrden, CodigoComponente})
        .toString();
}

QString TMDProduccion::CodigoRutaPorDefecto(const QString &CodigoArticulo)
{
    // An empty route code stands for the standard route, so this is an answer and not a failure.
    if (CodigoArticulo.isEmpty() || Parametro(QStringLiteral("UtilizarSoloRutaStd")) == u"SI")
        return {};
    // Null and empty codes both mean the standard route, which wins over any coded one: routes ""
    // and "B" give "", while "A" and "B" give "A".
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM RUTA WHERE CodigoArticulo = ? AND ISNULL(CodigoRuta, '') = ''"),
                  {CodigoArticulo})
            .toInt() > 0)
        return {};
    return bd::Valor(QStringLiteral("SELECT TOP 1 CodigoRuta FROM RUTA WHERE CodigoArticulo = ? ORDER BY "
                                    "CodigoArticulo, CodigoRuta"),
                     {CodigoArticulo})
        .toString();
}

bool TMDProduccion::EsPieza(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &CodigoComponente,
                            const QString &CodigoRutaComponente)
{
    if (CodigoArticulo.isEmpty())
        return false;
    // Stored null route codes are compared as empty ones. Without a matching line the type is
    // empty and the answer false.
    return bd::Valor(QStringLiteral("SELECT TOP 1 Tipo FROM COMPONEN WHERE CodigoComponente = ? AND "
                                    "ISNULL(CodigoRutaComponente, '') = ? AND CodigoArticulo = ? AND "
                                    "ISNULL(CodigoRuta, '') = ? ORDER BY CodigoArticulo, CodigoRuta, NumeroSecuencia"),
                     {CodigoComponente, CodigoRutaComponente, CodigoArticulo, CodigoRuta})
               .toString() == u"Pieza";
}

// Looks from the particular to the general: the process's own entry for the day, then the plain
// calendar's. Outside processes have no calendar in PROCESO and take the one named in the
// parameters. The result is 0 when neither gives a number.
int TMDProduccion::NumeroHorarioProceso(const QString &CodigoProceso, const QDateTime &Fecha)
{
    const QDateTime dia = Dia(Fecha);
    if (CodigoProceso == u"Exterior")
        return bd::Valor(QStringLiteral("SELECT NumeroHorario FROM CALENDAR WHERE CodigoCalendario = ? AND Fecha = ?"),
                         {Parametro(QStringLiteral("CodigoCalendarioPExternos")).toInt(), dia})
            .toInt();
    const int calendario =
        bd::Valor(QStringLiteral("SELECT CodigoCalendario FROM PROCESO WHERE Codigo = ?"), {CodigoProceso}).toInt();
    const QVariant propio = bd::Valor(QStringLiteral("SELECT NumeroHorario FROM CALENPRO WHERE CodigoProceso = ? AND "
                                                     "CodigoCalendario = ? AND Fecha = ?"),
                                      {CodigoProceso, calendario, dia});
    // An own entry holding 0 is a valid value and is returned, without going on to the general
    // calendar.
    if (propio.isValid())
        return propio.toInt();
    return bd::Valor(QStringLiteral("SELECT NumeroHorario FROM CALENDAR WHERE CodigoCalendario = ? AND Fecha = ?"),
                     {calendario, dia})
        .toInt();
}

// Follows the same lookups as NumeroHorarioProceso but counts entries, which tells a day missing
// from the calendar from one whose timetable is 0. The two must keep the same sources.
bool TMDProduccion::HayCalendarioProceso(const QString &CodigoProceso, const QDateTime &Fecha)
{
    const QDateTime dia = Dia(Fecha);
    const auto enCalendario = [&dia](int Calendario) {
        return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM CALENDAR WHERE CodigoCalendario = ? AND Fecha = ?"),
                         {Calendario, dia})
                   .toInt() > 0;
    };
    if (CodigoProceso == u"Exterior")
        return enCalendario(Parametro(QStringLiteral("CodigoCalendarioPExternos")).toInt());
    const int calendario =
        bd::Valor(QStringLiteral("SELECT CodigoCalendario FROM PROCESO WHERE Codigo = ?"), {CodigoProceso}).toInt();
    // An unknown process, or one without a calendar, reads as 0 and has no days to look up.
    if (calendario == 0)
        return false;
    return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM CALENPRO WHERE CodigoProceso = ? AND CodigoCalendario = ? "
                                    "AND Fecha = ?"),
                     {CodigoProceso, calendario, dia})
                   .toInt() > 0 ||
           enCalendario(calendario);
}

QString TMDProduccion::CodigoAlmacenOF(int NumeroOrden)
{
    if (!MDAlmacen || !MDAlmacen->ControlAlmacenes())
        return {};
    const QString almacen =
        bd::Valor(QStringLiteral("SELECT CodigoAlmacen FROM ORDEN WHERE Numero = ?"), {NumeroOrden}).toString();
    // The order's own warehouse comes first, and the general production warehouse serves orders
    // that name none. An empty result above means that stock is not kept by warehouse.
    return almacen.isEmpty() ? MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion")) : almacen;
}

} // namespace qvn
