// The pre-invoicing checks: the company's data for the tax channels, the
// notes about to be invoiced and the provisional invoices about to become
// definitive, each reported as an HTML text of "$Error$" and "$Warning$" lines.
#include "GanchosTributarios.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/data/Funciones.h>
#include <genew/data/IdentificadoresFiscales.h>
#include <genew/data/TextoHTML.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

using namespace ventas;

namespace {

// Informe sorts the gathered lines by how they begin, so a line must start with one of these two
// marks to be reported; a line with neither is left out.
const QString Error = QStringLiteral("$Error$ - ");
const QString Aviso = QStringLiteral("$Warning$ - ");
// The texts are compared whole with the function that ModuloDatos->GetFuncionSerie returns and
// with SERIE.Funcion, so they must match the stored values letter for letter.
const QString SerieRectificativa = QStringLiteral("Facturas Rectificativas");
const QString SerieSimplificada = QStringLiteral("Facturas Simplificadas");
// The most lines a signed or registered invoice may carry.
constexpr int MaximoLineasFactura = 975;

// Customer data goes into the report as text, never as markup.
QString TextoHTML(const QString &Valor)
{
    return Valor.toHtmlEscaped();
}

// The value is not escaped here: callers pass fixed labels or, as with the CIF in
// ReglasIdentificacion, text that has already gone through TextoHTML.
QString Azul(const QString &Valor)
{
    return FmtTextoHTML(QStringLiteral("Color=Azul"), Valor);
}

// "N.Albarán: 12" and the like: the label bold, the number or code bold red.
QString Sujeto(const QString &Etiqueta, const QString &Valor)
{
    // Only the value is escaped, because it may come from the data; the label is taken as it
    // stands.
    return FmtTextoHTML(QStringLiteral("Negrita"), Etiqueta) +
           FmtTextoHTML(QStringLiteral("Negrita,Color=Rojo"), TextoHTML(Valor));
}

// The mark goes first because Informe looks for it at the start of the line. Nothing is escaped
// here, since both the subject and the message already carry markup.
QString Linea(const QString &Marca, const QString &Sujeto, const QString &Mensaje)
{
    return Marca + Sujeto + QStringLiteral(". ") + Mensaje;
}

// The value of Nombre= in an options text, up to the next line or ",".
QString ValorOpcionValidacion(const QString &Opciones, const QString &Nombre)
{
    // The key is searched with its "=" anywhere in the text. "TablaTemporal=" does not occur
    // inside "TablaLTemporal=", so the two options can come in either order.
    const QString clave = Nombre + u'=';
    const qsizetype inicio = Opciones.indexOf(clave);
    if (inicio < 0)
        return {};
    // The value first runs to the end of the options and is then cut at each separator in turn,
    // which leaves the part before the nearest one: "dbo.T1,TablaLTemporal=dbo.T2" becomes
    // "dbo.T1".
    QString valor = Opciones.mid(inicio + clave.size());
    for (const QChar fin : {QChar(u','), QChar(u'\r'), QChar(u'\n')})
        valor = valor.section(fin, 0, 0);
    return valor.trimmed();
}

// A temporary table's name as the options give it ("dbo.TEMP..."); empty
// for one that is not a plain name, with its owner or not.
QString NombreTablaOpcion(const QString &Opciones, const QString &Nombre)
{
    // The name is joined into SQL text, where a parameter cannot stand for a table, so each part
    // between dots must be accepted by NormalizarIdentificador. "dbo.T1" is returned as it was
    // given; "dbo." fails for its empty part, "a.b.c" for having three, and a missing option for
    // being one empty part.
    const QString tabla = ValorOpcionValidacion(Opciones, Nombre);
    const QStringList partes = tabla.split(u'.');
    QString normalizado;
    for (const QString &parte : partes)
        if (parte.isEmpty() || !NormalizarIdentificador(parte, normalizado))
            return {};
    return partes.size() <= 2 ? tabla : QString();
}

// A missing column or a null reads as an empty string, so the fields of a row that was not found
// simply look blank to the rules.
QString Cadena(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromLatin1(Columna)).toString();
}

// A table of another module that the company may not have yet.
bool HayTabla(const QString &Tabla)
{
    // The statement can return no rows, so it costs little and only tests whether the name
    // resolves. The answer is not kept: each call asks the database again.
    try {
        bd::Filas(QStringLiteral("SELECT 1 FROM ") + Tabla + QStringLiteral(" WHERE 1 = 0"));
        return true;
    } catch (const sql::SqlError &error) {
        // Only a missing object means "no". Another failure, such as a lost connection, is thrown
        // on, so that it is not taken for a table the company lacks and its checks are not skipped
        // in silence.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
        return false;
    }
}

// The certificate of a channel close to its expiry (a warning) or not valid (an error).
void ComprobarCertificado(QStringList &Lineas, const QString &Huella,
                          const TGanchosTributarios::TCertificadoValido &EsValido)
{
    // With no thumbprint or no hook installed there is nothing to ask, and no line is added. The
    // lines about a thumbprint that is not filled in belong to ValidacionPreviaFacturacionGeneral.
    if (Huella.isEmpty() || !EsValido)
        return;
    // The hook fills both: the message is used only when the certificate is not valid, the expiry
    // in both branches. On 10 March a certificate that expires on 9 April gets the warning, and
    // one that expires on 11 April does not.
    QDateTime expiracion;
    QString msg;
    if (!EsValido(Huella, expiracion, msg))
        Lineas << Error + msg + QStringLiteral(" (Fecha de expiración: ") +
                      DateTimeToStr(TDateTime::FromQDateTime(expiracion)) + u')';
    else if (expiracion < Clock::Now().addMonths(1))
        Lineas << Aviso + QStringLiteral("Revise su certificado. La fecha de caducidad está próxima a su expiración.");
}

// Chooses the title and the colour of the error lines. Provisional also serves the check before
// the definitive invoices, not just the one before the provisional ones.
enum class TTipoInforme
{
    General,
    Provisional
};

