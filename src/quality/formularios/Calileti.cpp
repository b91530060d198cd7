/*
 * Builds the parameter panel of the inspection label listing and drives its printing. The
 * constructor creates the controls and leaves the rest to the creation event, where FormCreate
 * takes over the ranges an opener has written. pbListarClick validates the input, asks for a print
 * engine with the label structure, fills its temporary table and prints it. ListadoCancelado links
 * the steps: the filler polls it and the print step is skipped once it is set.
 */
#include "Calileti.h"

#include <quality/ParametrosListadosCalidad.h>

#include <genew/data/FuncionesValores.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfCALILETI::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALILETI"), &TFormListadoCalidad::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfCALILETI::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfCALILETI::pbListarClick);
    return meta;
}

TfCALILETI::TfCALILETI(TComponent *AOwner)
    : TFormListadoCalidad(AOwner, QStringLiteral("fCALILETI"),
                          {"EtiquetaInspeccionRecepcion", "Etiqueta de Recepción", "Etiqueta Recepcion",
                           "EtiquetaInspeccionOF", "Etiqueta de OF", "Etiqueta Operacion"})
{
    SetCaption(QStringLiteral("Listado de Etiquetas de Inspecciones"));
    SetClientSize(440, 330);
    EtiquetaParametro("LabelNumeroCopias", "Nº Copias", {8, 140, 130, 17});
    NumeroCopias =
        Add<TComboBox>(PanelParametros, QStringLiteral("NumeroCopias"), TBounds{140, 136, 140, 23}, [](TComboBox &c) {
            // An editable combo lets the user type a number of copies besides the two entries
            // offered, which is why ParametrosCorrectos has to validate the text.
            c.SetStyle(TComboBoxStyle::csDropDown);
            c.SetItems({QStringLiteral("1"), QStringLiteral("Por Cantidad")});
            c.SetText(QStringLiteral("1"));
        });
    EtiquetaParametro("LabelOpciones", "Opciones", {8, 166, 130, 17});
    int y = 166;
    // Captures y by reference so that each check box moves the next one down 20: the four stand at
    // 166, 186, 206 and 226, y ends at 246 and the preview is placed at 252.
    const auto opcion = [this, &y](const char *Nombre, const char *Texto) {
        auto *c = Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{140, y, 290, 17},
                                 [Texto](TCheckBox &c) {
                                     c.SetCaption(QString::fromUtf8(Texto));
                                     c.SetChecked(true);
                                 });
        y += 20;
        return c;
    };
    ListarPiezasBuenas = opcion("ListarPiezasBuenas", "Listar Etiquetas de Piezas Buenas");
    ListarPiezasDefectuosas = opcion("ListarPiezasDefectuosas", "Listar Etiquetas de Piezas Defectuosas");
    ListarPiezasRecuperables = opcion("ListarPiezasRecuperables", "Listar Etiquetas de Piezas Recuperables");
    ListarPiezasRetenidas = opcion("ListarPiezasRetenidas", "Listar Etiquetas de Piezas Retenidas");
    ColocarVisualizacionPrevia(y + 6);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILETI::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    TomarParametros(TipoEtiquetaInspeccion, EtiquetaInformeDesde, EtiquetaInformeHasta, EtiquetaDocumentoDesde,
                    EtiquetaDocumentoHasta);
}

bool TfCALILETI::ParametrosCorrectos()
{
    // Both results are stored before they are combined; joining the calls directly with && would
    // skip the check of the copies whenever a range is wrong.
    const bool rangos = RangosCorrectos();
    const bool copias = NumeroCopias->Text() == u"Por Cantidad" ||
                        EsEnteroValido(NumeroCopias->Text(), QStringLiteral("Numero Copias"));
    return rangos && copias;
}

void TfCALILETI::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosCorrectos())
        return;
    // Needs a name to live until the method returns, by whichever path; an unnamed temporary would
    // end on this line.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraEtiquetasInspeccion(), {});
    if (!motor)
        return;
    // Reset before filling, because a cancelled earlier run would otherwise stop this one at once.
    // The lambda given to the filler captures nothing and so reads the live flag, not a copy.
    ListadoCancelado = false;
    TOpcionesEtiquetas opciones;
    opciones.Buenas = ListarPiezasBuenas->Checked();
    opciones.Defectuosas = ListarPiezasDefectuosas->Checked();
    opciones.Recuperables = ListarPiezasRecuperables->Checked();
    opciones.Retenidas = ListarPiezasRetenidas->Checked();
    opciones.NumeroCopias = NumeroCopias->Text().trimmed();
    RellenarEtiquetasInspeccion(*motor->Temporal, Rangos(), opciones, [] { return ListadoCancelado; });
    if (!ListadoCancelado)
        motor->ImprimirDocumento();
}

} // namespace qvn
