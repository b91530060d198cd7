/*
 * Prints stored messages as documents for a range of message numbers, with a check box to narrow
 * the lines. FormCreate takes the range from the shared presets when there is one and empties
 * them. pbListarClick creates the print engine, passes the range and the check box to
 * RellenarListadoMensajesEDI, which fills the header and line tables, and prints them. The presets
 * must be set before the form is created.
 */
#include "Odetldel.h"

#include "ListadoMensajesEDI.h"
#include "ParametrosListadosMensajes.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfODETLDEL::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETLDEL"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETLDEL::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfODETLDEL::pbListarClick);
    return meta;
}

TfODETLDEL::TfODETLDEL(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fODETLDEL"), QStringLiteral("Mensaje DELINS"))
{
    SetCaption(QStringLiteral("Listado de Documento de Mensaje EDI de Pedido de Cliente"));
    SetClientSize(440, 240);
    EtiquetaParametro("LabelDesde", "Desde Nº Mensaje", {8, 62, 130, 17});
    DesdeNumeroMensaje = EditParametro("DesdeNumeroMensaje", {140, 58, 140, 23}, 30, {});
    EtiquetaParametro("LabelHasta", "Hasta", {8, 88, 130, 17});
    // Taken from a default selection, so the initial upper bound is defined in one place with the
    // selection itself.
    HastaNumeroMensaje = EditParametro("HastaNumeroMensaje", {140, 84, 140, 23}, 30, TSeleccionMensajesEDI().Hasta);
    cbSoloAtrasos = Add<TCheckBox>(PanelParametros, QStringLiteral("cbSoloAtrasos"), TBounds{8, 116, 300, 17},
                                   [](TCheckBox &c) { c.SetCaption(QStringLiteral("Solo Atrasos y Urgentes")); });
    ColocarVisualizacionPrevia(140);
    // The handler relies on the edits, so it is attached after they have been created.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETLDEL::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // The form counts as opened without a preset only if both are empty; the edits then keep the
    // constructor's values.
    if (DesdeNumeroMensajeListado.isEmpty() && HastaNumeroMensajeListado.isEmpty())
        return;
    DesdeNumeroMensaje->SetText(DesdeNumeroMensajeListado);
    HastaNumeroMensaje->SetText(HastaNumeroMensajeListado);
    // Emptied once copied, or the next form opened without a preset would start with this range.
    DesdeNumeroMensajeListado.clear();
    HastaNumeroMensajeListado.clear();
}

void TfODETLDEL::pbListarClick(TComponent *)
{
    // A run already in progress or a missing format ends the click before any database access. The
    // numbers are texts and need no check.
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // Asks only whether the table holds any message, so it does not depend on the range.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM DELINS")).toInt() == 0) {
        MensajeInformacion(QStringLiteral("No existen datos para listar."));
        return;
    }
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraMensajesEDI(), EstructuraLineasMensajesEDI());
    if (!motor)
        return;
    // The index begins with the master field, so the lines of a message are found together and
    // come out by Linea.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroMensaje;Linea"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroMensaje"));
    TSeleccionMensajesEDI seleccion;
    seleccion.Desde = DesdeNumeroMensaje->Text();
    seleccion.Hasta = HastaNumeroMensaje->Text();
    seleccion.SoloAtrasos = cbSoloAtrasos->Checked();
    RellenarListadoMensajesEDI(*motor->Temporal, *motor->LTemporal, seleccion);
    motor->ImprimirDocumento();
}

} // namespace qvn