// The lines gathered into the report: repeated lines once, errors then warnings under their headings, titled.
QString Informe(const QStringList &Lineas, TTipoInforme Tipo)
{
    // The report is built with CRLF as its line break; the breaks become HTML only in the last
    // step.
    const QString sangria = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    const QString colorError = Tipo == TTipoInforme::General ? QStringLiteral("red") : QStringLiteral("black");
    QString errores, avisos;
    // Several documents can raise the same line, such as the one about a missing series, which
    // names no document. Joining, removing repeats and splitting again leaves it once in the
    // report.
    for (const QString &linea : LineasDeTexto(QuitarDuplicados(Lineas.join(CRLF), CRLF))) {
        if (linea.startsWith(QLatin1String("$Error$")))
            errores += sangria + QStringLiteral("<font color=\"") + colorError + QStringLiteral("\">") + linea +
                       QStringLiteral("</font>") + CRLF;
        else if (linea.startsWith(QLatin1String("$Warning$")))
            avisos += sangria + QStringLiteral("<font color=\"orange\">") + linea + QStringLiteral("</font>") + CRLF;
    }
    QString resultado;
    if (!errores.isEmpty())
        resultado += CRLF +
                     FmtTextoHTML(QStringLiteral("Color=Rojo"),
                                  QStringLiteral("Los siguientes errores deben subsanarse antes de continuar con el "
                                                 "proceso:")) +
                     CRLF + CRLF + errores;
    if (!avisos.isEmpty())
        resultado += CRLF +
                     QStringLiteral("Los siguientes avisos puede que deban tenerse en cuenta antes de continuar con el "
                                    "proceso:") +
                     CRLF + CRLF + avisos;
    // An empty text is how callers learn that there is nothing to report;
    // ValidacionPreviaFacturacionReal goes on only when it gets one from the general check. The
    // title must therefore not be added before this test.
    if (resultado.trimmed().isEmpty())
        return {};
    const QString titulo =
        Tipo == TTipoInforme::General
            ? QStringLiteral("  <center><b><font color=\"blue\">INFORME DE VALIDACIÓN PREVIA DE "
                             "FACTURACIÓN</font></b></center>")
            : QStringLiteral("  <center><b><font color=\"blue\">INFORME DE VALIDACIÓN PREVIA DE FACTURACIÓN "
                             "PROVISIONAL</font></b></center>");
    resultado = QStringLiteral("<font face=\"Segoe UI\" size=\" ") + QString::number(ScaleValue(2)) +
                QStringLiteral("\">") + titulo + QStringLiteral("<hr>") + resultado + QStringLiteral("</font>");
    // Done last so that it also reaches the breaks inside the headings and between the lines.
    return resultado.replace(CRLF, QStringLiteral("<br>"));
}

// The fields the note's and the invoice's rules share.
struct TDatosDocumento
{
    // Rules about the customer or the country build their own subject instead, so that documents
    // sharing the same customer or country give one line after repeats are removed.
    QString Sujeto; // the subject of the document's own lines
    QString EsFacturaTerceros;
    // Kept as text because the rules ask whether it is blank; it is turned into a number only to
    // find its series.
    QString NumeroFacturaRectificada;
    QString CodigoCliente;
    // Trimmed on reading, since the rules compare it whole with values such as "1" or "2" and
    // treat an empty one as a case of its own.
    QString ClaveIdPaisResidencia;
    QString Origen;
    QString NumeroFacturaAuxiliar;
    QString CodigoPaisISO;
    QString Nombre;
    QString Direccion;
    QString RazonSocial;
    QString CIF;
    QString CodigoPostal;
    QString CodigoPais;
    QString ClaveTipoFactura;
    // DatosDocumento leaves this empty. Each validator sets it afterwards, from the options for a
    // note and from its own number for an invoice, and must do so before it calls the rules that
    // test the series.
    QString Funcion;            // of the document's series
    // Empty unless the document names a rectified invoice, so it can be compared without first
    // asking whether there is one.
    QString FuncionRectificada; // of the rectified invoice's series
};

// Fields are taken by column name, so both the note's statement and the invoice's merged row must
// offer them under these names. Some are deliberately left untrimmed: RazonSocial because
// ReglaRazonSocialBlanco looks for a leading space, and CIF because it is tested and shown as it
// was entered.
TDatosDocumento DatosDocumento(const QVariantMap &Fila, const QString &Sujeto)
{
    TDatosDocumento d;
    d.Sujeto = Sujeto;
    d.EsFacturaTerceros = Cadena(Fila, "EsFacturaTerceros");
    d.NumeroFacturaRectificada = Cadena(Fila, "NumeroFacturaRectificada").trimmed();
    d.CodigoCliente = Cadena(Fila, "CodigoCliente");
    d.ClaveIdPaisResidencia = Cadena(Fila, "ClaveIdPaisResidencia").trimmed();
    d.Origen = Cadena(Fila, "Origen");
    d.NumeroFacturaAuxiliar = Cadena(Fila, "NumeroFacturaAuxiliar").trimmed();
    d.CodigoPaisISO = Cadena(Fila, "CodigoPaisISO").trimmed();
    d.Nombre = Cadena(Fila, "Nombre");
    d.Direccion = Cadena(Fila, "Direccion").trimmed();
    d.RazonSocial = Cadena(Fila, "RazonSocial");
    d.CIF = Cadena(Fila, "CIF");
    d.CodigoPostal = Cadena(Fila, "CodigoPostal").trimmed();
    d.CodigoPais = Cadena(Fila, "CodigoPais").trimmed();
    d.ClaveTipoFactura = Cadena(Fila, "ClaveTipoFactura").trimmed();
    // The series is worked out from the invoice number itself, so the rectified invoice is not
    // read here.
    if (!d.NumeroFacturaRectificada.isEmpty() && ModuloDatos)
        d.FuncionRectificada = ModuloDatos->GetFuncionSerie(
            ModuloDatos->GetSerie(d.NumeroFacturaRectificada.toLongLong(), QStringLiteral("Facturas")));
    return d;
}

// A rectification of a simplified invoice counts as simplified too. Both are excused from the
// identifier tests and from the postal code and address in ReglasIdentificacion.
bool Simplificada(const TDatosDocumento &d)
{
    return d.Funcion == SerieSimplificada || d.FuncionRectificada == SerieSimplificada;
}

bool HaySerieDe(const QString &Funcion)
{
    return !bd::Fila(QStringLiteral("SELECT Codigo FROM SERIE WHERE Funcion = ?"), {Funcion}).isEmpty();
}

// Rules 1 to 4 of a document: the series its kind needs, the rectified
// invoice of a rectifying series, the customer's kind of identifier abroad.
void ReglasSerieYCliente(QStringList &L, const TDatosDocumento &d)
{
    // This line and the next name no document: they concern the company's series, and the report
    // shows each once however many documents raise it.
    if (d.EsFacturaTerceros == u"SI" && !HaySerieDe(QStringLiteral("Facturas de Terceros")))
        L << Error + QStringLiteral("Debe existir al menos una serie con la Función de Facturas de Terceros.");
    if (!d.NumeroFacturaRectificada.isEmpty() && !HaySerieDe(SerieRectificativa))
        L << Error + QStringLiteral("Debe existir al menos una serie con la Función de Facturas Rectificativas.");
    // This is the reverse of the previous rule: there a rectified number calls for a rectifying
    // series to exist, here a document in such a series calls for the number.
    if (d.Funcion == SerieRectificativa && d.NumeroFacturaRectificada.isEmpty())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe introducir el ") + Azul(QStringLiteral("Número de Factura Rectificada")) +
                       u'.');
    // The origin is searched for the word, so variants such as "Intracomunitario SP" are included.
    // The subject is the customer because the key is read from the customer's record.
    if (d.ClaveIdPaisResidencia.isEmpty() &&
        (d.Origen.contains(QLatin1String("Intracomunitario")) || d.Origen.contains(QLatin1String("Extracomunitario"))))
        L << Linea(Error, Sujeto(QStringLiteral("C.Cliente: "), d.CodigoCliente),
                   QStringLiteral("Debe introducir el campo de ") +
                       Azul(QStringLiteral("Clave de Id en País de Residencia")) + u'.');
}

