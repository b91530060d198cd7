/*
 * Turns a message template into an outbound EDI file. CargarPlantillaEDI sorts the template's
 * lines into sections, ProcesarSeccionEDI sends one section's lines through EmitirLineaEDI, which
 * counts each line and then expands its references through the resolver, and GrabarFicheroEDI
 * encodes and saves the accumulated lines and logs them. The template must be loaded before a
 * section is processed, and the caller decides which sections run, in what order and how often.
 * Counters and hierarchy levels are public state that advances as lines are emitted. The free
 * functions supply values for the resolver: numbers, dates, company and customer fields, units and
 * mailboxes.
 */
#include "PlantillaEDI.h"

#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Formatting.h>

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace qvn {

namespace {

// How one kind of engine reads and counts a template.
struct TVarianteMotorEDI
{
    QList<std::pair<QString, QString>> Cabeceras; // header line, section it opens
    QStringList SinContar;                        // a line beginning so does not advance the segment counter
    // False only in the VDA row, which counts its records by type instead.
    bool CuentaSegmentos = true;
    bool CuentaRegistrosVDA = false;
    bool CuentaJerarquiaX12 = false;
    bool CuentaSistema = false; // "[SISTEMA]" lines are counted, though never written
};

// The enumerator's value is the index into variantes, so the rows must stay in the order of
// TMotorEDI and a new enumerator needs its row at the same position. Flags a row leaves out keep
// the defaults of the struct.
const TVarianteMotorEDI &VarianteMotorEDI(TMotorEDI Motor)
{
    using P = std::pair<QString, QString>;
    // Two header spellings, "[LINEA]" and "[LINEAS]", open the same section LINEAS here; the form
    // list further down accepts only the first.
    static const QList<P> pedido{P{"[SISTEMA]", "SISTEMA"}, P{"[CABECERA]", "CABECERA"}, P{"[LINEA]", "LINEAS"},
                                 P{"[LINEAS]", "LINEAS"}, P{"[PIE]", "PIE"}};
    static const QList<P> albaran{P{"[SISTEMA]", "SISTEMA"},
                                  P{"[CABECERA]", "CABECERA"},
                                  P{"[LINEAS_CABECERA]", "LINEAS_CABECERA"},
                                  P{"[LINEAS_LINEAS]", "LINEAS_LINEAS"},
                                  P{"[LINEAS_PIE]", "LINEAS_PIE"},
                                  P{"[LINEAS_CONTENEDOR]", "LINEAS_CONTENEDOR"},
                                  P{"[PIE]", "PIE"}};
    static const QList<P> formulario{P{"[SISTEMA]", "SISTEMA"}, P{"[CABECERA]", "CABECERA"}, P{"[LINEA]", "LINEAS"},
                                     P{"[PIE]", "PIE"}};
    static const QStringList edifact{"UNA", "UNT", "UNZ"};
    static const QStringList x12{"ISA*", "GS*", "GE*", "IEA*"};
    static const TVarianteMotorEDI variantes[] = {
        {pedido, edifact},
        {pedido, edifact + x12},
        {albaran, {"UNA", "UNB", "UNT", "UNZ"}},
        {albaran, x12, true, false, true},
        {albaran, {}, false, true},
        {formulario, edifact, true, false, false, true},
    };
    return variantes[static_cast<int>(Motor)];
}

} // namespace

Decimal DecimalEDI(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal(0));
}

TDateTime FechaEDI(const QVariant &Valor)
{
    return Valor.isNull() ? TDateTime() : TDateTime::FromQDateTime(Valor.toDateTime());
}

QString NumeroPuntoEDI(const QVariant &Valor, const QString &Opcion)
{
    // Every comma is replaced, not just the decimal one: "12,50" becomes "12.50".
    return FormatFloat(Opcion, DecimalEDI(Valor)).replace(u',', u'.');
}

QString FechaOpcionEDI(const QVariant &Valor, const QString &Opcion)
{
    return FormatDateTime(Opcion, FechaEDI(Valor));
}

