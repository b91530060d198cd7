/*
 * Reads supplier offers or requests from the database and writes each one into two tables the
 * caller owns: one header row, then its numbered lines. The caller opens those tables on the
 * structure texts, gets the documents from SeleccionarOfertas and hands them to RellenarOfertas,
 * which finishes one document before starting the next. A single flag given to the constructor
 * chooses the source tables and the key column, and the fill methods test it again wherever offers
 * and requests carry different columns. The key column ties a header row to its lines.
 */
#include "DocumentoOfertaProveedor.h"

#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <sales/DocumentoVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>

namespace qvn {

using namespace documento;

namespace {

// Each entry is a column's name, type and size; the size is 0 except for string and memo columns.
// The fill code addresses columns by these names as plain text, so a rename here must be repeated
// in RellenarCabecera. CodigoDirRecepcion differs from the source column CodigoDireccionRecepcion
// and is therefore copied by a statement of its own.
const QList<TColumnaTemporal> ColumnasCabeceraOfertaProveedor = {
    {"NumeroOferta", "ftInteger", 0},
    {"NumeroCopias", "ftSmallint", 0},
    {"CodigoImpreso", "ftString", 20},
    {"Fecha", "ftDateTime", 0},
    {"CodigoProveedor", "ftInteger", 0},
    {"Nombre", "ftString", 40},
    {"RazonSocial", "ftString", 100},
    {"Direccion", "ftString", 40},
    {"CodigoPostal", "ftString", 20},
    {"Poblacion", "ftString", 40},
    {"Provincia", "ftString", 40},
    {"Pais", "ftString", 40},
    {"Membrete", "ftMemo", 10},
    {"PersonaContacto", "ftString", 40},
    {"NuestraReferencia", "ftString", 40},
    {"CIF", "ftString", 30},
    {"FAX", "ftString", 30},
    {"Telefono", "ftString", 30},
    {"CodigoFPago", "ftSmallint", 0},
    {"DescripcionFPago", "ftString", 40},
    {"CodigoMoneda", "ftSmallint", 0},
    {"DescripcionMoneda", "ftString", 40},
    {"AbreviaturaMoneda", "ftString", 5},
    {"Cambio", "ftFloat", 0},
    {"CodigoTransporte", "ftSmallint", 0},
    {"NombreTransporte", "ftString", 40},
    {"TipoPortes", "ftString", 10},
    {"DtoPPago", "ftFloat", 0},
    {"ImporteDtoPPago", "ftFloat", 0},
    {"RgoFinanciacion", "ftFloat", 0},
    {"ImporteRgoFinanciacion", "ftFloat", 0},
    {"DtoComercial", "ftFloat", 0},
    {"ImporteDtoComercial", "ftFloat", 0},
    {"DtoEspecial", "ftFloat", 0},
    {"ImporteDtoEspecial", "ftFloat", 0},
    {"Subtotal", "ftFloat", 0},
    {"BaseImponible", "ftFloat", 0},
    {"Impuestos", "ftFloat", 0},
    {"TotalOferta", "ftFloat", 0},
    {"RealizadoPor", "ftInteger", 0},
    {"NombreRealizadoPor", "ftString", 40},
    {"FechaRealizacion", "ftDateTime", 0},
    {"AprobadoPor", "ftInteger", 0},
    {"NombreAprobadoPor", "ftString", 40},
    {"FechaAprobacion", "ftDateTime", 0},
    {"EstadoGlobal", "ftString", 10},
    {"Observaciones", "ftMemo", 10},
    {"CodigoDirRecepcion", "ftString", 10},
    {"Revision", "ftString", 10},
};

// Linea holds the printed sequence and LineaRegistro the number stored in the database, so a
// printed row can still be traced to its record. TextoCantidad and the price columns exist here
// and not in the request's list, which is why RellenarLineas fills them in its offer branch.
const QList<TColumnaTemporal> ColumnasLineasOfertaProveedor = {
    {"NumeroOferta", "ftInteger", 0},
    {"Linea", "ftSmallint", 0},
    {"LineaMemo", "ftSmallint", 0},
    {"CodigoArticulo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"DescripcionAmpliada", "ftMemo", 10},
    {"Cantidad", "ftFloat", 0},
    {"TextoCantidad", "ftString", 10},
    {"Precio", "ftFloat", 0},
    {"Dto1", "ftFloat", 0},
    {"Dto2", "ftFloat", 0},
    {"Dto3", "ftFloat", 0},
    {"Importe", "ftFloat", 0},
    {"PorcentajeIVA", "ftFloat", 0},
    {"PorcentajeRgo", "ftFloat", 0},
    {"FechaEntrega", "ftDateTime", 0},
    {"Estado", "ftString", 10},
    {"Version", "ftString", 6},
    {"NumeroSolicitud", "ftInteger", 0},
    {"LineaSolicitud", "ftSmallint", 0},
    {"LineaRegistro", "ftSmallint", 0},
    {"CodigoAlternativo", "ftString", 30},
    {"CodigoAlternativo2", "ftString", 30},
    {"Cantidad2", "ftFloat", 0},
};

// Requests carry a deadline and a delivery term but no currency, discounts or totals.
// CodigoDireccionRecepcion keeps the name of its source column here, so it can go through the
// plain copy loop.
const QList<TColumnaTemporal> ColumnasCabeceraSolicitudProveedor = {
    {"NumeroSolicitud", "ftInteger", 0},
    {"NumeroCopias", "ftSmallint", 0},
    {"CodigoImpreso", "ftString", 20},
    {"Fecha", "ftDateTime", 0},
    {"FechaLimite", "ftDateTime", 0},
    {"CodigoProveedor", "ftInteger", 0},
    {"Nombre", "ftString", 40},
    {"RazonSocial", "ftString", 100},
    {"Direccion", "ftString", 40},
    {"CodigoPostal", "ftString", 20},
    {"Poblacion", "ftString", 40},
    {"Provincia", "ftString", 40},
    {"Pais", "ftString", 40},
    {"Membrete", "ftMemo", 10},
    {"PersonaContacto", "ftString", 40},
    {"NuestraReferencia", "ftString", 40},
    {"CIF", "ftString", 30},
    {"FAX", "ftString", 30},
    {"Telefono", "ftString", 30},
    {"RealizadoPor", "ftInteger", 0},
    {"NombreRealizadoPor", "ftString", 40},
    {"FechaRealizacion", "ftDateTime", 0},
    {"AprobadoPor", "ftInteger", 0},
    {"NombreAprobadoPor", "ftString", 40},
    {"FechaAprobacion", "ftDateTime", 0},
    {"EstadoGlobal", "ftString", 10},
    {"Observaciones", "ftMemo", 10},
    {"PlazoEntrega", "ftString", 30},
    {"CodigoFPago", "ftSmallint", 0},
    {"DescripcionFPago", "ftString", 40},
    {"CodigoTransporte", "ftSmallint", 0},
    {"NombreTransporte", "ftString", 40},
    {"TipoPortes", "ftString", 10},
    {"CodigoDireccionRecepcion", "ftString", 10},
};

// There are no price columns: RellenarLineas must not write one for a request. UnidadMedida and
// Destino take their place and are filled in the request branch alone.
const QList<TColumnaTemporal> ColumnasLineasSolicitudProveedor = {
    {"NumeroSolicitud", "ftInteger", 0},
    {"Linea", "ftSmallint", 0},
    {"LineaMemo", "ftSmallint", 0},
    {"CodigoArticulo", "ftString", 30},
    {"Descripcion", "ftMemo", 10},
    {"DescripcionAmpliada", "ftMemo", 10},
    {"Cantidad", "ftFloat", 0},
    {"FechaEntrega", "ftDateTime", 0},
    {"Estado", "ftString", 10},
    {"Version", "ftString", 6},
    {"LineaRegistro", "ftSmallint", 0},
    {"CodigoAlternativo", "ftString", 30},
    {"CodigoAlternativo2", "ftString", 30},
    {"UnidadMedida", "ftString", 10},
    {"Destino", "ftString", 50},
    {"Cantidad2", "ftFloat", 0},
};

} // namespace

// The text is built on the first call and kept in a static local, so the returned reference stays
// valid for the rest of the program and later calls cost nothing.
const QString &EstructuraCabeceraSolicitudProveedor()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabeceraSolicitudProveedor, 1,
                                            QStringLiteral("NumeroSolicitud"));
    return texto;
}