// The tax identifier, the country and the address (rules 5 to 9b of a note).
void ReglasIdentificacion(QStringList &L, const TDatosDocumento &d, bool DesbloquearCIF, const TRegimenesTributarios &R)
{
    // Adds its lines to L and never stops at the first failure, so one document can gather
    // several. DesbloquearCIF softens just one kind of identifier failure, and R decides whether
    // the address is demanded.
    const QString &clave = d.ClaveIdPaisResidencia;
    const QString cif = d.CIF.trimmed();
    const bool intra = d.Origen.contains(QLatin1String("Intracomunitario"));
    const bool extra = d.Origen.contains(QLatin1String("Extracomunitario"));
    const bool simplificada = Simplificada(d);
    // Here the origin is compared whole, unlike the searches above. A blank CIF is an error for
    // "Nacional" whatever the key, for "Intracomunitario" only with key 2 and for
    // "Extracomunitario" only with key 1.
    if (!simplificada && cif.isEmpty() &&
        (d.Origen == u"Nacional" || (d.Origen == u"Intracomunitario" && clave == u"2") ||
         (d.Origen == u"Extracomunitario" && clave == u"1")))
        L << Linea(Error, d.Sujeto, QStringLiteral("Debe introducir el campo ") + Azul(QStringLiteral("CIF")) + u'.');
    if (!simplificada) {
        // The CIF is the one piece of data that goes through Azul, so it is escaped before it gets
        // its colour.
        const QString campo = Azul(QStringLiteral("CIF (") + TextoHTML(d.CIF) + u')');
        // With the unlocking parameter, only a failure of kind Tipo drops to a warning. Longitud
        // and Documento stay errors.
        for (const TMDFacturacion::TFalloCIF fallo : TMDFacturacion::FallosCIF(d.CIF, d.Origen, clave))
            L << Linea(fallo == TMDFacturacion::TFalloCIF::Tipo && DesbloquearCIF ? Aviso : Error, d.Sujeto,
                       QStringLiteral("El valor del campo ") + campo +
                           (fallo == TMDFacturacion::TFalloCIF::Longitud ? QStringLiteral(" es incorrecto (longitud).")
                                                                         : QStringLiteral(" es incorrecto.")));
    }
    // The two cases have different subjects: a blank country is a gap in the document, while a
    // missing ISO code is a gap in the country's record and is reported against that country.
    if (intra || extra) {
        if (d.CodigoPais.isEmpty())
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Debe introducir el ") + Azul(QStringLiteral("Código de País")) + u'.');
        else if (d.CodigoPaisISO.isEmpty())
            L << Linea(Error, Sujeto(QStringLiteral("C.País: "), d.CodigoPais),
                       QStringLiteral("Debe introducir el ") + Azul(QStringLiteral("Código de País ISO")) + u'.');
    }
    // A Greek VAT number begins "EL", not with the country's ISO code "GR".
    const QString iso = d.CodigoPaisISO == u"GR" ? QStringLiteral("EL") : d.CodigoPaisISO;
    // With country GR, "EL123" passes and "GR123" gets the warning. When the ISO code is empty,
    // every CIF begins with it, so no warning is added here; the missing code has its own line
    // above.
    if (intra && !cif.isEmpty() && !cif.startsWith(iso))
        L << Linea(Aviso, Sujeto(QStringLiteral("C.Cliente: "), d.CodigoCliente),
                   QStringLiteral("El valor del campo ") + Azul(QStringLiteral("CIF Intracomunitario")) +
                       QStringLiteral(" es incorrecto."));
    // The postal code and the address are demanded only under TicketBAI with these two tax
    // authorities, and not from simplified invoices.
    if (R.TieneTicketBAI == u"SI" &&
        (R.OrganismoTributario.contains(QLatin1String("Gipuzkoa")) ||
         R.OrganismoTributario.contains(QLatin1String("Araba"))) &&
        !simplificada) {
        if (d.CodigoPostal.isEmpty())
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Debe introducir el ") + Azul(QStringLiteral("Código Postal")) + u'.');
        if (d.Direccion.isEmpty())
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Debe introducir la ") + Azul(QStringLiteral("Dirección")) + u'.');
    }
}

} // namespace

// Returns the failures without texts or marks, so the caller decides how serious each one is. An
// empty list means either that the identifier passed or that the rules do not apply to it.
QList<TMDFacturacion::TFalloCIF> TMDFacturacion::FallosCIF(const QString &CIF, const QString &Origen,
                                                           const QString &ClaveIdPaisResidencia)
{
    QList<TFalloCIF> fallos;
    const QString &clave = ClaveIdPaisResidencia;
    // The tests go on with a blank key, or with key 1 and a CIF that is filled in. With key 2, or
    // with key 1 and a blank CIF, the list comes back empty at once.
    if (!clave.isEmpty() && !(clave == u"1" && !CIF.trimmed().isEmpty()))
        return fallos;
    // The length test does not end the checks, so an intra-community CIF can return Longitud
    // together with one of the two failures below.
    if (Origen.contains(QLatin1String("Intracomunitario")) && !ValidaNIFComunitarioPorLongitud(CIF))
        fallos << TFalloCIF::Longitud;
    // Documento and Tipo exclude each other: the kind is looked at only when the document as a
    // whole was accepted, and Tipo means it is none of the three kinds tested.
    if (!EsDocumentoNacionalValido(CIF))
        fallos << TFalloCIF::Documento;
    else if (!qvn::EsCIFValido(CIF) && !EsNIFValido(CIF) && !EsDNIValido(CIF))
        fallos << TFalloCIF::Tipo;
    return fallos;
}

namespace {

void ReglaRazonSocialBlanco(QStringList &L, const TDatosDocumento &d)
{
    // Works because DatosDocumento keeps this field untrimmed. Only a space at the start raises
    // the error; one inside the name or at its end does not.
    if (d.RazonSocial.startsWith(u' '))
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("La ") + Azul(QStringLiteral("Razón Social")) +
                       QStringLiteral(" tiene uno o varios espacios en blanco."));
}