QString CodigoProveedorEDI(const QString &Codigo, const QString &Opcion, bool SinMascaraComoEsta)
{
    bool entero = false;
    // Parsing drops leading zeros, so "0042" reaches the mask as 42, while the paths that return
    // Codigo keep the stored text with its zeros and spaces. An empty code does not parse and
    // comes back empty.
    const qint64 numero = Codigo.trimmed().toLongLong(&entero);
    if (!entero || (Opcion.isEmpty() && SinMascaraComoEsta))
        return Codigo;
    return Opcion.isEmpty() ? QString() : Format(Opcion, numero);
}

// The company's fields are looked up first, so an entry of Campos with one of those names is never
// reached. A known field whose column is missing or null gives an empty string, which differs from
// nullopt, the sign that the caller must resolve the name itself.
std::optional<QString> ValorTextoEDI(const QString &Nombre, std::span<const TCampoTextoEDI> Campos,
                                     const TFilasCampoEDI &Filas)
{
    // Names and addresses as an EDIFACT element holds them, codes and the telephone whole.
    static const struct
    {
        const char *Campo, *Columna;
        bool Corta35;
    } empresa[] = {
        {"CIFProveedor", "CIF", false},
        {"NombreProveedor", "RazonSocial", true},
        {"RazonSocialProveedor", "RazonSocial", true},
        {"CodigoPostalProveedor", "CodigoPostal", false},
        {"DireccionProveedor", "Direccion", true},
        {"PoblacionProveedor", "Poblacion", true},
        {"ProvinciaProveedor", "Provincia", true},
        {"TelefonoProveedor", "Telefono", false},
    };
    for (const auto &campo : empresa)
        if (Nombre == QLatin1String(campo.Campo)) {
            const QString texto = ModuloDatos->CampoParamGenerales(QString::fromLatin1(campo.Columna));
            return campo.Corta35 ? texto.left(35) : texto;
        }
    // The first entry with the name wins. A 40-character name with Corta35 keeps its first 35
    // characters.
    for (const TCampoTextoEDI &campo : Campos) {
        if (Nombre != QLatin1String(campo.Nombre))
            continue;
        const QVariantMap &fila = campo.Origen == TOrigenCampoEDI::Cliente   ? Filas.Cliente
                                  : campo.Origen == TOrigenCampoEDI::Albaran ? Filas.Albaran
                                                                             : Filas.Documento;
        const QString texto = fila.value(QString::fromLatin1(campo.Columna)).toString();
        return campo.Corta35 ? texto.left(35) : texto;
    }
    return std::nullopt;
}

QString UnidadMedidaEDI(const QString &Articulo, bool Alternativa)
{
    const QVariantMap articulo = bd::Fila(
        QStringLiteral("SELECT UnidadMedida, UnidadAlternativaVenta FROM ARTICULO WHERE Codigo = ?"), {Articulo});
    QString unidad = articulo.value(QStringLiteral("UnidadAlternativaVenta")).toString();
    // The alternative unit survives only if the caller asks for it, the company parameter is
    // exactly "SI" and the article has one; otherwise the base unit replaces it.
    if (!Alternativa || ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltVenta")) != QLatin1String("SI") ||
        unidad.isEmpty())
        unidad = articulo.value(QStringLiteral("UnidadMedida")).toString();
    unidad = unidad.toUpper();
    if (QStringList{"K", "KG", "KIL", "KGM"}.contains(unidad))
        return QStringLiteral("KGM");
    if (QStringList{"L", "LT", "LIT", "LTR"}.contains(unidad))
        return QStringLiteral("LTR");
    // Whatever is neither a kilogram nor a litre spelling, an empty unit included, counts as
    // pieces.
    return QStringLiteral("PCE");
}

