/*
 * Builds the web basket confirmation form and prints from it, following the same path as the order
 * confirmations: FormCreate sets the ranges, pbListarClick validates them, prepares the engine's
 * two tables, fills them and prints. TConfirmacionPedidoWeb does the filling and takes a single
 * option, whether to show values. A caller's ranges arrive through the variables defined here, and
 * ImpresionDirectaListado makes FormCreate run the listing and close.
 */
#include "Pedilcnw.h"

#include "ConfirmacionPedidoWeb.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentoVentas.h>

#include <memory>

namespace qvn {

// A caller that sets a basket number must set the customers and dates as well, because all six are
// then copied into the edits and the last four may still hold values from an earlier opening.
int NumeroPedidoWebConfirmacionDesde = 0, NumeroPedidoWebConfirmacionHasta = 0;
QDate FechaPedidoWebConfirmacionDesde, FechaPedidoWebConfirmacionHasta;
int ClientePedidoWebConfirmacionDesde = 0, ClientePedidoWebConfirmacionHasta = 0;

// Built once, at the first call. The strings are the names by which the two methods can be called
// without knowing the class, so they must stay in step with the callers.
const TMetaClass &TfPEDILCNW::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDILCNW"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDILCNW::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfPEDILCNW::pbListarClick);
    return meta;
}

