/*
 * Applies the rules of an order while it is entered: checks on the header and on a line, the
 * line's price, rates and amount, and the order's freight and net weight. ValidacionLinea leads
 * the work on a line: it resolves the article first, keeps the row read for it in a TArticuloLinea
 * and passes that to CalculoLineaPedido for pricing. The header check leaves the user's answer in
 * ForzadoRecalculoLineasPedido, which decides what CalculoLineaPedido recomputes.
 * RegrabacionLineas brackets a run over many lines so that settings are read once, and the import
 * flags switch the pricing off.
 */
#include "ReglasPedido.h"

#include "DefectosCliente.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Semanas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <sales/LineasImpuestoEcologico.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <optional>

namespace qvn {

namespace {

// A null or unreadable value counts as 0, so callers cannot tell a missing number from a zero and
// treat both as not set.
Decimal Numero(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

Decimal Numero(const TField *Campo)
{
    return Campo ? Campo->AsBCD() : Decimal();
}

QVariant Valor(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromUtf8(Columna));
}

QDateTime Dia(const QDateTime &Fecha)
{
    return QDateTime(Fecha.date(), QTime(0, 0));
}

const QString Pendiente = QStringLiteral("Pendiente");

const QDate DiaVacio(1899, 12, 30);

// The customer's terms a line's price reads besides it: its texts and whether its batch gives the band.
const QString CamposTerminos = QStringLiteral("Descripcion;DescripcionAmpliada;Version;RangosPorLoteOptimo");

// No date: null, or the empty date (30/12/1899) a new row's field may hold.
bool FechaVacia(const QDateTime &Fecha)
{
    return !Fecha.isValid() || Fecha.date() <= DiaVacio;
}

} // namespace

// The columns of the line's article that the steps of one check read, read once for that check: the next
// check, or another article on the line, reads them again.
class TReglasPedido::TArticuloLinea
{
public:
    // The position of each name is the index into the row read, so this list and the text in
    // Columnas must change together and in the same order.
    enum TColumna
    {
        Version,
        TextoAviso,
        CantidadMinimaEnvio,
        TipoIVA,
        TipoIVAAlternativo,
        TipoComision,
        LoteOptimo
    };

