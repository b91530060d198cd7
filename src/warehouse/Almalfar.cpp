/*
 * Prints the article sheets of a range of codes, either on the user's click or at once when
 * another form has asked for it. FormCreate loads the formats, takes over the range left in the
 * shared variables and, for a direct print, runs the listing and closes the form. pbListarClick
 * links the engine's line table to its header table before both are filled, then prints. AlCerrar
 * clears the shared direct-print flag.
 */
#include "Almalfar.h"

#include "FichasArticulo.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfALMALFAR::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfALMALFAR"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfALMALFAR::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfALMALFAR::pbListarClick);
    return meta;
}

TfALMALFAR::TfALMALFAR(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fALMALFAR"), QStringLiteral("Ficha Articulo"))
{
    SetCaption(QStringLiteral("Listado de Fichas de Artículos"));
    SetClientSize(440, 200);
    EtiquetaParametro("LabelDesde", "Desde", {140, 40, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 40, 140, 17});
    EtiquetaParametro("LabelArticulo", "Artículo", {8, 62, 130, 17});
    const auto rango = [this](const char *Nombre, int x, const QString &Texto) {
        return Add<TEdit>(PanelParametros, QString::fromLatin1(Nombre), TBounds{x, 58, 140, 23}, [&](TEdit &e) {
            e.SetMaxLength(30);
            e.SetText(Texto);
        });
    };
    EditDesdeArticulo = rango("EditDesdeArticulo", 140, {});
    EditHastaArticulo = rango("EditHastaArticulo", 290, QString(30, u'z'));
    ColocarVisualizacionPrevia(94);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfALMALFAR::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // One bound set is enough for both to replace the defaults; with both empty the form keeps its
    // range from the empty code to thirty 'z'.
    if (!ArticuloFichaDesde.isEmpty() || !ArticuloFichaHasta.isEmpty()) {
        EditDesdeArticulo->SetText(ArticuloFichaDesde);
        EditHastaArticulo->SetText(ArticuloFichaHasta);
    }
    // This comes after the formats and the range are loaded, since the click reads both. Close
    // follows even when the listing returned early.
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

void TfALMALFAR::pbListarClick(TComponent *)
{
    if (Listando())
        return;
    const QString formato = FormatoDefinido();
    if (formato.isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor = MotorImpresion(formato, EstructuraCabeceraFichaArticulo(GetArchivoCfgInstalacion().Texto),
                                      EstructuraLineasFichaArticulo());
    if (!motor)
        return;
    // The lines are indexed by article first and tied to the header's Codigo, so a sheet sees just
    // its own article's lines, ordered by Linea and LineaMemo.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("CodigoArticulo;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("Codigo"));
    ListadoCancelado = false;
    RellenarFichasArticulo(*motor->Temporal, *motor->LTemporal, EditDesdeArticulo->Text(), EditHastaArticulo->Text(),
                           [] { return ListadoCancelado; });
    motor->ImprimirDocumento();
}

void TfALMALFAR::AlCerrar()
{
    // The flag outlives the form; left on, the next opening would print and close by itself.
    ImpresionDirectaListado = false;
}

} // namespace qvn