QString BuzonEnvioEDI(const QVariantMap &Documento, const QVariantMap &Cliente)
{
    // The document's own delivery address is tried before address "1"; an empty operational point
    // counts as not found and moves on to the next.
    for (const QString &direccion :
         {Documento.value(QStringLiteral("CodigoDireccionEnvio")).toString(), QStringLiteral("1")}) {
        const QString punto =
            bd::Valor(QStringLiteral("SELECT PuntoOperacional FROM DIRCCION WHERE CodigoCliente = ? AND Tipo = 'Envio' "
                                     "AND CodigoDireccion = ?"),
                      {Documento.value(QStringLiteral("CodigoCliente")).toString(), direccion})
                .toString();
        if (!punto.isEmpty())
            return punto;
    }
    return ValorParametro(QStringLiteral("NumeroBuzonPVA"),
                          Cliente.value(QStringLiteral("CadenaConexionEDI")).toString());
}

// Looks for an earlier file by name in the folder set for this kind of message. True means one was
// found and the user has been told, so the caller only has to stop. A message kind without a
// folder column, or an empty folder setting, gives false.
bool TMDOdette::FicheroEDIPreviamenteGenerado(const QString &NormaMensaje, int NumeroDocumento)
{
    QString campo;
    if (NormaMensaje == QLatin1String("ORDRSP"))
        campo = QStringLiteral("UbicacionORDRSP");
    else if (NormaMensaje == QLatin1String("AVIEXP") || NormaMensaje == QLatin1String("DESADV") ||
             NormaMensaje == QLatin1String("VDA 4913"))
        campo = QStringLiteral("UbicacionAVIEXP");
    else if (NormaMensaje == QLatin1String("INVOIC"))
        campo = QStringLiteral("UbicacionINVOIC");
    if (campo.isEmpty())
        return false;
    // A column name cannot be a bound parameter, so it is put into the text; it can only be one of
    // the three literals above.
    const QString carpeta =
        bd::Valor(QStringLiteral("SELECT TOP 1 %1 FROM PARAODET").arg(campo), {}, bd::SiHayTabla()).toString();
    if (carpeta.isEmpty())
        return false;
    // The closing underscore keeps numbers apart: document 12 looks for "INVOIC_12_", which
    // "INVOIC_123_" does not contain. Both sides are in upper case, so the case of the file name
    // does not matter, and the pattern may stand anywhere in it.
    const QString patron = (NormaMensaje + u'_' + QString::number(NumeroDocumento) + u'_').toUpper();
    for (const QString &archivo : ListaArchivos(carpeta))
        if (archivo.toUpper().contains(patron)) {
            MensajeAviso(QStringLiteral("¡No se genera mensaje EDI ya que ha sido generado anteriormente!"));
            return true;
        }
    return false;
}

TPlantillaEDI::TPlantillaEDI(TMotorEDI Motor, TResolverCampoEDI Resolver)
    : motor_(Motor), resolver_(std::move(Resolver))
{}

void TPlantillaEDI::CargarPlantillaEDI(const QString &Texto)
{
    const TVarianteMotorEDI &variante = VarianteMotorEDI(motor_);
    // Only the sections are replaced; lines already emitted and the counters stay as they are.
    secciones_.clear();
    QString actual;
    QString texto = Texto;
    // All line breaks become a single "\n" first, CR LF before lone CR, or each CR LF would turn
    // into two breaks and add empty lines.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lineas = texto.split(u'\n');
    // A final line break ends the last line; it opens no empty line after it.
    const qsizetype cuantas = texto.endsWith(u'\n') ? lineas.size() - 1 : lineas.size();
    for (qsizetype i = 0; i < cuantas; ++i) {
        const QString &linea = lineas[i];
        if (linea.startsWith(QLatin1String("//")))
            continue;
        if (linea.startsWith(u'[')) {
            // The header must match the whole line, case and trailing spaces included. A bracket
            // line that matches none leaves the current section open, so the lines after it still
            // go there.
            for (const auto &[cabecera, seccion] : variante.Cabeceras)
                if (linea == cabecera)
                    actual = seccion;
            continue;
        }
        // An empty line inside a section is kept, and is later emitted like any other.
        if (!actual.isEmpty())
            secciones_[actual] << linea;
    }
}

