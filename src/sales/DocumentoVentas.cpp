/*
 * Supplies the pieces from which sales documents fill their print tables: structure texts, field
 * writes, codes, descriptions and batch lists. Column runs are joined into a structure text by
 * Estructura, rows are filled through Poner and PonerImporte, and goods codes gather in a set
 * while lines are written, for PonerMercancias to put in the header afterwards. Where a function
 * exists for both a table and a callback, the table form forwards to the callback form, so both
 * give the same values. The global modules ModuloDatos, MDFacturacion and MDAlmacen may be null
 * and are tested before use.
 */
#include "DocumentoVentas.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/InsercionTabla.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>
#include <algorithm>

namespace qvn {

namespace documento {

QString Estructura(const QString &Encabezado, const QList<TColumnaTemporal> &Columnas, int Claves,
                   const QString &Indice)
{
    QStringList lineas{Encabezado};
    for (int i = 0; i < Columnas.size(); ++i)
        lineas << QStringLiteral("/C/%1/%2/%3/%4/%5")
                      .arg(i + 1)
                      .arg(QLatin1String(Columnas[i].Nombre), QLatin1String(Columnas[i].Tipo))
                      .arg(Columnas[i].Longitud)
                      .arg(i < Claves ? QStringLiteral("*/") : QString());
    lineas << QStringLiteral("/I/1/<Primary>/") + Indice;
    return lineas.join(QStringLiteral("\r\n"));
}

// Rates are string columns because TextoPorcentaje delivers them with the percent sign, while
// bases and amounts stay numeric.
QList<TColumnaTemporal> ColumnasImpuestos()
{
    return {
        {"BaseImponible1", "ftFloat", 0},   {"BaseImponible2", "ftFloat", 0},   {"BaseImponible3", "ftFloat", 0},
        {"PorcentajeIVA1", "ftString", 10}, {"PorcentajeIVA2", "ftString", 10}, {"PorcentajeIVA3", "ftString", 10},
        {"ImporteIVA1", "ftFloat", 0},      {"ImporteIVA2", "ftFloat", 0},      {"ImporteIVA3", "ftFloat", 0},
        {"PorcentajeRgo1", "ftString", 10}, {"PorcentajeRgo2", "ftString", 10}, {"PorcentajeRgo3", "ftString", 10},
        {"ImporteRgo1", "ftFloat", 0},      {"ImporteRgo2", "ftFloat", 0},      {"ImporteRgo3", "ftFloat", 0},
    };
}

QList<TColumnaTemporal> ColumnasDireccion()
{
    return {
        {"CodigoCliente", "ftInteger", 0}, {"Nombre", "ftString", 40},       {"RazonSocial", "ftString", 100},
        {"Direccion", "ftString", 100},    {"CodigoPostal", "ftString", 20}, {"Poblacion", "ftString", 40},
        {"Provincia", "ftString", 40},     {"Pais", "ftString", 40},         {"Membrete", "ftMemo", 10},
        {"CIF", "ftString", 30},
    };
}

QList<TColumnaTemporal> ColumnasDescuentos()
{
    return {
        {"DtoPPago", "ftFloat", 0},        {"ImporteDtoPPago", "ftFloat", 0},
        {"RgoFinanciacion", "ftFloat", 0}, {"ImporteRgoFinanciacion", "ftFloat", 0},
        {"DtoComercial", "ftFloat", 0},    {"ImporteDtoComercial", "ftFloat", 0},
        {"DtoEspecial", "ftFloat", 0},     {"ImporteDtoEspecial", "ftFloat", 0},
        {"ImporteEmbalaje", "ftFloat", 0}, {"TipoPortes", "ftString", 10},
        {"ImportePortes", "ftFloat", 0},
    };
}

QList<TColumnaTemporal> ColumnasCodigosLinea()
{
    return {
        {"CodigoAlternativo", "ftString", 20},  {"CodigoAlternativo2", "ftString", 20},
        {"VersionAlternativa", "ftString", 20}, {"CodigoEAN", "ftString", 20},
        {"NumeroRegistro", "ftInteger", 0},     {"LineaRegistro", "ftSmallint", 0},
        {"NumeroMovimiento", "ftInteger", 0},   {"NumeroBultos", "ftFloat", 0},
        {"CodigoCliente", "ftInteger", 0},
    };
}

QList<TColumnaTemporal> ColumnasArticulo()
{
    return {
        {"CodigoArticulo", "ftString", 30}, {"DescripcionOriginal", "ftString", 40},
        {"Descripcion", "ftMemo", 10},      {"DescripcionAmpliada", "ftMemo", 10},
        {"NumeroPlano", "ftString", 30},    {"Version", "ftString", 20},
        {"NumeroLote", "ftMemo", 10},       {"Cantidad", "ftFloat", 0},
        {"Cantidad2", "ftFloat", 0},
    };
}

QString Texto(const QVariant &Valor)
{
    return Valor.toString();
}

// Goes through the text, so a null, blank or non-integer value such as "12.5" yields 0 and raises
// no error.
qint64 Entero(const QVariant &Valor)
{
    return Valor.toString().trimmed().toLongLong();
}

QString FechaCorta(const QVariant &Valor)
{
    const QDateTime fecha = Valor.toDateTime();
    return fecha.isValid() ? DateToStr(TDateTime::FromQDateTime(fecha)) : QString();
}

// The value passes through a double, so digits beyond that precision do not reach the text.
QString NumeroTexto(const Decimal &Valor)
{
    return FloatToStr(Valor.ToDouble());
}

QString TextoPorcentaje(const Decimal &Tipo)
{
    return Tipo.IsZero() ? QString() : NumeroTexto(Tipo) + QLatin1Char('%');
}

namespace {

// A field of a print table by name. A document writes the same hundred-odd names into every row, and
// finding one among the header's 139 cost more than writing it: where each name was found is kept, and
// trusted only while the field there bears that very name (a table opened again makes its fields anew).
TField *CampoImpreso(TQVNTable &Tabla, const QString &Campo)
{
    // One map per thread, so no lock is needed. The key is the table's address, which a later
    // table may reuse; the name check below is what makes an old position harmless.
    thread_local QHash<const TQVNTable *, QHash<QString, qsizetype>> posiciones;
    const std::vector<TField *> &campos = Tabla.FieldList();
    QHash<QString, qsizetype> &deTabla = posiciones[&Tabla];
    // The bound is tested before the name, since a reopened table may have fewer fields than when
    // the position was stored.
    if (const auto posicion = deTabla.constFind(Campo); posicion != deTabla.cend() &&
                                                        *posicion < qsizetype(campos.size()) &&
                                                        campos[size_t(*posicion)]->FieldName() == Campo)
        return campos[size_t(*posicion)];
    TField *campo = Tabla.FieldByName(Campo);
    // The tables of the last runs only: a run's tables are made anew.
    if (posiciones.size() > 8) {
        // Clearing destroys the inner map that deTabla refers to, so the function must return here
        // and not go on to the insert below. The position is simply stored on a later call.
        posiciones.clear();
        return campo;
    }
    // If the field were not in the list, the stored position would equal the list's size, and the
    // checks above would send the next call back to FieldByName.
    deTabla.insert(Campo, std::find(campos.cbegin(), campos.cend(), campo) - campos.cbegin());
    return campo;
}

} // namespace

void Poner(TQVNTable &Tabla, const QString &Campo, const QVariant &Valor)
{
    CampoImpreso(Tabla, Campo)->SetValue(Valor);
}

void PonerImporte(TQVNTable &Tabla, const QString &Campo, const Decimal &Valor)
{
    CampoImpreso(Tabla, Campo)->SetAsCurrency(Valor);
}

void Poner(TInsercionTabla &Fila, const QString &Campo, const QVariant &Valor)
{
    Fila.Poner(Campo, Valor);
}

void PonerImporte(TInsercionTabla &Fila, const QString &Campo, const Decimal &Valor)
{
    Fila.Poner(Campo, Valor.ToVariant());
}

// Columna serves both as the SELECT list and as the key into the row read, so it must be one plain
// column name; for several columns call FilaCodigo.
QString Nombre(const QString &Tabla, const QString &Columna, const QVariant &Codigo)
{
    return Texto(FilaCodigo(Tabla, Columna, Codigo).value(Columna));
}

// Tabla and Columnas become part of the statement's text, so they must be names fixed in the code;
// the code itself travels as a parameter.
QVariantMap FilaCodigo(const QString &Tabla, const QString &Columnas, const QVariant &Codigo)
{
    // A blank code can have no master row, so the query is spared.
    if (Texto(Codigo).trimmed().isEmpty())
        return {};
    try {
        return bd::Fila(QStringLiteral("SELECT ") + Columnas + QStringLiteral(" FROM ") + Tabla +
                            QStringLiteral(" WHERE Codigo = ?"),
                        {Codigo}, bd::SiHayTabla());
    } catch (const sql::SqlError &) {
        // A failed read looks the same to the caller as a code without a row: the print goes on
        // with the name left empty.
        return {};
    }
}

// An unknown customer gives an empty row and so an empty text. Unlike FilaCodigo, an SqlError is
// not caught here.
QString InstruccionesCliente(qint64 CodigoCliente)
{
    return Texto(bd::Fila(QStringLiteral("SELECT Instrucciones FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente})
                     .value(QStringLiteral("Instrucciones")));
}

QString ParametroGeneral(const QString &Campo)
{
    return ModuloDatos ? ModuloDatos->CampoParamGenerales(Campo) : QString();
}

QString ParametroFacturacion(const QString &Campo)
{
    return MDFacturacion ? MDFacturacion->Parametro(Campo) : QString();
}

// An empty parameter, or no invoicing module, falls back on description plus extended text, so
// DescripcionCompuesta has items to work with.
QString ComposicionDescripcion(const QString &Parametro)
{
    const QString composicion = ParametroFacturacion(Parametro);
    return composicion.isEmpty() ? QStringLiteral("Descripcion+DescripcionAmpliada") : composicion;
}

// True for the exact text "SI"; an article that is not found counts as having no serial numbers.
// Each call runs a query.
bool ArticuloConNumerosSerie(const QString &CodigoArticulo)
{
    return Texto(bd::Fila(QStringLiteral("SELECT ControlNumerosSerie FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo})
                     .value(QStringLiteral("ControlNumerosSerie"))) == u"SI";
}

TLineaAgrupable LineaAgrupable(const QVariantMap &Linea)
{
    const auto valor = [&Linea](const char *Campo) { return Linea.value(QLatin1String(Campo)); };
    return {Texto(valor("CodigoArticulo")), Texto(valor("NumeroLote")), ventas::Importe(valor("Cantidad")),
            ventas::Importe(valor("Cantidad2")), ventas::Importe(valor("NumeroBultos"))};
}

// The row must already be in edit mode, as nothing here calls Edit or Post. Importe is empty for
// documents that print no amounts, and then that column is not touched.
void SumarLineaAgrupada(TQVNTable &Lineas, const TLineaAgrupable &Linea, const std::optional<Decimal> &Importe)
{
    const auto sumar = [&](const QString &Campo, const Decimal &Valor) {
        // Reads what the row holds now and writes back the sum: a printed 5 merged with a line of
        // 3 becomes 8.
        PonerImporte(Lineas, Campo, ventas::Importe(Lineas.FieldByName(Campo)->Value()) + Valor);
    };
    sumar(QStringLiteral("Cantidad"), Linea.Cantidad);
    sumar(QStringLiteral("Cantidad2"), Linea.Cantidad2);
    sumar(QStringLiteral("NumeroBultos"), Linea.NumeroBultos);
    if (Importe)
        sumar(QStringLiteral("Importe"), *Importe);
    // Lines without a batch add their quantity but leave the batch text alone, which also saves
    // the serial number query.
    if (!Linea.NumeroLote.isEmpty())
        Poner(Lineas, QStringLiteral("NumeroLote"),
              ListaLotes(Lineas.FieldByName(QStringLiteral("NumeroLote"))->AsString(), Linea.NumeroLote, Linea.Cantidad,
                         ArticuloConNumerosSerie(Linea.CodigoArticulo)));
}

// The reference points into the Leidos hash, and a later insertion may move its entries, so it
// must be used before the next call to Leer. Articles that do not exist are stored too, with
// Existe false, so asking again costs no query.
const TCodigosArticulo::TCodigos &TCodigosArticulo::Leer(qint64 CodigoCliente, const QString &CodigoArticulo)
{
    const QPair<qint64, QString> clave(CodigoCliente, CodigoArticulo);
    if (const auto leido = Leidos.constFind(clave); leido != Leidos.cend())
        return *leido;
    TCodigos codigos;
    const QVariantMap datos = bd::Fila(
        QStringLiteral("SELECT CodigoMercancia, CodigoAlternativo FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (!datos.isEmpty()) {
        codigos.Existe = true;
        if (MDAlmacen) {
            const QVariantList espec =
                MDAlmacen
                    ->MirarEspecificacionCliente(
                        int(CodigoCliente), CodigoArticulo,
                        QStringLiteral("NumeroPlano;CodigoAlternativo;CodigoEAN;VersionAlternativa"))
                    .toList();
            // The values come in the order of the names asked for above. value() gives an empty
            // variant past the end, so a customer without a specification list leaves these codes
            // empty.
            codigos.NumeroPlano = espec.value(0).toString();
            codigos.Alternativo = espec.value(1).toString();
            codigos.EAN = espec.value(2).toString();
            codigos.VersionAlternativa = espec.value(3).toString();
        }
        codigos.Mercancia = Texto(datos.value(QStringLiteral("CodigoMercancia")));
        // The customer's own code wins; the article's is used when the customer has none.
        if (codigos.Alternativo.isEmpty())
            codigos.Alternativo = Texto(datos.value(QStringLiteral("CodigoAlternativo")));
    }
    return *Leidos.insert(clave, codigos);
}

void TCodigosArticulo::Poner(TQVNTable &Lineas, qint64 CodigoCliente, const QString &CodigoArticulo,
                             const QString &Version, QSet<QString> &Mercancias)
{
    // The namespace must be written out: inside the class, a bare Poner would find the member
    // functions and hide the free one.
    Poner([&Lineas](const QString &Campo, const QVariant &Valor) { documento::Poner(Lineas, Campo, Valor); },
          CodigoCliente, CodigoArticulo, Version, Mercancias);
}

// The parameter Poner hides the member of the same name, so the calls below go to the callback.
// For article "X1" with no alternative code, CodigoAlternativo is written empty and
// CodigoAlternativo2 gets "X1"; with alternative "A7" both get "A7".
void TCodigosArticulo::Poner(const std::function<void(const QString &Campo, const QVariant &Valor)> &Poner,
                             qint64 CodigoCliente, const QString &CodigoArticulo, const QString &Version,
                             QSet<QString> &Mercancias)
{
    const TCodigos &codigos = Leer(CodigoCliente, CodigoArticulo);
    if (codigos.Existe) {
        // Without the warehouse module these two columns are not written at all, and keep whatever
        // the row holds.
        if (MDAlmacen) {
            Poner(QStringLiteral("NumeroPlano"), codigos.NumeroPlano);
            Poner(QStringLiteral("CodigoEAN"), codigos.EAN);
        }
        if (!codigos.Mercancia.isEmpty())
            Mercancias.insert(codigos.Mercancia);
        Poner(QStringLiteral("CodigoAlternativo"), codigos.Alternativo);
        Poner(QStringLiteral("CodigoAlternativo2"),
              codigos.Alternativo.isEmpty() ? CodigoArticulo : codigos.Alternativo);
    }
    // Stands outside the test above, so an article that does not exist still prints the version
    // passed in.
    Poner(QStringLiteral("VersionAlternativa"),
          codigos.VersionAlternativa.isEmpty() ? Version : codigos.VersionAlternativa);
}

void PonerMercancias(TQVNTable &Cabecera, const QSet<QString> &Mercancias)
{
    // With nothing to write, the header row is not put into edit mode.
    if (Mercancias.isEmpty())
        return;
    try {
        Cabecera.Edit();
        Poner(Cabecera, QStringLiteral("CodigoMercancia"), TextoMercancias(Mercancias));
        Cabecera.Post();
    } catch (const std::exception &) {
        // Cancel also takes the table out of edit mode, so the caller can go on with it after a
        // failure.
        Cabecera.Cancel();
    }
}

// A QSet has no fixed order, so sorting keeps the printed text the same from run to run. The order
// is that of text: "10" comes before "9".
QString TextoMercancias(const QSet<QString> &Mercancias)
{
    QStringList codigos(Mercancias.cbegin(), Mercancias.cend());
    codigos.sort();
    return codigos.join(CRLF);
}

void PonerResponsabilidad(TQVNTable &Cabecera, const QString &Tabla, const QString &Clave)
{
    PonerResponsabilidad([&](const QString &Campo, const QVariant &Valor) { Poner(Cabecera, Campo, Valor); }, Tabla,
                         Clave);
}

void PonerResponsabilidad(const std::function<void(const QString &Campo, const QVariant &Valor)> &Poner,
                          const QString &Tabla, const QString &Clave)
{
    if (!ModuloDatos)
        return;
    // Must keep the same order as the field list asked for below, because value i goes into column
    // i.
    static const char *const columnas[] = {"RealizadoPor",    "FechaRealizacion",   "AprobadoPor",
                                           "FechaAprobacion", "NombreRealizadoPor", "NombreAprobadoPor"};
    const QVariantList responsabilidad =
        ModuloDatos
            ->MirarRegistroResponsabilidad(Tabla, Clave + u'|',
                                           QStringLiteral("RealizadoPor;FechaRealizacion;AprobadoPor;"
                                                          "FechaAprobacion;NombreRealizadoPor;NombreAprobadoPor"))
            .toList();
    // Bounded by both lists: when no record is found and the list is empty, no column is written.
    for (int i = 0; i < 6 && i < responsabilidad.size(); ++i) {
        try {
            Poner(QLatin1String(columnas[i]), responsabilidad[i]);
        } catch (const std::exception &) {
            // A value the column cannot take leaves it empty; the others go on.
        }
    }
}

// When merging, the first note line must already be written in list form, so that
// SumarLineaAgrupada can find its batch later. Batch "L1" with quantity 5 becomes "L1: 5" and a
// line break; a serial number stays as it is.
QString LoteLineaImpresa(const TLineaAgrupable &Linea, bool Agrupar)
{
    if (!Agrupar || Linea.NumeroLote.isEmpty())
        return Linea.NumeroLote;
    return ListaLotes({}, Linea.NumeroLote, Linea.Cantidad, ArticuloConNumerosSerie(Linea.CodigoArticulo));
}

// The parameter Texto hides the function Texto, hence the plain toString below. The language is
// read on each call, and a customer without one gets the text back unchanged.
QString Traducir(const QString &Texto, qint64 CodigoCliente)
{
    const QString idioma = bd::Fila(QStringLiteral("SELECT Idioma   FROM CLIENTE   WHERE Codigo = ?"), {CodigoCliente})
                               .value(QStringLiteral("Idioma"))
                               .toString();
    if (idioma.isEmpty() || !ModuloDatos)
        return Texto;
    return ModuloDatos->GetMsgIdiomaRecursivo(Texto, {}, idioma, QStringLiteral("BuscarEnBD"));
}

} // namespace documento

using namespace documento;

// Items are compared exactly, so one with a stray space or another case is skipped like an unknown
// one. An empty description or extended text still adds its line break, whereas an empty
// GamaControl adds nothing.
QString DescripcionCompuesta(const QString &Composicion, const QString &Descripcion, const QString &Ampliada,
                             const QString &GamaControl)
{
    const QStringList elementos = Composicion.split(QLatin1Char('+'));
    // Keeps the description from being lost when the composition asks just for the extended text
    // and there is none: "DescripcionAmpliada" with description "Tuerca" prints "Tuerca". When
    // "Descripcion" is also listed, the extended text stays empty and nothing is printed twice.
    const QString ampliado =
        !Ampliada.isEmpty() ? Ampliada : (!elementos.contains(QStringLiteral("Descripcion")) ? Descripcion : QString());
    QString compuesta;
    for (const QString &elemento : elementos) {
        if (elemento == u"Descripcion")
            compuesta += Descripcion + CRLF;
        else if (elemento == u"DescripcionAmpliada")
            compuesta += ampliado + CRLF;
        else if (elemento == u"GamaControl" && !GamaControl.trimmed().isEmpty())
            compuesta += QStringLiteral("Documentación Aplicable: ") + GamaControl + CRLF;
    }
    return QuitarSaltoFinal(compuesta);
}

QString MembreteDocumento(const QVariantMap &Documento)
{
    const auto valor = [&](const char *Campo) { return Texto(Documento.value(QLatin1String(Campo))); };
    QString membrete = valor("Nombre") + CRLF + valor("RazonSocial") + CRLF + valor("Direccion") + CRLF +
                       valor("CodigoPostal") + QLatin1Char(' ') + valor("Poblacion") + CRLF + valor("Provincia") +
                       QLatin1Char(' ') + valor("Pais");
    const QString separador = ParametroGeneral(QStringLiteral("CaracterSeparadorCRLF"));
    // Just the first character of the parameter counts. The replacement comes before pairs are
    // joined, so a separator at the end of a field leaves no blank line.
    if (!separador.isEmpty())
        membrete.replace(separador.left(1), CRLF);
    // An empty RazonSocial leaves two breaks together, which become one. It is a single pass, so
    // three breaks in a row end as two.
    membrete.replace(CRLF + CRLF, CRLF);
    return membrete;
}

// Commas separate numbers as well as line breaks do: "12,abc, 15" gives 12 and 15. Order and
// duplicates are kept.
QList<qint64> NumerosListaImpresion(const QString &Lista)
{
    QList<qint64> numeros;
    for (const QString &linea : Lista.split(QRegularExpression(QStringLiteral("[\r\n,]")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 numero = linea.trimmed().toLongLong(&ok);
        if (ok)
            numeros << numero;
    }
    return numeros;
}

// With Anterior holding "L1: 5", batch "L1" and quantity 3 give "L1: 8", while batch "L2" adds a
// line "L2: 3". Serial numbers ignore the quantity, since each stands for itself.
QString ListaLotes(const QString &Anterior, const QString &Lote, const Decimal &Cantidad, bool Serie)
{
    if (Serie)
        return Anterior.isEmpty() ? Lote : Anterior + QStringLiteral(", ") + Lote;
    // Skipping empty parts drops the piece after the closing line break, which the return puts
    // back, so repeated calls gather no blank lines.
    QStringList lineas = Anterior.split(CRLF, Qt::SkipEmptyParts);
    // The colon belongs to the prefix so that batch "L1" does not match a line of batch "L10".
    const QString prefijo = Lote + QStringLiteral(": ");
    bool sumado = false;
    for (QString &linea : lineas)
        if (!sumado && linea.startsWith(prefijo)) {
            // The quantity as written, with either decimal mark; 0 when unreadable.
            const Decimal previa =
                Decimal::Parse(linea.mid(prefijo.size()).trimmed().replace(QLatin1Char(','), QLatin1Char('.')))
                    .value_or(Decimal());
            linea = prefijo + NumeroTexto(previa + Cantidad);
            sumado = true;
        }
    if (!sumado)
        lineas << prefijo + NumeroTexto(Cantidad);
    return lineas.join(CRLF) + CRLF;
}

QList<QVariantMap> FormatosImpresoListado(const QString &Tipo, const QStringList &TiposEstandar)
{
    // Builds one condition and one bound value per type, in step with each other. An empty Cual
    // stands for the standard types; Orden goes into the statement's text and must be a column
    // name fixed here.
    const auto formatos = [&](const QString &Cual, const QString &Orden) {
        QString sentencia = QStringLiteral("SELECT Codigo, Descripcion, TipoDocumento FROM IMPRESO   WHERE ");
        QVariantList valores;
        const QStringList tipos = Cual.isEmpty() ? TiposEstandar : QStringList{Cual};
        if (tipos.isEmpty())
            return QList<QVariantMap>(); // no type asked: no statement to build
        QStringList condiciones;
        for (const QString &tipo : tipos) {
            condiciones << QStringLiteral("TipoDocumento = ?");
            valores << tipo;
        }
        try {
            return bd::Filas(sentencia + condiciones.join(QStringLiteral("     OR ")) + QStringLiteral("  ORDER BY ") +
                                 Orden,
                             valores);
        } catch (const sql::SqlError &E) {
            // After the warning a failed query returns no rows, so with a Tipo given the caller
            // below still tries the standard types.
            MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + E.text());
            return QList<QVariantMap>();
        }
    };
    QList<QVariantMap> filas = formatos(Tipo, QStringLiteral("Codigo"));
    // With an empty Tipo the first call has already asked for the standard types, so it is not
    // repeated.
    if (filas.isEmpty() && !Tipo.isEmpty())
        filas = formatos({}, QStringLiteral("Descripcion"));
    return filas;
}

} // namespace qvn
