// The packing list of a delivery note: each line's quantity cut into packages
// of the article's size (the customer's own packaging first), packages
// gathered into containers, and the weights, measures and label counts of
// packages, containers and the whole note.
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "SentenciasVentas.h"

#include <genew/data/Mensajes.h>
#include <genew/data/Redondeo.h>
#include <platform/sql/SqlEngine.h>

#include <QHash>
#include <map>

namespace qvn {

using namespace ventas;

namespace {

// A kind of package or container; weight 0 and no measures when it is not kept.
struct TEnvase
{
    QString Descripcion;
    Decimal Peso;
    QString Medidas;
    // How many labels one package or container of this kind takes.
    int NumeroEtiquetas = 0;
    // Tells a kind missing from ENVASE from one kept with weight 0; container totals are made only
    // for kinds that exist.
    bool Existe = false;
};

// Remembers each kind of package for the length of one run, so a note with hundreds of packages of
// the same kind asks the database once. Codes that are not found are remembered as well.
class TEnvases
{
public:
    // The reference points into the hash, and a later lookup that inserts another code may
    // invalidate it. Copy the value, or finish with it, before asking for the next kind.
    const TEnvase &operator[](const QString &Codigo)
    {
        auto it = envases_.find(Codigo);
        if (it == envases_.end()) {
            TEnvase envase;
            // A blank code is not looked up; it yields the empty kind with Existe false.
            if (!Codigo.trimmed().isEmpty()) {
                const QVariantMap fila = bd::Fila(
                    QStringLiteral("SELECT Descripcion, Peso, Medidas, NumeroEtiquetas FROM ENVASE WHERE Codigo = ?"),
                    {Codigo}, bd::SiHayTabla());
                envase.Existe = !fila.isEmpty();
                envase.Descripcion = fila.value(QStringLiteral("Descripcion")).toString();
                envase.Peso = Importe(fila.value(QStringLiteral("Peso")));
                envase.Medidas = fila.value(QStringLiteral("Medidas")).toString();
                envase.NumeroEtiquetas = fila.value(QStringLiteral("NumeroEtiquetas")).toInt();
            }
            it = envases_.insert(Codigo, envase);
        }
        return *it;
    }

private:
    QHash<QString, TEnvase> envases_;
};

// The volume of "length x width x height"; 0 unless three numbers.
Decimal VolumenMedidas(const QString &Medidas)
{
    // Splits at "x" or "X": "600x400x300" gives 72,000,000, in whatever unit the measures are
    // written, cubed.
    const QStringList partes = Medidas.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (partes.size() < 3)
        return {};
    Decimal volumen(1);
    // Parts after the third are ignored. A part that is not a number reads as 0 and makes the
    // whole volume 0.
    for (int i = 0; i < 3; ++i)
        volumen *= TMDFacturacion::NumeroDeTexto(partes[i]);
    return volumen;
}

// One source row of the list: a note line, or the lines of one article and lot.
struct TOrigenPacking
{
    // For grouped lines, the lowest line number of the group, through which the package still
    // finds its article.
    int LineaAlbaran = 0;
    Decimal Cantidad;
    Decimal MasaNeta;
    // Zero or less means no set size: the whole quantity then goes into one package.
    Decimal CantidadPorEnvase;
    // Zero means that the packages of this row go into no container.
    int CantidadEnvasesContenedor = 0;
    QString CodigoEnvase;
    QString CodigoEnvaseContenedor;
};

// Reads the note's lines, grouped or single, and completes each with packaging data from the
// article and from the customer's own row for it. The order by line number matters, since packages
// are numbered in the order of this list.
QList<TOrigenPacking> OrigenesPacking(int NumeroAlbaran, bool Agrupar)
{
    const QString lineas =
        Agrupar ? QStringLiteral("SELECT MIN(L.Linea) AS Linea, L.CodigoCliente, L.CodigoArticulo, SUM(L.Cantidad) AS "
                                 "Cantidad FROM LALBARAN L WHERE L.NumeroAlbaran = ? GROUP BY L.CodigoCliente, "
                                 "L.CodigoArticulo, L.Version, L.NumeroLote ORDER BY MIN(L.Linea)")
                : QStringLiteral("SELECT L.Linea, L.CodigoCliente, L.CodigoArticulo, L.Cantidad FROM LALBARAN L "
                                 "WHERE L.NumeroAlbaran = ? ORDER BY L.Linea");
    QList<TOrigenPacking> origenes;
    for (const QVariantMap &linea : bd::Filas(lineas, {NumeroAlbaran})) {
        const QString articulo = linea.value(QStringLiteral("CodigoArticulo")).toString();
        const QVariantMap ficha =
            bd::Fila(QStringLiteral("SELECT MasaNeta, CantidadPorEnvase, CantidadEnvasesContenedor, CodigoEnvase, "
                                    "CodigoEnvaseContenedor FROM ARTICULO WHERE Codigo = ?"),
                     {articulo});
        const QVariantMap propia = bd::Fila(
            QStringLiteral("SELECT CantidadPorEnvase, CantidadEnvasesContenedor, CodigoEnvase, CodigoEnvaseContenedor "
                           "FROM CLIEARTI WHERE CodigoCliente = ? AND CodigoArticulo = ?"),
            {linea.value(QStringLiteral("CodigoCliente")), articulo}, bd::SiHayTabla());
        // The customer's packaging of the article where it says one.
        const auto cantidad = [&](const QString &Columna) {
            // Zero counts as not stated, and each value is decided on its own. If the customer has
            // 12 units per package and no container count, and the article has 20 and 6, the
            // result is 12 units per package and 6 packages per container.
            const Decimal suya = Importe(propia.value(Columna));
            return suya.IsZero() ? Importe(ficha.value(Columna)) : suya;
        };
        const auto codigo = [&](const QString &Columna) {
            // Codes follow the same rule, with a code of only blanks counting as not stated.
            const QString suyo = propia.value(Columna).toString().trimmed();
            return suyo.isEmpty() ? ficha.value(Columna).toString().trimmed() : suyo;
        };
        TOrigenPacking origen;
        origen.LineaAlbaran = linea.value(QStringLiteral("Linea")).toInt();
        origen.Cantidad = Importe(linea.value(QStringLiteral("Cantidad")));
        // The net mass of one unit comes from the article alone; the customer's row has no say in
        // it.
        origen.MasaNeta = Importe(ficha.value(QStringLiteral("MasaNeta")));
        origen.CantidadPorEnvase = cantidad(QStringLiteral("CantidadPorEnvase"));
        origen.CantidadEnvasesContenedor = int(cantidad(QStringLiteral("CantidadEnvasesContenedor")).ToInt64());
        origen.CodigoEnvase = codigo(QStringLiteral("CodigoEnvase"));
        origen.CodigoEnvaseContenedor = codigo(QStringLiteral("CodigoEnvaseContenedor"));
        origenes.append(origen);
    }
    return origenes;
}

} // namespace

// Asks about grouping, writes one LPACKING row per package, then has the weights calculated. It
// expects a note without packing rows: numbering starts at 1 and nothing here removes earlier
// ones.
QString TMDFacturacion::GenerarPackingList(int NumeroAlbaran)
{
    QString respuesta;
    // Asked before the unit of work starts, so that no transaction stays open while the user
    // thinks. Only the exact answer "SI" groups the lines.
    MensajeConfirmacion(
        QStringLiteral("¿Desea agrupar los datos de las líneas con el mismo Código de Artículo y Número de Lote?"),
        QStringLiteral("NO"), respuesta);
    return EnUnidadDeTrabajo([&] {
        TEnvases envases;
        // These counters run through the whole note and are not reset per source row, so package
        // numbers stay unique within it. enContenedor is the place, counted from 1, that the next
        // package takes in the current container.
        int linea = 1, envase = 1, contenedor = 1, enContenedor = 1;
        for (const TOrigenPacking &origen : OrigenesPacking(NumeroAlbaran, respuesta == u"SI")) {
            // Without a positive package size the row's whole quantity is the size, which gives a
            // single package.
            const Decimal tamano = origen.CantidadPorEnvase.Sign() > 0 ? origen.CantidadPorEnvase : origen.Cantidad;
            // Both kinds are copied, not held by reference, because the second lookup may move the
            // entry found by the first.
            const TEnvase tipo = envases[origen.CodigoEnvase];
            const TEnvase tipoContenedor = envases[origen.CodigoEnvaseContenedor];
            Decimal resto = origen.Cantidad;
            // The body runs at least once, so even a quantity of 0 gets its row. A quantity of 25
            // with size 10 gives packages of 10, 10 and 5.
            do {
                // Number 0 marks a package outside any container. Both numbers are taken before
                // the counters move on, since they belong to the package being cut now.
                const int numeroContenedor = origen.CantidadEnvasesContenedor != 0 ? contenedor : 0;
                const int numeroEnvase = envase;
                // A container holds CantidadEnvasesContenedor packages; the package
                // just cut stays in the container whose number it carries.
                if (enContenedor == origen.CantidadEnvasesContenedor) {
                    ++contenedor;
                    // Goes to 0 because the increment below makes it 1 for the next package. With
                    // two packages per container, the first three packages get containers 1, 1 and
                    // 2.
                    enContenedor = 0;
                }
                ++envase;
                ++enContenedor;
                // A return's or an empty line's quantity is one package of it.
                const Decimal cantidad = tamano.Sign() > 0 && resto > tamano ? tamano : resto;
                // Measures and weights of the package and container kinds are copied into the row.
                // The weight calculation reads them from there, so a later change to ENVASE does
                // not alter the weights of this list. The net weight is the unit mass times the
                // quantity in the package.
                bd::Ejecutar(QStringLiteral("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvase, "
                                            "NumeroEnvaseContenedor, CodigoEnvase, CodigoEnvaseContenedor, Cantidad, "
                                            "PesoNeto, MedidasEnvase, PesoEnvase, MedidasEnvaseContenedor, "
                                            "PesoEnvaseContenedor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {NumeroAlbaran, linea, origen.LineaAlbaran, numeroEnvase, numeroContenedor,
                              origen.CodigoEnvase, origen.CodigoEnvaseContenedor, cantidad.ToVariant(),
                              (origen.MasaNeta * cantidad).ToVariant(), tipo.Medidas, tipo.Peso.ToVariant(),
                              tipoContenedor.Medidas, tipoContenedor.Peso.ToVariant()});
                // Each pass takes either a positive size smaller than the rest or the entire rest,
                // so the loop always ends. A return of -5 is taken whole in the first pass.
                resto -= cantidad;
                ++linea;
            } while (!EsCero(resto));
        }
        // Runs within the same unit of work, so the packages are not kept without their totals;
        // its text becomes the result.
        return CalcularPesosPackingList(NumeroAlbaran);
    });
}

// Gathers the stored packing rows into packages and containers, writes weights and label counts
// back to those rows, and the totals to the note. It works from stored rows only, so it can be
// repeated after they change.
QString TMDFacturacion::CalcularPesosPackingList(int NumeroAlbaran)
{
    // An extension that implements this method replaces the whole calculation, and its call is
    // answered with an empty text.
    if (MetodoExtImplementado(QStringLiteral("CalcularPesosPackingList"))) {
        MDFacturacionExt->CalcularPesosPackingList(NumeroAlbaran);
        return {};
    }
    // What the rows of one package add up to; several rows may share a package number when it
    // holds several articles.
    struct TPaquete
    {
        QString Medidas;
        Decimal PesoNeto;
        // Optional so that "no row seen yet" differs from a weight of 0, which is a valid smallest
        // value.
        std::optional<Decimal> PesoEnvase;
        Decimal EtiquetasArticulo;
    };
    struct TContenedor
    {
        // Net weight plus packaging of the contents. The container's own weight is not included:
        // it is part of the map key and is added when the gross weight is made.
        Decimal PesoContenido;
    };
    return EnUnidadDeTrabajo([&] {
        TEnvases envases;
        // Packages by container, number and kind; containers by number, kind, weight and measures.
        std::map<std::tuple<int, int, QString>, TPaquete> paquetes;
        // Weight and measures are in the key, so they are at hand in the second loop without
        // another query.
        std::map<std::tuple<int, QString, Decimal, QString>, TContenedor> contenedores;
        // The left joins keep packing rows whose note line or article is missing: their weights
        // still count, they just bring no article labels.
        for (const QVariantMap &fila : bd::Filas(
                 QStringLiteral("SELECT P.NumeroEnvaseContenedor, P.NumeroEnvase, P.CodigoEnvase, P.MedidasEnvase, "
                                "P.PesoNeto, P.PesoEnvase, P.Cantidad, A.ConEtiquetaArticulo, "
                                "P.CodigoEnvaseContenedor, P.PesoEnvaseContenedor, P.MedidasEnvaseContenedor FROM "
                                "LPACKING P LEFT JOIN LALBARAN L ON L.NumeroAlbaran = P.NumeroAlbaran AND L.Linea = "
                                "P.LineaAlbaran LEFT JOIN ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE "
                                "P.NumeroAlbaran = ? ORDER BY P.NumeroEnvaseContenedor, P.NumeroEnvase"),
                 {NumeroAlbaran})) {
            const int numeroContenedor = fila.value(QStringLiteral("NumeroEnvaseContenedor")).toInt();
            // The first row of a package creates its entry with zero sums; later rows add to the
            // same entry.
            TPaquete &paquete = paquetes[{numeroContenedor, fila.value(QStringLiteral("NumeroEnvase")).toInt(),
                                          fila.value(QStringLiteral("CodigoEnvase")).toString()}];
            const QString medidas = fila.value(QStringLiteral("MedidasEnvase")).toString();
            if (paquete.Medidas.isEmpty() || medidas < paquete.Medidas)
                paquete.Medidas = medidas;
            const Decimal neto = Importe(fila.value(QStringLiteral("PesoNeto")));
            const Decimal pesoEnvase = Importe(fila.value(QStringLiteral("PesoEnvase")));
            paquete.PesoNeto += neto;
            // The packaging weight counts once per package, with the smallest value taken if rows
            // differ. Two rows of 4 and 6 net in a package weighing 1 make 11 gross.
            if (!paquete.PesoEnvase || pesoEnvase < *paquete.PesoEnvase)
                paquete.PesoEnvase = pesoEnvase;
            // Article labels: one per whole unit.
            if (fila.value(QStringLiteral("ConEtiquetaArticulo")).toString() == u"SI")
                paquete.EtiquetasArticulo += Decimal(Importe(fila.value(QStringLiteral("Cantidad"))).ToInt64());
            const QString tipoContenedor = fila.value(QStringLiteral("CodigoEnvaseContenedor")).toString();
            // Number 0 means loose packages, and those need no lookup. Containers of a kind not
            // found in ENVASE get no totals of their own.
            if (numeroContenedor != 0 && envases[tipoContenedor].Existe)
                contenedores[{numeroContenedor, tipoContenedor,
                              Importe(fila.value(QStringLiteral("PesoEnvaseContenedor"))),
                              fila.value(QStringLiteral("MedidasEnvaseContenedor")).toString()}]
                    .PesoContenido += neto + pesoEnvase;
        }

        Decimal volumenEnvases, pesoNeto, brutoEnvases;
        // Every row of a package receives the figures of the whole package, not its own share of
        // them.
        for (const auto &[clave, paquete] : paquetes) {
            const auto &[numeroContenedor, numeroEnvase, tipo] = clave;
            const Decimal bruto = paquete.PesoNeto + paquete.PesoEnvase.value_or(Decimal());
            bd::Ejecutar(
                QStringLiteral("UPDATE LPACKING SET PesoBrutoConEnvase = ?, CantidadEtiqEnvase = ?, "
                               "CantidadEtiqArticulo = ? WHERE NumeroAlbaran = ? AND NumeroEnvaseContenedor = ? "
                               "AND NumeroEnvase = ?"),
                {bruto.ToVariant(), envases[tipo].NumeroEtiquetas, paquete.EtiquetasArticulo.ToInt64(), NumeroAlbaran,
                 numeroContenedor, numeroEnvase});
            // Added once per package, not per row, so a package shared by several articles is
            // measured once.
            volumenEnvases += VolumenMedidas(paquete.Medidas);
            pesoNeto += paquete.PesoNeto;
            brutoEnvases += bruto;
        }
        Decimal volumenContenedores, brutoContenedores;
        // Containers are counted by their highest number; 0 means that none was totalled.
        int ultimoContenedor = 0;
        for (const auto &[clave, contenedor] : contenedores) {
            const auto &[numero, tipo, peso, medidas] = clave;
            // The container's own weight plus its contents: a container of 20 with two packages of
            // 10.5 gross comes to 41.
            const Decimal bruto = peso + contenedor.PesoContenido;
            bd::Ejecutar(
                QStringLiteral("UPDATE LPACKING SET PesoBrutoConContenedor = ?, CantidadEtiqContenedor = ? WHERE "
                               "NumeroAlbaran = ? AND NumeroEnvaseContenedor = ?"),
                {bruto.ToVariant(), envases[tipo].NumeroEtiquetas, NumeroAlbaran, numero});
            volumenContenedores += VolumenMedidas(medidas);
            brutoContenedores += bruto;
            ultimoContenedor = std::max(ultimoContenedor, numero);
        }
        // Counts the different packages in the map; it goes to the note as NumeroBultos and into
        // the packaging text.
        const int numeroEnvases = int(paquetes.size());
        // Every container holds packages: with none, "N Envases".
        const QString embalaje = ultimoContenedor == 0 && numeroEnvases > 0
                                     ? QString::number(numeroEnvases) + QStringLiteral(" Envases")
                                     : QString::number(ultimoContenedor) + QStringLiteral(" Contenedores, ") +
                                           QString::number(numeroEnvases) + QStringLiteral(" Envases");
        // Packages lie inside the containers, so adding both volumes would count the same space
        // twice. The packages' volume is used only when the containers give none.
        const Decimal volumen = volumenContenedores.IsZero() ? volumenEnvases : volumenContenedores;
        // The gross weight follows the same choice as the volume: containers if they give one,
        // packages otherwise. The volume is divided before storing, so 72,000,000 is kept as
        // 0.072.
        bd::Ejecutar(QStringLiteral("UPDATE ALBARAN SET PesoNeto = ?, PesoBruto = ?, Volumen = ?, NumeroBultos = ?, "
                                    "TipoEmbalaje = ? WHERE NumeroAlbaran = ?"),
                     {pesoNeto.ToVariant(), (brutoContenedores.IsZero() ? brutoEnvases : brutoContenedores).ToVariant(),
                      volumen.Divided(Decimal(1000000000), 9).Normalized().ToVariant(), numeroEnvases, embalaje,
                      NumeroAlbaran});
        return QString();
    });
}

// A step left entirely to the extension: its text is the result, and without one nothing happens
// and the text is empty.
QString TMDFacturacion::PostprocesarPacking(int NumeroAlbaran, const QString &Opciones)
{
    if (MetodoExtImplementado(QStringLiteral("PostprocesarPacking")))
        return MDFacturacionExt->PostprocesarPacking(NumeroAlbaran, Opciones);
    return {};
}

} // namespace qvn
