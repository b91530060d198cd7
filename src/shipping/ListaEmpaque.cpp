/*
 * Fills in the dependent columns of a packing list row when one of its columns changes, and looks
 * after a delivery note's stored rows. The row being edited lives in the dataset packing_: the
 * rules read its current fields, look up the note line, the article, the packaging master or other
 * LPACKING rows, and write the defaults back to its fields. The rules build on each other through
 * that row, since the container's gross weight starts from the net weight that the quantity rule
 * leaves there. A lookup that finds nothing leaves the fields it would have filled as they were.
 * Line numbering, range deletion and weight recalculation work by note number instead, without
 * reading packing_.
 */
#include "ListaEmpaque.h"

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <optional>

namespace qvn {

using namespace ventas;

namespace {

// A packaging of the master: found or not, numbers that are not numbers 0.
struct TEnvaseMaestro
{
    // Tells a code missing from the master apart from a packaging whose weight and label count are
    // really 0; callers test it before overwriting fields.
    bool Existe = false;
    Decimal Peso;
    int NumeroEtiquetas = 0;
    QString Medidas;
};

TEnvaseMaestro Envase(const QString &Codigo)
{
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT Codigo, Peso, NumeroEtiquetas, Medidas FROM ENVASE WHERE Codigo = ?"), {Codigo},
                 bd::SiHayTabla());
    TEnvaseMaestro envase;
    envase.Existe = !fila.isEmpty();
    envase.Peso = Importe(fila.value(QStringLiteral("Peso")));
    envase.NumeroEtiquetas = static_cast<int>(Importe(fila.value(QStringLiteral("NumeroEtiquetas"))).ToInt64());
    envase.Medidas = fila.value(QStringLiteral("Medidas")).toString();
    return envase;
}

// A whole number typed by the user; none for anything else.
std::optional<int> EnteroTecleado(const QString &Texto)
{
    // Blanks around the number are accepted and so is a minus sign: " 12 " gives 12 and "-1" gives
    // -1. An empty text, "1,5" or a number too large for an int gives none.
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

} // namespace

// An empty or non-numeric field reads as 0, so callers cannot tell it from a typed 0. Inside this
// class the name hides ventas::Entero, which is why that one is called with its namespace.
int TReglasListaEmpaque::Entero(const char *Campo) const
{
    bool ok = false;
    const int valor = packing_->FieldByName(QString::fromLatin1(Campo))->AsString().trimmed().toInt(&ok);
    return ok ? valor : 0;
}

// CodigoArticulo is overwritten in either case: with the article of the note's line, or with an
// empty text when the line does not exist.
bool TReglasListaEmpaque::LineaExiste(QString &CodigoArticulo) const
{
    const QVariantMap linea =
        bd::Fila(QStringLiteral(
                     "SELECT NumeroAlbaran, Linea, CodigoArticulo FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
                 {Entero("NumeroAlbaran"), Entero("LineaAlbaran")}, bd::SiHayTabla());
    CodigoArticulo = linea.value(QStringLiteral("CodigoArticulo")).toString();
    return !linea.isEmpty();
}

// What the note's line still has to pack: its quantity less the sum of its stored packing rows,
// never below 0. With 10 on the line and rows of 4 and 3 it gives 3; with 12 packed it gives 0. A
// line without packing rows has a NULL sum, which counts as 0.
double TReglasListaEmpaque::CantidadPendiente(int NumeroAlbaran, int LineaAlbaran)
{
    const QVariantMap linea =
        bd::Fila(QStringLiteral("SELECT Cantidad FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
                 {NumeroAlbaran, LineaAlbaran}, bd::SiHayTabla());
    const QVariantMap empaquetado = bd::Fila(
        QStringLiteral("SELECT SUM(Cantidad) AS Cantidad FROM LPACKING WHERE NumeroAlbaran = ? AND LineaAlbaran = ?"),
        {NumeroAlbaran, LineaAlbaran}, bd::SiHayTabla());
    const Decimal pendiente =
        Importe(linea.value(QStringLiteral("Cantidad"))) - Importe(empaquetado.value(QStringLiteral("Cantidad")));
    return pendiente.Sign() < 0 ? 0.0 : pendiente.ToDouble();
}

// Campo names the column that changed, in any case; a column without a branch does nothing. Each
// branch looks everything up before it writes the fields that depend on that lookup.
void TReglasListaEmpaque::DefectosColumna(const QString &Campo)
{
    const TDataSetState estado = packing_->State();
    // Defaults belong only to a row being edited or inserted, and only once it points to a line of
    // the note. Rows without LineaAlbaran keep whatever the user typed.
    if ((estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) ||
        packing_->FieldByName(QStringLiteral("LineaAlbaran"))->AsString().trimmed().isEmpty())
        return;
    const auto campo = [this](const char *Nombre) { return packing_->FieldByName(QString::fromLatin1(Nombre)); };
    const auto es = [&Campo](const char *Nombre) {
        return Campo.compare(QLatin1String(Nombre), Qt::CaseInsensitive) == 0;
    };
    QString articulo;

    if (es("LineaAlbaran")) {
        if (!LineaExiste(articulo))
            return;
        // Written before the warehouse module is checked, so the pending quantity is proposed even
        // when that module is absent and no packaging can be.
        campo("Cantidad")->SetAsFloat(CantidadPendiente(Entero("NumeroAlbaran"), Entero("LineaAlbaran")));
        if (!MDAlmacen)
            return;
        const int cliente = static_cast<int>(
            ventas::Entero(bd::Fila(QStringLiteral("SELECT CodigoCliente FROM ALBARAN WHERE NumeroAlbaran = ?"),
                                    {Entero("NumeroAlbaran")}, bd::SiHayTabla())
                               .value(QStringLiteral("CodigoCliente"))
                               .toString()));
        const QVariantList especificacion =
            MDAlmacen
                ->MirarEspecificacionCliente(cliente, articulo,
                                             QStringLiteral("CodigoEnvase;CodigoEnvaseContenedor;CantidadPorEnvase"))
                .toList();
        // The customer's specification is optional: without a usable list the packaging codes stay
        // as they are. The positions follow the column names asked for above, so 0 is the package
        // and 1 the container.
        if (especificacion.size() < 2)
            return;
        campo("CodigoEnvase")->SetAsString(especificacion.at(0).toString());
        campo("CodigoEnvaseContenedor")->SetAsString(especificacion.at(1).toString());
    } else if (es("Cantidad")) {
        if (!LineaExiste(articulo))
            return;
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT Codigo, MasaNeta, ConEtiquetaArticulo FROM ARTICULO WHERE Codigo = ?"),
                     {articulo}, bd::SiHayTabla());
        if (fila.isEmpty())
            return;
        // Quantity and unit mass are multiplied as decimals and turned into a float only when
        // written. 4 units of 2.5 give a net weight of 10, and a package of 0.5 a gross weight of
        // 10.5.
        const Decimal cantidad = campo("Cantidad")->AsBCD();
        const Decimal neto = cantidad * Importe(fila.value(QStringLiteral("MasaNeta")));
        campo("PesoNeto")->SetAsFloat(neto.ToDouble());
        const TEnvaseMaestro envase = Envase(campo("CodigoEnvase")->AsString());
        // Without a known package only the net weight is set; the gross weight and the package
        // labels are left alone.
        if (envase.Existe) {
            campo("PesoBrutoConEnvase")->SetAsFloat((neto + envase.Peso).ToDouble());
            campo("CantidadEtiqEnvase")->SetAsInteger(envase.NumeroEtiquetas);
        }
        // Labels go on whole units: a fraction of one gets none.
        if (fila.value(QStringLiteral("ConEtiquetaArticulo")).toString().trimmed() == u"SI")
            campo("CantidadEtiqArticulo")->SetAsInteger(static_cast<int>(cantidad.ToInt64()));
    } else if (es("DescripcionEnvaseContenedor")) {
        const TEnvaseMaestro envase = Envase(campo("CodigoEnvaseContenedor")->AsString());
        if (!envase.Existe)
            return;
        // The net weight is read from the row, so it must already be there, typed or set by the
        // Cantidad branch. A net 10 in a container of 2 gives 12.
        campo("PesoBrutoConContenedor")->SetAsFloat((campo("PesoNeto")->AsBCD() + envase.Peso).ToDouble());
        campo("CantidadEtiqContenedor")->SetAsInteger(envase.NumeroEtiquetas);
        campo("MedidasEnvaseContenedor")->SetAsString(envase.Medidas);
        campo("PesoEnvaseContenedor")->SetAsFloat(envase.Peso.ToDouble());
    } else if (es("DescripcionEnvase")) {
        const TEnvaseMaestro envase = Envase(campo("CodigoEnvase")->AsString());
        // A code that is not in the master keeps the labels, measures and weight already in the
        // row.
        if (!envase.Existe)
            return;
        campo("CantidadEtiqEnvase")->SetAsInteger(envase.NumeroEtiquetas);
        campo("MedidasEnvase")->SetAsString(envase.Medidas);
        campo("PesoEnvase")->SetAsFloat(envase.Peso.ToDouble());
    } else if (es("NumeroEnvaseContenedor")) {
        // Another stored row of the same container gives its packaging.
        const QVariantMap otra = bd::Fila(
            QStringLiteral("SELECT TOP 1 CodigoEnvaseContenedor, MedidasEnvaseContenedor, PesoEnvaseContenedor FROM "
                           "LPACKING WHERE NumeroAlbaran = ? AND NumeroEnvaseContenedor = ? AND Linea <> ? ORDER BY "
                           "Linea"),
            {Entero("NumeroAlbaran"), Entero("NumeroEnvaseContenedor"), Entero("Linea")}, bd::SiHayTabla());
        // The query excludes the row's own Linea, so a row is never its own model. The first row
        // of a container finds no other and keeps its packaging as entered; later ones copy the
        // stored row with the lowest Linea.
        if (otra.isEmpty())
            return;
        campo("CodigoEnvaseContenedor")->SetAsString(otra.value(QStringLiteral("CodigoEnvaseContenedor")).toString());
        campo("MedidasEnvaseContenedor")->SetAsString(otra.value(QStringLiteral("MedidasEnvaseContenedor")).toString());
        campo("PesoEnvaseContenedor")
            ->SetAsFloat(Importe(otra.value(QStringLiteral("PesoEnvaseContenedor"))).ToDouble());
    } else if (es("NumeroEnvase")) {
        // A package is known by its container and number; outside containers by its number alone.
        const int contenedor = Entero("NumeroEnvaseContenedor");
        const QString condicion = contenedor != 0 ? QStringLiteral(" AND NumeroEnvaseContenedor = ?") : QString();
        // The values must follow the order of the question marks. The container condition is added
        // after "Linea <> ?", so its value goes last, and only when the condition is there.
        QVariantList valores{Entero("NumeroAlbaran"), Entero("NumeroEnvase"), Entero("Linea")};
        if (contenedor != 0)
            valores << contenedor;
        const QVariantMap otra = bd::Fila(
            QStringLiteral("SELECT TOP 1 CodigoEnvase, MedidasEnvase, PesoEnvase FROM LPACKING WHERE NumeroAlbaran = ? "
                           "AND NumeroEnvase = ? AND Linea <> ?") +
                condicion + QStringLiteral(" ORDER BY Linea"),
            valores, bd::SiHayTabla());
        if (otra.isEmpty())
            return;
        campo("CodigoEnvase")->SetAsString(otra.value(QStringLiteral("CodigoEnvase")).toString());
        campo("MedidasEnvase")->SetAsString(otra.value(QStringLiteral("MedidasEnvase")).toString());
        campo("PesoEnvase")->SetAsFloat(Importe(otra.value(QStringLiteral("PesoEnvase"))).ToDouble());
    }
}

// One more than the highest stored Linea, so gaps are not filled again: rows 1, 2 and 7 give 8. A
// note without rows has a NULL maximum, which reads as 0 and gives 1. Nothing is reserved until a
// row is stored.
int TReglasListaEmpaque::SiguienteLinea(int NumeroAlbaran)
{
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT MAX(Linea) AS Linea FROM LPACKING WHERE NumeroAlbaran = ?"), {NumeroAlbaran},
                 bd::SiHayTabla());
    return fila.value(QStringLiteral("Linea")).toInt() + 1;
}

// False means a limit was not a whole number and nothing was deleted. True means the statement was
// run, not that rows were found: from 5 to 3 matches none and still returns true.
bool TReglasListaEmpaque::EliminarRango(int NumeroAlbaran, const QString &Desde, const QString &Hasta)
{
    const std::optional<int> desde = EnteroTecleado(Desde), hasta = EnteroTecleado(Hasta);
    if (!desde || !hasta)
        return false;
    // The parenthesis opened here is closed only when the statement is run. It keeps the optional
    // OR inside the condition on this note; without it, rows lacking a line would be deleted from
    // every note.
    QString sentencia = QStringLiteral("DELETE FROM LPACKING WHERE NumeroAlbaran = ? AND (LineaAlbaran >= ? AND "
                                       "LineaAlbaran <= ?");
    if (*desde <= 0)
        sentencia += QStringLiteral(" OR LineaAlbaran IS NULL");
    bd::Ejecutar(sentencia + u')', {NumeroAlbaran, *desde, *hasta});
    return true;
}

QString TReglasListaEmpaque::Recalcular(int NumeroAlbaran)
{
    // The calculation belongs to the invoicing module; when that is not loaded, nothing is
    // recalculated and the text returned is empty.
    return MDFacturacion ? MDFacturacion->CalcularPesosPackingList(NumeroAlbaran) : QString();
}

} // namespace qvn
