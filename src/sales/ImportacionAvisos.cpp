/*
 * Turns the picked notices into the two texts GenerarAlbaran takes, a header and a block of lines,
 * then writes the note's links and weight. Importar reads the parameter rows and the invoicing
 * customer of the first notice, builds the header if the note is new, and passes one TLineas
 * through the labour, material and outside-work steps of each notice, so line numbers run on from
 * one notice to the next. The transaction opens once both texts are ready, and what follows uses
 * the number GenerarAlbaran returns. ImportarAvisos turns an exception into a message and 0.
 */
#include "ImportacionAvisos.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::importacionavisos {

namespace {

using ventas::Importe;

// A column that is absent or null reads as an empty string, and trimming lets padded database text
// compare equal to plain literals.
QString Texto(const QVariantMap &Fila, const char *Campo)
{
    return Fila.value(QString::fromLatin1(Campo)).toString().trimmed();
}

// The match is exact and case-sensitive: an absent column, a null or "Si" all count as no, so an
// option is off unless its row says "SI".
bool Si(const QVariantMap &Fila, const char *Campo)
{
    return Texto(Fila, Campo) == u"SI";
}

// A value inside the texts GenerarAlbaran reads: its line breaks travel as
// "·" (turned back in the memo columns), and "|" would end the field.
QString Valor(const QVariant &V)
{
    // In a line a null therefore leaves the field present but empty ("Name=|"); Cabecera filters
    // nulls out before it gets here.
    if (V.isNull())
        return {};
    // ISO text does not depend on the user's regional settings, unlike the dd/MM/yyyy of Fecha,
    // which is meant for descriptions.
    if (V.typeId() == QMetaType::QDateTime)
        return V.toDateTime().toString(Qt::ISODate);
    // Non-text values go through Decimal, so they are written without the user's number format;
    // one that Decimal cannot take falls through to its plain text below.
    if (V.typeId() != QMetaType::QString)
        if (const std::optional<Decimal> numero = Decimal::FromVariant(V))
            return numero->Normalized().ToString();
    QString t = V.toString();
    // "\r\n" has to be replaced before the single "\n", or a stray "\r" would stay behind.
    // "a\r\nb|c" becomes "a·b/c".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("·")).replace(u'\n', u'·').replace(u'|', u'/');
    return t;
}

// An invalid or null date gives an empty string, so a description built from it just lacks the
// date.
QString Fecha(const QVariant &V)
{
    return V.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

using TCampos = QList<QPair<QString, QVariant>>;

// The note's lines as GenerarAlbaran reads them, numbered from 1.
class TLineas
{
public:
    // Agent and currency are taken once from the customer row and serve every line; with an empty
    // row both are 0.
    TLineas(int Numero, int Cliente, const QVariantMap &DatosCliente, const QString &ModalidadIVA)
        : numero_(Numero), cliente_(Cliente), agente_(DatosCliente.value(QStringLiteral("CodigoAgente")).toInt()),
          moneda_(DatosCliente.value(QStringLiteral("CodigoMoneda")).toInt()), modalidad_(ModalidadIVA)
    {}

    // Appends one line of "name=value|" fields, for example
    // "NumeroAlbaran=7|Linea=1|Descripcion=MANO DE OBRA|". CantidadComision marks a billable line:
    // given, the tax rates and the commission for that quantity are added; left out, as for titles
    // and notice descriptions, the line carries no such fields.
    void Agregar(const TCampos &Campos, std::optional<Decimal> CantidadComision = std::nullopt)
    {
        // The counter goes up before it is written, so the first line is 1 and titles use up a
        // number too.
        QString linea = QStringLiteral("NumeroAlbaran=") + QString::number(numero_) + QStringLiteral("|Linea=") +
                        QString::number(++linea_) + u'|';
        for (const auto &[nombre, valor] : Campos)
            linea += nombre + u'=' + Valor(valor) + u'|';
        if (CantidadComision && MDAlmacen) {
            const TCampos impuestos{
                {QStringLiteral("PorcentajeIVA"), MDAlmacen->PorcentajeIVAVenta(cliente_, {}, modalidad_).ToVariant()},
                {QStringLiteral("PorcentajeRgo"), MDAlmacen->PorcentajeRgoVenta(cliente_, {}, modalidad_).ToVariant()},
                {QStringLiteral("TipoComision"), MDAlmacen->TipoComisionVenta({})},
                {QStringLiteral("Comision"),
                 MDAlmacen->ComisionVenta(cliente_, agente_, {}, *CantidadComision, QDateTime(Clock::Today(), QTime()))
                     .ToVariant()},
            };
            for (const auto &[nombre, valor] : impuestos)
                linea += nombre + u'=' + Valor(valor) + u'|';
        }
        lineas_ << linea;
    }
    void Titulo(const QString &Descripcion) { Agregar({{QStringLiteral("Descripcion"), Descripcion}}); }
    // A line with its quantity, price, discounts and their amount after Campos.
    void AgregarValorada(TCampos Campos, const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1,
                         const Decimal &Dto2, const Decimal &Dto3)
    {
        // Campos is a copy, so appending leaves the caller's list alone. The amount is worked out
        // here from the same figures that are written, which keeps quantity, price, discounts and
        // Importe in step.
        Campos << TCampos{{QStringLiteral("Cantidad"), Cantidad.ToVariant()},
                          {QStringLiteral("Precio"), Precio.ToVariant()},
                          {QStringLiteral("Dto1"), Dto1.ToVariant()},
                          {QStringLiteral("Dto2"), Dto2.ToVariant()},
                          {QStringLiteral("Dto3"), Dto3.ToVariant()},
                          {QStringLiteral("Importe"), ImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3).ToVariant()}};
        Agregar(Campos, Cantidad);
    }
    // In the customer's currency, whatever line came first.
    Decimal ImporteLinea(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1 = {},
                         const Decimal &Dto2 = {}, const Decimal &Dto3 = {}) const
    {
        // Every line amount goes through this one calculation with the customer's currency;
        // without the warehouse module the amount is 0.
        return MDAlmacen ? MDAlmacen->CalculaImporteLinea(Cantidad, Precio, Dto1, Dto2, Dto3, moneda_) : Decimal();
    }
    // A line break separates lines here, which is why Valor must not let one through inside a
    // value.
    QString Texto() const { return lineas_.join(QStringLiteral("\r\n")); }

private:
    int numero_, cliente_, agente_, moneda_;
    QString modalidad_;
    int linea_ = 0;
    QStringList lineas_;
};

// The two parameter rows that decide what is billed: Servicio chooses the blocks and the
// description template, Fabricacion the labour rate and whether expenses are charged.
struct TParametros
{
    QVariantMap Servicio, Fabricacion;
    bool PorDefecto() const { return Texto(Fabricacion, "TarifaPTrabajoEnAlbaran") == u"Por Defecto"; }
    bool Gastos() const { return Si(Fabricacion, "IncluirGastosEnCostes"); }
};

// A labour line, followed by its expenses when there are and they are billed.
void LineaManoDeObra(TLineas &L, const TParametros &P, const QString &Descripcion, const Decimal &Horas,
                     const Decimal &Precio, const Decimal &Dto, const Decimal &Total, const Decimal &Gastos)
{
    // Total is written as received and not recomputed from hours and price: on the total line it
    // is a sum of amounts already calculated part by part, which the averaged price might not
    // reproduce to the cent.
    L.Agregar({{QStringLiteral("Descripcion"), Descripcion},
               {QStringLiteral("Cantidad"), Horas.ToVariant()},
               {QStringLiteral("Precio"), Precio.ToVariant()},
               {QStringLiteral("Dto1"), Dto.ToVariant()},
               {QStringLiteral("Importe"), Total.ToVariant()}},
              Horas);
    // Expenses go as a line of quantity 1 whose amount passes through ImporteLinea, so it follows
    // the customer's currency. The hours, not the 1, are the quantity used for its commission.
    if (Gastos.Sign() > 0 && P.Gastos())
        L.Agregar({{QStringLiteral("Descripcion"), QStringLiteral("Gastos")},
                   {QStringLiteral("Cantidad"), 1},
                   {QStringLiteral("Importe"), L.ImporteLinea(Decimal(1), Gastos).ToVariant()}},
                  Horas);
}

// Reads the order's parts once and either writes a line for each as it goes or only adds them up
// for one closing line. The sums are kept in both modes but used just for the total.
void ManoDeObra(TLineas &L, const TParametros &P, int Orden)
{
    // The grouped option wins when both are "SI"; with neither, not even the title is written.
    const bool total = Si(P.Servicio, "AsignaPTrabajoAgru");
    if (!total && !Si(P.Servicio, "AsignaPTrabajo"))
        return;
    L.Titulo(QStringLiteral("MANO DE OBRA"));
    // Contract, worker and operation are outer joins, so a part without them is still billed; the
    // notice and the order header are inner joins and must exist.
    const QList<QVariantMap> partes = bd::Filas(
        QStringLiteral("SELECT P.NumeroOrden, P.Tarifa, P.Tiempo, P.Importe, C.DtoReparacion, O.Nombre, "
                       "P.ImporteGastos, P.Kilometros, P.CodigoOperacion, B.Descripcion, D.PrecioKilometro, "
                       "P.CodigoOperario, P.Fecha FROM PARTEF P JOIN AVISO A ON P.NumeroOrden = A.NumeroOrden JOIN "
                       "ORDENF D ON D.NumeroOrden = P.NumeroOrden LEFT OUTER JOIN CONTINS C ON A.NumeroContrato = "
                       "C.NumeroContrato LEFT OUTER JOIN OPERARIO O ON O.Codigo = P.CodigoOperario LEFT OUTER JOIN "
                       "CODIGOOP B ON B.Codigo = P.CodigoOperacion WHERE P.NumeroOrden = ? ORDER BY "
                       "P.CodigoOperario, O.Nombre, C.DtoReparacion"),
        {Orden}, bd::SiHayTabla());
    const Decimal precioHora = Importe(P.Fabricacion.value(QStringLiteral("PrecioHoraMO")));
    // Declared outside the loop because the total line needs them after the last part, the
    // discount included.
    Decimal horas, horasPorTarifa, importe, gastos, dto;
    for (const QVariantMap &p : partes) {
        const Decimal tiempo = Importe(p.value(QStringLiteral("Tiempo")));
        // The rate chosen here feeds both the part's amount and the weighted sum, so the price
        // shown and the amount billed rest on the same rate.
        const Decimal tarifa = P.PorDefecto() ? precioHora : Importe(p.value(QStringLiteral("Tarifa")));
        dto = Importe(p.value(QStringLiteral("DtoReparacion")));
        const Decimal importeParte = L.ImporteLinea(tiempo, tarifa, dto);
        // Travel is added to the part's own expenses: 10 of expenses plus 20 kilometres at 0.5
        // give 20. No discount is applied to them.
        const Decimal gastosParte =
            Importe(p.value(QStringLiteral("ImporteGastos"))) +
            Importe(p.value(QStringLiteral("Kilometros"))) * Importe(p.value(QStringLiteral("PrecioKilometro")));
        horas = horas + tiempo;
        // Weighted by hours before any discount, since the discount has its own field on the line.
        horasPorTarifa = horasPorTarifa + tiempo * tarifa;
        importe = importe + importeParte;
        gastos = gastos + gastosParte;
        if (total)
            continue;
        LineaManoDeObra(L, P, QStringLiteral("Mano obra (") + Fecha(p.value(QStringLiteral("Fecha"))) + u')', tiempo,
                        tarifa, dto, importeParte, gastosParte);
    }
    // Without grouping, the loop has already written each part's line.
    if (!total)
        return;
    // The rate behind the total: the hours-weighted average, nothing without hours.
    const Decimal precio = horas.IsZero() ? Decimal() : horasPorTarifa.Divided(horas, 6);
    // Two hours at 30 and one at 45, without discount, give 3 hours, a weighted sum of 105 and a
    // price of 35, with the parts' amounts added up as Importe.
    LineaManoDeObra(L, P, QStringLiteral("Mano obra (Total)"), horas, precio.Normalized(), dto, importe, gastos);
}

// Cliente is the invoicing customer and Cambio its exchange rate; both, with the notice's date and
// the quantity, select the price terms, so a part is priced as of the notice and not as of today.
void Materiales(TLineas &L, const TParametros &P, const QVariantMap &Aviso, int Cliente, const Decimal &Cambio,
                const QString &Almacen)
{
    if (!Si(P.Servicio, "AsignaPMaterial"))
        return;
    L.Titulo(QStringLiteral("GASTOS MATERIAL"));
    for (const QVariantMap &m : bd::Filas(
             QStringLiteral("SELECT P.NumeroOrden, P.CodigoArticulo, P.Descripcion, P.Cantidad, P.Precio, "
                            "C.DtoRecambio, P.Importe FROM PARTMATF P JOIN AVISO A ON P.NumeroOrden = A.NumeroOrden "
                            "LEFT OUTER JOIN CONTINS C ON A.NumeroContrato = C.NumeroContrato WHERE P.NumeroOrden = ?"),
             {Aviso.value(QStringLiteral("NumeroOrden")).toInt()}, bd::SiHayTabla())) {
        const QString articulo = Texto(m, "CodigoArticulo");
        const Decimal cantidad = Importe(m.value(QStringLiteral("Cantidad")));
        // The customer's range terms price it; without them it goes at 0.
        const QVariantList terminos =
            MDAlmacen ? MDAlmacen
                            ->MirarEspecificacionRangoCliente(
                                Cliente, articulo, Aviso.value(QStringLiteral("Fecha")).toDateTime(), cantidad, Cambio)
                            .toList()
                      : QVariantList();
        // The terms come in the order price, first, second and third discount. Reading past the
        // end of a short or empty list yields a null value instead of failing.
        Decimal precio = Importe(terminos.value(0)), d1 = Importe(terminos.value(1)), d2 = Importe(terminos.value(2)),
                d3 = Importe(terminos.value(3));
        // A contract's spare-parts discount replaces the customer's discounts instead of adding to
        // them: terms of 10, 5 and 2 with a DtoRecambio of 15 leave 15, 0 and 0. The price stays
        // as it was.
        if (const Decimal recambio = Importe(m.value(QStringLiteral("DtoRecambio"))); recambio.Sign() > 0) {
            d1 = recambio;
            d2 = d3 = Decimal();
        }
        L.AgregarValorada({{QStringLiteral("CodigoArticulo"), articulo},
                           {QStringLiteral("Descripcion"), m.value(QStringLiteral("Descripcion"))},
                           {QStringLiteral("CodigoAlmacenSalida"), Almacen}},
                          cantidad, precio, d1, d2, d3);
    }
}

// Works in two steps: the order's external units give references such as "UE:120/3", and the
// received lines that carry one of them as article code are then billed at their own price and
// discounts.
void TrabajoExterior(TLineas &L, const TParametros &P, int Orden)
{
    if (!Si(P.Servicio, "AsignaPExterior"))
        return;
    QVariantList referencias;
    for (const QVariantMap &u :
         bd::Filas(QStringLiteral("SELECT NumeroOrden, Unidad FROM UDADEXT WHERE NumeroOrden = ?"), {Orden},
                   bd::SiHayTabla()))
        referencias << QStringLiteral("UE:") + QString::number(Orden) + u'/' + Texto(u, "Unidad");
    // Besides avoiding a title with nothing under it, this keeps the query below from ending up
    // with an empty "IN ()", which is not valid SQL.
    if (referencias.isEmpty())
        return;
    L.Titulo(QStringLiteral("MANO DE OBRA"));
    // One placeholder per reference, so the marks match the bound values: three units give
    // "?,?,?".
    const QStringList marcas(referencias.size(), QStringLiteral("?"));
    for (const QVariantMap &e :
         bd::Filas(QStringLiteral("SELECT Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3 FROM LENTRADA WHERE "
                                  "CodigoArticulo IN (") +
                       marcas.join(u',') + QStringLiteral(") ORDER BY NumeroRegistro, Linea"),
                   referencias, bd::SiHayTabla())) {
        const Decimal cantidad = Importe(e.value(QStringLiteral("Cantidad")));
        const Decimal precio = Importe(e.value(QStringLiteral("Precio")));
        const Decimal d1 = Importe(e.value(QStringLiteral("Dto1"))), d2 = Importe(e.value(QStringLiteral("Dto2"))),
                      d3 = Importe(e.value(QStringLiteral("Dto3")));
        // The article code is left out of the note's line, since here it is the internal "UE:"
        // reference.
        L.AgregarValorada({{QStringLiteral("Descripcion"), e.value(QStringLiteral("Descripcion"))}}, cantidad, precio,
                          d1, d2, d3);
    }
}

// The header of a new note for the invoicing customer.
QString Cabecera(const TImportacion &I, int CodigoCliente, const QVariantMap &Cliente, const QVariantMap &Aviso)
{
    // The clock is read once so that hour, minute and second belong to the same instant; the
    // milliseconds are dropped.
    const QTime ahora = Clock::Now().time();
    // Hora is a date-time on 30/12/1899, the zero day of Delphi dates, so it stands for a time of
    // day alone.
    TCampos campos{
        {QStringLiteral("NumeroAlbaran"), I.NumeroAlbaran},
        {QStringLiteral("Fecha"), QDateTime(Clock::Today(), QTime(0, 0))},
        {QStringLiteral("Hora"), QDateTime(QDate(1899, 12, 30), QTime(ahora.hour(), ahora.minute(), ahora.second()))},
        {QStringLiteral("CodigoCliente"), CodigoCliente},
    };
    // With no customer row, the header keeps just the note's number, date, time, customer code,
    // carriage rates and observations.
    if (!Cliente.isEmpty()) {
        // Copies columns whose name is the same in the customer row and in the note's header.
        const auto copiar = [&](std::initializer_list<const char *> Campos) {
            for (const char *c : Campos)
                campos.append({QString::fromLatin1(c), Cliente.value(QString::fromLatin1(c))});
        };
        copiar({"CodigoAgente", "CodigoResponsableCuenta"});
        // A payment method set for the series takes precedence over the customer's; 0 means the
        // series has none.
        campos.append({QStringLiteral("CodigoFPago"), I.FormaPagoSerie != 0
                                                          ? QVariant(I.FormaPagoSerie)
                                                          : Cliente.value(QStringLiteral("CodigoFPago"))});
        copiar({"CodigoMoneda"});
        campos.append({QStringLiteral("Cambio"), bd::Fila(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                                          {Cliente.value(QStringLiteral("CodigoMoneda")).toInt()})
                                                     .value(QStringLiteral("Cambio"))});
        copiar({"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CodigoPais",
                "CIF", "DtoPPago", "RgoFinanciacion", "DtoComercial"});
        QString portes = Texto(Cliente, "TipoPortes");
        // Decided on the customer's own value, before a blank is filled from the general
        // parameters: a type that comes from that default goes with an ImportePortes of 0.
        const bool enFactura = portes == u"En Factura";
        if (portes.isEmpty() && ModuloDatos)
            portes = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
        campos.append({QStringLiteral("TipoPortes"), portes});
        campos.append({QStringLiteral("ImportePortes"),
                       enFactura ? Cliente.value(QStringLiteral("ImportePortesPorDefecto")) : QVariant(0)});
        copiar({"CodigoAgrupacion", "CodigoEntidad", "CodigoSucursal", "DigitosControl", "NumeroCuenta", "Incoterms",
                "CodigoTransporte", "Reexpedidor", "CodigoReexpedidor"});
        if (const QString deposito = Texto(Cliente, "CodigoAlmacenConsignacion"); !deposito.isEmpty())
            campos.append({QStringLiteral("CodigoAlmacenEntrada"), deposito});
        // Shown while the header is being built, so it appears for new notes only and before the
        // transaction opens, which would otherwise stay open while the user reads.
        MostrarAviso(QStringLiteral("Aviso de Albarán:"), Cliente.value(QStringLiteral("TextoAviso")).toString());
    }
    if (MDAlmacen) {
        campos.append({QStringLiteral("PorcentajeIVAPortes"),
                       MDAlmacen->PorcentajeIVAPortes(CodigoCliente, I.ModalidadIVASerie).ToVariant()});
        campos.append({QStringLiteral("PorcentajeRgoPortes"),
                       MDAlmacen->PorcentajeRgoPortes(CodigoCliente, I.ModalidadIVASerie).ToVariant()});
    }
    // The notice passed in is the first one picked, so the observations of the others do not reach
    // the header.
    campos.append({QStringLiteral("Observaciones"), Aviso.value(QStringLiteral("ObservacionesAlbaran"))});
    // Null values are dropped, so their columns are not mentioned at all; an empty but non-null
    // text still goes as "Name=".
    QStringList lineas;
    for (const auto &[nombre, valor] : std::as_const(campos))
        if (!valor.isNull())
            lineas << nombre + u'=' + Valor(valor);
    return TextoDeLineas(lineas);
}

} // namespace