// Simplified invoices and rectifications of them (rules 15 and 16 of a note).
void ReglasSimplificadas(QStringList &L, const TDatosDocumento &d)
{
    // Both rules need the document's own series function, so the caller must have set d.Funcion
    // first.
    if (d.Funcion == SerieSimplificada && (d.Origen.startsWith(QLatin1String("Intracomunitario")) ||
                                           d.Origen.startsWith(QLatin1String("Extracomunitario"))))
        L << Linea(Error, d.Sujeto, QStringLiteral("Las facturas simplificadas solo pueden ser nacionales."));
    // A rectification is held to R5 only when the invoice it rectifies was a simplified one; for
    // other rectified invoices the key is not tested here.
    if (d.Funcion == SerieRectificativa && d.FuncionRectificada == SerieSimplificada && d.ClaveTipoFactura != u"R5")
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("La ") + Azul(QStringLiteral("Clave de Tipo Factura")) +
                       QStringLiteral(" es incorrecto, tiene que ser R5."));
}

void RegistrarFuncionTiposIVA()
{
    // The static's initializer runs on the first call only, and the language makes that sound
    // between threads. If it throws, the next call tries again. The call must come before the
    // statements that name dbo.fnZembro_TiposIVA.
    static const bool registrada = [] {
        // The admitted VAT rates with their surcharge: each pair of the company's parameters whose rate is set.
        QStringList pares;
        // arg replaces each %1 in the text, so i = 2 reads IVA2 with Recargo2. A rate of 21 with
        // no surcharge gives the pair (21, 0), while a pair whose rate is null gives no row.
        for (int i = 1; i <= 5; ++i)
            pares << QStringLiteral("SELECT IVA%1 AS IVA, ISNULL(Recargo%1, 0) AS Recargo FROM PARAGENE WHERE IVA%1 IS "
                                    "NOT NULL")
                         .arg(i);
        // UNION, unlike UNION ALL, merges equal pairs, so a rate set twice in the parameters
        // counts once.
        sql::Registry::RegisterTableFunction(QStringLiteral("fnZembro_TiposIVA"), {},
                                             pares.join(QStringLiteral(" UNION ")));
        return true;
    }();
    Q_UNUSED(registrada);
}

// Ends each line with a break, the form that LineasDeTexto splits again in the callers. With no
// lines the text is empty, which means the document passed.
QString TextoLineas(const QStringList &Lineas)
{
    QString texto;
    for (const QString &linea : Lineas)
        texto += linea + QStringLiteral("\r\n");
    return texto;
}

} // namespace

QString TMDFacturacion::ValidacionPreviaFacturacionGeneral(const QString &Opciones)
{
    const TRegimenesTributarios r = ModuloDatos->RegimenesTributarios();
    // With neither tax channel in use these company checks do not apply, and the empty result lets
    // the invoicing go on.
    if (r.TieneTicketBAI != u"SI" && r.TieneSDH != u"SI")
        return {};
    const bool certificados = !Opciones.contains(QLatin1String("DesactivarValidacionCertificados"));
    QStringList L;
    const QString cif = ModuloDatos->CampoParamGenerales(QStringLiteral("CIF")).trimmed();
    if (ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial")).trimmed().isEmpty())
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de empresa con su Razón Social.");
    if (cif.isEmpty())
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de empresa con su CIF.");
    else if (!EsDocumentoNacionalValido(cif))
        L << Error + QStringLiteral("El CIF de los parámetros globales de empresa no es válido.");
    // The signing certificate is not demanded from a company with SDH, even when it also has
    // TicketBAI.
    if (certificados && ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica().isEmpty() && r.TieneSDH != u"SI")
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de certificados con la Huella para la "
                                    "Firma Electrónica.");
    // The authority's certificate is asked for except when the name contains "Bizkaia", which also
    // covers "Bizkaia-140", the value tested further down for the activity code.
    if (certificados && !r.OrganismoTributario.contains(QLatin1String("Bizkaia")) &&
        ModuloDatos->GetHuellaDigitalCertificadoOrganismoTributario().isEmpty())
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de certificados con la Huella para el "
                                    "Organismo Tributario.");
    if (certificados && ModuloDatos->GetTipoUbicacionCertificadoFirmaElectronica().isEmpty())
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de certificados con el Tipo de Ubicación "
                                    "del Certificado.");
    if (r.OrganismoTributario.contains(QLatin1String("Bizkaia-140")) &&
        ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoEpigrafe")).trimmed().isEmpty())
        L << Error + QStringLiteral("Debe rellenar los parámetros globales de empresa con el Código de Epígrafe.");
    return Informe(L, TTipoInforme::General);
}