const QStringList &TPlantillaEDI::Seccion(const QString &Nombre) const
{
    // Shared empty list, so that an unknown name can also return a reference and the lookup adds
    // no entry to the hash. A reference to a real section holds until the template is loaded
    // again.
    static const QStringList vacia;
    const auto it = secciones_.constFind(Nombre);
    return it == secciones_.cend() ? vacia : *it;
}

void TPlantillaEDI::ProcesarSeccionEDI(const QString &Seccion)
{
    const bool sistema = Seccion == QLatin1String("SISTEMA");
    if (sistema && !VarianteMotorEDI(motor_).CuentaSistema)
        return;
    // SISTEMA lines go through the normal path so that the counters advance, and the message is
    // then cut back to this length. Three countable lines raise NumeroSegmentos by 3 and leave the
    // message as it was.
    const qsizetype escritas = mensaje_.size();
    for (const QString &linea : this->Seccion(Seccion))
        EmitirLineaEDI(linea);
    if (sistema)
        mensaje_.resize(escritas);
}

void TPlantillaEDI::PonerContadoresACero()
{
    // Neither the sections nor the lines already in the message are touched, so a message started
    // before this call goes on growing.
    NumeroSegmentos = 0;
    NumeroLineas = 0;
    RegistrosVDA.fill(0);
    Niveles = {};
}

void TPlantillaEDI::NivelX12(const QString &Linea)
{
    TNivelesEDI &n = Niveles;
    const int nivel = ++n.Nivel;
    // In "HL*1**S" the pieces are "HL", "1", "" and "S", so index 3 is the code; a shorter line
    // gives an empty code.
    const QString codigo = Linea.split(u'*').value(3);
    if (codigo == QLatin1String("S")) {
        n.Envio = nivel;
        n.Padre = 0;
    } else if (codigo == QLatin1String("O")) {
        n.Pedido = nivel;
        n.Padre = n.Envio;
    } else if (codigo == QLatin1String("T")) {
        n.Contenedor = nivel;
        n.Padre = n.Pedido;
    } else if (codigo == QLatin1String("P")) {
        n.Paquete = nivel;
        // Packages hang from the container when one has been opened, else straight from the order.
        n.Padre = n.Contenedor > 0 ? n.Contenedor : n.Pedido;
    } else if (codigo == QLatin1String("I")) {
        n.Padre = n.Paquete;
    }
}

void TPlantillaEDI::EmitirLineaEDI(const QString &Linea)
{
    if (Linea.startsWith(QLatin1String("//")))
        return;
    const TVarianteMotorEDI &variante = VarianteMotorEDI(motor_);
    // Prefixes are compared with the line as written in the template, before its references are
    // replaced.
    if (variante.CuentaSegmentos && std::none_of(variante.SinContar.cbegin(), variante.SinContar.cend(),
                                                 [&](const QString &p) { return Linea.startsWith(p); }))
        ++NumeroSegmentos;
    if (variante.CuentaRegistrosVDA && Linea.size() >= 3 && Linea.startsWith(QLatin1String("71"))) {
        // A record "712" adds to RegistrosVDA[1]. digitValue gives -1 for a non-digit, and that
        // and 0 are skipped, so the index stays within 0 to 8.
        const int tipo = Linea.at(2).digitValue();
        if (tipo >= 1)
            ++RegistrosVDA[tipo - 1];
    }
    if (variante.CuentaJerarquiaX12 && Linea.startsWith(QLatin1String("HL*")))
        NivelX12(Linea);
    // Expansion comes after all counting, so a resolver that reads NumeroSegmentos or Niveles sees
    // values that already include this line.
    mensaje_ << ExpandirLineaEDI(Linea);
}

