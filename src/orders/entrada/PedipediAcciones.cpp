// The order form's actions: its tool bar (quotation lines, duplicate, promotions, card
// payment, e-mail, printing) and the lines' pop-up (shipped detail, one
// delivery date or state for every line, the line's variable structure). What they write is in
// AccionesPedido.h; here they ask, check the form's state and show.
#include "AccionesPedido.h"
#include "Pedicomp.h"
#include "Pedipedi.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Builds the order form's buttons and line menu items, and carries out what they start.
// Duplicating, promotions, payment requests and the two changes to every line share one path:
// EnReposo() must hold, the user is asked or the order checked, the order's key goes to
// accionespedido, MDPedidos or ModuloDatos, and the tables concerned are then read again so the
// screen follows the stored rows. Printing and the variable structures instead pass their order
// through variables outside the class, which have to be set before the other form opens.
// PageControl1Change reacts to the page chosen and may itself post a line or the header.
void TfPEDIPEDI::CrearAcciones()
{
    pbImportar2_Oferta = BotonAccion("pbImportar2_Oferta", "Ofertas", "Importar ofertas a cliente", 72,
                                     &TfPEDIPEDI::pbImportar2_OfertaClick);
    pbDuplicar = BotonAccion("pbDuplicar", "Duplicar", "Duplicar el pedido actual en otro nuevo", 72,
                             &TfPEDIPEDI::pbDuplicarClick);
    pbAplicar_Promociones = BotonAccion("pbAplicar_Promociones", "Promociones", "Aplicar Promociones", 88,
                                        &TfPEDIPEDI::pbAplicar_PromocionesClick);
    pbDinero_SolicitarPagoTPVVirtual =
        BotonAccion("pbDinero_SolicitarPagoTPVVirtual", "Pago TPV", "Solicitar el Pago mediante el TPV Virtual", 72,
                    &TfPEDIPEDI::pbDinero_SolicitarPagoTPVVirtualClick);
    BotonCorreo(&TfPEDIPEDI::pbMailing_EnviarEMailClick);
    pbImprimir_ConDialogo =
        BotonAccion("pbImprimir_ConDialogo", "Imprimir...", "Imprimir el pedido actual solicitando diálogo", 80,
                    &TfPEDIPEDI::pbImprimir_ConDialogoClick);
    pbImprimir2 = BotonAccion("pbImprimir2", "Imprimir", "Imprimir el pedido actual directamente", 72,
                              &TfPEDIPEDI::pbImprimir2Click);

    const auto item = [this](const char *Nombre, const char *Titulo, void (TfPEDIPEDI::*Click)(TComponent *)) {
        return ItemLineas(Nombre, Titulo, Click);
    };
    VerDetalledeCantidadEnviada1 = item("VerDetalledeCantidadEnviada1", "Ver &Detalle de Cantidad Enviada",
                                        &TfPEDIPEDI::VerDetalledeCantidadEnviada1Click);
    CambiarlaFechadeEntregaaTodaslasLneas1 =
        item("CambiarlaFechadeEntregaaTodaslasLneas1", "&Cambiar la Fecha de Entrega a Todas las Líneas",
             &TfPEDIPEDI::CambiarlaFechadeEntregaaTodaslasLneas1Click);
    CambiarelEstadoaTodaslasLneasnoTerminadas1 =
        item("CambiarelEstadoaTodaslasLneasnoTerminadas1", "Cambiar el Estado a Todas las Líneas no Terminadas",
             &TfPEDIPEDI::CambiarelEstadoaTodaslasLneasnoTerminadas1Click);
    IntroduccindeEstructurasVariables1 =
        item("IntroduccindeEstructurasVariables1", "&Introducción de Estructuras Variables",
             &TfPEDIPEDI::IntroduccindeEstructurasVariables1Click);

    MenuEncabezadosObservaciones(
        {QStringLiteral("InsertarObservacionesDePedido"), QStringLiteral("InsertarObservacionesDeAlbaran"),
         QStringLiteral("InsertarObservacionesDeFactura"), QStringLiteral("InsertarObservacionesDeListaEmpaque"),
         QStringLiteral("InsertarObservacionesDeTalonTransporte"), QStringLiteral("InsertarAvisoDePicking"),
         QStringLiteral("InsertarAvisoDeExpedicion")});
}