    // The columns, in the order of TColumna.
    static const QString &Columnas()
    {
        static const QString columnas = QStringLiteral(
            "Version, TextoAviso, CantidadMinimaEnvio, TipoIVA, TipoIVAAlternativo, TipoComision, LoteOptimo");
        return columnas;
    }
    // The columns a code's lookup reads: those above, then Precio (those a price reads besides, none when
    // unknown). Made again only when Precio changes: the lines of a document then ask with one text.
    static const QString &Lectura(const QString &Precio)
    {
        thread_local QString precio, lectura;
        if (lectura.isEmpty() || precio != Precio) {
            precio = Precio;
            // Precio is joined on as it comes, so it has to begin with its own comma. TColumna's
            // positions still hold because its columns stay in front.
            lectura = Columnas() + Precio;
        }
        return lectura;
    }
    // The row the code's lookup read of the article it found, as the row of that check; with Lectura (the
    // columns above, then those TMDAlmacen::ColumnasArticuloPrecio gave), the row its price reads too.
    void Tomar(const QString &Codigo, const QVariantList &Fila, const QString &Lectura = {})
    {
        fila_ = Fila;
        codigo_ = Codigo;
        lectura_ = Lectura;
        // Set for an empty row too: an article that does not exist is looked up once, not again
        // for each column.
        leida_ = true;
    }
    // The column of the article's row; invalid without the article.
    QVariant Valor(const QString &Codigo, TColumna Columna)
    {
        // Another code on the line makes the row stale, so it is read again. That read leaves
        // lectura_ empty, and Precio then offers no row, since the price's columns were not in it.
        if (!leida_ || codigo_ != Codigo) {
            QVariantList fila;
            bd::Recorrer(QStringLiteral("SELECT ") + Columnas() + QStringLiteral(" FROM ARTICULO WHERE Codigo = ?"),
                         {Codigo}, [&fila](const sql::Statement &Articulo) {
                             fila.resize(Articulo.ColumnCount());
                             Articulo.ReadRow(fila.data(), Articulo.ColumnCount());
                         });
            Tomar(Codigo, fila);
        }
        return fila_.value(Columna);
    }
    // Its VAT types as the warehouse's rates take them; none without the article.
    std::optional<TMDAlmacen::TTiposIVA> TiposIVA(const QString &Codigo)
    {
        // This call has to come first: it loads fila_ for this code, and both the emptiness test
        // and the second type below rely on it.
        const int normal = Valor(Codigo, TipoIVA).toInt();
        if (fila_.isEmpty())
            return std::nullopt;
        return TMDAlmacen::TTiposIVA{normal, fila_.value(TipoIVAAlternativo).toInt()};
    }
    // The row the price reads, as the code's lookup read it of this article; none when it did not.
    std::optional<TMDAlmacen::TArticuloLeido> Precio(const QString &Codigo) const
    {
        if (!leida_ || codigo_ != Codigo || lectura_.isEmpty())
            return std::nullopt;
        return TMDAlmacen::TArticuloLeido{Codigo, lectura_, fila_};
    }

private:
    QString codigo_, lectura_;
    QVariantList fila_;
    bool leida_ = false;
};

int TReglasPedido::NumeroPedido() const
{
    return C("NumeroRegistro")->AsInteger();
}

int TReglasPedido::Cliente() const
{
    return C("CodigoCliente")->AsInteger();
}

// The series' VAT mode for this order, blank when the parameter is not SI or a module is not
// loaded. During a rewrite of the lines the first answer is kept and given again.
QString TReglasPedido::ModalidadSerie()
{
    if (!MDPedidos || !MDFacturacion)
        return {};
    if (regrabacion_ && modalidadRegrabacion_)
        return *modalidadRegrabacion_;
    // The parameter as stored now, read alone: reopening the parameter table would cost more than pricing
    // the line.
    const QString modalidad =
        Valor(bd::Fila(QStringLiteral("SELECT Series FROM PARAPEDI"), {}), "Series").toString().trimmed() == u"SI"
            ? MDFacturacion->CalculaModalidadIVASerie(NumeroPedido())
            : QString();
    if (regrabacion_)
        modalidadRegrabacion_ = modalidad;
    return modalidad;
}

void TReglasPedido::RegrabacionLineas(bool Inicio)
{
    // The kept values are cleared at the start and at the end alike, so each run reads the
    // settings afresh and nothing from it lasts into later entry.
    regrabacion_ = Inicio;
    modalidadRegrabacion_.reset();
    textosRegrabacion_.reset();
}

// ---- header ----

bool TReglasPedido::NumeroDeSerie(const QString &Codigo, int &Numero)
{
    return NumeroSerieDocumento(
        Codigo, [](int Serie) { return MDPedidos ? MDPedidos->NuevoNumeroRegistro(Serie) : -1; }, Numero,
        FormaPagoSerie, ModalidadIVASerie);
}

bool TReglasPedido::DefectosCliente(int CodigoCliente, bool Silencioso)
{
    return AsignarDefectosCliente(Cabecera, CodigoCliente, FormaPagoSerie, ModalidadIVASerie,
                                  QStringLiteral("Aviso de Pedido:"), Silencioso);
}

// False stops the save, and only a missing customer on a new order gives it; a repeated SuPedido
// just warns. On an edited header it also asks whether the lines are to follow the change, and
// leaves the answer for CalculoLineaPedido.
bool TReglasPedido::ValidacionCabecera(bool DesdeGrabacion)
{
    if (DesdeGrabacion && Cabecera->State() == TDataSetState::dsInsert && Cliente() == 0) {
        MensajeAviso(QStringLiteral("¡Debe asignar el Código del Cliente!"));
        return false;
    }
    const QString suPedido = C("SuPedido")->AsString();
    if (!suPedido.trimmed().isEmpty() &&
        EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM PEDIDO WHERE CodigoCliente = ") +
                                 QString::number(Cliente()) + QStringLiteral(" AND SuPedido = ") + ValorSQL(suPedido) +
                                 QStringLiteral(" AND PEDIDO.NumeroRegistro <> ") + QString::number(NumeroPedido()),
                             ConexionDatabase)
                .trimmed() != u"0")
        MensajeAviso(QStringLiteral("Ya existen pedidos de este cliente con el mismo nº de Su Pedido!"));
    if (Cabecera->State() != TDataSetState::dsEdit || !CabeceraAfectaLineas())
        return true;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("El cambio que ha realizado afecta a las líneas del pedido. ¿Desea que se "
                                       "recalculen los datos asociados a las líneas?"),
                        QStringLiteral("NO"), respuesta);
    // Three values matter later: SI recomputes a line in full, NO leaves its figures alone, and
    // blank lets the changed fields decide.
    ForzadoRecalculoLineasPedido = respuesta == u"SI" ? QStringLiteral("SI") : QStringLiteral("NO");
    if (ForzadoRecalculoLineasPedido == u"SI" &&
        ModuloDatos->HaCambiadoValorCampo(Cabecera, QStringLiteral("Fecha"), DatosAnteriores) &&
        !EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 Linea FROM LPEDIDO WHERE NumeroRegistro = ") +
                                  QString::number(NumeroPedido()) + QStringLiteral("   AND Estado = 'Terminado' "),
                              ConexionDatabase)
             .trimmed()
             .isEmpty()) {
        // Asked when the order's date changed and finished lines exist. A refusal calls off the
        // recalculation of all the lines, not of the finished ones alone.
        MensajeConfirmacion(QStringLiteral("Existen líneas de pedido en estado \"Terminado\". ¿Desea que se "
                                           "recalculen los datos de todas formas?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            ForzadoRecalculoLineasPedido = QStringLiteral("NO");
    }
    return true;
}

bool TReglasPedido::CabeceraAfectaLineas() const
{
    return ModuloDatos &&
           ModuloDatos->HaCambiadoValorCampo(Cabecera, QStringLiteral("Fecha;CodigoCliente;Cambio"), DatosAnteriores);
}

// ---- lines ----

void TReglasPedido::NuevaLinea()
{
    L("Linea")->SetAsInteger(ModuloDatos->ContadorLinea(Lineas, 1, 1, PrimeraLineaGenerada - 1));
    L("Estado")->SetAsString(MDPedidos->SituacionNuevaLinea());
    // Forgotten here so that the batch question in ValidacionLinea can come up again on the new
    // line, even for the same article.
    CodigoArticuloAnterior.clear();
}

Decimal TReglasPedido::CantidadEnviada() const
{
    return MDCommonComercial ? MDCommonComercial->CantidadEnviadaPedidoExacta(NumeroPedido(), L("Linea")->AsInteger())
                             : Decimal();
}

// An empty CampoSeleccionado checks the whole line; a name limits the checks to that field. The
// order matters: the article is resolved before the steps that read its row, and the pricing comes
// after the checks that can refuse the line. False means that the line must not go on, which
// includes the case where it was cancelled and replaced by batch lines.
bool TReglasPedido::ValidacionLinea(const QString &CampoSeleccionado)
{
    const TDataSetState estado = Lineas->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return true;
    // Each assignment would recompute the pending quantity: one query per field.
    Lineas->SetAutoCalcFields(false);
    const auto fin = OnScopeExit([this] { Lineas->SetAutoCalcFields(true); });
    const bool todo = CampoSeleccionado.isEmpty();
    const auto es = [&](const char *Campo) { return todo || CampoSeleccionado == QString::fromUtf8(Campo); };

    // 1. The quantity shipped, read only where a check needs it.
    std::optional<Decimal> leida;
    const auto enviada = [&] {
        if (!leida)
            leida = CantidadEnviada();
        return *leida;
    };

    // 2. The article. Its row, read once (with the code that finds it), gives its version, its notice, the
    // minimum of step 7 and the types and batch of the pricing.
    TArticuloLinea filaArticulo;
    bool valido = true;
    if (es("CodigoArticulo")) {
        TField *campoArticulo = L("CodigoArticulo");
        const QString enLinea = campoArticulo->AsString();
        if (estado == TDataSetState::dsEdit &&
            enLinea != ModuloDatos->ValorAnteriorCampo(QStringLiteral("CodigoArticulo"), DatosAnteriores2) &&
            enviada() > Decimal())
            MensajeAviso(QStringLiteral("¡La línea está parcial o totalmente servida!"));
        const QString tecleado = enLinea.trimmed();
        if (!tecleado.isEmpty() && MDAlmacen) {
            QString articulo;
            std::optional<QVariantList> fila;
            // With the columns the line's price reads of the article, when known: it then reads no article.
            const QString columnasPrecio =
                MDAlmacen->ColumnasArticuloPrecio(CamposTerminos, TArticuloLinea::Columnas());
            const QString lectura = TArticuloLinea::Lectura(columnasPrecio);
            // The typed code need not be the article's own: the lookup puts the code it found in
            // articulo, and that replaces the typed one when they differ.
            if (MDAlmacen->ExisteCodigoClienteArticulo(Cliente(), tecleado, articulo, lectura, &fila)) {
                // When the lookup gives no row, filaArticulo reads it on first use. An empty
                // columnasPrecio is passed on as a blank text, so that the pricing does not take
                // this row for one with its columns.
                if (fila)
                    filaArticulo.Tomar(articulo, *fila, columnasPrecio.isEmpty() ? QString() : lectura);
                if (enLinea != articulo)
                    campoArticulo->SetAsString(articulo);
                // Entry of the article alone fills the version; the check of the whole line leaves
                // the version it finds.
                if (!todo && CamposModificados.contains(QStringLiteral("CodigoArticulo")) &&
                    MDAlmacen->ControlVersion())
                    L("Version")->SetAsString(
                        filaArticulo.Valor(articulo, TArticuloLinea::Version).toString().trimmed());
                // A "·" of the notice is a line break, as in the memo's text form.
                const QString aviso = filaArticulo.Valor(articulo, TArticuloLinea::TextoAviso)
                                          .toString()
                                          .trimmed()
                                          .replace(u'·', QStringLiteral("\r\n"));
                MostrarAviso(QStringLiteral("Aviso de Pedido de Cliente:"), aviso);
                // Asked while the article is being entered on a new line, not when the whole line
                // is checked. A refusal stores the article in CodigoArticuloAnterior, so the
                // question does not return for it on this line.
                if (!todo && estado == TDataSetState::dsInsert && CampoSeleccionado == u"CodigoArticulo" &&
                    CodigoArticuloAnterior != articulo &&
                    MDPedidos->TieneRangosPorLoteOptimoEnEspecificacionesArticulo(articulo, Cliente())) {
                    QString respuesta;
                    MensajeConfirmacion(QStringLiteral("El artículo ") + articulo +
                                            QStringLiteral(" tiene rangos por lote optimo para este cliente. ¿Desea "
                                                           "introducir la cantidad completa a continuación? En caso "
                                                           "contrario deberá introducir las líneas manualmente."),
                                        QStringLiteral("NO"), respuesta);
                    if (respuesta != u"SI")
                        CodigoArticuloAnterior = articulo;
                    else {
                        QString total;
                        MensajePedirTexto(QStringLiteral("Cantidad total para el artículo ") + articulo, total);
                        if (EsEnteroValido(total, QStringLiteral("Cantidad total"))) {
                            // The line in entry is dropped first, because
                            // GenerarLineaRangosLoteOptimo appends lines of its own. False then
                            // tells the caller that there is no line left to go on with.
                            Lineas->Cancel();
                            GenerarLineaRangosLoteOptimo(articulo, Decimal(total.trimmed().toInt()));
                            return false;
                        }
                    }
                }
            } else if (MDAlmacen->AltaArticulo(tecleado)) {
                L("CodigoArticulo")->SetAsString(tecleado);
                L("Descripcion")
                    ->SetAsString(
                        EjecutarSentenciaSQL(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ") +
                                                 ValorSQL(tecleado),
                                             ConexionDatabase)
                            .trimmed());
                L("PorcentajeIVA")
                    ->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(L("CodigoCliente")->AsInteger(), tecleado, {}));
            } else
                valido = false;
        }
    }
    if (!valido)
        return false;

    // 3. A text line: nothing to ship.
    if (todo && estado == TDataSetState::dsInsert && L("CodigoArticulo")->AsString().trimmed().isEmpty() &&
        Numero(L("Cantidad")).IsZero())
        L("Estado")->SetAsString(QStringLiteral("Terminado"));

    // 4, 5. Delivery dates.
    const QDate fechaPedido = C("Fecha")->AsDateTime().date();
    // A date before the order's refuses the line; a weekend, day 6 or 7, is only told. Testing
    // valido first keeps the second date from adding a message once the first has failed, and an
    // empty date passes.
    const auto fecha = [&](const char *Campo, const QString &Menor, const QString &FinSemana) {
        const QDateTime entrega = L(Campo)->AsDateTime();
        if (!valido || !es(Campo) || FechaVacia(entrega))
            return;
        if (entrega.date() < fechaPedido) {
            MensajeAviso(Menor);
            valido = false;
        } else if (DiaSemana(TDateTime::FromQDate(entrega.date())) >= 6)
            MensajeInformacion(FinSemana);
    };
    fecha("FechaEntrega", QStringLiteral("¡La Fecha de Entrega no puede ser menor que la Fecha del Pedido!"),
          QStringLiteral("La Fecha de Entrega es Sábado o Domingo"));
    fecha("FechaEntregaJIT", QStringLiteral("¡La Fecha de Entrega JIT no puede ser menor que la Fecha del Pedido!"),
          QStringLiteral("La Fecha de Entrega JIT es Sábado o Domingo"));
    if (!valido)
        return false;

    // 6. The delivery date from the just-in-time date and the transit days.
    if (CampoSeleccionado == u"FechaEntregaJIT" && !FechaVacia(L("FechaEntregaJIT")->AsDateTime()))
        L("FechaEntrega")
            ->SetAsDateTime(
                Dia(L("FechaEntregaJIT")->AsDateTime())
                    .addDays(-MDPedidos->CalculaDiasTransito(Cliente(), C("CodigoDireccionEnvio")->AsString())));

    // 7. The article's minimum shipping quantity.
    if (es("Cantidad") && !Numero(L("Cantidad")).IsZero()) {
        // An article without a minimum gives 0 and is not checked. With a minimum of 50, a
        // quantity of 30 brings a warning but does not refuse the line.
        const Decimal minimo =
            Numero(filaArticulo.Valor(L("CodigoArticulo")->AsString(), TArticuloLinea::CantidadMinimaEnvio));
        if (!minimo.IsZero() && Numero(L("Cantidad")) < minimo)
            MensajeAviso(QStringLiteral("La Cantidad introducida es inferior a la Cantidad Mínima de Envio del "
                                        "Artículo ") +
                         L("CodigoArticulo")->AsString());
    }

    // 8. The pick lists: only the selected column's text is checked.
    if (!ValorEnListaColumna(CampoSeleccionado))
        return false;

    // 9. A line with anything shipped is not cancelled.
    if (es("Estado") && L("Estado")->AsString().trimmed() == u"Anulado" && enviada() > Decimal()) {
        MensajeAviso(QStringLiteral("¡No se puede anular un pedido parcial o totalmente servido, introduzca una nueva "
                                    "linea con la cantidad anulada!"));
        return false;
    }

    // 10, 11.
    CalculoLineaPedido(CampoSeleccionado, filaArticulo);
    if (es("Importe") && !Numero(L("Importe")).IsZero())
        ComprobarRiesgo();
    return true;
}