QString TMDFacturacion::ValidacionPreviaFacturacionProvisional(const QString &Opciones)
{
    // Without a usable table name there is nothing to check, and the result is the same empty text
    // as when all is well. The caller must therefore pass TablaTemporal for this check to count.
    const QString tabla = NombreTablaOpcion(Opciones, QStringLiteral("TablaTemporal"));
    if (tabla.isEmpty())
        return {};
    const TRegimenesTributarios r = ModuloDatos->RegimenesTributarios();
    const bool canal = r.TieneTicketBAI == u"SI" || r.TieneSDH == u"SI";
    QStringList L;
    // Each channel is checked with its own certificate: the signing one for TicketBAI and the tax
    // authority's for SDH. A company with both can get lines about both.
    if (!Opciones.contains(QLatin1String("DesactivarValidacionCertificados"))) {
        if (r.TieneTicketBAI == u"SI")
            ComprobarCertificado(L, ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica(),
                                 GanchosTributarios().EsCertificadoValidoTicketBAI);
        if (r.TieneSDH == u"SI")
            ComprobarCertificado(L, ModuloDatos->GetHuellaDigitalCertificadoOrganismoTributario(),
                                 GanchosTributarios().EsCertificadoValidoSDH);
    }
    // Keeps the last invoice number read in the loop; after it, the series of that invoice is the
    // one the run's notes are checked against.
    int ultimaFactura = 0;
    for (const QVariantMap &factura :
         bd::Filas(QStringLiteral("SELECT NumeroFactura, CodigoCliente, COUNT(*) AS Lineas FROM ") + tabla +
                       QStringLiteral(" WHERE Linea <> 0 AND NumeroFactura <> 0 GROUP BY NumeroFactura, CodigoCliente"),
                   {}, ConexionDatabaseGeneral)) {
        const int numero = factura.value(QStringLiteral("NumeroFactura")).toInt();
        const int lineas = factura.value(QStringLiteral("Lineas")).toInt();
        ultimaFactura = numero;
        const QString sujeto = Sujeto(QStringLiteral("N.Factura: "), QString::number(numero));
        // The limit itself is allowed: 975 lines pass and 976 give the error. Without a tax
        // channel the number of lines does not matter.
        if (canal && lineas > MaximoLineasFactura)
            L << Error + sujeto + QStringLiteral(", Líneas: ") + QString::number(lineas) +
                     QStringLiteral(". La factura tiene un número excesivo de líneas (Máx: ") +
                     QString::number(MaximoLineasFactura) + QStringLiteral(").");
        const QVariantMap cliente =
            bd::Fila(QStringLiteral("SELECT Origen, ClaveIdPaisResidencia, CIF FROM CLIENTE WHERE "
                                    "Codigo = ?"),
                     {factura.value(QStringLiteral("CodigoCliente"))});
        const QString origen = Cadena(cliente, "Origen");
        // A blank key counts as 1, so an "Extracomunitario" customer without a key is not taken
        // through the goods and services rules unless the CIF begins with "N".
        const QString clave = Cadena(cliente, "ClaveIdPaisResidencia").trimmed().isEmpty()
                                  ? QStringLiteral("1")
                                  : Cadena(cliente, "ClaveIdPaisResidencia").trimmed();
        const bool bienesYServicios = origen.contains(QLatin1String("Intracomunitario")) ||
                                      (origen.contains(QLatin1String("Extracomunitario")) && clave != u"1") ||
                                      Cadena(cliente, "CIF").startsWith(u'N');
        // The origin is tested first, so the query that looks for the articles table is not made
        // for customers these rules leave out.
        if (!bienesYServicios || !HayTabla(QStringLiteral("ARTICULO")))
            continue;
        // Each line is named as "note/line", for instance "120/3". The same form is built in SQL
        // below, which lets keys read from the run's table select the rows of LALBARAN through the
        // other connection.
        QStringList claves;
        for (const QVariantMap &linea : bd::Filas(QStringLiteral("SELECT NumeroAlbaran, Linea FROM ") + tabla +
                                                      QStringLiteral(" WHERE NumeroFactura = ? AND NumeroAlbaran "
                                                                     "<> 0 AND Linea <> 0"),
                                                  {numero}, ConexionDatabaseGeneral))
            claves << linea.value(QStringLiteral("NumeroAlbaran")).toString() + u'/' +
                          linea.value(QStringLiteral("Linea")).toString();
        const QString desde = QStringLiteral(" FROM LALBARAN LEFT JOIN ARTICULO ON ARTICULO.Codigo = "
                                             "LALBARAN.CodigoArticulo WHERE CAST(NumeroAlbaran AS VARCHAR) + '/' + "
                                             "CAST(Linea AS VARCHAR) IN (") +
                              GetClausulaINLineasAlbaran(claves.join(QStringLiteral("\r\n"))) + u')';
        // COUNT(DISTINCT) skips nulls, so lines with no article do not count as a kind. An invoice
        // with goods, services and free lines gives 2 and is an error; one with goods and free
        // lines gives 1 and passes.
        if (bd::Valor(QStringLiteral("SELECT COUNT(DISTINCT ARTICULO.TipoFuncionContable) AS N") + desde, {}).toInt() >
            1)
            L << Linea(Error, sujeto, QStringLiteral("No es posible entregar bienes y servicios en la misma factura."));
        // SELECT DISTINCT does return a row for null, unlike the count above. Services alone give
        // one row and reach the origin test; services together with lines that have no article
        // give two rows, and the test does not apply.
        const QList<QVariantMap> tipos =
            bd::Filas(QStringLiteral("SELECT DISTINCT ARTICULO.TipoFuncionContable") + desde);
        if (tipos.size() == 1 && Cadena(tipos.first(), "TipoFuncionContable") == u"Servicios" &&
            !origen.contains(QLatin1String(" SP")) && !origen.contains(QLatin1String("Nacional")))
            L << Linea(Error, sujeto, QStringLiteral("El Origen es incorrecto para la entrega de servicios."));
    }
    const QString serie = QString::number(ModuloDatos->GetSerie(ultimaFactura, QStringLiteral("Facturas")));
    // Each note comes once even when its lines are spread over several invoices. Its text is split
    // back into lines so that Informe can sort them and drop those that notes have in common.
    for (const QVariantMap &nota :
         bd::Filas(QStringLiteral("SELECT DISTINCT NumeroAlbaran FROM ") + tabla +
                       QStringLiteral(" WHERE NumeroAlbaran <> 0 AND NumeroFactura <> 0 ORDER BY NumeroAlbaran"),
                   {}, ConexionDatabaseGeneral))
        L << LineasDeTexto(ValidarAlbaranFacturacion(nota.value(QStringLiteral("NumeroAlbaran")).toInt(),
                                                     QStringLiteral("CodigoSerie=") + serie));
    return Informe(L, TTipoInforme::Provisional);
}

QString TMDFacturacion::ValidacionPreviaFacturacionReal(const QString &Opciones)
{
    // Called with no options, so here the certificate checks of the general part cannot be
    // switched off. Its errors end the process before any invoice is read.
    const QString general = ValidacionPreviaFacturacionGeneral({});
    if (!general.isEmpty())
        return general;
    // Only the two table options are passed on, in a form such as
    // ",TablaTemporal=dbo.T1,TablaLTemporal=dbo.T2". The names are not tested here;
    // ValidarFacturaProvisional does that through NombreTablaOpcion before it uses them in SQL.
    QString tablas;
    for (const QString &nombre : {QStringLiteral("TablaTemporal"), QStringLiteral("TablaLTemporal")})
        if (Opciones.contains(nombre + u'='))
            tablas += u',' + nombre + u'=' + ValorOpcionValidacion(Opciones, nombre);
    const TRegimenesTributarios r = ModuloDatos->RegimenesTributarios();
    QStringList facturas;
    // Blank entries are dropped, so "12, 13,," gives the two invoices 12 and 13. Otherwise an
    // empty one would be validated as invoice 0.
    for (const QString &numero : ValorParametro(QStringLiteral("FacturasProvisionales"), Opciones).split(u','))
        if (!numero.trimmed().isEmpty())
            facturas << numero.trimmed();
    QStringList L;
    if (r.TieneTicketBAI == u"SI")
        ComprobarCertificado(L, ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica(),
                             GanchosTributarios().EsCertificadoValidoTicketBAI);
    // An invoice still in the run's tables is not there for the service to
    // read: the run has the service check it once written, in its unit of work.
    if (r.TieneSDH == u"SI" && GanchosTributarios().EnviarSDH && !Opciones.contains(QLatin1String("TablaTemporal="))) {
        const QString modalidad =
            Parametro(QStringLiteral("ModalidadFacturacion")).contains(QLatin1String("Provisional"))
                ? QStringLiteral("FacturacionProvisional")
                : QString();
        for (const QString &numero : facturas) {
            // Only a reply containing "Error:" adds a line; other replies are ignored. The whole
            // reply goes after the mark, so an error from the service is sorted with the rest.
            const QString respuesta =
                GanchosTributarios().EnviarSDH(numero.toInt(), QStringLiteral("Validar"), modalidad);
            if (respuesta.contains(QLatin1String("Error:")))
                L << Error + respuesta;
        }
    }
    for (const QString &numero : facturas)
        L << LineasDeTexto(ValidarFacturaProvisional(numero.toInt(), tablas));
    return Informe(L, TTipoInforme::Provisional);
}

