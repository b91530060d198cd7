// Importing customer orders into the note: the selection dialog
// (TfFACTIPED) chooses the order lines; the header of a new note and every
// line are posted through the form's own datasets, so each line gets its
// movement, freight and weights from the line posting, while the order
// lines take the state chosen in the selection. The whole import is one
// unit of work of the form.
#include "Factalba.h"

#include "Factiped.h"
#include "ImportacionPedidos.h"
#include "MDFacturacion.h"
#include "SeleccionPedidos.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <warehouse/MDAlmacen.h>

#include <memory>

namespace qvn {

namespace ip = importacionpedidos;
namespace sp = seleccionpedidos;
using namespace ventas;

namespace {

// The mode in which one selection completes the import. With another mode pbImportar2_PedidoClick
// opens the selection again and again on the same note.
const QString ModoCliente = QStringLiteral("Cliente");
const QString TituloProgreso = QStringLiteral("Importación de Pedidos");

// A null or unreadable value counts as zero, so the sums and amounts below need no test of their
// own for fields left empty in the order.
Decimal Cifra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The series' VAT modality, "S/Cuenta" counting as none.
bool HayModalidadIVA(const QString &Modalidad)
{
    return !Modalidad.isEmpty() && Modalidad != u"S/Cuenta";
}

// Drives the progress window with "ON", "MENSAJE" and "OFF". After an "ON" each way out of
// ImportarSeleccion has to send "OFF", or the window would stay on screen.
void Progreso(const QString &Funcion, const QString &Mensaje = {})
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(Funcion, TituloProgreso, Mensaje);
}

} // namespace

bool TfFACTALBA::NumeroNuevoAlbaran(int &Numero, bool SerieAnteriorPorDefecto)
{
    // Without series the number comes straight from the invoicing module, where -1 means that none
    // could be given.
    if (!Series()) {
        Numero = MDFacturacion->NuevoNumeroAlbaran(0);
        return Numero != -1;
    }
    // Proposes the series used last if the caller wants it, else one read from SERIE. The user can
    // still type another in the prompt.
    QString serie = SerieAnteriorPorDefecto ? SerieAnterior : QString();
    if (serie.isEmpty())
        serie = bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE")).value(QStringLiteral("Codigo")).toString();
    MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), serie);
    // A text that is not a number is passed on as series "0". For example, " 2 " gives "2" and
    // "abc" gives "0"; NumeroDeSerie decides whether the series is accepted and fills in the
    // number.
    bool entero = false;
    const int codigo = serie.trimmed().toInt(&entero);
    if (!reglas_->NumeroDeSerie(QString::number(entero ? codigo : 0), Numero))
        return false;
    // Remembered after the number has been obtained, so a refused series is not proposed the next
    // time.
    SerieAnterior = QString::number(codigo);
    return true;
}

// Two separate checks; a customer can get both messages. They inform the user and stop nothing, as
// the note is already stored when the import calls this.
void TfFACTALBA::AvisosRiesgoCliente(int CodigoCliente)
{
    if (MDFacturacion->EstaEnRiesgo(CodigoCliente))
        MensajeAviso(QStringLiteral("¡El riesgo supera el límite establecido para el cliente!"));
    if (MDFacturacion->TieneEfectosImpagados(CodigoCliente))
        MensajeAviso(QStringLiteral("¡El cliente tiene efectos impagados!"));
}

