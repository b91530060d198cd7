/*
 * Prints stored messages against orders for a range of message numbers and a window of delivery
 * dates. The window is derived from one reference date by VentanaComparativoEDI: today on a plain
 * opening, the message's date when a caller has left a range in the shared presets. pbListarClick
 * rebuilds the dates from the edits, passes them with the range and the check box to
 * RellenarComparativoMensajesEDI and prints the tables it filled. Dates are written and read with
 * one format constant.
 */
#include "Odetldcp.h"

#include "ComparativoMensajesEDI.h"
#include "ListadoMensajesEDI.h"
#include "ParametrosListadosMensajes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Ventana writes the dates with this format and pbListarClick parses them with it, so both sides
// have to change together. 5 March 2024 is written as 05/03/2024.
const QString FormatoFechaComparativo = QStringLiteral("dd/MM/yyyy");

} // namespace

const TMetaClass &TfODETLDCP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETLDCP"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETLDCP::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfODETLDCP::pbListarClick);
    return meta;
}

TfODETLDCP::TfODETLDCP(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fODETLDCP"), QStringLiteral("Mensaje DELINS C"))
{
    SetCaption(QStringLiteral("Listado Comparativo de Mensajes EDI con Pedidos de Cliente"));
    SetClientSize(460, 280);
    EtiquetaParametro("LabelDesde", "Desde Nº Mensaje", {8, 62, 130, 17});
    DesdeNumeroMensaje = EditParametro("DesdeNumeroMensaje", {140, 58, 140, 23}, 30, {});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 62, 50, 17});
    // The default upper bound comes from a fresh selection, so the form and the code that fills
    // the listing share a single definition of it.
    HastaNumeroMensaje = EditParametro("HastaNumeroMensaje", {340, 58, 110, 23}, 30, TSeleccionComparativoEDI().Hasta);
    EtiquetaParametro("LabelDesdeFecha", "Desde F.Entrega", {8, 88, 130, 17});
    DesdeFechaEntrega = EditParametro("DesdeFechaEntrega", {140, 84, 140, 23}, 10, {});
    EtiquetaParametro("LabelHastaFecha", "Hasta", {290, 88, 50, 17});
    HastaFechaEntrega = EditParametro("HastaFechaEntrega", {340, 84, 110, 23}, 10, {});
    pbArticulosQueNoVienen = Add<TCheckBox>(
        PanelParametros, QStringLiteral("pbArticulosQueNoVienen"), TBounds{8, 116, 400, 17},
        [](TCheckBox &c) { c.SetCaption(QStringLiteral("Incluir artículos que no vienen en el mensaje")); });
    ColocarVisualizacionPrevia(140);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

// Overwrites both date edits with the window around Fecha. VentanaComparativoEDI returns the two
// bounds through its reference arguments.
void TfODETLDCP::Ventana(const QDate &Fecha)
{
    QDate desde, hasta;
    VentanaComparativoEDI(Fecha, desde, hasta);
    DesdeFechaEntrega->SetText(desde.toString(FormatoFechaComparativo));
    HastaFechaEntrega->SetText(hasta.toString(FormatoFechaComparativo));
}

void TfODETLDCP::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // Gives the form a usable window even without a preset; a preset replaces it below.
    Ventana(Clock::Today());
    // One number present is enough to count as a preset; the other edit then becomes empty.
    if (DesdeNumeroMensajeComparativo.isEmpty() && HastaNumeroMensajeComparativo.isEmpty())
        return;
    DesdeNumeroMensaje->SetText(DesdeNumeroMensajeComparativo);
    HastaNumeroMensaje->SetText(HastaNumeroMensajeComparativo);
    // A caller that presets numbers must set the message date too, as the window now follows it
    // instead of today.
    Ventana(FechaMensajeComparativo.date());
    // Only the numbers are cleared. The date may stay, since it is read solely when a number is
    // present.
    DesdeNumeroMensajeComparativo.clear();
    HastaNumeroMensajeComparativo.clear();
}

void TfODETLDCP::pbListarClick(TComponent *)
{
    // The tests run from left to right and stop at the first that fails. The message numbers are
    // free text and are not checked.
    if (Listando() || FormatoDefinido().isEmpty() ||
        !EsFechaValida(DesdeFechaEntrega->Text(), QStringLiteral("Desde Fecha Entrega")) ||
        !EsFechaValida(HastaFechaEntrega->Text(), QStringLiteral("Hasta Fecha Entrega")))
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // Tests whether any message is stored at all, whatever the range typed.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM DELINS")).toInt() == 0) {
        MensajeInformacion(QStringLiteral("No existen datos para listar."));
        return;
    }
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraMensajesEDI(),
                                      EstructuraLineasComparativoEDI());
    if (!motor)
        return;
    // NumeroMensaje links lines to their header and has to lead the index; Linea orders them
    // inside the message.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroMensaje;Linea"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroMensaje"));
    TSeleccionComparativoEDI seleccion;
    seleccion.Desde = DesdeNumeroMensaje->Text();
    seleccion.Hasta = HastaNumeroMensaje->Text();
    // Both bounds are taken at 00:00, so 31/03/2024 in the edit becomes 31 March at midnight.
    seleccion.DesdeFechaEntrega =
        QDateTime(QDate::fromString(DesdeFechaEntrega->Text().trimmed(), FormatoFechaComparativo), QTime(0, 0));
    seleccion.HastaFechaEntrega =
        QDateTime(QDate::fromString(HastaFechaEntrega->Text().trimmed(), FormatoFechaComparativo), QTime(0, 0));
    seleccion.ArticulosQueNoVienen = pbArticulosQueNoVienen->Checked();
    RellenarComparativoMensajesEDI(*motor->Temporal, *motor->LTemporal, seleccion);
    motor->ImprimirDocumento();
}

} // namespace qvn