// The risk in course plus what this line adds: its total now less its total
// before the edit, both converted by the header's rate; a new line had none.
void TReglasPedido::ComprobarRiesgo()
{
    // Nothing here refuses the line: both outcomes are messages, and without the parameter set to
    // SI neither check runs.
    if (!MDFacturacion || MDFacturacion->Parametro(QStringLiteral("ControlRiesgosCliente")) != u"SI")
        return;
    Decimal limite = Numero(MDFacturacion->Parametro(QStringLiteral("LimiteRiesgoPorDefecto")));
    if (const Decimal propio = Numero(
            Valor(bd::Fila(QStringLiteral("SELECT Codigo, LimiteRiesgo FROM CLIENTE WHERE Codigo = ?"), {Cliente()}),
                  "LimiteRiesgo"));
        !propio.IsZero())
        limite = propio;
    // The customer's own limit replaces the default one unless it is 0, and a negative limit turns
    // the comparison off. A limit of 0 is a real one: a risk above 0 then warns.
    if (limite >= Decimal()) {
        const Decimal cambio = Numero(C("Cambio"));
        // An amount of 1000 with 21 and 5.2 per cent and a rate of 1 gives 1000 * 1.262 = 1262. A
        // missing rate reads as 0 and counts as 1, or the line would add nothing.
        const auto total = [&](const Decimal &Importe, const Decimal &IVA, const Decimal &Rgo) {
            return Importe * (Decimal(1) + (IVA + Rgo).Divided(Decimal(100), 10)) *
                   (cambio.IsZero() ? Decimal(1) : cambio);
        };
        const Decimal nuevo = total(Numero(L("Importe")), Numero(L("PorcentajeIVA")), Numero(L("PorcentajeRgo")));
        Decimal anterior;
        // An edited line adds just its difference: going from 1000 to 1200 at 21 per cent and a
        // rate of 1 adds 1452 - 1210 = 242, not 1452.
        if (Lineas->State() == TDataSetState::dsEdit) {
            const auto previo = [&](const char *Campo) {
                return TextoADecimal(ModuloDatos->ValorAnteriorCampo(QString::fromUtf8(Campo), DatosAnteriores2))
                    .value_or(Decimal());
            };
            anterior = total(previo("Importe"), previo("PorcentajeIVA"), previo("PorcentajeRgo"));
        }
        if (MDFacturacion->RiesgoEnCurso(Cliente()) + nuevo - anterior > limite)
            MensajeAviso(QStringLiteral("¡El riesgo supera el límite establecido para el cliente!"));
    }
    if (MDFacturacion->TieneEfectosImpagados(Cliente()))
        MensajeAviso(QStringLiteral("¡El cliente tiene efectos impagados!"));
}

