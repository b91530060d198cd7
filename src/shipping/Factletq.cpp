/*
 * Prints the shipping labels of packing lists for a range of delivery notes, by container,
 * packaging or article. FormCreate loads the "Etiqueta Envio" formats and, when a range was
 * preset, copies the preset option flags onto the radio buttons. Listado reads those buttons back
 * as a mode, creates the engine's temporary table and lets Imprimir run the generator that fills
 * it. The presets are globals, so a caller must set them before the form is created.
 */
#include "Factletq.h"

#include "EtiquetasEnvio.h"

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

int AlbaranDesdeEtiquetasEmpaque = 0;
int AlbaranHastaEtiquetasEmpaque = 0;
// These three flags mirror the three radio buttons, so a caller sets one and clears the other two.
bool PorContenedorEtiquetasEmpaque = false;
bool PorEnvaseEtiquetasEmpaque = false;
bool PorArticuloEtiquetasEmpaque = false;

const TMetaClass &TfFACTLETQ::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTLETQ"), &TFormListadoEtiquetas::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfFACTLETQ::FormCreate);
    return meta;
}

TfFACTLETQ::TfFACTLETQ(TComponent *AOwner) : TFormListadoEtiquetas(AOwner, QStringLiteral("fFACTLETQ"), 230)
{
    SetCaption(QStringLiteral("Listado de Etiquetas de Envío de Lista de Empaque"));
    SetClientSize(440, 300);
    auto *grupo = Add<TGroupBox>(PanelParametros, QStringLiteral("GroupBoxOpciones"), TBounds{8, PiePanel + 4, 260, 96},
                                 [](TGroupBox &g) { g.SetCaption(QStringLiteral("Opciones")); });
    const auto opcion = [&](const char *Nombre, const char *Titulo, int Fila) {
        return Add<TRadioButton>(grupo, QString::fromLatin1(Nombre), TBounds{10, 22 + Fila * 23, 160, 19},
                                 [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Titulo)); });
    };
    PorContenedor = opcion("PorContenedor", "Por Contenedor", 0);
    PorEnvase = opcion("PorEnvase", "Por Envase", 1);
    PorArticulo = opcion("PorArticulo", "Por Articulo", 2);
    // The default for a form opened without a preset range.
    PorContenedor->SetChecked(true);
    CrearVisualizacionPrevia(PiePanel + 108);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLETQ::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos({}, {QStringLiteral("Etiqueta Envio")}, {});
    // The flags count only when PrepararRangos reports true; otherwise the constructor's choice of
    // PorContenedor stands.
    if (PrepararRangos(AlbaranDesdeEtiquetasEmpaque, AlbaranHastaEtiquetasEmpaque)) {
        PorContenedor->SetChecked(PorContenedorEtiquetasEmpaque);
        PorEnvase->SetChecked(PorEnvaseEtiquetasEmpaque);
        PorArticulo->SetChecked(PorArticuloEtiquetasEmpaque);
    }
}

void TfFACTLETQ::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // If the table cannot be created the listing ends before anything is generated or printed.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraEtiquetasEmpaque(), SesionAplicacion.CodigoUsuario))
        return;
    // PorEnvase is tested first, then PorArticulo; PorContenedor covers whatever remains.
    const TModoEtiquetasEmpaque modo = PorEnvase->Checked()     ? TModoEtiquetasEmpaque::PorEnvase
                                       : PorArticulo->Checked() ? TModoEtiquetasEmpaque::PorArticulo
                                                                : TModoEtiquetasEmpaque::PorContenedor;
    Imprimir(*motor, [&] {
        GenerarEtiquetasEmpaque(*motor->Temporal, Rangos(), modo, [] {
            // Lets the form react while labels are generated; without it a cancel click would wait
            // until the end.
            QApplication::processEvents();
            return ListadoCancelado;
        });
    });
}

} // namespace qvn
