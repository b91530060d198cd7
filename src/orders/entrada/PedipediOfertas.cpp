// Quotation lines into an order: the new order's header copied from the
// first line's quotation, each chosen line posted through the lines table
// (its checks run, its pricing does not) together with its quotation line's
// new state, then the generated lines and the quotations' states.
#include "Pediiofe.h"
#include "Pedipedi.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/TForm.h>
#include <sales/IrregularidadesComercial.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QSet>

namespace qvn {

using importacionofertas::TLineaElegida;

// Asks whether to open a new order, shows the quotation dialog and hands the chosen lines to
// ImportarLineasOferta. It does nothing while either table is being edited, and anything but SI
// adds the lines to the current order.
void TfPEDIPEDI::pbImportar2_OfertaClick(TComponent *)
{
    if (!MDPedidos || !ModuloDatos || Editando(Table1) || Editando(Table2))
        return;
    if (TModuloDatos::TieneFiltros(Table1)) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    reglas_->SinSerie();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Desea crear un nuevo pedido ?"), QStringLiteral("NO"), respuesta);
    const bool nuevo = respuesta == u"SI";
    CodigoClienteOfertas = Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    std::unique_ptr<TfPEDIIOFE> dialogo(TForm::Create<TfPEDIIOFE>(this));
    dialogo->ImportacionOfertas();
    const QList<TLineaElegida> lineas = dialogo->Elegidas();
    const bool parcial = dialogo->EsOfertaParcial;
    dialogo.reset();
    if (!lineas.isEmpty())
        ImportarLineasOferta(lineas, nuevo, parcial);
}

// Runs the import in a fixed order: number and header when Nuevo, then the lines, the generated
// ones, the quotations' states, freight and weight, and last the refresh. The lines go to the
// order Table1 stands on, so a new header has to be saved first. Each line has its own
// transaction, and one that fails does not undo those before it.
void TfPEDIPEDI::ImportarLineasOferta(const QList<TLineaElegida> &Lineas, bool Nuevo, bool Parcial)
{
    if (Lineas.isEmpty() || !MDPedidos || !ModuloDatos)
        return;
    // While this is true CalculoLineaPedido, CalculoPortes and CalculoPesoNeto return at once, so
    // the posted lines keep the quotation's prices and the order's totals are not read for each of
    // them.
    reglas_->EsImportacionOfertas = true;
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Importación de Ofertas"),
                                 QStringLiteral("Importando..."));
    // Lowers the flag and closes the progress window on the early returns and on an exception too;
    // a flag left up would switch off the pricing of lines typed later.
    const auto fin = OnScopeExit([this] {
        reglas_->EsImportacionOfertas = false;
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    });

    if (Nuevo) {
        int numero = 0;
        if (Series()) {
            QString serie = bd::Fila(QStringLiteral("SELECT Codigo FROM SERIE ORDER BY Codigo"))
                                .value(QStringLiteral("Codigo"))
                                .toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), serie);
            // Text that is not a whole number becomes 0, and " 03 " becomes 3, so NumeroDeSerie
            // gets a plain number.
            const int codigo = serie.trimmed().toInt();
            // An unknown series has no number to give: nothing is imported.
            if (!reglas_->NumeroDeSerie(QString::number(codigo), numero))
                return;
        } else
            numero = MDPedidos->NuevoNumeroRegistro(0);
        if (!CabeceraDesdeOferta(numero, Lineas.first().NumeroOferta))
            return;
    }

    QSet<int> ofertas;
    for (const TLineaElegida &elegida : Lineas) {
        ofertas.insert(elegida.NumeroOferta);
        LineaDesdeOferta(elegida);
    }
    if (ImpuestoEcologico())
        GenerarLineasEco();
    // QSet has no fixed order, so the numbers are sorted: 12, 7 and 9 run as 7, 9, 12, each
    // quotation once however many of its lines were chosen.
    QList<int> ordenadas(ofertas.begin(), ofertas.end());
    std::sort(ordenadas.begin(), ordenadas.end());
    if (const auto &asignar = GanchosComercial().AsignaEstadoOferta)
        for (int oferta : std::as_const(ordenadas))
            asignar(oferta);

    // Lowered ahead of the scope guard, as CalculoPortes and CalculoPesoNeto below would otherwise
    // return without working.
    reglas_->EsImportacionOfertas = false;
    // A new order that is not Parcial skips both steps, so neither overwrites what its header was
    // saved with.
    if (!Nuevo || Parcial) {
        reglas_->CalculoPortes();
        reglas_->CalculoPesoNeto();
    }
    TModuloDatos::RefrescarTabla(Table1);
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

