/*
 * Keeps the rules for entering order lines article by article, where the order header is found or
 * created only once a line is posted. NuevaLinea fills the line, asks for SuPedidoNumero and takes
 * the DatosAnteriores snapshot that ValidacionLinea later compares against to decide what to price
 * again. AsignarCabecera then gives an inserted line its order and line number and, on success,
 * leaves a transaction open in transaccion_. FinalizarGrabacion must follow to commit or undo it.
 * ActualizarCabecera carries the line's date to the header. Ver, parallel to Estados, governs both
 * the filter and the states a line may hold.
 */
#include "ReglasPedidoArticulo.h"

#include "DefectosCliente.h"
#include "ReglasPedido.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Semanas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// A column absent from the row yields an invalid QVariant, which later reads as 0 or an empty
// text, so callers need no separate test for a row that was not found.
QVariant ValorArticulo(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromUtf8(Columna));
}

// A value that cannot be converted counts as a default Decimal, so a missing rate or minimum does
// not stop the calculation.
Decimal NumeroArticulo(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

QDateTime Hoy()
{
    return QDateTime(Clock::Today(), QTime(0, 0));
}

// The empty date a new row's field may hold counts as no date.
bool SinFecha(const QDateTime &Fecha)
{
    // 30 December 1899 is day zero of TDateTime, so a date field holding 0 reads as that day and
    // not as an invalid date.
    return !Fecha.isValid() || Fecha.date() <= QDate(1899, 12, 30);
}

// Blanks around the number are accepted, but the rest must be a whole number: " 42 " gives 42,
// while "42a" and an empty text return false and leave Valor at 0.
bool Entero(const QString &Texto, int &Valor)
{
    bool ok = false;
    Valor = Texto.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TReglasPedidoArticulo::TReglasPedidoArticulo(TQVNTable *Pedido, TQVNTable *Lineas_)
    : TReglasDocumentoVenta(Pedido, Lineas_)
{}

// Defined here, where TTransaccion is a complete type, which destroying the pointer in
// transaccion_ requires.
TReglasPedidoArticulo::~TReglasPedidoArticulo() = default;

// The position of each state is also its index in Ver, so reordering or adding states here means
// changing Ver with them. Ver[3], for instance, is the box of "Anulado".
const QStringList &TReglasPedidoArticulo::Estados()
{
    static const QStringList estados = {QStringLiteral("Previsto"), QStringLiteral("Pendiente"),
                                        QStringLiteral("Terminado"), QStringLiteral("Anulado")};
    return estados;
}

int TReglasPedidoArticulo::ClienteLinea() const
{
    return L("CodigoCliente")->AsInteger();
}

// Filtro is rebuilt from the start, and after a false return it holds the article's condition
// alone, so use it only on true. With customer 12 and only Ver[3] off, the article's condition is
// followed by " AND CodigoCliente = 12" and one condition excluding "Anulado". An empty customer
// adds no condition.
bool TReglasPedidoArticulo::FiltroLineas(const QString &Articulo, const QString &Cliente, QString &Filtro) const
{
    Filtro = QStringLiteral("CodigoArticulo=") + ValorSQL(Articulo);
    // The customer goes into the filter as typed: only a whole number may.
    if (!Cliente.trimmed().isEmpty()) {
        int codigo = 0;
        if (!Entero(Cliente, codigo)) {
            MensajeAviso(QStringLiteral("¡El cliente no existe!"));
            return false;
        }
        Filtro += QStringLiteral(" AND CodigoCliente = ") + QString::number(codigo);
    }
    for (int i = 0; i < Estados().size(); ++i)
        if (!Ver[size_t(i)])
            Filtro += QStringLiteral(" AND Estado <> ") + ValorSQL(Estados()[i]);
    return true;
}

// An inserted line gets its NumeroRegistro only in AsignarCabecera, so until then
// NumeroRegistroDup names the order whose data serve as a model. It has to be set before
// NuevaLinea runs.
QVariantMap TReglasPedidoArticulo::PedidoDeLinea() const
{
    const int numero =
        Lineas->State() == TDataSetState::dsInsert ? NumeroRegistroDup : L("NumeroRegistro")->AsInteger();
    return bd::Fila(QStringLiteral("SELECT NumeroRegistro, SuPedido, Cambio, CodigoDireccionEnvio FROM PEDIDO "
                                   "WHERE NumeroRegistro = ?"),
                    {numero});
}

// A customer that is not a whole number leaves cliente at 0: the terms and transit days are then
// looked up for 0, and the CodigoCliente field is not touched. The snapshot must stay the last
// step, or the defaults set here would count as later changes of the user.
void TReglasPedidoArticulo::NuevaLinea(const QString &Articulo, const QString &Cliente)
{
    L("CodigoArticulo")->SetAsString(Articulo);
    int cliente = 0;
    const bool hayCliente = Entero(Cliente, cliente);
    if (MDAlmacen) {
        const QVariantList especificacion =
            MDAlmacen->MirarEspecificacionCliente(cliente, Articulo, QStringLiteral("Descripcion;DescripcionAmpliada"))
                .toList();
        if (!especificacion.isEmpty()) {
            L("Descripcion")->SetValue(especificacion.value(0));
            if (ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")) == u"SI")
                L("DescripcionAmpliada")->SetValue(especificacion.value(1));
        }
    }
    if (hayCliente)
        L("CodigoCliente")->SetAsInteger(cliente);
    if (MDAlmacen && MDAlmacen->ControlVersion())
        L("Version")->SetValue(ValorArticulo(
            bd::Fila(QStringLiteral("SELECT Version FROM ARTICULO WHERE Codigo = ?"), {Articulo}), "Version"));

    const QVariantMap pedido = PedidoDeLinea();
    // The number of the model order is what the prompt starts from. If the text ends up blank,
    // ValidacionLinea refuses the inserted line.
    SuPedidoNumero = ValorArticulo(pedido, "SuPedido").toString();
    MensajePedirTexto(QStringLiteral("Introduzca Su Pedido: "), SuPedidoNumero);

    L("Fecha")->SetAsDateTime(Hoy());
    L("FechaEntrega")->SetAsDateTime(Hoy());
    // Without the order of the current line, the customer's own transit days.
    const int transito =
        MDPedidos ? MDPedidos->CalculaDiasTransito(cliente, ValorArticulo(pedido, "CodigoDireccionEnvio").toString())
                  : 0;
    // Delivery is today and the just-in-time date adds the transit days: with 3 days, a line
    // started on the 10th gets the 13th. ValidacionLinea keeps the same distance when it works
    // back from the just-in-time date.
    L("FechaEntregaJIT")->SetAsDateTime(Hoy().addDays(transito));
    L("Estado")->SetAsString(QStringLiteral("Pendiente"));
    // The line's own start is what its later changes are told from.
    if (ModuloDatos)
        DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Lineas);
}

// An empty date passes. Only the days are compared, so delivery on the order's own day is accepted
// whatever the hour.
bool TReglasPedidoArticulo::ComprobarFecha(const char *Campo, const QString &Menor, const QString &FinSemana)
{
    const QDateTime entrega = L(Campo)->AsDateTime();
    if (SinFecha(entrega))
        return true;
    if (L("Fecha")->AsDateTime().date() > entrega.date()) {
        MensajeAviso(Menor);
        return false;
    }
    // A weekend day is only pointed out; the date remains valid.
    if (DiaSemana(TDateTime::FromQDate(entrega.date())) >= 6)
        MensajeInformacion(FinSemana);
    return true;
}

// The quantity band's price and discounts of the customer's terms, at the
// rate of the line's order (a new line: of the current one when it was
// started; without it, the rate of the customer's currency).
void TReglasPedidoArticulo::PrecioRango()
{
    if (!MDAlmacen)
        return;
    // A rate of 0 is the one of the customer's currency.
    const Decimal cambio = NumeroArticulo(ValorArticulo(PedidoDeLinea(), "Cambio"));
    const QVariantList rango =
        MDAlmacen
            ->MirarEspecificacionRangoCliente(ClienteLinea(), L("CodigoArticulo")->AsString(), L("Fecha")->AsDateTime(),
                                              L("Cantidad")->AsBCD(), cambio)
            .toList();
    // Without the price and its three discounts complete, the line keeps the values it has.
    if (rango.size() < 4)
        return;
    // The order of these names must match the order of the values in rango: the first is the
    // price, the other three the discounts.
    const char *campos[] = {"Precio", "Dto1", "Dto2", "Dto3"};
    for (int i = 0; i < 4; ++i)
        L(campos[i])->SetAsBCD(NumeroArticulo(rango[i]));
}

// An empty CampoSeleccionado means the post, which runs both date checks and the amount. The
// quantity block runs only on leaving that field, so posting does not replace a price typed by
// hand with the band's. Most failures just clear valido and let the remaining steps run, while a
// blank SuPedidoNumero on an insert returns at once.
bool TReglasPedidoArticulo::ValidacionLinea(const QString &CampoSeleccionado)
{
    if (!LineasEnEdicion())
        return true;
    if (Lineas->State() == TDataSetState::dsInsert && SuPedidoNumero.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe introducir algún valor en el campo Su Pedido!"));
        return false;
    }
    const bool todo = CampoSeleccionado.isEmpty();
    const auto es = [&](const char *Campo) { return todo || CampoSeleccionado == QString::fromUtf8(Campo); };
    // Several fields are passed separated by semicolons. Without ModuloDatos nothing counts as
    // changed, so neither the band price nor the amount is worked out.
    const auto cambiado = [&](const char *Campos) {
        return ModuloDatos && ModuloDatos->HaCambiadoValorCampo(Lineas, QString::fromUtf8(Campos), DatosAnteriores);
    };
    bool valido = true;

    // Leaving the quantity: its minimum, taxes and the band's price.
    if (CampoSeleccionado == u"Cantidad" && cambiado("Cantidad")) {
        const Decimal minimo = NumeroArticulo(
            ValorArticulo(bd::Fila(QStringLiteral("SELECT CantidadMinimaEnvio FROM ARTICULO WHERE Codigo = ?"),
                                   {L("CodigoArticulo")->AsString()}),
                          "CantidadMinimaEnvio"));
        // A quantity below the minimum gives a warning only; valido is left as it was.
        if (minimo > L("Cantidad")->AsBCD())
            MensajeAviso(QStringLiteral("¡ Atención, Cantidad Inferior a la Cantidad Mínima de Envío !"));
        // Must come before the two percentages, which take the modality as an argument.
        if (MDFacturacion)
            ModalidadIVASerie = MDFacturacion->CalculaModalidadIVASerie(L("NumeroRegistro")->AsInteger());
        if (MDAlmacen) {
            const QString articulo = L("CodigoArticulo")->AsString();
            L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(ClienteLinea(), articulo, ModalidadIVASerie));
            L("PorcentajeRgo")->SetAsBCD(MDAlmacen->PorcentajeRgoVenta(ClienteLinea(), articulo, ModalidadIVASerie));
        }
        // Has to precede the amount step further down, which reads the Precio and discounts set
        // here.
        PrecioRango();
    }

    // Delivery dates; a refused one leaves the just-in-time date unchecked.
    if (es("FechaEntrega"))
        valido = ComprobarFecha("FechaEntrega",
                                QStringLiteral("¡La Fecha de Entrega no puede ser menor que la Fecha del Pedido!"),
                                QStringLiteral("La Fecha de Entrega es Sábado o Domingo"));
    if (valido && es("FechaEntregaJIT"))
        valido = ComprobarFecha("FechaEntregaJIT",
                                QStringLiteral("¡La Fecha de Entrega JIT no puede ser menor que la Fecha del Pedido!"),
                                QStringLiteral("La Fecha de Entrega JIT es Sábado o Domingo"));
    // Runs only on leaving the just-in-time field, not at the post, so a delivery date changed
    // afterwards is kept. With 3 transit days, the 20th gives a delivery date of the 17th.
    if (CampoSeleccionado == u"FechaEntregaJIT" && MDPedidos && !SinFecha(L("FechaEntregaJIT")->AsDateTime()))
        L("FechaEntrega")
            ->SetAsDateTime(
                L("FechaEntregaJIT")
                    ->AsDateTime()
                    .addDays(-MDPedidos->CalculaDiasTransito(
                        ClienteLinea(), ValorArticulo(PedidoDeLinea(), "CodigoDireccionEnvio").toString())));

    if (CampoSeleccionado == u"Precio" && L("Precio")->AsBCD().IsZero())
        MensajeInformacion(QStringLiteral("¡ Atención, Precio No Introducido !"));

    // The amount, each discount rounded in turn to the customer's currency.
    if ((todo || QStringList{"Cantidad", "Precio", "Dto1", "Dto2", "Dto3"}.contains(CampoSeleccionado)) &&
        cambiado("Cantidad;Precio;Dto1;Dto2;Dto3") && MDAlmacen) {
        const int moneda = ValorArticulo(bd::Fila(QStringLiteral("SELECT CodigoMoneda FROM CLIENTE WHERE Codigo = ?"),
                                                  {ClienteLinea()}),
                                         "CodigoMoneda")
                               .toInt();
        L("Importe")->SetAsBCD(MDAlmacen->CalculaImporteLinea(L("Cantidad")->AsBCD(), L("Precio")->AsBCD(),
                                                              L("Dto1")->AsBCD(), L("Dto2")->AsBCD(),
                                                              L("Dto3")->AsBCD(), moneda));
    }

    if (!ValorEnListaColumna(CampoSeleccionado))
        valido = false;

    // A line the state boxes would hide cannot be stored.
    const int estado = int(Estados().indexOf(L("Estado")->AsString().trimmed()));
    // A text outside Estados has index -1 and is not refused here. The check runs for whichever
    // field is selected, not just at the post.
    if (estado >= 0 && !Ver[size_t(estado)]) {
        MensajeAviso(
            QStringLiteral("¡ El estado introducido no coincide con el filtro. Revisa el filtro por favor. !"));
        valido = false;
    }
    return valido;
}

// Expects the transaction AsignarCabecera has opened and does not end it: on false the caller
// undoes it. On true, Cabecera's NumeroRegistro holds the number finally stored.
bool TReglasPedidoArticulo::CrearCabeceraPedido()
{
    const int cliente = ClienteLinea();
    MostrarAviso(QStringLiteral("Aviso de Pedido:"),
                 ValorArticulo(bd::Fila(QStringLiteral("SELECT TextoAviso FROM CLIENTE WHERE Codigo = ?"), {cliente}),
                               "TextoAviso")
                     .toString());
    // Abort raises an exception, so a missing module, an unknown series and a failed post all
    // leave through the same handler.
    try {
        if (!MDPedidos || !ModuloDatos)
            Abort();
        Cabecera->Append();
        MDPedidos->AsignaDatosPedidoPorDefecto(Cabecera, cliente);
        // Cleared so that the series of an earlier order does not lend its payment terms or VAT
        // modality to this one when series are not in use.
        FormaPagoSerie = 0;
        ModalidadIVASerie.clear();
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        const TField *series =
            MDPedidos->Parametros->Active() ? MDPedidos->Parametros->FindField(QStringLiteral("Series")) : nullptr;
        int numero = 0;
        if (series && series->AsString().trimmed() == u"SI") {
            QString serie = EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE"), ConexionDatabase,
                                                 QStringLiteral("Silenciosa"))
                                .trimmed();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), serie);
            // An unknown series stores no header under the number it cannot give.
            TReglasPedido serieRegla(Cabecera, Lineas);
            if (!serieRegla.NumeroDeSerie(serie, numero))
                Abort();
            // serieRegla is a local object, so what it learnt about the series is copied out
            // before it disappears.
            FormaPagoSerie = serieRegla.FormaPagoSerie;
            ModalidadIVASerie = serieRegla.ModalidadIVASerie;
        } else
            numero = MDPedidos->NuevoNumeroRegistro(0);
        C("NumeroRegistro")->SetAsInteger(numero);
        // The payment terms of the series take precedence; 0 means it has none, and the customer's
        // own are used.
        if (FormaPagoSerie != 0)
            C("CodigoFPago")->SetAsInteger(FormaPagoSerie);
        else
            C("CodigoFPago")
                ->SetValue(ValorArticulo(
                    bd::Fila(QStringLiteral("SELECT CodigoFPago FROM CLIENTE WHERE Codigo = ?"), {cliente}),
                    "CodigoFPago"));
        if (MDAlmacen) {
            C("PorcentajeIVAPortes")->SetAsBCD(MDAlmacen->PorcentajeIVAPortes(cliente, ModalidadIVASerie));
            C("PorcentajeRgoPortes")->SetAsBCD(MDAlmacen->PorcentajeRgoPortes(cliente, ModalidadIVASerie));
        }
        C("Fecha")->SetAsDateTime(Hoy());
        C("SuPedido")->SetAsString(SuPedidoNumero);
        C("Estado")->SetAsString(QStringLiteral("Terminado"));
        // The number is proposed, not reserved: a taken one gives way to the next.
        ModuloDatos->GrabarRegistroSeguro(Cabecera, C("NumeroRegistro"));
        return true;
    } catch (...) {
        // Cancel applies only to a record still being edited; a failure before Append leaves the
        // table as it was.
        if (Cabecera->State() == TDataSetState::dsInsert || Cabecera->State() == TDataSetState::dsEdit)
            Cabecera->Cancel();
        MensajeAviso(QStringLiteral("¡Imposible grabar el Número de Registro!"));
        return false;
    }
}