// The controls are created in code; the member pointers are valid once the constructor has
// finished.
TfPEDILCNW::TfPEDILCNW(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPEDILCNW"))
{
    SetCaption(QStringLiteral("Listado de Confirmación de Pedidos Web"));
    SetClientSize(470, 280);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 290,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelDatos"), TAlign::alClient);
    const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(panel, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // A pair of range edits in one row, with their captions.
    const auto rango = [&](const QString &Nombre, const QString &Titulo, int Y, int Longitud, const QString &Desde,
                           const QString &Hasta, TEdit *&EditDesde, TEdit *&EditHasta) {
        // The captions sit 2 units below the edits' top to line up with their text: the row at 66
        // has its labels at 68. Control names are composed too, so "Cliente" yields
        // LabelDesdeCliente, LabelHastaCliente, DesdeCliente and HastaCliente.
        etiqueta(QStringLiteral("LabelDesde") + Nombre, Titulo, {8, Y + 2, 130, 17});
        etiqueta(QStringLiteral("LabelHasta") + Nombre, QStringLiteral("Hasta"), {250, Y + 2, 40, 17});
        // Captures Y and Longitud, parameters of the enclosing lambda, by reference; it is
        // therefore usable only within that call.
        const auto edit = [&](const QString &NombreEdit, int X, const QString &Texto) {
            return Add<TEdit>(panel, NombreEdit, TBounds{X, Y, 90, 21}, [&](TEdit &e) {
                e.SetMaxLength(Longitud);
                e.SetText(Texto);
                e.setAlignment(Qt::AlignRight);
            });
        };
        // EditDesde and EditHasta are references to the form's member pointers, so these
        // assignments set the members themselves.
        EditDesde = edit(QStringLiteral("Desde") + Nombre, 150, Desde);
        EditHasta = edit(QStringLiteral("Hasta") + Nombre, 292, Hasta);
    };
    EditFormatoImpreso = TCajaFormatoImpreso::Crear(*this, panel, {8, 10, 130, 17}, {150, 8, 300, 23});
    rango(QStringLiteral("Registro"), QStringLiteral("Desde Registro"), 40, 9, QStringLiteral("0"),
          QStringLiteral("999999999"), DesdeRegistro, HastaRegistro);
    rango(QStringLiteral("Cliente"), QStringLiteral("Desde Cliente"), 66, 9, QStringLiteral("0"),
          QStringLiteral("999999999"), DesdeCliente, HastaCliente);
    // The dates start empty and are filled by FormCreate, which works out the year.
    rango(QStringLiteral("Fecha"), QStringLiteral("Desde Fecha"), 92, 10, {}, {}, DesdeFecha, HastaFecha);
    const auto casilla = [&](const QString &Nombre, const QString &Texto, int Y) {
        return Add<TCheckBox>(panel, Nombre, TBounds{8, Y, 400, 17}, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            c.SetChecked(true);
        });
    };
    ListarConfirmacionesValoradas = casilla(QStringLiteral("ListarConfirmacionesValoradas"),
                                            QStringLiteral("Listar Confirmaciones Valoradas"), 128);
    VisualizacionPrevia = casilla(QStringLiteral("VisualizacionPrevia"), QStringLiteral("Visualización Previa"), 156);

    // Attached after all controls exist, since the handler writes to them and may print straight
    // away.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPEDILCNW::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // Without a format every run is refused for the missing format.
    EditFormatoImpreso->Cargar(FormatosImpresoListado(QStringLiteral("Cesta"), {}));

    // Day/month/two-digit year, whatever the user's date format.
    const QString anio = QStringLiteral("%1").arg(Clock::Today().year() % 100, 2, 10, QLatin1Char('0'));
    // The year is taken modulo 100 and padded to two digits with a zero: 2007 gives 7, then "07",
    // so the range runs from 01/01/07 to 31/12/07.
    DesdeFecha->SetText(QStringLiteral("01/01/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    // Either number being nonzero selects the caller's ranges, so a range from 0 to 40 is honoured
    // and 0 to 0 keeps the current year's defaults.
    if (NumeroPedidoWebConfirmacionDesde != 0 || NumeroPedidoWebConfirmacionHasta != 0) {
        DesdeRegistro->SetText(QString::number(NumeroPedidoWebConfirmacionDesde));
        HastaRegistro->SetText(QString::number(NumeroPedidoWebConfirmacionHasta));
        DesdeCliente->SetText(QString::number(ClientePedidoWebConfirmacionDesde));
        HastaCliente->SetText(QString::number(ClientePedidoWebConfirmacionHasta));
        // Unlike the defaults above, the caller's dates are written by DateToStr.
        DesdeFecha->SetText(DateToStr(TDateTime::FromQDate(FechaPedidoWebConfirmacionDesde)));
        HastaFecha->SetText(DateToStr(TDateTime::FromQDate(FechaPedidoWebConfirmacionHasta)));
        // Set back so that the ranges serve one opening; the test above is then false for the next
        // one.
        NumeroPedidoWebConfirmacionDesde = 0;
        NumeroPedidoWebConfirmacionHasta = 0;
    }
    if (ImpresionDirectaListado) {
        // pbListarClick reads this box to choose between preview and printing, so it has to be
        // cleared before the call. The form closes afterwards even if the run was refused.
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

QString TfPEDILCNW::FormatoElegido() const
{
    return EditFormatoImpreso->Elegido();
}

bool TfPEDILCNW::ValidarRangosConfirmacionWeb()
{
    // Calls the same check, with the same kind of arguments, as the order confirmation form, so a
    // change in it affects both.
    return qvn::ValidarRangosConfirmacion(FormatoElegido(), Rangos());
}

TRangosConfirmacion TfPEDILCNW::Rangos() const
{
    // Initialised by position: the order must match the fields of TRangosConfirmacion. As all six
    // are texts, swapping two of them would still compile and would silently mix up the ranges.
    return {DesdeRegistro->Text(), HastaRegistro->Text(), DesdeCliente->Text(),
            HastaCliente->Text(),  DesdeFecha->Text(),    HastaFecha->Text()};
}

void TfPEDILCNW::pbListarClick(TComponent *)
{
    // The test for a run in progress comes before validation, so a repeated click does nothing.
    if (Listando() || !ValidarRangosConfirmacionWeb())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));

    // The print settings are shared variables and are filled before the engine is created, so it
    // finds this run's values from the start.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    // Owned by the unique_ptr alone. It is declared before the filler, which uses its tables, and
    // so outlives it.
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // If the header table fails, the line table is not attempted; either failure ends the run with
    // nothing printed, and the locals release what was set up.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraCabeceraConfirmacionWeb(), SesionAplicacion.CodigoUsuario) ||
        !CreacionTablaOK(*motor->LTemporal, EstructuraLineasConfirmacionWeb(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = FImpresoraIncondicional;
    // Both settings start from NumeroRegistro, which ties lines to their basket; Linea and
    // LineaMemo then give the order within it.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroRegistro;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroRegistro"));

    // Has to precede Rellenar, whose Cancelado callback reads this flag; an old cancellation would
    // otherwise carry over.
    ListadoCancelado = false;
    TConfirmacionPedidoWeb confirmacion(*motor->Temporal, *motor->LTemporal, ListarConfirmacionesValoradas->Checked());
    confirmacion.Cancelado = [] { return ListadoCancelado; };
    confirmacion.Rellenar(Rangos());
    motor->ImprimirDocumento();
}

// Ends the direct mode with the form. FormCreate and pbListarClick both read the flag, so it
// cannot be cleared earlier without losing it for the engine.
void TfPEDILCNW::AlCerrar()
{
    ImpresionDirectaListado = false;
}

} // namespace qvn