// The structure form receives no arguments: the line's key, article and version travel in shared
// variables, filled before the form is constructed so that they are in place from its constructor
// on.
void TfPEDIPEDI::IntroduccindeEstructurasVariables1Click(TComponent *)
{
    if (!Table2->Active() || Table2->IsEmpty())
        return;
    NumeroRegistroEstructura = Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
    LineaRegistroEstructura = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    CodigoArticuloEstructura = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    VersionEstructura = Table2->FieldByName(QStringLiteral("Version"))->AsString();
    // A local form without owner: ShowModal() holds this method until the user closes it, and the
    // form is destroyed on return.
    TfPEDICOMP estructura(nullptr);
    estructura.ShowModal();
}

// The pop-up menu is created by the first call that finds the grid without one; later calls add to
// the same menu, so items appear in the order of the calls.
TMenuItem *TfPEDIPEDI::ItemLineas(const char *Nombre, const char *Titulo, void (TfPEDIPEDI::*Click)(TComponent *))
{
    TPopupMenu *menu = DBGridLineas->PopupMenu();
    if (!menu) {
        menu = Add<TPopupMenu>(QStringLiteral("MenuLineas"));
        DBGridLineas->SetPopupMenu(menu);
    }
    auto *i = Add<TMenuItem>(QString::fromLatin1(Nombre));
    // The caption holds accented letters and must be decoded as UTF-8; read as Latin-1, the "í" of
    // "Líneas" would turn into two characters. The component name is plain ASCII.
    i->SetCaption(QString::fromUtf8(Titulo));
    i->SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
    menu->Add(i);
    return i;
}

// Callers use MDPedidos and ModuloDatos without testing them again, relying on this check. It says
// nothing about MDAlmacen or about the order having lines, so handlers that need either test it
// themselves.
bool TfPEDIPEDI::EnReposo() const
{
    return MDPedidos && ModuloDatos && Table1->Active() && !Table1->IsEmpty() && !Editando(Table1) && !Editando(Table2);
}