// For example, the template "Aviso"+NumeroAviso+Fecha with notice 125 of 5 March 2024 gives "
// Aviso 125 05/03/2024", leading blank included.
QString DescripcionAviso(const QString &Plantilla, const QVariantMap &Aviso, const QString &DescripcionArticulo)
{
    if (Plantilla.trimmed().isEmpty())
        return {};
    // Only these columns can be named directly in a template; the two descriptions are handled
    // apart because their names differ from the column or come from the article.
    static const QStringList nombres{QStringLiteral("NumeroAviso"),     QStringLiteral("Fecha"),
                                     QStringLiteral("CodigoArticulo"),  QStringLiteral("Caracteristica1"),
                                     QStringLiteral("Caracteristica2"), QStringLiteral("Caracteristica3"),
                                     QStringLiteral("Caracteristica4"), QStringLiteral("Caracteristica5")};
    QString r;
    // The split comes before quotes are looked at, so a literal cannot contain a "+".
    for (const QString &parte : Plantilla.split(u'+')) {
        const QString p = parte.trimmed();
        QString valor;
        // Takes the text between the first two quotes, keeping any blanks inside them.
        if (p.count(u'"') >= 2)
            valor = p.section(u'"', 1, 1);
        else if (p == u"DescripcionArticulo")
            valor = DescripcionArticulo;
        else if (p == u"DescripcionAviso")
            valor = Aviso.value(QStringLiteral("Descripcion")).toString();
        else if (p == u"Fecha")
            valor = Fecha(Aviso.value(p));
        else if (nombres.contains(p))
            valor = Aviso.value(p).toString().trimmed();
        // A name that is not recognised adds just the blank.
        r += u' ' + valor;
    }
    return r;
}

