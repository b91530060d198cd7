/*
 * Checks the data of a manufacturing order to be launched, fills in what can be proposed and hands
 * the result to the launch itself. Campos holds everything as the text a user would type; Defectos
 * resets it, ValidacionDatosOK checks it either for one changed field or as a whole, and Lanzar
 * converts it into the typed data that fPRODLANZ takes. The full check must come before Lanzar,
 * which does not repeat it and uses the delivery date stored by ValidarFechas. Customer order
 * lines enter through ImportarLineaPedido, and LanzamientoSilenciosoLineaPedido runs the whole
 * sequence for one line.
 */
#include "LanzamientoOrdenes.h"

#include "Prodlanz.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <production/MDProduccion.h>
#include <quality/MDCalidad.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

#include <algorithm>

namespace qvn {

int NumeroOrdenFabricacionDesde = 0, NumeroOrdenFabricacionHasta = 0;

namespace {

const QString AvisoLanzamiento = QStringLiteral("Aviso de Lanzamiento de OF:");

// Today as text, in the form DateToStr gives, because the date fields are kept as text and parsed
// later by FechaDeTexto.
QString Hoy()
{
    return DateToStr(TDateTime::FromQDate(Clock::Today()));
}

// The notice of an article or customer, kept with "·" for its line breaks.
void AvisoLanzamientoOF(const QString &TextoAviso)
{
    // A copy is needed because replace changes the string in place and the parameter is const.
    QString texto = TextoAviso;
    MostrarAviso(AvisoLanzamiento, texto.replace(u'·', QStringLiteral("\r\n")));
}

// Only an exact "SI" counts as consent; an empty or different answer is a refusal.
bool Pregunta(const QString &Texto)
{
    QString respuesta;
    MensajeConfirmacion(Texto, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// Empty text gives an invalid QDateTime, which stands for "no date", instead of going through the
// parser.
QDateTime FechaDeTexto(const QString &Texto)
{
    return Texto.trimmed().isEmpty() ? QDateTime() : TextoAFechaHora(Texto).ToQDateTime();
}

// The reverse of FechaDeTexto: a null or unreadable date becomes empty text, so "no date" survives
// the trip in both directions.
QString TextoDeFecha(const QVariant &Valor)
{
    const QDateTime fecha = Valor.toDateTime();
    return fecha.isValid() ? DateToStr(TDateTime::FromQDateTime(fecha)) : QString();
}

} // namespace

// A setting is on only when it reads "SI" once trimmed; a missing module, an empty value or "si"
// in lower case all count as off.
bool TLanzamientoOrdenes::SiProduccion(const char *Campo)
{
    return MDProduccion && MDProduccion->Parametro(QString::fromLatin1(Campo)).trimmed() == u"SI";
}

bool TLanzamientoOrdenes::SiAlmacen(const char *Campo)
{
    return MDAlmacen && MDAlmacen->Parametro(QString::fromLatin1(Campo)).trimmed() == u"SI";
}

void TLanzamientoOrdenes::Defectos()
{
    // The warehouse chosen stays from one order to the next.
    const QString almacen = Campos.CodigoAlmacen;
    // Assigning a new value object clears every field at once, so a field added to
    // TCamposLanzamiento is reset without touching this method. What must survive has to be saved
    // before this line, as the warehouse is.
    Campos = TCamposLanzamiento();
    Campos.CodigoAlmacen = almacen;
    // The line counter gives the first proposal, or 1 without the data module. It may be replaced
    // just below by a number from the default series.
    Campos.NumeroOrden = QString::number(ModuloDatos ? ModuloDatos->ContadorLinea(QStringLiteral("ORDEN")) : 1);
    if (MDProduccion) {
        Campos.TipoLanzamiento = MDProduccion->Parametro(QStringLiteral("TipoLanzamiento")).trimmed();
        const int serie = MDProduccion->Parametro(QStringLiteral("SerieOFPorDefecto")).toInt();
        // Both conditions are needed: with "Series" on and a default series of 3 the number comes
        // from NuevoNumeroOF(3), while a default of 0, or an empty one, keeps the counter's
        // number.
        if (SiProduccion("Series") && serie != 0)
            Campos.NumeroOrden = QString::number(MDProduccion->NuevoNumeroOF(serie));
    }
    Campos.IncluirEstructurasVar = SiProduccion("SolicitarEstructurasVar");
    Campos.Situacion = QStringLiteral("Abierta");
    Campos.Cantidad = QStringLiteral("1");
    Campos.Fecha = Campos.FechaEntrega = Campos.FechaInicioPrevista = Hoy();
    if (SiAlmacen("ControlNumeroLote"))
        Campos.NumeroLote = QStringLiteral("Auto");
    ListaNumerosLoteReservados.clear();
}

// A generic route packs another article and its route into one text, as in "Generica:BASE01;R10".
// ArticuloRuta and CodigoRuta take it apart, so code that looks up the route should ask them and
// not read CodRuta directly.
bool TLanzamientoOrdenes::RutaGenerica() const
{
    return Campos.CodRuta.contains(u"Generica:");
}

// From "Generica:BASE01;R10", the part after the colon is "BASE01;R10" and its first piece,
// "BASE01", is the article. With an ordinary route the order's own article is used.
QString TLanzamientoOrdenes::ArticuloRuta() const
{
    return RutaGenerica() ? Campos.CodRuta.section(u':', 1).section(u';', 0, 0) : Campos.CodigoArticulo;
}

QString TLanzamientoOrdenes::CodigoRuta() const
{
    // The same text gives "R10" here. Having no end position, the section runs to the end, so a
    // further semicolon would stay in the route code.
    return RutaGenerica() ? Campos.CodRuta.section(u':', 1).section(u';', 1) : Campos.CodRuta;
}

// Ninguno asks for the full check before a launch; another Sender names the field just changed and
// runs only the steps that concern it. The steps are chained through ok, so the first failure
// skips the later checks and the user sees one problem at a time. Their order matters, because the
// article step may fill in route, customer and batch that later steps read.
bool TLanzamientoOrdenes::ValidacionDatosOK(TCampoLanzamiento Sender)
{
    using C = TCampoLanzamiento;
    const bool final = Sender == C::Ninguno;
    // The parameter Campos hides the member of the same name inside this lambda; here it is the
    // list of senders for which a step applies.
    const auto es = [Sender](std::initializer_list<C> Campos) {
        return std::find(Campos.begin(), Campos.end(), Sender) != Campos.end();
    };
    bool ok = true;
    if (es({C::Ninguno, C::NumeroOrden, C::ImportarPedido}))
        ok = ValidarNumeroOrden(Sender);
    if (ok && final)
        ok = EsNumeroValido(Campos.Cantidad, QStringLiteral("dato Cantidad"));
    if (ok && es({C::Ninguno, C::CodigoArticulo, C::ImportarPedido}))
        ok = ValidarArticulo(Sender);
    const bool abiertaPropia = Campos.Situacion == u"Abierta" && !RutaGenerica();
    // A version proposes its highest route and a route its highest version, on the article's own routes.
    const auto proponer = [this](const QString &Columna, const QString &Filtro, const QString &Valor, QString &Destino,
                                 const QString &Aviso) {
        // The column names are joined into the statement because names cannot be bound, so they
        // must be fixed texts; the values are bound. An aggregate without HAVING answers one row
        // even when nothing matches, and COUNT(*) > 0 removes it, so that an invalid value means
        // that no route exists.
        const QVariant mayor = bd::Valor(QStringLiteral("SELECT MAX(") + Columna +
                                             QStringLiteral(") FROM RUTA WHERE CodigoArticulo = ? AND ") + Filtro +
                                             QStringLiteral(" = ? HAVING COUNT(*) > 0"),
                                         {Campos.CodigoArticulo, Valor});
        if (mayor.isValid())
            Destino = mayor.toString().trimmed();
        else
            MensajeAviso(Aviso);
    };
    // A missing match only warns: ok is left as it was and the field keeps its former value. A
    // generic route is excluded because its routes belong to another article.
    if (ok && Sender == C::Version && abiertaPropia)
        proponer(QStringLiteral("CodigoRuta"), QStringLiteral("Version"), Campos.Version, Campos.CodRuta,
                 QStringLiteral("¡No existe el Código de Ruta para esta Versión!"));
    if (ok && Sender == C::CodRuta && abiertaPropia)
        proponer(QStringLiteral("Version"), QStringLiteral("CodigoRuta"), Campos.CodRuta, Campos.Version,
                 QStringLiteral("¡No existe el Código de Ruta!"));
    // Articles under serial number control may not go on without a batch, so an empty one is set
    // to "Auto".
    if (ok && es({C::Ninguno, C::NumeroLote, C::ImportarPedido}) && Campos.NumeroLote.trimmed().isEmpty() &&
        bd::Valor(QStringLiteral("SELECT ControlNumerosSerie FROM ARTICULO WHERE Codigo = ?"), {Campos.CodigoArticulo})
                .toString()
                .trimmed() == u"SI")
        Campos.NumeroLote = QStringLiteral("Auto");
    // Run for every Sender, not only for a change of customer. Sender is passed on because it
    // decides whether the customer's notice is shown.
    if (ok)
        ok = ValidarCliente(Sender);
    if (ok && final && Campos.ComprobacionDisponibilidadComponentes)
        ok = ValidarDisponibilidad();
    // Also run for every Sender. Besides checking, it refreshes the FechaEntrega member that
    // Lanzar later sends.
    if (ok)
        ok = ValidarFechas();
    if (ok && final)
        ok = ValidarLineasPedido();
    // Asked last, after the hard checks have passed, and about the route's real owner: for a
    // generic route that is the article named in it.
    if (ok && final && MDProduccion && MDProduccion->ExistenDiscontinuidadesEnRuta(ArticuloRuta(), CodigoRuta()))
        ok = Pregunta(QStringLiteral("¡La ruta indicada (o la de alguno de sus componentes) está en situación "
                                     "\"Discontinuada\"!\r\n¿Desea generar la orden de todas formas?"));
    // Does not depend on ok, so the route's remarks are proposed even when an earlier step failed.
    if (Sender == C::CodigoArticulo || Sender == C::CodRuta)
        ProponerObservacionesRuta();
    return ok;
}

// A free number passes, a reserved order passes with a notice, and an order in another state is
// refused.
bool TLanzamientoOrdenes::ValidarNumeroOrden(TCampoLanzamiento Sender)
{
    bool esNumero = false;
    const int numero = Campos.NumeroOrden.trimmed().toInt(&esNumero);
    if (!esNumero || numero <= 0) {
        MensajeAviso(QStringLiteral("¡ El Número de la Orden es incorrecto !"));
        return false;
    }
    const QVariant situacion = bd::Valor(QStringLiteral("SELECT Situacion FROM ORDEN WHERE Numero = ?"), {numero});
    if (!situacion.isValid())
        return true;
    // The answer is false even when a new number was accepted: the field has changed, and the
    // caller has to run the check again with it.
    if (situacion.toString().trimmed() != u"Reservada") {
        if (Pregunta(QStringLiteral("¡La orden ") + Campos.NumeroOrden.trimmed() +
                     QStringLiteral(" ya está lanzada! ¿Desea asignar un nuevo número?")) &&
            MDProduccion)
            Campos.NumeroOrden = QString::number(MDProduccion->SiguienteNumeroOF());
        return false;
    }
    MensajeAviso(QStringLiteral("¡ Esta orden estaba reservada !"));
    // Loaded only while the form is being filled. On the final check it would overwrite the data
    // the user has entered since.
    if (Sender != TCampoLanzamiento::Ninguno)
        CargarOrdenReservada(numero);
    return true;
}

// Replaces the fields with those of the stored order. Texts are trimmed except the remarks, where
// spacing may matter, and a quantity that cannot be read becomes 0.
void TLanzamientoOrdenes::CargarOrdenReservada(int Numero)
{
    const QVariantMap o = bd::Fila(QStringLiteral("SELECT * FROM ORDEN WHERE Numero = ?"), {Numero});
    const auto texto = [&o](const char *Campo) { return o.value(QString::fromLatin1(Campo)).toString().trimmed(); };
    Campos.Descripcion = texto("Descripcion");
    Campos.TipoOrden = texto("TipoOrden");
    Campos.CodigoArticulo = texto("CodigoArticulo");
    Campos.CodigoCliente = texto("CodigoCliente");
    Campos.Cantidad =
        FloatToStr(Decimal::FromVariant(o.value(QStringLiteral("Cantidad"))).value_or(Decimal()).Normalized());
    Campos.NumeroLote = texto("NumeroLote");
    Campos.NumeroPedido = texto("NumeroPedido");
    Campos.Fecha = TextoDeFecha(o.value(QStringLiteral("Fecha")));
    Campos.FechaEntrega = TextoDeFecha(o.value(QStringLiteral("FechaEntrega")));
    Campos.FechaInicioPrevista = TextoDeFecha(o.value(QStringLiteral("FechaInicioPrevista")));
    Campos.Version = texto("Version");
    Campos.CodRuta = texto("CodigoRuta");
    Campos.Observaciones = o.value(QStringLiteral("Observaciones")).toString();
    ListaNumerosLoteReservados =
        texto("NumerosLoteReservados").split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool TLanzamientoOrdenes::ValidarArticulo(TCampoLanzamiento Sender)
{
    const QVariantMap a = bd::Fila(QStringLiteral("SELECT Codigo, Descripcion, Version, CodigoCliente, "
                                                  "ControlNumerosSerie, TextoAviso FROM ARTICULO WHERE Codigo = ?"),
                                   {Campos.CodigoArticulo.trimmed()});
    if (a.isEmpty()) {
        MensajeInformacion(QStringLiteral("¡ No Existe el Artículo !"));
        return false;
    }
    // The final check needs only the article's existence. Everything below proposes values and
    // would undo the version, route or customer chosen by the user.
    if (Sender == TCampoLanzamiento::Ninguno)
        return true;
    AvisoLanzamientoOF(a.value(QStringLiteral("TextoAviso")).toString());
    // An imported order line brings its own version, which must win over the article's current one
    // because the route is searched by it.
    if (Sender != TCampoLanzamiento::ImportarPedido)
        Campos.Version = a.value(QStringLiteral("Version")).toString().trimmed();
    // Takes the lowest route code of that version. The ISNULL on Situacion matters: comparing NULL
    // with <> is not true in SQL, so routes without a state would be lost. With no match the route
    // becomes empty.
    Campos.CodRuta = bd::Valor(QStringLiteral("SELECT TOP 1 CodigoRuta FROM RUTA WHERE CodigoArticulo = ? AND "
                                              "ISNULL(Version, '') = ? AND ISNULL(Situacion, '') <> 'Discontinuada' "
                                              "ORDER BY CodigoRuta"),
                               {Campos.CodigoArticulo.trimmed(), Campos.Version})
                         .toString()
                         .trimmed();
    Campos.DescripcionArticulo = a.value(QStringLiteral("Descripcion")).toString();
    // Outside an import the article proposes its customer. An unknown one is reported and then
    // cleared, which lets the general customer check that follows pass, as an empty code is valid.
    if (!EsImportacionPedido) {
        Campos.CodigoCliente = a.value(QStringLiteral("CodigoCliente")).toString().trimmed();
        if (!ValidarCliente(Sender))
            Campos.CodigoCliente.clear();
    }
    // Serial numbers are per piece, so a range is requested only for a whole quantity: "5" asks
    // for five, while "2.5" fails the conversion and leaves the batch as it is.
    bool entera = false;
    const int cantidad = Campos.Cantidad.trimmed().toInt(&entera);
    if (a.value(QStringLiteral("ControlNumerosSerie")).toString().trimmed() == u"SI" && entera && MDProduccion)
        Campos.NumeroLote =
            MDProduccion->SiguienteRangoNumerosSeriePorOF(Campos.CodigoArticulo.trimmed(), Decimal(cantidad));
    return true;
}

bool TLanzamientoOrdenes::ValidarCliente(TCampoLanzamiento Sender)
{
    Campos.NombreCliente.clear();
    const QString codigo = Campos.CodigoCliente.trimmed();
    // The customer is optional: both an empty code and "0" mean none and are accepted.
    if (codigo.isEmpty() || codigo == u"0")
        return true;
    // The launch stores the customer as a number: text that is not one names no customer.
    bool esNumero = false;
    // "12A" fails the conversion, so no query is made and it is reported like an unknown customer.
    const int numero = codigo.toInt(&esNumero);
    const QVariantMap c =
        esNumero ? bd::Fila(QStringLiteral("SELECT Nombre, TextoAviso FROM CLIENTE WHERE Codigo = ?"), {numero})
                 : QVariantMap();
    if (c.isEmpty()) {
        MensajeInformacion(QStringLiteral("¡ No Existe el Cliente !"));
        return false;
    }
    if (Sender != TCampoLanzamiento::Ninguno) {
        AvisoLanzamientoOF(c.value(QStringLiteral("TextoAviso")).toString());
        Campos.NombreCliente = c.value(QStringLiteral("Nombre")).toString();
    }
    return true;
}

// Shortages and batches already reserved do not block the launch by themselves; each leads to a
// question, and a refusal stops it. Without the warehouse module neither can be detected and the
// check passes.
bool TLanzamientoOrdenes::ValidarDisponibilidad()
{
    QString faltan;
    if (MDAlmacen &&
        !MDAlmacen->HayMaterialesDisponibles(ArticuloRuta(), CodigoRuta(), Campos.CodigoAlmacen,
                                             TextoADecimal(Campos.Cantidad).value_or(Decimal()), faltan) &&
        !Pregunta(QStringLiteral("¡No hay suficientes componentes disponibles para fabricar la orden!. ¿Desea lanzar "
                                 "la orden igualmente?")))
        return false;
    bool reservados = false;
    // Entries have the form "component;batch": "COMP1;L5" is checked as component COMP1 and batch
    // L5. Every reserved batch is reported before the single question at the end, so the user
    // decides knowing them all.
    for (const QString &linea : ListaNumerosLoteReservados) {
        const QString componente = linea.section(u';', 0, 0), lote = linea.section(u';', 1, 1);
        if (MDAlmacen && MDAlmacen->EsLoteReservado(componente, lote)) {
            MensajeAviso(QStringLiteral("¡El Artículo/Lote: ") + componente + u'/' + lote +
                         QStringLiteral(" ya está reservado!"));
            reservados = true;
        }
    }
    return !reservados || Pregunta(QStringLiteral("¡Algunos de los lotes indicados ya han sido reservados para "
                                                  "fabricar otras ordenes!. ¿Desea lanzar la orden igualmente?"));
}

bool TLanzamientoOrdenes::ValidarFechas()
{
    if (!EsFechaValida(Campos.Fecha, QStringLiteral("Fecha Orden")))
        return false;
    // The delivery date may be left empty. The member is then set to an invalid date, so that the
    // one from a previous order is not launched with this one.
    if (Campos.FechaEntrega.trimmed().isEmpty())
        FechaEntrega = QDateTime();
    else if (!EsFechaValida(Campos.FechaEntrega, QStringLiteral("Fecha Entrega")))
        return false;
    else
        FechaEntrega = FechaDeTexto(Campos.FechaEntrega);
    return EsFechaValida(Campos.FechaInicioPrevista, QStringLiteral("Fecha Inicio Prevista"));
}

bool TLanzamientoOrdenes::ValidarLineasPedido()
{
    QList<QPair<int, int>> lineas;
    QString incorrecta;
    // Items are bound as numbers: one that is not "register/line" goes no further.
    if (!TfPRODLANZ::LineasPedido(Campos.NumeroPedido, lineas, incorrecta)) {
        MensajeInformacion(QStringLiteral("¡No existe la línea de pedido ") + incorrecta + QStringLiteral("!"));
        return false;
    }
    for (const auto &[registro, linea] : lineas) {
        // No row and an empty order number both convert to 0, so a missing line raises no question
        // here. Each line that already has an order asks separately, and the first refusal ends
        // the check.
        const int orden = bd::Valor(QStringLiteral("SELECT NumeroOrden FROM LPEDIDO WHERE NumeroRegistro = ? AND "
                                                   "Linea = ?"),
                                    {registro, linea})
                              .toInt();
        if (orden != 0 &&
            !Pregunta(QStringLiteral("Ya existe una OF (%1) para el Registro de Pedido %2/%3. ¿Desea continuar en "
                                     "cualquier caso?")
                          .arg(orden)
                          .arg(registro)
                          .arg(linea)))
            return false;
    }
    return true;
}

// Empty remarks are filled from the route without asking. Existing ones are replaced only if the
// route has some and the user agrees, so a route without remarks cannot erase them.
void TLanzamientoOrdenes::ProponerObservacionesRuta()
{
    const QString observaciones =
        bd::Valor(QStringLiteral("SELECT Observaciones FROM RUTA WHERE CodigoArticulo = ? AND CodigoRuta = ?"),
                  {ArticuloRuta(), CodigoRuta()})
            .toString();
    if (Campos.Observaciones.isEmpty())
        Campos.Observaciones = observaciones;
    else if (!observaciones.isEmpty() && Pregunta(QStringLiteral("¿Desea sustituir las observaciones actuales?")))
        Campos.Observaciones = observaciones;
}

// Proposes as quantity the sum still to be sent on the order lines: 30 on one and 20 on another
// give "50". Campos.Cantidad is written only after the loop, so a line that does not exist leaves
// it unchanged.
bool TLanzamientoOrdenes::CantidadLineasPedido()
{
    QList<QPair<int, int>> lineas;
    QString incorrecta;
    if (!TfPRODLANZ::LineasPedido(Campos.NumeroPedido, lineas, incorrecta)) {
        MensajeInformacion(QStringLiteral("¡No existe la línea de pedido ") + incorrecta + QStringLiteral("!"));
        return false;
    }
    Decimal suma;
    for (const auto &[registro, linea] : lineas) {
        if (!bd::Valor(QStringLiteral("SELECT 1 FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"),
                       {registro, linea})
                 .isValid()) {
            MensajeInformacion(QStringLiteral("¡No existe la línea de pedido %1/%2!").arg(registro).arg(linea));
            return false;
        }
        if (MDAlmacen)
            suma = suma + MDAlmacen->CantidadPteEnviarPedido(registro, linea);
    }
    // A zero sum, as when all is sent or the warehouse module is absent, keeps the quantity
    // already there.
    if (!suma.IsZero())
        Campos.Cantidad = FloatToStr(suma.Normalized());
    return true;
}

bool TLanzamientoOrdenes::ImportarLineaPedido(int NumeroRegistro, int Linea)
{
    // The left join lets a line be imported even if its order header is missing; only the
    // customer's order reference is then empty.
    const QVariantMap l =
        bd::Fila(QStringLiteral("SELECT L.CodigoArticulo, L.CodigoCliente, L.Cantidad, L.FechaEntrega, L.Estado, "
                                "L.Version, L.Descripcion, L.Observaciones, P.SuPedido, L.SuLineaPedido FROM LPEDIDO L "
                                "LEFT JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro WHERE L.NumeroRegistro = ? "
                                "AND L.Linea = ?"),
                 {NumeroRegistro, Linea});
    if (l.isEmpty())
        return false;
    const auto texto = [&l](const char *Campo) { return l.value(QString::fromLatin1(Campo)).toString().trimmed(); };
    if (texto("Estado") == u"Terminado") {
        MensajeAviso(QStringLiteral("¡La línea del pedido ya está servida (Terminada)!"));
        return false;
    }
    // Must be set before the validation at the end, since ValidarArticulo reads it to keep the
    // line's customer.
    EsImportacionPedido = true;
    const QString articulo = texto("CodigoArticulo");
    Decimal cantidad = Decimal::FromVariant(l.value(QStringLiteral("Cantidad"))).value_or(Decimal());
    // Lines of articles with a sales unit are converted to the stock measure, unless the general
    // setting says "NO". This comes before the addition below, so that the new amount is added
    // already converted.
    if (MDAlmacen && MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Venta")) &&
        (!ModuloDatos || ModuloDatos->CampoParamGenerales(QStringLiteral("UdAltVentaEnPedido")).trimmed() != u"NO"))
        cantidad = MDAlmacen->ConvertirCantidad(cantidad, articulo, QStringLiteral("VentaAMedida"));
    const QString item = QStringLiteral("%1/%2").arg(NumeroRegistro).arg(Linea);
    // With "1001/1" and 10 already entered, importing 5 from 1002/2 gives "1001/1,1002/2" and 15
    // if the user agrees; otherwise the new line replaces both. The article, customer, date and
    // remarks are taken from the new line in either case.
    if (!Campos.NumeroPedido.trimmed().isEmpty() &&
        Pregunta(QStringLiteral("¿Desea agregar el pedido y la cantidad a los datos a lanzar?"))) {
        Campos.NumeroPedido = Campos.NumeroPedido.trimmed() + u',' + item;
        cantidad = cantidad + TextoADecimal(Campos.Cantidad).value_or(Decimal());
    } else
        Campos.NumeroPedido = item;
    Campos.Cantidad = FloatToStr(cantidad.Normalized());
    Campos.CodigoArticulo = articulo;
    Campos.CodigoCliente = texto("CodigoCliente");
    Campos.FechaEntrega = TextoDeFecha(l.value(QStringLiteral("FechaEntrega")));
    Campos.Version = texto("Version");
    Campos.Descripcion = texto("Descripcion");
    QString observaciones = QStringLiteral("Su Pedido N. ") + texto("SuPedido") + u'/' + texto("SuLineaPedido");
    if (!l.value(QStringLiteral("Observaciones")).toString().isEmpty())
        observaciones += QStringLiteral("\r\n") + l.value(QStringLiteral("Observaciones")).toString();
    else {
        observaciones += QStringLiteral("\r\n") +
                         bd::Valor(QStringLiteral("SELECT TOP 1 Observaciones FROM RUTA WHERE CodigoArticulo = ? AND "
                                                  "ISNULL(Version, '') = ?"),
                                   {articulo, Campos.Version})
                             .toString();
        // Removes the line break left hanging after the customer's reference when the route has no
        // remarks.
        if (observaciones.endsWith(QStringLiteral("\r\n")))
            observaciones.chop(2);
    }
    Campos.Observaciones = observaciones;
    return ValidacionDatosOK(TCampoLanzamiento::ImportarPedido);
}

bool TLanzamientoOrdenes::Lanzar()
{
    // Cleared first, so that after a failed launch it does not still show the number of an earlier
    // one.
    NuevoNumeroOrdenLanzado = 0;
    TfPRODLANZ::TDatosLanzamiento d;
    d.OrigenLLamada = QStringLiteral("Lanzamiento Ordenes");
    d.NumeroOrden = Campos.NumeroOrden.trimmed().toInt();
    // The state is read again at launch time, so the number is marked for deletion only if the
    // stored order is still reserved now.
    if (bd::Valor(QStringLiteral("SELECT Situacion FROM ORDEN WHERE Numero = ?"), {d.NumeroOrden})
            .toString()
            .trimmed() == u"Reservada")
        d.OrdenReservada = d.NumeroOrden; // deleted in the launch's own unit of work
    d.TipoLanzamiento = Campos.TipoLanzamiento;
    d.TipoOrden = Campos.TipoOrden;
    d.Descripcion = Campos.Descripcion;
    d.CodigoArticulo = Campos.CodigoArticulo.trimmed();
    d.CodigoCliente = Campos.CodigoCliente.trimmed().toInt();
    d.Cantidad = TextoADecimal(Campos.Cantidad).value_or(Decimal());
    d.NumeroPedido = Campos.NumeroPedido.trimmed();
    d.FechaOrden = FechaDeTexto(Campos.Fecha);
    d.FechaInicioPrevista = FechaDeTexto(Campos.FechaInicioPrevista);
    // Taken from the member ValidarFechas stored, not parsed again; the other two dates are
    // converted here from their text.
    d.FechaEntrega = FechaEntrega;
    d.CodigoRuta = Campos.CodRuta;
    d.NumeroLote = Campos.NumeroLote;
    d.NumerosLoteReservados = ListaNumerosLoteReservados.join(QStringLiteral("\r\n"));
    d.IncluirEstructurasVariables = Campos.IncluirEstructurasVar;
    d.OptimizarComponentes = Campos.OptimizarComponentes;
    d.Situacion = Campos.Situacion;
    d.CodigoAlmacen = Campos.CodigoAlmacen;
    d.Observaciones = Campos.Observaciones;
    int numero = 0;
    if (!fPRODLANZ || !fPRODLANZ->LanzamientoOrden(d, numero)) {
        MensajeInformacion(QStringLiteral("¡ No se ha podido lanzar la orden !"));
        return false;
    }
    NuevoNumeroOrdenLanzado = numero;
    // Done after the launch because the copies are filed under the number just assigned. A failure
    // here is only reported: the order stays launched and the result is still true.
    if (Campos.CopiarDocEletronica)
        CopiarDocumentacionRuta(numero);
    return true;
}

void TLanzamientoOrdenes::CopiarDocumentacionRuta(int NumeroOrden)
{
    const QString ruta = Campos.CodigoArticulo.trimmed() + u'|' + Campos.CodRuta;
    const QString orden = QString::number(NumeroOrden);
    // Read once, so that the date and the time stored below belong to the same instant even around
    // midnight.
    const QDateTime ahora = Clock::Now();
    // Both inserts form one unit: if either raises a SQL error, the copied references and the
    // copied objects are undone together.
    TTransaccion transaccion;
    try {
        bd::Ejecutar(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, Descripcion) "
                                    "SELECT 'ORDEN', ?, Nombre, Ubicacion, Descripcion FROM DOCUTRON WHERE "
                                    "NombreTabla = 'RUTA' AND ClaveTabla = ?"),
                     {orden, ruta}, bd::SiHayTabla());
        // Date and time go to separate columns: the date at midnight, and the time on 30 December
        // 1899, the zero day of TDateTime.
        bd::Ejecutar(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre, "
                                    "FechaCreacion, HoraCreacion, Descripcion, Objeto) SELECT 'ORDEN', ?, IdObjeto, "
                                    "TipoObjeto, Nombre, ?, ?, Descripcion, Objeto FROM BLOBTAB WHERE NombreTabla = "
                                    "'RUTA' AND ClaveTabla = ?"),
                     {orden, QDateTime(ahora.date(), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), ahora.time()), ruta},
                     bd::SiHayTabla());
    } catch (const sql::SqlError &E) {
        transaccion.Deshacer();
        MensajeAviso(QString::fromUtf8(E.what()));
        return;
    }
    transaccion.Finalizar();
}