// Returns the note's failures as lines of text, not as a finished report. The series comes in the
// options because it is that of the invoice to be made.
QString TMDFacturacion::ValidarAlbaranFacturacion(int NumeroAlbaran, const QString &Opciones)
{
    // The customer's invoice address stands for the note's own name and address fields.
    const QString direcciones = HayTabla(QStringLiteral("DIRCCION"))
                                    ? QStringLiteral("DIRCCION")
                                    : QStringLiteral("(SELECT NULL AS CodigoCliente, NULL AS Tipo, NULL AS "
                                                     "CodigoDireccion, NULL AS Nombre, NULL AS Direccion, NULL AS "
                                                     "RazonSocial, NULL AS CIF, NULL AS CodigoPostal, NULL AS "
                                                     "CodigoPais WHERE 1 = 0)");
    // The address replaces the note's fields as a block: once the customer has an invoice address,
    // its CIF is used even if it is blank and the note has one. If DIRCCION does not exist, the
    // empty subquery joins nothing and the note's own fields stand.
    QString columnas;
    for (const char *c : {"Nombre", "Direccion", "RazonSocial", "CIF", "CodigoPostal", "CodigoPais"})
        columnas += QStringLiteral(", CASE WHEN D.CodigoDireccion IS NULL THEN A.%1 ELSE D.%1 END AS %1")
                        .arg(QString::fromLatin1(c));
    // The left joins keep the note's row when the customer, the address or the country is missing,
    // so the rules can report those gaps as blank fields. The country follows the same choice
    // between address and note, to agree with the CodigoPais that is selected.
    const QVariantMap fila = bd::Fila(
        QStringLiteral("SELECT A.EsFacturaTerceros, A.NumeroFacturaRectificada, A.CodigoCliente, "
                       "C.ClaveIdPaisResidencia, C.Origen, A.NumeroFacturaAuxiliar, P.CodigoPaisISO") +
            columnas +
            QStringLiteral(", A.ClaveTipoFactura, A.CodigoMoneda, A.CodigoFPago FROM ALBARAN A LEFT JOIN CLIENTE C ON "
                           "C.Codigo = "
                           "A.CodigoCliente LEFT JOIN ") +
            direcciones +
            QStringLiteral(" D ON D.CodigoCliente = A.CodigoCliente AND D.Tipo = 'Factura' LEFT JOIN PAIS P ON "
                           "P.Codigo = CASE WHEN D.CodigoDireccion IS NULL THEN A.CodigoPais ELSE D.CodigoPais END "
                           "WHERE A.NumeroAlbaran = ?"),
        {NumeroAlbaran});
    TDatosDocumento d = DatosDocumento(fila, Sujeto(QStringLiteral("N.Albarán: "), QString::number(NumeroAlbaran)));
    // Must come before the rules, since DatosDocumento leaves the function empty. A missing
    // CodigoSerie option converts to series 0.
    d.Funcion = ModuloDatos->GetFuncionSerie(ValorParametro(QStringLiteral("CodigoSerie"), Opciones).toLongLong());
    const TRegimenesTributarios r = ModuloDatos->RegimenesTributarios();
    const QString modalidad = Parametro(QStringLiteral("ModalidadFacturacion"));
    QStringList L;
    ReglasSerieYCliente(L, d);
    ReglasIdentificacion(
        L, d, Parametro(QStringLiteral("ModoValidacionFacturas")).contains(QLatin1String("DesbloquearValidacion(CIF)")),
        r);
    // With provisional invoicing the number can still be filled in on the invoice, so the note
    // gets only a warning; ValidarFacturaProvisional then demands it as an error.
    if (d.EsFacturaTerceros == u"SI" && d.NumeroFacturaAuxiliar.isEmpty())
        L << Linea(modalidad.contains(QLatin1String("Provisional")) ? Aviso : Error, d.Sujeto,
                   QStringLiteral("En un albarán de factura de terceros debe introducir el ") +
                       Azul(QStringLiteral("Número de Factura Auxiliar")) + u'.');
    if ((d.Nombre + d.RazonSocial).trimmed().isEmpty())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe introducir ") + Azul(QStringLiteral("Razón Social o Nombre o ambas")) + u'.');
    ReglaRazonSocialBlanco(L, d);
    // VAT and surcharge are added over all the lines, with nulls as 0. Two lines at 0 pass; a
    // single one at 21 with 5.2 of surcharge gives 26.2 and the error.
    if ((d.Origen == u"Inversion SP" || d.Origen.contains(QLatin1String("Extracomunitario"))) &&
        !Importe(bd::Fila(QStringLiteral("SELECT SUM(ISNULL(PorcentajeIVA, 0) + ISNULL(PorcentajeRgo, 0)) AS Suma FROM "
                                         "LALBARAN WHERE NumeroAlbaran = ?"),
                          {NumeroAlbaran})
                     .value(QStringLiteral("Suma")))
             .IsZero())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Un cliente de origen Inversión SP o Extracomunitario no puede llevar IVA (ni "
                                  "Recargo de Equivalencia)."));
    if (r.TieneTicketBAI == u"SI" || r.TieneSDH == u"SI") {
        // Needed before the two rate tests below, whose statements call the function it registers.
        RegistrarFuncionTiposIVA();
        // Tells whether the note has at least one line that meets the condition. The condition is
        // joined to the statement as text, so it must be fixed SQL as in these calls, while the
        // note's number goes as a parameter.
        const auto lineas = [&](const QString &Condicion) {
            return bd::Valor(QStringLiteral("SELECT COUNT(*) AS N FROM LALBARAN WHERE NumeroAlbaran = ?") + Condicion,
                             {NumeroAlbaran})
                       .toInt() > 0;
        };
        // A line with neither quantity nor amount may have a blank description.
        if (lineas(QStringLiteral(" AND LTRIM(RTRIM(Descripcion)) = '' AND (Cantidad <> 0 OR Importe <> 0)")))
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Tiene líneas con el campo ") + Azul(QStringLiteral("Descripción")) +
                           QStringLiteral(" en blanco."));
        // An amount that no quantity or price explains is an error; a line whose amount is 0
        // passes this test with either of them blank.
        if (lineas(QStringLiteral(" AND Importe <> 0 AND (Cantidad = 0 OR Precio = 0)")))
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Tiene líneas con ") + Azul(QStringLiteral("Cantidad/Precio")) +
                           QStringLiteral(" en blanco."));
        // The opposite case: quantity 2 at price 10 with amount 0 and no VAT. It is an error only
        // without provisional invoicing, which is what the message tells the user to activate.
        if (!modalidad.contains(QLatin1String("Provisional")) &&
            lineas(QStringLiteral(" AND Importe = 0 AND PorcentajeIVA = 0 AND Cantidad <> 0 AND Precio <> 0")))
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Tiene líneas con ") +
                           Azul(QStringLiteral("Importe cero y Cantidad y Precio distintos de cero")) +
                           QStringLiteral(". Para estos casos debe activar la ") +
                           Azul(QStringLiteral("Facturación Provisional")) + u'.');
        // A rate of 0 is not looked up, so lines without VAT pass although 0 may not be among the
        // company's rates.
        if (lineas(QStringLiteral(" AND PorcentajeIVA <> 0 AND PorcentajeIVA NOT IN (SELECT IVA FROM "
                                  "dbo.fnZembro_TiposIVA())")))
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Tiene líneas con ") + Azul(QStringLiteral("Porcentaje de IVA")) +
                           QStringLiteral(" no admitido."));
        // The pairs compared as numbers: 21 and 21.0 are one rate.
        if (lineas(QStringLiteral(" AND PorcentajeRgo <> 0 AND NOT EXISTS (SELECT 1 FROM dbo.fnZembro_TiposIVA() T "
                                  "WHERE T.IVA = LALBARAN.PorcentajeIVA AND T.Recargo = LALBARAN.PorcentajeRgo)")))
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Tiene líneas con ") + Azul(QStringLiteral("Porcentaje de Recargo")) +
                           QStringLiteral(" no admitido."));
    }
    ReglasSimplificadas(L, d);
    // A null currency converts to 0 and is reported in the same way as a 0.
    if (fila.value(QStringLiteral("CodigoMoneda")).toInt() == 0)
        L << Linea(Error, d.Sujeto, QStringLiteral("Debe asignar moneda al albarán."));
    // The due dates of the invoice need the note's payment method: said now, with the rest, not after them.
    if (HayTabla(QStringLiteral("FPAGO")) && bd::Fila(QStringLiteral("SELECT Codigo FROM FPAGO WHERE Codigo = ?"),
                                                      {fila.value(QStringLiteral("CodigoFPago"))})
                                                 .isEmpty())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("¡No es posible calcular los vencimientos porque no existe la forma de pago!"));
    return TextoLineas(L);
}

