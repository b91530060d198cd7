/*
 * Builds the export dialog for order responses on top of TFormExportacionEDI, which supplies the
 * range boxes, the configuration list and the generation loop. The constructor lays out the
 * controls, and FormCreate fills the configuration list before the opener's values go into the
 * range. A change of customer then picks that customer's configuration and proposes a file name.
 * Generating turns the typed range into a list of register numbers and passes MDOdette one number
 * and one file at a time.
 */
#include "Odeteors.h"

#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// The table ties handler names to methods. It is a static local, so it is built on the first call
// and shared afterwards.
const TMetaClass &TfODETEORS::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfODETEORS"), &TFormExportacionEDI::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfODETEORS::FormCreate)
            .Method(QStringLiteral("EditCodigoClienteChange"), &TfODETEORS::EditCodigoClienteChange)
            .Method(QStringLiteral("DesdeNumeroRegistroExit"), &TfODETEORS::DesdeNumeroRegistroExit)
            .Method(QStringLiteral("rbEDIFACTClick"), &TfODETEORS::rbEDIFACTClick)
            .Method(QStringLiteral("pbGenerarClick"), &TfODETEORS::pbGenerarClick);
    return meta;
}

TfODETEORS::TfODETEORS(TComponent *AOwner)
    : TFormExportacionEDI(AOwner, QStringLiteral("fODETEORS"),
                          QStringLiteral("Exportación de Mensajes EDI de Respuesta de Pedidos de Cliente"),
                          QStringLiteral("UbicacionORDRSP"))
{
    NormaMensaje = QStringLiteral("ORDRSP");
    ControlesRango({"DesdeNumeroRegistro", "HastaNumeroRegistro", "DesdeFechaPedido", "HastaFechaPedido"},
                   "Desde Nº Registro", "Desde F.Pedido");
    // These four are further names for the base form's own boxes, not new controls, so a text set
    // through either name is seen through both.
    DesdeNumeroRegistro = Desde;
    HastaNumeroRegistro = Hasta;
    DesdeFechaPedido = DesdeFecha;
    HastaFechaPedido = HastaFecha;
    rbEDIFACT = Add<TRadioButton>(this, QStringLiteral("rbEDIFACT"), TBounds{8, 100, 160, 19}, [this](TRadioButton &r) {
        r.SetCaption(QStringLiteral("ORDRSP (EDIFACT)"));
        r.SetOnClick([this](TComponent *Sender) { rbEDIFACTClick(Sender); });
    });
    ControlesFinales(128, QStringLiteral("Generar el fichero del mensaje EDI de Respuesta de Pedidos"),
                     [this] { pbGenerarClick(this); });

    EditCodigoCliente->SetOnChange([this](TComponent *Sender) { EditCodigoClienteChange(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETEORS::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    rbEDIFACT->SetChecked(true);
    // Called directly so that the list is filled whether or not SetChecked raises a click. It has
    // to come before the range values, because a customer change selects an entry of this list.
    rbEDIFACTClick(this);
    // The order form's order, taken once.
    ValoresRango(RespuestaCodigoCliente, RespuestaDesdeRegistro, RespuestaHastaRegistro, RespuestaDesdeFecha,
                 RespuestaHastaFecha);
    // Only the customer code goes back to 0; the register numbers and dates keep their values.
    RespuestaCodigoCliente = 0;
}

void TfODETEORS::rbEDIFACTClick(TComponent *)
{
    ListarConfiguraciones({QStringLiteral("ORDRSP")});
}

void TfODETEORS::EditCodigoClienteChange(TComponent *)
{
    const int codigo = MostrarCliente();
    // Without a customer or the data module, the configuration and file name stay as they were.
    if (codigo == 0 || !MDOdette)
        return;
    const QString formato = MDOdette->GetNormaEDIConfigClienteRespuestaPedidos(codigo);
    rbEDIFACT->SetChecked(true);
    // No file exists yet, so the file argument is empty and the lookup rests on message kind,
    // format and customer.
    SeleccionarConfiguracion(MDOdette->GetCodigoConfiguracionEDI(QString(), QStringLiteral("RespuestaPedidos"), formato,
                                                                 QString::number(codigo), QString()));
    ProponerNombreFichero(DesdeNumeroRegistro->Text(), EditCIFCliente->Text(), TimeToStr(Now()));
}

void TfODETEORS::DesdeNumeroRegistroExit(TComponent *)
{
    DesdeExit();
}

void TfODETEORS::pbGenerarClick(TComponent *)
{
    int cliente = 0, desde = 0, hasta = 0;
    // A refused range ends the run before any query. The dates are not handed back, so the query
    // reads them from their boxes.
    if (!RangoTecleado(QStringLiteral("Desde Fecha Pedido"), QStringLiteral("Hasta Fecha Pedido"),
                       QStringLiteral("Desde Nº Registro"), QStringLiteral("Hasta Nº Registro"), cliente, desde, hasta))
        return;
    MostrarEstado(QStringLiteral("Inicio de Proceso de Generación"));
    QList<int> pedidos;
    // Both ends of each range count. Files follow date order first: order 15 of 2 May is generated
    // before order 12 of 3 May.
    for (const QVariantMap &fila : bd::Filas(
             QStringLiteral("SELECT NumeroRegistro FROM PEDIDO WHERE CodigoCliente = ? AND NumeroRegistro >= ? "
                            "AND NumeroRegistro <= ? AND Fecha >= ? AND Fecha <= ? ORDER BY Fecha, NumeroRegistro"),
             {cliente, desde, hasta, StrToDate(DesdeFechaPedido->Text()).ToQDateTime(),
              StrToDate(HastaFechaPedido->Text()).ToQDateTime()}))
        pedidos << fila.value(QStringLiteral("NumeroRegistro")).toInt();
    if (pedidos.isEmpty()) {
        MensajeInformacion(QStringLiteral("No existen pedidos para exportar"));
        return;
    }
    GenerarDocumentos(pedidos, QStringLiteral("Pedido"), DesdeNumeroRegistro->Text(),
                      [this](int Numero, const QString &Archivo) {
                          // Runs once per order with the file name the base form worked out for
                          // it; the configuration is read from the dialog at each call.
                          return MDOdette->GenerarRespuestaPedidoEDI(Numero, Archivo, CodigoConfiguracion(),
                                                                     QStringLiteral("ORDRSP"), true);
                      });
}

} // namespace qvn