// The questions all come before the transaction opens, so it never waits for the user. Whatever
// the outcome, both tables are read again and the form ends on the copy if it was committed, else
// on the original.
void TfPEDIPEDI::pbDuplicarClick(TComponent *)
{
    if (!EnReposo())
        return;
    QString fecha = DateToStr(TDateTime::FromQDate(Clock::Today()));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha del nuevo pedido: "), fecha);
    // Keeps what stands before the first space: "05/03/2024 10:30" gives "05/03/2024". An empty
    // answer then cancels without a message.
    fecha = fecha.trimmed().section(u' ', 0, 0);
    if (fecha.isEmpty() || !EsFechaValida(fecha, QStringLiteral("Fecha")))
        return;
    const QDate nuevaFecha = TextoAFechaHora(fecha).ToQDateTime().date();

    reglas_->SinSerie();
    QString numero;
    if (Series()) {
        // The series proposed is worked out from the current order's own number, so accepting it
        // keeps the copy in the same series.
        QString serie = QString::number(ModuloDatos->GetSerie(CampoClave()->AsLargeInt(), {}));
        MensajePedirTexto(QStringLiteral("Introduzca la Serie del nuevo pedido:"), serie);
        serie = serie.trimmed();
        if (serie.isEmpty())
            return;
        bool entero = false;
        const int codigo = serie.toInt(&entero);
        // Text that is no integer, such as "A1", skips both the query and the numbering; the empty
        // row and the -1 then lead to the same message as an unknown series.
        const QVariantMap fila =
            entero ? bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"),
                              {codigo})
                   : QVariantMap();
        const int siguiente = entero ? MDPedidos->NuevoNumeroRegistro(codigo) : -1;
        if (fila.isEmpty() || siguiente == -1) {
            MensajeAviso(QStringLiteral("¡No existe la Serie!"));
            return;
        }
        numero = QString::number(siguiente);
        // Held in the rules and read again once the copy exists: a payment code of 0 or an empty
        // VAT modality leaves the copied header's own values in force.
        reglas_->FormaPagoSerie = fila.value(QStringLiteral("FormaPago")).toInt();
        reglas_->ModalidadIVASerie = fila.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
    } else {
        numero = QString::number(ModuloDatos->ContadorLinea(Table1, 1, -1, -1));
        MensajePedirTexto(QStringLiteral("Introduzca el nuevo N.Registro:"), numero);
        // Going through an integer normalises the answer: " 0125 " becomes "125".
        numero = QString::number(numero.trimmed().toInt());
    }

    // Remembered as text because the copying can move Table1 to another key; it serves both to
    // recognise the copy and to find the way back.
    const QString original = CampoClave()->AsString();
    QString motivo;
    bool hecho = false;
    {
        // The copy and its resets stand or fall together.
        TTransaccion transaccion;
        try {
            // An empty result means success; any text is the reason for stopping. EAbort then
            // leaves the block before Finalizar(), and its empty handler keeps the reason already
            // stored in motivo.
            const QString resultado = ModuloDatos->DuplicarCabecerasLineas(Table1, Table2, numero);
            if (!resultado.isEmpty()) {
                motivo = resultado;
                throw EAbort();
            }
            // Table1 standing on another key is the sign that the copy was made and is now
            // current. Without this test the resets could fall on the original order.
            if (CampoClave()->AsString() != original) {
                const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QLatin1String(Nombre)); };
                const int cliente = campo("CodigoCliente")->AsInteger();
                const QString &modalidad = reglas_->ModalidadIVASerie;
                // The freight percentages are worked out anew only when the series sets a modality
                // other than "S/Cuenta" and MDAlmacen exists; otherwise those copied from the
                // original stay.
                const bool ivaSerie = MDAlmacen && !modalidad.isEmpty() && modalidad != u"S/Cuenta";
                // With a series payment code of 3 the copy gets 3; with 0 it keeps the CodigoFPago
                // it was copied with. The fields read here belong to the copy, as Table1 has
                // already moved.
                accionespedido::ReiniciarCopia(CampoClave()->AsInteger(), nuevaFecha,
                                               reglas_->FormaPagoSerie != 0 ? reglas_->FormaPagoSerie
                                                                            : campo("CodigoFPago")->AsInteger(),
                                               ivaSerie ? MDAlmacen->PorcentajeIVAPortes(cliente, modalidad)
                                                        : campo("PorcentajeIVAPortes")->AsBCD(),
                                               ivaSerie ? MDAlmacen->PorcentajeRgoPortes(cliente, modalidad)
                                                        : campo("PorcentajeRgoPortes")->AsBCD());
                // Taken back from the key itself, so the FindKey() below looks for the number the
                // copy really has.
                numero = CampoClave()->AsString();
            }
            hecho = transaccion.Finalizar();
            if (!hecho)
                motivo = QStringLiteral("Error: ¡ La transacción no ha sido completada ! Inténtelo de nuevo.");
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            motivo = QStringLiteral("Error: ") + QString::fromUtf8(e.what());
        }
    }
    // Only a reason containing "Error", in this exact case, is shown; any other one ends quietly
    // on the original order.
    if (motivo.contains(u"Error"))
        MensajeAviso(QStringLiteral("¡No se ha podido duplicar el registro!. Motivo: ") + motivo);
    TModuloDatos::RefrescarTabla(Table1);
    // The header is positioned between the two refreshes: Table1 must hold current rows before the
    // search, and the lines are read once their order is the current one.
    Table1->FindKey({hecho ? numero : original});
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