// Cuts the line at each "}", so a piece is literal text followed by at most one reference.
// "NAD+{Nombre;Op}+X" gives "NAD+{Nombre;Op" and "+X": the first yields "NAD+" and the resolver's
// text for Nombre with option Op, the second is copied.
QString TPlantillaEDI::ExpandirLineaEDI(const QString &Linea) const
{
    QString linea = Linea;
    // Both spellings of a reference become braces first, so the splitting below knows only one
    // form.
    linea.replace(QLatin1String("<C>"), QLatin1String("{")).replace(QLatin1String("<c>"), QLatin1String("{"));
    linea.replace(QLatin1String("</C>"), QLatin1String("}")).replace(QLatin1String("</c>"), QLatin1String("}"));
    QString resultado;
    for (const QString &pieza : linea.split(u'}')) {
        // A line ending in "}" leaves an empty last piece, which ends the loop here.
        if (pieza.isEmpty())
            break;
        const QStringList partes = pieza.split(u'{');
        resultado += partes.at(0);
        if (partes.size() < 2) {
            // A piece without a reference still calls the resolver, with an empty name and option,
            // and appends what it returns; resolvers must be ready for that call.
            resultado += resolver_({}, {});
            continue;
        }
        const QStringList referencia = partes.at(1).split(u';');
        QString opcion = referencia.value(1);
        // A ";" separates name from option, so an option that needs one writes "|" instead:
        // "{Total;0.00|-0.00}" passes "0.00;-0.00".
        resultado += resolver_(referencia.at(0), opcion.replace(u'|', u';'));
    }
    return resultado;
}

QString TPlantillaEDI::GrabarFicheroEDI(const QString &PathArchivo, bool IncluirCRLF, const QString &TipoDocumento,
                                        int NumeroDocumento) const
{
    static const QString errorGrabar = QStringLiteral("Error: ¡No ha sido posible grabar el fichero!");
    QStringList lineas = mensaje_;
    // Joining and then removing every CR LF also takes out those that came inside an expanded
    // value. "UNB" and "BGM" become "UNBBGM", and the loop below adds the single closing CR LF.
    if (!IncluirCRLF && !lineas.isEmpty())
        lineas = QStringList{lineas.join(QLatin1String("\r\n")).remove(QLatin1String("\r\n"))};
    QString texto;
    for (const QString &linea : lineas)
        texto += linea + QLatin1String("\r\n");
    // A character the code page lacks refuses the file instead of becoming "?".
    QByteArray bytes;
    QString ausente;
    if (!TryEncodeWindows1252(texto, bytes, ausente))
        return errorGrabar +
               QStringLiteral(" Motivo: el carácter \"%1\" no existe en la página de códigos Windows-1252")
                   .arg(ausente);
    // The file takes its name only once written whole and logged.
    QSaveFile archivo(PathArchivo);
    // Without this fallback, open fails when no temporary file can be made in the folder, rather
    // than writing over the target directly. Until commit, leaving the function discards the
    // temporary file.
    archivo.setDirectWriteFallback(false);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size())
        return errorGrabar;
    try {
        TTransaccion transaccion;
        // With no rows MAX is null, which reads as 0, so the first Id is 1.
        const int id = bd::Valor(QStringLiteral("SELECT MAX(Id) FROM LOGEDI")).toInt() + 1;
        const TDateTime ahora = Now();
        bd::Ejecutar(
            QStringLiteral("INSERT INTO LOGEDI (Id, TipoDocumento, NumeroDocumento, Situacion, Fecha, Hora) "
                           "VALUES (?, ?, ?, 'Generado', ?, ?)"),
            {id, TipoDocumento, QString::number(NumeroDocumento), DateOf(ahora).ToQDateTime(), ahora.ToQDateTime()});
        // The row is inserted first and the file renamed next, with the transaction closed last. A
        // failed insert therefore leaves no file under the final name, and a failed rename returns
        // before Finalizar.
        if (!archivo.commit())
            return errorGrabar;
        if (!transaccion.Finalizar()) {
            // The file already has its final name here, so it is deleted to match the log row that
            // was not confirmed.
            QFile::remove(PathArchivo);
            return errorGrabar;
        }
    } catch (const std::exception &) {
        return errorGrabar;
    }
    return {};
}

} // namespace qvn