// The key has three parts because the lines of several documents share one table: the printed line
// number starts again at 1 for each document and is unique only together with the document's
// number.
const QString &EstructuraLineasSolicitudProveedor()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineasSolicitudProveedor, 3,
                                            QStringLiteral("NumeroSolicitud;Linea;LineaMemo"));
    return texto;
}

// Uses the same table title as the request's header, so the two differ in columns and key. The
// number before the key list matches the count of names in it, here 1.
const QString &EstructuraCabeceraOfertaProveedor()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal"), ColumnasCabeceraOfertaProveedor, 1,
                                            QStringLiteral("NumeroOferta"));
    return texto;
}

// The 3 matches the three names in the key list; a change to the key has to touch both.
const QString &EstructuraLineasOfertaProveedor()
{
    static const QString texto = Estructura(QStringLiteral("Tabla Temporal 1"), ColumnasLineasOfertaProveedor, 3,
                                            QStringLiteral("NumeroOferta;Linea;LineaMemo"));
    return texto;
}

// Both tables are held by reference and must outlive this object. Names are settled once here:
// with Solicitud true they are SOLICTD, NumeroSolicitud and LSOLICTD, otherwise OFERTAP,
// NumeroOferta and LOFERTAP.
TDocumentoOfertaProveedor::TDocumentoOfertaProveedor(TQVNTable &Temporal_, TQVNTable &LTemporal_, bool ParaCorreo,
                                                     bool Solicitud)
    : Temporal(Temporal_), LTemporal(LTemporal_), paraCorreo_(ParaCorreo), solicitud_(Solicitud),
      cabecera_(Solicitud ? QStringLiteral("SOLICTD") : QStringLiteral("OFERTAP")),
      clave_(Solicitud ? QStringLiteral("NumeroSolicitud") : QStringLiteral("NumeroOferta")),
      lineas_(Solicitud ? QStringLiteral("LSOLICTD") : QStringLiteral("LOFERTAP"))
{}

