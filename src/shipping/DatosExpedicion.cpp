// The shipment record of a delivery note (its customer, shipping address,
// country, currency and the company's own data) and its detail lines.
#include "MDServiciosWeb.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

#include <QMetaProperty>

namespace qvn {

using namespace ventas;

namespace {

// The first of the names whose value is not empty; empty when all are.
QString PrimeroNoVacio(const QVariantMap &Fila, const QStringList &Nombres)
{
    // A name missing from the row reads as empty and is skipped like an empty column. The order of
    // the names is therefore the order of preference, and a text of blanks counts as a value.
    for (const QString &n : Nombres)
        if (const QString v = Fila.value(n).toString(); !v.isEmpty())
            return v;
    return {};
}

// Joins one column name to each source, giving the aliases of the shipment query: "Poblacion" with
// Albaran, Direccion and Cliente gives PoblacionAlbaran, PoblacionDireccion and PoblacionCliente.
// The order of the sources is kept, because PrimeroNoVacio takes it as preference.
QStringList Nombres(const char *Base, const QStringList &Fuentes)
{
    QStringList r;
    for (const QString &f : Fuentes)
        r << QString::fromLatin1(Base) + f;
    return r;
}

// Reads through text, so numbers and numeric strings behave alike. Null, empty or unreadable
// values give 0, and the decimal separator has to be a point.
double Numero(const QVariant &Valor)
{
    bool ok = false;
    const double d = Valor.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// Gives 0 for null, empty or unreadable values, and also for fractions: "2" and "2.0" give 2,
// while "2.5" gives 0 instead of being rounded.
int Entero(const QVariant &Valor)
{
    bool ok = false;
    const int n = Valor.toString().trimmed().toInt(&ok);
    if (ok)
        return n;
    // A number column reads as "2.0": a whole number still counts.
    const double d = Valor.toString().trimmed().toDouble(&ok);
    return ok && d == qint64(d) ? int(d) : 0;
}

// A null column gives an invalid QDateTime, so "no date" stays distinguishable from a real one.
QDateTime FechaHora(const QVariant &Valor)
{
    return Valor.isNull() ? QDateTime() : TMDFacturacion::FechaDeTexto(Valor.toString());
}

} // namespace

// Drops the three characters instead of escaping them: "A<B>&C" becomes "ABC". The result can go
// into XML text without further treatment of these, but the original cannot be recovered.
QString TMDServiciosWeb::QuitarCaracteresXML(const QString &Texto)
{
    QString r = Texto;
    r.remove(u'<').remove(u'>').remove(u'&');
    return r;
}

// Looks a field of the record up by its name at run time, through Qt's property system and
// ignoring case. An unknown name gives an empty string, the same as an empty field, so callers
// cannot tell the two apart.
QVariant TMDServiciosWeb::ValorPropiedadExpedicion(const TMDServiciosWeb_DatosExpedicion &Expedicion,
                                                   const QString &NombrePropiedad)
{
    const QMetaObject &meta = TMDServiciosWeb_DatosExpedicion::staticMetaObject;
    // Starting at propertyOffset limits the search to the properties this type declares itself.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        if (QString::compare(QString::fromLatin1(p.name()), NombrePropiedad, Qt::CaseInsensitive) == 0) {
            const QVariant v = p.readOnGadget(&Expedicion);
            return v.isValid() ? v : QVariant(QString());
        }
    }
    return QString();
}

