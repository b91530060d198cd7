// The note invoiced from its form: the checks of the series against the
// note, the automatic invoicing of its free lines, then the invoice mailed
// to a customer who receives them so, or offered in the invoice listing.
#include "Factalba.h"

#include "DocumentoFactura.h"

#include "Factfac3.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>

namespace qvn {

// Both ways through this method end in an invoice number: that of an invoiced note is read from
// its line, that of a free note comes from invoicing it now. The number then decides the rest, by
// mail or in the listing. Refusals before the invoicing write nothing.
void TfFACTALBA::pbImprimir3_FacturarClick(TComponent *)
{
    // The tests stop at the first that fails, so the modules are known to exist before they are
    // used. CheckHayTransaccionActivaNOK gives true when the process may go on.
    if (!Modificable() || !CheckHayTransaccionActivaNOK() || !MDFacturacion || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Facturación de Albaranes")))
        return;
    // Invoicing reads the note from the database by its number, so edits not yet posted have to be
    // settled first.
    if (Editando(Table1) || Editando(Table2)) {
        MensajeAviso(QStringLiteral("¡Debe grabar o cancelar la edición antes de realizar este proceso!"));
        return;
    }
    if (Table1->IsEmpty())
        return;
    const int albaran = CampoClave()->AsInteger();
    // 0 stands for no invoice; nothing is mailed or listed unless it rises above that.
    int factura = 0;
    if (reglas_->Facturado()) {
        if (!Confirmado(QStringLiteral("Este albarán ya ha sido facturado. ¿Desea imprimir la factura asociada a la "
                                       "primera línea?")))
            return;
        factura = Table2->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger();
    } else {
        // Printing the invoice of an invoiced note writes nothing; invoicing one needs the whole right.
        if (ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, QStringLiteral("Facturación de Albaranes"),
                                            QStringLiteral("Silenciosa")) != AccesoTotal) {
            MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
            return;
        }
        if (!Confirmado(QStringLiteral("¿Está seguro de actualizar el Albarán como una Factura ahora?")))
            return;
        // The parameters are initialised before series, function and tax mode are put in, and all
        // three must be set before the automatic invoicing starts.
        InicializaParametrosFacturacion();
        // A note that names an invoice to rectify may not take the automatic series: the user
        // picks one whose function is 'Facturas Rectificativas'.
        if (Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"))->AsString().trimmed().isEmpty())
            SerieFacturacion = MDFacturacion->SerieFacturacionAutomatica(albaran);
        else {
            // Checked ahead of the selection, so that the user learns what is missing instead of
            // facing an empty list.
            if (bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE WHERE Funcion = 'Facturas "
                                        "Rectificativas'"))
                    .isEmpty()) {
                MensajeAviso(
                    QStringLiteral("¡Debe existir al menos una serie con la Función de Facturas Rectificativas!"));
                return;
            }
            const QVariant serie = BuscarDatoFiltradoPorDefecto(
                QStringLiteral("SERIE"), 0, QStringLiteral("(Funcion = 'Facturas Rectificativas')"), QString(),
                QStringLiteral("Simplificada,Titulo=Seleccione la serie de facturas rectificativas"));
            // Leaving the selection without a choice ends the process quietly, with nothing
            // invoiced.
            if (!serie.isValid() || serie.toString().trimmed().isEmpty())
                return;
            SerieFacturacion = serie.toInt();
        }
        FuncionSerieFacturacion = ModuloDatos->GetFuncionSerie(SerieFacturacion);
        ModalidadIVAFacturacion = MDFacturacion->CalculaModalidadIVASerie(albaran);

        // Note and series must agree on whether prices include the tax. Both true or both false
        // passes; a note with tax included in a series without it stops at the first test, the
        // reverse at the second.
        const bool notaIncluido = ModalidadIVAFacturacion == u"IVA Incluido";
        const bool serieIncluido =
            bd::Fila(QStringLiteral("SELECT ModalidadIVA FROM SERIE WHERE Codigo = ?"), {SerieFacturacion})
                .value(QStringLiteral("ModalidadIVA"))
                .toString()
                .trimmed() == u"IVA Incluido";
        if (notaIncluido && !serieIncluido) {
            MensajeAviso(QStringLiteral("¡No puede facturar un albarán \"IVA Incluido\" en una serie que no lo es!"));
            return;
        }
        if (!notaIncluido && serieIncluido) {
            MensajeAviso(
                QStringLiteral("¡No puede facturar un albarán \"IVA NO Incluido\" en una serie que sí lo es!"));
            return;
        }
        // Only the days are compared, so a note of today with a later hour still passes. A series
        // with this one function is exempt and may invoice a note dated ahead.
        if (FuncionSerieFacturacion != u"Facturas Clave R.Especial 15" &&
            Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date() > Clock::Today()) {
            MensajeAviso(QStringLiteral("¡No puede facturar un albarán con fecha posterior a la actual!"));
            return;
        }

        QString mensaje;
        {
            // The wait cursor and the invoicing object last only for this block, so both are gone
            // before the mailing or the listing begins.
            TCursorGuard espera;
            TfFACTFAC3 facturacion;
            factura = facturacion.FacturacionAutomatica(albaran, mensaje);
        }
        if (factura == 0)
            return;
        // The lines on screen were read before the invoicing and are reread to show what it wrote
        // in them.
        Table2->Refresh();
    }
    // Also stops an invoiced note whose current line carries no invoice number.
    if (factura <= 0)
        return;

    // The customer who receives invoices by mail gets it so; the others' is offered for printing.
    const QString instrucciones = bd::Fila(QStringLiteral("SELECT Instrucciones FROM CLIENTE WHERE Codigo = ?"),
                                           {Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger()})
                                      .value(QStringLiteral("Instrucciones"))
                                      .toString();
    // The customer's instructions are searched line by line for this key; a missing or blank value
    // sends the invoice to the listing instead.
    if (!ValorLista(QStringLiteral("EMailEnvioFactura"), LineasDeTexto(instrucciones)).trimmed().isEmpty()) {
        // The invoice is marked as sent only after the mailing reports success. A failed one stays
        // unmarked and does not fall through to the listing, which belongs to the outer condition.
        if (MDFacturacion && MDFacturacion->EnviarFacturaPorEMail(factura, {})) {
            bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET EnviadaEMail = 'SI' WHERE NumeroFactura = ?"), {factura});
            RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
        }
    } else if (ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                     QStringLiteral("Listado de Facturas"))) {
        // Initialised first and narrowed after. The number alone selects: invoice 812 gives 812 to
        // 812, while the customer and date ranges are opened wide so that they exclude nothing.
        InicializaParametrosListadoFacturas();
        NumeroFacturaDesde = NumeroFacturaHasta = factura;
        ClienteFacturaDesde = 0;
        ClienteFacturaHasta = 999999999;
        FechaFacturaDesde = QDate(1990, 1, 1);
        FechaFacturaHasta = QDate(9940, 12, 31);
        // The listing is found by its registered name, so this code does not depend on its class;
        // a null result means it is not registered, and the user is told.
        const TFormClass listado = ClaseFormRegistrada(QStringLiteral("fFACTLFAC"));
        if (!listado)
            MensajeInformacion(QStringLiteral("¡El programa Listado de Facturas no está disponible en esta versión!"));
        else {
            TForm *form = nullptr;
            LlamarPrograma(listado, form, QStringLiteral("fFACTLFAC"), QStringLiteral("Create"));
        }
    }
    // Reached after the mailing, after the listing, and also when the user has no right to the
    // listing, so the header is reread in each case.
    TModuloDatos::RefrescarTabla(Table1);
}

} // namespace qvn