void TfPEDIPEDI::pbAplicar_PromocionesClick(TComponent *)
{
    if (!EnReposo())
        return;
    const int numero = CampoClave()->AsInteger();
    // The refusal comes back as text, and an empty text lets the promotions go ahead.
    if (const QString rechazo = accionespedido::RechazoPromociones(numero); !rechazo.isEmpty()) {
        MensajeAviso(rechazo);
        return;
    }
    MDPedidos->AplicarPromocionesPedido(numero);
    TModuloDatos::RefrescarTabla(Table1);
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

// Nothing is sent until the configuration is present and SolicitudPagoTPV() agrees; the customer
// and the amount are only read for a request that goes out.
void TfPEDIPEDI::pbDinero_SolicitarPagoTPVVirtualClick(TComponent *)
{
    if (!EnReposo())
        return;
    const QString configuracion = ParametroPedidos(QStringLiteral("CfgTPVVirtual"));
    if (configuracion.isEmpty()) {
        MensajeAviso(QStringLiteral(
            "Debe tener rellenados los parámetros de configuración del TPV Virtual para solicitar el pago"));
        return;
    }
    const int numero = CampoClave()->AsInteger();
    const accionespedido::TSolicitudPago solicitud = accionespedido::SolicitudPagoTPV(
        numero, ValorParametro(QStringLiteral("CodigoFPago"), configuracion).trimmed().toInt());
    // The two flags are tested apart: Repetida only brings the message, while Procede alone
    // decides whether the request continues.
    if (solicitud.Repetida)
        MensajeAviso(QStringLiteral("No puede volver a generar una solicitud de pago para este documento"));
    if (!solicitud.Procede)
        return;
    const QString respuesta = MDPedidos->EnviarSolicitudPagoDePedidoATPVVirtual(
        numero, Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(),
        MDPedidos->ImportePagoTPVVirtual(numero));
    // An empty answer means the request was accepted; any text is shown and the form stays on its
    // page.
    if (!respuesta.isEmpty()) {
        MensajeAviso(respuesta);
        return;
    }
    MensajeInformacion(QStringLiteral("Solicitud de pago enviada"));
    // The header is read again before the indicator and the page are redrawn, since both are drawn
    // from the order shown.
    TModuloDatos::RefrescarTabla(Table1);
    DataSource1DataChangePedido(nullptr);
    PageControl1->SetActivePage(Pagina(QStringLiteral("PagTPVVirtual")));
}

void TfPEDIPEDI::PageControl1Change(TComponent *)
{
    // The "Stocks" page shows the line as posted: the line being edited is posted first.
    if (PageControl1->ActivePage() == Pagina(QStringLiteral("PagStocks"))) {
        // Both ways end with the stored line current: posting writes what was typed, while
        // Refresh() reads again a line nobody is editing here. This branch comes before the
        // EnReposo() test because it has to work during an edit.
        if (Editando(Table2))
            GrabarDatos(Table2);
        else if (Table2->Active())
            Table2->Refresh();
        MostrarStocksLinea();
        return;
    }
    if (!EnReposo() || PageControl1->ActivePage() != Pagina(QStringLiteral("PagTPVVirtual")))
        return;
    const QDateTime solicitud = Table1->FieldByName(QStringLiteral("FechaSolicitudTPVVirtual"))->AsDateTime();
    const QDateTime pago = Table1->FieldByName(QStringLiteral("FechaPagoTPVVirtual"))->AsDateTime();
    // A date counts as empty when it is null or not later than FechaVacia(), so a stored
    // placeholder date is taken as no date.
    const auto vacia = [](const QDateTime &Fecha) { return !Fecha.isValid() || Fecha <= FechaVacia(); };
    // The gateway is asked only about an order requested, still unpaid and with a configuration;
    // otherwise opening the page costs no query.
    if (vacia(solicitud) || !vacia(pago) || ParametroPedidos(QStringLiteral("CfgTPVVirtual")).isEmpty())
        return;
    const QString respuesta = MDPedidos->ConsultaSituacionPagoDePedidoTPVVirtual(CampoClave()->AsInteger());
    if (respuesta.startsWith(u"Error: ")) {
        MensajeAviso(respuesta);
        return;
    }
    const accionespedido::TSituacionPago situacion = accionespedido::LeerSituacionPago(respuesta);
    // The answer's text is shown whether or not the payment was approved; only an approved one
    // goes on to change the header.
    MemoTPVVirtual->SetText(situacion.Texto);
    if (!situacion.Aprobada)
        return;
    Table1->Edit();
    // Once stored, this date makes the test above stop the next visit to the page, so a paid order
    // is not asked about again.
    Table1->FieldByName(QStringLiteral("FechaPagoTPVVirtual"))->SetAsDateTime(situacion.FechaPago);
    GrabarDatos(Table1);
    DataSource1DataChangePedido(nullptr);
}

void TfPEDIPEDI::pbMailing_EnviarEMailClick(TComponent *)
{
    if (EnReposo())
        MDPedidos->EnviarPedidoPorEMail(CampoClave()->AsInteger(), {});
}

// The listing takes ranges, so one order is chosen by giving each range equal ends: order 120 is
// listed from 120 to 120, with its own date and customer. All of them must be set before the
// program opens.
void TfPEDIPEDI::ListarPedido(bool Directo)
{
    if (!EnReposo())
        return;
    NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = CampoClave()->AsInteger();
    FechaPedidoConfirmacionDesde = FechaPedidoConfirmacionHasta =
        Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    ClientePedidoConfirmacionDesde = ClientePedidoConfirmacionHasta =
        Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    ImpresionDirectaListado = Directo;
    AbrirProgramaAutorizado(QStringLiteral("Listado de Confirmación de Pedidos"), QStringLiteral("fPEDILCNF"),
                            QStringLiteral("Create"));
}

void TfPEDIPEDI::pbImprimir_ConDialogoClick(TComponent *)
{
    ListarPedido(false);
}

void TfPEDIPEDI::pbImprimir2Click(TComponent *)
{
    ListarPedido(true);
}

void TfPEDIPEDI::VerDetalledeCantidadEnviada1Click(TComponent *)
{
    if (EnReposo() && !Table2->IsEmpty())
        MDPedidos->VerDetalleCantidadEnviada(CampoClave()->AsInteger(),
                                             Table2->FieldByName(QStringLiteral("Linea"))->AsInteger());
}

void TfPEDIPEDI::CambiarlaFechadeEntregaaTodaslasLneas1Click(TComponent *)
{
    if (!EnReposo() || !Confirmado(QStringLiteral(
                           "¿Está seguro de querer cambiar la Fecha de Entrega a todas las líneas del pedido actual?")))
        return;
    const QDateTime actual =
        Table2->IsEmpty() ? QDateTime() : Table2->FieldByName(QStringLiteral("FechaEntrega"))->AsDateTime();
    // The current line's date is proposed; with no lines, or with an empty date there, the
    // question starts blank.
    QString fecha = actual.isValid() && actual > FechaVacia() ? DateToStr(TDateTime::FromQDateTime(actual)) : QString();
    MensajePedirTexto(QStringLiteral("Introduzca la nueva Fecha de Entrega: "), fecha);
    fecha = fecha.trimmed();
    if (!fecha.isEmpty() && !EsFechaValida(fecha, QStringLiteral("Fecha Entrega")))
        return;
    // Unlike the state below, an empty answer does not cancel: a null date is passed on for every
    // line. A typed date loses its time, so "05/03/2024 10:30" is passed as that day at 00:00.
    const QString error = accionespedido::CambiarFechaEntregaLineas(
        CampoClave()->AsInteger(),
        fecha.isEmpty() ? QDateTime() : QDateTime(TextoAFechaHora(fecha).ToQDateTime().date(), QTime(0, 0)));
    if (!error.isEmpty())
        MensajeAviso(error);
    TModuloDatos::RefrescarTabla(Table2);
}

void TfPEDIPEDI::CambiarelEstadoaTodaslasLneasnoTerminadas1Click(TComponent *)
{
    if (!EnReposo() ||
        !Confirmado(QStringLiteral(
            "¿Está seguro de querer cambiar el Estado a todas las líneas del pedido actual No Terminadas?")))
        return;
    // The current line's state is only the proposal; which lines count as finished is decided in
    // CambiarEstadoLineas().
    QString estado = Table2->IsEmpty() ? QString() : Table2->FieldByName(QStringLiteral("Estado"))->AsString();
    MensajePedirTexto(QStringLiteral("Introduzca el Nuevo Estado: "), estado);
    estado = estado.trimmed();
    // An empty answer would write an empty state into every line: it cancels.
    if (estado.isEmpty())
        return;
    if (const QString error = accionespedido::CambiarEstadoLineas(CampoClave()->AsInteger(), estado); !error.isEmpty())
        MensajeAviso(error);
    // The header is read again too, because the order's state follows from its lines.
    TModuloDatos::RefrescarTabla(Table2);
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

} // namespace qvn