// A line being edited already has its order, so it returns true without opening a transaction. For
// an insert, true leaves the transaction open so that a new header and its line are stored or
// undone together; each false return leaves none open.
bool TReglasPedidoArticulo::AsignarCabecera()
{
    if (Lineas->State() != TDataSetState::dsInsert)
        return true;
    // Undoes a transaction left over from an earlier attempt before a new one takes its place.
    FinalizarGrabacion(false);
    QVariantMap existente;
    try {
        existente = bd::Fila(QStringLiteral("SELECT NumeroRegistro FROM PEDIDO WHERE CodigoCliente = ? AND "
                                            "SuPedido = ? ORDER BY NumeroRegistro DESC"),
                             {ClienteLinea(), SuPedidoNumero});
    } catch (const std::exception &) {
        // Without the lookup the line would have no order to go to.
        MensajeAviso(QStringLiteral("¡No ha sido posible encontar la cabecera del Registro de Pedido!"));
        return false;
    }
    // Of several orders with the same customer and SuPedido, the descending order yields the
    // highest number. No match reads as 0, which leads to a new header.
    const int encontrado = ValorArticulo(existente, "NumeroRegistro").toInt();
    transaccion_ = std::make_unique<TTransaccion>(ConexionServicio(ConexionDatabase));
    int numero = 0;
    if (encontrado == 0 || CreacionIncondicional) {
        if (!CrearCabeceraPedido()) {
            // Undone before the message, so the transaction is not held open while the user reads
            // it.
            FinalizarGrabacion(false);
            MensajeAviso(QStringLiteral("¡No ha sido posible crear la cabecera del Registro de Pedido!"));
            return false;
        }
        numero = C("NumeroRegistro")->AsInteger();
    } else {
        if (!Cabecera->FindKey({encontrado})) {
            FinalizarGrabacion(false);
            MensajeAviso(QStringLiteral("¡No ha sido posible encontar la cabecera del Registro de Pedido!"));
            return false;
        }
        numero = encontrado;
    }
    L("NumeroRegistro")->SetAsInteger(numero);
    // With 7 as the highest line the new one is 8. An order without lines gives no number to read,
    // which counts as 0, so its first line is 1.
    L("Linea")->SetAsInteger(
        EjecutarSentenciaSQL(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDO WHERE NumeroRegistro = ") +
                                 QString::number(numero),
                             ConexionDatabase)
            .trimmed()
            .toInt() +
        1);
    return true;
}

