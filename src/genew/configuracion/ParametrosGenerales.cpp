/*
 * Supplies the rules behind a general parameters row: its default values, its numeric templates,
 * and the mail and assistant records kept as Name=Value text. Each record is described once, by a
 * static TRegistroINIParametros holding default lines, pick lists and secret keys;
 * RegistroINIConClaves merges the stored text into those defaults, and ErroresCorreoParametros
 * reads the edited text against the same description. EnmascararSecretos goes before editing and
 * RestaurarSecretos after it, with the text stored before the edit, so that text must still be at
 * hand when the edit ends. The functions keep no state besides those constant records.
 */
#include "ParametrosGenerales.h"

#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Textos.h>

#include <QMap>
#include <QRegularExpression>

namespace qvn {

namespace {

// The five default template lines and the fallback of PlantillaNumericaEstandar both start from
// this mask, so a change here moves them together.
const QString kMascaraEstandar = QStringLiteral("#,###.##");

// No CR LF follows the last line. An empty string in the list becomes an empty line, which the
// default mail text uses to separate its paragraphs.
QString Lineas(std::initializer_list<const char *> Textos)
{
    QStringList lineas;
    for (const char *texto : Textos)
        lineas.append(QString::fromUtf8(texto));
    return lineas.join(CRLF);
}

// Takes the text by value because remove() edits in place. Spaces and tabs go, other white space
// stays.
QString SinBlancos(QString Texto)
{
    return Texto.remove(u' ').remove(u'\t');
}

// The value of each Name=Value line of a record, by name.
QMap<QString, QString> ValoresRegistroINI(const QString &Registro)
{
    QMap<QString, QString> valores;
    for (const QString &linea : LineasDeTexto(Registro)) {
        // The first "=" splits the line, so a value may hold more of them: "Clave=a=b" gives "a=b"
        // under "Clave".
        const qsizetype igual = linea.indexOf(u'=');
        // Drops lines without "=" and lines that begin with it, which have no name. When a name is
        // repeated, insert() replaces the value and the last line wins.
        if (igual > 0)
            valores.insert(linea.left(igual).trimmed(), linea.mid(igual + 1).trimmed());
    }
    return valores;
}

// One address: a name, "@" and a domain, without blanks or list separators.
bool EsDireccionCorreoSMTP(const QString &Direccion)
{
    // Anchored at both ends, so exactly one "@" may appear. The domain needs no dot: "a@b" passes,
    // while "a@b@c" and "a b@c" do not.
    static const QRegularExpression forma(QStringLiteral("^[^@\\s;,]+@[^@\\s;,]+$"));
    return forma.match(Direccion).hasMatch();
}

} // namespace

QString PlantillasNumericasDefecto()
{
    // Each entry is the comma list of words of one template, and its position gives the template's
    // number. Adjacent literals without a comma between them are a single entry.
    const char *campos[] = {
        "Cantidad,Peso,Volumen,Stock,PuntoPedido,LoteMinimo,LoteOptimo,Masa,Plazo,Tiempo,Horas,Dias,Bultos,Piezas,"
        "Disponible",
        "Precio,Tarifa",
        "Importe,Seguros,Fletes,Comision,Portes,Riesgo,Base,Valor,Coste,Costo,Saldo,Beneficio,Presupuesto,Impuesto",
        "Porcentaje,Dto,Descuento,Rgo,Recargo",
        "Coeficiente,Factor,Redondeo,Cambio",
    };
    QStringList lineas;
    // The bound must equal the number of entries in campos. For i = 1 the line is
    // "PlantillaNumerica2=#,###.## Precio,Tarifa".
    for (int i = 0; i < 5; ++i)
        lineas.append(QStringLiteral("PlantillaNumerica") + QString::number(i + 1) + u'=' +
                      LineaPlantillaNumerica(kMascaraEstandar, QString::fromLatin1(campos[i])));
    return lineas.join(CRLF);
}

QList<QPair<QString, QVariant>> ValoresDefectoParamGenerales(const QString &PlantillaNumerica)
{
    // Columns with a value of their own come first; those that share "SI", "NO" or 1 are appended
    // by the loops below. The invalid QVariant gives its column no value, and the numbers are
    // stored as int, not as text.
    QList<QPair<QString, QVariant>> valores{
        {QStringLiteral("IdRegistro"), 1},
        {QStringLiteral("MargenIzquierdoImpresora"), QVariant()},
        {QStringLiteral("TipoCombinacionTramas"), QStringLiteral("Standard")},
        {QStringLiteral("CaracterSeparadorASCII"), QStringLiteral("@")},
        {QStringLiteral("SolicitarDialogoImpresora"), QStringLiteral("SI")},
        {QStringLiteral("FmtVisualizacionPrevia"), QStringLiteral("Normal")},
        {QStringLiteral("TipoPortesVenta"), QStringLiteral("Debidos")},
        {QStringLiteral("PortesPagadosDesdeVenta"), 0},
        {QStringLiteral("ControlImpresionGeneral"), QStringLiteral("Ninguno")},
        {QStringLiteral("TipoLetraListados"), QStringLiteral("Por Defecto")},
        {QStringLiteral("FCompresionListados"), 1},
        {QStringLiteral("FCompresionTLetraListados"), 1},
        {QStringLiteral("PlantillaNumericaStd"),
         PlantillaNumerica.isEmpty() ? QStringLiteral("Ninguna") : PlantillaNumerica},
        {QStringLiteral("Idiomas"), Lineas({"Castellano", "Frances", "Ingles", "Italiano", "Portugues", "Aleman",
                                            "Catalan", "Euskera", "Gallego"})},
        {QStringLiteral("PerfilesCategoriasGA"),
         Lineas({"Articulo=Familia", "Cliente=Zona,Sector,Segmento", "Proveedor=Zona,Sector,Segmento",
                 "Cuenta=Zona,Sector,Segmento", "ParteF=ParteFabricacion", "Proceso=Planificacion"})},
        {QStringLiteral("TextoEMailEnvioDocs"),
         Lineas({"Adjunto le remitimos Nuestro Documento de $TipoDocumento$ N.$NumeroDocumento$", "", "$FirmaEmpresa$",
                 "", "$InformacionVerificacionFirma$", "", "$PublicidadQVN$"})},
        {QStringLiteral("ModoMargenBeneficio"), QStringLiteral("Simple")},
        {QStringLiteral("PlantillaNumericaExt"), PlantillasNumericasDefecto()},
    };
    for (const char *campo :
         {"DtosCascadaVenta", "IncorporarDAmpliadaVenta", "DtosCascadaCompra", "IncorporarDAmpliadaCompra"})
        valores.append({QString::fromLatin1(campo), QStringLiteral("SI")});
    for (const char *campo :
         {"IncluirPortesEnDtosVenta", "IVARgoFinanciacionVenta", "CantidadUdAltVenta", "IVARgoFinanciacionCompra",
          "CantidadUdAltCompra", "UdAltVentaEnPedido", "IntrastatActivado"})
        valores.append({QString::fromLatin1(campo), QStringLiteral("NO")});
    for (const char *campo :
         {"TipoIVAPortesVenta", "NumeroDtosLineaVenta", "TipoIVAPortesCompra", "NumeroDtosLineaCompra"})
        valores.append({QString::fromLatin1(campo), 1});
    return valores;
}

QString LineaPlantillaNumerica(const QString &Mascara, const QString &Campos)
{
    // Blanks are removed from both parts first, so the one blank left separates mask from words:
    // "#, ###.##" with "Precio, Tarifa" gives "#,###.## Precio,Tarifa".
    return SinBlancos(Mascara) + u' ' + SinBlancos(Campos);
}

QString PlantillaNumericaEstandar(const QString &PlantillaNumericaStd)
{
    // An empty column means the standard mask, while "Ninguna" means no mask and gives an empty
    // text. ValoresDefectoParamGenerales makes the opposite step, writing "Ninguna" for an empty
    // mask.
    if (PlantillaNumericaStd.isEmpty())
        return kMascaraEstandar;
    return PlantillaNumericaStd == u"Ninguna" ? QString() : PlantillaNumericaStd;
}

QString ErrorResolucionImpresosPDF(const QVariant &Resolucion)
{
    // toInt() gives 0 for a null or non-numeric value, and 0 passes as no resolution set. So 71
    // gets the warning, while 72, 0 and a null value do not.
    const int valor = Resolucion.toInt();
    return valor > 0 && valor < 72 ? QStringLiteral("¡La Resolución de Impresos en PDF no puede ser menor que 72!")
                                   : QString();
}

const TRegistroINIParametros &RegistroCorreoParametros()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The initialisers go by position: column, default lines, pick lists, secret keys. Keys ending
    // in "(Masivo)" form the second group that ErroresCorreoParametros checks apart; a new bulk
    // key needs that exact ending.
    static const TRegistroINIParametros registro{
        QStringLiteral("CfgCorreoElectronico"),
        Lineas({"ClienteSMTP=Por Defecto", "ServidorSMTP=", "CodigoUsuarioSMTP=", "ClaveAccesoSMTP=", "PuertoSSL=",
                "NivelSeguridad=", "CuentaFromSMTP=", "CuentaSMTPCopiasDocumentos=", "SolicitarConfirmacionEntrega=NO",
                "SolicitarConfirmacionLectura=NO", "ClienteSMTP(Masivo)=Indy",
                "ServidorSMTP(Masivo)=", "CodigoUsuarioSMTP(Masivo)=", "ClaveAccesoSMTP(Masivo)=", "PuertoSSL(Masivo)=",
                "NivelSeguridad(Masivo)=", "CuentaFromSMTP(Masivo)=", "CuentaSMTPCopiasDocumentos(Masivo)="}),
        Lineas({"ClienteSMTP=Por Defecto,Indy,Outlook",
                "NivelSeguridad=Auto,SSLv2.0,SSLv2.3,SSLv3.0,TLSv1.0,TLSv1.1,TLSv1.2,Ninguno",
                "SolicitarConfirmacionEntrega=NO,SI", "SolicitarConfirmacionLectura=NO,SI",
                "ClienteSMTP(Masivo)=Por Defecto,Indy,Outlook",
                "NivelSeguridad(Masivo)=Auto,SSLv2.0,SSLv2.3,SSLv3.0,TLSv1.0,TLSv1.1,TLSv1.2,Ninguno"}),
        TModuloDatos::ClavesSecretasCorreo()};
    return registro;
}