// The values are taken by position, so the request has to start with Descripcion,
// DescripcionAmpliada and Version, as CamposTerminos does. With fewer than three values nothing
// changes; otherwise the description is written in any case and the other two when the settings
// allow.
void TReglasPedido::Descripcion(const QVariant &Especificacion)
{
    if (!Especificacion.isValid())
        return;
    const QVariantList valores = Especificacion.toList();
    if (valores.size() < 3)
        return;
    L("Descripcion")->SetAsString(valores[0].toString());
    const TTextosLinea textos = TextosLinea();
    if (textos.Ampliada)
        L("DescripcionAmpliada")->SetAsString(valores[1].toString());
    if (textos.Version)
        L("Version")->SetAsString(valores[2].toString());
}

TReglasPedido::TTextosLinea TReglasPedido::TextosLinea()
{
    if (regrabacion_ && textosRegrabacion_)
        return *textosRegrabacion_;
    const TTextosLinea textos{ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")) == u"SI",
                              MDAlmacen->ControlVersion()};
    if (regrabacion_)
        textosRegrabacion_ = textos;
    return textos;
}

void TReglasPedido::PrecioRango(const QString &Articulo, const Decimal &CantidadRango)
{
    PrecioRango(MDAlmacen->MirarEspecificacionRangoCliente(Cliente(), Articulo, C("Fecha")->AsDateTime(), CantidadRango,
                                                           Numero(C("Cambio"))));
}