// Checks one provisional invoice, which is read either from the run's temporary tables or, without
// them, from FACTURA2 and LALBARAN. Like the note's check, it returns lines of text that the
// caller gathers into the report.
QString TMDFacturacion::ValidarFacturaProvisional(int NumeroFactura, const QString &Opciones)
{
    const QString tabla = NombreTablaOpcion(Opciones, QStringLiteral("TablaTemporal"));
    const QString tablaLineas = NombreTablaOpcion(Opciones, QStringLiteral("TablaLTemporal"));
    const QString seleccion = QStringLiteral(" WHERE NumeroFactura = ?");
    // When there is no such invoice the row is an empty map; the rules then see blank texts and
    // zero amounts instead of stopping.
    const QVariantMap factura =
        tabla.isEmpty()
            ? bd::Fila(QStringLiteral("SELECT * FROM FACTURA2") + seleccion, {NumeroFactura})
            : bd::Filas(QStringLiteral("SELECT * FROM ") + tabla + seleccion, {NumeroFactura}, ConexionDatabaseGeneral)
                  .value(0);
    QVariantMap fila = factura;
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT C.ClaveIdPaisResidencia, P.CodigoPaisISO FROM CLIENTE C LEFT JOIN PAIS P ON "
                                "P.Codigo = C.CodigoPais WHERE C.Codigo = ?"),
                 {factura.value(QStringLiteral("CodigoCliente"))});
    // Inserting a map overwrites equal keys, so the customer's residence key and the ISO code of
    // the customer's country win over columns of the same name in the invoice. The untouched copy
    // in factura is the one used for amounts and dates.
    fila.insert(cliente);
    TDatosDocumento d =
        DatosDocumento(fila, Sujeto(QStringLiteral("N.Factura Provisional: "), QString::number(NumeroFactura)));
    // The invoice already has its number, so its series comes from there and not from the options,
    // as it does for a note.
    d.Funcion = ModuloDatos->GetFuncionSerie(ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")));
    const TRegimenesTributarios r = ModuloDatos->RegimenesTributarios();

    // The date of the invoice's last operation: a period of one whole month
    // ends on its last day; else the latest of its notes (those of its lines
    // in the run's line table, or those carrying it as provisional invoice).
    QDate operacion;
    const QDate inicio = factura.value(QStringLiteral("FechaInicioPeriodo")).toDateTime().date();
    const QDate fin = factura.value(QStringLiteral("FechaFinalPeriodo")).toDateTime().date();
    // From 1 February 2024, one month more and one day less gives 29 February; only if that is the
    // final date is the period taken as a whole month. A period of two months or one that starts
    // on the 2nd goes by its notes.
    if (inicio.isValid() && inicio.day() == 1 && inicio.addMonths(1).addDays(-1) == fin)
        operacion = fin;
    else {
        QStringList notas; // the provisional invoice's notes (GetNumerosAlbaran)
        for (const QVariantMap &nota :
             tablaLineas.isEmpty()
                 ? bd::Filas(
                       QStringLiteral("SELECT DISTINCT NumeroAlbaran FROM LALBARAN WHERE NumeroFacturaProvisional = ?"),
                       {NumeroFactura})
                 : bd::Filas(QStringLiteral("SELECT DISTINCT NumeroAlbaran FROM ") + tablaLineas +
                                 QStringLiteral(" WHERE NumeroFactura = ? OR NumeroFacturaProvisional = ?"),
                             {NumeroFactura, NumeroFactura}, ConexionDatabaseGeneral))
            notas << QString::number(nota.value(QStringLiteral("NumeroAlbaran")).toInt());
        // Without notes the list would be an empty IN (), which is not valid SQL. The numbers were
        // converted to int and back, so only digits are joined into the statement.
        if (!notas.isEmpty())
            operacion = bd::Fila(QStringLiteral("SELECT MAX(Fecha) AS Fecha FROM ALBARAN WHERE NumeroAlbaran IN (") +
                                 notas.join(u',') + u')')
                            .value(QStringLiteral("Fecha"))
                            .toDateTime()
                            .date();
    }
    // The earliest date that SQL Server's datetime can hold stands for "unknown". It makes both
    // later comparisons false: the operation is neither on or after 1 October 2024 nor later than
    // the invoice's date.
    if (!operacion.isValid())
        operacion = QDate(1753, 1, 1);

    const QString origen = d.Origen;
    const QString causaNoSujeta = Cadena(factura, "CausaBaseNoSujeta").trimmed();
    // The number from 1 to 3 of the taxable base that is not subject to tax, matched below with
    // the suffix of BaseImponible; 0 means none.
    const int baseNoSujeta = factura.value(QStringLiteral("NBaseNoSujeta")).toInt();
    QStringList L;
    ReglasSerieYCliente(L, d);
    const QString &clave = d.ClaveIdPaisResidencia;
    // For a customer in Spain, or with no country code, only a blank key, 1 or 3 is accepted, and
    // 6 just for "Extracomunitario". Key 2 with country ES is therefore an error.
    if ((d.CodigoPais.isEmpty() || d.CodigoPais == u"ES" || d.CodigoPaisISO == u"ES") && !clave.isEmpty() &&
        clave != u"1" && clave != u"3" && !(clave == u"6" && origen.contains(QLatin1String("Extracomunitario"))))
        L << Linea(Error, Sujeto(QStringLiteral("C.Cliente: "), d.CodigoCliente),
                   QStringLiteral("El campo de ") + Azul(QStringLiteral("Clave de Id en País de Residencia")) +
                       QStringLiteral(" es incorrecto."));
    ReglasIdentificacion(
        L, d, Parametro(QStringLiteral("ModoValidacionFacturas")).contains(QLatin1String("DesbloquearValidacion(CIF)")),
        r);
    if (d.EsFacturaTerceros == u"SI" && d.NumeroFacturaAuxiliar.isEmpty())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe introducir el ") + Azul(QStringLiteral("Número de Factura Auxiliar")) + u'.');
    if ((d.Nombre + d.RazonSocial).trimmed().isEmpty())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe introducir ") + Azul(QStringLiteral("Razón Social, Nombre o ambos")) + u'.');
    ReglaRazonSocialBlanco(L, d);
    // Amounts are read from the invoice's own row, not from the one merged with the customer's
    // data.
    const auto cifra = [&](const QString &Campo) { return Importe(factura.value(Campo)); };
    bool baseSinIVA = false;
    // A base counts when it has an amount, has no VAT and is not the one marked as not subject.
    // With 100 in BaseImponible1 and 0 in ImporteIVA1 the result is true if NBaseNoSujeta is 0,
    // and false if it is 1.
    for (int i = 1; i <= 3; ++i)
        baseSinIVA = baseSinIVA || (!cifra(QStringLiteral("BaseImponible%1").arg(i)).IsZero() &&
                                    cifra(QStringLiteral("ImporteIVA%1").arg(i)).IsZero() && baseNoSujeta != i);
    if (origen == u"Nacional" && d.ClaveTipoFactura != u"R2" && Cadena(factura, "CausaExencion").trimmed().isEmpty() &&
        baseSinIVA) {
        // The date of the operation decides, not that of the invoice. From 1 October 2024 a
        // national invoice at 0% is only warned about; before it, or with the date unknown, the
        // cause of exemption is required.
        if (operacion >= QDate(2024, 10, 1))
            L << Linea(Aviso, d.Sujeto,
                       QStringLiteral("Está emitiendo ") + Azul(QStringLiteral("Factura Nacional con 0% IVA")) +
                           QStringLiteral(" (SUJETA/NO EXENTA)."));
        else
            L << Linea(Error, d.Sujeto,
                       QStringLiteral("Debe introducir la ") + Azul(QStringLiteral("Causa de Exención")) + u'.');
    }
    const QString causaNoSujetaAzul = Azul(QStringLiteral("Causa de la Base No Sujeta"));
    // The cause and the number of the base must come together: this rule catches a base without
    // its cause, and the one for a cause with base 0 catches the reverse.
    if (baseNoSujeta > 0 && causaNoSujeta.isEmpty())
        L << Linea(Error, d.Sujeto, QStringLiteral("Debe introducir la ") + causaNoSujetaAzul + u'.');
    // Independent of the base number, so an invoice with a total of zero, a base marked and no
    // cause gets this line as well as the previous one.
    if (causaNoSujeta.isEmpty() && cifra(QStringLiteral("TotalFactura")).IsZero())
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe introducir la ") + causaNoSujetaAzul +
                       QStringLiteral(" (o evitar que el Total de Factura sea cero)."));
    if (!causaNoSujeta.isEmpty() && baseNoSujeta == 0)
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe seleccionar la ") + Azul(QStringLiteral("Base No Sujeta")) + u'.');
    if (origen == u"Intracomunitario SP" && (causaNoSujeta.isEmpty() || baseNoSujeta == 0))
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Debe seleccionar la ") + Azul(QStringLiteral("Base No Sujeta")) +
                       QStringLiteral(" e introducir la ") + causaNoSujetaAzul + QStringLiteral(" en facturas con ") +
                       Azul(QStringLiteral("Origen Intracomunitario SP")) + u'.');
    // For national invoices the cause "RL" is accepted only when VentanillaUnicaIVA is "SI".
    if (origen == u"Nacional" && baseNoSujeta > 0 && causaNoSujeta == u"RL" &&
        Cadena(factura, "VentanillaUnicaIVA") != u"SI")
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("La ") + causaNoSujetaAzul + QStringLiteral(" en facturas con ") +
                       Azul(QStringLiteral("Origen Nacional")) + QStringLiteral(" no debe ser ") +
                       Azul(QStringLiteral("RL")) + u'.');
    bool conImpuestos = false;
    // One amount of VAT or surcharge other than zero in the three groups is enough. Each is tested
    // by itself instead of in a sum, so amounts of opposite sign cannot cancel out.
    for (int i = 1; i <= 3; ++i)
        conImpuestos = conImpuestos || !cifra(QStringLiteral("ImporteIVA%1").arg(i)).IsZero() ||
                       !cifra(QStringLiteral("ImporteRgo%1").arg(i)).IsZero();
    if ((origen == u"Inversion SP" || origen == u"Intracomunitario SP" ||
         origen.contains(QLatin1String("Extracomunitario"))) &&
        conImpuestos)
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("Una factura de origen Inversión SP o Extracomunitario no puede llevar IVA (ni "
                                  "Recargo de Equivalencia)."));
    ReglasSimplificadas(L, d);
    // Chained TicketBAI invoices take the date of their issue.
    QDate fecha = factura.value(QStringLiteral("Fecha")).toDateTime().date();
    // A blank value is read as "NO", so only an explicit "SI" keeps a third-party invoice from
    // taking the server's date below.
    const QString terceros = d.EsFacturaTerceros.isEmpty() ? QStringLiteral("NO") : d.EsFacturaTerceros;
    // The hook is tested before it is called because it may not be installed. When the conditions
    // hold, the server's date replaces the stored one just for the comparison below; the invoice
    // is not changed. The format must match the text GetServerDateTime returns, or the date is
    // invalid and the comparison is skipped.
    if (r.TieneTicketBAI == u"SI" && GanchosTributarios().EsSerieFacturaEncadenada &&
        GanchosTributarios().EsSerieFacturaEncadenada(d.Funcion) && terceros != u"SI" &&
        d.Funcion != u"Facturas Art.17 TBAI")
        fecha = QDate::fromString(ModuloDatos->GetServerDateTime(QStringLiteral("Date")), QStringLiteral("dd/MM/yyyy"));
    // An operation on the same day as the invoice is allowed; only a later one is an error. An
    // invoice without a valid date is not compared, and series with this function are exempt.
    if (d.Funcion != u"Facturas Clave R.Especial 15" && fecha.isValid() && operacion > fecha)
        L << Linea(Error, d.Sujeto,
                   QStringLiteral("La ") + Azul(QStringLiteral("Fecha de Operación")) +
                       QStringLiteral(" no puede ser posterior a la Fecha de Factura."));
    return TextoLineas(L);
}

} // namespace qvn