const TRegistroINIParametros &RegistroIAGParametros()
{
    // The default LangModel has to be one of the names in the pick list below it, or a new record
    // would start with a value the list does not offer.
    static const TRegistroINIParametros registro{
        QStringLiteral("CfgIAG"), Lineas({"ChatGPTAPIKey=", "LangModel=gpt-6-luna"}),
        Lineas({"LangModel=gpt-5.6-luna,gpt-5.6-terra,gpt-5.6-sol,gpt-6-luna,gpt-6-sol,gpt-6-astra"}),
        ClavesSecretasIAG()};
    return registro;
}

QString RegistroINIConClaves(const TRegistroINIParametros &Registro, const QString &Guardado)
{
    const QMap<QString, QString> guardados = ValoresRegistroINI(Guardado);
    const QMap<QString, QString> defectos = ValoresRegistroINI(Registro.LineasDefecto);
    QStringList lineas;
    // Walks the default text and not the map, because a QMap iterates in key order and the lines
    // would lose the order in which the record declares them.
    for (const QString &linea : LineasDeTexto(Registro.LineasDefecto)) {
        const QString nombre = linea.section(u'=', 0, 0).trimmed();
        // The default is used when the name is missing from the stored text, not when its value is
        // empty: a stored "ClienteSMTP=" stays empty.
        lineas << nombre + u'=' + guardados.value(nombre, defectos.value(nombre));
    }
    // Stored lines whose name the record does not declare are copied whole after the known ones,
    // so saving the merged text does not lose them.
    for (const QString &linea : LineasDeTexto(Guardado))
        if (!linea.trimmed().isEmpty() && !defectos.contains(linea.section(u'=', 0, 0).trimmed()))
            lineas << linea;
    return lineas.join(CRLF);
}