// Emptying transaccion_ first makes a second call do nothing, so it may be called at any time.
void TReglasPedidoArticulo::FinalizarGrabacion(bool Confirmar)
{
    auto transaccion = std::exchange(transaccion_, nullptr);
    if (!transaccion)
        return;
    // A commit that succeeds needs no refresh; one that reports false goes on to reread the
    // header.
    if (Confirmar && transaccion->Finalizar())
        return;
    if (!Confirmar)
        transaccion->Deshacer();
    // What the header table shows is read back from the file.
    TModuloDatos::RefrescarTabla(Cabecera);
}

// The result tells only whether the date reached the header. A failure there is reported but does
// not stop the order's state from being assigned.
bool TReglasPedidoArticulo::ActualizarCabecera()
{
    const int numero = L("NumeroRegistro")->AsInteger();
    bool fecha = false;
    try {
        if (Cabecera->FindKey({numero})) {
            Cabecera->Edit();
            C("Fecha")->SetValue(L("Fecha")->Value());
            Cabecera->Post();
            fecha = true;
        }
    } catch (...) {
        // Without this the header would stay in edit mode after a failed post.
        if (Cabecera->State() == TDataSetState::dsEdit)
            Cabecera->Cancel();
    }
    if (!fecha)
        MensajeAviso(QStringLiteral("No ha sido actualizada la fecha de cabecera del pedido"));
    if (MDPedidos)
        MDPedidos->AsignaEstadoPedido(numero);
    return fecha;
}

} // namespace qvn