// Fills Expedicion from one joined row of the note, then from the company's parameters. If the
// note has neither weight nor packages it works them out through the packing list, which can write
// to the database, so this is not a pure read. Failures are reported by exception, possibly with
// Expedicion partly filled.
void TMDServiciosWeb::ObtenerDatosExpedicionAlbaran(int NumeroAlbaran, TMDServiciosWeb_DatosExpedicion &Expedicion,
                                                    const QString &Opciones)
{
    // With the extension in charge, nothing below runs and Expedicion keeps what it holds at this
    // point.
    if (MetodoExtImplementado(QStringLiteral("ObtenerDatosExpedicionAlbaran")))
        return;
    // The shipping address is an outer join: a note without one still gives a row, with the D
    // columns null, and the later choices fall through to the customer. Each alias ends in its
    // source because Nombres rebuilds those aliases by joining text; renaming one here would
    // silently empty the field.
    const QVariantMap f = bd::Fila(
        QStringLiteral(
            "SELECT A.Incoterms AS Incoterms, A.CIF AS CIFAlbaran, C.CIF AS CIFCliente, D.CIF AS CIFDireccion, "
            "A.RazonSocial AS RazonSocialAlbaran, A.Nombre AS NombreAlbaran, D.RazonSocial AS RazonSocialDireccion, "
            "D.Nombre AS NombreDireccion, C.RazonSocial AS RazonSocialCliente, C.Nombre AS NombreCliente, "
            "D.Telefono AS TelefonoDireccion, D.PersonaContacto AS PersonaContactoDireccion, "
            "C.Telefono AS TelefonoCliente, C.PersonaContacto AS PersonaContactoCliente, "
            "C.DirecCorreoElectronico AS EmailCliente, M.Abreviatura AS AbreviaturaMoneda, "
            "A.Direccion AS DireccionAlbaran, D.Direccion AS DireccionDireccion, C.Direccion AS DireccionCliente, "
            "A.Poblacion AS PoblacionAlbaran, D.Poblacion AS PoblacionDireccion, C.Poblacion AS PoblacionCliente, "
            "A.CodigoPostal AS CodigoPostalAlbaran, D.CodigoPostal AS CodigoPostalDireccion, "
            "C.CodigoPostal AS CodigoPostalCliente, A.Provincia AS ProvinciaAlbaran, "
            "D.Provincia AS ProvinciaDireccion, C.Provincia AS ProvinciaCliente, A.CodigoPais AS CodigoPaisAlbaran, "
            "D.CodigoPais AS CodigoPaisDireccion, C.CodigoPais AS CodigoPaisCliente, "
            "A.NumeroBultos AS NumeroBultosAlbaran, A.PesoBruto AS PesoBrutoAlbaran, "
            "A.FechaTransporte AS FechaTransporteAlbaran, A.HoraTransporte AS HoraTransporteAlbaran, "
            "A.TipoPortes AS TipoPortesAlbaran, A.CodigoCliente AS CodigoClienteAlbaran, "
            "A.CodigoTransporte AS CodigoTransporteAlbaran, A.NumeroAlbaran AS NumeroAlbaran, A.Fecha AS FechaAlbaran "
            "FROM ALBARAN A JOIN CLIENTE C ON A.CodigoCliente = C.Codigo JOIN MONEDA M ON A.CodigoMoneda = M.Codigo "
            "LEFT OUTER JOIN DIRCCION D ON A.CodigoDireccionEnvio = D.CodigoDireccion AND D.Tipo = 'Envio' "
            "AND D.CodigoCliente = A.CodigoCliente WHERE A.NumeroAlbaran = ?"),
        {NumeroAlbaran});
    // Without its customer or currency the note gives no row: reported
    // instead of sending a shipment with empty addresses.
    if (f.isEmpty())
        throw Exception(QStringLiteral("No se encuentran los datos de envío del albarán ") +
                        QString::number(NumeroAlbaran) + QStringLiteral(" (su cliente o su moneda no existen)."));
    const auto texto = [&](const char *Nombre) { return f.value(QString::fromLatin1(Nombre)).toString(); };

    Expedicion.NumeroAlbaran = Entero(f.value(QStringLiteral("NumeroAlbaran")));
    Expedicion.FechaAlbaran = FechaHora(f.value(QStringLiteral("FechaAlbaran")));

    // The country is sought on the note, then on the shipping address, then on the customer.
    const QString pais = PrimeroNoVacio(
        f, Nombres("CodigoPais", {QStringLiteral("Albaran"), QStringLiteral("Direccion"), QStringLiteral("Cliente")}));
    QString iso;
    if (!pais.isEmpty())
        iso = bd::Fila(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {pais})
                  .value(QStringLiteral("CodigoPaisISO"))
                  .toString();
    // ES is used both when no source has a country and when the country found has no ISO code in
    // PAIS.
    Expedicion.Destinatario_CodigoPais = iso.isEmpty() ? QStringLiteral("ES") : iso;

    // The company's values pass through the same character removal as the recipient's.
    const auto empresa = [](const char *Campo) {
        return QuitarCaracteresXML(ModuloDatos->CampoParamGenerales(QString::fromLatin1(Campo)));
    };
    Expedicion.Emisor_PersonaContacto = empresa("PersonaContacto");
    Expedicion.Emisor_Nombre = empresa("RazonSocial");
    Expedicion.Emisor_Telefono = empresa("Telefono");
    Expedicion.Emisor_Direccion = empresa("Direccion");
    Expedicion.Emisor_Poblacion = empresa("Poblacion");
    Expedicion.Emisor_Provincia = empresa("Provincia");
    Expedicion.Emisor_CodigoPostal = empresa("CodigoPostal");
    // The parameter may hold several addresses separated by semicolons; the first is used.
    Expedicion.Emisor_Email = empresa("DirecCorreoElectronico").section(u';', 0, 0);
    Expedicion.Emisor_CIF = empresa("CIF");

    // The order is the preference: what was written on the note itself overrides the shipping
    // address, and that overrides the customer's record.
    const QStringList fuentes{QStringLiteral("Albaran"), QStringLiteral("Direccion"), QStringLiteral("Cliente")};
    const auto primero = [&](const QStringList &Lista) { return QuitarCaracteresXML(PrimeroNoVacio(f, Lista)); };
    Expedicion.Destinatario_PersonaContacto =
        primero({QStringLiteral("PersonaContactoDireccion"), QStringLiteral("PersonaContactoCliente")});
    Expedicion.Destinatario_CodigoCliente = Entero(f.value(QStringLiteral("CodigoClienteAlbaran")));
    // The option only swaps the order within each pair; note, address and customer keep their
    // rank. If the note has just Nombre "Tienda" and the address has a RazonSocial, both branches
    // give "Tienda".
    if (Opciones.contains(QLatin1String("NombreORazonSocial=Nombre")))
        Expedicion.Destinatario_Nombre =
            primero({QStringLiteral("NombreAlbaran"), QStringLiteral("RazonSocialAlbaran"),
                     QStringLiteral("NombreDireccion"), QStringLiteral("RazonSocialDireccion"),
                     QStringLiteral("NombreCliente"), QStringLiteral("RazonSocialCliente")});
    else
        Expedicion.Destinatario_Nombre =
            primero({QStringLiteral("RazonSocialAlbaran"), QStringLiteral("NombreAlbaran"),
                     QStringLiteral("RazonSocialDireccion"), QStringLiteral("NombreDireccion"),
                     QStringLiteral("RazonSocialCliente"), QStringLiteral("NombreCliente")});
    Expedicion.Destinatario_Telefono =
        primero({QStringLiteral("TelefonoDireccion"), QStringLiteral("TelefonoCliente")});
    Expedicion.Destinatario_Direccion = primero(Nombres("Direccion", fuentes));
    Expedicion.Destinatario_Poblacion = primero(Nombres("Poblacion", fuentes));
    Expedicion.Destinatario_Provincia = primero(Nombres("Provincia", fuentes));
    Expedicion.Destinatario_CodigoPostal = primero(Nombres("CodigoPostal", fuentes));
    // Cut at the first semicolon and then at the first comma, so either separator works: "a,b;c"
    // becomes "a,b" and then "a".
    QString email = QuitarCaracteresXML(texto("EmailCliente")).section(u';', 0, 0);
    Expedicion.Destinatario_Email = email.section(u',', 0, 0);
    // Unlike the address fields, the customer's CIF goes before that of the shipping address.
    Expedicion.Destinatario_CIF =
        primero({QStringLiteral("CIFAlbaran"), QStringLiteral("CIFCliente"), QStringLiteral("CIFDireccion")});

    Expedicion.FechaTransporte = FechaHora(f.value(QStringLiteral("FechaTransporteAlbaran")));
    Expedicion.HoraTransporte = FechaHora(f.value(QStringLiteral("HoraTransporteAlbaran")));
    Expedicion.TipoPortes = texto("TipoPortesAlbaran");
    Expedicion.Peso = Numero(f.value(QStringLiteral("PesoBrutoAlbaran")));
    Expedicion.Bultos = Entero(f.value(QStringLiteral("NumeroBultosAlbaran")));

    // The packing list is consulted only when both figures are zero. A note with weight 12 and no
    // packages is taken as it stands, with Bultos at 0.
    if (Expedicion.Peso == 0 && Expedicion.Bultos == 0) {
        if (!MDFacturacion)
            throw Exception(QStringLiteral("El módulo de albaranes no está activo."));
        // An existing packing list only has its weights recalculated; generating is left for notes
        // that have none.
        const bool hayPacking =
            Entero(
                bd::Fila(QStringLiteral("SELECT COUNT(*) AS N FROM LPACKING WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
                    .value(QStringLiteral("N"))) != 0;
        const QString error = hayPacking ? MDFacturacion->CalcularPesosPackingList(NumeroAlbaran)
                                         : MDFacturacion->GenerarPackingList(NumeroAlbaran);
        // The exception carries the message without its prefix; 7 is the length of "Error: ".
        if (!error.isEmpty())
            throw Exception(error.startsWith(QLatin1String("Error: ")) ? error.mid(7) : error);
        // Weight and packages are queried again because the row in f was read before the packing
        // list was worked out.
        Expedicion.Peso = Numero(
            bd::Fila(QStringLiteral("SELECT A.PesoBruto FROM ALBARAN A WHERE A.NumeroAlbaran = ?"), {NumeroAlbaran})
                .value(QStringLiteral("PesoBruto")));
        // The highest container number serves as the number of packages. With no containers MAX
        // gives null or 0, Entero turns either into 0, and the highest NumeroEnvase is used
        // instead.
        Expedicion.Bultos = Entero(bd::Fila(QStringLiteral("SELECT MAX(NumeroEnvaseContenedor) AS N FROM LPACKING "
                                                           "WHERE NumeroAlbaran = ?"),
                                            {NumeroAlbaran})
                                       .value(QStringLiteral("N")));
        if (Expedicion.Bultos == 0)
            Expedicion.Bultos =
                Entero(bd::Fila(QStringLiteral("SELECT MAX(NumeroEnvase) AS N FROM LPACKING WHERE NumeroAlbaran = ?"),
                                {NumeroAlbaran})
                           .value(QStringLiteral("N")));
    }

    // The goods are described by the note's lines in their order, leaving out those without an
    // amount and those numbered 9000 or more.
    QStringList descripciones;
    for (const QVariantMap &l : bd::Filas(QStringLiteral("SELECT Descripcion FROM LALBARAN WHERE Linea < 9000 AND "
                                                         "Importe <> 0 AND NumeroAlbaran = ? ORDER BY Linea"),
                                          {NumeroAlbaran}))
        descripciones << l.value(QStringLiteral("Descripcion")).toString();
    QString mercancia = descripciones.join(CRLF);
    // The pair is replaced before the single characters: "A\r\nB" becomes "A, B", whereas
    // replacing them one by one would leave two commas. Breaks inside a description are treated
    // the same way.
    mercancia.replace(CRLF, QStringLiteral(", "))
        .replace(u'\n', QStringLiteral(", "))
        .replace(u'\r', QStringLiteral(", "));
    if (mercancia.endsWith(u','))
        mercancia.chop(1);
    Expedicion.DescripcionMercancia = QuitarCaracteresXML(mercancia);

    Expedicion.AbreviaturaMoneda = texto("AbreviaturaMoneda");
    const QString incoterms = texto("Incoterms");
    // Keeps the code and drops an explanation in brackets: "EXW (en fábrica)" becomes "EXW". The
    // space before the bracket is part of the mark, so it goes too.
    Expedicion.Incoterms =
        incoterms.contains(QLatin1String(" (")) ? incoterms.left(incoterms.indexOf(QLatin1String(" ("))) : incoterms;
}

// Gives the shipment record with the recipient's name chosen as the label settings say. The
// setting is passed on as "NombreORazonSocial=" plus its value; left empty, no option is sent and
// RazonSocial goes first.
TMDServiciosWeb_DatosExpedicion TMDServiciosWeb::DatosExpedicionEtiqueta(int NumeroAlbaran, const QString &CfgEtiqueta)
{
    const QString nombre = ValorParametro(QStringLiteral("NombreORazonSocial"), CfgEtiqueta);
    TMDServiciosWeb_DatosExpedicion e;
    ObtenerDatosExpedicionAlbaran(NumeroAlbaran, e,
                                  nombre.isEmpty() ? QString() : QStringLiteral("NombreORazonSocial=") + nombre);
    return e;
}

// Lists the packages of a note with identifier, weight and measures, creating the packing list
// first if there is none. Calling it can therefore write to the database.
QList<TBultoPacking> TMDServiciosWeb::BultosPacking(int NumeroAlbaran)
{
    // Without the sales module nothing is generated and no error is raised; a note without packing
    // lines then gives an empty list.
    if (Entero(bd::Fila(QStringLiteral("SELECT COUNT(*) AS N FROM LPACKING WHERE NumeroAlbaran = ?"), {NumeroAlbaran})
                   .value(QStringLiteral("N"))) == 0 &&
        MDFacturacion) {
        const QString error = MDFacturacion->GenerarPackingList(NumeroAlbaran);
        if (!error.isEmpty())
            throw Exception(error.startsWith(QLatin1String("Error: ")) ? error.mid(7) : error);
    }
    // One container number other than zero is enough to count the whole note by containers.
    const bool contenedores =
        Entero(bd::Fila(QStringLiteral("SELECT MAX(NumeroEnvaseContenedor) AS N FROM LPACKING WHERE NumeroAlbaran = ?"),
                        {NumeroAlbaran})
                   .value(QStringLiteral("N"))) != 0;
    const QList<QVariantMap> filas =
        contenedores
            ? bd::Filas(QStringLiteral("SELECT NumeroEnvaseContenedor AS Envase, MAX(PesoBrutoConContenedor) AS Peso, "
                                       "MAX(MedidasEnvaseContenedor) AS Medidas, MIN(Linea) AS Primera FROM LPACKING "
                                       "WHERE NumeroAlbaran = ? GROUP BY NumeroEnvaseContenedor ORDER BY Primera"),
                        {NumeroAlbaran})
            : bd::Filas(QStringLiteral("SELECT NumeroEnvase AS Envase, PesoBrutoConEnvase AS Peso, MedidasEnvase AS "
                                       "Medidas FROM LPACKING WHERE NumeroAlbaran = ? ORDER BY Linea"),
                        {NumeroAlbaran});
    QList<TBultoPacking> bultos;
    for (const QVariantMap &f : filas)
        bultos.append({f.value(QStringLiteral("Envase")).toString(), f.value(QStringLiteral("Peso")).toString(),
                       f.value(QStringLiteral("Medidas")).toString()});
    return bultos;
}

// Replaces Lineas with the note's detail lines, with prices free of VAT and converted at the
// note's exchange rate.
void TMDServiciosWeb::ObtenerLineasDetalleExpedicionAlbaran(int NumeroAlbaran,
                                                            TTMDServiciosWeb_ListaLineasDetalleExpedicion &Lineas)
{
    if (MetodoExtImplementado(QStringLiteral("ObtenerLineasDetalleExpedicionAlbaran")))
        return;
    // Cleared only after the extension check, so lines that an extension has put there are kept.
    Lineas.clear();
    QList<QVariantMap> filas;
    try {
        // The joins are inner ones: a line whose article code is not in ARTICULO does not appear
        // in the result.
        filas = bd::Filas(QStringLiteral("SELECT LALBARAN.Linea, LALBARAN.CodigoArticulo, LALBARAN.Cantidad, "
                                         "LALBARAN.Cantidad2, LALBARAN.Descripcion, LALBARAN.Precio, "
                                         "LALBARAN.PorcentajeIVA, ALBARAN.Cambio, ARTICULO.MasaNeta, "
                                         "ARTICULO.TarifasUdAltVenta FROM LALBARAN "
                                         "JOIN ALBARAN ON LALBARAN.NumeroAlbaran = ALBARAN.NumeroAlbaran "
                                         "JOIN ARTICULO ON LALBARAN.CodigoArticulo = ARTICULO.Codigo "
                                         "WHERE LALBARAN.NumeroAlbaran = ? ORDER BY LALBARAN.Linea"),
                          {NumeroAlbaran});
    } catch (const sql::SqlError &) {
        // A failed query is not passed on; the caller receives an empty list.
        return;
    }
    const bool ivaIncluido = MDFacturacion && MDFacturacion->CalculaModalidadIVASerie(NumeroAlbaran) == u"IVA Incluido";
    // The hook may be unset, so it is tested before every call; without it the ordinary quantity
    // is used.
    const auto &unidadAlternativa = TMDFacturacion::Ganchos().TieneUnidadAlternativa;
    for (const QVariantMap &f : filas) {
        TMDServiciosWeb_LineaDetalleExpedicion l;
        l.Numero = f.value(QStringLiteral("Linea")).toInt();
        const QString articulo = f.value(QStringLiteral("CodigoArticulo")).toString();
        // Cantidad2 is used when the article has an alternative sales unit and its
        // TarifasUdAltVenta is not "SI"; otherwise Cantidad is.
        const bool segundaCantidad = unidadAlternativa && unidadAlternativa(articulo, QStringLiteral("Venta")) &&
                                     f.value(QStringLiteral("TarifasUdAltVenta")).toString() != u"SI";
        l.Cantidad = Numero(f.value(segundaCantidad ? QStringLiteral("Cantidad2") : QStringLiteral("Cantidad")));
        l.Medida = QStringLiteral("PCS");
        l.Descripcion = f.value(QStringLiteral("Descripcion")).toString();
        Decimal precio = Importe(f.value(QStringLiteral("Precio")));
        // Takes the VAT out of a price that includes it: 121 at 21% gives 121 x 100 / (21 + 100) =
        // 100. This comes before the currency conversion and uses Decimal, which avoids binary
        // rounding in amounts.
        if (ivaIncluido)
            precio =
                (precio * Decimal(100)).Divided(Importe(f.value(QStringLiteral("PorcentajeIVA"))) + Decimal(100), 6);
        l.Precio = ModuloDatos->ValorAlCambio(precio, Importe(f.value(QStringLiteral("Cambio"))));
        // The article has a single mass, so net and gross weight of the line are equal.
        l.PesoNeto = l.PesoBruto = Numero(f.value(QStringLiteral("MasaNeta")));
        l.ISOCodigoPaisFabricacion = QStringLiteral("ES");
        Lineas << l;
    }
}

} // namespace qvn