void TReglasPedido::PrecioRango(const QVariant &Rango)
{
    if (!Rango.isValid())
        return;
    const QVariantList r = Rango.toList();
    const char *campos[] = {"Precio", "Dto1", "Dto2", "Dto3"};
    for (int i = 0; i < 4 && i < r.size(); ++i)
        L(campos[i])->SetAsBCD(Numero(r[i]));
}

void TReglasPedido::Importe()
{
    L("Importe")->SetAsBCD(MDAlmacen->CalculaImporteLinea(Numero(L("Cantidad")), Numero(L("Precio")), Numero(L("Dto1")),
                                                          Numero(L("Dto2")), Numero(L("Dto3")),
                                                          C("CodigoMoneda")->AsInteger()));
}

void TReglasPedido::CalculoLineaPedido(const QString &CampoSeleccionado)
{
    TArticuloLinea filaArticulo;
    CalculoLineaPedido(CampoSeleccionado, filaArticulo);
}

// Fills what follows from the header, then recomputes as much of the line as
// ForzadoRecalculoLineasPedido and CamposModificados ask for: texts, then rates, commission and
// price, and the amount last, since it depends on the price. It does nothing during an import, so
// lines brought in keep their figures.
void TReglasPedido::CalculoLineaPedido(const QString &CampoSeleccionado, TArticuloLinea &Articulo)
{
    if (EsImportacionDatos || EsImportacionOfertas || !LineasEnEdicion() || !MDAlmacen)
        return;
    const QString campo = CampoSeleccionado.left(30);
    if (L("Estado")->AsString().trimmed().isEmpty())
        L("Estado")->SetAsString(Pendiente);
    const int cliente = Cliente();
    L("CodigoCliente")->SetAsInteger(cliente);
    L("Fecha")->SetValue(C("Fecha")->Value());
    const QString &forzado = ForzadoRecalculoLineasPedido;
    // State, customer and date have been set by now, so they follow the header even when the user
    // refused the recalculation.
    if (forzado == u"NO")
        return;
    const bool libre = forzado.isEmpty();
    const QString articulo = L("CodigoArticulo")->AsString();
    const bool describir = forzado == u"SI" || (libre && campo == u"CodigoArticulo" &&
                                                CamposModificados.contains(QStringLiteral("CodigoArticulo")));
    // A line from a quotation keeps its quoted price when its quantity changes; a forced
    // recalculation reprices it too. Without forcing, the field being checked must also have
    // changed, so passing over the quantity does not undo a price typed by hand.
    const bool precio =
        forzado == u"SI" ||
        (libre && L("NumeroOferta")->AsInteger() == 0 &&
         ((campo == u"Cantidad" && CamposModificados.contains(QStringLiteral("Cantidad"))) ||
          (campo == u"CodigoArticulo" && CamposModificados.contains(QStringLiteral("CodigoArticulo")))));
    // The customer's terms for the article (the description and the batch ranges) and the price and
    // commission of the line's quantity come from the same rows: a line priced reads them once, and the
    // article's row as its code's lookup read it.
    const Decimal cantidad = Numero(L("Cantidad"));
    QVariant terminos, rangoCantidad;
    if (precio) {
        const std::optional<TMDAlmacen::TArticuloLeido> leido = Articulo.Precio(articulo);
        rangoCantidad = MDAlmacen->MirarEspecificacionRangoCliente(cliente, articulo, C("Fecha")->AsDateTime(),
                                                                   cantidad, Numero(C("Cambio")), CamposTerminos,
                                                                   terminos, leido ? &*leido : nullptr);
    } else if (describir)
        terminos = MDAlmacen->MirarEspecificacionCliente(cliente, articulo, CamposTerminos);

    if (describir) {
        Descripcion(terminos);
        // The old article's price must not stay when the new one has none. Adding Precio to the
        // changed fields makes the amount be worked out again at the end, even when no price is
        // found.
        L("Precio")->SetAsBCD(Decimal());
        CamposModificados << QStringLiteral("Precio");
    }

    if (precio) {
        ModalidadIVASerie = ModalidadSerie();
        const auto [iva, recargo] =
            MDAlmacen->PorcentajesVenta(cliente, Articulo.TiposIVA(articulo), ModalidadIVASerie);
        L("PorcentajeIVA")->SetAsBCD(iva);
        L("PorcentajeRgo")->SetAsBCD(recargo);
        L("TipoComision")
            ->SetAsString(MDAlmacen->TipoComisionVentaArticulo(Articulo.Valor(articulo, TArticuloLinea::TipoComision)));
        // The commission goes by the band of the line's full quantity, also when the price below
        // goes by the batch.
        L("Comision")->SetAsBCD(MDAlmacen->ComisionVenta(cliente, C("CodigoAgente")->AsInteger(), rangoCantidad));
        Decimal rango = cantidad;
        // Position 3 is RangosPorLoteOptimo, the fourth name in CamposTerminos; without terms it
        // is blank and the quantity gives the band.
        if (terminos.toList().value(3).toString() == u"SI") {
            const Decimal lote = Numero(Articulo.Valor(articulo, TArticuloLinea::LoteOptimo));
            // With a batch of 100, a quantity of 300 leaves 300 % 100 = 0 and takes the price of a
            // band of 100; 250 leaves 50 and is priced as 250. Both numbers lose their decimals
            // first.
            const qint64 entero = lote.Rescaled(0, Rounding::TowardZero).ToInt64();
            // A batch whose whole part is 0 is no batch.
            if (entero > 0 && cantidad.Rescaled(0, Rounding::TowardZero).ToInt64() % entero == 0)
                rango = lote;
        }
        // The row for the line's quantity has been read already; a second lookup is needed just
        // for the batch's band.
        if (rango == cantidad)
            PrecioRango(rangoCantidad);
        else
            PrecioRango(articulo, rango);
    }

    // An article change reaches this through the Precio added above, and a discount typed by hand
    // recomputes the amount without touching the price.
    if (forzado == u"SI" ||
        (libre && std::any_of(CamposModificados.cbegin(), CamposModificados.cend(), [](const QString &c) {
             return c == u"Cantidad" || c == u"Precio" || c == u"Dto1" || c == u"Dto2" || c == u"Dto3";
         })))
        Importe();
}