// Appends and saves the header on Table1. False means that no order was opened: the quotation does
// not exist, or the save did not go through. An exception while the fields are filled cancels the
// row and goes on to the caller.
bool TfPEDIPEDI::CabeceraDesdeOferta(int NumeroRegistro, int NumeroOferta)
{
    const QVariantMap oferta = bd::Fila(QStringLiteral("SELECT * FROM OFERTA WHERE NumeroOferta = ?"), {NumeroOferta});
    if (oferta.isEmpty())
        return false;
    const int cliente = oferta.value(QStringLiteral("CodigoCliente")).toInt();
    const QVariantMap datosCliente =
        bd::Fila(QStringLiteral("SELECT CIF, TextoAviso FROM CLIENTE WHERE Codigo = ?"), {cliente});
    Table1->Append();
    try {
        const auto campo = [this](const QString &Nombre) { return Table1->FieldByName(Nombre); };
        campo(QStringLiteral("NumeroRegistro"))->SetAsInteger(NumeroRegistro);
        campo(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
        campo(QStringLiteral("CodigoCliente"))->SetAsInteger(cliente);
        campo(QStringLiteral("CIF"))->SetAsString(datosCliente.value(QStringLiteral("CIF")).toString());
        for (const auto &[deOferta, dePedido] : importacionofertas::CamposCabecera())
            campo(dePedido)->SetValue(oferta.value(deOferta));
        // Set after the copied columns, so that the series' payment form wins over one they
        // brought; 0 means there is none to apply.
        if (reglas_->FormaPagoSerie != 0)
            campo(QStringLiteral("CodigoFPago"))->SetAsInteger(reglas_->FormaPagoSerie);
        const QString &modalidad = reglas_->ModalidadIVASerie;
        // A series' VAT mode has the freight rates worked out for this customer. Without one, with
        // S/Cuenta or without the warehouse module, the rates stored in the quotation are kept.
        if (MDAlmacen && !modalidad.isEmpty() && modalidad != u"S/Cuenta") {
            campo(QStringLiteral("PorcentajeIVAPortes"))->SetAsBCD(MDAlmacen->PorcentajeIVAPortes(cliente, modalidad));
            campo(QStringLiteral("PorcentajeRgoPortes"))->SetAsBCD(MDAlmacen->PorcentajeRgoPortes(cliente, modalidad));
        } else {
            campo(QStringLiteral("PorcentajeIVAPortes"))->SetValue(oferta.value(QStringLiteral("PorcentajeIVAPortes")));
            campo(QStringLiteral("PorcentajeRgoPortes"))->SetValue(oferta.value(QStringLiteral("PorcentajeRgoPortes")));
        }
    } catch (...) {
        Table1->Cancel();
        throw;
    }
    MostrarAviso(QStringLiteral("Aviso de Pedido:"), datosCliente.value(QStringLiteral("TextoAviso")).toString());
    GrabarDatos(Table1);
    // A table still in edit is the sign that GrabarDatos did not save the row; it is cancelled,
    // and the false stops the import before any line.
    if (Editando(Table1)) {
        Table1->Cancel();
        return false;
    }
    return true;
}

// Turns one chosen line into an order line and gives the quotation line its new state; a line
// chosen as Denegada gets the state alone. True comes back only once the transaction is completed,
// and a quotation line that is not found gives false before anything is written.
bool TfPEDIPEDI::LineaDesdeOferta(const TLineaElegida &Elegida)
{
    const QVariantMap linea = bd::Fila(QStringLiteral("SELECT * FROM LOFERTA WHERE NumeroOferta = ? AND Linea = ?"),
                                       {Elegida.NumeroOferta, Elegida.Linea});
    if (linea.isEmpty())
        return false;
    const auto valor = [&linea](const char *Nombre) { return linea.value(QLatin1String(Nombre)); };
    const auto campo = [this](const char *Nombre) { return Table2->FieldByName(QLatin1String(Nombre)); };
    QString motivo;
    bool hecho = false;
    {
        // The order line and its quotation line's state stand or fall together.
        TTransaccion transaccion;
        try {
            if (Elegida.Estado != u"Denegada") {
                Table2->Append();
                const int cliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
                const QDateTime fecha = Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
                const QString articulo = valor("CodigoArticulo").toString();
                campo("CodigoCliente")->SetAsInteger(cliente);
                campo("Fecha")->SetAsDateTime(fecha);
                campo("CodigoArticulo")->SetAsString(articulo);
                campo("Descripcion")->SetValue(valor("Descripcion"));
                campo("DescripcionAmpliada")->SetValue(valor("DescripcionAmpliada"));
                campo("Cantidad")->SetAsBCD(Elegida.Cantidad);
                const QDateTime entrega = valor("FechaEntrega").toDateTime();
                // ValidacionLinea refuses a delivery day before the order's date, so such a day is
                // left out: for an order of 10 March, 2 March is dropped and 10 March is kept.
                if (entrega.isValid() && entrega >= fecha)
                    campo("FechaEntrega")->SetAsDateTime(entrega);
                for (const char *c : {"Precio", "Dto1", "Dto2", "Dto3", "Version"})
                    campo(c)->SetValue(valor(c));
                // Worked out here because the pricing is off during the import. It takes the
                // chosen quantity and reads price and discounts back from the fields just filled,
                // so it has to follow them.
                if (MDAlmacen)
                    campo("Importe")->SetAsBCD(MDAlmacen->CalculaImporteLinea(
                        Elegida.Cantidad, campo("Precio")->AsBCD(), campo("Dto1")->AsBCD(), campo("Dto2")->AsBCD(),
                        campo("Dto3")->AsBCD(), Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger()));
                const QString &modalidad = reglas_->ModalidadIVASerie;
                if (MDAlmacen && !modalidad.isEmpty() && modalidad != u"S/Cuenta") {
                    campo("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(cliente, articulo, modalidad));
                    campo("PorcentajeRgo")->SetAsBCD(MDAlmacen->PorcentajeRgoVenta(cliente, articulo, modalidad));
                } else {
                    campo("PorcentajeIVA")->SetValue(valor("PorcentajeIVA"));
                    campo("PorcentajeRgo")->SetValue(valor("PorcentajeRgo"));
                }
                // The quotation's reference, read-only to the user.
                for (const auto &[deOrden, deOferta] :
                     {std::pair{"NumeroOferta", "NumeroOferta"}, std::pair{"LineaOferta", "Linea"}}) {
                    TField *f = campo(deOrden);
                    const bool soloLectura = f->ReadOnly();
                    f->SetReadOnly(false);
                    f->SetValue(valor(deOferta));
                    f->SetReadOnly(soloLectura);
                }
                Table2->Post();
            }
            // Exactly one row must change. Otherwise hecho stays false and the order line posted
            // above is not kept either.
            if (bd::Ejecutar(QStringLiteral("UPDATE LOFERTA SET Estado = ? WHERE NumeroOferta = ? AND Linea = ?"),
                             {Elegida.Estado, Elegida.NumeroOferta, Elegida.Linea}) != 1)
                motivo = QStringLiteral("¡ El estado de la oferta no ha sido actualizado !");
            else
                hecho = transaccion.Finalizar();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            // An EAbort is caught before this and leaves motivo empty, so the line is dropped
            // without a message; other failures get one of these two texts.
            motivo = ClaveViolada(e) == TClaveViolada::Primaria
                         ? QStringLiteral("¡ El registro ya existe !")
                         : QStringLiteral("¡ El estado de la oferta no ha sido actualizado !");
        }
        // A failure between Append and Post leaves the row open; it is dropped here so that the
        // next line's Append starts from a table at rest.
        if (Editando(Table2))
            Table2->Cancel();
    }
    if (!motivo.isEmpty())
        MensajeAviso(motivo);
    // A posted row may still stand in the table though its transaction was not completed; reading
    // again brings back what the database holds.
    if (!hecho)
        TModuloDatos::RefrescarTabla(Table2);
    return hecho;
}

} // namespace qvn
