/*
 * Prints transport labels for a range of codes, with a choice of send date, label count and
 * copies. FormCreate proposes today's date, or takes codes and date from the presets left by a
 * caller. A click runs ParametrosValidos and then Listado, which builds the selection, has
 * RellenarEtiquetasOdette fill the single table of the print engine and prints if rows came out.
 */
#include "Odetleti.h"

#include "ListadoEtiquetasOdette.h"

#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QLineEdit>

namespace qvn {

const TMetaClass &TfODETLETI::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETLETI"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETLETI::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfODETLETI::pbListarClick);
    return meta;
}

TfODETLETI::TfODETLETI(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fODETLETI"), QStringLiteral("Etiqueta ODETTE"))
{
    SetCaption(QStringLiteral("Listado de Etiquetas ODETTE"));
    SetClientSize(460, 280);
    EtiquetaParametro("LabelDesdeCodigo", "Desde Código", {8, 62, 130, 17});
    DesdeCodigo = EditParametro("DesdeCodigo", {140, 58, 130, 23}, 20, {});
    EtiquetaParametro("LabelHastaCodigo", "Hasta", {280, 62, 40, 17});
    HastaCodigo = EditParametro("HastaCodigo", {320, 58, 130, 23}, 20, TSeleccionEtiquetasOdette().Hasta);
    EtiquetaParametro("LabelFechaEnvio", "Fecha de Envío", {8, 88, 130, 17});
    FechaEnvio =
        Add<TComboBox>(PanelParametros, QStringLiteral("FechaEnvio"), TBounds{140, 84, 130, 23}, [](TComboBox &c) {
            // The style is set before lineEdit() is used, because in Qt a combo box has a line
            // edit only while it is editable. The user can thus type a date or pick the one fixed
            // entry.
            c.SetStyle(TComboBoxStyle::csDropDown);
            c.SetItems({FechaEtiquetaOdette});
            c.lineEdit()->setMaxLength(20);
        });
    EtiquetaParametro("LabelNumeroEtiquetas", "Número de Etiquetas", {8, 114, 130, 17});
    NumeroEtiquetas = EditParametro("NumeroEtiquetas", {140, 110, 40, 23}, 2, QStringLiteral("1"));
    EtiquetaParametro("LabelNumeroCopias", "Número de Copias", {200, 114, 120, 17});
    NumeroCopias = EditParametro("NumeroCopias", {320, 110, 40, 23}, 2, QStringLiteral("1"));
    ColocarVisualizacionPrevia(142);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETLETI::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // Today is only the proposal: a preset replaces it below, together with the codes.
    FechaEnvio->SetText(DateToStr(TDateTime::FromQDateTime(Clock::Today().startOfDay())));
    if (EtiquetaOdetteDesde.isEmpty() && EtiquetaOdetteHasta.isEmpty())
        return;
    DesdeCodigo->SetText(EtiquetaOdetteDesde);
    HastaCodigo->SetText(EtiquetaOdetteHasta);
    // Copied as text, so a preset can be a date or the fixed entry of the combo box. It is not
    // cleared, as it is read only when a code is preset.
    FechaEnvio->SetText(FechaEnvioEtiquetasOdette);
    EtiquetaOdetteDesde.clear();
    EtiquetaOdetteHasta.clear();
}

// Decides whether Listado may run. The send date passes without a date check when it is exactly
// the fixed entry FechaEtiquetaOdette; other texts must be a valid date. The format's answer is
// kept in validos, so a missing format does not keep the date from being checked.
bool TfODETLETI::ParametrosValidos()
{
    // Every warning is given before the answer, as the user fixes them at once.
    bool validos = !FormatoDefinido().isEmpty();
    if (FechaEnvio->Text() != FechaEtiquetaOdette && !EsFechaValida(FechaEnvio->Text(), QStringLiteral("Fecha Envio")))
        return false;
    return EsEnteroValido(NumeroCopias->Text(), QStringLiteral("Número Copias")) &&
           EsEnteroValido(NumeroEtiquetas->Text(), QStringLiteral("Número Etiquetas")) && validos;
}

void TfODETLETI::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosValidos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

// Reads the edits without checking them, so ParametrosValidos has to pass first: a count that is
// not a number would silently become 0.
void TfODETLETI::Listado()
{
    // Labels have no lines, so the line structure is empty and no index or master field is set.
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraEtiquetasOdette(), {});
    if (!motor)
        return;
    TSeleccionEtiquetasOdette seleccion;
    seleccion.Desde = DesdeCodigo->Text();
    seleccion.Hasta = HastaCodigo->Text();
    // Passed on as text, since it may hold the fixed entry instead of a date.
    seleccion.FechaEnvio = FechaEnvio->Text();
    seleccion.Etiquetas = NumeroEtiquetas->Text().trimmed().toInt();
    seleccion.Copias = NumeroCopias->Text().trimmed().toInt();
    // With no rows in the range nothing is sent to the printer.
    if (RellenarEtiquetasOdette(*motor->Temporal, seleccion) > 0)
        motor->ImprimirDocumento();
}

} // namespace qvn