// The three range conditions are joined with AND, so a document must satisfy number, supplier and
// date together. Whole header rows are returned, which lets RellenarCabecera read any header
// column without querying the document again. The order by key is also the order in which the
// documents are written.
QList<QVariantMap> TDocumentoOfertaProveedor::SeleccionarOfertas(const TSeleccionOfertasProveedor &Seleccion) const
{
    return bd::Filas(
        QStringLiteral("SELECT * FROM ") + cabecera_ + QStringLiteral(" WHERE ") +
        QStringList{
            CondicionRangoSQL(clave_, Seleccion.DesdeOferta, Seleccion.HastaOferta, QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("CodigoProveedor"), Seleccion.DesdeProveedor, Seleccion.HastaProveedor,
                              QStringLiteral("ftInteger")),
            CondicionRangoSQL(QStringLiteral("Fecha"), Seleccion.DesdeFecha, Seleccion.HastaFecha,
                              QStringLiteral("ftDateTime")),
        }
            .join(QStringLiteral(" AND ")) +
        QStringLiteral(" ORDER BY ") + clave_);
}

// Cancelling is looked at between documents only, so a stopped run leaves complete documents
// behind. If Cancelado first answers true before the third of five, the result is 2 and the tables
// hold two headers with their lines.
int TDocumentoOfertaProveedor::RellenarOfertas(const QList<QVariantMap> &Ofertas)
{
    int escritas = 0;
    for (const QVariantMap &documento : Ofertas) {
        // Pending events must run before the question below: a click on a cancel button is
        // delivered here, and without this call the loop would keep the interface from seeing it.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        RellenarCabecera(documento);
        RellenarLineas(Entero(documento.value(clave_)), Entero(documento.value(QStringLiteral("CodigoProveedor"))));
        ++escritas;
    }
    return escritas;
}

