// The Facturae writer: one issued invoice, its customer and administrative
// centres, its note lines and its receipts written as a Facturae document,
// saved where the user chooses, checked against the published schema and
// signed beside it.
#include "MDOdette.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/SentenciasVentas.h>
#include <tax/MDCFactura.h>
#include <tax/MDTicketBAI.h>
#include <tax/ValoresTributarios.h>
#include <warehouse/MDAlmacen.h>

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QVarLengthArray>
#include <deque>
#include <optional>

namespace qvn {

using namespace ventas;

namespace {

// Writes the document straight into one text: each element indented by
// nesting with no line breaks, as the saved document has them; a closing tag
// stands one level left of its opening tag, as in the documents issued so far.
class TEscritorFacturae
{
public:
    // Reserva is only a capacity hint: the text still grows when the document turns out longer, so
    // a low estimate costs extra copies and not correctness.
    TEscritorFacturae(const QString &Inicio, qsizetype Reserva)
    {
        texto_.reserve(Reserva);
        texto_ += Inicio;
    }
    void Abrir(const QString &Elemento, const QString &Atributos = {})
    {
        // The indent is two blanks for each element already open, so the root starts at column 0
        // and its children at column 2. The length counts "<" and ">" plus, when there are
        // attributes, the blank before them. It must match exactly what is copied below, because
        // the room is reserved before any character is written.
        QChar *p = Anadir(abiertos_.size() * 2, 2 + Elemento.size() + (Atributos.isEmpty() ? 0 : 1 + Atributos.size()));
        *p++ = u'<';
        p = Copiar(p, Elemento);
        if (!Atributos.isEmpty()) {
            *p++ = u' ';
            p = Copiar(p, Atributos);
        }
        *p = u'>';
        // The name is stacked after the tag is written; stacking it earlier would indent the
        // element by one level too many.
        abiertos_.append(Elemento);
    }
    void Cerrar()
    {
        // There must be an element open, since last() has no meaning on an empty stack. The
        // reference points into the stack, so the removal has to wait until the closing tag is
        // written.
        const QString &elemento = abiertos_.last();
        // With three elements open, the third was opened at (3 - 1) * 2 = 4 blanks and is closed
        // here at (3 - 2) * 2 = 2. For the root the sum gives -2, which Anadir takes as no indent.
        Etiqueta(Anadir((abiertos_.size() - 2) * 2, 3 + elemento.size()), u"</", elemento);
        abiertos_.removeLast();
    }
    // A value already written as the document needs it.
    void Valor(const QString &Elemento, QStringView Texto)
    {
        // The saved document is one line: breaks inside a value go with those between the elements.
        QString sinSaltos;
        // A copy is made only when there is a break to remove; other values are written straight
        // from the caller's text. Breaks are dropped and not replaced, so "A\nB" comes out as
        // "AB".
        if (Texto.contains(u'\n') || Texto.contains(u'\r')) {
            sinSaltos = Texto.toString();
            // From here Texto is a view of sinSaltos, which is why that string is declared outside
            // the block: it must live until the copy further down.
            Texto = sinSaltos.remove(u'\n').remove(u'\r');
        }
        // The 5 is the marks around the value: "<", ">", "</" and ">". For element X with value v
        // the room is 5 + 2 * 1 + 1 = 8 characters, the length of <X>v</X>. Nothing is escaped
        // here, so callers pass only codes, numbers, dates or text already formatted.
        QChar *p = Anadir(abiertos_.size() * 2, 5 + 2 * Elemento.size() + Texto.size());
        p = Etiqueta(p, u"<", Elemento);
        p = Copiar(p, Texto);
        Etiqueta(p, u"</", Elemento);
    }
    // A text from the database, escaped and cut to what the schema admits.
    void Texto(const QString &Elemento, const QString &Texto, int Maximo = 0)
    {
        // The cut comes before the formatting, so Maximo counts characters of the source text and
        // an escape sequence cannot be split in half. A Maximo of zero means no limit.
        Valor(Elemento, TMDCFactura::FormatearTexto(Maximo > 0 ? Texto.left(Maximo) : Texto));
    }
    void Importe(const QString &Elemento, const Decimal &Importe, int Decimales = 2)
    {
        // Only 4, 6 and 8 decimals are honoured by FormatearNumeroFacturae; any other request is
        // written with 2.
        Valor(Elemento, TMDOdette::FormatearNumeroFacturae(Decimales, Importe));
    }
    void Total(const QString &Elemento, const Decimal &Importe)
    {
        Abrir(Elemento);
        // The parameter hides the method of the same name, hence the explicit this. Amounts
        // wrapped in TotalAmount go out with the default two decimals.
        this->Importe(QStringLiteral("TotalAmount"), Importe);
        Cerrar();
    }
    // The text is moved out, so it can be taken once, when all elements are closed; the writer is
    // of no further use afterwards.
    QString Documento() { return std::move(texto_); }

private:
    // Room for Sangria blanks (none when negative) and Longitud characters after them.
    QChar *Anadir(qsizetype Sangria, qsizetype Longitud)
    {
        // Cerrar relies on this clamp when it closes the root, where its sum is negative.
        Sangria = std::max<qsizetype>(Sangria, 0);
        const qsizetype inicio = texto_.size();
        // resize leaves the new characters without a defined value, so the caller must fill all
        // Longitud of them. It may also move the buffer, so the pointer returned is good only
        // until the next call.
        texto_.resize(inicio + Sangria + Longitud);
        return std::fill_n(texto_.data() + inicio, Sangria, u' ');
    }
    // Returns the place just after the last character copied, which lets the calls be chained.
    static QChar *Copiar(QChar *Destino, QStringView Texto) { return std::copy(Texto.begin(), Texto.end(), Destino); }
    static QChar *Etiqueta(QChar *Destino, QStringView Apertura, QStringView Elemento)
    {
        // Writes the size of Apertura plus the size of Elemento plus one character, the figure
        // that Cerrar and Valor add up when they ask for room.
        Destino = Copiar(Copiar(Destino, Apertura), Elemento);
        *Destino = u'>';
        return Destino + 1;
    }
    QString texto_;
    // Sixteen names fit without a heap allocation. The deepest path written here has eight open at
    // once, from the root down to TaxableBase inside a line's tax.
    QVarLengthArray<QString, 16> abiertos_;
};

QString Fecha(const QVariant &Valor)
{
    // A value that gives no valid date is written as 1899-12-30, so the result is a full date and
    // not an empty string. LineasFacturae depends on that to tell whether it has read a date yet.
    const QDate fecha = tributario::FechaDeValor(Valor);
    return (fecha.isValid() ? fecha : QDate(1899, 12, 30)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString Txt(const QVariantMap &Fila, const char *Columna)
{
    // A column that is missing from the row gives an empty text and no error, so a misspelt name
    // or a changed alias in the SELECT shows up only as an empty element.
    return Fila.value(QString::fromLatin1(Columna)).toString();
}

Decimal Num(const QVariantMap &Fila, const char *Columna)
{
    return Importe(Fila.value(QString::fromLatin1(Columna)));
}

// One line of the invoice, as both line statements select it.
struct TLineaFacturae
{
    // For a works invoice these fields are filled from other columns: NumeroAlbaran holds the
    // invoice number, NumeroRegistro the works code, and SuPedido is empty.
    QString NumeroAlbaran, Descripcion, DescripcionAmpliada, NumeroRegistro, SuPedido;
    int Linea = 0, CodigoMoneda = 0;
    // Dto holds percentages. A works line can have only the first, because its statement returns 0
    // for the other two.
    Decimal Cantidad, Precio, Importe, Dto[3], PorcentajeIVA;
    QString Fecha;
};

// The lines of Sentencia (the columns in the order both statements give them).
std::deque<TLineaFacturae> LineasFacturae(const QString &Sentencia, int NumeroFactura)
{
    std::deque<TLineaFacturae> lineas;
    // fechaLeida and fecha remember the last date converted. Rows arrive grouped by note, so a
    // note of forty lines converts its date once.
    QVariant fechaLeida;
    QString fecha;
    bd::Recorrer(Sentencia, {NumeroFactura}, [&](const sql::Statement &c) {
        TLineaFacturae &l = lineas.emplace_back();
        // Columns are read by position, so the two SELECT lists in LineasDeFacturae must keep the
        // same twenty columns in the same order. Positions 1, 3, 13, 15 and 16 are selected but
        // not read; taking one out would shift those that follow.
        l.NumeroAlbaran = c.Value(0).toString();
        l.Linea = c.Value(2).toInt();
        l.Descripcion = c.Value(4).toString();
        l.DescripcionAmpliada = c.Value(5).toString();
        l.Cantidad = Importe(c.Value(6));
        l.Precio = Importe(c.Value(7));
        l.Importe = Importe(c.Value(8));
        for (int i = 0; i < 3; ++i)
            l.Dto[i] = Importe(c.Value(9 + i));
        l.NumeroRegistro = c.Value(12).toString();
        l.PorcentajeIVA = Importe(c.Value(14));
        // A note's lines share its date.
        if (const QVariant valor = c.Value(17); fecha.isEmpty() || valor != fechaLeida) {
            // fecha is empty only before the first row. That test forces the first conversion even
            // when the first date is null and so equals the initial fechaLeida.
            fechaLeida = valor;
            fecha = Fecha(valor);
        }
        l.Fecha = fecha;
        l.CodigoMoneda = c.Value(18).toInt();
        l.SuPedido = c.Value(19).toString();
    });
    return lineas;
}

// An address: in Spain, or abroad (post code and town together) for a foreign country.
void Direccion(TEscritorFacturae &E, const QString &Direccion, const QString &CodigoPostal, const QString &Poblacion,
               const QString &Provincia, const QString &CodigoISO)
{
    // An empty ISO code becomes ESP, so an address without a country is written as a Spanish one.
    // The seller's address and a centre with no row found both take this path.
    const QString pais = TMDOdette::CodigoPaisFacturae(CodigoISO);
    if (pais == u"ESP") {
        E.Abrir(QStringLiteral("AddressInSpain"));
        E.Texto(QStringLiteral("Address"), Direccion, 80);
        E.Texto(QStringLiteral("PostCode"), CodigoPostal, 5);
        E.Texto(QStringLiteral("Town"), Poblacion, 50);
        E.Texto(QStringLiteral("Province"), Provincia, 20);
    } else {
        E.Abrir(QStringLiteral("OverseasAddress"));
        E.Texto(QStringLiteral("Address"), Direccion, 80);
        // trimmed drops the joining blank when the post code or the town is missing. The limit of
        // 50 applies to both together.
        E.Texto(QStringLiteral("PostCodeAndTown"), (CodigoPostal + u' ' + Poblacion).trimmed(), 50);
        E.Texto(QStringLiteral("Province"), Provincia, 20);
    }
    // Both branches leave their address element open, so the country and the closing tag are
    // shared; the country is the last member in either form.
    E.Valor(QStringLiteral("CountryCode"), pais);
    E.Cerrar();
}

// A party's legal entity or individual, by its person type.
void Persona(TEscritorFacturae &E, const QString &TipoPersona, const QString &Nombre,
             const std::function<void()> &Resto)
{
    if (TipoPersona == u"J") {
        E.Abrir(QStringLiteral("LegalEntity"));
        E.Texto(QStringLiteral("CorporateName"), Nombre, 80);
    } else {
        E.Abrir(QStringLiteral("Individual"));
        E.Texto(QStringLiteral("Name"), Nombre, 40);
        E.Texto(QStringLiteral("FirstSurname"), Nombre, 40);
    }
    // Resto runs while the entity is still open, so what it writes lands inside it, after the
    // name. It must close whatever it opens, or the Cerrar below would close the wrong element.
    Resto();
    E.Cerrar();
}

QString VersionFacturae(bool Esquemav32, bool Esquemav321)
{
    // The first flag that is set wins: 3.2 before 3.2.1, and 3.2.2 when neither is. The flag for
    // 3.2.2 is not consulted here; it travels separately and decides only whether Rectificativa
    // writes the corrected invoice's date.
    return Esquemav32 ? QStringLiteral("3.2") : Esquemav321 ? QStringLiteral("3.2.1") : QStringLiteral("3.2.2");
}

// What a document is written from: the invoice's row, its lines and receipts,
// and what was settled on reading them.
struct TDatosFacturae
{
    int NumeroFactura = 0;
    QVariantMap Factura;
    // Cif is the customer's and CifEmpresa the issuer's. MedioPago is two digits from 01 to 19
    // once the check has passed. FechaRectificada has a value only when Rectificada is not empty.
    QString Version, CifEmpresa, Cif, MedioPago, Rectificada, FechaRectificada;
    // The administrative centres asked for, each with its role code.
    QList<std::pair<QString, QString>> Centros;
    bool Ampliadas = false, Esquemav322 = false;
    // The answer to the last question, where the next one starts.
    QString Respuesta;
    std::deque<TLineaFacturae> Lineas;
    QList<QVariantMap> Cobros;
};

// The invoice's row with its currency, payment and customer (empty when there is none); none when it cannot be read.
std::optional<QVariantMap> FilaFacturae(int NumeroFactura)
{
    try {
        // The LEFT JOINs keep the invoice when its currency, payment form, customer or country has
        // no match; those columns are then empty. The country is matched by its name, not by a
        // code. The aliases are the keys the rest of the code looks up.
        return bd::Fila(
            QStringLiteral("SELECT F.*, M.Abreviatura AS DescripcionMoneda, FP.CodigoPagoFacturae, "
                           "FP.DomiciliacionFactura, CL.Codigo AS CodigoClienteMaestro, CL.Origen AS "
                           "OrigenCliente, CL.Instrucciones, PA.CodigoPaisISO FROM FACTURA F LEFT JOIN MONEDA "
                           "M ON F.CodigoMoneda = M.Codigo LEFT JOIN FPAGO FP ON F.CodigoFPago = FP.Codigo "
                           "LEFT JOIN CLIENTE CL ON F.CodigoCliente = CL.Codigo LEFT JOIN PAIS PA ON F.Pais = "
                           "PA.Nombre WHERE F.NumeroFactura = ?"),
            {NumeroFactura});
    } catch (const std::exception &) {
        // A failed read gives no warning, unlike missing data. The caller sees only that there is
        // no document.
        return std::nullopt;
    }
}

// Both identities and the payment means the document needs; false with the warning shown.
bool IdentidadesYMedioDePago(TDatosFacturae &D)
{
    D.CifEmpresa = ModuloDatos->CampoParamGenerales(QStringLiteral("CIF"));
    if (D.CifEmpresa.isEmpty()) {
        MensajeAviso(QStringLiteral("Debe definir el CIF de su empresa en Parámetros Globales"));
        return false;
    }
    // An invoice number with no row gives an empty map, so it stops here at the latest, with the
    // warning about the customer's CIF.
    D.Cif = Txt(D.Factura, "CIF");
    if (D.Cif.isEmpty()) {
        MensajeAviso(QStringLiteral("El cliente no tiene el CIF definido"));
        return false;
    }
    D.MedioPago = Txt(D.Factura, "CodigoPagoFacturae").left(2);
    bool esNumero = false;
    const int codigoPago = D.MedioPago.toInt(&esNumero);
    // The code must start with two digits between 01 and 19. "01" passes, "19 X" passes as "19",
    // "1" fails for its length and "20" for its value. Pagos compares these two characters as
    // text, so the leading zero matters.
    if (D.MedioPago.size() != 2 || !esNumero || codigoPago < 1 || codigoPago > 19) {
        MensajeAviso(QStringLiteral("El código de Forma de Pago de Factura-e no es un valor válido. Revisa la tabla de "
                                    "Formas de Pago."));
        return false;
    }
    return true;
}

// The rectified invoice's date, from the first number of its reference; false with the warning shown.
bool FechaRectificada(TDatosFacturae &D)
{
    D.Rectificada = Txt(D.Factura, "NumeroFacturaRectificada");
    if (D.Rectificada.isEmpty())
        return true;
    // The reference may list several invoices, each with a note in brackets. "1523(2), 1524" is
    // cut at the comma to "1523(2)", then at the bracket to "1523". Only this first number is
    // looked up.
    const QString primera = D.Rectificada.section(u',', 0, 0).section(u'(', 0, 0).trimmed();
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT Fecha FROM FACTURA WHERE NumeroFactura = ?"), {primera.toLongLong()});
    if (fila.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La factura rectificada ") + primera +
                     QStringLiteral(" no existe en el histórico de facturas!"));
        return false;
    }
    D.FechaRectificada = Fecha(fila.value(QStringLiteral("Fecha")));
    return true;
}

// The lines: the note lines, else the works invoice's.
std::deque<TLineaFacturae> LineasDeFacturae(int NumeroFactura)
{
    // The inner join to ALBARAN leaves out lines whose note has no header, while the left join to
    // ARTICULO keeps lines without an article. The order by note and line is the order of the
    // document and also what makes the date memory in LineasFacturae effective.
    std::deque<TLineaFacturae> lineas = LineasFacturae(
        QStringLiteral("SELECT L.NumeroAlbaran, L.CodigoArticulo, L.Linea, L.Version, L.Descripcion, "
                       "L.DescripcionAmpliada, L.Cantidad, L.Precio, L.Importe, L.Dto1, L.Dto2, L.Dto3, "
                       "L.NumeroRegistro, L.LineaRegistro, L.PorcentajeIVA, L.PorcentajeRgo, A.CodigoEAN, "
                       "AL.Fecha, AL.CodigoMoneda, AL.SuPedido FROM LALBARAN L LEFT JOIN ARTICULO A ON "
                       "L.CodigoArticulo = A.Codigo JOIN ALBARAN AL ON L.NumeroAlbaran = AL.NumeroAlbaran WHERE "
                       "L.NumeroFactura = ? ORDER BY L.NumeroAlbaran, L.Linea"),
        NumeroFactura);
    // The two sources are never mixed: one note line is enough for the works tables not to be
    // read.
    if (!lineas.empty())
        return lineas;
    try {
        // The constants '' and 0 stand where the works tables have no such column, so that each
        // value keeps the position LineasFacturae reads it from.
        return LineasFacturae(
            QStringLiteral("SELECT L.NumeroFactura AS NumeroAlbaran, L.CodigoPartida AS CodigoArticulo, "
                           "L.Linea, '' AS Version, L.Descripcion, L.DescripcionAmpliada, L.Cantidad, "
                           "L.Precio, L.Importe, L.Dto1, 0 AS Dto2, 0 AS Dto3, L.CodigoObra AS "
                           "NumeroRegistro, L.CodigoCapitulo AS LineaRegistro, L.PorcentajeIVA, "
                           "L.PorcentajeRgo, A.CodigoEAN, AL.Fecha, AL.CodigoMoneda, '' AS SuPedido FROM "
                           "LFACTROB L LEFT JOIN ARTICULO A ON L.CodigoPartida = A.Codigo JOIN FACTROB AL "
                           "ON L.NumeroFactura = AL.NumeroFactura WHERE L.NumeroFactura = ? ORDER BY "
                           "L.NumeroFactura, L.Linea"),
            NumeroFactura);
    } catch (const sql::SqlError &error) {
        // Works invoices belong to a module the company may not have.
        if (error.kind() != sql::SqlError::Kind::MissingObject)
            throw;
    }
    // Reached with no lines when the works tables do not exist. The document is still written,
    // with an empty Items element. Any other database error was thrown on to LeerFacturae, which
    // then returns none.
    return lineas;
}

// The receipts; those domiciled at the invoice take their bank's account.
QList<QVariantMap> CobrosDeFacturae(const TDatosFacturae &D)
{
    QList<QVariantMap> cobros = bd::Filas(QStringLiteral("SELECT NumeroOrden, Importe, FechaVencimiento, CodigoIBAN, "
                                                         "CodigoBanco FROM COBRO WHERE NumeroEfecto = ?"),
                                          {D.NumeroFactura});
    // For these invoices the bank's account replaces whatever the receipt had. When the bank is
    // not found the account is overwritten with an empty value, and Pagos will warn about that
    // receipt.
    if (Txt(D.Factura, "DomiciliacionFactura") == u"I")
        for (QVariantMap &cobro : cobros)
            cobro.insert(QStringLiteral("CodigoIBAN"),
                         bd::Fila(QStringLiteral("SELECT CodigoIBAN FROM BANCO WHERE Codigo = ?"),
                                  {cobro.value(QStringLiteral("CodigoBanco"))}, bd::SiHayTabla())
                             .value(QStringLiteral("CodigoIBAN")));
    return cobros;
}

// Reads what the document needs and asks the reading's question; none when
// something is missing (the warning shown) or cannot be read.
std::optional<TDatosFacturae> LeerFacturae(int NumeroFactura, QList<std::pair<QString, QString>> Centros,
                                           const QString &Version, bool Esquemav322)
{
    TDatosFacturae d;
    d.NumeroFactura = NumeroFactura;
    d.Centros = std::move(Centros);
    d.Version = Version;
    d.Esquemav322 = Esquemav322;
    // The row comes first because every later step reads from it: the identities, the corrected
    // invoice, and the way the receipts take their account.
    std::optional<QVariantMap> fila = FilaFacturae(NumeroFactura);
    if (!fila)
        return std::nullopt;
    d.Factura = std::move(*fila);
    // Checked before the question, so the user is not asked about a document that cannot be
    // written.
    if (!IdentidadesYMedioDePago(d))
        return std::nullopt;
    MensajeConfirmacion(QStringLiteral("¿Desea incorporar las descripciones ampliadas?"), QStringLiteral("NO"),
                        d.Respuesta);
    // Only the exact answer "SI" adds the long descriptions; anything else leaves them out. The
    // answer stays in Respuesta and is the starting value for the question in DatosAdicionales.
    d.Ampliadas = d.Respuesta == u"SI";
    if (!FechaRectificada(d))
        return std::nullopt;
    try {
        d.Lineas = LineasDeFacturae(NumeroFactura);
        // Needs Factura and NumeroFactura already in place, since it reads the payment form from
        // one and searches by the other.
        d.Cobros = CobrosDeFacturae(d);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return d;
}

// The document of what LeerFacturae read, one section after another in the
// schema's order; the sections that need it ask the writer's last question
// and warn of a receipt without its account as they are written.
class TDocumentoFacturae
{
public:
    // All totals are taken from the invoice's row as stored and none is added up from the lines.
    // They are fixed here so that the file header, the withheld taxes and the invoice totals use
    // the same figures.
    explicit TDocumentoFacturae(TDatosFacturae Datos)
        : d_(std::move(Datos)),
          // About 1,300 characters a line with its references and discounts, the header's few thousand.
          e_(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
             8192 + qsizetype(d_.Lineas.size()) * 1400),
          base_(Num(d_.Factura, "BaseImponible1") + Num(d_.Factura, "BaseImponible2") +
                Num(d_.Factura, "BaseImponible3")),
          iva_(Num(d_.Factura, "ImporteIVA1") + Num(d_.Factura, "ImporteIVA2") + Num(d_.Factura, "ImporteIVA3")),
          recargo_(Num(d_.Factura, "ImporteRgo1") + Num(d_.Factura, "ImporteRgo2") + Num(d_.Factura, "ImporteRgo3")),
          retenido_(Num(d_.Factura, "ImporteRetencionIRPF")), anticipo_(Num(d_.Factura, "ImporteAnticipo")),
          // The invoice's total carries the withholding, which the format takes off its total.
          total_(Num(d_.Factura, "TotalFactura") - retenido_), moneda_(Txt(d_.Factura, "DescripcionMoneda").toUpper()),
          origen_(Txt(d_.Factura, "OrigenCliente")), referencias_(ReferenciasCliente(Txt(d_.Factura, "Instrucciones")))
    {}

    // To be called once, because the finished text is moved out of the writer. The order of the
    // calls is the order of the elements, which the schema checks, so a section cannot be moved
    // freely.
    QString Escribir()
    {
        // The keys are the three texts VersionFacturae can return. A new version needs an entry
        // here too, or the root would be written with an empty namespace.
        static const QHash<QString, QString> espacios = {
            {QStringLiteral("3.2"), QStringLiteral("http://www.facturae.es/Facturae/2009/v3.2/Facturae")},
            {QStringLiteral("3.2.1"), QStringLiteral("http://www.facturae.es/Facturae/2014/v3.2.1/Facturae")},
            {QStringLiteral("3.2.2"),
             QStringLiteral("http://www.facturae.gob.es/formato/Versiones/Facturaev3_2_2.xml")}};
        // Only the root carries the prefix; the elements inside are written without one.
        e_.Abrir(QStringLiteral("namespace:Facturae"),
                 QStringLiteral("xmlns:namespace2=\"http://uri.etsi.org/01903/v1.2.2#\" "
                                "xmlns:namespace3=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:namespace=\"") +
                     espacios.value(d_.Version) + u'"');
        CabeceraArchivo();
        e_.Abrir(QStringLiteral("Parties"));
        Vendedor();
        Comprador();
        e_.Cerrar();
        e_.Abrir(QStringLiteral("Invoices"));
        e_.Abrir(QStringLiteral("Invoice"));
        CabeceraFactura();
        DatosEmision();
        Impuestos();
        ImpuestosRetenidos();
        Totales();
        Lineas();
        Pagos();
        DatosAdicionales();
        // Three closings, for Invoice, Invoices and the root, matching the three elements still
        // open at this point.
        e_.Cerrar();
        e_.Cerrar();
        e_.Cerrar();
        return e_.Documento();
    }

private:
    // The batch of one invoice: its figures are the invoice's.
    void CabeceraArchivo()
    {
        e_.Abrir(QStringLiteral("FileHeader"));
        e_.Valor(QStringLiteral("SchemaVersion"), d_.Version);
        e_.Valor(QStringLiteral("Modality"), QStringLiteral("I"));
        e_.Valor(QStringLiteral("InvoiceIssuerType"), QStringLiteral("EM"));
        e_.Abrir(QStringLiteral("Batch"));
        // The customer's CIF followed by the invoice number: B00000000 and 1523 give
        // B000000001523.
        e_.Texto(QStringLiteral("BatchIdentifier"), d_.Cif + QString::number(d_.NumeroFactura), 70);
        e_.Valor(QStringLiteral("InvoicesCount"), QStringLiteral("1"));
        e_.Total(QStringLiteral("TotalInvoicesAmount"), total_);
        // These two amounts repeat the ones Totales writes, as the batch holds a single invoice.
        // Changing the sum in one place requires the same change in the other.
        e_.Total(QStringLiteral("TotalOutstandingAmount"), total_ - anticipo_);
        e_.Total(QStringLiteral("TotalExecutableAmount"), total_ - anticipo_);
        e_.Valor(QStringLiteral("InvoiceCurrencyCode"), moneda_);
        e_.Cerrar();
        e_.Cerrar();
    }

    void IdentificacionFiscal(const QString &TipoPersona, const QString &Residencia, const QString &CIF)
    {
        // PersonTypeCode is J for a legal entity and F for an individual. ResidenceTypeCode is R
        // for a resident in Spain, U for the rest of the European Union and E for elsewhere.
        e_.Abrir(QStringLiteral("TaxIdentification"));
        e_.Valor(QStringLiteral("PersonTypeCode"), TipoPersona);
        e_.Valor(QStringLiteral("ResidenceTypeCode"), Residencia);
        e_.Texto(QStringLiteral("TaxIdentificationNumber"), CIF, 30);
        e_.Cerrar();
    }

    // The company, from the global parameters.
    void Vendedor()
    {
        const auto parametro = [](const char *Nombre) {
            return ModuloDatos->CampoParamGenerales(QString::fromLatin1(Nombre));
        };
        const QString tipo = TMDOdette::TipoPersonaFacturae(d_.CifEmpresa);
        e_.Abrir(QStringLiteral("SellerParty"));
        IdentificacionFiscal(tipo, QStringLiteral("R"), d_.CifEmpresa);
        const QString correo = parametro("DirecCorreoElectronico");
        Persona(e_, tipo, parametro("RazonSocial"), [&] {
            // The empty ISO code makes the company's address a Spanish one, in line with the fixed
            // residence R above.
            Direccion(e_, parametro("Direccion"), parametro("CodigoPostal"), parametro("Poblacion"),
                      parametro("Provincia"), QString());
            // The contact goes after the address and inside the entity, because this block runs
            // within Persona. Without a mail address the whole element is left out, so no empty
            // one is written.
            if (!correo.isEmpty()) {
                e_.Abrir(QStringLiteral("ContactDetails"));
                e_.Texto(QStringLiteral("ElectronicMail"), correo, 60);
                e_.Cerrar();
            }
        });
        e_.Cerrar();
    }

    // The customer, resident by its origin, with the administrative centres asked for.
    void Comprador()
    {
        const QString tipo = TMDOdette::TipoPersonaFacturae(d_.Cif);
        // Any other origin counts as resident, including an empty one and "Inversion SP", which
        // matters only later for the legal literal.
        const QString residencia = origen_ == u"Intracomunitario"   ? QStringLiteral("U")
                                   : origen_ == u"Extracomunitario" ? QStringLiteral("E")
                                                                    : QStringLiteral("R");
        e_.Abrir(QStringLiteral("BuyerParty"));
        IdentificacionFiscal(tipo, residencia, d_.Cif);
        // The centres belong between the tax identification and the entity, so they cannot be
        // written from inside the Persona block.
        CentrosAdministrativos();
        const QVariantMap &f = d_.Factura;
        Persona(e_, tipo, Txt(f, "Nombre"), [&] {
            Direccion(e_, Txt(f, "Direccion"), Txt(f, "CodigoPostal"), Txt(f, "Poblacion"), Txt(f, "Provincia"),
                      Txt(f, "CodigoPaisISO"));
        });
        e_.Cerrar();
    }

    void CentrosAdministrativos()
    {
        // With no code given the wrapping element is not opened at all, which avoids an
        // AdministrativeCentres without any centre inside.
        if (std::none_of(d_.Centros.begin(), d_.Centros.end(), [](const auto &c) { return !c.first.isEmpty(); }))
            return;
        e_.Abrir(QStringLiteral("AdministrativeCentres"));
        for (const auto &[codigo, rol] : d_.Centros) {
            if (codigo.isEmpty())
                continue;
            // A centre is identified by the customer's code in CLIENTE together with the centre
            // code. If no row is found the centre is still written with its code and role, and an
            // address that has only empty texts and the country ESP.
            const QVariantMap centro =
                bd::Fila(QStringLiteral("SELECT C.TipoRol, C.Direccion, C.CodigoPostal, C.Poblacion, C.Provincia, "
                                        "PA.CodigoPaisISO FROM CENTRO C LEFT JOIN PAIS PA ON C.Pais = PA.Nombre WHERE "
                                        "C.CodigoCliente = ? AND C.CodigoCentro = ?"),
                         {d_.Factura.value(QStringLiteral("CodigoClienteMaestro")), codigo});
            e_.Abrir(QStringLiteral("AdministrativeCentre"));
            e_.Texto(QStringLiteral("CentreCode"), codigo, 10);
            // The role is the one paired with the code in DocumentoFacturae, not the TipoRol read
            // from the table.
            e_.Valor(QStringLiteral("RoleTypeCode"), rol);
            Direccion(e_, Txt(centro, "Direccion"), Txt(centro, "CodigoPostal"), Txt(centro, "Poblacion"),
                      Txt(centro, "Provincia"), Txt(centro, "CodigoPaisISO"));
            e_.Cerrar();
        }
        e_.Cerrar();
    }

    void CabeceraFactura()
    {
        e_.Abrir(QStringLiteral("InvoiceHeader"));
        e_.Valor(QStringLiteral("InvoiceNumber"), QString::number(d_.NumeroFactura));
        e_.Valor(QStringLiteral("InvoiceDocumentType"), QStringLiteral("FC"));
        // OO marks an original invoice and OR a corrective one. A non-empty reference to a
        // corrected invoice is what makes the difference, here and in the Corrective block below.
        e_.Valor(QStringLiteral("InvoiceClass"),
                 d_.Rectificada.isEmpty() ? QStringLiteral("OO") : QStringLiteral("OR"));
        if (!d_.Rectificada.isEmpty())
            Rectificativa();
        e_.Cerrar();
    }

    // What a corrective invoice corrects: the VAT period of its date by the VAT regime, and how.
    void Rectificativa()
    {
        e_.Abrir(QStringLiteral("Corrective"));
        // The reference goes in as it is stored, list and brackets included, cut to 20 characters;
        // only its date was taken from the first number alone.
        e_.Texto(QStringLiteral("InvoiceNumber"), d_.Rectificada, 20);
        e_.Valor(QStringLiteral("ReasonCode"), QStringLiteral("80"));
        e_.Valor(QStringLiteral("ReasonDescription"), QStringLiteral("Cálculo de cuotas repercutidas"));
        const QDate fecha = tributario::FechaDeValor(d_.Factura.value(QStringLiteral("Fecha")));
        const QString regimen = TMDCFactura::RegimenIva();
        // Under a regime other than the ones tested below, both ends of the period stay at
        // 1899-12-30, the same date Fecha gives for an invalid one.
        QDate inicio(1899, 12, 30), final(1899, 12, 30);
        if (regimen == u"IVA Normal Mensual") {
            inicio = QDate(fecha.year(), fecha.month(), 1);
            // The first of the next month less one day gives the last day for any month length:
            // for February 2024, 1 March less a day is the 29th.
            final = inicio.addMonths(1).addDays(-1);
        } else if (regimen == u"IVA Normal Trimestral" || regimen.isEmpty()) {
            // Integer division finds the first month of the quarter. For August, (8 - 1) / 3 is 2,
            // times 3 plus 1 is 7, so the period runs from 1 July to 30 September. An empty regime
            // counts as quarterly.
            inicio = QDate(fecha.year(), (fecha.month() - 1) / 3 * 3 + 1, 1);
            final = inicio.addMonths(3).addDays(-1);
        }
        e_.Abrir(QStringLiteral("TaxPeriod"));
        e_.Valor(QStringLiteral("StartDate"), inicio.toString(QStringLiteral("yyyy-MM-dd")));
        e_.Valor(QStringLiteral("EndDate"), final.toString(QStringLiteral("yyyy-MM-dd")));
        e_.Cerrar();
        // With any other type, or none, no correction method is written.
        const QString tipo = Txt(d_.Factura, "TipoFacturaRectificativa");
        if (tipo == u"Sustitucion") {
            e_.Valor(QStringLiteral("CorrectionMethod"), QStringLiteral("01"));
            e_.Valor(QStringLiteral("CorrectionMethodDescription"), QStringLiteral("Rectificación íntegra"));
        } else if (tipo == u"Diferencias") {
            e_.Valor(QStringLiteral("CorrectionMethod"), QStringLiteral("02"));
            e_.Valor(QStringLiteral("CorrectionMethodDescription"), QStringLiteral("Rectificación por diferencias"));
        }
        // FechaRectificada was read and formatted before the document was begun. This is the one
        // place where the 3.2.2 flag, and not the version text, decides.
        if (d_.Esquemav322)
            e_.Valor(QStringLiteral("InvoiceIssueDate"), d_.FechaRectificada);
        e_.Cerrar();
    }

    void DatosEmision()
    {
        e_.Abrir(QStringLiteral("InvoiceIssueData"));
        e_.Valor(QStringLiteral("IssueDate"), Fecha(d_.Factura.value(QStringLiteral("Fecha"))));
        e_.Valor(QStringLiteral("InvoiceCurrencyCode"), moneda_);
        e_.Valor(QStringLiteral("TaxCurrencyCode"), QStringLiteral("EUR"));
        e_.Valor(QStringLiteral("LanguageName"), QStringLiteral("es"));
        e_.Cerrar();
    }

    // One tax's members, of the invoice or of a line.
    void Impuesto(const QString &Tipo, const Decimal &Tasa, const Decimal &Base, const Decimal &Cuota)
    {
        // The caller opens and closes the element around these four members, so that Impuestos can
        // add the surcharge after them within the same Tax.
        e_.Valor(QStringLiteral("TaxTypeCode"), Tipo);
        e_.Importe(QStringLiteral("TaxRate"), Tasa);
        e_.Total(QStringLiteral("TaxableBase"), Base);
        e_.Total(QStringLiteral("TaxAmount"), Cuota);
    }

    // The invoice's taxes, one a base.
    void Impuestos()
    {
        const QVariantMap &f = d_.Factura;
        e_.Abrir(QStringLiteral("TaxesOutputs"));
        bool conBase = false;
        // The suffix picks the column set: "2" reads BaseImponible2, ImporteIVA2, ImporteRgo2 and
        // their percentages.
        for (const char *n : {"1", "2", "3"}) {
            const QByteArray s(n);
            const Decimal b = Num(f, "BaseImponible" + s), cuota = Num(f, "ImporteIVA" + s),
                          rgo = Num(f, "ImporteRgo" + s);
            // A zero base drops its whole set, so a tax amount stored without a base does not
            // reach this section, though iva_ and recargo_ still include it.
            if (b.IsZero())
                continue;
            conBase = true;
            e_.Abrir(QStringLiteral("Tax"));
            Impuesto(cuota.IsZero() ? QStringLiteral("07") : QStringLiteral("01"), Num(f, "PorcentajeIVA" + s), b,
                     cuota);
            // The surcharge belongs to the same Tax as its base and comes after the tax amount.
            // Both of its elements are left out when the amount is zero.
            if (!rgo.IsZero()) {
                e_.Importe(QStringLiteral("EquivalenceSurcharge"), Num(f, "PorcentajeRgo" + s));
                e_.Total(QStringLiteral("EquivalenceSurchargeAmount"), rgo);
            }
            e_.Cerrar();
        }
        // The schema asks for one tax at least: an invoice without bases declares an exempt zero.
        if (!conBase) {
            e_.Abrir(QStringLiteral("Tax"));
            Impuesto(QStringLiteral("07"), Decimal(), Decimal(), Decimal());
            e_.Cerrar();
        }
        e_.Cerrar();
    }

    // The income-tax withholding, on the sum of the bases.
    void ImpuestosRetenidos()
    {
        if (retenido_.IsZero())
            return;
        e_.Abrir(QStringLiteral("TaxesWithheld"));
        e_.Abrir(QStringLiteral("Tax"));
        // Here 04 is the code for IRPF. The amount is the one stored and is not worked out again
        // from the rate.
        Impuesto(QStringLiteral("04"), Num(d_.Factura, "PorcentajeRetencionIRPF"), base_, retenido_);
        e_.Cerrar();
        e_.Cerrar();
    }

    // Nothing is held back from what is owed (no AmountsWithheld), so what is
    // executed is what is owed.
    void Totales()
    {
        const QVariantMap &f = d_.Factura;
        e_.Abrir(QStringLiteral("InvoiceTotals"));
        e_.Importe(QStringLiteral("TotalGrossAmount"), Num(f, "ImporteBruto"));
        // Both calls write their detail block as well as returning a total, so their order is part
        // of the document: discounts, then charges, and only then the two totals. Moving either
        // call below the totals would break the sequence.
        const std::optional<Decimal> descuentos = DescuentosGenerales();
        const std::optional<Decimal> cargos = CargosGenerales();
        if (descuentos)
            e_.Importe(QStringLiteral("TotalGeneralDiscounts"), *descuentos);
        if (cargos)
            e_.Importe(QStringLiteral("TotalGeneralSurcharges"), *cargos);
        e_.Importe(QStringLiteral("TotalGrossAmountBeforeTaxes"), base_);
        // The surcharge counts as tax charged: with a base of 100, 21.00 of VAT and 5.20 of
        // surcharge give 26.20.
        e_.Importe(QStringLiteral("TotalTaxOutputs"), iva_ + recargo_);
        e_.Importe(QStringLiteral("TotalTaxesWithheld"), retenido_);
        e_.Importe(QStringLiteral("InvoiceTotal"), total_);
        if (!anticipo_.IsZero()) {
            e_.Abrir(QStringLiteral("PaymentsOnAccount"));
            e_.Abrir(QStringLiteral("PaymentOnAccount"));
            // The invoice keeps one advance amount, written as a single payment with the invoice's
            // own date.
            e_.Valor(QStringLiteral("PaymentOnAccountDate"), Fecha(f.value(QStringLiteral("Fecha"))));
            e_.Importe(QStringLiteral("PaymentOnAccountAmount"), anticipo_);
            e_.Cerrar();
            e_.Cerrar();
        }
        // The outstanding amount sits between the payment details and their total, which is why
        // the advance is tested twice and not in one block.
        e_.Importe(QStringLiteral("TotalOutstandingAmount"), total_ - anticipo_);
        if (!anticipo_.IsZero())
            e_.Importe(QStringLiteral("TotalPaymentsOnAccount"), anticipo_);
        e_.Importe(QStringLiteral("TotalExecutableAmount"), total_ - anticipo_);
        e_.Cerrar();
    }

    // The invoice's discounts that have an amount; their total, none without any.
    std::optional<Decimal> DescuentosGenerales()
    {
        const QVariantMap &f = d_.Factura;
        const struct
        {
            const char *Razon, *Tasa, *Importe;
        } descuentos[] = {{"Descuento Comercial", "DtoComercial", "ImporteDtoComercial"},
                          {"Descuento Especial", "DtoEspecial", "ImporteDtoEspecial"},
                          {"Descuento Pronto Pago", "DtoPPago", "ImporteDtoPPago"}};
        // No value means that no block was written, which differs from a total of zero: amounts of
        // 5 and -5 write two discounts and a total of 0.00.
        if (std::all_of(std::begin(descuentos), std::end(descuentos),
                        [&](const auto &d) { return Num(f, d.Importe).IsZero(); }))
            return std::nullopt;
        Decimal total;
        e_.Abrir(QStringLiteral("GeneralDiscounts"));
        for (const auto &d : descuentos) {
            total += Num(f, d.Importe);
            if (Num(f, d.Importe).IsZero())
                continue;
            e_.Abrir(QStringLiteral("Discount"));
            e_.Valor(QStringLiteral("DiscountReason"), QString::fromUtf8(d.Razon));
            // Rates go out with four decimals and amounts with six, while Totales writes their sum
            // with two.
            e_.Importe(QStringLiteral("DiscountRate"), Num(f, d.Tasa), 4);
            e_.Importe(QStringLiteral("DiscountAmount"), Num(f, d.Importe), 6);
            e_.Cerrar();
        }
        e_.Cerrar();
        return total;
    }

    // The invoice's charges that have an amount; their total, none without any.
    std::optional<Decimal> CargosGenerales()
    {
        const QVariantMap &f = d_.Factura;
        // Adding a charge means adding a row with its reason and the column of its amount. Only
        // the finance charge has a rate column, handled apart in the loop.
        const struct
        {
            const char *Razon, *Importe;
        } cargos[] = {{"Recargo Financiero", "ImporteRgoFinanciacion"},
                      {"Portes", "ImportePortes"},
                      {"Embalajes", "ImporteEmbalaje"},
                      {"Seguros", "Seguros"},
                      {"Fletes", "Fletes"}};
        if (std::all_of(std::begin(cargos), std::end(cargos),
                        [&](const auto &c) { return Num(f, c.Importe).IsZero(); }))
            return std::nullopt;
        Decimal total;
        e_.Abrir(QStringLiteral("GeneralSurcharges"));
        for (const auto &c : cargos) {
            total += Num(f, c.Importe);
            if (Num(f, c.Importe).IsZero())
                continue;
            e_.Abrir(QStringLiteral("Charge"));
            e_.Valor(QStringLiteral("ChargeReason"), QString::fromUtf8(c.Razon));
            // The comparison is made through QByteArray because two plain char pointers would be
            // compared by address and not by content.
            if (QByteArray(c.Importe) == "ImporteRgoFinanciacion")
                e_.Importe(QStringLiteral("ChargeRate"), Num(f, "RgoFinanciacion"));
            e_.Importe(QStringLiteral("ChargeAmount"), Num(f, c.Importe));
            e_.Cerrar();
        }
        e_.Cerrar();
        return total;
    }

    void Lineas()
    {
        e_.Abrir(QStringLiteral("Items"));
        for (const TLineaFacturae &l : d_.Lineas)
            Linea(l);
        e_.Cerrar();
    }

    // The customer's Facturae references of the lines, from its instructions.
    static QStringList ReferenciasCliente(const QString &Instrucciones)
    {
        // The list has five entries in this fixed order, whether or not the customer has a value
        // for them. Referencias pairs them by index with its element names, so the two lists must
        // change together.
        QStringList referencias;
        for (const QString &clave :
             {QStringLiteral("FacturaEIssuerContractReference"), QStringLiteral("FacturaEIssuerTransactionReference"),
              QStringLiteral("FacturaEReceiverContractReference"),
              QStringLiteral("FacturaEReceiverTransactionReference"), QStringLiteral("FacturaEFileReference")})
            referencias << ValorParametro(clave, Instrucciones);
        return referencias;
    }

    // A line's references: "S/Pedido" the customer's order, "N/Pedido" ours,
    // else the text; the file reference is the customer's order unless every
    // reference is given.
    void Referencias(const TLineaFacturae &L)
    {
        static const QStringList elementos = {
            QStringLiteral("IssuerContractReference"), QStringLiteral("IssuerTransactionReference"),
            QStringLiteral("ReceiverContractReference"), QStringLiteral("ReceiverTransactionReference"),
            QStringLiteral("FileReference")};
        // An empty text in the list means that some reference was not given.
        const bool todas = !referencias_.contains(QString());
        for (qsizetype i = 0; i < elementos.size(); ++i) {
            const QString &valor = referencias_[i];
            QString referencia = valor == u"S/Pedido" ? L.SuPedido : valor == u"N/Pedido" ? L.NumeroRegistro : valor;
            // Index 4 is the file reference. With fixed texts A, B, C, D and E for the five, E is
            // written; if D is missing, the fifth element takes the customer's order even though E
            // was given. The two special values keep the meaning they have in the other
            // references.
            if (i == 4 && valor != u"S/Pedido" && valor != u"N/Pedido" && !todas)
                referencia = L.SuPedido;
            // An empty reference writes no element, for example "S/Pedido" on a works line, which
            // has no customer's order.
            if (!referencia.isEmpty())
                e_.Texto(elementos[i], referencia, 20);
        }
    }

    void Linea(const TLineaFacturae &L)
    {
        e_.Abrir(QStringLiteral("InvoiceLine"));
        Referencias(L);
        e_.Abrir(QStringLiteral("DeliveryNotesReferences"));
        e_.Abrir(QStringLiteral("DeliveryNote"));
        e_.Valor(QStringLiteral("DeliveryNoteNumber"), L.NumeroAlbaran);
        e_.Cerrar();
        e_.Cerrar();
        QString descripcion = L.Descripcion;
        // The limit of 2500 covers both descriptions and the blank between them, and is applied
        // before the text is escaped.
        if (d_.Ampliadas)
            descripcion = (descripcion + u' ' + L.DescripcionAmpliada).left(2500);
        // A single blank stands in for an empty description so that the element has some content.
        e_.Texto(QStringLiteral("ItemDescription"), descripcion.isEmpty() ? QStringLiteral(" ") : descripcion);
        // The lines the invoicing adds (9000 on) carry no cost nor amount of their own.
        const bool generada = L.Linea >= 9000;
        e_.Importe(QStringLiteral("Quantity"), L.Cantidad);
        e_.Valor(QStringLiteral("UnitOfMeasure"), QStringLiteral("01"));
        e_.Importe(QStringLiteral("UnitPriceWithoutTax"), L.Precio, 6);
        // The decimals of each currency are asked for once per document and kept, since lines
        // usually share one.
        if (!decimalesMoneda_.contains(L.CodigoMoneda))
            decimalesMoneda_.insert(L.CodigoMoneda, ModuloDatos->DecimalesMoneda(L.CodigoMoneda));
        const int decimales = decimalesMoneda_.value(L.CodigoMoneda);
        // The cost is quantity by price before discounts; the line's net amount goes in
        // GrossAmount below. Without the warehouse module the product is rounded here to the
        // currency's decimals.
        if (generada)
            e_.Valor(QStringLiteral("TotalCost"), QStringLiteral("0"));
        else
            e_.Importe(QStringLiteral("TotalCost"),
                       MDAlmacen ? MDAlmacen->CalculaImporteLinea(L.Cantidad, L.Precio, 0, 0, 0, L.CodigoMoneda)
                                 : RedondearDecimales(decimales, L.Cantidad * L.Precio),
                       6);
        // Discounts stand between the cost and the gross amount, as they explain the step from one
        // to the other.
        DescuentosLinea(L, decimales);
        if (generada)
            e_.Valor(QStringLiteral("GrossAmount"), QStringLiteral("0"));
        else
            e_.Importe(QStringLiteral("GrossAmount"), L.Importe, 6);
        e_.Abrir(QStringLiteral("TaxesOutputs"));
        e_.Abrir(QStringLiteral("Tax"));
        // The tax base is the line's stored amount, also on the lines the invoicing adds. An
        // amount of 50.25 at 21 gives 1055.25 / 100, written as 10.55. A zero rate decides the
        // type here, while for the whole invoice it is a zero tax amount.
        Impuesto(L.PorcentajeIVA.IsZero() ? QStringLiteral("07") : QStringLiteral("01"), L.PorcentajeIVA, L.Importe,
                 (L.Importe * L.PorcentajeIVA).Divided(100, 2));
        e_.Cerrar();
        e_.Cerrar();
        e_.Valor(QStringLiteral("TransactionDate"), L.Fecha);
        e_.Cerrar();
    }

    // A line's discounts, a zero one when it has none; amounts rounded to the currency's decimals.
    void DescuentosLinea(const TLineaFacturae &L, int Decimales)
    {
        const auto r = [&](const Decimal &x) { return RedondearDecimales(Decimales, x); };
        const Decimal *dto = L.Dto;
        e_.Abrir(QStringLiteral("DiscountsAndRebates"));
        // All three percentages must be zero for the fixed discount, whose texts already have the
        // four and six decimals that the calculated ones get.
        if (dto[0].IsZero() && dto[1].IsZero() && dto[2].IsZero()) {
            e_.Abrir(QStringLiteral("Discount"));
            e_.Valor(QStringLiteral("DiscountReason"), QStringLiteral("Descuento"));
            e_.Valor(QStringLiteral("DiscountRate"), QStringLiteral("0.0000"));
            e_.Valor(QStringLiteral("DiscountAmount"), QStringLiteral("0.000000"));
            e_.Cerrar();
        } else {
            // The first discount takes whatever the line's total discount leaves.
            const Decimal bruto = L.Cantidad * L.Precio;
            // Ten decimals are kept in the division so that the only rounding that counts is the
            // one to the currency.
            const Decimal d2 = r((bruto * dto[1]).Divided(100, 10)), d3 = r((bruto * dto[2]).Divided(100, 10));
            // With 10 units at 10, discounts of 10 and 5 and a line amount of 85.50, the total
            // discount is 14.50. The second is 5% of 100, or 5.00, and the first is left with
            // 9.50, so the two add up to 14.50 without a rounding difference.
            const Decimal importes[] = {r(bruto - L.Importe) - d2 - d3, d2, d3};
            for (int i = 0; i < 3; ++i) {
                if (dto[i].IsZero())
                    continue;
                e_.Abrir(QStringLiteral("Discount"));
                e_.Valor(QStringLiteral("DiscountReason"), QStringLiteral("Descuento Artículo"));
                e_.Importe(QStringLiteral("DiscountRate"), dto[i], 4);
                e_.Importe(QStringLiteral("DiscountAmount"), importes[i], 6);
                e_.Cerrar();
            }
        }
        e_.Cerrar();
    }

    // One instalment a receipt, to the account it is debited from or credited to by the payment means.
    void Pagos()
    {
        // An invoice with no receipts has no PaymentDetails element at all.
        if (d_.Cobros.isEmpty())
            return;
        // Payment means whose account is the one to be debited; every other accepted code gives
        // the account to be credited. The codes are compared as two-character texts.
        static const QStringList cargoEnCuenta = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("05"),
                                                  QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10")};
        e_.Abrir(QStringLiteral("PaymentDetails"));
        for (const QVariantMap &cobro : d_.Cobros) {
            e_.Abrir(QStringLiteral("Installment"));
            e_.Valor(QStringLiteral("InstallmentDueDate"), Fecha(cobro.value(QStringLiteral("FechaVencimiento"))));
            e_.Importe(QStringLiteral("InstallmentAmount"), Num(cobro, "Importe"));
            e_.Valor(QStringLiteral("PaymentMeans"), d_.MedioPago);
            const QString iban = Txt(cobro, "CodigoIBAN");
            // A missing account does not stop the document: the user is told which due date lacks
            // it and the instalment goes without an account.
            if (iban.isEmpty()) {
                MensajeAviso(QStringLiteral("No se ha indicado el Código IBAN para el vencimiento del ") +
                             tributario::FechaDeValor(cobro.value(QStringLiteral("FechaVencimiento")))
                                 .toString(QStringLiteral("dd/MM/yyyy")));
            } else {
                e_.Abrir(cargoEnCuenta.contains(d_.MedioPago) ? QStringLiteral("AccountToBeDebited")
                                                              : QStringLiteral("AccountToBeCredited"));
                e_.Texto(QStringLiteral("IBAN"), iban, 34);
                e_.Cerrar();
            }
            e_.Cerrar();
        }
        e_.Cerrar();
    }

    // The reverse-charge literal, and the additional information: the
    // TicketBAI identifier where the company has TicketBAI, else the invoice's
    // concept when the user wants it.
    void DatosAdicionales()
    {
        // The literal comes before the additional information in the schema's order, so it is
        // written before the user is asked anything.
        if (origen_ == u"Inversion SP") {
            e_.Abrir(QStringLiteral("LegalLiterals"));
            e_.Valor(QStringLiteral("LegalReference"),
                     QStringLiteral("Se invierte el sujeto pasivo según el artículo 19.12 de la Ley 20/1991"));
            e_.Cerrar();
        }
        QString adicional;
        // Both conditions are needed, as MDTicketBAI may be null. SetTicketBAIValues fills
        // adicional; the second text it is given is not used here.
        if (ModuloDatos->RegimenesTributarios().TieneTicketBAI == u"SI" && MDTicketBAI) {
            QString qr;
            MDTicketBAI->SetTicketBAIValues(d_.NumeroFactura, adicional, qr);
        }
        // Also true when TicketBAI applies but gave no identifier, and then the user is asked as
        // in any other company.
        if (adicional.isEmpty()) {
            // A reference to the stored answer, so this question starts from what was answered
            // about the long descriptions.
            QString &respuesta = d_.Respuesta;
            MensajeConfirmacion(QStringLiteral("¿Desea incorporar el concepto de la factura?"), QStringLiteral("NO"),
                                respuesta);
            if (respuesta == u"SI")
                adicional = QStringLiteral("Factura ") + QString::number(d_.NumeroFactura);
        }
        if (!adicional.isEmpty()) {
            e_.Abrir(QStringLiteral("AdditionalData"));
            e_.Texto(QStringLiteral("InvoiceAdditionalInformation"), adicional);
            e_.Cerrar();
        }
    }

    // Members are initialised in the order of these declarations, whatever the constructor's list
    // says. d_ must stay first, because the writer's reserve and all the figures below are
    // calculated from it.
    TDatosFacturae d_;
    TEscritorFacturae e_;
    // For bases of 1000, VAT of 210, a withholding of 150 and an advance of 200, TotalFactura is
    // 1210, total_ is 1060 and the amount outstanding is 860.
    const Decimal base_, iva_, recargo_, retenido_, anticipo_, total_;
    const QString moneda_, origen_;
    const QStringList referencias_;
    QHash<int, int> decimalesMoneda_;
};

} // namespace

QString TMDOdette::FormatearNumeroFacturae(int Decimales, const Decimal &Valor)
{
    // Any other number of decimals falls back to two: 12.5 asked with 6 is 12.500000, and asked
    // with 3 is 12.50.
    const int d = Decimales == 4 || Decimales == 6 || Decimales == 8 ? Decimales : 2;
    return Valor.Rescaled(d).ToString();
}

QString TMDOdette::TipoPersonaFacturae(const QString &CIF)
{
    // The decision rests on the order of the texts. Digits sort before "A", so a number such as
    // 00000000T gives F, while B00000000 lies between the two limits and gives J.
    return QString::compare(CIF, QStringLiteral("A"), Qt::CaseSensitive) > 0 &&
                   QString::compare(CIF, QStringLiteral("zzzz"), Qt::CaseSensitive) < 0
               ? QStringLiteral("J")
               : QStringLiteral("F");
}

QString TMDOdette::CodigoPaisFacturae(const QString &CodigoISO)
{
    static const QHash<QString, QString> alfa3 = {
        {"ES", "ESP"}, {"PT", "PRT"}, {"FR", "FRA"}, {"DE", "DEU"}, {"IT", "ITA"}, {"GB", "GBR"}, {"IE", "IRL"},
        {"NL", "NLD"}, {"BE", "BEL"}, {"LU", "LUX"}, {"AT", "AUT"}, {"CH", "CHE"}, {"DK", "DNK"}, {"SE", "SWE"},
        {"NO", "NOR"}, {"FI", "FIN"}, {"IS", "ISL"}, {"PL", "POL"}, {"CZ", "CZE"}, {"SK", "SVK"}, {"HU", "HUN"},
        {"SI", "SVN"}, {"HR", "HRV"}, {"RO", "ROU"}, {"BG", "BGR"}, {"GR", "GRC"}, {"CY", "CYP"}, {"MT", "MLT"},
        {"EE", "EST"}, {"LV", "LVA"}, {"LT", "LTU"}, {"AD", "AND"}, {"MC", "MCO"}, {"GI", "GIB"}, {"MA", "MAR"},
        {"DZ", "DZA"}, {"TN", "TUN"}, {"TR", "TUR"}, {"RU", "RUS"}, {"UA", "UKR"}, {"US", "USA"}, {"CA", "CAN"},
        {"MX", "MEX"}, {"AR", "ARG"}, {"BR", "BRA"}, {"CL", "CHL"}, {"CO", "COL"}, {"PE", "PER"}, {"VE", "VEN"},
        {"UY", "URY"}, {"EC", "ECU"}, {"CU", "CUB"}, {"DO", "DOM"}, {"CN", "CHN"}, {"JP", "JPN"}, {"KR", "KOR"},
        {"IN", "IND"}, {"AU", "AUS"}, {"NZ", "NZL"}, {"ZA", "ZAF"}, {"EG", "EGY"}, {"IL", "ISR"}, {"AE", "ARE"},
        {"SA", "SAU"}};
    // Blanks and case are removed before the search, so " pt " finds PRT.
    const QString codigo = CodigoISO.trimmed().toUpper();
    if (codigo.isEmpty())
        return QStringLiteral("ESP");
    // A code outside the table is returned as it is, in capitals. A three-letter code such as DEU
    // therefore passes through unchanged.
    return alfa3.value(codigo, codigo);
}

QString TMDOdette::DocumentoFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                                     const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                                     bool Esquemav321, bool Esquemav322)
{
    // Each centre is tied to its role by its place in this list: 01 to 04 in the order of the
    // parameters. Empty codes are passed on too and skipped when the centres are written.
    std::optional<TDatosFacturae> datos = LeerFacturae(NumeroFactura,
                                                       {{OficinaContable, QStringLiteral("01")},
                                                        {OrganoGestor, QStringLiteral("02")},
                                                        {UnidadTramitadora, QStringLiteral("03")},
                                                        {OrganoProponente, QStringLiteral("04")}},
                                                       VersionFacturae(Esquemav32, Esquemav321), Esquemav322);
    // An empty text is how the caller learns that there is no document; any warning has already
    // been shown by then.
    if (!datos)
        return {};
    return TDocumentoFacturae(std::move(*datos)).Escribir();
}

QString TMDOdette::GenerarFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                                   const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                                   bool Esquemav321, bool Esquemav322)
{
    // An external implementation replaces the whole process, including the dialog, the schema
    // check and the signature.
    if (MetodoExtImplementado(QStringLiteral("GenerarFacturae")))
        return TMDOdetteExt::GenerarFacturae(NumeroFactura, OficinaContable, OrganoGestor, UnidadTramitadora,
                                             OrganoProponente, Esquemav32, Esquemav321, Esquemav322);
    const QString documento = DocumentoFacturae(NumeroFactura, OficinaContable, OrganoGestor, UnidadTramitadora,
                                                OrganoProponente, Esquemav32, Esquemav321, Esquemav322);
    if (documento.isEmpty())
        return {};
    const QString version = VersionFacturae(Esquemav32, Esquemav321);

    TFileDialog &dialogo = ModuloDatos->SaveDialog1;
    // The dialog is shared with the rest of the program, so its filter is kept and put back right
    // after use, whether the user accepts or not.
    const QString filtro = dialogo.Filter;
    // The number is padded with zeros to eight digits: invoice 1523 proposes FacE00001523.xml.
    dialogo.FileName = ParametrosAplicacion.DirectorioTemporal +
                       QStringLiteral("FacE%1.xml").arg(NumeroFactura, 8, 10, QLatin1Char('0'));
    dialogo.Filter = QStringLiteral("*.XML|Todos los Archivos (*.*)|*.*");
    const bool elegido = dialogo.Execute();
    dialogo.Filter = filtro;
    const QString archivo = dialogo.FileName;
    if (elegido) {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves an earlier document with that name untouched.
        QSaveFile salida(archivo);
        // The file starts with the UTF-8 byte order mark and ends with one line break, the only
        // one in it.
        const QByteArray texto = "\xEF\xBB\xBF" + documento.toUtf8() + "\r\n";
        // The conditions run in order and stop at the first failure. The commit must succeed
        // before going on, because the schema check and the signature both open the file by its
        // name.
        if (!salida.open(QIODevice::WriteOnly) || salida.write(texto) != texto.size() || !salida.commit()) {
            MensajeAviso(QStringLiteral(
                "¡El directorio indicado no existe, o no tiene permisos para guardar en esta ubicación!"));
        } else {
            // 3.2.1 and 3.2.2 are checked against the published schema before they are signed.
            QString errores;
            if (version != u"3.2") {
                const QString carpeta = TMDTicketBAI::CarpetaXSD(QStringLiteral("facturae"));
                // The schema's file name comes from the version: 3.2.1 becomes Facturaev3_2_1.xsd.
                // replace changes the text it works on, hence the copy of version.
                errores = TbcUtilidades::ValidarXMLConEsquema(
                    archivo,
                    QDir(carpeta).filePath(QStringLiteral("Facturaev") + QString(version).replace(u'.', u'_') +
                                           QStringLiteral(".xsd")),
                    carpeta);
            }
            const QString huella = ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica();
            // An empty setting applies the certificate to everything; otherwise it is a list
            // separated by commas. The commas added around it make "Factura-E" match a whole entry
            // wherever it stands in the list.
            const QString modo = ModuloDatos->CampoParamGenerales(QStringLiteral("ModoAplicHuellaDigital"));
            // Schema errors come first and prevent the signature, but the file already saved stays
            // where it is.
            if (!errores.isEmpty()) {
                MensajeAviso(QStringLiteral("Error: ") + errores);
            } else if (huella.isEmpty() ||
                       !(modo.isEmpty() || (u',' + modo + u',').contains(QLatin1String(",Factura-E,")))) {
                MensajeAviso(QStringLiteral("¡Ud. está enviando un Factura-e sin firma!"));
            } else {
                QString msg;
                // An exception from the signing is turned into a message, so the saved document
                // stays on disk and the method still ends normally.
                try {
                    if (!FirmadorFacturae(archivo, huella, msg))
                        MensajeAviso(QStringLiteral("Error: ") + msg);
                } catch (const std::exception &) {
                    MensajeAviso(QStringLiteral("¡ Usted no tiene registrada la libreria ZembroERPnet26 DeCA.DLL !"));
                }
            }
        }
    }
    MensajeAviso(QStringLiteral("¡Ud. está generando el formato Factura-e v") + version + QStringLiteral(".!"));
    // The path is returned also when the dialog was cancelled or the save failed, so a result that
    // is not empty does not tell the caller that a file exists.
    return archivo;
}

} // namespace qvn