int LanzamientoSilenciosoLineaPedido(int NumeroRegistro, int Linea)
{
    if (!fPRODLANZ)
        return 0;
    TLanzamientoOrdenes lanzamiento;
    // Starts from empty fields, so the import finds no previous order line and does not ask
    // whether to add to it.
    lanzamiento.Defectos();
    lanzamiento.LanzamientoSilencioso = true;
    lanzamiento.EsImportacionPedido = true;
    if (MDAlmacen)
        lanzamiento.Campos.CodigoAlmacen = MDAlmacen->Parametro(QStringLiteral("AlmacenProduccion")).trimmed();
    const bool conProgreso = !fPRODLANZ->LanzamientoOrdenSinMensajeProgreso;
    fPRODLANZ->LanzamientoOrdenSinMensajeProgreso = true;
    // conProgreso is the negated flag, so negating it again restores the value found: false gives
    // true here and false on exit. The guard also covers the early return, and the pointer is
    // tested again because the object may be gone by then.
    const auto fin = OnScopeExit([conProgreso] {
        if (fPRODLANZ)
            fPRODLANZ->LanzamientoOrdenSinMensajeProgreso = !conProgreso;
    });
    // The order is fixed by the short circuit: import, full check, launch. The import's own
    // validation skips the quantity and order line checks, hence the second pass; a failure in any
    // step gives 0.
    if (!lanzamiento.ImportarLineaPedido(NumeroRegistro, Linea) ||
        !lanzamiento.ValidacionDatosOK(TCampoLanzamiento::Ninguno) || !lanzamiento.Lanzar())
        return 0;
    return lanzamiento.NuevoNumeroOrdenLanzado;
}

} // namespace qvn