// Splits a total into a line of whole batches and a line with the rest, each with the price of its
// own band. It writes complete lines itself, with texts, rates and amount, and returns what
// EnTransaccion gives.
bool TReglasPedido::GenerarLineaRangosLoteOptimo(const QString &CodigoArticulo, const Decimal &Total)
{
    MotivoGrabacion = QStringLiteral("GenerarLineaRangosLoteOptimo");
    const auto fin = OnScopeExit([this] { MotivoGrabacion.clear(); });
    const Decimal lote = Numero(TArticuloLinea().Valor(CodigoArticulo, TArticuloLinea::LoteOptimo));
    const qint64 loteEntero = lote.Rescaled(0, Rounding::TowardZero).ToInt64();
    Decimal primera = Total, resto;
    // A batch whose whole part is 0 is no batch: the whole total on one line.
    if (loteEntero > 0) {
        // With a batch of 100, a total of 250 gives n = 2, so primera is 200 and resto 50. A total
        // of 80 gives n = 0 and stays whole on one line. The test above also keeps the division
        // away from a batch of 0.
        const qint64 n = Total.Divided(lote, 0, Rounding::TowardZero).ToInt64();
        if (n > 0) {
            primera = lote * Decimal(n);
            resto = Total - primera;
        }
    }
    const QVariant especificacion = MDAlmacen->MirarEspecificacionCliente(
        Cliente(), CodigoArticulo, QStringLiteral("Descripcion;DescripcionAmpliada;Version"));
    ModalidadIVASerie = ModalidadSerie();
    const auto linea = [&](const Decimal &Cantidad, const Decimal &Rango) {
        Lineas->Append();
        L("CodigoCliente")->SetAsInteger(Cliente());
        L("Fecha")->SetValue(C("Fecha")->Value());
        L("CodigoArticulo")->SetAsString(CodigoArticulo);
        Descripcion(especificacion);
        L("Cantidad")->SetAsBCD(Cantidad);
        PrecioRango(CodigoArticulo, Rango);
        Importe();
        L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(Cliente(), CodigoArticulo, ModalidadIVASerie));
        L("PorcentajeRgo")->SetAsBCD(MDAlmacen->PorcentajeRgoVenta(Cliente(), CodigoArticulo, ModalidadIVASerie));
        Lineas->Post();
    };
    // The two lines go together or not at all.
    return EnTransaccion([&] {
        const qint64 entera = primera.Rescaled(0, Rounding::TowardZero).ToInt64();
        // Whole batches take the band of one batch: of a total of 250, the 200 are priced as 100
        // and the remaining 50 as 50. No second line is written when nothing is left.
        linea(primera, loteEntero > 0 && entera % loteEntero == 0 ? lote : primera);
        if (resto > Decimal())
            linea(resto, resto);
        return true;
    });
}

