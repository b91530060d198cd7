/*
 * Turns the ranges typed in a window into a printed run of purchase invoices. The constructor
 * builds the controls and hooks FormCreate, which proposes the current year and takes over ranges
 * an opener left in the unit variables. The button has Seleccion check and convert the edits; then
 * a print engine is created, and a filler bound to its two tables writes the invoices from inside
 * Imprimir. The closing function makes this form and two sibling queries available by name.
 */
#include "Ccomlfac.h"

#include "Ccomcrec.h"
#include "Ccomdped.h"
#include "DocumentoFacturaCompra.h"

#include <genew/data/FuncionesValores.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

const TMetaClass &TfCCOMLFAC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCCOMLFAC"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCCOMLFAC::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCCOMLFAC::pbListarClick);
    return meta;
}

TfCCOMLFAC::TfCCOMLFAC(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fCCOMLFAC"))
{
    SetCaption(QStringLiteral("Listado de Facturas de Compras"));
    SetClientSize(480, 260);
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 300,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    QWidget *panel = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alClient);
    // The position returned after the three range rows places the checkbox, 8 units further down,
    // so adding a row here moves the checkbox along with it.
    const int abajo = CrearRangos(panel, 460,
                                  {
                                      {"Proveedor", "Proveedor", &DesdeProveedor, &HastaProveedor, 9},
                                      {"Factura", "Factura", &DesdeFactura, &HastaFactura, 60},
                                      {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                                  });
    DesdeProveedor->SetText(QStringLiteral("0"));
    HastaProveedor->SetText(QStringLiteral("999999999"));
    HastaFactura->SetText(QStringLiteral("zzzzzzzzzz"));
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, abajo + 8, 200, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCCOMLFAC::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos(QStringLiteral("Factura Proveedor"), {}, {});
    // The year is cut to two digits and padded: 2005 % 100 is 5, which becomes "05", so the range
    // reads 1/1/05 to 31/12/05.
    const QString anio = QString::number(Clock::Today().year() % 100).rightJustified(2, u'0');
    DesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    // The defaults stay only when both invoice numbers are empty. With just one of them set, all
    // six edits are overwritten, the other number then becoming an empty text.
    if (NumeroFacturaCompraDesde.isEmpty() && NumeroFacturaCompraHasta.isEmpty())
        return;
    DesdeFactura->SetText(NumeroFacturaCompraDesde);
    HastaFactura->SetText(NumeroFacturaCompraHasta);
    DesdeProveedor->SetText(QString::number(ProveedorFacturaCompraDesde));
    HastaProveedor->SetText(QString::number(ProveedorFacturaCompraHasta));
    DesdeFecha->SetText(FechaFacturaCompraDesde.toString(QStringLiteral("dd/MM/yyyy")));
    HastaFecha->SetText(FechaFacturaCompraHasta.toString(QStringLiteral("dd/MM/yyyy")));
    // Clearing the numbers makes the opener's ranges serve once: the next opening stops at the
    // test above, so the supplier and date variables may keep old values without being read.
    NumeroFacturaCompraDesde.clear();
    NumeroFacturaCompraHasta.clear();
}

// The checks stop at the first failure and run before any assignment, so on false the caller's
// structure is untouched. The invoice numbers are free text and go through unchecked.
bool TfCCOMLFAC::Seleccion(TSeleccionFacturasCompra &s) const
{
    if (!EsEnteroValido(DesdeProveedor->Text(), QStringLiteral("Desde Proveedor")) ||
        !EsEnteroValido(HastaProveedor->Text(), QStringLiteral("Hasta Proveedor")) ||
        !EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) ||
        !EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")))
        return false;
    s.DesdeProveedor = DesdeProveedor->Text().trimmed().toLongLong();
    s.HastaProveedor = HastaProveedor->Text().trimmed().toLongLong();
    s.DesdeFactura = DesdeFactura->Text();
    s.HastaFactura = HastaFactura->Text();
    s.DesdeFecha = TextoAFechaHora(DesdeFecha->Text()).ToQDate();
    s.HastaFecha = TextoAFechaHora(HastaFecha->Text()).ToQDate();
    return true;
}

void TfCCOMLFAC::pbListarClick(TComponent *)
{
    TSeleccionFacturasCompra seleccion;
    // A press while a listing is already running is dropped before the ranges are even checked, so
    // it gives no warning.
    if (Listando() || !Seleccion(seleccion))
        return;
    // Kept as a named local so that it lasts until the function returns, including the early
    // return when there is no engine.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    const std::unique_ptr<TfGENELIMP> motor =
        MotorImpresion(EstructuraCabeceraFacturaCompra(), EstructuraLineasFacturaCompra(),
                       QStringLiteral("CodigoProveedor;NumeroFactura"), FImpresoraIncondicional);
    if (!motor)
        return;
    // The filler works on tables owned by the engine. Declared after it, the filler is destroyed
    // first and never outlives them.
    TDocumentoFacturaCompra documento(*motor->Temporal, *motor->LTemporal);
    // The flag is read again at each call, so a cancellation made while the invoices are being
    // filled is seen.
    documento.Cancelado = [] { return ListadoCancelado; };
    Imprimir(*motor, [&] { documento.Rellenar(seleccion); });
}

void RegistrarListadosCompras()
{
    RegistrarClaseForm(QStringLiteral("fCCOMLFAC"), ClaseForm<TfCCOMLFAC>());
    RegistrarClaseForm(QStringLiteral("fCCOMDPED"), ClaseForm<TfCCOMDPED>());
    RegistrarClaseForm(QStringLiteral("fCCOMCREC"), ClaseForm<TfCCOMCREC>());
}

} // namespace qvn