QString TDocumentoOfertaProveedor::CodigoImpresoProveedor(const QString &Instrucciones, const QString &Clave,
                                                          const QString &Resolucion, bool ParaCorreo)
{
    // The list grows from the general key to the most specific one, and the last entry is the one
    // looked up. With Clave ImpresoOfertaProveedor, Resolucion R1 and mail on, the key read is
    // ImpresoOfertaProveedorEMailR1; with no resolution and no mail it is ImpresoOfertaProveedor
    // itself.
    QStringList claves{Clave};
    if (!Resolucion.isEmpty())
        claves << Clave + Resolucion;
    if (ParaCorreo) {
        claves << Clave + QStringLiteral("EMail");
        if (!Resolucion.isEmpty())
            claves << Clave + QStringLiteral("EMail") + Resolucion;
    }
    // Each key found later replaces the one before, even with an empty value.
    return ValorParametro(claves.constLast(), Instrucciones);
}

// Everything between Append and Post belongs to one pending row, so each lookup has to finish
// before Post. A lookup that finds nothing does not stop the row from being written.
void TDocumentoOfertaProveedor::RellenarCabecera(const QVariantMap &Documento)
{
    // A column the document row does not have gives an invalid value, not an error, so the same
    // helper serves rows of either source table.
    const auto valor = [&Documento](const char *Campo) { return Documento.value(QLatin1String(Campo)); };
    const int numero = int(Entero(Documento.value(clave_)));
    Temporal.Append();
    Poner(Temporal, clave_, numero);
    // These columns have the same name in both source tables and in both header structures, so one
    // loop copies them for offers and requests alike.
    for (const char *campo :
         {"Fecha", "CodigoProveedor", "Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia",
          "Pais", "NuestraReferencia", "EstadoGlobal", "Observaciones", "CodigoFPago", "TipoPortes"})
        Poner(Temporal, QLatin1String(campo), valor(campo));
    // A request brings its own contact person; for an offer the contact is taken from the
    // supplier's record further down.
    if (solicitud_) {
        for (const char *campo :
             {"FechaLimite", "PlazoEntrega", "PersonaContacto", "CodigoDireccionRecepcion", "CodigoTransporte"})
            Poner(Temporal, QLatin1String(campo), valor(campo));
    } else {
        for (const char *campo : {"Revision", "Cambio", "DtoPPago", "RgoFinanciacion", "DtoComercial", "DtoEspecial"})
            Poner(Temporal, QLatin1String(campo), valor(campo));
        // The offer's currency and carrier print by their names only.
        Poner(Temporal, QStringLiteral("CodigoDirRecepcion"), valor("CodigoDireccionRecepcion"));
    }
    Poner(Temporal, QStringLiteral("NumeroCopias"), 1);
    Poner(Temporal, QStringLiteral("Membrete"), MembreteDocumento(Documento));

    // The supplier file may lack a column: each is read on its own.
    const QVariantMap proveedor =
        bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {valor("CodigoProveedor")});
    // When the supplier is not found, the phone, fax, tax number and print format stay unset, and
    // so does an offer's contact person.
    if (!proveedor.isEmpty()) {
        for (const char *campo : {"Telefono", "FAX", "CIF"})
            Poner(Temporal, QLatin1String(campo), proveedor.value(QLatin1String(campo)));
        if (!solicitud_)
            Poner(Temporal, QStringLiteral("PersonaContacto"), proveedor.value(QStringLiteral("PersonaContacto")));
        // Requests pass an empty resolution, so their key can gain only the mail suffix:
        // ImpresoSolicitudProveedor, or ImpresoSolicitudProveedorEMail when the document is to be
        // mailed.
        Poner(Temporal, QStringLiteral("CodigoImpreso"),
              CodigoImpresoProveedor(
                  Texto(proveedor.value(QStringLiteral("Instrucciones"))),
                  solicitud_ ? QStringLiteral("ImpresoSolicitudProveedor") : QStringLiteral("ImpresoOfertaProveedor"),
                  solicitud_ ? QString() : ParametrosListadoOfProveedor.ResolucionOfertaListado, paraCorreo_));
    }
    Poner(Temporal, QStringLiteral("DescripcionFPago"),
          Nombre(QStringLiteral("FPAGO"), QStringLiteral("Descripcion"), valor("CodigoFPago")));
    Poner(Temporal, QStringLiteral("NombreTransporte"),
          Nombre(QStringLiteral("TRANSPRT"), QStringLiteral("Nombre"), valor("CodigoTransporte")));
    // The request structure has no currency or total columns, so this block must stay limited to
    // offers.
    if (!solicitud_) {
        const QVariantMap moneda =
            FilaCodigo(QStringLiteral("MONEDA"), QStringLiteral("Descripcion, Abreviatura"), valor("CodigoMoneda"));
        Poner(Temporal, QStringLiteral("DescripcionMoneda"), moneda.value(QStringLiteral("Descripcion")));
        Poner(Temporal, QStringLiteral("AbreviaturaMoneda"), moneda.value(QStringLiteral("Abreviatura")));
        if (MDOfProveedor) {
            TMDOfProveedor::TTotalesOferta t;
            MDOfProveedor->CalculaTotalesOferta(numero, t);
            // CamposTotalesOferta pairs a column name with a pointer to a member of the totals, so
            // a total is added to the document by extending that table and the column list, not
            // this loop. Without MDOfProveedor the total columns stay unset.
            for (const auto &[columna, campo] : CamposTotalesOferta)
                PonerImporte(Temporal, QLatin1String(columna), t.*campo);
        }
    }
    // Has to come before Post, while the header row is still open for writing.
    PonerResponsabilidad(Temporal, cabecera_, QString::number(numero));
    Temporal.Post();
}

