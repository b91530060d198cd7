/*
 * Builds the parameter panel of the control range listing and turns its contents into a selection
 * for the filler. FormCreate loads the formats and replaces the default code range with the one an
 * opener left in the shared parameters. pbListarClick obtains an engine with a header and a line
 * table, links the two, copies the controls into TSeleccionGamas, has both tables filled and
 * prints them.
 */
#include "Calilgam.h"

#include <quality/ListadoGamas.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfCALILGAM::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALILGAM"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCALILGAM::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCALILGAM::pbListarClick);
    return meta;
}

TfCALILGAM::TfCALILGAM(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fCALILGAM"), QStringLiteral("Gama Control"))
{
    SetCaption(QStringLiteral("Listado de Gamas de Control"));
    SetClientSize(440, 380);
    EtiquetaParametro("LabelDesde", "Desde", {140, 40, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 40, 140, 17});
    EtiquetaParametro("LabelGama", "Desde Gama", {8, 62, 130, 17});
    DesdeGama = EditParametro("DesdeGama", {140, 58, 140, 23}, 20, {});
    HastaGama = EditParametro("HastaGama", {290, 58, 140, 23}, 20, DocumentoHastaTodos());
    EtiquetaParametro("LabelArticulo", "Desde Artículo", {8, 88, 130, 17});
    DesdeArticulo = EditParametro("DesdeArticulo", {140, 84, 140, 23}, 30, {});
    HastaArticulo = EditParametro("HastaArticulo", {290, 84, 140, 23}, 30, {});
    int y = 116;
    // Each call uses the current y and then adds 20, so the boxes stand at 116, 136 and 156, the
    // memo starts at 176 and the preview is placed at 276.
    const auto opcion = [this, &y](const char *Nombre, const char *Texto, bool Marcada) {
        auto *c = Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{8, y, 420, 17},
                                 [Texto, Marcada](TCheckBox &c) {
                                     c.SetCaption(QString::fromUtf8(Texto));
                                     c.SetChecked(Marcada);
                                 });
        y += 20;
        return c;
    };
    IncorporarDescripcionAmpliada =
        opcion("IncorporarDescripcionAmpliada", "Incorporar Descripción Ampliada en Descripción", true);
    pbAgruparPorArticulo =
        opcion("pbAgruparPorArticulo", "Agrupar las Gamas de Control de cada Artículo en un Documento", true);
    pbImprimirGamasDocumentos =
        opcion("pbImprimirGamasDocumentos", "Imprimir las Gamas de Control de los Documentos seleccionados:", false);
    pbImprimirGamasDocumentos->SetOnClick([this](TComponent *Sender) { pbImprimirGamasDocumentosClick(Sender); });
    // Starts disabled to agree with the unchecked box above it; the click handler keeps the two in
    // step from then on.
    NumerosDocumento = Add<TMemo>(PanelParametros, QStringLiteral("NumerosDocumento"), TBounds{8, y, 420, 90},
                                  [](TMemo &m) { m.setEnabled(false); });
    ColocarVisualizacionPrevia(y + 100);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILGAM::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // With both parameters empty the defaults set in the constructor stay. One filled end is
    // enough to replace both edits, so an empty upper end then overwrites its default too.
    if (GamaControlDesde.isEmpty() && GamaControlHasta.isEmpty())
        return;
    DesdeGama->SetText(GamaControlDesde);
    HastaGama->SetText(GamaControlHasta);
    // Cleared once used, so that a later opening without parameters shows the defaults again
    // instead of this range.
    GamaControlDesde.clear();
    GamaControlHasta.clear();
}

void TfCALILGAM::pbImprimirGamasDocumentosClick(TComponent *)
{
    // Disabling keeps the typed lines; pbListarClick ignores them while the box is unchecked.
    NumerosDocumento->setEnabled(pbImprimirGamasDocumentos->Checked());
}

void TfCALILGAM::pbListarClick(TComponent *)
{
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraGamas(), EstructuraLineasGamas());
    if (!motor)
        return;
    // Prefijo ties the lines to their header record, so it leads the index as well as being the
    // master field; Linea and LineaMemo then order the lines within one header.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("Prefijo;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("Prefijo"));
    ListadoCancelado = false;
    TSeleccionGamas seleccion;
    seleccion.DesdeGama = DesdeGama->Text();
    seleccion.HastaGama = HastaGama->Text();
    seleccion.DesdeArticulo = DesdeArticulo->Text();
    seleccion.HastaArticulo = HastaArticulo->Text();
    seleccion.DescripcionAmpliada = IncorporarDescripcionAmpliada->Checked();
    seleccion.AgruparPorArticulo = pbAgruparPorArticulo->Checked();
    // One operation per memo line, trimmed and with blank lines dropped: the lines " 120 ", "" and
    // "121" give "120" and "121". With the box unchecked the list stays empty.
    if (pbImprimirGamasDocumentos->Checked())
        for (const QString &linea : NumerosDocumento->Lines())
            if (!linea.trimmed().isEmpty())
                seleccion.Operaciones << linea.trimmed();
    RellenarListadoGamas(*motor->Temporal, *motor->LTemporal, seleccion);
    motor->ImprimirDocumento();
}

} // namespace qvn