// White without a request and green once paid. An unpaid link is red on the day of the request and
// from CaducidadEnlace days on, purple in between: with 3 days and a request on the 1st, the 1st
// is red, the 2nd and 3rd purple, the 4th red.
QString TReglasPedido::SemaforoTPVVirtual(const QDateTime &Solicitud, const QDateTime &Pago, int CaducidadEnlace,
                                          const QDate &Hoy)
{
    if (FechaVacia(Solicitud))
        return QStringLiteral("Blanco");
    if (!FechaVacia(Pago))
        return QStringLiteral("Verde");
    const qint64 dias = Solicitud.date().daysTo(Hoy);
    return dias == 0 || dias >= CaducidadEnlace ? QStringLiteral("Rojo") : QStringLiteral("Morado");
}

// ---- after a line changed ----

bool TReglasPedido::GenerarLineasImpuestoEcologico()
{
    return GenerarLineasEco({QStringLiteral("LPEDIDO"), QStringLiteral("NumeroRegistro"), NumeroPedido(), Cliente(),
                             C("CodigoMoneda")->AsInteger()})
        .isEmpty();
}

// Works out the freight type from the customer's terms and the order's taxable base, and writes it
// with its amount when the type changes. The general settings stand in just when the customer has
// neither a type nor a threshold of its own.
void TReglasPedido::CalculoPortes()
{
    if (EsImportacionOfertas || !MDPedidos)
        return;
    QString tipo = C("TipoPortes")->AsString().trimmed();
    Decimal importe = Numero(C("ImportePortes"));
    const QVariantMap cliente = bd::Fila(
        QStringLiteral("SELECT Codigo, PortesPagadosDesde, TipoPortes FROM CLIENTE WHERE Codigo = ?"), {Cliente()});
    Decimal umbral = Numero(Valor(cliente, "PortesPagadosDesde"));
    QString propio = Valor(cliente, "TipoPortes").toString().trimmed();
    const QString general = ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta"));
    if (propio.isEmpty() && umbral.IsZero()) {
        propio = general;
        umbral = Numero(ModuloDatos->CampoParamGenerales(QStringLiteral("PortesPagadosDesdeVenta")));
    }
    QString nuevo;
    if (propio == u"Pagados") {
        nuevo = propio;
        importe = Decimal();
    } else {
        TTotalesPedido totales;
        // A base that could not be read is not one below the threshold: the freight is left as it is.
        if (!MDPedidos->CalculaTotalesPedido(NumeroPedido(), QStringLiteral("ExcluirAnulados"), totales)) {
            MensajeAviso(QStringLiteral("¡El tipo de portes no ha sido reasignado!"));
            return;
        }
        // With a threshold of 300, a base of 300 makes the freight paid and its amount 0; 299.99
        // gives the customer's type, or the general one, and keeps the amount. A threshold of 0 is
        // none.
        if (umbral > Decimal() && totales.BaseImponible >= umbral) {
            nuevo = QStringLiteral("Pagados");
            importe = Decimal();
        } else
            nuevo = propio.isEmpty() ? general : propio;
    }
    // The same type means no write at all, so an amount entered by hand stays.
    if (nuevo == tipo)
        return;
    if (!ModuloDatos->EditarRegistro(Cabecera, QString::number(NumeroPedido()),
                                     QStringLiteral("TipoPortes;ImportePortes"),
                                     nuevo + u';' + importe.Normalized().ToString()))
        MensajeAviso(QStringLiteral("¡El tipo de portes no ha sido reasignado!"));
}