// Reads the document's lines in stored order and writes one row for each. CodigoProveedor is
// needed only to find the supplier's own code for an article.
void TDocumentoOfertaProveedor::RellenarLineas(int Numero, int CodigoProveedor)
{
    QString composicion = MDOfProveedor
                              ? MDOfProveedor->Parametro(solicitud_ ? QStringLiteral("CfgDescripcionSolicitud")
                                                                    : QStringLiteral("CfgDescripcionOferta"))
                              : QString();
    // Covers both a missing MDOfProveedor and an empty parameter: either way the description is
    // followed by its extended text.
    if (composicion.isEmpty())
        composicion = QStringLiteral("Descripcion+DescripcionAmpliada");
    // Worked out once before the loop, so that the extra query per line for the control range is
    // made only if the composition mentions it.
    const bool conGama = composicion.contains(QLatin1String("GamaControl"));
    int impresa = 0;
    for (const QVariantMap &linea : bd::Filas(QStringLiteral("SELECT * FROM ") + lineas_ + QStringLiteral(" WHERE ") +
                                                  clave_ + QStringLiteral(" = ? ORDER BY Linea"),
                                              {Numero})) {
        const auto valor = [&linea](const char *Campo) { return linea.value(QLatin1String(Campo)); };
        const QString articulo = Texto(valor("CodigoArticulo")).trimmed();
        LTemporal.Append();
        Poner(LTemporal, clave_, Numero);
        Poner(LTemporal, QStringLiteral("Linea"), ++impresa);
        Poner(LTemporal, QStringLiteral("LineaMemo"), 0);
        Poner(LTemporal, QStringLiteral("LineaRegistro"), valor("Linea"));
        for (const char *campo :
             {"CodigoArticulo", "DescripcionAmpliada", "Cantidad", "Cantidad2", "FechaEntrega", "Estado", "Version"})
            Poner(LTemporal, QLatin1String(campo), valor(campo));
        if (solicitud_) {
            for (const char *campo : {"UnidadMedida", "Destino"})
                Poner(LTemporal, QLatin1String(campo), valor(campo));
        } else {
            for (const char *campo : {"Precio", "Dto1", "Dto2", "Dto3", "Importe", "PorcentajeIVA", "PorcentajeRgo",
                                      "NumeroSolicitud", "LineaSolicitud"})
                Poner(LTemporal, QLatin1String(campo), valor(campo));
            // A quantity that is null or cannot be converted is passed on as a default Decimal, so
            // the text is still requested. The trimmed article code is used for this and the other
            // lookups, while the CodigoArticulo column receives the stored value.
            if (MDAlmacen)
                Poner(LTemporal, QStringLiteral("TextoCantidad"),
                      MDAlmacen->TextoCantidad(articulo, Decimal::FromVariant(valor("Cantidad")).value_or(Decimal()),
                                               QStringLiteral("Compra")));
        }
        QString gama;
        // An article code can also be a reference to a production order. It is then split into
        // order number and sequence, and the range comes from OORDEN instead of ARTICULO. A part
        // that is not a number turns into 0 in the query.
        if (conGama && !articulo.isEmpty())
            gama =
                EsReferenciaOF(articulo)
                    ? Texto(bd::Valor(QStringLiteral("SELECT CodigoGama FROM OORDEN WHERE NumeroOrden = ? AND "
                                                     "NumeroSecuencia = ?"),
                                      {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).toInt(),
                                       ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).toInt()},
                                      bd::SiHayTabla()))
                    : Texto(bd::Valor(QStringLiteral("SELECT CodigoGama FROM ARTICULO WHERE Codigo = ?"), {articulo}));
        // A line whose extended text is empty prints its description alone, without a break after it.
        QString descripcion =
            DescripcionCompuesta(composicion, Texto(valor("Descripcion")), Texto(valor("DescripcionAmpliada")), gama);
        // Removes one CR LF pair per turn, so several trailing breaks all go; breaks inside the
        // text are kept.
        while (descripcion.endsWith(QLatin1String("\r\n")))
            descripcion.chop(2);
        Poner(LTemporal, QStringLiteral("Descripcion"), descripcion);
        const QVariantMap codigos =
            bd::Fila(QStringLiteral("SELECT Codigo, CodigoAlternativo FROM ARTICULO WHERE Codigo = ?"), {articulo});
        // A code with no row in ARTICULO, leaves both alternative code columns unset.
        if (!codigos.isEmpty()) {
            QString alternativo;
            // The supplier's own code for the article comes first, asked for a quantity of 1. An
            // answer that is not a list converts to an empty one and counts as no code.
            if (MDAlmacen) {
                const QVariantList propio =
                    MDAlmacen
                        ->MirarEspecificacionProveedor(CodigoProveedor, articulo, QStringLiteral("CodigoAlternativo"),
                                                       Decimal(1))
                        .toList();
                alternativo = propio.isEmpty() ? QString() : Texto(propio.first()).trimmed();
            }
            // Falls back to the alternative code of the article itself when the supplier has none,
            // or only blanks.
            if (alternativo.isEmpty())
                alternativo = Texto(codigos.value(QStringLiteral("CodigoAlternativo"))).trimmed();
            Poner(LTemporal, QStringLiteral("CodigoAlternativo"), alternativo);
            // This column always has something to print: for article A100 with no alternative
            // code, CodigoAlternativo is blank and CodigoAlternativo2 is A100; with alternative X9
            // both hold X9.
            Poner(LTemporal, QStringLiteral("CodigoAlternativo2"),
                  alternativo.isEmpty() ? Texto(codigos.value(QStringLiteral("Codigo"))) : alternativo);
        }
        LTemporal.Post();
    }
}

} // namespace qvn