namespace {

// Does the work and may throw; ImportarAvisos guarantees that there is at least one notice and
// that MDFacturacion exists.
int Importar(const TImportacion &I)
{
    TParametros parametros{bd::Fila(QStringLiteral("SELECT * FROM PARAGSAT"), {}, bd::SiHayTabla()),
                           bd::Fila(QStringLiteral("SELECT * FROM PARAFABR"), {}, bd::SiHayTabla())};
    // The first notice fixes the customer, and with it the currency, agent and price terms, for
    // the whole note, so the notices picked together should share it.
    const QVariantMap primero =
        bd::Fila(QStringLiteral("SELECT * FROM AVISO WHERE NumeroAviso = ?"), {I.Avisos.first()}, bd::SiHayTabla());
    const int codigoCliente = primero.value(QStringLiteral("CodigoClienteFactura")).toInt();
    const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {codigoCliente});
    // For an existing note the header text stays empty, and the customer's warning is not shown.
    const QString cabecera = I.Nuevo ? Cabecera(I, codigoCliente, cliente, primero) : QString();
    const Decimal cambio = [&] {
        const Decimal c = Importe(bd::Fila(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                           {cliente.value(QStringLiteral("CodigoMoneda")).toInt()})
                                      .value(QStringLiteral("Cambio")));
        // A missing or zero exchange rate counts as 1, so the price terms never receive a rate of
        // 0.
        return c.IsZero() ? Decimal(1) : c;
    }();
    // Stays empty when warehouses are not controlled.
    const QString almacen =
        MDAlmacen && MDAlmacen->ControlAlmacenes() ? MDAlmacen->Parametro(QStringLiteral("AlmacenSalida")) : QString();