void TfFACTALBA::pbImportar2_PedidoClick(TComponent *)
{
    if (!Modificable())
        return;
    // A filter could hide the note just created, and the search for it by number after the import
    // would then fail.
    if (TModuloDatos::TieneFiltros(Table1)) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    if (Editando(Table1) || Editando(Table2) || !MDFacturacion ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Seleccionar los Pedidos a Incorporar")))
        return;
    // These belong to the series of one note. Cleared so that values left by an earlier note do
    // not replace the order's payment method and VAT; CabeceraDesdePedido and LineasDesdePedido
    // take them when they are filled.
    reglas_->FormaPagoSerie = 0;
    reglas_->ModalidadIVASerie.clear();
    if (ModalidadPorDefectoImportacionPedidos.isEmpty())
        ModalidadPorDefectoImportacionPedidos = ModoCliente;
    QString respuesta = QStringLiteral("NO");
    // With no note on screen there is none to add the orders to: a new one is made without asking.
    if (Table1->IsEmpty())
        respuesta = QStringLiteral("SI");
    else
        MensajeConfirmacion(QStringLiteral("¿Desea crear un nuevo albarán?"), QStringLiteral("NO"), respuesta);
    reglas_->EsNuevoAlbaran = respuesta == u"SI";
    // A new note starts in customer mode, whatever mode was used last, since its header has to
    // come from an order.
    if (reglas_->EsNuevoAlbaran)
        ModalidadPorDefectoImportacionPedidos = ModoCliente;
    // Clears the flag on each of the returns below, so that a later import does not start by
    // taking the note on screen for a new one.
    const auto fin = OnScopeExit([this] { reglas_->EsNuevoAlbaran = false; });
    // Each turn is one selection and one import with its own transaction. What an earlier turn
    // imported stays, even if the user leaves a later selection empty or a later import fails.
    for (;;) {
        int numero = 0;
        if (reglas_->EsNuevoAlbaran && !NumeroNuevoAlbaran(numero))
            return;
        auto seleccion = std::make_unique<TfFACTIPED>(this);
        // The selection dialog reads its starting values from these members of the form and leaves
        // the chosen mode in ModalidadImportacionPedidos, so they are set before
        // ImportacionPedidos() and the mode is read back after it. Customer 0 means that there is
        // no note to take one from.
        CodigoClienteImportacionPedidos =
            Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
        ModalidadImportacionPedidos = ModalidadPorDefectoImportacionPedidos;
        CodigoAlmacenImportacionPedidos = MDAlmacen && MDAlmacen->ControlAlmacenes() ? CodigoAlmacenSalida : QString();
        seleccion->ImportacionPedidos();
        ModalidadPorDefectoImportacionPedidos = ModalidadImportacionPedidos;
        // An empty selection is the way out of the loop. It also guarantees ImportarSeleccion at
        // least one row, which it needs to take the first and last order.
        if (seleccion->LTemporal->IsEmpty())
            return;
        if (!reglas_->EsNuevoAlbaran) {
            // Orders can join an existing note just for the same customer. A different delivery
            // address is a matter for the user to confirm, with "NO" as the proposed answer.
            const QVariantMap pedido = bd::Fila(
                QStringLiteral("SELECT CodigoCliente, CodigoDireccionEnvio FROM PEDIDO WHERE NumeroRegistro = ?"),
                {seleccion->LTemporal->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger()});
            if (pedido.value(QStringLiteral("CodigoCliente")).toInt() !=
                Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger()) {
                MensajeAviso(QStringLiteral("¡El Código de Cliente debe ser igual al del albarán existente!"));
                return;
            }
            if (pedido.value(QStringLiteral("CodigoDireccionEnvio")).toString() !=
                Table1->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->AsString()) {
                respuesta = QStringLiteral("NO");
                MensajeConfirmacion(QStringLiteral("El Código de Dirección de Envío del pedido no es igual al del "
                                                   "albarán existente. ¿Desea continuar en cualquier caso?"),
                                    QStringLiteral("NO"), respuesta);
                if (respuesta != u"SI")
                    return;
            }
        }
        if (!ImportarSeleccion(*seleccion, numero))
            return;
        // The dialog and its temporary table are released before the note is refreshed and the
        // warnings are shown.
        seleccion.reset();
        if (ModalidadPorDefectoImportacionPedidos == ModoCliente) {
            TModuloDatos::RefrescarTabla(Table1);
            AvisosRiesgoCliente(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
            MostrarTotales();
            return;
        }
        // An article and a quantity at a time, into the same note, until nothing is chosen.
        reglas_->EsNuevoAlbaran = false;
    }
}

bool TfFACTALBA::ImportarSeleccion(TfFACTIPED &Seleccion, int Numero)
{
    TQVNTable &filas = *Seleccion.LTemporal;
    // The rows are copied to memory first, so the import does not depend on the cursor of the
    // dialog's table while lines are being posted.
    QList<QVariantMap> elegidas;
    for (filas.First(); !filas.Eof(); filas.Next()) {
        QVariantMap fila;
        for (const char *campo :
             {"NumeroRegistro", "Linea", "Cantidad", "NumeroBultos", "DatosLotes", "Origen", "Estado"})
            fila.insert(QString::fromLatin1(campo), filas.FieldByName(QString::fromLatin1(campo))->Value());
        elegidas.append(fila);
    }
    QList<int> pedidos;
    for (const QVariantMap &fila : elegidas)
        pedidos.append(fila.value(QStringLiteral("NumeroRegistro")).toInt());
    Progreso(QStringLiteral("ON"), QStringLiteral("Importando..."));
    // Worked out before the transaction is opened, so that it stays as short as possible.
    const ip::TSumasPedidos sumas = ip::SumarPedidos(pedidos);
    // Inside another unit of work the lines would be committed or undone with it: refused.
    if (!CheckHayTransaccionActivaNOK()) {
        Progreso(QStringLiteral("OFF"));
        ReleerTablas();
        return false;
    }
    bool fallo = false;
    {
        TTransaccion transaccion;
        ++procesoPropio_;
        // While this is set Table2CalcFields makes no query for each line. The guard below clears
        // it and releases the grid before the transaction object is destroyed, however the block
        // ends.
        reglas_->EsImportacionPedidos = true;
        Table2->DisableControls();
        const auto fin = OnScopeExit([this] {
            Table2->EnableControls();
            reglas_->EsImportacionPedidos = false;
            --procesoPropio_;
        });
        try {
            if (reglas_->EsNuevoAlbaran) {
                fallo = !CabeceraDesdePedido(pedidos.first(), Numero, sumas);
            } else {
                // The last order's weights and freight join the note's; its reference only when it is the same.
                const QVariantMap ultimo = bd::Fila(QStringLiteral("SELECT SuPedido, PesoBruto, PesoNeto, Volumen, "
                                                                   "NumeroBultos, ImportePortes, ImporteEmbalaje FROM "
                                                                   "PEDIDO WHERE NumeroRegistro = ?"),
                                                    {pedidos.last()});
                Table1->Edit();
                // A note that gathers orders with different customer references can show none of
                // them, so the field is emptied. If both are equal it stays as it is.
                if (Table1->FieldByName(QStringLiteral("SuPedido"))->AsString() !=
                    ultimo.value(QStringLiteral("SuPedido")).toString())
                    Table1->FieldByName(QStringLiteral("SuPedido"))->SetAsString(QString());
                for (const char *campo :
                     {"PesoBruto", "PesoNeto", "Volumen", "NumeroBultos", "ImportePortes", "ImporteEmbalaje"}) {
                    TField *f = Table1->FieldByName(QString::fromLatin1(campo));
                    // Added to what the note has, not put in its place: a note of 12.5 kg and an
                    // order of 3 kg give 15.5 kg. An empty field in the order adds zero.
                    f->SetAsBCD(f->AsBCD() + Cifra(ultimo.value(QString::fromLatin1(campo))));
                }
                Table1->Post();
            }
            // "AUTOMATICO" means that each line finds its own batches. Any other text is a batch
            // list made in the dialog, handed by reference to the successive lines in
            // "compartida".
            const QString lotesFormulario = Seleccion.DatosLotes;
            const bool automaticos = lotesFormulario == u"AUTOMATICO";
            QString compartida = automaticos ? QString() : lotesFormulario;
            // After the first failure the remaining rows are passed over, as everything will be
            // undone anyway.
            for (const QVariantMap &fila : elegidas)
                if (!fallo && !LineasDesdePedido(fila, compartida, automaticos))
                    fallo = true;
        } catch (const EAbort &) {
            fallo = true;
        } catch (const std::exception &error) {
            MensajeAviso(QStringLiteral("¡El registro ya existe!. Motivo: ") + QString::fromUtf8(error.what()));
            fallo = true;
        }
        // Both signs are needed: "fallo" for what was returned or thrown here, and
        // TransaccionConError for errors that the line posting marked without throwing.
        if (fallo || TransaccionConError) {
            fallo = true;
            MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
            transaccion.Deshacer();
        } else {
            fallo = !transaccion.Finalizar();
        }
    }
    Progreso(QStringLiteral("OFF"));
    if (fallo) {
        // A header refused by its checks is still being edited. It must be cancelled before the
        // tables are read again.
        if (Editando(Table1))
            Table1->Cancel();
        ReleerTablas();
    } else {
        TModuloDatos::RefrescarTabla(Table1);
        // Numero is above zero just for a new note; the cursor is taken to it because a refresh
        // need not leave it there. For an existing note the current position is the right one.
        if (Numero != 0)
            Table1->FindKey({Numero});
        Table2->Refresh();
    }
    MostrarTotales();
    return !fallo;
}

bool TfFACTALBA::CabeceraDesdePedido(int NumeroRegistro, int Numero, const ip::TSumasPedidos &Sumas)
{
    const QVariantMap pedido =
        bd::Fila(QStringLiteral("SELECT * FROM PEDIDO WHERE NumeroRegistro = ?"), {NumeroRegistro});
    if (pedido.isEmpty())
        return true;
    Progreso(QStringLiteral("MENSAJE"), QStringLiteral("Importando Pedido ") + QString::number(NumeroRegistro));
    Table1->Append();
    // Fields that the header lacks are passed over, so the lists of columns below can hold names
    // that this table does not have.
    const auto poner = [this](const QString &Campo, const QVariant &Valor) {
        if (TField *f = Table1->FindField(Campo))
            f->SetValue(Valor);
    };
    poner(QStringLiteral("NumeroAlbaran"), Numero);
    // The note takes today's date with the time at 00:00, so that comparisons by day are not upset
    // by the hour of the import.
    const QDateTime hoy = Clock::Now();
    poner(QStringLiteral("Fecha"), QDateTime(hoy.date(), QTime(0, 0)));
    // The order's own values go in first. The assignments after this loop replace some of them, so
    // their order matters.
    for (const QString &campo : ip::ColumnasCabeceraPedido())
        if (pedido.contains(campo))
            poner(campo, pedido.value(campo));
    // The payment method of the series wins over the order's; 0 means that the series sets none.
    poner(QStringLiteral("CodigoFPago"), reglas_->FormaPagoSerie != 0 ? QVariant(reglas_->FormaPagoSerie)
                                                                      : pedido.value(QStringLiteral("CodigoFPago")));
    // The customer's reference is kept when a single order is imported; with several orders no one
    // reference stands for the whole note.
    poner(QStringLiteral("SuPedido"), Sumas.VariosPedidos ? QString() : pedido.value(QStringLiteral("SuPedido")));
    poner(QStringLiteral("ImporteAnticipo"),
          ip::AnticipoPedido(NumeroRegistro, Cifra(pedido.value(QStringLiteral("ImporteAnticipo")))).ToVariant());
    const int cliente = pedido.value(QStringLiteral("CodigoCliente")).toInt();
    // Bank details, grouping and tax data are taken from the customer as it is now, not as it was
    // when the order was made. If the customer is not found, what came from the order remains.
    const QVariantMap datosCliente = bd::Fila(
        QStringLiteral("SELECT CodigoAgrupacion, CodigoEntidad, CodigoSucursal, DigitosControl, NumeroCuenta, "
                       "CodigoIBAN, CodigoSWIFT, PorcentajeRetencionIRPF, CodigoAlmacenConsignacion, TextoAviso, "
                       "CodigoPais FROM CLIENTE WHERE Codigo = ?"),
        {cliente});
    if (!datosCliente.isEmpty()) {
        for (const char *campo : {"CodigoAgrupacion", "CodigoEntidad", "CodigoSucursal", "DigitosControl",
                                  "NumeroCuenta", "CodigoIBAN", "CodigoSWIFT", "PorcentajeRetencionIRPF", "CodigoPais"})
            poner(QString::fromLatin1(campo), datosCliente.value(QString::fromLatin1(campo)));
        // Set just for a customer with a consignment warehouse, so that an empty code does not
        // overwrite the field.
        if (const QString consigna = datosCliente.value(QStringLiteral("CodigoAlmacenConsignacion")).toString();
            !consigna.isEmpty())
            poner(QStringLiteral("CodigoAlmacenEntrada"), consigna);
        MostrarAviso(QStringLiteral("Aviso de Albarán:"), datosCliente.value(QStringLiteral("TextoAviso")).toString());
    }
    // The totals of the orders imported, in place of those of the first order alone.
    poner(QStringLiteral("PesoNeto"), Sumas.PesoNeto.ToVariant());
    poner(QStringLiteral("PesoBruto"), Sumas.PesoBruto.ToVariant());
    poner(QStringLiteral("Volumen"), Sumas.Volumen.ToVariant());
    poner(QStringLiteral("NumeroBultos"), Sumas.NumeroBultos.ToVariant());
    poner(QStringLiteral("ImportePortes"), Sumas.ImportePortes.ToVariant());
    poner(QStringLiteral("ImporteEmbalaje"), Sumas.ImporteEmbalaje.ToVariant());
    // If the series has a VAT mode, the freight percentages are worked out for it and for this
    // customer; otherwise those agreed in the order are kept.
    if (HayModalidadIVA(reglas_->ModalidadIVASerie) && MDAlmacen) {
        poner(QStringLiteral("PorcentajeIVAPortes"),
              MDAlmacen->PorcentajeIVAPortes(cliente, reglas_->ModalidadIVASerie).ToVariant());
        poner(QStringLiteral("PorcentajeRgoPortes"),
              MDAlmacen->PorcentajeRgoPortes(cliente, reglas_->ModalidadIVASerie).ToVariant());
    } else {
        poner(QStringLiteral("PorcentajeIVAPortes"), pedido.value(QStringLiteral("PorcentajeIVAPortes")));
        poner(QStringLiteral("PorcentajeRgoPortes"), pedido.value(QStringLiteral("PorcentajeRgoPortes")));
    }
    GrabarDatos(Table1);
    // GrabarDatos does not tell whether the post went through; a dataset back in browse state
    // does. With false the caller undoes the import and cancels the header.
    return Table1->State() == TDataSetState::dsBrowse;
}

// Turns one chosen order line into one or more note lines, one for each batch portion, and updates
// the state of the order line. False means that the whole import has to be undone; the message, if
// there is one, has been shown by then.
bool TfFACTALBA::LineasDesdePedido(const QVariantMap &Fila, QString &ListaCompartida, bool LotesAutomaticos)
{
    const int pedido = Fila.value(QStringLiteral("NumeroRegistro")).toInt();
    const int linea = Fila.value(QStringLiteral("Linea")).toInt();
    const QVariantMap lpedido =
        bd::Fila(QStringLiteral("SELECT * FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?"), {pedido, linea});
    // An order line that cannot be found is passed over and does not stop the others.
    if (lpedido.isEmpty())
        return true;
    const QString nl = QString::number(pedido) + u'/' + QString::number(linea);
    Progreso(QStringLiteral("MENSAJE"), QStringLiteral("Importando Pedido ") + QString::number(pedido) +
                                            QStringLiteral(" Linea ") + QString::number(linea));
    if (const QString observaciones = lpedido.value(QStringLiteral("Observaciones")).toString();
        !observaciones.isEmpty())
        MostrarAviso(QStringLiteral("Observaciones de Línea de Pedido:"),
                     QStringLiteral("Número de Registro/Línea: ") + nl + QStringLiteral("\r\n") + observaciones);

    const QString articulo = lpedido.value(QStringLiteral("CodigoArticulo")).toString();
    const QString version = lpedido.value(QStringLiteral("Version")).toString();
    const bool controlLotes = MDAlmacen && MDAlmacen->ControlNumeroLote();
    const QString almacenSalida = MDAlmacen && MDAlmacen->ControlAlmacenes() ? CodigoAlmacenSalida : QString();
    const Decimal cantidad = Cifra(Fila.value(QStringLiteral("Cantidad")));
    QString propia;
    // With automatic batches the list belongs to this line alone; otherwise "lista" is the
    // caller's own variable, so a change made to it here is seen by the lines that follow.
    QString &lista = LotesAutomaticos ? propia : ListaCompartida;
    if (controlLotes && LotesAutomaticos) {
        // The batches already chosen for the row come first. If there are none, the hook proposes
        // them from the warehouse, article, version and quantity, with the batches of the
        // production order as default. A hook that is not set gives an empty list.
        lista = Fila.value(QStringLiteral("DatosLotes")).toString();
        if (lista.isEmpty()) {
            const auto &ganchos = sp::Ganchos();
            const QString defecto =
                ganchos.ListaNumerosLoteOF
                    ? ganchos.ListaNumerosLoteOF(lpedido.value(QStringLiteral("NumeroOrden")).toInt())
                    : QString();
            lista = ganchos.ListaNumerosLote ? ganchos.ListaNumerosLote(almacenSalida, articulo, defecto, cantidad,
                                                                        QStringLiteral("Venta"), version)
                                             : QString();
        }
    }
    // A line without an article has no batches to look up. An entry with an empty batch and the
    // full quantity is made for it: quantity 5 gives ";5".
    if (articulo.isEmpty() && lista.isEmpty())
        lista = u';' + cantidad.Normalized().ToString();
    // The conversion applies when sales use the alternative unit and orders do not, that is, when
    // the order's quantity is in another unit than the note's. In the other cases "aVenta" returns
    // the quantity unchanged.
    const bool segunda = ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltVenta")) == u"SI" &&
                         ModuloDatos->CampoParamGenerales(QStringLiteral("UdAltVentaEnPedido")) != u"SI";
    const auto aVenta = [&](const Decimal &Cantidad) {
        return segunda && MDAlmacen ? MDAlmacen->ConvertirCantidad(Cantidad, articulo, QStringLiteral("MedidaAVenta"))
                                    : Cantidad;
    };

    const int cliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    const int moneda = Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger();
    const QString origen = Fila.value(QStringLiteral("Origen")).toString();
    bool primera = true;
    // Splits the quantity over the batch list, already in sales units. Each portion brings its own
    // warehouse, batch and quantity and becomes a line of its own.
    for (const ip::TTramo &tramo : ip::RepartirLotes(lista, aVenta(cantidad), controlLotes, almacenSalida, aVenta)) {
        Table2->Append();
        const auto poner = [this](const char *Campo, const QVariant &Valor) {
            if (TField *f = Table2->FindField(QString::fromLatin1(Campo)))
                f->SetValue(Valor);
        };
        const auto delPedido = [&](const char *Campo) { poner(Campo, lpedido.value(QString::fromLatin1(Campo))); };
        poner("CodigoAlmacenSalida", tramo.Almacen);
        for (const char *campo : {"CodigoArticulo", "Descripcion", "Precio", "Dto1", "Dto2", "Dto3", "Version"})
            delPedido(campo);
        poner("NumeroLote", controlLotes ? tramo.Lote : QString());
        const QString ubicacion = MDAlmacen ? MDAlmacen->UbicacionSalidaAlmacen(tramo.Almacen) : QString();
        poner("Ubicacion", ubicacion);
        const QString ampliada = lpedido.value(QStringLiteral("DescripcionAmpliada")).toString();
        // An origin that contains "OT:" is put above the description, so the reference to the work
        // order is the first line of the text.
        poner("DescripcionAmpliada",
              origen.contains(QStringLiteral("OT:")) ? origen + QStringLiteral("\r\n") + ampliada : ampliada);
        poner("Cantidad", tramo.Cantidad.ToVariant());
        // The packages belong to the order line as a whole, so the first portion takes them all: 4
        // packages over three batches are stored as 4, 0 and 0, and the note's total is still 4.
        poner("NumeroBultos", primera ? Fila.value(QStringLiteral("NumeroBultos")) : Decimal().ToVariant());
        // The quantity that the price multiplies. It is the sales quantity, unless the article has
        // an alternative unit and its rates are not given in it; then the converted quantity is
        // used. With 2 boxes that convert to 24 units and a price per unit, the amount is worked
        // out on 24.
        Decimal base = tramo.Cantidad;
        if (MDAlmacen && MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Venta"))) {
            const Decimal segundaCantidad =
                MDAlmacen->ConvertirCantidad(tramo.Cantidad, articulo, QStringLiteral("VentaAMedida"));
            poner("Cantidad2", segundaCantidad.ToVariant());
            if (!MDAlmacen->TieneTarifasEnUnidadAlternativa(articulo, QStringLiteral("Venta")))
                base = segundaCantidad;
        }
        if (MDAlmacen)
            poner("Importe", MDAlmacen
                                 ->CalculaImporteLinea(base, Cifra(lpedido.value(QStringLiteral("Precio"))),
                                                       Cifra(lpedido.value(QStringLiteral("Dto1"))),
                                                       Cifra(lpedido.value(QStringLiteral("Dto2"))),
                                                       Cifra(lpedido.value(QStringLiteral("Dto3"))), moneda)
                                 .ToVariant());
        // The same choice as for the freight in CabeceraDesdePedido: the VAT mode of the series if
        // it has one, else the percentages of the order line.
        if (HayModalidadIVA(reglas_->ModalidadIVASerie) && MDAlmacen) {
            poner("PorcentajeIVA",
                  MDAlmacen->PorcentajeIVAVenta(cliente, articulo, reglas_->ModalidadIVASerie).ToVariant());
            poner("PorcentajeRgo",
                  MDAlmacen->PorcentajeRgoVenta(cliente, articulo, reglas_->ModalidadIVASerie).ToVariant());
        } else {
            delPedido("PorcentajeIVA");
            delPedido("PorcentajeRgo");
        }
        // A commission agreed in the order is kept. Without one it is worked out for this
        // portion's quantity, so each batch line gets the commission for its own share.
        if (!lpedido.value(QStringLiteral("TipoComision")).toString().isEmpty() || !MDAlmacen) {
            delPedido("TipoComision");
            delPedido("Comision");
        } else {
            poner("TipoComision", MDAlmacen->TipoComisionVenta(articulo));
            poner("Comision",
                  MDAlmacen
                      ->ComisionVenta(cliente, Table1->FieldByName(QStringLiteral("CodigoAgente"))->AsInteger(),
                                      articulo, tramo.Cantidad,
                                      Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime())
                      .ToVariant());
        }
        // The link back to the order line. Table2CalcFields uses the order number to show the
        // customer's reference.
        poner("NumeroRegistro", pedido);
        poner("LineaRegistro", linea);
        if (MDAlmacen)
            MDAlmacen->ComprobacionAlertaStockArticulo(articulo, tramo.Almacen, version, tramo.Lote, ubicacion,
                                                       tramo.Cantidad);
        try {
            // Goes through the form's own handlers, so the checks and movements are those of a
            // line typed by hand. On failure the line is cancelled at once, so that the dataset is
            // out of insert state when the caller undoes the import.
            Table2->Post();
        } catch (const EAbort &) {
            Table2->Cancel();
            return false;
        } catch (const std::exception &error) {
            Table2->Cancel();
            MensajeAviso(QStringLiteral("¡El registro ya existe!. Motivo: ") + QString::fromUtf8(error.what()));
            return false;
        }
        // Changed after the post, so that the packages of the order line go with the first portion
        // stored.
        primera = false;
        // The order line takes the state chosen, and its order the global state that follows.
        if (bd::Ejecutar(QStringLiteral("UPDATE LPEDIDO SET Estado = ? WHERE NumeroRegistro = ? AND Linea = ?"),
                         {Fila.value(QStringLiteral("Estado")), pedido, linea}) != 1 ||
            (MDPedidos && !MDPedidos->AsignaEstadoPedido(pedido))) {
            // Exactly one row must have been updated; none means that the order line has gone.
            // Returning false undoes the note lines too, so the order and the note cannot
            // disagree.
            MensajeAviso(QStringLiteral("¡ El estado del pedido no ha sido actualizado !"));
            return false;
        }
    }
    return true;
}

} // namespace qvn
