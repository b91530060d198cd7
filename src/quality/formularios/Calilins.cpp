/*
 * Prints inspection reports through an engine with a header and a line table. The range controls
 * and their checks come from the base form, so this class adds the captions, the formats of its
 * two kinds of report and the printing. FormCreate takes the opener's parameters, and
 * pbListarClick links the tables, has them filled and prints unless cancelled.
 */
#include "Calilins.h"

#include <quality/ParametrosListadosCalidad.h>

#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/rtl/Decimal.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

const TMetaClass &TfCALILINS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALILINS"), &TFormListadoCalidad::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCALILINS::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCALILINS::pbListarClick);
    return meta;
}

TfCALILINS::TfCALILINS(TComponent *AOwner)
    : TFormListadoCalidad(AOwner, QStringLiteral("fCALILINS"),
                          {"InspeccionRecepcion", "Informe de Recepción", "Inspeccion Recepcion", "InspeccionOF",
                           "Informe de OF / OT", "Inspeccion OF"})
{
    SetCaption(QStringLiteral("Listado de Informes de Inspección"));
    SetClientSize(440, 270);
    ColocarVisualizacionPrevia(146);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILINS::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The opener must have written these five before it creates the form, since they are read just
    // once, here.
    TomarParametros(TipoInspeccion, InformeInspeccionDesde, InformeInspeccionHasta, DocumentoInspeccionDesde,
                    DocumentoInspeccionHasta);
}

void TfCALILINS::pbListarClick(TComponent *)
{
    if (Listando() || !RangosCorrectos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraInspecciones(), EstructuraLineasInspecciones());
    if (!motor)
        return;
    // NumeroInforme leads the index because it is also the link to the header; the other two
    // fields order the lines within a report.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroInforme;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroInforme"));
    ListadoCancelado = false;
    RellenarListadoInspecciones(
        *motor->Temporal, *motor->LTemporal, Rangos(),
        [](const QString &Articulo) {
            // Passing the stock lookup in as a function keeps the filler independent of the
            // warehouse module. Without that module, or for a line with no article, the stock
            // counts as 0.
            return MDAlmacen && !Articulo.isEmpty() ? MDAlmacen->StockArticulo(Articulo).ToDouble() : 0.0;
        },
        [] { return ListadoCancelado; });
    if (!ListadoCancelado)
        motor->ImprimirDocumento();
}

} // namespace qvn