    TLineas lineas(I.NumeroAlbaran, codigoCliente, cliente, I.ModalidadIVASerie);
    const QString plantilla = Texto(parametros.Servicio, "LineaAlbaran");
    QStringList enlazados;
    for (const QString &numeroAviso : I.Avisos) {
        const QVariantMap aviso =
            bd::Fila(QStringLiteral("SELECT * FROM AVISO WHERE NumeroAviso = ?"), {numeroAviso}, bd::SiHayTabla());
        // A notice that cannot be read ends the loop: those before it are still billed and linked,
        // those after it are not.
        if (aviso.isEmpty())
            break;
        // Just the notices that put lines on the note are linked later.
        enlazados << numeroAviso;
        const QString descripcion =
            DescripcionAviso(plantilla, aviso,
                             bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                                      {Texto(aviso, "CodigoArticulo")})
                                 .value(QStringLiteral("Descripcion"))
                                 .toString());
        // Up to 40 characters go in the short field, 41 or more in the extended one; the
        // template's leading blank counts.
        lineas.Agregar(
            {{descripcion.size() <= 40 ? QStringLiteral("Descripcion") : QStringLiteral("DescripcionAmpliada"),
              descripcion}});
        const int orden = aviso.value(QStringLiteral("NumeroOrden")).toInt();
        ManoDeObra(lineas, parametros, orden);
        Materiales(lineas, parametros, aviso, codigoCliente, cambio, almacen);
        TrabajoExterior(lineas, parametros, orden);
    }

    // The note, its links and its weight stand or fall together.
    TTransaccion transaccion;
    // The number returned is used from here on, because I.NumeroAlbaran is just a proposal for a
    // new note.
    const int numero = MDFacturacion->GenerarAlbaran(cabecera, lineas.Texto(), {});
    // Leaves before any link is written and without calling Finalizar.
    if (numero <= 0)
        return 0;
    // RELACION identifies both ends by table name and text key, so the note's number is bound as a
    // string.
    for (const QString &aviso : std::as_const(enlazados))
        bd::Ejecutar(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, "
                                    "ClaveTablaB) VALUES ('AVISO', ?, 'ALBARAN', ?)"),
                     {aviso, QString::number(numero)});
    // Weighs the whole note, lines it already had included. Lines without a matching article, such
    // as labour, drop out in the join, and ISNULL gives 0 when none is left.
    bd::Ejecutar(QStringLiteral("UPDATE ALBARAN SET PesoNeto = (SELECT ISNULL(SUM(L.Cantidad * A.MasaNeta), 0) "
                                "FROM LALBARAN L JOIN ARTICULO A ON L.CodigoArticulo = A.Codigo WHERE "
                                "L.NumeroAlbaran = ? AND L.Linea < 9000) WHERE NumeroAlbaran = ?"),
                 {numero, numero});
    // The number is handed back only if the unit of work closes well.
    return transaccion.Finalizar() ? numero : 0;
}

} // namespace

// Nothing picked or no invoicing module returns 0 without a message; a failure inside is reported
// to the user and also gives 0, so callers need not catch standard exceptions.
int ImportarAvisos(const TImportacion &I)
{
    if (!MDFacturacion || I.Avisos.isEmpty())
        return 0;
    try {
        return Importar(I);
    } catch (const std::exception &e) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Motivo: ") + QString::fromUtf8(e.what()));
        return 0;
    }
}

} // namespace qvn::importacionavisos
