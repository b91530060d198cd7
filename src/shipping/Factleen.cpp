/*
 * Builds the form that prints shipping labels for a range of delivery notes. The constructor lays
 * out the four counting options, and FormCreate then configures the form, loads the "Envio"
 * formats and fills the ranges. Listado turns the chosen option into a mode, creates the temporary
 * table in a print engine and hands Imprimir a callback that fills it. With
 * ImpresionDirectaListado set, creation itself runs the listing and closes the form, so formats
 * and ranges must be loaded before that point.
 */
#include "Factleen.h"

#include "EtiquetasEnvio.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

int AlbaranDesdeEtiquetasEnvio = 0;
int AlbaranHastaEtiquetasEnvio = 0;

const TMetaClass &TfFACTLEEN::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTLEEN"), &TFormListadoEtiquetas::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTLEEN::FormCreate)
            .Method(QStringLiteral("PorBultosAlbaranClick"), &TfFACTLEEN::PorBultosAlbaranClick);
    return meta;
}

TfFACTLEEN::TfFACTLEEN(TComponent *AOwner) : TFormListadoEtiquetas(AOwner, QStringLiteral("fFACTLEEN"), 260)
{
    SetCaption(QStringLiteral("Listado de Etiquetas de Envío"));
    SetClientSize(440, 330);
    const int y = PiePanel;
    auto *grupo =
        Add<TGroupBox>(PanelParametros, QStringLiteral("GroupBoxCantidadEtiquetas"), TBounds{8, y + 4, 260, 120},
                       [](TGroupBox &g) { g.SetCaption(QStringLiteral("Cantidad de Etiquetas")); });
    // All four options share one click handler, so choosing any of them re-evaluates the quantity
    // box. Rows are 23 pixels apart: row 3 lands at 22 + 3 * 23 = 91, level with the quantity box
    // at 90.
    const auto opcion = [&](const char *Nombre, const char *Titulo, int Fila) {
        return Add<TRadioButton>(grupo, QString::fromLatin1(Nombre), TBounds{10, 22 + Fila * 23, 160, 19},
                                 [&](TRadioButton &r) {
                                     r.SetCaption(QString::fromUtf8(Titulo));
                                     r.SetOnClick([this](TComponent *Sender) { PorBultosAlbaranClick(Sender); });
                                 });
    };
    PorBultosAlbaran = opcion("PorBultosAlbaran", "Por Bultos Albarán", 0);
    PorBultosLinea = opcion("PorBultosLinea", "Por Bultos Línea", 1);
    PorCantidad = opcion("PorCantidad", "Por Cantidad", 2);
    PorCantidadFija = opcion("PorCantidadFija", "Por Cantidad Fija", 3);
    PorBultosAlbaran->SetChecked(true);
    CantidadEtiquetas = Add<TEdit>(grupo, QStringLiteral("CantidadEtiquetas"), TBounds{176, 90, 70, 21}, [](TEdit &e) {
        e.SetText(QStringLiteral("1"));
        e.setAlignment(Qt::AlignRight);
        // Starts disabled because the option checked above is PorBultosAlbaran; the box is enabled
        // only while PorCantidadFija is checked.
        e.SetEnabled(false);
    });
    CrearVisualizacionPrevia(y + 132);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLEEN::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos({}, {QStringLiteral("Envio")}, {});
    PrepararRangos(AlbaranDesdeEtiquetasEnvio, AlbaranHastaEtiquetasEnvio);
    // Comes last because pbListarClick works on the formats and ranges loaded above.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

void TfFACTLEEN::PorBultosAlbaranClick(TComponent *)
{
    CantidadEtiquetas->SetEnabled(PorCantidadFija->Checked());
}

bool TfFACTLEEN::ParametrosCorrectos()
{
    return TFormListadoEtiquetas::ParametrosCorrectos({{CantidadEtiquetas, "Cantidad de Etiquetas"}});
}

void TfFACTLEEN::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // Without its temporary table there is nothing to fill, so the listing ends here and the
    // unique_ptr frees the engine.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraEtiquetasEnvio(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = ImpresoraIncondicional();
    // PorBultosAlbaran is the fallback of the chain, used when none of the other three is checked.
    const TModoEtiquetasEnvio modo = PorBultosLinea->Checked()    ? TModoEtiquetasEnvio::PorBultosLinea
                                     : PorCantidad->Checked()     ? TModoEtiquetasEnvio::PorCantidad
                                     : PorCantidadFija->Checked() ? TModoEtiquetasEnvio::PorCantidadFija
                                                                  : TModoEtiquetasEnvio::PorBultosAlbaran;
    Imprimir(*motor, [&] {
        GenerarEtiquetasEnvio(*motor->Temporal, Rangos(), modo, CantidadEtiquetas->Text(), FormatoElegido(), [] {
            // Pending events are handled on each call so that a click on cancel can set
            // ListadoCancelado, which is then returned to the generator.
            QApplication::processEvents();
            return ListadoCancelado;
        });
    });
}

void TfFACTLEEN::AlCerrar()
{
    // The flag is a global that the packing-list form reads too; left set, the next form opened
    // would print at once.
    ImpresionDirectaListado = false;
}

} // namespace qvn