// Stores the order's net weight and gives back the totals it read, so a caller can use them
// without another read. They come back even when the write fails; nothing comes back during a
// quotation import or when the totals could not be read.
std::optional<TTotalesPedido> TReglasPedido::CalculoPesoNeto()
{
    if (EsImportacionOfertas || !MDPedidos)
        return std::nullopt;
    TTotalesPedido totales;
    // A weight that could not be read is not a weight of 0: the stored one is left.
    if (!MDPedidos->CalculaTotalesPedido(NumeroPedido(), QStringLiteral("ExcluirAnulados"), totales)) {
        MensajeAviso(QStringLiteral("¡El peso neto no ha sido calculado!"));
        return std::nullopt;
    }
    // Only a weight that differs from the stored one is written: writing reads the header again, which each
    // caller does after anyway.
    const QVariant guardado =
        bd::Valor(QStringLiteral("SELECT PesoNeto FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroPedido()});
    if (guardado.isValid() && Decimal::FromVariant(guardado) == totales.PesoNeto)
        return totales;
    if (!ModuloDatos->EditarRegistro(Cabecera, QString::number(NumeroPedido()), QStringLiteral("PesoNeto"),
                                     totales.PesoNeto.Normalized().ToString()))
        MensajeAviso(QStringLiteral("¡El peso neto no ha sido calculado!"));
    return totales;
}

} // namespace qvn
