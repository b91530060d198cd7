/*
 * Prints packing-list documents for the delivery notes that match ranges of note, customer and
 * date. FormCreate loads the "Lista Empaque" formats and, for a preset call, replaces the range
 * boxes with the preset globals. Listado builds an engine with a header table and a lines table,
 * wraps both in a TDocumentoListaEmpaque and fills them from inside Imprimir. Grouping by note
 * line and the linear format exclude each other, which the click handler enforces.
 */
#include "Factlpaq.h"

#include "DocumentoListaEmpaque.h"

#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfFACTLPAQ::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTLPAQ"), &TFormListadoEtiquetas::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTLPAQ::FormCreate)
            .Method(QStringLiteral("AgruparPorLineaAlbaranClick"), &TfFACTLPAQ::AgruparPorLineaAlbaranClick);
    return meta;
}

TfFACTLPAQ::TfFACTLPAQ(TComponent *AOwner) : TFormListadoEtiquetas(AOwner, QStringLiteral("fFACTLPAQ"), 230)
{
    SetCaption(QStringLiteral("Listado de Lista de Empaque"));
    SetClientSize(440, 330);
    Add<TLabel>(PanelParametros, QStringLiteral("LabelFactura"), TBounds{8, PiePanel + 2, 140, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Factura")); });
    // Each tuple holds the address of a member pointer, so the assignment in the loop sets
    // DesdeFactura and HastaFactura themselves. They must be assigned before the SetText calls
    // below.
    for (auto [campo, x, nombre] :
         {std::tuple{&DesdeFactura, 150, "DesdeFactura"}, std::tuple{&HastaFactura, 250, "HastaFactura"}})
        *campo = Add<TEdit>(PanelParametros, QString::fromLatin1(nombre), TBounds{x, PiePanel, 90, 21}, [](TEdit &e) {
            // Nine characters is the width of the upper default, 999999999.
            e.SetMaxLength(9);
            e.setAlignment(Qt::AlignRight);
        });
    DesdeFactura->SetText(QStringLiteral("0"));
    HastaFactura->SetText(QStringLiteral("999999999"));
    const auto casilla = [&](const char *Nombre, const char *Titulo, int Y) {
        return Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{8, Y, 260, 17},
                              [&](TCheckBox &c) { c.SetCaption(QString::fromUtf8(Titulo)); });
    };
    AgruparPorLineaAlbaran = casilla("AgruparPorLineaAlbaran", "Agrupar Por Línea de Albarán", PiePanel + 34);
    EnFormatoLineal = casilla("EnFormatoLineal", "En Formato Lineal", PiePanel + 56);
    AgruparPorLineaAlbaran->SetChecked(true);
    // Matches the initial state, where grouping is checked; the handler enables this box once
    // grouping is cleared.
    EnFormatoLineal->SetEnabled(false);
    AgruparPorLineaAlbaran->SetOnClick([this](TComponent *Sender) { AgruparPorLineaAlbaranClick(Sender); });
    CrearVisualizacionPrevia(PiePanel + 84);
    VisualizacionPrevia->SetChecked(true);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLPAQ::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos(QStringLiteral("Lista Empaque"), {}, {});
    if (PrepararRangos(AlbaranDesdeListaEmpaque, AlbaranHastaListaEmpaque)) {
        // The range boxes hold text, so preset dates are written in the same regional format as a
        // typed date.
        const auto fecha = [](const QDate &Valor) { return DateToStr(TDateTime::FromQDate(Valor)); };
        DesdeFactura->SetText(QString::number(FacturaDesdeListaEmpaque));
        HastaFactura->SetText(QString::number(FacturaHastaListaEmpaque));
        DesdeCliente->SetText(QString::number(ClienteDesdeListaEmpaque));
        HastaCliente->SetText(QString::number(ClienteHastaListaEmpaque));
        DesdeFecha->SetText(fecha(FechaDesdeListaEmpaque));
        HastaFecha->SetText(fecha(FechaHastaListaEmpaque));
    }
    if (ImpresionDirectaListado) {
        // A direct listing goes to print without preview, so the default set in the constructor is
        // undone before pbListarClick reads it.
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

void TfFACTLPAQ::AgruparPorLineaAlbaranClick(TComponent *)
{
    // Cleared as well as disabled, because Listado reads the check mark and not whether the box is
    // enabled.
    if (AgruparPorLineaAlbaran->Checked())
        EnFormatoLineal->SetChecked(false);
    EnFormatoLineal->SetEnabled(!AgruparPorLineaAlbaran->Checked());
}

void TfFACTLPAQ::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    const std::unique_ptr<TfGENELIMP> motor =
        MotorImpresion(EstructuraCabeceraListaEmpaque(), EstructuraLineasListaEmpaque(),
                       QStringLiteral("NumeroAlbaran"), ImpresoraIncondicional());
    // No engine means no tables to fill, so nothing is printed.
    if (!motor)
        return;
    TDocumentoListaEmpaque documento(*motor->Temporal, *motor->LTemporal, AgruparPorLineaAlbaran->Checked(),
                                     EnFormatoLineal->Checked());
    // Handed over as a callback so the document can test the current value of the flag while it
    // fills, not the value at the start.
    documento.Cancelado = [] { return ListadoCancelado; };
    Imprimir(*motor, [&] {
        // The notes are selected inside the callback, so the query runs only once Imprimir calls
        // for the data.
        documento.Rellenar(AlbaranesListaEmpaque(DesdeAlbaran->Text(), HastaAlbaran->Text(), DesdeCliente->Text(),
                                                 HastaCliente->Text(), DesdeFecha->Text(), HastaFecha->Text()));
    });
}

void TfFACTLPAQ::AlCerrar()
{
    // Resets the global shared with the shipping-label form, so the next one opened waits for the
    // user.
    ImpresionDirectaListado = false;
}

} // namespace qvn