QStringList ErroresCorreoParametros(const QString &Registro)
{
    const QMap<QString, QString> valores = ValoresRegistroINI(Registro);
    const QMap<QString, QString> defectos = ValoresRegistroINI(RegistroCorreoParametros().LineasDefecto);
    const QMap<QString, QString> opciones = ValoresRegistroINI(RegistroCorreoParametros().Opciones);
    QStringList errores;
    for (const bool masivo : {false, true}) {
        const QString sufijo = masivo ? QStringLiteral("(Masivo)") : QString();
        // True when the key belongs to the group of the current turn: keys with the bulk ending on
        // the second turn, the rest on the first.
        const auto delGrupo = [masivo](const QString &Clave) { return Clave.endsWith(u"(Masivo)") == masivo; };
        // The general group is checked in any case. The bulk group counts as in use as soon as one
        // of its keys differs from its default.
        bool enUso = !masivo;
        for (auto d = defectos.cbegin(); d != defectos.cend(); ++d)
            enUso = enUso || (delGrupo(d.key()) && valores.value(d.key(), d.value()) != d.value());
        if (!enUso)
            continue;
        for (auto o = opciones.cbegin(); o != opciones.cend(); ++o) {
            // Read without falling back to the default, so a missing or empty choice passes. The
            // comparison is case-sensitive: "indy" is reported.
            const QString valor = valores.value(o.key());
            if (delGrupo(o.key()) && !valor.isEmpty() && !o.value().split(u',').contains(valor))
                errores << o.key() + QStringLiteral(": \"") + valor + QStringLiteral("\" no es uno de ") + o.value();
        }
        // Adds the group's suffix and falls back to the default, which lets the checks below serve
        // both groups unchanged.
        const auto valor = [&](const char *Clave) {
            const QString nombre = QString::fromLatin1(Clave) + sufijo;
            return valores.value(nombre, defectos.value(nombre));
        };
        // The bulk client defaults to "Indy", so a record that sets only "PuertoSSL(Masivo)=465"
        // puts the bulk group in use and is then told that its server is missing.
        if (valor("ClienteSMTP") == u"Indy" && valor("ServidorSMTP").isEmpty())
            errores << QStringLiteral("ServidorSMTP") + sufijo +
                           QStringLiteral(": falta el servidor por el que envía ClienteSMTP") + sufijo +
                           QStringLiteral("=Indy");
        int puerto = 0;
        // An empty port is accepted as not set. Text that is no number, 0 and 65536 are reported.
        if (!valor("PuertoSSL").isEmpty() && (!TryStrToInt(valor("PuertoSSL"), puerto) || puerto < 1 || puerto > 65535))
            errores << QStringLiteral("PuertoSSL") + sufijo + QStringLiteral(": \"") + valor("PuertoSSL") +
                           QStringLiteral("\" no es un puerto (un número de 1 a 65535)");
        // Both settings may hold several addresses separated by ";". Empty parts are skipped, so a
        // final ";" does no harm, and each address is trimmed before it is tested.
        for (const char *clave : {"CuentaFromSMTP", "CuentaSMTPCopiasDocumentos"})
            for (const QString &direccion : valor(clave).split(u';', Qt::SkipEmptyParts))
                if (!EsDireccionCorreoSMTP(direccion.trimmed()))
                    errores << QString::fromLatin1(clave) + sufijo + QStringLiteral(": \"") + direccion.trimmed() +
                                   QStringLiteral("\" no es una dirección de correo");
    }
    return errores;
}

QString EnmascararSecretos(const QString &Memo, const QStringList &Claves)
{
    QString texto = Memo;
    // An empty secret is left empty, so the editor still shows whether a value has been stored.
    for (const QString &clave : Claves)
        if (!ValorParametro(clave, texto).isEmpty())
            AsignarValorParametro(clave, QString::fromLatin1(MascaraSecreto), texto);
    return texto;
}

QString RestaurarSecretos(const QString &Editado, const QString &Guardado, const QStringList &Claves)
{
    QString texto = Editado;
    // Only a value equal to the mask is replaced by the stored one. A newly typed secret stays as
    // typed and a cleared one stays empty, which is how the user removes it.
    for (const QString &clave : Claves)
        if (ValorParametro(clave, texto) == QLatin1String(MascaraSecreto))
            AsignarValorParametro(clave, ValorParametro(clave, Guardado), texto);
    return texto;
}

} // namespace qvn
